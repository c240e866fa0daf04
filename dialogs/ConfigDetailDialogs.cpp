/*
 * Runs the modal detail dialogs behind the settings pages and carries their values between the
 * controls and whatever the caller passed in. Most of them are a DetailShape table of callbacks:
 * an Open function hands the shape and a subject to RunDetail, DetailProc calls init, command and
 * reset while the dialog stands, and ok writes the subject back. Tategaki and Multi column go
 * through RunPageCopy instead, while the encoding and outline colour dialogs bring their own
 * procedures. Show functions are shared by init and Reset, so Reset changes controls and the data
 * waits for OK. The last functions convert link patterns to and from the configuration bits and
 * repaint the working colour table.
 */
#include "dialogs/ConfigDetailDialogs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <commctrl.h>

#include "config/AutocompBlock.h"
#include "config/FileTypeConfig.h"
#include "config/FileTypeFields.h"
#include "config/SettingsRecord.h"
#include "config/TabStop.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/ConfigDetailIds.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/HistoryCombo.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "search/SearchCompile.h"
#include "search/SearchMatch.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "outline/OutlinePane.h"

namespace {

// The dialogs of this file share one frame: the message filter while they stand, OK, Cancel,
// Help and a Reset button, and a shape of what each does at those points.
struct DetailRun;
// DetailProc calls init and ok without testing them, so a shape must supply both; reset and
// command may be null.
struct DetailShape {
  int helpId;                                    // 0: no Help button
  int resetId;                                   // 0: no Reset button
  bool (*init)(HWND dialog, DetailRun* run);     // true: it set the focus itself
  bool (*ok)(HWND dialog, DetailRun* run);       // false keeps the dialog open
  void (*reset)(HWND dialog, DetailRun* run);
  // Any other command; the answer is the procedure's (TRUE: handled).
  bool (*command)(HWND dialog, DetailRun* run, int id, int code);
};
// Lives in RunDetail's stack frame, and the window keeps a pointer to it in GWLP_USERDATA, so it
// must not be used once that call has returned.
struct DetailRun {
  SettingsContext* context;
  // Untyped: each shape's callbacks cast it to what their Open function passed. It is a tab stop
  // array, the folding page's window handle, a completion block, a LinkPatternRecord or an
  // OUTLINE_PANE, and null for the colour unifier. A shape paired with another subject would be
  // cast wrongly without any compiler error.
  void* subject;      // what the dialog works on
  const DetailShape* shape;
};

// The dialog procedure behind every DetailShape. It handles the common buttons itself and passes
// the remaining commands to the shape.
INT_PTR CALLBACK DetailProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<DetailRun*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    // Stored before init runs, because filling an edit control raises EN_CHANGE, which comes back
    // here as a WM_COMMAND and needs the run.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    run = reinterpret_cast<DetailRun*>(lParam);
    BeginMsgFilterHook();
    if (run->shape->resetId) {
      // The button is made visible and usable here, so it doesn't depend on the state the template
      // gives it.
      ShowWindow(GetDlgItem(dialog, run->shape->resetId), SW_SHOW);
      EnableItem(dialog, run->shape->resetId, true);
    }
    // The answer is turned round: for WM_INITDIALOG, FALSE tells the dialog manager to leave the
    // focus alone, which is what an init that returned true has asked for.
    return run->shape->init(dialog, run) ? FALSE : TRUE;
  }
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, when there is no run
  // yet.
  if (!run) return FALSE;
  if (message == WM_DESTROY) {
    // Pairs with BeginMsgFilterHook above. WM_DESTROY comes however the dialog ends, so the pair
    // needs no care at the individual EndDialog calls.
    EndMsgFilterHook();
    return FALSE;
  }
  if (message == WM_DRAWITEM) {   // the colour swatches
    DrawColorButton(run->context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    if (run->shape->ok(dialog, run)) EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    // Escape and the close box arrive here as IDCANCEL too. The shape isn't told, so whatever it
    // wrote before this point stays written.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (id == IDC_PAGE_HELP && run->shape->helpId) {
    ShowHelp(run->context, static_cast<uint32_t>(run->shape->helpId));
    return TRUE;
  }
  // The test of id keeps a command with id 0 from matching a shape whose resetId is 0, meaning no
  // button.
  if (id && id == run->shape->resetId && run->shape->reset) {
    run->shape->reset(dialog, run);
    return TRUE;
  }
  // A shape without a command callback answers FALSE, as does one whose callback returns false.
  return run->shape->command && run->shape->command(dialog, run, id, HIWORD(wParam));
}

// Returns 0 without opening anything when there is no context or instance. The shape is kept by
// address and must outlive the dialog; the ones used here are namespace constants.
INT_PTR RunDetail(SettingsContext* context, HWND owner, int templateId, const DetailShape& shape, void* subject) {
  if (!context || !context->instance) return 0;
  DetailRun run = {context, subject, &shape};
  return AppDialogBoxOwnerParam(context->instance, templateId, owner, DetailProc, reinterpret_cast<LPARAM>(&run));
}

// --- "Detail of Tategaki" -----------------------------------------------------------------------
const int kTategakiBoxes[] = {1333, 1334, 1335, 1336, 1337, 1338, 2330, 0};

// Sets what is enabled from what is checked. Check marks are left alone, so a box that gets
// disabled keeps its mark.
void TategakiRules(HWND dialog) {
  EnableItem(dialog, 1335, IsChecked(dialog, 1333) || IsChecked(dialog, 1334));
  // 1336 and its note are blocked only by 1334 and 1335 together: with 1334 alone checked they
  // stay enabled, and checking 1335 as well disables them.
  const bool couples = !(IsChecked(dialog, 1334) && IsChecked(dialog, 1335));
  EnableItem(dialog, 1336, couples);
  EnableItem(dialog, IDC_TATEGAKI_COUPLE_NOTE, couples);
  EnableItem(dialog, IDC_TATEGAKI_SYMBOLS, IsChecked(dialog, 1338));
  EnableItem(dialog, IDC_TATEGAKI_LINES, IsChecked(dialog, 2330));
}

// The symbols that vertical writing turns, as the two boxes name them.
void TategakiTexts(HWND dialog) {
  SetDlgItemTextW(dialog, IDC_TATEGAKI_SYMBOLS,
                  L"\xFF1A\xFF1B\x309B\x309C\x00B4\xFF40\xFF3E\x2018\x2019\x201C\x201D\xFF0D\x2260\xFF1C\xFF1E\x2266"
                  L"\x2267\x00B0\x2032\x2033\x2208\x220B\x2286\x2287\x2282\x2283\x222A\x2229\x2261\x2252\x226A\x226B");
  SetDlgItemTextW(dialog, IDC_TATEGAKI_LINES,
                  L"\x2015\x2010\x2225\x2026\x2025\x2018\x2019\x2192\x2190\x2191\x2193\x2500\x2502\x250C\x2510\x2518"
                  L"\x2514\x251C\x252C\x2524\x2534\x2501\x2501\x2503\x250F\x2513\x251B\x2517\x2523\x2533\x252B\x253B"
                  L"\x254B\x2520\x252F\x2528\x2537\x251D\x251D\x2530\x2525\x2538\x2542");
}

const PageCopyDetail kTategakiDetail = {kTategakiBoxes, 49410, TategakiRules, TategakiTexts};

