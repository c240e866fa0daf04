/*
 * Paints one run of a display row, in the text area or the margin, and returns its width in pixels
 * so that the caller knows where the next run starts. PaintRow checks the renderer and the length,
 * then hands the run to a RowPaint, whose Paint settles the colours, measures the characters into
 * a RunText, clips, and draws text, marks or control codes before the decorations. Widths are
 * summed in 1/f px, f being FixedFactor, and turned into pixels late. The drawing steps share the
 * DC in v->sessionDc, which Paint may swap for the back buffer and must put back, and the global
 * g_TextOutRequest, which DrawStyle reuses just as DrawText filled it.
 */
#include "draw/RowPainter.h"

#include <string.h>

#include "draw/DrawSession.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/Tateconv.h"
#include "draw/TextOutput.h"
#include "draw/TextRenderer.h"
#include "draw/WidthCache.h"
#include "highlight/ColorRuns.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "text/CharClass.h"
#include "text/Folds.h"
#include "platform/TimerIds.h"

using namespace painter;

namespace {

constexpr int kWideRunLimit = 32000;   // px; a wider run is cut to the characters that fit 8 text widths
constexpr int kTabGapByte = 48;        // ExEnv2: a first tab cell narrower than a space takes a whole tab more
constexpr int kCombiningByte = 9;      // ExEnv2: combining sequences drawn as one character
constexpr int kSelectionDisplayByte = 4;   // ExConfig2
constexpr int kIndentGuideByte = 1;        // ExConfig2

// The text and advances of one run, sized from the run: a run of n bytes gives at
// most n units (a byte, a double-byte character and an escape each give one unit, a
// surrogate pair two from its eight bytes). Every write is checked against the capacity,
// so that even a run the allocator cannot serve draws what fits instead of overrunning.
struct RunText {
  // Runs up to this size need no allocation. The three inline arrays make the object about 7 KB,
  // and Paint keeps two of them on the stack.
  static constexpr int kInline = 1024;
  WCHAR inlineUnits[kInline];
  int inlineAdvances[kInline];
  char inlineBytes[kInline];
  // These point into the object itself until the constructor moves them to the heap. A copied
  // object would point into the other one's arrays and free its block twice, hence the deleted
  // copy operations below.
  WCHAR* units = inlineUnits;
  int* advances = inlineAdvances;
  char* bytes = inlineBytes;
  void* heap = nullptr;
  int capacity = kInline;
  int count = 0;

  explicit RunText(int needed) {
    if (needed <= kInline) return;
    const size_t n = static_cast<size_t>(needed);
    // One block holds the three arrays, widest element first, so that each part is aligned without
    // padding. For 2000 units that is 8000 bytes of advances, 4000 of units and 2000 of bytes.
    heap = TW_ALLOC(LMEM_FIXED, n * (sizeof(WCHAR) + sizeof(int) + 1));
    if (!heap) return;   // the inline buffers stay: the run is drawn as far as they reach
    advances = static_cast<int*>(heap);
    units = reinterpret_cast<WCHAR*>(advances + n);
    bytes = reinterpret_cast<char*>(units + n);
    capacity = needed;
  }
  ~RunText() {
    if (heap) TW_FREE(heap);
  }
  // False once the run text is full. PutCharacter ignores the result, so the text just ends there;
  // the measuring loops test count against capacity themselves.
  bool Put(WCHAR unit, int advance) {
    if (count >= capacity) return false;
    units[count] = unit;
    advances[count] = advance;
    ++count;
    return true;
  }
  RunText(const RunText&) = delete;
  RunText& operator=(const RunText&) = delete;
};

inline bool IsHigh(WCHAR u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(WCHAR u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The font set's code page wins; without a font set, or with code page 0 in it, the system ANSI
// code page is used.
UINT CodePage(const ViewDrawState* v) { return v->fontSet && v->fontSet->codePage ? v->fontSet->codePage : GetACP(); }

// Bytes of the character at text[i] (an escape 4, two escapes of a pair 8, a double-byte
// character 2, else 1), never past length.
int CharLength(const char* text, int i, int length, UINT cp) {
  // Unsigned, because a plain char may be signed and a lead byte would then be negative and fail
  // the test against 0x80.
  const unsigned char b = static_cast<unsigned char>(text[i]);
  // The length is tested before IsEscapeSequence looks at the bytes, here and for the second
  // escape, so that the check stays inside the run. A high surrogate with no low one after it
  // counts as a 4-byte character of its own.
  if (b == ESCAPE_LEAD && i + 4 <= length && IsEscapeSequence(text + i)) {
    if (IsHigh(DecodeEscapeChar(text + i)) && i + 8 <= length && IsEscapeSequence(text + i + 4) &&
        IsLow(DecodeEscapeChar(text + i + 4)))
      return 8;
    return 4;
  }
  // A lead byte that is the last byte of the run has no partner and counts as 1.
  if (b >= 0x80 && i + 1 < length && IsDBCSLeadByteEx(cp, b)) return 2;
  return 1;
}

// The units of one character into the run text; the first takes the advance.
void PutCharacter(RunText* rt, const char* p, int n, UINT cp, int advance) {
  const unsigned char b = static_cast<unsigned char>(p[0]);
  if (n >= 4 && b == ESCAPE_LEAD) {
    rt->Put(DecodeEscapeChar(p), advance);
    // The low half of a pair gets advance 0, so that the pair's width is counted once.
    if (n == 8) rt->Put(DecodeEscapeChar(p + 4), 0);
    return;
  }
  if (b < 0x80) {
    rt->Put(b, advance);
    return;
  }
  WCHAR unit = 0x20;
  // Bytes the code page cannot convert become a space. The unit still takes the character's
  // advance, so what follows keeps its place.
  if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, p, n, &unit, 1) != 1) unit = 0x20;
  rt->Put(unit, advance);
}

// A combining sequence joined to the character before text[*i] (GetCombiningRun): its
// characters go into the run text with advance 0 and *i past them. 0 when none starts there.
bool TakeJoined(RunText* rt, ViewDrawState* v, const char* text, int* i, int length, UINT cp) {
  // The first character of a run has nothing before it in this run to join, so it is not looked
  // at.
  const int joined = *i > 0 ? GetCombiningRun(v, text, *i, length, nullptr) : 0;
  if (joined <= 0) return false;
  const int end = *i + joined < length ? *i + joined : length;
  // May stop before end when the run text is full. The result is still true, and the caller's loop
  // ends on the same capacity test.
  while (*i < end && rt->count < rt->capacity) {
    const int n = CharLength(text, *i, end, cp);
    PutCharacter(rt, text + *i, n, cp, 0);
    *i += n;
  }
  return true;
}

// A style up to 7 is a set of bits (bold, italic, underline) that can be combined; above that it
// is one whole value such as outline or shading. That is why the code tests style <= 7 before it
// reads or sets a bit.
struct RunColors {
  uint32_t text, back, style;
};

// NO_COLOR in the upper layer means that the colour beneath shows through.
uint32_t Pick(uint32_t chosen, uint32_t candidate) { return candidate == NO_COLOR ? chosen : candidate; }

void TakeEntry(RunColors* c, const ColorEntry& e) {
  c->text = Pick(c->text, e.text);
  c->back = Pick(c->back, e.back);
  if (e.style != STYLE_KEEP) c->style = e.style;
}

// The colour-marker entry a run's marker slot refers to, or null.
const COLORMARKER_INFO* MarkerEntry(const ViewDrawState* v, uint32_t color) {
  // The top byte of a run's colour value is its marker slot; WorkOutColors reads the three lower
  // bytes as text, background and style slots when the run is packed.
  int layer = 0;
  return MarkerOfSlot(v, static_cast<int>(color >> 24), &layer);
}

// Fills by setting the background colour and erasing, then restores the old colour, because the
// text output after it relies on the DC's colours. NO_COLOR and empty rectangles draw nothing.
void FillWith(ViewDrawState* v, HDC dc, const RECT& r, uint32_t color) {
  if (color == NO_COLOR || r.right <= r.left || r.bottom <= r.top) return;
  COLORREF old = SetBkColor(dc, color);
  EraseViewRect(v, dc, &r);
  SetBkColor(dc, old);
}

// The underline's pixel row of a row whose top is top.
int UnderlineY(const ViewDrawState* v, int top) {
  if (Vertical(v) && Config(v).Tategaki[5]) return top;
  const int h = TextHeight(v);
  // One pixel higher when the rows have no gap between them. With top 100 and height 16 the line
  // is at 115 for a pitch of 20 and at 114 for a pitch of 16. DrawStyle places its own underline
  // by the same rule.
  return top + h - 1 - (RowPitch(v) == h ? 1 : 0);
}

// PaintRow fills the fields down to cellColumns by position, so their order here must match its
// initialiser. The fields after them are set by Paint and WorkOutColors before the drawing methods
// read them.
struct RowPaint {
  ViewDrawState* v;
  int x, screenRow;
  const char* text;
  int length;
  uint32_t attributes;
  int mode;
  int noErase;
  uint32_t color;
  int* subPixel;
  int cellColumns;

