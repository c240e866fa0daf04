/*
 * Turns points and rectangles a quarter turn about a width W, between the painter's
 * horizontal-writing coordinates and device coordinates. The width-taking functions do the
 * arithmetic; the converter's table and the view forms only fetch W and pass on to them.
 * InitTateconv must run before a converter's table is used.
 */
#include "draw/Tateconv.h"

#include "draw/ViewDrawState.h"

void TatePointToDevice(int32_t width, int32_t* x, int32_t* y) {
  // The old x is kept because *x is overwritten first. With W = 800, (10, 30) becomes (770, 10),
  // and TatePointFromDevice brings it back.
  int32_t vx = *x;
  *x = width - *y;
  *y = vx;
}

void TatePointFromDevice(int32_t width, int32_t* x, int32_t* y) {
  int32_t dx = *x;
  *x = *y;
  *y = width - dx;
}

void TateRectToDevice(int32_t width, RECT* r) {
  // Works from a copy, since edges are overwritten before they are read: with W = 800, {10, 30,
  // 110, 50} becomes {750, 10, 770, 110}.
  RECT v = *r;
  r->left = width - v.bottom;
  r->top = v.left;
  r->right = width - v.top;
  r->bottom = v.right;
}

void TateRectFromDevice(int32_t width, RECT* r) {
  RECT d = *r;
  r->left = d.top;
  r->top = width - d.right;
  r->right = d.bottom;
  r->bottom = width - d.left;
}

void SwapPointXY(int32_t* x, int32_t* y) {
  int32_t t = *x;
  *x = *y;
  *y = t;
}

int32_t TateconvWidth(const CTateconv* conv) { return conv->textExtent ? *conv->textExtent : 0; }

namespace {

void OpPointToDevice(const CTateconv* c, int32_t* x, int32_t* y) { TatePointToDevice(TateconvWidth(c), x, y); }
void OpPointFromDevice(const CTateconv* c, int32_t* x, int32_t* y) { TatePointFromDevice(TateconvWidth(c), x, y); }
void OpRectToDevice(const CTateconv* c, RECT* r) { TateRectToDevice(TateconvWidth(c), r); }
void OpRectFromDevice(const CTateconv* c, RECT* r) { TateRectFromDevice(TateconvWidth(c), r); }

const TateconvOps kTateconvOps = {OpPointToDevice, OpPointFromDevice, OpRectToDevice, OpRectFromDevice};

}  // namespace

void InitTateconv(CTateconv* conv, EditorInstance* owner, const int32_t* textExtent) {
  conv->ops = &kTateconvOps;
  conv->owner = owner;
  // Keeps the pointer, not the value, so a later change of the width counts at the next turn; the
  // integer must outlive the converter.
  conv->textExtent = textExtent;
}

void TateToDevicePoint(const ViewDrawState* view, int32_t* x, int32_t* y) {
  TatePointToDevice(view->geometry.textExtent, x, y);
}
void TateFromDevicePoint(const ViewDrawState* view, int32_t* x, int32_t* y) {
  TatePointFromDevice(view->geometry.textExtent, x, y);
}
void TateToDeviceRect(const ViewDrawState* view, RECT* rect) { TateRectToDevice(view->geometry.textExtent, rect); }
void TateFromDeviceRect(const ViewDrawState* view, RECT* rect) { TateRectFromDevice(view->geometry.textExtent, rect); }
