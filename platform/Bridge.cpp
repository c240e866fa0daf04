/*
 * Lets this process use 32-bit DLLs it cannot load itself by passing the work to a helper process.
 * A request is a thread message carrying an event; the caller waits for that event while still
 * pumping its own messages, then takes the reply from its queue. Larger arguments and answers
 * travel in file mappings whose handles are passed between the processes. The functions with a
 * bridged flag call straight into the DLL when it is 0. They share one helper, held in g_bridge
 * without a lock, and a request without a living helper answers 0.
 */
#include "platform/Bridge.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "platform/BridgeLayout.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

constexpr WORD kMachineI386 = 0x14C;
// Applied twice when stopping, once after the request to quit and once after termination, so a
// stop can block for up to 20 seconds.
constexpr DWORD kQuitWaitMs = 10000;

// A null process means there is no helper. broken records that a request ended through the
// helper's exit, a failed wait or the user's choice, and it stays set until it is taken, cleared
// or a new start is tried.
struct BridgeState {
  HANDLE process, thread;
  DWORD processId, threadId;
  int broken;
  int starts;
};
BridgeState g_bridge;

// The returned value is a handle in the helper's table and means nothing here, so it must not be
// passed to CloseHandle in this process. The source stays open and remains the caller's.
HANDLE DuplicateInto(HANDLE source) {
  HANDLE copy = nullptr;
  if (!g_bridge.process ||
      !DuplicateHandle(GetCurrentProcess(), source, g_bridge.process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// Drops an answer left over from a request that ended without taking it, so that it is
// not taken for the answer of the next one.
void DropStaleReplies() {
  MSG msg;
  // The window value -1 selects only messages posted to the thread itself, which is how replies
  // arrive.
  while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), BRIDGE_REPLY, BRIDGE_REPLY, PM_REMOVE)) {
  }
}

bool AskBreak() {
  // The default button is No, so a stray Enter keeps the connection.
  const int answer = PlatformMessageBoxW(nullptr, L"Break 64-32 connection?", L"Vessa",
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST | MB_SETFOREGROUND);
  return answer == IDYES;
}

// Input, commands and timers are thrown away during a request, so that they do not start new work
// in the program while a call is still open. Mouse moves pass, and so does the close command,
// which leads to the question about breaking the connection.
bool DroppedDuringRequest(const MSG& msg) {
  const UINT m = msg.message;
  if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEMOVE) ||
      (m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK) || m == WM_COMMAND || m == WM_TIMER)
    return true;
  // The low four bits of a system command are used by Windows itself and have to be masked off
  // before comparing.
  return m == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) != SC_CLOSE;
}

// Takes every message but the reply; true when the user asked to break the connection.
bool PumpDuringRequest(bool* quit, WPARAM* quitCode) {
  MSG msg;
  // The two ranges leave out BRIDGE_REPLY, so the reply stays in the queue for BridgeRequest to
  // pick up after the event.
  while (PeekMessageW(&msg, nullptr, 0, BRIDGE_REPLY - 1, PM_REMOVE) ||
         PeekMessageW(&msg, nullptr, BRIDGE_REPLY + 1, 0xFFFFFFFF, PM_REMOVE)) {
    // Only noted here: the request goes on, and BridgeRequest posts the quit again when it is
    // over.
    if (msg.message == WM_QUIT) {
      *quit = true;
      *quitCode = msg.wParam;
      continue;
    }
    if (DroppedDuringRequest(msg)) continue;
    if ((msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE) || msg.message == WMX_CLOSE_DEFERRED) {
      if (AskBreak()) return true;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

bool FileThere(const WCHAR* path) {
  DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The size includes the terminator: "ab" takes 3 bytes, or 6 when wide. A null text is counted as
// one byte.
size_t StringBytes(const void* s, bool wide) {
  if (!s) return 1;
  return wide ? (wcslen(static_cast<const WCHAR*>(s)) + 1) * 2 : strlen(static_cast<const char*>(s)) + 1;
}

// Length in units of a terminated text inside [p, p + bytes); -1 when no terminator fits.
long BoundedUnits(const char* p, size_t bytes, bool wide) {
  if (wide) {
    // An odd last byte is ignored, so 5 bytes hold 2 units. The loop compares single bytes, so p
    // need not be aligned.
    const size_t units = bytes / 2;
    for (size_t i = 0; i < units; ++i)
      if (p[2 * i] == 0 && p[2 * i + 1] == 0) return static_cast<long>(i);
    return -1;
  }
  const void* end = memchr(p, 0, bytes);
  return end ? static_cast<long>(static_cast<const char*>(end) - p) : -1;
}

typedef int64_t (*DirectFn8)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t);
typedef int64_t (*DirectFn16)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                              int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t);
typedef int64_t (*DirectFn32)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                              int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                              int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                              int64_t, int64_t, int64_t, int64_t, int64_t);

// Calls with 8, 16 or 32 arguments, whichever is the first that fits: 9 arguments use the form
// with 16, and the other 7 are zero. Extra arguments do no harm because in the 64-bit Windows
// convention the caller cleans up the stack. Only integers and pointers can be passed this way,
// since floating-point arguments travel in other registers.
int64_t CallDirect(FARPROC fn, const int64_t* in, int count) {
  int64_t s[32] = {};
  for (int i = 0; i < count && i < 32; ++i) s[i] = in[i];
  if (count <= 8) return reinterpret_cast<DirectFn8>(fn)(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
  if (count <= 16)
    return reinterpret_cast<DirectFn16>(fn)(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10],
                                            s[11], s[12], s[13], s[14], s[15]);
  return reinterpret_cast<DirectFn32>(fn)(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11],
                                          s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21],
                                          s[22], s[23], s[24], s[25], s[26], s[27], s[28], s[29], s[30], s[31]);
}

