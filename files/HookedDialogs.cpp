// The hook procedures of the common file dialogs (generations 2 to 6): the controls they
// add below the system's (encoding, return code, BOM, read-only, browse and binary mode),
// the name combo with history, folder shortcuts in the system menu, sizes kept between
// runs, a Tab order through the added controls, and the checks run on OK.
//
// One hooked dialog is open at a time in a process; what belongs to it beyond the
// FileDialogContext is kept here.
#include <stdio.h>
#include <initializer_list>
#include <string.h>

#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "files/EncodingOptions.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "files/HistoryCombo.h"
#include "platform/CrashReport.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

// --- the state of the open dialog ------------------------------------------------------------
struct HookState {
  WNDPROC parentOldProc;      // the system dialog's procedure
  HWND system, hook;
  HHOOK tabHook;
  int sizingOn, sizingBuilt, skipSize;
  POINT minTrack;
  int settingsNameCounter;    // timer 12630
  int win2000Sizes;           // WM_SIZE messages seen by the Win2000 parent
  int restoringSize;
  DLGLAYOUT* layout;          // the old-style dialog's layout
  WNDPROC hiddenEditOldProc;
};
HookState g_hook;
char g_uncFolder[FD_PATH_BYTES];


HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

int NameBoxOf(HWND system, int kind) {
  if (kind == FDKIND_EXPLORER && GetDlgItem(system, IDC_NAME_COMBO_REPLACED)) return IDC_NAME_COMBO_REPLACED;
  if (GetDlgItem(system, IDC_SYS_NAME_COMBO)) return IDC_SYS_NAME_COMBO;
  return IDC_SYS_NAME_EDIT;
}

void PostPrivate(HWND window, int code) { PostMessageW(window, FileDialogPrivateMessage(), (WPARAM)code, 0); }

void SetResult(HWND dialog, LONG_PTR value) { SetWindowLongPtrW(dialog, DWLP_MSGRESULT, value); }

// The chosen name of a CDN_FILEOK into fd->path: a list of a multiple selection as
// zero-separated internal text (up to 518 units) with its double zero.
void TakeChosenName(FileDialogContext* fd, const OPENFILENAMEW* ofn) {
  fd->path[0] = fd->path[1] = 0;
  if (!ofn || !ofn->lpstrFile) return;
  if (ofn->Flags & OFN_ALLOWMULTISELECT) {
    int units = 0;
    while (units < 518 && (ofn->lpstrFile[units] || ofn->lpstrFile[units + 1])) units++;
    char* out = fd->path;
    char* end = out + FD_PATH_BYTES - 2;
    for (int i = 0; i <= units && out < end;) {
      const WCHAR* s = ofn->lpstrFile + i;
      int n = (int)wcslen(s);
      int bytes = WideToInternalN(out, s, (int)(end - out));
      out += bytes + 1;
      i += n + 1;
      if (i > units) break;
    }
    out[0] = 0;
    if (out < end) out[1] = 0;
  } else {
    int bytes = WideToInternalN(fd->path, ofn->lpstrFile, FD_PATH_BYTES - 1);
    fd->path[bytes] = fd->path[bytes + 1] = 0;   // one name, not a list
  }
}

int PathIsList(const char* path) { return path[0] && path[strlen(path) + 1]; }

// --- the Tab order through the added controls ----------------------------------------------------

LRESULT CALLBACK TabOrderHook(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && g_hook.system && g_hook.hook &&
      (GetKeyState(VK_CONTROL) >= 0)) {
    HWND system = g_hook.system, hook = g_hook.hook, focus = GetFocus();
    bool shift = GetKeyState(VK_SHIFT) < 0;
    HWND ok = Item(system, IDOK), help = Item(system, IDC_SYS_HELP);
    HWND hookFirst = GetNextDlgTabItem(hook, nullptr, FALSE);
    HWND hookLast = hookFirst ? GetNextDlgTabItem(hook, hookFirst, TRUE) : nullptr;
    HWND beforeOk = nullptr;
    // The system's control before OK: walk the system dialog's own tab stops.
    for (HWND w = GetWindow(system, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w == ok) break;
      if (w == hook || !(GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) || !IsWindowVisible(w) || !IsWindowEnabled(w)) continue;
      beforeOk = w;
    }
    HWND first = GetNextDlgTabItem(system, nullptr, FALSE);
    HWND target = nullptr;
    auto isIn = [](HWND w, HWND parent) { return w && (w == parent || IsChild(parent, w)); };
    if (!shift && beforeOk && isIn(focus, beforeOk) && hookFirst) target = hookFirst;
    else if (!shift && hookLast && isIn(focus, hookLast)) target = ok;
    else if (shift && focus == ok && hookLast) target = hookLast;
    else if (shift && hookFirst && isIn(focus, hookFirst) && beforeOk) target = beforeOk;
    else if (shift && first && isIn(focus, first) && help && IsWindowVisible(help)) target = help;
    else if (!shift && help && focus == help && first) target = first;
    if (target) {
      SendMessageW(system, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
      return 1;
    }
  }
  return CallNextHookEx(g_hook.tabHook, code, wParam, lParam);
}

void InstallTabHook(FileDialogContext* fd) {
  if (g_hook.tabHook || (fd->host && (fd->host->troubleFlags & 8))) return;
  g_hook.tabHook = SetWindowsHookExW(WH_MSGFILTER, TabOrderHook, nullptr, GetCurrentThreadId());
}

void RemoveTabHook() {
  if (g_hook.tabHook) UnhookWindowsHookEx(g_hook.tabHook);
  g_hook.tabHook = nullptr;
}

// --- laying out the added controls of the explorer kind ---------------------------------------

