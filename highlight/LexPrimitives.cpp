/*
 * Keeps the stack of open regions and gives the language passes their scanners, list matchers, end
 * patterns and line copies. A region slot owns its end text; ClearRegionStack leaves those buffers
 * for PushRegion to reuse, and FreeRegionStack gives them back. Both list matchers call ListHead
 * first, so directives act before entries are compared. Results of BuildEndPattern and
 * CopyLineForMatch go back through FreeEndPattern and FreeLineForMatch. Several scanners step over
 * double-byte characters whole, because a trail byte can equal an ASCII character such as the
 * backslash.
 */
#include "highlight/LexPrimitives.h"

#include <string.h>
#include "highlight/ColorView.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"

// --- region stack -----------------------------------------------------------------------------------

void InitRegionStack(REGION_STACK* stack, ColorView* owner) {
  // PushRegion relies on this zeroing to see that a slot has no buffer yet. Pointers are dropped
  // unfreed, so a used stack needs FreeRegionStack first.
  memset(stack, 0, sizeof *stack);
  stack->owner = owner;
  stack->depth = 0;
  stack->slotsInUse = 0;
  for (int i = 0; i < REGION_DEPTH; i++) {
    stack->startRows[i] = -1;
    stack->endRows[i] = 0;
  }
}

void ClearRegionStack(REGION_STACK* stack) {
  stack->depth = 0;
  for (int i = 0; i < REGION_DEPTH; i++) {
    stack->startRows[i] = -1;
    stack->endRows[i] = 0;
  }
}

void FreeRegionStack(REGION_STACK* stack) {
  // Runs to slotsInUse, the highest depth reached, and not to depth: after a clear, slots above
  // the current depth can still own a buffer.
  for (int i = 0; i < stack->slotsInUse && i < REGION_DEPTH; i++) {
    REGION_ENTRY* e = &stack->entries[i];
    if (e->endText) e->endText = static_cast<char*>(TW_FREE(e->endText));
    e->capacity = 0;
  }
  ClearRegionStack(stack);
  stack->slotsInUse = 0;
}

static uint32_t RowAfterLine(ColorView* view, uint32_t row) {
  if (!view || !view->text) return row + 1;
  uint32_t r = row;
  NextLineStartRow(view->text, &r);
  return r;
}

// endText is copied, but endExpression and definition are kept as bare pointers that nothing here
// frees, so they must outlive the entry.
void PushRegion(REGION_STACK* stack, uint32_t row, const char* endText, int32_t length, int32_t kind,
                uint8_t escape, int32_t continues, int32_t parts, int32_t colorClass,
                JRE2_RECORD* endExpression, int32_t doubleByte, int32_t nesting, const uint8_t* definition) {
  if (stack->depth >= REGION_DEPTH) return;
  int level = stack->depth;
  if (length < 0) length = 0;
  REGION_ENTRY* e = &stack->entries[level];
  stack->startRows[level] = (int32_t)RowAfterLine(stack->owner, row);
  // A buffer that is large enough is kept. An end text of 3 bytes allocates 20 and records
  // capacity 4, so a later text of up to 3 bytes needs no allocation.
  if (!e->endText || e->capacity == 0 || e->capacity < length + 1) {
    if (e->endText) TW_FREE(e->endText);
    e->endText = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)length + 17));
    e->capacity = e->endText ? length + 1 : 0;
  }
  if (level + 1 > stack->slotsInUse) stack->slotsInUse = level + 1;
  if (e->endText) {
    if (endText && length) memcpy(e->endText, endText, (size_t)length);
    e->endText[endText ? length : 0] = 0;
  }
  // After a failed allocation the region is still pushed, with a null endText and length 0.
  e->length = e->endText && endText ? length : 0;
  e->kind = kind;
  e->escape = escape;
  e->continues = continues;
  e->parts = parts;
  e->colorClass = colorClass;
  e->endExpression = endExpression;
  e->doubleByte = doubleByte;
  e->nesting = nesting;
  e->definition = definition;
  stack->depth++;
}

