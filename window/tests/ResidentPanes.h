// The fixture of the cases that run a pane across processes: a resident process ("/&")
// that serves the panes, the shared block mapped, and at the end the editors a case started
// closed, its files deleted and the resident ended.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/SettingsStore.h"
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"

// The class name of a window, and its rectangle in the client of parent: what the pane cases
// compare of a frame's layout.
inline std::wstring ClassOf(HWND w) {
  WCHAR name[64] = L"";
  GetClassNameW(w, name, 64);
  return name;
}
inline RECT RectIn(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class ResidentPanes : public ::testing::Test {
 protected:
  static constexpr DWORD kResidentWaitMs = 20000;
  static inline TarnwickSharedMem* helper_ = nullptr;

  // Every start marks the settings until it stands; a start that finds a mark left
  // behind asks whether to go on. The mark is cleared before each start.
  static void ClearStartMark() {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
  }
  static void SetUpTestSuite() {
    BindEditorsRegistryTable();
    HMODULE sub = LoadLibraryW((BinFolder() + L"\\TARNMSUB.DLL").c_str());
    ASSERT_TRUE(sub);
    helper_ = static_cast<TarnwickSharedMem*>(reinterpret_cast<void* (*)()>(GetProcAddress(sub, HELPERMEM_EXPORT))());
    ASSERT_TRUE(helper_);
  }
  static HWND Resident() {
    HWND r = helper_ ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper_->residentWindow)) : nullptr;
    return r && IsWindow(r) ? r : nullptr;
  }
  static bool SharedBlockExists() {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, SHAREMEM_NAME);
    if (mapping) CloseHandle(mapping);
    return mapping != nullptr;
  }

  // The resident process and the shared block's view (the end of SetUp: the settings the
  // start reads are written before).
  void StartResident() {
    ClearStartMark();
    ASSERT_TRUE(resident_.Start(L"/&"));
    ASSERT_TRUE(WaitFor([] { return Resident() != nullptr; }, kResidentWaitMs))
        << "no resident window: " << WindowsOfProcess(resident_);
    shareMapping_ = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, SHAREMEM_NAME);
    ASSERT_TRUE(shareMapping_);
    view_ = static_cast<TarnwickShareMem2ex*>(MapViewOfFile(shareMapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_TRUE(view_);
  }

  void TearDown() override {
    for (HWND frame : VisibleEditorFrames())
      if (std::find(before_.begin(), before_.end(), frame) == before_.end()) CloseEditorFrame(frame);
    // The files last kept first: a folder after the files in it.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      WCHAR wide[MAX_PATH] = L"";
      MultiByteToWideChar(CP_ACP, 0, it->c_str(), -1, wide, MAX_PATH);
      if (!DeleteFileW(wide)) RemoveDirectoryW(wide);
    }
    // A case that left the resident no pane, or whose last pane is still closing, closes it
    // with WM_CLOSE: the resident's own close command would make it resident by choice.
    if (resident_.pi.hProcess && resident_.Wait(0) == STILL_ACTIVE) {
      if (HWND r = Resident()) PostMessageW(r, WM_CLOSE, 0, 0);
      if (resident_.Wait(kResidentWaitMs) == STILL_ACTIVE) TerminateProcess(resident_.pi.hProcess, 0);
    }
    if (view_) UnmapViewOfFile(view_);
    if (shareMapping_) CloseHandle(shareMapping_);
    view_ = nullptr;
    shareMapping_ = nullptr;
    // Helper editors of the case (the hidden grep editor) leave the block as they end.
    EXPECT_TRUE(WaitFor([] { return !SharedBlockExists(); }, kResidentWaitMs))
        << "a process of the case still holds the shared block";
  }

  // An editor on a file; its frame.
  HWND StartEditor(Editor* editor, const std::wstring& arguments) {
    if (before_.empty()) before_ = VisibleEditorFrames();
    ClearStartMark();
    if (!editor->Start(arguments)) return nullptr;
    return FindWindowOf(editor->pi.dwProcessId, L"Tarnwick32Class", kResidentWaitMs);
  }

  Editor resident_;
  HANDLE shareMapping_ = nullptr;
  TarnwickShareMem2ex* view_ = nullptr;
  std::vector<HWND> before_;
  std::vector<std::string> files_;
};
