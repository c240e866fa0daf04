/*
 * Finds function definitions in C-like source, Objective-C methods and C# accessors among them,
 * and writes tag lines for them. NextToken cuts lines into tokens, keeps the last four, and
 * updates brace depth, open scopes and pending names as it goes, so this state stays current
 * whichever function is pulling tokens. ScanCFunctions hands a likely start to a routine that
 * reads ahead until a '{' confirms it or something drops it. Tokens read ahead are not revisited,
 * except the last one when reuse is set. ReadSourceLine has to load the first line beforehand.
 */
#include "tags/CScanner.h"

#include <string.h>

namespace {

// Byte classes of the tokenizer.
enum : unsigned char { BLANK = 0, PUNCT = 1, WORD = 2 };

// kind classes the byte that begins a token, endsWord the bytes met inside a word. ':' and '~' are
// word bytes, so "Foo::bar" and "~Foo" are single tokens. '[' is punctuation at a token's start
// but does not end a word, so "a[1]" is one token too.
struct ByteTables {
  unsigned char kind[256];
  unsigned char endsWord[256];
  ByteTables() {
    for (int b = 0; b < 256; ++b) {
      kind[b] = b < '!' ? BLANK : WORD;
      endsWord[b] = b <= 0x2C;
    }
    for (const char* p = "!%&'()*+,;<=>?[]{}"; *p; ++p) kind[(unsigned char)*p] = PUNCT;
    for (const char* p = ";<=>?{"; *p; ++p) endsWord[(unsigned char)*p] = 1;
  }
};
const ByteTables kBytes;

// Indexed by a scope's kind, so the order has to match the C_SCOPE_ values.
const char* const kKindWords[3] = {" class ", " namespace ", " @implementation "};

// back runs from 0, the newest token, to 3. A fifth token overwrites the oldest, so whatever is
// needed longer must be copied before reading on.
C_TOKEN* Tok(C_SCANNER* c, int back) { return &c->tokens[(c->newest - back) & 3]; }

bool Is(const C_TOKEN* t, const char* text) { return strcmp(t->text, text) == 0; }
// The length test keeps "->" and "&&" from passing as '-' and '&'.
bool IsPunct(const C_TOKEN* t, char ch) { return t->punct && t->text[0] == ch && t->length == 1; }

// A scope records the depth in front of its '{', so its own '}' brings the depth back to that
// number: a class opened at depth 0 is popped when the depth falls from 1 to 0.
void CloseInnermostFrom(C_SCANNER* c, int depth) {
  if (c->scopeCount > 0 && c->scopes[c->scopeCount - 1].depth >= depth) c->scopeCount--;
}

void PushScope(C_SCANNER* c, int kind, const char* name, int depth) {
  if (c->scopeCount >= C_SCOPE_MAX) return;
  C_SCOPE* s = &c->scopes[c->scopeCount++];
  s->kind = kind;
  strcpy(s->name, name);
  s->depth = depth;
}

// A class or namespace is entered in three steps: the keyword, the next word as its name, then the
// '{' that TrackPunct sees. Words after the name, such as a base class, change nothing. A ';'
// first, as in "class Foo;", cancels it.
void TrackWord(C_SCANNER* c) {
  C_TOKEN* t = Tok(c, 0);
  const C_TOKEN* before = Tok(c, 1);
  if (c->pending == C_PENDING_NONE) {
    switch (t->text[0]) {
      case 'c':
        // After '<' or ',' the word introduces a template parameter, as in "template <class T,
        // class U>".
        if (Is(t, "class") && !IsPunct(before, '<') && !IsPunct(before, ',') && c->scopeCount < C_SCOPE_MAX) {
          c->pending = C_PENDING_KEYWORD;
          c->pendingKind = C_SCOPE_CLASS;
        }
        break;
      case 'n':
        if (Is(t, "namespace") && c->scopeCount < C_SCOPE_MAX) {
          c->pending = C_PENDING_KEYWORD;
          c->pendingKind = C_SCOPE_NAMESPACE;
        }
        break;
      case '@':
        if (Is(t, "@implementation")) {
          // No brace follows @implementation, so the depth is raised by hand. From depth 0,
          // implDepth becomes 1 and the scope is recorded at 0; @end then returns to 0 and pops
          // it.
          c->depth++;
          if (c->scopeCount < C_SCOPE_MAX) {
            c->implDepth = c->depth;
            c->pending = C_PENDING_KEYWORD;
            c->pendingKind = C_SCOPE_IMPLEMENTATION;
            c->objc = 1;
          }
        } else if (Is(t, "@end") && c->implDepth > 0) {
          // The depth is set from implDepth, not counted down, so braces left unbalanced inside
          // the implementation have no effect beyond @end.
          c->depth = c->implDepth - 1;
          while (c->scopeCount > 0 && c->scopes[c->scopeCount - 1].depth >= c->depth) c->scopeCount--;
          c->implDepth = 0;
          c->objc = 0;
        }
        break;
    }
  } else if (c->pending == C_PENDING_KEYWORD) {
    if (c->pendingKind == C_SCOPE_IMPLEMENTATION) {
      PushScope(c, C_SCOPE_IMPLEMENTATION, t->text, c->depth - 1);
      c->pending = C_PENDING_NONE;
    } else {
      strcpy(c->pendingName, t->text);
      c->pending = C_PENDING_NAMED;
    }
  }
  if (t->text[0] == 't' && Is(t, "template")) c->templ = 1;
}

void TrackPunct(C_SCANNER* c, char ch) {
  switch (ch) {
    case ';':
      c->pending = C_PENDING_NONE;
      c->templ = 0;
      break;
    case '{':
      if (c->pending == C_PENDING_NAMED) PushScope(c, c->pendingKind, c->pendingName, c->depth);
      c->pending = C_PENDING_NONE;
      c->depth++;
      // Methods are looked for only directly inside the implementation. The '}' that brings the
      // depth back to implDepth turns this on again.
      c->objc = 0;
      if (c->bodyDepth == -1) c->bodyDepth = c->depth;
      c->templ = 0;
      break;
    case '}':
      c->pending = C_PENDING_NONE;
      if (c->depth > 0) {
        int old = c->depth--;
        CloseInnermostFrom(c, c->depth);
        // implDepth is 0 outside an implementation. Without old >= 2, a '}' that returns to depth
        // 0 would match it and switch method detection on.
        c->objc = old >= 2 && c->depth == c->implDepth;
        if (c->propertyDepth > c->depth) c->propertyDepth = 0;
        if (c->bodyDepth > c->depth || c->bodyDepth < 0) c->bodyDepth = 0;
      }
      c->templ = 0;
      break;
  }
}

// The text after "operator" up to the next '(' of the line, at least one byte.
int ExtendOperator(C_TOKEN* t, const char* text, int len, int pos) {
  // The first byte is taken even if it is '(': "operator()(int a)" gives the token "operator()",
  // and the next '(' opens the parameter list.
  int start = pos;
  while (pos < len && t->length < C_TOKEN_BYTES && (pos == start || text[pos] != '(')) t->text[t->length++] = text[pos++];
  t->text[t->length] = 0;
  return pos;
}

// In a template, "Foo <T>" is one token. When no '>' closes it in time, the token keeps
// what was taken but the tokenizer goes on right after the word.
int ExtendTemplate(C_TOKEN* t, const char* text, int len, int pos) {
  int p = pos;
  while (p < len && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (p >= len || text[p] != '<' || t->length >= 123) return pos;
  if (p > pos) t->text[t->length++] = ' ';
  bool closed = false;
  bool first = true;
  while (p < len && t->length < 123) {
    char ch = text[p];
    if (ch == ' ' || ch == '\t') {
      while (p < len && (text[p] == ' ' || text[p] == '\t')) ++p;
      t->text[t->length++] = ' ';
      continue;
    }
    // A statement byte or a second '<' shows that this is no simple argument list. For "a < b;"
    // the scan stops at ';' and returns pos, so the '<' is read again as punctuation.
    if (ch == ';' || ch == '{' || ch == '}' || (ch == '<' && !first)) break;
    first = false;
    t->text[t->length++] = ch;
    ++p;
    if (ch == '>') {
      closed = true;
      break;
    }
  }
  t->text[t->length] = 0;
  return closed ? p : pos;
}

}  // namespace

// Words that can stand before a '(' without naming a function. CandidateDropped also tests the
// word before the name, which drops "return f(x)".
int IsControlKeyword(const char* token) {
  static const char* const kWords[] = {"if",     "for",      "foreach", "while",    "switch",  "return",
                                       "case",   "catch",    "CATCH",   "sizeof",   "__except", "using",
                                       "decltype", "alignas", "alignof"};
  for (const char* w : kWords)
    if (token[0] == w[0] && strcmp(token, w) == 0) return 1;
  return 0;
}

// Starts a file: clears the scanner state and reads the first line into slot 0, where NextToken
// begins. The ring's line numbers are zeroed so that WriteTag does not pick up text left there by
// an earlier scan.
int ReadSourceLine(TAG_SCAN* scan) {
  memset(&scan->c, 0, sizeof scan->c);
  for (int i = 0; i < TAG_LINE_RING; ++i) scan->source.ring[i].line = 0;
  int got = TagSourceReadLine(&scan->source, 0);
  if (!got) scan->c.eof = 1;
  return got;
}

// Overwrites slot 0 and leaves the scanner state, eof included, as it is.
int ReadNextSourceLine(TAG_SCAN* scan) { return TagSourceReadLine(&scan->source, 0); }

// Returns 1 with the new token as Tok(c, 0), or 0 at the end of the file and on later calls.
int NextToken(TAG_SCAN* scan) {
  C_SCANNER* c = &scan->c;
  TAG_SOURCE* s = &scan->source;
  if (c->eof) return 0;
  for (;;) {
    const char* text = s->ring[c->slot].text;
    int len = s->length[c->slot];
    int pos = c->pos;
    if (pos >= len) {
      // The next line goes into the following slot, so earlier lines stay available to WriteTag.
      // The mask needs TAG_LINE_RING to be a power of two.
      c->slot = (c->slot + 1) & (TAG_LINE_RING - 1);
      c->pos = 0;
      if (!TagSourceReadLine(s, c->slot)) {
        c->eof = 1;
        return 0;
      }
      continue;
    }
    // inComment outlasts the line, so a block comment continues on the next line until its end
    // mark is found.
    if (c->inComment) {
      const char* p = text + pos;
      const char* end = text + len;
      while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) ++p;
      if (p + 1 < end) {
        c->inComment = 0;
        c->pos = (int)(p + 2 - text);
      } else {
        c->pos = len;
      }
      continue;
    }
    unsigned char b = (unsigned char)text[pos];
    unsigned char kind = kBytes.kind[b];
    if (kind == BLANK) {
      c->pos = pos + 1;
      continue;
    }
    char next = pos + 1 < len ? text[pos + 1] : 0;
    if (b == '/' && next == '*') {
      c->inComment = 1;
      c->pos = pos + 2;
      continue;
    }
    if ((b == '/' && next == '/') || b == '#') {
      c->pos = len;
      continue;
    }
    if (b == '[' && next == '[') {
      // An attribute, unless a comment starts on the line before it closes.
      int q = pos + 2;
      while (q + 1 < len && !(text[q] == ']' && text[q + 1] == ']') && !(text[q] == '/' && (text[q + 1] == '/' || text[q + 1] == '*'))) ++q;
      if (q + 1 < len && text[q] == ']') {
        c->pos = q + 2;
        continue;
      }
    }
    // A string gives no token, so braces and parentheses in it are not counted. Stepping over a
    // backslash pair can carry q past the line's end, hence the test against len. The string ends
    // with its line at the latest.
    if (b == '"') {
      int q = pos + 1;
      while (q < len && text[q] != '"') q += text[q] == '\\' ? 2 : 1;
      c->pos = q < len ? q + 1 : len;
      continue;
    }
    // The ring moves only here, once a token is certain, so comments, strings and attributes do
    // not push out the tokens before them.
    c->newest = (c->newest + 1) & 3;
    C_TOKEN* t = Tok(c, 0);
    t->line = s->ring[c->slot].line;
    t->indented = text[0] == ' ' || text[0] == '\t';
    if ((b == '-' && next == '>') || (b == '&' && next == '&')) {
      t->text[0] = (char)b;
      t->text[1] = next;
      t->text[2] = 0;
      t->length = 2;
      t->punct = 1;
      c->pos = pos + 2;
      return 1;
    }
    if (kind == PUNCT) {
      t->text[0] = (char)b;
      t->text[1] = 0;
      t->length = 1;
      t->punct = 1;
      c->pos = pos + 1;
      TrackPunct(c, (char)b);
      return 1;
    }
    // The first byte always belongs to the word: '$' begins one but would end it.
    t->text[0] = (char)b;
    int q = pos + 1;
    int n = 1;
    while (q < len && !kBytes.endsWord[(unsigned char)text[q]]) {
      // Bytes beyond C_TOKEN_BYTES are passed over without being stored, so the rest of a long
      // word does not become a second token.
      if (n < C_TOKEN_BYTES) t->text[n++] = text[q];
      ++q;
    }
    t->text[n] = 0;
    t->length = n;
    t->punct = 0;
    // Runs before TrackWord, which sets templ. The word "template" itself is therefore not joined
    // with the '<' behind it, only later words are.
    if (n == 8 && memcmp(t->text, "operator", 8) == 0) q = ExtendOperator(t, text, len, q);
    else if (c->templ) q = ExtendTemplate(t, text, len, q);
    c->pos = q;
    TrackWord(c);
    return 1;
  }
}