// --- "Detail of Multi column" -------------------------------------------------------------------
// "Move column" is the other of the pair; the page keeps only "Scroll screen".
const int kColumnBoxes[] = {1684, 1685, 0};

// 1685 and the note have a meaning only while columns move, so they follow that choice.
void ColumnRules(HWND dialog) {
  const bool move = IsChecked(dialog, IDC_COLUMNS_MOVE);
  EnableItem(dialog, 1685, move);
  EnableItem(dialog, IDC_COLUMNS_STAY_NOTE, move);
}

// "Move column" isn't in kColumnBoxes, so no value of its own is listed for it; it is derived as
// the opposite of 1684.
void ColumnInit(HWND dialog) { SetChecked(dialog, IDC_COLUMNS_MOVE, !IsChecked(dialog, 1684)); }

const PageCopyDetail kColumnDetail = {kColumnBoxes, 49421, ColumnRules, ColumnInit};

// --- "Manual Tab" -------------------------------------------------------------------------------
constexpr int kTabTextBytes = 31998;

// When the buffer can't be had, the edit isn't filled, but the limit and the focus are still set.
bool ManualTabInit(HWND dialog, DetailRun* run) {
  char* text = static_cast<char*>(malloc(kTabTextBytes + 2));
  if (text) {
    // The size passed is 31999: 31998 characters and the ending zero, one byte less than was
    // allocated.
    FormatTabStops(static_cast<const uint16_t*>(run->subject), text, kTabTextBytes + 1);
    SetDlgItemTextA(dialog, IDC_MANUAL_TAB_TEXT, text);
    free(text);
  }
  HWND edit = GetDlgItem(dialog, IDC_MANUAL_TAB_TEXT);
  // Matches the read in ManualTabOk, which takes 31998 bytes and a zero. Raising one without the
  // other would cut long text on OK.
  SendMessageW(edit, EM_LIMITTEXT, kTabTextBytes, 0);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);   // the caret at the end
  // true keeps the dialog manager from setting the focus itself, which on an edit control would
  // select the whole text and undo the caret position.
  return true;
}

// Nothing changes when the text cannot be read.
bool ManualTabOk(HWND dialog, DetailRun* run) {
  char* text = static_cast<char*>(malloc(kTabTextBytes + 2));
  // Out of memory still closes the dialog, with the caller's stops unchanged.
  if (!text) return true;
  GetDlgItemTextA(dialog, IDC_MANUAL_TAB_TEXT, text, kTabTextBytes + 1);
  ParseTabStops(text, static_cast<uint16_t*>(run->subject));
  free(text);
  return true;
}

// No Help, Reset or further commands: the edit's notifications fall through DetailProc as
// unhandled.
const DetailShape kManualTab = {0, 0, ManualTabInit, ManualTabOk, nullptr, nullptr};

// --- "Folding by" -------------------------------------------------------------------------------
// Each box stands for a bit of the first value that is set while the box is unchecked.
struct FoldBit {
  int box;
  uint32_t bit;
};
// Together these bits are the low byte, 0x01 to 0x80. As they are stored inverted, a first value
// of 0x22 shows Outline and Indent unchecked and the other six boxes checked, and 0 shows all
// eight checked.
const FoldBit kFoldBits[] = {
    {IDC_FOLDBY_OUTLINE, 0x20},     {IDC_FOLDBY_INDENT, 0x02},       {IDC_FOLDBY_COMMENT, 0x04},
    {IDC_FOLDBY_IFDEF, 0x10},       {IDC_FOLDBY_NULL_LINE, 0x40},    {IDC_FOLDBY_HILIGHT_LINE, 0x80},
    {IDC_FOLDBY_SELECTION, 0x01},   {IDC_FOLDBY_PARENTHESIS, 0x08},
};
// Bits 24 to 29, room for 0 to 63. Zero stands for no column, so no separate switch is stored:
// 0x08000000 is column 8, switched on.
constexpr uint32_t kFoldColumnBits = 0x3F000000;
// The second value's bits the dialog shows, each set while its box is checked.
const FoldBit kTerminalBits[] = {
    {IDC_FOLDBY_EXCLUDE_EMPTY, 0x01}, {IDC_FOLDBY_BRACE_ONLY, 0x02}, {IDC_FOLDBY_RANGE_EDIT, 0x10},
    {IDC_FOLDBY_LABELS, 0x100},
};

// The two values as the folding page holds them in its controls: first as hexadecimal text, second
// as decimal text.
struct FoldingValues {
  uint32_t first, second;
};

// The page's controls are the storage here, not a settings record. Empty or non-numeric text reads
// as 0.
FoldingValues ReadFoldingValues(HWND page) {
  char text[32] = "";
  GetDlgItemTextA(page, IDC_FOLD_BY_VALUE, text, sizeof text);
  FoldingValues v;
  // Base 16 must agree with the "%08X" in StoreFoldingValues; read as decimal, "00000022" would
  // give 22 instead of 0x22.
  v.first = static_cast<uint32_t>(strtoul(text, nullptr, 16));
  GetDlgItemTextA(page, IDC_FOLD_TERMINAL_VALUE, text, sizeof text);
  v.second = static_cast<uint32_t>(strtoul(text, nullptr, 10));
  return v;
}

// A two-step dependency: Indent frees the column switch and the labels box, and the column number
// needs both Indent and its switch. Range edit needs at least one of the two boxes named in its
// condition.
void FoldingByRules(HWND dialog) {
  const bool indent = IsChecked(dialog, IDC_FOLDBY_INDENT);
  EnableItem(dialog, IDC_FOLDBY_COLUMN_ON, indent);
  EnableItem(dialog, IDC_FOLDBY_LABELS, indent);
  const bool column = indent && IsChecked(dialog, IDC_FOLDBY_COLUMN_ON);
  EnableItem(dialog, IDC_FOLDBY_COLUMN, column);
  EnableItem(dialog, IDC_FOLDBY_COLUMN_UPDOWN, column);
  EnableItem(dialog, IDC_FOLDBY_RANGE_EDIT,
             IsChecked(dialog, IDC_FOLDBY_EXCLUDE_EMPTY) || IsChecked(dialog, IDC_FOLDBY_BRACE_ONLY));
}

// Fills every control from the two values, for init and Reset alike, and applies the rules last
// because they read the check marks just set.
void ShowFoldingValues(HWND dialog, FoldingValues v) {
  for (const FoldBit& b : kFoldBits) SetChecked(dialog, b.box, !(v.first & b.bit));
  for (const FoldBit& b : kTerminalBits) SetChecked(dialog, b.box, (v.second & b.bit) != 0);
  // Shifts the field down to a plain number: 0x0C000000 gives 12.
  const int column = static_cast<int>((v.first & kFoldColumnBits) >> 24);
  SetChecked(dialog, IDC_FOLDBY_COLUMN_ON, column != 0);
  // The range has to come before the position, since the up-down control forces a position into
  // the range it has at that moment.
  SendDlgItemMessageW(dialog, IDC_FOLDBY_COLUMN_UPDOWN, UDM_SETRANGE32, 1, 63);
  // Without a column the number shows 1, the lowest the range allows, while the unchecked box
  // carries the fact that it is off.
  SendDlgItemMessageW(dialog, IDC_FOLDBY_COLUMN_UPDOWN, UDM_SETPOS32, 0, column ? column : 1);
  SetDlgItemInt(dialog, IDC_FOLDBY_COLUMN, static_cast<UINT>(column ? column : 1), FALSE);
  FoldingByRules(dialog);
}

