/*
 * Measures characters and runs of text in the view's fonts and keeps the widths in the font set's
 * caches. The text mixes code-page bytes with four-byte escapes that stand for UTF-16 units. The
 * run functions walk it through StepRun, which tries the byte table first, then the
 * single-character functions, and these ask the renderer, the measurer or the measuring DC on a
 * miss. Sums stay in renderer units and become pixels only at the end. Since the caches belong to
 * the CFontSet, views with the same font set share them, and they must be cleared or reset when
 * its fonts change.
 */
#include "draw/WidthCache.h"

#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/TextRenderer.h"
#include "draw/ViewDrawState.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "text/Rows.h"
#include "text/TextStore.h"

int g_fUniformCjkWidths;

namespace {

constexpr WCHAR kMountain = 0x5C71;   // the ideograph whose width stands for all of them
constexpr int kTabGapByte = 48;       // ExEnv2: a tab gap narrower than a space takes the next stop
constexpr int kCombiningByte = 9;     // ExEnv2: combining sequences are measured as one character

inline bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

inline FontWidthCache& Cache(ViewDrawState* v) { return v->fontSet->widths; }
// Measured widths and sums count in units of 1/Scale pixel. Values kept in pixels, such as the
// character width, the space width and the column stops, must be multiplied by it before they meet
// a sum.
inline int Scale(const ViewDrawState* v) { return v->renderer ? RENDERER_UNITS : 1; }
inline int CharWidth(const ViewDrawState* v) { return v->fontSet->charWidth > 0 ? v->fontSet->charWidth : 8; }

inline bool EscapeAt(const char* p, int readable) {
  // The length test has to come first: callers pass what is left of the text, which can be zero or
  // negative near its end, and then no byte may be read.
  return readable >= 4 && static_cast<unsigned char>(p[0]) == ESCAPE_LEAD && IsEscapeSequence(p);
}

UINT CodePageOf(const ViewDrawState* v) { return v->fontSet->codePage ? v->fontSet->codePage : GetACP(); }

const uint8_t* LeadBytes(ViewDrawState* v) {
  FontWidthCache& c = Cache(v);
  UINT cp = CodePageOf(v);
  // The flags depend on the code page alone and are rebuilt when it changes, so clearing the
  // widths leaves them valid.
  if (c.leadCodePage != cp) {
    for (int b = 0; b < 256; ++b) c.leadBytes[b] = IsDBCSLeadByteEx(cp, static_cast<BYTE>(b)) ? 1 : 0;
    c.leadCodePage = cp;
  }
  return c.leadBytes;
}

int ColumnMode(const ViewDrawState* v) { return v->settings ? (v->settings->fields.config.TabMode & 0x0F) : 0; }
int EnvByte(const ViewDrawState* v, int index) { return v->settings ? v->settings->fields.env.ExEnv2[index] : 0; }

// In two-font mode characters above 0x7E take the full-width font.
void SelectMeasureFont(ViewDrawState* v, bool fullWidth) {
  if (!v->twoFonts) return;
  const CFontSet* fs = v->fontSet;
  HFONT font = fullWidth && fs->wideFont ? fs->wideFont : fs->viewFont;
  // measureFont must name the font that is really selected in the DC and the renderer, or this
  // shortcut would let text be measured in the wrong one.
  if (v->measureFont == font) return;
  if (v->measureDc) SelectObject(v->measureDc, font);
  v->measureFont = font;
  RendererSelectFont(v, font);
}

// The first source present answers: renderer, then measurer, then DC. A result of -1 means that
// nothing could measure, and TableWidth then takes the character width.
int RawBytes(ViewDrawState* v, const char* text, int n) {
  if (v->renderer) return v->renderer->table->measureInternal(v->renderer, text, n);
  if (v->measurer) return v->measurer->bytes(v->measurer->context, text, n);
  SIZE size;
  if (v->measureDc && GetTextExtentPoint32A(v->measureDc, text, n, &size)) return size.cx;
  return -1;
}

int RawUnits(ViewDrawState* v, const WCHAR* units, int n) {
  if (v->renderer) {
    int w = v->renderer->table->measureWide(v->renderer, units, n);
    // Cache entries hold the width plus one in 16 bits, so 0xFFFE is the widest value that fits.
    return w >= 0xFFFF ? 0xFFFE : w;
  }
  if (v->measurer) return v->measurer->units(v->measurer->context, units, n);
  SIZE size;
  if (v->measureDc && GetTextExtentPoint32W(v->measureDc, units, n, &size)) return size.cx;
  return -1;
}

// One is added so that 0 can mean "not measured yet" while a real width of 0 is still a hit: 0 is
// stored as 1, 8 as 9. Readers subtract the one again.
inline int Stored(int width) { return width < 0 ? 1 : width >= 0xFFFF ? 0xFFFF : width + 1; }

uint16_t* EnsureTable(ViewDrawState* v) {
  FontWidthCache& c = Cache(v);
  if (!c.table) {
    c.table = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, WIDTH_TABLE_ENTRIES * sizeof(uint16_t)));
    // Entry 0, the shared ideograph width, is filled as soon as the table exists.
    // MeasureIdeographWidth uses the table pointer directly and does not call back here, so this
    // cannot recurse.
    if (c.table) MeasureIdeographWidth(v);
  }
  return c.table;
}

