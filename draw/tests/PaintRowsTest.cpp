#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>

#include "config/Colors.h"
#include "draw/DrawSession.h"
#include "draw/PaintRows.h"
#include "draw/PainterHelpers.h"
#include "draw/RowEnd.h"
#include "draw/RowPainter.h"
#include "draw/tests/PainterTestSupport.h"
#include "highlight/ColorEngine.h"
#include "platform/InternalText.h"
#include "text/Folds.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

namespace {

constexpr COLORREF kFill = RGB(255, 0, 255);
constexpr COLORREF kCaretLine = RGB(0, 128, 0);

std::string Escape(WCHAR unit) {
  char bytes[8] = {};
  char* end = WideToInternal(bytes, &unit, 1);
  return std::string(bytes, static_cast<size_t>(end - bytes));
}

struct Painting : PainterFixture {
  void SetUp() override {
    PainterFixture::SetUp();
    if (!FaceInstalled(TW_IPA_MINCHO)) GTEST_SKIP() << "no IPA fonts";
    ASSERT_TRUE(UseFont(TW_IPA_MINCHO, 16));
  }
  // C highlighting: comments take class 3, strings class 20.
  void UseC() {
    settings->fields.config.HilightMode = 1;
    settings->fields.config.HilightType = 5;
    UpdateHilightTypeFlags(settings);
    InvalidateHighlightState(doc->t);
    InvalidateColorCache(doc->t);
  }
  FileTypeFields& More() { return settings->fields.config.more; }
  // Pixels of a colour in the text height of cells [from, to) of a screen row.
  int In(int screenRow, int from, int to, COLORREF color) const { return Count(Cells(screenRow, from, to), color); }
  // Pixels within a channel difference of 4 of a colour (marks adapted to their background).
  int Near(int screenRow, int from, int to, COLORREF color) const {
    const RECT r = Cells(screenRow, from, to);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = At(x, y);
        bool close = true;
        for (int shift : {0, 8, 16}) close = close && abs(int((p >> shift) & 0xFF) - int((color >> shift) & 0xFF)) <= 4;
        n += close;
      }
    return n;
  }
  int Ink(int screenRow, int from, int to) const {
    RECT r = Cells(screenRow, from, to);
    return CountNot(r, At(r.left, r.top));
  }
  // One run painted straight through the row painter on a fresh canvas; the text area
  // may be wider than the canvas (areaWidth).
  int PaintRun(const std::string& bytes, int x, uint32_t attributes = 0, int areaWidth = 0) {
    canvas.reset(new MemoryCanvas(width, height));
    view->clientWidth = width;
    view->clientHeight = height;
    view->geometry.textAreaWidth = view->geometry.textExtent = areaWidth > 0 ? areaWidth : width;
    view->textLeft = 0;
    view->textRight = width;
    const int lent = ViewLendDc(view, canvas->dc, 0);
    const int w = PaintRow(view, x, 0, bytes.data(), static_cast<int>(bytes.size()), attributes, PAINT_TEXT, 0, 0,
                           nullptr, 0);
    if (lent) ViewReturnDc(view);
    Capture();
    return w;
  }
  // Fills the canvas with kFill and repaints a row from a byte column.
  void Repaint(uint32_t row, int byteColumn) {
    HBRUSH brush = CreateSolidBrush(kFill);
    RECT all = {0, 0, width, height};
    FillRect(canvas->dc, &all, brush);
    DeleteObject(brush);
    const int lent = ViewLendDc(view, canvas->dc, 0);
    RepaintRow(view, row, byteColumn);
    if (lent) ViewReturnDc(view);
    SetWindowOrgEx(canvas->dc, 0, 0, nullptr);
    Capture();
  }
  // The colour most pixels of a rectangle have.
  COLORREF Dominant(const RECT& r) const {
    std::map<COLORREF, int> seen;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) seen[At(x, y)]++;
    COLORREF best = CLR_INVALID;
    int most = 0;
    for (const auto& [color, n] : seen)
      if (n > most) best = color, most = n;
    return best;
  }
  // The first column of a screen row that is not the fill, or -1.
  int FirstPaintedColumn(int screenRow) const {
    for (int col = 0; col * Cw() < width; ++col)
      if (In(screenRow, col, col + 1, kFill) == 0) return col;
    return -1;
  }
};

