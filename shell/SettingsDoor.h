// The one door from the editor's windows and bars to the settings dialogs above them: the
// environment and file-type configuration dialogs, the grep's settings, the bars' detail
// dialogs, the encoding detection's settings of the file dialogs, the macro-file dialog,
// the dialogs that settings commands open (key assignment, menu editing, the settings
// backup, the network add-in's options, the character code, the macro registration), and
// the window brought in line with a changed environment or configuration. The settings
// layer fills the record (dialogs/SettingsDoor.h) and the program gives it to every
// instance it builds as `settingsDoor`; every slot takes the instance. No slot is null.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The configuration dialog's page of tab settings, as the windows open it.
constexpr int SETTINGS_DOOR_CONFIG_TAB_PAGE = 4;

struct SettingsDoor {
  // The environment dialog over owner at a page (-1: where it was left last time);
  // hostValue nonzero for the resident process or a common frame. The ending command.
  int (*openEnvironment)(EditorInstance* instance, HWND owner, int page, uint64_t hostValue);
  // The file-type configuration dialog over owner (null: the frame) at a page (-1: where it
  // was left last time). 1 when a configuration was applied.
  int (*openConfig)(EditorInstance* instance, HWND owner, int page);
  // The grep dialogs' ways into the settings (search/GrepStrings.h: GREP_ENVIRONMENT_PAGE,
  // _LIMIT the limit dialog, _DETECTION the encoding detection page), over owner.
  void (*openGrepSettings)(EditorInstance* instance, HWND owner, int page);
  // A bar menu's "Detail..." item (bars/BarMenu.h: the status bar's or the function keys',
  // the tab bar's, the toolbar's "Detail..." and "Design...", the TSV and ruler details),
  // its dialog over the window. The dialog's ending.
  int (*openBarDetail)(EditorInstance* instance, int menuItem);
  // The automatic encoding detection's settings ("Auto sense encoding") over owner, for the
  // file dialogs' "Setting of auto..." button; its OK stores, applies and broadcasts the
  // environment. The dialog's ending (0 when it did not open).
  int (*encodingAutoSense)(EditorInstance* instance, HWND owner);
  // The macro-file dialog of Execute macro (mode 4), Load record (1) and Save record (0)
  // over the window: the macro folder's .MAC files and the last macro's name. 0 when
  // cancelled; 1 with the chosen file's full path (at most 259 bytes); 2 when the dialog
  // has loaded or saved the key macro itself.
  int (*chooseMacroFile)(EditorInstance* instance, int mode, char* path260);
  // The settings commands whose dialogs stand over the window: key assignment (55), menu
  // editing (101), the settings backup (4099), the network add-in's options (484, 4108),
  // the character code at the caret (135) and the macro registration (143). 1 when the
  // command was one of them, COMMAND_NOT_MINE (config/CommandNumbers.h) otherwise.
  int (*runCommand)(EditorInstance* instance, uint16_t command);
  // The window brought in line with its changed environment (dialogs/ApplySettings.h:
  // ApplyEnvironment with the mode and the suppression flag).
  void (*applyEnvironment)(EditorInstance* instance, int mode, int suppress);
  // The window brought in line with its changed configuration (dialogs/ApplySettings.h:
  // ApplyViewConfig; fontsChanged: reading it made other fonts).
  void (*applyViewConfig)(EditorInstance* instance, int fontsChanged);
};
