/*
 * Supplies the drawing pieces the row painter is built from: mark glyphs, colour mixing, fills,
 * recolouring of finished background, the row back buffer and the guide lines. Callers pass view
 * coordinates, which are turned to device coordinates in here when the text runs vertically.
 * Output goes to the session DC, and the helpers that change its colours put them back.
 * Recolouring picks out pixels by their background colour, so the text must already be painted
 * with exactly that colour. DrawGuideLines runs on top of this: it finds the row of the strip and
 * then either draws over the pixels or recolours only the background.
 */
#include "draw/PainterHelpers.h"

#include <string.h>

#include "draw/DrawSession.h"
#include "draw/PainterInternal.h"
#include "draw/Tateconv.h"
#include "draw/TextRenderer.h"
#include "platform/InternalText.h"
#include "text/Folds.h"
#include "text/Rows.h"

using namespace painter;

namespace {

// Indexed by a byte below 32: 1 gives A and 31 gives the underscore. Tab, form feed and escape map
// to themselves and so survive the substitution.
constexpr char kControlLetters[] = "0ABCDEFGH\tJK\fMNOPQRSTUVWXYZ\033\\]^_";

// Mono patterns that keep every second row or every second column of a mask.
HBRUSH LinePatternBrush(bool columns) {
  // Each brush is made on first use and then kept, so callers select it but must not delete it. If
  // creation fails the slot stays null and the next call tries again.
  static HBRUSH brushes[2];
  HBRUSH& brush = brushes[columns ? 1 : 0];
  if (!brush) {
    static const WORD kRows[8] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    static const WORD kColumns[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, columns ? kColumns : kRows);
    if (bits) {
      brush = CreatePatternBrush(bits);
      // The pattern brush holds its own copy of the bits, so the bitmap can go at once.
      DeleteObject(bits);
    }
  }
  return brush;
}

// The % operator keeps the sign of a negative operand, hence the second step: -3 gives 5. Brush
// origins need a value from 0 to 7.
inline int Mod8(int v) { return ((v % 8) + 8) % 8; }

inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The device rectangle of a view rectangle.
RECT DeviceRect(const ViewDrawState* view, const RECT* rect) {
  RECT r = *rect;
  if (Vertical(view)) TateToDeviceRect(view, &r);
  return r;
}

// Largest pixel width of the leading blanks of the logical line of a row, looking at
// blank lines above (and then below) it as the indent guides do.
int LeadingBlankWidth(ViewDrawState* view, uint32_t row);

}  // namespace

namespace painter {

HBRUSH HalftoneBrush() { return ViewPatternBrush(); }

uint32_t BlendColorQuarter(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Three parts of a to one part of b, so the order of the arguments matters: channels 255 and 0
  // give 191, while 0 and 255 give 63.
  for (int shift = 0; shift < 24; shift += 8) out |= static_cast<uint32_t>((3 * Channel(a, shift) + Channel(b, shift)) / 4) << shift;
  return out;
}

uint32_t LastPaintedRow(const ViewDrawState* v) {
  // Zero is also the answer for a text of one row, so a caller must test HasText to tell the two
  // apart.
  if (!HasText(v)) return 0;
  uint32_t last = v->text->store->lastRow;
  // While a relayout is running, rows past its limit do not count as paintable.
  if (v->relayoutActive && v->relayoutRowLimit < last) last = v->relayoutRowLimit;
  return last;
}

uint32_t RowOfScreenRow(const ViewDrawState* v, int screenRow) {
  if (!HasText(v)) return 0;
  CText* t = v->text;
  if (screenRow < 0) return v->topRow;
  if (t->foldActive && t->folds) return VisibleRowForward(t->folds, v->topRow, screenRow);
  // Nothing is capped at the end of the text here; callers compare the result with LastPaintedRow.
  // Top row 100 and screen row 5 give 105.
  return v->topRow + static_cast<uint32_t>(screenRow);
}

const COLORMARKER_INFO* MarkerOfSlot(const ViewDrawState* v, int slot, int* layerOut) {
  *layerOut = 0;
  const ColorView* cv = Colors(v);
  if (!cv || !cv->current || !v->text) return nullptr;
  // A reference packs the entry index in its low 24 bits and the layer in the next 8: 0x03000005
  // is entry 5 of layer 3. Layer 0 means no marker. The layer is handed out even when the lookup
  // then returns null.
  const uint64_t ref = cv->current->markerRefs[slot & 0xFF];
  const uint32_t layer = static_cast<uint32_t>(ref >> 24) & 0xFF;
  const uint32_t index = static_cast<uint32_t>(ref) & 0xFFFFFF;
  *layerOut = static_cast<int>(layer);
  if (layer == 0 || layer >= 16) return nullptr;
  const ColorMarkerList* list = v->text->markers[layer];
  if (!list || !list->entries || index >= static_cast<uint32_t>(list->count)) return nullptr;
  return &list->entries[index];
}

}  // namespace painter

