/*
 * Steps through row bytes that mix single bytes, double-byte characters and four-byte escapes, and
 * converts UTF-16 and UTF-8 into that form. Lead bytes are known from the class table in CText;
 * InitByteClassTable clears it whole, so InitLeadByteTable has to run after it. An escape can be
 * found by looking back three bytes, but a double-byte character is settled by walking forward
 * from a known character start. Escapes written through EncodeEscapeForView also set
 * escapesPresent, which tells the view that the text holds some.
 */
#include "text/CharClass.h"
#include "text/TextStore.h"
#include "platform/EnvSwitchBits.h"
#include <string.h>

// Adds the bit with OR, so one byte can be in several classes. The cast keeps bytes from 80 up
// from becoming negative indexes.
static void SetClass(uint8_t* table, const char* members, uint8_t bit) {
  for (const char* p = members; *p; p++) table[(unsigned char)*p] |= bit;
}
// Both ends are included. The counter is an int, so a range up to 255 would end too.
static void SetRange(uint8_t* table, int from, int to, uint8_t bit) {
  for (int b = from; b <= to; b++) table[b] |= bit;
}

void InitByteClassTable(CText* t) {
  uint8_t* c = t->byteClass;
  memset(c, 0, 256);
  SetClass(c, "!$%&*-./;?@^_~", BYTE_CLASS0);
  SetClass(c, "!#$%&*+,-./:;=?@^_|~", BYTE_CLASS1);
  SetClass(c, "$@_", BYTE_IDENT);
  SetClass(c, kExtWordPunctuation, BYTE_EXTWORD);
  static const uint8_t kBits[] = {BYTE_CLASS0, BYTE_CLASS1, BYTE_IDENT, BYTE_EXTWORD};
  for (uint8_t bit : kBits) {
    SetRange(c, '0', '9', bit);
    SetRange(c, 'A', 'Z', bit);
    SetRange(c, 'a', 'z', bit);
  }
}

// The old bits go first, so outside double-byte mode, or when the system does not know the code
// page, no byte is left marked as a lead byte.
void InitLeadByteTable(CText* t) {
  for (int b = 0; b < 256; b++) t->byteClass[b] &= ~BYTE_LEAD;
  if (!t->layout.doubleByteMode) return;
  CPINFO info;
  if (!GetCPInfo(t->layout.codePage, &info)) return;
  // LeadByte holds pairs of first and last value, ended by zeros. Code page 932 gives 81 to 9F and
  // E0 to FC.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; b++) t->byteClass[b] |= BYTE_LEAD;
}

// The length is checked first, because IsEscapeSequence gets no end to stop at.
int EscapeAt(const char* p, const char* end) {
  return end - p >= 4 && (unsigned char)p[0] == 0x1A && IsEscapeSequence(p);
}

int IsEscapeSurrogatePair(const char* p, const char* end) {
  if (!EscapeAt(p, end) || !EscapeAt(p + 4, end)) return 0;
  WCHAR hi = DecodeEscapeChar(p), lo = DecodeEscapeChar(p + 4);
  // The order matters: U+1F600 is D83D then DE00 and passes, while the two halves swapped are two
  // separate escapes.
  return hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF;
}

int CharBytesAt(const CText* t, const char* p, const char* end) {
  unsigned char b = (unsigned char)*p;
  if (b == 0x1A && EscapeAt(p, end)) return IsEscapeSurrogatePair(p, end) ? 8 : 4;
  // A lead byte that is the last byte before the end counts as one, so a step never goes past the
  // end.
  if (IsLeadByte(t, b) && end - p >= 2) return 2;
  return 1;
}

// The characters are measured against count, but the prefix is limited by room. With two letters
// and an escape in a room of 5, the escape would end at 6, so the result is 2.
int WholeCharPrefix(const CText* t, const char* bytes, int count, int room) {
  const char* end = bytes + count;
  int at = 0;
  while (at < count) {
    int step = CharBytesAt(t, bytes + at, end);
    if (at + step > room) break;
    at += step;
  }
  return at;
}

