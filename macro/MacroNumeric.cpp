/*
 * Works out the number behind one value keyword of the macro's byte code. EvaluateNumericFunction
 * reads the keyword's optional argument, takes one snapshot of the view state and wraps both in a
 * NumericQuery. The query's groups are then asked in turn, and the first that knows the token
 * supplies the value; what none of them knows goes to ConfigValue, where an unknown token gives 0.
 * Most values are plain reads, but reading the pressed key removes it from the run's queue, and a
 * selection or search row past the end of the document is reported to the host as well as limited.
 */
#include "macro/MacroNumeric.h"

#include <windows.h>
#include <string.h>

#include "platform/Messages.h"
#include "config/SettingsRecord.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroRun.h"
#include "macro/MacroStrings.h"
#include "macro/MacroValueArgs.h"
#include "macro/MacroWindows.h"
#include "macrocompiler/MacroCode.h"
#include "platform/InternalText.h"

// The low six bits are the class, the rest are flags. Flag 0x4000 moves to 0x20 first, because in
// the result 0x4000 marks classes 29 to 36 and those above 37. So 0x4005 becomes 0x25, class 30
// takes table entry 1 with 0x4000 added, 37 becomes 27, and 40 becomes 0x4028.
int64_t MapColorAttribute(uint32_t a) {
  uint32_t cls = a & 0x3F, rest = a & ~0x3Fu;
  if (rest & 0x4000) rest = (rest & ~0x4000u) | 0x20;
  static const uint8_t kMid[8] = {4, 7, 22, 23, 5, 8, 6, 9};
  if (cls <= 28) return rest | cls;
  if (cls <= 36) return rest | 0x4000 | kMid[cls - 29];
  if (cls == 37) return rest | 27;
  return rest | 0x4000 | cls;
}

// Inverts the low eight bits: a set option bit clears its mask bit. 0 gives 0xFF and 5 gives 0xFA;
// bits above the eighth are ignored.
uint32_t FoldMaskOfOptions(uint32_t n) {
  uint32_t mask = 3 - (n & 3);
  for (int b = 2; b < 8; ++b)
    if (!(n & (1u << b))) mask |= 1u << b;
  return mask;
}

