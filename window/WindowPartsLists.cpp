#include "window/WindowParts.h"
#include "platform/CommandSend.h"
#include "window/WindowParts_int.h"

#include <string.h>
#include <string>

#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "shell/WindowWrappers.h"
#include "config/ConfigChoice.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "search/SearchCommands.h"
#include "search/SearchMatch.h"
#include "search/SearchState.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "text/TextStore.h"
#include "edit/Undo.h"
#include "window/DispatchSelection.h"
#include "window/KeyCommand.h"
#include "window/WindowInput.h"
#include "window/ViewScrolling.h"
#include "outline/OutlinePane.h"
#include "window/Folding.h"
#include "text/FoldRanges.h"
#include "lists/Clist.h"
#include "search/SearchHost.h"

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
  if (HWND frame = Instance(host)->hwndFrame) RunCommandIn(frame, command, COMMAND_NOW);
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

// The list window's and the outline pane's "C&onfig...", over their own window.
int OpenConfigFromList(ListHost* host, HWND owner, int page) {
  EditorInstance* instance = Instance(host);
  return instance->settingsDoor->openConfig(instance, owner, page);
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

// The list lowers the beep for its steps through the window's own byte.
void CaretWordRightStep(ListHost* host) {
  EditorInstance* instance = Instance(host);
  if (instance->caret.text) CaretWordRight(&instance->caret);
}

ColorView* View(ListHost* host) { return Instance(host)->colorView; }
HWND Frame(ListHost* host) { return Instance(host)->hwndFrame; }
HWND TextWindow(ListHost* host) { return Instance(host)->hwndClient; }
HWND PaneWindow(ListHost* host) {
  OUTLINE_PANE* pane = Instance(host)->outlinePane;
  return pane ? pane->window : nullptr;
}
CLIST* PaneList(ListHost* host) {
  OUTLINE_PANE* pane = Instance(host)->outlinePane;
  return pane && pane->window ? &pane->clist : nullptr;
}
HWND PaneControl(ListHost* host) {
  OUTLINE_PANE* pane = Instance(host)->outlinePane;
  return pane ? pane->list : nullptr;
}
uint32_t WindowState(ListHost* host) {
  EditorInstance* instance = Instance(host);
  uint32_t bits = 0;
  if (instance->headlineBar && IsWindowVisible(instance->headlineBar)) bits |= LIST_HEADLINE_SHOWN;
  if (OUTLINE_PANE* pane = instance->outlinePane) {
    if (pane->window && IsWindowVisible(pane->window) && pane->jumpOption) bits |= LIST_PANE_DETAIL_JUMP;
    if (pane->headlineFrozen) bits |= LIST_HEADLINE_FROZEN;
    if (pane->noTreeDrag) bits |= LIST_TREE_DRAG_OFF;
  }
  return bits;
}
// The margin's own width in digits ("LeftMargin" 4-7), when the user set one; 0 leaves
// the binary view's address column at its narrowest.
int32_t LineNumberDigits(ListHost* host) {
  const EnvFields& env = Instance(host)->config.live.fields.env;
  return env.LeftMarginFlags[3] ? env.LeftMarginNumber : 0;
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

int DocumentReadOnly(ListHost* host) { return Instance(host)->edit.readOnly != 0; }

// --- the outline tree's edits: each one undo group ------------------------------------------

constexpr int kEofMark = 5;   // the last row ends with the end-of-file mark

int32_t RowTextLength(CText* t, uint32_t row) {
  int32_t n = static_cast<int32_t>(RowLength(&t->store->rows[row]));
  if (row == t->store->lastRow) n = n > kEofMark ? n - kEofMark : 0;
  return n;
}

// The text at the caret, as one undo step with the caret saved after it.
int InsertHere(EditorInstance* instance, const char* text) {
  EditState* e = &instance->editing;
  if (!InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 1, 1)) return 0;
  UndoSaveCaret(e->undo, nullptr);
  RefreshRangeEndRows(e);
  return 1;
}

// The caret at the start of row, or, past the last row, at the end of a document that
// ends with a line break (one is added when it does not).
void CaretForInsert(EditorInstance* instance, uint32_t row) {
  CText* t = instance->caret.text;
  const uint32_t last = t->store->lastRow;
  if (row <= last) {
    MoveCaretTo(&instance->caret, row, 0, PLACE_SCROLL);
    return;
  }
  MoveCaretTo(&instance->caret, last, RowTextLength(t, last), PLACE_SCROLL);
  if (RowTextLength(t, last) > 0) {
    InsertHere(instance, "\r\n");
    MoveCaretTo(&instance->caret, t->store->lastRow, 0, PLACE_SCROLL);
  }
}

int MoveRows(ListHost* host, uint32_t first, uint32_t end, uint32_t target) {
  EditorInstance* instance = Instance(host);
  EditState* e = &instance->editing;
  CText* t = instance->caret.text;
  if (!t || IsDocReadOnly(e) || (target >= first && target < end)) return 0;
  const uint32_t last = t->store->lastRow;
  const bool toEnd = end > last;
  const uint32_t lastRow = toEnd ? last : end;
  const int32_t lastColumn = toEnd ? RowTextLength(t, last) : 0;
  HGLOBAL block = nullptr;
  if (!BuildClipboardTextRange(e, &instance->clipHost, &block, CLIP_FORM_INTERNAL, first, 0, lastRow, lastColumn) ||
      !block)
    return 0;
  const char* text = static_cast<const char*>(GlobalLock(block));
  if (!text) {
    GlobalFree(block);
    return 0;
  }
  if (instance->caretHost.cancelSelection) instance->caretHost.cancelSelection(&instance->caretHost, 1);
  UndoBeginGroup(e->undo);
  auto put = [&](uint32_t row) {
    CaretForInsert(instance, row);
    InsertHere(instance, text);
    // A section that had no final line break gets one where it lands before other text.
    if (toEnd && row <= t->store->lastRow && instance->caret.nCol > 0) InsertHere(instance, "\r\n");
  };
  // Deleted as a selection, which keeps the section's text for undo.
  auto remove = [&]() {
    EditSetSelection(e, first, 0, lastRow, lastColumn, 0);
    DeleteSelection(e);
  };
  // Whatever moves later in the text goes first, so the other's rows stay where they are.
  if (target > last || target >= end) {
    put(target);
    remove();
  } else {
    remove();
    put(target);
  }
  UndoEndGroup(e->undo);
  GlobalUnlock(block);
  GlobalFree(block);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return 1;
}

int ReplaceInLine(ListHost* host, uint32_t row, int column, int length, const char* text, int textLength) {
  EditorInstance* instance = Instance(host);
  EditState* e = &instance->editing;
  CText* t = instance->caret.text;
  if (!t || IsDocReadOnly(e) || row > t->store->lastRow) return 0;
  if (column < 0) {
    // After the line's leading blanks.
    TextPageStore* s = t->store;
    if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return 0;
    const char* bytes = RowBytes(s, row);
    const int32_t n = RowTextLength(t, row);
    column = 0;
    while (column < n && (bytes[column] == ' ' || bytes[column] == '\t')) ++column;
  }
  const int32_t end = column + length <= RowTextLength(t, row) ? column + length : RowTextLength(t, row);
  std::string replacement(text, static_cast<size_t>(textLength));
  EditSetSelection(e, row, column, row, end, 0);
  const int done = ReplaceSelectionWithText(e, replacement.c_str());
  EditClearSelection(e);
  return done;
}

int InsertAtRow(ListHost* host, uint32_t row, const char* text, int length) {
  EditorInstance* instance = Instance(host);
  EditState* e = &instance->editing;
  if (!instance->caret.text || IsDocReadOnly(e)) return 0;
  if (instance->caretHost.cancelSelection) instance->caretHost.cancelSelection(&instance->caretHost, 1);
  std::string line(text, static_cast<size_t>(length));
  UndoBeginGroup(e->undo);
  CaretForInsert(instance, row);
  const int done = InsertHere(instance, line.c_str());
  UndoEndGroup(e->undo);
  return done;
}

void RefreshPaneNow(ListHost* host) {
  if (OUTLINE_PANE* pane = Instance(host)->outlinePane) RefreshOutlineNow(pane);
}

int ListMessageBox(ListHost* host, const char* text, UINT flags) {
  return ShowMessageEx(Instance(host), text, nullptr, flags);
}

void KeyFilter(ListHost*, int install) {
  if (install) BeginMsgFilterHook();
  else EndMsgFilterHook();
}

// A selection of an entry's rows ends as the configuration trims an outline range.
uint32_t TrimSelectionEnd(ListHost* host, uint32_t firstRow, uint32_t endRow) {
  return TrimFoldRangeEnd(Instance(host), firstRow, endRow, FOLD_OUTLINE, 1);
}

}  // namespace

