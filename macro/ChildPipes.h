// Running one external program with its standard handles on pipes: the document or a
// file fed to its input, its output and error output captured into the document, a file
// or nowhere, while the window's thread keeps serving messages (Escape or a click asks
// whether to stop).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "macro/RunHost.h"
#include "macro/RunRequest.h"

constexpr int RUN_CARRY_BYTES = 32768;
constexpr int RUN_OUTPUT_BYTES = 32800;

// Result 1 when the program was started and its output captured (or none was asked for),
// 0 otherwise. rs->outcome and rs->exitCode tell how it ended.
int RunChildWithPipes(RunState* rs, RUN_REQUEST* request);

// Turns carried-over pipe bytes into text lines: CR dropped, LF written as CR LF (in
// UTF-16 units for encodings 2 and 7), a 4-byte escape and (encoding 1) a double-byte pair
// kept whole. Only complete lines are produced unless flush (the program ended) or the
// output is full; with final an incomplete character at the very end becomes "?". The
// unconsumed rest moves to the start of carry. Returns the bytes produced into out.
int ConvertOutputChunk(uint8_t* carry, int* carryFill, char* out, int outCapacity, unsigned encoding, int flush,
                       int final);

// Produced text (in the request's encoding) to internal text; the UTF-8 byte-order mark at
// the stream's start is dropped (*atStart is cleared once text went through).
int RunTextToInternal(const char* text, int bytes, unsigned encoding, unsigned codePage, char* out, int capacity,
                      int* atStart);

// Inserts output text at the caret up to each NUL, which becomes a blank or an escape by
// the host's setting; the first NUL's place is recorded.
void InsertRunOutput(RunState* rs, const char* text, int bytes);

// Shows each complete line of text as the window's text (error lines of pane grep jobs).
void ShowRunStatusLine(RunState* rs, HWND window, const char* text, int bytes);

// The editor's own standard input (one or two pipe read ends; second may be null) into
// outputFile when one is named, else in at the caret, line by line while the window
// keeps serving messages. A request with a process ends the reading once that process
// has ended. 0 when the file cannot be made or a reader cannot start.
int ReadInputPipes(RunState* rs, HANDLE first, HANDLE second, const char* outputFile, RUN_REQUEST* request);

// Frees what a window's run state keeps between runs.
void FreeRunState(RunState* rs);
