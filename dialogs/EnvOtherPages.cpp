// The environment dialog's pages of the "Environment" and "Other" groups that hold plain
// settings: Print, Reader, Other and Compare.
#include <initializer_list>

#include "config/SettingsRecord.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPages.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"

namespace {

bool Checked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }
void Check(HWND page, int control, bool on) { CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED); }

// --- Print: the add-in radio or one of the four ways of the system's printing -------------------
const int kPrintRadios[] = {1220, 1206, 1204, 1205, 1161, 0};

void LoadPrintPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  for (const int* id = kPrintRadios; *id; ++id) Check(page, *id, false);
  if (env.PrintAddin) Check(page, 1220, true);
  else Check(page, env.PrintType == 3 ? 1206 : env.PrintType == 0 ? 1204 : env.PrintType == 2 ? 1161 : 1205, true);
  ShowWindow(GetDlgItem(page, 1458), SW_HIDE);
  // The print add-in is not part of this system: its radio and version button stay off.
  EnableWindow(GetDlgItem(page, 1220), Checked(page, 1220));
  for (int id : {1459, 1458, 2086}) EnableWindow(GetDlgItem(page, id), FALSE);
}

void StorePrintPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  env.PrintAddin = Checked(page, 1220);
  if (Checked(page, 1206)) env.PrintType = 3;
  else if (Checked(page, 1204)) env.PrintType = 0;
  else if (Checked(page, 1205)) env.PrintType = 1;
  else if (Checked(page, 1161)) env.PrintType = 2;
}

// --- Reader --------------------------------------------------------------------------------------
const ControlBinding kReaderPage[] = {
    BindCheck(2388, TW_FIELD(env.ExEnv2[76]), 0, 0),   // "Enable a&ccessibility"
    BindCheck(2389, TW_FIELD(env.ExEnv2[77]), 0, 0),   // "Text only &history menu"
    BindEnd(),
};

void TellHistoryPage(HWND page) {
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (pages && pages->pageCount > ENV_PAGE_HISTORY && pages->slots[ENV_PAGE_HISTORY].window)
    PostMessageW(pages->slots[ENV_PAGE_HISTORY].window, WM_COMMAND, 1332, 0);
}

// --- Compare (Compfile: the record's [0] bit 1, [1] bit 3, [2] bit 6, [3] bit 2 cleared, [4] bit 5 cleared)
const ControlBinding kComparePage[] = {
    BindCheck(1331, TW_FIELD(env.CompfileFirst), 0, 1),   // "Show &dialog always at Compare File"
    BindCheck(1505, TW_FIELD(env.Compfile[0]), 0, 0),     // "Ignore &space and tab"
    BindCheck(1332, TW_FIELD(env.Compfile[3]), 0, 1),     // "&Case sensitive"
    BindCheck(1824, TW_FIELD(env.Compfile[1]), 0, 0),     // "Ignore &null line"
    BindCheck(2109, TW_FIELD(env.Compfile[4]), 0, 1),     // "Set c&olormarker at different text"
    BindCheck(2205, TW_FIELD(env.Compfile[2]), 0, 0),     // "Always compare from file &top"
    BindEnd(),
};

}  // namespace

INT_PTR PrintPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
    case WMX_PAGE_RELOAD:
      if (message == WM_INITDIALOG) BeginMsgFilterHook();
      LoadPrintPage(context, page);
      return TRUE;
    case WMX_PAGE_RESET:
      for (const int* id = kPrintRadios; *id; ++id) Check(page, *id, false);
      Check(page, 1206, true);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        StorePrintPage(context, page);
        return TRUE;
      }
      return FALSE;
    default:
      return BoundPageDefault(context, page, message, wParam, lParam, nullptr);
  }
}

INT_PTR ReaderPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == 2389) {
    TellHistoryPage(page);
    return TRUE;
  }
  const INT_PTR result = BoundPageDefault(context, page, message, wParam, lParam, kReaderPage);
  if (message == WMX_PAGE_RESET) TellHistoryPage(page);
  return result;
}

INT_PTR OtherPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_INITDIALOG) {
    HWND frame = GetParent(page);
    const bool advanced = IsDlgButtonChecked(frame, IDC_ENV_ADVANCED) == BST_CHECKED;
    SetDlgItemTextText(page, IDC_ENV_OTHER_HINT,
                       advanced ? "Open tree to view Other environment." : "Check Advanced to view Other environment.");
  }
  return BoundPageDefault(context, page, message, wParam, lParam, nullptr);
}

INT_PTR ComparePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  return BoundPageDefault(context, page, message, wParam, lParam, kComparePage);
}

const ControlBinding* EnvOtherPageBindings(int templateId) {
  switch (templateId) {
    case IDD_ENV_READER: return kReaderPage;
    case IDD_ENV_COMPARE: return kComparePage;
    default: return nullptr;
  }
}
