// The formula compiler: one expression of macro source to tokens in source order.
// No precedence and no type checks are applied here; the evaluator does that.
#include "macrocompiler/MacroCompile_int.h"

#include <stdint.h>
#include <string.h>

#include "macrocompiler/MacroShared.h"
#include "macrocompiler/MacroVocab.h"

namespace {

bool Put(MacroCompileState* st, unsigned char b) {
  if (st->formulaPos >= MACRO_FORMULA_BYTES) {
    MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
    return false;
  }
  st->formula[st->formulaPos++] = b;
  return true;
}

bool PutBytes(MacroCompileState* st, const void* data, int n) {
  if (st->formulaPos + n > MACRO_FORMULA_BYTES) {
    MacroCompileErrorId(st, IDS_MAC_OVERFLOW);
    return false;
  }
  memcpy(st->formula + st->formulaPos, data, n);
  st->formulaPos += n;
  return true;
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void FormulaError(MacroCompileState* st) {
  if (st->quiet) {
    st->quietFailure = true;
    st->failed = true;
    return;
  }
  char text[512];
  static const char kHead[] = "Formula error.\n\nKeyword/Function/Fomula: ";
  int n = sizeof(kHead) - 1;
  memcpy(text, kHead, n);
  const unsigned char* p = st->p;
  if (MacroIsAlnum(*p)) {
    while (MacroIsAlnum(*p) && n < 511) text[n++] = static_cast<char>(*p++);
  } else if (*p >= 32 && *p <= 127) {
    text[n++] = static_cast<char>(*p);
  }
  text[n] = 0;
  MacroCompileError(st, text);
}

// Blanks and tabs only: what may stand between a function name and its "(".
void SkipSpacesAndTabs(MacroCompileState* st) {
  while (*st->p == ' ' || *st->p == '\t') ++st->p;
}

bool EndsLine(unsigned char c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }

bool StringLiteral(MacroCompileState* st) {
  const unsigned char*& p = st->p;
  ++p;  // opening quote
  if (!Put(st, TOK_STRING)) return false;
  int start = st->formulaPos;
  unsigned char buf[4];
  for (;;) {
    unsigned char c = *p;
    if (c == 0) {
      MacroCompileErrorId(st, IDS_MAC_OPEN_STRING);
      return false;
    }
    if (c == '"') {
      ++p;
      break;
    }
    int n = 0;
    if (c == '\r' || c == '\n') {
      if (c == '\n') ++st->line;
      ++p;
      continue;
    } else if (c == 0x1A) {
      if (!MacroIsEscape(p)) {  // the end of the text
        MacroCompileErrorId(st, IDS_MAC_OPEN_STRING);
        return false;
      }
      memcpy(buf, p, 4);
      n = 4;
      p += 4;
    } else if (c == '\\') {
      unsigned char e = p[1];
      if (e == 0) {
        MacroCompileErrorId(st, IDS_MAC_OPEN_STRING);
        return false;
      }
      p += 2;
      if (e == 't' || e == 'T') {
        buf[0] = '\t';
        n = 1;
      } else if (e == 'n' || e == 'N') {
        buf[0] = '\n';
        n = 1;
      } else if (e == 'r' || e == 'R') {
        buf[0] = '\r';
        n = 1;
      } else if (e == 'x') {
        unsigned v = 0;
        for (int i = 0; i < 2 && HexValue(*p) >= 0; ++i) v = v * 16 + HexValue(*p++);
        if (v == 0x1A) n = MacroEncodeEscape(v, buf);
        else if (v != 0) {
          buf[0] = static_cast<unsigned char>(v);
          n = 1;
        }
      } else if (e == 'u') {
        unsigned v = 0;
        for (int i = 0; i < 4 && HexValue(*p) >= 0; ++i) v = v * 16 + HexValue(*p++);
        if (v == 26 || v >= 128) n = MacroEncodeEscape(v, buf);
        else if (v != 0) {
          buf[0] = static_cast<unsigned char>(v);
          n = 1;
        }
      } else if (MacroIsLiteralLead(e) && *p != 0) {
        buf[0] = e;
        buf[1] = *p++;
        n = 2;
      } else {
        buf[0] = e;
        n = 1;
      }
    } else if (MacroIsLiteralLead(c) && p[1] != 0) {
      // the trail byte may be 0x5C or 0x22; it is never a backslash or a quote
      buf[0] = c;
      buf[1] = p[1];
      n = 2;
      p += 2;
    } else {
      buf[0] = c;
      n = 1;
      ++p;
    }
    // Past its own limit or past the room its expression has left (with the literal's
    // NUL and the expression's terminator), the literal is what is too long.
    if (st->formulaPos - start + n > MACRO_MAX_LITERAL || st->formulaPos + n + 2 > MACRO_FORMULA_BYTES) {
      MacroCompileErrorId(st, IDS_MAC_LONG_STRING);
      return false;
    }
    if (!PutBytes(st, buf, n)) return false;
  }
  return Put(st, 0);
}

bool CharLiteral(MacroCompileState* st) {
  const unsigned char*& p = st->p;
  ++p;
  unsigned v = 0;
  unsigned char c = *p;
  if (c == 0) {
    MacroCompileErrorId(st, IDS_MAC_CHARCODE);
    return false;
  }
  if (c == '\\') {
    unsigned char e = p[1];
    if (e == 'x') {
      int a = HexValue(p[2]), b = a >= 0 ? HexValue(p[3]) : -1;
      if (a < 0 || b < 0) {
        MacroCompileErrorId(st, IDS_MAC_CHARCODE);
        return false;
      }
      v = a * 16 + b;
      p += 4;
    } else if (e == 'u') {
      unsigned u = 0;
      for (int i = 0; i < 4; ++i) {
        int h = HexValue(p[2 + i]);
        if (h < 0) {
          MacroCompileErrorId(st, IDS_MAC_CHARCODE);
          return false;
        }
        u = u * 16 + h;
      }
      p += 6;
      WCHAR w = static_cast<WCHAR>(u);
      unsigned char mb[8] = {0};
      int n = WideCharToMultiByte(g_mac.codePage, 0, &w, 1, reinterpret_cast<char*>(mb), sizeof(mb), nullptr, nullptr);
      v = n >= 2 ? mb[0] * 256u + mb[1] : n == 1 ? mb[0] : 0;
    } else if (e == 't' || e == 'T') {
      v = 9;
      p += 2;
    } else if (e == 'n' || e == 'N') {
      v = 10;
      p += 2;
    } else if (e == 'r' || e == 'R') {
      v = 13;
      p += 2;
    } else if (e == 0) {
      MacroCompileErrorId(st, IDS_MAC_CHARCODE);
      return false;
    } else {
      v = e;
      p += 2;
    }
  } else if (MacroIsLiteralLead(c) && p[1] != 0) {
    v = c * 256u + p[1];
    p += 2;
  } else {
    v = c;
    ++p;
  }
  if (*p != '\'') {
    MacroCompileErrorId(st, IDS_MAC_CHARCODE);
    return false;
  }
  ++p;
  unsigned char b[3] = {TOK_CHAR, static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
  return PutBytes(st, b, 3);
}

// A literal past the bits its token keeps (64, or 32 for hexadecimal) is refused: the
// value kept would be another number than the one written, without a word. Up to 64 bits
// are taken, so that every value the printer writes compiles again (it writes a value
// above the signed range as its unsigned decimal).
bool IntegerLiteral(MacroCompileState* st) {
  const unsigned char*& p = st->p;
  uint64_t v = 0;
  bool tooLarge = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    while (HexValue(*p) >= 0) {
      v = (v << 4) | HexValue(*p++);
      if (v > 0xFFFFFFFFu) {
        tooLarge = true;
        v &= 0xFFFFFFFFu;
      }
    }
  } else {
    while (MacroIsDigit(*p)) {
      unsigned digit = *p++ - '0';
      if (v > (UINT64_MAX - digit) / 10) tooLarge = true;
      else v = v * 10 + digit;
    }
  }
  if (tooLarge) {
    MacroCompileErrorId(st, IDS_MAC_BIG_NUMBER);
    return false;
  }
  unsigned char b[9];
  b[0] = TOK_INT64;
  for (int i = 0; i < 8; ++i) b[1 + i] = static_cast<unsigned char>(v >> (8 * i));
  return PutBytes(st, b, 9);
}

bool Variable(MacroCompileState* st, unsigned char token, unsigned char sigil) {
  const unsigned char*& p = st->p;
  ++p;
  if (!Put(st, token)) return false;
  while (MacroIsAlnum(*p) || *p == '_' || *p == sigil)
    if (!Put(st, *p++)) return false;
  return Put(st, 0);
}

// One more group, index or argument list open; false (reported) past the limit.
bool Deeper(MacroCompileState* st) {
  if (st->nesting < MACRO_MAX_NESTING) {
    ++st->nesting;
    return true;
  }
  MacroCompileErrorId(st, IDS_MAC_DEEP);
  return false;
}

// A nested expression ended by ")" or "]": the token, the expression, the closer.
bool Nested(MacroCompileState* st, unsigned char token, unsigned char closer) {
  ++st->p;
  if (!Deeper(st) || !Put(st, token) || !MacroCompileFormula(st)) return false;
  --st->nesting;
  if (*st->p != closer) {
    MacroCompileErrorId(st, IDS_MAC_BRACES);
    return false;
  }
  ++st->p;
  return true;
}

// One argument; *empty tells whether it wrote nothing but its terminator.
bool Argument(MacroCompileState* st, bool* empty) {
  int before = st->formulaPos;
  if (!MacroCompileFormula(st)) return false;
  *empty = st->formulaPos == before + 1;
  return true;
}

bool ArgumentList(MacroCompileState* st, MacroArgForm form);

bool Arguments(MacroCompileState* st, MacroArgForm form) {
  SkipSpacesAndTabs(st);
  if (*st->p != '(') {
    MacroCompileErrorId(st, IDS_MAC_BRACES);
    return false;
  }
  ++st->p;
  if (!Deeper(st) || !ArgumentList(st, form)) return false;
  --st->nesting;
  return true;
}

// The arguments after the "(" of a value function, and its ")".
bool ArgumentList(MacroCompileState* st, MacroArgForm form) {
  int required = 1;
  switch (form) {
    case kArgTwoPlus:
    case kArgTwoOptThird: required = 2; break;
    case kArgThree: required = 3; break;
    case kArgFourPlus: required = 4; break;
    default: break;
  }
  bool empty;
  for (int i = 0; i < required; ++i) {
    if (i > 0) {
      if (*st->p != ',') {
        MacroCompileErrorId(st, IDS_MAC_COMMA);
        return false;
      }
      ++st->p;
    }
    if (!Argument(st, &empty)) return false;
  }
  switch (form) {
    case kArgOnePlus:
    case kArgTwoPlus:
    case kArgFourPlus:
      while (*st->p == ',') {
        ++st->p;
        if (!Put(st, TOK_MORE_ARG) || !Argument(st, &empty)) return false;
        if (empty) {
          MacroCompileErrorId(st, IDS_MAC_FORMULA);
          return false;
        }
      }
      break;
    case kArgTwoOptThird:
    case kArgInput:
      if (*st->p == ',') {
        ++st->p;
        if (!Argument(st, &empty)) return false;
        if (empty) {
          MacroCompileErrorId(st, IDS_MAC_FORMULA);
          return false;
        }
      } else if (!Put(st, 0)) {
        return false;
      }
      break;
    case kArgDllList:
      while (*st->p == ',') {
        ++st->p;
        if (!Argument(st, &empty)) return false;
        if (empty) {
          MacroCompileErrorId(st, IDS_MAC_FORMULA);
          return false;
        }
      }
      if (!Put(st, 0)) return false;
      break;
    default: break;
  }
  if (*st->p != ')') {
    MacroCompileErrorId(st, IDS_MAC_BRACES);
    return false;
  }
  ++st->p;
  return true;
}

struct Operator {
  const char* text;
  unsigned char token;
};
// Longest first where one operator begins another.
const Operator kOperators[] = {
    {"==", TOK_EQ}, {"!=", TOK_NE}, {"!", TOK_NOT}, {"<=", TOK_LE}, {"<", TOK_LT}, {">=", TOK_GE},
    {">", TOK_GT}, {"&&", TOK_AND}, {"&", TOK_BITAND}, {"||", TOK_OR}, {"|", TOK_BITOR}, {"+", TOK_PLUS},
    {"-", TOK_MINUS}, {"*", TOK_MUL}, {"/", TOK_DIV}, {"%", TOK_MOD}, {"^", TOK_XOR}};

}  // namespace

bool MacroCompileFormula(MacroCompileState* st) {
  const int levelStart = st->formulaPos;
  bool sawAnd = false, sawOr = false, sawNot = false;
  const unsigned char*& p = st->p;
  for (;;) {
    MacroSkipBlanks(st);
    if (st->inComment) {
      while (!EndsLine(*p)) {
        if (p[0] == '*' && p[1] == '/') {
          st->inComment = false;
          p += 2;
          break;
        }
        ++p;
      }
      if (st->inComment && (*p == '\r' || *p == '\n')) continue;
      if (st->inComment) break;  // NUL or 0x1A: the compile reports the open comment
      continue;
    }
    unsigned char c = *p;
    if (c == 0 || c == 0x1A) break;
    if (c >= 'a' && c <= 'z') {
      int n = 0;
      if (const MacroFunctionInfo* f = MacroMatchFunction(reinterpret_cast<const char*>(p), &n)) {
        p += n;
        if (!Put(st, f->token)) return false;
        if (f->token == TOK_EXTENSION && !Put(st, f->subCode)) return false;
        if (f->form != kArgNone && !Arguments(st, f->form)) return false;
        continue;
      }
      if (int token = MacroMatchValueKeyword(reinterpret_cast<const char*>(p), &n)) {
        p += n;
        if (!Put(st, static_cast<unsigned char>(token))) return false;
        continue;
      }
      FormulaError(st);
      return false;
    }
    if (MacroIsDigit(c)) {
      if (!IntegerLiteral(st)) return false;
      continue;
    }
    if (c == '/' && p[1] == '*') {
      st->inComment = true;
      p += 2;
      continue;
    }
    if (c == '/' && p[1] == '/') {
      while (!EndsLine(*p)) ++p;
      continue;
    }
    if (c == '(') {
      if (!Nested(st, TOK_GROUP, ')')) return false;
      continue;
    }
    if (c == '[') {
      if (!Nested(st, TOK_INDEX, ']')) return false;
      continue;
    }
    if (c == ')' || c == ']' || c == ';') break;
    if (c == ',') {
      if (st->formulaPos == levelStart) {
        if (!Put(st, TOK_EXTENSION) || !Put(st, EXT_NO_PARAMETER)) return false;
      }
      break;
    }
    if (c == '"') {
      if (!StringLiteral(st)) return false;
      continue;
    }
    if (c == '\'') {
      if (!CharLiteral(st)) return false;
      continue;
    }
    if (c == '#') {
      if (!Variable(st, TOK_NUMVAR, '#')) return false;
      continue;
    }
    if (c == '$') {
      if (!Variable(st, TOK_STRVAR, '$')) return false;
      continue;
    }
    const Operator* op = nullptr;
    for (const Operator& o : kOperators) {
      size_t n = strlen(o.text);
      if (memcmp(p, o.text, n) == 0) {
        op = &o;
        break;
      }
    }
    if (!op) {
      FormulaError(st);
      return false;
    }
    p += strlen(op->text);
    if (op->token == TOK_AND) sawAnd = true;
    if (op->token == TOK_OR) sawOr = true;
    if (op->token == TOK_NOT) sawNot = true;
    if (!Put(st, op->token)) return false;
  }
  if (!Put(st, 0)) return false;
  if (sawAnd + sawOr + sawNot >= 2 && g_mac.mixLine == 0) g_mac.mixLine = st->line;
  return true;
}
