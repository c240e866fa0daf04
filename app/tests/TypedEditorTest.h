// Real editors driven through the display as a user drives them, on files of a folder of
// the test's: a file written, an editor started on it with its text taking the keys, the
// file read back once it holds what it must; what the case started ends with it.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "platform/tests/Boxes.h"
#include "window/tests/TraceReader.h"

namespace typed {

constexpr DWORD kWaitMs = 30000;

inline std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(no file)";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

inline std::wstring Title(HWND window) {
  WCHAR text[600] = L"";
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 600, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
  return text;
}

// An editor frame of any process whose title names the file (loaded: no loading tag), or null.
inline HWND FrameNaming(const std::wstring& name, DWORD ms) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND frame : VisibleEditorFrames()) {
          const std::wstring title = Title(frame);
          if (title.find(name) != std::wstring::npos && title.find(L" [Loading") == std::wstring::npos) found = frame;
        }
        return found != nullptr;
      },
      ms);
  return found;
}

inline DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// The frame's text window takes the keys, as a click into it gives them. It returns once
// the click's button-up is taken: the window refuses a command while it holds the mouse, and
// a message posted to it is taken before the input still queued, so a command posted right
// after the click could meet the button still down.
inline void Activate(HWND frame) {
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, ProcessOf(frame));
  ASSERT_NE(process, nullptr);
  const TraceReader trace(process);
  const uint64_t mark = PostedMark(trace, text, TRACE_TAG_TEXT_WINDOW);
  RECT client = {};
  GetClientRect(text, &client);
  const bool clicked = mark && ClickInto(text, POINT{client.right / 2, client.bottom / 2});
  const bool up = clicked && WaitFor([&] { return TakenSinceMark(trace, mark, TRACE_TAG_TEXT_WINDOW, WM_LBUTTONUP); }, kWaitMs);
  CloseHandle(process);
  ASSERT_NE(mark, 0u) << "the editor took nothing posted before the click";
  ASSERT_TRUE(clicked) << "the click into the text";
  ASSERT_TRUE(up) << "the editor did not take the click's button-up";
  ASSERT_TRUE(WaitFor(
      [&] {
        GUITHREADINFO info = {sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info) && info.hwndFocus == text;
      },
      kWaitMs))
      << "the text window did not take the focus";
}

// Waits until the file holds exactly the bytes; what it holds.
inline std::string BytesOnceThey(const std::wstring& path, const std::string& want) {
  std::string got;
  WaitFor([&] { return (got = ReadBytes(path)) == want; }, kWaitMs);
  return got;
}

class TypedEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + FolderName();
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (HWND frame : VisibleEditorFrames()) before_.push_back(ProcessOf(frame));
  }
  void TearDown() override {
    // The editors the case started, and those their open dialog started: every other one
    // is somebody else's.
    for (HWND frame : VisibleEditorFrames())
      if (std::find(before_.begin(), before_.end(), ProcessOf(frame)) == before_.end()) {
        DismissBoxesOf(ProcessOf(frame), 5000);
        CloseEditorFrame(frame);
      }
    for (const std::wstring& f : files_) DeleteFileW(f.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring File(const wchar_t* name, const std::string& bytes) {
    files_.push_back(folder_ + L"\\" + name);
    if (!bytes.empty()) WriteBytes(files_.back(), bytes);
    else DeleteFileW(files_.back().c_str());
    return files_.back();
  }
  // A real editor on the file, its frame once it shows the file, its text taking the keys.
  HWND Start(Editor& editor, const std::wstring& path, const wchar_t* name) {
    if (!editor.Start(L"\"" + path + L"\"")) return nullptr;
    HWND frame = FrameNaming(name, kWaitMs);
    if (frame) Activate(frame);
    return HasFatalFailure() ? nullptr : frame;
  }

  virtual const wchar_t* FolderName() const { return L"tw-file-commands"; }

  std::wstring folder_;
  std::vector<std::wstring> files_;
  std::vector<DWORD> before_;
};

}  // namespace typed
