#include "text/Flow.h"
#include <emmintrin.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include "platform/CheckedAlloc.h"
#include "platform/CrashReport.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/WordDivision.h"

static const FlowRules kNoRules = {};
// The end of the document's last row.
static const char kEofMark[5] = {'[', 'E', 'O', 'F', ']'};
static const uint32_t kEofLength = 5;

// --- character lists ---------------------------------------------------------------

void SetFlowCharList(FlowCharList* list, const char* prepared, int dbcsBytes) {
  list->bytes = prepared;
  list->dbcsBytes = prepared ? dbcsBytes & ~1 : 0;
  list->largestDbcs = 0;
  if (list->dbcsBytes >= 2) {
    const unsigned char* last = (const unsigned char*)prepared + list->dbcsBytes - 2;
    list->largestDbcs = (uint16_t)((last[0] << 8) | last[1]);
  }
}

int PrepareFlowCharList(char* list, UINT codePage) {
  // A list of the settings is a few hundred bytes: room for every character of it here.
  static const size_t kMost = 2048;
  uint16_t dbcs[kMost];
  unsigned char single[kMost];
  size_t dbcsCount = 0, singleCount = 0;
  for (const unsigned char* p = (const unsigned char*)list; *p;) {
    if (*p == 0x1A && p[1] && p[2] && p[3]) {
      p += 4;
    } else if (IsDBCSLeadByteEx(codePage ? codePage : CP_ACP, *p) && p[1]) {
      if (dbcsCount < kMost) dbcs[dbcsCount++] = (uint16_t)((p[0] << 8) | p[1]);
      p += 2;
    } else {
      if (singleCount < kMost) single[singleCount++] = *p;
      ++p;
    }
  }
  std::sort(dbcs, dbcs + dbcsCount);
  std::sort(single, single + singleCount);
  char* out = list;
  for (size_t i = 0; i < dbcsCount; ++i) {
    *out++ = (char)(dbcs[i] >> 8);
    *out++ = (char)(dbcs[i] & 0xFF);
  }
  for (size_t i = 0; i < singleCount; ++i) *out++ = (char)single[i];
  *out = 0;
  return (int)dbcsCount * 2;
}

static bool InSingleList(const FlowCharList& l, unsigned char b) {
  if (!l.bytes || !b) return false;
  return strchr(l.bytes + l.dbcsBytes, (char)b) != nullptr;
}

static bool InDbcsList(const FlowCharList& l, uint16_t code) {
  if (!l.dbcsBytes || code > l.largestDbcs) return false;   // the quick test first
  const unsigned char* p = (const unsigned char*)l.bytes;
  int lo = 0, hi = l.dbcsBytes / 2 - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    uint16_t v = (uint16_t)((p[mid * 2] << 8) | p[mid * 2 + 1]);
    if (v == code) return true;
    if (v < code) lo = mid + 1;
    else hi = mid - 1;
  }
  return false;
}

// --- measuring ---------------------------------------------------------------------

static const FlowRules& RulesOf(const CText* t) { return t->layout.flowRules ? *t->layout.flowRules : kNoRules; }

static int AverageWidth(const CText* t) {
  const FlowRules& r = RulesOf(t);
  if (r.averageCharWidth > 0) return r.averageCharWidth;
  return t->layout.cellWidth > 0 ? t->layout.cellWidth : 8;
}

static int TabWidthOf(const CText* t) {
  int tw = t->layout.tabWidth;
  return tw >= 1 && tw <= 16 ? tw : 8;
}

static unsigned char SeparatorOf(const CText* t) {
  return (t->layout.columnMode && t->layout.commaSeparator) ? ',' : '\t';
}

// Bytes that combine with the character before them (Thai vowels and tone marks).
static bool IsCombiningByte(const CText* t, unsigned char b) {
  if (t->layout.codePage != 874) return false;
  return b == 0xD1 || (b >= 0xD4 && b <= 0xDA) || (b >= 0xE7 && b <= 0xEE);
}

// Start of the character that ends just before pos (an escape or a surrogate pair of
// escapes counted whole, a double-byte character by its lead).
static int PrevCharStart(CText* t, const char* p, int pos) {
  if (pos <= 0) return 0;
  int back = EscapeStartInBuffer(t, p, pos - 1);
  if (back >= 0 && pos - 1 - back >= 0) {
    const char* e = p + pos - 1 - back;
    if (CharBytesAt(t, e, p + pos) == back + 1) return pos - 1 - back;
  }
  if (pos >= 2 && IsInsideMultiByte(t, p, pos - 1)) return pos - 2;
  return pos - 1;
}

// IsWrapWordChar reads up to 3 bytes past a character's lead: a character cut off by the
// end of the text is no word character.
static bool WordCharAt(CText* t, const char* row, int at, int rest) {
  unsigned char b = (unsigned char)row[at];
  if (b == 0x1A && !EscapeAt(row + at, row + rest)) return false;
  if (IsLeadByte(t, b) && at + 1 >= rest) return false;
  return IsWrapWordChar(t, row + at) != 0;
}

