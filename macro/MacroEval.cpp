#include "macro/MacroEval.h"

#include <stdio.h>
#include <string.h>

#include "macro/MacroErrors.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroRun.h"
#include "macrocompiler/MacroCode.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

// The level names: "@" and 0-9 for levels 0-9, A-T for 10-29.
inline char LevelChar(int level) { return static_cast<char>(level < 10 ? '0' + level : 'A' + level - 10); }

// -1 when the name is not a level name.
int LevelOfName(const char* name) {
  if (name[0] != '@' || !name[1] || name[2]) return -1;
  char c = name[1];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'T') return 10 + c - 'A';
  return -1;
}

inline int64_t ReadInt64(const uint8_t* p) {
  int64_t v;
  memcpy(&v, p, 8);
  return v;
}

// The kind as the operators test it; every check passes in direct mode.
inline unsigned KindAt(MACRO_RUN_STATE* rs, int level) { return rs->directMode ? MACRO_KIND_BOTH : rs->kinds[level]; }

void ClearLevel(MACRO_RUN_STATE* rs) {
  if (rs->directMode) {
    rs->directNumber = 0;
    if (rs->directString && rs->directCapacity > 0) rs->directString[0] = 0;
    return;
  }
  int n = rs->level;
  rs->kinds[n] = MACRO_KIND_NONE;
  rs->numbers[n] = 0;
  if (rs->slots[n].text) rs->slots[n].text[0] = 0;
}

// Stores text in a level's string slot, growing it to exactly length + 1 when too small.
// The text may lie inside the slot's own buffer.
int StoreSlot(MacroLevelString* slot, const char* text, size_t length) {
  if (slot->text && text >= slot->text && text < slot->text + slot->capacity) {
    memmove(slot->text, text, length);
    slot->text[length] = 0;
    return 1;
  }
  if (static_cast<size_t>(slot->capacity) < length + 1) {
    if (length + 1 > 0x7FFFFFFF) return 0;
    char* grown = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(length + 1)));
    if (!grown) return 0;
    TW_FREE(slot->text);
    slot->text = grown;
    slot->capacity = static_cast<int32_t>(length + 1);
  }
  memcpy(slot->text, text, length);
  slot->text[length] = 0;
  return 1;
}

// A variable name handed to the store. For a local name (its first byte the sigil of
// the operation) the store writes the level tag into the name's first byte while it
// works: such a name is copied, so that the byte code (and a key macro in the shared
// block) stays untouched. Other names are passed as they are; the store only reads them.
struct NameCopy {
  char local[256];
  char* text;
  bool owned = false;
  NameCopy(const char* name, char sigil) : text(const_cast<char*>(name)) {
    if (name[0] != sigil) return;
    size_t n = strlen(name) + 1;
    if (n > sizeof local) {
      text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
      owned = text != nullptr;
    } else {
      text = local;
    }
    if (text) memcpy(text, name, n);
  }
  ~NameCopy() {
    if (owned) TW_FREE(text);
  }
  NameCopy(const NameCopy&) = delete;
  NameCopy& operator=(const NameCopy&) = delete;
};

int Logical(MACRO_RUN_STATE* rs, const uint8_t** c);
int Comparison(MACRO_RUN_STATE* rs, const uint8_t** c);
int Additive(MACRO_RUN_STATE* rs, const uint8_t** c);
int Multiplicative(MACRO_RUN_STATE* rs, const uint8_t** c);
int Primary(MACRO_RUN_STATE* rs, const uint8_t** c);

// An operator's right operand one level up.
template <int (*Layer)(MACRO_RUN_STATE*, const uint8_t**)>
int RightOperand(MACRO_RUN_STATE* rs, const uint8_t** c) {
  // The compiler keeps expressions well inside 30 levels; code that reaches past them is
  // refused instead of writing past the level tables.
  if (rs->level + 1 >= MACRO_LEVELS) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  ++rs->level;
  int ok = Layer(rs, c);
  --rs->level;
  return ok;
}

// The 32-bit division and remainder of the language: low 32 bits, truncated toward
// zero. -2147483648 / -1 wraps to -2147483648 (remainder 0) as the 32-bit result would;
// the processor's division would trap on it.
bool Divide32(int64_t left, int64_t right, bool remainder, int64_t* out) {
  int32_t a = static_cast<int32_t>(static_cast<uint32_t>(left));
  int32_t b = static_cast<int32_t>(static_cast<uint32_t>(right));
  if (b == 0) return false;
  if (b == -1) {
    *out = remainder ? 0 : static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return true;
  }
  *out = remainder ? a % b : a / b;
  return true;
}

