// The scanner reads the document one logical line at a time into its own buffer (a
// line longer than the buffer in pieces that end at row boundaries), skips white
// space, comments, preprocessor lines and literals, and hands out tokens; the head
// rules below look at the last four tokens only.
#include "lists/HeadScan.h"

#include <windows.h>
#include <string.h>
#include "platform/CheckedAlloc.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/TextStore.h"

// The high word of GetQueueStatus tells what is in the queue now. The low word tells only what
// arrived since the queue was last asked, so input that was noticed once but not yet taken would
// be missed there.
int ThreadInputWaiting() { return HIWORD(GetQueueStatus(QS_INPUT | QS_SENDMESSAGE)) != 0; }

namespace {

// Bytes that end a word besides those up to ",".
struct WordEnds {
  uint8_t ends[256];
  WordEnds() {
    memset(ends, 0, sizeof ends);
    // Everything up to "," ends a word, white space, quotes and parentheses included. What neither
    // line marks stays inside words: ":" "." "~" "@" and the backslash. So "A::f", "~A" and "@end"
    // each arrive as one token, and the head rules compare against such whole words.
    for (int c = 0; c <= 0x2C; c++) ends[c] = 1;
    for (const char* p = ";<=>?$/-|^{}[]"; *p; p++) ends[(unsigned char)*p] = 1;
  }
};
const WordEnds kWordEnds;

// Single-byte punctuation tokens.
struct PunctuationSet {
  uint8_t is[256];
  PunctuationSet() {
    memset(is, 0, sizeof is);
    for (const char* p = "!\"#%&'()*+,;<=>?{}[]/-|^"; *p; p++) is[(unsigned char)*p] = 1;
  }
};
const PunctuationSet kPunctuation;

inline bool Is(const char* token, const char* text) { return strcmp(token, text) == 0; }

// Result of one candidate.
enum Verdict { V_REJECT, V_ACCEPT, V_END, V_AGAIN };

uint32_t LastRow(const HEAD_SCAN* s) { return s->text->store->lastRow; }

// Copies rows from first on into the buffer, up to the row that ends a logical line
// or the last row that still fits.
void Fill(HEAD_SCAN* s, uint32_t first) {
  TextPageStore* st = s->text->store;
  uint32_t last = st->lastRow;
  int32_t n = 0;
  for (uint32_t r = first;; r++) {
    uint32_t length = RowLength(&st->rows[r]);
    if (r == last) length = length > 5 ? length - 5 : 0;   // the end-of-file mark is no text
    // Leaving before s->row moves on keeps this row for the next piece, as FetchLine resumes at
    // s->row + 1. The test is ">=" so that the text stays below HEAD_LINE_BUFFER bytes and the
    // closing zeros fit into the spare bytes of the allocation.
    if (r != first && n + (int32_t)length >= HEAD_LINE_BUFFER) break;
    // A row whose page cannot be brought in adds no bytes but still counts as read, so the scan
    // moves past it.
    if ((st->rows[r].flags & ROW_RESIDENT) || EnsureLinePage(st, r)) {
      memcpy(s->buffer + n, RowBytes(st, r), length);
      n += (int32_t)length;
    }
    s->row = r;
    if ((st->rows[r].flags & ROW_LINE_END) || r >= last) break;
  }
  // The scanner looks at p[1] without comparing it with the end; at the last byte it reads this
  // zero, which matches none of the pairs it looks for.
  s->buffer[n] = 0;
  s->buffer[n + 1] = 0;
  s->end = n;
  s->at = 0;
  // Lines that count rows: a logical line's number is that of its last row.
  if (!s->logicalLines) s->line = s->row + 1;
}

// Looks at the buffer, not at the row's own bytes, so it is right only straight after Fill has
// loaded that row as the first one. An empty row counts as not indented.
int LineStartsIndented(HEAD_SCAN* s, uint32_t row) {
  TextPageStore* st = s->text->store;
  if (RowLength(&st->rows[row]) == 0 || s->end == 0) return 0;
  return s->buffer[0] == ' ' || s->buffer[0] == '\t';
}

// The next piece of text when the buffer is used up; 0 at the end of the text.
int FetchLine(HEAD_SCAN* s) {
  // The end is sticky. Without this test a further call would see the last row's line end again
  // and count the line twice.
  if (s->exhausted) return 0;
  TextPageStore* st = s->text->store;
  // Must be read before Fill moves s->row: it tells whether the piece just used up closed its
  // logical line or whether the next piece continues it.
  bool ended = (st->rows[s->row].flags & ROW_LINE_END) != 0;
  if (ended) {
    if (s->logicalLines) s->line++;
    s->pendingSpace = 1;
  }
  if (s->row >= LastRow(s)) {
    s->exhausted = 1;
    return 0;
  }
  uint32_t next = s->row + 1;
  Fill(s, next);
  if (ended) {
    s->newLine = 1;
    s->lineIndented = LineStartsIndented(s, next);
    // The state steps down once per logical line: 2 set on a macro's line becomes 1 on the
    // following line, which is then skipped, and 0 on the line after that. Between pieces of one
    // line it is left alone, so a 1 covers the remaining pieces too.
    s->skipRestOfLine = s->skipRestOfLine == 2 ? 1 : 0;   // 2: a continued preprocessor line
  }
  if (s->skipRestOfLine) s->at = s->end;
  return 1;
}

// The rest of the logical line belongs to a "#" or "//": pieces of the same line that
// follow are skipped too, and so is the line after a preprocessor line that ends in a
// backslash (a macro continued over several lines).
void SkipRestOfLine(HEAD_SCAN* s, bool preprocessor) {
  TextPageStore* st = s->text->store;
  bool ended = (st->rows[s->row].flags & ROW_LINE_END) != 0;
  int32_t e = s->end;
  while (e > s->at && (s->buffer[e - 1] == ' ' || s->buffer[e - 1] == '\t')) e--;
  bool continued = preprocessor && e > s->at && s->buffer[e - 1] == '\\';
  if (!ended) s->skipRestOfLine = 1;
  else if (continued) s->skipRestOfLine = 2;
  s->at = s->end;
}

// One past the "*/" at or after p, or null.
const char* CommentEnd(const char* p, const char* end) {
  while (p + 1 < end) {
    const char* q = static_cast<const char*>(memchr(p, '*', (size_t)(end - p - 1)));
    if (!q) return nullptr;
    if (q[1] == '/') return q + 2;
    p = q + 1;
  }
  return nullptr;
}

// Width of the character at p: 4 for an escape that starts with 0x1A, 2 for a double-byte
// character, else 1. A trail byte can have the value of a backslash or a bracket, so stepping by
// single bytes could end a literal or an attribute in the middle of a character.
int CharStep(const HEAD_SCAN* s, const char* p, const char* end) {
  unsigned char c = (unsigned char)*p;
  if (c == 0x1A && EscapeAt(p, end)) return 4;
  if (IsLeadByte(s->text, c) && p + 1 < end && p[1] != 0) return 2;
  return 1;
}

// Skips to the start of the next token; 0 at the end of the text.
int SkipToToken(HEAD_SCAN* s) {
  for (;;) {
    if (s->at >= s->end) {
      if (!FetchLine(s)) return 0;
      continue;
    }
    char* b = s->buffer;
    const char* end = b + s->end;
    if (s->inBlockComment) {
      const char* q = CommentEnd(b + s->at, end);
      if (!q) {
        s->at = s->end;
        continue;
      }
      s->inBlockComment = 0;
      s->at = (int32_t)(q - b);
      continue;
    }
    const char* p = b + s->at;
    unsigned char c = (unsigned char)*p;
    if (c <= 0x20 && !(c == 0x1A && EscapeAt(p, end))) {
      // The first byte is taken without a test. A 0x1A that begins no escape counts as white space
      // above but stops the loop condition, and a plain while loop would stay on it for ever.
      do p++;
      while (p < end && (unsigned char)*p <= 0x20 && *p != 0x1A);
      s->at = (int32_t)(p - b);
      s->pendingSpace = 1;
      continue;
    }
    if (c == '#') {
      SkipRestOfLine(s, true);
      continue;
    }
    if (c == '/' && p[1] == '/') {
      SkipRestOfLine(s, false);
      continue;
    }
    if (c == '/' && p[1] == '*') {
      s->pendingSpace = 1;
      const char* q = CommentEnd(p + 2, end);
      if (!q) {
        s->inBlockComment = 1;
        s->at = s->end;
      } else {
        s->at = (int32_t)(q - b);
      }
      continue;
    }
    if (c == '[' && p[1] == '[') {
      // An attribute runs to "]]" on the same line, unless a comment comes first.
      const char* q = p + 2;
      const char* close = nullptr;
      while (q + 1 < end) {
        if (q[0] == ']' && q[1] == ']') {
          close = q + 2;
          break;
        }
        if (q[0] == '/' && (q[1] == '/' || q[1] == '*')) break;
        q += CharStep(s, q, end);
      }
      // In a nested call such as "[[a b] c]" the brackets do not close side by side, so nothing is
      // skipped and "[" is handed out as punctuation.
      if (close) {
        s->at = (int32_t)(close - b);
        s->pendingSpace = 1;
        continue;
      }
      return 1;   // "[" as a token of its own
    }
    // Literals leave no token behind, so braces, semicolons and parentheses inside them cannot
    // disturb the depths. They are also absent from the parameter text that is built from tokens.
    if (c == '"' || c == '\'') {
      const char* q = p + 1;
      while (q < end && *q != (char)c) {
        if (*q == '\\') q += 2;   // the escaped byte, whatever it is
        else q += CharStep(s, q, end);
      }
      // A backslash as the last byte carries q past the end, which is why the test is "<" and the
      // position is set to s->end. An unclosed literal stops at the end of the buffer and is not
      // carried into the next piece.
      s->at = q < end ? (int32_t)(q + 1 - b) : s->end;
      continue;
    }
    return 1;
  }
}

// Appends bytes to a token of at most HEAD_TOKEN_BYTES - 1 bytes; a character that
// does not fit is dropped with everything after it.
struct TokenWriter {
  char* out;
  int n = 0;
  bool full = false;
  void Put(const char* p, int step) {
    // Once something was dropped, full keeps shorter characters from slipping in behind it. With n
    // = 126 a two-byte character would make 128, more than 127, so it is dropped and a single byte
    // after it is dropped too. Put writes no closing zero; that is left to the caller.
    if (full || n + step > HEAD_TOKEN_BYTES - 1) {
      full = true;
      return;
    }
    memcpy(out + n, p, (size_t)step);
    n += step;
  }
};

// Scopes and depths follow every token.
void TrackStructure(HEAD_SCAN* s) {
  const char* t = s->tok[0];
  if (s->punct[0]) {
    char c = t[1] ? 0 : t[0];
    if (c == '{') {
      if (s->scopePending == 3 && s->scopeDepth < HEAD_SCOPE_DEPTH) {
        s->scopeOuter[s->scopeDepth] = s->braceDepth;
        s->scopeDepth++;
      }
      s->braceDepth++;
      s->scopePending = 0;
      s->insideImplementation = 0;
      // Completes an Objective-C method head, which left -1 here: its "{" has just been counted,
      // so the body's depth is known.
      if (s->bodyDepth < 0) s->bodyDepth = s->braceDepth;
    } else if (c == '}') {
      s->scopePending = 0;
      if (s->braceDepth > 0) s->braceDepth--;
      // The depth has already been lowered, so a scope opened at depth 0 is closed by the "}" that
      // brings the depth back to 0. In "class A { f() { } }" the inner "}" only reaches 1 and
      // leaves A open.
      if (s->scopeDepth > 0 && s->scopeOuter[s->scopeDepth - 1] >= s->braceDepth) {
        s->scopeDepth--;
        s->scopeNames[s->scopeDepth][0] = 0;
      }
      // Between two methods the depth is back at that of the @implementation, and "-" or "+" may
      // begin a head again. Inside a method body the same characters are arithmetic.
      s->insideImplementation = s->braceDepth > 0 && s->braceDepth == s->implementationDepth;
      if (s->propertyDepth > s->braceDepth) {
        s->propertyDepth = 0;
        s->propertyName[0] = 0;
      }
      if (s->braceDepth < s->bodyDepth || s->bodyDepth < 0) s->bodyDepth = 0;
    } else if (c == ';') {
      s->scopePending = 0;
    }
    return;
  }
  if (s->scopePending == 1 || s->scopePending == 2) {
    if (s->scopeDepth < HEAD_SCOPE_DEPTH) {
      strcpy(s->scopeNames[s->scopeDepth], t);
      if (s->scopePending == 2) {
        s->scopeOuter[s->scopeDepth] = s->braceDepth - 1;
        s->scopeDepth++;
        s->scopePending = 0;
      } else {
        s->scopePending = 3;
      }
    } else {
      s->scopePending = 0;
    }
    return;
  }
  if (t[0] == 'c' && Is(t, "class")) {
    // After "<" or "," the word "class" introduces a template parameter, not a scope.
    if (!(s->tok[1][0] && !s->tok[1][1] && (s->tok[1][0] == '<' || s->tok[1][0] == ',')) &&
        s->scopeDepth < HEAD_SCOPE_DEPTH)
      s->scopePending = 1;
  } else if (t[0] == 'n' && Is(t, "namespace")) {
    if (s->scopeDepth < HEAD_SCOPE_DEPTH) s->scopePending = 1;
  } else if (t[0] == '@') {
    if (Is(t, "@implementation")) {
      // @implementation has no brace of its own, so it is counted as if it had one. At depth 0 it
      // gives braceDepth 1 and implementationDepth 1, and the class name then opens a scope with
      // scopeOuter 0.
      s->braceDepth++;
      if (s->scopeDepth < HEAD_SCOPE_DEPTH) {
        s->scopePending = 2;
        s->implementationDepth = s->braceDepth;
        s->insideImplementation = 1;
      }
    } else if (Is(t, "@end") && s->implementationDepth > 0) {
      // Sets the depth to what it was before @implementation instead of counting down, so braces
      // miscounted within the methods do not carry on past @end.
      s->braceDepth = s->implementationDepth - 1;
      while (s->scopeDepth > 0 && s->scopeOuter[s->scopeDepth - 1] >= s->braceDepth) {
        s->scopeDepth--;
        s->scopeNames[s->scopeDepth][0] = 0;
      }
      s->implementationDepth = 0;
      s->insideImplementation = 0;
    }
  } else if (t[0] == 't' && Is(t, "template")) {
    s->templatePending = 1;
  }
}

// After a word: an operator's symbol, or the template arguments that follow it.
void ExtendWord(HEAD_SCAN* s, TokenWriter* w, const char** pp, const char* end) {
  const char* p = *pp;
  w->out[w->n] = 0;
  size_t n = (size_t)w->n;
  // Takes what follows "operator" up to the "(" of the parameters. The first byte is exempt from
  // the stop, so "operator()(int x)" gives the word "operator()" and leaves the second "(" as the
  // next token.
  if (Is(w->out, "operator") || (n > 10 && Is(w->out + n - 10, "::operator"))) {
    bool firstByte = true;
    while (p < end && (firstByte || *p != '(')) {
      int step = CharStep(s, p, end);
      w->Put(p, step);
      p += step;
      firstByte = false;
    }
    *pp = p;
    return;
  }
  if (!s->templatePending || w->n >= HEAD_TOKEN_BYTES - 5) return;
  const char* q = p;
  while (q < end && (*q == ' ' || *q == '\t')) q++;
  if (q >= end || *q != '<') return;
  // The copy has its own length but writes into the same token buffer. If no ">" is found, *w
  // still has the old length, and the zero the caller puts there cuts off what was tried. If one
  // is found, "Box <T>" becomes the single token "Box<T>".
  TokenWriter capture = *w;
  capture.Put(q, 1);
  q++;
  while (q < end) {
    char c = *q;
    if (c == ';' || c == '{' || c == '}' || c == '<' || capture.n >= HEAD_TOKEN_BYTES - 5) break;
    if (c == ' ' || c == '\t') {
      while (q < end && (*q == ' ' || *q == '\t')) q++;
      capture.Put(" ", 1);
      continue;
    }
    int step = CharStep(s, q, end);
    capture.Put(q, step);
    q += step;
    if (c == '>') {
      *w = capture;
      *pp = q;
      return;
    }
  }
  // No closing ">": the word stands alone and the "<" is read again.
}

}  // namespace