  HDC dc = nullptr;
  int top = 0, h = 0, pitch = 0, cw = 0;
  RunColors c = {};
  // decorated: this is the caret's row and it shows the caret line here. caretDone: c already
  // holds the caret colour, so no recolouring follows. caretTextApplied: the text colour was
  // replaced, which AdaptMarkColor is told through bit 0.
  bool decorated = false, caretDone = false, caretTextApplied = false;
  uint32_t caretColor = 0;
  bool outside = false;
  bool combiningRun = false;   // the run holds combining characters (drawn cluster by cluster)

  void WorkOutColors();
  int Paint();
  int PaintMargin();
  void DrawText(RunText& rt, bool wide, const RECT& run, bool clipped);
  void DrawMarks(RunText& rt, const RECT& run);
  void DrawControlCodes(const RECT& run);
  void DrawStyle(const RECT& run, UINT options, const RECT* clip, int textX);
};

// Builds the colours in layers, a later one replacing what it sets: class or packed slots, then
// found text and selection or caret line, search range, colour marker, dimming outside the edit
// range, mark colour, bold. Moving a layer changes which one wins.
void RowPaint::WorkOutColors() {
  const FileTypeFields& m = More(v);
  const ColorEntry& normal = Slot(v, SLOT_NORMAL);
  // Example: 0x05030201 takes the text colour from slot 1, the background from slot 2 and the
  // style from slot 3; 5 is the marker slot, used further down.
  if (attributes & PAINT_PACKED_COLOR) {
    c.text = Pick(normal.text, IndexEntry(v, color & 0xFF).text);
    c.back = Pick(normal.back, IndexEntry(v, (color >> 8) & 0xFF).back);
    c.style = IndexEntry(v, (color >> 16) & 0xFF).style;
  } else {
    const ColorEntry& e = IndexEntry(v, attributes & PAINT_CLASS_MASK);
    c.text = Pick(normal.text, e.text);
    c.back = Pick(normal.back, e.back);
    c.style = e.style;
  }
  // Nothing lies beneath the first layer that could be kept, so STYLE_KEEP becomes no style.
  if (c.style == STYLE_KEEP) c.style = 0;

  // The test for a row >= 0 keeps a negative caretScreenRow from matching. Bit 4 of CurLineEx
  // takes the decoration away from the text but leaves it in the margin.
  decorated = screenRow == v->caretScreenRow && v->caretScreenRow >= 0 && IsCaretLineDecorated(v) &&
              !(mode == PAINT_TEXT && (m.CurLineEx & 4));
  caretColor = CaretLineColor(v);
  outside = (attributes & RUN_OUTSIDE_RANGE_EDIT) && RangeEditOn(v);

  const ColorEntry& found = Slot(v, SLOT_FOUND);
  // A zero-width selection does not colour the run as selected. It takes the found colours below,
  // and DrawRunBars adds a bar at its first pixel.
  const bool selected = (attributes & RUN_SELECTED) && !(attributes & RUN_ZERO_WIDTH);
  if (selected) {
    // Found colours go in first, so they show wherever the selection entry leaves a colour or
    // style unset.
    if (attributes & RUN_FOUND) TakeEntry(&c, found);
    const ColorEntry& sel = Slot(v, SLOT_SELECTION);
    // How a selection looks while it is not active: 0 the same as an active one, 2 its background
    // blended into the run's, anything else inverted. A host without the callback counts as not
    // active.
    const int display = m.ExConfig2[kSelectionDisplayByte];
    const bool active = v->host->selectionActive && v->host->selectionActive(v->host);
    if (display == 0 || active) {
      c.text = Pick(c.text, sel.text);
      c.back = Pick(c.back, sel.back);
    } else if (display == 2) {
      if (sel.back != NO_COLOR) c.back = BlendColor(sel.back, c.back, 7000);
    } else {
      // Inverts the three colour bytes: 0x0000FF becomes 0xFFFF00.
      c.text ^= 0xFFFFFF;
      c.back ^= 0xFFFFFF;
    }
    // Both STYLE_KEEP and 0 leave the run's own style, so bold text stays bold when selected.
    if (sel.style != STYLE_KEEP && sel.style != 0) c.style = sel.style;
  } else {
    if ((attributes & RUN_FOUND) || ((attributes & RUN_SELECTED) && (attributes & RUN_ZERO_WIDTH))) TakeEntry(&c, found);
    // Selected runs do not come here, and a caret colour equal to the normal text colour is not
    // taken either. In both cases caretDone stays false and Paint recolours the pixels after
    // drawing.
    if (decorated && caretColor != normal.text) {
      if (m.UnderLine == CARET_LINE_BACKGROUND) {
        c.back = caretColor;
        caretDone = true;
      } else if (m.UnderLine == CARET_LINE_TEXT && (attributes & PAINT_CLASS_MASK) != SLOT_RETURN) {
        c.text = caretColor;
        caretDone = caretTextApplied = true;
      }
    }
  }
  if (Env(v).ShowSelectedArea && (attributes & RUN_SEARCH_RANGE) && v->highColor) {
    const uint32_t sb = Slot(v, SLOT_SELECTION).back;
    if (sb != NO_COLOR) c.back = BlendColorQuarter(c.back, sb);
  }
  // Found text keeps its colours. Otherwise this comes after the selection, so the colours a
  // marker sets replace those of a selected run.
  if ((attributes & RUN_MARKER) && !(attributes & RUN_FOUND) && v->text && v->text->markerLayersExist) {
    if (const COLORMARKER_INFO* marker = MarkerEntry(v, color)) {
      c.text = Pick(c.text, marker->color1);
      c.back = Pick(c.back, marker->color2);
      if (marker->style != STYLE_KEEP) c.style = marker->style;
    }
  }
  if (outside) DimOutsideRange(v, &c.text, &c.back);
  if (attributes & (RUN_TAB | RUN_FULL_SPACE | RUN_HALF_SPACE)) {
    // The mark colour is worked out from the final text and background, so this has to follow the
    // layers above.
    uint32_t mark = AdaptMarkColor(v, c.text, c.back, attributes | (caretTextApplied ? 1 : 0));
    if (mark != NO_COLOR) c.text = mark;
    // The mark colour has just replaced a text colour that was already dimmed, so it is dimmed by
    // itself. The background goes in as a copy; otherwise it would be dimmed twice.
    if (outside) {
      uint32_t back = c.back;
      DimOutsideRange(v, &c.text, &back);
    }
  }
  // Bold is added only to the bit styles. Setting the bit in a whole-value style such as shading
  // could turn it into another value.
  if (m.BoldFace && c.style <= 7) c.style |= STYLE_BOLD;
}

// Colour-marker, selection and run-start bars at the run's first pixel, one row pitch high.
void DrawRunBars(ViewDrawState* v, HDC dc, int x, int top, int pitch, uint32_t attributes, uint32_t color) {
  // The bars start at the same pixel, so a later one covers an earlier one: the zero-width
  // selection lies over the marker bar, and that over the edge.
  if (attributes & RUN_EDGE) FillWith(v, dc, RECT{x, top, x + 1, top + pitch}, Slot(v, SLOT_NORMAL).back);
  if ((attributes & RUN_POINT_MARKER) && !(attributes & RUN_SELECTED) && v->text && v->text->markerLayersExist) {
    if (const COLORMARKER_INFO* marker = MarkerEntry(v, color)) FillWith(v, dc, RECT{x, top, x + 2, top + pitch}, marker->color2);
  }
  if (attributes & RUN_ZERO_WIDTH) FillWith(v, dc, RECT{x, top, x + 2, top + pitch}, Slot(v, SLOT_SELECTION).back);
}

// Returns the run's full width even if part or none of it is visible, so that the caller can go on
// to the next run. 0 also comes back without a session DC, or when the first tab lies past the
// last column stop.
int RowPaint::Paint() {
  const FileTypeFields& m = More(v);
  const int f = FixedFactor(v);
  cw = CharWidth(v);
  h = TextHeight(v);
  pitch = RowPitch(v);
  top = RowTop(v, screenRow);

  // The control codes as the letters they show as; the run never grows by it.
  RunText substituted(attributes & RUN_CONTROL ? length : 0);
  if (attributes & RUN_CONTROL) {
    const int room = length < substituted.capacity ? length : substituted.capacity;
    length = SubstituteControlCodes(v, substituted.bytes, text, room);
    // From here on text points into the local buffer, which therefore has to live until the run is
    // drawn.
    text = substituted.bytes;
  }
  WorkOutColors();

  HDC session = v->sessionDc;
  if (!session) return 0;
  dc = session;
  SetTextColor(dc, c.text);
  SetBkColor(dc, c.back);
  // Margin runs leave here: they need the colours and the DC, but no measuring, clipping or back
  // buffer.
  if (mode != PAINT_TEXT) return PaintMargin();

  // --- width and the text to draw --------------------------------------------------------
  const UINT cp = CodePage(v);
  const bool proportional = Proportional(v);
  const bool tabRun = (attributes & RUN_TAB) != 0;
  const bool spaceRun = (attributes & (RUN_FULL_SPACE | RUN_HALF_SPACE)) != 0;
  RunText rt(length + 1);
  bool wide = false;
  bool& combining = combiningRun;
  int64_t width = 0;   // in 1/f px
  const int tabPx = (Config(v).TabWidth > 0 ? Config(v).TabWidth : 8) * cw;
  const bool cellMode = (Config(v).TabMode & 0x0F) == 1;
  // The fraction of a pixel left over by the run before, used with the renderer only. It is added
  // to this run's width so that the rounding does not pile up along the row.
  const int startRemainder = subPixel && v->renderer ? *subPixel : 0;
  if (tabRun) {
    // The cells of the tab run (advances hold each cell's width).
    if (!proportional) {
      int cols = cellColumns > 0 ? cellColumns : 0;
      if (cols) {
        // The first cell takes the width of the whole run and the others 0. DrawMarks skips cells
        // without width, so such a run shows one tab mark.
        for (int i = 0; i < length && rt.count < rt.capacity; ++i) rt.Put(0, i == 0 ? cols * cw * f : 0);
        width = static_cast<int64_t>(cols) * cw * f;
      }
    }
    if (proportional || cellColumns <= 0) {
      const int32_t* stops = v->fontSet ? v->fontSet->columnX : nullptr;
      // Measured from the start of the line, scrolled part included, so that tab stops do not move
      // when the view scrolls sideways.
      int64_t at = static_cast<int64_t>(v->scrollPixels + x) * f + startRemainder;
      for (int i = 0; i < length && rt.count < rt.capacity; ++i) {
        int64_t cell;
        if (cellMode && stops) {
          // Looks for the first stop strictly right of the position, so a tab that starts on a
          // stop goes to the next one.
          int k = 0;
          while (k < FONT_COLUMN_STOPS && static_cast<int64_t>(stops[k]) * f <= at) ++k;
          // No stop is left. If this is the first tab, nothing is drawn and the width is 0;
          // otherwise the cells found so far are kept. The DC has not been switched yet, so
          // returning here leaves nothing to restore.
          if (k >= FONT_COLUMN_STOPS) {
            if (i == 0) return 0;
            break;
          }
          cell = static_cast<int64_t>(stops[k]) * f - at;
        } else if (i == 0) {
          const int64_t unit = static_cast<int64_t>(tabPx) * f;
          // With 64 px tabs and f = 1, a tab at 100 gets 64 - 36 = 28 px. One at 124 gets 4 px; if
          // a space is 8 px wide and the gap option is on, that grows to 68.
          cell = unit - at % unit;
          const int space = v->fontSet ? v->fontSet->spaceWidth : cw;
          if (Env(v).ExEnv2[kTabGapByte] && cell < static_cast<int64_t>(space) * f) cell += unit;
        } else {
          // The tabs after the first already start on a stop, so each takes a full tab width.
          cell = static_cast<int64_t>(tabPx) * f;
        }
        rt.Put(0, static_cast<int>(cell));
        at += cell;
        width += cell;
      }
    }
  } else if (proportional && !(attributes & RUN_CONTROL)) {
    wide = true;
    const bool vertical = Vertical(v);
    for (int i = 0; i < length && rt.count < rt.capacity;) {
      if (TakeJoined(&rt, v, text, &i, length, cp)) {
        combining = true;
        continue;
      }
      const int n = CharLength(text, i, length, cp);
      if (n == 4 && rt.count > 0) {
        const WCHAR unit = DecodeEscapeChar(text + i);
        if (vertical && (unit == 0x3099 || unit == 0x309A)) {
          // Folded into the character before it when the pair has a precomposed form.
          WCHAR pair[2] = {rt.units[rt.count - 1], unit}, folded[4];
          // Example: U+304B followed by U+3099 folds to the single unit U+304C. It keeps the
          // advance of the first character, and the mark adds no width.
          if (FoldStringW(MAP_PRECOMPOSED | MAP_FOLDCZONE, pair, 2, folded, 4) == 1) {
            rt.units[rt.count - 1] = folded[0];
            i += 4;
            continue;
          }
          combining = true;
        } else if (CombiningClass(unit)) {
          combining = true;
        }
      }
      // The measured width is already in 1/f px, unlike cw, which has to be multiplied by f.
      const int advance = MeasureCharWidth(v, text + i, length - i);
      PutCharacter(&rt, text + i, n, cp, advance);
      width += advance;
      i += n;
    }
  } else if (!(attributes & RUN_CONTROL)) {
    // Fixed pitch: a cell per column. Without escapes the bytes themselves are drawn.
    const bool hasEscape = memchr(text, ESCAPE_LEAD, static_cast<size_t>(length)) != nullptr;
    const bool combiningOn = Env(v).ExEnv2[kCombiningByte] && v->combiningMet;
    if (!hasEscape && !combiningOn) {
      const int n = length < rt.capacity ? length : rt.capacity;
      // A cell per byte gives a double-byte character its two columns without looking for lead
      // bytes. rt.units stays unfilled on this path, so wide must remain false: DrawText then
      // takes the bytes from text.
      for (int i = 0; i < n; ++i) rt.advances[i] = cw * f;
      rt.count = n;
      width = static_cast<int64_t>(n) * cw * f;
    } else {
      wide = true;
      for (int i = 0; i < length && rt.count < rt.capacity;) {
        if (TakeJoined(&rt, v, text, &i, length, cp)) {
          combining = true;
          continue;
        }
        const int n = CharLength(text, i, length, cp);
        int columns = 1;
        if (n >= 4) {
          columns = EscapeWidth(text + i);
          if (CombiningClass(DecodeEscapeChar(text + i))) combining = true;
        } else if (n == 2) {
          columns = 2;
        }
        PutCharacter(&rt, text + i, n, cp, columns * cw * f);
        width += static_cast<int64_t>(columns) * cw * f;
        i += n;
      }
    }
  } else {
    // Control codes: one letter cell each (measured for proportional fonts).
    for (int i = 0; i < length; ++i) {
      // Only the width is summed here and rt stays empty; DrawControlCodes measures the letters
      // again as it draws them.
      const int w = proportional ? MeasureCharWidth(v, text + i, 1) : cw * f;
      width += w;
    }
  }

  // Example with f = 64: a width of 1000 and a remainder of 30 give 1030, so 16 px, and 6 is
  // carried to the next run.
  int pixels = static_cast<int>((width + startRemainder) / f);
  if (subPixel && v->renderer) *subPixel = static_cast<int>((width + startRemainder) % f);
  if (pixels > kWideRunLimit && !tabRun && rt.count > 0) {
    // Only what fits 8 text widths is drawn; the width stays the run's.
    const int keep = v->geometry.textAreaWidth * 8 / cw;
    if (keep < rt.count) rt.count = keep > 0 ? keep : 1;
  }

  // --- the rectangle -----------------------------------------------------------------------
  RECT run = {x, top, x + pixels, top + h};
  // Narrows the run to the one pixel row of the underline. DrawText clips in this mode, so the
  // rest of the row is left as it is.
  if (v->underlineOnly) {
    const int uy = UnderlineY(v, top);
    run.top = uy;
    run.bottom = uy + 1;
  }
  const int clipState = ClipRunToTextArea(v, &run);
  // Nothing of the run is visible. This comes before the buffer is prepared, so sessionDc is still
  // the caller's.
  if (clipState == 2) return pixels;
  const bool clipped = clipState == 1;

  // The back buffer: the run is drawn there and copied to the screen in one piece.
  RECT bufferRect = {run.left, top, run.right, top + pitch};
  const bool buffered = v->smoothing && PrepareRowBuffer(v, &bufferRect);
  if (buffered) {
    dc = v->backDc;
    // The view's DC is switched as well, since calls such as DrawGuideLines get the view but no
    // DC. No return may come between this and the restore at the end, or the view would go on
    // drawing into the buffer.
    v->sessionDc = dc;
    SetTextColor(dc, c.text);
    SetBkColor(dc, c.back);
  }

  const bool wholeRow = v->wholeRow != 0;
  // In this mode the background, guide lines and caret underline go down first and the text is set
  // over them transparently. That is why the gap, recolouring and guide-line steps after the text
  // are skipped for it.
  if (wholeRow) {
    EraseViewRect(v, dc, &run);
    DrawGuideLines(v, run.left, top, run.right - run.left, c.text, c.back, 1, screenRow);
    SetTextColor(dc, c.text);
    SetBkColor(dc, c.back);
    if (decorated && m.UnderLine == CARET_LINE_UNDERLINE) {
      const int uy = UnderlineY(v, top);
      RECT line = {run.left, uy, run.right, uy + 1};
      FillPatternRect(v, &line, caretColor, 0, -1);
    }
  }

  HFONT viewFont = v->fontSet ? v->fontSet->viewFont : nullptr;
  UseFont(dc, viewFont);
  bool tabUnderlined = false;
  if (attributes & RUN_CONTROL) {
    DrawControlCodes(run);
  } else if (tabRun || spaceRun) {
    DrawMarks(rt, run);
  } else if (rt.count > 0) {
    DrawText(rt, wide, run, clipped);
  }

  // The line gap below the text.
  if (!wholeRow && m.LF && !(v->printing && (c.back & 0xFFFFFF) == 0xFFFFFF) && !v->underlineOnly) {
    RECT gap = {run.left, top + h, run.right, top + pitch};
    FillWith(v, dc, gap, c.back);
  }

  // The caret-line decoration, unless the colours already carry it.
  if (decorated && !caretDone && !wholeRow) {
    if (m.UnderLine == CARET_LINE_BACKGROUND) {
      RECT all = {run.left, top, run.right, top + pitch};
      RecolorBackgroundLine(v, &all, c.back, c.text, caretColor, 0);
    } else if (m.UnderLine == CARET_LINE_UNDERLINE) {
      const int uy = UnderlineY(v, top);
      RECT line = {run.left, uy, run.right, uy + 1};
      // A tab run without an underline of its own can have the line filled directly. The guide
      // lines are then drawn over it on the caret colour, and tabUnderlined keeps them from being
      // drawn again below.
      if (tabRun && !(c.style <= 7 && (c.style & STYLE_UNDERLINE))) {
        FillWith(v, dc, line, caretColor);
        DrawGuideLines(v, run.left, top, run.right - run.left, c.text, caretColor, 0, screenRow);
        tabUnderlined = true;
      } else {
        RecolorBackgroundLine(v, &line, c.back, c.text, caretColor, 0);
      }
    }
  }
  if (!wholeRow && !tabUnderlined) {
    DrawGuideLines(v, run.left, top, run.right - run.left, c.text, c.back, 0, screenRow);
    if (outside) DrawGuideLines(v, run.left, top, run.right - run.left, c.text, c.back, 1, screenRow);
  }
  // When the run's left end is clipped away, its first pixel is not visible and the bars are left
  // out.
  if (x >= run.left) DrawRunBars(v, dc, x, top, pitch, attributes, color);

  if (buffered) {
    v->sessionDc = session;
    RECT d = bufferRect;
    if (Vertical(v)) TateToDeviceRect(v, &d);
    // The buffer uses the same coordinates as the screen, so one rectangle serves as source and
    // target. In vertical writing it has to be turned to device coordinates first.
    BitBlt(session, d.left, d.top, d.right - d.left, d.bottom - d.top, v->backDc, d.left, d.top, SRCCOPY);
  }
  return pixels;
}

// Chooses font, shift and clipping, fills the shared request, draws the text once and lets
// DrawStyle draw it again for bold, outline or shadow. The request points into rt or text, so it
// is good only while those live.
void RowPaint::DrawText(RunText& rt, bool wide, const RECT& run, bool clipped) {
  const FileTypeFields& m = More(v);
  const CFontSet* fs = v->fontSet;
  const bool italic = c.style <= 7 && (c.style & STYLE_ITALIC);
  HFONT font = fs ? fs->viewFont : nullptr;
  if (fs) {
    const bool second = (attributes & RUN_DOUBLE_BYTE) && v->twoFonts && fs->wideFont;
    // An italic double-byte run without a wide italic font falls back to the plain italic one, and
    // then to the view font.
    if (italic) font = second && fs->wideItalicFont ? fs->wideItalicFont : fs->italicFont ? fs->italicFont : font;
    else if (second) font = fs->wideFont;
  }
  UseFont(dc, font);
  int shift = 0;
  // Italic text starts a little to the left of its cell. With cw 12 that is 1 px with the
  // renderer, else 4 px, or 2 px when vector is 2 and fullWidthAverage is set.
  if (italic) {
    if (v->renderer) shift = cw / 8;
    else if (fs && fs->vector != 2) shift = cw / 3;
    else if (fs && fs->fullWidthAverage) shift = cw / 6;
  }
  RECT clip = run;
  if (italic && noErase) {
    clip.right += cw / 2;
    if (clip.right > v->textRight) clip.right = v->textRight;
  }
  UINT options = 0;
  const bool wantClip = clipped || v->underlineOnly || italic || Vertical(v) || (fs && fs->specialFace) ||
                        (Env(v).ExEnv2[kCombiningByte] && v->combiningMet) ||
                        (m.UnderLine == CARET_LINE_UNDERLINE && m.LF == 0 && v->wholeRowRepaintLevel);
  if (wantClip) options |= ETO_CLIPPED;
  if (italic) options |= ETO_OPAQUE;
  const bool transparent = v->wholeRow || noErase;
  // The background and guide lines are already painted in this mode, and an opaque rectangle would
  // wipe them out.
  if (v->wholeRow) options &= ~ETO_OPAQUE;
  const int oldMode = SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);

