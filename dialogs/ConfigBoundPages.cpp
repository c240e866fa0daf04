// The pages of the file-type configuration dialog whose controls are plain settings: each
// is a binding table (PageBinding.h) and, where the table cannot say everything, a few
// rules of its own in one ConfigPageShape. One page procedure runs every shape, so that
// the pages differ only in their rows.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <windows.h>
#include <commctrl.h>

#include "config/AutocompBlock.h"
#include "config/FileTypeFields.h"
#include "config/KinsokuRules.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ConfigDetailDialogs.h"
#include "dialogs/ConfigDetailIds.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PageBinding.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/EncodingKinds.h"
#include "files/FileDialog.h"
#include "files/HistoryCombo.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"

namespace {

// What a page adds to its table; every member but the table may be null.
struct ConfigPageShape {
  // Rows end with BindEnd(). The table is the one member used without a null test, so a shape with
  // nothing to bind still needs a table holding the end row.
  const ControlBinding* table;
  void (*rules)(HWND page);                              // enabling, after load, reset and a listed click
  // A list here requires rules as well: ShapeCommand calls rules for a listed id without testing
  // the pointer. A null list means that no click runs the rules.
  const int* ruleControls;                               // zero-terminated
  // Runs after the rows have written the live settings, so it can correct or complete what they
  // stored.
  void (*afterStore)(SettingsContext* context, HWND page);
  // Gets no context and so works on the controls alone; the settings change with the next store.
  void (*afterReset)(HWND page);
  // Asked just for ids that ruleControls does not list; true means the command is dealt with.
  bool (*command)(SettingsContext* context, HWND page, int id, int code);
  void (*init)(HWND page);                               // WM_INITDIALOG before the first load
};

// The shape is a template argument because the routine table holds plain function pointers with no
// room for a shape parameter. Each shape so gets its own four functions.
template <const ConfigPageShape& S>
void ShapeLoad(SettingsContext* context, HWND page) {
  BindingsLoad(page, LiveSettings(context), S.table);
  // The rules read the controls, so they follow the load; before it they would enable by the
  // previous state.
  if (S.rules) S.rules(page);
}
template <const ConfigPageShape& S>
void ShapeStore(SettingsContext* context, HWND page) {
  // The rows go first: several afterStore hooks read back the value a row has just written, as
  // IndentAfterStore does with Indent.
  BindingsStore(page, LiveSettings(context), S.table);
  if (S.afterStore) S.afterStore(context, page);
}
template <const ConfigPageShape& S>
void ShapeReset(SettingsContext*, HWND page) {
  // Table defaults first, then the page's own, then the rules. FormAfterReset, for one, sets boxes
  // that FormEnabling reads, so running the rules earlier would enable by stale boxes.
  BindingsReset(page, S.table);
  if (S.afterReset) S.afterReset(page);
  if (S.rules) S.rules(page);
}
template <const ConfigPageShape& S>
bool ShapeCommand(SettingsContext* context, HWND page, int id, int code) {
  // A listed id runs the rules on whatever notification code arrives and never reaches the shape's
  // command. A control that needs its code examined, such as the encoding combo, is therefore left
  // out of the list and handled in command.
  for (const int* c = S.ruleControls; c && *c; ++c)
    if (*c == id) {
      S.rules(page);
      return true;
    }
  return S.command && S.command(context, page, id, code);
}

template <const ConfigPageShape& S>
INT_PTR ShapePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Static, so there is one table for each shape and its address stays valid after the call.
  static const EnvPageRoutines routines = {ShapeLoad<S>, ShapeStore<S>, ShapeReset<S>, ShapeCommand<S>,
                                           nullptr,      nullptr,       nullptr};
  // Combos must have their entries before RunConfigPage loads the rows, since a row selects an
  // entry by position.
  if (message == WM_INITDIALOG && S.init) S.init(page);
  return RunConfigPage(routines, context, page, message, wParam, lParam);
}

// Names a field by its path below config, for the binding tables only; undefined again after the
// last of them.
#define F(path) TW_FIELD(config.path)

// --- Indent ---------------------------------------------------------------------------------
// 111 and 112 refine 110: without 110 the stored value is 0 whatever they show.
const ControlBinding kIndentRows[] = {
    BindCheck(IDC_INDENT_AUTO, F(more.Indent), 0x1, 0),
    BindCheck(IDC_INDENT_KANJI, F(more.Indent), 0x2, 0),
    BindCheck(IDC_INDENT_C, F(more.Indent), 0x4, 0),
    BindCheck(IDC_INDENT_BLOCKQUOTE, F(more.Blockquote), 0, 0),
    BindCheck(IDC_INDENT_ITEMIZED, F(more.BquoteItemized), 0, 0),
    BindText(IDC_INDENT_TARGET, F(BquoteInclude)),
    BindEnd(),
};
// These two boxes govern others. The refining boxes are not listed, since nothing is enabled or
// disabled by them.
const int kIndentRuleControls[] = {IDC_INDENT_AUTO, IDC_INDENT_BLOCKQUOTE, 0};

// Changes the enabling alone: a refining box keeps its check mark while disabled, so switching the
// main box off and on again brings the earlier choice back.
void IndentRules(HWND page) {
  const bool indent = IsChecked(page, IDC_INDENT_AUTO);
  EnableItem(page, IDC_INDENT_KANJI, indent);
  EnableItem(page, IDC_INDENT_C, indent);
  const bool quote = IsChecked(page, IDC_INDENT_BLOCKQUOTE);
  for (int id : {IDC_INDENT_ITEMIZED, IDC_INDENT_TARGET_LABEL, IDC_INDENT_TARGET, IDC_INDENT_PRESETS})
    EnableItem(page, id, quote);
}

void IndentInit(HWND page) { SubclassMenuButton(page, IDC_INDENT_PRESETS); }

// Characters as a user counts them: a double-byte character is one.
int CharacterCount(const WCHAR* text) {
  // Low surrogates (DC00 to DFFF) are skipped and high ones counted, so a surrogate pair adds one:
  // an "a" followed by one pair is three WCHARs but gives 2. Combining marks count as characters
  // of their own.
  int n = 0;
  for (; *text; ++text)
    if (*text < 0xDC00 || *text > 0xDFFF) ++n;
  return n;
}

void IndentAfterStore(SettingsContext* context, HWND page) {
  auto& m = LiveSettings(context)->fields.config.more;
  // Bit 0 is the main switch. A stored 6 (both refinements without it) becomes 0, while 7 stays 7.
  if (!(m.Indent & 1)) m.Indent = 0;
  // Read from the control again, not from the record, so that the length judged is that of the
  // typed text, up to 599 units, and not of what the field could hold.
  WCHAR typed[600] = L"";
  GetDlgItemTextW(page, IDC_INDENT_TARGET, typed, 600);
  // 255 characters pass, 256 bring the message. It is a warning only: the rows have stored already
  // and the routine goes on.
  if (CharacterCount(typed) > 255)
    ShowMessageEx(context->instance, "Indent target character is too long.", page, MB_OK | MB_ICONEXCLAMATION);
  // Comes last, so that it works from the text and flags as they stand after the rows and the
  // correction above.
  BuildQuoteChars(context->settings);
}

// The text row, unlike the check rows, names no default, so the field is emptied here.
void IndentAfterReset(HWND page) { SetDlgItemTextW(page, IDC_INDENT_TARGET, L""); }

// Pairs of menu label and text to insert, ended by one null. In a label "&" marks the access key
// and "&&" shows an ampersand. In the texts a hex escape swallows every hex digit that follows it,
// so a plain digit or a letter from A to F must not stand directly after one; in the last text the
// "-" separates them.
const WCHAR* const kQuotePresets[] = {
    L"&0 Tab only", L"",
    L"&1 Include space", L" ",
    L"&2 Include space && article", L" \xFF0D\x30FB",
    L"&3 Inckude space && more article", L" \xFF0D\x30FB\xFF0E\xFF08\xFF09\xFF10\xFF11\xFF12\xFF13\xFF14\xFF15\xFF16\xFF17\xFF18\xFF19",
    L"&4 Inckude space && most article",
    L" \xFF0D\x30FB\xFF0E\xFF08\xFF09\xFF10\xFF11\xFF12\xFF13\xFF14\xFF15\xFF16\xFF17\xFF18\xFF19-.()0123456789",
    nullptr,
};

