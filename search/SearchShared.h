// The search options every editor process of the user shares, as they lie in the two
// shared blocks and in the values "Search" and "SearchEx" of the settings. The blocks
// themselves are laid out in platform/HelperBlock.h and platform/SharedMem.h; the end of
// this header checks that these records sit at their offsets. The search reaches them only
// through the pointers of a SearchSharedLink. Another process may write any byte at
// any time: every byte read here is taken as 0 or not 0, and texts are cut at the end
// of their field.
#pragma once
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// "Search": 530 bytes at offset 25323 of TarnwickSharedMem, stored byte for byte.
// OFFSET SIZE MEANING                                   (block offset)
// 0      1    whole word only                           25323
// 1      1    case sensitive                            25324
// 2      1    replace mode: the search serves a replace 25325
// 3      1    prompt before each replace                25326
// 4      1    regular expression                        25327
// 5      1    grep: subfolders too                      25328
// 6      1    fuzzy search                              25329
// 7      1    grep: minimise the window while grepping  25330
// 8      1    grep: file names only                     25331
// 9      260  last search string, internal text         25332
// 269    260  last replace string, internal text        25592
// 529    1    link to the next editor window            25852
struct SEARCH_OPTIONS_BLOCK {
  uint8_t wholeWord;
  uint8_t caseSensitive;
  uint8_t replaceMode;
  uint8_t prompt;
  uint8_t regex;
  uint8_t subfolders;
  uint8_t fuzzy;
  uint8_t minimise;
  uint8_t namesOnly;
  char searchText[260];
  char replaceText[260];
  uint8_t linkNext;
};
static_assert(sizeof(SEARCH_OPTIONS_BLOCK) == 530, "\"Search\" is 530 bytes");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, caseSensitive) == 1, "case byte");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, regex) == 4, "regular-expression byte");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, fuzzy) == 6, "fuzzy byte");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, namesOnly) == 8, "names-only byte");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, searchText) == 9, "search string");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, replaceText) == 269, "replace string");
static_assert(offsetof(SEARCH_OPTIONS_BLOCK, linkNext) == 529, "link byte");
constexpr uint32_t SEARCH_OPTIONS_BLOCK_OFFSET = 25323;   // in TarnwickSharedMem

// "SearchEx": 32 bytes at offset 58512 of TarnwickShareMem2ex. Before the stored value
// is read, bytes 0 and 2 are 1 and the rest 0.
// OFFSET SIZE MEANING                                              (block offset)
// 0      1    highlight found string after a search                58512
// 1      1    highlight found string after a replace               58513
// 2      1    grep-replace: keep backups                           58514
// 3      1    grep-replace: preview                                58515
// 4      1    additional rule on                                   58516
// 5      1    additional rule mode: 0 "only", 1 "skip"             58517
// 6      4    u32 rule targets: bit 0 normal, 1 comment, 2 #ifdef, 3 script, 4 string, 5 tag
// 10     4    u32 second rule word (saved and cleared with the rule, read by nobody)
// 14     1    loop search (wrap to the other end)                  58526
// 15     1    keep the find dialog open after a search             58527
// 16     4    i16 x, y: the find dialog's offset from the work area's top-left corner
// 20     8    four i16 values of other parts (completion pop-up sizes at 20 and 24)
// 28     1    grep output mode: 1 single window, 2 same tab        58540
// 29     1    grep: unmatched lines for the current grep           58541
// 30     1    grep: unmatched lines ("Unm&atch")                   58542
// 31     1    grep encoding                                        58543
struct SEARCH_EX_BLOCK {
  uint8_t highlightSearch;
  uint8_t highlightReplace;
  uint8_t grepBackup;
  uint8_t grepPreview;
  uint8_t ruleOn;
  uint8_t ruleMode;
  uint32_t ruleTargets;
  uint32_t ruleWord2;
  uint8_t loop;
  uint8_t keepOpen;
  int16_t dialogX, dialogY;
  int16_t others[4];
  uint8_t grepOutput;
  uint8_t grepUnmatchNow;
  uint8_t grepUnmatch;
  uint8_t grepEncoding;
};
static_assert(sizeof(SEARCH_EX_BLOCK) == 32, "\"SearchEx\" is 32 bytes");
static_assert(offsetof(SEARCH_EX_BLOCK, ruleOn) == 4, "rule byte");
static_assert(offsetof(SEARCH_EX_BLOCK, ruleTargets) == 6, "rule targets");
static_assert(offsetof(SEARCH_EX_BLOCK, ruleWord2) == 10, "second rule word");
static_assert(offsetof(SEARCH_EX_BLOCK, loop) == 14, "loop byte");
static_assert(offsetof(SEARCH_EX_BLOCK, keepOpen) == 15, "keep-open byte");
static_assert(offsetof(SEARCH_EX_BLOCK, dialogX) == 16, "find dialog offset");
static_assert(offsetof(SEARCH_EX_BLOCK, grepOutput) == 28, "grep output byte");
static_assert(offsetof(SEARCH_EX_BLOCK, grepUnmatch) == 30, "unmatch byte");
constexpr uint32_t SEARCH_EX_BLOCK_OFFSET = 58512;   // in TarnwickShareMem2ex

