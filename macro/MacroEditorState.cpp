#include "macro/MacroDde.h"
#include "platform/CommandSend.h"
#include "macro/MacroEditorState.h"

#include <string.h>

#include <initializer_list>

#include <windows.h>
#include <shellapi.h>  // after windows.h, which it needs
#include <ime.h>  // WM_IME_REPORT

#include "macro/MacroErrors.h"
#include "macro/MacroGeneral.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macro/MacroWindows.h"
#include "macrocompiler/MacroCode.h"
#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"

namespace {

// The operands of one statement, read front to back whatever the statement's form: a list
// (each operand ended by 0, the list by a further 0), a sequence (operands joined by 240)
// or a single operand that may be the compiler's empty-argument token. An operand that is
// not there reads as its default.
struct Operands {
  MACRO_RUN_STATE* rs;
  const uint8_t* p;
  bool list;
  bool more;   // (single and sequence forms) an operand is still to be read

  // Of this module's statements, inputpos, enabledraw and debuginfo take one operand,
  // title a sequence, those of the compiler's bare form none; all others are lists. An
  // absent single operand is a lone end byte or the empty-argument token, consumed here.
  Operands(MACRO_RUN_STATE* r, const uint8_t* cursor) : rs(r), p(cursor + 1), list(false), more(false) {
    const unsigned op = *cursor;
    const bool single = op == OP_INPUTPOS || op == OP_ENABLEDRAW || op == OP_DEBUGINFO || op == OP_TITLE;
    if (!single) {
      list = !IsBare(op);
      return;
    }
    if (*p == TOK_END) {
      ++p;
    } else if (MacroOperandEmpty(p)) {
      p += 3;
      more = p[-1] == TOK_CONTINUE;
    } else {
      more = true;
    }
  }
  static bool IsBare(unsigned op) {
    switch (op) {
      case OP_BEEP: case OP_DISABLEDRAW: case OP_DISABLEBREAK: case OP_DISABLEINVERT: case OP_ENABLEINVERT:
      case OP_ENVCHANGED: case OP_DDETERMINATE: case OP_BEGINCLIPBOARDREAD: case OP_DISABLEERRORMSG:
      case OP_ENABLEERRORMSG: case OP_SHOWVARS: case OP_CLEARCLIPHIST_BARE: case OP_CLOSEREG: case OP_REFRESHDATETIME:
      case OP_GREP_COMMAND: case OP_REFCOPY2: case OP_ENDSEL: case OP_CLEARUPDATED: case OP_CLEARALLMARK:
      case OP_ESCAPEINSELECT: case OP_ENABLEBREAK: case OP_REFRESHOUTLINE:
        return true;
      default:
        return false;
    }
  }
  bool Has() const { return list ? *p != 0 : more; }
  // 0 after a failed evaluation (reported).
  bool Number(int64_t* out, int64_t fallback) {
    if (!Has()) {
      *out = fallback;
      return true;
    }
    return MacroOperandNumber(rs, &p, out, list ? nullptr : &more) != 0;
  }
  bool Text(MacroTempText* out) {
    if (!Has()) return out->Copy("") != 0;
    return MacroOperandString(rs, &p, out, list ? nullptr : &more) != 0;
  }
  // A value of either kind: *isText tells which.
  bool Any(MacroTempText* text, int64_t* number, bool* isText) {
    *isText = false;
    *number = 0;
    if (!Has()) return true;
    if (!EvaluateExpression(rs, &p)) return false;
    if (!list) more = p[-1] == TOK_CONTINUE;
    *isText = (rs->kinds[0] & MACRO_KIND_STRING) && !(rs->kinds[0] & MACRO_KIND_NUMBER);
    if (*isText) return text->Copy(ReadLevelString(rs, 0)) != 0;
    *number = ReadLevelNumber(rs, 0);
    return true;
  }
  // Past whatever the statement did not use.
  const uint8_t* End() {
    if (list) return SkipRestOfList(rs, p);
    while (more) {
      p = SkipExpression(rs, p);
      more = p[-1] == TOK_CONTINUE;
    }
    return p;
  }
};

int32_t* Result(MACRO_RUN_STATE* rs) { return rs->host->result; }

// A command the statement sends to its window, as the window's own menus send it; null
// when the user's answer in a dialog of the command asked to end the macro.
const uint8_t* SendCommand(MACRO_RUN_STATE* rs, unsigned command, const uint8_t* next) {
  MacroHostSendCommand(rs->host, command);
  return *Result(rs) == -3 ? nullptr : next;
}

// The marker operand of the colour-marker statements: the number 13 (findmarker) or a
// marker's name; any other number names none.
bool MarkerOperand(Operands& o, MacroActionArgs* a, MacroTempText* name) {
  int64_t n;
  bool isText;
  if (!o.Any(name, &n, &isText)) return false;
  a->s[0] = isText ? name->c_str() : nullptr;
  a->n[6] = !isText && n == 13 ? 13 : 0;
  return true;
}

// The fold mask of the folding statements: the window's own when the number is 0.
int64_t FoldMask(MACRO_RUN_STATE* rs, int64_t options) {
  if (options == 0) {
    MacroViewState v;
    MacroHostViewState(rs->host, &v);
    return v.foldOptions;
  }
  uint32_t x = static_cast<uint32_t>(options);
  uint32_t mask = 3 - (x & 3);
  for (int bit = 2; bit <= 7; ++bit)
    if (!(x & (1u << bit))) mask |= 1u << bit;
  return mask;
}

const uint8_t* StaticVariable(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroTempText name(rs), value(rs);
  int64_t global = 0;
  if (!o.Text(&name) || !o.Text(&value) || !o.Number(&global, 0)) return nullptr;
  *Result(rs) = 0;
  HistoryRef list = MacroStaticList(rs, (global & 1) != 0);
  if (!list.area) return o.End();
  WCHAR wide[1040];
  int units = ToWideText(rs, wide, 1040, name.c_str(), nullptr);
  const char* v = value.c_str();
  if (!*v) {
    if (!units) {
      HistoryClear(list, 0);
      return o.End();
    }
    int index = -1;
    if (HistoryFind(list, reinterpret_cast<uint16_t*>(wide), &index)) {
      HistoryRemoveAt(list, index);
      *Result(rs) = 1;
    }
    return o.End();
  }
  if (!units) return o.End();
  const size_t valueBytes = strlen(v) + 1;
  const uint32_t total = 2u * units + static_cast<uint32_t>(valueBytes) + 8;
  if (total + 8 > list.capacity) return o.End();
  uint8_t record[4096 + 16];
  memset(record, 0, sizeof record);
  HistoryMakeStringRecord(record, reinterpret_cast<uint16_t*>(wide), units, 0);
  memcpy(record + 6 + 2 * units + 2, v, valueBytes);
  record[0] = static_cast<uint8_t>(total);
  record[1] = static_cast<uint8_t>(total >> 8);
  // The same name is replaced, whatever the case it was written in.
  int index = -1;
  if (HistoryFind(list, reinterpret_cast<uint16_t*>(wide), &index)) HistoryRemoveAt(list, index);
  *Result(rs) = HistoryInsert(list, record, 1, 0, 0, 0) ? 1 : 0;
  return o.End();
}

const uint8_t* DeleteFileStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroTempText name(rs);
  int64_t recycle = 0;
  if (!o.Text(&name) || !o.Number(&recycle, 0)) return nullptr;
  *Result(rs) = 0;
  if (!(recycle & 1)) {
    *Result(rs) = DeleteFileA(name.c_str()) ? 1 : 0;
    return o.End();
  }
  WCHAR wide[MAX_PATH], full[MAX_PATH + 2];
  ToWideText(rs, wide, MAX_PATH, name.c_str(), nullptr);
  memset(full, 0, sizeof full);
  if (!GetFullPathNameW(wide, MAX_PATH, full, nullptr)) return o.End();
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = full;   // the zeroed buffer ends the list with a double zero
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
  *Result(rs) = SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted ? 1 : 0;
  return o.End();
}