// Whole characters of the text that fit in the pixel width (the host measures proportional
// fonts; without it fixed cells are counted).
static int FitBytes(CText* t, const char* p, int length, int pixels) {
  TextHost* h = t->instance;
  if (h && h->fitTextToWidth) return h->fitTextToWidth(h, p, length, pixels);
  int cell = t->layout.cellWidth > 0 ? t->layout.cellWidth : 8;
  const char* end = p + length;
  int at = 0, used = 0;
  while (at < length) {
    int step = CharBytesAt(t, p + at, end);
    int cells = step == 1 ? 1 : step == 2 ? 2 : step == 8 ? 2 : EscapeWidth(p + at);
    if (used + cells * cell > pixels) break;
    used += cells * cell;
    at += step;
  }
  return at;
}

// The first separator or 0x1A byte in [p, end), or end. Neither is ever the second
// byte of a double-byte character. Bytes up to `readable` may be read (the line's end),
// so that a short span is still looked at sixteen bytes at once.
static inline const char* FindSeparatorOrSub(const char* p, const char* end, const char* readable, char separator) {
  const __m128i sub = _mm_set1_epi8(0x1A), sep = _mm_set1_epi8(separator);
  while (readable - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, sub), _mm_cmpeq_epi8(v, sep)));
    if (end - p < 16) mask &= (1u << (end - p)) - 1;
    if (mask) return p + __builtin_ctz(mask);
    if (end - p <= 16) return end;
    p += 16;
  }
  for (; p < end; ++p)
    if (*p == 0x1A || *p == separator) return p;
  return end;
}

// Whether the byte before pos begins a double-byte character, the row starting on a
// character boundary: a character ends at every byte that cannot lead one, so the parity
// of the lead bytes just before pos tells.
static inline bool EndsWithLeadByte(const CText* t, const char* row, int pos) {
  int run = 0;
  while (run < pos && IsLeadByte(t, (unsigned char)row[pos - 1 - run])) ++run;
  return (run & 1) != 0;
}

// --- CText::Flow --------------------------------------------------------------------

