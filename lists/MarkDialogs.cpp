// The dialogs of the marks: "Mark list" (181), where the user jumps to a mark, inserts,
// removes, clears and reorders them, and the question of a full table (220).
#include "lists/Marks.h"

#include <string.h>
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"

namespace {

INT_PTR Run(MarkHost* h, int id, DLGPROC proc, LPARAM param) {
  if (h->runDialog) return h->runDialog(h, id, proc, param);
  HINSTANCE module = h->resources ? h->resources : GetModuleHandleW(nullptr);
  return DialogBoxParamW(module, MAKEINTRESOURCEW(id), h->frame, proc, param);
}

// --- 220: the table is full ------------------------------------------------------------------

struct FullRun {
  int noMore;
};

INT_PTR CALLBACK MarkFullProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SendDlgItemMessageW(dialog, IDC_MARK_FULL_ICON, STM_SETICON, (WPARAM)LoadIconW(nullptr, IDI_WARNING), 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (FullRun* run = reinterpret_cast<FullRun*>(GetWindowLongPtrW(dialog, DWLP_USER)))
          run->noMore = IsDlgButtonChecked(dialog, IDC_MARK_NO_MORE) == BST_CHECKED;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- 181: the Mark list ----------------------------------------------------------------------

struct ListRun {
  MarkHost* host;
  int startShown;          // line 0 is the search start
  DLGLAYOUT layout;
  WNDPROC listProc;        // the list box's own procedure
};

ListRun* RunOf(HWND dialog) { return reinterpret_cast<ListRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
HWND ListBox(HWND dialog) { return GetDlgItem(dialog, IDC_MARK_LIST_BOX); }

int MarkCount(const MarkHost* h) {
  const int n = h->count ? *h->count : 0;
  return n < 0 ? 0 : n > MARK_TABLE_MAX ? MARK_TABLE_MAX : n;
}

void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Insert, Delete, Alt+Up and Alt+Down of the list are the dialog's buttons.
LRESULT CALLBACK ListKeysProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(list);
  ListRun* run = RunOf(dialog);
  WNDPROC previous = run ? run->listProc : nullptr;
  if (!previous) return DefWindowProcW(list, message, wParam, lParam);
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (message == WM_KEYDOWN && wParam == VK_INSERT) return Press(dialog, IDC_MARK_INSERT), 0;
  if (message == WM_KEYDOWN && wParam == VK_DELETE) return Press(dialog, IDC_MARK_CLEAR), 0;
  if ((message == WM_SYSKEYDOWN || message == WM_KEYDOWN) && alt && (wParam == VK_UP || wParam == VK_DOWN))
    return Press(dialog, wParam == VK_UP ? IDC_MARK_UP : IDC_MARK_DOWN), 0;
  return CallWindowProcW(previous, list, message, wParam, lParam);
}

void EnableUpDown(HWND dialog, ListRun* run) {
  const int selected = static_cast<int>(SendMessageW(ListBox(dialog), LB_GETCURSEL, 0, 0));
  const BOOL on = selected >= run->startShown ? TRUE : FALSE;
  EnableWindow(GetDlgItem(dialog, IDC_MARK_UP), on);
  EnableWindow(GetDlgItem(dialog, IDC_MARK_DOWN), on);
}

// Fills the list: the search start line first when there is one, then one line per mark;
// select -1 selects nothing, a larger index than there are lines the last one.
void Fill(HWND dialog, ListRun* run, int select) {
  MarkHost* h = run->host;
  HWND list = ListBox(dialog);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  run->startShown = h->searchStartShown && h->searchStartShown(h) ? 1 : 0;
  if (run->startShown) {
    WCHAR wide[200];
    InternalToWideN(wide, LoadResText(IDS_MARK_SEARCH_START), 200);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
  const int n = MarkCount(h);
  for (int i = 0; i < n; i++) {
    char text[MARK_LABEL_MAX + 600];
    MarkListText(h, i, text, sizeof text);
    static WCHAR wide[MARK_LABEL_MAX + 600];
    InternalToWideN(wide, text, MARK_LABEL_MAX + 600);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  const int lines = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  if (select >= lines) select = lines - 1;
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
  InvalidateRect(list, nullptr, TRUE);
  EnableUpDown(dialog, run);
}

// After a change of the table the dialog's Cancel reads "Exit".
void Changed(HWND dialog, ListRun* run, int select) {
  WCHAR wide[64];
  InternalToWideN(wide, LoadResText(IDS_MARK_EXIT), 64);
  SetDlgItemTextW(dialog, IDCANCEL, wide);
  Fill(dialog, run, select);
}

void Layout(HWND dialog, ListRun* run) {
  DLGLAYOUT* l = &run->layout;
  DlgLayoutOnSize(l, dialog);
  DlgLayoutGrow(l, dialog, ListBox(dialog));
  static const int kRight[] = {IDOK, IDC_MARK_INSERT, IDC_MARK_CLEAR, IDC_MARK_ALL_CLEAR, IDC_MARK_UP,
                               IDC_MARK_DOWN, IDCANCEL, IDC_MARK_HELP};
  for (int id : kRight) DlgLayoutAnchorRight(l, dialog, GetDlgItem(dialog, id));
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  DlgLayoutSaveClient(l, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

BOOL Init(HWND dialog, ListRun* run) {
  MarkHost* h = run->host;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  LoadMarkDialogPlacement(&run->layout.offsetX, &run->layout.offsetY, &run->layout.width, &run->layout.height);
  DlgLayoutInit(&run->layout, dialog, 1);
  if (h->dialogKeyFilter) h->dialogKeyFilter(h, 1);
  HWND list = ListBox(dialog);
  run->listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListKeysProc)));
  if (MarkAsk(h, h->loading)) EnableWindow(GetDlgItem(dialog, IDC_MARK_INSERT), FALSE);
  Fill(dialog, run, 0x7FFFFFFF);
  SetFocus(list);
  return FALSE;
}

void Swap(HWND dialog, ListRun* run, int down) {
  MarkHost* h = run->host;
  const int selected = static_cast<int>(SendMessageW(ListBox(dialog), LB_GETCURSEL, 0, 0));
  const int mark = selected - run->startShown;
  const int other = down ? mark + 1 : mark - 1;
  if (mark < 0 || other < 0 || other >= MarkCount(h)) {
    if (h->beep) h->beep(h);
    return;
  }
  SwapMarks(h, mark, other);
  Changed(dialog, run, other + run->startShown);
}

INT_PTR CALLBACK MarkListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return Init(dialog, reinterpret_cast<ListRun*>(lParam));
  ListRun* run = RunOf(dialog);
  if (!run) return FALSE;
  MarkHost* h = run->host;
  switch (message) {
    case WM_SIZE:
      if (run->layout.start.right) Layout(dialog, run);
      return TRUE;
    case WM_MOVE:
      if (run->layout.start.right) DlgLayoutOnMove(&run->layout, dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (!run->layout.start.right) return FALSE;
      DlgLayoutMinMaxInfo(&run->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      HWND list = ListBox(dialog);
      const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
      switch (id) {
        case IDC_MARK_LIST_BOX:
          if (code == LBN_DBLCLK && selected >= 0) EndDialog(dialog, selected);
          if (code == LBN_SELCHANGE) EnableUpDown(dialog, run);
          return TRUE;
        case IDOK:
          EndDialog(dialog, selected >= 0 ? selected : -1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, -1);
          return TRUE;
        case IDC_MARK_INSERT:
          if (MarkAsk(h, h->loading)) return TRUE;
          AddMark(h, MARK_APPEND);
          Changed(dialog, run, -1);
          return TRUE;
        case IDC_MARK_CLEAR:
          if (selected < run->startShown) {
            if (h->beep) h->beep(h);
            return TRUE;
          }
          RemoveMarkEntry(h, selected - run->startShown);
          Changed(dialog, run, selected);
          return TRUE;
        case IDC_MARK_ALL_CLEAR:
          ClearAllMarks(h);
          // The table is empty, and still this dialog's while it stays open.
          if (h->listLock) *h->listLock = 1;
          Changed(dialog, run, -1);
          return TRUE;
        case IDC_MARK_UP:
        case IDC_MARK_DOWN:
          Swap(dialog, run, id == IDC_MARK_DOWN);
          SetFocus(list);
          return TRUE;
        case IDC_MARK_HELP:
          if (h->showHelp) h->showHelp(h, MARK_HELP_CONTEXT);
          return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY: {
      HWND list = ListBox(dialog);
      if (run->listProc) SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(run->listProc));
      SaveMarkDialogPlacement(run->layout.offsetX, run->layout.offsetY, run->layout.width, run->layout.height);
      if (h->dialogKeyFilter) h->dialogKeyFilter(h, 0);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

int RunMarkFullDialog(MarkHost* h, int* noMore) {
  FullRun run = {};
  const INT_PTR r = Run(h, IDD_MARK_FULL, MarkFullProc, reinterpret_cast<LPARAM>(&run));
  if (noMore) *noMore = run.noMore;
  return r == IDOK ? IDOK : IDCANCEL;
}

int RunMarkListDialog(MarkHost* h, int* startShown) {
  ListRun* run = static_cast<ListRun*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ListRun)));
  if (!run) return -1;
  run->host = h;
  const INT_PTR r = Run(h, IDD_MARK_LIST, MarkListProc, reinterpret_cast<LPARAM>(run));
  if (startShown) *startShown = run->startShown;
  TW_FREE(run);
  return r < 0 ? -1 : static_cast<int>(r);
}
