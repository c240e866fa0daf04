#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include "shell/AppShell.h"
#include "config/KeyNames.h"
#include "search/KeywordHelp.h"
#include "shell/EditorInstance.h"
#include "search/SearchDialogIds.h"
#include "search/SearchHost.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "window/WindowProcs.h"

namespace {

EditorInstance* Instance(SearchHost* host) { return static_cast<EditorInstance*>(host->context); }

void ShowKeys(SearchHost* host, HWND dialog) { ShowWindowSearchKeys(Instance(host), dialog); }
void ShowHelp(SearchHost* host, int topic) { ShowEditorHelpAt(Instance(host), topic); }

// No stored value holds the states, so they last as long as the window: the next dialog
// of this window opens with the state the last one closed with.
void RememberLimit(SearchHost* host, int replace, int checked) {
  Instance(host)->searchLimitRemembered[replace ? 1 : 0] = checked ? 1 : 0;
}

// While the search dialog runs its own loop the window takes only the commands the loop
// allows; any other activates the dialog (the frame and its popups read these fields).
void ModelessDialog(SearchHost* host, HWND dialog, int state) {
  ClientPart* client = &Instance(host)->client;
  switch (state) {
    case SEARCH_MODELESS_BEGIN:
      client->modalSearch = 1;
      client->searchLoopDepth = Instance(host)->input.dispatchDepth;
      break;
    case SEARCH_MODELESS_OPEN:
      client->modalSearch = 1;
      client->modalSearchDialog = dialog;
      client->modalSearchFocus = GetDlgItem(dialog, IDC_SD_SEARCH);
      break;
    case SEARCH_MODELESS_ACTIVE:
      if (HWND focus = GetFocus(); focus && IsChild(dialog, focus)) client->modalSearchFocus = focus;
      break;
    case SEARCH_MODELESS_END:
      client->modalSearch = 0;
      client->modalSearchDialog = nullptr;
      client->modalSearchFocus = nullptr;
      break;
    default:
      break;
  }
}

// The dialogs' own loop hands on what it does not take as the main loop would.
void DispatchMessageHere(SearchHost* host, MSG* message) {
  TranslateMessage(message);
  DispatchEditorMessage(Instance(host), message);
}

// F1, Escape in a dropped list and Delete behave in the find and replace dialogs as in
// every other dialog of the editor.
void MessageFilterHook(SearchHost*, int begin) {
  if (begin) BeginMsgFilterHook();
  else EndMsgFilterHook();
}

// The window's one dialog font, counted by its users: a dialog takes it for each of its
// boxes and gives it back once, for all of them.
constexpr const wchar_t kFontUses[] = L"TwSearchDialogFontUses";

void DialogFontHere(SearchHost* host, HWND dialog, int item, int release) {
  EditorInstance* instance = Instance(host);
  intptr_t uses = reinterpret_cast<intptr_t>(GetPropW(dialog, kFontUses));
  if (release) {
    for (; uses > 0; --uses) ReleaseDialogFont(instance, 0);
    RemovePropW(dialog, kFontUses);
    return;
  }
  SetDialogFont(instance, dialog, item, 0, 0);
  SetPropW(dialog, kFontUses, reinterpret_cast<HANDLE>(uses + 1));
}

}  // namespace

void ShowWindowSearchKeys(EditorInstance* instance, HWND dialog) {
  ShowKeysOnSearchButtons(dialog, instance->shared.link.helper, instance->config.live.fields.env.NotCUA ? 1 : 0,
                          g_fNonJapaneseKeyboard);
}

void ShowEditorHelpAt(EditorInstance* instance, int context) {
  if (TAGJUMP_HOST* help = WindowTagJump(instance)) OpenHelpContext(help, static_cast<uint32_t>(context), GetActiveWindow());
}

void FillSearchDialogCallbacks(EditorInstance* instance, SearchHost* host) {
  host->showKeysOnButtons = ShowKeys;
  host->showHelp = ShowHelp;
  host->rememberLimit = RememberLimit;
  host->modelessDialog = ModelessDialog;
  host->dispatchMessage = DispatchMessageHere;
  host->messageFilterHook = MessageFilterHook;
  host->dialogFont = DialogFontHere;
}
