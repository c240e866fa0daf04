// Regions whose end is a text chosen where they opened (here documents, POD, quoted
// constructs with any delimiter, user-defined regions): colouring their bodies,
// finding where they end on a line, closing them in order, and nesting user regions.
//
// State: bit 7 while a region is open; bits 4-6 the level (the region's index on the
// stack, or for a delimited construct the parts already closed); bits 0-3 0xF, or the
// HTML state while a body is coloured as HTML (0 there is written as 0xF).
#include <string.h>
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/LanguagePasses.h"
#include "platform/TextUtil.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// Offsets given to AddColorRange count from start, so a pointer passed to Color must lie in the
// same line. runs may be null: the scanning then still finds states and ends but colours nothing.
struct Line {
  const char* start;
  const char* end;
  COLOR_LINE* runs;
  CText* t;
  void Color(int cls, const char* from, const char* to) const {
    if (runs && to > from) AddColorRange(runs, cls, (int32_t)(from - start), (int32_t)(to - start));
  }
  bool AtNoCase(const char* p, const char* word) const {
    size_t n = strlen(word);
    return (size_t)(end - p) >= n && _strnicmp(p, word, n) == 0;
  }
  int Step(const char* p) const { return CharStepAt(t, p, end); }
};

// A "/* */" comment from `from` whose "*/" is searched from `search` before limit:
// coloured, and the byte after it returned; null when it goes on (coloured to limit).
const char* CommentTo(const Line& l, const char* from, const char* search, const char* limit) {
  const char* e = FindText(l.t, search, limit, "*/");
  l.Color(CLASS_COMMENT, from, e ? e + 2 : limit);
  return e ? e + 2 : nullptr;
}

