/*
 * Decides whether and where a search string matches, in raw bytes, in one flat string or in the
 * document's rows. MatchSearchInText prepares and compiles the search first, then takes either the
 * expression call, which leaves its result in state->record, or the byte search, which tries again
 * one byte on when a hit starts inside a character or fails the whole-word rule. The wide form
 * converts its text, runs that same function on a copy and converts the offsets back. The document
 * functions work on row and column, where columns count bytes, rows are read through RowText and
 * the end of a logical line counts as one byte more. FinishFoundLength and the caret forms need
 * state->caret and state->foundLength to be set beforehand.
 */
#include "search/SearchMatch.h"

#include "highlight/GenericPasses.h"

#include <emmintrin.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "search/SearchCompile.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/TextStore.h"

// --- plain byte search -------------------------------------------------------------------

int FindBytesForward(const char* buffer, int length, const char* pattern, int patternLength) {
  if (patternLength <= 0 || patternLength > length) return -1;
  // A single byte has to leave here, because patternLength - 2 below would wrap to a huge size_t.
  if (patternLength == 1) {
    const void* p = memchr(buffer, pattern[0], (size_t)length);
    return p ? (int)(static_cast<const char*>(p) - buffer) : -1;
  }
  const int lastStart = length - patternLength;
  const __m128i first = _mm_set1_epi8(pattern[0]);
  const __m128i last = _mm_set1_epi8(pattern[patternLength - 1]);
  const char* rest = pattern + 1;
  const size_t restLength = (size_t)patternLength - 2;
  int i = 0;
  // Sixteen starts at a time: a start stays a candidate when both its first and its
  // last byte agree with the pattern's.
  for (; i + 15 <= lastStart; i += 16) {
    // The second load ends at i + patternLength + 14, which the loop condition keeps within the
    // buffer. With length 20 and a pattern of 3, lastStart is 17: the block at 0 reads bytes 0 to
    // 15 and 2 to 17, and starts 16 and 17 are left to the loop below.
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i + patternLength - 1));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)));
    while (mask) {
      // The lowest set bit is the leftmost candidate, so the first one confirmed is the first
      // occurrence. For a two-byte pattern restLength is 0, memcmp gives 0 and the candidate
      // itself is the match.
      int bit = __builtin_ctz(mask);
      if (memcmp(buffer + i + bit + 1, rest, restLength) == 0) return i + bit;
      mask &= mask - 1;
    }
  }
  // Takes the last starts, fewer than sixteen, and does the whole work when the buffer has no full
  // block.
  for (; i <= lastStart; i++)
    if (buffer[i] == pattern[0] && buffer[i + patternLength - 1] == pattern[patternLength - 1] &&
        memcmp(buffer + i + 1, rest, restLength) == 0)
      return i;
  return -1;
}

int FindBytesBackward(const char* buffer, int length, const char* pattern, int patternLength) {
  if (patternLength <= 0 || patternLength > length) return -1;
  // Going down from the last possible start makes overlapping occurrences come out differently
  // from the forward search: "aa" in "aaa" is found at 1 here and at 0 there.
  for (int i = length - patternLength; i >= 0; i--)
    if (buffer[i] == pattern[0] && memcmp(buffer + i, pattern, (size_t)patternLength) == 0) return i;
  return -1;
}

static inline int Lead932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void LowerAsciiDbcsEsc(char* text, int length) {
  // The step depends on what is met (one, two or three bytes), so each branch moves i itself.
  for (int i = 0; i < length;) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\\') {
      // A backslash at the end or before a NUL ends the folding; bytes behind that NUL keep their
      // case.
      if (i + 1 >= length || text[i + 1] == 0) return;
      // The escaped character is left whole: a trail byte after it could be a capital.
      unsigned char n = (unsigned char)text[i + 1];
      // For a backslash followed by 0x83 0x41 the step is 3, so the trail byte 0x41, which looks
      // like "A", is passed over.
      i += (Lead932(n) && i + 2 < length) ? 3 : 2;
      continue;
    }
    // A lead byte with nothing after it falls through; it is no capital and moves i by one.
    if (Lead932(c) && i + 1 < length) {
      i += 2;
      continue;
    }
    if (c >= 'A' && c <= 'Z') text[i] = (char)(c + 32);
    i++;
  }
}