// Pairs of hex digits; any other character counts as 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

const uint8_t* WriteRegBinary(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (EditModeGuard(rs)) return nullptr;
  MacroTempText name(rs), hex(rs);
  int64_t offset = 0, keep = 0;
  if (!o.Text(&name) || !o.Text(&hex) || !o.Number(&offset, 0) || !o.Number(&keep, 0)) return nullptr;
  *Result(rs) = 0;
  rs->effects[5] = 1;
  HKEY key = MacroOpenRegistryKey();
  if (!key || offset < 0 || offset > 0x100000) return o.End();
  const size_t digits = strlen(hex.c_str());
  DWORD current = 0, type = 0;
  const bool known = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &current) == ERROR_SUCCESS;
  DWORD size = static_cast<DWORD>(offset + digits / 2);
  if (known && keep && current > size) size = current;
  auto* data = reinterpret_cast<uint8_t*>(MacroTempAlloc(rs, size + 1));
  if (!data) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  memset(data, 0, size + 1);
  if (known) {
    DWORD have = size;
    RegQueryValueExA(key, name.c_str(), nullptr, nullptr, data, &have);
  }
  const char* h = hex.c_str();
  for (size_t i = 0; i + 1 < digits + 1 && i / 2 + offset < size; i += 2)
    data[offset + i / 2] = static_cast<uint8_t>(HexDigit(h[i]) << 4 | HexDigit(h[i + 1]));
  *Result(rs) = RegSetValueExA(key, name.c_str(), 0, REG_BINARY, data, size) == ERROR_SUCCESS ? 1 : 0;
  MacroTempFree(rs, reinterpret_cast<char*>(data));
  return o.End();
}

const uint8_t* TitleStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroTempText text(rs);
  int64_t n, place;
  bool isText;
  if (!o.Any(&text, &n, &isText) || !o.Number(&place, 0)) return nullptr;
  const uint8_t* next = o.End();
  if (place < 0 || place > 3) return next;
  MacroActionArgs a = {};
  a.n[0] = place;
  if (isText) {
    char cut[260];
    lstrcpynA(cut, text.c_str(), sizeof cut);
    a.n[1] = 0;
    a.s[0] = cut;
    MacroHostAction(rs->host, MACRO_ACT_TITLE, &a);
    rs->titleChanged = 1;
    return next;
  }
  if (n > 0) {
    ResetMacroTitles(rs, 1);
    return next;
  }
  a.n[1] = n == 0 ? 1 : 2;
  MacroHostAction(rs->host, MACRO_ACT_TITLE, &a);
  return next;
}