// --- glyphs and text -----------------------------------------------------------------------

void BlitMarkGlyph(ViewDrawState* view, int x, int y, int width, int glyphHeight, int glyphX, const RECT* clip,
                   DWORD rop) {
  HDC dc = view->sessionDc;
  if (!dc || !view->glyphDc || width <= 0 || glyphHeight <= 0) return;
  RECT d = {x, y, x + width, y + glyphHeight};
  if (clip) {
    if (d.left < clip->left) d.left = clip->left;
    if (d.right > clip->right) d.right = clip->right;
    if (d.top < clip->top) d.top = clip->top;
    if (d.bottom > clip->bottom) d.bottom = clip->bottom;
  }
  if (d.right <= d.left || d.bottom <= d.top) return;
  // What the clip cuts off at the left or top is skipped in the source as well, so the visible
  // part of the glyph stays in place instead of sliding.
  const int sx = glyphX + (d.left - x), sy = d.top - y;
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (!Vertical(view)) {
    BitBlt(dc, d.left, d.top, dw, dh, view->glyphDc, sx, sy, rop);
    return;
  }
  // The strip is turned too: strip pixel (sx, sy) stands at (height - 1 - sy, sx).
  const int W = view->geometry.textExtent;
  const int H = view->marks.height;
  BitBlt(dc, W - d.bottom, d.left, dh, dw, view->glyphDc, H - (sy + dh), sx, rop);
}

void BlitMarkGlyphTransparent(ViewDrawState* view, int x, int y, int width, int glyphHeight, int glyphX,
                              const RECT* clip) {
  HDC dc = view->sessionDc;
  if (!dc) return;
  // The mark is painted in the text colour the DC has on entry. GDI shows the 0 bits of a
  // monochrome source in the text colour and the 1 bits in the background colour, so white under
  // AND and black under OR leave the surroundings of the mark untouched.
  COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BlitMarkGlyph(view, x, y, width, glyphHeight, glyphX, clip, 0x8800C6);   // SRCAND: the mark goes black
  SetTextColor(dc, text);
  SetBkColor(dc, RGB(0, 0, 0));
  BlitMarkGlyph(view, x, y, width, glyphHeight, glyphX, clip, 0xEE0086);   // SRCPAINT: ... and takes the colour
  SetBkColor(dc, back);
}

int SubstituteControlCodes(ViewDrawState*, char* out, const char* text, int length) {
  // The result is never longer than the input, as a four-byte escape gives one or four bytes and
  // any other byte gives one. An out buffer of length bytes is enough; no terminator is written.
  int n = 0;
  for (int i = 0; i < length;) {
    // Unsigned, so that bytes from 128 up do not become negative and index the letter table.
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The length test comes first so that a sequence cut off at the end is not read past; its lead
    // byte is then handled like any other byte.
    if (b == ESCAPE_LEAD && i + 4 <= length && IsEscapeSequence(text + i)) {
      const WCHAR unit = DecodeEscapeChar(text + i);
      if (unit == 0 || unit == 0x20) {
        out[n++] = '0';
      } else if (unit < 0x20) {
        // Control units become their caret letter: 7 gives G. An escaped tab therefore shows as I,
        // whereas a raw tab byte stays a tab.
        out[n++] = static_cast<char>(64 + unit);
      } else {
        memcpy(out + n, text + i, 4);
        n += 4;
      }
      i += 4;
      continue;
    }
    out[n++] = b < 32 ? kControlLetters[b] : static_cast<char>(b);
    ++i;
  }
  return n;
}

