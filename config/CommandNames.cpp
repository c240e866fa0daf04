#include "config/CommandNames.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsAccessors.h"
#include "platform/TextUtil.h"

namespace {

// The 80 registered macros share one name, "Macro", and follow the user menus.
#define MACRO_ENTRY(m) {MacroCommandNumber(m), 0, IDS_MACRO},
#define MACRO_ENTRIES_10(b)                                                                              \
  MACRO_ENTRY(b) MACRO_ENTRY(b + 1) MACRO_ENTRY(b + 2) MACRO_ENTRY(b + 3) MACRO_ENTRY(b + 4) MACRO_ENTRY(b + 5) \
      MACRO_ENTRY(b + 6) MACRO_ENTRY(b + 7) MACRO_ENTRY(b + 8) MACRO_ENTRY(b + 9)
#define MACRO_ENTRIES_0_79                                                                                    \
  MACRO_ENTRIES_10(0) MACRO_ENTRIES_10(10) MACRO_ENTRIES_10(20) MACRO_ENTRIES_10(30) MACRO_ENTRIES_10(40) \
      MACRO_ENTRIES_10(50) MACRO_ENTRIES_10(60) MACRO_ENTRIES_10(70)

// Rows that stand both in the group of the files and in the lists of the menu of all commands.
#define FILE_ROWS                         \
  {CMD_NONE, 0, 25},                      \
  {CMD_NEW, 0, 26},                       \
  {CMD_OPEN, 0, 29},                      \
  {CMD_OPEN_PART, 0, 831},                \
  {CMD_LOAD, 0, 30},                      \
  {CMD_CLOSE_FILE, 0, 212},               \
  {CMD_SAVE, 0, 27},                      \
  {CMD_SAVE_LF_ONLY, 0, 307},             \
  {CMD_SAVE_AS, 0, 28},                   \
  {CMD_APPEND_SAVE, 0, 249},              \
  {CMD_INSERT_FILE, 0, 31},               \
  {CMD_PRINT, 0, 147},                    \
  {CMD_SAVE_AND_EXIT, 0, 32},             \
  {CMD_EXIT, 0, 33},                      \
  {CMD_SAVE_AND_EXIT_ALL, 0, 35},         \
  {CMD_EXIT_ALL, 0, 34},                  \
  {CMD_SAVE_ALL, 0, 231},                 \
  {CMD_SAVE_ALL_UPDATED, 0, 299},         \
  {CMD_QUIT_WITHOUT_SAVING, 0, 169},      \
  {CMD_QUIT_ALL_WITHOUT_SAVING, 0, 860},  \
  {CMD_RENAME_FILE, 0, 170},              \
  {CMD_OPEN_IT, 0, 538},                  \
  {CMD_OPEN_IT_IN_EDITOR, 0, 539},        \
  {CMD_BINARY_MODE, 0, 691},
#define ENCODING_ROWS             \
  {CMD_RELOAD_AUTO, 0, 710},      \
  {CMD_ENC_SJIS, 0, 443},         \
  {CMD_ENC_EUC, 0, 445},          \
  {CMD_ENC_JIS, 0, 446},          \
  {CMD_ENC_UTF16, 0, 444},        \
  {CMD_ENC_UTF16BE, 0, 622},      \
  {CMD_ENC_UTF8, 0, 614},         \
  {CMD_ENC_UTF7, 0, 613},         \
  {CMD_ENC_EUROPEAN, 0, 642},     \
  {CMD_ENC_GB2312, 0, 643},       \
  {CMD_ENC_BIG5, 0, 644},         \
  {CMD_ENC_HANGUL, 0, 645},       \
  {CMD_ENC_JOHAB, 0, 663},        \
  {CMD_ENC_EAST_EUROPE, 0, 664},  \
  {CMD_ENC_BALTIC, 0, 665},       \
  {CMD_ENC_GREEK, 0, 666},        \
  {CMD_ENC_RUSSIAN, 0, 667},      \
  {CMD_ENC_SYMBOL, 0, 668},       \
  {CMD_ENC_TURKISH, 0, 669},      \
  {CMD_ENC_HEBREW, 0, 670},       \
  {CMD_ENC_ARABIC, 0, 671},       \
  {CMD_ENC_THAI, 0, 672},         \
  {CMD_ENC_VIETNAMESE, 0, 673},   \
  {CMD_ENC_MACINTOSH, 0, 674},    \
  {CMD_ENC_OEM, 0, 675},          \
  {CMD_ENC_OTHER, 0, 676},        \
  {CMD_ENC_UTF32, 0, 885},        \
  {CMD_ENC_UTF32BE, 0, 886},
#define WEB_ROWS                    \
  {CMD_WEB_BACK, 0, 715},           \
  {CMD_WEB_NEXT, 0, 716},           \
  {CMD_WEB_SOURCE, 0, 717},         \
  {CMD_WEB_BROWSE_MODE, 0, 718},    \
  {CMD_WEB_SWITCH_SOURCE, 0, 727},  \
  {CMD_FTP_OPEN, 0, 719},           \
  {CMD_FTP_SAVE_AS, 0, 720},        \
  {CMD_WEB_NEW, 0, 895},

// Files
const CommandNameEntry kGroup0[] = {
    FILE_ROWS
    ENCODING_ROWS
    {CMD_RETURN_CRLF, 0, 626},
    {CMD_RETURN_CR, 0, 628},
    {CMD_RETURN_LF, 0, 627},
    {CMD_BOM, 0, 863},
    {CMD_ENCODING, 0, 726},
    WEB_ROWS
    {CMD_OPEN_BY_SHELL, 0, 725},
    {CMD_WEB_SAVE_AS_LINK, 0, 765},
    {CMD_WEB_OPEN_PAGE_SOURCE, 0, 852},
    {CMD_OPEN_PROJECT, 0, 875},
    {CMD_SAVE_AS_PROJECT, 0, 876},
    {0, 0, 0},
};

// Cursor movements
const CommandNameEntry kGroup1[] = {
    {CMD_JUMP_TO_LINE, 0, 57},
    {CMD_CURSOR_UP, 0, 37},
    {CMD_CURSOR_DOWN, 0, 38},
    {CMD_CURSOR_RIGHT, 0, 39},
    {CMD_CURSOR_LEFT, 0, 40},
    {CMD_FAST_CURSOR_UP, 0, 54},
    {CMD_FAST_CURSOR_DOWN, 0, 55},
    {CMD_WORD_RIGHT, 0, 41},
    {CMD_WORD_RIGHT_2, 0, 271},
    {CMD_WORD_LEFT, 0, 42},
    {CMD_MOVE_TO_WORD_TOP, 0, 202},
    {CMD_MOVE_TO_WORD_BOTTOM, 0, 201},
    {CMD_TO_TOP_OF_LINE, 0, 44},
    {CMD_TO_BOTTOM_OF_LINE, 0, 45},
    {CMD_TO_BOTTOM_OF_LINE_2, 0, 761},
    {CMD_GO_LOGICAL_LINE_TOP, 0, 278},
    {CMD_GO_LOGICAL_LINE_END, 0, 279},
    {CMD_TOP_OF_FILE, 0, 46},
    {CMD_BOTTOM_OF_FILE, 0, 47},
    {CMD_TO_SCREEN_TOP, 0, 52},
    {CMD_TO_SCREEN_BOTTOM, 0, 53},
    {CMD_LAST_UPDATED, 0, 56},
    {CMD_NEXT_PAGE, 0, 48},
    {CMD_PREVIOUS_PAGE, 0, 49},
    {CMD_HALF_NEXT_PAGE, 0, 265},
    {CMD_HALF_PREV_PAGE, 0, 266},
    {CMD_SCROLL_UP, 0, 50},
    {CMD_SCROLL_DOWN, 0, 51},
    {CMD_SCROLL_UP_2, 0, 260},
    {CMD_SCROLL_DOWN_2, 0, 261},
    {CMD_JUMP_TO_PARENTHESIS, 0, 43},
    {CMD_MOVE_TO_OPEN_BRACE, 0, 241},
    {CMD_MOVE_TO_CLOSE_BRACE, 0, 242},
    {CMD_JUMP_TO_TAG, 0, 862},
    {CMD_PREVIOUS_POSITION, 0, 325},
    {CMD_NEXT_FUNCTION, 0, 224},
    {CMD_PREVIOUS_FUNCTION, 0, 225},
    {CMD_MARK_LINE, 0, 79},
    {CMD_MARK_LIST, 0, 80},
    {CMD_MARKED_LINE_DOWN, 0, 554},
    {CMD_MARKED_LINE_UP, 0, 553},
    {CMD_NEXT_HEADLINE, 0, 789},
    {CMD_PREVIOUS_HEADLINE, 0, 790},
    {CMD_NEXT_RESULT, 0, 870},
    {CMD_PREVIOUS_RESULT, 0, 871},
    {CMD_BACK_TAB, 0, 853},
    {CMD_FORWARD_TAB, 0, 854},
    {0, 0, 0},
};

// Clipboards
const CommandNameEntry kGroup2[] = {
    {CMD_BEGIN_SELECTION, 0, 60},
    {CMD_BEGIN_BOX_SELECTION, 0, 61},
    {CMD_BEGIN_LINE_SELECTION, 0, 833},
    {CMD_SELECT_ALL, 0, 62},
    {CMD_COPY, 0, 63},
    {CMD_COPY_WITH_REFERENCE, 0, 197},
    {CMD_PASTE, 0, 64},
    {CMD_PASTE_WITH_REFERENCE, 0, 800},
    {CMD_PASTE_HISTORY_BACK, 0, 303},
    {CMD_PASTE_HISTORY_BACK_2, 0, 842},
    {CMD_CLIPBOARD_HISTORY, 0, 306},
    {CMD_BOX_PASTE, 0, 145},
    {CMD_CUT, 0, 65},
    {CMD_COPY_APPEND, 0, 66},
    {CMD_CUT_APPEND, 0, 67},
    {CMD_SELECT_WORD, 0, 125},
    {CMD_SELECT_LINE, 0, 140},
    {CMD_COPY_WORD, 0, 203},
    {CMD_CUT_WORD, 0, 845},
    {CMD_COPY_LINE, 0, 204},
    {CMD_CUT_LINE, 0, 841},
    {CMD_CUT_AFTER_CURSOR, 0, 894},
    {CMD_SELECT_HIGHLIGHTED_AREA, 0, 223},
    {CMD_COPY_IT, 0, 728},
    {CMD_COPY_WITH_RETURNS, 0, 843},
    {CMD_TO_MULTI_SELECT, 0, 901},
    {CMD_INVERT_SELECTION, 0, 911},
    {CMD_RESERVE_MULTI_SELECT, 0, 915},
    {CMD_SELECT_RESERVED_MULTI, 0, 916},
    {CMD_CLEAR_RESERVED_MULTI, 0, 917},
    {CMD_CLEAR_ALL_RESERVED_MULTI, 0, 918},
    {0, 0, 0},
};

// Deletes
const CommandNameEntry kGroup3[] = {
    {CMD_DELETE, 0, 68},
    {CMD_DELETE_LINE, 0, 69},
    {CMD_DELETE_LINE_2, 0, 877},
    {CMD_DELETE_AFTER_CURSOR, 0, 70},
    {CMD_DELETE_BEFORE_CURSOR, 0, 71},
    {CMD_DELETE_WORD, 0, 72},
    {CMD_DELETE_WORD_ALL, 0, 262},
    {CMD_DELETE_WORD_FRONT, 0, 263},
    {CMD_BACKSPACE, 0, 73},
    {0, 0, 0},
};

// Inserts
const CommandNameEntry kGroup4[] = {
    {CMD_DATE_AND_TIME, 0, 737},
    {CMD_RETURN, 0, 102},
    {CMD_FORM_FEED, 0, 742},
    {CMD_INSERT_TAB, 0, 104},
    {CMD_DUPLICATE_LINE, 0, 74},
    {CMD_INSERT_LINE, 0, 100},
    {CMD_INSERT_CONTROL_CODE, 0, 76},
    {CMD_RESTORE_DELETION, 0, 184},
    {0, 0, 0},
};

// Other edits
const CommandNameEntry kGroup5[] = {
    {CMD_UNDO, 0, 58},
    {CMD_REDO, 0, 59},
    {CMD_RESUME_CAPSLOCK, 0, 286},
    {CMD_RECONVERT, 0, 361},
    {CMD_CHANGE_CASE, 0, 75},
    {CMD_TO_UPPER_CASE, 0, 159},
    {CMD_TO_LOWER_CASE, 0, 160},
    {CMD_TO_HANKAKU, 0, 161},
    {CMD_TO_ZENKAKU_HIRAGANA, 0, 162},
    {CMD_TO_ZENKAKU_KATAKANA, 0, 163},
    {CMD_TO_HANKAKU_ALPHABET, 0, 738},
    {CMD_TO_ZENKAKU_ALPHABET, 0, 739},
    {CMD_TO_HANKAKU_KATAKANA_ONLY, 0, 740},
    {CMD_TO_ZENKAKU_KATAKANA_ONLY, 0, 741},
    {CMD_TAB_TO_SPACE, 0, 176},
    {CMD_SPACE_TO_TAB, 0, 177},
    {CMD_INDENT, 0, 221},
    {CMD_UNINDENT, 0, 222},
    {CMD_SORT, 0, 891},
    {CMD_CONVERT, 0, 743},
    {CMD_RELOAD, 0, 36},
    {CMD_BROWSE_MODE, 0, 243},
    {CMD_RANGE_EDIT_IN, 0, 745},
    {CMD_RANGE_EDIT_OUT, 0, 746},
    {CMD_FOLD, 0, 763},
    {CMD_UNFOLD, 0, 764},
    {CMD_NEXT_FOLDABLE, 0, 766},
    {CMD_PREVIOUS_FOLDABLE, 0, 767},
    {CMD_SELECT_FOLDABLE_AREA, 0, 783},
    {CMD_RANGE_EDIT_FOLDABLE_AREA, 0, 816},
    {CMD_FOLD_ALL, 0, 773},
    {CMD_UNFOLD_ALL, 0, 774},
    {CMD_COMPLETE, 0, 798},
    {CMD_COMPLETE_1, 0, 799},
    {CMD_COMPLETE_2, 0, 803},
    {CMD_COMPLETE_3, 0, 804},
    {CMD_COMPLETE_4, 0, 805},
    {CMD_COMPLETE_5, 0, 806},
    {CMD_COMPLETE_6, 0, 807},
    {CMD_COMPLETE_7, 0, 808},
    {CMD_COMPLETE_8, 0, 809},
    {CMD_COMPLETE_9, 0, 810},
    {CMD_COMPLETE_UP, 0, 811},
    {CMD_COMPLETE_DOWN, 0, 812},
    {CMD_FORM, 0, 835},
    {CMD_UNFORM, 0, 838},
    {CMD_SHOW_FORM_LINE, 0, 836},
    {0, 0, 0},
};

// Searches
const CommandNameEntry kGroup6[] = {
    {CMD_FIND, 0, 85},
    {CMD_SEARCH_BOX, 0, 792},
    {CMD_FIND_UP, 0, 230},
    {CMD_FIND_WORD, 0, 259},
    {CMD_FIND_NEXT, 0, 86},
    {CMD_FIND_PREVIOUS, 0, 87},
    {CMD_SELECT_ALL_FOUND, 0, 900},
    {CMD_COLOR_MARKER_ALL_FOUND, 0, 913},
    {CMD_CLEAR_COLOR_MARKER_ALL_FOUND, 0, 914},
    {CMD_REPLACE, 0, 88},
    {CMD_HIGHLIGHT_FOUND, 0, 736},
    {CMD_GET_FIND_TEXT, 0, 264},
    {CMD_RETURN_TO_SEARCH_START, 0, 255},
    {CMD_EDIT_MARK_DOWN, 0, 283},
    {CMD_EDIT_MARK_UP, 0, 284},
    {CMD_CLEAR_EDIT_MARKS, 0, 285},
    {CMD_GREP_REPLACE, 0, 797},
    {CMD_GREP, 0, 82},
    {CMD_COLOR_MARKER_DETAIL, 0, 850},
    {CMD_COLOR_MARKER, 0, 796},
    {CMD_DELETE_COLOR_MARKER, 0, 815},
    {CMD_DELETE_ALL_COLOR_MARKERS, 0, 851},
    {CMD_SELECT_COLOR_MARKER, 0, 902},
    {CMD_NEXT_COLOR_MARKER, 0, 848},
    {CMD_PREVIOUS_COLOR_MARKER, 0, 849},
    {CMD_FIND_MARKER_LIST, 0, 927},
    {0, 0, 0},
};

// Windows
const CommandNameEntry kGroup7[] = {
    {CMD_WINDOW_VERTICAL, 0, 121},
    {CMD_WINDOW_HORIZONTAL, 0, 122},
    {CMD_WINDOW_CASCADE, 0, 123},
    {CMD_WINDOW_TILE, 0, 124},
    {CMD_MINIMIZE_ALL, 0, 326},
    {CMD_DIVIDE_WINDOW, 0, 187},
    {CMD_DIVIDE_WINDOW_RL, 0, 821},
    {CMD_SWITCH_DIVIDED, 0, 191},
    {CMD_SCROLL_LINK, 0, 220},
    {CMD_COMPARE_FILE, 0, 327},
    {CMD_NEXT_COMPARE, 0, 747},
    {CMD_PREVIOUS_COMPARE, 0, 857},
    {CMD_WINDOW_LIST, 0, 136},
    {CMD_SAVE_DESKTOP, 0, 165},
    {CMD_RESTORE_DESKTOP, 0, 166},
    {CMD_OPEN_DESKTOP, 0, 820},
    {CMD_SAVE_AS_DESKTOP, 0, 819},
    {CMD_NEXT_EDITOR, 0, 84},
    {CMD_PREVIOUS_EDITOR, 0, 138},
    {CMD_NEXT_EDITOR_MINIMIZE, 0, 300},
    {CMD_PREVIOUS_EDITOR_MINIMIZE, 0, 301},
    {CMD_NEXT_TAB, 0, 748},
    {CMD_PREVIOUS_TAB, 0, 749},
    {CMD_REDRAW, 0, 302},
    {CMD_ALWAYS_ON_TOP, 0, 276},
    {CMD_TAB_MODE, 0, 713},
    {CMD_SEPARATE_TAB, 0, 731},
    {CMD_SEPARATE_TAB_NO_DIALOG, 0, 899},
    {CMD_MINIMIZE_TAB, 0, 723},
    {CMD_OUTLINE_LEVEL_ALL, 0, 823},
    {CMD_OUTLINE_LEVEL_1, 0, 824},
    {CMD_OUTLINE_LEVEL_2, 0, 825},
    {CMD_OUTLINE_LEVEL_3, 0, 826},
    {CMD_OUTLINE_LEVEL_4, 0, 827},
    {CMD_OUTLINE_COPY_LIST, 0, 828},
    {CMD_HEADLINE_BAR, 0, 785},
    {CMD_FOLDING_MARGIN, 0, 784},
    {CMD_FULL_SCREEN, 0, 830},
    {CMD_JUST_BEFORE_ACTIVE, 0, 858},
    {CMD_OUTLINE_PANE, 0, 714},
    {CMD_SYNC_OUTLINE_PANE, 0, 802},
    {CMD_EXPLORER_PANE, 0, 865},
    {CMD_SWITCH_EXPLORER_PANE, 0, 888},
    {CMD_OUTPUT_PANE, 0, 869},
    {CMD_SWITCH_OUTPUT_PANE, 0, 889},
    {CMD_SWITCH_PANE_FOCUS, 0, 722},
    {0, 0, 0},
};

// Menus
const CommandNameEntry kGroup8[] = {
    {CMD_MENU1, 0, 92},
    {CMD_MENU2, 0, 93},
    {CMD_MENU3, 0, 94},
    {CMD_MENU4, 0, 95},
    {CMD_MENU5, 0, 96},
    {CMD_MENU6, 0, 97},
    {CMD_MENU7, 0, 98},
    {CMD_MENU8, 0, 99},
    MACRO_ENTRIES_0_79
    {CMD_EXECUTE_MACRO, 0, 228},
    {0, 0, 0},
};

// Others
const CommandNameEntry kGroup9[] = {
    {CMD_INSERT_OVERWRITE, 0, 103},
    {CMD_RECORD, 0, 81},
    {CMD_PLAY, 0, 83},
    {CMD_REPEAT_PLAY, 0, 822},
    {CMD_SAVE_RECORD, 0, 134},
    {CMD_LOAD_RECORD, 0, 135},
    {CMD_HELP1, 0, 116},
    {CMD_HELP2, 0, 250},
    {CMD_HELP3, 0, 324},
    {CMD_HELP4, 0, 866},
    {CMD_HELP5, 0, 867},
    {CMD_HELP6, 0, 868},
    {CMD_MSDN_LIBRARY, 0, 374},
    {CMD_TAG_JUMP, 0, 89},
    {CMD_DIRECT_TAG_JUMP, 0, 90},
    {CMD_BACK_TAG_JUMP, 0, 91},
    {CMD_OUTLINE, 0, 188},
    {CMD_MAKE_TAGS, 0, 192},
    {CMD_KANJI_KEY_SWITCH, 0, 10},
    {CMD_KANJI_REGIST, 0, 372},
    {CMD_FREE_CURSOR, 0, 146},
    {CMD_SHOW_CHARACTER_CODE, 0, 172},
    {CMD_LINE_NUMBERS, 0, 175},
    {CMD_REPEAT_PREVIOUS, 0, 227},
    {CMD_HELP, 0, 232},
    {CMD_MACRO_HELP, 0, 254},
    {CMD_READ_ONLY, 0, 233},
    {CMD_EXECUTE_PROGRAM, 0, 351},
    {CMD_TATEGAKI, 0, 730},
    {CMD_MULTI_COLUMN, 0, 762},
    {CMD_COLUMN_WINDOW_WIDTH, 0, 793},
    {CMD_COLUMN_FIX, 0, 794},
    {CMD_COLUMN_MAX, 0, 795},
    {CMD_REFRESH_AUTO_TAB_STOP, 0, 832},
    {CMD_SHOW_TAB_STOP, 0, 878},
    {CMD_EXPLORER, 0, 817},
    {CMD_MACRO_FOLDER, 0, 818},
    {CMD_TAB_WIDTH_2, 0, 881},
    {CMD_TAB_WIDTH_4, 0, 882},
    {CMD_TAB_WIDTH_8, 0, 883},
    {CMD_TSV_MODE, 0, 879},
    {CMD_CSV_MODE, 0, 880},
    {CMD_TAB_FREE, 0, 884},
    {CMD_COUNT_CHARACTERS, 0, 847},
    {CMD_BOOKMARK_POPUP, 0, 861},
    {CMD_ADD_BOOKMARK, 0, 892},
    {CMD_EDIT_BOOKMARK, 0, 893},
    {CMD_BIG_FONT, 0, 873},
    {CMD_SMALL_FONT, 0, 874},
    {CMD_NOTHING, 0, 829},
    {0, 0, 0},
};

#undef MACRO_ENTRIES_0_79
#undef MACRO_ENTRIES_10
#undef MACRO_ENTRY

// Lists of the menu of all commands that are not a name group.
const CommandNameEntry kEncodingMenu[] = {
    ENCODING_ROWS
    {COMMAND_MENU_SEPARATOR, 0, 0xFFFFFFFE},
    {CMD_RETURN_CRLF, 0, 626},
    {CMD_RETURN_CR, 0, 628},
    {CMD_RETURN_LF, 0, 627},
    {COMMAND_MENU_SEPARATOR, 0, 0xFFFFFFFE},
    {CMD_BOM, 0, 863},
    {0, 0, 0},
};

const CommandNameEntry kWebMenu[] = {
    WEB_ROWS
    {CMD_WEB_SAVE_AS_LINK, 0, 765},
    {CMD_WEB_OPEN_PAGE_SOURCE, 0, 852},
    {0, 0, 0},
};

const CommandNameEntry kFilesMenu[] = {
    FILE_ROWS
    {CMD_OPEN_BY_SHELL, 0, 725},
    {CMD_OPEN_PROJECT, 0, 875},
    {CMD_SAVE_AS_PROJECT, 0, 876},
    {COMMAND_MENU_SUBMENU, 0, 1},  // the encodings
    {COMMAND_MENU_SUBMENU, 0, 2},  // the web commands
    {0, 0, 0},
};

#undef FILE_ROWS
#undef ENCODING_ROWS
#undef WEB_ROWS

}  // namespace

