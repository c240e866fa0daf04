/*
 * Shows the right-click menu of a recent file or folder in the menu bar and carries out the
 * choice. An item's menu id minus its range's base is its index in the list, and later steps find
 * the entry again by that index. Pinning and deleting run at once through RunHistoryItemAction.
 * Choices that bring up a dialog or another program wait until the menus are down: three are
 * posted to the frame and end in HistoryMenuCommand, and menu editing is queued as a command. A
 * deletion rebuilds the menus and is broadcast; a pin just changes a flag in shared memory.
 */
#include "window/HistoryContext.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/RecentFiles.h"
#include "config/CommandNumbers.h"
#include "platform/HelperBlock.h"
#include "platform/HistoryList.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "window/HistoryMenus.h"
#include "window/MenuParts.h"
#include "window/ShellCommands.h"

namespace {

// Id 1030 is file record 6 and id 1538 is folder 2. The folder range holds nine ids, the file
// range 512.
constexpr int kFileBase = 1024, kFileEnd = 1535, kFolderBase = 1536, kFolderEnd = 1544;
// A file at index 19 can still be pinned, one at index 20 cannot. The menu greys the item and
// RunHistoryItemAction refuses it as well.
constexpr int kPinnableRecords = 20;

bool IsFile(int id) { return id >= kFileBase && id <= kFileEnd; }
bool IsFolder(int id) { return id >= kFolderBase && id <= kFolderEnd; }

int Ask(EditorInstance* instance, HWND owner, const char* text, UINT flags) {
  return AppMessageBox(instance, owner, text, nullptr, flags);
}

// The file record's text as internal text; "" when none.
void FileName(HistoryRef list, int n, char* out, int bytes) {
  // Cleared first, so a missing or empty record leaves "" and callers need test just the first
  // byte.
  out[0] = 0;
  uint8_t* rec = HistoryGetAt(list, n);
  uint16_t units[1100];
  if (rec && HistoryRecordLength(rec) && HistoryRecordText(rec, units, 1100) > 0)
    WideToInternalN(out, reinterpret_cast<const WCHAR*>(units), bytes);
}

bool FilePinned(HistoryRef list, int n) {
  uint8_t* rec = HistoryGetAt(list, n);
  return rec && HistoryRecordLength(rec) && (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED);
}

// The file record's pin, and the recent-file record's when it names the same file with the
// same pin.
void ToggleFilePin(EditorInstance* instance, int n) {
  SharedMemLink* link = &instance->shared.link;
  HistoryRef list = ShareFileHistory(link->view);
  // Without the lock nothing is changed.
  if (!ShareLock(list)) return;
  uint8_t* rec = HistoryGetAt(list, n);
  if (rec && HistoryRecordLength(rec)) {
    const uint16_t flags = HistoryRecordFlags(rec);
    // The pin as it was before the flip; the recent-file record is compared with this old state
    // further down.
    const bool pinned = (flags & HISTORY_FLAG_PINNED) != 0;
    char name[1040];
    FileName(list, n, name, sizeof name);
    HistorySetRecordFlags(rec, static_cast<uint16_t>(flags ^ HISTORY_FLAG_PINNED));
    // The two tables are matched by index and then by name, as the same position may hold
    // different files. Both pins flip when they agreed before. If the history was pinned and the
    // recent record was not, flipping the history alone already makes them agree.
    if (link->helper && n < RECENT_FILES) {
      RECENT_FILE_RECORD* recent = &link->helper->recent[n];
      char recentName[264];
      ShareCopyText(recentName, sizeof recentName, recent->name, sizeof recent->name);
      if (((recent->flags & RECENT_FLAG_PINNED) != 0) == pinned && lstrcmpiA(recentName, name) == 0)
        recent->flags ^= RECENT_FLAG_PINNED;
    }
  }
  ShareUnlock(list);
}

bool DeleteFolder(EditorInstance* instance, int n) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  if (!helper || n < 0 || n >= FOLDER_HISTORY_ENTRIES) return false;
  // The entries behind n move down by one, their pin bytes with them, since the pin lies inside
  // the entry. For the last entry the size is 0 and nothing moves; the slot freed at the end is
  // then zeroed.
  memmove(&helper->folders[n], &helper->folders[n + 1], sizeof helper->folders[0] * (FOLDER_HISTORY_ENTRIES - 1 - n));
  memset(&helper->folders[FOLDER_HISTORY_ENTRIES - 1], 0, sizeof helper->folders[0]);
  return true;
}

// The 1 passed as cancelMode ends an open menu before its items are replaced. This window's menus
// are rebuilt first, then the change is broadcast.
void Changed(EditorInstance* instance) {
  RebuildHistoryMenus(instance, 0, 1);
  BroadcastToEditors(instance, WMX_HISTORY_CHANGED, 0);
}

