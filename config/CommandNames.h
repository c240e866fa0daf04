// Display names of commands: the table that gives each assignable command its string
// resource and puts the commands into ten groups, the lists from which the menu of all
// commands is built, and CommandNameText, which adds the user's own titles to registered
// macros, user menus and help-file commands.
#pragma once
#include <stdint.h>

#include "platform/HelperBlock.h"
#include "config/CommandNumbers.h"

// String ids these modules show (the command names themselves live in the table).
enum : uint32_t {
  IDS_UNTITLED = 6,                 // "(untitled)"
  IDS_MENU1 = 92,                   // "Menu1" .. "Menu8" = 92-99
  IDS_NEXT_EDITOR_SYSMENU = 101,    // "Next Vessa Editor\tCtrl+Tab"
  IDS_HELP1 = 116,                  // help-file item texts: 116, 250, 324, 866, 867, 868
  IDS_FILE_NAME_NOT_FOUND = 120,    // "File name not found."
  IDS_WINDOW_LIST = 136,            // "Window list..."
  IDS_PREVIOUS_EDITOR_SYSMENU = 139,
  IDS_LEFT_DOUBLE_CLICK = 151,      // 151-153: the three mouse slots
  IDS_INVALID_FILE_NAME = 158,
  IDS_MACRO = 200,                  // "Macro"
  IDS_IS_NOT_FOUND = 268,           // " is not found."
  IDS_GROUP_MENU_FIRST = 309,       // "&Files" .. "&Others" = 309-318
  IDS_SCROLL_LINK_DIALOG = 329,     // "Scroll &Link..."
  IDS_SCROLL_LINK_SUFFIX = 330,     // " - Scroll &Link"
  IDS_COMPARE_DIALOG = 331,         // "Compare &File..."
  IDS_COMPARE_SUFFIX = 332,         // " - Compare &File"
  IDS_GROUP_NAME_FIRST = 337,       // "Files" .. "Others" = 337-346
  IDS_RESIDENT_DOUBLE_CLICK = 352,  // "Resident Vessa double-click"
  IDS_CANNOT_EXECUTE = 541,
  IDS_ENCODING_MENU = 711,          // "Enco&ding"
  IDS_WEB_MENU = 729,               // "&Web"
};

// One entry of a group: a command and the string id of its name (0 ends a group).
struct CommandNameEntry {
  uint16_t command;
  uint16_t zero;
  uint32_t stringId;
};
static_assert(sizeof(CommandNameEntry) == 8, "name entries are 8 bytes");

constexpr int COMMAND_GROUPS = 10;
// Markers of the menu lists: a separator, and a submenu built from the list whose index
// is the entry's string-id field minus 1.
constexpr uint16_t COMMAND_MENU_SEPARATOR = 0xFFFE;
constexpr uint16_t COMMAND_MENU_SUBMENU = 0xFFFF;

// The ten groups of named commands, in order ("Files" .. "Others").
extern const CommandNameEntry* const CommandNameTable[COMMAND_GROUPS];
// The lists of the menu of all commands: [0] encodings, [1] web, [2]-[11] the ten groups
// (the Files list differs from name group 0); title is the list's string id.
struct CommandMenuList {
  const CommandNameEntry* entries;
  uint32_t title;
};
extern const CommandMenuList CommandMenuTable[12];

// The string id of a command's name, or 0 when no group holds it. group (may be null)
// receives the group's index.
uint32_t CommandNameStringId(int command, int* group);

// The display text of a command in the shared 100-byte buffer of LoadResTextShort,
// valid until the next call; empty for a number no group holds. A registered macro
// reads "Macro" and its display number (1-80), a titled one ":title" more, or with
// shortForm the title alone; user menus with a title likewise. Help commands without
// shortForm append ":" and the name of the help file the environment gives them.
// block may be null (no titles then).
const char* CommandNameText(const TarnwickSharedMem* block, int command, int shortForm);

// The title of Menu(index+1) (index 0-7), at most 16 characters, from the key table.
void UserMenuTitle(const TarnwickSharedMem* block, int index, char out[17]);
