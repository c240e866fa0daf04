// Replacing one match: the replace text is expanded (escapes, parts of the match,
// conversions through filter libraries) into the replacement, which then takes the
// match's place through the window's editing engine with undo data. Also the undo
// grouping around replaces (the prompt and replace all are ReplaceAll.h).
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

constexpr int REPLACE_BUFFER_BYTES = 16384;
constexpr int REPLACE_DOUBLINGS = 6;

enum : uint32_t { REPLACE_HAS_BREAK = 1 };

// The match at the caret (state->foundLength bytes) is replaced. 1 done; 0 when the
// expansion failed (string 510 shown for a replacement too long, a failed conversion
// already reported) or the engine refused; the document is then unchanged and the caret
// where the match began. forward: the caret goes after the replacement, and one
// character further when the pattern can match the empty string (so that the next
// search cannot find an empty match where this one ended); else it stays at its start.
int ReplaceFound(SEARCH_STATE* state, int forward);

// Expands the replace text for the match at the caret into out (outSize bytes). Returns
// the length, -1 when it does not fit, -2 when a conversion failed (reported). *flags
// gets REPLACE_HAS_BREAK when the replacement holds a line break.
int ExpandReplaceText(SEARCH_STATE* state, char* out, int outSize, uint32_t* flags);

// The matched bytes (state->foundLength from the caret) as they stand in the document,
// a logical line end as "\n". Heap memory (TW_FREE) with a NUL after them; null when
// none could be had.
char* CopyMatchText(SEARCH_STATE* state, uint32_t* length);

// Part n (0-9) of the match whose text is match (matchLength bytes) appended at out: the
// position after it, out itself when the part is empty or missing, null when it does
// not fit before end.
char* CopyTagPart(SEARCH_STATE* state, int part, const char* match, int matchLength, char* out, char* end,
                  uint32_t* flags);

// The conversion: module and function by name, parameter (260 bytes, in and out); the
// text [text, *textEnd) converted in place, with room up to limit. Returns 1 converted
// (*textEnd moved), 0 the result does not fit, -1 the module or function is missing
// (reported); *failed set when the filter gave no text (the text left as it was).
int CallConversion(SEARCH_STATE* state, const char* module, const char* function, char* parameter, char* text,
                   char** textEnd, char* limit, int* failed);

void BeginReplaceGroup(SEARCH_STATE* state);
void EndReplaceGroup(SEARCH_STATE* state);
