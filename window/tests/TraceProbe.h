// What WindowTraceProbe.dll and the test that loads it into an editor share: the named
// block into which the probe copies the editor's message trace as the process ends.
#pragma once
#include <windows.h>

#include "platform/CrashReport.h"

constexpr const WCHAR* kTraceProbeBlockName = L"TwWindowTraceProbeBlock";

struct TraceProbeBlock {
  volatile LONG copied;    // 1 once the ring below is the editor's last
  LONG oldest;             // the editor's g_nMsgTraceIndex
  MSGTRACE_ENTRY ring[MSGTRACE_RING_SIZE];
};
