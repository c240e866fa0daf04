// The pages of the file-type configuration dialog whose controls are plain settings: each
// is a binding table (PageBinding.h) and, where the table cannot say everything, a few
// rules of its own in one ConfigPageShape. One page procedure runs every shape, so that
// the pages differ only in their rows.
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include "config/FileTypeFields.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PageBinding.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/EncodingKinds.h"
#include "files/HistoryCombo.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"
#include "shell/DialogRunners.h"
#include "shell/AppShell.h"

namespace {

// What a page adds to its table; every member but the table may be null.
struct ConfigPageShape {
  const ControlBinding* table;
  void (*rules)(HWND page);                              // enabling, after load, reset and a listed click
  const int* ruleControls;                               // zero-terminated
  void (*afterStore)(SettingsContext* context, HWND page);
  void (*afterReset)(HWND page);
  bool (*command)(SettingsContext* context, HWND page, int id, int code);
  void (*init)(HWND page);                               // WM_INITDIALOG before the first load
};

template <const ConfigPageShape& S>
void ShapeLoad(SettingsContext* context, HWND page) {
  BindingsLoad(page, LiveSettings(context), S.table);
  if (S.rules) S.rules(page);
}
template <const ConfigPageShape& S>
void ShapeStore(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), S.table);
  if (S.afterStore) S.afterStore(context, page);
}
template <const ConfigPageShape& S>
void ShapeReset(SettingsContext*, HWND page) {
  BindingsReset(page, S.table);
  if (S.afterReset) S.afterReset(page);
  if (S.rules) S.rules(page);
}
template <const ConfigPageShape& S>
bool ShapeCommand(SettingsContext* context, HWND page, int id, int code) {
  for (const int* c = S.ruleControls; c && *c; ++c)
    if (*c == id) {
      S.rules(page);
      return true;
    }
  return S.command && S.command(context, page, id, code);
}

template <const ConfigPageShape& S>
INT_PTR ShapePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const EnvPageRoutines routines = {ShapeLoad<S>, ShapeStore<S>, ShapeReset<S>, ShapeCommand<S>,
                                           nullptr,      nullptr,       nullptr};
  if (message == WM_INITDIALOG && S.init) S.init(page);
  return RunConfigPage(routines, context, page, message, wParam, lParam);
}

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
const int kIndentRuleControls[] = {IDC_INDENT_AUTO, IDC_INDENT_BLOCKQUOTE, 0};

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
  int n = 0;
  for (; *text; ++text)
    if (*text < 0xDC00 || *text > 0xDFFF) ++n;
  return n;
}

void IndentAfterStore(SettingsContext* context, HWND page) {
  auto& m = LiveSettings(context)->fields.config.more;
  if (!(m.Indent & 1)) m.Indent = 0;
  WCHAR typed[600] = L"";
  GetDlgItemTextW(page, IDC_INDENT_TARGET, typed, 600);
  if (CharacterCount(typed) > 255)
    ShowMessageEx(context->instance, "Indent target character is too long.", page, MB_OK | MB_ICONEXCLAMATION);
  BuildQuoteChars(context->settings);
}

void IndentAfterReset(HWND page) { SetDlgItemTextW(page, IDC_INDENT_TARGET, L""); }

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
  ChooseTextIntoEdit(page, IDC_INDENT_PRESETS, IDC_INDENT_TARGET, kQuotePresets);
  return true;
}

const ConfigPageShape kIndentPage = {kIndentRows,      IndentRules,   kIndentRuleControls, IndentAfterStore,
                                     IndentAfterReset, IndentCommand, IndentInit};

