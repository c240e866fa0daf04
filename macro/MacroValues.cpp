// The value-keyword tables of the evaluator. Literals, variables, groups and the no-value
// extension are evaluated by the evaluator itself; every other token names a value
// keyword (the caret and document values, string functions, file and window queries,
// the extension sub-codes after 255) whose routine comes with the value module. Until
// then each entry is null and the evaluator reports error 207 for it.
#include "macro/MacroEval.h"

const MacroValueFn g_MacroValueTokens[256] = {};
const MacroValueFn g_MacroValueExtensions[28] = {};
