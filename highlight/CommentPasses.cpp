// The languages that need no more than comments and strings, some with a state or two
// for block comments and long strings that span lines. Most share one scanner driven
// by a table of rules; the rest have rules of their own.
#include <string.h>
#include "highlight/ColorView.h"
#include "highlight/LanguagePasses.h"
#include "text/CharClass.h"

namespace {

// One line being scanned. With line null, Color does nothing, and the same scan serves to find the
// state alone.
struct Scan {
  const char* text;
  const char* end;
  COLOR_LINE* line;
  CText* t;
  void Color(int cls, const char* from, const char* to) const {
    if (line && to > from) AddColorRange(line, cls, (int32_t)(from - text), (int32_t)(to - text));
  }
  // A lead byte that is the last byte of the line counts as one, so a step never passes end.
  int Step(const char* p) const { return (IsLeadByte(t, (unsigned char)*p) && p + 1 < end) ? 2 : 1; }
  bool At(const char* p, const char* word) const {
    size_t n = strlen(word);
    // p may equal end but not lie beyond it: a negative distance would turn into a huge size_t and
    // pass the test.
    return (size_t)(end - p) >= n && memcmp(p, word, n) == 0;
  }
  // Position of word at or after p, stepping over double-byte characters; null when absent.
  const char* Find(const char* p, const char* word) const {
    // Whole characters are stepped over because a trail byte can look like a delimiter: in
    // Shift-JIS it may be 0x7D, the code of "}".
    while (p < end) {
      if (At(p, word)) return p;
      p += Step(p);
    }
    return nullptr;
  }
};

// How a string finds its end: by the shared quoted-string skipper, at the next quote, or at the
// next quote that has no "^" before it as escape.
enum StringMode { STRING_ESCAPES, STRING_PLAIN, STRING_CARET };

struct StringRule {
  char quote;
  StringMode mode;
};
// state is what a line returns when the block is still open at its end, so the blocks of one table
// need different values. A null open marks an unused slot.
struct BlockRule {
  const char* open;
  const char* close;
  uint32_t state;
};
struct Rules {
  const char* lineComments[2];
  BlockRule blocks[2];
  StringRule strings[2];
  char quick;          // without runs, a line lacking this byte keeps the state
  // When false, the incoming state is ignored and 0 comes back, so an unclosed block or string
  // ends with its line.
  bool keepsState;
  bool cssState3;      // a single-quoted string running to a final backslash gives state 3
};

// Returns the position behind the string, or end when no closing quote is found; p must stand on
// the opening quote.
const char* SkipString(const Scan& s, const char* p, const StringRule& r, int* closed) {
  if (r.mode == STRING_ESCAPES) return SkipQuotedString(p, s.end, r.quote, s.t, closed);
  if (r.mode == STRING_PLAIN) {
    const char* q = SkipToChar(p, s.end, r.quote);
    *closed = q <= s.end && q > p + 1 && q[-1] == r.quote;
    return q;
  }
  for (const char* q = p + 1; q < s.end;) {
    if (*q == '^' && q + 1 < s.end) {
      // The character after "^" is skipped whole, even a double-byte one. In "a^"b" the middle
      // quote is passed over and the string closes at the last one. A "^" at the line's end is an
      // ordinary character.
      q += 1 + s.Step(q + 1);
      continue;
    }
    if (*q == r.quote) {
      *closed = 1;
      return q + 1;
    }
    q += s.Step(q);
  }
  *closed = 0;
  return s.end;
}

// Finishes a block left open by the line before, then tries blocks, line comments and strings, in
// that order, at each character. Returns the state the next line starts with.
uint32_t ScanWithRules(const Rules& rules, uint32_t state, const char* text, const char* end, COLOR_LINE* line,
                       ColorView* view) {
  Scan s{text, end, line, view->text};
  if (!rules.keepsState) state = 0;
  // The quick answer may not differ from a full scan: a CSS line with a single quote can
  // end in state 3 without any "/".
  if (!line && rules.quick && !memchr(text, rules.quick, (size_t)(end - text)) &&
      !(rules.cssState3 && memchr(text, '\'', (size_t)(end - text))))
    return state;
  const char* p = text;
  for (const BlockRule& b : rules.blocks) {
    if (!b.open || state != b.state) continue;
    const char* q = s.Find(p, b.close);
    if (!q) {
      s.Color(CLASS_COMMENT, text, end);
      return b.state;
    }
    p = q + strlen(b.close);
    s.Color(CLASS_COMMENT, text, p);
  }
  uint32_t result = 0;
  while (p < end) {
    bool handled = false;
    // Blocks are tried before line comments because AutoLisp opens a block with ";|", which would
    // otherwise be taken as a ";" comment.
    for (const BlockRule& b : rules.blocks) {
      if (!b.open || !s.At(p, b.open)) continue;
      const char* q = s.Find(p + strlen(b.open), b.close);
      if (!q) {
        s.Color(CLASS_COMMENT, p, end);
        return rules.keepsState ? b.state : 0;
      }
      s.Color(CLASS_COMMENT, p, q + strlen(b.close));
      p = q + strlen(b.close);
      handled = true;
      break;
    }
    if (handled) continue;
    for (const char* lc : rules.lineComments)
      if (lc && s.At(p, lc)) {
        s.Color(CLASS_COMMENT, p, end);
        return 0;
      }
    for (const StringRule& r : rules.strings) {
      if (!r.quote || *p != r.quote) continue;
      int closed = 0;
      const char* q = SkipString(s, p, r, &closed);
      s.Color(CLASS_STRING, p, q);
      if (rules.cssState3 && r.quote == '\'' && !closed && q == end && end[-1] == '\\') result = 3;
      p = q;
      handled = true;
      break;
    }
    if (!handled) p += s.Step(p);
  }
  return rules.keepsState ? result : 0;
}

const Rules kC = {{"//", nullptr}, {{"/*", "*/", 1}, {}}, {{'"', STRING_ESCAPES}, {'\'', STRING_ESCAPES}}, '/', true, false};
// No quick byte, since the two kinds of block share none. Their states 1 and 4 differ so that a
// "}" on a later line does not close a "(*".
const Rules kPascal = {{"//", nullptr}, {{"{", "}", 1}, {"(*", "*)", 4}}, {{'\'', STRING_PLAIN}, {}}, 0, true, false};
const Rules kAssembly = {{";", nullptr}, {}, {{'"', STRING_PLAIN}, {}}, 0, false, false};
const Rules kVerilog = {{"//", nullptr}, {{"/*", "*/", 1}, {}}, {{'"', STRING_ESCAPES}, {}}, '/', true, false};
const Rules kAutoLisp = {{";", nullptr}, {{";|", "|;", 1}, {}}, {{'"', STRING_ESCAPES}, {}}, '|', true, false};
const Rules kPlSql = {{"--", nullptr}, {{"/*", "*/", 1}, {}}, {{'"', STRING_PLAIN}, {'\'', STRING_PLAIN}}, '/', true, false};
const Rules kMacro = {{"//", nullptr}, {}, {{'"', STRING_ESCAPES}, {'\'', STRING_ESCAPES}}, 0, false, false};
const Rules kTermScript = {{";", nullptr}, {}, {{'"', STRING_CARET}, {}}, 0, false, false};
const Rules kFortran90 = {{"!", nullptr}, {}, {{'"', STRING_PLAIN}, {'\'', STRING_PLAIN}}, 0, false, false};
const Rules kCss = {{nullptr, nullptr}, {{"/*", "*/", 1}, {}}, {{'"', STRING_ESCAPES}, {'\'', STRING_ESCAPES}}, '/', true, true};

// Places outside the line count as boundaries, and the range is tested before p is read, so
// callers may pass the byte before text or the one at end.
bool IsWordBoundaryByte(CText* t, const char* p, const char* begin, const char* end) {
  return p < begin || p >= end || !IsIdentOrHighByte(t, (unsigned char)*p);
}

// A comment line of VisualBasic continues when it ends with a blank and "_".
uint32_t VbCommentEnd(const char* end, const char* from) {
  // "' note _" continues and gives 1, "' note_" does not. from is the start of the comment, so the
  // blank must belong to it as well.
  return (end - from >= 2 && end[-1] == '_' && (end[-2] == ' ' || end[-2] == '\t')) ? 1 : 0;
}

}  // namespace

