// The shared settings "Assign.dat" and "Tarnwick.dat": LoadDatSettings fills both
// shared blocks from them (when a process finds the helper block new, and after a
// settings restore), SaveDatSettings writes the blocks back (the last process to leave,
// the resident process, the settings backup and the key and menu dialogs). The value
// names, sizes and version rules are a stored format kept by every version.
#pragma once
#include <stdint.h>

#include "app/SharedMemLink.h"

// What the loader and saver need of the calling window and of other layers.
struct DatContext {
  int tabMode;                  // the loading window's tab-mode flag
  int tabEditCommFrame;         // Env "TabEditCommFrame"
  const char* programFolder;    // with a trailing backslash; null: this program's folder
  const char* swapFolder;       // for the leftover swap files of the recent-file repair
  const char* defaultKeyFile;   // Env "DefaultKeyFile"; null: "default.key"
  int clearHistoriesOnSave;     // ExEnv2 byte 14
  void* hookContext;
  // Reads a key file into the helper block's key table (first start); 1 when read.
  int (*readKeyFile)(const char* path, TarnwickSharedMem* helper, void* hookContext);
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

// "Amacro": the 80 paths and titles as 160 internal texts one after the other, each
// with its terminating zero. Pack returns the bytes written (at most 23280).
int PackRegisteredMacros(const REGISTERED_MACRO* macros, uint8_t* out, int outBytes);
void UnpackRegisteredMacros(const uint8_t* data, int bytes, REGISTERED_MACRO* macros);
