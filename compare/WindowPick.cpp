#include "compare/WindowPick.h"

#include <windows.h>
#include <stdint.h>

#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "search/KeywordHelp.h"
#include "text/MarkerWalk.h"
#include "markers/ColourMarkers.h"
#include "window/Dispatch.h"
#include "shell/EditorProcesses.h"
#include "window/HistoryMenus.h"
#include "bars/Toolbar.h"
#include "window/WindowParts.h"
#include "bars/Toolbar.h"
#include "platform/EnvSwitchBits.h"

namespace {

constexpr int kWindowListBox = 187;
constexpr int kOpenButton = 482;
constexpr int kUpButton = 1337, kDownButton = 1338;
constexpr int kIgnoreBlanks = 1505, kCaseSensitive = 1332, kIgnoreNullLines = 1824, kColourMarks = 2109;
constexpr int kMarkerDetail = 2123, kFromTop = 2205, kHelpButton = 339;
constexpr uint32_t kCompareHelpContext = 49406;
constexpr int kMaxRows = 64;
constexpr int kMenuListedWindows = 30;   // the window items the menus draw (HistoryMenus)
constexpr int kWindowItemBase = 2048;
constexpr char kSizeKey[] = "WindowListDlg";

HWND FrameOf(const WINDOW_RECORD* record) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(record->frame)); }

// What one open dialog keeps: the layout, the windows of its rows and where each stands
// in the window table (the menus' window items are numbered by that place).
struct PickDialogState {
  DLGLAYOUT layout;
  EditorInstance* instance;
  int pickMode;
  int count;                     // window rows; the empty row follows them
  HWND windows[kMaxRows];
  int tablePlace[kMaxRows];
  int rowHeight;
  WNDPROC listProc;
};

