// The key assignment a first start receives: written into the shipped DEFAULT.KEY at build
// time (the MakeDefaultKey tool), and the built-in right-click menu that the shared block
// takes while it holds none.
#pragma once
#include <stdint.h>

#include "platform/HelperBlock.h"
#include "config/CommandNumbers.h"
#include "config/KeyNames.h"

// A key as the menus show it ("Shift+Ctrl+S") and its command.
struct DefaultKey {
  const char* key;
  CommandNumber command;
};
extern const DefaultKey kDefaultKeys[];
extern const int kDefaultKeyCount;

// The 100-byte record of the built-in right-click menu (accelerators, then commands).
const uint8_t* DefaultRightClickMenu();

// Where the key of that name keeps its command (names as KeyName gives them with the
// extended keys on and the Japanese layout); KEYLOC_NONE when no key has that name.
KeyLocation FindKeyByName(const char* name);

// Clears the key table and both extension blocks of the block and fills them with the
// default assignment, the built-in right-click menu and the "KeyEx" preset. 1, or 0 when
// an entry names no key (failedKey, when given, receives it).
int FillDefaultKeyAssignment(TarnwickSharedMem* block, const char** failedKey);
