// Real editor processes under Wine: they start, stand, find each other and end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "app/tests/LocalInstance.h"
#include "app/tests/StandInFrame.h"
#include "app/tests/TypedEditorTest.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/CrossProcess.h"
#include "app/InstanceLife.h"
#include "platform/tests/Boxes.h"
#include "window/tests/RunningEditor.h"

#include <psapi.h>  // after windows.h, which it needs
#include <tlhelp32.h>

namespace {

// The editors beside this test keep their settings where the program's own registry
// table puts them; the test reads and writes through the same table.
class EditorProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override { ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running"; }
  // The editors beside the tests share these settings with any later start from bin/.
  void TearDown() override { SetHangCheckVer(0xFFFFFFFF); }
  // An editor standing for a crash test, the hang check off and no report left from
  // before (*dump: where it goes); its frame, or null.
  static HWND StartForCrash(Editor* e, std::wstring* dump) {
    SetHangCheckVer(0xFFFFFFFF);
    *dump = BinFolder() + L"\\dump.txt";
    DeleteFileW(dump->c_str());
    if (!e->Start(L"")) return nullptr;
    return FindWindowOf(e->pi.dwProcessId, L"Tarnwick32Class", 20000);
  }
  // The test library loaded into the editor arms a fault of the frame's window procedure,
  // and the message that runs into it is posted; false when the library could not arm it.
  static bool FaultInTheLoop(const Editor& e, HWND frame) {
    const std::wstring probe = BinFolder() + L"\\AppCrashProbe.dll";
    if (!LoadLibraryInProcess(e.pi.hProcess, probe)) return false;
    HMODULE local = LoadLibraryW(probe.c_str());
    if (!local) return false;
    const DWORD armed = CallInProcess(e.pi.hProcess, L"AppCrashProbe.dll", local, "ArmFrameFault", nullptr);
    FreeLibrary(local);
    return armed == 1 && PostMessageW(frame, WM_APP + 0x77, 0, 0);
  }
  static void SetHangCheckVer(DWORD value) {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", value);
    CloseSettingsKey(key);
  }
  // Once an editor's window stands, it records that no hang is to be suspected.
  static void WaitUntilWindowStood() {
    for (int i = 0; i < 50 && HangCheckVer() != 0x80000000u; ++i) Sleep(100);
  }
  static DWORD HangCheckVer() {
    HKEY key = OpenSettingsKey(nullptr, 0);
    DWORD value = ReadSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    return value;
  }
  static std::wstring TempFile(const wchar_t* name, const char* text) { return WriteTempFile(name, text); }
};

TEST_F(EditorProcess, StandsOnAFileAndEndsOnClose) {
  SetHangCheckVer(0xFFFFFFFF);
  std::wstring file = TempFile(L"tw_stand.txt", "hello\r\n");
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, L"TarnwickStartMainLoopEvent");
  Editor e;
  ASSERT_TRUE(e.Start(L"\"" + file + L"\""));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(WaitForSingleObject(started, 5000), WAIT_OBJECT_0) << "the start-main-loop event was not set";
  WCHAR title[256];
  GetWindowTextW(frame, title, 256);
  EXPECT_NE(std::wstring(title).find(L"tw_stand.txt"), std::wstring::npos) << std::string(title, title + wcslen(title));
  EXPECT_NE(FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr), nullptr);
  // A frame answers the hang-check ping with 0.
  DWORD_PTR answer = 99;
  ASSERT_TRUE(SendMessageTimeoutW(frame, WMX_PING, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
  EXPECT_EQ(answer, 0u);
  // Once the window stands, the next start need not suspect a hang.
  WaitUntilWindowStood();
  EXPECT_EQ(HangCheckVer(), 0x80000000u);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
  CloseHandle(started);
  DeleteFileW(file.c_str());
}

TEST_F(EditorProcess, ThreeEditorsStandSideBySide) {
  SetHangCheckVer(0xFFFFFFFF);
  Editor editors[3];
  HWND frames[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(editors[i].Start(L""));
    frames[i] = FindWindowOf(editors[i].pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frames[i], nullptr) << "editor " << i;
  }
  EXPECT_EQ(CountFrames(), 3);
  for (int i = 0; i < 3; ++i) {
    DWORD_PTR answer = 99;
    EXPECT_TRUE(SendMessageTimeoutW(frames[i], WMX_PING, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
    EXPECT_EQ(answer, 0u);
  }
  for (int i = 0; i < 3; ++i) {
    PostMessageW(frames[i], WM_CLOSE, 0, 0);
    EXPECT_EQ(editors[i].Wait(10000), 0u) << "editor " << i;
  }
  EXPECT_EQ(CountFrames(), 0);
}

// Each editor joins the block the first one made and notes its frame there as the newest;
// the two, then three of them see each other as frames and each ends on WM_CLOSE.
TEST_F(EditorProcess, TwoAndThreeEditorsJoinOneBlock) {
  SetHangCheckVer(0xFFFFFFFF);
  struct View {
    SharedMemLink link = {};
    ~View() {
      if (link.view) UnmapViewOfFile(link.view);
      if (link.mapping) CloseHandle(link.mapping);
    }
  } seen;
  Editor editors[3];
  HWND frames[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(editors[i].Start(L""));
    frames[i] = FindWindowOf(editors[i].pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frames[i], nullptr) << "editor " << i;
    if (i == 0) {
      ASSERT_EQ(AttachSharedMemoryView(&seen.link), 1) << "the first editor made no block";
    }
    EXPECT_EQ(seen.link.view->lastCreatedFrame, reinterpret_cast<uintptr_t>(frames[i])) << "editor " << i;
    EXPECT_EQ(CountFrames(), i + 1);
    // The newest start found the others by their class: a pending start would have asked them.
    for (int j = 0; j <= i; ++j) {
      DWORD_PTR answer = 99;
      EXPECT_TRUE(SendMessageTimeoutW(frames[j], WMX_PING, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
      EXPECT_EQ(answer, 0u);
    }
  }
  for (int i = 2; i >= 0; --i) {
    PostMessageW(frames[i], WM_CLOSE, 0, 0);
    EXPECT_EQ(editors[i].Wait(10000), 0u) << "editor " << i;
    EXPECT_EQ(CountFrames(), i);
  }
}

// A start waits for the start mutex while another start holds it, and after 15 s goes on
// without it rather than hang behind a start that never finishes.
TEST_F(EditorProcess, StartWaitsForTheStartMutexThenGoesOnWithoutIt) {
  SetHangCheckVer(0xFFFFFFFF);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, L"TarnwickBeginV300");
  ASSERT_NE(mutex, nullptr);
  {
    Editor e;
    ASSERT_TRUE(e.Start(L""));
    EXPECT_EQ(FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 3000), nullptr) << "stood while the mutex was held";
    ReleaseMutex(mutex);
    HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frame, nullptr);
    // Once its window stands the editor has given the mutex back.
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    WaitUntilWindowStood();
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(e.Wait(10000), 0u);
  }
  Editor e;
  DWORD start = GetTickCount();
  ASSERT_TRUE(e.Start(L""));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 40000);
  DWORD took = GetTickCount() - start;
  ASSERT_NE(frame, nullptr) << "the start did not give up waiting";
  EXPECT_GE(took, 14000u);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// A frame that keeps answering its program path with nothing (another editor still
// starting, or something posing as one) is asked three times, three seconds apart; then
// the start goes on as the first editor instead of asking for ever.
TEST_F(EditorProcess, AFrameWithoutAProgramPathDoesNotHoldTheStart) {
  SetHangCheckVer(0xFFFFFFFF);
  volatile LONG asked = 0;
  StandInFrame blank([&asked](UINT m, WPARAM wp, LPARAM, LRESULT* result) {
    if (m != WMX_QUERY_MODULEPATH) return false;
    InterlockedIncrement(&asked);
    ReleaseReceivedBlock(reinterpret_cast<HANDLE>(wp), nullptr);  // the block stays zero: an empty path
    *result = 1;
    return true;
  });
  ASSERT_NE(blank.window(), nullptr);
  Editor e;
  DWORD start = GetTickCount();
  ASSERT_TRUE(e.Start(L""));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 40000);
  DWORD took = GetTickCount() - start;
  ASSERT_NE(frame, nullptr) << "the start is still asking";
  EXPECT_EQ(asked, 3);
  EXPECT_GE(took, 8500u);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
}

// A start left under way from before, with no editor to answer, asks before going on.
TEST_F(EditorProcess, PendingStartWithoutAnEditorAsksAndNoEndsIt) {
  SetHangCheckVer(0);
  Editor e;
  e.hangCheck = true;
  ASSERT_TRUE(e.Start(L""));
  SeenBox dialog = WaitForBoxOf(e.pi.dwProcessId);
  ASSERT_NE(dialog.window, nullptr) << "the hang-check dialog did not come up;" << BoxesShownBy(e.pi.dwProcessId);
  EXPECT_NE(GetDlgItem(dialog.window, 1331), nullptr) << dialog.Text();
  PressBox(dialog.window, IDNO);
  EXPECT_EQ(e.Wait(10000), 0u);
  EXPECT_EQ(CountFrames(), 0);
}

TEST_F(EditorProcess, SemicolonOptionSkipsTheCheck) {
  SetHangCheckVer(0);
  Editor e;
  ASSERT_TRUE(e.Start(L"/;"));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(StandingBoxOf(e.pi.dwProcessId), nullptr);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
}

// An editor started from another install folder while one runs asks before it goes on;
// No ends it without a window. The question names both program paths, the running
// one as its frame answers for it.
TEST_F(EditorProcess, AnEditorOfAnotherFolderAsksAndNoEndsIt) {
  Editor first;
  ASSERT_TRUE(first.Start(L"/;"));
  HWND frame = FindWindowOf(first.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring other = std::wstring(temp) + L"TwOtherInstall";
  CreateDirectoryW(other.c_str(), nullptr);
  for (const WCHAR* file : {L"Vessa.exe", L"TARNMSUB.DLL"})
    ASSERT_TRUE(CopyFileW((BinFolder() + L"\\" + file).c_str(), (other + L"\\" + file).c_str(), FALSE));
  std::wstring line = L"\"" + other + L"\\Vessa.exe\" /;";
  STARTUPINFOW si = {sizeof si};
  Editor second;
  const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, other.c_str(), &si, &second.pi);
  const DWORD startError = started ? 0 : GetLastError();
  ASSERT_TRUE(started) << "the copy did not start: error " << startError;
  SeenBox box = AnswerBoxOf(second.pi.dwProcessId, IDNO);
  ASSERT_NE(box.window, nullptr) << "no question from the second editor;" << BoxesShownBy(second.pi.dwProcessId);
  const std::wstring& question = box.text;
  EXPECT_NE(question.find(L"already executing Vessa Editor on another folder"), std::wstring::npos) << box.Text();
  EXPECT_NE(question.find(BinFolder() + L"\\Vessa.exe"), std::wstring::npos) << box.Text();
  EXPECT_NE(question.find(other + L"\\Vessa.exe"), std::wstring::npos) << box.Text();
  EXPECT_EQ(second.Wait(10000), 0u);
  EXPECT_EQ(CountFrames(), 1);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Wait(10000), 0u);
  for (const WCHAR* file : {L"Vessa.exe", L"TARNMSUB.DLL"}) DeleteFileW((other + L"\\" + file).c_str());
  RemoveDirectoryW(other.c_str());
}

