#include "dialogs/EnvDetailDialogs.h"

#include <stdio.h>
#include <stdlib.h>

// Before any header that brings the common dialogs in without the print dialog's interfaces.
#include "platform/LateBound.h"
#include "platform/WideApi.h"
#include "files/HistoryCombo.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/Help.h"
#include "dialogs/PageBinding.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "dialogs/TabModeDialog.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/RecentFiles.h"

namespace {

// --- the shared frame of a detail dialog made of bindings ---------------------------------------
struct BoundDetail {
  const ControlBinding* table;
  int helpId;
  // Rules of the dialog's own (null: none): after loading and after every command.
  void (*rules)(SettingsContext* context, HWND dialog);
  // Runs before the table is stored; false keeps the dialog open.
  bool (*beforeStore)(SettingsContext* context, HWND dialog);
};

INT_PTR RunBoundDetail(const BoundDetail& d, SettingsContext* context, HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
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
          if (d.beforeStore && !d.beforeStore(context, dialog)) return TRUE;
          BindingsStore(dialog, LiveSettings(context), d.table);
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
          BindingsReset(dialog, d.table);
          if (d.rules) d.rules(context, dialog);
          return TRUE;
        default:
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

void SaveAsOtherRules(SettingsContext*, HWND dialog) { EnableItem(dialog, 2243, IsChecked(dialog, 2242)); }

const BoundDetail kSaveAsOtherDetail = {kSaveAsOther, 49371, SaveAsOtherRules, nullptr};

INT_PTR SaveAsOtherProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunBoundDetail(kSaveAsOtherDetail, context, dialog, message, wParam);
}

// --- Debug ----------------------------------------------------------------------------------------
constexpr uint32_t kTempBesideProgram = 1u << 0, kFailSafeMemory = 1u << 13, kBit14 = 1u << 14;
constexpr uint32_t kExNoThumbnails = 1u << 12;   // of "TabEditEx"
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

void DebugRules(SettingsContext*, HWND dialog) {
  EnableItem(dialog, 1824, false);
  EnableItem(dialog, 2243, g_fWin7OrLater && !IsChecked(dialog, 2187));
}

bool DebugBeforeStore(SettingsContext* context, HWND dialog) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  bool modeWritten = false;
  if (IsWindowEnabled(GetDlgItem(dialog, 2187)) && IsChecked(dialog, 2187) != (env.TabEditCommFrameInv == 0)) {
    AppMessageBox(context->instance, dialog,
                  "Please restart all Vessa Editor and resident Vessa Editor, to save changes.", nullptr,
                  MB_OK | MB_ICONINFORMATION);
    SaveTabEditCommFrame(context->settings, !IsChecked(dialog, 2187));
    modeWritten = true;
  }
  const bool tempBeside = IsChecked(dialog, 1299);
  if (tempBeside != ((env.SpecialFlags & kTempBesideProgram) != 0) && context->instance)
    DeleteLeftoverSwapFiles(&context->instance->shared.link, nullptr);
  const uint32_t restartBits = kFailSafeMemory | kBit14;
  const uint32_t flagsAfter = (IsChecked(dialog, 1823) ? kFailSafeMemory : 0) | (env.SpecialFlags & kBit14);
  const bool thumbnails = IsChecked(dialog, 2243) != ((env.TabEditExWord & kExNoThumbnails) != 0);
  if (!modeWritten && ((env.SpecialFlags & restartBits) != flagsAfter || thumbnails))
    AppMessageBox(context->instance, dialog, "Please restart Vessa Editor, to save changes.", nullptr,
                  MB_OK | MB_ICONINFORMATION);
  return true;
}

const BoundDetail kDebugDetail = {kDebug, 49365, DebugRules, DebugBeforeStore};

INT_PTR DebugProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // 2187 is no binding: the record's flag is the mode this process runs in.
    const bool waits = TabModeChangeWaits(context);
    HKEY key = OpenSettingsKey("Env", 0);
    SetChecked(dialog, 2187, (QuerySettingDword(key, "TabEditCommFrame", 0) & 1) != 0);
    CloseSettingsKey(key);
    EnableItem(dialog, 2187, !waits);
  }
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

