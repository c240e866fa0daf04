// Loading the menu bar onto a frame, the states a popup shows when it opens, and the
// dynamic pieces: registered macros, the bookmark list, the system menu, the icon cache.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/HistoryList.h"
#include "platform/SharedMem.h"
#include "config/CommandNumbers.h"
#include "config/MenuDef.h"
#include "shell/EditCommandStates.h"
#include "window/MenuBar.h"
#include "window/MenuHelpers.h"
#include "window/MenuParts.h"
#include "window/HistoryMenus.h"
#include "webpage/WebPage.h"
#include "window/WindowLayout.h"
#include "window/WindowServices.h"
#include "window/tests/MenuTestSupport.h"

namespace {

// A command the menu does not hold yields -1, which has every bit set, so this and Grey both
// answer true for it. Put a command into the menu before asking about it.
bool Checked(HMENU menu, int command) { return (GetMenuState(menu, (UINT)command, MF_BYCOMMAND) & MF_CHECKED) != 0; }
bool Grey(HMENU menu, int command) { return (GetMenuState(menu, (UINT)command, MF_BYCOMMAND) & MF_GRAYED) != 0; }

// Every item starts enabled, unchecked and with the text "x", so any other state or text seen
// later was set by the call under test. The caller destroys the menu, or attaches it to a bar that
// it destroys.
HMENU MenuOf(const std::vector<int>& commands) {
  HMENU menu = CreatePopupMenu();
  for (int c : commands) AppendMenuText(menu, MF_STRING, (UINT_PTR)c, "x");
  return menu;
}

TEST(LoadMainMenu, TheBuiltInBarFillsItsPopupsWhenTheyOpen) {
  MenuTestInstance t;
  SetMenu(t.frame, CreateMenu());  // the frame has its class menu
  t.view()->menuBar.customised = 0;
  ASSERT_EQ(1, LoadMainMenu(t.get(), 0));
  HMENU bar = GetMenu(t.frame);
  // The frame and the instance must name the same bar, since later code finds popups through
  // either of them.
  ASSERT_EQ(bar, t.instance->hMenu);
  EXPECT_EQ(TopTexts(bar), (std::vector<std::string>{"&File", "&Edit", "&View", "&Search", "&Window", "&Macro", "&Other"}));
  EXPECT_EQ(0, t.view()->menuBar.customised);
  EXPECT_EQ(1, IsMenuBarItemShown(&t.view()->menuBar, MENU_FILE, CMD_SAVE)) << "the record is reset to variant 0";
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(0, GetMenuItemCount(file)) << "emptied, filled when it opens";
  // The result tells whether anything was filled: 1 for the empty popup and 0 on the second call,
  // when it already has items. Without that distinction every opening would add the items again.
  EXPECT_EQ(1, FillOpeningPopup(t.get(), bar, file));
  EXPECT_EQ("&Save", TextOfCommand(file, CMD_SAVE));
  EXPECT_EQ(0, FillOpeningPopup(t.get(), bar, file)) << "a filled popup stays as it is";
  // The position of the inline file list is known just after the fill, because the lazy popup had
  // no items to count before it.
  EXPECT_GE(t.instance->menus.slots[MENUSLOT_INLINE_FILES], 0);
}

TEST(LoadMainMenu, ACustomisedRecordBuildsTheUsersBar) {
  MenuTestInstance t;
  SetMenu(t.frame, CreateMenu());
  // With the customised mark set, the record is used as it stands and not reset to variant 0. That
  // gives the 13 top-level popups of variant 2 instead of the 7 of the built-in bar.
  ResetMenuBarRecord(&t.view()->menuBar, 2);
  t.view()->menuBar.customised = 1;
  // The option must be on before the load, which copies it into the record as the shown state of
  // the clipboard history item.
  t.env().ClipHistOn = 1;
  ASSERT_EQ(1, LoadMainMenu(t.get(), 0));
  HMENU bar = GetMenu(t.frame);
  EXPECT_EQ(13, GetMenuItemCount(bar));
  EXPECT_EQ(1, t.view()->menuBar.customised);
  EXPECT_EQ(1, IsMenuBarItemShown(&t.view()->menuBar, MENU_EDIT, CMD_CLIPBOARD_HISTORY));
}

TEST(LoadMainMenu, AChangedKeyAssignmentRebuildsTheBarWithItsKeys) {
  MenuTestInstance t;
  SetMenu(t.frame, CreateMenu());
  t.view()->menuBar.customised = 0;
  ASSERT_EQ(1, LoadMainMenu(t.get(), 0));
  HMENU before = GetMenu(t.frame);
  // The popup is filled and read once before the key changes, so "&Save" without a key is known to
  // be the starting text.
  FillOpeningPopup(t.get(), before, GetSubMenu(before, 0));
  ASSERT_EQ("&Save", TextOfCommand(GetSubMenu(before, 0), CMD_SAVE));
  // Another window assigned F2 to Save and told every editor.
  WriteKeySlot(t.helper(), KEYSLOT_F1 + 1, CMD_SAVE);
  ReloadKeyAssignment(t.get());
  // The reload replaces the bar, so handles taken earlier must not be used from here on. The new
  // File popup is empty again and has to be filled before its texts can be read.
  HMENU bar = GetMenu(t.frame);
  EXPECT_EQ(bar, t.instance->hMenu);
  HMENU file = GetSubMenu(bar, 0);
  FillOpeningPopup(t.get(), bar, file);
  EXPECT_EQ("&Save\tF2", TextOfCommand(file, CMD_SAVE));
}

// The placeholders of a customised bar: the popup that holds them gets Menu1's items and
// the registered macros in their places when it opens.
TEST(LoadMainMenu, PlaceholdersTakeTheirItemsWhenThePopupOpens) {
  MenuTestInstance t;
  SetMenu(t.frame, CreateMenu());
  MENUBAR_RECORD* record = &t.view()->menuBar;
  ResetMenuBarRecord(record, 2);
  record->customised = 1;
  uint8_t* place = const_cast<uint8_t*>(FindMenuBarItem(FindMenuBarEntry(record, MENU_TOOL), MENU_PLACE_USER_MENU1));
  ASSERT_NE(place, nullptr);
  // A placeholder is an ordinary four-byte item with its shown flag in byte 2. Switching it on
  // makes the Tool popup take in Menu1's items at that place.
  place[2] = 1;
  t.SetMenuRecord(0, {{'S', CMD_SAVE}, {0xFF, 1}, {'U', CMD_UNDO}});
  // Both strings are needed: the path registers the macro and the title is its text. They are
  // written before the load, like the record and the user menu.
  snprintf(t.helper()->macros[0].path, 260, "C:\\m0.mac");
  snprintf(t.helper()->macros[0].title, 31, "First");
  ASSERT_EQ(1, LoadMainMenu(t.get(), 0));
  HMENU bar = GetMenu(t.frame);
  HMENU tool = nullptr, macro = nullptr;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    if (MenuText(bar, i) == "&Tool") tool = GetSubMenu(bar, i);
    if (MenuText(bar, i) == "&Macro") macro = GetSubMenu(bar, i);
  }
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(macro, nullptr);
  ASSERT_EQ(0, GetMenuItemCount(tool)) << "built empty, filled when it opens";
  EXPECT_EQ(1, FillOpeningPopup(t.get(), GetMenu(t.frame), tool));
  // The handles are read again after the fill instead of being carried over it, so the checks look
  // at the popup that now hangs in the frame's bar.
  tool = nullptr;
  bar = GetMenu(t.frame);
  for (int i = 0; i < GetMenuItemCount(bar); ++i)
    if (MenuText(bar, i) == "&Tool") tool = GetSubMenu(bar, i);
  ASSERT_NE(tool, nullptr);
  ASSERT_GE(GetMenuItemCount(tool), 3);
  EXPECT_EQ(CMD_SAVE, (int)GetMenuItemID(tool, 0)) << "Menu1's items stand where the placeholder is";
  // Anything from the tab on is a key name and is cut off. Without a tab, find gives npos and
  // substr keeps the whole text.
  EXPECT_EQ("Save file(&S)", MenuText(tool, 0).substr(0, MenuText(tool, 0).find('\t')));
  EXPECT_TRUE(IsSeparatorAt(tool, 1));
  EXPECT_EQ(CMD_UNDO, (int)GetMenuItemID(tool, 2));