BOOL CALLBACK MoveAddedControl(HWND control, LPARAM param) {
  const LONG* d = reinterpret_cast<const LONG*>(param);   // old middle x, old third y, dx, dy
  if (GetParent(control) != g_hook.hook) return TRUE;
  int id = GetDlgCtrlID(control);
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, g_hook.hook, reinterpret_cast<POINT*>(&r), 2);
  bool fixed = id == IDC_ENCODING || id == IDC_RETURN_CODE || id == IDC_ADD_BOM || id == IDC_WEB_BROWSE ||
               id == IDC_FTP_OPEN || id == IDC_HTTP_OPEN || id == IDC_BINARY_MODE || id == IDC_AUTO_SETTINGS;
  if (!fixed) {
    if (r.left < d[0] && r.right > d[0]) r.right += d[2];
    else if (r.left >= d[0]) OffsetRect(&r, d[2], 0);
  }
  if (r.top < d[1] && r.bottom > d[1]) r.bottom += d[3];
  else if (r.top >= d[1]) OffsetRect(&r, 0, d[3]);
  SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void LayOutAddedControls(FileDialogContext* fd, HWND system) {
  RECT client;
  GetClientRect(system, &client);
  MapWindowPoints(system, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const RECT& old = fd->layoutRect;
  LONG d[4] = {(old.right - old.left) / 2, (old.bottom - old.top) / 3,
               (client.right - client.left) - (old.right - old.left), (client.bottom - client.top) - (old.bottom - old.top)};
  if (d[2] || d[3]) EnumChildWindows(g_hook.hook, MoveAddedControl, reinterpret_cast<LPARAM>(d));
  // The right-hand column ends where the system's file-type combo ends.
  HWND type = Item(system, IDC_SYS_FILE_TYPE), encoding = Item(g_hook.hook, IDC_ENCODING);
  if (type && encoding) {
    RECT t, e;
    GetWindowRect(type, &t);
    HWND right = Item(g_hook.hook, IDC_ADD_BOM) ? Item(g_hook.hook, IDC_ADD_BOM) : Item(g_hook.hook, IDC_AUTO_SETTINGS);
    if (right) {
      RECT b;
      GetWindowRect(right, &b);
      GetWindowRect(encoding, &e);
      int gap = b.left - e.right;
      int width = b.right - b.left;
      POINT p = {t.right - width, b.top};
      ScreenToClient(g_hook.hook, &p);
      SetWindowPos(right, nullptr, p.x, p.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
      for (int id : {IDC_ENCODING, IDC_RETURN_CODE}) {
        HWND c = Item(g_hook.hook, id);
        if (!c) continue;
        RECT cr;
        GetWindowRect(c, &cr);
        int newRight = t.right - width - gap;
        if (newRight > cr.left) SetWindowPos(c, nullptr, 0, 0, newRight - cr.left, cr.bottom - cr.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
      }
    }
  }
  fd->layoutRect = client;
  if (!fd->isChoose && fd->host && FileDialog_openDialogWords(fd->host)) {
    RECT w;
    GetWindowRect(system, &w);
    FileDialog_openDialogWords(fd->host)[0] = w.right - w.left;
    FileDialog_openDialogWords(fd->host)[1] = w.bottom - w.top;
  }
}

// --- OK of the system dialog ------------------------------------------------------------------

void ReadEncodingsForAddress(FileDialogContext* fd, HWND system, int kind) {
  EncodingControls c;
  InitHookEncodingControls(&c, fd, g_hook.hook, system, NameBoxOf(system, kind), kind);
  ReadFileDialogOptions(fd, &c, fd->path);
}

// 1 when the OK was consumed.
int ParentOk(FileDialogContext* fd, HWND system, int kind) {
  WCHAR folder[MAX_PATH] = L"";
  if (SendMessageW(system, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder)) > 0) SetCurrentDirectoryW(folder);
  int nameBox = NameBoxOf(system, kind);
  char name[FD_PATH_BYTES] = "";
  ReadNameBox(system, nameBox, name, sizeof name);
  if (kind == FDKIND_EXPLORER && nameBox != IDC_SYS_NAME_EDIT && Item(system, IDC_SYS_NAME_EDIT))
    WriteNameBox(system, IDC_SYS_NAME_EDIT, name);
  if (!CheckFolderName(fd, name)) return 1;
  if (kind == FDKIND_EXPLORER) SaveListViewState(fd, system);
  if (fd->isSave) return 0;
  const SettingsRecord* s = FileDialogSettings(fd);
  int webBrowse;
  HWND box = Item(g_hook.hook, IDC_WEB_BROWSE);
  if (box && IsWindowVisible(box)) {
    webBrowse = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    WriteTwnetexBrowseMode(webBrowse);
  } else {
    webBrowse = ReadTwnetexBrowseMode();
  }
  if (s && s->fields.env.UseTwnetex && IsUrl(name) && fd->host && fd->host->netExAvailable &&
      fd->host->netExAvailable(fd->host)) {
    CopyTextBounded(fd->path, name, FD_PATH_BYTES);
    fd->urlMode = webBrowse ? 2 : 1;
    if (IsFtpUrl(name)) {
      fd->urlMode = 1;
      ReadEncodingsForAddress(fd, system, kind);
    }
    PostCancel(system);
    return 1;
  }
  return 0;
}

LRESULT ParentProc(HWND system, UINT message, WPARAM wParam, LPARAM lParam, int kind) {
  FileDialogContext* fd = FileDialogFromWindow(system);
  WNDPROC old = g_hook.parentOldProc;
  TraceWindowMessage(1, __LINE__, system, message, wParam, lParam);
  LRESULT result = 0;
  bool handled = false;
  if (fd) {
    switch (message) {
      case WM_SIZE:
        if (kind == FDKIND_WIN2000) {
          if (g_hook.win2000Sizes++ > 0 && !g_hook.restoringSize && !fd->isChoose) {
            RECT w;
            GetWindowRect(system, &w);
            if (HKEY key = OpenSettingsKey("Win2000TypeDlg", 1)) {
              WriteSettingDword(key, "Win2000TypeDlgCX", (DWORD)(w.right - w.left));
              WriteSettingDword(key, "Win2000TypeDlgCY", (DWORD)(w.bottom - w.top));
              CloseSettingsKey(key);
            }
          }
        } else if (g_hook.sizingOn && !g_hook.sizingBuilt) {
          result = CallWindowProcW(old, system, message, wParam, lParam);
          LayOutAddedControls(fd, system);
          handled = true;
        }
        break;
      case WM_GETMINMAXINFO:
        if (kind == FDKIND_EXPLORER && g_hook.sizingOn) {
          MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
          info->ptMinTrackSize = g_hook.minTrack;
          if (FileDialogVistaOrLater(fd)) handled = true;
        }
        break;
      case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        int nameBox = NameBoxOf(system, kind);
        if (id == IDOK && code == BN_CLICKED) {
          if (ParentOk(fd, system, kind)) handled = true;
        } else if (id == IDCANCEL && kind == FDKIND_EXPLORER) {
          SaveListViewState(fd, system);
        } else if ((id == nameBox || (kind == FDKIND_WIN2000 && (id == IDC_SYS_NAME_COMBO || id == IDC_SYS_NAME_EDIT))) &&
                   (code == CBN_EDITCHANGE || code == CBN_SELCHANGE || code == EN_CHANGE)) {
          PostPrivate(g_hook.hook, FDCODE_NAME_CHANGED);
          if (!fd->isSave && fd->host && FileDialog_hasPreReadThread(fd->host) && fd->host->preRead) {
            char name[FD_PATH_BYTES], full[FD_PATH_BYTES];
            ReadNameBox(system, nameBox, name, sizeof name);
            if (name[0] && strlen(name) < 250 && GetFullPathNameText(name, sizeof full, full, nullptr))
              fd->host->preRead(fd->host, full);
          }
        } else if (id == 103 && code == 1 && kind == FDKIND_EXPLORER) {
          HWND bom = Item(g_hook.hook, IDC_ADD_BOM);
          if (bom && IsWindowEnabled(bom)) {
            SetFocus(bom);
            SendMessageW(bom, BM_CLICK, 0, 0);
          } else {
            FileDialogBeep(fd);
          }
          handled = true;
        } else if (id == IDC_SYS_HELP) {
          if (fd->isChoose && fd->offerEdit) OpenChosenForEdit(fd, system, g_hook.hook, nameBox, kind);
          else if (fd->host && fd->host->showHelp) fd->host->showHelp(fd->host, HELP_FILE_DIALOG);
          handled = true;
        }
        break;
      }
      case WM_SYSCOMMAND:
        if (kind == FDKIND_EXPLORER && (wParam & 0xFFF0) == SC_SIZE) g_hook.sizingOn = 1;
        if (OnFolderShortcut(fd, system, (int)(wParam & 0xFFFF), NameBoxOf(system, kind), NameBoxOf(system, kind)))
          handled = true;
        break;
      case WM_TIMER:
        if (wParam == FD_TIMER_INIT_RETRY) {
          KillTimer(system, FD_TIMER_INIT_RETRY);
          PostPrivate(system, FDCODE_INIT_DONE);
          handled = true;
        }
        break;
      default:
        if (message == FileDialogPrivateMessage() && wParam == FDCODE_INIT_DONE && kind == FDKIND_WIN2000) {
          if (!FindShellListView(fd, system) && GetTickCount() - fd->initTick < 1000) {
            SetTimer(system, FD_TIMER_INIT_RETRY, FD_TIMER_PERIOD, nullptr);
          } else if (HKEY key = OpenSettingsKey("Win2000TypeDlg", 0)) {
            int cx = (int)ReadSettingDword(key, "Win2000TypeDlgCX", 0), cy = (int)ReadSettingDword(key, "Win2000TypeDlgCY", 0);
            CloseSettingsKey(key);
            RECT w;
            GetWindowRect(system, &w);
            int width = w.right - w.left, height = w.bottom - w.top;
            if (cx > width || cy > height) {
              if (cx > width) width = cx;
              if (cy > height) height = cy;
              int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
              int x = w.left, y = w.top;
              if (x + width > sw) x = sw - width;
              if (y + height > sh) y = sh - height;
              g_hook.restoringSize = 1;
              SetWindowPos(system, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
              g_hook.restoringSize = 0;
            }
            if (fd->host && fd->host->fitToWorkArea) FitWindowToWorkArea(system, 0, 0, nullptr);
          }
          handled = true;
        }
        break;
    }
  }
  if (!handled) result = CallWindowProcW(old, system, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(system, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    FileDialogDetach(system);
  }
  TraceWindowMessage(2, __LINE__, system, message, wParam, lParam);
  return result;
}

LRESULT CALLBACK Win2000ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ParentProc(w, m, wp, lp, FDKIND_WIN2000); }
LRESULT CALLBACK ExplorerParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ParentProc(w, m, wp, lp, FDKIND_EXPLORER); }

// --- the hidden name edit of the explorer kind ------------------------------------------------

LRESULT CALLBACK HiddenEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = g_hook.hiddenEditOldProc;
  if (message == WM_SETTEXT) {
    LRESULT r = CallWindowProcW(old, edit, message, wParam, lParam);
    SendMessageW(edit, FileDialogPrivateMessage(), FDCODE_HIDDEN_EDIT_CHANGED, 0);
    return r;
  }
  if (message == FileDialogPrivateMessage() && wParam == FDCODE_HIDDEN_EDIT_CHANGED) {
    WCHAR text[2080 / 2];
    GetWindowTextW(edit, text, (int)(sizeof text / sizeof text[0]));
    HWND combo = GetDlgItem(GetParent(edit), IDC_NAME_COMBO_REPLACED);
    if (combo) {
      SetWindowTextW(combo, text);
      if (GetFocus() == combo || IsChild(combo, GetFocus())) SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    }
    return 0;
  }
  if (message == WM_SETFOCUS) {
    HWND combo = GetDlgItem(GetParent(edit), IDC_NAME_COMBO_REPLACED);
    if (combo) {
      SetFocus(combo);
      return 0;
    }
  }
  if (message == WM_NCDESTROY) SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  return CallWindowProcW(old, edit, message, wParam, lParam);
}

