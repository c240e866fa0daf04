/*
 * Executes three groups of macro statements: general ones (boxes, programs, INI files, registry,
 * clipboard, search texts, nested macros), file ones and history ones. Each Execute function gets
 * the cursor on an opcode byte, reads the operands through MacroOperandString and
 * MacroOperandNumber, which advance it, and returns where the run goes on, or null to stop it. The
 * flag "more" carries from one operand read to the next whether operands are left. Outcomes a
 * macro can test go to *host->result. The registry key in g_openKey outlives its statement:
 * openreg or createreg sets it and the writereg statements use it.
 */
#include "macro/MacroDde.h"
#include "macro/MacroGeneral.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <mmsystem.h>

#include "platform/Messages.h"
#include "platform/CheckedAlloc.h"
#include "config/HilightText.h"
#include "config/SettingsStore.h"
#include "macro/MacroConfig.h"
#include "macro/MacroErrors.h"
#include "macro/MacroReach.h"
#include "macro/RunCommand.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroLoad.h"
#include "macro/MacroMessages.h"
#include "macro/MacroStatements.h"
#include "macro/MacroStrings.h"
#include "macro/MacroValueArgs.h"
#include "config/CommandNumbers.h"
#include "macrocompiler/MacroCode.h"
#include "platform/InternalText.h"

namespace {

HKEY g_openKey;   // the key of openreg / createreg, one per process

// Moves past operands a statement does not use. "more" must come from the last operand read: when
// it is false the cursor already stands behind the statement, and skipping once more would swallow
// the start of the next one.
const uint8_t* After(MACRO_RUN_STATE* rs, const uint8_t* p, bool more) { return more ? SkipExpression(rs, p) : p; }

// --- boxes ----------------------------------------------------------------------------------

const uint8_t* Box(MACRO_RUN_STATE* rs, const uint8_t* p, bool question, const char* text) {
  MacroHost* host = rs->host;
  // The answer is set to yes before the box is shown and becomes 0 on IDNO, so any other outcome
  // of a question counts as yes. A plain message leaves the result alone.
  if (question) *host->result = 1;
  UINT flags = question ? (MB_SETFOREGROUND | MB_ICONQUESTION | MB_YESNO) : (MB_SETFOREGROUND | MB_ICONINFORMATION);
  char caption[64];
  MacroLoadText(MACRO_STR_TITLE, caption, sizeof caption);
  int answer = MacroHostBox(host, text, caption, flags);
  if (question && answer == IDNO) *host->result = 0;
  return p;
}

// --- INI files and the settings tree ---------------------------------------------------------

// writeinistr / writeininum. A numeric key deletes: the section of an INI file, or the
// settings subkey named by the section; an empty section is refused there, since it
// names the settings root itself.
const uint8_t* WriteIni(MACRO_RUN_STATE* rs, const uint8_t* p, bool number, const char* file) {
  MacroTempText fileName(rs), section(rs), key(rs);
  if (!fileName.Copy(file)) return nullptr;
  bool more;
  if (!MacroOperandString(rs, &p, &section, &more)) return nullptr;
  if (!EvaluateExpression(rs, &p)) return nullptr;
  // A key that carries both kinds counts as numeric here, so it takes the deleting branch; a pure
  // string names a key.
  bool keyIsText = (rs->kinds[0] & MACRO_KIND_STRING) && !(rs->kinds[0] & MACRO_KIND_NUMBER);
  // The key is copied now because the value evaluated next is written to the same level 0.
  if (keyIsText && !key.Copy(ReadLevelString(rs, 0))) return nullptr;
  bool settings = MacroIsSettingsIni(rs, fileName.c_str());
  if (!keyIsText) {
    // The deletion needs no value, but its expression is still in the code and has to be passed
    // over.
    p = SkipExpression(rs, p);
    if (settings) {
      if (section.c_str()[0]) DeleteSettingsKey(section.c_str());
    } else {
      // A null key name makes Windows remove the whole section with all its keys.
      WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, fileName.c_str());
    }
    return p;
  }
  if (!EvaluateExpression(rs, &p)) return nullptr;
  bool valueIsText = (rs->kinds[0] & MACRO_KIND_STRING) && !(rs->kinds[0] & MACRO_KIND_NUMBER);
  MacroTempText value(rs);
  int64_t n = ReadLevelNumber(rs, 0);
  if (valueIsText && !value.Copy(ReadLevelString(rs, 0))) return nullptr;
  if (settings) {
    // An empty section yields no key, so nothing is written and the macro goes on.
    HKEY k = section.c_str()[0] ? OpenSettingsKey(section.c_str(), 1) : nullptr;
    if (k) {
      // The settings tree keeps 32 bits of the number, while the INI branch below writes all 64 as
      // decimal text: 4294967297 is stored as 1 here and as "4294967297" there. With writeinistr a
      // value that is not a pure string deletes the entry in both places.
      if (number) WriteSettingDword(k, key.c_str(), static_cast<DWORD>(n));
      else if (valueIsText) WriteSettingString(k, key.c_str(), value.c_str());
      else RegDeleteValueA(k, key.c_str());
      CloseSettingsKey(k);
    }
    return p;
  }
  char digits[24];
  snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
  // Null data makes WritePrivateProfileStringA delete the key, which is how writeinistr with a
  // numeric value removes one entry and leaves the rest of the section.
  const char* data = number ? digits : valueIsText ? value.c_str() : nullptr;
  WritePrivateProfileStringA(section.c_str(), key.c_str(), data, fileName.c_str());
  return p;
}

// --- the registry -----------------------------------------------------------------------------

