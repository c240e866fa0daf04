// The tab-group records on a block of the test's own memory: where a window goes in the
// order list, what leaving does, the 5-second reservation, the full group and the full
// table, and the frame-handle replacement over every table of the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/SharedMem.h"
#include "shell/SharedMemLink.h"
#include "shell/TabGroups.h"
#include "window/WindowOrders.h"

namespace {

struct Block {
  std::unique_ptr<TarnwickShareMem2ex> s = std::make_unique<TarnwickShareMem2ex>();
  Block() { memset(s.get(), 0, sizeof *s); }
  TAB_GROUP& g(int n) { return s->tabGroups[n]; }
};

// The order list from the leftmost tab to the rightmost (the record keeps it reversed).
std::vector<uint64_t> LeftToRight(const TAB_GROUP& g) {
  std::vector<uint64_t> out;
  for (int e = TabWindowCount(&g) - 1; e >= 0; --e) out.push_back(g.order[e]);
  return out;
}

void Fill(TAB_GROUP& g, const std::vector<uint64_t>& leftToRight, uint64_t front) {
  g.windowCount = static_cast<int32_t>(leftToRight.size());
  for (size_t i = 0; i < leftToRight.size(); ++i) g.order[leftToRight.size() - 1 - i] = leftToRight[i];
  g.frontWindow = front;
}

}  // namespace

TEST(TabGroups, InsertPlacesTheNewTabAsTheSettingAndThePositionSay) {
  // Tabs 1 2 3 from the left, 2 in front; the new window is 9.
  struct Case {
    int setting;
    int64_t position;
    std::vector<uint64_t> expected;
  } cases[] = {
      {TAB_ADD_RIGHT, TAB_INSERT_BY_SETTING, {1, 2, 3, 9}},
      {TAB_ADD_LEFT, TAB_INSERT_BY_SETTING, {9, 1, 2, 3}},
      {TAB_INSERT_RIGHT, TAB_INSERT_BY_SETTING, {1, 2, 9, 3}},
      {TAB_INSERT_LEFT, TAB_INSERT_BY_SETTING, {1, 9, 2, 3}},
      {7, TAB_INSERT_BY_SETTING, {1, 2, 9, 3}},             // an unknown setting inserts right of the front
      {TAB_ADD_RIGHT, TAB_INSERT_LEFTMOST, {9, 1, 2, 3}},   // -1 wins over the setting
      {TAB_ADD_LEFT, 3, {1, 2, 3, 9}},                      // at a member's entry: just right of it
      {TAB_ADD_LEFT, 1, {1, 9, 2, 3}},
      {TAB_ADD_LEFT, 55, {1, 2, 3, 9}},                     // not a member: entry 0, the rightmost
  };
  for (const Case& c : cases) {
    Block b;
    Fill(b.g(0), {1, 2, 3}, 2);
    EXPECT_EQ(0, GroupInsertWindow(&b.g(0), 9, c.position, c.setting));
    EXPECT_EQ(c.expected, LeftToRight(b.g(0))) << "setting " << c.setting << " position " << c.position;
    EXPECT_EQ(2u, b.g(0).frontWindow);
  }
}

TEST(TabGroups, InsertQueryNamesTheWindowAtTheWouldBePlaceAndChangesNothing) {
  Block b;
  Fill(b.g(0), {1, 2, 3}, 2);
  EXPECT_EQ(2, GroupInsertWindow(&b.g(0), 9, TAB_INSERT_QUERY, TAB_INSERT_RIGHT));  // the front itself
  EXPECT_EQ(-1, GroupInsertWindow(&b.g(0), 9, TAB_INSERT_QUERY, TAB_ADD_LEFT));     // the end of the list
  EXPECT_EQ(3, GroupInsertWindow(&b.g(0), 9, TAB_INSERT_QUERY, TAB_ADD_RIGHT));
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), LeftToRight(b.g(0)));
}

