/*
 * Edits which menu-bar items are shown and what the user menus hold, on two pages of one dialog.
 * RunMenuEditDialog allocates a MenuEditState, hands it to the pages through the page set's
 * openerValue and frees it when the dialog ends. Each page loads its part of the shared data into
 * that state when it is created, changes just the copy while open, and writes it back on IDOK. The
 * frame can refuse OK if the new menu bar would leave no way back to this editor. After OK the
 * menu is loaded again and the other editors are told.
 */
#include "dialogs/MenuEditDialog.h"

#include <stdio.h>
#include <string.h>

#include "bars/Toolbar.h"
#include "config/CommandNames.h"
#include "config/DefaultKeys.h"
#include "config/KeyTable.h"
#include "config/MenuBarRecord.h"
#include "config/MenuDef.h"
#include "config/MenuRecordEdit.h"
#include "dialogs/KeyAssignDialog.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowWrappers.h"
#include "window/MenuBar.h"
#include "window/MenuParts.h"
#include "window/PopupMenus.h"

namespace {

const char kNoEditMenu[] =
    "Not exist \"Edit menu\" at menu bar.\nMust check [Other]-[Edit menu] or [Tool]-[Edit menu].";
const char kSeparatorLine[] = "-------------------------------";
// The reset dialog ends with this plus the variant: variant 2 would read as IDCANCEL.
constexpr INT_PTR kResetVariantBase = 100;

// The state belongs to RunMenuEditDialog, which frees it after the dialog has ended, so pages may
// use the pointer but not keep or free it. Null when the parent has no page set; the page
// procedures then leave the message unhandled.
MenuEditState* StateOfPage(HWND page) {
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  return pages ? reinterpret_cast<MenuEditState*>(static_cast<uintptr_t>(pages->openerValue)) : nullptr;
}

uint32_t ItemData(HWND list, LRESULT at) { return static_cast<uint32_t>(SendMessageW(list, LB_GETITEMDATA, at, 0)); }

void AddListItem(HWND list, const char* text, uint32_t data) {
  WIDETEXT wide;
  const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideTextOf(&wide, text)));
  // The data is attached at the index the list returned, so it lands on the right row even if the
  // list orders its rows itself.
  if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, data);
}

void AddComboItem(HWND combo, const char* text) {
  WIDETEXT wide;
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideTextOf(&wide, text)));
}

// The item's text in the definition up to its key text.
void ItemLabel(const char* text, char* out, int bytes) {
  // A null text becomes an empty label. "Open\tCtrl+O" becomes "Open", since the part after the
  // tab is the key text.
  snprintf(out, (size_t)bytes, "%s", text ? text : "");
  if (char* tab = strchr(out, '\t')) *tab = 0;
}

// The text the bar gives a popup: the definition item that names it in another popup.
const char* PopupText(int popupId) {
  // The definition table ends at the entry whose items pointer is null. The first popup with an
  // item of this id supplies the text, and a popup named nowhere gets an empty one.
  for (const MenuDefPopup* p = MenuBarDefinition; p->items; ++p)
    if (const char* text = FindDefinitionItemText(p->items, popupId)) return text;
  return "";
}

// The record's entry of a popup, made writable (the record's readers are const).
uint8_t* RecordItem(MENUBAR_RECORD* record, int popupId, int id) {
  // Can be null when the record has no such item, so the result must be tested. The cast is sound
  // because the record itself came in as writable.
  return const_cast<uint8_t*>(FindMenuBarItem(FindMenuBarEntry(record, popupId), id));
}

// --- the menu-bar page ------------------------------------------------------------------------
int SelectedPopup(HWND page) {
  HWND list = GetDlgItem(page, IDC_MB_POPUPS);
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // 0 stands for no selection.
  return at < 0 ? 0 : MenuItemDataId(ItemData(list, at));
}

void FillPopupList(MenuEditState* s, HWND page) {
  HWND list = GetDlgItem(page, IDC_MB_POPUPS);
  // The selection is kept by position. That works because the rows are built from the same
  // definition table in the same order on each call.
  const LRESULT keep = SendMessageW(list, LB_GETCURSEL, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const MenuDefPopup* p = MenuBarDefinition; p->items; ++p) {
    // The bar itself is no row here; its entry in the record is edited through the ticks of the
    // top-level popups.
    if (p->id == MENU_BAR) continue;
    char label[200];
    if (p->id <= MENU_TOP_POPUP_LAST) {
      ItemLabel(PopupText(p->id), label, sizeof label);
      // Packs id, tick and kind into one value, which drawing and storing take apart again. A
      // normal row can have its tick stored; the fixed kind used for submenus below is passed over
      // by StoreToggledList.
      AddListItem(list, label, MenuItemData(p->id, IsMenuBarItemShown(&s->bar, MENU_BAR, p->id), MENU_ITEM_NORMAL));
    } else {
      // a submenu is shown by its item in its popup; here it is only a way to its contents
      char text[200];
      ItemLabel(PopupText(p->id), text, sizeof text);
      snprintf(label, sizeof label, "  %s", text);
      AddListItem(list, label, MenuItemData(p->id, 1, MENU_ITEM_FIXED));
    }
  }
  // Selecting by message sends no LBN_SELCHANGE, so a caller that wants the contents to follow
  // must call FillContentsList itself, after this.
  SendMessageW(list, LB_SETCURSEL, keep < 0 ? 0 : keep, 0);
}

