// The target files of a grep: the masks of the target list (split on ";" and blanks),
// the folder and its subfolders, files already searched in the run, and the files that
// the strict name check, the hidden, extension and binary options leave out. The file
// that passes is opened through a file manager in its own detected encoding (fast mode)
// or only named (load mode and dry runs).
#pragma once
#include <stdint.h>
#include "search/GrepState.h"

// 1 when name matches mask: "*" any run of bytes (also none), "?" any one byte, other
// bytes equal after ASCII case folding; both must end together. Its time grows with
// the product of the two lengths at worst, never with the number of stars.
int WildMatch(const char* mask, const char* name);
// The file-name match: stems and extensions (at the last dot) matched apart when the
// mask has a dot, so "*.*" also takes a name without one.
int MatchFileMask(const char* name, const char* mask);
// 1 when the file's first 1024 bytes hold two NUL bytes; a file that cannot be read,
// of at most two bytes, or beginning with a UTF-16 byte-order mark is not binary.
int IsBinaryFile(const char* path);
// 1 when the name falls under the "Skip &extention" list: masks split at ";" when the
// list holds "*" or "?", else extensions split at blanks and ";" (a leading dot allowed).
int SkippedByExtension(const char* list, const char* name);
// CRC-32 (IEEE 802.3) of the bytes.
uint32_t GrepCrc32(const void* bytes, int length);

// The next target file: 1 with it open in state->reader (fast mode) or named in
// state->currentPath (load mode, dry run), 0 when none is left, -1 when the run must stop.
int NextTargetFile(GREP_STATE* state);
// NextTargetFile for a run's loop: the file taken is shown in the progress and its name
// written to the names handle; a run that must stop is marked stopped. 1 with a file, 0
// when the loop ends.
int TakeNextTargetFile(GREP_STATE* state);
// Puts back the caption a long dry run changed.
void EndDryRunCheck(GREP_STATE* state);
// Closes the directory searches and pops the whole folder stack.
void EndGrepTargets(GREP_STATE* state);
// Empties the lists of files searched in the run.
void ResetProcessedFiles(GREP_STATE* state);
// Closes the open target file.
void CloseGrepReader(GREP_STATE* state);