TEST(TabGroups, AMemberOrAFullGroupTakesNoMoreAndAnEmptyOneLosesItsStaleFront) {
  Block b;
  Fill(b.g(0), {1, 2}, 1);
  EXPECT_EQ(0, GroupInsertWindow(&b.g(0), 2, TAB_INSERT_BY_SETTING, TAB_ADD_RIGHT));
  EXPECT_EQ((std::vector<uint64_t>{1, 2}), LeftToRight(b.g(0)));

  // The 129th window is refused: the list stays as it was.
  for (uint64_t w = 100; w < 100 + TAB_GROUP_WINDOWS; ++w) GroupInsertWindow(&b.g(1), w, TAB_INSERT_BY_SETTING, TAB_ADD_RIGHT);
  ASSERT_EQ(TAB_GROUP_WINDOWS, b.g(1).windowCount);
  EXPECT_EQ(0, GroupInsertWindow(&b.g(1), 999, TAB_INSERT_BY_SETTING, TAB_ADD_RIGHT));
  EXPECT_EQ(TAB_GROUP_WINDOWS, b.g(1).windowCount);
  EXPECT_EQ(-1, TabIndexFromEnd(&b.g(1), 999));

  // A record another process left empty with a front window and a reservation marker.
  b.g(2).frontWindow = 77;
  b.g(2).order[0] = TAB_RESERVED_MARK;
  GroupInsertWindow(&b.g(2), 5, TAB_INSERT_BY_SETTING, TAB_INSERT_RIGHT);
  EXPECT_EQ(0u, b.g(2).frontWindow);
  EXPECT_EQ((std::vector<uint64_t>{5}), LeftToRight(b.g(2)));
}

TEST(TabGroups, RemoveClosesTheGapAndTheLastMemberTakesFrontAndMarkerWithIt) {
  Block b;
  Fill(b.g(0), {1, 2, 3}, 2);
  // Entry 1 held 2; the window now there is 1 (the next tab to the left).
  EXPECT_EQ(1, GroupRemoveWindow(&b.g(0), 2));
  EXPECT_EQ((std::vector<uint64_t>{1, 3}), LeftToRight(b.g(0)));
  EXPECT_EQ(-1, GroupRemoveWindow(&b.g(0), 1));  // the leftmost was the last entry
  EXPECT_EQ(-1, GroupRemoveWindow(&b.g(0), 42));  // not a member: nothing changes
  EXPECT_EQ((std::vector<uint64_t>{3}), LeftToRight(b.g(0)));
  EXPECT_EQ(-1, GroupRemoveWindow(&b.g(0), 3));
  EXPECT_EQ(0, b.g(0).windowCount);
  EXPECT_EQ(0u, b.g(0).frontWindow);
  EXPECT_EQ(0u, b.g(0).order[0]);
}

TEST(TabGroups, AReservationHoldsFiveSecondsAndNeverTakesTheCallersGroup) {
  const DWORD now = 100000;
  struct Case {
    const char* what;
    DWORD tick;      // when record 0 was reserved
    int expected;    // the record the next reservation takes
  } cases[] = {
      {"4999 ms ago: still held", now - 4999, 1},
      {"5000 ms ago: still held", now - 5000, 1},
      {"5001 ms ago: free again", now - 5001, 0},
      {"a tick in the future (the counter wrapped)", now + 10, 0},
  };
  for (const Case& c : cases) {
    Block b;
    b.g(0).order[0] = TAB_RESERVED_MARK;
    b.g(0).order[1] = c.tick;
    EXPECT_EQ(c.expected, ReserveTabGroupIn(b.s.get(), -1, now)) << c.what;
  }
  Block b;
  EXPECT_EQ(1, ReserveTabGroupIn(b.s.get(), 0, now));  // own group 0 is skipped though empty
  EXPECT_EQ(TAB_RESERVED_MARK, b.g(1).order[0]);
  EXPECT_EQ(now, static_cast<DWORD>(b.g(1).order[1]));
  EXPECT_EQ(1, TabRecordState(&b.g(1), now + 1));
  EXPECT_EQ(2, ReserveTabGroupIn(b.s.get(), 0, now + 1));  // the fresh reservation is respected
}

