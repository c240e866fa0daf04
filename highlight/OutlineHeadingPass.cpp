// Each definition gives at most one candidate for a line; the earliest (then the
// longest) wins. Definitions of the kind "Highlight" read the colours the other passes
// gave the line, which is why the outline builder asks for them when such definitions
// exist.
#include "highlight/OutlineHeading.h"

#include <string.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// The record is a plain byte buffer, so the value is copied out with memcpy, which works at an odd
// address where a cast pointer might not.
inline uint16_t U16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
inline uint32_t U32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// Highlight bits of a "Highlight" definition and the classes they stand for.
struct ClassBit {
  uint32_t bit;
  int cls;
};
// These rows are compared with the class of the whole line, those of kRunClasses with the class of
// a single run. The bits of both tables come from the same flag word, so a new row needs a bit
// that neither table uses.
const ClassBit kLineClasses[] = {{1u << 0, CLASS_LINE_HIGHLIGHT1}, {1u << 7, CLASS_LINE_HIGHLIGHT2},
                                 {1u << 11, CLASS_LINE_HIGHLIGHT3}, {1u << 12, CLASS_LINE_HIGHLIGHT4}};
const ClassBit kRunClasses[] = {{1u << 2, CLASS_ESPECIALLY1}, {1u << 8, CLASS_ESPECIALLY2},
                                {1u << 13, CLASS_ESPECIALLY3}, {1u << 14, CLASS_ESPECIALLY4}};
constexpr uint32_t kFoundRunBit = 1u << 23;

bool ClassSelected(const ClassBit* table, int n, uint32_t bits, int cls) {
  for (int i = 0; i < n; i++)
    if ((bits & table[i].bit) && table[i].cls == cls) return true;
  return false;
}

const char* DefinitionText(const uint8_t* d) { return reinterpret_cast<const char*>(d + TREE_TEXT1); }
int DefinitionTextLength(const uint8_t* d) { return U16(d + TREE_LEN1); }
// The title follows the first text and its one terminating byte: with a first text of 5 bytes it
// starts at TREE_TEXT1 + 6.
const char* TitleTemplate(const uint8_t* d) { return DefinitionText(d) + DefinitionTextLength(d) + 1; }
int TitleLength(const uint8_t* d) { return U16(d + TREE_LEN2); }

// What one definition is tried on: the examined part of the line and its copies.
struct Examined {
  ColorView* view;
  CText* t;
  const char* text;     // from the column skip on
  // Unlike text, exact and lower still point at the start of the line, so readers add base to
  // them. Forgetting it shifts every position by the skipped columns.
  const char* exact;
  const char* lower;
  int32_t length;
  int32_t base;         // bytes skipped before text
  COLOR_LINE* line;
};

// Returns the byte count of one blank, or 0, which stops the caller's loop. The pair 81 40 is the
// full-width space of Shift-JIS; it is taken as a whole so that the scan does not stop between its
// two bytes.
int BlankBytesAt(const char* p, const char* end) {
  if (p < end && (*p == ' ' || *p == '\t')) return 1;
  if (p + 1 < end && (unsigned char)p[0] == 0x81 && (unsigned char)p[1] == 0x40) return 2;
  return 0;
}

int32_t SkipLeadingBlanks(const Examined& x, uint32_t options) {
  if (options & OUTLINE_KEEP_BLANKS) return 0;
  int32_t at = 0;
  while (int n = BlankBytesAt(x.text + at, x.text + x.length)) at += n;
  return at;
}

// The stored index counts from 1, so index 1 is treePatterns[0] and 0 means no expression. Callers
// must take null as "no match", since it also stands for a definition that was not compiled or an
// index beyond the count.
JRE2_RECORD* CompiledExpression(ColorView* view, const uint8_t* d) {
  uint32_t options = U32(d + TREE_FLAGS2);
  uint32_t index = U32(d + TREE_PATTERN);
  SettingsRecord* r = view->settings;
  if (!(options & OUTLINE_COMPILED) || index == 0 || !r->treePatterns || (int32_t)index > r->treePatternCount)
    return nullptr;
  return reinterpret_cast<JRE2_RECORD*>(&r->treePatterns[index - 1]);
}

