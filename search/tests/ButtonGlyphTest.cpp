// The glyph strips drawn into a memory bitmap and read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ShellServices.h"
#include "search/ButtonGlyphs.h"
#include "search/SearchDialogs.h"

namespace {

constexpr COLORREF kBack = RGB(10, 200, 30);   // what the target held: the glyph's 1 bits keep it
constexpr COLORREF kInk = RGB(200, 0, 120);

// A 32 by 32 top-down bitmap filled with kBack, selected into a memory DC.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  static constexpr int kSize = 32;

  Canvas() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(kBack);
    RECT all = {0, 0, kSize, kSize};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    GdiFlush();
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) {
    GdiFlush();
    const uint32_t v = bits[y * kSize + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // The area from (x, y) as rows of '#' (ink), '.' (untouched) and '?' (anything else).
  std::vector<std::string> Picture(int x, int y, int width, int height) {
    std::vector<std::string> rows;
    for (int j = 0; j < height; j++) {
      std::string row;
      for (int i = 0; i < width; i++) {
        const COLORREF c = At(x + i, y + j);
        row += c == kInk ? '#' : c == kBack ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

class ButtonGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override { savedDpi = g_nScreenDpiY; }
  void TearDown() override { g_nScreenDpiY = savedDpi; }
  int savedDpi = 0;
};

TEST_F(ButtonGlyphTest, GlyphsAreDrawnTransparentlyInTheColourCentredInTheRectangle) {
  struct Case {
    int dpi, offset, width, height, unscaled, keepSize;
    RECT rect;
    int x, y;                          // where the glyph's cell lands
    DWORD size;                        // the size returned
    std::vector<std::string> picture;  // the cell as drawn
  };
  const Case cases[] = {
      // The down triangle of the 96-DPI strip in a 9 by 9 rectangle at (4, 4).
      {96, GLYPH_DOWN_TRIANGLE, 5, 5, 1, 1, {4, 4, 13, 13}, 6, 6, MAKELONG(5, 5),
       {".....", "#####", ".###.", "..#..", "....."}},
      {96, GLYPH_RIGHT_TRIANGLE, 5, 5, 0, 0, {0, 0, 5, 5}, 0, 0, MAKELONG(5, 5),
       {".#...", ".##..", ".###.", ".##..", ".#..."}},
      // At 144 DPI the offset and size grow by half: the cross from x 144, 7 by 7.
      {144, GLYPH_CROSS, 5, 5, 0, 0, {2, 2, 11, 11}, 3, 3, MAKELONG(7, 7),
       {"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"}},
      // Keeping the size takes the 5 by 5 top-left of the larger cell.
      {144, GLYPH_CROSS, 5, 5, 0, 1, {0, 0, 5, 5}, 0, 0, MAKELONG(5, 5),
       {"#....", ".#...", "..#.#", "...#.", "..#.#"}},
      // Unscaled draws from the 96-DPI strip whatever the screen.
      {192, GLYPH_CROSS, 5, 5, 1, 1, {0, 0, 5, 5}, 0, 0, MAKELONG(5, 5),
       {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
      // At 192 DPI everything doubles.
      {192, GLYPH_CROSS, 5, 5, 0, 0, {0, 0, 10, 10}, 0, 0, MAKELONG(10, 10),
       {"##......##", "###....###", ".###..###.", "..######..", "...####...", "...####...", "..######..",
        ".###..###.", "###....###", "##......##"}},
      // A rectangle smaller than the glyph: the same formula, the glyph overhangs it.
      {96, GLYPH_CROSS, 5, 5, 1, 1, {10, 10, 13, 13}, 9, 9, MAKELONG(5, 5),
       {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
  };
  for (const Case& c : cases) {
    g_nScreenDpiY = c.dpi;
    Canvas canvas;
    SetTextColor(canvas.dc, RGB(1, 2, 3));
    SetBkColor(canvas.dc, RGB(4, 5, 6));
    const DWORD size = DrawGlyphBitmap(canvas.dc, &c.rect, c.offset, c.width, c.height, kInk, c.unscaled, c.keepSize);
    const std::string name = std::to_string(c.dpi) + "/" + std::to_string(c.offset);
    EXPECT_EQ(c.size, size) << name;
    const int w = LOWORD(c.size), h = HIWORD(c.size);
    EXPECT_EQ(c.picture, canvas.Picture(c.x, c.y, w, h)) << name;
    // Nothing around the cell changes.
    for (int x = 0; x < Canvas::kSize; x++)
      for (int y = 0; y < Canvas::kSize; y++)
        if (x < c.x || x >= c.x + w || y < c.y || y >= c.y + h) { ASSERT_EQ(kBack, canvas.At(x, y)) << name << " " << x << "," << y; }
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(canvas.dc)) << name;
    EXPECT_EQ(RGB(4, 5, 6), GetBkColor(canvas.dc)) << name;
  }
}

TEST_F(ButtonGlyphTest, ThinVariantsAndTriangleSizesFollowTheScreen) {
  struct Case {
    int dpi;
    DWORD scaled, small;
    int down[2], right[2];
  };
  const Case cases[] = {
      {96, MAKELONG(5, 5), MAKELONG(5, 5), {5, 5}, {5, 5}},
      {144, MAKELONG(7, 7), MAKELONG(5, 5), {7, 7}, {7, 7}},
      {192, MAKELONG(10, 10), MAKELONG(5, 5), {15, 10}, {10, 15}},
  };
  for (const Case& c : cases) {
    g_nScreenDpiY = c.dpi;
    Canvas canvas;
    const RECT r = {0, 0, 16, 16};
    EXPECT_EQ(c.scaled, DrawScaledGlyph(canvas.dc, &r, GLYPH_CROSS, 5, 5, kInk)) << c.dpi;
    EXPECT_EQ(c.small, DrawSmallGlyph(canvas.dc, &r, GLYPH_CROSS, 5, 5, kInk)) << c.dpi;
    int w, h;
    TriangleGlyphSize(0, &w, &h);
    EXPECT_EQ(c.down[0], w) << c.dpi;
    EXPECT_EQ(c.down[1], h) << c.dpi;
    TriangleGlyphSize(1, &w, &h);
    EXPECT_EQ(c.right[0], w) << c.dpi;
    EXPECT_EQ(c.right[1], h) << c.dpi;
  }
}

// The find-all button's image: the caption and a drop-down triangle right of it, dark
// pixels opaque and light ones clear.
TEST_F(ButtonGlyphTest, CaptionArrowIconPutsTheTriangleRightOfTheCaption) {
  g_nScreenDpiY = 96;
  HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 120, 24, nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
  ASSERT_NE(nullptr, button);
  const WCHAR caption[] = L"Find all(&E)";
  HICON icon = MakeCaptionArrowIcon(button, caption);
  ASSERT_NE(nullptr, icon);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT measure = {0, 0, 0, 0};
  DrawTextW(dc, caption, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  const int textWidth = measure.right, height = measure.bottom;

  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm = {};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(textWidth + 5 + 5, bm.bmWidth);
  EXPECT_EQ(height, bm.bmHeight);
  std::vector<uint32_t> pixels((size_t)bm.bmWidth * bm.bmHeight);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  ASSERT_EQ(bm.bmHeight, GetDIBits(dc, info.hbmColor, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS));
  auto at = [&](int x, int y) { return pixels[(size_t)y * bm.bmWidth + x]; };
  // The 5 by 5 triangle cell centred in the 10 pixels right of the caption: its second
  // row is the triangle's base.
  const int x0 = textWidth + (10 - 5) / 2, y0 = (height - 5) / 2;
  for (int x = x0; x < x0 + 5; x++) EXPECT_EQ(0xFF000000u, at(x, y0 + 1)) << x;
  EXPECT_EQ(0u, at(x0, y0 + 2) >> 24);         // beside the narrower row: clear
  EXPECT_EQ(0xFF000000u, at(x0 + 2, y0 + 3));  // the tip
  EXPECT_EQ(0u, at(bm.bmWidth - 1, 0) >> 24);
  int opaqueInCaption = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < textWidth; x++) opaqueInCaption += (at(x, y) >> 24) != 0;
  EXPECT_GT(opaqueInCaption, 10);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DeleteDC(dc);
  DestroyIcon(icon);
  DestroyWindow(button);
}

}  // namespace