HKEY RootOf(const char* name) {
  // The names are compared without regard to case. An unknown name gives null, which Registry
  // turns into a reported error that stops the run.
  if (lstrcmpiA(name, "CLASSESROOT") == 0) return HKEY_CLASSES_ROOT;
  if (lstrcmpiA(name, "CURRENTUSER") == 0) return HKEY_CURRENT_USER;
  if (lstrcmpiA(name, "LOCALMACHINE") == 0) return HKEY_LOCAL_MACHINE;
  if (lstrcmpiA(name, "USERS") == 0) return HKEY_USERS;
  return nullptr;
}

// Positions in rs->effects, each used with 1 added: REG_SELECTFOUND is effects[4].
enum RegistryEffect { REG_OPEN_IS_ENV = 0, REG_ENV_OPENED = 1, REG_OTHER_OPENED = 2, REG_SELECTFOUND = 3, REG_OTHER_VALUE = 4 };

// Handles openreg, createreg and deletereg. A missing key is no error: it shows as result 0 and
// the macro goes on, while an unknown root name stops the run.
const uint8_t* Registry(MACRO_RUN_STATE* rs, unsigned o, const uint8_t* p, const char* rootName) {
  MacroHost* host = rs->host;
  MacroTempText root(rs), sub(rs);
  if (!root.Copy(rootName)) return nullptr;
  bool more;
  if (!MacroOperandString(rs, &p, &sub, &more)) return nullptr;
  *host->result = 0;
  // Three marks start afresh with each of these statements. REG_ENV_OPENED and REG_OTHER_OPENED
  // are not cleared, so they keep telling what has been opened before.
  rs->effects[1 + REG_OPEN_IS_ENV] = rs->effects[1 + REG_SELECTFOUND] = rs->effects[1 + REG_OTHER_VALUE] = 0;
  HKEY base = RootOf(root.c_str());
  if (!base) {
    ReportMacroError(rs, MACRO_STR_REGISTRY);
    return nullptr;
  }
  // Deleting comes before the close below, so deletereg leaves the key of an earlier openreg open
  // and usable. RegDeleteKeyA refuses a key that still has subkeys, which gives result 0.
  if (o == OP_DELETEREG) {
    *host->result = RegDeleteKeyA(base, sub.c_str()) == ERROR_SUCCESS;
    return After(rs, p, more);
  }
  // There is one slot for an open key, so the old key is closed before its handle is overwritten.
  // If the new open fails, no key is open afterwards; the previous one does not come back.
  MacroCloseRegistryKey();
  if (o == OP_CREATEREG) {
    if (RegCreateKeyExA(base, sub.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &g_openKey, nullptr) != ERROR_SUCCESS)
      g_openKey = nullptr;
    rs->effects[1 + REG_OTHER_OPENED] = 1;
  } else {
    // Write access is tried first. A key that the user may read but not change is then opened for
    // reading, so that its values can still be fetched.
    if (RegOpenKeyExA(base, sub.c_str(), 0, KEY_READ | KEY_WRITE, &g_openKey) != ERROR_SUCCESS &&
        RegOpenKeyExA(base, sub.c_str(), 0, KEY_READ, &g_openKey) != ERROR_SUCCESS)
      g_openKey = nullptr;
    if (base == HKEY_CURRENT_USER && lstrcmpiA(sub.c_str(), "Software\\Orvande\\Vessa\\Env") == 0)
      rs->effects[1 + REG_OPEN_IS_ENV] = rs->effects[1 + REG_ENV_OPENED] = 1;
    else
      rs->effects[1 + REG_OTHER_OPENED] = 1;
  }
  *host->result = g_openKey != nullptr;
  return After(rs, p, more);
}