// The candidate of one definition: 1 with [*position, *position + *length) relative to
// x.text; 2 for a whole-line heading that ends the search.
int EvaluateDefinition(const Examined& x, const uint8_t* d, int32_t* position, int32_t* length) {
  int kind = (int16_t)U16(d + TREE_KIND);
  uint32_t bits = U32(d + TREE_FLAGS);
  uint32_t options = U32(d + TREE_FLAGS2);
  const char* word = DefinitionText(d);
  int wordLength = DefinitionTextLength(d);
  COLOR_LINE* line = x.line;
  switch (kind) {
    case OUTLINE_KIND_HIGHLIGHT: {
      // A match by line class returns 2, and the driver then stops looking. Position and length
      // stay 0 because the heading is the whole line and not a part of it.
      if (ClassSelected(kLineClasses, 4, bits, (int)line->lineClass) &&
          OverlapsLiveRun(d, line->runs, line->count, x.base, x.length)) {
        *position = 0;
        *length = 0;
        return 2;
      }
      // The first run that fits is the candidate, as runs are walked from left to right. The loop
      // reads runs[i + 1] for the end of a run, so the array must hold one entry past the last
      // run.
      for (int i = 0; i < line->count; i++) {
        const COLOR_RUN& run = line->runs[i];
        int cls = (int)(run.attribute & CLASS_MASK);
        if (!ClassSelected(kRunClasses, 4, bits, cls) && !((bits & kFoundRunBit) && (run.attribute & RUN_FOUND)))
          continue;
        // Run offsets count from the line start and the result counts from x.text, so the run is
        // shifted and then clipped. With base 4, a run of bytes 2 to 10 becomes -2 to 6 and gives
        // position 0, length 6.
        int32_t s = run.start - x.base, e = line->runs[i + 1].start - x.base;
        if (e <= 0 || s >= x.length) continue;
        if (s < 0) s = 0;
        if (e > x.length) e = x.length;
        *position = s;
        *length = e - s;
        return 1;
      }
      return 0;
    }
    case OUTLINE_KIND_STRING: {
      bool caseSensitive = (options & OUTLINE_CASE) != 0;
      bool whole = (options & OUTLINE_WHOLE_WORD) != 0;
      if (options & OUTLINE_REGEX) {
        JRE2_RECORD* record = CompiledExpression(x.view, d);
        const char* copy = caseSensitive ? x.exact : x.lower;
        if (!record || !copy) return 0;
        MatchWalk walk{x.view, record, copy + x.base, x.length};
        walk.wholeWord = whole;
        int32_t pos = 0, s, e;
        if (!walk.Next(&pos, &s, &e)) return 0;
        // Three bits name a group of the expression that marks the heading in place of the whole
        // match; 0 means the whole match. The library takes the group as a digit character, hence
        // '0' + group. A group that is not found, or reaches past the examined part, leaves the
        // whole match in force.
        int group = (int)((options >> 27) & 7);
        REGEX_LIBRARY* lib = x.view->regex;
        if (group && lib && lib->JreGetTagPosition) {
          int n = 0;
          int g = lib->JreGetTagPosition(record, '0' + group, &n);
          if (g >= 0 && g + n <= x.length) {
            s = g;
            e = g + n;
          }
        }
        *position = s;
        *length = e - s;
        return 1;
      }
      // Besides refusing an empty word, this keeps the byte count given to memchr below positive.
      if (wordLength <= 0 || wordLength > x.length) return 0;
      // The case-sensitive search reads the line itself and works without any copy. The other one
      // needs the lower copy, and without it the definition gives no candidate.
      const char* hay = caseSensitive ? x.text : (x.lower ? x.lower + x.base : nullptr);
      if (!hay) return 0;
      char lowered[256];
      const char* w = word;
      if (!caseSensitive) {
        memcpy(lowered, word, (size_t)wordLength);
        lowered[wordLength] = 0;
        LowerAsciiDbcs(lowered, wordLength);
        w = lowered;
      }
      CharCursor boundary{x.t, hay, x.length};
      for (int32_t s = 0; s + wordLength <= x.length; s++) {
        // Jumps to the next byte equal to the first of the word. The count covers just the starts
        // that leave room for the word: with 10 bytes and a word of 3, the first call looks at
        // bytes 0 to 7.
        const char* p = static_cast<const char*>(memchr(hay + s, w[0], (size_t)(x.length - wordLength + 1 - s)));
        if (!p) return 0;
        s = (int32_t)(p - hay);
        // In double-byte text a trail byte can equal the first byte of the word, so equal bytes
        // count only where a character starts. After a refusal the loop goes on one byte later.
        if (memcmp(p, w, (size_t)wordLength) != 0 || !boundary.IsStart(s)) continue;
        if (whole && !IsWholeWordMatch(x.t, hay, x.length, s, wordLength)) continue;
        *position = s;
        *length = wordLength;
        return 1;
      }
      return 0;
    }
    case OUTLINE_KIND_LINE_TOP: {
      // This kind compares with x.text directly, so it needs neither copy, and it ignores the case
      // of ASCII letters whatever OUTLINE_CASE says. The word "n." on the line "  12. Title" skips
      // two blanks and gives position 2, length 3.
      int32_t start = SkipLeadingBlanks(x, options);
      int32_t at = start;
      for (int i = 0; i < wordLength;) {
        unsigned char c = (unsigned char)word[i];
        // A small n in the word stands for one or more digits. It takes as many as there are, so a
        // word with a digit or another n right after it cannot match. A capital N is an ordinary
        // letter and matches n in either case.
        if (c == 'n') {
          if (at >= x.length || x.text[at] < '0' || x.text[at] > '9') return 0;
          while (at < x.length && x.text[at] >= '0' && x.text[at] <= '9') at++;
          i++;
          continue;
        }
        if (IsLeadByte(x.t, c) && i + 1 < wordLength) {
          if (at + 1 >= x.length || x.text[at] != word[i] || x.text[at + 1] != word[i + 1]) return 0;
          at += 2;
          i += 2;
          continue;
        }
        if (at >= x.length) return 0;
        unsigned char b = (unsigned char)x.text[at];
        if (IsLeadByte(x.t, b)) return 0;   // the text's double-byte character against a single byte
        auto fold = [](unsigned char v) { return (v >= 'A' && v <= 'Z') ? (unsigned char)(v + 32) : v; };
        if (fold(b) != fold(c)) return 0;
        at++;
        i++;
      }
      *position = start;
      *length = at - start;
      return 1;
    }
    case OUTLINE_KIND_SIGN: {
      // The word is a set of signs here, not a sequence: the line qualifies when its first
      // character after the blanks is one of them.
      int32_t start = SkipLeadingBlanks(x, options);
      if (start >= x.length) return 0;
      for (int i = 0; i < wordLength;) {
        // The set is walked by whole characters so that half of a double-byte sign is not compared
        // as a sign of its own. The test on the line's byte below does the same for the text,
        // where a single-byte sign could equal a lead byte.
        int n = IsLeadByte(x.t, (unsigned char)word[i]) && i + 1 < wordLength ? 2 : 1;
        if (start + n <= x.length && memcmp(x.text + start, word + i, (size_t)n) == 0 &&
            (n == 2 || !IsLeadByte(x.t, (unsigned char)x.text[start]))) {
          *position = start;
          *length = n;
          return 1;
        }
        i += n;
      }
      return 0;
    }
    default:
      return 0;   // function heads come from the head scanner, not from here
  }
}

