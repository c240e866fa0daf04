// The editor's own open dialogs: template 184 (one file, a folder list and a preview) and
// template 182 (several files; folders and drives in the same list). Only one of them is
// open at a time in a process: the listing state is kept here.
#include <windows.h>
#include <shellapi.h>

#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "files/EncodingOptions.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "files/HistoryCombo.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrashReport.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "platform/ModalDialog.h"

namespace {

HWND g_ownDialog;
int g_ownMulti;
char g_listingFolder[260];   // relative or drive-prefixed; empty: the current directory
WNDPROC g_oldMultiListProc;



const char* Patterns(FileDialogContext* fd) {
  const char* patterns = FileDialogPatterns(fd);
  return patterns && patterns[0] ? patterns : "*.*";
}

void SetPatterns(FileDialogContext* fd, const char* mask) {
  if (char* patterns = FileDialogPatterns(fd)) CopyTextBounded(patterns, mask, 260);
}

struct OwnState {
  DLGLAYOUT layout;
  int multi;
};

// --- folder and file lists ---------------------------------------------------------------------

int FillFolderList(FileDialogContext* fd, const char* mask, HWND list, HWND folderStatic, int multiColumn) {
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  char folder[FD_PATH_BYTES], name[FD_PATH_BYTES];
  SplitDirAndName(mask, folder, name);
  if (folder[0]) {
    char target[FD_PATH_BYTES];
    CopyTextBounded(target, folder, sizeof target);
    // "x:\" changes to that drive's root; "dir\" to the folder.
    if (!(target[1] == ':' && target[2] == '\\' && !target[3])) {
      size_t n = strlen(target);
      if (n > 1 && target[n - 1] == '\\' && target[n - 2] != ':') target[n - 1] = 0;
    }
    if (!SetCurrentDirectoryText(target)) return 0;
  }
  if (!name[0]) CopyTextBounded(name, "*.*", sizeof name);
  char cwd[FD_PATH_BYTES] = "";
  GetCurrentDirectoryText(sizeof cwd, cwd);
  if (folderStatic) SetWindowTextText(folderStatic, cwd);
  SortedNameList sorted;
  SortedNameListInit(&sorted, fd);
  FINDDATATEXT data;
  HANDLE search = FindFirstFileText(name, &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || strcmp(data.cFileName, ".") == 0) continue;
      char item[FD_PATH_BYTES + 4];
      snprintf(item, sizeof item, "[%s]", data.cFileName);
      SortedNameListAdd(&sorted, item, data.ftLastWriteTime, 1);
    } while (FindNextFileText(search, &data));
    FindClose(search);
  }
  SortedNameListFill(fd, &sorted, list, multiColumn);
  SortedNameListFree(&sorted);
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; i++)
    if (drives & (1u << i)) {
      char item[8];
      snprintf(item, sizeof item, "[-%c-]", 'a' + i);
      if (multiColumn) FileDialogSetColumnWidth(fd, list, item);
      ListBoxAddText(list, item);
    }
  return 1;
}