// The passes that are one table of rules each.
#define TW_RULES_PASS(name, rules) \
  uint32_t name(uint32_t s, const char* t, const char* e, COLOR_LINE* l, ColorView* v, uint32_t) { \
    return ScanWithRules(rules, s, t, e, l, v);                                                    \
  }
// Each pass takes the state its line starts with and returns the one for the next line; the last
// parameter is not used here.
TW_RULES_PASS(CLinePass, kC)
TW_RULES_PASS(PascalLinePass, kPascal)
TW_RULES_PASS(AssemblyLinePass, kAssembly)
TW_RULES_PASS(VerilogLinePass, kVerilog)
TW_RULES_PASS(AutoLispLinePass, kAutoLisp)
TW_RULES_PASS(PlSqlLinePass, kPlSql)
TW_RULES_PASS(MacroLinePass, kMacro)
TW_RULES_PASS(TermScriptLinePass, kTermScript)
TW_RULES_PASS(Fortran90LinePass, kFortran90)
#undef TW_RULES_PASS

uint32_t CssLinePass(uint32_t s, const char* t, const char* e, COLOR_LINE* l, ColorView* v, uint32_t) {
  // State 3 only says that a string reached the line end: the next line starts afresh.
  return ScanWithRules(kCss, s == 3 ? 0 : s, t, e, l, v);
}

