/*
 * Runs the detail dialogs that the environment dialog's pages open. Most of them are a table that
 * ties controls to fields of the live settings record: RunBoundDetail loads it on opening, applies
 * the dialog's enabling rules after commands, and on OK stores the table, then saves, applies and
 * broadcasts the settings. Procedures with controls that no table covers handle those themselves
 * and pass the message on to it. Other dialogs work on something of their own instead: the page's
 * hidden boxes, a record of the caller's, or a copy of the marker colours. Cancel closes a dialog
 * without storing its controls.
 */
#include "dialogs/EnvDetailDialogs.h"

#include <stdio.h>
#include <stdlib.h>

// Before any header that brings the common dialogs in without the print dialog's interfaces.
#include "platform/LateBound.h"
#include "platform/Messages.h"
#include "platform/ModalDialog.h"
#include "platform/WideApi.h"
#include "files/HistoryCombo.h"
#include "config/Colors.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/Help.h"
#include "dialogs/HistoryOps.h"
#include "dialogs/PageBinding.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "dialogs/TabModeDialog.h"
#include "files/FileDialog.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/NetExClient.h"
#include "shell/RecentFiles.h"
#include "window/WindowLayout.h"

namespace {

// --- the shared frame of a detail dialog made of bindings ---------------------------------------
struct BoundDetail {
  // Ends with BindEnd(), as the tables in this file do.
  const ControlBinding* table;
  int helpId;
  // Rules of the dialog's own (null: none): after loading and after every command.
  void (*rules)(SettingsContext* context, HWND dialog);
  // Runs before the table is stored; false keeps the dialog open.
  bool (*beforeStore)(SettingsContext* context, HWND dialog);
};

// The procedures built on this one call it last when they must act before the table is loaded or
// stored, and first when they correct what it loaded.
INT_PTR RunBoundDetail(const BoundDetail& d, SettingsContext* context, HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Matched by EndMsgFilterHook in WM_DESTROY, which comes however the dialog ends, so the two
      // stay balanced.
      BeginMsgFilterHook();
      BindingsLoad(dialog, LiveSettings(context), d.table);
      if (d.rules) d.rules(context, dialog);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // At this point the controls hold the new values and the record still the old ones, so
          // beforeStore can compare them.
          if (d.beforeStore && !d.beforeStore(context, dialog)) return TRUE;
          BindingsStore(dialog, LiveSettings(context), d.table);
          // Must follow BindingsStore, since it is the record that is saved and broadcast.
          SaveApplyBroadcastEnvNow(context);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(context, static_cast<uint32_t>(d.helpId));
          return TRUE;
        case IDC_DETAIL_RESET:
          // Changes the controls only; the record keeps its values until OK, so Cancel after a
          // reset still loses nothing.
          BindingsReset(dialog, d.table);
          if (d.rules) d.rules(context, dialog);
          return TRUE;
        default:
          // Any other control's notification comes here, so a click on a box at once enables or
          // disables what depends on it. FALSE leaves the message to the dialog manager.
          if (d.rules) d.rules(context, dialog);
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// --- Other (the save-as dialog's name) -------------------------------------------------------------
// Bytes 40, 41 and 49 of ExEnv2, each stored inverted: the record holds them the right way.
const ControlBinding kSaveAsOther[] = {
    BindCheck(2242, TW_FIELD(env.ExEnv2[40]), 0, 1),   // "&Auto input first line of text"
    BindCheck(2243, TW_FIELD(env.ExEnv2[41]), 0, 1),   // "&Convert to under bar when not file name character"
    BindCheck(2311, TW_FIELD(env.ExEnv2[49]), 0, 1),   // "Auto extention after dot"
    BindEnd(),
};

// Disabling 2243 leaves its check mark alone, so its setting survives while 2242 is off.
void SaveAsOtherRules(SettingsContext*, HWND dialog) { EnableItem(dialog, 2243, IsChecked(dialog, 2242)); }

const BoundDetail kSaveAsOtherDetail = {kSaveAsOther, 49371, SaveAsOtherRules, nullptr};

INT_PTR SaveAsOtherProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunBoundDetail(kSaveAsOtherDetail, context, dialog, message, wParam);
}

// --- Debug ----------------------------------------------------------------------------------------
constexpr uint32_t kTempBesideProgram = 1u << 0, kFailSafeMemory = 1u << 13, kBit14 = 1u << 14;
constexpr uint32_t kExNoThumbnails = 1u << 12;   // of "TabEditEx"
// Two things are deliberately not rows here: box 2187, which DebugProc and DebugBeforeStore look
// after, and bit 14 of SpecialFlags, which has no control in this table.
const ControlBinding kDebug[] = {
    BindCheck(1299, TW_FIELD(env.SpecialFlags), 1u << 0, 0),    // "Make &Temporary File at folder of ... program"
    BindCheck(1331, TW_FIELD(env.SpecialFlags), 1u << 7, 0),    // "Don't use messagbox &hook"
    BindCheck(1821, TW_FIELD(env.SpecialFlags), 1u << 10, 0),
    BindCheck(1822, TW_FIELD(env.SpecialFlags), 1u << 11, 0),
    BindCheck(513, TW_FIELD(env.NewWithActivate), 0, 1),        // "Must a&ctivate window ..."
    BindCheck(2270, TW_FIELD(env.SpecialFlags), 1u << 19, 0),
    BindCheck(2278, TW_FIELD(env.SpecialFlags), 1u << 23, 0),
    BindCheck(2298, TW_FIELD(env.SpecialFlags), 1u << 30, 0),
    BindCheck(2318, TW_FIELD(env.ExEnv2[54]), 0, 0),            // "Don't fit font at searchdialog"
    BindCheck(1823, TW_FIELD(env.SpecialFlags), 1u << 13, 0),   // "&Fail safe for memory shortage"
    BindCheck(1757, TW_FIELD(env.SpecialFlags), 1u << 9, 0),
    BindCheck(1924, TW_FIELD(env.SpecialFlags), 1u << 12, 0),
    BindCheck(2177, TW_FIELD(env.SpecialFlags), 1u << 15, 0),
    BindCheck(2188, TW_FIELD(env.SpecialFlags), 1u << 16, 0),
    BindCheck(2304, TW_FIELD(env.SpecialFlags), 1u << 1, 0),
    BindCheck(2316, TW_FIELD(env.SpecialFlags), 1u << 31, 0),
    BindCheck(1643, TW_FIELD(env.SpecialFlags), 1u << 8, 0),    // "Output &dump.txt as dumpYYYYMMDDHHMMSS.txt"
    BindCheck(2243, TW_FIELD(env.TabEditExWord), kExNoThumbnails, 0),   // "Disable &Thumbnail"
    BindEnd(),
};

// 2243 can be used only on Windows 7 or later and while 2187 is unchecked. 1824 stays disabled in
// every case.
void DebugRules(SettingsContext*, HWND dialog) {
  EnableItem(dialog, 1824, false);
  EnableItem(dialog, 2243, g_fWin7OrLater && !IsChecked(dialog, 2187));
}

// Compares the controls with the record to find out which changes need a restart, and does the
// work that goes with a change. It must run before the table is stored, as afterwards both sides
// would be equal. It never keeps the dialog open.
bool DebugBeforeStore(SettingsContext* context, HWND dialog) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  bool modeWritten = false;
  // The record's field is inverted: 0 means that the mode is on. With 0 stored, a checked box is
  // no change and an unchecked one is. A disabled box is not looked at.
  if (IsWindowEnabled(GetDlgItem(dialog, 2187)) && IsChecked(dialog, 2187) != (env.TabEditCommFrameInv == 0)) {
    AppMessageBox(context->instance, dialog,
                  "Please restart all Vessa Editor and resident Vessa Editor, to save changes.", nullptr,
                  MB_OK | MB_ICONINFORMATION);
    // Takes the inverted value as well, hence the negation. This setting is written here because
    // no row of the table covers it.
    SaveTabEditCommFrame(context->settings, !IsChecked(dialog, 2187));
    modeWritten = true;
  }
  const bool tempBeside = IsChecked(dialog, 1299);
  // Done while SpecialFlags still has the old bit 0, since BindingsStore is about to change it.
  if (tempBeside != ((env.SpecialFlags & kTempBesideProgram) != 0) && context->instance)
    DeleteLeftoverSwapFiles(&context->instance->shared.link, nullptr);
  const uint32_t restartBits = kFailSafeMemory | kBit14;
  // Bit 14 is copied from the record, so only bit 13 can make a difference. With 0x6000 stored and
  // box 1823 unchecked, this gives 0x4000, and the restart message appears.
  const uint32_t flagsAfter = (IsChecked(dialog, 1823) ? kFailSafeMemory : 0) | (env.SpecialFlags & kBit14);
  const bool thumbnails = IsChecked(dialog, 2243) != ((env.TabEditExWord & kExNoThumbnails) != 0);
  // The message about restarting everything covers this one too, so it is left out when that has
  // been shown.
  if (!modeWritten && ((env.SpecialFlags & restartBits) != flagsAfter || thumbnails))
    AppMessageBox(context->instance, dialog, "Please restart Vessa Editor, to save changes.", nullptr,
                  MB_OK | MB_ICONINFORMATION);
  return true;
}

