#include "tags/TagsSettings.h"

#include <stdio.h>
#include <string.h>

#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/TextUtil.h"
#include "standalone/SetupHelpers.h"
#include "tags/TagsIds.h"

namespace {

HKEY OpenTagsKey(const TAGS_RUN* run, const char* subkey, int create) {
  char path[400];
  snprintf(path, sizeof path, "%s%s", run->settingsRoot, subkey);
  HKEY key = nullptr;
  LONG r = create ? RegistryApi.CreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                            nullptr)
                  : RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  return r == ERROR_SUCCESS ? key : nullptr;
}

void HistoryName(char* name, int i) { snprintf(name, 16, "FileHist%d", i); }

}  // namespace

void TagsSettingsRoot(TAGS_RUN* run) {
  snprintf(run->settingsRoot, sizeof run->settingsRoot, "Software\\Orvande\\%s\\", LoadResString(IDS_TAGS_PRODUCT));
}

void LoadTagsSettings(TAGS_RUN* run) {
  TAGS_OPTIONS* o = &run->options;
  strcpy(o->names, "*.c;*.cpp");
  o->rule[0] = 0;
  o->subdir = o->fullPath = 0;
  strcpy(o->output, "tags");
  for (int i = 0; i < TAGS_HISTORY; ++i) o->history[i][0] = 0;
  HKEY key = OpenTagsKey(run, "Tarntags", 0);
  if (!key) return;
  LoadSettingString(key, "wildcard", o->names, sizeof o->names);
  LoadSettingString(key, "hilight", o->rule, sizeof o->rule);
  o->subdir = QuerySettingDword(key, "subdir", 0) != 0;
  o->fullPath = QuerySettingDword(key, "fullpath", 0) != 0;
  for (int i = 0; i < TAGS_HISTORY; ++i) {
    char name[16];
    HistoryName(name, i);
    LoadSettingString(key, name, o->history[i], sizeof o->history[i]);
  }
  LoadSettingString(key, "tagsfile", o->output, sizeof o->output);
  RegistryApi.CloseKey(key);
}

void SaveTagsSettings(const TAGS_RUN* run) {
  const TAGS_OPTIONS* o = &run->options;
  HKEY key = OpenTagsKey(run, "Tarntags", 1);
  if (!key) return;
  WriteSettingString(key, "wildcard", o->names);
  WriteSettingString(key, "hilight", o->rule);
  WriteSettingDword(key, "subdir", o->subdir ? 1 : 0);
  WriteSettingDword(key, "fullpath", o->fullPath ? 1 : 0);
  for (int i = 0; i < TAGS_HISTORY; ++i) {
    char name[16];
    HistoryName(name, i);
    WriteSettingString(key, name, o->history[i]);
  }
  WriteSettingString(key, "tagsfile", o->output);
  RegistryApi.CloseKey(key);
}

void GetEditorFolder(const char* product, char* out, int size) {
  out[0] = 0;
  char path[400];
  snprintf(path, sizeof path, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s", product);
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char value[MAX_PATH] = "";
    DWORD type = 0, bytes = sizeof value - 1;
    if (RegQueryValueExA(key, "UninstallString", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      value[bytes < sizeof value ? bytes : sizeof value - 1] = 0;
      if (char* cut = LastPathSeparator(value)) {
        cut[1] = 0;
        snprintf(out, size, "%s", value);
      }
    }
    RegCloseKey(key);
  }
  if (out[0]) return;
  char program[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
  char* cut = n > 0 && n < sizeof program ? LastPathSeparator(program) : nullptr;
  if (cut) {
    cut[1] = 0;
    snprintf(out, size, "%s", program);
  } else {
    snprintf(out, size, "c:\\");
  }
}

void ReadEditorPlaces(TAGS_RUN* run) {
  run->grepDlg = 0;
  run->jreDll[0] = 0;
  run->settingFolder[0] = 0;
  GetEditorFolder(LoadResString(IDS_TAGS_PRODUCT), run->editorFolder, sizeof run->editorFolder);
  HKEY key = OpenTagsKey(run, "Env", 0);
  if (key) {
    run->grepDlg = (int)(QuerySettingDword(key, "GrepDlg", 0) & 15);
    ReadSettingString(key, "SettingPath", run->settingFolder, sizeof run->settingFolder - 1);
    ReadSettingString(key, "JreDll", run->jreDll, sizeof run->jreDll);
    RegistryApi.CloseKey(key);
  }
  if (run->settingFolder[0]) AddTrailingBackslash(run->settingFolder);
  else snprintf(run->settingFolder, sizeof run->settingFolder, "%s", run->editorFolder);
}

void AddSourceHistory(TAGS_OPTIONS* options, const char* entry) {
  int found = TAGS_HISTORY - 1;
  for (int i = 0; i < TAGS_HISTORY - 1; ++i) {
    if (CompareNoCase(options->history[i], entry) == 0) {
      found = i;
      break;
    }
  }
  for (int i = found; i > 0; --i) strcpy(options->history[i], options->history[i - 1]);
  snprintf(options->history[0], sizeof options->history[0], "%s", entry);
}
