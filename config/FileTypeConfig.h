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

// The window's side of a load; each null entry counts as "no" or does nothing.
struct FileTypeConfigHooks {
  int (*screenDpi)();                                   // null: the screen's
  int (*specialStateS)(EditorInstance* instance);       // a special editing state
  int (*stateT)(EditorInstance* instance);              // the pair of window flags T
  int (*freeCursorForced)(EditorInstance* instance);
  int (*searchOptionByte4)(EditorInstance* instance);   // byte 4 of the shared search options
  int (*autoSmoothLevelByte6)(EditorInstance* instance);
  void (*setSharedTabWidth)(EditorInstance* instance, int width);   // byte 12 of "General"
  int (*windowFontPixelHeight)(EditorInstance* instance);          // 0: take the stored one
  // The shipped words of the document's language (mode 2 without stored words);
  // LoadDefaultHilight unless replaced.
  void (*loadShippedHilight)(SettingsPart* part);
  void (*rebuildWordCharacters)(SettingsPart* part);
  void (*rulerHeightChanged)(EditorInstance* instance);
  void (*relayoutForAutoWrap)(EditorInstance* instance);
  void (*recomputeLeftMargin)(EditorInstance* instance);
  // Document icon, font face for the encoding, view drawing flags.
  void (*refreshDocument)(SettingsPart* part);
};
extern FileTypeConfigHooks g_FileTypeConfigHooks;

void LoadFileTypeConfig(SettingsPart* part, int specialType, const char* name, int keepOverrides, int skipRefresh);
void SaveFileTypeConfig(SettingsPart* part, const char* name, int builtIn);
void ResetColorSet(SettingsPart* part, ColorEntry* set, int dark, int webBrowse);

// (dpi × points + dpi × tenths / 10 + 36) / 72.
int FontHeightFromPoints(int dpi, int points, int tenths);
// The default detection patterns for e-mail addresses, URLs and file names.
extern const char* const kDefaultLinkPatterns[3];
