// What a window keeps of its menus: the positions where the dynamic parts of the bar go,
// the handles of the submenus that are filled later, and the flags of a menu being
// tracked. A member of EditorInstance (menus); the menu builders (window/) set the
// positions, the history and popup code reads and moves them.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Slots of MenuPart::slots: indices of popups in the bar and positions of items in their
// popups (-1: not in the menu). The comment gives the value of the built-in layout.
enum MenuSlot : int {
  MENUSLOT_FILE_MENU = 0,          // 0   the File menu in the bar
  MENUSLOT_WEB_SUBMENU = 1,        // 10  the Web submenu in the File menu
  MENUSLOT_FILE_SUBMENU = 2,       // -1  popups that hold one history list alone
  MENUSLOT_FOLDER_SUBMENU = 3,     // -1
  MENUSLOT_DESKTOP_SUBMENU = 4,    // -1
  MENUSLOT_PROJECT_SUBMENU = 5,    // -1
  MENUSLOT_INLINE_FILES = 6,       // 16  the recent files listed in the File menu
  MENUSLOT_INLINE_MORE = 7,        // -1  the inline "More" popup
  MENUSLOT_INLINE_FOLDERS = 8,     // -1
  MENUSLOT_INLINE_DESKTOPS = 9,    // -1
  MENUSLOT_INLINE_PROJECTS = 10,   // -1
  MENUSLOT_EDIT_MENU = 11,         // 1
  MENUSLOT_MACRO_MENU = 12,        // 5
  MENUSLOT_CONVERT_SUBMENU = 13,   // 9   in the Edit menu
  MENUSLOT_UNUSED_14 = 14,         //     kept as it is
  MENUSLOT_FILTER_MENU = 15,       // -1  the menu that receives the filter items
  MENUSLOT_FILTER_SUBMENU = 16,    // -1  their position in it
  MENUSLOT_VIEW_MENU = 17,         // 2
  MENUSLOT_SEARCH_MENU = 18,       // 3
  MENUSLOT_BOOKMARK_MENU = 19,     // -1  the Bookmark popup in the bar
  MENUSLOT_BOOKMARK_LIST = 20,     //     the bookmark list in it (kept as it is)
  MENUSLOT_WINDOW_MENU = 21,       // 4
  MENUSLOT_SCROLL_LINK = 22,       // 7   in the Window menu
  MENUSLOT_COMPARE = 23,           // 8
  MENUSLOT_WINDOW_LIST = 24,       // 20
  MENUSLOT_TRAY_MENU = 25,         // 5
  MENUSLOT_MACRO_LIST = 26,        // 6   the registered macros in the Macro menu
  MENUSLOT_COUNT = 27,
};

struct MenuPart {
  EditorInstance* owner;
  int32_t slots[MENUSLOT_COUNT];
  HMENU webSubmenu;            // kept while it is out of the File menu
  HMENU convertSubmenu;
  HMENU filterMenu;
  HMENU bookmarkPopup;
  HMENU moreFiles;             // "More" popup of the file-history submenu
  HMENU moreInline;            // "More" popup of the inline list
  HMENU systemMenu;
  HHOOK keyHook;               // the message hook while a popup is tracked
  int32_t keyHookCount;
  DWORD keyHookTick;           // when the hook was put in
  int32_t commandsMenuX;       // where the menu of all commands opens
  int32_t openBookmarkFolder;  // bookmark-list index of the folder submenu last filled, -1
  char* bookmarkFolderNames;   // ... the names of the files it lists, each with its terminator
  uint32_t bookmarkFolderNamesBytes;
  uint8_t ready;               // the bar is loaded and its slots are valid
  uint8_t menuOpen;            // a popup of the window is being tracked
  uint8_t keyboardMenu;        // ... and it was opened from the keyboard
  uint8_t contextMenu;         // the editor's context menu is tracked (items carry texts)
  uint8_t pendingDown;         // a keyboard opening still owes its Down key
  uint8_t networkUnavailable;  // the network explorer add-in is missing
  uint8_t memoryShort;         // memory ran out: the Window menu is not rebuilt
  char* ownerDrawTexts;        // 8192 bytes while a user menu opened by keyboard is owner-drawn
  int32_t ownerDrawUsed;
};

// The built-in positions (the bar of menu resource 171); slots 14 and 20 stay as they are.
inline void ResetMenuPositions(MenuPart* menus) {
  static const int32_t kBuiltIn[MENUSLOT_COUNT] = {0, 10, -1, -1, -1, -1, 16, -1, -1, -1, -1, 1, 5, 9,
                                                   0, -1, -1, 2, 3, -1, 0, 4, 7, 8, 20, 5, 6};
  for (int i = 0; i < MENUSLOT_COUNT; ++i)
    if (i != MENUSLOT_UNUSED_14 && i != MENUSLOT_BOOKMARK_LIST) menus->slots[i] = kBuiltIn[i];
}
