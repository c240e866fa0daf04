// The value keywords and value functions of the evaluator's primary layer. Literals,
// variables, groups and the no-value extension are the evaluator's own; every other
// token comes to a routine of these tables. The macro-DLL, COM and DDE functions belong
// to the periphery of the engine (MacroDll.h and its neighbours); what is not built yet
// stays unassigned here (error 207).
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "platform/HistoryList.h"
#include "platform/Messages.h"
#include "config/SettingsRecord.h"
#include "macro/MacroDde.h"
#include "macro/MacroConfig.h"
#include "macro/MacroCom.h"
#include "macro/MacroDll.h"
#include "macro/MacroGeneral.h"
#include "macrocompiler/MacroCode.h"
#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroNumeric.h"
#include "macro/MacroStatements.h"
#include "macro/MacroStrings.h"
#include "macro/MacroValueArgs.h"
#include "macro/MacroWindows.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/ModalDialog.h"

namespace {

unsigned Cp(MACRO_RUN_STATE* rs) { return MacroHostCodePage(rs->host); }

// The normalised copy of an argument (escapes the code page can hold become its bytes).
int Normalized(MACRO_RUN_STATE* rs, const uint8_t** c, MacroTempText* out) {
  if (!EvaluateStringArgument(rs, c)) return 0;
  size_t n = strlen(rs->string);
  char* t = MacroTempAlloc(rs, static_cast<uint32_t>(n + 17));
  if (!t) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  MacroNormalizeText(Cp(rs), rs->string, t);
  if (out->text) MacroTempFree(rs, out->text);
  out->text = t;
  return 1;
}

int StringResult(MACRO_RUN_STATE* rs, const char* text) { return SetStringValue(rs, text); }

// --- text functions -------------------------------------------------------------------------

int Substring(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText s(rs);
  if (!Normalized(rs, c, &s)) return 0;
  int64_t a = 0, b = -1;
  bool chars = t >= 247;
  bool mid = t == FN_MIDSTR || t == FN_WCSMIDSTR;
  if (mid) {
    if (!MacroArgNumber(rs, c, &a)) return 0;
    // The third slot is always there; a lone 0 is an absent count.
    if (**c == 0) ++*c;
    else if (!MacroArgNumber(rs, c, &b)) return 0;
    else if (b < 0) b = 0;
  } else {
    int64_t n;
    if (!MacroArgNumber(rs, c, &n)) return 0;
    MacroSkipMoreArgs(rs, c);
    if (n < 0) n = 0;
    if (t == FN_LEFTSTR || t == FN_WCSLEFTSTR) {
      b = n;
    } else {
      int64_t length = chars ? MacroStrChars(Cp(rs), s.c_str()) : MacroStrUnits(Cp(rs), s.c_str());
      a = length - (n < length ? n : length);
    }
  }
  MacroTempText out(rs);
  if (!out.Copy(s.c_str())) return 0;
  if (chars) MacroSubstrChars(Cp(rs), s.c_str(), a, b, out.text);
  else MacroSubstrUnits(Cp(rs), s.c_str(), a, b, out.text);
  return StringResult(rs, out.text);
}

int Search(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText s(rs), sub(rs);
  if (!Normalized(rs, c, &s) || !Normalized(rs, c, &sub)) return 0;
  int64_t start = 0;
  bool has = MacroMoreArg(c);
  if (has && !MacroArgNumber(rs, c, &start)) return 0;
  MacroSkipMoreArgs(rs, c);
  bool back = t == MacroExtensionCode(EXT_STRRSTR) || t == MacroExtensionCode(EXT_WCSSTRRSTR);
  bool chars = t == FN_WCSSTRSTR || t == MacroExtensionCode(EXT_WCSSTRRSTR);
  int64_t r = back ? MacroStrSearchBack(Cp(rs), s.c_str(), sub.c_str(), has, start, chars)
                   : MacroStrSearch(Cp(rs), s.c_str(), sub.c_str(), has, start, chars);
  return SetNumberValue(rs, r);
}

int Length(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText s(rs);
  if (!Normalized(rs, c, &s)) return 0;
  return SetNumberValue(rs, t == FN_WCSLEN ? MacroStrChars(Cp(rs), s.c_str()) : MacroStrUnits(Cp(rs), s.c_str()));
}

int OneNumberText(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  char out[32];
  switch (t) {
    case FN_CHAR: MacroCharText(n, out); break;
    case FN_STR: snprintf(out, sizeof out, "%lld", static_cast<long long>(n)); break;
    case FN_HEX: snprintf(out, sizeof out, "%X", static_cast<unsigned>(n)); break;
    default: MacroUnicharText(Cp(rs), n, out); break;
  }
  return StringResult(rs, out);
}

int OneTextNumber(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText s(rs);
  if (!MacroArgString(rs, c, &s)) return 0;
  if (t == FN_VAL) return SetNumberValue(rs, MacroVal(s.c_str()));
  char head[1039];
  lstrcpynA(head, s.c_str(), sizeof head);
  return SetNumberValue(rs, MacroAscii(Cp(rs), head));
}

int ChangeCase(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText s(rs);
  if (!MacroArgString(rs, c, &s)) return 0;
  int64_t mode = 1;
  if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &mode)) return 0;
  MacroSkipMoreArgs(rs, c);
  MacroChangeCase(Cp(rs), s.text, static_cast<unsigned>(mode), t == FN_TOUPPER);
  return StringResult(rs, s.c_str());
}

int IndexConversion(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned sub) {
  MacroTempText s(rs);
  int64_t i;
  if (!MacroArgString(rs, c, &s) || !MacroArgNumber(rs, c, &i)) return 0;
  MacroSkipMoreArgs(rs, c);
  return SetNumberValue(rs, MacroConvertIndex(Cp(rs), s.c_str(), i, static_cast<int>(sub)));
}

int SearchExt(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned sub) { return Search(rs, c, MacroExtensionCode(sub)); }

// --- text of the document ----------------------------------------------------------------------

struct Pos {
  int64_t row, column;
};

