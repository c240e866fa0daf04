#include "window/WindowParts.h"
#include "platform/CommandSend.h"
#include "outline/OutlinePane.h"
#include "window/WindowParts_int.h"

#include <stdio.h>
#include <string.h>
#include <string>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/RecentFiles.h"
#include "shell/SettingsDoor.h"
#include "window/WindowProcs.h"
#include "shell/EditorProcesses.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroRun.h"
#include "macro/MacroStatements.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/HistoryList.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/OpenAtPosRecord.h"
#include "platform/ProgressDialog.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "draw/ViewScroll.h"
#include "search/GrepEngine.h"
#include "search/GrepHandOver.h"
#include "search/GrepState.h"
#include "search/SearchDialogs.h"
#include "search/SearchState.h"
#include "search/SearchStrings.h"
#include "search/TagJump.h"
#include "edit/Caret.h"
#include "edit/CaretLayer.h"
#include "draw/CaretRows.h"
#include "draw/WidthCache.h"
#include "shell/LiveTimers.h"
#include "platform/TimerIds.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/Flow.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"
#include "edit/Undo.h"
#include "shell/EditorWindows.h"
#include "window/DispatchSelection.h"
#include "bars/HeadlineBar.h"
#include "window/PopupMenus.h"
#include "search/SearchLinks.h"
#include "window/TextPaint.h"
#include "window/KeyCommand.h"
#include "search/SearchHost.h"
#include "completion/Completion.h"
#include "window/Ime.h"
#include "files/HistoryCombo.h"
#include "window/IconWorker.h"