namespace {

unsigned Cp(MACRO_RUN_STATE* rs) { return MacroHostCodePage(rs->host); }

// The character code at a place: code (0 for an escape, lead * 256 + trail) or its UTF-16
// form. end: one past the last byte that belongs to the text.
int64_t CodeOf(MACRO_RUN_STATE* rs, const unsigned char* p, const unsigned char* end, bool unicode, bool fromString) {
  // In a row's text a zero byte or the end reads as 9, the tab code; in a string argument it reads
  // as 0, so an empty string has code 0.
  if (p >= end || !*p) return fromString ? 0 : 9;
  // An escape is four bytes long, so the length is checked before its bytes are looked at; outside
  // the Unicode form it has no code and gives 0.
  if (*p == ESCAPE_LEAD && end - p >= 4 && IsEscapeSequence(p)) {
    if (!unicode) return 0;
    WCHAR u = DecodeEscapeChar(p);
    // Two escapes holding a high and a low surrogate form one character: 0xD83D and 0xDE00 give
    // 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner is returned as it is.
    if (u >= 0xD800 && u < 0xDC00 && end - p >= 8 && p[4] == ESCAPE_LEAD && IsEscapeSequence(p + 4)) {
      WCHAR low = DecodeEscapeChar(p + 4);
      if (low >= 0xDC00 && low < 0xE000) return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
    return u;
  }
  // A lead byte counts as one only with a second byte before the end. With code page 932 the bytes
  // 0x82 0xA0 give 0x82A0, or 0x3042 in the Unicode form.
  bool lead = end - p >= 2 && IsDBCSLeadByteEx(Cp(rs), *p);
  if (!unicode) return lead ? (p[0] << 8 | p[1]) : p[0];
  WCHAR w = 0;
  MultiByteToWideChar(Cp(rs), 0, reinterpret_cast<const char*>(p), lead ? 2 : 1, &w, 1);
  return w;
}

int64_t CaretCode(MACRO_RUN_STATE* rs, const MacroViewState& v, bool unicode) {
  MacroRow row;
  if (!rs->host->row || !rs->host->row(rs->host, v.caretRow, &row)) return row.last ? -1 : 0;
  // -1 stands for the end of the document, so the last row is tested before the line end. A row
  // that merely wraps gives 0 at its end, one that closes a line gives 13, and a caret beyond the
  // text gives 0.
  if (row.last && v.caretColumn == row.length) return -1;
  if (row.last && v.caretColumn > row.length) return 0;
  if (v.caretColumn == row.length) return row.endsLine ? 13 : 0;
  if (v.caretColumn > row.length) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(row.text) + v.caretColumn;
  if (*p == 0) return 9;
  return CodeOf(rs, p, reinterpret_cast<const unsigned char*>(row.text) + row.length, unicode, false);
}

// With a proportional font, or without the host's converter, columns stay byte columns.
int64_t Display(MacroHost* host, const MacroViewState& v, uint32_t r, int32_t byteColumn) {
  if (v.proportional || !host->convertColumn) return byteColumn;
  return host->convertColumn(host, MACRO_COL_BYTE_TO_DISPLAY, r, byteColumn);
}

// With 100 rows, row 120 gives 99 and the host is told, which being 0 for the selection and 1 for
// the last search. A row count of 0 gives row 0.
uint32_t Clamp(MACRO_RUN_STATE* rs, const MacroViewState& v, uint32_t r, int which) {
  uint32_t last = v.rowCount ? v.rowCount - 1 : 0;
  if (r <= last) return r;
  MacroHostAction1(rs->host, MACRO_ACT_CLAMP_ROWS, which);
  return last;
}

int64_t LineColumn(MacroHost* host, uint32_t r, int32_t byteColumn) {
  return host->convertColumn ? host->convertColumn(host, MACRO_COL_LINE_COLUMN, r, byteColumn) : byteColumn;
}

int64_t LineOf(MacroHost* host, uint32_t r) {
  return host->convertColumn ? host->convertColumn(host, MACRO_COL_ROW_TO_LINE, r, 0) : r + 1;
}

// which is the token's distance from VAL_WINDOWPOSX, so the left, top, width and height tokens
// must stay consecutive and in this order.
int64_t WindowRectValue(MacroHost* host, int which) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(MacroHostOuter(host), &r);
  switch (which) {
    case 0: return r.left;
    case 1: return r.top;
    case 2: return r.right - r.left;
    default: return r.bottom - r.top;
  }
}

// Numbered like WindowRectValue, here from VAL_XWORKAREA. SPI_GETWORKAREA covers the primary
// monitor only; a failed call leaves all four values 0.
int64_t WorkArea(int which) {
  RECT r = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  switch (which) {
    case 0: return r.left;
    case 1: return r.top;
    case 2: return r.right - r.left;
    default: return r.bottom - r.top;
  }
}

// f holds the number of monitors seen so far, the monitor looked for, and its zero-based place.
// Returning TRUE after a match keeps the enumeration going, which the total needs.
BOOL CALLBACK CountMonitor(HMONITOR m, HDC, LPRECT, LPARAM p) {
  auto* f = reinterpret_cast<int64_t*>(p);
  if (reinterpret_cast<HMONITOR>(static_cast<intptr_t>(f[1])) == m) f[2] = f[0];
  ++f[0];
  return TRUE;
}

int64_t MonitorValue(MacroHost* host, bool count) {
  HMONITOR monitor = MonitorFromWindow(MacroHostOuter(host), MONITOR_DEFAULTTONEAREST);
  int64_t f[3] = {0, static_cast<int64_t>(reinterpret_cast<intptr_t>(monitor)), 0};
  EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(f));
  return count ? f[0] : f[2];
}

