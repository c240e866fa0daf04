/*
 * Reads a file block by block and cuts it into lines for the search, and encodes the search text
 * for the file's code page. AllocGrepBuffers comes first, then BeginGrepFile for each file, then
 * NextGrepLine until it returns 0. NextGrepLine refills the read buffer itself and copies each
 * line, or several joined lines when the search spans breaks, into the line buffer. Positions in
 * the state are offsets into the read buffer and change when its rest is moved to the front.
 */
#include "search/GrepLines.h"

#include <emmintrin.h>
#include <string.h>

#include "files/EncodingKinds.h"
#include "search/SearchCompile.h"
#include "search/SearchStrings.h"

int AllocGrepBuffers(GREP_STATE* st) {
  // Buffers of an earlier run go first, so the function can be called again after the sizes
  // changed.
  FreeGrepBuffers(st);
  // Eight blocks, and room for one more decoded piece (each byte may become an escape).
  st->readCapacity = 8 * st->sizes.block + 4 * GREP_RAW_BLOCK + 64;
  st->readBuffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)st->readCapacity));
  st->lineBuffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)st->sizes.lineBuffer + 16));
  if (!st->readBuffer || !st->lineBuffer) {
    FreeGrepBuffers(st);
    return 0;
  }
  return 1;
}

void FreeGrepBuffers(GREP_STATE* st) {
  if (st->readBuffer) st->readBuffer = static_cast<char*>(TW_FREE(st->readBuffer));
  if (st->lineBuffer) st->lineBuffer = static_cast<char*>(TW_FREE(st->lineBuffer));
  st->readCapacity = 0;
}

// Returns 0 only for a read error; the end of the file gives 1 with readEnded set. Data is
// appended at dataEnd, so unread bytes stay in place.
int ReadGrepBlock(GREP_STATE* st, int size) {
  int gathered = 0;
  while (!st->readEnded && gathered < size - 16) {
    // Stops early, without an error, when the largest possible decoded piece might not fit.
    if (st->dataEnd + 4 * GREP_RAW_BLOCK + 16 > st->readCapacity) break;
    int n = FileManReadBlock(st->reader, reinterpret_cast<unsigned char*>(st->readBuffer + st->dataEnd), GREP_RAW_BLOCK);
    if (n < 0) {
      st->readEnded = st->readFailed = 1;
      return 0;
    }
    if (n == 0) {
      st->readEnded = 1;
      break;
    }
    st->dataEnd += n;
    gathered += n;
  }
  return 1;
}

int BeginGrepFile(GREP_STATE* st) {
  st->readPosition = st->lineStart = st->dataEnd = 0;
  st->readEnded = st->readFailed = 0;
  st->lineNumber = 1;
  st->lineContinued = 0;
  st->joinedBreaks = 0;
  st->restartPosition = -1;
  st->lineLength = st->firstLineLength = 0;
  return ReadGrepBlock(st, st->sizes.block);
}

namespace {

// Offset of the first NUL, LF, CR or 0x1A in p[0..n), or n.
inline int SpecialByte(const char* p, int n) {
  const __m128i nul = _mm_setzero_si128(), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                sub = _mm_set1_epi8(0x1A);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, lf)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, sub)));
    int m = _mm_movemask_epi8(hit);
    // Each mask bit stands for one byte, so the lowest set bit is the first hit: mask 0x0008 gives
    // i + 3. The count is undefined for 0, hence the test.
    if (m) return i + __builtin_ctz((unsigned)m);
  }
  for (; i < n; i++) {
    char c = p[i];
    if (c == 0 || c == '\n' || c == '\r' || c == 0x1A) return i;
  }
  return n;
}

}  // namespace