// The simple HTML of region bodies: tags, comments, quoted values, script and style
// bodies with their strings and comments. html: the HTML state (0 text). Returns the
// state at the end.
int LexHtmlBody(const Line& l, const char* p, const char* end, int html) {
  auto isName = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
  };
  while (p < end) {
    switch (html) {
      case 0: {
        if (*p != '<') {
          p += l.Step(p);
          break;
        }
        if (l.AtNoCase(p, "<!--")) {
          l.Color(CLASS_COMMENT, p, p + 4);
          p += 4;
          html = 1;
          break;
        }
        const char* q = p + 1;
        if (q < end && (isName(*q) || *q == '/')) {
          const char* n = q + (*q == '/');
          while (n < end && isName(*n)) n++;
          l.Color(CLASS_TAG, p, q);
          l.Color(CLASS_TAG_ELEMENT, q, n);
          // The length test also tells opening tags from closing ones: for "</script" q is at the
          // slash and the name measures 7 bytes, so it becomes a plain tag and its ">" leads back
          // to text.
          if (n - q == 6 && _strnicmp(q, "script", 6) == 0) html = 5;
          else if (n - q == 5 && _strnicmp(q, "style", 5) == 0) html = 7;
          else html = 4;
          p = n;
        } else {
          l.Color(CLASS_TAG, p, q);
          p = q;
          html = 4;
        }
        break;
      }
      case 1: {
        // Without "-->" on this line the state stays 1, and the next line goes on inside the
        // comment.
        const char* q = p;
        while (q < end && !l.AtNoCase(q, "-->")) q += l.Step(q);
        if (q >= end) {
          l.Color(CLASS_COMMENT, p, end);
          return 1;
        }
        l.Color(CLASS_COMMENT, p, q + 3);
        p = q + 3;
        html = 0;
        break;
      }
      case 4: case 5: case 6: case 7: {
        if (*p == '>') {
          l.Color(CLASS_TAG, p, p + 1);
          p++;
          // The kind of tag decides what its ">" opens: 4 leads to text, 5 to script, 6 to
          // vbscript, 7 to style.
          html = html == 4 ? 0 : html == 5 ? 8 : html == 6 ? 10 : 11;
          break;
        }
        if (*p == '"' || *p == '\'') {
          const char* q = SkipToChar(p, end, *p);
          l.Color(CLASS_STRING, p, q);
          // Ten bytes are the two quotes and the eight letters between them. Only the start of the
          // value is compared, so a longer value beginning with vbscript counts too.
          if (html == 5 && q - p >= 10 && _strnicmp(p + 1, "vbscript", 8) == 0) html = 6;
          p = q;
          break;
        }
        const char* q = p;
        if ((unsigned char)*q > 0x20 && *q != '=') {
          while (q < end && (unsigned char)*q > 0x20 && *q != '=' && *q != '>' && *q != '"' && *q != '\'')
            q += l.Step(q);
          // A word is a value only when "=" stands directly before it; p > l.start keeps the look
          // back inside the line. In type=vbscript the first word is an attribute, and the second
          // is a value that turns state 5 into 6.
          bool value = p > l.start && p[-1] == '=';
          l.Color(value ? CLASS_TAG : CLASS_TAG_ATTRIBUTE, p, q);
          if (value && html == 5 && q - p == 8 && _strnicmp(p, "vbscript", 8) == 0) html = 6;
          p = q;
        } else {
          l.Color(CLASS_TAG, p, p + 1);
          p++;
        }
        break;
      }
      case 8: case 9: case 10: {
        // The closing tag is looked for before strings and comments, and these are then bounded by
        // it. So "</script" ends the body even inside a string or an open comment.
        const char* close = p;
        while (close < end && !l.AtNoCase(close, "</script")) close += l.Step(close);
        l.Color(CLASS_SCRIPT, p, close);
        const char* q = p;
        // The comment from the line before is finished first. If it stays open, the line end keeps
        // state 9, while a closing tag ends script and comment together.
        if (html == 9 && !(q = CommentTo(l, p, p, close))) {
          if (close >= end) return 9;
          p = close;
          html = 0;
          break;
        }
        html = html == 9 ? 8 : html;
        while (q < close) {
          // The apostrophe opens a string in state 8 but a comment to the line end in state 10. No
          // state stands for an open string, so a string does not carry over to the next line.
          if (*q == '"' || (*q == '\'' && html == 8)) {
            const char* e = SkipQuotedString(q, close, *q, l.t, nullptr);
            l.Color(CLASS_STRING, q, e);
            q = e;
          } else if ((html == 8 && q + 1 < close && q[0] == '/' && q[1] == '/') || (html == 10 && *q == '\'')) {
            l.Color(CLASS_COMMENT, q, close);
            q = close;
          } else if (html == 8 && q + 1 < close && q[0] == '/' && q[1] == '*') {
            if (!(q = CommentTo(l, q, q + 2, close))) {
              if (close >= end) return 9;
              q = close;
            }
          } else {
            q += l.Step(q);
          }
        }
        if (close >= end) return html;
        p = close;
        // p is left on the "<" of the closing tag, so the next turn reads it as a tag from the
        // text state.
        html = 0;
        break;
      }
      case 11: case 12: {
        const char* close = p;
        while (close < end && !l.AtNoCase(close, "</style")) close += l.Step(close);
        const char* q = p;
        if (html == 12 && !(q = CommentTo(l, p, p, close))) {
          if (close >= end) return 12;
          p = close;
          html = 0;
          break;
        }
        // A style body differs from a script body in that only comments are recognised; quotes are
        // stepped over like other characters.
        html = 11;
        while (q < close) {
          if (q + 1 < close && q[0] == '/' && q[1] == '*') {
            if (!(q = CommentTo(l, q, q + 2, close))) {
              if (close >= end) return 12;
              q = close;
            }
          } else {
            q += l.Step(q);
          }
        }
        if (close >= end) return html;
        p = close;
        html = 0;
        break;
      }
      // An unused state value restarts as text without moving p, and the next turn then advances
      // through case 0.
      default:
        html = 0;
        break;
    }
  }
  return html;
}

// Gives the classes of each family consecutive numbers, with the families a hundred apart. Classes
// of different families thus differ by at least 93, beyond the limit of 50 in NestedLevelClass. 0
// means the class belongs to no family.
int OrderOfClass(int cls) {
  static const uint8_t highlight[8] = {4, 7, 22, 23, 29, 30, 31, 32}, line[4] = {6, 9, 35, 36},
                       especially[4] = {5, 8, 33, 34};
  for (int i = 0; i < 8; i++)
    if (highlight[i] == cls) return 1 + i;
  for (int i = 0; i < 4; i++) {
    if (line[i] == cls) return 101 + i;
    if (especially[i] == cls) return 201 + i;
  }
  return 0;
}

