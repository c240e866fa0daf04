// The clipboard history dialog (template 126) of the resident process: the entries newest
// first, the first nine with digit mnemonics, a preview of the selected one below a
// splitter, Get (optionally pasting into the editor window that was in front), Erase,
// Erase All, and the history's auto-save switch. It works on the resident window's list
// directly, on the resident window's thread.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "files/ClipHistory.h"
#include "app/ClipHistoryWatch.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "window/WindowParts.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/HelperBlock.h"
#include "platform/WindowUtil.h"
#include "search/KeywordHelp.h"

namespace {

enum ClipHistDialogIds : int {
  IDD_CLIPHIST = 126,
  IDC_CLIPHIST_LIST = 457,
  IDC_CLIPHIST_PREVIEW = 458,
  IDC_CLIPHIST_ERASE = 459,
  IDC_CLIPHIST_ERASE_ALL = 460,
  IDC_CLIPHIST_HELP = 339,
  IDC_CLIPHIST_WITH_PASTE = 1331,
  IDC_CLIPHIST_AUTO_SAVE = 1550,
  IDC_CLIPHIST_SPLITTER = 1927,
};
constexpr uint32_t kHelpTopic = 49430;
constexpr int kListTextUnits = 511, kDrawUnits = 255, kPreviewUnits = 1023;
constexpr char kSettingsKey[] = "ClipHistDlg";

struct ClipHistDialog {
  EditorInstance* instance;
  DLGLAYOUT layout;
  int withPaste;
  int previewHeight;
};

// Process-wide: the minimum heights (the template's) and the splitter's drag.
int g_minListHeight, g_minPreviewHeight;
struct {
  bool dragging;
  RECT list, preview, splitter;
  POINT start;
} g_drag;
WNDPROC g_splitterProc;

ClipHistDialog* Record(HWND dialog) { return reinterpret_cast<ClipHistDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
ClipHistory* List() { return ResidentClipHistory(); }
HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

RECT ChildRect(HWND dialog, int id) {
  RECT r = {};
  GetDlgItemRect(dialog, id, &r);
  return r;
}

void Place(HWND dialog, int id, const RECT& r) {
  SetWindowPos(Item(dialog, id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The preview takes height h (at least its minimum) and keeps its bottom edge; the
// splitter stays just above it and the list gives or takes the difference.
void SetPreviewHeight(HWND dialog, int h) {
  if (h < g_minPreviewHeight) h = g_minPreviewHeight;
  RECT list = ChildRect(dialog, IDC_CLIPHIST_LIST), splitter = ChildRect(dialog, IDC_CLIPHIST_SPLITTER),
       preview = ChildRect(dialog, IDC_CLIPHIST_PREVIEW);
  const int change = h - (preview.bottom - preview.top);
  preview.top -= change;
  OffsetRect(&splitter, 0, -change);
  list.bottom -= change;
  Place(dialog, IDC_CLIPHIST_LIST, list);
  Place(dialog, IDC_CLIPHIST_SPLITTER, splitter);
  Place(dialog, IDC_CLIPHIST_PREVIEW, preview);
  if (ClipHistDialog* record = Record(dialog)) record->previewHeight = h;
}

void ShowPreview(HWND dialog) {
  const int index = static_cast<int>(SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_GETCURSEL, 0, 0));
  int units = 0;
  const WCHAR* text = ClipHistText(List(), index, &units);
  WCHAR shown[kPreviewUnits + 1];
  const int n = units < kPreviewUnits ? units : kPreviewUnits;
  if (text && n) memcpy(shown, text, static_cast<size_t>(n) * sizeof(WCHAR));
  shown[text ? n : 0] = 0;
  SetDlgItemTextW(dialog, IDC_CLIPHIST_PREVIEW, shown);
}

void EnableForEntries(HWND dialog, bool any) {
  EnableWindow(Item(dialog, IDC_CLIPHIST_ERASE), any);
  EnableWindow(Item(dialog, IDC_CLIPHIST_ERASE_ALL), any);
  EnableWindow(Item(dialog, IDOK), any);
  if (!any) {
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    SetFocus(Item(dialog, IDCANCEL));
  }
}

// The list's strings: the number and the text up to its first line end.
void FillList(HWND dialog, int select) {
  HWND list = Item(dialog, IDC_CLIPHIST_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const ClipHistory* history = List();
  for (int i = 0; i < history->count; ++i) {
    WCHAR line[kListTextUnits + 1];
    int at = _snwprintf(line, kListTextUnits, L"%d ", i + 1);
    int units = 0;
    const WCHAR* text = ClipHistText(history, i, &units);
    for (int k = 0; text && k < units && at < kListTextUnits && text[k] != L'\r' && text[k] != L'\n'; ++k) line[at++] = text[k];
    line[at] = 0;
    const LRESULT item = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(item), i + 1);
  }
  if (history->count > 0) {
    if (select >= history->count) select = history->count - 1;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(select < 0 ? 0 : select), 0);
  }
  ShowPreview(dialog);
  EnableForEntries(dialog, history->count > 0);
}

// The entry as the list draws it: "  &1 " to "  &9 " (the digit underlined) or "%3u ",
// then its text from the first character above a blank, every "&" doubled, up to the first
// control character other than a tab.
int ItemLine(int index, WCHAR* out, int room) {
  int at = index < 9 ? _snwprintf(out, static_cast<size_t>(room), L"  &%u ", static_cast<unsigned>(index + 1))
                     : _snwprintf(out, static_cast<size_t>(room), L"%3u ", static_cast<unsigned>(index + 1));
  if (at < 0) at = 0;
  int units = 0;
  const WCHAR* text = ClipHistText(List(), index, &units);
  int k = 0;
  while (text && k < units && text[k] < 33) ++k;
  for (; text && k < units && at < room - 2; ++k) {
    const WCHAR c = text[k];
    if (c < 32 && c != L'\t') break;
    if (c == L'&') out[at++] = L'&';
    out[at++] = c;
  }
  out[at] = 0;
  return at;
}

void DrawItem(const DRAWITEMSTRUCT* draw) {
  if (draw->itemAction == ODA_FOCUS) {
    DrawFocusRect(draw->hDC, &draw->rcItem);
    return;
  }
  COLORREF text, back;
  GetListItemColors(draw, &text, &back);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(draw->hDC, &draw->rcItem, brush);
  DeleteObject(brush);
  if (static_cast<int>(draw->itemID) >= 0 && static_cast<int>(draw->itemID) < List()->count) {
    WCHAR line[kDrawUnits + 2];
    const int n = ItemLine(static_cast<int>(draw->itemID), line, kDrawUnits + 1);
    SetTextColor(draw->hDC, text);
    SetBkMode(draw->hDC, TRANSPARENT);
    RECT r = draw->rcItem;
    r.left += 2;
    DrawTextW(draw->hDC, line, n, &r, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER);
  }
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
}

// Get, a double click and Close keep the paste switch and take the auto-save switch into
// the environment, which every editor window then reloads.
void KeepSwitches(HWND dialog) {
  ClipHistDialog* record = Record(dialog);
  EditorInstance* instance = record->instance;
  if (IsWindowEnabled(Item(dialog, IDC_CLIPHIST_WITH_PASTE)))
    record->withPaste = IsDlgButtonChecked(dialog, IDC_CLIPHIST_WITH_PASTE) == BST_CHECKED;
  EnvFields& env = instance->config.live.fields.env;
  const uint8_t autoSave = IsDlgButtonChecked(dialog, IDC_CLIPHIST_AUTO_SAVE) == BST_CHECKED;
  if (autoSave == env.ClipHistFlags[0]) return;
  env.ClipHistFlags[0] = autoSave;
  SaveEnvSettings(&instance->config);
  BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
}

void Get(HWND dialog) {
  ClipHistDialog* record = Record(dialog);
  EditorInstance* instance = record->instance;
  const int index = static_cast<int>(SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_GETCURSEL, 0, 0));
  if (index < 0 || !PutClipHistEntryOnClipboard(instance, index)) return;
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner && IsEditorWindow(instance, owner, false, false) && IsDlgButtonChecked(dialog, IDC_CLIPHIST_WITH_PASTE) == BST_CHECKED)
    RunCommandIn(owner, CMD_PASTE, COMMAND_NOW);
  if (ClipHistSuppressed() > 0) WaitClipboardNotice(instance);
  EndDialog(dialog, IDOK);
}

void Erase(HWND dialog) {
  const int index = static_cast<int>(SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_GETCURSEL, 0, 0));
  if (List()->count == 1) {
    SendMessageW(dialog, WM_COMMAND, IDC_CLIPHIST_ERASE_ALL, 0);
    return;
  }
  if (index < 0 || !ClipHistRemove(List(), index)) return;
  HWND list = Item(dialog, IDC_CLIPHIST_LIST);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index < count ? index : count - 1), 0);
  InvalidateRect(list, nullptr, TRUE);
  ShowPreview(dialog);
}

