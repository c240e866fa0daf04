#include "macro/MacroStatements.h"
#include "platform/CommandSend.h"

#include <string.h>

#include <initializer_list>

#include "config/CommandNumbers.h"
#include "config/SettingsRecord.h"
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

// Which module runs each opcode. Every opcode from 0 to OP_LAST has its row; a null row
// would be reported as an internal error.
struct StatementTable {
  MacroStatementFn fn[256];
  constexpr StatementTable() : fn() {
    fn[OP_COMMAND] = EditorCommandStatement;
    fn[OP_KEY] = fn[OP_KEY_EXPR] = KeyStrokeStatement;
    for (int o : {OP_SEARCHUP, OP_SEARCHDOWN, OP_REPLACEALL, OP_REPLACEALLFAST, OP_SEARCHDOWN2, OP_SEARCHUP2,
                  OP_SEARCHDIALOG})
      fn[o] = SearchStatement;
    for (int o : {OP_FINDDOWN2, OP_FINDUP2, OP_FIND2, OP_FINDDOWN, OP_FINDUP}) fn[o] = FindStatement;
    for (int o : {OP_BLOCK_OPEN, OP_BLOCK_CLOSE, OP_ELSE, OP_CALL, OP_LABEL, OP_GOTO, OP_BREAK, OP_CONTINUE,
                  OP_RETURN})
      fn[o] = FlowStatement;
    fn[OP_WHILE] = fn[OP_IF] = ExecuteConditionStatement;
    fn[OP_INSERT] = fn[OP_INSERTFIX] = InsertStatement;
    fn[OP_OVERWRITE] = OverwriteStatement;
    fn[OP_STRING_ASSIGN] = fn[OP_NUMBER_ASSIGN] = AssignStatement;
    for (int o : {OP_MESSAGE, OP_QUESTION, OP_RUN, OP_RUNSYNC, OP_RUNSYNC2, OP_WRITEINISTR, OP_WRITEININUM, OP_PLAY,
                  OP_PLAYSYNC, OP_CONFIG, OP_LOADKEYASSIGN, OP_EXECMACRO, OP_DDEINITIATE, OP_DDEEXECUTE, OP_DDEPOKE,
                  OP_DDESTARTADVICE, OP_DDESTOPADVICE, OP_DDEWAITADVICE, OP_SETCLIPBOARD, OP_ADDCLIPBOARD, OP_SETSEARCH,
                  OP_OPENREG, OP_CREATEREG, OP_WRITEREGSTR, OP_WRITEREGNUM, OP_DELETEREG, OP_LOADHILIGHT, OP_SETREPLACE,
                  OP_SAVEHILIGHT, OP_CONFIGCOLOR, OP_SETGREPFILE})
      fn[o] = ExecuteGeneralStatement;
    for (int o : {OP_OPENFILE, OP_LOADFILE, OP_READONLYOPENFILE, OP_READONLYLOADFILE, OP_SAVEAS, OP_APPENDSAVE,
                  OP_CHANGENAME, OP_INSERTFILE, OP_OPEN_STANDBY})
      fn[o] = ExecuteFileStatement;
    for (int o : {OP_MOVETO, OP_MOVETOLINENO, OP_SETWINDOWSIZE, OP_SETWINDOWPOS, OP_SETACTIVETARNWICK, OP_CLOSETARNWICK,
                  OP_CLOSETARNWICKFORCED, OP_SHOWWINDOW, OP_COMPFILE, OP_GETCLIPHIST, OP_SETMONITOR,
                  OP_SETFONTCHANGEMODE, OP_FORCEINSELECT, OP_MOVETO2})
      fn[o] = ExecuteFlowStatement;
    for (int o : {OP_SETSEARCHHIST, OP_SETREPLACEHIST, OP_SETFILEHIST, OP_SETPATHHIST}) fn[o] = ExecuteHistoryStatement;
    for (int o : {OP_GREP, OP_GREPDIALOG2, OP_GREPREPLACE, OP_GREPREPLACEDIALOG2}) fn[o] = ExecuteGrepStatement;
    fn[OP_LOCALGREP] = ExecuteLocalGrepStatement;
    fn[OP_RUNEX] = RunexStatement;
    fn[OP_LOADDLL] = LoadDllStatement;
    fn[OP_FREEDLL] = fn[OP_FREEDLL_ARG] = FreeDllStatement;
    for (int o : {OP_RELEASEOBJECT, OP_SETPROPSTR, OP_SETPROPNUM, OP_CALLMETHOD, OP_MEMBER, OP_KEEPOBJECT,
                  OP_SETPROPOBJ, OP_ALLOWOBJPARAM})
      fn[o] = ComStatement;
    for (int o : {OP_MENU, OP_MENUARRAY, OP_MOUSEMENU, OP_MOUSEMENUARRAY}) fn[o] = ExecuteMenuStatement;
    for (int o : {OP_INPUTPOS, OP_BEEP, OP_DISABLEDRAW, OP_ENABLEDRAW, OP_DDETERMINATE, OP_DISABLEBREAK,
                  OP_DISABLEINVERT, OP_ENABLEINVERT, OP_ENVCHANGED, OP_BEGINCLIPBOARDREAD, OP_DISABLEERRORMSG,
                  OP_ENABLEERRORMSG, OP_DEBUGINFO, OP_SHOWVARS, OP_TITLE, OP_CLEARCLIPHIST_BARE, OP_CLOSEREG,
                  OP_REFRESHDATETIME, OP_GREP_COMMAND, OP_REFCOPY2, OP_ENDSEL, OP_CLEARUPDATED, OP_CLEARALLMARK,
                  OP_SAVECONFIG, OP_ESCAPEINSELECT, OP_SETENCODE, OP_SAVEKEYASSIGN, OP_NEXTTAB, OP_PREVTAB, OP_FILTER,
                  OP_HILIGHTFOUND, OP_SETTABMODE, OP_SETTABGROUP, OP_SETTABORDER, OP_CONFIGSET, OP_FOLD,
                  OP_NEXTFOLDABLE, OP_PREVFOLDABLE, OP_SELECTFOLDABLE, OP_FOLDALL, OP_SETCOMPATIBLEMODE, OP_SETFOCUS,
                  OP_NEXTPAGE, OP_PREVPAGE, OP_SETEVENTNOTIFY, OP_AUTOCOMPLETE, OP_GOWORDTOP2, OP_GOWORDEND2,
                  OP_OPENBYSHELL, OP_SETFLOATMODE, OP_BEGINGROUPUNDO, OP_ENDGROUPUNDO, OP_COLORMARKER, OP_UNDO,
                  OP_NEXTCOLORMARKER, OP_PREVCOLORMARKER, OP_WORDLEFT2, OP_SETERRORMODE, OP_SPLIT, OP_SAVEDESKTOP,
                  OP_RESTOREDESKTOP, OP_DELETEFILE, OP_DISABLEHISTORY, OP_WRITEREGBINARY, OP_FINDSPECIAL,
                  OP_SETSTATICVARIABLE, OP_DELETELINE2, OP_SLEEP, OP_PRINT, OP_NEXTCOMPFILE, OP_PREVCOMPFILE,
                  OP_CLEARCLIPHIST, OP_SCROLLLINK, OP_ENDMACRO_ARG, OP_LOADBOOKMARK, OP_SAVEBOOKMARK, OP_ENABLEBREAK,
                  OP_REFRESHOUTLINE, OP_NEXTOUTLINEITEM, OP_PREVOUTLINEITEM, OP_COPYWORD, OP_DELETECOLORMARKER,
                  OP_DELETECOLORMARKERALL, OP_SELECTCOLUMN, OP_SELECTCOLORMARKER, OP_COLORMARKERALLFOUND, OP_DELETELINE,
                  OP_SELECTLINE, OP_COPYLINE, OP_CUTLINE, OP_BEGINLINESEL, OP_DUPLINE})
      fn[o] = ExecuteEditorStateStatement;
    // endmacro and endmacroall reach this table only as the body of a while, where they do
    // nothing; 179 is unassigned and nothing above 204 is written.
    fn[OP_ENDMACRO] = fn[OP_ENDMACROALL] = fn[OP_UNASSIGNED] = Nothing;
    for (int o = OP_LAST + 1; o < 256; ++o) fn[o] = Nothing;
  }
};
constexpr StatementTable kTable;

