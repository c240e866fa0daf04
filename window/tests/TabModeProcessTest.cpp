// Tab mode with real processes: a resident process and three editors. Switched on, one
// common frame of the resident process holds the three editors' frames; the tabs switch
// by command and by a click on the tab bar; a closed tab leaves the others; a separated
// tab gets a frame of its own; switched off, each editor has a top-level frame again.
// Exit all over the tabs of a frame closes them in the list's order and asks about the
// modified one. The output pane goes with the front tab; a floating outline pane follows
// its window into the common frame. Windows are read back by their parents, owners, places
// and the shared block; where the system shows what a child of another process draws, each
// tab's text is checked on the screen as well.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "shell/SharedMemLink.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/RegistryTable.h"
#include "platform/tests/Boxes.h"
#include "shell/TabGroups.h"
#include "window/tests/OtherProcessScreen.h"
#include "window/tests/RunningEditor.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kSwitchWaitMs = 40000;  // each window's new frame costs Wine about 2 s here
constexpr DWORD kWaitMs = 20000;
constexpr uint32_t kTabWidth = 80;
// Tab mode bit 0; fixed tab width 80 (bits 16-23); scrolling rather than auto-sized tabs
// (bit 11); no mini close button (bit 4).
constexpr uint32_t kTabEditBits = (kTabWidth << 16) | (1u << 11) | (1u << 4);


// No window switch holds the editors' switch lock now.
bool SwitchLockFree() {
  HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, L"TarnwickActiveChange");
  if (!lock) return true;
  const DWORD got = WaitForSingleObject(lock, 0);
  const bool free = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
  if (free) ReleaseMutex(lock);
  CloseHandle(lock);
  return free;
}

DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

bool IsFrameClass(HWND w) {
  WCHAR name[32];
  return GetClassNameW(w, name, 32) && wcscmp(name, L"Tarnwick32Class") == 0;
}

std::vector<HWND> TopFrames(DWORD pid, bool visibleOnly) {
  std::vector<HWND> out;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsFrameClass(w) && ProcessOf(w) == pid && (!visibleOnly || IsWindowVisible(w))) out.push_back(w);
  return out;
}

std::vector<HWND> ChildFrames(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsFrameClass(c)) out.push_back(c);
  return out;
}

HWND ChildOf(HWND parent, const WCHAR* cls) { return FindWindowExW(parent, nullptr, cls, nullptr); }

class TabModeProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }

  void SetUp() override {
    // The first process takes the common-frame setting into the shared block for all.
    WriteSettings(0, commonFrames_);
    ASSERT_TRUE(resident_.Start(L"/&"));
    ASSERT_TRUE(WaitFor([&] { return !TopFrames(resident_.pi.dwProcessId, false).empty(); }, kWaitMs));
    ASSERT_TRUE(AttachSharedMemoryView(&link_));
  }
  void TearDown() override {
    for (Editor& e : editors_) e.Wait(0);
    editors_.clear();
    if (link_.view) UnmapViewOfFile(link_.view);
    if (link_.mapping) CloseHandle(link_.mapping);
    WriteSettings(0);
  }

  // Tab mode on or off; common frames, or each tab a top-level frame of its own.
  void WriteSettings(uint32_t tabMode, bool commonFrames = true) {
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "TabEdit", tabMode ? (kTabEditBits | 1) : kTabEditBits);
    WriteSettingDword(env, "TabEditCommFrame", commonFrames ? 0 : 1);
    CloseSettingsKey(env);
  }

  void StartEditors(int n) {
    editors_.resize(static_cast<size_t>(n));
    for (Editor& e : editors_) {
      ASSERT_TRUE(e.Start(L"/;"));  // no hang check: the resident window would be asked
      // The next start waits for this window: starts one after another keep their order.
      ASSERT_TRUE(WaitFor([&] { return FrameOf(e) != nullptr; }, kWaitMs));
    }
  }
  DWORD Pid(size_t i) { return editors_[i].pi.dwProcessId; }
  // The editor's frame: its top-level frame, or its child frame in a common frame.
  HWND FrameOf(Editor& e) {
    const DWORD pid = e.pi.dwProcessId;
    for (HWND top : TopFrames(pid, true)) return top;
    for (HWND common : TopFrames(resident_.pi.dwProcessId, true))
      for (HWND c : ChildFrames(common))
        if (ProcessOf(c) == pid) return c;
    return nullptr;
  }
  // The visible common frames of the resident process.
  std::vector<HWND> CommonFrames() { return TopFrames(resident_.pi.dwProcessId, true); }
  bool Alive(size_t i) { return editors_[i].Wait(0) == STILL_ACTIVE; }
  const TAB_GROUP& Group(int n) { return link_.view->tabGroups[n]; }
  int GroupOf(HWND frame) {
    for (int g = 0; g < TAB_GROUP_COUNT; ++g)
      for (int e = 0; e < Group(g).windowCount && e < TAB_GROUP_WINDOWS; ++e)
        if (Group(g).order[e] == reinterpret_cast<uintptr_t>(frame)) return g;
    return -1;
  }
  HWND Front(int g) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(Group(g).frontWindow)); }
  // The one common frame that holds frames of every listed editor.
  HWND FrameHolding(std::vector<size_t> which) {
    for (HWND common : CommonFrames()) {
      std::vector<HWND> children = ChildFrames(common);
      if (children.size() != which.size()) continue;
      size_t matched = 0;
      for (size_t i : which)
        for (HWND c : children)
          if (ProcessOf(c) == Pid(i)) ++matched;
      if (matched == which.size()) return common;
    }
    return nullptr;
  }
  // The group lists exactly the frame's children, each with its tab bar: every window has
  // finished its switch.
  bool GroupIsFrame(int g, HWND common) {
    std::vector<HWND> children = ChildFrames(common);
    if (Group(g).windowCount != static_cast<int>(children.size())) return false;
    for (int e = 0; e < Group(g).windowCount; ++e) {
      HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(Group(g).order[e]));
      if (GetParent(w) != common || !ChildOf(w, L"TW32TABEDIT")) return false;
    }
    return true;
  }
  // Only the front window of the frame shows, filling the frame's client area.
  void ExpectOnlyFrontShows(HWND common, HWND front, int line) {
    SCOPED_TRACE(line);
    POINT origin = {0, 0};
    ClientToScreen(common, &origin);
    RECT client;
    GetClientRect(common, &client);
    int shown = 0;
    for (HWND c : ChildFrames(common)) {
      EXPECT_EQ(common, GetParent(c));
      if (!IsWindowVisible(c)) continue;
      ++shown;
      EXPECT_EQ(front, c);
      RECT r;
      GetWindowRect(c, &r);
      EXPECT_EQ(origin.x, r.left);
      EXPECT_EQ(origin.y, r.top);
      EXPECT_EQ(client.right, r.right - r.left);
      EXPECT_EQ(client.bottom, r.bottom - r.top);
    }
    EXPECT_EQ(1, shown) << "frame shown " << IsWindowVisible(common) << ", front " << front;
  }
  void Command(HWND frame, WPARAM command) { PostMessageW(frame, WM_COMMAND, command, 0); }
  // The shown frame, in any common frame, whose title holds the name.
  HWND FrameTitled(const char* name) {
    for (HWND common : CommonFrames())
      for (HWND c : ChildFrames(common)) {
        char title[400] = "";
        GetWindowTextA(c, title, sizeof title);
        if (strstr(title, name)) return c;
      }
    return nullptr;
  }
  // One start with two files under "a new group for each window" and the separate-tab
  // bits `separate`: the tab groups the first and the second file's windows end in.
  void GroupsOfOneStart(uint32_t separate, int* first, int* second) {
    *first = *second = -2;
    constexpr uint32_t kAlwaysNewGroup = 2u << 13;
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "TabEdit", kTabEditBits | kAlwaysNewGroup | 1);
    WriteSettingDword(env, "TabEditEx2", separate);
    CloseSettingsKey(env);
    const std::wstring a = WriteTempFile(L"tw_group_first.txt", "first\r\n");
    const std::wstring b = WriteTempFile(L"tw_group_second.txt", "second\r\n");
    editors_.resize(1);
    ASSERT_TRUE(editors_[0].Start(L"\"" + a + L"\" \"" + b + L"\""));
    HWND one = nullptr, two = nullptr;
    const bool both = WaitFor(
        [&] {
          one = FrameTitled("tw_group_first");
          two = FrameTitled("tw_group_second");
          return one && two && GroupOf(one) >= 0 && GroupOf(two) >= 0;
        },
        kSwitchWaitMs);
    if (one) *first = GroupOf(one);
    if (two) *second = GroupOf(two);
    // What the start shows when its windows did not come (a box, and what it says).
    std::string shown = BoxesShownBy(editors_[0].pi.dwProcessId);
    if (StandingBoxOf(editors_[0].pi.dwProcessId))
      shown += " saying " + WaitForBoxOf(editors_[0].pi.dwProcessId, {}, 0).Text();
    if (two) CloseEditorFrame(two);
    if (one) PostMessageW(one, WM_CLOSE, 0, 0);
    EXPECT_EQ(editors_[0].Wait(kWaitMs), 0u);
    HKEY reset = OpenSettingsKey("Env", 1);
    WriteSettingDword(reset, "TabEditEx2", 0);
    CloseSettingsKey(reset);
    DeleteFileW(a.c_str());
    DeleteFileW(b.c_str());
    ASSERT_TRUE(both) << "the two files' windows: " << one << " in group " << *first << ", " << two << " in group "
                      << *second << ";" << shown << "; the resident process "
                      << (resident_.Wait(0) == STILL_ACTIVE ? "runs" : "ended");
  }
  // A resident process started anew, with the test's view of the shared block taken again.
  // The one the case began with was started without the resident setting: it ends on its
  // own once its last tab has gone, a little after its editors (on some systems), and a
  // start meeting the block the test still holds with no editor window is refused.
  void FreshResident() {
    if (link_.view) UnmapViewOfFile(link_.view);
    if (link_.mapping) CloseHandle(link_.mapping);
    link_ = {};
    for (HWND w : TopFrames(resident_.pi.dwProcessId, false)) PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_NE(resident_.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "the resident process did not end";
    CloseHandle(resident_.pi.hProcess);
    CloseHandle(resident_.pi.hThread);
    resident_.pi = {};
    ASSERT_TRUE(resident_.Start(L"/&"));
    ASSERT_TRUE(WaitFor([&] { return !TopFrames(resident_.pi.dwProcessId, false).empty(); }, kWaitMs));
    ASSERT_TRUE(AttachSharedMemoryView(&link_));
  }
  // The window fills the upper (0) or lower (1) half of its monitor's work area, as
  // "Window vertical" places two windows (an odd height gives the lower one row more).
  static bool InHalf(HWND w, int index) {
    MONITORINFO monitor = {sizeof monitor};
    if (!w || !GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
    const RECT& work = monitor.rcWork;
    const int half = (work.bottom - work.top) / 2;
    RECT r = {};
    GetWindowRect(w, &r);
    return r.left == work.left && r.right == work.right && r.top == work.top + index * half &&
           abs(r.bottom - r.top - half) <= 1;
  }
  // Where the windows stand, and the work area, for a failure's message.
  static std::string Places(std::initializer_list<HWND> windows) {
    auto text = [](const RECT& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom);
    };
    std::string out;
    for (HWND w : windows) {
      RECT r = {};
      GetWindowRect(w, &r);
      out += text(r) + (IsIconic(w) ? " minimised" : IsZoomed(w) ? " maximised" : "") + ", ";
    }
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfoW(MonitorFromWindow(*windows.begin(), MONITOR_DEFAULTTONEAREST), &monitor);
    return out + "the work area " + text(monitor.rcWork);
  }
  void Click(POINT p) {
    SetCursorPos(p.x, p.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
  }

  bool commonFrames_ = true;
  Editor resident_;
  std::vector<Editor> editors_;
  SharedMemLink link_ = {};
};

}  // namespace

