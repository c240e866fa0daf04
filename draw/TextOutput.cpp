/*
 * Draws one run of text, wide or internal bytes, from a request that the caller has filled.
 * DrawTextRun picks the route: horizontal writing, a vertical run handed over in one piece, or a
 * vertical run placed character by character. The vertical routes turn view coordinates through
 * the request's converter, and DrawUnits and DrawBytes at the end choose between the outside
 * renderer and GDI. Positions are summed in the unit of the advances and rounded down to pixels
 * only when something is drawn, so rounding does not pile up along a run.
 */
#include "draw/TextOutput.h"

#include <string.h>

#include <type_traits>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/Tateconv.h"
#include "draw/TextRenderer.h"
#include "draw/ViewDrawState.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

// Keeps its values between runs. BindTextOutView sets only the view's part, so the DC, text,
// count, advances and the flags for wide, fine, transparent, printing and combining must be set by
// the caller.
TEXTOUT_REQUEST g_TextOutRequest;

namespace {

// Kanji numerals by digit, in code page 932 and in UTF-16.
const char kKanjiDigitBytes[10][3] = {"\x81\x5a", "\x88\xea", "\x93\xf1", "\x8e\x4f", "\x8e\x6c",
                                      "\x8c\xdc", "\x98\x5a", "\x8e\xb5", "\x94\xaa", "\x8b\xe3"};
const WCHAR kKanjiDigitUnits[10] = {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};

// Trail bytes (after lead 0x81) of the symbols whose vertical form the symbol font has.
// Set 1: ：；゛゜´｀＾‘’“”－≠＜＞≦≧°′″∈∋⊆⊇⊂⊃∪∩≡≒≪≫; set 2: ―‐∥…‥‘’→←↑↓.
constexpr uint8_t kSymbolSet1[] = {0x46, 0x47, 0x4A, 0x4B, 0x4C, 0x4D, 0x4F, 0x65, 0x66, 0x67, 0x68,
                                   0x7C, 0x82, 0x83, 0x84, 0x85, 0x86, 0x8B, 0x8C, 0x8D, 0xB8, 0xB9,
                                   0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xDF, 0xE0, 0xE1, 0xE2};
constexpr uint8_t kSymbolSet2[] = {0x5C, 0x5D, 0x61, 0x63, 0x64, 0x65, 0x66, 0xA8, 0xA9, 0xAA, 0xAB};

// 16 words of 16 bits indexed by the trail byte: word = trail / 16, bit = 0x8000 >> (trail % 16).
struct TrailMask {
  // Trail 0x46, for instance, is word 4, bit 0x8000 >> 6 = 0x0200. The masks are built at compile
  // time, so a lookup is one index and one test.
  uint16_t words[16];
  template <size_t N>
  constexpr explicit TrailMask(const uint8_t (&trails)[N]) : words{} {
    for (size_t i = 0; i < N; ++i) words[trails[i] / 16] |= static_cast<uint16_t>(0x8000 >> (trails[i] % 16));
  }
  bool Has(uint8_t trail) const { return (words[trail / 16] & (0x8000 >> (trail % 16))) != 0; }
};
constexpr TrailMask kSet1(kSymbolSet1);
constexpr TrailMask kSet2(kSymbolSet2);

// Half-width characters that stay sideways when upright is on.
bool StaysSideways(unsigned char c) {
  static const char kSideways[] = " \"'()-:;<=>[]^_{|}~";
  // The test of c comes first because strchr also finds the terminating zero, which would make a
  // NUL character count as sideways.
  return c && strchr(kSideways, c) != nullptr;
}

inline bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }
inline bool IsBang(unsigned c) { return c == '!' || c == '?'; }
// Digits and bangs are different kinds, so "1!" never forms a pair; kind 0 cannot pair at all.
inline int PairKind(unsigned c) { return IsDigit(c) ? 1 : IsBang(c) ? 2 : 0; }

template <typename Unit>
int PairPosition(const Unit* text, int count, int index) {
  if (index < 0 || index >= count) return 0;
  auto kind = [&](int i) { return PairKind(static_cast<unsigned>(static_cast<typename std::make_unsigned<Unit>::type>(text[i]))); };
  int k = kind(index);
  if (!k) return 0;
  int first = index, last = index;
  while (first > 0 && kind(first - 1) == k) --first;
  while (last + 1 < count && kind(last + 1) == k) ++last;
  // The run of one kind around index must be exactly two long: in "a12b" the digits give 1 and 2,
  // while in "123" last - first is 2 and all three give 0.
  if (last - first != 1) return 0;
  return index == first ? 1 : 2;
}