TEST_F(Painting, EveryPixelOfTheAreaIsPainted) {
  Load("alpha\nbeta\n");
  PaintAll();
  EXPECT_EQ(Count(RECT{0, 0, width, height}, kFill), 0);
  // The rows after "[EOF]" are the background.
  EXPECT_EQ(Count(RowRect(4), kNormalBack), width * Pitch());
  EXPECT_GT(Ink(0, 0, 5), 20) << "alpha";
  EXPECT_GT(Ink(1, 0, 4), 20) << "beta";
}

TEST_F(Painting, NothingIsPaintedWithoutAClientArea) {
  Load("alpha\n");
  PaintAll();
  view->clientHeight = 0;
  Repaint(0, 0);
  EXPECT_EQ(Count(RECT{0, 0, width, height}, kFill), width * height);
}

TEST_F(Painting, RunsTakeTheColoursOfTheirClasses) {
  UseC();
  Load("x = \"s\"; /* note */ y\na /* one\ntwo */ b\nc\n");
  PaintAll();
  struct Case {
    int row, from, to;   // cells
    int slot;            // whose text and background they show
    const char* what;
  } cases[] = {
      {0, 0, 4, 0, "x ="},           {0, 4, 7, 20, "a string"},
      {0, 9, 19, 3, "a comment"},    {0, 20, 21, 0, "y"},
      {1, 2, 8, 3, "to the line end"}, {2, 0, 6, 3, "and on in the next line"},
      {2, 7, 8, 0, "b"},             {3, 0, 1, 0, "c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dominant(Cells(c.row, c.from, c.to)), SlotBack(c.slot)) << c.what;
    EXPECT_GT(In(c.row, c.from, c.to, SlotText(c.slot)), 8) << c.what;
    for (int other : {0, 3, 20}) {
      if (other == c.slot) continue;
      EXPECT_EQ(In(c.row, c.from, c.to, SlotText(other)), 0) << c.what << " / " << other;
    }
  }
}

TEST_F(Painting, TabsShowTheirMarkWhenAsked) {
  Load("a\tb\n");
  More().ShowTab = 1;
  PaintAll();
  // The tab fills columns 1-3 with its mark in the tab colour.
  EXPECT_GT(In(0, 1, 4, SlotText(18)), 3);
  EXPECT_GT(In(0, 4, 5, kNormalText), 10) << "b at the tab stop";
  More().ShowTab = 0;
  PaintAll();
  EXPECT_EQ(In(0, 1, 4, SlotText(18)), 0);
  EXPECT_EQ(CountNot(Cells(0, 1, 4), kNormalBack), 0);
}

TEST_F(Painting, SpacesShowDottedMarksWhenAsked) {
  Load("\x82\xa0\x81\x40\x82\xa2 x\n");   // あ　い x
  struct Case {
    int box, fullMarks, halfMarks;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const Case& c : cases) {
    More().ShowBox = static_cast<uint8_t>(c.box);
    InvalidateColorCache(doc->t);
    PaintAll();
    EXPECT_EQ(In(0, 2, 4, SlotText(19)) > 0, c.fullMarks == 1) << c.box;
    EXPECT_EQ(In(0, 6, 7, SlotText(19)) > 0, c.halfMarks == 1) << c.box;
    EXPECT_GT(Ink(0, 0, 2), 20) << "the kana stay";
  }
}

TEST_F(Painting, ControlCodesShowAsLettersInInverseColours) {
  Load(std::string("a\x01" "b\n", 4));
  PaintAll();
  // The code's cell: a letter in the background colour on the text colour.
  EXPECT_GT(In(0, 1, 2, kNormalText), 40);
  EXPECT_GT(In(0, 1, 2, kNormalBack), 5);
  EXPECT_LT(In(0, 0, 1, kNormalText), 40);
}

TEST_F(Painting, NewlineAndEndOfFileMarks) {
  Load("ab\ncd\n");
  PaintAll();
  EXPECT_GT(Near(0, 2, 3, SlotText(16)), 3) << "the newline after ab";
  EXPECT_GT(Near(1, 2, 3, SlotText(16)), 3) << "the newline after cd";
  EXPECT_GT(Ink(2, 0, 5), 30) << "[EOF]";
  EXPECT_EQ(Near(2, 5, 6, SlotText(16)), 0) << "no newline after [EOF]";
  More().HideCR = 1;
  PaintAll();
  EXPECT_EQ(Near(0, 2, 3, SlotText(16)), 0);
  More().HideCR = 0;
  More().HideEOF = 1;
  InvalidateColorCache(doc->t);
  PaintAll();
  EXPECT_EQ(CountNot(RowRect(2), kNormalBack), 0) << "[EOF] hidden";
  EXPECT_GT(Near(1, 2, 3, SlotText(16)), 3);
}

// With the newline kinds shown each row's newline tells CR, LF and CR+LF apart; a row
// without a recorded kind shows the document's default (CR+LF here).
TEST_F(Painting, NewlineMarksShowTheKindOfNewline) {
  Load("a\nb\nc\nd\n");
  const uint32_t kinds[] = {ROW_CR, ROW_CR | ROW_LF, ROW_LF, 0};
  for (uint32_t row = 0; row < 4; ++row) doc->t->rows[row].flags = (doc->t->rows[row].flags & ~(ROW_CR | ROW_LF)) | kinds[row];
  auto mark = [&](int screenRow) {
    const RECT r = Cells(screenRow, 1, 2);
    std::vector<COLORREF> cell;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) cell.push_back(At(x, y));
    return cell;
  };
  PaintAll();
  const auto general = mark(0);
  for (int screenRow = 1; screenRow < 4; ++screenRow) EXPECT_EQ(mark(screenRow), general) << screenRow;
  More().ExConfig = 1;
  PaintAll();
  const auto cr = mark(0), crlf = mark(1);
  EXPECT_NE(cr, general);
  EXPECT_NE(crlf, general);
  EXPECT_NE(crlf, cr);
  EXPECT_EQ(mark(2), general) << "LF";
  EXPECT_EQ(mark(3), crlf) << "no recorded kind";
  EXPECT_GT(Near(0, 1, 2, SlotText(16)), 3);
}