int IsInsideEscape(CText*, const char* bytes, int position) {
  // Starts at 1, because a position on the escape's first byte is not inside it. No end is passed,
  // so the bytes must go on far enough behind position for a whole escape to be tested.
  for (int back = 1; back <= 3 && back <= position; back++) {
    const char* p = bytes + position - back;
    if ((unsigned char)p[0] == 0x1A && IsEscapeSequence(p)) return 1;
  }
  return 0;
}

// Returns how far back the character starts: 0 to 3 in a single escape, 4 to 7 in the second half
// of a surrogate pair, -1 outside. For a pair at 10 to 17 and position 15, the low half is found
// at 14, one back, and the high half before it makes the result 5.
int EscapeStartInBuffer(CText*, const char* bytes, int position) {
  for (int back = 0; back <= 3 && back <= position; back++) {
    const char* p = bytes + position - back;
    if ((unsigned char)p[0] == 0x1A && IsEscapeSequence(p)) {
      WCHAR u = DecodeEscapeChar(p);
      int at = position - back;
      if (u >= 0xDC00 && u <= 0xDFFF && at >= 4) {
        const char* q = bytes + at - 4;
        if ((unsigned char)q[0] == 0x1A && IsEscapeSequence(q)) {
          WCHAR hi = DecodeEscapeChar(q);
          if (hi >= 0xD800 && hi <= 0xDBFF) return back + 4;
        }
      }
      return back;
    }
  }
  return -1;
}

// A row that does not exist or cannot be loaded comes back as an empty text of length 0, so the
// callers' column checks reject it. The page has to be ensured before the row entry is read.
static const char* PagedRow(CText* t, uint32_t row, uint32_t* length) {
  TextPageStore* s = t->store;
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  *length = RowLength(&s->rows[row]);
  return RowBytes(s, row);
}

int EscapeStartInRow(CText* t, uint32_t row, int column) {
  uint32_t len;
  const char* p = PagedRow(t, row, &len);
  if (column < 0 || (uint32_t)column >= len) return -1;
  int r = EscapeStartInBuffer(t, p, column);
  // r & 3 takes off the 4 added for a pair and leaves the distance to the start of the escape
  // under column. That escape must end within the row: for column 15 and r 5 it starts at 14, so
  // the row needs at least 18 bytes.
  if (r >= 0 && column - (r & 3) + 4 > (int)len) return -1;
  return r;
}

static int MeasuredWide(CText* t, WCHAR u) {
  TextHost* h = t->instance;
  // 128 is one cell. Without a host to measure the unit, those from U+1100 up are taken as two
  // cells wide.
  int width = (h && h->measureUnit) ? h->measureUnit(h, u) : (u >= 0x1100 ? 256 : 128);
  return width > 128;
}

void EncodeEscapeForView(CText* t, WCHAR u, unsigned char* out) {
  int wide;
  // Each half of a surrogate pair is narrow, so the pair together takes two cells.
  if (u < 0x100 || (u >= 0xD800 && u <= 0xDFFF)) wide = 0;
  else if ((u >= 0x3000 && u <= 0x33FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7FF) ||
           (u >= 0xF900 && u <= 0xFAFF)) wide = 1;
  else if (u >= 0xFF00) {
    // From U+FF00 the low byte decides: FF21, a full-width A, is wide, and FF71, a half-width
    // kana, is narrow. What lies in neither group is measured.
    unsigned lo = u & 0xFF;
    if ((lo >= 0x01 && lo <= 0x5E) || (lo >= 0xE0 && lo <= 0xE6)) wide = 1;
    else if ((lo >= 0x61 && lo <= 0x9F) || (lo >= 0xE8 && lo <= 0xEE)) wide = 0;
    else wide = MeasuredWide(t, u);
  } else {
    wide = MeasuredWide(t, u);
  }
  EncodeEscapeCharNoWidth(u, out);
  if (wide) out[3] |= 8;
  t->escapesPresent = 1;
}

