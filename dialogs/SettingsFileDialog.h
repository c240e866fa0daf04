// The settings-file dialog: names a settings file to load or save: the recorded key
// macro (.MAC), the key assignment (.KEY), a macro to execute, the regular-expression
// library, and highlight definitions (.hilight) with a choice of parts. The caller sets
// the mode (and, for highlights, the parts to preselect) in the settings context, runs
// the dialog and reads the chosen name from context->settingsFileName.
#pragma once
#include <windows.h>

struct SettingsContext;

enum SettingsFileMode : int {
  SETTINGS_FILE_SAVE_RECORD = 0,
  SETTINGS_FILE_LOAD_RECORD = 1,
  SETTINGS_FILE_SAVE_KEYS = 2,
  SETTINGS_FILE_LOAD_KEYS = 3,
  SETTINGS_FILE_EXECUTE_MACRO = 4,
  SETTINGS_FILE_REGEX_DLL = 7,
  SETTINGS_FILE_SAVE_HILIGHT = 8,
  SETTINGS_FILE_LOAD_HILIGHT = 9,
};

// 1 when the file was chosen and its load or save done, 2 when cancelled.
INT_PTR RunSettingsFileDialog(SettingsContext* context, HWND owner);

// The highlight parts a file holds (HILIGHT_* bits; 0 when it is missing or empty), and
// the description 1636 shows for them after the quoted name.
unsigned ProbeHilightFile(SettingsContext* context, const char* path);
void DescribeHilightParts(const char* name, unsigned parts, char* out, int capacity);
