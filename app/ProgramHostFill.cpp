#include "shell/ProgramHost.h"

#include "app/Bookmarks.h"
#include "app/Document.h"
#include "app/DocumentCommands.h"
#include "app/DropHostFill.h"
#include "app/EditHostFill.h"
#include "app/ListHostFill.h"
#include "app/MacroHostFill.h"
#include "app/Program.h"
#include "app/Resident.h"
#include "app/RunHostFill.h"
#include "app/SearchHostFill.h"
#include "app/StartDocument.h"
#include "app/WindowView.h"
#include "app/ApplyOpsFill.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/SettingsContext.h"

namespace {

// The resident window shows itself while its dialog is up, as around its other dialogs.
int AddHistoryBookmark(EditorInstance* instance, const char* path, const char* name) {
  const bool resident = instance->fResident && !instance->fCommonFrame;
  if (resident) SetResidentModal(instance, 1);
  const int added = AddBookmarkCommand(instance, path, name);
  if (resident) SetResidentModal(instance, 0);
  return added;
}

int OpenWindowEnvironmentDialog(EditorInstance* instance, HWND owner, int page, uint64_t hostValue) {
  return OpenEnvironmentDialog(ContextOfInstance(instance), owner, page, hostValue);
}

}  // namespace

const ProgramHost* EditorProgramHost() {
  static const ProgramHost host = {
      CloseEditorWindow,
      RunDocumentCommand,
      OpenCommand,
      DropFiles,
      DropFilesFromMapping,
      CheckFileChangedOutside,
      ReloadCommand,
      UpdateWindowTitle,
      OpenWebPage,
      FreeStartDocument,
      ApplyDropMode,
      EditingPart,
      SyncEditState,
      FinishEditRelayout,
      OpenWindowUndo,
      CloseWindowUndo,
      OpenWindowView,
      CloseWindowView,
      SizeWindowView,
      WindowViewConfigChanged,
      ApplyViewFontSize,
      WindowSearch,
      WindowGrep,
      WindowTagJump,
      RunGrepCommandText,
      RunStartupGrep,
      WindowListHost,
      FillMacroHost,
      SignalStartMainLoop,
      CheckForcedTermination,
      RunStartupRequest,
      RunAutoSave,
      RunProgramCommand,
      ResidentWindowProc,
      AddHistoryBookmark,
      ApplyWindowEnvironment,
      ProgramApplyOps(),
      OpenWindowEnvironmentDialog,
  };
  return &host;
}
