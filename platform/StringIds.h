// Ids of the program's own string table (app/res/Vessa.rc) as the code below the windows
// and the shell asks for them. The comment is the text; several subsystems keep tables of
// their own for the strings only they show (search, tags, key and command names).
#pragma once

enum ProgramStringId : unsigned {
  IDS_SAVE_CHANGES = 1,              // " was changed. Save changes ?"
  IDS_READ_ONLY_SAVE = 2,            // "Cannot save because this is read-only."
  IDS_NEW_MARK = 7,                  // "(new)"
  IDS_UPDATED_MARK = 8,              // "(updated)"
  IDS_NOT_ENOUGH_MEMORY = 12,        // "Not Enough memory."
  IDS_SWAP_CREATE_FAILED = 13,       // "Fatal Error: Cannot create temporary file."
  IDS_SWAP_WRITE_FAILED = 14,        // "Fatal Error: Cannot write temporary file."
  IDS_SWAP_READ_FAILED = 15,         // "Fatal Error: Cannot read temporary file."
  IDS_LINE_LIMIT = 18,               // "Line count reached limit. Change maximum lines by ..."
  IDS_CANNOT_START_EDITOR = 23,      // "Cannot execute Vessa Editor"
  IDS_EXIT_ALL_NAME = 34,            // "Exit all" (the keys-and-menus table's command name)
  IDS_READONLY_MARK = 107,           // "(readonly)"
  IDS_INVALID_OPTION = 111,          // "Invalid option: "
  IDS_OPENED_ALREADY = 117,          // " was opened already. Do you open it twice ?"
  IDS_PROGRAM_CAPTION = 118,         // "Vessa Editor": the caption of the program's boxes
  IDS_RECORDING = 128,               // "Recording !"
  IDS_LOAD_RECORD = 132,             // "Load record": the macro-file dialog's title for Load record
  IDS_EXECUTE_MACRO = 229,           // "Execute macro": ... for Execute macro
  IDS_PROGRAM_FILE = 154,            // "VESSA.EXE": begins every command line the program builds
  IDS_TRAY_TIP = 179,                // "Vessa Editor": the tip of the resident process's icon
  IDS_RESIDENT_NEW = 182,            // "&New": the resident window's system menu
  IDS_RESIDENT_OPEN = 183,           // "&Open..."
  IDS_RESIDENT_RESTORE_DESKTOP = 257, // "&Restore Desktop"
  IDS_RESIDENT_FOLDER = 272,         // "&Folder"
  IDS_RESIDENT_CLIPBOARD_HISTORY = 305, // "Clipboard &History..."
  IDS_RESIDENT_GREP = 321,           // "&grep..."
  IDS_CLOSE_RESIDENT = 377,          // "Close the Resident Vessa Editor"
  IDS_BROWSING_MARK = 244,           // "(Browsing)"
  IDS_STOP_MACRO_QUESTION = 215,     // "Do you want to stop macro execution?"
  IDS_FATAL_INTERNAL = 287,          // "Fatal internal error."
  IDS_HELPER_LIBRARY_OLD = 356,      // "TARNMSUB.DLL is old for this vessa.exe"
  IDS_FACE_COURIER = 390,            // "Courier": the dialogs' fixed face
  IDS_FACE_FIXEDSYS = 393,           // "FixedSys": the fixed face of the text window's fallback
  IDS_SETTINGS_KEY_NAME = 452,       // "Vessa": the last part of the settings root
  IDS_SHORTCUT_NAME = 568,           // "Vessa": name and description of the start-menu shortcut
  IDS_TOO_MANY_EDITORS = 618,        // "Overflow Vessa execution. ..."
  IDS_DEFAULT_PRINTER_MISSING = 148, // "Default printer is not selected."
  IDS_PRINTER_OPEN_FAILED = 149,     // "Cannot open printer."
  IDS_PRINT_FAILED = 150,            // "Print failed."
  IDS_PRINT_OVERFLOW_BEFORE = 288,   // "" (the text before the count of overflowing characters)
  IDS_PRINT_OVERFLOW = 289,          // "Characters overflowed over paper right end. Automatically repaired."
  IDS_MARGIN_MINIMUM_END = 297,      // "- )": ends the minimum shown beside a margin
  IDS_PRINT_ADDIN_MISSING = 637,     // "Not found print addin."
  IDS_FONT_SAME_AS = 647,            // "(Same as edit font)": the font list's first entry
  IDS_FILE_NAME_TOO_LONG = 650,      // "File name too long."
  IDS_CRASH_SEE_DUMP = 651,          // "Tarnwick error. ... dump.txt ..." (a fault of the program)
  IDS_DEBUG_SEE_DUMP = 652,          // the same, after a debug report the program wrote itself
  IDS_CLIPBOARD_OPEN_FAILED = 681,   // "Error at OpenClipboard"
  IDS_PART_NO_ALIGN_QUESTION = 653,  // "When not use 'Line alignment', the content of the file might break. ..."
  IDS_PART_OF_FILE_TITLE = 654,      // "Open part of file": the caption of that question
  IDS_CRASH_SAVE_WARNING = 655,      // "You can try save file, before terminate program. ..." (after a fault)
  IDS_CRASH_SAVE_NAME = 656,         // "(Please save it by the different file name).txt": the name it offers
  // The settings file the INI library could not read whole (%s: its path).
  IDS_SETTINGS_FILE_HELD = 1960,       // "The settings file is in use by another program: ..."
  IDS_SETTINGS_FILE_TOO_LARGE = 1961,  // "The settings file is too large to read: ..."
  IDS_SETTINGS_FILE_UNREADABLE = 1962, // "The settings file could not be read: ..."
  IDS_SETTINGS_FILE_DAMAGED = 1963,    // "These parts of the settings file could not be read ..."
  IDS_SETTINGS_FILE_LINE = 1964,       // "Line %u: %s"
  IDS_SETTINGS_FILE_LINES = 1965,      // "Lines %u-%u: %s"
  // A document whose load changed bytes of its file.
  IDS_LOSSY_LOAD_MARK = 1970,          // "(Not as in the file)": the title's mark
  IDS_LOSSY_SAVE_QUESTION = 1971,      // "%s ... %s ... Save over the file?" (the path, the changes)
  IDS_LOSSY_LOAD_ERRORS = 1972,        // "- %u bytes ... (the first on line %u) ..."
  IDS_LOSSY_LOAD_NULS = 1973,          // "- %u NUL characters (the first on line %u) became spaces."
};