const uint8_t* SetEncoding(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (EditModeGuard(rs)) return nullptr;
  int64_t kind, mode, bom;
  if (!o.Number(&kind, 0) || !o.Number(&mode, 0) || !o.Number(&bom, 0)) return nullptr;
  const uint8_t* next = o.End();
  const unsigned k = static_cast<unsigned>(kind) & FF_ENCODING_MASK;
  auto reload = [&](unsigned command) { MacroHostAction1(rs->host, MACRO_ACT_RELOAD_ENCODING, command, mode); };
  if (k == FF_BINARY) reload(CMD_BINARY_MODE);
  else if (k < FF_BINARY) reload(CMD_RELOAD_AUTO + k);
  switch (static_cast<unsigned>(kind) & (FF_LF | FF_CR)) {
    case FF_LF: reload(CMD_RETURN_LF); break;
    case FF_CR: reload(CMD_RETURN_CR); break;
    case FF_LF | FF_CR: reload(CMD_RETURN_CRLF); break;
  }
  if (bom == 1 || bom == 2) {
    MacroViewState v;
    MacroHostViewState(rs->host, &v);
    if ((v.bom != 0) != (bom == 1)) reload(CMD_BOM);
  }
  return next;
}

// The key-assignment file of the window's keys, written from the program folder (or the
// settings folder); the file's CUA byte is the negation of the window's not-CUA byte.
bool SaveKeyAssignment(MACRO_RUN_STATE* rs, const char* name, bool withMacros, bool inSettingFolder) {
  MacroHost* host = rs->host;
  if (!host->writeKeyFile) return false;
  char kept[MAX_PATH], folder[1040];
  GetCurrentDirectoryA(sizeof kept, kept);
  if (inSettingFolder) SettingFolderPath(rs, folder, true);
  else lstrcpynA(folder, host->programFolder, sizeof folder);
  SetCurrentDirectoryA(folder);
  const uint8_t cua = host->notCua && *host->notCua ? 0 : 1;
  const int done = host->writeKeyFile(host, name, withMacros, cua);
  SetCurrentDirectoryA(kept);
  return done != 0;
}

constexpr WCHAR kRunStateProp[] = L"TarnwickMacroRunState";

// While inputpos waits: Enter (2 with Ctrl), Escape and a double click end the wait with
// their answer, typed characters only beep, closing is refused; the caret moves as usual.
LRESULT CALLBACK PositionInputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* rs = static_cast<MACRO_RUN_STATE*>(GetPropW(window, kRunStateProp));
  auto end = [&](int32_t answer) {
    if (rs) *rs->host->result = answer;
    MSG drop;
    while (PeekMessageW(&drop, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    PostQuitMessage(0);
    return 0;
  };
  switch (message) {
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_IME_REPORT:  // the old input method report, never passed on
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) return end(GetKeyState(VK_CONTROL) < 0 ? 2 : 1);
      if (wParam == VK_ESCAPE) return end(0);
      break;
    case WM_LBUTTONDBLCLK:
      return end(1);
    case WM_CHAR:
      if (wParam >= 0x20) {
        MessageBeep(MB_OK);
        return 0;
      }
      if (wParam == '\r' || wParam == 0x1B) return 0;
      break;
  }
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, MACRO_PREVPROC_PROP));
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

const uint8_t* InputPosition(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  MacroTempText prompt(rs);
  if (!o.Text(&prompt)) return nullptr;
  const uint8_t* next = o.End();
  WCHAR title[1040];
  ToWideText(rs, title, 1040, prompt.c_str(), nullptr);
  SetWindowTextW(MacroHostOuter(host), title);
  HWND target = MacroHostTextWindow(host) ? MacroHostTextWindow(host) : MacroHostFrame(host);
  rs->waitingForInput = 1;
  const UINT closeBefore = GreyCloseItem(rs, 1);
  const uint8_t running = *host->macroRunning;
  *host->macroRunning = 0;
  *host->result = 0;
  SetPropW(target, kRunStateProp, rs);
  const LONG_PTR kept = SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PositionInputProc));
  SetPropW(target, MACRO_PREVPROC_PROP, reinterpret_cast<HANDLE>(kept));
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (host->dispatchMessage) {
      host->dispatchMessage(host, &m);
    } else {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  SetWindowLongPtrW(target, GWLP_WNDPROC, kept);
  RemovePropW(target, MACRO_PREVPROC_PROP);
  RemovePropW(target, kRunStateProp);
  *host->macroRunning = running;
  if (closeBefore != static_cast<UINT>(-1) && !(closeBefore & MF_GRAYED)) GreyCloseItem(rs, 0);
  rs->waitingForInput = 0;
  ResetMacroTitles(rs, 0);
  return next;
}

// --- one routine per statement; op is the opcode for routines that serve several -------

const uint8_t* Beep(MACRO_RUN_STATE*, unsigned, Operands& o) {
  MessageBeep(MB_OK);
  return o.End();
}

const uint8_t* DdeTerminate(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (rs->dde) DdeClientDisconnect(rs->dde);
  return o.End();
}

const uint8_t* DisableDraw(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (!rs->drawingDisabled) MacroHostAction(rs->host, MACRO_ACT_SAVE_VIEW);
  rs->drawingDisabled = 1;
  return o.End();
}

const uint8_t* EnableDraw(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  const bool given = o.Has();
  if (!o.Number(&n, 0)) return nullptr;
  if (n < 0) n = 0;
  rs->drawingDisabled = 0;
  MacroHostAction1(rs->host, MACRO_ACT_RESTORE_VIEW, given ? n : 0x80000000LL);
  return o.End();
}

// disablebreak, enablebreak
const uint8_t* BreakSwitch(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  rs->breakDisabled = op == OP_DISABLEBREAK;
  GreyCloseItem(rs, op == OP_DISABLEBREAK);
  return o.End();
}

// disableinvert, enableinvert
const uint8_t* InvertSwitch(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroHostAction(rs->host, op == OP_DISABLEINVERT ? MACRO_ACT_INVERT_OFF : MACRO_ACT_INVERT_ON);
  return o.End();
}

