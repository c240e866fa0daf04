/*
 * Builds the text that replaces the match at the caret and hands it to the host as one edit.
 * ExpandReplaceText copies the match out of its rows, then writes literal text, parts of the match
 * and conversion results behind one another into the caller's buffer. When that is full,
 * ReplaceFound runs the whole expansion of an expression again in a buffer twice the size; other
 * failures end the replace. REPLACE_HAS_BREAK, gathered on the way, helps choose between a quick
 * edit inside the row and a grouped one. The caret, foundLength, foundOffset and the match records
 * must still describe the current match. BeginReplaceGroup and EndReplaceGroup form a pair around
 * a run of replaces.
 */
#include "search/SearchReplace.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "search/ConversionFilter.h"
#include "regex/RegexCalls.h"
#include "search/SearchCompile.h"
#include "search/SearchLoops.h"
#include "search/SearchMarks.h"
#include "search/SearchMatch.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

// Bytes of one character of internal text at p (an escape, a double-byte character, or one byte).
int CharAt(SEARCH_STATE* st, const char* p, const char* end) {
  // For p before end the result is held between 1 and the bytes left, so a loop stepping by it
  // moves on each time and stops at end even if the last character is cut short.
  int n = CharBytesAt(SearchDocument(st->host), p, end);
  if (n < 1) n = 1;
  if (n > end - p) n = (int)(end - p);
  return n;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One argument of a conversion: blanks skipped, then a quoted text or the text up to
// "," or ")"; a backslash takes the next printable character as it is. *p is left on
// the delimiter. 0 on a control character, an unended quote or an argument too long.
bool NextConversionArg(const char** p, const char* end, char* out, int size) {
  const char* s = *p;
  while (s < end && (*s == ' ' || *s == '\t')) s++;
  int n = 0;
  bool quoted = s < end && *s == '"';
  if (quoted) s++;
  for (;;) {
    if (s >= end) {
      if (quoted) return false;
      break;
    }
    unsigned char c = (unsigned char)*s;
    // Inside quotes, "," and ")" are plain text: "a,b)" in quotes is one argument of four bytes.
    if (quoted ? c == '"' : c == ',' || c == ')') break;
    if (c < 0x20) return false;
    // Before anything but printable ASCII the backslash is no escape and is copied itself.
    if (c == '\\' && s + 1 < end && (unsigned char)s[1] >= 0x20 && (unsigned char)s[1] <= '~') {
      s++;
      c = (unsigned char)*s;
    }
    // Keeps one byte free for the closing zero.
    if (n + 1 >= size) return false;
    out[n++] = (char)c;
    s++;
  }
  // Steps over the closing quote and the blanks after it, so that *p lands on the delimiter.
  // Blanks at the end of an unquoted text belong to the argument.
  if (quoted) {
    s++;
    while (s < end && (*s == ' ' || *s == '\t')) s++;
  }
  out[n] = 0;
  *p = s;
  return true;
}

void ShowConversionMissing(SEARCH_STATE* st, const char* what, const char* name) {
  char text[400];
  snprintf(text, sizeof text, "Convert module %s, %s = %s", what,
           strcmp(what, "not found") == 0 ? "Module name" : "Function name", name);
  SearchMessageBox(st, text, LoadSearchString(IDS_SEARCH_PROGRAM_CAPTION), MB_OK | MB_ICONERROR);
}

// Where a conversion's result may be kept across the replaces of one search run.
char* CachedParameter(SEARCH_STATE* st, int order) {
  // The order is the conversion's place within the replace text, so the same conversion finds its
  // slot again at the next match.
  return order < st->conversionCount && order < SEARCH_CONVERSION_SLOTS ? st->conversions[order] : nullptr;
}

void CacheParameter(SEARCH_STATE* st, int order, const char* parameter) {
  // Slots are filled strictly in order, without gaps: with one slot in use only order 1 is taken,
  // and order 2 is passed over.
  if (order != st->conversionCount || st->conversionCount >= SEARCH_CONVERSION_SLOTS) return;
  char* kept = static_cast<char*>(TW_ALLOC(LMEM_FIXED, SEARCH_CONVERSION_PARAM));
  if (!kept) return;
  CopyTextBounded(kept, parameter, SEARCH_CONVERSION_PARAM);
  st->conversions[st->conversionCount++] = kept;
}

// Both are negative because ExpandReplaceText returns them in place of a length, which can be 0.
enum Expanded { EXPAND_TOO_LONG = -1, EXPAND_FAILED = -2 };

struct Expansion {
  SEARCH_STATE* st;
  const char* match;
  int matchLength;
  // Moves forward as text is written, while end stays fixed one past the buffer.
  char* out;
  char* end;
  uint32_t flags;
  int conversions;   // conversions met so far (the order of the parameter cache)
};

// "\(" ... at *p (after the "\("): the part and its conversions. 1 done, EXPAND_TOO_LONG,
// EXPAND_FAILED (reported, or a malformed conversion).
int ExpandConversion(Expansion* x, const char** pp, const char* end) {
  const char* p = *pp;
  // Each further "(" wraps one more conversion around the same part. In "\((1,f),g)" the depth is
  // 2: part 1 goes through f in the first round, and that result goes through g in the second.
  int depth = 1;
  while (p < end && *p == '(') depth++, p++;
  while (p < end && *p == ' ') p++;
  if (p >= end || *p < '0' || *p > '9') return EXPAND_FAILED;
  int part = *p++ - '0';
  char* start = x->out;
  // The part is written straight into the output and each conversion then replaces it there.
  // x->out moves only when all of them are done.
  char* after = CopyTagPart(x->st, part, x->match, x->matchLength, x->out, x->end, &x->flags);
  if (!after) return EXPAND_TOO_LONG;
  for (int level = 0; level < depth; level++) {
    char function[65] = "", module[65] = "", parameter[SEARCH_CONVERSION_PARAM] = "";
    while (p < end && *p == ' ') p++;
    bool any = false;
    if (p < end && *p == ',') {
      p++;
      any = true;
      if (!NextConversionArg(&p, end, function, sizeof function)) return EXPAND_FAILED;
      if (p < end && *p == ',') {
        p++;
        if (!NextConversionArg(&p, end, module, sizeof module)) return EXPAND_FAILED;
        if (p < end && *p == ',') {
          p++;
          if (!NextConversionArg(&p, end, parameter, sizeof parameter)) return EXPAND_FAILED;
        }
      }
    }
    if (p >= end || *p != ')') return EXPAND_FAILED;
    p++;
    if (level + 1 < depth) {   // the next conversion's arguments follow
      while (p < end && *p == ' ') p++;
      if (p >= end || *p != ',') return EXPAND_FAILED;
    }
    // With no function named, as in "\(1)", the part goes in as it is and takes no place in the
    // cache order.
    if (!any || !function[0]) continue;
    int order = x->conversions++;
    char call[SEARCH_CONVERSION_PARAM];
    // A parameter written in the replace text goes before a kept one.
    const char* cached = parameter[0] ? nullptr : CachedParameter(x->st, order);
    // The call gets a writable copy, which may come back changed.
    CopyTextBounded(call, cached ? cached : parameter, sizeof call);
    int failed = 0;
    int r = CallConversion(x->st, module, function, call, start, &after, x->end, &failed);
    if (r < 0) return EXPAND_FAILED;
    if (r == 0) return EXPAND_TOO_LONG;
    if (failed) return EXPAND_FAILED;
    // When no parameter was written or kept, the buffer as the call left it is stored for the same
    // conversion at the next match.
    if (!parameter[0] && !cached) CacheParameter(x->st, order, call);
  }
  // Checked after the conversions, as they can bring in control bytes of their own. The 0x1A of an
  // escape counts as well, so such a part also rules out the quick edit.
  for (char* q = start; q < after; q++)
    if ((unsigned char)*q < 0x20) x->flags |= REPLACE_HAS_BREAK;
  x->out = after;
  *pp = p;
  return 1;
}

bool Put(Expansion* x, const char* bytes, int n) {
  // All or nothing, so a character is not cut at the end of the buffer.
  if (x->end - x->out < n) return false;
  memcpy(x->out, bytes, (size_t)n);
  x->out += n;
  return true;
}

}  // namespace

