#include "config/MenuRecordEdit.h"

#include <string.h>

#include "config/KeyTable.h"

namespace {

uint16_t Word(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
void SetWord(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
uint8_t* AccelAt(uint8_t* record, int item) { return record + 2 * item; }
uint8_t* CommandAt(uint8_t* record, int item) { return record + 2 * MENU_RECORD_ITEMS + 2 * item; }

void CopyItem(uint8_t* record, int to, int from) {
  SetWord(AccelAt(record, to), Word(AccelAt(record, from)));
  SetWord(CommandAt(record, to), Word(CommandAt(record, from)));
}

void SetItem(uint8_t* record, int item, uint16_t accel, uint16_t command) {
  SetWord(AccelAt(record, item), accel);
  SetWord(CommandAt(record, item), command);
}

}  // namespace

int MenuCopyItemCount(const uint8_t* record) {
  int n = 0;
  while (n < MENU_RECORD_ITEMS && MenuCopyCommand(record, n)) n++;
  return n;
}

uint16_t MenuCopyAccel(const uint8_t* record, int item) {
  if (item < 0 || item >= MENU_RECORD_ITEMS) return 0;
  return Word(record + 2 * item);
}

uint16_t MenuCopyCommand(const uint8_t* record, int item) {
  if (item < 0 || item >= MENU_RECORD_ITEMS) return 0;
  return Word(record + 2 * MENU_RECORD_ITEMS + 2 * item);
}

int InsertMenuCopyItem(uint8_t* record, int before, uint16_t accel, uint16_t command) {
  int count = MenuCopyItemCount(record);
  if (count >= MENU_RECORD_ITEMS || command == 0) return -1;
  if (before < 0 || before > count) before = count;
  for (int i = count; i > before; i--) CopyItem(record, i, i - 1);
  SetItem(record, before, accel, command);
  return before;
}

bool ReplaceMenuCopyItem(uint8_t* record, int item, uint16_t accel, uint16_t command) {
  if (item < 0 || item >= MenuCopyItemCount(record) || command == 0) return false;
  SetItem(record, item, accel, command);
  return true;
}

bool RemoveMenuCopyItem(uint8_t* record, int item) {
  int count = MenuCopyItemCount(record);
  if (item < 0 || item >= count) return false;
  for (int i = item; i + 1 < count; i++) CopyItem(record, i, i + 1);
  SetItem(record, count - 1, 0, 0);
  return true;
}

int MoveMenuCopyItem(uint8_t* record, int item, int delta) {
  int count = MenuCopyItemCount(record);
  int other = item + delta;
  if ((delta != -1 && delta != 1) || item < 0 || item >= count || other < 0 || other >= count) return -1;
  uint16_t accel = Word(AccelAt(record, item)), command = Word(CommandAt(record, item));
  CopyItem(record, item, other);
  SetItem(record, other, accel, command);
  return other;
}

void CopyUserMenuBlocks(uint8_t* to, const uint8_t* from) {
  struct Range {
    int first, last;  // slots
  };
  static const Range kRanges[] = {
      {0, MENU_RECORD_ITEMS * 2 - 1},                    // the right-click menu
      {146, KEYSLOT_MENU_OPTIONS},                       // Menu1-Menu8 and the option word
      {KEYSLOT_QUICK_WAIT, KEYSLOT_QUICK_WAIT + 7 + 68},  // the waits and the 8 x 17 title bytes
  };
  for (const Range& r : kRanges) memcpy(to + 2 * r.first, from + 2 * r.first, 2 * (size_t)(r.last - r.first + 1));
}