namespace {

EditorInstance* Instance(SearchHost* host) { return static_cast<EditorInstance*>(host->context); }

void OutlineFoundChangedHere(SearchHost* host, int changed, int on) { OutlineFoundChanged(Instance(host), changed, on); }

// Fast replace all keeps the screen still behind an image of the text window.
void OffscreenDraw(SearchHost* host, int begin) {
  if (begin) BeginTextWindowSnapshot(Instance(host));
  else EndTextWindowSnapshot(Instance(host));
}

// --- caret and selection --------------------------------------------------------------------

void GetCaret(SearchHost* host, uint32_t* row, uint32_t* column) {
  const TextView& caret = Instance(host)->caret;
  *row = caret.nRow;
  *column = caret.nCol < 0 ? 0 : static_cast<uint32_t>(caret.nCol);
}

// The found string is shown by the caret code: it asks the search state for the length of
// the match (CaretHost::foundLength) when the move selects.
void MoveCaret(SearchHost* host, uint32_t row, uint32_t column, int placement, int selectKind, uint32_t length,
               int scroll) {
  EditorInstance* instance = Instance(host);
  TextView* caret = &instance->caret;
  // A window whose document could not be set up again (the end of a grep's load mode
  // after a failed load) has no rows to place the caret on.
  if (!caret->text || !caret->text->store) return;
  if (instance->search) instance->search->foundLength = length;
  if (!scroll) {
    PlaceCaretAt(caret, row, static_cast<int32_t>(column));
    UpdateCaret(caret, 0);
    return;
  }
  // "FoundFix" 1 keeps the match on the caret's screen row (or the prompting replace's row)
  // instead of scrolling it to the context rows.
  MoveCaretEx(caret, row, static_cast<int32_t>(column), placement != 0, selectKind != 0 && length != 0, MOVE_EX_PLAIN);
}

void GetSelection(SearchHost* host, SearchSelection* out) {
  EditorInstance* instance = Instance(host);
  memset(out, 0, sizeof *out);
  if (!instance->edit.selection) return;
  const ViewSelectionExtent& s = instance->view.selection;
  out->shown = 1;
  out->box = instance->edit.selection == 2;
  out->firstRow = static_cast<uint32_t>(s.startRow);
  out->firstColumn = static_cast<uint32_t>(s.startByte);
  out->lastRow = static_cast<uint32_t>(s.endRow);
  out->lastColumn = static_cast<uint32_t>(s.endByte);
}

void CancelSelection(SearchHost* host, int repaint) {
  EditorInstance* instance = Instance(host);
  if (instance->caretHost.cancelSelection) {
    instance->caretHost.cancelSelection(&instance->caretHost, repaint);
    return;
  }
  if (!instance->edit.selection) return;
  instance->edit.selection = 0;
  if (repaint && instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

int ReadOnly(SearchHost* host) { return Instance(host)->edit.readOnly != 0; }

// A replacement edits the document: the edit guard of every editing command decides, with
// its own message in a read-only document (a beep where it has none to show).
int CheckEditableHere(SearchHost* host) {
  EditState* e = EditingPart(Instance(host));
  return e ? CheckSelection(e) : 0;
}

// --- editing ---------------------------------------------------------------------------------
// The one place where the search changes the document: through the window's edit
// engine, so a replacement is undone like any edit, its line breaks make lines of their
// own kind and the rows are wrapped again.
int WindowReplaceText(SearchHost* host, SearchEdit* edit) {
  EditorInstance* instance = Instance(host);
  EditState* e = EditingPart(instance);
  CText* text = instance->view.text;
  if (!e || !text || !text->store || edit->row > text->store->lastRow) return 0;
  const uint32_t rowLength = RowLength(&text->store->rows[edit->row]);
  if (edit->column > rowLength) {
    ErrorBeep(instance);
    return 0;
  }
  std::string replacement(edit->text ? edit->text : "", edit->textLength);
  PlaceCaretAt(&instance->caret, edit->row, static_cast<int32_t>(edit->column));
  if (edit->length) {
    uint32_t endRow = edit->row, endColumn = edit->column + edit->length;
    // A match may run on into the rows after its first.
    while (endRow < text->store->lastRow && endColumn > RowLength(&text->store->rows[endRow])) {
      endColumn -= RowLength(&text->store->rows[endRow]);
      ++endRow;
    }
    EditSetSelection(e, edit->row, static_cast<int32_t>(edit->column), endRow, static_cast<int32_t>(endColumn), 0);
  } else if (e->selectionExists) {
    EditClearSelection(e);
  }
  const int done = ReplaceSelectionWithText(e, replacement.c_str());
  SyncSelectionShown(instance);
  if (!done) return 0;
  edit->endRow = instance->caret.nRow;
  edit->endColumn = static_cast<uint32_t>(instance->caret.nCol);
  return 1;
}

// A replacement of several edits, and a replace all as a whole, is undone in one step.
void BeginUndoGroup(SearchHost* host) {
  EditState* e = EditingPart(Instance(host));
  if (e && e->undo) UndoBeginGroup(e->undo);
}

void EndUndoGroup(SearchHost* host) {
  EditState* e = EditingPart(Instance(host));
  if (e && e->undo) UndoEndGroup(e->undo);
}

// --- painting --------------------------------------------------------------------------------

void ViewRows(SearchHost* host, uint32_t* topRow, int32_t* visibleRows) {
  EditorInstance* instance = Instance(host);
  *topRow = instance->view.topRow;
  *visibleRows = instance->view.geometry.visibleRows;
}

void Invalidate(SearchHost* host) {
  if (HWND text = Instance(host)->hwndClient) InvalidateRect(text, nullptr, FALSE);
}

void PaintRows(SearchHost* host, int32_t, int32_t) { Invalidate(host); }

void RedrawAll(SearchHost* host) {
  if (HWND text = Instance(host)->hwndClient) RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The headline bar shows the found-string markings: a new marking turns its section on.
void BarNotice(SearchHost* host, int kind) {
  if (kind == SEARCH_BAR_HEADLINE_FOUND) InvalidateHeadlineBar(Instance(host), HEADLINE_MARKERS_FOUND);
  else if (kind == SEARCH_BAR_HEADLINE) InvalidateHeadlineBar(Instance(host), 0);
}

// Where the search began, for "return to the last position" after it.
void SaveCaretAndTop(SearchHost* host) {
  TextView* caret = &Instance(host)->caret;
  if (caret->text) SaveCaretAndTopRow(caret);
}

// The caret's row on the screen: where the replace prompt bar keeps clear of the match.
int CaretScreenRow(SearchHost* host) {
  const EditorInstance* instance = Instance(host);
  return instance->caret.nRow >= instance->view.topRow ? static_cast<int>(instance->caret.nRow - instance->view.topRow) : 0;
}

// The search walks without a caret: the caret leaves the screen and its row loses the
// caret-line decoration until the move to the match puts both back. The caret is destroyed,
// not only hidden: the system counts hides, and a move that lands off the screen shows it
// no more, so hidden carets would pile up; the next placement makes it again. A replace
// all keeps the caret as it is (it walks with the screen held still).
void HideCaretRows(SearchHost* host) {
  EditorInstance* instance = Instance(host);
  TextView* caret = &instance->caret;
  if (!caret->text || !instance->hwndClient) return;
  if (instance->search && instance->search->replaceAllRunning) return;
  // Only the caret of the focused text window: with the find dialog in front the system
  // caret is its box's.
  if (caret->fCaretCreated && caret->fFocus) {
    HideViewCaret(caret);
    SysCaretDestroy();
    caret->fCaretCreated = 0;
  }
  RepaintCaretRows(&instance->view, -1, 1);
}

// The bytes of the combining sequence at a position, when the window handles combining
// characters: what the match's boundary tests and the pick-up take along.
int CombiningLength(SearchHost* host, const char* bytes, int position, int length) {
  if (!host->settings.combining || !bytes || position < 0 || position >= length) return 0;
  return MeasureCombiningRun(&Instance(host)->view, bytes, position, length, nullptr);
}

// A close the replace all's look into the queue let through (the window refused it and
// noted it): the run stops and the window stays.
int CloseSeenDuringRun(SearchHost* host) {
  ClientPart* client = &Instance(host)->client;
  if (!client->closeDuringRun) return 0;
  client->closeDuringRun = 0;
  return 1;
}

// --- the frame, boxes, sounds ----------------------------------------------------------------

int GetTitle(SearchHost* host, char* out, int size) {
  HWND frame = Instance(host)->hwndFrame;
  if (!frame || size <= 0) return 0;
  return GetWindowTextA(frame, out, size);
}

void SetTitle(SearchHost* host, const char* text) {
  if (HWND frame = Instance(host)->hwndFrame) SetWindowTextA(frame, text);
}

// The progress text leaves the title: a window showing the program's own title gets the
// saved one back, any other its title built again (a save or a load may have changed it
// meanwhile). The title timer then repaints it once more, after the search's last paint.
void RestoreTitle(SearchHost* host, const char* saved) {
  EditorInstance* instance = Instance(host);
  if (!instance->hwndFrame) return;
  // The saved title goes back first: the rebuild stands aside while a grep's load mode or a
  // macro holds the title.
  SetWindowTextA(instance->hwndFrame, saved);
  if (instance->edit.docPath[0] != 1 && instance->program->updateWindowTitle) instance->program->updateWindowTitle(instance);
  StartEditorTimer(instance, TIMER_TITLE, 100);
}

void EnableFrame(SearchHost* host, int enable) {
  EditorInstance* instance = Instance(host);
  if (HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame) EnableWindow(top, enable);
}

// While the find dialog's own loop runs, the bars of the frame take no clicks (their
// commands would run inside the loop): the docked and the floating toolbar, the
// function-key bar's window, the status bar, the tab bar and the headline bar.
void EnableBars(SearchHost* host, int enable) {
  EditorInstance* instance = Instance(host);
  HWND bars[] = {instance->toolbar ? instance->toolbar->dockedBar : nullptr,
                 instance->toolbar ? instance->toolbar->floatingBar : nullptr,
                 instance->funcKeys.window,
                 instance->statusBar.container,
                 instance->tabBar.container,
                 instance->headlineBar};
  for (HWND bar : bars)
    if (bar && IsWindow(bar)) EnableWindow(bar, enable ? TRUE : FALSE);
}

// After a replace all: the full re-layout (the tab-stop columns, the widest line) now, or
// the deferred one the edits would have started.
void Relayout(SearchHost* host, int deferred) {
  EditorInstance* instance = Instance(host);
  EditState* e = EditingPart(instance);
  if (!e) return;
  if (deferred) {
    ScheduleAutoRelayout(e);
  } else {
    RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
    instance->input.relayoutPending = 1;
  }
  FinishEditRelayout(instance);
}

// A replace inside one row: the row's width may widen the horizontal scroll range. The bar
// is shown or hidden for it, and its range set (a bar shown already keeps its visibility,
// so nothing else sets the wider range).
void MeasureRow(SearchHost* host, uint32_t row) {
  EditorInstance* instance = Instance(host);
  if (!instance->doc.text.store || row > instance->doc.text.store->lastRow) return;
  UpdateWidestRow(&instance->doc.text, row);
  if (!instance->hwndClient) return;
  UpdateScrollBarsAndHBar(instance);
  UpdateScrollBars(&instance->view);
}

void Foreground(SearchHost* host) {
  EditorInstance* instance = Instance(host);
  if (HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame) SetForegroundWindow(top);
}

// The caption is the editor's title, as for every box of the window.
int Box(SearchHost* host, const char* text, const char*, UINT flags) {
  return ShowMessageEx(Instance(host), text, nullptr, flags);
}

void Beep(SearchHost* host) { ErrorBeep(Instance(host)); }

// "Processing..." with Cancel around a marking of every match: the box stands only when
// the marking runs past a second. Its record follows the host in the host's allocation.
static_assert(sizeof(SearchHost) % alignof(ProgressDialog) == 0, "the progress record follows the host");
ProgressDialog* ProgressOf(SearchHost* host) { return reinterpret_cast<ProgressDialog*>(host + 1); }

void Progress(SearchHost* host, int open) {
  ProgressDialog* p = ProgressOf(host);
  if (!open) {
    ProgressClose(p);
    return;
  }
  EditorInstance* instance = Instance(host);
  *p = ProgressDialog{};
  ProgressBind(p, instance->hwndTop ? instance->hwndTop : instance->hwndFrame);
  ProgressInit(p, 0, 0, 0);
  ProgressSetText(p, "Processing...");
  ProgressEnableCancel(p, 1);
}

// Each look is one step of the run.
int ProgressCancelled(SearchHost* host) {
  ProgressDialog* p = ProgressOf(host);
  ProgressStep(p, static_cast<uint32_t>(ProgressGetPosition(p)) + 1);
  return p->cancelled;
}

int Loading(SearchHost* host) {
  const TextLoad* load = Instance(host)->pLoad;
  return load && load->loading;
}

// While the document is still read, the search takes what came so far: 1 when rows came.
int ReadMore(SearchHost* host) {
  EditorInstance* instance = Instance(host);
  const CText* text = instance->view.text;
  const uint32_t before = text && text->store ? text->store->lastRow : 0;
  if (instance->pLoad && instance->pLoad->loading && WaitForSingleObject(instance->hLoadEvent, 1000) == WAIT_OBJECT_0)
    instance->program->stepDocumentLoad(instance);
  return text && text->store && text->store->lastRow != before ? 1 : 0;
}

// A file opened in parts: the search goes on into the following (next) or preceding part.
int HasFilePart(SearchHost* host, int next) {
  const DocumentPart& document = Instance(host)->document;
  if (!document.partOfFile) return 0;
  return next ? document.partTruncated != 0 : document.partStart > 0;
}

// The part is read whole before the search looks at its rows.
int OpenFilePart(SearchHost* host, int next) {
  EditorInstance* instance = Instance(host);
  if (!instance->program->openFilePart(instance, next)) return 0;
  if (!next) {
    // The caret goes to the end of the part once its rows stand.
    int32_t rows = instance->doc.text.store ? instance->doc.text.store->rowCount : 0;
    if (instance->caret.text && rows > 1) {
      uint32_t last = static_cast<uint32_t>(rows - 2);
      MoveCaretTo(&instance->caret, last, static_cast<int32_t>(RowLength(&instance->doc.text.rows[last])), 0);
    }
  }
  return 1;
}

// --- the key-macro recorder and the command channel -----------------------------------------

void SendCommand(SearchHost* host, HWND target, int command, int post) {
  EditorInstance* instance = Instance(host);
  if (target == SEARCH_TARGET_FOREGROUND) target = GetForegroundWindow();
  if (!target) target = instance->hwndFrame;
  if (!target) return;
  if (post) RunCommandIn(target, command, COMMAND_QUEUED);
  else RunCommandIn(target, command, COMMAND_NOW);
}

// What the search records into a key macro being recorded (the recorder writes nothing
// otherwise).
RecordedSearch RecordedOf(const SEARCH_STATE* st) {
  const SearchSharedLink& l = st->host->shared;
  RecordedSearch r = {};
  r.flags = static_cast<uint8_t>((st->wholeWord ? 0x01 : 0) | (st->caseSensitive ? 0x02 : 0) |
                                 (st->replaceMode ? RECSEARCH_REPLACE_MODE : 0) | (st->regex ? 0x10 : 0) |
                                 (st->fuzzy ? 0x20 : 0) | (st->linkNext ? 0x80 : 0));
  r.searchText = st->searchText;
  r.replaceText = st->replaceText;
  const SEARCH_EX_BLOCK* ex = l.ex;
  r.options = RecordedSearchOptions(st->replaceMode, ex && ex->highlightReplace, ex && ex->highlightSearch, st->ruleOn,
                                    st->ruleTargets, st->ruleMode, SharedLoopOption(st));
  return r;
}

void Record(SearchHost* host, int kind, uint32_t value) {
  EditorInstance* instance = Instance(host);
  MACRO_RUN_STATE* run = instance->macroRunState;
  const SEARCH_STATE* st = instance->search;
  if (!run || !run->recording || !st) return;
  RecordedSearch r = RecordedOf(st);
  switch (kind) {
    case SEARCH_RECORD_CODE: RecordCodeByte(run, static_cast<uint8_t>(value)); break;
    case SEARCH_RECORD_COMMAND: RecordCommand(run, static_cast<uint16_t>(value)); break;
    case SEARCH_RECORD_KEY: RecordRepeatKey(run, static_cast<uint8_t>(value), 1); break;
    case SEARCH_RECORD_SEARCH_DOWN: RecordSearchDown(run, &r, static_cast<int>(value)); break;
    case SEARCH_RECORD_SEARCH_UP: RecordSearchUp(run, &r, static_cast<int>(value)); break;
    case SEARCH_RECORD_SETSEARCH: RecordSetSearch(run, &r); break;
    case SEARCH_RECORD_HILIGHT: RecordCommandValue(run, MACRO_CODE_HILIGHTFOUND, value); break;
    case SEARCH_RECORD_REPLACE_ALL: RecordReplaceAll(run, &r, value & 1, (value >> 1) & 1); break;
    case SEARCH_RECORD_REPLACE_GROUP: RecordCodeByte(run, value ? 151 : 150); break;
    default: break;
  }
}

// --- histories of the shared block -----------------------------------------------------------

HistoryRef HistoryOf(SearchHost* host, int replace) {
  TarnwickShareMem2ex* v = Instance(host)->shared.link.view;
  if (!v) return {nullptr, 0};
  return replace ? ShareReplaceHistory(v) : ShareSearchHistory(v);
}

// The search and replace histories' own rules (shell/RecentFiles.h): a running macro's
// history switches, the length limit and the number of entries kept.
void AddHistory(SearchHost* host, int replace, const char* text) {
  if (!text || !text[0]) return;
  EditorInstance* instance = Instance(host);
  const UINT cp = instance->fontSet.codePage ? instance->fontSet.codePage : 932;
  if (replace) AddReplaceHistory(&instance->shared.link, text, cp, 0);
  else AddSearchHistory(&instance->shared.link, text, cp, 0);
}

int ReadHistory(SearchHost* host, int replace, SearchHistorySink sink, void* context) {
  HistoryRef list = HistoryOf(host, replace);
  if (!list.area || !ShareLock(list)) return 0;
  int given = 0;
  uint16_t* units = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED, SEARCH_SHARED_UNITS * 2));
  if (units) {
    for (int i = 0;; ++i) {
      uint8_t* record = HistoryGetAt(list, i);
      if (!record) break;
      int n = HistoryRecordText(record, units, SEARCH_SHARED_UNITS);
      ++given;
      if (!sink(context, reinterpret_cast<const WCHAR*>(units), n)) break;
    }
    TW_FREE(units);
  }
  ShareUnlock(list);
  return given;
}

// --- the dialogs' message loop ---------------------------------------------------------------

int KeyCommand(SearchHost* host, UINT key, int shift, int control, int alt) {
  uint32_t flags = (shift ? KEYFLAG_SHIFT : 0) | (control ? KEYFLAG_CTRL : 0) | (alt ? KEYFLAG_ALT : 0);
  return KeyToCommand(Instance(host), key, flags);
}

int IsEditor(SearchHost* host, HWND window) {
  WCHAR name[32];
  (void)host;
  return window && GetClassNameW(window, name, 32) && wcscmp(name, L"Tarnwick32Class") == 0;
}

int Geometry(SearchHost* host, SearchTextGeometry* out) {
  EditorInstance* instance = Instance(host);
  if (!instance->hwndClient) return 0;
  memset(out, 0, sizeof *out);
  POINT origin = {0, 0};
  ClientToScreen(instance->hwndClient, &origin);
  out->textTop = origin.y;
  out->lineHeight = instance->fontSet.rowPitch;
  out->visibleRows = instance->view.geometry.visibleRows;
  const TextView& caret = instance->caret;
  out->caretRow = caret.nRow >= instance->view.topRow ? static_cast<int32_t>(caret.nRow - instance->view.topRow) : 0;
  POINT at = {};
  if (caret.text) CaretPixelPos(&instance->caret, &at, 0, 0);
  out->caret.left = origin.x + at.x;
  out->caret.top = origin.y + at.y;
  out->caret.right = out->caret.left + 2;
  out->caret.bottom = out->caret.top + out->lineHeight;
  return 1;
}

// --- other editor windows (a search linked to the next editor) ------------------------------

struct EditorWindowList {
  HWND* out;
  int capacity;
  int count;
};

// The editor frames from the top of the stacking order down; in common-frame tab mode the
// tabs of each common frame where the frame stands (the ones behind its front tab too).
void CollectEditors(EditorInstance* instance, EditorWindowList* list) {
  for (HWND w = GetFirstEditorWindow(instance); w && list->count < list->capacity; w = GetNextEditorWindow(instance, w)) {
    // The window asking stands in its own list while it is still being shown (a start-up
    // macro runs before its frame is visible).
    HWND top = GetAncestor(w, GA_ROOT);
    if (IsWindowVisible(w) || (top != w && IsWindowVisible(top)) || w == instance->hwndFrame) list->out[list->count++] = w;
  }
}

bool IsEditorFrame(HWND window) {
  WCHAR name[32];
  return window && IsWindow(window) && GetClassNameW(window, name, 32) && wcscmp(name, L"Tarnwick32Class") == 0;
}

// The tab group the window stands in, as the shared block keeps it (null outside tab mode).
const TAB_GROUP* GroupOf(const EditorInstance* instance, int group) {
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || group < 0 || group >= TAB_GROUP_COUNT) return nullptr;
  const TAB_GROUP* g = &view->tabGroups[group];
  return g->windowCount > 0 && g->windowCount <= TAB_GROUP_WINDOWS ? g : nullptr;
}

// A group's live editor frames from its leftmost tab to its rightmost (the block keeps the
// leftmost tab last).
int GroupWindows(const TAB_GROUP* group, HWND* out, int capacity) {
  int n = 0;
  for (int i = group->windowCount - 1; i >= 0 && n < capacity; --i) {
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(group->order[i]));
    if (IsEditorFrame(window)) out[n++] = window;
  }
  return n;
}

