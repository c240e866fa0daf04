// Whether and where the search string occurs: plain byte search both ways, the case
// folding of expressions, the expression call with its fuzzy conversion, the
// whole-word rule, the additional rule over colour classes, and the checks that keep a
// match on character boundaries. The loops call these per logical line; the list
// window, the outline, the panes and grep match one string with MatchSearchInText.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "regex/RegexCalls.h"
#include "search/SearchState.h"

struct COLOR_LINE;

// Offset of the first occurrence of the pattern, or -1 (also for an empty pattern). Every
// start from 0 to length - patternLength is tried; no notion of double-byte characters.
int FindBytesForward(const char* buffer, int length, const char* pattern, int patternLength);
// Offset of the last occurrence that starts at or before length - patternLength, or -1.
int FindBytesBackward(const char* buffer, int length, const char* pattern, int patternLength);

// "A"-"Z" lowered in place, leaving the trail byte of every code page 932 pair and the
// byte after every backslash (unless that byte is NUL), so "\W" keeps its capital.
void LowerAsciiDbcsEsc(char* text, int length);

// The state's search expression (or its highlight copy) on text from record->start
// (set by the caller); length -1 for zero-ended text. Nonzero when found; the match is
// then in the record, in the caller's text.
int MatchExpression(SEARCH_STATE* state, JRE2_RECORD* record, FUZZY_RECORD* fuzzy, const char* text, int length,
                    int useFuzzy);

// Whole-word rule at a match in the document (it may run into following rows).
int IsWholeWordAt(SEARCH_STATE* state, uint32_t row, uint32_t column, uint32_t length);
int IsWholeWordAtCaret(SEARCH_STATE* state);
// Whole-word rule on a flat text (a line of a file): its ends end the neighbour search,
// a neighbour inside a double-byte character counts as a blank, the search text's first
// and last bytes stand for the match's in the digit tests.
int IsWholeWordInText(SEARCH_STATE* state, const char* text, int textLength, int position, int length);

// One string: 1 found (the outputs, when given, receive position and length), 0 not.
// The compile runs first; a compile failure is reported and gives 1 with the outputs
// untouched (as the callers have always had it); a pattern holding a NUL escape shows
// string 649 and gives 0. text is zero-ended and is folded in place when case is ignored.
int MatchSearchInText(SEARCH_STATE* state, char* text, int start, int* position, int* length);
// The same on UTF-16 text, positions in code units; 0 when start lies outside the text.
int MatchSearchInWideText(SEARCH_STATE* state, const WCHAR* text, int start, int* position, int* length);

// Rule word of the state: targets << 16, 0x400000 "only" mode, 0x800000 rule on.
uint32_t SearchRuleWord(const SEARCH_STATE* state);
// 1 when the additional rule rejects the match at (row, column) of length bytes. With
// runs (the colouring engine's runs of the row's logical line) only that line is judged.
int CheckAdditionalRule(SEARCH_STATE* state, uint32_t row, uint32_t column, uint32_t length, uint32_t ruleWord,
                        const COLOR_LINE* runs);

// Nonzero when the match starts on a combining mark or combining marks follow its end;
// *tail gets the bytes of marks after the end.
int CombiningAtMatch(SEARCH_STATE* state, uint32_t row, uint32_t column, uint32_t length, int* tail);
int CombiningAtFound(SEARCH_STATE* state, int* tail);

// After an expression match placed at the caret: walks the found length over the rows
// (a logical line end counts one byte), notes whether it crossed one, widens it over an
// escape (or a surrogate pair of escapes) that it ends inside. Returns how far the end
// lay into its escape (4 to 7 in the second of a pair), -1 when in none.
int FinishFoundLength(SEARCH_STATE* state);

// Byte at (row, column) of the document; column may equal the row length for a row
// that ends a logical line, which reads as '\n'. -1 past the last row.
int SearchByteAt(SEARCH_STATE* state, uint32_t row, uint32_t column);
// 1 when the column lies inside a character of the row (a trail byte, inside an escape,
// or on a 0x1A that begins no valid escape).
int SearchInsideChar(SEARCH_STATE* state, uint32_t row, uint32_t column);
