#include "macro/MacroSkip.h"

#include <string.h>

#include <initializer_list>

#include "macro/MacroErrors.h"
#include "macro/MacroRun.h"
#include "macrocompiler/MacroCode.h"

namespace {

// Operand shapes of the expression tokens.
enum TokenShape : uint8_t {
  SH_INVALID = 0,
  SH_SINGLE,      // the byte alone
  SH_INT32,
  SH_INT64,
  SH_U16,
  SH_NAME,        // NUL-terminated text (index groups follow as tokens of their own)
  SH_EXPR1,
  SH_EXPR2,
  SH_EXPR3,
  SH_EXPR4,
  SH_UNTIL_ZERO,  // expressions until a 0 byte, consumed
  SH_EXTENSION,
};

struct TokenTable {
  uint8_t shape[256];
  constexpr TokenTable() : shape() {
    auto range = [this](int a, int b, TokenShape s) {
      for (int i = a; i <= b; ++i) shape[i] = s;
    };
    range(1, 89, SH_SINGLE);
    range(123, 142, SH_SINGLE);
    range(161, 164, SH_SINGLE);
    shape[169] = SH_SINGLE;
    range(175, 224, SH_SINGLE);
    range(235, 237, SH_SINGLE);
    shape[242] = shape[244] = shape[245] = SH_SINGLE;
    shape[201] = SH_INT32;
    shape[91] = SH_INT64;
    shape[92] = SH_U16;
    shape[90] = shape[93] = shape[94] = SH_NAME;
    const int one[] = {95, 96, 101, 145, 146, 160, 238, 239, 241, 243, 246, 247};
    for (int t : one) shape[t] = SH_EXPR1;
    range(103, 106, SH_EXPR1);
    range(110, 117, SH_EXPR1);
    range(119, 122, SH_EXPR1);
    range(148, 152, SH_EXPR1);
    range(165, 167, SH_EXPR1);
    range(170, 174, SH_EXPR1);
    range(225, 234, SH_EXPR1);
    const int two[] = {97, 98, 100, 109, 147, 159, 248, 249, 251};
    for (int t : two) shape[t] = SH_EXPR2;
    range(154, 157, SH_EXPR2);
    const int three[] = {99, 107, 108, 158, 250};
    for (int t : three) shape[t] = SH_EXPR3;
    const int four[] = {102, 118, 153, 168};
    for (int t : four) shape[t] = SH_EXPR4;
    const int until[] = {143, 144, 252, 253};
    for (int t : until) shape[t] = SH_UNTIL_ZERO;
    shape[255] = SH_EXTENSION;
  }
};
constexpr TokenTable kTokens;

// Expressions after an extension sub-code; -1 for an invalid sub-code.
int ExtensionOperands(unsigned sub) {
  switch (sub) {
    case 1: case 2: case 3: case 4: case 11: case 12: return 2;
    case 9: case 10: case 22: case 24: case 26: return 1;
    default: return (sub >= 5 && sub <= 27) ? 0 : -1;
  }
}

// Statement operand shapes.
enum StatementShape : uint8_t {
  ST_EXPR1 = 0,   // the default of the opcodes up to 204
  ST_NOTHING,
  ST_TWO_BYTES,
  ST_SEARCH,      // flags, one expr (two with the replace flag)
  ST_FLAGS_EXPR2,
  ST_BYTE_EXPR1,
  ST_FLAGS_EXPR3,
  ST_FLAGS_EXPR4,
  ST_CALL,
  ST_NAME,
  ST_ASSIGN,
  ST_EXPR2,
  ST_EXPR4,
  ST_LIST,
};

struct StatementTable {
  uint8_t shape[256];
  constexpr StatementTable() : shape() {
    auto set = [this](std::initializer_list<int> ops, StatementShape s) {
      for (int o : ops) shape[o] = s;
    };
    auto range = [this](int a, int b, StatementShape s) {
      for (int i = a; i <= b; ++i) shape[i] = s;
    };
    set({0, 1, 6, 7}, ST_TWO_BYTES);
    set({2, 3, 103, 104, 113}, ST_SEARCH);
    set({4, 5}, ST_FLAGS_EXPR2);
    set({26, 42, 46, 76, 189}, ST_BYTE_EXPR1);
    set({75, 132}, ST_FLAGS_EXPR3);
    set({143, 144}, ST_FLAGS_EXPR4);
    set({11}, ST_CALL);
    set({12, 13}, ST_NAME);
    set({24, 25}, ST_ASSIGN);
    set({33, 34, 60}, ST_EXPR4);
    set({17, 18, 36, 56, 59, 64, 67, 68, 70, 74, 86, 87, 114, 115, 117, 118, 168}, ST_EXPR2);
    range(89, 92, ST_EXPR2);
    set({35, 55, 109}, ST_LIST);
    range(120, 125, ST_LIST);
    range(128, 131, ST_LIST);
    range(133, 142, ST_LIST);
    range(145, 167, ST_LIST);
    range(169, 178, ST_LIST);
    range(180, 186, ST_LIST);
    range(190, 204, ST_LIST);
    set({10, 14, 15, 30, 31, 37, 40, 58, 65, 73, 77, 78, 81, 85, 88, 101, 105, 106, 110, 116, 126, 127, 179, 187,
         188},
        ST_NOTHING);
    range(51, 53, ST_NOTHING);
    range(94, 99, ST_NOTHING);
    range(205, 255, ST_NOTHING);
  }
};
constexpr StatementTable kStatements;

inline const uint8_t* AfterName(const uint8_t* p, const uint8_t* end) {
  while (p < end && *p) ++p;
  return p < end ? p + 1 : end;
}

const uint8_t* Invalid(MACRO_RUN_STATE* rs, const uint8_t* p) {
  ReportMacroError(rs, MACRO_STR_INTERNAL);
  return p + 1 < rs->codeEnd ? p + 1 : rs->codeEnd;
}

}  // namespace