// Starts from the page's present values and changes just the bits the dialog shows, so other bits
// in either value survive. The checked sense differs between the tables: a checked box clears its
// bit in the first value but sets it in the second.
void StoreFoldingValues(HWND dialog, HWND page) {
  FoldingValues v = ReadFoldingValues(page);
  for (const FoldBit& b : kFoldBits) v.first = IsChecked(dialog, b.box) ? v.first & ~b.bit : v.first | b.bit;
  int column = 0;
  if (IsChecked(dialog, IDC_FOLDBY_COLUMN_ON)) {
    column = GetDlgItemNumber(dialog, IDC_FOLDBY_COLUMN);
    // Typed text can lie outside the up-down's range. 0 would be stored as "no column" though the
    // box is checked, and 64 would spill into bit 30, outside the field.
    column = column < 1 ? 1 : column > 63 ? 63 : column;
  }
  // The old column is cleared before the new one goes in. With every fold box checked and column
  // 4, a first value that had no other bits becomes 0x04000000.
  v.first = (v.first & ~kFoldColumnBits) | (static_cast<uint32_t>(column) << 24);
  for (const FoldBit& b : kTerminalBits) v.second = IsChecked(dialog, b.box) ? v.second | b.bit : v.second & ~b.bit;
  char text[32];
  snprintf(text, sizeof text, "%08X", v.first);
  SetDlgItemTextA(page, IDC_FOLD_BY_VALUE, text);
  SetDlgItemInt(page, IDC_FOLD_TERMINAL_VALUE, v.second, FALSE);
}

// The subject is the page's window handle itself, so the dialog opens with what the page shows
// now, saved or not.
bool FoldingByInit(HWND dialog, DetailRun* run) {
  ShowFoldingValues(dialog, ReadFoldingValues(static_cast<HWND>(run->subject)));
  return false;
}
// Writes back into the two page controls and no further.
bool FoldingByOk(HWND dialog, DetailRun* run) {
  StoreFoldingValues(dialog, static_cast<HWND>(run->subject));
  return true;
}
// Every symbol and manual fold on, no column, no terminal option, labels left out.
void FoldingByReset(HWND dialog, DetailRun*) { ShowFoldingValues(dialog, FoldingValues{0, 0x100}); }
// Runs the rules on any command that reaches it, whichever box it came from. Answering false
// leaves the command marked unhandled; OK, Cancel, Help and Reset have been taken by DetailProc
// before this.
bool FoldingByCommand(HWND dialog, DetailRun*, int, int) {
  FoldingByRules(dialog);
  return false;
}

const DetailShape kFoldingBy = {49414, IDC_DETAIL_RESET, FoldingByInit, FoldingByOk, FoldingByReset,
                                FoldingByCommand};

// --- "Auto sense encoding" ----------------------------------------------------------------------
INT_PTR AutoSenseProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Taken before the page's procedure, because that one serves a page and closing this dialog is
  // done here. Cancel is not passed on to it.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (LOWORD(wParam) == IDOK) {
      // The order matters: the page's procedure gets IDOK while its controls still exist, the save
      // and broadcast follow, and the dialog is ended last.
      EncodingPage1Proc(context, dialog, message, wParam, lParam);
      SaveApplyBroadcastEnvNow(context);
    }
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  // Everything else, WM_INITDIALOG included, is the encoding page's own work, so the dialog
  // behaves as that page does.
  return EncodingPage1Proc(context, dialog, message, wParam, lParam);
}

// --- "Detail" of automatic completion -----------------------------------------------------------
struct ComboRow {
  // A null text ends a table; the value beside it is not used.
  const WCHAR* text;
  uint8_t value;
};
// The position in the table is the position in the combo, while value is the byte stored. The two
// need not agree: "Case sense" is row 3 and stores 0x83.
const ComboRow kCaseRows[] = {{L"Default", 0x00}, {L"No case sense", 0x80}, {L"No case input only", 0x82},
                              {L"Case sense", 0x83}, {nullptr, 0}};
// "Dictionary" is row 4 and stores 5. A stored 4 has no row, so it shows as "Default", and OK then
// writes 0.
const ComboRow kSortRows[] = {{L"Default", 0},   {L"Near cursor", 1}, {L"Alphabet", 2},
                              {L"Long word", 3}, {L"Dictionary", 5},  {nullptr, 0}};
// Choosing this word type in the completion dialog also opens the word type dialog.
constexpr uint8_t kCustomWordType = 15;
const ComboRow kWordTypeRows[] = {{L"Default", 0},  {L"Normal word", 1}, {L"Doy syntax", 2},
                                  {L"HTML/XML", 3}, {L"Custom", kCustomWordType}, {nullptr, 0}};
// No row has the value 0, because 0 in the block means the Japanese box is unchecked.
const ComboRow kJapaneseRows[] = {{L"Word", 129}, {L"Word(auto)", 133}, {L"Sentence", 131},
                                  {L"Sentence(auto)", 143}, {nullptr, 0}};

// The combo filled in the table's order and set to the row of value (row 0 when none has it).
void FillComboRows(HWND dialog, int combo, const ComboRow* rows, uint8_t value) {
  HWND box = GetDlgItem(dialog, combo);
  // Reset fills the same combos again; without this the rows would be there twice.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int i = 0; rows[i].text; ++i) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i].text));
    if (rows[i].value == value) selected = i;
  }
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The reverse of FillComboRows, and so must be given the same table: it turns the selected index
// back into that row's value.
uint8_t ComboRowValue(HWND dialog, int combo, const ComboRow* rows) {
  LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
  int count = 0;
  while (rows[count].text) ++count;
  // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected; the first row then stands
  // in.
  if (at < 0 || at >= count) at = 0;
  return rows[at].value;
}

// Ties a check box to the index of one byte in the completion block.
struct BlockFlag {
  int box;
  int byte;
  // true when the byte is 0 while the box is checked.
  bool inverted;
};
const BlockFlag kDetailFlags[] = {
    {IDC_COMPD_HILIGHT, AUTOCOMP_HILIGHT_WORDS, false},  {IDC_COMPD_TAGS, AUTOCOMP_TAGS, false},
    {IDC_COMPD_PREVIOUS, AUTOCOMP_OTHER_EDITORS, false}, {IDC_COMPD_CLIPBOARD, AUTOCOMP_CLIPBOARD, false},
    {IDC_COMPD_CLIP_HISTORY, AUTOCOMP_CLIP_HISTORY, false}, {IDC_COMPD_FILE_NAME, AUTOCOMP_FILE_NAMES, false},
    {IDC_COMPD_MIDDLE, AUTOCOMP_FIND_MIDDLE, false},     {IDC_COMPD_UNIQUE, AUTOCOMP_DECIDE_UNIQUE, false},
    {IDC_COMPD_PARALLEL, AUTOCOMP_ON_THIS_THREAD, true}, {IDC_COMPD_REAL_TIME, AUTOCOMP_REAL_TIME, false},
};

