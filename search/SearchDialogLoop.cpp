// The message loop of the search dialogs, their geometry in the settings, the exchange
// of the two dialogs, the prompt bar, and the steps both dialogs share.
#include "search/SearchDialogs.h"

#include <string.h>

#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "search/FindMarkerListDialog.h"
#include "search/ReplaceAll.h"
#include "search/SearchCompile.h"
#include "search/SearchDialogInt.h"
#include "search/SearchInput.h"
#include "search/SearchLinks.h"
#include "search/SearchStrings.h"

namespace {

// Travels in the Ext bits of the find dialog's geometry: LoadFindDlgGeometry sets it and
// SaveFindDlgGeometry writes it back, so both have to agree on the mask and the shift.
int g_findAllMode = FIND_ALL_MENU;
// A negative value leaves the choice to g_fVistaOrLater; 0 or more overrides it.
int g_splitButtons = -1;

// What one dialog leaves for the other when they are exchanged.
struct SwitchState {
  WCHAR text[SEARCH_TEXT_MAX + 1];
  uint8_t boxes[5];
};
// Allocated by SaveDialogSwitchState and given up by RestoreDialogSwitchState. Null means that
// there is nothing to carry over.
SwitchState* g_switchState;
// The position here is the index into SwitchState::boxes, so the order and the count of five must
// match there and in both copy loops.
const int kSwitchBoxes[5] = {IDC_SD_CASE, IDC_SD_WORD, IDC_SD_REGEX, IDC_SD_FUZZY, IDC_SD_RULE};

// The parameter is unsigned so that one comparison covers both ends: a mode of -1 arrives as
// 0xFFFFFFFF, is above FIND_ALL_SELECT and becomes FIND_ALL_MENU.
int ClampMode(DWORD mode) { return mode <= FIND_ALL_SELECT ? (int)mode : FIND_ALL_MENU; }

void LoadGeometry(const char* key, const char* cx, const char* cy, SearchDialogGeometry* g) {
  HKEY k = OpenSettingsKey(key, 0);
  g->width = (int32_t)QuerySettingDword(k, cx, 0);
  g->height = (int32_t)QuerySettingDword(k, cy, 0);
  g->ext = QuerySettingDword(k, "Ext", 0);
  CloseSettingsKey(k);
}

void SaveGeometry(const char* key, const char* cx, const char* cy, const SearchDialogGeometry* g) {
  HKEY k = OpenSettingsKey(key, 1);
  WriteSettingInt(k, cx, g->width);
  WriteSettingInt(k, cy, g->height);
  WriteSettingDword(k, "Ext", g->ext);
  CloseSettingsKey(k);
}

// These two templates are created with the wide call and may run modeless; the prompt bars do
// neither.
bool IsSearchTemplate(int id) { return id == IDD_FIND_DIALOG || id == IDD_REPLACE_DIALOG; }

// A key of the loop that belongs to the dialog or to the editor's windows.
bool IsLoopWindow(SearchHost* h, HWND dialog, HWND window) {
  // Thread messages carry no window and are left to the normal path.
  if (!window) return false;
  if (window == dialog || IsChild(dialog, window)) return true;
  // Keys typed in the editor itself count too, because a modeless dialog leaves the frame usable
  // while its loop runs.
  return SearchFrame(h) && (window == SearchFrame(h) || IsChild(SearchFrame(h), window));
}

// The dialog command of an editor command a key stands for; 0 when the key is not one.
int DialogCommandOf(SEARCH_STATE* st, int command) {
  switch (command) {
    case CMD_FIND:
    // Taking text from the editor makes sense for the plain dialogs. With another purpose the key
    // yields 0 and goes on as an ordinary key.
    case CMD_FIND_UP: return st->dialogPurpose == 0 ? SDCMD_TAKE_TEXT : 0;
    case CMD_FIND_NEXT: return SEARCHDLG_NEXT;
    case CMD_FIND_PREVIOUS: return SEARCHDLG_PREVIOUS;
    case CMD_REPLACE: return MacroRunsAnywhere(st) ? 0 : SDCMD_EXCHANGE;
    case CMD_SELECT_ALL_FOUND: return SEARCHDLG_SELECT_ALL;
    case CMD_COLOR_MARKER_ALL_FOUND: return SEARCHDLG_COLOR_MARK;
    default: return 0;
  }
}

void Dispatch(SearchHost* h, MSG* msg) {
  // A host with its own dispatcher takes over the translation as well, so TranslateMessage must
  // not run before it.
  if (h->dispatchMessage) {
    h->dispatchMessage(h, msg);
    return;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
}

// Window commands the editor keeps while a dialog is open: their keys go straight on.
bool IsWindowKeyCommand(int command) {
  return command == CMD_CURSOR_UP || command == CMD_CURSOR_DOWN || command == CMD_COMPLETE_UP ||
         command == CMD_COMPLETE_DOWN;
}

// 1 when the loop took the message: a key that stands for a dialog command.
int TranslateLoopKey(SEARCH_STATE* st, HWND dialog, MSG* msg) {
  SearchHost* h = st->host;
  // Returning 0 from here on hands the message to IsDialogMessageW and then to Dispatch in
  // RunSearchDialog. Returning 1 means that it has been dealt with and must not be dispatched
  // again.
  if (msg->message != WM_SYSKEYDOWN && msg->message != WM_KEYDOWN) return 0;
  if (!IsLoopWindow(h, dialog, msg->hwnd)) return 0;
  const UINT key = (UINT)msg->wParam;
  const int shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  int alt;
  if (msg->message == WM_SYSKEYDOWN) {
    // F10 arrives as WM_SYSKEYDOWN even without Alt, so for F10 the Alt key itself is asked. Any
    // other system key is taken as pressed with Alt.
    alt = key == VK_F10 ? GetKeyState(VK_MENU) < 0 : 1;
  } else {
    // Dialogs with another purpose get their plain keys untouched; system keys still go through
    // the key map below.
    if (st->dialogPurpose != 0) return 0;
    // Multi-line input leaves this at 0 for Ctrl+Home and Ctrl+End, so that the edit can use them
    // to move its own caret.
    int id = 0;
    if (control && key == VK_TAB) id = shift ? SEARCHDLG_PREVIOUS_WINDOW : SEARCHDLG_NEXT_WINDOW;
    else if (control && !st->multiLineInput && key == VK_HOME) id = SDCMD_TOP_OF_FILE;
    else if (control && !st->multiLineInput && key == VK_END) id = SDCMD_BOTTOM_OF_FILE;
    if (id) {
      // Sent, not posted: the command has run when the loop tests dialogResult again.
      SendMessageW(dialog, WM_COMMAND, (WPARAM)id, 0);
      return 1;
    }
    if (control && key == VK_RETURN) {
      // The dialog takes Ctrl+Enter as Enter: the key state is without Ctrl for this message.
      BYTE keys[256], saved[256];
      if (GetKeyboardState(saved)) {
        memcpy(keys, saved, sizeof keys);
        // The general code and the left and right codes are separate entries in the table. One
        // left set would still show Ctrl as down to code that asks for that side.
        keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_RCONTROL] = 0;
        SetKeyboardState(keys);
        // A Ctrl+Enter meant for an editor window is not a dialog message, so it is dispatched
        // instead, under the same changed key state.
        if (!IsDialogMessageW(dialog, msg)) Dispatch(h, msg);
        // The table belongs to the thread and outlives this message. Without the restore, Ctrl
        // would read as released while the user still holds it.
        SetKeyboardState(saved);
        return 1;
      }
      return 0;
    }
    // Bit 29 of a key message's lParam is its Alt flag.
    alt = (msg->lParam & (1 << 29)) != 0;
  }
  if (!h->keyToCommand) return 0;
  const int command = h->keyToCommand(h, key, shift, control, alt);
  if (!command) return 0;
  // These go round IsDialogMessageW, which would use keys such as the arrows to move between the
  // controls.
  if (IsWindowKeyCommand(command)) {
    Dispatch(h, msg);
    return 1;
  }
  // An editor command without a counterpart in the dialog gives 0, and its key continues as normal
  // input.
  const int id = DialogCommandOf(st, command);
  if (!id) return 0;
  SendMessageW(dialog, WM_COMMAND, (WPARAM)id, 0);
  return 1;
}

INT_PTR CALLBACK PromptProc(SEARCH_STATE* st, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // Nothing here closes the bar: a nonzero dialogResult ends the loop in RunSearchDialog, which
  // then destroys the window.
  SearchHost* h = st->host;
  switch (message) {
    case WM_INITDIALOG:
      st->promptWindow = dialog;
      // A row that is already set is kept, and the host is asked just when it is still 0.
      if (!st->promptScreenRow && h->caretScreenRow) st->promptScreenRow = h->caretScreenRow(h);
      LabelReplacePrompt(dialog, h->settings.promptLayout, st->promptDirection);
      SetBigIcon(dialog);
      return TRUE;
    case WM_COMMAND: {
      // A result of 0 keeps the bar open for the next key or button.
      const int r = ReplacePromptCommand(st, dialog, LOWORD(wParam));
      if (r) st->dialogResult = r;
      return TRUE;
    }
    case WM_CLOSE:
      st->dialogResult = SEARCHDLG_CANCEL;
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// --- the host ------------------------------------------------------------------------------------

void SearchDialogsFillHost(SearchHost* host) {
  // The host argument is ignored in all four, as the dialog functions reach the host through
  // state->host.
  host->runFindDialog = [](SearchHost*, SEARCH_STATE* state, int up, int wordForced, HWND owner) {
    return RunFindDialog(state, up, wordForced, owner);
  };
  host->runReplaceDialog = [](SearchHost*, SEARCH_STATE* state) { return RunReplaceDialog(state); };
  host->runReplacePrompt = [](SearchHost*, SEARCH_STATE* state) { return RunReplacePromptBar(state); };
  host->runFindMarkerList = [](SearchHost*, SEARCH_STATE* state) { return RunFindMarkerList(state); };
}

// --- the loop ----------------------------------------------------------------------------------------

int RunSearchDialog(SEARCH_STATE* st, int templateId, DLGPROC procedure, HWND owner, int up, int wordForced) {
  // Runs every dialog through its own message loop, modeless ones included, so the caller waits
  // either way. The return value is the dialogResult that ended the loop, or 0 when the dialog
  // could not be created or the loop stopped on WM_QUIT or an error.
  SearchHost* h = st->host;
  const bool searchDialog = IsSearchTemplate(templateId);
  // A running macro, another purpose or a prompt template makes the dialog modal in effect: the
  // owner is disabled instead of the bars.
  const bool modeless = searchDialog && st->dialogPurpose == 0 && !SearchWindowHas(h, SEARCH_WINDOW_MACRO);
  int ownerWasEnabled = 0;
  if (modeless) {
    // The host hears BEGIN before there is a window and OPEN once there is one. Both the failure
    // path and the normal end answer with END, so a new early return must do so too.
    if (h->modelessDialog) h->modelessDialog(h, nullptr, SEARCH_MODELESS_BEGIN);
    if (h->enableBars) h->enableBars(h, 0);
  } else {
    // The result is kept so that an owner which was already disabled by someone else is not
    // enabled at the end.
    ownerWasEnabled = EnableTopLevelWindow(owner, FALSE);
  }
  // These have to be set before the creation, since WM_INITDIALOG runs inside the create call and
  // can read them.
  st->up = up;
  st->wordForced = wordForced;
  st->dialogResult = 0;
  HMODULE module = GetModuleHandleW(nullptr);
  DLGTEMPLATE* copy = LoadDialogTemplate(MAKEINTRESOURCEW(templateId), module);
  HWND dialog = nullptr;
  if (copy) {
    // The state travels as the creation parameter, which ThunkState stores in the window at
    // WM_INITDIALOG.
    dialog = searchDialog ? CreateDialogIndirectParamW(module, copy, owner, procedure, (LPARAM)st)
                          : CreateDialogIndirectParamA(module, copy, owner, procedure, (LPARAM)st);
    // The template is no longer needed once the create call has returned, whether it succeeded or
    // not.
    FreeDialogTemplate(copy);
  }
  if (!dialog) {
    if (modeless) {
      if (h->modelessDialog) h->modelessDialog(h, nullptr, SEARCH_MODELESS_END);
      if (h->enableBars) h->enableBars(h, 1);
    } else if (ownerWasEnabled) {
      EnableTopLevelWindow(owner, TRUE);
    }
    SearchBeep(st);
    return 0;
  }
  if (modeless && h->modelessDialog) {
    // modelessOpen is set after the creation, so ReportDialogActivation drops any activation that
    // the creation itself caused.
    h->modelessDialog(h, dialog, SEARCH_MODELESS_OPEN);
    st->dialog.modelessOpen = 1;
  }
  // Showing comes after modelessOpen is set, so the activation it brings can be reported to the
  // host.
  if (owner && IsWindowVisible(owner)) ShowWindow(dialog, SW_SHOW);
  // Clears whatever the initialization left here; any other value than 0 would end the loop before
  // its first message.
  st->dialogResult = 0;
  st->exchange = 0;
  st->dialogLoop = 1;
  // Turned off with 0 for the life of the dialog and back on with 1 after the loop.
  if (h->tabbed && SearchTopWindow(h)) PostMessageW(SearchTopWindow(h), WMX_COMMFRAME_CONTROL, COMMFRAMECTL_DRAGACCEPT, 0);

  MSG msg;
  while (st->dialogResult == 0) {
    // No window filter: the loop serves all windows of the thread, which keeps the editor alive
    // behind a modeless dialog.
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // GetMessageW has taken WM_QUIT out of the queue. It is posted again so that the outer loop
      // ends as well, with the same exit code.
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (got < 0) break;
    // Must come before IsDialogMessageW, which would use up keys such as Ctrl+Tab and Enter
    // itself.
    if (TranslateLoopKey(st, dialog, &msg)) continue;
    // A handler may have destroyed the dialog in the meantime, so the handle is tested for each
    // message.
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    Dispatch(h, &msg);
  }

  // The dialog's WM_ENABLE is passed on to the text window in SearchDialogCommonMessage, so the
  // window may still be disabled at this point.
  if (SearchTextWindow(h)) EnableWindow(SearchTextWindow(h), TRUE);
  // Cleared before DestroyWindow, so that the loss of activation during the destruction is not
  // reported.
  st->dialog.modelessOpen = 0;
  if (modeless) {
    if (h->modelessDialog) h->modelessDialog(h, nullptr, SEARCH_MODELESS_END);
    if (h->enableBars) h->enableBars(h, 1);
  } else if (ownerWasEnabled) {
    // The owner must be enabled while the dialog still exists. Windows cannot activate a disabled
    // window, and would bring another application to the front when the dialog goes away.
    EnableTopLevelWindow(owner, TRUE);
  }
  if (h->tabbed && SearchTopWindow(h)) {
    if (GetForegroundWindow() == dialog && GetParent(dialog)) SetActiveWindow(GetParent(dialog));
    PostMessageW(SearchTopWindow(h), WMX_COMMFRAME_CONTROL, COMMFRAMECTL_DRAGACCEPT, 1);
  }
  // WM_DESTROY still uses the state to store the size and to release the hooks, so the state has
  // to outlive this call.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (SearchFrame(h)) UpdateWindow(SearchFrame(h));
  st->dialogLoop = 0;
  HWND top = owner ? GetTopLevelWindow(owner) : nullptr;
  // A last check for an owner left disabled. If another popup of it is active, the owner stays as
  // it is, since that popup may be what holds it disabled.
  if (top && IsWindowVisible(top) && GetLastActivePopup(top) == top && !IsWindowEnabled(top)) EnableWindow(top, TRUE);
  return st->dialogResult;
}

int RunFindDialog(SEARCH_STATE* st, int up, int wordForced, HWND owner) {
  return RunSearchDialog(st, IDD_FIND_DIALOG, FindDialogThunk, owner, up, wordForced);
}

int RunReplaceDialog(SEARCH_STATE* st) {
  return RunSearchDialog(st, IDD_REPLACE_DIALOG, ReplaceDialogThunk, SearchFrame(st->host), 0, 0);
}

int RunReplacePromptBar(SEARCH_STATE* st) {
  const int layout = st->host->settings.promptLayout;
  // Layouts 1 and 2 have templates of their own; any other value falls back to the standard bar.
  const int id = layout == 1 ? IDD_REPLACE_PROMPT_NEXT : layout == 2 ? IDD_REPLACE_PROMPT_ASK : IDD_REPLACE_PROMPT;
  return RunSearchDialog(st, id, ReplacePromptThunk, SearchFrame(st->host), 0, 0);
}

// --- the thin procedures ---------------------------------------------------------------------------

SEARCH_STATE* SearchDialogState(HWND dialog) {
  // Null until WM_INITDIALOG has stored the state. Messages such as WM_SETFONT arrive before that,
  // and the thunks answer them with FALSE.
  return reinterpret_cast<SEARCH_STATE*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

static SEARCH_STATE* ThunkState(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
  return SearchDialogState(dialog);
}

INT_PTR CALLBACK FindDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SEARCH_STATE* st = ThunkState(dialog, message, lParam);
  return st ? FindDialogProc(st, dialog, message, wParam, lParam) : FALSE;
}

INT_PTR CALLBACK ReplaceDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SEARCH_STATE* st = ThunkState(dialog, message, lParam);
  return st ? ReplaceDialogProc(st, dialog, message, wParam, lParam) : FALSE;
}

INT_PTR CALLBACK ReplacePromptThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SEARCH_STATE* st = ThunkState(dialog, message, lParam);
  return st ? PromptProc(st, dialog, message, wParam, lParam) : FALSE;
}

// --- geometry ---------------------------------------------------------------------------------------

void LoadFindDlgGeometry(SearchDialogGeometry* g) {
  LoadGeometry("SearchDlg", "SearchDlgCX", "SearchDlgCY", g);
  // The bits also stay in g->ext, but from here on the global is the one that counts.
  g_findAllMode = ClampMode((g->ext & SEARCHDLG_EXT_FIND_ALL_MASK) >> SEARCHDLG_EXT_FIND_ALL_SHIFT);
}

void SaveFindDlgGeometry(const SearchDialogGeometry* g) {
  SearchDialogGeometry out = *g;
  // The mode may have changed since the geometry was loaded, so the old bits are cleared and the
  // current mode is put in. The work is done on a copy because the caller's record is const.
  out.ext = (out.ext & ~SEARCHDLG_EXT_FIND_ALL_MASK) | ((uint32_t)g_findAllMode << SEARCHDLG_EXT_FIND_ALL_SHIFT);
  SaveGeometry("SearchDlg", "SearchDlgCX", "SearchDlgCY", &out);
}

void LoadReplaceDlgGeometry(SearchDialogGeometry* g) { LoadGeometry("ReplaceDlg", "ReplaceDlgCX", "ReplaceDlgCY", g); }
void SaveReplaceDlgGeometry(const SearchDialogGeometry* g) { SaveGeometry("ReplaceDlg", "ReplaceDlgCX", "ReplaceDlgCY", g); }

SEARCH_DIALOG_PLACE* SearchDialogPlace(HWND dialog) {
  // Null before the dialog has stored its record and again after ReleaseDialogPieces, so callers
  // have to test it.
  return reinterpret_cast<SEARCH_DIALOG_PLACE*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

SearchDialogGeometry* SearchDialogGeometryOf(HWND dialog) {
  SEARCH_DIALOG_PLACE* place = SearchDialogPlace(dialog);
  return place ? &place->geometry : nullptr;
}

int FindAllButtonModeValue() { return g_findAllMode; }
void SetFindAllButtonModeValue(int mode) { g_findAllMode = ClampMode((DWORD)mode); }

int SearchSplitButtons() { return g_splitButtons >= 0 ? g_splitButtons : g_fVistaOrLater; }
void SetSearchSplitButtonsForTest(int available) { g_splitButtons = available; }

// --- the exchange --------------------------------------------------------------------------------------

void SaveDialogSwitchState(HWND dialog) {
  // A second save without a restore in between reuses the record and overwrites it.
  if (!g_switchState) g_switchState = static_cast<SwitchState*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SwitchState)));
  if (!g_switchState) return;
  GetDlgItemTextW(dialog, IDC_SD_SEARCH, g_switchState->text, SEARCH_TEXT_MAX + 1);
  // The raw button state is kept, not just on or off, so the third state of a three-state box
  // survives the exchange.
  for (int i = 0; i < 5; i++) g_switchState->boxes[i] = (uint8_t)IsDlgButtonChecked(dialog, kSwitchBoxes[i]);
}

