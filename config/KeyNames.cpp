#include "config/KeyNames.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "config/CommandNames.h"
#include "config/KeyTable.h"
#include "platform/TextUtil.h"

namespace {

char g_keyName[96];

// Names of the positions that kinds 0, 1, 4 and 5 share; 15-18 are string resources.
const char* const kPositionNames[23] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Home", "End", "Ins", nullptr, nullptr, nullptr, nullptr, "Middle button-down", "X1 button-down",
    "X2 button-down", "Right double-click"};
constexpr uint32_t kPositionStrings[4] = {IDS_LEFT_DOUBLE_CLICK, IDS_LEFT_DOUBLE_CLICK + 1, IDS_LEFT_DOUBLE_CLICK + 2,
                                          IDS_RESIDENT_DOUBLE_CLICK};
// The Shift slots 80-89 and row positions 12-21.
const char* const kEditKeyNames[10] = {"Home", "End", "Bksp", "Enter", "Ins", "Del", "Up", "Down", "Right", "Left"};
const char* const kPlainExtendedNames[7] = {"Bksp", "Enter", "Del", "Up", "Down", "Right", "Left"};
const char* const kExtendedNames[22] = {"Tab",  "Esc",  "Space", "PgUp", "PgDn", "Num0",     "Num1",      "Num2",
                                        "Num3", "Num4", "Num5",  "Num6", "Num7", "Num8",     "Num9",      "Num*",
                                        "Num+", "Num.", "Num-",  "Num/", "Wheel up", "Wheel down"};
const char* const kDigitRowNames[14] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "/", ":", ";"};
// Prefixes by modifier combination (Shift 1, Ctrl 2, Alt 4), always Alt, Shift, Ctrl.
const char* const kPrefixes[8] = {"",     "Shift+",     "Ctrl+",     "Shift+Ctrl+",
                                  "Alt+", "Alt+Shift+", "Alt+Ctrl+", "Alt+Shift+Ctrl+"};

int Combination(const KeyListState* s) { return (s->modifier & 3) | (s->alt ? 4 : 0); }

const char* Put(const char* prefix, const char* base) {
  snprintf(g_keyName, sizeof g_keyName, "%s%s", prefix, base);
  return g_keyName;
}

const char* Empty() {
  g_keyName[0] = 0;
  return g_keyName;
}

// The base name of a row position ("" for positions that need extended keys while off).
const char* RowBase(const KeyListState* s, int position, char* buffer) {
  if (position < 0 || position >= KEY_ROW_KEYS) return nullptr;
  if (!s->extended && (position == KEYROW_HOME || position == KEYROW_END || position == KEYROW_INS)) return nullptr;
  if (position < 12) {
    snprintf(buffer, 8, "F%d", position + 1);
    return buffer;
  }
  if (position < 22) return kEditKeyNames[position - 12];
  if (position == 54) return "<";
  if (position == 55) return ">";
  char c = (char)(position + 42);
  if (s->englishLayout && position == 22) c = '`';
  if (s->englishLayout && position == 52) c = '\'';
  buffer[0] = c;
  buffer[1] = 0;
  return buffer;
}

const char* PositionName(int position, int extended, char* buffer) {
  if (position < 0 || position > 22) return nullptr;
  if (!extended && position >= 12 && position <= 14) return nullptr;
  if (position < 12) {
    snprintf(buffer, 8, "F%d", position + 1);
    return buffer;
  }
  if (position >= 15 && position <= 18) {
    snprintf(buffer, 64, "%s", LoadResTextShort(kPositionStrings[position - 15]));
    return buffer;
  }
  return kPositionNames[position];
}

// --- the six lists of the key-assignment dialog -----------------------------------------------
struct ListBuilder {
  KeyListEntry* out;
  int n;
  void Add(int kind, int first, int last) {
    for (int i = first; i <= last; i++) out[n++] = {kind, i};
  }
};

// The eight mouse entries of the plain lists, in the dialog's order.
void AddMouseEntries(ListBuilder* b) {
  b->Add(1, 0, 0);
  b->Add(1, 2, 2);
  b->Add(5, 2, 2);
  b->Add(1, 1, 1);
  b->Add(5, 5, 5);
  b->Add(5, 3, 3);
  b->Add(5, 4, 4);
  b->Add(5, 0, 0);
}

struct KeyLists {
  KeyListEntry lists[6][92];
  int counts[6];
};

