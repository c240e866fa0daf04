// The toolbar's button states, which follow the window (toggles checked, the split view
// pressed, edit and undo buttons enabled), and the search box: a combo box over the set's
// search-box entry whose text becomes the window's search string.
#include <string.h>

#include <initializer_list>

#include "bars/BarHost.h"
#include "platform/CommandSend.h"
#include "shell/EditCommandStates.h"
#include "shell/EditorInstance.h"
#include "shell/RecentFiles.h"
#include "shell/ProgramHost.h"
#include "config/CommandNumbers.h"
#include "macro/MacroRun.h"
#include "bars/SplitWindow.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "search/SearchCommands.h"
#include "search/SearchHost.h"
#include "search/SearchState.h"
#include "bars/PaneHostWindow.h"
#include "bars/Toolbar.h"
#include "bars/PaneHostWindow.h"
#include "bars/Toolbar.h"
#include "platform/TimerIds.h"

namespace {

// Keeps the toolbar's buttons in step with the window and turns the search box's text into the
// window's search string. Button updates write only a changed state; while a macro holds drawing
// they set one pending flag, and FlushToolbarPending later recomputes everything from the window.
// BoxEditProc, which subclasses the box's edit, hands keys to BoxKey. Text reaches the search
// state through SearchFromToolbarBox, and ResetToolbarSearchBox copies the search string back.
// With real-time search on, edits start a timer whose step searches from the caret, or returns to
// the place stored at focus when nothing matches.
constexpr int kCmdBack = 4100, kCmdNext = 4101, kCmdSource = 4102, kCmdWebBrowse = 4103, kCmdWebSwitch = 4109;
constexpr int kCmdDivideWindow = 140, kCmdDivideSideBySide = 406;
// The most UTF-16 units read from the box; longer text is cut here when it becomes the search
// string.
constexpr int kBoxTextUnits = 260;
constexpr int kFontFaceId = 390;

// The edit's own procedure, kept from the first box that was subclassed and used for the boxes of
// all windows. It must be set before BoxEditProc can pass a message on.
WNDPROC g_editProc = nullptr;

// Accepts a null state, so callers can test the window's toolbar without checking it first.
// IsWindow also rejects a handle left from a control that has since been destroyed.
bool Usable(const ToolbarState* state) { return state && state->builtIn && state->control && IsWindow(state->control); }

// A macro running with drawing held keeps the buttons as they are until it ends.
bool HeldByMacro(ToolbarState* state) {
  // Both conditions are needed: a macro that runs with drawing on updates its buttons at once.
  EditorInstance* instance = state->instance;
  return instance->fRedrawFrozen && instance->bars->macroRunning(instance);
}

// Changes only the checked bit, so enabled, hidden and wrap survive. TB_GETSTATE answers -1 when
// the set has no button for the command, and nothing is sent then. An equal state is not sent
// again: an enabled button (4) goes to 5 when checked, and a second call with on stops at the
// comparison.
void SetChecked(ToolbarState* state, int command, bool on) {
  LRESULT s = SendMessageW(state->control, TB_GETSTATE, static_cast<WPARAM>(command), 0);
  if (s == -1) return;
  WORD next = static_cast<WORD>(on ? (s | TBSTATE_CHECKED) : (s & ~TBSTATE_CHECKED));
  if (next != s) SendMessageW(state->control, TB_SETSTATE, static_cast<WPARAM>(command), MAKELPARAM(next, 0));
}

// Unlike SetChecked, this builds the state anew: only the wrap bit is carried over and the button
// always ends up enabled. Wrap must be kept because it marks the end of a row in a bar of several
// rows. An enabled, wrapping button (0x24) becomes 0x26 when pressed and 0x24 again when released.
void SetPressed(ToolbarState* state, int command, bool on) {
  LRESULT s = SendMessageW(state->control, TB_GETSTATE, static_cast<WPARAM>(command), 0);
  if (s == -1) return;
  WORD next = static_cast<WORD>((s & TBSTATE_WRAP) | TBSTATE_ENABLED | (on ? TBSTATE_PRESSED : 0));
  if (next != s) SendMessageW(state->control, TB_SETSTATE, static_cast<WPARAM>(command), MAKELPARAM(next, 0));
}

// Whether a toggle command's state is on in the window; -1 for a command this table lacks.
int ToggleState(EditorInstance* instance, int command) {
  const ConfigFields& c = instance->config.live.fields.config;
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  switch (command) {
    case CMD_ALWAYS_ON_TOP:
      return top && (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0;
    case CMD_READ_ONLY:
      return instance->edit.readOnly ? 1 : 0;
    case CMD_FREE_CURSOR:
      return c.FreeCursor ? 1 : 0;
    case CMD_RECORD:
      return instance->macroRunState && instance->macroRunState->recording ? 1 : 0;
    case CMD_LINE_NUMBERS:
      return c.more.ShowLineNo ? 1 : 0;
    case CMD_HIGHLIGHT_FOUND:
      return instance->search && instance->search->highlightOn ? 1 : 0;
    case CMD_COLUMN_FIX:
      return c.AutoAdjustOrikaeshi == 0 ? 1 : 0;
    case CMD_COLUMN_WINDOW_WIDTH:
      return c.AutoAdjustOrikaeshi == 1 ? 1 : 0;
    case CMD_COLUMN_MAX:
      return c.AutoAdjustOrikaeshi == 2 ? 1 : 0;
    case CMD_OUTLINE_PANE:
      return c.Outline ? 1 : 0;
    case CMD_HEADLINE_BAR:
      return instance->headlineBar && IsWindowVisible(instance->headlineBar) ? 1 : 0;
    case CMD_FOLDING_MARGIN:
      return c.more.FoldingTwigBar ? 1 : 0;
    case CMD_BROWSE_MODE:
      return instance->client.browseMode ? 1 : 0;
    case CMD_TAB_MODE:
      return (instance->config.live.fields.env.TabEdit & 1) ? 1 : 0;
    case CMD_EXPLORER_PANE:
      return PaneHostVisible(instance, PANE_EXPLORER) ? 1 : 0;
    case CMD_OUTPUT_PANE:
      return PaneHostVisible(instance, PANE_OUTPUT) ? 1 : 0;
    case CMD_SCROLL_LINK:
      return instance->bars->scrollLinked(instance);
    default:
      return -1;
  }
}

// The commands RefreshToolbarButton walks through. A new toggle needs both an entry here and a
// case in ToggleState: without the case it yields -1 and is skipped, without the entry it is not
// asked for.
const int kToggleCommands[] = {CMD_ALWAYS_ON_TOP, CMD_READ_ONLY, CMD_FREE_CURSOR, CMD_RECORD, CMD_LINE_NUMBERS,
                               CMD_HIGHLIGHT_FOUND, CMD_COLUMN_FIX, CMD_COLUMN_WINDOW_WIDTH, CMD_COLUMN_MAX,
                               CMD_OUTLINE_PANE, CMD_HEADLINE_BAR, CMD_FOLDING_MARGIN, CMD_BROWSE_MODE, CMD_TAB_MODE,
                               CMD_EXPLORER_PANE, CMD_OUTPUT_PANE, CMD_SCROLL_LINK};

bool IsWebName(const char* path) {
  const char* dot = strrchr(path, '.');
  // A backslash after the last dot means the dot belongs to a folder: for "C:\a.htm\readme" the
  // dot starts ".htm\readme", and the file itself has no extension.
  if (!dot || strchr(dot, '\\')) return false;
  static const char* const kWeb[] = {".htm", ".html", ".shtml", ".shtm", ".asp", ".aspx", ".jsp", ".php", ".php3", ".phtml"};
  for (const char* e : kWeb)
    if (_stricmp(dot, e) == 0) return true;
  return false;
}

// An untitled document holding nothing, or one row of at most 5 bytes.
bool EmptyUntitled(EditorInstance* instance) {
  // A document of kind 1 goes on to the content test even if docPath is filled; with another kind,
  // a path is enough to answer false. A document without a text store counts as empty.
  if (instance->edit.docKind != 1 && instance->edit.docPath[0]) return false;
  const TextPageStore* s = instance->doc.text.store;
  if (!s) return true;
  return s->lastRow == 0 && (s->rows[0].flags & ROW_LENGTH_MASK) <= 5;
}

// The instance is stored on the combo box, not on its edit, hence the step to the parent.
// CreateToolbarSearchBox stores it before it subclasses the edit, so BoxEditProc finds it from its
// first message on.
EditorInstance* BoxOwner(HWND edit) {
  HWND combo = GetParent(edit);
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(combo, GWLP_USERDATA));
}

void PostToFrame(EditorInstance* instance, int command) {
  if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, command, COMMAND_QUEUED);
}