void FillFileList(HWND dialog, FileDialogContext* fd) {
  HWND list = GetDlgItem(dialog, IDC_OWN_FILES);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  fd->widestName = 0;
  if (g_ownMulti) {
    char mask[FD_PATH_BYTES];
    snprintf(mask, sizeof mask, "%s*.*", g_listingFolder);
    if (!FillFolderList(fd, mask, list, GetDlgItem(dialog, IDC_OWN_FOLDER), 1))
      FillFolderList(fd, "*.*", list, GetDlgItem(dialog, IDC_OWN_FOLDER), 1);
  } else {
    SetDlgItemTextW(dialog, IDC_OWN_PREVIEW, L"");
  }
  SortedNameList sorted;
  SortedNameListInit(&sorted, fd);
  int byName = FileDialogSortByName(fd);
  char patterns[FD_PATH_BYTES];
  CopyTextBounded(patterns, Patterns(fd), sizeof patterns);
  for (char* p = patterns; *p;) {
    char* end = p;
    while (*end && *end != ';') end += InternalCharBytes(end, end + strlen(end));
    char saved = *end;
    *end = 0;
    if (*p) {
      FINDDATATEXT data;
      HANDLE search = FindFirstFileText(p, &data);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
          SortedNameListAdd(&sorted, data.cFileName, data.ftLastWriteTime, byName);
        } while (FindNextFileText(search, &data));
        FindClose(search);
      }
    }
    if (!saved) break;
    p = end + 1;
  }
  if (g_ownMulti) {
    // Files after the folders and drives, in list order.
    for (int i = 0; i < sorted.count; i++) {
      FileDialogSetColumnWidth(fd, list, SortedNameListAt(&sorted, i)->name);
      ListBoxAddText(list, SortedNameListAt(&sorted, i)->name);
    }
  } else {
    SortedNameListFill(fd, &sorted, list, 0);
  }
  SortedNameListFree(&sorted);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void RefreshOwnDialog(HWND dialog, FileDialogContext* fd) {
  if (!g_ownMulti) {
    char mask[FD_PATH_BYTES];
    snprintf(mask, sizeof mask, "%s*.*", g_listingFolder);
    FillFolderList(fd, mask, GetDlgItem(dialog, IDC_OWN_FOLDERS), GetDlgItem(dialog, IDC_OWN_FOLDER), 0);
  }
  FillFileList(dialog, fd);
  FillNameComboFromHistory(fd, GetDlgItem(dialog, IDC_OWN_NAME), 0);
  SetDlgItemTextText(dialog, IDC_OWN_NAME, Patterns(fd));
}

void ShowPreview(HWND dialog, FileDialogContext* fd, const char* name) {
  HWND edit = GetDlgItem(dialog, IDC_OWN_PREVIEW);
  SetWindowTextW(edit, L"");
  // After a fault of the program the dialog offers a save only: no file is read for it.
  if (g_fEmergencySave) return;
  const SettingsRecord* s = FileDialogSettings(fd);
  FilePreview preview;
  if (!FilePreviewOpen(&preview, name, 0, s ? s->fields.env.SenseBom : 1, 0)) return;
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 4 * FILE_PREVIEW_BLOCK + 64));
  if (text) {
    int n = FilePreviewRead(&preview, text);
    text[n] = 0;
    // An edit shows line breaks only as CR LF.
    char* shown = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(2 * n + 2)));
    if (shown) {
      int k = 0;
      for (int i = 0; i < n; i++) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) shown[k++] = '\r';
        shown[k++] = text[i];
        if (text[i] == '\r' && text[i + 1] != '\n') shown[k++] = '\n';
      }
      shown[k] = 0;
      SetWindowTextText(edit, shown);
      TW_FREE(shown);
    }
    TW_FREE(text);
  }
  FilePreviewClose(&preview);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  int length = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, length, length);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

int IsBracketed(const char* item) {
  size_t n = strlen(item);
  return n >= 2 && item[0] == '[' && item[n - 1] == ']';
}