int64_t Platform(MACRO_RUN_STATE*) {
  DWORD version = GetVersion();
  // Major version in the high byte, minor in the low one: 6.2 gives 0x0602. GetVersion depends on
  // the systems the program's manifest declares support for, so it can report less than the real
  // version.
  int64_t v = ((version & 0xFF) << 8) | ((version >> 8) & 0xFF);
  v |= 0x10000 | 0x80000 | 0x200000;
  HANDLE token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    TOKEN_ELEVATION e = {};
    DWORD n = 0;
    if (GetTokenInformation(token, TokenElevation, &e, sizeof e, &n) && e.TokenIsElevated) v |= 0x20000;
    CloseHandle(token);
  }
  HKEY a, b;
  REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, access, &a) == ERROR_SUCCESS) {
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"*", 0, access, &b) == ERROR_SUCCESS) {
      v |= 0x40000;
      RegCloseKey(b);
    }
    RegCloseKey(a);
  }
  return v;
}

// The window names the focus (none while it is a tab behind another) and the search box
// and pane hosts; a window inside a pane host counts as the pane, the host itself does not.
int64_t FocusValue(MacroHost* host) {
  HWND f = host->editorAction ? reinterpret_cast<HWND>(static_cast<intptr_t>(MacroHostAction1(host, MACRO_ACT_FOCUS_CHILD, 0)))
                              : GetFocus();
  if (!f) return 0;
  // The order decides: the text window is 1, the outline pane 2, then 3, 4 and 5 for the host's
  // children of those numbers. Any other window is answered with its handle.
  if (f == MacroHostTextWindow(host)) return 1;
  MacroViewState v;
  MacroHostViewState(host, &v);
  if (v.outlinePane && (f == v.outlinePane || IsChild(v.outlinePane, f))) return 2;
  auto child = [&](int n) { return reinterpret_cast<HWND>(static_cast<intptr_t>(MacroHostAction1(host, MACRO_ACT_FOCUS_CHILD, n))); };
  if (HWND box = child(3))
    if (f == box || IsChild(box, f)) return 3;
  // Up to three levels above the focus for the explorer pane, two for the output pane.
  HWND above[3] = {GetParent(f), nullptr, nullptr};
  for (int i = 1; i < 3; ++i) above[i] = above[i - 1] ? GetParent(above[i - 1]) : nullptr;
  const HWND explorer = child(4), output = child(5);
  // The null test matters: a pane that does not exist would otherwise match a level that has no
  // parent, as both are null.
  for (int i = 0; i < 3; ++i)
    if (explorer && above[i] == explorer) return 4;
  for (int i = 0; i < 2; ++i)
    if (output && above[i] == output) return 5;
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(f));
}

