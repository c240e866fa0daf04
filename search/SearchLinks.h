// Around the search dialogs and commands: taking the search string from the selection
// or the words at the caret, handing a search or a replace all that ran out of text to
// the next editor window, the commands usable while a search dialog runs its own loop,
// the owner-drawn warning line and arrow buttons, and the help viewer call.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

// Takes the search string from the selection or the word(s) at the caret into the
// state's search text (and the dialog's box 139 when given). 1 when text was taken.
int PickSearchWord(SEARCH_STATE* state, HWND dialog, int fromWordStart, int anyCharacter, int keepMultiLine);
// 1 when the internal text holds byte 0x85 or 0x86 as a character of its own.
int HasNecKeisenBytes(const CText* text, const char* bytes, int length);
// Fills a find or replace dialog's search box when it opens.
void InitDialogSearchText(SEARCH_STATE* state, HWND dialog);
// Command 196: the word at the caret becomes the search string.
int SetSearchFromCaretCommand(SEARCH_STATE* state);

// The list a link target is chosen from, as the window gives it.
struct LinkWindows {
  const HWND* windows;
  int count;
  int self;          // index of this window, -1 none
};
// The target within the list: stacking order (tabOrder 0, index 0 the top) or tab order.
// -1 none.
int LinkTargetIndex(const LinkWindows* list, int tabOrder, int before);
HWND FindLinkTarget(SEARCH_STATE* state, int before);
int ContinueSearchInNextWindow(SEARCH_STATE* state);
int ContinueReplaceAllInNextWindow(SEARCH_STATE* state, int wholeFile, int count);

void DrawWarningText(const DRAWITEMSTRUCT* item, COLORREF color);
void DrawRightArrowButton(const DRAWITEMSTRUCT* item);
void DrawDownArrowButton(const DRAWITEMSTRUCT* item);