void RestoreDialogSwitchState(HWND dialog) {
  if (!g_switchState) return;
  SetDlgItemTextW(dialog, IDC_SD_SEARCH, g_switchState->text);
  // CheckDlgButton sends no click, so the steps that enable or disable dependent controls do not
  // run from here.
  for (int i = 0; i < 5; i++) CheckDlgButton(dialog, kSwitchBoxes[i], g_switchState->boxes[i]);
  // The record serves one restore. The pointer takes the result of TW_FREE, which has to be null
  // for the next save to allocate afresh.
  g_switchState = static_cast<SwitchState*>(TW_FREE(g_switchState));
}

// --- reading the dialog -------------------------------------------------------------------------------

int ReadSearchDialog(SEARCH_STATE* st, HWND dialog) {
  st->regex = (uint8_t)IsBoxChecked(dialog, IDC_SD_REGEX);
  // A dialog without the fuzzy box leaves the earlier setting alone instead of clearing it.
  if (GetDlgItem(dialog, IDC_SD_FUZZY)) st->fuzzy = (uint8_t)IsBoxChecked(dialog, IDC_SD_FUZZY);
  st->caseSensitive = (uint8_t)IsBoxChecked(dialog, IDC_SD_CASE);
  st->wholeWord = (uint8_t)IsBoxChecked(dialog, IDC_SD_WORD);
  // The limit box wins over the link box: with both checked, linkNext becomes 0. With another
  // purpose linkNext keeps its value.
  if (st->dialogPurpose == 0)
    st->linkNext = (uint8_t)(IsBoxChecked(dialog, IDC_SD_LIMIT) ? 0 : IsBoxChecked(dialog, IDC_SD_LINK));
  ReadSearchBoxText(st, dialog);
  st->ruleOn = (uint8_t)IsBoxChecked(dialog, IDC_SD_RULE);
  return st->ruleOn;
}

