// Perl, Ruby and shell scripts: every string-like construct (strings, regular
// expressions, quote operators, %-literals, here documents, POD) is opened as a region
// and handed to the region pass, which finds its end on this line or a later one.
// These passes decide where such constructs begin, which kind each is, and where
// comments begin.
#include <string.h>
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/LanguagePasses.h"
#include "text/CharClass.h"

namespace {

// Longest here-document name accepted, in bytes, for quoted and bare names alike. A 32-byte name
// opens no document: the caller steps over the "<<" and goes on scanning.
constexpr int kMaxNameLength = 31;

// The scan of one line. Each pass fills the members up to opts by position in a braced list, so
// their order here must match those lists; the last two start from their defaults and change as
// constructs open.
struct Script {
  const char* text;
  const char* end;
  COLOR_LINE* line;
  ColorView* view;
  CText* t;
  uint32_t row;
  uint32_t incoming;
  LanguageOptions opts;
  // Once set, the second stack belongs to the here documents waiting for the next line, so
  // OpenRegion puts later strings of this line on the first stack.
  bool hereOpened = false;
  int32_t openAtEnd = -1;   // a region left open at the line end: the state to return

  // A null line means that only the state is wanted, so nothing is recorded. Offsets are bytes
  // from the line start, and an empty range is dropped.
  void Color(int cls, const char* from, const char* to) const {
    if (line && to > from) AddColorRange(line, cls, (int32_t)(from - text), (int32_t)(to - text));
  }
  int Step(const char* p) const { return CharStepAt(t, p, end); }
  // The bounds test lets callers ask about p - 1 at the line start or about end itself; both give
  // false.
  bool Ident(const char* p) const { return p >= text && p < end && IsIdentCharByte(t, (unsigned char)*p); }
  // Digits are left out, so a bare name cannot start with one: in "x <<2" HereName finds no name.
  bool Letter(const char* p) const {
    return p >= text && p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_');
  }
  // Last byte before p that is not a space or TAB, or null.
  const char* LastNonBlank(const char* p) const {
    const char* q = p - 1;
    while (q >= text && (*q == ' ' || *q == '\t')) q--;
    return q >= text ? q : nullptr;
  }

  // Opens a string-like region whose opening delimiter is [open, body) and lets the
  // region pass find its end. Returns where scanning goes on, or null when the region
  // stays open past the line end (openAtEnd then holds the state).
  const char* OpenRegion(const char* open, const char* body, const char* endText, int endLength, int kind,
                         int continues, int parts, int doubleByte, int nesting) {
    // A temporary region lives on the first stack and is pushed with continues 0. That is needed
    // after a here document, whose entries on the second stack must reach the next line intact,
    // and when the options do not let strings span lines.
    bool temporary = hereOpened || !opts.multiLineStrings;
    REGION_STACK* stack = temporary ? &view->stacks[0] : &view->stacks[1];
    ClearRegionStack(stack);
    PushRegion(stack, row, endText, endLength, kind, '\\', temporary ? 0 : continues, parts, CLASS_STRING, nullptr,
               doubleByte, nesting, nullptr);
    Color(CLASS_STRING, open, body);
    REGION_STACK* previous = view->activeStack;
    view->activeStack = stack;
    uint32_t st = 0x8F | (incoming & 0x70);
    const char* p = body;
    const char* cont = end;
    int32_t r = RegionPass(&st, text, &p, end, line, view, row, &cont);
    // On a state of 0 or more the stack stays active, because Resume on the next line reads the
    // region from there. The null return ends the caller's loop, and Finish passes the state on.
    if (r >= 0) {
      openAtEnd = r;
      return nullptr;
    }
    // Puts back the stack that was active before this short-lived region borrowed the first one.
    if (temporary) view->activeStack = previous;
    // Scanning never goes back before body, so the opening delimiter is not read again as a new
    // one.
    return cont > body ? cont : body;
  }

  // A here document named [name, name + n): pushed on the second stack (the first one of
  // a line empties it, later ones go on top when stack is set).
  void OpenHereDocument(const char* name, int n, int kind, bool stackThem) {
    REGION_STACK* stack = &view->stacks[1];
    // The second stack may still hold a string that closed earlier on this line, as in print "a",
    // <<X; it is emptied before the first document is pushed.
    if (!hereOpened) ClearRegionStack(stack);
    else if (!stackThem) return;
    PushRegion(stack, row, name, n, kind, 0, 1, 1, CLASS_SCRIPT, nullptr, 0, 0, nullptr);
    hereOpened = true;
  }