int TabModeOn(SearchHost* host) {
  const EditorInstance* instance = Instance(host);
  return (instance->config.live.fields.env.TabEdit & 1) && GroupOf(instance, instance->nTabGroup) != nullptr;
}

// The editor frames from the top of the stacking order down, or in tab mode the windows of
// this window's tab group from the left.
int ListEditorWindows(SearchHost* host, int tabOrder, HWND* out, int capacity, int* self) {
  EditorInstance* instance = Instance(host);
  int count = 0;
  const TAB_GROUP* group = tabOrder ? GroupOf(instance, instance->nTabGroup) : nullptr;
  if (group) {
    count = GroupWindows(group, out, capacity);
  } else {
    EditorWindowList list = {out, capacity, 0};
    CollectEditors(instance, &list);
    count = list.count;
  }
  *self = -1;
  for (int i = 0; i < count; ++i)
    if (out[i] == instance->hwndFrame) *self = i;
  return count;
}

// The leftmost window of the next (or previous) tab group that holds one, cycling through
// the groups; null when no other group does.
HWND NeighbourGroupWindow(SearchHost* host, int next) {
  const EditorInstance* instance = Instance(host);
  const int own = instance->nTabGroup;
  if (own < 0 || own >= TAB_GROUP_COUNT) return nullptr;
  for (int step = 1; step < TAB_GROUP_COUNT; ++step) {
    const int g = (own + (next ? step : TAB_GROUP_COUNT - step)) % TAB_GROUP_COUNT;
    HWND first = nullptr;
    if (const TAB_GROUP* group = GroupOf(instance, g); group && GroupWindows(group, &first, 1) == 1) return first;
  }
  return nullptr;
}

