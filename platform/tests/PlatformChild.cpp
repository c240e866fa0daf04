// A second process for the platform tests: it crashes on purpose under the crash handler,
// writes internal-error reports, answers mapping hand-overs, or reports its parent.
//   TwPlatformChild crash [dated]     null dereference after 350 traced events
//   TwPlatformChild internal          two internal-error reports, exit 0
//   TwPlatformChild hang              a report through DebugExport, exit 0
//   TwPlatformChild badjump           a call to an unmapped address under the crash handler
//   TwPlatformChild badstack          a context section whose stack cannot be read, exit 0
//   TwPlatformChild receiver EVENT    windows "TwTestReceiver" / "TwTestVictim" until WM_CLOSE
//   TwPlatformChild parent            exit code = GetParentProcessId()
//   TwPlatformChild spawn ARGS...     runs this program again with ARGS, exit code passed on
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "platform/CrashReport.h"
#include "platform/CrossProcess.h"
#include "platform/InternalError.h"
#include "platform/LateBound.h"
#include "platform/ShellServices.h"
#include "platform/tests/Boxes.h"
#include "platform/tests/PlatformChildProtocol.h"

// Each value set before the fault is a fixed one that a test can look for in the report. The flags
// and breadcrumbs must therefore be in place before the write through the null pointer.
static int Crash(bool dated) {
  InitOsVersionFlags();
  InstallCrashHandler();
  BoxAnswers boxes(IDOK);
  if (dated) g_dwSpecialFlags |= 0x100;
  g_dwBugDetection = 0x5;
  g_DumpBreadcrumbs.textProcStage = 7;
  g_DumpBreadcrumbs.dispatchMessage = 0x111;
  g_DumpBreadcrumbs.inShellExecute = "http://example.invalid/page";
  // Event i carries message 0x400 + i, wParam i and lParam 2 * i, so the last one (i = 349) is
  // 0x55D, 349, 698. Even events are entries, odd ones returns. A mouse move follows each, making
  // 700 calls for 350 numbered events.
  for (int i = 0; i < CHILD_TRACE_EVENTS; ++i) {
    TraceWindowMessage(i % 2 ? MSGTRACE_RETURN : MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, reinterpret_cast<HWND>(0x1234),
                       CHILD_TRACE_FIRST_MESSAGE + i, i, 2 * i);
    TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, reinterpret_cast<HWND>(0x1234), WM_MOUSEMOVE, 0, 0);
  }
  // The target is volatile so that the compiler must keep the write and cannot drop it as having
  // no effect.
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 3;
}

static int Internal() {
  InstallCrashHandler();
  BoxAnswers boxes(IDOK);
  // Set directly before the report, so that no other call can change the last error in between.
  // The second report repeats this with 0.
  SetLastError(5);
  TW_INTERNAL_ERROR("first report");
  SetLastError(0);
  ReportInternalError(nullptr, "C:\\src\\text\\Store.cpp", 77);
  return 0;
}

static int Hang() {
  InstallCrashHandler();
  BoxAnswers boxes(IDOK);
  uint64_t stack[64];
  // The words run from 0x1000 to 0x103F, so each stack slot has a value of its own that can be
  // recognised in the output.
  for (int i = 0; i < 64; ++i) stack[i] = 0x1000 + i;
  DebugExport(CHILD_HANG_RIP, reinterpret_cast<uintptr_t>(stack));
  return 0;
}

static int BadJump() {
  InstallCrashHandler();
  BoxAnswers boxes(IDOK);
  // The pointer itself is volatile, so the compiler has to read it at run time and make a real
  // call. Address 0x10 lies in the low range that Windows keeps unmapped.
  void (*volatile nowhere)() = reinterpret_cast<void (*)()>(0x10);
  nowhere();
  return 3;
}

