#include "platform/CrashReport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tests/Boxes.h"
#include "platform/ShellServices.h"
#include "platform/tests/ChildRunner.h"
#include "platform/tests/PlatformChildProtocol.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::regex kHistoryLine(R"(^\d\d:\d\d:\d\d\.\d{3} [SR] +\d+ [0-9A-F]{16} ([0-9A-F]{4}) [0-9A-F]{16} [0-9A-F]{16}$)");

// The child runs from a folder of its own, so its program folder (where dump.txt goes) is ours.
struct CrashFolder : ::testing::Test {
  std::wstring folder;
  std::wstring child;
  void SetUp() override {
    folder = MakeScratchFolder(L"twcrash");
    child = folder + L"TwPlatformChild.exe";
    ASSERT_TRUE(CopyFileW(ChildExePath().c_str(), child.c_str(), FALSE));
  }
  void TearDown() override {
    RemoveDirectoryW((folder + L"dump.txt").c_str());
    RemoveScratchFolder(folder);
  }
  std::vector<std::wstring> DatedDumps(const std::wstring& in) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((in + L"dump2*.txt").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return found;
    do found.push_back(in + fd.cFileName);
    while (FindNextFileW(find, &fd));
    FindClose(find);
    return found;
  }
};

TEST_F(CrashFolder, UnhandledFaultWritesTheWholeReport) {
  DWORD code = RunChild(child, L"crash");
  EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  std::string dump = ReadWholeFile(folder + L"dump.txt");
  ASSERT_FALSE(dump.empty());
  std::vector<std::string> lines = Lines(dump);
  ASSERT_GT(lines.size(), 20u);

  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\*{10} \d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} Ver:842 Build:99 Vessa)")))
      << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Windows:[0-9a-f]{8} Comctl:[0-9a-f]{8})"))) << lines[1];
  EXPECT_EQ(lines[2], "64bit");
  EXPECT_EQ(lines[3], "BugDetection: 00000005");
  EXPECT_TRUE(std::regex_match(lines[4], std::regex(R"(Exception code=C0000005 addr=[0-9A-F]{16})"))) << lines[4];
  EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(rip=[0-9A-F]{16} rsp=[0-9A-F]{16} rbp=[0-9A-F]{16})")));
  EXPECT_TRUE(std::regex_match(lines[7], std::regex(R"(rcx=[0-9A-F]{16} rdx=[0-9A-F]{16}  r8=[0-9A-F]{16}  r9=[0-9A-F]{16})")));
  EXPECT_EQ(lines[10].substr(0, 4), "r13=");
  EXPECT_EQ(lines[11].substr(0, 5), "rip: ");  // the faulting code is readable
  EXPECT_EQ(lines[12], "Stack Dump");
  EXPECT_NE(dump.find("\r\nReturnAd         MachineCode\r\n"), std::string::npos);
  EXPECT_NE(dump.find("  off="), std::string::npos);  // the module section

  // The ring holds the last 300 events, oldest first, and never a mouse move.
  std::vector<unsigned> messages;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, kHistoryLine)) messages.push_back(std::stoul(m[1].str(), nullptr, 16));
  }
  ASSERT_EQ(messages.size(), static_cast<size_t>(MSGTRACE_RING_SIZE));
  for (size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(messages[i], CHILD_TRACE_FIRST_MESSAGE + (CHILD_TRACE_EVENTS - MSGTRACE_RING_SIZE) + i) << i;

  // The footer ends the file; the link being opened is printed without a line end.
  const std::string footer =
      "\r\n\r\nF:0 T:0 K:7 U:0\r\nD:00000000 M:00000111 P:00000000\r\n"
      "FK:00000000 F0:00000000 F1:00000000 F2:00000000 F3:00000000\r\n"
      "In ShellExecute:http://example.invalid/page";
  ASSERT_GE(dump.size(), footer.size());
  EXPECT_EQ(dump.substr(dump.size() - footer.size()), footer);
}