PickDialogState* StateOf(HWND dialog) { return reinterpret_cast<PickDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void LoadWindowListDlgSize(DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey(kSizeKey, 0);
  if (!key) return;
  layout->width = static_cast<int32_t>(QuerySettingDword(key, "WindowListDlgCX", 0));
  layout->height = static_cast<int32_t>(QuerySettingDword(key, "WindowListDlgCY", 0));
  CloseSettingsKey(key);
}

void SaveWindowListDlgSize(const DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey(kSizeKey, 1);
  if (!key) return;
  WriteSettingDword(key, "WindowListDlgCX", static_cast<DWORD>(layout->width));
  WriteSettingDword(key, "WindowListDlgCY", static_cast<DWORD>(layout->height));
  CloseSettingsKey(key);
}

int BaseRowHeight(HWND dialog) {
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return tm.tmHeight < 16 ? 18 : tm.tmHeight + 2;
}

// The rows in window-table order, the own window left out when a partner is picked, and
// the empty row for opening another file.
void FillWindowListDialog(PickDialogState* s, HWND dialog) {
  HWND list = GetDlgItem(dialog, kWindowListBox);
  EditorInstance* instance = s->instance;
  const WINDOW_RECORD* windows[kMaxRows];
  int total = 0;
  const int n = EditorWindows(instance, windows, kMaxRows, &total);
  int own = -1;
  s->count = 0;
  for (int i = 0; i < n && s->count < kMaxRows; ++i) {
    HWND frame = FrameOf(windows[i]);
    if (frame == instance->hwndFrame) {
      if (s->pickMode != PICK_WINDOW_LIST) continue;
      own = s->count;
    }
    char caption[300];
    WindowCaption(windows[i], caption, sizeof caption);
    WCHAR wide[300];
    InternalToWideN(wide, caption, 300);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    s->windows[s->count] = frame;
    s->tablePlace[s->count] = i;
    s->count++;
  }
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
  EnableDlgItem(dialog, IDOK, TRUE);
  if (s->pickMode == PICK_WINDOW_LIST) {
    SendMessageW(list, LB_SETCURSEL, own >= 0 ? own : 0, 0);
  } else if (s->count == 0) {
    EnableDlgItem(dialog, IDOK, FALSE);
  } else {
    SendMessageW(list, LB_SETCURSEL, 0, 0);
  }
}

void ApplyColourMarkDependency(HWND dialog) {
  if (!GetDlgItem(dialog, kColourMarks)) return;
  const bool marks = IsDlgButtonChecked(dialog, kColourMarks) == BST_CHECKED;
  EnableDlgItem(dialog, kMarkerDetail, marks);
  EnableDlgItem(dialog, kIgnoreNullLines, !marks);
}

struct CompareBox {
  int id;
  int index;   // into EnvFields::Compfile
};
constexpr CompareBox kCompareBoxes[] = {
    {kIgnoreBlanks, 0}, {kIgnoreNullLines, 1}, {kFromTop, 2}, {kCaseSensitive, 3}, {kColourMarks, 4}};

void LoadCompareBoxes(PickDialogState* s, HWND dialog) {
  const EnvFields& env = s->instance->config.live.fields.env;
  for (const CompareBox& b : kCompareBoxes)
    if (GetDlgItem(dialog, b.id)) CheckDlgButton(dialog, b.id, env.Compfile[b.index] ? BST_CHECKED : BST_UNCHECKED);
  ApplyColourMarkDependency(dialog);
  EnableDlgItem(dialog, kFromTop, TRUE);
}

// The options of the check boxes into "Compfile"; the environment is stored and applied
// only when one of them changed.
void StoreCompareBoxes(PickDialogState* s, HWND dialog) {
  EnvFields& env = s->instance->config.live.fields.env;
  bool changed = false;
  for (const CompareBox& b : kCompareBoxes) {
    if (!GetDlgItem(dialog, b.id)) continue;
    const uint8_t on = IsDlgButtonChecked(dialog, b.id) == BST_CHECKED ? 1 : 0;
    if (env.Compfile[b.index] != on) {
      env.Compfile[b.index] = on;
      changed = true;
    }
  }
  if (changed) SaveApplyBroadcastEnv(s->instance);
}

void Choose(PickDialogState* s, HWND dialog) {
  if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return;
  StoreCompareBoxes(s, dialog);
  const LRESULT row = SendDlgItemMessageW(dialog, kWindowListBox, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR || row >= s->count) EndDialog(dialog, PICK_OPEN_FILE);
  else EndDialog(dialog, reinterpret_cast<INT_PTR>(s->windows[row]));
}

// One row: a group gap above it when it is taller than the base row, then the window item
// drawn as the menus draw theirs.
void DrawWindowListRow(PickDialogState* s, const DRAWITEMSTRUCT* draw, int extraRow) {
  RECT r = draw->rcItem;
  HDC dc = draw->hDC;
  if (r.bottom - r.top > s->rowHeight) {
    RECT gap = r;
    gap.bottom = r.bottom - s->rowHeight;
    FillRect(dc, &gap, GetSysColorBrush(COLOR_WINDOW));
    const COLORREF a = GetSysColor(COLOR_WINDOWTEXT), b = GetSysColor(COLOR_WINDOW);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
                                         (GetBValue(a) + GetBValue(b)) / 2));
    HGDIOBJ old = SelectObject(dc, pen);
    const int y = (gap.top + gap.bottom) / 2;
    MoveToEx(dc, gap.left, y, nullptr);
    LineTo(dc, gap.right, y);
    SelectObject(dc, old);
    DeleteObject(pen);
    r.top = gap.bottom;
  }
  if (draw->itemAction != ODA_FOCUS) {
    COLORREF text, back;
    GetListItemColors(draw, &text, &back);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    const int row = static_cast<int>(draw->itemID);
    if (!extraRow && row >= 0 && row < s->count && IsWindow(s->windows[row])) {
      EnvFields& env = s->instance->config.live.fields.env;
      const int place = s->tablePlace[row];
      DRAWITEMSTRUCT item = *draw;
      item.CtlType = ODT_MENU;
      item.itemID = static_cast<UINT>(kWindowItemBase + place);
      item.itemData = static_cast<ULONG_PTR>(place);
      item.rcItem = r;
      const bool plain = (env.SpecialFlags & SPECIAL_PLAIN_WINDOW_LIST) != 0;
      const uint8_t icons = env.HistDetailA, colour = env.HistDetailB, bold = env.HistDetailC;
      if (plain) env.HistDetailA = env.HistDetailB = env.HistDetailC = 0;
      const bool drawn = place < kMenuListedWindows && DrawMenuItem(s->instance, &item);
      env.HistDetailA = icons, env.HistDetailB = colour, env.HistDetailC = bold;
      if (!drawn) {
        WCHAR caption[300];
        SendMessageW(draw->hwndItem, LB_GETTEXT, draw->itemID, reinterpret_cast<LPARAM>(caption));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        RECT t = r;
        t.left += 4;
        DrawTextW(dc, caption, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
    }
  }
  if ((draw->itemState & ODS_FOCUS) || draw->itemAction == ODA_FOCUS) DrawFocusRect(dc, &r);
}

void LayOut(PickDialogState* s, HWND dialog) {
  DlgLayoutOnSize(&s->layout, dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == s->layout.sizeGrip) continue;
    if (GetDlgCtrlID(child) == kWindowListBox) DlgLayoutGrow(&s->layout, dialog, child);
    else DlgLayoutAnchorBottom(&s->layout, dialog, child);
  }
  if (s->layout.sizeGrip) DlgLayoutAnchorBottomRight(&s->layout, dialog, s->layout.sizeGrip);
  DlgLayoutSaveClient(&s->layout, dialog);
}

