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

// Bytes of "ExEnv2" that the ruler and the joint-character options use. The ruler's
// eight are one run with the triangle caret and the always-shown tab stops, whose
// readers (the ruler mark, the tab-stop menu) were there first; the click switch is the
// byte the ruler's cursor reads (set: the plain arrow, no switch on a click).
enum ExEnv2Byte : int {
  EXENV2_RULER_TRIANGLE = 1,          // the ruler caret: 0 inverted block, 1 triangle
  EXENV2_RULER_TOP_MARGIN = 3,        // pixels above and below the scale
  EXENV2_RULER_BOTTOM_MARGIN = 4,
  EXENV2_RULER_TAB_STOPS_ALWAYS = 5,
  EXENV2_RULER_DIVISIONS = 6,         // preset 1
  EXENV2_RULER_TSV_KIND = 7,          // TSV/CSV labels: 0 letters, 1 numbers, 2 columns
  EXENV2_RULER_TSV_DIVISIONS = 8,
  EXENV2_RULER_NO_CLICK_SWITCH = 37,
  EXENV2_IVS_ONE_CHARACTER = 58,      // a variation selector goes with its base character
};

// The built-in order of the 23 encoding analysers.
extern const char kDefaultAccdOrder[];
// The built-in candidate flags of the 29 kinds ("AccdFlag"): kinds 1, 3, 4 and 6.
extern const char kDefaultAccdFlags[];

// Windows Vista or later (the host's answer when it has one; host may be null).
int IsVistaOrLater(const SettingsHost* host);

// Status-bar layout text of 8-digit items (null or empty: the defaults).
void ParseStatusBarInfo(const char* text, uint8_t options[17], int32_t order[17]);
void FormatStatusBarInfo(char* out, int size, const uint8_t options[17], const int32_t order[17]);
// Encoding analyser order: from "AccdOrder2" (23 numbers) or the older "AccdOrder"
// (21 numbers; 0x1B, 0x1C appended); null texts count as missing.
void ParseAccdOrder(const char* order2, const char* order, uint8_t out[23]);
// Texts to store: "AccdOrder" (numbers up to 25) and "AccdOrder2" (whole, or empty
// when the order has the older form).
void FormatAccdOrder(const uint8_t order[23], char* order1Text, char* order2Text);