// Writes one value under the key of the last openreg or createreg. Without an open key nothing is
// written, yet the operands are still consumed and the macro goes on.
const uint8_t* WriteReg(MACRO_RUN_STATE* rs, unsigned o, const uint8_t* p, const char* valueName) {
  MacroTempText name(rs), data(rs);
  if (!name.Copy(valueName)) return nullptr;
  bool more;
  if (o == OP_WRITEREGSTR) {
    if (!MacroOperandString(rs, &p, &data, &more)) return nullptr;
    // The size given for REG_SZ counts the closing zero: "abc" is stored with 4 bytes.
    if (g_openKey)
      RegSetValueExA(g_openKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(strlen(data.c_str()) + 1));
    rs->effects[1 + REG_OTHER_VALUE] = 1;
    return After(rs, p, more);
  }
  int64_t n;
  if (!MacroOperandNumber(rs, &p, &n, &more)) return nullptr;
  // The registry value holds the low 32 bits: -1 is stored as 0xFFFFFFFF.
  DWORD v = static_cast<DWORD>(n);
  if (g_openKey) {
    RegSetValueExA(g_openKey, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    rs->effects[1 + REG_OPEN_IS_ENV] = 1;
  }
  if (g_openKey && lstrcmpiA(name.c_str(), "SelectFound") == 0) rs->effects[1 + REG_SELECTFOUND] = 1;
  else rs->effects[1 + REG_OTHER_VALUE] = 1;
  return After(rs, p, more);
}

// --- the clipboard ----------------------------------------------------------------------------

bool OpenClipboardRetrying(HWND owner) {
  // Another process may hold the clipboard for a moment, so it is tried at once and then about
  // every 100 ms for 5 seconds. The unsigned difference stays right when the tick count wraps:
  // from 0xFFFFFF00 to 0x00000100 it gives 512.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(100))
    if (OpenClipboard(owner)) return true;
  return false;
}

// Puts the text on the clipboard as Unicode, behind the text already there when append is set. The
// new block is complete before the clipboard is emptied, because emptying it destroys the old data
// that append reads.
void SetClipboardText(MACRO_RUN_STATE* rs, const char* text, bool append) {
  MacroHost* host = rs->host;
  *host->result = 1;
  // The clipboard history is told first, so that it knows the change it will see.
  MacroHostAction1(host, MACRO_ACT_CLIPBOARD_WRITTEN, 1);
  if (!OpenClipboardRetrying(MacroHostFrame(host))) {
    *host->result = 0;
    return;
  }
  size_t n = strlen(text);
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
  int units = wide ? ToWideText(rs, wide, static_cast<int>(n + 1), text, nullptr) : 0;
  const WCHAR* before = nullptr;
  HANDLE old = append ? GetClipboardData(CF_UNICODETEXT) : nullptr;
  size_t beforeUnits = 0;
  if (old && (before = static_cast<const WCHAR*>(GlobalLock(old))) != nullptr) beforeUnits = lstrlenW(before);
  // Room for both texts and one closing zero: 2 old units and 3 new ones take 6 WCHARs, with the
  // zero at index 5.
  HGLOBAL g = wide ? GlobalAlloc(GMEM_MOVEABLE, (beforeUnits + units + 1) * sizeof(WCHAR)) : nullptr;
  if (g) {
    WCHAR* out = static_cast<WCHAR*>(GlobalLock(g));
    if (beforeUnits) memcpy(out, before, beforeUnits * sizeof(WCHAR));
    memcpy(out + beforeUnits, wide, units * sizeof(WCHAR));
    out[beforeUnits + units] = 0;
    GlobalUnlock(g);
  }
  // The old block belongs to the clipboard: it is unlocked here, before EmptyClipboard releases
  // it, and must not be freed by this code.
  if (before) GlobalUnlock(old);
  EmptyClipboard();
  // After SetClipboardData accepts the block, the system owns it. An empty result is not handed
  // over: the block is freed and the clipboard stays empty.
  if (g && beforeUnits + units > 0) SetClipboardData(CF_UNICODETEXT, g);
  else if (g) GlobalFree(g);
  CloseClipboard();
  TW_FREE(wide);
  MacroHostAction1(host, MACRO_ACT_CLIPBOARD_WRITTEN, 0);
}

// --- execmacro ---------------------------------------------------------------------------------

const uint8_t* ExecMacro(MACRO_RUN_STATE* rs, const uint8_t* p, const char* file, bool more) {
  // Starts another macro in place of the running one. The arguments are evaluated while the old
  // code is still mapped, the old position is pushed as a frame, then the new file is loaded. What
  // returns is the start of the new code, not the place behind this statement; that place is kept
  // in frame.resume.
  MacroEngine* e = rs->engine;
  char path[1040];
  // A name with a backslash is taken as a path as it stands; a bare name is appended to the macro
  // folder.
  if (strchr(file, '\\')) {
    lstrcpynA(path, file, sizeof path);
  } else {
    MacroFolderPath(rs, path, true);
    lstrcpynA(path + strlen(path), file, static_cast<int>(sizeof path - strlen(path)));
  }
  char* args[32] = {};
  int count = 0;
  while (more) {
    if (!EvaluateString(rs, &p)) {
      for (char* a : args) TW_FREE(a);
      return nullptr;
    }
    // The evaluator leaves the cursor just behind the byte that ended the expression, so p[-1]
    // tells whether another argument follows.
    more = p[-1] == TOK_CONTINUE;
    // At most 31 arguments are kept, which leaves the last array slot null. Further ones are still
    // evaluated, because the cursor has to reach the end of the statement for frame.resume to be
    // right.
    if (count < 31) {
      size_t n = strlen(rs->string);
      // rs->string is overwritten by the next evaluation, so each argument gets its own copy. The
      // copies are freed here if a later argument fails; otherwise they pass to SetMacroArguments
      // and are not touched again.
      args[count] = static_cast<char*>(TW_ALLOC(LMEM_FIXED, n + 1));
      if (args[count]) memcpy(args[count++], rs->string, n + 1);
    }
  }
  SetMacroArguments(rs, args, count);
  MACRO_FRAME frame = {};
  // Positions are saved as offsets from codeStart, since the code may lie at another address when
  // it is mapped again. With the code at 0x10000 and the cursor at 0x10050, resume is 0x50. The
  // call returns are saved in the same way.
  frame.codeEnd = static_cast<uint32_t>(rs->codeEnd - rs->codeStart);
  frame.resume = static_cast<uint32_t>(p - rs->codeStart);
  frame.codeMapping = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(rs->codeMapping));
  for (int i = 0; i < rs->callDepth; ++i) frame.callReturns[i] = static_cast<uint32_t>(rs->callReturns[i] - rs->codeStart);
  frame.callDepth = rs->callDepth;
  memcpy(frame.fileName, rs->fileName, sizeof frame.fileName);
  frame.fileNameOffset = rs->fileNameOffset;
  frame.runFlags = rs->runFlags;
  MacroStoreLevelSlots(rs);
  // The view is unmapped but the mapping handle is not closed, since the frame carries it on.
  // Clearing both fields keeps the run state from treating the old code as its own. The offsets
  // above had to be taken before this.
  if (rs->codeMapping) {
    UnmapViewOfFile(rs->codeView);
    rs->codeView = nullptr;
    rs->codeMapping = nullptr;
  }
  rs->runFlags = 0;
  if (!e->PushMacro(&frame)) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  if (PumpMacroMessages(rs, 0) == 1) return nullptr;
  const char* name = strrchr(path, '\\');
  if (!LoadMacroFile(rs, path, name ? name + 1 : path, 0)) {
    e->PopMacro(&frame);
    return nullptr;
  }
  e->BeginMacro();
  // The new macro starts with no pending calls; those of the caller are in the frame.
  rs->callDepth = 0;
  return rs->codeStart;
}

}  // namespace

