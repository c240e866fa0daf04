#include "platform/CrashReport.h"

#include <psapi.h>
#include <shlobj.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/MessageBoxHook.h"
#include "platform/ShellServices.h"
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"

MSGTRACE_ENTRY g_MsgTrace[MSGTRACE_RING_SIZE];
volatile LONG g_nMsgTraceIndex = 0;
DumpBreadcrumbs g_DumpBreadcrumbs;
volatile DWORD g_dwBugDetection = 0;
uint64_t g_qwHangRip = 0, g_qwHangRsp = 0;
volatile int g_fEmergencySave = 0;
int g_nModalBoxCount = 0;
HMODULE g_hPsapi = nullptr;

static HANDLE s_dumpMutex;
static HANDLE s_report = INVALID_HANDLE_VALUE;
static int s_reportsOpened;  // the first report of a process replaces the file, later ones append

static const char kDumpMutexName[] = "TarnwickDumpMutexV820";

void InitDumpMutex() {
  if (!s_dumpMutex) s_dumpMutex = CreateMutexA(nullptr, FALSE, kDumpMutexName);
}

void LoadPsapi() {
  if (!g_hPsapi) g_hPsapi = LoadSystemLibrary("PSAPI.DLL");
}

// Waits that time out are ignored: a report is worth more than strict ordering.
static void LockDump(DWORD limit) {
  InitDumpMutex();
  if (s_dumpMutex) WaitForSingleObject(s_dumpMutex, limit);
}
static void UnlockDump() {
  if (s_dumpMutex) ReleaseMutex(s_dumpMutex);
}

void DumpWrite(const void* bytes, DWORD count) {
  if (s_report == INVALID_HANDLE_VALUE || count == 0) return;
  DWORD written;
  WriteFile(s_report, bytes, count, &written, nullptr);
}

void DumpWriteStr(const char* text) { DumpWrite(text, static_cast<DWORD>(strlen(text))); }

static void DumpPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void DumpPrintf(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof line)) n = sizeof line - 1;
  DumpWrite(line, static_cast<DWORD>(n));
}

// A UTF-16 literal in the ANSI code page, for the lines the user reads in their language.
static void DumpWriteWide(const WCHAR* text) {
  char buffer[512];
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  if (n > 1) DumpWrite(buffer, static_cast<DWORD>(n - 1));
}

char* DumpFileName(char* out) {
  if (g_dwSpecialFlags & SPECIAL_DATED_DUMP) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    int n = sprintf(out, "dump%04u%02u%02u%02u%02u%02u.txt", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                    t.wSecond);
    return out + n;
  }
  strcpy(out, "dump.txt");
  return out + 8;
}

static HANDLE OpenReportFile(const char* path) {
  WIDETEXT name;
  DWORD disposition = s_reportsOpened ? OPEN_ALWAYS : CREATE_ALWAYS;
  return CreateFileW(WideTextOf(&name, path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

static int GetDocumentsFolder(char* out) {
  WCHAR path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path))) return 0;
  int n = WideToInternalN(out, path, 260);
  out[n] = 0;
  return n > 0;
}

