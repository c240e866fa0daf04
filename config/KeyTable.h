// The key assignment: where a key with its Shift, Ctrl and Alt state finds its command
// in the blocks that every editor process shares (the 903-slot table at the start of
// TarnwickSharedMem, "KeyEx" and the extended-key blocks of "KeyEx2"), and the user-menu
// records that live in the same table.
//
// Table slots (a slot n is the u16 at byte 2n; 0 = nothing assigned):
//   SLOTS    MEANING
//   0-49     the right-click menu (a MenuRecord, bytes 0-99)
//   50       Ins
//   51-64    F1-F12, Home, End
//   65-67    left double-click, right button, left triple-click in the text
//   68-79    Shift+F1 to Shift+F12
//   80-89    Shift+Home, End, Bksp, Enter, Ins, Del, Up, Down, Right, Left
//   90-145   Ctrl row
//   146-545  Menu1-Menu8 (eight MenuRecords, bytes 292-1091)
//   546      menu option bits (byte 1092; byte 1093 zero)
//   547-602  Ctrl+Shift row
//   603-610  quick-key waits of Menu1-Menu8 (tenths of a second; 255 for Menu8: Esc prefix)
//   611-678  titles of Menu1-Menu8 (17 bytes each, bytes 1222-1357)
//   679-734  Alt row;  735-790 Alt+Shift;  791-846 Ctrl+Alt;  847-902 Ctrl+Alt+Shift
//
// A row holds 56 keys by position: 0-11 F1-F12, 12 Home, 13 End, 14 Bksp, 15 Enter,
// 16 Ins, 17 Del, 18-21 Up, Down, Right, Left, 22 the key 0xC0 (and 0x40), 23-48 A-Z,
// 49-52 the keys 0xDB-0xDE, 53 0xE2, 54 comma, 55 period (and VK_NONCONVERT).
//
// Plain letters, digits and punctuation without Ctrl or Alt have no slot: they are text.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HelperBlock.h"

// Flags of a key lookup (the low 16 bits set: Shift and Ctrl come from the keyboard).
enum : uint32_t {
  KEYFLAG_LIVE = 0x1,
  KEYFLAG_SHIFT = 0x10000,
  KEYFLAG_CTRL = 0x20000,
  KEYFLAG_ALT = 0x20000000,
};

enum : int {
  KEYSLOT_INS = 50,
  KEYSLOT_F1 = 51,
  KEYSLOT_F4 = 54,
  KEYSLOT_HOME = 63,
  KEYSLOT_END = 64,
  KEYSLOT_MOUSE = 65,          // 65 + 0, 1, 2
  KEYSLOT_SHIFT_F1 = 68,
  KEYSLOT_SHIFT_F4 = 71,
  KEYSLOT_SHIFT_KEYS = 80,     // Shift+Home .. Shift+Left
  KEYSLOT_ROW_CTRL = 90,
  KEYSLOT_MENU_OPTIONS = 546,
  KEYSLOT_ROW_CTRL_SHIFT = 547,
  KEYSLOT_QUICK_WAIT = 603,    // + menu index
  KEYSLOT_ROW_ALT = 679,
  KEYSLOT_ROW_ALT_SHIFT = 735,
  KEYSLOT_ROW_CTRL_ALT = 791,
  KEYSLOT_ROW_CTRL_ALT_SHIFT = 847,
  KEYSLOT_COUNT = 903,
  KEY_ROW_KEYS = 56,
};

// Row positions named elsewhere.
enum : int {
  KEYROW_HOME = 12,
  KEYROW_END = 13,
  KEYROW_BKSP = 14,
  KEYROW_ENTER = 15,
  KEYROW_INS = 16,
  KEYROW_DEL = 17,
  KEYROW_UP = 18,
  KEYROW_DOWN = 19,
  KEYROW_RIGHT = 20,
  KEYROW_LEFT = 21,
  KEYROW_A = 23,
  KEYROW_OPEN_BRACKET = 49,    // the key 0xDB
  KEYROW_CLOSE_BRACKET = 51,   // the key 0xDD
};

// Modifier combinations, the index of the blocks of the extended keys.
enum : int {
  KEYMOD_NONE = 0,
  KEYMOD_SHIFT = 1,
  KEYMOD_CTRL = 2,
  KEYMOD_CTRL_SHIFT = 3,
  KEYMOD_ALT = 4,
  KEYMOD_ALT_SHIFT = 5,
  KEYMOD_CTRL_ALT = 6,
  KEYMOD_CTRL_ALT_SHIFT = 7,
};
inline int KeyModifiers(int shift, int ctrl, int alt) { return (shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0); }

