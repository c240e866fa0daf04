#include "edit/CompareText.h"

#include <string.h>

#include <new>

#include "platform/CheckedAlloc.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "text/Folds.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"

namespace {

struct CrcTable {
  uint32_t v[256];
  constexpr CrcTable() : v() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[i] = c;
    }
  }
};
constexpr CrcTable kCrc;

constexpr int kEndMark = 5;   // "[EOF]" at the end of the last row

inline uint32_t CrcByte(uint32_t c, unsigned char b) { return kCrc.v[(c ^ b) & 0xFF] ^ (c >> 8); }
inline bool IsBlank(unsigned char b) { return b == ' ' || b == '\t'; }
inline unsigned char Fold(unsigned char b) { return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b; }

CText* Text(const TextView* v) { return v->text; }
uint32_t LastRow(const TextView* v) { return v->text->store->lastRow; }

// A row's bytes made resident, without "[EOF]" on the last row; "" when unreadable.
const char* RowTextOf(CText* t, uint32_t row, int32_t* length) {
  TextPageStore* s = t->store;
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  int32_t n = static_cast<int32_t>(RowLength(&s->rows[row]));
  if (row == s->lastRow) n = n >= kEndMark ? n - kEndMark : 0;
  *length = n;
  return RowBytes(s, row);
}

bool EndsLine(const CText* t, uint32_t row) { return (t->store->rows[row].flags & ROW_LINE_END) != 0; }

// The row after the logical line that holds row (last row + 1 after the last line).
uint32_t RowAfterLine(const CText* t, uint32_t row) {
  const uint32_t last = t->store->lastRow;
  while (row < last && !EndsLine(t, row)) ++row;
  return row + 1;
}

uint32_t LineCount(CText* t) { return RowToLineNumber(t, t->store->lastRow); }

// Where a range of lines begins: `skip` logical lines below the caret's, at the caret's
// column when skip is 0. 0 when that passes the end.
struct LinePlace {
  uint32_t line;     // 1-based
  uint32_t offset;   // bytes into the line
  uint32_t row;      // the line's first row
};
bool PlaceOfRange(TextView* v, int skip, LinePlace* out) {
  CText* t = Text(v);
  const uint32_t caretLine = RowToLineNumber(t, v->nRow);
  if (skip < 0 || static_cast<uint64_t>(caretLine) + static_cast<uint32_t>(skip) > LineCount(t)) return false;
  out->line = caretLine + static_cast<uint32_t>(skip);
  out->row = LineNumberToRow(t, out->line);
  out->offset = skip == 0 ? RowColToLineOffset(v, v->nRow, v->nCol) : 0;
  return true;
}

// Bytes of a row as the row table has them (no page is read), without "[EOF]".
int32_t RowLengthOf(const CText* t, uint32_t row) {
  int32_t n = static_cast<int32_t>(RowLength(&t->store->rows[row]));
  if (row == t->store->lastRow) n = n >= kEndMark ? n - kEndMark : 0;
  return n;
}

// Bytes of the logical line that begins at firstRow.
int64_t LineLength(CText* t, uint32_t firstRow) {
  const uint32_t end = RowAfterLine(t, firstRow);
  int64_t total = 0;
  for (uint32_t r = firstRow; r < end; ++r) total += RowLengthOf(t, r);
  return total;
}

// A whole logical line's bytes, gathered from its rows (the caller frees them).
struct LineBytes {
  char* bytes = nullptr;
  int32_t length = 0;
  LineBytes() = default;
  LineBytes(const LineBytes&) = delete;
  ~LineBytes() {
    if (bytes) TW_FREE(bytes);
  }
  bool Gather(CText* t, uint32_t firstRow) {
    const uint32_t end = RowAfterLine(t, firstRow);
    const int64_t total = LineLength(t, firstRow);
    if (total > 0x7FFFFFF0) return false;
    bytes = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(total) + 1));
    if (!bytes) return false;
    length = 0;
    for (uint32_t r = firstRow; r < end; ++r) {
      int32_t n = 0;
      const char* p = RowTextOf(t, r, &n);
      memcpy(bytes + length, p, static_cast<size_t>(n));
      length += n;
    }
    bytes[length] = 0;
    return true;
  }
};

