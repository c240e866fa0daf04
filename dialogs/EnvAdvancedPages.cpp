// The environment pages of editing and caret behaviour (Advanced edit 1 and 2, Display) and
// the encoding detection order (Encoding 1). Their plain settings are binding tables; the
// rules between controls are the pages' own.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "config/EnvSettings.h"
#include "config/SettingsRecord.h"
#include "dialogs/DefaultEncodingDialog.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/EncodingChoice.h"
#include "platform/CrashReport.h"
#include "shell/CommandLine.h"
#include "shell/DialogRunners.h"

#include <windows.h>
#include <commctrl.h>

namespace {

// --- Advanced edit 1 -----------------------------------------------------------------------------
const int kEditMarkRadios[] = {445, 446, 0};
// Zero-terminated, as the radio helpers expect. The position in the array is the index, so 1205
// stands for 0, 1203 for 1 and 1204 for 2 although the ids run otherwise.
const int kInputModeRadios[] = {1205, 1203, 1204, 0};
const int kOverwriteReturnRadios[] = {248, 249, 0};
// Load, store and reset all walk this one table through the templates further down, so a plain
// setting added here needs no other code. BindEnd() must stay the last row.
const ControlBinding kAdvancedEdit1Page[] = {
    BindRadio(kEditMarkRadios, TW_FIELD(env.EditMark), 0, 1),          // "&Edit mark"
    BindCheck(463, TW_FIELD(env.ClrUpdMark), 0, 1),                    // "clear when saved"
    BindRadio(kInputModeRadios, TW_FIELD(env.InputMode), 0, 1),        // "&Default input mode"
    BindRadio(kOverwriteReturnRadios, TW_FIELD(env.OvwtCR), 0, 0),     // "Return key pressed at &Overwrite mode:"
    BindCheck(176, TW_FIELD(env.FillTabAtFree), 0, 0),
    BindCheck(181, TW_FIELD(env.StripEmptySpace), 0, 0),
    BindCheck(333, TW_FIELD(env.SwitchNo), 0, 0),
    BindCheck(468, TW_FIELD(env.SrchSel[0]), 0, 0),                    // "Cursor searches &Key-In character ..."
    BindCheck(469, TW_FIELD(env.SrchSel[1]), 0, 1),                    // "Input character to any line when &box selecting"
    BindEnd(),
};

// Button 2230 opens the box-select input dialog, which only matters while 469 is checked. The rule
// runs after load, after reset and whenever 469 sends a command.
void AdvancedEdit1Rules(HWND page) { EnableItem(page, 2230, IsChecked(page, 469)); }

// --- Advanced edit 2 -----------------------------------------------------------------------------
const int kCaretTabRadios[] = {177, 178, 179, 180, 0};
// Box 133 is bound inverted: its text speaks of what the cursor can't do, while the field holds
// the opposite sense. In DragDropClear the main switch is element 1 and the option that depends on
// it is element 0.
const ControlBinding kAdvancedEdit2Page[] = {
    BindCheckInverted(133, TW_FIELD(env.CursorBreakCR), 0, 1),         // "&Cursor can't move at CR ..."
    BindRadio(kCaretTabRadios, TW_FIELD(env.CaretTab), 0, 0),          // "&When cursor is on tab character:"
    BindCheck(1331, TW_FIELD(env.DragDropClear[1]), 0, 1),             // "D&rag && Drop Edit"
    BindCheck(1139, TW_FIELD(env.DragDropClear[0]), 0, 0),             // "Clear selection after &drag && drop"
    BindCheck(2052, TW_FIELD(env.ExEnv2[9]), 0, 0),                    // "&Joint combination character"
    BindEnd(),
};

// 1139 depends on drag and drop (1331), and the detail button 2323 on 2052. Button 2149 depends on
// nothing and is enabled on every run.
void AdvancedEdit2Rules(HWND page) {
  EnableItem(page, 1139, IsChecked(page, 1331));
  ShowWindow(GetDlgItem(page, 2323), SW_SHOW);
  EnableItem(page, 2323, IsChecked(page, 2052));
  EnableItem(page, 2149, true);
}

// --- Display -------------------------------------------------------------------------------------
const int kCaretShapeRadios[] = {162, 161, 0};   // the record keeps "Windows style" as 1
// 259 is index 0 and 260 index 1. DisplayRules looks at 259 by its id, so a change of ids here has
// to be made there as well.
const int kMouseCursorRadios[] = {259, 260, 0};
const int kRulerCaretRadios[] = {1962, 1963, 0};
const ControlBinding kDisplayPage[] = {
    BindRadio(kCaretShapeRadios, TW_FIELD(env.DosCaretInv), 0, 1),     // "Caret &shape"
    BindCheck(451, TW_FIELD(env.Blink[0]), 0, 1),                      // "Cursor blinking"
    BindCheck(2067, TW_FIELD(env.Blink[1]), 0, 0),                     // "&Big caret at activate"
    BindRadio(kMouseCursorRadios, TW_FIELD(env.Arrow), 0, 0),          // "&Mouse cursor"
    BindRadio(kRulerCaretRadios, TW_FIELD(env.ExEnv2[EXENV2_RULER_TRIANGLE]), 0, 0),   // "R&uler caret"
    BindEnd(),
};

// The click-target options of the Cursor operation page need the Windows caret and the
// I-beam; that page follows at once when it has been made in this dialog.
void DisplayRules(HWND page) {
  // The page's parent is the frame that holds the page set. Without a set there is no sibling page
  // to update.
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (!pages) return;
  // Both conditions must hold: with 161 checked but 260 chosen instead of 259, the three options
  // stay disabled.
  const bool on = IsChecked(page, 161) && IsChecked(page, 259);
  for (int i = 0; i < pages->pageCount; ++i) {
    // Pages are found by template id, not by position, so their order in the dialog doesn't
    // matter. A slot whose page has no window yet is passed over.
    if (pages->slots[i].templateId != IDD_ENV_CURSOR || !pages->slots[i].window) continue;
    for (int id : {2206, 2205, 2207}) EnableItem(pages->slots[i].window, id, on);
  }
}

// The caret width: 0 normal, -1 thin, -2 more thin; any other value shows "Normal".
void LoadDisplayPage(SettingsContext* context, HWND page) {
  // These controls are made visible by code, whatever visibility the template gives them.
  for (int id : {2067, 1964, 1962, 1963, 2028}) ShowWindow(GetDlgItem(page, id), SW_SHOW);
  BindingsLoad(page, LiveSettings(context), kDisplayPage);
  // Emptied first so that a second load doesn't double the entries. The three texts are added in
  // the order that gives indexes 0, 1 and 2, on which the width mapping here and in
  // StoreDisplayPage relies.
  SendDlgItemMessageW(page, 1903, CB_RESETCONTENT, 0, 0);
  for (const WCHAR* item : {L"Normal", L"Thin", L"More thin"})
    SendDlgItemMessageW(page, 1903, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  const int32_t width = LiveSettings(context)->fields.env.ExEnvCaretAdjust;
  SendDlgItemMessageW(page, 1903, CB_SETCURSEL, width == -1 ? 1 : width == -2 ? 2 : 0, 0);
}

void StoreDisplayPage(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), kDisplayPage);
  const LRESULT width = SendDlgItemMessageW(page, 1903, CB_GETCURSEL, 0, 0);
  // The reverse of the mapping in LoadDisplayPage: index 1 gives -1, index 2 gives -2. Everything
  // else gives 0, including CB_ERR when nothing is selected, so an unknown stored width shown as
  // "Normal" becomes 0 here.
  LiveSettings(context)->fields.env.ExEnvCaretAdjust = width == 1 ? -1 : width == 2 ? -2 : 0;
}