void DumpOpen(const char* heading) {
  LockDump(5000);
  char path[600];
  DumpFileName(GetProgramFolder(path));
  int inDocuments = 0;
  s_report = OpenReportFile(path);
  if (s_report == INVALID_HANDLE_VALUE) {
    g_dwSpecialFlags |= SPECIAL_DATED_DUMP;
    if (GetDocumentsFolder(path)) {
      strcat(path, "\\");
      DumpFileName(path + strlen(path));
      s_report = OpenReportFile(path);
      inDocuments = 1;
    }
  }
  if (s_report == INVALID_HANDLE_VALUE) {
    UnlockDump();
    return;
  }
  s_reportsOpened = 1;
  SetFilePointer(s_report, 0, nullptr, FILE_END);
  if (inDocuments) {
    DumpWriteWide(L"Tarnwickエディタのプロセスで保護違反が発生しました。\r\n");
    DumpWriteWide(L"このファイルの内容は、Tarnwickエディタの異常終了についての詳細情報です。\r\n");
    DumpWriteWide(L"ご面倒でなければこのエラーの再現手順を書き添えて、このファイルの内容を作者に連絡ください。\r\n");
    DumpWriteWide(L"このファイルは削除してかまいません。\r\n\r\n");
  }
  SYSTEMTIME t;
  GetLocalTime(&t);
  DumpPrintf("********** %02u/%02u/%02u %02u:%02u:%02u.%03u ", t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds);
  DumpPrintf("Ver:%d Build:%d", 842, 99);
  DumpWriteStr(" Vessa\r\n");
  DumpPrintf("Windows:%08x Comctl:%08x\r\n", static_cast<unsigned>(GetVersion()), static_cast<unsigned>(g_dwComctlVersion));
  DumpWriteStr("64bit\r\n");
  DWORD bugs = InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_dwBugDetection), 0);
  if (bugs) DumpPrintf("BugDetection: %08X\r\n", static_cast<unsigned>(bugs));
  if (g_dwSpecialFlags) DumpPrintf("flagSpecial: %08X\r\n", static_cast<unsigned>(g_dwSpecialFlags));
  if (heading) DumpWriteStr(heading);
  DumpWriteStr("\r\n");
  UnlockDump();
}

void DumpClose() {
  LockDump(500);
  const DumpBreadcrumbs& b = g_DumpBreadcrumbs;
  auto low = [](HWND h) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(h)); };
  DumpWriteStr("\r\n\r\n");
  DumpPrintf("F:%d T:%d K:%d U:%d\r\n", b.foldStage, b.marginCounter, b.textProcStage, b.undoStage);
  DumpPrintf("D:%08x M:%08X P:%08x\r\n", low(b.dispatchWindow), b.dispatchMessage, b.dispatchPhase);
  DumpPrintf("FK:%08x F0:%08x F1:%08x F2:%08x F3:%08x\r\n", low(b.functionKeyBar), low(b.functionKeyButtons[0]),
             low(b.functionKeyButtons[1]), low(b.functionKeyButtons[2]), low(b.functionKeyButtons[3]));
  if (b.inShellExecute && !IsBadReadPtr(b.inShellExecute, 1)) {
    DumpWriteStr("In ShellExecute:");
    DumpWrite(b.inShellExecute, static_cast<DWORD>(strnlen(b.inShellExecute, 259)));
  }
  if (s_report != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(s_report);
    CloseHandle(s_report);
    s_report = INVALID_HANDLE_VALUE;
  }
  UnlockDump();
}

static void DumpStackLines(uint64_t address, int lines) {
  const uint64_t* p = reinterpret_cast<const uint64_t*>(address);
  for (int i = 0; i < lines && !IsBadReadPtr(p, 64); ++i, p += 8)
    DumpPrintf("%016llX %016llX %016llX %016llX %016llX %016llX %016llX %016llX\r\n",
               (unsigned long long)p[0], (unsigned long long)p[1], (unsigned long long)p[2], (unsigned long long)p[3],
               (unsigned long long)p[4], (unsigned long long)p[5], (unsigned long long)p[6], (unsigned long long)p[7]);
}

static void DumpBytes(const unsigned char* p, int count) {
  for (int i = 0; i < count; ++i) DumpPrintf(i ? " %02X" : "%02X", p[i]);
  DumpWriteStr("\r\n");
}

// --- the guarded unwinding walk ------------------------------------------------------------------
// The compiler has no structured-exception blocks, so the walk is guarded by a vectored handler
// that, on a fault while this thread walks, resumes at a context captured just before the walk.
typedef PRUNTIME_FUNCTION(WINAPI* LookupFunctionEntryFn)(DWORD64, PDWORD64, PUNWIND_HISTORY_TABLE);
typedef PEXCEPTION_ROUTINE(WINAPI* VirtualUnwindFn)(DWORD, DWORD64, DWORD64, PRUNTIME_FUNCTION, PCONTEXT, PVOID*,
                                                    PDWORD64, PKNONVOLATILE_CONTEXT_POINTERS);

