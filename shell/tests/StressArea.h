// The mapping that SharedTests shares with its child processes for the lock tests.
#pragma once
#include <windows.h>
#include <stdint.h>

constexpr int STRESS_LISTS = 3;
constexpr uint32_t STRESS_LIST_BYTES = 2048;  // small, so that eviction by size happens too

struct StressArea {
  volatile LONG skipped;  // lock not taken: update skipped
  volatile LONG broken;   // a list failed its check under its lock
  volatile LONG done;     // changes made
  LONG pad;
  uint8_t lists[STRESS_LISTS][STRESS_LIST_BYTES];
};
