// The shell list view of the explorer-style dialogs (its view mode and date sort kept
// between runs), the old-style dialog's own list boxes (sorted and drive letters
// normalised), and the window of the item dialog (its name box found, the program's
// controls set up, folder shortcuts of its system menu).
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "files/EncodingOptions.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "platform/CrashReport.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// The shell view's "details" command.
constexpr WPARAM SHELL_VIEW_DETAILS = 28716;
const char kOldProcName[] = "TwVistaOldProc";
// Columns are recognised by their visible title, so the Japanese wording has to be among those
// compared.
const WCHAR kDateModifiedJa[] = L"\x66f4\x65b0\x65e5\x6642";

// The result is kept for the life of the process, including the 0 that stands for a library not
// loaded or without DllGetVersion. Callers compare with 6, so 0 simply turns the date-sort
// handling off.
int CommonControlsMajor() {
  static int major = -1;
  if (major >= 0) return major;
  major = 0;
  HMODULE library = GetModuleHandleW(L"comctl32.dll");
  if (!library) return major;
  auto getVersion = reinterpret_cast<HRESULT(CALLBACK*)(DLLVERSIONINFO*)>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
  DLLVERSIONINFO info = {};
  info.cbSize = sizeof info;
  if (getVersion && SUCCEEDED(getVersion(&info))) major = (int)info.dwMajorVersion;
  return major;
}

bool ClassIs(HWND window, const char* name) {
  char className[64];
  return window && GetClassNameA(window, className, sizeof className) && lstrcmpiA(className, name) == 0;
}

// Null when the context has no host, so callers test the pointer before using the words.
int32_t* ViewWords(FileDialogContext* fd) { return fd->host ? FileDialog_openDialogWords(fd->host) : nullptr; }

// The header column whose title is one of titles (compared without case); -1 none.
int FindHeaderColumn(HWND header, const WCHAR* const* titles, int titleCount) {
  int n = header ? (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
  for (int i = 0; i < n; i++) {
    WCHAR text[128] = L"";
    HDITEMW item = {};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    if (!SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) continue;
    for (int t = 0; t < titleCount; t++)
      if (lstrcmpiW(text, titles[t]) == 0) return i;
  }
  return -1;
}

// Gives 1 for a down arrow, 2 for an up arrow and 0 for neither. A column of -1, as
// FindHeaderColumn returns for no match, also gives 0, so the two calls can be nested.
// ApplyDateSort takes the same numbers.
int HeaderSortState(HWND header, int column) {
  HDITEMW item = {};
  item.mask = HDI_FORMAT;
  if (column < 0 || !SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item))) return 0;
  if (item.fmt & HDF_SORTDOWN) return 1;
  if (item.fmt & HDF_SORTUP) return 2;
  return 0;
}

// --- old-style lists ------------------------------------------------------------------------

bool g_resorting = false;

// An added or inserted string with its drive letter normalised, passed to the old procedure.
LRESULT AddNormalised(FileDialogContext* fd, WNDPROC old, HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null string is passed on untouched. Otherwise the window's own character set decides how
  // lParam is read and in which form the normalised text is handed on. The buffers are local,
  // which suffices because the old procedure is called before they go out of scope.
  if (!lParam) return CallWindowProcW(old, list, message, wParam, lParam);
  char text[FD_PATH_BYTES * 2];
  if (IsWindowUnicode(list)) WideToInternalN(text, reinterpret_cast<const WCHAR*>(lParam), sizeof text);
  else CopyTextBounded(text, reinterpret_cast<const char*>(lParam), sizeof text);
  FileDialogNormalizeDrive(fd, text);
  if (!IsWindowUnicode(list)) return CallWindowProcW(old, list, message, wParam, reinterpret_cast<LPARAM>(text));
  WIDETEXT wide;
  return CallWindowProcW(old, list, message, wParam, reinterpret_cast<LPARAM>(WideTextOf(&wide, text)));
}

