#include "tags/TagsDialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "platform/TextUtil.h"
#include "standalone/SetupHelpers.h"
#include "tags/TagsCommandLine.h"
#include "tags/TagsIds.h"
#include "tags/TagsSettings.h"
#include "platform/ModalDialog.h"

namespace {

HINSTANCE Module() { return g_SetupPlaces.instance ? g_SetupPlaces.instance : GetModuleHandleW(nullptr); }

TAGS_RUN* RunOf(HWND dialog) { return reinterpret_cast<TAGS_RUN*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// --- the source-name history combo -------------------------------------------------------

LRESULT CALLBACK HistoryEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  HWND combo = reinterpret_cast<HWND>(data);
  if (message == WM_KEYDOWN) {
    bool open = SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    switch (wParam) {
      case VK_UP:
      case VK_DOWN:
        if (open) break;
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        {
          LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
          char text[TAGS_HISTORY_TEXT];
          if (selected >= 0 && SendMessageA(combo, CB_GETLBTEXTLEN, selected, 0) < (LRESULT)sizeof text &&
              SendMessageA(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text)) >= 0)
            SetWindowTextA(edit, text);
        }
        return DefSubclassProc(edit, WM_KEYDOWN, VK_END, lParam);
      case VK_ESCAPE:
        if (!open) break;
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        return 0;
      case VK_RETURN:
        return 0;
      default:
        if (!open) break;
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        SendMessageA(edit, EM_SETSEL, 255, 255);
        break;
    }
  } else if (message == WM_CHAR && wParam == '\r') {
    return 0;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(edit, HistoryEditProc, 0);
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK HistoryComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // The old-style open dialog limits its file-name field as an edit; the combo keeps
  // its own limit and selects the text instead.
  if (message == CB_LIMITTEXT && wParam != 0) return DefSubclassProc(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, wParam));
  if (message == WM_NCDESTROY) RemoveWindowSubclass(combo, HistoryComboProc, 0);
  return DefSubclassProc(combo, message, wParam, lParam);
}

// Replaces the names edit by a drop-down combo box at its place holding the history.
void MakeHistoryCombo(HWND dialog, const TAGS_RUN* run) {
  HWND edit = GetDlgItem(dialog, IDC_TAGS_NAMES);
  if (!edit) return;
  RECT r;
  GetWindowRect(edit, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  int width = r.right - r.left, height = r.bottom - r.top;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
  HWND combo = CreateWindowExA(WS_EX_CLIENTEDGE, "COMBOBOX", "",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, r.left,
                               r.top, width, height * 8, dialog, reinterpret_cast<HMENU>(IDC_TAGS_NAMES), Module(),
                               nullptr);
  if (!combo) return;
  SetWindowPos(combo, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(edit);
  SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(combo, CB_LIMITTEXT, TAGS_TEXT - 1, 0);
  for (int i = 0; i < TAGS_HISTORY; ++i)
    if (run->options.history[i][0]) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(run->options.history[i]));
  SetWindowTextA(combo, run->options.names);
  // The list opens twice as wide, but ends 4 pixels before the dialog's right edge.
  RECT client;
  GetClientRect(dialog, &client);
  int dropped = width * 2;
  if (r.left + dropped > client.right - 4) dropped = client.right - 4 - r.left;
  if (dropped > width) SendMessageA(combo, CB_SETDROPPEDWIDTH, dropped, 0);
  COMBOBOXINFO info = {sizeof info};
  if (GetComboBoxInfo(combo, &info) && info.hwndItem)
    SetWindowSubclass(info.hwndItem, HistoryEditProc, 0, reinterpret_cast<DWORD_PTR>(combo));
  SetWindowSubclass(combo, HistoryComboProc, 0, 0);
}

// --- the controls both dialogs share --------------------------------------------------------

void FillRuleCombo(HWND dialog, const TAGS_RUN* run) {
  HWND combo = GetDlgItem(dialog, IDC_TAGS_RULE);
  char pattern[1100];
  snprintf(pattern, sizeof pattern, "%s*.hilight", run->settingFolder);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  LRESULT cItem = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadResString(IDS_TAGS_C_RULE)));
  LRESULT autoItem = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadResString(IDS_TAGS_AUTO_RULE)));
  LRESULT selected = autoItem;
  int kind = TagsRuleKindOf(run->options.rule);
  if (kind == TAGS_RULE_C) {
    selected = cItem;
  } else if (kind == TAGS_RULE_FILE) {
    LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, reinterpret_cast<LPARAM>(run->options.rule));
    if (at >= 0 && at < cItem) selected = at;
  }
  SendMessageA(combo, CB_SETCURSEL, selected, 0);
}

