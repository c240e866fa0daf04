#include "app/CaretHostFill.h"

#include "app/AppShell.h"
#include "app/WindowWrappers.h"
#include "draw/CaretRows.h"
#include "highlight/ColorEngine.h"
#include "search/SearchState.h"
#include "text/TextLoad.h"
#include "window/DispatchSelection.h"
#include "window/OutlinePane.h"
#include "window/StatusBar.h"
#include "window/WindowDoc.h"
#include "window/WindowInput.h"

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

// Browse mode of the window: the caret is removed while the view scrolls like a viewer.
int BrowseMode(CaretHost* host) { return Instance(host)->client.browseMode ? CARET_BROWSE_CARETLESS : CARET_BROWSE_OFF; }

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

void CursorEventMacro(CaretHost* host, int stop, int macroRunning) {
  ScheduleCursorEventMacro(Instance(host), stop, macroRunning);
}

}  // namespace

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
  FillSelectionCallbacks(host);
  host->foundLength = FoundLength;
  host->searchSelectsFound = SelectsFound;
  host->caretPlaced = CaretPlaced;
  host->colorAttrAt = ColorAttrAt;
  host->menuActive = MenuActive;
  host->cursorEventMacro = CursorEventMacro;
}

void BindWindowCaret(EditorInstance* instance) {
  FillCaretHost(instance, &instance->caretHost);
  // Folds, the view's selection ends and the range edit's last row follow the rows an edit
  // inserts or removes.
  instance->caretFixup.context = instance;
  instance->caretFixup.editRange = &instance->editRangeRecord;
  instance->caretFixup.outlineShift = OutlineShift;
  instance->caretHost.fixup = &instance->caretFixup;
  instance->caretHost.editable = &instance->rangeEditRows;
  InitTextView(&instance->caret, instance, instance->view.text, &instance->view, &instance->caretHost);
  instance->view.hover.hitTest = HoverHitTest;
  instance->view.hover.hitContext = instance;
}
