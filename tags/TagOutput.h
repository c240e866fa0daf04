// The tag file being written: lines "%s(%d) : " + source text + CR LF, gathered in a
// buffer and handed to the file in large writes.
#pragma once
#include <stdint.h>

// Writes bytes to the tag file; answers 0 when the write failed.
typedef int (*TagWriteFn)(void* context, const char* data, int bytes);

struct TAG_OUTPUT {
  TagWriteFn write;
  void* writeContext;
  char* buffer;          // TW_ALLOC, capacity bytes
  int capacity;
  int used;
  uint32_t count;        // tag lines written so far (the progress dialog shows it)
  int failed;            // a write failed; later lines are dropped
  // With the full-path option: the current folder and a backslash (none after a drive
  // root such as "C:\"), written before every path. Empty otherwise.
  char pathPrefix[1040];
};

// 0 when the buffer cannot be had.
int TagOutputOpen(TAG_OUTPUT* output, TagWriteFn write, void* context);
// Writes what is left and frees the buffer; 0 when some write failed.
int TagOutputClose(TAG_OUTPUT* output);
// The prefix of a tag line: the path (after the full-path prefix), "(", the line, ") : ".
void WriteTagPrefix(TAG_OUTPUT* output, const char* path, uint32_t line);
void TagOutputBytes(TAG_OUTPUT* output, const char* data, int bytes);
// CR LF, and one more tag line counted.
void TagOutputLineEnd(TAG_OUTPUT* output);
// Sets pathPrefix from the current folder (full path on) or clears it.
void TagOutputSetFolder(TAG_OUTPUT* output, const char* currentFolder, int fullPath);
