// The bridge against the helper this build makes (a 64-bit stand-in that loads the x64
// copy of a library marked x86): the library is copied and marked here, so the native load
// fails as it would for a real 32-bit library and everything goes through the protocol.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/Bridge.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"
#include "platform/tests/MarkedLibrary.h"

namespace {

std::string Folder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *strrchr(path, '\\') = 0;
  return path;
}

// The test library, as it stands (64-bit) or as a copy whose PE header says x86.
std::string Library(bool marked32) {
  std::string source = Folder() + "\\BridgeTestLib.dll";
  if (!marked32) return source;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string target = std::string(temp) + "tw-bridge32-" + std::to_string(GetCurrentProcessId()) + ".twf";
  if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) return target;
  EXPECT_TRUE(CopyAsX86Library(source, target)) << source;
  return target;
}

struct Bridge : ::testing::Test {
  void TearDown() override {
    StopBridgeProcess();
    ClearBridgeBroken();
  }
  HMODULE Load32(int* bridged) {
    HMODULE m = LoadLibraryBridged(Library(true).c_str(), bridged);
    EXPECT_TRUE(m && *bridged) << "the marked library did not load through the helper";
    return m;
  }
};

TEST_F(Bridge, NativeLibraryLoadsWithoutHelper) {
  int bridged = 7;
  const int starts = BridgeStartCount();
  HMODULE m = LoadLibraryBridged(Library(false).c_str(), &bridged);
  ASSERT_TRUE(m);
  EXPECT_EQ(bridged, 0);
  EXPECT_EQ(BridgeStartCount(), starts);
  FARPROC add = GetProcAddressBridged(m, "Add", 0);
  int64_t args[3] = {1, 2, 39};
  uint8_t strings[3] = {};
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALL, add, 3, args, strings, 0, nullptr, 0), 42);
  EXPECT_EQ(FreeLibraryBridged(m, 0), 1);
}

TEST_F(Bridge, LoadCallsAndFreeThroughTheHelper) {
  const int starts = BridgeStartCount();
  int bridged = 0;
  HMODULE m = Load32(&bridged);
  ASSERT_TRUE(m);
  // A second 32-bit library reuses the running helper.
  int again = 0;
  HMODULE second = LoadLibraryBridged(Library(true).c_str(), &again);
  EXPECT_TRUE(second && again);
  EXPECT_EQ(BridgeStartCount(), starts + 1);

  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameBridged(m, name, MAX_PATH, 1), 0u);
  EXPECT_EQ(std::string(name), Library(true));
  EXPECT_EQ(GetProcAddressBridged(m, "NoSuchFunction", 1), nullptr);
  EXPECT_EQ(GetProcAddressBridged(m, std::string(300, 'x').c_str(), 1), nullptr);

  int64_t values[8] = {1, 2, 3, 4, 5, 6, 7, -1};
  uint8_t none[8] = {};
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALL, GetProcAddressBridged(m, "Add", 1), 8, values, none, 1, nullptr, 0), 27);
  // The high half travels in wParam.
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALL, GetProcAddressBridged(m, "Wide", 1), 0, values, none, 1, nullptr, 0),
            0x0000000100000002LL);

  const char* text = "abc";
  int64_t strs[2] = {reinterpret_cast<intptr_t>(text), 0};
  uint8_t both[2] = {1, 1};
  void* answer = nullptr;
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALLTEXT, GetProcAddressBridged(m, "Echo", 1), 2, strs, both, 1, &answer, 0), 1);
  ASSERT_TRUE(answer);
  EXPECT_STREQ(static_cast<char*>(answer), "echo:abc|");   // a null string arrives as an empty one
  FreeBridgedFilters(answer);
  const WCHAR* wide = L"\x3042z";
  int64_t w[1] = {reinterpret_cast<intptr_t>(wide)};
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALLTEXT, GetProcAddressBridged(m, "EchoW", 1), 1, w, both, 1, &answer, 1), 1);
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::wstring(static_cast<WCHAR*>(answer)), L"wide:\x3042z");
  FreeBridgedFilters(answer);
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALLTEXT, GetProcAddressBridged(m, "Nothing", 1), 0, w, none, 1, &answer, 0), 0);
  EXPECT_EQ(answer, nullptr);

  EXPECT_EQ(FreeLibraryBridged(second, 1), 1);
  EXPECT_EQ(FreeLibraryBridged(m, 1), 1);
  EXPECT_EQ(FreeLibraryBridged(m, 1), 0);
  EXPECT_FALSE(IsBridgeBroken());
}