int IsControlKeyword(const char* t) {
  static const char* const kWords[] = {"if",     "for",     "foreach", "while",    "switch",  "return",
                                       "case",   "catch",   "CATCH",   "sizeof",   "__except", "using",
                                       "decltype", "alignas", "alignof", "elseif"};
  // A quick sieve by first letter, since this runs for many tokens. A word added to the list above
  // is found only if its first letter has a case here.
  switch (t[0]) {
    case 'i': case 'f': case 'w': case 's': case 'r': case 'c': case 'C': case '_': case 'u': case 'd':
    case 'a': case 'e':
      break;
    default:
      return 0;
  }
  for (const char* w : kWords)
    if (strcmp(t, w) == 0) return 1;
  return 0;
}

int NextHeadToken(HEAD_SCAN* s) {
  if (!SkipToToken(s)) return 0;
  // The oldest buffer takes the new token.
  char* fresh = s->tok[3];
  // Only the pointers move. A pointer taken from tok[0] keeps its text through the next three
  // calls, and the fourth writes over it; one taken from tok[2] lasts for a single call. As tok
  // points into tokenStore of the same HEAD_SCAN, a byte copy of the structure would still point
  // into the first one.
  s->tok[3] = s->tok[2];
  s->tok[2] = s->tok[1];
  s->tok[1] = s->tok[0];
  s->tok[0] = fresh;
  s->tokenOffset[2] = s->tokenOffset[1];
  s->tokenOffset[1] = s->tokenOffset[0];
  s->tokenOffset[0] = s->at;
  s->punct[1] = s->punct[0];
  s->spaceBefore = s->pendingSpace;
  s->pendingSpace = 0;
  s->firstOnLine = s->newLine;
  s->newLine = 0;
  // s->row is the last row of the piece in the buffer, not necessarily the one that holds the
  // token. Heads therefore go through BackUpToLineStart to get their first row.
  s->rowAtToken = s->row;
  s->lineAtToken = s->line;

  const char* b = s->buffer;
  const char* end = b + s->end;
  const char* p = b + s->at;
  unsigned char c = (unsigned char)*p;
  // These are the only two-byte punctuation tokens. As "->" is one token, the rules can tell a
  // trailing return type from a minus sign, and TokenIsOne does not take "&&" for "&".
  if ((c == '-' && p[1] == '>') || (c == '&' && p[1] == '&')) {
    fresh[0] = (char)c;
    fresh[1] = p[1];
    fresh[2] = 0;
    s->at += 2;
    s->punct[0] = 1;
  } else if (kPunctuation.is[c] && c != '"' && c != '#' && c != '\'') {
    fresh[0] = (char)c;
    fresh[1] = 0;
    s->at++;
    s->punct[0] = 1;
    if (c == ';' || c == '{' || c == '}') s->templatePending = 0;
  } else {
    TokenWriter w{fresh};
    bool firstByte = true;
    while (p < end) {
      unsigned char d = (unsigned char)*p;
      int step = 1;
      // The escape must be tested before the word ends, because 0x1A lies below "," and would
      // otherwise cut the word. The first byte is accepted even if it ends words, as "$" does, so
      // each word has at least one byte and the scan moves on.
      if (d == 0x1A && EscapeAt(p, end)) step = 4;
      else if (IsLeadByte(s->text, d) && p + 1 < end && p[1] != 0) step = 2;
      else if (!firstByte && kWordEnds.ends[d]) break;
      w.Put(p, step);
      p += step;
      firstByte = false;
    }
    ExtendWord(s, &w, &p, end);
    fresh[w.n] = 0;
    s->at = (int32_t)(p - b);
    s->punct[0] = 0;
  }
  TrackStructure(s);
  return 1;
}

