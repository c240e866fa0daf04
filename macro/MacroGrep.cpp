#include "macro/MacroGrep.h"

#include <string.h>

#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHandOver.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroSkip.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macrocompiler/MacroCode.h"
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"
#include "platform/InternalText.h"

namespace {

constexpr int kGrepTargetBytes = 260;   // the shared grep target: 259 bytes and its end

void PutSharedByte(MACRO_RUN_STATE* rs, uint32_t offset, int value) {
  if (TarnwickShareMem2ex* shared = MacroHostShared(rs->host))
    reinterpret_cast<uint8_t*>(shared)[offset] = static_cast<uint8_t>(value);
}

// The string register as the window's search (or replace) text.
void StoreText(MACRO_RUN_STATE* rs, bool replace) {
  MacroHost* host = rs->host;
  uint16_t* buffer = replace ? MacroHostReplaceBuffer(host) : MacroHostSearchBuffer(host);
  if (buffer) StoreWideText(rs, buffer);
}

// The tail after the last text operand: the extended option bits, the encoding byte
// (not for localgrep) and the unmatch value, each there only when the one before ended
// with the continuation mark.
struct GrepTail {
  uint32_t bits = 0;
  uint8_t encoding = 0;
  uint8_t unmatchValue = 0;
};

bool ReadTail(MACRO_RUN_STATE* rs, const uint8_t** p, bool more, bool withEncoding, GrepTail* tail) {
  int64_t n = 0;
  if (more) {
    if (!MacroOperandNumber(rs, p, &n, &more)) return false;
    tail->bits = static_cast<uint32_t>(n);
  }
  if (more && withEncoding) {
    if (!MacroOperandNumber(rs, p, &n, &more)) return false;
    tail->encoding = static_cast<uint8_t>(n);
  }
  if (more) {
    if (!MacroOperandNumber(rs, p, &n, &more)) return false;
    tail->unmatchValue = static_cast<uint8_t>(n & 1);
  }
  if (more) *p = SkipExpression(rs, *p);
  return true;
}

// The statement's flag byte with the option number folded in, into the shared options;
// the unmatch flag and value beside them.
void StoreGrepOptions(MACRO_RUN_STATE* rs, unsigned flags, const GrepTail& tail, int kind) {
  StoreSearchFlags(rs, flags | FoldOptionNumber(tail.bits), kind, false);
  StoreExtendedOptions(rs, tail.bits, kind);
  PutSharedByte(rs, SM_SEARCHEX_GREP_UNMATCH_NOW, (tail.bits >> 31) & 1);
  PutSharedByte(rs, SM_GREP_UNMATCH, tail.unmatchValue);
}

// Hands the run to the window and follows it: the next statement here, or null when the
// macro ended or went on in another window.
const uint8_t* RunAndFollow(MACRO_RUN_STATE* rs, const uint8_t* next, const MacroGrepRequest& request) {
  MacroHost* host = rs->host;
  rs->current = next;
  if (!host->runGrep) return next;
  switch (host->runGrep(host, &request)) {
    case MACRO_GREP_STOP:
      return nullptr;
    case MACRO_GREP_MOVED:
      return rs->directMode ? next : SwitchMacroWindow(rs, next, 0);
    default:
      return next;
  }
}

}  // namespace

const uint8_t* ExecuteGrepStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  const unsigned o = cursor[0];
  const unsigned flags = cursor[1];
  const uint8_t* p = cursor + 2;
  if (EditModeGuard(rs)) return nullptr;
  *host->result = 0;
  const bool replaceForm = o == OP_GREPREPLACE || o == OP_GREPREPLACEDIALOG2;
  bool more = false;
  MacroTempText text(rs);
  if (!MacroOperandString(rs, &p, &text, &more)) return nullptr;
  StoreText(rs, false);
  if (replaceForm) {
    if (!MacroOperandString(rs, &p, &text, &more)) return nullptr;
    StoreText(rs, true);
  }
  MacroTempText files(rs), folder(rs);
  if (!MacroOperandString(rs, &p, &files, &more)) return nullptr;
  if (!MacroOperandString(rs, &p, &folder, &more)) return nullptr;
  GrepTail tail;
  if (!ReadTail(rs, &p, more, true, &tail)) return nullptr;

  // A leading 0x01 marks a temporary copy that the grep would delete: only the dialog,
  // which shows the field to the user, takes it.
  if (files.c_str()[0] == 0x01 && o != OP_GREPDIALOG2) {
    ReportMacroErrorText(rs, "grep file first character is \"\\x01\".");
    return nullptr;
  }
  if (MacroHostHelper(host)) {
    char* target = reinterpret_cast<char*>(MacroHostHelper(host)) + HM_STR_GREP_PATTERN;
    CopyTextBounded(target, files.c_str(), kGrepTargetBytes);
  }
  StoreGrepOptions(rs, flags, tail, replaceForm ? MACRO_OPT_GREPREPLACE : MACRO_OPT_GREP);
  if (o == OP_GREPDIALOG2 || o == OP_GREPREPLACEDIALOG2) AnnounceWindowChange(rs);
  MacroGrepRequest request = {};
  request.opcode = static_cast<int32_t>(o);
  request.folder = folder.c_str();
  request.encoding = tail.encoding;
  return RunAndFollow(rs, p, request);
}

const uint8_t* ExecuteLocalGrepStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  const unsigned flags = cursor[1];
  const uint8_t* p = cursor + 2;
  if (EditModeGuard(rs)) return nullptr;
  *host->result = 0;
  bool more = false;
  MacroTempText text(rs);
  if (!MacroOperandString(rs, &p, &text, &more)) return nullptr;
  StoreText(rs, false);
  GrepTail tail;
  if (!ReadTail(rs, &p, more, false, &tail)) return nullptr;
  StoreGrepOptions(rs, flags, tail, MACRO_OPT_GREP);
  AnnounceWindowChange(rs);
  MacroGrepRequest request = {};
  request.opcode = OP_LOCALGREP;
  request.folder = "";
  return RunAndFollow(rs, p, request);
}
