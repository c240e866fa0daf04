// URLs, mail addresses, file names and numbers in plain text. The link passes colour
// their finds and set the link flags by which the window opens a link on a click.
#include <string.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/GenericPasses.h"
#include "platform/TextUtil.h"
#include "regex/RegexCalls.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

// Bounds-checked access to the text. At gives 0 outside it and the class tests give false, so the
// passes can look ahead or behind without checking. Step has no such check and needs an offset
// inside the text.
struct Text {
  CText* t;
  const char* b;
  int32_t n;
  unsigned char At(int32_t i) const { return i >= 0 && i < n ? (unsigned char)b[i] : 0; }
  bool Lead(int32_t i) const { return i >= 0 && i < n && IsLeadByte(t, At(i)); }
  bool Mail(int32_t i) const { return i >= 0 && i < n && IsClass0Byte(t, At(i)); }
  bool Url(int32_t i) const { return i >= 0 && i < n && IsClass1Byte(t, At(i)); }
  bool File(int32_t i) const { return i >= 0 && i < n && IsExtWordCharByte(t, At(i)); }
  bool Ident(int32_t i) const { return i >= 0 && i < n && IsIdentCharByte(t, At(i)); }
  bool Letter(int32_t i) const { return i >= 0 && i < n && IsAsciiLetterByte(t, At(i)); }
  bool Digit(int32_t i) const { return At(i) >= '0' && At(i) <= '9'; }
  bool Inside(int32_t i) const { return InsideCharacter(t, b, n, i) != 0; }
  int Step(int32_t i) const { return CharStepAt(t, b + i, b + n); }
};

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Compares backwards from the colon, with word given in lower case. For "HTTP:" the colon is at 4,
// so bytes 0 to 3 are folded and compared with "http".
bool WordBefore(const Text& x, int32_t colon, const char* word) {
  int32_t n = (int32_t)strlen(word);
  if (colon < n) return false;
  for (int32_t i = 0; i < n; i++)
    if (Lower(x.At(colon - n + i)) != word[i]) return false;
  return true;
}

// The link rule of the configuration: links only inside strings or comments.
bool LinkRuleRejects(ColorView* view, COLOR_LINE* line, int32_t start, int32_t end) {
  uint32_t euf = More(view).CustomEUF;
  if (!(euf & 0x3000)) return false;
  // 0x400000 is the "only" bit of CheckAdditionalRuleInLine and the targets sit in bits 16 to 21.
  // With both options on the targets are 0x12, that is 16 for strings and 2 for comments, so a
  // link touching a run of another kind is rejected.
  uint32_t rule = 0xC00000;
  if (euf & 0x1000) rule |= 0x100000;
  if (euf & 0x2000) rule |= 0x20000;
  return CheckAdditionalRuleInLine(line, start, end - start, rule) != 0;
}

// Returns 0 when either step fails; the passes then stop and report whether they had coloured
// anything before.
int ColorLink(COLOR_LINE* line, int cls, uint32_t flags, int32_t start, int32_t end) {
  return AddColorRange(line, cls, start, end) && AddRunFlags(line, flags, start, end);
}

}  // namespace

// Each target is one bit. A string answers to 16 and to 32, so it also matches a rule for tags. A
// class with no bit matches no target, which means an "only" rule catches it and a plain rule does
// not.
uint32_t RuleTargetsOfClass(int cls) {
  switch (cls) {
    case CLASS_NORMAL: return 1;
    case CLASS_COMMENT: return 2;
    case CLASS_TAG: case CLASS_TAG_ELEMENT: case CLASS_TAG_ATTRIBUTE: return 32;
    case CLASS_STRING: return 16 | 32;
    case CLASS_SCRIPT: return 8;
    case CLASS_IFDEF_DISABLED: return 4;
    default: return 0;
  }
}

// Returns 1 when the rule catches the range: with the "only" bit, as soon as one overlapped run
// lies outside the targets, otherwise as soon as one lies within them. Take a comment run 0 to 10,
// a normal run 10 to 20 and "only comments": the range 8 to 12 touches the normal run and gives 1.
// A length of 0 tests the run that holds the column.
int CheckAdditionalRuleInLine(const COLOR_LINE* line, int32_t column, int32_t length, uint32_t ruleWord) {
  uint32_t targets = (ruleWord >> 16) & 0x3F;
  bool only = (ruleWord & 0x400000) != 0;
  for (int k = 0; k < line->count; k++) {
    // A run ends where the next one starts, so the array must hold a closing entry at index count.
    int32_t s = line->runs[k].start, e = line->runs[k + 1].start;
    bool overlaps = length > 0 ? (s < column + length && e > column) : (s <= column && column < e);
    if (!overlaps) continue;
    uint32_t got = RuleTargetsOfClass((int)(line->runs[k].attribute & CLASS_MASK));
    if (only ? !(got & targets) : (got & targets) != 0) return 1;
  }
  return 0;
}