const BoundDetail kDebugDetail = {kDebug, 49365, DebugRules, DebugBeforeStore};

INT_PTR DebugProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // Box 2187 has to be set before RunBoundDetail is called, because DebugRules runs inside it and
  // reads the box to decide about 2243.
  if (message == WM_INITDIALOG) {
    // 2187 is no binding: the record's flag is the mode this process runs in.
    const bool waits = TabModeChangeWaits(context);
    HKEY key = OpenSettingsKey("Env", 0);
    SetChecked(dialog, 2187, (QuerySettingDword(key, "TabEditCommFrame", 0) & 1) != 0);
    CloseSettingsKey(key);
    // While a change of the mode is still waiting the box is locked, and DebugBeforeStore then
    // takes it as unchanged.
    EnableItem(dialog, 2187, !waits);
  }
  // Comes before the shared reset for the same reason: the rules that follow the reset read this
  // box.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_DETAIL_RESET) SetChecked(dialog, 2187, false);
  return RunBoundDetail(kDebugDetail, context, dialog, message, wParam);
}

// --- Detail of input character when box selecting ------------------------------------------------
const ControlBinding kBoxSelect[] = {
    BindCheck(2231, TW_FIELD(env.SrchSel[2]), 0, 0),   // "Insert at after CR line when &normal mode"
    BindCheck(2232, TW_FIELD(env.SrchSel[3]), 0, 1),   // "... when &free cursor mode" (stored inverted)
    BindEnd(),
};
const BoundDetail kBoxSelectDetail = {kBoxSelect, 0, nullptr, nullptr};

INT_PTR BoxSelectProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunBoundDetail(kBoxSelectDetail, context, dialog, message, wParam);
}

// --- Detail of TSV/CSV (environment) -------------------------------------------------------------
// TsvAutoFlags: [0] "TsvAuto" bit 3, [1]-[3] bits 0-2 stored inverted.
const ControlBinding kTsvCsv[] = {
    BindCheck(2155, TW_FIELD(env.TsvAutoFlags[0]), 0, 0),   // "Calculate &title (no separated line)"
    BindCheck(2150, TW_FIELD(env.TsvAutoFlags[1]), 0, 1),   // "Calculate &last separated"
    BindCheck(2151, TW_FIELD(env.TsvAutoFlags[2]), 0, 1),   // "Auto adjust when &insert"
    BindCheck(2152, TW_FIELD(env.TsvAutoFlags[3]), 0, 1),   // "Auto adjust when &delete, return or insert tab ..."
    BindEnd(),
};
constexpr int kTsvDelay = 2154;

// The title box counts only while the last separated column is calculated at all, so it follows
// 2150.
void TsvRules(SettingsContext*, HWND dialog) { EnableItem(dialog, 2155, IsChecked(dialog, 2150)); }

// Turns the record's tens of milliseconds into the shown text: 50 gives "500ms".
void SetDelayText(HWND dialog, int tenMs) {
  char text[16];
  snprintf(text, sizeof text, "%dms", tenMs * 10);
  SetDlgItemTextText(dialog, kTsvDelay, text);
}

// The number at the start of the text, in ms, at most 2500; the record keeps tens of ms.
bool StoreTsvDelay(SettingsContext* context, HWND dialog) {
  char text[100] = "";
  GetDlgItemTextText(dialog, kTsvDelay, text, sizeof text);
  // Parsing stops at the first character that is no digit, so the unit in "500ms" does no harm and
  // text without a number gives 0. A number too big for the type comes back as its largest value,
  // which the cap below brings down to 2500.
  unsigned long ms = strtoul(text, nullptr, 10);
  if (ms > 2500) ms = 2500;
  // The division drops the last digit: "255ms" is stored as 25 and shows as "250ms" next time.
  // This runs as the dialog's beforeStore, so the value is in the record when RunBoundDetail saves
  // it.
  LiveSettings(context)->fields.env.TsvAutoNumber = static_cast<int32_t>(ms / 10);
  return true;
}

