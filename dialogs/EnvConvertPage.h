// The rules of the environment dialog's "Convert" page that hold without a window: the
// version text of a filter module, the name a chosen module is listed by, and a module's
// flags string ('1' a filter in the filter menu, '0' one left out; filters past its end
// are in).
#pragma once
#include <stdint.h>

constexpr int CONVERT_MAX_FLAGS = 32;

// "%s Version: %d.%02d": the high half is the major number; a low half under 256 is the
// minor number, otherwise (low / 256) x 10 + its last hex digit (515 gives 23).
void ConvertVersionText(char* out, int size, const char* moduleName, uint32_t version);
// The chosen file's name relative to the program folder (which ends in a backslash); 0
// when it lies outside that folder or is no name a filter module is loaded by.
int ConvertModuleListName(const char* programFolder, const char* chosen, char* out, int size);
// The stored flags cut to the module's number of filters (at most CONVERT_MAX_FLAGS);
// out holds CONVERT_MAX_FLAGS + 1 bytes.
void ConvertFlagsForFilters(const char* stored, int filters, char* out);
