#include "macro/MacroSkip.h"

#include <string.h>

#include <initializer_list>

#include "macro/MacroErrors.h"
#include "macro/MacroRun.h"
#include "macrocompiler/MacroCode.h"

namespace {

// Operand shapes of the expression tokens.
enum TokenShape : uint8_t {
  SH_INVALID = 0,
  SH_SINGLE,      // the byte alone
  SH_INT32,
  SH_INT64,
  SH_U16,
  SH_NAME,        // NUL-terminated text (index groups follow as tokens of their own)
  SH_EXPR1,
  SH_EXPR2,
  SH_EXPR3,
  SH_EXPR4,
  SH_UNTIL_ZERO,  // expressions until a 0 byte, consumed
  SH_EXTENSION,
};

struct TokenTable {
  uint8_t shape[256];
  constexpr TokenTable() : shape() {
    auto range = [this](int a, int b, TokenShape s) {
      for (int i = a; i <= b; ++i) shape[i] = s;
    };
    range(TOK_NOT, VAL_FONTNAME, SH_SINGLE);  // the operators, then value keywords up to 89
    range(VAL_FILENAME2, VAL_COLORCODE, SH_SINGLE);
    range(VAL_FOLDABLE, VAL_EVENT, SH_SINGLE);
    shape[VAL_CONFIGSTATE] = SH_SINGLE;
    range(VAL_SEARCHMODE, VAL_PLATFORM, SH_SINGLE);
    range(VAL_SEARCHOPTION2, VAL_BACKUPDIR, SH_SINGLE);
    shape[VAL_AUTOCOMPSTATE] = shape[VAL_SCROLLLINKHANDLE] = shape[VAL_COMPFILEHANDLE] = SH_SINGLE;
    shape[TOK_INT32] = SH_INT32;
    shape[TOK_INT64] = SH_INT64;
    shape[TOK_CHAR] = SH_U16;
    shape[TOK_STRING] = shape[TOK_NUMVAR] = shape[TOK_STRVAR] = SH_NAME;
    const int one[] = {TOK_GROUP, TOK_INDEX, FN_STRLEN, FN_GETCONFIG, FN_HEX, FN_UNICHAR, FN_SETERRORMODE, TOK_MORE_ARG,
                       FN_GETRESULTEX, FN_GETCLIPBOARDINFO, FN_CHARCOUNT, FN_WCSLEN};
    for (int t : one) shape[t] = SH_EXPR1;
    range(FN_CHAR, FN_ASCII, SH_EXPR1);
    range(FN_INPUTCHAR, FN_FINDWINDOWCLASS, SH_EXPR1);
    range(FN_EXISTFILE, FN_ISKEYDOWN, SH_EXPR1);
    range(FN_GETSEARCHHIST, FN_GETPATHHIST, SH_EXPR1);
    range(FN_GETEVENTPARAM, FN_TOUPPER, SH_EXPR1);
    range(FN_GETCOLORMARKER, FN_GETSTATICVARIABLE, SH_EXPR1);
    range(FN_CREATEOBJECT, FN_GETCOLLECTION, SH_EXPR1);
    const int two[] = {FN_RIGHTSTR, FN_LEFTSTR, FN_STRSTR, FN_INPUT, FN_GETCONFIGCOLOR, FN_GETCURRENTTAB, FN_WCSLEFTSTR,
                       FN_WCSRIGHTSTR, FN_WCSSTRSTR};
    for (int t : two) shape[t] = SH_EXPR2;
    range(FN_COLUMNTOX, FN_YTOLINENO, SH_EXPR2);
    const int three[] = {FN_MIDSTR, FN_GETINISTR, FN_GETININUM, FN_GETTABHANDLE, FN_WCSMIDSTR};
    for (int t : three) shape[t] = SH_EXPR3;
    const int four[] = {FN_GETTEXT, FN_SENDMESSAGE, FN_GETTEXT2, FN_FILTER};
    for (int t : four) shape[t] = SH_EXPR4;
    const int until[] = {FN_DLLFUNC, FN_DLLFUNCSTR, FN_DLLFUNCW, FN_DLLFUNCSTRW};
    for (int t : until) shape[t] = SH_UNTIL_ZERO;
    shape[TOK_EXTENSION] = SH_EXTENSION;
  }
};
constexpr TokenTable kTokens;

// Expressions after an extension sub-code; -1 for an invalid sub-code.
int ExtensionOperands(unsigned sub) {
  switch (sub) {
    case EXT_BYTEINDEX_TO_CHARINDEX: case EXT_CHARINDEX_TO_BYTEINDEX: case EXT_WIDEINDEX_TO_CHARINDEX:
    case EXT_CHARINDEX_TO_WIDEINDEX: case EXT_STRRSTR: case EXT_WCSSTRRSTR:
      return 2;
    case EXT_LOADDLL: case EXT_GETLOADDLLFILE: case EXT_GETAUTOCOMPITEM: case EXT_ENUMCOLORMARKERLAYER:
    case EXT_GETEVENTNOTIFY:
      return 1;
    default: return (sub >= EXT_XPIXEL && sub <= EXT_MULTISELECTING) ? 0 : -1;
  }
}

// Statement operand shapes.
enum StatementShape : uint8_t {
  ST_EXPR1 = 0,   // the default of the opcodes up to 204
  ST_NOTHING,
  ST_TWO_BYTES,
  ST_SEARCH,      // flags, one expr (two with the replace flag)
  ST_FLAGS_EXPR2,
  ST_BYTE_EXPR1,
  ST_FLAGS_EXPR3,
  ST_FLAGS_EXPR4,
  ST_CALL,
  ST_NAME,
  ST_ASSIGN,
  ST_EXPR2,
  ST_EXPR4,
  ST_LIST,
};

struct StatementTable {
  uint8_t shape[256];
  constexpr StatementTable() : shape() {
    auto set = [this](std::initializer_list<int> ops, StatementShape s) {
      for (int o : ops) shape[o] = s;
    };
    auto range = [this](int a, int b, StatementShape s) {
      for (int i = a; i <= b; ++i) shape[i] = s;
    };
    set({OP_COMMAND, OP_KEY, OP_BLOCK_OPEN, OP_BLOCK_CLOSE}, ST_TWO_BYTES);
    set({OP_SEARCHUP, OP_SEARCHDOWN, OP_SEARCHDOWN2, OP_SEARCHUP2, OP_SEARCHDIALOG}, ST_SEARCH);
    set({OP_REPLACEALL, OP_REPLACEALLFAST}, ST_FLAGS_EXPR2);
    set({OP_KEY_EXPR, OP_OPENFILE, OP_SAVEAS, OP_LOCALGREP, OP_OPEN_STANDBY}, ST_BYTE_EXPR1);
    set({OP_GREP, OP_GREPDIALOG2}, ST_FLAGS_EXPR3);
    set({OP_GREPREPLACE, OP_GREPREPLACEDIALOG2}, ST_FLAGS_EXPR4);
    set({OP_CALL}, ST_CALL);
    set({OP_LABEL, OP_GOTO}, ST_NAME);
    set({OP_STRING_ASSIGN, OP_NUMBER_ASSIGN}, ST_ASSIGN);
    set({OP_WRITEINISTR, OP_WRITEININUM, OP_SETWINDOWPOS}, ST_EXPR4);
    set({OP_MOVETO, OP_MOVETOLINENO, OP_MENUARRAY, OP_MOUSEMENUARRAY, OP_SETWINDOWSIZE, OP_DDEINITIATE, OP_DDEPOKE,
         OP_DDESTARTADVICE, OP_DDEWAITADVICE, OP_SETSEARCH, OP_OPENREG, OP_CREATEREG, OP_SETSEARCHHIST,
         OP_SETREPLACEHIST, OP_SETFILEHIST, OP_SETPATHHIST, OP_MOVETO2}, ST_EXPR2);
    range(OP_WRITEREGSTR, OP_LOADHILIGHT, ST_EXPR2);
    set({OP_MENU, OP_MOUSEMENU, OP_SAVECONFIG}, ST_LIST);
    range(OP_SETENCODE, OP_HILIGHTFOUND, ST_LIST);
    range(OP_SETTABMODE, OP_CONFIGSET, ST_LIST);
    range(OP_FOLD, OP_SETEVENTNOTIFY, ST_LIST);
    range(OP_AUTOCOMPLETE, OP_DELETELINE2, ST_LIST);
    range(OP_RELEASEOBJECT, OP_CLEARCLIPHIST, ST_LIST);
    range(OP_SCROLLLINK, OP_SAVEBOOKMARK, ST_LIST);
    range(OP_ALLOWOBJPARAM, OP_DUPLINE, ST_LIST);
    set({OP_ELSE, OP_BREAK, OP_CONTINUE, OP_ENDMACRO, OP_ENDMACROALL, OP_BEEP, OP_DISABLEDRAW, OP_ENVCHANGED,
         OP_DDETERMINATE, OP_BEGINCLIPBOARDREAD, OP_DISABLEERRORMSG, OP_ENABLEERRORMSG, OP_SHOWVARS,
         OP_CLEARCLIPHIST_BARE, OP_CLOSEREG, OP_CLEARALLMARK, OP_FINDDOWN2, OP_FINDUP2, OP_ESCAPEINSELECT, OP_FIND2,
         OP_FINDDOWN, OP_FINDUP, OP_UNASSIGNED, OP_ENABLEBREAK, OP_REFRESHOUTLINE}, ST_NOTHING);
    range(OP_DISABLEBREAK, OP_ENABLEINVERT, ST_NOTHING);
    range(OP_FREEDLL, OP_CLEARUPDATED, ST_NOTHING);
    range(OP_LAST + 1, 255, ST_NOTHING);
  }
};
constexpr StatementTable kStatements;

inline const uint8_t* AfterName(const uint8_t* p, const uint8_t* end) {
  while (p < end && *p) ++p;
  return p < end ? p + 1 : end;
}

const uint8_t* Invalid(MACRO_RUN_STATE* rs, const uint8_t* p) {
  ReportMacroError(rs, MACRO_STR_INTERNAL);
  return p + 1 < rs->codeEnd ? p + 1 : rs->codeEnd;
}

}  // namespace