// --- the start of the explorer and Win2000 hooks --------------------------------------------

void CreateSizeGrip(FileDialogContext* fd, HWND system) {
  int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  RECT client;
  GetClientRect(system, &client);
  HWND grip = CreateWindowExW(0, L"SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOX,
                              client.right - cx, client.bottom - cy, cx, cy, system, nullptr, nullptr, nullptr);
  if (grip) SetWindowPos(grip, g_hook.hook, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  LONG_PTR ex = GetWindowLongPtrW(system, GWL_EXSTYLE);
  SetWindowLongPtrW(system, GWL_EXSTYLE, ex & ~WS_EX_DLGMODALFRAME);
  LONG_PTR style = GetWindowLongPtrW(system, GWL_STYLE);
  RECT before;
  GetClientRect(system, &before);
  SetWindowLongPtrW(system, GWL_STYLE, style | WS_CAPTION | WS_THICKFRAME);
  RECT window = before;
  AdjustWindowRectEx(&window, (DWORD)(style | WS_CAPTION | WS_THICKFRAME), FALSE, (DWORD)(ex & ~WS_EX_DLGMODALFRAME));
  g_hook.sizingBuilt = 1;
  SetWindowPos(system, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  g_hook.sizingBuilt = 0;
  GetClientRect(system, &fd->layoutRect);
  MapWindowPoints(system, nullptr, reinterpret_cast<POINT*>(&fd->layoutRect), 2);
  if (HMENU menu = GetSystemMenu(system, FALSE)) InsertMenuText(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_SIZE, "Re&size");
  RECT w;
  GetWindowRect(system, &w);
  g_hook.minTrack = {w.right - w.left, w.bottom - w.top};
  g_hook.sizingOn = 1;
  int32_t* words = fd->host ? FileDialog_openDialogWords(fd->host) : nullptr;
  if (words) {
    int cxSaved = words[0], cySaved = words[1];
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if ((cxSaved > w.right - w.left || cySaved > w.bottom - w.top) && cxSaved < sw && cySaved < sh) {
      int width = cxSaved > w.right - w.left ? cxSaved : w.right - w.left;
      int height = cySaved > w.bottom - w.top ? cySaved : w.bottom - w.top;
      int x = w.left + width > sw ? sw - width : w.left, y = w.top + height > sh ? sh - height : w.top;
      SetWindowPos(system, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!fd->isChoose) {
      words[0] = words[1] = 0;
    }
  }
}

void MoveHelpUnderCancel(HWND system) {
  HWND help = Item(system, IDC_SYS_HELP), ok = Item(system, IDOK), cancel = Item(system, IDCANCEL);
  if (!help || !ok || !cancel) return;
  RECT o, c;
  GetWindowRect(ok, &o);
  GetWindowRect(cancel, &c);
  POINT p = {o.left, 2 * c.top - o.top};
  ScreenToClient(system, &p);
  ShowWindow(help, SW_SHOW);
  EnableWindow(help, TRUE);
  SetWindowPos(help, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RelabelForEdit(FileDialogContext* fd, HWND system) {
  if (!(fd->isChoose && fd->offerEdit)) return;
  SetDlgItemTextW(system, IDC_SYS_HELP, L"&Edit");
}

void PutLastSettingsFile(FileDialogContext* fd, HWND system, int nameBox) {
  char name[8];
  ReadNameBox(system, nameBox, name, sizeof name);
  if (name[0] || !fd->host || !FileDialog_lastSettingsFile(fd->host) || !FileDialog_lastSettingsFile(fd->host)[0]) return;
  WriteNameBox(system, nameBox, MakeRelativeToCurrentDir(FileDialog_lastSettingsFile(fd->host)));
}

void InitDone(FileDialogContext* fd, HWND hook, int kind) {
  HWND system = GetParent(hook);
  if (kind == FDKIND_EXPLORER && fd->generation >= 3 && fd->generation <= 4) CreateSizeGrip(fd, system);
  if (kind == FDKIND_WIN2000 && !fd->isChoose) PostPrivate(system, FDCODE_INIT_DONE);
  SetUpAddedControls(fd, system, hook, kind);
  SendMessageW(hook, WM_COMMAND, MAKEWPARAM(IDC_ENCODING, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(hook, IDC_ENCODING)));
  fd->initTick = GetTickCount();
  PostPrivate(hook, FDCODE_INIT_DONE);
  if (!fd->isChoose) MoveHelpUnderCancel(system);
  RelabelForEdit(fd, system);
  if (kind == FDKIND_EXPLORER && FileDialogVistaOrLater(fd)) {
    if (HWND combo = GetDlgItem(system, IDC_NAME_COMBO_REPLACED)) SetFocus(combo);
  }
  if (fd->isChoose && fd->offerEdit) {
    if (fd->addinUsed) PostPrivate(system, FDCODE_LAST_SETTINGS_FILE);
    else {
      g_hook.settingsNameCounter = 10;
      SetTimer(hook, FD_TIMER_SETTINGS_NAME, FD_TIMER_PERIOD, nullptr);
    }
  }
}

// Messages common to the explorer and Win2000 hooks; 1 when handled (the hook result set).
int CommonHookMessage(FileDialogContext* fd, HWND hook, UINT message, WPARAM wParam, LPARAM lParam, int kind) {
  HWND system = GetParent(hook);
  if (message == WM_NOTIFY) {
    OFNOTIFYW* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
    switch (notify->hdr.code) {
      case CDN_INITDONE:
        InitDone(fd, hook, kind);
        return 1;
      case CDN_SELCHANGE:
        PostMessageW(system, WM_COMMAND, MAKEWPARAM((WORD)IDC_NAME_COMBO_REPLACED, EN_CHANGE), 0);
        return 1;
      case CDN_FILEOK: {
        SaveListViewState(fd, system);
        OPENFILENAMEW* ofn = notify->lpOFN;
        TakeChosenName(fd, ofn);
        int refuse = 0;
        if (!PathIsList(fd->path)) {
          if (!CheckSaveName(fd, system, fd->path)) refuse = 1;
          else if (ofn && ofn->lpstrFile && fd->isSave)
            InternalToWideN(ofn->lpstrFile, fd->path, (int)ofn->nMaxFile);
        }
        if (!refuse) {
          EncodingControls c;
          InitHookEncodingControls(&c, fd, hook, system, NameBoxOf(system, kind), kind);
          if (!ReadFileDialogOptions(fd, &c, fd->path)) refuse = 1;
        }
        if (!refuse && fd->mode != FDMODE_CHOOSESAVE) {
          if (fd->mode == FDMODE_SAVEAS || fd->mode == FDMODE_APPENDSAVE) {
            if (CheckEucDrive(fd) == 2) refuse = 1;
            else {
              int lost = CheckLostCharacters(fd, system, fd->mode == FDMODE_SAVEAS);
              if (lost == 1) {
                PostCancel(system);
                refuse = 1;
              } else if (lost == 2) {
                refuse = 1;
              }
            }
          } else if (!PathIsList(fd->path)) {
            int open = CheckOpenName(fd, system);
            if (open == 7) {
              PostCancel(system);
              refuse = 1;
            } else if (open == 2) {
              refuse = 1;
            } else if (ofn && ofn->lpstrFile) {
              InternalToWideN(ofn->lpstrFile, fd->path, (int)ofn->nMaxFile);
            }
          }
        }
        SetResult(hook, refuse);
        return 1;
      }
    }
    return 0;
  }
  if (message == WM_COMMAND) {
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_ENCODING && (code == CBN_SELCHANGE || code == CBN_SELENDOK)) {
      EncodingControls c;
      InitHookEncodingControls(&c, fd, hook, system, NameBoxOf(system, kind), kind);
      OnEncodingSelected(fd, &c);
      return 1;
    }
    if ((id == IDC_FTP_OPEN || id == IDC_HTTP_OPEN) && code == BN_CLICKED) {
      if (OpenNetworkAddress(fd, hook, id == IDC_FTP_OPEN, 1)) PostCancel(system);
      return 1;
    }
    if (id == IDC_BINARY_MODE && code == BN_CLICKED) {
      int on = IsDlgButtonChecked(hook, IDC_BINARY_MODE) == BST_CHECKED;
      EnableDlgItem(hook, IDC_ENCODING, !on);
      EnableDlgItem(hook, IDC_AUTO_SETTINGS, !on);
      return 1;
    }
    if (id == IDC_AUTO_SETTINGS && code == BN_CLICKED) {
      if (fd->host && fd->host->encodingSettingsDialog) fd->host->encodingSettingsDialog(fd->host, system);
      return 1;
    }
    return 0;
  }
  if (message == WM_TIMER) {
    if (wParam == FD_TIMER_INIT_RETRY) {
      KillTimer(hook, FD_TIMER_INIT_RETRY);
      PostPrivate(hook, FDCODE_INIT_DONE);
      return 1;
    }
    if (wParam == FD_TIMER_SETTINGS_NAME) {
      if (g_hook.settingsNameCounter-- <= 1) KillTimer(hook, FD_TIMER_SETTINGS_NAME);
      else SendMessageW(hook, FileDialogPrivateMessage(), FDCODE_LAST_SETTINGS_FILE, 0);
      return 1;
    }
    return 0;
  }
  if (message == FileDialogPrivateMessage()) {
    switch (wParam) {
      case FDCODE_NAME_CHANGED: {
        EncodingControls c;
        InitHookEncodingControls(&c, fd, hook, system, NameBoxOf(system, kind), kind);
        RefreshAutoEntries(fd, &c);
        return 1;
      }
      case FDCODE_DATE_SORT:
        if (fd->listView && fd->host && FileDialog_dateSortState(fd->host)) ApplyDateSort(fd->listView, *FileDialog_dateSortState(fd->host));
        return 1;
      case FDCODE_LAST_SETTINGS_FILE:
        g_hook.settingsNameCounter--;
        PutLastSettingsFile(fd, system, NameBoxOf(system, kind));
        return 1;
      case FDCODE_INIT_DONE: {
        if (!FindShellListView(fd, system) && GetTickCount() - fd->initTick < 1000) {
          SetTimer(hook, FD_TIMER_INIT_RETRY, FD_TIMER_PERIOD, nullptr);
          return 1;
        }
        RestoreListViewState(fd, system, hook);
        FileDialogDocument doc;
        FileDialogGetDocument(fd, &doc);
        bool macro = fd->host && FileDialog_macroRunning(fd->host) && *FileDialog_macroRunning(fd->host);
        bool put = kind == FDKIND_WIN2000 ? IsUrl(doc.name) != 0
                                          : (!macro && !fd->offerEdit && doc.state == 4 && IsUrl(doc.name));
        if (put) WriteNameBox(system, NameBoxOf(system, kind), doc.name);
        return 1;
      }
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    UnhookComboLists();
    RemoveTabHook();
    if (fd->host && fd->host->endMessageFilter) fd->host->endMessageFilter(fd->host);
    g_hook.hook = g_hook.system = nullptr;
    FileDialogDetach(hook);
    return 0;
  }
  return 0;
}

UINT_PTR HookStart(HWND hook, LPARAM lParam, int kind) {
  OPENFILENAMEW* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
  FileDialogContext* fd = reinterpret_cast<FileDialogContext*>(ofn->lCustData);
  if (!fd) return TRUE;
  FileDialogAttach(hook, fd);
  fd->activeDialog = ofn;
  fd->hookKind = kind;
  HWND system = GetParent(hook);
  memset(&g_hook, 0, sizeof g_hook);
  g_hook.system = system;
  g_hook.hook = hook;
  fd->hookDialog = hook;
  if (fd->host && fd->host->beginMessageFilter) fd->host->beginMessageFilter(fd->host);
  InstallTabHook(fd);
  FileDialogAttach(system, fd);
  g_hook.parentOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      system, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kind == FDKIND_WIN2000 ? Win2000ParentProc : ExplorerParentProc)));
  CheckDlgButton(hook, IDC_WEB_BROWSE, ReadTwnetexBrowseMode() ? BST_CHECKED : BST_UNCHECKED);
  if (!FileDialogUseBinaryMode(fd)) ShowEnableDlgItem(hook, IDC_BINARY_MODE, FALSE);
  if (kind == FDKIND_EXPLORER) g_hook.sizingOn = 0;
  return TRUE;
}

// --- the old-style dialog --------------------------------------------------------------------

void Win31LayOut(HWND dialog) {
  DLGLAYOUT* l = g_hook.layout;
  if (!l) return;
  DlgLayoutGrowWidth(l, dialog, Item(dialog, IDC_SYS_NAME_LABEL));
  DlgLayoutGrowWidth(l, dialog, Item(dialog, IDC_SYS_NAME_EDIT));
  DlgLayoutGrow(l, dialog, Item(dialog, IDC_SYS_FILE_LIST));
  DlgLayoutAnchorRight(l, dialog, Item(dialog, IDC_SYS_FOLDER_PATH));
  DlgLayoutAnchorRight(l, dialog, Item(dialog, IDC_OWN_FOLDERS_LABEL));
  DlgLayoutAnchorRightGrowHeight(l, dialog, Item(dialog, IDC_SYS_FOLDER_LIST));
  for (int id : {IDC_SYS_TYPE_LABEL, IDC_SYS_FILE_TYPE, IDC_ENCODING}) DlgLayoutAnchorBottomGrowWidth(l, dialog, Item(dialog, id));
  for (int id : {IDC_SYS_DRIVE_LABEL, IDC_SYS_DRIVES, IDC_ADD_BOM}) DlgLayoutAnchorBottomRight(l, dialog, Item(dialog, id));
  DlgLayoutAnchorBottom(l, dialog, Item(dialog, IDC_ENCODING_LABEL));
  DlgLayoutAnchorBottom(l, dialog, Item(dialog, 1455));
  DlgLayoutAnchorBottomGrowWidth(l, dialog, Item(dialog, IDC_RETURN_CODE));
  for (int id : {IDOK, IDCANCEL, IDC_SYS_HELP, IDC_SYS_READONLY, IDC_BROWSE_MODE, IDC_SORT_BY_NAME, IDC_SORT_BY_DATE})
    DlgLayoutAnchorRight(l, dialog, Item(dialog, id));
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgCtrlID(w) == 65535 || GetDlgCtrlID(w) == -1) DlgLayoutAnchorRight(l, dialog, w);
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  DlgLayoutSaveClient(l, dialog);
}

// 1 when the OK was consumed.
int Win31Ok(FileDialogContext* fd, HWND dialog) {
  HWND folders = Item(dialog, IDC_SYS_FOLDER_LIST);
  if (folders && GetFocus() == folders) {
    PostPrivate(dialog, FDCODE_FOLDER_ENTERED);
    return 0;
  }
  char name[FD_PATH_BYTES];
  ReadNameBox(dialog, IDC_SYS_NAME_EDIT, name, sizeof name);
  if (!CheckSaveName(fd, dialog, name)) return 1;
  WriteNameBox(dialog, IDC_SYS_NAME_EDIT, name);
  EncodingControls c;
  InitHookEncodingControls(&c, fd, dialog, dialog, IDC_SYS_NAME_EDIT, FDKIND_WIN31);
  if (!ReadFileDialogOptions(fd, &c, name)) return 1;
  CopyTextBounded(fd->path, name, FD_PATH_BYTES);
  for (char* q = fd->path; *q; q += InternalCharBytes(q, q + strlen(q)))
    if (*q == '/') *q = '\\';
  if (!fd->path[0]) CopyTextBounded(fd->path, "*.*", FD_PATH_BYTES);
  size_t n = strlen(fd->path);
  if (DbcsStrChr(fd->path, '?') || DbcsStrChr(fd->path, '*') || HasTrailingBackslash(fd->path) ||
      (n == 2 && fd->path[1] == ':')) {
    SendDlgItemMessageW(dialog, IDC_SYS_NAME_EDIT, CB_SHOWDROPDOWN, FALSE, 0);
    return 0;
  }
  switch (fd->mode) {
    case FDMODE_SAVEAS:
    case FDMODE_APPENDSAVE: {
      if (CheckEucDrive(fd) == 2) return 1;
      int lost = CheckLostCharacters(fd, dialog, fd->mode == FDMODE_SAVEAS);
      if (lost == 1) {
        PostCancel(dialog);
        return 1;
      }
      return lost == 2;
    }
    case FDMODE_CHOOSESAVE:
      return 0;
    default: {
      int open = CheckOpenName(fd, dialog);
      if (open == 2) return 1;
      if (open == 7) {
        PostCancel(dialog);
        return 1;
      }
      WriteNameBox(dialog, IDC_SYS_NAME_EDIT, fd->path);
      return 0;
    }
  }
}

void Win31FileSelection(HWND dialog) {
  HWND list = Item(dialog, IDC_SYS_FILE_LIST);
  char text[FD_PATH_BYTES * 4] = "";
  if ((GetWindowLongW(list, GWL_STYLE) & LBS_EXTENDEDSEL) && SendMessageW(list, LB_GETSELCOUNT, 0, 0) > 1) {
    int count = (int)SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    int items[256];
    if (count > 256) count = 256;
    count = (int)SendMessageW(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(items));
    size_t used = 0;
    for (int i = 0; i < count; i++) {
      char item[FD_PATH_BYTES * 4];
      SendMessageTextAW(list, LB_GETTEXT, items[i], item);
      if (used + strlen(item) + 4 >= FD_PATH_BYTES) break;
      used += (size_t)snprintf(text + used, sizeof text - used, "\"%s\" ", item);
    }
    if (used) text[used - 1] = 0;
  } else {
    int index = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index >= 0) SendMessageTextAW(list, LB_GETTEXT, index, text);
  }
  WriteNameBox(dialog, IDC_SYS_NAME_EDIT, text);
  HWND combo = Item(dialog, IDC_SYS_NAME_EDIT);
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(strlen(text), strlen(text)));
}

}  // namespace