int CText::Flow(const char* p, int length, int* startColumn, int* indentIO, int width, int hangMode,
                int lineEndHang, uint16_t* rowLengths) {
  const FlowRules& rules = RulesOf(this);
  const bool kinsoku = rules.kinsoku != 0;
  const bool noDiv = kinsoku && rules.noDiv;
  if (noDiv) LoadRaVedOdo();
  const bool wordWrap = kinsoku && rules.wordWrap;
  const bool columnMode = layout.columnMode != 0;
  const int tw = TabWidthOf(this);
  const unsigned char sep = SeparatorOf(this);
  const bool wrapIndentOn = layout.columnMode != 1 && (wrapMode || layout.wrapIndentMode);

  int indent = *indentIO;
  bool indentPending = indent == 0;
  int col = *startColumn;
  int done = 0;
  int n = 0;
  uint16_t* const firstRow = rowLengths;
  flowMadeLastRow = 0;

  for (;;) {
    const char* row = p + done;
    int rest = length - done;
    int avail = width - (indent > 0 ? indent : 0);
    if (avail < 2) avail = 2;
    if ((int64_t)rest * 8 < avail && !columnMode && rest <= FLOW_MAX_ROW_TEXT) break;

    // How many bytes fit: pos bytes taking cols columns.
    int pos = 0, cols = 0;
    if (rules.proportional) {
      pos = FitBytes(this, row, rest, avail * AverageWidth(this));
      if (pos < 1) pos = CharBytesAt(this, row, row + rest);
      if (pos > FLOW_MAX_ROW_TEXT) pos = WholeCharPrefix(this, row, pos, FLOW_MAX_ROW_TEXT - 1);
      if (pos < 3 && !columnMode && pos < rest) pos = WholeCharPrefix(this, row, rest, std::max(avail, pos));
      if (pos < 1) pos = 1;
      cols = pos;
    } else {
      const int limit = rest < FLOW_MAX_ROW_TEXT ? rest : FLOW_MAX_ROW_TEXT;
      const char* end = row + rest;
      while (pos < limit && cols < avail) {
        if (!rules.combining) {
          // Up to the next separator or escape every byte is one column: the run goes at once.
          int span = std::min(limit - pos, avail - cols);
          const char* at = row + pos;
          int run = (int)(FindSeparatorOrSub(at, at + span, end, (char)sep) - at);
          pos += run;
          cols += run;
          if (run == span) {
            // Full: a double-byte character cut at the end waits for the next row.
            if (pos < rest && EndsWithLeadByte(this, row, pos)) pos--, cols--;
            break;
          }
        }
        unsigned char b = (unsigned char)row[pos];
        if (b == sep) {
          cols += tw - ((tw & (tw - 1)) ? (cols + col) % tw : (cols + col) & (tw - 1));
          pos++;
          continue;
        }
        if (b == 0x1A && EscapeAt(row + pos, end)) {
          int step = IsEscapeSurrogatePair(row + pos, end) ? 8 : 4;
          int w = step == 8 ? 2 : EscapeWidth(row + pos);
          if (cols + w > avail || pos + step > limit) break;
          escapesPresent = 1;
          cols += w;
          pos += step;
          continue;
        }
        // A double-byte character that would pass the margin or the row limit waits for
        // the next row, so the walk never stops inside one.
        int step = 1;
        if (IsLeadByte(this, b) && pos + 1 < rest) {
          if (cols + 2 > avail || pos + 2 > limit) break;
          step = 2;
        }
        cols += step;
        pos += step;
        if (rules.combining)
          while (pos < limit && IsCombiningByte(this, (unsigned char)row[pos])) pos++;
      }
    }

    if (!(pos < rest || (pos == rest && !lineEndHang && cols >= avail))) break;
    if (kinsoku) {
      int hang = hangMode ? rules.hangWidth : 0;
      const int deep = avail - avail / 4;   // the rules below act only beyond this column
      for (int guard = 0; pos < rest && guard < 256; guard++) {
        // a. English word wrap: a word cut at pos goes whole to the next row.
        if (wordWrap && pos > 0) {
          int prev = PrevCharStart(this, row, pos);
          if ((WordCharAt(this, row, prev, rest) || row[prev] == '"') && WordCharAt(this, row, pos, rest)) {
            int q = prev;
            while (q > 0) {
              int c = PrevCharStart(this, row, q);
              int candidate = q;   // the break just after the character at c
              if (cols - (pos - candidate) < avail / 2) break;
              if (!WordCharAt(this, row, c, rest) && row[c] != '"') {
                cols -= pos - candidate;
                pos = candidate;
                break;
              }
              q = c;
            }
          }
        }
        // b. A TAB just before the break keeps it there.
        const bool tabBefore = pos > 0 && row[pos - 1] == '\t' && !IsInsideMultiByte(this, row, pos - 1);
        bool restart = false;
        // c. Hanging characters.
        if (!tabBefore && hang > 0 && pos < rest && pos < FLOW_MAX_ROW_TEXT) {
          unsigned char b = (unsigned char)row[pos];
          if (!IsLeadByte(this, b) && b != 0x1A && InSingleList(rules.hanging, b)) {
            pos++, cols++, hang--;
            if (wordWrap && hang > 0 && pos < rest && pos < FLOW_MAX_ROW_TEXT && row[pos] == '"') pos++, cols++, hang--;
            restart = true;
          } else if (wordWrap && b == '"' && pos > 0) {
            int prev = PrevCharStart(this, row, pos);
            if (WordCharAt(this, row, prev, rest) || row[prev] == '.') {
              pos++, cols++, hang--;
              restart = true;
            }
          }
        }
        // d. At the break: spaces hang, characters that may not begin a row take the one
        // before them along.
        if (!restart && !tabBefore && pos < rest) {
          unsigned char b = (unsigned char)row[pos];
          const bool dbcs = IsLeadByte(this, b) && pos + 1 < rest;
          if (b == ' ' && hang > 0 && wordWrap && pos < FLOW_MAX_ROW_TEXT) {
            pos++, cols++, hang--;
            restart = true;
          } else if (!dbcs && b != 0x1A && hangMode != 2 && pos > deep && InSingleList(rules.noBegin, b)) {
            int prev = PrevCharStart(this, row, pos);
            cols -= pos - prev == 2 ? 2 : pos - prev == 1 ? 1 : EscapeWidth(row + prev);
            pos = prev;
            restart = true;
          } else if (dbcs) {
            uint16_t code = (uint16_t)((b << 8) | (unsigned char)row[pos + 1]);
            if (hang > 1 && pos + 2 <= FLOW_MAX_ROW_TEXT && InDbcsList(rules.hanging, code)) {
              pos += 2, cols += 2, hang -= 2;
              restart = true;
            } else if (hangMode != 2 && cols > deep && InDbcsList(rules.noBegin, code)) {
              int prev = PrevCharStart(this, row, pos);
              cols -= pos - prev == 2 ? 2 : pos - prev == 1 ? 1 : EscapeWidth(row + prev);
              pos = prev;
              restart = true;
            }
          }
        }
        if (restart) {
          if (pos <= 0) {   // never an empty row in the middle of a line
            pos = CharBytesAt(this, row, row + rest);
            cols = pos;
            break;
          }
          continue;
        }
        // e. The word-division library may move the break.
        if (noDiv && pos < rest) {
          int moved = g_noDiv.CheckNoDivWord(row, pos, rest, 0);
          if (moved > 0 && moved <= rest && moved != pos) {
            cols += moved - pos;
            pos = moved;
          }
        }
        // f. Characters that may not end a row go to the next one.
        if (hangMode != 2 && pos > deep && pos < rest) {
          unsigned char before = (unsigned char)row[pos - 1];
          if (pos >= 2 && IsInsideMultiByte(this, row, pos - 1)) {
            uint16_t code = (uint16_t)(((unsigned char)row[pos - 2] << 8) | before);
            if (InDbcsList(rules.noEnd, code)) {
              pos -= 2, cols -= 2;
              continue;
            }
          } else if (!IsInsideEscape(this, row, pos) && InSingleList(rules.noEnd, before)) {
            pos--, cols--;
            continue;
          }
        }
        break;
      }
    }

    // Emit the row unless it took the rest of the text and the line end hangs.
    if (pos >= rest && lineEndHang) break;
    if (n >= FLOW_MAX_ROWS) break;   // unreachable: returned below at 128
    rowLengths[n++] = (uint16_t)pos;
    col += cols;
    done += pos;
    if (indentPending) {
      indentPending = false;
      indent = wrapIndentOn ? WrapIndentOfText(this, p, length) : 0;
      if (indent == 0) indent = -1;
    }
    if (n == FLOW_MAX_ROWS) {
      *startColumn = col;
      *indentIO = indent == 0 ? -1 : indent;
      return FLOW_MAX_ROWS;
    }
  }

  // The last row: the rest of the text.
  int rest = length - done;
  if (rowLengths != firstRow || n >= FLOW_MAX_ROWS) {
    char heading[64];
    if (rowLengths != firstRow) snprintf(heading, sizeof heading, "CText::Flow() stack broken.");
    else snprintf(heading, sizeof heading, "iLine overflow. iLine = %u", (unsigned)n);
    DumpOpen(heading);
    DumpClose();
    if (n >= FLOW_MAX_ROWS) return n;
  }
  rowLengths[n++] = (uint16_t)rest;
  flowMadeLastRow = 1;
  *startColumn = col;
  *indentIO = indent == 0 ? -1 : indent;
  return n;
}