// Searches for ":" and checks for a scheme just before it, then finds the link's end by the rules
// of that kind. A colon that fails any test costs nothing more, as the search resumes right after
// it.
int UrlPass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line) {
  Text x{view->text, text, length};
  int colored = 0;
  int32_t from = 0;
  while (from < length) {
    const char* c = static_cast<const char*>(memchr(text + from, ':', (size_t)(length - from)));
    if (!c) break;
    int32_t colon = (int32_t)(c - text);
    from = colon + 1;
    enum { NONE, FILE_KIND, WEB, MAIL } kind = NONE;
    int32_t start = -1;
    static const struct {
      const char* word;
      int kind;
    } schemes[] = {{"file", FILE_KIND}, {"rtsp", WEB}, {"nntp", WEB}, {"http", WEB}, {"news", WEB},
                   {"telnet", WEB},     {"ftp", WEB},  {"mms", WEB},  {"https", WEB}, {"mailto", MAIL}};
    // Because the words are matched back from the colon, "http" cannot match in "https:" and the
    // order of the table does not matter.
    for (const auto& s : schemes)
      if (WordBefore(x, colon, s.word)) {
        kind = (decltype(kind))s.kind;
        start = colon - (int32_t)strlen(s.word);
        break;
      }
    if (kind == NONE) continue;
    // The scheme must begin a word: "sftp:" matches "ftp" but is refused for the "s" before it. An
    // identifier byte that is really the trail of a double-byte character does not count against
    // it.
    if (x.Inside(start) || (start > 0 && x.Ident(start - 1) && !x.Inside(start - 1))) continue;
    int32_t end = colon + 1;
    unsigned char opener = x.At(start - 1);
    // After "<" or a quote the link runs to the matching closer, or to a blank or control byte,
    // and the rules per kind below are not applied.
    if (start > 0 && (opener == '<' || opener == '"')) {
      unsigned char closer = opener == '<' ? '>' : '"';
      while (end < length && x.At(end) != closer && x.At(end) >= '!') end += x.Step(end);
    } else if (kind == FILE_KIND) {
      while (end < length && x.At(end) == '/') end++;
      if (x.Letter(end) && (x.At(end + 1) == ':' || x.At(end + 1) == '|')) end += 2;
      else if (x.Letter(end)) end++;
      while (end < length) {
        unsigned char b = x.At(end);
        if (b == 0x81 && x.At(end + 1) == 0x40) break;
        if (x.File(end) || b == '(' || b == ')' || b == '.') end++;
        else if (x.Lead(end) && end + 1 < length) end += 2;
        else break;
      }
    } else if (kind == WEB) {
      if (x.At(colon + 1) != '/' || x.At(colon + 2) != '/') continue;
      int32_t host = colon + 3, q = host, cont = host;
      bool allowDouble = true, inDouble = false;
      while (q < length) {
        unsigned char b = x.At(q);
        if (x.Lead(q) && q + 1 < length) {
          if (b == 0x81 && x.At(q + 1) == 0x40 && view->fullWidthSpaceBlank) break;
          if (!allowDouble && !inDouble) break;
          inDouble = true;
          q += 2;
          continue;
        }
        if (inDouble) {
          if (b != '.' && b != '/') break;
          inDouble = false;
        }
        if (b == '.' && Lower(x.At(q + 1)) == 'j' && Lower(x.At(q + 2)) == 'p') {
          cont = q + 3;
          break;
        }
        if (b == '.' || b == '/') allowDouble = true;
        else if (x.Url(q)) allowDouble = false;
        else break;
        q++;
      }
      end = cont;
      int32_t open = -1;
      while (end < length) {
        unsigned char b = x.At(end);
        if (b == '(') {
          if (open < 0) open = end;
        } else if (b == ')') {
          if (open < 0) break;
          open = -1;
        } else if (!x.Url(end)) {
          break;
        }
        end++;
      }
      if (open >= 0) end = open;
    } else {
      while (end < length && x.Url(end)) end++;
    }
    if (end <= start) continue;
    if (LinkRuleRejects(view, line, start, end)) continue;
    if (!ColorLink(line, CLASS_URL, RUN_LINK, start, end)) return colored;
    colored = 1;
    // Colons inside the link, such as the one before a port, are not examined again.
    from = end;
  }
  return colored;
}