// Modules and functions of the helper are 32-bit values stored in wider types, so cutting them
// back loses nothing.
uint32_t Low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

HANDLE AnswerHandle(uint64_t answer) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(answer)); }

}  // namespace

int IsBridgeBroken() { return g_bridge.broken; }
int TakeBridgeBroken() {
  int was = g_bridge.broken;
  g_bridge.broken = 0;
  return was;
}
void ClearBridgeBroken() { g_bridge.broken = 0; }
int BridgeStartCount() { return g_bridge.starts; }

// A wait of zero time only asks for the state: a timeout means the process is still running.
int IsBridgeAlive() { return g_bridge.process && WaitForSingleObject(g_bridge.process, 0) == WAIT_TIMEOUT; }

int StartBridgeProcess() {
  g_bridge.broken = 0;
  if (IsBridgeAlive()) return 1;
  // Reached when there is no helper or the last one has ended; in the second case this closes its
  // handles before they are overwritten.
  StopBridgeProcess();
  // Only the program folder's helper is started, by its full path: a name handed to the
  // system's search would also find one in the current folder or along the PATH.
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut, so it is refused just like a failure.
  WCHAR* slash = n && n < MAX_PATH ? wcsrchr(path, L'\\') : nullptr;
  // The 16 units cover the backslash, the 14 characters of the file name and the terminator.
  if (!slash || (slash - path) + 16 >= MAX_PATH) return 0;
  wcscpy(slash + 1, L"TwDll64x32.bin");
  if (!FileThere(path)) return 0;
  WCHAR line[MAX_PATH + 40];
  // The quotes keep a folder name with spaces in one argument. The line is built in a local array
  // because CreateProcessW may write to it.
  swprintf(line, sizeof line / sizeof line[0], L"\"%ls\" /W%lu", path, GetCurrentProcessId());
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(path, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  g_bridge.process = pi.hProcess;
  g_bridge.thread = pi.hThread;
  g_bridge.processId = pi.dwProcessId;
  g_bridge.threadId = pi.dwThreadId;
  ++g_bridge.starts;
  // GetCurrentProcess gives a pseudo handle that would mean the helper itself over there;
  // duplicating it makes a real handle to this process.
  HANDLE self = DuplicateInto(GetCurrentProcess());
  // The helper's thread has no queue until it asks for messages: the post fails until then.
  for (int i = 0; i < 100; ++i) {
    // The helper is told this thread's id, and BridgeRequest looks for replies in the queue of the
    // thread it runs on, so requests belong on the thread that started the helper.
    if (PostThreadMessageW(g_bridge.threadId, BRIDGEREQ_HELLO, GetCurrentThreadId(), reinterpret_cast<LPARAM>(self)))
      return 1;
    if (!IsBridgeAlive()) break;
    Sleep(10);
  }
  StopBridgeProcess();
  return 0;
}

// Asks the helper to quit first and terminates it only when it has not ended in time. The waits do
// not pump messages, so the windows of this thread stand still meanwhile.
void StopBridgeProcess() {
  if (!g_bridge.process) return;
  if (WaitForSingleObject(g_bridge.process, 0) == WAIT_TIMEOUT) {
    PostThreadMessageW(g_bridge.threadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(g_bridge.process, kQuitWaitMs) == WAIT_TIMEOUT) {
      TerminateProcess(g_bridge.process, 0);
      WaitForSingleObject(g_bridge.process, kQuitWaitMs);
    }
  }
  CloseHandle(g_bridge.process);
  if (g_bridge.thread) CloseHandle(g_bridge.thread);
  g_bridge.process = g_bridge.thread = nullptr;
  g_bridge.processId = g_bridge.threadId = 0;
}

// Returns 0 when the helper is gone, the post fails, the connection breaks or no reply is found. A
// real answer of 0 looks the same, and only the broken flag tells a break apart.
uint64_t BridgeRequest(UINT message, LPARAM lParam) {
  if (!IsBridgeAlive()) return 0;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!event) return 0;
  HANDLE remote = DuplicateInto(event);
  // This has to come before the post; afterwards it could remove the very answer being waited for.
  DropStaleReplies();
  if (!remote || !PostThreadMessageW(g_bridge.threadId, message, reinterpret_cast<WPARAM>(remote), lParam)) {
    CloseHandle(event);
    return 0;
  }
  // Lets windows that the helper opens during the call come to the front.
  AllowSetForegroundWindow(g_bridge.processId);
  bool quit = false;
  WPARAM quitCode = 0;
  // The event stands first because the wait reports the lowest signalled index: an answer still
  // counts when the helper exits right after giving it.
  HANDLE waits[2] = {event, g_bridge.process};
  for (;;) {
    // Input that stood in the queue before the wait counts too: the stale-reply sweep has
    // already looked at the queue, and a plain wait would only wake for newer input.
    DWORD r = MsgWaitForMultipleObjectsEx(2, waits, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_OBJECT_0 + 1 || r == WAIT_FAILED) {
      g_bridge.broken = 1;
      break;
    }
    if (PumpDuringRequest(&quit, &quitCode)) {
      g_bridge.broken = 1;
      break;
    }
  }
  CloseHandle(event);
  if (g_bridge.broken) StopBridgeProcess();
  // The pump took the quit message out of the queue, so it is posted again for the caller's own
  // message loop.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  MSG reply;
  // The reply must already be queued when the event is signalled, because nothing waits for it
  // here.
  if (g_bridge.broken || !PeekMessageW(&reply, reinterpret_cast<HWND>(-1), BRIDGE_REPLY, BRIDGE_REPLY, PM_REMOVE))
    return 0;
  // The casts drop any sign extension of lParam, and wParam supplies the upper half. With wParam 1
  // and lParam 2 the answer is 0x100000002.
  const uint64_t low = static_cast<uint32_t>(reply.lParam);
  if (static_cast<uint32_t>(reply.wParam) == 0) return low;
  return (static_cast<uint64_t>(static_cast<uint32_t>(reply.wParam)) << 32) | low;
}

