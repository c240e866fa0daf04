#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/PainterHelpers.h"
#include "draw/TextRenderer.h"
#include "draw/tests/PainterTestSupport.h"
#include "platform/InternalText.h"

namespace {

// The 4-byte escape of a unit, also of one the code page holds.
std::string Escape(WCHAR unit) {
  unsigned char bytes[ESCAPE_CHAR_BYTES];
  EncodeEscapeChar(unit, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

TEST(SubstituteControlCodes, ControlCodesShowAsLetters) {
  const std::string kana = "\x82\xa0";   // あ: its trail byte is no control code
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string("\x01", 1), "A"},
      {std::string("\x00", 1), "0"},
      {std::string("\x1f", 1), "_"},
      {std::string("\x1a", 1), "Z"},
      {"\t\x0c\x1b", "\t\x0c\x1b"},          // drawn as their glyphs
      {"a\x02" "b", "aBb"},
      {Escape(0x20), "0"},
      {Escape(0x03), "C"},
      {Escape(0x00E9), Escape(0x00E9)},     // another escape is copied whole
      {kana + std::string("\x1c", 1) + Escape(0x1D) + "z", kana + "\\]z"},
  };
  for (const Case& c : cases) {
    char out[32] = {};
    int n = SubstituteControlCodes(nullptr, out, c.in.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.out) << c.in;
  }
}

TEST(AdaptChannel, FollowsHowTheMarkStandsOutOfTheNormalBackground) {
  struct Case {
    int normalBack, glyph, text, back, expected;
  } cases[] = {
      {255, 128, 0, 255, 131},    // dark text on white: 49 % of the way from the back to the text
      {255, 128, 255, 0, 255},    // the same mark on a dark background keeps the text's channel
      {255, 255, 0, 255, 0},      // glyph as light as the background: the text's channel
      {0, 200, 255, 0, 198},      // light mark on black, light text on black: 78 %
      {0, 0, 255, 0, 255},        // normalBack 0 and glyph 0: e = 0, the text stays
      {100, 250, 200, 100, 196},  // e = 96: back + 100 x 96 %
      {100, 50, 10, 200, 105},    // e = -50 on a light back: back - 190 x 50 %
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdaptChannel(c.normalBack, c.glyph, c.text, c.back), c.expected)
        << c.normalBack << " " << c.glyph << " " << c.text << " " << c.back;
}

using Helpers = PainterFixture;

TEST_F(Helpers, MarkColoursAdaptOnlyInColouredRuns) {
  ColorEntry* e = settings->further.EffectiveColors;
  e[18].text = RGB(128, 128, 128);
  e[19].text = RGB(64, 64, 64);
  e[16].text = RGB(0, 0, 255);
  view->highColor = 1;
  EXPECT_EQ(AdaptMarkColor(view, 0, 0xFFFFFF, 0x4000), RGB(128, 128, 128)) << "a tab in plain text";
  EXPECT_EQ(AdaptMarkColor(view, 0, 0xFFFFFF, 0x80), RGB(64, 64, 64)) << "a space in plain text";
  e[16].text = RGB(200, 200, 200);
  EXPECT_EQ(AdaptMarkColor(view, RGB(255, 0, 0), 0xFFFFFF, 16), RGB(255, 202, 202)) << "class 16 adapts slot 16's colour";
  // In a comment (class 3) in red on white, the grey tab mark stands as far from the
  // background towards red as grey stands from white.
  EXPECT_EQ(AdaptMarkColor(view, RGB(255, 0, 0), 0xFFFFFF, 0x4003), RGB(255, 131, 131));
  view->highColor = 0;
  EXPECT_EQ(AdaptMarkColor(view, RGB(255, 0, 0), 0xFFFFFF, 0x4003), NO_COLOR) << "few colours: keep the text colour";
}

TEST_F(Helpers, OutsideTheEditedRangeColoursAreDimmed) {
  struct Case {
    uint32_t mode;
    int high;
    uint32_t text, back;
  } cases[] = {
      {0, 1, 0x808080, 0xC0C0C0},
      {0x20000, 1, kNormalBack, kNormalBack},
      {0x10000, 1, RGB(191, 191, 255), RGB(223, 223, 223)},   // three quarters of the normal background
      {0x10000, 0, 0x808080, 0xC0C0C0},
  };
  for (const Case& c : cases) {
    settings->fields.config.more.RangeEdit = c.mode;
    view->highColor = static_cast<uint8_t>(c.high);
    uint32_t text = RGB(0, 0, 255), back = RGB(128, 128, 128);
    DimOutsideRange(view, &text, &back);
    EXPECT_EQ(text, c.text) << std::hex << c.mode;
    EXPECT_EQ(back, c.back) << std::hex << c.mode;
  }
}

TEST_F(Helpers, TheCaretLineIsDecoratedOnlyWhenItShows) {
  FileTypeFields& m = settings->fields.config.more;
  struct Case {
    int underline, vertLine;
    COLORREF caret;
    int decorated;
  } cases[] = {
      {0, 0, kNormalText, 0},          // the text colour the text already has
      {0, 0, RGB(0, 128, 0), 1},
      {1, 0, kNormalBack, 0},          // an underline in the background colour
      {1, 0, kNormalText, 1},
      {2, 0, kNormalBack, 0},
      {4, 0, RGB(0, 128, 0), 0},       // switched off
      {4, 1, RGB(0, 128, 0), 0},
      {0, 1, kNormalText, 1},          // the caret column line shows anyway
  };
  for (const Case& c : cases) {
    m.UnderLine = static_cast<uint8_t>(c.underline);
    m.VertLine = static_cast<uint8_t>(c.vertLine);
    settings->further.CurLineColor = c.caret;
    EXPECT_EQ(IsCaretLineDecorated(view), c.decorated) << c.underline << " " << c.vertLine;
  }
}

TEST_F(Helpers, RunsAreClippedToTheTextArea) {
  view->textLeft = 10;
  view->textRight = 100;
  struct Case {
    RECT in;
    int result;
    LONG left, right;
  } cases[] = {
      {{20, 0, 50, 10}, 0, 20, 50},
      {{0, 0, 50, 10}, 1, 10, 50},
      {{90, 0, 120, 10}, 1, 90, 100},
      {{0, 0, 10, 10}, 2, 0, 10},
      {{100, 0, 130, 10}, 2, 100, 130},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(ClipRunToTextArea(view, &r), c.result) << c.in.left;
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.right);
  }
}

