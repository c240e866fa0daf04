/*
 * Fills a constant table of function pointers through which an editor window opens settings
 * dialogs or applies settings without including their headers. Nearly every slot follows one path:
 * look up the window's context with ContextOfInstance, pick an owner window, call the dialog and
 * pass its result back as an int. The table holds no window state, so windows can share it; the
 * instance arrives as an argument. Choosing a macro file takes more steps, because its result
 * depends on the current directory of the process.
 */
#include "dialogs/SettingsDoor.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "platform/WideApi.h"
#include "search/GrepStrings.h"
#include "bars/BarMenu.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/BarDetailDialogs.h"
#include "dialogs/CharCodeDialog.h"
#include "dialogs/ConfigDetailDialogs.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/KeyAssignDialog.h"
#include "dialogs/MacroRegistration.h"
#include "dialogs/MenuEditDialog.h"
#include "dialogs/SettingsBackup.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsFileDialog.h"
#include "dialogs/TabModeDialog.h"
#include "dialogs/ToolbarCustomize.h"

namespace {

// The top window owns the dialogs where there is one, else the frame.
HWND Owner(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

int OpenEnvironment(EditorInstance* instance, HWND owner, int page, uint64_t hostValue) {
  return OpenEnvironmentDialog(ContextOfInstance(instance), owner, page, hostValue);
}

// The two constants are declared in different layers; a renumbered page stops the build here and
// does not open the wrong page.
static_assert(CONFIG_PAGE_TAB == SETTINGS_DOOR_CONFIG_TAB_PAGE, "the windows open the Tab page by this number");

int OpenConfig(EditorInstance* instance, HWND owner, int page) {
  return OpenConfigDialog(ContextOfInstance(instance), owner, page);
}

void OpenGrepSettings(EditorInstance* instance, HWND owner, int page) {
  SettingsContext* context = ContextOfInstance(instance);
  // Two page values are not environment pages as they stand: the limit opens a small dialog of its
  // own, and detection is translated to ENV_PAGE_ENCODE1. Other values pass through unchanged.
  if (page == GREP_ENVIRONMENT_LIMIT) {
    // This dialog runs outside the paged environment dialog, so its result has to be saved,
    // applied and broadcast here, and just after OK.
    if (OpenGrepLimitDialog(context, owner) == IDOK) SaveApplyBroadcastEnvNow(context);
    return;
  }
  OpenEnvironmentDialog(context, owner, page == GREP_ENVIRONMENT_DETECTION ? ENV_PAGE_ENCODE1 : page, 0);
}

int OpenBarDetail(EditorInstance* instance, int menuItem) {
  SettingsContext* context = ContextOfInstance(instance);
  HWND owner = Owner(instance);
  // The detail and design items of the toolbar share one dialog and differ in the last argument, 0
  // or 1. An unknown item opens nothing and gives 0.
  switch (menuItem) {
    case BMI_STATUS_DETAIL: return static_cast<int>(OpenStatusBarDetail(context, owner, 1));
    case BMI_FUNCTION_KEY_DETAIL: return static_cast<int>(OpenFunctionKeyDetail(context, owner, 1));
    case BMI_TAB_BAR_DETAIL: return OpenTabModeDialog(context, owner);
    case BMI_TOOLBAR_DETAIL: return OpenToolbarCustomize(context, owner, 0);
    case BMI_TOOLBAR_DESIGN: return OpenToolbarCustomize(context, owner, 1);
    case BMI_TSV_DETAIL: return static_cast<int>(OpenTsvCsvDetailDialog(context, owner));
    case BMI_RULER_DETAIL: return static_cast<int>(OpenRulerDetailDialog(context, owner));
    default: return 0;
  }
}

int EncodingAutoSense(EditorInstance* instance, HWND owner) {
  return static_cast<int>(EncodingAutoSenseDialog(ContextOfInstance(instance), owner));
}

// The dialog names the file relative to the macro folder, where it lists them; the run
// wants the full path. Load record and Save record do their work in the dialog.
int ChooseMacroFile(EditorInstance* instance, int mode, char* path260) {
  // Emptied first, so each return of 0 below leaves the caller an empty string.
  path260[0] = 0;
  SettingsContext* context = ContextOfInstance(instance);
  if (!context) return 0;
  context->settingsFileMode = mode;
  // The mode has to be in the context before the run. Cancel gives 2, so the test is for exactly
  // 1.
  if (RunSettingsFileDialog(context, Owner(instance)) != 1 || !context->settingsFileName[0]) return 0;
  char saved[1040] = "";
  // The dialog has put its own directory change back by now, so the macro folder is made current
  // once more for the relative name to resolve against, and the earlier folder is then restored.
  GetCurrentDirectoryText(sizeof saved, saved);
  ChangeDirToMacroFolder(&instance->config);
  char full[1040];
  if (!GetFullPathNameText(context->settingsFileName, sizeof full, full, nullptr))
    lstrcpynA(full, context->settingsFileName, sizeof full);
  if (saved[0]) SetCurrentDirectoryText(saved);
  // The caller's buffer takes 259 characters and the terminator. A path of 260 is refused, as a
  // cut one would name another file.
  if (strlen(full) >= 260) return 0;
  lstrcpynA(path260, full, 260);
  // 1 tells the caller that a macro is to be run, 2 that the work is already done.
  return mode == SETTINGS_FILE_EXECUTE_MACRO ? 1 : 2;
}

// 1 means the command was handled here, whatever its dialog returned; COMMAND_NOT_MINE leaves the
// command to the caller.
int RunCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_KEY_ASSIGN:
      RunKeyAssignDialog(instance);
      return 1;
    case CMD_BACKUP_ENVIRONMENT:
      BackupRestoreEnvironment(instance);
      return 1;
    case CMD_EDIT_USER_MENU:
      RunMenuEditDialog(instance);
      return 1;
    case CMD_WEB_DETAIL:
      // The network add-in's options: beside the window from the Web menu, modal otherwise.
      OpenNetExplorerDetailModeless(ContextOfInstance(instance), Owner(instance));
      return 1;
    case CMD_NETWORK_SETTINGS:
      OpenNetExplorerDetailDialog(ContextOfInstance(instance), Owner(instance));
      return 1;
    case CMD_SHOW_CHARACTER_CODE:
      // A click on the status bar's code field places the dialog at the mouse.
      ShowCharCodeCommand(ContextOfInstance(instance), instance->statusBar.clickHandling);
      return 1;
    case CMD_REGISTER_MACRO:
      MacroRegistrationDialog(ContextOfInstance(instance));
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}

void ApplyWindowEnvironment(EditorInstance* instance, int mode, int suppress) {
  ApplyEnvironment(ContextOfInstance(instance), mode, suppress);
}

void ApplyWindowViewConfig(EditorInstance* instance, int fontsChanged) {
  // Whether the fonts differ is the stored values' to say, as read.
  SettingsContext* context = ContextOfInstance(instance);
  // Has to come before the apply, which compares the live record with the values noted in the
  // context.
  if (!fontsChanged) NoteViewFontApplied(context);
  ApplyViewConfig(context, 0, 0, 0, 0);
}

const SettingsDoor kDoor = {
    .openEnvironment = OpenEnvironment,
    .openConfig = OpenConfig,
    .openGrepSettings = OpenGrepSettings,
    .openBarDetail = OpenBarDetail,
    .encodingAutoSense = EncodingAutoSense,
    .chooseMacroFile = ChooseMacroFile,
    .runCommand = RunCommand,
    .applyEnvironment = ApplyWindowEnvironment,
    .applyViewConfig = ApplyWindowViewConfig,
};

}  // namespace

const SettingsDoor* SettingsDialogsDoor() { return &kDoor; }
