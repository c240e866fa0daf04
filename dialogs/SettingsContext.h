// The settings dialogs' part of an editor window: what every page, frame and detail
// dialog procedure receives as its first argument. It reaches the window's live settings
// record and its snapshot (instance->config) and holds what the dialogs keep between two
// of their calls: the descriptors of the paged dialogs that run, the fixed font of the
// grid pages, the flags of the bar detail dialogs.
//
// One per EditorInstance, made on first use (ContextOfInstance) and freed with the
// instance (FreeSettingsContext). Window thread only.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/SettingsRecord.h"

struct EditorInstance;
struct PageSetDescriptor;
struct ApplyOps;

struct SettingsContext {
  EditorInstance* instance;
  SettingsPart* settings;          // &instance->config: live record and snapshot
  // The paged dialog that runs now (the innermost one), set by RunPagedDialog for its
  // run: the frame procedure reads it during WM_INITDIALOG, before the engine has put
  // the descriptor on the frame window.
  PageSetDescriptor* running;
  PageSetDescriptor* envDialog;    // the environment dialog's pages while it runs, else null
  PageSetDescriptor* configDialog; // the file-type configuration dialog's, likewise
  HFONT pageFixedFont;             // GetPageFixedFont, until FreePageFixedFont
  uint8_t openedFromBar;           // a bar's click opened the detail dialog that runs
  int32_t settingsFileMode;        // the settings-file dialog's mode and part flags
  int32_t settingsFileParts;
  char settingsFileName[MAX_PATH]; // the settings-file dialog's chosen name
  // The file-type configuration dialog's frame state while it runs (ConfigDialog.h).
  struct ConfigListState* configList;
  // The Design page's working colour table (ColorDesign.h): the configuration's colour set
  // as swatch values while the page stands, with the colours kept beside it.
  ColorEntry colorWork[COLOR_TABLE_ENTRIES];
  uint8_t curLineMode;             // "UnderLine": 0 text colour, 1 underline, 2 background
  uint32_t curLineColor;           // "CurLineColorEx"
  uint32_t rulerColor, rulerBack;  // swatch values of kinds 1 and 2
  uint8_t exConfig2Colors[8];      // bytes 6-13 of "ExConfig2"
  // The input method of the text window while paged dialogs run: saved and closed by the
  // outermost one, given back when it ends.
  int32_t imeDepth;
  int32_t imeOpen;
  DWORD imeConversion, imeSentence;
  // What the window last applied (ApplySettings.h): the values the apply functions compare
  // the live record with. The record's own snapshot cannot serve: loading and saving the
  // settings renew it, before a window that receives a change has applied anything.
  SettingsFields applied;
  uint8_t appliedTaken;            // NoteSettingsApplied has run
  const ApplyOps* applyOps;        // null: the window's own steps (tests count with fakes)
  void* charCode;                  // the character-code dialog's texts while it runs
};

// The window's context, made on first use; null only when memory ran out.
SettingsContext* ContextOfInstance(EditorInstance* instance);
// At the end of the instance: the context and what it still holds.
void FreeSettingsContext(EditorInstance* instance);
// Shorthands for the two records.
SettingsRecord* LiveSettings(SettingsContext* context);
SettingsRecord* SnapshotSettings(SettingsContext* context);