void FillContentsList(MenuEditState* s, HWND page) {
  HWND list = GetDlgItem(page, IDC_MB_CONTENTS);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const int popup = SelectedPopup(page);
  const MenuDefItem* items = FindPopupDefinition(popup);
  if (!items) return;
  for (const MenuDefItem* item = items; item->id; ++item) {
    if (item->id == MENU_SEPARATOR) {
      // The dashes are not drawn: DrawMenuListItem paints a line for this kind, and
      // StoreToggledList skips it.
      AddListItem(list, "----", MenuItemData(MENU_SEPARATOR, 0, MENU_ITEM_SEPARATOR));
      continue;
    }
    char label[200];
    ItemLabel(item->text, label, sizeof label);
    // An unavailable command is drawn as disabled and never stored from the list, so the record
    // keeps whatever flag it had for it.
    const int kind = IsNetworkMenuCommand(s->instance, item->id) ? MENU_ITEM_UNAVAILABLE : MENU_ITEM_NORMAL;
    AddListItem(list, label, MenuItemData(item->id, IsMenuBarItemShown(&s->bar, popup, item->id), kind));
  }
  SendMessageW(list, LB_SETCURSEL, 0, 0);
}

// A list's flags into the copy: the popup list's into the bar's entry, the contents' into
// the selected popup's.
void StoreToggledList(MenuEditState* s, HWND page, HWND list) {
  // One toggle is enough to make the copy count as customised, which the check at OK and the next
  // load of the record depend on.
  s->bar.customised = 1;
  // The same message serves both lists: ticks in the popup list belong to the bar's entry, ticks
  // in the contents list to the popup selected at the moment.
  const int popup = list == GetDlgItem(page, IDC_MB_POPUPS) ? MENU_BAR : SelectedPopup(page);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const uint32_t data = ItemData(list, i);
    if (MenuItemDataKind(data) != MENU_ITEM_NORMAL) continue;
    // Byte 2 of an item is its shown flag. The whole list is stored again, so the message need not
    // say which row changed.
    if (uint8_t* item = RecordItem(&s->bar, popup, MenuItemDataId(data))) item[2] = (uint8_t)MenuItemDataShown(data);
  }
}

void DrawMenuListItem(const DRAWITEMSTRUCT* item) {
  // An empty list that has the focus asks for item -1 to be drawn, and there is no row to read.
  if (item->itemID == (UINT)-1) return;
  const uint32_t data = static_cast<uint32_t>(item->itemData);
  const int kind = MenuItemDataKind(data);
  HDC dc = item->hDC;
  if (kind == MENU_ITEM_SEPARATOR) {
    FillRect(dc, &item->rcItem, GetSysColorBrush(COLOR_WINDOW));
    RECT line = item->rcItem;
    // A line one pixel high through the middle: a row from 40 to 57 gets it from 48 to 49.
    line.top = (line.top + line.bottom) / 2;
    line.bottom = line.top + 1;
    FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWTEXT));
    if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &item->rcItem);
    return;
  }
  WCHAR text[256] = L"";
  // LB_GETTEXT takes no buffer size; 255 characters and the terminator are what fits. A longer
  // text is left out and the row drawn without it.
  if (SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0) < 256)
    SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
  char internal[512];
  WideToInternalN(internal, text, sizeof internal);
  DRAWITEMSTRUCT row = *item;
  // DrawCheckListRow gets the bare tick in place of the packed value, which is why a copy of the
  // structure is passed and the caller's stays unchanged.
  row.itemData = MenuItemDataShown(data);
  if (kind != MENU_ITEM_NORMAL) row.itemState |= ODS_DISABLED;
  DrawCheckListRow(&row, internal, 0);
  const int id = MenuItemDataId(data);
  if (id >= MENU_SUBMENU_FIRST && id <= MENU_SUBMENU_LAST) {
    RECT arrow = item->rcItem;
    // The arrow's box is as wide as the row is high and sits at the right edge. It marks commands
    // that open a submenu.
    arrow.left = arrow.right - (arrow.bottom - arrow.top);
    DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW | DFCS_TRANSPARENT);
  }
}

void InitListHeights(HWND page, int list) {
  HWND window = GetDlgItem(page, list);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
  HDC dc = GetDC(window);
  // The list's text is measured in the page's font, and the previous font is selected again before
  // the device context is released.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  int height = metrics.tmHeight + 1;
  // A text height of 13 gives 14 and is raised to 17; a height of 20 gives 21 and stays.
  if (height < 17) height = 17;
  SendMessageW(window, LB_SETITEMHEIGHT, 0, height);
  SubclassCheckList(window, CHECKLIST_MENU_ITEMS);
}