inline unsigned U16(const uint8_t* p) { return p[0] | (p[1] << 8); }

inline const uint8_t* AfterName(const uint8_t* p) {
  while (*p) ++p;   // names are short: no library call
  return p + 1;
}

bool IsCaretMoveCommand(unsigned c) {
  if (c >= CMD_CURSOR_UP && c <= CMD_LAST_UPDATED) return true;
  switch (c) {
    case CMD_MOVE_TO_WORD_BOTTOM: case CMD_MOVE_TO_WORD_TOP: case CMD_NEXT_FUNCTION: case CMD_PREVIOUS_FUNCTION:
    case CMD_MOVE_TO_OPEN_BRACE: case CMD_MOVE_TO_CLOSE_BRACE: case CMD_SCROLL_UP_2: case CMD_SCROLL_DOWN_2:
    case CMD_HALF_NEXT_PAGE: case CMD_HALF_PREV_PAGE: case CMD_WORD_RIGHT_2: case CMD_GO_LOGICAL_LINE_TOP:
    case CMD_GO_LOGICAL_LINE_END: case CMD_TO_BOTTOM_OF_LINE_2: case CMD_NEXT_FOLDABLE: case CMD_PREVIOUS_FOLDABLE:
    case CMD_NEXT_HEADLINE: case CMD_PREVIOUS_HEADLINE:
      return true;
    default:
      return false;
  }
}