HKEY MacroOpenRegistryKey() { return g_openKey; }

// Can be called when no key is open, and twice in a row, because the handle is set to null after
// closing.
void MacroCloseRegistryKey() {
  if (g_openKey) RegCloseKey(g_openKey);
  g_openKey = nullptr;
}

bool MacroIsSettingsIni(MACRO_RUN_STATE*, const char* file) { return IsLegacyIniName(file); }

// Reads one value of the settings tree and returns its registry type, or 0 when the section is
// empty or the section or value cannot be read. A REG_DWORD goes to *number with an empty text;
// other types go to text with *number left at 0.
int MacroReadSettingsValue(MACRO_RUN_STATE*, const char* section, const char* key, char* text, int textBytes,
                           DWORD* number) {
  text[0] = 0;
  *number = 0;
  if (!section[0]) return 0;
  HKEY k = OpenSettingsKey(section, 0);
  if (!k) return 0;
  // One byte is held back for the closing zero. A value that does not fit makes the query fail and
  // counts as not found; it is not cut.
  DWORD type = 0, size = static_cast<DWORD>(textBytes - 1);
  LONG e = RegQueryValueExA(k, key, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  CloseSettingsKey(k);
  if (e != ERROR_SUCCESS) {
    text[0] = 0;
    return 0;
  }
  // The query put the four bytes of the number into the text buffer, so they are moved out and the
  // text is emptied, or a caller would see raw bytes as a string.
  if (type == REG_DWORD) {
    memcpy(number, text, 4);
    text[0] = 0;
  } else {
    // The registry does not promise a closing zero on strings, so one is set behind the bytes
    // received: "abcd" stored as 4 bytes gets it at text[4].
    text[size < static_cast<DWORD>(textBytes) ? size : textBytes - 1] = 0;
  }
  return static_cast<int>(type);
}

// Gives the list behind the shared or the process's own static variables. The own list is created
// and initialised at first use and then kept in the run state. When the shared memory is absent or
// the allocation fails, the list has a null address and size 0, which callers must check.
HistoryRef MacroStaticList(MACRO_RUN_STATE* rs, bool shared) {
  if (shared) {
    if (!MacroHostShared(rs->host)) return {nullptr, 0};
    return {MacroHostShared(rs->host)->macroValues, sizeof MacroHostShared(rs->host)->macroValues};
  }
  if (!rs->staticVars) {
    rs->staticVars = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 4096));
    if (!rs->staticVars) return {nullptr, 0};
    HistoryInit({reinterpret_cast<uint8_t*>(rs->staticVars), 4096});
  }
  return {reinterpret_cast<uint8_t*>(rs->staticVars), 4096};
}

// Waits for a process while macro messages are still handled: a worker thread watches the process
// and this thread runs WaitWithMacroMessages. Returns 0 when that wait was stopped, otherwise 1.
// The process handle stays with the caller.
int WaitForProcessEnd(MACRO_RUN_STATE* rs, HANDLE process, bool minimise) {
  MacroHost* host = rs->host;
  HWND top = MacroHostOuter(host);
  if (minimise) SendMessageW(top, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  rs->waitedProcess = process;
  rs->waitDone = 0;
  // A stopped wait ends its worker through this event: a thread killed from outside could
  // leave a lock of the process held.
  rs->waitStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 8192, ProcessWaitThread, rs, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  // Without a worker thread the wait blocks right here, handles no messages and cannot be stopped.
  int ok = worker ? WaitWithMacroMessages(rs) : (WaitForSingleObject(process, INFINITE), 1);
  if (worker) {
    if (!ok && rs->waitStop) SetEvent(rs->waitStop);
    // The worker was given rs, so it should be finished before the event is closed and the fields
    // are reused. With the event it is sure to be told to end and is waited for without limit;
    // without it the wait is at most one second.
    WaitForSingleObject(worker, rs->waitStop ? INFINITE : 1000);
    CloseHandle(worker);
  }
  if (rs->waitStop) CloseHandle(rs->waitStop);
  rs->waitStop = nullptr;
  if (minimise) SendMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
  return ok;
}

// Returns 0 if the program could not be started, and then leaves *stopped unwritten, so the caller
// sets it beforehand. Returns 1 once it has started, with *stopped telling whether the user gave
// up waiting.
int RunAndWaitProcess(MACRO_RUN_STATE* rs, const char* commandLine, bool minimise, bool* stopped) {
  WCHAR line[2080];
  // CreateProcessW may write into its command line, so it needs this buffer of our own.
  ToWideText(rs, line, 2080, commandLine, nullptr);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_SEPARATE_WOW_VDM, nullptr, nullptr, &si, &pi))
    return 0;
  int ended = WaitForProcessEnd(rs, pi.hProcess, minimise);
  DWORD code = 0;
  // A process the user stopped waiting for is still running: its exit code is not known.
  TarnwickShareMem2ex* shared = MacroHostShared(rs->host);
  if (ended && GetExitCodeProcess(pi.hProcess, &code) && shared) shared->macroResults[9] = static_cast<int32_t>(code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  rs->waitedProcess = nullptr;
  *stopped = !ended;
  return 1;
}