static __thread volatile int t_walkState;  // 1 walking, 2 faulted
static __thread CONTEXT* t_walkResume;

static LONG CALLBACK WalkFaultHandler(EXCEPTION_POINTERS* info) {
  if (t_walkState != 1 || !t_walkResume) return EXCEPTION_CONTINUE_SEARCH;
  DWORD code = info->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_IN_PAGE_ERROR && code != EXCEPTION_DATATYPE_MISALIGNMENT &&
      code != EXCEPTION_ILLEGAL_INSTRUCTION && code != EXCEPTION_STACK_OVERFLOW)
    return EXCEPTION_CONTINUE_SEARCH;
  t_walkState = 2;
  *info->ContextRecord = *t_walkResume;
  return EXCEPTION_CONTINUE_EXECUTION;
}

static void WalkReturnAddresses(CONTEXT* context, LookupFunctionEntryFn lookup, VirtualUnwindFn unwind) {
  DumpWriteStr("ReturnAd         MachineCode\r\n");
  for (int frame = 0; frame < 100; ++frame) {
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION entry = lookup(context->Rip, &imageBase, nullptr);
    if (entry) {
      PVOID handlerData = nullptr;
      DWORD64 establisher = 0;
      unwind(0 /* UNW_FLAG_NHANDLER */, imageBase, context->Rip, entry, context, &handlerData, &establisher, nullptr);
    } else {
      // A leaf function: the return address is on top of the stack.
      context->Rip = *reinterpret_cast<DWORD64*>(context->Rsp);
      context->Rsp += 8;
    }
    if (context->Rip == 0) break;
    DumpPrintf("%016llX ", (unsigned long long)context->Rip);
    const unsigned char* code = reinterpret_cast<const unsigned char*>(context->Rip);
    if (!IsBadReadPtr(code, 8)) DumpBytes(code, 8);
    else DumpWriteStr("\r\n");
  }
}

static void __attribute__((noinline)) GuardedWalk(CONTEXT* context, LookupFunctionEntryFn lookup, VirtualUnwindFn unwind) {
  CONTEXT* resume = static_cast<CONTEXT*>(VirtualAlloc(nullptr, sizeof(CONTEXT), MEM_COMMIT, PAGE_READWRITE));
  if (!resume) return;
  PVOID handler = AddVectoredExceptionHandler(1, WalkFaultHandler);
  t_walkState = 0;
  t_walkResume = resume;
  RtlCaptureContext(resume);
  if (t_walkState == 0) {
    t_walkState = 1;
    WalkReturnAddresses(context, lookup, unwind);
    t_walkState = 3;
  } else if (t_walkState == 2) {
    DumpWriteStr("Stack trace error.\r\n");
  }
  t_walkState = 0;
  t_walkResume = nullptr;
  if (handler) RemoveVectoredExceptionHandler(handler);
  VirtualFree(resume, 0, MEM_RELEASE);
}

