// A window's client pixels as the screen shows them (0x00RRGGBB), for tests that probe
// what a user sees.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <algorithm>
#include <map>
#include <vector>

struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The screen's pixels in a screen rectangle.
inline Shot TakeScreen(const RECT& r) {
  Shot shot;
  shot.width = r.right - r.left;
  shot.height = r.bottom - r.top;
  if (shot.width <= 0 || shot.height <= 0) return Shot{};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), shot.width, -shot.height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  if (bits) shot.pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + shot.width * shot.height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// The window's client area as the screen shows it.
inline Shot Take(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&r, origin.x, origin.y);
  return TakeScreen(r);
}

// A part of the window's client area (client coordinates) as the screen shows it.
inline Shot TakePart(HWND window, RECT part) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&part), 2);
  return TakeScreen(part);
}

// A pane's caption strip: the pane's whole width above the window below the strip (client
// coordinates of the pane; its bottom 0 or less when the window stands at the pane's top).
inline RECT StripAbove(HWND pane, HWND below) {
  RECT client, b;
  GetClientRect(pane, &client);
  GetWindowRect(below, &b);
  MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&b), 2);
  return RECT{0, 0, client.right, b.top};
}

// A colour as the pictures hold it (0x00RRGGBB).
inline uint32_t PictureColour(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The colour most of the picture's pixels have (0 for an empty one), and how many have a colour.
inline uint32_t MostColour(const Shot& shot) {
  std::map<uint32_t, long> counts;
  for (uint32_t p : shot.pixels) ++counts[p & 0xFFFFFF];
  uint32_t best = 0;
  long most = 0;
  for (const auto& c : counts)
    if (c.second > most) most = c.second, best = c.first;
  return best;
}
inline long CountColour(const Shot& shot, uint32_t colour) {
  return static_cast<long>(
      std::count_if(shot.pixels.begin(), shot.pixels.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == colour; }));
}

// Whether the picture stands anywhere in the screen's picture, pixel for pixel.
inline bool ShowsPicture(const Shot& screen, const Shot& part) {
  if (part.pixels.empty() || part.width > screen.width || part.height > screen.height) return false;
  for (int y = 0; y + part.height <= screen.height; ++y)
    for (int x = 0; x + part.width <= screen.width; ++x) {
      bool same = true;
      for (int py = 0; py < part.height && same; ++py)
        for (int px = 0; px < part.width && same; ++px) same = screen.At(x + px, y + py) == part.At(px, py);
      if (same) return true;
    }
  return false;
}
