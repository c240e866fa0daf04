#include "shell/DialogRunners.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "platform/Messages.h"
#include "shell/WindowWrappers.h"
#include "config/SettingsStore.h"
#include "platform/MessageBoxHook.h"
#include "platform/ModalDialog.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

// --- hooks ------------------------------------------------------------------------------------------

namespace {

struct CountedHook {
  HHOOK hook;
  int depth;
};
CountedHook g_msgFilter = {nullptr, 0};
CountedHook g_cbt = {nullptr, 0};
HHOOK g_msgBoxHook = nullptr;

bool HooksSwitchedOff() { return (g_dwTroubleFlags & 0x8) != 0; }

bool ClassIs(HWND window, const WCHAR* name) {
  WCHAR text[20];  // the class is compared in a 20-byte buffer
  return window && GetClassNameW(window, text, 10) && lstrcmpiW(text, name) == 0;
}

LRESULT CALLBACK DialogFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN) {
    HWND focus = GetFocus();
    switch (msg->wParam) {
      case VK_F1:
        PostMessageW(GetForegroundWindow(), WM_COMMAND, IDC_HELP_BUTTON, 0);
        break;
      case VK_ESCAPE: {
        HWND combo = focus ? GetParent(focus) : nullptr;
        if (ClassIs(combo, L"ComboBox") && (GetWindowLongW(combo, GWL_STYLE) & CBS_DROPDOWN) &&
            SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
          SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
          return 1;  // only the list closes, not the dialog
        }
        break;
      }
      case VK_DELETE: {
        HWND parent = focus ? GetParent(focus) : nullptr;
        if (focus && GetDlgCtrlID(focus) == IDC_CONFIG_LIST && parent && GetDlgItem(parent, IDC_CONFIG_REMOVE))
          PostMessageW(parent, WM_COMMAND, IDC_CONFIG_REMOVE, 0);
        break;
      }
    }
  }
  return CallNextHookEx(g_msgFilter.hook, code, wParam, lParam);
}

LRESULT CALLBACK FocusHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SETFOCUS && g_pInstance && g_pInstance->hwndFrame)
    PostMessageW(g_pInstance->hwndFrame, WMX_TABFOCUS_REPAIR, 0, 0);
  return CallNextHookEx(g_cbt.hook, code, wParam, lParam);
}

LRESULT CALLBACK MsgBoxFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  EscapeMeansNoInBox(code, lParam);
  return CallNextHookEx(g_msgBoxHook, code, wParam, lParam);
}

void BeginCounted(CountedHook* h, int type, HOOKPROC proc) {
  if (HooksSwitchedOff()) return;
  if (h->depth++ == 0) h->hook = SetWindowsHookExW(type, proc, nullptr, GetCurrentThreadId());
}

void EndCounted(CountedHook* h) {
  if (HooksSwitchedOff() || h->depth <= 0) return;
  if (--h->depth == 0 && h->hook) {
    UnhookWindowsHookEx(h->hook);
    h->hook = nullptr;
  }
}

}  // namespace

void BeginMsgFilterHook() { BeginCounted(&g_msgFilter, WH_MSGFILTER, DialogFilterProc); }
void EndMsgFilterHook() { EndCounted(&g_msgFilter); }
void BeginCbtHook() { BeginCounted(&g_cbt, WH_CBT, FocusHookProc); }
void EndCbtHook() { EndCounted(&g_cbt); }

void BeginMsgBoxHook() {
  if (!g_msgBoxHook && !HooksSwitchedOff())
    g_msgBoxHook = SetWindowsHookExW(WH_MSGFILTER, MsgBoxFilterProc, nullptr, GetCurrentThreadId());
}

void EndMsgBoxHook() {
  if (g_msgBoxHook) {
    UnhookWindowsHookEx(g_msgBoxHook);
    g_msgBoxHook = nullptr;
  }
}

