/*
 * Tracks the count of a long operation and, between its steps, shows a box and serves the thread's
 * message queue. ProgressStep drives everything: it decides when to look at the clock, creates or
 * refreshes the box, and takes messages one at a time. Cancel only sets a flag in the shared
 * object, which must outlive the box. ProgressClose gives the owner back its input.
 */
#include "platform/ProgressDialog.h"

#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"

namespace {

DWORD Now(const ProgressDialog* p) { return p->tick ? p->tick() : GetTickCount(); }

// What may start another command while the operation runs: never dispatched.
bool IsDroppedInput(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR || message == WM_SYSCHAR ||
         (message >= 0x200 && message <= 0x20E) || (message >= 0xA0 && message <= 0xA9) || message == WM_COMMAND ||
         message == WM_SYSCOMMAND;
}

// One message off the queue: the box's go to the box, input for anything else is dropped,
// the rest (paint, timers) runs so the editor keeps repainting.
void HandleOneMessage(ProgressDialog* p) {
  MSG msg;
  // Peeking also delivers messages sent from other threads, even when the queue holds nothing to
  // return.
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
  if (msg.message == WM_QUIT) {
    // The peek has removed the quit message, so it is posted again with its exit code for the
    // outer loop to find.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return;
  }
  if (p->window && (msg.hwnd == p->window || IsChild(p->window, msg.hwnd))) {
    if (IsDialogMessageW(p->window, &msg)) return;
  } else if (IsDroppedInput(msg.message)) {
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

HWND OwnerTop(const ProgressDialog* p) { return p->owner ? GetTopLevelWindow(p->owner) : nullptr; }

void ShowBox(ProgressDialog* p) {
  HINSTANCE module = p->module ? p->module : ProgramModule;
  HWND top = OwnerTop(p);
  p->window = CreateDialogParamW(module, MAKEINTRESOURCEW(p->templateId), top, ProgressDialogProc,
                                 reinterpret_cast<LPARAM>(p));
  // On failure the window stays null and the owner stays enabled; ProgressStep tries again after
  // more than another second.
  if (!p->window) return;
  if (p->text[0]) {
    WCHAR wide[100];
    InternalToWideN(wide, p->text, 100);
    SetDlgItemTextW(p->window, IDC_PROGRESS_CAPTION, wide);
  }
  // The caption and this flag are read only here, so changes made once the box stands do not reach
  // it.
  if (p->cancelEnabled) {
    if (HWND cancel = GetDlgItem(p->window, IDC_PROGRESS_CANCEL)) {
      ShowWindow(cancel, SW_SHOW);
      EnableWindow(cancel, TRUE);
    }
  }
  ShowWindow(p->window, SW_SHOW);
  SetActiveWindow(p->window);
  if (top) EnableTopLevelWindow(top, FALSE);
}

void RefreshCounter(ProgressDialog* p) {
  char text[64];
  ProgressFormatText(p, text, sizeof text);
  SetDlgItemTextA(p->window, IDC_PROGRESS_COUNTER, text);
  UpdateWindow(p->window);
}

}  // namespace

ProgressDialog* ProgressBind(ProgressDialog* p, HWND owner) {
  p->owner = owner;
  return p;
}

// Clears the caption and the cancel flags, so ProgressSetText and ProgressEnableCancel belong
// after it. The clock is read here, so a replacement tick must be set before. The owner is left
// alone.
void ProgressInit(ProgressDialog* p, uint32_t start, int32_t total, int32_t templateId) {
  p->window = nullptr;
  p->total = total;
  p->shown = static_cast<int32_t>(start);
  p->current = static_cast<int32_t>(start);
  p->lastTick = Now(p);
  p->nextPump = start + 100;
  p->templateId = static_cast<uint16_t>(templateId ? templateId : IDD_PROGRESS);
  p->cancelEnabled = 0;
  p->cancelled = 0;
  p->text[0] = 0;
}

void ProgressSetText(ProgressDialog* p, const char* text) {
  p->text[0] = 0;
  if (text) CopyTextBounded(p->text, text, sizeof p->text);
}

void ProgressEnableCancel(ProgressDialog* p, int32_t enable) { p->cancelEnabled = enable; }

int32_t ProgressGetPosition(const ProgressDialog* p) { return p->current; }

void ProgressStep(ProgressDialog* p, uint32_t count) {
  // Spares most steps the wait call and the clock. From a start of 0, the first count to pass is
  // 101, which moves the mark to 201, so the next is 202 or later.
  if (count > p->nextPump) {
    // A message another thread or process sends waits for this thread: take one, so the
    // sender is not held up for the length of the operation.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_SENDMESSAGE) == WAIT_OBJECT_0) HandleOneMessage(p);
    p->nextPump = count + 100;
    const DWORD now = Now(p);
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFF00 to 0x00000300
    // gives 0x400, or 1024 ms.
    if (now - p->lastTick > 1000) {
      p->lastTick = now;
      p->shown = static_cast<int32_t>(count);
      if (p->window) RefreshCounter(p);
      else ShowBox(p);
    }
  }
  // With the box up, every step takes a message regardless of the mark above, so Cancel and
  // painting do not wait for a hundred counts.
  if (p->window) HandleOneMessage(p);
  p->current = static_cast<int32_t>(count);
}

void ProgressClose(ProgressDialog* p) {
  if (!p->window) return;
  HWND top = OwnerTop(p);
  // The owner is enabled before the box is destroyed; otherwise Windows would find it disabled and
  // could activate another program's window.
  if (top) {
    EnableTopLevelWindow(top, TRUE);
    SetActiveWindow(top);
  }
  DestroyWindow(p->window);
  p->window = nullptr;
}

void ProgressFormatText(const ProgressDialog* p, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  if (p->shown == 0) return;
  if (p->total) {
    // The product needs 64 bits: 30000000 of 40000000 passes through 3000000000, beyond int32_t,
    // and gives " 75%, 30000000/40000000".
    const int percent = static_cast<int>(static_cast<int64_t>(p->shown) * 100 / p->total);
    snprintf(out, static_cast<size_t>(size), " %d%%, %d/%d", percent, p->shown, p->total);
  } else {
    snprintf(out, static_cast<size_t>(size), " %d", p->shown);
  }
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_PROGRESS_CANCEL) {
        // Runs inside ProgressStep on the operation's own thread, so the flag needs no lock. The
        // box stays up until ProgressClose.
        if (auto* p = reinterpret_cast<ProgressDialog*>(GetWindowLongPtrW(dialog, DWLP_USER))) p->cancelled = 1;
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
