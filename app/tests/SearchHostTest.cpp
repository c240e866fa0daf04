// The search host the window fills, over an instance linked to blocks of its own: which
// windows a search linked to the next editor goes on in when the editor runs in tab mode,
// and that the linked replace all's topmost notice reaches this window's own frame too.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "window/WindowParts.h"
#include "app/tests/LocalInstance.h"
#include "platform/Messages.h"
#include "search/SearchHost.h"
#include "search/SearchState.h"

namespace {

// Frames of the editor's class; nothing but their class and life is looked at.
struct EditorFrames {
  std::vector<HWND> windows;
  explicit EditorFrames(int n) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Tarnwick32Class";
    // The editor's own class may stand from an earlier test: these frames take its name
    // for their lifetime only.
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    RegisterClassW(&wc);
    for (int i = 0; i < n; ++i)
      windows.push_back(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        wc.hInstance, nullptr));
  }
  ~EditorFrames() {
    for (HWND w : windows) DestroyWindow(w);
    UnregisterClassW(L"Tarnwick32Class", GetModuleHandleW(nullptr));
  }
  static inline std::vector<UINT> seen;
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WMX_TOPMOST_SUSPEND) seen.push_back(static_cast<UINT>(wp));
    return DefWindowProcW(w, m, wp, lp);
  }
};

// Puts the windows in the group, leftmost tab first (the block keeps the leftmost last).
void SetGroup(TarnwickShareMem2ex* view, int group, const std::vector<HWND>& leftToRight) {
  TAB_GROUP& g = view->tabGroups[group];
  g.windowCount = static_cast<int32_t>(leftToRight.size());
  for (size_t i = 0; i < leftToRight.size(); ++i)
    g.order[leftToRight.size() - 1 - i] = reinterpret_cast<uintptr_t>(leftToRight[i]);
}

TEST(SearchHostFill, TabModeListsTheGroupFromTheLeftAndFindsTheNeighbourGroups) {
  EditorFrames frames(5);
  const std::vector<HWND>& w = frames.windows;
  LocalInstance local;
  EditorInstance* instance = local.get();
  instance->config.live.fields.env.TabEdit = 1;
  instance->nTabGroup = 7;
  instance->hwndFrame = w[1];
  SetGroup(local.view(), 7, {w[0], w[1], w[2]});
  SetGroup(local.view(), 12, {w[3]});
  SetGroup(local.view(), 2, {w[4]});
  SEARCH_STATE* state = WindowSearch(instance);
  ASSERT_NE(state, nullptr);
  SearchHost* host = instance->searchHost;

  ASSERT_NE(host->tabMode, nullptr);
  EXPECT_EQ(host->tabMode(host), 1);
  HWND listed[8];
  int self = -2;
  ASSERT_EQ(host->listWindows(host, 1, listed, 8, &self), 3);
  EXPECT_EQ(listed[0], w[0]);
  EXPECT_EQ(listed[2], w[2]);
  EXPECT_EQ(self, 1);
  // The next group holding a window is 12, the previous one 2.
  EXPECT_EQ(host->neighbourGroupWindow(host, 1), w[3]);
  EXPECT_EQ(host->neighbourGroupWindow(host, 0), w[4]);

  // A closed window drops out of its group's list; with no other group there is no neighbour.
  DestroyWindow(w[3]);
  DestroyWindow(w[4]);
  EXPECT_EQ(host->neighbourGroupWindow(host, 1), nullptr);
  EXPECT_EQ(host->neighbourGroupWindow(host, 0), nullptr);

  // Outside tab mode the group is not asked.
  instance->config.live.fields.env.TabEdit = 0;
  WindowSearch(instance);
  EXPECT_EQ(host->tabMode(host), 0);
  FreeWindowParts(instance);
}

TEST(SearchHostFill, TheTopmostNoticeOfALinkedReplaceAllReachesThisFrameToo) {
  EditorFrames frames(1);
  LocalInstance local;
  EditorInstance* instance = local.get();
  instance->hwndFrame = frames.windows[0];
  ASSERT_NE(WindowSearch(instance), nullptr);
  SearchHost* host = instance->searchHost;
  ASSERT_NE(host->broadcast, nullptr);
  EditorFrames::seen.clear();
  host->broadcast(host, WMX_TOPMOST_SUSPEND, 1, 0);
  host->broadcast(host, WMX_TOPMOST_SUSPEND, 0, 0);
  EXPECT_EQ(EditorFrames::seen, (std::vector<UINT>{1, 0}));
  FreeWindowParts(instance);
}

}  // namespace
