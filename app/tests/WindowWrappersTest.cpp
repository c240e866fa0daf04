#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "shell/AppShell.h"
#include "platform/Messages.h"
#include "shell/WindowWrappers.h"
#include "app/tests/LocalInstance.h"

namespace {

HWND MakeWindow(const WCHAR* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr) {
  return CreateWindowExW(0, L"STATIC", title, style, 100, 100, 300, 200, parent, nullptr, nullptr, nullptr);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// With grep results going to standard output no window may show, move or take the focus.
TEST(WindowWrappers, GrepToStandardOutputLeavesWindowsAlone) {
  HWND window = MakeWindow(L"quiet");
  HWND other = MakeWindow(L"other");
  ShowWindow(other, SW_SHOW);
  SetFocus(other);
  Pump();
  RECT before;
  GetWindowRect(window, &before);

  g_fStdoutGrep = 1;
  EXPECT_TRUE(AppShowWindow(window, SW_SHOW));
  EXPECT_TRUE(AppSetWindowPos(window, nullptr, 10, 10, 50, 50, SWP_NOZORDER));
  EXPECT_TRUE(AppSetForegroundWindow(window));
  EXPECT_EQ(AppSetFocus(window), nullptr);
  Pump();
  g_fStdoutGrep = 0;
  EXPECT_FALSE(IsWindowVisible(window));
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(GetFocus(), other);

  // The same calls act outside that mode.
  AppShowWindow(window, SW_SHOW);
  AppSetWindowPos(window, nullptr, 10, 10, 50, 50, SWP_NOZORDER);
  AppSetFocus(window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), window);
  GetWindowRect(window, &after);
  EXPECT_EQ(after.left, 10);
  DestroyWindow(window);
  DestroyWindow(other);
}

// A frame inside a common frame, its group slot in a shared view of our own.
struct TabFixture : ::testing::Test {
  LocalInstance instance{LocalInstance::kAppObject};
  std::vector<uint8_t> view = std::vector<uint8_t>(SHAREMEM_SIZE);
  HWND common = nullptr, frame = nullptr, sibling = nullptr;
  void SetUp() override {
    common = MakeWindow(L"common frame");
    frame = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, common, nullptr, nullptr, nullptr);
    sibling = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 100, common, nullptr, nullptr, nullptr);
    ShowWindow(common, SW_SHOW);
    instance->hwndFrame = frame;
    instance->hwndTop = common;
    instance->nTabGroup = 5;
    instance->config.live.fields.env.TabEdit = 1;
    instance->shared.link.view = reinterpret_cast<TarnwickShareMem2ex*>(view.data());
  }
  void TearDown() override {
    instance->shared.link.view = nullptr;
    DestroyWindow(common);
  }
  void Front(HWND window) {
    uint64_t value = reinterpret_cast<uintptr_t>(window);
    memcpy(&instance->shared.link.view->tabGroups[5].frontWindow, &value, sizeof value);
  }
};

TEST_F(TabFixture, OnlyTheVisibleTabAnswersForFocusAndActivation) {
  SetForegroundWindow(common);
  SetFocus(frame);
  Pump();
  ASSERT_EQ(GetFocus(), frame);
  EXPECT_TRUE(IsTabbedWindow(instance.get()));

  Front(sibling);  // another tab is the visible one: even holding the focus, this one is not asked
  EXPECT_FALSE(IsActiveTab(instance.get()));
  EXPECT_EQ(GetFocusIfActiveTab(instance.get()), nullptr);
  EXPECT_EQ(GetActiveWindowIfActiveTab(instance.get()), nullptr);

  Front(frame);
  EXPECT_EQ(GetFocusIfActiveTab(instance.get()), frame);
  EXPECT_EQ(GetActiveWindowIfActiveTab(instance.get()), GetActiveWindow());

  // Outside tab mode, and for a frame that is its own top-level window, the plain answers hold.
  Front(sibling);
  instance->config.live.fields.env.TabEdit = 0;
  EXPECT_FALSE(IsTabbedWindow(instance.get()));
  EXPECT_EQ(GetFocusIfActiveTab(instance.get()), frame);
  instance->config.live.fields.env.TabEdit = 1;
  instance->hwndTop = frame;
  EXPECT_FALSE(IsTabbedWindow(instance.get()));
  // A group number outside the table reads as no group.
  instance->hwndTop = common;
  instance->nTabGroup = 64;
  EXPECT_TRUE(IsActiveTab(instance.get()));
}

EditorInstance* g_shownTab = nullptr;
void RecordShownTab(EditorInstance* instance) { g_shownTab = instance; }