// The search box's own settings ("SearchDetail" bits 1 to 3).
struct BoxOptions {
  // enterToFind changes both keys in BoxKey: Enter leaves the box's text alone, and Escape leaves
  // the caret where the searches took it.
  bool realTime, blankAtStart, enterToFind;
};
BoxOptions BoxOptionsOf(const EditorInstance* instance) {
  const uint8_t* detail = instance->config.live.fields.env.SearchDetail;
  return {detail[1] != 0, detail[2] != 0, detail[3] != 0};
}

bool CaretLeftFocusPlace(EditorInstance* instance, ToolbarState* state) {
  return static_cast<int32_t>(instance->caret.nRow) != state->focusRow || instance->caret.nCol != state->focusColumn;
}

// The caret back where it stood when the box got the focus, the selection gone.
void ReturnToFocusPlace(ToolbarState* state) {
  // Works on the search state's caret, which SearchPutCaret then applies. The place is the one
  // ToolbarSearchBoxState recorded, and it records one only with real-time search on, so callers
  // come here only in that mode.
  SEARCH_STATE* search = state->instance->bars->windowSearch(state->instance);
  if (!search) return;
  SearchCancelSelection(search, 1);
  search->caret.row = static_cast<uint32_t>(state->focusRow);
  search->caret.column = static_cast<uint32_t>(state->focusColumn);
  SearchPutCaret(search, 0, 0, 0, 1);
}