TEST_F(Painting, TheNewlineOfASelectedLineIsInverted) {
  Load("ab\ncd\nef\n");
  colors->selection.shown = 1;
  colors->selection.firstRow = 0;
  colors->selection.startColumn = 0;
  colors->selection.lastRow = 1;
  colors->selection.endColumn = 0;
  InvalidateColorCache(doc->t);
  PaintAll();
  // The mark in the return-code colours swapped: a solid cell of slot 16's text with
  // the glyph in slot 16's background.
  EXPECT_GT(In(0, 2, 3, SlotText(16)), Cw() * fontSet->rowHeight / 2);
  EXPECT_GT(In(0, 2, 3, kNormalBack), 3) << "slot 16's background is the normal one";
  EXPECT_LT(In(1, 2, 3, SlotText(16)), Cw() * fontSet->rowHeight / 2) << "the line after the selection";
}

TEST_F(Painting, AFoldedLineShowsItsMarkAndUnderline) {
  Load("  a\n  b\n  c\nd\n");
  ASSERT_EQ(FoldInfoAdd(TextFoldList(doc->t), 1, 2), 1);   // rows 1-2 hidden under row 0
  ASSERT_TRUE(doc->t->foldActive);
  PaintAll();
  const int textBottom = fontSet->rowHeight;
  EXPECT_GT(Near(0, 3, 4, SlotText(16)), 3) << "the newline mark";
  EXPECT_GT(In(0, 4, 7, SlotText(47)), 10) << "\"...\" one character after the newline mark";
  // The band: two pixel rows at the text bottom, every second pixel, from the indent on.
  const RECT band = {0, textBottom - 2, width, textBottom};
  const int bandPixels = (band.right - band.left) * 2;
  EXPECT_GT(Count(band, SlotText(47)), bandPixels / 2 - 8);
  EXPECT_EQ(Count(RECT{0, textBottom - 3, width, textBottom - 2}, SlotText(47)) -
                Count(RECT{4 * Cw(), textBottom - 3, 7 * Cw(), textBottom - 2}, SlotText(47)),
            0)
      << "nothing above the band but the mark";
  EXPECT_GT(In(1, 0, 1, kNormalText), 5) << "the next visible row is d";
  settings->fields.config.Folding |= 1u << 21 | 1u << 22;   // neither underline nor mark
  PaintAll();
  EXPECT_EQ(Count(band, SlotText(47)), 0);
  EXPECT_EQ(In(0, 4, 7, SlotText(47)), 0);
  FreeFoldList(doc->t);
}

