// The pieces that take a search text and a replacement in the find, replace and grep
// dialogs: history boxes filled from the shared histories, the switch between a one-line
// history combo box and a multi-line edit of the same id, the input menu behind "&[" and
// "&]" (multi-line options and the regular-expression elements of the TWJRE dialect), the
// edit subclasses that turn a pasted text with line breaks into multi-line input, the
// additional-rule dialog with its description, and the warning about "\n" in a look-behind.
// Every dialog that uses them keeps its SEARCH_STATE in GWLP_USERDATA (SearchDialogs.h).
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

constexpr int SEARCH_HISTORY_ENTRIES = 40;
constexpr int REPLACE_HISTORY_ENTRIES = 20;
constexpr int SEARCH_INPUT_MENU_LIMIT = 3995;   // a longer text takes no more expression items

// Fill the history boxes and attach completion, hooks and the edit subclasses.
void InitFindCombo(SEARCH_STATE* state, HWND dialog);
void InitReplaceCombos(SEARCH_STATE* state, HWND dialog);
// Re-creates the search box (and the replacement box when replaceId is not 0) as
// multi-line edits (on) or history combos, keeping texts, fonts and the tab order, and
// grows or shrinks the dialog by the height they add. Returns the final resize's result.
int SwitchMultiLineInput(SEARCH_STATE* state, HWND dialog, int searchId, int replaceId, int on);

// The input menu of a box (target 139 for "&[", 154 for "&]"); the caller destroys it.
HMENU BuildInputMenu(SEARCH_STATE* state, HWND dialog, int targetId, int forReplacement);
// Carries out an item of that menu (0: nothing chosen, the target gets the focus).
void InputMenuCommand(SEARCH_STATE* state, HWND dialog, int targetId, int forReplacement, int item);
// Builds the menu, shows it under the button and carries out the choice.
void ShowInputMenu(HWND dialog, int buttonId, int targetId, int forReplacement);
// The text an expression item puts at the end of the box (internal text), or null.
const char* InputMenuItemText(int item, int forReplacement);

void SubclassSearchEdit(SEARCH_STATE* state, HWND dialog, int id);
void SubclassReplaceEdit(SEARCH_STATE* state, HWND dialog, int id);
// The splitter 2144 between the two multi-line edits of the replace dialog: dragging it
// gives one edit the height the other loses, never below their heights when multi-line
// input began. MoveEditSplitter moves it by d pixels (limited) and returns what it moved.
void SubclassEditSplitter(HWND dialog);
LRESULT CALLBACK EditSplitterProc(HWND splitter, UINT message, WPARAM wParam, LPARAM lParam);
int MoveEditSplitter(HWND dialog, int d);

// One tab stop of four dialog units per character of the tab width; nothing for id 0.
void SetEditTabStops(SEARCH_STATE* state, HWND dialog, int id);

// The modal dialog 1628 over the owner dialog: 1 OK, 2 Cancel (or a rule that was cleared).
int RunAdditionalRuleDialog(SEARCH_STATE* state, HWND owner);
// The rule in words into control 1772 (and the same text into out when given).
void ShowRuleLabel(SEARCH_STATE* state, HWND dialog);
void RuleLabelText(uint32_t targets, int skip, char* out, int size);

// With a regular expression: a "\n" inside "(?<=" or "(?<!" asks whether to go on.
// 1 go on, 0 the user declined.
int CheckLookbehindNewline(SEARCH_STATE* state, HWND dialog);
// The test behind it on internal text: 1 when a look-behind holds "\n".
int HasLookbehindNewline(const char* text, int length);