TEST_F(Bridge, FiltersEnumerateVersionAndConvert) {
  int bridged = 0;
  HMODULE m = Load32(&bridged);
  ASSERT_TRUE(m);
  void* owned = nullptr;
  auto* records = static_cast<const char*>(EnumFiltersBridged(GetProcAddressBridged(m, "EnumTarnwickFilter", 1), 1, &owned));
  ASSERT_TRUE(records && owned);
  const char* names[3];
  int count = 0;
  for (const char* r = records; *reinterpret_cast<const uint32_t*>(r) == 40; r += 40, ++count) {
    ASSERT_LT(count, 3);
    memcpy(names, r + 8, sizeof names);
    if (count == 0) {
      EXPECT_STREQ(names[0], "Shout");
      EXPECT_STREQ(names[1], "second");
      EXPECT_STREQ(names[2], "&Shout");
      EXPECT_EQ(r[34], 1);
    } else {
      EXPECT_STREQ(names[0], "Mirror");
      EXPECT_EQ(names[1], nullptr);
    }
  }
  EXPECT_EQ(count, 2);
  FreeBridgedFilters(owned);
  EXPECT_EQ(GetFilterVersionBridged(GetProcAddressBridged(m, "TarnwickFilterGetVersion", 1), 1), 0x20001u);

  char parameter[261] = "p";
  HGLOBAL out = CallFilterBridged(BRIDGEREQ_FILTERMULTIBYTE, GetProcAddressBridged(m, "Shout", 1), nullptr, "hello",
                                  932, parameter, 260, 1);
  ASSERT_TRUE(out);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(out)), "HELLO");
  GlobalUnlock(out);
  GlobalFree(out);
  EXPECT_STREQ(parameter, "seen 932 p");
  // The rewritten parameter is cut to the caller's buffer.
  char small[6] = "";
  out = CallFilterBridged(BRIDGEREQ_FILTERMULTIBYTE, GetProcAddressBridged(m, "Shout", 1), nullptr, "x", 932, small,
                          sizeof small, 1);
  ASSERT_TRUE(out);
  GlobalFree(out);
  EXPECT_STREQ(small, "seen ");
  out = CallFilterBridged(BRIDGEREQ_FILTERWIDE, GetProcAddressBridged(m, "Mirror", 1), nullptr, L"ab\x3042", 0,
                          parameter, 260, 1);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::wstring(static_cast<WCHAR*>(GlobalLock(out))), L"\x3042" L"ba");
  GlobalUnlock(out);
  GlobalFree(out);
  EXPECT_STREQ(parameter, "mirrored");
}

TEST_F(Bridge, HelperEndingMidRequestBreaksTheConnection) {
  int bridged = 0;
  HMODULE m = Load32(&bridged);
  ASSERT_TRUE(m);
  int64_t args[1] = {};
  uint8_t none[1] = {};
  EXPECT_EQ(CallBridged(BRIDGEREQ_CALL, GetProcAddressBridged(m, "Die", 1), 0, args, none, 1, nullptr, 0), 0);
  EXPECT_TRUE(IsBridgeBroken());
  EXPECT_FALSE(IsBridgeAlive());
  EXPECT_EQ(TakeBridgeBroken(), 1);
  EXPECT_EQ(IsBridgeBroken(), 0);
  // Every operation now fails quietly; a new load starts the helper again.
  EXPECT_EQ(GetProcAddressBridged(m, "Add", 1), nullptr);
  EXPECT_TRUE(Load32(&bridged));
}

// The question "Break 64-32 connection?" while a call waits: No lets it go on, Yes ends it.
// Keys and commands that came meanwhile are dropped, not kept for later.
TEST_F(Bridge, CloseDuringCallAsksAndDropsInput) {
  int bridged = 0;
  HMODULE m = Load32(&bridged);
  ASSERT_TRUE(m);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, L"TwBridgeTestGo");
  FARPROC wait = GetProcAddressBridged(m, "Wait", 1);
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  int64_t args[1] = {};
  uint8_t none[1] = {};
  struct Case {
    int answer;
    int64_t result;
    bool broken;
  } cases[] = {{IDNO, 7, false}, {IDYES, 0, true}};
  for (const Case& c : cases) {
    ResetEvent(go);
    BoxAnswers boxes([&](const SeenBox&) {
      if (c.answer == IDNO) SetEvent(go);
      return c.answer;
    });
    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    PostMessageW(window, WM_COMMAND, 40001, 0);
    PostThreadMessageW(GetCurrentThreadId(), WMX_CLOSE_DEFERRED, 0, 0);
    EXPECT_EQ(CallBridged(BRIDGEREQ_CALL, wait, 0, args, none, 1, nullptr, 0), c.result) << c.answer;
    ASSERT_EQ(boxes.Count(), 1u) << c.answer;
    EXPECT_EQ(boxes.Text(0), "Break 64-32 connection?");
    EXPECT_EQ(boxes.Seen()[0].flags & (MB_DEFBUTTON2 | MB_YESNO), static_cast<UINT>(MB_DEFBUTTON2 | MB_YESNO));
    EXPECT_EQ(IsBridgeBroken() != 0, c.broken);
    EXPECT_EQ(IsBridgeAlive() != 0, !c.broken);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  }
  SetEvent(go);
  DestroyWindow(window);
  CloseHandle(go);
}

}  // namespace