const KeyLists& Lists() {
  static KeyLists k;
  static bool built = false;
  if (built) return k;
  ListBuilder b{k.lists[0], 0};
  b.Add(0, 0, 11);
  AddMouseEntries(&b);
  k.counts[0] = b.n;
  b = {k.lists[1], 0};
  b.Add(0, 0, 13);
  b.Add(6, 0, 1);
  b.Add(4, 0, 0);
  b.Add(6, 2, 6);
  b.Add(7, 0, 21);
  AddMouseEntries(&b);
  k.counts[1] = b.n;
  b = {k.lists[2], 0};
  b.Add(2, 0, 11);
  b.Add(2, 14, 15);
  b.Add(7, 20, 21);
  k.counts[2] = b.n;
  b = {k.lists[3], 0};
  b.Add(2, 0, 21);
  b.Add(7, 0, 21);
  k.counts[3] = b.n;
  b = {k.lists[4], 0};
  b.Add(3, 0, 11);
  b.Add(3, 14, 15);
  b.Add(3, 17, 55);
  b.Add(7, 20, 21);
  k.counts[4] = b.n;
  b = {k.lists[5], 0};
  b.Add(3, 0, 21);
  b.Add(7, 0, 4);
  b.Add(3, 22, 55);
  b.Add(8, 0, 13);
  b.Add(7, 5, 21);
  k.counts[5] = b.n;
  built = true;
  return k;
}

}  // namespace

const char* KeyName(const KeyListState* s, int kind, int index) {
  char base[64];
  const int combination = Combination(s);
  switch (kind) {
    case 6:
      if (!s->extended || index < 0 || index > 6) return Empty();
      return Put(kPrefixes[combination], kPlainExtendedNames[index]);
    case 7:
      if (!s->extended || index < 0 || index > 21) return Empty();
      return Put(kPrefixes[combination], kExtendedNames[index]);
    case 8: {
      if (!s->extended || index < 0 || index > 13) return Empty();
      const char* name = kDigitRowNames[index];
      if (s->englishLayout && index >= 12) name = index == 12 ? ";" : "=";
      return Put(kPrefixes[combination], name);
    }
    case 0:
    case 1:
    case 4:
    case 5: {
      if (s->alt || s->modifier != 0) return Empty();
      int position = -1;
      if (kind == 0 && index >= 0 && index <= 13) position = index;
      if (kind == 1 && index >= 0 && index <= 2) position = index + 15;
      if (kind == 4 && index == 0) position = 14;
      if (kind == 5 && index >= 0 && index <= 5 && index != 1) position = index == 0 ? 18 : index + 17;
      const char* name = PositionName(position, s->extended, base);
      return name ? Put("", name) : Empty();
    }
    case 2:
      if (s->alt || s->modifier != 1 || index < 0 || index > 21) return Empty();
      if (index < 12) {
        snprintf(base, sizeof base, "F%d", index + 1);
        return Put("Shift+", base);
      }
      if (!s->extended && (index == 12 || index == 13 || index >= 16)) return Empty();
      return Put("Shift+", kEditKeyNames[index - 12]);
    case 3: {
      const char* name = RowBase(s, index, base);
      if (!name) return Empty();
      // Shift alone has no row; with Alt it reads "Alt+Shift+".
      int prefix = combination;
      if (!s->alt && s->modifier == 1) prefix = 0;
      return Put(kPrefixes[prefix], name);
    }
    default:
      return Empty();
  }
}

const KeyListEntry* KeyListForState(int alt, int modifier, int extended, int* count) {
  const KeyLists& k = Lists();
  int list = (alt || modifier >= 2) ? 4 : modifier == 1 ? 2 : 0;
  if (extended) list++;
  if (count) *count = k.counts[list];
  return k.lists[list];
}

KeyLocation KeyEntryLocation(const KeyListState* s, int kind, int index) {
  const int combination = Combination(s);
  constexpr int kRowBase[8] = {0, 0, KEYSLOT_ROW_CTRL, KEYSLOT_ROW_CTRL_SHIFT, KEYSLOT_ROW_ALT, KEYSLOT_ROW_ALT_SHIFT,
                               KEYSLOT_ROW_CTRL_ALT, KEYSLOT_ROW_CTRL_ALT_SHIFT};
  KeyLocation none = {KEYLOC_NONE, 0};
  switch (kind) {
    case 0: return index >= 0 && index <= 13 ? KeyLocation{KEYLOC_SLOT, KEYSLOT_F1 + index} : none;
    case 1: return index >= 0 && index <= 2 ? KeyLocation{KEYLOC_SLOT, KEYSLOT_MOUSE + index} : none;
    case 2: return index >= 0 && index <= 21 ? KeyLocation{KEYLOC_SLOT, KEYSLOT_SHIFT_F1 + index} : none;
    case 3:
      if (index < 0 || index >= KEY_ROW_KEYS || kRowBase[combination] == 0) return none;
      return {KEYLOC_SLOT, kRowBase[combination] + index};
    case 4: return index == 0 ? KeyLocation{KEYLOC_SLOT, KEYSLOT_INS} : none;
    case 5: return index >= 0 && index <= 5 && index != 1 ? KeyLocation{KEYLOC_KEYEX, index} : none;
    case 6: return index >= 0 && index <= 6 ? KeyLocation{KEYLOC_KEYEX2, (int)ExtendedSlotOffset(0, 64 + index)} : none;
    case 7:
      return index >= 0 && index <= 21 ? KeyLocation{KEYLOC_KEYEX2, (int)ExtendedSlotOffset(combination, 32 + index)}
                                       : none;
    case 8: {
      uint32_t at = index >= 0 && index <= 13 && (combination & 6) ? ExtendedSlotOffset(combination, 64 + index) : 0;
      return at ? KeyLocation{KEYLOC_KEYEX2, (int)at} : none;
    }
    default: return none;
  }
}