// --- public parts ---------------------------------------------------------------------------------

void SetHandedOverFolder(const char* folder) { CopyTextBounded(g_uncFolder, folder ? folder : "", sizeof g_uncFolder); }

void ReadNameBox(HWND dialog, int id, char* out, int size) {
  out[0] = 0;
  HWND box = GetDlgItem(dialog, id);
  if (!box) return;
  GetWindowTextText(box, out, size);
}

void WriteNameBox(HWND dialog, int id, const char* text) {
  HWND box = GetDlgItem(dialog, id);
  if (box) SetWindowTextText(box, text ? text : "");
}

void ReplaceNameEdit(FileDialogContext* fd, HWND dialog, int kind) {
  HWND edit = GetDlgItem(dialog, IDC_SYS_NAME_EDIT);
  if (!edit) return;
  WCHAR text[FD_PATH_BYTES];
  GetWindowTextW(edit, text, FD_PATH_BYTES);
  RECT r;
  GetWindowRect(edit, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  int width = r.right - r.left + (kind == FDKIND_WIN31 ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int id = kind == FDKIND_WIN31 ? IDC_SYS_NAME_EDIT : IDC_NAME_COMBO_REPLACED;
  HWND combo = CreateWindowExW(WS_EX_CLIENTEDGE, L"ComboBox", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, r.left,
                               r.top, width, 20 * (r.bottom - r.top), dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(static_cast<WORD>(id))), nullptr, nullptr);
  if (!combo) return;
  SetWindowPos(combo, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(combo, WM_SETFONT, SendMessageW(edit, WM_GETFONT, 0, 0), FALSE);
  if (kind == FDKIND_WIN31) {
    DestroyWindow(edit);
  } else {
    ShowWindow(edit, SW_HIDE);
    g_hook.hiddenEditOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HiddenEditProc)));
    SendMessageW(edit, EM_LIMITTEXT, 1039, 0);
  }
  SendMessageW(combo, CB_LIMITTEXT, 1039, 0);
  SetWindowTextW(combo, text);
  (void)fd;
  SubclassHistoryCombo(dialog, id);
}