TEST_F(TabModeProcess, OneFrameHoldsTheTabsThatSwitchCloseSeparateAndLeave) {
  StartEditors(3);
  HWND a = FrameOf(editors_[0]);
  ASSERT_FALSE(GetParent(a));
  WriteSettings(1);
  Command(a, CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1, 2})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  // The window where tab mode was switched on is the front tab; the group names its frame.
  HWND front = Front(0);
  EXPECT_EQ(Pid(0), ProcessOf(front));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(common), Group(0).commonFrame);
  ExpectOnlyFrontShows(common, front, __LINE__);
  HWND bar = ChildOf(ChildOf(front, L"TW32TABEDIT"), L"SysTabControl32");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) == 3; }, kWaitMs));

  // Next tab: the tab right of the front one (the order list keeps the rightmost first).
  auto tabAt = [&](int index) {  // tab bar index from the left
    const TAB_GROUP& g = Group(0);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(g.order[g.windowCount - 1 - index]));
  };
  int frontIndex = -1;
  for (int i = 0; i < 3; ++i)
    if (tabAt(i) == front) frontIndex = i;
  ASSERT_GE(frontIndex, 0);
  HWND right = tabAt((frontIndex + 1) % 3);
  Command(front, CMD_NEXT_TAB);
  ASSERT_TRUE(WaitFor([&] { return Front(0) == right && IsWindowVisible(right) && !IsWindowVisible(front); }, kWaitMs))
      << "front " << Front(0) << " (shown " << IsWindowVisible(Front(0)) << "), wanted " << right << ", was " << front;
  ExpectOnlyFrontShows(common, right, __LINE__);

  // A click on another tab of the bar shows that tab's window.
  front = right;
  bar = ChildOf(ChildOf(front, L"TW32TABEDIT"), L"SysTabControl32");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) == 3; }, kWaitMs));
  int target = 0;
  while (tabAt(target) == front) ++target;
  HWND clicked = tabAt(target);
  RECT barRect;
  GetWindowRect(bar, &barRect);
  Click(POINT{barRect.left + static_cast<LONG>(kTabWidth) * target + static_cast<LONG>(kTabWidth) / 2, barRect.top + 10});
  ASSERT_TRUE(WaitFor([&] { return Front(0) == clicked && IsWindowVisible(clicked); }, kWaitMs));
  ExpectOnlyFrontShows(common, clicked, __LINE__);

  // Closing the front tab leaves the other two in the frame, one of them in front.
  size_t closed = 0;
  while (Pid(closed) != ProcessOf(clicked)) ++closed;
  Command(clicked, CMD_EXIT);
  ASSERT_EQ(0u, editors_[closed].Wait(kWaitMs));
  std::vector<size_t> left;
  for (size_t i = 0; i < 3; ++i)
    if (i != closed) left.push_back(i);
  ASSERT_TRUE(WaitFor([&] { return FrameHolding(left) == common && Group(0).windowCount == 2 && IsWindowVisible(Front(0)); },
                      kWaitMs));
  ExpectOnlyFrontShows(common, Front(0), __LINE__);

  // Separated, the front tab gets a common frame of its own; the other stays in the first.
  HWND separated = Front(0);
  size_t stays = ProcessOf(separated) == Pid(left[0]) ? left[1] : left[0];
  size_t moves = stays == left[0] ? left[1] : left[0];
  Command(separated, CMD_SEPARATE_TAB_NO_DIALOG);
  HWND second = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (second = FrameHolding({moves})) != nullptr && FrameHolding({stays}) != nullptr && IsWindowVisible(separated) &&
           IsWindowVisible(ChildFrames(FrameHolding({stays}))[0]);
  }, kSwitchWaitMs));
  EXPECT_NE(second, FrameHolding({stays}));
  EXPECT_EQ(second, GetParent(separated));
  EXPECT_NE(GroupOf(separated), GroupOf(ChildFrames(FrameHolding({stays}))[0]));
  ExpectOnlyFrontShows(second, separated, __LINE__);
  ExpectOnlyFrontShows(FrameHolding({stays}), ChildFrames(FrameHolding({stays}))[0], __LINE__);

  // Tab mode off: each editor has a top-level frame of its own again, and no common frame is left.
  WriteSettings(0);
  Command(separated, CMD_TAB_MODE);
  ASSERT_TRUE(WaitFor([&] {
    return CommonFrames().empty() && TopFrames(Pid(stays), true).size() == 1 && TopFrames(Pid(moves), true).size() == 1;
  }, kSwitchWaitMs));
  for (size_t i : left) {
    HWND own = TopFrames(Pid(i), true)[0];
    EXPECT_EQ(nullptr, GetParent(own));
    EXPECT_NE(nullptr, ChildOf(own, L"TW32CLIENT"));
    EXPECT_EQ(nullptr, ChildOf(own, L"TW32TABEDIT"));
  }
}

// Window vertical with both tabs in one common frame: the tabs part into a frame each,
// and the two frames stand one above the other over the work area, the frame of the
// window given the command on top; All minimize then minimises both frames.
// The text of the tab at index of a tab bar of another process.
std::wstring TabTextOf(HWND bar, int index) {
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ProcessOf(bar));
  if (!process) return L"(no process)";
  std::wstring text = L"(unread)";
  constexpr int kUnits = 300;
  if (char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE))) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = reinterpret_cast<WCHAR*>(remote + 512);
    item.cchTextMax = kUnits;
    WCHAR got[kUnits] = L"";
    DWORD_PTR answer = 0;
    if (WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
        SendMessageTimeoutW(bar, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &answer) &&
        answer && ReadProcessMemory(process, remote + 512, got, sizeof got, nullptr)) {
      got[kUnits - 1] = 0;
      text = got;
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

// Full screen from a tab of a common frame: the common frame loses its caption and stands
// exactly on its monitor, its menu bar off the screen and the front tab filling it; the
// command again gives the caption and the menu bar back.
TEST_F(TabModeProcess, FullScreenPutsTheCommonFrameOnItsMonitorWithoutCaptionOrMenuBar) {
  StartEditors(2);
  WriteSettings(1);
  Command(FrameOf(editors_[0]), CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)) && SwitchLockFree(); },
                      kSwitchWaitMs));
  MONITORINFO info = {sizeof info};
  GetMonitorInfoW(MonitorFromWindow(common, MONITOR_DEFAULTTONEAREST), &info);
  const RECT monitor = info.rcMonitor;
  auto rectOf = [](HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
  };
  auto clientOrigin = [](HWND w) {
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    return origin;
  };
  auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," + std::to_string(r.bottom);
  };
  // The menu bar's first items as the screen shows them, just above the client area (the
  // common frame's own drawing, which every Wine shows).
  const POINT origin = clientOrigin(common);
  const RECT items = {origin.x + 2, origin.y - GetSystemMetrics(SM_CYMENU) + 2, origin.x + 120, origin.y - 2};
  Shot menu;
  ASSERT_TRUE(WaitFor([&] {
    menu = TakeScreen(items);
    return !menu.pixels.empty() && CountColour(menu, MostColour(menu)) < static_cast<long>(menu.pixels.size()) * 95 / 100;
  }, kWaitMs)) << "the band above the client area holds no menu item";
  ASSERT_TRUE(ShowsPicture(TakeScreen(monitor), menu));

  Command(Front(0), CMD_FULL_SCREEN);
  EXPECT_TRUE(WaitFor([&] {
    const RECT now = rectOf(common);
    return IsZoomed(common) && EqualRect(&now, &monitor);
  }, kWaitMs)) << "the common frame stands at " << text(rectOf(common)) << ", the monitor at " << text(monitor);
  EXPECT_NE(WS_CAPTION, GetWindowLongW(common, GWL_STYLE) & WS_CAPTION) << "the caption stayed";
  EXPECT_LE(clientOrigin(common).y, monitor.top) << "the caption or the menu bar takes room on the monitor";
  EXPECT_TRUE(WaitFor([&] { return !ShowsPicture(TakeScreen(monitor), menu); }, kWaitMs))
      << "the menu bar is on the screen";
  ExpectOnlyFrontShows(common, Front(0), __LINE__);

  Command(Front(0), CMD_FULL_SCREEN);
  EXPECT_TRUE(WaitFor([&] {
    return (GetWindowLongW(common, GWL_STYLE) & WS_CAPTION) == WS_CAPTION && clientOrigin(common).y > monitor.top;
  }, kWaitMs)) << "full screen stayed on: the common frame at " << text(rectOf(common));
  EXPECT_TRUE(WaitFor([&] { return ShowsPicture(TakeScreen(monitor), menu); }, kWaitMs))
      << "the menu bar did not come back";
}