void PopRegion(REGION_STACK* stack) {
  if (stack->depth == 0) return;
  // The bottom slot keeps its buffer for the next push; deeper slots free theirs, and capacity 0
  // makes PushRegion allocate again.
  if (stack->depth > 1) {
    REGION_ENTRY* e = &stack->entries[stack->depth - 1];
    if (e->endText) e->endText = static_cast<char*>(TW_FREE(e->endText));
    e->capacity = 0;
  }
  stack->depth--;
}

void SetRegionEndRows(REGION_STACK* stack, uint32_t row) {
  int32_t r = (int32_t)RowAfterLine(stack->owner, row);
  for (int i = 0; i < stack->depth; i++) stack->endRows[i] = r;
}

// --- scanners ----------------------------------------------------------------------------------------

int SkipBlanks(const char** p, const char* end) {
  const char* q = *p;
  while (q < end) {
    unsigned char c = (unsigned char)*q;
    if (c == ' ' || c == '\t') q++;
    else if (c == 0x81 && q + 1 < end && (unsigned char)q[1] == 0x40) q += 2;
    else break;
  }
  int moved = q != *p;
  *p = q;
  return moved;
}

// '$' ends the identifier even if the byte table accepts it. IsNonIdentAt follows the same rule,
// so both agree on where a word stops.
int SkipIdentifier(CText* text, const char** p, const char* end) {
  const char* q = *p;
  while (q < end && *q != '$' && IsIdentCharByte(text, (unsigned char)*q)) q++;
  int moved = q != *p;
  *p = q;
  return moved;
}

int IsNonIdentAt(CText* text, const char* p, const char* begin, const char* end) {
  return p < begin || p >= end || !IsIdentCharByte(text, (unsigned char)*p) || *p == '$';
}

static int IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// p is the last byte of the candidate, and the scan runs backwards. Decimal digits without a
// letter before them are tried first, then hex digits after "0x". In "0x1F" the first try finds no
// digit at F; the second passes F and 1, meets "0x" and returns 1. "a12" fails both.
int EndsWithNumber(CText* text, const char* p, const char* begin) {
  if (p < begin) return 0;
  const char* q = p;
  int n = 0;
  while (q >= begin && *q >= '0' && *q <= '9') {
    q--;
    n++;
  }
  if (n && (q < begin || !IsAsciiLetterByte(text, (unsigned char)*q))) return 1;
  q = p;
  n = 0;
  while (q >= begin && IsHexDigit(*q)) {
    q--;
    n++;
  }
  if (n && q > begin && *q == 'x' && q[-1] == '0' &&
      (q - 1 == begin || !IsIdentCharByte(text, (unsigned char)q[-2])))
    return 1;
  return 0;
}

int PrecedesRegex(CText* text, const char* p, const char* begin) {
  if (p < begin) return 0;
  if (strchr("|&=~,(;", *p) && *p) return 1;
  static const struct {
    const char* word;
    int length;
  } words[] = {{"if", 2},    {"elsif", 5}, {"unless", 6}, {"when", 4}, {"while", 5},
               {"until", 5}, {"print", 5}, {"and", 3},    {"or", 2},   {"not", 3}};
  for (const auto& w : words) {
    if (w.word[w.length - 1] != *p) continue;
    const char* start = p - (w.length - 1);
    if (start < begin) continue;
    if (memcmp(start, w.word, (size_t)w.length) != 0) continue;
    // The byte before the word decides. At the end of "elsif" the entry "if" fails because s
    // precedes it, and the entry "elsif" then matches.
    if (start == begin || IsNonIdentAt(text, start - 1, begin, p)) return 1;
  }
  return 0;
}

const char* SkipQuotedString(const char* p, const char* end, char quote, CText* text, int* closed) {
  return SkipQuotedBody(p + 1, end, quote, text, closed);
}

const char* SkipQuotedBody(const char* p, const char* end, char quote, CText* text, int* closed) {
  const char* q = p;
  while (q < end) {
    unsigned char c = (unsigned char)*q;
    // A backslash takes the whole next character with it, so an escaped quote does not close the
    // string. As the last byte it is passed like any other.
    if (c == '\\' && q + 1 < end) {
      q++;
      if (IsLeadByte(text, (unsigned char)*q) && q + 1 < end) q++;
      q++;
      continue;
    }
    if (c == (unsigned char)quote) {
      if (closed) *closed = 1;
      return q + 1;
    }
    q += (IsLeadByte(text, c) && q + 1 < end) ? 2 : 1;
  }
  if (closed) *closed = 0;
  return end;
}