  for (int i = 0; i < GetMenuItemCount(bar); ++i)
    if (MenuText(bar, i) == "&Macro") macro = GetSubMenu(bar, i);
  FillOpeningPopup(t.get(), bar, macro);
  const int slot = t.instance->menus.slots[MENUSLOT_MACRO_LIST];
  ASSERT_GE(slot, 0);
  bool listed = false;
  // Other items may stand between the list's position and the macro, so the scan runs from the
  // slot to the end, and the |= keeps a hit once found.
  for (int i = slot; i < GetMenuItemCount(macro); ++i) listed |= (int)GetMenuItemID(macro, i) == MacroCommandNumber(0);
  EXPECT_TRUE(listed) << "the registered macro follows the list's place";
}

TEST(PopupStates, EncodingAndReturnMarks) {
  struct Case {
    uint8_t encodeByte;
    int marked, returnMark;
    const char* what;
  };
  // The low six bits of the byte are the encoding and the top two the line ending: 0x40 is LF,
  // 0x80 CR and 0xC0 CR+LF. So 0xC0 | 8 = 0xC8 marks the command 8 past CMD_RELOAD_AUTO together
  // with CR+LF. Kinds 27 and 28 have commands of their own, and kind 26 shows no line ending
  // although its top bits are set.
  const Case cases[] = {
      {0x40 | 1, CMD_RELOAD_AUTO + 1, CMD_RETURN_LF, "Shift-JIS with LF"},
      {0xC0 | 8, CMD_RELOAD_AUTO + 8, CMD_RETURN_CRLF, "kind 8 with CR+LF"},
      {0x80 | 27, CMD_ENC_UTF32, CMD_RETURN_CR, "kind 27 is UTF-32"},
      {0xC0 | 28, CMD_ENC_UTF32BE, CMD_RETURN_CRLF, "kind 28 is UTF-32 big-endian"},
      {0xC0 | 26, CMD_RELOAD_AUTO + 26, 0, "binary: no return mark"},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.instance->edit.encodeByte = c.encodeByte;
    t.instance->edit.docPath[0] = 'x';
    HMENU menu = MenuOf({CMD_RELOAD_AUTO, 307, 308, 309, 310, 311, 312, 313, 314, 332, CMD_RETURN_CRLF, CMD_RETURN_CR,
                         CMD_RETURN_LF, CMD_BOM, CMD_ENC_UTF32, CMD_ENC_UTF32BE});
    InitMenuPopupStates(t.get(), menu, 0);
    for (int id : {307, 308, 309, 310, 311, 312, 313, 314, (int)CMD_ENC_UTF32, (int)CMD_ENC_UTF32BE})
      EXPECT_EQ(id == c.marked, Checked(menu, id)) << c.what << ": " << id;
    // For binary, returnMark is 0, which equals none of these commands, so all three must be
    // unchecked.
    for (int id : {CMD_RETURN_CRLF, CMD_RETURN_CR, CMD_RETURN_LF})
      EXPECT_EQ(id == c.returnMark, Checked(menu, id)) << c.what << ": " << id;
    EXPECT_EQ((c.encodeByte & 0x3F) == 26, Checked(menu, CMD_BINARY_MODE)) << c.what;
    DestroyMenu(menu);
  }
}

