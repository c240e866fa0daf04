// The program's side of a window's settings (config/SettingsHost.h).
#pragma once
#include "config/SettingsHost.h"

struct EditorInstance;

// Fills what the program has code for; the rest stays null (the settings' defaults).
void FillSettingsHost(SettingsHost* host, EditorInstance* instance);
