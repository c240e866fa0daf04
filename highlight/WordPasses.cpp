// Highlight words (plain or regular expressions, twelve word classes or a whole-line
// class) and the found-string flag on every occurrence of the current search.
#include <string.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/GenericPasses.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// A match cuts a combining sequence when the service reports a positive length at its start or at
// its end. With the handling switched off or no service set the answer is false, so callers need
// no test of their own.
bool SplitsCombining(ColorView* view, const char* bytes, int32_t length, int32_t start, int32_t end) {
  if (!view->combiningHandling || !view->services.combiningLength) return false;
  return view->services.combiningLength(view, bytes, start, length) > 0 ||
         view->services.combiningLength(view, bytes, end, length) > 0;
}

// Bit 4 turns a match into a highlight of the whole line. The range is then unused, and lineDone
// tells the caller that further matches of this entry add nothing. Callers end their pass on a
// zero result.
int ColorWord(COLOR_LINE* line, int attribute, int32_t start, int32_t end, bool* lineDone) {
  if (attribute & 4) {
    *lineDone = true;
    return AddLineHighlight(line, attribute);
  }
  return AddWordColor(line, start, end, attribute);
}

}  // namespace

int HighlightWordPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t length,
                      COLOR_LINE* line) {
  SettingsRecord* r = view->settings;
  CText* t = view->text;
  if (r->summaries.WordAnyRegex && !r->wordPatterns) {
    // Patterns are compiled on first need, and the time this takes is added to startTick so that
    // it does not count as time spent on the line. With a start of 1000 and a compile from 1200 to
    // 1500, the start moves to 1300.
    DWORD started = ColorViewTick(view);
    CompileHilightWords(r, view->settingsHost);
    view->startTick += ColorViewTick(view) - started;
  }
  int colored = 0;
  int slot = 0;
  const char* entry = NextHilightWord(r, nullptr);
  while (entry) {
    int a;
    const char* word;
    int n = HilightWordInfo(entry, &a, &word);
    if (a & 16) {
      JRE2_RECORD* record = slot < r->wordPatternCount && r->wordPatterns
                                ? reinterpret_cast<JRE2_RECORD*>(&r->wordPatterns[slot]) : nullptr;
      // The slot counts regular expressions only and advances even when this one cannot run,
      // because entry and compiled pattern are paired by position alone.
      slot++;
      const char* copy = (a & 8) ? lower : exact;
      bool lineDone = false;
      if (IsHilightRegexOpen(record) && copy) {
        MatchWalk walk{view, record, copy, length};
        walk.wholeWord = (a & 32) != 0;
        int32_t pos = 0, s, e;
        while (!lineDone && walk.Next(&pos, &s, &e)) {
          if (SplitsCombining(view, copy, length, s, e)) line->combiningSplit = 1;
          // A failed insertion ends the whole pass, yet the result still tells whether an earlier
          // match was coloured.
          if (!ColorWord(line, a, s, e, &lineDone)) return colored;
          colored = 1;
          pos = e;
        }
        // With >= the later of two equally slow words is the one remembered.
        if (view->analyseMode && walk.slowestCall >= view->slowestWordTime) {
          view->slowestWordTime = walk.slowestCall;
          view->slowestWord = word;
          view->slowestWordLength = (uint32_t)n;
        }
      }
      entry = NextHilightWord(r, entry);
      continue;
    }
    // Plain words: the group of entries that share the first byte and the case bit.
    const char* group[256];
    int count = 0;
    unsigned char first = (unsigned char)word[0];
    const char* next = entry;
    // Neighbouring entries are gathered so that one memchr scan serves them all: "cat", "car",
    // "dog" give a group of two and then a group of one. The first entry passes its own test, so
    // next moves on at least once. Entries past 256 simply start the next group.
    while (next && count < 256) {
      int b;
      const char* w;
      HilightWordInfo(next, &b, &w);
      // A regular expression ends the group, since the branch above must see it to keep the slot
      // count in step.
      if ((b & 16) || (unsigned char)w[0] != first || (b & 8) != (a & 8)) break;
      group[count++] = next;
      next = NextHilightWord(r, next);
    }
    const char* hay = (a & 8) ? lower : text;
    if (hay) {
      bool lineDone[256] = {};   // a line highlight colours the line once
      CharCursor boundary{t, hay, length};
      for (const char* p = hay; p < hay + length;) {
        p = static_cast<const char*>(memchr(p, first, (size_t)(hay + length - p)));
        if (!p) break;
        int32_t s = (int32_t)(p - hay);
        // memchr compares bytes, so it can stop at the second byte of a double-byte character;
        // such a hit is no match.
        if (boundary.IsStart(s)) {
          for (int i = 0; i < count; i++) {
            int b;
            const char* w;
            int m = HilightWordInfo(group[i], &b, &w);
            // The length test has to come before memcmp, which would otherwise read past the line:
            // at offset 8 of 10, a word of 3 bytes is skipped because 11 > 10.
            if (lineDone[i] || s + m > length || memcmp(hay + s, w, (size_t)m) != 0) continue;
            if ((b & 32) && !IsWholeWordMatch(t, hay, length, s, m)) continue;
            if (SplitsCombining(view, hay, length, s, s + m)) line->combiningSplit = 1;
            if (!ColorWord(line, b, s, s + m, &lineDone[i])) return colored;
            colored = 1;
          }
        }
        // The scan moves one byte, not one word, so overlapping occurrences count too: "aa" is
        // found in "aaa" at 0 and at 1.
        p++;
      }
    }
    entry = next;
  }
  return colored;
}

