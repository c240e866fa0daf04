#include "platform/CrossProcess.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ShellServices.h"
#include "platform/tests/ChildRunner.h"
#include "platform/tests/PlatformChildProtocol.h"

namespace {

// One receiver process for all hand-over tests.
class HandOver : public ::testing::Test {
 protected:
  static PROCESS_INFORMATION child;
  static HWND receiver;

  static void SetUpTestSuite() {
    std::wstring name = L"TwTestReady" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    std::string narrow(name.begin(), name.end());
    if (StartChild(ChildExePath(), L"receiver " + name, &child) && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0) {
      DWORD pid = 0;
      for (HWND w = FindWindowW(L"TwTestReceiver", nullptr); w; w = FindWindowExW(nullptr, w, L"TwTestReceiver", nullptr)) {
        GetWindowThreadProcessId(w, &pid);
        if (pid == child.dwProcessId) receiver = w;
      }
    }
    CloseHandle(ready);
  }
  static void TearDownTestSuite() {
    if (receiver) PostMessageW(receiver, WM_CLOSE, 0, 0);
    if (child.hProcess) {
      if (WaitForSingleObject(child.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
      CloseHandle(child.hProcess);
      CloseHandle(child.hThread);
    }
  }
  void SetUp() override { ASSERT_NE(receiver, nullptr) << "receiver child did not start"; }

  // Whether a handle value is open in the child (checked by duplicating it back).
  static bool OpenInChild(HANDLE remote) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(child.hProcess, remote, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return false;
    CloseHandle(copy);
    return true;
  }
  static HANDLE lastRemote;
  static HANDLE remotes[4];
  static int remoteCount;
  static void RememberRemote(HWND, HANDLE remote) {
    lastRemote = remote;
    if (remoteCount < 4) remotes[remoteCount++] = remote;
  }
  static void DestroyVictimFirst(HWND, HANDLE remote) {
    lastRemote = remote;
    SendMessageW(receiver, MSG_DESTROY_VICTIM, 0, 0);
  }
};
PROCESS_INFORMATION HandOver::child;
HWND HandOver::receiver;
HANDLE HandOver::lastRemote;
HANDLE HandOver::remotes[4];
int HandOver::remoteCount;

struct Counted {
  uint32_t count;
  unsigned char bytes[5];
};

TEST_F(HandOver, ReceiverReadsTheBlockAndAnswers) {
  Counted data = {5, {1, 2, 3, 4, 5}};
  SetHandOverHook(RememberRemote);
  EXPECT_EQ(SendViaMapping(receiver, MSG_SUM_BYTES, 0, &data, sizeof data), 15);
  SetHandOverHook(nullptr);
  EXPECT_FALSE(OpenInChild(lastRemote)) << "the receiver closes the handle it was given";

  char text[64];
  EXPECT_EQ(RequestTextViaMapping(receiver, MSG_ANSWER_TEXT, text, sizeof text), 1);
  EXPECT_EQ(std::string(text), "answer from " + std::to_string(child.dwProcessId));
}

// The answer comes from another process: an unterminated one is cut at the block.
TEST_F(HandOver, UnterminatedAnswerIsCutAtTheBlock) {
  char text[40];
  memset(text, 'z', sizeof text);
  EXPECT_EQ(RequestTextViaMapping(receiver, MSG_FILL_REQUEST, text, 16), 1);
  EXPECT_EQ(std::string(text), std::string(15, 'A'));
  EXPECT_EQ(text[16], 'z') << "nothing written past the given size";
}

// A count that claims more than the block holds is cut at the mapping's real size.
TEST_F(HandOver, ReceiverBoundsCountsByTheMapping) {
  Counted data = {0x7FFFFFFF, {9, 9, 9, 9, 9}};
  EXPECT_EQ(SendViaMapping(receiver, MSG_SUM_BYTES, 0, &data, sizeof data), 45);
  EXPECT_NE(WaitForSingleObject(child.hProcess, 0), WAIT_OBJECT_0) << "the receiver survived";
}

TEST_F(HandOver, TimeOutsGiveTheFailureMarks) {
  remoteCount = 0;
  DWORD start = GetTickCount();
  SetHandOverHook(RememberRemote);
  EXPECT_EQ(SendViaMapping(receiver, MSG_SLOW_SEND, 0, "x", 1), -1);
  DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 250u);
  EXPECT_LT(took, 1200u) << "the sender does not wait for the slow receiver";

  start = GetTickCount();
  HANDLE block = RequestViaMapping(receiver, MSG_SLOW_REQUEST, 64);
  took = GetTickCount() - start;
  SetHandOverHook(nullptr);
  ASSERT_NE(block, nullptr);
  // The receiver is still busy with the slow send; waiting for the answer would take 2500 ms.
  EXPECT_LT(took, 2000u);
  const unsigned char* view = static_cast<const unsigned char*>(MapSharedMemory(block));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], NO_ANSWER_MARK0);
  EXPECT_EQ(view[1], NO_ANSWER_MARK1);
  UnmapViewOfFile(view);
  CloseHandle(block);

