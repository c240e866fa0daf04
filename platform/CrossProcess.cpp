/*
 * Passes blocks of memory to windows of other processes and limits how long slow storage can hold
 * up a caller. A sender fills an unnamed mapping, duplicates its handle into the process owning
 * the target window and sends the duplicate's value in a message with a time-out; a duplicate that
 * never arrived, or was not taken after a time-out, is closed from here. File times on slow drives
 * are read by a worker thread that shares a counted request with the caller and answers with a
 * posted thread message. The network part normalises a path, then either logs on to its server or
 * reconnects its drive letter.
 */
#include "platform/CrossProcess.h"

#include <shlobj.h>
#include <winnetwk.h>
#include <string.h>
#include <wchar.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/ShellServices.h"
#include "platform/EnvSwitchBits.h"

// --- mapping hand-over ----------------------------------------------------------------------

HANDLE CreateSharedMemory(uint32_t bytes) {
  // The system fills such a block with zeros, so bytes nobody writes read as an empty text. A size
  // of 0 makes the call fail.
  return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, nullptr);
}

void* MapSharedMemory(HANDLE mapping) { return MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0); }

// Duplicates into the window's process and keeps that process open for a later close of the
// duplicate; *process is null on failure.
static HANDLE DuplicateIntoWindowProcess(HWND window, HANDLE handle, HANDLE* process) {
  *process = nullptr;
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(window, &pid) || !pid) return nullptr;
  HANDLE target = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
  if (!target) return nullptr;
  HANDLE remote = nullptr;
  // The value in remote has a meaning only inside the target process. CloseHandle here would act
  // on an unrelated handle or none, which is why CloseRemote exists.
  if (!DuplicateHandle(GetCurrentProcess(), handle, target, &remote, 0, TRUE, DUPLICATE_SAME_ACCESS) || !remote) {
    CloseHandle(target);
    return nullptr;
  }
  *process = target;
  return remote;
}

HANDLE DuplicateHandleToWindow(HWND window, HANDLE handle) {
  HANDLE process;
  HANDLE remote = DuplicateIntoWindowProcess(window, handle, &process);
  // Without the process handle this side cannot take the duplicate back, so closing it is left to
  // the receiver.
  if (process) CloseHandle(process);
  return remote;
}

static HandOverHookFn s_handOverHook;

HandOverHookFn SetHandOverHook(HandOverHookFn hook) {
  HandOverHookFn old = s_handOverHook;
  s_handOverHook = hook;
  return old;
}

static void CloseRemote(HANDLE process, HANDLE remote) {
  // Taking it back into this process closes it there; not every system accepts a null target.
  HANDLE local = nullptr;
  // DUPLICATE_CLOSE_SOURCE closes the handle in the other process even when the duplication
  // reports an error; only a copy that was really made needs closing here.
  if (DuplicateHandle(process, remote, GetCurrentProcess(), &local, 0, FALSE,
                      DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS) &&
      local)
    CloseHandle(local);
}

// Whether the value in the other process still names our block: a byte changed through our
// view must show through a view of that handle. A value the receiver closed and that now names
// something else fails the test and is left alone.
static bool RemoteIsOurBlock(HANDLE process, HANDLE remote, HANDLE block) {
  HANDLE copy = nullptr;
  // A failure, for instance because the value no longer names a handle there, counts as "not
  // ours", and the caller then closes nothing.
  if (!DuplicateHandle(process, remote, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) || !copy)
    return false;
  bool same = false;
  // Two views of one mapping show the same memory. The volatile pointers keep the compiler from
  // dropping the write and the restore or assuming what the second view holds.
  volatile unsigned char* ours = static_cast<unsigned char*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  volatile unsigned char* theirs = static_cast<unsigned char*>(MapViewOfFile(copy, FILE_MAP_READ, 0, 0, 0));
  if (ours && theirs) {
    unsigned char kept = ours[0];
    // XOR with a nonzero constant changes the byte whatever it was: 0x00 becomes 0xA5 and 0x41
    // becomes 0xE4. A foreign block would have to hold exactly that value to pass.
    ours[0] = static_cast<unsigned char>(kept ^ 0xA5);
    same = theirs[0] == static_cast<unsigned char>(kept ^ 0xA5);
    // The content must be put back, because the receiver may still read this block.
    ours[0] = kept;
  }
  if (theirs) UnmapViewOfFile(const_cast<unsigned char*>(theirs));
  if (ours) UnmapViewOfFile(const_cast<unsigned char*>(ours));
  CloseHandle(copy);
  return same;
}