// Takes over the mapping and closes it on success and failure alike, so the caller must not use it
// again. The helper's duplicate keeps the memory alive.
uint64_t BridgeRequestWithHandle(UINT message, HANDLE mapping) {
  if (!mapping) return 0;
  HANDLE remote = DuplicateInto(mapping);
  CloseHandle(mapping);
  if (!remote) return 0;
  return BridgeRequest(message, reinterpret_cast<LPARAM>(remote));
}

uint64_t BridgeRequestWithData(UINT message, const void* data, size_t size) {
  // Without data, size is no length but the value sent as lParam.
  if (!data) return BridgeRequest(message, static_cast<LPARAM>(size));
  if (!IsBridgeAlive() || size == 0) return 0;
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                      static_cast<DWORD>(size), nullptr);
  if (!mapping) return 0;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
  if (!view) {
    CloseHandle(mapping);
    return 0;
  }
  memcpy(view, data, size);
  UnmapViewOfFile(view);
  return BridgeRequestWithHandle(message, mapping);
}

// On success the caller owns both view and mapping and gives them to CloseBridgeMapping; on
// failure the mapping is closed here. The size comes back in whole pages, so a 5-byte answer
// reports 4096, and readers must find the end of the data by its terminator.
const void* MapBridgeAnswer(HANDLE mapping, size_t* size) {
  *size = 0;
  if (!mapping) return nullptr;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  MEMORY_BASIC_INFORMATION info;
  if (!view || !VirtualQuery(view, &info, sizeof info)) {
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    return nullptr;
  }
  *size = info.RegionSize;
  return view;
}