INT_PTR InitDialog(HWND dialog, const PickDialogRequest* request) {
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(request->instance));
  auto* s = static_cast<PickDialogState*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(PickDialogState)));
  if (!s) {
    EndDialog(dialog, PICK_OPEN_FILE);
    return TRUE;
  }
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  s->instance = request->instance;
  s->pickMode = request->pickMode;
  BeginMsgFilterHook();
  HWND list = GetDlgItem(dialog, kWindowListBox);
  s->listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DigitSelectListProc)));
  SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s->listProc));
  s->rowHeight = BaseRowHeight(dialog);
  LoadWindowListDlgSize(&s->layout);
  DlgLayoutInit(&s->layout, dialog, 1);
  FillWindowListDialog(s, dialog);
  // The tabs of a group are reordered only in tab mode, which this window is never in.
  for (int id : {kUpButton, kDownButton}) ShowEnableDlgItem(dialog, id, FALSE);
  LoadCompareBoxes(s, dialog);
  LayOut(s, dialog);
  return TRUE;
}

}  // namespace

LRESULT CALLBACK DigitSelectListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_USERDATA));
  if (message == WM_CHAR && wParam >= '0' && wParam <= '9') {
    const LRESULT item = wParam == '0' ? 9 : static_cast<LRESULT>(wParam - '1');
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (item < count - 1) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    return 0;
  }
  return previous ? CallWindowProcW(previous, list, message, wParam, lParam) : DefWindowProcW(list, message, wParam, lParam);
}

