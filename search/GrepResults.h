// The result lines of a grep and how they reach the result document. A hit line is
//   name "(" line ")" ": " text LF        (the text up to the line's first CR or LF)
// a name line (file names only) is name "(" first hit ")" LF, a grep-replace line is
// name "(" line "): " LF, and a grep of a window that is itself a grep result gives its
// matching lines bare. The tag jump and the output pane parse these lines back.
#pragma once
#include <stdint.h>
#include "search/GrepState.h"

struct CText;

// Appends LF-ended lines at the end of the document (before "[EOF]"), rows cut at the
// store's row limit on character boundaries. 1, or 0 when the store refused.
int GrepAppendToText(CText* text, const char* bytes, int length);

// Fast mode: the hit line of the current line of the read buffer, queued and counted.
void WriteGrepHitLine(GREP_STATE* state);
// Load mode: the line n of the loaded document (0: a bare LF after the name); withText
// 0 writes a name line. A line already written is not written again.
void WriteDocumentHitLine(GREP_STATE* state, int line, int withText);
// Load mode with "Unm&atch": every logical line from firstRow up to rowLimit.
void WriteUnmatchedLines(GREP_STATE* state, uint32_t firstRow, uint32_t rowLimit, int firstLine);
// Load mode: bytes to the result text (and the output handle). 0 when memory ran out
// (reported; the run stops).
int WriteGrepOutput(GREP_STATE* state, const char* bytes, int length);
void QueueGrepResult(GREP_STATE* state, const char* text, int length);
// The pending lines into the result document: at most every 500 ms, or now.
void FlushGrepResultsThrottled(GREP_STATE* state);
void FlushGrepResults(GREP_STATE* state);
// Internal text of one code page into another through UTF-16: the length written
// (out zero-ended). length 0: source zero-ended; room 0: 260.
int RecodeText(UINT targetCodePage, char* out, UINT sourceCodePage, const char* source, int length, int room);
// The drive letter of a path upper-cased (every letter lowered with fileCaseSense).
void GrepNormalizeDriveLetter(char* path, int fileCaseSense);
// Frees the hit-line buffer and the pending results of a run.
void EndGrepResults(GREP_STATE* state);