void InitTagsControls(HWND dialog, TAGS_RUN* run) {
  MakeHistoryCombo(dialog, run);
  SendDlgItemMessageA(dialog, IDC_TAGS_OUTPUT, EM_LIMITTEXT, TAGS_TEXT - 1, 0);
  SetDlgItemTextA(dialog, IDC_TAGS_OUTPUT, run->options.output);
  FillRuleCombo(dialog, run);
  CheckDlgButton(dialog, IDC_TAGS_SUBDIR, run->options.subdir ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TAGS_FULLPATH, run->options.fullPath ? BST_CHECKED : BST_UNCHECKED);
}

// The values of the dialog into the run; names hold no folder part here.
void TakeTagsValues(HWND dialog, TAGS_RUN* run, const char* names) {
  TAGS_OPTIONS* o = &run->options;
  snprintf(o->names, sizeof o->names, "%s", names);
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  char entry[TAGS_HISTORY_TEXT];
  bool root = strlen(folder) == 3 && folder[1] == ':';
  snprintf(entry, sizeof entry, "%s%s%s", folder, root ? "" : "\\", names);
  AddSourceHistory(o, entry);
  GetDlgItemTextA(dialog, IDC_TAGS_OUTPUT, o->output, sizeof o->output);
  HWND combo = GetDlgItem(dialog, IDC_TAGS_RULE);
  char rule[TAGS_TEXT] = "";
  LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (selected >= 0 && SendMessageA(combo, CB_GETLBTEXTLEN, selected, 0) < (LRESULT)sizeof rule)
    SendMessageA(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(rule));
  if (strcmp(rule, LoadResString(IDS_TAGS_C_RULE)) == 0) {
    o->rule[0] = 0;
  } else if (strcmp(rule, LoadResString(IDS_TAGS_AUTO_RULE)) == 0) {
    o->rule[0] = TAGS_RULE_AUTO;
    o->rule[1] = 0;
  } else {
    strcpy(o->rule, rule);
  }
  o->subdir = IsDlgButtonChecked(dialog, IDC_TAGS_SUBDIR) == BST_CHECKED;
  o->fullPath = IsDlgButtonChecked(dialog, IDC_TAGS_FULLPATH) == BST_CHECKED;
}

// --- choosing a folder for the names --------------------------------------------------------

UINT_PTR CALLBACK BrowseHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) {
    HWND dialog = GetParent(child);
    static const int kHidden[] = {1152, 1090, 1136, 1089, 1148};
    for (int id : kHidden) CommDlg_OpenSave_HideControl(dialog, id);
  }
  return 0;
}

int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

bool ChooseFolder(HWND dialog, const TAGS_RUN* run, char* folder, int size) {
  char current[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof current, current);
  if (run->grepDlg == 1) {
    char file[MAX_PATH] = "dummy";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.hInstance = Module();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = current;
    ofn.lpstrTitle = LoadResString(IDS_TAGS_BROWSE);
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_NOTESTFILECREATE | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR;
    ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_TAGS_BROWSE);
    ofn.lpfnHook = BrowseHook;
    if (!GetSaveFileNameA(&ofn)) return false;
    char* cut = LastPathSeparator(file);
    if (!cut) return false;
    *cut = 0;
    if (strlen(file) == 2 && file[1] == ':') strcat(file, "\\");
    snprintf(folder, size, "%s", file);
    return true;
  }
  BROWSEINFOA info = {};
  info.hwndOwner = dialog;
  char display[MAX_PATH];
  info.pszDisplayName = display;
  info.lpszTitle = LoadResString(IDS_TAGS_CHOOSE_FOLDER);
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseFolderCallback;
  info.lParam = reinterpret_cast<LPARAM>(current);
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (!list) return false;
  char path[MAX_PATH] = "";
  bool ok = SHGetPathFromIDListA(list, path) != FALSE;
  CoTaskMemFree(list);
  if (ok) snprintf(folder, size, "%s", path);
  return ok;
}

void BrowseForNames(HWND dialog, TAGS_RUN* run) {
  char names[TAGS_TEXT];
  GetDlgItemTextA(dialog, IDC_TAGS_NAMES, names, sizeof names);
  char* cut = LastPathSeparator(names);
  const char* name = cut ? cut + 1 : names;
  if (!*name) name = "*.*";
  char folder[MAX_PATH];
  if (!ChooseFolder(dialog, run, folder, sizeof folder)) return;
  char text[MAX_PATH + TAGS_TEXT];
  AddTrailingBackslash(folder);
  snprintf(text, sizeof text, "%s%s", folder, name);
  SetDlgItemTextA(dialog, IDC_TAGS_NAMES, text);
  SetFocus(GetDlgItem(dialog, IDC_TAGS_NAMES));
}

