#include <gtest/gtest.h>

#include "draw/Tateconv.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Tateconv, PointsTurnAroundTheTextWidth) {
  struct Case {
    int32_t width, x, y, deviceX, deviceY;
  } cases[] = {
      {100, 0, 0, 100, 0},      // the first text pixel is at the right edge
      {100, 30, 12, 88, 30},    // along the line goes down, across goes left
      {0, 5, 7, -7, 5},
      {640, -3, 700, -60, -3},  // outside the window both ways
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    TatePointToDevice(c.width, &x, &y);
    EXPECT_EQ(x, c.deviceX) << c.width << " " << c.x << "," << c.y;
    EXPECT_EQ(y, c.deviceY) << c.width << " " << c.x << "," << c.y;
    TatePointFromDevice(c.width, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(Tateconv, RectanglesTurnAndStayWellOrdered) {
  struct Case {
    int32_t width;
    RECT view, device;
  } cases[] = {
      {100, {0, 0, 10, 20}, {80, 0, 100, 10}},
      {100, {5, 40, 35, 56}, {44, 5, 60, 35}},
      {0, {0, 0, 1, 1}, {-1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    RECT r = c.view;
    TateRectToDevice(c.width, &r);
    EXPECT_TRUE(SameRect(r, c.device)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
    TateRectFromDevice(c.width, &r);
    EXPECT_TRUE(SameRect(r, c.view));
  }
}

// The converter's table gives what the free functions give, with W read through its
// pointer as the window's size handling changes it.
TEST(Tateconv, TheConverterReadsTheCurrentWidth) {
  int32_t width = 100;
  CTateconv conv = {};
  InitTateconv(&conv, nullptr, &width);
  int32_t x = 3, y = 4;
  conv.ops->PointToDevice(&conv, &x, &y);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 3);
  width = 200;
  conv.ops->PointFromDevice(&conv, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 104);
  RECT r = {0, 0, 10, 20};
  conv.ops->RectToDevice(&conv, &r);
  EXPECT_TRUE(SameRect(r, RECT{180, 0, 200, 10}));
  conv.ops->RectFromDevice(&conv, &r);
  EXPECT_TRUE(SameRect(r, RECT{0, 0, 10, 20}));
  CTateconv unbound = {};
  InitTateconv(&unbound, nullptr, nullptr);
  EXPECT_EQ(TateconvWidth(&unbound), 0);
  SwapPointXY(&x, &y);
  EXPECT_EQ(x, 104);
  EXPECT_EQ(y, 3);
}

}  // namespace
