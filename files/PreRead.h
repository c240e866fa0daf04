// The pre-read thread of the resident process: reads the beginning of a file the user is
// likely to open next, so that the system's file cache holds it when a window opens it.
// A window writes the path into the shared 260-byte field and posts WM_USER to the
// thread (PREREAD_REQUEST); any other thread message (PREREAD_CANCEL) interrupts a read.
#pragma once
#include <windows.h>

#include "platform/Messages.h"  // PreReadMessage

constexpr DWORD PREREAD_CHUNK = 512;
constexpr int PREREAD_MAX_CHUNKS = 1025;

// Starts the idle-priority thread over the path field; its id (0 on failure).
DWORD StartPreReadThread(const char* pathField);
// WM_QUIT, then up to 5000 ms for the thread to end; one that does not is reported and
// left to end by itself (it holds nothing of the process but its file).
void StopPreReadThread();
// Whether a request path passes the checks: "X:\" and a name with an extension.
int IsPreReadPath(const char* path);
// Files the thread opened and read since the process started, and the bytes it read.
LONG PreReadFileCount();
LONG64 PreReadByteCount();
// Requests the thread took out of its queue, and the ones it has finished with (those
// taken together count once): a caller knows by them that a request it posted was seen
// to its end, whatever the thread did with it.
void PreReadRequestCounts(LONG* taken, LONG* finished);