// Reports of all processes go through one named mutex: while another process holds it the
// report waits (up to its limit) before it even opens the file.
TEST_F(CrashFolder, ReportWaitsForTheDumpMutex) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "TarnwickDumpMutexV820");
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(StartChild(child, L"crash", &pi));
  Sleep(800);
  EXPECT_EQ(GetFileAttributesW((folder + L"dump.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ReleaseMutex(mutex);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 15000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(mutex);
  std::string dump = ReadWholeFile(folder + L"dump.txt");
  EXPECT_NE(dump.find("Exception code=C0000005"), std::string::npos);
  EXPECT_NE(dump.find("In ShellExecute:"), std::string::npos);
}

TEST_F(CrashFolder, ReportsOfOneProcessAppendAndTheNextProcessReplaces) {
  ASSERT_EQ(RunChild(child, L"internal"), 0u);
  std::string dump = ReadWholeFile(folder + L"dump.txt");
  EXPECT_EQ(CountOf(dump, "********** "), 2);
  // The reporter keeps the source file from its last separator on.
  EXPECT_NE(dump.find("first report\r\n/PlatformChild.cpp("), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find(") error = 5\r\n"), std::string::npos);
  EXPECT_NE(dump.find("Internal error\r\n\\Store.cpp(77) error = 0\r\n"), std::string::npos);
  EXPECT_NE(dump.find("Current thread dump\r\nrip="), std::string::npos);
  EXPECT_NE(dump.find("\r\nMEM:"), std::string::npos);
  EXPECT_NE(dump.find("\r\nHeap: c="), std::string::npos);
  EXPECT_NE(dump.find("\r\nCurrentProcess MEM: "), std::string::npos);
  EXPECT_LT(dump.find("first report"), dump.find("Internal error"));

  EXPECT_EQ(RunChild(child, L"crash"), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  dump = ReadWholeFile(folder + L"dump.txt");
  EXPECT_EQ(CountOf(dump, "********** "), 1);
  EXPECT_EQ(dump.find("first report"), std::string::npos);
}

TEST_F(CrashFolder, DatedFlagNamesTheReportByTime) {
  EXPECT_EQ(RunChild(child, L"crash dated"), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(GetFileAttributesW((folder + L"dump.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  std::vector<std::wstring> dated = DatedDumps(folder);
  ASSERT_EQ(dated.size(), 1u);
  std::wstring name = dated[0].substr(folder.size());
  EXPECT_TRUE(std::regex_match(std::string(name.begin(), name.end()), std::regex(R"(dump\d{14}\.txt)")));
  std::string dump = ReadWholeFile(dated[0]);
  EXPECT_EQ(dump.substr(0, 11), "********** ");
  EXPECT_NE(dump.find("\r\nflagSpecial: 00000100\r\n"), std::string::npos);
}

TEST_F(CrashFolder, HangExportAndDamagedContexts) {
  ASSERT_EQ(RunChild(child, L"hang"), 0u);
  std::string dump = ReadWholeFile(folder + L"dump.txt");
  EXPECT_NE(dump.find("\r\nrip(at hang)=0000000012345678\r\nrsp(at hang)="), std::string::npos);
  EXPECT_NE(dump.find("\r\n0000000000001000 0000000000001001 0000000000001002 0000000000001003 "
                      "0000000000001004 0000000000001005 0000000000001006 0000000000001007\r\n"),
            std::string::npos);
  // Eight lines of the hung stack follow its line, then the module section.
  std::vector<std::string> lines = Lines(dump.substr(dump.find("rsp(at hang)=")));
  const std::regex stackLine(R"(([0-9A-F]{16} ){7}[0-9A-F]{16})");
  int stackLines = 0;
  while (stackLines + 1 < static_cast<int>(lines.size()) && std::regex_match(lines[stackLines + 1], stackLine)) ++stackLines;
  EXPECT_EQ(stackLines, 8);
  EXPECT_EQ(lines[8].substr(0, 16), "0000000000001038");

  // A jump into nothing: no code bytes, but registers, the stack and the footer are there.
  EXPECT_EQ(RunChild(child, L"badjump"), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  dump = ReadWholeFile(folder + L"dump.txt");
  EXPECT_NE(dump.find("\r\nrip=0000000000000010 "), std::string::npos);
  EXPECT_EQ(dump.find("\r\nrip: "), std::string::npos);
  EXPECT_NE(dump.find("\r\nStack Dump\r\n"), std::string::npos);
  EXPECT_NE(dump.find("\r\nF:0 T:0 K:0 U:0\r\n"), std::string::npos);

  EXPECT_EQ(RunChild(child, L"badstack"), 0u);
  dump = ReadWholeFile(folder + L"dump.txt");
  EXPECT_NE(dump.find("\r\nStack Dump\r\nReturnAd         MachineCode\r\nStack trace error.\r\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\r\nF:0 T:0 K:0 U:0\r\n"), std::string::npos);
}

// A program folder that refuses the file sends the report to the documents folder under a
// dated name, with the explanation for the user in front.
TEST_F(CrashFolder, BlockedProgramFolderFallsBackToDocuments) {
  ASSERT_TRUE(CreateDirectoryW((folder + L"dump.txt").c_str(), nullptr));
  WCHAR docs[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, docs)));
  std::wstring documents = std::wstring(docs) + L"\\";
  for (const std::wstring& old : DatedDumps(documents)) DeleteFileW(old.c_str());

  ASSERT_EQ(RunChild(child, L"internal"), 0u);
  std::vector<std::wstring> dated = DatedDumps(documents);
  ASSERT_EQ(dated.size(), 1u);
  std::string first = ReadWholeFile(dated[0]);
  DeleteFileW(dated[0].c_str());
  WCHAR firstLine[] = L"Tarnwickエディタのプロセスで保護違反が発生しました。\r\n";
  char expected[256];
  int n = WideCharToMultiByte(CP_ACP, 0, firstLine, -1, expected, sizeof expected, nullptr, nullptr);
  ASSERT_GT(n, 1);
  EXPECT_EQ(first.substr(0, n - 1), std::string(expected));
  EXPECT_EQ(CountOf(first, "********** "), 1);
  EXPECT_NE(first.find("\r\nflagSpecial: 00000100\r\n"), std::string::npos);
  EXPECT_NE(first.find("first report"), std::string::npos);

  // From then on the process takes the dated name, which the program folder does accept.
  std::vector<std::wstring> later = DatedDumps(folder);
  ASSERT_EQ(later.size(), 1u);
  std::string second = ReadWholeFile(later[0]);
  EXPECT_EQ(second.substr(0, 11), "********** ");
  EXPECT_NE(second.find("Internal error"), std::string::npos);
}

// In this process: the ring and the history section without a child.
TEST(MessageTrace, WrapsAndSkipsMouseMoves) {
  for (int i = 0; i < 2 * MSGTRACE_RING_SIZE + 7; ++i) {
    TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_FRAME_WINDOW, nullptr, 0x1000 + i, 0, 0);
    TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_FRAME_WINDOW, nullptr, WM_MOUSEMOVE, 0, 0);
  }
  LONG oldest = g_nMsgTraceIndex;
  EXPECT_EQ(g_MsgTrace[oldest].message, 0x1000u + MSGTRACE_RING_SIZE + 7);
  EXPECT_EQ(g_MsgTrace[(oldest + MSGTRACE_RING_SIZE - 1) % MSGTRACE_RING_SIZE].message,
            0x1000u + 2 * MSGTRACE_RING_SIZE + 6);
  for (const MSGTRACE_ENTRY& e : g_MsgTrace) EXPECT_NE(e.message, static_cast<uint32_t>(WM_MOUSEMOVE));

  // A notification is recorded by its code, read from the record lParam points at.
  NMHDR header = {nullptr, 0, static_cast<UINT>(-12)};
  TraceWindowMessage(MSGTRACE_RETURN, 1, nullptr, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header));
  const MSGTRACE_ENTRY& e = g_MsgTrace[oldest];
  EXPECT_EQ(e.kind, MSGTRACE_RETURN);
  EXPECT_EQ(e.lParam, 0xFFFFFFF4u);
  EXPECT_NE(e.time, 0u);
}

// A log that cannot be opened is reported once per process, then skipped silently.
TEST(DebugLog, FailureIsShownOnce) {
  char path[520];
  GetDebugLogPath(path);
  ASSERT_NE(path[0], 0);
  DeleteFileA(path);
  ASSERT_TRUE(CreateDirectoryA(path, nullptr));  // a folder in the way of the file
  std::vector<SeenBox> seen;
  {
    BoxAnswers boxes(IDOK);
    DebugLogWrite("first", 1);
    DebugLogWrite("second", 2);
    seen = boxes.Seen();
  }
  RemoveDirectoryA(path);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].flags & MB_ICONERROR);
  EXPECT_EQ(seen[0].text.find(L"TarnwickDebugLog.txtファイルの作成に失敗しました。デバッグログは作成しません。\n\nエラーコード="), 0u);
  std::wstring widePath(path, path + strlen(path));
  EXPECT_NE(seen[0].text.find(L"\nファイルパス=" + widePath), std::wstring::npos);
}

// The log moves to .bak only once it is past 0x9FFFFF bytes.
TEST(DebugLog, RotatesPastTheLimit) {
  char path[520];
  GetDebugLogPath(path);
  ASSERT_NE(path[0], 0);
  std::string log(path), bak = log.substr(0, log.rfind('.')) + ".bak";
  EXPECT_EQ(log.substr(log.rfind('\\')), "\\TarnwickDebugLog.txt");
  struct Case {
    DWORD startBytes;
    bool rotates;
  } cases[] = {{0x9FFFFF, false}, {0xA00000, true}};
  for (const Case& c : cases) {
    DeleteFileA(bak.c_str());
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, c.startBytes, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    DebugLogWrite("TSR: hello", 42);
    std::wstring wideLog(log.begin(), log.end());
    std::string text = ReadWholeFile(wideLog);
    WIN32_FILE_ATTRIBUTE_DATA info;
    bool bakExists = GetFileAttributesExA(bak.c_str(), GetFileExInfoStandard, &info) != 0;
    EXPECT_EQ(bakExists, c.rotates) << c.startBytes;
    if (c.rotates) {
      EXPECT_EQ(info.nFileSizeLow, c.startBytes);
      EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} \(   42\) TSR: hello\r\n)")))
          << text;
    } else {
      EXPECT_EQ(text.size(), c.startBytes + 42u);
    }
  }
  DeleteFileA(bak.c_str());
  DeleteFileA(path);
}

}  // namespace