void ShowCompletionDetail(HWND dialog, const uint8_t* block) {
  // Just 1 means a line dictionary; any other byte shows as the free form, and OK stores that as
  // 0.
  const bool line = block[AUTOCOMP_DICTIONARY_TYPE] == 1;
  SetChecked(dialog, IDC_COMPD_FREE, !line);
  SetChecked(dialog, IDC_COMPD_LINE, line);
  // Comparing with inverted flips the meaning where needed: for the parallel box a byte of 0 gives
  // false != true, so it shows checked; for the others 0 gives false != false, unchecked.
  for (const BlockFlag& f : kDetailFlags) SetChecked(dialog, f.box, (block[f.byte] != 0) != f.inverted);
  FillComboRows(dialog, IDC_COMPD_CASE, kCaseRows, block[AUTOCOMP_CASE]);
  FillComboRows(dialog, IDC_COMPD_SORT, kSortRows, block[AUTOCOMP_SORT]);
  FillComboRows(dialog, IDC_COMPD_WORD_TYPE, kWordTypeRows, block[AUTOCOMP_WORD_TYPE]);
}

bool CompletionDetailInit(HWND dialog, DetailRun* run) {
  // Done once here and not in ShowCompletionDetail, which Reset runs again on the same combos.
  for (int combo : {IDC_COMPD_CASE, IDC_COMPD_SORT, IDC_COMPD_WORD_TYPE}) SubclassComboDown(GetDlgItem(dialog, combo));
  ShowCompletionDetail(dialog, static_cast<const uint8_t*>(run->subject));
  return false;
}

// Writes the controls straight into the caller's block, touching the bytes this dialog shows and
// leaving the rest as they are.
bool CompletionDetailOk(HWND dialog, DetailRun* run) {
  uint8_t* block = static_cast<uint8_t*>(run->subject);
  block[AUTOCOMP_DICTIONARY_TYPE] = IsChecked(dialog, IDC_COMPD_LINE) ? 1 : 0;
  // The same comparison as in ShowCompletionDetail, the other way round: a checked parallel box
  // gives true != true and stores 0.
  for (const BlockFlag& f : kDetailFlags) block[f.byte] = static_cast<uint8_t>(IsChecked(dialog, f.box) != f.inverted ? 1 : 0);
  block[AUTOCOMP_CASE] = ComboRowValue(dialog, IDC_COMPD_CASE, kCaseRows);
  block[AUTOCOMP_SORT] = ComboRowValue(dialog, IDC_COMPD_SORT, kSortRows);
  block[AUTOCOMP_WORD_TYPE] = ComboRowValue(dialog, IDC_COMPD_WORD_TYPE, kWordTypeRows);
  return true;
}

// All off but "P&arallel processing" (stored inverted), every list at its first row.
void CompletionDetailReset(HWND dialog, DetailRun*) {
  // A block of zeros serves as the defaults. It has to be long enough for every index
  // ShowCompletionDetail reads. The caller's block is untouched until OK.
  const uint8_t defaults[AUTOCOMP_HEAD_BYTES] = {};
  ShowCompletionDetail(dialog, defaults);
}

// The word type dialog gets the same block and writes it on its own OK, so what was accepted there
// stays even if this dialog is then cancelled.
bool CompletionDetailCommand(HWND dialog, DetailRun* run, int id, int code) {
  uint8_t* block = static_cast<uint8_t*>(run->subject);
  if (id == IDC_COMPD_WORD_TYPE) {
    // Reacts when the list closes and not to each change of selection: stepping through the rows
    // with the list closed doesn't open the dialog, and picking "Custom" again when it is already
    // chosen does.
    if (code == CBN_CLOSEUP && ComboRowValue(dialog, IDC_COMPD_WORD_TYPE, kWordTypeRows) == kCustomWordType)
      OpenWordTypeDialog(run->context, dialog, block);
    return true;
  }
  if (id != IDC_COMPD_MORE) return false;
  OpenWordTypeDialog(run->context, dialog, block);
  return true;
}

const DetailShape kCompletionDetail = {49424, IDC_DETAIL_RESET, CompletionDetailInit, CompletionDetailOk,
                                       CompletionDetailReset, CompletionDetailCommand};

// --- "Detail 2": the custom word type -----------------------------------------------------------
const int kWordListBoxes[] = {IDC_WORD_TOP, IDC_WORD_BODY, IDC_WORD_END};

// The mode list and its label count only while the Japanese box is checked.
void WordTypeRules(HWND dialog) {
  const bool japanese = IsChecked(dialog, IDC_WORD_JAPANESE);
  EnableItem(dialog, IDC_WORD_JAPANESE_MODE, japanese);
  EnableItem(dialog, IDC_WORD_JAPANESE_LABEL, japanese);
}

// Shared by init and Reset. The order of lists must be that of kWordListBoxes: top, body, end.
void ShowWordType(HWND dialog, const char lists[3][32], bool signs, uint8_t japanese, bool all) {
  for (int l = 0; l < 3; ++l) {
    // 31 characters and the ending zero fill one 32-byte list.
    SendDlgItemMessageW(dialog, kWordListBoxes[l], EM_LIMITTEXT, 31, 0);
    SetDlgItemTextA(dialog, kWordListBoxes[l], lists[l]);
  }
  SetChecked(dialog, IDC_WORD_SIGNAL, signs);
  SetChecked(dialog, IDC_WORD_JAPANESE, japanese != 0);
  // With japanese 0 no row matches, so "Word" is selected in the disabled list; checking the box
  // and pressing OK then stores 129.
  FillComboRows(dialog, IDC_WORD_JAPANESE_MODE, kJapaneseRows, japanese);
  SetChecked(dialog, IDC_WORD_ALL, all);
  WordTypeRules(dialog);
}

bool WordTypeInit(HWND dialog, DetailRun* run) {
  const uint8_t* block = static_cast<const uint8_t*>(run->subject);
  char lists[3][32];
  AutocompLists(block, lists);
  SubclassComboDown(GetDlgItem(dialog, IDC_WORD_JAPANESE_MODE));
  // The block stores "no signs", the box says the opposite, hence the negation here and the 0 for
  // checked in WordTypeOk.
  ShowWordType(dialog, lists, !block[AUTOCOMP_NO_SIGNS], block[AUTOCOMP_JAPANESE], block[AUTOCOMP_ALL_WORDS] != 0);
  return false;
}

// Goes into the block the caller passed, which may be the one an open completion dialog is also
// working on.
bool WordTypeOk(HWND dialog, DetailRun* run) {
  uint8_t* block = static_cast<uint8_t*>(run->subject);
  char lists[3][32] = {};
  // The count includes the ending zero, so a list is cut at 31 bytes and stays terminated.
  for (int l = 0; l < 3; ++l) GetDlgItemTextA(dialog, kWordListBoxes[l], lists[l], 32);
  AutocompSetLists(block, lists);
  block[AUTOCOMP_NO_SIGNS] = IsChecked(dialog, IDC_WORD_SIGNAL) ? 0 : 1;
  // Box and list share one byte: 0 when unchecked, else the row's value. As no row is 0, a checked
  // box is found checked again next time.
  block[AUTOCOMP_JAPANESE] =
      IsChecked(dialog, IDC_WORD_JAPANESE) ? ComboRowValue(dialog, IDC_WORD_JAPANESE_MODE, kJapaneseRows) : 0;
  block[AUTOCOMP_ALL_WORDS] = IsChecked(dialog, IDC_WORD_ALL) ? 1 : 0;
  return true;
}

// Empty lists, signs allowed, Japanese off and the all-words box off, shown in the controls but
// not yet stored.
void WordTypeReset(HWND dialog, DetailRun*) {
  const char empty[3][32] = {};
  ShowWordType(dialog, empty, true, 0, false);
}

