/*
 * Turns a virtual key with its Shift, Ctrl and Alt state into the command stored for it in the
 * shared block, and reads menu records from the same table. KeyTableCommand drives the lookup:
 * helpers translate the key into a row position or code, and the Read functions fetch the word
 * there. Nothing is cached or locked here. Slots, codes and items out of range read as 0, just
 * like an unassigned key, and writes to them are dropped.
 */
#include "config/KeyTable.h"

#include <string.h>

namespace {

// Blocks of KeyEx2 by modifier combination: codes 32-63 and 64-79 (0: no block).
constexpr uint32_t kBlock32[8] = {HM_KEYEX2_PLAIN_32,     HM_KEYEX2_SHIFT_32,    HM_KEYEX2_CTRL_32,
                                  HM_KEYEX2_CTRL_SHIFT_32, HM_KEYEX2_ALT_32,      HM_KEYEX2_ALT_SHIFT_32,
                                  HM_KEYEX2_CTRL_ALT_32,  HM_KEYEX2_CTRL_ALT_SHIFT_32};
constexpr uint32_t kBlock64[8] = {HM_KEYEX2_PLAIN_64,     0,                     HM_KEYEX2_CTRL_64,
                                  HM_KEYEX2_CTRL_SHIFT_64, HM_KEYEX2_ALT_64,      HM_KEYEX2_ALT_SHIFT_64,
                                  HM_KEYEX2_CTRL_ALT_64,  HM_KEYEX2_CTRL_ALT_SHIFT_64};
// Rows exist only with Ctrl or Alt. The first two entries are fillers that KeyTableCommand never
// reaches, because modifiers is at least 2 when it indexes this.
constexpr int kRowBase[8] = {0, 0, KEYSLOT_ROW_CTRL, KEYSLOT_ROW_CTRL_SHIFT, KEYSLOT_ROW_ALT, KEYSLOT_ROW_ALT_SHIFT,
                             KEYSLOT_ROW_CTRL_ALT, KEYSLOT_ROW_CTRL_ALT_SHIFT};

// Words are stored low byte first and read bytewise, so alignment does not matter: bytes 0xD2 0x01
// give 0x01D2, which is 466.
uint16_t ReadU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

const uint8_t* BlockBytes(const TarnwickSharedMem* block) { return reinterpret_cast<const uint8_t*>(block); }

// The Shift slots 80-89 and the plain extended codes 64-70 share one key order.
constexpr UINT kEditKeys[10] = {VK_HOME, VK_END, VK_BACK, VK_RETURN, VK_INSERT, VK_DELETE, VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT};

int EditKeyIndex(UINT vk) {
  for (int i = 0; i < 10; i++)
    if (kEditKeys[i] == vk) return i;
  return -1;
}

}  // namespace

uint16_t ReadKeySlot(const TarnwickSharedMem* block, int slot) {
  if (slot < 0 || slot >= KEYSLOT_COUNT) return 0;
  return ReadU16(block->keyTable + 2 * slot);
}

void WriteKeySlot(TarnwickSharedMem* block, int slot, uint16_t command) {
  if (slot >= 0 && slot < KEYSLOT_COUNT) WriteU16(block->keyTable + 2 * slot, command);
}

uint16_t ReadKeyExWord(const TarnwickSharedMem* block, int word) {
  if (word < 0 || word >= 10) return 0;
  return ReadU16(block->keyEx + 2 * word);
}

// Offsets count from the start of the block, where the key table lies, so 0 is never a real
// extended slot and can mean "none". Ctrl with code 69 gives HM_KEYEX2_CTRL_64 + 10.
uint32_t ExtendedSlotOffset(int modifiers, int code) {
  if (modifiers < 0 || modifiers > 7) return 0;
  if (code >= 32 && code < 64) return kBlock32[modifiers] + 2 * (uint32_t)(code - 32);
  if (code >= 64 && code < 80 && kBlock64[modifiers]) return kBlock64[modifiers] + 2 * (uint32_t)(code - 64);
  return 0;
}

uint16_t ReadExtendedSlot(const TarnwickSharedMem* block, int modifiers, int code) {
  uint32_t at = ExtendedSlotOffset(modifiers, code);
  return at ? ReadU16(BlockBytes(block) + at) : 0;
}

void WriteExtendedSlot(TarnwickSharedMem* block, int modifiers, int code, uint16_t command) {
  uint32_t at = ExtendedSlotOffset(modifiers, code);
  if (at) WriteU16(reinterpret_cast<uint8_t*>(block) + at, command);
}

// For Ctrl+C, 'C' gives 23 + 2 = 25 and KeyTableCommand reads slot 90 + 25 = 115. Digits and
// numeric pad keys give -1, which sends the caller on to ExtendedKeyCode.
int KeyRowPosition(UINT vk) {
  if (vk >= VK_F1 && vk <= VK_F12) return (int)(vk - VK_F1);
  if (vk >= 'A' && vk <= 'Z') return KEYROW_A + (int)(vk - 'A');
  switch (vk) {
    case VK_HOME: return KEYROW_HOME;
    case VK_END: return KEYROW_END;
    case VK_BACK: return KEYROW_BKSP;
    case VK_RETURN: return KEYROW_ENTER;
    case VK_INSERT: return KEYROW_INS;
    case VK_DELETE: return KEYROW_DEL;
    case VK_UP: return KEYROW_UP;
    case VK_DOWN: return KEYROW_DOWN;
    case VK_RIGHT: return KEYROW_RIGHT;
    case VK_LEFT: return KEYROW_LEFT;
    case 0xC0:
    case 0x40: return 22;  // "@" on the Japanese layout
    case 0xDB: return 49;
    case 0xDC: return 50;
    case 0xDD: return 51;
    case 0xDE: return 52;
    case 0xE2: return 53;
    case 0xBC: return 54;
    case 0xBE:
    case VK_NONCONVERT: return 55;
    default: return -1;
  }
}

