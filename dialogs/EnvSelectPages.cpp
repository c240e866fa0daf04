// The environment pages of the resident process and the clipboard history, of line-break
// rules (kinsoku), of the mouse's drag-select keys, of links and of the performance presets.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include <windows.h>
#include <commctrl.h>

#include "config/SettingsRecord.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/HistoryOps.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/HistoryCombo.h"
#include "platform/WideApi.h"
#include "shell/Addins.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "text/WordDivision.h"

namespace {


// Shows a menu under button; the chosen item's id, 0 for none.
int ButtonMenu(HWND page, int button, std::initializer_list<const WCHAR*> items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  UINT id = 1;
  for (const WCHAR* item : items) AppendMenuW(menu, MF_STRING, id++, item);
  RECT r;
  GetWindowRect(GetDlgItem(page, button), &r);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.bottom, 0, page, nullptr);
  DestroyMenu(menu);
  return chosen;
}

// --- Resident ------------------------------------------------------------------------------------
constexpr WORD kResidentHotKeyFactory = 0x0E48;   // Ctrl+Alt+H as the hot-key control holds it
const ControlBinding kResidentPage[] = {
    BindCheck(246, TW_FIELD(env.Resident), 0, 0),               // "S&tay Resident" (Reset leaves it)
    BindCheck(455, TW_FIELD(env.ClipHistOn), 0, 0),             // "Use Clipboard &History"
    BindCheck(1331, TW_FIELD(env.ClipHistFlags[0]), 0, 0),      // "Auto &save"
    BindCheck(1845, TW_FIELD(env.ClipHistFlags[1]), 0, 0),      // "&Only using Vessa Editor"
    BindCheck(1332, TW_FIELD(env.ClipHistFlags[2]), 0, 0),      // "Ignore sa&me content"
    BindEnd(),
};

void ResidentRules(HWND page) {
  const bool resident = IsChecked(page, 246);
  EnableItem(page, 1006, resident);
  EnableItem(page, 516, resident);
  EnableItem(page, 455, resident);
  const bool history = resident && IsChecked(page, 455);
  for (int id : {1189, 1008, 517, 1331, 1845, 1332}) EnableItem(page, id, history);
}

void ResidentShown(SettingsContext* context, HWND page) {
  EnableItem(page, 1498, HasClipboardHistory(context));
  KeepFocusUsable(page);
}

// A key alone or with one modifier becomes Ctrl+Alt with that key.
void PrepareHotKey(HWND page, int id, WORD value) {
  SendDlgItemMessageW(page, id, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S | HKCOMB_C | HKCOMB_A,
                      MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
  SendDlgItemMessageW(page, id, HKM_SETHOTKEY, value, 0);
}

void LoadResidentPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  BindingsLoad(page, LiveSettings(context), kResidentPage);
  PrepareHotKey(page, 516, env.ResidentHotKey);
  PrepareHotKey(page, 517, env.ClipHistHotKey);
  ResidentRules(page);
  ResidentShown(context, page);
}

void StoreResidentPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kResidentPage);
  env.ResidentHotKey = static_cast<uint16_t>(SendDlgItemMessageW(page, 516, HKM_GETHOTKEY, 0, 0));
  env.ClipHistHotKey = static_cast<uint16_t>(SendDlgItemMessageW(page, 517, HKM_GETHOTKEY, 0, 0));
}

void ResetResidentPage(SettingsContext*, HWND page) {
  const bool resident = IsChecked(page, 246);
  BindingsReset(page, kResidentPage);
  SetChecked(page, 246, resident);
  SendDlgItemMessageW(page, 516, HKM_SETHOTKEY, kResidentHotKeyFactory, 0);
  SendDlgItemMessageW(page, 517, HKM_SETHOTKEY, 0, 0);
  ResidentRules(page);
}

bool ResidentCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 246:
    case 455:
      ResidentRules(page);
      return true;
    case 1498:
      ClearClipboardHistory(context, page, 0);
      ResidentShown(context, page);
      return true;
    default:
      return false;
  }
}

