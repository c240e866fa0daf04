// The tag-file generator's settings under <settings root>\Tarntags, and what it reads
// of the editor's: Env "GrepDlg", "SettingPath" and "JreDll", and the program folder.
#pragma once
#include "tags/TagsRun.h"

// settingsRoot from string 1; the registry functions are bound before (BindRegistryApi).
void TagsSettingsRoot(TAGS_RUN* run);
void LoadTagsSettings(TAGS_RUN* run);
void SaveTagsSettings(const TAGS_RUN* run);
// GrepDlg, SettingPath and JreDll of the editor, and its two folders.
void ReadEditorPlaces(TAGS_RUN* run);
// The editor's program folder with its final backslash: the folder of the
// "UninstallString" its setup wrote, else the folder of this program (they are
// installed together).
void GetEditorFolder(const char* product, char* out, int size);
// Puts the entry first among the five, moving the entries before its old place (or
// the first four) down one.
void AddSourceHistory(TAGS_OPTIONS* options, const char* entry);