// Without an argument, or for the run's own window, the snapshot answers; other windows are asked
// by message, and a window that cannot be found counts as unmodified.
int64_t ModifiedOf(MACRO_RUN_STATE* rs, bool has, int64_t n, const MacroViewState& v) {
  if (!has) return v.modified;
  HWND w = ResolveEditorWindow(rs, n, false);
  if (!w) return 0;
  if (w == MacroHostFrame(rs->host)) return v.modified;
  DWORD_PTR answer = 0;
  // Waits at most about one second, so a busy or hung window cannot hold up the macro; it then
  // counts as unmodified.
  if (!SendMessageTimeoutW(w, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) return 0;
  if (static_cast<LONG_PTR>(answer) == -1 || !IsWindow(w)) return 0;
  return static_cast<int64_t>(answer);
}

// Falls back to the run's frame when no window is given or found, then climbs to the top-level
// window, the one that is shown, minimised or maximised.
HWND StateWindow(MACRO_RUN_STATE* rs, bool has, int64_t n) {
  HWND w = has ? ResolveEditorWindow(rs, n, false) : nullptr;
  if (!w) w = MacroHostFrame(rs->host);
  return GetAncestor(w, GA_ROOT) ? GetAncestor(w, GA_ROOT) : w;
}

// What the value groups read: the token, the window's state, its configuration (null
// without one) and the optional argument of the keywords that take one. Each group answers
// true with the value in r, or false when the token is not one of its own.
struct NumericQuery {
  MACRO_RUN_STATE* rs;
  MacroHost* host;
  unsigned t;
  const MacroViewState& v;
  SettingsPart* sp;
  const ConfigFields* cf;
  bool has;            // a window argument was given
  int64_t arg;
  const char* text;    // code and unicode of a text argument; null without one

  bool DocumentValue(int64_t& r) const;
  bool SelectionValue(int64_t& r) const;
  bool WindowValue(int64_t& r) const;
  bool RunValue(int64_t& r) const;
  bool ExtensionValue(int64_t& r) const;
  int64_t ConfigValue() const;
};


// The caret, its line and the document.
bool NumericQuery::DocumentValue(int64_t& r) const {
  switch (t) {
    case VAL_RESULT: r = *host->result; break;
    case VAL_YES: case VAL_TRUE: r = 1; break;
    case VAL_NO: case VAL_FALSE: r = 0; break;
    case VAL_EOF: r = -1; break;
    case VAL_CODE: case VAL_UNICODE:
      if (text) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
        r = CodeOf(rs, s, s + strlen(text), t == VAL_UNICODE, true);
      } else {
        r = CaretCode(rs, v, t == VAL_UNICODE);
      }
      break;
    case VAL_X: r = v.caretX; break;
    case VAL_Y: r = v.caretRow; break;
    case VAL_LINENO: r = v.lineNumber; break;
    case VAL_LINELEN: case VAL_LINELEN2: case VAL_RETURN: {
      MacroRow row = {};
      bool ok = host->row && host->row(host, v.caretRow, &row);
      if (t == VAL_RETURN) r = ok && row.endsLine;
      else if (t == VAL_LINELEN) r = ok ? Display(host, v, v.caretRow, row.length) : 0;
      else {
        // The logical line's rows, in string units.
        int64_t units = 0;
        // Walks back to the row after the previous line end, then forward to this line's own end
        // or the last row. Rows of 10, 10 and 4 units give 24 from whichever of them holds the
        // caret.
        uint32_t first = v.caretRow;
        MacroRow prev;
        while (first > 0 && host->row(host, first - 1, &prev) && !prev.endsLine) --first;
        for (uint32_t k = first; ok && host->row(host, k, &row); ++k) {
          for (int32_t i = 0; i < row.length;) {
            MacroChar ch = MacroCharAt(Cp(rs), reinterpret_cast<const unsigned char*>(row.text) + i);
            units += ch.units;
            i += ch.bytes;
          }
          if (row.endsLine || row.last) break;
        }
        r = units;
      }
      break;
    }
    case VAL_FREECURSOR: r = v.freeCursor; break;
    case VAL_UPDATED: r = ModifiedOf(rs, has, arg, v); break;
    case VAL_COLUMN: r = v.caretLineColumn; break;
    case VAL_ANYCLIPBOARD: r = (!host->documentEditable || host->documentEditable(host)) &&
                 (IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT));
      break;
    case VAL_LINECOUNT: r = v.rowCount; break;
    case VAL_OVERWRITE: r = v.overwrite; break;
    case VAL_AUTOCOMPSTATE: r = v.completionOpen; break;
    case VAL_IMESTATE: r = v.imeOpen; break;
    case VAL_READONLY: r = v.readOnly; break;
    case VAL_COLORCODE: {
      uint32_t attribute = static_cast<uint32_t>(MacroHostAction1(host, MACRO_ACT_COLOR_CODE, v.caretRow, v.caretColumn, nullptr));
      (void)has;
      r = MapColorAttribute(attribute);
      break;
    }
    case VAL_FOLDABLE: {
      uint32_t options = has ? FoldMaskOfOptions(static_cast<uint32_t>(arg)) : v.foldOptions;
      r = static_cast<uint32_t>(MacroHostAction1(host, MACRO_ACT_FOLD_RANGE, v.caretRow, options));
      break;
    }
    case VAL_FOLDED: r = v.foldingActive && v.foldedAfterCaret; break;
    case VAL_LINECOUNT2: r = v.lineCount; break;
    case VAL_MARKED: r = v.lineMarked; break;
    case VAL_SCREENTOPY: r = v.topRow; break;
    case VAL_CHARSET: r = v.encoding & 0x3F; break;
    default:
      return false;
  }
  return true;
}