void EraseAll(HWND dialog) {
  FreeClipHistory(Record(dialog)->instance);
  SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextW(dialog, IDC_CLIPHIST_PREVIEW, L"");
  EnableForEntries(dialog, false);
}

// --- the splitter -------------------------------------------------------------------------------

LRESULT CALLBACK SplitterProc(HWND splitter, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(splitter);
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENS)));
      return TRUE;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_LBUTTONDOWN: {
      SetCapture(splitter);
      g_drag.dragging = true;
      g_drag.list = ChildRect(dialog, IDC_CLIPHIST_LIST);
      g_drag.preview = ChildRect(dialog, IDC_CLIPHIST_PREVIEW);
      g_drag.splitter = ChildRect(dialog, IDC_CLIPHIST_SPLITTER);
      POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      MapWindowPoints(splitter, dialog, &p, 1);
      g_drag.start = p;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (g_drag.dragging) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(splitter, dialog, &p, 1);
        const int d = p.y - g_drag.start.y;
        const int listHeight = g_drag.list.bottom - g_drag.list.top;
        const int previewHeight = g_drag.preview.bottom - g_drag.preview.top;
        if (listHeight + d >= g_minListHeight && previewHeight - d >= g_minPreviewHeight)
          SetPreviewHeight(dialog, previewHeight - d);
      }
      return 0;
    case WM_LBUTTONUP:
      if (g_drag.dragging) ReleaseCapture();
      g_drag.dragging = false;
      return 0;
    case WM_CAPTURECHANGED:
      g_drag.dragging = false;
      return 0;
    default:
      return CallWindowProcW(g_splitterProc, splitter, message, wParam, lParam);
  }
}

