// The menu bar built from the definition and the shared menu-bar record, the user menus
// inside it, and the key names its items show.
#include <gtest/gtest.h>

#include <string.h>

#include "config/CommandNumbers.h"
#include "config/MenuDef.h"
#include "window/MenuBar.h"
#include "window/MenuHelpers.h"
#include "window/MenuKeys.h"
#include "window/tests/MenuTestSupport.h"

namespace {

// The record sits in the fixture's shared view, so edits made through this pointer are what a
// later BuildMenuBar call on the same fixture reads.
MENUBAR_RECORD* Record(MenuTestInstance& t) { return &t.view()->menuBar; }

// Sets the shown flag of an item in the record's entry of a popup.
void Show(MenuTestInstance& t, int popup, int id, int shown) {
  // The lookups return const pointers into the record itself. Casting the const away lets the flag
  // be changed in place, as byte 2 of the item.
  uint8_t* item = const_cast<uint8_t*>(FindMenuBarItem(FindMenuBarEntry(Record(t), popup), id));
  // A failed ASSERT leaves this helper but not the test that called it, so the popup and the id
  // are printed to show which call went wrong.
  ASSERT_NE(item, nullptr) << popup << "/" << id;
  item[2] = (uint8_t)shown;
}

// Removes the record's entry of a popup.
void DropEntry(MenuTestInstance& t, int popup) {
  MENUBAR_RECORD* r = Record(t);
  for (int i = 0; i < r->popupCount; ++i)
    if (r->popups[i].popupId == popup) {
      // The entries behind the removed one move up by one place. The ranges overlap, hence
      // memmove: with 7 entries and i = 2, four entries move, and for the last entry zero bytes
      // do. The count may drop only afterwards, because the size is computed from the old one.
      memmove(&r->popups[i], &r->popups[i + 1], (r->popupCount - i - 1) * sizeof r->popups[0]);
      r->popupCount--;
      return;
    }
}

// Removes an item from the record's entry of a popup.
void DropItem(MenuTestInstance& t, int popup, int id) {
  MENUBAR_POPUP* entry = const_cast<MENUBAR_POPUP*>(FindMenuBarEntry(Record(t), popup));
  uint8_t* item = const_cast<uint8_t*>(FindMenuBarItem(entry, id));
  ASSERT_NE(item, nullptr);
  const int count = entry->itemCount;
  // Items are four bytes wide and packed, so the gap has to be closed. With 5 items and the one at
  // index 1 removed, 20 - 8 = 12 bytes move, which is three items. Removing the last one moves
  // nothing.
  memmove(item, item + 4, entry->items + 4 * count - (item + 4));
  entry->itemCount = count - 1;
}

// Compares the whole text, ampersand included, and looks at this one level without descending.
// Null means either that no item has the title or that the first one that has it opens no submenu.
HMENU PopupTitled(HMENU menu, const std::string& title) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (MenuText(menu, i) == title) return GetSubMenu(menu, i);
  return nullptr;
}

// Destroys the menu when the test leaves its scope, also after a failed ASSERT. DestroyMenu takes
// attached submenus along, so just the top handle belongs in here. Do not copy it, or the same
// handle would be destroyed twice.
struct OwnedMenu {
  HMENU menu;
  ~OwnedMenu() {
    if (menu) DestroyMenu(menu);
  }
};

TEST(MenuBar, VariantsChooseTheTopLevelPopups) {
  struct Case {
    int variant;
    std::vector<std::string> bar;
  };
  const Case cases[] = {
      {0, {"&File", "&Edit", "&View", "&Search", "&Window", "&Macro", "&Other"}},
      {1, {"&File", "&Edit", "&View", "&Insert", "&Search", "&Bookmark", "&Window", "&Macro", "&Other", "&Help"}},
      {2, {"&File", "&Edit", "&Convert", "&View", "O&utline", "&Insert", "&Search", "&Bookmark", "&Tool", "&Window",
           "&Macro", "&Other", "&Help"}},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    ResetMenuBarRecord(Record(t), c.variant);
    // The last argument 1 asks for the lazy bar, whose popups are attached but left unfilled.
    // Tests that read items straight after building pass 0.
    OwnedMenu bar{BuildMenuBar(t.get(), Record(t), 1)};
    ASSERT_NE(bar.menu, nullptr);
    EXPECT_EQ(c.bar, TopTexts(bar.menu)) << "variant " << c.variant;
    // GetMenuItemCount gives -1 for a null handle, so comparing with 0 also proves that every
    // top-level item really opens a popup.
    for (int i = 0; i < GetMenuItemCount(bar.menu); ++i)
      EXPECT_EQ(0, GetMenuItemCount(GetSubMenu(bar.menu, i))) << "a lazy bar's popups are empty";
  }
}