// --- Kinsoku -------------------------------------------------------------------------------------
const int kBurasageRadios[] = {324, 325, 326, 0};
const ControlBinding kKinsokuPage[] = {
    BindRadio(kBurasageRadios, TW_FIELD(env.Burasage), 0, 0),   // "&Kinsoku process:"
    BindText(473, TW_FIELD(env.TKin)),                          // "&Gyoutou kinsoku moji:"
    BindText(474, TW_FIELD(env.BKin)),                          // "G&youmatsu kinsoku moji:"
    BindText(1528, TW_FIELD(env.BurasageStr)),                  // "Burasa&ge moji:"
    BindCheck(354, TW_FIELD(env.Wordwrap), 0, 1),               // "&Word wrap"
    BindCheck(340, TW_FIELD(env.CRBurasage), 0, 0),             // "&CR-burasage"
    BindCheck(1331, TW_FIELD(env.NoDiv), 0, 0),                 // "Use No devide word e&xtention"
    BindEnd(),
};

void KinsokuLevel(HWND page, int level) {
  SetDlgItemTextText(page, 473, level == 1 ? "!),.:;?]}" : "!%),.:;?]}");
  SetDlgItemTextText(page, 474, level == 1 ? "([{" : "$([\\{");
  SetDlgItemTextText(page, 1528, ".,");
  if (level == 1) SetDlgItemTextText(page, 2080, "2");
}

void LoadKinsokuPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  SubclassHistoryCombo(page, 2080);
  SendDlgItemMessageW(page, 2080, CB_RESETCONTENT, 0, 0);
  for (const WCHAR* item : {L"2", L"4"}) SendDlgItemMessageW(page, 2080, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  char width[8];
  snprintf(width, sizeof width, "%d", env.BurasageWidth ? env.BurasageWidth : 2);
  SetDlgItemTextText(page, 2080, width);
  BindingsLoad(page, LiveSettings(context), kKinsokuPage);
  EnableItem(page, 1498, IsChecked(page, 1331));
}

void StoreKinsokuPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kKinsokuPage);
  char width[16] = "";
  GetDlgItemTextText(page, 2080, width, sizeof width);
  const int n = atoi(width);
  env.BurasageWidth = static_cast<decltype(env.BurasageWidth)>(n <= 0 ? 2 : n > 4 ? 4 : n);
}

void ResetKinsokuPage(SettingsContext*, HWND page) {
  BindingsReset(page, kKinsokuPage);
  EnableItem(page, 1498, false);
  KinsokuLevel(page, 1);
}

bool KinsokuCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1331:
      if (IsChecked(page, 1331) && !RetryLoadRaVedOdo()) {
        AppMessageBox(context->instance, page, "LoadNoDiv Error.", nullptr, MB_OK | MB_ICONERROR);
        SetChecked(page, 1331, false);
      }
      EnableItem(page, 1498, IsChecked(page, 1331));
      return true;
    case 1498:
      LoadRaVedOdo();
      if (g_noDiv.NoDivSetup) g_noDiv.NoDivSetup(page);
      return true;
    case 1543: {
      const int level = ButtonMenu(page, 1543, {L"Kinsoku level&1", L"Kinsoku level&2"});
      if (level) KinsokuLevel(page, level);
      return true;
    }
    case 475:
    case 476:
      KinsokuLevel(page, id == 475 ? 1 : 2);
      return true;
    default:
      return false;
  }
}

// --- Multi select --------------------------------------------------------------------------------
const int kDragCombos[6] = {2335, 1168, 1169, 1170, 1171, 1172};   // bytes 62-67 of ExEnv2
const uint8_t kDragDefaults[6] = {2, 4, 4, 5, 3, 6};
const uint8_t kDragOld[6] = {2, 4, 4, 6, 4, 6};
const uint8_t kDragMulti[6] = {2, 3, 5, 2, 1, 7};

void ShowDragCodes(HWND page, const uint8_t codes[6]) {
  for (int i = 0; i < 6; ++i) SelectionKindCombo(page, kDragCombos[i], codes[i]);
}

void LoadMultiSelectPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  uint8_t codes[6];
  for (int i = 0; i < 6; ++i) {
    SubclassDlgCombo(page, kDragCombos[i]);
    codes[i] = env.ExEnv2[62 + i] ? env.ExEnv2[62 + i] : kDragDefaults[i];
  }
  ShowDragCodes(page, codes);
}

void StoreMultiSelectPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  for (int i = 0; i < 6; ++i) env.ExEnv2[62 + i] = static_cast<uint8_t>(SelectionKindFromCombo(page, kDragCombos[i]));
}

