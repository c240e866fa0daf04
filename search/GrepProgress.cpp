/*
 * Shows a running grep in a modeless dialog and, when the run ends, closes it or keeps it as a
 * report that waits in its own message loop. OpenGrepProgress attaches a heap record to the
 * dialog, through which the procedure reaches the run, and FinishGrepProgress frees it after the
 * window is gone. Stopping does not end the dialog at once: it raises flags that the search has to
 * notice. ShowLastGrepStatus reuses the same procedure for old status text, with a record on the
 * stack and lastStatus set, so that commands leave the run and its options alone.
 */
#include "search/GrepProgress.h"

#include <string.h>

#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepEngine.h"
#include "search/GrepResults.h"
#include "search/GrepStrings.h"
#include "search/SearchStrings.h"
#include "platform/ModalDialog.h"

namespace {

// What the progress dialog keeps: the run, the two flags the replace-all loop registers,
// the full rectangle and the form without the detail box.
struct ProgressData {
  GREP_STATE* state;
  // Borrowed pointers into the run's SEARCH_STATE, null while no loop has registered.
  uint8_t* registered[2];      // the loop's cancel and fast flags
  RECT full;
  int cutHeight;               // height of the form without the detail box
  WNDPROC editProc;
  uint8_t lastStatus;          // "Last grep status": a report of the last run
  uint8_t report;              // the run ended and the dialog stays as its report
  // Ends RunReportLoop; the window itself is destroyed afterwards by FinishGrepProgress.
  uint8_t closed;
  const char* statusText;      // "Last grep status": the text shown
};

// Null for messages that arrive before WM_INITDIALOG has stored the record, so callers have to
// test it.
ProgressData* DataOf(HWND dialog) { return reinterpret_cast<ProgressData*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

bool MacroRuns(GREP_STATE* st) { return MacroRunsAnywhere(st->search) != 0; }

LRESULT CALLBACK ProgressEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(edit);
  ProgressData* d = DataOf(dialog);
  // The dialog manager selects all text of an edit that gets the focus by keyboard. Dropping the
  // message while Tab, Alt or the left button is down keeps the caret and selection in place; a
  // negative GetKeyState means the key is held.
  if (message == EM_SETSEL &&
      (GetKeyState(VK_TAB) < 0 || GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_MENU) < 0))
    return 0;
  return d && d->editProc ? CallWindowProcW(d->editProc, edit, message, wParam, lParam)
                          : DefWindowProcW(edit, message, wParam, lParam);
}

void SubclassProgressEdit(HWND dialog, ProgressData* d) {
  HWND edit = GetDlgItem(dialog, IDC_GREP_PROGRESS_TEXT);
  if (!edit) return;
  // The previous procedure is kept for the calls passed on and is put back at WM_DESTROY.
  d->editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, (LONG_PTR)ProgressEditProc));
  // A limit of 0 stands for the largest the control supports, as the status text can outgrow the
  // default.
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
}

// The status text into the detail box, LF ends shown as line ends.
void ShowStatusText(HWND dialog, const char* text) { SetDlgItemTextText(dialog, IDC_GREP_PROGRESS_TEXT, text ? text : ""); }

