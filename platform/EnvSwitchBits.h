// Bits of the Env setting "SpecialFlags": a word of switches for unusual situations that
// the settings dialog mostly does not show. The settings record keeps the word as stored
// (fields.env.SpecialFlags); the process-wide copy g_dwSpecialFlags (platform/ShellServices.h)
// serves code that has no settings record at hand.
#pragma once
#include <stdint.h>

enum SpecialFlagBit : uint32_t {
  SPECIAL_SWAP_IN_PROGRAM_FOLDER = 0x1,        // swap files beside the program, not in the temp folder
  SPECIAL_CLIPHIST_IN_PROGRAM_FOLDER = 0x1,    // the same bit: the clipboard history file there too
  SPECIAL_SPECIAL_FACE = 0x8,                  // treat the text face as a special (non-proportional) one
  SPECIAL_ENCODE_DUMP = 0x40,                  // the Auto sense dialog writes "EncodeDump.txt"
  SPECIAL_NO_DIALOG_HOOKS = 0x80,              // common dialogs run without the editor's hooks
  SPECIAL_DATED_DUMP = 0x100,                  // fault reports take dated file names
  SPECIAL_HELP_HERE = 0x400,                   // help opens from this process, not through the resident one
  SPECIAL_NO_SLOW_PASS_MESSAGE = 0x800,        // "No more this message" of the slow-colouring question
  SPECIAL_VIEW_TOGGLES_WINDOW_ONLY = 0x1000,   // view switches change the window, never the configuration
  // Kept save buffers and the free-memory test before commands; row starts taken as line
  // starts by the colouring and the double-byte test.
  SPECIAL_CAREFUL_MEMORY = 0x2000,
  SPECIAL_DIVIDED_VIEW = 0x8000,               // "divide window" uses the divided view
  SPECIAL_NO_OWN_CARET = 0x10000,              // tab mode with common frames keeps the system caret
  SPECIAL_KEEP_KEY_REPEATS = 0x80000,          // queued auto-repeats of Up and Down are not dropped
  SPECIAL_HSCROLL_BY_NEED = 0x200000,          // the horizontal scroll bar is shown when needed
  SPECIAL_RELOAD_DEFAULT_ENCODING = 0x400000,  // Reload reads in the configuration's default encoding
  SPECIAL_NO_NETWORK_LOGON = 0x800000,         // no logon or reconnection for \\server\share paths
  SPECIAL_OLD_TAB_OPTION = 0x1000000,          // an older tab option, moved into TabEditEx2 on load
  SPECIAL_PLAIN_WINDOW_LIST = 0x8000000,       // window-list items are plain text
  SPECIAL_TITLE_QUERY_FULL_PATH = 0x10000000,  // the title query answers with the full path
  SPECIAL_TRACE = 0x20000000,                  // the debug log traces (the resident process, the clipboard)
  SPECIAL_CLIPBOARD_LISTENER = 0x40000000,     // the clipboard history listens to the clipboard, no viewer chain
  SPECIAL_KEEP_FONT_CHARSET = 0x80000000u,     // the font keeps its own charset
};
