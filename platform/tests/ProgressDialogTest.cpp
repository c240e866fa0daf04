// The progress box of long operations: its counter line, when it shows, what it lets
// through to the editor meanwhile, and its Cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ProgressDialog.h"

namespace {

DWORD g_now = 0;
DWORD FakeTick() { return g_now; }

TEST(ProgressDialog, CounterLine) {
  struct Case {
    int32_t total, shown;
    const char* text;
  } cases[] = {{0, 0, ""}, {0, 7, " 7"}, {200, 50, " 25%, 50/200"}, {3, 3, " 100%, 3/3"},
               {2000000000, 1500000000, " 75%, 1500000000/2000000000"}};
  for (const Case& c : cases) {
    ProgressDialog p = {};
    p.total = c.total;
    p.shown = c.shown;
    char text[64];
    ProgressFormatText(&p, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.total << " " << c.shown;
  }
}

// The editor's window while the operation runs: what reaches it.
struct Owner {
  HWND window = nullptr;
  static inline std::vector<UINT> seen;
  Owner() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_LBUTTONDOWN || m == WM_COMMAND || m == WM_KEYDOWN || m == WM_USER + 7) seen.push_back(m);
      return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwProgressOwner";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             wc.hInstance, nullptr);
    seen.clear();
  }
  ~Owner() { DestroyWindow(window); }
};

TEST(ProgressDialog, ShowsOnlyAfterASecondDropsInputAndCancels) {
  Owner owner;
  ProgressDialog p = {};
  p.tick = FakeTick;
  p.module = GetModuleHandleW(nullptr);
  g_now = 5000;
  ProgressBind(&p, owner.window);
  ProgressInit(&p, 0, 0, 0);
  ProgressSetText(&p, "Marking...");
  ProgressEnableCancel(&p, 1);
  // Within the first second nothing shows, however far the count goes.
  for (uint32_t i = 1; i <= 1000; ++i) ProgressStep(&p, i);
  EXPECT_EQ(p.window, nullptr);
  EXPECT_EQ(ProgressGetPosition(&p), 1000);

  g_now += 1001;
  ProgressStep(&p, 1200);
  ASSERT_NE(p.window, nullptr);
  EXPECT_FALSE(IsWindowEnabled(owner.window)) << "the editor is disabled while the box stands";
  WCHAR caption[64] = L"";
  GetDlgItemTextW(p.window, IDC_PROGRESS_CAPTION, caption, 64);
  EXPECT_STREQ(caption, L"Marking...");
  HWND cancel = GetDlgItem(p.window, IDC_PROGRESS_CANCEL);
  EXPECT_TRUE(IsWindowVisible(cancel) && IsWindowEnabled(cancel));

  // Clicks, keys and commands for the editor are dropped; its other messages still come.
  PostMessageW(owner.window, WM_LBUTTONDOWN, 0, 0);
  PostMessageW(owner.window, WM_COMMAND, 3, 0);
  PostMessageW(owner.window, WM_KEYDOWN, 'A', 0);
  PostMessageW(owner.window, WM_USER + 7, 0, 0);
  for (uint32_t i = 1201; i <= 1210; ++i) ProgressStep(&p, i);
  EXPECT_EQ(Owner::seen, (std::vector<UINT>{WM_USER + 7}));

  // The counter refreshes once another second has passed.
  g_now += 1001;
  ProgressStep(&p, 1400);
  WCHAR counter[64] = L"";
  GetDlgItemTextW(p.window, IDC_PROGRESS_COUNTER, counter, 64);
  EXPECT_STREQ(counter, L" 1400");

  SendMessageW(p.window, WM_COMMAND, MAKEWPARAM(IDC_PROGRESS_CANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  EXPECT_EQ(p.cancelled, 1);
  ProgressClose(&p);
  EXPECT_EQ(p.window, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner.window));
}

TEST(ProgressDialog, CancelStaysHiddenUnlessOffered) {
  Owner owner;
  ProgressDialog p = {};
  p.tick = FakeTick;
  p.module = GetModuleHandleW(nullptr);
  g_now = 100;
  ProgressInit(ProgressBind(&p, owner.window), 0, 10, 0);
  g_now += 2000;
  ProgressStep(&p, 101);
  ASSERT_NE(p.window, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(p.window, IDC_PROGRESS_CANCEL)));
  ProgressClose(&p);
  // A close without a box does nothing.
  ProgressClose(&p);
  EXPECT_TRUE(IsWindowEnabled(owner.window));
}

}  // namespace