TEST(MenuBar, RecordDecidesWhatShowsAndTheDefinitionFillsTheGaps) {
  MenuTestInstance t;
  ResetMenuBarRecord(Record(t), 0);
  Show(t, MENU_FILE, CMD_SAVE, 0);
  Show(t, MENU_FILE, CMD_CLOSE_FILE, 1);
  // Open is hidden before its item is removed. If the build still used the old item, Open would
  // stay out, so its presence below can come just from the definition.
  Show(t, MENU_FILE, CMD_OPEN, 0);
  DropItem(t, MENU_FILE, CMD_OPEN);  // the definition's default shows it
  DropEntry(t, MENU_VIEW);
  OwnedMenu bar{BuildMenuBar(t.get(), Record(t), 0)};
  ASSERT_NE(bar.menu, nullptr);
  EXPECT_EQ(PopupTitled(bar.menu, "&View"), nullptr) << "a top-level popup without an entry adds nothing";
  HMENU fileMenu = PopupTitled(bar.menu, "&File");
  ASSERT_NE(fileMenu, nullptr);
  EXPECT_EQ("(missing)", TextOfCommand(fileMenu, CMD_SAVE));
  EXPECT_EQ("&Close file", TextOfCommand(fileMenu, CMD_CLOSE_FILE));
  EXPECT_EQ("&Open...", TextOfCommand(fileMenu, CMD_OPEN)) << "an unlisted item takes the variant-0 default";
  // The slots hold positions in the built bar, counted from 0: File is 0 and Edit is 1. View lost
  // its entry and was not built, which is recorded as -1.
  EXPECT_EQ(0, t.instance->menus.slots[MENUSLOT_FILE_MENU]);
  EXPECT_EQ(1, t.instance->menus.slots[MENUSLOT_EDIT_MENU]);
  EXPECT_EQ(-1, t.instance->menus.slots[MENUSLOT_VIEW_MENU]);
}

TEST(MenuBar, SeparatorsNeverDoubleNorEndAPopup) {
  MenuTestInstance t;
  for (int variant = 0; variant < 3; ++variant) {
    ResetMenuBarRecord(Record(t), variant);
    OwnedMenu bar{BuildMenuBar(t.get(), Record(t), 0)};
    ASSERT_NE(bar.menu, nullptr);
    // The menus still to be visited wait on this explicit stack, which starts with the bar.
    // Submenus go on it as they are met and come off last first, so nested popups are checked like
    // the top ones.
    HMENU stack[64];
    int depth = 0;
    stack[depth++] = bar.menu;
    while (depth) {
      HMENU menu = stack[--depth];
      const int n = GetMenuItemCount(menu);
      for (int i = 0; i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
          // A submenu that finds the stack full is not visited, so a definition with far more
          // popups needs a larger array to stay covered.
          if (depth < 64) stack[depth++] = sub;
          continue;
        }
        if (!IsSeparatorAt(menu, i)) continue;
        EXPECT_GT(i, 0) << "a popup begins with a separator (variant " << variant << ")";
        EXPECT_LT(i, n - 1) << "a popup ends with a separator (variant " << variant << ")";
        // Testing i > 0 first keeps position -1 from being asked for when a separator stands at
        // the top, a case the check above reports.
        EXPECT_FALSE(i > 0 && IsSeparatorAt(menu, i - 1)) << "two separators (variant " << variant << ")";
      }
    }
    // A slot is a position or -1 for a piece that was not built, so nothing below -1 may appear.
    // The two slots skipped here are exempt from that bound.
    for (int s = 0; s < MENUSLOT_COUNT; ++s) {
      if (s == MENUSLOT_UNUSED_14 || s == MENUSLOT_BOOKMARK_LIST) continue;
      EXPECT_GE(t.instance->menus.slots[s], -1);
    }
  }
}