// A macro's text for its window's tab (title with place 3, kept after the run) is what the
// tab shows on the bar, in place of the document's name; the other tab keeps its own.
TEST_F(TabModeProcess, AMacrosTabTitleShowsOnTheTabBar) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string macro = std::string(temp) + "tw_tab_title.mac";
  HANDLE f = CreateFileA(macro.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  const char body[] = "title \"Macro tab\", 3;\r\ntitle -1, 3;\r\n";
  DWORD written = 0;
  WriteFile(f, body, sizeof body - 1, &written, nullptr);
  CloseHandle(f);
  editors_.resize(2);
  ASSERT_TRUE(editors_[0].Start(L"/;"));
  ASSERT_TRUE(WaitFor([&] { return FrameOf(editors_[0]) != nullptr; }, kWaitMs));
  ASSERT_TRUE(editors_[1].Start(L"/; /x\"" + std::wstring(macro.begin(), macro.end()) + L"\""));
  ASSERT_TRUE(WaitFor([&] { return FrameOf(editors_[1]) != nullptr; }, kWaitMs));
  HWND a = FrameOf(editors_[0]);
  WriteSettings(1);
  Command(a, CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  HWND bar = nullptr;
  std::wstring texts;
  const bool shown = WaitFor([&] {
    bar = ChildOf(ChildOf(Front(0), L"TW32TABEDIT"), L"SysTabControl32");
    if (!bar || SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) != 2) return false;
    texts = TabTextOf(bar, 0) + L"|" + TabTextOf(bar, 1);
    return texts.find(L"Macro tab") != std::wstring::npos;
  }, kWaitMs);
  EXPECT_TRUE(shown) << "the tabs show: " << std::string(texts.begin(), texts.end());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L'|'), 1);
  EXPECT_NE(texts.substr(0, texts.find(L'|')), texts.substr(texts.find(L'|') + 1)) << "both tabs took the macro's text";
  for (Editor& e : editors_) {
    if (HWND frame = FrameOf(e)) Command(frame, CMD_EXIT);
    EXPECT_EQ(e.Wait(kWaitMs), 0u);
  }
  DeleteFileA(macro.c_str());
}

TEST_F(TabModeProcess, ArrangingOneFramePartsItsTabsIntoFramesOneAboveTheOther) {
  WriteSettings(1);
  StartEditors(2);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  HWND front = Front(0);
  const size_t own = ProcessOf(front) == Pid(0) ? 0 : 1;
  Command(front, CMD_WINDOW_VERTICAL);
  HWND first = nullptr, second = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    first = FrameHolding({own});
    second = FrameHolding({1 - own});
    return first && second && first != second && IsWindowVisible(first) && IsWindowVisible(second) &&
           InHalf(first, 0) && InHalf(second, 1);
  }, kSwitchWaitMs)) << "frames " << CommonFrames().size() << ", own " << first << ", other " << second;
  Command(front, CMD_MINIMIZE_ALL);
  EXPECT_TRUE(WaitFor([&] { return first && second && IsIconic(first) && IsIconic(second); }, kWaitMs))
      << "every frame minimised";
}

// A modified tab behind its group's front that is closed comes to the front to ask, so
// the question stands over the document it is about.
TEST_F(TabModeProcess, AModifiedTabBehindTheFrontComesForwardToAskAboutSaving) {
  WriteSettings(1);
  StartEditors(2);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  const std::vector<HWND> tabs = ChildFrames(common);
  ASSERT_EQ(2u, tabs.size());
  // The front tab is typed into, then the other one comes to the front.
  HWND behind = Front(0), other = tabs[0] == behind ? tabs[1] : tabs[0];
  PostMessageW(ChildOf(behind, L"TW32CLIENT"), WM_CHAR, 'x', 0);
  ASSERT_TRUE(WaitFor([&] {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(behind, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) && answer == 1;
  }, kWaitMs));
  PostMessageW(other, WMX_TABS_UPDATE, TABSUPD_SHOWACTIVE, 0);
  ASSERT_TRUE(WaitFor([&] { return Front(0) == other && IsWindowVisible(other) && !IsWindowVisible(behind); },
                      kSwitchWaitMs));
  size_t asking = 0;
  while (Pid(asking) != ProcessOf(behind)) ++asking;
  PostMessageW(behind, WM_CLOSE, 0, 0);
  HWND box = WaitForBoxOf(Pid(asking), {}, kSwitchWaitMs).window;
  ASSERT_NE(box, nullptr) << "the modified tab asked nothing";
  EXPECT_TRUE(WaitFor([&] { return Front(0) == behind && IsWindowVisible(behind); }, kWaitMs))
      << "the asking tab stays behind the front";
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(0u, editors_[asking].Wait(kWaitMs));
}

TEST_F(TabModeProcess, ExitAllOverTheTabsClosesThemInOrderAndAsksAboutTheModifiedOne) {
  WriteSettings(1);
  StartEditors(3);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1, 2})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common); }, kSwitchWaitMs));
  // The relay's order: the frame's tabs as they stand in it, from the first.
  std::vector<HWND> order = ChildFrames(common);
  ASSERT_EQ(3u, order.size());
  auto indexOf = [&](HWND w) {
    size_t i = 0;
    while (Pid(i) != ProcessOf(w)) ++i;
    return i;
  };
  HWND modified = order[1];
  PostMessageW(ChildOf(modified, L"TW32CLIENT"), WM_CHAR, 'x', 0);
  ASSERT_TRUE(WaitFor([&] {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(modified, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) && answer == 1;
  }, kWaitMs));

  Command(order[0], CMD_EXIT_ALL);
  // The first closes without a question; the modified one asks while the last still runs.
  const size_t asking = indexOf(modified), last = indexOf(order[2]);
  ASSERT_EQ(0u, editors_[indexOf(order[0])].Wait(kWaitMs));
  HWND box = WaitForBoxOf(Pid(asking), {}, kSwitchWaitMs).window;
  ASSERT_NE(box, nullptr) << "first closed, the modified one alive " << Alive(asking) << ", the last alive " << Alive(last);
  EXPECT_TRUE(Alive(asking));
  EXPECT_TRUE(Alive(last));
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(0u, editors_[asking].Wait(kWaitMs));
  EXPECT_EQ(0u, editors_[last].Wait(kWaitMs));
  EXPECT_TRUE(WaitFor([&] { return CommonFrames().empty(); }, kWaitMs));
}

class TopLevelTabs : public TabModeProcess {
 protected:
  void SetUp() override {
    commonFrames_ = false;
    TabModeProcess::SetUp();
  }
  // Tab mode switched on from a: the two windows form one group, a in front, b hidden
  // behind it, each with its tab bar.
  void GroupAsTabs(HWND a, HWND b) {
    WriteSettings(1, false);
    Command(a, CMD_TAB_MODE);
    ASSERT_TRUE(WaitFor([&] {
      return Group(0).windowCount == 2 && Front(0) == a && IsWindowVisible(a) && !IsWindowVisible(b) &&
             ChildOf(a, L"TW32TABEDIT") && ChildOf(b, L"TW32TABEDIT");
    }, kSwitchWaitMs)) << "windows " << Group(0).windowCount << ", front " << Front(0) << " (a " << a << "), shown "
                       << IsWindowVisible(a) << IsWindowVisible(b);
  }
};

