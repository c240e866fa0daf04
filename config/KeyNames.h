// Names of the assignable keys and mouse actions ("Shift+Ctrl+Home", "F10",
// "Left double-click"), the key lists of the key-assignment dialog, where each listed key
// keeps its command, and the order in which menus look keys up.
//
// A key is a KeyListEntry (kind, index) in a list state (Alt and the Shift/Ctrl modifier
// of the list, and whether extended keys are shown):
//   KIND  INDEX  STANDS FOR
//   0     0-13   plain F1-F12, Home, End (slots 51-64)
//   1     0-2    the mouse slots 65-67
//   2     0-21   the Shift slots 68-89
//   3     0-55   the position in the row of the modifier combination
//   4     0      Ins (slot 50)
//   5     0,2-5  the "KeyEx" word of that number
//   6     0-6    extended codes 64-70 without modifiers
//   7     0-21   extended codes 32-53 of the modifier combination
//   8     0-13   extended codes 64-77 of the modifier combination (Ctrl or Alt)
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HelperBlock.h"

struct KeyListEntry {
  int32_t kind;
  int32_t index;
};

// The state a key's name depends on. modifier: 0 none, 1 Shift, 2 Ctrl, 3 Shift+Ctrl.
struct KeyListState {
  int alt;
  int modifier;
  int extended;       // the extended keys are in use ("NotCUA", or the dialog's box)
  int englishLayout;  // the keyboard is not the Japanese layout: two row names differ
};

// The full name of a key, or "" (an extended-only key while extended is 0, an index
// out of range). The text lives in a static buffer that the next call overwrites.
const char* KeyName(const KeyListState* state, int kind, int index);

// The dialog's list for the state (its entries and their number).
const KeyListEntry* KeyListForState(int alt, int modifier, int extended, int* count);

// Where the command of a key lives.
enum : int {
  KEYLOC_NONE = 0,
  KEYLOC_SLOT = 1,     // index: a slot of the key table
  KEYLOC_KEYEX = 2,    // index: a word of "KeyEx"
  KEYLOC_KEYEX2 = 3,   // index: the byte offset of an extended slot in the block
};
struct KeyLocation {
  int where;
  int index;
};
KeyLocation KeyEntryLocation(const KeyListState* state, int kind, int index);
uint16_t ReadKeyLocation(const TarnwickSharedMem* block, KeyLocation at);
void WriteKeyLocation(TarnwickSharedMem* block, KeyLocation at, uint16_t command);

// The command a key has while its location holds 0: the text window's built-in meanings
// (F4, Shift+F4, Shift+Del, Shift+Ins, Ctrl+Ins, Ctrl+wheel, Ctrl+digits, the Alt keys of
// the edit commands), or 0 when it has none.
uint16_t KeyBuiltinCommand(KeyLocation at);
// 1 for the keys the system keeps for itself, which the key-assignment dialog offers only
// "Do not assign" for: Ctrl+Alt+Del, Alt(+Shift)+Tab, Alt(+Shift)+Esc, Ctrl(+Shift)+Esc,
// and Num0-Num9 and Num. with Shift or Ctrl+Shift.
int KeyIsUnassignable(const KeyListState* state, int kind, int index);

// Every key in the order menus take key names from (a later key of the same command
// wins): plain F1-F12, Home and End, Ins, the plain extended keys, the Shift slots and
// Shift extended keys, then for Ctrl, Ctrl+Shift, Alt, Alt+Shift, Ctrl+Alt and
// Ctrl+Alt+Shift the row and its extended keys. The state's extended and englishLayout
// fields are left 0 for the caller to fill.
struct KeyWalkEntry {
  KeyListState state;
  KeyListEntry key;
};
const KeyWalkEntry* MenuKeyWalk(int* count);

// The accelerator character of a key-down's virtual key (letters upper case, the OEM
// keys as the characters they carry on the Japanese layout).
int QuickKeyChar(UINT virtualKey);

// The keys the search buttons of the find, replace and list dialogs name: the first key
// holding find previous (64), find next (63) and the marker search (488), walking plain
// F1-F12, Home and End, the Shift slots, the Ctrl row and the Ctrl+Shift row (Alt rows
// and extended keys are not walked). A later key of the same command never counts, also
// when the first one has no name. Empty texts where no key holds the command.
struct SearchButtonKeys {
  char previous[64];
  char next[64];
  char marker[64];
};
// extended: the extended keys are in use ("NotCUA"), without which some keys have no name.
void FindSearchButtonKeys(const TarnwickSharedMem* block, int extended, int englishLayout, SearchButtonKeys* out);
// Puts those names behind the texts of the dialog's buttons 142, 1 and 2334 (a blank and
// the key's name; a text that ends so already stays); buttons the dialog lacks and
// commands without a named key stay as they are.
void ShowKeysOnSearchButtons(HWND dialog, const TarnwickSharedMem* block, int extended, int englishLayout);
