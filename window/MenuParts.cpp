#include "window/MenuParts.h"
#include "window/WindowServices.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "shell/NetExClient.h"
#include "shell/EditCommandStates.h"
#include "shell/EditorInstance.h"
#include "platform/CheckedAlloc.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/MenuDef.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "bars/PaneHostWindow.h"
#include "platform/SharedMem.h"
#include "edit/Undo.h"
#include "files/EncodingKinds.h"
#include "search/SearchState.h"
#include "lists/BookmarkFolders.h"
#include "window/CommandGate.h"
#include "webpage/WebPage.h"
#include "window/FilterCommands.h"
#include "window/HistoryMenus.h"
#include "window/MenuBar.h"
#include "window/MenuHelpers.h"
#include "window/MenuKeys.h"
#include "window/PopupMenus.h"
#include "shell/WindowDoc.h"
#include "compare/WindowPick.h"
#include "bars/FunctionKeyBar.h"
#include "bars/SplitWindow.h"

namespace {

constexpr UINT kBuiltInMenu = 171;

HMENU BarPopup(EditorInstance* instance, int slot) {
  const int index = instance->menus.slots[slot];
  return instance->hMenu && index >= 0 ? GetSubMenu(instance->hMenu, index) : nullptr;
}

HMENU ItemPopup(HMENU menu, int position) { return menu && position >= 0 ? GetSubMenu(menu, position) : nullptr; }

void FindMenuHandles(EditorInstance* instance) {
  MenuPart* menus = &instance->menus;
  menus->webSubmenu = ItemPopup(BarPopup(instance, MENUSLOT_FILE_MENU), menus->slots[MENUSLOT_WEB_SUBMENU]);
  menus->convertSubmenu = ItemPopup(BarPopup(instance, MENUSLOT_EDIT_MENU), menus->slots[MENUSLOT_CONVERT_SUBMENU]);
  menus->filterMenu = BarPopup(instance, MENUSLOT_FILTER_MENU);
  menus->bookmarkPopup = BarPopup(instance, MENUSLOT_BOOKMARK_MENU);
}

bool InRange(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

// The encoding kind the Encoding submenu marks: the document's, or for a kind of 0 the
// file type's default (1 when it has none or the document has a name).
int MarkedEncodingKind(EditorInstance* instance) {
  int kind = instance->edit.encodeByte & 0x3F;
  if (kind == 0) {
    if (instance->edit.docPath[0]) return 1;
    kind = (int)(instance->config.live.fields.config.FiletypeCharcode & 0xFF);
    if (kind == 0) kind = 1;
  }
  return kind;
}

void SetEncodingStates(EditorInstance* instance, HMENU popup) {
  const int mode = instance->edit.docKind;
  SetMenuItemEnabled(popup, CMD_RELOAD_AUTO, mode == 0 || mode == 4);
  const int kind = MarkedEncodingKind(instance);
  const UINT marked = EncodingKindCommand(kind);
  const int items = GetMenuItemCount(popup);
  for (int i = 0; i < items; ++i) {
    const UINT id = GetMenuItemID(popup, i);
    if (InRange(id, CMD_RELOAD_AUTO + 1, CMD_RETURN_LF) || id == CMD_ENC_UTF32 || id == CMD_ENC_UTF32BE)
      SetMenuItemRadio(popup, id, FALSE);
  }
  if (marked != CMD_RELOAD_AUTO) SetMenuItemRadio(popup, marked, TRUE);
  if (kind != 26) {
    const int ends = instance->edit.encodeByte & 0xC0;
    const UINT returnItem = ends == 0x40 ? CMD_RETURN_LF : (ends == 0x80 ? CMD_RETURN_CR : CMD_RETURN_CRLF);
    SetMenuItemRadio(popup, returnItem, TRUE);
  }
  const bool unicode = kind == 6 || kind == 7 || kind == 8 || kind == 27 || kind == 28;
  SetMenuItemEnabled(popup, CMD_BOM, unicode && !instance->fileDialog.partOpen);
  SetMenuItemChecked(popup, CMD_BOM, instance->edit.bom);
}

void SetTabStates(EditorInstance* instance, HMENU popup) {
  const ConfigFields& config = instance->config.live.fields.config;
  const bool tsv = config.TabMode == 1;
  UINT marked;
  if (tsv) marked = CMD_TSV_MODE;
  else if (config.TabWidth == 2) marked = CMD_TAB_WIDTH_2;
  else if (config.TabWidth == 4) marked = CMD_TAB_WIDTH_2 + 1;
  else if (config.TabWidth == 8) marked = CMD_TAB_WIDTH_2 + 2;
  else marked = CMD_TAB_WIDTH_2 + 3;
  for (UINT id = CMD_TAB_WIDTH_2; id <= CMD_TAB_FREE; ++id) SetMenuItemRadio(popup, id, id == marked);
  SetMenuItemEnabled(popup, CMD_REFRESH_AUTO_TAB_STOP, config.TabMode != 0 && !instance->pLoad);
  SetMenuItemEnabled(popup, CMD_SHOW_TAB_STOP, !tsv && !instance->config.live.fields.env.ExEnv2[5]);
}

// The ruler's unit and the tab-stop lines (a TSV document has no stops of its own).
void SetTabStopStates(EditorInstance* instance, HMENU popup) {
  const ConfigFields& config = instance->config.live.fields.config;
  const bool tsv = config.TabMode == 1;
  SetMenuItemEnabled(popup, CMD_RULER_10_UNITS, !tsv);
  SetMenuItemEnabled(popup, CMD_RULER_8_UNITS, !tsv);
  if (!tsv) {
    const UINT marked = config.more.TabRuler == 1 ? CMD_RULER_8_UNITS : CMD_RULER_10_UNITS;
    SetMenuItemRadio(popup, CMD_RULER_10_UNITS, marked == CMD_RULER_10_UNITS);
    SetMenuItemRadio(popup, CMD_RULER_8_UNITS, marked == CMD_RULER_8_UNITS);
    SetMenuItemChecked(popup, CMD_SHOW_TAB_STOP, instance->geometry.tabStopLines != 0);
  }
  SetMenuItemEnabled(popup, CMD_SHOW_TAB_STOP, !tsv && !instance->config.live.fields.env.ExEnv2[5]);
}

// A web page (an address, or a file whose extension names a page), or a new untitled
// document that holds nothing yet, can be switched between its source and the page.
bool CanShowAsWebPage(EditorInstance* instance) {
  const EditPart& edit = instance->edit;
  if (edit.docKind == 4) return true;
  if (edit.docKind == 1 && !edit.docPath[0]) return IsDocumentEmpty(instance);
  const char* dot = strrchr(edit.docPath, '.');
  return dot && !strpbrk(dot, "\\/") && IsWebPageExtension(dot);
}

void SetWebStates(EditorInstance* instance, HMENU popup) {
  SetMenuItemEnabled(popup, CMD_WEB_BACK, CanGoBackPage(instance->web.history));
  SetMenuItemEnabled(popup, CMD_WEB_NEXT, CanGoForwardPage(instance->web.history));
  const bool page = CanShowAsWebPage(instance);
  for (UINT id : {CMD_WEB_SOURCE, CMD_WEB_BROWSE_MODE, CMD_WEB_SWITCH_SOURCE}) SetMenuItemEnabled(popup, id, page);
  if (GetMenuState(popup, CMD_WEB_SOURCE, MF_BYCOMMAND) != (UINT)-1) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPWSTR>(L"&Source");
    SetMenuItemInfoW(popup, CMD_WEB_SOURCE, FALSE, &info);
  }
  const bool shown = IsWebPageDocument(instance);
  SetMenuItemRadio(popup, CMD_WEB_BROWSE_MODE, shown);
  SetMenuItemRadio(popup, CMD_WEB_SOURCE, !shown);
}

void SetColumnStates(EditorInstance* instance, HMENU popup) {
  const ConfigFields& config = instance->config.live.fields.config;
  if (config.TabMode == 1) return;
  const UINT marked = config.AutoAdjustOrikaeshi == 1 ? CMD_COLUMN_WINDOW_WIDTH
                                                        : (config.AutoAdjustOrikaeshi == 2 ? CMD_COLUMN_WINDOW_WIDTH + 2
                                                                                           : CMD_COLUMN_WINDOW_WIDTH + 1);
  for (UINT id = CMD_COLUMN_WINDOW_WIDTH; id <= CMD_COLUMN_WINDOW_WIDTH + 2; ++id) SetMenuItemRadio(popup, id, id == marked);
}

void SetViewStates(EditorInstance* instance, HMENU popup) {
  const EnvFields& env = instance->config.live.fields.env;
  const ConfigFields& config = instance->config.live.fields.config;
  SetMenuItemChecked(popup, CMD_TOOLBAR, env.Smart != 0);
  SetMenuItemChecked(popup, CMD_TAB_MODE, (env.TabEdit & 1) != 0);
  SetMenuItemChecked(popup, CMD_STATUS_BAR, env.StatusBar != 0);
  SetMenuItemEnabled(popup, CMD_STATUS_BAR, (env.TabEdit & 1) || !StatusBarHeldByWebPage(instance));
  SetMenuItemChecked(popup, CMD_FUNCTION_KEY_BAR, env.ShowF != 0);
  SetMenuItemChecked(popup, CMD_HEADLINE_BAR, (config.OutlineBar & 1) != 0);
  SetMenuItemChecked(popup, CMD_SCROLL_LINK, IsScrollLinked(instance) != 0);
  SetMenuItemChecked(popup, CMD_DIVIDE_WINDOW, SplitButtonPressed(instance, CMD_DIVIDE_WINDOW));
  SetMenuItemChecked(popup, CMD_DIVIDE_WINDOW_RL, SplitButtonPressed(instance, CMD_DIVIDE_WINDOW_RL));
  SetMenuItemChecked(popup, CMD_LINE_NUMBERS, config.more.ShowLineNo != 0);
  SetMenuItemChecked(popup, CMD_RULER, config.more.Ruler != 0);
  SetMenuItemEnabled(popup, CMD_WEB_SWITCH_SOURCE, CanShowAsWebPage(instance));
  SetMenuItemChecked(popup, CMD_WEB_SWITCH_SOURCE, IsWebPageDocument(instance));
}

// A back tag jump has somewhere to go: the window at the top of the shared jump stack.
bool HasTagJumpReturn(EditorInstance* instance) {
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return false;
  const HWND window = reinterpret_cast<HWND>((uintptr_t)view->tagJumpStack[0].window);
  return window && IsWindow(window);
}

// The states every popup takes.
void SetCommonStates(EditorInstance* instance, HMENU popup) {
  const EnvFields& env = instance->config.live.fields.env;
  const ConfigFields& config = instance->config.live.fields.config;
  SetMenuItemChecked(popup, CMD_BINARY_MODE, (instance->edit.encodeByte & 0x3F) == 26);
  const int paste = CanPasteText(instance);
  SetMenuItemEnabled(popup, CMD_PASTE, paste);
  SetMenuItemEnabled(popup, CMD_BOX_PASTE, paste);
  UpdateEditMenuItems(instance, popup);
  SetMenuItemEnabled(popup, CMD_RELOAD, instance->edit.docPath[0] != 0);
  SetMenuItemEnabled(popup, CMD_CLIPBOARD_HISTORY, env.ClipHistOn != 0);
  const bool tabMode = (env.TabEdit & 1) != 0;
  SetMenuItemEnabled(popup, CMD_SEPARATE_TAB, tabMode);
  SetMenuItemEnabled(popup, CMD_SEPARATE_TAB_NO_DIALOG, tabMode);
  SetMenuItemEnabled(popup, CMD_MINIMIZE_TAB, tabMode);
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  SetMenuItemChecked(popup, CMD_ALWAYS_ON_TOP, top && (GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST));
  SetMenuItemChecked(popup, CMD_TAB_MODE, tabMode);
  SetMenuItemChecked(popup, CMD_EXPLORER_PANE, PaneHostVisible(instance, PANE_EXPLORER));
  SetMenuItemChecked(popup, CMD_OUTPUT_PANE, PaneHostVisible(instance, PANE_OUTPUT));
  SetMenuItemChecked(popup, CMD_READ_ONLY, instance->edit.readOnly != 0);
  SetMenuItemChecked(popup, CMD_FREE_CURSOR, config.FreeCursor != 0);
  SetMenuItemChecked(popup, CMD_TATEGAKI, config.Tategaki[0] != 0);
  SetMenuItemChecked(popup, CMD_MULTI_COLUMN, config.more.Dangumi > 1);
  SetMenuItemChecked(popup, CMD_FUNCTION_KEY_BAR, env.ShowF != 0);
  SetMenuItemChecked(popup, CMD_FULL_SCREEN, top && IsZoomedOverWorkArea(top));
  SetMenuItemChecked(popup, CMD_BROWSE_MODE, instance->client.browseMode != 0);
  SetMenuItemChecked(popup, CMD_HIGHLIGHT_FOUND, instance->search && instance->search->highlightOn);
  SetMenuItemChecked(popup, CMD_FOLDING_MARGIN, config.more.FoldingTwigBar != 0);
  SetMenuItemChecked(popup, CMD_HEADLINE_BAR, (config.OutlineBar & 1) != 0);
  SetMenuItemChecked(popup, CMD_OUTLINE_PANE, config.Outline != 0);
  SetMenuItemEnabled(popup, CMD_SWITCH_PANE_FOCUS, config.Outline != 0);
  SetMenuItemEnabled(popup, CMD_RETURN_TO_SEARCH_START, instance->search && instance->search->startRow >= 0);
  SetMenuItemEnabled(popup, CMD_BACK_TAG_JUMP, HasTagJumpReturn(instance));
  // Undo, redo and the last-edit jump follow the window's undo history.
  if (instance->undo.edit) UndoUpdateMenu(&instance->undo, popup);
}


// The records of the shared bookmark list: the name, and after its terminator a u16
// child count and a u8 kind.
struct BookmarkRecord {
  char name[300];
  char path[1040];  // a folder list's folder and wildcards
  int children;
  int kind;
};

bool ReadBookmark(HistoryRef list, int n, BookmarkRecord* out) {
  uint8_t* rec = HistoryGetAt(list, n);
  if (!rec) return false;
  const int len = HistoryRecordLength(rec);
  if (len < 8) return false;
  const int units = rec[4] | (rec[5] << 8);
  uint16_t text[300];
  HistoryRecordText(rec, text, 300);
  WideToInternalN(out->name, reinterpret_cast<const WCHAR*>(text), sizeof out->name);
  const int extra = 6 + 2 * units + 2;
  out->children = extra + 2 <= len ? rec[extra] | (rec[extra + 1] << 8) : 0;
  out->kind = extra + 3 <= len ? rec[extra + 2] : 0;
  // After the kind: the expanded byte, 4 reserved bytes, a u32 of flags, then the path.
  out->path[0] = 0;
  const int pathAt = extra + 12;
  if (pathAt + 2 <= len) {
    const int pathUnits = rec[pathAt] | (rec[pathAt + 1] << 8);
    if (pathAt + 2 + 2 * pathUnits <= len && pathUnits < 1040) {
      WCHAR wide[1040];
      memcpy(wide, rec + pathAt + 2, 2 * static_cast<size_t>(pathUnits));
      wide[pathUnits] = 0;
      WideToInternalN(out->path, wide, sizeof out->path);
    }
  }
  return true;
}

// The one grey "(none)" item a folder list's submenu holds until it opens; its data is
// the folder list's index in the bookmark list.
void PutNoneItem(HMENU sub, int k) {
  MENUITEMINFOW info = {sizeof info};
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_STATE;
  info.fState = MFS_GRAYED;
  info.wID = CMD_BOOKMARK_FOLDER_FIRST;
  info.dwItemData = (ULONG_PTR)k;
  info.dwTypeData = const_cast<LPWSTR>(L"(none)");
  InsertMenuItemW(sub, 0, TRUE, &info);
}

}  // namespace

