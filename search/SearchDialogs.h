// The find dialog (template 1689), the replace dialog (189) and the replace prompt bar
// (125, 1683, 1684). They are modeless over the editor window but never return to the
// command that opened them while they stand: RunSearchDialog runs their message loop,
// dispatching the editor's messages too, until the dialog sets the state's dialog
// result; the command then carries the result out (SearchCommands.h). On closing the
// dialogs leave their box texts and options in the state and the shared options.
//
// The window plugs them into its SearchHost with SearchDialogsFillHost.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchDialogIds.h"
#include "search/SearchState.h"

// The host's runFindDialog, runReplaceDialog and runReplacePrompt become the dialogs below.
void SearchDialogsFillHost(SearchHost* host);

// Creates the dialog from the program's template owned by owner and runs its loop until
// the state's dialog result is not 0 (WM_QUIT ends it too, is posted again, and gives 0).
// The find and replace dialogs are Unicode dialogs; other templates ANSI ones. For them,
// with purpose 0 and no macro running in this window, the editor stays usable (only the
// bars are disabled); otherwise the owner's top-level window is disabled meanwhile.
int RunSearchDialog(SEARCH_STATE* state, int templateId, DLGPROC procedure, HWND owner, int up, int wordForced);
int RunFindDialog(SEARCH_STATE* state, int up, int wordForced, HWND owner);
int RunReplaceDialog(SEARCH_STATE* state);
// The prompt bar of the environment's prompt-bar style (the host's settings.promptLayout).
int RunReplacePromptBar(SEARCH_STATE* state);

// The procedures: the thin ones keep the state (the creation parameter) in the dialog's
// GWLP_USERDATA; DWLP_USER holds the dialog's layout record.
INT_PTR CALLBACK FindDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ReplaceDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ReplacePromptThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FindDialogProc(SEARCH_STATE* state, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ReplaceDialogProc(SEARCH_STATE* state, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The state of the dialog's procedure (null before WM_INITDIALOG).
SEARCH_STATE* SearchDialogState(HWND dialog);

// --- geometry: the keys "SearchDlg" and "ReplaceDlg" -------------------------------------------
// The last size in pixels (0 when never stored) and "Ext": bit 0 opens the dialog in
// multi-line input, bits 4-7 of the find dialog's are the find-all button mode.
struct SearchDialogGeometry {
  int32_t width, height;
  uint32_t ext;
};
enum : uint32_t { SEARCHDLG_EXT_MULTILINE = 0x01, SEARCHDLG_EXT_FIND_ALL_SHIFT = 4, SEARCHDLG_EXT_FIND_ALL_MASK = 0xF0 };
// Reading also sets the process-wide find-all mode from Ext; writing puts it back there.
void LoadFindDlgGeometry(SearchDialogGeometry* geometry);
void SaveFindDlgGeometry(const SearchDialogGeometry* geometry);
void LoadReplaceDlgGeometry(SearchDialogGeometry* geometry);
void SaveReplaceDlgGeometry(const SearchDialogGeometry* geometry);
// The geometry the open dialog holds (its layout record); null when none.
SearchDialogGeometry* SearchDialogGeometryOf(HWND dialog);

// --- the exchange of the two dialogs -----------------------------------------------------------
// Keeps the search box's text (up to 16383 characters) and boxes 140, 141, 347, 355 and
// 1759 for the dialog that takes over, which puts them in and frees the buffer.
void SaveDialogSwitchState(HWND dialog);
void RestoreDialogSwitchState(HWND dialog);

// --- the find-all button ---------------------------------------------------------------------
// The process-wide mode (copied into the state when the find dialog opens).
int FindAllButtonModeValue();
void SetFindAllButtonModeValue(int mode);
// 1 when the system has split buttons (modes 1 to 3 need them).
int SearchSplitButtons();
void SetSearchSplitButtonsForTest(int available);   // -1: as the system says
// Styles the button for the mode: a split button with "&Apply", "Color marker(&B)" or
// "Multi select(&G)", or for mode 0 a push button "Find all(&E) >>" with its arrow image.
// Without split buttons nothing changes.
void SetFindAllButtonMode(HWND dialog, int mode);
// The menu of the button (the caller destroys it).
HMENU BuildFindAllMenu(SEARCH_STATE* state, HWND dialog);
// Carries out a chosen item of that menu; 0 for nothing chosen.
void FindAllMenuCommand(SEARCH_STATE* state, HWND dialog, int item);
// Builds the menu, shows it under the rectangle (screen coordinates) with the button
// pressed and carries out the choice.
void ShowFindAllMenu(SEARCH_STATE* state, HWND dialog, const RECT* rect, int fromKeyboard);
LRESULT CALLBACK FindAllButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
// The caption with a drop-down triangle at its right as a 32-bit icon with alpha (the
// caller destroys it); null when it cannot be made.
HICON MakeCaptionArrowIcon(HWND button, const WCHAR* text);

// --- reading the dialog -------------------------------------------------------------------------
// The boxes into the state: regular expression, fuzzy (when the dialog has it), case,
// word; unless the dialog only asks for a string, the link (0 when "&Limit selected area"
// is checked); the search text (also as UTF-16 into the shared search string); rule on.
// Returns the rule box's state.
int ReadSearchDialog(SEARCH_STATE* state, HWND dialog);
