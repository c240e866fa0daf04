#include "app/ListHostFill.h"

#include <string.h>

#include "app/AppShell.h"
#include "app/DialogFont.h"
#include "app/DialogRunners.h"
#include "app/EditorProcesses.h"
#include "app/SearchDialogHostFill.h"
#include "app/SearchHostFill.h"
#include "app/WindowWrappers.h"
#include "config/ConfigChoice.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "search/SearchCommands.h"
#include "search/SearchMatch.h"
#include "search/SearchState.h"
#include "text/CaretMove.h"
#include "text/CaretPlace.h"
#include "window/DispatchSelection.h"
#include "window/KeyDispatch.h"
#include "window/WindowInput.h"
#include "window/ViewScrolling.h"

namespace {

EditorInstance* Instance(ListHost* host) { return static_cast<EditorInstance*>(host->context); }

// A tab that is not its group's visible one has no focus to show (the focus is another tab's).
HWND FocusIfActiveTab(ListHost* host) { return GetFocusIfActiveTab(Instance(host)); }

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

// The list window's Find button: the find dialog over the list, which leaves the
// window's search string set for the list's own search.
int AskSearch(ListHost* host, HWND owner) {
  SEARCH_STATE* search = WindowSearch(Instance(host));
  return search ? AskSearchString(search, owner, 0) : 0;
}

// The matcher folds the text in place when case is ignored, so it works on a copy.
int MatchSearch(ListHost* host, const char* text, int length) {
  SEARCH_STATE* search = Instance(host)->search;
  if (!search || !search->searchLength || length < 0) return 0;
  char small[512];
  char* copy = length < static_cast<int>(sizeof small) ? small : static_cast<char*>(TW_ALLOC(LMEM_FIXED, length + 1));
  if (!copy) return 0;
  memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = 0;
  const int found = MatchSearchInText(search, copy, 0, nullptr, nullptr);
  if (copy != small) TW_FREE(copy);
  return found;
}

// The list flags belong to the configuration the live record was read from: its
// "HilightList" value, so the next start and every editor of the type open the same list.
void SaveListFlags(ListHost* host, uint32_t flags) {
  EditorInstance* instance = Instance(host);
  instance->config.live.fields.config.HilightList = flags;
  char name[CONFIG_NAME_BYTES];
  DocumentConfigName(&instance->config, name);
  WriteHilightListSetting(&instance->config, name);
  BroadcastToEditors(instance, WMX_OUTLINE_SETTINGS_CHANGED, 0);
}

// The lines of an entry: a stream selection with the caret at its start, which the
// selection's moving end then is.
void SelectRows(ListHost* host, uint32_t firstRow, uint32_t firstColumn, uint32_t endRow, uint32_t endColumn) {
  EditorInstance* instance = Instance(host);
  if (!instance->caret.text) return;
  SelectRange(instance, firstRow, static_cast<int32_t>(firstColumn), endRow, static_cast<int32_t>(endColumn));
  instance->view.caretAtSelectionStart = 1;
  MoveCaretTo(&instance->caret, firstRow, 0, PLACE_SCROLL);
}

// The binary view's wheel turns the text window as its own wheel would. Not through the
// text window's WM_MOUSEWHEEL: that one leaves the wheel to a bar of the frame the cursor
// stands over, and the cursor stands over the binary view.
void ScrollByWheel(ListHost* host, int delta) {
  EditorInstance* instance = Instance(host);
  if (instance->hwndClient) MouseWheel(instance, delta);
}

// The binary view's click moves the caret by words; the text window stays where it stood.
void SaveViewPosition(ListHost* host) {
  EditorInstance* instance = Instance(host);
  instance->listSavedTopRow = instance->view.topRow;
}
void RestoreViewPosition(ListHost* host, uint32_t top) {
  EditorInstance* instance = Instance(host);
  ScrollTextViewToRow(instance, top == 0x80000000u ? instance->listSavedTopRow : top);
}

// The list lowers the beep for its steps in its own copy of the window's byte.
void CaretWordRightStep(ListHost* host) {
  EditorInstance* instance = Instance(host);
  if (!instance->caret.text) return;
  const uint8_t kept = instance->fBeepOff;
  instance->fBeepOff = host->beepSuppressed;
  CaretWordRight(&instance->caret);
  instance->fBeepOff = kept;
}

int PaintingSuspended(ListHost* host) {
  EditorInstance* instance = Instance(host);
  return instance->fRedrawFrozen || instance->view.noDraw;
}

void HeadlineChanged(ListHost* host) {
  if (HWND bar = Instance(host)->headlineBar) InvalidateRect(bar, nullptr, FALSE);
}

void ShowSearchKeys(ListHost* host, HWND dialog) { ShowWindowSearchKeys(Instance(host), dialog); }
void ShowHelp(ListHost* host, int context) { ShowEditorHelpAt(Instance(host), context); }

void ListDialogFont(ListHost* host, HWND dialog, int item) { SetDialogFont(Instance(host), dialog, item, 0, 0); }
void ListReleaseFont(ListHost* host) { ReleaseDialogFont(Instance(host), 0); }

INT_PTR RunListDialog(ListHost* host, int id, DLGPROC proc, LPARAM param) {
  return AppDialogBoxParam(Instance(host), id, proc, param);
}

void KeyFilter(ListHost*, int install) {
  if (install) BeginMsgFilterHook();
  else EndMsgFilterHook();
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
  host->askSearchString = AskSearch;
  host->matchSearch = MatchSearch;
  host->saveListFlags = SaveListFlags;
  host->setDialogFont = ListDialogFont;
  host->releaseDialogFont = ListReleaseFont;
  host->runDialog = RunListDialog;
  host->dialogKeyFilter = KeyFilter;
  host->headlineShown = instance->headlineBar && IsWindowVisible(instance->headlineBar);
  // The margin's own width in digits ("LeftMargin" 4-7), when the user set one; 0 leaves
  // the binary view's address column at its narrowest.
  const EnvFields& env = instance->config.live.fields.env;
  host->lineNumberDigits = env.LeftMarginFlags[3] ? env.LeftMarginNumber : 0;
  host->selectRows = SelectRows;
  host->scrollByWheel = ScrollByWheel;
  host->saveViewPosition = SaveViewPosition;
  host->restoreViewPosition = RestoreViewPosition;
  host->caretWordRight = CaretWordRightStep;
  host->paintingSuspended = PaintingSuspended;
  host->headlineChanged = HeadlineChanged;
  host->showKeysOnSearchButtons = ShowSearchKeys;
  host->showHelp = ShowHelp;
  host->focusIfActiveTab = FocusIfActiveTab;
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
