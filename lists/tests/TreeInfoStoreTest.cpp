// The tree control's store and layout without a window: slots, the free list and the
// high-water mark, the display-index caches, growth, the navigation queries, the
// layout's parents, subtree ends and visibility, expansion, positions and the
// group-name pool. Every mutation is followed by a check of the whole store.
#include <gtest/gtest.h>
#include <string.h>
#include <random>
#include <string>
#include <vector>
#include "config/SettingsRecord.h"
#include "lists/Clist.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"

namespace {

struct Tree {
  HLOCAL handle = nullptr;
  TreeInfoCtrl* s = nullptr;
  Tree() { s = TreeInfoCreate(nullptr, nullptr, nullptr, 1024, 0, &handle); }
  ~Tree() {
    if (s) TreeInfoFree(handle, s);
  }
  int64_t Insert(int index, int level, int id, uint8_t expanded = 1) {
    EXPECT_TRUE(TreeInfoReserve(nullptr, &handle, &s));
    TREEINFO_ITEM t = {};
    t.level = static_cast<uint16_t>(level);
    t.order = static_cast<uint16_t>(id);
    t.expanded = expanded;
    t.regionEnd = -1;
    t.groupName = -1;
    return TreeInfoInsertItem(s, index, &t);
  }
  TREEINFO_ITEM& At(int index) { return s->items[TreeInfoSlotAt(s, index)]; }
};

// The whole store agrees with itself: the chain both ways, counts, the caches, the
// free list and the high-water mark.
void CheckStore(TreeInfoCtrl* s) {
  int n = 0, headings = 0;
  int64_t prev = -1;
  std::vector<bool> live(s->capacity, false);
  for (int64_t k = s->head; k >= 0; k = s->items[k].next) {
    ASSERT_LT(k, static_cast<int64_t>(s->highWater));
    ASSERT_NE(TREE_FREE, s->items[k].kind);
    ASSERT_EQ(prev, s->items[k].prev);
    ASSERT_EQ(k, TreeInfoSlotAt(s, n)) << "display index " << n;
    ASSERT_EQ(n, TreeInfoIndexOf(s, k));
    live[k] = true;
    if (s->items[k].kind == TREE_HEADING) ++headings;
    prev = k;
    ++n;
    ASSERT_LE(n, s->count);
  }
  ASSERT_EQ(prev, s->tail);
  ASSERT_EQ(s->count, n);
  ASSERT_EQ(s->headingCount, headings);
  ASSERT_EQ(-1, TreeInfoSlotAt(s, n));
  int freeCount = 0;
  int64_t fprev = -1;
  for (int64_t k = s->freeList; k >= 0; k = s->items[k].next) {
    ASSERT_LT(k, static_cast<int64_t>(s->highWater));
    ASSERT_EQ(TREE_FREE, s->items[k].kind);
    ASSERT_EQ(fprev, s->items[k].prev);
    ASSERT_FALSE(live[k]);
    fprev = k;
    ++freeCount;
    ASSERT_LE(freeCount, s->capacity);
  }
  ASSERT_EQ(static_cast<int>(s->highWater), n + freeCount);
  if (s->highWater > 0) {
    ASSERT_NE(TREE_FREE, s->items[s->highWater - 1].kind) << "trailing free slot kept";
  }
}

std::vector<int> Ids(TreeInfoCtrl* s) {
  std::vector<int> ids;
  for (int64_t k = s->head; k >= 0; k = s->items[k].next) ids.push_back(s->items[k].order);
  return ids;
}

TEST(TreeInfoStore, InsertDeleteAndTheHighWaterMark) {
  Tree t;
  ASSERT_TRUE(t.s);
  EXPECT_EQ(-1, TreeInfoSlotAt(t.s, 0));
  EXPECT_EQ(-1, TreeInfoNextItem(t.s, 0, 1, 1));
  int64_t first = t.Insert(5, 0, 1);   // past the end of an empty tree: appends
  EXPECT_EQ(first, t.s->head);
  EXPECT_EQ(first, t.s->tail);
  t.Insert(99, 0, 2);
  t.Insert(0, 0, 3);
  t.Insert(1, 0, 4);
  CheckStore(t.s);
  EXPECT_EQ((std::vector<int>{3, 4, 1, 2}), Ids(t.s));
  EXPECT_EQ(4u, t.s->highWater);
  // Slots by index: 2 3 0 1. A middle slot goes to the free list and keeps the mark.
  TreeInfoDeleteItem(t.s, 2);
  CheckStore(t.s);
  EXPECT_EQ(4u, t.s->highWater);
  // The cache answers at and after the deleted index.
  EXPECT_EQ((std::vector<int>{3, 4, 2}), Ids(t.s));
  EXPECT_EQ(4, t.At(1).order);
  EXPECT_EQ(2, t.At(2).order);
  // Deleting the highest slot lowers the mark over the trailing free slots only.
  TreeInfoDeleteItem(t.s, 1);   // slot 3
  CheckStore(t.s);
  EXPECT_EQ(3u, t.s->highWater);
  TreeInfoDeleteItem(t.s, 0);   // slot 2; slot 1 is live, slot 0 stays free below it
  CheckStore(t.s);
  EXPECT_EQ(2u, t.s->highWater);
  TreeInfoDeleteItem(t.s, 5);   // a bad index does nothing
  CheckStore(t.s);
  // A freed slot is used again before the mark grows.
  t.Insert(0, 0, 7);
  CheckStore(t.s);
  EXPECT_EQ(2u, t.s->highWater);
  TreeInfoReset(t.s);
  CheckStore(t.s);
  EXPECT_EQ(0, t.s->count);
}

TEST(TreeInfoStore, GrowthStepsAndAFullStoreRefusesWithoutReserve) {
  struct Case {
    int from, to;
  } cases[] = {{1024, 2048}, {4096, 8192}, {3072, 4096}};
  for (const Case& c : cases) {
    HLOCAL h = nullptr;
    TreeInfoCtrl* s = TreeInfoCreate(nullptr, nullptr, nullptr, c.from, 0, &h);
    ASSERT_TRUE(s);
    TREEINFO_ITEM item = {};
    for (int i = 0; i < c.from; ++i) {
      item.order = static_cast<uint16_t>(i);
      ASSERT_GE(TreeInfoInsertItem(s, i, &item), 0);
    }
    EXPECT_EQ(-1, TreeInfoInsertItem(s, 0, &item)) << "insertion does not grow the store";
    ASSERT_TRUE(TreeInfoReserve(nullptr, &h, &s));
    EXPECT_EQ(c.to, s->capacity) << c.from;
    EXPECT_EQ(s, s->linked->linked) << "the linked state follows the moved block";
    ASSERT_GE(TreeInfoInsertItem(s, 0, &item), 0);
    CheckStore(s);
    EXPECT_EQ(c.from - 1, s->items[TreeInfoSlotAt(s, c.from)].order);
    TreeInfoFree(h, s);
  }
}

// Random insertions and deletions against a vector of ids.
TEST(TreeInfoStore, RandomEditsAgreeWithAModel) {
  Tree t;
  std::mt19937 random(1234);
  std::vector<int> model;
  int next = 1;
  for (int step = 0; step < 3000; ++step) {
    const int n = static_cast<int>(model.size());
    const bool insert = n == 0 || random() % 3 != 0;
    const int at = static_cast<int>(random() % static_cast<unsigned>(n + 2));
    if (insert) {
      t.Insert(at, 0, next);
      model.insert(model.begin() + (at > n ? n : at), next);
      ++next;
    } else {
      TreeInfoDeleteItem(t.s, at);
      if (at < n) model.erase(model.begin() + at);
    }
    // Reads in random places so the cache is extended part way between changes.
    if (!model.empty()) {
      const int probe = static_cast<int>(random() % model.size());
      ASSERT_EQ(model[probe], t.At(probe).order) << "step " << step;
    }
    if (step % 50 == 0) {
      CheckStore(t.s);
      ASSERT_EQ(model, Ids(t.s)) << "step " << step;
    }
  }
  CheckStore(t.s);
  ASSERT_EQ(model, Ids(t.s));
}

// Levels 0 1 2 2 1 0 1: parents, subtree ends and the sibling queries.
TEST(TreeInfoLayout, ParentsSubtreeEndsAndSiblings) {
  Tree t;
  const int levels[] = {0, 1, 2, 2, 1, 0, 1};
  for (int i = 0; i < 7; ++i) t.Insert(i, levels[i], i);
  TreeInfoRelayoutAll(t.s);
  CheckStore(t.s);
  auto slot = [&](int i) { return TreeInfoSlotAt(t.s, i); };
  struct Expect {
    int parent, subtreeEnd;
  } expect[] = {{-1, 5}, {0, 4}, {1, 3}, {1, -1}, {0, -1}, {-1, -1}, {5, -1}};   // -1: ends at a shallower item
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(expect[i].parent < 0 ? -1 : slot(expect[i].parent), t.At(i).parent) << i;
    EXPECT_EQ(expect[i].subtreeEnd < 0 ? -1 : slot(expect[i].subtreeEnd), t.At(i).subtreeEnd) << i;
  }
  EXPECT_EQ(slot(1), TreeInfoParentItem(t.s, slot(3), 0));
  EXPECT_EQ(slot(2), TreeInfoFirstChild(t.s, slot(1), 0));
  EXPECT_EQ(-1, TreeInfoFirstChild(t.s, slot(3), 0));
  EXPECT_EQ(slot(4), TreeInfoNextSibling(t.s, slot(1), 1, 0));
  EXPECT_EQ(-1, TreeInfoNextSibling(t.s, slot(1), 2, 0)) << "stops at the shallower item";
  EXPECT_EQ(slot(5), TreeInfoNextSibling(t.s, slot(1), 2, 1)) << "crosses it and counts it";
  EXPECT_EQ(slot(1), TreeInfoPrevSibling(t.s, slot(4), 0));
  EXPECT_EQ(1, TreeInfoHasChildren(t.s, slot(1)));
  EXPECT_EQ(0, TreeInfoHasChildren(t.s, slot(2)));
  EXPECT_EQ(1, TreeInfoHasLaterSibling(t.s, slot(1), slot(2)));
  EXPECT_EQ(0, TreeInfoHasLaterSibling(t.s, slot(1), slot(3)));
  t.At(3).forcedChildren = 1;
  EXPECT_EQ(1, TreeInfoHasChildren(t.s, slot(3)));
  t.At(3).noExpander = 1;
  EXPECT_EQ(0, TreeInfoHasChildren(t.s, slot(3)));
}