  TEXTOUT_REQUEST* r = &g_TextOutRequest;
  BindTextOutView(r, v, 0);
  r->dc = dc;
  r->wide = wide;
  r->text = wide ? static_cast<const void*>(rt.units) : static_cast<const void*>(text);
  // Units when wide, bytes otherwise.
  r->count = static_cast<uint32_t>(rt.count);
  r->advances = rt.advances;
  r->fineAdvances = v->renderer ? 1 : 0;
  r->transparent = transparent;
  r->combining = combiningRun ? 1 : 0;
  r->printing = v->printing;
  if (wide) {
    // A unit with advance 0 belongs to the character before it. Low surrogates are left out,
    // because PutCharacter gives them 0 in ordinary pairs too.
    for (int i = 0; i < rt.count && !r->combining; ++i)
      if (rt.advances[i] == 0 && !IsLow(rt.units[i])) r->combining = 1;
  }
  const int textX = x - shift;
  // Cluster by cluster the text goes out transparently, and the output leaves a white
  // background to the caller: the cells take their background here.
  if (r->combining && !transparent) EraseViewRect(v, dc, &run);
  DrawTextRun(r, textX, top, options, wantClip ? &clip : nullptr, subPixel);
  // The extra passes go without ETO_OPAQUE, otherwise each would erase the text drawn before it.
  DrawStyle(run, options & ~ETO_OPAQUE, wantClip ? &clip : nullptr, textX);
  SetBkMode(dc, oldMode);
  if (fs && font != fs->viewFont) UseFont(dc, fs->viewFont);
}