int Multiplicative(MACRO_RUN_STATE* rs, const uint8_t** c) {
  if (**c == TOK_PLUS || **c == TOK_MINUS) return Additive(rs, c);
  ClearLevel(rs);
  for (;;) {
    unsigned b = **c;
    if (b >= 18 && b != TOK_CONTINUE) {
      if (!Primary(rs, c)) return 0;
      b = **c;
    }
    if (b < TOK_MUL || b > TOK_XOR) return 1;
    ++*c;
    if (!RightOperand<Primary>(rs, c)) return 0;
    int n = rs->level;
    if (!(KindAt(rs, n) & MACRO_KIND_NUMBER) || !(KindAt(rs, n + 1) & MACRO_KIND_NUMBER)) {
      ReportStringForNumber(rs);
      return 0;
    }
    int64_t left = ReadLevelNumber(rs, n), right = ReadLevelNumber(rs, n + 1), v = 0;
    switch (b) {
      case TOK_MUL:
        v = static_cast<int64_t>(static_cast<uint64_t>(left) * static_cast<uint64_t>(right));
        break;
      case TOK_DIV:
      case TOK_MOD:
        if (!Divide32(left, right, b == TOK_MOD, &v)) {
          ReportMacroError(rs, MACRO_STR_DIVIDE_BY_ZERO);
          return 0;
        }
        break;
      case TOK_BITAND: v = static_cast<int32_t>(static_cast<uint32_t>(left) & static_cast<uint32_t>(right)); break;
      case TOK_BITOR: v = static_cast<int32_t>(static_cast<uint32_t>(left) | static_cast<uint32_t>(right)); break;
      default: v = static_cast<int32_t>(static_cast<uint32_t>(left) ^ static_cast<uint32_t>(right)); break;
    }
    SetNumberValue(rs, v);
  }
}

int Concatenate(MACRO_RUN_STATE* rs, int n) {
  const char* left = ReadLevelString(rs, n);
  const char* right = ReadLevelString(rs, n + 1);
  size_t a = strlen(left), b = strlen(right);
  if (a + b + 16 > 0x7FFFFFFF) {
    ReportMacroError(rs, MACRO_STR_TOO_LONG);
    return 0;
  }
  char* joined = MacroTempAlloc(rs, static_cast<uint32_t>(a + b + 16));
  if (!joined) {
    ReportMacroError(rs, MACRO_STR_TOO_LONG);
    return 0;
  }
  memcpy(joined, left, a);
  memcpy(joined + a, right, b + 1);
  int ok = SetStringValue(rs, joined);
  MacroTempFree(rs, joined);
  return ok;
}

int Additive(MACRO_RUN_STATE* rs, const uint8_t** c) {
  ClearLevel(rs);
  for (;;) {
    unsigned b = **c;
    if (b > TOK_MINUS && b != TOK_CONTINUE) {
      if (!Multiplicative(rs, c)) return 0;
      b = **c;
    }
    if (b != TOK_PLUS && b != TOK_MINUS) return 1;
    ++*c;
    if (!RightOperand<Multiplicative>(rs, c)) return 0;
    int n = rs->level;
    unsigned left = KindAt(rs, n), right = KindAt(rs, n + 1);
    if (b == TOK_PLUS && (left & MACRO_KIND_STRING)) {
      if (!(right & MACRO_KIND_STRING)) {
        ReportTypeMismatch(rs);
        return 0;
      }
      if (!Concatenate(rs, n)) return 0;
      continue;
    }
    if (!(right & MACRO_KIND_NUMBER) || (b == TOK_MINUS && (left & MACRO_KIND_STRING) && !rs->directMode)) {
      ReportTypeMismatch(rs);
      return 0;
    }
    uint64_t r = static_cast<uint64_t>(ReadLevelNumber(rs, n + 1));
    uint64_t l = (left & MACRO_KIND_NUMBER) ? static_cast<uint64_t>(ReadLevelNumber(rs, n)) : 0;
    SetNumberValue(rs, static_cast<int64_t>(b == TOK_PLUS ? l + r : l - r));
  }
}