int Ideograph(ViewDrawState* v) {
  uint16_t* table = EnsureTable(v);
  if (table && table[0]) return table[0] - 1;
  return MeasureIdeographWidth(v);
}

// A table entry, measured on a miss; without a table every call measures.
int TableWidth(ViewDrawState* v, int index, const char* text, int n) {
  uint16_t* table = Cache(v).table;
  if (table && table[index]) return table[index] - 1;
  int w = RawBytes(v, text, n);
  // The substitute for a failed measurement is stored like a real width, so it stays until the
  // table is cleared.
  if (w < 0) w = CharWidth(v) * Scale(v);
  if (w > 0xFFFE) w = 0xFFFE;
  if (table) table[index] = static_cast<uint16_t>(Stored(w));
  return w;
}

bool InUniformRange(const FontWidthCache& c, unsigned code) {
  // The code is lead << 8 | trail. With code page 936, 0xB0A1 is above uniformThird (0xAA40) and
  // shares the ideograph width, while 0xA1A1 falls between the two ranges and has an entry of its
  // own.
  return (code >= c.uniformFirst && code <= c.uniformSecond) || code >= c.uniformThird;
}

// The display letter of a control byte; 0 for those measured as a character width.
char ControlLetter(unsigned char b) {
  if (b == 0) return '0';
  if (b == 9) return ' ';
  if (b == 12 || b == 27) return 0;
  return static_cast<char>(b + 0x40);
}

// The byte before pos starts a double-byte character: the characters of a run of lead
// bytes that follows a byte no character can begin with pair up from its start.
bool DoubleByteBefore(const uint8_t* lead, const char* text, int pos) {
  if (pos < 2) return false;
  // Counts lead bytes backwards from pos - 2; an odd count means that text[pos - 2] opens a
  // character. For 'A', 0x88, 0x9F and pos 3 the run is 1, so the last two bytes belong together.
  // For 0x88, 0x88, 'A' it is 2: the leads pair up and 'A' stands alone.
  int run = 0;
  while (run < pos - 1 && lead[static_cast<unsigned char>(text[pos - 2 - run])]) ++run;
  return (run & 1) != 0;
}

// Quoting of tab-aligned cells: a quote opens, a second one may close or (doubled) stand
// for itself.
enum Quote { QUOTE_OUTSIDE, QUOTE_INSIDE, QUOTE_CLOSING };
inline void StepQuote(int* q, unsigned char b) {
  // Whether a second quote closes is known only at the next byte. In "a""b" the second quote gives
  // CLOSING and the third returns to INSIDE; a separator after the last quote first turns CLOSING
  // into OUTSIDE and so counts as a cell end.
  if (*q == QUOTE_CLOSING && b != '"') *q = QUOTE_OUTSIDE;
  if (b == '"') *q = *q == QUOTE_INSIDE ? QUOTE_CLOSING : QUOTE_INSIDE;
}

// The sum after a separator: the first column stop beyond it (one more when the gap is
// narrower than a space and the option asks); -1 when no stop lies beyond.
int64_t NextStop(ViewDrawState* v, int64_t sum, int mode) {
  const int32_t* stops = v->fontSet->columnX;
  const int scale = Scale(v);
  // Binary search, so the stops must ascend. The comparison is strict: with stops at 64 and 128
  // and scale 1, a sum of exactly 64 moves on to 128, so that a separator always advances.
  int lo = 0, hi = FONT_COLUMN_STOPS;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (static_cast<int64_t>(stops[mid]) * scale > sum) hi = mid;
    else lo = mid + 1;
  }
  if (lo >= FONT_COLUMN_STOPS) return -1;
  // With stops at 64 and 128, a space of 4 and a sum of 62, the gap of 2 is too narrow and the
  // result is 128. Mode 1 is exempt because there the n-th separator belongs to the n-th stop.
  if (EnvByte(v, kTabGapByte) == 1 && mode != 1 && lo + 1 < FONT_COLUMN_STOPS &&
      static_cast<int64_t>(stops[lo]) * scale - sum < static_cast<int64_t>(v->fontSet->spaceWidth) * scale)
    ++lo;
  return static_cast<int64_t>(stops[lo]) * scale;
}