TEST(MenuBar, HelpItemsCarryTheirNumbers) {
  MenuTestInstance t;
  ResetMenuBarRecord(Record(t), 0);
  // The popup is built on its own, without a bar. The bar of variant 0 has no Tool popup at its
  // top level, so these items could not be reached through BuildMenuBar's result there.
  OwnedMenu tool{BuildMenuFromDefinition(t.get(), Record(t), MENU_TOOL, nullptr, 0, nullptr)};
  ASSERT_NE(tool.menu, nullptr);
  // rfind with position 0 can match at the start alone, so a result of 0 means "begins with".
  // Whatever follows the prefix, such as a key name after a tab, does not matter.
  EXPECT_EQ(0u, TextOfCommand(tool.menu, CMD_HELP1).rfind("External Help(&1)", 0)) << TextOfCommand(tool.menu, CMD_HELP1);
  EXPECT_EQ(0u, TextOfCommand(tool.menu, CMD_HELP3).rfind("External Help 3(&3)", 0));
  EXPECT_EQ("(missing)", TextOfCommand(tool.menu, CMD_HELP4)) << "not shown in variant 0";
}

TEST(MenuBar, ReachingTheMenuEditor) {
  MenuTestInstance t;
  ResetMenuBarRecord(Record(t), 0);
  EXPECT_EQ(1, MenuBarReachesMenuEditor(t.get(), Record(t)));
  // This flag is the one thing that changes between the two calls, so the answer turns from 1 to 0
  // because the item is hidden.
  Show(t, MENU_OTHER, CMD_EDIT_USER_MENU, 0);
  EXPECT_EQ(0, MenuBarReachesMenuEditor(t.get(), Record(t)));
}

