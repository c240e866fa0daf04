// The record an editor window writes into a mapping when another process asks it about
// itself with WMX_QUERY_WINDOWINFO: the explorer pane's window list and the editor's own
// window lists read it. The asker created the mapping and reads it after its send
// returns; integers are little-endian, texts internal text, zero-ended.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The window record of WMX_QUERY_WINDOWINFO (1640 bytes). Also the form in which a
// window's entry is kept by the code that lists editor windows.
//
// OFFSET SIZE MEANING
//      0    2 int16 status: 0 an entry, -1 nothing to list
//      2 1055 full path of the document (as WMX_QUERY_FILENAME)
//   1057    1 not written
//   1058  275 display name
//   1333    1 not written
//   1334  275 configuration name (as WMX_QUERY_CONFIGNAME)
//   1609    3 not written
//   1612    4 modified flag (0 while the window shows a compare result)
//   1616    4 1 while the window is in a hidden state
//   1620    4 tab group index
//   1624    4 text colour of colour entry 52 (0x1000008: the system window-text colour)
//   1628    4 background of entry 52 (0x1000005: the system window colour)
//   1632    4 text colour of entry 61, same rule
//   1636    4 background of entry 61, same rule
#pragma pack(push, 1)
struct WindowInfoRecord {
  int16_t status;
  char fullPath[1055];
  uint8_t spare1;
  char displayName[275];
  uint8_t spare2;
  char configName[275];
  uint8_t spare3[3];
  int32_t modified;
  int32_t hidden;
  int32_t tabGroup;
  int32_t tabText52;
  int32_t tabBack52;
  int32_t tabText61;
  int32_t tabBack61;
};
#pragma pack(pop)
static_assert(sizeof(WindowInfoRecord) == 1640, "the window record is 1640 bytes");
static_assert(offsetof(WindowInfoRecord, fullPath) == 2, "");
static_assert(offsetof(WindowInfoRecord, displayName) == 1058, "");
static_assert(offsetof(WindowInfoRecord, configName) == 1334, "");
static_assert(offsetof(WindowInfoRecord, modified) == 1612, "");
static_assert(offsetof(WindowInfoRecord, hidden) == 1616, "");
static_assert(offsetof(WindowInfoRecord, tabGroup) == 1620, "");
static_assert(offsetof(WindowInfoRecord, tabText52) == 1624, "");
static_assert(offsetof(WindowInfoRecord, tabBack61) == 1636, "");