bool DisplayCommand(SettingsContext* context, HWND page, int id, int) {
  if (id == 2028) {
    // The dialog stores the ruler caret at once: the page's radios follow it.
    if (OpenRulerDetailDialog(context, page) == IDOK) {
      // Without this refresh the radios would still hold the old choice, and StoreDisplayPage
      // would write it back over what the detail dialog has just stored. A stored 0 checks 1962,
      // anything else 1963.
      const int triangle = LiveSettings(context)->fields.env.ExEnv2[EXENV2_RULER_TRIANGLE] != 0;
      SetChecked(page, 1962, !triangle);
      SetChecked(page, 1963, triangle);
    }
    return true;
  }
  // Both buttons of each pair are listed, because choosing 162 or 260 takes the check from 161 or
  // 259, and the rule has to run then too.
  if (id != 161 && id != 162 && id != 259 && id != 260) return false;
  DisplayRules(page);
  return true;
}

// --- Encoding 1 ----------------------------------------------------------------------------------
const int kMatchRadios[] = {1360, 1355, 1356, 0};
// The three match radios are absent because their one index spreads over two fields, which the
// load and store routines handle themselves. Id 1331 is also used on the Advanced edit 2 page; ids
// need to be unique only within a page.
const ControlBinding kEncode1Page[] = {
    BindCheck(1022, TW_FIELD(env.AutoCharCode), 0, 1),                 // "A&utomatic encoding sense"
    BindCheck(1333, TW_FIELD(env.SenseXmlLoad), 0, 1),
    BindCheck(1390, TW_FIELD(env.SenseHtmlLoad), 0, 1),
    BindCheck(1331, TW_FIELD(env.SenseBom), 0, 1),
    BindEnd(),
};