const uint8_t* EnvChanged(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  // Only "SelectFound" written into the environment key: the light path.
  const uint8_t* e = rs->effects;
  MacroHostAction1(rs->host, MACRO_ACT_ENV_CHANGED, e[2] && e[4] && !e[3] && !e[5] ? 1 : 0);
  return o.End();
}

const uint8_t* BeginClipboardRead(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  rs->clipboardLine = 0;
  return o.End();
}

// disableerrormsg, enableerrormsg
const uint8_t* ErrorMessageSwitch(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  *rs->host->errorsOff = op == OP_DISABLEERRORMSG;
  return o.End();
}

const uint8_t* DebugInfo(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroTempText text(rs);
  int64_t n;
  bool isText;
  if (!o.Any(&text, &n, &isText)) return nullptr;
  if (!isText) rs->debugOutput = n != 0;
  else if (rs->debugOutput) OutputDebugStringA(text.c_str());
  return o.End();
}

const uint8_t* ShowVars(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (rs->debugOutput && rs->engine->module)
    if (auto show = reinterpret_cast<void (WINAPI*)()>(GetProcAddress(rs->engine->module, "ShowVars"))) show();
  return o.End();
}

// clearcliphist with its operand, and the bare form
const uint8_t* ClearClipHistory(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n = 0;
  if (op == OP_CLEARCLIPHIST && !o.Number(&n, -1)) return nullptr;
  *host->result = 0;
  TarnwickSharedMem* helper = MacroHostHelper(host);
  HWND resident = helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow)) : nullptr;
  if (resident && IsWindow(resident) && host->clipboardHistoryOn && host->clipboardHistoryOn(host)) {
    *host->result = 1;
    const WPARAM which = op == OP_CLEARCLIPHIST_BARE ? 0 : static_cast<WPARAM>(n + 1);
    DWORD_PTR answer = 0;
    if (host->sendToResident) host->sendToResident(host, resident, WMX_CLIPHIST_CLEAR, which, &answer);
    else SendMessageW(resident, WMX_CLIPHIST_CLEAR, which, 0);
  }
  return o.End();
}

const uint8_t* CloseReg(MACRO_RUN_STATE*, unsigned, Operands& o) {
  MacroCloseRegistryKey();
  return o.End();
}

const uint8_t* RefreshDateTime(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  GetLocalTime(&rs->startTime);
  return o.End();
}

// "GREP": the grep dialog, posted, and the macro ends.
const uint8_t* GrepCommand(MACRO_RUN_STATE* rs, unsigned, Operands&) {
  if (EditModeGuard(rs)) return nullptr;
  RunCommandIn(MacroHostFrame(rs->host), CMD_GREP, COMMAND_QUEUED);
  return nullptr;
}

const uint8_t* RefCopy2(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  *rs->host->result = 1;
  MacroHostAction1(rs->host, MACRO_ACT_COPY, 2);
  return o.End();
}

// The bare statements that are one window action each.
const uint8_t* PlainAction(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  int action = op == OP_ENDSEL          ? MACRO_ACT_END_KEY_SELECTION
               : op == OP_CLEARUPDATED  ? MACRO_ACT_CLEAR_MODIFIED
               : op == OP_CLEARALLMARK  ? MACRO_ACT_CLEAR_MARKS
               : op == OP_SAVECONFIG    ? MACRO_ACT_SAVE_CONFIG
                                        : MACRO_ACT_ESCAPE_INSELECT;
  MacroHostAction(rs->host, action);
  return o.End();
}

const uint8_t* SaveKeyAssign(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (!o.Has()) return o.End();
  MacroTempText name(rs);
  int64_t withMacros, settingsFolder;
  if (!o.Text(&name) || !o.Number(&withMacros, 0) || !o.Number(&settingsFolder, 0)) return nullptr;
  if (!SaveKeyAssignment(rs, name.c_str(), withMacros != 0, settingsFolder == 1)) {
    ReportMacroErrorText(rs, "Key-assign file saving failed.");
    return nullptr;
  }
  return o.End();
}

const uint8_t* FilterStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (EditModeGuard(rs)) return nullptr;
  MacroActionArgs a = {};
  MacroTempText parts[3] = {MacroTempText(rs), MacroTempText(rs), MacroTempText(rs)};
  for (int i = 0; i < 3; ++i) {
    if (!o.Text(&parts[i])) return nullptr;
    a.s[i] = strlen(parts[i].c_str()) <= 260 ? parts[i].c_str() : "";
  }
  *rs->host->result = 1;
  MacroHostAction(rs->host, MACRO_ACT_FILTER, &a);
  return o.End();
}

const uint8_t* AutoComplete(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  MacroActionArgs a = {};
  int64_t mode, options, flags;
  MacroTempText word(rs);
  const bool given = o.Has();
  if (!o.Number(&mode, -1) || !o.Number(&options, 0) || !o.Number(&flags, -1)) return nullptr;
  const bool hasWord = o.Has();
  if (!o.Text(&word)) return nullptr;
  const uint8_t* next = o.End();
  *host->result = 0;
  if (!given || mode <= 0) a.n[0] = CMD_COMPLETE;
  else if (mode <= 9) a.n[0] = CMD_COMPLETE + mode;
  else a.n[0] = CMD_COMPLETE_1, a.n[1] = mode;
  a.n[2] = options, a.n[3] = flags, a.n[4] = given && mode < 0;
  char cut[521];
  lstrcpynA(cut, word.c_str(), sizeof cut);
  a.s[0] = hasWord ? cut : nullptr;
  *host->result = static_cast<int32_t>(MacroHostAction(host, MACRO_ACT_COMPLETE, &a));
  // A negative mode has waited in the window while the user worked the list.
  // Mode 0 leaves the completion list open for the user: the macro ends here.
  return given && mode == 0 ? nullptr : next;
}

