#include "macro/MacroStatements.h"

#include <string.h>

#include <initializer_list>

#include "platform/Messages.h"
#include "macro/MacroEditorState.h"
#include "macro/MacroErrors.h"
#include "macro/MacroGeneral.h"
#include "macro/MacroGrep.h"
#include "macro/MacroWindows.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroMessages.h"
#include "macro/MacroCom.h"
#include "macro/MacroDll.h"
#include "macro/MacroReach.h"
#include "macro/MacroSkip.h"
#include "macrocompiler/MacroCode.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"

namespace {

const uint8_t* Nothing(MACRO_RUN_STATE*, const uint8_t* cursor) { return cursor + 1; }

// Opcodes whose statements another module runs are null here until that module is built:
//   general group   22 23 27 28 29 32 33 34 38 39 50 54 57 64 66-72 74 86 87 89-93 100 102 108 112
//   file group      42-49 189
//   flow group      17 18 59-63 80 83 84 107 111 119 168 (if and while are here)
//   editor state    65 94 159 169-171 173 174 181 183 184 190 (ddeterminate, macro DLLs, runex, COM)
struct StatementTable {
  MacroStatementFn fn[256];
  constexpr StatementTable() : fn() {
    fn[OP_COMMAND] = EditorCommandStatement;
    fn[OP_KEY] = fn[OP_KEY_EXPR] = KeyStrokeStatement;
    for (int o : {OP_SEARCHUP, OP_SEARCHDOWN, OP_REPLACEALL, OP_REPLACEALLFAST, OP_SEARCHDOWN2, OP_SEARCHUP2,
                  OP_SEARCHDIALOG})
      fn[o] = SearchStatement;
    for (int o : {105, 106, 116, 126, 127}) fn[o] = FindStatement;
    for (int o : {6, 7, 10, 11, 12, 13, 14, 15, 16}) fn[o] = FlowStatement;
    fn[OP_WHILE] = fn[OP_IF] = ExecuteConditionStatement;
    fn[19] = fn[20] = InsertStatement;
    fn[21] = OverwriteStatement;
    fn[OP_STRING_ASSIGN] = fn[OP_NUMBER_ASSIGN] = AssignStatement;
    for (int o : {22, 23, 27, 28, 29, 33, 34, 38, 39, 50, 54, 57, 64, 66, 67, 68, 69, 70, 71, 72, 74, 86, 87, 89, 90, 91,
                  92, 100, 102, 108, 112})
      fn[o] = ExecuteGeneralStatement;
    for (int o : {42, 43, 44, 45, 46, 47, 48, 49, 189}) fn[o] = ExecuteFileStatement;
    for (int o : {17, 18, 59, 60, 61, 62, 63, 80, 83, 84, 107, 111, 119, 168}) fn[o] = ExecuteFlowStatement;
    for (int o : {114, 115, 117, 118}) fn[o] = ExecuteHistoryStatement;
    for (int o : {OP_GREP, OP_GREPDIALOG2, OP_GREPREPLACE, OP_GREPREPLACEDIALOG2}) fn[o] = ExecuteGrepStatement;
    fn[OP_LOCALGREP] = ExecuteLocalGrepStatement;
    fn[159] = RunexStatement;
    fn[93] = LoadDllStatement;
    fn[94] = fn[183] = FreeDllStatement;
    for (int o : {169, 170, 171, 173, 174, 181, 184, 190}) fn[o] = ComStatement;
    for (int o : {35, 36, 55, 56}) fn[o] = ExecuteMenuStatement;
    for (int o : {32, 37, 40, 41, 65, 51, 52, 53, 58, 73, 77, 78, 79, 81, 82, 85, 88, 95, 96, 97, 98, 99, 101, 109, 110,
                  120, 121, 122, 123, 124, 125, 128, 129, 130, 131, 133, 134, 135, 136, 137, 138, 139, 140, 141,
                  142, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 160, 161, 162, 163,
                  164, 165, 166, 167, 172, 175, 176, 177, 178, 180, 182, 185, 186, 187, 188, 191, 192, 193, 194,
                  195, 196, 197, 198, 199, 200, 201, 202, 203, 204})
      fn[o] = ExecuteEditorStateStatement;
    // endmacro and endmacroall reach this table only as the body of a while, where they do
    // nothing; 179 is unassigned and nothing above 204 is written.
    fn[30] = fn[31] = fn[OP_UNASSIGNED] = Nothing;
    for (int o = OP_LAST + 1; o < 256; ++o) fn[o] = Nothing;
  }
};
constexpr StatementTable kTable;

inline unsigned U16(const uint8_t* p) { return p[0] | (p[1] << 8); }

inline const uint8_t* AfterName(const uint8_t* p) { return p + strlen(reinterpret_cast<const char*>(p)) + 1; }

bool IsCaretMoveCommand(unsigned c) {
  if (c >= 14 && c <= 33) return true;
  switch (c) {
    case 161: case 162: case 170: case 171: case 185: case 186: case 192: case 193: case 197: case 198:
    case 200: case 203: case 204: case 365: case 369: case 370: case 376: case 377:
      return true;
    default:
      return false;
  }
}

bool IsSelectionKeepingCommand(unsigned c) {
  switch (c) {
    case 2: case 39: case 62: case 65: case 169: case 174: case 181: case 191: case 192: case 193: case 200:
    case 220: case 221:
      return true;
    default:
      return false;
  }
}

// Commands after which the window that is active may be another one.
bool IsWindowChangingCommand(unsigned c) {
  switch (c) {
    case 1: case 4: case 57: case 61: case 66: case 67: case 68: case 107: case 118: case 120: case 131: case 226:
    case 227: case 359: case 360:
      return true;
    default:
      return false;
  }
}

void PostCommand(MACRO_RUN_STATE* rs, unsigned command) { PostMessageW(rs->host->frame, WM_COMMAND, command, 0); }

// The statements after a search that did nothing during repeat play stop the repetition.
const uint8_t* AfterSearch(MACRO_RUN_STATE* rs, const uint8_t* next, bool follow) {
  int32_t result = *rs->host->result;
  if (result == -3 || rs->stop) return nullptr;
  if (result == 0 && rs->repeatPlay) {
    rs->repeatStopReason = 2;
    return nullptr;
  }
  return follow ? FollowSearchWindow(rs, next) : next;
}

bool CaretMoved(const MacroViewState& a, const MacroViewState& b) {
  return a.caretRow != b.caretRow || a.caretColumn != b.caretColumn;
}

}  // namespace