TEST_F(TopLevelTabs, TakeTheFrontsPlaceAndComeBackAsWindows) {
  StartEditors(2);
  HWND a = FrameOf(editors_[0]), b = FrameOf(editors_[1]);
  SetWindowPos(a, nullptr, 40, 50, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(b, nullptr, 300, 200, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  // Without common frames every tab keeps its frame; the one behind the front is hidden.
  ASSERT_NO_FATAL_FAILURE(GroupAsTabs(a, b));
  EXPECT_TRUE(CommonFrames().empty());
  EXPECT_EQ(nullptr, GetParent(a));
  RECT front;
  GetWindowRect(a, &front);
  // The next tab takes the front window's place and size.
  Command(a, CMD_NEXT_TAB);
  ASSERT_TRUE(WaitFor([&] { return Front(0) == b && IsWindowVisible(b) && !IsWindowVisible(a); }, kWaitMs));
  RECT taken;
  GetWindowRect(b, &taken);
  EXPECT_EQ(front.left, taken.left);
  EXPECT_EQ(front.top, taken.top);
  EXPECT_EQ(front.right, taken.right);
  EXPECT_EQ(front.bottom, taken.bottom);
  // Tab mode off: both are windows of their own again, shown, without tab bars.
  WriteSettings(0, false);
  Command(b, CMD_TAB_MODE);
  ASSERT_TRUE(WaitFor([&] {
    return IsWindowVisible(a) && IsWindowVisible(b) && !ChildOf(a, L"TW32TABEDIT") && !ChildOf(b, L"TW32TABEDIT");
  }, kSwitchWaitMs));
}

// Always on top over a group of top-level tabs: the command tells the group's other tab
// (WMX_TOPMOST_CHANGED), which takes the front tab's state, so that the tab coming forward
// next stands where the front stood; switched off, it follows again. Under Wine the front
// tab itself does not become topmost here: its SetWindowPos(HWND_TOPMOST) succeeds and
// leaves WS_EX_TOPMOST clear once the frame holds the tab bar (whose tooltip window, owned
// by the frame, is topmost), while the same command sets it on the frame before tab mode.
// So what is checked is that the other tab is told and takes whatever the front has, and
// that a hidden tab made topmost from here drops to its front's state when told.
TEST_F(TopLevelTabs, AlwaysOnTopTellsTheGroupsOtherTab) {
  StartEditors(2);
  HWND a = FrameOf(editors_[0]), b = FrameOf(editors_[1]);
  ASSERT_NO_FATAL_FAILURE(GroupAsTabs(a, b));
  ASSERT_TRUE(WaitFor(SwitchLockFree, kWaitMs));
  TraceReader trace(editors_[1].pi.hProcess);
  ASSERT_TRUE(trace.Ready()) << "Vessa.exe exports no message trace";
  // How often b's frame has answered the message: the hidden tab takes little else, so
  // the ring keeps what came since the command.
  auto told = [&] {
    int n = 0;
    for (const TraceEvent& e : trace.Read())
      n += e.kind == MSGTRACE_RETURN && e.tag == TRACE_TAG_FRAME_WINDOW && e.message == WMX_TOPMOST_CHANGED;
    return n;
  };
  auto topmost = [](HWND w) { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "switched off" : "switched on");
    const int before = told();
    Command(a, CMD_ALWAYS_ON_TOP);
    EXPECT_TRUE(WaitFor([&] { return told() > before; }, kWaitMs)) << "the group's other tab was not told";
    ASSERT_TRUE(PostedBarrier(trace, b, TRACE_TAG_FRAME_WINDOW)) << "the told tab did not go on";
    EXPECT_EQ(topmost(b), topmost(a)) << "the told tab did not take the front tab's state (front "
                                      << topmost(a) << ")";
  }
  // A hidden tab that stands topmost while its front does not is brought back in line.
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(topmost(b)) << "the hidden tab could not be made topmost from here";
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(b, WMX_TOPMOST_CHANGED, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer));
  EXPECT_TRUE(WaitFor([&] { return topmost(b) == topmost(a); }, kWaitMs)) << "the told tab stayed " << topmost(b);
}

// A full-screen tab's place is full screen: the next tab comes up over the same rectangle,
// maximised, with the restore strip along its top edge, and the first comes back to it the
// same way. Full screen toggled off then takes the strip and brings the caption back.
TEST_F(TopLevelTabs, TheNextTabTakesAFullScreenPlaceWithItsRestoreStrip) {
  StartEditors(2);
  HWND a = FrameOf(editors_[0]), b = FrameOf(editors_[1]);
  WriteSettings(1, false);
  Command(a, CMD_TAB_MODE);
  ASSERT_TRUE(WaitFor([&] {
    return Group(0).windowCount == 2 && Front(0) == a && IsWindowVisible(a) && !IsWindowVisible(b) &&
           ChildOf(a, L"TW32TABEDIT") && ChildOf(b, L"TW32TABEDIT") && SwitchLockFree();
  }, kSwitchWaitMs));
  // The strip is a 3-pixel static child of the frame, shown while the frame is full screen.
  auto strip = [](HWND frame) -> HWND {
    for (HWND child = FindWindowExW(frame, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(frame, child, L"Static", nullptr)) {
      RECT r = {};
      GetClientRect(child, &r);
      if (r.bottom == 3 && IsWindowVisible(child)) return child;
    }
    return nullptr;
  };
  auto rectOf = [](HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
  };
  auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," + std::to_string(r.bottom);
  };
  Command(a, CMD_FULL_SCREEN);
  ASSERT_TRUE(WaitFor([&] { return IsZoomed(a) && strip(a); }, kWaitMs)) << "full screen shows no restore strip";
  const RECT full = rectOf(a);
  auto holdsThePlace = [&](HWND front, HWND back) {
    return WaitFor([&] {
      const RECT now = rectOf(front);
      return Front(0) == front && IsWindowVisible(front) && !IsWindowVisible(back) && SwitchLockFree() &&
             IsZoomed(front) && strip(front) && EqualRect(&full, &now);
    }, kSwitchWaitMs);
  };
  auto state = [&](HWND w) {
    return std::string(Front(0) == w ? "front" : "behind") + (IsWindowVisible(w) ? ", shown" : ", hidden") +
           (IsZoomed(w) ? ", maximised" : "") + (strip(w) ? ", strip" : ", no strip") + " at " + text(rectOf(w));
  };
  Command(a, CMD_NEXT_TAB);
  EXPECT_TRUE(holdsThePlace(b, a)) << "full screen at " << text(full) << "; the next tab: " << state(b)
                                   << "; the first: " << state(a);
  Command(b, CMD_NEXT_TAB);
  EXPECT_TRUE(holdsThePlace(a, b)) << "full screen at " << text(full) << "; back to the first: " << state(a)
                                   << "; the other: " << state(b);
  // Full screen off: the strip goes and the caption comes back on the screen, above the
  // client area, which full screen began at the frame's top edge. (Without a window manager
  // Wine 8 then maximises the window once more: its X window keeps the maximised state it
  // had while hidden, and the driver's configure handler reads it back. So the restored
  // state itself is not asked for.)
  auto clientTop = [](HWND w) {
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    return origin.y;
  };
  Command(a, CMD_FULL_SCREEN);
  EXPECT_TRUE(WaitFor([&] { return !strip(a) && clientTop(a) > full.top; }, kWaitMs)) << "full screen stayed on: " << state(a);
  WriteSettings(0, false);
}