// The caller frees the result. *length can be less than foundLength when the rows run out or a
// page cannot be had.
char* CopyMatchText(SEARCH_STATE* st, uint32_t* length) {
  TextPageStore* s = SearchDocument(st->host)->store;
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, st->foundLength + 1));
  *length = 0;
  if (!text) return nullptr;
  uint32_t row = st->caret.row, column = st->caret.column, n = 0;
  while (n < st->foundLength && row <= s->lastRow) {
    if (!EnsureLinePage(s, row)) break;
    uint32_t len = RowLength(&s->rows[row]);
    if (row == s->lastRow) len = len >= 5 ? len - 5 : 0;   // "[EOF]" is no text
    const char* bytes = RowBytes(s, row);
    if (column < len) {
      uint32_t take = len - column < st->foundLength - n ? len - column : st->foundLength - n;
      memcpy(text + n, bytes + column, take);
      n += take;
    }
    // One byte for a line end, as foundLength counts it. Five bytes from column 8 of a 10-byte row
    // that ends a line are 2 bytes, the line end and 2 bytes of the next row.
    if (n < st->foundLength && (s->rows[row].flags & ROW_LINE_END)) text[n++] = '\n';
    row++;
    column = 0;
  }
  text[n] = 0;
  *length = n;
  return text;
}