// Just the Japanese box changes what is enabled; the other controls are read when OK is pressed.
bool WordTypeCommand(HWND dialog, DetailRun*, int id, int) {
  if (id != IDC_WORD_JAPANESE) return false;
  WordTypeRules(dialog);
  return true;
}

const DetailShape kWordType = {49424, IDC_DETAIL_RESET, WordTypeInit, WordTypeOk, WordTypeReset, WordTypeCommand};

// --- "Email,URL,File name Customize" -----------------------------------------------------------
// Each pattern's controls, in the order of the record's entries.
struct LinkControls {
  // These are control ids. automatic and regex are the two sides of one choice; the other four
  // belong to the regex side.
  int automatic, regex, label, text, caseSensitive, wordOnly;
};
// Mail, URL, file name. The same index picks the record's entry, the default pattern and the
// configuration field, so the order must stay the same in all of them.
const LinkControls kLinkControls[LINK_PATTERN_KINDS] = {
    {IDC_LINK_MAIL_AUTO, IDC_LINK_MAIL_REGEX, IDC_LINK_MAIL_LABEL, IDC_LINK_MAIL_TEXT, IDC_LINK_MAIL_CASE,
     IDC_LINK_MAIL_WORD},
    {IDC_LINK_URL_AUTO, IDC_LINK_URL_REGEX, IDC_LINK_URL_LABEL, IDC_LINK_URL_TEXT, IDC_LINK_URL_CASE, IDC_LINK_URL_WORD},
    {IDC_LINK_FILE_AUTO, IDC_LINK_FILE_REGEX, IDC_LINK_FILE_LABEL, IDC_LINK_FILE_TEXT, IDC_LINK_FILE_CASE,
     IDC_LINK_FILE_WORD},
};

// The pattern and its options apply to the regex choice alone. Under the automatic choice they are
// greyed, but their contents remain and are still stored on OK.
void LinkRules(HWND dialog) {
  for (const LinkControls& c : kLinkControls) {
    const bool regex = IsChecked(dialog, c.regex);
    for (int id : {c.label, c.text, c.caseSensitive, c.wordOnly}) EnableItem(dialog, id, regex);
  }
}

// Shared by init and Reset; the rules come last since they read the regex choices set in the loop.
void ShowLinkPatterns(HWND dialog, const LinkPatternRecord& r) {
  for (int i = 0; i < LINK_PATTERN_KINDS; ++i) {
    const LinkControls& c = kLinkControls[i];
    const LinkPatternEntry& e = r.entries[i];
    SetChecked(dialog, c.automatic, !e.regex);
    SetChecked(dialog, c.regex, e.regex != 0);
    SendDlgItemMessageW(dialog, c.text, EM_LIMITTEXT, 255, 0);
    SetDlgItemTextText(dialog, c.text, e.pattern);
    SetChecked(dialog, c.caseSensitive, e.caseSensitive != 0);
    SetChecked(dialog, c.wordOnly, e.wordOnly != 0);
  }
  SetChecked(dialog, IDC_LINK_AT_STRING, r.atStringOnly != 0);
  SetChecked(dialog, IDC_LINK_AT_COMMENT, r.atCommentOnly != 0);
  LinkRules(dialog);
}

// Without an instance or a search object there is nothing to compile with, and the pattern counts
// as good, so OK is not blocked.
bool PatternCompiles(SettingsContext* context, const char* pattern) {
  EditorInstance* instance = context->instance;
  return !instance || !instance->search || ValidateRegex(instance->search, pattern, 1);
}

// The record from the controls, in a copy that replaces it only when every pattern used as
// a regular expression compiles.
bool StoreLinkPatterns(SettingsContext* context, HWND dialog, LinkPatternRecord* record) {
  LinkPatternRecord copy = *record;
  for (int i = 0; i < LINK_PATTERN_KINDS; ++i) {
    const LinkControls& c = kLinkControls[i];
    LinkPatternEntry& e = copy.entries[i];
    e.regex = IsChecked(dialog, c.regex) ? 1 : 0;
    GetDlgItemTextText(dialog, c.text, e.pattern, sizeof e.pattern);
    // An emptied pattern takes its default, whichever choice is active, and does so before the
    // lowering and the compile test, so both work on the text that will be stored.
    if (!e.pattern[0]) snprintf(e.pattern, sizeof e.pattern, "%s", kDefaultLinkPatterns[i]);
    e.caseSensitive = IsChecked(dialog, c.caseSensitive) ? 1 : 0;
    e.wordOnly = IsChecked(dialog, c.wordOnly) ? 1 : 0;
    // A pattern that ignores case is stored in its lowered form, and changed before the compile
    // test so that the test sees exactly that form.
    if (!e.caseSensitive) LowerAsciiDbcsEsc(e.pattern, static_cast<int>(strlen(e.pattern)));
    // A pattern under the automatic choice is stored untested. It is tested once the user switches
    // it to regex and presses OK.
    if (e.regex && !PatternCompiles(context, e.pattern)) {
      // Puts the user in the field that failed; the false travels through LinkOk to DetailProc,
      // which keeps the dialog open. Entries already handled were changed in the copy alone.
      SetFocus(GetDlgItem(dialog, c.text));
      return false;
    }
  }
  copy.atStringOnly = IsChecked(dialog, IDC_LINK_AT_STRING) ? 1 : 0;
  copy.atCommentOnly = IsChecked(dialog, IDC_LINK_AT_COMMENT) ? 1 : 0;
  *record = copy;
  return true;
}

bool LinkInit(HWND dialog, DetailRun* run) {
  ShowLinkPatterns(dialog, *static_cast<const LinkPatternRecord*>(run->subject));
  return false;
}
bool LinkOk(HWND dialog, DetailRun* run) {
  return StoreLinkPatterns(run->context, dialog, static_cast<LinkPatternRecord*>(run->subject));
}
void LinkReset(HWND dialog, DetailRun*) {
  // Zeros mean automatic recognition with every option off; the default texts are still filled in,
  // ready for a switch to regex.
  LinkPatternRecord defaults = {};
  for (int i = 0; i < LINK_PATTERN_KINDS; ++i)
    snprintf(defaults.entries[i].pattern, sizeof defaults.entries[i].pattern, "%s", kDefaultLinkPatterns[i]);
  ShowLinkPatterns(dialog, defaults);
}
// As with the folding dialog, any command refreshes what is enabled and is then reported as
// unhandled.
bool LinkCommand(HWND dialog, DetailRun*, int, int) {
  LinkRules(dialog);
  return false;
}

const DetailShape kLinkPatterns = {49407, IDC_LINK_RESET, LinkInit, LinkOk, LinkReset, LinkCommand};

// --- "Unify text/background color" --------------------------------------------------------------
bool UnifyCommand(HWND dialog, DetailRun* run, int id, int code);

// Opens on "background" and "all". Checking a button from code sends no click, so UnifyCommand is
// called by hand for both: the first call loads the swatch, the second enables it.
bool UnifyInit(HWND dialog, DetailRun* run) {
  SetChecked(dialog, IDC_UNIFY_BACK, true);
  SetChecked(dialog, IDC_UNIFY_ALL, true);
  UnifyCommand(dialog, run, IDC_UNIFY_BACK, 0);
  UnifyCommand(dialog, run, IDC_UNIFY_ALL, 0);
  return false;
}