TEST_F(Painting, WrappedRowsStartWithTheirIndent) {
  static uint16_t spaces[] = {' ', 0};
  doc->t->layout.indentChars = spaces;
  doc->t->layout.wrapIndentMode = 1;
  Load("    abcdefghijklmnopqrstuvwxyz\n");
  Wrap(16);
  ASSERT_FALSE(doc->t->rows[0].flags & ROW_LINE_END) << "one line over rows";
  const COLORREF indentBack = RGB(250, 240, 200);
  settings->further.EffectiveColors[16].back = indentBack;
  PaintAll();
  EXPECT_GT(Ink(0, 4, 16), 60);
  // The continuation row: four columns of the indent's colour (the newline slot), then text.
  EXPECT_EQ(CountNot(Cells(1, 0, 4), indentBack), 0);
  EXPECT_EQ(Count(Cells(0, 0, 4), indentBack), 0) << "the first row has its own spaces";
  EXPECT_GT(Ink(1, 4, 8), 20);
}

TEST_F(Painting, StripesChangeTableEveryBand) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "row\n";
  Load(text);
  More().StripeOn = 1;
  More().Stripe = 3;
  height = 10 * Pitch();
  PaintAll();
  const COLORREF stripe = SlotText(31);
  for (int row = 0; row < 9; ++row) {
    const COLORREF expected = row / 3 == 1 ? stripe : kNormalBack;
    EXPECT_EQ(At(width - 2, row * Pitch() + 1), expected) << "row " << row;
    EXPECT_EQ(Dominant(Cells(row, 0, 3)), expected) << "the text's background too, row " << row;
  }
  EXPECT_EQ(At(width - 2, 9 * Pitch() + 1), stripe) << "[EOF]: line 10 of the fourth band";
}

TEST_F(Painting, MarkedLinesTakeTheMarkedLineColours) {
  UseC();
  Load("/* a */\n/* b */\nc\n");
  More().CurLineEx = 2;
  host.isLineMarked = [](ViewDrawHost*, uint32_t row) { return row == 1 ? 1 : 0; };
  PaintAll();
  EXPECT_GT(In(0, 0, 7, SlotText(3)), 20);
  EXPECT_EQ(In(1, 0, 7, SlotText(3)), 0) << "the marked line's colours win over the classes";
  EXPECT_EQ(CountNot(Cells(1, 0, 7), SlotText(10)) - In(1, 0, 7, SlotBack(10)), 0);
  EXPECT_GT(In(1, 0, 7, SlotText(10)), 20);
  More().CurLineEx = 0;
  PaintAll();
  EXPECT_EQ(In(1, 0, 7, SlotText(10)), 0) << "only with the marked-line colours switched on";
}

TEST_F(Painting, TheLastEditIsMarked) {
  Load("abcd\nefgh\n");
  More().LastColor = 1;
  host.lastEdit = [](ViewDrawHost*, uint32_t* row, int32_t* column, int* held) {
    *row = 1;
    *column = 2;
    *held = 0;
    return 1;
  };
  PaintAll();
  const COLORREF mark = SlotText(35);
  EXPECT_EQ(Count(RowRect(0), mark), 0);
  EXPECT_GE(Count(RECT{2 * Cw() - 1, Pitch(), 2 * Cw() + 5, 2 * Pitch()}, mark), 9) << "a 5 x 5 corner";
  EXPECT_EQ(Count(RowRect(1), mark), Count(RECT{2 * Cw() - 1, Pitch(), 2 * Cw() + 5, 2 * Pitch()}, mark));
  // Not on the caret's row unless held.
  view->caretScreenRow = 1;
  More().UnderLine = CARET_LINE_OFF;
  PaintAll();
  EXPECT_EQ(Count(RowRect(1), mark), 0);
}