// Replaces the file list's window procedure. Strings are normalised on their way in only when
// sorting by name, and the list is rebuilt when its redraw is switched back on.
LRESULT CALLBACK OldFileListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogContext* fd = FileDialogFromWindow(list);
  if (!fd || !fd->oldFileListProc) return DefWindowProcW(list, message, wParam, lParam);
  WNDPROC old = fd->oldFileListProc;
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      if (FileDialogSortByName(fd)) return AddNormalised(fd, old, list, message, wParam, lParam);
      break;
    case WM_SETREDRAW:
      // Redraw switched on marks the end of a fill. The old procedure handles it first, then the
      // list is sorted. ResortOldStyleFileList sends this same message itself, and the flag keeps
      // that from starting another sort.
      if (wParam && !g_resorting) {
        LRESULT r = CallWindowProcW(old, list, message, wParam, lParam);
        ResortOldStyleFileList(fd, list);
        return r;
      }
      break;
    case WM_NCDESTROY:
      // The window gets its old procedure back and loses its context before the final message is
      // passed on. The local copy in old is still needed for that last call after the field is
      // cleared.
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      FileDialogDetach(list);
      fd->oldFileListProc = nullptr;
      break;
  }
  return CallWindowProcW(old, list, message, wParam, lParam);
}

// The folder list's counterpart: every added or inserted string is normalised whatever the sort
// order, and the list is never re-sorted here.
LRESULT CALLBACK OldFolderListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogContext* fd = FileDialogFromWindow(list);
  if (!fd || !fd->oldFolderListProc) return DefWindowProcW(list, message, wParam, lParam);
  WNDPROC old = fd->oldFolderListProc;
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      return AddNormalised(fd, old, list, message, wParam, lParam);
    case WM_NCDESTROY:
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      FileDialogDetach(list);
      fd->oldFolderListProc = nullptr;
      break;
  }
  return CallWindowProcW(old, list, message, wParam, lParam);
}

// A list entry as internal text; 0 when it has none.
int ListEntry(HWND list, int index, char* out, int size) {
  int length = (int)SendMessageW(list, LB_GETTEXTLEN, index, 0);
  // The buffer holds 1040 units with the terminator, so an entry of 1040 or more is refused before
  // it is fetched. A negative length is the list's error result.
  if (length < 0 || length >= 1040) return 0;
  WCHAR wide[1040];
  if (SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide)) < 0) return 0;
  WideToInternalN(out, wide, size);
  return 1;
}

// --- the item dialog's window -------------------------------------------------------------------

WNDPROC VistaOldProc(HWND dialog) { return reinterpret_cast<WNDPROC>(GetPropA(dialog, kOldProcName)); }

// A null parent must give null here, because FindWindowExW would otherwise search the top-level
// windows. It also lets FindVistaNameBox chain its lookups without a test at each level: one
// missing link makes the rest null.
HWND FirstChildOfClass(HWND parent, const char* name) {
  WIDETEXT wide;
  return parent ? FindWindowExW(parent, nullptr, WideTextOf(&wide, name), nullptr) : nullptr;
}

// The name box: in a save dialog the combo under the chain of the view's children, in an
// open dialog the combo inside control 1148.
HWND FindVistaNameBox(FileDialogContext* fd, HWND dialog) {
  if (!fd->isSave) {
    HWND outer = GetDlgItem(dialog, IDC_SYS_NAME_COMBO);
    return outer ? GetWindow(outer, GW_CHILD) : nullptr;
  }
  HWND w = FirstChildOfClass(dialog, "DUIViewWndClassName");
  w = FirstChildOfClass(w, "DirectUIHWND");
  w = FirstChildOfClass(w, "FloatNotifySink");
  return FirstChildOfClass(w, "ComboBox");
}

// Runs when the posted FDCODE_FIND_VISTA_NAME arrives and does the set-up that depends on the name
// box. While the box does not exist, a timer leads VistaWindowProc to post the same code again.
void VistaFindNameBox(FileDialogContext* fd, HWND dialog) {
  HWND combo = FindVistaNameBox(fd, dialog);
  if (!combo) {
    // The counter is raised before the test, so at most 999 timers are set; after that the search
    // ends and the added controls are not set up. CDN_INITDONE sets the counter back to 0.
    if (++fd->comboRetries < 1000) SetTimer(dialog, FD_TIMER_INIT_RETRY, FD_TIMER_PERIOD, nullptr);
    return;
  }
  fd->nameCombo = combo;
  fd->nameComboEdit = GetWindow(combo, GW_CHILD);
  SetUpAddedControls(fd, dialog, nullptr, FDKIND_VISTA);
  // Only a choose dialog that offers editing starts with a name filled in: the last settings file,
  // if there is one, shown relative to the current directory.
  if (fd->isChoose && fd->offerEdit && fd->host && FileDialog_lastSettingsFile(fd->host) && FileDialog_lastSettingsFile(fd->host)[0])
    VistaSetFileName(fd->vistaDialog, MakeRelativeToCurrentDir(FileDialog_lastSettingsFile(fd->host)));
  // Dialogs that open or save get their encoding controls bound, and the current selection is
  // applied once so that dependent controls agree with it from the start.
  if (!fd->isChoose) {
    EncodingControls c;
    InitVistaEncodingControls(&c, fd, fd->vistaDialog, fd->isSave != 0);
    OnEncodingSelected(fd, &c);
  }
}