// Lines over text recolour the background and leave every glyph pixel as it was.
TEST_F(Helpers, RecolouringTouchesOnlyBackgroundPixels) {
  MemoryCanvas canvas(60, 20);
  RECT all = {0, 0, 60, 20};
  HBRUSH white = CreateSolidBrush(kNormalBack);
  FillRect(canvas.dc, &all, white);
  DeleteObject(white);
  SetTextColor(canvas.dc, RGB(10, 20, 30));
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, 2, 2, "WWW", 3);
  std::vector<COLORREF> before;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) before.push_back(PixelOf(canvas.dc, x, y));
  ASSERT_GT(std::count(before.begin(), before.end(), RGB(10, 20, 30)), 10);

  view->geometry.textAreaWidth = 400;
  RecreateViewResources(view);
  ViewDcLoan loan;
  ViewBeginDcLoan(view, canvas.dc, &loan);
  EXPECT_EQ(RecolorBackground(view, &all, kNormalBack, RGB(252, 253, 254), RGB(0, 200, 0), 0), 0)
      << "colours this alike cannot be told apart";
  EXPECT_EQ(PixelOf(canvas.dc, 59, 19), kNormalBack);
  EXPECT_EQ(RecolorBackground(view, &all, kNormalBack, RGB(10, 20, 30), RGB(0, 200, 0), 0), 1);
  ViewEndDcLoan(view, &loan);
  // Pixels of the background are green now; every other pixel (glyphs and their
  // smoothed edges) is as it was.
  int wrong = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const COLORREF was = before[static_cast<size_t>(y) * 60 + x];
      wrong += PixelOf(canvas.dc, x, y) != (was == kNormalBack ? RGB(0, 200, 0) : was);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Helpers, DottedRecolouringTakesEverySecondLineOrColumn) {
  view->geometry.textAreaWidth = 400;
  RecreateViewResources(view);
  struct Case {
    RECT r;
    int dotted;
    int expected;
  } cases[] = {
      {{0, 0, 10, 4}, 1, 20},    // rows 0 and 2
      {{0, 0, 10, 4}, 2, 20},    // columns 0, 2, ... 8
      {{0, 1, 10, 2}, 1, 5},     // one row high: every second column instead
      {{0, 0, 10, 4}, 0, 40},
  };
  for (const Case& c : cases) {
    MemoryCanvas canvas(12, 6);
    ViewDcLoan loan;
    ViewBeginDcLoan(view, canvas.dc, &loan);
    RecolorBackground(view, &c.r, kNormalBack, 0, RGB(255, 0, 0), c.dotted);
    ViewEndDcLoan(view, &loan);
    int red = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x) red += PixelOf(canvas.dc, x, y) == RGB(255, 0, 0);
    EXPECT_EQ(red, c.expected) << c.dotted << " " << c.r.bottom;
  }
}

