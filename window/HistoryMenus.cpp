/*
 * Builds the recent-file, folder, desktop, project and window lists of the menus, and answers for
 * their texts, keys and owner-drawn pictures. An item's id is its list's base plus the record
 * index, and its item data is its place in the menu, from which the digit in front is made; text,
 * drawing and key handling all work from these two. RebuildHistoryMenus replaces the lists from
 * top to bottom and shifts the remembered slots in MenuPart by each change in length. Functions
 * with Held in their name expect the caller to hold the lock of the shared list they read. Icons
 * are kept in one cache for the process until FreeIconCache.
 */
#include "window/HistoryMenus.h"

#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "shell/EditorInstance.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "shell/ShellPaths.h"
#include "shell/RecentFiles.h"
#include "config/CommandNames.h"
#include "config/MenuDef.h"
#include "platform/InternalText.h"
#include "platform/EnvSwitchBits.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "shell/EditorWindows.h"
#include "shell/TabGroups.h"
#include "window/MenuBar.h"
#include "window/MenuHelpers.h"
#include "compare/WindowPick.h"
#include "window/MenuKeys.h"

namespace {

// Room for four characters and the terminator, so "docx" fits; AddCachedIcon turns longer ones
// away. The cache owns the icon.
struct CachedIcon {
  char extension[5];
  HICON icon;
};
// The first g_iconCount entries are valid. None is replaced once the table is full.
CachedIcon g_icons[20];
int g_iconCount = 0;

// The kinds match the id ranges in ListKindOf, which gives -1 for an id of no list.
enum ListKind { LIST_FILES = 0, LIST_FOLDERS = 1, LIST_DESKTOPS = 2, LIST_PROJECTS = 3, LIST_WINDOWS = 4 };

// Id 1030 is file record 6, 1538 is folder 2 and 2050 is the third window.
constexpr int kFileBase = 1024, kFolderBase = 1536, kDesktopBase = 1792, kProjectBase = 1920, kWindowBase = 2048;
// Fixed items below the folder list. Their ids lie outside the list ranges, so they are never
// taken for history entries.
constexpr int kMacroFolder = 3073, kSettingFolder = 3084;
// The menu takes up to 30 windows, ids 2048 to 2077, although ListKindOf accepts 100.
constexpr int kMaxWindows = 30;

int ListKindOf(int id) {
  if (id >= kFileBase && id < kFileBase + 512) return LIST_FILES;
  if (id >= kFolderBase && id <= kFolderBase + 8) return LIST_FOLDERS;
  if (id >= kDesktopBase && id < kDesktopBase + 20) return LIST_DESKTOPS;
  if (id >= kProjectBase && id < kProjectBase + 20) return LIST_PROJECTS;
  if (id >= kWindowBase && id < kWindowBase + 100) return LIST_WINDOWS;
  return -1;
}

// Places 0 to 8 give '1' to '9'; place 9 and all later ones give '0'. Several items can thus share
// '0', which MenuCharHandler settles by stepping through them.
char MnemonicDigit(ULONG_PTR place) { return place >= 9 ? '0' : (char)('1' + place); }

const EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

HistoryRef FileList(EditorInstance* instance) { return ShareFileHistory(instance->shared.link.view); }

// The UTF-16 string of record n of a list, as internal text; false when there is none.
bool RecordText(HistoryRef list, int n, char* out, int bytes) {
  out[0] = 0;
  uint8_t* rec = HistoryGetAt(list, n);
  if (!rec || HistoryRecordLength(rec) == 0) return false;
  uint16_t units[1100];
  if (HistoryRecordText(rec, units, 1100) <= 0) return false;
  WideToInternalN(out, reinterpret_cast<const WCHAR*>(units), bytes);
  // A record whose text converts to nothing counts as missing.
  return out[0] != 0;
}

bool RecordPinned(HistoryRef list, int n) {
  uint8_t* rec = HistoryGetAt(list, n);
  return rec && HistoryRecordLength(rec) && (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED);
}

// The layout of the locked file history; returns its record count.
int LayOutHeldFileHistory(HistoryRef list, int shown, FileHistoryLayout* layout) {
  const int count = HistoryCount(list);
  // Pins are gathered for the first 256 records at most, which bounds the array whatever the
  // count. The lock must be held here and for as long as the caller uses the record numbers.
  uint8_t pinned[256] = {};
  for (int i = 0; i < count && i < 256; ++i) pinned[i] = RecordPinned(list, i) ? 1 : 0;
  LayOutFileHistory(pinned, count, shown, layout);
  return count;
}

bool SameFolder(const char* path, const char* folder) {
  const char* slash = LastPathSeparator(path);
  if (!slash) return false;
  // The length up to the last separator must equal the folder's length, so a file in a subfolder
  // does not match. Trailing backslashes of the folder are dropped: "C:\docs\a.txt" matches both
  // "C:\docs" and "C:\docs\", and "C:\a.txt" matches "C:\".
  int n = (int)(slash - path);
  int f = (int)strlen(folder);
  while (f > 0 && folder[f - 1] == '\\') f--;
  return n == f && _strnicmp(path, folder, n) == 0;
}

int ShownFileCount(EditorInstance* instance) {
  int shown = Env(instance).FileHist;
  // Keeps the setting between 0 and FILE_HISTORY_SLOTS, since callers use it to index slotRecord.
  return shown < 0 ? 0 : (shown > FILE_HISTORY_SLOTS ? FILE_HISTORY_SLOTS : shown);
}

bool FolderEntry(EditorInstance* instance, int n, char* out, int bytes) {
  out[0] = 0;
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (!helper || n < 0 || n >= FOLDER_HISTORY_ENTRIES) return false;
  // With an empty history the current directory stands in as the first entry, so the folder list
  // still has an item to show.
  if (n == 0 && !helper->folders[0].text[0]) {
    snprintf(out, bytes, "%s", instance->currentDirectory);
    return out[0] != 0;
  }
  // The copy is bounded by the offset of the pin byte, which is not part of the text.
  ShareCopyText(out, bytes, helper->folders[n].text, FOLDER_FLAG_OFFSET);
  return out[0] != 0;
}

bool FolderPinned(EditorInstance* instance, int n) {
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  return helper && n >= 0 && n < FOLDER_HISTORY_ENTRIES && (helper->folders[n].text[FOLDER_FLAG_OFFSET] & 1);
}


// The text of a list item; the list's lock is held by the caller for files, desktops and
// projects.
int ListItemTextHeld(EditorInstance* instance, int id, ULONG_PTR data, char* out, int bytes) {
  out[0] = 0;
  const int kind = ListKindOf(id);
  const MenuPart& menus = instance->menus;
  char path[1100];
  if (kind == LIST_FILES) {
    if (!instance->shared.link.view || !RecordText(FileList(instance), id - kFileBase, path, sizeof path)) return 0;
    // The low four bits choose the form: 2 shows the bare name, 1 the bare name just for files in
    // the current folder, other values the whole path. The resident process and a common frame
    // treat 1 as 0.
    int mode = Env(instance).FileHistShowingNumber & 15;
    if (mode == 1 && (instance->fResident || instance->fCommonFrame)) mode = 0;
    const char* slash = LastPathSeparator(path);
    if (slash && (mode == 2 || (mode == 1 && SameFolder(path, instance->currentDirectory))))
      memmove(path, slash + 1, strlen(slash + 1) + 1);
    ShortenMenuLabel(instance, path, sizeof path);
    // Place 0 gives "&1 C:\docs\a.txt". The digit follows the place in the menu, not the record
    // number.
    snprintf(out, bytes, "&%c %s", MnemonicDigit(data), path);
    NormalizeDriveLetter(instance, out);
    return 1;
  }
  if (kind == LIST_FOLDERS) {
    if (!FolderEntry(instance, id - kFolderBase, path, sizeof path)) return 0;
    ShortenMenuLabel(instance, path, sizeof path);
    // With files and folders both inline in one menu the files own the digit keys, so folders show
    // their digit without the "&". MenuCharHandler reaches them through the shifted digits
    // instead.
    const bool filesInline = menus.slots[MENUSLOT_INLINE_FILES] >= 0 && menus.slots[MENUSLOT_INLINE_FOLDERS] >= 0;
    if (filesInline) snprintf(out, bytes, "%c %s", MnemonicDigit(data), path);
    else snprintf(out, bytes, "&%c %s", MnemonicDigit(data), path);
    return 1;
  }
  if (kind == LIST_DESKTOPS || kind == LIST_PROJECTS) {
    TarnwickShareMem2ex* view = instance->shared.link.view;
    if (!view) return 0;
    HistoryRef list = kind == LIST_DESKTOPS ? ShareDesktopHistory(view) : ShareProjectHistory(view);
    if (!RecordText(list, id - (kind == LIST_DESKTOPS ? kDesktopBase : kProjectBase), path, sizeof path)) return 0;
    const char* slash = LastPathSeparator(path);
    // Any non-zero mode leaves the bare name here; the current folder plays no part.
    if (slash && (Env(instance).FileHistShowingNumber & 15)) memmove(path, slash + 1, strlen(slash + 1) + 1);
    ShortenMenuLabel(instance, path, sizeof path);
    // Lists higher up in the same menu keep the mnemonics: desktops yield to files and folders,
    // projects to desktops as well.
    const bool otherInline = menus.slots[MENUSLOT_INLINE_FILES] >= 0 || menus.slots[MENUSLOT_INLINE_FOLDERS] >= 0 ||
                             (kind == LIST_PROJECTS && menus.slots[MENUSLOT_INLINE_DESKTOPS] >= 0);
    if (otherInline) snprintf(out, bytes, "%c %s", MnemonicDigit(data), path);
    else snprintf(out, bytes, "&%c %s", MnemonicDigit(data), path);
    return 1;
  }
  if (kind == LIST_WINDOWS) {
    const WINDOW_RECORD* windows[kMaxWindows];
    int total = 0;
    // The window list is fetched anew on each call, so an index can lie past its end when a window
    // has closed; the item then has no text.
    const int n = EditorWindows(instance, windows, kMaxWindows, &total);
    const int index = id - kWindowBase;
    if (index >= n) return 0;
    WindowCaption(windows[index], path, sizeof path);
    ShortenMenuLabel(instance, path, sizeof path);
    snprintf(out, bytes, "&%c %s", MnemonicDigit(index), path);
    return 1;
  }
  // Items of a context menu carry a pointer to their text as item data. Values below 0x10000 are
  // places or plain numbers, as Windows maps no memory there, and the pointer is probed before it
  // is read.
  if (menus.contextMenu && data >= 0x10000 && ReadableBytesAt(reinterpret_cast<const void*>(data)) >= 1024) {
    snprintf(out, bytes, "%s", reinterpret_cast<const char*>(data));
    return out[0] != 0;
  }
  return 0;
}

void InsertListItem(EditorInstance* instance, HMENU menu, int position, int id, ULONG_PTR place, bool ownerDrawn) {
  // An owner-drawn item stores no text; MeasureMenuItem and DrawMenuItem ask for it by id and
  // place. Both forms keep the place in dwItemData, where MenuCharHandler looks for it.
  if (ownerDrawn) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
    info.fType = MFT_OWNERDRAW;
    info.wID = (UINT)id;
    info.dwItemData = place;
    InsertMenuItemW(menu, (UINT)position, TRUE, &info);
    return;
  }
  char text[1200];
  if (!ListItemTextHeld(instance, id, place, text, sizeof text)) return;
  MENUITEMINFOW info = {sizeof info};
  WIDETEXT w;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA;
  info.wID = (UINT)id;
  info.dwItemData = place;
  info.dwTypeData = WideTextOf(&w, text);
  InsertMenuItemW(menu, (UINT)position, TRUE, &info);
}