bool RowOf(MacroHost* host, uint32_t r, MacroRow* row) { return host->row && host->row(host, r, row); }

// The rows' text between two (row, byte column) positions, line ends as CR LF.
int RowsText(MACRO_RUN_STATE* rs, Pos a, Pos b) {
  MacroHost* host = rs->host;
  size_t bytes = 16;
  MacroRow row;
  for (int64_t r = a.row; r <= b.row && RowOf(host, static_cast<uint32_t>(r), &row); ++r) bytes += row.length + 2;
  char* out = MacroTempAlloc(rs, static_cast<uint32_t>(bytes));
  if (!out) {
    ReportMacroError(rs, MACRO_STR_TOO_LONG);
    return 0;
  }
  size_t n = 0;
  for (int64_t r = a.row; r <= b.row && RowOf(host, static_cast<uint32_t>(r), &row); ++r) {
    int64_t from = r == a.row ? a.column : 0, to = r == b.row ? b.column : row.length;
    if (to > row.length) to = row.length;
    if (from > to) from = to;
    memcpy(out + n, row.text + from, static_cast<size_t>(to - from));
    n += static_cast<size_t>(to - from);
    if (r != b.row && row.endsLine && n + 2 < bytes) {
      out[n++] = '\r';
      out[n++] = '\n';
    }
  }
  out[n] = 0;
  int ok = SetStringValue(rs, out);
  MacroTempFree(rs, out);
  return ok;
}

int32_t ToByte(MacroHost* host, const MacroViewState& v, int64_t row, int64_t x) {
  if (v.proportional || !host->convertColumn) return static_cast<int32_t>(x);
  return host->convertColumn(host, MACRO_COL_DISPLAY_TO_BYTE, static_cast<uint32_t>(row), static_cast<int32_t>(x));
}

void LineToRow(MacroHost* host, const MacroViewState& v, int64_t column, int64_t line, int64_t* row, int64_t* x) {
  uint32_t r = 0;
  int32_t byteColumn = 0;
  if (line < 1) {
    line = 1;
    column = 0;
  }
  if (host->lineColumnToRow) host->lineColumnToRow(host, static_cast<int32_t>(line), static_cast<int32_t>(column), &r, &byteColumn);
  else byteColumn = static_cast<int32_t>(column);
  *row = r;
  *x = (v.proportional || !host->convertColumn) ? byteColumn : host->convertColumn(host, MACRO_COL_BYTE_TO_DISPLAY, r, byteColumn);
}

int GetText(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroHost* host = rs->host;
  int64_t n[4];
  for (int64_t& k : n)
    if (!MacroArgNumber(rs, c, &k)) return 0;
  if (MacroMoreArg(c)) {
    int64_t keep;
    if (!MacroArgNumber(rs, c, &keep)) return 0;
  }
  MacroSkipMoreArgs(rs, c);
  MacroViewState v;
  MacroHostViewState(host, &v);
  Pos p[2];
  for (int i = 0; i < 2; ++i) {
    int64_t x = n[2 * i] < 0 ? 0 : n[2 * i], y = n[2 * i + 1];
    if (t == FN_GETTEXT2) LineToRow(host, v, x, y, &y, &x);
    p[i] = {y, x};
    if (p[i].row < 0) p[i] = {0, 0};
    uint32_t rows = v.rowCount ? v.rowCount : 1;
    if (p[i].row >= rows) p[i] = {rows - 1, 0x7FFFFFFF};
  }
  if (p[1].row < p[0].row || (p[1].row == p[0].row && p[1].column < p[0].column)) {
    Pos k = p[0];
    p[0] = p[1];
    p[1] = k;
  }
  for (Pos& q : p)
    if (q.column != 0x7FFFFFFF) q.column = ToByte(host, v, q.row, q.column);
  return RowsText(rs, p[0], p[1]);
}

int PositionConversion(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroHost* host = rs->host;
  int64_t a, b;
  if (!MacroArgNumber(rs, c, &a) || !MacroArgNumber(rs, c, &b)) return 0;
  MacroSkipMoreArgs(rs, c);
  MacroViewState v;
  MacroHostViewState(host, &v);
  if (t == FN_COLUMNTOX || t == FN_LINENOTOY) {
    int64_t row, x;
    LineToRow(host, v, a < 0 ? 0 : a, b, &row, &x);
    return SetNumberValue(rs, t == FN_COLUMNTOX ? x : row);
  }
  int64_t y = b < 0 ? 0 : b;
  if (v.rowCount && y >= v.rowCount) y = v.rowCount - 1;
  int32_t byteColumn = ToByte(host, v, y, a < 0 ? 0 : a);
  if (t == FN_YTOLINENO) {
    if (!host->convertColumn) return SetNumberValue(rs, y + 1);
    return SetNumberValue(rs, host->convertColumn(host, MACRO_COL_ROW_TO_LINE, static_cast<uint32_t>(y), 0));
  }
  if (!host->convertColumn) return SetNumberValue(rs, byteColumn);
  return SetNumberValue(rs, host->convertColumn(host, MACRO_COL_LINE_COLUMN, static_cast<uint32_t>(y), byteColumn));
}

int WideBufferText(MACRO_RUN_STATE* rs, const uint16_t* w) {
  char out[4096 * 4 + 4];
  if (!w) return StringResult(rs, "");
  InternalFromWide(rs, out, reinterpret_cast<const WCHAR*>(w), sizeof out);
  return StringResult(rs, out);
}

int SearchBuffer(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) {
  MacroHost* host = rs->host;
  return WideBufferText(rs, MacroHostSearchBuffer(host));
}

int ReplaceBuffer(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) {
  MacroHost* host = rs->host;
  return WideBufferText(rs, MacroHostReplaceBuffer(host));
}

// The grep's file pattern: the newest entry of the shared grep-file history, which
// setgrepfile and the grep dialog put first.
int GrepFileBuffer(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) {
  MacroHost* host = rs->host;
  uint16_t text[260] = {};
  if (TarnwickShareMem2ex* shared = MacroHostShared(host)) {
    const uint8_t* first = HistoryGetAt({shared->grepFileHistory, sizeof shared->grepFileHistory}, 0);
    if (first) HistoryRecordText(first, text, 260);
  }
  return WideBufferText(rs, text);
}