// Integers of one call: on the stack for the common run, from the heap for a longer one.
struct IntScratch {
  int inlineValues[512];
  int* values = inlineValues;
  // Up to 512 values use the inline array and allocate nothing. Above that, values may be null
  // when the allocation fails, so users test it before writing.
  explicit IntScratch(int n) {
    if (n > 512) {
      values = static_cast<int*>(TW_ALLOC(LMEM_FIXED, sizeof(int) * static_cast<size_t>(n)));
    }
  }
  ~IntScratch() {
    if (values && values != inlineValues) TW_FREE(values);
  }
  // A copy would point into the other object's inline array or free the same heap block twice.
  IntScratch(const IntScratch&) = delete;
  IntScratch& operator=(const IntScratch&) = delete;
};

int TextHeight(const TEXTOUT_REQUEST* r) {
  if (r->view && r->view->fontSet) return r->view->fontSet->rowHeight;
  TEXTMETRICA tm;
  // 16 is the fallback height when the DC gives no metrics.
  return GetTextMetricsA(r->dc, &tm) ? tm.tmHeight : 16;
}

int Scale(const TEXTOUT_REQUEST* r) { return r->fineAdvances ? 128 : 1; }

int64_t SumAdvances(const TEXTOUT_REQUEST* r) {
  int64_t sum = 0;
  // Without advances the sum is 0, so a background sized from it has no width.
  if (r->advances)
    for (uint32_t i = 0; i < r->count; ++i) sum += r->advances[i];
  return sum;
}

// Pixel advances of units [from, to) starting at fine position start: the differences
// of the rounded-down positions, so that the pieces add up to the whole.
void PixelAdvances(const TEXTOUT_REQUEST* r, uint32_t from, uint32_t to, int64_t start, int* out) {
  const int scale = Scale(r);
  int64_t pos = start;
  for (uint32_t i = from; i < to; ++i) {
    int64_t next = pos + r->advances[i];
    // Three advances of 200 from position 0 end at 200, 400 and 600, which round down to pixels 1,
    // 3 and 4, so the steps are 1, 2 and 1. Rounding each advance alone would give 3 in total
    // instead of 4.
    out[i - from] = static_cast<int>(next / scale - pos / scale);
    pos = next;
  }
}

// The advances of the whole run as GDI takes them: fine advances (without the renderer)
// become pixel steps from start into px.
const int* GdiAdvances(const TEXTOUT_REQUEST* r, int64_t start, IntScratch* px) {
  // With a renderer the advances go through as they are, still in 1/128 px when fine.
  if (!(r->fineAdvances && r->advances && !r->renderer)) return r->advances;
  // If the scratch could not be allocated, null is returned, and GDI then spaces the text by the
  // font's own widths.
  if (px->values) PixelAdvances(r, 0, r->count, start, px->values);
  return px->values;
}

BOOL DrawUnits(const TEXTOUT_REQUEST* r, int x, int y, UINT options, const RECT* clip, const WCHAR* units, int n,
               const int* advances) {
  if (r->renderer && r->renderer->table->drawWide)
    return r->renderer->table->drawWide(r->renderer, r->dc, x, y, options, clip, units, n, advances);
  return ExtTextOutW(r->dc, x, y, options, clip, units, static_cast<UINT>(n), advances);
}

BOOL DrawBytes(const TEXTOUT_REQUEST* r, int x, int y, UINT options, const RECT* clip, const char* bytes, int n,
               const int* advances) {
  if (r->renderer && r->renderer->table->drawInternal)
    return r->renderer->table->drawInternal(r->renderer, r->dc, x, y, options, clip, bytes, n, advances);
  return TextOutBytes(r->dc, x, y, options, clip, bytes, n, advances, r->codePage);
}

