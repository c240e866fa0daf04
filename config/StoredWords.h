// How a configuration key stores its highlight words: the list of the settings record
// (SettingsRecord.h) cut into values of 16128 bytes, "HilightWord" to "HilightWord4",
// or, once a word is longer than the short entry form holds, "HilightLong" to
// "HilightLong4" with a one-byte "HilightWord" that points there. The editor's loader
// and the tag-file generator's (Auto) rules read them through the same routine.
#pragma once
#include <windows.h>

extern const char* const kHilightWordValueNames[4];
extern const char* const kHilightLongValueNames[4];

// Joins the stored pieces into a new block (TW_FREE) ending with a zero byte behind the
// entries. *block and *size get the list; null and 0 when no word is stored, or when an
// entry runs past the stored bytes (the list was cut short and cannot be trusted).
void ReadStoredHilightWords(HKEY key, void** block, int* size);
