// Character counts as manuscript work needs them: full- and half-width characters, full-
// and half-width spaces, tabs and line ends counted apart, and a rule word saying what
// each class is worth (twice, once, a half, nothing). The "Count characters" dialog shows
// them and changes the rule; the status bar shows the same sum for the document and the
// selection, counted so that waiting input interrupts it.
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

// The control shows the number, grouped in thousands with commas when asked.
void SetDlgItemNumber(HWND dialog, int control, int64_t value, int grouped);
// The control's digits read as one decimal number; every other character is skipped, so
// a grouped number reads back.
int64_t GetDlgItemDigits(HWND dialog, int control);

// Command 444: the dialog over the selection or the document; an OK with another rule
// stores it and tells every editor window.
void ShowCharCountDialog(EditorInstance* instance, HWND owner);
// Dialog 266 "Count characters"; lParam a TextStats whose rules the dialog changes.
INT_PTR CALLBACK CharCountDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when the command was 444 (it ran).
int RunCharCountCommand(EditorInstance* instance, uint16_t command);
