// The built-in file-type configurations and associations created on a first start,
// the writing of an association, removing or renaming a configuration with the
// associations that name it, and the marks kept around a settings restore.
#pragma once
#include "config/SettingsRecord.h"

// Groups of built-in configurations.
enum DefaultConfigGroup {
  DEFAULT_GROUP_FIRST_START = 0,   // "C source file", "Text file", "HTML file"
  DEFAULT_GROUP_WEB_BROWSE = 3,
  DEFAULT_GROUP_BINARY = 4,
  DEFAULT_GROUP_PERL = 5,
};

extern const char kConfigNameC[];        // "C source file"
extern const char kConfigNameText[];     // "Text file"
extern const char kConfigNameHtml[];     // "HTML file"
extern const char kConfigNameWeb[];      // "Skyvane Explorer"
extern const char kConfigNameBinary[];   // "Binary mode"
extern const char kConfigNamePerl[];     // "Perl"

void CreateDefaultConfigs(SettingsPart* part, int group);
// The eight extensions that have built-in associations (without case).
int IsBuiltinAssociation(const char* extension);
// The associations of the first start.
void WriteBuiltinAssociations(SettingsPart* part);
// code -1..-4 names the special association; code 0 with an extension names that
// extension's; code 0 without an extension does nothing. An empty name clears a
// built-in extension's association (the key stays) and deletes any other.
void WriteAssociation(SettingsPart* part, int code, const char* extension, const char* configName);
// Deletes "Config\<name>" and deletes (newName null or empty) or re-points the
// associations that name it.
void RemoveConfiguration(SettingsPart* part, const char* name, const char* newName);
void MarkAssociationsForRestore(SettingsPart* part);
void SweepAssociationsAfterRestore(SettingsPart* part, int restoreSucceeded);