void CloseBridgeMapping(HANDLE mapping, const void* view) {
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
}

HMODULE LoadLibraryBridged(const char* path, int* bridged) {
  *bridged = 0;
  WIDETEXT wide;
  // The altered search path makes Windows look for the DLL's own dependencies in the DLL's folder.
  HMODULE module = LoadLibraryExW(WideTextOf(&wide, path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // A load that failed for another reason than a 32-bit image also ends here, with null and
  // bridged still 0.
  if (module || GetExeMachine(path) != kMachineI386) return module;
  if (!IsBridgeAlive() && !StartBridgeProcess()) return nullptr;
  const uint64_t answer = BridgeRequestWithData(BRIDGEREQ_LOADLIBRARY, path, strlen(path) + 1);
  if (!answer) return nullptr;
  *bridged = 1;
  // This handle is valid only in the helper. It has to be kept together with the bridged flag and
  // used through the functions below.
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(static_cast<uint32_t>(answer)));
}

int FreeLibraryBridged(HMODULE module, int bridged) {
  if (!module) return 0;
  if (!bridged) return FreeLibrary(module) ? 1 : 0;
  return BridgeRequest(BRIDGEREQ_FREELIBRARY, static_cast<LPARAM>(Low32(module))) ? 1 : 0;
}

DWORD GetModuleFileNameBridged(HMODULE module, char* buffer, DWORD size, int bridged) {
  if (!size) return 0;
  buffer[0] = 0;
  if (!bridged) {
    DWORD n = GetModuleFileNameA(module, buffer, size);
    // A result that fills the buffer means the name was cut; it is turned into an empty name, as
    // in the bridged case.
    if (n >= size) buffer[0] = 0, n = 0;
    return n;
  }
  HANDLE mapping = AnswerHandle(BridgeRequest(BRIDGEREQ_MODULEFILENAME, static_cast<LPARAM>(Low32(module))));
  size_t bytes = 0;
  const char* view = static_cast<const char*>(MapBridgeAnswer(mapping, &bytes));
  if (!view) return 0;
  long n = BoundedUnits(view, bytes, false);
  DWORD length = 0;
  // The name must leave room for its terminator: 10 characters need a size of at least 11.
  if (n >= 0 && static_cast<DWORD>(n) < size) {
    memcpy(buffer, view, static_cast<size_t>(n) + 1);
    length = static_cast<DWORD>(n);
  }
  CloseBridgeMapping(mapping, view);
  return length;
}

FARPROC GetProcAddressBridged(HMODULE module, const char* name, int bridged) {
  if (!module || !name) return nullptr;
  if (!bridged) return GetProcAddress(module, name);
  const size_t length = strlen(name);
  if (length > BRIDGE_PROC_NAME_MAX) return nullptr;
  char record[4 + BRIDGE_PROC_NAME_MAX + 1];
  const uint32_t handle = Low32(module);
  memcpy(record, &handle, 4);
  memcpy(record + 4, name, length + 1);
  // The record is 4 bytes of module handle, then the name with its terminator, so "Init" makes 9
  // bytes.
  const uint64_t address = BridgeRequestWithData(BRIDGEREQ_GETPROCADDRESS, record, length + 5);
  return reinterpret_cast<FARPROC>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
}

// For BRIDGEREQ_CALLTEXT the two paths differ in ownership. A direct call stores the DLL's own
// pointer in text, while a bridged call stores a copy that the caller must free with TW_FREE and
// returns 1 or 0.
int64_t CallBridged(UINT kind, FARPROC function, int count, const int64_t* args, const uint8_t* isString,
                    int bridged, void** text, int wide) {
  if (text) *text = nullptr;
  if (count > BRIDGE_CALL_SLOTS) count = BRIDGE_CALL_SLOTS;
  if (!bridged) {
    const int64_t value = CallDirect(function, args, count);
    if (kind == BRIDGEREQ_CALLTEXT && text) *text = reinterpret_cast<void*>(static_cast<intptr_t>(value));
    return value;
  }
  if (!IsBridgeAlive()) return 0;
  // The first pass adds up the text sizes and the second fills the record, so both must use the
  // same StringBytes. For the arguments 5 and "ab", slot 0 holds 5, slot 1 holds the record size
  // as the offset of the text, and 3 bytes follow.
  size_t total = sizeof(BridgeCallRecord) + 4;
  for (int i = 0; i < count; ++i)
    if (isString[i]) total += StringBytes(reinterpret_cast<const void*>(static_cast<intptr_t>(args[i])), wide);
  auto* record = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, total));
  if (!record) return 0;
  auto* head = reinterpret_cast<BridgeCallRecord*>(record);
  head->wide = wide ? 1 : 0;
  head->function = Low32(reinterpret_cast<const void*>(function));
  head->count = static_cast<uint32_t>(count);
  size_t at = sizeof(BridgeCallRecord);
  for (int i = 0; i < count; ++i) {
    if (!isString[i]) {
      // Plain arguments are cut to 32 bits, so -1 arrives as 0xFFFFFFFF.
      head->slots[i] = static_cast<uint32_t>(args[i]);
      continue;
    }
    const void* s = reinterpret_cast<const void*>(static_cast<intptr_t>(args[i]));
    const size_t bytes = StringBytes(s, wide);
    // Marks the slot as an offset from the start of the record instead of a value, since an
    // address of this process means nothing in the helper.
    head->kinds[i] = 1;
    head->slots[i] = static_cast<uint32_t>(at);
    if (s) memcpy(record + at, s, bytes);
    at += bytes;
  }
  const uint64_t answer = BridgeRequestWithData(kind, record, total);
  TW_FREE(record);
  if (kind != BRIDGEREQ_CALLTEXT) return static_cast<int64_t>(answer);
  HANDLE mapping = AnswerHandle(answer);
  size_t bytes = 0;
  const char* view = static_cast<const char*>(MapBridgeAnswer(mapping, &bytes));
  if (!view) return 0;
  // A text that runs to the end of the mapping is cut there rather than read past it.
  long units = BoundedUnits(view, bytes, wide != 0);
  if (units < 0) units = static_cast<long>(wide ? bytes / 2 : bytes);
  const size_t unit = wide ? 2 : 1;
  // One unit more than the text in zeroed memory gives the copy a terminator even when the text
  // was cut.
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (static_cast<size_t>(units) + 1) * unit));
  if (copy) memcpy(copy, view, static_cast<size_t>(units) * unit);
  CloseBridgeMapping(mapping, view);
  if (text) *text = copy;
  else if (copy) TW_FREE(copy);
  return copy ? 1 : 0;
}