int CompareStrings(MACRO_RUN_STATE* rs, unsigned op, const char* a, const char* b) {
  if (op == TOK_EQ || op == TOK_NE) {
    unsigned cp = MacroHostCodePage(rs->host);
    bool equal;
    if (!strchr(a, ESCAPE_LEAD) && !strchr(b, ESCAPE_LEAD)) {
      equal = strcmp(a, b) == 0;
    } else {
      size_t la = strlen(a), lb = strlen(b);
      char* na = MacroTempAlloc(rs, static_cast<uint32_t>(la + 1));
      char* nb = MacroTempAlloc(rs, static_cast<uint32_t>(lb + 1));
      if (!na || !nb) {
        MacroTempFree(rs, na);
        MacroTempFree(rs, nb);
        ReportMacroError(rs, MACRO_STR_NO_MEMORY);
        return -1;
      }
      int ka = MacroNormalizeText(cp, a, na), kb = MacroNormalizeText(cp, b, nb);
      equal = ka == kb && memcmp(na, nb, ka) == 0;
      MacroTempFree(rs, na);
      MacroTempFree(rs, nb);
    }
    return (op == TOK_EQ) == equal;
  }
  int r = lstrcmpA(a, b);
  switch (op) {
    case TOK_GT: return r > 0;
    case TOK_LT: return r < 0;
    case TOK_GE: return r >= 0;
    default: return r <= 0;
  }
}

int Comparison(MACRO_RUN_STATE* rs, const uint8_t** c) {
  ClearLevel(rs);
  for (;;) {
    unsigned b = **c;
    if (b > TOK_LE && b != TOK_CONTINUE) {
      if (!Additive(rs, c)) return 0;
      b = **c;
    }
    if (b < TOK_EQ || b > TOK_LE) return 1;
    ++*c;
    if (!RightOperand<Additive>(rs, c)) return 0;
    int n = rs->level;
    unsigned left = KindAt(rs, n), right = KindAt(rs, n + 1);
    int truth;
    if ((left & MACRO_KIND_NUMBER) && (right & MACRO_KIND_NUMBER)) {
      int64_t l = ReadLevelNumber(rs, n), r = ReadLevelNumber(rs, n + 1);
      switch (b) {
        case TOK_EQ: truth = l == r; break;
        case TOK_NE: truth = l != r; break;
        case TOK_GT: truth = l > r; break;
        case TOK_LT: truth = l < r; break;
        case TOK_GE: truth = l >= r; break;
        default: truth = l <= r; break;
      }
    } else if ((left & MACRO_KIND_STRING) && (right & MACRO_KIND_STRING)) {
      truth = CompareStrings(rs, b, ReadLevelString(rs, n), ReadLevelString(rs, n + 1));
      if (truth < 0) return 0;
    } else {
      ReportTypeMismatch(rs);
      return 0;
    }
    SetNumberValue(rs, truth);
  }
}

int Logical(MACRO_RUN_STATE* rs, const uint8_t** c) {
  ClearLevel(rs);
  bool singleNot = false, doubleNot = false;
  for (;;) {
    unsigned b = **c;
    if (b == TOK_END || b == TOK_MORE_ARG || b == TOK_CONTINUE) {
      ++*c;
      if (singleNot || doubleNot) {
        if (!(KindAt(rs, rs->level) & MACRO_KIND_NUMBER)) {
          ReportStringForNumber(rs);
          return 0;
        }
        int64_t v = ReadLevelNumber(rs, rs->level);
        SetNumberValue(rs, singleNot ? v == 0 : v != 0);
      }
      return 1;
    }
    if (b == TOK_NOT) {
      ++*c;
      if (singleNot) {
        doubleNot = true;
        singleNot = false;
      } else {
        singleNot = true;
        doubleNot = false;
      }
      continue;
    }
    if (b == TOK_AND || b == TOK_OR) {
      ++*c;
      if (**c == TOK_NOT && !WarnAndOrNotMix(rs, 0)) return 0;
      if (!RightOperand<Comparison>(rs, c)) return 0;
      int n = rs->level;
      if (!(KindAt(rs, n) & MACRO_KIND_NUMBER) || !(KindAt(rs, n + 1) & MACRO_KIND_NUMBER)) {
        ReportStringForNumber(rs);
        return 0;
      }
      int64_t l = ReadLevelNumber(rs, n), r = ReadLevelNumber(rs, n + 1);
      SetNumberValue(rs, b == TOK_AND ? (l != 0 && r != 0) : (l != 0 || r != 0));
      continue;
    }
    if (!Comparison(rs, c)) return 0;
  }
}