const char* FindText(CText* text, const char* p, const char* end, const char* word) {
  size_t n = strlen(word);
  while (p < end) {
    if ((size_t)(end - p) >= n && memcmp(p, word, n) == 0) return p;
    p += (IsLeadByte(text, (unsigned char)*p) && p + 1 < end) ? 2 : 1;
  }
  return nullptr;
}

// The byte at p is not tested, so p may stand on an opening delimiter equal to c. A result of end
// means not found, or found as the last byte.
const char* SkipToChar(const char* p, const char* end, char c) {
  for (const char* q = p + 1; q < end; q++)
    if (*q == c) return q + 1;
  return end;
}

static int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// ASCII case is ignored, and a word boundary is required only after the word; the byte before p is
// left to the caller. "END " matches "end", "ending" does not.
int MatchWordAt(CText* text, const char* p, const char* end, const char* word, int length) {
  if (end - p < length) return 0;
  for (int i = 0; i < length; i++)
    if (LowerAscii((unsigned char)p[i]) != LowerAscii((unsigned char)word[i])) return 0;
  const char* after = p + length;
  return after >= end || (unsigned char)*after <= 0x20 || !IsIdentCharByte(text, (unsigned char)*after);
}

void CloseBracketOf(char* c) {
  switch (*c) {
    case '(': *c = ')'; break;
    case '[': *c = ']'; break;
    case '{': *c = '}'; break;
    case '<': *c = '>'; break;
    default: break;
  }
}

// --- preprocessor lists ------------------------------------------------------------------------------

// Reads the directive entries at the head of a list; returns the first symbol entry.
static const char* ReadDirectives(const char* list, int* all, DefinedMatch* out) {
  *all = 0;
  const char* e = list;
  while (e && *e == '/') {
    size_t n = strlen(e);
    if (n == 5 && _strnicmp(e, "//all", 5) == 0) *all = 1;
    else if (n >= 8 && _strnicmp(e, "//color:", 8) == 0) {
      int v = 0;
      // The limit on v is tested before each digit, so a long number cannot overflow it.
      // "//color:3" gives v = 3 and cls 22; a number above 12 leaves cls unchanged.
      for (const char* d = e + 8; *d >= '0' && *d <= '9' && v < 1000; d++) v = v * 10 + (*d - '0');
      static const uint8_t classes[13] = {0, 4, 7, 22, 23, 29, 30, 31, 32, 5, 8, 33, 34};
      if (v <= 12) out->cls = classes[v];
    }
    e += n + 1;
  }
  return e;
}

// Clears out and reads the list's directives: 2 for "//all" (the whole text matches),
// -1 for no list, else 0 with *first the first symbol entry.
static int ListHead(const char* list, const char* p, const char* end, DefinedMatch* out, const char** first) {
  out->cls = 0;
  out->length = 0;
  if (!list) return -1;
  int all;
  *first = ReadDirectives(list, &all, out);
  if (!all) return 0;
  out->length = (int)(end - p);
  return 2;
}

// The whole identifier is compared, case included: "WIN" does not match an entry "WIN32". For a
// result of 1, length leaves out the blanks skipped before the identifier.
int MatchDefinedSymbol(CText* text, const char* p, const char* end, const char* list, DefinedMatch* out) {
  const char* e;
  int head = ListHead(list, p, end, out, &e);
  if (head) return head < 0 ? 0 : head;
  while (p < end && (unsigned char)*p <= 0x20) p++;
  const char* q = p;
  while (q < end && IsIdentCharByte(text, (unsigned char)*q)) q++;
  int n = (int)(q - p);
  if (n == 0) return 0;
  for (; *e; e += strlen(e) + 1)
    if ((int)strlen(e) == n && memcmp(e, p, (size_t)n) == 0) {
      out->length = n;
      return 1;
    }
  return 0;
}