// State 1 means that the comment of the line before runs on: this line is then comment as a whole
// and may itself hand on state 1.
uint32_t VisualBasicLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                             uint32_t) {
  Scan s{text, end, line, view->text};
  if (state == 1) {
    s.Color(CLASS_COMMENT, text, end);
    return VbCommentEnd(end, text);
  }
  const char* afterString = nullptr;
  for (const char* p = text; p < end;) {
    if (*p == '\'') {
      s.Color(CLASS_COMMENT, p, end);
      return VbCommentEnd(end, p);
    }
    // Rem counts in either case, but as a whole word: "x = 1: Rem note" starts a comment, "remark"
    // and "prem" do not.
    if ((*p == 'R' || *p == 'r') && (p == text || p == afterString || IsWordBoundaryByte(s.t, p - 1, text, end)) &&
        end - p >= 3 && _strnicmp(p, "rem", 3) == 0 && IsWordBoundaryByte(s.t, p + 3, text, end)) {
      s.Color(CLASS_COMMENT, p, end);
      return VbCommentEnd(end, p);
    }
    if (*p == '"') {
      const char* q = SkipToChar(p, end, '"');
      s.Color(CLASS_STRING, p, q);
      p = afterString = q;
      continue;
    }
    p += s.Step(p);
  }
  return 0;
}

uint32_t VhdlLinePass(uint32_t, const char* text, const char* end, COLOR_LINE* line, ColorView* view, uint32_t) {
  Scan s{text, end, line, view->text};
  for (const char* p = text; p < end;) {
    if (s.At(p, "--")) {
      s.Color(CLASS_COMMENT, p, end);
      break;
    }
    if (*p == '"') {
      const char* q = SkipToChar(p, end, '"');
      s.Color(CLASS_STRING, p, q);
      p = q;
      continue;
    }
    // A tick opens a literal when another tick follows exactly one character later: '0' is
    // coloured as 3 bytes, while the tick in clk'event is passed over as plain text.
    if (*p == '\'' && p + 1 < end) {
      int n = s.Step(p + 1);
      if (p + 1 + n < end && p[1 + n] == '\'') {
        s.Color(CLASS_STRING, p, p + 2 + n);
        p += 2 + n;
        continue;
      }
    }
    p += s.Step(p);
  }
  return 0;
}

uint32_t TexLinePass(uint32_t, const char* text, const char* end, COLOR_LINE* line, ColorView* view, uint32_t) {
  Scan s{text, end, line, view->text};
  for (const char* p = text; p < end; p += s.Step(p)) {
    if (*p != '%') continue;
    int slashes = 0;
    // An odd number of backslashes escapes the percent sign: "\%" is text, while in "\\%" the
    // backslashes pair off and the comment begins.
    for (const char* b = p - 1; b >= text && *b == '\\'; b--) slashes++;
    if (slashes % 2 == 0) {
      s.Color(CLASS_COMMENT, p, end);
      break;
    }
  }
  return 0;
}

uint32_t Fortran77LinePass(uint32_t, const char* text, const char* end, COLOR_LINE* line, ColorView* view, uint32_t) {
  Scan s{text, end, line, view->text};
  // The first byte of the line alone decides, so a statement starting with C in column one is
  // comment too.
  if (text < end && (*text == '*' || *text == 'C' || *text == 'c')) {
    s.Color(CLASS_COMMENT, text, end);
    return 0;
  }
  for (const char* p = text; p < end;) {
    if (*p == '\'') {
      const char* q = SkipToChar(p, end, '\'');
      s.Color(CLASS_STRING, p, q);
      p = q;
      continue;
    }
    p += s.Step(p);
  }
  return 0;
}