// --- loading -----------------------------------------------------------------------------------

int LoadMainMenu(EditorInstance* instance, int keep) {
  MenuPart* menus = &instance->menus;
  if (instance->fResident && !instance->fCommonFrame) {
    menus->slots[MENUSLOT_TRAY_MENU] = 5;
    menus->slots[MENUSLOT_MACRO_LIST] = 4;
    return 1;
  }
  HWND frame = instance->hwndFrame;
  if (!frame) return 0;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  MENUBAR_RECORD* record = view ? &view->menuBar : nullptr;
  const int clipHistory = instance->config.live.fields.env.ClipHistOn;
  if (!keep) {
    HMENU bar = nullptr;
    if (record && record->customised) {
      SetMirroredMenuItems(record, clipHistory);
      bar = BuildMenuBar(instance, record, 1);
    }
    if (!bar) {
      bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kBuiltInMenu));
      ResetMenuPositions(menus);
      if (record) {
        record->customised = 0;
        ResetMenuBarRecord(record, 0);
        SetMirroredMenuItems(record, clipHistory);
      }
      if (bar) {
        EmptyMenuPopups(instance, bar);
        TagBuiltInMenuBar(instance, bar);
      }
    }
    HMENU old = GetMenu(frame);
    if (!bar) return 0;
    if (!SetMenu(frame, bar)) {
      DestroyMenu(bar);
      return 0;
    }
    if (old && old != bar) DestroyMenu(old);
    instance->hMenu = bar;
    menus->moreFiles = menus->moreInline = nullptr;
  }
  if (!instance->hMenu) return 0;
  menus->ready = 1;
  FindMenuHandles(instance);
  UpdateWebMenu(instance);
  SetMenuItemChecked(instance->hMenu, CMD_SCROLL_LINK, IsScrollLinked(instance) != 0);
  SetMenuItemEnabled(instance->hMenu, CMD_LAST_UPDATED, instance->edit.modified != 0);
  RebuildHistoryMenus(instance, 0, 0);
  AddKeyNamesToMenu(instance, instance->hMenu);
  return 1;
}

