// The crash report "dump.txt", the ring of the last window messages it prints, the
// breadcrumbs other parts leave for it, and the optional debug log. Reports of all editor
// processes of the user are serialised by the mutex "TarnwickDumpMutexV820".
#pragma once
#include <windows.h>
#include <stdint.h>

constexpr int MSGTRACE_RING_SIZE = 300;
constexpr int32_t MSGTRACE_ENTER = 1;   // printed as 'S'
constexpr int32_t MSGTRACE_RETURN = 2;  // printed as 'R'
// Tags of the traced window procedures.
constexpr int32_t TRACE_TAG_TEXT_WINDOW = 52313;
constexpr int32_t TRACE_TAG_FRAME_WINDOW = 47147;
constexpr int32_t TRACE_TAG_END_SESSION_WINDOW = 56531;
constexpr uint32_t DEBUG_LOG_ROTATE_BYTES = 0x9FFFFF;  // moved to .bak once past this

// One event of the message ring. A slot never written has time 0.
struct MSGTRACE_ENTRY {
  int32_t kind;      // MSGTRACE_ENTER or MSGTRACE_RETURN
  uint64_t time;     // local time as a FILETIME value
  int32_t tag;
  HWND window;
  uint32_t message;
  uint64_t wParam;
  uint64_t lParam;   // for WM_NOTIFY the notification code
};
static_assert(sizeof(MSGTRACE_ENTRY) == 56, "ring entry size");

extern MSGTRACE_ENTRY g_MsgTrace[MSGTRACE_RING_SIZE];
extern volatile LONG g_nMsgTraceIndex;  // the oldest slot, where the next event goes

// Values written by other parts as they run and printed in the report's footer.
struct DumpBreadcrumbs {
  int32_t foldStage;       // F
  int32_t marginCounter;   // T
  int32_t textProcStage;   // K
  int32_t undoStage;       // U
  HWND dispatchWindow;     // D
  uint32_t dispatchMessage;  // M
  uint32_t dispatchPhase;    // P
  HWND functionKeyBar;     // FK
  HWND functionKeyButtons[4];  // F0-F3
  const char* inShellExecute;  // the link being opened, or null
};
extern DumpBreadcrumbs g_DumpBreadcrumbs;

extern volatile DWORD g_dwBugDetection;  // printed by the next report header and cleared
extern uint64_t g_qwHangRip, g_qwHangRsp;  // stored by DebugExport
extern volatile int g_fEmergencySave;     // set by the crash handler while it saves documents
extern int g_nModalBoxCount;              // raised while the internal-error box is up
extern HMODULE g_hPsapi;                  // PSAPI.DLL when loaded at start-up

// --- report sections ----------------------------------------------------------------------
void InitDumpMutex();
void LoadPsapi();  // start-up: PSAPI.DLL into g_hPsapi
void DumpOpen(const char* heading);
void DumpClose();
void DumpWrite(const void* bytes, DWORD count);
void DumpWriteStr(const char* text);
void DumpContext(CONTEXT* context);   // the context is unwound in place
void DumpThreadContext(HANDLE thread, const char* title);
void DumpHangInfo();
void DumpMemoryInfo();
void DumpModules();
void DumpHistory();
// The name the report takes inside its folder: "dump.txt", or a dated name while bit 0x100 of
// SpecialFlags is set. Appends to out and returns the end.
char* DumpFileName(char* out);

// Records one event; WM_MOUSEMOVE is never recorded. No lock, no allocation.
void TraceWindowMessage(int32_t kind, int32_t tag, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Writes a full report for the text and shows it with string 652 appended. text must have
// room for 1024 more bytes.
void ShowDebugMessage(char* text);

// --- the crash handler and the hang export ------------------------------------------------------
LONG WINAPI CrashHandler(EXCEPTION_POINTERS* info);
void InstallCrashHandler();  // InitDumpMutex, LoadPsapi, SetUnhandledExceptionFilter
// Stores the registers of a hung thread and writes a report through the crash handler.
void DebugExport(uint64_t rip, uint64_t rsp);

// --- debug log --------------------------------------------------------------------------------------
void GetDebugLogPath(char* out);  // 520 bytes
void DebugLogWrite(const char* text, unsigned number);
int ShowDebugLog(char* outPath);