void CopyToSharedText(const WCHAR* wide, uint16_t* shared) {
  if (!shared) return;
  int units = (int)wcslen(wide);
  // With room for 4095 units, a text of 5000 is cut to 4095. If unit 4094, the last one kept, is
  // the first half of a pair, the copy ends at 4094 units.
  if (units > SEARCH_SHARED_UNITS - 1) {
    units = SEARCH_SHARED_UNITS - 1;
    // A cut between the halves of a surrogate pair would leave half a character.
    if (wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) units--;
  }
  memcpy(shared, wide, (size_t)units * 2);
  shared[units] = 0;
}

void ReadSearchBoxText(SEARCH_STATE* st, HWND dialog) {
  // Static buffers are shared by all calls, so this function must not be entered again, or from a
  // second thread, while it runs.
  static WCHAR wide[SEARCH_TEXT_BYTES];
  static char text[SEARCH_TEXT_BYTES];
  // One read fills both forms, the internal bytes for the state and the UTF-16 for the shared
  // string, so the two describe the same text.
  int n = ReadDialogText(st, dialog, IDC_SD_SEARCH, 0, text, SEARCH_TEXT_BYTES, wide, SEARCH_TEXT_BYTES);
  SetSearchText(st, text, n);
  CopyToSharedText(wide, st->host->shared.searchW);
}