// Reads a highlight file, with relative names resolved against the settings folder. Returns 1 on
// success; 0 follows when the file cannot be opened or when bit 0 of the reader's result marks a
// bad format.
int LoadHilightFile(MACRO_RUN_STATE* rs, const char* path, uint32_t flags, int* report) {
  char kept[MAX_PATH], folder[1040];
  // The current folder belongs to the whole process, so the old one is kept and set again on both
  // ways out.
  GetCurrentDirectoryA(sizeof kept, kept);
  SettingFolderPath(rs, folder, true);
  SetCurrentDirectoryA(folder);
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  int result = 0;
  *report = 0;
  // With the top bit of flags set, the reader is called even when the file could not be opened,
  // and then gets the invalid handle.
  if (file != INVALID_HANDLE_VALUE || static_cast<int32_t>(flags) < 0) {
    uint32_t r = rs->host->settings ? ReadHilightText(rs->host->settings, file, path, nullptr, 0, flags, &result, 1) : 0;
    *report = static_cast<int>(r);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (result & 1) {
      char text[1300];
      char suffix[64] = " - file format invalid.";
      snprintf(text, sizeof text, "%s%s", path, suffix);
      MacroHostBox(rs->host, text, nullptr, 0);
    }
    *report = result;
    SetCurrentDirectoryA(kept);
    return !(result & 1);
  }
  *report = 1;
  // The error code is taken before any other call can replace it.
  DWORD error = GetLastError();
  if (rs->host->showFileError) rs->host->showFileError(rs->host, path, error);
  SetCurrentDirectoryA(kept);
  return 0;
}

// The setup program is taken from the program folder, by its full name and as data only,
// so that no other file of that name (the current folder, say) is ever loaded or run.
int LoadHilightResource(MACRO_RUN_STATE* rs, const char* resourceName, uint32_t flags) {
  char path[MAX_PATH + 16];
  // The name follows programFolder directly, so that folder has to end with a backslash.
  snprintf(path, sizeof path, "%stwsetup.exe", rs->host->programFolder);
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  int result = 0;
  HRSRC found = FindResourceA(module, resourceName, "hilight");
  HGLOBAL data = found ? LoadResource(module, found) : nullptr;
  const char* text = data ? static_cast<const char*>(LockResource(data)) : "";
  // Resource data has no closing zero of its own, so its length goes along. A missing resource is
  // read as an empty text of length 0.
  int length = found ? static_cast<int>(SizeofResource(module, found)) : 0;
  if (rs->host->settings) ReadHilightText(rs->host->settings, nullptr, resourceName, text ? text : "", length, flags, &result, 0);
  // The text points into the loaded module, so the module may be released only after the reader is
  // done.
  FreeLibrary(module);
  return !(result & 1);
}