TEST(PopupStates, TabWidthAndColumnMarks) {
  struct Case {
    int tabMode, tabWidth;
    int marked;
  };
  // Widths 2, 4 and 8 have items of their own, and other widths such as 3 and 16 share 425. In tab
  // mode 1 the width no longer decides: width 4 marks 427 there, not 423.
  const Case cases[] = {{0, 2, 422}, {0, 4, 423}, {0, 8, 424}, {0, 3, 425}, {0, 16, 425}, {1, 4, 427}};
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.instance->config.live.fields.config.TabMode = (uint8_t)c.tabMode;
    t.instance->config.live.fields.config.TabWidth = c.tabWidth;
    HMENU menu = MenuOf({422, 423, 424, 425, 426, 427, 428, 429, 417});
    InitMenuPopupStates(t.get(), menu, 0);
    // Going over the whole range proves that exactly one item is marked, and that the old mark
    // does not stay beside the new one.
    for (int id = 422; id <= 429; ++id) EXPECT_EQ(id == c.marked, Checked(menu, id)) << c.tabWidth << ": " << id;
    EXPECT_EQ(c.tabMode == 0, Grey(menu, 417)) << "refreshing tab stops needs a tab mode";
    DestroyMenu(menu);
  }
  // The setting's values do not follow the order of the items: 1 marks the first, 0 the second and
  // 2 the third.
  const int columns[3][2] = {{1, CMD_COLUMN_WINDOW_WIDTH}, {0, CMD_COLUMN_WINDOW_WIDTH + 1}, {2, CMD_COLUMN_WINDOW_WIDTH + 2}};
  for (auto& c : columns) {
    MenuTestInstance t;
    t.instance->config.live.fields.config.AutoAdjustOrikaeshi = (uint8_t)c[0];
    HMENU menu = MenuOf({CMD_COLUMN_WINDOW_WIDTH, CMD_COLUMN_WINDOW_WIDTH + 1, CMD_COLUMN_WINDOW_WIDTH + 2});
    InitMenuPopupStates(t.get(), menu, 0);
    for (int id = CMD_COLUMN_WINDOW_WIDTH; id <= CMD_COLUMN_WINDOW_WIDTH + 2; ++id) EXPECT_EQ(id == c[1], Checked(menu, id));
    DestroyMenu(menu);
  }
}