void DumpContext(CONTEXT* c) {
  DumpPrintf("rip=%016llX rsp=%016llX rbp=%016llX\r\n", (unsigned long long)c->Rip, (unsigned long long)c->Rsp,
             (unsigned long long)c->Rbp);
  DumpPrintf("rax=%016llX\r\n", (unsigned long long)c->Rax);
  DumpPrintf("rcx=%016llX rdx=%016llX  r8=%016llX  r9=%016llX\r\n", (unsigned long long)c->Rcx,
             (unsigned long long)c->Rdx, (unsigned long long)c->R8, (unsigned long long)c->R9);
  DumpPrintf("rdi=%016llX rsi=%016llX rbx=%016llX\r\n", (unsigned long long)c->Rdi, (unsigned long long)c->Rsi,
             (unsigned long long)c->Rbx);
  DumpPrintf("r10=%016llX r11=%016llX r12=%016llX\r\n", (unsigned long long)c->R10, (unsigned long long)c->R11,
             (unsigned long long)c->R12);
  DumpPrintf("r13=%016llX r14=%016llX r15=%016llX\r\n", (unsigned long long)c->R13, (unsigned long long)c->R14,
             (unsigned long long)c->R15);
  const unsigned char* code = reinterpret_cast<const unsigned char*>(c->Rip);
  if (!IsBadReadPtr(code, 12)) {
    DumpWriteStr("rip: ");
    DumpBytes(code, 12);
  }
  DumpWriteStr("Stack Dump\r\n");
  DumpStackLines(c->Rsp, 16);
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  auto lookup = reinterpret_cast<LookupFunctionEntryFn>(GetProcAddress(kernel32, "RtlLookupFunctionEntry"));
  auto unwind = reinterpret_cast<VirtualUnwindFn>(GetProcAddress(kernel32, "RtlVirtualUnwind"));
  if (!lookup || !unwind) {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    lookup = reinterpret_cast<LookupFunctionEntryFn>(GetProcAddress(ntdll, "RtlLookupFunctionEntry"));
    unwind = reinterpret_cast<VirtualUnwindFn>(GetProcAddress(ntdll, "RtlVirtualUnwind"));
  }
  if (lookup && unwind) GuardedWalk(c, lookup, unwind);
  DumpWriteStr("\r\n\r\n");
}

void DumpThreadContext(HANDLE thread, const char* title) {
  DumpWriteStr(title);
  DumpWriteStr("\r\n");
  CONTEXT* context = static_cast<CONTEXT*>(VirtualAlloc(nullptr, sizeof(CONTEXT), MEM_COMMIT, PAGE_READWRITE));
  if (!context) {
    DumpWriteStr("GetThreadContext error\r\n");
    return;
  }
  context->ContextFlags = 0x10000B;
  // GetThreadContext is undefined for the running thread; capture it directly instead.
  BOOL ok;
  if (thread == GetCurrentThread() || GetThreadId(thread) == GetCurrentThreadId()) {
    RtlCaptureContext(context);
    ok = TRUE;
  } else {
    ok = GetThreadContext(thread, context);
  }
  if (ok) DumpContext(context);
  else DumpWriteStr("GetThreadContext error\r\n");
  VirtualFree(context, 0, MEM_RELEASE);
}

void DumpHangInfo() {
  if (g_qwHangRip) DumpPrintf("rip(at hang)=%016llX\r\n", (unsigned long long)g_qwHangRip);
  if (g_qwHangRsp) {
    DumpPrintf("rsp(at hang)=%016llX\r\n", (unsigned long long)g_qwHangRsp);
    DumpStackLines(g_qwHangRsp, 8);
  }
}

