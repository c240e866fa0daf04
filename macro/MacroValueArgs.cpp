#include "macro/MacroValueArgs.h"

#include <string.h>

#include "macro/MacroErrors.h"
#include "macrocompiler/MacroCode.h"

MacroTempText::~MacroTempText() {
  if (text) MacroTempFree(rs, text);
}

int MacroTempText::Copy(const char* s, uint32_t extra) {
  size_t n = strlen(s);
  char* t = MacroTempAlloc(rs, static_cast<uint32_t>(n + extra));
  if (!t) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  memcpy(t, s, n + 1);
  if (text) MacroTempFree(rs, text);
  text = t;
  return 1;
}

int MacroArgNumber(MACRO_RUN_STATE* rs, const uint8_t** c, int64_t* out) {
  if (!EvaluateNumericArgument(rs, c)) return 0;
  *out = rs->number;
  return 1;
}

int MacroArgString(MACRO_RUN_STATE* rs, const uint8_t** c, MacroTempText* out) {
  if (!EvaluateStringArgument(rs, c)) return 0;
  return out->Copy(rs->string);
}

void MacroSkipMoreArgs(MACRO_RUN_STATE* rs, const uint8_t** c) {
  while (**c == TOK_MORE_ARG) *c = SkipExpression(rs, *c + 1);
}

int MacroWindowArg(MACRO_RUN_STATE* rs, const uint8_t** c, bool* has, int64_t* n) {
  *has = false;
  *n = 0;
  if (**c != TOK_GROUP && **c != TOK_INDEX) return 1;
  ++*c;
  *has = true;
  return MacroArgNumber(rs, c, n);
}

int MacroOperandNumber(MACRO_RUN_STATE* rs, const uint8_t** p, int64_t* out, bool* more) {
  if (MacroOperandEmpty(*p)) {
    *p += 3;
    *out = 0;
    if (more) *more = (*p)[-1] == TOK_CONTINUE;
    return 1;
  }
  if (!EvaluateNumber(rs, p)) return 0;
  *out = rs->number;
  if (more) *more = (*p)[-1] == TOK_CONTINUE;
  return 1;
}

int MacroOperandString(MACRO_RUN_STATE* rs, const uint8_t** p, MacroTempText* out, bool* more) {
  if (!EvaluateString(rs, p)) return 0;
  if (more) *more = (*p)[-1] == TOK_CONTINUE;
  return out->Copy(rs->string);
}

bool MacroOperandEmpty(const uint8_t* p) {
  return p[0] == TOK_EXTENSION && p[1] == EXT_NO_PARAMETER && (p[2] == TOK_END || p[2] == TOK_CONTINUE);
}
