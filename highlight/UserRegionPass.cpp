// Highlight type 27: the regions come from the configuration's multi-line list. Each
// line: the earliest begin of any definition opens or colours its area, and the search
// goes on after it.
#include <string.h>
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/LanguagePasses.h"
#include "platform/TextUtil.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"

// Values are put together byte by byte, low byte first, so an entry needs no alignment: the bytes
// 34 12 give 0x1234.
static inline uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

// Indexes in the entries count from 1, and 0 means no expression: index 3 is multiPatterns[2]. The
// result points into the settings' table and is not owned by the caller.
static JRE2_RECORD* SlotOf(const ColorView* view, uint32_t index) {
  const SettingsRecord* r = view->settings;
  if (!r->multiPatterns || index == 0 || (int32_t)index > r->multiPatternCount) return nullptr;
  return reinterpret_cast<JRE2_RECORD*>(&r->multiPatterns[index - 1]);
}

static int ClassByte(int v) { return v <= CLASS_NUMBER ? v : 0; }

// Unpacks one list entry. The text pointers lead into the entry itself, so def is valid only as
// long as the entry's memory.
void ReadMultiDef(const ColorView* view, const uint8_t* entry, MultiDef* def) {
  memset(def, 0, sizeof *def);
  def->entry = entry;
  uint16_t option1 = Get16(entry + MULTI_OPTION1);
  def->kind = Get32(entry + MULTI_OPTION2);
  def->area = (int)(def->kind & 15);
  def->cls = ClassByte(option1 & 0xFF);
  // The class a nested level alternates with: the nest target of the definition's options.
  def->cls2 = ClassByte(static_cast<int>(def->kind >> 24));
  def->escape = entry[MULTI_RESERVED_ESCAPE];
  // A repeat count of 0 is read as 1, so a region has at least one part.
  def->parts = entry[MULTI_END_REPEAT] ? entry[MULTI_END_REPEAT] : 1;
  def->continues = !(def->kind & MULTI_NO_CONTINUE);
  const uint8_t* begin = entry + MULTI_START;
  // The end part lies directly after the begin part, whose size field gives the distance.
  const uint8_t* end = begin + Get16(begin + PART_SIZE);
  def->beginOptions = Get32(begin + PART_OPTIONS);
  def->endOptions = Get32(end + PART_OPTIONS);
  def->beginText = reinterpret_cast<const char*>(begin + PART_TEXT);
  def->beginLength = Get16(begin + PART_LENGTH);
  def->endText = reinterpret_cast<const char*>(end + PART_TEXT);
  def->endLength = Get16(end + PART_LENGTH);
  if ((def->beginOptions & 1) && (def->beginOptions & 0x10000))
    def->beginExpr = SlotOf(view, Get32(begin + PART_PATTERN));
  if (def->endOptions & 1) def->endExpr = SlotOf(view, Get32(end + PART_PATTERN));
}

// Bit 2 of the options stands for case sensitive, bit 1 for a regular expression and bit 4 for
// whole words. Options 5 thus give a case-blind regular expression on whole words, and options 2
// add none of these flags.
int32_t RegionKindOfDef(const MultiDef& def) {
  uint32_t e = def.endOptions;
  int32_t kind = (e & 2) ? ((e & 1) ? REGION_REGEX_END : 0) : ((e & 1) ? REGION_REGEX_END | REGION_NO_CASE : REGION_NO_CASE);
  if (e & 4) kind |= REGION_WHOLE_WORD;
  return kind | (int32_t)(def.kind & REGION_DEFINITION_BITS) | REGION_IN_LINE;
}

// Finds the first begin of def at or after pos and returns 1 with its byte range, else 0. A
// case-blind search runs on the lower-cased copy when there is one.
int FindMultiBegin(ColorView* view, const MultiDef& def, const char* exact, const char* lower, int32_t pos,
                   int32_t length, COLOR_LINE* line, int32_t* start, int32_t* end) {
  CText* t = view->text;
  bool caseSensitive = (def.beginOptions & 2) != 0;
  const char* copy = caseSensitive || !lower ? exact : lower;
  if (!copy || def.beginLength <= 0) return 0;
  const char* limit = copy + length;
  // Notes on the line that a match starts or ends at a combining character, so that a colour
  // boundary splits it from its base.
  auto combining = [&](int32_t s, int32_t e) {
    if (line && view->combiningHandling && view->services.combiningLength &&
        (view->services.combiningLength(view, copy, s, length) > 0 || view->services.combiningLength(view, copy, e, length) > 0))
      line->combiningSplit = 1;
  };
  if (def.beginOptions & 1) {
    JRE2_RECORD* r = def.beginExpr;
    if (!IsHilightRegexOpen(r)) return 0;
    MatchWalk walk{view, r, copy, length};
    walk.wholeWord = (def.beginOptions & 4) != 0;
    walk.allowEmpty = true;
    int32_t from = pos;
    if (!walk.Next(&from, start, end)) return 0;
    combining(*start, *end);
    return 1;
  }
  char folded[256];
  const char* word = def.beginText;
  int n = def.beginLength;
  // The copy searched is already in lower case, so the word has to be folded in the same way
  // before the bytes are compared.
  if (!caseSensitive && n < (int)sizeof folded) {
    memcpy(folded, word, (size_t)n);
    LowerAsciiDbcs(folded, n);
    word = folded;
  }
  // Goes forward by whole characters, so a match cannot start on the second byte of a double-byte
  // character.
  for (const char* p = copy + pos; p < limit; p += CharStepAt(t, p, limit)) {
    if (limit - p < n || *p != word[0] || memcmp(p, word, (size_t)n) != 0) continue;
    int32_t s = (int32_t)(p - copy);
    if ((def.beginOptions & 4) && !IsWholeWordMatch(t, copy, length, s, n)) continue;
    combining(s, s + n);
    *start = s;
    *end = s + n;
    return 1;
  }
  return 0;
}