void RowPaint::DrawStyle(const RECT& run, UINT options, const RECT* clip, int textX) {
  const uint32_t style = c.style;
  if (style == 0) return;
  const CFontSet* fs = v->fontSet;
  TEXTOUT_REQUEST* r = &g_TextOutRequest;
  // The thickness grows with the font: cw 10 gives one step, cw 36 three. Super bold then adds 3
  // shifted passes and 9 that are also moved down.
  const int steps = cw / 12 > 1 ? cw / 12 : 1;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  r->transparent = 1;
  if ((style <= 7 && (style & STYLE_BOLD)) || style == STYLE_SUPER_BOLD) {
    const int dir = fs && fs->vector == 2 && !fs->proportional ? 1 : -1;
    for (int k = 1; k <= steps; ++k) {
      DrawTextRun(r, textX + dir * k, top, options, clip, subPixel);
      if (style == STYLE_SUPER_BOLD)
        for (int d = 1; d <= steps; ++d) DrawTextRun(r, textX + dir * k, top + d, options, clip, subPixel);
    }
  } else if (style == STYLE_OUTLINE) {
    // The text is drawn moved to four sides in its own colour, then once in the middle in the
    // background colour, which leaves just the outline.
    for (int k = 1; k <= steps; ++k) {
      DrawTextRun(r, textX - k, top, options, clip, subPixel);
      DrawTextRun(r, textX + k, top, options, clip, subPixel);
      DrawTextRun(r, textX, top - k, options, clip, subPixel);
      DrawTextRun(r, textX, top + k, options, clip, subPixel);
    }
    SetTextColor(dc, c.back);
    DrawTextRun(r, textX, top, options, clip, subPixel);
    SetTextColor(dc, c.text);
  } else if (style == STYLE_SHADING) {
    // An ascent of 16 moves the shadow by 1 px, one of 46 by 3 px.
    const int offset = (fs ? fs->ascentHeight : h) / 23 + 1;
    uint32_t half = 0;
    // Each colour byte is averaged by itself so that no carry runs into the next one. Black text
    // on white gives 0x7F7F7F.
    for (int s = 0; s < 24; s += 8) half |= ((((c.text >> s) & 0xFF) + ((c.back >> s) & 0xFF)) / 2) << s;
    // The clip grows with the shadow to the right and downwards, or its far edge would be cut off,
    // but it stops at the right edge of the text.
    RECT shadowClip = run;
    shadowClip.right += offset;
    shadowClip.bottom += offset;
    if (shadowClip.right > v->textRight) shadowClip.right = v->textRight;
    SetTextColor(dc, half);
    DrawTextRun(r, textX + offset, top + offset, options | ETO_CLIPPED, &shadowClip, subPixel);
    SetTextColor(dc, c.text);
    DrawTextRun(r, textX, top, options, clip, subPixel);
  }
  // Tested apart from the chain above, since underline can go together with bold.
  if (style <= 7 && (style & STYLE_UNDERLINE)) {
    int bar = cw / 18 > 1 ? cw / 18 : 1;
    int bottom = top + h - (RowPitch(v) == h ? bar : 0);
    RECT line = {run.left, bottom - bar, run.right, bottom};
    if (v->printing) {
      HBRUSH brush = CreateSolidBrush(c.text);
      if (brush) {
        for (int yy = line.top; yy < line.bottom; ++yy)
          for (int xx = line.left + ((line.left + yy) & 1); xx < line.right; xx += 2) {
            RECT dot = {xx, yy, xx + 1, yy + 1};
            if (Vertical(v)) TateToDeviceRect(v, &dot);
            FillRect(dc, &dot, brush);
          }
        DeleteObject(brush);
      }
    } else {
      RecolorBackground(v, &line, c.back, c.text, c.text, 2);
    }
  }
  SetBkMode(dc, oldMode);
}