TEST_F(Painting, TheCaretLineIsDecoratedAsConfigured) {
  Load("abc\ndef\nghi\n");
  view->caretScreenRow = 1;
  struct Case {
    int style;
    int textPixels;    // green pixels in the cells of "def"
    int linePixels;    // green pixels in the row end area
  } cases[] = {
      {CARET_LINE_TEXT, 1, 0},
      {CARET_LINE_UNDERLINE, 1, 1},
      {CARET_LINE_BACKGROUND, 1, 1},
      {CARET_LINE_OFF, 0, 0},
  };
  for (const Case& c : cases) {
    More().UnderLine = static_cast<uint8_t>(c.style);
    PaintAll();
    EXPECT_EQ(In(1, 0, 3, kCaretLine) > 0, c.textPixels == 1) << c.style;
    EXPECT_EQ(Count(RECT{5 * Cw(), Pitch(), width, 2 * Pitch()}, kCaretLine) > 0, c.linePixels == 1) << c.style;
    EXPECT_EQ(Count(RowRect(0), kCaretLine) + Count(RowRect(2), kCaretLine), 0) << "other rows, " << c.style;
  }
  More().UnderLine = CARET_LINE_UNDERLINE;
  PaintAll();
  // One pixel row across the whole row.
  int rows = 0;
  for (int y = Pitch(); y < 2 * Pitch(); ++y) rows += At(width - 2, y) == kCaretLine;
  EXPECT_EQ(rows, 1);
  EXPECT_GT(In(1, 0, 3, kNormalText), 20) << "the text keeps its colour";
  More().UnderLine = CARET_LINE_BACKGROUND;
  PaintAll();
  EXPECT_EQ(In(1, 0, 3, kNormalBack), 0) << "the whole row's background";
  EXPECT_GT(In(1, 0, 3, kNormalText), 20);
}

// Taking the decoration off the caret row gives the row as it is painted without it,
// and putting it on again gives the decorated row, without painting the text again.
TEST_F(Painting, TheCaretLineDecorationComesOffAndOnAgain) {
  Load("abc\ndef\nghi\n");
  for (int style : {CARET_LINE_UNDERLINE, CARET_LINE_BACKGROUND}) {
    More().UnderLine = static_cast<uint8_t>(style);
    view->caretScreenRow = -1;
    PaintAll();
    const std::vector<uint32_t> plain = pixels;
    view->caretScreenRow = 1;
    PaintAll();
    const std::vector<uint32_t> decorated = pixels;
    ASSERT_NE(plain, decorated) << style;
    const int lent = ViewLendDc(view, canvas->dc, 0);
    EXPECT_EQ(RemoveCaretLineDecoration(view), 1) << style;
    Capture();
    EXPECT_EQ(pixels, plain) << style;
    EXPECT_EQ(ApplyCaretLineDecoration(view), 1) << style;
    Capture();
    EXPECT_EQ(pixels, decorated) << style;
    if (lent) ViewReturnDc(view);
  }
}

// A shaded run cannot be recoloured: both calls ask for the row to be painted again.
TEST_F(Painting, AShadedCaretRowIsRepaintedInsteadOfRecoloured) {
  Load("abc\ndef\nghi\n");
  More().UnderLine = CARET_LINE_BACKGROUND;
  settings->further.EffectiveColors[0].style = STYLE_SHADING;
  view->caretScreenRow = 1;
  PaintAll();
  const int lent = ViewLendDc(view, canvas->dc, 0);
  EXPECT_EQ(RemoveCaretLineDecoration(view), 0);
  EXPECT_EQ(ApplyCaretLineDecoration(view), 0);
  if (lent) ViewReturnDc(view);
}

TEST_F(Painting, GuideLinesStandAtTheirColumns) {
  Load("abcdefghijklmnopqrstuvwxyz\nab\n");
  settings->fields.config.WrapColumn = 20;
  More().GuideLine = 2;           // solid column guides
  More().GuideLineInterval = 4;
  More().OrikaeshiLine = 2;       // a solid line at the wrap column
  UpdateDrawFlags(view);
  PaintAll();
  auto column = [&](int x, COLORREF color) { return Count(RECT{x, Pitch(), x + 1, 2 * Pitch()}, color); };
  for (int col : {4, 8, 12, 16}) EXPECT_EQ(column(col * Cw() - 1, SlotText(28)), Pitch()) << col;
  EXPECT_EQ(column(6 * Cw(), kNormalBack), Pitch()) << "between the guides";
  EXPECT_EQ(column(20 * Cw() - 1, SlotText(29)), Pitch()) << "the wrap line";
  EXPECT_EQ(column(24 * Cw() - 1, kNormalBack), Pitch()) << "no guide beyond the wrap column";
  // Over text the guides keep the glyphs: only background pixels take their colour.
  EXPECT_GT(In(0, 0, 4, kNormalText), 20);

  // A horizontal guide at the row bottom runs between the column guides.
  More().GuideLine = 2 | 2 << 2;
  PaintAll();
  const int bottom = 2 * Pitch() - 1;
  EXPECT_EQ(At(8 * Cw() - 1, bottom), SlotText(28)) << "where they cross, the column guide";
  EXPECT_EQ(Count(RECT{8 * Cw(), bottom, 12 * Cw() - 1, bottom + 1}, SlotText(33)), 4 * Cw() - 1);
  EXPECT_EQ(Count(RECT{16 * Cw(), bottom, 19 * Cw(), bottom + 1}, SlotText(33)), 3 * Cw()) << "after the last guide";
}

