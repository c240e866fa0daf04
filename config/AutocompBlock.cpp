#include "config/AutocompBlock.h"

#include <string.h>

namespace {

int StoredSize(const uint8_t* b) {
  const int size = b[0] | (b[1] << 8);
  return size < AUTOCOMP_HEAD_BYTES ? AUTOCOMP_HEAD_BYTES : size > AUTOCOMP_BLOCK_BYTES ? AUTOCOMP_BLOCK_BYTES : size;
}

// Where the path's terminator ends (the lists begin), within the stored size.
int AfterPath(const uint8_t* b, int size) {
  int at = AUTOCOMP_HEAD_BYTES;
  while (at + 1 < size && (b[at] || b[at + 1])) at += 2;
  return at + 2;
}

}  // namespace

void AutocompPath(const uint8_t* block, uint16_t* out, int capacity) {
  if (capacity <= 0) return;
  const int size = StoredSize(block);
  int n = 0;
  for (int at = AUTOCOMP_HEAD_BYTES; at + 1 < size && n < capacity - 1; at += 2) {
    const uint16_t unit = static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
    if (!unit) break;
    out[n++] = unit;
  }
  out[n] = 0;
}

void AutocompLists(const uint8_t* block, char lists[3][32]) {
  memset(lists, 0, 3 * 32);
  const int size = StoredSize(block);
  for (int l = 0, at = AfterPath(block, size); l < 3 && at < size; ++l) {
    int n = 0;
    for (; at < size && block[at]; ++at)
      if (n < 31) lists[l][n++] = static_cast<char>(block[at]);
    ++at;
  }
}

namespace {

void Rebuild(uint8_t* block, const uint16_t* path, const char lists[3][32]) {
  uint8_t rebuilt[AUTOCOMP_BLOCK_BYTES] = {};
  memcpy(rebuilt, block, AUTOCOMP_HEAD_BYTES);
  int at = AUTOCOMP_HEAD_BYTES;
  for (int i = 0; path && path[i] && i < AUTOCOMP_PATH_CHARS; ++i) {
    rebuilt[at++] = static_cast<uint8_t>(path[i] & 0xFF);
    rebuilt[at++] = static_cast<uint8_t>(path[i] >> 8);
  }
  at += 2;
  for (int l = 0; l < 3; ++l) {
    const int n = static_cast<int>(strnlen(lists[l], 31));
    memcpy(rebuilt + at, lists[l], n);
    at += n + 1;
  }
  rebuilt[0] = static_cast<uint8_t>(at & 0xFF);
  rebuilt[1] = static_cast<uint8_t>(at >> 8);
  memcpy(block, rebuilt, AUTOCOMP_BLOCK_BYTES);
}

}  // namespace

void AutocompSetPath(uint8_t* block, const uint16_t* path) {
  char lists[3][32];
  AutocompLists(block, lists);
  Rebuild(block, path, lists);
}

void AutocompSetLists(uint8_t* block, const char lists[3][32]) {
  uint16_t path[AUTOCOMP_PATH_CHARS + 1];
  AutocompPath(block, path, AUTOCOMP_PATH_CHARS + 1);
  Rebuild(block, path, lists);
}
