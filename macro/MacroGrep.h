// The grep statements: grep, grepreplace, grepdialog2, grepreplacedialog2 and localgrep
// put their texts and options where the window's grep reads them, hand the run to the
// window (MacroHost::runGrep) and follow the results into another window when they go
// there.
#pragma once
#include <stdint.h>

#include "macro/MacroRun.h"

// Opcodes 75, 132, 143 and 144.
const uint8_t* ExecuteGrepStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
// Opcode 76.
const uint8_t* ExecuteLocalGrepStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