int ClipRunToTextArea(const ViewDrawState* view, RECT* rect) {
  // Returns 2 with the rectangle unchanged if nothing is visible, 1 if it was cut and 0 if it
  // fits. Touching an edge from outside counts as invisible, since right is exclusive.
  if (rect->right <= view->textLeft || rect->left >= view->textRight) return 2;
  int clipped = 0;
  if (rect->left < view->textLeft) {
    rect->left = view->textLeft;
    clipped = 1;
  }
  if (rect->right > view->textRight) {
    rect->right = view->textRight;
    clipped = 1;
  }
  return clipped;
}

// --- colours ----------------------------------------------------------------------------------

int AdaptChannel(int normalBack, int glyph, int text, int back) {
  int e;
  // e is the glyph's contrast against the normal background as a signed percentage of the way to
  // white or black. A background of 255 leaves no room upwards and would divide by zero.
  if (glyph >= normalBack) e = normalBack == 255 ? 100 : (glyph - normalBack) * 100 / (255 - normalBack);
  else e = normalBack == 0 ? -100 : (glyph - normalBack) * 100 / normalBack;
  int v;
  // The same share of contrast is applied between back and text. Normal background 255 and glyph
  // 192 give e = -24; with text 0 and back 200 the result is 200 - 48 = 152. If the text lies on
  // the other side of its background than the glyph did, the text value is used as it is.
  if (text >= back && e > 0) v = back + (text - back) * e / 100;
  else if (text < back && e < 0) v = back + (back - text) * e / 100;
  else v = text;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

uint32_t AdaptMarkColor(const ViewDrawState* view, uint32_t text, uint32_t back, uint32_t attributes) {
  const int cls = static_cast<int>(attributes & PAINT_CLASS_MASK);
  uint32_t glyph = cls == SLOT_RETURN ? Slot(view, SLOT_RETURN).text
                   : (attributes & 0x4000) ? Slot(view, SLOT_TAB).text
                                           : Slot(view, SLOT_SPACE).text;
  // Without any of these attribute bits the mark keeps its configured colour, even if that is
  // NO_COLOR.
  if (!(attributes & 0x8013F)) return glyph;
  if (!view->highColor) return NO_COLOR;
  const uint32_t normalBack = Slot(view, SLOT_NORMAL).back;
  // NO_COLOR is a marker and not a colour, so it must not reach the channel arithmetic.
  if (glyph == NO_COLOR || normalBack == NO_COLOR || text == NO_COLOR || back == NO_COLOR) return NO_COLOR;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= static_cast<uint32_t>(AdaptChannel(Channel(normalBack, shift), Channel(glyph, shift), Channel(text, shift),
                                              Channel(back, shift)))
           << shift;
  return out;
}

void DimOutsideRange(const ViewDrawState* view, uint32_t* text, uint32_t* back) {
  // Bit 0x20000 wins over 0x10000 and makes text and background equal, so the row disappears;
  // DrawGuideLines tests the same bit to leave out the guides there. Blending keeps a quarter of
  // each colour: black text on a white normal background becomes 191 per channel.
  const uint32_t mode = More(view).RangeEdit;
  const uint32_t normalBack = Slot(view, SLOT_NORMAL).back;
  if (mode & 0x20000) {
    *text = *back = normalBack;
  } else if ((mode & 0x10000) && view->highColor) {
    *text = BlendColorQuarter(normalBack, *text);
    *back = BlendColorQuarter(normalBack, *back);
  } else {
    *text = 0x808080;
    *back = 0xC0C0C0;
  }
}

uint32_t CaretLineColor(const ViewDrawState* view) {
  if (More(view).ImeColorCurLine && ImeOpen(const_cast<ViewDrawState*>(view))) return Slot(view, SLOT_IME_CARET_LINE).text;
  return view->settings ? view->settings->further.CurLineColor : 0;
}

int IsCaretLineDecorated(const ViewDrawState* view) {
  const FileTypeFields& m = More(view);
  // The off flag is tested as a bit, while the switch below compares the whole value.
  if (m.UnderLine & CARET_LINE_OFF) return 0;
  if (m.VertLine) return 1;
  const uint32_t color = CaretLineColor(view);
  switch (m.UnderLine) {
    // In each mode a caret line colour equal to what is there anyway would not be visible, so the
    // line counts as undecorated.
    case CARET_LINE_TEXT: return color != Slot(view, SLOT_NORMAL).text;
    case CARET_LINE_UNDERLINE:
    case CARET_LINE_BACKGROUND: return color != Slot(view, SLOT_NORMAL).back;
    default: return 1;
  }
}

// Drops the low two bits of each channel. This compares steps of four, not distances: 0 and 3 are
// alike, 3 and 4 are not.
int ColorsAlike(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFCFCFC) == 0; }

