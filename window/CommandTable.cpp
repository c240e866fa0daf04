#include "window/CommandTable.h"

#include "bars/BarMenu.h"
#include "bars/Toolbar.h"
#include "edit/CaretCommands.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "shell/KeyMacroRecord.h"
#include "bars/CharCountDialog.h"
#include "markers/ColourMarkers.h"
#include "completion/Completion.h"
#include "window/DispatchEdit.h"
#include "window/DispatchKeys.h"
#include "window/DispatchWindow.h"
#include "window/DispatchGeometry.h"
#include "window/DispatchSearch.h"
#include "window/FilterCommands.h"
#include "window/Folding.h"
#include "window/Ime.h"
#include "window/JumpDialog.h"
#include "window/NamedCommands.h"
#include "window/LineCommands.h"
#include "window/MarkCommands.h"
#include "window/MenuParts.h"
#include "window/RangeEdit.h"
#include "window/SmallCommands.h"
#include "window/TabCommands.h"
#include "window/TextWindowSetup.h"
#include "window/WindowLayout.h"
#include "window/WindowParts.h"

namespace {

// The families' own functions, as handlers of their rows. Each answers COMMAND_NOT_NOW for
// a number it refuses in the window's state of the moment (no pane, no tab mode ...) and
// COMMAND_NOT_MINE for a number it has no command for.
int View(EditorInstance* instance, uint16_t command, uint16_t*) {
  switch (command) {
    case CMD_LINE_NUMBERS: ToggleLineNumbers(instance); return 1;
    case CMD_RULER:
      Unrecord(instance);
      ToggleRuler(instance);
      return 1;
    case CMD_BROWSE_MODE: ToggleBrowseMode(instance); return 1;
    case CMD_RANGE_EDIT_IN: SetRangeEdit(instance, 1); return 1;
    case CMD_RANGE_EDIT_OUT: SetRangeEdit(instance, 0); return 1;
    case CMD_RANGE_EDIT_FOLDABLE_AREA:
      Unrecord(instance);
      SelectFoldableArea(instance, FoldingFlags(instance));
      if (instance->edit.selection) SetRangeEdit(instance, 1);
      return 1;
    default: return COMMAND_NOT_MINE;
  }
}
int Edit(EditorInstance* i, uint16_t c, uint16_t* next) { return RunEditCommand(i, c, next); }
int Tab(EditorInstance* i, uint16_t c, uint16_t*) { return RunTabCommand(i, c); }
int WindowView(EditorInstance* i, uint16_t c, uint16_t*) { return RunWindowViewCommand(i, c); }
// The file commands are the program's (app/DocumentCommands.cpp).
int Document(EditorInstance* i, uint16_t c, uint16_t*) { return i->program->runDocumentCommand(i, c); }
// The small settings dialogs are the settings layer's (shell/SettingsDoor.h).
int Settings(EditorInstance* i, uint16_t c, uint16_t*) { return i->settingsDoor->runCommand(i, c); }
int Line(EditorInstance* i, uint16_t c, uint16_t*) { return RunLineCommand(i, c); }
int Mark(EditorInstance* i, uint16_t c, uint16_t*) { return RunMarkCommand(i, c); }
int Geometry(EditorInstance* i, uint16_t c, uint16_t*) { return RunGeometryCommand(i, c); }
int SearchWindow(EditorInstance* i, uint16_t c, uint16_t*) { return RunSearchWindowCommand(i, c); }
int KeyMenu(EditorInstance* i, uint16_t c, uint16_t*) { return RunKeyMenuCommand(i, c); }
int WindowCore(EditorInstance* i, uint16_t c, uint16_t*) { return RunWindowCoreCommand(i, c); }
int ToolbarSwitch(EditorInstance* i, uint16_t c, uint16_t*) { return RunToolbarCommand(i, c); }
int Bar(EditorInstance* i, uint16_t c, uint16_t*) { return RunBarCommand(i, c); }
int Conversion(EditorInstance* i, uint16_t c, uint16_t*) { return RunConversionCommand(i, c); }
int Program(EditorInstance* i, uint16_t c, uint16_t*) { return RunProgramCommand(i, c); }
int CharCount(EditorInstance* i, uint16_t c, uint16_t*) { return RunCharCountCommand(i, c); }
int Completion(EditorInstance* i, uint16_t c, uint16_t*) { return RunCompletionCommand(i, c); }
int Ime(EditorInstance* i, uint16_t c, uint16_t*) { return RunImeCommand(i, c); }
// The user menus, the menu of all commands, the bookmark popup and the window list.
int Menu(EditorInstance* i, uint16_t c, uint16_t*) { return HandleMenuCommand(i, c); }
int Jump(EditorInstance* i, uint16_t, uint16_t*) {
  i->macroRun.lastResult = ShowJumpDialog(i);
  return 1;
}
// The caret commands that need no choice of the window's.
int Caret(EditorInstance* i, uint16_t c, uint16_t*) { return RunCaretCommand(&i->caret, c, 1); }

#define R(command, handler) CommandRow{command, command, handler, 0}
#define RANGE(first, last, handler) CommandRow{first, last, handler, 0}
#define RU(command, handler) CommandRow{command, command, handler, CMDROW_UNRECORD}
#define RANGEU(first, last, handler) CommandRow{first, last, handler, CMDROW_UNRECORD}
#define RF(command, handler, flags) CommandRow{command, command, handler, flags}
#define RANGEF(first, last, handler, flags) CommandRow{first, last, handler, flags}

// The gate's classes of a number, on whichever of its rows; the gate reads them together.
constexpr uint32_t kLoading = CMDROW_REFUSED_WHILE_LOADING;
constexpr uint32_t kSwitching = CMDROW_REFUSED_WHILE_SWITCHING;
constexpr uint32_t kCaretMove = CMDROW_CARET_MOVE;
constexpr uint32_t kSearchLoop = CMDROW_SEARCH_LOOP;
constexpr uint32_t kNoMemoryTest = CMDROW_NO_MEMORY_TEST;

// The rows only look alike: each names its own number, family and gate classes.
// In the order they are tried. A number two families hold goes to the first; the second
// has it when the first refuses it.
const CommandRow kRows[] = {
    R(CMD_JUMP_TO_LINE, Jump),
    R(CMD_CHANGE_CASE, ChangeCaseCommand),
    R(CMD_INSERT_FILE, InsertFileCommand),
    R(CMD_HELP, HelpCommand),
    RANGE(CMD_WINDOW_VERTICAL, CMD_WINDOW_TILE, ArrangeWindowsCommand),
    R(CMD_MINIMIZE_ALL, MinimizeAllCommand),
    R(CMD_CONVERT, ConvertMenuCommand),
    RANGE(CMD_FOLDER_HISTORY_FIRST, CMD_FOLDER_HISTORY_LAST, OpenFolderItemCommand),
    R(CMD_MACRO_FILE_FOLDER, OpenFolderItemCommand),
    R(CMD_SETTING_FILE_FOLDER, OpenFolderItemCommand),
    // Kept for old key assignments and macros; they do nothing.
    RANGEU(CMD_KEY_RETURN, CMD_KEY_CTRL_RETURN, NothingCommand),
    RU(CMD_EDIT_COMMAND, NothingCommand),
    RU(CMD_MACRO_SEPARATOR, NothingCommand),
    RANGEU(CMD_RESERVED_FIRST, CMD_RESERVED_LAST, NothingCommand),
    R(CMD_LINE_NUMBERS, View),
    R(CMD_RULER, View),
    R(CMD_BROWSE_MODE, View),
    RF(CMD_RANGE_EDIT_IN, View, kSearchLoop),
    RF(CMD_RANGE_EDIT_OUT, View, kSearchLoop),
    R(CMD_RANGE_EDIT_FOLDABLE_AREA, View),
  // Edit
    R(CMD_KEY_INSERT, Edit),
    R(CMD_KEY_SHIFT_INSERT, Edit),
    RF(CMD_KEY_CTRL_INSERT, Edit, kSearchLoop),
    R(CMD_KEY_DELETE, Edit),
    R(CMD_KEY_SHIFT_DELETE, Edit),
    R(CMD_KEY_CTRL_DELETE, Edit),
    R(CMD_KEY_SHIFT_BACKSPACE, Edit),
    R(CMD_KEY_CTRL_BACKSPACE, Edit),
    R(CMD_F10, Edit),
    R(CMD_SHIFT_F10, Edit),
    R(CMD_CTRL_F10, Edit),
    R(CMD_KEY_CTRL_SHIFT_DELETE, Edit),
    R(CMD_CURSOR_UP, Edit),
    R(CMD_CURSOR_DOWN, Edit),
    R(CMD_CURSOR_RIGHT, Edit),
    R(CMD_CURSOR_LEFT, Edit),
    R(CMD_WORD_RIGHT, Edit),
    R(CMD_WORD_LEFT, Edit),
    R(CMD_MOVE_TO_WORD_BOTTOM, Edit),
    R(CMD_MOVE_TO_WORD_TOP, Edit),
    R(CMD_WORD_RIGHT_2, Edit),
    R(CMD_TO_SCREEN_TOP, Edit),
    R(CMD_TO_SCREEN_BOTTOM, Edit),
    R(CMD_PREVIOUS_POSITION, Edit),
    R(CMD_MOVE_TO_OPEN_BRACE, Edit),
    R(CMD_MOVE_TO_CLOSE_BRACE, Edit),
    R(CMD_TO_BOTTOM_OF_LINE_2, Edit),
    R(CMD_BACK_TAB, Edit),
    R(CMD_FORWARD_TAB, Edit),
    R(CMD_TOP_OF_FILE, Edit),
    R(CMD_BOTTOM_OF_FILE, Edit),
    R(CMD_NEXT_PAGE, Edit),
    R(CMD_PREVIOUS_PAGE, Edit),
    R(CMD_HALF_NEXT_PAGE, Edit),
    R(CMD_HALF_PREV_PAGE, Edit),
    R(CMD_SCROLL_UP, Edit),
    R(CMD_SCROLL_DOWN, Edit),
    R(CMD_SCROLL_UP_2, Edit),
    R(CMD_SCROLL_DOWN_2, Edit),
    RF(CMD_LAST_UPDATED, Edit, kCaretMove),
    R(CMD_UNDO, Edit),
    R(CMD_REDO, Edit),
    R(CMD_BEGIN_SELECTION, Edit),
    R(CMD_BEGIN_BOX_SELECTION, Edit),
    RF(CMD_SELECT_ALL, Edit, kSearchLoop),
    R(CMD_TO_MULTI_SELECT, Edit),
    R(CMD_INVERT_SELECTION, Edit),
    RF(CMD_COPY, Edit, kSearchLoop),
    RF(CMD_PLAIN_COPY, Edit, kSearchLoop),
    R(CMD_PASTE, Edit),
    R(CMD_PASTE_WITH_REFERENCE, Edit),
    R(CMD_PASTE_HISTORY_BACK, Edit),
    R(CMD_PASTE_HISTORY_BACK_2, Edit),
    R(CMD_BOX_PASTE, Edit),
    R(CMD_CUT, Edit),
    R(CMD_CUT_AFTER_CURSOR, Edit),
    RF(CMD_COPY_WITH_REFERENCE, Edit, kSearchLoop),
    RF(CMD_COPY_APPEND, Edit, kSearchLoop),
    R(CMD_CUT_APPEND, Edit),
    R(CMD_DELETE, Edit),
    R(CMD_DELETE_LINE, Edit),
    R(CMD_DELETE_AFTER_CURSOR, Edit),
    R(CMD_DELETE_BEFORE_CURSOR, Edit),
    R(CMD_DELETE_WORD, Edit),
    R(CMD_DELETE_WORD_ALL, Edit),
    R(CMD_DELETE_WORD_FRONT, Edit),
    R(CMD_BACKSPACE, Edit),
    R(CMD_INSERT_LINE, Edit),
    R(CMD_RETURN, Edit),
    R(CMD_INSERT_OVERWRITE, Edit),
    R(CMD_INSERT_TAB, Edit),
    R(CMD_KEY_BACKSPACE_OR_UNDO, Edit),
    R(CMD_RESTORE_DELETION, Edit),
    R(CMD_CLEAR_EDIT_MARKS, Edit),
    R(CMD_DATE_AND_TIME, Edit),
    R(CMD_FORM_FEED, Edit),
    R(CMD_INSERT_CONTROL_CODE, Edit),
    R(CMD_REPEAT_PREVIOUS, Edit),
  // Tab
    R(CMD_TAB_MODE, Tab),
    R(CMD_MINIMIZE_TAB, Tab),
    R(CMD_SEPARATE_TAB, Tab),
    R(CMD_SEPARATE_TAB_NO_DIALOG, Tab),
    R(CMD_CLOSE_OTHER_TABS, Tab),
    R(CMD_CLOSE_LEFT_TABS, Tab),
    R(CMD_CLOSE_RIGHT_TABS, Tab),
  // WindowView
    R(CMD_NETWORK_SETTINGS, WindowView),
    RANGE(CMD_NETWORK_FIRST, CMD_NETWORK_LAST, WindowView),
    RF(CMD_PRINT, WindowView, kLoading | kSwitching),
    R(CMD_PRINT_AND_CLOSE, WindowView),
    RF(CMD_OUTLINE_PANE, WindowView, kSearchLoop),
    R(CMD_SYNC_OUTLINE_PANE, WindowView),
    R(CMD_OUTLINE_LEVEL_ALL, WindowView),
    R(CMD_OUTLINE_LEVEL_1, WindowView),
    R(CMD_OUTLINE_LEVEL_2, WindowView),
    R(CMD_OUTLINE_LEVEL_3, WindowView),
    R(CMD_OUTLINE_LEVEL_4, WindowView),
    R(CMD_OUTLINE_COPY_LIST, WindowView),
    R(CMD_EXPLORER_PANE, WindowView),
    R(CMD_SWITCH_EXPLORER_PANE, WindowView),
    R(CMD_OUTPUT_PANE, WindowView),
    R(CMD_SWITCH_OUTPUT_PANE, WindowView),
    R(CMD_READ_ONLY, WindowView),
    R(CMD_ALWAYS_ON_TOP, WindowView),
    R(CMD_FREE_CURSOR, WindowView),
    R(CMD_JUST_BEFORE_ACTIVE, WindowView),
    R(CMD_REDRAW, WindowView),
    R(CMD_EXPLORER, WindowView),
    R(CMD_MACRO_FOLDER, WindowView),
    R(CMD_OPEN_README, WindowView),
    R(CMD_OPEN_BY_SHELL, WindowView),
  // Document
    RANGE(CMD_RELOAD_AUTO, CMD_RETURN_LF, Document),
    R(CMD_BOM, Document),
    R(CMD_SHOW_CHARACTER_CODE, Settings),
    R(CMD_REGISTER_MACRO, Settings),
    R(CMD_ENC_UTF32, Document),
    R(CMD_ENC_UTF32BE, Document),
    R(CMD_ADD_BOOKMARK, Document),
    R(CMD_EDIT_BOOKMARK, Document),
    RANGE(CMD_BOOKMARK_FIRST, CMD_BOOKMARK_LAST, Document),
    RANGE(CMD_BOOKMARK_FOLDER_FIRST, CMD_BOOKMARK_FOLDER_LAST, Document),
    RANGE(CMD_PROJECT_HISTORY_FIRST, CMD_PROJECT_HISTORY_LAST, Document),
    R(CMD_OPEN_PROJECT, Document),
    R(CMD_SAVE_AS_PROJECT, Document),
    RANGE(CMD_DESKTOP_HISTORY_FIRST, CMD_DESKTOP_HISTORY_LAST, Document),
    RANGE(CMD_FILE_HISTORY_FIRST, CMD_FILE_HISTORY_LAST, Document),
    R(CMD_NEW, Document),
    R(CMD_OPEN, Document),
    R(CMD_OPEN_PART, Document),
    RF(CMD_LOAD, Document, kSwitching),
    RF(CMD_SAVE, Document, kLoading | kNoMemoryTest),
    RF(CMD_SAVE_AS, Document, kLoading | kNoMemoryTest),
    RF(CMD_APPEND_SAVE, Document, kLoading),
    RF(CMD_SAVE_LF_ONLY, Document, kLoading),
    RF(CMD_SAVE_AND_EXIT, Document, kLoading),
    RF(CMD_EXIT, Document, kNoMemoryTest),
    RF(CMD_EXIT_RULED, Document, kNoMemoryTest),
    R(CMD_QUIT_UNASKED, Document),
    R(CMD_QUIT_WITHOUT_SAVING, Document),
    R(CMD_QUIT_ASK_BY_RULE, Document),
    RF(CMD_CLOSE_FILE, Document, kSwitching),
    R(CMD_RELOAD, Document),
    R(CMD_RENAME_FILE, Document),
    RF(CMD_EXIT_ALL, Document, kNoMemoryTest),
    RF(CMD_EXIT_ALL_RULED, Document, kNoMemoryTest),
    RF(CMD_SAVE_AND_EXIT_ALL, Document, kLoading | kNoMemoryTest),
    RF(CMD_SAVE_ALL, Document, kLoading | kNoMemoryTest),
    RF(CMD_SAVE_ALL_UPDATED, Document, kLoading | kNoMemoryTest),
    R(CMD_QUIT_ALL_WITHOUT_SAVING, Document),
    R(CMD_QUIT_ALL_UNASKED, Document),
    RF(CMD_EXIT_ALL_NEXT, Document, kNoMemoryTest),
    RF(CMD_SAVE_AND_EXIT_ALL_NEXT, Document, kNoMemoryTest),
    RF(CMD_SAVE_ALL_NEXT, Document, kNoMemoryTest),
    RF(CMD_SAVE_ALL_UPDATED_NEXT, Document, kNoMemoryTest),
    R(CMD_QUIT_ALL_NEXT, Document),
    RF(CMD_EXIT_ALL_RULED_NEXT, Document, kNoMemoryTest),
    R(CMD_QUIT_ALL_UNASKED_NEXT, Document),
    R(CMD_CLOSE_AND_PASS_ON, Document),
    R(CMD_RELOAD_IN_ENCODING, Document),
    R(CMD_SAVE_DESKTOP, Document),
    R(CMD_SAVE_AS_DESKTOP, Document),
    RF(CMD_RESTORE_DESKTOP, Document, kLoading | kSwitching),
    R(CMD_OPEN_DESKTOP, Document),
  // Line
    RF(CMD_SELECT_LINE, Line, kSearchLoop),
    RF(CMD_COPY_LINE, Line, kSearchLoop),
    R(CMD_CUT_LINE, Line),
    R(CMD_BEGIN_LINE_SELECTION, Line),
    R(CMD_DUPLICATE_LINE, Line),
    R(CMD_FORM, Line),
    R(CMD_UNFORM, Line),
    R(CMD_SHOW_FORM_LINE, Line),
    RF(CMD_COPY_WITH_RETURNS, Line, kSearchLoop),
  // Mark
    R(CMD_MARK_LINE, Mark),
    R(CMD_MARK_LIST, Mark),
    RF(CMD_MARKED_LINE_UP, Mark, kSearchLoop),
    RF(CMD_MARKED_LINE_DOWN, Mark, kSearchLoop),
  // Geometry
    R(CMD_REFRESH_AUTO_TAB_STOP, Geometry),
    R(CMD_RULER_10_UNITS, Geometry),
    R(CMD_RULER_8_UNITS, Geometry),
    R(CMD_SHOW_TAB_STOP, Geometry),
    R(CMD_TAB_WIDTH_2, Geometry),
    R(CMD_TAB_WIDTH_4, Geometry),
    R(CMD_TAB_WIDTH_8, Geometry),
    R(CMD_TAB_WIDTH_SPECIFY, Geometry),
    R(CMD_TSV_MODE, Geometry),
    R(CMD_CSV_MODE, Geometry),
    R(CMD_TAB_FREE, Geometry),
    R(CMD_SORT_COLUMN_DOWN, Geometry),
    R(CMD_SORT_COLUMN_UP, Geometry),
    R(CMD_SORT_COLUMN_DIALOG, Geometry),
    R(CMD_TSV_DETAIL, Geometry),
    R(CMD_RULER_DETAIL, Geometry),
  // SearchWindow
    RANGEF(CMD_MACRO_BLOCK1, CMD_MACRO_BLOCK1 + 14, SearchWindow, kLoading),
    RANGEF(CMD_MACRO_BLOCK2, CMD_MACRO_BLOCK2 + 14, SearchWindow, kLoading),
    RANGEF(CMD_MACRO_BLOCK3, CMD_MACRO_BLOCK3_LAST, SearchWindow, kLoading),
    R(CMD_FIND, SearchWindow),
    R(CMD_FIND_NEXT, SearchWindow),
    R(CMD_FIND_PREVIOUS, SearchWindow),
    R(CMD_REPLACE, SearchWindow),
    R(CMD_FIND_UP, SearchWindow),
    R(CMD_FIND_DIALOG_DOWN, SearchWindow),
    R(CMD_FIND_DIALOG_UP, SearchWindow),
    R(CMD_RETURN_TO_SEARCH_START, SearchWindow),
    R(CMD_FIND_WORD, SearchWindow),
    R(CMD_GET_FIND_TEXT, SearchWindow),
    R(CMD_SELECT_ALL_FOUND, SearchWindow),
    R(CMD_COLOR_MARKER_ALL_FOUND, SearchWindow),
    R(CMD_CLEAR_COLOR_MARKER_ALL_FOUND, SearchWindow),
    R(CMD_FIND_MARKER_LIST, SearchWindow),
    R(CMD_HIGHLIGHT_FOUND, SearchWindow),
    R(CMD_SEARCH_BOX, SearchWindow),
    R(CMD_GREP, SearchWindow),
    R(CMD_GREP_REPLACE, SearchWindow),
    R(CMD_TAG_JUMP, SearchWindow),
    R(CMD_DIRECT_TAG_JUMP, SearchWindow),
    R(CMD_BACK_TAG_JUMP, SearchWindow),
    R(CMD_NEXT_RESULT, SearchWindow),
    R(CMD_PREVIOUS_RESULT, SearchWindow),
    R(CMD_RESULT_AT_CARET, SearchWindow),
    RF(CMD_OUTLINE, SearchWindow, kLoading),
    RF(CMD_SELECT_HIGHLIGHTED_AREA, SearchWindow, kSearchLoop),
    RF(CMD_NEXT_FUNCTION, SearchWindow, kCaretMove),
    RF(CMD_PREVIOUS_FUNCTION, SearchWindow, kCaretMove),
    R(CMD_HELP1, SearchWindow),
    R(CMD_MSDN_LIBRARY, SearchWindow),
    R(CMD_HELP2, SearchWindow),
    R(CMD_MACRO_HELP, SearchWindow),
    R(CMD_HELP3, SearchWindow),
    R(CMD_HELP4, SearchWindow),
    R(CMD_HELP5, SearchWindow),
    R(CMD_HELP6, SearchWindow),
    R(CMD_RECORD, SearchWindow),
    R(CMD_PLAY, SearchWindow),
    R(CMD_SAVE_RECORD, SearchWindow),
    R(CMD_LOAD_RECORD, SearchWindow),
    RF(CMD_EXECUTE_MACRO, SearchWindow, kLoading),
    R(CMD_REPEAT_PLAY, SearchWindow),
  // KeyMenu
    R(CMD_TOOLBAR, KeyMenu),
    R(CMD_STATUS_BAR, KeyMenu),
    R(CMD_FUNCTION_KEY_BAR, KeyMenu),
    R(CMD_COLUMN_WINDOW_WIDTH, KeyMenu),
    R(CMD_COLUMN_FIX, KeyMenu),
    R(CMD_COLUMN_MAX, KeyMenu),
    R(CMD_FULL_SCREEN, KeyMenu),
    R(CMD_SCROLL_LINK, KeyMenu),
    R(CMD_COMPARE_FILE, KeyMenu),
    R(CMD_WINDOW_LIST, KeyMenu),
    RF(CMD_ENVIRONMENT, KeyMenu, kLoading),
    RF(CMD_FILETYPE_CONFIG, KeyMenu, kLoading),
    R(CMD_KEY_ASSIGN, KeyMenu),
    R(CMD_EDIT_USER_MENU, KeyMenu),
    R(CMD_CLEAR_HISTORY, KeyMenu),
    RF(CMD_BACKUP_ENVIRONMENT, KeyMenu, kSwitching),
    R(CMD_OPEN_IT, KeyMenu),
    R(CMD_OPEN_IT_IN_EDITOR, KeyMenu),
    RF(CMD_COPY_IT, KeyMenu, kSearchLoop),
  // WindowCore
    R(CMD_NEXT_RESULT, WindowCore),
    R(CMD_PREVIOUS_RESULT, WindowCore),
    R(CMD_NEXT_COMPARE, WindowCore),
    R(CMD_PREVIOUS_COMPARE, WindowCore),
    R(CMD_COLOR_MARKER, WindowCore),
    R(CMD_DELETE_COLOR_MARKER, WindowCore),
    RF(CMD_NEXT_COLOR_MARKER, WindowCore, kSearchLoop),
    R(CMD_PREVIOUS_COLOR_MARKER, WindowCore),
    R(CMD_COLOR_MARKER_DETAIL, WindowCore),
    R(CMD_DELETE_ALL_COLOR_MARKERS, WindowCore),
    R(CMD_SELECT_COLOR_MARKER, WindowCore),
    R(CMD_RESERVE_MULTI_SELECT, WindowCore),
    R(CMD_SELECT_RESERVED_MULTI, WindowCore),
    R(CMD_CLEAR_RESERVED_MULTI, WindowCore),
    R(CMD_CLEAR_ALL_RESERVED_MULTI, WindowCore),
    R(CMD_FOLD, WindowCore),
    R(CMD_UNFOLD, WindowCore),
    RF(CMD_NEXT_FOLDABLE, WindowCore, kCaretMove),
    RF(CMD_PREVIOUS_FOLDABLE, WindowCore, kCaretMove),
    R(CMD_FOLD_ALL, WindowCore),
    R(CMD_UNFOLD_ALL, WindowCore),
    RF(CMD_SELECT_FOLDABLE_AREA, WindowCore, kSearchLoop),
    R(CMD_FOLDING_MARGIN, WindowCore),
    RF(CMD_NEXT_HEADLINE, WindowCore, kCaretMove),
    RF(CMD_PREVIOUS_HEADLINE, WindowCore, kCaretMove),
    RF(CMD_SELECT_WORD, WindowCore, kSearchLoop),
    R(CMD_CUT_WORD, WindowCore),
    RF(CMD_COPY_WORD, WindowCore, kSearchLoop),
    RF(CMD_FAST_CURSOR_UP, WindowCore, kCaretMove),
    RF(CMD_FAST_CURSOR_DOWN, WindowCore, kCaretMove),
    R(CMD_BIG_FONT, WindowCore),
    R(CMD_SMALL_FONT, WindowCore),
    R(CMD_DELETE_LINE_2, WindowCore),
    R(CMD_HIGHLIGHT_FOUND, WindowCore),
    R(CMD_MAKE_TAGS, WindowCore),
    R(CMD_VERSION_CHECK, WindowCore),
    R(CMD_CLIPBOARD_HISTORY, WindowCore),
    R(CMD_KANJI_REGIST, WindowCore),
    R(CMD_ENCODING, WindowCore),
    R(CMD_TATEGAKI, WindowCore),
    R(CMD_MULTI_COLUMN, WindowCore),
    R(CMD_SWITCH_PANE_FOCUS, WindowCore),
    R(CMD_SWITCH_PANE_FOCUS_BACK, WindowCore),
    R(CMD_RECONVERT, WindowCore),
    R(CMD_RESUME_CAPSLOCK, WindowCore),
    R(CMD_ABOUT, WindowCore),
    R(CMD_REGIST_NO_SPLIT_WORD, WindowCore),
  // Bar
    R(CMD_STATUS_BAR, Bar),
    R(CMD_FUNCTION_KEY_BAR, Bar),
    R(CMD_DIVIDE_WINDOW, Bar),
    R(CMD_DIVIDE_WINDOW_RL, Bar),
    R(CMD_SWITCH_DIVIDED, Bar),
    R(CMD_NEXT_EDITOR, Bar),
    R(CMD_PREVIOUS_EDITOR, Bar),
    R(CMD_NEXT_EDITOR_MINIMIZE, Bar),
    R(CMD_PREVIOUS_EDITOR_MINIMIZE, Bar),
    R(CMD_NEXT_TAB, Bar),
    R(CMD_PREVIOUS_TAB, Bar),
    RF(CMD_HEADLINE_BAR, Bar, kSearchLoop),
  // Toolbar, Conversion, Program, CharCount
    R(CMD_TOOLBAR, ToolbarSwitch),
    R(CMD_SHIFT_TAB, Conversion),
    R(CMD_INDENT, Conversion),
    R(CMD_UNINDENT, Conversion),
    R(CMD_TAB_TO_SPACE, Conversion),
    R(CMD_SPACE_TO_TAB, Conversion),
    R(CMD_TO_UPPER_CASE, Conversion),
    R(CMD_TO_LOWER_CASE, Conversion),
    R(CMD_TO_HANKAKU, Conversion),
    R(CMD_TO_ZENKAKU_HIRAGANA, Conversion),
    R(CMD_TO_ZENKAKU_KATAKANA, Conversion),
    R(CMD_TO_HANKAKU_ALPHABET, Conversion),
    R(CMD_TO_ZENKAKU_ALPHABET, Conversion),
    R(CMD_TO_HANKAKU_KATAKANA_ONLY, Conversion),
    R(CMD_TO_ZENKAKU_KATAKANA_ONLY, Conversion),
    R(CMD_SORT, Conversion),
    RANGE(CMD_FILTER_FIRST, CMD_FILTER_LAST, Conversion),
    R(CMD_EXECUTE_PROGRAM, Program),
    R(CMD_COUNT_CHARACTERS, CharCount),
    RANGE(CMD_COMPLETE, CMD_COMPLETE_9, Completion),
    RANGE(CMD_COMPLETE_UP, CMD_COMPLETE_DOWN, Completion),
    R(CMD_KANJI_KEY_SWITCH, Ime),
    R(CMD_KANJI_REGIST, Ime),
  // Menu (the dispatcher withdraws the item: the menu's choice is what is recorded)
    RANGEU(CMD_USER_MENU_FIRST, CMD_USER_MENU_LAST, Menu),
    RU(CMD_COMMAND_LIST, Menu),
    RU(CMD_BOOKMARK_POPUP, Menu),
    RANGEU(CMD_WINDOW_LIST_FIRST, CMD_WINDOW_LIST_LAST, Menu),
  // Caret
    RF(CMD_CURSOR_UP, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_CURSOR_DOWN, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_CURSOR_RIGHT, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_CURSOR_LEFT, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_WORD_RIGHT, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_WORD_LEFT, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_MOVE_TO_WORD_TOP, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_MOVE_TO_WORD_BOTTOM, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_TO_TOP_OF_LINE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_TO_BOTTOM_OF_LINE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_GO_LOGICAL_LINE_TOP, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_GO_LOGICAL_LINE_END, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_TOP_OF_FILE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_BOTTOM_OF_FILE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_NEXT_PAGE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_PREVIOUS_PAGE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_HALF_NEXT_PAGE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_HALF_PREV_PAGE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_SCROLL_UP, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_SCROLL_UP_2, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_SCROLL_DOWN, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_SCROLL_DOWN_2, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_JUMP_TO_PARENTHESIS, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_JUMP_TO_TAG, Caret, CMDROW_UNRECORD | kSearchLoop),
    RF(CMD_EDIT_MARK_DOWN, Caret, CMDROW_UNRECORD | kSearchLoop),
    RF(CMD_EDIT_MARK_UP, Caret, CMDROW_UNRECORD | kSearchLoop),
    RF(CMD_TO_BOTTOM_OF_LINE_2, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_WORD_RIGHT_2, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_PREVIOUS_POSITION, Caret, CMDROW_UNRECORD | kSearchLoop),
    RF(CMD_MOVE_TO_OPEN_BRACE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_MOVE_TO_CLOSE_BRACE, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_BACK_TAB, Caret, CMDROW_UNRECORD | kSearchLoop),
    RF(CMD_FORWARD_TAB, Caret, CMDROW_UNRECORD | kSearchLoop),
    RF(CMD_TO_SCREEN_TOP, Caret, CMDROW_UNRECORD | kCaretMove),
    RF(CMD_TO_SCREEN_BOTTOM, Caret, CMDROW_UNRECORD | kCaretMove),
};

#undef R
#undef RANGE
#undef RU
#undef RANGEU
#undef RF
#undef RANGEF

}  // namespace

const CommandRowTable* WindowCommandTable() {
  static const CommandRowTable table = {kRows, static_cast<int>(sizeof kRows / sizeof kRows[0])};
  return &table;
}

const CommandRow* CommandTableRows(int* count) {
  *count = WindowCommandTable()->count;
  return kRows;
}

const CommandRow* FindCommandRow(uint16_t command, const CommandRow* after) {
  return FindCommandRowIn(WindowCommandTable(), command, after);
}