bool IsSelectionKeepingCommand(unsigned c) {
  switch (c) {
    case CMD_MARKED_LINE_UP: case CMD_SELECT_ALL: case CMD_FIND: case CMD_REPLACE: case CMD_SELECT_HIGHLIGHTED_AREA:
    case CMD_FIND_UP: case CMD_MARKED_LINE_DOWN: case CMD_FIND_WORD: case CMD_SCROLL_UP_2: case CMD_SCROLL_DOWN_2:
    case CMD_WORD_RIGHT_2: case CMD_EDIT_MARK_DOWN: case CMD_EDIT_MARK_UP:
      return true;
    default:
      return false;
  }
}

// Commands after which the window that is active may be another one.
bool IsWindowChangingCommand(unsigned c) {
  switch (c) {
    case CMD_NEW: case CMD_OPEN: case CMD_MARK_LIST: case CMD_NEXT_EDITOR: case CMD_TAG_JUMP: case CMD_DIRECT_TAG_JUMP:
    case CMD_BACK_TAG_JUMP: case CMD_WINDOW_LIST: case CMD_OPEN_IT_IN_EDITOR: case CMD_PREVIOUS_EDITOR:
    case CMD_RESTORE_DESKTOP: case CMD_NEXT_EDITOR_MINIMIZE: case CMD_PREVIOUS_EDITOR_MINIMIZE: case CMD_NEXT_TAB:
    case CMD_PREVIOUS_TAB:
      return true;
    default:
      return false;
  }
}