const uint8_t* ExecuteStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroStatementFn fn = kTable.fn[*cursor];
  if (!fn) {
    ReportMacroError(rs, MACRO_STR_INTERNAL);
    return nullptr;
  }
  return fn(rs, cursor);
}

const uint8_t* SkipRestOfList(MACRO_RUN_STATE* rs, const uint8_t* p) {
  while (p < rs->codeEnd && *p != 0) p = SkipExpression(rs, p);
  return p < rs->codeEnd ? p + 1 : rs->codeEnd;
}

// --- editor commands ---------------------------------------------------------------------

const uint8_t* EditorCommandStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned c = U16(cursor + 1);
  const uint8_t* next = cursor + 3;
  if ((rs->runFlags & (MACRO_RUNFLAG_KEEP_FOLDING | MACRO_RUNFLAG_KEEP_RANGE)) !=
      (MACRO_RUNFLAG_KEEP_FOLDING | MACRO_RUNFLAG_KEEP_RANGE)) {
    if (IsCaretMoveCommand(c)) TakeStatementSnapshot(rs, false);
    else if (IsSelectionKeepingCommand(c)) TakeStatementSnapshot(rs, true);
  }
  *host->result = 1;
  // The window may be gone once these have run: they are posted and the macro ends.
  unsigned posted = 0;
  switch (c) {
    case 10: posted = 3075; break;
    case 11: posted = 3076; break;
    case 9: case 12: posted = c; break;
    case 133: posted = 3074; break;
    case 453: posted = 3082; break;
  }
  if (posted) {
    PostCommand(rs, posted);
    rs->stop = rs->closeRequested = 1;
    return nullptr;
  }
  if (c == 59) {
    if (host->emptyUntitled && host->emptyUntitled(host)) {
      *host->result = 0;
      MacroHostSendCommand(host, c);
      return *host->result == -3 ? nullptr : next;
    }
    // The grep dialog wants a window of its own: a new one runs this statement again.
    AnnounceWindowChange(rs);
    MacroHostSendCommand(host, 1);
    if (*host->result == 1) {
      // Followed, the new window runs this statement again; not followed, the macro goes on here.
      const uint8_t* r = SwitchMacroWindow(rs, cursor, 1);
      return r == cursor ? next : r;
    }
    return *host->result == -3 ? nullptr : next;
  }
  if (c == 63 || c == 64) {
    uint8_t was = host->fromMacroSearch ? *host->fromMacroSearch : 0;
    if (host->fromMacroSearch) *host->fromMacroSearch = 1;
    MacroHostSendCommand(host, c);
    if (host->fromMacroSearch) *host->fromMacroSearch = was;
    return AfterSearch(rs, next, false);
  }
  if (c == 125) {
    rs->printAutoConfirm = 1;
    MacroHostSendCommand(host, c);
    rs->printAutoConfirm = 0;
    return *host->result == -3 ? nullptr : next;
  }
  bool changing = IsWindowChangingCommand(c) && c != 118;
  if (changing) AnnounceWindowChange(rs);
  MacroHostSendCommand(host, c);
  if (c == 40 && !host->keepSelectionAfterCopy && host->cancelSelection) {
    MacroViewState view;
    MacroHostViewState(host, &view);
    if (view.hasSelection) host->cancelSelection(host);
  }
  if (IsWindowChangingCommand(c)) {
    rs->current = next;
    if (*host->result == -3) return nullptr;
    return SwitchMacroWindow(rs, next, c);
  }
  if (c == 65) {
    if (*host->result == -3) return nullptr;
    return FollowSearchWindow(rs, next);
  }
  return *host->result == -3 ? nullptr : next;
}