// The inverse of OrderOfClass. The tables of both functions must stay the same in content and
// order, or nested levels step to the wrong class.
int ClassOfOrder(int order) {
  static const uint8_t highlight[8] = {4, 7, 22, 23, 29, 30, 31, 32}, line[4] = {6, 9, 35, 36},
                       especially[4] = {5, 8, 33, 34};
  if (order >= 1 && order <= 8) return highlight[order - 1];
  if (order >= 101 && order <= 104) return line[order - 101];
  if (order >= 201 && order <= 204) return especially[order - 201];
  return -1;
}

// Class of a nested level opened by def with k directly enclosing levels of the same definition.
int NestedLevelClass(const MultiDef& def, int k) {
  int c1 = def.cls, c2 = def.cls2;
  int o1 = OrderOfClass(c1), o2 = OrderOfClass(c2);
  int d = o2 > o1 ? o2 - o1 : o1 - o2;
  // Two classes of one family span a range that the levels step through and then repeat. Classes 4
  // and 22 have orders 1 and 3, so levels 0, 1 and 2 get 4, 7 and 22, and level 3 gets 4 again.
  // For other pairs the two classes alternate.
  if (o1 && o2 && d > 0 && d <= 50) {
    while (k > d) k -= d + 1;
    int c = ClassOfOrder(o2 > o1 ? o1 + k : o1 - k);
    return c < 0 ? c1 : c;
  }
  return (k & 1) ? c2 : c1;
}

// For a construct of several parts this also holds the last delimiter passed, so it can be set
// although the search fails. Only the result of FindRegionEnd tells whether the region ended.
struct Search {
  int32_t position = -1;   // where the end begins
  int32_t after = -1;      // byte after the end text
};

// The end of region e from pos in the line (copies as given); closes parts of a
// delimited construct as they are found. Returns whether the region ends on the line.
bool FindRegionEnd(ColorView* view, REGION_ENTRY* e, const Line& l, const char* exact, const char* lower,
                   int32_t length, int32_t pos, int* level, Search* found) {
  CText* t = view->text;
  for (;;) {
    int32_t at = -1, after = -1;
    if (e->kind & REGION_REGEX_END) {
      const char* copy = (e->kind & REGION_NO_CASE) ? lower : exact;
      if (!copy || !IsHilightRegexOpen(e->endExpression)) return false;
      MatchWalk walk{view, e->endExpression, copy, length};
      walk.wholeWord = (e->kind & REGION_WHOLE_WORD) != 0;
      walk.allowEmpty = true;
      walk.escape = e->escape;
      // The walk moves its start position, so it gets a copy, and pos changes only when a part is
      // closed.
      int32_t from = pos;
      if (!walk.Next(&from, &at, &after)) return false;
      if (view->combiningHandling && view->services.combiningLength &&
          view->services.combiningLength(view, copy, after, length) > 0 && l.runs)
        l.runs->combiningSplit = 1;
    } else {
      if (!e->endText || e->length <= 0) return false;
      bool noCase = (e->kind & REGION_NO_CASE) && lower;
      // Offsets found in the copy are used on the line as they are, so the lower copy must keep
      // the byte positions of the line.
      const char* copy = noCase ? lower : l.start;
      char folded[256];
      const char* endText = e->endText;
      if (noCase && e->length < (int)sizeof folded) {
        memcpy(folded, e->endText, (size_t)e->length);
        LowerAsciiDbcs(folded, e->length);
        endText = folded;
      }
      const char* end = copy + length;
      int depth = 0;
      for (const char* q = copy + pos; q < end;) {
        unsigned char c = (unsigned char)*q;
        // The escape takes the whole character after it along, so an escaped end text does not
        // count. At the last byte only the escape itself is skipped, which keeps q within the
        // line.
        if (e->escape && c == e->escape) {
          q += q + 1 < end ? 1 + CharStepAt(t, q + 1, end) : 1;
          continue;
        }
        // Brackets opened inside the body must close before a bracket can be the end. With the end
        // ")" and the body "a(b)c)", the one at 3 brings the depth back to 0 and the one at 5 ends
        // the region. Round and curly brackets share one counter, which starts at 0 for each
        // search.
        if (e->nesting && (c == '(' || c == '{')) {
          if (depth < 10) depth++;
          q++;
          continue;
        }
        if (e->nesting && depth > 0 && (c == ')' || c == '}')) {
          depth--;
          q++;
          continue;
        }
        if (c == (unsigned char)endText[0] && end - q >= e->length && memcmp(q, endText, (size_t)e->length) == 0 &&
            (!(e->kind & REGION_WHOLE_WORD) || IsWholeWordMatch(t, copy, length, (int)(q - copy), e->length))) {
          at = (int32_t)(q - copy);
          after = at + e->length;
          break;
        }
        // Stepping by characters keeps a trail byte from being compared with the end text.
        q += CharStepAt(t, q, end);
      }
      if (at < 0) return false;
    }
    bool delimited = (e->kind & REGION_LOW_MASK) == REGION_IN_LINE;
    // With two parts and none closed, the first delimiter raises the level to 1 and the search
    // goes on behind it; the second one ends the construct. The level is written back even when
    // the line runs out, which is how the count reaches the next line.
    if (delimited && e->parts > 1 && e->parts - *level > 1) {
      // One part closed; the next part follows the delimiter.
      (*level)++;
      pos = after;
      found->position = at;
      found->after = after;
      continue;
    }
    if (delimited && (e->kind & REGION_ENDS_IN_LINE) && e->parts > 1) {
      // The parts restart: the construct goes on to the end of the document.
      *level = 0;
      e->continues = 1;
      pos = after;
      continue;
    }
    found->position = at;
    found->after = after;
    return true;
  }
}

}  // namespace