TEST(TreeInfoLayout, CollapseHidesAndExpandRestoresEachDescendant) {
  Tree t;
  const int levels[] = {0, 1, 2, 1, 0};
  for (int i = 0; i < 5; ++i) t.Insert(i, levels[i], i);
  t.At(1).expanded = 0;   // its child starts hidden
  TreeInfoRelayoutAll(t.s);
  auto visible = [&]() {
    std::string v;
    for (int i = 0; i < 5; ++i) v += t.At(i).visible ? '1' : '0';
    return v;
  };
  EXPECT_EQ("11011", visible());
  EXPECT_EQ(1, TreeInfoCollapse(t.s, nullptr, TreeInfoSlotAt(t.s, 0), 0));
  EXPECT_EQ(0, TreeInfoCollapse(t.s, nullptr, TreeInfoSlotAt(t.s, 0), 0)) << "already collapsed";
  EXPECT_EQ("10001", visible());
  EXPECT_EQ(1, TreeInfoExpand(t.s, nullptr, TreeInfoSlotAt(t.s, 0), 0));
  EXPECT_EQ("11011", visible()) << "the collapsed child stays collapsed";
  // An item inserted below a collapsed item is hidden; below an expanded chain shown.
  TreeInfoCollapse(t.s, nullptr, TreeInfoSlotAt(t.s, 4), 0);
  t.Insert(5, 1, 9);
  EXPECT_EQ(0, t.At(5).visible);
  t.Insert(3, 1, 10);
  EXPECT_EQ(1, t.At(3).visible);
  t.Insert(3, 2, 11);   // under item 1, collapsed
  EXPECT_EQ(0, t.At(3).visible);
  CheckStore(t.s);
}