// With the tab bar in the order of last use, Ctrl+Tab walks the tabs in that order while
// Ctrl stays down: from C (used last) to B, then on to A; once Ctrl is let go over A, a new
// Ctrl+Tab goes back to C, the tab used before A (B was only passed through).
TEST_F(TopLevelTabs, CtrlTabWalksTheTabsInTheOrderOfLastUse) {
  ExEnv2ByteForTest byUse(kTabOrderByte, 1);
  StartEditors(3);
  HWND a = FrameOf(editors_[0]), b = FrameOf(editors_[1]), c = FrameOf(editors_[2]);
  HWND frames[] = {a, b, c};
  // Each window is placed on top and clicked into, which makes it the last used. The three
  // starts have ended first (a later editor's start, still bringing its own window forward,
  // put it over the one just placed, and the click went to it); each editor has taken what
  // its placing posted, and its window stands under the click point. A click that still
  // found the display's old stacking went to the window below, and is given once more.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(PostedBarrier(TraceReader(editors_[i].pi.hProcess), frames[i], TRACE_TAG_FRAME_WINDOW))
        << "editor " << i << " took nothing posted";
  for (int i = 0; i < 3; ++i) {
    SetWindowPos(frames[i], HWND_TOP, 40 + 60 * i, 40 + 40 * i, 500, 360, SWP_SHOWWINDOW);
    ASSERT_TRUE(PostedBarrier(TraceReader(editors_[i].pi.hProcess), frames[i], TRACE_TAG_FRAME_WINDOW))
        << "editor " << i << " took nothing posted";
    HWND text = ChildOf(frames[i], L"TW32CLIENT");
    RECT client = {};
    GetClientRect(text, &client);
    POINT middle = {client.right / 2, client.bottom / 2};
    ClientToScreen(text, &middle);
    // The window is on top where it is clicked (raised once more while another stands
    // there).
    ASSERT_TRUE(WaitFor([&] {
      if (GetAncestor(WindowFromPoint(middle), GA_ROOT) == frames[i]) return true;
      SetWindowPos(frames[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return false;
    }, kWaitMs)) << "editor " << i << " does not come on top of the others";
    bool front = false;
    for (int attempt = 0; attempt < 2 && !front; ++attempt) {
      ASSERT_TRUE(ClickInto(text, POINT{client.right / 2, client.bottom / 2}));
      front = WaitFor([&] { return GetForegroundWindow() == frames[i]; }, attempt ? kWaitMs : kWaitMs / 4);
    }
    if (!front) {
      auto describe = [](HWND w) {
        char name[64] = "", title[80] = "";
        GetClassNameA(w, name, sizeof name);
        GetWindowTextA(w, title, sizeof title);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        return std::string(name) + " '" + title + "' of process " + std::to_string(pid);
      };
      POINT at = {client.right / 2, client.bottom / 2};
      ClientToScreen(text, &at);
      FAIL() << "a click into editor " << i << " (process " << Pid(static_cast<size_t>(i))
             << ") did not make it the foreground window; the foreground: " << describe(GetForegroundWindow())
             << "; under the click: " << describe(GetAncestor(WindowFromPoint(at), GA_ROOT));
    }
  }
  WriteSettings(1, false);
  Command(c, CMD_TAB_MODE);
  ASSERT_TRUE(WaitFor([&] { return Group(0).windowCount == 3 && Front(0) == c && IsWindowVisible(c); }, kSwitchWaitMs))
      << "windows " << Group(0).windowCount << ", front " << Front(0) << " (c " << c << ")";
  ASSERT_TRUE(WaitFor([&] { return SwitchLockFree() && !IsWindowVisible(a) && !IsWindowVisible(b); }, kWaitMs));
  auto name = [&](HWND w) { return std::string(w == a ? "A" : w == b ? "B" : w == c ? "C" : "another window"); };
  auto orders = [&] {
    std::string text = "stacking";
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (w == a || w == b || w == c) text += " " + name(w);
    text += ", activation";
    for (int i = 0; i < link_.view->activationCount && i < 8; ++i) text += " " + name(TabWindow(link_.view->activationList[i]));
    text += ", cycle";
    for (int i = 0; i < link_.view->switchCount && i < 8; ++i) text += " " + name(TabWindow(link_.view->switchList[i]));
    return text;
  };
  auto frontIs = [&](HWND w) {
    return WaitFor([&] { return Front(0) == w && IsWindowVisible(w) && SwitchLockFree(); }, kSwitchWaitMs);
  };
  const std::string before = orders();

  // The keyboard is on C before Ctrl goes down (a focus moved while Ctrl is held can leave
  // the Tab without it under Wine 10).
  ASSERT_TRUE(FocusOnDisplay(c));
  ASSERT_TRUE(HoldKeyOnDisplay("ctrl", VK_CONTROL, true));
  ASSERT_TRUE(KeysInto(c, "Tab"));
  EXPECT_TRUE(frontIs(b)) << "the first Tab goes to the tab used before, not to " << name(Front(0)) << "; before: " << before
                          << "; now: " << orders();
  ASSERT_TRUE(KeysInto(Front(0), "Tab"));
  EXPECT_TRUE(frontIs(a)) << "a second Tab with Ctrl held goes one further back, not to " << name(Front(0)) << "; "
                          << orders();
  // While Ctrl is held the bar keeps the order the cycle began with ...
  auto selectedTab = [&] {
    HWND bar = ChildOf(ChildOf(Front(0), L"TW32TABEDIT"), L"SysTabControl32");
    return bar ? static_cast<int>(SendMessageW(bar, TCM_GETCURSEL, 0, 0)) : -2;
  };
  EXPECT_TRUE(WaitFor([&] { return selectedTab() == 2; }, kWaitMs)) << "the front tab while cycling: tab " << selectedTab();
  // Ctrl is let go on the window in front, where a window manager puts the keyboard; the
  // display has none: Wine 8 moves the keyboard to a window another process brings to the
  // front, Wine 10 leaves it on the window that had it (the release then reached A's
  // process nowhere, and the cycle stood).
  ASSERT_TRUE(FocusOnDisplay(Front(0)));
  ASSERT_TRUE(HoldKeyOnDisplay("ctrl", VK_CONTROL, false));
  ASSERT_TRUE(WaitFor([&] { return link_.view->switchCount == 0; }, kWaitMs))
      << "the cycle did not end with Ctrl; the foreground: " << name(GetForegroundWindow()) << "; " << orders();
  // ... and its end makes it again in the order of use: the front tab leftmost.
  EXPECT_TRUE(WaitFor([&] { return selectedTab() == 0; }, kWaitMs)) << "the front tab after the cycle: tab " << selectedTab();

  ASSERT_TRUE(KeysInto(Front(0), "ctrl+Tab"));
  EXPECT_TRUE(frontIs(c)) << "a new Ctrl+Tab goes back to the tab used last, not to " << name(Front(0)) << "; "
                          << orders();
  WriteSettings(0, false);
}

// Another window stores a tab font (an environment saved there): the tab bars standing in
// the group's windows are made again with it, taller for the larger font, and of the
// former height once the stored font is the default again.
TEST_F(TopLevelTabs, ATabFontStoredElsewhereMakesTheBarsAgain) {
  StartEditors(2);
  HWND a = FrameOf(editors_[0]), b = FrameOf(editors_[1]);
  ASSERT_NO_FATAL_FAILURE(GroupAsTabs(a, b));
  // The stored font, put back however the case ends.
  struct KeptFont {
    char before[300] = "";
    bool had = false;
    KeptFont() {
      HKEY env = OpenSettingsKey("Env", 0);
      had = env && ReadSettingString(env, "TabEditFont", before, sizeof before) > 0;
      CloseSettingsKey(env);
    }
    void Set(const char* font) const {
      HKEY env = OpenSettingsKey("Env", 1);
      WriteSettingString(env, "TabEditFont", font);
      CloseSettingsKey(env);
    }
    ~KeptFont() {
      HKEY env = OpenSettingsKey("Env", 1);
      if (had) WriteSettingString(env, "TabEditFont", before);
      else RegistryApi.DeleteValue(env, "TabEditFont");
      CloseSettingsKey(env);
    }
  } font;
  font.Set("");
  auto barHeight = [&] {
    RECT r = {};
    HWND container = ChildOf(a, L"TW32TABEDIT");
    return container && GetWindowRect(container, &r) ? static_cast<int>(r.bottom - r.top) : -1;
  };
  auto envChanged = [&] {
    DWORD_PTR ignored = 0;
    for (HWND w : {a, b}) ASSERT_NE(0, SendMessageTimeoutW(w, WMX_ENV_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored));
  };
  ASSERT_NO_FATAL_FAILURE(envChanged());
  const int plain = barHeight();
  ASSERT_GT(plain, 0);
  HWND control = ChildOf(ChildOf(a, L"TW32TABEDIT"), L"SysTabControl32");
  font.Set("24.0,IPAGothic");
  ASSERT_NO_FATAL_FAILURE(envChanged());
  EXPECT_TRUE(WaitFor([&] { return barHeight() >= plain + 8; }, kWaitMs)) << "the bar is " << barHeight() << " high, "
                                                                          << plain << " before";
  EXPECT_FALSE(IsWindow(control)) << "the bar's tab control was not made again";
  font.Set("");
  ASSERT_NO_FATAL_FAILURE(envChanged());
  EXPECT_TRUE(WaitFor([&] { return barHeight() == plain; }, kWaitMs)) << "the bar is " << barHeight() << " high, "
                                                                       << plain << " with the default font";
  WriteSettings(0, false);
}

// Window vertical with every tab in one group: the tabs part, each a window of its own in
// a group of its own, one above the other over the work area (the window given the command
// on top); All minimize then minimises one window a group, here both.
TEST_F(TopLevelTabs, ArrangingOneGroupPartsItsTabsOneAboveTheOther) {
  StartEditors(2);
  HWND a = FrameOf(editors_[0]), b = FrameOf(editors_[1]);
  ASSERT_NO_FATAL_FAILURE(GroupAsTabs(a, b));
  Command(a, CMD_WINDOW_VERTICAL);
  EXPECT_TRUE(WaitFor([&] {
    return IsWindowVisible(a) && IsWindowVisible(b) && GroupOf(a) >= 0 && GroupOf(b) >= 0 && GroupOf(a) != GroupOf(b) &&
           Front(GroupOf(a)) == a && Front(GroupOf(b)) == b && InHalf(a, 0) && InHalf(b, 1) &&
           SwitchLockFree();
  }, kSwitchWaitMs)) << "shown " << IsWindowVisible(a) << IsWindowVisible(b) << ", groups " << GroupOf(a) << " "
                     << GroupOf(b) << ", fronts " << (GroupOf(a) >= 0 && Front(GroupOf(a)) == a)
                     << (GroupOf(b) >= 0 && Front(GroupOf(b)) == b) << ", halves " << InHalf(a, 0) << InHalf(b, 1)
                     << ", the switch lock " << (SwitchLockFree() ? "free" : "held") << "; " << Places({a, b});
  // What the parting posted (each window settling into its new group) is done first.
  ASSERT_TRUE(PostedBarrier(TraceReader(editors_[0].pi.hProcess), a, TRACE_TAG_FRAME_WINDOW) &&
              PostedBarrier(TraceReader(editors_[1].pi.hProcess), b, TRACE_TAG_FRAME_WINDOW))
      << "the parted tabs did not take a message posted after the parting";
  Command(b, CMD_MINIMIZE_ALL);
  EXPECT_TRUE(WaitFor([&] { return IsIconic(a) && IsIconic(b); }, kWaitMs))
      << "minimised " << IsIconic(a) << IsIconic(b) << ", shown " << IsWindowVisible(a) << IsWindowVisible(b)
      << ", groups " << GroupOf(a) << " " << GroupOf(b) << ", fronts " << (Front(GroupOf(a)) == a) << (Front(GroupOf(b)) == b);
}

// The output pane belongs to the group: the tab that comes to the front takes it over
// from the tab that was in front (the same pane window moves into its host), and gives
// it back when the other comes forward again. Where the system shows what a child of
// another process draws, the pane shows painted in the front tab each time, as a person
// sees it: its caption and its empty text box, nothing of it left black.
TEST_F(TabModeProcess, ThePaneGoesWithTheFrontTab) {
  constexpr int kOutputHost = 129, kPaneWindow = 99, kTextWindow = 100;
  std::string why;
  const bool screen = OtherProcessChildShows(&why);
  if (!screen) printf("the screen look at the pane is skipped: %s\n", why.c_str());
  StartEditors(2);
  WriteSettings(1);
  Command(FrameOf(editors_[0]), CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  SetWindowPos(common, HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
  HWND first = Front(0);
  auto expectPaneShows = [&](HWND pane, const char* when) {
    if (!screen) return;
    Ink ink;
    EXPECT_TRUE(WaitFor([&] {
      ink = InkOf(pane, true);
      return ink.Painted() && ink.bands >= 1;
    }, kWaitMs)) << "the pane " << when << " shows " << Describe(ink);
  };
  auto paneIn = [](HWND frame) {
    HWND host = GetDlgItem(frame, kOutputHost);
    return host ? GetDlgItem(host, kPaneWindow) : nullptr;
  };
  auto hostShown = [](HWND frame) {
    HWND host = GetDlgItem(frame, kOutputHost);
    return host && (GetWindowLongPtrW(host, GWL_STYLE) & WS_VISIBLE);
  };
  Command(first, CMD_OUTPUT_PANE);
  HWND pane = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (pane = paneIn(first)) != nullptr && IsWindowVisible(pane); }, kWaitMs));
  DWORD paneProcess = 0;
  GetWindowThreadProcessId(pane, &paneProcess);
  EXPECT_EQ(resident_.pi.dwProcessId, paneProcess);
  expectPaneShows(pane, "opened in the first tab");

  Command(first, CMD_NEXT_TAB);
  HWND second = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    second = Front(0);
    return second != first && IsWindowVisible(second) && paneIn(second) == pane;
  }, kWaitMs)) << "front " << Front(0) << ", its pane " << paneIn(Front(0)) << ", the pane " << pane;
  EXPECT_TRUE(IsWindow(pane)) << "the pane was made again instead of moved";
  EXPECT_TRUE(hostShown(second));
  EXPECT_EQ(nullptr, paneIn(first)) << "the pane stayed behind in the tab that went back";
  // The text window leaves the pane its place at the bottom of the frame.
  auto textAbovePane = [&](HWND frame) {
    RECT text, host;
    return GetWindowRect(GetDlgItem(frame, kTextWindow), &text) && GetWindowRect(GetDlgItem(frame, kOutputHost), &host) &&
           host.bottom > host.top && text.bottom == host.top;
  };
  EXPECT_TRUE(WaitFor([&] { return textAbovePane(second); }, kWaitMs));
  expectPaneShows(pane, "taken over by the second tab");

  // A switch that finds the last one still holding the switch lock is dropped, as a key
  // typed too soon would be: the next one waits until the lock is free.
  EXPECT_TRUE(WaitFor(SwitchLockFree, kWaitMs));
  Command(second, CMD_NEXT_TAB);
  ASSERT_TRUE(WaitFor([&] { return Front(0) == first && IsWindowVisible(first) && paneIn(first) == pane; }, kWaitMs))
      << "front " << Front(0) << " (first " << first << "), its pane " << paneIn(Front(0)) << ", the pane " << pane;
  EXPECT_EQ(nullptr, paneIn(second));
  EXPECT_TRUE(WaitFor([&] { return textAbovePane(first); }, kWaitMs));
  expectPaneShows(pane, "given back to the first tab");
}