// A linked replace all tells every editor, this one included: they leave the topmost band
// while it runs (1) and go back when it ends (0), so each window it moves to can come to
// the front.
void Broadcast(SearchHost* host, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = Instance(host);
  if (instance->hwndFrame) SendMessageW(instance->hwndFrame, message, wParam, lParam);
  BroadcastToEditors(instance, message, wParam);
}

// The search goes on in the other window: it comes to the front and its text window takes
// the message (the editor's own text window answers the search's messages).
void HandOver(SearchHost* host, HWND target, UINT message, WPARAM wParam, LPARAM lParam, int) {
  if (!target || !IsWindow(target)) return;
  ActivateEditorWindow(Instance(host), target, nullptr);
  HWND text = FindWindowExW(target, nullptr, L"TW32CLIENT", nullptr);
  PostMessageW(text ? text : target, message, wParam, lParam);
}

void SharedLink(EditorInstance* instance, SearchSharedLink* l) {
  *l = SearchSharedLink{};
  if (TarnwickSharedMem* h = instance->shared.link.helper) {
    uint8_t* base = reinterpret_cast<uint8_t*>(h);
    l->options = reinterpret_cast<SEARCH_OPTIONS_BLOCK*>(base + SEARCH_OPTIONS_BLOCK_OFFSET);
    l->findDialogOpen = base + HM_FIND_DIALOG_OPEN;
    l->grepFullPath = base + HM_GREP_FULL_PATH;
    l->limitToSelection = &h->searchRange;
    l->macroState = &h->macroState;
    l->linkStartWindow = &h->lastSearchWindow;
    l->linkNextWindow = &h->searchPosition;
  }
  if (TarnwickShareMem2ex* v = instance->shared.link.view) {
    l->ex = reinterpret_cast<SEARCH_EX_BLOCK*>(v->searchEx);
    l->searchW = v->searchW;
    l->replaceW = v->replaceW;
    l->findDialogWindow = reinterpret_cast<uint8_t*>(&v->findDialogWindow);
    l->multiLineEdit = v->multiLineEdit;
  }
}

