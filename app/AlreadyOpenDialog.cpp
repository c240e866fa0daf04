#include "app/AlreadyOpenDialog.h"

#include <windows.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

INT_PTR CALLBACK AlreadyOpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const char* path = reinterpret_cast<const char*>(lParam);
      char text[1400];
      lstrcpynA(text, path, 1040);
      char tail[200];
      LoadStringInternal(IDS_OPENED_ALREADY, tail, sizeof tail);
      lstrcatA(text, tail);
      WCHAR wide[1400];
      InternalToWideN(wide, text, 1400);
      SetDlgItemTextW(dialog, IDC_ALREADY_OPEN_TEXT, wide);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ALREADY_OPEN_READONLY:
        case IDC_ALREADY_OPEN_EDIT:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int AskAlreadyOpen(EditorInstance* instance, const char* path) {
  const INT_PTR answer =
      AppDialogBoxParam(instance, IDD_ALREADY_OPEN, AlreadyOpenDialogProc, reinterpret_cast<LPARAM>(path));
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  return answer == IDC_ALREADY_OPEN_READONLY || answer == IDC_ALREADY_OPEN_EDIT ? static_cast<int>(answer) : IDCANCEL;
}