void RewidthEscapes(CText* t, char* bytes, int length) {
  const char* end = bytes + length;
  for (char* p = bytes; p < end;) {
    if (EscapeAt(p, end)) {
      // The unit is decoded before its four bytes are overwritten, and the new escape has the same
      // length, so the text can be redone in place.
      EncodeEscapeForView(t, DecodeEscapeChar(p), (unsigned char*)p);
      p += 4;
    } else {
      p++;
    }
  }
}

void RequestRemeasure(CText*) {
  // The draw state's re-measure flag belongs to the drawing code; it reads escapes-present.
}

int IsInsideMultiByte(CText* t, const char* bytes, int position) {
  if (!t->layout.doubleByteMode || position <= 0) return 0;
  // Quick way out: a position can be inside a character only if a lead byte value stands just
  // before it or an escape covers it.
  if (!IsLeadByte(t, (unsigned char)bytes[position - 1]) && !IsInsideEscape(t, bytes, position))
    return 0;
  TextHost* h = t->instance;
  int start = 0;
  if (h && (h->specialFlags & SPECIAL_CAREFUL_MEMORY)) {
    if (IsInsideEscape(t, bytes, position)) return 1;
    // Goes back over the run of lead byte values. The byte before the run is none, so a character
    // must start where the run does. For 95 95 5C and position 2 the walk starts at 0, takes 95 95
    // as one character and lands on 2, so the result is 0.
    start = position - 1;
    while (start > 0 && IsLeadByte(t, (unsigned char)bytes[start - 1])) start--;
  }
  // Without the careful flag the walk begins at bytes itself, which therefore must be the start of
  // a character.
  int at = start;
  while (at < position) {
    const char* p = bytes + at;
    at += ((unsigned char)*p == 0x1A && IsEscapeSequence(p)) ? 4 : IsLeadByte(t, (unsigned char)*p) ? 2 : 1;
  }
  return at > position;
}

int IsMidCharInRow(CText* t, uint32_t row, int column) {
  uint32_t len;
  const char* p = PagedRow(t, row, &len);
  if (column <= 0 || (uint32_t)column >= len) return 0;
  const char* end = p + len;
  int at = 0;
  while (at < column) at += CharBytesAt(t, p + at, end);
  return at > column;
}

// Returns 1 when the text ends in a lead byte whose second byte is cut off: 41 95 steps to 1, then
// to 3, past the length 2. A nonzero extraByte also takes the byte after it along.
int EndsInsideDoubleByte(CText* t, const char* bytes, int length, unsigned char extraByte) {
  int at = 0;
  while (at < length) {
    unsigned char b = (unsigned char)bytes[at];
    at += (IsLeadByte(t, b) || (extraByte && b == extraByte)) ? 2 : 1;
  }
  return at > length;
}

void LowerAsciiLettersN(CText* t, char* bytes, int length) {
  for (int i = 0; i < length; i++) {
    unsigned char b = (unsigned char)bytes[i];
    // Skips the trail byte, which can have the value of a capital letter: 83 41 is one kana, and
    // changing 41 to 61 would make another character.
    if (IsLeadByte(t, b)) i++;
    else if (b >= 'A' && b <= 'Z') bytes[i] = (char)(b + 32);
  }
}

void LowerAsciiLetters(CText* t, char* bytes) { LowerAsciiLettersN(t, bytes, (int)strlen(bytes)); }

int IsAlnumOrKana(uint16_t ch) {
  if (ch < 0x80) return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  // The lead byte is in the low half, as when two row bytes are read as a little-endian number: 82
  // A0 comes as A082. The ranges are the Shift-JIS full-width digits, letters and hiragana, then
  // katakana.
  unsigned lead = ch & 0xFF, trail = ch >> 8;
  if (lead == 0x82) return trail >= 0x4F && trail <= 0xF1;
  if (lead == 0x83) return trail >= 0x40 && trail <= 0x96;
  return 0;
}