  // The name after "<<" (p after any "-"): quoted by one of quotes, or an identifier.
  // Returns the byte after the name, or null when there is none of 1 to 31 bytes.
  const char* HereName(const char* p, const char* quotes, bool identifierAllowed, const char** name, int* n) const {
    if (p >= end) return nullptr;
    // strchr also finds the terminating zero of quotes, so the extra test keeps a zero byte in the
    // line from counting as a quote.
    if (strchr(quotes, *p) && *p) {
      const char* q = p + 1;
      while (q < end && *q != *p) q += Step(q);
      // The closing quote must be on the same line and must be the same character as the opening
      // one.
      if (q >= end) return nullptr;
      *name = p + 1;
      *n = (int)(q - p - 1);
      // An empty name such as <<"" is refused too; the caller then skips the "<<" and meets the
      // quotes as an ordinary string.
      if (*n < 1 || *n > kMaxNameLength) return nullptr;
      return q + 1;
    }
    if (!identifierAllowed || !Letter(p)) return nullptr;
    // "$" ends the name even where the identifier test accepts it, so <<EOT$x gives the name EOT.
    const char* q = p;
    while (q < end && Ident(q) && *q != '$') q++;
    *name = p;
    *n = (int)(q - p);
    if (*n < 1 || *n > kMaxNameLength) return nullptr;
    return q;
  }

  // The state for the next line. A region left open wins, then the here documents, for which the
  // second stack is made active again because a string after the "<<" may have changed it. 0 means
  // that nothing carries over.
  uint32_t Finish() {
    if (openAtEnd >= 0) return (uint32_t)openAtEnd;
    if (hereOpened) {
      view->activeStack = &view->stacks[1];
      return 0x8F;
    }
    return 0;
  }
};

// Whether the closing delimiter of an opening one.
char Closing(char open) {
  char c = open;
  CloseBracketOf(&c);
  return c;
}

// The region that lasts to a line equal to endText (null: to the end of the document).
uint32_t OpenLineRegion(Script& s, const char* endText, int kind, int cls) {
  // The region is only set up here, and the caller returns the state at once, so the rest of the
  // opening line is not scanned. A null endText is pushed with length 0.
  REGION_STACK* stack = &s.view->stacks[1];
  ClearRegionStack(stack);
  PushRegion(stack, s.row, endText, endText ? (int)strlen(endText) : 0, kind, 0, 1, 1, cls, nullptr, 0, 0, nullptr);
  s.view->activeStack = stack;
  return 0x8F;
}

// Starts the line: a region open from the line before goes first. Returns where
// scanning starts, or null when the region covers the line (*result then holds it).
const char* Resume(Script& s, uint32_t* result) {
  // RegionPass works on the stack that the line before left active, so the lines have to be passed
  // in order. When the region ends on this line, scanning starts at the byte RegionPass reports.
  if (!IsNestedState(s.incoming)) return s.text;
  uint32_t st = s.incoming;
  const char* p = s.text;
  const char* cont = s.end;
  int32_t r = RegionPass(&st, s.text, &p, s.end, s.line, s.view, s.row, &cont);
  if (r >= 0) {
    *result = (uint32_t)r;
    return nullptr;
  }
  return cont;
}

// Tells the old Perl package separator, as in $Foo'bar, from a quote that opens a string. It needs
// a letter or underscore after the quote and a name before it that carries a sigil or follows
// "sub". In print'a' the walk back meets no sigil, so the quote opens a string.
bool IsPerlPackageSeparator(const Script& s, const char* p) {
  const char* next = p + 1;
  if (next >= s.end || !s.Letter(next)) return false;
  if (p - s.text < 2 || !s.Ident(p - 1)) return false;
  const char* q = p - 1;
  while (q >= s.text && s.Ident(q) && *q != '$') q--;
  if (q >= s.text && strchr("$@%&", *q) && *q) return true;
  // The last-index form: in $#Foo'bar the walk back stops at "#", with "$" before it.
  if (q >= s.text && *q == '#' && q > s.text && q[-1] == '$') return true;
  // sub Foo'bar at the line start
  const char* b = q;
  // For sub Foo'bar, q stops on the blank at offset 3 and b goes back to offset 2, the last letter
  // of "sub". An indented "sub" does not match.
  if (b >= s.text && (*b == ' ' || *b == '\t')) {
    while (b >= s.text && (*b == ' ' || *b == '\t')) b--;
    return b - s.text == 2 && memcmp(s.text, "sub", 3) == 0;
  }
  return false;
}

// Conditions under which "/" (and Ruby's "%") may start a regular expression.
bool SlashMayOpen(const Script& s, const char* p, bool perl) {
  // Perl's $/ variable and an escaped \/ are no openings.
  if (p > s.text && (p[-1] == '$' || p[-1] == '\\')) return false;
  const char* nb = s.LastNonBlank(p);
  if (nb) {
    // After a number or a closing bracket the sign is an operator, as in (a + b) / 2. A closing
    // brace counts in Perl alone.
    if ((*nb >= '0' && *nb <= '9') || *nb == ')' || *nb == ']' || (perl && *nb == '}')) return false;
    // A Perl variable before the slash means division: in $total / 2 the walk back from the last
    // letter reaches "$". A bare word such as split has no "$" and passes this test.
    if (perl && s.Ident(nb)) {
      const char* q = nb;
      while (q >= s.text && s.Ident(q) && *q != '$') q--;
      if (q >= s.text && *q == '$') return false;
    }
  }
  if (p > s.text && (p[-1] == '/' && perl)) return false;
  // A letter directly before, as in x/2, means an operator. With a blank between them the later
  // tests decide.
  if (p > s.text && s.Letter(p - 1) && p[-1] != '_') return false;
  const char* after = p + 1;
  bool blankAfter = after < s.end && (*after == ' ' || *after == '\t');
  bool equalAfter = after < s.end && *after == '=' && (perl ? (after + 1 < s.end && (after[1] == ' ' || after[1] == '\t'))
                                                              : true);
  // A blank or "=" after the sign looks like division or an assignment operator, so the text
  // before it must be something a regular expression can follow. With nothing but blanks before
  // it, the answer is no.
  if (blankAfter || equalAfter) return nb && PrecedesRegex(s.t, nb, s.text);
  return true;
}

}  // namespace

