// The knobs of the load and save pipelines (read-ahead, commit-ahead, laying out rows
// ahead, the parallel save), gathered in one record. The window leaves them at their
// defaults; tests and the benchmarks turn them to reach a path or to compare one with
// another. A null record, or a zero field, is the default.
#pragma once
#include <stdint.h>

struct PipelineKnobs {
  int32_t decodePieces;          // pieces the read-ahead cuts a decoded block into, 1..8 (0: by the processors)
  int32_t rowsOnWindowThread;    // 1: the decoding threads lay out no rows ahead of a load
  int32_t noPageProtection;      // 1: text pages keep read-write access (no protection changes)
  uint64_t touchCrewFrom;        // bytes of text from which the commit-ahead thread touches with a crew (0: 8 MB)
  int32_t saveWorkers;           // worker threads of a large save, 1..3 (0: by the processors, -1: none)
  uint32_t stopWaitMs;           // how long a stop waits for a pipeline thread before it reports and leaves it (0: 5 s)
};

constexpr uint64_t PIPELINE_TOUCH_CREW_FROM = 8u << 20;
constexpr uint32_t PIPELINE_STOP_WAIT_MS = 5000;

inline uint64_t KnobTouchCrewFrom(const PipelineKnobs* k) {
  return k && k->touchCrewFrom ? k->touchCrewFrom : PIPELINE_TOUCH_CREW_FROM;
}
inline uint32_t KnobStopWaitMs(const PipelineKnobs* k) {
  return k && k->stopWaitMs ? k->stopWaitMs : PIPELINE_STOP_WAIT_MS;
}