TEST(TreeInfoLayout, PositionsAndHeights) {
  Tree t;
  t.s->rowHeight = 10;
  const int levels[] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) t.Insert(i, levels[i], i);
  TreeInfoRelayoutAll(t.s);
  TreeInfoComputePositions(t.s, t.s->tail);
  EXPECT_EQ(30, t.At(3).y);
  EXPECT_EQ(40, TreeInfoTotalHeight(t.s));
  TreeInfoCollapse(t.s, nullptr, TreeInfoSlotAt(t.s, 0), 0);
  TreeInfoComputePositions(t.s, t.s->tail);
  EXPECT_EQ(0, t.At(1).height) << "hidden items take no room";
  EXPECT_EQ(10, t.At(3).y);
  EXPECT_EQ(20, TreeInfoTotalHeight(t.s));
}

// Definitions of the rule nesting: a flag-0x40 item with a greater order nests under
// the item before it; with a smaller or equal order it stays its sibling.
TEST(TreeInfoLayout, RuleNestingByOrder) {
  uint8_t byOrder[64] = {};
  BuildTreeEntry(byOrder, 0, 2, 0, TREEDEF_ORDER, "x", nullptr);
  struct Case {
    int orders[3];
    const char* parents;   // per item: '-' top level, else the parent's index
  } cases[] = {{{1, 2, 3}, "-01"}, {{3, 2, 1}, "---"}, {{1, 2, 2}, "-00"}};
  for (const Case& c : cases) {
    Tree t;
    t.s->ruleNesting = 1;
    CLIST fake{};
    t.s->list = &fake;   // rule nesting is a bound tree's; the items' texts are not read
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(TreeInfoReserve(nullptr, &t.handle, &t.s));
      TREEINFO_ITEM it = {};
      it.definition = byOrder;
      it.order = static_cast<uint16_t>(c.orders[i]);
      it.expanded = 1;
      it.groupName = -1;
      TreeInfoInsertItem(t.s, i, &it);
    }
    TreeInfoRelayoutAll(t.s);
    std::string parents;
    for (int i = 0; i < 3; ++i) {
      int64_t p = t.At(i).parent;
      parents += p < 0 ? '-' : static_cast<char>('0' + TreeInfoIndexOf(t.s, p));
    }
    EXPECT_EQ(c.parents, parents) << c.orders[0] << c.orders[1] << c.orders[2];
    t.s->list = nullptr;
  }
}