// Drops spaces, tabs and comments, and returns the source length up to the last byte copied. "A &&
// B // x" gives "A&&B" and 6, so trailing blanks and comments are not counted.
int CompactExpression(const char* p, const char* end, char* buffer, char* bufferEnd) {
  char* out = buffer;
  const char* lastCopied = nullptr;
  const char* q = p;
  while (q < end && out < bufferEnd - 1) {
    if (q[0] == '/' && q + 1 < end && q[1] == '/') break;
    if (q[0] == '/' && q + 1 < end && q[1] == '*') {
      const char* c = q + 2;
      while (c + 1 < end && !(c[0] == '*' && c[1] == '/')) c++;
      if (c + 1 >= end) break;
      q = c + 2;
      continue;
    }
    if (*q == ' ' || *q == '\t') {
      q++;
      continue;
    }
    *out++ = *q;
    lastCopied = q;
    q++;
  }
  if (out < bufferEnd) *out = 0;
  return lastCopied ? (int)(lastCopied + 1 - p) : 0;
}

int MatchIfExpression(const char* p, const char* end, const char* list, DefinedMatch* out) {
  const char* e;
  int head = ListHead(list, p, end, out, &e);
  if (head) return head < 0 ? 0 : head;
  char compact[256], entry[256];
  int consumed = CompactExpression(p, end, compact, compact + 255);
  size_t n = strlen(compact);
  if (n == 0) return 0;
  for (; *e; e += strlen(e) + 1) {
    size_t m = strlen(e);
    // Compaction never lengthens an entry, so one shorter than the compacted text cannot equal it.
    if (m < n) continue;
    CompactExpression(e, e + m, entry, entry + 255);
    if (strcmp(entry, compact) == 0) {
      out->length = consumed;
      return 1;
    }
  }
  return 0;
}

// --- end patterns ------------------------------------------------------------------------------------

namespace {

// Put accepts 248 bytes, which leaves room for the closing zero. Once full, overflow stays set,
// and BuildEndPattern then returns null instead of a cut pattern.
struct PatternOut {
  char* buffer;
  int used = 0;
  bool overflow = false;
  void Put(char c) {
    if (used >= END_PATTERN_BYTES - 2) {
      overflow = true;
      return;
    }
    buffer[used++] = c;
  }
};

}  // namespace

char* BuildEndPattern(ColorView* view, JRE2_RECORD* beginMatch, const char* beginExpression, int partFlag,
                      const char* templ, int templateLength, int escapeFlag, const char* matchedText) {
  char* buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, END_PATTERN_BYTES));
  if (!buffer) return nullptr;
  PatternOut out{buffer};
  CText* text = view ? view->text : nullptr;
  REGEX_LIBRARY* lib = view ? view->regex : nullptr;
  bool tagEntry = lib && IsRegexLibraryBound(lib) && lib->JreGetTagPosition;
  int groupCount = -1;
  UINT codePage = text ? text->layout.codePage : 932;
  for (int i = 0; i < templateLength && !out.overflow;) {
    unsigned char c = (unsigned char)templ[i];
    if (text && IsLeadByte(text, c) && i + 1 < templateLength && (unsigned char)templ[i + 1] >= 0x20) {
      out.Put(templ[i]);
      out.Put(templ[i + 1]);
      i += 2;
      continue;
    }
    if (c != '\\' || i + 1 >= templateLength || templ[i + 1] < '0' || templ[i + 1] > '9') {
      out.Put(templ[i]);
      i++;
      continue;
    }
    int n = templ[i + 1] - '0';
    i += 2;
    int start = -1, end = -1;
    // Without partFlag, \1 to \9 are groups looked up through the library, if it offers that, and
    // \0 is the whole match. Otherwise the reference names a piece of the begin expression, \0
    // being the first. start stays negative when nothing was found.
    if (!partFlag && n != 0 && tagEntry) {
      int length = 0;
      start = lib->JreGetTagPosition(beginMatch, '0' + n, &length);
      end = start + length;
    } else if (beginMatch && n == 0 && !partFlag) {
      start = (int)beginMatch->matchPosition;
      end = start + (int)beginMatch->matchLength;
    } else if (beginMatch && beginExpression) {
      // The n-th piece of the begin expression, whose pieces are separated by "\f".
      const char* found = matchedText + beginMatch->matchPosition;
      int foundLength = (int)beginMatch->matchLength;
      int s = n == 0 ? 0 : TagPartEnd(lib, codePage, 1, beginExpression, n, found, foundLength);
      int e = TagPartEnd(lib, codePage, 1, beginExpression, n + 1, found, foundLength);
      if (s >= 0 && e >= s && e <= foundLength) {
        start = (int)beginMatch->matchPosition + s;
        end = (int)beginMatch->matchPosition + e;
      }
    }
    if (start < 0) {
      if (!partFlag && tagEntry) {
        if (groupCount < 0) {
          groupCount = 0;
          int length;
          while (groupCount < 9 && lib->JreGetTagPosition(beginMatch, '0' + groupCount + 1, &length) >= 0)
            groupCount++;
        }
        // A number beyond the begin match's groups is shifted down by their count: with two
        // groups, \3 becomes \1, a reference within the end pattern itself.
        if (n - groupCount >= 0) {
          out.Put('\\');
          out.Put((char)('0' + (n - groupCount)));
        }
      }
      continue;
    }
    for (int k = start; k < end && !out.overflow;) {
      unsigned char b = (unsigned char)matchedText[k];
      if (text && IsLeadByte(text, b) && k + 1 < end) {
        out.Put(matchedText[k]);
        out.Put(matchedText[k + 1]);
        k += 2;
        continue;
      }
      // Escaping makes the matched text literal in the new expression: "a.b" becomes "a\.b".
      // Double-byte pairs skip this, as their second byte may equal one of these characters.
      if (escapeFlag && strchr("[()^$.*+?|\\{", b) && b) out.Put('\\');
      out.Put((char)b);
      k++;
    }
  }
  if (out.overflow) {
    TW_FREE(buffer);
    return nullptr;
  }
  buffer[out.used] = 0;
  return buffer;
}

