#include "dialogs/ToolbarCustomize.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "bars/Toolbar.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TimerIds.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "files/FileDialog.h"
#include "shell/AppShell.h"
#include "shell/ShellPaths.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"

namespace {

EnvFields& Env(SettingsContext* context) { return LiveSettings(context)->fields.env; }

// The "Design" page's radio buttons, one group: the icon sizes 0-3, the old 16-colour
// pictures and the icon module.
const int kDesignRadios[] = {2342, 2343, 2344, 2345, 2346, 1331, 0};
constexpr int kOldType = 4, kIconModule = 5;
constexpr int kIconSizeByte = 69;   // of ExEnv2
// TbFlatFlags: [0] flat, [1] macro names, [2] menu names, [3] multi line, [4] changeable icon.
const int kFlagBoxes[5] = {1244, 1526, 1527, 1910, 1656};

int CommonControls(SettingsContext* context) {
  const SettingsHost& host = context->settings->host;
  return host.commonControlsVersion ? host.commonControlsVersion(&host) : 0x0600;
}

void DesignEnabling(SettingsContext* context, HWND page) {
  const bool module = IsChecked(page, 1331);
  for (int id : {1243, 1241, 1242, 1656, 1657}) EnableItem(page, id, module);
  const int version = CommonControls(context);
  EnableItem(page, 1244, version > 0x0446);
  for (int id : {1526, 1527, 1910}) EnableItem(page, id, version > 0x0551);
}

void FillNumberCombo(HWND page, int combo, std::initializer_list<int> values, int current) {
  SendDlgItemMessageW(page, combo, CB_RESETCONTENT, 0, 0);
  for (int v : values) {
    char text[16];
    snprintf(text, sizeof text, "%d", v);
    const char* const row[] = {text, nullptr};
    AddComboTexts(page, combo, row);
  }
  SetDlgItemInt(page, combo, static_cast<UINT>(current), TRUE);
}

void LoadToolbarDesign(SettingsContext* context, HWND page) {
  const EnvFields& env = Env(context);
  for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), 1008, 1007}) ShowEnableDlgItem(page, id, FALSE);
  ShowEnableDlgItem(page, 360, TRUE);
  int choice = env.ExEnv2[kIconSizeByte] <= 3 ? env.ExEnv2[kIconSizeByte] : 0;
  if (env.TbTarnmbarDll64) choice = kOldType;
  else if (env.UseTbDesignModule) choice = kIconModule;
  CheckRadioByIndex(page, choice, kDesignRadios);
  SetDlgItemTextText(page, 1241, env.TbDesignModule);
  SendDlgItemMessageW(page, 1241, EM_LIMITTEXT, sizeof env.TbDesignModule - 1, 0);
  for (int i = 0; i < 5; ++i) SetChecked(page, kFlagBoxes[i], env.TbFlatFlags[i] != 0);
  SetChecked(page, 360, env.Float != 0);
  ShowEnableDlgItem(page, 2209, FALSE);
  ShowEnableDlgItem(page, 2210, FALSE);
  for (int id : {2319, 2320, 1574, 2321}) ShowEnableDlgItem(page, id, TRUE);
  FillNumberCombo(page, 2319, {50, 100, 150, 200, 250, 300}, env.TbFlatSize ? env.TbFlatSize : 150);
  FillNumberCombo(page, 1574, {0, 10, 20, 30, 40, 50}, env.TbFlatNumber);
  DesignEnabling(context, page);
}