// A running frame that answers the ping lets a pending start go on without asking.
TEST_F(EditorProcess, LiveFrameLetsAPendingStartGoOn) {
  SetHangCheckVer(0xFFFFFFFF);
  Editor first;
  ASSERT_TRUE(first.Start(L""));
  HWND frame1 = FindWindowOf(first.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame1, nullptr);
  WaitUntilWindowStood();
  SetHangCheckVer(0);
  Editor second;
  second.hangCheck = true;
  ASSERT_TRUE(second.Start(L""));
  HWND frame2 = FindWindowOf(second.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame2, nullptr);
  EXPECT_EQ(StandingBoxOf(second.pi.dwProcessId), nullptr);
  PostMessageW(frame2, WM_CLOSE, 0, 0);
  PostMessageW(frame1, WM_CLOSE, 0, 0);
  EXPECT_EQ(second.Wait(10000), 0u);
  EXPECT_EQ(first.Wait(10000), 0u);
}


// The block fills whole pages; without `terminated` the command line runs to the very
// end of the mapping with no zero after it.
HANDLE MakeStartBlock(const std::wstring& folder, const std::wstring& line, bool terminated = true) {
  std::wstring data = folder + L'\0' + line;
  if (terminated) data += L'\0';
  size_t bytes = (data.size() * 2 + 4095) / 4096 * 4096;
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(bytes), nullptr);
  WCHAR* view = static_cast<WCHAR*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  for (size_t i = 0; i < bytes / 2; ++i) view[i] = terminated ? 0 : L'x';
  memcpy(view, data.data(), data.size() * 2);
  UnmapViewOfFile(view);
  return mapping;
}