  // Whether the receiver still handles a timed-out message later (and closes the handle) or
  // never sees it (and the sender closes it), no handle stays open in the receiver.
  ASSERT_EQ(remoteCount, 2);
  for (int i = 0; i < 60 && (OpenInChild(remotes[0]) || OpenInChild(remotes[1])); ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(100);
  }
  EXPECT_FALSE(OpenInChild(remotes[0])) << "the slow send";
  EXPECT_FALSE(OpenInChild(remotes[1])) << "the request that timed out while queued";
}

TEST_F(HandOver, AnswerMinusOneOrVanishedWindowMeansNoAnswer) {
  char text[16] = "untouched";
  EXPECT_EQ(RequestTextViaMapping(receiver, MSG_REFUSE_REQUEST, text, sizeof text), 1);
  EXPECT_EQ(std::string(text), "\xFF");

  HWND victim = reinterpret_cast<HWND>(SendMessageW(receiver, MSG_MAKE_VICTIM, 0, 0));
  ASSERT_NE(victim, nullptr);
  // The window goes away between the duplication and the send: nobody there takes the
  // handle, so the sender closes it in the other process.
  SetHandOverHook(DestroyVictimFirst);
  strcpy(text, "untouched");
  EXPECT_EQ(RequestTextViaMapping(victim, MSG_ANSWER_TEXT, text, sizeof text), 1);
  SetHandOverHook(nullptr);
  EXPECT_EQ(std::string(text), "\xFF");
  ASSERT_NE(lastRemote, nullptr);
  EXPECT_FALSE(OpenInChild(lastRemote));

  EXPECT_EQ(SendViaMapping(victim, MSG_SUM_BYTES, 0, "x", 1), -1);
  EXPECT_EQ(RequestTextViaMapping(victim, MSG_ANSWER_TEXT, text, sizeof text), 1);
  EXPECT_EQ(std::string(text), "\xFF");
}

// --- file time --------------------------------------------------------------------------------

const FILETIME kSlowTime = {0x11111111, 0x01D00000};
const FILETIME kFastTime = {0x22222222, 0x01D10000};

BOOL ProbeForTest(const char* file, FILETIME* out) {
  if (!strcmp(file, "slow")) {
    Sleep(1000);
    *out = kSlowTime;
    return TRUE;
  }
  if (!strcmp(file, "missing")) return FALSE;
  *out = kFastTime;
  return TRUE;
}

struct FileTime : ::testing::Test {
  FileTimeProbeFn old = nullptr;
  void SetUp() override { old = SetFileTimeProbe(ProbeForTest); }
  void TearDown() override { SetFileTimeProbe(old); }
};

TEST_F(FileTime, WorkerAnswersWithinTheLimit) {
  DWORD low = 7, high = 7;
  int timedOut = -1;
  GetFileTimeAsyncEx("\\\\server\\share", "fast", &low, &high, &timedOut, 2000, 1);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(low, kFastTime.dwLowDateTime);
  EXPECT_EQ(high, kFastTime.dwHighDateTime);

  GetFileTimeAsyncEx("\\\\server\\share", "missing", &low, &high, &timedOut, 2000, 1);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(low, 0u);
  EXPECT_EQ(high, 0u);
}

TEST_F(FileTime, SlowAnswerTimesOutAndIsNotTakenLater) {
  DWORD low = 7, high = 7;
  int timedOut = 0;
  DWORD start = GetTickCount();
  GetFileTimeAsyncEx("\\\\server\\share", "slow", &low, &high, &timedOut, 150, 1);
  EXPECT_LT(GetTickCount() - start, 800u);
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(low, 0u);
  EXPECT_EQ(high, 0u);

  // A late answer that did reach the queue (the worker had looked at the cancel mark just
  // before it was set) must not pass as the next file's time.
  WPARAM stale = (static_cast<WPARAM>(kSlowTime.dwHighDateTime) << 32) | kSlowTime.dwLowDateTime;
  PostThreadMessageA(GetCurrentThreadId(), FileTimeMessage(), stale, 0);
  PostThreadMessageA(GetCurrentThreadId(), FileTimeMessage(), stale, 0x7FFFFFFF);
  GetFileTimeAsyncEx("\\\\server\\share", "fast", &low, &high, &timedOut, 2000, 1);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(low, kFastTime.dwLowDateTime);
  EXPECT_EQ(high, kFastTime.dwHighDateTime);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, FileTimeMessage(), FileTimeMessage(), PM_REMOVE));
  Sleep(1000);  // let the abandoned worker finish before the probe is restored
}

