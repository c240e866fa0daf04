#include "config/StoredWords.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"

const char* const kHilightWordValueNames[4] = {"HilightWord", "HilightWord2", "HilightWord3", "HilightWord4"};
const char* const kHilightLongValueNames[4] = {"HilightLong", "HilightLong2", "HilightLong3", "HilightLong4"};

// Bytes of the entries of a joined word block up to its ending zero, or -1 when an
// entry runs past size.
static int WalkWordBlock(const unsigned char* p, int size) {
  int at = 0;
  while (at < size && p[at]) {
    int bytes;
    if (p[at] == 255) {
      if (at + 4 > size) return -1;
      bytes = (((p[at + 2] | (p[at + 3] << 8)) >> 1) & 0x3FFF) + 4;
    } else {
      bytes = p[at] + 2;
    }
    at += bytes;
  }
  return at > size ? -1 : at;
}

void ReadStoredHilightWords(HKEY key, void** block, int* size) {
  *block = nullptr;
  *size = 0;
  bool useLong = QuerySettingSize(key, "HilightWord") == 1 && QuerySettingSize(key, "HilightLong") >= 1;
  void* joined = nullptr;
  int bytes = 0;
  ReadSettingPieces(key, useLong ? kHilightLongValueNames : kHilightWordValueNames, &joined, &bytes);
  if (!joined) return;
  int used = WalkWordBlock(static_cast<unsigned char*>(joined), bytes);
  if (used <= 0) {
    TW_FREE(joined);
    return;
  }
  static_cast<char*>(joined)[used] = 0;
  *block = joined;
  *size = used;
}