// Each row's meaning lies in its item data: the encoding kind in the high part, the check state in
// bit 0. Kind 5 switched on is 0x50001. The order array is indexed by row, the flags by kind. With
// addItems 0 the existing rows are only given new data, so the list must have been filled once
// before.
void FillOrderList(HWND page, const uint8_t order[ENCODING_ORDER_COUNT], const char* flags, int addItems) {
  HWND list = GetDlgItem(page, 1361);
  if (addItems) SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < ENCODING_ORDER_COUNT; ++i) {
    const int kind = order[i];
    // The flag string has 29 entries; a kind outside 0-28 shows as unchecked instead of reading
    // past them.
    const int on = kind >= 0 && kind < 29 && flags[kind] == '1';
    if (addItems) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    SendMessageW(list, LB_SETITEMDATA, i, static_cast<LPARAM>((kind << 16) | on));
  }
  // Setting item data doesn't repaint an owner-drawn row, so the whole list is invalidated.
  InvalidateRect(list, nullptr, FALSE);
}

// Box 1022 governs the order list and everything around it. The move buttons 1358 and 1359 also
// need a selected row; LB_GETCURSEL gives -1 when there is none.
void Encode1Rules(HWND page) {
  const bool on = IsChecked(page, 1022);
  for (int id : {1361, 1362, 1357, 1360, 1355, 1356}) EnableItem(page, id, on);
  const bool selected = SendDlgItemMessageW(page, 1361, LB_GETCURSEL, 0, 0) >= 0;
  EnableItem(page, 1358, on && selected);
  EnableItem(page, 1359, on && selected);
}

void LoadEncode1Page(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  ScaleListItemHeight(page, 1361);
  SubclassCheckList(GetDlgItem(page, 1361), 1);
  FillOrderList(page, env.AccdOrder, env.AccdFlag, 1);
  BindingsLoad(page, LiveSettings(context), kEncode1Page);
  // Two fields fold into one index: AutoCharCodeAllTry 0 gives 0 whatever the other field holds;
  // with it set, AutoCharCodeListUp 0 gives 1 and nonzero gives 2.
  CheckRadioByIndex(page, !env.AutoCharCodeAllTry ? 0 : env.AutoCharCodeListUp ? 2 : 1, kMatchRadios);
  // Runs last, since it reads the box that BindingsLoad has set and the selection of the refilled
  // list. Refilling clears the selection, so the move buttons start disabled.
  Encode1Rules(page);
}

