#include "bars/BarMenu.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "platform/Messages.h"
#include "shell/WindowWrappers.h"
#include "platform/CrossProcess.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "bars/FunctionKeyBar.h"
#include "bars/HeadlineBar.h"
#include "bars/SplitWindow.h"
#include "bars/StatusBar.h"
#include "bars/TabBar.h"
#include "shell/TabGroups.h"
#include "shell/DialogRunners.h"

namespace {

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

void Item(HMENU menu, UINT id, const char* text, bool checked = false, bool greyed = false) {
  AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (greyed ? MF_GRAYED : 0), id, text);
}
void Separator(HMENU menu) { AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); }

bool StatusBarOn(EditorInstance* instance) { return Env(instance).StatusBar != 0; }
bool DockedLayout(EditorInstance* instance) {
  return Env(instance).DockingStatusBar && FuncKeyBarShown(instance) && StatusBarOn(instance);
}

void AddBottomBarItems(EditorInstance* instance, HMENU menu) {
  const EnvFields& env = Env(instance);
  Item(menu, BMI_FUNCTION_KEY, "&Function key", env.ShowF != 0);
  Item(menu, BMI_STATUS_BAR, "&Status bar", env.StatusBar != 0);
}

// Docking is offered only while both bars are on.
void AddDocking(EditorInstance* instance, HMENU menu, const char* text) {
  const EnvFields& env = Env(instance);
  Item(menu, BMI_DOCKING, text, env.DockingStatusBar != 0, !(env.ShowF && env.StatusBar));
  Separator(menu);
}

void AddStatusItems(EditorInstance* instance, HMENU menu) {
  const EnvFields& env = Env(instance);
  const int bit = DockedLayout(instance) ? 2 : 1;
  static const char kAccel[] = "1234567890ABCDE";
  for (int part = 1; part < SBI_KINDS; ++part) {
    const int kind = env.StatusBarOrder[part];
    const char* name = StatusBarItemName(kind);
    if (!name) continue;
    char text[64];
    if (part <= 15) snprintf(text, sizeof text, "%s(&%c)", name, kAccel[part - 1]);
    else snprintf(text, sizeof text, "%s", name);
    Item(menu, BMI_STATUS_ITEM_FIRST + part - 1, text, (env.StatusBarOptions[kind] & bit) != 0);
  }
}

void ToggleStatusItem(EditorInstance* instance, int part) {
  EnvFields& env = Env(instance);
  if (part < 1 || part >= SBI_KINDS) return;
  const int kind = env.StatusBarOrder[part];
  if (kind <= 0 || kind >= SBI_KINDS) return;
  const int bit = DockedLayout(instance) ? 2 : 1;
  env.StatusBarOptions[SBI_MESSAGE] = 1;
  env.StatusBarOptions[kind] ^= bit;
  StatusBarOrderToPositions(env.StatusBarOrder, env.StatusBarPosition);
  ApplyEnvironmentChange(instance);
  // The defaults are stored as no layout at all.
  uint8_t options[SBI_KINDS];
  int32_t order[SBI_KINDS];
  DefaultStatusBarItems(options, SBI_KINDS, order);
  if (memcmp(options, env.StatusBarOptions, sizeof options) == 0 && memcmp(order, env.StatusBarOrder, sizeof order) == 0) {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingString(key, "StatusBarInfo", "");
    CloseSettingsKey(key);
  }
}

// The tab's window (tab bar index from the left), or null for an index outside the group.
HWND TabTarget(EditorInstance* instance, int tabIndex) { return TabWindowAtIndex(instance, tabIndex); }