TEST_F(Helpers, DottedRowsKeepTheirPlaceInTheDocumentWhenThePitchIsOdd) {
  view->geometry.textAreaWidth = 400;
  RecreateViewResources(view);
  // Whether pixel row 0 of the canvas takes the dots, for a view scrolled by one row.
  auto firstRowDotted = [&](int pitch, uint32_t topRow) {
    fontSet->rowPitch = pitch;
    view->topRow = topRow;
    MemoryCanvas canvas(12, 6);
    ViewDcLoan loan;
    ViewBeginDcLoan(view, canvas.dc, &loan);
    RECT r = {0, 0, 10, 4};
    RecolorBackground(view, &r, kNormalBack, 0, RGB(255, 0, 0), 1);
    ViewEndDcLoan(view, &loan);
    return PixelOf(canvas.dc, 3, 0) == RGB(255, 0, 0);
  };
  struct Case {
    int pitch;
    bool shifts;
  } cases[] = {{17, true}, {15, true}, {16, false}, {18, false}};
  for (const Case& c : cases)
    EXPECT_EQ(firstRowDotted(c.pitch, 0) != firstRowDotted(c.pitch, 1), c.shifts) << c.pitch;
  view->topRow = 0;
}

TEST_F(Helpers, PatternFillsDotEverySecondPixel) {
  MemoryCanvas canvas(20, 10);
  ViewDcLoan loan;
  ViewBeginDcLoan(view, canvas.dc, &loan);
  RECT r = {0, 0, 16, 8};
  FillPatternRect(view, &r, RGB(0, 0, 255), 1, -1);
  RECT line = {0, 9, 20, 10};
  FillPatternRect(view, &line, RGB(255, 0, 0), 0, -1);
  ViewEndDcLoan(view, &loan);
  int blue = 0, red = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      blue += PixelOf(canvas.dc, x, y) == RGB(0, 0, 255);
      red += PixelOf(canvas.dc, x, y) == RGB(255, 0, 0);
    }
  EXPECT_EQ(blue, 64);
  EXPECT_NE(PixelOf(canvas.dc, 0, 0), PixelOf(canvas.dc, 1, 0));
  EXPECT_EQ(PixelOf(canvas.dc, 0, 0), PixelOf(canvas.dc, 1, 1));
  EXPECT_EQ(red, 20) << "an unpatterned 1-pixel rectangle is a solid line";
}

// The renderer's own surface, which it keeps and deletes itself.
struct SurfaceRenderer : TextRenderer {
  HDC surface = nullptr;
  int asked = 0;
};

HDC SurfaceOf(TextRenderer* r, int, int) {
  SurfaceRenderer* s = static_cast<SurfaceRenderer*>(r);
  ++s->asked;
  return s->surface;
}

TEST_F(Helpers, TheRowBufferGrowsToFitItsRows) {
  MemoryCanvas canvas(20, 10);
  ViewDcLoan loan;
  ViewBeginDcLoan(view, canvas.dc, &loan);
  view->geometry.textAreaWidth = 100;
  struct Case {
    RECT rect;
    int ok, width, height;
  } cases[] = {
      {{0, 0, 50, 16}, 1, 128, 16},     // the text width rounded up to 32
      {{0, 0, 90, 16}, 1, 128, 16},     // fits: kept
      {{0, 16, 200, 32}, 1, 224, 16},   // wider than the text: its width + 32 rounded down
      {{0, 0, 50, 20}, 1, 128, 20},     // higher: made again
      {{0, 0, 0, 16}, 0, 128, 20},      // nothing to make
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrepareRowBuffer(view, &c.rect), c.ok) << c.rect.right;
    EXPECT_EQ(view->backWidth, c.width) << c.rect.right;
    EXPECT_EQ(view->backHeight, c.height) << c.rect.right;
    ASSERT_NE(view->backDc, nullptr);
  }
  // The buffer paints at view coordinates: its origin is the rectangle's corner.
  RECT row = {10, 16, 60, 32};
  ASSERT_EQ(PrepareRowBuffer(view, &row), 1);
  POINT org;
  GetWindowOrgEx(view->backDc, &org);
  EXPECT_EQ(org.x, 10);
  EXPECT_EQ(org.y, 16);

  // A renderer's surface is asked for, used, and left to the renderer when it grows.
  static const TextRendererTable table = [] {
    TextRendererTable t = {};
    t.surfaceDc = SurfaceOf;
    return t;
  }();
  SurfaceRenderer renderer;
  renderer.table = &table;
  renderer.surface = CreateCompatibleDC(canvas.dc);
  view->renderer = &renderer;
  RECT wide = {0, 0, 300, 16};
  EXPECT_EQ(PrepareRowBuffer(view, &wide), 1);
  EXPECT_EQ(view->backDc, renderer.surface);
  RECT wider = {0, 0, 400, 16};
  EXPECT_EQ(PrepareRowBuffer(view, &wider), 1);
  EXPECT_EQ(renderer.asked, 2);
  EXPECT_EQ(GetObjectType(renderer.surface), static_cast<DWORD>(OBJ_MEMDC)) << "the surface is not deleted";
  ReleaseViewResources(view);
  EXPECT_EQ(GetObjectType(renderer.surface), static_cast<DWORD>(OBJ_MEMDC));
  view->renderer = nullptr;
  ViewEndDcLoan(view, &loan);
  DeleteDC(renderer.surface);
}

}  // namespace
