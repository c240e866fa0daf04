// The progress box of a long operation on the editor window's own thread (re-wrapping a
// whole document, marking every match, large loads and saves). The operation keeps the
// object on its stack and steps it with a growing count. The box shows only once the
// operation has run for more than a second, so short ones never flash a window; while it
// stands, keys, clicks and commands for the editor are dropped (the operation may not be
// entered again) and paints, timers and sent messages still run.
#pragma once
#include <windows.h>
#include <stdint.h>

enum : int {
  IDD_PROGRESS = 1550,          // "Processing..." and the counter; Cancel hidden until enabled
  IDC_PROGRESS_CAPTION = 1284,
  IDC_PROGRESS_COUNTER = 1285,
  IDC_PROGRESS_CANCEL = 1977,
};

struct ProgressDialog {
  HWND owner;                   // the editor's top-level window; disabled while the box stands
  HWND window;                  // null until shown
  uint32_t lastTick;            // at the start, then at the last refresh of the counter
  uint32_t nextPump;            // the count at which the queue is looked at next
  int32_t total;                // 0: unknown
  int32_t shown;                // the count the counter line shows
  int32_t current;              // the count of the last step
  uint16_t templateId;
  char text[100];               // the caption line (internal text); empty: the template's
  int32_t cancelEnabled;
  int32_t cancelled;            // set by Cancel; the operation reads it after each step
  HINSTANCE module = nullptr;   // where the template lives (null: the program)
  DWORD (*tick)() = nullptr;    // null: GetTickCount (tests step time themselves)
};

ProgressDialog* ProgressBind(ProgressDialog* p, HWND owner);
void ProgressInit(ProgressDialog* p, uint32_t start, int32_t total, int32_t templateId);
void ProgressSetText(ProgressDialog* p, const char* text);
void ProgressEnableCancel(ProgressDialog* p, int32_t enable);
int32_t ProgressGetPosition(const ProgressDialog* p);
void ProgressStep(ProgressDialog* p, uint32_t count);
// Once after the operation, whether or not the box was ever shown.
void ProgressClose(ProgressDialog* p);
// The counter line: empty for 0, " %d%%, %d/%d" with a total, " %d" without.
void ProgressFormatText(const ProgressDialog* p, char* out, int size);
INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