// --- fills ------------------------------------------------------------------------------------

void FillPatternRect(ViewDrawState* view, const RECT* rect, uint32_t color, int patterned, int phase) {
  HDC dc = view->sessionDc;
  if (!dc || color == NO_COLOR) return;
  RECT r = DeviceRect(view, rect);
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (!patterned) {
    HBRUSH brush = CreateSolidBrush(color);
    if (!brush) return;
    // Guide lines come as rectangles one pixel thick, which a one-pixel frame covers completely.
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
    return;
  }
  HBRUSH halftone = HalftoneBrush();
  if (!halftone) return;
  // A negative phase takes the parity from the top of the rectangle.
  const int parity = phase >= 0 ? phase : rect->top;
  COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  HGDIOBJ old = SelectObject(dc, halftone);
  POINT org;
  GetWindowOrgEx(dc, &org);
  // Brush origins are in device units, so the window origin is taken out. The dots then fall on
  // the same view pixels whether the DC is the window or the row buffer with its moved origin.
  SetBrushOrgEx(dc, Mod8(-org.x), Mod8(-org.y + (parity & 1)), nullptr);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xA000C9);   // the dots go black
  SetTextColor(dc, color);
  SetBkColor(dc, RGB(0, 0, 0));
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0xFA0089);   // ... and take the colour
  // The halftone brush is shared, so it is only deselected.
  SelectObject(dc, old);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