int FoundBuffer(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) {
  MacroViewState v;
  MacroHostViewState(rs->host, &v);
  if (v.foundTopRow == v.foundEndRow && v.foundTopColumn == v.foundEndColumn) return StringResult(rs, "");
  return RowsText(rs, {v.foundTopRow, v.foundTopColumn}, {v.foundEndRow, v.foundEndColumn});
}

int SettingsText(MACRO_RUN_STATE* rs, const uint8_t**, unsigned t) {
  SettingsPart* s = rs->host->settings;
  if (!s) return StringResult(rs, "");
  switch (t) {
    case VAL_FONTNAME: return StringResult(rs, s->live.fields.config.FontFace);
    case VAL_HILIGHTTITLE: return StringResult(rs, s->live.fields.config.more.HilightTitle);
    default: return StringResult(rs, s->live.fields.env.BackupPath);
  }
}

// A text answer of a window routine (out buffer of 4104 bytes).
int ActionText(MACRO_RUN_STATE* rs, int action, int64_t n0, const char* s0) {
  char out[4104] = "";
  MacroActionArgs a = {};
  a.n[0] = n0;
  a.s[0] = s0;
  a.out = out;
  a.outBytes = sizeof out;
  MacroHostAction(rs->host, action, &a);
  out[sizeof out - 1] = 0;
  return StringResult(rs, out);
}

int ActionTextArg(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  int action = t == FN_GETTAGSFILE                            ? MACRO_ACT_TAGS_FILE
               : t == FN_GETTITLE                             ? MACRO_ACT_TITLE_TEXT
               : t == MacroExtensionCode(EXT_GETAUTOCOMPITEM) ? MACRO_ACT_COMPLETION_ITEM
                                                              : MACRO_ACT_MARKER_LAYER_NAME;
  if (t == FN_GETTITLE && n == 0) {
    WCHAR title[2049];
    GetWindowTextW(MacroHostOuter(rs->host), title, 2049);
    char out[4098];
    InternalFromWide(rs, out, title, sizeof out);
    return StringResult(rs, out);
  }
  return ActionText(rs, action, n, nullptr);
}
int ActionTextExt(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned sub) { return ActionTextArg(rs, c, MacroExtensionCode(sub)); }

int ColorMarkerInfo(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t flags;
  if (!MacroArgNumber(rs, c, &flags)) return 0;
  MacroTempText layer(rs);
  if (MacroMoreArg(c) && !MacroArgString(rs, c, &layer)) return 0;
  MacroSkipMoreArgs(rs, c);
  return ActionText(rs, MACRO_ACT_COLOR_INFO, flags, layer.text);
}

// filter(library, function, parameter, text): the text as the filter gives it back; the
// text itself when the library or the filter is not there.
int FilterValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText library(rs), function(rs), parameter(rs), text(rs);
  if (!MacroArgString(rs, c, &library) || !MacroArgString(rs, c, &function) || !MacroArgString(rs, c, &parameter) ||
      !MacroArgString(rs, c, &text))
    return 0;
  MacroSkipMoreArgs(rs, c);
  if (EditModeGuard(rs)) return 0;
  MacroHost* host = rs->host;
  char* converted = nullptr;
  if (host->filterText && strlen(parameter.c_str()) < 260)
    converted = host->filterText(host, library.c_str(), function.c_str(), parameter.c_str(), text.c_str());
  const int done = StringResult(rs, converted ? converted : text.c_str());
  TW_FREE(converted);
  return done;
}

int CharCount(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t flags;
  if (!MacroArgNumber(rs, c, &flags)) return 0;
  MacroSkipMoreArgs(rs, c);
  int64_t n = MacroHostAction1(rs->host, MACRO_ACT_COUNT_TEXT, flags);
  return SetNumberValue(rs, n < 0 ? 0 : n);
}

int ConfigName(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) { return ActionText(rs, MACRO_ACT_CONFIG_NAME, 0, nullptr); }

// --- files, folders and names ------------------------------------------------------------------

bool IsUrlText(const char* s) {
  return _strnicmp(s, "http:", 5) == 0 || _strnicmp(s, "https:", 6) == 0 || _strnicmp(s, "ftp:", 4) == 0;
}

void LowerAscii(char* s) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p;) {
    MacroChar ch = MacroCharAt(932, p);
    if (ch.bytes == 1 && *p >= 'A' && *p <= 'Z') *p = static_cast<unsigned char>(*p + 32);
    p += ch.bytes;
  }
}

int FileNameValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroHost* host = rs->host;
  bool has;
  int64_t n;
  if (!MacroWindowArg(rs, c, &has, &n)) return 0;
  HWND w = has ? ResolveEditorWindow(rs, n, false) : MacroHostFrame(host);
  char full[1040] = "";
  if (!w || !host->windowFileName || !host->windowFileName(host, w, full, sizeof full) ||
      (static_cast<unsigned char>(full[0]) == 0xFF && full[1] == 0))
    return StringResult(rs, "");
  bool url = IsUrlText(full) || (full[0] == '\\' && full[1] == '\\');
  char* slash = strrchr(full, '\\');
  char out[1040];
  int kind = (t >= 123 && t <= 125) ? 2 : (t >= 126 && t <= 128) ? 3 : 1;
  int part = (t == VAL_FILENAME || t == VAL_FILENAME2 || t == VAL_FILENAME3)   ? 0
             : (t == VAL_BASENAME || t == VAL_BASENAME2 || t == VAL_BASENAME3) ? 1
                                                                               : 2;
  if (kind == 3 && !url) ShortPathLower(full);
  slash = strrchr(full, '\\');
  if (part == 0) lstrcpynA(out, full, sizeof out);
  else if (part == 1) lstrcpynA(out, slash ? slash + 1 : full, sizeof out);
  else {
    lstrcpynA(out, full, sizeof out);
    char* s = strrchr(out, '\\');
    if (s) *s = 0;
    else out[0] = 0;
  }
  if (kind != 2 && !(part != 2 && IsUrlText(out))) LowerAscii(out);
  return StringResult(rs, out);
}

int FileTypeValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  bool has;
  int64_t n;
  if (!MacroWindowArg(rs, c, &has, &n)) return 0;
  HWND w = has ? ResolveEditorWindow(rs, n, false) : MacroHostFrame(rs->host);
  if (w == MacroHostFrame(rs->host)) return ActionText(rs, MACRO_ACT_CONFIG_NAME, 1, nullptr);
  // Another editor window (of this process or another) names its own configuration.
  char name[260] = "";
  if (!w || !RequestTextViaMapping(w, WMX_QUERY_CONFIGNAME, name, sizeof name) || name[0] == '\xFF') name[0] = 0;
  return StringResult(rs, name);
}

void StripSlash(char* s) {
  size_t n = strlen(s);
  if (n > 3 && s[n - 1] == '\\') s[n - 1] = 0;
}

int FolderValue(MACRO_RUN_STATE* rs, const uint8_t**, unsigned t) {
  char out[1040] = "";
  switch (t) {
    case VAL_TARNWICKDIR: lstrcpynA(out, rs->host->programFolder, 260); break;
    case VAL_WINDIR: GetWindowsDirectoryA(out, 260); break;
    case VAL_WINSYSDIR: GetSystemDirectoryA(out, 260); break;
    case VAL_MACRODIR: MacroFolderPath(rs, out, true); break;
    default: SettingFolderPath(rs, out, true); break;
  }
  StripSlash(out);
  LowerAscii(out);
  return StringResult(rs, out);
}

int MacroFileValue(MACRO_RUN_STATE* rs, const uint8_t**, unsigned t) {
  char out[260];
  lstrcpynA(out, rs->fileName, sizeof out);
  if (t == VAL_CURRENTMACROFILENAME) LowerAscii(out);
  else if (t == VAL_CURRENTMACROBASENAME) lstrcpynA(out, rs->fileName + rs->fileNameOffset, sizeof out);
  else {
    char* s = strrchr(out, '\\');
    if (s) *s = 0;
    else out[0] = 0;
  }
  return StringResult(rs, out);
}

int ExistFile(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText name(rs);
  int64_t mode = 0;
  if (!MacroArgString(rs, c, &name)) return 0;
  if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &mode)) return 0;
  MacroSkipMoreArgs(rs, c);
  uint32_t r = FileExistsInfo(name.c_str(), static_cast<unsigned>(mode));
  return SetNumberValue(rs, mode == 2 ? static_cast<int64_t>(static_cast<int32_t>(r)) : r);
}

// --- date and time -------------------------------------------------------------------------------

int DateTimeValue(MACRO_RUN_STATE* rs, const uint8_t**, unsigned t) {
  char out[64];
  SYSTEMTIME now;
  const SYSTEMTIME& s = rs->startTime;
  switch (t) {
    case VAL_DATE: GetLocalTime(&now); DateText(out, &now); break;
    case VAL_TIME: GetLocalTime(&now); TimeText(out, &now); break;
    case VAL_YEAR: snprintf(out, sizeof out, "%04d", s.wYear); break;
    case VAL_MONTH: snprintf(out, sizeof out, "%02d", s.wMonth); break;
    case VAL_DAY: snprintf(out, sizeof out, "%02d", s.wDay); break;
    case VAL_HOUR: snprintf(out, sizeof out, "%02d", s.wHour); break;
    case VAL_MINUTE: snprintf(out, sizeof out, "%02d", s.wMinute); break;
    case VAL_SECOND: snprintf(out, sizeof out, "%02d", s.wSecond); break;
    default: MacroLoadText(MACRO_STR_SUNDAY + s.wDayOfWeek % 7, out, sizeof out); break;
  }
  return StringResult(rs, out);
}

// --- clipboard ------------------------------------------------------------------------------------

bool OpenClipboardRetry(HWND owner) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(100))
    if (OpenClipboard(owner)) return true;
  return false;
}

int GetClipboardLine(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) {
  if (!OpenClipboardRetry(MacroHostFrame(rs->host))) return StringResult(rs, "");
  char out[8200] = "";
  int32_t pos = rs->clipboardLine;
  HANDLE h;
  if (Cp(rs) == 932 && (h = GetClipboardData(CF_UNICODETEXT)) != nullptr) {
    const WCHAR* w = static_cast<const WCHAR*>(GlobalLock(h));
    size_t n = w ? lstrlenW(w) : 0;
    WCHAR line[4096];
    int k = 0;
    if (w && static_cast<size_t>(pos) < n) {
      for (; static_cast<size_t>(pos) < n && k < 4095; ++pos) {
        WCHAR u = w[pos];
        if (u == '\r') continue;
        line[k++] = u;
        if (u == '\n') {
          ++pos;
          break;
        }
      }
    }
    line[k] = 0;
    if (w) GlobalUnlock(h);
    InternalFromWide(rs, out, line, sizeof out);
  } else if ((h = GetClipboardData(CF_TEXT)) != nullptr || (h = GetClipboardData(CF_OEMTEXT)) != nullptr) {
    const char* t = static_cast<const char*>(GlobalLock(h));
    size_t n = t ? strlen(t) : 0;
    int k = 0;
    for (; t && static_cast<size_t>(pos) < n && k < 4095; ++pos) {
      char b = t[pos];
      if (b == '\r') continue;
      out[k++] = b;
      if (b == '\n') {
        ++pos;
        break;
      }
    }
    out[k] = 0;
    if (t) GlobalUnlock(h);
  }
  rs->clipboardLine = pos;
  CloseClipboard();
  return StringResult(rs, out);
}

int ClipboardInfo(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t kind;
  if (!MacroArgNumber(rs, c, &kind)) return 0;
  MacroSkipMoreArgs(rs, c);
  if (kind == 0) {
    bool editable = !rs->host->documentEditable || rs->host->documentEditable(rs->host);
    return SetNumberValue(rs, editable && (IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT)));
  }
  if (kind != 1 || !OpenClipboardRetry(MacroHostFrame(rs->host))) return SetNumberValue(rs, 0);
  int r = 0;
  HANDLE h = GetClipboardData(CF_DSPTEXT);
  if (h) {
    const char* t = static_cast<const char*>(GlobalLock(h));
    r = t && strstr(t, "BOX") != nullptr;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return SetNumberValue(rs, r);
}