// Returns the new end of the output. An absent or empty part gives out back unchanged; null means
// only that the room does not suffice.
char* CopyTagPart(SEARCH_STATE* st, int part, const char* match, int matchLength, char* out, char* end,
                  uint32_t* flags) {
  int begin = 0, stop = matchLength;
  REGEX_LIBRARY* lib = &st->library;
  // Parts come from the library's tags or, for a pattern with part separators, from the places
  // where the parts end.
  if (!st->usesPartSeparator) {
    if (part > 0) {
      if (!IsRegexLibraryBound(lib) || !lib->JreGetTagPosition) return out;
      int length = 0;
      int position = lib->JreGetTagPosition(&st->record, '0' + part, &length);
      if (position < 0 || length <= 0) return out;
      // A fuzzy search ran on converted text, so the tag is first mapped back to the real text.
      // What then lies before the match is cut off: with foundOffset 20, position 18 and length 5
      // become 20 and 3.
      if (st->fuzzy && lib->Fuzzy_FindArea2RealArea) {
        position = lib->Fuzzy_FindArea2RealArea(&st->fuzzyRecord, position, &length);
        if (position < st->foundOffset) {
          length -= st->foundOffset - position;
          position = st->foundOffset;
        }
      }
      // From the searched text to the match's own offsets: foundOffset 20 and a tag at 23 of
      // length 4 give 3 to 7.
      begin = position - st->foundOffset;
      stop = begin + length;
    }
  } else {
    UINT cp = SearchCodePage(st->host) ? SearchCodePage(st->host) : 932;
    // A part begins where the one before it ends, so part 2 runs from the end numbered 2 to the
    // end numbered 3, and part 0 begins at 0.
    begin = part == 0 ? 0 : TagPartEnd(lib, cp, st->caseSensitive, st->pattern, part, match, matchLength);
    stop = TagPartEnd(lib, cp, st->caseSensitive, st->pattern, part + 1, match, matchLength);
    if (begin < 0 || stop < 0) return out;
  }
  // A tag can reach outside the match; only what lies within the copied text may be read.
  if (begin < 0) begin = 0;
  if (stop > matchLength) stop = matchLength;
  if (stop <= begin) return out;
  const char* mend = match + matchLength;
  // A part never begins or ends between the two escapes of a surrogate pair.
  if (begin >= 4 && IsEscapeSurrogatePair(match + begin - 4, mend)) begin -= 4;
  if (stop >= 4 && IsEscapeSurrogatePair(match + stop - 4, mend)) stop += 4;
  int n = stop - begin;
  if (end - out < n) return nullptr;
  memcpy(out, match + begin, (size_t)n);
  for (int i = 0; i < n; i++)
    if ((unsigned char)out[i] < 0x20) *flags |= REPLACE_HAS_BREAK;
  return out + n;
}