// OK of the compact dialog: names with a folder part make that folder current first.
bool AcceptCompact(HWND dialog, TAGS_RUN* run) {
  char names[TAGS_TEXT];
  GetDlgItemTextA(dialog, IDC_TAGS_NAMES, names, sizeof names);
  char folder[TAGS_TEXT];
  if (SplitSourceFolder(names, folder, sizeof folder) && !SetCurrentDirectoryA(folder)) return false;
  TakeTagsValues(dialog, run, names);
  return true;
}

INT_PTR CALLBACK TagsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CenterWindowOnScreen(dialog);
      InitTagsControls(dialog, reinterpret_cast<TAGS_RUN*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (AcceptCompact(dialog, RunOf(dialog))) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_TAGS_BROWSE:
          BrowseForNames(dialog, RunOf(dialog));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// The old-style open dialog: its folder list and drive combo change the current
// folder as the system's dialog does; OK with plain names ends it with the values.
UINT_PTR CALLBACK TagsOpenDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      TAGS_RUN* run = reinterpret_cast<TAGS_RUN*>(reinterpret_cast<OPENFILENAMEA*>(lParam)->lCustData);
      SetPropA(dialog, "TarnTagsRun", run);
      InitTagsControls(dialog, run);
      return TRUE;
    }
    case WM_COMMAND: {
      bool ok = LOWORD(wParam) == IDOK;
      bool folderOpen = LOWORD(wParam) == IDC_TAGS_FOLDERS && HIWORD(wParam) == LBN_DBLCLK;
      if (!ok && !folderOpen) break;
      TAGS_RUN* run = static_cast<TAGS_RUN*>(GetPropA(dialog, "TarnTagsRun"));
      HWND focus = GetFocus();
      HWND folders = GetDlgItem(dialog, IDC_TAGS_FOLDERS), drives = GetDlgItem(dialog, IDC_TAGS_DRIVES);
      if (folderOpen || focus == folders || focus == drives || (drives && IsChild(drives, focus))) return FALSE;
      char names[TAGS_TEXT];
      GetDlgItemTextA(dialog, IDC_TAGS_NAMES, names, sizeof names);
      if (LastPathSeparator(names)) return FALSE;   // the dialog opens the folder and keeps the names
      TakeTagsValues(dialog, run, names);
      run->dialogAccepted = 1;
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    }
    case WM_DESTROY:
      RemovePropA(dialog, "TarnTagsRun");
      break;
  }
  return FALSE;
}

int RunOldStyleDialog(TAGS_RUN* run) {
  char filter[TAGS_TEXT + 16];
  int n = snprintf(filter, sizeof filter - 2, "~~~___%c%s", 0, run->options.names);
  filter[n + 1] = 0;
  char file[MAX_PATH] = "";
  snprintf(file, sizeof file, "%s", run->options.names);
  char current[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof current, current);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hInstance = Module();
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = current;
  ofn.lpstrTitle = "TarnTags";
  ofn.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_SHAREAWARE | OFN_NOTESTFILECREATE | OFN_HIDEREADONLY;
  ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_TAGS_OPEN);
  ofn.lpfnHook = TagsOpenDialogHook;
  ofn.lCustData = reinterpret_cast<LPARAM>(run);
  run->dialogAccepted = 0;
  GetOpenFileNameA(&ofn);
  return run->dialogAccepted;
}

INT_PTR CALLBACK TagsProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CenterWindowOnScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        if (TAGS_RUN* run = RunOf(dialog)) run->stop = 1;
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int RunTagsDialog(TAGS_RUN* run) {
  if (run->grepDlg == 0) return RunOldStyleDialog(run);
  return RunModalDialogA(Module(), MAKEINTRESOURCEA(IDD_TAGS_MAIN), nullptr, TagsDialogProc,
                         reinterpret_cast<LPARAM>(run)) == IDOK;
}

HWND CreateTagsProgress(TAGS_RUN* run) {
  HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_TAGS_PROGRESS), nullptr, TagsProgressDlgProc,
                                   reinterpret_cast<LPARAM>(run));
  if (dialog) ShowWindow(dialog, SW_SHOW);
  return dialog;
}
