// Templates, controls, menu items, strings and messages of the find and replace dialogs,
// the replace prompt bar and the additional-rule dialog (search/res/SearchDialogs.rc).
// The result codes the dialogs end with are SearchDialogResult (SearchStrings.h).
#pragma once
#include <windows.h>
#include "platform/Messages.h"   // WMX_SEARCH_BOX_CHANGED, WMX_COMMFRAME_CONTROL

enum SearchDialogTemplate : int {
  IDD_FIND_DIALOG = 1689,
  IDD_REPLACE_DIALOG = 189,
  IDD_ADDITIONAL_RULE = 1628,
  IDD_REPLACE_PROMPT = 125,        // "&Replace", "Replace+&Continue", "Replace &All", "&Previous", "&Next"
  IDD_REPLACE_PROMPT_NEXT = 1683,  // prompt-bar style 1
  IDD_REPLACE_PROMPT_ASK = 1684,   // prompt-bar style 2: "Replace?"
  IDD_FIND_MARKER_LIST = 277,      // "Find marker list"
};

// Controls of the find marker list (277). "&1" to "&9" are hidden buttons that only carry
// the mnemonics selecting the list's first nine items.
enum FindMarkerListControl : int {
  IDC_FML_APPLY = 1773,            // "&Apply to find" (default)
  IDC_FML_LIST = 2367,             // owner-drawn list box, item data the record's index
  IDC_FML_CLEAR = 2368,            // "&Clear"
  IDC_FML_FIND = 2369,             // "&Find...": the dialog ends with it
  IDC_FML_ALL_CLEAR = 2370,        // "A&ll clear"
  IDC_FML_ITEM_FIRST = 2371,       // "&1" .. "&9"
  IDC_FML_ITEM_LAST = 2379,
};

// Controls of the find (F) and replace (R) dialogs. Hidden buttons of the find dialog only
// carry a keyboard mnemonic; their commands are the closing buttons' or the menus'.
enum SearchDialogControl : int {
  IDC_SD_SEARCH = 139,             // FR the search text: a history combo box, or a multi-line edit
  IDC_SD_CASE = 140,               // FR "&Case sensitive" (three-state, toggled by the dialog)
  IDC_SD_WORD = 141,               // FR "&Word only" (the same)
  IDC_SD_REPLACE = 154,            // R  the replacement
  IDC_SD_PROMPT = 156,             // R  "Pr&ompt before replace"
  IDC_SD_LIMIT = 186,              // FR "&Limit selected area"
  IDC_SD_REGEX = 347,              // FR "&Regular expression"
  IDC_SD_LIBRARY = 349,            // FR "TWJRE.DLL V00.00A": the library's name and version
  IDC_SD_FUZZY = 355,              // FR "&Fuzzy search"
  IDC_SD_LINK = 511,               // FR "Link to next &Vessa Editor"
  IDC_SD_FUZZY_OPTIONS = 1330,     // FR "Option..."
  IDC_SD_HILIGHT = 1331,           // FR "H&ilight found string"
  IDC_SD_WARNING = 1498,           // FR the owner-drawn warning line
  IDC_SD_SEARCH_MENU = 1749,       // FR "&[": the input menu of the search text
  IDC_SD_REPLACE_MENU = 1750,      // R  "&]": the input menu of the replacement
  IDC_SD_RULE_BUTTON = 1758,       // FR "&...": the additional-rule dialog
  IDC_SD_RULE = 1759,              // FR "Additional rule(&Z)"
  IDC_SD_RULE_TEXT = 1772,         // FR the rule in words
  IDC_SD_CLOSE = 1798,             // F  "Close su&ddunly"
  IDC_SD_LOOP = 1799,              // FR "L&oop search"
  IDC_SD_SEPARATOR = 1825,         // FR etched line
  IDC_SD_MULTILINE = 2133,         // FR hidden "Multiline(&J)"
  IDC_SD_NEW_LABEL = 2134,         // R  "N&ew:"
  IDC_SD_SEARCH_HISTORY = 2135,    // FR multi-line input: the history box of the search text
  IDC_SD_REPLACE_HISTORY = 2136,   // R  ... and of the replacement
  IDC_SD_SEARCH_DROP = 2137,       // FR "v": drops 2135
  IDC_SD_REPLACE_DROP = 2139,      // R  "v": drops 2136
  IDC_SD_SPLITTER = 2144,          // R  between the two multi-line edits
  IDC_SD_FIND_ALL = 2335,          // F  "Find all(&E) >>"
  IDC_SD_FIND_ALL_MENU = 2351,     // F  hidden "&E"
  IDC_SD_LABEL = 65535,            // FR "&Search:"
};