// Deletes the plain items from pos on (up to max; a separator, a popup or the end stops),
// and the "More" popup when one stands there. Returns the items deleted.
int DeleteListItems(HMENU menu, int pos, int max, HMENU* more) {
  int deleted = 0;
  // The position stays the same, because each deletion moves the next item up to it.
  for (int i = 0; i < max; ++i) {
    if (IsSeparatorOrPopupAt(menu, pos)) break;
    DeleteMenu(menu, (UINT)pos, MF_BYPOSITION);
    deleted++;
  }
  // DeleteMenu also destroys the popup the item opens, so the caller's handle is cleared with it.
  if (more && *more && GetSubMenu(menu, pos) == *more) {
    DeleteMenu(menu, (UINT)pos, MF_BYPOSITION);
    *more = nullptr;
    deleted++;
  }
  return deleted;
}

// The recent files at pos; a "More" popup behind them when the history holds more.
int InsertFileItems(EditorInstance* instance, HMENU menu, int pos, HMENU* more, int* morePosition) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return 0;
  HistoryRef list = FileList(instance);
  const int shown = ShownFileCount(instance);
  const bool ownerDrawn = IsListOwnerDrawn(instance, LIST_FILES);
  int inserted = 0;
  // Held from the layout until the last item is in, so that the record numbers in the layout still
  // name the same files.
  ShareLock(list);
  FileHistoryLayout layout;
  const int count = LayOutHeldFileHistory(list, shown, &layout);
  char text[1200];
  for (int k = 0; k < shown; ++k) {
    const int rec = layout.slotRecord[k];
    // Empty slots and unreadable records are left out, and the next item closes up because the
    // position counts inserted items.
    if (rec < 0 || !RecordText(list, rec, text, sizeof text)) continue;
    // Id and place differ for a pinned file: record 12 in slot 4 gets id 1036 and the digit 5.
    InsertListItem(instance, menu, pos + inserted, kFileBase + rec, (ULONG_PTR)k, ownerDrawn);
    inserted++;
  }
  ShareUnlock(list);
  // ExEnv2[24] suppresses the "More" popup. It goes in empty; FillMoreFilesPopup puts the
  // remaining files in.
  if (!Env(instance).ExEnv2[24] && count > shown) {
    HMENU popup = CreatePopupMenu();
    if (popup && InsertMenuText(menu, (UINT)(pos + inserted), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                                "More(&\\)")) {
      *more = popup;
      if (morePosition) *morePosition = pos + inserted;
      inserted++;
    } else if (popup) {
      // A popup that was not attached is not freed along with the menu, so it is destroyed here.
      DestroyMenu(popup);
    }
  }
  return inserted;
}