// A hand-over whose send timed out. Some systems still deliver such a message later, others
// drop it when the sender gives up, so the duplicate may or may not be taken. Sent messages
// are handled in order: once a later empty message has been handled, the receiver either
// took the block and closed the handle, or will never see it.
struct PendingHandOver {
  HANDLE process;  // the receiver's process (PROCESS_DUP_HANDLE)
  HANDLE remote;   // the duplicate's value there
  HANDLE block;    // our own handle, kept for the identity test
};

// Ends the life of the record: both handles and the memory go here. It runs once for a record,
// either from the callback or directly when the callback could not be registered.
static void SettleHandOver(PendingHandOver* pending) {
  if (RemoteIsOurBlock(pending->process, pending->remote, pending->block)) CloseRemote(pending->process, pending->remote);
  CloseHandle(pending->process);
  CloseHandle(pending->block);
  TW_FREE(pending);
}

static void CALLBACK HandOverSettled(HWND, UINT, ULONG_PTR data, LRESULT) {
  SettleHandOver(reinterpret_cast<PendingHandOver*>(data));
}

// Makes its own duplicates of the process and block handles, because the senders close theirs as
// soon as SendWithHandle returns, long before the callback may run.
static void WatchTimedOutHandOver(HWND window, HANDLE process, HANDLE remote, HANDLE block) {
  PendingHandOver* pending = static_cast<PendingHandOver*>(TW_ALLOC(LPTR, sizeof(PendingHandOver)));
  if (!pending) return;
  HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, process, self, &pending->process, 0, FALSE, DUPLICATE_SAME_ACCESS)) pending->process = nullptr;
  if (!DuplicateHandle(self, block, self, &pending->block, 0, FALSE, DUPLICATE_SAME_ACCESS)) pending->block = nullptr;
  if (!pending->process || !pending->block) {
    if (pending->process) CloseHandle(pending->process);
    if (pending->block) CloseHandle(pending->block);
    TW_FREE(pending);
    return;
  }
  pending->remote = remote;
  // WM_NULL asks the receiver for nothing; its completion only shows that the earlier message has
  // been passed. The record belongs to the callback once this call succeeds.
  if (!SendMessageCallbackA(window, WM_NULL, 0, 0, HandOverSettled, reinterpret_cast<ULONG_PTR>(pending)))
    SettleHandOver(pending);  // the window is gone: nothing there will take the block any more
}

// A send that failed for another reason than the time-out never reached the receiver, so the
// duplicate is closed at once; after a time-out it is watched until the receiver's queue has
// moved past the message.
static LRESULT SendWithHandle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD limit,
                              HANDLE process, HANDLE remote, HANDLE block, int* sent) {
  if (s_handOverHook) s_handOverHook(window, remote);
  DWORD_PTR result = 0;
  // A failed send need not set an error code. Without this reset a stale ERROR_TIMEOUT from an
  // earlier call could send the failure down the wrong branch below.
  SetLastError(0);
  LRESULT ok = SendMessageTimeoutA(window, message, wParam, lParam, flags, limit, &result);
  DWORD error = GetLastError();
  *sent = ok != 0;
  if (!ok && error != ERROR_TIMEOUT) CloseRemote(process, remote);
  else if (!ok) WatchTimedOutHandOver(window, process, remote, block);
  // A receiver may itself answer -1, so the result alone cannot tell failure from an answer; *sent
  // does.
  return ok ? static_cast<LRESULT>(result) : -1;
}