int32_t RunGuardedMultiLine(uint32_t state, const char* lineStart, const char* position, const char* end,
                            COLOR_LINE* line, ColorView* view, uint32_t row, const char** continueAt) {
  // The flag makes the inner RegionPass colour the body without looking for its end or for nested
  // regions. It must be cleared after the call, or later calls would return -1 at once. State and
  // position are local copies, so the caller's stay unchanged.
  if (view->regionReentry) return -1;
  view->regionReentry = 1;
  const char* p = position;
  int32_t r = RegionPass(&state, lineStart, &p, end, line, view, row, continueAt);
  view->regionReentry = 0;
  return r;
}

// Colours the body and decides what the line end leaves open.
static int32_t BodyAtLineEnd(ColorView* view, REGION_ENTRY* e, const Line& l, const char* from, uint32_t level,
                             uint32_t state, const char** continueAt) {
  int hereHtml = ReadLanguageOptions(view).hereDocuments == 2;
  // The low bits must not be 0 while a region is open, because RegionPass returns at once on 0.
  // Hence text is written as 15 and turned back into 0 before the HTML scan.
  uint32_t low = 0x0F;
  if ((e->kind & REGION_HTML) || (hereHtml && !(e->kind & REGION_NO_HTML))) {
    int html = (state & 0x0F) == 0x0F ? 0 : (int)(state & 0x0F);
    html = LexHtmlBody(l, from, l.end, html);
    low = html == 0 ? 0x0F : (uint32_t)html;
  }
  *continueAt = l.end;
  if (!e->continues) return -1;
  // Level 2 with a script comment open gives 0x80 | 0x20 | 9 = 0xA9.
  return (int32_t)(0x80 | (level & 7) << 4 | low);
}