int IsWrapWordChar(CText* t, const char* p) {
  unsigned char b = (unsigned char)p[0];
  UINT cp = t->layout.codePage;
  if (cp != 932 && !t->layout.doubleByteMode) {
    if (b >= 0x80) {
      // D7 and F7 are the multiplication and division signs among the Latin letters; the escape
      // ranges below leave them out too.
      if (t->layout.latinMode) return b >= 0xC0 && b != 0xD7 && b != 0xF7;
      return 1;
    }
  } else if (cp == 932 && b == 0x84) {
    // Reads the byte after p, so at least one more byte has to be readable there.
    unsigned char trail = (unsigned char)p[1];
    if (trail >= 0x40 && trail <= 0x91) return 1;
  }
  if (b == 0x1A && IsEscapeSequence(p)) {
    WCHAR u = DecodeEscapeChar(p);
    return (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x1BF) ||
           (u >= 0x1C4 && u <= 0x24F) || (u >= 0x400 && u <= 0x4FF);
  }
  return IsIdentCharByte(t, b) || b == '\'';
}

// Narrow form of one unit in the code page: its bytes, or 0 when the system had to use
// its default character (checked by converting back).
static int UnitToCodePage(UINT codePage, WCHAR u, char* out2) {
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &u, 1, out2, 2, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return 0;
  WCHAR back = 0;
  if (MultiByteToWideChar(codePage, 0, out2, n, &back, 1) != 1 || back != u) return 0;
  return n;
}

// Returns the number of bytes written, without a zero at the end. It stops before the first unit
// that does not fit whole, so neither an escape nor a double-byte character is cut. Units without
// an exact narrow form become escapes, or a question mark when escapes is 0.
int WideToInternalCp(CText* t, UINT codePage, char* out, int capacity, const WCHAR* units, int count,
                     int escapes, int* firstEscape, int strict) {
  if (firstEscape) *firstEscape = -1;
  int n = 0;
  for (int i = 0; i < count; i++) {
    WCHAR u = units[i];
    char narrow[2];
    // 1A is never stored as it is, because that byte begins an escape; it is treated like a unit
    // without a narrow form, but does not count for firstEscape.
    int got = u == 0x1A ? 0 : UnitToCodePage(codePage, u, narrow);
    if (!got) {
      if (escapes) {
        if (capacity - n < 4) break;
        EncodeEscapeForView(t, u, (unsigned char*)out + n);
        if (u != 0x1A && firstEscape && *firstEscape < 0) {
          // With the strict flag only a unit that has no narrow form at all counts.
          BOOL usedDefault = FALSE;
          char probe[4];
          // This probe allows the system's best-fit characters, which UnitToCodePage refuses. In
          // strict mode a unit with such a near match is still written as an escape, but not
          // reported. The reported value is an offset in out, not an index of units.
          int any = WideCharToMultiByte(codePage, 0, &u, 1, probe, 4, nullptr, &usedDefault);
          if (!strict || any <= 0 || usedDefault) *firstEscape = n;
        }
        n += 4;
      } else {
        if (capacity - n < 1) break;
        out[n++] = '?';
      }
      continue;
    }
    if (capacity - n < got) break;
    memcpy(out + n, narrow, got);
    n += got;
  }
  return n;
}

int Utf8ToInternal(CText* t, UINT codePage, char* out, int capacity, const char* utf8, int length,
                   int* firstEscape) {
  // A UTF-8 byte gives at most one UTF-16 unit, so length units are enough, with one more to
  // spare. The cast comes before the multiplication, so a large length does not overflow an int.
  WCHAR* wide = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, (size_t)length * 2 + 2);
  if (!wide) return 0;
  int units = length ? MultiByteToWideChar(CP_UTF8, 0, utf8, length, wide, length + 1) : 0;
  const WCHAR* start = wide;
  // A byte order mark at the start is dropped, so it neither becomes an escape nor shifts the
  // offset in firstEscape.
  if (units > 0 && wide[0] == 0xFEFF) {
    start++;
    units--;
  }
  int n = WideToInternalCp(t, codePage, out, capacity, start, units < 0 ? 0 : units, 1, firstEscape, 0);
  HeapFree(GetProcessHeap(), 0, wide);
  return n;
}