namespace {

// Appends a token to a text, with one blank before it when white space came before it.
// The text is closed once it would reach its limit.
void AppendToken(const HEAD_SCAN* s, char* text, int32_t* length, int32_t limit, bool* full) {
  if (*full) return;
  int32_t n = (int32_t)strlen(s->tok[0]);
  int32_t need = n + (s->spaceBefore ? 1 : 0);
  // Whole tokens are kept or left out, and after the first one left out nothing more is added.
  // With the limit of 1021 used for parameters the text has at most 1020 bytes, and a longer list
  // is cut without its closing parenthesis.
  if (*length + need >= limit) {
    *full = true;
    return;
  }
  if (s->spaceBefore) text[(*length)++] = ' ';
  memcpy(text + *length, s->tok[0], (size_t)n);
  *length += n;
  text[*length] = 0;
}

void AppendParameter(HEAD_SCAN* s, bool* full) {
  AppendToken(s, s->parameters, &s->parameterLength, HEAD_PARAMETER_BYTES - 3, full);
}

void SetName(HEAD_SCAN* s, const char* name) {
  size_t n = strlen(name);
  if (n > HEAD_TOKEN_BYTES - 1) n = HEAD_TOKEN_BYTES - 1;
  memcpy(s->name, name, n);
  s->name[n] = 0;
  s->nameLength = (int32_t)n;
}

const char* InnermostScope(const HEAD_SCAN* s) { return s->scopeDepth > 0 ? s->scopeNames[s->scopeDepth - 1] : ""; }

void SetQualifier(HEAD_SCAN* s, const char* q, size_t n) {
  if (n > HEAD_TOKEN_BYTES - 1) n = HEAD_TOKEN_BYTES - 1;
  memmove(s->qualifier, q, n);
  s->qualifier[n] = 0;
}

void BackUpToLineStart(HEAD_SCAN* s) {
  uint32_t r = s->headRow;
  LineStartRow(s->text, &r);
  s->headRow = r;
}

bool TokenIsOne(const HEAD_SCAN* s, int i, char c) { return s->tok[i][0] == c && s->tok[i][1] == 0; }

// --- Go ------------------------------------------------------------------------------------------------

bool GoStatementEnd(const HEAD_SCAN* s) {
  if (s->firstOnLine && Is(s->tok[0], "func")) return true;
  if (!TokenIsOne(s, 0, ';') && !s->firstOnLine) return false;
  return !(TokenIsOne(s, 1, '(') || TokenIsOne(s, 1, ',') || TokenIsOne(s, 1, '{'));
}

// tok[0] is a line-leading "func".
Verdict GoHead(HEAD_SCAN* s) {
  if (!NextHeadToken(s)) return V_END;
  if (GoStatementEnd(s)) return V_AGAIN;
  s->nameColumn = (uint32_t)s->tokenOffset[0];
  s->headLine = s->lineAtToken;
  s->headRow = s->rowAtToken;
  char name[HEAD_TOKEN_BYTES];
  int32_t nameLength = 0;
  bool nameFull = false;
  name[0] = 0;
  bool wasSpace = s->spaceBefore;
  s->spaceBefore = 0;   // no blank in front of the name
  AppendToken(s, name, &nameLength, HEAD_TOKEN_BYTES - 1, &nameFull);
  s->spaceBefore = wasSpace;
  int interfaceBraces = 0;   // 2 after "interface", 1 after its "{"
  // Lets the empty braces of "interface{}" pass within a head. Any token between the two braces
  // sets the count back to 0, and the "}" then rejects the candidate.
  auto interfaceBrace = [&](char c) {
    if (interfaceBraces == 2 && c == '{') {
      interfaceBraces = 1;
      return true;
    }
    if (interfaceBraces == 1 && c == '}') {
      interfaceBraces = 0;
      return true;
    }
    interfaceBraces = 0;
    return false;
  };
  if (TokenIsOne(s, 0, '(')) {
    int depth = 1;
    while (depth > 0) {
      if (!NextHeadToken(s)) return V_END;
      if (GoStatementEnd(s)) return V_AGAIN;
      char c = s->tok[0][1] ? 0 : s->tok[0][0];
      if ((c == '{' || c == '}') && !interfaceBrace(c)) return V_REJECT;
      if (Is(s->tok[0], "interface")) interfaceBraces = 2;
      else if (c != '{' && c != '}') interfaceBraces = 0;
      if (c == '(') depth++;
      if (c == ')') depth--;
      AppendToken(s, name, &nameLength, HEAD_TOKEN_BYTES - 1, &nameFull);
    }
    if (!NextHeadToken(s)) return V_END;
    if (GoStatementEnd(s)) return V_AGAIN;
    AppendToken(s, name, &nameLength, HEAD_TOKEN_BYTES - 1, &nameFull);
  }
  // A function literal has no name: after "func (a int)" comes "{" or other punctuation, and the
  // candidate ends here.
  if (s->punct[0]) return V_REJECT;
  s->parameterLength = 0;
  s->parameters[0] = 0;
  bool full = false;
  int depth = 0;
  interfaceBraces = 0;
  for (;;) {
    if (!NextHeadToken(s)) return V_END;
    if (GoStatementEnd(s)) return V_AGAIN;
    char c = s->tok[0][1] ? 0 : s->tok[0][0];
    bool savedSpace = s->spaceBefore;
    if (s->parameterLength == 0) s->spaceBefore = 0;
    if (c == '{' || c == '}') {
      if (interfaceBrace(c)) {
        AppendParameter(s, &full);
        s->spaceBefore = savedSpace;
        continue;
      }
      if (c == '{' && depth == 0) break;
      return V_REJECT;
    }
    interfaceBraces = Is(s->tok[0], "interface") ? 2 : 0;
    if (c == '(') depth++;
    if (c == ')') depth--;
    AppendParameter(s, &full);
    s->spaceBefore = savedSpace;
  }
  memcpy(s->name, name, (size_t)nameLength + 1);
  s->nameLength = nameLength;
  s->qualifier[0] = 0;
  s->language = 3;
  BackUpToLineStart(s);
  return V_ACCEPT;
}

// --- Objective-C -----------------------------------------------------------------------------------------

// tok[0] is "-" or "+" directly inside an @implementation.
Verdict ObjcMethodHead(HEAD_SCAN* s) {
  if (!NextHeadToken(s)) return V_END;
  if (!TokenIsOne(s, 0, '(')) return V_AGAIN;
  int depth = 1;
  while (depth > 0) {
    if (!NextHeadToken(s)) return V_END;
    if (TokenIsOne(s, 0, ';') || TokenIsOne(s, 0, '{') || TokenIsOne(s, 0, '}')) return V_REJECT;
    if (TokenIsOne(s, 0, '(')) depth++;
    if (TokenIsOne(s, 0, ')')) depth--;
  }
  if (!NextHeadToken(s)) return V_END;
  if (s->punct[0]) return V_REJECT;
  SetName(s, s->tok[0]);
  s->nameColumn = (uint32_t)s->tokenOffset[0];
  const char* scope = InnermostScope(s);
  SetQualifier(s, scope, strlen(scope));
  s->parameterLength = 0;
  s->parameters[0] = 0;
  if (s->nameLength > 0 && s->name[s->nameLength - 1] == ':') {
    s->name[--s->nameLength] = 0;
    s->parameters[0] = ':';
    s->parameters[1] = 0;
    s->parameterLength = 1;
  }
  s->bodyDepth = -1;
  s->headLine = s->lineAtToken;
  s->headRow = s->rowAtToken;
  bool full = false;
  for (;;) {
    if (!NextHeadToken(s)) return V_END;
    if (TokenIsOne(s, 0, ';')) return V_REJECT;
    if (TokenIsOne(s, 0, '{')) break;
    bool savedSpace = s->spaceBefore;
    if (s->parameterLength <= 1) s->spaceBefore = 0;
    AppendParameter(s, &full);
    s->spaceBefore = savedSpace;
  }
  BackUpToLineStart(s);
  s->language = 2;
  return V_ACCEPT;
}

// --- C# accessors -------------------------------------------------------------------------------------------

// tok[0] is "get" or "set" two braces inside the innermost scope.
Verdict AccessorHead(HEAD_SCAN* s) {
  const char* before = s->tok[2];
  if (TokenIsOne(s, 1, '{') && (unsigned char)before[0] >= '@' && strlen(before) < 123 && !kPunctuation.is[(unsigned char)before[0]]) {
    strcpy(s->propertyName, before);
  } else if (s->propertyDepth != s->braceDepth) {
    return V_REJECT;
  }
  char accessor[4];
  memcpy(accessor, s->tok[0], 4);
  if (!NextHeadToken(s)) return V_END;
  if (!TokenIsOne(s, 0, '{')) return V_AGAIN;
  // The "{" just read has already been counted, so one less is the depth at which the accessor
  // word stood and at which its sibling will stand.
  s->propertyDepth = s->braceDepth - 1;
  char name[HEAD_TOKEN_BYTES];
  size_t n = strlen(s->propertyName);
  // Leaves room for the dot, three letters and the closing zero: 123 + 1 + 4 is 128 bytes.
  if (n > HEAD_TOKEN_BYTES - 5) n = HEAD_TOKEN_BYTES - 5;
  memcpy(name, s->propertyName, n);
  name[n] = '.';
  memcpy(name + n + 1, accessor, 4);
  SetName(s, name);
  // Column and length are those of the accessor word where it stands in the line.
  s->nameColumn = (uint32_t)s->tokenOffset[1];
  s->nameLength = 3;
  const char* scope = InnermostScope(s);
  SetQualifier(s, scope, strlen(scope));
  s->parameters[0] = 0;
  s->parameterLength = 0;
  s->headLine = s->lineAtToken;
  s->headRow = s->rowAtToken;
  BackUpToLineStart(s);
  s->language = 2;
  return V_ACCEPT;
}

// --- C family --------------------------------------------------------------------------------------------

bool LooksLikeDeclarationPart(const char* t) {
  size_t n = strlen(t);
  if (n == 1 && (t[0] == ';' || t[0] == '{' || t[0] == '}' || t[0] == ')')) return false;
  if (n > 0 && t[n - 1] == ':') return false;
  return !Is(t, "else") && !Is(t, "do");
}

bool IsTypeKeyword(const char* t) { return Is(t, "enum") || Is(t, "struct") || Is(t, "class"); }

// Tokens that show the parentheses belonged to an expression or a plain declaration. In "g(f(x))"
// the ")" that follows "f(x)" rules out f.
bool RejectsAfterParameters(const char* t) {
  if (t[1] == 0) return strchr("<=>?@-.#\\})+", t[0]) != nullptr;
  return Is(t, "->");
}

// An initialiser or exception list starts here: ":" alone, "throws", or a word that
// begins with a single ":" (an initialiser list written without a blank after ":").
bool StartsInitialiserList(const char* t) {
  if (t[0] == ':') return t[1] == 0 || t[1] != ':';
  return Is(t, "throws");
}

// The words and punctuation after the ")" that closes the parameters, up to the "{".
Verdict AfterParameters(HEAD_SCAN* s, bool autoType, bool qualified) {
  bool first = true;
  s->sawPunct = s->sawWord = 0;
  if (!NextHeadToken(s)) return V_END;
  for (;;) {
    const char* t = s->tok[0];
    if (!s->punct[0] && StartsInitialiserList(t)) {
      int depth = 0;
      for (;;) {
        if (!NextHeadToken(s)) return V_END;
        t = s->tok[0];
        if (TokenIsOne(s, 0, '(')) depth++;
        else if (TokenIsOne(s, 0, ')')) {
          // A ")" without its "(" means that the whole candidate stood inside another pair of
          // parentheses; it is left in tok[0] and rejected further down.
          if (--depth < 0) break;
        } else if (TokenIsOne(s, 0, '{')) {
          break;
        } else if (TokenIsOne(s, 0, ';') || IsControlKeyword(t)) {
          return V_REJECT;
        } else if ((autoType && Is(t, "->")) || Is(t, "noexcept")) {
          break;
        }
      }
      first = false;
    }
    if (!s->punct[0] && (Is(t, "throw") || Is(t, "noexcept"))) {
      if (!NextHeadToken(s)) return V_END;
      first = false;
      if (TokenIsOne(s, 0, '(')) {
        int depth = 1;
        while (depth > 0) {
          if (!NextHeadToken(s)) return V_END;
          if (TokenIsOne(s, 0, ';') || TokenIsOne(s, 0, '{')) return V_REJECT;
          if (TokenIsOne(s, 0, '(')) depth++;
          if (TokenIsOne(s, 0, ')')) depth--;
        }
        if (!NextHeadToken(s)) return V_END;
        continue;
      }
      t = s->tok[0];
    }
    // The word before this "(" may be the real name. In "EXPORT(int) f(int a) {" the candidate
    // EXPORT ends here, and the same "(" is examined again with f in front of it.
    if (TokenIsOne(s, 0, '(')) return V_AGAIN;
    if (TokenIsOne(s, 0, ';') && first) return V_REJECT;
    if (autoType && Is(t, "->")) {
      for (;;) {
        if (!NextHeadToken(s)) return V_END;
        if (TokenIsOne(s, 0, '{')) break;
        if (TokenIsOne(s, 0, ';')) return V_REJECT;
      }
      t = s->tok[0];
    }
    if (TokenIsOne(s, 0, '{')) break;
    if (RejectsAfterParameters(t)) return V_REJECT;
    if (!TokenIsOne(s, 0, '&')) {
      if (s->punct[0]) {
        if (!TokenIsOne(s, 0, '/')) s->sawPunct = 1;
      } else {
        unsigned char c = (unsigned char)t[0];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '~') {
          if (Is(t, "do") || Is(t, "case") || Is(t, "return") || Is(t, "else")) return V_REJECT;
          s->sawWord = 1;
        }
      }
    }
    first = false;
    if (!NextHeadToken(s)) return V_END;
  }
  // At the "{".
  if (s->sawPunct && !s->sawWord) return V_REJECT;
  // With a type keyword one or two tokens before it, as in "PACKED(1) struct S {", the brace opens
  // a type and not a function body.
  if (IsTypeKeyword(s->tok[1]) || IsTypeKeyword(s->tok[2])) return V_REJECT;
  if (Is(s->name, "synchronized")) return V_REJECT;
  s->bodyDepth = s->braceDepth;
  BackUpToLineStart(s);
  s->language = 2;
  // A name with "::" is taken to stand at file level, so depths and scopes start afresh here. This
  // recovers from miscounts, for example when both branches of an #if open a brace and one "}"
  // closes them. bodyDepth is set before the reset, since it needs the counted depth.
  if (qualified) {
    s->braceDepth = 0;
    s->scopeDepth = 0;
    s->scopePending = 0;
    s->implementationDepth = 0;
    s->insideImplementation = 0;
  }
  return V_ACCEPT;
}