// nexttab, prevtab
const uint8_t* NextTab(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  AnnounceWindowChange(rs);
  const uint8_t* next = o.End();
  const unsigned command = op == OP_NEXTTAB ? CMD_NEXT_EDITOR : CMD_PREVIOUS_EDITOR;
  MacroHostSendCommand(rs->host, command);
  return SwitchMacroWindow(rs, next, command);
}

const uint8_t* HilightFound(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 2)) return nullptr;
  MacroHostAction1(rs->host, MACRO_ACT_FOUND_HIGHLIGHT, n);
  return o.End();
}

const uint8_t* SetTabMode(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n;
  if (!o.Number(&n, 2)) return nullptr;
  *host->result = 1;
  const bool on = MacroHostTabMode(host) != 0;
  if ((on && n == 0) || (!on && n == 1) || n == 2)
    if (!MacroHostAction(host, MACRO_ACT_TOGGLE_TAB_MODE)) return nullptr;
  return o.End();
}

// settabgroup, settaborder
const uint8_t* SetTabPlace(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroHost* host = rs->host;
  int64_t window = 0, value = 0;
  if (!o.Number(&window, 0)) return nullptr;
  const bool both = o.Has();
  if (!o.Number(&value, 0)) return nullptr;
  const uint8_t* next = o.End();
  if (!MacroHostTabMode(host)) {
    *host->result = 0;
    return next;
  }
  *host->result = 1;
  HWND target = MacroHostFrame(host);
  if (op == OP_SETTABGROUP && !both) value = -3;
  else target = ResolveEditorWindow(rs, window, false);
  if (op == OP_SETTABGROUP && both && (value >= 64 || value < 0)) value = -1;
  if (target)
    SendMessageW(target, WMX_TABS_UPDATE, op == OP_SETTABGROUP ? TABSUPD_MOVETO : TABSUPD_REORDER, static_cast<LPARAM>(value));
  return next;
}

const uint8_t* ConfigSet(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroActionArgs a = {};
  MacroTempText name(rs);
  int64_t n;
  if (!o.Text(&name) || !o.Number(&n, 0)) return nullptr;
  *rs->host->result = 1;
  if (strlen(name.c_str()) > 8190) {
    ReportMacroError(rs, MACRO_STR_TOO_LONG);
    return nullptr;
  }
  a.s[0] = name.c_str();
  a.n[0] = n == 1;
  MacroHostAction(rs->host, MACRO_ACT_LOAD_CONFIG, &a);
  return o.End();
}

// fold, nextfoldable, prevfoldable, selectfoldable, foldall: the host tells them apart by
// the opcode.
const uint8_t* FoldStatement(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroHost* host = rs->host;
  MacroActionArgs a = {};
  int64_t options, m = 0;
  if (!o.Number(&options, 0)) return nullptr;
  if (op == OP_FOLDALL && !o.Number(&m, 0)) return nullptr;
  *host->result = 1;
  a.n[0] = op;
  a.n[1] = FoldMask(rs, options);
  a.n[2] = m == 0 ? 2 : m == 1 ? 1 : 0;
  const int64_t moved = MacroHostAction(host, MACRO_ACT_FOLD, &a);
  if ((op == OP_NEXTFOLDABLE || op == OP_PREVFOLDABLE) && !moved) *host->result = 0;
  return o.End();
}

const uint8_t* SetCompatibleMode(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  *rs->host->result = 1;
  rs->runFlags = static_cast<uint32_t>(n) | (rs->runFlags & MACRO_RUNFLAG_SEARCH_PER_MACRO);
  SyncAfterStatement(rs);
  ApplyCompatibilityCleanup(rs);
  if (n & MACRO_RUNFLAG_SEARCH_PER_MACRO) SaveSearchStateToVariables(rs);
  return o.End();
}

constexpr DWORD kFocusLandMs = 1000;   // how long a pane's window may take to take the keys

const uint8_t* SetFocusStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  *host->result = 0;
  HWND target = nullptr;
  const bool pane = n >= 2 && n <= 5;
  if (n == 1) target = MacroHostTextWindow(host);
  else if (pane)
    target = reinterpret_cast<HWND>(static_cast<intptr_t>(MacroHostAction1(host, MACRO_ACT_FOCUS_CHILD, n)));
  else target = reinterpret_cast<HWND>(static_cast<intptr_t>(n));
  if (target && IsWindow(target) && IsWindowVisible(target)) {
    SetFocus(target);
    // A pane host hands the keys on to its pane's window, which runs a thread of its own:
    // they land a moment later, and a getfocus after the statement is to find them there.
    for (const DWORD start = GetTickCount(); pane && GetTickCount() - start < kFocusLandMs;) {
      const HWND focus = GetFocus();
      if (focus && (focus == target || IsChild(target, focus))) break;
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      Sleep(5);
    }
    *host->result = 1;
  }
  return o.End();
}

// nextpage, prevpage
const uint8_t* PageStatement(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n;
  if (!o.Number(&n, -1)) return nullptr;
  MacroViewState v;
  MacroHostViewState(host, &v);
  *host->result = MacroHostAction1(host, MACRO_ACT_PAGE, n + v.visibleRows, op == OP_NEXTPAGE) ? 1 : 0;
  return o.End();
}

const uint8_t* SetEventNotify(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  rs->eventNotify = static_cast<int32_t>(n);
  return o.End();
}