// The data is copied in and the view removed before the handle is duplicated, so the receiver
// finds the block complete. With null data the block arrives filled with zeros.
LRESULT SendViaMapping(HWND window, UINT message, WPARAM wParam, const void* data, uint32_t bytes, DWORD timeoutMs) {
  HANDLE block = CreateSharedMemory(bytes);
  if (!block) return -1;
  void* view = MapSharedMemory(block);
  if (!view) {
    CloseHandle(block);
    return -1;
  }
  if (data && bytes) memcpy(view, data, bytes);
  UnmapViewOfFile(view);
  LRESULT result = -1;
  HANDLE process;
  HANDLE remote = DuplicateIntoWindowProcess(window, block, &process);
  if (remote) {
    int sent;
    result = SendWithHandle(window, message, wParam, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                            timeoutMs, process, remote, block, &sent);
    if (!sent) result = -1;
    // Must come after the send, since SendWithHandle needs the process handle to close or watch
    // the duplicate.
    CloseHandle(process);
  }
  // This drops only our own handle; the memory lives on while the receiver holds its duplicate or
  // a view.
  CloseHandle(block);
  return result;
}

static void MarkNoAnswer(HANDLE block) {
  unsigned char* view = static_cast<unsigned char*>(MapSharedMemory(block));
  if (!view) return;
  view[0] = NO_ANSWER_MARK0;
  view[1] = NO_ANSWER_MARK1;
  UnmapViewOfFile(view);
}

// Returns null only when the block could not be created. A failed duplication, send or answer
// still gives a block, and the caller must close it in each case.
HANDLE RequestViaMapping(HWND window, UINT message, uint32_t bytes) {
  if (bytes < 2) bytes = 2;  // room for the no-answer mark
  HANDLE block = CreateSharedMemory(bytes);
  if (!block) return nullptr;
  int answered = 0;
  HANDLE process;
  HANDLE remote = DuplicateIntoWindowProcess(window, block, &process);
  if (remote) {
    int sent;
    LRESULT result = SendWithHandle(window, message, reinterpret_cast<WPARAM>(remote), 0,
                                    SMTO_ABORTIFHUNG | SMTO_BLOCK, REQUEST_VIA_MAPPING_TIMEOUT_MS, process, remote,
                                    block, &sent);
    // An answer of -1, or a window destroyed in the meantime, counts as no answer even though the
    // message was delivered.
    answered = sent && result != -1 && IsWindow(window);
    CloseHandle(process);
  }
  if (!answered) MarkNoAnswer(block);
  return block;
}

int RequestTextViaMapping(HWND window, UINT message, char* output, uint32_t bytes) {
  if (!output || bytes == 0) return 1;
  HANDLE block = RequestViaMapping(window, message, bytes);
  // Set before the block is tested, so a block that could not be created or mapped leaves the
  // no-answer text in output.
  output[0] = static_cast<char>(NO_ANSWER_MARK0);
  if (bytes > 1) output[1] = 0;
  if (!block) return 1;
  const char* view = static_cast<const char*>(MapSharedMemory(block));
  if (view) {
    // The other process may leave the text unterminated; never read past the block.
    uint32_t n = 0;
    while (n + 1 < bytes && view[n]) ++n;
    // With bytes = 4 and the answer "abcdef" the loop stops at n = 3, so "abc" is copied and the
    // terminator lands in output[3]. The no-answer mark 0xFF, 0x00 passes through the same way as
    // a text of one character.
    memcpy(output, view, n);
    output[n] = 0;
    UnmapViewOfFile(view);
  }
  CloseHandle(block);
  return 1;
}

void* MapReceivedBlock(HANDLE block, SIZE_T* readable) {
  *readable = 0;
  if (!block) return nullptr;
  void* view = MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) return nullptr;
  MEMORY_BASIC_INFORMATION info;
  // The region size is rounded up to whole pages: a block made with 10 bytes reports 4096 where
  // pages have that size. It bounds what may be read and is not the sender's byte count. If the
  // query fails, the view is returned with *readable still 0.
  if (VirtualQuery(view, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT) *readable = info.RegionSize;
  return view;
}