void TsvRules(SettingsContext*, HWND dialog) { EnableItem(dialog, 2155, IsChecked(dialog, 2150)); }

void SetDelayText(HWND dialog, int tenMs) {
  char text[16];
  snprintf(text, sizeof text, "%dms", tenMs * 10);
  SetDlgItemTextText(dialog, kTsvDelay, text);
}

// The number at the start of the text, in ms, at most 2500; the record keeps tens of ms.
bool StoreTsvDelay(SettingsContext* context, HWND dialog) {
  char text[100] = "";
  GetDlgItemTextText(dialog, kTsvDelay, text, sizeof text);
  unsigned long ms = strtoul(text, nullptr, 10);
  if (ms > 2500) ms = 2500;
  LiveSettings(context)->fields.env.TsvAutoNumber = static_cast<int32_t>(ms / 10);
  return true;
}

const BoundDetail kTsvCsvDetail = {kTsvCsv, 49440, TsvRules, StoreTsvDelay};

INT_PTR TsvCsvProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SubclassHistoryCombo(dialog, kTsvDelay);
    for (int ms = 0; ms <= 1000; ms += 100) {
      char row[16];
      snprintf(row, sizeof row, "%dms", ms);
      const char* const rows[] = {row, nullptr};
      AddComboTexts(dialog, kTsvDelay, rows);
    }
    SetDelayText(dialog, LiveSettings(context)->fields.env.TsvAutoNumber);
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_DETAIL_RESET) SetDelayText(dialog, 50);
  (void)lParam;
  return RunBoundDetail(kTsvCsvDetail, context, dialog, message, wParam);
}

// --- Complete at any dialogs ---------------------------------------------------------------------
// Bytes of "AutocompEnv": on/off and the kind of each place's completion; the kinds are the
// values 0, 2 and 4 of the rows of its "Type :" combo.
struct CompletePlace {
  int box, combo, label, onByte, typeByte;
  const char* firstRow;
};
const CompletePlace kCompletePlaces[3] = {{1779, 1808, 1807, 2, 3, "Default(Tool tip)"},
                                          {1780, 1810, 1809, 4, 5, "Default(Tool tip)"},
                                          {1781, 1812, 1811, 10, 11, "Default(List)"}};
constexpr int kMiddleOfName = 1837, kMiddleByte = 12;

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
    SendDlgItemMessageW(dialog, p.combo, CB_RESETCONTENT, 0, 0);
    const char* const rows[] = {p.firstRow, "List", "Tool tip", nullptr};
    AddComboTexts(dialog, p.combo, rows);
    SendDlgItemMessageW(dialog, p.combo, CB_SETCURSEL, bytes[p.typeByte] <= 4 ? bytes[p.typeByte] / 2 : 0, 0);
    SetChecked(dialog, p.box, bytes[p.onByte] != 0);
  }
  SetChecked(dialog, kMiddleOfName, (bytes[kMiddleByte] & 1) != 0);
  CompleteRules(dialog);
}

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
          for (const CompletePlace& p : kCompletePlaces) {
            SetChecked(dialog, p.box, true);
            SendDlgItemMessageW(dialog, p.combo, CB_SETCURSEL, 0, 0);
          }
          SetChecked(dialog, kMiddleOfName, true);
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

}  // namespace

INT_PTR OpenCompleteAnyDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_COMPLETE_ANY, owner, PageWrapper<CompleteAnyProc>);
}

INT_PTR OpenBoxSelectInputDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_BOX_SELECT_INPUT, owner, PageWrapper<BoxSelectProc>);
}

INT_PTR OpenTsvCsvDetailDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_TSV_CSV_DETAIL, owner, PageWrapper<TsvCsvProc>);
}

INT_PTR OpenSaveAsOtherDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_SAVEAS_OTHER, owner, PageWrapper<SaveAsOtherProc>);
}

INT_PTR OpenDebugDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_DEBUG_DETAIL, owner, PageWrapper<DebugProc>);
}