// Finds "@" and widens the address in both directions. The search starts at 1 because an "@" at 0
// has nothing before it.
int MailPass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line) {
  Text x{view->text, text, length};
  int colored = 0;
  int32_t from = 1;
  while (from < length) {
    const char* a = static_cast<const char*>(memchr(text + from, '@', (size_t)(length - from)));
    if (!a) break;
    int32_t at = (int32_t)(a - text);
    from = at + 1;
    // Later signs would have even fewer bytes after them, so the search ends here.
    if (length - at - 1 < 2) break;
    // The byte before "@" must not be the trail of a double-byte character.
    if (!x.Mail(at + 1) || !(x.Mail(at - 1) || x.At(at - 1) == '=') || x.Inside(at - 1)) continue;
    int32_t start = at;
    while (start > 0 && (x.Mail(start - 1) || x.At(start - 1) == '=' || x.At(start - 1) == '+')) start--;
    // When the walk back ends on "//", the text is the user part of a URL and not an address of
    // its own.
    if (x.At(start) == '/' && x.At(start + 1) == '/') continue;
    int32_t end = at + 1;
    // The part after "@" needs a dot, so "me@host" stays plain. A "?" ends the address and keeps
    // mail parameters out of the link.
    bool dot = false;
    while (end < length && x.Mail(end) && x.At(end) != '?') {
      if (x.At(end) == '.') dot = true;
      end++;
    }
    if (!dot) continue;
    // The walk back goes byte by byte and can halt on the trail of a double-byte character, which
    // must not be split.
    if (x.Inside(start)) start++;
    if (LinkRuleRejects(view, line, start, end)) continue;
    if (!ColorLink(line, CLASS_MAIL, RUN_LINK | RUN_LINK_MAIL, start, end)) return colored;
    colored = 1;
    from = end;
  }
  return colored;
}

// Works outwards from a dot: first the extension to its end, then the name back to its start, and
// last the byte before the name. The limits leave at least one byte on each side of the dot.
int FileNamePass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line) {
  Text x{view->text, text, length};
  int colored = 0;
  int32_t from = 1;
  while (from < length - 1) {
    const char* d = static_cast<const char*>(memchr(text + from, '.', (size_t)(length - 1 - from)));
    if (!d) break;
    int32_t dot = (int32_t)(d - text);
    from = dot + 1;
    // Keeps decimal numbers such as "3.14" from passing as file names.
    if (!x.Letter(dot + 1)) continue;
    // Further dots belong to the extension, so "a.tar.gz" is settled at its first dot with ext at
    // 8.
    int32_t ext = dot + 1;
    while (ext < length && (x.Letter(ext) || x.Digit(ext) || x.At(ext) == '.')) ext++;
    if (x.At(ext - 1) == '.') continue;
    if (ext < length) {
      unsigned char b = x.At(ext);
      // The name must be followed by a blank, one of these signs or a double-byte character. The
      // test against 0x20 comes first and also takes a 0 byte, which strchr would find as its
      // terminator.
      if (!(b <= 0x20 || strchr("\"'<>(){}#?,", b) || x.Lead(ext))) continue;
    }
    unsigned char before = x.At(dot - 1);
    if (before == '/' || before == '\\') continue;
    int32_t start = dot;
    bool dropped = false;
    for (;;) {
      while (start > 0 && x.File(start - 1)) {
        bool sep = x.At(start - 1) == '/' || x.At(start - 1) == '\\';
        if (sep && start - 2 >= 0 && (x.At(start - 2) == '/' || x.At(start - 2) == '\\')) {
          if (x.At(start - 1) == '\\' && x.At(start - 2) == '\\') {
            start -= 2;   // a network path: the walk stops before the first backslash
            goto walked;
          }
          dropped = true;
          goto walked;
        }
        start--;
      }
      // Stopped right after a separator: dots before it belong to a relative path.
      if (start > 0 && start < dot && (x.At(start) == '/' || x.At(start) == '\\') && x.At(start - 1) == '.') {
        // Steps over "." or ".." and repeats for the separator before it, so "../../a.c" is taken
        // whole. In "../a.c" the walk halts at 2, dots goes from 1 to 0 and the name starts at 0.
        int32_t dots = start - 1;
        if (dots > 0 && x.At(dots - 1) == '.') dots--;
        if (dots > 0 && x.At(dots - 1) == '.') break;   // three dots: not a path step
        start = dots;
        if (start > 0 && (x.At(start - 1) == '/' || x.At(start - 1) == '\\')) {
          start--;
          continue;
        }
      }
      break;
    }
  walked:
    if (dropped) continue;
    if (x.Inside(start)) start++;
    if (start >= dot) continue;
    // Takes in a drive: for "c:\a.txt" the walk halts at 2 and start moves back to 0.
    if (start >= 2 && x.At(start - 1) == ':' && ((x.At(start - 2) | 0x20) >= 'a' && (x.At(start - 2) | 0x20) <= 'z') &&
        !x.Inside(start - 2))
      start -= 2;
    if (x.Inside(start)) continue;
    if (start > 0) {
      unsigned char b = x.At(start - 1);
      if (!(b <= 0x20 || strchr("\"'<>(){}=", b) || x.Inside(start - 1))) continue;
    }
    if (LinkRuleRejects(view, line, start, ext)) continue;
    if (!ColorLink(line, CLASS_FILE_NAME, RUN_LINK | RUN_LINK_FILE, start, ext)) return colored;
    colored = 1;
    from = ext;
  }
  return colored;
}

