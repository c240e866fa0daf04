// The colour of a colour index: the fixed map from the 38 colour indices the
// highlighter produces to the slots of a configuration's colour table, and the
// blend of two colours used by the painter.
#pragma once
#include <stdint.h>
#include "config/SettingsRecord.h"   // ColorEntry

constexpr int COLOR_INDEX_COUNT = 38;

// What a view keeps of its colour tables: the table rows are painted from (the main
// table or the stripe table) and the configuration's main table. Both point into the
// window's settings record (ResolveColorTable); null reads as slot 0 of nothing.
struct ColorLookup {
  const ColorEntry* current;
  const ColorEntry* configured;
};

// Slot of an index (0-26 themselves, 27 -> 34, 28 -> 50, 29-37 -> 36-44). Only the
// low 6 bits are used; indices 38-63 give slot 0.
int ColorSlotOfIndex(int index);
// Entry of the index's slot in the current table, or null without a table.
const ColorEntry* GetColorEntry(const ColorLookup* view, int index);
// The same in the configuration's main table, whatever the current table is.
const ColorEntry* GetConfiguredColorEntry(const ColorLookup* view, int index);
// Mix of a into b with weight 0-10000 per 8-bit channel, rounded; bits 24-31 are 0.
uint32_t BlendColor(uint32_t a, uint32_t b, int weight);
