// Reading the arguments of value functions and statements: numbers, strings kept in a
// temporary copy, the optional further arguments (239 after the previous argument's 0)
// and the window argument of a keyword (a group or index right after it).
#pragma once
#include <stdint.h>

#include "macro/MacroEval.h"
#include "macro/MacroRun.h"
#include "macro/MacroSkip.h"

// A temporary copy of a text, released with the holder.
struct MacroTempText {
  MACRO_RUN_STATE* rs;
  char* text = nullptr;
  explicit MacroTempText(MACRO_RUN_STATE* r) : rs(r) {}
  ~MacroTempText();
  MacroTempText(const MacroTempText&) = delete;
  MacroTempText& operator=(const MacroTempText&) = delete;
  // Copies s with room for extra bytes more; reports error 12 and returns 0 without memory.
  int Copy(const char* s, uint32_t extra = 17);
  const char* c_str() const { return text ? text : ""; }
};

int MacroArgNumber(MACRO_RUN_STATE* rs, const uint8_t** c, int64_t* out);
int MacroArgString(MACRO_RUN_STATE* rs, const uint8_t** c, MacroTempText* out);
// Consumes a 239 that introduces a further argument.
inline bool MacroMoreArg(const uint8_t** c) {
  if (**c != 239) return false;
  ++*c;
  return true;
}
// Skips every further argument that the routine does not use.
void MacroSkipMoreArgs(MACRO_RUN_STATE* rs, const uint8_t** c);
// The window argument after a keyword: *has set when it was given.
int MacroWindowArg(MACRO_RUN_STATE* rs, const uint8_t** c, bool* has, int64_t* n);

// Statement operands: the expression ended by 0 or 240; `more` tells whether 240 ended it.
int MacroOperandNumber(MACRO_RUN_STATE* rs, const uint8_t** p, int64_t* out, bool* more);
int MacroOperandString(MACRO_RUN_STATE* rs, const uint8_t** p, MacroTempText* out, bool* more);
// An operand that holds no value (the compiler's empty-argument token).
bool MacroOperandEmpty(const uint8_t* p);
// In a list statement: the next operand is there (the list's final 0 is not reached).
inline bool MacroListHasMore(const uint8_t* p) { return *p != 0; }