// A direct call returns the DLL's own list and leaves owned null. A bridged call returns a copy
// whose text pointers point into that same copy, so they stay valid until owned goes to
// FreeBridgedFilters.
void* EnumFiltersBridged(FARPROC enumerate, int bridged, void** owned) {
  *owned = nullptr;
  if (!enumerate) return nullptr;
  if (!bridged) return reinterpret_cast<void* (WINAPI*)(void)>(reinterpret_cast<void*>(enumerate))();
  HANDLE mapping =
      AnswerHandle(BridgeRequest(BRIDGEREQ_ENUMFILTERS, static_cast<LPARAM>(Low32(reinterpret_cast<void*>(enumerate)))));
  size_t bytes = 0;
  const char* view = static_cast<const char*>(MapBridgeAnswer(mapping, &bytes));
  if (!view) return nullptr;
  // The copy ends with a zero record of its own: the helper's list may fill the mapping to
  // its last byte, and a reader walks until a record's first word is not 40.
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes + BRIDGE_FILTER_RECORD));
  if (!copy) {
    CloseBridgeMapping(mapping, view);
    return nullptr;
  }
  memcpy(copy, view, bytes);
  CloseBridgeMapping(mapping, view);
  size_t at = 0;
  for (; at + BRIDGE_FILTER_RECORD <= bytes; at += BRIDGE_FILTER_RECORD) {
    uint32_t size;
    memcpy(&size, copy + at, 4);
    if (size != BRIDGE_FILTER_RECORD) break;
    for (size_t field : BRIDGE_FILTER_TEXT_FIELDS) {
      uint32_t offset;
      // The helper sends 4-byte offsets from the start of the answer, and each is replaced in
      // place by a full pointer of this process. memcpy is used because the fields need not be
      // aligned.
      memcpy(&offset, copy + at + field, 4);
      // An offset outside the answer, or a text without its terminator there, is no text.
      const char* p = nullptr;
      if (offset && offset < bytes && BoundedUnits(copy + offset, bytes - offset, false) >= 0) p = copy + offset;
      memcpy(copy + at + field, &p, sizeof p);
    }
  }
  // at is never larger than bytes, so this write stays inside the extra record at the end. It also
  // ends the list when a record with another size stopped the loop.
  memset(copy + at, 0, 4);
  *owned = copy;
  return copy;
}