int FillOpeningPopup(EditorInstance* instance, HMENU bar, HMENU popup) {
  if (!FillEmptyBarPopups(instance, bar, popup)) return 0;
  LoadMainMenu(instance, 1);
  return 1;
}

void ReloadKeyAssignment(EditorInstance* instance) {
  // The key texts of the menu bar come from the shared table: the bar is built again.
  if (instance->hwndFrame && GetMenu(instance->hwndFrame)) LoadMainMenu(instance, 0);
  FuncKeyBarCommandsChanged(instance);
}

void InitMenuPopupStates(EditorInstance* instance, HMENU popup, LPARAM lParam) {
  if (HIWORD(lParam)) return;  // the system menu
  MenuPart* menus = &instance->menus;
  const UINT first = GetMenuItemID(popup, 0);
  if (popup == BarPopup(instance, MENUSLOT_VIEW_MENU)) SetViewStates(instance, popup);
  if (popup == BarPopup(instance, MENUSLOT_WINDOW_MENU) && !menus->memoryShort) RebuildWindowMenu(instance);
  // The probe can turn the network option off: the Web submenu then leaves the File menu.
  if (popup == BarPopup(instance, MENUSLOT_FILE_MENU) && !CheckNetExAvailable(instance)) UpdateWebMenu(instance);
  if (popup && popup == menus->webSubmenu) SetWebStates(instance, popup);
  if (InRange(first, CMD_RELOAD_AUTO, CMD_RETURN_LF) || first == CMD_BOM || first == CMD_ENC_UTF32 || first == CMD_ENC_UTF32BE)
    SetEncodingStates(instance, popup);
  if (popup && (popup == menus->moreFiles || popup == menus->moreInline)) FillMoreFilesPopup(instance, popup);
  if (InRange(first, CMD_COLUMN_WINDOW_WIDTH, CMD_COLUMN_WINDOW_WIDTH + 2)) SetColumnStates(instance, popup);
  if (InRange(first, CMD_TAB_WIDTH_2, CMD_TAB_FREE)) SetTabStates(instance, popup);
  if (InRange(first, CMD_RULER_10_UNITS, CMD_SHOW_TAB_STOP)) SetTabStopStates(instance, popup);
  if ((menus->filterMenu && popup == menus->filterMenu) || first == CMD_CONVERT) FillFilterMenu(instance, popup);
  SetMenuItemChecked(popup, CMD_SHOW_FORM_LINE, instance->view.formLineShown != 0);
  if (popup == menus->bookmarkPopup && menus->bookmarkPopup) FillBookmarkMenu(instance, popup);
  if (first == CMD_BOOKMARK_FOLDER_FIRST) FillBookmarkFolderMenu(instance, popup);
  if (menus->pendingDown) {
    menus->pendingDown = 0;
    SendKeyEvent(VK_DOWN, 0);
  }
  SetCommonStates(instance, popup);
  // While a search dialog runs its own loop only the commands it allows stay usable.
  if (instance->client.modalSearch)
    for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
      const UINT id = GetMenuItemID(popup, i);
      if (id != 0 && id != static_cast<UINT>(-1) && !IsCommandAllowedWhileSearching(instance->commands, static_cast<uint16_t>(id)))
        EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    }
}