// gowordtop2, gowordend2, wordleft2: the host tells them apart by the opcode.
const uint8_t* WordMove(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  *rs->host->result = MacroHostAction1(rs->host, MACRO_ACT_WORD_MOVE, op) ? 1 : 0;
  return o.End();
}

const uint8_t* OpenByShell(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  if (EditModeGuard(rs)) return nullptr;
  const bool given = o.Has();
  MacroTempText name(rs);
  if (!o.Text(&name)) return nullptr;
  *host->result = 0;
  const uint8_t* next = o.End();
  if (!given || !*name.c_str()) return SendCommand(rs, CMD_OPEN_IT, next);
  WCHAR wide[1040];
  ToWideText(rs, wide, 1040, name.c_str(), nullptr);
  const INT_PTR shell =
      reinterpret_cast<INT_PTR>(ShellExecuteW(MacroHostFrame(host), nullptr, wide, nullptr, nullptr, SW_SHOWNORMAL));
  *host->result = shell > 32 ? 1 : 0;
  return next;
}

// setfloatmode: the operand is read and the statement does nothing else.
const uint8_t* SetFloatMode(MACRO_RUN_STATE*, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  return o.End();
}

const uint8_t* BeginGroupUndo(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  *rs->host->result = 1;
  ++rs->groupUndoDepth;
  MacroHostAction1(rs->host, MACRO_ACT_UNDO_GROUP, 1);
  return o.End();
}

const uint8_t* EndGroupUndo(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  *host->result = 1;
  if (rs->groupUndoDepth <= 0) {
    *host->result = 0;
    return o.End();
  }
  --rs->groupUndoDepth;
  MacroHostAction1(host, MACRO_ACT_UNDO_GROUP, 0, n == 1);
  return o.End();
}

// colormarker, colormarkerallfound: the host tells them apart by the opcode.
const uint8_t* ColorMarker(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroActionArgs a = {};
  int64_t text, back, kind, layer, flags;
  MacroTempText name(rs);
  if (!o.Number(&text, 0) || !o.Number(&back, -1) || !o.Number(&kind, 11) || !o.Number(&layer, 0) ||
      !o.Number(&flags, 0) || !MarkerOperand(o, &a, &name))
    return nullptr;
  for (int i = 7; i <= 10; ++i) a.n[i] = -1;
  if (op == OP_COLORMARKER)
    for (int i = 7; i <= 10; ++i)
      if (!o.Number(&a.n[i], -1)) return nullptr;
  *rs->host->result = 1;
  a.n[0] = op;
  a.n[1] = text, a.n[2] = back, a.n[3] = kind < 0 ? 11 : kind, a.n[4] = layer, a.n[5] = flags;
  MacroHostAction(rs->host, MACRO_ACT_COLOR_MARKER, &a);
  return o.End();
}

const uint8_t* UndoStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 1)) return nullptr;
  MacroHostAction1(rs->host, MACRO_ACT_UNDO, n == 1 || n == 2 ? n : n == 3 ? -1 : 0);
  return o.End();
}

// nextcolormarker, prevcolormarker
const uint8_t* GoColorMarker(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroActionArgs a = {};
  int64_t flags, kind;
  MacroTempText name(rs);
  if (!o.Number(&flags, 1) || !o.Number(&kind, 0) || !MarkerOperand(o, &a, &name)) return nullptr;
  *rs->host->result = 1;
  a.n[0] = op == OP_NEXTCOLORMARKER, a.n[1] = flags, a.n[2] = kind;
  MacroHostAction(rs->host, MACRO_ACT_GO_COLOR_MARKER, &a);
  return o.End();
}

const uint8_t* SetErrorModeStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n, m;
  if (!o.Number(&n, 0) || !o.Number(&m, 0)) return nullptr;
  SetMacroErrorMode(rs, static_cast<int>(n), m);
  return o.End();
}

const uint8_t* SplitStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  MacroHostAction1(rs->host, MACRO_ACT_SPLIT, n);
  return o.End();
}

// savedesktop, restoredesktop
const uint8_t* DesktopStatement(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroActionArgs a = {};
  const bool given = o.Has();
  MacroTempText name(rs);
  if (!o.Text(&name)) return nullptr;
  const uint8_t* next = o.End();
  if (op == OP_RESTOREDESKTOP) AnnounceWindowChange(rs);
  a.n[0] = op == OP_SAVEDESKTOP;
  a.s[0] = given ? name.c_str() : nullptr;
  const int64_t done = MacroHostAction(rs->host, MACRO_ACT_DESKTOP, &a);
  if (op == OP_RESTOREDESKTOP) return done ? SwitchMacroWindow(rs, next, CMD_RESTORE_DESKTOP) : nullptr;
  return next;
}

const uint8_t* DisableHistory(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  if (n & 0x100) MacroHostAction(host, MACRO_ACT_SET_READ_ONLY);
  if (MacroHostShared(host)) MacroHostShared(host)->historySwitches = static_cast<int32_t>(n);
  *host->result = 1;
  return o.End();
}

const uint8_t* FindSpecial(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroActionArgs a = {};
  int64_t kind, x, y;
  if (!o.Number(&kind, 0) || !o.Number(&x, 0) || !o.Number(&y, 0)) return nullptr;
  a.n[0] = kind & 15, a.n[1] = x, a.n[2] = y;
  *rs->host->result = MacroHostAction(rs->host, MACRO_ACT_FIND_SPECIAL, &a) ? 1 : 0;
  return o.End();
}

const uint8_t* SetStaticVariable(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  if (EditModeGuard(rs)) return nullptr;
  return StaticVariable(rs, op, o);
}