void GetHookDepths(int* msgFilter, int* cbt, int* msgBox) {
  *msgFilter = g_msgFilter.hook ? g_msgFilter.depth : 0;
  *cbt = g_cbt.hook ? g_cbt.depth : 0;
  *msgBox = g_msgBoxHook ? 1 : 0;
}

// --- message boxes -----------------------------------------------------------------------------------

int AppMessageBox(EditorInstance* instance, HWND owner, const char* text, const char* caption, UINT flags) {
  char defaultCaption[64];
  if (!caption) caption = LoadStringInternal(IDS_PROGRAM_CAPTION, defaultCaption, sizeof defaultCaption);
  if (!owner && instance) owner = instance->hwndTop;
  if (owner) owner = GetLastActivePopup(owner);
  bool hooks = !instance || !(instance->config.live.fields.env.SpecialFlags & SPECIAL_NO_DIALOG_HOOKS);
  if (hooks) {
    BeginMsgBoxHook();
    BeginCbtHook();
  }
  int answer = MessageBoxText(owner, text, caption, flags);
  if (hooks) {
    EndCbtHook();
    EndMsgBoxHook();
  }
  return answer;
}

void AppendFileNameLine(char* text, int capacity, const char* fileName) {
  if (!fileName) return;
  size_t used = strlen(text);
  if (used + 1 >= static_cast<size_t>(capacity)) return;
  const char* label = "\nFile name = ";
  lstrcpynA(text + used, label, capacity - static_cast<int>(used));
  used = strlen(text);
  if (used + 1 < static_cast<size_t>(capacity)) CopyTextBounded(text + used, fileName, capacity - static_cast<int>(used));
}

// --- dialog runners ----------------------------------------------------------------------------------

namespace {

HWND DefaultOwner(EditorInstance* instance) {
  return instance && instance->hwndTop ? GetLastActivePopup(instance->hwndTop) : nullptr;
}

INT_PTR RunTemplate(EditorInstance*, int id, HWND owner, DLGPROC proc, LPARAM param, bool wide) {
  BeginCbtHook();
  INT_PTR result = RunModalDialog(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), owner, proc, param,
                                  MODAL_PROGRAM_FONT | (wide ? 0 : MODAL_NARROW));
  EndCbtHook();
  return result;
}

HWND CreateFromTemplate(EditorInstance* instance, int id, DLGPROC proc, HWND owner, bool wide) {
  DLGTEMPLATE* dialog = LoadDialogTemplate(MAKEINTRESOURCEW(id), nullptr);
  if (!dialog) return nullptr;
  HINSTANCE module = GetModuleHandleW(nullptr);
  LPARAM param = reinterpret_cast<LPARAM>(instance);
  HWND window = wide ? CreateDialogIndirectParamW(module, dialog, owner, proc, param)
                     : ApiPointerTable.CreateDialogIndirectParamA(module, dialog, owner, proc, param);
  FreeDialogTemplate(dialog);
  return window;
}

LPARAM Param(EditorInstance* instance) { return reinterpret_cast<LPARAM>(instance); }

}  // namespace

INT_PTR AppDialogBox(EditorInstance* instance, int id, DLGPROC proc) {
  INT_PTR result = RunTemplate(instance, id, DefaultOwner(instance), proc, Param(instance), false);
  RestoreTabFocus(instance, nullptr);
  return result;
}

INT_PTR AppDialogBoxW(EditorInstance* instance, int id, DLGPROC proc) {
  INT_PTR result = RunTemplate(instance, id, DefaultOwner(instance), proc, Param(instance), true);
  RestoreTabFocus(instance, nullptr);
  return result;
}

INT_PTR AppDialogBoxParam(EditorInstance* instance, int id, DLGPROC proc, LPARAM param) {
  INT_PTR result = RunTemplate(instance, id, DefaultOwner(instance), proc, param, false);
  RestoreTabFocus(instance, nullptr);
  return result;
}

INT_PTR AppDialogBoxOwner(EditorInstance* instance, int id, HWND owner, DLGPROC proc) {
  INT_PTR result = RunTemplate(instance, id, owner, proc, Param(instance), false);
  RestoreTabFocus(instance, owner);
  return result;
}

