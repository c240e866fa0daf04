// A fake editor for the macro tests: a real top-level window that answers the commands
// and keys the statements send (a text buffer with a caret, a log of what arrived), the
// host record filled with its callbacks, a run state, and boxes answered from a queue.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "macro/MacroRun.h"
#include "macro/tests/StandInWindow.h"
#include "platform/tests/Boxes.h"

struct RecordedBox {
  std::string text;
  std::string caption;
  UINT flags;
};

// Its window (frame, top window and text window alike) and shared blocks are the
// StandInWindow values, which a test may point elsewhere.
class FakeEditor : public StandInWindow {
 public:
  FakeEditor();
  ~FakeEditor();
  FakeEditor(const FakeEditor&) = delete;
  FakeEditor& operator=(const FakeEditor&) = delete;

  // Writes the source into the test folder under `name` and runs it as a macro file.
  int Run(const std::string& source, const char* name = "test.mac");
  // Compiles source into `code` with the bound engine; the length, or 0.
  int Compile(const std::string& source, std::vector<uint8_t>* code);
  // Points the run state at code (kept by the caller) as its loaded macro.
  void UseCode(const std::vector<uint8_t>& code);

  // Variables, readable while the run is live (inside onCommand).
  int64_t Num(const char* name);
  std::string Str(const char* name);

  MacroHost host{};
  MACRO_RUN_STATE rs{};
  int32_t result = 0;
  uint8_t running = 0, errorsOff = 0, inCommand = 0, messageShown = 0, fromSearch = 0;

  std::string text;          // the document, lines split by '\n'
  size_t caret = 0;          // byte offset into text
  bool overwrite = false;
  std::vector<std::string> log;   // "cmd 5", "key 40 n3", "insert abc", "type 0x41", "search 2", "box ...", "act 12 0 0 0 0 -"
  std::vector<RecordedBox> boxes;
  std::deque<int> answers;        // box answers in order; IDOK when empty
  std::function<void(unsigned command)> onCommand;
  std::function<int64_t(int action, MacroActionArgs* args)> onAction;   // the window routines' answers
  std::string folder;        // the test folder with its trailing backslash

  int LineNumber() const;
  int LineCount() const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Key(unsigned vk, unsigned repeat);
};

// The folder of the test program, with its trailing backslash.
std::string ProgramFolder();
// A fresh, empty folder under the temporary folder, with its trailing backslash.
std::string FreshFolder(const char* tag);
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

// A child process of the test program (MacroRunChild.exe) that answers one line per
// command line it reads.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& arguments);
  ~ChildProcess();
  bool Started() const { return process_ != nullptr; }
  std::string Ask(const std::string& line);
  void Kill();

 private:
  HANDLE process_ = nullptr, in_ = nullptr, out_ = nullptr;
};

// Boxes shown past the host (by TARNMAC.DLL and by the platform's message box), recorded
// and answered IDOK by hooks that the test program installs before its first test.
BoxAnswers& SystemBoxes();
