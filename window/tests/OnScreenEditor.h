// A real editor (build/bin/Vessa.exe) on the display with a document of the test's: the
// window at a known place and size, the text probe loaded into it, and what the window
// itself answers: where its caret stands (its caret-pixel query) and which timers run.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "window/tests/TextProbe.h"

class OnScreenEditor : public ::testing::Test {
 protected:
  static constexpr DWORD kWaitMs = 20000;

  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    Configure();
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + DocumentName();
    const std::string text = DocumentText();
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);

    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TextProbeBlock),
                                  kTextProbeBlockName);
    ASSERT_NE(mapping_, nullptr);
    block_ = static_cast<TextProbeBlock*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
    ASSERT_NE(block_, nullptr);

    ASSERT_TRUE(editor_.Start(StartOptions() + L"\"" + std::wstring(path_.begin(), path_.end()) + L"\""));
    frame_ = FindFrame();
    ASSERT_NE(frame_, nullptr);
    top_ = GetAncestor(frame_, GA_ROOT);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text_, nullptr);
    // A known place, with free screen below it for drags past the window.
    SetWindowPos(top_, HWND_TOP, 0, 0, 700, 400, SWP_SHOWWINDOW);
    SetForegroundWindow(top_);
    std::wstring probe = BinFolder() + L"\\WindowTextProbe.dll";
    ASSERT_TRUE(LoadLibraryInProcess(editor_.pi.hProcess, probe));
    local_ = LoadLibraryW(probe.c_str());
    ASSERT_NE(local_, nullptr);
    ASSERT_TRUE(WaitForLoaded());
    Measure();
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    // A question on the way out (a changed document) is not answered: the editor is ended.
    if (editor_.pi.hProcess && !editor_.WaitEndOrQuestion(frame_, 10000)) {
      TerminateProcess(editor_.pi.hProcess, 99);
      WaitForSingleObject(editor_.pi.hProcess, 5000);
    }
    if (local_) FreeLibrary(local_);
    if (block_) UnmapViewOfFile(block_);
    if (mapping_) CloseHandle(mapping_);
    DeleteFileA(path_.c_str());
    Unconfigure();
  }

  // The document the editor opens, and its file's name in the temporary folder.
  virtual std::string DocumentText() = 0;
  virtual const char* DocumentName() = 0;
  // Options before the document's name on the editor's command line.
  virtual std::wstring StartOptions() { return L""; }
  // The editor's frame once it stands (its top-level window), or null.
  virtual HWND FindFrame() { return FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs); }
  // Settings the editor reads at its start, and their undoing.
  virtual void Configure() {}
  virtual void Unconfigure() {}

  POINT Caret() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
  }
  // Waits (up to 10 s, not a measured time) for the posted input to be taken.
  void Settle() {
    DWORD_PTR answer;
    for (int i = 0; i < 3; ++i) {
      Sleep(60);
      SendMessageTimeoutW(text_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    }
  }
  // Input sent with SendInput reaches the editor through the display server, some time
  // after the call returns: settle until what the input should have done is seen, or the
  // bound passes (the caller's assertion then tells what was not).
  template <typename Done>
  void SettleUntil(Done done) {
    const DWORD start = GetTickCount();
    do Settle();
    while (!done() && GetTickCount() - start < 5000);
  }
  bool WaitForLoaded() {
    // The document has loaded once the caret can go to its last line.
    for (int i = 0; i < 200; ++i) {
      SendMessageW(frame_, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
      SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
      if (IsWindowVisible(text_)) return true;
      Sleep(50);
    }
    return false;
  }
  // The text's origin, row pitch and column width, from where the caret stands. A window
  // still busy with its start (an event macro the first placement runs, say) refuses a
  // move a moment: measured again until both moves are taken, or the bound passes.
  void Measure() {
    for (const DWORD start = GetTickCount();; Settle()) {
      SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
      origin_ = Caret();
      SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
      pitch_ = Caret().y - origin_.y;
      SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
      SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_RIGHT, 0);
      width_ = Caret().x - origin_.x;
      SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
      if ((pitch_ > 0 && width_ > 0) || GetTickCount() - start > 10000) break;
    }
  }
  std::vector<UINT> Timers() {
    std::vector<UINT> ids;
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadTimers", nullptr) != 1) return {9999};
    for (LONG i = 0; i < block_->timerCount && i < 64; ++i) ids.push_back(block_->timers[i]);
    return ids;
  }

  std::string path_;
  Editor editor_;
  HWND frame_ = nullptr, text_ = nullptr;
  HWND top_ = nullptr;  // the frame's top-level window: the frame, or the frame holding it as a tab
  HANDLE mapping_ = nullptr;
  TextProbeBlock* block_ = nullptr;
  HMODULE local_ = nullptr;
  POINT origin_ = {};
  int pitch_ = 0, width_ = 0;
};