// lineOption: copy and cut take the caret's line without a selection; refCopy: "UseRefCopy"
// lets the selection decide Copy with reference, which otherwise keeps its state (grey here).
TEST(PopupStates, EditCommandsFollowTheSelectionAndReadOnly) {
  struct Case {
    int selection, readOnly, lineOption, refCopy;
    bool copy, cut, convert, marker, reference;
  };
  // Selection 2 differs from 1 in the colour marker alone, which stays grey. A read-only document
  // with selection 1 still allows Copy and the marker but not Cut or the conversions. The line
  // option enables Copy and Cut without a selection, yet Delete and the conversions still need
  // one.
  const Case cases[] = {
      {0, 0, 0, 0, false, false, false, false, false},
      {1, 0, 0, 0, true, true, true, true, false},
      {2, 0, 0, 0, true, true, true, false, false},
      {1, 1, 0, 0, true, false, false, true, false},
      {0, 0, 1, 0, true, true, false, false, false},
      {0, 1, 1, 0, true, false, false, false, false},
      {1, 0, 0, 1, true, true, true, true, true},
      {0, 0, 0, 1, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.instance->edit.selection = (uint8_t)c.selection;
    t.instance->edit.readOnly = (uint8_t)c.readOnly;
    t.instance->config.live.fields.env.ExEnv2[kCopyLineOptionByte] = (uint8_t)c.lineOption;
    t.instance->config.live.fields.env.UseRefCopy = (uint8_t)c.refCopy;
    HMENU menu = MenuOf({CMD_COPY, CMD_CUT, CMD_DELETE, 108, 137, CMD_COLOR_MARKER, CMD_READ_ONLY});
    // This item starts grey, unlike the others. With UseRefCopy off it must still be grey even
    // with a selection, which shows that the call left it alone.
    AppendMenuText(menu, MF_STRING | MF_GRAYED, CMD_COPY_WITH_REFERENCE, "x");
    InitMenuPopupStates(t.get(), menu, 0);
    const std::string what = std::to_string(c.selection) + std::to_string(c.readOnly) + std::to_string(c.lineOption) +
                             std::to_string(c.refCopy);
    EXPECT_EQ(!c.copy, Grey(menu, CMD_COPY)) << what;
    EXPECT_EQ(!c.cut, Grey(menu, CMD_CUT)) << what;
    EXPECT_EQ(!c.convert, Grey(menu, 108)) << what;
    // Delete is checked against the conversion column: it changes text, so it needs both a
    // selection and a writable document, and the line option does not help it.
    EXPECT_EQ(!c.convert, Grey(menu, CMD_DELETE)) << what;
    EXPECT_EQ(!c.marker, Grey(menu, CMD_COLOR_MARKER)) << what;
    EXPECT_EQ(!c.reference, Grey(menu, CMD_COPY_WITH_REFERENCE)) << what;
    EXPECT_EQ(c.readOnly != 0, Checked(menu, CMD_READ_ONLY));
    DestroyMenu(menu);
  }
}

TEST(RegisteredMacros, TheFirstTenAndTheNamedGroups) {
  MenuTestInstance t;
  // Registers a macro by giving its slot a path and a title. The slot number matters later, as it
  // decides the command, the digit and the group.
  auto reg = [&](int m, const char* title) {
    snprintf(t.helper()->macros[m].path, 260, "C:\\m%d.mac", m);
    snprintf(t.helper()->macros[m].title, 31, "%s", title);
  };
  reg(0, "First");
  reg(9, "Tenth");
  // Slot 23 is past the first ten, so it can be reached through its group alone: 20 to 29 belong
  // to the name at index 1.
  reg(23, "Grouped");
  // Group names stand 31 bytes apart. The 12 bytes are the 11 letters and the terminating zero.
  memcpy(t.helper()->macroGroups + 31 * 0, "Empty group", 12);  // macros 10-19: none registered
  memcpy(t.helper()->macroGroups + 31 * 1, "Tools", 6);         // macros 20-29
  HMENU menu = MenuOf({1, 2});
  // Position 1 lies between the two "x" items, so the expected list shows that the macros go in at
  // the slot and push the rest down.
  t.instance->menus.slots[MENUSLOT_MACRO_LIST] = 1;
  InsertRegisteredMacroItems(t.get(), menu);
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) texts.push_back(IsSeparatorAt(menu, i) ? "-" : MenuText(menu, i));
  // The block is closed off by a separator on both sides. Empty slots are skipped without
  // renumbering: slot 9 stands second but keeps its digit 0 and Ctrl+0. The named group without a
  // macro adds no submenu.
  EXPECT_EQ(texts, (std::vector<std::string>{"x", "-", "First(&1)\tCtrl+1", "Tenth(&0)\tCtrl+0", "Tools", "-", "x"}));
  EXPECT_EQ(MacroCommandNumber(0), (int)GetMenuItemID(menu, 2));
  HMENU tools = GetSubMenu(menu, 4);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(MacroCommandNumber(23), (int)GetMenuItemID(tools, 0));
  DestroyMenu(menu);
}

// A bookmark record: the name, then the child count and the kind; with a path the whole
// item record (expanded byte, reserved bytes, flags, the path, no stored text).
void AddBookmark(HistoryRef list, const wchar_t* name, int children, int kind, const wchar_t* path = nullptr) {
  // The buffer starts as zeros, so the fields not written below are zero in the record. A name and
  // a path must fit together into 1200 bytes, which leaves room for 584 characters in all.
  uint8_t rec[1200] = {};
  const int n = (int)wcslen(name);
  const int m = path ? (int)wcslen(path) : 0;
  // The short form for "one" is 6 bytes of header, 6 of name, 2 of terminator, then 2 for the
  // child count and 1 for the kind, together 17. The long form counts 8 zero bytes after the path
  // and its terminator.
  const int len = path ? 2 * (n + m + 16) : 6 + 2 * n + 2 + 3;
  // The numbers are stored low byte first, two bytes each.
  rec[0] = (uint8_t)len, rec[1] = (uint8_t)(len >> 8);
  rec[4] = (uint8_t)n, rec[5] = (uint8_t)(n >> 8);
  memcpy(rec + 6, name, 2 * n + 2);
  rec[8 + 2 * n] = (uint8_t)children;
  rec[9 + 2 * n] = (uint8_t)(children >> 8);
  rec[10 + 2 * n] = (uint8_t)kind;
  if (path) {
    // The path's length in characters comes first and its text two bytes later. Both offsets move
    // with the name's length, so they need the 2 * n.
    rec[20 + 2 * n] = (uint8_t)m, rec[21 + 2 * n] = (uint8_t)(m >> 8);
    memcpy(rec + 22 + 2 * n, path, 2 * m + 2);
  }
  // No length is passed along, so the one in the record's first two bytes has to be right.
  HistoryAppend(list, rec);
}

