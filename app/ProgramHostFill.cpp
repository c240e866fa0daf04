#include "shell/ProgramHost.h"
#include "search/GrepStrings.h"

#include "app/Bookmarks.h"
#include "app/Document.h"
#include "app/MacroActions.h"
#include "app/DocumentCommands.h"
#include "app/Program.h"
#include "app/Resident.h"
#include "app/StartDocument.h"
#include "app/ApplyOpsFill.h"
#include "bars/BarMenu.h"
#include "dialogs/BarDetailDialogs.h"
#include "dialogs/ConfigDetailDialogs.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/KeyAssignDialog.h"
#include "dialogs/MenuEditDialog.h"
#include "dialogs/SettingsBackup.h"
#include "dialogs/TabModeDialog.h"
#include "dialogs/ToolbarCustomize.h"
#include "config/CommandNumbers.h"
#include "dialogs/SettingsContext.h"
#include "text/MarkerWalk.h"
#include "markers/ColourMarkers.h"

namespace {

// The resident window shows itself while its dialog is up, as around its other dialogs.
int AddHistoryBookmark(EditorInstance* instance, const char* path, const char* name) {
  const bool resident = instance->fResident && !instance->fCommonFrame;
  if (resident) SetResidentModal(instance, 1);
  const int added = AddBookmarkCommand(instance, path, name);
  if (resident) SetResidentModal(instance, 0);
  return added;
}

bool AutoSave(EditorInstance* instance, int what) {
  switch (what) {
    case AUTO_SAVE_REQUEST:
      ScheduleAutoSave(instance);
      return false;
    case AUTO_SAVE_IF_REQUESTED:
      return AutoSaveMessage(instance);
    default:
      return AutoSaveNow(instance);
  }
}

int OpenWindowEnvironmentDialog(EditorInstance* instance, HWND owner, int page, uint64_t hostValue) {
  return OpenEnvironmentDialog(ContextOfInstance(instance), owner, page, hostValue);
}

void ColorMarkerSettingsDialog(EditorInstance* instance) {
  ColorMarkerCommand(instance, CMD_COLOR_MARKER_DETAIL, 1, MARKER_LAYER_TEMPORARY, 1, nullptr);
}

int OpenWindowConfigDialog(EditorInstance* instance, HWND owner, int page) {
  return OpenConfigDialog(ContextOfInstance(instance), owner, page);
}

int OpenEncodingAutoSense(EditorInstance* instance, HWND owner) {
  return static_cast<int>(EncodingAutoSenseDialog(ContextOfInstance(instance), owner));
}

void OpenGrepEnvironment(EditorInstance* instance, HWND owner, int page) {
  SettingsContext* context = ContextOfInstance(instance);
  if (page == GREP_ENVIRONMENT_LIMIT) {
    if (OpenGrepLimitDialog(context, owner) == IDOK) SaveApplyBroadcastEnvNow(context);
    return;
  }
  OpenEnvironmentDialog(context, owner, page == GREP_ENVIRONMENT_DETECTION ? ENV_PAGE_ENCODE1 : page, 0);
}

int RunSettingsFilesCommand(EditorInstance* instance, uint16_t command) {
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
    case CMD_NETWORK_SETTINGS: {
      // The network add-in's options: beside the window from the Web menu, modal otherwise.
      HWND owner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
      if (command == CMD_WEB_DETAIL) OpenNetExplorerDetailModeless(ContextOfInstance(instance), owner);
      else OpenNetExplorerDetailDialog(ContextOfInstance(instance), owner);
      return 1;
    }
    default:
      return 0;
  }
}

int OpenBarDetail(EditorInstance* instance, int menuItem) {
  SettingsContext* context = ContextOfInstance(instance);
  HWND owner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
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

}  // namespace

const ProgramHost* EditorProgramHost() {
  static const ProgramHost host = {
      .updateWindowTitle = UpdateWindowTitle,
      .runDocumentCommand = RunDocumentCommand,
      .openCommand = OpenCommand,
      .openCommandLine = BuildEditorCommandLine,
      .openNamedFile = OpenNamedFile,
      .openDocumentInWindow = OpenDocumentInWindow,
      .lastDocumentLoad = LastDocumentLoad,
      .freeStartDocument = FreeStartDocument,
      .openWebPage = OpenWebPage,
      .reloadCommand = ReloadCommand,
      .checkFileChangedOutside = CheckFileChangedOutside,
      .saveDocument = SaveDocument,
      .saveDocumentAs = SaveDocumentAs,
      .renameDocumentFile = RenameDocumentFile,
      .queryCloseDocument = QueryCloseDocument,
      .closeEditorWindow = CloseEditorWindow,
      .clearDocumentView = ClearDocumentView,
      .findWindowWithDocument = FindWindowWithDocument,
      .dropFiles = DropFiles,
      .dropText = DropText,
      .dropFilesFromMapping = DropFilesFromMapping,
      .autoSave = AutoSave,
      .addBookmark = AddHistoryBookmark,
      .closeAndNewDocument = CloseAndNewDocument,
      .residentWindowProc = ResidentWindowProc,
      .signalStartMainLoop = SignalStartMainLoop,
      .checkForcedTermination = CheckForcedTermination,
      .openPathRequest = OpenPathRequest,
      .applyEnvironment = ApplyWindowEnvironment,
      .applyViewConfig = ApplyWindowViewConfig,
      .applyOps = ProgramApplyOps(),
      .isWindowReusable = IsWindowReusable,
      .openOneName = OpenOneName,
      .stepDocumentLoad = StepDocumentLoad,
      .openFilePart = OpenFilePartWhole,
      .openEnvironmentDialog = OpenWindowEnvironmentDialog,
      .grepEnvironment = OpenGrepEnvironment,
      .runSettingsFilesCommand = RunSettingsFilesCommand,
      .colorMarkerSettings = ColorMarkerSettingsDialog,
      .macroAction = ProgramMacroAction,
      .openBarDetail = OpenBarDetail,
      .openConfigDialog = OpenWindowConfigDialog,
      .chooseMacroFile = ChooseMacroFileDialog,
      .writeDocumentCopy = WriteDocumentCopy,
      .encodingAutoSenseDialog = OpenEncodingAutoSense,
  };
  return &host;
}