int RecolorBackground(ViewDrawState* view, const RECT* rect, uint32_t back, uint32_t text, uint32_t newColor,
                      int dotted) {
  // With colours this close the mask could not tell background from text; 0 reports that. The text
  // colour serves for this test alone.
  if (ColorsAlike(back, text)) return 0;
  HDC dc = view->sessionDc;
  HDC mono = view->measureDc;
  if (!dc || !mono || !view->measureBitmap || newColor == NO_COLOR) return 1;
  RECT r = DeviceRect(view, rect);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return 1;
  // On a single pixel line the row pattern would keep everything or nothing, so the column pattern
  // makes the dots.
  if (height < 2 && dotted == 1) dotted = 2;
  BITMAP scratch = {};
  if (!GetObjectW(view->measureBitmap, sizeof scratch, &scratch) || scratch.bmWidth <= 0 || scratch.bmHeight <= 0) return 1;
  POINT org;
  GetWindowOrgEx(dc, &org);
  const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
  HGDIOBJ oldBrush = nullptr;
  if (dotted) oldBrush = SelectObject(mono, LinePatternBrush(dotted == 2));
  const bool vertical = Vertical(view);
  // Top row 3 with a pitch of 17 gives 51 and so phase 1; an even pitch always gives 0.
  const int rowPhase = static_cast<int>((static_cast<uint64_t>(view->topRow) * RowPitch(view)) & 1);
  // The scratch bitmap may be smaller than the area, so the work goes in tiles of its size: a
  // width of 1000 over a 400 pixel bitmap takes 400, 400 and 200.
  for (int ty = 0; ty < height; ty += scratch.bmHeight) {
    const int th = height - ty < scratch.bmHeight ? height - ty : scratch.bmHeight;
    for (int tx = 0; tx < width; tx += scratch.bmWidth) {
      const int tw = width - tx < scratch.bmWidth ? width - tx : scratch.bmWidth;
      const int left = r.left + tx, top = r.top + ty;
      // The mask: 1 where the background colour stands (and the dot pattern keeps it).
      SetBkColor(dc, back);
      // Copying colour to monochrome sets a bit where the pixel equals the source DC's background
      // colour. That colour has to be set anew for each tile, because the recolouring below leaves
      // newColor there.
      BitBlt(mono, 0, 0, tw, th, dc, left, top, SRCCOPY);
      if (dotted) {
        // The dots keep their place in the document: a row pitch that is odd would
        // otherwise shift them by one pixel against the rows a scroll moved.
        const int dx = vertical ? rowPhase : 0, dy = vertical ? 0 : rowPhase;
        SetBrushOrgEx(mono, Mod8(-(left - org.x) - dx), Mod8(-(top - org.y) - dy), nullptr);
        PatBlt(mono, 0, 0, tw, th, 0xA000C9);
      }
      // First the masked pixels go black and the others stay, then newColor is ORed into the black
      // ones. Without the first pass the old background would mix into the new colour.
      SetTextColor(dc, RGB(255, 255, 255));
      SetBkColor(dc, RGB(0, 0, 0));
      BitBlt(dc, left, top, tw, th, mono, 0, 0, SRCAND);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, newColor);
      BitBlt(dc, left, top, tw, th, mono, 0, 0, SRCPAINT);
    }
  }
  if (oldBrush) SelectObject(mono, oldBrush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  return 1;
}

int RecolorBackgroundLine(ViewDrawState* view, const RECT* rect, uint32_t back, uint32_t text, uint32_t newColor,
                          int dotted) {
  if (rect->bottom - rect->top < 2 && dotted) dotted = 2;
  // Equal colours would be refused by the likeness test. The complement differs in every bit and
  // so passes it.
  if (text == back) text = ~back & 0xFFFFFF;
  return RecolorBackground(view, rect, back, text, newColor, dotted);
}

// --- the row back buffer ---------------------------------------------------------------------

void SetupRowBuffer(ViewDrawState* view, const RECT* rect) {
  HDC buffer = view->backDc;
  if (!buffer) return;
  if (view->fontSet) UseFont(buffer, view->fontSet->viewFont);
  if (view->sessionDc) {
    SetTextColor(buffer, GetTextColor(view->sessionDc));
    SetBkColor(buffer, GetBkColor(view->sessionDc));
  }
  SetBkMode(buffer, OPAQUE);
  RECT d = DeviceRect(view, rect);
  // The top left corner of the rectangle lands on buffer pixel (0, 0), so painting code keeps
  // using its usual coordinates. The buffer serves one rectangle after another, so this is set on
  // every call.
  SetWindowOrgEx(buffer, d.left, d.top, nullptr);
  if (view->renderer && view->renderer->table->setSurfaceOrigin)
    view->renderer->table->setSurfaceOrigin(view->renderer, d.left, d.top);
}