const CommandNameEntry* const CommandNameTable[COMMAND_GROUPS] = {kGroup0, kGroup1, kGroup2, kGroup3, kGroup4,
                                                                  kGroup5, kGroup6, kGroup7, kGroup8, kGroup9};

const CommandMenuList CommandMenuTable[12] = {
    {kEncodingMenu, IDS_ENCODING_MENU},    {kWebMenu, IDS_WEB_MENU},
    {kFilesMenu, IDS_GROUP_MENU_FIRST},    {kGroup1, IDS_GROUP_MENU_FIRST + 1},
    {kGroup2, IDS_GROUP_MENU_FIRST + 2},   {kGroup3, IDS_GROUP_MENU_FIRST + 3},
    {kGroup4, IDS_GROUP_MENU_FIRST + 4},   {kGroup5, IDS_GROUP_MENU_FIRST + 5},
    {kGroup6, IDS_GROUP_MENU_FIRST + 6},   {kGroup7, IDS_GROUP_MENU_FIRST + 7},
    {kGroup8, IDS_GROUP_MENU_FIRST + 8},   {kGroup9, IDS_GROUP_MENU_FIRST + 9},
};

uint32_t CommandNameStringId(int command, int* group) {
  for (int g = 0; g < COMMAND_GROUPS; g++) {
    for (const CommandNameEntry* e = CommandNameTable[g]; e->stringId; e++) {
      if (e->command != command) continue;
      if (group) *group = g;
      return e->stringId;
    }
  }
  if (group) *group = -1;
  return 0;
}