// The run's own background, once, before it is drawn piece by piece.
void FillRunBackground(const TEXTOUT_REQUEST* r, int x, int y, const RECT* clip, bool vertical) {
  if (r->transparent) return;
  // In horizontal writing a white background is not laid, so what lies under the run shows
  // through; the place must already be white.
  if (!vertical && (GetBkColor(r->dc) & 0xFFFFFF) == 0xFFFFFF) return;
  RECT rect;
  if (clip) {
    rect = *clip;
  } else {
    rect = {x, y, x + static_cast<LONG>(SumAdvances(r) / Scale(r)), y + TextHeight(r)};
  }
  // The rectangle is turned here, so vertical callers must pass the point and clip still in view
  // coordinates. Turning them beforehand would turn them twice.
  if (vertical && r->converter) r->converter->ops->RectToDevice(r->converter, &rect);
  // With a count of zero, ETO_OPAQUE just fills the rectangle in the DC's background colour.
  ExtTextOutW(r->dc, 0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
}

// One code-page character of a UTF-16 unit for classifying it; 0 bytes when it has none.
int UnitBytes(const TEXTOUT_REQUEST* r, WCHAR unit, unsigned char out[2]) {
  if (unit < 0x80) {
    out[0] = static_cast<unsigned char>(unit);
    return 1;
  }
  char bytes[8];
  BOOL lost = FALSE;
  UINT cp = r->codePage ? r->codePage : CP_ACP;
  // WideCharToMultiByte fails for UTF-8 if it is given a pointer for the default-character flag,
  // hence the null there.
  int n = WideCharToMultiByte(cp, 0, &unit, 1, bytes, sizeof bytes, nullptr, cp == CP_UTF8 ? nullptr : &lost);
  // A unit that was replaced by a default character or needs more than two bytes counts as
  // unclassified, so callers treat it as neither half-width nor a symbol.
  if (n <= 0 || n > 2 || lost) return 0;
  out[0] = static_cast<unsigned char>(bytes[0]);
  out[1] = n == 2 ? static_cast<unsigned char>(bytes[1]) : 0;
  return n;
}

// --- horizontal writing ----------------------------------------------------------------------

void Horizontal(const TEXTOUT_REQUEST* r, int x, int y, UINT options, const RECT* clip, int* subPixel) {
  const int scale = Scale(r);
  const int64_t start = subPixel && r->fineAdvances ? *subPixel : 0;
  // Must stay the same condition as in GdiAdvances, since it decides whether the scratch is sized
  // for the whole run that GdiAdvances fills.
  const bool gdiFine = r->fineAdvances && r->advances && !r->renderer;
  if (r->wide) {
    const WCHAR* units = static_cast<const WCHAR*>(r->text);
    if (r->advances && (r->combining || r->printing)) {
      FillRunBackground(r, x, y, clip, false);
      // The background was laid once for the whole run. Opaque cells drawn piece by piece could
      // cover parts of the neighbouring glyphs.
      int mode = SetBkMode(r->dc, TRANSPARENT);
      IntScratch px(static_cast<int>(r->count));
      int64_t pos = start;
      for (uint32_t i = 0; i < r->count;) {
        // Units with advance 0 stay in one call with the unit before them, so a surrogate pair is
        // not split and a combining mark reaches its base. j is at least i + 1, so the loop moves
        // on even if the run begins with a zero advance.
        uint32_t j = i + 1;
        while (j < r->count && r->advances[j] == 0) ++j;
        const int* adv = r->advances + i;
        if (r->fineAdvances && !r->renderer) {
          // Leaves the loop rather than returning, so that the background mode is still restored
          // below.
          if (!px.values) break;
          PixelAdvances(r, i, j, pos, px.values);
          adv = px.values;
        }
        DrawUnits(r, x + static_cast<int>(pos / scale), y, options & ~ETO_OPAQUE, clip, units + i,
                  static_cast<int>(j - i), adv);
        for (uint32_t k = i; k < j; ++k) pos += r->advances[k];
        i = j;
      }
      SetBkMode(r->dc, mode);
      return;
    }
    IntScratch px(gdiFine ? static_cast<int>(r->count) : 0);
    DrawUnits(r, x + static_cast<int>(start / scale), y, options, clip, units, static_cast<int>(r->count),
              GdiAdvances(r, start, &px));
    return;
  }
  const char* bytes = static_cast<const char*>(r->text);
  if (r->printing && r->advances) {
    FillRunBackground(r, x, y, clip, false);
    int64_t pos = start;
    for (uint32_t i = 0; i < r->count;) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      uint32_t n = 1;
      const int px = x + static_cast<int>(pos / scale);
      // The length is tested before IsEscapeSequence, so an escape cut off at the end of the run
      // is not read past its end; its lead byte is then drawn as an ordinary byte.
      if (b == ESCAPE_LEAD && i + 4 <= r->count && IsEscapeSequence(bytes + i)) {
        WCHAR pair[2] = {DecodeEscapeChar(bytes + i), 0};
        int units = 1;
        n = 4;
        // A character beyond the 16-bit range takes two escapes, 8 bytes, and both halves must go
        // out in one call. If no low surrogate follows, the first escape is drawn alone and n
        // stays 4.
        if (pair[0] >= 0xD800 && pair[0] <= 0xDBFF && i + 8 <= r->count && IsEscapeSequence(bytes + i + 4)) {
          pair[1] = DecodeEscapeChar(bytes + i + 4);
          if (pair[1] >= 0xDC00 && pair[1] <= 0xDFFF) {
            units = 2;
            n = 8;
          }
        }
        DrawUnits(r, px, y, options & ~ETO_OPAQUE, clip, pair, units, nullptr);
      } else {
        if (b >= 0x80 && i + 1 < r->count && IsDBCSLeadByteEx(r->codePage ? r->codePage : CP_ACP, b)) n = 2;
        DrawBytes(r, px, y, options & ~ETO_OPAQUE, clip, bytes + i, static_cast<int>(n), nullptr);
      }
      // Sums the advances of all n bytes, so it does not matter how a character's width is spread
      // over its bytes.
      for (uint32_t k = i; k < i + n; ++k) pos += r->advances[k];
      i += n;
    }
    return;
  }
  IntScratch px(gdiFine ? static_cast<int>(r->count) : 0);
  DrawBytes(r, x + static_cast<int>(start / scale), y, options, clip, bytes, static_cast<int>(r->count),
            GdiAdvances(r, start, &px));
}