bool IndentCommand(SettingsContext*, HWND page, int id, int) {
  if (id != IDC_INDENT_PRESETS) return false;
  // The choice goes into the edit field, not into the settings; it is stored with the page like
  // typed text.
  ChooseTextIntoEdit(page, IDC_INDENT_PRESETS, IDC_INDENT_TARGET, kQuotePresets);
  return true;
}

const ConfigPageShape kIndentPage = {kIndentRows,      IndentRules,   kIndentRuleControls, IndentAfterStore,
                                     IndentAfterReset, IndentCommand, IndentInit};

// --- Range edit ----------------------------------------------------------------------------
// "RangeEdit" is written whole: 0x60000 for local edit mode, 0x10000 for the half mix, no
// other bit. The headline bar's box is the Outline page's setting, shown here too.
const int kRangeModes[] = {IDC_RANGE_LIMIT, IDC_RANGE_LOCAL, 0};
// The first two rows share one field under separate masks, 0x20000 and 0x10000.
// RangeEditAfterStore then turns the result into the form that is kept.
const ControlBinding kRangeEditRows[] = {
    BindRadio(kRangeModes, F(more.RangeEdit), 0x20000, 0),
    BindCheck(IDC_RANGE_HALF_MIX, F(more.RangeEdit), 0x10000, 0),
    BindCheck(IDC_RANGE_HEADLINE, F(more.OutlineBarInv), 0, 1),
    BindEnd(),
};
const int kRangeRuleControls[] = {IDC_RANGE_LIMIT, IDC_RANGE_LOCAL, 0};

HWND PageOfTemplate(HWND page, int templateId) {
  // The pages of one dialog share a frame, whose page set lists their windows. Null comes back
  // when the frame has no set, when no slot has the template, or when the slot has no window yet,
  // so callers must test the result.
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  for (int i = 0; pages && i < pages->pageCount; ++i)
    if (pages->slots[i].templateId == templateId && pages->slots[i].window) return pages->slots[i].window;
  return nullptr;
}

// The headline bar of range edit is one setting on the Range edit and Outline pages.
bool RangeEditCommand(SettingsContext*, HWND page, int id, int) {
  // CheckDlgButton sends no click notification, so the two pages can set each other's box without
  // answering back and forth.
  if (id != IDC_RANGE_HEADLINE) return false;
  if (HWND outline = PageOfTemplate(page, IDD_CONFIG_OUTLINE))
    CheckDlgButton(outline, IDC_OUTLINE_RANGE_HEADLINE, IsDlgButtonChecked(page, IDC_RANGE_HEADLINE));
  return true;
}

// The half mix belongs to the limit mode, so its box is usable only while that radio is chosen.
void RangeEditRules(HWND page) { EnableItem(page, IDC_RANGE_HALF_MIX, IsChecked(page, IDC_RANGE_LIMIT)); }

void RangeEditAfterStore(SettingsContext* context, HWND page) {
  (void)page;
  auto& m = LiveSettings(context)->fields.config.more;
  // Only bits 0x20000 and 0x10000 of the value are looked at, and the former is widened to
  // 0x60000. So 0x30000 becomes 0x70000, 0x20000 becomes 0x60000 and 0x10000 stays; other bits are
  // dropped.
  m.RangeEdit = ((m.RangeEdit & 0x20000) ? 0x60000u : 0u) | (m.RangeEdit & 0x10000);
}

const ConfigPageShape kRangeEditPage = {kRangeEditRows, RangeEditRules,   kRangeRuleControls, RangeEditAfterStore,
                                        nullptr,        RangeEditCommand, nullptr};

// --- More ---------------------------------------------------------------------------------------
// The spacing codes in the order the lists show them; 10 and 11 sit between 6 and 7.
const int kSpacingCodes[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 7, 8, 9};
// Parallel to kSpacingCodes: the text at a position names the code at the same position. Position
// 7 is "2/3" and stands for code 10, position 9 is "1" and stands for code 7.
const WCHAR* const kSpacingTexts[] = {L"0", L"1/10", L"1/8", L"1/6", L"1/4", L"1/3", L"1/2", L"2/3", L"3/4", L"1", L"1.5", L"2"};
// The length of both arrays above; a new spacing needs an entry in each and a higher count here.
constexpr int kSpacingCount = 12;

const int kLineCounts[] = {IDC_MORE_WORDPROCESSOR, IDC_MORE_CR_ONLY, 0};
// The multi-column box and its count have no row, because LoadColumns and MoreAfterStore treat
// them as one signed value. FreeCursor is bound through bit 0x1 alone, which leaves bit 2 for
// MoreAfterStore to test.
const ControlBinding kMoreRows[] = {
    BindRadio(kLineCounts, F(more.CorrectLineNo), 0, 0),
    BindComboValues(IDC_MORE_LINE_FEED, F(more.LF), 0, kSpacingCodes, kSpacingCount, 0),
    BindComboValues(IDC_MORE_CHAR_SPACE, F(more.CharSpace), 0, kSpacingCodes, kSpacingCount, 0),
    BindCheck3(IDC_MORE_TATEGAKI, F(Tategaki[0]), 0, TW_FIELD_OFFSET(config.TategakiToggled), 0),
    BindCheck(IDC_MORE_TATEGAKI_1, F(Tategaki[1]), 0, 0),
    BindCheck(IDC_MORE_TATEGAKI_2, F(Tategaki[2]), 0, 0),
    BindCheck(IDC_MORE_TATEGAKI_3, F(Tategaki[3]), 0, 0),
    BindCheck(IDC_MORE_TATEGAKI_4, F(Tategaki[4]), 0, 0),
    BindCheck(IDC_MORE_TATEGAKI_5, F(Tategaki[5]), 0, 0),
    BindCheck(IDC_MORE_TATEGAKI_6, F(Tategaki[6]), 0, 0),
    BindCheck(IDC_MORE_TATEGAKI_7, F(Tategaki[7]), 0, 0),
    BindCheck(IDC_MORE_COLUMN_PAGE_KEYS, F(more.DangumiFlags[0]), 0, 0),
    BindCheck(IDC_MORE_COLUMN_STAY, F(more.DangumiFlags[1]), 0, 0),
    BindCheck(IDC_MORE_FREE_CURSOR, F(FreeCursor), 0x1, 0),
    BindCheck(IDC_MORE_SAVE_LAST_POS, F(more.SaveLastPos), 0, 0),
    BindEnd(),
};
const int kMoreRuleControls[] = {IDC_MORE_TATEGAKI, IDC_MORE_COLUMNS, 0};

// A three-state box once clicked is a two-state one, keeping its state.
void MakeTwoState(HWND page, int id) {
  // The low four bits of a button's style are its type, so only these are exchanged. An automatic
  // three-state box goes from indeterminate to unchecked on a click; from then on it has just two
  // states, and the user cannot return to the indeterminate one. A second call finds no
  // three-state box and does nothing.
  HWND box = GetDlgItem(page, id);
  const LONG style = GetWindowLongW(box, GWL_STYLE);
  if ((style & 0xF) == BS_AUTO3STATE && IsDlgButtonChecked(page, id) != BST_INDETERMINATE)
    SetWindowLongW(box, GWL_STYLE, (style & ~0xF) | BS_AUTOCHECKBOX);
}

// An indeterminate box says nothing itself, so the stored value decides: 3 means on, and 0, 1 or
// -3 mean off. Without a context that case counts as off. On a store this must be asked before
// Dangumi is rewritten.
bool ColumnsOn(SettingsContext* context, HWND page) {
  const UINT state = IsDlgButtonChecked(page, IDC_MORE_COLUMNS);
  if (state == BST_INDETERMINATE) return context && LiveSettings(context)->fields.config.more.Dangumi > 1;
  return state == BST_CHECKED;
}