void AppendFullScreenMenu(EditorInstance* instance) {
  HMENU system = GetSystemMenu(instance->hwndFrame, FALSE);
  if (!system) return;
  instance->menus.systemMenu = system;
  int pos = 0;
  for (int i = GetMenuItemCount(system) - 1; i >= 0; --i)
    if (IsSeparatorAt(system, i)) {
      pos = i;
      break;
    }
  InsertMenuText(system, (UINT)pos, MF_BYPOSITION | MF_STRING, CMD_FULL_SCREEN, "Full screen(&Z)");
  InsertMenuW(system, (UINT)pos + 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  char text[200];
  snprintf(text, sizeof text, "%s", LoadResTextShort(IDS_NEXT_EDITOR_SYSMENU));
  InsertMenuText(system, (UINT)pos + 2, MF_BYPOSITION | MF_STRING, CMD_NEXT_EDITOR, text);
  snprintf(text, sizeof text, "%s", LoadResTextShort(IDS_PREVIOUS_EDITOR_SYSMENU));
  InsertMenuText(system, (UINT)pos + 3, MF_BYPOSITION | MF_STRING, CMD_PREVIOUS_EDITOR, text);
}

void OnInitMenu(EditorInstance* instance) {
  ShowHiddenCursor(instance);
  FreeIconCache();
}

int HandleMenuCommand(EditorInstance* instance, int command) {
  if (IsUserMenuCommandNumber(command)) {
    TrackEditorPopupMenu(instance, command, nullptr);
    return 1;
  }
  if (command == CMD_COMMAND_LIST) {
    ShowCommandGroupsMenu(instance);
    return 1;
  }
  if (command == CMD_BOOKMARK_POPUP) {
    ShowBookmarkPopup(instance);
    return 1;
  }
  return WindowListCommand(instance, command);
}

// --- dynamic pieces ---------------------------------------------------------------------------

int FillBookmarkMenu(EditorInstance* instance, HMENU menu) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  int& slot = instance->menus.slots[MENUSLOT_BOOKMARK_LIST];
  if (!view || slot < 0) return 0;
  while (GetMenuItemCount(menu) > slot) DeleteMenu(menu, (UINT)slot, MF_BYPOSITION);
  HistoryRef list = ShareBookmarkList(view);
  HMENU stack[257];
  int remaining[257];
  int depth = 0;
  stack[0] = menu;
  remaining[0] = -1;
  ShareLock(list);
  const int count = HistoryCount(list);
  for (int k = 0; k < count && k < 512; ++k) {
    BookmarkRecord rec;
    if (!ReadBookmark(list, k, &rec)) break;
    HMENU current = stack[depth];
    bool opened = false;
    if (rec.kind == 1) {
      if (depth >= 256) break;
      HMENU sub = CreatePopupMenu();
      if (!sub) break;
      AppendMenuText(current, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), rec.name);
      if (rec.children > 0) {
        stack[++depth] = sub;
        remaining[depth] = rec.children;
        opened = true;
      }
    } else if (rec.kind == 2) {
      AppendMenuW(current, MF_SEPARATOR, CMD_BOOKMARK_FIRST + k, nullptr);
    } else if (rec.kind == 3) {
      HMENU sub = CreatePopupMenu();
      if (!sub) break;
      PutNoneItem(sub, k);
      AppendMenuText(current, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), rec.name);
    } else {
      AppendMenuText(current, MF_STRING, CMD_BOOKMARK_FIRST + k, rec.name);
    }
    if (opened) continue;
    while (depth > 0 && --remaining[depth] <= 0) depth--;
  }
  ShareUnlock(list);
  if (GetMenuItemCount(menu) > slot && InsertSeparatorAfter(menu, slot)) {
    slot++;
    return 1;
  }
  return 0;
}