LRESULT CALLBACK VistaWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TraceWindowMessage(MSGTRACE_ENTER, __LINE__, dialog, message, wParam, lParam);
  // The old procedure is kept as a window property and not in the context, so messages can still
  // be forwarded when no context is attached to the window.
  WNDPROC old = VistaOldProc(dialog);
  FileDialogContext* fd = FileDialogFromWindow(dialog);
  if (!old) return DefWindowProcW(dialog, message, wParam, lParam);
  if (fd && message == FileDialogPrivateMessage()) {
    if (wParam == FDCODE_FIND_VISTA_NAME) {
      VistaFindNameBox(fd, dialog);
      return 0;
    }
    if (wParam == FDCODE_VISTA_NAME_CHANGED) {
      if (!fd->isChoose) {
        EncodingControls c;
        InitVistaEncodingControls(&c, fd, fd->vistaDialog, fd->isSave != 0);
        RefreshAutoEntries(fd, &c);
      }
      return 0;
    }
  }
  if (fd && message == WM_TIMER && wParam == FD_TIMER_INIT_RETRY) {
    // SetTimer repeats, so the timer is stopped here to make it fire once per attempt;
    // VistaFindNameBox starts it again if the box is still missing.
    KillTimer(dialog, FD_TIMER_INIT_RETRY);
    PostMessageW(dialog, FileDialogPrivateMessage(), FDCODE_FIND_VISTA_NAME, 0);
    return 0;
  }
  if (fd && message == WM_SYSCOMMAND) {
    int command = (int)(wParam & 0xFFFF);
    // These system-menu commands are consumed even when no folder path results, so the old
    // procedure does not see them. Other system commands fall through to it.
    bool folderCommand = (command >= IDM_FD_FOLDER_HISTORY && command <= IDM_FD_FOLDER_HISTORY_LAST) ||
                         command == IDM_FD_MACRO_FOLDER || command == IDM_FD_SETTINGS_FOLDER;
    char folder[FD_PATH_BYTES];
    if (folderCommand) {
      if (FolderShortcutPath(fd, command, folder) && folder[0]) VistaMoveToFolder(fd->vistaDialog, folder);
      return 0;
    }
  }
  // old was read at the top, so it can still receive this message after the property is gone. The
  // control handles are cleared because they refer to children of the window that is going away.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropA(dialog, kOldProcName);
    FileDialogDetach(dialog);
    if (fd) fd->nameCombo = fd->nameComboEdit = nullptr;
  }
  return CallWindowProcW(old, dialog, message, wParam, lParam);
}

}  // namespace

void FileDialogNormalizeDrive(FileDialogContext* fd, char* path) {
  // The host's own rule wins when it has one. Otherwise just a lowercase letter followed by a
  // colon is raised: "c:\x" becomes "C:\x", and any other path is left as it is.
  if (fd->host && fd->host->normalizeDriveLetter) fd->host->normalizeDriveLetter(fd->host, path);
  else if (path[0] >= 'a' && path[0] <= 'z' && path[1] == ':') path[0] = (char)(path[0] - 32);
}

// --- the shell list view ------------------------------------------------------------------------

HWND FindShellListView(FileDialogContext* fd, HWND dialog) {
  // Cleared first, so a handle from an earlier view cannot outlive a failed search. The result
  // stays in the context, where RestoreListViewState reads it.
  fd->listView = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Only the first child of each direct child of the dialog is tested; a list view nested deeper
    // or placed later among its siblings is not found.
    HWND inner = GetWindow(child, GW_CHILD);
    if (ClassIs(inner, "SysListView32")) {
      fd->listView = inner;
      break;
    }
  }
  return fd->listView;
}