INT_PTR AppDialogBoxOwnerParam(EditorInstance* instance, int id, HWND owner, DLGPROC proc, LPARAM param) {
  INT_PTR result = RunTemplate(instance, id, owner ? owner : DefaultOwner(instance), proc, param, false);
  RestoreTabFocus(instance, owner);
  return result;
}

INT_PTR AppDialogBoxOwnerW(EditorInstance* instance, int id, HWND owner, DLGPROC proc) {
  INT_PTR result = RunTemplate(instance, id, owner, proc, Param(instance), true);
  RestoreTabFocus(instance, owner);
  return result;
}

INT_PTR AppDialogBoxOwnerParamW(EditorInstance* instance, int id, HWND owner, DLGPROC proc, LPARAM param) {
  INT_PTR result = RunTemplate(instance, id, owner, proc, param, true);
  RestoreTabFocus(instance, owner);
  return result;
}

HWND AppCreateDialog(EditorInstance* instance, int id, DLGPROC proc, HWND owner) {
  return CreateFromTemplate(instance, id, proc, owner, false);
}

bool RestoreTabFocus(EditorInstance* instance, HWND owner) {
  if (!instance || !IsTabbedWindow(instance)) return false;
  if (owner && owner != instance->hwndFrame && owner != instance->hwndTop) return true;
  if (instance->fClosing || !instance->hwndClient) return true;
  SetFocus(instance->hwndClient);
  HideCaret(instance->hwndClient);
  ShowCaret(instance->hwndClient);
  return true;
}

// --- dialog procedures -----------------------------------------------------------------------------

namespace {

void CentreOnScreenTopmost(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               0, 0, SWP_NOSIZE);
  ShowWindow(dialog, SW_RESTORE);
}

void OpenHangCheckHelp(HWND dialog) { OpenProgramHelpTopic(dialog, 0xC100); }

