// A real editor under Wine and this test as another process beside it: what the editor's
// windows answer, what they refuse, and the order in which its windows take their
// messages, read back from the editor's message trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/SettingsStore.h"
#include "platform/CrashReport.h"
#include "platform/CrossProcess.h"
#include "shell/WindowRecord.h"
#include "window/tests/TraceProbe.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kWaitMs = 20000;

// The editor answers a plain question: it still runs and takes messages.
bool Answers(HWND frame) {
  DWORD_PTR answer = 99;
  return SendMessageTimeoutW(frame, WMX_PING, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) && answer == 0;
}

class EditorWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    // The hang check of a start must not wait for an answer from an editor of before.
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    ASSERT_TRUE(editor_.Start(arguments_));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text_, nullptr);
    // A loaded machine can keep a starting editor from its message loop for a while.
    bool answers = false;
    const DWORD start = GetTickCount();
    while (!(answers = Answers(frame_)) && GetTickCount() - start < kWaitMs) Sleep(50);
    ASSERT_TRUE(answers) << "the editor takes no messages";
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    editor_.Wait(10000);
  }

  // Sends a query with a mapping of mappingBytes filled with 0xAB, the asker claiming
  // askedBytes; the mapping's bytes afterwards.
  std::vector<uint8_t> Query(UINT message, uint32_t mappingBytes, LPARAM askedBytes) {
    std::vector<uint8_t> bytes;
    HANDLE block = CreateSharedMemory(mappingBytes);
    if (!block) return bytes;
    auto* view = static_cast<uint8_t*>(MapSharedMemory(block));
    memset(view, 0xAB, mappingBytes);
    HANDLE remote = DuplicateHandleToWindow(frame_, block);
    DWORD_PTR answer = 0;
    EXPECT_NE(remote, nullptr) << "the mapping's handle did not reach the editor";
    if (remote && !SendMessageTimeoutW(frame_, message, reinterpret_cast<WPARAM>(remote), askedBytes, SMTO_NORMAL,
                                       kWaitMs, &answer))
      ADD_FAILURE() << "query " << message << " unanswered, error " << GetLastError();
    bytes.assign(view, view + mappingBytes);
    UnmapViewOfFile(view);
    CloseHandle(block);
    return bytes;
  }

  std::wstring arguments_;
  Editor editor_;
  HWND frame_ = nullptr;
  HWND text_ = nullptr;
};

std::string TextOf(const std::vector<uint8_t>& bytes) {
  size_t n = 0;
  while (n < bytes.size() && bytes[n]) ++n;
  return std::string(bytes.begin(), bytes.begin() + static_cast<long>(n));
}

TEST_F(EditorWindow, AnswersWindowQueriesThroughMappings) {
  std::string module = TextOf(Query(WMX_QUERY_MODULEPATH, 4096, 0));
  ASSERT_GE(module.size(), 9u);
  EXPECT_EQ(module.substr(module.size() - 9), "Vessa.exe") << module;

  EXPECT_EQ(TextOf(Query(WMX_QUERY_CONFIGNAME, 4096, 0)), "new");

  std::vector<uint8_t> record = Query(WMX_QUERY_WINDOWINFO, sizeof(WindowInfoRecord), sizeof(WindowInfoRecord));
  ASSERT_EQ(record.size(), sizeof(WindowInfoRecord));
  WindowInfoRecord info;
  memcpy(&info, record.data(), sizeof info);
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.fullPath[0], 0) << "an untitled window has no path";
  EXPECT_STREQ(info.configName, "new");
  EXPECT_EQ(info.modified, 0);
  EXPECT_EQ(info.hidden, 0);
  EXPECT_EQ(record[1057], 0xAB) << "the byte after the path is not written";
  EXPECT_EQ(record[1333], 0xAB);

  std::vector<uint8_t> status = Query(WMX_QUERY_STATUS, 64, 64);
  WindowStatusRecord head;
  memcpy(&head, status.data(), offsetof(WindowStatusRecord, configName));
  EXPECT_EQ(head.empty, 1) << "a new window's document is empty";
  EXPECT_EQ(head.temporaryConfig, 0);
  EXPECT_EQ(status[1], 0xAB);
}