uint32_t PerlLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                      uint32_t row) {
  Script s{text, end, line, view, view->text, row, state, ReadLanguageOptions(view)};
  uint32_t result = 0;
  const char* p = Resume(s, &result);
  if (!p) return result;
  // The line-start forms count only when no region came in from the line before. Testing the state
  // as well as p matters, since a region may end at offset 0.
  if (p == text && !IsNestedState(state)) {
    size_t n = (size_t)(end - text);
    // The marker must be the whole line; with a trailing blank the length differs and the line is
    // scanned as code.
    if ((n == 7 && memcmp(text, "__END__", 7) == 0) || (n == 8 && memcmp(text, "__DATA__", 8) == 0))
      return OpenLineRegion(s, nullptr, REGION_NO_HTML, CLASS_COMMENT);
    const char* q = text;
    SkipBlanks(&q, end);
    // Matches a line such as "format STDOUT =". The picture lines after it are coloured as a
    // string up to a line holding a single dot.
    if (end - q >= 6 && memcmp(q, "format", 6) == 0) {
      const char* r = q + 6;
      if (SkipBlanks(&r, end) && SkipIdentifier(s.t, &r, end)) {
        SkipBlanks(&r, end);
        if (r < end && *r == '=') return OpenLineRegion(s, ".", REGION_NO_HTML, CLASS_STRING);
      }
    }
    const char* pod = nullptr;
    if (end - text >= 4 && memcmp(text, "=pod", 4) == 0 && IsNonIdentAt(s.t, text + 4, text, end) ) pod = "=cut";
    else if (end - text >= 6 && memcmp(text, "=begin", 6) == 0 && IsNonIdentAt(s.t, text + 6, text, end)) pod = "=end";
    if (pod) {
      s.Color(CLASS_COMMENT, text, end);
      return OpenLineRegion(s, pod, REGION_NO_HTML | REGION_ANY_TAIL, CLASS_COMMENT);
    }
  }
  while (p && p < end) {
    char c = *p;
    // $#, $" and $` are Perl variables, so these characters open nothing right after a "$".
    bool afterDollar = p > text && p[-1] == '$';
    if (c == '#' && s.opts.analyseComments && !afterDollar) {
      s.Color(CLASS_COMMENT, p, end);
      break;
    }
    if ((c == '"' || c == '`') && s.opts.analyseStrings && !afterDollar) {
      p = s.OpenRegion(p, p + 1, p, 1, REGION_IN_LINE, 1, 1, view->text->layout.cp932Mode, 0);
      continue;
    }
    if (c == '\'' && s.opts.analyseStrings && !IsPerlPackageSeparator(s, p)) {
      p = s.OpenRegion(p, p + 1, p, 1, REGION_IN_LINE, 1, 1, view->text->layout.cp932Mode, 0);
      continue;
    }
    if (c == '/' && s.opts.analyseStrings && SlashMayOpen(s, p, true)) {
      p = s.OpenRegion(p, p + 1, p, 1, REGION_IN_LINE, 1, 1, 0, 0);
      continue;
    }
    if (s.opts.analyseStrings && (c == 's' || c == 'm' || c == 'q' || c == 'y' || c == 't')) {
      // The first match wins, so the two-letter operators stand before the one-letter ones;
      // otherwise qq{a} would be read as q with the delimiter "q".
      static const char* const ops[] = {"tr", "qq", "qx", "qw", "qr", "s", "m", "q", "y"};
      const char* op = nullptr;
      for (const char* o : ops)
        if ((size_t)(end - p) >= strlen(o) && memcmp(p, o, strlen(o)) == 0) {
          op = o;
          break;
        }
      if (op) {
        size_t n = strlen(op);
        const char* before = p - 1;
        // The letters are no operator inside a longer word, after a sigil ($s, %y, $#m), as a
        // one-letter file test (-s), or before a closing character as in the hash key {s}.
        bool blocked = before >= text && (s.Ident(before) || strchr("$%&*\\_", *before)) && *before;
        if (before > text && *before == '#' && before[-1] == '$') blocked = true;
        if (n == 1 && before >= text && *before == '-') blocked = true;
        const char* after = p + n;
        if (after < end && ((s.Ident(after) && *after != '$') || strchr("),;]}", *after))) blocked = true;
        const char* d = after;
        SkipBlanks(&d, end);
        // The delimiter may follow after blanks, but letters, digits, bytes from 0x80 up and
        // closing punctuation are refused.
        if (!blocked && d < end && !((s.Ident(d) && *d != '$') || (unsigned char)*d >= 0x80 || strchr("),;}", *d))) {
          char close = Closing(*d);
          // These operators have two parts, so in s/a/b/ the region runs past the middle slash to
          // the last one.
          bool two = strcmp(op, "s") == 0 || strcmp(op, "tr") == 0 || strcmp(op, "y") == 0;
          bool oneLine = strcmp(op, "tr") == 0 || strcmp(op, "y") == 0;
          bool nest = strcmp(op, "qq") == 0 || strcmp(op, "qx") == 0 || strcmp(op, "qw") == 0;
          p = s.OpenRegion(p, d + 1, &close, 1, REGION_IN_LINE, oneLine ? 0 : 1, two ? 2 : 1, 0, nest ? 1 : 0);
          continue;
        }
      }
    }
    if (c == '<' && p + 1 < end && p[1] == '<' && s.opts.hereDocuments) {
      const char* nb = s.LastNonBlank(p);
      // A number before "<<" means a shift, as in 1 << 4.
      if (!(nb && EndsWithNumber(s.t, nb, text))) {
        const char* q = p + 2;
        bool blanks = SkipBlanks(&q, end);
        if (q < end && *q == '-') q++;
        const char* name;
        int n;
        // After blanks only a quoted name counts: << "EOT" opens a document, while $a << FOO stays
        // a shift.
        const char* after = s.HereName(q, "\"'`", !blanks, &name, &n);
        if (after) {
          s.OpenHereDocument(name, n, 0, true);
          p = after;
          continue;
        }
      }
      // Both bytes are stepped over, so the second "<" cannot pair with a third one.
      p += 2;
      continue;
    }
    p += s.Step(p);
  }
  return s.Finish();
}

