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
//   5      1     dictionary type: 0 free format, 1 a word a line
//   7-11   1     further sources: highlight words, tags file, other editors, clipboard, its history
//   15     1     file names as a source
//   18     1     case sense: 0 default, 0x80 none, 0x82 none for the typed part only, 0x83 case sense
//   19     1     sort: 0 default, 1 near the cursor, 2 alphabet, 3 long words first, 5 dictionary order
//   20     1     word type: 0 default, 1 normal word, 2 dotted syntax, 3 markup, 15 the custom lists
//   23, 24 1     find a middle string; decide when only one word is left
//   26     1     the sources are read on the window's thread (no parallel processing)
//   27     1     Japanese words: 0 off, 129 word, 133 word (auto), 131 sentence, 143 sentence (auto)
//   28     1     set when the custom word type leaves out signs ("Signal" unchecked)
//   29     1     all words of the custom type
//   30     1     real-time input mode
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
  AUTOCOMP_DICTIONARY_TYPE = 5,
  AUTOCOMP_CURRENT = 6,
  AUTOCOMP_HILIGHT_WORDS = 7,
  AUTOCOMP_TAGS = 8,
  AUTOCOMP_OTHER_EDITORS = 9,
  AUTOCOMP_CLIPBOARD = 10,
  AUTOCOMP_CLIP_HISTORY = 11,
  AUTOCOMP_FILE_NAMES = 15,
  AUTOCOMP_CASE = 18,
  AUTOCOMP_SORT = 19,
  AUTOCOMP_WORD_TYPE = 20,
  AUTOCOMP_FIND_MIDDLE = 23,
  AUTOCOMP_DECIDE_UNIQUE = 24,
  AUTOCOMP_ON_THIS_THREAD = 26,
  AUTOCOMP_JAPANESE = 27,
  AUTOCOMP_NO_SIGNS = 28,
  AUTOCOMP_ALL_WORDS = 29,
  AUTOCOMP_REAL_TIME = 30,
};
static_assert(AUTOCOMP_HEAD_BYTES + 2 * (AUTOCOMP_PATH_CHARS + 1) + 3 * 32 == AUTOCOMP_BLOCK_BYTES,
              "the longest path and the three lists fill the block");

// The dictionary path of a block (its stored size bounds the read); out gets capacity
// UTF-16 units with the terminator.
void AutocompPath(const uint8_t* block, uint16_t* out, int capacity);
// The block with another path (cut to 519 characters), the three lists behind it kept and
// the size recomputed.
void AutocompSetPath(uint8_t* block, const uint16_t* path);
// The three word-character lists behind the path (each cut to 31 characters), and the block
// with other lists, its path kept and its size recomputed.
void AutocompLists(const uint8_t* block, char lists[3][32]);
void AutocompSetLists(uint8_t* block, const char lists[3][32]);