// --- histories and static variables ------------------------------------------------------------

int HistoryText(MACRO_RUN_STATE* rs, HistoryRef list, int64_t n, int64_t kind, int limit, bool countAtMinusOne) {
  char out[4200] = "";
  if (list.area) {
    if (n == -1 && countAtMinusOne) {
      snprintf(out, sizeof out, "%d", HistoryCount(list));
    } else if (n >= 0 && n < limit) {
      uint8_t* rec = HistoryGetAt(list, static_cast<int>(n));
      if (rec && kind == 1) {
        snprintf(out, sizeof out, "%d", HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED);
      } else if (rec) {
        uint16_t w[1040];
        HistoryRecordText(rec, w, 1040);
        InternalFromWide(rs, out, reinterpret_cast<WCHAR*>(w), 1040);
      }
    }
  }
  return StringResult(rs, out);
}

int GetHistory(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  int64_t n, kind = 0;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  if (t != FN_GETPATHHIST && MacroMoreArg(c) && !MacroArgNumber(rs, c, &kind)) return 0;
  MacroSkipMoreArgs(rs, c);
  TarnwickShareMem2ex* sh = MacroHostShared(rs->host);
  if (t == FN_GETPATHHIST) {
    char out[260] = "";
    const TarnwickSharedMem* helper = MacroHostHelper(rs->host);
    if (helper && n >= 0 && n < FOLDER_HISTORY_ENTRIES) lstrcpynA(out, helper->folders[n].text, 256);
    return StringResult(rs, out);
  }
  HistoryRef list = {nullptr, 0};
  if (sh && t == FN_GETSEARCHHIST) list = {sh->searchHistory, sizeof sh->searchHistory};
  if (sh && t == FN_GETREPLACEHIST) list = {sh->replaceHistory, sizeof sh->replaceHistory};
  if (sh && t == FN_GETFILEHIST) list = {sh->fileHistory, sizeof sh->fileHistory};
  return HistoryText(rs, list, n, kind, t == FN_GETSEARCHHIST ? 40 : t == FN_GETREPLACEHIST ? 20 : HISTORY_MAX_RECORDS, t != FN_GETFILEHIST);
}

int GetStaticVariable(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText name(rs);
  int64_t shared = 0;
  if (!MacroArgString(rs, c, &name)) return 0;
  if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &shared)) return 0;
  MacroSkipMoreArgs(rs, c);
  HistoryRef list = MacroStaticList(rs, (shared & 1) != 0);
  if (!list.area) return StringResult(rs, "");
  WCHAR wide[1040];
  ToWideText(rs, wide, 1040, name.c_str(), nullptr);
  if (!wide[0]) {
    // The names of all entries joined with ",".
    char out[4200] = "";
    size_t used = 0;
    for (int i = 0;; ++i) {
      uint8_t* rec = HistoryGetAt(list, i);
      if (!rec) break;
      uint16_t w[520];
      HistoryRecordText(rec, w, 520);
      char one[1040];
      InternalFromWide(rs, one, reinterpret_cast<WCHAR*>(w), sizeof one);
      size_t k = strlen(one);
      if (used + k + 2 >= sizeof out) break;
      if (i) out[used++] = ',';
      memcpy(out + used, one, k + 1);
      used += k;
    }
    return StringResult(rs, out);
  }
  uint8_t* rec = HistoryFind(list, reinterpret_cast<uint16_t*>(wide), nullptr);
  if (!rec) return StringResult(rs, "");
  const uint8_t* s = HistoryRecordString(rec);
  int units = rec[4] | (rec[5] << 8);
  return StringResult(rs, reinterpret_cast<const char*>(s + 2 * units + 2));
}

// --- INI, registry, settings, environment ---------------------------------------------------------

int GetIni(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText file(rs), section(rs), key(rs);
  if (!MacroArgString(rs, c, &file) || !MacroArgString(rs, c, &section) || !MacroArgString(rs, c, &key)) return 0;
  char text[8192] = "";
  if (MacroIsSettingsIni(rs, file.c_str())) {
    DWORD number = 0;
    int kind = MacroReadSettingsValue(rs, section.c_str(), key.c_str(), text, sizeof text, &number);
    if (t == FN_GETININUM) return SetNumberValue(rs, kind == REG_DWORD ? static_cast<int32_t>(number) : MacroVal(text));
    return StringResult(rs, kind == REG_DWORD ? "" : text);
  }
  GetPrivateProfileStringA(section.c_str(), key.c_str(), t == FN_GETININUM ? "0" : "", text, sizeof text, file.c_str());
  if (t == FN_GETININUM) return SetNumberValue(rs, static_cast<int32_t>(strtol(text, nullptr, 10)));
  return StringResult(rs, text);
}

int GetReg(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText name(rs);
  if (!MacroArgString(rs, c, &name)) return 0;
  int64_t offset = 0, length = -1;
  if (t == FN_GETREGBINARY) {
    if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &offset)) return 0;
    if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &length)) return 0;
    MacroSkipMoreArgs(rs, c);
  }
  HKEY key = MacroOpenRegistryKey();
  static uint8_t data[8192];
  DWORD type = 0, size = sizeof data - 1;
  LONG e = key ? RegQueryValueExA(key, name.c_str(), nullptr, &type, data, &size) : ERROR_FILE_NOT_FOUND;
  if (t == FN_GETREGNUM) {
    if (e != ERROR_SUCCESS) return SetNumberValue(rs, 0);
    if (type == REG_DWORD) return SetNumberValue(rs, *reinterpret_cast<int32_t*>(data));
    data[size] = 0;
    return SetNumberValue(rs, static_cast<int32_t>(strtol(reinterpret_cast<char*>(data), nullptr, 10)));
  }
  if (t == FN_GETREGSTR) {
    if (e != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return StringResult(rs, "");
    data[size] = 0;
    return StringResult(rs, reinterpret_cast<char*>(data));
  }
  char out[4004] = "";
  if (e == ERROR_SUCCESS && offset >= 0 && offset < size) {
    int64_t n = size - offset;
    if (length >= 0 && length < n) n = length;
    if (n > 2000) n = 2000;
    for (int64_t i = 0; i < n; ++i) snprintf(out + 2 * i, 3, "%02X", data[offset + i]);
  }
  return StringResult(rs, out);
}

