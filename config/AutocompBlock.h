// The completion settings of a configuration ("AutocompConfig"): one block of at most 1170
// bytes, led by its own size. Behind the fixed head the dictionary's path follows in UTF-16
// with its terminator, then three character lists of the "Detail" dialog, each ended by a
// zero byte; the size counts what is stored.
//
//   OFFSET SIZE  MEANING
//   0      2     size of the stored block (36 for a head and two empty texts)
//   2      1     auto showing
//   3      1     showing type: 0 default (tool tip), 2 list, 3 status bar, 4 tool tip
//   4      1     the dictionary is used
//   6      1     the current content is used
//   34     ..    dictionary path, UTF-16, at most 519 characters and its terminator (1040 bytes)
//   ..     ..    three lists of word characters (31 characters each at most)
#pragma once
#include <stdint.h>

constexpr int AUTOCOMP_BLOCK_BYTES = 1170;
constexpr int AUTOCOMP_HEAD_BYTES = 34;
constexpr int AUTOCOMP_PATH_CHARS = 519;   // 1040 bytes with the terminator
enum AutocompByte : int {
  AUTOCOMP_AUTO_SHOW = 2,
  AUTOCOMP_SHOW_TYPE = 3,
  AUTOCOMP_DICTIONARY = 4,
  AUTOCOMP_CURRENT = 6,
};
static_assert(AUTOCOMP_HEAD_BYTES + 2 * (AUTOCOMP_PATH_CHARS + 1) + 3 * 32 == AUTOCOMP_BLOCK_BYTES,
              "the longest path and the three lists fill the block");

// The dictionary path of a block (its stored size bounds the read); out gets capacity
// UTF-16 units with the terminator.
void AutocompPath(const uint8_t* block, uint16_t* out, int capacity);
// The block with another path (cut to 519 characters), the three lists behind it kept and
// the size recomputed.
void AutocompSetPath(uint8_t* block, const uint16_t* path);