// --- laying out rows in the document -------------------------------------------------

int FlowWidth(CText* t) {
  int w = t->wrapMode ? t->layout.windowWrapColumn : t->layout.wrapColumn;
  return w >= 2 ? w : 2;
}

void FlowHangFlags(CText* t, int* hangMode, int* lineEndHang) {
  const FlowRules& r = RulesOf(t);
  *hangMode = r.kinsoku ? r.hangMode : 0;
  *lineEndHang = r.kinsoku ? r.lineEndHang : 0;
  if (t->wrapMode) *lineEndHang = 1;
}

void UpdateWidestRow(CText* t, uint32_t row) {
  if (t->widestRow == INT_MAX) return;
  TextPageStore* s = t->store;
  if (row > s->lastRow) return;
  int width;
  TextHost* h = t->instance;
  if (RulesOf(t).proportional && h && h->measureTextWidth && EnsureLinePage(s, row)) {
    int indent = WrapIndentColumns(t, row);
    width = h->measureTextWidth(h, RowBytes(s, row), (int)RowLength(&s->rows[row])) + indent * AverageWidth(t);
  } else {
    width = ByteToDisplayColumnEx(t, row, (int)RowLength(&s->rows[row]), -1) * AverageWidth(t);
  }
  if (width > t->widestRow) t->widestRow = width;
}

namespace {
// The bytes of a line while it is flowed: the scratch buffer for short lines, else a
// checked allocation rounded up to whole pages.
struct LineBuffer {
  char* bytes = nullptr;
  bool scratch = false;
  bool Get(uint32_t size) {
    if (size <= TEXT_PAGE_BYTES) {
      bytes = AcquireScratchBuffer();
      scratch = bytes != nullptr;
      if (scratch) return true;
    }
    uint32_t rounded = (size + TEXT_PAGE_BYTES - 1) / TEXT_PAGE_BYTES * TEXT_PAGE_BYTES;
    bytes = (char*)TW_ALLOC(0, rounded ? rounded : TEXT_PAGE_BYTES);
    return bytes != nullptr;
  }
  ~LineBuffer() {
    if (scratch) ReleaseScratchBuffer(&bytes);
    else if (bytes) TW_FREE(bytes);
  }
};

// Row lengths of a whole piece of a line, 128 rows per call of Flow.
void FlowAll(CText* t, const char* bytes, int length, int startColumn, int indent, CheckedVector<uint16_t>* out) {
  int width = FlowWidth(t), hangMode, lineEndHang;
  FlowHangFlags(t, &hangMode, &lineEndHang);
  uint16_t lengths[FLOW_MAX_ROWS];
  int done = 0;
  for (;;) {
    int n = t->Flow(bytes + done, length - done, &startColumn, &indent, width, hangMode, lineEndHang, lengths);
    for (int k = 0; k < n; k++) {
      out->push_back(lengths[k]);
      done += lengths[k];
    }
    if (t->flowMadeLastRow || n <= 0) break;
  }
}
}  // namespace

