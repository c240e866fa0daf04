// Text lists and the controls that show a configuration's words in its own code page.
//
// A text list is a run of zero-terminated strings ended by an empty string; its size counts
// every byte through the final zero, so the empty list is the two bytes 0, 0 (size 2). In
// the pages a list is edited in a multi-line edit, one entry per line.
//
// The words of highlight and outline lists are internal text in the code page of their
// configuration's font (with 4-byte escapes for what that code page lacks); the list views
// and edits that show them convert with that code page, not the system's.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

constexpr int TEXT_LIST_EDIT_LIMIT = 8191;      // characters of a list's edit
constexpr int TEXT_LIST_READ_LIMIT = 16383;     // bytes read back from it
constexpr int TEXT_LIST_VIEW_UNITS = 2056;      // the UTF-16 buffer of the list-view conversions

// Enables and shows, or disables and hides, every control of a zero-terminated list.
void ShowEnableControls(HWND dialog, const int* controls, int on);
// The edit shows the list, each entry followed by CR LF: entries are taken while they are
// not empty and start within byteLimit bytes of the list's start (the first one always).
// A null list (or no memory) leaves the edit empty. The edit is limited to 8191 characters.
void SetEditFromTextList(HWND dialog, int edit, const char* list, int byteLimit);
// The lines of text as a new list (checked allocator; the caller frees it with
// FreeTextList): leading line breaks skipped, each run of CR and LF one separator, double-
// byte characters kept whole. An empty text leaves both outputs untouched; a text of only
// line breaks gives the empty list. 1, or 0 when there was nothing to do or no memory.
int TextToTextList(const char* text, char** list, int* size);
// Frees *list, then reads at most 16383 bytes of the edit into a new list (size 0 and a
// null list when the edit is empty).
int ReadTextListFromEdit(HWND dialog, int edit, char** list, int* size);
void FreeTextList(char** list, int* size);

// Selects the row of list 1111 whose item data is the highlight type (21 selects type 5).
void SelectLanguageEntry(HWND dialog, int highlightType);
// The enabling rules of the "Multi line comment" page (template 1599).
void UpdateCommentModeControls(HWND dialog, int scriptFlag, int hereDocumentFlag);

// List-view items and dialog texts in a code page: the caller's text pointer is kept. The
// results are the messages'.
LRESULT ListViewInsertItemCp(UINT codePage, HWND list, LVITEMA* item);
LRESULT ListViewSetItemCp(UINT codePage, HWND list, LVITEMA* item);
// Characters the code page lacks are lost.
LRESULT ListViewGetItemCp(UINT codePage, HWND list, LVITEMA* item);
int GetDlgItemTextCp(UINT codePage, HWND dialog, int control, char* out, int size);
BOOL SetDlgItemTextCp(UINT codePage, HWND dialog, int control, const char* text);

// A 32-bit value under the settings key Env (0 when the key cannot be opened).
DWORD GetEnvDword(const char* name);
void SetEnvDword(const char* name, DWORD value);
