// The run and runex statements of a macro: the program runs through the window's program
// runs, its output arriving in the window's document, and a failed start stops the macro.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>
#include <string.h>

#include <string>
#include <vector>

#include "../MacroTestSupport.h"
#include "macro/ChildPipes.h"
#include "macro/RunCommand.h"

namespace {

// The macro string literal of a path (its backslashes doubled).
std::string Literal(const std::string& path) {
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '\\') out += '\\';
  }
  return out;
}

// Waits until no child process of this test is left running (the program a stopped wait
// left behind ends by itself); false when one still runs after the bound.
bool ChildrenEnded(DWORD boundMs) {
  for (DWORD start = GetTickCount();; Sleep(50)) {
    bool running = false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof entry};
    if (snapshot != INVALID_HANDLE_VALUE) {
      for (BOOL more = Process32FirstW(snapshot, &entry); more && !running; more = Process32NextW(snapshot, &entry))
        running = entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, L"RunReachChild.exe") == 0;
      CloseHandle(snapshot);
    }
    if (!running) return true;
    if (GetTickCount() - start > boundMs) return false;
  }
}

struct RunStatements : ::testing::Test {
  FakeEditor editor;
  RunHost host{};
  RunState run{};
  std::string output;
  std::vector<std::string> boxes;
  int refreshed = 0;
  std::string child = Literal(ProgramFolder() + "RunReachChild.exe");

  void SetUp() override {
    run.host = &host;
    host.context = this;
    host.frame = editor.frame;
    editor.host.runState = &run;
    host.refresh = [](RunHost* h) {
      auto* t = static_cast<RunStatements*>(h->context);
      ++t->refreshed;
      strcpy(h->documentPath, "c:\\t\\a&b c.txt");
      h->caretLine = 7;
    };
    host.reuseEmptyWindow = [](RunHost*, const char*) { return 1; };
    host.messageBox = [](RunHost* h, const char* text, const char*, UINT) {
      static_cast<RunStatements*>(h->context)->boxes.push_back(text);
      return IDOK;
    };
    host.insertText = [](RunHost* h, const char* text, int bytes) {
      static_cast<RunStatements*>(h->context)->output.append(text, bytes);
      return 1;
    };
  }
  void TearDown() override { FreeRunState(&run); }
};

TEST_F(RunStatements, RunCapturesIntoTheWindowWithTheDocumentsNames) {
  ASSERT_EQ(editor.Run("run \"" + child + " args %F %L >con\";\n#n = 1;\n"), 1);
  EXPECT_EQ(refreshed, 1);
  // The name with "&" and a blank arrives as one argument.
  EXPECT_EQ(output, "C:\\t\\a&b c.txt\r\n7\r\n");
  EXPECT_EQ(run.outcome, RUN_EXITED);
}

TEST_F(RunStatements, RunexTakesItsKindsFromTheOperands) {
  // Wait, no input, output at the caret, error output to the same place.
  ASSERT_EQ(editor.Run("runex \"" + child + " out 610a err 620a exit 3\", 1, 0, \"\", 5, \"\", 1;\n"), 1);
  EXPECT_EQ(output, "a\r\nb\r\n");
  EXPECT_EQ(run.outcome, RUN_EXITED);
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(editor.result, 1);
}

TEST_F(RunStatements, AProgramThatCannotStartIsReportedAndNotRun) {
  ASSERT_EQ(editor.Run("run \"" + Literal(ProgramFolder()) + "NoSuchProgram.exe\";\n#n = 1;\n"), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "File name not found.");
  EXPECT_EQ(run.outcome, RUN_NOT_STARTED);
  EXPECT_TRUE(output.empty());
}

TEST_F(RunStatements, AStoppedWaitEndsTheMacroAndItsWorker) {
  editor.onCommand = [&](unsigned c) {
    if (c == 5) PostMessageW(editor.frame, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  editor.answers = {IDYES};
  ASSERT_EQ(editor.Run("save;\nrunsync2 \"" + child + " sleep 3000\";\ninsert \"after\";\n"), 1);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, "Do you want to stop macro execution?");
  EXPECT_EQ(editor.text, "");
  // The worker ended on its own way out (a killed one never sets the flag).
  EXPECT_EQ(editor.rs.waitDone, 1);
  EXPECT_EQ(editor.rs.waitStop, nullptr);
  // The program itself goes on after the macro stopped waiting for it, and ends in its time.
  EXPECT_TRUE(ChildrenEnded(20000)) << "the program the macro waited for did not end";
}

}  // namespace