// A re-wrap that memory ran short for fails with the message; 0.
static int RewrapOutOfMemory(CText* t, unsigned line) {
  TextHost* h = t->instance;
  if (h && h->showOutOfMemory) h->showOutOfMemory(h, line);
  else ReportOutOfMemory(line);
  return 0;
}

int RewrapLine(CText* t, uint32_t row) {
  TextPageStore* s = t->store;
  if (row > s->lastRow) return 1;
  uint32_t start = row;
  RowEntry* entry;
  int startColumn = ReflowStartRow(t, &start, &entry);
  int indent = 0;
  if (!IsLineStartRow(t, start)) {
    indent = WrapIndentColumns(t, start);
    if (!indent) indent = -1;
  }
  uint32_t lineStart = start;
  LineStartRow(t, &lineStart);
  for (uint32_t r = lineStart; r <= start; r++) s->rows[r].flags &= ~ROW_NOTHING_TO_COLOR;
  if (t->lineCacheLine && t->lineCacheRow > lineStart) t->lineCacheLine = 0;
  InvalidateColorCache(t);

  uint32_t last = start;
  while (last < s->lastRow && !(s->rows[last].flags & ROW_LINE_END)) last++;
  // The document's last line ends with "[EOF]", which is laid out with no text: it is
  // put back behind the last row the line gets.
  const bool endLine = last == s->lastRow;
  if (endLine && start == last && RowLength(s->lastEntry) <= kEofLength) return 1;
  const uint32_t ending = s->rows[last].flags & (ROW_LINE_END | ROW_CR | ROW_LF);

  uint64_t total = 0;
  for (uint32_t r = start; r <= last; r++) total += RowLength(&s->rows[r]);
  if (endLine) total = total >= kEofLength ? total - kEofLength : 0;
  if (total > 0x7FFFFFF0) return 0;
  LineBuffer buffer;
  if (!buffer.Get((uint32_t)total + 8)) return RewrapOutOfMemory(t, __LINE__);
  uint32_t copied = 0;
  for (uint32_t r = start; r <= last && copied < total; r++) {
    if (!EnsureLinePage(s, r)) return 0;
    uint32_t len = RowLength(&s->rows[r]);
    if (len > total - copied) len = (uint32_t)total - copied;
    memcpy(buffer.bytes + copied, RowBytes(s, r), len);
    copied += len;
  }

  const int startedBefore = t->reflowInsideLine;
  const int beforeLength = t->reflowPrevLength;
  // A line may have as many rows as the table holds: the lengths' memory may run out.
  CheckedVector<uint16_t> lengths;
  try {
    FlowAll(t, buffer.bytes, (int)total, startColumn, indent, &lengths);
    if (lengths.empty()) lengths.push_back(0);
  } catch (const std::bad_alloc&) {
    return RewrapOutOfMemory(t, __LINE__);
  }
  uint32_t need = (uint32_t)lengths.size();
  uint32_t have = last - start + 1;
  // The row that ends the line stays the last one: new rows go in before it, left-over
  // ones are taken from before it, so it keeps its line end.
  if (need > have) {
    int want = (int)(need - have);
    int got = InsertRowEntries(t, last, want, 0, 0);
    if (got < want) {
      // The table is full: the line keeps its old rows rather than overfilling its last one.
      if (got > 0) RemoveRowEntries(t, last, (uint32_t)got);
      return 0;
    }
    last = start + need - 1;
  } else if (need < have) {
    if (!ClearAndRemoveRows(t, start + need - 1, have - need)) return 0;
    last = start + need - 1;
  }
  const char* src = buffer.bytes;
  for (uint32_t k = 0; k < need; k++) {
    uint32_t r = start + k;
    uint32_t len = lengths[k];
    bool final = k + 1 == need;
    const uint32_t mark = final && endLine ? kEofLength : 0;
    RowEntry* e = &s->rows[r];
    // The last row is resized as a line end, so that it never takes bytes of the row after it.
    e->flags = (e->flags & ~(ROW_LINE_END | ROW_CR | ROW_LF)) | (final ? ROW_LINE_END | ending : 0);
    if (!ResizeRowInLine(t, r, len + mark) || !OpenRowsForEdit(s, r)) return 0;
    if (final) s->rows[r].flags = (s->rows[r].flags & ~(ROW_LINE_END | ROW_CR | ROW_LF)) | ending;
    memcpy(RowBytes(s, r), src, len);
    if (mark) memcpy(RowBytes(s, r) + len, kEofMark, kEofLength);
    src += len;
    UpdateWidestRow(t, r);
  }
  // The row before the edited one kept its bytes: the caller redraws from the edited row.
  if (startedBefore && lengths[0] == (uint32_t)beforeLength) t->reflowInsideLine = 0;
  return 1;
}