// The stack is allocated at the first open pair and belongs to the line record. It holds pointers
// to definitions and not copies, so the definitions must stay in place while a pair is open. With
// 256 entries in use a further pair is dropped.
void PushOpenEnd(COLOR_LINE* line, const uint8_t* end) {
  if (line->outlineDepth >= OUTLINE_STACK_ENTRIES) return;
  if (!line->outlineStack) {
    line->outlineStack = static_cast<const uint8_t**>(
        TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, OUTLINE_STACK_ENTRIES * sizeof(const uint8_t*)));
    // Without the stack the pair stays unmatched on this line.
    if (!line->outlineStack) return;
  }
  line->outlineStack[line->outlineDepth++] = end;
}

// Closing the last open pair also frees the stack, so a record with nothing open holds no memory.
// Read outlineStack again after a call, as PushOpenEnd may allocate a new one.
void PopOpenEnd(COLOR_LINE* line) {
  if (line->outlineDepth > 0) line->outlineDepth--;
  if (line->outlineDepth == 0 && line->outlineStack)
    line->outlineStack = static_cast<const uint8_t**>(TW_FREE(line->outlineStack));
}

// Turns a column count into bytes without splitting a character, so the result can pass the wanted
// column. With tabs of 8 and 4 columns to skip, a leading tab is skipped whole and 1 is returned.
// A line shorter than that gives its length.
int32_t ColumnSkipBytes(CText* t, const char* text, int32_t length, int columns) {
  int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  int col = 0;
  int32_t at = 0;
  while (at < length && col < columns) {
    unsigned char c = (unsigned char)text[at];
    if (c == '\t') {
      col += tab - col % tab;
      at++;
    } else {
      int n = CharStepAt(t, text + at, text + length);
      col += n == 1 ? 1 : 2;
      at += n;
    }
  }
  return at;
}

}  // namespace