void LoadMenuBarCopy(MenuEditState* s) {
  const TarnwickShareMem2ex* view = s->instance->shared.link.view;
  // A shared record that was never customised is not used; the copy then starts from variant 0 and
  // stays marked as not customised until a toggle or a reset.
  if (view && view->menuBar.customised) {
    MergeMenuBarRecord(&s->bar, &view->menuBar);
  } else {
    s->bar.customised = 0;
    ResetMenuBarRecord(&s->bar, 0);
  }
  // Comes after both branches, so that the current clipboard history setting has the last word
  // over what the record or the variant says.
  SetMirroredMenuItems(&s->bar, s->instance->config.live.fields.env.ClipHistOn);
}

INT_PTR CALLBACK ResetMenuBarDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, IDC_MB_RESET_VESSA, IDC_MB_RESET_FULL, IDC_MB_RESET_VESSA);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Variant 0 belongs to the first button, so it stands when neither of the other two is
        // ticked.
        int variant = 0;
        if (IsDlgButtonChecked(dialog, IDC_MB_RESET_WINDOWS) == BST_CHECKED) variant = 1;
        if (IsDlgButtonChecked(dialog, IDC_MB_RESET_FULL) == BST_CHECKED) variant = 2;
        EndDialog(dialog, kResetVariantBase + variant);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void ResetMenuBarCopy(MenuEditState* s, HWND page) {
  const INT_PTR answer = AppDialogBoxOwnerParam(s->instance, IDD_MENU_BAR_RESET, GetParent(page), ResetMenuBarDialogProc, 0);
  // Cancel returns 2 and a dialog that could not open returns 0 or -1; all of these lie below the
  // base and leave the copy alone.
  if (answer < kResetVariantBase || answer >= kResetVariantBase + MENU_VARIANTS) return;
  ResetMenuBarRecord(&s->bar, (int)(answer - kResetVariantBase));
  // A reset counts as customising even for variant 0, so OK also checks this menu bar for a way
  // back to the editor.
  s->bar.customised = 1;
  SetMirroredMenuItems(&s->bar, s->instance->config.live.fields.env.ClipHistOn);
  // The popup list comes first because the contents are those of its selected popup.
  FillPopupList(s, page);
  FillContentsList(s, page);
}

// OK: the copy over the shared record, and the items that mirror settings written back.
void CommitMenuBar(MenuEditState* s) {
  EditorInstance* instance = s->instance;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return;
  view->menuBar = s->bar;
  EnvFields& env = instance->config.live.fields.env;
  const uint8_t refCopy = (uint8_t)IsMenuBarItemShown(&s->bar, MENU_EDIT, CMD_COPY_WITH_REFERENCE);
  const uint8_t clipHistory = (uint8_t)IsMenuBarItemShown(&s->bar, MENU_EDIT, CMD_CLIPBOARD_HISTORY);
  // Two menu items double as settings. The settings are saved and broadcast when the bar is
  // customised and at least one item differs from its setting; the ?: makes a nonzero setting
  // compare as 1.
  if (!s->bar.customised || (refCopy == (env.UseRefCopy ? 1 : 0) && clipHistory == (env.ClipHistOn ? 1 : 0))) return;
  env.UseRefCopy = refCopy;
  env.ClipHistOn = clipHistory;
  SaveApplyBroadcastEnv(instance);
}