// --- key strokes and typed text ----------------------------------------------------------------

const uint8_t* KeyStrokeStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned vk = cursor[1];
  int64_t count;
  const uint8_t* next;
  if (*cursor == OP_KEY) {
    count = cursor[2];
    next = cursor + 3;
  } else {
    next = cursor + 2;
    if (!EvaluateNumber(rs, &next)) return nullptr;
    count = rs->number;
  }
  TakeStatementSnapshot(rs, false);
  *host->result = 1;
  MacroViewState before, after;
  MacroHostViewState(host, &before);
  bool horizontal = vk == VK_LEFT || vk == VK_RIGHT;
  bool arrow = horizontal || vk == VK_UP || vk == VK_DOWN;
  bool oneByOne = horizontal || ((vk == VK_UP || vk == VK_DOWN) && before.keyboardSelect);
  if (count < 1) count = 1;
  if (oneByOne) {
    for (int64_t i = 0; i < count; ++i) SendMessageW(host->frame, WM_KEYDOWN, vk, 0);
  } else if (*cursor == OP_KEY) {
    SendMessageW(host->frame, WM_KEYDOWN, vk, static_cast<LPARAM>(cursor[2]) << 18);
  } else {
    // The key handler takes bits 18 and up as a repeat count of at most 127.
    for (int64_t left = count; left > 0; left -= MACRO_KEY_COUNT_MAX) {
      int64_t chunk = left < MACRO_KEY_COUNT_MAX ? left : MACRO_KEY_COUNT_MAX;
      SendMessageW(host->frame, WM_KEYDOWN, vk, static_cast<LPARAM>(chunk) << 18);
    }
  }
  MacroHostViewState(host, &after);
  if (!CaretMoved(before, after)) {
    *host->result = 0;
    if (rs->repeatPlay && arrow) {
      rs->repeatStopReason = 2;
      return nullptr;
    }
  }
  return next;
}