namespace {

// A reused token has already been through NextToken, so handing it out again does not count a
// brace twice.
int Advance(TAG_SCAN* scan) {
  if (scan->c.reuse) {
    scan->c.reuse = 0;
    return 1;
  }
  return NextToken(scan);
}

void WriteTag(TAG_SCAN* scan, uint32_t line, const char* name) {
  C_SCANNER* c = &scan->c;
  const TAG_SOURCE* s = &scan->source;
  const char* text = name;
  int length = (int)strlen(name);
  // Looks from the oldest line to the current one for the line of the name. If that line has
  // already left the ring, the bare name is written as the text.
  for (int k = 1; k <= TAG_LINE_RING; ++k) {
    int slot = (c->slot + k) & (TAG_LINE_RING - 1);
    if (s->ring[slot].line == line) {
      text = s->ring[slot].text;
      length = s->length[slot];
      break;
    }
  }
  if (length > C_LINE_TEXT_MAX) length = C_LINE_TEXT_MAX;
  WriteTagPrefix(scan->output, scan->path, line);
  TagOutputBytes(scan->output, text, length);
  // A function in class B of namespace a gets "  /// namespace a, class B" behind its line.
  if (c->scopeCount > 0) {
    TagOutputBytes(scan->output, "  ///", 5);
    for (int i = 0; i < c->scopeCount; ++i) {
      if (i > 0) TagOutputBytes(scan->output, ",", 1);
      const char* kindWord = kKindWords[c->scopes[i].kind];
      TagOutputBytes(scan->output, kindWord, (int)strlen(kindWord));
      TagOutputBytes(scan->output, c->scopes[i].name, (int)strlen(c->scopes[i].name));
    }
    if (c->propertyDepth > 0) {
      TagOutputBytes(scan->output, ", ", 2);
      TagOutputBytes(scan->output, c->property, (int)strlen(c->property));
    }
  }
  TagOutputLineEnd(scan->output);
}

// Step 9: the body of what was just written begins here.
void Confirm(TAG_SCAN* scan, uint32_t line, const char* name) {
  // NextToken has already counted the '{', so this is the depth inside the body. TrackPunct clears
  // it once the depth falls below, and until then CandidateDropped is stricter.
  scan->c.bodyDepth = scan->c.depth;
  WriteTag(scan, line, name);
}

// The '{' is token(0) here. Looking two tokens back catches "X(a) struct Foo {" and "X(a) enum {",
// where the brace belongs to a type. The last test is for Java's "synchronized (lock) {" block.
bool DropsAtBrace(TAG_SCAN* scan, bool punctSeen, bool wordSeen, const char* name) {
  if (punctSeen && !wordSeen) return true;
  for (int k = 1; k <= 2; ++k) {
    const C_TOKEN* t = Tok(&scan->c, k);
    if (!t->punct && (Is(t, "enum") || Is(t, "struct") || Is(t, "class"))) return true;
  }
  return strcmp(name, "synchronized") == 0;
}

bool StartsWithColon(const C_TOKEN* t) { return !t->punct && t->text[0] == ':'; }

// Reads a parenthesised expression whose '(' is token(0) up to its ')'; false when a
// punctuation byte of stops came inside (which drops the candidate) or the file ended.
bool SkipParenthesised(TAG_SCAN* scan, const char* stops) {
  // The opening '(' is already read, so the count starts at 1. On success token(0) is the matching
  // ')'.
  int level = 1;
  while (level > 0) {
    if (!NextToken(scan)) return false;
    const C_TOKEN* t = Tok(&scan->c, 0);
    if (!t->punct) continue;
    if (t->text[0] == '(') level++;
    else if (t->text[0] == ')') level--;
    else if (strchr(stops, t->text[0])) return false;
  }
  return true;
}

// What follows the ')' of a candidate, up to its '{' or whatever drops it.
void ExamineAfterList(TAG_SCAN* scan, uint32_t line, const char* name, bool isAuto) {
  C_SCANNER* c = &scan->c;
  bool first = true, punctSeen = false, wordSeen = false;
  bool examineCurrent = false;
  for (;;) {
    if (!examineCurrent && !NextToken(scan)) return;
    examineCurrent = false;
    const C_TOKEN* t = Tok(c, 0);
    if (StartsWithColon(t) || Is(t, "throws")) {
      // A constructor's initialiser list, or Java's throws clause.
      int level = 0;
      for (;;) {
        if (!NextToken(scan)) return;
        t = Tok(c, 0);
        if (IsPunct(t, '(')) level++;
        else if (IsPunct(t, ')')) {
          if (level == 0) return;   // examined below, it would drop the candidate
          level--;
        } else if (IsPunct(t, ';') || (!t->punct && IsControlKeyword(t->text))) {
          return;
        } else if (IsPunct(t, '{')) {
          if (!DropsAtBrace(scan, punctSeen, wordSeen, name)) Confirm(scan, line, name);
          return;
        } else if (Is(t, "noexcept") || (isAuto && t->punct && Is(t, "->"))) {
          examineCurrent = true;
          break;
        }
      }
      first = false;
      continue;
    }
    // The parentheses are optional. If another token follows, it is already read and has to be
    // examined by the next round.
    if (!t->punct && (Is(t, "throw") || Is(t, "noexcept"))) {
      if (!NextToken(scan)) return;
      if (IsPunct(Tok(c, 0), '(')) {
        if (!SkipParenthesised(scan, ";{")) return;
      } else {
        examineCurrent = true;
      }
      first = false;
      continue;
    }
    // In "API(int) f(int a) {" the candidate API ends at the second '(', and the main loop then
    // tests f.
    if (IsPunct(t, '(')) {
      // The candidate ends; the '(' is a candidate of its own.
      c->reuse = 1;
      return;
    }
    // Directly after the ')' a ';' means a declaration. Later it does not end the search, so the
    // old style "int f(a) int a; {" is still confirmed at its '{'.
    if (IsPunct(t, ';') && first) return;
    if (isAuto && t->punct && Is(t, "->")) {
      // A trailing return type.
      for (;;) {
        if (!NextToken(scan)) return;
        t = Tok(c, 0);
        if (IsPunct(t, ';')) return;
        if (IsPunct(t, '{')) {
          if (!DropsAtBrace(scan, punctSeen, wordSeen, name)) Confirm(scan, line, name);
          return;
        }
      }
    }
    // Tests the first byte of words as well as punctuation. '=' drops "f() = 0", and ')' drops a
    // call nested in another expression.
    if (strchr("<=>?@-.#)+\\}", t->text[0])) return;
    first = false;
    // A reference qualifier, as in "f() & {", must not count as punctuation seen.
    if (IsPunct(t, '&')) continue;
    if (IsPunct(t, '{')) {
      if (!DropsAtBrace(scan, punctSeen, wordSeen, name)) Confirm(scan, line, name);
      return;
    }
    if (t->punct) {
      punctSeen = true;
    } else {
      // Only a token that begins like an identifier counts as a word, so a number does not make up
      // for punctuation.
      unsigned char b = (unsigned char)t->text[0];
      if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == '~') {
        if (Is(t, "do") || Is(t, "case") || Is(t, "return") || Is(t, "else")) return;
        wordSeen = true;
      }
    }
  }
}

