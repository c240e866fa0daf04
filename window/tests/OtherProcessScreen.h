// Screen checks of windows that another process draws inside an editor's frame (tab mode,
// the panes): whether this system shows such a child at all, and the ink a window shows.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "window/tests/ScreenShot.h"

// The colour TabReparentChild.exe's child paints itself in when started with "paint".
constexpr COLORREF kOtherProcessFill = RGB(10, 200, 30);

// Whether a child window of another process shows its drawing here: a window of this
// process gets a child from TabReparentChild.exe that paints itself in one colour, and its
// pixels are counted on the screen. Some systems give such a child messages and a place
// but show nothing of what it draws; the tests that look at such windows skip there, and
// say so with *why.
inline bool OtherProcessChildShows(std::string* why) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 700, 600, 320, 240,
                                nullptr, nullptr, nullptr, nullptr);
  if (!parent) {
    *why = "no probe window";
    return false;
  }
  WCHAR hex[40];
  swprintf(hex, 40, L" %llx paint", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(parent)));
  std::wstring line = L"\"" + BinFolder() + L"\\TabReparentChild.exe\"" + hex;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    DestroyWindow(parent);
    *why = "the probe's other process did not start";
    return false;
  }
  // The child covers 200 x 100 pixels; most of them in its colour is a child drawn.
  int filled = 0;
  const uint32_t fill = PictureColour(kOtherProcessFill);
  WaitFor([&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!FindWindowExW(parent, nullptr, L"TabReparentChild", nullptr)) return false;
    Shot shot = Take(parent);
    filled = 0;
    for (uint32_t p : shot.pixels) filled += (p & 0xFFFFFF) == fill;
    return filled > 15000;
  }, 5000);
  DestroyWindow(parent);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (filled > 15000) return true;
  char text[160];
  snprintf(text, sizeof text, "this system shows nothing a child window of another process draws (%d of 20000 pixels)",
           filled);
  *why = text;
  return false;
}

// What a window shows of text: the bands of rows with text in its middle half of columns
// (past a line-number margin, short of a scroll bar), or in all of its width (a list's
// short names); one band per line of text with space between the lines; the pixels dark in
// all three colours there (text); and the 16 x 16 blocks anywhere in it that are wholly
// black: an area nothing painted (text never fills one).
struct Ink {
  int dark = 0, bands = 0, blackBlocks = 0, width = 0, height = 0;
  int rows = 0;  // the pixel rows of the bands: a larger font gives more of them
  std::map<uint32_t, int> colours;  // how many pixels of each colour
  bool Painted() const { return width > 0 && height > 0 && blackBlocks == 0; }
};

inline Ink InkOf(HWND window, bool wholeWidth = false) {
  Ink ink;
  Shot shot = Take(window);
  ink.width = shot.width;
  ink.height = shot.height;
  auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; };
  for (uint32_t p : shot.pixels) ++ink.colours[p & 0xFFFFFF];
  bool inBand = false;
  for (int y = 0; y < shot.height; ++y) {
    bool row = false;
    for (int x = wholeWidth ? 0 : shot.width / 4; x < (wholeWidth ? shot.width : shot.width * 3 / 4); ++x)
      if (dark(shot.At(x, y))) {
        ++ink.dark;
        row = true;
      }
    if (row && !inBand) ++ink.bands;
    ink.rows += row;
    inBand = row;
  }
  for (int by = 0; by + 16 <= shot.height; by += 16)
    for (int bx = 0; bx + 16 <= shot.width; bx += 16) {
      bool black = true;
      for (int y = by; y < by + 16 && black; ++y)
        for (int x = bx; x < bx + 16 && black; ++x) black = (shot.At(x, y) & 0xFFFFFF) == 0;
      ink.blackBlocks += black;
    }
  return ink;
}

inline std::string Describe(const Ink& ink) {
  char text[160];
  snprintf(text, sizeof text, "%d x %d pixels: %d bands of text (%d dark pixels), %d black blocks; colours", ink.width,
           ink.height, ink.bands, ink.dark, ink.blackBlocks);
  std::string out = text;
  std::vector<std::pair<int, uint32_t>> most;
  for (const auto& c : ink.colours) most.push_back({c.second, c.first});
  std::sort(most.rbegin(), most.rend());
  for (size_t i = 0; i < most.size() && i < 6; ++i) {
    snprintf(text, sizeof text, " %06x:%d", static_cast<unsigned>(most[i].second), most[i].first);
    out += text;
  }
  return out;
}

// The pixels in which two pictures of one window differ (all of them when the sizes do).
inline int PixelsChanged(const Shot& a, const Shot& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + b.width * b.height;
  int changed = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) changed += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return changed;
}