int JoinWithNextLine(CText* t, uint32_t row) {
  TextPageStore* s = t->store;
  if (row >= s->lastRow || !(s->rows[row].flags & ROW_LINE_END)) return 0;
  s->rows[row].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  InvalidateColorCache(t);
  return RewrapLine(t, row);
}

// Column separators in the bytes, 16 at a time: the matches subtracted from a byte
// counter (-1 each), summed once at the end.
static int CountSeparators(const char* p, int length, char separator) {
  const __m128i sep = _mm_set1_epi8(separator);
  __m128i sum = _mm_setzero_si128();
  int i = 0, n = 0;
  for (; i + 16 <= length; i += 16)   // at most 4000 bytes: 250 steps, no byte counter overflows
    sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), sep));
  if (i) {
    __m128i total = _mm_sad_epu8(sum, _mm_setzero_si128());
    n = _mm_cvtsi128_si32(total) + _mm_extract_epi16(total, 4);
  }
  for (; i < length; ++i) n += p[i] == separator;
  return n;
}

// Entries for rows about to be placed after the last one, with flags that say nothing
// yet; the caller keeps to the line limit. The common case without the general append.
static inline int AppendLoadedRowEntries(CText* t, int count) {
  TextPageStore* s = t->store;
  uint32_t first = s->lastRow + 1;
  // The entry after the rows stays committed too: "[EOF]" has one after them, however
  // memory runs out.
  if ((uint64_t)(s->rowCount + count + 1) * sizeof(RowEntry) > s->rowTableCommitted || s->lastEditRow == s->lastRow) {
    if (!ReserveRowEntries(t, (uint32_t)count + 1) || !AppendRowEntries(t, count)) return 0;
  } else {
    t->colorCacheRow = NO_ROW;
    s->lastEntry->flags &= ~(ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR);
    if (t->lineCacheLine && t->lineCacheRow > s->lastRow) t->lineCacheLine = 0;
    s->rowCount += count;
    s->lastRow += (uint32_t)count;
    s->lastEntry = &s->rows[s->lastRow];
  }
  for (uint32_t r = first; r <= s->lastRow; r++) s->rows[r].flags = 0;
  return 1;
}

// The last `count` rows go again: their entries were made and their bytes not placed.
static void DropLastRows(TextPageStore* s, uint32_t count) {
  s->rowCount -= (int32_t)count;
  s->lastRow -= count;
  s->lastEntry = &s->rows[s->lastRow];
}