int32_t RegionPass(uint32_t* state, const char* lineStart, const char** position, const char* lineEnd,
                   COLOR_LINE* line, ColorView* view, uint32_t row, const char** continueAt) {
  *continueAt = lineEnd;
  uint32_t st = *state;
  if ((st & 0x0F) == 0) return -1;
  REGION_STACK* stack = view->activeStack;
  Line l{lineStart, lineEnd, line, view->text};
  int32_t length = (int32_t)(lineEnd - lineStart);
  bool guarded = view->regionReentry != 0;
  const ListSummaries& sum = view->settings->summaries;
  int type = HighlightType(view);
  for (;;) {
    int n = (int)((st >> 4) & 7);
    const char* pos = *position;
    if (stack->depth == 0) return -1;
    REGION_ENTRY* bottom = &stack->entries[0];
    bool bottomDelimitedParts = (bottom->kind & REGION_LOW_MASK) == REGION_IN_LINE && bottom->parts > 1;
    int idx;
    // In a construct of several parts bits 4-6 count closed parts, so they must not be used as an
    // index, and the bottom entry is taken.
    if (bottomDelimitedParts) idx = 0;
    else if ((stack->entries[n < stack->depth ? n : stack->depth - 1].kind & REGION_LOW_MASK) == REGION_IN_LINE &&
             !(type == 27 && sum.MultiAnyRangeBits))
      idx = n < stack->depth ? n : stack->depth - 1;
    else {
      // A level with no entry on the stack cannot be continued, and the region is dropped.
      if (n >= stack->depth) return -1;
      idx = n;
    }
    REGION_ENTRY* e = &stack->entries[idx];

    // Nested user regions: the earliest of the current end and the begins that may nest.
    MultiDef def;
    bool nestedSearch = false;
    // The level has three bits, so at 7 no deeper region could be written into the state. The
    // guarded call skips the nested search because it only colours a body whose end is known.
    if (!guarded && type == 27 && sum.MultiAnyRangeBits && ((bottom->kind >> 8) & 15) != 2 && !bottomDelimitedParts &&
        e->definition && n < 7 && (n <= 1 || n < stack->depth)) {
      ReadMultiDef(view, e->definition, &def);
      nestedSearch = !(def.endOptions & 8) && (e->kind & (REGION_NEST_ANY | REGION_NEST_OWN));
    }

    bool lineEnded = (e->kind & REGION_LOW_MASK) != REGION_IN_LINE && !(e->kind & REGION_ENDS_IN_LINE);
    if (lineEnded) {
      // The end text must stand at the current position, after blanks if the region allows them.
      // With the end text EOT and REGION_SEMICOLON, "EOT;" ends the region and "EOT x" does not,
      // unless REGION_ANY_TAIL permits a tail that starts with no identifier character.
      if (!guarded && pos < lineEnd && e->endText && e->length > 0) {
        const char* q = pos;
        if (e->kind & REGION_SKIP_BLANKS)
          while (q < lineEnd && (*q == ' ' || *q == '\t')) q++;
        if (lineEnd - q >= e->length && memcmp(q, e->endText, (size_t)e->length) == 0) {
          q += e->length;
          if ((e->kind & REGION_SEMICOLON) && q < lineEnd && *q == ';') q++;
          bool rest = q < lineEnd && !((e->kind & REGION_ANY_TAIL) && !IsIdentCharByte(l.t, (unsigned char)*q));
          if (!rest) {
            *continueAt = lineEnd;
            // Regions opened together are closed from the bottom of the stack upwards: the next
            // entry takes over from the next line, without a pop. With two entries, closing the
            // first returns 0x9F and closing the second returns -1.
            if (n + 1 >= stack->depth) return -1;
            return (int32_t)(0x8F | (uint32_t)(n + 1) << 4);
          }
        }
      }
      l.Color(e->colorClass, pos, lineEnd);
      return BodyAtLineEnd(view, e, l, pos, (uint32_t)n, st, continueAt);
    }

    // Ends within a line.
    if (guarded) {
      l.Color(e->colorClass, pos, lineEnd);
      return BodyAtLineEnd(view, e, l, pos, (uint32_t)n, st, continueAt);
    }
    LINE_MATCH_COPY copy;
    bool wantExact = (e->kind & REGION_REGEX_END) && !(e->kind & REGION_NO_CASE);
    bool wantLower = (e->kind & REGION_NO_CASE) != 0;
    if (nestedSearch) wantExact = true, wantLower = wantLower || sum.MultiAnyNoBit1;
    // The copies must be freed on each way out of this turn: before the nested region continues
    // the loop, when no end is found, and after the end is coloured.
    CopyLineForMatch(&copy, view, row, wantExact, wantLower, lineStart, length);
    int32_t copyLength = copy.length < length ? copy.length : length;
    // Bits 4-6: the parts a delimited construct has closed, or the index of a user region.
    bool countsParts = !e->definition;
    int partsClosed = countsParts ? n : 0;
    Search end;
    int32_t from = (int32_t)(pos - lineStart);
    bool ends = FindRegionEnd(view, e, l, copy.exact, copy.lower, copyLength, from, &partsClosed, &end);
    int level = countsParts ? partsClosed : n;

    if (nestedSearch) {
      // A begin that comes strictly before the end opens a nested region.
      int32_t bestStart = -1, bestEnd = -1;
      const uint8_t* bestEntry = nullptr;
      for (const uint8_t* entry = NextHilightMulti(view->settings, nullptr); entry;
           entry = NextHilightMulti(view->settings, entry)) {
        bool mayNest = (e->kind & REGION_NEST_ANY) || entry == e->definition;
        if (!mayNest) continue;
        MultiDef candidate;
        ReadMultiDef(view, entry, &candidate);
        int32_t s, t;
        if (!FindMultiBegin(view, candidate, copy.exact, copy.lower, from, copyLength, line, &s, &t)) continue;
        // A begin at the same place as the end loses, so the end closes the region first. Between
        // begins at one place the first definition stays.
        if (ends && s >= end.position) continue;
        if (bestStart < 0 || s < bestStart) {
          bestStart = s;
          bestEnd = t;
          bestEntry = entry;
        }
      }
      if (bestEntry && stack->depth < REGION_DEPTH) {
        MultiDef nd;
        ReadMultiDef(view, bestEntry, &nd);
        const char* matched = (nd.beginOptions & 2) ? copy.exact : (copy.lower ? copy.lower : copy.exact);
        JRE2_RECORD* endExpr = EndExpressionAfterBegin(view, nd, matched);
        int k = 0;
        // Counts the entries of the same definition directly below the new one; a region of
        // another definition in between starts the colours again.
        for (int i = stack->depth - 1; i >= 0 && stack->entries[i].definition == bestEntry; i--) k++;
        int cls = NestedLevelClass(nd, k);
        l.Color(e->colorClass, pos, lineStart + bestStart);
        PushRegion(stack, row, nd.endText, nd.endLength, RegionKindOfDef(nd),
                   nd.escape, nd.continues, nd.parts, cls, endExpr, 0, 0, bestEntry);
        l.Color(cls, lineStart + bestStart, lineStart + bestEnd);
        FreeLineForMatch(&copy);
        // The push has already raised the depth, so depth - 1 is the index of the new region.
        st = 0x8F | (uint32_t)(stack->depth - 1) << 4;
        *position = lineStart + (bestEnd > bestStart ? bestEnd : bestStart + 1);
        if (*position > lineEnd) *position = lineEnd;
        continue;
      }
    }

    if (!ends) {
      l.Color(e->colorClass, pos, lineEnd);
      FreeLineForMatch(&copy);
      return BodyAtLineEnd(view, e, l, pos, (uint32_t)level, (st & 0x8F) | (uint32_t)level << 4, continueAt);
    }
    const char* after = lineStart + end.after;
    l.Color(e->colorClass, pos, after);
    // An HTML region passes its end text to the body scan as well, so that it can be coloured as
    // HTML; other bodies stop before the end text.
    const char* bodyEnd = (e->kind & REGION_HTML) ? after : lineStart + end.position;
    if (bodyEnd > pos) {
      const char* ignored;
      RunGuardedMultiLine(st, lineStart, pos, bodyEnd, line, view, row, &ignored);
    }
    FreeLineForMatch(&copy);
    *continueAt = after;
    if ((e->kind & REGION_LOW_MASK) == REGION_IN_LINE && !e->definition) return -1;
    // Nothing encloses the region at level 0, so the caller goes on with ordinary text at
    // *continueAt.
    if (n == 0) return -1;
    // The end rows are set while the region is still on the stack, so this must come before the
    // pop. The loop then resumes in the enclosing region behind the end text: closing level 2
    // gives state 0x9F.
    SetRegionEndRows(stack, row);
    PopRegion(stack);
    st = 0x8F | (uint32_t)(n - 1) << 4;
    *position = after;
  }
}