// Width of a complete character of a run (a byte, or a lead and a trail from 0x40 on).
// A run's characters are measured as characters of a long text, by the table, so that a
// run measures the same as its parts; a table hit costs no call.
int RunCharWidth(ViewDrawState* v, const char* p, int n) {
  const FontWidthCache& c = Cache(v);
  // While renderers are suspended the table is passed over, and MeasureCharWidth answers with its
  // fixed 8.
  if (c.table && !(v->renderer && g_nRenderersSuspended)) {
    const unsigned b = static_cast<unsigned char>(p[0]);
    unsigned index = b;
    if (n == 2) {
      const unsigned trail = static_cast<unsigned char>(p[1]);
      // Entries from 256 on form rows of 192 trails (0x40 to 0xFF), one row for each lead from
      // 0x80. Code 0x8140 is at 256 + 1 * 192 + 0 = 448; a code in the uniform range reads entry 0
      // instead.
      index = c.uniformCount && InUniformRange(c, (b << 8) | trail) ? 0 : 256 + (b - 0x80) * 192 + (trail - 0x40);
    }
    if (const uint16_t stored = c.table[index]) return stored - 1;
  }
  // A count of 16 keeps MeasureCharWidth out of its branch for short texts, which converts to
  // UTF-16, and so on the same table entries as above.
  return MeasureCharWidth(v, p, 16);
}

// Walks one character (or separator) of a run at i, adding its width to *sum; returns its
// bytes. Combining marks met as characters of their own are skipped with no width.
int StepRun(ViewDrawState* v, const uint8_t* lead, const char* text, int i, int length, int mode, int* quote,
            int64_t* sum) {
  unsigned char b = static_cast<unsigned char>(text[i]);
  if (b == ESCAPE_LEAD && EscapeAt(text + i, length - i)) {
    // Two escapes that form a surrogate pair are one character of 8 bytes. This comes before the
    // combining test, so a variation selector passes here too and gets its zero width from
    // MeasureWideCharWidth.
    if (IsHigh(DecodeEscapeChar(text + i)) && EscapeAt(text + i + 4, length - i - 4) &&
        IsLow(DecodeEscapeChar(text + i + 4))) {
      *sum += MeasureCharWidth(v, text + i, length - i);
      return 8;
    }
    int joined = GetCombiningRun(v, text, i, length, nullptr);
    if (joined > 0) return joined;
    *sum += MeasureCharWidth(v, text + i, length - i);
    return 4;
  }
  if (lead[b] && i + 1 < length) {
    *sum += static_cast<unsigned char>(text[i + 1]) >= 0x40 ? RunCharWidth(v, text + i, 2)
                                                             : MeasureCharWidth(v, text + i, length - i);
    return 2;
  }
  StepQuote(quote, b);
  // In mode 1 a separator inside quotes is ordinary text; in the other modes quotes do not matter.
  // When no stop is left, the separator falls through and is measured like any other byte.
  if (b == v->columnSeparator && (mode != 1 || *quote == QUOTE_OUTSIDE)) {
    int64_t stop = NextStop(v, *sum, mode);
    if (stop >= 0) {
      *sum = stop;
      return 1;
    }
  }
  *sum += b >= 32 ? RunCharWidth(v, text + i, 1) : MeasureCharWidth(v, text + i, length - i);
  return 1;
}

// Bytes of the character at i for skipping cells (separators count, escapes and
// double-byte characters stay whole).
int CharBytes(const uint8_t* lead, const char* text, int i, int length) {
  unsigned char b = static_cast<unsigned char>(text[i]);
  if (b == ESCAPE_LEAD && EscapeAt(text + i, length - i)) return 4;
  if (lead[b] && i + 1 < length) return 2;
  return 1;
}

