// The environment settings: the values of the settings key "Env" that hold for every
// document, and their place in the environment group of a window's SettingsRecord.
// The value names, defaults, clamps and packings are the stored format shared by
// every editor process, so each rule holds in both directions.
#pragma once
#include "config/SettingsRecord.h"

// Fills the environment group of the live record from "Env" (never creates the key;
// a missing key or value gives the defaults), then copies the live record into the
// snapshot.
void LoadEnvSettings(SettingsPart* part);
// Writes the environment group back, unless the live record equals the snapshot.
void SaveEnvSettings(SettingsPart* part);
// "GrepDlg" and "GrepSkipExt" only.
void SaveGrepEnv(SettingsPart* part);
void SaveTabEditSettings(SettingsPart* part);
void LoadTabEditSettings(SettingsPart* part);

// The process-wide copy of "SpecialFlags" (g_dwSpecialFlags) is the platform's.
#include "platform/ShellServices.h"

// The built-in order of the 23 encoding analysers.
extern const char kDefaultAccdOrder[];

// The parts of the environment that other subsystems keep; each null entry is
// skipped. Set once by the window code.
struct EnvSettingsHooks {
  void (*rulerAndMarginsChanged)(EditorInstance* instance);   // after TopMarginDot
  void (*rulerHeightChanged)(EditorInstance* instance);       // after ExEnv2 byte 4
  void (*readOutlineDetail)(EditorInstance* instance);
  void (*setRegexLibraryName)(EditorInstance* instance, const char* name);
  void (*setOwnCaretMode)(EditorInstance* instance, int on);
  int (*osIsVistaOrLater)();                                  // null: asks the system
  int (*commonControlsVersion)();                             // 0x0400, 0x0446, ...; null: new
  // Tab-mode copies in the shared block (null: not attached).
  int (*sharedCommFrame)(EditorInstance* instance, uint32_t* value);
  void (*setSharedTabMode)(EditorInstance* instance, int on);
};
extern EnvSettingsHooks g_EnvSettingsHooks;
// Windows Vista or later (the hook's answer when it is set).
int IsVistaOrLater();

// Status-bar layout text of 8-digit items (null or empty: the defaults).
void ParseStatusBarInfo(const char* text, uint8_t options[17], int32_t order[17]);
void FormatStatusBarInfo(char* out, int size, const uint8_t options[17], const int32_t order[17]);
// Encoding analyser order: from "AccdOrder2" (23 numbers) or the older "AccdOrder"
// (21 numbers; 0x1B, 0x1C appended); null texts count as missing.
void ParseAccdOrder(const char* order2, const char* order, uint8_t out[23]);
// Texts to store: "AccdOrder" (numbers up to 25) and "AccdOrder2" (whole, or empty
// when the order has the older form).
void FormatAccdOrder(const uint8_t order[23], char* order1Text, char* order2Text);