std::wstring OwnPath() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

bool WaitForFile(const std::wstring& path, DWORD ms) {
  return WaitFor([&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, ms);
}

// Any process of the desktop may send the start request: only this program's own file starts.
TEST(StartProcessHere, OnlyTheOwnProgramStarts) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring marker = std::wstring(temp) + L"tw_start_here.xml";
  DeleteFileW(marker.c_str());
  struct Case {
    std::wstring line;
    LRESULT expected;
  } cases[] = {
      {L"cmd.exe /c echo x > \"" + marker + L"\"", 0},
      {L"\"" + BinFolder() + L"\\Vessa.exe\" /;", 0},  // another file of the folder is not this program
      {L"\"" + OwnPath() + L"x\" /;", 0},
      {L"\"" + OwnPath(), 0},  // unclosed quote
      {L"\"" + OwnPath() + L"\" --gtest_filter=NoSuchTest --gtest_output=xml:\"" + marker + L"\"", 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartProcessFromMapping(MakeStartBlock(temp, c.line)), c.expected)
        << std::string(c.line.begin(), c.line.end());
  }
  EXPECT_TRUE(WaitForFile(marker, 20000)) << "the own program did not start";
  DeleteFileW(marker.c_str());
  // A block whose command line is not terminated inside the mapping is refused.
  // (If it were taken, the child would run no test.)
  EXPECT_EQ(StartProcessFromMapping(MakeStartBlock(temp, L"\"" + OwnPath() + L"\" --gtest_filter=NoSuchTest ", false)), 0);
}

TEST(StartProcessHere, OwnProgramTokenForms) {
  const WCHAR* rest = nullptr;
  std::wstring quoted = L"\"" + OwnPath() + L"\" /r a.txt";
  EXPECT_TRUE(CommandLineStartsWithOwnProgram(quoted.c_str(), &rest));
  EXPECT_EQ(std::wstring(rest), L" /r a.txt");
  std::wstring bare = OwnPath() + L" x";
  EXPECT_EQ(CommandLineStartsWithOwnProgram(bare.c_str(), nullptr), OwnPath().find(L' ') == std::wstring::npos);
  EXPECT_FALSE(CommandLineStartsWithOwnProgram(L"", nullptr));
}