void ApplyDetail(HWND dialog, ProgressData* d, bool shown) {
  GREP_STATE* st = d->state;
  HWND edit = GetDlgItem(dialog, IDC_GREP_PROGRESS_TEXT);
  HWND keep = GetDlgItem(dialog, IDC_GREP_PROGRESS_KEEP);
  const int width = d->full.right - d->full.left;
  // A running macro forces the short form even when the detail is wanted, except for the last
  // status, which is nothing but detail.
  if (!shown || (MacroRuns(st) && !d->lastStatus)) {
    if (MacroRuns(st) && !d->lastStatus) EnableWindow(GetDlgItem(dialog, IDC_GREP_PROGRESS_DETAIL), FALSE);
    SetWindowPos(dialog, nullptr, 0, 0, width, d->cutHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The controls now lie below the cut edge; disabled, they cannot take the focus by Tab while
    // out of sight.
    EnableWindow(edit, FALSE);
    EnableWindow(keep, FALSE);
    // The caption also stores the state: DetailCommand reads ">>" as closed, so the two texts must
    // keep these marks.
    SetDlgItemTextA(dialog, IDC_GREP_PROGRESS_DETAIL, "&Detail >>");
    st->detailShown = 0;
  } else {
    SetWindowPos(dialog, nullptr, 0, 0, width, d->full.bottom - d->full.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Opening the box replaces its content with the whole status so far.
    ShowStatusText(dialog, d->lastStatus ? d->statusText : st->status.data);
    EnableWindow(edit, TRUE);
    EnableWindow(keep, TRUE);
    SetDlgItemTextA(dialog, IDC_GREP_PROGRESS_DETAIL, "&Detail <<");
    st->detailShown = 1;
  }
}

// Command 2288: lParam -1 applies the state as it is, -2 only reads it back from the
// button, anything else toggles it.
void DetailCommand(HWND dialog, ProgressData* d, LPARAM lParam) {
  GREP_STATE* st = d->state;
  if (lParam != -1) {
    char caption[32] = "";
    GetDlgItemTextA(dialog, IDC_GREP_PROGRESS_DETAIL, caption, sizeof caption);
    // A click sends the button's window handle as lParam, so it toggles: from ">>" the state is
    // read as 0, turned to 1, saved as an option and applied, which makes the caption "<<".
    st->detailShown = strstr(caption, ">>") ? 0 : 1;
    if (lParam == -2) return;
    st->detailShown = !st->detailShown;
    if (!d->lastStatus) SetGrepProgressOptions(st, GREP_PROGRESS_DETAIL, st->detailShown);
  }
  ApplyDetail(dialog, d, st->detailShown != 0);
}

void KeepWithinWorkArea(HWND dialog) {
  RECT r, work;
  GetWindowRect(dialog, &r);
  // This is the work area of the primary monitor.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
  int x = r.left, y = r.top;
  if (r.right > work.right) x -= r.right - work.right;
  if (r.bottom > work.bottom) y -= r.bottom - work.bottom;
  // Left and top are corrected last, so a dialog larger than the area keeps its upper left corner
  // visible. With an area from 0 to 1000 and a dialog from 900 to 1200, x becomes 700.
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  if (x != r.left || y != r.top) SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StopCommand(HWND dialog, ProgressData* d) {
  GREP_STATE* st = d->state;
  // After the run the same button only closes: the modal status dialog ends here, the report
  // dialog through the closed flag.
  if (d->report || d->lastStatus) {
    d->closed = 1;
    if (d->lastStatus) EndDialog(dialog, IDCANCEL);
    return;
  }
  // The loop's registered flag, the run and the search are all told to stop; the window stays
  // until the run has wound down.
  if (uint8_t* cancel = d->registered[0]) *cancel = 1;
  st->stop = 1;
  st->search->stop = 1;
  // If the dialog is going to stay as a report, the button remains enabled and later becomes
  // Close; otherwise it is disabled against further clicks.
  if (st->detailShown && st->keepOpen)
    SetDlgItemTextA(dialog, IDCANCEL, "Stopping");
  else
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
}

void InitProgress(HWND dialog, ProgressData* d) {
  GREP_STATE* st = d->state;
  KeepWithinWorkArea(dialog);
  GetWindowRect(dialog, &d->full);
  RECT box;
  GetWindowRect(GetDlgItem(dialog, IDC_GREP_PROGRESS_TEXT), &box);
  // Measured before ApplyDetail can shrink the window: a dialog top at 100 and a box top at 260
  // give a short form 160 high.
  d->cutHeight = box.top - d->full.top;
  if (d->lastStatus) {
    // Overrides the run's own values for this display; ShowLastGrepStatus restores them.
    st->detailShown = 1;
    st->keepOpen = 1;
    ApplyDetail(dialog, d, true);
    ShowStatusText(dialog, d->statusText);
    SetDlgItemTextA(dialog, IDCANCEL, "Close(&P)");
    SetWindowTextA(dialog, "Last grep status");
    EnableWindow(GetDlgItem(dialog, IDC_GREP_PROGRESS_DETAIL), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_GREP_PROGRESS_KEEP), FALSE);
    static const int hidden[] = {IDC_GREP_PROGRESS_COUNT, IDC_GREP_PROGRESS_FILE_LABEL, IDC_GREP_PROGRESS_COUNT_LABEL};
    for (int id : hidden) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    SubclassProgressEdit(dialog, d);
    SetFocus(GetDlgItem(dialog, IDC_GREP_PROGRESS_TEXT));
    return;
  }
  // With -1 the stored state is applied without a toggle and without saving the option.
  DetailCommand(dialog, d, -1);
  CheckDlgButton(dialog, IDC_GREP_PROGRESS_KEEP, st->keepOpen ? BST_CHECKED : BST_UNCHECKED);
  SubclassProgressEdit(dialog, d);
  if (st->replace) SetWindowTextA(dialog, "grep replace processing");
}

}  // namespace

INT_PTR CALLBACK GrepProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressData* d = DataOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      d = reinterpret_cast<ProgressData*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)d);
      InitProgress(dialog, d);
      // FALSE for the last status, because InitProgress has already set the focus and the dialog
      // manager must not move it.
      return d->lastStatus ? FALSE : TRUE;
    case WM_COMMAND:
      if (!d) break;
      switch (LOWORD(wParam)) {
        case IDCANCEL:
          StopCommand(dialog, d);
          return TRUE;
        case IDC_GREP_PROGRESS_DETAIL:
          if (!d->lastStatus) DetailCommand(dialog, d, lParam);
          return TRUE;
        case IDC_GREP_PROGRESS_KEEP:
          if (!d->lastStatus) {
            d->state->keepOpen = IsDlgButtonChecked(dialog, IDC_GREP_PROGRESS_KEEP) == BST_CHECKED;
            SetGrepProgressOptions(d->state, GREP_PROGRESS_KEEP_OPEN, d->state->keepOpen);
          }
          return TRUE;
      }
      break;
    case GREP_MSG_COUNT:
      SetDlgItemInt(dialog, IDC_GREP_PROGRESS_COUNT, (UINT)wParam, FALSE);
      return TRUE;
    case GREP_MSG_REGISTER:
      // Only the replace-all loop of this window registers, from this thread, and only the
      // flags of this window's own search: any other pointer is ignored.
      // The answer is 1 when the flag was taken.
      {
        LRESULT taken = 0;
        if (d && (wParam == 0 || wParam == 1) && !InSendMessage()) {
          SEARCH_STATE* s = d->state->search;
          uint8_t* flag = reinterpret_cast<uint8_t*>(lParam);
          uint8_t* const allowed = wParam == 0 ? &s->stop : &s->speedUp;
          // Null is accepted too, which lets the loop withdraw its flag.
          if (!flag || flag == allowed) {
            d->registered[wParam] = flag;
            taken = 1;
          }
        }
        // A dialog procedure's return value only says that the message was handled; the answer for
        // the sender has to go through DWLP_MSGRESULT.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, taken);
      }
      return TRUE;
    case WM_CLOSE:
      // Closing the window acts like the Stop button, so the dialog is not destroyed under a
      // running search.
      if (d) StopCommand(dialog, d);
      return TRUE;
    case WM_DESTROY:
      if (d) {
        HWND edit = GetDlgItem(dialog, IDC_GREP_PROGRESS_TEXT);
        // A parent gets WM_DESTROY before its children are destroyed, so the edit still exists and
        // can have its own procedure back before the record is freed.
        if (edit && d->editProc) SetWindowLongPtrW(edit, GWLP_WNDPROC, (LONG_PTR)d->editProc);
        d->editProc = nullptr;
      }
      break;
  }
  return FALSE;
}

