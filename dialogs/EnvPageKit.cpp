#include "dialogs/EnvPageKit.h"

#include "dialogs/PagedDialog.h"
#include "platform/Messages.h"
#include "shell/DialogRunners.h"

INT_PTR RunEnvPage(const EnvPageRoutines& r, SettingsContext* context, HWND page, UINT message, WPARAM wParam,
                   LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      BeginMsgFilterHook();
      r.load(context, page);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WMX_PAGE_RELOAD:
      (r.reload ? r.reload : r.load)(context, page);
      return TRUE;
    case WMX_PAGE_RESET:
      r.reset(context, page);
      return TRUE;
    case WMX_PAGE_SHOWN:
      if (r.shown) r.shown(context, page);
      return TRUE;
    case WMX_PAGE_QUERYCANCEL:
      if (wParam == IDOK && r.veto && r.veto(context, page)) return PageVeto(page);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        r.store(context, page);
        return TRUE;
      }
      return r.command && r.command(context, page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

void EnableItem(HWND page, int control, bool on) { EnableWindow(GetDlgItem(page, control), on ? TRUE : FALSE); }
bool IsChecked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }
void SetChecked(HWND page, int control, bool on) { CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED); }

void KeepFocusUsable(HWND page) {
  HWND focus = GetFocus();
  if (focus && IsWindowEnabled(focus)) return;
  if (HWND ok = GetDlgItem(GetParent(page), IDOK)) SetFocus(ok);
}

void ChooseTextIntoEdit(HWND page, int button, int edit, const WCHAR* const* items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  int count = 0;
  for (; items[count * 2]; ++count) AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(count + 1), items[count * 2]);
  RECT r;
  GetWindowRect(GetDlgItem(page, button), &r);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.right, r.top, 0, page, nullptr);
  DestroyMenu(menu);
  if (chosen >= 1 && chosen <= count) SetDlgItemTextW(page, edit, items[(chosen - 1) * 2 + 1]);
}