INT_PTR MenuBarPageProc(SettingsContext*, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  MenuEditState* s = StateOfPage(page);
  if (!s) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      BeginMsgFilterHook();
      // Tells the frame that s->bar has been loaded. Without it the zeroed record of a page never
      // opened could be mistaken for an edited one.
      s->barPageMade = 1;
      InitListHeights(page, IDC_MB_POPUPS);
      InitListHeights(page, IDC_MB_CONTENTS);
      LoadMenuBarCopy(s);
      FillPopupList(s, page);
      FillContentsList(s, page);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_DRAWITEM:
      DrawMenuListItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WMX_CHECKLIST_TOGGLED:
      // wParam carries the list that was toggled, which decides the entry of the record the ticks
      // go to.
      StoreToggledList(s, page, reinterpret_cast<HWND>(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_MB_POPUPS:
          if (HIWORD(wParam) == LBN_SELCHANGE) FillContentsList(s, page);
          return TRUE;
        case IDC_MB_RESET:
          ResetMenuBarCopy(s, page);
          return TRUE;
        case IDOK:
          CommitMenuBar(s);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// Points the page at "Edit user-&menu..." of "&Other", where the user can tick it again.
void PointAtEditMenuItem(HWND page) {
  // Selects the first row with this id; if there is none, the selection stays where it was.
  auto select = [](HWND list, int id) {
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
      if (MenuItemDataId(ItemData(list, i)) == id) {
        SendMessageW(list, LB_SETCURSEL, i, 0);
        return;
      }
  };
  select(GetDlgItem(page, IDC_MB_POPUPS), MENU_OTHER);
  // LB_SETCURSEL does not notify the page, so the change is reported by hand. The contents list is
  // refilled during this call; otherwise the next search would run through the commands of the
  // popup selected before.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_MB_POPUPS, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_MB_POPUPS)));
  select(GetDlgItem(page, IDC_MB_CONTENTS), CMD_EDIT_USER_MENU);
}

// --- the user-menu page -----------------------------------------------------------------------
uint8_t* MenuCopy(MenuEditState* s) { return s->keys + MenuRecordOffset(s->menu); }
// A slot is 16 bits with the low byte first, at bytes 2 * slot and 2 * slot + 1. The bytes 0x2C
// 0x01 read as 0x012C, or 300. SetSlot writes the same layout.
uint16_t Slot(const MenuEditState* s, int slot) { return (uint16_t)(s->keys[2 * slot] | (s->keys[2 * slot + 1] << 8)); }
void SetSlot(MenuEditState* s, int slot, uint16_t value) {
  s->keys[2 * slot] = (uint8_t)value;
  s->keys[2 * slot + 1] = (uint8_t)(value >> 8);
}
// Holds 16 characters and a terminator for each of the menus 0 to 7, so menu 7 starts 119 bytes
// in. The right-click menu has no title, and callers must not ask for one.
char* TitleCopy(MenuEditState* s, int menu) { return reinterpret_cast<char*>(s->keys + HM_KEY_MENU_TITLES + 17 * menu); }

int SelectedItem(HWND page) { return (int)SendDlgItemMessageW(page, IDC_UM_CONTENTS, LB_GETCURSEL, 0, 0); }

void EnableItemButtons(MenuEditState* s, HWND page) {
  // Adding needs a free place in the record, the other four buttons need a selected row. Call this
  // after a change to either, since selecting by message sends no notification.
  const int count = MenuCopyItemCount(MenuCopy(s));
  const bool room = count < MENU_RECORD_ITEMS, selected = SelectedItem(page) >= 0;
  EnableWindow(GetDlgItem(page, IDC_UM_ADD), room);
  EnableWindow(GetDlgItem(page, IDC_UM_SEPARATOR), room);
  for (int id : {IDC_UM_PROPERTY, IDC_UM_REMOVE, IDC_UM_UP, IDC_UM_DOWN}) EnableWindow(GetDlgItem(page, id), selected);
}

void ShowDelay(MenuEditState* s, HWND page) {
  if (s->menu == RIGHT_CLICK_MENU) return;
  // The wait is stored in tenths: 12 is shown as "1.2" and 5 as "0.5". A value above the maximum
  // is no time and leaves the box empty.
  const uint16_t wait = Slot(s, KEYSLOT_QUICK_WAIT + s->menu);
  char text[16] = "";
  if (wait <= USER_MENU_WAIT_MAX) snprintf(text, sizeof text, "%d.%d", wait / 10, wait % 10);
  SetDlgItemTextText(page, IDC_UM_DELAY, text);
}

void FillUserMenuList(MenuEditState* s, HWND page, int select) {
  HWND list = GetDlgItem(page, IDC_UM_CONTENTS);
  // Drawing is off while the list is rebuilt, and the list is invalidated once it is on again.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const uint8_t* record = MenuCopy(s);
  const TarnwickSharedMem* names = s->instance->shared.link.helper;
  // Rows follow the order of the record, because the other methods use the selected row's index as
  // the item's index. A select of -1 leaves no row selected.
  for (int i = 0, n = MenuCopyItemCount(record); i < n; ++i) {
    const uint8_t accel = (uint8_t)MenuCopyAccel(record, i);
    char line[160];
    if (accel == MENU_ACCEL_SEPARATOR)
      snprintf(line, sizeof line, "%s", kSeparatorLine);
    else
      snprintf(line, sizeof line, "%c|%s", accel > ' ' ? accel : ' ', CommandNameText(names, MenuCopyCommand(record, i), 0));
    WIDETEXT wide;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideTextOf(&wide, line)));
  }
  SendMessageW(list, LB_SETCURSEL, select, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  EnableItemButtons(s, page);
}

void ShowWaitControls(MenuEditState* s, HWND page) {
  const bool right = s->menu == RIGHT_CLICK_MENU;
  // Menu 7 alone may have USER_MENU_WAIT_ESC in place of a time. While it does, the delay controls
  // are hidden, as they are for the right-click menu, which has no wait at all.
  const bool escape = s->menu == 7 && Slot(s, KEYSLOT_QUICK_WAIT + 7) == USER_MENU_WAIT_ESC;
  ShowWindow(GetDlgItem(page, IDC_UM_ESC), s->menu == 7 ? SW_SHOW : SW_HIDE);
  CheckDlgButton(page, IDC_UM_ESC, escape ? BST_CHECKED : BST_UNCHECKED);
  for (int id : {IDC_UM_DELAY_LABEL, IDC_UM_DELAY, IDC_UM_DELAY_SCROLL, IDC_UM_DELAY_UNIT})
    ShowWindow(GetDlgItem(page, id), right || escape ? SW_HIDE : SW_SHOW);
  EnableWindow(GetDlgItem(page, IDC_UM_TITLE), !right);
  EnableWindow(GetDlgItem(page, IDC_UM_TITLE_LABEL), !right);
  for (int id : {IDC_UM_SHOW_KEY, IDC_UM_RESET, IDC_UM_AUTO_COPY}) ShowWindow(GetDlgItem(page, id), right ? SW_SHOW : SW_HIDE);
}

void FillMenuCombo(MenuEditState* s, HWND page) {
  HWND combo = GetDlgItem(page, IDC_UM_MENU);
  // The entries contain the titles, so the list is rebuilt after a title changes. The selection is
  // kept by position, and that position is also the menu number.
  const LRESULT keep = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 8; ++i) {
    char title[17];
    memcpy(title, TitleCopy(s, i), 16);
    title[16] = 0;
    char text[40];
    // An empty title selects the shorter format, which ignores the last argument: the third menu
    // reads "Menu3", or "Menu3:Edit" with the title "Edit".
    snprintf(text, sizeof text, title[0] ? "Menu%d:%s" : "Menu%d", i + 1, title);
    AddComboItem(combo, text);
  }
  AddComboItem(combo, LoadResTextShort(IDS_RIGHT_BUTTON_MENU));
  SendMessageW(combo, CB_SETCURSEL, keep < 0 ? 0 : keep, 0);
}

void StoreTitle(MenuEditState* s, HWND page) {
  // Writes to the menu in s->menu, so it must run before ShowMenu moves on to another one.
  if (s->menu == RIGHT_CLICK_MENU) return;
  char typed[64] = "";
  GetDlgItemTextText(page, IDC_UM_TITLE, typed, sizeof typed);
  char* title = TitleCopy(s, s->menu);
  // Clears the whole field first, so nothing of a longer old title is left behind the new
  // terminator.
  memset(title, 0, 17);
  lstrcpynA(title, typed, 17);
}

void ShowMenu(MenuEditState* s, HWND page, int menu) {
  // Set before anything else, since the calls below read the menu number from the state.
  s->menu = menu;
  char title[17] = "";
  if (menu != RIGHT_CLICK_MENU) {
    memcpy(title, TitleCopy(s, menu), 16);
    title[16] = 0;
  }
  SetDlgItemTextText(page, IDC_UM_TITLE, title);
  ShowWaitControls(s, page);
  ShowDelay(s, page);
  FillUserMenuList(s, page, -1);
}

void MenuChosen(MenuEditState* s, HWND page) {
  const LRESULT at = SendDlgItemMessageW(page, IDC_UM_MENU, CB_GETCURSEL, 0, 0);
  if (at < 0 || at > RIGHT_CLICK_MENU) return;
  // The order matters: the typed title goes to the menu being left, the combo is rebuilt to show
  // it, and then the new menu takes over the controls.
  StoreTitle(s, page);
  FillMenuCombo(s, page);
  ShowMenu(s, page, (int)at);
}

void ChangeDelay(MenuEditState* s, HWND page, int code) {
  if (s->menu == RIGHT_CLICK_MENU) return;
  const int slot = KEYSLOT_QUICK_WAIT + s->menu;
  int wait = Slot(s, slot);
  // A value above the maximum stands for something other than a time, so there is nothing to step.
  if (wait > USER_MENU_WAIT_MAX) return;
  // One click up adds a tenth and one click down takes one away; other scroll codes do nothing.
  const int step = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
  if (!step) return;
  // At either end the value stays as it is and the user hears a beep: from 0, a step down would
  // give -1.
  if (wait + step < 0 || wait + step > USER_MENU_WAIT_MAX) {
    ErrorBeep(s->instance);
    return;
  }
  SetSlot(s, slot, (uint16_t)(wait + step));
  ShowDelay(s, page);
}

void EscapeChosen(MenuEditState* s, HWND page) {
  if (s->menu != 7) return;
  // Clearing the box starts again from a wait of 0; the time set before the box was ticked is not
  // remembered.
  SetSlot(s, KEYSLOT_QUICK_WAIT + 7, IsDlgButtonChecked(page, IDC_UM_ESC) == BST_CHECKED ? USER_MENU_WAIT_ESC : 0);
  ShowWaitControls(s, page);
  ShowDelay(s, page);
}

void EditItem(MenuEditState* s, HWND page, int property) {
  uint8_t* record = MenuCopy(s);
  const int selected = SelectedItem(page);
  // Changing needs a selected row and adding needs a free place. The buttons are disabled
  // accordingly, but a double-click in the list comes here without them.
  if (property && selected < 0) return;
  if (!property && MenuCopyItemCount(record) >= MENU_RECORD_ITEMS) return;
  MenuItemChoice choice = {s->instance, 0, 0};
  if (property) {
    choice.accel = MenuCopyAccel(record, selected);
    choice.command = MenuCopyCommand(record, selected);
    // A separator has no command to show, so the dialog opens as it does for a new item.
    if ((uint8_t)choice.accel == MENU_ACCEL_SEPARATOR) choice.command = 0;
  }
  // OK without a selected command gives CMD_NONE and is treated like Cancel.
  if (RunMenuItemDialog(s->instance, GetParent(page), &choice) != IDOK || choice.command == CMD_NONE) return;
  const int at = property ? (ReplaceMenuCopyItem(record, selected, choice.accel, choice.command) ? selected : -1)
                          : InsertMenuCopyItem(record, selected, choice.accel, choice.command);
  // A refused insert or replace gives -1 and leaves the list as it is. Otherwise the list is
  // refilled with the new or changed row selected.
  if (at >= 0) FillUserMenuList(s, page, at);
}

void ChangeItems(MenuEditState* s, HWND page, int id) {
  uint8_t* record = MenuCopy(s);
  const int selected = SelectedItem(page);
  int at = -1;
  switch (id) {
    case IDC_UM_REMOVE:
      if (RemoveMenuCopyItem(record, selected)) {
        const int count = MenuCopyItemCount(record);
        // The selection moves to the item that took the place, or to the new last one: removing
        // row 4 of five leaves four and selects row 3. Removing the only item gives -1, no
        // selection.
        at = selected < count ? selected : count - 1;
      }
      break;
    case IDC_UM_UP:
    case IDC_UM_DOWN:
      at = MoveMenuCopyItem(record, selected, id == IDC_UM_UP ? -1 : 1);
      // No refill when nothing moved, so the selection stays.
      if (at < 0) return;
      break;
    case IDC_UM_SEPARATOR:
      at = InsertMenuCopyItem(record, selected, MENU_SEPARATOR_ACCEL, MENU_SEPARATOR_COMMAND);
      if (at < 0) return;
      break;
    case IDC_UM_RESET:
      // The built-in items exist for the right-click menu alone; copying them over another menu
      // would replace the user's items.
      if (s->menu != RIGHT_CLICK_MENU) return;
      memcpy(record, DefaultRightClickMenu(), MENU_RECORD_BYTES);
      at = -1;
      break;
    default:
      return;
  }
  FillUserMenuList(s, page, at);
}

void LoadUserMenuCopy(MenuEditState* s) {
  const TarnwickSharedMem* shared = s->instance->shared.link.helper;
  // Takes the whole key table, since menus, titles, waits and options all lie in it at their own
  // offsets.
  if (shared) memcpy(s->keys, shared->keyTable, sizeof s->keys);
  // a block that holds no right-click menu yet shows the built-in one
  if (!MenuCopyItemCount(s->keys + MenuRecordOffset(RIGHT_CLICK_MENU)))
    memcpy(s->keys + MenuRecordOffset(RIGHT_CLICK_MENU), DefaultRightClickMenu(), MENU_RECORD_BYTES);
}

void InitUserMenuPage(MenuEditState* s, HWND page) {
  BeginMsgFilterHook();
  s->userPageMade = 1;
  // Must come before the boxes and lists below, which are filled from the copy.
  LoadUserMenuCopy(s);
  SendDlgItemMessageW(page, IDC_UM_TITLE, EM_LIMITTEXT, 16, 0);
  const uint8_t options = s->keys[HM_KEY_MENU_OPTIONS];
  CheckDlgButton(page, IDC_UM_SHOW_TITLE, (options & MENUOPT_SHOW_TITLE) ? BST_CHECKED : BST_UNCHECKED);
  // The two NO options are stored the other way round from their boxes: with all bits clear, the
  // macro and copy boxes are ticked and the title box is not.
  CheckDlgButton(page, IDC_UM_SHOW_MACRO, (options & MENUOPT_NO_MACRO_PREFIX) ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(page, IDC_UM_AUTO_COPY, (options & MENUOPT_NO_COPY_PLACEMENT) ? BST_UNCHECKED : BST_CHECKED);
  // This box has its own setting outside the key table, and CommitUserMenus writes it separately
  // as well.
  CheckDlgButton(page, IDC_UM_SHOW_KEY, ReadShowKeyRightMenu() ? BST_CHECKED : BST_UNCHECKED);
  FillMenuCombo(s, page);
  SendDlgItemMessageW(page, IDC_UM_MENU, CB_SETCURSEL, 0, 0);
  ShowMenu(s, page, 0);
}

// OK: the boxes into the copy, the copy into the shared key table once, under the lock.
void CommitUserMenus(MenuEditState* s, HWND page) {
  // The title box is otherwise stored when the user changes menus, so the title of the menu still
  // on screen is collected here.
  StoreTitle(s, page);
  uint8_t options = 0;
  if (IsDlgButtonChecked(page, IDC_UM_SHOW_TITLE) == BST_CHECKED) options |= MENUOPT_SHOW_TITLE;
  if (IsDlgButtonChecked(page, IDC_UM_SHOW_MACRO) != BST_CHECKED) options |= MENUOPT_NO_MACRO_PREFIX;
  if (IsDlgButtonChecked(page, IDC_UM_AUTO_COPY) != BST_CHECKED) options |= MENUOPT_NO_COPY_PLACEMENT;
  SetSlot(s, KEYSLOT_MENU_OPTIONS, options);
  WriteShowKeyRightMenu(IsDlgButtonChecked(page, IDC_UM_SHOW_KEY) == BST_CHECKED);
  TarnwickSharedMem* shared = s->instance->shared.link.helper;
  // Without the block or the lock, none of the copied menus reach the shared table and no editor
  // is told.
  if (!shared || !LockSharedSmall()) return;
  CopyUserMenuBlocks(shared->keyTable, s->keys);
  const int32_t changed = 1;
  // Marked while the lock is still held, together with the change it reports.
  memcpy(&shared->keyChanged, &changed, sizeof changed);
  UnlockSharedSmall();
  // The toolbar shows the user menus' buttons by their items: it is made again where it does.
  EditorInstance* instance = s->instance;
  if (ToolbarFollowsKeyTable(instance)) {
    ToolbarKeyAssignChanged(instance);
    BroadcastToEditors(instance, WMX_TOOLBAR_CHANGED, 0);
  }
}

INT_PTR UserMenuPageProc(SettingsContext*, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  MenuEditState* s = StateOfPage(page);
  if (!s) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      InitUserMenuPage(s, page);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_VSCROLL:
      // The message counts as handled in any case, but a scroll bar other than the delay's changes
      // nothing.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(page, IDC_UM_DELAY_SCROLL)) ChangeDelay(s, page, LOWORD(wParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_UM_MENU:
          if (code == CBN_SELCHANGE) MenuChosen(s, page);
          return TRUE;
        case IDC_UM_CONTENTS:
          if (code == LBN_SELCHANGE) EnableItemButtons(s, page);
          // A double-click does the same as the property button for the selected row.
          if (code == LBN_DBLCLK) EditItem(s, page, 1);
          return TRUE;
        case IDC_UM_ADD:
        case IDC_UM_PROPERTY:
          EditItem(s, page, id == IDC_UM_PROPERTY);
          return TRUE;
        case IDC_UM_REMOVE:
        case IDC_UM_UP:
        case IDC_UM_DOWN:
        case IDC_UM_SEPARATOR:
        case IDC_UM_RESET:
          ChangeItems(s, page, id);
          return TRUE;
        case IDC_UM_ESC:
          if (code == BN_CLICKED) EscapeChosen(s, page);
          return TRUE;
        case IDOK:
          CommitUserMenus(s, page);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// --- the item dialog --------------------------------------------------------------------------
void FillItemCommands(HWND dialog, const MenuItemChoice* choice, int group) {
  HWND list = GetDlgItem(dialog, IDC_KEY_COMMANDS);
  // The old commands go first, because AddGroupCommands is given a list to add to.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  AddGroupCommands(list, choice->instance->shared.link.helper, group);
}

// Catches exceptions for the whole procedure, since they must not pass through the Windows code
// that calls it. The message then counts as unhandled.
INT_PTR CALLBACK MenuItemDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) try {
  // Null for messages that arrive before WM_INITDIALOG has stored the pointer. The choice belongs
  // to the caller of RunMenuItemDialog and outlives the dialog, which is modal.
  auto* choice = reinterpret_cast<MenuItemChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      choice = reinterpret_cast<MenuItemChoice*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      FillCommandGroupCombo(GetDlgItem(dialog, IDC_KEY_GROUP));
      int group = 0, position = -1;
      // An existing command opens on its group with its row selected. Without a command, position
      // stays -1 and no row is selected.
      if (choice->command && FindCommandInLists(0, choice->command, &group, &position))
        SendDlgItemMessageW(dialog, IDC_KEY_GROUP, CB_SETCURSEL, group, 0);
      else
        group = 0;
      FillItemCommands(dialog, choice, group);
      SendDlgItemMessageW(dialog, IDC_KEY_COMMANDS, LB_SETCURSEL, position, 0);
      // A blank or missing key is shown as an empty box, which MenuItemKeyFromText turns back into
      // a space on OK.
      char key[2] = {(char)(choice->command && (uint8_t)choice->accel > ' ' ? (uint8_t)choice->accel : 0), 0};
      SetDlgItemTextText(dialog, IDC_MI_KEY, key);
      return TRUE;
    }
    case WM_COMMAND:
      if (!choice) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_KEY_GROUP:
          if (HIWORD(wParam) == CBN_SELCHANGE)
            FillItemCommands(dialog, choice, (int)SendDlgItemMessageW(dialog, IDC_KEY_GROUP, CB_GETCURSEL, 0, 0));
          return TRUE;
        case IDOK: {
          char typed[16] = "";
          GetDlgItemTextText(dialog, IDC_MI_KEY, typed, sizeof typed);
          const int accel = MenuItemKeyFromText(typed);
          // The dialog stays open after the message and the caller's choice is still untouched, so
          // the user can correct the key.
          if (accel < 0) {
            AppMessageBox(choice->instance, dialog, LoadResText(IDS_SPECIFY_KEY), nullptr, MB_ICONERROR);
            return TRUE;
          }
          const LRESULT at = SendDlgItemMessageW(dialog, IDC_KEY_COMMANDS, LB_GETCURSEL, 0, 0);
          // The choice is written here and nowhere else, so Cancel leaves the caller's values
          // alone. With no row selected the result is CMD_NONE.
          choice->command =
              at < 0 ? (uint16_t)CMD_NONE : (uint16_t)SendDlgItemMessageW(dialog, IDC_KEY_COMMANDS, LB_GETITEMDATA, at, 0);
          choice->accel = (uint16_t)accel;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
} catch (...) {
  return FALSE;
}

// --- the container ----------------------------------------------------------------------------
const PageTableEntry kMenuEditPages[] = {
    {0, "Menu bar", IDD_MENU_BAR_PAGE, PageWrapper<MenuBarPageProc>, (int32_t)MENU_BAR_HELP_TOPIC, 0},
    {0, "User menu", IDD_USER_MENU_PAGE, PageWrapper<UserMenuPageProc>, (int32_t)USER_MENU_HELP_TOPIC, 0},
};

// Comes ahead of the default frame handling to check the menu bar before OK is carried out. Other
// messages go on to PagedFrameDefault.
INT_PTR MenuEditDialogProc(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    PageSetDescriptor* pages = PageSetOfFrame(frame);
    auto* s = pages ? reinterpret_cast<MenuEditState*>(static_cast<uintptr_t>(pages->openerValue)) : nullptr;
    // Applies to a bar page that was opened and customised. A bar that nobody changed may be left
    // as it is, and for a page never opened there is no copy to judge.
    if (s && s->barPageMade && s->bar.customised && !MenuBarReachesMenuEditor(s->instance, &s->bar)) {
      AppMessageBox(s->instance, frame, kNoEditMenu, nullptr, MB_ICONERROR | MB_SETFOREGROUND);
      // The page is brought up before its lists are moved, so the user sees the item to tick.
      // Returning without ending the dialog keeps the edits.
      ShowPageIndex(pages, 0);
      PointAtEditMenuItem(pages->slots[0].window);
      return TRUE;
    }
    EndPagedDialog(frame, IDOK);
    return TRUE;
  }
  return PagedFrameDefault(context, frame, message, wParam, lParam);
}

}  // namespace

