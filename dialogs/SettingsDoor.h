// The settings layer's side of the windows' one door to it (shell/SettingsDoor.h): every
// slot opens its dialog, or applies the settings, on the window's own settings context.
#pragma once

struct SettingsDoor;

// The record every editor window of the process holds as instance->settingsDoor.
const SettingsDoor* SettingsDialogsDoor();