// Runs a search command with the box's edit taken out of the state, so the search's own
// reset of the box does not replace what the user typed; fromCaret searches from the
// caret itself instead of the character after it.
void RunKeepingTheBox(EditorInstance* instance, ToolbarState* state, int command, bool fromCaret) {
  // The command is run directly and not posted, because the borrowed values are put back as soon
  // as it returns; a queued command would run with the normal ones. Without fromCaret the host
  // stays null and the cursor setting is left untouched.
  SEARCH_STATE* search = fromCaret ? instance->bars->windowSearch(instance) : nullptr;
  SearchHost* host = search ? search->host : nullptr;
  const int32_t cursorNext = host ? host->settings.searchCursorNext : 0;
  if (host) host->settings.searchCursorNext = 2;
  HWND edit = state->comboEdit;
  state->comboEdit = nullptr;
  instance->bars->executeCommand(instance, command);
  state->comboEdit = edit;
  if (host) host->settings.searchCursorNext = cursorNext;
}

// The keys the box handles itself; true when taken.
bool BoxKey(EditorInstance* instance, ToolbarState* state, UINT key) {
  // While the list is open its keys belong to the combo box: arrows, Enter and Escape choose or
  // close there.
  if (state->comboBox && SendMessageW(state->comboBox, CB_GETDROPPEDSTATE, 0, 0)) return false;
  // The arrow keys step through the entries even with the list closed, so the history has to be
  // loaded by the first key and not only by the drop-down.
  if (state->historyStale) FillSearchBoxHistory(state);
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  if (key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB) {
    // The user's key table comes before the fixed keys further down. Only commands that make sense
    // from the box are passed to the frame; a key assigned to any other command goes to the edit
    // as plain input, and the fixed keys are not tried for it.
    const uint16_t c = instance->bars->keyToCommand(instance, key, 0);
    if (c) {
      const bool passed = c == CMD_TOP_OF_FILE || c == CMD_BOTTOM_OF_FILE || (c >= CMD_NEXT_EDITOR && c <= CMD_FIND_PREVIOUS) ||
                          c == CMD_PREVIOUS_EDITOR || c == CMD_HIGHLIGHT_FOUND || c == CMD_SEARCH_BOX ||
                          (c >= 146 && c <= 155);
      if (!passed) return false;
      PostToFrame(instance, c);
      return true;
    }
    if (alt && key == 'A') {
      PostToFrame(instance, CMD_SEARCH_BOX);
      return true;
    }
    // Fixed keys for combinations without an assigned command. The digits cover the same range as
    // the test above: Ctrl+1 posts 146, Ctrl+9 posts 154 and Ctrl+0 posts 155.
    if (ctrl && !shift) {
      if (key == '0') PostToFrame(instance, 155);
      else if (key >= '1' && key <= '9') PostToFrame(instance, 146 + static_cast<int>(key - '1'));
      else if (key == VK_END) PostToFrame(instance, CMD_BOTTOM_OF_FILE);
      else if (key == VK_HOME) PostToFrame(instance, CMD_TOP_OF_FILE);
      else return false;
      return true;
    }
    return false;
  }
  if (key == VK_TAB) {
    PostToFrame(instance, ctrl ? (shift ? CMD_PREVIOUS_EDITOR : CMD_NEXT_EDITOR) : CMD_SEARCH_BOX);
    return true;
  }
  const BoxOptions options = BoxOptionsOf(instance);
  if (key == VK_ESCAPE) {
    // The stored place is valid only with real-time search, so that option is tested before the
    // caret is compared. A caret that has not moved keeps its selection, as ReturnToFocusPlace
    // would drop it.
    if (!options.enterToFind && options.realTime && CaretLeftFocusPlace(instance, state)) ReturnToFocusPlace(state);
    if (instance->hwndClient) SetFocus(instance->hwndClient);
    return true;
  }
  wchar_t text[2];
  // Two units are enough for the test: one character and the terminator. The result is 0 only when
  // there is no text.
  const bool empty = !GetWindowTextW(state->comboBox, text, 2);
  if (options.enterToFind) {
    // Enter searches the box's text and the box keeps it (Shift: upwards).
    SearchFromToolbarBox(state, 0);
    // SearchFromToolbarBox was called without commit, which would have reset the box, so the
    // history entry is added here from the search state. An empty string is not recorded.
    SEARCH_STATE* search = instance->bars->windowSearch(instance);
    if (search && search->searchLength) {
      const UINT cp = instance->fontSet.codePage ? instance->fontSet.codePage : 932;
      AddSearchHistory(&instance->shared.link, search->searchText, cp, 0);
    }
    RunKeepingTheBox(instance, state, shift ? CMD_FIND_PREVIOUS : CMD_FIND_NEXT, 0);
    return true;
  }
  if (empty) {
    // An empty box stays empty until the next search instead of showing the old string.
    if (instance->hwndFrame) SendMessageW(instance->hwndFrame, WMX_SAVE_SCROLL, 1, 0);
    if (instance->hwndClient) SetFocus(instance->hwndClient);
    return true;
  }
  // This has to come before the find command, which searches for whatever string the search state
  // holds.
  SearchFromToolbarBox(state, 1);
  // With real-time search the typing has already moved to a match; Enter searches from
  // the caret itself rather than one character on.
  RunKeepingTheBox(instance, state, shift ? CMD_FIND_PREVIOUS : CMD_FIND_NEXT, options.realTime);
  return true;
}

