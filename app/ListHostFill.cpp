#include "app/ListHostFill.h"

#include <string.h>

#include "app/AppShell.h"
#include "app/SearchHostFill.h"
#include "app/WindowWrappers.h"
#include "config/KeyTable.h"
#include "platform/CheckedAlloc.h"
#include "search/SearchState.h"
#include "text/CaretPlace.h"
#include "window/KeyDispatch.h"

namespace {

EditorInstance* Instance(ListHost* host) { return static_cast<EditorInstance*>(host->context); }

void Caret(ListHost* host, uint32_t* row, uint32_t* column) {
  const TextView& caret = Instance(host)->caret;
  *row = caret.nRow;
  *column = caret.nCol < 0 ? 0 : static_cast<uint32_t>(caret.nCol);
}

// Every jump of a list: the selection goes, the caret moves with context rows above it
// when the placement asks for them.
void MoveCaret(ListHost* host, uint32_t row, uint32_t column, int placement, int) {
  EditorInstance* instance = Instance(host);
  TextView* caret = &instance->caret;
  if (!caret->text) return;
  if (instance->caretHost.cancelSelection) instance->caretHost.cancelSelection(&instance->caretHost, 1);
  MoveCaretEx(caret, row, static_cast<int32_t>(column), 0, 0, placement ? MOVE_EX_CONTEXT : MOVE_EX_PLAIN);
}

void ExecuteCommand(ListHost* host, int command) {
  if (HWND frame = Instance(host)->hwndFrame) SendMessageW(frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void TextRows(ListHost* host, uint32_t* top, uint32_t* visible) {
  EditorInstance* instance = Instance(host);
  *top = instance->view.topRow;
  int32_t rows = instance->view.geometry.visibleRows;
  *visible = rows > 0 ? static_cast<uint32_t>(rows) : 30;
}

void Beep(ListHost* host) { ErrorBeep(Instance(host)); }

UINT CodePage(ListHost* host) {
  uint16_t cp = Instance(host)->fontSet.codePage;
  return cp ? cp : 932;
}

int KeyCommand(ListHost* host, UINT key, int modifiers) {
  return KeyToCommand(Instance(host), key, modifiers ? KEYFLAG_LIVE : 0);
}

const char* SearchString(ListHost* host) {
  SEARCH_STATE* search = Instance(host)->search;
  return search && search->searchLength ? search->searchText : nullptr;
}

int HighlightOn(ListHost* host) {
  SEARCH_STATE* search = Instance(host)->search;
  return search && search->highlightOn;
}

}  // namespace

void FillListHost(EditorInstance* instance, ListHost* host) {
  host->context = instance;
  host->view = instance->colorView;
  host->frame = instance->hwndFrame;
  host->beepSuppressed = instance->fBeepOff;
  host->pendingBeeps = instance->nPendingBeeps;
  host->caret = Caret;
  host->moveCaret = MoveCaret;
  host->executeCommand = ExecuteCommand;
  host->textWindowRows = TextRows;
  host->errorBeep = Beep;
  host->textCodePage = CodePage;
  host->keyToCommand = KeyCommand;
  host->searchString = SearchString;
  host->searchHighlightOn = HighlightOn;
}

ListHost* WindowListHost(EditorInstance* instance) {
  if (!instance->listHost) {
    instance->listHost = static_cast<ListHost*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ListHost)));
    if (!instance->listHost) return nullptr;
  }
  FillListHost(instance, instance->listHost);
  return instance->listHost;
}

void FreeWindowListHost(EditorInstance* instance) {
  if (instance->listHost) instance->listHost = static_cast<ListHost*>(TW_FREE(instance->listHost));
}
