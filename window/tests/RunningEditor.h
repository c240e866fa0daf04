// A real editor (build/bin/Vessa.exe) on a file of the test's, for the tests that drive
// two editors at once: commands sent to its frame, its view scrolled, and what its
// windows answer (the caret's pixel, the scroll bar's position, its dialogs).
#pragma once
#include <string.h>
#include <windows.h>

#include <string>

#include "platform/Messages.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"

// The settings the editors of these tests read: this test's registry table, and the hang
// check of a first start already done.
inline void PrepareEditorSettings() {
  BindEditorsRegistryTable();
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
  CloseSettingsKey(key);
}

// One byte of the "ExEnv2" record set for the editors a test starts, and put back when the
// test ends: the record as it was, or none again when there was none.
struct ExEnv2ByteForTest {
  uint8_t kept[78] = {};
  int keptSize = 0;
  ExEnv2ByteForTest(int byte, uint8_t value) {
    HKEY key = OpenSettingsKey("Env", 1);
    ReadSettingBinary(key, "ExEnv2", kept, sizeof kept, &keptSize);
    uint8_t changed[78] = {};
    memcpy(changed, kept, sizeof changed);
    changed[byte] = value;
    WriteSettingBinary(key, "ExEnv2", changed, sizeof changed);
    CloseSettingsKey(key);
  }
  ~ExEnv2ByteForTest() {
    HKEY key = OpenSettingsKey("Env", 1);
    if (keptSize > 0) WriteSettingBinary(key, "ExEnv2", kept, keptSize);
    else RegistryApi.DeleteValue(key, "ExEnv2");
    CloseSettingsKey(key);
  }
};

struct RunningEditor {
  static constexpr DWORD kWaitMs = 20000;
  Editor editor;
  HWND frame = nullptr, text = nullptr;
  int topY = 0, pitch = 0;   // the caret's y on the first row and the row pitch (Measure)

  // One path, quoted here. Options with it go through StartWith: quoted whole, a quoted
  // name inside them would end the quote early.
  bool Start(const std::wstring& path) { return StartWith(L"\"" + path + L"\""); }
  // The command line's arguments as they are.
  bool StartWith(const std::wstring& arguments) {
    if (!editor.Start(arguments)) return false;
    frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    text = frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
    return text != nullptr;
  }
  void Command(uint16_t command) {
    DWORD_PTR answer;
    SendMessageTimeoutW(frame, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  // For commands that run on while the test watches (a compare, a dialog).
  void Post(uint16_t command) { PostMessageW(frame, WM_COMMAND, command, 0); }
  void ScrollDown(int rows) {
    DWORD_PTR answer;
    for (int i = 0; i < rows; ++i) SendMessageTimeoutW(text, WM_VSCROLL, SB_LINEDOWN, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  // Where the view stands: its vertical scroll bar's position, asked of the bar control.
  int BarPosition() {
    for (HWND bar = FindWindowExW(text, nullptr, L"ScrollBar", nullptr); bar;
         bar = FindWindowExW(text, bar, L"ScrollBar", nullptr))
      if (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(bar, SBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        return static_cast<int>(answer);
      }
    return -1;
  }
  POINT Caret() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
  }
  int CaretY() { return Caret().y; }
  bool Loaded() {
    for (int i = 0; i < 200; ++i, Sleep(50)) {
      Command(CMD_TOP_OF_FILE);
      const int top = CaretY();
      Command(CMD_BOTTOM_OF_FILE);
      if (CaretY() != top) {
        Command(CMD_TOP_OF_FILE);
        return true;
      }
    }
    return false;
  }
  // The caret's y on the first and the second row, for CaretLine; the caret ends at the top.
  void Measure() {
    Command(CMD_TOP_OF_FILE);
    topY = CaretY();
    Command(CMD_CURSOR_DOWN);
    pitch = CaretY() - topY;
    Command(CMD_TOP_OF_FILE);
  }
  // The 1-based row of the caret in a view that shows the document from its first row.
  int CaretLine() { return pitch > 0 ? (CaretY() - topY) / pitch + 1 : -1; }
  // Waits (a bounded while, not a measured time) for the caret to stand on the line.
  bool CaretReaches(int line) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50))
      if (CaretLine() == line) return true;
    return false;
  }
  // The top of the text window in screen coordinates: bars above the text push it down.
  int TextTop() {
    RECT r = {};
    GetWindowRect(text, &r);
    return r.top;
  }
  // A dialog of the editor whose caption or texts hold `part`, or null when none came in time.
  HWND DialogWith(const wchar_t* part) {
    BoxMatch match;
    match.part = part;
    return WaitForBoxOf(editor.pi.dwProcessId, match, kWaitMs).window;
  }
  // Asks the editor to close and waits until it has ended or asks something first (the
  // question stays for the caller; the destructor cancels it and ends the editor).
  void Close() {
    if (frame && IsWindow(frame)) PostMessageW(frame, WM_CLOSE, 0, 0);
    editor.WaitEndOrQuestion(frame, 10000);
  }
  // Two editors on the two files, side by side and loaded.
  static bool StartPair(RunningEditor& a, RunningEditor& b, const std::wstring& first, const std::wstring& second) {
    if (!a.Start(first) || !b.Start(second)) return false;
    SetWindowPos(a.frame, HWND_TOP, 0, 0, 600, 400, SWP_SHOWWINDOW);
    SetWindowPos(b.frame, HWND_TOP, 600, 0, 600, 400, SWP_SHOWWINDOW);
    return a.Loaded() && b.Loaded();
  }
  ~RunningEditor() {
    if (editor.Wait(0) == STILL_ACTIVE) DismissBoxesOf(editor.pi.dwProcessId, 5000);
    Close();
  }
};