int GetConfig(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText name(rs);
  if (!MacroArgString(rs, c, &name)) return 0;
  return GetConfigValue(rs, name.c_str());
}

int GetConfigColor(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t n, kind;
  if (!MacroArgNumber(rs, c, &n) || !MacroArgNumber(rs, c, &kind)) return 0;
  MacroSkipMoreArgs(rs, c);
  int64_t v;
  if (!GetColorConfigValue(rs, n, kind, &v)) return 0;
  return SetNumberValue(rs, v);
}

int GetEnv(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText name(rs);
  if (!MacroArgString(rs, c, &name)) return 0;
  char key[1039], out[8192] = "";
  lstrcpynA(key, name.c_str(), sizeof key);
  DWORD n = GetEnvironmentVariableA(key, out, sizeof out);
  if (n >= sizeof out) out[0] = 0;
  return StringResult(rs, out);
}

int GetArg(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  return StringResult(rs, (n >= 0 && n < rs->argCount && rs->args[n]) ? rs->args[n] : "");
}

int ArgCount(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) { return SetNumberValue(rs, rs->argCount); }

int EventParam(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  int64_t v = 0;
  if (rs->eventKind && n == 0) v = rs->eventKind;
  else if (rs->eventKind && n >= 1 && n <= 6) v = rs->eventParams[n - 1];
  return SetNumberValue(rs, v);
}

int EventNotify(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  return SetNumberValue(rs, n == 0 ? rs->eventNotify : 0);
}

int ErrorMode(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t kind, value = 0;
  if (!MacroArgNumber(rs, c, &kind)) return 0;
  if (MacroMoreArg(c) && !MacroArgNumber(rs, c, &value)) return 0;
  MacroSkipMoreArgs(rs, c);
  return SetNumberValue(rs, SetMacroErrorMode(rs, static_cast<int>(kind), value));
}

int ResultEx(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  MacroSkipMoreArgs(rs, c);
  TarnwickShareMem2ex* sh = MacroHostShared(rs->host);
  if (n == -1) return StringResult(rs, rs->endText ? rs->endText : "");
  if (n < -1) return StringResult(rs, "");
  if (n == 0) return SetNumberValue(rs, *rs->host->result);
  if (n == 10 || n == 11) return SetNumberValue(rs, rs->comResult[n - 10]);
  if (n > 15 || !sh) return SetNumberValue(rs, 0);
  if (n == 1) {
    int32_t v = 0;
    for (int i = 2; i <= 6; ++i) v |= sh->macroResults[i];
    return SetNumberValue(rs, v);
  }
  return SetNumberValue(rs, sh->macroResults[n]);
}

// --- windows --------------------------------------------------------------------------------------

int WindowByNumber(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  if (t == FN_FINDTARNWICK) {
    MacroTempText name(rs);
    if (!MacroArgString(rs, c, &name)) return 0;
    return SetNumberValue(rs, FindEditorWindowByFile(rs, name.c_str()));
  }
  int64_t n;
  if (!MacroArgNumber(rs, c, &n)) return 0;
  if (t == FN_TARNWICKHANDLE) return SetNumberValue(rs, ResolveEditorWindowOr(rs, n));
  return SetNumberValue(rs, EditorWindowOrder(rs, n, false));
}

int FindWindowValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  MacroTempText a(rs), b(rs);
  if (!MacroArgString(rs, c, &a)) return 0;
  bool hasClass = t == FN_FINDWINDOW && MacroMoreArg(c);
  if (hasClass && !MacroArgString(rs, c, &b)) return 0;
  MacroSkipMoreArgs(rs, c);
  WCHAR wa[1040], wb[1040];
  ToWideText(rs, wa, 1040, a.c_str(), nullptr);
  ToWideText(rs, wb, 1040, b.c_str(), nullptr);
  HWND w = t == FN_FINDWINDOWCLASS ? FindWindowW(wa, nullptr) : FindWindowW(hasClass ? wb : nullptr, wa);
  return SetNumberValue(rs, static_cast<int64_t>(reinterpret_cast<intptr_t>(w)));
}

// sendmessage(window, message, wparam, lparam): a text parameter goes as the address of the
// run's one pointer buffer, so two texts in one call both name the second. An address of
// this process means nothing to another one: a text goes only to this process's windows.
int SendMessageValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t window, message;
  if (!MacroArgNumber(rs, c, &window) || !MacroArgNumber(rs, c, &message)) return 0;
  int64_t params[2] = {0, 0};
  for (int64_t& param : params) {
    if (!EvaluatePointerArgument(rs, c)) return 0;
    param = rs->number;
  }
  MacroSkipMoreArgs(rs, c);
  const int64_t buffer = static_cast<int64_t>(reinterpret_cast<intptr_t>(rs->pointerBuffer));
  const bool text = buffer && (params[0] == buffer || params[1] == buffer);
  int64_t answer = -1;
  HWND w = reinterpret_cast<HWND>(static_cast<intptr_t>(window));
  if (IsWindow(w)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (!text || pid == GetCurrentProcessId())
      answer = static_cast<int32_t>(SendMessageA(w, static_cast<UINT>(message), static_cast<WPARAM>(params[0]),
                                                  static_cast<LPARAM>(params[1])));
  }
  return SetNumberValue(rs, answer);
}