// Completion in the find and replace dialogs' boxes, and the input method after a dialog
// took the focus.
void SearchBoxCompletion(SearchHost* host, int, HWND control, int attach) {
  if (attach) AttachBoxCompletion(Instance(host), control, 0, 0);
  else CloseBoxCompletion(control);
}
void SearchRefreshImeFocus(SearchHost* host) { RefreshImeFocus(Instance(host)); }

// The find and replace dialogs' history boxes get the file dialogs' history combos: the
// row menu that pins or deletes an entry of the shared search or replace history, and the
// marks of pinned rows. The lists are hooked over the window's own view of the histories,
// so a deleted search row also leaves the window's search text (searchTextDeleted).
void HistoryBoxHook(SearchHost* host, int operation, HWND dialog, HWND control, int box, int history) {
  EditorInstance* instance = Instance(host);
  switch (operation) {
    case SEARCH_HOOK_COMBO: SubclassUnicodeHistoryCombo(control); break;
    // A list that has just dropped down may be one made after the dialog hooked its lists
    // (the multi-line mode's history box): hooking again takes only the lists not yet hooked.
    case SEARCH_HOOK_LISTS:
    case SEARCH_HOOK_DROPPED: HookComboLists(dialog, 0, &instance->histories); break;
    case SEARCH_UNHOOK_LISTS:
      ClearCurrentHistoryList();
      UnhookComboLists();
      break;
    // The list kind is the history the box shows: the search or the replace history.
    case SEARCH_HOOK_PUBLISH:
      if (history) SetCurrentHistoryList(dialog, box, history);
      else ClearCurrentHistoryList();
      break;
  }
}

// The find and replace dialogs' "Environment..." link: the dialog owns the settings.
void OpenEnvironment(SearchHost* host, HWND owner, int page) {
  EditorInstance* instance = Instance(host);
  instance->settingsDoor->openEnvironment(instance, owner, page, 0);
}

}  // namespace

namespace {

// A replace inside a running statement edits real rows: the folds and the range edit the
// statement switched off come back before the edit, as after the statement.
void SyncMacro(SearchHost* host) {
  EditorInstance* instance = Instance(host);
  if (instance->macroRun.running && instance->macroRunState) SyncAfterStatement(instance->macroRunState);
}

// The window as it stands when the search asks.
CText* Document(SearchHost* host) { return Instance(host)->view.text; }
ColorView* Colours(SearchHost* host) { return Instance(host)->colorView; }
UINT CodePage(SearchHost* host) {
  const UINT codePage = Instance(host)->fontSet.codePage;
  return codePage ? codePage : 932;
}
HWND Frame(SearchHost* host) { return Instance(host)->hwndFrame; }
HWND TopWindow(SearchHost* host) {
  EditorInstance* instance = Instance(host);
  return instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
}
HWND TextWindow(SearchHost* host) { return Instance(host)->hwndClient; }
uint32_t WindowState(SearchHost* host) {
  EditorInstance* instance = Instance(host);
  const bool macro = instance->macroRun.running != 0;
  uint32_t state = 0;
  if (instance->fResident || !instance->view.text) state |= SEARCH_WINDOW_NO_TEXT;
  if (instance->fRedrawFrozen) state |= SEARCH_WINDOW_REDRAW_FROZEN;
  if (macro) state |= SEARCH_WINDOW_MACRO;
  if (macro && instance->fRedrawFrozen) state |= SEARCH_WINDOW_MACRO_SCREEN_OFF;
  if (instance->macroRunState && instance->macroRunState->recording) state |= SEARCH_WINDOW_RECORDING;
  if (instance->nWindowMode == 1) state |= SEARCH_WINDOW_HIDDEN;
  if ((instance->edit.encodeByte & 0x3F) == 26) state |= SEARCH_WINDOW_BINARY_VIEW;
  if (instance->client.wrapInProgress) state |= SEARCH_WINDOW_HANDED_OVER;
  return state;
}

}  // namespace

void FillSearchHost(EditorInstance* instance, SearchHost* host) {
  host->context = instance;
  host->openEnvironment = OpenEnvironment;
  SharedLink(instance, &host->shared);
  host->document = Document;
  host->colours = Colours;
  host->codePage = CodePage;
  host->frame = Frame;
  host->windowState = WindowState;
  host->topWindow = TopWindow;
  host->textWindow = TextWindow;

  host->getCaret = GetCaret;
  host->moveCaret = MoveCaret;
  host->getSelection = GetSelection;
  host->cancelSelection = CancelSelection;
  host->isReadOnly = ReadOnly;
  host->checkEditable = CheckEditableHere;
  host->replaceText = WindowReplaceText;
  host->beginUndoGroup = BeginUndoGroup;
  host->endUndoGroup = EndUndoGroup;
  host->viewRows = ViewRows;
  host->paintRows = PaintRows;
  host->redrawAll = RedrawAll;
  host->barNotice = BarNotice;
  host->outlineFoundChanged = OutlineFoundChangedHere;
  host->invalidateText = Invalidate;
  host->getTitle = GetTitle;
  host->setTitle = SetTitle;
  host->restoreTitle = RestoreTitle;
  host->hideCaret = HideCaretRows;
  host->pumpMessages = CloseSeenDuringRun;
  host->combiningLength = CombiningLength;
  host->enableFrame = EnableFrame;
  host->enableBars = EnableBars;
  host->relayout = Relayout;
  host->measureRow = MeasureRow;
  host->foreground = Foreground;
  host->messageBox = Box;
  host->beep = Beep;
  host->loading = Loading;
  host->readMore = ReadMore;
  host->hasFilePart = HasFilePart;
  host->openFilePart = OpenFilePart;
  host->progress = Progress;
  host->progressCancelled = ProgressCancelled;
  host->sendCommand = SendCommand;
  host->record = Record;
  host->addHistory = AddHistory;
  host->readHistory = ReadHistory;
  host->keyToCommand = KeyCommand;
  host->isEditorWindow = IsEditor;
  host->textGeometry = Geometry;
  host->offscreenDraw = OffscreenDraw;
  host->saveCaretAndTopRow = SaveCaretAndTop;
  host->listWindows = ListEditorWindows;
  host->tabMode = TabModeOn;
  host->neighbourGroupWindow = NeighbourGroupWindow;
  host->broadcast = Broadcast;
  host->handOver = HandOver;
  host->caretScreenRow = CaretScreenRow;
  host->syncMacro = SyncMacro;
  SearchDialogsFillHost(host);
  FillSearchDialogCallbacks(instance, host);
  host->completion = SearchBoxCompletion;
  host->comboHook = HistoryBoxHook;
  host->refreshImeFocus = SearchRefreshImeFocus;
}