void SetUpAddedControls(FileDialogContext* fd, HWND dialog, HWND hookDialog, int kind) {
  FileDialogHost* host = fd->host;
  if (host && host->fitToWorkArea) {
    DWORD size = 0;
    if (kind == FDKIND_WIN2000) {
      if (HKEY key = OpenSettingsKey("Win2000TypeDlg", 0)) {
        RECT w;
        GetWindowRect(dialog, &w);
        int cx = (int)ReadSettingDword(key, "Win2000TypeDlgCX", 0), cy = (int)ReadSettingDword(key, "Win2000TypeDlgCY", 0);
        CloseSettingsKey(key);
        if (cx < w.right - w.left) cx = w.right - w.left;
        if (cy < w.bottom - w.top) cy = w.bottom - w.top;
        size = (DWORD)(cx & 0xFFFF) | ((DWORD)(cy & 0xFFFF) << 16);
      }
    }
    FitWindowToWorkArea(dialog, size, 0, nullptr);
  }
  if (kind == FDKIND_VISTA) {
    AddFolderShortcuts(fd, dialog, 1, 0, 6);
    return;
  }
  SetBigIcon(dialog);
  SubclassDlgCombo(hookDialog, IDC_ENCODING);
  if (fd->isSave) SubclassDlgCombo(hookDialog, IDC_RETURN_CODE);
  HistoryAccess* histories = host ? host->histories : nullptr;
  if (kind == FDKIND_WIN2000) {
    HookComboLists(dialog, 0, histories);
  } else if (kind == FDKIND_EXPLORER) {
    ReplaceNameEdit(fd, dialog, kind);
    FillNameComboFromHistory(fd, GetDlgItem(dialog, IDC_NAME_COMBO_REPLACED), 0);
  } else {
    char name[FD_PATH_BYTES];
    ReadNameBox(dialog, IDC_SYS_NAME_EDIT, name, sizeof name);
    ReplaceNameEdit(fd, dialog, kind);
    FillNameComboFromHistory(fd, GetDlgItem(dialog, IDC_SYS_NAME_EDIT), 0);
    WriteNameBox(dialog, IDC_SYS_NAME_EDIT, name);
    SubclassOldStyleLists(fd, dialog);
    ResortOldStyleFileList(fd, GetDlgItem(dialog, IDC_SYS_FILE_LIST));
    int byName = !host || !host->settings || host->settings->SortByName;
    CheckRadioButton(dialog, IDC_SORT_BY_NAME, IDC_SORT_BY_DATE, byName ? IDC_SORT_BY_NAME : IDC_SORT_BY_DATE);
  }
  AddFolderShortcuts(fd, dialog, kind != FDKIND_WIN31, 0, 7);
  if (kind == FDKIND_WIN31) AddShellFolderShortcuts(fd, dialog);
  // The name box completes file names as the editor's own dialogs do; the context belongs
  // to the box and goes with the dialog.
  if (host && host->attachCompletion)
    if (HWND box = GetDlgItem(dialog, NameBoxOf(dialog, kind))) {
      // An extended combo box holds the combo box whose edit takes the typing.
      if (HWND inner = FindWindowExW(box, nullptr, L"ComboBox", nullptr)) box = inner;
      host->attachCompletion(host, box);
    }
  if (FileDialogPatterns(fd) && LastPathSeparator(FileDialogPatterns(fd)))
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  if (fd->readOnly) CheckDlgButton(hookDialog, IDC_READ_ONLY, BST_CHECKED);
  if (fd->mode != FDMODE_OPEN && fd->mode != FDMODE_CLOSEOPEN) {
    EnableDlgItem(hookDialog, IDC_READ_ONLY, FALSE);
    EnableDlgItem(hookDialog, IDC_BROWSE_MODE, FALSE);
    if (FileDialogUseBinaryMode(fd)) EnableDlgItem(hookDialog, IDC_BINARY_MODE, FALSE);
  }
  if (fd->browseMode) CheckDlgButton(hookDialog, IDC_BROWSE_MODE, BST_CHECKED);
  if (!fd->isChoose) {
    EncodingControls c;
    InitHookEncodingControls(&c, fd, hookDialog, dialog, NameBoxOf(dialog, kind), kind);
    FillEncodingCombos(fd, &c);
  }
}

