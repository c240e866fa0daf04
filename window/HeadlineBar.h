// The headline bar: a one-line strip across the top of the text area that shows the
// range-edit state, the headline the caret is in and the position of a partly opened
// file, with four small buttons at its right end (range edit, previous and next headline,
// close) while the outline is active. A "static" child of the frame with its own
// procedure, painted through one back buffer.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Hit codes of the bar.
enum HeadlineHit : int {
  HEADLINE_NONE = 0,
  HEADLINE_RANGE_EDIT = 1,
  HEADLINE_PREVIOUS = 2,
  HEADLINE_NEXT = 3,
  HEADLINE_CLOSE = 4,
  HEADLINE_COMPARE_CLOSE = 10,      // while the compare section is shown
  HEADLINE_COMPARE_PREVIOUS = 11,
  HEADLINE_COMPARE_NEXT = 12,
  HEADLINE_PART_OF_FILE = 30,
};

// What InvalidateHeadlineBar reports (0: only that the window's state changed).
enum HeadlineChange : int { HEADLINE_COMPARE_DISPLAY = 2 };

// What the bar shows, decided from the window's state.
struct HeadlineFacts {
  int rangeEdit;          // 0 none, > 0 range edit, < 0 range edit made from a selection
  int headlineSetting;    // the configuration's headline-bar switch
  int outlineActive;      // the four buttons are drawn
  int partOfFile;         // the document is one part of a larger file
  int compare;            // the compare section is drawn: compare marks with a partner, display on
  int64_t partStart, partLength, fileSize;
};

// The state text the bar draws first (" [In Range-edit]" ...), "" for none.
const char* HeadlineStateText(const HeadlineFacts* facts);
// "(Part of file 2/3 Offset:1000bytes)": parts = size / part length, the part shown =
// min(parts, offset × parts / size + 1), both rounded to the nearest with halves up.
void PartOfFileText(int64_t offset, int64_t partLength, int64_t fileSize, char* out, int size);

// The frame's layout: the bar exists while the window's state asks for it; it takes the
// top strip of the area left for the text, which shrinks by its height.
void LayoutHeadlineBar(EditorInstance* instance, RECT* area);
// A state the bar shows changed (kind HEADLINE_COMPARE_DISPLAY also turns the compare
// display on): the bar is repainted, or the frame laid out again when the bar comes or goes.
void InvalidateHeadlineBar(EditorInstance* instance, int kind);
// The places of the compare section's close box, " Previous " and " Next " on a bar of
// the height, drawn from x on; its right end.
struct HeadlineCompareSection {
  RECT close, label, previous, next;
  int end;
};
void LayOutCompareSection(HDC dc, int x, int height, HeadlineCompareSection* out);
// Command 375: the configuration's headline-bar switch.
void ToggleHeadlineBar(EditorInstance* instance);
// The bar's picture on a DC, at (0, 0) and of the size given: the window paints it
// through its back buffer, the taskbar picture of a tab into its own bitmap.
void PaintHeadlineBar(EditorInstance* instance, HDC dc, int width, int height);
// Height in px of the bar as laid out, 0 while there is none.
int HeadlineBarHeight(EditorInstance* instance);
// The bar's tooltip while it stands (one bar per process), else null.
HWND HeadlineBarTipWindow();
// The bar's hit code at a client point.
int HeadlineBarHitTest(EditorInstance* instance, POINT point);
// The facts of the window now.
void HeadlineFactsOf(EditorInstance* instance, HeadlineFacts* facts);
// The outline menu of the bar: the range-edit form or the outline form, default item at
// a position (-1 none). Its choice is run.
void ShowOutlineMenu(EditorInstance* instance, HWND anchor, int rangeEditForm, int defaultItem);