namespace {
// Puts laid-out rows of a line after the last row: as many as the line limit lets in.
struct LinePlacing {
  bool reuse;          // the first row fills the emptied last row
  uint32_t reusedRow;
  uint32_t kept;       // the changed mark of the row before
  const char* src;
};

// Opens an append for the rows when none is open (*opened: the caller closes it).
bool BeginLinePlacing(CText* t, LinePlacing* p, uint32_t firstRow, const char* bytes, bool* opened) {
  TextPageStore* s = t->store;
  // A load empties the "[EOF]" row while it appends; the first row of a line fills it.
  p->reuse = firstRow == s->lastRow && RowLength(s->lastEntry) == 0;
  if (firstRow != s->lastRow + 1 && !p->reuse) return false;
  *opened = !s->appendPage;
  if (*opened && !OpenAppendPage(s)) return false;
  p->reusedRow = p->reuse ? s->lastRow : NO_ROW;
  p->kept = s->lastEntry->flags & ROW_CHANGED;
  p->src = bytes;
  return true;
}

int PlaceLineRows(CText* t, LinePlacing* p, const uint16_t* lengths, int count, bool whole, int cr, int lf) {
  TextPageStore* s = t->store;
  // The rows' entries first (their flags say nothing until they are placed), then their bytes.
  // As many as the line limit lets in; the row after them meets the limit.
  uint32_t row = p->reuse ? s->lastRow : s->lastRow + 1;
  int fresh = count - (p->reuse ? 1 : 0);
  int64_t room = (int64_t)t->maxLastRow - s->lastRow;
  if (p->reuse && room < 0) {
    // The emptied row itself lies past the limit (a load's "[EOF]" row, put there while
    // the limit let it in): no row of the line goes in.
    AppendRowEntries(t, 1);   // refused: the limit is noted
    return 0;
  }
  int take = fresh < room ? fresh : room > 0 ? (int)room : 0;
  if (take > 0 && !AppendLoadedRowEntries(t, take)) return 0;
  const int placed = count - (fresh - take);
  p->reuse = false;
  for (int k = 0; k < placed; k++, row++) {
    uint32_t flags = p->kept;
    if (whole && k + 1 == count) flags |= ROW_LINE_END | (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
    if (!PlaceAppendedRow(s, row, p->src, lengths[k], flags)) {
      // The rows not placed go again (the filled last row keeps its old state).
      DropLastRows(s, s->lastRow - row + (row == p->reusedRow ? 0 : 1));
      return 0;
    }
    p->src += lengths[k];
    if (t->widestRow != INT_MAX) UpdateWidestRow(t, row);
  }
  if (take < fresh) {
    AppendRowEntries(t, 1);   // refused: the limit is noted
    return 0;
  }
  return 1;
}
}  // namespace

// A line narrower than the width in every case (each separator as wide as a whole tab
// stop) is one row.
static inline bool FitsOneRow(CText* t, const char* bytes, int length, int width) {
  return !RulesOf(t).proportional && length < width && length <= FLOW_MAX_ROW_TEXT &&
         (int64_t)length + (int64_t)CountSeparators(bytes, length, (char)SeparatorOf(t)) * (TabWidthOf(t) - 1) < width;
}

int FlowAppendLine(CText* t, uint32_t firstRow, int length, const char* bytes, int cr, int lf) {
  LinePlacing placing;
  bool opened;
  if (!BeginLinePlacing(t, &placing, firstRow, bytes, &opened)) return 0;
  int width = FlowWidth(t), hangMode, lineEndHang;
  FlowHangFlags(t, &hangMode, &lineEndHang);
  // The rows are laid out 128 at a time, without taking memory for the lengths.
  uint16_t lengths[FLOW_MAX_ROWS];
  int count = 0;
  bool whole = false;
  int startColumn = 0, indent = 0;
  if (FitsOneRow(t, bytes, length, width)) {
    lengths[0] = (uint16_t)length;
    count = 1;
    whole = true;
  }
  const char* end = bytes + length;
  int ok = 1;
  for (;;) {
    if (!whole) {
      // The rows placed so far moved placing.src past their bytes.
      count = t->Flow(placing.src, (int)(end - placing.src), &startColumn, &indent, width, hangMode, lineEndHang, lengths);
      whole = t->flowMadeLastRow || count <= 0;
      if (count <= 0) break;
    }
    ok = PlaceLineRows(t, &placing, lengths, count, whole, cr, lf);
    if (!ok || whole) break;
  }
  if (opened) CloseAppendPage(t->store);
  return ok;
}

int FlowAppendLaidOutLine(CText* t, uint32_t firstRow, const char* bytes, const uint16_t* lengths, int count, int cr,
                          int lf) {
  LinePlacing placing;
  bool opened;
  if (count <= 0 || !BeginLinePlacing(t, &placing, firstRow, bytes, &opened)) return 0;
  int ok = PlaceLineRows(t, &placing, lengths, count, true, cr, lf);
  if (opened) CloseAppendPage(t->store);
  return ok;
}

// --- lines laid out away from the window's thread --------------------------------------

namespace {
template <typename T>
size_t ListLength(const T* list) {
  size_t n = 0;
  if (list) while (list[n]) ++n;
  return n;
}
// A zero-terminated list copied.
template <typename T>
T* CopyList(const T* list) {
  const size_t count = ListLength(list);
  T* copy = static_cast<T*>(TW_ALLOC(LMEM_FIXED, (count + 1) * sizeof(T)));
  if (copy) {
    if (count) memcpy(copy, list, count * sizeof(T));
    copy[count] = 0;
  }
  return copy;
}
template <typename T>
bool SameList(const T* a, const T* b) {
  size_t n = ListLength(a);
  return n == ListLength(b) && (n == 0 || !memcmp(a, b, n * sizeof(T)));
}
bool SameCharList(const FlowCharList& a, const FlowCharList& b) {
  return a.dbcsBytes == b.dbcsBytes && a.largestDbcs == b.largestDbcs && SameList(a.bytes, b.bytes);
}
}  // namespace

struct FlowSnapshot {
  CText text;                // its layout points at the copies below
  FlowRules rules;
  char* lists[3];
  uint16_t* indentChars;
  int32_t* columnBounds;
};

void FreeFlowSnapshot(FlowSnapshot* f) {
  if (!f) return;
  for (char* list : f->lists) TW_FREE(list);
  TW_FREE(f->indentChars);
  TW_FREE(f->columnBounds);
  TW_FREE(f);
}

FlowSnapshot* TakeFlowSnapshot(const CText* t) {
  const FlowRules& rules = RulesOf(t);
  if (rules.proportional || (rules.kinsoku && rules.noDiv) || t->widestRow != INT_MAX) return nullptr;
  FlowSnapshot* f = static_cast<FlowSnapshot*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FlowSnapshot)));
  if (!f) return nullptr;
  f->text = *t;
  f->text.instance = nullptr;
  f->text.store = nullptr;
  f->rules = rules;
  FlowCharList* lists[3] = {&f->rules.noBegin, &f->rules.noEnd, &f->rules.hanging};
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (!lists[i]->bytes) continue;
    f->lists[i] = CopyList(lists[i]->bytes);
    lists[i]->bytes = f->lists[i];
    ok = ok && f->lists[i];
  }
  TextLayout& l = f->text.layout;
  if (l.indentChars) {
    f->indentChars = CopyList(l.indentChars);
    l.indentChars = f->indentChars;
    ok = ok && f->indentChars;
  }
  if (l.columnBounds && l.columnBoundCount > 0) {
    f->columnBounds = static_cast<int32_t*>(TW_ALLOC(LMEM_FIXED, (size_t)l.columnBoundCount * sizeof(int32_t)));
    if (f->columnBounds) memcpy(f->columnBounds, l.columnBounds, (size_t)l.columnBoundCount * sizeof(int32_t));
    l.columnBounds = f->columnBounds;
    ok = ok && f->columnBounds;
  }
  l.flowRules = &f->rules;
  if (!ok) {
    FreeFlowSnapshot(f);
    return nullptr;
  }
  return f;
}