INT_PTR CALLBACK HangCheckDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOnScreenTopmost(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
          if (IsDlgButtonChecked(dialog, IDC_NO_ICON_MODULE) == BST_CHECKED) {
            HKEY env = OpenSettingsKey("Env", 1);
            WriteSettingDword(env, "TbTarnmbarDll64", 2);
            WriteSettingDword(env, "ResumeInfo", ReadSettingDword(env, "ResumeInfo", 0) | 1);
            CloseSettingsKey(env);
          }
          EndDialog(dialog, 1);
          return TRUE;
        case IDNO:
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHangCheckHelp(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

struct StartupErrorArgs {
  const char* text;
  int kind;
  int elevated;
};

INT_PTR CALLBACK StartupErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* args = reinterpret_cast<StartupErrorArgs*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      CentreOnScreenTopmost(dialog);
      LPCWSTR icon = IDI_QUESTION;
      if ((args->kind & 0xF) == 2) {
        HWND runAs = GetDlgItem(dialog, IDC_RUN_AS);
        SetWindowTextW(runAs, args->elevated ? L"Run &as administrator" : L"Run &as basic user");
        ShowWindow(runAs, SW_SHOW);
        EnableWindow(runAs, TRUE);
        SetDlgItemTextW(dialog, IDOK, L"&Retry");
      } else if (args->kind == 0) {
        HWND cancel = GetDlgItem(dialog, IDCANCEL), ok = GetDlgItem(dialog, IDOK);
        ShowWindow(cancel, SW_HIDE);
        RECT client, button;
        GetClientRect(dialog, &client);
        GetWindowRect(ok, &button);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
        SetWindowPos(ok, nullptr, (client.right - (button.right - button.left)) / 2, button.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        icon = IDI_HAND;
      }
      SendDlgItemMessageW(dialog, IDC_MESSAGE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
      SetDlgItemTextText(dialog, IDC_MESSAGE_TEXT, args->text);
      WCHAR arguments[2048];
      CommandLineArguments(GetCommandLineW(), arguments, 2048);
      SetDlgItemTextW(dialog, IDC_COMMAND_LINE, arguments);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* args = reinterpret_cast<StartupErrorArgs*>(GetWindowLongPtrW(dialog, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDC_RUN_AS:
          EndDialog(dialog, 5);
          return TRUE;
        case IDOK:
          EndDialog(dialog, args && (args->kind & 0xF) == 2 ? 4 : 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case IDC_HANG_CHECKER:
          StartHangChecker();
          EndDialog(dialog, 2);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

INT_PTR MessageDialogHandler(EditorInstance* instance, HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG: {
      FitWindowToWorkArea(dialog, 0, 0, GetWindow(dialog, GW_OWNER));
      SetDlgItemTextText(dialog, IDC_MESSAGE_TEXT, instance->messageDialog.text ? instance->messageDialog.text : "");
      int kind = instance->messageDialog.iconKind;
      LPCWSTR icon = kind == 16 ? IDI_HAND : kind == 32 ? IDI_QUESTION : IDI_ASTERISK;
      SendDlgItemMessageW(dialog, IDC_MESSAGE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
      MessageBeep(static_cast<UINT>(kind));
      SetWindowTextText(dialog, instance->messageDialog.caption ? instance->messageDialog.caption : "Error");
      if (instance->messageDialog.topmost) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      AppSetForegroundWindow(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      if (HIWORD(wParam) != 0) break;
      int id = LOWORD(wParam);
      if ((id == IDC_FORCE || id == IDC_FORCE_ALL) && instance->fGrepConfirmForce &&
          AppMessageBox(instance, dialog, "Are you sure?", nullptr, MB_DEFBUTTON2 | MB_ICONQUESTION | MB_YESNO) != IDYES)
        return TRUE;
      EndDialog(dialog, id);
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* instance = reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!instance) return FALSE;
  return MessageDialogHandler(instance, dialog, message, wParam);
}

}  // namespace

int RunHangCheckDialog() {
  return static_cast<int>(RunTemplate(nullptr, IDD_HANG_CHECK, nullptr, HangCheckDialogProc, 0, true));
}

void CommandLineArguments(const WCHAR* line, WCHAR* out, int capacity) {
  const WCHAR* p = line ? line : L"";
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ') ++p;
  }
  while (*p == L' ') ++p;
  lstrcpynW(out, *p ? p : L"None", capacity);
}

int ShowStartupErrorDialog(const char* text, int kind, int elevated) {
  StartupErrorArgs args = {text, kind, elevated};
  int id = (kind & 0xF) == 2 ? IDD_STARTUP_RETRY : IDD_STARTUP_ERROR;
  return static_cast<int>(RunTemplate(nullptr, id, nullptr, StartupErrorDialogProc, reinterpret_cast<LPARAM>(&args), true));
}

INT_PTR ShowMessageDialog(EditorInstance* instance, int id, const char* text, const char* caption, HWND owner,
                          int iconKind, int topmost) {
  instance->messageDialog.caption = caption;
  instance->messageDialog.text = text;
  instance->messageDialog.iconKind = iconKind;
  instance->messageDialog.topmost = topmost;
  INT_PTR result = AppDialogBoxOwner(instance, id, owner, MessageDialogProc);
  instance->messageDialog.text = instance->messageDialog.caption = nullptr;
  return result;
}

void OpenProgramHelpTopic(HWND owner, DWORD topic) {
  // "hhctrl.ocx" is taken from the system folder only (the current folder follows the
  // document).
  HMODULE help = LoadLibraryExW(L"hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!help) return;
  typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCSTR, UINT, DWORD_PTR);
  auto htmlHelp = reinterpret_cast<HtmlHelpFn>(GetProcAddress(help, "HtmlHelpA"));
  if (htmlHelp) {
    char path[300];
    char* end = GetProgramFolder(path);
    lstrcpynA(end, "tarnwick_html.chm", static_cast<int>(sizeof path - (end - path)));
    htmlHelp(owner, path, 15 /* HH_HELP_CONTEXT */, topic);
  }
}
