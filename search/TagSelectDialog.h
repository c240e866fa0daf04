// The tag selection dialog ("Direct tag jump selection", template 128): the lines of a
// tags-file lookup that found the word at several places, in a list box and an
// owner-drawn list view of two columns at the same place, with the folder of each line's
// tags file in a hidden list. The lookup runs it modeless, shows one of the two lists and
// waits until the dialog sets its result; the dialog never closes itself.
#pragma once
#include <windows.h>

enum TagSelectResultValue : int { TAG_SELECT_OPEN = -1, TAG_SELECT_CANCELLED = -2 };

// The dialog's result: TAG_SELECT_OPEN while it is open, TAG_SELECT_CANCELLED after
// Cancel, else the index of the chosen line. One per process, as there is one dialog.
int TagSelectResult();

INT_PTR CALLBACK TagSelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Adds a line to both lists and its folder to the hidden one.
void TagSelectAddLine(HWND dialog, const char* line, const char* folder);
// Selects the index-th line in both lists and shows the list box (showList) or the list view.
void TagSelectShowList(HWND dialog, int index, int showList);
// The chosen line of the visible list and its folder; 0 when there is none.
int TagSelectChosenLine(HWND dialog, int index, char* line, int lineSize, char* folder, int folderSize);

// The key "HyperLink": the dialog's placement (0: not stored) and its column widths
// ("File" 0 = 140, "Contents" 0 = 1000), widths kept as 16-bit values.
struct TAGSELECT_SETTINGS {
  int x, y, cx, cy;
  int fileWidth, contentsWidth;
};
void LoadTagSelectSettings(TAGSELECT_SETTINGS* settings);
void SaveTagSelectSettings(const TAGSELECT_SETTINGS* settings);
// How a line is shown in the two columns: a tags line (a TAB before any " : ") shows its
// second field and what follows the second TAB, a line with " : " the parts around it,
// any other line itself in both. The parts are written into the outputs.
void SplitTagSelectLine(const char* line, char* first, int firstSize, char* second, int secondSize);
