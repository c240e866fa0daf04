// Reading a target file into lines in fast mode: the file manager's decoded text goes
// into a read buffer of eight blocks that is refilled in place, and each line (or, for
// a search text of n lines, each window of n + 1 lines) is copied once into the line
// buffer. A line longer than the limit is given in pieces that overlap by 80 bytes.
#pragma once
#include <stdint.h>
#include "search/GrepState.h"

// The read and line buffers of a run (sized by state->sizes). 0 when memory ran out.
int AllocGrepBuffers(GREP_STATE* state);
void FreeGrepBuffers(GREP_STATE* state);
// Gathers decoded text of the open file at the read buffer's data end until at least
// size - 16 bytes came or the file ended. 1, or 0 when the reader failed.
int ReadGrepBlock(GREP_STATE* state, int size);
// Starts the current file: the first block read, line number 1. 0 on a read failure.
int BeginGrepFile(GREP_STATE* state);
// The next line into the line buffer (lineLength bytes, lineStart its place in the read
// buffer, firstLineLength the bytes of its first physical line). 0 at the end of the
// file or after a read failure (readFailed set).
int NextGrepLine(GREP_STATE* state);
// The search compiled again for text of another code page (the UTF-16 texts of the run
// converted). 1 ready, 0 after the compile error was reported.
int PrepareSearchForCodePage(GREP_STATE* state, UINT codePage, uint8_t encoding);