// Runs the statements whose first operand is a string. That operand is read once before the
// switch, so in each case p stands behind it and "more" tells whether others follow. The text s
// lives in "first" and stays valid until this function returns.
const uint8_t* ExecuteGeneralStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned o = *cursor;
  const uint8_t* p = cursor + 1;
  MacroTempText first(rs);
  bool more = false;
  if (!MacroOperandString(rs, &p, &first, &more)) return nullptr;
  const char* s = first.c_str();
  switch (o) {
    case OP_MESSAGE: case OP_QUESTION: return Box(rs, After(rs, p, more), o == OP_QUESTION, s);
    case OP_RUN: case OP_RUNSYNC: case OP_RUNSYNC2: {
      if (EditModeGuard(rs)) return nullptr;
      *host->result = 1;
      // Slot 9 receives the exit code of a waited program. It is cleared first, so that a failed
      // start or a stopped wait does not leave the code of an earlier program there.
      if (MacroHostShared(host)) MacroHostShared(host)->macroResults[9] = 0;
      rs->stopConfirmed = 0;
      if (o == OP_RUN) {
        AnnounceWindowChange(rs);
        if (MacroRunProgram(rs, s, 0, nullptr) == RUN_FAILED) {
          ReportMacroErrorText(rs, "Error at run statement.");
          return nullptr;
        }
        return After(rs, p, more);
      }
      bool stopped = false;
      // A program that does not start gives result 0 and the macro goes on, unlike the run
      // statement, which stops with an error. A wait stopped by the user ends the macro. Of the
      // two waiting statements, OP_RUNSYNC minimises the window meanwhile.
      if (!RunAndWaitProcess(rs, s, o == OP_RUNSYNC, &stopped)) *host->result = 0;
      return stopped ? nullptr : After(rs, p, more);
    }
    case OP_WRITEINISTR: case OP_WRITEININUM:
      if (EditModeGuard(rs)) return nullptr;
      return WriteIni(rs, p, o == OP_WRITEININUM, s);
    case OP_PLAY: case OP_PLAYSYNC:
      PlaySoundFile(rs, s, o == OP_PLAYSYNC);
      return After(rs, p, more);
    case OP_CONFIG: {
      char text[520 * 2];
      lstrcpynA(text, s, 519);
      return ApplyConfigString(rs, text, 0) ? After(rs, p, more) : nullptr;
    }
    case OP_CONFIGCOLOR: return ApplyColorConfig(rs, s) ? After(rs, p, more) : nullptr;
    case OP_LOADKEYASSIGN: {
      int64_t fromSettings = 0;
      if (more && !MacroOperandNumber(rs, &p, &fromSettings, &more)) return nullptr;
      char path[1040];
      // The settings folder is used if the second operand is exactly 1 and the name has no
      // backslash; otherwise the name is used as given.
      if (fromSettings == 1 && !strchr(s, '\\')) {
        SettingFolderPath(rs, path, true);
        lstrcpynA(path + strlen(path), s, static_cast<int>(sizeof path - strlen(path)));
      } else {
        lstrcpynA(path, s, sizeof path);
      }
      uint8_t cua = 0;
      if (!host->readKeyFile || !host->readKeyFile(host, path, &cua)) {
        ReportMacroError(rs, MACRO_STR_KEYASSIGN_LOAD);
        return nullptr;
      }
      uint8_t notCua = !cua;
      // The comparison has to come before the new value is stored, or the change would never be
      // noticed.
      bool changed = host->notCua && *host->notCua != notCua;
      if (host->notCua) *host->notCua = notCua;
      MacroHostAction1(host, MACRO_ACT_KEYS_CHANGED, changed);
      if (host->reloadMenus) host->reloadMenus(host);
      return After(rs, p, more);
    }
    case OP_EXECMACRO: return ExecMacro(rs, p, s, more);
    case OP_SETCLIPBOARD: case OP_ADDCLIPBOARD:
      SetClipboardText(rs, s, o == OP_ADDCLIPBOARD);
      return After(rs, p, more);
    case OP_SETSEARCH: {
      uint16_t* search = MacroHostSearchBuffer(host);
      if (search) {
        // StoreWideText takes its text from rs->string, so s is lent to it there and the former
        // pointer is put back. The search text is stored before the options are read, so it stays
        // changed if reading them fails.
        const char* was = rs->string;
        rs->string = s;
        StoreWideText(rs, search);
        rs->string = was;
      }
      int64_t options = 0, second = 0;
      bool hasSecond = false;
      if (!MacroOperandNumber(rs, &p, &options, &more)) return nullptr;
      if (more) {
        hasSecond = true;
        if (!MacroOperandNumber(rs, &p, &second, &more)) return nullptr;
      }
      UnpackSearchOptions(rs, static_cast<uint32_t>(options), hasSecond, static_cast<uint32_t>(second));
      if (host->resetSearchBox) host->resetSearchBox(host);
      return After(rs, p, more);
    }
    case OP_SETREPLACE: {
      uint16_t* replace = MacroHostReplaceBuffer(host);
      if (replace) {
        rs->string = s;
        StoreWideText(rs, replace);
      }
      return After(rs, p, more);
    }
    case OP_SETGREPFILE: {
      if (TarnwickShareMem2ex* shared = MacroHostShared(host)) {
        uint8_t rec[600];
        WCHAR w[260];
        int n = ToWideText(rs, w, 260, s, nullptr);
        if (HistoryMakeStringRecord(rec, reinterpret_cast<uint16_t*>(w), n, 0))
          HistoryInsert({shared->grepFileHistory, sizeof shared->grepFileHistory}, rec, 0, 20, 0, 1);
      }
      return After(rs, p, more);
    }
    case OP_OPENREG: case OP_CREATEREG: case OP_DELETEREG: return Registry(rs, o, p, s);
    case OP_WRITEREGSTR: case OP_WRITEREGNUM:
      if (EditModeGuard(rs)) return nullptr;
      return WriteReg(rs, o, p, s);
    case OP_LOADHILIGHT: {
      MacroTempText name(rs);
      if (!name.Copy(s)) return nullptr;
      // The mode is required and the flags may be left out, in which case they are 1. Mode 0
      // passes 1 to the invalidating action, any other mode passes 0.
      int64_t mode = 0, flags = 1;
      if (!MacroOperandNumber(rs, &p, &mode, &more)) return nullptr;
      if (more && !MacroOperandNumber(rs, &p, &flags, &more)) return nullptr;
      *host->result = 0;
      int report = 0;
      int ok = LoadHilightFile(rs, name.c_str(), static_cast<uint32_t>(flags), &report);
      *host->result = ok;
      if (!ok) {
        ReportMacroError(rs, MACRO_STR_HILIGHT_LOAD);
        return nullptr;
      }
      MacroHostAction1(host, MACRO_ACT_INVALIDATE_HILIGHT, mode == 0 ? 1 : 0);
      return After(rs, p, more);
    }
    case OP_SAVEHILIGHT: {
      int64_t flags = 1;
      if (more && !MacroOperandNumber(rs, &p, &flags, &more)) return nullptr;
      if (!host->settings || !WriteHilightText(host->settings, s, static_cast<uint32_t>(flags))) return nullptr;
      return After(rs, p, more);
    }
    case OP_DDEINITIATE: case OP_DDEEXECUTE: case OP_DDEPOKE: case OP_DDESTARTADVICE: case OP_DDESTOPADVICE:
    case OP_DDEWAITADVICE:
      return DdeStatement(rs, o, s, p, more);
    default:
      ReportMacroError(rs, MACRO_STR_INTERNAL);
      return nullptr;
  }
}

// --- the file statements --------------------------------------------------------------------------