// --- vertical writing -------------------------------------------------------------------------

enum FontState { STATE_VIEW = 0, STATE_UPRIGHT = 1, STATE_PAIR = 2, STATE_SYMBOL = 3 };

// Tracks which font is in the DC, so that neighbouring characters of the same state cost no GDI
// calls. It has no destructor: Leave must be called after the last character, or the DC keeps the
// special font and the transparent mode.
struct VerticalPen {
  const TEXTOUT_REQUEST* r;
  int state = STATE_VIEW;
  HFONT viewFont = nullptr;
  int bkMode = OPAQUE;

  // A view's font set goes before the request's own fonts. Null means that there is no font for
  // the state, and Enter then leaves the view font selected.
  HFONT FontOf(int s) const {
    const CFontSet* fs = r->view ? r->view->fontSet : nullptr;
    if (!fs && r->ownFonts) {
      switch (s) {
        case STATE_UPRIGHT: return r->ownFonts[1];
        case STATE_PAIR: return r->upright ? r->ownFonts[1] : r->ownFonts[0];
        case STATE_SYMBOL: return r->ownFonts[2];
        default: return viewFont;
      }
    }
    if (!fs) return nullptr;
    switch (s) {
      case STATE_UPRIGHT: return fs->uprightFont;
      case STATE_PAIR: return r->upright ? fs->uprightFont : fs->halfFont;
      case STATE_SYMBOL: return fs->rotatedFont;
      default: return viewFont;
    }
  }
  void Enter(int s) {
    if (s == state) return;
    if (state != STATE_VIEW) {
      // The view font goes back even between two special states, so a state without a font draws
      // in the view font and not in that of the state before.
      if (viewFont) SelectObject(r->dc, viewFont);
      SetBkMode(r->dc, bkMode);
    }
    if (s != STATE_VIEW) {
      HFONT font = FontOf(s);
      HGDIOBJ old = font ? SelectObject(r->dc, font) : nullptr;
      if (state == STATE_VIEW) {
        // The view font and mode are saved only on the way out of the view state. Saving them
        // between special states would record a transparent mode as the one to restore.
        viewFont = old ? static_cast<HFONT>(old) : static_cast<HFONT>(GetCurrentObject(r->dc, OBJ_FONT));
        bkMode = SetBkMode(r->dc, TRANSPARENT);
      } else {
        SetBkMode(r->dc, TRANSPARENT);
      }
    }
    state = s;
  }
  void Leave() { Enter(STATE_VIEW); }
};