// --- Range edit ----------------------------------------------------------------------------
// "RangeEdit" is written whole: 0x60000 for local edit mode, 0x10000 for the half mix, no
// other bit. The headline bar's box is the Outline page's setting, shown here too.
const int kRangeModes[] = {IDC_RANGE_LIMIT, IDC_RANGE_LOCAL, 0};
const ControlBinding kRangeEditRows[] = {
    BindRadio(kRangeModes, F(more.RangeEdit), 0x20000, 0),
    BindCheck(IDC_RANGE_HALF_MIX, F(more.RangeEdit), 0x10000, 0),
    BindCheck(IDC_RANGE_HEADLINE, F(OutlineBar), 0x1, 0),
    BindEnd(),
};
const int kRangeRuleControls[] = {IDC_RANGE_LIMIT, IDC_RANGE_LOCAL, 0};

void RangeEditRules(HWND page) { EnableItem(page, IDC_RANGE_HALF_MIX, IsChecked(page, IDC_RANGE_LIMIT)); }

void RangeEditAfterStore(SettingsContext* context, HWND page) {
  (void)page;
  auto& m = LiveSettings(context)->fields.config.more;
  m.RangeEdit = ((m.RangeEdit & 0x20000) ? 0x60000u : 0u) | (m.RangeEdit & 0x10000);
}

const ConfigPageShape kRangeEditPage = {kRangeEditRows, RangeEditRules, kRangeRuleControls, RangeEditAfterStore,
                                        nullptr,        nullptr,        nullptr};

// --- More ---------------------------------------------------------------------------------------
// The spacing codes in the order the lists show them; 10 and 11 sit between 6 and 7.
const int kSpacingCodes[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 7, 8, 9};
const WCHAR* const kSpacingTexts[] = {L"0", L"1/10", L"1/8", L"1/6", L"1/4", L"1/3", L"1/2", L"2/3", L"3/4", L"1", L"1.5", L"2"};
constexpr int kSpacingCount = 12;

const int kLineCounts[] = {IDC_MORE_WORDPROCESSOR, IDC_MORE_CR_ONLY, 0};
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
  HWND box = GetDlgItem(page, id);
  const LONG style = GetWindowLongW(box, GWL_STYLE);
  if ((style & 0xF) == BS_AUTO3STATE && IsDlgButtonChecked(page, id) != BST_INDETERMINATE)
    SetWindowLongW(box, GWL_STYLE, (style & ~0xF) | BS_AUTOCHECKBOX);
}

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
  for (int id : {IDC_MORE_COLUMN_COUNT, IDC_MORE_COLUMN_UPDOWN}) EnableItem(page, id, columns);
}

// "Multi colum&n" and its count: one signed value (negative: off) and a temporary state of
// the window, shown as the indeterminate box.
void LoadColumns(SettingsContext* context, HWND page) {
  const auto& m = LiveSettings(context)->fields.config.more;
  HWND box = GetDlgItem(page, IDC_MORE_COLUMNS);
  const LONG style = GetWindowLongW(box, GWL_STYLE);
  const bool temporary = m.Overrides[OVERRIDE_DANGUMI] != 0;
  SetWindowLongW(box, GWL_STYLE, (style & ~0xF) | (temporary ? BS_AUTO3STATE : BS_AUTOCHECKBOX));
  CheckDlgButton(page, IDC_MORE_COLUMNS, temporary ? BST_INDETERMINATE : m.Dangumi > 1 ? BST_CHECKED : BST_UNCHECKED);
  int count = m.Dangumi < 0 ? -m.Dangumi : m.Dangumi;
  count = count < 2 ? 2 : count > 8 ? 8 : count;
  SendDlgItemMessageW(page, IDC_MORE_COLUMN_UPDOWN, UDM_SETRANGE32, 2, 8);
  SendDlgItemMessageW(page, IDC_MORE_COLUMN_UPDOWN, UDM_SETPOS32, 0, count);
  SetDlgItemInt(page, IDC_MORE_COLUMN_COUNT, static_cast<UINT>(count), FALSE);
}