void MoreRules(HWND page) {
  MakeTwoState(page, IDC_MORE_TATEGAKI);
  // An indeterminate box stands for the stored state, which the page no longer knows here:
  // its controls stay usable.
  const bool columns = IsDlgButtonChecked(page, IDC_MORE_COLUMNS) != BST_UNCHECKED;
  // The count, its arrows and the detail button follow the box together.
  for (int id : {IDC_MORE_COLUMN_COUNT, IDC_MORE_COLUMN_UPDOWN, IDC_MORE_COLUMNS_DETAIL}) EnableItem(page, id, columns);
  EnableItem(page, IDC_MORE_TATEGAKI_DETAIL, IsDlgButtonChecked(page, IDC_MORE_TATEGAKI) != BST_UNCHECKED);
}

// The detail dialogs edit the page's hidden boxes, which the page stores with its OK.
bool MoreCommand(SettingsContext* context, HWND page, int id, int) {
  // The ids left over return false, so that they stay open for further handling by the caller.
  if (id == IDC_MORE_TATEGAKI_DETAIL) OpenTategakiDetailDialog(context, page);
  else if (id == IDC_MORE_COLUMNS_DETAIL) OpenMultiColumnDetailDialog(context, page);
  else return false;
  return true;
}

// "Multi colum&n" and its count: one signed value (negative: off) and a temporary state of
// the window, shown as the indeterminate box.
void LoadColumns(SettingsContext* context, HWND page) {
  const auto& m = LiveSettings(context)->fields.config.more;
  HWND box = GetDlgItem(page, IDC_MORE_COLUMNS);
  const LONG style = GetWindowLongW(box, GWL_STYLE);
  const bool temporary = m.Overrides[OVERRIDE_DANGUMI] != 0;
  // The type is set before the check state, because a two-state box cannot show the indeterminate
  // state.
  SetWindowLongW(box, GWL_STYLE, (style & ~0xF) | (temporary ? BS_AUTO3STATE : BS_AUTOCHECKBOX));
  CheckDlgButton(page, IDC_MORE_COLUMNS, temporary ? BST_INDETERMINATE : m.Dangumi > 1 ? BST_CHECKED : BST_UNCHECKED);
  // The sign carries on or off and the size carries the count, so a switched-off page still shows
  // its last count. -3 shows 3; 0 and 1 show the minimum 2; 12 shows 8.
  int count = m.Dangumi < 0 ? -m.Dangumi : m.Dangumi;
  count = count < 2 ? 2 : count > 8 ? 8 : count;
  // The range is set before the position, as the up-down control limits a position to its range.
  SendDlgItemMessageW(page, IDC_MORE_COLUMN_UPDOWN, UDM_SETRANGE32, 2, 8);
  SendDlgItemMessageW(page, IDC_MORE_COLUMN_UPDOWN, UDM_SETPOS32, 0, count);
  SetDlgItemInt(page, IDC_MORE_COLUMN_COUNT, static_cast<UINT>(count), FALSE);
}

void MoreAfterStore(SettingsContext* context, HWND page) {
  ConfigFields& c = LiveSettings(context)->fields.config;
  auto& m = c.more;
  // A window mode that forces its own cursor (2) keeps it; the box is what is remembered.
  if (c.FreeCursor & 2) {
    // Bit 2 is still there from before the store, since the row writes bit 0 alone. With the box
    // checked the field is 3 and becomes 1; unchecked it is 2 and stays 2. FreeCursorKept takes
    // the box in both cases.
    m.FreeCursorKept = c.FreeCursor & 1;
    c.FreeCursor = (c.FreeCursor & 1) ? 1 : 2;
  }
  // Taken before Dangumi changes below, because for an indeterminate box the answer comes from the
  // old value.
  const bool on = ColumnsOn(context, page);
  // A box the user has settled ends the temporary state; one left indeterminate keeps it.
  if (IsDlgButtonChecked(page, IDC_MORE_COLUMNS) != BST_INDETERMINATE) m.Overrides[OVERRIDE_DANGUMI] = 0;
  BOOL ok = FALSE;
  // Read as unsigned. Empty or non-numeric text clears ok and counts as 2, and the limits below
  // bring 1 up to 2 and 12 down to 8.
  int count = static_cast<int>(GetDlgItemInt(page, IDC_MORE_COLUMN_COUNT, &ok, FALSE));
  if (!ok) count = 2;
  count = count < 2 ? 2 : count > 8 ? 8 : count;
  // Off with the count it showed: a stored 0 or 1 (off, no count yet) stays as it was.
  const int shown = m.Dangumi < 0 ? -m.Dangumi : m.Dangumi;
  // Written when columns are on, when they were on, or when the count differs from the one
  // LoadColumns showed. Switching off a stored 3 gives -3, and a stored -3 with 4 typed gives -4.
  // A stored 0 showed 2; left off with 2 it fails all three tests and stays 0 rather than becoming
  // -2.
  if (on || m.Dangumi > 1 || (shown < 2 ? 2 : shown > 8 ? 8 : shown) != count)
    m.Dangumi = static_cast<int16_t>(on ? count : -count);
}

void MoreAfterReset(HWND page) {
  // The box has no row, so its reset is here. Made two-state and unchecked, it lets the next store
  // end a temporary state as well; MoreRules runs after this and disables the count.
  SetWindowLongW(GetDlgItem(page, IDC_MORE_COLUMNS), GWL_STYLE,
                 (GetWindowLongW(GetDlgItem(page, IDC_MORE_COLUMNS), GWL_STYLE) & ~0xF) | BS_AUTOCHECKBOX);
  CheckDlgButton(page, IDC_MORE_COLUMNS, BST_UNCHECKED);
}

void MoreInit(HWND page) {
  // The lists are filled before the rows load. The code 0 passed here is a provisional selection,
  // which the load replaces.
  for (int combo : {IDC_MORE_LINE_FEED, IDC_MORE_CHAR_SPACE}) {
    FillSpacingCombo(page, combo, 0);
    SubclassDlgCombo(page, combo);
  }
}

const ConfigPageShape kMorePage = {kMoreRows,      MoreRules,   kMoreRuleControls, MoreAfterStore,
                                   MoreAfterReset, MoreCommand, MoreInit};