// The selection, the last search and the range edit.
bool NumericQuery::SelectionValue(int64_t& r) const {
  switch (t) {
    case VAL_SELECTING: r = v.hasSelection; break;
    case VAL_RECTSELECTING: r = v.hasSelection && v.boxSelection; break;
    case VAL_SELTOPX: case VAL_SELTOPY: {
      uint32_t row = Clamp(rs, v, v.selTopRow, 0);
      // A box selection in a proportional font is bounded by pixels, so its edge is converted to a
      // byte column, the unit Display also returns in that font.
      r = t == VAL_SELTOPY ? row : (v.boxSelection && v.proportional && host->convertColumn)
                             ? host->convertColumn(host, MACRO_COL_PIXEL_TO_BYTE, row, v.selTopPixel)
                             : Display(host, v, row, v.selTopColumn);
      break;
    }
    case VAL_SELENDX: case VAL_SELENDY: {
      uint32_t row = Clamp(rs, v, v.selEndRow, 0);
      r = t == VAL_SELENDY ? row : (v.boxSelection && v.proportional && host->convertColumn)
                             ? host->convertColumn(host, MACRO_COL_PIXEL_TO_BYTE, row, v.selEndPixel)
                             : Display(host, v, row, v.selEndColumn);
      break;
    }
    case VAL_SELTOPCOLUMN: case VAL_SELTOPLINENO: case VAL_SELENDCOLUMN: case VAL_SELENDLINENO: {
      // Relies on the token order: both top tokens come no later than VAL_SELTOPLINENO, both end
      // tokens after it.
      bool top = t <= VAL_SELTOPLINENO;
      uint32_t row = Clamp(rs, v, top ? v.selTopRow : v.selEndRow, 0);
      int32_t col = top ? v.selTopColumn : v.selEndColumn;
      // LineColumn takes a byte column, whereas a box edge is kept in pixels or, with a
      // fixed-pitch font, in display columns.
      if (v.boxSelection && host->convertColumn)
        col = v.proportional ? host->convertColumn(host, MACRO_COL_PIXEL_TO_BYTE, row, top ? v.selTopPixel : v.selEndPixel)
                             : host->convertColumn(host, MACRO_COL_DISPLAY_TO_BYTE, row, col);
      r = (t == VAL_SELTOPCOLUMN || t == VAL_SELENDCOLUMN) ? LineColumn(host, row, col) : LineOf(host, row);
      break;
    }
    case VAL_FOUNDTOPX: case VAL_FOUNDTOPY: {
      uint32_t row = Clamp(rs, v, v.foundTopRow, 1);
      r = t == VAL_FOUNDTOPY ? row : Display(host, v, row, v.foundTopColumn);
      break;
    }
    case VAL_FOUNDENDX: case VAL_FOUNDENDY: {
      uint32_t row = Clamp(rs, v, v.foundEndRow, 1);
      r = t == VAL_FOUNDENDY ? row : Display(host, v, row, v.foundEndColumn);
      break;
    }
    case VAL_INSELECTING: r = v.inSelecting; break;
    case VAL_FOUNDHILIGHTING: r = v.foundHighlighting; break;
    case VAL_FOUNDOPTION: r = v.foundOption; break;
    case VAL_SEARCHOPTION: case VAL_SEARCHOPTION2: {
      uint32_t packed[2] = {0, 0};
      // The first four bytes answer VAL_SEARCHOPTION and the next four VAL_SEARCHOPTION2; without
      // a helper both stay 0.
      if (MacroHostHelper(host)) memcpy(packed, MacroHostHelper(host)->searchOptions, t == VAL_SEARCHOPTION ? 4 : 8);
      r = t == VAL_SEARCHOPTION ? packed[0] : packed[1];
      break;
    }
    case VAL_SEARCHMODE: r = sp ? sp->live.fields.env.SrchSel[0] : 0; break;
    case VAL_RANGEEDITTOP: r = v.rangeEdit ? v.rangeFirstLine : -1; break;
    case VAL_RANGEEDITEND: r = v.rangeEdit ? v.rangeLastLine : -1; break;
    // 0 without a range edit, 1 for a positive and 3 for a negative rangeEdit, plus 4 when flag
    // bit 18 is set; a negative one with the flag gives 7.
    case VAL_RANGEEDITMODE: r = v.rangeEdit == 0 ? 0 : ((v.rangeEdit < 0 ? 3 : 1) + ((v.rangeEditFlags & (1u << 18)) ? 4 : 0)); break;
    default:
      return false;
  }
  return true;
}