// Extended key codes: 32 Tab, 33 Esc, 34 Space, 35 PgUp, 36 PgDn, 37-46 Num0-Num9, 47 Num*,
// 48 Num+, 49 Num., 50 Num-, 51 Num/, 52 and 53 wheel up and down; 64-70 Bksp, Enter,
// Del, Up, Down, Right, Left without modifiers, and with Ctrl or Alt 64-73 the digits
// and 74-77 the keys 0xBD, 0xBF, 0xBA, 0xBB.
enum : int {
  KEYCODE_TAB = 32,
  KEYCODE_ESC = 33,
  KEYCODE_WHEEL_UP = 52,
  KEYCODE_WHEEL_DOWN = 53,
  KEYCODE_PLAIN_BKSP = 64,
  KEYCODE_DIGIT_0 = 64,
};

// The built-in commands KeyToCommand gives an unassigned F4 and Shift+F4.
constexpr uint16_t KEY_BUILTIN_F4 = 466;
constexpr uint16_t KEY_BUILTIN_SHIFT_F4 = 467;

// A user menu or the right-click menu: up to 25 items, accelerator words first, then
// their commands; the low byte of an accelerator is its character (255 separator, a
// character at or below the blank none). A zero command ends the list.
constexpr int MENU_RECORD_ITEMS = 25;
constexpr uint32_t MENU_RECORD_BYTES = 100;
constexpr uint8_t MENU_ACCEL_SEPARATOR = 255;
// Byte offset of a menu's record in the table: index 0-7 Menu1-Menu8, 8 the right-click menu.
constexpr int RIGHT_CLICK_MENU = 8;
inline uint32_t MenuRecordOffset(int index) { return index == RIGHT_CLICK_MENU ? 0 : 292 + 100 * (uint32_t)index; }
// Menu option bits (byte 1092).
enum : uint8_t {
  MENUOPT_SHOW_TITLE = 1,
  MENUOPT_NO_MACRO_PREFIX = 2,
  MENUOPT_NO_COPY_PLACEMENT = 4,
};

uint16_t ReadKeySlot(const TarnwickSharedMem* block, int slot);
void WriteKeySlot(TarnwickSharedMem* block, int slot, uint16_t command);
// A word of "KeyEx" (0 tray double-click, 2 middle button, 3 and 4 extra buttons, 5 right
// double-click).
uint16_t ReadKeyExWord(const TarnwickSharedMem* block, int word);
// Byte offset in the block of the extended slot of code under the modifier combination,
// or 0 when there is none (codes 64-79 with Shift alone).
uint32_t ExtendedSlotOffset(int modifiers, int code);
uint16_t ReadExtendedSlot(const TarnwickSharedMem* block, int modifiers, int code);
void WriteExtendedSlot(TarnwickSharedMem* block, int modifiers, int code, uint16_t command);

// The position of a virtual key in a row, or -1.
int KeyRowPosition(UINT virtualKey);
// The extended code of a virtual key: withCtrlOrAlt chooses the digits and the keys
// 0xBA-0xBF over Bksp, Enter, Del and the arrows for codes 64 and up. -1 when none.
int ExtendedKeyCode(UINT virtualKey, int withCtrlOrAlt);

// The command assigned to the key with the modifiers, or 0: the rows for Ctrl or Alt,
// the Shift slots, the plain slots, and the extended blocks (which count only while
// notCua is set). An unassigned F4 gives 466 and Shift+F4 467. Reads no keyboard.
uint16_t KeyTableCommand(const TarnwickSharedMem* block, int notCua, UINT virtualKey, int shift, int ctrl, int alt);

// A menu record's item: its accelerator word and command (0 past the end).
uint16_t MenuRecordAccel(const TarnwickSharedMem* block, int menu, int item);
uint16_t MenuRecordCommand(const TarnwickSharedMem* block, int menu, int item);
// The items up to the first 0 command, at most 25.
int MenuRecordItemCount(const TarnwickSharedMem* block, int menu);
uint8_t MenuOptionBits(const TarnwickSharedMem* block);
// Quick-key wait of Menu(index+1) in tenths of a second (255: Menu8's Esc prefix).
uint16_t MenuQuickWait(const TarnwickSharedMem* block, int index);
