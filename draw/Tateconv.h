// Vertical writing: lines run top to bottom and follow each other from right to left.
// The painter works in the coordinates of horizontal writing throughout (x along the
// line, y across the lines) and turns them only where they meet the system: window
// origins, rectangles handed to GDI, scroll amounts, caret and mouse positions.
//
// The axis of the turn is W, the view's text extent (ViewGeometry::textExtent): the
// width of the text window's client area. With rectangles as {left, top, right, bottom}:
//   to device    (x, y) -> (W - y, x)        {l, t, r, b} -> {W - b, l, W - t, r}
//   from device  (x, y) -> (y, W - x)        {l, t, r, b} -> {t, W - r, b, W - l}
// The two directions are exact inverses, and a well-ordered rectangle stays well ordered.
// The conversions turn unconditionally; whether the view writes vertically is the
// caller's question (ViewIsVertical).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct CTateconv;
struct ViewDrawState;

// The converter's operations in slot order. The table is plain data so that a converter
// inside zero-filled storage needs only its table pointer set (InitTateconv).
struct TateconvOps {
  void (*PointToDevice)(const CTateconv* conv, int32_t* x, int32_t* y);
  void (*PointFromDevice)(const CTateconv* conv, int32_t* x, int32_t* y);
  void (*RectToDevice)(const CTateconv* conv, RECT* rect);
  void (*RectFromDevice)(const CTateconv* conv, RECT* rect);
};

// One per view. The text-output layer reaches the drawing window's converter through
// the drawing globals (BindDrawView), so it carries a copy of the metrics it needs.
struct CTateconv {
  const TateconvOps* ops;      // null until InitTateconv
  EditorInstance* owner;
  const int32_t* textExtent;   // W; null reads as 0
  // Copied by BindDrawView from the font set.
  int32_t charWidth, rowHeight, digitWidth;
  HFONT styledFonts[3];        // view, italic and full-width fonts
};

void InitTateconv(CTateconv* conv, EditorInstance* owner, const int32_t* textExtent);
int32_t TateconvWidth(const CTateconv* conv);

// The same turns on a view, W read from its geometry.
void TateToDevicePoint(const ViewDrawState* view, int32_t* x, int32_t* y);
void TateFromDevicePoint(const ViewDrawState* view, int32_t* x, int32_t* y);
void TateToDeviceRect(const ViewDrawState* view, RECT* rect);
void TateFromDeviceRect(const ViewDrawState* view, RECT* rect);
void SwapPointXY(int32_t* x, int32_t* y);
// The turns with an explicit W (what both forms above come down to).
void TatePointToDevice(int32_t width, int32_t* x, int32_t* y);
void TatePointFromDevice(int32_t width, int32_t* x, int32_t* y);
void TateRectToDevice(int32_t width, RECT* rect);
void TateRectFromDevice(int32_t width, RECT* rect);

// The converter of a tree control drawn in vertical writing (lists/TreeInfo.h turns its
// points and rectangles about width). The tree's window fills it: the cell of its font,
// the three companions of its turned font (half-size, upright and rotated; null: the
// DC's font serves), the flag that its font is proportional (its text then keeps the
// font's own advances), and the width table, one advance per byte or unit of a run.
constexpr int TATE_TREE_WIDTHS = 4007;
struct TateConvTree {
  int32_t charWidth, charHeight;
  HFONT fonts[3];
  int32_t paneFlag;
  int32_t width, height;         // logical W (the client width) and height
  int32_t widths[TATE_TREE_WIDTHS];
};