bool MultiSelectCommand(SettingsContext*, HWND page, int id, int) {
  if (id != 2348) return false;
  switch (ButtonMenu(page, 2348, {L"&1 Default", L"&2 Old assign", L"&3 For multi select assign"})) {
    case 1: ShowDragCodes(page, kDragDefaults); break;
    case 2: ShowDragCodes(page, kDragOld); break;
    case 3: ShowDragCodes(page, kDragMulti); break;
    default: break;
  }
  return true;
}

const EnvPageRoutines kResidentRoutines = {LoadResidentPage, StoreResidentPage, ResetResidentPage,
                                           ResidentCommand,  nullptr,           nullptr,
                                           ResidentShown};
const EnvPageRoutines kKinsokuRoutines = {LoadKinsokuPage, StoreKinsokuPage, ResetKinsokuPage, KinsokuCommand,
                                          nullptr, nullptr};
const EnvPageRoutines kMultiSelectRoutines = {
    LoadMultiSelectPage, StoreMultiSelectPage, [](SettingsContext*, HWND w) { ShowDragCodes(w, kDragDefaults); },
    MultiSelectCommand, nullptr, nullptr};

}  // namespace

INT_PTR ResidentPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kResidentRoutines, c, w, m, wp, lp);
}
INT_PTR KinsokuPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) UnhookComboLists();
  return RunEnvPage(kKinsokuRoutines, c, w, m, wp, lp);
}
INT_PTR MultiSelectPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kMultiSelectRoutines, c, w, m, wp, lp);
}

// --- Link ----------------------------------------------------------------------------------------
// UrlClick: 0 when the mouse does nothing with a coloured address, else 1 + the radio.
namespace {

const int kUrlClickRadios[] = {1115, 1118, 1116, 1117, 1122, 0};

void LinkRules(HWND page) {
  const bool on = IsChecked(page, 1113);
  for (int id : {1115, 1118, 1116, 1117, 1122, 1141, 1195}) EnableItem(page, id, on);
}

// The add-in is used only when it loads; the page then shows its version.
void LinkscoutRule(SettingsContext* context, HWND page) {
  char version[48] = "";
  if (IsChecked(page, 2249)) {
    if (LoadLinkscoutApi()) {
      const LinkscoutApiTable* api = LinkscoutApi();
      const unsigned v = static_cast<unsigned>(api->entries[LINKSCOUT_VERSION_ENTRY](page, 0, 0));
      const unsigned build = static_cast<unsigned>(api->entries[LINKSCOUT_BUILD_ENTRY](page, 0, 0));
      const int n = snprintf(version, sizeof version, "Linkscout V%u.%02u", v / 100, v % 100);
      if (build >= 1 && build <= 98 && n > 0) snprintf(version + n, sizeof version - n, "b%u", build);
    } else {
      AppMessageBox(context->instance, page, "Cannot load Linkscout.", nullptr, MB_OK | MB_ICONERROR);
      SetChecked(page, 2249, false);
    }
  }
  EnableItem(page, 2251, IsChecked(page, 2249));
  SetDlgItemTextText(page, 2253, version);
}

void LoadLinkPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  SetChecked(page, 1113, env.UrlClick != 0);
  CheckRadioByIndex(page, env.UrlClick ? env.UrlClick - 1 : 3, kUrlClickRadios);
  LinkRules(page);
  SetChecked(page, 2249, env.Linkscout && LoadLinkscoutApi());
  LinkscoutRule(context, page);
}

void StoreLinkPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  const int index = RadioIndexChecked(page, kUrlClickRadios);
  env.UrlClick = static_cast<uint8_t>(IsChecked(page, 1113) ? 1 + (index < 0 ? 0 : index) : 0);
  // Without the add-in the box shows nothing of the stored choice, which stays.
  if (IsChecked(page, 2249) || LoadLinkscoutApi()) env.Linkscout = IsChecked(page, 2249);
}

void ResetLinkPage(SettingsContext* context, HWND page) {
  SetChecked(page, 1113, true);
  CheckRadioByIndex(page, 1, kUrlClickRadios);
  LinkRules(page);
  SetChecked(page, 2249, false);
  LinkscoutRule(context, page);
}

bool LinkCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1113:
      LinkRules(page);
      return true;
    case 2249:
      LinkscoutRule(context, page);
      return true;
    case 2251:   // "&Detail...": the add-in's own settings
      if (LoadLinkscoutApi()) LinkscoutApi()->entries[LINKSCOUT_DETAIL_ENTRY](page, 0, 0);
      return true;
    case 1141:   // "&Browser..."
      OpenBrowserMailerDialog(context, page);
      return true;
    default:
      return false;
  }
}

