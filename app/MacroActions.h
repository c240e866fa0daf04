// The macro statements' routines that only the program has: the append save, saving and
// restoring desktops, and loading and saving bookmark files (ProgramHost::macroAction).
#pragma once
#include <stdint.h>

struct EditorInstance;
struct MacroActionArgs;

// One MACRO_ACT_* routine (macro/MacroHost.h); *handled false for an action it does not have.
int64_t ProgramMacroAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled);