void FillListHost(EditorInstance* instance, ListHost* host) {
  host->context = instance;
  // Options the lists read as they act, from the window's live settings.
  host->clickThrough = &instance->config.live.fields.env.InactiveClick;
  host->sortGroups = &instance->config.live.fields.config.more.OutlineExInv;
  host->activatedAt = &instance->client.activatedAt;
  host->view = View;
  host->frame = Frame;
  host->textWindow = TextWindow;
  host->outlinePane = PaneWindow;
  host->paneList = PaneList;
  host->paneControl = PaneControl;
  host->windowState = WindowState;
  host->lineNumberDigits = LineNumberDigits;
  host->beepSuppressed = &instance->fBeepOff;
  host->pendingBeeps = &instance->nPendingBeeps;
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
  host->selectRows = SelectRows;
  host->trimRangeEnd = TrimSelectionEnd;
  host->scrollByWheel = ScrollByWheel;
  host->saveViewPosition = SaveViewPosition;
  host->restoreViewPosition = RestoreViewPosition;
  host->caretWordRight = CaretWordRightStep;
  host->paintingSuspended = PaintingSuspended;
  host->headlineChanged = HeadlineChanged;
  host->openConfigDialog = OpenConfigFromList;
  host->showKeysOnSearchButtons = ShowSearchKeys;
  host->showHelp = ShowHelp;
  host->focusIfActiveTab = FocusIfActiveTab;
  host->documentReadOnly = DocumentReadOnly;
  host->moveRows = MoveRows;
  host->replaceInLine = ReplaceInLine;
  host->insertAtRow = InsertAtRow;
  host->refreshOutlineNow = RefreshPaneNow;
  host->messageBox = ListMessageBox;
}

ListHost* WindowListHost(EditorInstance* instance) {
  if (!instance->listHost) {
    instance->listHost = static_cast<ListHost*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ListHost)));
    if (!instance->listHost) return nullptr;
    FillListHost(instance, instance->listHost);
  }
  return instance->listHost;
}

void FreeWindowListHost(EditorInstance* instance) {
  if (instance->listHost) instance->listHost = static_cast<ListHost*>(TW_FREE(instance->listHost));
}
