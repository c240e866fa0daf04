// Walking the byte code without running it: over an expression, a statement, a whole
// compound statement (if/else, while and their bodies, blocks), and the search for a
// label. Control flow is resolved this way rather than through a jump table.
#pragma once
#include <stdint.h>

struct MACRO_RUN_STATE;

// From the first token of an expression to the byte after its end byte, 240-chained
// operands included. An invalid token reports error 207 and returns a position inside
// the code at or after it (the run then ends).
const uint8_t* SkipExpression(MACRO_RUN_STATE* rs, const uint8_t* p);
// From an opcode to the next statement. If and while step over their condition only.
const uint8_t* SkipStatement(MACRO_RUN_STATE* rs, const uint8_t* p);
// From an opcode to the position after the whole statement with its body; with
// skipLabels, label definitions in front of it are stepped over first.
const uint8_t* SkipCompoundStatement(MACRO_RUN_STATE* rs, const uint8_t* p, bool skipLabels);
// The first statement after the label definition of that exact name, or null after the
// "goto/call label not found: " message.
const uint8_t* FindLabel(MACRO_RUN_STATE* rs, const char* name);
