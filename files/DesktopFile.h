// Desktops: the list of the documents open in the user's editor windows with each
// window's place, state, encoding and tab group, kept in the settings (the unnamed
// desktop) or in a "*.twdesk" file. This is the record and its two stored forms; saving
// and restoring the windows is app/Desktop.h.
//
// DesktopRecord, 288 bytes (the settings value is an array of them):
//   OFFSET SIZE MEANING
//   0      260  path, internal text, zero-terminated
//   260    4    i32 x: left edge (normal), or the normal left (minimised)
//   264    4    i32 y
//   268    4    i32 cx: width; 0x7FFF maximised; 0 minimised
//   272    4    i32 cy: height; 0x7FFF maximised; minimised: normal height << 16 | width
//   276    1    read-only
//   277    1    encoding kind
//   278    2    u16 tab group (0-63)
//   280    1    the window is its group's visible tab
//   281    1    monitor index of a maximised window
//   282    6    0
// An older form has records of 286 bytes with the same first 286 bytes.
//
// The file: UTF-16LE with FF FE, one line per window ended by CR LF:
//   "path",windowstate=0|1|2,x=..,y=..,cx=..,cy=..,readonly=..,encode=0x..,tabgroup=..,tabactive=..,monitor=..
// (windowstate 1 maximised: x, y, cx, cy written 0; 2 minimised: cx, cy the normal size).
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct DesktopRecord {
  char path[260];
  int32_t x, y, cx, cy;
  uint8_t readOnly;
  uint8_t encode;
  uint16_t tabGroup;
  uint8_t tabActive;
  uint8_t monitor;
  uint8_t zero[6];
};
#pragma pack(pop)
static_assert(sizeof(DesktopRecord) == 288, "a desktop record is 288 bytes");
static_assert(offsetof(DesktopRecord, x) == 260, "x");
static_assert(offsetof(DesktopRecord, cy) == 272, "cy");
static_assert(offsetof(DesktopRecord, readOnly) == 276, "read-only");
static_assert(offsetof(DesktopRecord, encode) == 277, "encoding");
static_assert(offsetof(DesktopRecord, tabGroup) == 278, "tab group");
static_assert(offsetof(DesktopRecord, tabActive) == 280, "active tab");
static_assert(offsetof(DesktopRecord, monitor) == 281, "monitor");

constexpr int32_t DESKTOP_MAXIMISED = 0x7FFF;
constexpr int DESKTOP_OLD_RECORD_BYTES = 286;
constexpr uint32_t DESKTOP_READ_LIMIT = 1048000;   // records a file may yield, in bytes

enum DesktopWindowState { DESKTOP_NORMAL = 0, DESKTOP_MAXIMISED_STATE = 1, DESKTOP_MINIMISED = 2 };
int DesktopStateOf(const DesktopRecord* record);

// The file line of a record (without its line end).
void FormatDesktopLine(const DesktopRecord* record, char* out, int size);

// The records of a file's text (internal text, its byte-order mark dealt with). Missing
// x, y, cx, cy come from defaults (the rectangle the system gives a new window). records
// grows (TW_REALLOC) and belongs to the caller (TW_FREE); *activeTab gets the 1-based
// index of the last line whose tabactive is set, 0 when none. Returns the count.
int ParseDesktopText(const char* text, int length, const RECT* defaults, DesktopRecord** records, int* activeTab);
// The records of the settings value: 288-byte records, or 286-byte ones when the length
// is a multiple of 286 and not of 288. A short tail is ignored. The caller frees *records.
int ReadDesktopValue(const uint8_t* value, uint32_t bytes, DesktopRecord** records);
