// Which file-type configuration a document uses: by its kind (grep result, execution
// result, web page, binary mode) or by its extension, through the association keys
// directly under the product key.
#pragma once
#include "config/SettingsRecord.h"

constexpr int CONFIG_NAME_BYTES = 256;

// The document's special-type code (or 0) and its extension, from the window.
int DocumentConfigCode(SettingsPart* part, const char** extension);
// name receives CONFIG_NAME_BYTES at most.
void DocumentConfigName(SettingsPart* part, char* name);
// code -1..-4 or 0 with an extension (".cpp", "." for a name without one, empty or
// null for a document without a name). Creates the built-in configurations on first
// use. An empty name when there is none.
void ConfigKeyForDocument(SettingsPart* part, int code, const char* extension, char* name);
int SwitchDocumentConfig(SettingsPart* part, int code, const char* extension, int keepOverrides);
// title receives at most 80 bytes, name CONFIG_NAME_BYTES.
void DocumentConfigTitle(SettingsPart* part, char* title, char* name);
// The name of the index-th configuration; 1 when it exists, 0 after the last.
int EnumConfiguration(SettingsPart* part, int index, char* name, int size);