// The settings the search reads are a copy of the window's settings record, taken each
// time the window hands its search out: they follow the environment and the document's
// file type, which change between two searches, and the dialogs' remembered limits.
void RenewSearchSettings(EditorInstance* instance, SearchHost* host) {
  SearchSettingsDefaults(&host->settings);
  SearchSettingsFromRecord(&instance->config.live, &host->settings);
  host->settings.findLimitChecked = instance->searchLimitRemembered[0];
  host->settings.replaceLimitChecked = instance->searchLimitRemembered[1];
}

SEARCH_STATE* WindowSearch(EditorInstance* instance) {
  if (!instance->search) {
    auto* host = static_cast<SearchHost*>(
        TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SearchHost) + sizeof(ProgressDialog)));
    auto* state = static_cast<SEARCH_STATE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SEARCH_STATE)));
    if (!host || !state) {
      TW_FREE(host);
      TW_FREE(state);
      ReportOutOfMemory(__LINE__);
      return nullptr;
    }
    FillSearchHost(instance, host);
    InitSearchState(state, host, instance);
    instance->searchHost = host;
    instance->search = state;
    BindSearchRangeFixup(instance);
  }
  // A close noted by a run that ended before it looked must not stop the next run.
  if (!instance->search->replaceAllRunning) instance->client.closeDuringRun = 0;
  RenewSearchSettings(instance, instance->searchHost);
  return instance->search;
}

GREP_STATE* WindowGrep(EditorInstance* instance) {
  SEARCH_STATE* search = WindowSearch(instance);
  if (!search) return nullptr;
  if (!instance->grep) {
    auto* host = static_cast<GrepHost*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(GrepHost)));
    auto* state = static_cast<GREP_STATE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(GREP_STATE)));
    if (!host || !state) {
      TW_FREE(host);
      TW_FREE(state);
      ReportOutOfMemory(__LINE__);
      return nullptr;
    }
    FillGrepHost(instance, host);
    InitGrepState(state, search, host);
    instance->grepHost = host;
    instance->grep = state;
    return state;
  }
  if (!instance->grep->running) RenewGrepStart(instance, instance->grepHost);
  return instance->grep;
}

void FreeWindowSearch(EditorInstance* instance) {
  if (instance->grep) {
    FreeGrepState(instance->grep);
    instance->grep = static_cast<GREP_STATE*>(TW_FREE(instance->grep));
  }
  if (instance->grepHost) instance->grepHost = static_cast<GrepHost*>(TW_FREE(instance->grepHost));
  if (instance->search) {
    FreeSearchState(instance->search);
    instance->search = static_cast<SEARCH_STATE*>(TW_FREE(instance->search));
    BindSearchRangeFixup(instance);
  }
  if (instance->searchHost) instance->searchHost = static_cast<SearchHost*>(TW_FREE(instance->searchHost));
  if (instance->tagJumpHost) instance->tagJumpHost = static_cast<TAGJUMP_HOST*>(TW_FREE(instance->tagJumpHost));
  if (instance->startupGrep) instance->startupGrep = static_cast<EditorCommandLine*>(TW_FREE(instance->startupGrep));
}

// --- the tag jump ------------------------------------------------------------------------------

namespace {

EditorInstance* JumpInstance(TAGJUMP_HOST* host) { return static_cast<EditorInstance*>(host->context); }
void JumpRefreshImeFocus(TAGJUMP_HOST* host) { RefreshImeFocus(JumpInstance(host)); }

void JumpCaret(TAGJUMP_HOST* host, uint32_t* row, uint32_t* column) {
  const TextView& caret = JumpInstance(host)->caret;
  *row = caret.nRow;
  *column = caret.nCol < 0 ? 0 : static_cast<uint32_t>(caret.nCol);
}

void JumpSaveCaret(TAGJUMP_HOST* host) {
  TextView* caret = &JumpInstance(host)->caret;
  if (caret->text) SaveCaretAndTopRow(caret);
}

int JumpEditorPath(TAGJUMP_HOST* host, HWND window, char* path, int size) {
  EditorInstance* instance = JumpInstance(host);
  char full[260] = "";
  if (window == instance->hwndFrame) CopyTextBounded(full, instance->edit.docPath, sizeof full);
  else if (!QueryEditorFilePath(instance, full, window)) return 0;
  if (!full[0] || strstr(full, "://")) return 0;
  CopyTextBounded(path, full, size);
  return 1;
}

void JumpActivate(TAGJUMP_HOST* host, HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  ActivateEditorWindow(JumpInstance(host), window, nullptr);
}

// The window that shows the file searches the tag's pattern from its top (in its process,
// which may be another).
void JumpSendPattern(TAGJUMP_HOST*, HWND window, const char* pattern) {
  WCHAR text[TAGJUMP_FOLDER_BYTES + 1];
  InternalToWideN(text, pattern, TAGJUMP_FOLDER_BYTES + 1);
  SendViaMapping(window, WMX_PANE_REQUEST, PANEREQ_FINDFROMTOP, text, static_cast<uint32_t>(2 * (wcslen(text) + 1)));
}

// A result window (the editor whose next-result request the output pane walked) takes the
// file itself: pane request 102 with the place.
void JumpSendOpenRequest(TAGJUMP_HOST*, HWND resultWindow, const char* path, int line, int column) {
  if (!resultWindow || !IsWindow(resultWindow) || !path || !path[0]) return;
  OpenAtPosRecord record = {};
  record.line = line;
  record.column = column;
  CopyTextBounded(record.path, path, sizeof record.path);
  SendViaMapping(resultWindow, WMX_PANE_REQUEST, PANEREQ_OPENATPOS, &record, sizeof record);
}

int JumpStartEditor(TAGJUMP_HOST* host, const char* commandLine) {
  return StartOwnProgram(JumpInstance(host), commandLine);
}

void JumpRunError(TAGJUMP_HOST* host, int code) { ShowRunError(JumpInstance(host), code, nullptr); }

void JumpBeep(TAGJUMP_HOST* host) { ErrorBeep(JumpInstance(host)); }

// The editor frames from the top of the stacking order: where the jump looks for a window
// that already shows its file.
HWND JumpWindowInOrder(TAGJUMP_HOST* host, int index) {
  HWND windows[256];
  EditorWindowList list = {windows, 256, 0};
  CollectEditors(JumpInstance(host), &list);
  return index >= 0 && index < list.count ? windows[index] : nullptr;
}

// The direct tag jump and the keyword help open a link at the caret instead of looking
// the word up.
int JumpOpenLink(TAGJUMP_HOST* host) {
  EditorInstance* instance = JumpInstance(host);
  char link[1040];
  int isFileName = 0;
  if (!CaretLinkKind(instance, &isFileName, link, sizeof link)) return 0;
  if (!OpenLinkAtCursor(instance, 4, 0, 0, nullptr)) ErrorBeep(instance);
  return 1;
}

// The word at the caret as the search's pick-up takes it (a selection as it stands),
// leaving the search text as it was.
int JumpWordAtCaret(TAGJUMP_HOST* host, char* word, int size) {
  EditorInstance* instance = JumpInstance(host);
  if (size <= 0) return 0;
  word[0] = 0;
  SEARCH_STATE* st = WindowSearch(instance);
  if (!st) return 0;
  std::string kept(st->searchText, st->searchLength);
  st->pickWords = 0;
  int n = 0;
  if (PickSearchWord(st, nullptr, 1, 0, 0) && st->searchLength) {
    n = static_cast<int>(st->searchLength) < size - 1 ? static_cast<int>(st->searchLength) : size - 1;
    memcpy(word, st->searchText, static_cast<size_t>(n));
    word[n] = 0;
  }
  SetSearchText(st, kept.data(), static_cast<int>(kept.size()));
  if (instance->edit.selection && !instance->input.keyboardSelection && instance->caretHost.cancelSelection)
    instance->caretHost.cancelSelection(&instance->caretHost, 1);
  return n;
}

// The selection dialog waits in its own loop; what it does not take the editor handles.
void JumpDispatch(TAGJUMP_HOST* host, MSG* message) { DispatchEditorMessage(JumpInstance(host), message); }

// The output pane is told while a jump waits on another window.
void JumpOutputPaneBusy(TAGJUMP_HOST* host, int busy) {
  if (GREP_STATE* grep = WindowGrep(JumpInstance(host))) SetOutputPaneBusy(grep, busy);
}

EditorInstance* JumpInstanceOf(const TAGJUMP_HOST* host) { return static_cast<EditorInstance*>(host->context); }

HWND JumpFrame(const TAGJUMP_HOST* host) { return JumpInstanceOf(host)->hwndFrame; }

TAGJUMP_RECORD* JumpStack(const TAGJUMP_HOST* host) {
  TarnwickShareMem2ex* v = JumpInstanceOf(host)->shared.link.view;
  return v ? v->tagJumpStack : nullptr;
}

uint32_t* JumpLastLine(const TAGJUMP_HOST* host) {
  TarnwickShareMem2ex* v = JumpInstanceOf(host)->shared.link.view;
  return v ? reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(v) + SM_LAST_TAGJUMP_LINE) : nullptr;
}