void MoreAfterStore(SettingsContext* context, HWND page) {
  ConfigFields& c = LiveSettings(context)->fields.config;
  auto& m = c.more;
  // A window mode that forces its own cursor (2) keeps it; the box is what is remembered.
  if (c.FreeCursor & 2) {
    m.FreeCursorKept = c.FreeCursor & 1;
    c.FreeCursor = (c.FreeCursor & 1) ? 1 : 2;
  }
  const bool on = ColumnsOn(context, page);
  if (IsDlgButtonChecked(page, IDC_MORE_COLUMNS) != BST_INDETERMINATE) m.Overrides[OVERRIDE_DANGUMI] = 0;
  BOOL ok = FALSE;
  int count = static_cast<int>(GetDlgItemInt(page, IDC_MORE_COLUMN_COUNT, &ok, FALSE));
  if (!ok) count = 2;
  count = count < 2 ? 2 : count > 8 ? 8 : count;
  // Off with the count it showed: a stored 0 or 1 (off, no count yet) stays as it was.
  const int shown = m.Dangumi < 0 ? -m.Dangumi : m.Dangumi;
  if (on || m.Dangumi > 1 || (shown < 2 ? 2 : shown > 8 ? 8 : shown) != count)
    m.Dangumi = static_cast<int16_t>(on ? count : -count);
}

void MoreAfterReset(HWND page) {
  SetWindowLongW(GetDlgItem(page, IDC_MORE_COLUMNS), GWL_STYLE,
                 (GetWindowLongW(GetDlgItem(page, IDC_MORE_COLUMNS), GWL_STYLE) & ~0xF) | BS_AUTOCHECKBOX);
  CheckDlgButton(page, IDC_MORE_COLUMNS, BST_UNCHECKED);
}

void MoreInit(HWND page) {
  for (int combo : {IDC_MORE_LINE_FEED, IDC_MORE_CHAR_SPACE}) {
    FillSpacingCombo(page, combo, 0);
    SubclassDlgCombo(page, combo);
  }
}

const ConfigPageShape kMorePage = {kMoreRows, MoreRules, kMoreRuleControls, MoreAfterStore, MoreAfterReset, nullptr,
                                   MoreInit};

// --- Other ------------------------------------------------------------------------------------
const int kImeRadios[] = {IDC_OTHER_IME_NOTHING, IDC_OTHER_IME_RELEASE, IDC_OTHER_IME_SET, IDC_OTHER_IME_KANA, 0};
const ControlBinding kOtherRows[] = {
    BindRadio(kImeRadios, F(more.Ime), 0, 0),
    BindEnd(),
};
const ConfigPageShape kOtherPage = {kOtherRows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// --- Save -------------------------------------------------------------------------------------
// "FiletypeCharcode": bits 0-5 the encoding kind, 6-7 the line end, 16-17 the BOM choice.
struct NamedValue {
  const WCHAR* name;
  int value;
};
const NamedValue kSaveEncodings[] = {
    {L"auto select", 0}, {L"Japanese(Shift-JIS)", 1}, {L"Japanese(EUC)", 3}, {L"Japanese(JIS)", 4},
    {L"Unicode(UTF-16)", 2}, {L"Unicode(UTF-16,Big-Endian)", 7}, {L"Unicode(UTF-7)", 5}, {L"Unicode(UTF-8)", 6},
    {L"European", 8}, {L"Simplified Chinese(GB2312)", 9}, {L"Traditional Chinese(Big-5)", 10}, {L"Hangul", 11},
    {L"Hangul(Johab)", 12}, {L"East Europe", 13}, {L"Baltic", 14}, {L"Greek", 15}, {L"Russian", 16},
    {L"Symbol", 17}, {L"Trukish", 18}, {L"Hebrew", 19}, {L"Arabic", 20}, {L"Thai", 21}, {L"Vietnamese", 22},
    {L"OEM/DOS", 24}, {L"Other", 25}, {L"Unicode(UTF-32)", 27}, {L"Unicode(UTF-32,Big-Endian)", 28},
};
const NamedValue kSaveLineEnds[] = {{L"Auto", 0}, {L"CR+LF", 3}, {L"LF", 1}, {L"CR", 2}};
const NamedValue kSaveBoms[] = {{L"BOM=Auto", 0}, {L"BOM=ON", 1}, {L"BOM=OFF", 2}};
constexpr int kEncodingCount = sizeof kSaveEncodings / sizeof kSaveEncodings[0];

// The values alone, as the binding rows take them.
template <const NamedValue* List, int Count>
struct ValuesOf {
  int values[Count];
  constexpr ValuesOf() : values() {
    for (int i = 0; i < Count; ++i) values[i] = List[i].value;
  }
};
constexpr ValuesOf<kSaveEncodings, kEncodingCount> kEncodingValues;
constexpr ValuesOf<kSaveLineEnds, 4> kLineEndValues;
constexpr ValuesOf<kSaveBoms, 3> kBomValues;

const int kSaveConversions[] = {IDC_SAVE_CONV_NONE, IDC_SAVE_CONV_TAB_TO_SPACE, IDC_SAVE_CONV_SPACE_TO_TAB, 0};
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
const int kSaveRuleControls[] = {IDC_SAVE_BACKUP, 0};

void SaveRules(HWND page) {
  const LRESULT at = SendDlgItemMessageW(page, IDC_SAVE_ENCODING, CB_GETCURSEL, 0, 0);
  const int kind = at >= 0 && at < kEncodingCount ? kSaveEncodings[at].value : 0;
  EnableItem(page, IDC_SAVE_BOM, IsUnicodeEncodingKind(kind) && kind != 5);   // UTF-7 has no BOM
  const bool backup = IsChecked(page, IDC_SAVE_BACKUP);
  for (int id : {IDC_SAVE_FAST_BACKUP, IDC_SAVE_SERIES_BACKUP, IDC_SAVE_BACKUP_DETAIL}) EnableItem(page, id, backup);
}

void FillNamed(HWND page, int combo, const NamedValue* list, int count) {
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageW(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list[i].name));
  SendDlgItemMessageW(page, combo, CB_SETMINVISIBLE, 30, 0);
  SubclassDlgCombo(page, combo);
}