// The folder of the tab's document in the system's file manager: with the file selected
// when it has an extension, else the folder itself. The names go in quoted.
void OpenTabFolder(HWND target) {
  char config[264], path[1100];
  RequestTextViaMapping(target, WMX_QUERY_CONFIGNAME, config, sizeof config);
  char arguments[1200];
  if (static_cast<unsigned char>(config[0]) != NO_ANSWER_MARK0 && config[0] == '.') {
    RequestTextViaMapping(target, WMX_QUERY_FILENAME, path, sizeof path);
    snprintf(arguments, sizeof arguments, "/n,/e,/select,\"%s\"", path);
  } else {
    RequestTextViaMapping(target, WMX_QUERY_FOLDER, path, sizeof path);
    snprintf(arguments, sizeof arguments, "/n,/e,\"%s\"", path);
  }
  if (static_cast<unsigned char>(path[0]) == NO_ANSWER_MARK0) return;
  char windows[MAX_PATH];
  if (!GetWindowsDirectoryA(windows, MAX_PATH)) return;
  char line[MAX_PATH + 1300];
  snprintf(line, sizeof line, "\"%s\\explorer.exe\" %s", windows, arguments);
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  char program[MAX_PATH + 16];
  snprintf(program, sizeof program, "%s\\explorer.exe", windows);
  if (CreateProcessA(program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace

const uint16_t kBarMenuCommands[] = {CMD_MINIMIZE_TAB, CMD_EXIT,         CMD_CLOSE_FILE,       CMD_SEPARATE_TAB,
                                     CMD_CLOSE_OTHER_TABS, CMD_CLOSE_LEFT_TABS, CMD_CLOSE_RIGHT_TABS, CMD_OPEN,
                                     CMD_TAB_MODE, CMD_EDIT_USER_MENU};
const int kBarMenuCommandCount = sizeof kBarMenuCommands / sizeof kBarMenuCommands[0];

namespace {

void RunTabMenuChoice(EditorInstance* instance, UINT id, int tabIndex) {
  HWND target = TabTarget(instance, tabIndex);
  if (!target) return;
  const bool several = OwnTabWindowCount(instance) >= 2;
  switch (id) {
    case BMI_TAB_WINDOW_LIST:
      instance->bars->executeCommand(instance, CMD_WINDOW_LIST);
      return;
    case BMI_TAB_MINIMIZE:
      SendMessageTimeoutW(target, WM_COMMAND, CMD_MINIMIZE_TAB, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
      RefreshTabBar(instance, 0, 0);
      return;
    case BMI_TAB_CLOSE:
      RunCommandIn(target, several ? CMD_EXIT : CMD_CLOSE_FILE, COMMAND_QUEUED);
      return;
    case BMI_TAB_SEPARATE:
      SendTabRequest(instance, target, TABSUPD_SHOWACTIVE, 0);
      RunCommandIn(target, CMD_SEPARATE_TAB, COMMAND_QUEUED);
      return;
    case BMI_TAB_CLOSE_OTHERS:
    case BMI_TAB_CLOSE_LEFT:
    case BMI_TAB_CLOSE_RIGHT: {
      // The settings name no place for the option that would keep the tab where it is: it
      // comes to the front first.
      SendTabRequest(instance, target, TABSUPD_SHOWACTIVE, 0);
      const WPARAM command = id == BMI_TAB_CLOSE_OTHERS ? CMD_CLOSE_OTHER_TABS
                             : id == BMI_TAB_CLOSE_LEFT ? CMD_CLOSE_LEFT_TABS
                                                        : CMD_CLOSE_RIGHT_TABS;
      SendMessageTimeoutW(target, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
      return;
    }
    case BMI_TAB_OPEN:
      SendTabRequest(instance, target, TABSUPD_SHOWACTIVE, 0);
      RunCommandIn(target, CMD_OPEN, COMMAND_QUEUED);
      return;
    case BMI_TAB_EXPLORER:
      OpenTabFolder(target);
      return;
    default:
      return;
  }
}

}  // namespace

void ApplyEnvironmentChange(EditorInstance* instance) {
  SaveApplyBroadcastEnv(instance);
  StatusBarUpdate(instance);
}

HMENU BuildBarMenu(EditorInstance* instance, int kind) {
  const EnvFields& env = Env(instance);
  HMENU menu = nullptr;
  switch (kind) {
    case BAR_MENU_TOOLBAR:
    case BAR_MENU_MENU_BAR:
      menu = CreatePopupMenu();
      if (!menu) return nullptr;
      Item(menu, BMI_TOOLBAR, "&Tool bar", env.Smart != 0);
      Item(menu, BMI_TAB_MODE, "Ta&b mode", (env.TabEdit & 1) != 0);
      if (kind == BAR_MENU_TOOLBAR) {
        Separator(menu);
        Item(menu, BMI_FLOAT, "&Float", env.Float != 0);
        Item(menu, BMI_TOOLBAR_MULTI_LINE, "&Multi line", env.TbFlatFlags[3] != 0, env.Float != 0);
        Separator(menu);
        Item(menu, BMI_TOOLBAR_DETAIL, "&Detail...");
        Item(menu, BMI_TOOLBAR_DESIGN, "De&sign...");
      } else {
        Separator(menu);
        Item(menu, BMI_MENU_BAR_RIGHT_TIP, "&Right tip of menu baru", env.ShowCaps[1] != 0);
        Separator(menu);
        Item(menu, BMI_EDIT_USER_MENU, "Edit user-&menu...");
      }
      return menu;
    case BAR_MENU_TAB_BAR:
      menu = CreatePopupMenu();
      if (!menu) return nullptr;
      Item(menu, BMI_TOOLBAR, "&Tool bar", env.Smart != 0);
      Item(menu, BMI_TAB_MODE, "Ta&b mode", (env.TabEdit & 1) != 0);
      Separator(menu);
      Item(menu, BMI_TAB_BAR_DETAIL, "D&etail...");
      return menu;
    case BAR_MENU_TAB: {
      menu = CreatePopupMenu();
      if (!menu) return nullptr;
      const bool single = OwnTabWindowCount(instance) < 2;
      Item(menu, BMI_TAB_CLOSE, "&Close");
      Item(menu, BMI_TAB_SEPARATE, "Separate/Move(&I)");
      Item(menu, BMI_TAB_MINIMIZE, "&Minimize");
      Separator(menu);
      Item(menu, BMI_TAB_CLOSE_OTHERS, "Close &Other tab", false, single);
      Item(menu, BMI_TAB_CLOSE_LEFT, "Close all &Left tab", false, single);
      Item(menu, BMI_TAB_CLOSE_RIGHT, "Close all &Right tab", false, single);
      Separator(menu);
      Item(menu, BMI_TAB_OPEN, "Ope&n...");
      Item(menu, BMI_TAB_EXPLORER, "E&xplorer");
      Separator(menu);
      Item(menu, BMI_TAB_WINDOW_LIST, "&Windows list...");
      Item(menu, BMI_TAB_BAR_DETAIL, "D&etail...");
      return menu;
    }
    case BAR_MENU_FUNCTION_KEYS:
    case BAR_MENU_STATUS_BAR:
    case BAR_MENU_BOTTOM_BORDER: {
      menu = CreatePopupMenu();
      if (!menu) return nullptr;
      AddBottomBarItems(instance, menu);
      if (kind == BAR_MENU_FUNCTION_KEYS) {
        AddDocking(instance, menu, "&Docking");
        const int count = env.ShowF;
        Item(menu, BMI_KEYS_8, "&8", count == 8);
        Item(menu, BMI_KEYS_10, "&10", count == 10);
        Item(menu, BMI_KEYS_12, "1&2", count != 8 && count != 10);
        Separator(menu);
        Item(menu, BMI_FUNCTION_KEY_DETAIL, "D&etail...");
      } else if (kind == BAR_MENU_STATUS_BAR) {
        AddDocking(instance, menu, "D&ocking");
        AddStatusItems(instance, menu);
        Separator(menu);
        Item(menu, BMI_STATUS_DETAIL, "De&tail...");
      }
      return menu;
    }
    case BAR_MENU_OUTLINE:
    case BAR_MENU_OUTLINE_TITLE:
      return instance->bars->outlinePaneMenu(instance, kind);
    default:
      return nullptr;
  }
}

void RunBarMenuChoice(EditorInstance* instance, int kind, UINT id, int tabIndex) {
  EnvFields& env = Env(instance);
  if (kind == BAR_MENU_TAB && id != BMI_TOOLBAR && id != BMI_TAB_MODE && id != BMI_TAB_BAR_DETAIL) {
    RunTabMenuChoice(instance, id, tabIndex);
    return;
  }
  if (kind == BAR_MENU_OUTLINE || kind == BAR_MENU_OUTLINE_TITLE) {
    if (id) instance->bars->outlinePaneCommand(instance, static_cast<int>(id));
    return;
  }
  switch (id) {
    case BMI_STATUS_DETAIL:
    case BMI_FUNCTION_KEY_DETAIL:
    case BMI_TAB_BAR_DETAIL:
    case BMI_TOOLBAR_DETAIL:
    case BMI_TOOLBAR_DESIGN:
      instance->settingsDoor->openBarDetail(instance, id);
      return;
    case BMI_TOOLBAR:
      env.Smart = env.Smart ? 0 : 1;
      ApplyEnvironmentChange(instance);
      return;
    case BMI_FLOAT:
      env.Float = env.Float ? 0 : 1;
      ApplyEnvironmentChange(instance);
      return;
    case BMI_TOOLBAR_MULTI_LINE:
      if (env.Float) return;
      if (!env.TbFlatFlags[3] &&
          AppMessageBox(instance, instance->hwndFrame, "If multi line enabled, \"Search box\" can not be arranged.\nAre you sure?",
                        nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return;
      env.TbFlatFlags[3] = env.TbFlatFlags[3] ? 0 : 1;
      SaveToolbarEnv(&instance->config);
      ApplyEnvironmentChange(instance);
      return;
    case BMI_MENU_BAR_RIGHT_TIP:
      env.ShowCaps[1] = env.ShowCaps[1] ? 0 : 1;
      ApplyEnvironmentChange(instance);
      return;
    case BMI_EDIT_USER_MENU:
      if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, CMD_EDIT_USER_MENU, COMMAND_QUEUED);
      return;
    case BMI_TAB_MODE:
      if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, CMD_TAB_MODE, COMMAND_NOW);
      return;
    case BMI_FUNCTION_KEY:
      env.ShowF = env.ShowF ? 0 : 12;
      ApplyEnvironmentChange(instance);
      return;
    case BMI_STATUS_BAR:
      env.StatusBar = env.StatusBar ? 0 : 1;
      ApplyEnvironmentChange(instance);
      return;
    case BMI_DOCKING:
      if (!(env.ShowF && env.StatusBar)) return;
      env.DockingStatusBar = env.DockingStatusBar ? 0 : 1;
      ApplyEnvironmentChange(instance);
      return;
    case BMI_KEYS_8:
    case BMI_KEYS_10:
    case BMI_KEYS_12:
      env.ShowF = static_cast<uint16_t>(id == BMI_KEYS_8 ? 8 : id == BMI_KEYS_10 ? 10 : 12);
      ApplyEnvironmentChange(instance);
      return;
    default:
      if (kind == BAR_MENU_STATUS_BAR && id >= BMI_STATUS_ITEM_FIRST && id < BMI_STATUS_ITEM_FIRST + 16)
        ToggleStatusItem(instance, static_cast<int>(id - BMI_STATUS_ITEM_FIRST) + 1);
      return;
  }
}

void BarContextMenu(EditorInstance* instance, int kind, int tabIndex, HWND anchor, UINT alignment) {
  if (!instance || !instance->hwndFrame || instance->client.modalSearch || instance->client.inactive) return;
  // The tab menu waits while a macro runs.
  if (kind == BAR_MENU_TAB && instance->shared.link.helper && instance->shared.link.helper->macroState) return;
  ReclaimFocus(instance);
  HMENU menu = BuildBarMenu(instance, kind);
  if (!menu) return;
  POINT at;
  GetCursorPos(&at);
  UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
  if (anchor) {
    RECT r;
    GetWindowRect(anchor, &r);
    at.x = (alignment & TPM_RIGHTALIGN) ? r.right - 1 : r.left;
    at.y = (alignment & TPM_BOTTOMALIGN) ? r.bottom - 1 : r.top;
    flags |= alignment;
  }
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, flags, at.x, at.y, 0, instance->hwndFrame, nullptr));
  DestroyMenu(menu);
  RunBarMenuChoice(instance, kind, chosen, tabIndex);
}

int RunBarCommand(EditorInstance* instance, uint16_t command) {
  EnvFields& env = Env(instance);
  switch (command) {
    case CMD_STATUS_BAR:
      env.StatusBar = env.StatusBar ? 0 : 1;
      ApplyEnvironmentChange(instance);
      return 1;
    case CMD_FUNCTION_KEY_BAR:
      env.ShowF = env.ShowF ? 0 : 12;
      ApplyEnvironmentChange(instance);
      return 1;
    case CMD_DIVIDE_WINDOW:
      DivideWindowCommand(instance);
      return 1;
    case CMD_DIVIDE_WINDOW_RL:
      DivideWindowRightLeftCommand(instance);
      return 1;
    case CMD_SWITCH_DIVIDED:
      SwitchDividedCommand(instance);
      return 1;
    case CMD_NEXT_EDITOR:
    case CMD_PREVIOUS_EDITOR:
    case CMD_NEXT_EDITOR_MINIMIZE:
    case CMD_PREVIOUS_EDITOR_MINIMIZE:
    case CMD_NEXT_TAB:
    case CMD_PREVIOUS_TAB:
      instance->bars->unrecordCommand(instance);
      if (!SwitchEditorWindow(instance, command, 0)) instance->macroRun.lastResult = 0;
      return 1;
    case CMD_HEADLINE_BAR:
      ToggleHeadlineBar(instance);
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}

void BarCommandTip(EditorInstance* instance, int command, char* out, int size) {
  const char* name = CommandNameText(instance->shared.link.helper, command, 0);
  char key[128];
  if (instance->bars->commandKeyText(instance, command, key, sizeof key)) snprintf(out, static_cast<size_t>(size), "%s %s", name, key);
  else snprintf(out, static_cast<size_t>(size), "%s", name);
}