int JumpMacroRunning(const TAGJUMP_HOST* host) {
  TarnwickSharedMem* h = JumpInstanceOf(host)->shared.link.helper;
  return h && h->macroState ? 1 : 0;
}

void JumpPlacement(const TAGJUMP_HOST* host, TAGJUMP_PLACEMENT* out) {
  EditorInstance* instance = JumpInstanceOf(host);
  RECT r;
  if (instance->hwndFrame && GetWindowRect(instance->hwndFrame, &r)) out->windowPosition = {r.left, r.top};
  out->tabGroup = instance->nTabGroup;
  out->tabMode = instance->nTabGroup >= 0;
  out->newTabGroup = NewTabGroupWanted(instance, NEW_GROUP_TAG_JUMP);
}

// The document's folder (with its final backslash) and name, the tags setting.
void JumpLookup(const TAGJUMP_HOST* host, TAGJUMP_LOOKUP* out) {
  EditorInstance* instance = JumpInstanceOf(host);
  const SettingsRecord& live = instance->config.live;
  CopyTextBounded(out->documentFolder, instance->edit.docPath, sizeof out->documentFolder);
  char* slash = strrchr(out->documentFolder, '\\');
  if (slash) {
    CopyTextBounded(out->documentName, slash + 1, sizeof out->documentName);
    slash[1] = 0;
  } else {
    CopyTextBounded(out->documentName, out->documentFolder, sizeof out->documentName);
    out->documentFolder[0] = 0;
  }
  ReadTagsFileName(out->tagsSetting, sizeof out->tagsSetting);
  out->searchParentFolders = live.fields.env.TagsSearchRoot;
  out->cMode = live.fields.env.TagsCmode[0] & 1;
  out->ignoreCase = (live.fields.env.TagsCmode[0] & 2) != 0;
}

// Help goes through the resident process unless SpecialFlags bit 10 asks for it here.
HWND JumpResident(const TAGJUMP_HOST* host) { return GetLiveResidentWindow(JumpInstanceOf(host)); }
int JumpHelpHere(const TAGJUMP_HOST* host) {
  return (JumpInstanceOf(host)->config.live.fields.env.SpecialFlags & 0x400) != 0;
}

}  // namespace

TAGJUMP_HOST* WindowTagJump(EditorInstance* instance) {
  if (instance->tagJumpHost) return instance->tagJumpHost;
  auto* host = static_cast<TAGJUMP_HOST*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TAGJUMP_HOST) + TAGJUMP_FOLDER_BYTES));
  if (!host) return nullptr;
  host->context = instance;
  host->savedFolder = instance->tagJumpFolder;
  host->messageResult = &instance->macroRun.lastResult;
  host->commandPrefix = "";
  char* program = reinterpret_cast<char*>(host + 1);
  GetProgramFolder(program);
  size_t n = strlen(program);
  if (n && program[n - 1] != '\\' && n + 1 < TAGJUMP_FOLDER_BYTES) {
    program[n] = '\\';
    program[n + 1] = 0;
  }
  host->programFolder = program;
  host->Frame = JumpFrame;
  host->Stack = JumpStack;
  host->LastJumpLine = JumpLastLine;
  host->MacroRunning = JumpMacroRunning;
  host->Placement = JumpPlacement;
  host->Lookup = JumpLookup;
  host->ResidentWindow = JumpResident;
  host->HelpHere = JumpHelpHere;
  host->Caret = JumpCaret;
  host->SaveCaretAndTop = JumpSaveCaret;
  host->EditorFilePath = JumpEditorPath;
  host->ActivateForJump = JumpActivate;
  host->SendSearchPattern = JumpSendPattern;
  host->SendOpenRequest = JumpSendOpenRequest;
  host->StartEditor = JumpStartEditor;
  host->ShowRunError = JumpRunError;
  host->Beep = JumpBeep;
  host->WindowInOrder = JumpWindowInOrder;
  host->OpenLinkAtCaret = JumpOpenLink;
  host->WordAtCaret = JumpWordAtCaret;
  host->DispatchEditorMessage = JumpDispatch;
  host->SetOutputPaneBusy = JumpOutputPaneBusy;
  host->RefreshImeFocus = JumpRefreshImeFocus;
  instance->tagJumpHost = host;
  return host;
}

// --- a grep given as a command line ------------------------------------------------------------

