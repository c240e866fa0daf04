// The editor window as the tag jump's tests play it: a host record whose callbacks write
// down what the jump asked for, editor windows of this process that remember the go-to
// messages they got, and a scratch folder of source files that is the current folder.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/InternalText.h"
#include "search/TagJump.h"

struct JumpMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct FakeEditor {
  TAGJUMP_HOST host = {};
  TAGJUMP_RECORD stack[TAGJUMP_STACK_DEPTH] = {};
  uint32_t lastLine = 99;
  int32_t messageResult = 7;
  uint32_t caretRow = 4, caretColumn = 2;
  std::vector<std::pair<HWND, std::string>> windows;   // the window-order list and the files shown
  std::vector<std::string> started;                    // command lines of new editors
  std::vector<std::string> startedIn;                  // the current folder at each start
  std::vector<HWND> activated;
  std::vector<std::string> patterns;
  std::vector<std::string> openRequests;               // "path|line|column"
  std::vector<int> runErrors;
  int startResult = 42;
  int beeps = 0;
  int busy = -1;                                       // what SetOutputPaneBusy was told last
  std::string word;                                    // what WordAtCaret answers
  int link = 0;                                        // OpenLinkAtCaret answers 1
  // The window as the host's calls answer it.
  HWND frame = nullptr;
  HWND resident = nullptr;
  int helpHere = 0;
  TAGJUMP_PLACEMENT place = {{10, 20}, 0, 3, 0};
  TAGJUMP_LOOKUP lookup = {};

  FakeEditor() {
    host.context = this;
    host.messageResult = &messageResult;
    host.commandPrefix = "";
    host.Frame = [](const TAGJUMP_HOST* c) { return Self(c)->frame; };
    host.Stack = [](const TAGJUMP_HOST* c) -> TAGJUMP_RECORD* { return Self(c)->stack; };
    host.LastJumpLine = [](const TAGJUMP_HOST* c) -> uint32_t* { return &Self(c)->lastLine; };
    host.Placement = [](const TAGJUMP_HOST* c, TAGJUMP_PLACEMENT* out) { *out = Self(c)->place; };
    host.Lookup = [](const TAGJUMP_HOST* c, TAGJUMP_LOOKUP* out) { *out = Self(c)->lookup; };
    host.ResidentWindow = [](const TAGJUMP_HOST* c) { return Self(c)->resident; };
    host.HelpHere = [](const TAGJUMP_HOST* c) { return Self(c)->helpHere; };
    host.Caret = [](TAGJUMP_HOST* c, uint32_t* row, uint32_t* column) {
      *row = Self(c)->caretRow;
      *column = Self(c)->caretColumn;
    };
    host.WindowInOrder = [](TAGJUMP_HOST* c, int index) -> HWND {
      auto& w = Self(c)->windows;
      return index < (int)w.size() ? w[index].first : nullptr;
    };
    host.EditorFilePath = [](TAGJUMP_HOST* c, HWND window, char* path, int size) -> int {
      for (auto& w : Self(c)->windows)
        if (w.first == window && !w.second.empty()) {
          snprintf(path, size, "%s", w.second.c_str());
          return 1;
        }
      return 0;
    };
    host.ActivateForJump = [](TAGJUMP_HOST* c, HWND window) { Self(c)->activated.push_back(window); };
    host.SendSearchPattern = [](TAGJUMP_HOST* c, HWND, const char* pattern) { Self(c)->patterns.push_back(pattern); };
    host.SendOpenRequest = [](TAGJUMP_HOST* c, HWND, const char* path, int line, int column) {
      Self(c)->openRequests.push_back(std::string(path) + "|" + std::to_string(line) + "|" + std::to_string(column));
    };
    host.StartEditor = [](TAGJUMP_HOST* c, const char* commandLine) -> int {
      char folder[MAX_PATH] = "";
      GetCurrentDirectoryA(MAX_PATH, folder);
      Self(c)->started.push_back(commandLine);
      Self(c)->startedIn.push_back(folder);
      return Self(c)->startResult;
    };
    host.ShowRunError = [](TAGJUMP_HOST* c, int code) { Self(c)->runErrors.push_back(code); };
    host.Beep = [](TAGJUMP_HOST* c) { Self(c)->beeps++; };
    host.SetOutputPaneBusy = [](TAGJUMP_HOST* c, int value) { Self(c)->busy = value; };
    host.OpenLinkAtCaret = [](TAGJUMP_HOST* c) { return Self(c)->link; };
    host.WordAtCaret = [](TAGJUMP_HOST* c, char* word, int size) -> int {
      snprintf(word, size, "%s", Self(c)->word.c_str());
      return (int)Self(c)->word.size();
    };
  }
  static FakeEditor* Self(const TAGJUMP_HOST* c) { return static_cast<FakeEditor*>(c->context); }
};

// Top-level windows of this process that keep the messages of the jump's numbering.
class JumpWindows {
 public:
  static HWND Make() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW c = {};
      c.lpfnWndProc = Proc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"TagJumpTestEditor";
      RegisterClassW(&c);
      registered = true;
    }
    return CreateWindowExW(0, L"TagJumpTestEditor", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  static std::vector<JumpMessage>& Got() {
    static std::vector<JumpMessage> got;
    return got;
  }
  static LRESULT& TabGroupAnswer() {
    static LRESULT answer = 0;
    return answer;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMX_GOTO_LINE || message == WMX_GOTO_POS) {
      Got().push_back({window, message, wParam, lParam});
      return 1;
    }
    if (message == WMX_QUERY_TABGROUP) return TabGroupAnswer();
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

// A scratch folder (no final backslash) that is the current folder while a test runs.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeScratchFolder("TagJump");
    dir.pop_back();
    GetCurrentDirectoryA(MAX_PATH, kept);
    SetCurrentDirectoryA(dir.c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryA(kept);
    RemoveFolderTree(dir);
  }
  // Writes a file below the folder, making its folders.
  void File(const std::string& relative, const std::string& text = "x\r\n") {
    std::string path = dir + "\\" + relative;
    for (size_t at = dir.size() + 1; (at = path.find('\\', at)) != std::string::npos; ++at)
      CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(f);
  }
  void Folder(const std::string& relative) { CreateDirectoryA((dir + "\\" + relative).c_str(), nullptr); }
  std::string dir;
  char kept[MAX_PATH] = "";
};
