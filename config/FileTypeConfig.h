// File-type configurations: the named sets of display and editing values kept under
// "Config\<name>" (or "Default"), read into and written from the configuration group
// of a window's live record.
#pragma once
#include "config/SettingsRecord.h"

// Special-type codes that stand for a configuration name.
enum SpecialDocumentType {
  DOC_TYPE_ORDINARY = 0, DOC_TYPE_GREP = -1, DOC_TYPE_EXE_RESULT = -2, DOC_TYPE_WEB_BROWSE = -3,
  DOC_TYPE_BINARY = -4,
};


void LoadFileTypeConfig(SettingsPart* part, int specialType, const char* name, int keepOverrides, int skipRefresh);
void SaveFileTypeConfig(SettingsPart* part, const char* name, int builtIn);
void ResetColorSet(SettingsPart* part, ColorEntry* set, int dark, int webBrowse);

// (dpi × points + dpi × tenths / 10 + 36) / 72.
int FontHeightFromPoints(int dpi, int points, int tenths);
// The size in points and tenths that FontHeightFromPoints turns into height at dpi: a whole
// size when one does, else the least tenths that do (the nearest when none does exactly).
void PointsForFontHeight(int dpi, int height, int* points, int* tenths);
// The default detection patterns for e-mail addresses, URLs and file names.
extern const char* const kDefaultLinkPatterns[3];