TEST(Bookmarks, FoldersBecomePopupsHoldingTheirChildren) {
  MenuTestInstance t;
  HistoryRef list = ShareBookmarkList(t.view());
  HistoryInit(list);
  // The child count claims the records that follow: the next two go into the folder, and "after"
  // is back at the top level.
  AddBookmark(list, L"Folder", 2, 1);
  AddBookmark(list, L"one", 0, 0);
  AddBookmark(list, L"", 0, 2);
  AddBookmark(list, L"after", 0, 0);
  HMENU menu = MenuOf({CMD_BOOKMARK_POPUP});
  // The list is to start right behind the single item. Filling puts a separator there first, so
  // the slot moves on to 2, where the first bookmark stands.
  t.instance->menus.slots[MENUSLOT_BOOKMARK_LIST] = 1;
  EXPECT_EQ(1, FillBookmarkMenu(t.get(), menu));
  EXPECT_EQ(2, t.instance->menus.slots[MENUSLOT_BOOKMARK_LIST]);
  ASSERT_EQ(4, GetMenuItemCount(menu));  // x, separator, Folder, after
  HMENU folder = GetSubMenu(menu, 2);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(2, GetMenuItemCount(folder));
  // Commands are numbered by the record's place in the list, and folders and the nameless record
  // count too: "one" is record 1, and "after" is record 3 although it is the second bookmark item
  // at its level.
  EXPECT_EQ(CMD_BOOKMARK_FIRST + 1, (int)GetMenuItemID(folder, 0));
  EXPECT_EQ(CMD_BOOKMARK_FIRST + 3, (int)GetMenuItemID(menu, 3));
  DestroyMenu(menu);
}

