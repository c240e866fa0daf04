// The environment dialog's pages of the "Environment" and "Other" groups that hold plain
// settings: Print, Reader, Other and Compare.
#include <string.h>

#include <initializer_list>

#include "config/SettingsRecord.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"

#include <commctrl.h>

namespace {


// --- Print: the add-in radio or one of the four ways of the system's printing -------------------
const int kPrintRadios[] = {1220, 1206, 1204, 1205, 1161, 0};

void LoadPrintPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  for (const int* id = kPrintRadios; *id; ++id) SetChecked(page, *id, false);
  if (env.PrintAddin) SetChecked(page, 1220, true);
  else SetChecked(page, env.PrintType == 3 ? 1206 : env.PrintType == 0 ? 1204 : env.PrintType == 2 ? 1161 : 1205, true);
  ShowWindow(GetDlgItem(page, 1458), SW_HIDE);
  // The print add-in is not part of this system: its radio and version button stay off.
  EnableWindow(GetDlgItem(page, 1220), IsChecked(page, 1220));
  for (int id : {1459, 1458, 2086}) EnableWindow(GetDlgItem(page, id), FALSE);
}

void StorePrintPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  env.PrintAddin = IsChecked(page, 1220);
  if (IsChecked(page, 1206)) env.PrintType = 3;
  else if (IsChecked(page, 1204)) env.PrintType = 0;
  else if (IsChecked(page, 1205)) env.PrintType = 1;
  else if (IsChecked(page, 1161)) env.PrintType = 2;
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

namespace {

void ResetPrintPage(SettingsContext*, HWND page) {
  for (const int* id = kPrintRadios; *id; ++id) SetChecked(page, *id, false);
  SetChecked(page, 1206, true);
}

const EnvPageRoutines kPrintRoutines = {LoadPrintPage, StorePrintPage, ResetPrintPage, nullptr, nullptr, nullptr};

}  // namespace

INT_PTR PrintPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kPrintRoutines, c, w, m, wp, lp);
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

// --- User interface -------------------------------------------------------------------------------
namespace {

const ControlBinding kUserInterfacePage[] = {
    BindCombo(1389, TW_FIELD(env.Half), 10, 0),                  // "&PageUp/PageDown scroll:"
    BindCheck(464, TW_FIELD(env.InactiveClick), 0, 0),           // "Cursor must &move at clicked position ..."
    BindCheck(1034, TW_FIELD(env.DontMoveCur), 0, 0),            // "&Don't move cursor when scrolling"
    BindCheck(1040, TW_FIELD(env.ExScroll), 0, 0),               // "&Smooth scroll"
    BindCheck(1050, TW_FIELD(env.SmoothScroll), 0, 0),           // "Custom level"
    BindCheck(1048, TW_FIELD(env.SmoothPage), 0, 1),             // "With PageUp/Down"
    BindCheck(1134, TW_FIELD(env.SmoothEdit[0]), 0, 0),          // "Smooth scroll at Insert/D&elete operations"
    BindCheck(1331, TW_FIELD(env.SmoothEdit[1]), 0, 0),          // "Smooth scroll at &Wheel auto scroll"
    BindCheck(485, TW_FIELD(env.FileCaseSense), 0, 0),           // "Display L&owercase at filename"
    BindEnd(),
};

void UserInterfaceEnabling(HWND page) {
  const bool smooth = IsChecked(page, 1040);
  EnableItem(page, 1050, smooth);
  EnableItem(page, 1048, smooth);
  for (int id : {1043, 1046, 1047}) EnableItem(page, id, smooth && IsChecked(page, 1050));
  for (int id : {1044, 1049, 1051}) EnableItem(page, id, smooth && IsChecked(page, 1048));
}

int32_t PageSmoothLevel(const EnvFields& env) {
  int32_t level;
  memcpy(&level, &env.ExEnv2[50], 4);
  return level;
}

void LoadUserInterfacePage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  SendDlgItemMessageW(page, 1389, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, 1389, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"1 page"));
  SendDlgItemMessageW(page, 1389, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"1/2 page"));
  for (int n = 2; n <= 10; ++n) {
    WCHAR text[32];
    wsprintfW(text, L"Leave %d lines", n);
    SendDlgItemMessageW(page, 1389, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  BindingsLoad(page, LiveSettings(context), kUserInterfacePage);
  if (env.Half > 10) SendDlgItemMessageW(page, 1389, CB_SETCURSEL, 0, 0);
  SetTrackBarRangePos(page, 1043, 10, 1, env.SmoothLevel < 0 ? 0 : env.SmoothLevel);
  const int32_t pageLevel = PageSmoothLevel(env);
  SetTrackBarRangePos(page, 1044, 11, 1, pageLevel < 0 ? 0 : pageLevel);
  UserInterfaceEnabling(page);
}

void StoreUserInterfacePage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kUserInterfacePage);
  env.SmoothLevel = static_cast<int32_t>(SendDlgItemMessageW(page, 1043, TBM_GETPOS, 0, 0));
  const int32_t pageLevel = static_cast<int32_t>(SendDlgItemMessageW(page, 1044, TBM_GETPOS, 0, 0));
  memcpy(&env.ExEnv2[50], &pageLevel, 4);
}

void ResetUserInterfacePage(SettingsContext*, HWND page) {
  BindingsReset(page, kUserInterfacePage);
  SendDlgItemMessageW(page, 1043, TBM_SETPOS, TRUE, 5);
  SendDlgItemMessageW(page, 1044, TBM_SETPOS, TRUE, 0);
  UserInterfaceEnabling(page);
}

bool UserInterfaceCommand(SettingsContext*, HWND page, int id, int) {
  if (id != 1040 && id != 1048 && id != 1050) return false;
  UserInterfaceEnabling(page);
  return true;
}

const EnvPageRoutines kUserInterfaceRoutines = {LoadUserInterfacePage, StoreUserInterfacePage, ResetUserInterfacePage,
                                                UserInterfaceCommand, nullptr, nullptr};

}  // namespace

INT_PTR UserInterfacePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kUserInterfaceRoutines, c, w, m, wp, lp);
}

const ControlBinding* EnvOtherPageBindings(int templateId) {
  switch (templateId) {
    case IDD_ENV_READER: return kReaderPage;
    case IDD_ENV_COMPARE: return kComparePage;
    case IDD_ENV_USER_INTERFACE: return kUserInterfacePage;
    default: return nullptr;
  }
}