const uint8_t* ExecuteFileStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned o = *cursor;
  const uint8_t* p = cursor + 1;
  uint8_t flagByte = 0;
  // These three statements carry one extra byte between opcode and name. It has to be taken here,
  // or the name would be read from the wrong place.
  if (o == OP_OPENFILE || o == OP_SAVEAS || o == OP_OPEN_STANDBY) flagByte = *p++;
  if (MacroHostShared(host)) memset(MacroHostShared(host)->macroResults, 0, 17);
  MacroTempText name(rs);
  bool more = false;
  if (!MacroOperandString(rs, &p, &name, &more)) return nullptr;
  int64_t flags = 0;
  if (more && !MacroOperandNumber(rs, &p, &flags, &more)) return nullptr;
  if (more) p = SkipExpression(rs, p);
  switch (o) {
    case OP_OPENFILE: case OP_LOADFILE: case OP_READONLYOPENFILE: case OP_READONLYLOADFILE: case OP_OPEN_STANDBY: {
      if (host->openRequest && (o == OP_OPENFILE || o == OP_OPEN_STANDBY))
        host->openRequest->encoding = flagByte & FF_ENCODING_MASK;
      uint32_t f = static_cast<uint32_t>(flags);
      if (o != OP_OPENFILE && o != OP_OPEN_STANDBY) f = (f & ~0xFFu) | (f & 0xFF);
      else f = (f & ~0xFFu) | flagByte;
      if (o == OP_READONLYOPENFILE || o == OP_READONLYLOADFILE) f |= 0x100;
      int kind = o == OP_OPENFILE           ? '*'
                 : o == OP_LOADFILE         ? '+'
                 : o == OP_READONLYOPENFILE ? ','
                 : o == OP_READONLYLOADFILE ? '-'
                                            : OP_OPEN_STANDBY;
      if (o == OP_READONLYOPENFILE) kind = '*';
      if (!MacroOpenFile(rs, kind, name.c_str(), f)) return nullptr;
      // The position behind the statement is stored before the macro moves to the window of the
      // opened file. Direct mode makes no such move and simply goes on at p.
      rs->current = p;
      return rs->directMode ? p : SwitchMacroWindow(rs, p, CMD_OPEN);
    }
    case OP_SAVEAS: {
      *host->result = 1;
      uint8_t encoding = flagByte;
      static const uint8_t kCrLfKinds[] = {1, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25};
      unsigned kind = encoding & 0x3F;
      // The upper two bits are filled in when the byte has a kind in its low six bits but leaves
      // those bits zero: 8 becomes 0xC8 and 3 becomes 0x43, while 6 and 0 stay as they are. A byte
      // with either bit already set is kept.
      if (!(encoding & 0xC0) && kind) {
        for (uint8_t k : kCrLfKinds)
          if (k == kind) encoding |= 0xC0;
        if (kind == 3 || kind == 4) encoding |= 0x40;
      }
      int bom = 0;
      uint32_t bits = static_cast<uint32_t>(flags);
      MacroViewState v;
      MacroHostViewState(host, &v);
      // Bit 0x400 means that the macro decides, with bit 0x200 choosing 1 over 2. Without it a
      // value is set if the kind differs from that of the current view: 2 for kind 6, otherwise 1.
      // An unchanged or zero kind leaves 0.
      if (bits & 0x400) bom = (bits & 0x200) ? 1 : 2;
      else if (kind && kind != (v.encoding & 0x3Fu)) bom = kind == 6 ? 2 : 1;
      MacroActionArgs a = {};
      a.s[0] = name.c_str();
      a.n[0] = encoding;
      a.n[1] = bom;
      MacroHostAction(host, MACRO_ACT_SAVE_AS, &a);
      // A result of -3 from the action stops the run; other results are left for the macro to
      // test.
      return *host->result == -3 ? nullptr : p;
    }
    case OP_APPENDSAVE: case OP_CHANGENAME: case OP_INSERTFILE: {
      *host->result = 1;
      MacroActionArgs a = {};
      a.s[0] = name.c_str();
      a.n[0] = flags & 0xFF;
      a.n[1] = !rs->directMode;
      MacroHostAction(host,
                      o == OP_APPENDSAVE   ? MACRO_ACT_APPEND_SAVE
                      : o == OP_CHANGENAME ? MACRO_ACT_CHANGE_NAME
                                           : MACRO_ACT_INSERT_FILE,
                      &a);
      return *host->result == -3 ? nullptr : p;
    }
    default:
      return p;
  }
}

// --- the history statements ---------------------------------------------------------------------

namespace {

// Mode 1 reads its text as a number: decimal digits, or 0x and hexadecimal ones.
uint32_t PinNumber(const char* text) {
  const char* p = text;
  return ParseNumber(&p);
}

}  // namespace