// A thread that never made a window has no queue until it asks for one; the answer must
// still reach it.
TEST_F(FileTime, CallerWithoutWindowsGetsItsAnswer) {
  struct Result {
    DWORD low = 0, high = 0;
    int timedOut = -1;
  } result;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        Result* r = static_cast<Result*>(p);
        GetFileTimeAsyncEx("\\\\server\\share", "fast", &r->low, &r->high, &r->timedOut, 2000, 1);
        return 0;
      },
      &result, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(result.timedOut, 0);
  EXPECT_EQ(result.low, kFastTime.dwLowDateTime);
  EXPECT_EQ(result.high, kFastTime.dwHighDateTime);
}

TEST(FileTimeDirect, FixedDriveReadsAtOnce) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + L"twfiletime.txt";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME written = {0x12345600, 0x01D20000};
  SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  std::string narrow(path.begin(), path.end());
  ASSERT_EQ(IsSlowDrivePath(narrow.c_str()), 0);
  DWORD low = 0, high = 0;
  int timedOut = -1;
  GetFileTimeAsync(narrow.c_str(), narrow.c_str(), &low, &high, &timedOut);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(low, written.dwLowDateTime);
  EXPECT_EQ(high, written.dwHighDateTime);
  DeleteFileW(path.c_str());

  low = high = 9;
  GetFileTimeAsync(narrow.c_str(), narrow.c_str(), &low, &high, &timedOut);  // gone: left untouched
  EXPECT_EQ(low, 9u);
  EXPECT_EQ(high, 9u);
}

TEST(SlowDrive, ClassifiesPaths) {
  struct Case {
    const char* path;
    int slow;
  } cases[] = {{"\\\\server\\share\\a.txt", 1}, {"C:\\windows", 0}, {"c:\\", 0},
               {"relative\\a.txt", 0},         {"", 0},             {"\\single", 0}};
  for (const Case& c : cases) EXPECT_EQ(IsSlowDrivePath(c.path), c.slow) << c.path;
}

// --- network paths ----------------------------------------------------------------------------

TEST(FileUrl, Normalises) {
  struct Case {
    const WCHAR* in;
    const WCHAR* out;
  } cases[] = {
      {L"file:///C:/a/b.txt", L"C:\\a\\b.txt"}, {L"file:///Z:/a", L"Z:\\a"},
      {L"file://srv/share/x", L"\\\\srv\\share\\x"}, {L"////srv/x", L"\\\\srv\\x"},
      {L"\\\\srv\\x", L"\\\\srv\\x"},              {L"C:/dir/name", L"C:\\dir\\name"},
      {L"file:", L""},                              {L"\\c:\\x", L"c:\\x"},
      {L"plain", L"plain"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    wcscpy(buffer, c.in);
    NormalizeFileUrlWide(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

// Link texts come from documents: random ones must never grow, fault or keep more than two
// leading backslashes.
TEST(FileUrl, RandomInputs) {
  const WCHAR pieces[][6] = {L"file:", L"/", L"\\", L":", L"C", L"z", L"srv", L".", L"\x3042", L""};
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 3000; ++round) {
    WCHAR text[96] = L"";
    int count = next() % 10;
    for (int i = 0; i < count; ++i) wcscat(text, pieces[next() % 10]);
    size_t before = wcslen(text);
    WCHAR copy[96];
    wcscpy(copy, text);
    NormalizeFileUrlWide(copy);
    size_t after = wcslen(copy);
    ASSERT_LE(after, before) << round;
    size_t slashes = 0;
    while (copy[slashes] == L'\\') ++slashes;
    ASSERT_LE(slashes, 2u) << round;
    ASSERT_EQ(wcschr(copy, L'/'), nullptr) << round;
  }
}

TEST(NetworkPath, AnswersWithoutNetwork) {
  DWORD saved = g_dwSpecialFlags;
  g_dwSpecialFlags = 0;
  EXPECT_EQ(EnsureNetworkPath(nullptr, ""), 0);
  EXPECT_EQ(EnsureNetworkPath(nullptr, "C:\\windows\\win.ini"), 1);
  EXPECT_EQ(EnsureNetworkPath(nullptr, "file:///C:/windows"), 1);
  EXPECT_EQ(EnsureNetworkPath(nullptr, "\\\\server"), 1);  // no share: nothing to log on to
  EXPECT_EQ(EnsureNetworkPath(nullptr, "relative\\x"), 1);
  EXPECT_EQ(EnsureServerLogon(nullptr, L"C:\\x"), 1);
  EXPECT_EQ(RestoreNetworkDrive(nullptr, "C:\\x"), 0);      // a fixed drive has no connection
  EXPECT_EQ(RestoreNetworkDrive(nullptr, "relative"), 0);

  g_dwSpecialFlags = 0x800000;  // logon and reconnection switched off
  EXPECT_EQ(EnsureNetworkPath(nullptr, "\\\\nosuchserver\\share\\x"), 1);
  EXPECT_EQ(EnsureNetworkPath(nullptr, ""), 1);
  EXPECT_EQ(RestoreNetworkDrive(nullptr, "Q:\\"), 0);
  g_dwSpecialFlags = saved;
}

}  // namespace
