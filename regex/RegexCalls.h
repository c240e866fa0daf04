// Calls into the bound regular-expression library that the colouring engine and the
// search share: opening an expression for highlighting, one match with or without
// the fuzzy conversion, and the end of a "\f"-separated part within a match.
#pragma once
#include <windows.h>
#include "regex/RegexBind.h"

// 1 compiled: size set, Jre2Open, the code page, the highlight switch, Jre2Compile.
// On failure (or without a library) the record's size is cleared, *error (when given)
// receives the library's code, and the answer is 0.
int OpenHilightRegex(REGEX_LIBRARY* lib, UINT codePage, JRE2_RECORD* record, const char* pattern, uint32_t* error);
// Jre2Close when the library is bound and the record was opened; the size is cleared.
void CloseHilightRegex(REGEX_LIBRARY* lib, JRE2_RECORD* record);
inline int IsHilightRegexOpen(const JRE2_RECORD* record) { return record && record->size == JRE2_RECORD_SIZE; }

// One match from record->start (set by the caller) in text (length -1: zero-ended);
// no word flags, no fuzzy record. Nonzero when found (position and length in the record).
int CallJre2Match(REGEX_LIBRARY* lib, JRE2_RECORD* record, const char* text, int length);
// The same through the fuzzy conversion when fuzzy is set and the library has it; the
// match comes back in the caller's text. wordFlags as Jre2GetMatchInfo_V318 takes them
// (used only with the conversion).
int MatchExpression(REGEX_LIBRARY* lib, JRE2_RECORD* record, FUZZY_RECORD* fuzzyRecord, const char* text,
                    int length, int fuzzy, uint32_t wordFlags);

// Where part n of a pattern whose parts are separated by "\f" ends within the found
// text (found length bytes): 0 for an empty part, -1 when it cannot be placed.
// Without the fuzzy conversion.
int TagPartEnd(REGEX_LIBRARY* lib, UINT codePage, int caseSensitive, const char* pattern, int part,
               const char* found, int foundLength);