// --- the expression ----------------------------------------------------------------------

int MatchExpression(SEARCH_STATE* state, JRE2_RECORD* record, FUZZY_RECORD* fuzzy, const char* text, int length,
                    int useFuzzy) {
  // Only a fuzzy search hands the whole-word rule to the expression call. For a plain expression
  // the flags stay 0 and MatchSearchInText tests the match afterwards with IsWholeWordInText.
  uint32_t wordFlags = 0;
  if (useFuzzy && state->wholeWord) {
    wordFlags = JRE_WORD_WHOLE;
    if (state->host->settings.numWord) wordFlags |= JRE_WORD_NUMWORD;
    if (state->host->settings.strictWord) wordFlags |= JRE_WORD_STRICT;
  }
  // This is the overload that takes the library, not a call of this function by itself.
  return MatchExpression(&state->library, record, fuzzy, text, length, useFuzzy, wordFlags);
}

// --- positions in the document -------------------------------------------------------------

static const char* RowText(CText* t, uint32_t row, uint32_t* length) {
  TextPageStore* s = t->store;
  // A row past the end, or one whose page cannot be had, reads as empty text of length 0, so the
  // callers' column tests cover it.
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  *length = RowLength(&s->rows[row]);
  if (row == s->lastRow) *length = *length >= 5 ? *length - 5 : 0;   // "[EOF]" is no text
  return RowBytes(s, row);
}

int SearchByteAt(SEARCH_STATE* state, uint32_t row, uint32_t column) {
  CText* t = SearchDocument(state->host);
  uint32_t last = t->store->lastRow;
  for (;;) {
    if (row > last) return -1;
    uint32_t len;
    const char* p = RowText(t, row, &len);
    if (column < len) return (unsigned char)p[column];
    // In a row that ends a logical line, a column at or past its length reads as the line end. In
    // other rows the excess carries over: column 12 of a 10-byte row is byte 2 of the next.
    if (t->store->rows[row].flags & ROW_LINE_END) return row >= last ? -1 : '\n';
    column -= len;
    row++;
  }
}

// 1 when column lands inside a character of the row.
static int InsideCharOf(CText* t, const char* p, uint32_t len, uint32_t column) {
  // The start of a row and the position behind its last byte are both character boundaries.
  if (column == 0 || column >= len) return 0;
  const char* end = p + len;
  // Inside an escape: its 0x1A lies one to three bytes back.
  for (uint32_t back = 1; back <= 3 && back <= column; back++)
    if ((unsigned char)p[column - back] == 0x1A && EscapeAt(p + column - back, end)) return 1;
  // A byte that cannot lead a pair ends a character (an escape's last byte is a control
  // byte): from the last one before the column the lead-capable bytes pair up, and an
  // odd count leaves the column inside a pair.
  uint32_t k = column;
  while (k > 0 && IsLeadByte(t, (unsigned char)p[k - 1])) k--;
  // With 0x83 as a lead byte, take the bytes 83 83 41. For column 1 the walk back counts one
  // lead-capable byte, so the column is inside the pair; for column 2 it counts two, so a new
  // character starts there.
  return ((column - k) & 1) != 0;
}

int SearchInsideChar(SEARCH_STATE* state, uint32_t row, uint32_t column) {
  CText* t = SearchDocument(state->host);
  uint32_t len;
  const char* p = RowText(t, row, &len);
  if (column >= len) return 0;
  // A 0x1A that begins no valid escape is no place to start either.
  if ((unsigned char)p[column] == 0x1A && !EscapeAt(p + column, p + len)) return 1;
  // Without double-byte text or noted escapes, lead bytes are not paired up; only a valid escape
  // begun up to three bytes back can hold the column.
  if (!t->layout.doubleByteMode && !t->escapesPresent) {
    for (int back = 1; back <= 3 && (uint32_t)back <= column; back++)
      if (EscapeAt(p + column - back, p + len)) return 1;
    return 0;
  }
  return InsideCharOf(t, p, len, column);
}

static inline int IsWordByte(int b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
}
static inline int IsDigitByte(int b) { return b >= '0' && b <= '9'; }