TEST_F(Painting, SelectedTextTakesTheSelectionColours) {
  Load("abcdef\nghij\n");
  colors->selection.shown = 1;
  colors->selection.firstRow = 0;
  colors->selection.startColumn = 2;
  colors->selection.lastRow = 1;
  colors->selection.endColumn = 2;
  InvalidateColorCache(doc->t);
  PaintAll();
  EXPECT_EQ(In(0, 0, 2, SlotBack(17)), 0);
  EXPECT_EQ(In(0, 2, 6, kNormalBack), 0);
  EXPECT_GT(In(0, 2, 6, SlotText(17)), 30);
  EXPECT_EQ(In(1, 0, 2, kNormalBack), 0);
  EXPECT_EQ(In(1, 2, 4, SlotBack(17)), 0);
  // Shown blended into the background while no command would take it.
  More().ExConfig2[4] = 2;
  PaintAll();
  const COLORREF blended = Dominant(Cells(0, 2, 6));
  EXPECT_NE(blended, SlotBack(17));
  EXPECT_NE(blended, kNormalBack);
  for (int shift : {0, 8, 16}) {
    const int a = (SlotBack(17) >> shift) & 0xFF, b = (kNormalBack >> shift) & 0xFF, m = (blended >> shift) & 0xFF;
    EXPECT_TRUE((a <= m && m <= b) || (b <= m && m <= a)) << shift;
  }
  host.selectionActive = [](ViewDrawHost*) { return 1; };
  PaintAll();
  EXPECT_EQ(Dominant(Cells(0, 2, 6)), SlotBack(17)) << "an active selection shows in full";
}

TEST_F(Painting, ColourMarkersPaintTheirColoursAndMarkWhereTheyContinue) {
  Load("abcdef\nghij\n");
  ASSERT_EQ(GetMarkerLayerByNumber(doc->t, 2, 1), 2);
  const COLORREF markText = RGB(200, 0, 0), markBack = RGB(255, 255, 0);
  // Line 1 column 2 to line 2 column 1; colours of its own, the style kept.
  COLORMARKER_INFO marker = {1, 2, 2, 1, markText, markBack, STYLE_KEEP, 0, 0};
  ASSERT_TRUE(ColorMarkerInsert(doc->t->markers[2], &marker));
  UpdateMarkerLayerFlag(doc->t);
  InvalidateColorCache(doc->t);
  PaintAll();
  EXPECT_EQ(In(0, 0, 2, markBack), 0);
  EXPECT_EQ(CountNot(Cells(0, 2, 6), markBack) - In(0, 2, 6, markText), 0) << "cdef in the marker's colours";
  EXPECT_GT(In(0, 2, 6, markText), 30);
  EXPECT_GT(Count(Cells(0, 6, 7), markBack), 20) << "the newline of a marker going on takes its colours";
  EXPECT_EQ(CountNot(Cells(1, 0, 1), markBack) - In(1, 0, 1, markText), 0) << "g";
  EXPECT_EQ(In(1, 1, 4, markBack), 0) << "hij";
}

// --- repainting ----------------------------------------------------------------------------------

