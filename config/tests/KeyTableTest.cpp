#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <set>

#include "config/DefaultKeys.h"
#include "config/KeyTable.h"

namespace {

std::unique_ptr<TarnwickSharedMem> NewBlock() {
  std::unique_ptr<TarnwickSharedMem> h(new TarnwickSharedMem);
  memset(h.get(), 0, sizeof *h);
  return h;
}

// Every slot holds 1000 + its number and every extended slot 30000 + 100 x modifiers +
// code, so an answer names the slot it came from.
constexpr uint16_t Slot(int n) { return (uint16_t)(1000 + n); }
constexpr uint16_t Ext(int modifiers, int code) { return (uint16_t)(30000 + 100 * modifiers + code); }

std::unique_ptr<TarnwickSharedMem> MarkedBlock() {
  auto h = NewBlock();
  for (int s = 0; s < KEYSLOT_COUNT; s++) WriteKeySlot(h.get(), s, Slot(s));
  for (int m = 0; m < 8; m++)
    for (int code = 32; code < 80; code++) WriteExtendedSlot(h.get(), m, code, Ext(m, code));
  return h;
}

enum : int { S = 1, C = 2, A = 4 };

struct KeyCase {
  UINT vk;
  int mods;
  int notCua;
  uint16_t expected;
  const char* what;
};

TEST(KeyTableTest, KeysFindTheirSlots) {
  const KeyCase cases[] = {
      {'Z', S | C | A, 0, Slot(895), "Ctrl+Alt+Shift+Z: row 847 + 48"},
      {'S', C, 0, Slot(131), "Ctrl+S"},
      {VK_F4, A, 0, Slot(682), "Alt+F4: the Alt row"},
      {VK_HOME, C | S, 0, Slot(559), "Ctrl+Shift+Home needs no extended keys"},
      {VK_BACK, A, 0, Slot(693), "Alt+Bksp"},
      {0xBE, C, 0, Slot(145), "Ctrl+period"},
      {VK_NONCONVERT, C, 0, Slot(145), "VK_NONCONVERT shares the period's slot"},
      {0x40, C, 0, Slot(112), "the virtual key 0x40 shares 0xC0's position"},
      {0xC0, C, 0, Slot(112), "0xC0"},
      {0xE2, A | S, 0, Slot(735 + 53), "0xE2 in the Alt+Shift row"},
      {VK_INSERT, 0, 0, Slot(50), "Ins"},
      {VK_INSERT, S, 0, Slot(84), "Shift+Ins"},
      {VK_F1, 0, 0, Slot(51), "F1"},
      {VK_F12, S, 0, Slot(79), "Shift+F12"},
      {VK_END, 0, 0, Slot(64), "End"},
      {VK_LEFT, S, 0, Slot(89), "Shift+Left"},
      {'A', S, 1, 0, "Shift+A is typed text"},
      {'A', 0, 1, 0, "A is typed text"},
      {'0', S, 1, 0, "Shift+0 is typed text"},
      {VK_F13, 0, 1, 0, "a key without a slot"},
      {VK_TAB, C, 0, 0, "Ctrl+Tab while NotCUA is 0"},
      {VK_TAB, C, 1, Ext(2, 32), "Ctrl+Tab with NotCUA 1"},
      {'5', C, 0, 0, "Ctrl+5 while NotCUA is 0"},
      {'5', C, 1, Ext(2, 69), "Ctrl+5 with NotCUA 1"},
      {VK_DELETE, 0, 0, 0, "Del while NotCUA is 0"},
      {VK_DELETE, 0, 1, Ext(0, 66), "Del with NotCUA 1"},
      {VK_BACK, 0, 1, Ext(0, 64), "Bksp"},
      {VK_RIGHT, 0, 1, Ext(0, 69), "Right"},
      {VK_NUMPAD5, 0, 1, Ext(0, 42), "Num5"},
      {VK_DIVIDE, S, 1, Ext(1, 51), "Shift+Num/"},
      {VK_PRIOR, S, 1, Ext(1, 35), "Shift+PgUp"},
      {VK_BACK, S, 1, Slot(82), "Shift+Bksp has a slot"},
      {'0', A | S, 1, Ext(5, 64), "Alt+Shift+0"},
      {0xBB, C | A, 1, Ext(6, 77), "Ctrl+Alt+0xBB"},
      {VK_SPACE, C | A | S, 1, Ext(7, 34), "Ctrl+Alt+Shift+Space"},
      {VK_ESCAPE, A, 1, Ext(4, 33), "Alt+Esc"},
  };
  auto h = MarkedBlock();
  for (const KeyCase& c : cases)
    EXPECT_EQ(c.expected, KeyTableCommand(h.get(), c.notCua, c.vk, c.mods & S, c.mods & C, c.mods & A)) << c.what;
}

TEST(KeyTableTest, UnassignedF4HasItsBuiltInCommand) {
  auto h = MarkedBlock();
  WriteKeySlot(h.get(), KEYSLOT_F4, 0);
  WriteKeySlot(h.get(), KEYSLOT_SHIFT_F4, 0);
  EXPECT_EQ(KEY_BUILTIN_F4, KeyTableCommand(h.get(), 0, VK_F4, 0, 0, 0));
  EXPECT_EQ(KEY_BUILTIN_SHIFT_F4, KeyTableCommand(h.get(), 0, VK_F4, 1, 0, 0));
  // only F4 has one: an empty F5 stays empty, Ctrl+F4 lives in the row
  WriteKeySlot(h.get(), KEYSLOT_F1 + 4, 0);
  EXPECT_EQ(0, KeyTableCommand(h.get(), 0, VK_F5, 0, 0, 0));
  WriteKeySlot(h.get(), KEYSLOT_ROW_CTRL + 3, 0);
  EXPECT_EQ(0, KeyTableCommand(h.get(), 0, VK_F4, 0, 1, 0));
  WriteKeySlot(h.get(), KEYSLOT_F4, 77);
  EXPECT_EQ(77, KeyTableCommand(h.get(), 0, VK_F4, 0, 0, 0));
}

// The fifteen blocks are packed at odd offsets and fill bytes 8-743 of KeyEx2 exactly.
TEST(KeyTableTest, ExtendedBlocksFillKeyEx2) {
  const uint32_t first = offsetof(TarnwickSharedMem, keyEx2) + 8;
  const uint32_t end = offsetof(TarnwickSharedMem, keyEx2) + 744;
  std::set<uint32_t> bytes;
  for (int m = 0; m < 8; m++) {
    for (int code = 0; code < 90; code++) {
      uint32_t at = ExtendedSlotOffset(m, code);
      bool expected = (code >= 32 && code < 64) || (code >= 64 && code < 80 && m != KEYMOD_SHIFT);
      ASSERT_EQ(expected, at != 0) << m << " " << code;
      if (!at) continue;
      EXPECT_TRUE(bytes.insert(at).second) << m << " " << code;
      EXPECT_TRUE(bytes.insert(at + 1).second) << m << " " << code;
    }
  }
  EXPECT_EQ(end - first, bytes.size());
  EXPECT_EQ(first, *bytes.begin());
  EXPECT_EQ(end - 1, *bytes.rbegin());
  // unaligned words: writing one leaves its neighbours
  auto h = NewBlock();
  WriteExtendedSlot(h.get(), KEYMOD_CTRL, 33, 0xABCD);
  EXPECT_EQ(0xABCD, ReadExtendedSlot(h.get(), KEYMOD_CTRL, 33));
  EXPECT_EQ(0, ReadExtendedSlot(h.get(), KEYMOD_CTRL, 32));
  EXPECT_EQ(0, ReadExtendedSlot(h.get(), KEYMOD_CTRL, 34));
  EXPECT_EQ(HM_KEYEX2_CTRL_32 + 2, ExtendedSlotOffset(KEYMOD_CTRL, 33));
}

TEST(KeyTableTest, MenuRecordsOfTheTable) {
  auto h = NewBlock();
  // Menu2: three items; the fourth command 0 ends it although a fifth follows
  const uint32_t at = MenuRecordOffset(1);
  uint16_t accels[5] = {'a', 0xFFFF, 'c', 0, 'e'}, commands[5] = {5, 1, 4, 0, 9};
  memcpy(h->keyTable + at, accels, sizeof accels);
  memcpy(h->keyTable + at + 50, commands, sizeof commands);
  EXPECT_EQ(3, MenuRecordItemCount(h.get(), 1));
  EXPECT_EQ(0xFFFF, MenuRecordAccel(h.get(), 1, 1));
  EXPECT_EQ(4, MenuRecordCommand(h.get(), 1, 2));
  EXPECT_EQ(0, MenuRecordCommand(h.get(), 1, 25));
  EXPECT_EQ(0, MenuRecordItemCount(h.get(), 0));
  EXPECT_EQ(HM_KEY_MENU8_CODES, MenuRecordOffset(7));
  // slot 610 is Menu8's wait, right before the titles
  WriteKeySlot(h.get(), KEYSLOT_QUICK_WAIT + 7, 255);
  EXPECT_EQ(255, MenuQuickWait(h.get(), 7));
  EXPECT_EQ(HM_KEY_MENU8_ESC_MARKER, 2u * (KEYSLOT_QUICK_WAIT + 7));
}

// The default assignment works as it is written, without the extended keys.
TEST(KeyTableTest, DefaultAssignmentGivesTheExpectedKeys) {
  const KeyCase cases[] = {
      {'N', C, 0, 1, "Ctrl+N new"},          {'O', C, 0, 4, "Ctrl+O open"},
      {'S', C, 0, 5, "Ctrl+S save"},         {'P', C, 0, 125, "Ctrl+P print"},
      {'Z', C, 0, 35, "Ctrl+Z undo"},        {'Y', C, 0, 36, "Ctrl+Y redo"},
      {'X', C, 0, 42, "Ctrl+X cut"},         {'C', C, 0, 40, "Ctrl+C copy"},
      {'V', C, 0, 41, "Ctrl+V paste"},       {'A', C, 0, 39, "Ctrl+A select all"},
      {'F', C, 0, 62, "Ctrl+F find"},        {VK_F3, 0, 0, 63, "F3 next"},
      {VK_F3, S, 0, 64, "Shift+F3 previous"}, {'R', C, 0, 65, "Ctrl+R replace"},
      {'G', C, 0, 59, "Ctrl+G grep"},        {'J', C, 0, 34, "Ctrl+J jump"},
      {VK_HOME, C, 0, 23, "Ctrl+Home top"},  {VK_END, C, 0, 24, "Ctrl+End bottom"},
      {VK_F1, 0, 0, 179, "F1 help"},         {VK_F4, C, 0, 132, "Ctrl+F4 close file"},
      {VK_F4, A, 0, 10, "Alt+F4 exit"},      {'S', C | S, 0, 3, "Ctrl+Shift+S save as"},
      {VK_LEFT, C, 0, 19, "Ctrl+Left word left"}, {VK_RIGHT, C, 0, 18, "Ctrl+Right word right"},
      {VK_F4, 0, 0, KEY_BUILTIN_F4, "F4 keeps its built-in command"},
      {VK_DELETE, 0, 1, 0, "Del stays with the text window"},
  };
  auto h = NewBlock();
  const char* failed = nullptr;
  ASSERT_EQ(1, FillDefaultKeyAssignment(h.get(), &failed)) << failed;
  for (const KeyCase& c : cases)
    EXPECT_EQ(c.expected, KeyTableCommand(h.get(), c.notCua, c.vk, c.mods & S, c.mods & C, c.mods & A)) << c.what;
  EXPECT_EQ(0, memcmp(h->keyTable, DefaultRightClickMenu(), MENU_RECORD_BYTES));
  EXPECT_EQ(42, MenuRecordCommand(h.get(), RIGHT_CLICK_MENU, 0));
  EXPECT_EQ(16, MenuRecordItemCount(h.get(), RIGHT_CLICK_MENU));
  EXPECT_EQ(1, ReadKeyExWord(h.get(), 0)) << "the tray icon's double-click preset";
}

}  // namespace