int ReadVariable(MACRO_RUN_STATE* rs, const uint8_t** c, bool numeric) {
  const char* name = reinterpret_cast<const char*>(*c);
  *c += strlen(name) + 1;
  if (**c == TOK_INDEX) {
    char* built = MacroBuildIndexedName(rs, name, c);
    if (!built) return 0;
    int ok = numeric ? SetNumberValue(rs, rs->engine->GetNumVar(built))
                     : SetStringValue(rs, rs->engine->GetStrVar(built));
    MacroPopNameBuffer(rs);
    return ok;
  }
  return numeric ? SetNumberValue(rs, GetNumberVariable(rs, name)) : SetStringValue(rs, GetStringVariable(rs, name));
}

int Primary(MACRO_RUN_STATE* rs, const uint8_t** c) {
  if (**c == TOK_PLUS || **c == TOK_MINUS) return Additive(rs, c);
  for (;;) {
    unsigned t = **c;
    if (t < 18 || t == TOK_CONTINUE) return 1;
    ++*c;
    int ok = 1;
    switch (t) {
      case TOK_STRING: {
        const char* text = reinterpret_cast<const char*>(*c);
        size_t n = strlen(text);
        *c += n + 1;
        ok = SetStringValue(rs, text);
        break;
      }
      case TOK_INT64:
        ok = SetNumberValue(rs, ReadInt64(*c));
        *c += 8;
        break;
      case TOK_CHAR:
        ok = SetNumberValue(rs, (*c)[0] | ((*c)[1] << 8));
        *c += 2;
        break;
      case TOK_INT32: {
        uint32_t v;
        memcpy(&v, *c, 4);
        *c += 4;
        ok = SetNumberValue(rs, v);
        break;
      }
      case TOK_NUMVAR: ok = ReadVariable(rs, c, true); break;
      case TOK_STRVAR: ok = ReadVariable(rs, c, false); break;
      case TOK_GROUP: ok = Logical(rs, c); break;
      case TOK_INDEX:
        ReportMacroError(rs, MACRO_STR_ARRAY);
        return 0;
      case TOK_MORE_ARG:
        ReportMacroErrorText(rs, "Parameter error.");
        return 0;
      case TOK_EXTENSION: {
        unsigned sub = **c;
        ++*c;
        if (sub == EXT_NO_PARAMETER) break;  // an empty argument: no value
        MacroValueFn f = sub < 28 ? g_MacroValueExtensions[sub] : nullptr;
        if (!f) {
          ReportMacroError(rs, MACRO_STR_INTERNAL);
          return 0;
        }
        ok = f(rs, c, sub);
        break;
      }
      default: {
        MacroValueFn f = g_MacroValueTokens[t];
        if (!f) {
          ReportMacroError(rs, MACRO_STR_INTERNAL);
          return 0;
        }
        ok = f(rs, c, t);
        break;
      }
    }
    if (!ok) return 0;
  }
}

// --- the flat numeric form -------------------------------------------------------------
// Most expressions of loops and counters are numbers and numeric variables joined by
// binary operators, without signs, "!", groups, indexes or values of keywords. For them
// the layers come down to ordinary precedence (the multiplicative operators over + and -,
// over the comparisons, over && and ||, each group left to right, every operand
// evaluated), which is worked out here in one pass over the tokens. Anything else, and a
// division by zero (whose report the layers make), goes to the layers from the start:
// the form reads variables only, so starting again changes nothing.

constexpr int kFlatOperands = 8;

int FlatGroup(unsigned op) {
  if (op <= TOK_OR) return 0;
  if (op <= TOK_LE) return 1;
  if (op <= TOK_MINUS) return 2;
  return 3;
}

bool FlatApply(unsigned op, int64_t l, int64_t r, int64_t* out) {
  switch (op) {
    case TOK_AND: *out = l != 0 && r != 0; return true;
    case TOK_OR: *out = l != 0 || r != 0; return true;
    case TOK_EQ: *out = l == r; return true;
    case TOK_NE: *out = l != r; return true;
    case TOK_GT: *out = l > r; return true;
    case TOK_LT: *out = l < r; return true;
    case TOK_GE: *out = l >= r; return true;
    case TOK_LE: *out = l <= r; return true;
    case TOK_PLUS: *out = static_cast<int64_t>(static_cast<uint64_t>(l) + static_cast<uint64_t>(r)); return true;
    case TOK_MINUS: *out = static_cast<int64_t>(static_cast<uint64_t>(l) - static_cast<uint64_t>(r)); return true;
    case TOK_MUL: *out = static_cast<int64_t>(static_cast<uint64_t>(l) * static_cast<uint64_t>(r)); return true;
    case TOK_DIV: return Divide32(l, r, false, out);
    case TOK_MOD: return Divide32(l, r, true, out);
    case TOK_BITAND: *out = static_cast<int32_t>(static_cast<uint32_t>(l) & static_cast<uint32_t>(r)); return true;
    case TOK_BITOR: *out = static_cast<int32_t>(static_cast<uint32_t>(l) | static_cast<uint32_t>(r)); return true;
    default: *out = static_cast<int32_t>(static_cast<uint32_t>(l) ^ static_cast<uint32_t>(r)); return true;
  }
}

