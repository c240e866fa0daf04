// The resident process's side of tab mode: it makes a common frame for each tab group an
// editor asks for (WMX_COMMFRAME_REQUEST code 0, which the resident window procedure takes
// with the other codes of that request, app/ResidentWindow.cpp), each on a thread of its own with an
// instance of its own, and ends the frame threads when it closes.
//
// THREAD        | STARTED BY                   | MEMORY IT WRITES                       | HOW IT STOPS
// frame thread  | MakeCommonFrame (resident)   | its frame instance; its start block's  | its frame window is destroyed (last
//               |                              | frame field and event; its table entry | tab left, closed, or EndFrameThreads
//               |                              |                                        | asks it): WM_QUIT ends its loop
//
// The table of frame threads is guarded by a critical section: the resident thread reads
// it, each frame thread enters and clears its own entry.
#pragma once
#include <windows.h>

struct EditorInstance;

constexpr int COMMON_FRAME_THREADS_MAX = 1000;

// The answer to WMX_COMMFRAME_REQUEST code 0: a new frame for the group in the low word of
// the argument (topmost with bit 16), or null.
HWND MakeCommonFrame(EditorInstance* resident, LPARAM argument);
// Asks every frame thread to end and waits for them (100 ms at a time, at most 30 times).
// A thread that does not end in that time is left running (and said so in the trace):
// ending it by force could leave a lock of the process held.
void EndFrameThreads(EditorInstance* resident);
// Frame threads running now.
int RunningFrameThreads();
// One of the 64 tab groups has a frame window that exists and is not idle: the frames'
// half of what keeps a temporarily resident process alive.
bool CommonFramesInUse(EditorInstance* resident);
