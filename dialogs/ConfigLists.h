// The configuration pages' three lists in list views: highlight words, multi-line
// highlights and outline (tree) definitions. While a page stands each list lives only in
// its list view, every row carrying the whole entry; the page writes the list back into
// the live record on OK. The row texts of the two entry lists are the lines of the
// highlight file (config/HilightText.h), so a row and a file line never disagree:
//   multi-line: "%04X,%08X,%02X,%02X,%08X,"  "begin"  ",%08X,"  "end"    (read into 537 bytes)
//   outline:    "%04X,%04X,%04X,%08X,%08X,"  "first"  ","  "second"      (read into 529 bytes)
// with a backslash before every backslash and double quote inside the texts.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

struct SettingsContext;
struct SettingsPart;

constexpr int MULTI_ROW_BYTES = 537;
constexpr int TREE_ROW_BYTES = 529;
constexpr int HILIGHT_WORD_BYTES = 1000;

// Attribute bits of a highlight word.
enum HilightWordBits : uint32_t {
  WORD_CLASS_MASK = 0x07,     // bit 2 line highlight; else bit 0 clear: the second set; else bit 1: "especially"
  WORD_IGNORE_CASE = 0x08,
  WORD_REGEX = 0x10,
  WORD_WHOLE_WORD = 0x20,
  WORD_NUMBER_SHIFT = 6,      // bits 6-7: the number 0-3 within the colour class
};

// The colour slot that shows a word of the attribute.
int HilightWordColorSlot(int attribute);
// The sort order of the word list by column (0 the word without case, 1 the kind, 2 the
// colour); negated when descending.
int CompareHilightWords(const char* a, int attributeA, const char* b, int attributeB, int column, int descending);
// What LVM_SORTITEMSEX hands the callback (the page holds it during the sort).
struct HilightWordSort {
  HWND list;
  UINT codePage;
  int column;
  int descending;
};
int CALLBACK HilightWordCompare(LPARAM item1, LPARAM item2, LPARAM sort);
// The header's sort arrows (common controls 6 and later; nothing with older ones).
void SetSortArrows(HWND list, int columns, int sorted, int descending);
// Selects and focuses a row of a list view (the other rows keep their selection).
void FocusListRow(HWND list, int row);
// Pop-up at the mouse: "Property\tAlt+Enter" 100, "Jump to color setting\tAlt+Shift+Enter"
// 101; the chosen command or 0.
int HilightWordMenu(HWND window);
// The Design page shows the colour item of a slot (the first item that paints it) and
// becomes the dialog's page.
void JumpToColorItem(SettingsContext* context, int slot);
// The page's list takes Enter itself (its page opens the row's property dialog): the
// paged dialog would otherwise press OK with it. Call again after the list is re-created.
void KeepEnterInList(HWND list);

// The 21 colours a multi-line highlight may take, in the order its lists and its property
// dialog show them: the name and the colour attribute it stores.
struct MultiColor {
  int nameId;
  int attribute;
};
constexpr int kMultiColorCount = 21;
extern const MultiColor kMultiColors[kMultiColorCount];
// The colour table's slot of an attribute: the first 27 are their own slots, the second
// block of highlights and line highlights sit from slot 36 on.
int MultiColorSlot(int attribute);

// Rows of the entry lists: a row is appended when row is at or past the end.
void SetMultiRow(UINT codePage, HWND list, int row, const uint8_t* entry);
// The row's entry (540 bytes) and, when text is not null, its text (MULTI_ROW_BYTES). The
// entry's size, 0 when the row's text is not an entry.
int GetMultiRow(UINT codePage, HWND list, int row, uint8_t* entry, char* text);
void SetTreeRow(UINT codePage, HWND list, int row, const uint8_t* entry);
int GetTreeRow(UINT codePage, HWND list, int row, uint8_t* entry, char* text);
// A word row's item data: the attribute, with 0x100 added when its bit 0 is clear; the
// low byte is the attribute.
int HilightWordRowData(int attribute);
void SetHilightWordRow(UINT codePage, HWND list, int row, const char* word, int attribute);

// The lists back into the live record, checking regular expressions as they go. 1 when
// every row was taken; 0 at the first refused row (the page stays open).
int WriteBackHilightWords(SettingsContext* context, HWND list, UINT codePage);
int WriteBackHilightMulti(SettingsContext* context, HWND list, UINT codePage);
// absolute: "Absolute" viewing (option bit 4 cleared, else set); level: the viewing level.
// No rows: the built-in definitions of the document's type, marked automatic.
int WriteBackTreeWords(SettingsContext* context, HWND list, UINT codePage, int absolute, int level);
// Every row's level: the count of earlier rows without "Same as previous level" (bit 13).
void RenumberTreeLevels(HWND list, UINT codePage);

// The owner-drawn list views of the pages: the columns with their widths scaled to the
// dialog font; a row filled in the list's colours (the button colours while the list is
// disabled), answering its text colour; one cell's text, 4 pixels in, centred by height.
void InsertScaledColumns(HWND list, const WCHAR* const* names, const int* widths, int count);
COLORREF FillListRow(const DRAWITEMSTRUCT* item);
void DrawListCell(HDC dc, RECT cell, const WCHAR* text, COLORREF ink);

// The summaries of the property dialogs: captions joined with ", ", a trailing mnemonic
// "(&x)" left out.
void SummarizeMultiEntry(const uint8_t* entry, char* out, int capacity);

// The property dialogs' strings in lower case when case is ignored; a regular expression
// keeps its escapes ("\W" is not "\w").
void LowerHilightText(UINT codePage, char* text, bool expression);
// An owner-drawn colour combo: items as high as its font and 2 more (20 without a font);
// an item drawn with its name in the colours of its slot (the button colours when disabled).
void FitComboItemHeight(HWND combo);
void DrawColorComboItem(SettingsContext* context, const DRAWITEMSTRUCT* item, int slot, UINT nameId);
void SummarizeTreeEntry(const uint8_t* entry, char* out, int capacity);

// The property dialogs' compact or expanded size (IDC_PROP_*: the summary stands only in
// the expanded one), from bit 0 of the Env value and, on "&Option >>", switched and kept.
void RestorePropertySize(HWND dialog, const char* envName);
void TogglePropertySize(HWND dialog, const char* envName);

// WM_DESTROY of a list page: its state (malloc'd, in the window property prop) freed and the
// dialog font it took released.
void ReleaseListPageState(SettingsContext* context, HWND page, const WCHAR* prop);