// Starts of the characters of a text, and its end.
struct CharStarts {
  int32_t* at = nullptr;
  int32_t count = 0;
  CharStarts() = default;
  CharStarts(const CharStarts&) = delete;
  ~CharStarts() {
    if (at) TW_FREE(at);
  }
  bool Scan(const CText* t, const char* bytes, int32_t length) {
    at = static_cast<int32_t*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(length + 1) * sizeof(int32_t)));
    if (!at) return false;
    for (int32_t i = 0; i < length;) {
      at[count++] = i;
      i += CharBytesAt(t, bytes + i, bytes + length);
    }
    at[count] = length;
    return true;
  }
};

// Whether the characters at a[i] (na bytes) and b[j] (nb bytes) are the same under the
// case option: escapes and double-byte characters byte for byte.
bool SameChar(const char* a, int na, const char* b, int nb, int caseSensitive) {
  if (na != nb) return false;
  if (na == 1) {
    const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    return caseSensitive ? x == y : Fold(x) == Fold(y);
  }
  return memcmp(a, b, static_cast<size_t>(na)) == 0;
}

// Common beginning of text[from..] and string: the bytes of each that matched.
void CommonStart(const CText* t, const char* text, int32_t textLength, int32_t from, const char* s, int32_t sLength,
                 const CompareOptions* o, int32_t* textMatched, int32_t* stringMatched) {
  int32_t i = from, j = 0;
  for (;;) {
    if (o->ignoreBlanks) {
      if (i < textLength && IsBlank(static_cast<unsigned char>(text[i]))) {
        ++i;
        continue;
      }
      if (j < sLength && IsBlank(static_cast<unsigned char>(s[j]))) {
        ++j;
        continue;
      }
    }
    if (i >= textLength || j >= sLength) break;
    const int na = CharBytesAt(t, text + i, text + textLength), nb = CharBytesAt(t, s + j, s + sLength);
    if (!SameChar(text + i, na, s + j, nb, o->caseSensitive)) break;
    i += na;
    j += nb;
  }
  *textMatched = i - from;
  *stringMatched = j;
}

// Common end of text[..to) and string[..sLength), walked backwards a character at a time,
// never below textFloor in the text nor below stringFloor in the string.
bool CommonEnd(const CText* t, const char* text, int32_t to, int32_t textFloor, const char* s, int32_t sLength,
               int32_t stringFloor, const CompareOptions* o, int32_t* textMatched, int32_t* stringMatched) {
  CharStarts textChars, stringChars;
  if (!textChars.Scan(t, text, to) || !stringChars.Scan(t, s, sLength)) return false;
  // Characters not yet passed on each side; a character that starts below its floor
  // is never passed.
  int32_t ti = textChars.count, si = stringChars.count;
  auto open = [](const CharStarts& c, int32_t k, int32_t floor) { return k > 0 && c.at[k - 1] >= floor; };
  for (;;) {
    const bool textOpen = open(textChars, ti, textFloor), stringOpen = open(stringChars, si, stringFloor);
    if (o->ignoreBlanks) {
      if (textOpen && IsBlank(static_cast<unsigned char>(text[textChars.at[ti - 1]]))) {
        --ti;
        continue;
      }
      if (stringOpen && IsBlank(static_cast<unsigned char>(s[stringChars.at[si - 1]]))) {
        --si;
        continue;
      }
    }
    if (!textOpen || !stringOpen) break;
    const int32_t a = textChars.at[ti - 1], b = stringChars.at[si - 1];
    if (!SameChar(text + a, textChars.at[ti] - a, s + b, stringChars.at[si] - b, o->caseSensitive)) break;
    --ti;
    --si;
  }
  *textMatched = to - textChars.at[ti];
  *stringMatched = sLength - stringChars.at[si];
  return true;
}

ColorMarkerList* MarkLayer(TextView* v) { return MarkerLayerList(Text(v), COMPARE_MARK_LAYER, 1); }

// Stores [start, end) of (line, offset) positions as the next compare mark; its id.
uint32_t StoreMark(TextView* v, uint32_t startLine, uint32_t startOffset, uint32_t endLine, uint32_t endOffset) {
  const uint32_t id = ++v->nCompareMarks;
  ColorMarkerList* list = MarkLayer(v);
  if (!list) return 0;
  COLORMARKER_INFO m = {};
  m.startLine = startLine;
  m.startOffset = startOffset;
  m.endLine = endLine;
  m.endOffset = endOffset;
  m.color1 = static_cast<uint32_t>(v->crCompareText);
  m.color2 = static_cast<uint32_t>(v->crCompareBack);
  m.style = static_cast<uint32_t>(v->nCompareStyle);
  m.kind = static_cast<uint32_t>(v->nCompareType);
  m.user = id;
  if (!ColorMarkerInsert(list, &m)) return 0;
  Text(v)->markerLayersExist = 1;
  return id;
}