// Whether sub is a popup of the bar (to two levels down).
bool IsBarPopup(HMENU bar, HMENU sub) {
  // GetMenu gives null for a window without a menu bar. The two levels cover a bar menu such as
  // File and a submenu directly inside it.
  if (!bar) return false;
  for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i) {
    HMENU popup = GetSubMenu(bar, i);
    if (!popup) continue;
    if (popup == sub) return true;
    for (int j = 0, m = GetMenuItemCount(popup); j < m; ++j)
      if (GetSubMenu(popup, j) == sub) return true;
  }
  return false;
}

void AppendItem(HMENU menu, UINT flags, UINT id, const char* text) {
  WIDETEXT w;
  AppendMenuW(menu, flags, id, WideTextOf(&w, text));
}

}  // namespace

// Returns 0 for a foreign id, a refused pin or a question answered with No, so the caller then
// leaves the menus alone.
int RunHistoryItemAction(EditorInstance* instance, int id, int action, HWND owner) {
  SharedMemLink* link = &instance->shared.link;
  if (!link->view || !link->helper || (!IsFile(id) && !IsFolder(id))) return 0;
  const int n = IsFile(id) ? id - kFileBase : id - kFolderBase;
  HistoryRef list = ShareFileHistory(link->view);
  switch (action) {
    case HISTCTX_PIN:
      if (n >= kPinnableRecords) return 0;
      // Bit 0 of the byte at FOLDER_FLAG_OFFSET is a folder's pin; the folder's text is read from
      // the bytes before it.
      if (IsFile(id)) ToggleFilePin(instance, n);
      else link->helper->folders[n].text[FOLDER_FLAG_OFFSET] ^= 1;
      return 1;
    case HISTCTX_DELETE: {
      const bool pinned = IsFile(id) ? FilePinned(list, n) : (link->helper->folders[n].text[FOLDER_FLAG_OFFSET] & 1);
      // Just a pinned entry raises the question, with No as the default button; an unpinned one
      // goes at once.
      if (pinned && Ask(instance, owner, "Resident but Delete OK?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
      if (IsFile(id)) DeleteFileHistoryEntry(link, n);
      else if (!DeleteFolder(instance, n)) return 0;
      Changed(instance);
      return 1;
    }
    case HISTCTX_DELETE_AFTER: {
      if (!IsFile(id)) return 0;
      if (Ask(instance, owner, "Delete after selection.\nAre you sure?", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
      // The lock covers the count alone and is let go before the deletions start.
      ShareLock(list);
      const int count = HistoryCount(list);
      ShareUnlock(list);
      // Runs from the end towards n, so a deletion never moves a record still to be visited. With
      // 10 records and n = 4 it visits 9 down to 4, the selected one included, and passes over
      // pinned ones without asking.
      for (int i = count - 1; i >= n; --i) {
        ShareLock(list);
        const bool pinned = FilePinned(list, i);
        ShareUnlock(list);
        if (!pinned) DeleteFileHistoryEntry(link, i);
      }
      Changed(instance);
      return 1;
    }
    default:
      return 0;
  }
}

int HistoryMenuContext(EditorInstance* instance, HMENU menu, UINT position) {
  // GetMenuItemID gives -1 for an item that opens a submenu, which lies in neither range and so
  // returns 0.
  const int id = static_cast<int>(GetMenuItemID(menu, static_cast<int>(position)));
  SharedMemLink* link = &instance->shared.link;
  if ((!IsFile(id) && !IsFolder(id)) || !link->view || !link->helper) return 0;
  const int n = IsFile(id) ? id - kFileBase : id - kFolderBase;
  bool pinned;
  if (IsFile(id)) {
    HistoryRef list = ShareFileHistory(link->view);
    // The lock is released before the popup opens, so a menu left standing does not hold up other
    // users of the list.
    ShareLock(list);
    pinned = FilePinned(list, n);
    ShareUnlock(list);
  } else {
    pinned = (link->helper->folders[n].text[FOLDER_FLAG_OFFSET] & 1) != 0;
  }
  HMENU popup = CreatePopupMenu();
  // Still 1, as the click did land on a history item.
  if (!popup) return 1;
  AppendItem(popup, MF_STRING | (pinned ? MF_CHECKED : 0) | (n >= kPinnableRecords ? MF_GRAYED : 0), HISTCTX_PIN,
             "&Resident on history");
  AppendItem(popup, MF_STRING, HISTCTX_DELETE, "&Delete from history");
  if (IsFile(id)) AppendItem(popup, MF_STRING, HISTCTX_DELETE_AFTER, "Delete after...");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  if (IsFile(id)) AppendItem(popup, MF_STRING, HISTCTX_OPEN_BY_FOLDER, "&Open by this folder...");
  AppendItem(popup, MF_STRING, HISTCTX_EXPLORER, "E&xplorer");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendItem(popup, MF_STRING, HISTCTX_ADD_BOOKMARK, "Add to &bookmark...");
  // the resident process has no menu bar of its own to edit (a common frame has)
  if (!instance->fResident || instance->fCommonFrame) {
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    AppendItem(popup, MF_STRING, HISTCTX_MENU_EDIT, "&Menu edit...");
  }
  POINT p;
  GetCursorPos(&p);
  HWND owner = instance->hwndFrame;
  // TPM_RECURSE lets this popup open while the menu under it is still being tracked. TPM_RETURNCMD
  // hands back the chosen id instead of sending WM_COMMAND; 0 means it was dismissed.
  const int action = static_cast<int>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_RECURSE, p.x, p.y, 0, owner, nullptr));
  DestroyMenu(popup);
  if (action == HISTCTX_OPEN_BY_FOLDER || action == HISTCTX_EXPLORER || action == HISTCTX_ADD_BOOKMARK) {
    // These run once the menu has closed: a dialog or another program comes up.
    SendMessageW(owner, WM_CANCELMODE, 0, 0);
    PostMessageW(owner, WMX_HISTORY_MENU_COMMAND, static_cast<WPARAM>(action), MAKELPARAM(n, 1));
  } else if (action == HISTCTX_MENU_EDIT) {
    // the dialog comes up once the menu has closed, as the menu bar's own item would
    SendMessageW(owner, WM_CANCELMODE, 0, 0);
    RunCommandIn(owner, CMD_EDIT_USER_MENU, COMMAND_QUEUED);
  } else if (action && RunHistoryItemAction(instance, id, action, owner)) {
    // A pin does not go through Changed, so the menu below is still open and just its picture is
    // out of date.
    if (action == HISTCTX_PIN) {
      // The open menu shows the pin mark: paint it again.
      if (HWND shown = FindWindowW(L"#32768", nullptr)) InvalidateRect(shown, nullptr, TRUE);
    } else if (IsBarPopup(GetMenu(owner), menu)) {
      // A deletion ended the menu mode to rebuild the lists; the user was working in the
      // File menu, so it opens again with the entry gone.
      ReopenFileMenu(instance);
    }
  }
  return 1;
}

void HistoryMenuCommand(EditorInstance* instance, WPARAM action, LPARAM kindIndex) {
  // An lParam of 0x00010005 is kind 1, index 5: the file record 5.
  const int kind = HIWORD(kindIndex), n = LOWORD(kindIndex);
  if (!instance->shared.link.view || (kind != 0 && kind != 1)) return;
  if (action != HISTCTX_OPEN_BY_FOLDER && action != HISTCTX_EXPLORER && action != HISTCTX_ADD_BOOKMARK) return;
  char path[1040] = "";
  if (kind == 1) {
    HistoryRef list = ShareFileHistory(instance->shared.link.view);
    ShareLock(list);
    // The name is read when the message arrives, not when the menu was shown.
    FileName(list, n, path, sizeof path);
    ShareUnlock(list);
  } else {
    TarnwickSharedMem* helper = instance->shared.link.helper;
    if (!helper || n >= FOLDER_HISTORY_ENTRIES) return;
    // The size given stops the copy before the pin byte.
    ShareCopyText(path, sizeof path, helper->folders[n].text, FOLDER_FLAG_OFFSET);
  }
  // The entry may be gone by now; then nothing happens.
  if (!path[0]) return;
  if (action == HISTCTX_EXPLORER) {
    OpenInFileManager(instance, path, kind == 1);
    return;
  }
  if (action == HISTCTX_ADD_BOOKMARK) {
    // The bookmark's title is the last part of the path: "a.txt" for "C:\docs\a.txt", or the whole
    // text when it has no separator.
    const char* slash = LastPathSeparator(path);
    instance->program->addBookmark(instance, path, slash ? slash + 1 : path);
    return;
  }
  // A file is cut back to its folder: "C:\docs\a.txt" becomes "C:\docs", while "C:\a.txt" becomes
  // "C:\". A folder entry is used as it is.
  if (kind == 1) {
    char* slash = LastPathSeparator(path);
    if (!slash) return;
    // A bare drive keeps its backslash.
    slash[slash > path && slash[-1] == ':' ? 1 : 0] = 0;
  }
  // The directory is set before the open command is queued, so it is already in place when the
  // command runs.
  lstrcpynA(instance->currentDirectory, path, sizeof instance->currentDirectory);
  SetCurrentDirectoryText(path);
  RunCommandIn(instance->hwndFrame, CMD_OPEN, COMMAND_QUEUED);
}
