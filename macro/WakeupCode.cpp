#include "macro/WakeupCode.h"

#include <stdio.h>
#include <string.h>

#include "macro/MacroHost.h"
#include "macro/MacroStatements.h"
#include "macro/MacroWindows.h"
#include "macrocompiler/MacroCode.h"

namespace {

constexpr uint8_t kEnd = 30, kGoToLine = 18, kOpen = 42, kInt64 = 91, kString = 90;
constexpr int kGoToBytes = 21;
constexpr int kNameMax = 1038;

void Broken(MACRO_RUN_STATE* rs, unsigned code) {
  char text[64];
  snprintf(text, sizeof text, "PlayMemoryWakeup error code=%u", code);
  MacroHostBox(rs->host, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// One item at p; the position after it, or null when the player ends.
const uint8_t* PlayItem(MACRO_RUN_STATE* rs, const uint8_t* p, const uint8_t* end) {
  const int left = static_cast<int>(end - p);
  switch (*p) {
    case kEnd:
      return nullptr;
    case kGoToLine: {
      unsigned error = 0;
      if (left < 2 || p[1] != kInt64) error = WAKEUP_GOTO_NO_FIRST_NUMBER;
      else if (left < 11 || p[10] != 0) error = WAKEUP_GOTO_NO_END_OF_FIRST;
      else if (left < 12 || p[11] != kInt64) error = WAKEUP_GOTO_NO_SECOND_NUMBER;
      else if (left < kGoToBytes || p[20] != 0) error = WAKEUP_GOTO_NO_END_OF_SECOND;
      if (error) {
        Broken(rs, error);
        return nullptr;
      }
      // The item is the movetolineno statement itself: column, then line.
      ExecuteFlowStatement(rs, p);
      return p + kGoToBytes;
    }
    case kOpen:
    case OP_OPEN_STANDBY: {
      if (left < 3 || p[2] != kString) {
        Broken(rs, WAKEUP_OPEN_NO_NAME);
        return nullptr;
      }
      const char* name = reinterpret_cast<const char*>(p + 3);
      int n = 0;
      while (3 + n < left && name[n] && n < kNameMax) ++n;
      if (3 + n + 1 >= left || name[n] != 0 || p[3 + n + 1] != 0) {
        Broken(rs, WAKEUP_OPEN_NO_END);
        return nullptr;
      }
      if (MacroOpenRequest* request = rs->host->openRequest) request->encoding = p[1] & 0x3F;
      char copy[kNameMax + 2];
      memcpy(copy, name, static_cast<size_t>(n) + 1);
      if (!MacroOpenFile(rs, *p == kOpen ? '*' : OP_OPEN_STANDBY, copy, 0)) return nullptr;
      return p + 3 + n + 2;
    }
    default:
      if (left >= 2 && p[1] != 0) Broken(rs, *p);
      return nullptr;
  }
}

}  // namespace

void PlayWakeupCode(MACRO_RUN_STATE* rs, const uint8_t* code, int length, uint32_t handOverWord) {
  rs->directMode = 1;
  rs->directOption = static_cast<uint8_t>(handOverWord & 0xFF);
  rs->sourceUtf16 = 0;
  rs->groupUndoDepth = 0;
  rs->queuedKeyCount = 0;
  rs->codeMapping = nullptr;
  rs->fileName[0] = 0;
  rs->fileNameOffset = 0;
  rs->directString = nullptr;
  const uint8_t* keptStart = rs->codeStart;
  const uint8_t* keptEnd = rs->codeEnd;
  rs->codeStart = code;
  rs->codeEnd = code + (length > 0 ? length : 0);
  for (const uint8_t* p = code; p && p < rs->codeEnd;) p = PlayItem(rs, p, rs->codeEnd);
  rs->codeStart = keptStart;
  rs->codeEnd = keptEnd;
  rs->directMode = 0;
  rs->directOption = 0;
}
