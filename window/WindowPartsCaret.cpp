#include "window/WindowParts.h"
#include "window/Ime.h"
#include "window/ImeInline.h"
#include "window/WindowParts_int.h"

#include "shell/AppShell.h"
#include "platform/Messages.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "draw/CaretRows.h"
#include "draw/Margin.h"
#include "draw/PaintRows.h"
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "text/Folds.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"
#include "edit/Undo.h"
#include "window/DispatchSelection.h"
#include "outline/OutlinePane.h"
#include "window/WindowLayout.h"
#include "bars/StatusBar.h"
#include "window/TextWindowSetup.h"
#include "bars/Toolbar.h"
#include "shell/WindowDoc.h"
#include "window/WindowInput.h"
#include "edit/Caret.h"

namespace {

EditorInstance* Instance(CaretHost* host) { return static_cast<EditorInstance*>(host->context); }

uint32_t MacroState(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  if (!instance->macroRun.running) return 0;
  return CARET_MACRO_RUNNING | (instance->fRedrawFrozen ? CARET_MACRO_SCREEN_OFF : 0);
}

// The edit part keeps which kind of selection is shown; who made it is not kept yet.
uint32_t Selection(CaretHost* host) {
  switch (Instance(host)->edit.selection) {
    case 1: return CARET_SEL_ACTIVE;
    case 2: return CARET_SEL_ACTIVE | CARET_SEL_BOX;
    default: return 0;
  }
}

int Overwrite(CaretHost* host) { return Instance(host)->nOverwriteMode != 0; }

int Loading(CaretHost* host) {
  const TextLoad* load = Instance(host)->pLoad;
  return load && load->loading;
}

void Beep(CaretHost* host) { ErrorBeep(Instance(host)); }

int Box(CaretHost* host, const char* text, UINT flags) { return ShowMessageEx(Instance(host), text, nullptr, flags); }

void MessageId(CaretHost* host, int id) { ShowMessageId(Instance(host), (UINT)id); }

// Browse mode of the window: without a caret the view scrolls like a viewer; a compare
// brings the caret back while browsing goes on.
int BrowseMode(CaretHost* host) {
  switch (Instance(host)->client.browseMode) {
    case CARET_BROWSE_OFF: return CARET_BROWSE_OFF;
    case CARET_BROWSE_WITH_CARET: return CARET_BROWSE_WITH_CARET;
    default: return CARET_BROWSE_CARETLESS;
  }
}

// Esc while browsing with a caret: browsing goes on without it (the view takes the caret
// off itself), the free cursor held at 2 again and the ruler's caret mark gone.
void EnterCaretless(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  instance->client.browseMode = CARET_BROWSE_CARETLESS;
  ForceFreeCursor(instance, 1);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void RedrawFrame(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// The hover frame asks where a client point falls in the text.
int HoverHitTest(void* context, int x, int y, uint32_t* row, int32_t* byteColumn) {
  EditorInstance* instance = static_cast<EditorInstance*>(context);
  if (!instance->caret.text) return 0;
  int32_t column = 0;
  int options = HIT_CHAR_FRAME;
  return HitTestPoint(&instance->caret, x, y, row, byteColumn, &column, &options) ? 1 : 0;
}

// The search state exists once the window searched; the length of its last match is what
// a move that selects the found string shows.
uint32_t FoundLength(CaretHost* host) {
  const SEARCH_STATE* search = Instance(host)->search;
  return search ? search->foundLength : 0;
}

// The status bar follows the caret: its position, the character under it, the selection.
void CaretPlaced(CaretHost* host) {
  StatusBarCaretUpdate(Instance(host));
  OutlineCaretMoved(Instance(host));
}

// Inserted or removed rows move the outline's headings with the text.
void OutlineShift(CaretFixupTargets* targets, uint32_t row, int32_t delta) {
  auto* instance = static_cast<EditorInstance*>(targets->context);
  if (instance->outlinePane) NoteOutlineRowsShifted(instance->outlinePane, row, delta);
}

// The rows an edit inserted widen the columns of the tab-stop layout they fall in.
void TsvWidthsAfterEdit(CaretFixupTargets* targets, uint32_t row, int32_t count) {
  auto* instance = static_cast<EditorInstance*>(targets->context);
  EditState* e = EditingPart(instance);
  if (e && count > 0) UpdateTsvWidthsAfterEdit(e, row, row + static_cast<uint32_t>(count) - 1, 0);
}

// The caret went with the focus: a tab in a common frame tells the frame, and the
// composition windows of an inline composition close (the input method keeps the
// composition; it is shown again when it changes).
void FocusLost(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  if (IsTabbedWindow(instance))
    SendMessageTimeoutW(instance->hwndTop, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_FOCUSLOST, 0, SMTO_ABORTIFHUNG, 1000,
                        nullptr);
  if (InlineCompositionShown(instance)) EndInlineComposition(instance, 1);
}

int SelectsFound(CaretHost* host) {
  const SEARCH_STATE* search = Instance(host)->search;
  return search && search->host && search->host->settings.foundFix >= 2;
}

// The colouring's attribute of the run at a byte of the row: what bracket matching, the
// tag jump and the marked-area jump read.
uint32_t ColorAttrAt(CaretHost* host, uint32_t row, int column) {
  EditorInstance* instance = Instance(host);
  ColorView* cv = instance->colorView;
  if (!cv || !cv->text || !instance->doc.text.rows || row >= (uint32_t)DocumentRowCount(instance)) return 0;
  if (!ColorRunsForLine(cv, row)) return 0;
  return ColorAtColumn(cv, column);
}

int MenuActive(CaretHost* host) { return WindowMenuActive(Instance(host)); }

// At a row end the tag jump asks which class the next row starts in: inside a logical
// line the next row's first run, at its end the class that runs on past it (an open tag's
// attributes continue on the next line).
uint32_t NextLineStartClass(CaretHost* host, uint32_t row) {
  EditorInstance* instance = Instance(host);
  ColorView* cv = instance->colorView;
  const CText* t = cv ? cv->text : nullptr;
  if (!t || !t->store || row >= t->store->lastRow) return 0;
  if (!(t->store->rows[row].flags & ROW_LINE_END)) return ColorAttrAt(host, row + 1, 0);
  COLOR_LINE* line = ColorRunsForLine(cv, row);
  return line ? static_cast<uint32_t>(ColorClassAtLineEnd(cv, row, line)) : 0;
}

// The tag jump reads the classes of markup: a URL, mail address, file name or number
// inside an attribute would hide the string class it stands in. The jump runs to its end
// before the window paints again, so one saved set is enough.
void SuspendLinkColoring(CaretHost* host, int on) {
  static uint8_t saved[4];
  static bool held = false;
  ColorView* cv = Instance(host)->colorView;
  SettingsRecord* s = cv ? cv->settings : nullptr;
  if (!s) return;
  auto& m = s->fields.config.more;
  if (on && !held) {
    saved[0] = m.ColorUrl;
    saved[1] = m.ColorEmail;
    saved[2] = m.ColorFN;
    saved[3] = m.ColorNum;
    m.ColorUrl = m.ColorEmail = m.ColorFN = m.ColorNum = 0;
    held = true;
  } else if (!on && held) {
    m.ColorUrl = saved[0];
    m.ColorEmail = saved[1];
    m.ColorFN = saved[2];
    m.ColorNum = saved[3];
    held = false;
  }
}

// A prompting replace keeps its matches on the screen row where prompting began; 0 there
// means no prompt is running.
int SearchScreenRow(CaretHost* host) {
  const SEARCH_STATE* search = Instance(host)->search;
  return search && search->promptRow > 0 ? search->promptRow : -1;
}


void CursorEventMacro(CaretHost* host, int stop, int macroRunning) {
  ScheduleCursorEventMacro(Instance(host), stop, macroRunning);
}

// The caret left the edited range (a search, a jump, an undo put it there): the range
// follows it, or ends when a selection was being made.
void CaretLeftRange(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  FollowRangeEdit(instance, instance->caret.nRow);
}

// The screen row of a document row, 0 for rows above the top.
int ScreenRowOf(EditorInstance* instance, uint32_t row) {
  const ViewDrawState* view = &instance->view;
  if (row <= view->topRow) return 0;
  const CText* t = view->text;
  FoldList* folds = t && t->foldActive && t->folds && t->folds->count > 0 ? t->folds : nullptr;
  return folds ? VisibleRowDistance(folds, view->topRow, row) : static_cast<int>(row - view->topRow);
}

// The first move off the last edit's row makes its mark stand: that row and its margin show it.
void LastEditMark(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  if (!ShowLastEditMark(&instance->undo) || !instance->hwndClient) return;
  const uint32_t row = static_cast<uint32_t>(instance->undo.lastEditRow);
  ViewDrawState* view = &instance->view;
  if (row < view->topRow) return;
  RepaintRow(view, row, 0);
  const int lineStart = ScreenRowOf(instance, static_cast<uint32_t>(instance->undo.lastEditLineStart));
  PaintLineNumberMargin(view, lineStart, lineStart + 1);
}

// A fold opened under the caret: the rows from there down are painted again.
void RepaintFromRow(CaretHost* host, uint32_t row) {
  EditorInstance* instance = Instance(host);
  if (!instance->hwndClient) return;
  ViewDrawState* view = &instance->view;
  InvalidateScreenRows(view, ScreenRowOf(instance, row), view->geometry.visibleRows + 1);
}

// Replace-all, box operations and the loops over the ranges of a multiple selection hold
// the multi-edit flag while they run.
int BatchRunning(CaretHost* host) { return Instance(host)->editing.multiEdit != 0; }

// Cursor-moved events wait while the window is busy with many moves at once: a batch of
// edits, a replace-all, or the search dialogs' multi-line input that owns the caret.
int EventsHeld(CaretHost* host) {
  const EditorInstance* instance = Instance(host);
  const SEARCH_STATE* search = instance->search;
  return instance->editing.multiEdit != 0 || (search && (search->replaceAllRunning || search->multiLineInput));
}

// A found string selected by a move ends searching inside the selection.
void ClearSearchInSelection(CaretHost* host) {
  SEARCH_STATE* search = Instance(host)->search;
  if (!search) return;
  search->limitToSelection = 0;
  if (search->host && search->host->shared.limitToSelection) *search->host->shared.limitToSelection = 0;
}

// A jump to a changed line switches the line numbers on, so that the marks show.
void ShowLineNumbers(CaretHost* host) {
  EditorInstance* instance = Instance(host);
  ToggleLineNumbers(instance);
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_LINE_NUMBERS);
}

// --- the stored rows that follow an edit -------------------------------------------------------

EditorInstance* Instance(CaretFixupTargets* targets) { return static_cast<EditorInstance*>(targets->context); }

// A frozen place of the divided view or the split pane: its top row, its caret's row and
// the ends of its selection.
void PointAtFrozenRows(PositionSetRef* set, ViewPosition* place, const int32_t* on) {
  *set = PositionSetRef{};
  set->rows[0] = &place->topRow;
  set->rows[1] = &place->caretRow;
  set->rows[2] = reinterpret_cast<uint32_t*>(&place->extent.startRow);
  set->rows[3] = reinterpret_cast<uint32_t*>(&place->extent.endRow);
  set->active = on;
}

// This window's entries of the editors' mark table (keyed by its frame).
int MarkRows(CaretFixupTargets* targets, uint32_t** rows, int max) {
  EditorInstance* instance = Instance(targets);
  TarnwickShareMem2ex* shared = instance->shared.link.view;
  if (!shared || !instance->hwndFrame) return 0;
  const uint64_t frame = reinterpret_cast<uintptr_t>(instance->hwndFrame);
  int count = shared->markCount;
  if (count > MARK_TABLE_MAX) count = MARK_TABLE_MAX;
  int n = 0;
  for (int i = 0; i < count && n < max; ++i)
    if (shared->marks[i].window == frame) rows[n++] = reinterpret_cast<uint32_t*>(&shared->marks[i].row);
  return n;
}

// The search range was moved in place: its marks and the painter's copy follow.
void SearchRangeMoved(CaretFixupTargets* targets, uint32_t on, uint32_t first, uint32_t last, int repaint) {
  SEARCH_STATE* search = Instance(targets)->search;
  if (!search) return;
  SearchRange range = search->range;
  range.active = static_cast<int32_t>(on);
  range.firstRow = first;
  range.lastRow = last;
  UpdateSearchRangeMarks(search, &range, repaint);
}

void NumberWidthChanged(CaretFixupTargets* targets) {
  EditorInstance* instance = Instance(targets);
  if (instance->hwndClient) AdjustWindowForNumberWidth(instance);
}

}  // namespace

void BindSearchRangeFixup(EditorInstance* instance) {
  CaretFixupTargets* t = &instance->caretFixup;
  SEARCH_STATE* search = instance->search;
  static_assert(sizeof(search->range.active) == sizeof(uint32_t), "the range's flag is a word");
  t->searchOn = search ? reinterpret_cast<uint32_t*>(&search->range.active) : nullptr;
  t->searchFirst = search ? &search->range.firstRow : nullptr;
  t->searchLast = search ? &search->range.lastRow : nullptr;
  t->updateSearchRangeMarks = search ? SearchRangeMoved : nullptr;
}

void FillCaretHost(EditorInstance* instance, CaretHost* host) {
  host->context = instance;
  host->frameWindow = instance->hwndFrame;
  host->selection = Selection;
  host->macroState = MacroState;
  host->overwriteMode = Overwrite;
  host->loading = Loading;
  host->errorBeep = Beep;
  host->messageBox = Box;
  host->showMessageId = MessageId;
  host->redrawFrame = RedrawFrame;
  host->browseMode = BrowseMode;
  host->enterCaretless = EnterCaretless;
  FillSelectionCallbacks(host);
  host->foundLength = FoundLength;
  host->searchSelectsFound = SelectsFound;
  host->searchScreenRow = SearchScreenRow;
  host->nextLineStartClass = NextLineStartClass;
  host->suspendLinkColoring = SuspendLinkColoring;
  host->caretPlaced = CaretPlaced;
  host->colorAttrAt = ColorAttrAt;
  host->menuActive = MenuActive;
  host->cursorEventMacro = CursorEventMacro;
  host->caretLeftRange = CaretLeftRange;
  host->showLastEditMark = LastEditMark;
  host->imeFollowCaret = [](CaretHost* h) { UpdateCompositionWindowPos(Instance(h), 0); };
  host->repaintFromRow = RepaintFromRow;
  host->batchRunning = BatchRunning;
  host->eventsHeld = EventsHeld;
  host->clearSearchInSelection = ClearSearchInSelection;
  host->showLineNumbers = ShowLineNumbers;
  host->focusLost = FocusLost;
}

void BindWindowCaret(EditorInstance* instance) {
  FillCaretHost(instance, &instance->caretHost);
  // Folds, the view's selection ends, the range edit's last row, the search range, the
  // window's marks and the frozen places of the divided view and the split pane follow the
  // rows an edit inserts or removes; so does the outline pane.
  CaretFixupTargets* fixup = &instance->caretFixup;
  *fixup = CaretFixupTargets{};
  fixup->context = instance;
  fixup->editRange = &instance->editRangeRecord;
  fixup->outlineShift = OutlineShift;
  fixup->tsvWidthsAfterEdit = TsvWidthsAfterEdit;
  PointAtFrozenRows(&fixup->dividedView, &instance->dividedView.frozen, &instance->dividedView.on);
  PointAtFrozenRows(&fixup->splitPane, &instance->splitPane.frozen, &instance->splitPane.on);
  fixup->markRows = MarkRows;
  fixup->numberWidthChanged = NumberWidthChanged;
  BindSearchRangeFixup(instance);
  instance->caretHost.fixup = fixup;
  instance->caretHost.editable = &instance->rangeEditRows;
  InitTextView(&instance->caret, instance, instance->view.text, &instance->view, &instance->caretHost);
  instance->view.hover.hitTest = HoverHitTest;
  instance->view.hover.hitContext = instance;
}