// --- Performance ---------------------------------------------------------------------------------
void ShowPerformanceRow(HWND page, const PerformanceValues& v) {
  char text[64];
  snprintf(text, sizeof text, "%dMB", v.cacheMax);
  SetDlgItemTextText(page, 1059, text);
  SetDlgItemTextText(page, 1055, v.leaveTemp == 1 ? "Yes" : "No");
  if (v.preExecMax) snprintf(text, sizeof text, "%s ( Recycle = %d )", "Yes", v.preExecMax);
  SetDlgItemTextText(page, 1056, v.preExecMax ? text : "No");
  snprintf(text, sizeof text, "%dKB", v.undoBuffer);
  SetDlgItemTextText(page, 1057, v.undoBuffer ? text : "No");
  snprintf(text, sizeof text, "%dKB", v.clipHistNum);
  SetDlgItemTextText(page, 1058, v.clipHistNum ? text : "No");
}

constexpr int kPerformanceStart = 2;

void LoadPerformancePage(SettingsContext* context, HWND page) {
  PerformanceValues live;
  ReadPerformanceValues(LiveSettings(context), &live);
  const int row = MatchPerformancePreset(&live);
  SetTrackBarRangePos(page, 1054, PERFORMANCE_PRESETS - 1, 1, row < 0 ? kPerformanceStart : row);
  ShowPerformanceCustom(page, row < 0);
  ShowPerformanceRow(page, PerformancePreset(row < 0 ? kPerformanceStart : row));
  ShowWindow(GetDlgItem(page, 1007), SW_HIDE);
  EnableItem(page, 1395, true);
}

void StorePerformancePage(SettingsContext* context, HWND page) {
  if (!IsPerformanceCustom(page)) {
    PerformanceValues preset;
    LoadPerformancePreset(&preset, page);
    WritePerformanceValues(LiveSettings(context), &preset);
  }
  if (!LiveSettings(context)->fields.env.LeaveTemp) DeleteLeftoverTempFiles(context);
}

void ResetPerformancePage(SettingsContext*, HWND page) {
  SendDlgItemMessageW(page, 1054, TBM_SETPOS, TRUE, kPerformanceStart);
  ShowPerformanceCustom(page, 0);
  ShowPerformanceRow(page, PerformancePreset(kPerformanceStart));
}

// "&Detail...": the dialog edits a copy (the live values in custom mode, else the slider's
// row); OK puts it into the live record, and the page matches the rows again.
bool PerformanceCommand(SettingsContext* context, HWND page, int id, int) {
  if (id != 1395) return false;
  PerformanceDetailRecord record = {context, {}};
  if (IsPerformanceCustom(page)) ReadPerformanceValues(LiveSettings(context), &record.values);
  else LoadPerformancePreset(&record.values, page);
  if (OpenPerformanceDetailDialog(&record, page) != IDOK) return true;
  WritePerformanceValues(LiveSettings(context), &record.values);
  const int row = MatchPerformancePreset(&record.values);
  SendDlgItemMessageW(page, 1054, TBM_SETPOS, TRUE, row < 0 ? kPerformanceStart : row);
  ShowPerformanceCustom(page, row < 0);
  ShowPerformanceRow(page, PerformancePreset(row < 0 ? kPerformanceStart : row));
  return true;
}

const EnvPageRoutines kLinkRoutines = {LoadLinkPage, StoreLinkPage, ResetLinkPage, LinkCommand, nullptr, nullptr};
const EnvPageRoutines kPerformanceRoutines = {LoadPerformancePage, StorePerformancePage, ResetPerformancePage,
                                              PerformanceCommand, nullptr, nullptr};

}  // namespace

INT_PTR LinkPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kLinkRoutines, c, w, m, wp, lp);
}
INT_PTR PerformancePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (PageNotify(w, m, wp, lp)) return TRUE;
  if (m == WM_VSCROLL && reinterpret_cast<HWND>(lp) == GetDlgItem(w, 1054)) {
    PerformanceValues preset;
    LoadPerformancePreset(&preset, w);
    ShowPerformanceRow(w, preset);
    return TRUE;
  }
  return RunEnvPage(kPerformanceRoutines, c, w, m, wp, lp);
}