// Lower-cases ASCII letters outside backslash escapes and double-byte characters.
static void LowerPattern(CText* t, char* p) {
  for (; *p; p++) {
    unsigned char c = (unsigned char)*p;
    // The second byte of a double-byte character can lie between "A" and "Z"; changing it would
    // make another character.
    if (IsLeadByte(t, c) && p[1]) {
      p++;
      continue;
    }
    // The letter after a backslash keeps its case because the case carries meaning: \D[A-F]
    // becomes \D[a-f], not \d[a-f].
    if (c == '\\' && p[1]) {
      p++;
      continue;
    }
    if (c >= 'A' && c <= 'Z') *p = (char)(c + 32);
  }
}

// Gives the compiled end expression for a begin just found, or null when the end is plain text or
// cannot be used. With bit 8 the end depends on what the begin matched, so it is built anew each
// time. matchedText must be the copy of the line in which the begin was found.
JRE2_RECORD* EndExpressionAfterBegin(ColorView* view, const MultiDef& def, const char* matchedText) {
  if (!(def.endOptions & 1) || !def.endExpr) return nullptr;
  if (!(def.endOptions & 8)) return IsHilightRegexOpen(def.endExpr) ? def.endExpr : nullptr;
  char* pattern = BuildEndPattern(view, def.beginExpr, def.beginText, (def.beginOptions & 0x20000) != 0, def.endText,
                                  def.endLength, 1, matchedText);
  if (!pattern) return nullptr;
  if (!(def.endOptions & 2)) LowerPattern(view->text, pattern);
  // The definition's own slot is closed and reused, so a pointer to it from then on means the
  // expression built for the latest begin.
  CloseHilightRegex(view->regex, def.endExpr);
  int ok = OpenHilightRegex(view->regex, view->text->layout.codePage, def.endExpr, pattern, nullptr);
  FreeEndPattern(pattern);
  return ok ? def.endExpr : nullptr;
}