const BoundDetail kTsvCsvDetail = {kTsvCsv, 49440, TsvRules, StoreTsvDelay};

INT_PTR TsvCsvProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SubclassHistoryCombo(dialog, kTsvDelay);
    // Offers eleven rows, "0ms" to "1000ms". AddComboTexts takes a list ended by a null pointer,
    // so each row is passed as a list of one.
    for (int ms = 0; ms <= 1000; ms += 100) {
      char row[16];
      snprintf(row, sizeof row, "%dms", ms);
      const char* const rows[] = {row, nullptr};
      AddComboTexts(dialog, kTsvDelay, rows);
    }
    // The stored delay need not be one of the rows, so it is set as text after they are filled in.
    SetDelayText(dialog, LiveSettings(context)->fields.env.TsvAutoNumber);
  }
  // The delay is no binding, so its default of 500 ms is set here; the message then goes on to
  // reset the check boxes.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_DETAIL_RESET) SetDelayText(dialog, 50);
  (void)lParam;
  return RunBoundDetail(kTsvCsvDetail, context, dialog, message, wParam);
}

// --- Complete at any dialogs ---------------------------------------------------------------------
// Bytes of "AutocompEnv": on/off and the kind of each place's completion; the kinds are the
// values 0, 2 and 4 of the rows of its "Type :" combo.
struct CompletePlace {
  // The first three are control ids; the last two are indexes into the bytes of AutocompEnv.
  int box, combo, label, onByte, typeByte;
  const char* firstRow;
};
const CompletePlace kCompletePlaces[3] = {{1779, 1808, 1807, 2, 3, "Default(Tool tip)"},
                                          {1780, 1810, 1809, 4, 5, "Default(Tool tip)"},
                                          {1781, 1812, 1811, 10, 11, "Default(List)"}};
// Control 1837 shows bit 0 of byte 12.
constexpr int kMiddleOfName = 1837, kMiddleByte = 12;

// A place's combo and label follow its own box. The box for the middle of a name belongs to the
// third place alone.
void CompleteRules(HWND dialog) {
  for (const CompletePlace& p : kCompletePlaces) {
    EnableItem(dialog, p.combo, IsChecked(dialog, p.box));
    EnableItem(dialog, p.label, IsChecked(dialog, p.box));
  }
  EnableItem(dialog, kMiddleOfName, IsChecked(dialog, kCompletePlaces[2].box));
}

void LoadComplete(SettingsContext* context, HWND dialog) {
  const uint8_t* bytes = LiveSettings(context)->fields.env.AutocompEnv;
  for (const CompletePlace& p : kCompletePlaces) {
    // The rows are filled again from empty, since the first one differs from place to place.
    SendDlgItemMessageW(dialog, p.combo, CB_RESETCONTENT, 0, 0);
    const char* const rows[] = {p.firstRow, "List", "Tool tip", nullptr};
    AddComboTexts(dialog, p.combo, rows);
    // Halving turns a stored kind into its row: 0, 2 and 4 give rows 0, 1 and 2. A value above 4
    // falls back to the default row.
    SendDlgItemMessageW(dialog, p.combo, CB_SETCURSEL, bytes[p.typeByte] <= 4 ? bytes[p.typeByte] / 2 : 0, 0);
    SetChecked(dialog, p.box, bytes[p.onByte] != 0);
  }
  SetChecked(dialog, kMiddleOfName, (bytes[kMiddleByte] & 1) != 0);
  CompleteRules(dialog);
}

// Has no binding table, as the combos' values are twice their row numbers. bytes points straight
// into the live record, so it is written to on OK and nowhere else.
INT_PTR CompleteAnyProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  uint8_t* bytes = LiveSettings(context)->fields.env.AutocompEnv;
  switch (message) {
    case WM_INITDIALOG:
      BeginMsgFilterHook();
      LoadComplete(context, dialog);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          for (const CompletePlace& p : kCompletePlaces) {
            bytes[p.onByte] = IsChecked(dialog, p.box) ? 1 : 0;
            const LRESULT row = SendDlgItemMessageW(dialog, p.combo, CB_GETCURSEL, 0, 0);
            // The reverse of the halving: row 1 is stored as 2 and row 2 as 4. No selection (-1)
            // is stored as 0, the default.
            bytes[p.typeByte] = static_cast<uint8_t>(row > 0 && row <= 2 ? row * 2 : 0);
          }
          bytes[kMiddleByte] = IsChecked(dialog, kMiddleOfName) ? 1 : 0;
          SaveApplyBroadcastEnvNow(context);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(context, 49427);
          return TRUE;
        case IDC_DETAIL_RESET:
          // Turns everything on with the default kind, in the controls only.
          for (const CompletePlace& p : kCompletePlaces) {
            SetChecked(dialog, p.box, true);
            SendDlgItemMessageW(dialog, p.combo, CB_SETCURSEL, 0, 0);
          }
          SetChecked(dialog, kMiddleOfName, true);
          // Setting a check mark from code sends no click, so the rules have to be run by hand.
          CompleteRules(dialog);
          return TRUE;
        default:
          CompleteRules(dialog);
          return FALSE;
      }
    default:
      return FALSE;
  }
}


// --- Detail of ruler (environment) ---------------------------------------------------------------
// The eight ruler values are bytes of "ExEnv2" (config/EnvSettings.h names them).
const int kRulerCaretRadios[] = {1962, 1963, 0};
const int kRulerTsvKindRadios[] = {2032, 2033, 2034, 0};
const ControlBinding kRuler[] = {
    // One byte each; a larger typed number is kept at 255 rather than wrapped.
    BindNumber(2029, TW_FIELD(env.ExEnv2[EXENV2_RULER_TOP_MARGIN]), 0, 255, 0),      // "&Top margin : "
    BindNumber(2025, TW_FIELD(env.ExEnv2[EXENV2_RULER_BOTTOM_MARGIN]), 0, 255, 0),   // "&Bottom margin : "
    BindRadio(kRulerCaretRadios, TW_FIELD(env.ExEnv2[EXENV2_RULER_TRIANGLE]), 0, 0),   // "Invert" / "Triangle"
    // "S&witch show tab stop by click"
    BindCheckInverted(2204, TW_FIELD(env.ExEnv2[EXENV2_RULER_NO_CLICK_SWITCH]), 0, 0),
    BindCheck(2030, TW_FIELD(env.ExEnv2[EXENV2_RULER_TAB_STOPS_ALWAYS]), 0, 0),       // "&Show tab stop always"
    BindCheck(2031, TW_FIELD(env.ExEnv2[EXENV2_RULER_DIVISIONS]), 0, 1),              // "Show &Divisions"
    BindRadio(kRulerTsvKindRadios, TW_FIELD(env.ExEnv2[EXENV2_RULER_TSV_KIND]), 0, 0),  // "ABC" / "123" / "Chars"
    BindCheck(2027, TW_FIELD(env.ExEnv2[EXENV2_RULER_TSV_DIVISIONS]), 0, 0),          // "Show Di&visions"
    BindEnd(),
};

