#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <set>
#include <string>

#include "config/CommandNames.h"
#include "config/MenuDef.h"
#include "config/SettingsAccessors.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/TextUtil.h"

namespace {

class CommandNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "CommandNames"));
    block.reset(new TarnwickSharedMem());
    memset(block.get(), 0, sizeof *block);
  }
  void TearDown() override { UnbindTestBackend(); }
  void SetMenuTitle(int index, const char* title) {
    strcpy(reinterpret_cast<char*>(block->keyTable) + HM_KEY_MENU_TITLES + 17 * index, title);
  }
  std::unique_ptr<TarnwickSharedMem> block;
};

TEST_F(CommandNamesTest, TextsOfCommands) {
  strcpy(block->macros[15].title, "Tidy up");   // the macro of command 205
  strcpy(block->macros[4].title, "Fifth");      // command 150
  SetMenuTitle(0, "Tools");
  SetMenuTitle(7, "0123456789abcdef");          // 16 characters, the most a title holds
  WriteHelpFileSetting(0, "C:\\docs\\manual.chm");
  struct Case {
    int command, shortForm;
    const char* expected;
  } cases[] = {
      {5, 0, "Save file"},
      {1, 1, "New file"},
      {88, 0, ""},                       // no group holds it
      {54, 0, ""},                       // a hidden command
      {146, 0, "Macro1"},
      {205, 0, "Macro16:Tidy up"},
      {205, 1, "Tidy up"},
      {150, 0, "Macro5:Fifth"},
      {151, 1, "Macro6"},                // untitled: the number in both forms
      {283, 0, "Macro80"},
      {69, 0, "Menu1:Tools"},
      {69, 1, "Tools"},
      {70, 1, "Menu2"},
      {76, 0, "Menu8:0123456789abcdef"},
      {95, 0, "External Help:manual.chm"},
      {95, 1, "External Help"},
      {188, 0, "External Help 2"},       // no help file named for it
      {4107, 0, "Open by shell"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.expected, CommandNameText(block.get(), c.command, c.shortForm)) << c.command;
  // one shared buffer: the first text is gone after the second call
  const char* first = CommandNameText(block.get(), 5, 0);
  const char* second = CommandNameText(block.get(), 1, 0);
  EXPECT_EQ(first, second);
  EXPECT_STREQ("New file", first);
}

// Every named command has its text among the program's strings, and the groups hold
// each command once; the group menus' titles exist too.
TEST_F(CommandNamesTest, EveryNameHasItsString) {
  std::set<int> seen;
  int entries = 0;
  for (int g = 0; g < COMMAND_GROUPS; g++) {
    for (const CommandNameEntry* e = CommandNameTable[g]; e->stringId; e++) {
      entries++;
      EXPECT_TRUE(seen.insert(e->command).second) << e->command;
      EXPECT_STRNE("", LoadResText(e->stringId)) << e->command << " " << e->stringId;
    }
    EXPECT_STRNE("", LoadResText(IDS_GROUP_MENU_FIRST + g));
    EXPECT_STRNE("", LoadResText(IDS_GROUP_NAME_FIRST + g));
  }
  EXPECT_EQ(423, entries);
  int group = -1;
  EXPECT_EQ(27u, CommandNameStringId(5, &group));
  EXPECT_EQ(0, group);
  EXPECT_EQ(200u, CommandNameStringId(234, &group));
  EXPECT_EQ(8, group);
  EXPECT_EQ(0u, CommandNameStringId(88, &group));
  EXPECT_EQ(-1, group);
}

// The menu lists name only commands of the name table, and each submenu marker points
// at a list that exists.
TEST_F(CommandNamesTest, MenuListsOfAllCommands) {
  for (const CommandMenuList& list : CommandMenuTable) {
    EXPECT_STRNE("", LoadResText(list.title));
    for (const CommandNameEntry* e = list.entries; e->stringId; e++) {
      if (e->command == COMMAND_MENU_SEPARATOR) continue;
      if (e->command == COMMAND_MENU_SUBMENU) {
        EXPECT_TRUE(e->stringId >= 1 && e->stringId <= 12);
        continue;
      }
      EXPECT_EQ(e->stringId, CommandNameStringId(e->command, nullptr)) << e->command;
    }
  }
}

// Items of the menu-bar definition are commands, popups, placeholders or separators,
// and every popup item of the bar has its own definition or a run-time list.
TEST_F(CommandNamesTest, MenuBarDefinitionIsWhole) {
  int popups = 0;
  for (const MenuDefPopup* p = MenuBarDefinition; p->items; p++) {
    popups++;
    for (const MenuDefItem* item = p->items; item->id; item++) {
      if (item->id == MENU_SEPARATOR) {
        EXPECT_EQ(nullptr, item->text);
        continue;
      }
      ASSERT_NE(nullptr, item->text) << p->id << " " << item->id;
      if (IsMenuPopupId(item->id) && item->id != MENU_BAR) {
        bool built = FindPopupDefinition(item->id) || DynamicMenuList(item->id) ||
                     (item->id >= MENU_USER_MENU1 && item->id <= MENU_USER_MENU8) || item->id == MENU_FILE_HISTORY ||
                     item->id == MENU_FOLDER_HISTORY || item->id == MENU_DESKTOP_HISTORY ||
                     item->id == MENU_PROJECT_HISTORY;
        EXPECT_TRUE(built) << item->id;
      }
    }
  }
  EXPECT_EQ(18, popups);
  EXPECT_STREQ("&Save", FindDefinitionItemText(FindPopupDefinition(MENU_FILE), CMD_SAVE));
  EXPECT_STREQ("&Top of file\tCtrl+Home", FindDefinitionItemText(FindPopupDefinition(MENU_SEARCH), CMD_TOP_OF_FILE));
  EXPECT_EQ(nullptr, FindDefinitionItemText(FindPopupDefinition(MENU_FILE), CMD_UNDO));
  EXPECT_EQ(nullptr, FindPopupDefinition(MENU_FILE_HISTORY));
}

}  // namespace
