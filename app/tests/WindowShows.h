// What an editor window of a real editor shows, read from the test's side: its caret (the
// rows' height, where the text starts), the colours on the screen; and the settings
// dialogs' controls worked as a user works them (a face on the Font page, a palette colour
// through a swatch), with the page a dialog opens at.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <stdint.h>

#include <string>

#include "app/tests/EditorProcessSupport.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"
#include "window/tests/ScreenShot.h"

// An outline face chosen on the configuration dialog's Font page (a bitmap face, such as
// the shipped "FixedSys", has one size only).
inline void ChooseOutlineFace(HWND page) {
  HWND faces = GetDlgItem(page, 121);
  const int count = static_cast<int>(SendMessageW(faces, LB_GETCOUNT, 0, 0));
  int outline = -1;
  std::wstring listed;
  for (int i = 0; i < count && outline < 0; ++i) {
    WCHAR face[64] = L"";
    if (SendMessageW(faces, LB_GETTEXTLEN, i, 0) >= 64) continue;
    SendMessageW(faces, LB_GETTEXT, i, reinterpret_cast<LPARAM>(face));
    listed += std::wstring(face) + L";";
    if (lstrcmpiW(face, L"FixedSys") && lstrcmpiW(face, L"Terminal") && lstrcmpiW(face, L"System") && face[0] != L'@')
      outline = i;
  }
  EXPECT_GE(outline, 0) << "an outline face among " << BoxUtf8(listed);
  SendMessageW(faces, LB_SETCURSEL, outline, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(121, LBN_SELCHANGE), reinterpret_cast<LPARAM>(faces));
}

// The height of the caret of the editor's text window, brought to the front: its rows'
// height (a window thread shows its caret only while it has the focus).
inline int CaretHeight(HWND frame, HWND text) {
  SetForegroundWindow(frame);
  int height = 0;
  WaitFor([&] {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(text, nullptr), &info) || info.hwndCaret != text) return false;
    height = info.rcCaret.bottom - info.rcCaret.top;
    return height > 0;
  }, 5000);
  return height;
}

// The configuration dialog (or, with the key "Env", the environment dialog) opens at a
// page of the test's choice (the key's "PreSelect"); the page it held is put back when the
// test ends.
struct PreSelectedPage {
  explicit PreSelectedPage(DWORD page, const char* key = "Config") : key(key) {
    HKEY cfg = OpenSettingsKey(key, 1);
    kept = ReadSettingDword(cfg, "PreSelect", 0);
    WriteSettingDword(cfg, "PreSelect", page);
    CloseSettingsKey(cfg);
  }
  ~PreSelectedPage() {
    HKEY cfg = OpenSettingsKey(key, 1);
    WriteSettingDword(cfg, "PreSelect", kept);
    CloseSettingsKey(cfg);
  }
  const char* key;
  DWORD kept = 0;
};

// An editor's frame made the foreground window and the top one at a point of its text
// window (client coordinates): what the screen shows there is the text window's. A frame that
// is the foreground window already is not raised by being made it again (a settings dialog
// closed over a frame that another editor covered gives it the activation alone).
inline bool InFront(HWND frame, HWND text, POINT at) {
  ClientToScreen(text, &at);
  return WaitFor([&] {
    SetForegroundWindow(frame);
    if (GetForegroundWindow() == frame && WindowFromPoint(at) == text) return true;
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return false;
  }, 5000);
}

// The colour of the screen at a point of a window (in the window's client coordinates).
inline COLORREF ScreenPixel(HWND window, int x, int y) {
  POINT at = {x, y};
  ClientToScreen(window, &at);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return c;
}

// Presses a colour swatch of a page (the chooser is modal: the click is posted), picks the
// chooser's palette cell and closes the chooser with OK.
inline void ChoosePaletteCell(DWORD pid, HWND page, int swatch, int cellIndex) {
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(swatch, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, swatch)));
  HWND chooser = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (chooser = DialogOf(pid, L"Choose color")) != nullptr; }, 10000))
      << "the swatch opened the colour chooser";
  if (!chooser) return;
  HWND cell = GetDlgItem(chooser, 486 + cellIndex);
  SendMessageW(chooser, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(cell), TRUE);
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(chooser, nullptr);
  EXPECT_TRUE(WaitFor([&] { return GetGUIThreadInfo(thread, &info) && info.hwndFocus == cell; }, 5000))
      << "the palette cell took the focus";
  PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(chooser); }, 5000)) << "the chooser closed";
}

// Whether the colour shows anywhere in the top rows of a window (rows pixels high).
inline bool ColourShownIn(HWND window, COLORREF colour, int rows) {
  RECT client = {};
  GetClientRect(window, &client);
  if (rows < client.bottom) client.bottom = rows;
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  const Shot shot = TakeScreen(client);
  const uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  return std::any_of(shot.pixels.begin(), shot.pixels.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == wanted; });
}

// The caret's left edge in an editor's text window, brought to the front.
inline int CaretLeft(HWND frame, HWND text) {
  SetForegroundWindow(frame);
  int left = -1, seen = -1;
  // The same place on two asks in a row: a caret made anew (the window taking the focus,
  // its fonts made again after a dialog) stands at the window's corner until the window
  // places it.
  WaitFor([&] {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(text, nullptr), &info) || info.hwndCaret != text) return false;
    seen = left;
    left = info.rcCaret.left;
    return left == seen;
  }, 5000);
  return left;
}

// The caret's top edge in an editor's text window, brought to the front: below the ruler
// when one is shown.
inline int CaretTop(HWND frame, HWND text) {
  SetForegroundWindow(frame);
  int top = -1;
  WaitFor([&] {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(text, nullptr), &info) || info.hwndCaret != text) return false;
    top = info.rcCaret.top;
    return true;
  }, 5000);
  return top;
}

// Whether a window has a visible scroll bar control of the kind (SBS_HORZ or SBS_VERT) among
// its children.
inline bool ScrollBarShownIn(HWND window, DWORD kind) {
  for (HWND child = FindWindowExW(window, nullptr, L"ScrollBar", nullptr); child;
       child = FindWindowExW(window, child, L"ScrollBar", nullptr)) {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if ((style & (SBS_SIZEBOX | SBS_SIZEGRIP)) || (style & SBS_VERT) != kind || !IsWindowVisible(child)) continue;
    RECT r = {};
    GetWindowRect(child, &r);
    if (r.right > r.left && r.bottom > r.top) return true;
  }
  return false;
}