// Turns the buttons into a UnifyChoice and applies it to the context's working table at once.
bool UnifyOk(HWND dialog, DetailRun* run) {
  UnifyChoice choice;
  choice.text = IsChecked(dialog, IDC_UNIFY_TEXT);
  // Four buttons become two flags, transparent and sameAsNormal: All gives false, false;
  // Transparent true, false; Normal color false, true; Normal transparent true, true. The last
  // counts in both, which is why it appears in both expressions.
  choice.transparent = IsChecked(dialog, IDC_UNIFY_TRANSPARENT) || IsChecked(dialog, IDC_UNIFY_NORMAL_TRANSPARENT);
  choice.sameAsNormal = choice.transparent ? IsChecked(dialog, IDC_UNIFY_NORMAL_TRANSPARENT)
                                           : IsChecked(dialog, IDC_UNIFY_NORMAL_COLOR);
  // The swatch keeps its colour as the number in its own window text. It is read even for the
  // transparent choices, where UnifyWorkColors doesn't use it.
  choice.color = DecodeSwatchValue(GetDlgItemInt(dialog, IDC_UNIFY_SWATCH, nullptr, FALSE));
  UnifyWorkColors(run->context->colorWork, choice);
  return true;
}

// Besides real commands it serves UnifyInit, which passes code 0; so for the choice buttons the
// code isn't looked at.
bool UnifyCommand(HWND dialog, DetailRun* run, int id, int code) {
  const ColorEntry& normal = run->context->colorWork[0];
  switch (id) {
    case IDC_UNIFY_TEXT:
    case IDC_UNIFY_BACK:
      // Choosing text or background loads the normal entry's colour of that side, replacing a
      // colour picked before. Decoding and encoding again as plain gives the swatch a value of its
      // own kind, not the entry's.
      SetDlgItemInt(dialog, IDC_UNIFY_SWATCH,
                    EncodeSwatchValue(SWATCH_KIND_PLAIN, DecodeSwatchValue(id == IDC_UNIFY_TEXT ? normal.text : normal.back)),
                    FALSE);
      InvalidateRect(GetDlgItem(dialog, IDC_UNIFY_SWATCH), nullptr, FALSE);
      return true;
    case IDC_UNIFY_ALL:
    case IDC_UNIFY_TRANSPARENT:
    case IDC_UNIFY_NORMAL_COLOR:
    case IDC_UNIFY_NORMAL_TRANSPARENT: {
      // A colour is needed for "all" and "normal color"; the two transparent choices write a fixed
      // value, so the swatch is greyed.
      const bool color = IsChecked(dialog, IDC_UNIFY_ALL) || IsChecked(dialog, IDC_UNIFY_NORMAL_COLOR);
      EnableItem(dialog, IDC_UNIFY_COLOR_LABEL, color);
      EnableItem(dialog, IDC_UNIFY_SWATCH, color);
      return true;
    }
    case IDC_UNIFY_SWATCH:
      if (code == BN_CLICKED)
        SetDlgItemInt(dialog, IDC_UNIFY_SWATCH, ChooseColorDialog(run->context, dialog, IDC_UNIFY_SWATCH), FALSE);
      // Repaints on every notification of the swatch, not just after a colour was chosen.
      InvalidateRect(GetDlgItem(dialog, IDC_UNIFY_SWATCH), nullptr, FALSE);
      return true;
    default:
      return false;
  }
}

const DetailShape kUnify = {49349, 0, UnifyInit, UnifyOk, nullptr, UnifyCommand};

// --- "Detail of outline color" ------------------------------------------------------------------
// The outline's eight level colours (slots 53-60 of the working table), each with the
// switch that lets the outline pane use it. Colours and styles go into the working table at
// once, so Cancel keeps them; only the switches wait for OK.
const ColorItem kOutlineColorItems[OUTLINE_LEVEL_COLORS + 1] = {
    {0, 1, IDS_CI_TREE_LEVEL1, 53, "abcABC123456"},     {0, 1, IDS_CI_TREE_LEVEL1 + 1, 54, "abcABC123456"},
    {0, 1, IDS_CI_TREE_LEVEL1 + 2, 55, "abcABC123456"}, {0, 1, IDS_CI_TREE_LEVEL1 + 3, 56, "abcABC123456"},
    {0, 1, IDS_CI_TREE_LEVEL1 + 4, 57, "abcABC123456"}, {0, 1, IDS_CI_TREE_LEVEL1 + 5, 58, "abcABC123456"},
    {0, 1, IDS_CI_TREE_LEVEL1 + 6, 59, "abcABC123456"}, {0, 1, IDS_CI_TREE_LEVEL1 + 7, 60, "abcABC123456"},
    {0, 0, 0, 0, nullptr},
};

// Slot of the selected row in the working table, or -1 when nothing is selected. Callers must test
// it before indexing.
int OutlineColorSlot(HWND dialog) {
  const LRESULT at = SendDlgItemMessageW(dialog, IDC_DESIGN_LIST, LB_GETCURSEL, 0, 0);
  if (at < 0) return -1;
  // The low word is the row number put in by InitOutlineColors: row 0 gives slot 53. A failed
  // LB_GETITEMDATA answers -1, masked to 65535, which the range test below turns into -1.
  const int row = static_cast<int>(SendDlgItemMessageW(dialog, IDC_DESIGN_LIST, LB_GETITEMDATA, at, 0) & 0xFFFF);
  return row < OUTLINE_LEVEL_COLORS ? kOutlineColorItems[row].slot : -1;
}

// Copies the selected entry into the two swatches and the style list; with no selection the
// controls stay as they are.
void FillOutlineColorDetail(SettingsContext* context, HWND dialog) {
  const int slot = OutlineColorSlot(dialog);
  if (slot < 0) return;
  const ColorEntry& e = context->colorWork[slot];
  SetDlgItemInt(dialog, IDC_DESIGN_TEXT, e.text, FALSE);
  SetDlgItemInt(dialog, IDC_DESIGN_BACK, e.back, FALSE);
  InvalidateRect(GetDlgItem(dialog, IDC_DESIGN_TEXT), nullptr, FALSE);
  InvalidateRect(GetDlgItem(dialog, IDC_DESIGN_BACK), nullptr, FALSE);
  // The style rows depend on the slot and have to be there before one can be selected by index.
  FillColorStyles(dialog, slot);
  SendDlgItemMessageW(dialog, IDC_DESIGN_STYLE, CB_SETCURSEL, e.style, 0);
}

// Sets up the list once, in the order it needs: subclass, rows, selection, switches, then the
// controls for the selected row.
void InitOutlineColors(SettingsContext* context, HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_DESIGN_LIST);
  SubclassColorList(list, kOutlineColorItems);
  SendDlgItemMessageW(dialog, IDC_DESIGN_STYLE, CB_SETMINVISIBLE, 30, 0);
  SubclassComboDown(GetDlgItem(dialog, IDC_DESIGN_STYLE));
  // The item is the row number itself, not a string pointer, which works for an owner-drawn list
  // without stored strings. OutlineColorSlot reads it back as item data.
  for (int row = 0; row < OUTLINE_LEVEL_COLORS; ++row)
    SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(row));
  // Must come before FillOutlineColorDetail, which does nothing without a selection.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  for (int row = 0; row < OUTLINE_LEVEL_COLORS; ++row)
    SetColorListState(list, kOutlineColorItems[row].nameId, context->exConfig2Colors[row] ? 1 : 0, kOutlineColorItems);
  FillOutlineColorDetail(context, dialog);
}

