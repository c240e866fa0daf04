/*
 * Fills the table of function pointers through which the bar code calls back into the window, and
 * hands out one shared copy of it. Many slots take a window function directly; where a call needs
 * a null check, fixed arguments or a choice between two functions, a small adapter here stands in
 * the slot. The adapters keep nothing between calls and get the instance as an argument, which
 * lets a single table serve every window.
 */
#include "window/WindowBars.h"

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "markers/ColourMarkers.h"
#include "completion/Completion.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "compare/FileCompare.h"
#include "window/IconWorker.h"
#include "window/KeyDispatch.h"
#include "window/MenuKeys.h"
#include "window/MenuParts.h"
#include "outline/OutlinePane.h"
#include "window/TabCommands.h"
#include "window/TextPaint.h"
#include "window/WindowLayout.h"
#include "window/WindowMacro.h"
#include "compare/WindowPick.h"
#include "window/WindowParts.h"
#include "window/WindowView.h"
#include "search/GrepProgress.h"
#include "bars/StatusBar.h"
#include "shell/ProgramHost.h"

namespace {

void RefreshDocumentIcon(EditorInstance* instance) { SetWindowDocumentIcon(instance, RequestDocumentIcon(instance)); }

// Three answers: the headline's text, an empty string when the pane's list is valid but gives no
// headline, and null when there is no pane or its list is not valid.
const char* CaretHeadline(EditorInstance* instance) {
  const char* text = OutlineHeadlineText(instance);
  if (text && text[0]) return text;
  const OUTLINE_PANE* pane = instance->outlinePane;
  return pane && pane->listValid ? "" : nullptr;
}

// The expand-at-show option is switched on the instance and so works without a pane; any other
// command is dropped when no pane exists.
void RunOutlinePaneCommand(EditorInstance* instance, int command) {
  if (command == OPC_EXPAND_AT_SHOW) ToggleOutlineExpandAtShow(instance);
  else if (instance->outlinePane) OutlinePaneCommand(instance->outlinePane, command);
}

// The status text of the last run: the lines another process sent with the summary the
// bar shows, else what the window's grep state kept of its own run.
void LastGrepStatus(EditorInstance* instance) {
  if (GREP_STATE* grep = WindowGrep(instance)) ShowLastGrepStatus(grep, PaneStatusText(instance));
}

// A hidden pane is left as it is, so its list may be behind the text until something else
// refreshes it.
void RefreshVisibleOutline(EditorInstance* instance) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (p && p->window && IsWindowVisible(p->window)) RefreshOutline(p, 1, 1);
}

}  // namespace

static void ToolbarBoxCompletion(EditorInstance* instance, HWND combo, int attach) {
  if (attach) AttachBoxCompletion(instance, combo, 0, 1);
  else CloseBoxCompletion(combo);
}

// Slots are only assigned, not cleared first: the caller passes a zeroed record, as WindowBarHost
// does.
void FillBarHost(BarHost* host) {
  host->executeCommand = ExecuteCommand;
  host->keyToCommand = KeyToCommand;
  host->commandKeyText = CommandKeyText;
  host->unrecordCommand = Unrecord;
  host->macroRunning = MacroRunsHere;
  host->macroRun = WindowMacroRun;
  host->canPasteText = CanPasteText;
  host->scrollLinked = IsScrollLinked;
  host->cancelSelection = CancelSelectionNow;
  host->showSelectionChange = ShowSelectionChange;
  host->windowSearch = WindowSearch;
  host->sizeWindowView = SizeWindowView;
  host->applyViewFontSize = ApplyViewFontSize;
  host->relayoutClient = RelayoutClient;
  host->updateLineNumberMargin = UpdateLineNumberMargin;
  host->keepOrSaveViewConfig = KeepOrSaveViewConfig;
  host->refreshDocumentIcon = RefreshDocumentIcon;
  host->textBackgroundColor = TextBackgroundColor;
  host->paintTextAtPlace = PaintTextAtPlace;
  host->paintTextPicture = PaintTextPicture;
  host->outlinePaneMenu = BuildOutlinePaneMenu;
  host->outlinePaneCommand = RunOutlinePaneCommand;
  host->outlineHeadline = CaretHeadline;
  host->refreshVisibleOutline = RefreshVisibleOutline;
  host->separateTab = SeparateTab;
  host->compareResultShown = IsCompareResultShown;
  host->closeCompareDisplay = CloseCompareDisplay;
  host->goColorMarker = GoColorMarker;
  host->showLastGrepStatus = LastGrepStatus;
  host->boxCompletion = ToolbarBoxCompletion;
}

// The static is built once, on the first call, and lives until the process ends, so the pointer
// may be kept.
const BarHost* WindowBarHost() {
  static const BarHost host = [] {
    BarHost filled = {};
    FillBarHost(&filled);
    return filled;
  }();
  return &host;
}