int PrepareRowBuffer(ViewDrawState* view, const RECT* rect) {
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0) return 0;
  const bool vertical = Vertical(view);
  int needW = width, needH = height;
  if (vertical) {
    needW = height;
    needH = width;
  }
  // The buffer only grows. Its side along the text is rounded up to 32 pixels (500 becomes 512),
  // which saves a new bitmap for each small change of width.
  if (needW > view->backWidth || needH > view->backHeight || !view->backDc) {
    int newW, newH;
    if (!vertical) {
      newW = (view->geometry.textAreaWidth + 31) / 32 * 32;
      if (needW > newW) newW = (needW + 32) / 32 * 32;
      newH = needH;
    } else {
      newW = needW;
      newH = (view->clientHeight + 31) / 32 * 32;
      if (needH > newH) newH = (needH + 32) / 32 * 32;
    }
    // Without a bitmap of its own the buffer is the renderer's surface: not ours to delete.
    if (view->backDc && view->backBitmap) DeleteDC(view->backDc);
    if (view->backBitmap) DeleteObject(view->backBitmap);
    // Cleared before anything new is made, so that a failure below leaves an empty buffer and the
    // next call starts afresh.
    view->backDc = nullptr;
    view->backBitmap = nullptr;
    view->backWidth = view->backHeight = 0;
    if (view->renderer && view->renderer->table->surfaceDc) {
      // backBitmap stays null on this path, and that is what later keeps the surface DC from being
      // deleted.
      view->backDc = view->renderer->table->surfaceDc(view->renderer, newW, newH);
      if (!view->backDc) return 0;
      // The renderer's surface is its own: only its size is recorded here.
    } else {
      if (!view->sessionDc) return 0;
      view->backDc = CreateCompatibleDC(view->sessionDc);
      view->backBitmap = view->backDc ? CreateCompatibleBitmap(view->sessionDc, newW, newH) : nullptr;
      if (!view->backBitmap) {
        if (view->backDc) DeleteDC(view->backDc);
        view->backDc = nullptr;
        return 0;
      }
      SelectObject(view->backDc, view->backBitmap);
    }
    view->backWidth = newW;
    view->backHeight = newH;
  }
  // Also needed for a reused buffer, which still has the origin and pixels of the previous row.
  // The origin has to be in place before the erase.
  SetupRowBuffer(view, rect);
  EraseViewRect(view, view->backDc, rect);
  return 1;
}

// --- guide lines ------------------------------------------------------------------------------

namespace {

int LeadingBlanks(ViewDrawState* view, uint32_t row, bool* blankLine) {
  CText* t = view->text;
  TextPageStore* s = t->store;
  // Continuation rows are measured by the first row of their logical line, so the guides run
  // through a wrapped line unchanged.
  uint32_t first = row;
  LineStartRow(t, &first);
  // A line whose page cannot be loaded counts as not blank with width 0, which also ends the walk
  // in LeadingBlankWidth.
  if (!(s->rows[first].flags & ROW_RESIDENT) && !EnsureLinePage(s, first)) {
    *blankLine = false;
    return 0;
  }
  const char* p = RowBytes(s, first);
  const int n = static_cast<int>(RowLength(&s->rows[first]));
  // The line is blank only if the blanks fill this first row and the logical line ends on it.
  int i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
  *blankLine = i == n && (s->rows[first].flags & ROW_LINE_END);
  return ByteToDisplayColumn(t, first, i) * CharWidth(view);
}

int LeadingBlankWidth(ViewDrawState* view, uint32_t row) {
  CText* t = view->text;
  const uint32_t last = LastPaintedRow(view);
  bool blank = false;
  int widest = LeadingBlanks(view, row, &blank);
  bool walkedPastFirst = false;
  uint32_t r = row;
  LineStartRow(t, &r);
  // Goes up at most ten lines and stops after the first line with text, whose indent still counts.
  for (int step = 0; step < 10 && blank && r > 0; ++step) {
    uint32_t above = r - 1;
    LineStartRow(t, &above);
    int w = LeadingBlanks(view, above, &blank);
    if (w > widest) widest = w;
    r = above;
    walkedPastFirst = true;
  }
  // False when the line itself has text, so such a line keeps its own indent.
  if (walkedPastFirst) {
    r = row;
    // The upward walk normally ends on a line with text and leaves this false, so it is set again
    // for the way down.
    blank = true;
    for (int step = 0; step < 10 && blank; ++step) {
      NextLineStartRow(t, &r);
      if (r > last) break;
      int w = LeadingBlanks(view, r, &blank);
      if (w > widest) widest = w;
    }
  }
  return widest;
}

// Draws the guides of one strip, each clipped to both the strip and the text area, so callers may
// pass positions outside them.
struct GuidePainter {
  ViewDrawState* view;
  int x0, x1, top, pitch;
  uint32_t text, back;
  int overlay;