// The place where a range of n >= 1 lines from `first` ends: after the last line's
// bytes; with wholeLines the start of the line after it (or the text's end).
void RangeEnd(CText* t, const LinePlace& first, int n, bool wholeLines, uint32_t* line, uint32_t* offset) {
  const uint32_t count = LineCount(t);
  uint32_t last = first.line + static_cast<uint32_t>(n) - 1;
  if (last > count) last = count;
  if (wholeLines && last < count) {
    *line = last + 1;
    *offset = 0;
    return;
  }
  *line = last;
  *offset = static_cast<uint32_t>(LineLength(t, LineNumberToRow(t, last)));
}

// Appends whole rows of the line holding firstRow into out while they fit in room bytes:
// from the line's start, or (fromEnd) the rows at its end. The bytes written.
int32_t LineRowsThatFit(CText* t, uint32_t firstRow, int32_t skipBytes, int32_t room, bool fromEnd, char* out) {
  const uint32_t end = RowAfterLine(t, firstRow);
  uint32_t from = firstRow;
  int32_t skip = skipBytes;
  if (fromEnd) {
    int32_t total = 0;
    for (uint32_t r = end; r > firstRow; --r) {
      const int32_t n = RowLengthOf(t, r - 1);
      if (total + n > room) break;
      total += n;
      from = r - 1;
    }
    if (from == end) return 0;
    skip = 0;
  }
  int32_t written = 0;
  for (uint32_t r = from; r < end; ++r) {
    int32_t n = 0;
    const char* p = RowTextOf(t, r, &n);
    int32_t offset = 0;
    if (skip > 0) {
      offset = skip < n ? skip : n;
      skip -= offset;
    }
    const int32_t piece = n - offset;
    if (written + piece > room) break;
    memcpy(out + written, p + offset, static_cast<size_t>(piece));
    written += piece;
  }
  return written;
}

// Length of a NUL-terminated string inside bytes readable bytes; -1 without a terminator.
int32_t BoundedLength(const char* s, int32_t bytes) {
  const void* nul = bytes > 0 ? memchr(s, 0, static_cast<size_t>(bytes)) : nullptr;
  return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - s) : -1;
}

}  // namespace

uint32_t LineCrc(const CText* t, const char* bytes, int length, uint32_t crc, int ignoreBlanks, int caseSensitive) {
  uint32_t c = ~crc;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  if (!ignoreBlanks && caseSensitive) {
    for (int i = 0; i < length; ++i) c = CrcByte(c, p[i]);
    return ~c;
  }
  for (int i = 0; i < length;) {
    if (ignoreBlanks && IsBlank(p[i])) {
      ++i;
      continue;
    }
    const int n = CharBytesAt(t, bytes + i, bytes + length);
    if (n == 1) {
      c = CrcByte(c, caseSensitive ? p[i] : Fold(p[i]));
    } else {
      for (int k = 0; k < n; ++k) c = CrcByte(c, p[i + k]);
    }
    i += n;
  }
  return ~c;
}

int CompareLineTexts(const CText* t, const char* a, int na, const char* b, int nb, const CompareOptions* o,
                     int* columnA, int* columnB) {
  if (!o->ignoreBlanks && o->caseSensitive) {
    int i = 0;
    while (i < na && i < nb && a[i] == b[i]) ++i;
    if (i == na && i == nb) return 1;
    *columnA = *columnB = i;
    return 0;
  }
  int i = 0, j = 0;
  for (;;) {
    if (o->ignoreBlanks) {
      while (i < na && IsBlank(static_cast<unsigned char>(a[i]))) ++i;
      while (j < nb && IsBlank(static_cast<unsigned char>(b[j]))) ++j;
    }
    if (i >= na && j >= nb) return 1;
    if (i >= na || j >= nb) break;
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if (IsLeadByte(t, x) && i + 1 < na) {
      if (x != y) break;
      if (j + 1 >= nb || a[i + 1] != b[j + 1]) {
        // The lead bytes matched: the column stands after them.
        ++i;
        ++j;
        break;
      }
      i += 2;
      j += 2;
      continue;
    }
    if (o->caseSensitive ? x != y : Fold(x) != Fold(y)) break;
    ++i;
    ++j;
  }
  *columnA = i;
  *columnB = j;
  return 0;
}

