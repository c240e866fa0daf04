// Records an editor window writes into a mapping for another process that asks about it
// (WMX_QUERY_WINDOWINFO, WMX_QUERY_STATUS). The asker created the mapping and reads it
// after its send returns; integers are little-endian, texts internal text, zero-ended.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/WindowInfoRecord.h"

constexpr int32_t WINDOW_COLOR_SYSTEM_TEXT = 0x1000008;
constexpr int32_t WINDOW_COLOR_SYSTEM_BACK = 0x1000005;

// The status record of WMX_QUERY_STATUS.
//
// OFFSET SIZE MEANING
//      0    1 encoding kind of the document (26 binary)
//      1    3 not written
//      4    4 1 when the window works with a temporary configuration
//      8    4 1 when the document is empty (one row holding only the end mark)
//     12    - configuration name, zero-ended
#pragma pack(push, 1)
struct WindowStatusRecord {
  uint8_t encodingKind;
  uint8_t spare[3];
  int32_t temporaryConfig;
  int32_t empty;
  char configName[1];  // as long as the mapping allows
};
#pragma pack(pop)
static_assert(offsetof(WindowStatusRecord, temporaryConfig) == 4, "");
static_assert(offsetof(WindowStatusRecord, empty) == 8, "");
static_assert(offsetof(WindowStatusRecord, configName) == 12, "");

// WINDOWPLACEMENT of WMX_QUERY_PLACEMENT: its length field says 44.
constexpr uint32_t WINDOW_PLACEMENT_BYTES = 44;

// The answer to WMX_QUERY_PLACEMENT (60 bytes): the window's placement and, behind it, the
// rectangle a tab taking its place uses as its normal position.
//   OFFSET SIZE MEANING
//   0      44   WINDOWPLACEMENT (length 44)
//   44     16   RECT: the window's rectangle in work-area coordinates of its monitor
//               (Windows 7 and later), else a copy of the normal position
#pragma pack(push, 4)
struct TabPlacementRecord {
  WINDOWPLACEMENT placement;
  RECT current;
};
#pragma pack(pop)
static_assert(sizeof(TabPlacementRecord) == 60, "");
static_assert(offsetof(TabPlacementRecord, current) == 44, "");

// The buffer size a text query assumes when the asker passes 0 in lParam.
constexpr uint32_t WINDOW_QUERY_DEFAULT_BYTES = 260;