// tok[0] is "(": tok[1] may name a function.
Verdict ParenthesisHead(HEAD_SCAN* s) {
  const char* t1 = s->tok[1];
  const char* t2 = s->tok[2];
  const char* t3 = s->tok[3];
  if (s->punct[1] || !t1[0]) return V_REJECT;
  if (IsControlKeyword(t1) || IsControlKeyword(t2)) return V_REJECT;
  if (Is(t2, "define") || Is(t2, "pragma")) return V_REJECT;
  // These two lines drop JavaScript functions used as values: "= function(" here and "= function
  // name(" in the next one.
  if ((Is(t2, "=") || Is(t2, "(")) && Is(t1, "function")) return V_REJECT;
  if ((Is(t3, "=") || Is(t3, "(")) && Is(t2, "function")) return V_REJECT;
  if (t1[0] == ']') return V_REJECT;
  // Inside a body, an indented name at the start of a statement is taken for a call. The
  // exceptions are a name directly inside the innermost scope, where constructors stand without a
  // return type, and a name that contains ":".
  if (s->bodyDepth > 0 && s->lineIndented && !LooksLikeDeclarationPart(t2)) {
    bool scopeRight = s->scopeDepth > 0 && s->scopeOuter[s->scopeDepth - 1] == s->braceDepth - 1;
    if (!scopeRight && !strchr(t1, ':')) return V_REJECT;
  }
  bool qualified = false;
  const char* split = nullptr;
  if ((s->options & HEAD_SPLIT_QUALIFIER) || s->scopeDepth > 0) {
    // The split is at the first "::". For "void A::B::f(" the token starts at byte 5, so the
    // qualifier is "A", the name "B::f" and the column 5 + 1 + 2 = 8. Without the option the name
    // stays whole and the qualifier is the enclosing scope.
    split = strstr(t1, "::");
    if (split) qualified = true;
  }
  if (split && (s->options & HEAD_SPLIT_QUALIFIER)) {
    SetQualifier(s, t1, (size_t)(split - t1));
    SetName(s, split + 2);
    s->nameColumn = (uint32_t)(s->tokenOffset[1] + (split + 2 - t1));
  } else {
    SetName(s, t1);
    const char* scope = InnermostScope(s);
    SetQualifier(s, scope, strlen(scope));
    s->nameColumn = (uint32_t)s->tokenOffset[1];
  }
  s->headLine = s->lineAtToken;
  s->headRow = s->rowAtToken;
  // Must be settled before more tokens are read: t2 points to a token buffer that is written over
  // two tokens from here.
  bool autoType = Is(t2, "auto");
  s->parameters[0] = '(';
  s->parameters[1] = 0;
  s->parameterLength = 1;
  bool full = false;
  int depth = 1;
  for (;;) {
    if (!NextHeadToken(s)) return V_END;
    if (TokenIsOne(s, 0, ';')) return V_REJECT;
    AppendParameter(s, &full);
    if (TokenIsOne(s, 0, '(')) depth++;
    else if (TokenIsOne(s, 0, ')') && --depth == 0) break;
  }
  return AfterParameters(s, autoType, qualified);
}

}  // namespace