// A folder list's submenu holds "(none)" until it opens; then the files its wildcards
// match, in pattern order, numbered from 3840, and the names are kept for opening them.
TEST(Bookmarks, AFolderListsSubmenuListsItsFilesWhenItOpens) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"twbookmarks\\";
  // The result is not looked at, since a directory left by an earlier run serves as well.
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"sub.c").c_str(), nullptr);  // a folder is never listed
  for (const wchar_t* file : {L"b.c", L"a.h", L"c.txt", L"d.cpp"}) {
    // CREATE_ALWAYS empties a file that is already there. The handle is closed at once, as an open
    // one would block the deletion at the end.
    HANDLE h = CreateFileW((folder + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
  }
  MenuTestInstance t;
  HistoryRef list = ShareBookmarkList(t.view());
  HistoryInit(list);
  AddBookmark(list, L"first", 0, 0);
  // The semicolon separates two patterns. They match b.c and a.h but not c.txt, and the directory
  // sub.c fits the first one by name alone.
  AddBookmark(list, L"Sources", 0, 3, (folder + L"*.c;*.h").c_str());
  AddBookmark(list, L"Nothing", 0, 3, (folder + L"*.none").c_str());
  HMENU menu = MenuOf({CMD_BOOKMARK_POPUP});
  t.instance->menus.slots[MENUSLOT_BOOKMARK_LIST] = 1;
  FillBookmarkMenu(t.get(), menu);
  // Positions 0 to 2 are the starting item, the separator and "first", so the two folder lists
  // stand at 3 and 4.
  HMENU sources = GetSubMenu(menu, 3), nothing = GetSubMenu(menu, 4);
  ASSERT_NE(sources, nullptr);
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ("(none)", MenuText(sources, 0));
  EXPECT_TRUE(Grey(sources, CMD_BOOKMARK_FOLDER_FIRST));

  // Opening the submenu is what reads the directory; until then it holds the grey placeholder
  // checked above.
  InitMenuPopupStates(t.get(), sources, 0);
  ASSERT_EQ(2, GetMenuItemCount(sources)) << "d.cpp is not a .c file";
  // The first pattern's file comes before the second's, although "a.h" would sort ahead of "b.c".
  EXPECT_EQ("b.c", MenuText(sources, 0));
  EXPECT_EQ("a.h", MenuText(sources, 1));
  EXPECT_EQ(CMD_BOOKMARK_FOLDER_FIRST + 1, (int)GetMenuItemID(sources, 1));
  // The number is the bookmark's index in the list, where Sources is the second record. It ties
  // the kept names to the folder they came from.
  EXPECT_EQ(1, t.instance->menus.openBookmarkFolder);
  ASSERT_NE(nullptr, t.instance->menus.bookmarkFolderNames);
  // The names lie one after another, each with its terminating zero, so two of them take 4 + 4 = 8
  // bytes. The explicit lengths matter: a plain string would stop at the first zero and compare
  // "b.c" alone.
  EXPECT_EQ(std::string("b.c\0a.h\0", 8),
            std::string(t.instance->menus.bookmarkFolderNames, t.instance->menus.bookmarkFolderNamesBytes));
  InitMenuPopupStates(t.get(), sources, 0);
  EXPECT_EQ(2, GetMenuItemCount(sources)) << "opened again it lists the same files once";

  InitMenuPopupStates(t.get(), nothing, 0);
  ASSERT_EQ(1, GetMenuItemCount(nothing));
  EXPECT_EQ("(none)", MenuText(nothing, 0));
  // Opening a list without matches also drops the names of the one opened before. Otherwise a
  // command number could still lead to a file of Sources.
  EXPECT_EQ(-1, t.instance->menus.openBookmarkFolder);
  EXPECT_EQ(nullptr, t.instance->menus.bookmarkFolderNames);
  InitMenuPopupStates(t.get(), nothing, 0);
  EXPECT_EQ("(none)", MenuText(nothing, 0)) << "the item keeps its list index";
  DestroyMenu(menu);
  // RemoveDirectoryW works on an empty directory alone, so the files and the subdirectory have to
  // go before the folder itself.
  for (const wchar_t* file : {L"b.c", L"a.h", L"c.txt", L"d.cpp"}) DeleteFileW((folder + file).c_str());
  RemoveDirectoryW((folder + L"sub.c").c_str());
  RemoveDirectoryW(folder.c_str());
}

// The Web submenu and the View menu's switch follow what the document is and how it is shown.
TEST(PopupStates, WebItemsFollowTheDocument) {
  struct Case {
    int docKind;
    const char* path;
    int shownAsPage;
    bool page;
  };
  // Kinds 4 and 1 count as a page whatever the path says. Kind 0 goes by the file's extension
  // without regard to case, so "index.HTML" is a page. "C:\\a.htm\\notes.txt" is not, because
  // there the .htm belongs to a directory.
  const Case cases[] = {
      {4, "http://example.org/", 0, true}, {4, "http://example.org/", 1, true}, {0, "C:\\a\\index.HTML", 0, true},
      {0, "C:\\a.htm\\notes.txt", 0, false}, {1, "", 0, true}, {0, "C:\\a\\b.txt", 0, false},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.instance->edit.docKind = (uint8_t)c.docKind;
    snprintf(t.instance->edit.docPath, sizeof t.instance->edit.docPath, "%s", c.path);
    t.instance->fileDialog.urlMode = (uint8_t)(c.shownAsPage ? 2 : 1);
    HMENU web = MenuOf({CMD_WEB_BACK, CMD_WEB_NEXT, CMD_WEB_SOURCE, CMD_WEB_BROWSE_MODE, CMD_WEB_SWITCH_SOURCE});
    // The submenu is recognised by this handle, so it has to be set before the states are asked
    // for.
    t.instance->menus.webSubmenu = web;
    InitMenuPopupStates(t.get(), web, 0);
    const std::string what = std::to_string(c.docKind) + " " + c.path + " " + std::to_string(c.shownAsPage);
    // No page history exists in this fixture yet, so there is nothing to go back or forward to,
    // even for a web address.
    EXPECT_TRUE(Grey(web, CMD_WEB_BACK)) << what;
    EXPECT_TRUE(Grey(web, CMD_WEB_NEXT)) << what;
    for (int id : {CMD_WEB_SOURCE, CMD_WEB_BROWSE_MODE, CMD_WEB_SWITCH_SOURCE}) EXPECT_EQ(!c.page, Grey(web, id)) << what;
    EXPECT_EQ(c.shownAsPage != 0, Checked(web, CMD_WEB_BROWSE_MODE)) << what;
    EXPECT_EQ(c.shownAsPage == 0, Checked(web, CMD_WEB_SOURCE)) << what;
    // The item was created with the text "x", so its proper text is written when the popup opens.
    EXPECT_EQ("&Source", TextOfCommand(web, CMD_WEB_SOURCE));
    // The handle is cleared before the menu is destroyed, so the instance never keeps a dead one.
    t.instance->menus.webSubmenu = nullptr;
    DestroyMenu(web);
    HMENU view = MenuOf({CMD_LINE_NUMBERS, CMD_WEB_SWITCH_SOURCE});
    // The View popup is recognised by its position: slot 0 must match where it stands in the bar
    // stored in hMenu.
    t.instance->menus.slots[MENUSLOT_VIEW_MENU] = 0;
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    t.instance->hMenu = bar;
    InitMenuPopupStates(t.get(), view, 0);
    EXPECT_EQ(!c.page, Grey(view, CMD_WEB_SWITCH_SOURCE)) << what;
    EXPECT_EQ(c.shownAsPage != 0, Checked(view, CMD_WEB_SWITCH_SOURCE)) << what;
    t.instance->hMenu = nullptr;
    DestroyMenu(bar);
  }
  // Back and next follow the window's page history; a page browsed under the add-in's
  // option keeps the status bar (its switch is grey outside tab mode).
  MenuTestInstance t;
  t.instance->edit.docKind = 4;
  t.instance->web.view = 1;
  t.env().UseTwnetex = 1;
  PageHistory* history = WindowPageHistory(t.get());
  ASSERT_NE(history, nullptr);
  PushPage(history, "http://example.org/a");
  // After the second page the window stands at the end of its history: one page lies behind it and
  // none ahead, so Back is enabled and Next is grey.
  PushPage(history, "http://example.org/b");
  HMENU web = MenuOf({CMD_WEB_BACK, CMD_WEB_NEXT});
  t.instance->menus.webSubmenu = web;
  InitMenuPopupStates(t.get(), web, 0);
  EXPECT_FALSE(Grey(web, CMD_WEB_BACK));
  EXPECT_TRUE(Grey(web, CMD_WEB_NEXT));
  t.instance->menus.webSubmenu = nullptr;
  DestroyMenu(web);
  HMENU view = MenuOf({CMD_STATUS_BAR});
  t.instance->menus.slots[MENUSLOT_VIEW_MENU] = 0;
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  t.instance->hMenu = bar;
  InitMenuPopupStates(t.get(), view, 0);
  EXPECT_TRUE(Grey(view, CMD_STATUS_BAR));
  // Only the option changes between the two calls, so the grey state comes from it and is taken
  // back on the next opening.
  t.env().UseTwnetex = 0;
  InitMenuPopupStates(t.get(), view, 0);
  EXPECT_FALSE(Grey(view, CMD_STATUS_BAR));
  t.instance->hMenu = nullptr;
  DestroyMenu(bar);
  FreeWindowPageHistory(t.get());
}

// While a search dialog runs its own loop, the items it does not allow are grey.
TEST(PopupStates, ASearchDialogsLoopGreysWhatItHolds) {
  MenuTestInstance t;
  HMENU edit = MenuOf({CMD_CUT, CMD_SELECT_WORD, CMD_SELECT_ALL, CMD_DELETE_LINE, CMD_CURSOR_DOWN});
  // A run without the dialog comes first. Delete line is enabled here, so its grey state below can
  // be put down to the flag.
  InitMenuPopupStates(t.get(), edit, 0);
  EXPECT_FALSE(Grey(edit, CMD_DELETE_LINE));
  // Stands for the search dialog's own loop. The same menu is used again, as the states are worked
  // out anew at each opening.
  t.instance->client.modalSearch = 1;
  InitMenuPopupStates(t.get(), edit, 0);
  EXPECT_TRUE(Grey(edit, CMD_CUT));
  EXPECT_TRUE(Grey(edit, CMD_DELETE_LINE));
  EXPECT_FALSE(Grey(edit, CMD_SELECT_WORD));
  EXPECT_FALSE(Grey(edit, CMD_SELECT_ALL));
  EXPECT_FALSE(Grey(edit, CMD_CURSOR_DOWN)) << "caret moves are allowed";
  DestroyMenu(edit);
}

TEST(PopupStates, TabStopsSearchStartTagJumpAndOutline) {
  struct Case {
    int tabMode, ruler, lines;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{1, 1, 1}}) {
    MenuTestInstance t;
    t.instance->config.live.fields.config.TabMode = (uint8_t)c.tabMode;
    t.instance->config.live.fields.config.more.TabRuler = (uint8_t)c.ruler;
    t.instance->geometry.tabStopLines = (uint8_t)c.lines;
    HMENU menu = MenuOf({CMD_RULER_10_UNITS, CMD_RULER_8_UNITS, CMD_SHOW_TAB_STOP});
    InitMenuPopupStates(t.get(), menu, 0);
    // In tab mode 1 the ruler and tab stop items are grey whatever the settings say, so their
    // check marks are looked at in the other mode only.
    const bool tsv = c.tabMode == 1;
    for (int id : {CMD_RULER_10_UNITS, CMD_RULER_8_UNITS, CMD_SHOW_TAB_STOP}) EXPECT_EQ(tsv, Grey(menu, id)) << c.tabMode;
    if (!tsv) {
      EXPECT_EQ(c.ruler == 0, Checked(menu, CMD_RULER_10_UNITS));
      EXPECT_EQ(c.ruler == 1, Checked(menu, CMD_RULER_8_UNITS));
      EXPECT_EQ(c.lines != 0, Checked(menu, CMD_SHOW_TAB_STOP));
    }
    DestroyMenu(menu);
  }
  MenuTestInstance t;
  HMENU menu = MenuOf({CMD_RETURN_TO_SEARCH_START, CMD_BACK_TAG_JUMP, CMD_OUTLINE_PANE, CMD_SWITCH_PANE_FOCUS});
  InitMenuPopupStates(t.get(), menu, 0);
  EXPECT_TRUE(Grey(menu, CMD_BACK_TAG_JUMP)) << "an empty jump stack";
  EXPECT_TRUE(Grey(menu, CMD_SWITCH_PANE_FOCUS));
  EXPECT_FALSE(Checked(menu, CMD_OUTLINE_PANE));
  // The jump stack counts as usable when its entry names a window that exists, and the fixture's
  // frame is one. The handle is widened to the 64 bits the shared view stores.
  t.view()->tagJumpStack[0].window = (uint64_t)(uintptr_t)t.frame;
  t.instance->config.live.fields.config.Outline = 1;
  InitMenuPopupStates(t.get(), menu, 0);
  EXPECT_FALSE(Grey(menu, CMD_BACK_TAG_JUMP));
  EXPECT_FALSE(Grey(menu, CMD_SWITCH_PANE_FOCUS));
  EXPECT_TRUE(Checked(menu, CMD_OUTLINE_PANE));
  t.view()->tagJumpStack[0].window = 0x7ffff0;  // a window that is gone
  InitMenuPopupStates(t.get(), menu, 0);
  EXPECT_TRUE(Grey(menu, CMD_BACK_TAG_JUMP));
  // The made-up handle is taken out of the shared view again before the fixture goes.
  t.view()->tagJumpStack[0].window = 0;
  DestroyMenu(menu);
}

