/*
 * Wraps the library's function pointers so that callers hold a record that is either compiled or
 * marked closed by a zero size. Opening goes through RegexOpenRecord, which tracks the record for
 * the unbinding, and a match prefers Jre2GetMatchInfo_V318 over Jre2GetMatchInfo. With fuzzy
 * matching the text is converted first and the match is mapped back to the caller's text. Finding
 * where a pattern part ends compiles three temporary expressions, which are closed again when they
 * go out of scope.
 */
#include "regex/RegexCalls.h"

#include <string.h>
#include <string>

int OpenHilightRegex(REGEX_LIBRARY* lib, UINT codePage, JRE2_RECORD* record, const char* pattern, uint32_t* error) {
  if (error) *error = 0;
  // Zeroed before the library is checked, so a failure on any path leaves size 0 and
  // IsHilightRegexOpen answers no.
  memset(record, 0, sizeof *record);
  if (!IsRegexLibraryBound(lib) || !lib->Jre2Compile) return 0;
  record->size = JRE2_RECORD_SIZE;
  if (!RegexOpenRecord(lib, record)) {
    if (error) *error = record->error;
    record->size = 0;
    return 0;
  }
  if (lib->Jre2SetCodePage) lib->Jre2SetCodePage(record, codePage);
  if (lib->SetJreForHilight) lib->SetJreForHilight(record, 1);
  if (!lib->Jre2Compile(record, pattern)) {
    if (error) *error = record->error;
    // A record that did not compile is closed here: nobody would close it later.
    RegexCloseRecord(lib, record);
    record->size = 0;
    return 0;
  }
  return 1;
}

void CloseHilightRegex(REGEX_LIBRARY* lib, JRE2_RECORD* record) {
  if (!record || record->size != JRE2_RECORD_SIZE) return;
  if (IsRegexLibraryBound(lib)) RegexCloseRecord(lib, record);
  record->size = 0;
}

int CallJre2Match(REGEX_LIBRARY* lib, JRE2_RECORD* record, const char* text, int length) {
  if (!IsRegexLibraryBound(lib) || !IsHilightRegexOpen(record)) return 0;
  if (lib->Jre2GetMatchInfo_V318) return lib->Jre2GetMatchInfo_V318(record, text, length, 0, nullptr);
  return lib->Jre2GetMatchInfo ? lib->Jre2GetMatchInfo(record, text, length, 0) : 0;
}

int MatchExpression(REGEX_LIBRARY* lib, JRE2_RECORD* record, FUZZY_RECORD* fuzzyRecord, const char* text,
                    int length, int fuzzy, uint32_t wordFlags) {
  if (!IsRegexLibraryBound(lib) || !IsHilightRegexOpen(record)) return 0;
  bool convert = fuzzy && fuzzyRecord && lib->Fuzzy_Open && lib->Fuzzy_ConvertTarget &&
                 lib->Fuzzy_RealPos2FindPos && lib->Fuzzy_FindArea2RealArea;
  if (!convert) return CallJre2Match(lib, record, text, length);
  // record->start is an offset in the caller's text, but the library must see one in the converted
  // text. The original is put back after the call, found or not, so a caller can go on from it.
  uint32_t start = record->start;
  if (!lib->Fuzzy_ConvertTarget(fuzzyRecord, text) || !fuzzyRecord->text) return 0;
  record->start = (uint32_t)lib->Fuzzy_RealPos2FindPos(fuzzyRecord, (int)start);
  int found = lib->Jre2GetMatchInfo_V318
                  ? lib->Jre2GetMatchInfo_V318(record, fuzzyRecord->text, -1, wordFlags, fuzzyRecord)
                  : (lib->Jre2GetMatchInfo ? lib->Jre2GetMatchInfo(record, fuzzyRecord->text, -1, wordFlags) : 0);
  record->start = start;
  if (!found) return 0;
  int matchLength = (int)record->matchLength;
  int position = lib->Fuzzy_FindArea2RealArea(fuzzyRecord, (int)record->matchPosition, &matchLength);
  // Mapping back can give a position before the place the search began. The part in front is cut
  // off: with start 10, position 8 and length 5, the result is position 10 and length 3.
  if (position < (int)start) {
    matchLength -= (int)start - position;
    if (matchLength < 0) matchLength = 0;
    position = (int)start;
  }
  record->matchPosition = (uint32_t)position;
  record->matchLength = (uint32_t)matchLength;
  return found;
}

