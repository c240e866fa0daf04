// Where each editor window goes when the Window menu arranges them.
#include <gtest/gtest.h>

#include "config/CommandNumbers.h"
#include "window/NamedCommands.h"

namespace {

TEST(ArrangeWindows, EachCommandGivesEveryWindowItsCell) {
  struct Case {
    const char* what;
    int command, k, n;
    int cx, cy;   // the window's size now (the cascade keeps it when it fits)
    ArrangeCell want;
  } cases[] = {
      // one above the other: this window on top, the others from the last entry back
      {"vertical, own window", CMD_WINDOW_VERTICAL, 0, 3, 0, 0, {10, 20, 900, 200, 0}},
      {"vertical, last entry second", CMD_WINDOW_VERTICAL, 2, 3, 0, 0, {10, 220, 900, 200, 0}},
      {"vertical, entry 1 last", CMD_WINDOW_VERTICAL, 1, 3, 0, 0, {10, 420, 900, 200, 0}},
      {"side by side", CMD_WINDOW_HORIZONTAL, 1, 2, 0, 0, {460, 20, 450, 600, 0}},
      // cascade: entry 0 in front, one step down and right per window behind it
      {"cascade, own window in front", CMD_WINDOW_CASCADE, 0, 3, 400, 300, {70, 80, 400, 300, 1}},
      {"cascade, too wide is cut", CMD_WINDOW_CASCADE, 2, 3, 1200, 300, {10, 20, 840, 300, 0}},
      {"tile, one window fills", CMD_WINDOW_TILE, 0, 1, 0, 0, {10, 20, 900, 600, 0}},
      {"tile, five windows in three columns", CMD_WINDOW_TILE, 4, 5, 0, 0, {310, 320, 300, 300, 0}},
      {"tile, ten windows in four columns", CMD_WINDOW_TILE, 9, 10, 0, 0, {235, 420, 225, 200, 0}},
  };
  for (const Case& c : cases) {
    const ArrangeCell got = ArrangeCellOf(c.command, c.k, c.n, 10, 20, 900, 600, 30, c.cx, c.cy);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    EXPECT_EQ(got.cx, c.want.cx) << c.what;
    EXPECT_EQ(got.cy, c.want.cy) << c.what;
    EXPECT_EQ(got.keepSize, c.want.keepSize) << c.what;
  }
}

}  // namespace
