#include "app/ApplyOpsFill.h"

#include <string.h>

#include "app/ClipHistoryWatch.h"
#include "app/Document.h"
#include "window/WindowView.h"
#include "config/SettingsAccessors.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/SettingsContext.h"
#include "draw/CaretRows.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/TextRenderer.h"
#include "draw/ViewScroll.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "edit/Reflow.h"
#include "edit/Undo.h"
#include "files/EncodingKinds.h"
#include "regex/RegexBind.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/RecentFiles.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "text/Rows.h"
#include "bars/FunctionKeyBar.h"
#include "bars/HeadlineBar.h"
#include "window/HistoryMenus.h"
#include "window/IconWorker.h"
#include "window/MenuParts.h"
#include "outline/OutlinePane.h"
#include "bars/SplitWindow.h"
#include "bars/StatusBar.h"
#include "bars/TabBar.h"
#include "window/TabMode.h"
#include "window/TabSwitch.h"
#include "window/ViewScrolling.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"
#include "window/WindowParts.h"
#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"

namespace {

constexpr int kUserStartup = 3;      // CreateProgramShortcut kinds
constexpr int kCommonStartup = 4;

HWND ResidentWindow(EditorInstance* instance) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  HWND window = helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow)) : nullptr;
  return window && IsWindow(window) ? window : nullptr;
}

int EncodingKindOf(EditorInstance* instance) { return instance->doc.text.encoding & 0x3F; }

// --- the environment ---------------------------------------------------------------------
void ClearEventMacroCache(EditorInstance* instance) {
  if (TarnwickShareMem2ex* shared = instance->shared.link.view) shared->eventMacroFlagCached = 0;
}

void StartResident(EditorInstance* instance) {
  if (HWND resident = ResidentWindow(instance)) PostMessageW(resident, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_LEAVERESIDENT, 0);
  else EnsureResidentProcess(instance, 0);
  CreateProgramShortcut(kUserStartup, 1);
}

void StopResident(EditorInstance* instance) {
  if (HWND resident = ResidentWindow(instance)) PostMessageW(resident, WM_CLOSE, 0, 0);
  CreateProgramShortcut(kCommonStartup, 0);
  CreateProgramShortcut(kUserStartup, 0);
}

void DropRecentFileCaches(EditorInstance* instance) {
  WCHAR folder[MAX_PATH] = L"";
  SwapFileFolder(static_cast<uint32_t>(instance->config.live.fields.env.SpecialFlags), folder);
  char narrow[MAX_PATH * 2] = "";
  WideCharToMultiByte(CP_ACP, 0, folder, -1, narrow, sizeof narrow, nullptr, nullptr);
  DeleteLeftoverSwapFiles(&instance->shared.link, narrow);
}

void ReadOpenFilter(EditorInstance* instance) {
  if (TarnwickSharedMem* helper = instance->shared.link.helper) ReadOpenFilterSpec(&instance->config, helper->openFilterSpec);
}

void RegexLibraryChanged(EditorInstance* instance) {
  InvalidateHighlightState(&instance->doc.text);
  FreeCompiledPatterns(&instance->config.live, &instance->config.host);
  if (instance->search) UnbindRegexLibrary(&instance->search->library);
}

int ApplyToolbar(EditorInstance* instance, int, int) {
  ApplyToolbarEnvironment(instance);   // the set again, and the frame laid out
  return 0;
}

// A standing bar is made again with the new fonts (its texts only in the group's front
// window); a bar tab mode has just asked for is made.
void RecreateTabBar(EditorInstance* instance) {
  RecreateViewFonts(&instance->fontSet, EncodingKindOf(instance));
  if (instance->tabBar.control) RecreateTabBarForFont(instance);
  else CreateTabBar(instance, 1);
  RelayoutClient(instance, 0);
}

int RebuildBottomBars(EditorInstance* instance, int force) {
  return RebuildStatusAndFunctionBars(ContextOfInstance(instance), force);
}

void RecreateOutline(EditorInstance* instance) {
  OUTLINE_PANE* pane = instance->outlinePane;
  if (!pane || !pane->window || !instance->hwndFrame) return;
  DestroyOutlinePane(pane);
  CreateOutlinePane(pane, instance->hwndFrame);
  RefreshOutline(pane, 1, 0);
}