TEST_F(Painting, RepaintingARowTouchesItsTailAndTheRestOfItsLine) {
  Load("first line\n0123456789abcdefghijklmnopqrstuvwxyz0123456789\nlast line\n");
  Wrap(16);
  ASSERT_EQ(RowToLineNumber(doc->t, 3), 2u) << "line 2 takes rows 1-3";
  ASSERT_EQ(RowToLineNumber(doc->t, 4), 3u);
  PaintAll();
  struct Case {
    uint32_t row;
    int column;
    int firstTouchedRow, firstColumn;   // where the fill gives way
  } cases[] = {
      {2, 10, 2, 5},      // five bytes back from the change: the rest of row 2 and row 3
      {2, 2, 1, 13},      // the look-back reaches into the row before
      {1, 0, 1, 0},       // the whole row
      {3, 8, 3, 3},
  };
  for (const Case& c : cases) {
    Repaint(c.row, c.column);
    for (int screenRow = 0; screenRow < 6; ++screenRow) {
      const bool touched = screenRow >= c.firstTouchedRow && screenRow <= 3;
      if (!touched) {
        EXPECT_EQ(Count(RowRect(screenRow), kFill), width * Pitch()) << c.row << ":" << c.column << " row " << screenRow;
        continue;
      }
      const int first = screenRow == c.firstTouchedRow ? c.firstColumn : 0;
      EXPECT_EQ(FirstPaintedColumn(screenRow), first) << c.row << ":" << c.column << " row " << screenRow;
      EXPECT_EQ(Count(RECT{first * Cw(), screenRow * Pitch(), width, (screenRow + 1) * Pitch()}, kFill), 0)
          << c.row << ":" << c.column << " row " << screenRow;
    }
  }
}

TEST_F(Painting, RepaintingTheCaretRowStartsWhereItsColoursChanged) {
  UseC();
  Load("int a; b/ c\nnext\n");
  view->caretScreenRow = 0;
  More().UnderLine = CARET_LINE_OFF;
  PaintAll();
  EXPECT_GT(In(0, 10, 11, kNormalText), 10);
  // "/" becomes "/*": the comment starts at the slash, one byte before the change.
  ASSERT_TRUE(InsertBytesInRow(doc->t, 0, 9, 1, "*"));
  InvalidateHighlightState(doc->t);
  InvalidateColorCache(doc->t);
  Repaint(0, 10);
  EXPECT_EQ(FirstPaintedColumn(0), 8);
  EXPECT_GT(In(0, 8, 12, SlotText(3)), 20);
  EXPECT_EQ(Count(RowRect(1), kFill), width * Pitch()) << "the next line is another line";
}

// --- long runs -----------------------------------------------------------------------------------

TEST_F(Painting, ARunOfFourThousandCombiningSequencesIsDrawnWhole) {
  settings->fields.env.ExEnv2[9] = 1;
  const std::string sequence = "e" + Escape(0x0301);
  std::string run;
  for (int i = 0; i < 4000; ++i) run += sequence;
  for (const char* face : {TW_IPA_MINCHO, TW_IPA_PGOTHIC}) {
    if (!FaceInstalled(face)) continue;
    ASSERT_TRUE(UseFont(face, 16));
    // A sequence takes one cell where the font joins the mark, else two.
    const int one = PaintRun(sequence, 0);
    ASSERT_GT(one, 0);
    EXPECT_EQ(PaintRun(run, 0), 4000 * one) << face;
    EXPECT_GT(CountNot(RECT{0, 0, 10 * one, fontSet->rowHeight}, kNormalBack), 30) << face;
    // In a text area wide enough for all of it, drawn from far left so that its end shows.
    const int area = 4000 * one + width;
    EXPECT_EQ(PaintRun(run, width - 4000 * one, 0, area), 4000 * one) << face;
    EXPECT_GT(CountNot(RECT{width - 10 * one, 0, width, fontSet->rowHeight}, kNormalBack), 30) << face;
  }
}

TEST_F(Painting, ARunOfFourThousandSurrogatePairsKeepsItsWidth) {
  std::string run;
  for (int i = 0; i < 4000; ++i) {
    const WCHAR pair[2] = {0xD840, 0xDC0B};
    char bytes[16];
    run.append(bytes, static_cast<size_t>(WideToInternal(bytes, pair, 2) - bytes));
  }
  ASSERT_EQ(run.size(), 32000u);
  const int w = PaintRun(run, 0);
  EXPECT_EQ(w, 8000 * Cw()) << "two columns each";
  EXPECT_GT(CountNot(RECT{0, 0, width, fontSet->rowHeight}, kNormalBack), 0);
}

TEST_F(Painting, ALongCombiningRowOfTheStoreIsPainted) {
  settings->fields.env.ExEnv2[9] = 1;
  std::string line;
  while (line.size() + 5 <= MAX_ROW_BYTES) line += "o" + Escape(0x0308);
  Load(line + "\n");
  doc->t->layout.wrapColumn = 4000;
  PaintAll();
  EXPECT_EQ(Count(RECT{0, 0, width, height}, kFill), 0);
  EXPECT_GT(Ink(0, 0, 20), 100);
}

}  // namespace
