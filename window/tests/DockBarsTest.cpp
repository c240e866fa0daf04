// The docked-bar list: the order bars are kept in, the room each side takes before a bar,
// and the strip a bar (or the text window) gets.
#include <gtest/gtest.h>

#include "shell/DockBars.h"

namespace {

HWND Bar(intptr_t n) { return reinterpret_cast<HWND>(n); }

DockBarEntry Entry(int row, int side, intptr_t window, int size) { return DockBarEntry{row, side, Bar(window), size, 0}; }

std::vector<intptr_t> Order(const DockBarList& list) {
  std::vector<intptr_t> order;
  for (int i = 0; i < list.count; ++i) order.push_back(reinterpret_cast<intptr_t>(list.entries[i].window));
  return order;
}

TEST(DockBars, KeptInRowOrderAndReAddingMovesABar) {
  DockBarList list = {};
  DockBarEntry a = Entry(2, DOCK_LEFT, 1, 100), b = Entry(1, DOCK_RIGHT, 2, 50), c = Entry(2, DOCK_TOP, 3, 30);
  ASSERT_EQ(AddDockedBar(&list, &a), 1);
  ASSERT_EQ(AddDockedBar(&list, &b), 1);
  ASSERT_EQ(AddDockedBar(&list, &c), 1);
  EXPECT_EQ(Order(list), (std::vector<intptr_t>{2, 1, 3}));  // row 1 first; row 2 in the order added
  DockBarEntry moved = Entry(0, DOCK_BOTTOM, 3, 30);
  ASSERT_EQ(AddDockedBar(&list, &moved), 1);
  EXPECT_EQ(Order(list), (std::vector<intptr_t>{3, 2, 1}));
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(RemoveDockedBar(&list, Bar(2)), 1);
  EXPECT_EQ(RemoveDockedBar(&list, Bar(2)), 0);
  EXPECT_EQ(Order(list), (std::vector<intptr_t>{3, 1}));
  EXPECT_EQ(FindDockedBar(&list, DOCK_ALL_BARS), 2);
  EXPECT_EQ(FindDockedBar(&list, nullptr), -1);
  DockBarEntry none = Entry(0, DOCK_LEFT, 0, 10);
  EXPECT_EQ(AddDockedBar(&list, &none), 0);
}

TEST(DockBars, AFullListRefusesMore) {
  DockBarList list = {};
  for (int i = 1; i <= DOCK_BAR_MAX; ++i) {
    DockBarEntry e = Entry(i, DOCK_LEFT, i, 1);
    ASSERT_EQ(AddDockedBar(&list, &e), 1);
  }
  DockBarEntry more = Entry(0, DOCK_LEFT, 99, 1);
  EXPECT_EQ(AddDockedBar(&list, &more), 0);
  EXPECT_EQ(list.count, DOCK_BAR_MAX);
}

TEST(DockBars, ExtentsCountTheFirstBarOfEachRowBeforeTheBar) {
  DockBarList list = {};
  list.fixed.toolbarHeight = 24;
  list.fixed.tabBarHeight = 20;
  list.fixed.statusBarHeight = 18;
  list.fixed.funcKeyBarHeight = 22;
  DockBarEntry entries[] = {
      Entry(1, DOCK_LEFT, 1, 100),   // row 1 on the left
      Entry(1, DOCK_LEFT, 2, 80),    // shares row 1: no room of its own
      Entry(2, DOCK_LEFT, 3, 60),    // row 2 on the left
      Entry(3, DOCK_BOTTOM, 4, 40),  // row 3 at the bottom
      Entry(4, DOCK_RIGHT, 5, 70),
  };
  for (DockBarEntry& e : entries) ASSERT_EQ(AddDockedBar(&list, &e), 1);
  struct Case {
    const char* name;
    HWND window;
    int left, right, top, bottom;
  } cases[] = {
      {"no bar: the fixed bars only", nullptr, 0, 0, 44, 40},
      {"before the first", Bar(1), 0, 0, 44, 40},
      {"before the second of row 1", Bar(2), 100, 0, 44, 40},
      {"before row 2", Bar(3), 100, 0, 44, 40},
      {"before the bottom bar", Bar(4), 160, 0, 44, 40},
      {"before the right bar", Bar(5), 160, 0, 44, 80},
      {"all bars", DOCK_ALL_BARS, 160, 70, 44, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetDockLeftExtent(&list, c.window), c.left);
    EXPECT_EQ(GetDockRightExtent(&list, c.window), c.right);
    EXPECT_EQ(GetDockTopExtent(&list, c.window), c.top);
    EXPECT_EQ(GetDockBottomExtent(&list, c.window), c.bottom);
  }
}

TEST(DockBars, FixedBarsByTheirPlaces) {
  struct Case {
    const char* name;
    DockFixedBars fixed;
    int top, bottom, left;
  } cases[] = {
      {"tab bar on top", {24, 0, 0, 20, 0, 22, 18, 0, 0}, 44, 40, 0},
      {"tab bar at the bottom", {24, 0, 0, 20, 1, 22, 18, 0, 0}, 24, 60, 0},
      {"status bar beside the function keys", {24, 0, 0, 0, 0, 22, 18, 30, 1}, 24, 30, 0},
      {"function keys taller than the docked status bar", {24, 0, 0, 0, 0, 32, 18, 30, 1}, 24, 32, 0},
      {"the web view", {24, 150, 40, 0, 0, 0, 0, 0, 0}, 64, 0, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DockBarList list = {};
    list.fixed = c.fixed;
    EXPECT_EQ(GetDockTopExtent(&list, DOCK_ALL_BARS), c.top);
    EXPECT_EQ(GetDockBottomExtent(&list, DOCK_ALL_BARS), c.bottom);
    EXPECT_EQ(GetDockLeftExtent(&list, DOCK_ALL_BARS), c.left);
  }
}

TEST(DockBars, TheStripOfEachBarAndWhatIsLeftForTheText) {
  DockBarList list = {};
  list.fixed.toolbarHeight = 20;
  list.fixed.statusBarHeight = 10;
  DockBarEntry entries[] = {Entry(1, DOCK_LEFT, 1, 100), Entry(2, DOCK_RIGHT, 2, 50), Entry(3, DOCK_TOP, 3, 30),
                            Entry(4, DOCK_BOTTOM, 4, 40)};
  for (DockBarEntry& e : entries) ASSERT_EQ(AddDockedBar(&list, &e), 1);
  RECT client = {0, 0, 800, 600};
  struct Case {
    const char* name;
    HWND window;
    RECT strip;
  } cases[] = {
      {"left pane", Bar(1), {0, 20, 100, 590}},
      {"right pane", Bar(2), {750, 20, 800, 590}},
      {"top pane", Bar(3), {100, 20, 750, 50}},
      {"bottom pane", Bar(4), {100, 550, 750, 590}},
      {"the text window", DOCK_ALL_BARS, {100, 50, 750, 550}},
      {"without docked bars", nullptr, {0, 20, 800, 590}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r;
    DockedBarRectIn(&list, c.window, &client, &r);
    EXPECT_EQ(r.left, c.strip.left);
    EXPECT_EQ(r.top, c.strip.top);
    EXPECT_EQ(r.right, c.strip.right);
    EXPECT_EQ(r.bottom, c.strip.bottom);
  }
}

TEST(DockBars, SizeAndSideOfAListedBar) {
  DockBarList list = {};
  DockBarEntry e = Entry(1, DOCK_LEFT, 7, 100);
  ASSERT_EQ(AddDockedBar(&list, &e), 1);
  EXPECT_EQ(SetDockedBarSize(&list, Bar(7), 120), 1);
  EXPECT_EQ(SetDockedBarSide(&list, Bar(7), DOCK_RIGHT), 1);
  EXPECT_EQ(GetDockedBarSide(&list, Bar(7)), DOCK_RIGHT);
  EXPECT_EQ(GetDockRightExtent(&list, DOCK_ALL_BARS), 120);
  EXPECT_EQ(SetDockedBarSize(&list, Bar(8), 1), 0);
  EXPECT_EQ(GetDockedBarSide(&list, Bar(8)), -1);
  EXPECT_EQ(SetDockedBarSize(&list, DOCK_ALL_BARS, 1), 0);
}

}  // namespace
