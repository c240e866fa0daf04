// The tree control as a window: the list-box messages, keys, type-ahead, mouse clicks
// and the notifications its parent hears, the expansion commands, pixels of a painted
// tree (expand boxes, selection, vertical writing), the accessibility object's answers
// and the grouping view of a bound outline.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <string.h>
#include <string>
#include <vector>
#include "lists/OutlineTree.h"
#include "lists/TreeInfo.h"
#include "lists/tests/ListTestSupport.h"

namespace {

struct Heard {
  UINT code;
  LPARAM param;
};
std::vector<Heard> g_heard;
LRESULT g_keyAnswer = 0;
LRESULT g_expandingAnswer = 0;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
    LPARAM param = 0;
    if (h->code == TVN_DELETEITEMW) param = reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemOld.lParam;
    if (h->code == TVN_ITEMEXPANDINGW || h->code == TVN_ITEMEXPANDEDW)
      param = static_cast<LPARAM>(reinterpret_cast<const NMTREEVIEWW*>(lParam)->action);
    g_heard.push_back({h->code, param});
    if (h->code == static_cast<UINT>(LVN_KEYDOWN)) return g_keyAnswer;
    if (h->code == TVN_ITEMEXPANDINGW) return g_expandingAnswer;
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    g_heard.push_back({LBN_SELCHANGE, 0});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeParent(bool visible) {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwTreeTestParent";
    atom = RegisterClassW(&wc);
  }
  return CreateWindowExW(0, L"TwTreeTestParent", L"tree", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, 320,
                         240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct Unbound {
  HWND parent = nullptr, tree = nullptr;
  explicit Unbound(bool visible = false, int height = 200) {
    g_heard.clear();
    g_keyAnswer = 0;
    g_expandingAnswer = 0;
    parent = MakeParent(visible);
    RECT r = {0, 0, 300, height};
    tree = CreateTreeInfoCtrl(nullptr, nullptr, &r, 77, parent);
  }
  ~Unbound() {
    if (parent) DestroyWindow(parent);
  }
  TreeInfoCtrl* S() { return TreeInfoFromHwnd(tree); }
  void Add(int level, const char* text, intptr_t user = 0, bool expanded = true) {
    TreeInfoWindow* r = TreeInfoWindowFromHwnd(tree);
    ASSERT_TRUE(TreeInfoReserve(tree, &r->stateHandle, &r->state));
    TREEINFO_ITEM t = {};
    t.level = static_cast<uint16_t>(level);
    t.text = text;
    t.userData = reinterpret_cast<void*>(user);
    t.expanded = expanded;
    t.regionEnd = -1;
    t.groupName = -1;
    TreeInfoInsertItem(r->state, r->state->count, &t);
  }
  void Done() {
    TreeInfoRelayoutAll(S());
    TreeInfoUpdateScrollBars(S(), tree);
  }
  std::string Text(int index) {
    char buffer[4100] = "";
    if (SendMessageA(tree, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)) == LB_ERR) return "ERR";
    return buffer;
  }
  int Selection() { return static_cast<int>(SendMessageW(tree, LB_GETCURSEL, 0, 0)); }
  void Key(UINT key) { SendMessageW(tree, WM_KEYDOWN, key, 1); }
  bool HeardCode(UINT code) {
    for (const Heard& h : g_heard)
      if (h.code == code) return true;
    return false;
  }
};

// alpha (0) > beta (1) > gamma (2); delta (1); Epsilon (0)
void Fill(Unbound& u) {
  u.Add(0, "alpha", 10);
  u.Add(1, "beta", 11);
  u.Add(2, "gamma", 12);
  u.Add(1, "delta", 13);
  u.Add(0, "Epsilon", 14);
  u.Done();
}

TEST(TreeInfoWindow, ListBoxMessagesAndTexts) {
  Unbound u;
  ASSERT_TRUE(u.tree);
  Fill(u);
  EXPECT_EQ(5, SendMessageW(u.tree, LB_GETCOUNT, 0, 0));
  EXPECT_EQ("alpha-", u.Text(0)) << "an expanded parent ends with -";
  EXPECT_EQ("gamma", u.Text(2)) << "a leaf has no mark";
  TreeInfoCollapse(u.S(), u.tree, TreeInfoSlotAt(u.S(), 1), 0);
  EXPECT_EQ("beta+", u.Text(1));
  EXPECT_EQ(5, SendMessageW(u.tree, LB_GETTEXTLEN, 1, 0));
  EXPECT_EQ(LB_ERR, SendMessageW(u.tree, LB_GETTEXTLEN, 5, 0));
  EXPECT_EQ("ERR", u.Text(-1));
  // Deleting tells the parent the item's data; a reset tells it for every item.
  TreeInfoDeleteItem(u.S(), 4);
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(static_cast<UINT>(TVN_DELETEITEMW), g_heard.back().code);
  EXPECT_EQ(14, g_heard.back().param);
  EXPECT_EQ("delta", u.Text(3)) << "the hidden list box follows the deletion";
  g_heard.clear();
  SendMessageW(u.tree, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(4u, g_heard.size());
  EXPECT_EQ(0, SendMessageW(u.tree, LB_GETCOUNT, 0, 0));
}

TEST(TreeInfoWindow, KeysMoveExpandAndCollapse) {
  Unbound u;
  Fill(u);
  u.Key(VK_DOWN);
  EXPECT_EQ(1, u.Selection()) << "the first Down selects index 0, then moves on";
  EXPECT_TRUE(u.HeardCode(static_cast<UINT>(LVN_KEYDOWN)));
  EXPECT_TRUE(u.HeardCode(LBN_SELCHANGE));
  u.Key(VK_LEFT);   // beta is expanded: it collapses
  EXPECT_EQ(1, u.Selection());
  EXPECT_EQ("beta+", u.Text(1));
  EXPECT_TRUE(u.HeardCode(static_cast<UINT>(TVN_ITEMEXPANDINGW)));
  u.Key(VK_DOWN);
  EXPECT_EQ(3, u.Selection()) << "the hidden child is passed over";
  u.Key(VK_LEFT);   // a leaf: to its parent
  EXPECT_EQ(0, u.Selection());
  SendMessageW(u.tree, LB_SETCURSEL, 1, 0);
  u.Key(VK_RIGHT);   // expands
  EXPECT_EQ("beta-", u.Text(1));
  u.Key(VK_RIGHT);   // expanded: to the first child
  EXPECT_EQ(2, u.Selection());
  u.Key(VK_END);
  EXPECT_EQ(4, u.Selection());
  u.Key(VK_HOME);
  EXPECT_EQ(0, u.Selection());
  // A parent that answers the key notification takes the key.
  g_keyAnswer = 1;
  u.Key(VK_DOWN);
  EXPECT_EQ(0, u.Selection());
  g_keyAnswer = 0;
  // A parent that refuses an expansion has the key repeated once, not without end.
  SendMessageW(u.tree, LB_SETCURSEL, 1, 0);
  u.Key(VK_LEFT);
  g_heard.clear();
  g_expandingAnswer = 1;
  u.Key(VK_RIGHT);
  g_expandingAnswer = 0;
  int asked = 0;
  for (const Heard& h : g_heard) asked += h.code == static_cast<UINT>(TVN_ITEMEXPANDINGW);
  EXPECT_EQ(2, asked) << "asked for the key and for its one repeat";
  EXPECT_EQ("beta+", u.Text(1));
  // 7181 collapses to the top-level items, 7180 expands everything.
  SendMessageW(u.tree, WM_COMMAND, TREE_CMD_LEVEL_1, 0);
  EXPECT_EQ("alpha+", u.Text(0));
  EXPECT_EQ(0, u.S()->items[TreeInfoSlotAt(u.S(), 1)].visible);
  SendMessageW(u.tree, WM_COMMAND, TREE_CMD_LEVEL_ALL, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(1, u.S()->items[TreeInfoSlotAt(u.S(), i)].visible) << i;
}

TEST(TreeInfoWindow, TypeAheadIgnoresCaseAndFallsBackToOneCharacter) {
  Unbound u;
  Fill(u);
  SendMessageW(u.tree, LB_SETCURSEL, 0, 0);
  SendMessageW(u.tree, WM_CHAR, 'e', 0);
  SendMessageW(u.tree, WM_CHAR, 'P', 0);
  EXPECT_EQ(4, u.Selection()) << "\"eP\" finds Epsilon";
  SendMessageW(u.tree, LB_SETCURSEL, 0, 0);
  SendMessageW(u.tree, WM_CHAR, 'g', 0);   // "epg" matches nothing: "g" alone from after the selection
  EXPECT_EQ(2, u.Selection());
}

TEST(TreeInfoWindow, ClicksSelectToggleAndNotify) {
  Unbound u(true);
  Fill(u);
  TreeInfoCtrl* s = u.S();
  const int g = TreeIndentStep();
  const int row = s->rowHeight;
  // On beta's text.
  const LPARAM text = MAKELPARAM(2 * g + 10, row + row / 2);
  SendMessageW(u.tree, WM_LBUTTONDOWN, MK_LBUTTON, text);
  SendMessageW(u.tree, WM_LBUTTONUP, 0, text);
  EXPECT_EQ(1, u.Selection());
  // On its expand box: it collapses, the selection stays.
  const LPARAM box = MAKELPARAM(2 * g - g / 2, row + row / 2);
  SendMessageW(u.tree, WM_LBUTTONDOWN, MK_LBUTTON, box);
  SendMessageW(u.tree, WM_LBUTTONUP, 0, box);
  EXPECT_EQ("beta+", u.Text(1));
  EXPECT_EQ(1, u.Selection());
  // A double click on a childless item only notifies.
  g_heard.clear();
  const LPARAM leaf = MAKELPARAM(2 * g + 10, 2 * row + row / 2);   // delta: row 2 now that gamma is hidden
  SendMessageW(u.tree, WM_LBUTTONDBLCLK, MK_LBUTTON, leaf);
  EXPECT_TRUE(u.HeardCode(static_cast<UINT>(NM_DBLCLK)));
  EXPECT_EQ(3, u.Selection());
  // A right button up tells the parent.
  SendMessageW(u.tree, WM_RBUTTONUP, 0, leaf);
  EXPECT_TRUE(u.HeardCode(static_cast<UINT>(NM_RCLICK)));
}

COLORREF Pixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// Painted for real: the expand box of a parent, the selected row in the selection
// colour, and in vertical writing the first row along the right edge.
TEST(TreeInfoWindow, PaintsBoxesSelectionAndVerticalRows) {
  Unbound u(true);
  Fill(u);
  TreeInfoCtrl* s = u.S();
  SendMessageW(u.tree, LB_SETCURSEL, 1, 0);
  SetForegroundWindow(u.parent);
  SetFocus(u.tree);
  RedrawWindow(u.tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int g = TreeIndentStep(), row = s->rowHeight;
  const COLORREF back = GetSysColor(COLOR_WINDOW);
  // alpha's box is centred on x = g + g/2 - ... : some pixel of the box frame differs from the window colour.
  int boxPixels = 0;
  for (int x = 0; x < 2 * g; ++x)
    for (int y = 0; y < row; ++y)
      if (Pixel(u.tree, x, y) != back) ++boxPixels;
  EXPECT_GT(boxPixels, 8) << "the expand box and tree lines are drawn";
  int leafBox = 0;   // gamma (level 2) has no box left of its text
  for (int x = 2 * g + 1; x < 3 * g; ++x)
    if (Pixel(u.tree, x, 2 * row + row / 2) == GetSysColor(COLOR_WINDOWTEXT)) ++leafBox;
  EXPECT_EQ(0, leafBox);
  const bool focused = GetFocus() == u.tree;
  const COLORREF selected = focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
  int selectedPixels = 0;
  for (int x = 2 * g + 2; x < 2 * g + 40; ++x)
    if (Pixel(u.tree, x, row + row / 2) == selected) ++selectedPixels;
  EXPECT_GT(selectedPixels, 5) << "the selected text stands on the selection colour";

  // Turned a quarter: logical rows run from the right edge leftwards.
  s->vertical = 1;
  RECT c;
  GetClientRect(u.tree, &c);
  SendMessageW(u.tree, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  SendMessageW(u.tree, LB_SETCURSEL, 0, 0);
  RedrawWindow(u.tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  int right = 0, left = 0;
  for (int y = g + 4; y < g + 30; ++y) {
    if (Pixel(u.tree, c.right - row / 2, y) == selected) ++right;
    if (Pixel(u.tree, row / 2, y) == selected) ++left;
  }
  EXPECT_GT(right, 3) << "the first row is the rightmost column";
  EXPECT_EQ(0, left);
  // In vertical writing Left moves to the next item.
  u.Key(VK_LEFT);
  EXPECT_EQ(1, u.Selection());
}

TEST(TreeInfoWindow, DropMarkDrawnTwiceLeavesNoTrace) {
  Unbound u(true);
  Fill(u);
  RedrawWindow(u.tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int y = u.S()->rowHeight * 2;
  const COLORREF before = Pixel(u.tree, 150, y);
  DrawDropMark(u.S(), u.tree, 2);
  EXPECT_NE(before, Pixel(u.tree, 150, y));
  DrawDropMark(u.S(), u.tree, 2);
  EXPECT_EQ(before, Pixel(u.tree, 150, y));
}

TEST(TreeInfoAcc, AnswersAndDisconnects) {
  Unbound u;
  u.Add(0, "one");
  u.Add(0, "two");
  std::string longName(400, 'x');
  u.Add(0, longName.c_str());
  u.Done();
  TreeInfoAcc* acc = CreateTreeInfoAcc(u.tree, TreeInfoWindowFromHwnd(u.tree));
  ASSERT_TRUE(acc);
  IAccessible* a = nullptr;
  ASSERT_EQ(S_OK, TreeInfoAccUnknown(acc)->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&a)));
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  LONG count = -1;
  EXPECT_EQ(RPC_E_DISCONNECTED, a->get_accChildCount(&count)) << "not connected yet";
  SetAccObjectFlag(acc, 1);
  EXPECT_EQ(S_OK, a->get_accChildCount(&count));
  EXPECT_EQ(3, count);
  VARIANT child = self, out;
  child.lVal = 2;
  BSTR name = nullptr;
  EXPECT_EQ(S_OK, a->get_accName(child, &name));
  EXPECT_STREQ(L"two", name);
  SysFreeString(name);
  child.lVal = 3;
  EXPECT_EQ(S_OK, a->get_accName(child, &name));
  EXPECT_EQ(299u, SysStringLen(name)) << "names are cut at 299 units";
  SysFreeString(name);
  SendMessageW(u.tree, LB_SETCURSEL, 1, 0);
  child.lVal = 2;
  EXPECT_EQ(S_OK, a->get_accState(child, &out));
  EXPECT_EQ(0x300002, out.lVal) << "selected, without the focus";
  child.lVal = 1;
  a->get_accState(child, &out);
  EXPECT_EQ(0x300000, out.lVal);
  child.lVal = 4;
  EXPECT_EQ(E_INVALIDARG, a->get_accState(child, &out));
  child.lVal = 3;
  EXPECT_EQ(S_FALSE, a->accNavigate(NAVDIR_NEXT, child, &out));
  EXPECT_EQ(VT_EMPTY, out.vt);
  child.lVal = 2;
  EXPECT_EQ(S_OK, a->accNavigate(NAVDIR_NEXT, child, &out));
  EXPECT_EQ(3, out.lVal);
  EXPECT_EQ(S_OK, a->accNavigate(NAVDIR_FIRSTCHILD, self, &out));
  EXPECT_EQ(1, out.lVal);
  EXPECT_EQ(S_OK, a->get_accSelection(&out));
  EXPECT_EQ(2, out.lVal);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(S_OK, a->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)));
  VARIANT items[10];
  ULONG fetched = 0;
  EXPECT_EQ(S_FALSE, e->Next(10, items, &fetched));
  EXPECT_EQ(3u, fetched);
  EXPECT_EQ(3, items[2].lVal);
  EXPECT_EQ(S_OK, e->Reset());
  EXPECT_EQ(S_OK, e->Skip(2));
  EXPECT_EQ(S_FALSE, e->Skip(1)) << "at the end";
  // A point on the second row names the second item.
  RECT w;
  GetWindowRect(u.tree, &w);
  POINT p = {5, u.S()->rowHeight + 2};
  ClientToScreen(u.tree, &p);
  EXPECT_EQ(S_OK, a->accHitTest(p.x, p.y, &out));
  EXPECT_EQ(2, out.lVal);
  EXPECT_EQ(S_FALSE, a->accHitTest(w.right + 10, w.top, &out));
  // A client that keeps the object after the window is gone.
  SetAccObjectFlag(acc, 0);
  EXPECT_EQ(RPC_E_DISCONNECTED, a->get_accName(child, &name));
  EXPECT_EQ(RPC_E_DISCONNECTED, e->Next(1, items, &fetched));
  e->Release();
  a->Release();
  TreeInfoAccUnknown(acc)->Release();
}

// The grouped tree's items in order, each "." per level before its text and a line end after.
std::string Grouped(TreeInfoCtrl* l) {
  std::string grouped;
  char text[4100];
  for (int64_t k = l->head; k >= 0; k = l->items[k].next) {
    int size = sizeof text, units = 0;
    const char* t;
    const WCHAR* w;
    TreeInfoGetDisplayText(l, k, text, &size, &t, nullptr, &units, &w, nullptr);
    grouped += std::string(l->items[k].level, '.') + t + "\n";
  }
  return grouped;
}

// Functions grouped by their class: a header per qualifier in natural order, "Nameless"
// for the plain functions, each heading copied under its group with the copies and the
// headings pointing at each other.
TEST(TreeInfoGroups, HeadingsGatherUnderTheirGroups) {
  ListFixture f(".cpp", true);
  f.d.Load("void B10::g() {\n}\nvoid B2::f() {\n}\nint main() {\n}\nvoid B2::h() {\n}\n");
  HWND tree = f.Make(CL_TREE | CL_TREE_GROUPING);
  ASSERT_TRUE(tree);
  f.Build();
  TreeInfoCtrl* s = TreeInfoFromHwnd(tree);
  ASSERT_TRUE(s && s->otherWindow) << "a grouping window stands over the tree";
  TreeInfoCtrl* l = s->linked;
  for (int64_t k = l->head; k >= 0; k = l->items[k].next)
    if (l->items[k].kind == TREE_HEADING) {
      EXPECT_EQ(k, s->items[l->items[k].counterpart].counterpart);
    }
  EXPECT_EQ("Nameless\n.main\nB2\n.f\n.h\nB10\n.g\n", Grouped(l));
  // Headers start collapsed; one the user opened stays open when the grouped tree is
  // built again.
  auto namedHeader = [&](TreeInfoCtrl* t) {
    for (int64_t k = t->head; k >= 0; k = t->items[k].next)
      if (t->items[k].kind == TREE_GROUP && t->items[k].groupName > 0) return k;
    return static_cast<int64_t>(-1);
  };
  int64_t header = namedHeader(l);
  ASSERT_GE(header, 0);
  EXPECT_EQ(0, l->items[header].expanded);
  EXPECT_EQ(1, TreeInfoExpand(l, s->otherWindow, header, 0));
  TreeInfoSyncFromOutline(tree);
  l = TreeInfoFromHwnd(tree)->linked;
  header = namedHeader(l);
  ASSERT_GE(header, 0);
  EXPECT_EQ(1, l->items[header].expanded);
}

// The file type's sort option orders each group's headings by name; without it they keep
// the document's order.
TEST(TreeInfoGroups, TheSortOptionOrdersEachGroupByName) {
  const struct {
    bool hostHasOption;
    uint8_t sort;
    const char* grouped;
  } cases[] = {
      {false, 0, "Nameless\n.main\nB2\n.h\n.f\n"},
      {true, 0, "Nameless\n.main\nB2\n.h\n.f\n"},
      {true, 1, "Nameless\n.main\nB2\n.f\n.h\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    ListFixture f(".cpp", true);
    f.host.sortGroups = c.hostHasOption ? &c.sort : nullptr;
    f.d.Load("void B2::h() {\n}\nint main() {\n}\nvoid B2::f() {\n}\n");
    HWND tree = f.Make(CL_TREE | CL_TREE_GROUPING);
    ASSERT_TRUE(tree);
    f.Build();
    TreeInfoSyncFromOutline(tree);
    TreeInfoCtrl* l = TreeInfoFromHwnd(tree)->linked;
    ASSERT_TRUE(l);
    EXPECT_EQ(c.grouped, Grouped(l));
  }
}

}  // namespace