LRESULT CALLBACK BoxEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = BoxOwner(edit);
  ToolbarState* state = instance ? instance->toolbar : nullptr;
  if (state) {
    switch (message) {
      case WM_SETFOCUS:
        // Sent before any typing, so that the caret's place is recorded before a real-time search
        // can move it.
        if (instance->hwndFrame) SendMessageW(instance->hwndFrame, WMX_SAVE_SCROLL, 0, 0);
        if (instance->bars->boxCompletion) instance->bars->boxCompletion(instance, state->comboBox, 1);
        break;
      case WM_KILLFOCUS:
        if (instance->bars->boxCompletion) instance->bars->boxCompletion(instance, state->comboBox, 0);
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // WM_SYSKEYDOWN is included because combinations with Alt, such as Alt+A, arrive that way.
        // Returning 0 also keeps them from the default handling, which would treat them as menu
        // keys.
        if (BoxKey(instance, state, static_cast<UINT>(wParam))) {
          MSG queued;
          // The message loop has already translated the key, so its character may be waiting in
          // the queue. Left there, it would be typed into the box, or beep, after the key has done
          // its work.
          while (PeekMessageW(&queued, edit, WM_CHAR, WM_CHAR, PM_REMOVE)) {
          }
          while (PeekMessageW(&queued, edit, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
          }
          return 0;
        }
        break;
      case WM_CHAR:
        if (wParam == '\r' || wParam == '\t' || wParam == 27) return 0;  // no beep for a handled key
        break;
      default:
        break;
    }
  }
  // Whatever is not taken goes to the edit's own procedure, including the focus messages, which it
  // needs for its caret.
  return CallWindowProcW(g_editProc, edit, message, wParam, lParam);
}

}  // namespace