void OpenChosenForEdit(FileDialogContext* fd, HWND dialog, HWND hookDialog, int nameBoxId, int kind) {
  (void)hookDialog;
  char name[FD_PATH_BYTES] = "", path[FD_PATH_BYTES] = "";
  if (kind == FDKIND_VISTA) {
    VistaChosenPath(fd->vistaDialog, path, sizeof path);
  } else {
    if (kind == FDKIND_EXPLORER) {
      ReadNameBox(dialog, IDC_NAME_COMBO_REPLACED, name, sizeof name);
      WriteNameBox(dialog, IDC_SYS_NAME_EDIT, name);
    }
    ReadNameBox(dialog, nameBoxId, name, sizeof name);
    if (name[0] && kind == FDKIND_WIN31 && !(name[1] == ':' || (name[0] == '\\' && name[1] == '\\'))) {
      char cwd[FD_PATH_BYTES] = "";
      GetCurrentDirectoryText(sizeof cwd, cwd);
      CombinePath(path, sizeof path, cwd, name);
    } else if (name[0]) {
      if (!GetFullPathNameText(name, sizeof path, path, nullptr)) CopyTextBounded(path, name, sizeof path);
    }
  }
  if (!path[0]) return;
  char saved[FD_PATH_BYTES] = "";
  GetCurrentDirectoryText(sizeof saved, saved);
  char folder[FD_PATH_BYTES] = "";
  if (fd->host && fd->host->macroFolder && fd->host->macroFolder(fd->host, folder) && folder[0]) SetCurrentDirectoryText(folder);
  if (!FileDialogFileExists(path)) {
    char question[FD_PATH_BYTES + 100], tail[100] = "";
    FileDialogString(IDS_CREATE_ASK, tail, sizeof tail);
    snprintf(question, sizeof question, "%s%s", path, tail);
    if (FileDialogMessage(fd, dialog, question, path, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
      if (saved[0]) SetCurrentDirectoryText(saved);
      return;
    }
  }
  fd->readOnly = fd->browseMode = fd->urlMode = fd->encode = 0;
  fd->partRequested = fd->partOpen = 0;
  fd->partFlags = 0;
  fd->partStart = fd->partLength = 0;
  char text[FD_PATH_BYTES + 8];
  bool tabbed = fd->host && fd->host->isTabbed && fd->host->isTabbed(fd->host);
  snprintf(text, sizeof text, "%s%s", tabbed ? "/i " : "", path);
  if (fd->host && fd->host->openFile) fd->host->openFile(fd->host, text, 1);
  if (saved[0]) SetCurrentDirectoryText(saved);
}

UINT_PTR CALLBACK ExplorerHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return HookStart(dialog, lParam, FDKIND_EXPLORER);
  FileDialogContext* fd = FileDialogFromWindow(dialog);
  if (!fd) return 0;
  return CommonHookMessage(fd, dialog, message, wParam, lParam, FDKIND_EXPLORER);
}

