// The file-type configuration dialog: one configuration (the values under Config\<name>)
// on 17 pages in a tree, run by the paged-dialog engine. A combo at the top chooses which
// configuration the pages show: the document's, "common", any stored one, or the window's
// unsaved "(temporary)" state. OK saves the pages into the chosen configuration, records it
// for the document's type, applies it and tells the other editors (WMX_CONFIG_CHANGED);
// "&Apply without save" applies it to this window only and marks the window temporary.
//
// Switching the combo never changes what is stored, nor the window's configuration: the
// chosen one is loaded into the live record only while the pages read it.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/ConfigChoice.h"
#include "dialogs/PagedDialog.h"

struct SettingsContext;
struct SettingsPart;
struct SettingsRecord;

constexpr int CONFIG_PAGE_COUNT = 17;
constexpr int CONFIG_PAGE_LAST_SHOWN = -1;   // start where the dialog was left (Config "PreSelect")
// 0-based rows other code opens the dialog at.
enum ConfigPageIndex : int {
  CONFIG_PAGE_FONT = 0,
  CONFIG_PAGE_INTERNATIONAL = 1,
  CONFIG_PAGE_MORE = 3,
  CONFIG_PAGE_TAB = 4,   // SETTINGS_DOOR_CONFIG_TAB_PAGE
  CONFIG_PAGE_DESIGN = 6,
  CONFIG_PAGE_COMMENT = 8,
  CONFIG_PAGE_HILIGHT = 9,
  CONFIG_PAGE_OUTLINE = 10,
  CONFIG_PAGE_LIST = 11,
};

// The opener's record; the descriptor's opener value points to it.
struct ConfigDialogResult {
  int32_t changeFlags;                 // handed on to ApplyViewConfig's broadcast unchanged
  char name[CONFIG_NAME_BYTES];        // the configuration to save into; empty: "common"
};

// The frame's state from WM_INITDIALOG to WM_DESTROY (SettingsContext::configList), shared
// with the configuration list and name dialogs.
struct ConfigListState {
  int32_t changedStored;               // the list dialog changed stored configurations
  char current[CONFIG_NAME_BYTES];     // the configuration current at open
  char selected[260];                  // the name selected in the list (in and out)
  int32_t mode;                        // the name dialog: 0 new, 1 copy, 2 change name
  char second[CONFIG_NAME_BYTES];      // a second remembered name (renamed along)
  int32_t currentReplaced;             // the current configuration was removed or replaced
  int32_t pendingSelection;            // the combo's selection changed while its list was open
};

const PageTableEntry* ConfigPageTable();

// startPage: a row index, or CONFIG_PAGE_LAST_SHOWN. owner null: the editor frame. 1 when a
// configuration was applied (OK or "&Apply without save"), 0 on Cancel or when the dialog
// did not open (the window's find or replace dialog holds it).
int OpenConfigDialog(SettingsContext* context, HWND owner, int startPage);

// Combo 518 of the dialog: "(temporary)" while the window runs a temporary configuration,
// "common", then every stored configuration; the entry equal to name (without case) after
// the fixed ones is selected, else the first. True when name was found.
bool FillConfigCombo(SettingsContext* context, HWND dialog, const char* name);
// The selected entry of combo 518 as a configuration name: *temporary set for
// "(temporary)", an empty name for "common". False when nothing is selected.
bool ComboConfigName(SettingsContext* context, HWND dialog, char* name, bool* temporary);

// Config "PreSelect": the page shown last; 0 when missing.
int GetConfigPreSelect();
void SetConfigPreSelect(int index);

// The live record kept aside while something else is loaded into it: StashLiveRecord
// copies it into a new scratch record (null when memory ran out), RestoreLiveRecord copies
// it back and frees the scratch record with its compiled patterns.
SettingsRecord* StashLiveRecord(SettingsPart* part);
void RestoreLiveRecord(SettingsPart* part, SettingsRecord* scratch);

// The configuration list (template 144) and the name dialog (template 123), modal over
// owner; both work on context->configList. The list's result is IDCANCEL ("Cl&ose").
INT_PTR RunConfigListDialog(SettingsContext* context, HWND owner);
INT_PTR RunConfigNameDialog(SettingsContext* context, HWND owner);

// The page protocol of a configuration page: the environment pages' one, with the
// apply-without-save command (520) storing like OK.
struct EnvPageRoutines;
INT_PTR RunConfigPage(const EnvPageRoutines& routines, SettingsContext* context, HWND page, UINT message,
                      WPARAM wParam, LPARAM lParam);
// The page window of a row while the dialog runs (null otherwise or when not made).
HWND ConfigPageWindow(SettingsContext* context, int index);
// The Design page asks that the tab drawing become "Line" (a tab colour of the
// configuration shows only with it); the dialog's opener does it once the dialog is
// closed, whatever its ending.
void RequestLineTabDrawing();