// Clicking the ruler cannot switch the tab stops on while they are always shown.
void RulerRules(SettingsContext*, HWND dialog) { EnableItem(dialog, 2204, !IsChecked(dialog, 2030)); }

const BoundDetail kRulerDetail = {kRuler, 49389, RulerRules, nullptr};

// The shared procedure goes first here: on opening, its loaded values are corrected below, and on
// OK the record must already hold the new margins.
INT_PTR RulerProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  const INT_PTR result = RunBoundDetail(kRulerDetail, context, dialog, message, wParam);
  if (message == WM_INITDIALOG) {
    const uint8_t* ex = LiveSettings(context)->fields.env.ExEnv2;
    // The up-downs stop at 200, while a margin byte can go up to 255. With 230 stored, the edit
    // has to be written after this call, or the up-down's limit would be what it shows.
    SetUpDownRangePos(dialog, 1996, 0, 200, ex[EXENV2_RULER_TOP_MARGIN]);
    SetUpDownRangePos(dialog, 1997, 0, 200, ex[EXENV2_RULER_BOTTOM_MARGIN]);
    // A margin beyond the up-down's range still shows as stored.
    SetDlgItemInt(dialog, 2029, ex[EXENV2_RULER_TOP_MARGIN], FALSE);
    SetDlgItemInt(dialog, 2025, ex[EXENV2_RULER_BOTTOM_MARGIN], FALSE);
    // Any kind but the letters and the numbers shows as "Chars".
    if (ex[EXENV2_RULER_TSV_KIND] > 2) CheckRadioButton(dialog, 2032, 2034, 2034);
  }
  // The margins make the ruler strip taller: the window measures it again after OK stored them.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && context->instance) UpdateRulerHeight(context->instance);
  return result;
}

// --- Advance of joint character ----------------------------------------------------------------
const ControlBinding kJoint[] = {
    BindCheck(2324, TW_FIELD(env.ExEnv2[EXENV2_IVS_ONE_CHARACTER]), 0, 0),   // "&IVS BackSpace/Search as one character"
    BindEnd(),
};
// One check box with no rules and nothing to check before storing, so the shared procedure does
// all of it.
const BoundDetail kJointDetail = {kJoint, 0, nullptr, nullptr};

INT_PTR JointProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunBoundDetail(kJointDetail, context, dialog, message, wParam);
}

// --- the Window page's two detail dialogs --------------------------------------------------------
// They store nothing themselves: their boxes are hidden boxes of the Window page (the page
// that opens them), copied from it on opening and back on OK; the page stores them with its
// own OK.
struct PageCopyRun {
  const PageCopyDetail* detail;
  SettingsContext* context;
  HWND page;
};

// Needs the same control ids on the page and in the dialog, because each box is copied to the box
// with its own id. Nothing is written to the settings record here.
INT_PTR CALLBACK PageCopyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const PageCopyRun* run = reinterpret_cast<const PageCopyRun*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    // The run pointer arrives only with this message, so it is kept in the window's user data for
    // the later ones.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    run = reinterpret_cast<const PageCopyRun*>(lParam);
    BeginMsgFilterHook();
    // The list of ids ends with 0.
    for (const int* id = run->detail->boxes; *id; ++id) SetChecked(dialog, *id, IsChecked(run->page, *id));
    if (run->detail->init) run->detail->init(dialog);
    // Comes after the copying and after init, so the rules see the boxes as they will be shown.
    if (run->detail->rules) run->detail->rules(dialog);
    return TRUE;
  }
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no run yet.
  if (!run) return FALSE;
  switch (message) {
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Only OK copies back; after Cancel the page's hidden boxes are as they were.
          for (const int* id = run->detail->boxes; *id; ++id) SetChecked(run->page, *id, IsChecked(dialog, *id));
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(run->context, static_cast<uint32_t>(run->detail->helpId));
          return TRUE;
        default:
          if (run->detail->rules) run->detail->rules(dialog);
          return FALSE;
      }
    default:
      return FALSE;
  }
}

const int kHorzScrollBoxes[] = {2198, 2332, 0};
void HorzScrollRules(HWND dialog) {
  EnableItem(dialog, 2332, IsChecked(dialog, 2198));
  // 2333 follows the box as well but is not in the copied list, so nothing is carried over for it.
  EnableItem(dialog, 2333, IsChecked(dialog, 2198));
}
const PageCopyDetail kHorzScrollDetail = {kHorzScrollBoxes, 49369, HorzScrollRules, nullptr};

// Y:X unless the page holds X:Y: one of the pair is always on.
const int kMenuTipBoxes[] = {352, 251, 252, 2233, 0};
// Since PageCopyProc runs this right after copying, a page with neither box of the pair checked
// opens with 251 on, and OK then copies that back.
void MenuTipRules(HWND dialog) {
  if (!IsChecked(dialog, 252)) SetChecked(dialog, 251, true);
}
const PageCopyDetail kMenuTipDetail = {kMenuTipBoxes, 49369, MenuTipRules, nullptr};


// --- Performance ---------------------------------------------------------------------------------
// The page's record, not the live one: the page stores it when the dialog ends with OK.
struct PerformanceLimit {
  // The control ids of the edit and its up-down, then the smallest and largest number that OK
  // stores.
  int edit, upDown, minimum, maximum;
};
const PerformanceLimit kCacheLimit = {1305, 1304, 0, 2000}, kRecycleLimit = {542, 543, 1, 30},
                       kUndoLimit = {138, 525, 4, 10240}, kClipLimit = {456, 526, 4, 999};

// Brings a typed number into the range instead of refusing it: for the undo limit, 3 becomes 4 and
// 20000 becomes 10240.
int ClampedNumber(HWND dialog, const PerformanceLimit& l) {
  const int n = GetDlgItemNumber(dialog, l.edit);
  return n < l.minimum ? l.minimum : n > l.maximum ? l.maximum : n;
}

void PerformanceRules(HWND dialog) {
  const bool fast = IsChecked(dialog, 541);
  for (int id : {1007, 542, 543}) EnableItem(dialog, id, fast);
}