// Counts the separators outside quotes in the text, at most maxCells of them: cells
// receives their number and cellStart the offset after the last one counted.
void SkipCells(ViewDrawState* v, const char* text, int length, int maxCells, int* cells, int* cellStart) {
  const uint8_t* lead = LeadBytes(v);
  int quote = QUOTE_OUTSIDE;
  // The caller must set cells and cellStart beforehand: the loop counts on from cells, and
  // cellStart stays as it was when no separator is found.
  for (int at = 0; at < length && *cells < maxCells;) {
    int step = CharBytes(lead, text, at, length);
    if (step == 1) {
      StepQuote(&quote, static_cast<unsigned char>(text[at]));
      if (text[at] == static_cast<char>(v->columnSeparator) && quote == QUOTE_OUTSIDE) {
        ++*cells;
        *cellStart = at + 1;
      }
    }
    at += step;
  }
}

int FindCombiningKey(const FontWidthCache& c, uint32_t key) {
  for (int i = 0; i < c.combiningCount; ++i)
    if (c.combiningKeys[i] == key) return i;
  return -1;
}

// Adds a pair to the list: before the split when it combines, at the end when not.
void RecordCombiningKey(FontWidthCache& c, uint32_t key, bool combines) {
  // A full list is not an error: further pairs are simply measured again each time they occur.
  if (c.combiningCount >= WIDTH_COMBINING_KEYS) return;
  if (!c.combiningKeys) {
    c.combiningKeys = static_cast<uint32_t*>(TW_ALLOC(LMEM_FIXED, WIDTH_COMBINING_KEYS * sizeof(uint32_t)));
    if (!c.combiningKeys) return;
  }
  if (!combines) {
    c.combiningKeys[c.combiningCount++] = key;
    return;
  }
  // Makes room at the split, which keeps combining pairs below it and the others from it on. With
  // A, B before the split and X after it, adding C gives A, B, C, X, and the split goes from 2 to
  // 3.
  memmove(c.combiningKeys + c.combiningSplit + 1, c.combiningKeys + c.combiningSplit,
          (c.combiningCount - c.combiningSplit) * sizeof(uint32_t));
  c.combiningKeys[c.combiningSplit++] = key;
  ++c.combiningCount;
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------------

void InitWidthCache(CFontSet* fs) {
  FontWidthCache& c = fs->widths;
  c.uniformFirst = c.uniformSecond = c.uniformThird = WIDTH_NO_RANGE;
  c.uniformCount = 0;
  // Other fonts get their table from EnsureTable at the first measurement that needs it.
  if (fs->proportional) {
    if (!c.table) c.table = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, WIDTH_TABLE_ENTRIES * 2));
    else memset(c.table, 0, WIDTH_TABLE_ENTRIES * sizeof(uint16_t));
    // The measuring functions look at a range only when uniformCount is set; otherwise each
    // double-byte character is measured into its own entry.
    if (!fs->faceMPlus) {
      switch (fs->codePage) {
        case 932: c.uniformFirst = 0x889F, c.uniformSecond = 0xFC4B, c.uniformCount = 1; break;
        case 936: c.uniformFirst = 0x8140, c.uniformSecond = 0xA0FE, c.uniformThird = 0xAA40, c.uniformCount = 1; break;
        case 950: c.uniformFirst = 0xA440, c.uniformSecond = 0xF9DC, c.uniformCount = 1; break;
        // Hangul syllables of one face do not all share one width: recorded, not used.
        case 949: c.uniformFirst = 0x8141, c.uniformSecond = 0xA2A0, c.uniformThird = 0xAD41; break;
        default: break;
      }
    }
  }
  c.uniformCjk = (fs->faceTahoma || g_fUniformCjkWidths) ? 1 : 0;
}

void ClearWidthCaches(CFontSet* fs) {
  FontWidthCache& c = fs->widths;
  if (c.table) memset(c.table, 0, WIDTH_TABLE_ENTRIES * sizeof(uint16_t));
  c.unitWidths = static_cast<uint16_t*>(TW_FREE(c.unitWidths));
  c.unitTags = static_cast<uint8_t*>(TW_FREE(c.unitTags));
  c.combiningKeys = static_cast<uint32_t*>(TW_FREE(c.combiningKeys));
  c.combiningCount = c.combiningSplit = 0;
  // Supplementary codes start at 0x10000, so 0 matches none and marks the one-entry cache as
  // empty.
  c.supplementaryCode = 0;
  c.supplementaryWidth = 0;
}

