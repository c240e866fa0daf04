// The numeric value keywords: one number out of the state of the running window (caret,
// selection, document, window, configuration, tabs, last search).
#pragma once
#include <stdint.h>

// The token a value routine is given for an extension sub-code (TOK_EXTENSION, sub): above
// every one-byte token, so that one switch can tell them apart.
constexpr unsigned MacroExtensionCode(unsigned sub) { return 256 + sub; }

struct MACRO_RUN_STATE;

constexpr int64_t MACRO_VERSION = 842;

// 1 with the value in *out, 0 when an optional argument failed to evaluate.
int EvaluateNumericFunction(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned token, int64_t* out);
// The colour code of the caret's colour attribute (colorcode's mapping).
int64_t MapColorAttribute(uint32_t attribute);
// The fold mask of an option number of fold and foldable.
uint32_t FoldMaskOfOptions(uint32_t options);