// Finds the end of a binary, hexadecimal or decimal number, then lets the whole-word test decide.
// end stays -1 when no form fits.
int NumberPass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line) {
  Text x{view->text, text, length};
  CText* t = view->text;
  int colored = 0;
  for (int32_t b = 0; b < length;) {
    int32_t s = b, end = -1;
    bool minus = false;
    unsigned char c = x.At(b);
    if (c == '0' && (x.At(b + 1) == 'b' || x.At(b + 1) == 'B')) {
      // The loop needs no bounds check, since At gives 0 past the end. At least one digit must
      // follow the prefix.
      int32_t e = b + 2;
      while (x.At(e) == '0' || x.At(e) == '1') e++;
      if (e > b + 2) {
        if (x.At(e) == 'l' || x.At(e) == 'L') e++;
        end = e;
      }
    } else if (c == '0' && (x.At(b + 1) == 'x' || x.At(b + 1) == 'X')) {
      // strchr also finds its own terminator, so a 0 byte needs the separate test.
      int32_t e = b + 2;
      while (e < length && strchr("0123456789abcdefABCDEF", x.At(e)) && x.At(e)) e++;
      // Letters and digits after the hexadecimal digits are taken as a suffix, as in "0x1FUL".
      if (e > b + 2) {
        while (e < length && (x.Letter(e) || x.Digit(e))) e++;
        end = e;
      }
    } else if (x.Digit(b) || c == '.') {
      int32_t e = b;
      int digits = 0;
      while (e < length) {
        if (x.Digit(e)) digits++;
        else if (!(x.At(e) == '.' && !(e > b && x.At(e - 1) == '.'))) break;   // a second "." in a row ends it
        e++;
      }
      if (digits) {
        // The sign is taken on trial; the whole-word test below may give it back.
        if (b > 0 && x.At(b - 1) == '-') {
          s = b - 1;
          minus = true;
        }
        bool endsInDot = x.At(e - 1) == '.';
        // Only a signed exponent needs this branch, because "+" or "-" would end the number:
        // "1.5e+3" goes from 3 to 6. "1e5" is covered by the suffix loop below.
        if ((x.At(e) == 'e' || x.At(e) == 'E') && (x.At(e + 1) == '+' || x.At(e + 1) == '-')) {
          e += 2;
          while (e < length && (x.Letter(e) || x.Digit(e))) e++;
          end = e;
        } else if (!endsInDot) {
          while (e < length && (x.Letter(e) || x.Digit(e))) e++;
          end = e;
        } else if (!x.Letter(e)) {
          end = e;
        }
      }
    }
    if (end < 0) {
      b += x.Step(b);
      continue;
    }
    bool whole = IsWholeWordMatch(t, text, length, s, end - s) != 0;
    // After ")" the minus is a subtraction, so "(a)-1" colours just the "1".
    if (minus && (!whole || (s > 0 && x.At(s - 1) == ')'))) {
      s++;
      whole = IsWholeWordMatch(t, text, length, s, end - s) != 0;
    }
    if (whole) {
      if (!AddColorRange(line, CLASS_NUMBER, s, end)) return colored;
      colored = 1;
    }
    // A number that failed the whole-word test is skipped as a whole and not tried again from its
    // middle.
    b = end > b ? end : b + 1;
  }
  return colored;
}

int CustomLinkPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t length,
                   COLOR_LINE* line, int kind, int matchCase, int anyPosition) {
  SettingsRecord* r = view->settings;
  (void)text;
  if (!r->linkPatterns) {
    // The patterns are compiled on first use. Moving startTick on by the time spent keeps the
    // compilation out of what is measured from it.
    DWORD started = ColorViewTick(view);
    CompileLinkPatterns(r, view->settingsHost);
    view->startTick += ColorViewTick(view) - started;
  }
  if (!r->linkPatterns || kind < 0 || kind > 2 || !r->linkCompiled[kind]) return 0;
  JRE2_RECORD* record = reinterpret_cast<JRE2_RECORD*>(&r->linkPatterns[kind]);
  if (!IsHilightRegexOpen(record)) return 0;
  const char* copy = matchCase ? exact : lower;
  // The copy is null when its buffer could not be had or was not prepared; the pass then finds
  // nothing.
  if (!copy) return 0;
  // Both tables are indexed by kind and must keep the same order as linkPatterns.
  static const int classes[3] = {CLASS_MAIL, CLASS_URL, CLASS_FILE_NAME};
  static const uint32_t flags[3] = {RUN_LINK | RUN_LINK_MAIL, RUN_LINK, RUN_LINK | RUN_LINK_FILE};
  int colored = 0;
  MatchWalk walk{view, record, copy, length};
  walk.wholeWord = !anyPosition;
  int32_t pos = 0, s, e;
  while (walk.Next(&pos, &s, &e)) {
    if (LinkRuleRejects(view, line, s, e)) {
      // A rejected match may hide a later one that overlaps it, so the search resumes one byte
      // after its start. An accepted one is passed over whole.
      pos = s + 1;
      continue;
    }
    if (!ColorLink(line, classes[kind], flags[kind], s, e)) return colored;
    colored = 1;
    pos = e;
  }
  return colored;
}

int LinkPassOfKind(ColorView* view, int kind, const char* text, const char* exact, const char* lower, int32_t length,
                   COLOR_LINE* line) {
  // Each kind has four bits. With CustomEUF 0x050 and kind 1 the shift leaves 5: the custom
  // pattern is on, case is ignored and matches may start anywhere.
  uint32_t bits = More(view).CustomEUF >> (4 * kind);   // on, match case, any position
  if (bits & 1) return CustomLinkPass(view, text, exact, lower, length, line, kind, (bits & 2) != 0, (bits & 4) != 0);
  return kind == LINK_URL ? UrlPass(view, text, length, line)
                          : kind == LINK_MAIL ? MailPass(view, text, length, line) : FileNamePass(view, text, length, line);
}

// Sets the line up for loose bytes instead of a row of the document. The line keeps the pointer,
// so bytes must stay valid as long as its text is used.
int LinkPassesOnText(ColorView* view, const char* bytes, int32_t n, COLOR_LINE* line) {
  ResetColorLine(line, view, n);
  line->text = bytes;
  line->length = n;
  line->rowStart = 0;
  line->rowEnd = ROW_END_OPEN;
  const FileTypeFields& m = More(view);
  uint32_t euf = m.CustomEUF;
  // 0x111 holds the "on" bits of the three kinds; the copies are made just for custom patterns, as
  // the built-in passes read bytes directly.
  bool custom = m.EufAnyFirst && (euf & 0x111);
  LineBuffer exactBuffer, lowerBuffer;
  const char* exact = nullptr;
  char* lower = nullptr;
  if (custom) {
    if (AcquireLineBuffer(&exactBuffer, n + 2)) {
      memcpy(exactBuffer.data, bytes, (size_t)n);
      exactBuffer.data[n] = 0;
      exact = exactBuffer.data;
    }
    if (AcquireLineBuffer(&lowerBuffer, n + 2)) {
      memcpy(lowerBuffer.data, bytes, (size_t)n);
      lowerBuffer.data[n] = 0;
      // Lowering keeps each byte at its place, so offsets matched in this copy hold for the
      // original text.
      LowerAsciiDbcs(lowerBuffer.data, n);
      lower = lowerBuffer.data;
    }
  }
  int found = 0;
  if (m.ColorUrl) found |= LinkPassOfKind(view, LINK_URL, bytes, exact, lower, n, line);
  if (m.ColorEmail) found |= LinkPassOfKind(view, LINK_MAIL, bytes, exact, lower, n, line);
  if (m.ColorFN) found |= LinkPassOfKind(view, LINK_FILE, bytes, exact, lower, n, line);
  ReleaseLineBuffer(&exactBuffer);
  ReleaseLineBuffer(&lowerBuffer);
  return found;
}