bool FlowSnapshotMatches(const FlowSnapshot* f, const CText* t) {
  const TextLayout& a = f->text.layout;
  const TextLayout& b = t->layout;
  const FlowRules& ra = f->rules;
  const FlowRules& rb = RulesOf(t);
  if (t->widestRow != INT_MAX || t->wrapMode != f->text.wrapMode || memcmp(t->byteClass, f->text.byteClass, 256)) return false;
  if (a.tabWidth != b.tabWidth || a.wrapColumn != b.wrapColumn || a.windowWrapColumn != b.windowWrapColumn ||
      a.wrapIndentMode != b.wrapIndentMode || a.indentSkipAlnum != b.indentSkipAlnum || a.columnMode != b.columnMode ||
      a.commaSeparator != b.commaSeparator || a.columnBoundCount != b.columnBoundCount || a.cellWidth != b.cellWidth ||
      a.charset != b.charset || a.doubleByteMode != b.doubleByteMode || a.cp932Mode != b.cp932Mode ||
      a.latinMode != b.latinMode || a.codePage != b.codePage)
    return false;
  if (!SameList(a.indentChars, b.indentChars)) return false;
  if (a.columnBoundCount > 0 && (!a.columnBounds) != (!b.columnBounds)) return false;
  if (a.columnBoundCount > 0 && a.columnBounds &&
      memcmp(a.columnBounds, b.columnBounds, (size_t)a.columnBoundCount * sizeof(int32_t)))
    return false;
  return ra.kinsoku == rb.kinsoku && ra.hangMode == rb.hangMode && ra.lineEndHang == rb.lineEndHang &&
         ra.wordWrap == rb.wordWrap && ra.hangWidth == rb.hangWidth && ra.noDiv == rb.noDiv &&
         ra.proportional == rb.proportional && ra.averageCharWidth == rb.averageCharWidth &&
         ra.combining == rb.combining && SameCharList(ra.noBegin, rb.noBegin) && SameCharList(ra.noEnd, rb.noEnd) &&
         SameCharList(ra.hanging, rb.hanging);
}

void FlowSnapshotText(const FlowSnapshot* f, CText* out) { *out = f->text; }

int FlowLineRows(CText* t, const char* bytes, int length, uint16_t* lengths, int capacity) {
  int width = FlowWidth(t), hangMode, lineEndHang;
  if (FitsOneRow(t, bytes, length, width)) {
    lengths[0] = (uint16_t)length;
    return 1;
  }
  FlowHangFlags(t, &hangMode, &lineEndHang);
  int startColumn = 0, indent = 0, count = 0, done = 0;
  for (;;) {
    if (capacity - count < FLOW_MAX_ROWS) return -1;
    int n = t->Flow(bytes + done, length - done, &startColumn, &indent, width, hangMode, lineEndHang, lengths + count);
    if (n <= 0) return -1;
    for (int k = 0; k < n; ++k) done += lengths[count + k];
    count += n;
    if (t->flowMadeLastRow) return count;
  }
}

int FlowAppendLaidOutRows(CText* t, const char* bytes, const uint16_t* rows, uint32_t count) {
  TextPageStore* s = t->store;
  if (!count) return 1;
  if (t->widestRow != INT_MAX || (int64_t)t->maxLastRow - s->lastRow < (int64_t)count || !s->appendPage) return -1;
  const uint32_t kept = s->lastEntry->flags & ROW_CHANGED;
  uint32_t row = s->lastRow + 1;
  if (!AppendLoadedRowEntries(t, (int)count)) return 0;
  const char* src = bytes;
  for (uint32_t k = 0; k < count; ++k, ++row) {
    const uint16_t r = rows[k];
    const uint32_t length = r & LAID_ROW_LENGTH;
    uint32_t flags = kept;
    if (r & LAID_ROW_LINE_END) flags |= ROW_LINE_END | (r & LAID_ROW_CR ? ROW_CR : 0) | (r & LAID_ROW_LF ? ROW_LF : 0);
    if (!PlaceAppendedRow(s, row, src, length, flags)) {
      DropLastRows(s, s->lastRow - row + 1);
      return 0;
    }
    src += length + (r & LAID_ROW_CR ? 1 : 0) + (r & LAID_ROW_LF ? 1 : 0);
  }
  return 1;
}