int InsertFolderItems(EditorInstance* instance, HMENU menu, int pos) {
  const bool ownerDrawn = IsListOwnerDrawn(instance, LIST_FOLDERS);
  char text[300];
  int inserted = 0;
  for (int n = 0; n < FOLDER_HISTORY_ENTRIES; ++n) {
    // The first empty entry ends the list; entry 0 is empty just when there is no current
    // directory either.
    if (!FolderEntry(instance, n, text, sizeof text)) break;
    InsertListItem(instance, menu, pos + inserted, kFolderBase + n, (ULONG_PTR)n, ownerDrawn);
    inserted++;
  }
  return inserted;
}

int InsertPathListItems(EditorInstance* instance, HMENU menu, int pos, int kind) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return 0;
  HistoryRef list = kind == LIST_DESKTOPS ? ShareDesktopHistory(view) : ShareProjectHistory(view);
  const int base = kind == LIST_DESKTOPS ? kDesktopBase : kProjectBase;
  const bool ownerDrawn = IsListOwnerDrawn(instance, kind);
  char text[1100];
  int inserted = 0;
  // Held over reading and inserting, because InsertListItem reads the record again through
  // ListItemTextHeld.
  ShareLock(list);
  // Twenty records at most, the size of the id range of either list.
  for (int n = 0; n < 20; ++n) {
    if (!RecordText(list, n, text, sizeof text)) break;
    InsertListItem(instance, menu, pos + inserted, base + n, (ULONG_PTR)n, ownerDrawn);
    inserted++;
  }
  ShareUnlock(list);
  return inserted;
}

// One inline list of the File menu at its slot; returns the change of the menu's item count.
int RebuildInlineList(EditorInstance* instance, HMENU menu, int slotIndex, int kind, int maxOld) {
  MenuPart* menus = &instance->menus;
  const int slot = menus->slots[slotIndex];
  // A negative slot means the menu has no such inline list.
  if (slot < 0) return 0;
  int pos = slot;
  // The slot points at the separator in front of the list when there is one, otherwise at the
  // first item.
  const bool separatorBefore = IsSeparatorAt(menu, pos);
  if (separatorBefore) pos++;
  // Starts as minus the number of deleted items. If 5 are removed and 7 inserted with both
  // separators already there, the result is 2.
  int change = -DeleteListItems(menu, pos, maxOld, kind == LIST_FILES ? &menus->moreInline : nullptr);
  int added = 0;
  int morePosition = -1;
  switch (kind) {
    case LIST_FILES: added = InsertFileItems(instance, menu, pos, &menus->moreInline, &morePosition); break;
    case LIST_FOLDERS: added = InsertFolderItems(instance, menu, pos); break;
    default: added = InsertPathListItems(instance, menu, pos, kind); break;
  }
  // Becomes -1 when no "More" popup was inserted, so an old position does not linger.
  if (kind == LIST_FILES) menus->slots[MENUSLOT_INLINE_MORE] = morePosition;
  change += added;
  if (added) {
    // The separator behind the list goes in first: pos + added would be off by one once the one in
    // front is inserted.
    change += InsertSeparatorBefore(menu, pos + added);
    if (!separatorBefore && InsertSeparatorAfter(menu, pos)) {
      change++;
      // The new separator in front pushes the "More" popup down by one.
      if (kind == LIST_FILES && morePosition >= 0) menus->slots[MENUSLOT_INLINE_MORE] = morePosition + 1;
    }
  } else if (separatorBefore && DeleteMenu(menu, (UINT)slot, MF_BYPOSITION)) {
    // With the list empty its leading separator goes too, so it does not stand next to the one
    // behind.
    change--;
  }
  return change;
}

// Moves the slots below a list that grew or shrank: a change of -2 takes slot 9 to 7. Negative
// slots mark absent parts and are left as they are.
void ShiftLaterSlots(MenuPart* menus, const int* later, int count, int change) {
  for (int i = 0; i < count; ++i)
    if (menus->slots[later[i]] >= 0) menus->slots[later[i]] += change;
}

HMENU SubmenuAtSlot(HMENU menu, const MenuPart& menus, int slotIndex) {
  const int slot = menus.slots[slotIndex];
  return menu && slot >= 0 ? GetSubMenu(menu, slot) : nullptr;
}

void ClearTop(HMENU menu, int count) {
  // Deletes at position 0 each time, as the rest moves up, and stops early when the menu runs
  // empty.
  for (int i = 0; i < count && GetMenuItemCount(menu) > 0; ++i) DeleteMenu(menu, 0, MF_BYPOSITION);
}

}  // namespace

int FolderHistoryEntry(EditorInstance* instance, int n, char* out, int bytes) {
  return FolderEntry(instance, n, out, bytes) ? 1 : 0;
}

int WindowListCommand(EditorInstance* instance, int command) {
  // The menu lists the first 30 windows; the window-list dialog's rows reach the whole range.
  if (command < CMD_WINDOW_LIST_FIRST || command > CMD_WINDOW_LIST_LAST) return COMMAND_NOT_MINE;
  // One entry for each command number in the range, so a number from the dialog's longer list
  // finds its window too.
  constexpr int kListed = CMD_WINDOW_LIST_LAST - CMD_WINDOW_LIST_FIRST + 1;
  const WINDOW_RECORD* windows[kListed];
  int total = 0;
  const int n = EditorWindows(instance, windows, kListed, &total);
  const int index = command - CMD_WINDOW_LIST_FIRST;
  // The window has gone since the list was shown. The command still belongs here, so it is
  // reported as handled.
  if (index >= n) return 1;
  HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(windows[index]->frame));
  // Choosing the window one is already in does nothing.
  if (target != instance->hwndFrame) ActivateListedWindow(instance, target);
  return 1;
}