void DumpMemoryInfo() {
  MEMORYSTATUS status;
  static_assert(sizeof(MEMORYSTATUS) == 56, "MEMORYSTATUS size");
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  DumpPrintf("MEM:%u%% Mtotal=%uKB Mavail=%uKB Vtotal=%uKB Vavail=%uKB\r\n", static_cast<unsigned>(status.dwMemoryLoad),
             static_cast<unsigned>(status.dwTotalPageFile / 1024 + status.dwTotalPhys / 1024),
             static_cast<unsigned>(status.dwAvailPhys / 1024 + status.dwAvailPageFile / 1024),
             static_cast<unsigned>(status.dwTotalVirtual / 1024), static_cast<unsigned>(status.dwAvailVirtual / 1024));
  DumpPrintf("cLocalAlloc = %u, cbLocalAllocTotal = %u\r\n", 0u, 0u);
  unsigned count = 0, busy = 0, uncommitted = 0;
  SIZE_T busyBytes = 0, overhead = 0, uncommittedBytes = 0;
  PROCESS_HEAP_ENTRY entry;
  entry.lpData = nullptr;
  HANDLE heap = GetProcessHeap();
  while (HeapWalk(heap, &entry)) {
    ++count;
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
      ++busy;
      busyBytes += entry.cbData;
      overhead += entry.cbOverhead;
    }
    if (entry.wFlags & PROCESS_HEAP_UNCOMMITTED_RANGE) {
      ++uncommitted;
      uncommittedBytes += entry.cbData;
    }
  }
  DumpPrintf("Heap: c=%u use=%u Uncom=%u cbUse=%u cbDefrag=%u cbUncom=%u\r\n", count, busy, uncommitted,
             static_cast<unsigned>(busyBytes), static_cast<unsigned>(overhead), static_cast<unsigned>(uncommittedBytes));
  auto getInfo = g_hPsapi ? reinterpret_cast<BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD)>(
                                GetProcAddress(g_hPsapi, "GetProcessMemoryInfo"))
                          : nullptr;
  if (!g_hPsapi) {
    DumpWriteStr("PSAPI.DLL cannot load\r\n");
  } else if (getInfo) {
    PROCESS_MEMORY_COUNTERS_EX counters;
    static_assert(sizeof(counters) == 80, "counters size");
    memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (getInfo(GetCurrentProcess(), reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters), sizeof counters))
      DumpPrintf("CurrentProcess MEM: %uKB Peak:%uKB Page:%uKB PeakPage:%uKB\r\n",
                 static_cast<unsigned>(counters.WorkingSetSize / 1024),
                 static_cast<unsigned>(counters.PeakWorkingSetSize / 1024),
                 static_cast<unsigned>(counters.PagefileUsage / 1024),
                 static_cast<unsigned>(counters.PeakPagefileUsage / 1024));
  }
  DumpWriteStr("\r\n");
}

void DumpModules() {
  if (!g_hPsapi) {
    DumpWriteStr("PSAPI.DLL cannot load\r\n");
    return;
  }
  auto enumModules = reinterpret_cast<BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, LPDWORD)>(
      GetProcAddress(g_hPsapi, "EnumProcessModules"));
  auto moduleInfo = reinterpret_cast<BOOL(WINAPI*)(HANDLE, HMODULE, LPMODULEINFO, DWORD)>(
      GetProcAddress(g_hPsapi, "GetModuleInformation"));
  auto moduleName = reinterpret_cast<DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD)>(
      GetProcAddress(g_hPsapi, "GetModuleFileNameExA"));
  if (!enumModules || !moduleInfo || !moduleName) return;
  HMODULE modules[256];
  DWORD bytes = 0;
  HANDLE self = GetCurrentProcess();
  if (enumModules(self, modules, sizeof modules, &bytes)) {
    DWORD n = bytes / sizeof(HMODULE);
    if (n > 256) n = 256;
    for (DWORD i = 1; i < n; ++i) {
      char path[260];
      path[0] = 0;
      moduleName(self, modules[i], path, sizeof path);
      path[259] = 0;
      MODULEINFO info;
      memset(&info, 0, sizeof info);
      moduleInfo(self, modules[i], &info, sizeof info);
      uint64_t base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
      DumpWriteStr(path);
      DumpPrintf("  off=%016llX - %016llX\r\n", (unsigned long long)base,
                 (unsigned long long)(base + info.SizeOfImage));
    }
  }
  DumpWriteStr("\r\n");
}

void DumpHistory() {
  LONG start = g_nMsgTraceIndex;
  if (start < 0 || start >= MSGTRACE_RING_SIZE) start = 0;
  LONG i = start;
  do {
    const MSGTRACE_ENTRY& e = g_MsgTrace[i];
    if (e.time) {
      FILETIME ft;
      ft.dwLowDateTime = static_cast<DWORD>(e.time);
      ft.dwHighDateTime = static_cast<DWORD>(e.time >> 32);
      SYSTEMTIME t;
      memset(&t, 0, sizeof t);
      FileTimeToSystemTime(&ft, &t);
      DumpPrintf("%02u:%02u:%02u.%03u %c %4u %016llX %04X %016llX %016llX\r\n", t.wHour, t.wMinute, t.wSecond,
                 t.wMilliseconds, e.kind == MSGTRACE_ENTER ? 'S' : 'R', static_cast<unsigned>(e.tag),
                 (unsigned long long)reinterpret_cast<uintptr_t>(e.window), e.message,
                 (unsigned long long)e.wParam, (unsigned long long)e.lParam);
    }
    i = (i + 1) % MSGTRACE_RING_SIZE;
    // Traced procedures keep writing while the report runs; stop where the writer now stands.
    LONG now = g_nMsgTraceIndex;
    if (i == now || i == start) break;
  } while (true);
}

