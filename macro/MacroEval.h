// The expression evaluator: an expression of the byte code (tokens in source order,
// ended by 0, 239 or 240) to a value at the current evaluation level. Five layers,
// weakest first: logical (!, &&, ||), comparison, additive, multiplicative (with the bit
// operators), primary. The odd semantics are the language's own and kept: no
// precedence beyond the layers, a sign after an operator takes the whole following run
// of + and - terms, "!" applies to the rest of its expression, no short-circuit, / and %
// on the low 32 bits.
//
// Every routine takes the cursor by address and advances it past what it consumed; it
// returns 1, or 0 after an error was reported (the statement then stops the run).
#pragma once
#include <stdint.h>

struct MACRO_RUN_STATE;

enum MacroValueKind : uint8_t {
  MACRO_KIND_NONE = 0,
  MACRO_KIND_NUMBER = 1,
  MACRO_KIND_STRING = 2,
  MACRO_KIND_BOTH = 3,
};

// A value token's routine: the token byte (and a sub-code after 255) is consumed, the
// cursor stands on its arguments; it writes one value to the current level.
typedef int (*MacroValueFn)(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned token);
// The routines of the value tokens 18-253 and of the extension sub-codes after 255. A
// null entry is a token this build does not evaluate: error 207.
extern const MacroValueFn* const g_MacroValueTokens;      // 256 entries
extern const MacroValueFn* const g_MacroValueExtensions;  // 28 entries

int EvaluateExpression(MACRO_RUN_STATE* rs, const uint8_t** cursor);
int EvaluateNumber(MACRO_RUN_STATE* rs, const uint8_t** cursor);      // -> rs->number
int EvaluateString(MACRO_RUN_STATE* rs, const uint8_t** cursor);      // -> rs->string
int EvaluateNumericArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor);
int EvaluateStringArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor);
int EvaluatePointerArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor);
// A function argument of either kind at the current level (its kind in rs->kinds).
int EvaluateAnyArgument(MACRO_RUN_STATE* rs, const uint8_t** cursor);

// Writes of the current level's value (the direct registers in direct mode).
int SetNumberValue(MACRO_RUN_STATE* rs, int64_t v);
int SetStringValue(MACRO_RUN_STATE* rs, const char* text);
int SetNumberAndStringValue(MACRO_RUN_STATE* rs, const char* text, int64_t v);
int RequireStringValue(MACRO_RUN_STATE* rs);
int RequireNumberValue(MACRO_RUN_STATE* rs);
int RequireStringResult(MACRO_RUN_STATE* rs);
int RequireNumberResult(MACRO_RUN_STATE* rs);

// The numbers of the levels are kept in the run state while statements run. They belong
// in the library's numbered slots whenever the macro's state leaves this process or this
// file: store them before PushMacro and before a hand-over, load them after PopMacro and
// after taking a macro over.
void MacroStoreLevelSlots(MACRO_RUN_STATE* rs);
void MacroLoadLevelSlots(MACRO_RUN_STATE* rs);

// Reads of a level into the registers.
int64_t ReadLevelNumber(MACRO_RUN_STATE* rs, int level);
const char* ReadLevelString(MACRO_RUN_STATE* rs, int level);

// The and/or/not mixing warning for a line (0: the current statement). 1 to go on, 0
// when the user chose to stop.
int WarnAndOrNotMix(MACRO_RUN_STATE* rs, uint32_t line);

// Stores a string under a name: "@0"-"@9" and "@A"-"@T" in the level slots of this
// process, any other name in TARNMAC's store (error 206 when it refuses).
int SetStringVariable(MACRO_RUN_STATE* rs, const char* name, const char* text);
int SetNumberVariable(MACRO_RUN_STATE* rs, const char* name, int64_t v);
// Reads through the store; the name is copied first (the store writes into it).
int64_t GetNumberVariable(MACRO_RUN_STATE* rs, const char* name);
const char* GetStringVariable(MACRO_RUN_STATE* rs, const char* name);

// Array variables: the name followed by "[" and each index (the index groups 96 expr at
// the cursor), without closing brackets. The built name is on the name-buffer stack
// until MacroPopNameBuffer. Null after a reported error.
char* MacroBuildIndexedName(MACRO_RUN_STATE* rs, const char* name, const uint8_t** cursor);
void MacroPopNameBuffer(MACRO_RUN_STATE* rs);

// Temporary string buffers: up to 8191 bytes from a small pool, larger ones from the heap.
char* MacroTempAlloc(MACRO_RUN_STATE* rs, uint32_t bytes);
void MacroTempFree(MACRO_RUN_STATE* rs, char* buffer);

// The normalised copy of a text for comparison: escapes that the code page can hold
// become its bytes. Returns the length written into out (capacity >= length + 1 of text).
int MacroNormalizeText(unsigned codePage, const char* text, char* out);

// Releases the level string buffers (the run's end).
void MacroFreeLevels(MACRO_RUN_STATE* rs);