// Shares the visible slots between the newest files and pinned ones from further down. With 5
// slots, 10 records and records 3 and 7 pinned, the slots hold 0, 1, 2, 3, 7 and the "More" list
// 4, 5, 6, 8, 9, given that FILE_HISTORY_SLOTS covers these records. Slots without a record stay
// -1.
void LayOutFileHistory(const uint8_t* pinned, int recordCount, int shownCount, FileHistoryLayout* out) {
  for (int k = 0; k < FILE_HISTORY_SLOTS; ++k) out->slotRecord[k] = -1;
  out->moreCount = 0;
  const int S = shownCount < 0 ? 0 : (shownCount > FILE_HISTORY_SLOTS ? FILE_HISTORY_SLOTS : shownCount);
  const int considered = recordCount < FILE_HISTORY_SLOTS ? recordCount : FILE_HISTORY_SLOTS;
  // Pins count just within the first FILE_HISTORY_SLOTS records; the bound also keeps reads inside
  // the pinned array.
  auto isPinned = [&](int i) { return i >= 0 && i < considered && pinned[i] != 0; };
  bool shown[256] = {};
  // Room for all the records considered, so they stand in plain order and pins change nothing.
  if (S >= FILE_HISTORY_SLOTS) {
    for (int k = 0; k < considered; ++k) {
      out->slotRecord[k] = k;
      shown[k] = true;
    }
  } else {
    // h counts the slots to keep at the end for pinned records. In the example above record 7
    // makes it 1.
    int h = 0;
    for (int i = S; i < FILE_HISTORY_SLOTS; ++i) h += isPinned(i) ? 1 : 0;
    // Reserving slots pushes out records at the end of the visible part, and a pinned one among
    // them needs a slot too. Record 3 raises h to 2 in the example, and the bound moves down as h
    // grows.
    for (int i = S - 1; i >= 0 && i >= S - h - 1; --i) h += isPinned(i) ? 1 : 0;
    // The number of leading slots filled in plain order, 3 in the example. It is negative when
    // there are more pinned records than slots.
    const int c = S - h;
    int slot = 0;
    if (c >= 0) {
      for (; slot < c; ++slot)
        if (slot < recordCount) {
          out->slotRecord[slot] = slot;
          shown[slot] = true;
        }
      // The reserved slots take the pinned records from c on, in list order.
      for (int i = c; i < considered && slot < S; ++i)
        if (isPinned(i)) {
          out->slotRecord[slot++] = i;
          shown[i] = true;
        }
    } else {
      // Too many pins: the first S pinned records fill all slots. With 2 slots and records 3, 4
      // and 5 pinned, the slots hold 3 and 4.
      for (int i = 0; i < considered && slot < S; ++i)
        if (isPinned(i)) {
          out->slotRecord[slot++] = i;
          shown[i] = true;
        }
      // Pinned records that found no slot lead the "More" list, record 5 in that case; the
      // unpinned ones follow.
      for (int i = 0; i < considered; ++i)
        if (isPinned(i) && !shown[i] && out->moreCount < 256) out->moreRecord[out->moreCount++] = i;
    }
    // Records before c are already on show. With c negative none was placed in plain order, so the
    // walk starts at 0 and skips the pinned ones, which are dealt with by then.
    const int from = c < 0 ? 0 : c;
    for (int i = from; i < recordCount && i < 256; ++i)
      if (!shown[i] && !(i < considered && isPinned(i) && c < 0) && out->moreCount < 256)
        out->moreRecord[out->moreCount++] = i;
    return;
  }
  // Reached when all slots are in use; the records behind them go to "More", up to record 255.
  for (int i = considered; i < recordCount && i < 256 && out->moreCount < 256; ++i) out->moreRecord[out->moreCount++] = i;
}

int MenuListItemText(EditorInstance* instance, int id, ULONG_PTR data, char* out, int bytes) {
  const int kind = ListKindOf(id);
  TarnwickShareMem2ex* view = instance->shared.link.view;
  // Stays empty for folders and windows, which are read without a list lock, and while the shared
  // view is not there.
  HistoryRef list = {};
  if (view && kind == LIST_FILES) list = ShareFileHistory(view);
  if (view && kind == LIST_DESKTOPS) list = ShareDesktopHistory(view);
  if (view && kind == LIST_PROJECTS) list = ShareProjectHistory(view);
  if (list.area) ShareLock(list);
  const int result = ListItemTextHeld(instance, id, data, out, bytes);
  if (list.area) ShareUnlock(list);
  return result;
}

bool IsListOwnerDrawn(EditorInstance* instance, int kind) {
  const EnvFields& env = Env(instance);
  // Switches owner drawing off for all lists, whatever the detail settings say.
  if (env.ExEnv2[77]) return false;
  // Each list is owner-drawn just for the details it can show: the pin mark exists for files and
  // folders, and the default case covers desktops and projects with icons and colour.
  const bool icons = env.HistDetailA, colour = env.HistDetailB, bold = env.HistDetailC, pinned = env.HistDetailD;
  switch (kind) {
    case LIST_FILES: return icons || colour || bold || pinned;
    case LIST_FOLDERS: return icons || colour || pinned;
    case LIST_WINDOWS: return !(env.SpecialFlags & SPECIAL_PLAIN_WINDOW_LIST) && (icons || colour || bold);
    default: return icons || colour;
  }
}

void AppendFolderMenuItems(EditorInstance* instance, HMENU menu) {
  const int added = InsertFolderItems(instance, menu, GetMenuItemCount(menu));
  // The separator goes in just when folders stand above it.
  if (added) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuText(menu, MF_STRING, kMacroFolder, "M&acro file folder");
  AppendMenuText(menu, MF_STRING, kSettingFolder, "S&etting file folder");
}