// --- small helpers ---------------------------------------------------------------------------------------

UINT SearchPrivateMessage() {
  // Registered once and then remembered. The result is 0 if the registration fails, which is why
  // SearchDialogCommonMessage also tests the number: 0 would match WM_NULL.
  static UINT message = RegisterWindowMessageW(L"TarnwickPrivate");
  return message;
}

// The third state counts as unchecked, so ToggleBox turns it into checked.
int IsBoxChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void CheckBox(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void ToggleBox(HWND dialog, int id) { CheckBox(dialog, id, !IsBoxChecked(dialog, id)); }

WCHAR* ControlTextCopy(HWND control, int* units) {
  // A missing control or an empty one gives an empty string that still has to be freed; null comes
  // back just when the allocation fails. Five units of text take (5 + 1) * 2 = 12 bytes.
  int n = control ? GetWindowTextLengthW(control) : 0;
  WCHAR* text = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(n + 1) * 2));
  if (!text) {
    *units = 0;
    return nullptr;
  }
  text[0] = 0;
  // The reported length may be larger than the text, so the count is taken from the copy itself.
  if (n) n = GetWindowTextW(control, text, n + 1);
  *units = n;
  return text;
}

void SetControlInternalText(HWND control, const char* text) {
  WIDETEXT w;
  SetWindowTextW(control, WideTextOf(&w, text));
}