// The name box rebuilt from the selection of the multiple dialog's list.
void RebuildMultiName(HWND dialog, FileDialogContext* fd) {
  HWND list = GetDlgItem(dialog, IDC_OWN_FILES);
  int count = (int)SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  int caret = (int)SendMessageW(list, LB_GETCARETINDEX, 0, 0);
  if (count > 20) {
    FileDialogBeep(fd);
    SendMessageW(list, LB_SETSEL, FALSE, caret);
    count = (int)SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  }
  if (count <= 0) return;
  int* items = static_cast<int*>(TW_ALLOC(LMEM_FIXED, sizeof(int) * (uint32_t)count));
  if (!items) return;
  count = (int)SendMessageW(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(items));
  char item[FD_PATH_BYTES * 4 + 8];
  bool bracketed = false;
  for (int i = 0; i < count && !bracketed; i++) {
    SendMessageTextAW(list, LB_GETTEXT, items[i], item);
    bracketed = IsBracketed(item) != 0;
  }
  if (bracketed && count == 1) {
    SendMessageTextAW(list, LB_GETTEXT, items[0], item);
    char text[FD_PATH_BYTES];
    size_t n = strlen(item);
    if (n == 5 && item[1] == '-' && item[3] == '-') snprintf(text, sizeof text, "%c:%s", item[2], Patterns(fd));
    else snprintf(text, sizeof text, "%.*s\\%s", (int)(n - 2), item + 1, Patterns(fd));
    SetDlgItemTextText(dialog, IDC_OWN_NAME, text);
    if (fd->lastNavigation) CopyTextBounded(fd->lastNavigation, text, 260);
    g_listingFolder[0] = 0;
  } else if (bracketed) {
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    SendMessageW(list, LB_SETSEL, TRUE, caret);
  } else {
    char joined[FD_PATH_BYTES] = "";
    size_t used = 0;
    for (int i = 0; i < count; i++) {
      SendMessageTextAW(list, LB_GETTEXT, items[i], item);
      size_t n = strlen(item);
      if (used + n + 2 + (used ? 1 : 0) > 1037) {
        FileDialogBeep(fd);
        SendMessageW(list, LB_SETSEL, FALSE, caret);
        break;
      }
      used += (size_t)snprintf(joined + used, sizeof joined - used, "%s\"%s\"", used ? ";" : "", item);
    }
    SetDlgItemTextText(dialog, IDC_OWN_NAME, joined);
  }
  TW_FREE(items);
}

LRESULT CALLBACK MultiListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_BACK) {
    HWND dialog = GetParent(list);
    if (FileDialogContext* fd = FileDialogFromWindow(dialog)) {
      CopyTextBounded(g_listingFolder, "..\\", sizeof g_listingFolder);
      RefreshOwnDialog(dialog, fd);
      g_listingFolder[0] = 0;
    }
    return 0;
  }
  return CallWindowProcW(g_oldMultiListProc, list, message, wParam, lParam);
}

int OverwriteQuestionId(FileDialogContext* fd) {
  const SettingsRecord* s = FileDialogSettings(fd);
  return s && s->fields.config.more.Backup ? IDS_OVERWRITE_BACKUP : IDS_OVERWRITE;
}

void PutDocumentNameBack(HWND dialog, FileDialogContext* fd) {
  if (fd->mode != FDMODE_SAVEAS) return;
  FileDialogDocument doc;
  FileDialogGetDocument(fd, &doc);
  SetDlgItemTextText(dialog, IDC_OWN_NAME, doc.name);
}