void RebuildHistoryMenus(EditorInstance* instance, int fullClear, int cancelMode) {
  MenuPart* menus = &instance->menus;
  // Nothing to rebuild while the window closes, before the menus are ready, or without the menu
  // bar or the shared lists.
  if (instance->fClosing || !menus->ready || !instance->hMenu || !instance->shared.link.view) return;
  // An open menu is closed before its items are deleted under it.
  if (cancelMode && instance->hwndTop) SendMessageW(instance->hwndTop, WM_CANCELMODE, 0, 0);
  HMENU file = menus->slots[MENUSLOT_FILE_MENU] >= 0 ? GetSubMenu(instance->hMenu, menus->slots[MENUSLOT_FILE_MENU]) : nullptr;
  if (!file) return;
  // The upper limit for deleting old file items. A full clear takes the highest possible count,
  // which also covers menus built while the setting was larger.
  const int oldCount = fullClear ? FILE_HISTORY_SLOTS : ShownFileCount(instance);
  if (HMENU sub = SubmenuAtSlot(file, *menus, MENUSLOT_FILE_SUBMENU)) {
    // At least one plain item is cleared from the top, even with a count of 0.
    DeleteListItems(sub, 0, oldCount < 1 ? 1 : oldCount, &menus->moreFiles);
    InsertFileItems(instance, sub, 0, &menus->moreFiles, nullptr);
  }
  if (HMENU sub = SubmenuAtSlot(file, *menus, MENUSLOT_FOLDER_SUBMENU)) {
    // Nine folders, the separator and the two fixed items make 12.
    ClearTop(sub, 12);
    AppendFolderMenuItems(instance, sub);
  }
  if (HMENU sub = SubmenuAtSlot(file, *menus, MENUSLOT_DESKTOP_SUBMENU)) {
    ClearTop(sub, 20);
    InsertPathListItems(instance, sub, 0, LIST_DESKTOPS);
  }
  if (HMENU sub = SubmenuAtSlot(file, *menus, MENUSLOT_PROJECT_SUBMENU)) {
    ClearTop(sub, 20);
    InsertPathListItems(instance, sub, 0, LIST_PROJECTS);
  }
  // The inline lists below the files, in menu order. Each rebuild shifts the slots after it before
  // the next list is touched: when the files grow by 2, the folder slot goes from 12 to 14 and
  // just then is used. Another order would work on stale positions.
  static const int kAfterFiles[] = {MENUSLOT_INLINE_FOLDERS, MENUSLOT_INLINE_DESKTOPS, MENUSLOT_INLINE_PROJECTS};
  ShiftLaterSlots(menus, kAfterFiles, 3, RebuildInlineList(instance, file, MENUSLOT_INLINE_FILES, LIST_FILES, oldCount));
  ShiftLaterSlots(menus, kAfterFiles + 1, 2, RebuildInlineList(instance, file, MENUSLOT_INLINE_FOLDERS, LIST_FOLDERS, 9));
  ShiftLaterSlots(menus, kAfterFiles + 2, 1, RebuildInlineList(instance, file, MENUSLOT_INLINE_DESKTOPS, LIST_DESKTOPS, 20));
  // No tracked list follows the projects, so the change is not passed on.
  RebuildInlineList(instance, file, MENUSLOT_INLINE_PROJECTS, LIST_PROJECTS, 20);
}

// Lists the files in plain history order, without moving pinned ones up, and adds no "More" popup.
int InsertRecentFileItems(EditorInstance* instance, HMENU menu, int pos, int shown) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || shown <= 0) return 0;
  HistoryRef list = FileList(instance);
  const bool ownerDrawn = IsListOwnerDrawn(instance, LIST_FILES);
  int inserted = 0;
  char text[1200];
  ShareLock(list);
  const int count = HistoryCount(list);
  for (int rec = 0; rec < count && inserted < shown && rec < FILE_HISTORY_SLOTS; ++rec) {
    if (!RecordText(list, rec, text, sizeof text)) continue;
    // The place counts inserted items, so the digits have no gap where an unreadable record was
    // skipped.
    InsertListItem(instance, menu, pos + inserted, kFileBase + rec, (ULONG_PTR)inserted, ownerDrawn);
    inserted++;
  }
  ShareUnlock(list);
  return inserted;
}

// Empties the popup and fills it with the records that LayOutFileHistory left over, using the same
// shown count as the list above it so the two neither overlap nor leave a file out.
void FillMoreFilesPopup(EditorInstance* instance, HMENU popup) {
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  if (!instance->shared.link.view) return;
  HistoryRef list = FileList(instance);
  const int shown = ShownFileCount(instance);
  const bool ownerDrawn = IsListOwnerDrawn(instance, LIST_FILES);
  ShareLock(list);
  FileHistoryLayout layout;
  LayOutHeldFileHistory(list, shown, &layout);
  // Places go on from the visible list: with 5 files shown the first one here has place 5 and the
  // digit 6, and from place 9 on the digit is 0.
  for (int k = 0; k < layout.moreCount; ++k)
    InsertListItem(instance, popup, k, kFileBase + layout.moreRecord[k], (ULONG_PTR)(shown + k), ownerDrawn);
  ShareUnlock(list);
}

void RebuildWindowMenu(EditorInstance* instance) {
  MenuPart* menus = &instance->menus;
  if (!instance->hMenu || menus->slots[MENUSLOT_WINDOW_MENU] < 0) return;
  HMENU menu = GetSubMenu(instance->hMenu, menus->slots[MENUSLOT_WINDOW_MENU]);
  if (!menu) return;
  // A reference, so the shift for a new separator further down is remembered in the slots.
  int& listSlot = menus->slots[MENUSLOT_WINDOW_LIST];
  if (listSlot >= 0) {
    // Deleted by id, so neither the old number of windows nor their positions matter.
    for (int id = kWindowBase; id < kWindowBase + kMaxWindows; ++id) DeleteMenu(menu, (UINT)id, MF_BYCOMMAND);
    DeleteMenu(menu, CMD_WINDOW_LIST, MF_BYCOMMAND);
  }
  const WINDOW_RECORD* windows[kMaxWindows];
  int total = 0;
  const int listed = EditorWindows(instance, windows, kMaxWindows, &total);

  // the scroll-link and compare items
  DeleteMenu(menu, CMD_SCROLL_LINK, MF_BYCOMMAND);
  DeleteMenu(menu, CMD_COMPARE_FILE, MF_BYCOMMAND);
  char link[400], compare[400];
  UINT greyed = 0;
  // A linked window is named in its item, checked.
  bool linked = false;
  // The partner's title is looked up among the listed windows. An empty title, or one starting
  // with byte 255, is shown as untitled.
  if (HWND partner = ScrollLinkPartner(instance)) {
    char name[300] = "";
    for (int i = 0; i < listed; ++i)
      if (windows[i]->frame == reinterpret_cast<uintptr_t>(partner))
        ShareCopyText(name, sizeof name, windows[i]->fileTitle, sizeof windows[i]->fileTitle);
    if (!name[0] || (uint8_t)name[0] == 255) snprintf(name, sizeof name, "%s", LoadResTextShort(IDS_UNTITLED));
    snprintf(link, sizeof link, "%s%s", name, LoadResTextShort(IDS_SCROLL_LINK_SUFFIX));
    linked = true;
  }
  // With exactly two windows there is no choice to make, so the items name the window at
  // activationList[1]; otherwise they carry the texts for the dialogs.
  if (listed == 2) {
    char name[300] = "";
    const TarnwickShareMem2ex* view = instance->shared.link.view;
    const uint64_t previous = view ? view->activationList[1] : 0;
    for (int i = 0; i < listed; ++i)
      if (windows[i]->frame == previous) ShareCopyText(name, sizeof name, windows[i]->fileTitle, sizeof windows[i]->fileTitle);
    if (!name[0] || (uint8_t)name[0] == 255) snprintf(name, sizeof name, "%s", LoadResTextShort(IDS_UNTITLED));
    if (!linked) snprintf(link, sizeof link, "%s%s", name, LoadResTextShort(IDS_SCROLL_LINK_SUFFIX));
    snprintf(compare, sizeof compare, "%s%s", name, LoadResTextShort(IDS_COMPARE_SUFFIX));
  } else {
    if (!linked) snprintf(link, sizeof link, "%s", LoadResTextShort(IDS_SCROLL_LINK_DIALOG));
    snprintf(compare, sizeof compare, "%s", LoadResTextShort(IDS_COMPARE_DIALOG));
    // With a single window there is nothing to link to, but an existing link keeps its item
    // usable.
    if (listed < 2 && !linked) greyed = MF_GRAYED;
  }
  // CompfileFirst holds the setting's "let the user choose" (bit 0, or bit 7 clear).
  if (Env(instance).CompfileFirst) snprintf(compare, sizeof compare, "%s", LoadResTextShort(IDS_COMPARE_DIALOG));
  // Both items were deleted above and go back to their remembered positions with the new text.
  const int linkSlot = menus->slots[MENUSLOT_SCROLL_LINK];
  const int compareSlot = menus->slots[MENUSLOT_COMPARE];
  if (linkSlot >= 0)
    InsertMenuText(menu, (UINT)linkSlot, MF_BYPOSITION | MF_STRING | greyed | (linked ? MF_CHECKED : 0), CMD_SCROLL_LINK,
                   link);
  if (compareSlot >= 0)
    InsertMenuText(menu, (UINT)compareSlot, MF_BYPOSITION | MF_STRING | (listed < 2 ? MF_GRAYED : 0), CMD_COMPARE_FILE, compare);

  if (listSlot >= 0) {
    // A separator inserted at the slot pushes the list down by one.
    if (InsertSeparatorAfter(menu, listSlot)) listSlot++;
    const bool ownerDrawn = IsListOwnerDrawn(instance, LIST_WINDOWS);
    int pos = listSlot;
    if (IsSeparatorAt(menu, pos)) pos++;
    for (int i = 0; i < listed; ++i) InsertListItem(instance, menu, pos + i, kWindowBase + i, (ULONG_PTR)i, ownerDrawn);
    const MENUBAR_RECORD* record = instance->shared.link.view ? &instance->shared.link.view->menuBar : nullptr;
    // The item for the full list appears when more windows exist than the menu shows, or when the
    // menu-bar record asks for it.
    if (total > kMaxWindows || IsMenuBarItemShown(record, MENU_WINDOW, CMD_WINDOW_LIST)) {
      char text[200];
      snprintf(text, sizeof text, "%s(&W)", LoadResTextShort(IDS_WINDOW_LIST));
      InsertMenuText(menu, (UINT)(pos + listed), MF_BYPOSITION | MF_STRING, CMD_WINDOW_LIST, text);
    }
  }
  // Comes last, as the items inserted above do not have their key names yet.
  AddKeyNamesToMenu(instance, menu);
}

