// The small window operations of tab mode and the window lists: reversing a handle list,
// placing a window behind another across the topmost band's edge, and the digit keys of a
// window list.
#include <gtest/gtest.h>

#include <vector>

#include "shell/EditorWindows.h"

namespace {

HWND Popup(bool topmost) {
  HWND w = CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                           nullptr, nullptr, nullptr);
  return w;
}

bool Above(HWND upper, HWND lower) {
  for (HWND w = GetWindow(lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
    if (w == upper) return true;
  return false;
}

}  // namespace

TEST(EditorWindows, ReverseHandleListCopiesThenTurnsTheListRound) {
  HWND h[4] = {reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(2), reinterpret_cast<HWND>(3), reinterpret_cast<HWND>(4)};
  struct Case {
    int n;
    std::vector<uintptr_t> expected;
  } cases[] = {{4, {4, 3, 2, 1}}, {3, {3, 2, 1}}, {1, {1}}, {0, {}}};
  for (const Case& c : cases) {
    HWND out[4] = {};
    ReverseHandleList(out, h, c.n);
    for (int i = 0; i < c.n; ++i) EXPECT_EQ(c.expected[i], reinterpret_cast<uintptr_t>(out[i])) << c.n;
  }
  HWND inPlace[3] = {h[0], h[1], h[2]};
  ReverseHandleList(inPlace, nullptr, 3);
  EXPECT_EQ(h[2], inPlace[0]);
  EXPECT_EQ(h[0], inPlace[2]);
}

TEST(EditorWindows, PlacingBehindKeepsEachWindowInItsBand) {
  HWND normal = Popup(false), other = Popup(false), topmost = Popup(true);
  // A topmost window "behind" a normal one goes to the top of the topmost band instead.
  PlaceBehindTopmostAware(topmost, normal);
  EXPECT_TRUE(Above(topmost, normal));
  EXPECT_TRUE(GetWindowLongPtrW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Two of one band: directly behind.
  PlaceBehindTopmostAware(normal, other);
  EXPECT_EQ(normal, GetWindow(other, GW_HWNDNEXT));
  // The topmost-aware placing of top-level windows leaves a mixed pair as it was.
  PlaceWindowBehind(topmost, other);
  EXPECT_TRUE(Above(topmost, other));
  DestroyWindow(normal);
  DestroyWindow(other);
  DestroyWindow(topmost);
}

TEST(EditorWindows, DigitKeysSelectTheListedWindowsButNotTheEndItem) {
  HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (const WCHAR* item : {L"a", L"b", L"c", L""}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  InstallDigitSelect(list);
  struct Case {
    WCHAR key;
    LRESULT selected;
  } cases[] = {{L'1', 0}, {L'3', 2}, {L'4', 2}, {L'0', 2}, {L'2', 1}};
  for (const Case& c : cases) {
    SendMessageW(list, WM_CHAR, c.key, 0);
    EXPECT_EQ(c.selected, SendMessageW(list, LB_GETCURSEL, 0, 0)) << static_cast<char>(c.key);
  }
  DestroyWindow(list);
}