TEST_F(TabFixture, FocusRepairShowsTheMacrosTabAndRestoresItsWindows) {
  g_pfnShowAsActiveTab = RecordShownTab;
  g_shownTab = nullptr;
  Front(sibling);
  instance->macroRun.modal = 1;
  instance->macroRun.focusWindow = frame;
  SetFocus(sibling);
  RepairTabFocus(instance.get());
  EXPECT_EQ(g_shownTab, instance.get());
  EXPECT_EQ(GetFocus(), frame);

  // A closing window repairs nothing.
  g_shownTab = nullptr;
  instance->fClosing = 1;
  RepairTabFocus(instance.get());
  EXPECT_EQ(g_shownTab, nullptr);
  instance->fClosing = 0;

  // Without a macro: only while a modal dialog of this process disables the common frame.
  instance->macroRun.modal = 0;
  RepairTabFocus(instance.get());
  EXPECT_EQ(g_shownTab, nullptr);
  HWND dialog = CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, common, nullptr,
                                nullptr, nullptr);
  EnableWindow(common, FALSE);
  SetForegroundWindow(dialog);
  Pump();
  RepairTabFocus(instance.get());
  EXPECT_EQ(g_shownTab, instance.get());
  EnableWindow(common, TRUE);
  DestroyWindow(dialog);
  g_pfnShowAsActiveTab = nullptr;
}

TEST(WindowWrappers, CapsLockWithoutAScanCodeUses58) {
  EXPECT_EQ(KeyEventScanCode(VK_CAPITAL, 0), CAPS_LOCK_SCAN_CODE);
  EXPECT_EQ(KeyEventScanCode(VK_CAPITAL, 0x3A), 0x3Au);
  EXPECT_EQ(KeyEventScanCode('A', 0), 0u);
  EXPECT_EQ(KeyEventScanCode('A', 0x1E), 0x1Eu);
}

struct KeyLog {
  static std::vector<KBDLLHOOKSTRUCT> events;
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    auto* k = reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && k->vkCode == VK_F24) {
      events.push_back(*k);
      return 1;  // the key goes no further
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
};
std::vector<KBDLLHOOKSTRUCT> KeyLog::events;

TEST(WindowWrappers, SynthesisedKeysArePressedAndReleased) {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyLog::Hook, GetModuleHandleW(nullptr), 0);
  if (!hook) GTEST_SKIP() << "no low-level keyboard hook";
  KeyLog::events.clear();
  SendKeyEvent(VK_F24, 0);
  SendKeyEvent(VK_F24, 1);
  for (int i = 0; i < 50 && KeyLog::events.size() < 3; ++i) {
    Pump();
    Sleep(10);
  }
  UnhookWindowsHookEx(hook);
  ASSERT_EQ(KeyLog::events.size(), 3u);
  UINT scan = MapVirtualKeyW(VK_F24, MAPVK_VK_TO_VSC);
  EXPECT_EQ(KeyLog::events[0].scanCode, scan);
  EXPECT_FALSE(KeyLog::events[0].flags & LLKHF_UP);
  EXPECT_TRUE(KeyLog::events[1].flags & LLKHF_UP);
  EXPECT_TRUE(KeyLog::events[2].flags & LLKHF_UP);  // release only
}

TEST(WindowWrappers, KeysReadAsUpWhileAMacroRuns) {
  LocalInstance instance(LocalInstance::kAppObject);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  EXPECT_TRUE(IsKeyDown(instance.get(), VK_SHIFT));
  instance->macroRun.running = 1;
  EXPECT_FALSE(IsKeyDown(instance.get(), VK_SHIFT));
  EXPECT_FALSE(IsKeyDownAsync(instance.get(), VK_SHIFT));
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  // The beep is skipped while the macro runs, the pending count is cleared anyway.
  instance->nPendingBeeps = 3;
  ErrorBeep(instance.get());
  EXPECT_EQ(instance->nPendingBeeps, 0);
}

TEST(WindowWrappers, DiscardingKeysKeepsOtherMessagesAndTheQuit) {
  HWND window = MakeWindow(L"keys");
  PostMessageW(window, WM_KEYDOWN, 'A', 0);
  PostMessageW(window, WM_USER + 5, 0, 0);
  PostMessageW(window, WM_CHAR, 'a', 0);
  PostMessageW(window, WM_KEYUP, 'A', 0);
  PostQuitMessage(7);
  DiscardKeyMessages();
  std::vector<UINT> left;
  MSG msg;
  while (left.size() < 10 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    left.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 7u);
      break;
    }
  }
  EXPECT_EQ(left, (std::vector<UINT>{WM_USER + 5, WM_QUIT}));
  DestroyWindow(window);
}