const uint8_t* InsertStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  const uint8_t* p = cursor + 1;
  if (!EvaluateString(rs, &p)) return nullptr;
  bool fix = *cursor == 20;
  if (p[-1] != TOK_CONTINUE) {
    InsertMacroText(rs, rs->string, fix, false, 0);
    return p;
  }
  // The options are evaluated at level 0, where the text lies: keep a copy.
  size_t n = strlen(rs->string);
  char* text = MacroTempAlloc(rs, static_cast<uint32_t>(n + 17));
  if (!text) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  memcpy(text, rs->string, n + 1);
  int ok = EvaluateNumber(rs, &p);
  if (ok) InsertMacroText(rs, text, fix, true, rs->number);
  MacroTempFree(rs, text);
  if (!ok) return nullptr;
  if (p[-1] == TOK_CONTINUE) p = SkipExpression(rs, p);
  return p;
}

const uint8_t* OverwriteStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  *host->result = 1;
  bool editable = !host->documentEditable || host->documentEditable(host);
  if (editable && host->deleteSelection) host->deleteSelection(host);
  int was = host->overwriteMode ? host->overwriteMode(host, 1) : 0;
  const uint8_t* p = cursor + 1;
  int ok = EvaluateString(rs, &p);
  if (ok && editable && host->typeChar) {
    unsigned cp = host->textCodePage ? host->textCodePage : host->codePage;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(rs->string);
    while (*s) {
      if (*s == ESCAPE_LEAD && s[1] && s[2] && s[3] && IsEscapeSequence(s)) {
        host->typeChar(host, DecodeEscapeChar(s), MACRO_CHAR_UNIT);
        s += 4;
      } else if (s[1] && IsDBCSLeadByteEx(cp, *s)) {
        host->typeChar(host, (s[0] << 8) | s[1], MACRO_CHAR_DOUBLE);
        s += 2;
      } else if (*s >= 0x20) {
        host->typeChar(host, *s++, MACRO_CHAR_SINGLE);
      } else if (*s == '\n') {
        MacroHostSendCommand(host, 78);
        ++s;
      } else {
        host->typeChar(host, *s++, MACRO_CHAR_CONTROL);
      }
    }
  }
  if (host->overwriteMode) host->overwriteMode(host, was);
  return ok ? p : nullptr;
}

// --- assignments -----------------------------------------------------------------------------

const uint8_t* AssignStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  const char* name = reinterpret_cast<const char*>(cursor + 1);
  const uint8_t* p = AfterName(cursor + 1);
  rs->level = 0;
  char* built = nullptr;
  if (*p == TOK_INDEX) {
    built = MacroBuildIndexedName(rs, name, &p);
    if (!built) return nullptr;
    name = built;
  }
  int ok;
  if (*cursor == OP_STRING_ASSIGN) {
    ok = EvaluateString(rs, &p) && SetStringVariable(rs, name, rs->string);
  } else {
    ok = EvaluateNumber(rs, &p) && SetNumberVariable(rs, name, rs->number);
  }
  if (built) MacroPopNameBuffer(rs);
  return ok ? p : nullptr;
}

// --- blocks, labels, calls -----------------------------------------------------------------------