void EnableToolbarButton(ToolbarState* state, int command, int enabled) {
  if (!Usable(state)) return;
  if (HeldByMacro(state)) {
    // The command and its wanted state are not remembered: the flush works out every button again
    // from the window, so one flag covers any number of held calls.
    state->buttonsPending = 1;
    return;
  }
  LRESULT s = SendMessageW(state->control, TB_GETSTATE, static_cast<WPARAM>(command), 0);
  if (s == -1) return;
  WORD next = static_cast<WORD>(enabled ? (s | TBSTATE_ENABLED) : (s & ~TBSTATE_ENABLED));
  if (next != s) SendMessageW(state->control, TB_SETSTATE, static_cast<WPARAM>(command), MAKELPARAM(next, 0));
}

// Command 0 refreshes all the buttons handled here. Either split command refreshes both split
// buttons, so that one is released when the other becomes pressed.
void RefreshToolbarButton(ToolbarState* state, int command) {
  if (!Usable(state)) return;
  if (HeldByMacro(state)) {
    state->buttonsPending = 1;
    return;
  }
  EditorInstance* instance = state->instance;
  if (command == 0 || command == kCmdDivideWindow || command == kCmdDivideSideBySide) {
    SetPressed(state, kCmdDivideWindow, SplitButtonPressed(instance, kCmdDivideWindow) != 0);
    SetPressed(state, kCmdDivideSideBySide, SplitButtonPressed(instance, kCmdDivideSideBySide) != 0);
  }
  for (int c : kToggleCommands) {
    if (command != 0 && command != c) continue;
    const int on = ToggleState(instance, c);
    if (on >= 0) SetChecked(state, c, on != 0);
  }
}

void UpdateEditButtons(EditorInstance* instance) {
  ToolbarState* state = instance->toolbar;
  // Usable comes first because it also rejects a null state; a bar that is not shown costs no
  // further work.
  if (!Usable(state) || !state->shown) return;
  const bool selection = instance->edit.selection != 0;
  const bool writable = !instance->edit.readOnly;
  // With this option, copy and cut act on the caret's line when nothing is selected, so those two
  // stay enabled. The other selection commands still need a real selection.
  const bool line = CopiesLineWithoutSelection(instance);
  EnableToolbarButton(state, CMD_COPY, selection || line);
  for (int id : {CMD_COPY_APPEND, CMD_COPY_WITH_RETURNS, CMD_UNFORM, CMD_COPY_WITH_REFERENCE})
    EnableToolbarButton(state, id, selection);
  EnableToolbarButton(state, CMD_CUT, writable && (selection || line));
  for (unsigned id : kNeedEditableSelection) EnableToolbarButton(state, static_cast<int>(id), writable && selection);
  const int paste = instance->bars->canPasteText(instance);
  EnableToolbarButton(state, CMD_PASTE, paste);
  EnableToolbarButton(state, CMD_BOX_PASTE, paste);
  // Saving an unchanged document that has its file writes nothing new.
  EnableToolbarButton(state, CMD_SAVE, instance->edit.modified || !instance->edit.docPath[0]);
}