void ReleaseReceivedBlock(HANDLE block, void* view) {
  if (view) UnmapViewOfFile(view);
  if (block) CloseHandle(block);
}

// --- file time --------------------------------------------------------------------------------

// The worker and the caller each hold a reference; the last one out frees the request, so a
// caller that is slow to write its cancel mark never touches freed memory.
struct FileTimeRequest {
  // Set by the caller when its wait runs out. The worker tests it just before posting, so an
  // answer can still slip out; the tag deals with that one.
  volatile LONG cancelled;
  DWORD callerThread;
  HANDLE doneEvent;
  char folder[1040];
  char file[1040];
  // Starts at 2, one for each side.
  volatile LONG references;
  LONG tag;  // travels with the answer so that a late answer is not taken for a later request
};

static UINT s_fileTimeMessage;
static volatile LONG s_nextFileTimeTag;

// Registration gives the same number for the same name throughout the session, so caching it
// changes nothing. After a failure the cached value stays 0 and the next call tries again.
UINT FileTimeMessage() {
  if (!s_fileTimeMessage) s_fileTimeMessage = RegisterWindowMessageA("TwTimeStampAsync");
  return s_fileTimeMessage;
}

static BOOL ReadFileTimeDirect(const char* file, FILETIME* out) {
  WIDETEXT name;
  // The sharing flags let the file be opened while another program has it open for reading or
  // writing. A folder cannot be opened this way and fails.
  HANDLE handle = CreateFileW(WideTextOf(&name, file), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FALSE;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL ok = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (ok) *out = info.ftLastWriteTime;
  return ok;
}

// Read only by the worker thread. The direct path calls ReadFileTimeDirect itself, so a
// replacement has no effect there.
static FileTimeProbeFn s_fileTimeProbe = ReadFileTimeDirect;

FileTimeProbeFn SetFileTimeProbe(FileTimeProbeFn probe) {
  FileTimeProbeFn old = s_fileTimeProbe;
  s_fileTimeProbe = probe ? probe : ReadFileTimeDirect;
  return old;
}

static void ReleaseFileTimeRequest(FileTimeRequest* request) {
  // The decrement returns the new count, so just one of the two threads sees 0 and frees the
  // request.
  if (InterlockedDecrement(&request->references) == 0) {
    CloseHandle(request->doneEvent);
    TW_FREE(request);
  }
}

static DWORD WINAPI FileTimeThread(void* parameter) {
  FileTimeRequest* request = static_cast<FileTimeRequest*>(parameter);
  FILETIME time = {0, 0};
  // A file that cannot be read is still answered, with time 0. The caller then gets zeros while
  // *timedOut stays 0, which distinguishes this from a missing answer.
  if (!s_fileTimeProbe(request->file, &time)) time.dwLowDateTime = time.dwHighDateTime = 0;
  if (!request->cancelled) {
    // x64 messages carry 64 bits in wParam: the whole time goes there and the tag in lParam.
    WPARAM whole = (static_cast<WPARAM>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    PostThreadMessageA(request->callerThread, FileTimeMessage(), whole, request->tag);
  }
  // Signalled after the post, because the caller looks into its queue as soon as the event wakes
  // it and does not wait again.
  SetEvent(request->doneEvent);
  // From here on the request may be gone, so nothing may touch it.
  ReleaseFileTimeRequest(request);
  return 0;
}

int IsSlowDrivePath(const char* path) {
  if (!path) return 0;
  // UNC paths are recognised by their text alone, without asking the system about the server.
  if (path[0] == '\\' && path[1] == '\\') return 1;
  char c = path[0];
  if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':') {
    char root[4] = {c, ':', '\\', 0};
    // Removable, optical, RAM and network drives and letters without a root all count as slow.
    return GetDriveTypeA(root) != DRIVE_FIXED;
  }
  return 0;
}

// Reads directly when neither path is slow, otherwise through the worker. On the worker path both
// outputs are always written; a missing answer, or a request or thread that could not be created,
// gives zeros and *timedOut = 1.
void GetFileTimeAsyncEx(const char* folder, const char* file, DWORD* timeLow, DWORD* timeHigh, int* timedOut,
                        DWORD limitMs, int forceThread) {
  if (timedOut) *timedOut = 0;
  if (!forceThread && !IsSlowDrivePath(folder) && !IsSlowDrivePath(file)) {
    FILETIME time;
    if (ReadFileTimeDirect(file, &time)) {
      *timeLow = time.dwLowDateTime;
      *timeHigh = time.dwHighDateTime;
    }
    return;
  }
  UINT message = FileTimeMessage();
  MSG probe;  // the answer is posted to this thread, which therefore needs its queue now
  PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  FileTimeRequest* request = static_cast<FileTimeRequest*>(TW_ALLOC(LPTR, sizeof(FileTimeRequest)));
  HANDLE thread = nullptr;
  if (request) {
    request->callerThread = GetCurrentThreadId();
    request->doneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CopyTextBounded(request->folder, folder ? folder : "", sizeof request->folder);
    CopyTextBounded(request->file, file ? file : "", sizeof request->file);
    request->tag = InterlockedIncrement(&s_nextFileTimeTag);
    // Both references are counted before the thread starts, since the worker may finish and
    // release its own before CreateThread even returns.
    request->references = 2;
    if (request->doneEvent) thread = CreateThread(nullptr, 0x100000, FileTimeThread, request, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    // No worker exists in this case, so the request is freed directly, without the reference
    // count.
    if (!thread) {
      if (request->doneEvent) CloseHandle(request->doneEvent);
      TW_FREE(request);
      request = nullptr;
    }
  }
  if (request) {
    // Closing the handle does not stop the thread; the event and the message report its result.
    CloseHandle(thread);
    // This wait handles no messages, so the calling thread's windows stand still for up to
    // limitMs.
    DWORD waited = WaitForSingleObject(request->doneEvent, limitMs);
    if (waited == WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE)) {
        // If request 7 was abandoned and its answer turns up during request 8, it is removed from
        // the queue here and skipped, as 7 is not 8. If no matching answer is found, the code
        // falls through to the timed-out result.
        if (msg.hwnd || msg.lParam != request->tag) continue;  // a late answer to an abandoned request
        *timeLow = static_cast<DWORD>(msg.wParam);
        *timeHigh = static_cast<DWORD>(static_cast<uint64_t>(msg.wParam) >> 32);
        ReleaseFileTimeRequest(request);
        return;
      }
    } else {
      InterlockedExchange(&request->cancelled, 1);
    }
    ReleaseFileTimeRequest(request);
  }
  *timeLow = 0;
  *timeHigh = 0;
  if (timedOut) *timedOut = 1;
}

