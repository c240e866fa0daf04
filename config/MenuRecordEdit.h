// Editing a user menu or the right-click menu in a working copy of its 100-byte record
// (layout in KeyTable.h: 25 accelerator words, then 25 commands; a zero command ends the
// list). The menu-editing page changes only its copy with these and writes the shared
// table once, on OK, so another editor never sees a half-edited menu.
#pragma once
#include <stdint.h>

// A separator's accelerator word and command: the command must not be 0, which ends the list.
constexpr uint16_t MENU_SEPARATOR_ACCEL = 0xFFFF;
constexpr uint16_t MENU_SEPARATOR_COMMAND = 1;

int MenuCopyItemCount(const uint8_t* record);
uint16_t MenuCopyAccel(const uint8_t* record, int item);
uint16_t MenuCopyCommand(const uint8_t* record, int item);
// Inserts before item `before`, or appends when `before` is -1 or past the end. Returns the
// new item's index, or -1 when the menu is full (25 items) or command is 0.
int InsertMenuCopyItem(uint8_t* record, int before, uint16_t accel, uint16_t command);
// Replaces an existing item; false when there is none at the index or command is 0.
bool ReplaceMenuCopyItem(uint8_t* record, int item, uint16_t accel, uint16_t command);
// Removes an item; the later ones move up and the last slot is cleared.
bool RemoveMenuCopyItem(uint8_t* record, int item);
// Swaps an item with its neighbour above (delta -1) or below (+1). Returns the item's new
// index, or -1 when there is no such neighbour.
int MoveMenuCopyItem(uint8_t* record, int item, int delta);

// What the user-menu page owns of a key table (both of KEYSLOT_COUNT u16 slots): the
// right-click menu, Menu1-Menu8, the option word, the quick-key waits and the titles,
// copied from one table into the other; the keys' slots between them stay as they are.
void CopyUserMenuBlocks(uint8_t* to, const uint8_t* from);