  bool Inside(int gx) const {
    return gx >= x0 && gx < x1 && gx >= view->textLeft && gx < view->textRight;
  }
  void Vertical(int gx, uint32_t color, bool dotted) const {
    if (!Inside(gx) || color == NO_COLOR) return;
    RECT r = {gx, top, gx + 1, top + pitch};
    Draw(&r, color, dotted);
  }
  void Draw(const RECT* r, uint32_t color, bool dotted) const {
    // Overlay draws over whatever is there; otherwise only background pixels change and the text
    // stays in front of the line.
    if (overlay) FillPatternRect(view, r, color, dotted ? 1 : 0, -1);
    else RecolorBackgroundLine(view, r, back, text, color, dotted ? 1 : 0);
  }
};

// Where the column guides of a strip stand: every interval columns (or at the column
// stops in tab-aligned mode), up to a limit, not at the caret's column line.
struct ColumnGuides {
  // Pixel positions in the view, already scrolled; guides at or past either limit are not drawn.
  int from, limit, indentLimit;
  bool onlyFirst;
  const int32_t* stops;
  int interval, charWidth, scroll, caretX;

  template <class F>
  void Each(F f) const {
    if (stops) {
      for (int k = 0; k < FONT_COLUMN_STOPS; ++k) {
        // A guide stands on the last pixel before its column. The stops must ascend, as the first
        // one past the limit ends the loop.
        const int gx = stops[k] - scroll - 1;
        if (gx >= limit) break;
        if (gx != caretX && gx < indentLimit) f(gx);
        if (onlyFirst) break;
      }
      return;
    }
    // The interval must be at least 1 or the loop would not end. Interval 8, character width 10
    // and no scroll give 79, 159 and so on.
    for (int col = interval;; col += interval) {
      const int gx = col * charWidth - scroll - 1;
      if (gx >= limit || gx >= indentLimit) break;
      if (gx >= from - 1 && gx != caretX) f(gx);
      if (onlyFirst) break;
    }
  }
};

}  // namespace