void StoreEncode1Page(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kEncode1Page);
  // All 29 flags start as '0' and the loop then sets those that are checked, so a kind that
  // appears in no row ends up off. The terminator goes into element 29.
  memset(env.AccdFlag, '0', 29);
  env.AccdFlag[29] = 0;
  for (int i = 0; i < ENCODING_ORDER_COUNT; ++i) {
    const LRESULT data = SendDlgItemMessageW(page, 1361, LB_GETITEMDATA, i, 0);
    // Undoes the packing of FillOrderList: 0x50001 in row 2 puts kind 5 at AccdOrder[2] and '1' at
    // AccdFlag[5].
    const int kind = static_cast<int>(data >> 16);
    env.AccdOrder[i] = static_cast<uint8_t>(kind);
    if (kind >= 0 && kind < 29 && (data & 1)) env.AccdFlag[kind] = '1';
  }
  const int match = RadioIndexChecked(page, kMatchRadios);
  // The reverse of the folding on load: index 0 stores 0 and 0, index 1 stores 1 and 0, index 2
  // stores 1 and 1.
  env.AutoCharCodeAllTry = match > 0;
  env.AutoCharCodeListUp = match == 2;
}

// Changes the controls only; the live record keeps its values until the page is stored. The rows
// already exist, so FillOrderList just rewrites their data.
void ResetEncode1Page(SettingsContext*, HWND page) {
  uint8_t order[ENCODING_ORDER_COUNT];
  ParseAccdOrder(nullptr, nullptr, order);
  FillOrderList(page, order, kDefaultAccdFlags, 0);
  BindingsReset(page, kEncode1Page);
  CheckRadioByIndex(page, 0, kMatchRadios);
  Encode1Rules(page);
}

// Moves the selected encoding one row up (-1) or down (1) by swapping the item data of two
// neighbours; the check state travels along, being part of that data.
void MoveOrderItem(HWND page, int by) {
  HWND list = GetDlgItem(page, 1361);
  const int at = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // Nothing selected (-1), the first row going up and the last row going down all leave the list
  // as it is.
  if (at < 0 || at + by < 0 || at + by >= ENCODING_ORDER_COUNT) return;
  const LRESULT a = SendMessageW(list, LB_GETITEMDATA, at, 0), b = SendMessageW(list, LB_GETITEMDATA, at + by, 0);
  SendMessageW(list, LB_SETITEMDATA, at, b);
  SendMessageW(list, LB_SETITEMDATA, at + by, a);
  // The selection follows the moved encoding, so pressing the same button again carries it
  // further.
  SendMessageW(list, LB_SETCURSEL, at + by, 0);
  InvalidateRect(list, nullptr, FALSE);
}

bool Encode1Command(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case 1022:
      Encode1Rules(page);
      return true;
    case 1361:
      // A new selection can enable the move buttons. The list's other notices need no work but
      // still count as handled.
      if (code == LBN_SELCHANGE) Encode1Rules(page);
      return true;
    case 1358:
      MoveOrderItem(page, -1);
      return true;
    case 1359:
      MoveOrderItem(page, 1);
      return true;
    case 1433:
      // Stored at once, whatever the environment dialog's ending.
      if (OpenDefaultEncodingDialog(context, page) == IDOK) SaveApplyBroadcastEnvNow(context);
      return true;
    // Puts back the order and check marks of the list alone; unlike a page reset, the other boxes
    // and the match radios stay as they are.
    case 1362: {
      uint8_t order[ENCODING_ORDER_COUNT];
      ParseAccdOrder(nullptr, nullptr, order);
      FillOrderList(page, order, kDefaultAccdFlags, 0);
      return true;
    }
    default:
      (void)context;
      return false;
  }
}

