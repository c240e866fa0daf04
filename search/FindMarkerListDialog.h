// The find marker list (dialog 277): the records of the colour markings of found strings,
// each drawn in its marking's colours. A record's conditions go back into the search
// ("&Apply to find", "&Find..."), or the record and its markers go ("&Clear", "A&ll clear").
#pragma once
#include <windows.h>
#include "search/SearchState.h"

// Modal over the window's frame: IDC_FML_FIND when the find dialog is to follow, else 0.
int RunFindMarkerList(SEARCH_STATE* state);
INT_PTR CALLBACK FindMarkerListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