// The request reaches a running editor through a duplicated mapping, as an elevated start sends it.
TEST_F(EditorProcess, RunningEditorRefusesForeignStartRequests) {
  SetHangCheckVer(0xFFFFFFFF);
  Editor e;
  ASSERT_TRUE(e.Start(L""));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring marker = std::wstring(temp) + L"tw_foreign.txt";
  DeleteFileW(marker.c_str());
  HANDLE block = MakeStartBlock(temp, L"cmd.exe /c echo x > \"" + marker + L"\"");
  HANDLE remote = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), block, e.pi.hProcess, &remote, 0, FALSE, DUPLICATE_SAME_ACCESS));
  DWORD_PTR answer = 99;
  ASSERT_TRUE(SendMessageTimeoutW(frame, WMX_START_PROCESS_HERE, reinterpret_cast<WPARAM>(remote), 0,
                                  SMTO_ABORTIFHUNG | SMTO_BLOCK, 10000, &answer));
  EXPECT_EQ(answer, 0u);
  // The answer comes after the handler's work: had it started the command, the process
  // would stand now (a shell start takes longer than this look), or have written its file.
  EXPECT_EQ(ChildrenNamed(e.pi.dwProcessId, L"cmd.exe"), 0);
  EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
  CloseHandle(block);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
}

// The standby record holds 1043 bytes of wake-up code; a longer start gets a process of
// its own instead of cut code.
TEST(StandbyHandOver, CodeTheRecordCannotHoldStartsAProcessOfItsOwn) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring marker = std::wstring(temp) + L"tw_long_start.xml";
  DeleteFileW(marker.c_str());
  LocalInstance owned(0);
  EditorInstance* instance = owned.get();
  char markerText[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, marker.c_str(), -1, markerText, sizeof markerText, nullptr, nullptr);
  std::string line = "--gtest_filter=NoSuchTest --gtest_output=xml:\"" + std::string(markerText) + "\"";
  line += std::string(1100, ' ');
  EXPECT_EQ(HandOverToStandbyEditor(instance, line.c_str(), static_cast<int>(line.size()), SW_HIDE, line.c_str()), 32);
  EXPECT_TRUE(WaitForFile(marker, 20000));
  DeleteFileW(marker.c_str());
}



// A standby entry whose window is gone, or is no hidden editor frame, would swallow the
// start: the start gets a process of its own and the entry leaves the table.
TEST(StandbyHandOver, AStandbyThatIsGoneStartsAProcessOfItsOwn) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring marker = std::wstring(temp) + L"tw_dead_standby.xml";
  char markerText[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, marker.c_str(), -1, markerText, sizeof markerText, nullptr, nullptr);
  std::string line = "--gtest_filter=NoSuchTest --gtest_output=xml:\"" + std::string(markerText) + "\"";

  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  HWND shown = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    HWND standby;
  } cases[] = {{"window gone", gone}, {"not a hidden editor frame", shown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(marker.c_str());
    LocalInstance local;
    EditorInstance* instance = local.get();
    instance->shared.link.helper->standbyCount = 2;
    instance->shared.link.helper->standbyCount2 = 2;
    instance->shared.link.view->standbyWindows[0] = reinterpret_cast<uintptr_t>(c.standby);
    instance->shared.link.view->standbyWindows[1] = 77;
    EXPECT_EQ(HandOverToStandbyEditor(instance, nullptr, 0, SW_HIDE, line.c_str()), 32);
    EXPECT_TRUE(WaitForFile(marker, 20000)) << "no process was started for the open";
    EXPECT_EQ(instance->shared.link.helper->standbyCount, 1);
    EXPECT_EQ(instance->shared.link.helper->standbyCount2, 1);
    EXPECT_EQ(instance->shared.link.view->standbyWindows[0], 77u);
    EXPECT_EQ(instance->shared.link.helper->standbyTakingOver, 0) << "marked as taken over";
  }
  DestroyWindow(shown);
  DeleteFileW(marker.c_str());
}