int Clamped(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void StoreToolbarDesign(SettingsContext* context, HWND page) {
  EnvFields& env = Env(context);
  const bool multiLine = IsChecked(page, 1910);
  // "No" keeps every setting of the page as it was.
  if (multiLine && !env.TbFlatFlags[3] && ConfirmSearchBoxMultiline(context, page) != IDYES) return;
  env.TbFlatFlags[3] = multiLine ? 1 : 0;
  const int choice = RadioIndexChecked(page, kDesignRadios);
  env.TbTarnmbarDll64 = choice == kOldType ? 2 : 0;
  env.UseTbDesignModule = choice == kIconModule ? 1 : 0;
  if (choice <= 3) env.ExEnv2[kIconSizeByte] = static_cast<uint8_t>(choice);
  GetDlgItemTextText(page, 1241, env.TbDesignModule, sizeof env.TbDesignModule);
  if (!env.TbDesignModule[0]) env.UseTbDesignModule = 0;
  for (int i : {0, 1, 2, 4}) env.TbFlatFlags[i] = IsChecked(page, kFlagBoxes[i]) ? 1 : 0;
  env.Float = IsChecked(page, 360) ? 1 : 0;
  env.TbFlatSize = Clamped(GetDlgItemNumber(page, 2319), 50, 300);
  env.TbFlatNumber = Clamped(GetDlgItemNumber(page, 1574), 0, 100);
}

void ResetToolbarDesign(SettingsContext* context, HWND page) {
  SetDlgItemTextText(page, 1241, "");
  CheckRadioByIndex(page, 0, kDesignRadios);
  DesignEnabling(context, page);
  for (int id : {1656, 1244, 1526, 1527, 1910}) SetChecked(page, id, false);
  SetDlgItemInt(page, 2319, 150, TRUE);
  SetDlgItemInt(page, 1574, 0, TRUE);
}

// The module's folder becomes the current one while the file chooser runs.
void ChooseIconModule(SettingsContext* context, HWND page) {
  WCHAR before[MAX_PATH];
  const DWORD had = GetCurrentDirectoryW(MAX_PATH, before);
  char path[1040] = "";
  GetDlgItemTextText(page, 1241, path, sizeof path);
  char folder[1040];
  snprintf(folder, sizeof folder, "%s", path);
  if (char* slash = strrchr(folder, '\\')) *slash = 0;
  else folder[0] = 0;
  if (!folder[0] || !SetCurrentDirectoryText(folder)) ResetCurrentDirectory();
  char chosen[1040] = "";
  if (ChooseFileDialog(&context->instance->fileDialog, "*.twm64;*.twm", chosen, 0, nullptr, nullptr, page) == 1) {
    SetDlgItemTextText(page, 1241, chosen);
    SetFocus(GetDlgItem(page, 1241));
  }
  if (had) SetCurrentDirectoryW(before);
}

bool ToolbarDesignCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 2342: case 2343: case 2344: case 2345: case 2346: case 1331:
      DesignEnabling(context, page);
      return true;
    case 1242:
      ChooseIconModule(context, page);
      return true;
    case 1008:
      ShowHelp(context, 49343);
      return true;
    case 1007:
      ResetToolbarDesign(context, page);
      return true;
    default:
      return false;
  }
}

const EnvPageRoutines kToolbarDesignRoutines = {LoadToolbarDesign, StoreToolbarDesign, ResetToolbarDesign,
                                                ToolbarDesignCommand, nullptr, nullptr, nullptr};

INT_PTR ToolbarDesignPage(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunEnvPage(kToolbarDesignRoutines, context, page, message, wParam, lParam);
}

INT_PTR ToolbarCustomizeFrame(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) ShowEnableDlgItem(frame, 2006, TRUE);
  return PagedFrameDefault(context, frame, message, wParam, lParam);
}

const PageTableEntry kToolbarPages[2] = {
    {0, "Detail", 116, ToolbarDetailPageProc, 49331, 0},
    {0, "Design", IDD_TOOLBAR_DESIGN_PAGE, PageWrapper<ToolbarDesignPage>, 49343, 0},
};

// The window stands after the dialog: the next start need not suspect a hang.
void ArmHangCheck(EditorInstance* instance) {
  if (instance->fResident || !instance->hwndClient) return;
  g_fHangCheckPending = 1;
  WriteHangCheck(0, 0);
  SetTimer(instance->hwndClient, TIMER_HANG_CHECK, 100, nullptr);
}

}  // namespace

const PageTableEntry* ToolbarCustomizePageTable() { return kToolbarPages; }

int OpenToolbarCustomize(SettingsContext* context, HWND owner, int startPage) {
  if (!context || !context->settings) return 0;
  EditorInstance* instance = context->instance;
  ToolbarState* state = WindowToolbar(instance);
  if (!state) return 0;
  const bool wasReady = IsToolbarReady(state) != 0;
  if (!wasReady) {
    ToolbarApplySettings(state);
    if (!ToolbarInit(state)) {
      UnloadToolbarAddin(state);
      return 0;
    }
  }
  auto* pages = static_cast<PageSetDescriptor*>(calloc(1, sizeof(PageSetDescriptor)));
  if (!pages) {
    if (!wasReady) UnloadToolbarAddin(state);
    return 0;
  }
  FillPageSet(pages, kToolbarPages, 2);
  pages->themedPages = 1;
  pages->currentIndex = startPage == 1 ? 1 : 0;
  pages->fixedStartPage = 1;
  pages->initParameter = instance;
  const int result = RunPagedDialog(context, IDD_TOOLBAR_FRAME, PageWrapper<ToolbarCustomizeFrame>, owner, pages, 1);
  free(pages);
  if (result == IDOK) {
    ArmHangCheck(instance);
    SaveEnvironmentChanges(context->settings);
    SaveToolbarEnv(context->settings);
    ApplyEnvironment(context, APPLY_PLAIN, 0);
    // The button set is no setting of the record: the bars load it again.
    if (state->shown && instance->hwndFrame) ReloadToolbars(state, instance->hwndFrame);
    BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
    if (Env(context).TabEdit & 1) {
      if (instance->hwndFrame) SendMessageW(instance->hwndFrame, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS, 0);
      BroadcastToEditors(instance, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS);
    }
  }
  if (!wasReady) UnloadToolbarAddin(state);
  return result == IDOK;
}