INT_PTR CALLBACK WindowListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitDialog(dialog, reinterpret_cast<const PickDialogRequest*>(lParam));
  PickDialogState* s = StateOf(dialog);
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Choose(s, dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, PICK_CANCELLED);
          return TRUE;
        case kWindowListBox:
          if (HIWORD(wParam) == LBN_DBLCLK) Choose(s, dialog);
          return TRUE;
        case kOpenButton:
          EndDialog(dialog, PICK_OPEN_FILE);
          return TRUE;
        case kColourMarks:
          ApplyColourMarkDependency(dialog);
          return TRUE;
        case kMarkerDetail:
          ColorMarkerCommand(s->instance, CMD_COLOR_MARKER_DETAIL, 1, MARKER_LAYER_TEMPORARY, 1, nullptr);
          return TRUE;
        case kHelpButton:
          if (TAGJUMP_HOST* help = WindowTagJump(s->instance))
            OpenHelpContext(help, kCompareHelpContext, dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_MENUCHAR:
      if (LOWORD(wParam) >= '1' && LOWORD(wParam) <= '9') {
        SendDlgItemMessageW(dialog, kWindowListBox, LB_SETCURSEL, LOWORD(wParam) - '1', 0);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, MAKELRESULT(0, MNC_CLOSE));
        return TRUE;
      }
      return FALSE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlID != kWindowListBox) return FALSE;
      measure->itemHeight = static_cast<UINT>(s->rowHeight);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlID != kWindowListBox) return FALSE;
      DrawWindowListRow(s, draw, static_cast<int>(draw->itemID) >= s->count);
      return TRUE;
    }
    case WM_SIZE:
      LayOut(s, dialog);
      return FALSE;
    case WM_MOVE:
      DlgLayoutOnMove(&s->layout, dialog);
      return FALSE;
    case WM_GETMINMAXINFO:
      DlgLayoutMinMaxInfo(&s->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_DESTROY:
      SaveWindowListDlgSize(&s->layout);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      TW_FREE(s);
      EndMsgFilterHook();
      return FALSE;
    default:
      return FALSE;
  }
}

HWND RunWindowPickDialog(EditorInstance* instance, int templateId, int pickMode) {
  PickDialogRequest request = {instance, pickMode};
  const INT_PTR chosen =
      AppDialogBoxParam(instance, templateId, WindowListDlgProc, reinterpret_cast<LPARAM>(&request));
  if (chosen == PICK_OPEN_FILE) {
    ExecuteCommand(instance, CMD_OPEN);
    return nullptr;
  }
  return chosen > 0 ? reinterpret_cast<HWND>(chosen) : nullptr;
}

int IsScrollLinked(EditorInstance* instance) {
  HWND partner = instance->view.scrollLinkWindow;
  return partner && IsWindow(partner) ? 1 : 0;
}

HWND ScrollLinkPartner(EditorInstance* instance) {
  return IsScrollLinked(instance) ? GetParent(instance->view.scrollLinkWindow) : nullptr;
}

void ScrollLinkWith(EditorInstance* instance, HWND frame, int automatic) {
  ViewDrawState* view = &instance->view;
  if (automatic) {
    view->scrollLinkWindow = nullptr;
    ScrollLinkCommand(instance, 0);
    return;
  }
  // The partner's view is its text window: that is where the linked scrolls arrive.
  view->scrollLinkWindow =
      frame && frame != instance->hwndFrame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_SCROLL_LINK);
}

void ScrollLinkCommand(EditorInstance* instance, int alwaysAsk) {
  ViewDrawState* view = &instance->view;
  if (view->scrollLinkWindow) {
    view->scrollLinkWindow = nullptr;
  } else {
    HWND candidate = nullptr;
    const WINDOW_RECORD* windows[kMaxRows];
    int total = 0;
    const int n = EditorWindows(instance, windows, kMaxRows, &total);
    if (total == 2 && !alwaysAsk)
      for (int i = 0; i < n; ++i)
        if (FrameOf(windows[i]) != instance->hwndFrame) candidate = FrameOf(windows[i]);
    if (!candidate) candidate = RunWindowPickDialog(instance, PICK_DIALOG_SCROLL_LINK, PICK_PARTNER);
    if (candidate && candidate != instance->hwndFrame)
      view->scrollLinkWindow = FindWindowExW(candidate, nullptr, L"TW32CLIENT", nullptr);
  }
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_SCROLL_LINK);
}
