// The input method's part of a window (window/Ime.h works on it): what the window remembers
// around dialogs and menus, the open state it last asked, and the last composition point.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ImeState {
  uint8_t enabled;              // the window has an input method to talk to
  uint8_t closedBySave;         // between SaveImeStateAndClose and RestoreImeState
  uint8_t savedOpen;
  DWORD savedConversion, savedSentence;
  uint8_t cacheValid, cachedOpen;   // GetImeOpenCached; the window procedure clears the cache
  uint8_t settingString;        // reconversion hands a string to the input method
  uint8_t ignoreNotifications;  // the window itself changes the composition
  POINT lastPoint;              // the composition point last set; x = -1: none yet
};