void VerticalWholeRun(const TEXTOUT_REQUEST* r, int x, int y, UINT options, const RECT* clip, int* subPixel) {
  // The system leaves the cells of a turned font unfilled in opaque mode: the run's
  // background is laid first, as for the run drawn by character.
  FillRunBackground(r, x, y, clip, true);
  int32_t dx = x, dy = y;
  RECT deviceClip;
  const RECT* c = nullptr;
  if (r->converter) {
    r->converter->ops->PointToDevice(r->converter, &dx, &dy);
    if (clip) {
      deviceClip = *clip;
      r->converter->ops->RectToDevice(r->converter, &deviceClip);
      c = &deviceClip;
    }
  }
  TEXTOUT_REQUEST flat = *r;
  // Point and clip are turned already, so the copy is marked horizontal. DrawTextRun sends a run
  // with advances here only if it is neither printed nor wide with combining characters, so
  // Horizontal draws it in one call.
  flat.vertical = 0;
  Horizontal(&flat, dx, dy, options, c, subPixel);
}

void VerticalByCharacter(const TEXTOUT_REQUEST* r, int x, int y, UINT options, const RECT* clip, int* subPixel) {
  const CTateconv* conv = r->converter;
  // Every character's position is turned separately, so nothing can be placed without a converter.
  if (!conv) return;
  FillRunBackground(r, x, y, clip, true);
  RECT deviceClip;
  const RECT* c = nullptr;
  if (clip) {
    deviceClip = *clip;
    conv->ops->RectToDevice(conv, &deviceClip);
    c = &deviceClip;
  }
  // An opaque draw would wipe out neighbours, such as the first digit of a pair when the second is
  // set beside it.
  const UINT each = options & ~ETO_OPAQUE;
  const int scale = Scale(r);
  const int h = TextHeight(r);
  const int cw = r->view && r->view->fontSet ? r->view->fontSet->charWidth : conv->charWidth;
  const int digitWidth = r->view && r->view->fontSet ? r->view->fontSet->digitWidth : conv->digitWidth;
  const UINT cp = r->codePage ? r->codePage : CP_ACP;
  VerticalPen pen;
  pen.r = r;
  int64_t pos = subPixel && r->fineAdvances ? *subPixel : 0;
  const WCHAR* units = static_cast<const WCHAR*>(r->text);
  const char* bytes = static_cast<const char*>(r->text);

  for (uint32_t i = 0; i < r->count;) {
    // The character: one unit (a surrogate pair: two) or one byte-text character, and
    // the zero-advance followers that make it a cluster.
    uint32_t n = 1;
    unsigned char cls[2] = {0, 0};
    int clsBytes = 0;
    WCHAR unit = 0;
    if (r->wide) {
      unit = units[i];
      // A surrogate pair is left unclassified (clsBytes 0), which takes it past the half-width and
      // symbol cases to the view font.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < r->count) n = 2;
      else clsBytes = UnitBytes(r, unit, cls);
    } else {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == ESCAPE_LEAD && i + 4 <= r->count && IsEscapeSequence(bytes + i)) {
        unit = DecodeEscapeChar(bytes + i);
        n = 4;
        clsBytes = UnitBytes(r, unit, cls);
      } else if (b >= 0x80 && i + 1 < r->count && IsDBCSLeadByteEx(cp, b)) {
        n = 2;
        cls[0] = b;
        cls[1] = static_cast<unsigned char>(bytes[i + 1]);
        clsBytes = 2;
      } else {
        cls[0] = b;
        clsBytes = 1;
      }
    }
    uint32_t end = i + n;
    while (r->advances && end < r->count && r->advances[end] == 0) ++end;
    int64_t advance = 0;
    for (uint32_t k = i; k < i + n; ++k) advance += r->advances ? r->advances[k] : 0;
    // With W = 800, y = 40 and 24 px of text before it, a character starting at x = 0 lands at X =
    // 760, Y = 24. The line's height extends left from there, from X - h to X, which is why the
    // upright cases below subtract from X.
    int32_t X = x + static_cast<int32_t>(pos / scale), Y = y;
    conv->ops->PointToDevice(conv, &X, &Y);

    auto drawSelf = [&](int32_t px, int32_t py, uint32_t from, uint32_t to) {
      if (r->wide) {
        DrawUnits(r, px, py, each, c, units + from, static_cast<int>(to - from), nullptr);
      } else if (to - from == 4 && unit) {
        // In byte text, unit is nonzero only for a decoded escape, so four plain bytes that form
        // one cluster still go to DrawBytes.
        DrawUnits(r, px, py, each, c, &unit, 1, nullptr);
      } else {
        DrawBytes(r, px, py, each, c, bytes + from, static_cast<int>(to - from), nullptr);
      }
    };

    // A cluster: the character with its followers in the view font, except a character
    // with one voicing mark, which is set as the character and the spacing mark.
    if (end > i + n) {
      WCHAR mark = 0;
      // Only a single follower can be a voicing mark set on its own: one unit in wide text, one
      // 4-byte escape in byte text.
      if (r->wide && end == i + n + 1) mark = units[i + n];
      else if (!r->wide && end == i + n + 4 && IsEscapeSequence(bytes + i + n)) mark = DecodeEscapeChar(bytes + i + n);
      pen.Enter(STATE_VIEW);
      if (mark == 0x3099 || mark == 0x309A) {
        drawSelf(X, Y, i, i + n);
        pen.Enter(STATE_SYMBOL);
        // The spacing forms stand two places after the combining ones: 0x3099 gives 0x309B and
        // 0x309A gives 0x309C. The mark is drawn at the character's own point, on top of it.
        WCHAR spacing = static_cast<WCHAR>(mark + 2);
        DrawUnits(r, X, Y, each, c, &spacing, 1, nullptr);
      } else if (r->wide) {
        DrawUnits(r, X, Y, each, c, units + i, static_cast<int>(end - i), nullptr);
      } else {
        drawSelf(X, Y, i, end);
      }
    } else if (clsBytes == 1 && (cls[0] < 0x80 || (cp == 932 && cls[0] >= 0xA1 && cls[0] <= 0xDF))) {
      const unsigned char ch = cls[0];
      int pair = 0;
      // When upright and kanji digits are both on, no pairs are formed, neither of digits nor of
      // "!" and "?", so each digit can become a numeral in its own cell.
      if (r->pairs && (IsDigit(ch) || IsBang(ch)) && !(r->upright && r->kanjiDigits))
        pair = r->wide ? PairPositionWide(units, static_cast<int>(r->count), static_cast<int>(i))
                       : PairPositionBytes(bytes, static_cast<int>(r->count), static_cast<int>(i));
      if (pair) {
        pen.Enter(STATE_PAIR);
        if (r->upright) Y += cw / 2;
        X -= h / 2;
        // Taking h = 16, digitWidth = 8 and a first digit at X = 800, Y = 100 with an advance of
        // 8: the first is drawn at 784, 100. The second comes in at Y = 108 and is moved back to
        // 792, 100, beside it.
        if (pair == 1) X -= digitWidth;
        else Y -= digitWidth;
        drawSelf(X, Y, i, end);
      } else if (!r->upright || StaysSideways(ch)) {
        pen.Enter(STATE_VIEW);
        drawSelf(X, Y, i, end);
      } else {
        pen.Enter(STATE_UPRIGHT);
        if (IsDigit(ch) && r->kanjiDigits) {
          // A numeral is full width and starts at the left edge of the cell, X - h; other upright
          // characters start three quarters of h to the left, 12 px for h = 16.
          if (r->wide) DrawUnits(r, X - h, Y, each, c, &kKanjiDigitUnits[ch - '0'], 1, nullptr);
          else DrawBytes(r, X - h, Y, each, c, kKanjiDigitBytes[ch - '0'], 2, nullptr);
        } else {
          drawSelf(X - h * 3 / 4, Y, i, end);
        }
      }
    } else if (unit == 0x3099 || unit == 0x309A) {
      pen.Enter(STATE_SYMBOL);
      // A voicing mark that starts its own cluster has no character to sit on and is drawn alone
      // in its spacing form.
      WCHAR spacing = static_cast<WCHAR>(unit + 2);
      DrawUnits(r, X, Y, each, c, &spacing, 1, nullptr);
    } else {
      bool symbol = false;
      // The trail tables and the range 0x849F to 0x84BE are codes of page 932, so in other code
      // pages these characters keep the view font.
      if (clsBytes == 2 && cp == 932) {
        const unsigned code = (cls[0] << 8) | cls[1];
        if (cls[0] == 0x81 && r->symbols1 && kSet1.Has(cls[1])) symbol = true;
        if (r->symbols2 && ((cls[0] == 0x81 && kSet2.Has(cls[1])) || (code >= 0x849F && code <= 0x84BE))) symbol = true;
      }
      pen.Enter(symbol ? STATE_SYMBOL : STATE_VIEW);
      drawSelf(X, Y, i, end);
    }
    // end passes i + n only when there are advances, so the pointer needs no test here.
    for (uint32_t k = i + n; k < end; ++k) advance += r->advances[k];
    pos += advance;
    i = end;
  }
  // Gives the caller's DC back its font and background mode, whatever state the last character
  // left.
  pen.Leave();
}

}  // namespace