// A floating outline pane belongs to the window's top-level window: when the window
// becomes a tab its old frame goes, and the pane follows to the common frame.
TEST_F(TabModeProcess, AFloatingOutlinePaneFollowsIntoTheCommonFrame) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string doc = std::string(folder) + "tw-tab-outline.ini";
  HANDLE file = CreateFileA(doc.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "[alpha]\r\na=1\r\n[beta]\r\n", 22, &written, nullptr);
  CloseHandle(file);
  struct FloatingSetting {  // set for this case only, also when it fails
    FloatingSetting() {
      HKEY key = OpenSettingsKey("Outline", 1);
      WriteSettingDword(key, "Detail", 1);
      CloseSettingsKey(key);
    }
    ~FloatingSetting() {
      HKEY key = OpenSettingsKey("Outline", 1);
      RegistryApi.DeleteValue(key, "Detail");
      CloseSettingsKey(key);
    }
  } floating;
  editors_.resize(1);
  ASSERT_TRUE(editors_[0].Start(L"\"" + std::wstring(doc.begin(), doc.end()) + L"\""));
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FrameOf(editors_[0])) != nullptr; }, kWaitMs));
  auto floatingPane = [&] {
    HWND found = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TW32OUTLINE", nullptr); w && !found;
         w = FindWindowExW(nullptr, w, L"TW32OUTLINE", nullptr))
      if (ProcessOf(w) == Pid(0) && IsWindowVisible(w)) found = w;
    return found;
  };
  HWND pane = floatingPane();
  if (!pane) Command(frame, CMD_OUTLINE_PANE);
  ASSERT_TRUE(WaitFor([&] { return (pane = floatingPane()) != nullptr; }, kWaitMs));
  EXPECT_EQ(frame, GetWindow(pane, GW_OWNER));

  WriteSettings(1);
  Command(frame, CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0})) != nullptr && GroupIsFrame(0, common); }, kSwitchWaitMs));
  EXPECT_TRUE(IsWindow(pane)) << "the pane went with the old frame";
  EXPECT_EQ(common, GetWindow(pane, GW_OWNER));
  DeleteFileA(doc.c_str());
}

// A start-up macro of an editor that joins a tab frame reads the tab values of its own
// window: in its group beside the first editor, found again by gettabhandle at its own
// order, and counted by the switching order.
TEST_F(TabModeProcess, AStartUpMacroReadsItsWindowsTabPlace) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string firstDoc = std::string(temp) + "tw tab first.txt";
  const std::string doc = std::string(temp) + "tw tab values.txt";
  const std::string macro = std::string(temp) + "tw tab values.mac";
  auto put = [](const std::string& path, const char* bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr);
    CloseHandle(f);
  };
  put(firstDoc, "first\r\n");
  put(doc, "");
  // The first editor holds a document: an empty untitled tab gives its place to the next
  // document that opens, and the second editor would then stand alone.
  WriteSettings(1);
  // Both at once: an Editor copied by a growing vector ends its process when the old
  // copy goes.
  editors_.resize(2);
  ASSERT_TRUE(editors_[0].Start(L"\"" + std::wstring(firstDoc.begin(), firstDoc.end()) + L"\""));
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0})) != nullptr && GroupIsFrame(0, common); }, kSwitchWaitMs));
  put(macro,
      "$v = str(tabmode) + \"|\" + str(tabtotal) + \"|\" + str(tabgroup) + \"|\" + str(tabgrouptotal);\r\n"
      "$v = $v + \"|\" + str(gettabhandle(0, tabgroup, taborder) == tarnwickhandle(0));\r\n"
      "$v = $v + \"|\" + str(tarnwickcount) + \"|\" + str(tabtotal(1));\r\n"
      "insert $v;\r\nsave;\r\n");
  std::wstring line = L"/x\"" + std::wstring(macro.begin(), macro.end()) + L"\" \"" + std::wstring(doc.begin(), doc.end()) + L"\"";
  ASSERT_TRUE(editors_[1].Start(line));
  auto read = [&] {
    std::string bytes;
    HANDLE f = CreateFileA(doc.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[256];
    DWORD got = 0;
    if (ReadFile(f, buffer, sizeof buffer, &got, nullptr)) bytes.assign(buffer, got);
    CloseHandle(f);
    return bytes;
  };
  EXPECT_TRUE(WaitFor([&] { return read().size() >= 13; }, kSwitchWaitMs)) << "the macro wrote \"" << read() << "\"";
  // tab mode, two tabs in group 0 of one group, found by its order, two windows, the other
  // window in the same group.
  EXPECT_EQ(read(), "1|2|0|1|1|2|2");
  EXPECT_TRUE(WaitFor([&] { return FrameHolding({0, 1}) == common; }, kSwitchWaitMs)) << "the second editor did not join the frame";
  DeleteFileA(doc.c_str());
  DeleteFileA(macro.c_str());
  DeleteFileA(firstDoc.c_str());
}

// A macro that turns tab mode on goes on in the common frame its window joined: the
// window values it reads after the switch are the common frame's, not those of the frame
// it started in (a child of the common frame now).
TEST_F(TabModeProcess, AMacroThatTurnsTabModeOnReadsTheCommonFrameAfterwards) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string doc = std::string(temp) + "tw tab switch.txt";
  const std::string macro = std::string(temp) + "tw tab switch.mac";
  auto put = [](const std::string& path, const char* bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr);
    CloseHandle(f);
  };
  put(doc, "");
  put(macro,
      "settabmode 1;\r\nmessage \"joined\";\r\n"
      "insert str(windowposx) + \"|\" + str(windowposy) + \"|\" + str(windowcx) + \"|\" + str(windowcy);\r\n"
      "save;\r\n");
  editors_.resize(1);
  const std::wstring line =
      L"/; /x\"" + std::wstring(macro.begin(), macro.end()) + L"\" \"" + std::wstring(doc.begin(), doc.end()) + L"\"";
  ASSERT_TRUE(editors_[0].Start(line));
  HWND box = WaitForBoxOf(Pid(0), {nullptr, L"joined"}, kSwitchWaitMs).window;
  ASSERT_NE(box, nullptr) << BoxesShownBy(Pid(0));
  HWND common = nullptr;
  const bool joined = WaitFor([&] { return (common = FrameHolding({0})) != nullptr && GroupIsFrame(0, common); },
                              kSwitchWaitMs);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(joined) << "the window did not join a common frame";
  auto read = [&] {
    std::string bytes;
    HANDLE f = CreateFileA(doc.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[256];
    DWORD got = 0;
    if (ReadFile(f, buffer, sizeof buffer, &got, nullptr)) bytes.assign(buffer, got);
    CloseHandle(f);
    return bytes;
  };
  EXPECT_TRUE(WaitFor([&] {
    const std::string written = read();
    return std::count(written.begin(), written.end(), '|') == 3;
  }, kWaitMs))
      << "the macro wrote \"" << read() << "\"";
  RECT r = {};
  GetWindowRect(common, &r);
  EXPECT_EQ(read(), std::to_string(r.left) + "|" + std::to_string(r.top) + "|" + std::to_string(r.right - r.left) + "|" +
                        std::to_string(r.bottom - r.top));
  if (HWND frame = FrameOf(editors_[0])) Command(frame, CMD_EXIT);
  EXPECT_EQ(editors_[0].Wait(kWaitMs), 0u);
  DeleteFileA(doc.c_str());
  DeleteFileA(macro.c_str());
}

// A start-up macro of an editor that joins a tab frame reads the text of the selected tab,
// its own, with gettitle 3: the tab bar's text of its document (read before the macro
// changes it, which would add the modified mark).
TEST_F(TabModeProcess, AStartUpMacroReadsTheSelectedTabsText) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string firstDoc = std::string(temp) + "tw tab first.txt";
  const std::string doc = std::string(temp) + "tw tab title.txt";
  const std::string macro = std::string(temp) + "tw tab title.mac";
  auto put = [](const std::string& path, const char* bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr);
    CloseHandle(f);
  };
  put(firstDoc, "first\r\n");
  put(doc, "");
  put(macro, "$v = gettitle(3);\r\ninsert \"<\" + $v + \">\";\r\nsave;\r\n");
  WriteSettings(1);
  editors_.resize(2);
  ASSERT_TRUE(editors_[0].Start(L"\"" + std::wstring(firstDoc.begin(), firstDoc.end()) + L"\""));
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0})) != nullptr && GroupIsFrame(0, common); }, kSwitchWaitMs));
  std::wstring line = L"/x\"" + std::wstring(macro.begin(), macro.end()) + L"\" \"" + std::wstring(doc.begin(), doc.end()) + L"\"";
  ASSERT_TRUE(editors_[1].Start(line));
  auto read = [&] {
    std::string bytes;
    HANDLE f = CreateFileA(doc.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[256];
    DWORD got = 0;
    if (ReadFile(f, buffer, sizeof buffer, &got, nullptr)) bytes.assign(buffer, got);
    CloseHandle(f);
    return bytes;
  };
  EXPECT_TRUE(WaitFor([&] { return !read().empty(); }, kSwitchWaitMs)) << "the macro saved nothing";
  EXPECT_EQ(read(), "<tw tab title.txt>");
  EXPECT_TRUE(WaitFor([&] { return FrameHolding({0, 1}) == common; }, kSwitchWaitMs)) << "the second editor did not join the frame";
  DeleteFileA(doc.c_str());
  DeleteFileA(macro.c_str());
  DeleteFileA(firstDoc.c_str());
}