void TraceWindowMessage(int32_t kind, int32_t tag, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) return;
  LONG slot = g_nMsgTraceIndex;
  if (slot < 0 || slot >= MSGTRACE_RING_SIZE) slot = 0;
  g_nMsgTraceIndex = (slot + 1) % MSGTRACE_RING_SIZE;
  MSGTRACE_ENTRY& e = g_MsgTrace[slot];
  SYSTEMTIME local;
  GetLocalTime(&local);
  FILETIME ft;
  SystemTimeToFileTime(&local, &ft);
  e.kind = kind;
  e.tag = tag;
  e.window = window;
  e.message = message;
  e.wParam = wParam;
  uint64_t value = static_cast<uint64_t>(lParam);
  if (message == WM_NOTIFY && lParam && !IsBadReadPtr(reinterpret_cast<void*>(lParam), 24))
    value = static_cast<uint64_t>(static_cast<int64_t>(reinterpret_cast<const NMHDR*>(lParam)->code));
  e.lParam = value;
  e.time = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

static void LoadStringOr(UINT id, const char* fallback, char* out, int room) {
  if (LoadStringA(GetModuleHandleA(nullptr), id, out, room) <= 0) lstrcpynA(out, fallback, room);
}

static const char kErrorSeeDump[] = "Tarnwick error.\n\nIt is outputted to dump.txt for details.";

void ShowDebugMessage(char* text) {
  if (g_fEmergencySave) return;
  DumpOpen(text);
  DumpThreadContext(GetCurrentThread(), "Current thread dump");
  DumpMemoryInfo();
  DumpModules();
  DumpHistory();
  DumpClose();
  size_t used = strlen(text);
  LoadStringOr(IDS_DEBUG_SEE_DUMP, kErrorSeeDump, text + used, 1023);
  HWND owner = g_hwndMainFrame ? GetLastActivePopup(g_hwndMainFrame) : nullptr;
  ++g_nModalBoxCount;
  PlatformMessageBoxA(owner, text, "DebugMessage", MB_SETFOREGROUND | MB_ICONERROR);
  g_nModalBoxCount = 0;
}

// --- crash handler -----------------------------------------------------------------------------------
static volatile LONG s_inCrashHandler;

LONG WINAPI CrashHandler(EXCEPTION_POINTERS* info) {
  // A fault inside the report itself ends the process instead of looping.
  if (InterlockedExchange(&s_inCrashHandler, 1)) return EXCEPTION_EXECUTE_HANDLER;
  char heading[96];
  snprintf(heading, sizeof heading, "Exception code=%08X addr=%016llX",
           static_cast<unsigned>(info->ExceptionRecord->ExceptionCode),
           (unsigned long long)reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress));
  DumpOpen(heading);
  CONTEXT* copy = static_cast<CONTEXT*>(VirtualAlloc(nullptr, sizeof(CONTEXT), MEM_COMMIT, PAGE_READWRITE));
  if (copy) {
    *copy = *info->ContextRecord;
    DumpContext(copy);
    VirtualFree(copy, 0, MEM_RELEASE);
  }
  DumpHangInfo();
  DumpModules();
  DumpHistory();
  DumpClose();
  char text[300];
  LoadStringOr(IDS_CRASH_SEE_DUMP, kErrorSeeDump, text, sizeof text);
  PlatformMessageBoxA(nullptr, text, nullptr, MB_SYSTEMMODAL | MB_ICONERROR);
  return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashHandler() {
  InitDumpMutex();
  LoadPsapi();
  SetUnhandledExceptionFilter(CrashHandler);
}