// --- layout ---------------------------------------------------------------------------------------

void OnSize(HWND dialog) {
  ClipHistDialog* record = Record(dialog);
  if (IsIconic(dialog)) {
    ShowWindow(dialog, SW_RESTORE);
    return;
  }
  DlgLayoutOnSize(&record->layout, dialog);
  RECT client;
  GetClientRect(dialog, &client);
  const int dx = (client.right - client.left) - (record->layout.client.right - record->layout.client.left);
  const int dy = (client.bottom - client.top) - (record->layout.client.bottom - record->layout.client.top);
  static const int kRightHand[] = {IDOK, IDC_CLIPHIST_ERASE, IDC_CLIPHIST_ERASE_ALL, IDC_CLIPHIST_HELP, IDCANCEL,
                                   IDC_CLIPHIST_WITH_PASTE, IDC_CLIPHIST_AUTO_SAVE};
  for (int id : kRightHand)
    DlgLayoutAnchorRight(&record->layout, dialog, Item(dialog, id));
  RECT list = ChildRect(dialog, IDC_CLIPHIST_LIST), splitter = ChildRect(dialog, IDC_CLIPHIST_SPLITTER),
       preview = ChildRect(dialog, IDC_CLIPHIST_PREVIEW);
  int listHeight = list.bottom - list.top, previewHeight = preview.bottom - preview.top;
  bool listTakes = listHeight > g_minListHeight || previewHeight <= g_minPreviewHeight;
  if (listTakes && listHeight + dy < g_minListHeight) {
    // The list stops at its minimum; the preview takes what is left of the change.
    const int give = listHeight - g_minListHeight;
    list.bottom -= give;
    OffsetRect(&splitter, 0, -give);
    preview.top -= give;
    listTakes = false;
  }
  list.right += dx;
  splitter.right += dx;
  preview.right += dx;
  if (listTakes) {
    list.bottom += dy;
    OffsetRect(&splitter, 0, dy);
    OffsetRect(&preview, 0, dy);
  } else {
    preview.bottom += dy;
  }
  Place(dialog, IDC_CLIPHIST_LIST, list);
  Place(dialog, IDC_CLIPHIST_SPLITTER, splitter);
  Place(dialog, IDC_CLIPHIST_PREVIEW, preview);
  if (record->layout.sizeGrip) DlgLayoutAnchorBottomRight(&record->layout, dialog, record->layout.sizeGrip);
  record->previewHeight = preview.bottom - preview.top;
  DlgLayoutSaveClient(&record->layout, dialog);
  InvalidateRect(Item(dialog, IDC_CLIPHIST_SPLITTER), nullptr, TRUE);
}