TEST(TreeInfoLayout, EnsureVisibleKeepsTheMarginByDirection) {
  Tree t;
  t.s->rowHeight = 10;
  t.s->clientHeight = 100;
  for (int i = 0; i < 50; ++i) t.Insert(i, 0, i);
  TreeInfoRelayoutAll(t.s);
  t.s->selection = 20;
  TreeInfoEnsureVisible(t.s, nullptr, 2, VK_DOWN);
  EXPECT_EQ(130, t.s->scrollY) << "bottom two rows above the client bottom";
  t.s->selection = 14;
  TreeInfoEnsureVisible(t.s, nullptr, 2, VK_DOWN);
  EXPECT_EQ(130, t.s->scrollY) << "VK_DOWN never scrolls towards the top margin";
  TreeInfoEnsureVisible(t.s, nullptr, 2, VK_UP);
  EXPECT_EQ(120, t.s->scrollY);
  t.s->selection = 49;
  TreeInfoEnsureVisible(t.s, nullptr, 2, 0);
  EXPECT_EQ(400, t.s->scrollY) << "clamped to the total height";
  TreeInfoScrollTo(t.s, nullptr, 1000);
  EXPECT_EQ(400, t.s->scrollY);
  EXPECT_EQ(40, t.s->topIndex);
}

