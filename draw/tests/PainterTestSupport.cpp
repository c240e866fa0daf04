/*
 * Points a real window's view at a test document, paints it into a memory canvas and reads the
 * result back as pixels that tests look up by colour. SetUp binds document, colour view and
 * settings; Load and Wrap then change the text and drop the cached colours. PaintAll makes the
 * canvas, so it must run before PaintRect, which paints on that canvas and refreshes the pixel
 * copy that At and the counters read.
 */
#include "draw/tests/PainterTestSupport.h"

#include <string.h>

#include "draw/PaintRows.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/Rows.h"

void PainterFixture::SetUp() {
  ViewFixture::SetUp();
  doc = new TestDoc();
  doc->t->layout.tabWidth = 4;
  doc->t->layout.wrapColumn = 4000;
  colors = new ColorView;
  InitColorView(colors, doc->t, settings);
  view->text = doc->t;
  view->textBase = doc->t->textBase;
  settings->fields.config.TabWidth = 4;
  settings->fields.config.WrapColumn = 4000;
  SetTable();
}

void PainterFixture::TearDown() {
  canvas.reset();
  // Cleared before the document is deleted, so the base TearDown finds no dangling text pointer in
  // the view.
  view->text = nullptr;
  FreeColorView(colors);
  delete colors;
  delete doc;
  ViewFixture::TearDown();
}

void PainterFixture::SetTable() {
  ColorEntry* e = settings->further.EffectiveColors;
  for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot) e[slot] = ColorEntry{SlotText(slot), SlotBack(slot), 0};
  // The classes the highlighter gives but these tests do not look at keep the normal
  // background, as a configuration mostly has it.
  for (int slot : {16, 18, 19}) e[slot].back = kNormalBack;
  ColorEntry* stripe = settings->further.EffectiveColors2;
  memcpy(stripe, e, sizeof settings->further.EffectiveColors2);
  // Slots 0, 16, 18 and 19 share the white background; in the stripe table they take slot 31's
  // text colour, RGB(113, 0, 107).
  for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot)
    if (stripe[slot].back == e[0].back) stripe[slot].back = e[31].text;
  settings->further.CurLineColor = RGB(0, 128, 0);
  view->colors.current = view->colors.configured = e;
  colors->colors = view->colors;
}

bool PainterFixture::UseFont(const char* face, int h) {
  if (!MakeFonts(face, h)) return false;
  RecreateViewResources(view);
  FontSetTextLayout(fontSet, &doc->t->layout, nullptr);
  InitLeadByteTable(doc->t);
  // Set after the font's layout call, so the fixture's values hold whatever that call stored.
  doc->t->layout.tabWidth = 4;
  doc->t->layout.wrapColumn = 4000;
  UpdateDrawFlags(view);
  colors->proportionalFont = fontSet->proportional;
  return true;
}

void PainterFixture::Load(const std::string& text) {
  doc->AppendText(text);
  view->textBase = doc->t->textBase;
  InvalidateColorCache(doc->t);
}

void PainterFixture::Wrap(int columns) {
  doc->t->layout.wrapColumn = columns;
  // The bound is read afresh on each pass, since a rewrap can change the number of rows.
  for (uint32_t row = 0; row <= doc->s->lastRow; NextLineStartRow(doc->t, &row)) RewrapLine(doc->t, row);
  InvalidateColorCache(doc->t);
}

void PainterFixture::PaintAll(COLORREF fill) {
  canvas.reset(new MemoryCanvas(width, height));
  HBRUSH brush = CreateSolidBrush(fill);
  RECT all = {0, 0, width, height};
  FillRect(canvas->dc, &all, brush);
  DeleteObject(brush);
  view->clientWidth = width;
  view->clientHeight = height;
  view->geometry.textAreaWidth = view->geometry.textExtent = width - view->leftMargin;
  view->geometry.textAreaHeight = height;
  view->geometry.visibleRows = height / fontSet->rowPitch;
  view->textRight = view->geometry.textAreaWidth;
  PaintRect(all);
}

void PainterFixture::PaintRect(const RECT& rect) {
  PaintTextRows(view, canvas->dc, &rect);
  SetWindowOrgEx(canvas->dc, 0, 0, nullptr);
  Capture();
}

void PainterFixture::Capture() {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, so pixel (x, y) sits at y * width + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  // The bitmap goes out of the DC while it is read.
  SelectObject(canvas->dc, canvas->old);
  GetDIBits(canvas->dc, canvas->bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  SelectObject(canvas->dc, canvas->bitmap);
}

COLORREF PainterFixture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  // The DIB holds 0x00RRGGBB but COLORREF is 0x00BBGGRR: 0x00FF8000 becomes RGB(255, 128, 0).
  const uint32_t bgr = pixels[static_cast<size_t>(y) * width + x];
  return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

int PainterFixture::Count(const RECT& r, COLORREF color) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (At(x, y) == color) ++n;
  return n;
}

int PainterFixture::CountNot(const RECT& r, COLORREF color) const {
  // Points off the canvas read as CLR_INVALID, so they count here as differing from a real colour.
  return (r.right - r.left) * (r.bottom - r.top) - Count(r, color);
}
