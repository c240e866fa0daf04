#include "shell/ProgramHost.h"

#include "app/ApplyOpsFill.h"
#include "app/Bookmarks.h"
#include "app/Document.h"
#include "app/DocumentCommands.h"
#include "app/MacroActions.h"
#include "app/PartOfFileDialog.h"
#include "app/Program.h"
#include "app/Resident.h"
#include "app/StartDocument.h"
#include "shell/EditorInstance.h"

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

}  // namespace

const ProgramHost* EditorProgramHost() {
  static const ProgramHost host = {
      .updateWindowTitle = UpdateWindowTitle,
      .runDocumentCommand = RunDocumentCommand,
      .openCommand = OpenCommand,
      .changeFilePartRange = ChangeFilePartRange,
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
      .editBookmarks = EditBookmarksCommand,
      .closeAndNewDocument = CloseAndNewDocument,
      .residentWindowProc = ResidentWindowProc,
      .signalStartMainLoop = SignalStartMainLoop,
      .checkForcedTermination = CheckForcedTermination,
      .openPathRequest = OpenPathRequest,
      .applyOps = ProgramApplyOps(),
      .isWindowReusable = IsWindowReusable,
      .openOneName = OpenOneName,
      .stepDocumentLoad = StepDocumentLoad,
      .openFilePart = OpenFilePartWhole,
      .macroAction = ProgramMacroAction,
      .writeDocumentCopy = WriteDocumentCopy,
  };
  return &host;
}