UINT_PTR CALLBACK Win2000Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return HookStart(dialog, lParam, FDKIND_WIN2000);
  FileDialogContext* fd = FileDialogFromWindow(dialog);
  if (!fd) return 0;
  return CommonHookMessage(fd, dialog, message, wParam, lParam, FDKIND_WIN2000);
}

UINT_PTR CALLBACK Win31Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OPENFILENAMEW* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
    FileDialogContext* fd = reinterpret_cast<FileDialogContext*>(ofn->lCustData);
    if (!fd) return TRUE;
    FileDialogAttach(dialog, fd);
    fd->activeDialog = ofn;
    fd->hookKind = FDKIND_WIN31;
    fd->hookDialog = dialog;
    memset(&g_hook, 0, sizeof g_hook);
    g_hook.system = g_hook.hook = nullptr;  // no Tab rearranging: the controls are the dialog's own
    if (!fd->isChoose) {
      g_hook.layout = static_cast<DLGLAYOUT*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DLGLAYOUT)));
      if (g_hook.layout) {
        if (HKEY key = OpenSettingsKey("Win31TypeDlg", 0)) {
          g_hook.layout->width = (int32_t)ReadSettingDword(key, "Win31TypeDlgCX", 0);
          g_hook.layout->height = (int32_t)ReadSettingDword(key, "Win31TypeDlgCY", 0);
          CloseSettingsKey(key);
        }
        DlgLayoutInit(g_hook.layout, dialog, 1);
      }
    }
    if (fd->host && fd->host->beginMessageFilter) fd->host->beginMessageFilter(fd->host);
    if (fd->host && (fd->host->troubleFlags & 4)) DestroyWindow(GetDlgItem(dialog, IDC_SYS_FOLDER_PATH));
    SetUpAddedControls(fd, dialog, dialog, FDKIND_WIN31);
    WriteNameBox(dialog, IDC_SYS_NAME_EDIT, fd->path);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ENCODING, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_ENCODING)));
    if (g_uncFolder[0]) {
      WriteNameBox(dialog, IDC_SYS_NAME_EDIT, g_uncFolder);
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
      g_uncFolder[0] = 0;
    }
    SubclassComboDown(GetDlgItem(dialog, IDC_SYS_FILE_TYPE));
    SubclassComboDown(GetDlgItem(dialog, IDC_SYS_DRIVES));
    RelabelForEdit(fd, dialog);
    return TRUE;
  }
  FileDialogContext* fd = FileDialogFromWindow(dialog);
  if (!fd) return 0;
  switch (message) {
    case WM_SIZE:
      if (g_hook.layout) {
        DlgLayoutOnSize(g_hook.layout, dialog);
        Win31LayOut(dialog);
      }
      return 0;
    case WM_MOVE:
      if (g_hook.layout) DlgLayoutOnMove(g_hook.layout, dialog);
      return 0;
    case WM_GETMINMAXINFO:
      if (g_hook.layout) DlgLayoutMinMaxInfo(g_hook.layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return 0;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if ((id == IDOK && code == BN_CLICKED) || (id == IDC_SYS_FILE_LIST && code == LBN_DBLCLK)) {
        if (Win31Ok(fd, dialog)) {
          SetResult(dialog, 1);
          return 1;
        }
        return 0;
      }
      if (id == IDC_ENCODING && (code == CBN_SELCHANGE || code == CBN_SELENDOK)) {
        EncodingControls c;
        InitHookEncodingControls(&c, fd, dialog, dialog, IDC_SYS_NAME_EDIT, FDKIND_WIN31);
        OnEncodingSelected(fd, &c);
        return 1;
      }
      if ((id == IDC_SORT_BY_NAME || id == IDC_SORT_BY_DATE) && code == BN_CLICKED) {
        if (fd->host && fd->host->settings) {
          fd->host->settings->SortByName = (uint8_t)(id == IDC_SORT_BY_NAME);
          ResortOldStyleFileList(fd, GetDlgItem(dialog, IDC_SYS_FILE_LIST));
          if (HKEY key = OpenSettingsKey("Env", 1)) {
            WriteSettingDword(key, "SortByName", fd->host->settings->SortByName);
            CloseSettingsKey(key);
          }
        }
        SetFocus(GetDlgItem(dialog, IDC_SYS_FILE_LIST));
        return 1;
      }
      if (id == IDC_SYS_FILE_LIST && code == LBN_SELCHANGE) {
        Win31FileSelection(dialog);
        return 1;
      }
      if (id == IDC_SYS_NAME_EDIT && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
        PostPrivate(dialog, FDCODE_NAME_CHANGED);
        return 0;
      }
      if (id == IDC_SYS_HELP) {
        if (fd->isChoose && fd->offerEdit) OpenChosenForEdit(fd, dialog, dialog, IDC_SYS_NAME_EDIT, FDKIND_WIN31);
        else if (fd->host && fd->host->showHelp) fd->host->showHelp(fd->host, HELP_FILE_DIALOG);
        return 1;
      }
      if (id == IDC_AUTO_SETTINGS && code == BN_CLICKED) {
        if (fd->host && fd->host->encodingSettingsDialog) fd->host->encodingSettingsDialog(fd->host, dialog);
        return 1;
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      if (OnFolderShortcut(fd, dialog, (int)(wParam & 0xFFFF), IDC_SYS_NAME_EDIT, IDC_SYS_NAME_EDIT)) {
        SetResult(dialog, 0);
        return 1;
      }
      return 0;
    case WM_DESTROY:
      if (g_hook.layout) {
        if (HKEY key = OpenSettingsKey("Win31TypeDlg", 1)) {
          WriteSettingDword(key, "Win31TypeDlgCX", (DWORD)g_hook.layout->width);
          WriteSettingDword(key, "Win31TypeDlgCY", (DWORD)g_hook.layout->height);
          CloseSettingsKey(key);
        }
        LocalFree(g_hook.layout);
        g_hook.layout = nullptr;
      }
      UnhookComboLists();
      if (fd->host && fd->host->endMessageFilter) fd->host->endMessageFilter(fd->host);
      FileDialogDetach(dialog);
      return 0;
  }
  if (message == FileDialogPrivateMessage()) {
    if (wParam == FDCODE_NAME_CHANGED) {
      EncodingControls c;
      InitHookEncodingControls(&c, fd, dialog, dialog, IDC_SYS_NAME_EDIT, FDKIND_WIN31);
      RefreshAutoEntries(fd, &c);
      return 1;
    }
    if (wParam == FDCODE_FOLDER_ENTERED) {
      char name[FD_PATH_BYTES];
      ReadNameBox(dialog, IDC_SYS_NAME_EDIT, name, sizeof name);
      CopyTextBounded(fd->path, name, FD_PATH_BYTES);
      FillNameComboFromHistory(fd, GetDlgItem(dialog, IDC_SYS_NAME_EDIT), 0);
      WriteNameBox(dialog, IDC_SYS_NAME_EDIT, name);
      return 1;
    }
  }
  return 0;
}