// The neighbour rejects the match: a letter or "_" always, a digit when digits count as
// word characters or the match's own end is a digit.
static int NeighbourRejects(int neighbour, int own, int numWord) {
  // Callers pass -1 for a missing neighbour and for one that lies inside a character, so neither
  // can reject.
  if (neighbour < 0) return 0;
  if ((neighbour >= 'a' && neighbour <= 'z') || (neighbour >= 'A' && neighbour <= 'Z') || neighbour == '_') return 1;
  // "abc" followed by "1" passes while numWord is 0, but "12" followed by "3" is rejected either
  // way. Bytes from 0x80 up do not reject.
  return IsDigitByte(neighbour) && (numWord || IsDigitByte(own));
}

int IsWholeWordAt(SEARCH_STATE* state, uint32_t row, uint32_t column, uint32_t length) {
  CText* t = SearchDocument(state->host);
  const int strict = state->host->settings.strictWord;
  const int numWord = state->host->settings.numWord;
  // An empty match has no bytes of its own to test; only the strict rule goes on to look at its
  // neighbours.
  if (!strict && length == 0) return 1;
  RowEntry* rows = t->store->rows;
  int first = length ? SearchByteAt(state, row, column) : -1;

  // Without strict, an end is tested only if its own byte is a word byte: "+x" found in "a+x" is
  // not rejected for the "a", because "+" needs no boundary.
  if (strict || IsWordByte(first)) {
    int before = -1;
    if (column > 0) {
      if (!SearchInsideChar(state, row, column - 1)) before = SearchByteAt(state, row, column - 1);
    } else if (row > 0 && !(rows[row - 1].flags & ROW_LINE_END)) {
      uint32_t plen = RowLength(&rows[row - 1]);
      if (plen && !SearchInsideChar(state, row - 1, plen - 1)) before = SearchByteAt(state, row - 1, plen - 1);
    }
    if (NeighbourRejects(before, first, numWord)) return 0;
  }

  // Stays -1 when the last byte is the trail of a character, so a trail byte such as 0x41 is not
  // taken for a letter.
  int lastByte = -1;
  if (length) {
    uint32_t r = row, c = column;
    // The match may run over several rows, so its last byte is found by walking length - 1 bytes
    // from the start instead of adding to the column.
    AdvanceBytePosition(t, &r, &c, length - 1);
    uint32_t len;
    RowText(t, r, &len);
    if (c >= len) return 1;   // the match's last byte is a line end
    if (!SearchInsideChar(state, r, c)) lastByte = SearchByteAt(state, r, c);
  }
  if (strict || IsWordByte(lastByte)) {
    uint32_t r = row, c = column;
    AdvanceBytePosition(t, &r, &c, length);
    int after = SearchByteAt(state, r, c);
    if (after == '\n' || after < 0) return 1;   // a line end or "[EOF]" is no neighbour
    if (NeighbourRejects(after, lastByte, numWord)) return 0;
  }
  return 1;
}

int IsWholeWordAtCaret(SEARCH_STATE* state) {
  return IsWholeWordAt(state, state->caret.row, state->caret.column, state->foundLength);
}

// --- one string --------------------------------------------------------------------------

// Whole word on a flat text: the text's ends end the neighbour search; a neighbour inside
// a double-byte character counts as a blank; the search text's first and last bytes stand
// for the match's in the digit tests.
int IsWholeWordInText(SEARCH_STATE* state, const char* text, int textLength, int position, int length) {
  CText* t = SearchDocument(state->host);
  const int strict = state->host->settings.strictWord;
  const int numWord = state->host->settings.numWord;
  if (!strict && length == 0) return 1;
  int first = state->searchLength ? (unsigned char)state->searchText[0] : -1;
  // The index is that of the match's last byte, held within the search text: with a search text of
  // 3 bytes, a match of 5 bytes reads byte 2 and a match of 2 bytes reads byte 1.
  int lastOwn = state->searchLength && length > 0 ? (unsigned char)state->searchText[length - 1 < (int)state->searchLength
                                                                                           ? length - 1
                                                                                           : state->searchLength - 1]
                                                  : -1;
  // Whether an end is tested at all depends on the bytes really matched; the search text's bytes
  // only serve the digit comparison in NeighbourRejects.
  int matchFirst = length ? (unsigned char)text[position] : -1;
  int matchLast = length ? (unsigned char)text[position + length - 1] : -1;
  if (strict || IsWordByte(matchFirst)) {
    int before = -1;
    if (position > 0 && !IsInsideMultiByte(t, text, position - 1)) before = (unsigned char)text[position - 1];
    if (NeighbourRejects(before, first, numWord)) return 0;
  }
  // Unless strict is on, a last byte that is the trail of a character does not call for the test,
  // even if it looks like a letter. A match of one byte is judged as it stands.
  if (strict || (IsWordByte(matchLast) && !(length > 1 && IsInsideMultiByte(t, text, position + length - 1)))) {
    int after = position + length < textLength ? (unsigned char)text[position + length] : -1;
    if (NeighbourRejects(after, lastOwn, numWord)) return 0;
  }
  return 1;
}