void RelayoutCaretAndFrame(EditorInstance* instance) {
  if (instance->caret.text) RelayoutCaretAfterResize(&instance->caret);
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// The text window's scroll bars as the settings now say. They are placed when the text
// window is sized: a bar switched on or off leaves that size as it was, so they are placed
// here, and the view measured again inside them.
void PlaceBars(EditorInstance* instance) {
  HWND text = instance->hwndClient;
  if (!text) return;
  PlaceScrollBarControls(instance);
  RECT area = {};
  GetClientRect(text, &area);
  SizeWindowView(instance, area.right, area.bottom);
  UpdateScrollBars(&instance->view);
  InvalidateRect(text, nullptr, FALSE);
}

// Whether the bars the text window has are the ones the settings ask for.
bool BarsAsSet(EditorInstance* instance) {
  const bool horizontal = IsHorzScrollBarShown(&instance->config.live) != 0;
  const bool vertical = instance->config.live.fields.env.VertScroll != 0;
  return (instance->view.horizontalBar != nullptr) == horizontal && (instance->view.verticalBar != nullptr) == vertical;
}

void Relayout(EditorInstance* instance) {
  RelayoutClient(instance, 0);
  if (!BarsAsSet(instance)) PlaceBars(instance);
}

void LayoutFuncKeys(EditorInstance* instance) {
  LayoutFuncKeyBar(instance);
  if (instance->hwndFrame) InvalidateRect(instance->hwndFrame, nullptr, FALSE);
}

void InvalidateFrame(EditorInstance* instance) {
  if (instance->hwndFrame) InvalidateRect(instance->hwndFrame, nullptr, FALSE);
}

void RelayoutCaret(EditorInstance* instance) {
  if (instance->caret.text) RelayoutCaretAfterResize(&instance->caret);
}

void ReflowDocument(EditorInstance* instance) {
  ReflowWholeDocument(instance);
  UpdateScrollBarsAndHBar(instance);
}

void MoveCaretToItsColumn(EditorInstance* instance) {
  TextView* caret = &instance->caret;
  if (!caret->text) return;
  MoveCaretToColumn(caret, caret->nRow, caret->nDispCol, 0);
}

void ReloadMenu(EditorInstance* instance) { LoadMainMenu(instance, 0); }

void DeleteClipHistory(EditorInstance*) { DeleteClipHistFiles(); }

void UpdateTitle(EditorInstance* instance) {
  if (instance->program && instance->program->updateWindowTitle) instance->program->updateWindowTitle(instance);
}

void HistoryMenus(EditorInstance* instance) { RebuildHistoryMenus(instance, 0, 0); }

void RedrawFrame(EditorInstance* instance) {
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void UpdateFontCodePage(EditorInstance* instance) {
  if (instance->fontSet.viewFont) ResolveFontCodePage(&instance->fontSet, instance->fontSet.viewFont, 1, nullptr);
  UpdateDrawFlags(&instance->view);
}

void SwitchDropTarget(EditorInstance* instance, int) {
  // The drop option is the live record's: the old way goes, the option's comes.
  ApplyDropMode(instance, 0);
  ApplyDropMode(instance, 1);
}

void UpdateIcon(EditorInstance* instance) {
  if (instance->hwndFrame) SetWindowDocumentIcon(instance, RequestDocumentIcon(instance));
}

void ResetSearchBox(EditorInstance* instance) {
  if (ToolbarState* state = WindowToolbar(instance)) ResetToolbarSearchBox(state);
}

void InvalidateHighlight(EditorInstance* instance) { InvalidateHighlightState(&instance->doc.text); }

void ForgetColorRows(EditorInstance* instance) {
  if (instance->doc.text.rows) InvalidateColorCache(&instance->doc.text);
}

void RecolorView(EditorInstance* instance) {
  if (!instance->view.textWindow) return;
  RecreateViewResources(&instance->view);
  InvalidateRect(instance->view.textWindow, nullptr, FALSE);
}

void RecomputeRowWidths(EditorInstance* instance) {
  // Measured or not by the settings just applied.
  instance->doc.text.layout.horizontalScrollBar = TracksWidestRow(instance->config.live.fields.env);
  if (instance->doc.text.rows) RecomputeWidestRow(&instance->doc.text);
  UpdateScrollBarsAndHBar(instance);
}

void HScrollBar(EditorInstance* instance) {
  if (!BarsAsSet(instance)) PlaceBars(instance);
  UpdateHScrollBarVisibility(instance);
}

void TabWindowIcon(EditorInstance* instance) { UpdateTabWindowIcon(instance, 0); }

// The markings made so far take their colours from the changed colour order.
void RefreshFindMarkers(EditorInstance* instance) {
  if (instance->search)
    if (SEARCH_STATE* search = WindowSearch(instance)) ApplyColourOrderToFindMarkers(search);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// --- the configuration ---------------------------------------------------------------------
void SelectRenderer(EditorInstance* instance) {
  SelectTextRenderer(&instance->view);
  UpdateColumnSeparator(&instance->view);
}

void EndDivided(EditorInstance* instance) {
  if (instance->dividedView.on) EndDividedView(instance, 0);
}

void RecreateFonts(EditorInstance* instance) { ApplyDocumentViewConfig(instance); }

void LayoutSettings(EditorInstance* instance) { ApplyDocumentLayoutSettings(instance); }

void CloseOutline(EditorInstance* instance) {
  if (instance->outlinePane && instance->outlinePane->window) DestroyOutlinePane(instance->outlinePane);
}

// The pane, and the headline bar beside it, take the lists' font of the settings anew.
void OpenOutline(EditorInstance* instance, int) {
  ApplyOutlineOption(instance);
  FollowHeadlineBarFont(instance);
}

void RefreshOutlineList(EditorInstance* instance, int now) {
  if (instance->outlinePane && instance->outlinePane->window) ScheduleOutlineUpdate(instance->outlinePane, now);
}

void CaretRows(EditorInstance* instance) { RepaintCaretRows(&instance->view, -1, 1); }

void ClearSearchArea(EditorInstance* instance) {
  if (instance->search) instance->search->range.active = 0;
}

int ConvertCharset(EditorInstance* instance, int from, int to) {
  if (!instance->doc.text.rows) return 0;
  UndoClear(&instance->undo);
  return ReflowWholeDocument(instance, 1, from, to) == REFLOW_DONE;
}

void KinsokuChars(EditorInstance* instance) {
  SelectKinsokuChars(&instance->config, instance->fontSet.codePage);
}

void LineNumberWidth(EditorInstance* instance) { UpdateLineNumberWidth(instance, 0, 0); }

void RefreshViewState(EditorInstance* instance) {
  // The configuration decides the horizontal bar too (the wrap mode, the free cursor).
  if (!BarsAsSet(instance)) PlaceBars(instance);
  UpdateScrollBars(&instance->view);
  UpdateTopLineNumber(&instance->view);
  UpdateDrawFlags(&instance->view);
  UpdateScrollBarsAndHBar(instance);
  if (!instance->fRedrawFrozen) InvalidateFrame(instance);
  if (ToolbarState* state = WindowToolbar(instance)) RefreshToolbarButton(state, 0);
}

void ReenterRangeEdit(EditorInstance* instance) {
  if (instance->caret.text) MoveCaretTo(&instance->caret, instance->caret.nRow, instance->caret.nCol, 0);
}

void ConfigStatusItems(EditorInstance* instance) {
  if (instance->statusBar.status) StatusBarUpdate(instance);
}

void InvalidateTabs(EditorInstance* instance) {
  if (instance->tabBar.container) InvalidateRect(instance->tabBar.container, nullptr, TRUE);
}

}  // namespace

const ApplyOps* ProgramApplyOps() {
  static ApplyOps ops = [] {
    ApplyOps o = {};
    o.clearEventMacroCache = ClearEventMacroCache;
    o.startResident = StartResident;
    o.stopResident = StopResident;
    o.dropRecentFileCaches = DropRecentFileCaches;
    o.resetTabGroups = ResetTabGroups;
    o.readOpenFilterSpec = ReadOpenFilter;
    o.regexLibraryChanged = RegexLibraryChanged;
    o.applyToolbar = ApplyToolbar;
    o.recreateTabBar = RecreateTabBar;
    o.destroyTabBar = DestroyTabBar;
    o.recreateTextRenderer = [](EditorInstance* i) { RecreateTextRenderer(&i->view); };
    o.rebuildBottomBars = RebuildBottomBars;
    o.recreateOutlinePane = RecreateOutline;
    o.relayoutCaretAndFrame = RelayoutCaretAndFrame;
    o.relayoutClient = Relayout;
    o.layoutFuncKeyBar = LayoutFuncKeys;
    o.invalidateFrame = InvalidateFrame;
    o.rewrap = ReflowDocument;
    o.invalidateEditor = InvalidateEditorWindow;
    o.relayoutCaret = RelayoutCaret;
    o.reflowDocument = ReflowDocument;
    o.moveCaretToColumn = MoveCaretToItsColumn;
    o.reloadMenu = ReloadMenu;
    o.deleteClipHistFiles = DeleteClipHistory;
    o.updateTitle = UpdateTitle;
    o.rebuildHistoryMenus = HistoryMenus;
    o.redrawFrame = RedrawFrame;
    o.updateFontCodePage = UpdateFontCodePage;
    o.switchDropTarget = SwitchDropTarget;
    o.updateWindowIcon = UpdateIcon;
    o.resetToolbarSearchBox = ResetSearchBox;
    o.invalidateHighlight = InvalidateHighlight;
    o.recomputeRowWidths = RecomputeRowWidths;
    o.updateHScrollBar = HScrollBar;
    o.updateTabWindowIcon = TabWindowIcon;
    o.refreshFindMarkers = RefreshFindMarkers;
    o.selectTextRenderer = SelectRenderer;
    o.forgetColorRows = ForgetColorRows;
    o.recolorView = RecolorView;
    o.endDividedView = EndDivided;
    o.recreateViewFonts = RecreateFonts;
    o.applyLayoutSettings = LayoutSettings;
    o.closeOutlinePane = CloseOutline;
    o.openOutlinePane = OpenOutline;
    o.refreshOutlineList = RefreshOutlineList;
    o.repaintCaretRows = CaretRows;
    o.clearSearchRange = ClearSearchArea;
    o.changeDocumentCharset = ConvertCharset;
    o.selectKinsokuChars = KinsokuChars;
    o.updateLineNumberWidth = LineNumberWidth;
    o.refreshViewState = RefreshViewState;
    o.reenterRangeEdit = ReenterRangeEdit;
    o.updateConfigStatusItems = ConfigStatusItems;
    o.invalidateTabBar = InvalidateTabs;
    return o;
  }();
  return &ops;
}

void NoteWindowSettingsApplied(EditorInstance* instance) { NoteSettingsApplied(ContextOfInstance(instance)); }
