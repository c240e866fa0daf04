// The Help buttons of the settings dialogs: the editor's help at a context id, the HTML
// help file of the program folder when it stands there, the old help file otherwise
// (search/KeywordHelp.h, OpenHelpContext, makes the choice).
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;

// contextId 0 closes the old help viewer of this window and does nothing with the HTML
// help. When neither file stands in the program folder the user is told once.
void ShowHelp(SettingsContext* context, uint32_t contextId);