void FreeEndPattern(char* buffer) {
  if (buffer) TW_FREE(buffer);
}

// --- line copies ---------------------------------------------------------------------------------------

static uint32_t LastRowOfLine(CText* text, uint32_t row) {
  // A logical line can span several rows. The document's last row ends the walk even without
  // ROW_LINE_END.
  uint32_t last = text->store->lastRow;
  while (row < last && !(text->rows[row].flags & ROW_LINE_END)) row++;
  return row;
}

static char* CopyOne(const char* text, int32_t length, int* heap) {
  char* b;
  // Line feed and zero add 2 bytes, so 8190 is the longest text put in a scratch buffer. heap
  // records the choice, because FreeLineForMatch returns the two kinds through different calls.
  if (length + 1 < 8192) {
    b = AcquireScratchBuffer();
    *heap = 0;
  } else {
    b = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)length + 2));
    *heap = 1;
  }
  if (!b) return nullptr;
  memcpy(b, text, (size_t)length);
  b[length] = '\n';
  b[length + 1] = 0;
  return b;
}

void CopyLineForMatch(LINE_MATCH_COPY* copy, ColorView* view, uint32_t firstRow, int wantExact, int wantLower,
                      const char* text, int32_t length) {
  memset(copy, 0, sizeof *copy);
  CText* t = view->text;
  uint32_t last = t->store->lastRow;
  // Only a line that reaches the last row, with a length covering at least that row, loses 5
  // bytes, the length of "[EOF]". A length of 12 becomes 7, and 3 becomes 0.
  if (LastRowOfLine(t, firstRow) >= last && length >= (int32_t)RowLength(&t->rows[last])) {
    length -= 5;
    if (length < 0) length = 0;
  }
  copy->length = length;
  if (wantExact) copy->exact = CopyOne(text, length, &copy->exactHeap);
  if (wantLower) {
    copy->lower = CopyOne(text, length, &copy->lowerHeap);
    // Lowering works in place on the same length, so an offset found in one copy also fits the
    // other.
    if (copy->lower) LowerAsciiDbcs(copy->lower, length);
  }
}

void FreeLineForMatch(LINE_MATCH_COPY* copy) {
  char** buffers[2] = {&copy->exact, &copy->lower};
  int heaps[2] = {copy->exactHeap, copy->lowerHeap};
  for (int i = 0; i < 2; i++) {
    // A null pointer means the copy was not requested or its allocation failed, so there is
    // nothing to return.
    if (!*buffers[i]) continue;
    if (heaps[i]) *buffers[i] = static_cast<char*>(TW_FREE(*buffers[i]));
    else ReleaseScratchBuffer(buffers[i]);
  }
}