void UserMenuTitle(const TarnwickSharedMem* block, int index, char out[17]) {
  out[0] = 0;
  if (!block || index < 0 || index > 7) return;
  const char* title = reinterpret_cast<const char*>(block->keyTable) + HM_KEY_MENU_TITLES + 17 * index;
  size_t n = strnlen(title, 16);
  memcpy(out, title, n);
  out[n] = 0;
}

const char* CommandNameText(const TarnwickSharedMem* block, int command, int shortForm) {
  char* out = LoadResTextShort(0);
  constexpr int kBytes = 100;
  uint32_t id = CommandNameStringId(command, nullptr);
  out[0] = 0;
  if (!id) return out;
  const int macro = MacroCommandIndex(command);
  char title[32] = "";
  if (macro >= 0) {
    LoadResTextShort(IDS_MACRO);
    size_t n = strnlen(out, kBytes - 4);
    snprintf(out + n, kBytes - n, "%d", macro + 1);
    if (block) snprintf(title, sizeof title, "%.30s", block->macros[macro].title);
  } else {
    LoadResTextShort(id);
    if (IsUserMenuCommandNumber(command)) UserMenuTitle(block, command - CMD_USER_MENU_FIRST, title);
  }
  if (title[0]) {
    if (shortForm) {
      snprintf(out, kBytes, "%s", title);
    } else {
      size_t n = strlen(out);
      snprintf(out + n, kBytes - n, ":%s", title);
    }
    return out;
  }
  for (int help = 0; help < 6 && !shortForm; help++) {
    if (kHelpFileCommands[help] != command) continue;
    char path[520] = "";
    ReadHelpFileSetting(help, path, sizeof path);
    if (!path[0]) break;
    const char* name = LastPathSeparator(path);
    size_t n = strlen(out);
    snprintf(out + n, kBytes - n, ":%s", name ? name + 1 : path);
  }
  return out;
}