void UpdateUndoButtons(EditorInstance* instance, const uint8_t states[4]) {
  ToolbarState* state = instance->toolbar;
  if (!Usable(state) || !state->shown) return;
  // The order is that of the states array: 0 undo, 1 last updated, 2 redo, 3 restore deletion.
  // Changing one without the other would enable the wrong buttons.
  static const int kCommands[4] = {CMD_UNDO, CMD_LAST_UPDATED, CMD_REDO, CMD_RESTORE_DELETION};
  for (int i = 0; i < 4; ++i) EnableToolbarButton(state, kCommands[i], states[i]);
}

void UpdateFileButtons(ToolbarState* state) {
  if (!Usable(state)) return;
  EditorInstance* instance = state->instance;
  const bool web = instance->client.webBrowseLayout || IsWebName(instance->edit.docPath);
  for (int id : {kCmdBack, kCmdNext, kCmdSource}) EnableToolbarButton(state, id, web);
  if (!web) {
    // Outside web pages these two are offered only in a window whose document is empty and
    // untitled.
    const bool allowed = EmptyUntitled(instance);
    EnableToolbarButton(state, kCmdWebBrowse, allowed);
    EnableToolbarButton(state, kCmdWebSwitch, allowed);
  }
  UpdateEditButtons(instance);
  UpdateUndoButtons(instance, instance->undo.menuStates);
  RefreshToolbarButton(state, 0);
}

void FlushToolbarPending(EditorInstance* instance) {
  ToolbarState* state = instance->toolbar;
  if (!state || HeldByMacro(state)) return;
  if (state->buttonsPending) {
    // Cleared before the update, not after it: if the update is held back again, it sets the flag
    // anew and that must survive. This happens with the box below, as ResetToolbarSearchBox waits
    // for any running macro, while this function is stopped only by one that holds drawing.
    state->buttonsPending = 0;
    UpdateFileButtons(state);
  }
  if (state->searchBoxPending) {
    state->searchBoxPending = 0;
    ResetToolbarSearchBox(state);
  }
}

// --- the search box ----------------------------------------------------------------------

void CreateToolbarSearchBox(ToolbarState* state) {
  // searchBoxPosition counts from 1, and 0 means the set has no search box; the button's index is
  // therefore one less.
  if (!state->control || !state->searchBoxPosition) return;
  RECT r;
  if (!SendMessageW(state->control, TB_GETITEMRECT, static_cast<WPARAM>(state->searchBoxPosition - 1),
                    reinterpret_cast<LPARAM>(&r)))
    return;
  const int height = r.bottom - r.top;
  // For a drop-down combo box the height given includes the opened list, not just the field: a
  // button 22 pixels high asks for 220.
  HWND combo = CreateWindowExW(WS_EX_CLIENTEDGE, L"ComboBox", L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN, r.left,
                               r.top, state->searchBoxWidth, height * 10, state->control,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(TOOLBAR_SEARCH_BOX_ID)),
                               GetModuleHandleW(nullptr), nullptr);
  if (!combo) return;
  SetWindowLongPtrW(combo, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state->instance));
  state->comboBox = combo;
  COMBOBOXINFO info = {sizeof info};
  // The edit is a child the combo box makes itself. If GetComboBoxInfo fails, it is looked up by
  // its class name.
  state->comboEdit = GetComboBoxInfo(combo, &info) ? info.hwndItem : FindWindowExW(combo, nullptr, L"Edit", nullptr);
  if (state->comboEdit) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(state->comboEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoxEditProc)));
    if (!g_editProc) g_editProc = previous;
  }
  SendMessageW(combo, CB_LIMITTEXT, 4000, 0);
  wchar_t face[LF_FACESIZE];
  if (LoadStringW(GetModuleHandleW(nullptr), kFontFaceId, face, LF_FACESIZE) <= 0) wcscpy(face, L"Courier");
  // A negative height asks for the character height without internal leading. It is 8 pixels less
  // than the button but at least 6: a height of 22 gives 14, a height of 12 gives 6 and not 4.
  state->comboFont = CreateFontW(-(height - 8 > 6 ? height - 8 : 6), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                 FIXED_PITCH, face);
  if (state->comboFont) SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(state->comboFont), 0);
  state->historyStale = 1;
  ResetToolbarSearchBox(state);
}