int ExtendedKeyCode(UINT vk, int withCtrlOrAlt) {
  switch (vk) {
    case VK_TAB: return 32;
    case VK_ESCAPE: return 33;
    case VK_SPACE: return 34;
    case VK_PRIOR: return 35;
    case VK_NEXT: return 36;
    case VK_MULTIPLY: return 47;
    case VK_ADD: return 48;
    case VK_DECIMAL: return 49;
    case VK_SUBTRACT: return 50;
    case VK_DIVIDE: return 51;
    default: break;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return 37 + (int)(vk - VK_NUMPAD0);
  // Codes 64 to 70 stand for different keys in the two branches, so the flag must match the block
  // that is read afterwards. With it set, Bksp, Enter, Del and the arrows give -1; they have row
  // positions instead.
  if (withCtrlOrAlt) {
    if (vk >= '0' && vk <= '9') return 64 + (int)(vk - '0');
    switch (vk) {
      case 0xBD: return 74;
      case 0xBF: return 75;
      case 0xBA: return 76;
      case 0xBB: return 77;
      default: return -1;
    }
  }
  constexpr UINT kPlain[7] = {VK_BACK, VK_RETURN, VK_DELETE, VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT};
  for (int i = 0; i < 7; i++)
    if (kPlain[i] == vk) return KEYCODE_PLAIN_BKSP + i;
  return -1;
}

uint16_t KeyTableCommand(const TarnwickSharedMem* block, int notCua, UINT vk, int shift, int ctrl, int alt) {
  const int modifiers = KeyModifiers(shift, ctrl, alt);
  auto extended = [&](int code) -> uint16_t {
    if (!notCua || code < 0) return 0;
    return ReadExtendedSlot(block, modifiers, code);
  };
  if (ctrl || alt) {
    int position = KeyRowPosition(vk);
    // A key with a row position ends here even when its slot holds 0; the extended blocks are not
    // tried as a second source.
    if (position >= 0) return ReadKeySlot(block, kRowBase[modifiers] + position);
    return extended(ExtendedKeyCode(vk, 1));
  }
  if (shift) {
    if (vk >= VK_F1 && vk <= VK_F12) {
      uint16_t command = ReadKeySlot(block, KEYSLOT_SHIFT_F1 + (int)(vk - VK_F1));
      // Groups as (command || vk != VK_F4) ? command : built-in, so an assigned F4 keeps its
      // command and an unassigned F5 still gives 0.
      return command || vk != VK_F4 ? command : KEY_BUILTIN_SHIFT_F4;
    }
    int edit = EditKeyIndex(vk);
    if (edit >= 0) return ReadKeySlot(block, KEYSLOT_SHIFT_KEYS + edit);
    int code = ExtendedKeyCode(vk, 0);
    return code >= 32 && code < 64 ? extended(code) : 0;
  }
  // Ins, Home and End have to be picked out before the last return, since ExtendedKeyCode has no
  // plain code for them and gives -1.
  if (vk == VK_INSERT) return ReadKeySlot(block, KEYSLOT_INS);
  if (vk >= VK_F1 && vk <= VK_F12) {
    uint16_t command = ReadKeySlot(block, KEYSLOT_F1 + (int)(vk - VK_F1));
    return command || vk != VK_F4 ? command : KEY_BUILTIN_F4;
  }
  if (vk == VK_HOME) return ReadKeySlot(block, KEYSLOT_HOME);
  if (vk == VK_END) return ReadKeySlot(block, KEYSLOT_END);
  return extended(ExtendedKeyCode(vk, 0));
}

uint16_t MenuRecordAccel(const TarnwickSharedMem* block, int menu, int item) {
  if (menu < 0 || menu > RIGHT_CLICK_MENU || item < 0 || item >= MENU_RECORD_ITEMS) return 0;
  return ReadU16(block->keyTable + MenuRecordOffset(menu) + 2 * item);
}

// Commands follow the 25 accelerator words, 50 bytes on: item 3 of menu 0 has its accelerator at
// byte 298 and its command at 292 + 50 + 6 = 348.
uint16_t MenuRecordCommand(const TarnwickSharedMem* block, int menu, int item) {
  if (menu < 0 || menu > RIGHT_CLICK_MENU || item < 0 || item >= MENU_RECORD_ITEMS) return 0;
  return ReadU16(block->keyTable + MenuRecordOffset(menu) + 2 * MENU_RECORD_ITEMS + 2 * item);
}

int MenuRecordItemCount(const TarnwickSharedMem* block, int menu) {
  int n = 0;
  while (n < MENU_RECORD_ITEMS && MenuRecordCommand(block, menu, n)) n++;
  return n;
}

uint8_t MenuOptionBits(const TarnwickSharedMem* block) { return block->keyTable[HM_KEY_MENU_OPTIONS]; }

// The bound of 8 keeps the read off slot 611, where the menu titles begin.
uint16_t MenuQuickWait(const TarnwickSharedMem* block, int index) {
  return index >= 0 && index < 8 ? ReadKeySlot(block, KEYSLOT_QUICK_WAIT + index) : 0;
}