// Answers 1 when the call was made, 0 when the room does not suffice and -1 when a missing module
// or function has been reported. The answer is also 1 when the conversion gave no text; *failed
// tells that case apart.
int CallConversion(SEARCH_STATE* st, const char* module, const char* function, char* parameter, char* text,
                   char** textEnd, char* limit, int* failed) {
  *failed = 0;
  WCHAR path[MAX_PATH];
  const SearchSettings& set = st->host->settings;
  if (!ResolveConversionModule(module, set.programFolder, set.filterFolder, path, MAX_PATH)) {
    ShowConversionMissing(st, "not found", module);
    return -1;
  }
  // Counted from the start of the part, because the result takes the part's place.
  int room = (int)(limit - text);
  // The function reads the text while it writes its result, so the two need separate buffers, and
  // the text stays whole unless the call succeeds.
  char* result = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)room + 1));
  // A failed allocation answers like a result that is too long.
  if (!result) return 0;
  int written = 0;
  int r = RunConversion(SearchFrame(st->host), path, function, parameter, text, (int)(*textEnd - text), result, room,
                        &written);
  int answer = 1;
  if (r == CONVERSION_NO_MODULE) {
    ShowConversionMissing(st, "not found", module);
    answer = -1;
  } else if (r == CONVERSION_NO_FUNCTION) {
    ShowConversionMissing(st, "function not found", function);
    answer = -1;
  } else if (r == CONVERSION_TOO_LONG) {
    answer = 0;
  } else if (r == CONVERSION_NO_TEXT) {
    *failed = 1;
  } else {
    memcpy(text, result, (size_t)written);
    *textEnd = text + written;
  }
  TW_FREE(result);
  return answer;
}

int ExpandReplaceText(SEARCH_STATE* st, char* out, int outSize, uint32_t* flags) {
  *flags = 0;
  const char* p = st->replaceText;
  const char* end = p + st->replaceLength;
  // Outside expressions a backslash has no meaning and the text is copied byte for byte.
  if (!st->regex) {
    if ((int)st->replaceLength > outSize) return EXPAND_TOO_LONG;
    memcpy(out, p, st->replaceLength);
    // Stepping by characters keeps the later bytes of a character from being read as line breaks.
    for (const char* q = p; q < end; q += CharAt(st, q, end))
      if (*q == '\r' || *q == '\n') *flags |= REPLACE_HAS_BREAK;
    return (int)st->replaceLength;
  }
  uint32_t matchLength = 0;
  char* match = CopyMatchText(st, &matchLength);
  if (!match) return EXPAND_TOO_LONG;
  Expansion x = {st, match, (int)matchLength, out, out + outSize, 0, 0};
  int status = 1;
  while (p < end && status == 1) {
    if (*p != '\\') {
      int n = CharAt(st, p, end);
      if (*p == '\t' || *p == '\r' || *p == '\n') x.flags |= REPLACE_HAS_BREAK;
      if (!Put(&x, p, n)) status = EXPAND_TOO_LONG;
      p += n;
      continue;
    }
    // -
    if (++p >= end) break;   // a backslash at the end ends the text
    char c = *p;
    char byte;
    if (c >= '0' && c <= '9') {
      // "\0" gives the whole match, or the first part when the pattern uses separators.
      char* after = CopyTagPart(st, c - '0', match, (int)matchLength, x.out, x.end, &x.flags);
      if (!after) status = EXPAND_TOO_LONG;
      else x.out = after;
      p++;
      continue;
    }
    if (c == '(') {
      p++;
      status = ExpandConversion(&x, &p, end);
      continue;
    }
    if (c == 'x') {
      // Takes at most two hex digits: "\x4a1" gives "J" followed by "1", and "\x" with no digit
      // gives a zero byte.
      int value = 0, digits = 0;
      p++;
      while (digits < 2 && p < end && HexValue(*p) >= 0) value = value * 16 + HexValue(*p++), digits++;
      byte = (char)value;
      if ((unsigned char)byte < 0x20) x.flags |= REPLACE_HAS_BREAK;
      if (!Put(&x, &byte, 1)) status = EXPAND_TOO_LONG;
      continue;
    }
    switch (c) {
      case 'a': byte = 7; break;
      case 'b': byte = 8; break;
      case 'e': byte = 27; break;
      case 'f': byte = 12; break;
      case 'n': byte = '\n'; x.flags |= REPLACE_HAS_BREAK; break;
      case 'r': byte = '\r'; break;
      case 't': byte = '\t'; x.flags |= REPLACE_HAS_BREAK; break;
      case 'v': byte = 11; break;
      // Any other character stands for itself, so a doubled backslash gives one. It is copied
      // whole, which keeps a double-byte character together, and continue skips the one-byte write
      // below.
      default: {
        int n = CharAt(st, p, end);
        if (!Put(&x, p, n)) status = EXPAND_TOO_LONG;
        p += n;
        continue;
      }
    }
    if (c == 'r') x.flags |= REPLACE_HAS_BREAK;
    if (!Put(&x, &byte, 1)) status = EXPAND_TOO_LONG;
    p++;
  }
  // The loop ends through status or break and never returns, so the copy is freed on each path.
  TW_FREE(match);
  *flags = x.flags;
  return status == 1 ? (int)(x.out - out) : status;
}