TEST(TabGroups, The65thGroupIsRefusedAndAnEmptiedGroupIsTakenAgain) {
  Block b;
  for (int n = 0; n < TAB_GROUP_COUNT; ++n) Fill(b.g(n), {static_cast<uint64_t>(n + 1)}, n + 1);
  EXPECT_EQ(TAB_GROUP_FULL, ReserveTabGroupIn(b.s.get(), 3, 1000));
  EXPECT_EQ(TAB_GROUP_COUNT, CountTabGroups(b.s.get()));
  GroupRemoveWindow(&b.g(40), 41);
  EXPECT_EQ(40, ReserveTabGroupIn(b.s.get(), 3, 1000));
}

TEST(TabGroups, ANewWindowGoesWhereTheNewWindowRuleSays) {
  const DWORD now = 50000;
  {
    Block b;  // no group holds windows: group 0
    EXPECT_EQ(0, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_FIRST_WINDOW, -1, now));
    EXPECT_EQ(0, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_LAST_ACTIVE, -1, now));
  }
  Block b;
  Fill(b.g(3), {1}, 1);
  Fill(b.g(9), {2}, 2);
  b.s->lastActiveTabGroup = 9;
  EXPECT_EQ(3, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_FIRST_WINDOW, 9, now));
  EXPECT_EQ(9, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_LAST_ACTIVE, 3, now));
  b.s->lastActiveTabGroup = 12;  // empty: the lowest group with windows
  EXPECT_EQ(3, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_LAST_ACTIVE, 3, now));
  b.s->lastActiveTabGroup = 500;  // damaged: the same
  EXPECT_EQ(3, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_LAST_ACTIVE, 3, now));
  EXPECT_EQ(0, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_ALWAYS_NEW, 3, now));  // a reservation
  EXPECT_EQ(TAB_RESERVED_MARK, b.g(0).order[0]);
  // A full group sends the new window to a group of its own.
  for (uint64_t w = 100; w < 100 + TAB_GROUP_WINDOWS; ++w) GroupInsertWindow(&b.g(3), w, 0, TAB_ADD_RIGHT);
  EXPECT_EQ(1, ChooseTabGroupForNewIn(b.s.get(), TAB_NEW_FIRST_WINDOW, 9, now));
}

TEST(TabGroups, LookupsAcrossTheGroups) {
  Block b;
  Fill(b.g(2), {10, 11, 12}, 11);
  Fill(b.g(7), {20}, 20);
  Fill(b.g(60), {30, 31}, 31);
  b.g(7).commonFrame = 700;
  b.g(2).resultWindow = 12;
  b.g(60).resultWindow = 99;  // gone from the group
  EXPECT_EQ(2, FindTabGroupOfWindow(b.s.get(), 12));
  EXPECT_EQ(60, FindTabGroupOfWindow(b.s.get(), 30));
  EXPECT_EQ(-1, FindTabGroupOfWindow(b.s.get(), 5));
  EXPECT_EQ(0, TabIndexFromEnd(&b.g(2), 10));
  EXPECT_EQ(2, TabIndexFromEnd(&b.g(2), 12));
  EXPECT_EQ(12u, TabGroupActiveWindow(&b.g(2)));
  EXPECT_EQ(0u, TabGroupActiveWindow(&b.g(60)));
  EXPECT_EQ(20u, FrontWindowOfFrame(b.s.get(), 700));
  EXPECT_EQ(0u, FrontWindowOfFrame(b.s.get(), 701));
  EXPECT_EQ(nullptr, TabSlotAt(b.s.get(), -1));
  EXPECT_EQ(nullptr, TabSlotAt(b.s.get(), 64));
  // The next group's leftmost tab and the previous group's rightmost, wrapping.
  EXPECT_EQ(20u, FirstTabOfNextGroupIn(b.s.get(), 2));
  EXPECT_EQ(10u, FirstTabOfNextGroupIn(b.s.get(), 60));
  EXPECT_EQ(31u, LastTabOfPreviousGroupIn(b.s.get(), 2));
  EXPECT_EQ(12u, LastTabOfPreviousGroupIn(b.s.get(), 7));
  Block alone;
  Fill(alone.g(5), {1}, 1);
  EXPECT_EQ(0u, FirstTabOfNextGroupIn(alone.s.get(), 5));
  // A damaged count is read bounded.
  b.g(9).windowCount = 100000;
  EXPECT_EQ(TAB_GROUP_WINDOWS, TabWindowCount(&b.g(9)));
  b.g(9).windowCount = -5;
  EXPECT_EQ(0, TabWindowCount(&b.g(9)));
}