// The network add-in is probed once for every editor; found missing, the option goes off
// and an opening File menu gives the Web submenu up.
TEST(PopupStates, AMissingNetworkAddInTakesTheWebSubmenuOut) {
  MenuTestInstance t;
  EditorInstance* instance = t.get();
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  // The three items share one number, since the test finds things in this menu by position.
  for (const char* item : {"&Open", "&Save", "E&xit"}) AppendMenuA(file, MF_STRING, 100, item);
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  instance->hMenu = bar;
  MenuPart* menus = &instance->menus;
  // Every slot is marked absent first, so that the File popup and the Web submenu are the only
  // pieces the code can find here.
  for (int& slot : menus->slots) slot = -1;
  menus->slots[MENUSLOT_FILE_MENU] = 0;
  menus->slots[MENUSLOT_WEB_SUBMENU] = 2;
  menus->webSubmenu = CreatePopupMenu();
  AppendMenuA(menus->webSubmenu, MF_STRING, CMD_WEB_BACK, "&Back");
  t.env().UseTwnetex = 1;
  t.env().TwnetexDetail[0] = 2;
  t.view()->netAddinProbed = 1;  // an earlier editor found it there
  t.view()->netAddinAvailable = 1;
  UpdateWebMenu(instance);
  // The submenu ends up at 3, one behind the position named by its slot, so the checks after this
  // read position 3.
  ASSERT_EQ(menus->webSubmenu, GetSubMenu(file, 3));
  InitMenuPopupStates(instance, file, 0);
  EXPECT_EQ(menus->webSubmenu, GetSubMenu(file, 3)) << "available: it stays";
  EXPECT_EQ(1, t.env().UseTwnetex);

  // The probed flag stays at 1, so the stored answer is used as it is. This is the state an editor
  // sees when the add-in was already looked for and not found.
  t.view()->netAddinAvailable = 0;
  InitMenuPopupStates(instance, file, 0);
  EXPECT_EQ(0, t.env().UseTwnetex);
  EXPECT_EQ(-1, menus->slots[MENUSLOT_WEB_SUBMENU]);
  // Every position is searched, because removing the submenu can shift the items and position 3
  // alone would prove little.
  for (int i = 0; i < GetMenuItemCount(file); ++i) EXPECT_EQ(nullptr, GetSubMenu(file, i)) << i;
  // The option went off above, so the answer is 1 although the shared view still says the add-in
  // is not available. The 1 therefore does not mean that it is there.
  EXPECT_EQ(1, CheckNetExAvailable(instance)) << "with the option off nothing is asked";
  instance->hMenu = nullptr;
  DestroyMenu(bar);
}