void SaveListViewState(FileDialogContext* fd, HWND dialog) {
  if (FileDialogVistaOrLater(fd)) return;
  HWND list = FindShellListView(fd, dialog);
  // listViewReady is set at the end of RestoreListViewState, so the stored state cannot be
  // overwritten by the view's initial look before it has been applied.
  if (!list || !fd->listViewReady) return;
  int32_t* words = ViewWords(fd);
  HWND header = FindWindowExW(list, nullptr, L"SysHeader32", nullptr);
  if (words) {
    // A visible header means the details view and stores 1; anything else stores -1. The restoring
    // side tests the low four bits, where -1 gives 15 and so does not ask for details.
    words[2] = -1;
    words[3] = 0;
    if (header && IsWindowVisible(header)) words[2] = 1;
  }
  // The header's sort-arrow flags exist from version 6 of the common controls, so with older ones
  // the stored sort is left unchanged.
  if (CommonControlsMajor() < 6 || !fd->host || !FileDialog_dateSortState(fd->host)) return;
  static const WCHAR* const titles[] = {kDateModifiedJa, L"Date Modified"};
  *FileDialog_dateSortState(fd->host) = (uint8_t)HeaderSortState(header, FindHeaderColumn(header, titles, 2));
}

void RestoreListViewState(FileDialogContext* fd, HWND dialog, HWND hookDialog) {
  (void)dialog;
  // Relies on fd->listView, so FindShellListView has to run beforehand; without a list the details
  // command is not sent.
  if (FileDialogVistaOrLater(fd)) return;
  int32_t* words = ViewWords(fd);
  if (fd->listView && words && (words[2] & 0xF) == 1)
    PostMessageW(GetParent(fd->listView), WM_COMMAND, SHELL_VIEW_DETAILS, 0);
  // Posted, not sent, and after the details command, because the sort needs the header columns
  // that view provides.
  if (CommonControlsMajor() >= 6 && hookDialog) PostMessageW(hookDialog, FileDialogPrivateMessage(), FDCODE_DATE_SORT, 0);
  fd->listViewReady = 1;
}

// Sorts by imitating a user's click on the date column's header. State 0, a missing list or an
// unknown column title leaves the view as it is.
void ApplyDateSort(HWND listView, int state) {
  if (!state || !listView) return;
  HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
  static const WCHAR* const titles[] = {kDateModifiedJa, L"date"};
  int column = FindHeaderColumn(header, titles, 2);
  if (column < 0) return;
  // The focus is noted before the imitated clicks and put back at the end, so sorting does not
  // take it from the control the user is in.
  HWND focus = GetFocus();
  NMHEADERW click = {};
  click.hdr.hwndFrom = header;
  click.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(header);
  click.hdr.code = HDN_ITEMCLICKW;
  click.iItem = column;
  click.iButton = 0;
  SendMessageW(listView, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  // A second click on the same column reverses the order, so state 1 needs one click and state 2
  // needs two.
  if (state == 2) SendMessageW(listView, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  LVITEMW item = {};
  // The mask covers the focus bit alone, so the first item gets the focus without being selected.
  item.stateMask = LVIS_FOCUSED;
  item.state = LVIS_FOCUSED;
  SendMessageW(listView, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  if (focus) SetFocus(focus);
}

// --- the old-style dialog's lists ---------------------------------------------------------------

void SubclassOldStyleLists(FileDialogContext* fd, HWND dialog) {
  HWND files = GetDlgItem(dialog, IDC_SYS_FILE_LIST), folders = GetDlgItem(dialog, IDC_SYS_FOLDER_LIST);
  // Subclassing twice would store OldFileListProc as its own old procedure and recurse without
  // end. The context is attached before the swap because the new procedure looks it up on each
  // message.
  if (files && !fd->oldFileListProc) {
    FileDialogAttach(files, fd);
    fd->oldFileListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(files, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OldFileListProc)));
  }
  // When the folder list was subclassed by an earlier call, this also skips the pass over its
  // entries below.
  if (!folders || fd->oldFolderListProc) return;
  FileDialogAttach(folders, fd);
  fd->oldFolderListProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(folders, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OldFolderListProc)));
  const SettingsRecord* s = FileDialogSettings(fd);
  // Entries added before the subclassing have not been normalised. With this setting on, each is
  // taken out and inserted again so that it passes through OldFolderListProc.
  if (!s || !s->fields.env.FileCaseSense) return;
  int selected = (int)SendMessageW(folders, LB_GETCURSEL, 0, 0);
  int n = (int)SendMessageW(folders, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    WCHAR wide[1040];
    int length = (int)SendMessageW(folders, LB_GETTEXTLEN, i, 0);
    if (length < 0 || length >= 1040) continue;
    SendMessageW(folders, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
    SendMessageW(folders, LB_DELETESTRING, i, 0);
    // Inserting at the index just deleted keeps both order and count, so n stays right while the
    // loop runs. LB_INSERTSTRING does not sort, even in a sorted list.
    SendMessageW(folders, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(wide));
  }
  // Deleting the selected entry clears the selection, so it is set again by index; -1 means there
  // was none.
  if (selected >= 0) SendMessageW(folders, LB_SETCURSEL, selected, 0);
}