// Edits the values in the caller's record, whose pointer comes with WM_INITDIALOG and must stay
// valid until the dialog ends. They change on OK alone, and nothing is saved from here.
INT_PTR CALLBACK PerformanceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PerformanceDetailRecord* r = reinterpret_cast<PerformanceDetailRecord*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<PerformanceDetailRecord*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      BeginMsgFilterHook();
      // The literal is split in two because a hex escape takes in all hex digits that follow, and
      // would swallow the 2000.
      SetDlgItemTextText(dialog, 1966, "MB (0\xEF\xBD\x9E" "2000)");
      SetDlgItemTextText(dialog, 2078, "KByte (4 - 10240)");
      const PerformanceValues& v = r->values;
      const struct {
        const PerformanceLimit& limit;
        int value;
      } numbers[] = {{kCacheLimit, v.cacheMax}, {kRecycleLimit, v.preExecMax}, {kUndoLimit, v.undoBuffer},
                     {kClipLimit, v.clipHistNum}};
      for (const auto& n : numbers) {
        // The up-down has to be set first and the edit second. With 0 stored for the recycle
        // limit, whose range starts at 1, the edit then still shows 0; OK would store it as 1.
        SetUpDownRangePos(dialog, n.limit.upDown, n.limit.minimum, n.limit.maximum, n.value);
        // The up-down keeps its number inside the range; the edit shows what is stored.
        SetDlgItemInt(dialog, n.limit.edit, static_cast<UINT>(n.value), FALSE);
      }
      SetChecked(dialog, 507, v.leaveTemp != 0);
      SetChecked(dialog, 541, v.preStart != 0);
      // The button that deletes leftover temporary files is offered only while there are some.
      EnableItem(dialog, 1030, r->context && HasLeftTemporaryFiles(r->context));
      PerformanceRules(dialog);
      return TRUE;
    }
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      // The pointer is null until WM_INITDIALOG has stored it.
      if (!r) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK: {
          PerformanceValues& v = r->values;
          v.cacheMax = ClampedNumber(dialog, kCacheLimit);
          v.leaveTemp = IsChecked(dialog, 507) ? 1 : 0;
          v.preStart = IsChecked(dialog, 541) ? 1 : 0;
          // Read even when its edit is disabled, so the number is kept while 541 is off.
          v.preExecMax = ClampedNumber(dialog, kRecycleLimit);
          v.undoBuffer = ClampedNumber(dialog, kUndoLimit);
          v.clipHistNum = ClampedNumber(dialog, kClipLimit);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          if (r->context) ShowHelp(r->context, 49395);
          return TRUE;
        case 1030:
          if (r->context) DeleteLeftoverTempFiles(r->context);
          // Asked again after deleting, so the button stays usable if some files could not be
          // removed.
          EnableItem(dialog, 1030, r->context && HasLeftTemporaryFiles(r->context));
          return TRUE;
        case 541:
          PerformanceRules(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// --- Detail of using Skyvane Explorer -------------------------------------------------------------
// TwnetexDetail as the record unpacks it: [0] bit 0, [1] bit 1, [2]-[4] bits 15-17, [5] bit 20,
// [6] bit 22, [7] bit 3, [8] bit 8 and [9] bit 21 the last three stored inverted; the IMG rule
// (bits 12-14) and the address bar (bits 18-19) stay in the kept bits.
const ControlBinding kNetEx[] = {
    BindCheck(1428, TW_FIELD(env.TwnetexDetail[0]), 0, 1),   // "&Extend open dialog"
    BindCheck(1429, TW_FIELD(env.TwnetexDetail[1]), 0, 1),   // "&Show "Web" menu in "File" menu"
    BindCheck(1460, TW_FIELD(env.TwnetexDetail[2]), 0, 1),   // "Auto "Open &HTTP" as "Open""
    BindCheck(1461, TW_FIELD(env.TwnetexDetail[3]), 0, 0),   // "Auto "Open &FTP" as "Open""
    BindCheck(1462, TW_FIELD(env.TwnetexDetail[4]), 0, 0),   // "Auto "Save as FT&P" as "Save as""
    BindCheck(1901, TW_FIELD(env.TwnetexDetail[5]), 0, 0),   // "Add to file his&tory"
    BindCheck(2169, TW_FIELD(env.TwnetexDetail[6]), 0, 0),   // "Shwo status &bar by force"
    BindCheck(1454, TW_FIELD(env.TwnetexDetail[7]), 0, 1),   // "Show TITLE ta&g at Tab"
    BindCheck(1331, TW_FIELD(env.TwnetexDetail[8]), 0, 1),   // "&Show link as number"
    BindCheck(2085, TW_FIELD(env.TwnetexDetail[9]), 0, 1),   // "Show &URL at IE source view  (Ignored in UAC)"
    BindEnd(),
};
// The masks are 0x7000 for the image rule and 0xC0000 for the address bar; of the latter's two
// bits, bit 18 is the one set to turn the bar off.
constexpr uint32_t kImgRuleBits = 7u << 12, kAddressBarOff = 0x40000u, kAddressBarBits = 3u << 18;
// The rows of "IMG tag convert rule:" and the bits 12-14 each stands for.
const uint32_t kImgRules[5] = {0x1000, 0x3000, 0, 0x2000, 0x4000};
// In the same order as kImgRules: the row number is the index into both.
const char* const kImgRuleNames[] = {"none", "Show ALT", "Show ALT (if nothing, show link)", "Show link",
                                     "Show link and ALT", nullptr};
// Row 2 has the value 0, so a record with none of the three bits set shows the default rule.
constexpr int kImgRuleDefaultRow = 2;

const BoundDetail kNetExBound = {kNetEx, 49402, nullptr, nullptr};

// Looks after the controls that no binding covers, then hands the message to RunBoundDetail. On OK
// the kept bits must be in the record before that call, because it saves the record.
INT_PTR NetExProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  EnvFields& env = LiveSettings(context)->fields.env;
  const uint32_t kept = static_cast<uint32_t>(env.TwnetexDetailKept);
  if (message == WM_INITDIALOG) {
    AddComboTexts(dialog, 1430, kImgRuleNames);
    // Three bits allow eight patterns but only five have a row. One of the others, such as 0x5000,
    // matches nothing and leaves the default row.
    int row = kImgRuleDefaultRow;
    for (int i = 0; i < 5; ++i)
      if ((kept & kImgRuleBits) == kImgRules[i]) row = i;
    SendDlgItemMessageW(dialog, 1430, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SetChecked(dialog, 1332, ReadTwnetexBrowseMode() != 0);
    // The address bar is the add-in's: offered only when its object can be made and says
    // it draws one.
    NetExClient client;
    // The client is created just to ask what is available and is released before the dialog shows.
    // It is freed whether or not creating it worked.
    InitNetExClient(&client);
    const bool addin = CreateNetExClient(&client, 0) != 0;
    const bool bars = addin && (NetExCapability(&client) & 1) != 0;
    FreeNetExClient(&client);
    SetChecked(dialog, 1832, (kept & kAddressBarBits) == 0);
    EnableItem(dialog, 1832, bars);
    // The button for the add-in's own settings needs the add-in, but not its address bar.
    EnableItem(dialog, 1431, addin);
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 1431) {
    NetExClient client;
    InitNetExClient(&client);
    if (CreateNetExClient(&client, 0)) NetExShowSettings(&client, dialog, 0);
    FreeNetExClient(&client);
    // The button is fully dealt with here, so the shared procedure does not see it.
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_DETAIL_RESET) {
    SendDlgItemMessageW(dialog, 1430, CB_SETCURSEL, kImgRuleDefaultRow, 0);
    SetChecked(dialog, 1332, true);
    // Checked again only where the box can be used; a disabled one becomes unchecked.
    SetChecked(dialog, 1832, IsWindowEnabled(GetDlgItem(dialog, 1832)) != 0);
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    const LRESULT row = SendDlgItemMessageW(dialog, 1430, CB_GETCURSEL, 0, 0);
    // The old rule's bits have to be cleared before the new one's are set. With 0x43000 kept and
    // row 0 chosen this becomes 0x41000; a checked address bar box then takes it to 0x1000, an
    // unchecked one leaves 0x41000.
    uint32_t k = kept & ~kImgRuleBits;
    k |= kImgRules[row >= 0 && row < 5 ? row : kImgRuleDefaultRow];
    // A disabled box says nothing about what the user wants, so bits 18 and 19 then stay as they
    // were.
    if (IsWindowEnabled(GetDlgItem(dialog, 1832)))
      k = (k & ~kAddressBarBits) | (IsChecked(dialog, 1832) ? 0 : kAddressBarOff);
    env.TwnetexDetailKept = static_cast<int32_t>(k);
    // The browse mode is not part of the record and is written through its own function.
    WriteTwnetexBrowseMode(IsChecked(dialog, 1332) ? 1 : 0);
  }
  return RunBoundDetail(kNetExBound, context, dialog, message, wParam);
}

// --- Colors of the found-string markers --------------------------------------------------------
// The dialog works on a copy of the eight entries with both colours as swatch values; OK
// decodes them into the record and stores at once, Cancel leaves "FindMarkerColors" alone.
constexpr int kMarkerEntries = 8;
// The window property that holds the dialog's working copy; the entries live from WM_INITDIALOG to
// WM_DESTROY.
const WCHAR kMarkerWorkProp[] = L"TwMarkerColorWork";
// The style rows in the order of their values; 11 keeps the style of the text under the mark.
const char* const kMarkerStyles[] = {"Regular",        "Bold",          "Underline",
                                     "Underline Bold", "Italic",        "Italic Bold",
                                     "Underline Italic", "Underline Italic Bold", "Highlighted list pane",
                                     "Super bold",     "Shading",       "Transparent",
                                     nullptr};
constexpr uint32_t kMarkerStyleCount = 12;

// Null until the copy is attached, and when memory for it ran out, so callers test it.
ColorEntry* MarkerWork(HWND dialog) { return static_cast<ColorEntry*>(GetPropW(dialog, kMarkerWorkProp)); }

// Gives -1 when no row is selected. A row number is also the index of its entry in the working
// copy.
int SelectedMarker(HWND dialog) {
  const LRESULT at = SendDlgItemMessageW(dialog, IDC_MARKER_LIST, LB_GETCURSEL, 0, 0);
  return at >= 0 && at < kMarkerEntries ? static_cast<int>(at) : -1;
}

// Puts the selected entry into the controls. The two colour buttons carry their swatch value as
// window text and draw themselves, so both are invalidated after the change.
void ShowMarkerEntry(HWND dialog) {
  ColorEntry* work = MarkerWork(dialog);
  const int i = SelectedMarker(dialog);
  if (!work || i < 0) return;
  SetDlgItemInt(dialog, IDC_MARKER_TEXT, work[i].text, FALSE);
  SetDlgItemInt(dialog, IDC_MARKER_BACK, work[i].back, FALSE);
  // A style outside the twelve rows shows as the first one, while the entry itself keeps its value
  // until another row is picked.
  SendDlgItemMessageW(dialog, IDC_MARKER_STYLE, CB_SETCURSEL, work[i].style < kMarkerStyleCount ? work[i].style : 0, 0);
  InvalidateRect(GetDlgItem(dialog, IDC_MARKER_TEXT), nullptr, TRUE);
  InvalidateRect(GetDlgItem(dialog, IDC_MARKER_BACK), nullptr, TRUE);
}

// Fills the working copy from the record on opening and from the defaults on reset. The whole
// entry is copied first, so the style comes along, and then both colours are replaced by their
// swatch form.
void LoadMarkerWork(HWND dialog, const ColorEntry* entries) {
  ColorEntry* work = MarkerWork(dialog);
  if (!work) return;
  for (int i = 0; i < kMarkerEntries; ++i) {
    work[i] = entries[i];
    work[i].text = EncodeSwatchValue(SWATCH_KIND_PLAIN >> 28, entries[i].text);
    work[i].back = EncodeSwatchValue(SWATCH_KIND_PLAIN >> 28, entries[i].back);
  }
  ShowMarkerEntry(dialog);
  InvalidateRect(GetDlgItem(dialog, IDC_MARKER_LIST), nullptr, TRUE);
}

// Each row is its name on its own colours.
void DrawMarkerRow(HWND dialog, const DRAWITEMSTRUCT* item) {
  ColorEntry* work = MarkerWork(dialog);
  // Also turns away the itemID of -1 that an empty list sends, because as an unsigned number it is
  // far above the count.
  if (!work || item->itemID >= static_cast<UINT>(kMarkerEntries)) return;
  const ColorEntry& e = work[item->itemID];
  RECT r = item->rcItem;
  // The mask leaves the plain RGB part that a brush and a text colour take.
  HBRUSH back = CreateSolidBrush(DecodeSwatchValue(e.back) & 0xFFFFFF);
  FillRect(item->hDC, &r, back);
  DeleteObject(back);
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, DecodeSwatchValue(e.text) & 0xFFFFFF);
  WCHAR name[32];
  wsprintfW(name, L"Color %u", item->itemID + 1);
  r.left += 4;
  DrawTextW(item->hDC, name, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The row's colours are what the user is judging, so a selected row is not inverted but gets a
  // focus frame, one pixel inside its edge.
  if (item->itemState & ODS_SELECTED) {
    RECT f = item->rcItem;
    InflateRect(&f, -1, -1);
    DrawFocusRect(item->hDC, &f);
  }
}

// All editing goes to the working copy. The record is touched on OK alone, which is what makes
// Cancel and a reset followed by Cancel work.
INT_PTR MarkerColorsProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EnvFields& env = LiveSettings(context)->fields.env;
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      ColorEntry* work = static_cast<ColorEntry*>(calloc(kMarkerEntries, sizeof(ColorEntry)));
      if (!work) {
        // Without a working copy there is nothing to edit. WM_DESTROY still follows and ends the
        // hook that was begun above.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      SetPropW(dialog, kMarkerWorkProp, work);
      for (int i = 0; i < kMarkerEntries; ++i) {
        WCHAR name[32];
        wsprintfW(name, L"Color %d", i + 1);
        const LRESULT row =
            SendDlgItemMessageW(dialog, IDC_MARKER_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessageW(dialog, IDC_MARKER_LIST, LB_SETITEMDATA, static_cast<WPARAM>(row), i);
      }
      AddComboTexts(dialog, IDC_MARKER_STYLE, kMarkerStyles);
      SendDlgItemMessageW(dialog, IDC_MARKER_LIST, LB_SETCURSEL, 0, 0);
      // Needs the property, the list rows and the selection to be in place, since it ends by
      // showing the selected entry.
      LoadMarkerWork(dialog, env.FindMarkerColors);
      return TRUE;
    }
    case WM_DESTROY:
      // RemovePropW returns the pointer it takes off the window, or null if none was set, and free
      // accepts null.
      free(RemovePropW(dialog, kMarkerWorkProp));
      EndMsgFilterHook();
      return FALSE;
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == IDC_MARKER_LIST) DrawMarkerRow(dialog, item);
      else DrawColorButton(context, item);
      return TRUE;
    }
    case WM_COMMAND: {
      ColorEntry* work = MarkerWork(dialog);
      const int i = SelectedMarker(dialog);
      switch (LOWORD(wParam)) {
        case IDC_MARKER_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) ShowMarkerEntry(dialog);
          return TRUE;
        case IDC_MARKER_TEXT:
        case IDC_MARKER_BACK: {
          if (!work || i < 0) return TRUE;
          const int swatch = LOWORD(wParam);
          // The choice goes through the button's text: it is written there first, and then both
          // buttons are read back into the entry.
          SetDlgItemInt(dialog, swatch, ChooseColorDialog(context, dialog, swatch), FALSE);
          work[i].text = GetDlgItemInt(dialog, IDC_MARKER_TEXT, nullptr, FALSE);
          work[i].back = GetDlgItemInt(dialog, IDC_MARKER_BACK, nullptr, FALSE);
          ShowMarkerEntry(dialog);
          InvalidateRect(GetDlgItem(dialog, IDC_MARKER_LIST), nullptr, TRUE);
          return TRUE;
        }
        case IDC_MARKER_STYLE:
          // Setting the combo from ShowMarkerEntry sends no CBN_SELCHANGE, so only a choice of the
          // user's gets here.
          if (HIWORD(wParam) == CBN_SELCHANGE && work && i >= 0) {
            const LRESULT style = SendDlgItemMessageW(dialog, IDC_MARKER_STYLE, CB_GETCURSEL, 0, 0);
            if (style >= 0) work[i].style = static_cast<uint32_t>(style);
            InvalidateRect(GetDlgItem(dialog, IDC_MARKER_LIST), nullptr, TRUE);
          }
          return TRUE;
        case IDC_MARKER_RESET: {
          ColorEntry defaults[kMarkerEntries];
          // The defaults go into the working copy and show in the list at once, but still need an
          // OK to count.
          DefaultFindMarkerColors(defaults);
          LoadMarkerWork(dialog, defaults);
          return TRUE;
        }
        case IDOK:
          if (work) {
            for (int k = 0; k < kMarkerEntries; ++k) {
              // Undoes the encoding of LoadMarkerWork, as the record holds plain colours. Only the
              // text, back and style members are written.
              env.FindMarkerColors[k].text = DecodeSwatchValue(work[k].text);
              env.FindMarkerColors[k].back = DecodeSwatchValue(work[k].back);
              env.FindMarkerColors[k].style = work[k].style;
            }
            SaveApplyBroadcastEnvNow(context);
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(context, 49467);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// Returns 0 without opening anything when there is no context; otherwise the result comes from the
// dialog that was run.
INT_PTR OpenDetail(SettingsContext* context, int templateId, HWND owner, DLGPROC procedure) {
  return context ? AppDialogBoxOwner(context->instance, templateId, owner, procedure) : 0;
}

}  // namespace

INT_PTR RunPageCopy(const PageCopyDetail& detail, SettingsContext* context, HWND page, int templateId) {
  if (!context || !page) return 0;
  // The run may live on the stack because the dialog is modal: this function does not return
  // before the dialog has ended.
  PageCopyRun run = {&detail, context, page};
  return AppDialogBoxOwnerParam(context->instance, templateId, page, PageCopyProc, reinterpret_cast<LPARAM>(&run));
}

// The doors below only look alike: each opens its own template with its own procedure (OpenDetail does the work).
INT_PTR OpenCompleteAnyDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_COMPLETE_ANY, owner, PageWrapper<CompleteAnyProc>);
}

