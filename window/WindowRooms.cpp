#include "window/WindowRooms.h"

#include "shell/EditorInstance.h"
#include "completion/CompletionHost.h"
#include "outline/OutlineHost.h"
#include "markers/MarkerHost.h"
#include "compare/CompareHost.h"
#include "webpage/WebPageHost.h"
#include "print/PrintWindowHost.h"
#include "window/CommandTable.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "window/DocumentConfig.h"
#include "window/FocusCaret.h"
#include "window/HistoryMenus.h"
#include "window/Ime.h"
#include "window/KeyCommand.h"
#include "window/MenuBar.h"
#include "window/MenuKeys.h"
#include "window/MenuParts.h"
#include "window/PopupMenus.h"
#include "window/RangeEdit.h"
#include "window/TextPaint.h"
#include "window/TextWindowSetup.h"
#include "window/WindowBars.h"
#include "window/WindowLayout.h"
#include "window/WindowMacro.h"
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

namespace {

int NetworkAddinAvailable(EditorInstance* instance) {
  return CheckNetExAvailable(instance) && IsNetworkAddinAvailable(instance) ? 1 : 0;
}

void ReflowForPrinting(EditorInstance* instance) { ReflowWholeDocument(instance); }

void ReenterRangeEdit(EditorInstance* instance, int leave) {
  if (leave) SetRangeEdit(instance, 0);
  else RetakeRangeEdit(instance);
}

void LineNumberWidthForPrinting(EditorInstance* instance) { UpdateLineNumberWidth(instance, 0, 0); }

// The records only look alike: each names the callbacks of its own room.
const CompletionHost kCompletionHost = {
    .keyToCommand = KeyToCommand,
    .commandKeyText = CommandKeyText,
    .cancelSelection = CancelSelectionNow,
    .tagJump = WindowTagJump,
};

const OutlineHost kOutlineHost = {
    .listHost = WindowListHost,
    .relayoutClient = RelayoutClient,
    .keepOrSaveViewConfig = KeepOrSaveViewConfig,
    .holdRangeEdit = HoldRangeEdit,
    .reenterRangeEdit = ReenterRangeEdit,
    .cancelSelection = CancelSelectionNow,
    .applyOutlineOption = ApplyOutlineOption,
};

const MarkerHost kMarkerHost = {
    .cancelSelection = CancelSelectionNow,
    .selectRange = SelectRange,
    .selectionEnds = SelectionEnds,
};

const CompareHost kCompareHost = {
    .executeCommand = ExecuteCommand,
    .drawMenuItem = DrawMenuItem,
    .tagJump = WindowTagJump,
    .forceFreeCursor = ForceFreeCursor,
    .showWindowCaret = ShowWindowCaret,
};

const WebPageHost kWebPageHost = {
    .windowSearch = WindowSearch,
    .findLink = FindLinkAtCursor,
    .reapplyFileTypeConfig = ReapplyFileTypeConfig,
    .openNetworkAddress = OpenWindowNetworkAddress,
    .networkAddinAvailable = NetworkAddinAvailable,
    .startOwnProgram = StartOwnProgram,
    .setModified = SetWindowModified,
    .relayoutClient = RelayoutClient,
};

const PrintWindowHost kPrintHost = {
    .macroRun = WindowMacroRun,
    .reflowWholeDocument = ReflowForPrinting,
    .updateLineNumberWidth = LineNumberWidthForPrinting,
    .updateScrollBars = UpdateScrollBarsAndHBar,
    .beginSnapshot = BeginTextWindowSnapshot,
    .endSnapshot = EndTextWindowSnapshot,
    .paintTextPicture = PaintTextPicture,
    .saveImeState = SaveImeStateAndClose,
    .restoreImeState = RestoreImeState,
};

}  // namespace

void BindWindowRooms(EditorInstance* instance) {
  instance->bars = WindowBarHost();
  instance->completionHost = &kCompletionHost;
  instance->outlineHost = &kOutlineHost;
  instance->markerHost = &kMarkerHost;
  instance->compareHost = &kCompareHost;
  instance->webPageHost = &kWebPageHost;
  instance->printHost = &kPrintHost;
  instance->commands = WindowCommandTable();
}
