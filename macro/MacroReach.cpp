#include "macro/MacroReach.h"

#include <string.h>

#include "macro/MacroErrors.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroMessages.h"
#include "macro/MacroSkip.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macro/ChildPipes.h"
#include "macro/RunCommand.h"

int MacroRunProgram(MACRO_RUN_STATE* rs, const char* commandLine, int useOptions, const EXEC_PROGRAM_OPTIONS* options) {
  MacroHost* host = rs->host;
  if (host->runState) return RunProgram(host->runState, commandLine, useOptions, options);
  RunHost bare = {};
  bare.frame = MacroHostFrame(host);
  bare.textWindow = MacroHostTextWindow(host);
  RunState local = {};
  local.host = &bare;
  int place = RunProgram(&local, commandLine, useOptions, options);
  FreeRunState(&local);
  return place;
}

namespace {

// The operands of runex in their order; a number operand also switches detail mode on.
enum RunexOperand {
  RX_COMMAND, RX_WAIT, RX_INPUT_KIND, RX_INPUT_FILE, RX_OUTPUT_KIND, RX_OUTPUT_FILE, RX_ERROR_KIND, RX_ERROR_FILE,
  RX_FOLDER_KIND, RX_FOLDER, RX_SHOW, RX_NO_REDRAW, RX_ENCODING, RX_COUNT
};

bool IsTextOperand(int n) {
  return n == RX_COMMAND || n == RX_INPUT_FILE || n == RX_OUTPUT_FILE || n == RX_ERROR_FILE || n == RX_FOLDER;
}

void PutNumber(EXEC_PROGRAM_OPTIONS* o, int n, uint32_t v) {
  o->flags = (o->flags & ~EXEC_DETAIL_MASK) | 1;
  switch (n) {
    case RX_WAIT: if (v & 1) o->flags |= EXEC_WAIT; break;
    case RX_INPUT_KIND: o->input = (o->input & ~0xFu) | (v & 0xF); break;
    case RX_OUTPUT_KIND: o->output = v & 0xF; break;
    case RX_ERROR_KIND: o->error = v & 0xF; break;
    case RX_FOLDER_KIND: o->flags = (o->flags & ~0xF0u) | ((v & 0xF) << EXEC_FOLDER_SHIFT); break;
    case RX_SHOW: o->flags = (o->flags & ~0xF00u) | ((v & 0xF) << EXEC_SHOW_SHIFT); break;
    case RX_NO_REDRAW: o->flags = (o->flags & ~EXEC_NO_REDRAW_MASK) | ((v & 0xF) << 12); break;
    case RX_ENCODING: o->input = (o->input & 0xF) | ((v & 0xFF) << EXEC_ENCODING_SHIFT); break;
    default: break;
  }
}

WCHAR* TextField(EXEC_PROGRAM_OPTIONS* o, int n, int* units) {
  *units = 260;
  switch (n) {
    case RX_COMMAND: *units = 520; return o->commandLine;
    case RX_INPUT_FILE: return o->inputFile;
    case RX_OUTPUT_FILE: return o->outputFile;
    case RX_ERROR_FILE: return o->errorFile;
    default: return o->folder;
  }
}

}  // namespace

const uint8_t* RunexStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  if (EditModeGuard(rs)) return nullptr;
  *host->result = 1;
  if (MacroHostShared(host)) MacroHostShared(host)->macroResults[9] = 0;
  rs->stopConfirmed = 0;
  EXEC_PROGRAM_OPTIONS options = {};
  // A list statement: every operand ends with 0, the list with one more 0.
  const uint8_t* p = cursor + 1;
  for (int n = 0; p < rs->codeEnd && MacroListHasMore(p); ++n) {
    if (n >= RX_COUNT) {
      p = SkipExpression(rs, p);   // operands past the thirteenth are skipped
      continue;
    }
    if (IsTextOperand(n)) {
      MacroTempText text(rs);
      if (!MacroOperandString(rs, &p, &text, nullptr)) return nullptr;
      int units = 0;
      WCHAR* field = TextField(&options, n, &units);
      ToWideText(rs, field, units, text.c_str(), nullptr);
    } else {
      int64_t v = 0;
      if (!MacroOperandNumber(rs, &p, &v, nullptr)) return nullptr;
      PutNumber(&options, n, static_cast<uint32_t>(v));
    }
  }
  if (p < rs->codeEnd) ++p;
  const bool wait = (options.flags & EXEC_WAIT) != 0;
  if (wait) AnnounceWindowChange(rs);
  char line[2080 * 2];
  InternalFromWide(rs, line, reinterpret_cast<const WCHAR*>(options.commandLine), sizeof line);
  int place = MacroRunProgram(rs, line, 1, &options);
  const uint8_t* next = p;
  if (wait) {
    rs->current = next;
    next = SwitchMacroWindow(rs, next, 0);
    if (!next) return nullptr;
  }
  if (place == RUN_FAILED) *host->result = 0;
  if (place == RUN_IN_PANE && !wait) return nullptr;
  return rs->stopConfirmed ? nullptr : next;
}