uint16_t ReadKeyLocation(const TarnwickSharedMem* block, KeyLocation at) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
  switch (at.where) {
    case KEYLOC_SLOT: return ReadKeySlot(block, at.index);
    case KEYLOC_KEYEX: return ReadKeyExWord(block, at.index);
    case KEYLOC_KEYEX2: return (uint16_t)(bytes[at.index] | (bytes[at.index + 1] << 8));
    default: return 0;
  }
}

void WriteKeyLocation(TarnwickSharedMem* block, KeyLocation at, uint16_t command) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(block);
  switch (at.where) {
    case KEYLOC_SLOT: WriteKeySlot(block, at.index, command); break;
    case KEYLOC_KEYEX:
      if (at.index >= 0 && at.index < 10) memcpy(block->keyEx + 2 * at.index, &command, 2);
      break;
    case KEYLOC_KEYEX2:
      bytes[at.index] = (uint8_t)command;
      bytes[at.index + 1] = (uint8_t)(command >> 8);
      break;
    default: break;
  }
}

const KeyWalkEntry* MenuKeyWalk(int* count) {
  // 14 + 1 + 7 + 22 + 22 + 22 + 6 x (56 + 22 + 14)
  static KeyWalkEntry walk[640];
  static int n = 0;
  if (n == 0) {
    auto add = [](int alt, int modifier, int kind, int first, int last) {
      for (int i = first; i <= last; i++) walk[n++] = {{alt, modifier, 0, 0}, {kind, i}};
    };
    add(0, 0, 0, 0, 13);
    add(0, 0, 4, 0, 0);
    add(0, 0, 6, 0, 6);
    add(0, 0, 7, 0, 21);
    add(0, 1, 2, 0, 21);
    add(0, 1, 7, 0, 21);
    const int combinations[6][2] = {{0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
    for (const auto& c : combinations) {
      add(c[0], c[1], 3, 0, 55);
      add(c[0], c[1], 7, 0, 21);
      add(c[0], c[1], 8, 0, 13);
    }
  }
  if (count) *count = n;
  return walk;
}

int QuickKeyChar(UINT vk) {
  if (vk <= 0x1F) return (int)vk + 0x40;
  if (vk >= 0x61 && vk <= 0x7A) return (int)vk - 0x20;
  switch (vk) {
    case 0xBA: return ':';
    case 0xBB: return ';';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '@';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '^';
    default: return (int)vk;
  }
}

void FindSearchButtonKeys(const TarnwickSharedMem* block, int extended, int englishLayout, SearchButtonKeys* out) {
  memset(out, 0, sizeof *out);
  if (!block) return;
  struct Walk {
    int modifier, kind, first, last;
  };
  static const Walk kWalk[] = {{0, 0, 0, 13}, {1, 2, 0, 21}, {2, 3, 0, 55}, {3, 3, 0, 55}};
  struct Target {
    uint16_t command;
    char* name;
    bool found;
  } targets[] = {{64, out->previous, false}, {63, out->next, false}, {488, out->marker, false}};
  for (const Walk& w : kWalk) {
    KeyListState state = {0, w.modifier, extended, englishLayout};
    for (int i = w.first; i <= w.last; ++i) {
      const uint16_t command = ReadKeyLocation(block, KeyEntryLocation(&state, w.kind, i));
      for (Target& t : targets) {
        if (t.found || command != t.command) continue;
        t.found = true;
        snprintf(t.name, sizeof out->next, "%s", KeyName(&state, w.kind, i));
      }
    }
  }
}

void ShowKeysOnSearchButtons(HWND dialog, const TarnwickSharedMem* block, int extended, int englishLayout) {
  SearchButtonKeys keys;
  FindSearchButtonKeys(block, extended, englishLayout, &keys);
  const struct {
    int id;
    const char* name;
  } buttons[] = {{142, keys.previous}, {1, keys.next}, {2334, keys.marker}};
  for (const auto& b : buttons) {
    HWND button = b.name[0] ? GetDlgItem(dialog, b.id) : nullptr;
    if (!button) continue;
    WCHAR suffix[66];
    int k = 0;
    suffix[k++] = L' ';
    for (const char* p = b.name; *p && k < 65; ++p) suffix[k++] = (WCHAR)(unsigned char)*p;
    suffix[k] = 0;
    // A text of several words ("Find &Next") keeps them: only a key name put there
    // before is replaced, never the words before the first blank.
    WCHAR text[31 + 66];
    int n = GetWindowTextW(button, text, 31);
    if (n >= k && wcscmp(text + n - k, suffix) == 0) continue;
    memcpy(text + n, suffix, (size_t)(k + 1) * sizeof(WCHAR));
    SetWindowTextW(button, text);
  }
}

uint16_t KeyBuiltinCommand(KeyLocation at) {
  struct Builtin {
    int where;
    int modifiers;   // KEYLOC_KEYEX2: the combination of the extended code
    int slotOrCode;
    uint16_t command;
  };
  static const Builtin kBuiltins[] = {
      {KEYLOC_SLOT, 0, KEYSLOT_F4, KEY_BUILTIN_F4},
      {KEYLOC_SLOT, 0, KEYSLOT_SHIFT_F4, KEY_BUILTIN_SHIFT_F4},
      {KEYLOC_SLOT, 0, KEYSLOT_SHIFT_KEYS + 5, CMD_CUT},            // Shift+Del
      {KEYLOC_SLOT, 0, KEYSLOT_SHIFT_KEYS + 4, CMD_PASTE},          // Shift+Ins
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_CTRL + KEYROW_INS, CMD_COPY},    // Ctrl+Ins
      {KEYLOC_KEYEX2, KEYMOD_CTRL, KEYCODE_WHEEL_UP, 471},
      {KEYLOC_KEYEX2, KEYMOD_CTRL, KEYCODE_WHEEL_DOWN, 472},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_BKSP, 35},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT_SHIFT + KEYROW_BKSP, 36},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_ENTER, 386},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_UP, 370},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_DOWN, 369},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_RIGHT, 368},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_LEFT, 367},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_OPEN_BRACKET, 355},
      {KEYLOC_SLOT, 0, KEYSLOT_ROW_ALT + KEYROW_CLOSE_BRACKET, 356},
  };
  for (const Builtin& b : kBuiltins) {
    const int index = b.where == KEYLOC_SLOT ? b.slotOrCode : (int)ExtendedSlotOffset(b.modifiers, b.slotOrCode);
    if (at.where == b.where && at.index == index) return b.command;
  }
  if (at.where != KEYLOC_KEYEX2) return 0;
  // The digits: Ctrl+1..9 the registered macros 1-9 and Ctrl+0 macro 10; Alt+1..9 and
  // Alt+Num1..9 the commands 387-395.
  for (int digit = 0; digit <= 9; ++digit) {
    if (at.index == (int)ExtendedSlotOffset(KEYMOD_CTRL, KEYCODE_DIGIT_0 + digit))
      return digit == 0 ? 155 : (uint16_t)(145 + digit);
    if (digit == 0) continue;
    if (at.index == (int)ExtendedSlotOffset(KEYMOD_ALT, KEYCODE_DIGIT_0 + digit) ||
        at.index == (int)ExtendedSlotOffset(KEYMOD_ALT, 37 + digit))
      return (uint16_t)(386 + digit);
  }
  return 0;
}

int KeyIsUnassignable(const KeyListState* s, int kind, int index) {
  const int modifier = s->modifier & 3;
  constexpr int kTab = 0, kEsc = 1, kNum0 = 5, kNum9 = 14, kNumPoint = 17;   // kind 7: code - 32
  if (kind == 3) return s->alt && modifier == KEYMOD_CTRL && index == KEYROW_DEL;
  if (kind != 7) return 0;
  if (s->alt && modifier <= KEYMOD_SHIFT && (index == kTab || index == kEsc)) return 1;
  if (!s->alt && modifier >= KEYMOD_CTRL && index == kEsc) return 1;
  if ((modifier == KEYMOD_SHIFT || modifier == KEYMOD_CTRL_SHIFT) &&
      ((index >= kNum0 && index <= kNum9) || index == kNumPoint))
    return 1;
  return 0;
}
