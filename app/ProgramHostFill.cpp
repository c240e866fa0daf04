#include "app/ProgramHost.h"

#include "app/Document.h"
#include "app/DocumentCommands.h"
#include "app/EditHostFill.h"
#include "app/ListHostFill.h"
#include "app/MacroHostFill.h"
#include "app/Program.h"
#include "app/RunHostFill.h"
#include "app/SearchHostFill.h"
#include "app/StartDocument.h"
#include "app/WindowView.h"

const ProgramHost* EditorProgramHost() {
  static const ProgramHost host = {
      CloseEditorWindow,
      RunDocumentCommand,
      DropFiles,
      DropFilesFromMapping,
      CheckFileChangedOutside,
      FreeStartDocument,
      EditingPart,
      SyncEditState,
      FinishEditRelayout,
      OpenWindowUndo,
      CloseWindowUndo,
      OpenWindowView,
      CloseWindowView,
      SizeWindowView,
      WindowViewConfigChanged,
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
  };
  return &host;
}
