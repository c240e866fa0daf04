// Display and editing settings of the window's live file-type configuration by name:
// the compact configuration strings of `config` and `configcolor`, `getconfig` and
// `getconfigcolor`, and the font zoom's configuration string.
#pragma once
#include <stdint.h>

struct MACRO_RUN_STATE;
struct SettingsPart;

// One setting by name (long names without regard to case, letter codes exactly). Set:
// the text when isText is given and set, else value. Get: value, or the text into
// text (1041 bytes) with *isText = 1. 1 on success, 0 for an unknown name or a refused
// value. dpi: for the point sizes.
int SetConfigByName(SettingsPart* part, int dpi, bool set, const char* name, int* isText, int32_t* value, char* text,
                    unsigned* effects);
// What a set changed beyond its field (SetConfigByName's effects).
enum MacroConfigEffect : unsigned {
  CONFIG_EFFECT_FONT = 1,
  CONFIG_EFFECT_COLORS = 2,
  CONFIG_EFFECT_RULER = 4,
  CONFIG_EFFECT_COLUMN_SEPARATOR = 8,
  CONFIG_EFFECT_LEFT_MARGIN = 16,
};

// The items of a configuration string, applied one by one; 0 at the first item that
// fails (the ones before it stay). No report; see ApplyConfigString.
int ParseConfigString(SettingsPart* part, int dpi, const char* text, unsigned* effects);
int ParseColorConfigString(SettingsPart* part, const char* text, unsigned* entriesSet);

// The statements and values: apply, then re-apply fonts and the view; error 234 on failure.
int ApplyConfigString(MACRO_RUN_STATE* rs, const char* text, int fontUpdate);
int ApplyColorConfig(MACRO_RUN_STATE* rs, const char* text);
int GetConfigValue(MACRO_RUN_STATE* rs, const char* name);
// getconfigcolor: 0 (no value written) for an entry outside 0-61.
int GetColorConfigValue(MACRO_RUN_STATE* rs, int64_t entry, int64_t kind, int64_t* out);
