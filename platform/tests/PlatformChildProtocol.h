// What the platform tests and their child process agree on.
#pragma once
#include <windows.h>
#include <stdint.h>

constexpr int CHILD_TRACE_EVENTS = 350;
constexpr UINT CHILD_TRACE_FIRST_MESSAGE = 0x400;

// Messages of the child's "TwTestReceiver" window.
constexpr UINT MSG_SUM_BYTES = WM_APP + 1;       // lParam block {u32 count; bytes}: the sum
constexpr UINT MSG_ANSWER_TEXT = WM_APP + 2;     // wParam block: "answer from <pid>"
constexpr UINT MSG_SLOW_SEND = WM_APP + 3;       // waits 1500 ms, then takes lParam's block
constexpr UINT MSG_SLOW_REQUEST = WM_APP + 4;    // waits 1500 ms, then answers "late"
constexpr UINT MSG_REFUSE_REQUEST = WM_APP + 5;  // writes text but returns -1
constexpr UINT MSG_DESTROY_VICTIM = WM_APP + 6;
constexpr UINT MSG_MAKE_VICTIM = WM_APP + 7;     // returns the "TwTestVictim" window
constexpr UINT MSG_FILL_REQUEST = WM_APP + 8;    // fills the whole block with 'A', no terminator

constexpr uint64_t CHILD_HANG_RIP = 0x0000000012345678ull;