// --- shared shapes -------------------------------------------------------------------------------
template <const ControlBinding* Table, void (*Rules)(HWND)>
void LoadWithRules(SettingsContext* context, HWND page) {
  // The rules read the check boxes, so they must come after the table has set them. Table and
  // rules are template arguments, which makes each instance a plain function that fits a slot of
  // EnvPageRoutines.
  BindingsLoad(page, LiveSettings(context), Table);
  Rules(page);
}
// Storing changes nothing on screen, so no rules are needed here.
template <const ControlBinding* Table>
void StoreTable(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), Table);
}
template <const ControlBinding* Table, void (*Rules)(HWND)>
void ResetWithRules(SettingsContext*, HWND page) {
  // The context parameter is unused and there only to match the slot's signature: a reset goes to
  // the controls, not to the record.
  BindingsReset(page, Table);
  Rules(page);
}
// Runs the rules when the command comes from one of the listed ids and reports it as handled. With
// the list 1331, 2052 an id of 1331 returns true, while 133 returns false. The notification code
// is not looked at.
template <void (*Rules)(HWND), int... Ids>
bool RulesOn(SettingsContext*, HWND page, int id, int) {
  for (int rule : {Ids...})
    if (id == rule) {
      Rules(page);
      return true;
    }
  return false;
}

// The button is dealt with first; whatever is left goes to RulesOn, whose false tells the caller
// that the page had no use for the command.
bool AdvancedEdit1Command(SettingsContext* context, HWND page, int id, int code) {
  if (id == 2230) {
    OpenBoxSelectInputDialog(context, page);
    return true;
  }
  return RulesOn<AdvancedEdit1Rules, 469>(context, page, id, code);
}

bool AdvancedEdit2Command(SettingsContext* context, HWND page, int id, int code) {
  if (id == 2149) {
    OpenTsvCsvDetailDialog(context, page);
    return true;
  }
  if (id == 2323) {
    OpenJointCharacterDialog(context, page);
    return true;
  }
  return RulesOn<AdvancedEdit2Rules, 1331, 2052>(context, page, id, code);
}

// The slots are load, store, reset and command, in that order; this page leaves the last two
// empty.
const EnvPageRoutines kAdvancedEdit1Routines = {
    LoadWithRules<kAdvancedEdit1Page, AdvancedEdit1Rules>, StoreTable<kAdvancedEdit1Page>,
    ResetWithRules<kAdvancedEdit1Page, AdvancedEdit1Rules>, AdvancedEdit1Command, nullptr, nullptr};
const EnvPageRoutines kAdvancedEdit2Routines = {
    LoadWithRules<kAdvancedEdit2Page, AdvancedEdit2Rules>, StoreTable<kAdvancedEdit2Page>,
    ResetWithRules<kAdvancedEdit2Page, AdvancedEdit2Rules>, AdvancedEdit2Command, nullptr, nullptr};
const EnvPageRoutines kDisplayRoutines = {LoadDisplayPage, StoreDisplayPage,
                                          [](SettingsContext* c, HWND w) {
                                            ResetWithRules<kDisplayPage, DisplayRules>(c, w);
                                            // The caret width combo is not in the binding table,
                                            // so the table's reset doesn't reach it; index 0 is
                                            // "Normal".
                                            SendDlgItemMessageW(w, 1903, CB_SETCURSEL, 0, 0);
                                          }, DisplayCommand, nullptr, nullptr};
const EnvPageRoutines kEncode1Routines = {LoadEncode1Page, StoreEncode1Page, ResetEncode1Page, Encode1Command,
                                          nullptr, nullptr};

}  // namespace