namespace {

// From the statement after a break or continue to the "}" that closes a while block.
const uint8_t* FindWhileClose(MACRO_RUN_STATE* rs, const uint8_t* p, const uint8_t** whileAt) {
  while (p < rs->codeEnd && !*MacroErrorWord(rs)) {
    if (*p == OP_BLOCK_CLOSE && p + 3 <= rs->codeEnd) {
      unsigned back = U16(p + 1);
      const uint8_t* target = p - back;
      if (target >= rs->codeStart && *target == OP_WHILE) {
        *whileAt = target;
        return p;
      }
    }
    const uint8_t* next = SkipCompoundStatement(rs, p, false);
    if (next <= p) break;
    p = next;
  }
  return nullptr;
}

const uint8_t* CallStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroEngine* e = rs->engine;
  if (rs->callDepth >= MACRO_CALL_DEPTH) {
    ReportMacroError(rs, MACRO_STR_CALL_TOO_DEEP);
    return nullptr;
  }
  const char* label = reinterpret_cast<const char*>(cursor + 1);
  const uint8_t* target = FindLabel(rs, label);
  if (!target) return nullptr;
  const uint8_t* p = AfterName(cursor + 1);
  for (int k = 1; p < rs->codeEnd && *p != 0; ++k) {
    if (!EvaluateExpression(rs, &p)) return nullptr;
    // Arguments are locals of the called level: #1, #2 ... or $1, $2 ...
    char name[3] = {static_cast<char>((rs->kinds[0] & MACRO_KIND_STRING) ? '$' : '#'), static_cast<char>('1' + k - 1),
                    0};
    e->GiveNestCount(rs->callDepth + 1);
    int ok = name[0] == '$' ? SetStringVariable(rs, name, ReadLevelString(rs, 0))
                            : SetNumberVariable(rs, name, ReadLevelNumber(rs, 0));
    e->GiveNestCount(rs->callDepth);
    if (!ok) return nullptr;
  }
  rs->callReturns[rs->callDepth++] = p + 1;
  e->GiveNestCount(rs->callDepth);
  return target;
}

const uint8_t* ReturnStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroEngine* e = rs->engine;
  if (rs->callDepth <= 0) {
    ReportMacroError(rs, MACRO_STR_RETURN_NOT_CALLED);
    return nullptr;
  }
  const uint8_t* p = cursor + 1;
  if (*p == 0) {
    e->ClearLocalVar();
    --rs->callDepth;
    e->GiveNestCount(rs->callDepth);
    return rs->callReturns[rs->callDepth];
  }
  if (!EvaluateExpression(rs, &p)) return nullptr;
  e->ClearLocalVar();
  --rs->callDepth;
  e->GiveNestCount(rs->callDepth);
  // A local of the caller's level: ##return (or $$return) in the caller's source.
  int ok = (rs->kinds[0] & MACRO_KIND_STRING) ? SetStringVariable(rs, "$return", ReadLevelString(rs, 0))
                                              : SetNumberVariable(rs, "#return", ReadLevelNumber(rs, 0));
  return ok ? rs->callReturns[rs->callDepth] : nullptr;
}

}  // namespace

const uint8_t* FlowStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  switch (*cursor) {
    case OP_BLOCK_OPEN:
      return cursor + 3;
    case OP_BLOCK_CLOSE: {
      const uint8_t* target = cursor - U16(cursor + 1);
      if (target >= rs->codeStart && *target == OP_WHILE) return target;
      return cursor + 3;
    }
    case OP_ELSE:
      return SkipCompoundStatement(rs, cursor + 1, true);
    case OP_LABEL:
      return AfterName(cursor + 1);
    case OP_GOTO:
      return FindLabel(rs, reinterpret_cast<const char*>(cursor + 1));
    case 14:
    case 15: {
      const uint8_t* whileAt = nullptr;
      const uint8_t* close = FindWhileClose(rs, cursor + 1, &whileAt);
      if (!close) {
        if (!*MacroErrorWord(rs)) ReportMacroError(rs, MACRO_STR_NO_BREAK_TARGET);
        return nullptr;
      }
      return *cursor == 14 ? close + 3 : whileAt;
    }
    case OP_CALL:
      return CallStatement(rs, cursor);
    default:
      return ReturnStatement(rs, cursor);
  }
}