TEST(MenuBar, TheNetworkItemsNeedTheAddIn) {
  struct Case {
    int probed, available;
    bool web;
  };
  // The submenu needs both flags: a probe that found nothing (1, 0) leaves it out just as no probe
  // (0, 0) does.
  const Case cases[] = {{0, 0, false}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    MenuTestInstance t;
    ResetMenuBarRecord(Record(t), 0);
    SetMirroredMenuItems(Record(t), 0);
    // Both flags have to be in the view before the bar is built, since the build decides there
    // whether the submenu goes in.
    t.view()->netAddinProbed = (uint8_t)c.probed;
    t.view()->netAddinAvailable = (uint8_t)c.available;
    OwnedMenu bar{BuildMenuBar(t.get(), Record(t), 0)};
    ASSERT_NE(bar.menu, nullptr);
    HMENU file = PopupTitled(bar.menu, "&File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(c.web, PopupTitled(file, "&Web") != nullptr) << c.probed << c.available;
    // The slot must agree with the menu: a position of 0 or more when the submenu was built, and a
    // negative one when it was not.
    EXPECT_EQ(c.web, t.instance->menus.slots[MENUSLOT_WEB_SUBMENU] >= 0);
  }
}

TEST(MenuBar, MirroredItemsFollowTheEnvironment) {
  MenuTestInstance t;
  ResetMenuBarRecord(Record(t), 0);
  // Web is hidden first, so the 1 expected below must have been written by SetMirroredMenuItems
  // and cannot be left over from the reset.
  Show(t, MENU_FILE, MENU_WEB, 0);
  SetMirroredMenuItems(Record(t), 1);
  EXPECT_EQ(1, IsMenuBarItemShown(Record(t), MENU_FILE, MENU_WEB));
  EXPECT_EQ(1, IsMenuBarItemShown(Record(t), MENU_EDIT, CMD_CLIPBOARD_HISTORY));
  SetMirroredMenuItems(Record(t), 0);
  EXPECT_EQ(0, IsMenuBarItemShown(Record(t), MENU_EDIT, CMD_CLIPBOARD_HISTORY));
}

TEST(MenuBar, MergeKeepsTheSourceChoicesInTheDefinitionsLayout) {
  MenuTestInstance t;
  MENUBAR_RECORD source;
  ResetMenuBarRecord(&source, 2);
  source.customised = 1;
  MENUBAR_POPUP* file = const_cast<MENUBAR_POPUP*>(FindMenuBarEntry(&source, MENU_FILE));
  // Lowering the count leaves the later items' bytes in place but no longer part of the entry. The
  // merge has to go by the count and treat those items as absent.
  file->itemCount = 3;  // the source lacks the rest of the File menu
  MergeMenuBarRecord(Record(t), &source);
  EXPECT_EQ(1, Record(t)->customised);
  EXPECT_EQ(1, IsMenuBarItemShown(Record(t), MENU_FILE, CMD_OPEN_PART)) << "from the source (variant 2)";
  EXPECT_EQ(0, IsMenuBarItemShown(Record(t), MENU_FILE, CMD_SAVE_ALL)) << "lacking: the variant-0 default";
  EXPECT_EQ(1, IsMenuBarItemShown(Record(t), MENU_HELP, CMD_HELP1)) << "another popup from the source";
}

TEST(UserMenus, NestedMenusOpenOncePerPath) {
  MenuTestInstance t;
  // Record 0 is Menu1 and record 1 is Menu2, and each lists the other, so following them without a
  // limit would never end.
  t.SetMenuRecord(0, {{'2', CMD_MENU1 + 1}, {'S', CMD_SAVE}});
  t.SetMenuRecord(1, {{'1', CMD_MENU1}, {'U', CMD_UNDO}});
  // The zeroed marks say that no menu is open yet. They are handed down while the popups are
  // built, so Menu1, already open on this path, is dropped from Menu2 and Undo alone remains
  // there.
  uint8_t opened[8] = {};
  OwnedMenu menu1{BuildUserMenuPopup(t.get(), CMD_MENU1, opened, 1)};
  ASSERT_NE(menu1.menu, nullptr);
  ASSERT_EQ(2, GetMenuItemCount(menu1.menu));
  HMENU menu2 = GetSubMenu(menu1.menu, 0);
  ASSERT_NE(menu2, nullptr) << "Menu2 inside Menu1";
  EXPECT_EQ("Menu2(&2)", MenuText(menu1.menu, 0));
  EXPECT_EQ(MenuText(menu1.menu, 1), "Save file(&S)");
  ASSERT_EQ(1, GetMenuItemCount(menu2)) << "no Menu1 inside that Menu2";
  EXPECT_EQ(CMD_UNDO, (int)GetMenuItemID(menu2, 0));
}

TEST(UserMenus, TheirPlacesInTheBar) {
  MenuTestInstance t;
  ResetMenuBarRecord(Record(t), 2);
  t.SetMenuRecord(0, {{'A', CMD_SAVE}});
  t.SetMenuRecord(2, {});  // Menu3 is empty
  // The pair with 0xFF becomes a separator, so this record gives three menu items: Undo, the line
  // and Copy.
  t.SetMenuRecord(3, {{'B', CMD_UNDO}, {0xFF, 1}, {'C', CMD_COPY}});
  // The titles of the user menus stand 17 bytes apart, so the one for index 3 starts at 1222 + 51
  // = 1273. The six bytes copied include the terminating zero.
  memcpy(t.helper()->keyTable + 1222 + 17 * 3, "Tools", 6);
  // Despite the variable's name this is the Tool popup, which holds the user menus.
  OwnedMenu macro{BuildMenuFromDefinition(t.get(), Record(t), MENU_TOOL, nullptr, 0, nullptr)};
  ASSERT_NE(macro.menu, nullptr);
  std::vector<std::string> titles;
  for (int i = 0; i < GetMenuItemCount(macro.menu); ++i)
    if (GetSubMenu(macro.menu, i)) titles.push_back(MenuText(macro.menu, i));
  // Record 0 was given no title and shows a numbered default instead, while record 3 shows the
  // text written above.
  EXPECT_EQ(titles, (std::vector<std::string>{"User Menu 1", "Tools"})) << "empty user menus are left out";
  HMENU tools = PopupTitled(macro.menu, "Tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(3, GetMenuItemCount(tools));
  EXPECT_TRUE(IsSeparatorAt(tools, 1));
  EXPECT_EQ(0, IsMenuCommandAvailable(t.get(), CMD_MENU1 + 2));
  EXPECT_EQ(1, IsMenuCommandAvailable(t.get(), CMD_MENU1 + 3));
}

TEST(UserMenus, ConvertOpensItsOwnPopup) {
  MenuTestInstance t;
  uint8_t opened[8] = {};
  // Convert goes through the same call as the user menus, though no record was set for it. The
  // result is a popup whose single item is the Convert command itself.
  OwnedMenu convert{BuildUserMenuPopup(t.get(), CMD_CONVERT, opened, 1)};
  ASSERT_NE(convert.menu, nullptr);
  ASSERT_EQ(1, GetMenuItemCount(convert.menu));
  EXPECT_EQ(CMD_CONVERT, (int)GetMenuItemID(convert.menu, 0));
}

TEST(MenuCommands, Availability) {
  MenuTestInstance t;
  // A path is what makes a macro slot count as registered. Slot 3 gets one and slot 4 stays empty,
  // which is why their commands differ in the table below.
  strcpy(t.helper()->macros[3].path, "C:\\m.mac");
  struct Case {
    int command, available;
  };
  const Case cases[] = {{0, 0}, {14, 0}, {17, 0}, {232, 0}, {CMD_SAVE, 1}, {MacroCommandNumber(3), 1},
                        {MacroCommandNumber(4), 0}, {CMD_MENU1, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.available, IsMenuCommandAvailable(t.get(), c.command)) << c.command;
}

// --- key names -------------------------------------------------------------------------------

struct KeyMenu {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  KeyMenu(const std::vector<std::pair<int, const char*>>& items) {
    for (auto& item : items) AppendMenuText(popup, MF_STRING, item.first, item.second);
    // Once attached, the popup belongs to the bar, so the destructor destroys the bar alone.
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"P");
  }
  ~KeyMenu() { DestroyMenu(bar); }
  std::string Text(int command) { return TextOfCommand(bar, command); }
};

TEST(KeyNamesInMenus, TheLastKeyOfACommandIsShown) {
  MenuTestInstance t;
  WriteKeySlot(t.helper(), KEYSLOT_F1 + 4, CMD_SAVE);                             // F5
  // A letter's slot is its row's start plus KEYROW_A plus its distance from 'A', which is 18 for
  // S. Save now has two keys, and this slot lies behind the one for F5.
  WriteKeySlot(t.helper(), KEYSLOT_ROW_CTRL + KEYROW_A + ('S' - 'A'), CMD_SAVE);  // Ctrl+S
  WriteKeySlot(t.helper(), KEYSLOT_F1 + 2, CMD_FIND_NEXT);                        // F3
  WriteKeySlot(t.helper(), KEYSLOT_ROW_ALT + 0, 1030);                            // Alt+F1 to a history item
  KeyMenu m({{CMD_SAVE, "&Save"}, {CMD_FIND_NEXT, "&Next\told"}, {CMD_UNDO, "&Undo"}, {1030, "&7 file"}});
  AddKeyNamesToMenu(t.get(), m.bar);
  EXPECT_EQ("&Save\tCtrl+S", m.Text(CMD_SAVE)) << "rows come after the plain keys";
  EXPECT_EQ("&Next\tF3", m.Text(CMD_FIND_NEXT)) << "the key name replaces what followed the tab";
  EXPECT_EQ("&Undo", m.Text(CMD_UNDO));
  EXPECT_EQ("&7 file", m.Text(1030)) << "history items keep their texts";
  char text[128];
  EXPECT_EQ(1, CommandKeyText(t.get(), CMD_SAVE, text, sizeof text));
  EXPECT_STREQ("Ctrl+S", text);
  // A command without a key is reported by the return value 0, so callers must look at that before
  // they use the buffer.
  EXPECT_EQ(0, CommandKeyText(t.get(), CMD_UNDO, text, sizeof text));
}

TEST(KeyNamesInMenus, BuiltInTextsGoWhenTheirKeyIsAssignedElsewhere) {
  struct Case {
    int notCua;
    int modifiers, code;  // an extended slot, or -1
    int slot;             // a table slot, or -1
    std::vector<int> cut, kept;
    const char* what;
  };
  // The same code names different keys under different modifiers: 66 is Alt+2 with KEYMOD_ALT but
  // Del with KEYMOD_NONE. In the first row, assigning Alt+2 to New cuts "b\tAlt+2" to "b", while
  // Alt+1 and Alt+3 keep their texts.
  const Case cases[] = {
      {0, KEYMOD_ALT, 66, -1, {388}, {387, 389}, "Alt+2 elsewhere: only 388 loses its text"},
      {0, KEYMOD_ALT, 67, -1, {389}, {387, 388}, "Alt+3 likewise"},
      {0, -1, 0, KEYSLOT_ROW_ALT + KEYROW_BKSP, {35}, {40}, "Alt+Bksp"},
      {0, -1, 0, KEYSLOT_F4, {466}, {467}, "F4"},
      {0, -1, 0, KEYSLOT_ROW_CTRL + KEYROW_INS, {}, {40}, "Ctrl+Ins counts only with NotCUA"},
      {1, -1, 0, KEYSLOT_ROW_CTRL + KEYROW_INS, {40}, {35}, "Ctrl+Ins with NotCUA"},
      {0, KEYMOD_NONE, 66, -1, {}, {45}, "Del counts only with NotCUA"},
      {1, KEYMOD_NONE, 66, -1, {45}, {}, "Del with NotCUA"},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.env().NotCUA = (uint8_t)c.notCua;
    // The key goes to New, which is not in the menu below. No item can gain a key name from it, so
    // a changed text can just mean that a built-in one was taken away.
    if (c.slot >= 0) WriteKeySlot(t.helper(), c.slot, CMD_NEW);
    else WriteExtendedSlot(t.helper(), c.modifiers, c.code, CMD_NEW);
    KeyMenu m({{387, "a\tAlt+1"}, {388, "b\tAlt+2"}, {389, "c\tAlt+3"}, {35, "d\tAlt+Bksp"}, {466, "e\tF4"},
               {467, "f\tShift+F4"}, {40, "g\tCtrl+Ins"}, {45, "h\tDel"}});
    AddKeyNamesToMenu(t.get(), m.bar);
    for (int command : c.cut) EXPECT_EQ(std::string::npos, m.Text(command).find('\t')) << c.what << ": " << command;
    for (int command : c.kept) EXPECT_NE(std::string::npos, m.Text(command).find('\t')) << c.what << ": " << command;
  }
}

TEST(KeyNamesInMenus, TheCommandGroupsMenuListsAvailableCommandsWithKeys) {
  MenuTestInstance t;
  WriteKeySlot(t.helper(), KEYSLOT_ROW_CTRL + KEYROW_A + ('S' - 'A'), CMD_SAVE);
  OwnedMenu menu{BuildCommandGroupsMenu(t.get())};
  ASSERT_NE(menu.menu, nullptr);
  EXPECT_EQ(10, GetMenuItemCount(menu.menu));
  EXPECT_EQ("&Files", MenuText(menu.menu, 0));
  EXPECT_EQ("Save file\tCtrl+S", TextOfCommand(menu.menu, CMD_SAVE));
  EXPECT_EQ("(missing)", TextOfCommand(menu.menu, CMD_MENU1)) << "an empty user menu is not available";
  // GetMenuState gives -1 for an item that is not there, and -1 has the MF_GRAYED bit set. Without
  // the test below, a missing item would pass as a grey one.
  const UINT state = GetMenuState(menu.menu, 4100, MF_BYCOMMAND);
  if (state != (UINT)-1) {
    EXPECT_TRUE(state & MF_GRAYED) << "network commands are grey without the add-in";
  }
}

}  // namespace