TEST_F(EditorWindow, AnswersStayInsideWhatTheAskerGave) {
  // The asker claims 8 bytes: no more are written, however long the answer is.
  std::vector<uint8_t> shortAnswer = Query(WMX_QUERY_MODULEPATH, 4096, 8);
  EXPECT_EQ(shortAnswer[7], 0) << "cut to the size asked and ended";
  EXPECT_EQ(shortAnswer[8], 0xAB);
  // The asker claims far more than its mapping holds: only the mapping is written.
  std::string module = TextOf(Query(WMX_QUERY_MODULEPATH, 4096, 1 << 24));
  EXPECT_NE(module.find("Vessa.exe"), std::string::npos);
  std::vector<uint8_t> status = Query(WMX_QUERY_STATUS, 4096, 1 << 24);
  EXPECT_NE(status[12], 0xAB) << "the configuration name was written";
  std::vector<uint8_t> info = Query(WMX_QUERY_WINDOWINFO, 4096, 1 << 24);
  EXPECT_EQ(info[sizeof(WindowInfoRecord)], 0xAB) << "nothing past the record";
  // A handle that names nothing in the editor's process.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(frame_, WMX_QUERY_STATUS, 0x7FFC, 64, SMTO_ABORTIFHUNG, 5000, &answer);
  EXPECT_TRUE(Answers(frame_));
}

// An editor started on a file, as a user starts one from the shell.
class EditorWindowOnFile : public EditorWindow {
 protected:
  EditorWindowOnFile() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + "tw-window-start.txt";
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " \x82\xA0\x82\xA2 text of the start\r\n";
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    arguments_ = L"\"" + std::wstring(path_.begin(), path_.end()) + L"\"";
  }
  ~EditorWindowOnFile() override { DeleteFileA(path_.c_str()); }
  std::string path_;
};

TEST_F(EditorWindowOnFile, ShowsTheDocumentItWasStartedOn) {
  WCHAR title[300] = L"";
  GetWindowTextW(frame_, title, 300);
  EXPECT_NE(std::wstring(title).find(L"tw-window-start.txt"), std::wstring::npos) << "title";
  EXPECT_EQ(TextOf(Query(WMX_QUERY_FILENAME, 4096, 0)), path_);
  // The load may still run: its rows arrive before the editor answers the next question.
  WindowStatusRecord head = {};
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(100)) {
    std::vector<uint8_t> status = Query(WMX_QUERY_STATUS, 64, 64);
    memcpy(&head, status.data(), offsetof(WindowStatusRecord, configName));
    if (!head.empty) break;
  }
  EXPECT_EQ(head.empty, 0) << "the document holds the file's lines";
  std::vector<uint8_t> record = Query(WMX_QUERY_WINDOWINFO, sizeof(WindowInfoRecord), sizeof(WindowInfoRecord));
  WindowInfoRecord info;
  memcpy(&info, record.data(), sizeof info);
  EXPECT_STREQ(info.fullPath, path_.c_str());
  // The name as the window keeps it, relative to its folder (the program's, here).
  std::string shown = info.displayName;
  EXPECT_EQ(shown.substr(shown.size() > 19 ? shown.size() - 19 : 0), "tw-window-start.txt") << shown;
  EXPECT_EQ(info.modified, 0);
}

// The pixels of the text window on the screen that differ from its top-right corner
// (the text's background: the rows begin at the left).
int PixelsUnlikeTheBackground(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, r.right, r.bottom, screen, origin.x, origin.y, SRCCOPY);
  COLORREF background = GetPixel(memory, r.right - 3, 2);
  int differing = 0;
  for (int y = 0; y < r.bottom; y += 1)
    for (int x = 0; x < r.right / 2; x += 1)
      if (GetPixel(memory, x, y) != background) ++differing;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return differing;
}

TEST_F(EditorWindowOnFile, PaintsTheDocumentsText) {
  int differing = 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && differing < 500; Sleep(200)) {
    RedrawWindow(text_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(Answers(frame_));
    differing = PixelsUnlikeTheBackground(text_);
  }
  EXPECT_GE(differing, 500) << "the text window shows no text";
}

