#include "window/DispatchKeys.h"

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowWrappers.h"
#include "shell/KeyMacroRecord.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "search/SearchState.h"
#include "edit/CaretPlace.h"
#include "compare/WindowPick.h"
#include "window/Dispatch.h"
#include "compare/FileCompare.h"
#include "window/PopupMenus.h"
#include "webpage/WebPage.h"
#include "window/WindowLayout.h"
#include "bars/SplitWindow.h"

namespace {

constexpr int kNoWrapColumn = 4000;
constexpr uint16_t kFunctionKeyBarShown = 12;   // "ShowF": the bar with twelve keys

void SwitchEnvironment(EditorInstance* instance, uint16_t command) {
  Unrecord(instance);
  EnvFields& env = instance->config.live.fields.env;
  switch (command) {
    case CMD_TOOLBAR:
      env.Smart = env.Smart ? 0 : 1;
      break;
    case CMD_STATUS_BAR:
      // A browsed page lays its bars out for the page while the add-in's option is on:
      // the status bar keeps its place there.
      if (StatusBarHeldByWebPage(instance)) {
        instance->macroRun.lastResult = 0;
        return;
      }
      env.StatusBar = env.StatusBar ? 0 : 1;
      break;
    default:
      env.ShowF = env.ShowF ? 0 : kFunctionKeyBarShown;
      break;
  }
  SaveApplyBroadcastEnv(instance);
}

// 380 the wrap column follows the window width, 381 the configured column, 382 no wrap.
void SetWrapColumnMode(EditorInstance* instance, uint16_t command) {
  Unrecord(instance);
  ConfigFields& c = instance->config.live.fields.config;
  if (IsTsvMode(&instance->config)) {
    ShowMessageEx(instance, "When TSV mode, column is ignored.", nullptr, MB_ICONERROR);
    instance->macroRun.lastResult = 0;
    return;
  }
  const uint8_t mode = command == CMD_COLUMN_WINDOW_WIDTH ? 1 : command == CMD_COLUMN_FIX ? 0 : 2;
  if (mode != c.AutoAdjustOrikaeshi) {
    const int before = c.EffectiveWrapColumn;
    c.AutoAdjustOrikaeshi = mode;
    if (mode == 1) {
      UpdateLineNumberWidth(instance, 0, 0);
    } else {
      c.WrapColumn = mode == 2 ? kNoWrapColumn : c.more.ConfiguredWrapColumn;
      EffectiveWrapColumn(&instance->config, 0);
    }
    if (c.EffectiveWrapColumn != before) {
      ReflowWholeDocument(instance);
      RefreshSplitViews(instance);
      UpdateScrollBarsAndHBar(instance);
    }
  }
  CopySettingsRecord(&instance->config.live, &instance->config.snapshot, &instance->config);
}

// Command 107: the chosen window comes to the front.
void WindowListDialog(EditorInstance* instance) {
  HWND chosen = RunWindowPickDialog(instance, PICK_DIALOG_WINDOW_LIST, PICK_WINDOW_LIST);
  if (!chosen || chosen == instance->hwndFrame) return;
  HWND top = GetAncestor(chosen, GA_ROOT);
  if (top && IsIconic(top)) PostMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
  else ActivateEditorWindow(instance, chosen, nullptr);
}

void FullScreen(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (!top) return;
  if (IsTabbedWindow(instance) && top != instance->hwndFrame) {
    RunCommandIn(top, CMD_FULL_SCREEN, COMMAND_NOW);
    return;
  }
  if (IsZoomedOverWorkArea(top)) {
    SendMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
    return;
  }
  if (IsZoomed(top)) SendMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
  // Maximised without caption and sizing frame over the monitor: the system (and a window
  // manager) then knows the window as full screen and leaves it there.
  SetFullScreenStyle(top, true, false);
  EnvFields& env = instance->config.live.fields.env;
  env.SuperMax = 1;
  SendMessageW(top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  env.SuperMax = 0;
  if (!IsZoomed(top)) SetFullScreenStyle(top, false, true);
}

// Other > Environment...: while the window's find or replace dialog holds the window, only
// that dialog's own link opens the settings (it asks the program directly).
void EnvironmentCommand(EditorInstance* instance) {
  if (instance->search && instance->search->dialogLoop) return;
  instance->settingsDoor->openEnvironment(instance, instance->hwndFrame, -1, 0);
}

// Other > Key assignment..., the menu editing and the settings backup: dialogs of the
// settings layer.
int SettingsFilesCommand(EditorInstance* instance, uint16_t command) {
  Unrecord(instance);
  instance->settingsDoor->runCommand(instance, command);
  return 1;
}

// Clear history...: the environment dialog at its Privacy page, whose buttons delete at once.
void ClearHistoryCommand(EditorInstance* instance) {
  constexpr int kPrivacyPage = 44;
  if (instance->search && instance->search->dialogLoop) return;
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  instance->settingsDoor->openEnvironment(instance, top, kPrivacyPage, 0);
}

// Other > Configure for each file type...: the dialog for the document's type, where it was
// left last time.
void FileTypeConfigCommand(EditorInstance* instance) {
  if (instance->search && instance->search->dialogLoop) return;
  instance->settingsDoor->openConfig(instance, instance->hwndFrame, -1);
}

}  // namespace

int RunKeyMenuCommand(EditorInstance* instance, uint16_t command) {
  if (RunLinkCommand(instance, command)) return 1;
  switch (command) {
    case CMD_TOOLBAR:
    case CMD_STATUS_BAR:
    case CMD_FUNCTION_KEY_BAR:
      SwitchEnvironment(instance, command);
      return 1;
    case CMD_COLUMN_WINDOW_WIDTH:
    case CMD_COLUMN_FIX:
    case CMD_COLUMN_MAX:
      SetWrapColumnMode(instance, command);
      return 1;
    case CMD_FULL_SCREEN:
      FullScreen(instance);
      return 1;
    case CMD_SCROLL_LINK:
      ScrollLinkCommand(instance, 0);
      return 1;
    case CMD_COMPARE_FILE:
      CompareFileCommand(instance);
      return 1;
    case CMD_WINDOW_LIST:
      WindowListDialog(instance);
      return 1;
    case CMD_ENVIRONMENT:
      EnvironmentCommand(instance);
      return 1;
    case CMD_KEY_ASSIGN:
    case CMD_BACKUP_ENVIRONMENT:
    case CMD_EDIT_USER_MENU:
      return SettingsFilesCommand(instance, command);
    case CMD_CLEAR_HISTORY:
      ClearHistoryCommand(instance);
      return 1;
    case CMD_FILETYPE_CONFIG:
      FileTypeConfigCommand(instance);
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}