// Which frames count as editor windows: a standby editor only when asked for, the resident
// window and a pooled common frame only as "any frame".
TEST(Discovery, WhatCountsAsAnEditorWindow) {
  StandInFrame frame([](UINT, WPARAM, LPARAM, LRESULT*) { return false; });
  HWND w = frame.window();
  ASSERT_NE(w, nullptr);
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  enum Role { kPlain, kStandby, kResident, kPooled, kOtherClass };
  struct Case {
    const char* name;
    Role role;
    bool plain, withStandby, anyFrame, anyWithStandby;  // (anyFrame, includeStandby) = 00, 01, 10, 11
  } cases[] = {
      {"an editor frame", kPlain, true, true, true, true},
      {"a standby editor", kStandby, false, true, false, true},
      {"the resident window", kResident, false, false, true, true},
      {"a pooled common frame", kPooled, false, false, true, true},
      {"another class", kOtherClass, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalInstance local;
    HWND target = c.role == kOtherClass ? other : w;
    if (c.role == kStandby) {
      local.helper()->standbyCount = 1;
      local.view()->standbyWindows[0] = reinterpret_cast<uintptr_t>(w);
    }
    if (c.role == kResident) local.helper()->residentWindow = reinterpret_cast<uintptr_t>(w);
    if (c.role == kPooled) {
      local.get()->config.live.fields.env.TabEdit = 1;
      local.get()->config.live.fields.env.TabEditCommFrameInv = 1;
      EnableWindow(w, FALSE);
    }
    EXPECT_EQ(IsEditorWindow(local.get(), target, false, false), c.plain);
    EXPECT_EQ(IsEditorWindow(local.get(), target, false, true), c.withStandby);
    EXPECT_EQ(IsEditorWindow(local.get(), target, true, false), c.anyFrame);
    EXPECT_EQ(IsEditorWindow(local.get(), target, true, true), c.anyWithStandby);
    EnableWindow(w, TRUE);
  }
  DestroyWindow(other);
}

// With common frames, the limit counts the windows of all tab groups.
TEST(Discovery, EditorLimitInTabGroups) {
  struct Case {
    int limitOn, limit;
    bool allowed;
  } cases[] = {{0, 1, true}, {1, 3, false}, {1, 4, true}};
  for (const Case& c : cases) {
    LocalInstance local;
    EnvFields& env = local.get()->config.live.fields.env;
    env.TabEdit = 1;
    env.TabEditCommFrameInv = 1;
    env.LimitationExe = static_cast<uint8_t>(c.limitOn);
    env.LimitationExeNum = c.limit;
    local.view()->tabGroups[0].windowCount = 2;
    local.view()->tabGroups[63].windowCount = 1;
    local.view()->tabGroups[5].windowCount = -7;  // damaged: counts as none
    EXPECT_EQ(CanStartAnotherEditor(local.get()), c.allowed) << c.limitOn << " " << c.limit;
  }
}

// A broadcast reaches a standby editor and the resident window too; a history change
// also asks the resident window to refresh the panes' lists. Key, menu and environment
// changes name the sender.
TEST(Discovery, BroadcastsReachEveryFrame) {
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  static std::vector<Seen> seen;
  static CRITICAL_SECTION lock;
  InitializeCriticalSection(&lock);
  StandInFrame frame([](UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
    if (m >= WM_USER) {
      EnterCriticalSection(&lock);
      seen.push_back({m, wp, lp});
      LeaveCriticalSection(&lock);
    }
    return false;
  });
  ASSERT_NE(frame.window(), nullptr);
  LocalInstance local;
  HWND self = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  local.get()->hwndFrame = self;
  local.helper()->standbyCount = 1;
  local.view()->standbyWindows[0] = reinterpret_cast<uintptr_t>(frame.window());
  local.helper()->residentWindow = reinterpret_cast<uintptr_t>(frame.window());
  seen.clear();
  BroadcastToEditors(local.get(), WMX_HISTORY_CHANGED, 5);
  BroadcastToEditors(local.get(), WMX_ENV_CHANGED, 7);
  // The resident window's refresh is posted: taken once the frame's thread gets to it.
  std::vector<Seen> got;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
    EnterCriticalSection(&lock);
    got = seen;
    LeaveCriticalSection(&lock);
    if (got.size() >= 3) break;
  }
  ASSERT_EQ(got.size(), 3u);
  auto find = [&got](UINT message) {
    for (const Seen& x : got)
      if (x.message == message) return x;
    return Seen{0, 0, 0};
  };
  Seen history = find(WMX_HISTORY_CHANGED), env = find(WMX_ENV_CHANGED), refresh = find(WMX_PANE_HOSTCMD);
  EXPECT_EQ(history.wParam, 5u);
  EXPECT_EQ(history.lParam, 0);
  EXPECT_EQ(env.wParam, 7u);
  EXPECT_EQ(env.lParam, reinterpret_cast<LPARAM>(self));
  EXPECT_EQ(LOWORD(refresh.wParam), 1201);
  EXPECT_EQ(refresh.lParam, 3);
  DestroyWindow(self);
  DeleteCriticalSection(&lock);
}