const uint8_t* SkipExpression(MACRO_RUN_STATE* rs, const uint8_t* p) {
  const uint8_t* end = rs->codeEnd;
  while (p < end) {
    unsigned t = *p;
    if (t == TOK_END) return p + 1;
    if (t == TOK_CONTINUE) {
      ++p;
      continue;
    }
    int expressions = 0;
    switch (kTokens.shape[t]) {
      case SH_SINGLE: p += 1; break;
      case SH_INT32: p += 5; break;
      case SH_INT64: p += 9; break;
      case SH_U16: p += 3; break;
      case SH_NAME: p = AfterName(p + 1, end); break;
      case SH_EXPR1: expressions = 1; ++p; break;
      case SH_EXPR2: expressions = 2; ++p; break;
      case SH_EXPR3: expressions = 3; ++p; break;
      case SH_EXPR4: expressions = 4; ++p; break;
      case SH_UNTIL_ZERO:
        ++p;
        while (p < end && *p != 0) {
          const uint8_t* next = SkipExpression(rs, p);
          if (next <= p) return end;
          p = next;
        }
        if (p < end) ++p;
        break;
      case SH_EXTENSION: {
        if (p + 1 >= end) return end;
        int n = ExtensionOperands(p[1]);
        if (n < 0) return Invalid(rs, p);
        expressions = n;
        p += 2;
        break;
      }
      default:
        return Invalid(rs, p);
    }
    for (int i = 0; i < expressions && p < end; ++i) p = SkipExpression(rs, p);
  }
  return end;
}