// deleteline2, deleteline, selectline, copyline, cutline, beginlinesel, dupline: the host
// tells them apart by the opcode.
const uint8_t* LineCommand(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroActionArgs a = {};
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  a.n[0] = op, a.n[1] = n;
  const int64_t done = MacroHostAction(rs->host, MACRO_ACT_LINE_COMMAND, &a);
  *rs->host->result = op == OP_DELETELINE2 || op == OP_DELETELINE || op == OP_SELECTLINE ? (done ? 1 : 0) : 0;
  return o.End();
}

const uint8_t* SleepStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  Sleep(n > 0 ? static_cast<DWORD>(n) : 0);
  *rs->host->result = 1;
  return o.End();
}

const uint8_t* PrintStatement(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  if (EditModeGuard(rs)) return nullptr;
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  *rs->host->result = 1;
  rs->printAutoConfirm = n == 0;
  const uint8_t* next = SendCommand(rs, CMD_PRINT, o.End());
  rs->printAutoConfirm = 0;
  return next;
}

// nextcompfile, prevcompfile
const uint8_t* CompareStep(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroHost* host = rs->host;
  int64_t n;
  if (!o.Number(&n, 1)) return nullptr;
  *host->result = 1;
  MacroHostAction1(host, MACRO_ACT_COMPARE_STEP, op == OP_NEXTCOMPFILE, n);
  return *host->result == -3 ? nullptr : o.End();
}

const uint8_t* ScrollLink(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroActionArgs a = {};
  int64_t n;
  const bool given = o.Has();
  if (!o.Number(&n, -2)) return nullptr;
  if (!given || n == -2) a.n[0] = -2;
  else if (n == -1) a.n[0] = -1;
  else a.n[0] = ResolveEditorWindowOr(rs, n);
  // The window links (or unlinks) and refreshes the toolbar button of command 165
  // itself: the command would link or unlink once more.
  MacroHostAction(rs->host, MACRO_ACT_SCROLL_LINK, &a);
  return o.End();
}

// endmacro with its text: kept for the run loop, which ends this level.
const uint8_t* EndMacroText(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroTempText text(rs);
  if (!o.Text(&text)) return nullptr;
  const size_t length = strlen(text.c_str());
  char* kept = static_cast<char*>(TW_ALLOC(LMEM_FIXED, length + 1));
  if (!kept) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  memcpy(kept, text.c_str(), length + 1);
  TW_FREE(rs->endText);
  rs->endText = kept;
  return o.End();
}

// loadbookmark, savebookmark
const uint8_t* BookmarkStatement(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroActionArgs a = {};
  MacroTempText name(rs);
  if (!o.Text(&name)) return nullptr;
  a.n[0] = op == OP_SAVEBOOKMARK;
  a.s[0] = name.c_str();
  *rs->host->result = MacroHostAction(rs->host, MACRO_ACT_BOOKMARKS, &a) ? 1 : 0;
  return o.End();
}

const uint8_t* RefreshOutline(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  *rs->host->result = 1;
  MacroHostAction(rs->host, MACRO_ACT_REFRESH_OUTLINE);
  return o.End();
}

// nextoutlineitem, prevoutlineitem
const uint8_t* OutlineItem(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  *rs->host->result = MacroHostAction1(rs->host, MACRO_ACT_OUTLINE_ITEM, op == OP_NEXTOUTLINEITEM, n) ? 1 : 0;
  return o.End();
}

const uint8_t* CopyWord(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  int64_t n;
  if (!o.Number(&n, 0)) return nullptr;
  *rs->host->result = 1;
  MacroHostAction1(rs->host, MACRO_ACT_COPY, 3, n);
  return o.End();
}

// deletecolormarker, deletecolormarkerall, selectcolormarker: the marker commands.
const uint8_t* ColorMarkerCommand(MACRO_RUN_STATE* rs, unsigned op, Operands& o) {
  MacroActionArgs a = {};
  MacroTempText name(rs);
  if (!MarkerOperand(o, &a, &name)) return nullptr;
  *rs->host->result = 1;
  a.n[0] = op == OP_DELETECOLORMARKER      ? CMD_DELETE_COLOR_MARKER
           : op == OP_DELETECOLORMARKERALL ? CMD_DELETE_ALL_COLOR_MARKERS
                                           : CMD_SELECT_COLOR_MARKER;
  MacroHostAction(rs->host, MACRO_ACT_COLOR_MARKER_COMMAND, &a);
  return o.End();
}

const uint8_t* SelectColumn(MACRO_RUN_STATE* rs, unsigned, Operands& o) {
  MacroHost* host = rs->host;
  int64_t from, to;
  if (!o.Number(&from, -1)) return nullptr;
  const bool hasTo = o.Has();
  if (!o.Number(&to, from)) return nullptr;
  *host->result = 1;
  if (from < 0) {
    MacroViewState v;
    MacroHostViewState(host, &v);
    from = v.caretX;
    if (!hasTo) to = from;
  }
  if (from < 0) {
    *host->result = 0;
    return o.End();
  }
  MacroHostAction1(host, MACRO_ACT_SELECT_COLUMNS, from, to);
  return o.End();
}

using EditorStateFn = const uint8_t* (*)(MACRO_RUN_STATE* rs, unsigned op, Operands& o);