// A new window is had from the standby editor only when nothing about the window asks
// for a start of its own and a hidden editor frame waits in the table.
TEST(StandbyHandOver, WhenAStandbyEditorMayBeUsed) {
  StandInFrame standby([](UINT, WPARAM, LPARAM, LRESULT*) { return false; });
  ASSERT_NE(standby.window(), nullptr);
  HWND otherClass = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND visible = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  struct Case {
    const char* name;
    std::function<void(EditorInstance*)> change;
    bool usable;
  } cases[] = {
      {"a hidden frame waits", [](EditorInstance*) {}, true},
      {"kept position only", [](EditorInstance* i) { i->config.live.fields.env.LastWinPos = 1; }, true},
      {"tab mode", [](EditorInstance* i) { i->config.live.fields.env.TabEdit = 1; }, false},
      {"kept size", [](EditorInstance* i) { i->config.live.fields.env.LastWinPos = 2; }, false},
      {"AutoShrink", [](EditorInstance* i) { i->config.live.fields.env.AutoShrink = 1; }, false},
      {"explorer pane", [](EditorInstance* i) { i->shared.link.view->explorerPaneShown = 1; }, false},
      {"output pane", [](EditorInstance* i) { i->shared.link.view->outputPaneShown = 1; }, false},
      {"short helper block", [](EditorInstance* i) { i->shared.link.helperBytes = 57789; }, false},
      {"no standby", [](EditorInstance* i) { i->shared.link.helper->standbyCount = 0; }, false},
      {"count out of range", [](EditorInstance* i) { i->shared.link.helper->standbyCount = -5; }, false},
      {"taking over another start", [](EditorInstance* i) { i->shared.link.helper->standbyTakingOver = 1; }, false},
      {"it is the resident window",
       [&](EditorInstance* i) { i->shared.link.helper->residentWindow = reinterpret_cast<uintptr_t>(standby.window()); },
       false},
      {"visible", [&](EditorInstance* i) { i->shared.link.view->standbyWindows[0] = reinterpret_cast<uintptr_t>(visible); },
       false},
      {"another class",
       [&](EditorInstance* i) { i->shared.link.view->standbyWindows[0] = reinterpret_cast<uintptr_t>(otherClass); }, false},
      {"gone", [&](EditorInstance* i) { i->shared.link.view->standbyWindows[0] = reinterpret_cast<uintptr_t>(gone); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalInstance local;
    local.helper()->standbyCount = 1;
    local.view()->standbyWindows[0] = reinterpret_cast<uintptr_t>(standby.window());
    c.change(local.get());
    EXPECT_EQ(CanUseStandbyEditor(local.get()), c.usable);
  }
  DestroyWindow(otherClass);
  DestroyWindow(visible);
}

// The crash report beside the program; false when there is none.
bool ReadCrashReport(const std::wstring& path, std::string* report) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  report->assign(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(f, &(*report)[0], static_cast<DWORD>(report->size()), &got, nullptr);
  CloseHandle(f);
  report->resize(got);
  return true;
}

// An outside hang monitor makes the editor call its DebugExport; the editor then
// writes a crash report beside the program and says so in a box.
TEST_F(EditorProcess, DebugExportWritesACrashReport) {
  Editor e;
  std::wstring dump;
  HWND frame = StartForCrash(&e, &dump);
  ASSERT_NE(frame, nullptr);

  std::wstring program = BinFolder() + L"\\Vessa.exe";
  HMODULE image = LoadLibraryExW(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(GetProcAddress(image, "DebugExport"), nullptr) << "Vessa.exe does not export DebugExport";
  HANDLE thread = StartInProcess(e.pi.hProcess, L"Vessa.exe", image, "DebugExport", reinterpret_cast<void*>(0x1234));
  FreeLibrary(image);
  ASSERT_NE(thread, nullptr);
  SeenBox box = AnswerBoxOf(e.pi.dwProcessId, IDOK);
  ASSERT_NE(box.window, nullptr) << "no box after the report;" << BoxesShownBy(e.pi.dwProcessId);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);

  std::string text;
  ASSERT_TRUE(ReadCrashReport(dump, &text)) << "no dump.txt beside the program";
  EXPECT_NE(text.find("Exception code="), std::string::npos);
  EXPECT_NE(text.find("0000000000001234"), std::string::npos) << "the hang position is not in the report";
  DeleteFileW(dump.c_str());
  PostMessageW(frame, WM_CLOSE, 0, 0);
  e.Wait(10000);
}


// A fault on the editor's main thread, inside a window procedure run by its loop (a test
// library loaded into the editor arranges it): the report is written beside the program,
// the error box says where, and the process ends with 1.
TEST_F(EditorProcess, AFaultInTheLoopWritesACrashReportAndEndsWithOne) {
  Editor e;
  std::wstring dump;
  HWND frame = StartForCrash(&e, &dump);
  ASSERT_NE(frame, nullptr);

  ASSERT_TRUE(FaultInTheLoop(e, frame)) << "the crash probe was not armed in the editor";
  SeenBox box = AnswerBoxOf(e.pi.dwProcessId, IDOK);
  ASSERT_NE(box.window, nullptr) << "no box after the fault;" << BoxesShownBy(e.pi.dwProcessId);
  EXPECT_TRUE(box.Holds(L"dump.txt")) << box.Text();
  // The chance to save comes next (a case below takes it); declined, the process ends.
  EXPECT_NE(AnswerBoxOf(e.pi.dwProcessId, IDOK, {nullptr, L"You can try save file"}).window, nullptr)
      << BoxesShownBy(e.pi.dwProcessId);
  SeenBox save = WaitForBoxOf(e.pi.dwProcessId, {nullptr, L"(Please save it by the different file name).txt"});
  EXPECT_NE(save.window, nullptr) << BoxesShownBy(e.pi.dwProcessId);
  if (save.window) DismissBox(save.window);
  EXPECT_EQ(e.Wait(10000), 1u);

  std::string report;
  ASSERT_TRUE(ReadCrashReport(dump, &report)) << "no dump.txt beside the program";
  EXPECT_NE(report.find("Exception code=C0000005"), std::string::npos) << report.substr(0, 200);
  // The message being dispatched when it faulted: taken, translated, dispatching.
  char line[64];
  snprintf(line, sizeof line, "D:%08x M:%08X P:%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(frame)),
           WM_APP + 0x77, 0x1Bu);
  EXPECT_NE(report.find(line), std::string::npos) << line;
  // The report names the common controls' version the start-up found: 0 there means the
  // version flags were never set, and with them every "Vista or later" path of the program
  // (split buttons, the double-buffered lists) and the toolbar's version checks were off.
  const size_t comctl = report.find("Comctl:");
  ASSERT_NE(comctl, std::string::npos) << report.substr(0, 300);
  EXPECT_NE(report.compare(comctl + 7, 8, "00000000"), 0) << "the version flags were not set at start-up: "
                                                           << report.substr(comctl, 15);
  DeleteFileW(dump.c_str());
  EXPECT_EQ(CountFrames(), 0);
}

// A fault with a modified document: after the report's box the editor warns that a save
// may fail, then offers Save As under a name that asks for another one, and the name the
// user types there holds the document as it stood (the file it came from is not touched).
// Only then does the process end, with 1.
TEST_F(EditorProcess, AFaultOffersToSaveTheModifiedDocumentUnderANewName) {
  SetHangCheckVer(0xFFFFFFFF);
  const std::wstring file = TempFile(L"tw_crash_doc.txt", "kept\r\n");
  const std::wstring saved = TempFile(L"tw_crash_saved.txt", "");
  DeleteFileW(saved.c_str());
  const std::wstring dump = BinFolder() + L"\\dump.txt";
  DeleteFileW(dump.c_str());
  Editor e;
  ASSERT_TRUE(e.Start(L"\"" + file + L"\""));
  HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(frame, nullptr);
  typed::Activate(frame);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(KeysInto(frame, "ctrl+Home"));
  ASSERT_TRUE(TypeInto(frame, L"Y"));
  ASSERT_TRUE(WaitFor([&] {
    WCHAR title[300] = L"";
    GetWindowTextW(frame, title, 300);
    return std::wstring(title).find(L"(updated)") != std::wstring::npos;
  }, 10000)) << "the typed key did not modify the document";

  ASSERT_TRUE(FaultInTheLoop(e, frame)) << "the crash probe was not armed in the editor";

  SeenBox report = AnswerBoxOf(e.pi.dwProcessId, IDOK, {nullptr, L"dump.txt"});
  ASSERT_NE(report.window, nullptr) << "no box after the fault;" << BoxesShownBy(e.pi.dwProcessId);
  SeenBox warning = AnswerBoxOf(e.pi.dwProcessId, IDOK, {nullptr, L"You can try save file, before terminate program."});
  ASSERT_NE(warning.window, nullptr) << "no warning before the save;" << BoxesShownBy(e.pi.dwProcessId);
  EXPECT_TRUE(warning.Holds(L"Please save it by the different file name.")) << warning.Text();
  SeenBox dialog = WaitForBoxOf(e.pi.dwProcessId, {nullptr, L"(Please save it by the different file name).txt"});
  ASSERT_NE(dialog.window, nullptr) << "no Save As on the name that asks for another;" << BoxesShownBy(e.pi.dwProcessId);
  ASSERT_TRUE(KeysInto(dialog.window, "ctrl+a"));
  ASSERT_TRUE(TypeInto(dialog.window, saved));
  ASSERT_TRUE(KeysInto(dialog.window, "Return"));
  EXPECT_EQ(e.Wait(20000), 1u) << "the process did not end after the save";

  EXPECT_EQ(typed::ReadBytes(saved), "Ykept\r\n") << "what was saved under the typed name";
  EXPECT_EQ(typed::ReadBytes(file), "kept\r\n") << "the save after the fault wrote over the document's own file";
  DeleteFileW(saved.c_str());
  DeleteFileW(file.c_str());
  DeleteFileW(dump.c_str());
  EXPECT_EQ(CountFrames(), 0);
}


POINT TopLeft(HWND w) {
  WINDOWPLACEMENT wp = {sizeof wp};
  GetWindowPlacement(w, &wp);
  return {wp.rcNormalPosition.left, wp.rcNormalPosition.top};
}

// Windows placed by default never sit exactly on top of each other.
TEST_F(EditorProcess, EditorsPlacedByDefaultDoNotCoverEachOther) {
  SetHangCheckVer(0xFFFFFFFF);
  Editor editors[3];
  HWND frames[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(editors[i].Start(L""));
    frames[i] = FindWindowOf(editors[i].pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frames[i], nullptr);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      POINT a = TopLeft(frames[i]), b = TopLeft(frames[j]);
      EXPECT_FALSE(a.x == b.x && a.y == b.y) << i << " and " << j << " at " << a.x << "," << a.y;
    }
  for (int i = 0; i < 3; ++i) {
    PostMessageW(frames[i], WM_CLOSE, 0, 0);
    editors[i].Wait(10000);
  }
}

// With "LastWinPos" the window comes back where the last one was closed.
TEST_F(EditorProcess, LastWindowPositionIsKept) {
  SetHangCheckVer(0xFFFFFFFF);
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "LastWinPos", 1);
  CloseSettingsKey(env);
  HKEY pos = OpenSettingsKey("WinPos", 1);
  WriteSettingDword(pos, "x", 100);
  WriteSettingDword(pos, "y", 120);
  WriteSettingDword(pos, "cx", 500);
  WriteSettingDword(pos, "cy", 400);
  WriteSettingDword(pos, "max", 0);
  CloseSettingsKey(pos);
  {
    Editor e;
    ASSERT_TRUE(e.Start(L""));
    HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frame, nullptr);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 400);
    SetWindowPos(frame, nullptr, 150, 160, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageTimeoutW(frame, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    EXPECT_EQ(e.Wait(10000), 0u);
  }
  pos = OpenSettingsKey("WinPos", 0);
  EXPECT_EQ(ReadSettingDword(pos, "x", 0), 150u);
  EXPECT_EQ(ReadSettingDword(pos, "y", 0), 160u);
  EXPECT_EQ(ReadSettingDword(pos, "cx", 0), 600u);
  EXPECT_EQ(ReadSettingDword(pos, "cy", 0), 450u);
  CloseSettingsKey(pos);
  env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "LastWinPos", 0);
  CloseSettingsKey(env);
}