int CopyLineText(TextView* v, char* out, const CompareOptions* o) {
  CText* t = Text(v);
  for (;;) {
    uint32_t row = v->nRow;
    int32_t col = v->nCol < 0 ? 0 : v->nCol;
    const uint32_t end = RowAfterLine(t, row);
    int32_t written = 0;
    bool empty = true;
    for (; row < end; ++row, col = 0) {
      int32_t n = 0;
      const char* p = RowTextOf(t, row, &n);
      if (col > n) col = n;
      const int32_t piece = n - col;
      if (written + piece > COMPARE_LINE_MAX) {
        out[0] = 0;
        return COMPARE_TEXT_TOO_LONG;
      }
      memcpy(out + written, p + col, static_cast<size_t>(piece));
      for (int32_t k = 0; k < piece && empty; ++k)
        if (!o->ignoreBlanks || !IsBlank(static_cast<unsigned char>(p[col + k]))) empty = false;
      written += piece;
    }
    out[written] = 0;
    if (!o->skipEmptyLines || !empty) return written;
    if (!StepToNextLineStart(v)) {
      out[0] = 0;
      return COMPARE_TEXT_END;
    }
  }
}

int LineCrcs(TextView* v, uint32_t* out, int skip, int n, const CompareOptions* o) {
  CText* t = Text(v);
  LinePlace place;
  if (n <= 0 || !PlaceOfRange(v, skip, &place)) return 0;
  const uint32_t last = LastRow(v);
  uint32_t row = place.row;
  int32_t skipBytes = static_cast<int32_t>(place.offset);
  int hashed = 0;
  while (hashed < n && row <= last) {
    const uint32_t end = RowAfterLine(t, row);
    uint32_t crc = 0;
    for (; row < end; ++row) {
      int32_t length = 0;
      const char* p = RowTextOf(t, row, &length);
      int32_t from = 0;
      if (skipBytes > 0) {
        from = skipBytes < length ? skipBytes : length;
        skipBytes -= from;
      }
      crc = LineCrc(t, p + from, length - from, crc, o->ignoreBlanks, o->caseSensitive);
    }
    skipBytes = 0;
    out[hashed++] = crc;
  }
  return hashed;
}

int GetLinePairText(TextView* v, int skip, int n, char* out) {
  CText* t = Text(v);
  LinePlace place;
  if (!PlaceOfRange(v, skip, &place)) {
    out[0] = 0;
    return 1;
  }
  if (n <= 0) {
    uint32_t first = v->nRow;
    LineStartRow(t, &first);
    const int32_t w = LineRowsThatFit(t, first, 0, COMPARE_PAIR_TEXT_MAX, false, out);
    out[w] = 0;
    return w + 1;
  }
  const int32_t first = LineRowsThatFit(t, place.row, static_cast<int32_t>(place.offset), COMPARE_PAIR_TEXT_MAX, false, out);
  out[first] = 0;
  uint32_t lastLine = place.line + static_cast<uint32_t>(n) - 1;
  if (lastLine > LineCount(t)) lastLine = LineCount(t);
  char* second = out + first + 1;
  // The range's first line from the caret column is the same text as its last one only
  // when the range is that one line; the last line is then taken whole.
  const int32_t w = LineRowsThatFit(t, LineNumberToRow(t, lastLine), 0, COMPARE_PAIR_TEXT_MAX, true, second);
  second[w] = 0;
  return first + 1 + w + 1;
}