int AcceptName(HWND dialog, FileDialogContext* fd) {
  HWND combo = GetDlgItem(dialog, IDC_OWN_NAME);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  GetDlgItemTextText(dialog, IDC_OWN_NAME, fd->path, FD_PATH_BYTES - 1);
  for (char* q = fd->path; *q; q += InternalCharBytes(q, q + strlen(q)))
    if (*q == '/') *q = '\\';
  HWND list = GetDlgItem(dialog, IDC_OWN_FILES);
  if (!fd->path[0]) {
    if (g_ownMulti && GetFocus() == list) {
      PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    } else {
      SetFocus(list);
    }
    return 0;
  }
  size_t n = strlen(fd->path);
  if (HasTrailingBackslash(fd->path)) {
    CopyTextBounded(fd->path + n, Patterns(fd), FD_PATH_BYTES - (int)n);
  } else if (n == 2 && fd->path[1] == ':') {
    snprintf(fd->path + 2, FD_PATH_BYTES - 2, "\\%s", Patterns(fd));
  }
  if (DbcsStrChr(fd->path, '?') || DbcsStrChr(fd->path, '*')) {
    if (g_ownMulti && GetFocus() == list && SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 0) {
      SendMessageW(list, LB_SETSEL, TRUE, SendMessageW(list, LB_GETCARETINDEX, 0, 0));
      if (SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 1) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        return 0;
      }
    }
    char folder[FD_PATH_BYTES], name[FD_PATH_BYTES];
    SplitDirAndName(fd->path, folder, name);
    CopyTextBounded(g_listingFolder, folder, sizeof g_listingFolder);
    SetPatterns(fd, name);
    RefreshOwnDialog(dialog, fd);
    g_listingFolder[0] = 0;
    if (g_ownMulti) {
      SetFocus(list);
      SetDlgItemTextW(dialog, IDC_OWN_NAME, L"");
    }
    PutDocumentNameBack(dialog, fd);
    return 0;
  }
  if (strpbrk(fd->path, "<>|")) {
    char text[200];
    FileDialogString(IDS_INVALID_NAME_OWN, text, sizeof text);
    FileDialogMessage(fd, dialog, text[0] ? text : "Invalid file name.", nullptr, MB_OK);
    return 0;
  }
  if (fd->host && fd->host->hasFileArgument && fd->host->hasFileArgument(fd->host, fd->path)) return 1;
  char name[360];
  FileDialogFirstName(fd, fd->path, name, sizeof name);
  DWORD attributes = GetFileAttributesText(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (fd->mode == FDMODE_SAVEAS || fd->mode == FDMODE_APPENDSAVE) return CheckEucDrive(fd) == 1;
    int found = FindInSearchPath(fd, dialog);
    if (found == 6) return 1;
    if (found == 2) return 0;
    if (fd->mode == FDMODE_INSERT || fd->mode == FDMODE_CHOOSEOPEN) {
      char text[FD_PATH_BYTES + 100], tail[100];
      FileDialogString(IDS_NOT_FOUND, tail, sizeof tail);
      snprintf(text, sizeof text, "%s%s", name, tail);
      FileDialogMessage(fd, dialog, text, nullptr, MB_OK);
      return 0;
    }
    const SettingsRecord* s = FileDialogSettings(fd);
    if (s && s->fields.env.NewFilePrompt[0]) {
      char text[FD_PATH_BYTES + 100], tail[100];
      FileDialogString(IDS_CREATE_ASK, tail, sizeof tail);
      snprintf(text, sizeof text, "%s%s", name, tail);
      int answer = FileDialogMessage(fd, dialog, text, name, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDYES) return 1;
      if (answer == IDNO) PostCancel(dialog);
      return 0;
    }
    return 1;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (fd->mode != FDMODE_SAVEAS) return 1;
    char text[FD_PATH_BYTES + 200], tail[200];
    FileDialogString(OverwriteQuestionId(fd), tail, sizeof tail);
    snprintf(text, sizeof text, "%s%s", name, tail);
    if (FileDialogMessage(fd, dialog, text, nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return 0;
    return CheckEucDrive(fd) == 1;
  }
  snprintf(g_listingFolder, sizeof g_listingFolder, "%s\\", name);
  RefreshOwnDialog(dialog, fd);
  g_listingFolder[0] = 0;
  PutDocumentNameBack(dialog, fd);
  return 0;
}

void EraseNamedFile(HWND dialog, FileDialogContext* fd) {
  char name[FD_PATH_BYTES], full[FD_PATH_BYTES];
  GetDlgItemTextText(dialog, IDC_OWN_NAME, name, sizeof name);
  if (!name[0]) return;
  if (!LastPathSeparator(name)) {
    char cwd[FD_PATH_BYTES] = "";
    GetCurrentDirectoryText(sizeof cwd, cwd);
    CombinePath(full, sizeof full, cwd, name);
  } else {
    CopyTextBounded(full, name, sizeof full);
  }
  WCHAR from[MAX_PATH + 2] = {};
  InternalToWideN(from, full, MAX_PATH);
  SHFILEOPSTRUCTW op = {};
  op.hwnd = dialog;
  op.wFunc = FO_DELETE;
  op.pFrom = from;  // double-zero terminated: the array was zeroed
  op.fFlags = FOF_ALLOWUNDO;
  SHFileOperationW(&op);
  RefreshOwnDialog(dialog, fd);
}

void EndOwnDialog(HWND dialog, FileDialogContext* fd, INT_PTR result) {
  if (fd->host && fd->host->restoreIme) fd->host->restoreIme(fd->host);
  EndDialog(dialog, result);
}

void TakeReadOnly(HWND dialog, FileDialogContext* fd) {
  HWND box = GetDlgItem(dialog, IDC_READ_ONLY);
  if (box) fd->readOnly = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void LayOut(HWND dialog, OwnState* state) {
  DLGLAYOUT* l = &state->layout;
  auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
  DlgLayoutGrowWidth(l, dialog, item(IDC_OWN_NAME));
  DlgLayoutGrowWidth(l, dialog, item(IDC_OWN_FOLDER));
  DlgLayoutGrow(l, dialog, item(IDC_OWN_FILES));
  if (!state->multi) {
    DlgLayoutAnchorRightGrowHeight(l, dialog, item(IDC_OWN_FOLDERS));
    DlgLayoutAnchorRightGrowHeight(l, dialog, item(IDC_OWN_FRAME1));
    DlgLayoutAnchorRightGrowHeight(l, dialog, item(IDC_OWN_PREVIEW));
    DlgLayoutAnchorRight(l, dialog, item(IDC_OWN_FOLDERS_LABEL));
    DlgLayoutAnchorBottomRight(l, dialog, item(IDC_OWN_FRAME2));
    for (int id : {IDC_SORT_BY_DATE, IDC_SORT_BY_NAME, IDC_READ_ONLY, IDOK, IDCANCEL, IDC_OWN_ERASE})
      DlgLayoutAnchorRight(l, dialog, item(id));
  } else {
    DlgLayoutAnchorRight(l, dialog, item(IDOK));
    DlgLayoutAnchorRight(l, dialog, item(IDCANCEL));
  }
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  DlgLayoutSaveClient(l, dialog);
}

const char* SizeKey(int multi) { return multi ? "OldMultiTypeDlg" : "OldTypeDlg"; }

void InitOwnDialog(HWND dialog, FileDialogContext* fd, int multi) {
  g_ownDialog = dialog;
  g_ownMulti = multi;
  OwnState* state = static_cast<OwnState*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(OwnState)));
  if (state) {
    state->multi = multi;
    char cx[32], cy[32];
    snprintf(cx, sizeof cx, "%sCX", SizeKey(multi));
    snprintf(cy, sizeof cy, "%sCY", SizeKey(multi));
    if (HKEY key = OpenSettingsKey(SizeKey(multi), 0)) {
      state->layout.width = (int32_t)ReadSettingDword(key, cx, 0);
      state->layout.height = (int32_t)ReadSettingDword(key, cy, 0);
      CloseSettingsKey(key);
    }
    SetPropA(dialog, "TwOwnDialogState", state);
    DlgLayoutInit(&state->layout, dialog, 1);
  }
  FileDialogHost* host = fd->host;
  if (host && host->attachCompletion) host->attachCompletion(host, GetDlgItem(dialog, IDC_OWN_NAME));
  if (host && host->fitToWorkArea) FitWindowToWorkArea(dialog, 0, 0, nullptr);
  if (host && host->beginMessageFilter) host->beginMessageFilter(host);
  SetBigIcon(dialog);
  char title[300] = "";
  int titleId = fd->mode == FDMODE_INSERT       ? IDS_INSERT_TITLE
                : fd->mode == FDMODE_CLOSEOPEN  ? IDS_CLOSE_OPEN_TITLE
                : fd->mode == FDMODE_SAVEAS     ? IDS_SAVE_FILE_TITLE
                : fd->mode == FDMODE_APPENDSAVE ? IDS_APPEND_SAVE_TITLE
                                                : 0;
  if (titleId) FileDialogString(titleId, title, sizeof title);
  if (fd->partOfFile) CopyTextBounded(title, "Open part of file", sizeof title);
  if (title[0]) SetWindowTextText(dialog, title);
  if (host && host->saveIme) host->saveIme(host);
  CheckRadioButton(dialog, IDC_SORT_BY_NAME, IDC_SORT_BY_DATE, FileDialogSortByName(fd) ? IDC_SORT_BY_NAME : IDC_SORT_BY_DATE);
  SendDlgItemMessageW(dialog, IDC_OWN_NAME, CB_LIMITTEXT, 1039, 0);
  g_listingFolder[0] = 0;
  RefreshOwnDialog(dialog, fd);
  if (multi) {
    g_oldMultiListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(GetDlgItem(dialog, IDC_OWN_FILES), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MultiListProc)));
    fd->lastNavigation = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
    if (fd->readOnly) CheckDlgButton(dialog, IDC_READ_ONLY, BST_CHECKED);
  } else if (fd->mode == FDMODE_SAVEAS) {
    FileDialogDocument doc;
    FileDialogGetDocument(fd, &doc);
    SetDlgItemTextText(dialog, IDC_OWN_NAME, doc.name);
    DestroyWindow(GetDlgItem(dialog, IDC_READ_ONLY));
  } else if (fd->mode == FDMODE_INSERT || fd->mode == FDMODE_APPENDSAVE) {
    DestroyWindow(GetDlgItem(dialog, IDC_READ_ONLY));
  } else if (fd->readOnly) {
    CheckDlgButton(dialog, IDC_READ_ONLY, BST_CHECKED);
  }
  if (LastPathSeparator(Patterns(fd)))
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  AddFolderShortcuts(fd, dialog, 0, 0, 7);
  AddShellFolderShortcuts(fd, dialog);
}