void DrawGuideLines(ViewDrawState* view, int x, int y, int width, uint32_t text, uint32_t back, int overlay,
                    int screenRow) {
  if (!view->sessionDc || width <= 0) return;
  const FileTypeFields& m = More(view);
  const ConfigFields& c = Config(view);
  // A negative screen row means no row is known: vertical guides are still drawn, horizontal ones
  // are not.
  const bool haveRow = HasText(view) && screenRow >= 0;
  const uint32_t row = haveRow ? RowOfScreenRow(view, screenRow) : 0;
  const bool rowInText = haveRow && row <= LastPaintedRow(view);
  if ((m.RangeEdit & 0x20000) && rowInText && OutsideEditedRange(view, row)) return;
  const int cw = CharWidth(view);
  const int scroll = view->scrollPixels;
  GuidePainter g{view, x, x + width, y, RowPitch(view), text, back, overlay};
  const bool cellMode = (c.TabMode & 0x0F) == 1;
  const int32_t* stops = view->fontSet ? view->fontSet->columnX : nullptr;

  // The caret's column, in the caret's text column only.
  int caretX = -1;
  if (m.VertLine && view->caretGuideX >= 0) {
    bool sameColumn = true;
    const int rowsPerColumn = view->geometry.visibleRows;
    if (view->geometry.textColumns > 1 && rowsPerColumn > 0 && view->caretScreenRow >= 0)
      sameColumn = view->caretScreenRow / rowsPerColumn == screenRow / rowsPerColumn;
    if (sameColumn) {
      caretX = view->caretGuideX;
      g.Vertical(caretX, Slot(view, SLOT_CARET_COLUMN).text, m.VertLine == 1);
    }
  }

  const int columnGuides = m.GuideLine & 3;
  const int wrapColumn = c.WrapColumn > 0 ? c.WrapColumn : 4000;
  ColumnGuides guides{};
  if (columnGuides) {
    guides.from = x;
    guides.limit = x + width;
    if (view->textRight < guides.limit) guides.limit = view->textRight;
    // Keeps column guides off the wrap line. Wrap column 80 at width 10 gives a limit of 790,
    // while the wrap line stands at 799.
    const int wrapX = (wrapColumn - 1) * cw - scroll;
    if (wrapX < guides.limit) guides.limit = wrapX;
    guides.indentLimit = 0x7FFFFFFF;
    if (m.ExConfig2[1] && !cellMode && rowInText) guides.indentLimit = LeadingBlankWidth(view, row) - scroll;
    guides.onlyFirst = (m.GuideLine & 0x300) != 0;
    guides.stops = cellMode ? stops : nullptr;
    guides.interval = m.GuideLineInterval > 0 ? m.GuideLineInterval : 1;
    guides.charWidth = cw;
    guides.scroll = scroll;
    guides.caretX = caretX;
    const uint32_t color = Slot(view, SLOT_GUIDE).text;
    guides.Each([&](int gx) { g.Vertical(gx, color, columnGuides == 1); });
  }

  const int horizontal = (m.GuideLine >> 2) & 3;
  if (horizontal && rowInText) {
    bool drawn = true;
    const int interval = m.GuideLineInterval2;
    if (interval > 0) {
      uint32_t number;
      if (m.CorrectLineNo) {
        // With logical line numbers only the last row of a wrapped line gets the guide.
        drawn = (view->text->rows[row].flags & ROW_LINE_END) != 0;
        number = RowToLineNumber(view->text, row);
      } else {
        number = row + 1;
      }
      // Interval 5 without logical numbering marks rows 4, 9 and 14, counted from zero.
      drawn = drawn && number % static_cast<uint32_t>(interval) == 0;
    }
    if (drawn) {
      const int where = (m.GuideLine >> 6) & 3;
      const int h = TextHeight(view);
      const int gy = where == 0 ? y + g.pitch - 1 : where == 1 ? y + h / 2 : y;
      const int left = x < view->textLeft ? view->textLeft : x;
      const int right = x + width > view->textRight ? view->textRight : x + width;
      const uint32_t color = Slot(view, SLOT_HORZ_GUIDE).text;
      // Between the column guides only, so that where they cross the column guide shows.
      int start = left;
      // Guides at 79 and 159 in a strip from 0 to 200 give the pieces 0 to 79, 80 to 159 and 160
      // to 200.
      auto piece = [&](int end) {
        if (end > start) {
          RECT r = {start, gy, end, gy + 1};
          g.Draw(&r, color, horizontal == 1);
        }
      };
      if (columnGuides)
        guides.Each([&](int gx) {
          // A guide outside the strip must not move start, or part of the line would be lost.
          if (gx < left || gx >= right) return;
          piece(gx);
          start = gx + 1;
        });
      piece(right);
    }
  }

  if (m.OrikaeshiLine) {
    int gx;
    if (cellMode && stops && view->fontSet->cells.count > 0)
      gx = stops[view->fontSet->cells.count < FONT_COLUMN_STOPS ? view->fontSet->cells.count - 1 : FONT_COLUMN_STOPS - 1] - scroll;
    else
      gx = wrapColumn * cw - scroll - 1;
    g.Vertical(gx, Slot(view, SLOT_WRAP_LINE).text, m.OrikaeshiLine == 1);
  }
  if (view->formLineShown && c.FormLine > 0) g.Vertical(c.FormLine * cw - scroll - 1, Slot(view, SLOT_FORM_LINE).text, true);
}