int OutlineDefinitionKind(const uint8_t* d) { return (int16_t)U16(d + TREE_KIND); }
int OutlineDefinitionLevel(const uint8_t* d) { return U16(d + TREE_LEVEL); }
uint32_t OutlineDefinitionOptions(const uint8_t* d) { return U32(d + TREE_FLAGS2); }
int OutlineDefinitionRowOffset(const uint8_t* d) { return (int16_t)U16(d + TREE_THIRD); }

int PickOutlineCandidate(const uint8_t** bestDefinition, int32_t* bestPosition, int32_t* bestLength,
                         const uint8_t* definition, int32_t position, int32_t length) {
  // On a full tie the kept definition stays, so the order of the definitions decides. With a match
  // kept at 4 of length 2, a new one at 4 replaces it with length 3 but not with length 2.
  if (*bestDefinition && (position > *bestPosition || (position == *bestPosition && length <= *bestLength)))
    return 0;
  *bestDefinition = definition;
  *bestPosition = position;
  *bestLength = length;
  return 1;
}

int OverlapsLiveRun(const uint8_t* definition, const COLOR_RUN* runs, int count, int32_t position, int32_t length) {
  if (!(OutlineDefinitionOptions(definition) & OUTLINE_SKIP_COMMENTS)) return 1;
  // An empty range counts as one byte, since otherwise it could overlap nothing. Positions are
  // bytes from the line start, and with no runs at all a definition that skips comments gets 0, so
  // the runs must be filled in first.
  int32_t end = position + (length > 0 ? length : 1);
  for (int i = 0; i < count; i++) {
    int cls = (int)(runs[i].attribute & CLASS_MASK);
    if (cls == CLASS_COMMENT || cls == CLASS_IFDEF_DISABLED) continue;
    if (runs[i].start < end && runs[i + 1].start > position) return 1;
  }
  return 0;
}

void OutlineHeadingPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t firstLength,
                        int32_t totalLength, COLOR_LINE* line) {
  (void)totalLength;   // expressions are matched within the line
  SettingsRecord* r = view->settings;
  CText* t = view->text;
  // The field carries the buffer size in and the title length out, so the size is saved before the
  // reset. The early returns below then report no heading and no title.
  int32_t titleSize = line->outlineTitleSize;
  line->outlineDefinition = nullptr;
  line->outlineTitleSize = 0;
  line->outlineLevel = 0;
  line->outlinePosition = 0;
  line->outlineLength = 0;
  if (!r || !text) return;
  // Expressions are compiled when the first line needs them. Moving startTick forward by the time
  // spent keeps the compilation out of the time measured from it.
  if (r->summaries.TreeAnyRegex && !r->treePatterns) {
    DWORD started = ColorViewTick(view);
    CompileTreeWords(r, view->settingsHost);
    view->startTick += ColorViewTick(view) - started;
  }
  int skip = r->fields.config.SmallestOutlineLevel;
  int32_t base = skip > 0 ? ColumnSkipBytes(t, text, firstLength, skip) : 0;
  Examined x{view, t, text + base, exact, lower, firstLength - base, base, line};

  // Only the innermost open pair can be closed by its end definition. It is noted before the
  // search because the stack changes once a heading is found.
  const uint8_t* open = line->outlineDepth > 0 && line->outlineStack ? line->outlineStack[line->outlineDepth - 1] : nullptr;
  line->hasFoundRun = 0;
  for (int i = 0; i < line->count; i++)
    if (line->runs[i].attribute & RUN_FOUND) line->hasFoundRun = 1;

  const uint8_t* best = nullptr;
  int32_t bestPosition = 0, bestLength = 0;
  for (const uint8_t* d = NextTreeWord(r, nullptr); d; d = NextTreeWord(r, d)) {
    uint32_t options = U32(d + TREE_FLAGS2);
    // The end of a pair is tried only while it is the one awaited; anywhere else its text is not a
    // heading.
    if ((options & OUTLINE_PAIR_END) && d != open) continue;
    int32_t position = 0, length = 0;
    int found = EvaluateDefinition(x, d, &position, &length);
    if (!found || !OverlapsLiveRun(d, line->runs, line->count, position + base, length)) continue;
    // A whole-line heading replaces any candidate kept so far, even an earlier or longer one, and
    // ends the search.
    if (found == 2) {
      best = d;
      bestPosition = position;
      bestLength = length;
      break;
    }
    PickOutlineCandidate(&best, &bestPosition, &bestLength, d, position, length);
  }
  if (!best) return;

  line->outlineDefinition = best;
  line->outlinePosition = bestPosition + base;
  line->outlineLength = (uint32_t)bestLength;
  if (best == open) {
    PopOpenEnd(line);
  } else {
    if (line->outlineDepth > 0 && line->outlineStack) {
      // A heading of equal or lower level closes the innermost open pair, and just that one. With
      // an end definition of level 3 on top, a heading of level 2 removes it and one of level 4
      // leaves it. Level and option are read from the end definition, as that is what the stack
      // holds.
      const uint8_t* inner = line->outlineStack[line->outlineDepth - 1];
      if (OutlineDefinitionLevel(inner) >= OutlineDefinitionLevel(best) &&
          !(OutlineDefinitionOptions(inner) & OUTLINE_OPEN_PAIR_KEPT))
        PopOpenEnd(line);
    }
    // The partner is stored as a byte offset into the tree plus 1, so that 0 can mean no partner.
    uint32_t pair = U32(best + TREE_PAIR);
    if (pair && r->tree) {
      const uint8_t* partner = r->tree + pair - 1;
      PushOpenEnd(line, partner);
      // A pair opened and closed on the same line leaves nothing open.
      int32_t p = 0, n = 0;
      // The top is compared with the partner because the push may have been dropped. Both
      // positions count from x.text, so they compare without base.
      if (line->outlineDepth > 0 && line->outlineStack[line->outlineDepth - 1] == partner &&
          EvaluateDefinition(x, partner, &p, &n) && p >= bestPosition + bestLength)
        PopOpenEnd(line);
    }
  }

  int onlyBlanks = 0;
  int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  if (skip > 0) {
    int reachedEnd = 0;
    line->outlineLevel = (int16_t)MeasureIndentAfter(text, firstLength, tab, view->fullWidthSpaceBlank, &reachedEnd, skip);
  } else {
    line->outlineLevel = (int16_t)MeasureIndent(text, firstLength, tab, view->fullWidthSpaceBlank, &onlyBlanks);
  }

  // A definition without a title template leaves outlineTitleSize at 0, while the other outline
  // fields are already set.
  int templateLength = TitleLength(best);
  if (templateLength > 0 && line->outlineTitle && titleSize > 0) {
    char* built = nullptr;
    const char* title = TitleTemplate(best);
    int n = templateLength;
    uint32_t options = U32(best + TREE_FLAGS2);
    // For an expression the title is a template filled in from the match. It must be given the
    // copy and offset that EvaluateDefinition searched, as the match positions count from there.
    if (options & OUTLINE_REGEX) {
      JRE2_RECORD* record = CompiledExpression(view, best);
      const char* copy = (options & OUTLINE_CASE) ? exact : lower;
      built = record && copy ? BuildEndPattern(view, record, DefinitionText(best), 0, title, templateLength, 0,
                                               copy + base)
                             : nullptr;
      title = built;
      n = built ? (int)strlen(built) : 0;
    }
    if (title) {
      // One byte is kept for the terminator, and the cut falls between characters: a buffer of 64
      // takes at most 63 bytes, or 62 when the last character would be split.
      if (n > titleSize - 1) n = WholeCharPrefix(t, title, n, titleSize - 1);
      memcpy(line->outlineTitle, title, (size_t)n);
      line->outlineTitle[n] = 0;
      line->outlineTitleSize = n;
    }
    // title points into built, so it can be freed only after the copy.
    if (built) FreeEndPattern(built);
  }
}