// 1 with the value at level 0 and the cursor past the end byte; 0 when the expression
// is not of the flat form (nothing was changed). One pass: an operator waits on the stack
// until one of its group or a weaker one follows.
int FlatNumeric(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  const uint8_t* p = *cursor;
  int64_t values[kFlatOperands];
  unsigned ops[kFlatOperands];
  int depth = 0;   // values on the stack; ops[i] joins values[i] and values[i + 1]
  for (;;) {
    if (depth == kFlatOperands) return 0;
    int64_t v;
    switch (*p) {
      case TOK_INT64:
        memcpy(&v, p + 1, 8);
        p += 9;
        break;
      case TOK_CHAR:
        v = p[1] | (p[2] << 8);
        p += 3;
        break;
      case TOK_INT32: {
        uint32_t u;
        memcpy(&u, p + 1, 4);
        v = u;
        p += 5;
        break;
      }
      case TOK_NUMVAR: {
        const char* name = reinterpret_cast<const char*>(p + 1);
        const uint8_t* after = p + 1;
        while (*after) ++after;   // names are short: no library call
        ++after;
        if (*after == TOK_INDEX) return 0;
        v = GetNumberVariable(rs, name);
        p = after;
        break;
      }
      default:
        return 0;
    }
    values[depth++] = v;
    unsigned op = *p;
    bool end = op == TOK_END || op == TOK_MORE_ARG || op == TOK_CONTINUE;
    if (!end && (op < TOK_AND || op > TOK_XOR)) return 0;
    int group = end ? -1 : FlatGroup(op);
    while (depth > 1 && FlatGroup(ops[depth - 2]) >= group) {
      if (!FlatApply(ops[depth - 2], values[depth - 2], values[depth - 1], &values[depth - 2])) return 0;
      --depth;
    }
    ++p;
    if (end) break;
    ops[depth - 1] = op;
  }
  rs->level = 0;
  SetNumberValue(rs, values[0]);
  *cursor = p;
  return 1;
}

// Two pool buffers of 8 KB for temporaries: concatenations and normalised copies come
// and go once per operation, and the common short ones should not reach the heap.
char g_pool[2][8192];
bool g_poolTaken[2];

}  // namespace

// --- level reads and writes ----------------------------------------------------------

void MacroStoreLevelSlots(MACRO_RUN_STATE* rs) {
  for (int i = 0; i < MACRO_LEVELS; ++i) rs->engine->SetNumVar2(i, rs->numbers[i]);
}

void MacroLoadLevelSlots(MACRO_RUN_STATE* rs) {
  for (int i = 0; i < MACRO_LEVELS; ++i) rs->numbers[i] = rs->engine->GetNumVar2(i);
}

int64_t ReadLevelNumber(MACRO_RUN_STATE* rs, int level) {
  return rs->directMode ? rs->directNumber : rs->numbers[level];
}

const char* ReadLevelString(MACRO_RUN_STATE* rs, int level) {
  if (rs->directMode) return rs->directString ? rs->directString : "";
  const char* text = rs->slots[level].text;
  return text ? text : "";
}

int SetNumberValue(MACRO_RUN_STATE* rs, int64_t v) {
  if (rs->directMode) {
    rs->directNumber = v;
    return 1;
  }
  int n = rs->level;
  if ((rs->kinds[n] & MACRO_KIND_STRING) && rs->slots[n].text) rs->slots[n].text[0] = 0;
  rs->kinds[n] = MACRO_KIND_NUMBER;
  rs->numbers[n] = v;
  return 1;
}

int SetStringValue(MACRO_RUN_STATE* rs, const char* text) {
  if (!text) text = "";
  if (rs->directMode) {
    if (rs->directString && rs->directCapacity > 0) lstrcpynA(rs->directString, text, rs->directCapacity);
    return 1;
  }
  int n = rs->level;
  rs->numbers[n] = 0;
  rs->kinds[n] = MACRO_KIND_STRING;
  return StoreSlot(&rs->slots[n], text, strlen(text));
}