uint32_t PythonLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                        uint32_t) {
  Scan s{text, end, line, view->text};
  const char* p = text;
  // The two states keep the kinds of triple quote apart: in state 2 a line holding ''' but no """
  // stays string throughout and returns 2 again.
  if (state == 2 || state == 3) {
    const char* close = state == 2 ? "\"\"\"" : "'''";
    const char* q = s.Find(p, close);
    if (!q) {
      s.Color(CLASS_STRING, text, end);
      return state;
    }
    p = q + 3;
    s.Color(CLASS_STRING, text, p);
  }
  while (p < end) {
    if (*p == '#') {
      s.Color(CLASS_COMMENT, p, end);
      return 0;
    }
    if (*p == '"' || *p == '\'') {
      const char* triple = *p == '"' ? "\"\"\"" : "'''";
      // Has to be tested before the plain string, or """ would be read as an empty string followed
      // by a new opening quote.
      if (s.At(p, triple)) {
        const char* q = s.Find(p + 3, triple);
        if (!q) {
          s.Color(CLASS_STRING, p, end);
          return *p == '"' ? 2 : 3;
        }
        s.Color(CLASS_STRING, p, q + 3);
        p = q + 3;
        continue;
      }
      // A string with single quote marks hands on no state, so whether it was closed is not asked.
      const char* q = SkipQuotedString(p, end, *p, s.t, nullptr);
      s.Color(CLASS_STRING, p, q);
      p = q;
      continue;
    }
    p += s.Step(p);
  }
  return 0;
}

uint32_t ExplorerPageLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                              uint32_t) {
  Scan s{text, end, line, view->text};
  // Nothing leads out of state 1: once a line begins with "[links]", that line and those after it
  // are comment.
  if (state == 1) {
    s.Color(CLASS_COMMENT, text, end);
    return 1;
  }
  if (s.At(text, "[links]")) {
    s.Color(CLASS_COMMENT, text, end);
    return 1;
  }
  // The name lies inside the tag range and is coloured after it. For "[a:x.txt]" colon is 2, close
  // 8 and after 9, so the tag covers bytes 0 to 9 and the name 3 to 8.
  auto link = [&](const char* open, const char* colon, const char* close, const char* after) {
    s.Color(CLASS_TAG, open, after);
    s.Color(CLASS_FILE_NAME, colon + 1, close);
    if (line && close > colon + 1)
      AddRunFlags(line, RUN_LINK | RUN_LINK_FILE, (int32_t)(colon + 1 - text), (int32_t)(close - text));
  };
  for (const char* p = text; p < end;) {
    if (*p != '[') {
      p += s.Step(p);
      continue;
    }
    const char* q = p + 1;
    if (s.At(q, "#")) {
      const char* close = s.Find(q, "]");
      const char* after = close ? close + 1 : end;
      s.Color(CLASS_COMMENT, p, after);
      p = after;
      continue;
    }
    const char* colon = nullptr;
    // colon must point at the ":" itself, as the name starts one byte later. For "form12:" the
    // digits are passed first; "form:" without digits is accepted too.
    if (s.At(q, "a:")) colon = q + 1;
    else if (s.At(q, "img:")) colon = q + 3;
    else if (s.At(q, "frame:")) colon = q + 5;
    else if (s.At(q, "form")) {
      const char* d = q + 4;
      while (d < end && *d >= '0' && *d <= '9') d++;
      if (d < end && *d == ':') colon = d;
    }
    if (colon) {
      const char* close = s.Find(colon, "]");
      // Without a "]" the bracket is left as plain text and the scan goes on one byte later.
      if (close) {
        link(p, colon, close, close + 1);
        p = close + 1;
        continue;
      }
    } else if (q < end && *q >= '0' && *q <= '9') {
      const char* d = q;
      while (d < end && *d >= '0' && *d <= '9') d++;
      if (d < end && *d == ':') {
        // A numbered link closes with ".]", so its name may hold a "]": in "[12:a]b.]" the name is
        // "a]b".
        const char* close = s.Find(d, ".]");
        if (close) {
          link(p, d, close, close + 2);
          p = close + 2;
        } else {
          // Unlike the lettered kinds, an unclosed numbered link reaches to the end of the line,
          // name included.
          link(p, d, end, end);
          p = end;
        }
        continue;
      }
    }
    p++;
  }
  return 0;
}