// Sets the position but not the depths, scopes, body or language, which count on the zero-fill; a
// second start on the same structure would inherit them. A buffer already there is used again.
int BeginHeadScan(HEAD_SCAN* s, CText* text, int logicalLines, int mode, uint32_t options, uint32_t row) {
  s->text = text;
  s->logicalLines = logicalLines ? 1 : 0;
  s->options = options;
  if (!s->buffer) s->buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, HEAD_LINE_BUFFER + 16));
  if (!s->buffer) return 0;
  for (int i = 0; i < 4; i++) {
    s->tok[i] = s->tokenStore[i];
    s->tokenStore[i][0] = 0;
  }
  uint32_t last = text->store->lastRow;
  uint32_t start = 0;
  uint32_t line = 1;
  if (mode == HEAD_SCAN_AROUND || mode == HEAD_SCAN_BEFORE) {
    // Tested before subtracting because rows are unsigned: row 12000 starts at 2000, and row 9000
    // at 0 instead of wrapping round. With logical lines, the line ends before the start are
    // counted so that numbering stays absolute.
    start = row <= 10000 ? 0 : row - 10000;
    if (start > last) start = last;
    if (logicalLines) {
      for (uint32_t r = 0; r < start; r++)
        if (text->store->rows[r].flags & ROW_LINE_END) line++;
    }
  } else if (mode == HEAD_SCAN_FROM_ROW) {
    start = row > last ? last : row;
    if (logicalLines) line = RowToLineNumber(text, start);
  }
  s->line = line;
  s->count = 0;
  s->caretEntry = -1;
  s->headLine = s->headRow = s->previousHeadRow = 0;
  s->widestText = 0;
  s->exhausted = 0;
  s->inBlockComment = 0;
  s->skipRestOfLine = 0;
  s->checkedRow = NO_ROW;
  s->reexamine = 0;
  Fill(s, start);
  s->newLine = 1;
  s->lineIndented = LineStartsIndented(s, start);
  s->templatePending = 0;
  return 1;
}