void ResetToolbarSearchBox(ToolbarState* state) {
  if (!state || !state->builtIn || !state->comboBox) return;
  EditorInstance* instance = state->instance;
  // Waits for any macro, whether or not it holds drawing, so that a macro with many searches does
  // not rewrite the box each time.
  if (instance->bars->macroRunning(instance)) {
    state->searchBoxPending = 1;
    return;
  }
  // This empties the edit as well as the list. A detached box is therefore blank without further
  // work, and the history has to be loaded again, which the stale flag puts off until a key or the
  // drop-down needs it.
  SendMessageW(state->comboBox, CB_RESETCONTENT, 0, 0);
  if (!state->detached) {
    SEARCH_STATE* search = instance->bars->windowSearch(instance);
    const uint16_t* wide = search && search->host ? search->host->shared.searchW : nullptr;
    SetWindowTextW(state->comboBox, wide ? reinterpret_cast<const wchar_t*>(wide) : L"");
  }
  state->historyStale = 1;
}

void SetToolbarSearchBoxDetached(ToolbarState* state, int detached) {
  if (!state) return;
  // Only the blank-at-start option allows a detached box; without it every request becomes an
  // attach. An unchanged state returns early, so text being typed is not wiped by a needless
  // reset.
  if (!BoxOptionsOf(state->instance).blankAtStart) detached = 0;
  if (state->detached == (detached ? 1 : 0)) return;
  state->detached = detached ? 1 : 0;
  ResetToolbarSearchBox(state);
}