// Unwinding from a stack that is not there must end the walk, not the report.
static int BadStack() {
  InstallCrashHandler();
  DumpOpen("bad stack");
  // VirtualAlloc returns page-aligned memory, which meets the alignment a CONTEXT needs.
  CONTEXT* context = static_cast<CONTEXT*>(VirtualAlloc(nullptr, sizeof(CONTEXT), MEM_COMMIT, PAGE_READWRITE));
  // Captures genuine registers first; only Rsp is replaced afterwards, so the stack is the one
  // thing wrong with the context.
  RtlCaptureContext(context);
  // Reserved but never committed: a read here faults, and no later allocation can land in the
  // range. Rsp points to its middle, so reads a little above or below fault too.
  void* reserved = VirtualAlloc(nullptr, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
  context->Rsp = reinterpret_cast<uintptr_t>(reserved) + 0x8000;
  DumpContext(context);
  DumpClose();
  return 0;
}

// lstrcpynA writes at most readable bytes including the terminator, so a short block gets a cut
// text: with 8 bytes only the first 7 characters are stored. The block is released even when it
// could not be mapped.
static void WriteAnswer(HANDLE block, const char* text) {
  SIZE_T readable;
  char* view = static_cast<char*>(MapReceivedBlock(block, &readable));
  if (view && readable > 0) lstrcpynA(view, text, static_cast<int>(readable));
  ReleaseReceivedBlock(block, view);
}

// Null while no victim window exists, so a repeated destroy does nothing and a repeated make
// returns the existing window.
static HWND s_victim;

static LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case MSG_SUM_BYTES: {
      // {u32 count; count bytes}: the count comes from another process and is bounded here.
      SIZE_T readable;
      HANDLE block = reinterpret_cast<HANDLE>(lParam);
      const unsigned char* view = static_cast<const unsigned char*>(MapReceivedBlock(block, &readable));
      // Stays -2 when the block cannot be mapped or is too short for its count, which sets such
      // failures apart from an empty list, whose sum is 0.
      LRESULT sum = -2;
      if (view && readable >= 4) {
        uint32_t count;
        memcpy(&count, view, 4);
        // With 7 readable bytes and a count of 10, the count becomes 3, the bytes that really
        // follow it.
        if (count > readable - 4) count = static_cast<uint32_t>(readable - 4);
        sum = 0;
        for (uint32_t i = 0; i < count; ++i) sum += view[4 + i];
      }
      ReleaseReceivedBlock(block, const_cast<unsigned char*>(view));
      return sum;
    }
    case MSG_ANSWER_TEXT: {
      char text[64];
      sprintf(text, "answer from %lu", static_cast<unsigned long>(GetCurrentProcessId()));
      WriteAnswer(reinterpret_cast<HANDLE>(wParam), text);
      return 1;
    }
    case MSG_SLOW_SEND:
      // The wait comes before the block is touched, so a sender with a shorter timeout has already
      // given up when it is released.
      Sleep(1500);
      ReleaseReceivedBlock(reinterpret_cast<HANDLE>(lParam), nullptr);
      return 5;
    case MSG_SLOW_REQUEST:
      Sleep(1500);
      WriteAnswer(reinterpret_cast<HANDLE>(wParam), "late");
      return 1;
    case MSG_REFUSE_REQUEST:
      WriteAnswer(reinterpret_cast<HANDLE>(wParam), "refused");
      return -1;
    case MSG_FILL_REQUEST: {
      SIZE_T readable;
      HANDLE block = reinterpret_cast<HANDLE>(wParam);
      char* view = static_cast<char*>(MapReceivedBlock(block, &readable));
      if (view) memset(view, 'A', readable);
      ReleaseReceivedBlock(block, view);
      return 1;
    }
    case MSG_DESTROY_VICTIM:
      if (s_victim) DestroyWindow(s_victim);
      s_victim = nullptr;
      return 0;
    case MSG_MAKE_VICTIM:
      if (!s_victim)
        s_victim = CreateWindowExW(0, L"TwTestVictim", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
      return reinterpret_cast<LRESULT>(s_victim);
    // Closing leads through WM_DESTROY to PostQuitMessage, which ends the message loop in Receiver
    // and lets the process exit with 0.
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The named event is set only once the window exists, so a test that waits for it can then find
// the window. When creation fails, the result is 2 and the event stays unset.
static int Receiver(const char* eventName) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ReceiverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TwTestReceiver";
  RegisterClassW(&wc);
  // RegisterClassW has already copied the structure, so the same variable can describe the second
  // class.
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"TwTestVictim";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"TwTestReceiver", L"TwTestReceiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (!window) return 2;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
  if (ready) {
    SetEvent(ready);
    CloseHandle(ready);
  }
  // A forgotten receiver must not outlive the test run.
  SetTimer(window, 1, 30000, [](HWND w, UINT, UINT_PTR, DWORD) { DestroyWindow(w); });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// Returns the exit code of the new process, -1 when it could not be started, or -2 when it has not
// ended within ten seconds; in that case it is left running.
static int Spawn(const char* args) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  char line[1024];
  // The quotes keep a program path with spaces in one piece; args follow exactly as they were
  // given.
  snprintf(line, sizeof line, "\"%s\" %s", self, args);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  DWORD code = static_cast<DWORD>(-2);
  if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  if (!strcmp(argv[1], "crash")) return Crash(argc > 2 && !strcmp(argv[2], "dated"));
  if (!strcmp(argv[1], "internal")) return Internal();
  if (!strcmp(argv[1], "hang")) return Hang();
  if (!strcmp(argv[1], "badjump")) return BadJump();
  if (!strcmp(argv[1], "badstack")) return BadStack();
  if (!strcmp(argv[1], "receiver") && argc > 2) return Receiver(argv[2]);
  if (!strcmp(argv[1], "parent")) return static_cast<int>(GetParentProcessId());
  if (!strcmp(argv[1], "spawn") && argc > 2) {
    // The arguments are taken from the raw command line, because argv has already lost their
    // quoting. The 7 skips the length of " spawn ", so for "spawn parent" the new process gets
    // "parent".
    const char* rest = strstr(GetCommandLineA(), " spawn ");
    return rest ? Spawn(rest + 7) : 1;
  }
  return 1;
}