TEST(TreeGroupNames, InternAndGrowth) {
  HLOCAL h = nullptr;
  uint8_t* pool = nullptr;
  ASSERT_TRUE(TreeGroupNamesCreate(&h, &pool));
  EXPECT_EQ(48u, LocalSize(h));
  EXPECT_EQ(0, TreeGroupNamesIntern(&h, &pool, "", 0)) << "the empty name is the first record";
  const int64_t a = TreeGroupNamesIntern(&h, &pool, "alpha", 5);
  EXPECT_EQ(24, a);
  EXPECT_GE(LocalSize(h), 112u) << "the first name grows the block";
  const int64_t b = TreeGroupNamesIntern(&h, &pool, "beta", 4);
  EXPECT_EQ(a, TreeGroupNamesIntern(&h, &pool, "alpha", 5));
  EXPECT_EQ(a + 29, b);
  TreeGroupAt(pool, a)->headerSlot = 7;
  TreeGroupAt(pool, a)->expanded = 1;
  TreeGroupNamesResetSlots(pool);
  EXPECT_EQ(-1, TreeGroupAt(pool, a)->headerSlot);
  EXPECT_EQ(1, TreeGroupAt(pool, a)->expanded) << "the expanded byte outlives a rebuild";
  EXPECT_STREQ("beta", TreeGroupAt(pool, b)->name);
  CheckedUnlock(h, __FILE__, __LINE__);
  TW_FREE(h);
}

}  // namespace

namespace {

// A clone is a store of its own: the source's items in the source's order, opened as
// their definitions say (not as the source's user left them), with no selection, scroll
// or found marking; and an edit of one leaves the other as it was.
TEST(TreeInfoStore, ACloneCopiesTheItemsAndOpensThemByTheirDefinitions) {
  uint8_t opened[64] = {}, closed[64] = {};
  BuildTreeEntry(opened, 0, 2, 0, TREEDEF_EXPANDED, "x", nullptr);
  BuildTreeEntry(closed, 0, 2, 0, 0, "y", nullptr);
  Tree t;
  CLIST fake{}, other{};
  t.s->list = &fake;   // bound: the clone is of a list's tree; no text is read here
  struct Item {
    int level;
    const uint8_t* definition;
    uint8_t expanded;
  } items[] = {{0, opened, 0}, {1, closed, 1}, {2, nullptr, 1}, {0, closed, 1}, {1, opened, 0}};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(TreeInfoReserve(nullptr, &t.handle, &t.s));
    TREEINFO_ITEM it = {};
    it.level = static_cast<uint16_t>(items[i].level);
    it.definition = items[i].definition;
    it.expanded = items[i].expanded;
    it.order = static_cast<uint16_t>(10 + i);
    it.row = static_cast<uint32_t>(3 * i);
    it.groupName = -1;
    TreeInfoInsertItem(t.s, i, &it);
  }
  TreeInfoRelayoutAll(t.s);
  t.s->selection = 3;
  t.s->scrollY = 40;
  TreeInfoSetFoundMark(t.s, 1);

  HLOCAL handle = nullptr;
  TreeInfoCtrl* c = TreeInfoClone(nullptr, nullptr, &handle, t.s, &other, nullptr);
  ASSERT_NE(nullptr, c);
  CheckStore(c);
  EXPECT_EQ(Ids(t.s), Ids(c));
  EXPECT_EQ(&other, c->list);
  EXPECT_NE(t.s->items, c->items);
  std::string open;
  for (int i = 0; i < 5; ++i) open += c->items[TreeInfoSlotAt(c, i)].expanded ? '+' : '-';
  EXPECT_EQ("+-+-+", open) << "the item without a definition keeps its state";
  EXPECT_EQ(-1, c->selection);
  EXPECT_EQ(0, c->scrollY);
  EXPECT_EQ(0, TreeInfoGetFoundMark(c));
  ASSERT_NE(nullptr, c->linked);
  EXPECT_EQ(c, c->linked->linked);
  EXPECT_EQ(1, TreeInfoGetFoundMark(t.s)) << "the source's marking went off";

  TreeInfoRelayoutAll(c);
  EXPECT_FALSE(c->items[TreeInfoSlotAt(c, 2)].visible) << "the child of a heading its definition closes shows";
  TreeInfoDeleteItem(c, 0);
  CheckStore(c);
  CheckStore(t.s);
  EXPECT_EQ(5, t.s->count);
  EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14}), Ids(t.s));
  EXPECT_EQ(3, t.s->selection);
  std::string before;
  for (int i = 0; i < 5; ++i) before += t.At(i).expanded ? '+' : '-';
  EXPECT_EQ("-+++-", before) << "the source's expansion changed";
  TreeInfoFree(handle, c);
  t.s->list = nullptr;
}

}  // namespace