// The window, the screen, the other editor windows and the tabs.
bool NumericQuery::WindowValue(int64_t& r) const {
  switch (t) {
    case VAL_WINDOWWIDTH: r = v.visibleColumns; break;
    case VAL_WINDOWHEIGHT: r = v.visibleRows; break;
    case VAL_WINDOWPOSX: case VAL_WINDOWPOSY: case VAL_WINDOWCX: case VAL_WINDOWCY: r = WindowRectValue(host, t - VAL_WINDOWPOSX); break;
    case VAL_SPLITSTATE: r = v.splitState; break;
    case VAL_BROWSEMODE: r = v.browseMode; break;
    case VAL_WINDOWSTATE: case VAL_WINDOWSTATE2: {
      HWND w = StateWindow(rs, has, arg);
      // A hidden window is 0 whatever its size state; otherwise 1 is normal, 2 minimised and 3
      // maximised.
      if (t == VAL_WINDOWSTATE) r = !IsWindowVisible(w) ? 0 : IsZoomed(w) ? 3 : IsIconic(w) ? 2 : 1;
      else r = ((GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0) | (IsZoomed(w) ? 2 : 0);
      break;
    }
    case VAL_CXSCREEN: r = GetSystemMetrics(SM_CXSCREEN); break;
    case VAL_CYSCREEN: r = GetSystemMetrics(SM_CYSCREEN); break;
    case VAL_TARNWICKCOUNT: r = CountEditorWindows(rs, false); break;
    case VAL_XWORKAREA: case VAL_YWORKAREA: case VAL_CXWORKAREA: case VAL_CYWORKAREA: r = WorkArea(t - VAL_XWORKAREA); break;
    case VAL_GETFOCUS: r = FocusValue(host); break;
    case VAL_MONITOR: r = MonitorValue(host, false); break;
    case VAL_MONITORCOUNT: r = MonitorValue(host, true); break;
    case VAL_SCROLLLINKHANDLE: r = static_cast<int64_t>(reinterpret_cast<intptr_t>(v.scrollLinkPartner)); break;
    case VAL_COMPFILEHANDLE: r = static_cast<int64_t>(reinterpret_cast<intptr_t>(v.comparePartner)); break;
    case VAL_TABMODE: r = MacroHostTabMode(host); break;
    case VAL_TABGROUP: case VAL_TABORDER: case VAL_TABTOTAL: case VAL_TABGROUPORDER: case VAL_TABGROUPTOTAL: {
      HWND w = has ? ResolveEditorWindow(rs, arg, false) : MacroHostFrame(host);
      MacroTabGroup group;
      int index = -1;
      if (MacroTabGroupOf(rs, w, &group))
        for (int i = 0; i < group.count; ++i)
          if (group.windows[i] == w) index = i;
      // VAL_TABORDER counts from the other end of the group's list: index 0 of four windows gives
      // 3. A window found in no group gives -1 for each of these tokens.
      if (index < 0) r = -1;
      else if (t == VAL_TABGROUP) r = group.index;
      else if (t == VAL_TABORDER) r = group.count - 1 - index;
      else if (t == VAL_TABTOTAL) r = group.count;
      else if (t == VAL_TABGROUPORDER)
        r = group.front ? EditorWindowOrder(rs, static_cast<int64_t>(reinterpret_cast<intptr_t>(group.front)), true) : -1;
      else r = MacroTabGroupTotal(rs);
      break;
    }
    default:
      return false;
  }
  return true;
}

// The run itself, the keyboard queue and the system.
bool NumericQuery::RunValue(int64_t& r) const {
  switch (t) {
    // The nonzero test keeps two empty entries from passing as a repeat.
    case VAL_REPLAY: r = rs->recentCommands[0] != 0 && rs->recentCommands[0] == rs->recentCommands[1]; break;
    case VAL_TICKCOUNT: r = GetTickCount(); break;
    case VAL_KEYPRESSED: {
      r = 0;
      if (rs->queuedKeyCount > 0) {
        r = rs->queuedKeys[0];
        // The count drops before it is used as the length: with three keys, two move down. Reading
        // this value therefore consumes the key, and a second read gives the next one or 0.
        memmove(rs->queuedKeys, rs->queuedKeys + 1, sizeof(int32_t) * (--rs->queuedKeyCount));
      }
      break;
    }
    case VAL_VERSION: r = MACRO_VERSION; break;
    case VAL_EVENT: r = rs->eventKind; break;
    case VAL_DAYOFWEEKNUM: r = rs->startTime.wDayOfWeek; break;
    case VAL_PLATFORM: r = Platform(rs); break;
    default:
      return false;
  }
  return true;
}

// The extension sub-codes with no argument (MacroExtensionCode).
bool NumericQuery::ExtensionValue(int64_t& r) const {
  switch (t) {
    case MacroExtensionCode(EXT_XPIXEL): r = v.caretScreen.x; break;
    case MacroExtensionCode(EXT_YPIXEL): r = v.caretScreen.y; break;
    case MacroExtensionCode(EXT_SPLITMODE): r = v.splitMode; break;
    case MacroExtensionCode(EXT_FORMWIDTH): r = cf ? cf->FormLine : 0; break;
    // A pane that exists but is hidden gives 0, like a missing one.
    case MacroExtensionCode(EXT_OUTLINEHANDLE): r = (v.outlinePane && IsWindowVisible(v.outlinePane)) ? static_cast<int64_t>(reinterpret_cast<intptr_t>(v.outlinePane)) : 0; break;
    case MacroExtensionCode(EXT_LINESELECTING): r = v.lineSelecting; break;
    case MacroExtensionCode(EXT_SELECTIONLOCK): r = v.selectionLocked; break;
    case MacroExtensionCode(EXT_MOUSESELECTING): r = v.mouseSelecting; break;
    case MacroExtensionCode(EXT_BOM): r = v.bomCapable ? v.bom : 0; break;
    case MacroExtensionCode(EXT_FORMLINE): r = cf ? cf->FormLine2 : 0; break;
    case MacroExtensionCode(EXT_SELOPENX): r = Display(host, v, v.selOpenRow, v.selOpenColumn); break;
    case MacroExtensionCode(EXT_SELOPENY): r = v.selOpenRow; break;
    case MacroExtensionCode(EXT_LINEUPDATED): {
      MacroRow row = {};
      r = host->row && host->row(host, v.caretRow, &row) && row.changed;
      break;
    }
    case MacroExtensionCode(EXT_MULTISELECTING): r = v.multiSelection; break;
    default:
      return false;
  }
  return true;
}

// The values of the configuration; 0 without one and for any other token.
int64_t NumericQuery::ConfigValue() const {
  if (!cf) return 0;
  const FileTypeFields* ft = &cf->more;
  int64_t r = 0;
  switch (t) {
    case VAL_TABCOUNT: r = cf->TabWidth; break;
    case VAL_WIDTH: r = cf->WrapColumn; break;
    case VAL_INDENTSTATE: r = ft->Indent; break;
    case VAL_KINSOKUSTATE: r = cf->Kinsoku; break;
    case VAL_HILIGHTSTATE: r = cf->HilightMode; break;
    case VAL_LINESPACE: r = ft->CharSpace; break;
    case VAL_LINENOSTATE: r = ft->ShowLineNo; break;
    case VAL_PAGESTATE: r = ft->ShowPageNo; break;
    case VAL_TCOLOR: r = cf->Colors[0].text; break;
    case VAL_BCOLOR: r = cf->Colors[0].back; break;
    // One stored colour serves both tokens: with UnderLine set it belongs to VAL_LCOLOR, without
    // it to VAL_CCOLOR, and the other of the two gives -1.
    case VAL_LCOLOR: r = ft->UnderLine ? static_cast<int64_t>(cf->CurLineColorEx) : -1; break;
    case VAL_CCOLOR: r = ft->UnderLine ? -1 : static_cast<int64_t>(cf->CurLineColorEx); break;
    case VAL_RCOLOR: r = cf->Colors[16].text; break;
    // A negative FontHeight loses its sign: -12 and 12 both give 12.
    case VAL_FONTSIZE: r = ft->FontHeight < 0 ? -ft->FontHeight : ft->FontHeight; break;
    case VAL_BOLDSTATE: r = ft->BoldFace; break;
    case VAL_SHOWTAB: r = ft->ShowTab; break;
    case VAL_BACKUP: r = ft->Backup; break;
    case VAL_IGNOREEOF: r = ft->IgnoreEOF; break;
    case VAL_SHOWRULER: r = ft->Ruler != 0; break;
    case VAL_TABRULER: r = ft->TabRuler; break;
    // Cast to a signed 32-bit value, so a colour with the top bit set comes out negative:
    // 0xFFFFFFFF gives -1.
    case VAL_RULERCOLOR: r = static_cast<int32_t>(cf->RulerColorEx); break;
    case VAL_RULERBACKCOLOR: r = static_cast<int32_t>(cf->RulerBackEx); break;
    case VAL_CORRECTLINENO: r = ft->CorrectLineNo; break;
    case VAL_SAVEWITHEOF: r = ft->SaveWithEOF; break;
    case VAL_CONFIGSTATE: r = cf->OptionByte != 0; break;
    case VAL_FONTCHARSET: r = ft->FontCharset; break;
    case VAL_FONTMODE: r = v.proportional; break;
    default: r = 0; break;
  }
  return r;
}

}  // namespace