int SetNumberAndStringValue(MACRO_RUN_STATE* rs, const char* text, int64_t v) {
  if (!text) text = "";
  if (rs->directMode) {
    rs->directNumber = v;
    if (rs->directString && rs->directCapacity > 0) lstrcpynA(rs->directString, text, rs->directCapacity);
    return 1;
  }
  int n = rs->level;
  rs->kinds[n] = MACRO_KIND_BOTH;
  rs->numbers[n] = v;
  return StoreSlot(&rs->slots[n], text, strlen(text));
}

int RequireStringValue(MACRO_RUN_STATE* rs) {
  if (KindAt(rs, rs->level) & MACRO_KIND_STRING) return 1;
  ReportNumberForString(rs);
  return 0;
}

int RequireNumberValue(MACRO_RUN_STATE* rs) {
  if (KindAt(rs, rs->level) & MACRO_KIND_NUMBER) return 1;
  ReportStringForNumber(rs);
  return 0;
}

int RequireStringResult(MACRO_RUN_STATE* rs) {
  if (KindAt(rs, 0) & MACRO_KIND_STRING) return 1;
  ReportNumberForString(rs);
  return 0;
}

int RequireNumberResult(MACRO_RUN_STATE* rs) {
  if (KindAt(rs, 0) & MACRO_KIND_NUMBER) return 1;
  ReportStringForNumber(rs);
  return 0;
}

// --- entry points --------------------------------------------------------------------

int EvaluateExpression(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  rs->level = 0;
  if (!rs->directMode && FlatNumeric(rs, cursor)) return 1;
  return Logical(rs, cursor);
}

int EvaluateNumber(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  if (!EvaluateExpression(rs, cursor)) return 0;
  rs->number = ReadLevelNumber(rs, 0);
  return RequireNumberResult(rs);
}

int EvaluateString(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  if (!EvaluateExpression(rs, cursor)) return 0;
  rs->string = ReadLevelString(rs, 0);
  return RequireStringResult(rs);
}

int EvaluateNumericArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  if (!Logical(rs, cursor)) return 0;
  rs->number = ReadLevelNumber(rs, rs->level);
  return RequireNumberValue(rs);
}

int EvaluateStringArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  if (!Logical(rs, cursor)) return 0;
  rs->string = ReadLevelString(rs, rs->level);
  return RequireStringValue(rs);
}

int EvaluateAnyArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor) { return Logical(rs, cursor); }

int EvaluatePointerArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor) {
  if (!Logical(rs, cursor)) return 0;
  if (!rs->directMode && (rs->kinds[rs->level] & MACRO_KIND_STRING) && !(rs->kinds[rs->level] & MACRO_KIND_NUMBER)) {
    if (!rs->pointerBuffer) rs->pointerBuffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 1024));
    if (!rs->pointerBuffer) {
      ReportMacroError(rs, MACRO_STR_NO_MEMORY);
      return 0;
    }
    lstrcpynA(rs->pointerBuffer, ReadLevelString(rs, rs->level), 1024);
    rs->pointerBuffer[1023] = 0;
    SetNumberValue(rs, static_cast<int64_t>(reinterpret_cast<intptr_t>(rs->pointerBuffer)));
  }
  rs->number = ReadLevelNumber(rs, rs->level);
  return RequireNumberValue(rs);
}

// --- variables -------------------------------------------------------------------------