void RowPaint::DrawMarks(RunText& rt, const RECT& run) {
  const MarkGlyphStrip& s = v->marks;
  const bool wholeRow = v->wholeRow != 0;
  const FileTypeFields& m = More(v);
  if (attributes & RUN_TAB) {
    if (!wholeRow && !noErase) EraseViewRect(v, dc, &run);
    // The cells have been erased by now unless the background was to be kept, so hidden tabs still
    // clear what was there.
    if (!m.ShowTab) return;
    int64_t at = 0;
    const int f = FixedFactor(v);
    for (int k = 0; k < rt.count; ++k) {
      // The position is summed in 1/f px and rounded for each cell, so errors do not add up along
      // the run.
      const int cellX = x + static_cast<int>(at / f);
      if (v->columnSeparator == ',') {
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        TEXTOUT_REQUEST* r = &g_TextOutRequest;
        BindTextOutView(r, v, 0);
        r->dc = dc;
        r->wide = 0;
        r->text = ",";
        r->count = 1;
        r->advances = nullptr;
        r->transparent = 1;
        r->fineAdvances = 0;
        DrawTextRun(r, cellX, top, ETO_CLIPPED, &run, nullptr);
        SetBkMode(dc, oldMode);
      } else if (rt.advances[k] > 0) {
        // Where the background must stay, the mark is laid over it; otherwise it is copied
        // together with its own background.
        if (wholeRow || noErase)
          BlitMarkGlyphTransparent(v, cellX, top + s.glyphY, s.glyphWidth, s.glyphHeight, s.cellX[MARK_TAB], &run);
        else
          BlitMarkGlyph(v, cellX, top + s.glyphY, s.glyphWidth, s.glyphHeight, s.cellX[MARK_TAB], &run, SRCCOPY);
      }
      at += rt.advances[k];
    }
    return;
  }
  if (!wholeRow && !noErase) EraseViewRect(v, dc, &run);
  const bool full = (attributes & RUN_FULL_SPACE) != 0;
  const int f = FixedFactor(v);
  int64_t at = 0;
  // fullWidthAdvance is used as it stands, being in 1/f px already; the pixel widths are
  // multiplied by f.
  const int step = full ? (s.fullWidthAdvance && v->renderer ? s.fullWidthAdvance : s.fullWidthWidth * f)
                        : (Proportional(v) && v->fontSet ? v->fontSet->spaceWidth : cw) * f;
  const bool indentGuides = m.GuideLine && m.ExConfig2[kIndentGuideByte] && (Config(v).TabMode & 0x0F) != 1;
  const int glyphX = full ? s.cellX[MARK_FULL_SPACE] : s.cellX[MARK_HALF_SPACE];
  const int glyphW = full ? s.fullWidthWidth : (v->fontSet ? v->fontSet->spaceWidth : cw);
  // A full-width space is two bytes, so a run of 6 bytes shows 3 marks.
  const int marks = full ? length / 2 : length;
  for (int k = 0; k < marks; ++k) {
    int gx = x + static_cast<int>(at / f);
    int sx = glyphX;
    int gw = glyphW;
    // Leaves the first pixel column of each cell free for the guide line. Source and target move
    // together, so the rest of the mark stays in its place.
    if (!full && indentGuides) {
      ++gx;
      ++sx;
      --gw;
    }
    if (wholeRow) BlitMarkGlyphTransparent(v, gx, top, gw, h, sx, &run);
    else BlitMarkGlyph(v, gx, top, gw, h, sx, &run, SRCCOPY);
    at += step;
  }
}