const uint8_t* ExecuteConditionStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  const uint8_t* p = cursor + 1;
  if (!EvaluateNumber(rs, &p)) return nullptr;
  bool holds = rs->number != 0;
  if (*cursor == OP_IF) {
    if (holds) return p;
    const uint8_t* q = SkipCompoundStatement(rs, p, true);
    return (q < rs->codeEnd && *q == OP_ELSE) ? q + 1 : q;
  }
  if (!holds) return SkipCompoundStatement(rs, p, true);
  const uint8_t* body = p;
  while (body < rs->codeEnd && *body == OP_LABEL) body = SkipStatement(rs, body);
  if (body >= rs->codeEnd || *body == OP_BLOCK_OPEN) return p;
  // A single statement: run it here and come back to the while.
  const uint8_t* after = SkipCompoundStatement(rs, body, false);
  int depth = rs->callDepth;
  const uint8_t* r = ExecuteStatement(rs, body);
  if (!r) return nullptr;
  if (rs->callDepth == depth + 1) {
    rs->callReturns[depth] = cursor;
    return r;
  }
  return r == after ? cursor : r;
}

// --- search and replace --------------------------------------------------------------------------

const uint8_t* SearchStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned o = cursor[0];
  unsigned flags = cursor[1];
  const uint8_t* p = cursor + 2;
  TakeStatementSnapshot(rs, true);
  if (host->helper) host->helper->lastSearchWindow = reinterpret_cast<uint64_t>(host->frame);
  *host->result = 1;
  uint16_t* search = host->searchBuffer ? host->searchBuffer : (host->shared ? host->shared->searchW : nullptr);
  uint16_t* replace = host->replaceBuffer ? host->replaceBuffer : (host->shared ? host->shared->replaceW : nullptr);
  if (!EvaluateString(rs, &p)) return nullptr;
  if (search) StoreWideText(rs, search);
  if ((flags & SF_REPLACE) && p[-1] != TOK_CONTINUE) {
    if (!EvaluateString(rs, &p)) return nullptr;
    if (replace) StoreWideText(rs, replace);
  }
  bool extended = false, tail = false;
  uint32_t bits = 0;
  if (p[-1] == TOK_CONTINUE) {
    tail = true;
    rs->level = 0;
    if (!EvaluateNumericArgument(rs, &p)) return nullptr;
    bits = static_cast<uint32_t>(rs->number);
    if (bits & (1u << 3)) flags |= SF_ASK;
    if (bits & (1u << 14)) flags |= SF_INSELECT;
    flags |= bits & (SF_LINKNEXT | 0x33);
    extended = !((o == OP_REPLACEALL || o == OP_REPLACEALLFAST) && rs->drawingDisabled);
    if (p[-1] == TOK_CONTINUE) p = SkipExpression(rs, p);
  }
  MacroViewState view;
  MacroHostViewState(host, &view);
  int kind = o == OP_SEARCHDIALOG ? MACRO_OPT_DIALOG : MACRO_OPT_SEARCH;
  bool range = StoreSearchFlags(rs, flags, kind, view.hasSelection && !view.boxSelection);
  if (tail) StoreExtendedOptions(rs, bits, kind);
  MacroSearchRequest request = {};
  switch (o) {
    case OP_SEARCHUP: case OP_SEARCHUP2: request.kind = MACRO_SEARCH_BACKWARD; break;
    case OP_SEARCHDOWN: case OP_SEARCHDOWN2: request.kind = MACRO_SEARCH_FORWARD; break;
    case OP_REPLACEALL: request.kind = MACRO_SEARCH_REPLACE_ALL; break;
    case OP_REPLACEALLFAST: request.kind = MACRO_SEARCH_REPLACE_ALL_FAST; break;
    default: request.kind = MACRO_SEARCH_DIALOG; break;
  }
  request.flags = static_cast<uint8_t>(flags);
  request.wrap = o == OP_SEARCHUP || o == OP_SEARCHDOWN;
  request.extendedGiven = extended;
  request.useRange = range && o != OP_SEARCHDIALOG;
  request.rangeMode = o == OP_SEARCHDIALOG ? 2 : 0;
  if (host->helper) host->helper->searchRange = 1;
  if (host->resetSearchBox) host->resetSearchBox(host);
  if (host->runSearch) host->runSearch(host, &request);
  else *host->result = 0;
  if (host->helper) host->helper->searchRange = 0;
  if (host->searchEscaped && host->searchEscaped(host)) {
    MSG escape = {host->frame, WM_KEYDOWN, VK_ESCAPE, 0, GetTickCount(), {0, 0}};
    int code = 0;
    if (HandleMacroMessage(rs, &escape, 0, &code)) {
      rs->stop = 1;
      return nullptr;
    }
  }
  return AfterSearch(rs, p, true);
}