#pragma pack(pop)

// The UTF-16 master copies of the search and replace strings (TarnwickShareMem2ex 42128
// and 50320): 4096 units each, the last always 0.
constexpr int SEARCH_SHARED_UNITS = 4096;
constexpr int SEARCH_SHARED_TEXT_BYTES = 260;

// Where the shared search fields of this process lie. Filled by the application shell
// when it links the blocks (tests point them at their own memory); a null pointer reads
// as 0 and takes no write.
struct SearchSharedLink {
  SEARCH_OPTIONS_BLOCK* options;    // TarnwickSharedMem 25323
  SEARCH_EX_BLOCK* ex;              // TarnwickShareMem2ex 58512
  uint16_t* searchW;                // TarnwickShareMem2ex 42128, SEARCH_SHARED_UNITS units
  uint16_t* replaceW;               // TarnwickShareMem2ex 50320
  uint8_t* findDialogOpen;          // TarnwickSharedMem 58084
  uint8_t* grepFullPath;            // TarnwickSharedMem 58085
  uint8_t* limitToSelection;        // TarnwickSharedMem 58111
  uint8_t* macroState;              // TarnwickSharedMem 57759: 0 none, 1 a macro runs somewhere
  uint64_t* linkStartWindow;        // TarnwickSharedMem 57768: where a linked run began
  uint64_t* linkNextWindow;         // TarnwickSharedMem 57776: the window that continues it (-1 chain mark)
  uint8_t* findDialogWindow;        // TarnwickShareMem2ex 366253: u64 of the open find dialog (unaligned)
  uint8_t* multiLineEdit;           // TarnwickShareMem2ex 404258: turn right, no input return
};

// The search's view of the blocks, checked against their layouts.
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"

// "Search": one SEARCH_OPTIONS_BLOCK.
static_assert(offsetof(TarnwickSharedMem, searchOptions) == SEARCH_OPTIONS_BLOCK_OFFSET, "\"Search\" block");
static_assert(offsetof(TarnwickSharedMem, searchText) - SEARCH_OPTIONS_BLOCK_OFFSET ==
                  offsetof(SEARCH_OPTIONS_BLOCK, searchText), "\"Search\" string");
static_assert(offsetof(TarnwickSharedMem, replaceText) - SEARCH_OPTIONS_BLOCK_OFFSET ==
                  offsetof(SEARCH_OPTIONS_BLOCK, replaceText), "\"Search\" replace string");
static_assert(offsetof(TarnwickSharedMem, searchLinkNext) + 1 - SEARCH_OPTIONS_BLOCK_OFFSET ==
                  sizeof(SEARCH_OPTIONS_BLOCK), "\"Search\" ends with the link byte");
// "SearchEx": one SEARCH_EX_BLOCK and two strings of its units.
static_assert(offsetof(TarnwickShareMem2ex, searchEx) == SEARCH_EX_BLOCK_OFFSET, "\"SearchEx\" block");
static_assert(sizeof(((TarnwickShareMem2ex*)nullptr)->searchEx) == sizeof(SEARCH_EX_BLOCK), "\"SearchEx\" size");
static_assert(SM_SEARCHEX_LOOP - SEARCH_EX_BLOCK_OFFSET == offsetof(SEARCH_EX_BLOCK, loop), "loop byte");
static_assert(SM_SEARCHEX_GREP_OUTPUT - SEARCH_EX_BLOCK_OFFSET == offsetof(SEARCH_EX_BLOCK, grepOutput), "grep output");
static_assert(SM_GREP_UNMATCH - SEARCH_EX_BLOCK_OFFSET == offsetof(SEARCH_EX_BLOCK, grepUnmatch), "unmatch byte");
static_assert(sizeof(((TarnwickShareMem2ex*)nullptr)->searchW) == 2 * SEARCH_SHARED_UNITS, "search string units");