TEST(TabGroups, SameSetComparesTheMembersWhateverTheirOrder) {
  Block b;
  Fill(b.g(0), {1, 2, 3}, 1);
  const uint64_t same[] = {3, 1, 2}, other[] = {3, 1, 4}, fewer[] = {1, 2};
  EXPECT_EQ(1, IsGroupSameSet(&b.g(0), same, 3));
  EXPECT_EQ(0, IsGroupSameSet(&b.g(0), other, 3));
  EXPECT_EQ(0, IsGroupSameSet(&b.g(0), fewer, 2));
}

TEST(TabGroups, AResetEmptiesEveryGroupAndLeavesGroup0ToBeRebuilt) {
  Block b;
  Fill(b.g(0), {1, 2}, 1);
  Fill(b.g(5), {3}, 3);
  b.g(5).commonFrame = 500;
  b.g(5).memberCount = 1;
  b.g(5).resultWindow = 3;
  b.g(5).firstVisibleTab = 4;
  ClearTabGroupsForReset(b.s.get(), 42);
  EXPECT_EQ(-1, b.g(0).memberCount);
  EXPECT_EQ(-1, b.g(0).windowCount);
  EXPECT_EQ(42u, b.g(0).frontWindow);
  EXPECT_EQ(0, b.g(5).windowCount);
  EXPECT_EQ(0u, b.g(5).commonFrame);
  EXPECT_EQ(0u, b.g(5).frontWindow);
  EXPECT_EQ(3u, b.g(5).resultWindow);  // kept: it is not a member list
  EXPECT_EQ(4, b.g(5).firstVisibleTab);
  EXPECT_EQ(0, CountTabGroups(b.s.get()));
}

TEST(TabGroups, ANewFrameHandleReplacesTheOldOneInEveryTableButNoCommonFrame) {
  Block b;
  TarnwickShareMem2ex* s = b.s.get();
  const uint64_t old = 0x1234, now = 0x5678;
  s->tagJumpStack[3].window = old;
  Fill(b.g(4), {7, old, 9}, old);
  b.g(4).resultWindow = old;
  b.g(4).commonFrame = old;  // a common frame's handle is not a frame's
  s->windowCount = 2;
  s->windows[1].frame = old;
  s->iconCount = 1;
  s->icons[0].frame = old;
  s->markCount = 3;
  s->marks[2].window = old;
  s->outputResultWindow = old;
  s->switchCount = 1;
  s->switchList[0] = old;
  s->activationCount = 2;
  s->activationList[1] = old;
  s->stackingCount = 1;
  s->stackingList[0] = old;
  // Beyond the counts nothing is touched.
  s->windows[5].frame = old;
  s->stackingList[3] = old;
  ReplaceWindowInBlock(s, old, now);
  EXPECT_EQ(now, s->tagJumpStack[3].window);
  EXPECT_EQ((std::vector<uint64_t>{7, now, 9}), LeftToRight(b.g(4)));
  EXPECT_EQ(now, b.g(4).frontWindow);
  EXPECT_EQ(now, b.g(4).resultWindow);
  EXPECT_EQ(old, b.g(4).commonFrame);
  EXPECT_EQ(now, s->windows[1].frame);
  EXPECT_EQ(now, s->icons[0].frame);
  EXPECT_EQ(now, s->marks[2].window);
  EXPECT_EQ(now, s->outputResultWindow);
  EXPECT_EQ(now, s->switchList[0]);
  EXPECT_EQ(now, s->activationList[1]);
  EXPECT_EQ(now, s->stackingList[0]);
  EXPECT_EQ(old, s->windows[5].frame);
  EXPECT_EQ(old, s->stackingList[3]);
}