// Stands apart from DetailProc because the list asks for its row height before there is any run.
// GWLP_USERDATA holds the SettingsContext directly here.
INT_PTR CALLBACK OutlineColorDetailDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {   // sent while the list is made, before WM_INITDIALOG
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (m->CtlID != IDC_DESIGN_LIST) return FALSE;
    m->itemHeight = static_cast<UINT>(ColorItemRowHeight(dialog));
    return TRUE;
  }
  auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    BeginMsgFilterHook();
    InitOutlineColors(reinterpret_cast<SettingsContext*>(lParam), dialog);
    return TRUE;
  }
  if (!context) return FALSE;
  HWND list = GetDlgItem(dialog, IDC_DESIGN_LIST);
  switch (message) {
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The list rows and the swatch buttons are both owner-drawn and share this message; the
      // control id tells them apart.
      if (d->CtlID == IDC_DESIGN_LIST) DrawColorItemRow(context, d, kOutlineColorItems);
      else DrawColorButton(context, d);
      return TRUE;
    }
    case WM_COMMAND:
      break;
    default:
      return FALSE;
  }
  const int id = LOWORD(wParam), code = HIWORD(wParam), slot = OutlineColorSlot(dialog);
  switch (id) {
    case IDC_DESIGN_LIST:
      if (code == LBN_SELCHANGE) FillOutlineColorDetail(context, dialog);
      return TRUE;
    case IDC_DESIGN_TEXT:
    case IDC_DESIGN_BACK:
      // Without a selected row there is no entry to change, and slot would be -1 as an index.
      if (code != BN_CLICKED || slot < 0) return TRUE;
      SetDlgItemInt(dialog, id, ChooseColorDialog(context, dialog, id), FALSE);
      InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
      // Both sides are stored although one was picked: the other swatch still holds what
      // FillOutlineColorDetail read from the same entry.
      context->colorWork[slot].text = GetDlgItemInt(dialog, IDC_DESIGN_TEXT, nullptr, FALSE);
      context->colorWork[slot].back = GetDlgItemInt(dialog, IDC_DESIGN_BACK, nullptr, FALSE);
      InvalidateColorListItem(list, kOutlineColorItems);
      return TRUE;
    case IDC_DESIGN_STYLE:
      if (code == CBN_SELCHANGE && slot >= 0) {
        const LRESULT at = SendDlgItemMessageW(dialog, IDC_DESIGN_STYLE, CB_GETCURSEL, 0, 0);
        if (at >= 0) context->colorWork[slot].style = static_cast<uint32_t>(at);
        InvalidateColorListItem(list, kOutlineColorItems);
      }
      return TRUE;
    case IDOK:
      // Reads back the switches that InitOutlineColors set, found by the same name ids.
      for (int row = 0; row < OUTLINE_LEVEL_COLORS; ++row)
        context->exConfig2Colors[row] = GetColorListState(list, kOutlineColorItems[row].nameId, kOutlineColorItems) ? 1 : 0;
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_PAGE_HELP:
      ShowHelp(context, 49349);
      return TRUE;
    default:
      return FALSE;
  }
}

// --- "Outline detail (common setting)" -------------------------------------------------------------
// The outline pane's own settings (common to every file type), read from the pane of the
// window and stored by it; the pane moves to the chosen side.
void OutlineDetailRules(HWND dialog) {
  // The expand option is greyed for a floating pane. The combo's index is compared directly with
  // the placement constant.
  EnableItem(dialog, IDC_OUTLINED_EXPAND,
             SendDlgItemMessageW(dialog, IDC_OUTLINED_POSITION, CB_GETCURSEL, 0, 0) != OUTLINE_FLOATING);
}

bool OutlineDetailInit(HWND dialog, DetailRun* run) {
  auto* pane = static_cast<OUTLINE_PANE*>(run->subject);
  // Both loads come first, because the controls below are filled from the pane's fields.
  LoadOutlineSettings(pane);
  LoadOutlineDetail(pane);
  HWND combo = GetDlgItem(dialog, IDC_OUTLINED_POSITION);
  // The rows must follow the order of the OUTLINE_ placement constants, since the index is used as
  // the placement without any mapping.
  for (const WCHAR* side : {L"Left", L"Right", L"Top", L"Bottom", L"Float"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(side));
  // A placement outside the known range selects the first row.
  const int placement = pane->placement >= OUTLINE_LEFT && pane->placement <= OUTLINE_FLOATING ? pane->placement : 0;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(placement), 0);
  SubclassComboDown(combo);
  SetChecked(dialog, IDC_OUTLINED_EXPAND, pane->expandAtShow != 0);
  SetChecked(dialog, IDC_OUTLINED_GO_TOP, pane->jumpOption != 0);
  // Stored as "no drag", shown as "drag"; OutlineDetailOk turns it back.
  SetChecked(dialog, IDC_OUTLINED_DRAG, !pane->noTreeDrag);
  OutlineDetailRules(dialog);
  return false;
}

// The settings are put in the pane and saved first, and the pane is moved last, when its new
// expand option is already in place.
bool OutlineDetailOk(HWND dialog, DetailRun* run) {
  auto* pane = static_cast<OUTLINE_PANE*>(run->subject);
  pane->expandAtShow = IsChecked(dialog, IDC_OUTLINED_EXPAND) ? 1 : 0;
  pane->jumpOption = IsChecked(dialog, IDC_OUTLINED_GO_TOP) ? 1 : 0;
  pane->noTreeDrag = IsChecked(dialog, IDC_OUTLINED_DRAG) ? 0 : 1;
  SaveOutlineDetail(pane);
  // The pane is moved only when the side is valid and differs from the present one, so OK without
  // a change leaves its position alone.
  const LRESULT placement = SendDlgItemMessageW(dialog, IDC_OUTLINED_POSITION, CB_GETCURSEL, 0, 0);
  if (placement >= OUTLINE_LEFT && placement <= OUTLINE_FLOATING && placement != pane->placement)
    SetOutlinePlacement(pane, static_cast<int>(placement));
  return true;
}

bool OutlineDetailCommand(HWND dialog, DetailRun*, int id, int code) {
  if (id != IDC_OUTLINED_POSITION) return false;
  if (code == CBN_SELCHANGE) OutlineDetailRules(dialog);
  return true;
}

const DetailShape kOutlineDetail = {0, 0, OutlineDetailInit, OutlineDetailOk, nullptr, OutlineDetailCommand};

}  // namespace

INT_PTR OpenTategakiDetailDialog(SettingsContext* context, HWND morePage) {
  return RunPageCopy(kTategakiDetail, context, morePage, IDD_TATEGAKI_DETAIL);
}

INT_PTR OpenMultiColumnDetailDialog(SettingsContext* context, HWND morePage) {
  return RunPageCopy(kColumnDetail, context, morePage, IDD_COLUMNS_DETAIL);
}

// stops is edited in place on OK and must stay valid until the call returns. A null answers 0
// without a dialog.
INT_PTR OpenManualTabDialog(SettingsContext* context, HWND owner, uint16_t* stops) {
  return stops ? RunDetail(context, owner, IDD_MANUAL_TAB, kManualTab, stops) : 0;
}

// The page is both the owner and the subject: it has to be the window that holds the two folding
// value controls.
INT_PTR OpenFoldingByDialog(SettingsContext* context, HWND foldingPage) {
  return RunDetail(context, foldingPage, IDD_FOLDING_BY, kFoldingBy, foldingPage);
}