void SetTextOutVerticalFlags(TEXTOUT_REQUEST* request, const uint8_t* t, int forMargin) {
  // Each switch is written even when t is null, so none survives in the shared request from an
  // earlier run.
  request->upright = t ? (forMargin ? t[1] : t[2]) : 0;
  request->kanjiDigits = t ? t[3] : 0;
  request->pairs = t ? t[4] : 0;
  request->symbols1 = t ? t[6] : 0;
  request->symbols2 = t ? t[7] : 0;
}

void BindTextOutView(TEXTOUT_REQUEST* request, ViewDrawState* view, int forMargin) {
  request->view = view;
  // Points into the view, which must therefore outlive the request's use. ownFonts is cleared so
  // that the fonts of a tree drawn earlier are not picked up.
  request->converter = &view->tateconv;
  request->renderer = view->renderer;
  request->ownFonts = nullptr;
  request->codePage = view->fontSet && view->fontSet->codePage ? view->fontSet->codePage : static_cast<uint16_t>(GetACP());
  const uint8_t* t = view->settings ? view->settings->fields.config.Tategaki : nullptr;
  request->vertical = t && t[0];
  // In horizontal writing null is passed, which turns off all the switches whatever the
  // configuration holds.
  SetTextOutVerticalFlags(request, request->vertical ? t : nullptr, forMargin);
}