bool EndsWith(const C_TOKEN* t, char ch) { return t->length > 0 && t->text[t->length - 1] == ch; }

// Step 3: whether the '(' in token(0) can start a definition named by token(1).
bool CandidateDropped(const C_SCANNER* c) {
  const C_TOKEN* t0 = &c->tokens[c->newest & 3];
  const C_TOKEN* t1 = &c->tokens[(c->newest - 1) & 3];
  const C_TOKEN* t2 = &c->tokens[(c->newest - 2) & 3];
  const C_TOKEN* t3 = &c->tokens[(c->newest - 3) & 3];
  if (t1->punct || t1->length == 0) return true;
  if (IsControlKeyword(t1->text) || (!t2->punct && IsControlKeyword(t2->text))) return true;
  if (Is(t2, "define") || Is(t2, "pragma")) return true;
  // JavaScript function expressions, unnamed as in "= function(" and, on the next line, named as
  // in "(function run(".
  if ((t2->text[0] == '=' || t2->text[0] == '(') && Is(t1, "function")) return true;
  if ((t3->text[0] == '=' || t3->text[0] == '(') && Is(t2, "function")) return true;
  // Inside a body, a name that begins a statement on an indented line is taken for a call or a
  // block macro such as "LOOP(x) {". Names containing ':' are exempt, and so are those standing
  // directly in the innermost scope's braces, where a local class has its members.
  if (c->bodyDepth > 0 && t0->indented) {
    bool statementBefore = IsPunct(t2, ';') || IsPunct(t2, '{') || IsPunct(t2, '}') || IsPunct(t2, ')') ||
                           EndsWith(t2, ':') || Is(t2, "else") || Is(t2, "do");
    bool memberLevel = c->scopeCount > 0 && c->scopes[c->scopeCount - 1].depth == c->depth - 1;
    if (statementBefore && !memberLevel && !strchr(t1->text, ':')) return true;
  }
  return false;
}