// This test process is no editor: its acting messages are not obeyed.
TEST_F(EditorWindow, ActingMessagesFromAForeignProcessDoNothing) {
  struct Case {
    const char* name;
    HWND target;
    UINT message;
    bool mapping;
  } cases[] = {
      {"close and discard, to the text window", text_, WMX_CLOSE_DISCARD, false},
      {"close and discard, to the frame", frame_, WMX_CLOSE_DISCARD, false},
      {"a macro handed over", text_, WMX_MACRO_HANDOVER, true},
      {"a grep handed over", frame_, WMX_GREP_HANDOVER, true},
      {"a standby take-over", frame_, WMX_STANDBY_TAKEOVER, true},
  };
  TraceReader trace(editor_.pi.hProcess);
  ASSERT_TRUE(trace.Ready()) << "Vessa.exe exports no message trace";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WPARAM wParam = 0;
    HANDLE block = nullptr;
    if (c.mapping) {
      block = CreateSharedMemory(4096);
      auto* view = static_cast<char*>(MapSharedMemory(block));
      strcpy(view, "/gX /d C:\\ text");
      UnmapViewOfFile(view);
      wParam = reinterpret_cast<WPARAM>(DuplicateHandleToWindow(frame_, block));
    }
    DWORD_PTR answer = 77;
    ASSERT_TRUE(SendMessageTimeoutW(c.target, c.message, wParam, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_EQ(answer, 0u);
    if (block) CloseHandle(block);
    // A close the message would post comes before the barrier posted after it.
    EXPECT_TRUE(PostedBarrier(trace, frame_, TRACE_TAG_FRAME_WINDOW)) << "the window took nothing posted after it";
    EXPECT_TRUE(IsWindow(frame_)) << "the window was closed";
    EXPECT_TRUE(Answers(frame_));
  }
  // The same window closes on a question every process may ask.
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(text_, WMX_CLOSE_IF_CLEAN, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(editor_.Wait(10000), 0u);
}

// Parameters that would point into this process's memory: the editor takes none.
TEST_F(EditorWindow, PointerMessagesFromAnotherProcessAreRefused) {
  const UINT messages[] = {WMX_GET_COMMAND_NAME, WMX_COMMAND_DROPDOWN, WMX_COMPARE_REQUEST, WMX_STATUS_HOVER};
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    DWORD_PTR answer = 77;
    // Addresses that mean nothing in the editor; written to, they would end it.
    ASSERT_TRUE(SendMessageTimeoutW(text_, message, 0x10, 0x10, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_EQ(answer, 0u);
    ASSERT_TRUE(SendMessageTimeoutW(text_, message, 355, 0x7FF000000010, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_TRUE(Answers(frame_));
  }
}

// --- the order of the windows' messages -----------------------------------------------------

// Index of the first event at or after `from`, -1 when there is none.
int Find(const std::vector<TraceEvent>& events, int from, int32_t kind, int32_t tag, uint32_t message,
         int64_t wParam = -1) {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(events.size()); ++i) {
    const TraceEvent& e = events[i];
    if (e.kind == kind && e.tag == tag && e.message == message && (wParam < 0 || e.wParam == static_cast<uint64_t>(wParam)))
      return i;
  }
  return -1;
}

constexpr int32_t S = MSGTRACE_ENTER, R = MSGTRACE_RETURN;
constexpr int32_t kFrame = TRACE_TAG_FRAME_WINDOW, kText = TRACE_TAG_TEXT_WINDOW;

TEST_F(EditorWindow, TheWindowsTakeTheirFirstMessagesInOrder) {
  TraceReader trace(editor_.pi.hProcess);
  ASSERT_TRUE(trace.Ready()) << "Vessa.exe exports no message trace";
  // Without a window manager nothing activates a new window: the user's click does it here.
  SetForegroundWindow(frame_);
  std::vector<TraceEvent> events;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs;) {
    events = trace.Read();
    if (Find(events, 0, R, kText, WM_SETFOCUS) >= 0) break;
    Sleep(100);
  }
  ASSERT_LT(events.size(), static_cast<size_t>(MSGTRACE_RING_SIZE)) << "the start's messages no longer fit the ring";
  // Nothing is traced before a window is bound to its instance at WM_CREATE.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].tag, kFrame);
  EXPECT_EQ(events[0].message, static_cast<uint32_t>(WM_CREATE));
  EXPECT_EQ(events[0].kind, S);
  int frameCreate = 0;
  int textCreate = Find(events, frameCreate, S, kText, WM_CREATE);
  int textCreated = Find(events, textCreate, R, kText, WM_CREATE);
  int frameCreated = Find(events, textCreated, R, kFrame, WM_CREATE);
  ASSERT_GT(textCreate, frameCreate) << "the frame makes the text window inside its WM_CREATE";
  ASSERT_GT(textCreated, textCreate);
  ASSERT_GT(frameCreated, textCreated);
  int firstTextEvent = -1;
  for (int i = 0; i < static_cast<int>(events.size()) && firstTextEvent < 0; ++i)
    if (events[i].tag == kText) firstTextEvent = i;
  EXPECT_EQ(firstTextEvent, textCreate) << "the text window's first traced message is WM_CREATE";
  int size = Find(events, textCreated, S, kText, WM_SIZE);
  EXPECT_GT(size, textCreated) << "the text window is sized after it was made";
  int paint = Find(events, size, S, kText, WM_PAINT);
  EXPECT_GT(paint, size) << "the text window paints after it has its size";
  EXPECT_GE(Find(events, paint, R, kText, WM_PAINT), 0);
  // The frame, activated, hands the focus on to its text window.
  int activate = Find(events, frameCreated, S, kFrame, WM_ACTIVATE);
  ASSERT_GT(activate, frameCreated) << "the frame was not activated";
  int frameFocus = Find(events, activate, S, kFrame, WM_SETFOCUS);
  int focus = Find(events, activate, S, kText, WM_SETFOCUS);
  EXPECT_GT(focus, activate) << "the text window gets the focus";
  if (frameFocus >= 0) {
    EXPECT_GT(focus, frameFocus);
  }
}

// A probe library in the editor copies the trace as the process ends: the trace then
// holds the whole close.
TEST_F(EditorWindow, TheWindowsAreDestroyedInOrder) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TraceProbeBlock),
                                      kTraceProbeBlockName);
  ASSERT_NE(mapping, nullptr);
  auto* block = static_cast<TraceProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TraceProbeBlock)));
  ASSERT_NE(block, nullptr);
  block->copied = 0;
  ASSERT_TRUE(LoadLibraryInProcess(editor_.pi.hProcess, BinFolder() + L"\\WindowTraceProbe.dll"));
  PostMessageW(frame_, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_.Wait(kWaitMs), 0u) << "the editor did not end";
  frame_ = nullptr;
  std::vector<TraceEvent> events;
  if (block->copied)
    for (int i = 0; i < MSGTRACE_RING_SIZE; ++i) {
      const MSGTRACE_ENTRY& e = block->ring[(block->oldest + i) % MSGTRACE_RING_SIZE];
      if (e.time) events.push_back({e.kind, e.tag, e.message, e.wParam});
    }
  UnmapViewOfFile(block);
  CloseHandle(mapping);
  ASSERT_FALSE(events.empty()) << "the probe copied no trace";
  int close = Find(events, 0, S, kFrame, WM_CLOSE);
  ASSERT_GE(close, 0);
  // The system sends WM_DESTROY to the frame, and to its children once the frame's returned.
  int frameDestroy = Find(events, close, S, kFrame, WM_DESTROY);
  int frameDestroyed = Find(events, frameDestroy, R, kFrame, WM_DESTROY);
  int textDestroy = Find(events, frameDestroy, S, kText, WM_DESTROY, 0);
  ASSERT_GT(frameDestroy, close);
  ASSERT_GT(textDestroy, frameDestroy) << "the frame's WM_DESTROY comes first, then its child's";
  EXPECT_GT(frameDestroyed, frameDestroy);
  // The teardown's steps, traced between them, in their order.
  int step = textDestroy;
  for (int n = 1; n <= 4; ++n) {
    int next = Find(events, step, S, kText, WM_DESTROY, n);
    EXPECT_GT(next, step) << "step " << n;
    if (next > step) step = next;
  }
  int textDestroyed = Find(events, step, R, kText, WM_DESTROY);
  EXPECT_GT(textDestroyed, step);
  EXPECT_LT(Find(events, textDestroyed + 1, S, kText, WM_PAINT), 0) << "nothing is painted after the window went";
}

}  // namespace