void GetFileTimeAsync(const char* folder, const char* file, DWORD* timeLow, DWORD* timeHigh, int* timedOut) {
  GetFileTimeAsyncEx(folder, file, timeLow, timeHigh, timedOut, FILE_TIME_TIMEOUT_MS, 0);
}

// --- network paths --------------------------------------------------------------------------------

static int IsDriveLetter(WCHAR c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

void NormalizeFileUrlWide(WCHAR* path) {
  if (!path) return;
  if (_wcsnicmp(path, L"file:", 5) == 0) memmove(path, path + 5, (wcslen(path + 5) + 1) * sizeof(WCHAR));
  for (WCHAR* p = path; *p; ++p)
    if (*p == L'/') *p = L'\\';
  size_t slashes = 0;
  while (path[slashes] == L'\\') ++slashes;
  if (slashes >= 3) {
    // With five leading backslashes the text from index 3 on moves to the front, which leaves two.
    memmove(path, path + slashes - 2, (wcslen(path + slashes - 2) + 1) * sizeof(WCHAR));
    slashes = 2;
  }
  if (slashes && IsDriveLetter(path[slashes]) && path[slashes + 1] == L':')
    memmove(path, path + slashes, (wcslen(path + slashes) + 1) * sizeof(WCHAR));
}

static const char kServerLogonFailed[] =
    "Server logon failed. If you can access it, Turn opton on \"Environment - Debug\" - \"Other troubleshooting\" - "
    "\"Disable auto-logon when opening \\\\server\\share\\...";

// Has the shell list the server's folders, with owner as parent for any logon dialog. Returns 0
// only when that listing fails; a path that is not UNC, lacks memory or cannot be parsed or bound
// returns 1, so the caller goes on.
int EnsureServerLogon(HWND owner, const WCHAR* path) {
  if (!path || path[0] != L'\\' || path[1] != L'\\') return 1;
  const WCHAR* end = wcschr(path + 2, L'\\');
  // A bare "\\server" without a further backslash, or an empty server name, is not checked.
  if (!end || end == path + 2) return 1;
  // The count includes the two leading backslashes: for "\\srv\share" it is 5, and the copy is
  // "\\srv".
  size_t n = end - path;
  WCHAR* server = static_cast<WCHAR*>(TW_ALLOC(LPTR, static_cast<uint32_t>((n + 1) * sizeof(WCHAR))));
  if (!server) return 1;
  memcpy(server, path, n * sizeof(WCHAR));
  server[n] = 0;
  int ok = 1;
  IShellFolder* desktop = nullptr;
  if (SUCCEEDED(SHGetDesktopFolder(&desktop)) && desktop) {
    LPITEMIDLIST items = nullptr;
    if (SUCCEEDED(desktop->ParseDisplayName(owner, nullptr, server, nullptr, &items, nullptr)) && items) {
      IShellFolder* folder = nullptr;
      if (SUCCEEDED(desktop->BindToObject(items, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))) &&
          folder) {
        IEnumIDList* list = nullptr;
        HRESULT hr = folder->EnumObjects(owner, SHCONTF_FOLDERS, &list);
        if (FAILED(hr)) ok = 0;
        // The list can be null even after success, when there is nothing to enumerate.
        if (list) list->Release();
        folder->Release();
      }
      CoTaskMemFree(items);
    }
    desktop->Release();
  }
  TW_FREE(server);
  if (!ok) {
    WIDETEXT text;
    PlatformMessageBoxW(owner, WideTextOf(&text, kServerLogonFailed), nullptr, MB_ICONERROR);
  }
  return ok;
}

