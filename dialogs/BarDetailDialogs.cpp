/*
 * Runs two modal dialogs that edit the status bar layout and the function key settings of the live
 * settings record. Both start through RunBarDetail, which notes in the context whether the bar
 * itself opened them; the procedures read that flag to choose between the record and the undecided
 * controls of the Window page. The status bar dialog keeps its edits in the item data of two list
 * boxes until OK turns them into flag bytes and an order. The function key dialog reads its radios
 * and check box on OK.
 */
#include "dialogs/BarDetailDialogs.h"

#include <string.h>

#include <initializer_list>

#include <commctrl.h>

#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/Help.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "bars/CharCountDialog.h"

namespace {

// Indexed by item kind, which is also the index into the flag bytes, so the sequence must not
// change. Kind 0 is no item: byte 0 of the flags holds settings of the whole bar.
const char* const kStatusItemNames[17] = {
    "",        "Encoding",        "Return code",     "BOM",
    "Read only status",           "Browse mode",     "Tategaki status", "Dangumi status",
    "Lines",   "About file characters",              "Selection characters",
    "CapsLock status",            "Caret position",  "Charactoer code of caret",
    "Overwrite/Insert mode",      "Selection lines", "Font size",
};
// The index is the tab number and also the bit number in an item's flag byte: normal is 0, docking
// is 1.
const int kLists[2] = {IDC_STATUS_NORMAL_LIST, IDC_STATUS_DOCKING_LIST};

// The page of the environment dialog that runs now, when the dialog came from it.
HWND WindowPage(SettingsContext* context) {
  PageSetDescriptor* pages = context->envDialog;
  return pages && pages->pageCount > ENV_PAGE_WINDOW ? pages->slots[ENV_PAGE_WINDOW].window : nullptr;
}

// Saves first, then applies the fields here, then tells the other editors. The status bar dialog
// does not use this because it saves one value alone.
void StoreNow(SettingsContext* context) {
  SaveEnvSettings(context->settings);
  ApplyEnvironment(context, APPLY_PLAIN, 0);
  BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
}

void FillLists(HWND dialog, int addItems, const EnvFields& env) {
  uint8_t table[17];
  for (int i = 0; i < 17; ++i) {
    const int32_t kind = env.StatusBarOrder[i];
    // Checked before narrowing: 257 becomes 0, a row without text, where a bare cast would make it
    // kind 1.
    table[i] = static_cast<uint8_t>(kind >= 0 && kind < 17 ? kind : 0);
  }
  FillFlagCheckLists(dialog, addItems, env.StatusBarOptions, table);
}

// A tab other than 1, including the -1 for no selection, gives the normal list.
HWND ShownList(HWND dialog) {
  const int tab = static_cast<int>(SendDlgItemMessageW(dialog, IDC_STATUS_TABS, TCM_GETCURSEL, 0, 0));
  return GetDlgItem(dialog, kLists[tab == 1 ? 1 : 0]);
}

// Must run after a change of selection or tab, as the two lists have separate selections. Up and
// Down stay enabled on the first and last row; MoveItem ignores a move past either end.
void SelectionRule(HWND dialog) {
  HWND list = ShownList(dialog);
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  EnableItem(dialog, IDC_STATUS_UP, at >= 0);
  EnableItem(dialog, IDC_STATUS_DOWN, at >= 0);
  // The kind is in the high word of the item data and the check mark in bit 0: 0x00090001 is kind
  // 9, checked. Kinds 9 and 10 are the two character counts.
  const int kind = at >= 0 ? static_cast<int>(SendMessageW(list, LB_GETITEMDATA, at, 0) >> 16) : 0;
  EnableItem(dialog, IDC_STATUS_CALC, kind == 9 || kind == 10);
}

// SelectionRule asks the tab control, not the tab argument, which list is shown, so the control's
// selection must already be set when this is called.
void ShowTab(HWND dialog, int tab) {
  ShowWindow(GetDlgItem(dialog, kLists[0]), tab == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kLists[1]), tab == 1 ? SW_SHOW : SW_HIDE);
  SelectionRule(dialog);
}