BOOL OnInitDialog(HWND dialog, EditorInstance* instance) {
  CheckClipboardChain(instance, "ClipHistDlg: ResumeClipboardViewer");
  SetClipHistoryDialog(dialog);
  HWND splitter = Item(dialog, IDC_CLIPHIST_SPLITTER);
  ShowWindow(splitter, SW_SHOW);
  g_splitterProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(splitter, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SplitterProc)));
  RECT list = ChildRect(dialog, IDC_CLIPHIST_LIST), preview = ChildRect(dialog, IDC_CLIPHIST_PREVIEW);
  g_minListHeight = list.bottom - list.top;
  g_minPreviewHeight = preview.bottom - preview.top;
  auto* record = static_cast<ClipHistDialog*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ClipHistDialog)));
  if (!record) {
    EndDialog(dialog, IDCANCEL);
    return FALSE;
  }
  record->instance = instance;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  int previewHeight = 0;
  if (HKEY key = OpenSettingsKey(kSettingsKey, 0)) {
    record->withPaste = static_cast<int>(QuerySettingDword(key, "WithPaste", 0));
    record->layout.width = static_cast<int32_t>(QuerySettingDword(key, "cx", 0));
    record->layout.height = static_cast<int32_t>(QuerySettingDword(key, "cy", 0));
    previewHeight = static_cast<int>(QuerySettingDword(key, "cyPreview", 0));
    CloseSettingsKey(key);
  }
  DlgLayoutInit(&record->layout, dialog, 1);
  SetPreviewHeight(dialog, previewHeight);
  OnSize(dialog);
  FitWindowToWorkArea(dialog, 0, 0, nullptr);
  BeginMsgFilterHook();
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendDlgItemMessageW(dialog, IDC_CLIPHIST_PREVIEW, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  int itemHeight = 17;
  if (HDC dc = GetDC(dialog)) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm;
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight + 1 > itemHeight) itemHeight = tm.tmHeight + 1;
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
  }
  SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_SETITEMHEIGHT, 0, itemHeight);
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  const int tabWidth = helper && helper->general[HM_GENERAL_TAB_WIDTH - HM_GENERAL_OVERWRITE] ?
                           helper->general[HM_GENERAL_TAB_WIDTH - HM_GENERAL_OVERWRITE] : 8;
  INT stops = tabWidth * 4;
  SendDlgItemMessageW(dialog, IDC_CLIPHIST_PREVIEW, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stops));
  SendDlgItemMessageW(dialog, IDC_CLIPHIST_PREVIEW, EM_SETREADONLY, TRUE, 0);
  FillList(dialog, 0);
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner && IsEditorWindow(instance, owner, false, false))
    CheckDlgButton(dialog, IDC_CLIPHIST_WITH_PASTE, record->withPaste ? BST_CHECKED : BST_UNCHECKED);
  else
    EnableWindow(Item(dialog, IDC_CLIPHIST_WITH_PASTE), FALSE);
  CheckDlgButton(dialog, IDC_CLIPHIST_AUTO_SAVE, instance->config.live.fields.env.ClipHistFlags[0] ? BST_CHECKED : BST_UNCHECKED);
  SetForegroundWindow(dialog);
  return List()->count > 0;
}

