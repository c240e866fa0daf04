#include "config/DefaultKeys.h"

#include <stdio.h>
#include <string.h>

#include "config/KeyTable.h"

// What a user of a Japanese Windows editor expects on a first start. The keys that the
// text window gives a meaning of its own while they are unassigned (Ins, Del, the arrows,
// Tab, Alt+Bksp and the others) stay unassigned here; with Ctrl the arrows move by words.
const DefaultKey kDefaultKeys[] = {
    {"Ctrl+N", CMD_NEW},
    {"Ctrl+O", CMD_OPEN},
    {"Ctrl+S", CMD_SAVE},
    {"Shift+Ctrl+S", CMD_SAVE_AS},
    {"Ctrl+P", CMD_PRINT},
    {"Ctrl+F4", CMD_CLOSE_FILE},
    {"Alt+F4", CMD_EXIT},
    {"Ctrl+Z", CMD_UNDO},
    {"Ctrl+Y", CMD_REDO},
    {"Ctrl+X", CMD_CUT},
    {"Ctrl+C", CMD_COPY},
    {"Ctrl+V", CMD_PASTE},
    {"Ctrl+A", CMD_SELECT_ALL},
    {"Ctrl+F", CMD_FIND},
    {"F3", CMD_FIND_NEXT},
    {"Shift+F3", CMD_FIND_PREVIOUS},
    {"Ctrl+R", CMD_REPLACE},
    {"Ctrl+G", CMD_GREP},
    {"Ctrl+J", CMD_JUMP_TO_LINE},
    {"Ctrl+Home", CMD_TOP_OF_FILE},
    {"Ctrl+End", CMD_BOTTOM_OF_FILE},
    {"Ctrl+Left", CMD_WORD_LEFT},
    {"Ctrl+Right", CMD_WORD_RIGHT},
    {"F1", CMD_HELP},
    // Word completion: the list, and its first nine candidates.
    {"Alt+Enter", CMD_COMPLETE},
    {"Alt+1", CMD_COMPLETE_1},
    {"Alt+2", CMD_COMPLETE_2},
    {"Alt+3", CMD_COMPLETE_3},
    {"Alt+4", CMD_COMPLETE_4},
    {"Alt+5", CMD_COMPLETE_5},
    {"Alt+6", CMD_COMPLETE_6},
    {"Alt+7", CMD_COMPLETE_7},
    {"Alt+8", CMD_COMPLETE_8},
    {"Alt+9", CMD_COMPLETE_9},
};
const int kDefaultKeyCount = sizeof kDefaultKeys / sizeof kDefaultKeys[0];

namespace {

// The right-click menu: accelerator and command; a separator is the accelerator word
// 0xFFFF with command 1, since a command of 0 would end the list.
struct MenuItem {
  uint16_t accel;
  uint16_t command;
};
constexpr uint16_t kSeparator = 0xFFFF;
const MenuItem kRightClickMenu[] = {
    {'X', CMD_CUT},        {'C', CMD_COPY},      {'V', CMD_PASTE},          {kSeparator, 1},
    {'Q', CMD_COPY_WITH_REFERENCE},               {'W', CMD_CUT_APPEND},      {'A', CMD_COPY_APPEND},
    {kSeparator, 1},       {'D', CMD_DELETE},    {kSeparator, 1},           {'R', CMD_RECONVERT},
    {kSeparator, 1},       {'O', CMD_CONVERT},   {kSeparator, 1},           {'[', CMD_RANGE_EDIT_IN},
    {'F', CMD_FOLD},
};
static_assert(sizeof kRightClickMenu / sizeof kRightClickMenu[0] <= MENU_RECORD_ITEMS, "a menu holds 25 items");

}  // namespace

const uint8_t* DefaultRightClickMenu() {
  static uint8_t record[MENU_RECORD_BYTES];
  static bool built = false;
  if (!built) {
    int n = 0;
    for (const MenuItem& item : kRightClickMenu) {
      memcpy(record + 2 * n, &item.accel, 2);
      memcpy(record + 2 * MENU_RECORD_ITEMS + 2 * n, &item.command, 2);
      n++;
    }
    built = true;
  }
  return record;
}

KeyLocation FindKeyByName(const char* nameIn) {
  // the name may be KeyName's own buffer, which every call below overwrites
  char name[96];
  snprintf(name, sizeof name, "%s", nameIn);
  int count = 0;
  const KeyWalkEntry* walk = MenuKeyWalk(&count);
  for (int i = 0; i < count; i++) {
    KeyListState state = walk[i].state;
    state.extended = 1;
    if (strcmp(KeyName(&state, walk[i].key.kind, walk[i].key.index), name) == 0)
      return KeyEntryLocation(&state, walk[i].key.kind, walk[i].key.index);
  }
  return {KEYLOC_NONE, 0};
}

int FillDefaultKeyAssignment(TarnwickSharedMem* block, const char** failedKey) {
  memset(block->keyTable, 0, sizeof block->keyTable);
  memset(block->keyEx, 0, sizeof block->keyEx);
  memset(block->keyEx2, 0, sizeof block->keyEx2);
  memcpy(block->keyTable, DefaultRightClickMenu(), MENU_RECORD_BYTES);
  const uint16_t trayDoubleClick = CMD_NEW;
  memcpy(block->keyEx, &trayDoubleClick, 2);
  // The right button in the text opens a menu only through the command its slot holds: a
  // first start that left it empty would give the right click nothing to do.
  WriteKeySlot(block, KEYSLOT_MOUSE + 1, CMD_MENU1);
  for (int i = 0; i < kDefaultKeyCount; i++) {
    KeyLocation at = FindKeyByName(kDefaultKeys[i].key);
    if (at.where == KEYLOC_NONE) {
      if (failedKey) *failedKey = kDefaultKeys[i].key;
      return 0;
    }
    WriteKeyLocation(block, at, kDefaultKeys[i].command);
  }
  return 1;
}