namespace {

// The names are short: compared here byte by byte, a library call would cost more.
bool SameName(const char* kept, const char* name, unsigned length) {
  for (unsigned i = 0; i <= length; ++i)
    if (kept[i] != name[i]) return false;
  return true;
}

MacroResolvedName& ResolvedEntry(MACRO_RUN_STATE* rs, const char* name) {
  return rs->resolved[(reinterpret_cast<uintptr_t>(name) >> 1) % MACRO_RESOLVED_NAMES];
}

// The store is asked (the name was not resolved yet, or the store changed since).
__attribute__((noinline)) int64_t* ResolveNumber(MACRO_RUN_STATE* rs, const char* name, bool* known) {
  MacroEngine* e = rs->engine;
  MacroResolvedName& r = ResolvedEntry(rs, name);
  size_t n = 0;
  while (name[n] && n < sizeof r.name) ++n;
  if (n >= sizeof r.name) return nullptr;
  NameCopy copy(name, '#');
  if (!copy.text) return nullptr;
  const volatile uint32_t* stamp = nullptr;
  int64_t* value = e->ResolveNumVar(copy.text, &stamp);
  rs->slotStamp = stamp;
  *known = true;
  if (!value || !stamp) return value;
  r.site = name;
  r.value = value;
  r.stamp = *stamp;
  r.length = static_cast<uint8_t>(n);
  memcpy(r.name, name, n + 1);
  return value;
}

// The value's address of a numeric variable the store holds, found by name once; null
// when the store has no record of it (the variable reads 0). *known: the answer is the
// store's (false: the name is too long to keep, or the library cannot resolve names).
// Kept small, for the loop's every read and write: the lookup itself lies apart.
inline int64_t* ResolvedNumber(MACRO_RUN_STATE* rs, const char* name, bool* known) {
  *known = false;
  if (!rs->engine->ResolveNumVar) return nullptr;
  const MacroResolvedName& r = ResolvedEntry(rs, name);
  if (r.site == name && rs->slotStamp && r.stamp == *rs->slotStamp && SameName(r.name, name, r.length)) {
    *known = true;
    return r.value;
  }
  return ResolveNumber(rs, name, known);
}

}  // namespace

int SetStringVariable(MACRO_RUN_STATE* rs, const char* name, const char* text) {
  int slot = LevelOfName(name);
  if (slot >= 0) return StoreSlot(&rs->slots[slot], text, strlen(text));
  NameCopy copy(name, '$');
  if (!copy.text || !rs->engine->SetStrVar(copy.text, text)) {
    ReportMacroError(rs, MACRO_STR_TOO_LONG);
    return 0;
  }
  return 1;
}

int SetNumberVariable(MACRO_RUN_STATE* rs, const char* name, int64_t v) {
  // A 0 removes the record: only the store does that.
  bool known;
  if (v != 0)
    if (int64_t* value = ResolvedNumber(rs, name, &known)) {
      memcpy(value, &v, sizeof v);   // records are packed: the value may be unaligned
      return 1;
    }
  NameCopy copy(name, '#');
  if (!copy.text || !rs->engine->SetNumVar(copy.text, v)) {
    ReportMacroError(rs, MACRO_STR_TOO_LONG);
    return 0;
  }
  return 1;
}

int64_t GetNumberVariable(MACRO_RUN_STATE* rs, const char* name) {
  bool known;
  if (const int64_t* value = ResolvedNumber(rs, name, &known)) {
    int64_t v;
    memcpy(&v, value, sizeof v);
    return v;
  }
  if (known) return 0;
  NameCopy copy(name, '#');
  return copy.text ? rs->engine->GetNumVar(copy.text) : 0;
}

const char* GetStringVariable(MACRO_RUN_STATE* rs, const char* name) {
  NameCopy copy(name, '$');
  return copy.text ? rs->engine->GetStrVar(copy.text) : "";
}

// --- the name-buffer stack ---------------------------------------------------------------

namespace {

// Makes the top buffer hold at least `bytes` (growing to bytes + 4096); null when it cannot.
char* EnsureTop(MACRO_RUN_STATE* rs, size_t bytes) {
  int top = rs->nameDepth - 1;
  if (rs->nameCapacity[top] >= bytes) return rs->nameBuffers[top];
  if (bytes + 4096 > 0x7FFFFFFF) return nullptr;
  char* grown = static_cast<char*>(TW_REALLOC(rs->nameBuffers[top], static_cast<uint32_t>(bytes + 4096), LMEM_MOVEABLE));
  if (!grown) return nullptr;
  rs->nameBuffers[top] = grown;
  rs->nameCapacity[top] = static_cast<uint32_t>(bytes + 4096);
  return grown;
}

}  // namespace

char* MacroBuildIndexedName(MACRO_RUN_STATE* rs, const char* name, const uint8_t** cursor) {
  if (rs->nameDepth >= MACRO_NAME_BUFFERS) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  char* block = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 8192));
  if (!block) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  rs->nameBuffers[rs->nameDepth] = block;
  rs->nameCapacity[rs->nameDepth] = 8192;
  ++rs->nameDepth;
  size_t length = strlen(name);
  char* text = EnsureTop(rs, length + 1);
  if (!text) {
    MacroPopNameBuffer(rs);
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  memcpy(text, name, length + 1);
  while (**cursor == TOK_INDEX) {
    ++*cursor;
    if (!EvaluateNumericArgument(rs, cursor)) {
      MacroPopNameBuffer(rs);
      return nullptr;
    }
    char index[16];
    int n = snprintf(index, sizeof index, "[%d", static_cast<int32_t>(static_cast<uint32_t>(rs->number)));
    text = EnsureTop(rs, length + n + 1);
    if (!text) {
      MacroPopNameBuffer(rs);
      ReportMacroError(rs, MACRO_STR_NO_MEMORY);
      return nullptr;
    }
    memcpy(text + length, index, n + 1);
    length += n;
  }
  return rs->nameBuffers[rs->nameDepth - 1];
}