void RowPaint::DrawControlCodes(const RECT& run) {
  const MarkGlyphStrip& s = v->marks;
  const bool proportional = Proportional(v);
  TEXTOUT_REQUEST* r = &g_TextOutRequest;
  BindTextOutView(r, v, 0);
  int at = x;
  for (int i = 0; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const int w = proportional ? MeasureCharWidth(v, text + i, 1) / FixedFactor(v) : cw;
    RECT cell = {at, top, at + w, top + h};
    // A cell wholly outside the visible part ends up with right <= left, and its letter is not
    // drawn.
    if (cell.left < run.left) cell.left = run.left;
    if (cell.right > run.right) cell.right = run.right;
    if (b == 0x1B || (b == 0x0C && !v->printing) || b == 0x09) {
      const int glyph = b == 0x1B ? MARK_ESCAPE : b == 0x0C ? MARK_FORM_FEED : MARK_TAB;
      if (!v->wholeRow) EraseViewRect(v, dc, &cell);
      BlitMarkGlyph(v, at, top + s.glyphY, s.glyphWidth, s.glyphHeight, s.cellX[glyph], &cell, SRCCOPY);
    } else if (cell.right > cell.left) {
      // The letter is shown in reversed colours. They are put back after each one, because the
      // erase for a glyph cell needs the normal background.
      SetTextColor(dc, c.back);
      SetBkColor(dc, c.text);
      if (v->renderer) EraseViewRect(v, dc, &cell);
      r->dc = dc;
      r->wide = 0;
      r->text = text + i;
      r->count = 1;
      r->advances = nullptr;
      r->fineAdvances = 0;
      r->transparent = 0;
      DrawTextRun(r, at, top, ETO_OPAQUE | ETO_CLIPPED, &cell, nullptr);
      SetTextColor(dc, c.text);
      SetBkColor(dc, c.back);
    }
    at += w;
  }
}

