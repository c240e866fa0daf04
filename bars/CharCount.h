// Character counts as manuscript work needs them: full- and half-width characters, full-
// and half-width spaces, tabs and line ends counted apart, and a rule word saying what
// each class is worth (twice, once, a half, nothing). The status bar shows the sum for the
// document and the selection, counted so that waiting input interrupts it; the "Count
// characters" dialog (bars/CharCountDialog.h) shows the counters and changes the rule.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

struct TextStats {
  EditorInstance* instance;   // the window counted
  uint32_t fullWidth;         // double-byte characters but the full-width space; wide escapes; a surrogate pair once
  uint32_t halfWidth;         // single bytes but space and tab; narrow escapes
  uint32_t fullSpace;         // 0x81 0x40
  uint32_t halfSpace;
  uint32_t tabs;
  uint32_t lineEnds;          // logical line ends inside the range
  uint32_t rules;             // one hex digit per class, in the field order above
};

// The classes, in the order of TextStats' counters and of the rule word's digits.
enum CountClass : int {
  COUNT_FULL, COUNT_HALF, COUNT_FULL_SPACE, COUNT_HALF_SPACE, COUNT_TAB, COUNT_LINE_END, COUNT_CLASSES
};
constexpr uint32_t kCountRuleDigits = 0x00FFFFFF;   // the six class digits; the word's top byte is the store's
// A class's digit of the rule word: 1 twice, 2 nothing, 3 a half (where a half can be), else once.
constexpr uint32_t CountRuleDigit(uint32_t rules, int cls) { return (rules >> (4 * cls)) & 0xF; }

// The rule word a stored 0 stands for: full-width characters, full-width spaces and line
// ends twice, the rest once.
constexpr uint32_t kDefaultCountRules = 0x100101;

// The window's rule word (the environment's, 0 read as the default).
uint32_t CountRulesOf(EditorInstance* instance);
// 1 when the six counters were stored. selectionMode counts the selection when there is
// one (a box selection gives 0), else the whole document. interruptible: input waiting
// in the queue stops the count after a batch of rows; the window keeps where it stopped
// and the next interruptible count of the same mode goes on from there (result 0 now).
int CountTextStats(EditorInstance* instance, TextStats* stats, int selectionMode, int interruptible);
// The counters summed under stats->rules; halves round up.
int64_t SumTextStats(const TextStats* stats);
// An interrupted count no longer holds once the text changed.
void ForgetCountResume(EditorInstance* instance);