// The files of one command line under "a new group for each window": with "keep the files
// of one start together" they share the first file's group, else the second file's editor
// is started with "/i" and gets a group of its own (the rule of a file opened from the
// menu, which the start switches on for its files).
TEST_F(TabModeProcess, TheFilesOfOneStartShareAGroupOnlyWhenTheSettingKeepsThemTogether) {
  int first = -1, second = -1;
  ASSERT_NO_FATAL_FAILURE(GroupsOfOneStart(0x40, &first, &second));
  EXPECT_EQ(first, second) << "kept together";
  ASSERT_NO_FATAL_FAILURE(FreshResident());
  ASSERT_NO_FATAL_FAILURE(GroupsOfOneStart(0, &first, &second));
  EXPECT_NE(first, second) << "each its own group";
}

namespace {

// The primary button pressed at from, the cursor moved in steps to to, and released there,
// as a user drags: pressed waits until ready says the press was taken.
void MoveCursor(POINT p) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((p.x * 65535LL) / (w - 1));
  in.mi.dy = static_cast<LONG>((p.y * 65535LL) / (h - 1));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

bool DragCursor(POINT from, POINT to, const std::function<bool()>& pressed) {
  MoveCursor(from);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof in);
  const bool taken = WaitFor(pressed, kWaitMs);
  for (int step = 1; step <= 8; ++step) {
    POINT p = {from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8};
    MoveCursor(p);
    POINT now = {};
    WaitFor([&] { return GetCursorPos(&now) && now.x == p.x && now.y == p.y; }, 2000);
  }
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
  return taken;
}

// The same drag on the display itself, for a drop on another program's window (whose
// window on the display would take a press of the system's input alone back).
bool DragOnDisplay(POINT from, POINT to, const std::function<bool()>& pressed) {
  if (!MovePointerOnDisplay(from) || !ButtonOnDisplay(1, true)) return false;
  const bool taken = WaitFor(pressed, kWaitMs);
  for (int step = 1; step <= 8; ++step)
    MovePointerOnDisplay(POINT{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
  return ButtonOnDisplay(1, false) && taken;
}

}  // namespace

// The front tab dragged within its bar takes the place it is dropped on (the leftmost,
// then past the right end: the rightmost); the bar's close button at its right end closes
// the group's front window; the next front tab dragged out of the bar becomes a group of
// its own in a frame of its own.
TEST_F(TabModeProcess, TabsDragWithinAndOutOfTheBarAndTheBarsCloseButtonClosesTheFront) {
  // With the bar's close button, read by the editors as they start.
  const auto miniClose = [](uint32_t tabMode) {
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "TabEdit", (kTabEditBits & ~(1u << 4)) | tabMode);
    CloseSettingsKey(env);
  };
  miniClose(0);
  StartEditors(3);
  HWND a = FrameOf(editors_[0]);
  ASSERT_NE(nullptr, a);
  miniClose(1);
  Command(a, CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1, 2})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  SetForegroundWindow(common);
  HWND front = Front(0);
  HWND bar = ChildOf(ChildOf(front, L"TW32TABEDIT"), L"SysTabControl32");
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) == 3; }, kWaitMs));
  auto indexOf = [&](HWND w) {   // tab bar index from the left
    const TAB_GROUP& g = Group(0);
    for (int e = 0; e < g.windowCount; ++e)
      if (g.order[e] == reinterpret_cast<uintptr_t>(w)) return g.windowCount - 1 - e;
    return -1;
  };
  auto tabCentre = [&](int index) {
    RECT r;
    GetWindowRect(bar, &r);
    return POINT{r.left + static_cast<LONG>(kTabWidth) * index + static_cast<LONG>(kTabWidth) / 2, r.top + 10};
  };
  auto dragging = [&] { return !IsWindowVisible(bar); };   // the bar's control is hidden while a drag runs
  RECT barRect;
  GetWindowRect(bar, &barRect);

  // To the leftmost place: dropped on the first tab's left part.
  POINT left = {barRect.left + 4, barRect.top + 10};
  ASSERT_TRUE(DragCursor(tabCentre(indexOf(front)), left, dragging)) << "the press on the front tab began a drag";
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(bar) && indexOf(front) == 0; }, kWaitMs))
      << "the front tab at " << indexOf(front);
  // Past the last tab's right end: the rightmost place.
  POINT right = {barRect.left + 3 * static_cast<LONG>(kTabWidth) + 12, barRect.top + 10};
  ASSERT_TRUE(DragCursor(tabCentre(indexOf(front)), right, dragging));
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(bar) && indexOf(front) == 2; }, kWaitMs))
      << "the front tab at " << indexOf(front);
  EXPECT_EQ(front, Front(0)) << "the dragged tab stays in front";

  // The bar's close button: the front window of the group goes, the other two stay.
  HWND container = ChildOf(front, L"TW32TABEDIT");
  ASSERT_NE(nullptr, container);
  RECT client;
  GetClientRect(container, &client);
  POINT button = {client.right - 12, client.bottom - 12};
  ClientToScreen(container, &button);
  SetForegroundWindow(common);
  ASSERT_TRUE(WaitFor([&] { return WindowFromPoint(button) == container; }, kWaitMs)) << "the close button uncovered";
  size_t closed = 0;
  while (Pid(closed) != ProcessOf(front)) ++closed;
  Click(button);
  EXPECT_EQ(0u, editors_[closed].Wait(kWaitMs)) << "the close button ended the front window's editor";
  std::vector<size_t> remaining;
  for (size_t i = 0; i < 3; ++i)
    if (i != closed) remaining.push_back(i);
  ASSERT_TRUE(WaitFor([&] {
    return FrameHolding(remaining) == common && Group(0).windowCount == 2 && IsWindowVisible(Front(0));
  }, kWaitMs));

  // The new front tab far below the bar: a group of its own in a new frame.
  front = Front(0);
  bar = ChildOf(ChildOf(front, L"TW32TABEDIT"), L"SysTabControl32");
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(bar) && SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) == 2; }, kWaitMs));
  GetWindowRect(bar, &barRect);
  size_t dragged = ProcessOf(front) == Pid(remaining[0]) ? remaining[0] : remaining[1];
  size_t stays = dragged == remaining[0] ? remaining[1] : remaining[0];
  POINT below = {tabCentre(indexOf(front)).x + 40, barRect.top + 300};
  ASSERT_TRUE(DragCursor(tabCentre(indexOf(front)), below, dragging));
  ASSERT_TRUE(WaitFor([&] {
    return FrameHolding({dragged}) != nullptr && FrameHolding({stays}) == common && IsWindowVisible(front);
  }, kSwitchWaitMs)) << "the dragged tab in a frame of its own";
  HWND other = FrameHolding({dragged});
  EXPECT_NE(other, common);
  EXPECT_NE(GroupOf(front), GroupOf(ChildFrames(common)[0]));

  // The tab left behind, dropped on the other group's frame where the first frame does not
  // cover it: it joins that group, in that frame, and its own frame goes.
  HWND behind = Front(GroupOf(ChildFrames(common)[0]));
  ASSERT_EQ(ProcessOf(behind), Pid(stays));
  bar = ChildOf(ChildOf(behind, L"TW32TABEDIT"), L"SysTabControl32");
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(bar) && SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) == 1; }, kWaitMs));
  GetWindowRect(bar, &barRect);
  RECT first, second;
  GetWindowRect(common, &first);
  GetWindowRect(other, &second);
  POINT onOther = {(second.left + second.right) / 2, (std::max(first.bottom, second.top) + second.bottom) / 2};
  ASSERT_TRUE(WaitFor([&] { return GetAncestor(WindowFromPoint(onOther), GA_ROOT) == other; }, kWaitMs))
      << "the other frame at " << second.left << "," << second.top << "-" << second.right << "," << second.bottom
      << " is not uncovered at " << onOther.x << "," << onOther.y;
  const int target = GroupOf(front);
  // The press comes to a frame in front (a press that first brings it forward loses the drag).
  SetForegroundWindow(common);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == common; }, kWaitMs));
  ASSERT_TRUE(DragOnDisplay(POINT{barRect.left + static_cast<LONG>(kTabWidth) / 2, barRect.top + 10}, onOther, dragging));
  ASSERT_TRUE(WaitFor([&] { return FrameHolding({dragged, stays}) == other && GroupIsFrame(target, other); }, kSwitchWaitMs))
      << "the dropped tab in the other group's frame: its group " << GroupOf(behind) << ", the target " << target;
  EXPECT_EQ(2, Group(target).windowCount);
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(common) || !IsWindow(common); }, kWaitMs)) << "the emptied frame stayed";
}