// Margin coordinates are negative, with the text starting at 0. With d 8, cw 8, a number width of
// 40 and a left margin of 60, the fold strip runs from -60 to -43, the numbers start at -40, the
// separator is at -5 and the blank strip begins at -4.
int RowPaint::PaintMargin() {
  const FileTypeFields& m = More(v);
  const int d = v->fontSet && v->fontSet->digitWidth > 0 ? v->fontSet->digitWidth : cw;
  const int w = cw / 18 > 1 ? cw / 18 : 1;
  const int numberLeft = -v->lineNumberWidth;
  const int separatorLeft = -(d / 2) - 1;
  const int blankLeft = w - d / 2 - 1;
  const bool numbers = v->lineNumberWidth > 0;
  int cellLeft = -v->leftMargin;
  uint32_t cellBack = c.back;
  if (m.FoldingTwigBar) {
    RECT strip = {-v->leftMargin, top, numberLeft - 3, top + pitch};
    FillWith(v, dc, strip, Slot(v, SLOT_FOLD_MARGIN).back);
    cellLeft = numberLeft - 3;
  }
  if (!numbers) cellBack = Slot(v, SLOT_NORMAL).back;
  const bool row = decorated && m.UnderLine == CARET_LINE_BACKGROUND && !(m.CurLineEx & 4);
  if (row) cellBack = caretColor;

  // The number cell runs to the text: the blank strip before the text is part of it and
  // is painted over below only where it takes a colour of its own (left alone it would
  // keep whatever was on the screen there, pieces of a pane's or a half's glyphs).
  RECT cell = {cellLeft, top, 0, top + pitch};
  FillWith(v, dc, cell, cellBack);
  const int widthPx = length * d;
  if (numbers && length > 0) {
    SetBkColor(dc, cellBack);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    // The numbers are set in the view font (written downwards, the turned one: another
    // font left in the DC would run across the cell and be clipped away).
    if (v->fontSet) UseFont(dc, v->fontSet->viewFont);
    TEXTOUT_REQUEST* r = &g_TextOutRequest;
    BindTextOutView(r, v, 1);
    RunText digits(length);
    const int n = length < digits.capacity ? length : digits.capacity;
    // One digit width for each character keeps the numbers of different rows in line.
    for (int i = 0; i < n; ++i) digits.advances[i] = d;
    r->dc = dc;
    r->wide = 0;
    r->text = text;
    r->count = static_cast<uint32_t>(n);
    r->advances = digits.advances;
    r->fineAdvances = 0;
    r->transparent = 1;
    r->printing = v->printing;
    RECT clip = {cellLeft, top, separatorLeft, top + h};
    DrawTextRun(r, numberLeft, top, ETO_CLIPPED, &clip, nullptr);
    SetBkMode(dc, oldMode);
  }

  // The blank strip between the numbers and the text.
  uint32_t blank = NO_COLOR;
  // blank stays NO_COLOR when the strip needs no colour other than the cell's, and the fill above
  // is then enough.
  if (mode == PAINT_MARGIN_MARKED && (m.CurLineEx & 4)) blank = Slot(v, SLOT_MARKED_LINE).back;
  else if ((numbers && cellBack != Slot(v, SLOT_NORMAL).back) || (m.CurLineEx & 4)) blank = Slot(v, SLOT_NORMAL).back;
  if (blank != NO_COLOR) {
    if (outside) {
      // A copy, so that dimming the strip does not change the run's text colour, which the
      // recolouring below still uses.
      uint32_t t = c.text;
      DimOutsideRange(v, &t, &blank);
    }
    // Comes after the dimming, so the caret line keeps its full colour across the strip.
    if (row) blank = caretColor;
    FillWith(v, dc, RECT{blankLeft, top, 0, top + pitch}, blank);
  }
  if (numbers) {
    uint32_t line = Slot(v, SLOT_LINE_NUMBER).text;
    if (outside && (m.RangeEdit & 0x20000)) line = Slot(v, SLOT_NORMAL).back;
    FillWith(v, dc, RECT{separatorLeft, top, blankLeft, top + pitch}, line);
  }
  // The caret line through the margin.
  if (decorated && !caretDone && m.UnderLine != CARET_LINE_TEXT) {
    const int right = (m.CurLineEx & 4) ? separatorLeft : 0;
    RECT all = {cellLeft, top, right, top + pitch};
    if (m.UnderLine == CARET_LINE_UNDERLINE) {
      const int uy = UnderlineY(v, top);
      all.top = uy;
      all.bottom = uy + 1;
    }
    // With the background kind the cells may already be filled with the caret colour; recolouring
    // is then left out.
    if (m.UnderLine != CARET_LINE_BACKGROUND || !row) RecolorBackgroundLine(v, &all, cellBack, c.text, caretColor, 0);
  }
  return widthPx;
}

}  // namespace

// Returns the run's width in pixels. 0 also means that nothing was drawn: after a renderer
// failure, or for a negative length.
int PaintRow(ViewDrawState* view, int x, int screenRow, const char* text, int length, uint32_t attributes, int mode,
             int noErase, uint32_t color, int* subPixel, int cellColumns) {
  if (TextRenderer* r = view->renderer) {
    if (g_nRendererFailure != RENDERER_OK) return 0;
    if (r->table->drawEntryA != g_pRendererDrawEntries[0] || r->table->drawEntryB != g_pRendererDrawEntries[1]) {
      // The library's drawing was replaced under it: the window drops the renderer on
      // its timer and says so.
      g_nRendererFailure = RENDERER_FAILED;
      // The failure recorded just above makes later calls return at the first test, so they do not
      // keep restarting the timer.
      if (view->textWindow) SetTimer(view->textWindow, TIMER_RENDERER, 100, nullptr);
      return 0;
    }
  }
  if (length < 0) {
    MessageBeep(MB_OK);
    return 0;
  }
  RowPaint p{view, x, screenRow, text, length, attributes, mode, noErase, color, subPixel, cellColumns};
  return p.Paint();
}