// Both lists hold the items in one order: a move in the shown one moves both.
void MoveItem(HWND dialog, int by) {
  const int at = static_cast<int>(SendMessageW(ShownList(dialog), LB_GETCURSEL, 0, 0));
  if (at < 0 || (by < 0 && at == 0) || (by > 0 && at >= 15)) return;
  for (int id : kLists) {
    HWND list = GetDlgItem(dialog, id);
    // The whole item data is exchanged, so an item's check mark travels with it and both lists
    // keep their own marks. Moving row 3 up swaps rows 3 and 2 in both lists, then selects row 2.
    const LRESULT a = SendMessageW(list, LB_GETITEMDATA, at, 0);
    const LRESULT b = SendMessageW(list, LB_GETITEMDATA, at + by, 0);
    SendMessageW(list, LB_SETITEMDATA, at, b);
    SendMessageW(list, LB_SETITEMDATA, at + by, a);
    SendMessageW(list, LB_SETCURSEL, at + by, 0);
    InvalidateRect(list, nullptr, FALSE);
  }
  SelectionRule(dialog);
}

INT_PTR StatusBarDetailProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EnvFields& env = LiveSettings(context)->fields.env;
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      if (context->openedFromBar) PlaceWindowAtCursor(dialog);
      for (int id : kLists) {
        ScaleListItemHeight(dialog, id);
        SubclassCheckList(GetDlgItem(dialog, id), 1);
      }
      FillLists(dialog, 1, env);
      const WCHAR* names[2] = {L"At normal", L"At docking"};
      for (int i = 0; i < 2; ++i) {
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<WCHAR*>(names[i]);
        SendDlgItemMessageW(dialog, IDC_STATUS_TABS, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
      }
      // Docked mode needs both a function key bar (ShowF not 0) and the docking option. From the
      // environment dialog, the page's two check boxes replace the record's values.
      bool docked = env.ShowF != 0 && env.DockingStatusBar;
      if (!context->openedFromBar) {
        if (HWND page = WindowPage(context)) docked = IsChecked(page, 335) && IsChecked(page, 1394);
      }
      SendDlgItemMessageW(dialog, IDC_STATUS_TABS, TCM_SETCURSEL, docked ? 1 : 0, 0);
      for (int id : {IDC_STATUS_UP, IDC_STATUS_DOWN, IDC_STATUS_CALC}) ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
      ShowTab(dialog, docked ? 1 : 0);
      SetFocus(ShownList(dialog));
      // FALSE keeps the focus set above; TRUE would let Windows move it to the default control.
      return FALSE;
    }
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != IDC_STATUS_NORMAL_LIST && item->CtlID != IDC_STATUS_DOCKING_LIST) return FALSE;
      const int kind = static_cast<int>(item->itemData >> 16);
      DrawCheckListRow(item, kind > 0 && kind < 17 ? kStatusItemNames[kind] : "", 1);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_STATUS_TABS && header->code == TCN_SELCHANGE)
        ShowTab(dialog, static_cast<int>(SendDlgItemMessageW(dialog, IDC_STATUS_TABS, TCM_GETCURSEL, 0, 0)));
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_STATUS_NORMAL_LIST:
        case IDC_STATUS_DOCKING_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) SelectionRule(dialog);
          return TRUE;
        case IDC_STATUS_UP:
          MoveItem(dialog, -1);
          return TRUE;
        case IDC_STATUS_DOWN:
          MoveItem(dialog, 1);
          return TRUE;
        case IDC_STATUS_CALC:
          ShowCharCountDialog(context->instance, dialog);
          return TRUE;
        case IDC_STATUS_RESET: {
          // A copy takes the defaults, so the live record keeps its layout until OK.
          EnvFields defaults = env;
          DefaultStatusBarItems(defaults.StatusBarOptions, sizeof defaults.StatusBarOptions, defaults.StatusBarOrder);
          FillLists(dialog, 0, defaults);
          return TRUE;
        }
        case IDC_PAGE_HELP:
          ShowHelp(context, 49419);
          return TRUE;
        case IDOK: {
          uint32_t items[2][16];
          for (int l = 0; l < 2; ++l)
            for (int i = 0; i < 16; ++i)
              items[l][i] = static_cast<uint32_t>(SendDlgItemMessageW(dialog, kLists[l], LB_GETITEMDATA, i, 0));
          // Writes the new layout into the live record. The order must be complete before the
          // positions are worked out from it.
          StatusBarLayoutFromLists(items[0], items[1], IsChecked(dialog, IDC_STATUS_CLICKABLE), env.StatusBarOptions,
                                   env.StatusBarOrder);
          StatusBarOrderToPositions(env.StatusBarOrder, env.StatusBarPosition);
          // Only this value is stored: the environment dialog may hold other undecided changes.
          SaveStatusBarInfo(context->settings, nullptr, 1);
          ApplyEnvironment(context, APPLY_PLAIN, 0);
          BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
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
}