// Commands of the dialogs besides the closing results.
enum SearchDialogCommand : int {
  SDCMD_TAKE_TEXT = 143,           // the selection or the next word into the search box
  SDCMD_TOP_OF_FILE = 344,
  SDCMD_BOTTOM_OF_FILE = 345,
  SDCMD_HELP = 339,
  SDCMD_ENVIRONMENT = 1531,
  SDCMD_RANGE_IN = 1773,
  SDCMD_RANGE_OUT = 1895,
  SDCMD_EXCHANGE = 2168,           // the find dialog for the replace dialog and back
};

// Items of the input menu behind "&[" and "&]".
enum SearchInputMenuItem : int {
  SIM_EXPRESSION_FIRST = 100,      // the expression items (100-133)
  SIM_EXPRESSION_HELP = 133,
  SIM_ESCAPE_FIRST = 200,          // "\\%c" of "\\[](){}^$.*+?|"
  SIM_ESCAPE_ITEMS = 301,          // 301-312 the escapes of the "&Escape" submenu
  SIM_GET_SELECTION = 500,
  SIM_MULTILINE = 501,
  SIM_TURN_RIGHT = 502,
  SIM_INPUT_RETURN = 503,
  SIM_MEMORY_MULTILINE = 504,
};

// Controls of the additional-rule dialog.
enum AdditionalRuleControl : int {
  IDC_RULE_STRING = 1764, IDC_RULE_TAG = 1765, IDC_RULE_COMMENT = 1766, IDC_RULE_IFDEF = 1767,
  IDC_RULE_SCRIPT = 1768, IDC_RULE_ONLY = 1769, IDC_RULE_SKIP = 1770, IDC_RULE_NORMAL = 1771,
};

// Items of the find-all menu beside the closing results 1530, 2334 and 2349.
enum FindAllMenuItem : int {
  FIND_ALL_MODE_ITEM = 0x10000,    // + the mode 0-3
};

// The find-all button's four modes (FIND_ALL_BUTTON_MODE).
enum FindAllButtonMode : int {
  FIND_ALL_MENU = 0,               // "Find all(&E) >>" opens the menu
  FIND_ALL_APPLY = 1,              // "&Apply": highlight
  FIND_ALL_COLOR = 2,              // "Color marker(&B)"
  FIND_ALL_SELECT = 3,             // "Multi select(&G)"
};

// Strings of the dialogs' system menus (101 and 139 are in SearchStrings.h).
enum SearchDialogString : UINT {
  IDS_SD_TOP_OF_FILE = 235,        // "Top of file\tCtrl+Home"
  IDS_SD_BOTTOM_OF_FILE = 236,     // "Bottom of file\tCtrl+End"
  IDS_SD_GET_FIND_TEXT = 334,      // "Get find text\t(find key)"
};

// Help topics.
enum SearchDialogHelp : int {
  SEARCH_HELP_FIND = 49277,
  SEARCH_HELP_REPLACE = 49240,
  SEARCH_HELP_EXPRESSION = 49451,
  SEARCH_ENVIRONMENT_PAGE = 21,
};

// WMX_SEARCH_BOX_CHANGED is posted to a dialog with the id of a box whose text changed (the
// history-combo hooks post it too); "TarnwickPrivate" carries the sub-codes below.
enum SearchPrivateCode : int {
  SEARCH_PRIVATE_SEARCH_HISTORY = 1,   // take the multi-line history box's text (search)
  SEARCH_PRIVATE_REPLACE_HISTORY = 2,  // ... (replacement)
  SEARCH_PRIVATE_SEARCH_BREAK = 3,     // a box that holds a line break turns multi-line (search)
  SEARCH_PRIVATE_REPLACE_BREAK = 4,    // ... (replacement)
  SEARCH_PRIVATE_RESIZE = 10,          // set the size again once the dialog stands
};