int MatchSearchInText(SEARCH_STATE* state, char* text, int start, int* position, int* length) {
  // The order matters: the options steer the folding of the search string, and the compile has to
  // see the folded string.
  LoadSearchOptions(state);
  FoldSearchString(state);
  int compiled = CompileSearch(state, state->regex, state->fuzzy, SearchCodePage(state->host), 0);
  if (compiled == 0) {
    ReportSearchError(state);
    return 1;
  }
  if (compiled == 2) {
    SearchMessageBox(state, LoadSearchString(IDS_SEARCH_INVALID_REGEX), nullptr, MB_OK | MB_ICONSTOP);
    return 0;
  }
  CText* t = SearchDocument(state->host);
  int textLength = (int)strlen(text);
  // A start equal to the length is allowed, so an expression can still match nothing at the end of
  // the text.
  if (start < 0 || start > textLength) return 0;
  FoldSearchText(state, text, textLength);
  if (state->regex || state->fuzzy || state->linesPattern) {
    // The record carries the start in and the match position and length out.
    state->record.start = (uint32_t)start;
    if (!MatchExpression(state, &state->record, &state->fuzzyRecord, text, -1, state->fuzzy)) return 0;
    int p = (int)state->record.matchPosition, n = (int)state->record.matchLength;
    if (IsInsideMultiByte(t, text, p)) return 0;
    // A fuzzy match has already had the whole-word rule through the flags MatchExpression passes.
    if (state->wholeWord && !state->fuzzy && !IsWholeWordInText(state, text, textLength, p, n)) return 0;
    if (position) *position = p;
    if (length) *length = n;
    return 1;
  }
  if (state->searchLength == 0) return 0;
  for (int from = start; from <= textLength;) {
    int hit = FindBytesForward(text + from, textLength - from, state->searchText, (int)state->searchLength);
    if (hit < 0) return 0;
    int p = from + hit;
    if (!IsInsideMultiByte(t, text, p) &&
        (!state->wholeWord || IsWholeWordInText(state, text, textLength, p, (int)state->searchLength))) {
      if (position) *position = p;
      if (length) *length = (int)state->searchLength;
      return 1;
    }
    // Moving on by one byte, not by the length of the hit, still tries an occurrence that overlaps
    // the rejected one. When from reaches textLength the byte search answers -1 and the loop ends.
    from = p + 1;
  }
  return 0;
}