uint32_t UserRegionLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                            uint32_t row) {
  SettingsRecord* settings = view->settings;
  const ListSummaries& sum = settings->summaries;
  if (sum.MultiAnyRegex && !settings->multiPatterns) {
    DWORD started = ColorViewTick(view);
    CompileHilightMulti(settings, view->settingsHost);
    // Moves the start time forward by the time spent compiling, so that this one-time work is not
    // charged to the line.
    view->startTick += ColorViewTick(view) - started;
    // Stack entries hold pointers to compiled expressions, so regions from before the table was
    // built are dropped.
    ResetRegionStacks(view);
  }
  int32_t length = (int32_t)(end - text);
  LINE_MATCH_COPY copy;
  CopyLineForMatch(&copy, view, row, 1, sum.MultiAnyNoBit1, text, length);
  // Matches are found in the copy but coloured at the same offsets of the line, so the scan must
  // not go past the copy's end.
  if (copy.length < length) length = copy.length;
  auto color = [&](int cls, int32_t from, int32_t to) {
    if (line && to > from) AddColorRange(line, cls, from, to);
  };

  uint32_t result = 0;
  int32_t pos = 0;
  bool regionOnLine = false, toEndOnLine = false;
  bool done = false;
  if (IsNestedState(state)) {
    const char* p = text;
    const char* cont;
    int32_t r = RegionPass(&state, text, &p, text + length, line, view, row, &cont);
    if (r >= 0) {
      result = (uint32_t)r;
      done = true;
    } else {
      pos = (int32_t)(cont - text);
    }
  }
  // pos may equal length, which gives an expression that matches empty text a chance at the line
  // end.
  while (!done && pos <= length) {
    MultiDef best{};
    int32_t bestStart = -1, bestEnd = -1;
    for (const uint8_t* entry = NextHilightMulti(settings, nullptr); entry; entry = NextHilightMulti(settings, entry)) {
      MultiDef def;
      ReadMultiDef(view, entry, &def);
      // Definitions of area 0 are considered only until the first region of the line has been
      // opened.
      if (regionOnLine && def.area == 0) continue;
      int32_t s, e;
      if (!FindMultiBegin(view, def, copy.exact, copy.lower, pos, length, line, &s, &e)) continue;
      // The strict comparison lets the definition listed first win when two begin at the same
      // place.
      if (bestStart < 0 || s < bestStart) {
        best = def;
        bestStart = s;
        bestEnd = e;
      }
    }
    if (bestStart < 0) break;
    const char* matched = (best.beginOptions & 2) || !copy.lower ? copy.exact : copy.lower;
    if (best.area == 2) {
      JRE2_RECORD* endExpr = EndExpressionAfterBegin(view, best, matched);
      // The first region of the line takes the second stack; later ones use the first stack and
      // leave the other's entries alone.
      REGION_STACK* stack = regionOnLine ? &view->stacks[0] : &view->stacks[1];
      ClearRegionStack(stack);
      PushRegion(stack, row, best.endText, best.endLength, RegionKindOfDef(best), best.escape, best.continues,
                 best.parts, best.cls, endExpr, 0, 0, best.entry);
      regionOnLine = true;
      int32_t scanFrom = bestStart;
      // With the value 2 the region pass starts at the begin text itself; otherwise the begin is
      // coloured here and the pass starts after it.
      if (((best.kind >> 8) & 15) != 2) {
        color(best.cls, bestStart, bestEnd);
        scanFrom = bestEnd;
      }
      view->activeStack = stack;
      uint32_t st = 0x8F | (state & 0x70);
      const char* p = text + scanFrom;
      const char* cont;
      int32_t r = RegionPass(&st, text, &p, text + length, line, view, row, &cont);
      if (r >= 0) {
        result = (uint32_t)r;
        break;
      }
      pos = (int32_t)(cont - text);
      // Moves on by at least one byte, or an empty begin and end would be found at the same place
      // forever.
      if (pos <= bestStart) pos = bestStart + 1;
    } else if (best.area == 3) {
      color(best.cls, bestStart, length);
      break;
    } else if (best.area == 4) {
      color(best.cls, bestStart, bestEnd);
      // An empty match would not advance pos, so the search on this line ends here.
      if (bestEnd == bestStart) break;
      pos = bestEnd;
    } else {
      // The first such region empties the second stack and later ones go on top. The search then
      // continues on this line, since the region itself takes effect through the state returned.
      if (!toEndOnLine) ClearRegionStack(&view->stacks[1]);
      toEndOnLine = true;
      uint32_t e = best.endOptions;
      int32_t kind = (e & 2) ? ((e & 1) ? REGION_REGEX_END : 0) : ((e & 1) ? REGION_REGEX_END | REGION_NO_CASE : REGION_NO_CASE);
      if (e & 4) kind |= REGION_WHOLE_WORD;
      kind |= (int32_t)(best.kind & 0xF00) | REGION_ENDS_IN_LINE;
      PushRegion(&view->stacks[1], row, best.endText, best.endLength, kind, best.escape, 1, best.parts, best.cls,
                 EndExpressionAfterBegin(view, best, matched), 0, 0, best.entry);
      regionOnLine = true;
      result = 0x8F;
      pos = bestEnd > bestStart ? bestEnd : bestStart + 1;
    }
  }
  FreeLineForMatch(&copy);
  if (regionOnLine) view->activeStack = &view->stacks[1];

  // The class that reaches the line end is that of the region still open, else that of the last
  // coloured run. If it is one of the four line highlights, the whole line takes it. A region
  // flagged REGION_ENDS_IN_LINE and opened on this line does not count.
  if (line) {
    int cls = -1;
    REGION_STACK* st = view->activeStack;
    int level = (int)((result >> 4) & 7);
    if (IsNestedState(result) && level < st->depth && !(toEndOnLine && (st->entries[level].kind & REGION_ENDS_IN_LINE)))
      cls = st->entries[level].colorClass;
    else if (line->count > 0)
      cls = (int)(line->runs[line->count - 1].attribute & CLASS_MASK);
    if (cls == CLASS_LINE_HIGHLIGHT1 || cls == CLASS_LINE_HIGHLIGHT2 || cls == CLASS_LINE_HIGHLIGHT3 ||
        cls == CLASS_LINE_HIGHLIGHT4) {
      line->lineClass = (uint32_t)cls;
      const ColorEntry* e = GetConfiguredColorEntry(&view->colors, cls);
      const ColorEntry* normal = GetConfiguredColorEntry(&view->colors, 0);
      // The view is told about line backgrounds only when the highlight's background differs from
      // the normal text's.
      if (e && normal && e->back != normal->back) view->lineBackgrounds = 1;
    }
  }
  return result & 0xFF;
}
