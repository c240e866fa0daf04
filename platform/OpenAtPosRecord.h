// The record of pane request 102 (PANEREQ_OPENATPOS): a tag jump hands a result window the
// file and place to open. The sender writes it into a mapping it creates; the receiver
// maps what it was given and reads no further than the mapping's size.
#pragma once
#include <stddef.h>
#include <stdint.h>

// OFFSET SIZE MEANING
//      0    4 int32 line, 1-based
//      4    4 int32 column, 1-based bytes (0: none)
//      8 1040 full path, internal text, zero-ended
#pragma pack(push, 1)
struct OpenAtPosRecord {
  int32_t line;
  int32_t column;
  char path[1040];
};
#pragma pack(pop)
static_assert(sizeof(OpenAtPosRecord) == 1048, "the record of pane request 102 is 1048 bytes");
static_assert(offsetof(OpenAtPosRecord, line) == 0, "");
static_assert(offsetof(OpenAtPosRecord, column) == 4, "");
static_assert(offsetof(OpenAtPosRecord, path) == 8, "");
