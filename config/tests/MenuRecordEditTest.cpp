#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "config/DefaultKeys.h"
#include "config/KeyTable.h"
#include "config/MenuRecordEdit.h"

namespace {

// A record written as a string of accelerator letters; '-' is a separator, and each
// letter's command is its character code, so the string read back names every item.
std::vector<uint8_t> Record(const std::string& items) {
  std::vector<uint8_t> record(MENU_RECORD_BYTES, 0);
  for (char c : items) {
    if (c == '-')
      InsertMenuCopyItem(record.data(), -1, MENU_SEPARATOR_ACCEL, MENU_SEPARATOR_COMMAND);
    else
      InsertMenuCopyItem(record.data(), -1, (uint16_t)c, (uint16_t)c);
  }
  return record;
}

std::string Items(const std::vector<uint8_t>& record) {
  std::string s;
  for (int i = 0; i < MenuCopyItemCount(record.data()); i++)
    s += MenuCopyAccel(record.data(), i) == MENU_SEPARATOR_ACCEL ? '-' : (char)MenuCopyAccel(record.data(), i);
  return s;
}

enum Op { INSERT, SEPARATOR, REMOVE, UP, DOWN };
struct Case {
  const char* before;
  Op op;
  int item;
  int answer;  // the new or moved item's index, 1/0 for a removal, -1 refused
  const char* after;
};

TEST(MenuRecordEdit, EditsTheCopyAsThePageAsks) {
  const std::string full(MENU_RECORD_ITEMS, 'K');
  const Case cases[] = {
      {"", INSERT, -1, 0, "Z"},
      {"ABC", INSERT, 1, 1, "AZBC"},
      {"ABC", INSERT, -1, 3, "ABCZ"},  // nothing selected: appended
      {"ABC", INSERT, 7, 3, "ABCZ"},
      {"ABC", SEPARATOR, 0, 0, "-ABC"},
      {full.c_str(), INSERT, 0, -1, full.c_str()},  // a full menu silently refuses
      {full.c_str(), SEPARATOR, -1, -1, full.c_str()},
      {"ABC", REMOVE, 0, 1, "BC"},
      {"ABC", REMOVE, 2, 1, "AB"},
      {"ABC", REMOVE, 3, 0, "ABC"},
      {"ABC", UP, 1, 0, "BAC"},
      {"ABC", UP, 0, -1, "ABC"},
      {"ABC", DOWN, 1, 2, "ACB"},
      {"ABC", DOWN, 2, -1, "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " op " + std::to_string(c.op) + " at " + std::to_string(c.item));
    std::vector<uint8_t> record = Record(c.before);
    int answer = 0;
    switch (c.op) {
      case INSERT: answer = InsertMenuCopyItem(record.data(), c.item, 'Z', 'Z'); break;
      case SEPARATOR:
        answer = InsertMenuCopyItem(record.data(), c.item, MENU_SEPARATOR_ACCEL, MENU_SEPARATOR_COMMAND);
        break;
      case REMOVE: answer = RemoveMenuCopyItem(record.data(), c.item); break;
      case UP: answer = MoveMenuCopyItem(record.data(), c.item, -1); break;
      case DOWN: answer = MoveMenuCopyItem(record.data(), c.item, 1); break;
    }
    EXPECT_EQ(c.answer, answer);
    EXPECT_EQ(c.after, Items(record));
    // what lies past the list must stay clear, or the menu would grow back on a later insert
    for (int i = MenuCopyItemCount(record.data()); i < MENU_RECORD_ITEMS; i++) {
      EXPECT_EQ(0, MenuCopyAccel(record.data(), i)) << "slot " << i;
      EXPECT_EQ(0, MenuCopyCommand(record.data(), i)) << "slot " << i;
    }
  }
}

TEST(MenuRecordEdit, ReplaceAndTheBuiltInMenuReadBack) {
  std::vector<uint8_t> record = Record("AB");
  EXPECT_TRUE(ReplaceMenuCopyItem(record.data(), 1, 'Q', 77));
  EXPECT_EQ(77, MenuCopyCommand(record.data(), 1));
  EXPECT_FALSE(ReplaceMenuCopyItem(record.data(), 2, 'Q', 77));  // no item there
  EXPECT_FALSE(ReplaceMenuCopyItem(record.data(), 0, 'Q', 0));   // 0 would cut the list short
  EXPECT_EQ(-1, InsertMenuCopyItem(record.data(), 0, 'Q', 0));
  EXPECT_EQ("AQ", Items(record));

  // the built-in right-click menu reads through the same accessors: its separators keep
  // the list going
  std::vector<uint8_t> builtIn(DefaultRightClickMenu(), DefaultRightClickMenu() + MENU_RECORD_BYTES);
  EXPECT_EQ("XCV-QWA-D-R-O-[F", Items(builtIn));
}

// The user-menu page writes back only its own slots: a key assigned in another window
// while the page was open stays.
TEST(MenuRecordEdit, TheMenuBlocksGoBackAndTheKeysStay) {
  std::vector<uint8_t> shared(2 * KEYSLOT_COUNT, 0x11), copy(2 * KEYSLOT_COUNT, 0x22);
  CopyUserMenuBlocks(shared.data(), copy.data());
  struct Slot {
    int slot;
    uint8_t expected;
  };
  const Slot slots[] = {
      {0, 0x22},   {49, 0x22},                        // the right-click menu
      {50, 0x11},  {145, 0x11},                       // Ins .. the Ctrl row
      {146, 0x22}, {545, 0x22}, {KEYSLOT_MENU_OPTIONS, 0x22},
      {547, 0x11}, {602, 0x11},                       // the Ctrl+Shift row
      {KEYSLOT_QUICK_WAIT, 0x22}, {610, 0x22}, {611, 0x22}, {678, 0x22},  // waits, titles
      {KEYSLOT_ROW_ALT, 0x11}, {KEYSLOT_COUNT - 1, 0x11},
  };
  for (const Slot& s : slots) {
    EXPECT_EQ(s.expected, shared[2 * s.slot]) << "slot " << s.slot;
    EXPECT_EQ(s.expected, shared[2 * s.slot + 1]) << "slot " << s.slot;
  }
  EXPECT_EQ(HM_KEY_MENU_TITLES + 8 * 17, 2u * 679) << "the titles end where the Alt row begins";
}

}  // namespace