INT_PTR AdvancedEdit1PageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kAdvancedEdit1Routines, c, w, m, wp, lp);
}
INT_PTR AdvancedEdit2PageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kAdvancedEdit2Routines, c, w, m, wp, lp);
}
INT_PTR DisplayPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kDisplayRoutines, c, w, m, wp, lp);
}
// The order list draws its rows itself: WM_DRAWITEM reaches the page before the routines.
INT_PTR EncodingPage1Proc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DRAWITEM && wp == 1361) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    // An item id of -1 means that there is no row to draw, as when an empty list gets the focus;
    // its item data must not be used.
    if (item->itemID == static_cast<UINT>(-1)) return TRUE;
    char name[64] = "";
    // The rows carry empty texts, so the name is looked up from the kind in the high part of the
    // item data.
    GetEncodingName(name, sizeof name, static_cast<int>(item->itemData >> 16));
    DrawCheckListRow(item, name, 1);
    return TRUE;
  }
  return RunEnvPage(kEncode1Routines, c, w, m, wp, lp);
}

// --- Debug ---------------------------------------------------------------------------------------
// Five troubleshooting levels (row 0 at the slider's top, "MAX"); each also turns safety
// scrolling on. A stored combination that is no row shows as "User customized".
namespace {

// The names differ from the fields they stand for: scroll is NewScroll, cursor is BuggyTextOut,
// ruler is BuggyRuler and textDrawing is the kClipTextDrawing bit of SpecialFlags.
struct DebugLevel {
  uint8_t scroll, cursor, ruler, textDrawing;
};
// The row index is the slider position. Going down, each row switches off one thing more: ruler,
// scroll, textDrawing and finally cursor.
const DebugLevel kDebugLevels[5] = {{1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}};
// Row 3, with only cursor on. It also serves as the fallback for a slider position out of range
// and as the resting place of the slider in custom mode.
constexpr int kDefaultDebugLevel = 3;
// Both are bits of SpecialFlags, which holds other bits too; they are set with | and cleared with
// & ~ so that the rest survives.
constexpr uint32_t kClipTextDrawing = 0x8, kDebugMode = 0x20000000;
// The labels follow the member order of DebugLevel, since ShowDebugLevel pairs them with the
// values by index.
const int kDebugValueLabels[4] = {1401, 1402, 1403, 1404};
const int kDebugNameLabels[4] = {1405, 1406, 1407, 1408};

// The row the stored switches match, or -1.
int StoredDebugLevel(const EnvFields& env) {
  if (!env.ExEnv2[55]) return -1;   // safety scrolling off: no row has that
  // Every nonzero value counts as 1, so that it can be compared with the table. Stored switches 0,
  // 1, 0 and a clear bit match row 3; 1, 0, 0 and a clear bit match no row.
  const DebugLevel now = {static_cast<uint8_t>(env.NewScroll != 0), static_cast<uint8_t>(env.BuggyTextOut != 0),
                          static_cast<uint8_t>(env.BuggyRuler != 0),
                          static_cast<uint8_t>((env.SpecialFlags & kClipTextDrawing) != 0)};
  for (int row = 0; row < 5; ++row) {
    const DebugLevel& l = kDebugLevels[row];
    if (l.scroll == now.scroll && l.cursor == now.cursor && l.ruler == now.ruler && l.textDrawing == now.textDrawing)
      return row;
  }
  return -1;
}

int DebugSliderRow(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, 1054, TBM_GETPOS, 0, 0)); }

// Custom mode hides the value and name labels, shows text 1399 and disables the slider. The row is
// then ignored, so callers may pass -1 with it.
void ShowDebugLevel(HWND page, int row, bool custom) {
  for (int i = 0; i < 4; ++i) {
    ShowWindow(GetDlgItem(page, kDebugValueLabels[i]), custom ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(page, kDebugNameLabels[i]), custom ? SW_HIDE : SW_SHOW);
  }
  ShowWindow(GetDlgItem(page, 1399), custom ? SW_SHOW : SW_HIDE);
  for (int id : {1054, 1397, 1398}) EnableItem(page, id, !custom);
  if (custom || row < 0 || row > 4) return;
  const DebugLevel& l = kDebugLevels[row];
  const uint8_t values[4] = {l.scroll, l.cursor, l.ruler, l.textDrawing};
  for (int i = 0; i < 4; ++i) SetDlgItemTextW(page, kDebugValueLabels[i], values[i] ? L"ON" : L"OFF");
}

void LoadDebugPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  const int row = StoredDebugLevel(env);
  // The slider needs a valid position even when no row matches. DebugPageProc refreshes the labels
  // on WM_VSCROLL only, so ShowDebugLevel is called explicitly below.
  SetTrackBarRangePos(page, 1054, 4, 1, row < 0 ? kDefaultDebugLevel : row);
  SetPropW(page, L"TwDebugCustom", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(row < 0)));
  ShowDebugLevel(page, row, row < 0);
  ShowWindow(GetDlgItem(page, 1415), SW_SHOW);
  SetChecked(page, 2296, (env.SpecialFlags & kDebugMode) != 0);
  EnableItem(page, 2297, IsChecked(page, 2296));
}

// The mode is kept as a window property of the page. GetPropW gives null both for a stored 0 and
// for a missing property, so either one means "not custom".
bool DebugCustom(HWND page) { return GetPropW(page, L"TwDebugCustom") != nullptr; }

// The switches of the live record, or of the slider's row (safety scrolling on).
void DebugSwitchesOf(SettingsContext* context, HWND page, uint32_t* s) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  // The order is that of the switches dialog: scroll, safety scrolling, cursor, ruler, text
  // drawing. It differs from DebugLevel, which has no safety scrolling; row 3 comes out as 0, 1,
  // 1, 0, 0.
  if (DebugCustom(page)) {
    s[0] = env.NewScroll != 0;
    s[1] = env.ExEnv2[55] != 0;
    s[2] = env.BuggyTextOut != 0;
    s[3] = env.BuggyRuler != 0;
    s[4] = (env.SpecialFlags & kClipTextDrawing) != 0;
    return;
  }
  const int row = DebugSliderRow(page);
  const DebugLevel& l = kDebugLevels[row >= 0 && row <= 4 ? row : kDefaultDebugLevel];
  s[0] = l.scroll;
  s[1] = 1;
  s[2] = l.cursor;
  s[3] = l.ruler;
  s[4] = l.textDrawing;
}

// "&Detail...": the switches one by one; OK puts them into the live record at once, and the
// page shows the row they match, or "User customized".
void DebugDetail(SettingsContext* context, HWND page) {
  DebugSwitchesRecord record = {context, {}};
  DebugSwitchesOf(context, page, record.switches);
  if (OpenDebugSwitchesDialog(&record, page) != IDOK) return;
  EnvFields& env = LiveSettings(context)->fields.env;
  const uint32_t* s = record.switches;
  env.NewScroll = s[0] ? 1 : 0;
  env.ExEnv2[55] = s[1] ? 1 : 0;
  env.BuggyTextOut = s[2] ? 1 : 0;
  env.BuggyRuler = s[3] ? 1 : 0;
  env.SpecialFlags = s[4] ? (env.SpecialFlags | kClipTextDrawing) : (env.SpecialFlags & ~kClipTextDrawing);
  // The new combination is matched again, so the dialog can lead into custom mode as well as out
  // of it. Switching safety scrolling off alone is enough for -1.
  const int row = StoredDebugLevel(env);
  // TBM_SETPOS sends no scroll message to the page, so the labels have to be updated by the
  // ShowDebugLevel call below.
  SendDlgItemMessageW(page, 1054, TBM_SETPOS, TRUE, row < 0 ? kDefaultDebugLevel : row);
  SetPropW(page, L"TwDebugCustom", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(row < 0)));
  ShowDebugLevel(page, row < 0 ? kDefaultDebugLevel : row, row < 0);
}

void StoreDebugPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  // In custom mode the switches stay as they were set one by one.
  if (!DebugCustom(page)) {
    // The slider's row goes into the record only here; moving the slider changes nothing but the
    // labels.
    const int row = DebugSliderRow(page);
    const DebugLevel& l = kDebugLevels[row >= 0 && row <= 4 ? row : kDefaultDebugLevel];
    env.NewScroll = l.scroll;
    env.BuggyTextOut = l.cursor;
    env.BuggyRuler = l.ruler;
    env.SpecialFlags = l.textDrawing ? (env.SpecialFlags | kClipTextDrawing) : (env.SpecialFlags & ~kClipTextDrawing);
    env.ExEnv2[55] = 1;
  }
  // The debug mode bit has its own check box and is stored in custom mode as well.
  env.SpecialFlags = IsChecked(page, 2296) ? (env.SpecialFlags | kDebugMode) : (env.SpecialFlags & ~kDebugMode);
  RemovePropW(page, L"TwDebugCustom");
}

void ResetDebugPage(SettingsContext*, HWND page) {
  // Leaves custom mode on the page only. Individually set switches stay in the record until
  // StoreDebugPage writes the slider's row over them.
  SetPropW(page, L"TwDebugCustom", nullptr);
  SendDlgItemMessageW(page, 1054, TBM_SETPOS, TRUE, kDefaultDebugLevel);
  ShowDebugLevel(page, kDefaultDebugLevel, false);
  SetChecked(page, 2296, false);
  EnableItem(page, 2297, false);
}

bool DebugCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1395:
      DebugDetail(context, page);
      return true;
    case 1414:
      OpenDebugDialog(context, page);
      return true;
    case 2296:
      // The question appears only when the box has just been checked; switching off needs no
      // confirmation. No is the default button, and any answer but Yes takes the check away again.
      if (IsChecked(page, 2296) &&
          AppMessageBox(context->instance, page, "Debug mode option is normal off recommended, Confirm turning ON",
                        nullptr, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) != IDYES)
        SetChecked(page, 2296, false);
      // The box is read again because the answer may have unchecked it.
      EnableItem(page, 2297, IsChecked(page, 2296));
      return true;
    case 2297: {
      char path[MAX_PATH * 4] = "";
      if (!ShowDebugLog(path)) {
        // Fetched before any other call can overwrite the thread's last error.
        const DWORD error = GetLastError();
        // Room for the longest path the buffer above can hold plus 120 bytes for the fixed text;
        // snprintf would cut off anything longer.
        char text[MAX_PATH * 4 + 120];
        snprintf(text, sizeof text, "%s\n\nFile path = %s\nError code=%u",
                 error == ERROR_FILE_NOT_FOUND ? "TarnwickDebugLog.txt not created." : "TarnwickDebugLog.txt open error.",
                 path, static_cast<unsigned>(error));
        AppMessageBox(context->instance, page, text, nullptr, MB_OK | MB_ICONERROR);
      }
      return true;
    }
    case 1415:
      StartHangChecker();
      return true;
    default:
      return false;
  }
}

const EnvPageRoutines kDebugRoutines = {LoadDebugPage, StoreDebugPage, ResetDebugPage, DebugCommand, nullptr, nullptr};

}  // namespace

INT_PTR DebugPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // The control's handle is compared, so scroll messages from elsewhere still go on to RunEnvPage.
  if (m == WM_VSCROLL && reinterpret_cast<HWND>(lp) == GetDlgItem(w, 1054)) {
    // Lets the labels follow while the slider is dragged. In custom mode a stray message must not
    // bring the hidden labels back.
    if (!DebugCustom(w)) ShowDebugLevel(w, DebugSliderRow(w), false);
    return TRUE;
  }
  // Covers a page that closes without being stored: a window's properties have to be removed
  // before it is gone. The message then continues to RunEnvPage.
  if (m == WM_DESTROY) RemovePropW(w, L"TwDebugCustom");
  return RunEnvPage(kDebugRoutines, c, w, m, wp, lp);
}