void Candidate(TAG_SCAN* scan) {
  C_SCANNER* c = &scan->c;
  if (CandidateDropped(c)) return;
  const C_TOKEN* t1 = Tok(c, 1);
  char name[C_TOKEN_BYTES + 1];
  // Name, line and the "auto" test are taken now, because reading the parameter list overwrites
  // the four tokens.
  strcpy(name, t1->text);
  uint32_t line = t1->line;
  if (c->scopeCount > 0 && strstr(name, "::")) {
    // A qualified definition counts as top level.
    c->depth = 0;
    c->scopeCount = 0;
    c->pending = C_PENDING_NONE;
    c->implDepth = 0;
    c->objc = 0;
  }
  bool isAuto = Is(Tok(c, 2), "auto");
  // Only ';' drops the candidate here, so braces in a default argument such as "int a[] = {}" are
  // accepted.
  if (!SkipParenthesised(scan, ";")) return;
  ExamineAfterList(scan, line, name, isAuto);
}

// Step 1: "- (type)name..." directly inside an @implementation.
void ObjcMethod(TAG_SCAN* scan) {
  C_SCANNER* c = &scan->c;
  if (!NextToken(scan)) return;
  // Not a method start after all; the main loop gets the token back, since it may begin something
  // else.
  if (!IsPunct(Tok(c, 0), '(')) {
    c->reuse = 1;
    return;
  }
  if (!SkipParenthesised(scan, ";{}")) return;
  if (!NextToken(scan)) return;
  const C_TOKEN* t = Tok(c, 0);
  if (t->punct) {
    c->reuse = 1;
    return;
  }
  char name[C_TOKEN_BYTES + 1];
  strcpy(name, t->text);
  size_t n = strlen(name);
  // For "- (void)setX:(int)x {" the word is "setX:", and the tag is named "setX".
  if (n > 0 && name[n - 1] == ':') name[n - 1] = 0;
  uint32_t line = Tok(c, 1)->line;
  // Tells TrackPunct that the next '{' opens a body.
  c->bodyDepth = -1;
  for (;;) {
    if (!NextToken(scan)) return;
    t = Tok(c, 0);
    if (IsPunct(t, ';')) return;
    if (IsPunct(t, '{')) {
      Confirm(scan, line, name);
      return;
    }
  }
}