const uint8_t* SkipStatement(MACRO_RUN_STATE* rs, const uint8_t* p) {
  const uint8_t* end = rs->codeEnd;
  if (p >= end) return end;
  unsigned o = *p++;
  int expressions = 0;
  switch (kStatements.shape[o]) {
    case ST_NOTHING: break;
    case ST_TWO_BYTES: p += 2; break;
    case ST_SEARCH:
      if (p >= end) return end;
      expressions = (*p & SF_REPLACE) ? 2 : 1;
      ++p;
      break;
    case ST_FLAGS_EXPR2: expressions = 2; ++p; break;
    case ST_BYTE_EXPR1: expressions = 1; ++p; break;
    case ST_FLAGS_EXPR3: expressions = 3; ++p; break;
    case ST_FLAGS_EXPR4: expressions = 4; ++p; break;
    case ST_NAME: p = AfterName(p, end); break;
    case ST_CALL:
      p = AfterName(p, end);
      while (p < end && *p != 0) p = SkipExpression(rs, p);
      if (p < end) ++p;
      break;
    case ST_ASSIGN:
      p = AfterName(p, end);
      while (p < end && *p == TOK_INDEX) p = SkipExpression(rs, p + 1);
      expressions = 1;
      break;
    case ST_EXPR2: expressions = 2; break;
    case ST_EXPR4: expressions = 4; break;
    case ST_LIST:
      while (p < end && *p != 0) p = SkipExpression(rs, p);
      if (p < end) ++p;
      break;
    default: expressions = 1; break;
  }
  for (int i = 0; i < expressions && p < end; ++i) p = SkipExpression(rs, p);
  return p < end ? p : end;
}

const uint8_t* SkipCompoundStatement(MACRO_RUN_STATE* rs, const uint8_t* p, bool skipLabels) {
  const uint8_t* end = rs->codeEnd;
  if (skipLabels)
    while (p < end && *p == OP_LABEL) p = SkipStatement(rs, p);
  if (p >= end) return p;
  switch (*p) {
    case OP_BLOCK_OPEN:
      p += 3;
      while (p < end && *p != OP_BLOCK_CLOSE) {
        const uint8_t* next = SkipCompoundStatement(rs, p, false);
        if (next <= p || *MacroErrorWord(rs)) return end;
        p = next;
      }
      return p < end ? p + 3 : end;
    case OP_WHILE:
      return SkipCompoundStatement(rs, SkipStatement(rs, p), true);
    case OP_IF:
      p = SkipCompoundStatement(rs, SkipStatement(rs, p), true);
      if (p < end && *p == OP_ELSE) p = SkipCompoundStatement(rs, p, false);
      return p;
    case OP_ELSE:
      return SkipCompoundStatement(rs, p + 1, true);
    default:
      return SkipStatement(rs, p);
  }
}

const uint8_t* FindLabel(MACRO_RUN_STATE* rs, const char* name) {
  size_t length = strlen(name);
  unsigned cached = rs->engine->GetLabelCache(name) & 0xFFFF;
  if (cached != MACRO_LABEL_NOT_CACHED) {
    // The cache belongs to the most recent compilation, which after a nested macro file
    // returned is the nested file's: the offset counts only when this code's label of
    // that name ends there.
    const uint8_t* at = rs->codeStart + cached;
    if (at <= rs->codeEnd && cached >= length + 2 && at[-1] == 0 && at[-static_cast<ptrdiff_t>(length) - 2] == OP_LABEL &&
        memcmp(at - length - 1, name, length) == 0)
      return at;
  }
  const uint8_t* end = rs->codeEnd;
  for (const uint8_t* p = rs->codeStart; p < end;) {
    if (*p == OP_LABEL && strcmp(reinterpret_cast<const char*>(p + 1), name) == 0) return p + length + 2;
    const uint8_t* next = SkipStatement(rs, p);
    if (next <= p || *MacroErrorWord(rs)) break;
    p = next;
  }
  *rs->host->errorsOff = 0;
  char text[1400];
  MacroLoadText(MACRO_STR_LABEL_NOT_FOUND, text, 300);
  lstrcpynA(text + strlen(text), name, static_cast<int>(sizeof text - strlen(text)));
  MacroHostBox(rs->host, text, nullptr, 0);
  return nullptr;
}