uint32_t MarkLineDifference(TextView* v, int skip, int n, const char* strings, int bytes, int otherCount,
                            const CompareOptions* o, int32_t* prefix, int32_t* suffix) {
  *prefix = *suffix = 0;
  CText* t = Text(v);
  LinePlace place;
  if (!PlaceOfRange(v, skip, &place)) return 0;
  if (n <= 0) return StoreMark(v, place.line, 0, place.line, 0);
  if (otherCount <= 0) {
    uint32_t endLine, endOffset;
    RangeEnd(t, place, n, true, &endLine, &endOffset);
    return StoreMark(v, place.line, 0, endLine, endOffset);
  }
  uint32_t startOffset = place.offset, endLine, endOffset;
  RangeEnd(t, place, n, false, &endLine, &endOffset);
  const int32_t firstLength = BoundedLength(strings, bytes);
  const char* second = firstLength >= 0 ? strings + firstLength + 1 : nullptr;
  const int32_t secondLength = second ? BoundedLength(second, bytes - firstLength - 1) : -1;
  if (firstLength > 0) {
    LineBytes line;
    if (line.Gather(t, place.row)) {
      int32_t textMatched = 0, stringMatched = 0;
      const int32_t from = static_cast<int32_t>(startOffset) < line.length ? static_cast<int32_t>(startOffset) : line.length;
      CommonStart(t, line.bytes, line.length, from, strings, firstLength, o, &textMatched, &stringMatched);
      startOffset = static_cast<uint32_t>(from + textMatched);
      *prefix = stringMatched;
    }
  }
  if (secondLength > 0) {
    LineBytes line;
    if (line.Gather(t, LineNumberToRow(t, endLine))) {
      // On a one-line range the end never passes the beginning; with one line on the other
      // side too, the string's end stops short of the part its beginning matched.
      const int32_t textFloor = endLine == place.line ? static_cast<int32_t>(startOffset) : 0;
      int32_t stringFloor = 0;
      if (otherCount == 1 && firstLength >= 0) {
        stringFloor = secondLength - firstLength + *prefix;
        if (stringFloor < 0) stringFloor = 0;
      }
      const int32_t to = static_cast<int32_t>(endOffset) < line.length ? static_cast<int32_t>(endOffset) : line.length;
      int32_t textMatched = 0, stringMatched = 0;
      if (CommonEnd(t, line.bytes, to, textFloor, second, secondLength, stringFloor, o, &textMatched, &stringMatched)) {
        endOffset = static_cast<uint32_t>(to - textMatched);
        *suffix = stringMatched;
      }
    }
  }
  if (endLine == place.line && endOffset < startOffset) endOffset = startOffset;
  return StoreMark(v, place.line, startOffset, endLine, endOffset);
}

uint32_t MarkCompareRange(TextView* v, int skip, int n, int32_t prefix, int32_t suffix, int otherCount) {
  CText* t = Text(v);
  LinePlace place;
  if (!PlaceOfRange(v, skip, &place)) return 0;
  if (n <= 0) return StoreMark(v, place.line, 0, place.line, 0);
  uint32_t endLine, endOffset;
  if (otherCount <= 0) {
    RangeEnd(t, place, n, true, &endLine, &endOffset);
    return StoreMark(v, place.line, 0, endLine, endOffset);
  }
  RangeEnd(t, place, n, false, &endLine, &endOffset);
  const uint32_t firstLength = static_cast<uint32_t>(LineLength(t, place.row));
  uint32_t start = place.offset + static_cast<uint32_t>(prefix < 0 ? 0 : prefix);
  if (start > firstLength) start = firstLength;
  const uint32_t cut = static_cast<uint32_t>(suffix < 0 ? 0 : suffix);
  endOffset = cut < endOffset ? endOffset - cut : 0;
  if (endLine == place.line && endOffset < start) endOffset = start;
  return StoreMark(v, place.line, start, endLine, endOffset);
}

uint32_t MarkRestOfFile(TextView* v) {
  CText* t = Text(v);
  const uint32_t line = RowToLineNumber(t, v->nRow), offset = RowColToLineOffset(v, v->nRow, v->nCol);
  const uint32_t lastLine = LineCount(t);
  const uint32_t endOffset = static_cast<uint32_t>(LineLength(t, LineNumberToRow(t, lastLine)));
  return StoreMark(v, line, offset, lastLine, endOffset);
}

void FreeCompareMarks(TextView* v) {
  FreeMarkerLayer(Text(v), COMPARE_MARK_LAYER);
  UpdateMarkerLayerFlag(Text(v));
  v->nCompareMarks = 0;
}

int HasCompareMarks(const TextView* v) {
  const CText* t = v->text;
  if (!t || !t->markerLayersExist) return 0;
  const ColorMarkerList* list = t->markers[COMPARE_MARK_LAYER];
  return list && list->count > 0 ? 1 : 0;
}

void AdvanceCaretForCompare(TextView* v, int bytes) {
  CText* t = Text(v);
  uint32_t row = v->nRow;
  int32_t col = v->nCol < 0 ? 0 : v->nCol;
  int32_t rest = bytes < 0 ? 0 : bytes;
  for (;;) {
    int32_t n = 0;
    RowTextOf(t, row, &n);
    if (col > n) col = n;
    if (col + rest < n || EndsLine(t, row) || row >= LastRow(v)) {
      col = col + rest < n ? col + rest : n;
      break;
    }
    rest -= n - col;
    ++row;
    col = 0;
  }
  col = NormalizeColumn(v, row, col, 0);
  JumpCaretTo(v, row, col);
}