// --- Other ------------------------------------------------------------------------------------
const int kImeRadios[] = {IDC_OTHER_IME_NOTHING, IDC_OTHER_IME_RELEASE, IDC_OTHER_IME_SET, IDC_OTHER_IME_KANA, 0};
const ControlBinding kOtherRows[] = {
    BindRadio(kImeRadios, F(more.Ime), 0, 0),
    BindEnd(),
};
// Its one radio group needs nothing beyond the table, so every hook is null.
const ConfigPageShape kOtherPage = {kOtherRows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// --- Save -------------------------------------------------------------------------------------
// "FiletypeCharcode": bits 0-5 the encoding kind, 6-7 the line end, 16-17 the BOM choice.
struct NamedValue {
  const WCHAR* name;
  int value;
};
// The position in the list is not the value: position 2 stores 3 and position 4 stores 2. Names,
// stored values and the lookup in SaveRules all come from this one array, so entries can change
// places together with their values. A value must fit the six bits of the field, that is, stay
// below 64.
const NamedValue kSaveEncodings[] = {
    {L"auto select", 0}, {L"Japanese(Shift-JIS)", 1}, {L"Japanese(EUC)", 3}, {L"Japanese(JIS)", 4},
    {L"Unicode(UTF-16)", 2}, {L"Unicode(UTF-16,Big-Endian)", 7}, {L"Unicode(UTF-7)", 5}, {L"Unicode(UTF-8)", 6},
    {L"European", 8}, {L"Simplified Chinese(GB2312)", 9}, {L"Traditional Chinese(Big-5)", 10}, {L"Hangul", 11},
    {L"Hangul(Johab)", 12}, {L"East Europe", 13}, {L"Baltic", 14}, {L"Greek", 15}, {L"Russian", 16},
    {L"Symbol", 17}, {L"Trukish", 18}, {L"Hebrew", 19}, {L"Arabic", 20}, {L"Thai", 21}, {L"Vietnamese", 22},
    {L"OEM/DOS", 24}, {L"Other", 25}, {L"Unicode(UTF-32)", 27}, {L"Unicode(UTF-32,Big-Endian)", 28},
};
// Here too the position differs from the value: the second entry, CR+LF, stores 3.
const NamedValue kSaveLineEnds[] = {{L"Auto", 0}, {L"CR+LF", 3}, {L"LF", 1}, {L"CR", 2}};
const NamedValue kSaveBoms[] = {{L"BOM=Auto", 0}, {L"BOM=ON", 1}, {L"BOM=OFF", 2}};
constexpr int kEncodingCount = sizeof kSaveEncodings / sizeof kSaveEncodings[0];

// The values alone, as the binding rows take them.
template <const NamedValue* List, int Count>
struct ValuesOf {
  // Keeps the order of the named list, so that values[i] belongs to the name at combo position i.
  // The rows want a bare int array, and copying it from the list spares a second one kept by hand.
  int values[Count];
  constexpr ValuesOf() : values() {
    for (int i = 0; i < Count; ++i) values[i] = List[i].value;
  }
};
constexpr ValuesOf<kSaveEncodings, kEncodingCount> kEncodingValues;
constexpr ValuesOf<kSaveLineEnds, 4> kLineEndValues;
constexpr ValuesOf<kSaveBoms, 3> kBomValues;

const int kSaveConversions[] = {IDC_SAVE_CONV_NONE, IDC_SAVE_CONV_TAB_TO_SPACE, IDC_SAVE_CONV_SPACE_TO_TAB, 0};
// Three combos share FiletypeCharcode under separate masks. UTF-8 (6) with CR+LF (3) and BOM=ON
// (1) is 0x6 + 0xC0 + 0x10000 = 0x100C6. Each row must leave the other rows' bits alone.
const ControlBinding kSaveRows[] = {
    BindComboValues(IDC_SAVE_ENCODING, F(FiletypeCharcode), 0x3F, kEncodingValues.values, kEncodingCount, 0),
    BindComboValues(IDC_SAVE_LINE_END, F(FiletypeCharcode), 0xC0, kLineEndValues.values, 4, 0),
    BindComboValues(IDC_SAVE_BOM, F(FiletypeCharcode), 0x30000, kBomValues.values, 3, 0),
    BindRadio(kSaveConversions, F(more.SaveConv), 0, 0),
    BindCheck(IDC_SAVE_STRIP_TRAIL, F(more.StripTrail), 0, 0),
    BindCheck(IDC_SAVE_WRITE_EOF, F(more.SaveWithEOF), 0, 0),
    BindCheck(IDC_SAVE_IGNORE_EOF, F(more.IgnoreEOF), 0, 1),
    BindCheck(IDC_SAVE_BACKUP, F(more.Backup), 0x1, 0),
    BindCheck(IDC_SAVE_SERIES_BACKUP, F(more.Backup), 0x2, 0),
    BindCheck(IDC_SAVE_FAST_BACKUP, F(more.BackupFast), 0, 1),
    BindEnd(),
};
// The encoding combo also affects the enabling but is missing here on purpose: SaveCommand runs
// the rules for it on a changed selection only.
const int kSaveRuleControls[] = {IDC_SAVE_BACKUP, 0};

void SaveRules(HWND page) {
  // With nothing selected the position is -1, and the kind falls back to 0, the automatic choice.
  const LRESULT at = SendDlgItemMessageW(page, IDC_SAVE_ENCODING, CB_GETCURSEL, 0, 0);
  const int kind = at >= 0 && at < kEncodingCount ? kSaveEncodings[at].value : 0;
  EnableItem(page, IDC_SAVE_BOM, IsUnicodeEncodingKind(kind) && kind != 5);   // UTF-7 has no BOM
  // All backup refinements, the button to the environment's page included, depend on the one box.
  const bool backup = IsChecked(page, IDC_SAVE_BACKUP);
  for (int id : {IDC_SAVE_FAST_BACKUP, IDC_SAVE_SERIES_BACKUP, IDC_SAVE_BACKUP_DETAIL}) EnableItem(page, id, backup);
}

void FillNamed(HWND page, int combo, const NamedValue* list, int count) {
  // Adds to the end without emptying the list, so it is meant for one call per combo. The combo
  // must not sort its entries, or positions would no longer match the value arrays.
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageW(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list[i].name));
  // Asks for a drop-down list tall enough for 30 entries before it scrolls.
  SendDlgItemMessageW(page, combo, CB_SETMINVISIBLE, 30, 0);
  SubclassDlgCombo(page, combo);
}

void SaveInit(HWND page) {
  ShowWindow(GetDlgItem(page, IDC_SAVE_AUTO_SENSE), SW_SHOW);
  EnableItem(page, IDC_SAVE_AUTO_SENSE, true);
  // The three lists have to be in the order of the value arrays used in kSaveRows, since
  // selections are translated by position.
  FillNamed(page, IDC_SAVE_ENCODING, kSaveEncodings, kEncodingCount);
  FillNamed(page, IDC_SAVE_LINE_END, kSaveLineEnds, 4);
  FillNamed(page, IDC_SAVE_BOM, kSaveBoms, 3);
}

// Turns a template id into the page index that OpenEnvironmentDialog takes. An id not in the table
// gives 0, so the dialog opens on its first page instead of failing.
int EnvPageIndexOf(int templateId) {
  const PageTableEntry* table = EnvPageTable();
  for (int i = 0; i < ENV_PAGE_COUNT; ++i)
    if (table[i].templateId == templateId) return i;
  return 0;
}

bool SaveCommand(SettingsContext* context, HWND page, int id, int code) {
  if (id == IDC_SAVE_ENCODING) {
    // Other notifications of the combo, such as opening the list or gaining focus, are consumed
    // without effect.
    if (code == CBN_SELCHANGE) SaveRules(page);
    return true;
  }
  if (id == IDC_SAVE_BACKUP_DETAIL) {
    OpenEnvironmentDialog(context, page, EnvPageIndexOf(IDD_ENV_SAVE), 0);
    return true;
  }
  if (id == IDC_SAVE_AUTO_SENSE) {
    EncodingAutoSenseDialog(context, page);
    return true;
  }
  return false;
}

const ConfigPageShape kSavePage = {kSaveRows, SaveRules, kSaveRuleControls, nullptr, nullptr, SaveCommand, SaveInit};

// --- Form -------------------------------------------------------------------------------------
// The column is the wrap column the window works with and the one stored, both at once;
// the word-wrap box with its two radios is "Kinsoku" (0 off, 1 the environment's rules,
// 2 rules of this configuration, which the page keeps in a copy of its own until OK).
const int kWrapModes[] = {IDC_FORM_SPECIFY, IDC_FORM_AUTO_ADJUST, IDC_FORM_MAX_COLUMN, 0};
// The rows cover the wrap mode and the column. The word-wrap box and its radios have no row:
// LoadForm and FormAfterStore convert them to and from Kinsoku. LoadForm also replaces the column
// that the row has loaded.
const ControlBinding kFormRows[] = {
    BindRadio(kWrapModes, F(AutoAdjustOrikaeshi), 0, 0),
    BindNumber(IDC_FORM_COLUMN, F(WrapColumn), 10, 4000, 80),
    BindEnd(),
};
// All members of both radio groups are listed, since choosing any one of them changes what the
// others enable.
const int kFormRuleControls[] = {IDC_FORM_AUTO_ADJUST, IDC_FORM_SPECIFY, IDC_FORM_MAX_COLUMN,
                                 IDC_FORM_WORD_WRAP,   IDC_FORM_WRAP_COMMON, IDC_FORM_WRAP_OWN, 0};

// Window property holding the page's working copy of the rules. FormInit allocates it, each load
// refills it, and FormPageProc frees it on WM_DESTROY. It is null if the allocation failed, so
// every user tests it.
const WCHAR kFormRulesProp[] = L"TwFormRules";
KinsokuRules* FormRules(HWND page) { return static_cast<KinsokuRules*>(GetPropW(page, kFormRulesProp)); }

// A property used as a flag: its value 1 is no pointer and is never freed. It exists because the
// enabling rules get the page alone and cannot look up TabMode.
bool InTsvMode(HWND page) { return GetPropW(page, L"TwFormTsv") != nullptr; }