int KeyDown(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t vk, toggle = 0;
  if (!MacroArgNumber(rs, c, &vk)) return 0;
  bool has = MacroMoreArg(c);
  if (has && !MacroArgNumber(rs, c, &toggle)) return 0;
  MacroSkipMoreArgs(rs, c);
  bool early = GetTickCount() - rs->startTick < 1000;
  SHORT state = early ? GetKeyState(static_cast<int>(vk)) : GetAsyncKeyState(static_cast<int>(vk));
  if (has && toggle) return SetNumberValue(rs, state & 1);
  return SetNumberValue(rs, (state & 0x8000) ? 1 : 0);
}

int TabHandles(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  int64_t byOrder, group, i = 0;
  if (!MacroArgNumber(rs, c, &byOrder) || !MacroArgNumber(rs, c, &group)) return 0;
  if (t == FN_GETTABHANDLE && !MacroArgNumber(rs, c, &i)) return 0;
  MacroSkipMoreArgs(rs, c);
  MacroTabGroup list;
  const bool found = byOrder ? MacroTabGroupOf(rs, ResolveEditorWindow(rs, group, true), &list)
                             : group >= 0 && group < 0x7FFFFFFF && MacroTabGroupAt(rs, static_cast<int>(group), &list);
  if (!found) return SetNumberValue(rs, -1);
  if (t == FN_GETCURRENTTAB) return SetNumberValue(rs, list.front ? static_cast<int64_t>(reinterpret_cast<intptr_t>(list.front)) : -1);
  if (i < 0 || i >= list.count) return SetNumberValue(rs, -1);
  return SetNumberValue(rs, static_cast<int64_t>(reinterpret_cast<intptr_t>(list.windows[list.count - 1 - i])));
}

int InputChar(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText prompt(rs);
  if (!MacroArgString(rs, c, &prompt)) return 0;
  MacroHost* host = rs->host;
  HWND top = MacroHostOuter(host);
  WCHAR title[1040];
  ToWideText(rs, title, 1040, prompt.c_str(), nullptr);
  SetWindowTextW(top, title);
  HWND target = MacroHostTextWindow(host) ? MacroHostTextWindow(host) : MacroHostFrame(host);
  rs->waitingForInput = 1;
  LONG_PTR old = SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputCharProc));
  SetPropW(target, MACRO_PREVPROC_PROP, reinterpret_cast<HANDLE>(old));
  MSG m;
  int64_t code = 0;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  code = static_cast<int64_t>(m.wParam);
  SetWindowLongPtrW(target, GWLP_WNDPROC, old);
  RemovePropW(target, MACRO_PREVPROC_PROP);
  rs->waitingForInput = 0;
  ResetMacroTitles(rs, 0);
  return SetNumberValue(rs, code);
}

// The input dialog: the prompt, an edit field of at most 255 characters with the default
// text, OK and Cancel.
struct InputDialogText {
  const WCHAR* prompt;
  const WCHAR* initial;
  WCHAR typed[256];
};

INT_PTR CALLBACK InputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* t = reinterpret_cast<InputDialogText*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      t = reinterpret_cast<InputDialogText*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, MACRO_INPUT_PROMPT, t->prompt);
      SendDlgItemMessageW(dialog, MACRO_INPUT_TEXT, EM_LIMITTEXT, 255, 0);
      SetDlgItemTextW(dialog, MACRO_INPUT_TEXT, t->initial);
      SendDlgItemMessageW(dialog, MACRO_INPUT_TEXT, EM_SETSEL, 0, -1);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) GetDlgItemTextW(dialog, MACRO_INPUT_TEXT, t->typed, 256);
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int InputValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  MacroTempText prompt(rs), initial(rs);
  if (!MacroArgString(rs, c, &prompt)) return 0;
  // The second slot is always there; a lone 0 is an absent default.
  if (**c == 0) ++*c;
  else if (!MacroArgString(rs, c, &initial)) return 0;
  WCHAR promptWide[1040], initialWide[260];
  ToWideText(rs, promptWide, 1040, prompt.c_str(), nullptr);
  ToWideText(rs, initialWide, 256, initial.c_str(), nullptr);
  InputDialogText local = {promptWide, initialWide, {}};
  MacroHost* host = rs->host;
  const INT_PTR answer = RunModalDialog(ProgramModule, MAKEINTRESOURCEW(MACRO_INPUT_DIALOG),
                                        MacroHostOuter(host), InputDialogProc,
                                        reinterpret_cast<LPARAM>(&local));
  char typed[1040] = "";
  if (answer == IDOK) {
    InternalFromWide(rs, typed, reinterpret_cast<const WCHAR*>(local.typed), sizeof typed);
    typed[255] = 0;
  }
  *host->result = answer == IDOK ? 1 : 0;
  if (!SetStringValue(rs, typed)) {
    *host->result = -1;
    return 0;
  }
  return 1;
}

// --- numeric keywords and extension codes -------------------------------------------------------

int NumericKeyword(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t) {
  int64_t v;
  if (!EvaluateNumericFunction(rs, c, t, &v)) return 0;
  return SetNumberValue(rs, v);
}

int NumericExtension(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned sub) { return NumericKeyword(rs, c, MacroExtensionCode(sub)); }