void FreeBookmarkFolderNames(MenuPart* menus) {
  menus->bookmarkFolderNames = static_cast<char*>(TW_FREE(menus->bookmarkFolderNames));
  menus->bookmarkFolderNamesBytes = 0;
}

void FillBookmarkFolderMenu(EditorInstance* instance, HMENU menu) {
  MenuPart* menus = &instance->menus;
  FreeBookmarkFolderNames(menus);
  MENUITEMINFOW first = {sizeof first};
  first.fMask = MIIM_DATA;
  if (!GetMenuItemInfoW(menu, 0, TRUE, &first)) return;
  const int k = static_cast<int>(first.dwItemData);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  BookmarkRecord rec = {};
  TarnwickShareMem2ex* view = instance->shared.link.view;
  bool found = false;
  if (view) {
    HistoryRef list = ShareBookmarkList(view);
    ShareLock(list);
    found = ReadBookmark(list, k, &rec);
    ShareUnlock(list);
  }
  std::string names;
  const int added = found && rec.kind == 3 ? ExpandFolderList(rec.path[0] ? rec.path : rec.name, menu,
                                                              CMD_BOOKMARK_FOLDER_FIRST, (ULONG_PTR)k, &names)
                                           : 0;
  if (added) {
    menus->bookmarkFolderNames = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(names.size())));
    if (menus->bookmarkFolderNames) {
      memcpy(menus->bookmarkFolderNames, names.data(), names.size());
      menus->bookmarkFolderNamesBytes = static_cast<uint32_t>(names.size());
    }
    menus->openBookmarkFolder = k;
    return;
  }
  PutNoneItem(menu, k);
  menus->openBookmarkFolder = -1;
}

