// The statements and value functions with which a macro reaches outside the editor:
// program runs (run, runex) and macro DLLs (loaddll, dllfunc and their kin).
#pragma once
#include <stdint.h>

#include "macro/MacroRun.h"

struct EXEC_PROGRAM_OPTIONS;

// A program run of the macro's window (RunProgram's RunPlace). Without a run state of
// the window, the run has no document behind it.
int MacroRunProgram(MACRO_RUN_STATE* rs, const char* commandLine, int useOptions, const EXEC_PROGRAM_OPTIONS* options);

// runex (159).
const uint8_t* RunexStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