int ReplaceFound(SEARCH_STATE* st, int forward) {
  SearchHost* h = st->host;
  CText* t = SearchDocument(h);
  char stackBuffer[REPLACE_BUFFER_BYTES];
  char* buffer = stackBuffer;
  int size = REPLACE_BUFFER_BYTES;
  uint32_t flags = 0;
  int length = ExpandReplaceText(st, buffer, size, &flags);
  // Only an expression is tried again, and each try repeats the expansion from the start,
  // conversions included.
  for (int doubling = 0; length == EXPAND_TOO_LONG && st->regex && doubling < REPLACE_DOUBLINGS; doubling++) {
    if (buffer != stackBuffer) TW_FREE(buffer);
    size *= 2;
    buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)size));
    if (!buffer) {
      // Back to the stack buffer, so that the test below does not free a null pointer.
      buffer = stackBuffer;
      size = REPLACE_BUFFER_BYTES;
      length = EXPAND_TOO_LONG;
      break;
    }
    length = ExpandReplaceText(st, buffer, size, &flags);
  }
  if (length < 0) {
    if (buffer != stackBuffer) TW_FREE(buffer);
    SearchPutCaret(st, 0, 0, 0, 0);
    // EXPAND_FAILED shows no message at this point; a missing module or function was reported when
    // it was met.
    if (length == EXPAND_TOO_LONG)
      SearchMessageBox(st, LoadSearchString(IDS_SEARCH_REPLACE_TOO_LONG), LoadSearchString(IDS_SEARCH_PROGRAM_CAPTION),
                       MB_OK | MB_ICONERROR);
    return 0;
  }

  if (h->syncMacro) h->syncMacro(h);
  SearchSelection selection;
  if (SearchGetSelection(st, &selection)) SearchCancelSelection(st, 1);

  const uint32_t row = st->caret.row, column = st->caret.column;
  uint32_t rowLength = row <= t->store->lastRow ? RowLength(&t->store->rows[row]) : 0;
  if (row == t->store->lastRow) rowLength = rowLength >= 5 ? rowLength - 5 : 0;
  const bool expression = st->regex || st->fuzzy;
  // The quick way skips the undo group and the update of the range marks, so it is kept for a
  // short match within a line whose new text brings no break.
  const bool fast = !(flags & REPLACE_HAS_BREAK) && st->lineCount == 0 && st->foundLength < 250 &&
                    !st->crossesLineEnd && !st->replaceHasBreak && !h->settings.layoutSwitch &&
                    (!expression || column + st->foundLength <= rowLength);
  SearchEdit edit = {};
  edit.row = row;
  edit.column = column;
  edit.length = st->foundLength;
  edit.text = buffer;
  edit.textLength = (uint32_t)length;
  // The row test is repeated because fast demands it only of expressions; a plain match can be
  // fast and still run past its row.
  edit.flags = (fast && column + st->foundLength <= rowLength ? SEARCH_EDIT_IN_ROW : 0) |
               (forward ? 0 : SEARCH_EDIT_BACKWARD);
  // Compared with the row count after the edit to tell how many rows came or went.
  const uint32_t lastBefore = t->store->lastRow;
  st->rangeCopy = st->range;
  if (!fast && h->beginUndoGroup) h->beginUndoGroup(h);
  int done = h->replaceText ? h->replaceText(h, &edit) : 0;
  if (!fast && h->endUndoGroup) h->endUndoGroup(h);
  // The edit points into this buffer, so it can go only after the host has returned.
  if (buffer != stackBuffer) TW_FREE(buffer);
  if (!done) {
    SearchPutCaret(st, 0, 0, 0, 0);
    return 0;
  }
  // Rows the edit added or took away move the range's end with them.
  if (st->range.active && row <= st->range.lastRow) {
    // Signed 64-bit arithmetic lets the sum drop below zero without wrapping. A range ending at
    // row 100 ends at 103 when the document grows from last row 500 to 503, and it never ends
    // before the edited row.
    int64_t last = (int64_t)st->range.lastRow + (int64_t)t->store->lastRow - (int64_t)lastBefore;
    SearchRange moved = st->range;
    moved.lastRow = last < (int64_t)row ? row : (uint32_t)last;
    if (!fast) UpdateSearchRangeMarks(st, &moved, 1);
    else st->range = moved;
  }
  st->lastReplaceLength = (uint32_t)length;
  if (forward) {
    // Going forward, the search resumes behind the new text and so does not find matches inside
    // it.
    st->caret.row = edit.endRow;
    st->caret.column = edit.endColumn;
    // A pattern that can match nothing must not match nothing where it just ended.
    if (expression && (st->compiledCanBeEmpty || st->foundLength == 0))
      SearchStepRight(st, &st->caret.row, &st->caret.column);
  } else {
    // Going backward, the caret stays at the start of the replaced text.
    st->caret.row = row;
    st->caret.column = column;
  }
  if (fast && !st->replaceAllRunning && h->settings.horzScrollFollows && h->measureRow) h->measureRow(h, row);
  SearchPutCaret(st, 0, 0, 0, st->replaceAllRunning ? 0 : 1);
  return 1;
}

// --- undo grouping ------------------------------------------------------------------------

void BeginReplaceGroup(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  bool linkNext = h->shared.options && h->shared.options->linkNext;
  // With no macro running the group is always opened, and it is recorded unless linkNext is set.
  // Under a macro it is opened only when linkNext is set.
  if (!MacroRunsAnywhere(st)) {
    if (h->beginUndoGroup) h->beginUndoGroup(h);
    if (!linkNext) SearchRecord(st, SEARCH_RECORD_REPLACE_GROUP, 0);
  } else if (linkNext && h->beginUndoGroup) {
    h->beginUndoGroup(h);
  }
}

void EndReplaceGroup(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  bool linkNext = h->shared.options && h->shared.options->linkNext;
  // Asks the same questions as BeginReplaceGroup, so the macro state and linkNext must not change
  // in between, or an opened group would stay open or one be closed that was not opened.
  if (!MacroRunsAnywhere(st)) {
    if (h->endUndoGroup) h->endUndoGroup(h);
    if (!linkNext) SearchRecord(st, SEARCH_RECORD_REPLACE_GROUP, 1);
  } else if (linkNext && h->endUndoGroup) {
    h->endUndoGroup(h);
  }
}