INT_PTR OpenBoxSelectInputDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_BOX_SELECT_INPUT, owner, PageWrapper<BoxSelectProc>);
}

INT_PTR OpenTsvCsvDetailDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_TSV_CSV_DETAIL, owner, PageWrapper<TsvCsvProc>);
}

INT_PTR OpenSaveAsOtherDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_SAVEAS_OTHER, owner, PageWrapper<SaveAsOtherProc>);
}

INT_PTR OpenDebugDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_DEBUG_DETAIL, owner, PageWrapper<DebugProc>);
}

INT_PTR OpenRulerDetailDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_RULER_DETAIL, owner, PageWrapper<RulerProc>);
}

INT_PTR OpenJointCharacterDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_JOINT_CHARACTER, owner, PageWrapper<JointProc>);
}

INT_PTR OpenHorzScrollDetailDialog(SettingsContext* context, HWND windowPage) {
  return RunPageCopy(kHorzScrollDetail, context, windowPage, IDD_HSCROLL_DETAIL);
}

INT_PTR OpenMenuTipDetailDialog(SettingsContext* context, HWND windowPage) {
  return RunPageCopy(kMenuTipDetail, context, windowPage, IDD_MENU_TIP_DETAIL);
}

// Refuses a record without a context, whose instance is needed to open the dialog. The caller has
// to store the record's values itself after IDOK.
INT_PTR OpenPerformanceDetailDialog(PerformanceDetailRecord* record, HWND owner) {
  if (!record || !record->context) return 0;
  return AppDialogBoxOwnerParam(record->context->instance, IDD_PERFORMANCE_DETAIL, owner, PerformanceProc,
                                reinterpret_cast<LPARAM>(record));
}

