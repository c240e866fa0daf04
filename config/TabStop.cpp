#include "config/TabStop.h"

#include <stdio.h>
#include <string.h>

void FormatTabStops(const uint16_t* stops, char* out, int capacity) {
  if (capacity <= 0) return;
  int used = 0;
  out[0] = 0;
  for (int i = 0; i < TAB_STOP_ENTRIES && stops[i]; ++i) {
    char one[8];
    const int n = snprintf(one, sizeof one, "%d ", stops[i]);
    if (used + n >= capacity) break;
    memcpy(out + used, one, static_cast<size_t>(n) + 1);
    used += n;
  }
}

void ParseTabStops(const char* text, uint16_t* stops) {
  int count = 0;
  for (const char* p = text; *p && count < TAB_STOP_ENTRIES;) {
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + static_cast<uint32_t>(*p - '0')) & 0xFFFFu;
    stops[count++] = static_cast<uint16_t>(value);
  }
  memset(stops + count, 0, sizeof(uint16_t) * static_cast<size_t>(TAB_STOP_ENTRIES - count));
}