void PressDialogButton(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void SharedSearchTextInto(const SEARCH_STATE* st, WCHAR* out, int units) {
  // Done before the checks, so the caller has an empty string in every case; out needs room for
  // one unit even when units is 0.
  out[0] = 0;
  const uint16_t* shared = st->host->shared.searchW;
  if (!shared || units <= 0) return;
  int n = 0;
  // Both limits leave room for the terminator: with units 10, at most 9 are copied.
  while (n < units - 1 && n < SEARCH_SHARED_UNITS - 1 && shared[n]) {
    out[n] = (WCHAR)shared[n];
    n++;
  }
  out[n] = 0;
}

void SearchDialogHelp(SEARCH_STATE* st, int topic) {
  if (st->host->showHelp) st->host->showHelp(st->host, topic);
}

void SearchDialogEnvironment(SEARCH_STATE* st, HWND dialog) {
  if (st->host->openEnvironment) st->host->openEnvironment(st->host, dialog, SEARCH_ENVIRONMENT_PAGE);
}

void SearchDialogMacroRedraw(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (SearchWindowHas(h, SEARCH_WINDOW_MACRO) && SearchWindowHas(h, SEARCH_WINDOW_REDRAW_FROZEN) && h->redrawAll) h->redrawAll(h);
}

void ShowDialogKeys(SEARCH_STATE* st, HWND dialog) {
  if (st->host->showKeysOnButtons) st->host->showKeysOnButtons(st->host, dialog);
}

void ApplyStoredSize(HWND dialog) {
  RECT r;
  // The size comes from the window as it is now, not from the record behind DWLP_USER.
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SearchDialogPrivate(SEARCH_STATE* st, HWND dialog, WPARAM code, LPARAM lParam) {
  // lParam matters for the two history codes, where nonzero says that the list closed up and the
  // text is to stay.
  switch ((int)code) {
    case SEARCH_PRIVATE_SEARCH_HISTORY:
      TakeMultiLineHistory(st, dialog, IDC_SD_SEARCH, IDC_SD_SEARCH_HISTORY, (int)lParam);
      break;
    case SEARCH_PRIVATE_REPLACE_HISTORY:
      TakeMultiLineHistory(st, dialog, IDC_SD_REPLACE, IDC_SD_REPLACE_HISTORY, (int)lParam);
      break;
    case SEARCH_PRIVATE_SEARCH_BREAK: BreakIntoMultiLine(st, dialog, IDC_SD_SEARCH); break;
    case SEARCH_PRIVATE_REPLACE_BREAK: BreakIntoMultiLine(st, dialog, IDC_SD_REPLACE); break;
    case SEARCH_PRIVATE_RESIZE: ApplyStoredSize(dialog); break;
  }
}

void ReleaseDialogPieces(SEARCH_STATE* st, HWND dialog) {
  SearchHost* h = st->host;
  if (SEARCH_DIALOG_PLACE* place = SearchDialogPlace(dialog)) {
    // The layout holds the current size while the dialog is open; the geometry gets it here, just
    // before it is saved.
    place->geometry.width = place->layout.width;
    place->geometry.height = place->layout.height;
    if (place->replace) SaveReplaceDlgGeometry(&place->geometry);
    else SaveFindDlgGeometry(&place->geometry);
    // Cleared before the record is freed, so that messages still arriving during the destruction
    // find null and skip the layout steps.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    TW_FREE(place);
  }
  if (h->messageFilterHook) h->messageFilterHook(h, 0);
  if (h->dialogFont) h->dialogFont(h, dialog, 0, 1);
  if (h->comboHook) h->comboHook(h, SEARCH_UNHOOK_LISTS, dialog, nullptr, 0, 0);
  st->dialog.window = nullptr;
}

int SearchDialogCommonMessage(SEARCH_STATE* st, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                              INT_PTR* result) {
  // A return of 0 leaves *result untouched, and the caller goes on with its own handling.
  SearchHost* h = st->host;
  SEARCH_DIALOG_PLACE* place = SearchDialogPlace(dialog);
  if (message == SearchPrivateMessage() && message) {
    SearchDialogPrivate(st, dialog, wParam, lParam);
    *result = TRUE;
    return 1;
  }
  switch (message) {
    case WM_ENABLE:
      // When a message box or a further dialog disables this one, the text window is disabled with
      // it and comes back with it.
      if (SearchTextWindow(h)) EnableWindow(SearchTextWindow(h), (BOOL)wParam);
      *result = FALSE;
      return 1;
    case WM_GETMINMAXINFO:
      if (place) DlgLayoutMinMaxInfo(&place->layout, (MINMAXINFO*)lParam, !st->multiLineInput);
      *result = TRUE;
      return 1;
    // With multi-line input the result is 0, in step with the flag given to DlgLayoutMinMaxInfo
    // above, which turns off then too.
    case WM_NCHITTEST: *result = !st->multiLineInput && DlgLayoutHitTestHorizontal(dialog, lParam); return 1;
    case WM_MOVE:
      if (place) DlgLayoutOnMove(&place->layout, dialog);
      *result = TRUE;
      return 1;
    // Windows' own system commands start at 0xF000, so SC_CLOSE (0xF060) gets 0 and is left alone.
    // A smaller number is an item added to the system menu: 347 is sent on as WM_COMMAND 347 and
    // reported as handled.
    case WM_SYSCOMMAND:
      *result = wParam < 0x8000;
      if (wParam < 0x8000) SendMessageW(dialog, WM_COMMAND, wParam, 0);
      return 1;
    case WM_ENTERIDLE:
      if (h->completion) h->completion(h, 0, nullptr, 0);
      *result = FALSE;
      return 1;
    case WM_LBUTTONDOWN:
      SearchDialogWarningClick(st, dialog, lParam);
      *result = TRUE;
      return 1;
    case WM_DRAWITEM: *result = SearchDialogDrawItem(st, (const DRAWITEMSTRUCT*)lParam); return 1;
  }
  return 0;
}

void AnchorOptionControls(const DLGLAYOUT* l, HWND dialog) {
  // Each control is looked up before it is moved, so one list serves both dialogs even where one
  // of them lacks a control.
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  if (HWND c = GetDlgItem(dialog, IDC_SD_RULE_BUTTON)) DlgLayoutAnchorBottomRight(l, dialog, c);
  static const int kBottom[] = {IDC_SD_CASE, IDC_SD_WORD, IDC_SD_LIMIT, IDC_SD_REGEX, IDC_SD_FUZZY, IDC_SD_LINK,
                                IDC_SD_FUZZY_OPTIONS, IDC_SD_RULE, IDC_SD_LOOP, IDC_SD_MULTILINE};
  for (int id : kBottom)
    if (HWND c = GetDlgItem(dialog, id)) DlgLayoutAnchorBottom(l, dialog, c);
  static const int kBottomWide[] = {IDC_SD_LIBRARY, IDC_SD_RULE_TEXT, IDC_SD_SEPARATOR};
  for (int id : kBottomWide)
    if (HWND c = GetDlgItem(dialog, id)) DlgLayoutAnchorBottomGrowWidth(l, dialog, c);
}

void ReportDialogActivation(SEARCH_STATE* st, HWND dialog, int active, HWND other) {
  SearchHost* h = st->host;
  if (!h->modelessDialog || !st->dialog.modelessOpen) return;
  // other can be null when the activation goes elsewhere, and that counts as inactive.
  if (active) h->modelessDialog(h, dialog, SEARCH_MODELESS_ACTIVE);
  else if (!other || other != SearchTopWindow(h)) h->modelessDialog(h, dialog, SEARCH_MODELESS_INACTIVE);
}

// Any id but the replace box is treated as the search box.
int HistoryBoxOf(int editId) { return editId == IDC_SD_REPLACE ? IDC_SD_REPLACE_HISTORY : IDC_SD_SEARCH_HISTORY; }
int DropButtonOf(int editId) { return editId == IDC_SD_REPLACE ? IDC_SD_REPLACE_DROP : IDC_SD_SEARCH_DROP; }

void PublishHistoryDrop(SEARCH_STATE* st, HWND dialog, int box, int history) {
  if (st->host->comboHook) st->host->comboHook(st->host, SEARCH_HOOK_PUBLISH, dialog, GetDlgItem(dialog, box), box, history);
}

// --- steps of both dialogs ----------------------------------------------------------------------------------

static int FuzzySupported(const SEARCH_STATE* st) { return st->library.Fuzzy_Open != nullptr; }

void SearchDialogLibraryClick(SEARCH_STATE* st, HWND dialog) {
  // FuzzySupported looks at the bound library, so the binding has to come first.
  BindSearchLibrary(st);
  const int regex = IsBoxChecked(dialog, IDC_SD_REGEX);
  const int fuzzy = IsBoxChecked(dialog, IDC_SD_FUZZY) && FuzzySupported(st);
  ShowRegexVersion(st, dialog, regex || fuzzy);
  // The fuzzy box is checked but the library cannot do it. The box is cleared before
  // SearchDialogFuzzyClick runs, which then sees it unchecked and does not call back here.
  if (!regex && !fuzzy && IsBoxChecked(dialog, IDC_SD_FUZZY)) {
    CheckBox(dialog, IDC_SD_FUZZY, 0);
    SearchDialogFuzzyClick(st, dialog);
  }
}

void SearchDialogFuzzyClick(SEARCH_STATE* st, HWND dialog) {
  BindSearchLibrary(st);
  const int fuzzy = IsBoxChecked(dialog, IDC_SD_FUZZY);
  EnableDlgItem(dialog, IDC_SD_FUZZY_OPTIONS, fuzzy && FuzzySupported(st));
  ShowRegexVersion(st, dialog, IsBoxChecked(dialog, IDC_SD_REGEX) || (fuzzy && FuzzySupported(st)));
  if (fuzzy && !FuzzySupported(st)) {
    // Without the library's fuzzy search the nearest is an expression that keeps case.
    CheckBox(dialog, IDC_SD_FUZZY, 0);
    // Checking the expression box before the call stops the recursion: SearchDialogLibraryClick
    // finds regex on and skips its fuzzy branch. A click on fuzzy thus ends with fuzzy off,
    // expression on and case on.
    CheckBox(dialog, IDC_SD_REGEX, 1);
    SearchDialogLibraryClick(st, dialog);
    CheckBox(dialog, IDC_SD_CASE, 1);
  }
  // The box is read again because the branch above may have cleared it; after that fallback the
  // case box stays enabled.
  EnableDlgItem(dialog, IDC_SD_CASE, !IsBoxChecked(dialog, IDC_SD_FUZZY));
}

void SearchDialogRuleBoxClick(SEARCH_STATE* st, HWND dialog) {
  const int on = IsBoxChecked(dialog, IDC_SD_RULE);
  EnableDlgItem(dialog, IDC_SD_RULE_BUTTON, on);
  EnableDlgItem(dialog, IDC_SD_RULE_TEXT, on);
  // Checking the box with no targets chosen opens the rule dialog at once. Any result but 1 takes
  // the check back and disables the two controls again; with targets already set, the old rule is
  // simply used.
  if (on && st->ruleTargets == 0 && RunAdditionalRuleDialog(st, dialog) != 1) {
    CheckBox(dialog, IDC_SD_RULE, 0);
    EnableDlgItem(dialog, IDC_SD_RULE_BUTTON, 0);
    EnableDlgItem(dialog, IDC_SD_RULE_TEXT, 0);
  }
}

void SearchDialogRuleButton(SEARCH_STATE* st, HWND dialog) {
  RunAdditionalRuleDialog(st, dialog);
  SetActiveWindow(dialog);
}

void TakeMultiLineHistory(SEARCH_STATE*, HWND dialog, int editId, int historyId, int closeUp) {
  HWND edit = GetDlgItem(dialog, editId);
  // When the list merely closed up, the edit keeps its text and just gets the focus and the
  // selection.
  if (!closeUp) {
    HWND history = GetDlgItem(dialog, historyId);
    int units;
    WCHAR* text = ControlTextCopy(history, &units);
    if (text) {
      // The history keeps line breaks as they were typed; the edit wants CR LF.
      SetWindowTextW(edit, text);
      TW_FREE(text);
    }
  }
  SetFocus(edit);
  // 0 to -1 selects the whole text, so that typing replaces it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
}

void BreakIntoMultiLine(SEARCH_STATE* st, HWND dialog, int id) {
  // Once multi-line input is on there is nothing to switch, and pressing the box again would be a
  // second change.
  if (st->multiLineInput) return;
  int units;
  WCHAR* text = ControlTextCopy(GetDlgItem(dialog, id), &units);
  if (!text) return;
  const int breaks = HasLineBreakWide(text, 0);
  // Freed before the button press, which runs the whole change of input mode before it returns.
  TW_FREE(text);
  if (!breaks) return;
  // The message sent below does not change the check mark as a real click would, so the box is set
  // first for the handler to read.
  CheckBox(dialog, IDC_SD_MULTILINE, 1);
  PressDialogButton(dialog, IDC_SD_MULTILINE);
}

int SearchDialogDrawItem(SEARCH_STATE* st, const DRAWITEMSTRUCT* item) {
  switch (item->CtlID) {
    case IDC_SD_WARNING: DrawWarningText(item, st->warningColor); return 1;
    case IDC_SD_SEARCH_MENU:
    case IDC_SD_REPLACE_MENU: DrawRightArrowButton(item); return 1;
    case IDC_SD_SEARCH_DROP:
    case IDC_SD_REPLACE_DROP: DrawDownArrowButton(item); return 1;
  }
  // 0 tells the caller that the control is not one of these and nothing was drawn.
  return 0;
}

void SearchDialogWarningClick(SEARCH_STATE* st, HWND dialog, LPARAM lParam) {
  HWND warning = GetDlgItem(dialog, IDC_SD_WARNING);
  // Without a help topic, or with the line hidden, the click has no effect.
  if (!warning || !IsWindowVisible(warning) || !st->warningHelp) return;
  RECT r;
  GetChildRect(warning, &r);
  // The halves are signed: 0xFFFF has to become -1, not 65535, for a point left of or above the
  // client area. The rectangle must be in the dialog's client coordinates, as lParam is.
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (PtInRect(&r, p)) SearchDialogHelp(st, st->warningHelp);
}