void ResetWidthCaches(CFontSet* fs) {
  ClearWidthCaches(fs);
  // The table is freed before the set-up because InitWidthCache leaves the table of a font that is
  // not proportional untouched, and old widths would survive there.
  fs->widths.table = static_cast<uint16_t*>(TW_FREE(fs->widths.table));
  InitWidthCache(fs);
}

void FreeWidthCaches(CFontSet* fs) {
  ClearWidthCaches(fs);
  fs->widths.table = static_cast<uint16_t*>(TW_FREE(fs->widths.table));
}

// --- measuring -------------------------------------------------------------------------------

int MeasureIdeographWidth(ViewDrawState* v) {
  SelectMeasureFont(v, true);
  int w = RawUnits(v, &kMountain, 1);
  // An ideograph of no width would collapse a whole range of characters, so 0 is replaced as well
  // as a failure, by two character widths.
  if (w <= 0) w = 2 * CharWidth(v) * Scale(v);
  if (w > 0xFFFE) w = 0xFFFE;
  if (uint16_t* table = Cache(v).table) table[0] = static_cast<uint16_t>(w + 1);
  return w;
}

int MeasureCharWidth(ViewDrawState* v, const char* text, int bytes) {
  const unsigned char b = static_cast<unsigned char>(text[0]);
  SelectMeasureFont(v, b > 126);
  const uint8_t* lead = LeadBytes(v);
  // Here the byte count also chooses the way of measuring: below 16, bytes from 0x80 on are
  // converted and measured as UTF-16; from 16 on they count as part of a long text and use the
  // byte table.
  if ((b & 0x80) && bytes < 16) {
    WCHAR units[16];
    int n = lead[b] && bytes >= 2 ? 2 : 1;
    int made = MultiByteToWideChar(CodePageOf(v), 0, text, n, units, 16);
    if (made > 0) return MeasureWideCharWidth(v, units, made);
  }
  if (v->renderer && g_nRenderersSuspended) return 8;
  EnsureTable(v);
  FontWidthCache& c = Cache(v);
  const unsigned char trail = bytes >= 2 ? static_cast<unsigned char>(text[1]) : 0;
  // A trail below 0x40 has no table entry; such a lead byte is measured as a single byte further
  // down.
  if (b >= 0x80 && lead[b] && bytes >= 2 && trail >= 0x40) {
    if (c.uniformCount && InUniformRange(c, (b << 8) | trail)) return Ideograph(v);
    return TableWidth(v, 256 + (b - 0x80) * 192 + (trail - 0x40), text, 2);
  }
  if (b == ESCAPE_LEAD && EscapeAt(text, bytes)) {
    WCHAR pair[2] = {DecodeEscapeChar(text), 0};
    if (IsHigh(pair[0]) && EscapeAt(text + 4, bytes - 4)) {
      pair[1] = DecodeEscapeChar(text + 4);
      if (IsLow(pair[1])) return MeasureWideCharWidth(v, pair, 2);
    }
    return MeasureWideCharWidth(v, pair, 1);
  }
  if (b < 32) {
    // Control bytes are as wide as the letter that shows them: 0x01 is measured as 'A' (0x01 +
    // 0x40), a tab as a space.
    char letter = ControlLetter(b);
    if (!letter) return CharWidth(v) * Scale(v);
    return MeasureCharWidth(v, &letter, 1);
  }
  return TableWidth(v, b, text, 1);
}