void OpenGrepProgress(GREP_STATE* st) {
  // A second call for an open dialog does nothing, and output to stdout has no dialog.
  if (st->progress || st->host->stdoutMode) return;
  ProgressData* d = static_cast<ProgressData*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ProgressData)));
  if (!d) return;
  d->state = st;
  // WM_INITDIALOG runs inside this call, before st->progress is set, which is why InitProgress
  // works with the dialog handle it is given.
  st->progress = CreateDialogParamW(ProgramModule, MAKEINTRESOURCEW(IDD_GREP_PROGRESS), GrepFrame(st),
                                    GrepProgressDlgProc, (LPARAM)d);
  if (!st->progress) {
    TW_FREE(d);
    return;
  }
  // A hidden window greps without showing its progress.
  HWND frame = GrepFrame(st);
  if (frame && IsWindowVisible(frame)) {
    ShowWindow(st->progress, SW_SHOWNOACTIVATE);
    UpdateWindow(st->progress);
  }
}

void ShowGrepProgressFile(GREP_STATE* st, const char* path) {
  if (!st->progress) return;
  char shown[GREP_PATH_BYTES];
  CopyTextBounded(shown, path, sizeof shown);
  GrepNormalizeDriveLetter(shown, st->host->settings.fileCaseSense);
  SetDlgItemTextText(st->progress, IDC_GREP_PROGRESS_FILE, shown);
}