// Appends without emptying the list first, so it is to be called only while historyStale is set; a
// second call in a row would list each entry twice.
void FillSearchBoxHistory(ToolbarState* state) {
  if (!state->comboBox) return;
  SEARCH_STATE* search = state->instance->bars->windowSearch(state->instance);
  SearchHost* host = search ? search->host : nullptr;
  if (host && host->readHistory) {
    host->readHistory(
        host, 0,
        [](void* context, const WCHAR* text, int units) -> int {
          if (units > 0) SendMessageW(static_cast<HWND>(context), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
          return 1;
        },
        state->comboBox);
  }
  state->historyStale = 0;
}

void SearchFromToolbarBox(ToolbarState* state, int commit) {
  if (!state->comboBox) return;
  EditorInstance* instance = state->instance;
  // Attached again before anything else, so that the reset after a commit shows the new search
  // string and not a blank box.
  state->detached = 0;
  wchar_t wide[kBoxTextUnits + 1];
  const int units = GetWindowTextW(state->comboBox, wide, kBoxTextUnits + 1);
  // Four bytes for each unit and one for the terminator, 1041 in all. The terminator is written
  // here at the returned end.
  static char text[kBoxTextUnits * 4 + 1];
  char* end = WideToInternal(text, wide, units);
  *end = 0;
  const int length = static_cast<int>(end - text);
  SEARCH_STATE* search = instance->bars->windowSearch(instance);
  if (!search) return;
  LoadSearchOptions(search);
  // The lengths are compared first, so memcmp reads only as many bytes as both texts have. An
  // unchanged string is neither set nor stored again.
  if (search->searchLength != static_cast<uint32_t>(length) || memcmp(search->searchText, text, length) != 0) {
    SetSearchText(search, text, length);
    StoreSearchOptions(search);
  }
  // The real-time step passes 0, so half-typed words stay out of the history and the box is not
  // reset under the user's typing.
  if (commit && length > 0) {
    const UINT cp = instance->fontSet.codePage ? instance->fontSet.codePage : 932;
    AddSearchHistory(&instance->shared.link, text, cp, 0);
    ResetToolbarSearchBox(state);
  }
}

int ToolbarSearchBoxCommand(EditorInstance* instance) {
  ToolbarState* state = instance->toolbar;
  if (!state || !state->builtIn || !state->comboBox || !IsWindow(state->comboBox)) return 0;
  HWND focus = GetFocus();
  // Both windows count as the box, since the focus normally sits in the edit and not in the combo
  // box itself.
  if (focus != state->comboEdit && focus != state->comboBox) {
    SetFocus(state->comboEdit ? state->comboEdit : state->comboBox);
    // Selects the whole text, so that typing replaces the previous search string.
    SendMessageW(state->comboBox, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return 1;
  }
  SearchFromToolbarBox(state, 1);
  if (instance->hwndClient) SetFocus(instance->hwndClient);
  return 1;
}

void ToolbarSearchBoxNotify(ToolbarState* state, int code) {
  switch (code) {
    case CBN_DROPDOWN:
      if (state->historyStale) FillSearchBoxHistory(state);
      break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
    case CBN_CLOSEUP:
      // The search runs once the typing pauses: each change starts the timer again.
      if (BoxOptionsOf(state->instance).realTime && state->dockedBar) SetTimer(state->dockedBar, TOOLBAR_TIMER_SEARCH, 1, nullptr);
      break;
    default:
      break;
  }
}

void ToolbarSearchBoxState(ToolbarState* state, WPARAM what) {
  if (!state) return;
  EditorInstance* instance = state->instance;
  if (what == 1) {
    // Sets the flag only, without a reset: what the box shows now stays until the next
    // ResetToolbarSearchBox, which then leaves it blank.
    state->detached = 1;
  } else if (what == 0 && BoxOptionsOf(instance).realTime) {
    state->focusRow = static_cast<int32_t>(instance->caret.nRow);
    state->focusColumn = static_cast<int32_t>(instance->caret.nCol);
  }
}

void ToolbarRealTimeSearch(ToolbarState* state) {
  // A window timer repeats until it is killed, and one pause in typing should give one search.
  if (state->dockedBar) KillTimer(state->dockedBar, TOOLBAR_TIMER_SEARCH);
  // Input is still waiting, so the search is skipped; a waiting key that changes the text starts
  // the timer again.
  if (GetInputState()) return;
  SearchFromToolbarBox(state, 0);
  SEARCH_STATE* search = state->instance->bars->windowSearch(state->instance);
  if (!search) return;
  if (search->searchLength) {
    // Forward, quietly, and from the caret itself, so a longer word keeps the match it
    // grew from.
    SearchHost* host = search->host;
    // Both settings belong to the user and are borrowed for this one search, so they are put back
    // before the result is looked at.
    const int32_t notFound = host->settings.notFoundPrompt, cursorNext = host->settings.searchCursorNext;
    host->settings.notFoundPrompt = 2;
    host->settings.searchCursorNext = 2;
    const int found = SearchDownCommand(search, 1);
    host->settings.notFoundPrompt = notFound;
    host->settings.searchCursorNext = cursorNext;
    if (found) return;
  }
  // Reached with an empty box as well as without a match. If the box got the focus with the caret
  // at row 10, column 4, and the typed word is nowhere below, the caret goes back to row 10,
  // column 4.
  ReturnToFocusPlace(state);
}