void FreeBridgedFilters(void* owned) {
  if (owned) TW_FREE(owned);
}

DWORD GetFilterVersionBridged(FARPROC version, int bridged) {
  if (!version) return 0;
  if (!bridged) return reinterpret_cast<DWORD(WINAPI*)(void)>(reinterpret_cast<void*>(version))();
  return static_cast<DWORD>(
      BridgeRequest(BRIDGEREQ_FILTERVERSION, static_cast<LPARAM>(Low32(reinterpret_cast<void*>(version)))));
}

// Converts a text through a filter DLL. parameter goes both ways: its text is sent along and is
// overwritten with what the filter hands back. A bridged result is a movable global block that
// passes to the caller.
HGLOBAL CallFilterBridged(UINT kind, FARPROC function, HWND window, const void* text, UINT codePage, char* parameter,
                          UINT parameterSize, int bridged) {
  const bool wide = kind == BRIDGEREQ_FILTERWIDE;
  if (!bridged) {
    if (wide)
      return reinterpret_cast<HGLOBAL(WINAPI*)(HWND, const WCHAR*, char*, UINT)>(reinterpret_cast<void*>(function))(
          window, static_cast<const WCHAR*>(text), parameter, parameterSize);
    return reinterpret_cast<HGLOBAL(WINAPI*)(HWND, const char*, UINT, char*, UINT)>(reinterpret_cast<void*>(function))(
        window, static_cast<const char*>(text), codePage, parameter, parameterSize);
  }
  if (!IsBridgeAlive()) return nullptr;
  // The length is bounded because the parameter may fill its buffer without a terminator; one is
  // added when the record is written.
  const size_t p = parameter ? strnlen(parameter, parameterSize) : 0;
  const size_t t = StringBytes(text, wide);
  // The record is the head, the parameter with its terminator, then the text with its own. For
  // "ab" and the narrow text "xyz" that is 3 + 4 bytes after the head.
  const size_t total = sizeof(BridgeConversionRecord) + p + 1 + t;
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(total), nullptr);
  char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, total)) : nullptr;
  if (!view) {
    if (mapping) CloseHandle(mapping);
    return nullptr;
  }
  BridgeConversionRecord head = {Low32(reinterpret_cast<void*>(function)), Low32(window),
                                 static_cast<uint16_t>(codePage), parameterSize};
  memcpy(view, &head, sizeof head);
  if (p) memcpy(view + sizeof head, parameter, p);
  view[sizeof head + p] = 0;
  if (text) memcpy(view + sizeof head + p + 1, text, t);
  UnmapViewOfFile(view);
  HANDLE answer = AnswerHandle(BridgeRequestWithHandle(kind, mapping));
  size_t bytes = 0;
  const char* got = static_cast<const char*>(MapBridgeAnswer(answer, &bytes));
  if (!got) return nullptr;
  HGLOBAL block = nullptr;
  const long param = BoundedUnits(got, bytes, false);
  if (param >= 0) {
    if (parameter && parameterSize) {
      // A longer parameter is cut to fit: with a size of 4, "abcdef" comes back as "abc".
      const size_t n = static_cast<size_t>(param) < parameterSize ? static_cast<size_t>(param) : parameterSize - 1;
      memcpy(parameter, got, n);
      parameter[n] = 0;
    }
    const char* converted = got + param + 1;
    const size_t left = bytes - static_cast<size_t>(param) - 1;
    // The converted text follows the parameter's terminator directly, so a wide text may start at
    // an odd address; BoundedUnits allows for that. Without a terminator the result is null,
    // although parameter has already been updated.
    const long units = BoundedUnits(converted, left, wide);
    if (units >= 0) {
      const size_t size = (static_cast<size_t>(units) + 1) * (wide ? 2 : 1);
      block = GlobalAlloc(GMEM_MOVEABLE, size);
      if (void* out = block ? GlobalLock(block) : nullptr) {
        memcpy(out, converted, size);
        GlobalUnlock(block);
      }
    }
  }
  CloseBridgeMapping(answer, got);
  return block;
}