// No parameter is passed to the dialog; context serves here for the check and the instance, and
// PageWrapper adapts the five-argument procedure.
INT_PTR EncodingAutoSenseDialog(SettingsContext* context, HWND owner) {
  if (!context || !context->instance) return 0;
  return AppDialogBoxOwner(context->instance, IDD_AUTO_SENSE_SETTINGS, owner, PageWrapper<AutoSenseProc>);
}

INT_PTR OpenCompletionDetailDialog(SettingsContext* context, HWND owner, uint8_t* block) {
  return block ? RunDetail(context, owner, IDD_COMPLETION_DETAIL, kCompletionDetail, block) : 0;
}

// Reached from outside and from the completion dialog, which passes its own window as owner.
INT_PTR OpenWordTypeDialog(SettingsContext* context, HWND owner, uint8_t* block) {
  return block ? RunDetail(context, owner, IDD_WORD_TYPE, kWordType, block) : 0;
}

// "CustomEUF": four bits a pattern (on, case sensitive, anywhere rather than a word only),
// then 0x1000 inside strings only and 0x2000 inside comments only.
void LinkPatternsOfConfig(const FileTypeFields& m, LinkPatternRecord* out) {
  // The order matches kLinkControls, so that entry i is the same pattern in the record, the dialog
  // and the configuration.
  const char* patterns[LINK_PATTERN_KINDS] = {m.CustomEmail, m.CustomUrl, m.CustomFile};
  for (int i = 0; i < LINK_PATTERN_KINDS; ++i) {
    // Brings pattern i's four bits to the bottom. For 0x25, mail has 5: regex, case ignored,
    // anywhere. URL has 2: automatic, case sensitive, word only.
    const uint32_t bits = m.CustomEUF >> (4 * i);
    LinkPatternEntry& e = out->entries[i];
    e.regex = bits & 1;
    e.caseSensitive = (bits >> 1) & 1;
    // The bit means "anywhere", the field "word only", hence the negation; a configuration of 0
    // therefore gives word only for all three.
    e.wordOnly = !((bits >> 2) & 1);
    snprintf(e.pattern, sizeof e.pattern, "%s", patterns[i]);
  }
  out->atStringOnly = (m.CustomEUF & 0x1000) != 0;
  out->atCommentOnly = (m.CustomEUF & 0x2000) != 0;
}

// Writes the patterns twice, to the configuration fields and to the further part of the record,
// and recomputes the flags derived from them. Change CustomEUF elsewhere and those flags go stale.
void LinkPatternsToConfig(const LinkPatternRecord& in, SettingsRecord* record, const SettingsHost* host) {
  FileTypeFields& m = record->fields.config.more;
  char* patterns[LINK_PATTERN_KINDS] = {m.CustomEmail, m.CustomUrl, m.CustomFile};
  uint32_t euf = 0;
  bool changed = false;
  for (int i = 0; i < LINK_PATTERN_KINDS; ++i) {
    const LinkPatternEntry& e = in.entries[i];
    // Compared before the copy below overwrites the old text; afterwards there would be no
    // difference left to find.
    changed = changed || strcmp(patterns[i], e.pattern) != 0;
    // The reverse of LinkPatternsOfConfig: regex, case sensitive and word only give 3, which for
    // the URL pattern lands at 0x30.
    euf |= static_cast<uint32_t>((e.regex ? 1 : 0) | (e.caseSensitive ? 2 : 0) | (e.wordOnly ? 0 : 4)) << (4 * i);
    snprintf(patterns[i], 256, "%s", e.pattern);
    // Copied from the field just written, whole, so both places hold the same 256 bytes, a cut at
    // 255 characters included.
    memcpy(record->further.LinkPattern[i], patterns[i], 256);
    record->further.LinkEnable[i] = e.regex ? 1 : 0;
  }
  if (in.atStringOnly) euf |= 0x1000;
  if (in.atCommentOnly) euf |= 0x2000;
  changed = changed || euf != m.CustomEUF;
  // Assigned after the comparison above, which still needs the old bits. The value was built from
  // 0, so bits with no meaning here are dropped.
  m.CustomEUF = euf;
  // 0x111 is the regex bit of each of the three patterns: true when at least one uses a regex.
  m.EufAnyFirst = (euf & 0x111) != 0;
  // 0x222 is the case bit of each: true unless all three are case sensitive. With 0x033 mail and
  // URL are, the file pattern isn't, so this is true.
  m.EufNotAllSecond = (euf & 0x222) != 0x222;
  record->further.LinkMaster = m.EufAnyFirst;
  // The colouring compiles the patterns again when it next needs them.
  if (changed || record->linkPatterns) CompileLinkPatterns(record, host);
}

INT_PTR OpenLinkPatternDialog(SettingsContext* context, HWND owner, LinkPatternRecord* record) {
  return record ? RunDetail(context, owner, IDD_LINK_PATTERNS, kLinkPatterns, record) : 0;
}

// table must have COLOR_TABLE_ENTRIES entries, with the normal colours in slot 0. Either the text
// or the background side is changed, never both in one call.
void UnifyWorkColors(ColorEntry* table, const UnifyChoice& choice) {
  // Returns a reference, so one loop can read and write whichever side was chosen.
  auto target = [&choice](ColorEntry& e) -> uint32_t& { return choice.text ? e.text : e.back; };
  // Taken by value before the loop, as slot 0 is changed in its first pass and later slots must
  // still be compared with the old colour. The top four bits are left out, so 0x10FFFFFF and
  // 0x20FFFFFF count as the same colour.
  const uint32_t normal = target(table[0]) & 0x0FFFFFFF;
  for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot) {
    if (slot == 17 || slot == 45) continue;   // the selection, and the headline bar's own colours
    uint32_t& value = target(table[slot]);
    // Limits the change to entries that had the normal colour; those set to something else keep
    // it.
    if (choice.sameAsNormal && (value & 0x0FFFFFFF) != normal) continue;
    if (choice.transparent) {
      // A slot that can't be transparent keeps the value it has.
      if (IsTransparentSlot(slot)) value = kTransparentSwatch;
    } else {
      // The colour is the same for every slot, but each is encoded with that slot's own kind.
      value = EncodeSwatchValue(ColorSlotKind(slot), choice.color);
    }
  }
}

// No subject: the callbacks work on the context's colour table, which must be filled in before
// this is called.
INT_PTR OpenUnifyColorsDialog(SettingsContext* context, HWND owner) {
  return RunDetail(context, owner, IDD_UNIFY_COLORS, kUnify, nullptr);
}

INT_PTR OpenOutlineColorDialog(SettingsContext* context, HWND owner) {
  if (!context || !context->instance) return 0;
  return AppDialogBoxOwnerParam(context->instance, IDD_OUTLINE_COLORS, owner, OutlineColorDetailDialogProc,
                                reinterpret_cast<LPARAM>(context));
}

// Needs an outline pane belonging to the context's window; without one it answers 0 and opens
// nothing.
INT_PTR OpenOutlineDetailDialog(SettingsContext* context, HWND owner) {
  OUTLINE_PANE* pane = context && context->instance ? WindowOutlinePane(context->instance) : nullptr;
  return pane ? RunDetail(context, owner, IDD_OUTLINE_DETAIL, kOutlineDetail, pane) : 0;
}
