// Key names in menus: every item whose command a key is assigned to shows that key's name
// behind a tab; the menu of all commands by group; and the message hook that gives the
// keyboard its meanings while a popup of the editor is tracked.
#pragma once
#include <windows.h>

struct EditorInstance;

// Puts the key names behind the items of menu and all its submenus (built-in texts of
// keys that now hold another command are cut first). The last key in the walk of
// MenuKeyWalk wins; history items keep their texts.
void AddKeyNamesToMenu(EditorInstance* instance, HMENU menu);
// The key text an item of the command shows (at most 127 bytes); 0 when there is none.
int CommandKeyText(EditorInstance* instance, int command, char* out, int bytes);
// The popup of the ten command groups, each listing its available commands with their
// keys. Not tracked: the caller tracks and destroys it (ShowCommandGroupsMenu does both).
HMENU BuildCommandGroupsMenu(EditorInstance* instance);
void ShowCommandGroupsMenu(EditorInstance* instance);

// The message hook around a tracked popup (counted; nothing while hooks are switched off).
void BeginMenuKeyHook(EditorInstance* instance);
void EndMenuKeyHook(EditorInstance* instance);
// What the hook does to one message; 1 when it changed it. Exposed for the hook procedure
// and for tests.
int FilterMenuMessage(EditorInstance* instance, MSG* message);