void FormEnabling(HWND page) {
  const bool column = IsChecked(page, IDC_FORM_SPECIFY);
  for (int id : {IDC_FORM_COLUMN_LABEL, IDC_FORM_COLUMN, IDC_FORM_COLUMN_UPDOWN, IDC_FORM_COLUMN_RANGE})
    EnableItem(page, id, column);
  // Setting an empty text clears the note again after a reload outside TSV mode.
  SetDlgItemTextW(page, IDC_FORM_TSV_NOTE, InTsvMode(page) ? L"When TSV mode, column is ignored." : L"");
  const bool wrap = IsChecked(page, IDC_FORM_WORD_WRAP);
  EnableItem(page, IDC_FORM_WRAP_COMMON, wrap);
  EnableItem(page, IDC_FORM_WRAP_OWN, wrap);
  // Both need the word-wrap box: the radios keep their choice while it is off, but the buttons and
  // notes they lead to stay disabled.
  const bool common = wrap && IsChecked(page, IDC_FORM_WRAP_COMMON), own = wrap && IsChecked(page, IDC_FORM_WRAP_OWN);
  EnableItem(page, IDC_FORM_COMMON_DETAIL, common);
  EnableItem(page, IDC_FORM_COMMON_NOTE, common);
  EnableItem(page, IDC_FORM_OWN_DETAIL, own);
  EnableItem(page, IDC_FORM_OWN_NOTE, own);
}

void FormInit(HWND page) {
  // Zeroed memory until LoadForm fills it. If it cannot be had, the page still runs: the own rules
  // cannot be edited, and a store leaves those in the configuration unchanged.
  auto* rules = static_cast<KinsokuRules*>(calloc(1, sizeof(KinsokuRules)));
  if (rules) SetPropW(page, kFormRulesProp, rules);
  SetDlgItemTextW(page, IDC_FORM_COLUMN_RANGE, L"(10-4000)");
  // The same limits as the column's row and the clamp in LoadForm; the three and the text above
  // have to agree.
  SendDlgItemMessageW(page, IDC_FORM_COLUMN_UPDOWN, UDM_SETRANGE32, 10, 4000);
  for (int id : {IDC_FORM_WRAP_COMMON, IDC_FORM_WRAP_OWN, IDC_FORM_OWN_DETAIL, IDC_FORM_OWN_NOTE})
    ShowWindow(GetDlgItem(page, id), SW_SHOW);
}

void LoadForm(SettingsContext* context, HWND page) {
  const ConfigFields& c = LiveSettings(context)->fields.config;
  // Refreshed on each load and before FormEnabling at the end, which chooses the note by it.
  if (c.TabMode == 1) SetPropW(page, L"TwFormTsv", reinterpret_cast<HANDLE>(1));
  else RemovePropW(page, L"TwFormTsv");
  // Adjusted to the window or ignored in TSV mode, the column the window works with;
  // otherwise the stored one.
  const int column = c.AutoAdjustOrikaeshi || c.TabMode == 1 ? c.WrapColumn : c.more.ConfiguredWrapColumn;
  // Out-of-range values are shown at the nearest limit: 0 shows 10 and 5000 shows 4000.
  SetDlgItemInt(page, IDC_FORM_COLUMN, static_cast<UINT>(column < 10 ? 10 : column > 4000 ? 4000 : column), FALSE);
  // Every load starts the copy again from the configuration, so edits of the own rules that were
  // not stored are discarded on a reload.
  if (KinsokuRules* rules = FormRules(page)) KinsokuRulesOfConfig(c, rules);
  SetChecked(page, IDC_FORM_WORD_WRAP, c.Kinsoku != 0);
  // With wrapping off (0) the common rules are preselected, so that just ticking the word-wrap box
  // leads to 1.
  SetChecked(page, IDC_FORM_WRAP_COMMON, c.Kinsoku != 2);
  SetChecked(page, IDC_FORM_WRAP_OWN, c.Kinsoku == 2);
  // The shape has run the rules once already, before these boxes were set, so they are needed a
  // second time.
  FormEnabling(page);
}

void FormAfterStore(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  ConfigFields& c = live->fields.config;
  // The row has written the typed column to WrapColumn alone; the copy is what LoadForm shows for
  // a specified column.
  c.more.ConfiguredWrapColumn = c.WrapColumn;
  // The word-wrap box comes before the radios: off is 0 whichever of them is chosen.
  c.Kinsoku = !IsChecked(page, IDC_FORM_WORD_WRAP) ? 0 : IsChecked(page, IDC_FORM_WRAP_OWN) ? 2 : 1;
  const KinsokuRules* rules = FormRules(page);
  // For 2 the page's working copy goes into the configuration; for 0 and 1 the environment's rules
  // are copied there instead.
  if (c.Kinsoku == 2 && rules) KinsokuRulesToConfig(*rules, &c);
  else if (c.Kinsoku != 2) CopyLineBreakRules(&c, live->fields.env);
  // These two follow the mode, the column and the rules, because they work on the settings just
  // written.
  SelectKinsokuChars(context->settings, 0);
  EffectiveWrapColumn(context->settings, 0);
}

void FormAfterReset(HWND page) {
  // Every radio is set by itself, as setting one this way does not clear its neighbours. The
  // working copy of the own rules is not touched and lasts until the next load.
  SetChecked(page, IDC_FORM_AUTO_ADJUST, false);
  SetChecked(page, IDC_FORM_SPECIFY, true);
  SetChecked(page, IDC_FORM_MAX_COLUMN, false);
  SetDlgItemInt(page, IDC_FORM_COLUMN, 80, FALSE);
  SetChecked(page, IDC_FORM_WORD_WRAP, false);
  SetChecked(page, IDC_FORM_WRAP_COMMON, true);
  SetChecked(page, IDC_FORM_WRAP_OWN, false);
}

// The environment's Kinsoku page as a modal dialog: OK stores as the page does.
INT_PTR KinsokuOwnProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The page procedure belongs to a page inside a frame and does not end a dialog, so that is done
  // here. OK passes through it first to store; Cancel bypasses it, and the fields stay as they
  // were.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (LOWORD(wParam) == IDOK) KinsokuPageProc(context, dialog, message, wParam, lParam);
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return KinsokuPageProc(context, dialog, message, wParam, lParam);
}

// The configuration's own rules are edited in the environment's fields, which are given
// back afterwards whatever the dialog did.
void EditOwnRules(SettingsContext* context, HWND page) {
  KinsokuRules* rules = FormRules(page);
  // Without a working copy there is nothing to edit, and without an instance no dialog can be
  // opened for it.
  if (!rules || !context->instance) return;
  EnvFields& env = LiveSettings(context)->fields.env;
  // The environment's real rules are saved before the configuration's are put in their place for
  // the dialog to edit.
  KinsokuRules kept;
  KinsokuRulesOfEnv(env, &kept);
  KinsokuRulesToEnv(*rules, &env);
  // The dialog is modal, so the exchange lasts until it closes. After OK the edited rules must be
  // fetched before the next step overwrites the environment's fields. They go into the page's copy
  // and reach the configuration with the page's own store.
  if (AppDialogBoxOwner(context->instance, IDD_KINSOKU_OWN, page, PageWrapper<KinsokuOwnProc>) == IDOK)
    KinsokuRulesOfEnv(env, rules);
  KinsokuRulesToEnv(kept, &env);
}

bool FormCommand(SettingsContext* context, HWND page, int id, int) {
  // This button edits the environment's rules themselves, on their own page; the other one works
  // on the page's copy.
  if (id == IDC_FORM_COMMON_DETAIL) {
    OpenEnvironmentDialog(context, page, EnvPageIndexOf(IDD_ENV_KINSOKU), 0);
    return true;
  }
  if (id == IDC_FORM_OWN_DETAIL) {
    EditOwnRules(context, page);
    return true;
  }
  return false;
}