namespace {

std::vector<uint64_t> Activation(const TarnwickShareMem2ex* s) {
  return std::vector<uint64_t>(s->activationList, s->activationList + ShareActivationCount(s));
}
std::vector<uint64_t> Stacking(const TarnwickShareMem2ex* s) {
  return std::vector<uint64_t>(s->stackingList, s->stackingList + ShareStackingCount(s));
}

}  // namespace

// The shared window orders: an activation brings a frame to the front of the activation
// list and of its section of the stacking list (the topmost ones first); a removal closes
// the gap; a full list takes no new window but still reorders the ones it has. The end of
// a window's start enters it only when no activation listed it meanwhile.
TEST(WindowOrders, ActivationsAndRemovalsKeepBothListsInOrder) {
  Block b;
  TarnwickShareMem2ex* s = b.s.get();
  struct Step {
    char op;       // 'a' activated, 't' activated while topmost, 's' its start ended, 'r' removed
    uint64_t frame;
    std::vector<uint64_t> activation, stacking;
    int topmost;
  } steps[] = {
      {'a', 1, {1}, {1}, 0},
      {'a', 2, {2, 1}, {2, 1}, 0},
      {'a', 3, {3, 2, 1}, {3, 2, 1}, 0},
      {'t', 1, {1, 3, 2}, {1, 3, 2}, 1},
      {'a', 2, {2, 1, 3}, {1, 2, 3}, 1},
      {'t', 3, {3, 2, 1}, {3, 1, 2}, 2},
      {'r', 1, {3, 2}, {3, 2}, 1},
      {'r', 2, {3}, {3}, 1},
      {'r', 9, {3}, {3}, 1},
      {'r', 3, {}, {}, 0},
      {'s', 4, {4}, {4}, 0},
      {'a', 5, {5, 4}, {5, 4}, 0},
      {'s', 5, {5, 4}, {5, 4}, 0},
      {'a', 4, {4, 5}, {4, 5}, 0},
      {'s', 5, {4, 5}, {4, 5}, 0},   // activated while it started, then another window: it stays behind
      {'r', 4, {5}, {5}, 0},
      {'r', 5, {}, {}, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(1, step.op) + std::to_string(step.frame));
    if (step.op == 'r') OrdersRemove(s, step.frame);
    else if (step.op == 's') OrdersNoteStarted(s, step.frame, false);
    else OrdersNoteActivated(s, step.frame, step.op == 't');
    EXPECT_EQ(Activation(s), step.activation);
    EXPECT_EQ(Stacking(s), step.stacking);
    EXPECT_EQ(s->topmostCount, step.topmost);
  }
  for (uint64_t f = 1; f <= 600; ++f) OrdersNoteActivated(s, f, false);
  EXPECT_EQ(ShareActivationCount(s), 511);
  EXPECT_EQ(s->activationList[0], 511u) << "the 512th window is not taken";
  OrdersNoteActivated(s, 5, false);
  EXPECT_EQ(s->activationList[0], 5u) << "a listed window still comes to the front";
  EXPECT_EQ(ShareActivationCount(s), 511);
}