int MeasureWideCharWidth(ViewDrawState* v, const WCHAR* units, int count) {
  if (v->renderer && g_nRenderersSuspended) return 8;
  const WCHAR u = units[0];
  // ASCII goes to the byte path, so both forms of a character share one table entry and one font
  // choice.
  if (u <= 127) {
    char b = static_cast<char>(u);
    return MeasureCharWidth(v, &b, 1);
  }
  SelectMeasureFont(v, true);
  FontWidthCache& c = Cache(v);
  if (!c.unitWidths) {
    c.unitWidths = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, WIDTH_UNIT_SLOTS * sizeof(uint16_t)));
    c.unitTags = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, WIDTH_UNIT_SLOTS));
    // Both arrays or neither: later code tests unitWidths alone before it uses the tags. Without
    // them each unit is measured anew.
    if (!c.unitWidths || !c.unitTags) {
      c.unitWidths = static_cast<uint16_t*>(TW_FREE(c.unitWidths));
      c.unitTags = static_cast<uint8_t*>(TW_FREE(c.unitTags));
    }
  }
  if (c.uniformCjk && u >= 0x4E00 && u <= 0x9FA5) return Ideograph(v);
  const bool pair = count >= 2 && IsHigh(u) && IsLow(units[1]);
  if (!pair) {
    // The low bits choose the slot and the high byte is the tag, and a hit needs both. Units with
    // the same low bits displace each other, which costs only another measurement.
    const int slot = u & (WIDTH_UNIT_SLOTS - 1);
    const uint8_t tag = static_cast<uint8_t>(u >> 8);
    if (c.unitWidths && c.unitWidths[slot] && c.unitTags[slot] == tag) return c.unitWidths[slot] - 1;
    int w = RawUnits(v, &u, 1);
    if (w < 0) w = CharWidth(v) * Scale(v);
    if (w > 0xFFFE) w = 0xFFFE;
    // The voiced-sound marks measure 0 alone in some faces: their spacing forms stand in.
    if (w == 0 && (u == 0x3099 || u == 0x309A)) {
      WCHAR spacing = static_cast<WCHAR>(u + 2);
      w = RawUnits(v, &spacing, 1);
      if (w < 0) w = 0;
      if (w > 0xFFFE) w = 0xFFFE;
    }
    if (c.unitWidths) {
      c.unitWidths[slot] = static_cast<uint16_t>(w + 1);
      c.unitTags[slot] = tag;
    }
    return w;
  }
  // With combining on, a variation selector adds nothing to its base character; with it off, the
  // pair is measured like any other.
  if (u == 0xDB40 && EnvByte(v, kCombiningByte) && !v->runsNoCombine && !v->combiningBlocked) return 0;
  // The pair 0xD840, 0xDC0B gives 0x10000 + (0x40 << 10) + 0x0B = 0x2000B, which lies in the
  // ideograph range below and takes the shared width.
  const uint32_t code = 0x10000 + ((u - 0xD800u) << 10) + (units[1] - 0xDC00u);
  if (code >= 0x20000 && code <= 0x2FA1F) return Ideograph(v);
  if (c.supplementaryCode == code) return c.supplementaryWidth;
  int w = RawUnits(v, units, 2);
  if (w < 0) w = 2 * CharWidth(v) * Scale(v);
  c.supplementaryCode = code;
  c.supplementaryWidth = w;
  return w;
}

int TextRunWidth(ViewDrawState* v, const char* text, int length, int* remainderOut) {
  const uint8_t* lead = LeadBytes(v);
  const int mode = ColumnMode(v);
  int quote = QUOTE_OUTSIDE;
  int64_t sum = 0;
  // Read once for the whole run. If the table is first allocated during the walk, this loop keeps
  // to StepRun, which finds the new table by itself.
  const uint16_t* table = Cache(v).table;
  const bool tableHits = table && !(v->renderer && g_nRenderersSuspended);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  const FontWidthCache& c = Cache(v);
  for (int i = 0; i < length;) {
    // Characters already in the table are added here; all else takes the full step.
    if (tableHits) {
      const unsigned b = p[i];
      // 0x10000 stands for "no table entry". Quotes, separators, control bytes and incomplete
      // double-byte characters keep it and go to StepRun, which tracks quotes and column stops.
      unsigned index = 0x10000;
      int step = 1;
      if (lead[b]) {
        if (i + 1 < length && p[i + 1] >= 0x40) {
          const unsigned code = (b << 8) | p[i + 1];
          index = c.uniformCount && InUniformRange(c, code) ? 0 : 256 + (b - 0x80) * 192 + (p[i + 1] - 0x40);
          step = 2;
        }
      } else if (b >= 0x20 && b != '"' && b != static_cast<unsigned>(v->columnSeparator)) {
        index = b;
      }
      if (index < 0x10000 && table[index]) {
        sum += table[index] - 1;
        // Does what StepQuote would do for an ordinary byte, so the quote state is the same on
        // both paths.
        if (step == 1 && quote == QUOTE_CLOSING) quote = QUOTE_OUTSIDE;
        i += step;
        continue;
      }
    }
    i += StepRun(v, lead, text, i, length, mode, &quote, &sum);
  }
  const int scale = Scale(v);
  // Rounding happens once, on the whole sum, so fractions of a pixel add up across characters; the
  // part cut off goes to the caller.
  if (remainderOut) *remainderOut = static_cast<int>(sum % scale);
  return static_cast<int>(sum / scale);
}

