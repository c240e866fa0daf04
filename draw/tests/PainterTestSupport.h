// A document painted through the view of a real window into a memory DC, with
// colours the tests know: every colour slot has its own text and background, so that
// a pixel tells which slot painted it.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/tests/DrawTestSupport.h"
#include "highlight/ColorEngine.h"
#include "text/tests/TextTestSupport.h"

// The colours of the fixture's table.
constexpr COLORREF kNormalText = RGB(0, 0, 0);
constexpr COLORREF kNormalBack = RGB(255, 255, 255);
inline COLORREF SlotText(int slot) { return slot == 0 ? kNormalText : RGB(20 + slot * 3, 0, 200 - slot * 3); }
inline COLORREF SlotBack(int slot) { return slot == 0 ? kNormalBack : RGB(255, 200 - slot * 2, 100 + slot * 2); }

struct PainterFixture : ViewFixture {
  TestDoc* doc = nullptr;
  ColorView* colors = nullptr;
  int width = 400, height = 200;
  std::unique_ptr<MemoryCanvas> canvas;
  std::vector<uint32_t> pixels;             // the canvas after the last paint, row by row

  // Fixed-pitch Japanese face unless a test picks another.
  void SetUp() override;
  void TearDown() override;

  void SetTable();                          // the known colours, stripe table included
  bool UseFont(const char* face, int height);   // fonts, view resources and the document's layout
  void Load(const std::string& text);       // '\n' ends a line
  void Wrap(int columns);                   // every line wrapped at columns
  // Fresh canvas (filled with fill), geometry of width x height, the whole area painted.
  void PaintAll(COLORREF fill = RGB(255, 0, 255));
  // Paints a device rectangle of the canvas as it stands (no fresh canvas).
  void PaintRect(const RECT& rect);
  COLORREF At(int x, int y) const;
  void Capture();                           // pixels from the canvas
  // Pixels of a colour in a rectangle of the canvas.
  int Count(const RECT& r, COLORREF color) const;
  int CountNot(const RECT& r, COLORREF color) const;
  int Pitch() const { return fontSet->rowPitch; }
  int Cw() const { return fontSet->charWidth; }
  RECT RowRect(int screenRow) const { return RECT{0, screenRow * Pitch(), width, (screenRow + 1) * Pitch()}; }
  // Columns [from, to) of a screen row, in text height.
  RECT Cells(int screenRow, int from, int to) const {
    return RECT{from * Cw(), screenRow * Pitch(), to * Cw(), screenRow * Pitch() + fontSet->rowHeight};
  }
};

#define TW_PAINTER_FONT()                                                 \
  do {                                                                    \
    if (!FaceInstalled(TW_IPA_MINCHO)) GTEST_SKIP() << "no IPA fonts";    \
  } while (0)