const uint8_t* FindStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned o = *cursor;
  TakeStatementSnapshot(rs, true);
  MacroSearchRequest request = {};
  request.fromCurrent = 1;
  if (o == 116) {
    if (host->helper) host->helper->lastSearchWindow = reinterpret_cast<uint64_t>(host->frame);
    *host->result = 1;
    request.kind = MACRO_SEARCH_DIALOG;
    if (host->runSearch) host->runSearch(host, &request);
    return cursor + 1;
  }
  *host->result = 1;
  request.kind = (o == 105 || o == 126) ? MACRO_SEARCH_FORWARD : MACRO_SEARCH_BACKWARD;
  request.wrap = o == 126 || o == 127;
  uint8_t was = *host->inCommand;
  *host->inCommand = 1;
  if (host->runSearch) host->runSearch(host, &request);
  else *host->result = 0;
  *host->inCommand = was;
  if ((o == 126 || o == 127) && rs->stop) return nullptr;
  return AfterSearch(rs, cursor + 1, true);
}

// --- the open routine --------------------------------------------------------------------------------

int MacroOpenFile(MACRO_RUN_STATE* rs, int o, const char* name, uint32_t flags) {
  MacroHost* host = rs->host;
  MacroOpenRequest* request = host->openRequest;
  if (!request) {
    *host->result = 0;
    return 1;
  }
  if (o == '+' || o == ',' || o == '-') request->encoding = static_cast<uint8_t>(flags & 0xFF);
  request->option = (flags & 0x800) ? 1 : (flags & 0x1000) ? 2 : 0;
  *host->result = 1;
  if (o == '+' || o == '-') {
    UINT was = GreyCloseItem(rs, 0);
    int go = !host->askSaveModified || host->askSaveModified(host);
    if (was != static_cast<UINT>(-1) && (was & MF_GRAYED)) GreyCloseItem(rs, 1);
    if (!go) {
      *host->result = 0;
      return 1;
    }
  }
  bool url = IsUrl(name) != 0;
  bool option = name[0] == '/';
  bool wild = !url && !option && (strchr(name, '*') || strchr(name, '?'));
  uint8_t* inCommand = host->inCommand;
  if (wild) {
    if (host->helper) lstrcpynA(host->helper->openDialogFileName, name, 260);
    request->newWindow = request->newWindow2 = 0;
    request->readOnly = (flags & 0x100) ? 1 : 0;
    unsigned command = 4;
    if (o == '*' || o == OP_OPEN_STANDBY || o == ',') AnnounceWindowChange(rs);
    if (o == ',') request->newWindow = 1;
    if (o == '+') command = 6;
    if (o == '-') {
      command = 6;
      request->newWindow = 1;
    }
    rs->openFromMacro = 1;
    request->fromMacro = 1;
    if (o == OP_OPEN_STANDBY) request->marker189 = 1;
    uint8_t was = *inCommand;
    *inCommand = 1;
    SendMessageW(host->frame, WM_COMMAND, command, 0);
    *inCommand = was;
    rs->openFromMacro = 0;
    request->fromMacro = request->marker189 = 0;
    if (*host->result == -3) return 0;
    if (host->readOpenFilterSpec) host->readOpenFilterSpec(host);
    return 1;
  }
  lstrcpynA(request->path, name, sizeof request->path);
  if (url) {
    if (IsFtpUrl(name)) request->option = 1;
    else if (!request->option) request->option = (host->browseMode && host->browseMode(host)) ? 2 : 1;
  } else if (!option && host->lookUpSearchPath) {
    host->lookUpSearchPath(host);
  }
  request->newWindow = request->newWindow2 = 0;
  request->readOnly = (flags & 0x100) ? 1 : 0;
  if (o == ',' || o == '-') request->newWindow = 1;
  uint8_t was = *inCommand;
  *inCommand = 1;
  if (o == '+' || o == '-') {
    rs->openFromMacro = 1;
    if (host->openHere) host->openHere(host);
    rs->openFromMacro = 0;
  } else {
    AnnounceWindowChange(rs);
    rs->openFromMacro = 1;
    if (o == OP_OPEN_STANDBY) request->marker189 = 1;
    if (host->openElsewhere) host->openElsewhere(host, request->path);
    rs->openFromMacro = 0;
    request->marker189 = 0;
  }
  request->newWindow = request->newWindow2 = request->option = request->encoding = request->readOnly = 0;
  request->fromMacro = 0;
  *inCommand = was;
  return *host->result == -3 ? 0 : 1;
}