// Giving up this configuration's own rules loses them: asked before OK.
bool FormVeto(SettingsContext* context, HWND page) {
  // Asks only when wrapping stays on with the common rules chosen while the record still holds 2.
  // It must therefore run before the store, which overwrites Kinsoku.
  if (!IsChecked(page, IDC_FORM_WORD_WRAP) || !IsChecked(page, IDC_FORM_WRAP_COMMON)) return false;
  if (LiveSettings(context)->fields.config.Kinsoku != 2) return false;
  // True holds the dialog back. Any answer but Yes does so, including a message box that is closed
  // or fails to open.
  return ShowMessageEx(context->instance,
                       "When kinsoku setting change to common setting, each setting is destroyed.\nAre you sure?", page,
                       MB_YESNO | MB_ICONQUESTION) != IDYES;
}

const ConfigPageShape kFormPage = {kFormRows, FormEnabling, kFormRuleControls, FormAfterStore, FormAfterReset,
                                   FormCommand, FormInit};

// --- Auto complete --------------------------------------------------------------------------
const int kShowTypes[] = {0, 2, 3, 4};   // 1 is not offered
// The combo's position selects from kShowTypes, so position 1 stores 2 and position 3 stores 4.
const ControlBinding kCompletionRows[] = {
    BindCheck(IDC_COMP_AUTO_SHOW, F(AutocompConfig[AUTOCOMP_AUTO_SHOW]), 0, 0),
    BindComboValues(IDC_COMP_TYPE, F(AutocompConfig[AUTOCOMP_SHOW_TYPE]), 0, kShowTypes, 4, 0),
    BindCheck(IDC_COMP_CURRENT, F(AutocompConfig[AUTOCOMP_CURRENT]), 0, 1),
    BindCheck(IDC_COMP_DICTIONARY, F(AutocompConfig[AUTOCOMP_DICTIONARY]), 0, 0),
    BindEnd(),
};
const int kCompletionRuleControls[] = {IDC_COMP_AUTO_SHOW, IDC_COMP_DICTIONARY, 0};

void CompletionRules(HWND page) {
  const bool shown = IsChecked(page, IDC_COMP_AUTO_SHOW);
  EnableItem(page, IDC_COMP_TYPE_LABEL, shown);
  EnableItem(page, IDC_COMP_TYPE, shown);
  const bool dictionary = IsChecked(page, IDC_COMP_DICTIONARY);
  EnableItem(page, IDC_COMP_PATH, dictionary);
  EnableItem(page, IDC_COMP_BROWSE, dictionary);
}

