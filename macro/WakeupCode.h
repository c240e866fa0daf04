// The wake-up code of a standby editor: the few statements (open a file, go to a line,
// end) that the starting process hands over, played in direct mode without the run loop,
// the single-macro guard or the variable store.
#pragma once
#include <stdint.h>

#include "macro/MacroRun.h"

// Codes of a broken item, shown as "PlayMemoryWakeup error code=%u".
enum WakeupError : unsigned {
  WAKEUP_GOTO_NO_FIRST_NUMBER = 29796,
  WAKEUP_GOTO_NO_END_OF_FIRST = 29807,
  WAKEUP_GOTO_NO_SECOND_NUMBER = 29813,
  WAKEUP_GOTO_NO_END_OF_SECOND = 29823,
  WAKEUP_OPEN_NO_NAME = 29773,
  WAKEUP_OPEN_NO_END = 29780,
};

// handOverWord: the first word of the hand-over record; its low byte becomes the direct
// option byte that further opens pass on.
void PlayWakeupCode(MACRO_RUN_STATE* rs, const uint8_t* code, int length, uint32_t handOverWord);