// Ends with 0. Indexes 0, 1 and 2 stand for 8, 10 and 12 keys. The Window page has radios with the
// same ids, so the list serves both windows.
const int kKeyRadios[] = {336, 337, 338, 0};
const int kDesignRadios[] = {1709, 1653, 1711, 0};

// Its Cancel and Help ends only look like the other detail dialogs': its OK step and help topic are its own.
INT_PTR FunctionKeyDetailProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  EnvFields& env = LiveSettings(context)->fields.env;
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      // A count other than 8 or 10, also 0, selects 12 keys.
      int keys = env.ShowF == 8 ? 0 : env.ShowF == 10 ? 1 : 2;
      if (context->openedFromBar) {
        PlaceWindowAtCursor(dialog);
      } else if (HWND page = WindowPage(context)) {
        keys = IsChecked(page, 336) ? 0 : IsChecked(page, 337) ? 1 : 2;
      }
      CheckRadioByIndex(dialog, keys, kKeyRadios);
      CheckRadioByIndex(dialog, env.FnFlatNumber == 1 ? 1 : env.FnFlatNumber == 2 ? 2 : 0, kDesignRadios);
      SetChecked(dialog, 1331, !env.FnFlatFlag);
      return TRUE;
    }
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const int keys = RadioIndexChecked(dialog, kKeyRadios);
          // When the bar opened the dialog, the page is left alone and the record takes the key
          // count.
          HWND page = context->openedFromBar ? nullptr : WindowPage(context);
          if (page) {
            // The Window page stores the key count with its own OK.
            for (int i = 0; i < 3; ++i) SetChecked(page, kKeyRadios[i], i == keys);
          } else {
            env.ShowF = static_cast<uint16_t>(keys == 0 ? 8 : keys == 1 ? 10 : 12);
          }
          const int design = RadioIndexChecked(dialog, kDesignRadios);
          env.FnFlatNumber = static_cast<uint8_t>(design < 0 ? 0 : design);
          env.FnFlatFlag = !IsChecked(dialog, 1331);
          // Runs in both cases, so the design is stored now even when the key count still waits
          // for the page's OK.
          StoreNow(context);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(context, 49422);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// The flag must hold while the modal dialog runs, since its procedure reads it. The earlier value
// is put back afterwards, so a nested call does not disturb an outer dialog.
INT_PTR RunBarDetail(SettingsContext* context, HWND owner, int fromBar, int templateId, DLGPROC proc) {
  if (!context) return 0;
  const uint8_t before = context->openedFromBar;
  context->openedFromBar = static_cast<uint8_t>(fromBar ? 1 : 0);
  const INT_PTR result = AppDialogBoxOwner(context->instance, templateId, owner, proc);
  context->openedFromBar = before;
  return result;
}

}  // namespace

void StatusBarLayoutFromLists(const uint32_t normal[16], const uint32_t docking[16], int clickable,
                              uint8_t options[17], int32_t order[17]) {
  // Data 0x00030001 in row 0 of normal gives order[1] = 3 and sets bit 0 of options[3]; the same
  // kind checked in docking adds bit 1, making 3.
  memset(options, 0, 17);
  options[0] = clickable ? 1 : 5;
  order[0] = 0;
  const uint32_t* lists[2] = {normal, docking};
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < 16; ++i) {
      const int kind = static_cast<int>(lists[l][i] >> 16);
      // Kind 0 would overwrite the byte of the whole bar, and 17 or more would write past the
      // array.
      if (kind <= 0 || kind >= 17) continue;
      if (lists[l][i] & 1) options[kind] |= static_cast<uint8_t>(1 << l);
      if (l == 0) order[i + 1] = kind;
    }
  uint8_t defaultOptions[17];
  int32_t defaultOrder[17];
  DefaultStatusBarItems(defaultOptions, 17, defaultOrder);
  // Byte 0 is part of the comparison, so a clickable setting that differs from the default's is
  // enough to keep the layout customised.
  if (memcmp(options, defaultOptions, 17) == 0 && memcmp(order, defaultOrder, sizeof defaultOrder) == 0) options[0] = 0;
}

INT_PTR OpenStatusBarDetail(SettingsContext* context, HWND owner, int fromBar) {
  return RunBarDetail(context, owner, fromBar, IDD_STATUS_BAR_DETAIL, PageWrapper<StatusBarDetailProc>);
}

INT_PTR OpenFunctionKeyDetail(SettingsContext* context, HWND owner, int fromBar) {
  return RunBarDetail(context, owner, fromBar, IDD_FUNCTION_KEY_DETAIL, PageWrapper<FunctionKeyDetailProc>);
}