void CompletionInit(HWND page) {
  // The order must match kShowTypes: these four names stand for 0, 2, 3 and 4.
  for (const WCHAR* type : {L"Default(Tool tip)", L"List", L"Status bar", L"Tool tip"})
    SendDlgItemMessageW(page, IDC_COMP_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
  SubclassDlgCombo(page, IDC_COMP_TYPE);
  // The limit keeps typed text within the buffers below, which have one more place for the
  // terminator.
  SendDlgItemMessageW(page, IDC_COMP_PATH, EM_LIMITTEXT, AUTOCOMP_PATH_CHARS, 0);
}

void LoadCompletionPath(SettingsContext* context, HWND page) {
  // The path is kept inside the auto-complete block and not in a field that a row could bind, so
  // it is taken out and shown separately.
  uint16_t path[AUTOCOMP_PATH_CHARS + 1];
  AutocompPath(LiveSettings(context)->fields.config.AutocompConfig, path, AUTOCOMP_PATH_CHARS + 1);
  SetDlgItemTextW(page, IDC_COMP_PATH, reinterpret_cast<const WCHAR*>(path));
}

// The block is rebuilt only for another path: the lists behind it and its size stay as
// they were stored otherwise.
void CompletionAfterStore(SettingsContext* context, HWND page) {
  uint8_t* block = LiveSettings(context)->fields.config.AutocompConfig;
  WCHAR typed[AUTOCOMP_PATH_CHARS + 1] = L"";
  GetDlgItemTextW(page, IDC_COMP_PATH, typed, AUTOCOMP_PATH_CHARS + 1);
  uint16_t stored[AUTOCOMP_PATH_CHARS + 1];
  AutocompPath(block, stored, AUTOCOMP_PATH_CHARS + 1);
  // The comparison is exact, so a path that differs only in upper and lower case counts as another
  // one. The rows have written their settings into this same block before this point.
  if (wcscmp(typed, reinterpret_cast<const WCHAR*>(stored)) != 0)
    AutocompSetPath(block, reinterpret_cast<const uint16_t*>(typed));
  SettingsPart* part = context->settings;
  // The host may leave this callback null. When present it is called on every store, with or
  // without a new path.
  if (part->host.rebuildWordCharacters) part->host.rebuildWordCharacters(&part->host, part);
}

// The path has no row, hence no default from the table. The stored path changes only when the page
// is stored.
void CompletionAfterReset(HWND page) { SetDlgItemTextW(page, IDC_COMP_PATH, L""); }

bool CompletionCommand(SettingsContext* context, HWND page, int id, int) {
  if (id == IDC_COMP_ENV_DETAIL) {
    OpenEnvironmentDialog(context, page, EnvPageIndexOf(IDD_ENV_AUTO_COMPLETE), 0);
    return true;
  }
  if (id == IDC_COMP_DETAIL) {
    // This dialog is handed the live block itself, not values held in the page's controls.
    OpenCompletionDetailDialog(context, page, LiveSettings(context)->fields.config.AutocompConfig);
    return true;
  }
  if (id != IDC_COMP_BROWSE || !context->instance) return false;
  char current[MAX_PATH] = "";
  // The current directory belongs to the whole process, so it is remembered here and put back at
  // the end, whether a file was chosen or not.
  GetCurrentDirectoryA(MAX_PATH, current);
  // The chooser starts in the folder of the path shown.
  WCHAR shown[AUTOCOMP_PATH_CHARS + 1] = L"";
  GetDlgItemTextW(page, IDC_COMP_PATH, shown, AUTOCOMP_PATH_CHARS + 1);
  // Cuts the text at the last backslash: "C:\lists\words.txt" becomes "C:\lists". Text without a
  // backslash leaves the directory as it is. The cut is made in the local buffer, not in the
  // control.
  if (WCHAR* slash = wcsrchr(shown, L'\\')) {
    *slash = 0;
    SetCurrentDirectoryW(shown);
  }
  char chosen[1040] = "";
  // Only the result 1 changes the path shown; it is stored with the page.
  if (ChooseFileDialog(&context->instance->fileDialog, "*.txt", chosen, 0, nullptr, nullptr, page) == 1) {
    SetDlgItemTextText(page, IDC_COMP_PATH, chosen);
    SetFocus(GetDlgItem(page, IDC_COMP_PATH));
  }
  SetCurrentDirectoryA(current);
  return true;
}

const ConfigPageShape kCompletionPage = {kCompletionRows,      CompletionRules,      kCompletionRuleControls,
                                         CompletionAfterStore, CompletionAfterReset, CompletionCommand,
                                         CompletionInit};

// --- Folding ----------------------------------------------------------------------------------
// The margin's box shows the Design page's item and hands its clicks there; the three mark
// boxes are bits of "Folding" set while unchecked.
const ControlBinding kFoldingRows[] = {
    BindCheckInverted(IDC_FOLD_TWIG, F(Folding), 1u << 19, 1),
    BindCheckInverted(IDC_FOLD_BORDER, F(Folding), 1u << 21, 1),
    BindCheckInverted(IDC_FOLD_DOTS, F(Folding), 1u << 22, 1),
    BindCheck(IDC_FOLD_DRAW_AT_ONCE, F(more.ExConfig2[3]), 0, 0),
    BindEnd(),
};

void FoldingMarksEnabled(HWND page, bool on) {
  for (int id : {IDC_FOLD_TWIG, IDC_FOLD_BORDER, IDC_FOLD_DOTS}) EnableItem(page, id, on);
}

void LoadFoldingMargin(SettingsContext* context, HWND page) {
  const FileTypeFields& m = LiveSettings(context)->fields.config.more;
  HWND box = GetDlgItem(page, IDC_FOLD_MARGIN);
  // A temporary state of the window overrides the stored value on the box and is shown as
  // indeterminate. The box type is changed before its check state, for the reason given in
  // LoadColumns.
  const bool temporary = m.Overrides[OVERRIDE_TWIG_BAR] != 0;
  SetWindowLongW(box, GWL_STYLE, (GetWindowLongW(box, GWL_STYLE) & ~0xF) | (temporary ? BS_AUTO3STATE : BS_AUTOCHECKBOX));
  CheckDlgButton(page, IDC_FOLD_MARGIN, temporary ? BST_INDETERMINATE : m.FoldingTwigBar ? BST_CHECKED : BST_UNCHECKED);
  FoldingMarksEnabled(page, m.FoldingTwigBar != 0);   // the stored value, whatever the box shows
}

void FoldingMarginClicked(HWND page, bool fromUser) {
  // Settles the box first, so that what is read next and handed on is a plain on or off.
  MakeTwoState(page, IDC_FOLD_MARGIN);
  const bool on = IsChecked(page, IDC_FOLD_MARGIN);
  FoldingMarksEnabled(page, on);
  // Clicks are passed on only if they come from the user. A page told by another one stops here,
  // otherwise Folding and Outline would send the same message to each other without end.
  if (!fromUser) return;
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  for (int i = 0; pages && i < pages->pageCount; ++i) {
    HWND other = pages->slots[i].window;
    if (!other) continue;
    if (pages->slots[i].templateId == IDD_CONFIG_DESIGN) {
      HWND list = GetDlgItem(other, IDC_DESIGN_LIST);
      // The Design page keeps its items in a list that it draws, so the new state has to be
      // followed by a repaint.
      SetColorListState(list, IDS_CI_FOLDING_MARGIN, on ? 1 : 0, ColorItemTable);
      InvalidateRect(list, nullptr, FALSE);
    } else if (pages->slots[i].templateId == IDD_CONFIG_OUTLINE && GetDlgItem(other, IDC_FOLD_MARGIN)) {
      CheckDlgButton(other, IDC_FOLD_MARGIN, on ? BST_CHECKED : BST_UNCHECKED);
      // The box is set first, as this message makes the receiver read it. A real control puts its
      // window handle into lParam; the 0 marks a message from another page.
      SendMessageW(other, WM_COMMAND, IDC_FOLD_MARGIN, 0);
    }
  }
}

// The two values "Folding by" edits, as the page holds them for it: the folding-by bits with
// the invalid column in hexadecimal, the terminal options with the labels flag as bit 8.
// The bits between them are the marks' (the rows above) or have no control: kept as stored.
constexpr uint32_t kFoldByBits = 0x3F00FFFF;

void LoadFoldingValues(SettingsContext* context, HWND page) {
  const ConfigFields& c = LiveSettings(context)->fields.config;
  char text[16];
  // The mask covers bits 0 to 15 and 24 to 29. A Folding of 0x01280003, with two mark bits set, is
  // held as "01000003".
  snprintf(text, sizeof text, "%08X", c.Folding & kFoldByBits);
  SetDlgItemTextA(page, IDC_FOLD_BY_VALUE, text);
  // Shown in decimal: options 0x12 with the labels flag on are 0x112, so the control holds 274.
  SetDlgItemInt(page, IDC_FOLD_TERMINAL_VALUE, c.more.ExConfig2[0] | (c.more.ExConfig2[2] ? 0x100u : 0u), FALSE);
}

void FoldingAfterStore(SettingsContext* context, HWND page) {
  ConfigFields& c = LiveSettings(context)->fields.config;
  char text[16] = "";
  GetDlgItemTextA(page, IDC_FOLD_BY_VALUE, text, sizeof text);
  const uint32_t by = static_cast<uint32_t>(strtoul(text, nullptr, 16));
  // Merges instead of assigning: the rows have just stored bits 19, 21 and 22 in the same field,
  // and these lie outside the mask. Empty text reads as 0 and clears the folding-by bits only.
  c.Folding = (c.Folding & ~kFoldByBits) | (by & kFoldByBits);
  const int terminal = GetDlgItemNumber(page, IDC_FOLD_TERMINAL_VALUE);
  // The reverse of LoadFoldingValues: 274 is 0x112, which gives 0x12 for the options and 1 for the
  // flag.
  c.more.ExConfig2[0] = static_cast<uint8_t>(terminal & 0xFF);
  c.more.ExConfig2[2] = static_cast<uint8_t>((terminal >> 8) & 1);
}

void FoldingAfterReset(HWND page) {
  // The margin box has no row. It is made two-state and cleared, then treated as a user's click,
  // so that the three mark boxes are disabled and the other pages follow. The shape has no rules
  // that would do this.
  SetWindowLongW(GetDlgItem(page, IDC_FOLD_MARGIN), GWL_STYLE,
                 (GetWindowLongW(GetDlgItem(page, IDC_FOLD_MARGIN), GWL_STYLE) & ~0xF) | BS_AUTOCHECKBOX);
  CheckDlgButton(page, IDC_FOLD_MARGIN, BST_UNCHECKED);
  FoldingMarginClicked(page, true);
}

bool FoldingCommand(SettingsContext* context, HWND page, int id, int) {
  // Clicks on the margin box do not arrive here: FoldingPageProc takes them first.
  if (id != IDC_FOLD_BY) return false;
  OpenFoldingByDialog(context, page);
  return true;
}

const ConfigPageShape kFoldingPage = {kFoldingRows, nullptr,        nullptr, FoldingAfterStore, FoldingAfterReset,
                                      FoldingCommand, nullptr};

// --- Outline --------------------------------------------------------------------------------
// The pane, headline-bar and margin boxes and the list font are the Design page's settings,
// shown here and handed there; this page stores the range-edit headline bar alone.
const ControlBinding kOutlineRows[] = {
    BindCheck(IDC_OUTLINE_RANGE_HEADLINE, F(more.OutlineBarInv), 0, 1),
    BindEnd(),
};

void SetThreeState(HWND page, int id, bool threeState) {
  HWND box = GetDlgItem(page, id);
  SetWindowLongW(box, GWL_STYLE, (GetWindowLongW(box, GWL_STYLE) & ~0xF) | (threeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX));
}

void LoadOutlineSwitches(SettingsContext* context, HWND page) {
  const ConfigFields& c = LiveSettings(context)->fields.config;
  // For each box: its control, the index of its temporary state in Overrides, and the stored value
  // shown when there is none.
  const struct {
    int control, override, value;
  } boxes[] = {{IDC_OUTLINE_PANE, OVERRIDE_OUTLINE, c.Outline},
               {IDC_OUTLINE_HEADLINE, OVERRIDE_OUTLINE_BAR, static_cast<int>(c.OutlineBar & 1)},
               {IDC_OUTLINE_MARGIN, OVERRIDE_TWIG_BAR, c.more.FoldingTwigBar}};
  for (const auto& b : boxes) {
    const bool temporary = c.more.Overrides[b.override] != 0;
    SetThreeState(page, b.control, temporary);
    CheckDlgButton(page, b.control, temporary ? BST_INDETERMINATE : b.value ? BST_CHECKED : BST_UNCHECKED);
  }
  // An empty face name means that no list font is specified, so the font button is disabled with
  // it.
  SetChecked(page, IDC_OUTLINE_SPECIFY_FONT, c.more.ClistFontFace[0] != 0);
  EnableItem(page, IDC_OUTLINE_FONT, c.more.ClistFontFace[0] != 0);
}

// If the Design page has no window, nothing is done.
void SetDesignItem(HWND page, int nameId, int state) {
  if (HWND design = PageOfTemplate(page, IDD_CONFIG_DESIGN)) {
    HWND list = GetDlgItem(design, IDC_DESIGN_LIST);
    SetColorListState(list, nameId, state, ColorItemTable);
    InvalidateRect(list, nullptr, FALSE);
  }
}

// lParam 0: another page set the box and told this one; nothing is handed on then.
bool OutlineCommand(HWND page, int id, bool fromUser) {
  switch (id) {
    case IDC_OUTLINE_PANE:
    case IDC_OUTLINE_HEADLINE:
      // Done for both origins of the click, before the state is read and handed on.
      MakeTwoState(page, id);
      if (fromUser) SetDesignItem(page, id == IDC_OUTLINE_PANE ? IDS_CI_OUTLINE_PANE : IDS_CI_HEADLINE_BAR,
                                  IsChecked(page, id) ? 1 : 0);
      return true;
    case IDC_OUTLINE_MARGIN:
      MakeTwoState(page, id);
      if (fromUser) {
        SetDesignItem(page, IDS_CI_FOLDING_MARGIN, IsChecked(page, id) ? 1 : 0);
        if (HWND folding = PageOfTemplate(page, IDD_CONFIG_FOLDING)) {
          CheckDlgButton(folding, IDC_FOLD_MARGIN, IsDlgButtonChecked(page, id));
          // The 0 in lParam makes the Folding page adjust its mark boxes without passing the click
          // back.
          SendMessageW(folding, WM_COMMAND, IDC_FOLD_MARGIN, 0);
        }
      }
      return true;
    case IDC_OUTLINE_RANGE_HEADLINE:
      // Needs no test of the origin: setting the other box sends no notification, so nothing
      // returns.
      if (HWND range = PageOfTemplate(page, IDD_CONFIG_RANGE_EDIT))
        CheckDlgButton(range, IDC_RANGE_HEADLINE, IsDlgButtonChecked(page, id));
      return true;
    case IDC_OUTLINE_SPECIFY_FONT: {
      const bool on = IsChecked(page, id);
      EnableItem(page, IDC_OUTLINE_FONT, on);
      if (HWND design = PageOfTemplate(page, IDD_CONFIG_DESIGN)) {
        // Box and button are set directly on the Design page, without a message, so both have to
        // be kept in step here.
        SetChecked(design, IDC_DESIGN_SPECIFY_FONT, on);
        EnableItem(design, IDC_DESIGN_FONT, on);
      }
      return true;
    }
    case IDC_OUTLINE_FONT:
      // The button has no action of its own; the Design page handles the click as if its own
      // button had been pressed.
      if (HWND design = PageOfTemplate(page, IDD_CONFIG_DESIGN)) SendMessageW(design, WM_COMMAND, IDC_DESIGN_FONT, 0);
      return true;
    default:
      return false;
  }
}

void OutlineInit(HWND page) {
  for (int id : {IDC_OUTLINE_SPECIFY_FONT, IDC_OUTLINE_FONT}) {
    // Enabled at first without regard to the font setting; LoadOutlineSwitches runs later in the
    // same message and sets the font button by the stored face name.
    ShowWindow(GetDlgItem(page, id), SW_SHOW);
    EnableItem(page, id, true);
  }
}

// Each box set and clicked, so that the Design, Folding and Range edit pages follow.
void OutlineAfterReset(HWND page) {
  const struct {
    int control;
    bool on;
  } kDefaults[] = {{IDC_OUTLINE_PANE, false},   {IDC_OUTLINE_HEADLINE, false},     {IDC_OUTLINE_RANGE_HEADLINE, true},
                   {IDC_OUTLINE_MARGIN, false}, {IDC_OUTLINE_SPECIFY_FONT, false}};
  for (const auto& d : kDefaults) {
    // The type comes before the state, and the state before the command, which reads it. Passing
    // true makes the command act as on a user's click and inform the other pages.
    SetThreeState(page, d.control, false);
    SetChecked(page, d.control, d.on);
    OutlineCommand(page, d.control, true);
  }
}

// The command member is null because a shape's command does not receive lParam, which
// OutlineCommand needs to tell a user's click from another page's message. OutlinePageProc calls
// it directly.
const ConfigPageShape kOutlinePage = {kOutlineRows, nullptr, nullptr, nullptr, OutlineAfterReset, nullptr, OutlineInit};

#undef F

}  // namespace

