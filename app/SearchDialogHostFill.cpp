#include "app/SearchDialogHostFill.h"

#include "app/AppShell.h"
#include "app/SearchHostFill.h"
#include "config/KeyNames.h"
#include "search/KeywordHelp.h"
#include "search/SearchHost.h"

namespace {

EditorInstance* Instance(SearchHost* host) { return static_cast<EditorInstance*>(host->context); }

void ShowKeys(SearchHost* host, HWND dialog) {
  ShowKeysOnSearchButtons(dialog, Instance(host)->shared.link.helper, g_fNonJapaneseKeyboard);
}

void ShowHelp(SearchHost* host, int topic) {
  if (TAGJUMP_HOST* help = WindowTagJump(Instance(host))) OpenHelpContext(help, static_cast<uint32_t>(topic), GetActiveWindow());
}

// No stored value holds the states, so they last as long as the window: the next dialog
// of this window opens with the state the last one closed with.
void RememberLimit(SearchHost* host, int replace, int checked) {
  Instance(host)->searchLimitRemembered[replace ? 1 : 0] = checked ? 1 : 0;
}

}  // namespace

void FillSearchDialogCallbacks(EditorInstance* instance, SearchHost* host) {
  host->settings.findLimitChecked = instance->searchLimitRemembered[0];
  host->settings.replaceLimitChecked = instance->searchLimitRemembered[1];
  host->showKeysOnButtons = ShowKeys;
  host->showHelp = ShowHelp;
  host->rememberLimit = RememberLimit;
}