// Example with searchBreaks 1 and the text "a", "b", "c" on three lines: the calls give "a\nb",
// "b\nc" and "c", so a match across any one break is found.
int NextGrepLine(GREP_STATE* st) {
  const int limit = st->sizes.lineLimit;
  // A window of joined lines is followed by the window from its second line on.
  int next = (st->restartPosition >= 0 && !st->lineContinued) ? st->restartPosition : st->readPosition;
  if (next >= st->dataEnd && !st->readEnded) ReadGrepBlock(st, st->sizes.block);
  if (next >= st->dataEnd) return 0;
  if (st->lineContinued) {
    // A cut line resumes a little before the cut, so that a match lying across it is still seen
    // whole.
    next -= GREP_LONG_LINE_OVERLAP;
    if (next < 0) next = 0;
    st->lineContinued = 0;
  }
  st->readPosition = next;
  st->restartPosition = -1;
  st->joinedBreaks = 0;
  // Near the end of the first block the unread rest moves to the front and more is read, so that a
  // line up to the limit is complete in the buffer. The offsets taken below must come after this.
  if (st->readPosition >= st->sizes.block - limit && !st->readEnded) {
    int rest = st->dataEnd - st->readPosition;
    memmove(st->readBuffer, st->readBuffer + st->readPosition, (size_t)rest);
    st->dataEnd = rest;
    st->readPosition = 0;
    if (!ReadGrepBlock(st, st->sizes.block)) return 0;
  }
  if (st->readPosition >= st->dataEnd) return 0;

  char* const data = st->readBuffer;
  char* const line = st->lineBuffer;
  int at = st->readPosition;
  const int end = st->dataEnd;
  int length = 0;
  st->lineStart = at;
  st->firstLineLength = -1;
  for (;;) {
    // A run of ordinary bytes at once, as far as the line limit allows.
    int room = limit - 1 - length;
    int span = end - at < room ? end - at : room;
    int run = SpecialByte(data + at, span);
    memcpy(line + length, data + at, (size_t)run);
    length += run;
    at += run;
    // One byte stays free for the terminator. The rest of the line comes with the next call.
    if (length >= limit - 1) {
      st->lineContinued = st->lineCut = 1;
      break;
    }
    if (at >= end) break;
    char c = data[at];
    if (c == 0) {
      // Changed in both buffers, so they agree and the line can be handled as a terminated string.
      data[at] = ' ';
      line[length++] = ' ';
      at++;
      continue;
    }
    if (c == 0x1A) {
      // An escape is four bytes and is copied whole or left for the next piece; a lone 0x1A is an
      // ordinary byte.
      int whole = (end - at >= 4 && IsEscapeSequence(data + at)) ? 4 : 1;
      if (length + whole > limit - 1) {
        st->lineContinued = st->lineCut = 1;
        break;
      }
      memcpy(line + length, data + at, (size_t)whole);
      length += whole;
      at += whole;
      continue;
    }
    // A line end: LF, CR LF, or a lone CR; a CR that is the last byte of the text is dropped.
    int breakBytes = 1;
    if (c == '\r') {
      if (at + 1 < end && data[at + 1] == '\n') breakBytes = 2;
      else if (at + 1 >= end) {
        at++;
        break;
      }
    }
    if (st->firstLineLength < 0) st->firstLineLength = length;
    // Enough lines are joined: the break is consumed but not copied, so the text ends without a
    // line feed.
    if (st->joinedBreaks >= st->searchBreaks) {
      at += breakBytes;
      break;
    }
    if (length >= limit - 3) {
      st->lineContinued = 1;
      break;
    }
    line[length++] = '\n';
    at += breakBytes;
    if (++st->joinedBreaks == 1) st->restartPosition = at;
  }
  if (st->firstLineLength < 0) st->firstLineLength = length;
  // A window that joined lines starts the next one at its second line; otherwise the
  // next line starts where this one ended.
  if (st->joinedBreaks == 0 || st->lineContinued) st->restartPosition = -1;
  st->readPosition = at;
  st->lineLength = length;
  line[length] = 0;
  return 1;
}

int PrepareSearchForCodePage(GREP_STATE* st, UINT codePage, uint8_t encoding) {
  UINT cp = codePage;
  if (!cp && encoding) {
    int doubleByte = 0;
    int charset = EncodingKindToCharset(encoding);
    if (charset >= 0) cp = CharsetToCodePage(charset, &doubleByte);
  }
  if (!cp) cp = 932;
  if (cp == st->fileCodePage) return 1;
  SEARCH_STATE* s = st->search;
  int units = 0;
  while (units < GREP_TEXT_UNITS - 1 && st->searchWide[units]) units++;
  // Encoded from the wide text each time, not from the previous result, so switching code pages
  // between files loses no characters.
  int n = EncodeInternalCp(cp, s->searchText, SEARCH_TEXT_MAX, st->searchWide, units, 1, nullptr);
  s->searchText[n] = 0;
  s->searchLength = (uint32_t)n;
  if (st->replace) {
    int r = 0;
    while (r < GREP_TEXT_UNITS - 1 && st->replaceWide[r]) r++;
    int m = EncodeInternalCp(cp, s->replaceText, SEARCH_TEXT_MAX, st->replaceWide, r, 1, nullptr);
    s->replaceText[m] = 0;
    s->replaceLength = (uint32_t)m;
  }
  // Folding and compiling work on the encoded bytes, so both must follow the new encoding.
  FoldSearchString(s);
  int compiled = CompileSearch(s, s->regex, s->fuzzy, cp, 0);
  if (compiled == 0) {
    ReportSearchError(s);
    return 0;
  }
  if (compiled == 2) {
    SearchMessageBox(s, LoadSearchString(IDS_SEARCH_INVALID_REGEX), nullptr, MB_OK | MB_ICONSTOP);
    return 0;
  }
  // Stored only after success; a failed attempt is not mistaken for a prepared search by the test
  // above.
  st->fileCodePage = cp;
  return 1;
}
