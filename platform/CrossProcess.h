// Hand-over of data to a window of another editor process: an anonymous page-file mapping
// whose handle is duplicated into the process that owns the window and passed in a message
// sent with a short time-out. Also the two guards against slow network storage: a file's
// time read on a worker thread with a limit, and making a network path reachable.
#pragma once
#include <windows.h>
#include <stdint.h>

// A block that got no answer starts with these two bytes.
constexpr unsigned char NO_ANSWER_MARK0 = 0xFF;
constexpr unsigned char NO_ANSWER_MARK1 = 0x00;

constexpr DWORD SEND_VIA_MAPPING_TIMEOUT_MS = 300;
// A request whose sender waits for the work itself (a macro loading a project through a
// pane) gives the receiver that long; a hung receiver still ends the wait at once.
constexpr DWORD SEND_VIA_MAPPING_WORK_TIMEOUT_MS = 10000;
constexpr DWORD REQUEST_VIA_MAPPING_TIMEOUT_MS = 1000;
constexpr DWORD FILE_TIME_TIMEOUT_MS = 3000;

// --- the sender's side ------------------------------------------------------------------------
HANDLE CreateSharedMemory(uint32_t bytes);       // read-write, unnamed; null on failure
void* MapSharedMemory(HANDLE mapping);           // whole mapping, all access; null on failure
// The handle's value inside the process owning the window (same access, inheritable), or null.
HANDLE DuplicateHandleToWindow(HWND window, HANDLE handle);
// Copies the data into a new block and sends (message, wParam, block handle as lParam).
// Returns the receiver's result, or -1 when the send failed or timed out. After a time-out the
// duplicate is closed in the other process once its window has moved past the message without
// taking it; that check is answered to this thread, so it must keep pumping messages.
LRESULT SendViaMapping(HWND window, UINT message, WPARAM wParam, const void* data, uint32_t bytes,
                       DWORD timeoutMs = SEND_VIA_MAPPING_TIMEOUT_MS);
// Sends (message, block handle as wParam, 0) and returns the block, which the caller maps,
// reads and closes. Without an answer the block starts with the no-answer mark.
HANDLE RequestViaMapping(HWND window, UINT message, uint32_t bytes);
// RequestViaMapping and a copy of the answer text (at most bytes - 1 bytes and a terminator)
// into output, which holds at least `bytes` bytes. Returns 1; without an answer output is "\xFF".
int RequestTextViaMapping(HWND window, UINT message, char* output, uint32_t bytes);

// Tests only: called between the duplication and the send with the window and the handle's
// value in the receiving process. Null removes it.
typedef void (*HandOverHookFn)(HWND window, HANDLE remote);
HandOverHookFn SetHandOverHook(HandOverHookFn hook);

// --- the receiver's side ------------------------------------------------------------------------
// A block handed over in a message belongs to the receiver. Map it with MapReceivedBlock:
// *readable gets the bytes that can really be read, and every count found inside the block
// must be bounded by it. ReleaseReceivedBlock unmaps and closes the handle; call it before
// the window procedure returns, also when the view could not be made.
void* MapReceivedBlock(HANDLE block, SIZE_T* readable);
void ReleaseReceivedBlock(HANDLE block, void* view);

// --- file time on slow storage --------------------------------------------------------------------
// 1 for a UNC path or a drive letter whose root is not a fixed drive; 0 otherwise (relative too).
int IsSlowDrivePath(const char* path);
// Last-write time of file (relative to the current folder, which the caller set to folder).
// On slow storage the time is read on a worker thread with a 3000 ms limit; when no answer
// comes, both parts are 0 and *timedOut (when given) is 1. A file that cannot be opened on the
// direct path leaves the outputs untouched.
void GetFileTimeAsync(const char* folder, const char* file, DWORD* timeLow, DWORD* timeHigh, int* timedOut);
// The same with a chosen limit and the thread path forced (tests).
void GetFileTimeAsyncEx(const char* folder, const char* file, DWORD* timeLow, DWORD* timeHigh, int* timedOut,
                        DWORD limitMs, int forceThread);
// The worker thread reads the time through this; tests replace it to play slow storage.
typedef BOOL (*FileTimeProbeFn)(const char* file, FILETIME* out);
FileTimeProbeFn SetFileTimeProbe(FileTimeProbeFn probe);  // null restores the real one
UINT FileTimeMessage();  // the registered "TwTimeStampAsync"

// --- network paths ---------------------------------------------------------------------------------
// "file:" removed, '/' made '\', at most two leading backslashes, none before a drive letter.
void NormalizeFileUrlWide(WCHAR* path);
int EnsureServerLogon(HWND owner, const WCHAR* path);
int RestoreNetworkDrive(HWND owner, const char* path);
int EnsureNetworkPath(HWND owner, const char* path);