namespace {

const int kBrowserRadios[] = {1145, 1146, 0};
const int kMailerRadios[] = {1147, 1148, 0};
const ControlBinding kBrowserMailer[] = {
    BindRadio(kBrowserRadios, TW_FIELD(env.Mybrowser), 0, 0),    // "&Use official Web Browser" / "&Customize"
    BindText(1143, TW_FIELD(env.MybrowserPath)),
    BindRadio(kMailerRadios, TW_FIELD(env.Mymailer), 0, 0),      // "U&se official Mailer" / "Cus&tomize"
    BindText(1149, TW_FIELD(env.MymailerPath)),
    BindEnd(),
};

// The second button of each pair, the customized program, enables the path edit and its browse
// button. A disabled path keeps its text and is still stored.
void BrowserMailerRules(HWND dialog) {
  const bool browser = IsChecked(dialog, 1146), mailer = IsChecked(dialog, 1148);
  EnableItem(dialog, 1143, browser);
  EnableItem(dialog, 1144, browser);
  EnableItem(dialog, 1149, mailer);
  EnableItem(dialog, 1150, mailer);
}

// A program chosen with the open dialog into the edit.
void ChooseProgramInto(HWND dialog, int edit) {
  // The edit's present text is given to the open dialog as its starting file name. If the user
  // cancels, the edit is not touched.
  char path[MAX_PATH] = "";
  GetDlgItemTextText(dialog, edit, path, sizeof path);
  // The filter is a list of name and pattern pairs that must end in two zero characters: one is
  // written out, the other is the literal's own terminator.
  static const char kFilter[] = "Program (*.EXE)\0*.EXE\0All files (*.*)\0*.*\0";
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.hwndOwner = dialog;
  record.lpstrFilter = kFilter;
  record.lpstrFile = path;
  record.nMaxFile = sizeof path;
  record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (GetOpenFileNameText(&record)) SetDlgItemTextText(dialog, edit, path);
}

// Does not use RunBoundDetail because its OK saves differently: SaveBrowserMailer in place of the
// save of the whole environment.
INT_PTR BrowserMailerDialogProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      BeginMsgFilterHook();
      // 259 characters is one less than MAX_PATH, which leaves room for the terminator.
      SendDlgItemMessageW(dialog, 1143, EM_LIMITTEXT, 259, 0);
      SendDlgItemMessageW(dialog, 1149, EM_LIMITTEXT, 259, 0);
      BindingsLoad(dialog, LiveSettings(context), kBrowserMailer);
      BrowserMailerRules(dialog);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The order matters: the record is filled, saved and applied here before the other
          // editors are told that the environment has changed.
          BindingsStore(dialog, LiveSettings(context), kBrowserMailer);
          SaveBrowserMailer(context->settings);
          ApplyEnvironment(context, APPLY_PLAIN, 0);
          BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 1144:
          ChooseProgramInto(dialog, 1143);
          return TRUE;
        case 1150:
          ChooseProgramInto(dialog, 1149);
          return TRUE;
        default:
          BrowserMailerRules(dialog);
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// The position in this list is the index into the record's switches, on loading as well as on OK.
const int kDebugSwitchBoxes[5] = {558, 2322, 261, 262, 1328};

// Like the performance dialog, it edits the caller's record through the pointer passed on opening,
// and saves nothing itself.
INT_PTR CALLBACK DebugSwitchesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<DebugSwitchesRecord*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG:
      r = reinterpret_cast<DebugSwitchesRecord*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      BeginMsgFilterHook();
      for (int i = 0; i < 5; ++i) SetChecked(dialog, kDebugSwitchBoxes[i], r->switches[i] != 0);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      if (!r) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          for (int i = 0; i < 5; ++i) r->switches[i] = IsChecked(dialog, kDebugSwitchBoxes[i]) ? 1 : 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          if (r->context) ShowHelp(r->context, 49365);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR OpenBrowserMailerDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_BROWSER_MAILER, owner, PageWrapper<BrowserMailerDialogProc>);
}