static DWORD(APIENTRY* s_wnetGetConnection)(LPCWSTR, LPWSTR, LPDWORD);
static DWORD(APIENTRY* s_wnetRestoreConnection)(HWND, LPCWSTR);
static DWORD(APIENTRY* s_wnetAddConnection2)(LPNETRESOURCEW, LPCWSTR, LPCWSTR, DWORD);
static DWORD(APIENTRY* s_wnetAddConnection3)(HWND, LPNETRESOURCEW, LPCWSTR, LPCWSTR, DWORD);
static int s_mprTried;

static void BindMpr() {
  // Marked as tried before the work starts, so a failed load is not repeated and the pointers then
  // stay null for the life of the process.
  if (s_mprTried) return;
  s_mprTried = 1;
  char path[MAX_PATH + 16];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  // The longest accepted path has 259 characters; the 9 bytes of "\MPR.DLL" with its terminator
  // fit in the extra 16.
  if (n == 0 || n >= MAX_PATH) return;
  strcpy(path + n, "\\MPR.DLL");
  HMODULE mpr = LoadLibraryA(path);
  if (!mpr) return;
  // The library is not unloaded afterwards, which keeps these pointers valid.
  s_wnetGetConnection = reinterpret_cast<decltype(s_wnetGetConnection)>(GetProcAddress(mpr, "WNetGetConnectionW"));
  s_wnetRestoreConnection =
      reinterpret_cast<decltype(s_wnetRestoreConnection)>(GetProcAddress(mpr, "WNetRestoreConnectionW"));
  s_wnetAddConnection2 = reinterpret_cast<decltype(s_wnetAddConnection2)>(GetProcAddress(mpr, "WNetAddConnection2W"));
  s_wnetAddConnection3 = reinterpret_cast<decltype(s_wnetAddConnection3)>(GetProcAddress(mpr, "WNetAddConnection3W"));
}

