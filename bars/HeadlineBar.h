// The headline bar: a one-line strip across the top of the text area that shows the
// range-edit state, the headline the caret is in, the position of a partly opened file,
// the controls of a running compare and the found-string markings with their walk
// buttons, with four small buttons at its right end (range edit, previous and next
// headline, close) while the outline is active. A "static" child of the frame with its
// own procedure, painted through one back buffer. Beside it the pane toggle: the small
// window above the vertical scroll bar whose buttons switch the headline bar and the
// outline pane.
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
  HEADLINE_MARKERS_CLOSE = 40,      // while the marker section is shown
  HEADLINE_MARKERS_PREVIOUS = 41,
  HEADLINE_MARKERS_NEXT = 42,
  HEADLINE_MARKER_LABEL = 100,      // + the marking's index
  HEADLINE_MARKER_UP = 1000,        // + index, while each marking has its own buttons
  HEADLINE_MARKER_DOWN = 2000,
};

// What InvalidateHeadlineBar reports (0: only that the window's state changed).
// Kind HEADLINE_MARKERS_FOUND turns the marker section on (a marking was made).
enum HeadlineChange : int { HEADLINE_COMPARE_DISPLAY = 2, HEADLINE_MARKERS_FOUND = 3 };

// What the bar shows, decided from the window's state.
struct HeadlineFacts {
  int rangeEdit;          // 0 none, > 0 range edit, < 0 range edit made from a selection
  int headlineSetting;    // the configuration's headline-bar switch
  int outlineActive;      // the four buttons are drawn
  int partOfFile;         // the document is one part of a larger file
  int compare;            // the compare section is drawn: compare marks with a partner, display on
  int markers;            // the marker section is drawn: found-string markings, section on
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
// The places of the marker section drawn from x and cut at right: its close box, the
// label of each marking in list order (with its own up and down buttons while upDown is
// on and they fit; empty rectangles otherwise), the previous and next buttons for all
// markings (not with upDown and a single marking). The labels' places are kept in the
// records; items after the first cut label get empty ones.
struct FINDMARKER_LIST;
struct HeadlineMarkerSection {
  RECT close, previous, next;
  int start, end;
  int items;           // labels laid out
};
void LayOutMarkerSection(HDC dc, int x, int right, int height, FINDMARKER_LIST* list, int upDown, UINT codePage,
                         HeadlineMarkerSection* out);
// The marker menus: a marking's own (label index) or the section's (-1), and their choice.
enum HeadlineMarkerMenuItem : UINT {
  MARKER_MENU_CLEAR = 1,
  MARKER_MENU_CLEAR_ALL = 2,
  MARKER_MENU_APPLY = 3,
  MARKER_MENU_FIND = 4,
  MARKER_MENU_RETRY = 5,
  MARKER_MENU_UP_DOWN = 12,
  MARKER_MENU_SETTING = 100,
  MARKER_MENU_LIST = 101,
};
HMENU BuildMarkerMenu(EditorInstance* instance, int index);
void RunMarkerMenuChoice(EditorInstance* instance, int index, UINT id);
// Whether each marking shows its own up and down buttons (one switch per process).
int MarkerUpDownButtons();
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
// The font the bar lays out and draws its text in (the outline lists' font laid flat),
// made on the first use and owned by the bar; the stock GUI font when none could be made.
HFONT HeadlineBarFont(EditorInstance* instance);
// The lists' font of the settings changed: the bar's font is made again from them on its
// next use, and a standing bar is laid out (its height follows the font) and drawn anew.
void FollowHeadlineBarFont(EditorInstance* instance);
// The facts of the window now.
void HeadlineFactsOf(EditorInstance* instance, HeadlineFacts* facts);
// The outline menu of the bar: the range-edit form or the outline form, default item at
// a position (-1 none). Its choice is run.
void ShowOutlineMenu(EditorInstance* instance, HWND anchor, int rangeEditForm, int defaultItem);

// The pane toggle's hit codes: code 1 switches the headline bar (command 375), code 2 the
// outline pane (338). While one of them is on the window is one button for the other.
enum PaneToggleHit : int { PANE_TOGGLE_NONE = 0, PANE_TOGGLE_HEADLINE = 1, PANE_TOGGLE_OUTLINE = 2 };
// Moves the pane toggle, or makes it (a child of the text window) when there is none.
void CreatePaneToggle(EditorInstance* instance, int x, int y, int cx, int cy);
int PaneToggleHitTest(HWND toggle, POINT point);
// The toggle's picture as its window paints it (a button pushed while pressed under the mouse).
void PaintPaneToggle(HWND toggle, HDC dc);
// The toggle's tooltip while it stands, else null.
HWND PaneToggleTipWindow();
