#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/DefaultKeys.h"
#include "config/KeyNames.h"
#include "config/KeyTable.h"

namespace {

struct NameCase {
  int alt, modifier, extended, english, kind, index;
  const char* expected;
};

TEST(KeyNamesTest, NamesOfKeysAndMouseActions) {
  const NameCase cases[] = {
      {0, 3, 1, 0, 3, 12, "Shift+Ctrl+Home"},
      {0, 2, 0, 0, 3, 9, "Ctrl+F10"},
      {1, 1, 0, 0, 3, 23, "Alt+Shift+A"},
      {1, 3, 0, 0, 3, 9, "Alt+Shift+Ctrl+F10"},
      {1, 2, 0, 0, 3, 55, "Alt+Ctrl+>"},
      {1, 0, 0, 0, 3, 14, "Alt+Bksp"},
      {0, 2, 0, 0, 3, 22, "Ctrl+@"},
      {0, 2, 0, 1, 3, 22, "Ctrl+`"},       // English layout
      {0, 2, 0, 0, 3, 52, "Ctrl+^"},
      {0, 2, 0, 1, 3, 52, "Ctrl+'"},
      {0, 2, 0, 0, 3, 49, "Ctrl+["},
      {0, 2, 0, 0, 3, 50, "Ctrl+\\"},
      {0, 2, 0, 0, 3, 53, "Ctrl+_"},
      {0, 2, 0, 0, 3, 54, "Ctrl+<"},
      {0, 2, 0, 0, 3, 12, ""},             // Ctrl+Home needs the extended keys, no "Ctrl+" alone
      {0, 2, 0, 0, 3, 16, ""},
      {0, 2, 0, 0, 3, 17, "Ctrl+Del"},
      {0, 2, 1, 0, 3, 56, ""},             // beyond the row
      {0, 0, 0, 0, 0, 0, "F1"},
      {0, 0, 0, 0, 0, 11, "F12"},
      {0, 0, 0, 0, 0, 12, ""},
      {0, 0, 1, 0, 0, 13, "End"},
      {0, 0, 0, 0, 4, 0, ""},
      {0, 0, 1, 0, 4, 0, "Ins"},
      {0, 0, 0, 0, 1, 0, "Left double-click"},
      {0, 0, 0, 0, 1, 1, "Right button-down"},
      {0, 0, 0, 0, 1, 2, "Left triple-click"},
      {0, 0, 0, 0, 5, 0, "Resident Vessa double-click"},
      {0, 0, 0, 0, 5, 1, ""},              // reserved word
      {0, 0, 0, 0, 5, 2, "Middle button-down"},
      {0, 0, 0, 0, 5, 3, "X1 button-down"},
      {0, 0, 0, 0, 5, 4, "X2 button-down"},
      {0, 0, 0, 0, 5, 5, "Right double-click"},
      {0, 1, 0, 0, 2, 9, "Shift+F10"},
      {0, 1, 0, 0, 2, 12, ""},             // Shift+Home needs the extended keys
      {0, 1, 1, 0, 2, 12, "Shift+Home"},
      {0, 1, 0, 0, 2, 14, "Shift+Bksp"},
      {0, 1, 0, 0, 2, 17, ""},
      {0, 1, 1, 0, 2, 21, "Shift+Left"},
      {0, 0, 0, 0, 6, 2, ""},
      {0, 0, 1, 0, 6, 2, "Del"},
      {0, 0, 1, 0, 7, 20, "Wheel up"},
      {0, 1, 1, 0, 7, 0, "Shift+Tab"},
      {1, 0, 1, 0, 7, 3, "Alt+PgUp"},
      {0, 3, 1, 0, 7, 19, "Shift+Ctrl+Num/"},
      {0, 2, 1, 0, 8, 13, "Ctrl+;"},
      {0, 2, 1, 1, 8, 13, "Ctrl+="},
      {0, 2, 1, 1, 8, 12, "Ctrl+;"},
      {1, 1, 1, 0, 8, 5, "Alt+Shift+5"},
      {0, 2, 0, 0, 8, 5, ""},
      {0, 0, 1, 0, 9, 0, ""},              // no such kind
  };
  for (const NameCase& c : cases) {
    KeyListState state = {c.alt, c.modifier, c.extended, c.english};
    EXPECT_STREQ(c.expected, KeyName(&state, c.kind, c.index))
        << c.alt << c.modifier << c.extended << c.english << " " << c.kind << ":" << c.index;
  }
}

// Each list has its size; in the extended lists every entry names a key of its own
// and keeps its command in a place of its own.
TEST(KeyNamesTest, TheSixListsOfTheDialog) {
  struct ListCase {
    int alt, modifier, extended, count;
  } lists[] = {{0, 0, 0, 20}, {0, 0, 1, 52}, {0, 1, 0, 16}, {0, 1, 1, 44}, {0, 2, 0, 55},
               {0, 2, 1, 92}, {1, 0, 0, 55}, {1, 3, 1, 92}};
  for (const ListCase& l : lists) {
    int count = 0;
    const KeyListEntry* entries = KeyListForState(l.alt, l.modifier, l.extended, &count);
    ASSERT_EQ(l.count, count) << l.alt << l.modifier << l.extended;
    if (!l.extended) continue;
    KeyListState state = {l.alt, l.modifier, 1, 0};
    std::set<std::string> names;
    std::set<std::pair<int, int>> places;
    for (int i = 0; i < count; i++) {
      std::string name = KeyName(&state, entries[i].kind, entries[i].index);
      EXPECT_FALSE(name.empty()) << i;
      EXPECT_TRUE(names.insert(name).second) << name;
      KeyLocation at = KeyEntryLocation(&state, entries[i].kind, entries[i].index);
      EXPECT_NE(KEYLOC_NONE, at.where) << name;
      EXPECT_TRUE(places.insert({at.where, at.index}).second) << name;
    }
  }
  // the basic Shift list leaves out the keys that need the extended keys
  int count = 0;
  const KeyListEntry* shift = KeyListForState(0, 1, 0, &count);
  for (int i = 0; i < count; i++) EXPECT_FALSE(shift[i].kind == 2 && shift[i].index == 12) << "Shift+Home";
}

// Every key that menus look at sits in a place of its own, and a name leads back to it.
TEST(KeyNamesTest, MenuWalkCoversEveryKeyOnce) {
  int count = 0;
  const KeyWalkEntry* walk = MenuKeyWalk(&count);
  EXPECT_EQ(640, count);
  std::set<std::pair<int, int>> places;
  for (int i = 0; i < count; i++) {
    KeyListState state = walk[i].state;
    state.extended = 1;
    KeyLocation at = KeyEntryLocation(&state, walk[i].key.kind, walk[i].key.index);
    ASSERT_NE(KEYLOC_NONE, at.where) << i;
    EXPECT_TRUE(places.insert({at.where, at.index}).second) << KeyName(&state, walk[i].key.kind, walk[i].key.index);
    KeyLocation back = FindKeyByName(KeyName(&state, walk[i].key.kind, walk[i].key.index));
    EXPECT_EQ(at.index, back.index) << KeyName(&state, walk[i].key.kind, walk[i].key.index);
  }
  const struct {
    const char* name;
    int where, index;
  } named[] = {{"Ctrl+S", KEYLOC_SLOT, 90 + 41}, {"Alt+F4", KEYLOC_SLOT, 682}, {"Shift+F3", KEYLOC_SLOT, 70},
               {"Ins", KEYLOC_SLOT, 50}, {"Shift+Ctrl+End", KEYLOC_SLOT, 547 + 13},
               {"Ctrl+Tab", KEYLOC_KEYEX2, (int)HM_KEYEX2_CTRL_32}, {"Left", KEYLOC_KEYEX2, (int)HM_KEYEX2_PLAIN_64 + 12},
               {"Ctrl+S ", KEYLOC_NONE, 0}, {"Shift+A", KEYLOC_NONE, 0}};
  for (const auto& n : named) {
    KeyLocation at = FindKeyByName(n.name);
    EXPECT_EQ(n.where, at.where) << n.name;
    if (n.where != KEYLOC_NONE) {
      EXPECT_EQ(n.index, at.index) << n.name;
    }
  }
}

TEST(KeyNamesTest, QuickKeyCharacters) {
  const std::map<UINT, int> cases = {{0x01, 'A'}, {0x1A, 'Z'}, {0x1B, '['}, {0x61, 'A'}, {0x7A, 'Z'},
                                     {'Q', 'Q'},  {'7', '7'},  {0xBA, ':'}, {0xBB, ';'}, {0xBC, ','},
                                     {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'}, {0xC0, '@'}, {0xDB, '['},
                                     {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '^'}, {0xE2, 0xE2}};
  for (const auto& c : cases) EXPECT_EQ(c.second, QuickKeyChar(c.first)) << std::hex << c.first;
}

}  // namespace

// The keys the search buttons name: the first key of the walk (plain F-keys and Home/End,
// Shift slots, Ctrl row, Ctrl+Shift row) that holds each command; Alt rows never count.
TEST(KeyNamesTest, SearchButtonsNameTheFirstKeyOfEachSearchCommand) {
  struct Slot {
    int slot;
    uint16_t command;
  };
  const int ctrlF = KEYSLOT_ROW_CTRL + KEYROW_A + ('F' - 'A');
  const int ctrlShiftN = KEYSLOT_ROW_CTRL_SHIFT + KEYROW_A + ('N' - 'A');
  const int altF3 = KEYSLOT_ROW_ALT + 2;
  const struct Case {
    const char* what;
    std::vector<Slot> slots;
    const char *previous, *next, *marker;
    int extended = 0;
  } cases[] = {
      {"nothing assigned", {}, "", "", ""},
      {"F3 and Shift+F3", {{KEYSLOT_F1 + 2, CMD_FIND_NEXT}, {KEYSLOT_SHIFT_F1 + 2, CMD_FIND_PREVIOUS}}, "Shift+F3", "F3", ""},
      {"a plain key before the Ctrl row", {{ctrlF, CMD_FIND_NEXT}, {KEYSLOT_F1 + 2, CMD_FIND_NEXT}}, "", "F3", ""},
      {"the Ctrl row alone", {{ctrlF, CMD_FIND_NEXT}}, "", "Ctrl+F", ""},
      {"Home before End", {{KEYSLOT_HOME + 1, CMD_FIND_PREVIOUS}, {KEYSLOT_HOME, CMD_FIND_PREVIOUS}}, "Home", "", "", 1},
      // Without the extended keys Home has no name, and End, later in the walk, does not count.
      {"Home unnamed", {{KEYSLOT_HOME + 1, CMD_FIND_PREVIOUS}, {KEYSLOT_HOME, CMD_FIND_PREVIOUS}}, "", "", ""},
      {"the marker search on Ctrl+Shift", {{ctrlShiftN, CMD_SELECT_ALL_FOUND}}, "", "", "Shift+Ctrl+N"},
      {"an Alt key is not walked", {{altF3, CMD_FIND_NEXT}}, "", "", ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TarnwickSharedMem> block(new TarnwickSharedMem());
    for (const Slot& s : c.slots) WriteKeySlot(block.get(), s.slot, s.command);
    SearchButtonKeys keys;
    FindSearchButtonKeys(block.get(), c.extended, 0, &keys);
    EXPECT_STREQ(c.previous, keys.previous) << c.what;
    EXPECT_STREQ(c.next, keys.next) << c.what;
    EXPECT_STREQ(c.marker, keys.marker) << c.what;
  }
  // The default assignment: F3 finds the next, Shift+F3 the previous.
  std::unique_ptr<TarnwickSharedMem> block(new TarnwickSharedMem());
  ASSERT_EQ(1, FillDefaultKeyAssignment(block.get(), nullptr));
  SearchButtonKeys keys;
  FindSearchButtonKeys(block.get(), 0, 0, &keys);
  EXPECT_STREQ("F3", keys.next);
  EXPECT_STREQ("Shift+F3", keys.previous);
}

namespace {

// The entry of the state's dialog list whose name is name; kind -1 when none.
KeyListEntry EntryNamed(const KeyListState& state, const std::string& name) {
  int count = 0;
  const KeyListEntry* entries = KeyListForState(state.alt, state.modifier, state.extended, &count);
  for (int i = 0; i < count; i++)
    if (name == KeyName(&state, entries[i].kind, entries[i].index)) return entries[i];
  return KeyListEntry{-1, -1};
}

}  // namespace

// What a key does while nothing is assigned to it, and the keys the system keeps; the
// dialog shows the one as "(Default:...)" and offers only "Do not assign" for the other.
TEST(KeyNamesTest, BuiltinMeaningsAndKeysThatCannotBeAssigned) {
  struct Case {
    int alt, modifier;
    const char* name;
    uint16_t builtin;
    int unassignable;
  } cases[] = {
      {0, 0, "F4", 466, 0},
      {0, 1, "Shift+F4", 467, 0},
      {0, 1, "Shift+Del", 42, 0},
      {0, 1, "Shift+Ins", 41, 0},
      {0, 2, "Ctrl+Ins", 40, 0},
      {0, 2, "Ctrl+1", 146, 0},
      {0, 2, "Ctrl+9", 154, 0},
      {0, 2, "Ctrl+0", 155, 0},        // macro 10, not the tenth after 145
      {1, 0, "Alt+Bksp", 35, 0},
      {1, 1, "Alt+Shift+Bksp", 36, 0},
      {1, 0, "Alt+Enter", 386, 0},
      {1, 0, "Alt+Up", 370, 0},
      {1, 0, "Alt+Left", 367, 0},
      {1, 0, "Alt+[", 355, 0},
      {1, 0, "Alt+]", 356, 0},
      {1, 0, "Alt+1", 387, 0},
      {1, 0, "Alt+Num9", 395, 0},
      {1, 0, "Alt+0", 0, 0},           // Alt+0 has no built-in meaning
      {0, 0, "F5", 0, 0},
      {0, 3, "Shift+Ctrl+Q", 0, 0},
      {1, 2, "Alt+Ctrl+Del", 0, 1},
      {1, 0, "Alt+Tab", 0, 1},
      {1, 1, "Alt+Shift+Tab", 0, 1},
      {1, 0, "Alt+Esc", 0, 1},
      {0, 2, "Ctrl+Esc", 0, 1},
      {0, 3, "Shift+Ctrl+Esc", 0, 1},
      {0, 0, "Esc", 0, 0},             // Esc alone may be assigned
      {1, 2, "Alt+Ctrl+Esc", 0, 0},
      {0, 1, "Shift+Num0", 0, 1},
      {0, 3, "Shift+Ctrl+Num.", 0, 1},
      {0, 2, "Ctrl+Num0", 0, 0},
      {0, 2, "Ctrl+Del", 0, 0},        // Del is kept only with Ctrl and Alt together
  };
  for (const Case& c : cases) {
    const KeyListState state = {c.alt, c.modifier, 1, 0};
    const KeyListEntry e = EntryNamed(state, c.name);
    ASSERT_GE(e.kind, 0) << c.name << " is not in the dialog's list";
    EXPECT_EQ(c.builtin, KeyBuiltinCommand(KeyEntryLocation(&state, e.kind, e.index))) << c.name;
    EXPECT_EQ(c.unassignable, KeyIsUnassignable(&state, e.kind, e.index)) << c.name;
  }
}