const uint8_t* SkipExpression(MACRO_RUN_STATE* rs, const uint8_t* p) {
  const uint8_t* end = rs->codeEnd;
  while (p < end) {
    unsigned t = *p;
    if (t == TOK_END) return p + 1;
    if (t == TOK_CONTINUE) {
      ++p;
      continue;
    }
    int expressions = 0;
    switch (kTokens.shape[t]) {
      case SH_SINGLE: p += 1; break;
      case SH_INT32: p += 5; break;
      case SH_INT64: p += 9; break;
      case SH_U16: p += 3; break;
      case SH_NAME: p = AfterName(p + 1, end); break;
      case SH_EXPR1: expressions = 1; ++p; break;
      case SH_EXPR2: expressions = 2; ++p; break;
      case SH_EXPR3: expressions = 3; ++p; break;
      case SH_EXPR4: expressions = 4; ++p; break;
      case SH_UNTIL_ZERO:
        ++p;
        while (p < end && *p != 0) {
          const uint8_t* next = SkipExpression(rs, p);
          if (next <= p) return end;
          p = next;
        }
        if (p < end) ++p;
        break;
      case SH_EXTENSION: {
        if (p + 1 >= end) return end;
        int n = ExtensionOperands(p[1]);
        if (n < 0) return Invalid(rs, p);
        expressions = n;
        p += 2;
        break;
      }
      default:
        return Invalid(rs, p);
    }
    for (int i = 0; i < expressions && p < end; ++i) p = SkipExpression(rs, p);
  }
  return end;
}