int MatchSearchInWideText(SEARCH_STATE* state, const WCHAR* text, int start, int* position, int* length) {
  int units = (int)wcslen(text);
  if (start < 0 || start > units) return 0;
  // A code page of 0 is replaced by 932, and the same value must serve the encoding and the
  // decoding for the offsets to agree.
  UINT cp = SearchCodePage(state->host) ? SearchCodePage(state->host) : 932;
  char local[4000];
  // Four bytes for each code unit, the size of one escape, plus the closing zero. 999 units need
  // 3997 bytes and fit the local array; 1000 need 4001 and go to the heap.
  int needed = units * 4 + 1;
  char* buffer = needed <= (int)sizeof local ? local : static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)needed));
  if (!buffer) return 0;
  int bytes = EncodeInternalCp(cp, buffer, needed - 1, text, units, 1, nullptr);
  buffer[bytes] = 0;
  int startBytes = 0;
  if (start) {
    // The prefix again, on its own, gives the internal start offset.
    char* prefix = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(start * 4 + 1)));
    if (!prefix) {
      if (buffer != local) TW_FREE(buffer);
      return 0;
    }
    startBytes = EncodeInternalCp(cp, prefix, start * 4, text, start, 1, nullptr);
    TW_FREE(prefix);
  }
  // Folding writes into the text: keep the original bytes for the conversion back.
  char* folded = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)bytes + 1));
  if (!folded) {
    if (buffer != local) TW_FREE(buffer);
    return 0;
  }
  memcpy(folded, buffer, (size_t)bytes + 1);
  // The zeros matter: after a compile failure MatchSearchInText answers 1 without setting these,
  // and the caller then gets position 0 and length 0.
  int p = 0, n = 0;
  int found = MatchSearchInText(state, folded, startBytes, &p, &n);
  TW_FREE(folded);
  if (found) {
    WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(bytes + 1) * 2));
    if (wide) {
      // The decoded text itself is not used, only its size, so the second call can write over the
      // first. Both read the unfolded buffer, at offsets found in the folded copy.
      int pu = DecodeInternalCp(cp, wide, buffer, p, nullptr) / 2;   // bytes of UTF-16
      int nu = DecodeInternalCp(cp, wide, buffer + p, n, nullptr) / 2;
      if (position) *position = pu;
      if (length) *length = nu;
      TW_FREE(wide);
    } else {
      // Without the scratch buffer the offsets cannot be converted, so the hit is given up.
      found = 0;
    }
  }
  if (buffer != local) TW_FREE(buffer);
  return found;
}

// --- the additional rule ------------------------------------------------------------------

uint32_t SearchRuleWord(const SEARCH_STATE* state) {
  // Six target bits land in bits 16 to 21, below the two flags: targets 5 with mode 0 and the rule
  // on give 0xC50000.
  uint32_t w = (state->ruleTargets & 0x3F) << 16;
  if (state->ruleMode == 0) w |= 0x400000;
  if (state->ruleOn) w |= 0x800000;
  return w;
}

static int ClassRejects(int cls, uint32_t ruleWord) {
  uint32_t targets = (ruleWord >> 16) & 0x3F;
  uint32_t have = RuleTargetsOfClass(cls);
  // In "only" mode a class is rejected when it shares no target bit, otherwise when it shares one.
  // With targets 0x01, a class that has just 0x02 is rejected in the first case and accepted in
  // the second.
  return (ruleWord & 0x400000) ? (have & targets) == 0 : (have & targets) != 0;
}

// Any run of the line overlapping [begin, end) (or holding begin for an empty match)
// rejects: the colouring engine's own judgement of a line.
static int LineRejects(const COLOR_LINE* line, int32_t begin, int32_t end, uint32_t ruleWord) {
  return CheckAdditionalRuleInLine(line, begin, end - begin, ruleWord);
}