struct ValueTable {
  MacroValueFn fn[256];
  MacroValueFn ext[28];
  constexpr ValueTable() : fn(), ext() {
    auto range = [this](int a, int b, MacroValueFn f) {
      for (int i = a; i <= b; ++i) fn[i] = f;
    };
    range(VAL_RESULT, VAL_TARNWICKCOUNT, NumericKeyword);
    range(VAL_SHOWRULER, VAL_COLORCODE, NumericKeyword);
    range(VAL_FOLDABLE, VAL_EVENT, NumericKeyword);
    range(VAL_SEARCHMODE, VAL_SCREENTOPY, NumericKeyword);
    for (int t : {VAL_CONFIGSTATE, VAL_PLATFORM, VAL_SEARCHOPTION2, VAL_AUTOCOMPSTATE, VAL_SCROLLLINKHANDLE,
                  VAL_COMPFILEHANDLE})
      fn[t] = NumericKeyword;
    fn[TOK_INT32] = nullptr;  // the 32-bit literal is the evaluator's
    for (int t : {FN_RIGHTSTR, FN_LEFTSTR, FN_MIDSTR, FN_WCSLEFTSTR, FN_WCSRIGHTSTR, FN_WCSMIDSTR}) fn[t] = Substring;
    fn[FN_STRSTR] = fn[FN_WCSSTRSTR] = Search;
    fn[FN_STRLEN] = fn[FN_WCSLEN] = Length;
    for (int t : {FN_CHAR, FN_STR, FN_HEX, FN_UNICHAR}) fn[t] = OneNumberText;
    fn[FN_VAL] = fn[FN_ASCII] = OneTextNumber;
    fn[FN_TOLOWER] = fn[FN_TOUPPER] = ChangeCase;
    fn[FN_GETTEXT] = fn[FN_GETTEXT2] = GetText;
    range(FN_COLUMNTOX, FN_YTOLINENO, PositionConversion);
    fn[VAL_SEARCHBUFFER] = SearchBuffer;
    fn[VAL_REPLACEBUFFER] = ReplaceBuffer;
    fn[VAL_FOUNDBUFFER] = FoundBuffer;
    fn[VAL_GREPFILEBUFFER] = GrepFileBuffer;
    fn[VAL_FONTNAME] = fn[VAL_HILIGHTTITLE] = fn[VAL_BACKUPDIR] = SettingsText;
    fn[FN_CHARCOUNT] = CharCount;
    fn[FN_FILTER] = FilterValue;
    fn[FN_GETCOLORMARKER] = ColorMarkerInfo;
    fn[FN_GETTAGSFILE] = fn[FN_GETTITLE] = ActionTextArg;
    for (int t : {VAL_FILENAME, VAL_BASENAME, VAL_DIRECTORY, VAL_FILENAME2, VAL_BASENAME2, VAL_DIRECTORY2,
                  VAL_FILENAME3, VAL_BASENAME3, VAL_DIRECTORY3})
      fn[t] = FileNameValue;
    fn[VAL_FILETYPE] = FileTypeValue;
    fn[VAL_CURRENTCONFIGSET] = ConfigName;
    for (int t : {VAL_TARNWICKDIR, VAL_WINDIR, VAL_WINSYSDIR, VAL_MACRODIR, VAL_SETTINGDIR}) fn[t] = FolderValue;
    range(VAL_CURRENTMACROFILENAME, VAL_CURRENTMACRODIRECTORY, MacroFileValue);
    fn[FN_EXISTFILE] = ExistFile;
    fn[VAL_DATE] = fn[VAL_TIME] = DateTimeValue;
    range(VAL_YEAR, VAL_DAYOFWEEK, DateTimeValue);
    fn[VAL_GETCLIPBOARD] = GetClipboardLine;
    fn[FN_GETCLIPBOARDINFO] = ClipboardInfo;
    for (int t : {FN_GETSEARCHHIST, FN_GETREPLACEHIST, FN_GETFILEHIST, FN_GETPATHHIST}) fn[t] = GetHistory;
    fn[FN_GETSTATICVARIABLE] = GetStaticVariable;
    fn[FN_GETINISTR] = fn[FN_GETININUM] = GetIni;
    fn[FN_GETREGSTR] = fn[FN_GETREGNUM] = fn[FN_GETREGBINARY] = GetReg;
    fn[FN_GETCONFIG] = GetConfig;
    fn[FN_GETCONFIGCOLOR] = GetConfigColor;
    fn[FN_GETENV] = GetEnv;
    fn[FN_GETARG] = GetArg;
    fn[FN_GETEVENTPARAM] = EventParam;
    fn[FN_SETERRORMODE] = ErrorMode;
    fn[FN_GETRESULTEX] = ResultEx;
    range(FN_FINDTARNWICK, FN_TARNWICKORDER, WindowByNumber);
    fn[FN_FINDWINDOW] = fn[FN_FINDWINDOWCLASS] = FindWindowValue;
    fn[FN_SENDMESSAGE] = SendMessageValue;
    fn[FN_ISKEYDOWN] = KeyDown;
    fn[FN_GETTABHANDLE] = fn[FN_GETCURRENTTAB] = TabHandles;
    fn[FN_INPUTCHAR] = InputChar;
    fn[FN_INPUT] = InputValue;
    for (int s : {EXT_BYTEINDEX_TO_CHARINDEX, EXT_CHARINDEX_TO_BYTEINDEX, EXT_WIDEINDEX_TO_CHARINDEX,
                  EXT_CHARINDEX_TO_WIDEINDEX})
      ext[s] = IndexConversion;
    ext[EXT_STRRSTR] = ext[EXT_WCSSTRRSTR] = SearchExt;
    for (int s : {EXT_XPIXEL, EXT_YPIXEL, EXT_SPLITMODE, EXT_FORMWIDTH, EXT_OUTLINEHANDLE, EXT_LINESELECTING,
                  EXT_SELECTIONLOCK, EXT_MOUSESELECTING, EXT_BOM, EXT_FORMLINE, EXT_SELOPENX, EXT_SELOPENY,
                  EXT_LINEUPDATED, EXT_MULTISELECTING})
      ext[s] = NumericExtension;
    ext[EXT_ARGCOUNT] = ArgCount;
    ext[EXT_GETAUTOCOMPITEM] = ext[EXT_ENUMCOLORMARKERLAYER] = ActionTextExt;
    ext[EXT_GETEVENTNOTIFY] = EventNotify;
    fn[FN_DLLFUNC] = fn[FN_DLLFUNCSTR] = fn[FN_DLLFUNCW] = fn[FN_DLLFUNCSTRW] = DllFuncValue;
    fn[VAL_LOADDLLFILE] = LoadDllFileValue;
    fn[FN_DDEREQUEST] = DdeRequestValue;
    range(FN_CREATEOBJECT, FN_GETCOLLECTION, ComValue);
    ext[EXT_LOADDLL] = LoadDllValue;
    ext[EXT_GETLOADDLLFILE] = GetLoadDllFileValue;
  }
};
constexpr ValueTable kValues;

}  // namespace

const MacroValueFn* const g_MacroValueTokens = kValues.fn;
const MacroValueFn* const g_MacroValueExtensions = kValues.ext;