const uint8_t* SkipStatement(MACRO_RUN_STATE* rs, const uint8_t* p) {
  const uint8_t* end = rs->codeEnd;
  if (p >= end) return end;
  unsigned o = *p++;
  int expressions = 0;
  switch (kStatements.shape[o]) {
    case ST_NOTHING: break;
    case ST_TWO_BYTES: p += 2; break;
    case ST_SEARCH:
      if (p >= end) return end;
      expressions = (*p & SF_REPLACE) ? 2 : 1;
      ++p;
      break;
    case ST_FLAGS_EXPR2: expressions = 2; ++p; break;
    case ST_BYTE_EXPR1: expressions = 1; ++p; break;
    case ST_FLAGS_EXPR3: expressions = 3; ++p; break;
    case ST_FLAGS_EXPR4: expressions = 4; ++p; break;
    case ST_NAME: p = AfterName(p, end); break;
    case ST_CALL:
      p = AfterName(p, end);
      while (p < end && *p != 0) p = SkipExpression(rs, p);
      if (p < end) ++p;
      break;
    case ST_ASSIGN:
      p = AfterName(p, end);
      while (p < end && *p == TOK_INDEX) p = SkipExpression(rs, p + 1);
      expressions = 1;
      break;
    case ST_EXPR2: expressions = 2; break;
    case ST_EXPR4: expressions = 4; break;
    case ST_LIST:
      while (p < end && *p != 0) p = SkipExpression(rs, p);
      if (p < end) ++p;
      break;
    default: expressions = 1; break;
  }
  for (int i = 0; i < expressions && p < end; ++i) p = SkipExpression(rs, p);
  return p < end ? p : end;
}