// --- caret and view around a statement -------------------------------------------------------------

void TakeStatementSnapshot(MACRO_RUN_STATE* rs, bool moving) {
  MacroSnapshot* s = &rs->snapshot;
  s->taken = 1;
  s->repaint = 0;
  MacroHostViewState(rs->host, &s->before);
  unsigned which = 0;
  if ((rs->runFlags & MACRO_RUNFLAG_KEEP_FOLDING) != MACRO_RUNFLAG_KEEP_FOLDING && !moving) which |= 1;
  if ((rs->runFlags & MACRO_RUNFLAG_KEEP_RANGE) != MACRO_RUNFLAG_KEEP_RANGE) which |= 2;
  s->suspended = (which && rs->host->suspendViewModes) ? rs->host->suspendViewModes(rs->host, which) : 0;
}

void SyncAfterStatement(MACRO_RUN_STATE* rs) {
  MacroSnapshot* s = &rs->snapshot;
  if (!s->taken) return;
  s->taken = 0;
  if (s->suspended && rs->host->resumeViewModes) {
    if (rs->host->resumeViewModes(rs->host, s->suspended, &s->before)) s->repaint = 1;
  }
  s->suspended = 0;
  if (s->repaint && !rs->drawingDisabled && rs->host->textWindow)
    InvalidateRect(s->repaint == 2 ? rs->host->frame : rs->host->textWindow, nullptr, FALSE);
}

void ApplyCompatibilityCleanup(MACRO_RUN_STATE* rs) {
  int unfold = (rs->runFlags & MACRO_RUNFLAG_KEEP_FOLDING) == 1;
  int endRange = (rs->runFlags & MACRO_RUNFLAG_KEEP_RANGE) == 4;
  if ((unfold || endRange) && rs->host->viewCleanup) rs->host->viewCleanup(rs->host, unfold, endRange);
}

void AnnounceWindowChange(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (!*host->macroRunning || !host->helper) return;
  host->helper->macroHandOverState = 1;
  host->helper->macroHandOverByte = *host->errorsOff;
}

bool EditModeGuard(MACRO_RUN_STATE* rs) {
  if (!rs->host->editModeActive || !rs->host->editModeActive(rs->host)) return false;
  MacroHostBox(rs->host, "Can not execute this macro at Quirepad edit mode.", nullptr, 0);
  return true;
}

int PasteModeOverride(MACRO_RUN_STATE* rs) {
  switch ((rs->runFlags & MACRO_RUNFLAG_PASTE_MASK) >> 12) {
    case 1: return 0x1001;
    case 2: return 0x2000;
    default: return rs->host->pasteOption;
  }
}
