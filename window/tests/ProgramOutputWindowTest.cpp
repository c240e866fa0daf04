// A program's output sent to a new window, as a macro's runex asks for it in a real
// editor: a new editor process opens, runs the program into its own document and shows
// what the program wrote, with no box saying the editor could not be run.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "platform/tests/Boxes.h"
#include "window/tests/RunningEditor.h"

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr int kOutputNewWindow = 4;   // runex's output kind: a new window

std::string Temp(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// Visible editor frames of processes other than the one given.
std::vector<HWND> OtherFrames(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search = {pid, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        WCHAR name[64] = L"";
        GetClassNameW(w, name, 64);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != s->pid && IsWindowVisible(w) && wcscmp(name, L"Tarnwick32Class") == 0) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The clipboard's text, as UTF-8.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* w = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = BoxUtf8(w);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST(ProgramOutputWindow, RunexToANewWindowOpensAnEditorShowingWhatTheProgramWrote) {
  PrepareEditorSettings();
  const std::vector<HWND> before = OtherFrames(0);
  const std::string macro = Temp("tw-run-new-window.mac");
  std::string text = "runex \"cmd /c echo said by the program\", 0, 0, \"\", " + std::to_string(kOutputNewWindow) + ";\r\n";
  HANDLE file = CreateFileA(macro.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);

  RunningEditor runner;
  ASSERT_TRUE(runner.StartWith(L"/x \"" + std::wstring(macro.begin(), macro.end()) + L"\"")) << WindowsOfProcess(runner.editor);
  const DWORD pid = runner.editor.pi.dwProcessId;
  HWND output = nullptr;
  const bool opened = WaitFor([&] {
    if (StandingBoxOf(pid)) return true;
    for (HWND w : OtherFrames(pid))
      if (std::find(before.begin(), before.end(), w) == before.end()) output = w;
    return output != nullptr;
  }, kWaitMs);
  ASSERT_EQ(StandingBoxOf(pid), nullptr) << "the run said: " << ReadBox(StandingBoxOf(pid)).Text();
  ASSERT_TRUE(opened && output) << "no new editor window came";
  DWORD outputPid = 0;
  GetWindowThreadProcessId(output, &outputPid);
  HANDLE outputProcess = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, outputPid);
  // What the program wrote stands in the new window's document.
  std::string shown;
  WaitFor([&] {
    DWORD_PTR answer;
    SendMessageTimeoutW(output, WM_COMMAND, CMD_SELECT_ALL, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(output, WM_COMMAND, CMD_COPY, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    shown = ClipboardText();
    return shown.find("said by the program") != std::string::npos;
  }, kWaitMs);
  EXPECT_NE(shown.find("said by the program"), std::string::npos) << "the new window shows: " << shown;

  // Closed unsaved: a question whether to save it is answered No.
  PostMessageW(output, WM_CLOSE, 0, 0);
  WaitFor([&] {
    if (HWND ask = StandingBoxOf(outputPid)) PressBox(ask, IDNO);
    return !outputProcess || WaitForSingleObject(outputProcess, 0) == WAIT_OBJECT_0;
  }, kWaitMs);
  if (outputProcess) {
    if (WaitForSingleObject(outputProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(outputProcess, 0);
    CloseHandle(outputProcess);
  }
  runner.Close();
  DeleteFileA(macro.c_str());
}

}  // namespace