void MacroPopNameBuffer(MACRO_RUN_STATE* rs) {
  if (rs->nameDepth <= 0) return;
  --rs->nameDepth;
  rs->nameBuffers[rs->nameDepth] = static_cast<char*>(TW_FREE(rs->nameBuffers[rs->nameDepth]));
  rs->nameCapacity[rs->nameDepth] = 0;
}

// --- temporaries -------------------------------------------------------------------------

char* MacroTempAlloc(MACRO_RUN_STATE*, uint32_t bytes) {
  char* buffer = nullptr;
  if (bytes <= 8191) {
    for (int i = 0; i < 2 && !buffer; ++i)
      if (!g_poolTaken[i]) {
        g_poolTaken[i] = true;
        buffer = g_pool[i];
      }
    if (!buffer) buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 8192));
  } else {
    buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes));
  }
  if (buffer) buffer[0] = 0;
  return buffer;
}

void MacroTempFree(MACRO_RUN_STATE*, char* buffer) {
  if (!buffer) return;
  for (int i = 0; i < 2; ++i)
    if (buffer == g_pool[i]) {
      g_poolTaken[i] = false;
      return;
    }
  TW_FREE(buffer);
}

int MacroNormalizeText(unsigned codePage, const char* text, char* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int n = 0;
  while (*p) {
    if (*p == ESCAPE_LEAD && p[1] && p[2] && p[3] && IsEscapeSequence(p)) {
      unsigned char bytes[2];
      int unmappable = 0;
      int got = WideCharToCodePageChecked(codePage, DecodeEscapeChar(p), bytes, &unmappable, 1);
      if (!unmappable && got > 0 && bytes[0] != 0) {
        memcpy(out + n, bytes, got);
        n += got;
      } else {
        memcpy(out + n, p, 4);
        n += 4;
      }
      p += 4;
      continue;
    }
    if (p[1] && IsDBCSLeadByteEx(codePage, *p)) {
      out[n++] = static_cast<char>(*p++);
    }
    out[n++] = static_cast<char>(*p++);
  }
  out[n] = 0;
  return n;
}

void MacroFreeLevels(MACRO_RUN_STATE* rs) {
  for (int i = 0; i < MACRO_LEVELS; ++i) {
    rs->slots[i].text = static_cast<char*>(TW_FREE(rs->slots[i].text));
    rs->slots[i].capacity = 0;
    rs->kinds[i] = MACRO_KIND_NONE;
  }
  rs->string = "";
  while (rs->nameDepth > 0) MacroPopNameBuffer(rs);
}

// --- the mixing warning --------------------------------------------------------------------

int WarnAndOrNotMix(MACRO_RUN_STATE* rs, uint32_t line) {
  if ((rs->runFlags & MACRO_RUNFLAG_NO_MIX_WARNING) || rs->host->mixWarningOff) return 1;
  static char text[MACRO_REPORT_BYTES];
  int n = snprintf(text, sizeof text,
                   "Fomula using \"!\", \"||\", \"&&\" mixing is not recommended, Use () is recommended.\n\n");
  if (rs->fileName[0]) n += snprintf(text + n, sizeof text - n, "File name:\n%s\n\n", rs->fileName);
  if (line != 0) {
    n += snprintf(text + n, sizeof text - n, "Target line-number = %u", line);
  } else {
    n += snprintf(text + n, sizeof text - n, "Disassemble data:\n");
    const char tail[] = "\n\nSee details on Help";
    if (n + static_cast<int>(sizeof tail) < static_cast<int>(sizeof text))
      ListStatementsAtError(rs, text + n, static_cast<int>(sizeof text - n - sizeof tail));
    n = static_cast<int>(strlen(text));
  }
  snprintf(text + n, sizeof text - n, "\n\nSee details on Help");
  char title[100];
  MacroLoadText(MACRO_STR_TITLE, title, sizeof title);
  MacroHostBox(rs->host, text, title, MB_OK | MB_HELP | MB_ICONINFORMATION);
  return AskStopMacro(rs) ? 0 : 1;
}