uint32_t RubyLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                      uint32_t row) {
  Script s{text, end, line, view, view->text, row, state, ReadLanguageOptions(view)};
  uint32_t result = 0;
  const char* p = Resume(s, &result);
  if (!p) return result;
  if (p == text && !IsNestedState(state) && end - text >= 6 && memcmp(text, "=begin", 6) == 0 &&
      IsNonIdentAt(s.t, text + 6, text, end)) {
    s.Color(CLASS_COMMENT, text, end);
    return OpenLineRegion(s, "=end", REGION_NO_HTML | REGION_ANY_TAIL, CLASS_COMMENT);
  }
  while (p && p < end) {
    char c = *p;
    bool afterBackslash = p > text && p[-1] == '\\';
    bool afterDollar = p > text && p[-1] == '$';
    if (c == '#' && s.opts.analyseComments && !afterBackslash) {
      s.Color(CLASS_COMMENT, p, end);
      break;
    }
    if ((c == '"' || c == '\'' || c == '`') && s.opts.analyseStrings && !afterBackslash && !afterDollar) {
      p = s.OpenRegion(p, p + 1, p, 1, REGION_IN_LINE, 1, 1, 0, 0);
      continue;
    }
    if (c == '/' && s.opts.analyseStrings && SlashMayOpen(s, p, false)) {
      p = s.OpenRegion(p, p + 1, p, 1, REGION_IN_LINE, 1, 1, 0, 0);
      continue;
    }
    if (c == '%' && s.opts.analyseStrings && SlashMayOpen(s, p, false)) {
      const char* d = p + 1;
      bool ok = d < end;
      // One type letter may stand before the delimiter. For %w[a b], d moves past the "w" to "[",
      // and the region body starts at "a". Another identifier character, as in %foo, rules the
      // literal out.
      if (ok && strchr("QWqrswx", *d) && *d) d++;
      else if (ok && s.Ident(d)) ok = false;
      // With "=" as the delimiter, the text before the "%" must again be something a literal can
      // follow, or an assignment such as x %= 3 would open a string.
      if (ok && d < end && *d == '=') {
        const char* nb = s.LastNonBlank(p);
        ok = nb && PrecedesRegex(s.t, nb, text);
      }
      if (ok && d < end && *d != ' ' && *d != '\t' && (unsigned char)*d < 0x80) {
        char close = Closing(*d);
        p = s.OpenRegion(p, d + 1, &close, 1, REGION_IN_LINE, 1, 1, 0, 1);
        continue;
      }
    }
    if (c == '<' && p + 1 < end && p[1] == '<' && s.opts.hereDocuments) {
      const char* nb = s.LastNonBlank(p);
      // "class << self" opens a singleton class, not a document. nb is the final "s", so the word
      // starts at nb - 4, and the byte before it must not belong to an identifier: subclass does
      // not match.
      bool afterClass = nb && nb - text >= 4 && memcmp(nb - 4, "class", 5) == 0 &&
                        (nb - 4 == text || !s.Ident(nb - 5));
      if (!afterClass && !(nb && EndsWithNumber(s.t, nb, text))) {
        const char* q = p + 2;
        int kind = 0;
        if (q < end && *q == '-') {
          q++;
          // With "<<-" the line that ends the document may be indented.
          kind = REGION_SKIP_BLANKS;
        }
        const char* name;
        int n;
        const char* after = s.HereName(q, "\"'`", true, &name, &n);
        if (after) {
          s.OpenHereDocument(name, n, kind, true);
          p = after;
          continue;
        }
      }
      p += 2;
      continue;
    }
    p += s.Step(p);
  }
  return s.Finish();
}

