// Until the window holds an editing part of its own, this one is made for the mouse
// selection and the line commands; the host gives editing what it needs of the window
// for them: the error beep, the message boxes and the clipboard copy of Cut.
#include "window/WindowEdit.h"

#include "app/AppShell.h"
#include "app/EditorInstance.h"
#include "app/WindowWrappers.h"
#include "draw/CaretRows.h"
#include "highlight/ColorView.h"
#include "platform/CheckedAlloc.h"
#include "text/Clipboard.h"
#include "text/Edit.h"
#include "text/Undo.h"

namespace {

// Valid only once WindowEditState has stored the instance as the host's context, which it does
// before it installs the callbacks below.
EditorInstance* Owner(EditHost* host) { return static_cast<EditorInstance*>(host->context); }

void Beep(EditHost* host) { ErrorBeep(Owner(host)); }

int Box(EditHost* host, const char* text, UINT flags) { return ShowMessageEx(Owner(host), text, nullptr, flags); }

int CopyForCut(EditHost* host, int append) {
  EditorInstance* instance = Owner(host);
  return ClipboardCopyForCut(instance->mouse.edit, instance->mouse.clipHost, append);
}

// Document rows, last included, become screen rows with the end one past the last. With top row
// 100, rows 95 to 102 give -5 and 3, cut to 0 and 3. One row beyond visibleRows is allowed for, so
// a partly visible bottom row is repainted too; a range wholly off the screen is skipped.
void RowsChanged(EditorInstance* instance, uint32_t first, uint32_t last) {
  ViewDrawState* view = &instance->view;
  const int top = static_cast<int>(view->topRow);
  const int from = static_cast<int>(first) - top, to = static_cast<int>(last) - top + 1;
  const int rows = view->geometry.visibleRows + 1;
  if (to <= 0 || from > rows) return;
  InvalidateScreenRows(view, from < 0 ? 0 : from, to > rows ? rows : to);
}

}  // namespace

// All four parts are made together or not at all, and mouse.edit is set only when they are
// complete. Callers that edit should come through here instead of reading mouse.edit, because each
// call also refreshes the values copied below.
EditState* WindowEditState(EditorInstance* instance) {
  MouseInputState* m = &instance->mouse;
  if (!m->edit) {
    auto* e = static_cast<EditState*>(TW_ALLOC(LPTR, sizeof(EditState)));
    auto* u = static_cast<UndoState*>(TW_ALLOC(LPTR, sizeof(UndoState)));
    auto* host = static_cast<EditHost*>(TW_ALLOC(LPTR, sizeof(EditHost)));
    auto* clip = static_cast<ClipHost*>(TW_ALLOC(LPTR, sizeof(ClipHost)));
    if (e && u) EditBind(e, instance, instance->view.text, &instance->caret, &instance->view, u, host);
    // The undo buffer is initialised last, only when all four allocations succeeded, so the
    // failure path has no filled buffer to release.
    if (!e || !u || !host || !clip || !UndoBufferInit(u, 0)) {
      TW_FREE(e), TW_FREE(u), TW_FREE(host), TW_FREE(clip);
      ReportOutOfMemory(__LINE__);
      return nullptr;
    }
    host->context = instance;
    host->errorBeep = Beep;
    host->messageBox = Box;
    host->copySelection = CopyForCut;
    clip->context = instance;
    m->edit = e;
    m->undo = u;
    m->editHost = host;
    m->clipHost = clip;
  }
  EditState* e = m->edit;
  // The document may have been replaced since.
  e->text = instance->view.text;
  // These are copies: a change of the read-only state, the document kind or the macro state
  // reaches the editing part only with the next call.
  e->readOnly = instance->edit.readOnly;
  e->docKind = instance->edit.docKind;
  e->macroRunning = instance->macroRun.running;
  m->clipHost->owner = instance->hwndClient;
  // With no document in the view the result is null, though the parts stay allocated for later.
  return e->text ? e : nullptr;
}

ClipHost* WindowClipHost(EditorInstance* instance) {
  return WindowEditState(instance) ? instance->mouse.clipHost : nullptr;
}

// The undo buffer is released before the structure that holds it, and the nulled pointers let
// WindowEditState build a new set afterwards.
void FreeWindowEdit(EditorInstance* instance) {
  MouseInputState* m = &instance->mouse;
  if (m->undo) UndoBufferFree(m->undo);
  TW_FREE(m->edit), TW_FREE(m->undo), TW_FREE(m->editHost), TW_FREE(m->clipHost);
  m->edit = nullptr, m->undo = nullptr, m->editHost = nullptr, m->clipHost = nullptr;
}

// Does not create the editing part: without one the result is 0 and the four outputs are left
// untouched.
int WindowSelection(EditorInstance* instance, uint32_t* row0, int32_t* col0, uint32_t* row1, int32_t* col1) {
  EditState* e = instance->mouse.edit;
  return e && EditSelectionRange(e, row0, col0, row1, col1);
}

void ShowWindowSelection(EditorInstance* instance) {
  ColorView* cv = instance->colorView;
  uint32_t r0 = 0, r1 = 0;
  int32_t c0 = 0, c1 = 0;
  const int shown = WindowSelection(instance, &r0, &c0, &r1, &c1);
  const EditState* e = instance->mouse.edit;
  // The old rows must be repainted before the colouring state is overwritten, since only it still
  // knows them. When rows 10 to 20 become 15 to 25, this call covers the first range and the last
  // line of the function the second.
  if (cv && cv->selection.shown) RowsChanged(instance, cv->selection.firstRow, cv->selection.lastRow);
  // 0 is no selection, 1 a running one, 2 a box. The editing part can be read here because a shown
  // selection implies that it exists.
  instance->edit.selection = !shown ? 0 : e->box ? 2 : 1;
  if (shown) {
    // The ends in order: the queries and the drag read them so.
    ViewSelectionExtent& s = instance->view.selection;
    s.startRow = static_cast<int32_t>(r0), s.startByte = c0;
    s.endRow = static_cast<int32_t>(r1), s.endByte = c1;
  }
  if (cv) {
    cv->selection.shown = shown;
    cv->selection.box = shown && e->box;
    cv->selection.firstRow = r0;
    cv->selection.lastRow = r1;
    cv->selection.startColumn = c0;
    cv->selection.endColumn = c1;
    cv->selection.boxLeft = instance->view.selection.startColumn;
    cv->selection.boxRight = instance->view.selection.endColumn;
  }
  if (shown) RowsChanged(instance, r0, r1);
}

void SetWindowSelection(EditorInstance* instance, uint32_t row0, int32_t col0, uint32_t row1, int32_t col1, int box) {
  EditState* e = WindowEditState(instance);
  if (!e) return;
  if (row0 == row1 && col0 == col1) {
    CancelWindowSelection(instance);   // an empty selection is none
    return;
  }
  // Ends are ordered by row, then by column: (12, 3) to (10, 7) becomes (10, 7) to (12, 3). Each
  // column stays with its row, so in a box the first column can be the larger one.
  if (row1 < row0 || (row1 == row0 && col1 < col0)) {
    uint32_t r = row0;
    row0 = row1, row1 = r;
    int32_t c = col0;
    col0 = col1, col1 = c;
  }
  EditSetSelection(e, row0, col0, row1, col1, box);
  ShowWindowSelection(instance);
}

// The displays are updated even when nothing was selected, which clears a selection that the
// colouring state still shows.
void CancelWindowSelection(EditorInstance* instance) {
  EditState* e = instance->mouse.edit;
  if (e && e->selectionExists) EditClearSelection(e);
  ShowWindowSelection(instance);
}