INT_PTR OwnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, FileDialogContext* fd) {
  OwnState* state = static_cast<OwnState*>(GetPropA(dialog, "TwOwnDialogState"));
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if ((id == IDC_SORT_BY_NAME || id == IDC_SORT_BY_DATE) && code == BN_CLICKED) {
        int byName = id == IDC_SORT_BY_NAME;
        if (byName != FileDialogSortByName(fd) && fd->host && fd->host->settings) {
          fd->host->settings->SortByName = (uint8_t)byName;
          FillFileList(dialog, fd);
          SaveSortByName(fd->host->settings);
        }
        SetFocus(GetDlgItem(dialog, IDC_OWN_FILES));
        return TRUE;
      }
      if (id == IDC_OWN_FOLDERS && code == LBN_SELCHANGE && !g_ownMulti) {
        WCHAR selection[MAX_PATH] = L"";
        if (DlgDirSelectExW(dialog, selection, MAX_PATH, IDC_OWN_FOLDERS)) {
          WideToInternalN(g_listingFolder, selection, sizeof g_listingFolder);
          SendDlgItemMessageW(dialog, IDC_OWN_FILES, LB_SETCURSEL, (WPARAM)-1, 0);
          char text[FD_PATH_BYTES];
          snprintf(text, sizeof text, "%s%s", g_listingFolder, Patterns(fd));
          SetDlgItemTextText(dialog, IDC_OWN_NAME, text);
        }
        return TRUE;
      }
      if (id == IDC_OWN_FILES && code == LBN_SELCHANGE && !g_ownMulti) {
        HWND list = GetDlgItem(dialog, IDC_OWN_FILES);
        int index = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (index >= 0) {
          char name[FD_PATH_BYTES * 4];
          SendMessageTextAW(list, LB_GETTEXT, index, name);
          SetDlgItemTextText(dialog, IDC_OWN_NAME, name);
          SendDlgItemMessageW(dialog, IDC_OWN_FOLDERS, LB_SETCURSEL, (WPARAM)-1, 0);
          ShowPreview(dialog, fd, name);
        }
        return TRUE;
      }
      if (id == IDC_OWN_FILES && g_ownMulti && (code == LBN_SELCHANGE || code == LBN_SELCANCEL)) {
        RebuildMultiName(dialog, fd);
        return TRUE;
      }
      if ((id == IDC_OWN_FILES || id == IDC_OWN_FOLDERS) && code == LBN_DBLCLK) {
        if (g_ownMulti) {
          char name[8];
          GetDlgItemTextText(dialog, IDC_OWN_NAME, name, sizeof name);
          if (!name[0] && fd->lastNavigation) SetDlgItemTextText(dialog, IDC_OWN_NAME, fd->lastNavigation);
        }
        id = IDOK;
      }
      if (id == IDOK) {
        if (AcceptName(dialog, fd)) {
          if (!g_ownMulti) {
            if (fd->mode == FDMODE_OPEN || fd->mode == FDMODE_CLOSEOPEN) TakeReadOnly(dialog, fd);
          } else {
            TakeReadOnly(dialog, fd);
          }
          EndOwnDialog(dialog, fd, FDRESULT_CHOSEN);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        if (!g_ownMulti) FileDialogRestoreCurrentDirectory(fd);
        else TakeReadOnly(dialog, fd);
        EndOwnDialog(dialog, fd, FDRESULT_CANCELLED);
        return TRUE;
      }
      if (id == IDC_OWN_ERASE && !g_ownMulti) {
        EraseNamedFile(dialog, fd);
        return TRUE;
      }
      return FALSE;
    }
    case WM_SYSCOMMAND:
      if (OnFolderShortcut(fd, dialog, (int)(wParam & 0xFFFF), IDC_OWN_NAME, IDC_OWN_NAME)) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    case WM_SIZE:
      if (state) {
        DlgLayoutOnSize(&state->layout, dialog);
        LayOut(dialog, state);
      }
      return FALSE;
    case WM_MOVE:
      if (state) DlgLayoutOnMove(&state->layout, dialog);
      return FALSE;
    case WM_GETMINMAXINFO:
      if (state) DlgLayoutMinMaxInfo(&state->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return FALSE;
    case WM_DESTROY: {
      if (state) {
        char cx[32], cy[32];
        snprintf(cx, sizeof cx, "%sCX", SizeKey(state->multi));
        snprintf(cy, sizeof cy, "%sCY", SizeKey(state->multi));
        if (HKEY key = OpenSettingsKey(SizeKey(state->multi), 1)) {
          WriteSettingDword(key, cx, (DWORD)state->layout.width);
          WriteSettingDword(key, cy, (DWORD)state->layout.height);
          CloseSettingsKey(key);
        }
        RemovePropA(dialog, "TwOwnDialogState");
        TW_FREE(state);
      }
      if (fd->host && fd->host->endMessageFilter) fd->host->endMessageFilter(fd->host);
      if (g_ownMulti) fd->lastNavigation = static_cast<char*>(TW_FREE(fd->lastNavigation));
      FileDialogDetach(dialog);
      g_ownDialog = nullptr;
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK OwnDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int multi) {
  if (message == WM_INITDIALOG) {
    FileDialogContext* fd = reinterpret_cast<FileDialogContext*>(lParam);
    FileDialogAttach(dialog, fd);
    InitOwnDialog(dialog, fd, multi);
    return TRUE;
  }
  FileDialogContext* fd = FileDialogFromWindow(dialog);
  if (!fd) return 0;
  return OwnDialogProc(dialog, message, wParam, lParam, fd);
}

INT_PTR CALLBACK SingleThunk(HWND d, UINT m, WPARAM w, LPARAM l) { return OwnDialogThunk(d, m, w, l, 0); }
INT_PTR CALLBACK MultiThunk(HWND d, UINT m, WPARAM w, LPARAM l) { return OwnDialogThunk(d, m, w, l, 1); }

int RunOwnDialog(FileDialogContext* fd, int id, DLGPROC proc) {
  fd->activeDialog = nullptr;
  fd->generation = id == IDD_OWN_OPEN ? 0 : 1;
  HWND owner = FileDialogOwnerWindow(fd);
  INT_PTR result;
  if (fd->host && fd->host->dialogBox) result = fd->host->dialogBox(fd->host, id, owner, proc, reinterpret_cast<LPARAM>(fd));
  else result = RunModalDialog(ProgramModule, MAKEINTRESOURCEW(id), owner, proc, reinterpret_cast<LPARAM>(fd));
  if (result == FDRESULT_CHOSEN && fd->partOfFile) fd->partRequested = fd->partOpen = 1;
  return result == FDRESULT_CHOSEN ? FDRESULT_CHOSEN : FDRESULT_CANCELLED;
}

}  // namespace

int OldOpenDialog(FileDialogContext* fd) { return RunOwnDialog(fd, IDD_OWN_OPEN, SingleThunk); }

int OldMultiOpenDialog(FileDialogContext* fd) { return RunOwnDialog(fd, IDD_OWN_MULTI_OPEN, MultiThunk); }

void FileDialogFirstName(FileDialogContext* fd, const char* text, char* out, int size) {
  if (fd->host && fd->host->parseFileArgument) {
    fd->host->parseFileArgument(fd->host, text, out, size);
    return;
  }
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '"') {
    const char* end = strchr(p + 1, '"');
    int n = end ? (int)(end - p - 1) : (int)strlen(p + 1);
    if (n >= size) n = size - 1;
    memcpy(out, p + 1, (size_t)n);
    out[n] = 0;
    return;
  }
  CopyTextBounded(out, p, size);
  size_t n = strlen(out);
  while (n && (out[n - 1] == ' ' || out[n - 1] == '\t')) out[--n] = 0;
}

