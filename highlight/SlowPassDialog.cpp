/*
 * Asks the user what to do about slow colouring and hands the chosen button back as the dialog's
 * result. WM_INITDIALOG stores the ColorView in the dialog's user data, and a later Yes or No
 * reads it back to record the check box in the settings and have them saved.
 */
#include "highlight/SlowPassDialog.h"

#include "highlight/EngineInternal.h"
#include "platform/MessageBoxHook.h"
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"

namespace {

const char kSlowNoMoreText[] =
    "Set to \n[Other]-[Environment]-[Debug]-[Other troubleshooting]-[Don't show message at takes time to "
    "calculate highlight].\nShow this message again, reset to this option.";
const char kAnalyseQuestion[] = "Analyze calculate time? (Please wait long time)";

}  // namespace

INT_PTR CALLBACK SlowPassDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG has stored the view, hence the test of view
  // below.
  ColorView* view = reinterpret_cast<ColorView*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SendDlgItemMessageW(dialog, 1427, STM_SETICON, (WPARAM)LoadIconW(nullptr, IDI_QUESTION), 0);
      MessageBeep(MB_ICONQUESTION);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDYES:
        case IDNO:
          // The check box takes effect with Yes or No; Cancel and the detail button leave the flag
          // as it was.
          if (IsDlgButtonChecked(dialog, 1161) == BST_CHECKED && view && view->settings) {
            view->settings->fields.env.SpecialFlags |= SPECIAL_NO_SLOW_PASS_MESSAGE;
            if (view->services.saveEnvironment) view->services.saveEnvironment(view);
          }
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case 1161:
          if (HIWORD(wParam) == BN_CLICKED && IsDlgButtonChecked(dialog, 1161) == BST_CHECKED)
            PlatformMessageBoxA(dialog, kSlowNoMoreText, LoadResText(IDS_PROGRAM_CAPTION), MB_OK | MB_ICONINFORMATION);
          return TRUE;
        case SLOW_DETAIL:
          // Declining this second question keeps the dialog open, so another button can still be
          // chosen.
          if (PlatformMessageBoxA(dialog, kAnalyseQuestion, LoadResText(IDS_PROGRAM_CAPTION), MB_YESNO | MB_ICONQUESTION) == IDYES)
            EndDialog(dialog, SLOW_DETAIL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

