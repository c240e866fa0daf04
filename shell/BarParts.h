// The records of the bars around the text that the instance holds (status bar,
// function-key bar, split pane); what works on them is bars/StatusBar.h,
// FunctionKeyBar.h and SplitWindow.h.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/ViewDrawState.h"

struct EditorInstance;

// The item kinds, in the numbering the stored layout ("StatusBarInfo") uses.
enum StatusBarItemKind : int {
  SBI_MESSAGE = 0,
  SBI_ENCODING = 1,
  SBI_RETURN_CODE = 2,
  SBI_BOM = 3,
  SBI_READ_ONLY = 4,
  SBI_BROWSE = 5,
  SBI_TATEGAKI = 6,
  SBI_DANGUMI = 7,
  SBI_LINES = 8,
  SBI_FILE_CHARS = 9,
  SBI_SELECTION_CHARS = 10,
  SBI_CAPS_LOCK = 11,
  SBI_CARET_POSITION = 12,
  SBI_CHAR_CODE = 13,
  SBI_INSERT_MODE = 14,
  SBI_SELECTION_LINES = 15,
  SBI_FONT_SIZE = 16,
  SBI_KINDS = 17,
};

// The status bar part of the instance; zeroed with it.
struct StatusBarState {
  EditorInstance* owner;
  HWND container;            // "TW32STATUSBAR"
  HWND status;               // the status control inside it
  WNDPROC statusProc;        // the control's own procedure (the subclass calls it)
  int32_t compact;           // beside the function-key bar: only the items, at the right end
  int32_t height, minHeight;
  int32_t compactWidth;
  int32_t extents[2];
  int32_t gripWidth;
  int32_t widths[SBI_KINDS];  // by kind; 0 for a kind not shown
  uint8_t suppressed;        // no text is written
  uint8_t ownerDrawnText;    // the message part shows pieces drawn by the container
  uint8_t eraseSuppressed;
  uint8_t clickHandling;     // a click of the bar runs its command
  int32_t messageState;      // 0 none, 2 a temporary message, 3 a grep summary
  // The status lines a grep run for this window in another process sent after its summary
  // (pane request 110): "Last grep status" shows them while that summary is the message.
  char* paneStatusText;
  int32_t pendingCounts;     // 2 the character count, 1 the selection count wait for timer 15
};

constexpr int FUNC_KEY_MAX = 12;

struct FuncKeyBar {
  EditorInstance* owner;
  HWND paintWindow;          // the frame
  int32_t keyCount;          // 0 (no bar), 8, 10 or 12
  int32_t top, height;       // the strip, in the frame's client coordinates
  uint16_t modifiers;        // bit 0 Shift, bit 1 Ctrl
  int32_t width;             // the strip's width
  int32_t edges[FUNC_KEY_MAX + 1];
  HFONT font;
  int32_t pressed;           // key index, -1 none
  int32_t captured;
  // The toolbar form: a "TW32FUNCKEY" child of the frame holding one toolbar per modifier
  // state, the one of the held modifiers shown. Drawn-form operations do nothing in it.
  int32_t toolbarForm;
  int32_t oldControls;       // the common controls are too old for list toolbars
  HWND window;               // "TW32FUNCKEY", id 124
  HWND toolbars[4];          // by modifier state
  int32_t shownToolbar;      // -1 none
  int32_t separatorWidth;
  uint16_t commands[4][FUNC_KEY_MAX];  // what the toolbars' buttons were made with
};

// Where an interrupted character count stopped: the next interruptible count of the same
// mode and range goes on at the start of that row with the counters so far.
struct CharCountResume {
  int32_t valid;
  int32_t selectionMode;
  uint32_t startRow, endRow;
  int32_t startColumn, endColumn;
  uint32_t nextRow;
  uint32_t counts[6];   // full, half, full space, half space, tabs, line ends
};

// The place of a view: what a swap takes from the live view and gives back to it.
struct ViewPosition {
  uint32_t topRow;
  int32_t leftColumn;
  uint32_t caretRow;
  int32_t caretColumn;
  // The selection of that place: 0 none, 1 a stream, 2 a box; its ends as the view keeps
  // them (the anchor first), and whether caret moves still extend it.
  uint8_t selection;
  uint8_t extending;
  uint8_t keyboardSelection;
  ViewSelectionExtent extent;
  // While the document is re-wrapped the rows above are logical lines and the byte columns
  // offsets in them; this is the top row's offset.
  uint32_t topOffset;
};

struct SplitPane {
  EditorInstance* owner;
  int32_t on;
  int32_t mode;          // 1 below or above, 2 right or left
  HWND window;           // the pane, a "static" child of the frame
  WNDPROC staticProc;
  int32_t xOffset;       // mode 2: 0 the pane is the left part, else the left part's width
  int32_t yOffset;       // mode 1: 0 the pane is the upper part, else the upper part's height
  int32_t width, height;
  HDC memoryDc;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
  ViewPosition frozen;
  int32_t busy;
  // The splitter drag.
  int32_t dragging;
  POINT dragStart;
  int32_t trackShown;
  int32_t trackAt;
  // The pane's picture no longer shows the document (an edit came after it was painted).
  int32_t stale;
};

// The divided view: the text window cut in two halves one above the other. One half is the
// live view; the other is a picture of the text at another place (the frozen position),
// painted by the text window's own painter into a bitmap and copied in at every paint.
// The geometry of the view (text-area top, height and rows) is the live half's while on.
struct DividedView {
  EditorInstance* owner;
  int32_t on;
  int32_t liveOffset;     // 0: the live half is the upper one; else the y (below the ruler) it starts at
  int32_t bitmapHeight;   // px; holds the 2-px divider when the picture is the upper half
  int32_t bitmapRows;     // text rows the picture shows
  int32_t areaTop, areaHeight;  // the whole text area of both halves (client y, px)
  HDC memoryDc;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
  int32_t pictureWidth, pictureHeight;  // px of the bitmap (text area and left margin)
  int32_t pictureLeft;    // the horizontal scroll (display column) the picture was painted at
  int32_t stale;          // an edit came after the picture was painted
  ViewPosition frozen;
  // The drag of the divider: the drag line's y in the text area (px, whole rows) and the
  // largest y it may take.
  int32_t dragging;
  int32_t dragY, dragMaxY, dragStartY;
  int32_t dragLineShown;
};