// With "close button (auto)", a tab under the cursor shows its close button, which goes
// again once the cursor has left the tab; pressed and released over another tab's close
// button it closes nothing; clicked, it ends that tab's window (here a tab behind the
// front), and the other two stay in the frame.
TEST_F(TabModeProcess, ATabsCloseButtonShowsOnHoverAndEndsItsWindow) {
  // Read by the editors as they start.
  constexpr uint32_t kCloseAuto = 1u << 25;
  const auto closeButtons = [](uint32_t tabMode) {
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "TabEdit", kTabEditBits | kCloseAuto | tabMode);
    CloseSettingsKey(env);
  };
  closeButtons(0);
  StartEditors(3);
  closeButtons(1);
  Command(FrameOf(editors_[0]), CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1, 2})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  SetWindowPos(common, HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
  SetForegroundWindow(common);
  HWND front = Front(0);
  HWND bar = ChildOf(ChildOf(front, L"TW32TABEDIT"), L"SysTabControl32");
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(bar, TCM_GETITEMCOUNT, 0, 0) == 3; }, kWaitMs));
  const int selected = static_cast<int>(SendMessageW(bar, TCM_GETCURSEL, 0, 0));
  const int behind = selected == 0 ? 1 : 0;
  const int other = 3 - selected - behind;
  // A tab's place on the screen: the tabs are kTabWidth wide from the bar's left (the
  // control's rectangles cannot be asked across processes).
  RECT barRect;
  GetWindowRect(bar, &barRect);
  auto tabRect = [&](int index) {
    const LONG left = barRect.left + static_cast<LONG>(kTabWidth) * index;
    return RECT{left, barRect.top, left + static_cast<LONG>(kTabWidth), barRect.top + 22};
  };
  auto button = [&] { return FindWindowExW(bar, nullptr, L"TwTabCloseButton", nullptr); };
  // The button shown on the tab: its place on the screen.
  auto buttonOn = [&](int index, RECT* place) {
    HWND b = button();
    if (!b || !IsWindowVisible(b)) return false;
    GetWindowRect(b, place);
    const RECT tab = tabRect(index);
    const LONG x = (place->left + place->right) / 2;
    return x > tab.left && x < tab.right && place->top >= barRect.top && place->bottom <= barRect.bottom;
  };
  auto centreOf = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  ASSERT_EQ(nullptr, button()) << "no close button before the cursor comes";

  // Over a tab, then away from the bar.
  RECT place = {};
  MoveCursor(centreOf(tabRect(other)));
  ASSERT_TRUE(WaitFor([&] { return buttonOn(other, &place); }, kWaitMs)) << "no close button on the tab under the cursor";
  MoveCursor(POINT{barRect.left + 200, barRect.bottom + 150});
  EXPECT_TRUE(WaitFor([&] { return button() == nullptr; }, kWaitMs)) << "the close button stayed after the cursor left";

  // Pressed on one tab's button, released over another's: nothing closes.
  MoveCursor(centreOf(tabRect(other)));
  ASSERT_TRUE(WaitFor([&] { return buttonOn(other, &place); }, kWaitMs));
  MoveCursor(centreOf(place));
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof in);
  // Pressed, the button moves a pixel right and down.
  const RECT hot = place;
  ASSERT_TRUE(WaitFor([&] { return buttonOn(other, &place) && place.left == hot.left + 1 && place.top == hot.top + 1; },
                      kWaitMs)) << "the press on the close button was not taken";
  // Where the close button of the tab behind the front lies (as on the other tab behind it).
  const POINT elsewhere = {centreOf(hot).x + (behind - other) * static_cast<LONG>(kTabWidth), centreOf(hot).y};
  MoveCursor(elsewhere);
  POINT now = {};
  WaitFor([&] { return GetCursorPos(&now) && now.x == elsewhere.x; }, 2000);
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
  // The pressed button is given up; the tab now under the cursor shows its own.
  EXPECT_TRUE(WaitFor([&] { return buttonOn(behind, &place); }, kWaitMs)) << "the pressed button was given up";
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Alive(i)) << "editor " << i << " ended";
  EXPECT_EQ(3, Group(0).windowCount);

  // Clicked: the tab behind the front goes.
  MoveCursor(centreOf(tabRect(behind)));
  ASSERT_TRUE(WaitFor([&] { return buttonOn(behind, &place); }, kWaitMs));
  HWND closing = nullptr;
  {
    const TAB_GROUP& g = Group(0);
    closing = reinterpret_cast<HWND>(static_cast<uintptr_t>(g.order[g.windowCount - 1 - behind]));
  }
  size_t closed = 0;
  while (closed < 3 && Pid(closed) != ProcessOf(closing)) ++closed;
  ASSERT_LT(closed, 3u);
  Click(centreOf(place));
  EXPECT_EQ(0u, editors_[closed].Wait(kWaitMs)) << "the close button ended its tab's editor";
  std::vector<size_t> remaining;
  for (size_t i = 0; i < 3; ++i)
    if (i != closed) remaining.push_back(i);
  EXPECT_TRUE(WaitFor([&] { return FrameHolding(remaining) == common && Group(0).windowCount == 2; }, kWaitMs));
  EXPECT_EQ(front, Front(0)) << "the front tab stays in front";
}

// Each tab's text as a person sees it: three editors on files of one, two and three lines
// of text are put into tab mode. The front tab's text window shows its own lines when tab
// mode comes on, after the frame was made smaller and after a tab switch; after a popup
// menu and a dialog of the front tab closed over it, the tab shows again what it showed
// before they opened (where they stood is painted again, not left black).
TEST_F(TabModeProcess, EachTabShowsItsTextOnTheScreen) {
  std::string why;
  if (!OtherProcessChildShows(&why)) GTEST_SKIP() << why;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::vector<std::string> files;
  editors_.resize(3);
  for (size_t i = 0; i < 3; ++i) {
    std::string text;
    for (size_t line = 0; line <= i; ++line) text += std::string(70, 'M') + "\r\n\r\n";
    files.push_back(std::string(folder) + "tw-tab-screen-" + std::to_string(i) + ".txt");
    HANDLE file = CreateFileA(files.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(editors_[i].Start(L"\"" + std::wstring(files.back().begin(), files.back().end()) + L"\""));
    ASSERT_TRUE(WaitFor([&] { return FrameOf(editors_[i]) != nullptr; }, kWaitMs));
  }
  WriteSettings(1);
  Command(FrameOf(editors_[0]), CMD_TAB_MODE);
  HWND common = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (common = FrameHolding({0, 1, 2})) != nullptr; }, kSwitchWaitMs));
  ASSERT_TRUE(WaitFor([&] { return GroupIsFrame(0, common) && IsWindowVisible(Front(0)); }, kSwitchWaitMs));
  SetWindowPos(common, HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);

  // Bands of text beyond the file's lines (a ruler, the end-of-file mark) are the same in
  // every tab: the first tab shown gives their number.
  int extra = -1;
  auto expectShows = [&](HWND front, const char* when) {
    SCOPED_TRACE(when);
    HWND text = ChildOf(front, L"TW32CLIENT");
    ASSERT_NE(text, nullptr);
    size_t i = 0;
    while (i < 3 && Pid(i) != ProcessOf(front)) ++i;
    ASSERT_LT(i, 3u);
    const int lines = static_cast<int>(i) + 1;
    // The tab has laid its parts out for its size (a frame that changed its size has
    // told it): its text window lies inside it.
    ASSERT_TRUE(WaitFor([&] {
      RECT outer, inner;
      GetWindowRect(front, &outer);
      GetWindowRect(text, &inner);
      return inner.right <= outer.right && inner.bottom <= outer.bottom && inner.right > inner.left;
    }, kWaitMs)) << "the tab's text window stays outside the tab";
    // The text window shows the file's lines, and no part of the tab's window (its bars,
    // its text) is left unpainted.
    Ink ink, whole;
    EXPECT_TRUE(WaitFor([&] {
      ink = InkOf(text);
      whole = InkOf(front);
      return whole.Painted() && ink.bands >= lines && (extra < 0 || ink.bands == lines + extra);
    }, 10000)) << "the tab with " << lines << " lines shows " << Describe(ink) << " in its text; the whole tab "
               << Describe(whole);
    if (extra < 0 && ink.bands >= lines) extra = ink.bands - lines;
  };
  HWND front = Front(0);
  expectShows(front, "tab mode on");
  // The frame made smaller, as a user drags its border: the tab moves its bars and its
  // text window inside itself, and shows all of them again.
  SetWindowPos(common, nullptr, 0, 0, 720, 460, SWP_NOZORDER | SWP_NOMOVE);
  expectShows(front, "the frame made smaller");

  Command(front, CMD_NEXT_TAB);
  ASSERT_TRUE(WaitFor([&] { return Front(0) != front && IsWindowVisible(Front(0)) && !IsWindowVisible(front); }, kWaitMs));
  front = Front(0);
  expectShows(front, "after a tab switch");

  // The picture of the tab before a popup: the caret's blink may change a few pixels of it.
  constexpr int kCaretPixels = 200;
  auto expectShowsAgain = [&](const Shot& before, const char* when) {
    SCOPED_TRACE(when);
    int changed = 0;
    EXPECT_TRUE(WaitFor([&] {
      changed = PixelsChanged(before, Take(front));
      return changed <= kCaretPixels;
    }, 10000)) << changed << " pixels of the tab differ from its picture before; it shows " << Describe(InkOf(front));
  };
  Shot before = Take(front);

  // The front tab's menu of the command groups (it drops from the top of the window over
  // the text), closed again by Escape.
  const DWORD pid = ProcessOf(front);
  auto shownMenu = [&] {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr))
      if (ProcessOf(w) == pid && IsWindowVisible(w)) return w;
    return static_cast<HWND>(nullptr);
  };
  ASSERT_EQ(nullptr, shownMenu());
  Command(front, CMD_COMMAND_LIST);
  HWND menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = shownMenu()) != nullptr; }, kWaitMs)) << "no menu of the front tab";
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitFor([&] { return shownMenu() == nullptr; }, kWaitMs)) << "the menu stayed";
  expectShowsAgain(before, "after a menu closed over it");

  // The front tab's line-jump dialog, closed again.
  before = Take(front);
  Command(front, CMD_JUMP_TO_LINE);
  HWND dialog = WaitForBoxOf(pid, {}, kWaitMs).window;
  ASSERT_NE(dialog, nullptr) << "no dialog;" << BoxesShownBy(pid);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, kWaitMs));
  expectShowsAgain(before, "after a dialog closed over it");

  for (const std::string& f : files) DeleteFileA(f.c_str());
}