// Called with *c just past the token; it is moved past the argument, if there is one. Returns 0
// with *out untouched when the argument fails, otherwise 1, even for a token no group knows.
int EvaluateNumericFunction(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned t, int64_t* out) {
  MacroHost* host = rs->host;
  bool has = false;
  int64_t arg = 0;
  MacroTempText text(rs);
  bool hasText = false;
  if (t == VAL_CODE || t == VAL_UNICODE) {
    // The token after the keyword tells whether a string was given; without one the character at
    // the caret is meant.
    if (**c == TOK_GROUP || **c == TOK_INDEX) {
      ++*c;
      if (!MacroArgString(rs, c, &text)) return 0;
      hasText = true;
    }
  } else if (t == VAL_UPDATED || t == VAL_WINDOWSTATE || t == VAL_WINDOWSTATE2 ||
             (t >= VAL_TABGROUP && t <= VAL_TABGROUPTOTAL) || t == VAL_COLORCODE || t == VAL_FOLDABLE) {
    // VAL_COLORCODE does nothing with its argument, but it has to be read here to leave the cursor
    // behind it.
    if (!MacroWindowArg(rs, c, &has, &arg)) return 0;
  }
  MacroViewState v;
  MacroHostViewState(host, &v);
  SettingsPart* sp = host->settings;
  const ConfigFields* cf = sp ? &sp->live.fields.config : nullptr;
  const NumericQuery q = {rs, host, t, v, sp, cf, has, arg, hasText ? text.c_str() : nullptr};
  int64_t r = 0;
  // ConfigValue cannot say that a token is not its own, so it must come last; once a group has
  // answered, the later ones are not asked.
  if (!q.DocumentValue(r) && !q.SelectionValue(r) && !q.WindowValue(r) && !q.RunValue(r) && !q.ExtensionValue(r))
    r = q.ConfigValue();
  *out = r;
  return 1;
}