void AppendGrepProgressDetail(GREP_STATE* st, const char* text) {
  if (!st->progress) return;
  HWND edit = GetDlgItem(st->progress, IDC_GREP_PROGRESS_TEXT);
  if (!edit) return;
  const int end = GetWindowTextLengthW(edit);
  // An empty selection at the end makes EM_REPLACESEL append instead of overwriting.
  SendMessageW(edit, EM_SETSEL, (WPARAM)end, (LPARAM)end);
  WCHAR wide[GREP_PATH_BYTES + 64];
  int n = DecodeInternalCp(GetACP(), wide, text, (int)strlen(text), nullptr) / 2;
  if (n >= (int)(sizeof wide / sizeof wide[0])) n = (int)(sizeof wide / sizeof wide[0]) - 1;
  wide[n] = 0;
  SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM)wide);
}

namespace {

// The report loop of a dialog that stays after its run.
void RunReportLoop(GREP_STATE* st, HWND dialog, ProgressData* d) {
  GrepHost* h = st->host;
  MSG msg;
  while (!d->closed && IsWindow(dialog)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has taken WM_QUIT out of the queue, so it is posted again for the loop outside.
      if (got == 0) PostQuitMessage((int)msg.wParam);
      break;
    }
    if (msg.message == WMX_CLOSE_DEFERRED) break;
    if (IsDialogMessageW(dialog, &msg)) continue;
    // Other messages go through the host where it has a dispatcher, so its windows keep working
    // while the report is open.
    if (h->dispatch) {
      h->dispatch(h, &msg);
    } else {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace

void FinishGrepProgress(GREP_STATE* st) {
  HWND dialog = st->progress;
  if (!dialog) return;
  ProgressData* d = DataOf(dialog);
  // Reads the detail state back from the caption, and the next line the check box, so that the
  // decision below uses what the dialog really shows.
  SendMessageW(dialog, WM_COMMAND, IDC_GREP_PROGRESS_DETAIL, -2);
  SendMessageW(dialog, WM_COMMAND, IDC_GREP_PROGRESS_KEEP, 0);
  HWND frame = GrepFrame(st);
  const bool stays = !MacroRuns(st) && !st->dryRun && st->detailShown && st->keepOpen &&
                     (!frame || IsWindowVisible(frame));
  if (stays && d) {
    // Set before the button is enabled again: from here on it closes the report instead of
    // stopping a run.
    d->report = 1;
    SetDlgItemTextA(dialog, IDC_GREP_PROGRESS_FILE, "");
    HWND button = GetDlgItem(dialog, IDCANCEL);
    SetWindowTextA(button, "Close(&P)");
    EnableWindow(button, TRUE);
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    SetActiveWindow(dialog);
    // The title depends on stop, so it is chosen before the flag is cleared.
    SetWindowTextA(dialog, st->stop ? "Stopped - grep" : "Completed - grep");
    st->stop = 0;
    ShowOverLimitWarning(st, dialog);
    RunReportLoop(st, dialog, d);
  }
  // WM_DESTROY still uses the record, so it is freed only after this call. Clearing st->progress
  // turns later progress calls into no-ops and lets the next run open a dialog.
  DestroyWindow(dialog);
  st->progress = nullptr;
  if (d) TW_FREE(d);
  HWND textWindow = st->host->textWindow ? st->host->textWindow(st->host) : nullptr;
  if (stays && textWindow) SetFocus(textWindow);
}

INT_PTR CALLBACK OverLimitWarningProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      GREP_STATE* st = reinterpret_cast<GREP_STATE*>(lParam);
      SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SendDlgItemMessageW(dialog, IDC_GREP_LIMIT_ICON, STM_SETICON, (WPARAM)LoadIconW(nullptr, IDI_WARNING), 0);
      SetDlgItemTextText(dialog, IDC_GREP_LIMIT_FILES, st->overLimit.data);
      return TRUE;
    }
    case WM_COMMAND: {
      GREP_STATE* st = reinterpret_cast<GREP_STATE*>(GetWindowLongPtrW(dialog, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_GREP_HELP:
          if (st && st->host->help) st->host->help(st->host, GREP_HELP_LIMIT);
          return TRUE;
        case IDC_GREP_LIMIT_ENVIRONMENT:
          if (st && st->host->environment) st->host->environment(st->host, GREP_ENVIRONMENT_LIMIT);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

void ShowOverLimitWarning(GREP_STATE* st, HWND owner) {
  if (st->overLimitCount == 0) return;
  if (!MacroRuns(st)) {
    GrepHost* h = st->host;
    // The host's dialog runner takes no owner, so it serves only when the frame is the owner; over
    // the report dialog the box is run directly with that owner.
    if (h->runDialog && owner == GrepFrame(st))
      h->runDialog(h, IDD_GREP_OVER_LIMIT, OverLimitWarningProc, (LPARAM)st);
    else
      RunModalDialog(ProgramModule, MAKEINTRESOURCEW(IDD_GREP_OVER_LIMIT), owner, OverLimitWarningProc, (LPARAM)st);
  }
  // Cleared even when a macro suppressed the box, so that the files are not announced in a later
  // run; a second call returns at once.
  st->overLimitCount = 0;
  AddBufferClear(&st->overLimit);
}

void ShowLastGrepStatus(GREP_STATE* st, const char* statusText) {
  // The status text of the last run (or the one another process sent) in the progress
  // form; the shared options and the run's own values are put back afterwards.
  const uint32_t saved = GrepProgressOptions(st);
  const uint32_t detail = st->detailShown, keep = st->keepOpen;
  ProgressData d = {};
  d.state = st;
  d.lastStatus = 1;
  d.statusText = statusText ? statusText : st->status.data;
  GrepRunDialog(st, IDD_GREP_PROGRESS, GrepProgressDlgProc, (LPARAM)&d);
  // The whole saved option value goes back in one write, if the host shares one at all.
  if (st->host->shared.progressOptions) *st->host->shared.progressOptions = saved;
  st->detailShown = detail;
  st->keepOpen = keep;
}

void RedrawWindowTree(HWND window) {
  if (!window) return;
  // RDW_UPDATENOW paints before the call returns, without waiting for the message loop. The window
  // is drawn first, then each child with its own subtree.
  RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) RedrawWindowTree(child);
}