namespace {

int CharStep(UINT codePage, const char* p, const char* end) {
  unsigned char b = (unsigned char)*p;
  if (b == 0x1A && end - p >= 4) return 4;
  if (end - p >= 2 && IsDBCSLeadByteEx(codePage, b)) return 2;
  return 1;
}

// The pattern without its "\f" separators, split before separator `at` (1-based);
// false when the pattern has fewer separators than at - 1.
bool SplitAtSeparator(UINT codePage, const char* pattern, int at, std::string* head, std::string* tail) {
  head->clear();
  tail->clear();
  int seen = 0;
  const char* end = pattern + strlen(pattern);
  for (const char* p = pattern; p < end;) {
    if (p[0] == '\\' && p + 1 < end && p[1] == 'f') {
      seen++;
      p += 2;
      continue;
    }
    // A backslash is copied together with the whole character after it. In "\\f" the first two
    // bytes are therefore one escaped backslash, and the f is plain text, not a separator.
    int step = p[0] == '\\' && p + 1 < end ? 1 + CharStep(codePage, p + 1, end) : CharStep(codePage, p, end);
    (seen < at ? head : tail)->append(p, (size_t)step);
    p += step;
  }
  // With "a\fb", at 1 gives head "a" and tail "b"; at 2 gives head "ab" and an empty tail; at 3 is
  // refused.
  return seen + 1 >= at;
}

// A lazy quantifier ends the text: its "?" is removed.
bool StripLazyEnd(std::string* s) {
  size_t n = s->size();
  if (n < 2 || (*s)[n - 1] != '?') return false;
  char q = (*s)[n - 2];
  if (q == '*' || q == '+' || q == '?' || q == '}') {
    s->resize(n - 1);
    return true;
  }
  return false;
}

// One temporary expression. The destructor closes the record only while open is set, so a failed
// compile, which closes it at once, is not closed twice.
struct Compiled {
  REGEX_LIBRARY* lib;
  JRE2_RECORD record;
  bool open = false;
  Compiled(REGEX_LIBRARY* l, UINT cp, int caseSensitive, const std::string& pattern) : lib(l) {
    memset(&record, 0, sizeof record);
    if (!IsRegexLibraryBound(lib) || !lib->Jre2Compile) return;
    record.size = JRE2_RECORD_SIZE;
    if (!RegexOpenRecord(lib, &record)) return;
    open = true;
    if (lib->Jre2SetCodePage) lib->Jre2SetCodePage(&record, cp);
    if (!caseSensitive) record.flags |= JRE2_FLAG_IGNORE_CASE;
    if (!lib->Jre2Compile(&record, pattern.c_str())) {
      RegexCloseRecord(lib, &record);
      open = false;
    }
  }
  ~Compiled() {
    if (open) RegexCloseRecord(lib, &record);
  }
  // First match in text from 0; position and length out.
  bool Find(const std::string& text, int* position, int* length) {
    if (!open) return false;
    record.start = 0;
    if (!CallJre2Match(lib, &record, text.c_str(), (int)text.size())) return false;
    *position = (int)record.matchPosition;
    *length = (int)record.matchLength;
    return true;
  }
};

}  // namespace

// Tries each character boundary e of the found text as the end of the part: the pattern before the
// separator must match up to e, and the rest must match from e on. Of several fits a greedy head
// takes the last and a lazy one the first. For "a*\fa*" on "aaa" that is 3, and for "a*?\fa*" it
// is 0.
int TagPartEnd(REGEX_LIBRARY* lib, UINT codePage, int caseSensitive, const char* pattern, int part,
               const char* found, int foundLength) {
  std::string head, tail;
  if (part <= 0) return 0;
  if (!SplitAtSeparator(codePage, pattern, part, &head, &tail)) return 0;
  if (head.empty()) return 0;
  if (tail.empty()) return foundLength;
  bool lazy = StripLazyEnd(&head);
  std::string text(found, (size_t)foundLength);
  Compiled headAny(lib, codePage, caseSensitive, head);
  Compiled headAtEnd(lib, codePage, caseSensitive, "(?:" + head + ")\\z");
  Compiled tailAtStart(lib, codePage, caseSensitive, "\\A(?:" + tail + ")");
  if (!headAny.open || !headAtEnd.open || !tailAtStart.open) return -1;
  int hp, hl, tp, tl;
  // The head occurs nowhere in the text, so the part can only be empty, and that holds only if the
  // tail matches right at the start.
  if (!headAny.Find(text, &hp, &hl)) return tailAtStart.Find(text, &tp, &tl) ? 0 : -1;
  int result = -1;
  const char* base = text.c_str();
  const char* end = base + text.size();
  for (int e = hp; e <= (int)text.size();) {
    std::string cut(base, (size_t)e);
    if (headAtEnd.Find(cut, &tp, &tl)) {
      std::string rest = e < (int)text.size() ? std::string(base + e, text.size() - (size_t)e) : std::string("\n");
      if (tailAtStart.Find(rest, &tp, &tl)) {
        result = e;
        if (lazy) break;
      }
    }
    if (e == (int)text.size()) break;
    e += CharStep(codePage, base + e, end);
  }
  if (result >= 0) return result;
  if (headAny.Find("\n", &tp, &tl)) return tailAtStart.Find(text, &tp, &tl) ? 0 : hp + hl;
  return hp + hl;
}