// Returns 1 once an occurrence is flagged. Regular expressions and fuzzy searches go through
// MatchWalk, and other searches use a byte scan.
int FoundStringPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t length,
                    COLOR_LINE* line) {
  const FoundHighlight& f = view->found;
  CText* t = view->text;
  if (f.markingSuppressed || !f.text || f.length <= 0) return 0;
  bool caseSensitive = (f.options & FOUND_CASE) != 0;
  bool rule = (f.options & FOUND_RULE) != 0;
  int flagged = 0;
  if (f.options & (FOUND_REGEX | FOUND_FUZZY)) {
    if (f.lookaheadWithBreak || !f.expressionOpen || !IsHilightRegexOpen(f.expression) || f.replaceAllRunning) return 0;
    const char* copy = caseSensitive ? exact : lower;
    if (!copy) return 0;
    uint32_t wordFlags = 0;
    if (f.options & FOUND_WHOLE_WORD) {
      const EnvFields& env = view->settings->fields.env;
      wordFlags = JRE_WORD_WHOLE | (env.NumWord ? JRE_WORD_NUMWORD : 0) | (env.StrictWord ? JRE_WORD_STRICT : 0);
    }
    MatchWalk walk{view, f.expression, copy, length};
    walk.wholeWord = (f.options & FOUND_WHOLE_WORD) != 0;
    walk.callLength = -1;   // the copy's zero byte ends it, so a line feed after it can match
    walk.fuzzy = f.fuzzy;
    walk.useFuzzy = (f.options & FOUND_FUZZY) != 0;
    walk.wordFlags = wordFlags;
    int32_t pos = 0, s, e;
    while (walk.Next(&pos, &s, &e)) {
      if (SplitsCombining(view, copy, length, s, e)) line->combiningSplit = 1;
      if (rule && CheckAdditionalRuleInLine(line, s, e - s, f.ruleWord)) {
        // A match refused by the rule is resumed one byte after its start, not at its end, so that
        // one beginning inside it can still be found: after refusing 4 to 9 the search goes on
        // from 5.
        pos = s + 1;
        continue;
      }
      if (!AddRunFlags(line, RUN_FOUND, s, e)) return 0;
      flagged = 1;
      pos = e;
    }
    return flagged;
  }
  // memcmp below folds no case, so f.text must already be in lower case when the search ignores
  // case.
  const char* hay = caseSensitive ? text : lower;
  if (!hay) return 0;
  unsigned char first = (unsigned char)f.text[0];
  CharCursor boundary{t, hay, length};
  for (const char* p = hay; p < hay + length; p++) {
    p = static_cast<const char*>(memchr(p, first, (size_t)(hay + length - p)));
    if (!p) break;
    int32_t s = (int32_t)(p - hay);
    if (s + f.length > length || memcmp(p, f.text, (size_t)f.length) != 0) continue;
    if (!boundary.IsStart(s)) continue;
    if ((f.options & FOUND_WHOLE_WORD) && !IsWholeWordMatch(t, hay, length, s, f.length)) continue;
    int32_t e = s + f.length;
    if (view->combiningHandling && view->services.combiningLength) {
      int tail = view->services.combiningLength(view, hay, e, length);
      if (tail > 0) {
        // Combining characters after the match either rule it out or are flagged along with it. A
        // match from 2 to 5 with a tail of 2 is flagged up to 7, or up to 6 if the line ends
        // there.
        if (view->combiningSkip) continue;
        line->combiningSplit = 1;
        e += tail;
        if (e > length) e = length;
      }
    }
    if (rule && CheckAdditionalRuleInLine(line, s, e - s, f.ruleWord)) continue;
    if (!AddRunFlags(line, RUN_FOUND, s, e)) return 0;
    flagged = 1;
  }
  return flagged;
}