// The statements of this group, by opcode (MacroStatements.cpp sends these opcodes here).
struct EditorStateTable {
  EditorStateFn fn[256];
  constexpr EditorStateTable() : fn() {
    fn[OP_INPUTPOS] = InputPosition;
    fn[OP_BEEP] = Beep;
    fn[OP_DDETERMINATE] = DdeTerminate;
    fn[OP_DISABLEDRAW] = DisableDraw;
    fn[OP_ENABLEDRAW] = EnableDraw;
    fn[OP_DISABLEBREAK] = fn[OP_ENABLEBREAK] = BreakSwitch;
    fn[OP_DISABLEINVERT] = fn[OP_ENABLEINVERT] = InvertSwitch;
    fn[OP_ENVCHANGED] = EnvChanged;
    fn[OP_BEGINCLIPBOARDREAD] = BeginClipboardRead;
    fn[OP_DISABLEERRORMSG] = fn[OP_ENABLEERRORMSG] = ErrorMessageSwitch;
    fn[OP_DEBUGINFO] = DebugInfo;
    fn[OP_SHOWVARS] = ShowVars;
    fn[OP_TITLE] = TitleStatement;
    fn[OP_CLEARCLIPHIST_BARE] = fn[OP_CLEARCLIPHIST] = ClearClipHistory;
    fn[OP_CLOSEREG] = CloseReg;
    fn[OP_REFRESHDATETIME] = RefreshDateTime;
    fn[OP_GREP_COMMAND] = GrepCommand;
    fn[OP_REFCOPY2] = RefCopy2;
    for (int op : {OP_ENDSEL, OP_CLEARUPDATED, OP_CLEARALLMARK, OP_SAVECONFIG, OP_ESCAPEINSELECT}) fn[op] = PlainAction;
    fn[OP_SETENCODE] = SetEncoding;
    fn[OP_SAVEKEYASSIGN] = SaveKeyAssign;
    fn[OP_FILTER] = FilterStatement;
    fn[OP_AUTOCOMPLETE] = AutoComplete;
    fn[OP_NEXTTAB] = fn[OP_PREVTAB] = NextTab;
    fn[OP_HILIGHTFOUND] = HilightFound;
    fn[OP_SETTABMODE] = SetTabMode;
    fn[OP_SETTABGROUP] = fn[OP_SETTABORDER] = SetTabPlace;
    fn[OP_CONFIGSET] = ConfigSet;
    for (int op : {OP_FOLD, OP_NEXTFOLDABLE, OP_PREVFOLDABLE, OP_SELECTFOLDABLE, OP_FOLDALL}) fn[op] = FoldStatement;
    fn[OP_SETCOMPATIBLEMODE] = SetCompatibleMode;
    fn[OP_SETFOCUS] = SetFocusStatement;
    fn[OP_NEXTPAGE] = fn[OP_PREVPAGE] = PageStatement;
    fn[OP_SETEVENTNOTIFY] = SetEventNotify;
    fn[OP_GOWORDTOP2] = fn[OP_GOWORDEND2] = fn[OP_WORDLEFT2] = WordMove;
    fn[OP_OPENBYSHELL] = OpenByShell;
    fn[OP_SETFLOATMODE] = SetFloatMode;
    fn[OP_BEGINGROUPUNDO] = BeginGroupUndo;
    fn[OP_ENDGROUPUNDO] = EndGroupUndo;
    fn[OP_COLORMARKER] = fn[OP_COLORMARKERALLFOUND] = ColorMarker;
    fn[OP_UNDO] = UndoStatement;
    fn[OP_NEXTCOLORMARKER] = fn[OP_PREVCOLORMARKER] = GoColorMarker;
    fn[OP_SETERRORMODE] = SetErrorModeStatement;
    fn[OP_SPLIT] = SplitStatement;
    fn[OP_SAVEDESKTOP] = fn[OP_RESTOREDESKTOP] = DesktopStatement;
    fn[OP_DELETEFILE] = DeleteFileStatement;
    fn[OP_DISABLEHISTORY] = DisableHistory;
    fn[OP_WRITEREGBINARY] = WriteRegBinary;
    fn[OP_FINDSPECIAL] = FindSpecial;
    fn[OP_SETSTATICVARIABLE] = SetStaticVariable;
    for (int op : {OP_DELETELINE2, OP_DELETELINE, OP_SELECTLINE, OP_COPYLINE, OP_CUTLINE, OP_BEGINLINESEL, OP_DUPLINE})
      fn[op] = LineCommand;
    fn[OP_SLEEP] = SleepStatement;
    fn[OP_PRINT] = PrintStatement;
    fn[OP_NEXTCOMPFILE] = fn[OP_PREVCOMPFILE] = CompareStep;
    fn[OP_SCROLLLINK] = ScrollLink;
    fn[OP_ENDMACRO_ARG] = EndMacroText;
    fn[OP_LOADBOOKMARK] = fn[OP_SAVEBOOKMARK] = BookmarkStatement;
    fn[OP_REFRESHOUTLINE] = RefreshOutline;
    fn[OP_NEXTOUTLINEITEM] = fn[OP_PREVOUTLINEITEM] = OutlineItem;
    fn[OP_COPYWORD] = CopyWord;
    fn[OP_DELETECOLORMARKER] = fn[OP_DELETECOLORMARKERALL] = fn[OP_SELECTCOLORMARKER] = ColorMarkerCommand;
    fn[OP_SELECTCOLUMN] = SelectColumn;
  }
};
constexpr EditorStateTable kEditorState;

}  // namespace

const uint8_t* ExecuteEditorStateStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  const unsigned op = *cursor;
  Operands o(rs, cursor);
  EditorStateFn fn = kEditorState.fn[op];
  if (!fn) {
    ReportMacroError(rs, MACRO_STR_INTERNAL);
    return nullptr;
  }
  return fn(rs, op, o);
}