// The passes only look alike where one ends and the next begins: each language scans its own way.
uint32_t ShellLinePass(uint32_t state, const char* text, const char* end, COLOR_LINE* line, ColorView* view,
                       uint32_t row) {
  // Strings are skipped within the line here and OpenRegion is not called, so p does not become
  // null in the loop and Finish returns either the here document's state or 0.
  Script s{text, end, line, view, view->text, row, state, ReadLanguageOptions(view)};
  uint32_t result = 0;
  const char* p = Resume(s, &result);
  if (!p) return result;
  while (p < end) {
    char c = *p;
    bool escaped = p > text && p[-1] == '\\';
    // $# (the argument count) and ${#name} (a length) contain a "#" that starts no comment.
    if (c == '#' && !escaped && !(p > text && p[-1] == '$') && !(p - text >= 2 && p[-1] == '{' && p[-2] == '$')) {
      s.Color(CLASS_COMMENT, p, end);
      break;
    }
    if ((c == '"' || c == '\'') && !escaped) {
      const char* q = SkipQuotedString(p, end, c, s.t, nullptr);
      s.Color(CLASS_STRING, p, q);
      p = q;
      continue;
    }
    // One document per line is opened. After it, a further "<<" is stepped over as plain text.
    if (c == '<' && p + 1 < end && p[1] == '<' && s.opts.hereDocuments && !s.hereOpened) {
      const char* q = p + 2;
      while (q < end && (*q == ' ' || *q == '\t' || *q == '-')) q++;
      const char* name = q;
      int n = 0;
      const char* after = nullptr;
      if (q < end && (*q == '"' || *q == '\'')) {
        after = s.HereName(q, "\"'", false, &name, &n);
      } else {
        // A bare name may start with a digit here, unlike in HereName. For cat <<-EOF the loop
        // above skips the "-", r stops after the "F" and n is 3.
        const char* r = q;
        while (r < end && s.Ident(r)) r++;
        n = (int)(r - q);
        if (n >= 1 && n <= kMaxNameLength) after = r;
      }
      if (after) {
        s.OpenHereDocument(name, n, 0, false);
        p = after;
        continue;
      }
      p += 2;
      continue;
    }
    p += s.Step(p);
  }
  return s.Finish();
}