void PostCommand(MACRO_RUN_STATE* rs, unsigned command) { RunCommandIn(MacroHostFrame(rs->host), command, COMMAND_QUEUED); }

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
    case CMD_EXIT: posted = CMD_EXIT_RULED; break;
    case CMD_EXIT_ALL: posted = CMD_EXIT_ALL_RULED; break;
    case CMD_SAVE_AND_EXIT: case CMD_SAVE_AND_EXIT_ALL: posted = c; break;
    case CMD_QUIT_WITHOUT_SAVING: posted = CMD_QUIT_UNASKED; break;
    case CMD_QUIT_ALL_WITHOUT_SAVING: posted = CMD_QUIT_ALL_UNASKED; break;
  }
  if (posted) {
    PostCommand(rs, posted);
    rs->stop = rs->closeRequested = 1;
    return nullptr;
  }
  if (c == CMD_GREP) {
    if (host->emptyUntitled && host->emptyUntitled(host)) {
      *host->result = 0;
      MacroHostSendCommand(host, c);
      return *host->result == -3 ? nullptr : next;
    }
    // The grep dialog wants a window of its own: a new one runs this statement again.
    AnnounceWindowChange(rs);
    MacroHostSendCommand(host, CMD_NEW);
    if (*host->result == 1) {
      // Followed, the new window runs this statement again; not followed, the macro goes on here.
      const uint8_t* r = SwitchMacroWindow(rs, cursor, CMD_NEW);
      return r == cursor ? next : r;
    }
    return *host->result == -3 ? nullptr : next;
  }
  if (c == CMD_FIND_NEXT || c == CMD_FIND_PREVIOUS) {
    uint8_t was = host->fromMacroSearch ? *host->fromMacroSearch : 0;
    if (host->fromMacroSearch) *host->fromMacroSearch = 1;
    MacroHostSendCommand(host, c);
    if (host->fromMacroSearch) *host->fromMacroSearch = was;
    return AfterSearch(rs, next, false);
  }
  if (c == CMD_PRINT) {
    rs->printAutoConfirm = 1;
    MacroHostSendCommand(host, c);
    rs->printAutoConfirm = 0;
    return *host->result == -3 ? nullptr : next;
  }
  bool changing = IsWindowChangingCommand(c) && c != CMD_OPEN_IT_IN_EDITOR;
  if (changing) AnnounceWindowChange(rs);
  MacroHostSendCommand(host, c);
  if (c == CMD_COPY && !host->keepSelectionAfterCopy && host->cancelSelection) {
    MacroViewState view;
    MacroHostViewState(host, &view);
    if (view.hasSelection) host->cancelSelection(host);
  }
  if (IsWindowChangingCommand(c)) {
    rs->current = next;
    if (*host->result == -3) return nullptr;
    return SwitchMacroWindow(rs, next, c);
  }
  if (c == CMD_REPLACE) {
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
    for (int64_t i = 0; i < count; ++i) SendMessageW(MacroHostFrame(host), WM_KEYDOWN, vk, 0);
  } else if (*cursor == OP_KEY) {
    SendMessageW(MacroHostFrame(host), WM_KEYDOWN, vk, static_cast<LPARAM>(cursor[2]) << 18);
  } else {
    // The key handler takes bits 18 and up as a repeat count of at most 127.
    for (int64_t left = count; left > 0; left -= MACRO_KEY_COUNT_MAX) {
      int64_t chunk = left < MACRO_KEY_COUNT_MAX ? left : MACRO_KEY_COUNT_MAX;
      SendMessageW(MacroHostFrame(host), WM_KEYDOWN, vk, static_cast<LPARAM>(chunk) << 18);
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
  bool fix = *cursor == OP_INSERTFIX;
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
    unsigned cp = MacroHostCodePage(host);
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
        MacroHostSendCommand(host, CMD_RETURN);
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
    case OP_BREAK:
    case OP_CONTINUE: {
      const uint8_t* whileAt = nullptr;
      const uint8_t* close = FindWhileClose(rs, cursor + 1, &whileAt);
      if (!close) {
        if (!*MacroErrorWord(rs)) ReportMacroError(rs, MACRO_STR_NO_BREAK_TARGET);
        return nullptr;
      }
      return *cursor == OP_BREAK ? close + 3 : whileAt;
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
  if (TarnwickSharedMem* helper = MacroHostHelper(host))
    helper->lastSearchWindow = reinterpret_cast<uint64_t>(MacroHostFrame(host));
  *host->result = 1;
  uint16_t* search = MacroHostSearchBuffer(host);
  uint16_t* replace = MacroHostReplaceBuffer(host);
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
  if (MacroHostHelper(host)) MacroHostHelper(host)->searchRange = 1;
  if (host->resetSearchBox) host->resetSearchBox(host);
  if (host->runSearch) host->runSearch(host, &request);
  else *host->result = 0;
  if (MacroHostHelper(host)) MacroHostHelper(host)->searchRange = 0;
  if (host->searchEscaped && host->searchEscaped(host)) {
    MSG escape = {MacroHostFrame(host), WM_KEYDOWN, VK_ESCAPE, 0, GetTickCount(), {0, 0}};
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
  if (o == OP_FIND2) {
    if (TarnwickSharedMem* helper = MacroHostHelper(host))
      helper->lastSearchWindow = reinterpret_cast<uint64_t>(MacroHostFrame(host));
    *host->result = 1;
    request.kind = MACRO_SEARCH_DIALOG;
    if (host->runSearch) host->runSearch(host, &request);
    return cursor + 1;
  }
  *host->result = 1;
  request.kind = (o == OP_FINDDOWN2 || o == OP_FINDDOWN) ? MACRO_SEARCH_FORWARD : MACRO_SEARCH_BACKWARD;
  request.wrap = o == OP_FINDDOWN || o == OP_FINDUP;
  uint8_t was = *host->inCommand;
  *host->inCommand = 1;
  if (host->runSearch) host->runSearch(host, &request);
  else *host->result = 0;
  *host->inCommand = was;
  if ((o == OP_FINDDOWN || o == OP_FINDUP) && rs->stop) return nullptr;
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
    if (MacroHostHelper(host)) lstrcpynA(MacroHostHelper(host)->openDialogFileName, name, 260);
    request->newWindow = request->newWindow2 = 0;
    request->readOnly = (flags & 0x100) ? 1 : 0;
    unsigned command = CMD_OPEN;
    if (o == '*' || o == OP_OPEN_STANDBY || o == ',') AnnounceWindowChange(rs);
    if (o == ',') request->newWindow = 1;
    if (o == '+') command = CMD_LOAD;
    if (o == '-') {
      command = CMD_LOAD;
      request->newWindow = 1;
    }
    rs->openFromMacro = 1;
    request->fromMacro = 1;
    if (o == OP_OPEN_STANDBY) request->marker189 = 1;
    uint8_t was = *inCommand;
    *inCommand = 1;
    RunCommandIn(MacroHostFrame(host), command, COMMAND_NOW);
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
  if (s->repaint && !rs->drawingDisabled && MacroHostTextWindow(rs->host))
    InvalidateRect(s->repaint == 2 ? MacroHostFrame(rs->host) : MacroHostTextWindow(rs->host), nullptr, FALSE);
}

void ApplyCompatibilityCleanup(MACRO_RUN_STATE* rs) {
  int unfold = (rs->runFlags & MACRO_RUNFLAG_KEEP_FOLDING) == 1;
  int endRange = (rs->runFlags & MACRO_RUNFLAG_KEEP_RANGE) == 4;
  if ((unfold || endRange) && rs->host->viewCleanup) rs->host->viewCleanup(rs->host, unfold, endRange);
}

void AnnounceWindowChange(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (!*host->macroRunning || !MacroHostHelper(host)) return;
  MacroHostHelper(host)->macroHandOverState = 1;
  MacroHostHelper(host)->macroHandOverByte = *host->errorsOff;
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
    default: return rs->host->settings ? rs->host->settings->live.fields.env.PasteCursorFix : 0;
  }
}