BOOL TateExtTextOut(TEXTOUT_REQUEST* r, const TateConvTree* c, int x, int y, UINT options) {
  if (!r->dc || !c) return FALSE;
  // The tree's converter as the text output turns with it: about the tree's width, with
  // the cell of the tree's font.
  CTateconv conv = {};
  // conv lives on the stack and reads the width through c, so the request may hold it only during
  // this call; it is cleared before returning.
  InitTateconv(&conv, nullptr, &c->width);
  conv.charWidth = c->charWidth;
  conv.rowHeight = c->charHeight;
  conv.digitWidth = c->charWidth;
  for (int i = 0; i < 3; ++i) conv.styledFonts[i] = c->fonts[i];
  r->converter = &conv;
  r->view = nullptr;
  r->renderer = nullptr;
  r->ownFonts = c->fonts;
  r->vertical = 1;
  r->fineAdvances = 0;
  // The count is cut in the request itself, so the caller finds the shorter count afterwards. Runs
  // without advances are not cut, since they read no width table.
  if (r->advances && r->count > static_cast<uint32_t>(TATE_TREE_WIDTHS)) r->count = TATE_TREE_WIDTHS;
  DrawTextRun(r, x, y, options, nullptr, nullptr);
  r->converter = nullptr;
  r->ownFonts = nullptr;
  return TRUE;
}

void DrawTextRun(TEXTOUT_REQUEST* r, int x, int y, UINT options, const RECT* clip, int* subPixel) {
  if (!r->dc) return;
  if (!r->vertical) {
    Horizontal(r, x, y, options, clip, subPixel);
    return;
  }
  // Without advances there are no positions to set characters at, so the run goes out whole
  // whatever the switches say. It follows that VerticalByCharacter always has advances.
  const bool whole = !r->advances ||
                     (!r->upright && !r->pairs && !r->symbols1 && !(r->wide && r->combining) && !r->printing);
  if (whole) VerticalWholeRun(r, x, y, options, clip, subPixel);
  else VerticalByCharacter(r, x, y, options, clip, subPixel);
}

BOOL TextOutBytes(HDC dc, int x, int y, UINT options, const RECT* clip, const char* bytes, int length,
                  const int* advances, UINT codePage) {
  (void)codePage;
  return ExtTextOutA(dc, x, y, options, clip, bytes, static_cast<UINT>(length), advances);
}

int PairPositionWide(const WCHAR* text, int count, int index) { return PairPosition(text, count, index); }
int PairPositionBytes(const char* text, int count, int index) { return PairPosition(text, count, index); }