void OnDestroy(HWND dialog) {
  ClipHistDialog* record = Record(dialog);
  if (!record) return;
  if (HKEY key = OpenSettingsKey(kSettingsKey, 1)) {
    WriteSettingDword(key, "WithPaste", static_cast<DWORD>(record->withPaste));
    WriteSettingDword(key, "cx", static_cast<DWORD>(record->layout.width));
    WriteSettingDword(key, "cy", static_cast<DWORD>(record->layout.height));
    WriteSettingDword(key, "cyPreview", static_cast<DWORD>(record->previewHeight));
    CloseSettingsKey(key);
  }
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  TW_FREE(record);
  SetClipHistoryDialog(nullptr);
  EndMsgFilterHook();
}

INT_PTR CALLBACK ClipHistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<EditorInstance*>(lParam));
  ClipHistDialog* record = Record(dialog);
  if (!record) return FALSE;
  switch (message) {
    case WM_DRAWITEM:
      if (wParam != IDC_CLIPHIST_LIST) return FALSE;
      DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          KeepSwitches(dialog);
          Get(dialog);
          return TRUE;
        case IDCANCEL:
          KeepSwitches(dialog);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_CLIPHIST_HELP:
          if (TAGJUMP_HOST* host = WindowTagJump(record->instance)) OpenHelpContext(host, kHelpTopic, dialog);
          return TRUE;
        case IDC_CLIPHIST_ERASE:
          Erase(dialog);
          return TRUE;
        case IDC_CLIPHIST_ERASE_ALL:
          EraseAll(dialog);
          return TRUE;
        case IDC_CLIPHIST_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) ShowPreview(dialog);
          if (HIWORD(wParam) == LBN_DBLCLK) {
            KeepSwitches(dialog);
            Get(dialog);
          }
          return TRUE;
        default:
          return FALSE;
      }
    case WM_MENUCHAR: {
      const WCHAR c = LOWORD(wParam);
      if (c < L'1' || c > L'9') return FALSE;
      SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_SETCURSEL, c - L'1', 0);
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, MAKELRESULT(0, MNC_CLOSE));
      return TRUE;
    }
    case WMX_CLIPHIST_CHANGED:
      FillList(dialog, static_cast<int>(SendDlgItemMessageW(dialog, IDC_CLIPHIST_LIST, LB_GETCURSEL, 0, 0)));
      return TRUE;
    case WM_SIZE:
      if (LOWORD(lParam) || HIWORD(lParam)) OnSize(dialog);
      return FALSE;
    case WM_GETMINMAXINFO:
      DlgLayoutMinMaxInfo(&record->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_MOVE:
      DlgLayoutOnMove(&record->layout, dialog);
      return FALSE;
    case WM_DESTROY:
      OnDestroy(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ClipHistoryDialogCommand(EditorInstance* instance) {
  if (HWND open = ClipHistoryDialogWindow()) {
    SetForegroundWindow(open);
    return;
  }
  HWND top = ResidentTopWindow(instance);
  EnableWindow(top, FALSE);
  HWND front = GetForegroundWindow();
  SetResidentModal(instance, 1);
  HWND owner = IsEditorOrOwnWindow(instance, front) ? front : nullptr;
  const INT_PTR answer = AppDialogBoxOwnerW(instance, IDD_CLIPHIST, owner, ClipHistDlgProc);
  if (answer == IDCANCEL && owner) SendMessageW(owner, WMX_CLEAR_SEARCH_WRAP, 0, 0);
  SetResidentModal(instance, 0);
  EnableWindow(top, TRUE);
}
