/*
 * Collects tag lines in one heap buffer and hands it to the caller's write function when it is
 * full and once more at close. A line is made by WriteTagPrefix, then TagOutputBytes with the
 * source text, then TagOutputLineEnd. None of these reports an error: a failed write sets a flag,
 * later output is dropped, and TagOutputClose returns the result.
 */
#include "tags/TagOutput.h"

#include <string.h>

#include "platform/CheckedAlloc.h"

constexpr int kOutputBuffer = 256 * 1024;

int TagOutputOpen(TAG_OUTPUT* output, TagWriteFn write, void* context) {
  output->write = write;
  output->writeContext = context;
  output->used = 0;
  output->count = 0;
  output->failed = 0;
  output->buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED, kOutputBuffer));
  output->capacity = output->buffer ? kOutputBuffer : 0;
  return output->buffer != nullptr;
}

static void Flush(TAG_OUTPUT* output) {
  if (output->used > 0 && !output->failed && !output->write(output->writeContext, output->buffer, output->used))
    output->failed = 1;
  // Emptied after a failure as well, so that the loop in TagOutputBytes finds room again and can
  // end.
  output->used = 0;
}

int TagOutputClose(TAG_OUTPUT* output) {
  if (output->buffer) {
    Flush(output);
    TW_FREE(output->buffer);
  }
  output->buffer = nullptr;
  output->capacity = 0;
  return !output->failed;
}

void TagOutputBytes(TAG_OUTPUT* output, const char* data, int bytes) {
  while (bytes > 0) {
    if (output->used == output->capacity) {
      Flush(output);
      // Capacity 0 means there is no buffer; room would stay 0 and the loop would never end.
      if (output->capacity == 0) return;
    }
    int room = output->capacity - output->used;
    int n = bytes < room ? bytes : room;
    memcpy(output->buffer + output->used, data, n);
    output->used += n;
    data += n;
    bytes -= n;
  }
}

static void PutText(TAG_OUTPUT* output, const char* text) { TagOutputBytes(output, text, (int)strlen(text)); }

void WriteTagPrefix(TAG_OUTPUT* output, const char* path, uint32_t line) {
  char number[16];
  int n = 0;
  char digits[12];
  do {
    digits[n++] = (char)('0' + line % 10);
    line /= 10;
  } while (line);
  int k = 0;
  number[k++] = '(';
  while (n) number[k++] = digits[--n];
  memcpy(number + k, ") : ", 4);
  k += 4;
  PutText(output, output->pathPrefix);
  PutText(output, path);
  TagOutputBytes(output, number, k);
}

void TagOutputLineEnd(TAG_OUTPUT* output) {
  TagOutputBytes(output, "\r\n", 2);
  output->count++;
}

void TagOutputSetFolder(TAG_OUTPUT* output, const char* currentFolder, int fullPath) {
  output->pathPrefix[0] = 0;
  if (!fullPath || !currentFolder) return;
  size_t n = strlen(currentFolder);
  // The 2 is for the backslash and the terminator; a longer folder leaves the prefix empty.
  if (n + 2 > sizeof output->pathPrefix) return;
  memcpy(output->pathPrefix, currentFolder, n + 1);
  // "C:\" already ends with its backslash.
  if (!(n == 3 && currentFolder[1] == ':' && currentFolder[2] == '\\')) strcat(output->pathPrefix, "\\");
}