// Changes one entry of a history: operands are the index, a text and an optional mode, 0 unless
// given. Mode 0 sets the entry and mode 1 reads the text as a number whose low bit pins or unpins
// it. An index out of range in the path, search or replace lists gives result 0 and the macro goes
// on.
const uint8_t* ExecuteHistoryStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned o = *cursor;
  const uint8_t* p = cursor + 1;
  int64_t n, mode = 0;
  bool more = false;
  if (o == OP_SETSEARCHHIST && EditModeGuard(rs)) return nullptr;
  if (!MacroOperandNumber(rs, &p, &n, nullptr)) return nullptr;
  MacroTempText text(rs);
  if (!MacroOperandString(rs, &p, &text, &more)) return nullptr;
  if (more && !MacroOperandNumber(rs, &p, &mode, &more)) return nullptr;
  if (more) p = SkipExpression(rs, p);
  char cut[4097];
  lstrcpynA(cut, text.c_str(), sizeof cut);
  *host->result = 1;
  TarnwickShareMem2ex* sh = MacroHostShared(host);
  if (o == OP_SETPATHHIST) {
    // The unsigned comparison refuses negative indexes as well: -1 becomes a huge number. Indexes
    // 0 to 8 pass.
    if (static_cast<uint64_t>(n) > 8) {
      *host->result = 0;
      return p;
    }
    if (MacroHostHelper(host)) {
      char* slot = MacroHostHelper(host)->folders[n].text;
      lstrcpynA(slot, cut, 260);
      slot[259] = 0;
      if (strlen(cut) < 255) memset(slot + 256, 0, 4);
    }
    return p;
  }
  // The remaining lists live in shared memory, so without it there is nothing to change.
  if (!sh) return p;
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, 4100 * sizeof(WCHAR)));
  uint8_t* rec = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 8200 + 100));
  if (!wide || !rec) {
    TW_FREE(wide);
    TW_FREE(rec);
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  int units = ToWideText(rs, wide, 4097, cut, nullptr);
  if (o == OP_SETSEARCHHIST || o == OP_SETREPLACEHIST) {
    int limit = o == OP_SETSEARCHHIST ? 40 : 20;
    HistoryRef list = o == OP_SETSEARCHHIST ? HistoryRef{sh->searchHistory, sizeof sh->searchHistory}
                               : HistoryRef{sh->replaceHistory, sizeof sh->replaceHistory};
    // The upper end is excluded: search entries run from 0 to 39, replace entries from 0 to 19.
    if (n < 0 || n >= limit) {
      *host->result = 0;
    } else if (mode == 0) {
      uint8_t filler[16];
      uint16_t none = 0;
      HistoryMakeStringRecord(filler, &none, 0, 0);
      if (HistoryMakeStringRecord(rec, reinterpret_cast<uint16_t*>(wide), units, 0))
        HistorySetAt(list, static_cast<int>(n), rec, filler);
    } else if (mode == 1) {
      uint8_t* at = HistoryGetAt(list, static_cast<int>(n));
      if (at) HistorySetRecordFlags(at, (HistoryRecordFlags(at) & ~HISTORY_FLAG_PINNED) | (PinNumber(cut) & 1));
    } else if (mode == 2) {
      uint8_t* at = HistoryGetAt(list, static_cast<int>(n));
      if (at) at[0] = at[1] = 0;
    }
    if (o == OP_SETSEARCHHIST && host->resetSearchBox) host->resetSearchBox(host);
  } else {
    // The file history. A history record never causes a file to be deleted: records come
    // from every editor process, and whatever attached file they name stays where it is.
    HistoryRef list = {sh->fileHistory, sizeof sh->fileHistory};
    int count = HistoryCount(list);
    bool exists = n >= 0 && n < count;
    // Setting works on an existing entry or with two special indexes: -1 inserts at the front and
    // -2 appends at the end.
    if (mode == 0 && (exists || n == -1 || n == -2)) {
      // The record is built by hand: total length in bytes 0 and 1, number of UTF-16 units in
      // bytes 4 and 5, both low byte first, then the text from byte 6. With 300 units, bytes 4 and
      // 5 are 0x2C and 0x01. The other bytes stay zero from the allocation.
      uint32_t len = 2u * units + FREC_FIXED_BYTES;
      rec[0] = static_cast<uint8_t>(len);
      rec[1] = static_cast<uint8_t>(len >> 8);
      rec[4] = static_cast<uint8_t>(units);
      rec[5] = static_cast<uint8_t>(units >> 8);
      memcpy(rec + 6, wide, 2 * units);
      int index = static_cast<int>(n);
      bool perFile = true;
      if (n == -2) {
        HistoryAppend(list, rec);
        index = HistoryCount(list);
        // The count is read after appending: 6 entries put the new one at index 5. Beyond 20
        // entries there is no matching slot in the helper's recent array, so that part is left
        // out.
        if (index > 20) perFile = false;
        else index -= 1;
      } else if (n == -1) {
        HistoryInsert(list, rec, 0, 20, 0, 0);
        if (TarnwickSharedMem* helper = MacroHostHelper(host))
          memmove(&helper->recent[1], &helper->recent[0], sizeof(RECENT_FILE_RECORD) * 19);
        index = 0;
      } else {
        uint8_t filler[FREC_FIXED_BYTES + 8] = {};
        filler[0] = FREC_FIXED_BYTES;
        HistorySetAt(list, index, rec, filler);
      }
      if (perFile && index >= 0 && index < 20 && MacroHostHelper(host)) {
        RECENT_FILE_RECORD* r = &MacroHostHelper(host)->recent[index];
        // The slot may still describe another file, so it is wiped before the new name goes in;
        // flags such as the pin do not carry over.
        memset(r, 0, sizeof *r);
        lstrcpynA(r->name, cut, 260);
      }
    } else if (mode == 1 && exists) {
      uint8_t* at = HistoryGetAt(list, static_cast<int>(n));
      bool pin = PinNumber(cut) & 1;
      if (at) HistorySetRecordFlags(at, (HistoryRecordFlags(at) & ~HISTORY_FLAG_PINNED) | (pin ? 1 : 0));
      // The pin is kept in two places, the history record and the helper's recent slot, and both
      // are changed together. The helper has slots for the first 20 entries.
      if (n < 20 && MacroHostHelper(host)) {
        int32_t& f = MacroHostHelper(host)->recent[n].flags;
        f = pin ? (f | RECENT_FLAG_PINNED) : (f & ~RECENT_FLAG_PINNED);
      }
    }
    MacroHostAction1(host, MACRO_ACT_HISTORY_MENUS, 0);
    // Tells the other editor windows that the shared list has changed. The message is posted, not
    // sent, so a window that hangs cannot hold up the macro. The own frame is left out, since the
    // action above dealt with it.
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Tarnwick32Class", nullptr); w;
         w = FindWindowExW(nullptr, w, L"Tarnwick32Class", nullptr))
      if (w != MacroHostFrame(host)) PostMessageW(w, WMX_HISTORY_CHANGED, 0, 0);
  }
  TW_FREE(wide);
  TW_FREE(rec);
  return p;
}