int MenuItemKeyFromText(const char* text) {
  // Counts bytes, so a character stored in two bytes is refused like two letters. "" gives a
  // space, "a" gives 'A' (65), "5" stays '5' (53) and "ab" gives -1.
  const size_t n = strlen(text);
  if (n == 0) return ' ';
  if (n > 1) return -1;
  const uint8_t c = (uint8_t)text[0];
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

INT_PTR RunMenuItemDialog(EditorInstance* instance, HWND owner, MenuItemChoice* choice) {
  return AppDialogBoxOwnerParam(instance, IDD_MENU_ITEM, owner, MenuItemDialogProc, reinterpret_cast<LPARAM>(choice));
}

int RunMenuEditDialog(EditorInstance* instance) {
  SharedMemLink* link = &instance->shared.link;
  // The user menus live in one shared block and the menu bar in the other, so both must be there.
  if (!link->helper || !link->view) return 0;
  if (link->services && link->services->saveDat) link->services->saveDat(link, 0);
  // The zeroed state matters: no page counts as made, the bar is not customised and the first user
  // menu is current.
  auto* s = static_cast<MenuEditState*>(calloc(1, sizeof(MenuEditState)));
  auto* pages = static_cast<PageSetDescriptor*>(calloc(1, sizeof(PageSetDescriptor)));
  if (!s || !pages) {
    // One of the two may have been allocated; free accepts the null pointer of the other.
    free(s);
    free(pages);
    return 0;
  }
  s->instance = instance;
  pages->useTree = 0;
  FillPageSet(pages, kMenuEditPages, (int)(sizeof kMenuEditPages / sizeof *kMenuEditPages));
  pages->initParameter = instance;
  // Must be set before the dialog runs, because the pages fetch the state from here with their
  // first messages.
  pages->openerValue = reinterpret_cast<uintptr_t>(s);
  HWND top = instance->hwndFrame;
  // The owner is the popup last active over the frame if there is one, so the dialog opens above
  // it. With no popup the call returns the frame itself.
  if (top && GetLastActivePopup(top)) top = GetLastActivePopup(top);
  const int result =
      RunPagedDialog(ContextOfInstance(instance), IDD_MENU_EDIT, PageWrapper<MenuEditDialogProc>, top, pages, 1);
  // Both can go at once, since the pages write their copies to shared memory themselves on OK.
  free(pages);
  free(s);
  // A result of 0 is turned into IDCANCEL here, so a caller sees 0 only when the dialog was not
  // started. Nothing below runs unless the user chose OK.
  if (result != IDOK) return result ? result : IDCANCEL;
  const int32_t changed = 1;
  memcpy(&link->helper->keyChanged, &changed, sizeof changed);
  // This window loads its menu from the committed record before the others are told to do theirs.
  LoadMainMenu(instance, 0);
  BroadcastToEditors(instance, WMX_MENU_CHANGED, 0);
  if (link->services && link->services->saveDat) link->services->saveDat(link, 1);
  return IDOK;
}