// Two windows share the overwrite mode unless "InputMode" gives each its own.
TEST(WindowWrappers, OverwriteModeSharedThroughTheHelperBlock) {
  std::vector<uint8_t> block(HELPERMEM_SIZE);
  LocalInstance a(LocalInstance::kAppObject), b(LocalInstance::kAppObject);
  for (EditorInstance* e : {a.get(), b.get()}) {
    e->shared.link.helper = reinterpret_cast<TarnwickSharedMem*>(block.data());
    e->shared.link.helperBytes = HELPERMEM_SIZE;
  }
  SetSharedModeValue(a.get(), 1);
  EXPECT_EQ(GetSharedModeValue(b.get()), 1);
  int32_t stored;
  memcpy(&stored, block.data() + 35420, sizeof stored);
  EXPECT_EQ(stored, 1);
  SetSharedModeValue(b.get(), 0);
  EXPECT_EQ(GetSharedModeValue(a.get()), 0);

  for (EditorInstance* e : {a.get(), b.get()}) e->config.live.fields.env.InputMode = 1;
  SetSharedModeValue(a.get(), 1);
  EXPECT_EQ(GetSharedModeValue(a.get()), 1);
  EXPECT_EQ(GetSharedModeValue(b.get()), 0);
  memcpy(&stored, block.data() + 35420, sizeof stored);
  EXPECT_EQ(stored, 0);

  // A block too short to hold the value is neither read nor written.
  for (EditorInstance* e : {a.get(), b.get()}) {
    e->config.live.fields.env.InputMode = 0;
    e->shared.link.helperBytes = 35420;
  }
  memset(block.data() + 35420, 0x7F, 4);
  EXPECT_EQ(GetSharedModeValue(a.get()), 0);
  SetSharedModeValue(a.get(), 1);
  EXPECT_EQ(block[35420], 0x7F);
  for (EditorInstance* e : {a.get(), b.get()}) {
    e->shared.link.helper = nullptr;
  }
}

TEST(WindowWrappers, TimerSlotsBindObjectsToFrameTimers) {
  LocalInstance instance(LocalInstance::kAppObject);
  HWND frame = MakeWindow(L"timers");
  instance->hwndFrame = frame;
  int objects[9];
  EXPECT_NE(StartWindowTimer(instance.get(), &objects[0], 10, 11), 0u);
  EXPECT_NE(StartWindowTimer(instance.get(), &objects[1], 10000, 12), 0u);
  EXPECT_NE(StartWindowTimer(instance.get(), &objects[0], 10000, 13), 0u);  // restarts in the first free slot
  EXPECT_EQ(instance->timerObjects[0], &objects[0]);
  EXPECT_EQ(instance->timerValues[0], 13);
  EXPECT_EQ(instance->timerObjects[1], &objects[1]);
  EXPECT_EQ(instance->timerObjects[2], nullptr);
  for (int i = 2; i < 8; ++i) EXPECT_NE(StartWindowTimer(instance.get(), &objects[i], 10000, 0), 0u);
  EXPECT_EQ(StartWindowTimer(instance.get(), &objects[8], 10000, 0), 0u);  // all eight taken
  StopWindowTimer(instance.get(), &objects[1]);
  EXPECT_EQ(instance->timerObjects[1], nullptr);
  EXPECT_NE(StartWindowTimer(instance.get(), &objects[8], 20, 0), 0u);
  EXPECT_EQ(instance->timerObjects[1], &objects[8]);
  // The frame's timer 200 + slot fires for it.
  MSG msg;
  DWORD start = GetTickCount();
  bool fired = false;
  while (!fired && GetTickCount() - start < 2000) {
    if (PeekMessageW(&msg, frame, WM_TIMER, WM_TIMER, PM_REMOVE)) fired = msg.wParam == WINDOW_TIMER_FIRST + 1;
    else Sleep(5);
  }
  EXPECT_TRUE(fired);
  for (int& o : objects) StopWindowTimer(instance.get(), &o);
  DestroyWindow(frame);
}

TEST(WindowWrappers, WaitForegroundGivesUpAfterThreeChecks) {
  HWND shown = MakeWindow(L"front");
  HWND hidden = MakeWindow(L"back");
  ShowWindow(shown, SW_SHOW);
  SetForegroundWindow(shown);
  Pump();
  EXPECT_TRUE(WaitForeground(GetForegroundWindow()));
  DWORD start = GetTickCount();
  EXPECT_FALSE(WaitForeground(hidden));
  EXPECT_LT(GetTickCount() - start, 1000u);
  DestroyWindow(shown);
  DestroyWindow(hidden);
}

}  // namespace