// --- the sorted name list -------------------------------------------------------------------------

void SortedNameListInit(SortedNameList* list, FileDialogContext* owner) {
  list->owner = owner;
  list->block = nullptr;
  list->capacity = 0;
  list->count = 0;
}

void SortedNameListFree(SortedNameList* list) {
  list->block = static_cast<HLOCAL>(TW_FREE(list->block));
  list->capacity = list->count = 0;
}

const SortedNameEntry* SortedNameListAt(const SortedNameList* list, int index) {
  return static_cast<const SortedNameEntry*>(list->block) + index;
}

int SortedNameListAdd(SortedNameList* list, const char* name, FILETIME time, int byName) {
  SortedNameEntry* entries = static_cast<SortedNameEntry*>(list->block);
  uint64_t t = ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
  WCHAR wide[260];
  InternalToWideN(wide, name, 260);
  int at = list->count;
  for (int i = 0; i < list->count; i++) {
    WCHAR other[260];
    InternalToWideN(other, entries[i].name, 260);
    int order = CompareStringW(LOCALE_USER_DEFAULT, 0, wide, -1, other, -1);
    if (order == CSTR_EQUAL) return 0;
    if (byName) {
      if (order == CSTR_LESS_THAN) {
        at = i;
        break;
      }
    } else {
      uint64_t o = ((uint64_t)entries[i].timeHigh << 32) | entries[i].timeLow;
      if (o < t) {
        at = i;
        break;
      }
    }
  }
  if (list->count >= list->capacity) {
    int capacity = list->capacity ? list->capacity + 10 : 100;
    if (capacity > 0xFFFF) return 0;
    void* grown = list->block ? TW_REALLOC(list->block, (uint32_t)capacity * sizeof(SortedNameEntry), LMEM_MOVEABLE)
                              : TW_ALLOC(LMEM_FIXED, (uint32_t)capacity * sizeof(SortedNameEntry));
    if (!grown) return 0;
    list->block = grown;
    list->capacity = (uint16_t)capacity;
    entries = static_cast<SortedNameEntry*>(list->block);
  }
  memmove(entries + at + 1, entries + at, sizeof(SortedNameEntry) * (size_t)(list->count - at));
  entries[at].timeLow = time.dwLowDateTime;
  entries[at].timeHigh = time.dwHighDateTime;
  CopyTextBounded(entries[at].name, name, sizeof entries[at].name);
  list->count++;
  return 1;
}

int FileDialogSortByName(const FileDialogContext* fd) {
  return !fd->host || !fd->host->settings || fd->host->settings->SortByName;
}

void FileDialogSetColumnWidth(FileDialogContext* fd, HWND listBox, const char* name) {
  uint32_t widest = fd->widestName ? fd->widestName : 16;
  uint32_t length = (uint32_t)strlen(name);
  if (length > widest) widest = length;
  if (widest > 260) widest = 260;
  if (widest != fd->widestName) {
    fd->widestName = widest;
    RECT r = {0, 0, (LONG)(widest * 4), 8};
    MapDialogRect(GetParent(listBox), &r);
    SendMessageW(listBox, LB_SETCOLUMNWIDTH, r.right, 0);
  }
}

void SortedNameListFill(FileDialogContext* fd, const SortedNameList* list, HWND listBox, int multiColumn) {
  for (int i = 0; i < list->count; i++) {
    const char* name = SortedNameListAt(list, i)->name;
    if (multiColumn) FileDialogSetColumnWidth(fd, listBox, name);
    ListBoxAddText(listBox, name);
  }
}