INT_PTR OutlinePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_OUTLINE_DETAIL) {
    OpenOutlineDetailDialog(context, page);
    return TRUE;
  }
  // OK and Apply are left to the shape's procedure. An id that OutlineCommand does not know
  // returns false and goes there too.
  if (message == WM_COMMAND && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDC_PAGE_APPLY &&
      OutlineCommand(page, LOWORD(wParam), lParam != 0))
    return TRUE;
  const INT_PTR result = ShapePageProc<kOutlinePage>(context, page, message, wParam, lParam);
  // After the shape, whose init enables the font controls; the other way round the enabling by the
  // stored font would be lost.
  if (message == WM_INITDIALOG || message == WMX_PAGE_RELOAD) LoadOutlineSwitches(context, page);
  return result;
}

INT_PTR FoldingPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Taken here and not in the shape's command, since lParam tells whether the user clicked.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_FOLD_MARGIN) {
    FoldingMarginClicked(page, lParam != 0);
    return TRUE;
  }
  const INT_PTR result = ShapePageProc<kFoldingPage>(context, page, message, wParam, lParam);
  if (message == WM_INITDIALOG || message == WMX_PAGE_RELOAD) {
    LoadFoldingMargin(context, page);
    LoadFoldingValues(context, page);
  }
  return result;
}

INT_PTR ConfigCompletionPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR result = ShapePageProc<kCompletionPage>(context, page, message, wParam, lParam);
  // The path is outside the table, so both messages that load the page have to show it as well.
  if (message == WM_INITDIALOG || message == WMX_PAGE_RELOAD) LoadCompletionPath(context, page);
  return result;
}

INT_PTR FormPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
    case WMX_PAGE_RELOAD: {
      const INT_PTR result = ShapePageProc<kFormPage>(context, page, message, wParam, lParam);
      // Must follow the shape: on WM_INITDIALOG this is what allocates the working copy, and the
      // rows would otherwise overwrite the column chosen in LoadForm.
      LoadForm(context, page);
      return result;
    }
    case WMX_PAGE_QUERYCANCEL:
      // The question belongs to OK and Apply, which store. Cancelling loses nothing of the
      // configuration and is let through.
      if ((wParam == IDOK || wParam == IDC_PAGE_APPLY) && FormVeto(context, page)) return PageVeto(page);
      return FALSE;
    case WM_DESTROY:
      if (KinsokuRules* rules = FormRules(page)) {
        // The property goes before the memory, so that FormRules cannot return a freed pointer.
        // The message then still goes on to the shape's procedure.
        RemovePropW(page, kFormRulesProp);
        free(rules);
      }
      RemovePropW(page, L"TwFormTsv");
      break;
    default:
      break;
  }
  return ShapePageProc<kFormPage>(context, page, message, wParam, lParam);
}

INT_PTR IndentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapePageProc<kIndentPage>(context, page, message, wParam, lParam);
}
INT_PTR RangeEditPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapePageProc<kRangeEditPage>(context, page, message, wParam, lParam);
}
INT_PTR ConfigSavePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapePageProc<kSavePage>(context, page, message, wParam, lParam);
}
INT_PTR MorePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // The count and its box are one signed value: loaded after the rows, before their rules.
  if (message == WMX_PAGE_RELOAD || message == WM_INITDIALOG) {
    const INT_PTR result = ShapePageProc<kMorePage>(context, page, message, wParam, lParam);
    LoadColumns(context, page);
    // The shape has run these rules already, but before LoadColumns set the box; this second run
    // enables the count by the loaded state.
    MoreRules(page);
    return result;
  }
  return ShapePageProc<kMorePage>(context, page, message, wParam, lParam);
}

void FillSpacingCombo(HWND dialog, int combo, int code) {
  // Emptied first, so the function can be called again on a filled combo without doubling the
  // entries. A code that is not in the list selects position 0.
  SendDlgItemMessageW(dialog, combo, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int i = 0; i < kSpacingCount; ++i) {
    SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSpacingTexts[i]));
    if (kSpacingCodes[i] == code) selected = i;
  }
  SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, selected, 0);
  SendDlgItemMessageW(dialog, combo, CB_SETMINVISIBLE, 30, 0);
}

// The counterpart of FillSpacingCombo: position 7 gives code 10. No selection gives 0.
int GetSpacingCombo(HWND dialog, int combo) {
  const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
  return at >= 0 && at < kSpacingCount ? kSpacingCodes[at] : 0;
}

INT_PTR ConfigOtherPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapePageProc<kOtherPage>(context, page, message, wParam, lParam);
}