// Returns 1 when the letter is usable or was reconnected, 0 when it is local, could not be
// reconnected or logons are switched off.
int RestoreNetworkDrive(HWND owner, const char* path) {
  if (g_dwSpecialFlags & SPECIAL_NO_NETWORK_LOGON) return 0;
  if (!path || !IsDriveLetter(static_cast<unsigned char>(path[0])) || path[1] != ':') return 0;
  BindMpr();
  if (!s_wnetGetConnection) return 0;
  char root[4] = {path[0], ':', '\\', 0};
  UINT type = GetDriveTypeA(root);
  // A letter without a root is let through, because a remembered but disconnected network drive
  // looks like that.
  if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_CDROM) return 0;
  WCHAR local[3] = {static_cast<WCHAR>(path[0]), L':', 0};
  WCHAR remote[256];
  remote[0] = 0;
  // One element fewer than the buffer holds, leaving the last for the terminator set below.
  DWORD units = 255;
  DWORD rc = s_wnetGetConnection(local, remote, &units);
  if (rc == NO_ERROR || rc == ERROR_NOT_CONNECTED) return 1;
  // ERROR_CONNECTION_UNAVAIL means the connection is remembered but not active now; remote then
  // names the share to connect again.
  if (rc != ERROR_CONNECTION_UNAVAIL || !remote[0] || !s_wnetAddConnection3) return 0;
  remote[255] = 0;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  NETRESOURCEW resource;
  memset(&resource, 0, sizeof resource);
  resource.dwType = RESOURCETYPE_DISK;
  resource.lpLocalName = local;
  resource.lpRemoteName = remote;
  // Null name and password stand for the current user's defaults. The flags let the system ask for
  // others and keep the connection remembered.
  rc = s_wnetAddConnection3(owner, &resource, nullptr, nullptr, CONNECT_INTERACTIVE | CONNECT_UPDATE_PROFILE);
  SetCursor(old);
  return rc == NO_ERROR;
}

int EnsureNetworkPath(HWND owner, const char* path) {
  // Switched-off logons count as success here, whereas RestoreNetworkDrive answers 0 for the same
  // bit.
  if (g_dwSpecialFlags & SPECIAL_NO_NETWORK_LOGON) return 1;
  if (!path || !path[0]) return 0;
  WIDETEXT wide;
  const WCHAR* text = WideTextOf(&wide, path);
  size_t units = wcslen(text);
  // A copy of its own, since NormalizeFileUrlWide changes the text in place.
  WCHAR* copy = static_cast<WCHAR*>(TW_ALLOC(LPTR, static_cast<uint32_t>((units + 1) * sizeof(WCHAR))));
  if (!copy) return 0;
  memcpy(copy, text, (units + 1) * sizeof(WCHAR));
  NormalizeFileUrlWide(copy);
  int result = 1;
  if (copy[0] == L'\\' && copy[1] == L'\\') {
    result = EnsureServerLogon(owner, copy);
  } else if (IsDriveLetter(copy[0]) && copy[1] == L':') {
    WCHAR root[4] = {copy[0], L':', L'\\', 0};
    // Only a network drive (or a remembered one now without a root) can be reconnected;
    // a removable or optical drive is as ready as it is.
    const UINT type = GetDriveTypeW(root);
    if (type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR) {
      // IsDriveLetter has limited the character to A-Z and a-z, so narrowing it loses nothing.
      char narrowRoot[4] = {static_cast<char>(copy[0]), ':', '\\', 0};
      result = RestoreNetworkDrive(owner, narrowRoot);
    }
  }
  TW_FREE(copy);
  return result;
}
