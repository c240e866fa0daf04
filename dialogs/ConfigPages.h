// The page procedures of the file-type configuration dialog (ConfigDialog.h holds the
// table) and the dialogs only its pages open. Each takes the window's settings context
// first and is bound through PageWrapper.
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;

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
INT_PTR HilightPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ListPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// "Multi line comment": the highlight type, its options and the user-defined multi-line list.
INT_PTR MultiLineCommentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR InternationalPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The non-ASCII font of a configuration ("%d,%s": a signed pixel adjustment and a face;
// at most 63 characters) chosen in template 276. True on OK with fontText rewritten.
bool NonAsciiFontDialog(SettingsContext* context, HWND owner, char* fontText, int capacity);
// The text edit 2340 shows for a font text: "%s (+%dpx)", "%s (%dpx)", or the face.
void DescribeNonAsciiFont(const char* fontText, char* out, int capacity);

// "Highlight property" (template 1655) over the Highlight page's selected word, or a new
// word at the end of the list when none is selected. IDOK only when the word or its
// attribute changed (the title 1124 is then emptied).
INT_PTR OpenHilightWordProperty(SettingsContext* context, HWND page);
// The Highlight page's "Search" and "Show" texts of a word's attribute.
void DescribeHilightWordSearch(int attribute, char* out, int capacity);
void DescribeHilightWordShow(int attribute, char* out, int capacity);
// The row of the property dialog's 16 colour kinds that shows an attribute.
int HilightWordKindIndex(int attribute);
// The List page's note 1621 ("(Auto detect, when no items.)" over an empty list) and the
// enabling of "LV" and the viewing radios (a "Tree - Normal" list with rows).
void UpdateTreeAutoNote(HWND page, HWND list);
// The four cells of an outline definition's row: the level (empty on a row after the first
// that keeps the previous level), the kind's name, the string (the highlight item's name for
// kind 0) and the group. Each cell holds capacity bytes.
void DescribeTreeRow(const uint8_t* entry, int row, char* level, char* kind, char* text, char* group, int capacity);
// "#ifdef values" (template 1555) over the Multi line comment page: the page's four lists
// (1291, 1295, 1297, 1298) copied in, and back on OK (the page stores them with its own OK).
INT_PTR OpenIfdefValuesDialog(SettingsContext* context, HWND page);
// "Multi line highlight property" (template 1622) over the selected row of a page's
// multi-line list (a new row at the end when none is selected); the row is selected, shown
// and the list focused afterwards. IDOK when the row was written.
INT_PTR OpenMultiPropertyDialog(SettingsContext* context, HWND page, HWND list, UINT codePage);
// The dialog's option summary (1524) and enabling for the entry its boxes show.
void DescribeMultiProperties(HWND dialog, const uint8_t* entry);
// "Tree property" (template 1623) over the selected row of the List page's tree list (a new
// row at the end when none is selected); on IDOK the row is written and selected and the
// levels renumbered; the list is focused afterwards.
INT_PTR OpenTreePropertyDialog(SettingsContext* context, HWND page, HWND list, UINT codePage);
// The dialog's option summary (1524) and the enabling of its indent box for the entry.
void DescribeTreeProperties(HWND dialog, const uint8_t* entry);
// "Tree method" (template 1626): the List page's "Relative"/"Absolute", invalid column,
// 2366 and 1694 copied in, and back on IDOK (then the page hears "Absolute").
INT_PTR OpenTreeMethodDialog(SettingsContext* context, HWND page);