int CheckNetExAvailable(EditorInstance* instance) {
  EnvFields& env = instance->config.live.fields.env;
  if (!env.UseTwnetex) return 1;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return 1;
  if (!view->netAddinProbed) {
    view->netAddinProbed = 1;
    NetExClient client;
    InitNetExClient(&client);
    view->netAddinAvailable = ProbeNetExAddin(&client) ? 1 : 0;
  }
  if (view->netAddinAvailable) return 1;
  env.UseTwnetex = 0;
  return 0;
}

void ShowBookmarkPopup(EditorInstance* instance) {
  ReclaimFocus(instance);
  HMENU popup = CreatePopupMenu();
  if (!popup) return;
  int& slot = instance->menus.slots[MENUSLOT_BOOKMARK_LIST];
  const int saved = slot;
  slot = 0;
  FillBookmarkMenu(instance, popup);
  slot = saved;
  if (GetMenuItemCount(popup) > 0) {
    POINT at = {0, 0};
    ClientToScreen(instance->hwndFrame, &at);
    instance->menus.menuOpen = 1;
    TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, instance->hwndFrame, nullptr);
    instance->menus.menuOpen = 0;
  }
  DestroyMenu(popup);
}

void UpdateEditMenuItems(EditorInstance* instance, HMENU menu) {
  const bool selection = instance->edit.selection != 0;
  const bool box = instance->edit.selection == 2;
  const bool writable = !instance->edit.readOnly;
  const bool line = CopiesLineWithoutSelection(instance);
  SetMenuItemEnabled(menu, CMD_COPY, selection || line);
  for (UINT id : {CMD_COPY_APPEND, CMD_COPY_WITH_RETURNS, CMD_UNFORM}) SetMenuItemEnabled(menu, id, selection);
  for (UINT id : {CMD_COLOR_MARKER_DETAIL, CMD_COLOR_MARKER, CMD_DELETE_COLOR_MARKER})
    SetMenuItemEnabled(menu, id, selection && !box);
  SetMenuItemEnabled(menu, CMD_CUT, writable && (selection || line));
  for (UINT id : kNeedEditableSelection) SetMenuItemEnabled(menu, id, writable && selection);
  // Without "UseRefCopy" the item keeps the state the menu gave it.
  if (instance->config.live.fields.env.UseRefCopy) SetMenuItemEnabled(menu, CMD_COPY_WITH_REFERENCE, selection);
}

int CanPasteText(EditorInstance* instance) {
  if (instance->edit.readOnly) return 0;
  // Asked without opening the clipboard: the toolbar asks on every change of the
  // selection, and a retry box each time another program holds the clipboard would be
  // worse than the answer.
  return IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0;
}

void ReopenFileMenu(EditorInstance* instance) {
  if (IsKeyDown(instance, VK_CONTROL)) return;
  SendKeyEvent(VK_MENU, 0);
  SendKeyEvent('F', 0);
}