int CheckAdditionalRule(SEARCH_STATE* state, uint32_t row, uint32_t column, uint32_t length, uint32_t ruleWord,
                        const COLOR_LINE* runs) {
  ColorView* view = SearchColours(state->host);
  if (!view || !(ruleWord & 0x800000)) return 0;
  CText* t = SearchDocument(state->host);
  RowEntry* rows = t->store->rows;
  uint32_t last = t->store->lastRow;
  uint32_t first = row;
  // Colour runs are counted from the start of the logical line, so the column is turned into an
  // offset there: column 5 in the third row, after two rows of 80 bytes, becomes 165.
  LineStartRow(t, &first);
  int32_t offset = (int32_t)column;
  for (uint32_t r = first; r < row; r++) offset += (int32_t)RowLength(&rows[r]);
  if (runs) return LineRejects(runs, offset, offset + (int32_t)length, ruleWord);

  SettingsRecord* s = view->settings;
  // The view's own settings are switched off for the length of the loop, so every way out of it
  // has to reach the restore below; use break there, not return.
  uint8_t saved[5] = {0, 0, 0, 0, 0};
  if (s) {
    saved[0] = s->fields.config.HilightMode;
    saved[1] = s->fields.config.more.ColorNum;
    saved[2] = s->fields.config.more.ColorUrl;
    saved[3] = s->fields.config.more.ColorEmail;
    saved[4] = s->fields.config.more.ColorFN;
    s->fields.config.HilightMode = 0;
    s->fields.config.more.ColorNum = s->fields.config.more.ColorUrl = 0;
    s->fields.config.more.ColorEmail = s->fields.config.more.ColorFN = 0;
  }
  COLOR_LINE line;
  InitColorLine(&line);
  int rejects = 0;
  uint32_t rest = length;
  for (;;) {
    ComputeColorRuns(view, first, &line, nullptr, COLOR_MODE_LISTS);
    uint32_t end = first;
    while (end < last && !(rows[end].flags & ROW_LINE_END)) end++;
    // No such mark made while the settings were switched off stays behind on the line's rows.
    for (uint32_t r = first; r <= end; r++) rows[r].flags &= ~ROW_NOTHING_TO_COLOR;
    int32_t lineLength = line.length;
    // May lie past the line when the match goes on into the next one; the part judged here is cut
    // at the line's length.
    int32_t stop = offset + (int32_t)rest;
    if (LineRejects(&line, offset, stop < lineLength ? stop : lineLength, ruleWord)) {
      rejects = 1;
      break;
    }
    if (stop < lineLength || end >= last) break;
    // The match reaches the line end: the class that runs on past it is judged too.
    if (ClassRejects(ColorClassAtLineEnd(view, end, &line), ruleWord)) {
      rejects = 1;
      break;
    }
    // The 1 is the line end. In a line of 10 with offset 7 and 8 bytes to go, 3 bytes and the line
    // end are used, and the remaining 4 are judged from offset 0 of the next line.
    uint32_t used = (uint32_t)(lineLength - offset) + 1;
    if (rest <= used) break;
    rest -= used;
    first = end + 1;
    offset = 0;
  }
  FreeColorLine(&line);
  if (s) {
    s->fields.config.HilightMode = saved[0];
    s->fields.config.more.ColorNum = saved[1];
    s->fields.config.more.ColorUrl = saved[2];
    s->fields.config.more.ColorEmail = saved[3];
    s->fields.config.more.ColorFN = saved[4];
  }
  // Colours worked out under the changed settings must not be reused now that the old ones are
  // back.
  InvalidateColorCache(t);
  return rejects;
}

// --- combining marks and the found length ---------------------------------------------------

static int CombiningAt(SEARCH_STATE* state, uint32_t row, uint32_t column) {
  SearchHost* h = state->host;
  // The host may supply no test for combining marks, and then none are ever reported.
  if (!h->combiningLength) return 0;
  uint32_t len;
  const char* p = RowText(SearchDocument(h), row, &len);
  if (column >= len) return 0;
  return h->combiningLength(h, p, (int)column, (int)len);
}

// Looks at two places, the first byte of the match and the byte behind its last. Only the second
// is told in *tail, so the answer can be 1 with *tail at 0.
int CombiningAtMatch(SEARCH_STATE* state, uint32_t row, uint32_t column, uint32_t length, int* tail) {
  if (tail) *tail = 0;
  int atStart = CombiningAt(state, row, column);
  uint32_t r = row, c = column;
  AdvanceBytePosition(SearchDocument(state->host), &r, &c, length);
  int after = CombiningAt(state, r, c);
  if (tail) *tail = after;
  return atStart > 0 || after > 0;
}

int CombiningAtFound(SEARCH_STATE* state, int* tail) {
  return CombiningAtMatch(state, state->caret.row, state->caret.column, state->foundLength, tail);
}

int FinishFoundLength(SEARCH_STATE* state) {
  CText* t = SearchDocument(state->host);
  state->combiningFlag = 0;
  // Keeps the length as matched, before foundLength may be widened below.
  state->patternLength = state->foundLength;
  uint32_t r = state->caret.row, c = state->caret.column;
  // Has to come before the advance, while r and c still name the start of the match.
  state->crossesLineEnd = (uint8_t)(state->foundLength && WalkCrossesLineEnd(t, r, c, state->foundLength) ? 1 : 0);
  AdvanceBytePosition(t, &r, &c, state->foundLength);
  int into = EscapeStartInRow(t, r, (int)c);
  // An end 2 bytes into an escape adds 2; an end 5 bytes into a pair adds 3, up to byte 8. With 0
  // the end already lies in front of an escape and nothing is added.
  if (into > 0) state->foundLength += (uint32_t)((into < 4 ? 4 : 8) - into);
  return into;
}
