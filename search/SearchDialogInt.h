// What the find dialog, the replace dialog and their input pieces share inside search/.
// Not for other modules.
#pragma once
#include <windows.h>
#include "platform/WindowUtil.h"
#include "search/SearchDialogs.h"

// The record of an open find or replace dialog, in its DWLP_USER from WM_INITDIALOG to
// WM_DESTROY.
struct SEARCH_DIALOG_PLACE {
  DLGLAYOUT layout;
  SearchDialogGeometry geometry;
  int replace;                 // the replace dialog
  int minimumHeightAdded;      // multi-line input grew the minimum height by this
};
SEARCH_DIALOG_PLACE* SearchDialogPlace(HWND dialog);

UINT SearchPrivateMessage();   // "TarnwickPrivate"

int IsBoxChecked(HWND dialog, int id);
void CheckBox(HWND dialog, int id, int on);
// Three-state boxes that the dialog toggles between unchecked and checked.
void ToggleBox(HWND dialog, int id);
// The text of a control as UTF-16 (heap, TW_FREE) and its length in units; null when empty
// and nothing could be had.
WCHAR* ControlTextCopy(HWND control, int* units);
void SetControlInternalText(HWND control, const char* text);
// A WM_COMMAND as a button click would send it.
void PressDialogButton(HWND dialog, int id);
// The search box into the state's search text and the shared UTF-16 search string.
void ReadSearchBoxText(SEARCH_STATE* state, HWND dialog);
// A box's UTF-16 text into a shared string (at most 4095 units, no half surrogate pair).
void CopyToSharedText(const WCHAR* wide, uint16_t* shared);
// The shared search string as UTF-16 (at most 4095 units).
void SharedSearchTextInto(const SEARCH_STATE* state, WCHAR* out, int units);

// Steps both dialogs take the same way.
void SearchDialogLibraryClick(SEARCH_STATE* state, HWND dialog);   // 347
void SearchDialogFuzzyClick(SEARCH_STATE* state, HWND dialog);     // 355
void SearchDialogRuleBoxClick(SEARCH_STATE* state, HWND dialog);   // 1759
void SearchDialogRuleButton(SEARCH_STATE* state, HWND dialog);     // 1758
void SearchDialogHelp(SEARCH_STATE* state, int topic);
void SearchDialogEnvironment(SEARCH_STATE* state, HWND dialog);
// "TarnwickPrivate" 1 and 2: the history box's text into the multi-line edit.
void TakeMultiLineHistory(SEARCH_STATE* state, HWND dialog, int editId, int historyId, int closeUp);
// "TarnwickPrivate" 3 and 4: a box whose text holds a line break turns multi-line.
void BreakIntoMultiLine(SEARCH_STATE* state, HWND dialog, int id);
// A macro that holds screen updates gets one repaint of the editor.
void SearchDialogMacroRedraw(SEARCH_STATE* state);
// WM_DRAWITEM of the warning line, the menu buttons and the drop arrows.
int SearchDialogDrawItem(SEARCH_STATE* state, const DRAWITEMSTRUCT* item);
// The click on the warning line that shows its help.
void SearchDialogWarningClick(SEARCH_STATE* state, HWND dialog, LPARAM lParam);
// "TarnwickPrivate" of both dialogs (the codes SEARCH_PRIVATE_...).
void SearchDialogPrivate(SEARCH_STATE* state, HWND dialog, WPARAM code, LPARAM lParam);
// WM_DESTROY of both dialogs: the stored size, the message filter hook, the dialog font and
// the list hooks.
void ReleaseDialogPieces(SEARCH_STATE* state, HWND dialog);
// The messages both dialogs answer alike ("TarnwickPrivate", enabling, the size limits, the
// hit test, moving, system commands, idling, the warning click, drawing): 1 with *result set.
int SearchDialogCommonMessage(SEARCH_STATE* state, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                              INT_PTR* result);
// WM_SIZE of both dialogs: the option boxes, the library label, the rule and the size grip
// follow the bottom (the wide ones grow with the width).
void AnchorOptionControls(const DLGLAYOUT* layout, HWND dialog);
// WM_ACTIVATE of a modeless dialog to the window (only while it is the window's modeless
// dialog: the activations of its creation and destruction are not the window's business).
// Losing the activation to the editor's own top window keeps the dialog marked active.
void ReportDialogActivation(SEARCH_STATE* state, HWND dialog, int active, HWND other);
// The control ids of the multi-line pieces of a box.
int HistoryBoxOf(int editId);   // 2135 for 139, 2136 for 154
int DropButtonOf(int editId);   // 2137 for 139, 2139 for 154
void PublishHistoryDrop(SEARCH_STATE* state, HWND dialog, int box, int history);
// Names of the keys of the commands of a dialog's buttons.
void ShowDialogKeys(SEARCH_STATE* state, HWND dialog);
// One repaint request of the dialog's size (the stored size applied once more).
void ApplyStoredSize(HWND dialog);