int RowPrefixWidth(ViewDrawState* v, uint32_t row, int byteColumn, int* remainderOut) {
  if (remainderOut) *remainderOut = 0;
  CText* t = v->text;
  if (!t || !t->store || row > t->store->lastRow) return 0;
  TextPageStore* s = t->store;
  // The row's bytes may be read only once its page is resident; a page that cannot be loaded gives
  // width 0.
  if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return 0;
  const char* p = RowBytes(s, row);
  int length = static_cast<int>(RowLength(&s->rows[row]));
  if (byteColumn > length) byteColumn = length;
  if (byteColumn < 0) byteColumn = 0;
  const int indent = WrapIndentColumns(t, row) * CharWidth(v);
  if (ColumnMode(v) != 1) return TextRunWidth(v, p, byteColumn, remainderOut) + indent;
  int cells = 0, cellStart = 0;
  // No text has more separators than bytes, so byteColumn + 1 sets no limit. After two separators
  // the cell starts at columnX[1], and only the text behind the second one is measured.
  SkipCells(v, p, byteColumn, byteColumn + 1, &cells, &cellStart);
  int x = cells > 0 && cells <= FONT_COLUMN_STOPS ? v->fontSet->columnX[cells - 1] : 0;
  return x + TextRunWidth(v, p + cellStart, byteColumn - cellStart, remainderOut) + indent;
}

int FitTextToWidth(ViewDrawState* v, const char* text, int length, int width) {
  // The results below refer to this limited length, including length + 1.
  if (length > WIDTH_FIT_LIMIT) length = WIDTH_FIT_LIMIT;
  if (length < 0) length = 0;
  const uint8_t* lead = LeadBytes(v);
  const int mode = ColumnMode(v);
  const int scale = Scale(v);
  const int32_t* stops = v->fontSet->columnX;
  int quote = QUOTE_OUTSIDE;
  int64_t sum = 0;
  int i = 0;
  if (mode == 1) {
    int k = 0;
    while (k < FONT_COLUMN_STOPS && stops[k] <= width) ++k;
    if (k > 0) {
      // Skip k cells: the width starts at the stop before the one beyond it.
      int cells = 0, cellStart = 0;
      SkipCells(v, text, length, k, &cells, &cellStart);
      // The row has fewer cells than the width spans, so the position lies beyond its text unless
      // cellFit asks for a fit within the last cell.
      if (cells < k && !v->cellFit) return length + 1;
      i = cellStart;
      sum = cells > 0 ? static_cast<int64_t>(stops[cells - 1]) * scale : 0;
    }
  }
  while (i < length) {
    int next = i + StepRun(v, lead, text, i, length, mode, &quote, &sum);
    // Marks joined to the character are taken along without width, so the cut never falls between
    // a base and its marks.
    for (int joined; next < length && (joined = GetCombiningRun(v, text, next, length, nullptr)) > 0;) next += joined;
    if (next > length) next = length;
    int64_t reached = sum / scale;
    // A character that ends exactly at the width is included, one that passes it is not. With
    // characters 8 wide, a width of 24 gives 3 and a width of 20 gives 2. The comparison is in
    // whole pixels, so a fraction beyond the width still fits.
    if (reached >= width) return reached == width ? next : i;
    i = next;
  }
  int64_t reached = sum / scale;
  // length + 1 tells the caller that at least one more space would fit behind the text: two
  // characters of 8 in a width of 20, with a space of 4, return 3.
  return width - reached >= v->fontSet->spaceWidth ? length + 1 : length;
}

// --- combining sequences ---------------------------------------------------------------------

int CombiningClass(WCHAR u) {
  // The class decides which bases a mark may join: 1 for diacritics on Latin letters, 2 for the
  // kana voiced-sound marks, 3 for Thai, 4 for the high surrogate of a variation selector.
  if (u == 0xDB40) return 4;
  if ((u >= 0x0300 && u <= 0x031F) || (u >= 0xFE20 && u <= 0xFE23)) return 1;
  if (u == 0x3099 || u == 0x309A) return 2;
  if ((u >= 0x0E31 && u <= 0x0E3A) || (u >= 0x0E47 && u <= 0x0E4E)) return 3;
  return 0;
}

int IsThaiCombining(unsigned char b) {
  return b == 0xD1 || (b >= 0xD3 && b <= 0xDA) || (b >= 0xE7 && b <= 0xEE) ? 3 : 0;
}