void FreeHeadScan(HEAD_SCAN* s) {
  if (s->buffer) s->buffer = static_cast<char*>(TW_FREE(s->buffer));
}

int FindNextHead(HEAD_SCAN* s, int allowYield) {
  for (;;) {
    if (!s->reexamine) {
      // Input is asked about between candidates only, so that a resumed scan goes on
      // exactly where it stopped.
      if (allowYield && s->row % 16 == 0 && s->row != s->checkedRow) {
        s->checkedRow = s->row;
        if (s->inputWaiting ? s->inputWaiting(s->inputContext) : ThreadInputWaiting()) return HEAD_INPUT_WAITING;
      }
      if (!NextHeadToken(s)) return HEAD_END;
    }
    s->reexamine = 0;
    const char* t = s->tok[0];
    // The first token decides. "package" begins Go as well as Java files, so language 1 tries both
    // sets of rules until a head is accepted; GoHead then sets 3 and the others set 2. After 3 the
    // C rules are no longer tried.
    if (s->language == 0) {
      if (Is(t, "package")) {
        s->language = 1;
        continue;
      }
      s->language = 2;
    }
    Verdict v = V_REJECT;
    if (s->language == 1 || s->language == 3) {
      if (s->firstOnLine && Is(t, "func")) {
        v = GoHead(s);
        if (v == V_ACCEPT) return HEAD_FOUND;
        if (v == V_END) return HEAD_END;
        if (v == V_AGAIN) s->reexamine = 1;
        continue;
      }
      if (s->language == 3) continue;
      // Go before its first func: the C rules look at the token too.
    }
    if (s->insideImplementation && s->punct[0] && (TokenIsOne(s, 0, '-') || TokenIsOne(s, 0, '+'))) {
      v = ObjcMethodHead(s);
    } else if (s->scopeDepth > 0 && (Is(t, "get") || Is(t, "set")) &&
               s->braceDepth == s->scopeOuter[s->scopeDepth - 1] + 2) {
      v = AccessorHead(s);
    } else if (TokenIsOne(s, 0, '(')) {
      v = ParenthesisHead(s);
    } else {
      continue;
    }
    if (v == V_ACCEPT) return HEAD_FOUND;
    if (v == V_END) return HEAD_END;
    if (v == V_AGAIN) s->reexamine = 1;
  }
}
