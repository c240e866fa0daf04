#include "window/WindowPick.h"

#include <windows.h>
#include <stdint.h>

#include "app/DialogRunners.h"
#include "app/EditorInstance.h"
#include "config/CommandNumbers.h"
#include "platform/InternalText.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "window/Dispatch.h"
#include "window/HistoryMenus.h"
#include "window/Toolbar.h"

namespace {

constexpr int kScrollLinkDialog = 192;
constexpr int kWindowListBox = 187;
constexpr int kOpenButton = 482;
constexpr int kMaxPicks = 30;

HWND FrameOf(const WINDOW_RECORD* record) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(record->frame)); }

// The list holds the other editors; OK ends with the chosen frame, "&Open..." with -1.
INT_PTR CALLBACK PickDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      EditorInstance* instance = reinterpret_cast<EditorInstance*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      HWND list = GetDlgItem(dialog, kWindowListBox);
      const WINDOW_RECORD* windows[kMaxPicks];
      int total = 0;
      const int n = EditorWindows(instance, windows, kMaxPicks, &total);
      for (int i = 0; i < n; ++i) {
        if (FrameOf(windows[i]) == instance->hwndFrame) continue;
        char caption[300];
        WindowCaption(windows[i], caption, sizeof caption);
        WCHAR wide[300];
        InternalToWideN(wide, caption, 300);
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(windows[i]->frame));
      }
      SendMessageW(list, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      HWND list = GetDlgItem(dialog, kWindowListBox);
      if (id == IDOK || (id == kWindowListBox && HIWORD(wParam) == LBN_DBLCLK)) {
        const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
        // OK without a choice opens the open dialog, as "&Open..." does.
        EndDialog(dialog, at == LB_ERR ? -1 : SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        return TRUE;
      }
      if (id == kOpenButton) {
        EndDialog(dialog, -1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

HWND RunWindowPickDialog(EditorInstance* instance, int templateId) {
  const INT_PTR chosen =
      AppDialogBoxParam(instance, templateId, PickDialogProc, reinterpret_cast<LPARAM>(instance));
  if (chosen == -1) {
    ExecuteCommand(instance, CMD_OPEN);
    return nullptr;
  }
  return chosen > 0 ? reinterpret_cast<HWND>(chosen) : nullptr;
}

}  // namespace

int IsScrollLinked(EditorInstance* instance) {
  HWND partner = instance->view.scrollLinkWindow;
  return partner && IsWindow(partner) ? 1 : 0;
}

void ScrollLinkCommand(EditorInstance* instance, int alwaysAsk) {
  ViewDrawState* view = &instance->view;
  if (view->scrollLinkWindow) {
    view->scrollLinkWindow = nullptr;
  } else {
    HWND candidate = nullptr;
    const WINDOW_RECORD* windows[kMaxPicks];
    int total = 0;
    const int n = EditorWindows(instance, windows, kMaxPicks, &total);
    if (total == 2 && !alwaysAsk)
      for (int i = 0; i < n; ++i)
        if (FrameOf(windows[i]) != instance->hwndFrame) candidate = FrameOf(windows[i]);
    if (!candidate) candidate = RunWindowPickDialog(instance, kScrollLinkDialog);
    // The partner's view is its text window: that is where the linked scrolls arrive.
    if (candidate && candidate != instance->hwndFrame)
      view->scrollLinkWindow = FindWindowExW(candidate, nullptr, L"TW32CLIENT", nullptr);
  }
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_SCROLL_LINK);
}
