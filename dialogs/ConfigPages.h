// The page procedures of the file-type configuration dialog (ConfigDialog.h holds the
// table) and the dialogs only its pages open. Each takes the window's settings context
// first and is bound through PageWrapper.
#pragma once
#include <windows.h>

struct SettingsContext;

// A page whose settings are not given yet: the page protocol alone.
INT_PTR ConfigPlainPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FontPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR TabPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR IndentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR RangeEditPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR MorePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The line and character spacing lists: twelve texts whose entries stand for spacing codes
// (0-6, 10, 11, 7-9 in that order); the entry of code is selected (the first when none has it).
void FillSpacingCombo(HWND dialog, int combo, int code);
int GetSpacingCombo(HWND dialog, int combo);   // the selected entry's code
INT_PTR ConfigSavePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ConfigOtherPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FormPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ConfigCompletionPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FoldingPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR OutlinePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DesignPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShowingPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// "Multi line comment": the highlight type, its options and the user-defined multi-line list.
INT_PTR MultiLineCommentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR InternationalPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The non-ASCII font of a configuration ("%d,%s": a signed pixel adjustment and a face;
// at most 63 characters) chosen in template 276. True on OK with fontText rewritten.
bool NonAsciiFontDialog(SettingsContext* context, HWND owner, char* fontText, int capacity);
// The text edit 2340 shows for a font text: "%s (+%dpx)", "%s (%dpx)", or the face.
void DescribeNonAsciiFont(const char* fontText, char* out, int capacity);