// Step 2: "get" or "set" two braces inside a class: a C# property accessor.
void Accessor(TAG_SCAN* scan) {
  C_SCANNER* c = &scan->c;
  const C_TOKEN* t0 = Tok(c, 0);
  const C_TOKEN* t1 = Tok(c, 1);
  const C_TOKEN* t2 = Tok(c, 2);
  // For "Count { get {" the name stands two tokens back and is stored. At the "set" that follows,
  // token(1) is a '}', so the stored name is used again, provided the depth is still that of the
  // property's braces.
  if (IsPunct(t1, '{') && (unsigned char)t2->text[0] >= '@' && t2->length < 123) {
    strcpy(c->property, t2->text);
  } else if (!(c->propertyDepth > 0 && c->depth == c->propertyDepth)) {
    return;
  }
  char name[C_TOKEN_BYTES + 8];
  strcpy(name, c->property);
  strcat(name, ".");
  strcat(name, t0->text);
  if (!NextToken(scan)) return;
  // An accessor without a body, such as "get;", gets no tag.
  if (!IsPunct(Tok(c, 0), '{')) {
    c->reuse = 1;
    return;
  }
  // The accessor's '{' is already counted, so one less is the depth inside the property. With the
  // class at 0, the property's inside is 2 and the accessor's body 3.
  c->propertyDepth = c->depth - 1;
  Confirm(scan, Tok(c, 1)->line, name);
}

}  // namespace

void ScanCFunctions(TAG_SCAN* scan) {
  C_SCANNER* c = &scan->c;
  while (Advance(scan)) {
    uint32_t before = scan->output->count;
    const C_TOKEN* t0 = Tok(c, 0);
    if (c->objc && (t0->text[0] == '-' || t0->text[0] == '+')) {
      // objc is set only directly inside an @implementation, so a minus or plus in ordinary code
      // does not come here.
      ObjcMethod(scan);
    } else if (c->scopeCount > 0 && !t0->punct && (Is(t0, "get") || Is(t0, "set")) &&
               c->depth == c->scopes[c->scopeCount - 1].depth + 2) {
      Accessor(scan);
    } else if (IsPunct(t0, '(')) {
      Candidate(scan);
    }
    // TagScanStopped is asked only after the output count has changed, not for every token.
    if (scan->output->count != before && TagScanStopped(scan)) return;
  }
}