// Returns how many bytes from o on belong to the character before them, or 0. A mark at the start
// of the text has no base and never joins.
int MeasureCombiningRun(ViewDrawState* v, const char* text, int o, int n, int* variationOut) {
  if (o <= 0 || o >= n) return 0;
  if (!EscapeAt(text + o, n - o)) {
    if (v->fontSet->charset != THAI_CHARSET || v->thaiCombiningOff) return 0;
    int count = 0;
    while (o + count < n && IsThaiCombining(static_cast<unsigned char>(text[o + count]))) ++count;
    if (count) v->combiningMet = 1;
    return count;
  }
  const WCHAR mark = DecodeEscapeChar(text + o);
  const int cls = CombiningClass(mark);
  if (!cls) return 0;
  const uint8_t* lead = LeadBytes(v);
  WCHAR base = 0;
  bool doubleByteBase = false;
  if (o >= 4 && EscapeAt(text + o - 4, 4)) {
    base = DecodeEscapeChar(text + o - 4);
    // An escape before the mark that holds a low surrogate ends a supplementary character, which
    // accepts only a variation selector.
    if (IsLow(base) && cls != 4) return 0;
  } else if (DoubleByteBefore(lead, text, o)) {
    if (MultiByteToWideChar(CodePageOf(v), 0, text + o - 2, 2, &base, 1) != 1) return 0;
    doubleByteBase = true;
  } else {
    unsigned char b = static_cast<unsigned char>(text[o - 1]);
    if (b < 128) base = b;
    else if (MultiByteToWideChar(CodePageOf(v), 0, text + o - 1, 1, &base, 1) != 1) return 0;
  }
  switch (cls) {
    case 1:
      if (base < 33 || base > 591) return 0;
      break;
    case 2:
      if (!((base >= 0x3041 && base <= 0x3098) || (base >= 0x309B && base <= 0x31FF))) return 0;
      break;
    case 3:
      if (base < 0x0E00 || base > 0x0EFF) return 0;
      break;
    default: {
      // An ideograph variation selector: U+DB40 and a low surrogate U+DD00-U+DDEF.
      if (!EscapeAt(text + o + 4, n - o - 4)) return 0;
      WCHAR low = DecodeEscapeChar(text + o + 4);
      if (low < 0xDD00 || low > 0xDDEF) return 0;
      if (variationOut) *variationOut = 1;
      v->combiningMet = 1;
      return 8;
    }
  }
  FontWidthCache& c = Cache(v);
  // Mark and base fill 16 bits each: U+0301 on 'e' gives 0x03010065. The verdict for a pair is
  // measured once and then read from its place in the list.
  const uint32_t key = static_cast<uint32_t>(mark) << 16 | base;
  int found = FindCombiningKey(c, key);
  // A place at or behind the split means "measured, does not combine". The -1 for an unknown pair
  // passes this test and is measured below.
  if (found >= c.combiningSplit) return 0;
  if (found < 0) {
    const int scale = Scale(v);
    int alone = v->fontSet->proportional ? MeasureWideCharWidth(v, &base, 1)
                                         : CharWidth(v) * (doubleByteBase ? 2 : 1) * scale;
    int together;
    if (v->renderer) {
      together = v->renderer->table->measurePair(v->renderer, base, mark);
    } else {
      WCHAR units[2] = {base, mark};
      together = RawUnits(v, units, 2);
    }
    if (together < 0) together = 2 * alone;
    // The font combines the pair when the mark adds at most two pixels. At scale 1, a base of 8
    // and a pair of 9 combine, while a pair of 16 shows the mark in a cell of its own.
    bool combines = together - alone <= 2 * scale;
    RecordCombiningKey(c, key, combines);
    if (!combines) return 0;
  }
  int result = 4;
  if (cls == 1 || cls == 3) {
    WCHAR previous = mark;
    // Only the first mark is measured; later ones of the same class follow without a check. A
    // diacritic repeated directly ends the run, and so does the end of the text, where EscapeAt
    // fails.
    for (int p = o + 4; EscapeAt(text + p, n - p); p += 4) {
      WCHAR next = DecodeEscapeChar(text + p);
      if (CombiningClass(next) != cls || (cls == 1 && next == previous)) break;
      result += 4;
      previous = next;
    }
  }
  v->combiningMet = 1;
  return result;
}

int GetCombiningRun(ViewDrawState* v, const char* text, int offset, int length, int* variationOut) {
  // Measuring and fitting come through here so that the option and the view's two switches apply
  // alike; MeasureCombiningRun itself does not look at them.
  if (!EnvByte(v, kCombiningByte) || v->runsNoCombine || v->combiningBlocked) return 0;
  return MeasureCombiningRun(v, text, offset, length, variationOut);
}