void ResortOldStyleFileList(FileDialogContext* fd, HWND list) {
  // The flag blocks re-entry through OldFileListProc and must be cleared on the way out, or no
  // later fill would be sorted.
  if (!list || g_resorting) return;
  g_resorting = true;
  SortedNameList sorted;
  SortedNameListInit(&sorted, fd);
  int byName = FileDialogSortByName(fd);
  int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char name[FD_PATH_BYTES * 2];
    if (!ListEntry(list, i, name, sizeof name)) continue;
    FILETIME time = {};
    FINDDATATEXT found;
    // The entry is looked up under the name the list shows. If nothing is found, the time stays
    // zero and the name is still added, so a failed lookup does not lose an entry.
    HANDLE search = FindFirstFileText(name, &found);
    if (search != INVALID_HANDLE_VALUE) {
      time = found.ftLastWriteTime;
      FindClose(search);
    }
    SortedNameListAdd(&sorted, name, time, byName);
  }
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // The names must all be collected by now, since the list itself is their only source. Redraw is
  // off during the refill to avoid flicker.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  fd->widestName = 0;
  SortedNameListFill(fd, &sorted, list, 0);
  SortedNameListFree(&sorted);
  // This message goes through OldFileListProc too, so g_resorting may be cleared only after it.
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  g_resorting = false;
}

// --- the item dialog's events --------------------------------------------------------------------

int VistaDialogEvent(FileDialogContext* fd, HWND dialog, int code, void* dialogObject) {
  // Only CDN_FILEOK gives a result other than 0: 1 when every step passed, 2 when the options, the
  // drive check or the lost-character check stopped it, and 7 when the lost-character check
  // returned 1.
  switch ((UINT)code) {
    case CDN_INITDONE:
      fd->vistaDialog = dialogObject;
      fd->nameCombo = fd->nameComboEdit = nullptr;
      fd->comboRetries = 0;
      // The property doubles as the mark that the window is already subclassed, so a repeated
      // event does not store VistaWindowProc as its own old procedure.
      if (dialog && !VistaOldProc(dialog)) {
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VistaWindowProc)));
        SetPropA(dialog, kOldProcName, reinterpret_cast<HANDLE>(old));
        FileDialogAttach(dialog, fd);
      }
      // Posted so that the search for the name box starts after this event has returned; the box
      // may not exist yet.
      if (dialog) PostMessageW(dialog, FileDialogPrivateMessage(), FDCODE_FIND_VISTA_NAME, 0);
      return 0;
    case CDN_SELCHANGE:
      if (dialog) PostMessageW(dialog, FileDialogPrivateMessage(), FDCODE_VISTA_NAME_CHANGED, 0);
      return 0;
    case CDN_FILEOK: {
      // The name goes into fd->path first, because the options are read against that path. The
      // checks below follow the options and run just for the two saving modes.
      VistaFileName(dialogObject, fd->path, FD_PATH_BYTES - 1);
      EncodingControls c;
      InitVistaEncodingControls(&c, fd, dialogObject, fd->isSave != 0);
      if (!ReadFileDialogOptions(fd, &c, fd->path)) return 2;
      if (fd->mode == FDMODE_SAVEAS || fd->mode == FDMODE_APPENDSAVE) {
        if (CheckEucDrive(fd) == 2) return 2;
        int lost = CheckLostCharacters(fd, dialog, fd->mode == FDMODE_SAVEAS);
        if (lost == 1) return 7;
        if (lost == 2) return 2;
      }
      return 1;
    }
  }
  return 0;
}