// Needs both a record and its context; the switches in the record change only when the dialog ends
// with OK.
INT_PTR OpenDebugSwitchesDialog(DebugSwitchesRecord* record, HWND owner) {
  if (!record || !record->context) return 0;
  return AppDialogBoxOwnerParam(record->context->instance, IDD_DEBUG_SWITCHES, owner, DebugSwitchesProc,
                                reinterpret_cast<LPARAM>(record));
}

INT_PTR OpenNetExplorerDetailDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_NETEX_DETAIL, owner, PageWrapper<NetExProc>);
}

namespace {
// Lets a second request find the window that is already open; cleared when that window is
// destroyed.
HWND g_netExDetail;   // the modeless one, while it is open

// Wraps the procedure of the modal dialog for use without a modal loop. NetExProc has to see the
// message first, so that OK stores while the controls still exist.
INT_PTR CALLBACK ModelessNetExProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR result = PageWrapper<NetExProc>(dialog, message, wParam, lParam);
  // OK has stored by now; either button ends a dialog that no modal loop ends.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) DestroyWindow(dialog);
  if (message == WM_DESTROY) {
    // Undoes the registration made on opening, before the handle becomes invalid.
    NoteModelessDialog(dialog, false);
    if (g_netExDetail == dialog) g_netExDetail = nullptr;
  }
  return result;
}
}  // namespace

// Keeps at most one such dialog: when one is open it is brought to the front and its handle
// returned. Null means that there was no context or the window could not be created.
HWND OpenNetExplorerDetailModeless(SettingsContext* context, HWND owner) {
  if (!context) return nullptr;
  if (g_netExDetail && IsWindow(g_netExDetail)) {
    SetForegroundWindow(g_netExDetail);
    return g_netExDetail;
  }
  HWND dialog = AppCreateDialog(context->instance, IDD_NETEX_DETAIL, ModelessNetExProc, owner);
  if (!dialog) return nullptr;
  g_netExDetail = dialog;
  NoteModelessDialog(dialog, true);
  // Shown explicitly, because creating a modeless dialog does not show it unless its template says
  // so.
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

INT_PTR OpenFindMarkerColorsDialog(SettingsContext* context, HWND owner) {
  return OpenDetail(context, IDD_MARKER_COLORS, owner, PageWrapper<MarkerColorsProc>);
}