// Answers WM_MENUCHAR: the high word tells Windows to execute or just select an item, the low word
// is its position, and 0 leaves the key to the default handling.
LRESULT MenuCharHandler(EditorInstance* instance, UINT character, HMENU menu) {
  UINT c = character;
  // With Ctrl held a letter arrives as 1 to 26, so 1 becomes 'A'; 27 to 29 become the bracket and
  // backslash keys.
  if (c >= 1 && c <= 26) c += 'A' - 1;
  else if (c >= 27 && c <= 29) c = "[\\]"[c - 27];
  // In kana input a digit key delivers a half-width kana instead of the digit. The key state tells
  // which digit is down, and it counts just when exactly one is held.
  if ((c >= 0xFF61 && c <= 0xFF9F) || (c > 128 && c < 256)) {
    int held = -1, count = 0;
    for (int d = 0; d <= 9; ++d)
      if (GetKeyState('0' + d) & 0x8000) {
        held = d;
        count++;
      }
    if (count == 1) c = '0' + held;
  }
  const int items = GetMenuItemCount(menu);
  int highlighted = -1;
  for (int i = 0; i < items; ++i)
    if (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_HILITE) highlighted = i;

  // Context-menu items carry a pointer to a text such as "&A..." as item data, and the key is
  // compared with the character after the "&", without regard to case for a to z.
  if (instance->menus.contextMenu) {
    UINT upper = (c >= 'a' && c <= 'z') ? c - 32 : c;
    int first = -1, after = -1, last = -1, matches = 0;
    for (int i = 0; i < items; ++i) {
      MENUITEMINFOW info = {sizeof info};
      info.fMask = MIIM_DATA;
      // Small values are not pointers and must not be read as text.
      if (!GetMenuItemInfoW(menu, (UINT)i, TRUE, &info) || info.dwItemData < 0x10000) continue;
      const char* text = reinterpret_cast<const char*>(info.dwItemData);
      if (ReadableBytesAt(text) < 2 || text[0] != '&') continue;
      UINT m = (uint8_t)text[1];
      if (m >= 'a' && m <= 'z') m -= 32;
      if (m != upper) continue;
      matches++;
      if (first < 0) first = i;
      if (after < 0 && i > highlighted && highlighted >= 0) after = i;
      last = i;
    }
    // A unique match runs at once. Several are stepped through: with matches at 2, 5 and 8 and
    // item 5 highlighted, 8 is next, and from 8 it wraps to 2. With nothing highlighted the last
    // one is selected.
    if (matches == 1) return MAKELRESULT(first, MNC_EXECUTE);
    if (matches > 1) return MAKELRESULT(highlighted < 0 ? last : (after >= 0 ? after : first), MNC_SELECT);
    return 0;
  }

  // GetMenuState returns -1 for an id not in the menu, so the first window's id shows whether this
  // is the window list.
  const bool windowList = GetMenuState(menu, kWindowBase, MF_BYCOMMAND) != (UINT)-1;
  int target = -1;
  bool foldersOnly = false, zero = false;
  if (c >= '1' && c <= '9') target = (int)(c - '1');
  else if (c == '0') zero = true;
  else {
    // The characters that Shift gives with 1 to 9 on a Japanese keyboard, in that order. Character
    // 0 is excluded because strchr would find the terminator.
    static const char kShifted[] = "!\"#$%&'()";
    const char* at = c < 128 && c ? strchr(kShifted, (int)c) : nullptr;
    if (!at || windowList) return 0;
    const int d = (int)(at - kShifted);
    // '#' is d = 2: the third inline folder when folders stand in the File menu, otherwise the
    // item at place 12.
    if (instance->menus.slots[MENUSLOT_INLINE_FOLDERS] >= 0) {
      foldersOnly = true;
      target = d;
    } else {
      target = 10 + d;
    }
  }
  // The id ranges of ListKindOf, or just the folders when a shifted digit asked for one. Other
  // items also have item data, which must not be taken for a place.
  auto inRange = [&](int id) {
    if (foldersOnly) return id >= kFolderBase && id <= kFolderBase + 8;
    return (id >= 1024 && id <= 1535) || (id >= 1536 && id <= 1544) || (id >= 1792 && id <= 1811) ||
           (id >= 1920 && id <= 1939) || (id >= 2048 && id <= 2147);
  };
  int firstZero = -1, afterZero = -1, zeroCount = 0;
  for (int i = 0; i < items; ++i) {
    if (IsSeparatorAt(menu, i)) continue;
    const UINT id = GetMenuItemID(menu, i);
    if (id == (UINT)-1 || !inRange((int)id)) continue;
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(menu, (UINT)i, TRUE, &info)) continue;
    const int place = (int)info.dwItemData;
    if (zero) {
      // Place 9 and above carry the digit 0, as MnemonicDigit gives it.
      if (place < 9) continue;
      zeroCount++;
      if (firstZero < 0) firstZero = i;
      if (afterZero < 0 && highlighted >= 0 && i > highlighted) afterZero = i;
      continue;
    }
    // The first item with the place wins, so in a menu with several lists the topmost one answers
    // the plain digits.
    if (place == target) return MAKELRESULT(i, MNC_EXECUTE);
  }
  if (zero && zeroCount == 1) return MAKELRESULT(firstZero, MNC_EXECUTE);
  if (zero && zeroCount > 1) {
    // the highlighted item must itself be a "0" item for the walk to go on from it
    int next = firstZero;
    if (highlighted >= 0 && afterZero >= 0) {
      MENUITEMINFOW info = {sizeof info};
      info.fMask = MIIM_DATA;
      if (GetMenuItemInfoW(menu, (UINT)highlighted, TRUE, &info) && (int)info.dwItemData >= 9 &&
          inRange((int)GetMenuItemID(menu, highlighted)))
        next = afterZero;
    }
    return MAKELRESULT(next, MNC_SELECT);
  }
  return 0;
}