TEST(SystemMenu, FullScreenAndTheWindowSwitchesGoBeforeTheLastSeparator) {
  MenuTestInstance t;
  AppendFullScreenMenu(t.get());
  // With FALSE this returns the window's own copy of the system menu, the one the call before has
  // changed.
  HMENU system = GetSystemMenu(t.frame, FALSE);
  int pos = -1;
  // The position is searched for, since the number of standard items ahead of it is not fixed
  // here. It stays at -1 if the command was not added, which the ASSERT catches before the offsets
  // are used.
  for (int i = 0; i < GetMenuItemCount(system); ++i)
    if ((int)GetMenuItemID(system, i) == CMD_FULL_SCREEN) pos = i;
  ASSERT_GE(pos, 0);
  EXPECT_TRUE(IsSeparatorAt(system, pos + 1));
  EXPECT_EQ(CMD_NEXT_EDITOR, (int)GetMenuItemID(system, pos + 2));
  EXPECT_EQ("Next Vessa Editor\tCtrl+Tab", MenuText(system, pos + 2));
  EXPECT_EQ(CMD_PREVIOUS_EDITOR, (int)GetMenuItemID(system, pos + 3));
}

TEST(IconCache, HoldsTwentyShortExtensions) {
  // The cache takes no instance, so icons from elsewhere in the process could still be in it.
  // Emptying it first gives the test all twenty places.
  FreeIconCache();
  HICON icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  EXPECT_EQ(0, AddCachedIcon("html5", CopyIcon(icon))) << "five bytes is too long";
  char ext[8];
  for (int i = 0; i < 20; ++i) {
    snprintf(ext, sizeof ext, "e%d", i);
    // An icon that was accepted belongs to the cache, and FreeIconCache releases it. The names run
    // from "e0" to "e19", at most three characters, and so stay below the limit.
    EXPECT_EQ(1, AddCachedIcon(ext, CopyIcon(icon))) << i;
  }
  HICON extra = CopyIcon(icon);
  EXPECT_EQ(0, AddCachedIcon("more", extra)) << "a 21st icon";
  // A refused icon still belongs to the caller, who has to destroy it.
  DestroyIcon(extra);
  EXPECT_NE(nullptr, GetCachedIcon("E7")) << "extensions compare without case";
  EXPECT_EQ(nullptr, GetCachedIcon("txt"));
  FreeIconCache();
  EXPECT_EQ(nullptr, GetCachedIcon("e7"));
}

}  // namespace