const uint8_t* SkipCompoundStatement(MACRO_RUN_STATE* rs, const uint8_t* p, bool skipLabels) {
  const uint8_t* end = rs->codeEnd;
  if (skipLabels)
    while (p < end && *p == OP_LABEL) p = SkipStatement(rs, p);
  if (p >= end) return p;
  switch (*p) {
    case OP_BLOCK_OPEN:
      p += 3;
      while (p < end && *p != OP_BLOCK_CLOSE) {
        const uint8_t* next = SkipCompoundStatement(rs, p, false);
        if (next <= p || *MacroErrorWord(rs)) return end;
        p = next;
      }
      return p < end ? p + 3 : end;
    case OP_WHILE:
      return SkipCompoundStatement(rs, SkipStatement(rs, p), true);
    case OP_IF:
      p = SkipCompoundStatement(rs, SkipStatement(rs, p), true);
      if (p < end && *p == OP_ELSE) p = SkipCompoundStatement(rs, p, false);
      return p;
    case OP_ELSE:
      return SkipCompoundStatement(rs, p + 1, true);
    default:
      return SkipStatement(rs, p);
  }
}

const uint8_t* FindLabel(MACRO_RUN_STATE* rs, const char* name) {
  size_t length = strlen(name);
  unsigned cached = rs->engine->GetLabelCache(name) & 0xFFFF;
  if (cached != MACRO_LABEL_NOT_CACHED) {
    // The cache belongs to the most recent compilation, which after a nested macro file
    // returned is the nested file's: the offset counts only when this code's label of
    // that name ends there.
    const uint8_t* at = rs->codeStart + cached;
    if (at <= rs->codeEnd && cached >= length + 2 && at[-1] == 0 && at[-static_cast<ptrdiff_t>(length) - 2] == OP_LABEL &&
        memcmp(at - length - 1, name, length) == 0)
      return at;
  }
  const uint8_t* end = rs->codeEnd;
  for (const uint8_t* p = rs->codeStart; p < end;) {
    if (*p == OP_LABEL && strcmp(reinterpret_cast<const char*>(p + 1), name) == 0) return p + length + 2;
    const uint8_t* next = SkipStatement(rs, p);
    if (next <= p || *MacroErrorWord(rs)) break;
    p = next;
  }
  *rs->host->errorsOff = 0;
  char text[1400];
  MacroLoadText(MACRO_STR_LABEL_NOT_FOUND, text, 300);
  lstrcpynA(text + strlen(text), name, static_cast<int>(sizeof text - strlen(text)));
  MacroHostBox(rs->host, text, nullptr, 0);
  return nullptr;
}
