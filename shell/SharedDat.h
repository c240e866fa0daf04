// The shared settings "Assign.dat" and "Tarnwick.dat": LoadDatSettings fills both
// shared blocks from them (when a process finds the helper block new, and after a
// settings restore), SaveDatSettings writes the blocks back (the last process to leave,
// the resident process, the settings backup and the key and menu dialogs). The value
// names, sizes and version rules are a stored format kept by every version.
#pragma once
#include <stdint.h>

#include "shell/SharedMemLink.h"

struct SettingsPart;

// What the loader and saver need of the calling window and of other layers.
struct DatContext {
  int tabMode;                  // the loading window's tab-mode flag
  int tabEditCommFrame;         // Env "TabEditCommFrame"
  const char* programFolder;    // with a trailing backslash; null: this program's folder
  const char* swapFolder;       // for the leftover swap files of the recent-file repair
  // The loading window's settings: a first start sets its user folders up (null: they
  // are left alone) and a key file that cannot be read is reported for its window.
  SettingsPart* settings;
  int clearHistoriesOnSave;     // ExEnv2 byte 14
  void* hookContext;
  // Clears the histories the settings select before a save.
  void (*clearHistories)(SharedMemLink* link, void* hookContext);
};

constexpr int DAT_VERSION_CURRENT = 3;

// relock: the settings were restored while editors run: the file history is held
// locked while it is refilled and the shared tab-mode common-frame value is kept.
int LoadDatSettings(SharedMemLink* link, const DatContext* context, int relock);
// forceKeys: write "Assign.dat" even when the key assignment did not change.
int SaveDatSettings(SharedMemLink* link, const DatContext* context, int forceKeys);

// The services record that routes ResetSharedBlocks and SaveSharedBlocks here; the
// link's servicesContext must then point at a DatContext.
extern const SharedBlockServices g_DatSharedServices;