// --- owner drawing -------------------------------------------------------------------------

namespace {

// A text in two columns: "&A", a tab, then the rest.
bool TextAndTab(const char* text) { return text[0] == '&' && text[1] && text[2] == '\t'; }

int CheckMarkWidth() { return GetSystemMetrics(SM_CXMENUCHECK); }

HICON PinnedMarkIcon() {
  static HICON icon = nullptr;
  // Loaded on first use and kept for the life of the process.
  if (!icon) icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(236), IMAGE_ICON, 8, 8, 0));
  return icon;
}

// The small icon of a path: the folder's icon, or the cached icon of its extension
// (loaded and cached when missing). destroy: the caller destroys it after drawing.
HICON ItemIcon(const char* path, bool folder, bool* destroy) {
  *destroy = false;
  WCHAR wide[1100];
  InternalToWideN(wide, path, 1100);
  SHFILEINFOW info = {};
  if (folder) {
    // Just folders on a fixed drive are looked up; asking for an icon on a network or removable
    // drive could hold up the drawing of the menu.
    if (!(path[0] && path[1] == ':' && GetDriveTypeA(std::string(path, 2).append("\\").c_str()) == DRIVE_FIXED)) return nullptr;
    if (!SHGetFileInfoW(wide, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON)) return nullptr;
    *destroy = true;
    return info.hIcon;
  }
  const char* dot = strrchr(path, '.');
  const char* slash = LastPathSeparator(path);
  char extension[16] = "";
  // The dot must come after the last separator: "C:\a.b\readme" has no extension.
  if (dot && (!slash || dot > slash)) snprintf(extension, sizeof extension, "%s", dot + 1);
  if (HICON cached = GetCachedIcon(extension)) return cached;
  // SHGFI_USEFILEATTRIBUTES makes the shell go by the name alone, so the file is not opened and
  // need not exist.
  if (!SHGetFileInfoW(wide, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    return nullptr;
  // When the cache does not take the icon, the caller has to destroy it after drawing.
  if (!AddCachedIcon(extension, info.hIcon)) *destroy = true;
  return info.hIcon;
}

// The path behind a list item (files, folders, windows), for icons, colour and marks.
bool ItemPath(EditorInstance* instance, int id, char* out, int bytes, bool* pinned) {
  *pinned = false;
  out[0] = 0;
  const int kind = ListKindOf(id);
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return false;
  if (kind == LIST_FILES) {
    HistoryRef list = ShareFileHistory(view);
    ShareLock(list);
    RecordText(list, id - kFileBase, out, bytes);
    *pinned = RecordPinned(list, id - kFileBase);
    ShareUnlock(list);
  } else if (kind == LIST_FOLDERS) {
    FolderEntry(instance, id - kFolderBase, out, bytes);
    *pinned = FolderPinned(instance, id - kFolderBase);
  } else if (kind == LIST_WINDOWS) {
    const WINDOW_RECORD* windows[kMaxWindows];
    int total = 0;
    const int n = EditorWindows(instance, windows, kMaxWindows, &total);
    if (id - kWindowBase < n) ShareCopyText(out, bytes, windows[id - kWindowBase]->fullName, sizeof windows[0]->fullName);
    // Titles in brackets and search results are not paths, so they get no icon, colour or mark.
    if (out[0] == '(' || strncmp(out, "grep ", 5) == 0) out[0] = 0;
  } else if (kind == LIST_DESKTOPS || kind == LIST_PROJECTS) {
    HistoryRef list = kind == LIST_DESKTOPS ? ShareDesktopHistory(view) : ShareProjectHistory(view);
    ShareLock(list);
    RecordText(list, id - (kind == LIST_DESKTOPS ? kDesktopBase : kProjectBase), out, bytes);
    ShareUnlock(list);
  }
  return out[0] != 0;
}

}  // namespace

int MeasureMenuItem(EditorInstance* instance, MEASUREITEMSTRUCT* measure) {
  if (measure->CtlType != ODT_MENU) return 0;
  char text[1043];
  // An item without a list text is not handled here; 0 tells the caller so.
  if (!MenuListItemText(instance, (int)measure->itemID, measure->itemData, text, sizeof text)) return 0;
  // DrawMenuItem starts the second column after the width of "W ", so the first column is measured
  // as that instead of its real letter.
  if (TextAndTab(text)) {
    text[0] = 'W';
    text[1] = ' ';
  }
  EnsureUiFonts(&instance->fontSet);
  HDC dc = GetDC(instance->hwndFrame);
  // Measured in the same font that DrawMenuItem uses, otherwise the text would not fit its item.
  HGDIOBJ old = instance->fontSet.menuFont ? SelectObject(dc, instance->fontSet.menuFont) : nullptr;
  WIDETEXT w;
  const WCHAR* wide = WideTextOf(&w, text);
  RECT r = {0, 0, 0, 0};
  DrawTextW(dc, wide, -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
  if (old) SelectObject(dc, old);
  ReleaseDC(instance->hwndFrame, dc);
  int width = r.right - r.left, height = r.bottom - r.top;
  const int kind = ListKindOf((int)measure->itemID);
  const EnvFields& env = Env(instance);
  if (kind == LIST_FILES || kind == LIST_FOLDERS || kind == LIST_WINDOWS) {
    // An icon is 16 px high, and the pin mark needs 10 px at the right. A file text of 100 by 15
    // px with both switched on comes to 132 by 20 px, counting the icon column and the padding
    // below.
    if (env.HistDetailA && height < 16) height = 16;
    if (env.HistDetailD) width += 10;
  }
  // The same left margin as in DrawMenuItem: 22 px for the icon column, else the check mark's
  // width and 4. The two places must change together.
  if (env.HistDetailA && kind >= 0) width += 22;
  else width += CheckMarkWidth() + 4;
  measure->itemWidth = (UINT)width;
  measure->itemHeight = (UINT)(height + 4);
  return 1;
}

int DrawMenuItem(EditorInstance* instance, const DRAWITEMSTRUCT* draw) {
  if (draw->CtlType != ODT_MENU) return 0;
  char text[1043];
  if (!MenuListItemText(instance, (int)draw->itemID, draw->itemData, text, sizeof text)) return 0;
  const int kind = ListKindOf((int)draw->itemID);
  const EnvFields& env = Env(instance);
  HDC dc = draw->hDC;
  RECT r = draw->rcItem;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool grey = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  COLORREF textColour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
  // Set after the selection's colour, so a greyed item stays grey under the highlight.
  if (grey) textColour = GetSysColor(COLOR_BTNSHADOW);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &r, brush);
  DeleteObject(brush);

  char path[1100];
  bool pinned = false;
  const bool hasPath = kind >= 0 && ItemPath(instance, (int)draw->itemID, path, sizeof path, &pinned);
  int left = r.left + CheckMarkWidth() + 4;
  const bool iconKind = kind == LIST_FILES || kind == LIST_FOLDERS || kind == LIST_WINDOWS;
  // Desktops and projects keep the icon column empty, so their texts line up with the measured
  // width.
  if (env.HistDetailA && (iconKind || kind == LIST_DESKTOPS || kind == LIST_PROJECTS)) {
    left = r.left + 22;
    if (iconKind && hasPath) {
      bool destroy = false;
      HICON icon = ItemIcon(path, kind == LIST_FOLDERS, &destroy);
      if (icon) {
        DrawIconEx(dc, r.left + 2, (r.top + r.bottom - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
        // Cached icons are shared and must survive the drawing; just an icon the cache refused is
        // destroyed.
        if (destroy) DestroyIcon(icon);
      }
    }
  }
  // The mark sits at the lower right, 8 px below the top of the icon: in a row from 0 to 20 the
  // icon starts at 2 and the mark at 10.
  if (env.HistDetailD && pinned && (kind == LIST_FILES || kind == LIST_FOLDERS) && PinnedMarkIcon())
    DrawIconEx(dc, r.right - 8, (r.top + r.bottom - 16) / 2 + 8, PinnedMarkIcon(), 8, 8, 0, nullptr, DI_NORMAL);

  bool inFolder = false, current = false;
  // A selected item does not use the folder colour, so without the bold detail the comparisons are
  // skipped.
  if (hasPath && (!selected || env.HistDetailC)) {
    const char* folder = instance->currentDirectory;
    // A folder item is compared as a whole with the current directory; for the other kinds the
    // folder that holds the file is compared.
    inFolder = kind == LIST_FOLDERS ? InternalTextEqualNoCase(path, folder) : SameFolder(path, folder);
    if (instance->edit.docKind == 4 && IsUrl(path)) inFolder = true;
    if (env.HistDetailC && !instance->fResident && (kind == LIST_FILES || kind == LIST_WINDOWS))
      current = instance->edit.docPath[0] && InternalTextEqualNoCase(path, instance->edit.docPath);
  }
  // The colour applies just to an item neither selected nor greyed; the mask keeps the three
  // colour bytes.
  if (inFolder && env.HistDetailB && !selected && !grey) textColour = (COLORREF)(env.HistDetailColour & 0xFFFFFF);
  EnsureUiFonts(&instance->fontSet);
  HGDIOBJ old = instance->fontSet.menuFont ? SelectObject(dc, instance->fontSet.menuFont) : nullptr;
  SetTextColor(dc, textColour);
  SetBkMode(dc, TRANSPARENT);
  // The open document's item is drawn twice, the second time 1 px to the right, which looks bold
  // without a second font.
  for (int pass = 0; pass < (current ? 2 : 1); ++pass) {
    RECT t = r;
    t.left = left + pass;
    t.right += pass;
    if (TextAndTab(text) && kind < 0) {
      WIDETEXT head, rest;
      DrawTextW(dc, WideTextOf(&head, std::string(text, 2).c_str()), -1, &t, DT_SINGLELINE | DT_VCENTER);
      // The column starts at the width of "W " whatever the letter, so the texts of all such items
      // line up. The rest begins at text + 3, behind the "&", the letter and the tab.
      RECT measure = {0, 0, 0, 0};
      DrawTextW(dc, L"W ", 2, &measure, DT_SINGLELINE | DT_CALCRECT);
      t.left += measure.right;
      DrawTextW(dc, WideTextOf(&rest, text + 3), -1, &t, DT_SINGLELINE | DT_VCENTER);
    } else {
      WIDETEXT w;
      DrawTextW(dc, WideTextOf(&w, text), -1, &t, DT_SINGLELINE | DT_VCENTER);
    }
  }
  // The font belongs to fontSet, so the DC gets its old one back.
  if (old) SelectObject(dc, old);
  return 1;
}

// --- icon cache --------------------------------------------------------------------------------

HICON GetCachedIcon(const char* extension) {
  // Compared without regard to case, so "TXT" and "txt" share one icon. The icon returned still
  // belongs to the cache.
  for (int i = 0; i < g_iconCount; ++i)
    if (_stricmp(g_icons[i].extension, extension) == 0) return g_icons[i].icon;
  return nullptr;
}

int AddCachedIcon(const char* extension, HICON icon) {
  // A full table or an extension of more than 4 characters is refused with 0, and the icon then
  // stays the caller's. On 1 the cache owns it.
  if (g_iconCount >= 20 || strlen(extension) > 4) return 0;
  snprintf(g_icons[g_iconCount].extension, sizeof g_icons[0].extension, "%s", extension);
  g_icons[g_iconCount++].icon = icon;
  return 1;
}

void FreeIconCache() {
  // Destroys the icons the cache owns and sets the count to 0, so later lookups miss and the cache
  // can fill again.
  for (int i = 0; i < g_iconCount; ++i)
    if (g_icons[i].icon) DestroyIcon(g_icons[i].icon);
  g_iconCount = 0;
}