// A window sent to the back, or placed behind another, keeps the lists in the screen's
// order: a topmost window stays inside the topmost section, and a pair of which only one is
// topmost is left as it is (the system does not put a plain window between topmost ones).
TEST(WindowOrders, BackAndBehindFollowTheScreen) {
  Block b;
  TarnwickShareMem2ex* s = b.s.get();
  struct Step {
    char op;          // 'a' activated, 't' activated topmost, 'b' to the back, 'p' placed behind
    uint64_t frame, behind;
    bool topmost, behindTopmost;
    std::vector<uint64_t> activation, stacking;
    int topmostCount;
  } steps[] = {
      {'a', 1, 0, false, false, {1}, {1}, 0},
      {'a', 2, 0, false, false, {2, 1}, {2, 1}, 0},
      {'a', 3, 0, false, false, {3, 2, 1}, {3, 2, 1}, 0},
      {'b', 3, 0, false, false, {3, 2, 1}, {2, 1, 3}, 0},
      {'p', 2, 1, false, false, {3, 1, 2}, {1, 2, 3}, 0},
      {'p', 1, 9, false, false, {3, 2, 1}, {2, 3, 1}, 0},       // behind a window no list has: the end
      {'t', 4, 0, true, false, {4, 3, 2, 1}, {4, 2, 3, 1}, 1},
      {'t', 5, 0, true, false, {5, 4, 3, 2, 1}, {5, 4, 2, 3, 1}, 2},
      {'b', 5, 0, true, false, {5, 4, 3, 2, 1}, {4, 5, 2, 3, 1}, 2},  // the back of the topmost section
      {'p', 4, 5, true, true, {5, 4, 3, 2, 1}, {5, 4, 2, 3, 1}, 2},
      {'p', 4, 3, true, false, {5, 4, 3, 2, 1}, {5, 4, 2, 3, 1}, 2},  // topmost behind plain: unchanged
      {'p', 3, 3, false, false, {5, 4, 3, 2, 1}, {5, 4, 2, 3, 1}, 2}, // behind itself: unchanged
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(1, step.op) + std::to_string(step.frame));
    if (step.op == 'b') OrdersMoveToBack(s, step.frame, step.topmost);
    else if (step.op == 'p') OrdersPlaceBehind(s, step.frame, step.topmost, step.behind, step.behindTopmost);
    else OrdersNoteActivated(s, step.frame, step.op == 't');
    EXPECT_EQ(Activation(s), step.activation);
    EXPECT_EQ(Stacking(s), step.stacking);
    EXPECT_EQ(s->topmostCount, step.topmostCount);
  }
}

// The neighbours a switch takes from the stacking order: round its ends, past the windows
// it cannot use (gone, or minimized), and from after the topmost section for a window the
// order has not listed.
TEST(WindowOrders, StackingNeighboursGoRoundAndSkipTheUnusable) {
  Block b;
  TarnwickShareMem2ex* s = b.s.get();
  struct Case {
    std::vector<uint64_t> stacking;
    int topmost;
    uint64_t own;
    std::vector<uint64_t> unusable;
    uint64_t previous, next;
  } cases[] = {
      {{1, 2, 3}, 0, 2, {}, 1, 3},
      {{1, 2, 3}, 0, 1, {}, 3, 2},
      {{1, 2, 3}, 0, 3, {}, 2, 1},
      {{1, 2, 3, 4}, 0, 2, {3}, 1, 4},
      {{1, 2, 3, 4}, 0, 1, {4}, 3, 2},
      {{1, 2}, 0, 1, {}, 2, 2},
      {{1}, 0, 1, {}, 0, 0},
      {{1, 2}, 0, 1, {2}, 0, 0},
      {{5, 6, 7}, 1, 9, {}, 5, 6},   // unlisted: between the topmost 5 and the rest
      {{5, 6, 7}, 0, 9, {}, 7, 5},
      {{}, 0, 9, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " in " + std::to_string(c.stacking.size()) + " entries");
    memset(s->stackingList, 0, sizeof s->stackingList);
    for (size_t i = 0; i < c.stacking.size(); ++i) s->stackingList[i] = c.stacking[i];
    s->stackingCount = static_cast<int32_t>(c.stacking.size());
    s->topmostCount = c.topmost;
    std::vector<uint64_t> unusable = c.unusable;
    auto usable = [](uint64_t entry, void* context) {
      const auto* skip = static_cast<std::vector<uint64_t>*>(context);
      return std::find(skip->begin(), skip->end(), entry) == skip->end();
    };
    const OrderNeighbours n = OrdersStackingNeighbours(s, c.own, usable, &unusable);
    EXPECT_EQ(n.previous, c.previous);
    EXPECT_EQ(n.next, c.next);
  }
}