namespace {

// The "/g" letters write their bytes where the parser says: the helper block below
// 0x10000, the second block with the flag; anything outside both is dropped.
void WriteGrepOptions(EditorInstance* instance, const EditorCommandLine* o) {
  for (int i = 0; i < o->grepOptionCount && i < 32; ++i) {
    const GrepOptionWrite& w = o->grepOptions[i];
    const bool second = (w.offset & kGrepOptionInShareMem2ex) != 0;
    const uint32_t offset = w.offset & ~kGrepOptionInShareMem2ex;
    uint8_t* base = second ? reinterpret_cast<uint8_t*>(instance->shared.link.view)
                           : reinterpret_cast<uint8_t*>(instance->shared.link.helper);
    const uint32_t size = second ? sizeof(TarnwickShareMem2ex) : sizeof(TarnwickSharedMem);
    if (base && offset < size) base[offset] = w.value;
  }
  if (o->grepClearSearchExByte && instance->shared.link.view)
    reinterpret_cast<SEARCH_EX_BLOCK*>(instance->shared.link.view->searchEx)->ruleOn = 0;
}

}  // namespace

int RunGrepCommandLine(EditorInstance* instance, const EditorCommandLine* o) {
  if (o->grepKind == kGrepNotGiven || o->grepFailed) return 0;
  GREP_STATE* grep = WindowGrep(instance);
  if (!grep || grep->running || grep->dialogActive) {
    ErrorBeep(instance);
    return 0;
  }
  GrepHost* h = grep->host;
  SearchHost* sh = grep->search->host;
  WriteGrepOptions(instance, o);
  if (o->dirGiven && o->currentDir[0]) {
    CopyTextBounded(instance->currentDirectory, o->currentDir, sizeof instance->currentDirectory);
    CopyTextBounded(h->folder, o->currentDir, sizeof h->folder);
  }
  if (o->grepKind == kGrepDialog) {
    h->startedForDialog = 1;
    h->tabStartMode = static_cast<uint8_t>(instance->nTabStartMode);
    GrepCommand(grep, 0, 0);
    return 1;
  }
  if (uint16_t* searchW = sh->shared.searchW) {
    int n = 0;
    for (; n < SEARCH_SHARED_UNITS - 1 && o->grepSearchWide[n]; ++n) searchW[n] = o->grepSearchWide[n];
    searchW[n] = 0;
  }
  SetSearchText(grep->search, o->grepSearch, static_cast<int>(strlen(o->grepSearch)));
  // "/f" names the encoding the target files are read in; without it each file's own is
  // detected.
  grep->encoding = o->encodingGiven && !o->encodingAuto ? static_cast<uint8_t>(o->encodingKind) : 0;
  if (char* target = h->shared.target) {
    // "-" names a copy the run deletes, "+" the sending window's own unchanged file.
    int at = 0;
    if (o->grepTargetKind == 1) target[at++] = GREP_TARGET_TEMPORARY;
    else if (o->grepTargetKind == 2) target[at++] = GREP_TARGET_OWN_FILE;
    CopyTextBounded(target + at, o->grepTarget, GREP_TARGET_BYTES - at);
  }
  // A grep-replace comes this way from the start's command line, written by the window
  // whose dialog asked its questions; its replace text is the shared current one.
  grep->replace = o->grepReplaceP;
  grep->backup = o->grepReplaceP && o->grepReplaceB;
  grep->preview = o->grepReplaceP && o->grepReplaceV;
  if (grep->replace && sh->shared.replaceW) {
    static char replaceText[SEARCH_TEXT_MAX + 1];
    WideToInternalN(replaceText, reinterpret_cast<const WCHAR*>(sh->shared.replaceW), sizeof replaceText);
    SetReplaceText(grep->search, replaceText, static_cast<int>(strlen(replaceText)));
  }
  // "@": the hidden editor the output pane started writes the result lines to its standard
  // output, which the pane reads, and ("$") each searched file's name to standard error;
  // the summary goes to the window that asked the pane. The window has nothing to show
  // afterwards and ends.
  h->stdoutMode = o->grepToStdout;
  h->namesToStderr = o->grepToStdout && o->grepErrorsToStderr;
  h->paneRequesterWindow = o->grepToStdout && h->shared.paneRequester
                               ? reinterpret_cast<HWND>(static_cast<uintptr_t>(*h->shared.paneRequester))
                               : nullptr;
  if (h->paneRequesterWindow && !IsWindow(h->paneRequesterWindow)) h->paneRequesterWindow = nullptr;
  ApplyGrepConfiguration(grep);
  RunGrep(grep, 0, 0);
  if (o->grepToStdout) {
    if (h->shared.lastResultWindow && *h->shared.lastResultWindow == reinterpret_cast<uintptr_t>(instance->hwndFrame))
      *h->shared.lastResultWindow = 0;
    h->stdoutMode = 0;
    if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, CMD_QUIT_UNASKED, COMMAND_QUEUED);
  }
  return 1;
}

int RunGrepCommandText(EditorInstance* instance, const char* text) {
  auto* options = static_cast<EditorCommandLine*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(EditorCommandLine)));
  if (!options) return 0;
  CommandLineContext context = {instance->fResident, SW_SHOWNORMAL, instance->config.live.fields.env.AutoShrink};
  int ran = 0;
  if (ParseEditorCommandLine(text, &context, options)) {
    // A grep handed over by another window never replaces: it would save files nobody here
    // was asked about.
    options->grepReplaceP = 0;
    GREP_STATE* grep = WindowGrep(instance);
    const bool runs = options->grepKind == kGrepRun && !options->grepFailed && options->grepSearch[0] && grep &&
                      !grep->running && !grep->dialogActive;
    // The new results take the place of what the window showed; until they are all in,
    // a macro that follows them is told that the window is busy.
    if (runs) {
      instance->grepLoad.running = 1;
      instance->program->freeStartDocument(instance);
      instance->program->clearDocumentView(instance, 0);
      UndoClear(&instance->undo);
    }
    ran = RunGrepCommandLine(instance, options);
    instance->grepLoad.running = 0;
  }
  TW_FREE(options);
  return ran;
}

void KeepStartupGrep(EditorInstance* instance, const EditorCommandLine* options) {
  if (options->grepKind == kGrepNotGiven) return;
  if (!instance->startupGrep)
    instance->startupGrep = static_cast<EditorCommandLine*>(TW_ALLOC(LMEM_FIXED, sizeof(EditorCommandLine)));
  if (instance->startupGrep) memcpy(instance->startupGrep, options, sizeof *options);
}

int RunStartupGrep(EditorInstance* instance) {
  EditorCommandLine* options = instance->startupGrep;
  if (!options) return 0;
  instance->startupGrep = nullptr;
  int ran = RunGrepCommandLine(instance, options);
  TW_FREE(options);
  return ran;
}