void DebugExport(uint64_t rip, uint64_t rsp) {
  g_qwHangRip = rip;
  g_qwHangRsp = rsp;
  CONTEXT* context = static_cast<CONTEXT*>(VirtualAlloc(nullptr, sizeof(CONTEXT), MEM_COMMIT, PAGE_READWRITE));
  if (!context) return;
  RtlCaptureContext(context);
  EXCEPTION_RECORD record;
  memset(&record, 0, sizeof record);
  record.ExceptionAddress = reinterpret_cast<void*>(rip);
  EXCEPTION_POINTERS pointers = {&record, context};
  CrashHandler(&pointers);
  InterlockedExchange(&s_inCrashHandler, 0);
  VirtualFree(context, 0, MEM_RELEASE);
}

// --- debug log ----------------------------------------------------------------------------------------
static char s_debugLogPath[520];
static int s_debugLogFailureShown;

void GetDebugLogPath(char* out) {
  if (!s_debugLogPath[0]) {
    char folder[300];
    if (GetDocumentsFolder(folder)) snprintf(s_debugLogPath, sizeof s_debugLogPath, "%s\\TarnwickDebugLog.txt", folder);
  }
  strcpy(out, s_debugLogPath);
}

static HANDLE OpenDebugLog(const char* path, DWORD disposition) {
  WIDETEXT name;
  return CreateFileW(WideTextOf(&name, path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

void DebugLogWrite(const char* text, unsigned number) {
  char path[520];
  GetDebugLogPath(path);
  LockDump(5000);
  HANDLE log = path[0] ? OpenDebugLog(path, OPEN_ALWAYS) : INVALID_HANDLE_VALUE;
  if (log == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    UnlockDump();
    if (!s_debugLogFailureShown) {
      s_debugLogFailureShown = 1;
      WCHAR message[1200];
      WIDETEXT widePath;
      _snwprintf(message, 1200,
                 L"TarnwickDebugLog.txtファイルの作成に失敗しました。デバッグログは作成しません。\n\nエラーコード=%u\nファイルパス=%ls",
                 static_cast<unsigned>(error), WideTextOf(&widePath, path));
      message[1199] = 0;
      PlatformMessageBoxW(GetActiveWindow(), message, nullptr, MB_ICONERROR);
    }
    return;
  }
  DWORD size = SetFilePointer(log, 0, nullptr, FILE_END);
  if (size != INVALID_SET_FILE_POINTER && size > DEBUG_LOG_ROTATE_BYTES) {
    CloseHandle(log);
    char backup[528];
    strcpy(backup, path);
    char* dot = strrchr(backup, '.');
    char* slash = strrchr(backup, '\\');
    if (dot && (!slash || dot > slash)) *dot = 0;
    strcat(backup, ".bak");
    WIDETEXT from, to;
    MoveFileExW(WideTextOf(&from, path), WideTextOf(&to, backup), MOVEFILE_REPLACE_EXISTING);
    log = OpenDebugLog(path, CREATE_ALWAYS);
    if (log == INVALID_HANDLE_VALUE) {
      UnlockDump();
      return;
    }
  }
  SYSTEMTIME t;
  GetLocalTime(&t);
  char head[64];
  int n = snprintf(head, sizeof head, "%02u/%02u/%02u %02u:%02u:%02u.%03u (%5u) ", t.wYear % 100, t.wMonth, t.wDay,
                   t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, number);
  DWORD written;
  WriteFile(log, head, static_cast<DWORD>(n), &written, nullptr);
  if (text) WriteFile(log, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  WriteFile(log, "\r\n", 2, &written, nullptr);
  CloseHandle(log);
  UnlockDump();
}

int ShowDebugLog(char* outPath) {
  GetDebugLogPath(outPath);
  WIDETEXT file;
  HINSTANCE answer = ShellExecuteW(nullptr, nullptr, WideTextOf(&file, outPath), nullptr, L"", SW_SHOWNORMAL);
  INT_PTR code = reinterpret_cast<INT_PTR>(answer);
  if (code > 32) return 1;
  SetLastError(static_cast<DWORD>(code));
  return 0;
}