void SaveInit(HWND page) {
  FillNamed(page, IDC_SAVE_ENCODING, kSaveEncodings, kEncodingCount);
  FillNamed(page, IDC_SAVE_LINE_END, kSaveLineEnds, 4);
  FillNamed(page, IDC_SAVE_BOM, kSaveBoms, 3);
}

int EnvPageIndexOf(int templateId) {
  const PageTableEntry* table = EnvPageTable();
  for (int i = 0; i < ENV_PAGE_COUNT; ++i)
    if (table[i].templateId == templateId) return i;
  return 0;
}

bool SaveCommand(SettingsContext* context, HWND page, int id, int code) {
  if (id == IDC_SAVE_ENCODING) {
    if (code == CBN_SELCHANGE) SaveRules(page);
    return true;
  }
  if (id == IDC_SAVE_BACKUP_DETAIL) {
    OpenEnvironmentDialog(context, page, EnvPageIndexOf(IDD_ENV_SAVE), 0);
    return true;
  }
  return false;
}

const ConfigPageShape kSavePage = {kSaveRows, SaveRules, kSaveRuleControls, nullptr, nullptr, SaveCommand, SaveInit};

#undef F

}  // namespace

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
    MoreRules(page);
    return result;
  }
  return ShapePageProc<kMorePage>(context, page, message, wParam, lParam);
}

void FillSpacingCombo(HWND dialog, int combo, int code) {
  SendDlgItemMessageW(dialog, combo, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int i = 0; i < kSpacingCount; ++i) {
    SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSpacingTexts[i]));
    if (kSpacingCodes[i] == code) selected = i;
  }
  SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, selected, 0);
  SendDlgItemMessageW(dialog, combo, CB_SETMINVISIBLE, 30, 0);
}

int GetSpacingCombo(HWND dialog, int combo) {
  const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
  return at >= 0 && at < kSpacingCount ? kSpacingCodes[at] : 0;
}

INT_PTR ConfigOtherPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapePageProc<kOtherPage>(context, page, message, wParam, lParam);
}
