/*
 * Finds the configuration for a document and loads it into the live record. A negative code
 * selects a fixed association key, while code 0 uses the extension itself as the key name; that
 * key's default value is the configuration's name. ConfigKeyForDocument does the lookup for the
 * other functions, except that titles of special kinds read their key directly. Lookups can write:
 * a missing key may first cause built-in configurations and associations to be created.
 */
#include "config/ConfigChoice.h"
#include <stdio.h>
#include <string.h>
#include "config/DefaultConfigs.h"
#include "config/FileTypeConfig.h"
#include "config/SettingsStore.h"
#include "platform/InternalText.h"

int DocumentConfigCode(SettingsPart* part, const char** extension) {
  *extension = "";
  if (!part->host.documentExtension) return 0;
  int code = 0;
  const char* ext = part->host.documentExtension(&part->host, &code);
  // Codes outside -4 to -1 become 0. When the host does return an extension, its code is ignored.
  if (!ext) return code < 0 && code >= -4 ? code : 0;
  *extension = ext;
  return 0;
}

void DocumentConfigName(SettingsPart* part, char* name) {
  const char* ext;
  int code = DocumentConfigCode(part, &ext);
  ConfigKeyForDocument(part, code, ext, name);
}

// Tests only for the key. One whose default value is empty still counts as existing, which is how
// a removed built-in association stays removed.
static bool KeyExists(const char* subkey) {
  HKEY key = OpenSettingsKey(subkey, 0);
  if (!key) return false;
  CloseSettingsKey(key);
  return true;
}

static void ReadAssociation(const char* keyName, char* name) {
  name[0] = 0;
  HKEY key = OpenSettingsKey(keyName, 0);
  if (!key) return;
  if (!ReadSettingString(key, nullptr, name, CONFIG_NAME_BYTES)) name[0] = 0;
  CloseSettingsKey(key);
}

void ConfigKeyForDocument(SettingsPart* part, int code, const char* extension, char* name) {
  name[0] = 0;
  const char* keyName;
  switch (code) {
    case DOC_TYPE_BINARY:
      if (!KeyExists("binary")) {
        CreateDefaultConfigs(part, DEFAULT_GROUP_BINARY);
        WriteAssociation(part, DOC_TYPE_BINARY, nullptr, kConfigNameBinary);
      }
      keyName = "binary";
      break;
    case DOC_TYPE_WEB_BROWSE:
      if (!KeyExists("webbrowse")) {
        CreateDefaultConfigs(part, DEFAULT_GROUP_WEB_BROWSE);
        WriteAssociation(part, DOC_TYPE_WEB_BROWSE, nullptr, kConfigNameWeb);
      }
      keyName = "webbrowse";
      break;
    // Unlike the two kinds above, these get no key of their own here, so name stays empty while
    // the key is missing.
    case DOC_TYPE_EXE_RESULT: keyName = "exeresult"; break;
    case DOC_TYPE_GREP: keyName = "grep"; break;
    default:
      if (!extension || !extension[0]) return;
      keyName = extension;
  }
  // The second attempt reads what the first one created. With nothing stored, ".cpp" misses, the
  // built-ins are written, and the retry yields "C source file"; ".txt" is not built in and leaves
  // name empty.
  for (int attempt = 0; attempt < 2; attempt++) {
    if (KeyExists(keyName)) {
      ReadAssociation(keyName, name);
      return;
    }
    if (attempt == 1 || code != 0 || !IsBuiltinAssociation(keyName)) return;
    if (KeyExists("Config")) return;   // not a first start: the user removed the association
    CreateDefaultConfigs(part, DEFAULT_GROUP_FIRST_START);
    CreateDefaultConfigs(part, DEFAULT_GROUP_PERL);
    WriteBuiltinAssociations(part);
  }
}

// For web pages, highlight type 23 (the built-in web row's value) shows that the right kind was
// loaded. Any other type rewrites the defaults and loads again, and the second pass ends whatever
// it finds.
int SwitchDocumentConfig(SettingsPart* part, int code, const char* extension, int keepOverrides) {
  for (int pass = 0; pass < 2; pass++) {
    char name[CONFIG_NAME_BYTES];
    ConfigKeyForDocument(part, code, extension, name);
    LoadFileTypeConfig(part, code, name, keepOverrides, 0);
    // A web-browse association that names a configuration of another kind is repaired once.
    if (code != DOC_TYPE_WEB_BROWSE || part->live.fields.config.HilightType == 23 || pass == 1) break;
    CreateDefaultConfigs(part, DEFAULT_GROUP_WEB_BROWSE);
    WriteAssociation(part, DOC_TYPE_WEB_BROWSE, nullptr, kConfigNameWeb);
  }
  return 1;
}

void DocumentConfigTitle(SettingsPart* part, char* title, char* name) {
  const char* ext;
  int code = DocumentConfigCode(part, &ext);
  name[0] = 0;
  const char* special = nullptr;
  const char* keyName = nullptr;
  switch (code) {
    case DOC_TYPE_GREP: special = "grep", keyName = "grep"; break;
    case DOC_TYPE_EXE_RESULT: special = "Output", keyName = "exeresult"; break;
    case DOC_TYPE_WEB_BROWSE: special = "Web", keyName = "webbrowse"; break;
    case DOC_TYPE_BINARY: special = "Binary mode", keyName = "binary"; break;
  }
  if (special) {
    snprintf(title, 80, "%s", special);
    // Read directly, so asking for a title creates nothing for these kinds.
    ReadAssociation(keyName, name);
    return;
  }
  if (!ext[0]) {
    snprintf(title, 80, "%s", "(file type)");
    return;
  }
  if (strcmp(ext, ".") == 0) {
    snprintf(title, 80, "%s", "(no extension)");
  } else {
    snprintf(title, 80, "%s", ext);
    UpperCaseText(title);
  }
  ConfigKeyForDocument(part, 0, ext, name);
}

// Indexes follow the registry's enumeration, so deleting a configuration between calls shifts
// those after it.
int EnumConfiguration(SettingsPart* part, int index, char* name, int size) {
  name[0] = 0;
  if (!KeyExists("Config")) {
    CreateDefaultConfigs(part, DEFAULT_GROUP_FIRST_START);
    CreateDefaultConfigs(part, DEFAULT_GROUP_PERL);
    WriteBuiltinAssociations(part);
  }
  HKEY config = OpenSettingsKey("Config", 0);
  if (!config) return 0;
  char buffer[300];
  LONG r = RegistryApi.EnumKey(config, (DWORD)index, buffer, sizeof(buffer));
  CloseSettingsKey(config);
  if (r != ERROR_SUCCESS) return 0;
  snprintf(name, size, "%s", buffer);
  return 1;
}
