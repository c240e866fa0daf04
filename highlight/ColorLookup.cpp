/*
 * Maps colour indices to table slots, reads entries from either of a view's two tables, and mixes
 * colours channel by channel.
 */
#include "highlight/ColorLookup.h"

int ColorSlotOfIndex(int index) {
  index &= 63;
  if (index <= 26) return index;
  if (index == 27) return 34;
  if (index == 28) return 50;
  if (index <= 37) return index + 7;
  return 0;
}

const ColorEntry* GetColorEntry(const ColorLookup* view, int index) {
  return view && view->current ? &view->current[ColorSlotOfIndex(index)] : nullptr;
}

const ColorEntry* GetConfiguredColorEntry(const ColorLookup* view, int index) {
  return view && view->configured ? &view->configured[ColorSlotOfIndex(index)] : nullptr;
}

uint32_t BlendColor(uint32_t a, uint32_t b, int weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Adding 5000 rounds to nearest: 255 over 0 at weight 5000 gives 1280000 / 10000 = 128.
    uint32_t c = (cb * (uint32_t)(10000 - weight) + ca * (uint32_t)weight + 5000) / 10000;
    out |= c << shift;
  }
  return out;
}