// With "LastWinPos" bit 1 each document comes back where its own window was closed,
// whatever window was closed after it.
TEST_F(EditorProcess, ADocumentsOwnPositionComesBackFromTheHistory) {
  SetHangCheckVer(0xFFFFFFFF);
  HKEY env = OpenSettingsKey("Env", 1);
  const DWORD kept = ReadSettingDword(env, "LastWinPos", 0);
  WriteSettingDword(env, "LastWinPos", 3);
  CloseSettingsKey(env);
  const std::wstring first = WriteTempFile(L"tw_own_place_a.txt", "a\r\n");
  const std::wstring second = WriteTempFile(L"tw_own_place_b.txt", "b\r\n");
  // Opens the file, moves its window (when to is given) once the document stands (it is in
  // the file history then) and closes it; its rectangle then.
  auto round = [](const std::wstring& file, const RECT* to) {
    RunningEditor e;
    RECT r = {};
    if (!e.Start(file) || !e.Loaded()) return r;
    if (to) SetWindowPos(e.frame, nullptr, to->left, to->top, to->right - to->left, to->bottom - to->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(e.frame, &r);
    e.Close();
    return r;
  };
  // The file history lives in the editors' shared block: an editor stands meanwhile, as
  // the resident one would.
  Editor keeper;
  ASSERT_TRUE(keeper.Start(L""));
  HWND keeperFrame = FindWindowOf(keeper.pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(keeperFrame, nullptr);
  const RECT a = {110, 130, 610, 530}, b = {220, 240, 820, 690};
  const RECT moved = round(first, &a);
  EXPECT_TRUE(EqualRect(&a, &moved)) << "the window took the place it was moved to";
  round(second, &b);
  const RECT again = round(first, nullptr);
  EXPECT_EQ(again.left, a.left);
  EXPECT_EQ(again.top, a.top);
  EXPECT_EQ(again.right - again.left, a.right - a.left);
  EXPECT_EQ(again.bottom - again.top, a.bottom - a.top);
  SendMessageTimeoutW(keeperFrame, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  keeper.Wait(10000);
  env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "LastWinPos", kept);
  CloseSettingsKey(env);
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

}  // namespace

// The command line that opens a folder: explorer.exe of the Windows folder, or, with the
// setting on, the file manager's own program registered for folders or directories (the
// directory key wins); any other registered program leaves explorer.exe.
TEST(FolderOpenCommand, ExplorerOrTheRegisteredFileManager) {
  const wchar_t* const kFolderKey = L"Folder\\shell\\Mossgate";
  const wchar_t* const kDirectoryKey = L"Directory\\shell\\Mossgate";
  auto Register = [](const wchar_t* key, const wchar_t* command) {
    if (!command) {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
      return;
    }
    HKEY k;
    const std::wstring sub = std::wstring(key) + L"\\command";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                   static_cast<DWORD>((wcslen(command) + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  };
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string explorer = std::string(windows) + "\\explorer.exe";
  const std::string select = "/n,/e,/select,\"C:\\a b\\x.txt\"";
  struct Case {
    const char* name;
    int setting;
    const wchar_t* folderCommand;
    const wchar_t* directoryCommand;
    std::string expected;
  } cases[] = {
      {"setting off", 0, nullptr, L"\"C:\\Tools\\Mossgate.exe\" \"%1\"", explorer},
      {"nothing registered", 1, nullptr, nullptr, explorer},
      {"quoted under Directory", 1, nullptr, L"\"C:\\Program Files\\Mg\\Mossgate64.exe\" \"%1\"",
       "\"C:\\Program Files\\Mg\\Mossgate64.exe\""},
      {"bare under Folder, any case", 1, L"C:\\Tools\\MOSSGATE32.EXE %1", nullptr, "\"C:\\Tools\\MOSSGATE32.EXE\""},
      {"Directory wins", 1, L"C:\\A\\Mossgate.exe %1", L"C:\\B\\Mossgate.exe %1", "\"C:\\B\\Mossgate.exe\""},
      {"another program", 1, nullptr, L"\"C:\\Tools\\Mossgate.exe.bak\" %1", explorer},
      {"another program under Directory", 1, L"C:\\A\\Mossgate.exe %1", L"C:\\Other\\files.exe %1",
       "\"C:\\A\\Mossgate.exe\""},
  };
  LocalInstance owned(0);
  EditorInstance* instance = owned.get();
  for (const Case& c : cases) {
    Register(kFolderKey, c.folderCommand);
    Register(kDirectoryKey, c.directoryCommand);
    instance->config.live.fields.env.ExplorerMossgate[0] = static_cast<uint8_t>(c.setting);
    char line[1200];
    ASSERT_EQ(GetFolderOpenCommand(instance, line, sizeof line, select.c_str()), 1) << c.name;
    EXPECT_EQ(std::string(line), c.expected + " " + select) << c.name;
  }
  Register(kFolderKey, nullptr);
  Register(kDirectoryKey, nullptr);
  // A line the buffer cannot hold is not cut: nothing is started from half a name.
  char small[24];
  EXPECT_EQ(GetFolderOpenCommand(instance, small, sizeof small, select.c_str()), 0);
  EXPECT_STREQ(small, "");
}
