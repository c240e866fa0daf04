// The pane's thread, its window "TW32ExpPaneServer" with the caption strip and its two
// buttons, the timers, the requests of the host and the editor, and the command
// dispatcher. The views themselves are in the other files of this folder.
#include "explorerpane/ExplorerPane.h"

#include <dbt.h>
#include <excpt.h>
#include <stdio.h>
#include <string.h>

#include "explorerpane/ShellItems.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrashReport.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

// PaneThreadMain takes a start block, lets InitPaneServer create the window and its views, and
// then runs a message loop until WM_DESTROY posts the quit. Messages enter at
// PaneServerWndProcEntry, which finds the pane object in the window's user data, and
// PaneServerWndProc spreads them over the mouse, timer, command and notify handlers. Menu picks
// and toolbar clicks end in ExplorerPaneCommand, which acts itself or hands the command to the
// view of the current mode. While a folder is being read, commands are stored instead, and
// RunAskedCommands replays them later. The handlers share the pane object without a lock, so they
// count on running on the pane's own thread.
constexpr char kServerClass[] = "TW32ExpPaneServer";
// Bounds the reposted WM_SETFOCUS messages: with the Sleep(1) before each one, the pane gives up
// after roughly a second or more.
constexpr UINT kFocusRetries = 1000;

// Null until WM_CREATE has stored the pointer, so the result has to be tested.
EXPLORERPANE_SV* PaneOf(HWND window) {
  return reinterpret_cast<EXPLORERPANE_SV*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The mode name's clickable area: x 4 to text width + 8, y 2 to text height + 2.
bool InModeNameArea(EXPLORERPANE_SV* pane, int x, int y) {
  // The sizes are those PaintPane measured last. A name of 40 by 13 pixels gives x 4 to 47 and y 2
  // to 14, since both upper bounds are exclusive.
  return x >= 4 && x < pane->captionTextWidth + 8 && y >= 2 && y < pane->captionTextHeight + 2;
}

// Reads the cursor itself because its callers, the painting and the hover timer, have no mouse
// coordinates at hand. The client test matters in a narrow pane, where the measured name can be
// wider than the window.
bool CursorInModeNameArea(EXPLORERPANE_SV* pane) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(pane->paneWindow, &p);
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  return PtInRect(&client, p) && InModeNameArea(pane, p.x, p.y);
}

// No erase is asked for, as PaintPane fills the whole strip before it draws the text.
void InvalidateCaptionStrip(EXPLORERPANE_SV* pane) {
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  RECT strip = {0, 0, client.right, CaptionHeight(pane)};
  InvalidateRect(pane->paneWindow, &strip, FALSE);
}

// --- painting ------------------------------------------------------------------------------------

void PaintPane(EXPLORERPANE_SV* pane, HWND window, HDC dc) {
  // PaneHasFocus also stores its answer in pane->hasFocus, the value UpdateFocusLook compares
  // with, so painting touches that state too.
  const bool active = PaneHasFocus(pane);
  const COLORREF back = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE);
  const COLORREF fore = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT);
  RECT client;
  GetClientRect(window, &client);
  RECT strip = {0, 0, client.right, CaptionHeight(pane)};
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &strip, brush);
  DeleteObject(brush);
  RECT rest = {0, strip.bottom, client.right, client.bottom};
  FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, pane->metrics.menuFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore);
  char text[1200];
  WCHAR wide[1200];
  // The name alone is built and measured first: its extent is what InModeNameArea takes as the
  // clickable area. The second call builds the full text, folder or project included, and that one
  // is drawn. Swapping the two would make the folder name clickable as well.
  BuildCaptionText(pane, text, sizeof text, true);
  InternalToWideN(wide, text, 1200);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, wide, lstrlenW(wide), &extent);
  pane->captionTextWidth = extent.cx;
  pane->captionTextHeight = extent.cy;
  BuildCaptionText(pane, text, sizeof text, false);
  InternalToWideN(wide, text, 1200);
  // A long folder name is cut 26 pixels before the right edge: in a pane 300 pixels wide the text
  // ends at x 273 at the latest.
  RECT clip = {0, 0, client.right - 26, strip.bottom};
  ExtTextOutW(dc, 4, 2, ETO_CLIPPED, &clip, wide, lstrlenW(wide), nullptr);
  // The raised edge is the hover look. It is decided anew at each paint, so showing or removing it
  // takes no more than an invalidated strip. The rectangle lies one pixel outside the clickable
  // area.
  if (CursorInModeNameArea(pane)) {
    RECT edge = {3, 1, pane->captionTextWidth + 9, pane->captionTextHeight + 3};
    DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  DrawCaptionButtons(window, dc, &pane->metrics, fore, pane->captionDrag);
  if (pane->mode == MODE_PROJECT && pane->projectModified) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutW(dc, 4, strip.bottom + 2, L"Need save", 9);
  }
  SelectObject(dc, oldFont);
}

// --- the caption ---------------------------------------------------------------------------------

void FocusViewIfNeeded(EXPLORERPANE_SV* pane) {
  if (!PaneHasFocus(pane)) SetPaneFocus(pane, GetViewWindow(pane));
}

// A press only records a state in captionDrag and takes the capture; the action follows on the
// release, or on the first move for a drag. Anything not consumed goes on to DefWindowProcA.
LRESULT CaptionMouse(EXPLORERPANE_SV* pane, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The halves are read as signed, because under capture the cursor can be left of or above the
  // window: a low word of 65531 has to become -5.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const int hit = HitTestCaptionButtons(window, &pane->metrics, x, y);
  switch (message) {
    case WM_LBUTTONDOWN:
      FocusViewIfNeeded(pane);
      if (hit == CAPTION_HIT_MENU || hit == CAPTION_HIT_CLOSE) {
        pane->captionDrag = hit == CAPTION_HIT_MENU ? CAPTION_MENU_PRESSED : CAPTION_CLOSE_PRESSED;
        SetCapture(window);
        InvalidateCaptionButtons(window, &pane->metrics);
        return 0;
      }
      // The buttons were tested first and win over the mode name where a narrow pane makes them
      // overlap.
      if (InModeNameArea(pane, x, y)) {
        ShowPaneMenu(pane, false, PIECE_MODES, nullptr);
        return 0;
      }
      // The rest of the text row, outside the name and the buttons, arms a move of the pane.
      // Nothing is sent yet, so a plain click there does no more than set the focus.
      if (y >= 2 && y < pane->captionTextHeight + 2) {
        pane->captionDrag = CAPTION_MOVE_ARMED;
        SetCapture(window);
        return 0;
      }
      SetPaneFocus(pane, GetViewWindow(pane));
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      if (pane->captionDrag == CAPTION_MOVE_ARMED) {
        // State and capture are given up before the host is asked, so later moves are no longer
        // taken for this drag and the request goes out once per press.
        pane->captionDrag = CAPTION_IDLE;
        ReleaseCapture();
        SendHostRequest(pane, PANEREQ_BEGINSIZING);
        return 0;
      }
      // Repainting on each move lets a pressed button's look follow the cursor as it leaves the
      // button and comes back.
      if (pane->captionDrag == CAPTION_MENU_PRESSED || pane->captionDrag == CAPTION_CLOSE_PRESSED) {
        InvalidateCaptionButtons(window, &pane->metrics);
        return 0;
      }
      if (InModeNameArea(pane, x, y)) {
        // The repaint draws the raised edge, and the timer then polls for the cursor leaving the
        // area, since no mouse message need reach this window once the cursor is outside.
        InvalidateCaptionStrip(pane);
        SetTimer(window, TIMER_HOVER, HOVER_MS, nullptr);
      }
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_LBUTTONUP: {
      if (pane->captionDrag <= CAPTION_IDLE) return DefWindowProcA(window, message, wParam, lParam);
      const int state = pane->captionDrag;
      // Set to idle before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case then
      // finds nothing left to cancel. The old state is kept in a local for the tests below.
      pane->captionDrag = CAPTION_IDLE;
      ReleaseCapture();
      if (state == CAPTION_MENU_PRESSED || state == CAPTION_CLOSE_PRESSED) InvalidateCaptionButtons(window, &pane->metrics);
      // The release has to be over the same button as the press. Pressing close and letting go
      // elsewhere cancels the click.
      if (state == CAPTION_MENU_PRESSED && hit == CAPTION_HIT_MENU) ShowPaneMenu(pane, true, PIECE_MODES | PIECE_VIEW, nullptr);
      else if (state == CAPTION_CLOSE_PRESSED && hit == CAPTION_HIT_CLOSE) ClosePane(pane);
      return 0;
    }
    case WM_RBUTTONDOWN:
      FocusViewIfNeeded(pane);
      return 0;
    case WM_RBUTTONUP:
      ShowPaneMenu(pane, true, PIECE_MODES | PIECE_VIEW, nullptr);
      return 0;
    case WM_CAPTURECHANGED:
      // Reached with a state still set when something else took the capture in the middle of a
      // press; the press is dropped without carrying out its action.
      if (pane->captionDrag != CAPTION_IDLE) {
        pane->captionDrag = CAPTION_IDLE;
        if (GetCapture() == window) ReleaseCapture();
      }
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Show-state memory: the shared shown byte follows whether the pane has room.
void RememberShowState(EXPLORERPANE_SV* pane, HWND window) {
  TarnwickShareMem2ex* view = pane->links.view;
  // The view pointer is null as long as the shared memory is not open, and there is nothing to
  // compare with then.
  if (!pane->rememberShowState || !view) return;
  pane->showAtFirstLaunch = view->explorerPaneShown;
  RECT client;
  GetClientRect(window, &client);
  const uint8_t old = pane->showAtFirstLaunch;
  // An empty client area stores 0. With room, a nonzero byte keeps its value and a zero becomes 1:
  // an old 2 stays 2, an old 0 turns into 1. Settings are saved on a change only, as this runs at
  // every WM_SIZE.
  const uint8_t shown = IsRectEmpty(&client) ? 0 : (old ? old : 1);
  if (shown == old) return;
  pane->showAtFirstLaunch = shown;
  view->explorerPaneShown = shown;
  SavePaneSettings(pane);
}

// --- timers --------------------------------------------------------------------------------------

void OnTimer(EXPLORERPANE_SV* pane, HWND window, UINT_PTR id) {
  // Windows timers repeat, so each one is stopped on arrival and acts once. The hover timer is the
  // one that arms itself again, for as long as the cursor stays on the name.
  KillTimer(window, id);
  switch (id) {
    case TIMER_FILL:
      if (pane->mode == MODE_HISTORY) RefreshHistoryKeepSelection(pane);
      else FillCurrentMode(pane);
      // FillCurrentMode has just filled the file list too, so a pending list timer would read the
      // same folder a second time.
      if (pane->mode == MODE_FOLDER_FILE_LIST) KillTimer(window, TIMER_FILE_LIST);
      break;
    case TIMER_HOVER:
      if (CursorInModeNameArea(pane)) SetTimer(window, TIMER_HOVER, HOVER_MS, nullptr);
      else InvalidateCaptionStrip(pane);
      break;
    case TIMER_SAVE:
      SaveItemTree(pane, true);
      break;
    case TIMER_FILE_LIST:
      FillFileList(pane);
      break;
  }
}

// The sender decides: notices carry the control's window in lParam, while menu picks and the
// pane's own posted commands carry 0 and go to the dispatcher.
LRESULT OnCommand(EXPLORERPANE_SV* pane, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  HWND from = reinterpret_cast<HWND>(lParam);
  if (from && from == pane->toolbar) {
    if (id == ID_TOOLBAR_UP) ExplorerPaneCommand(pane, ECMD_UP_FOLDER, 0);
    else if (id == ID_TOOLBAR_FOLDER)
      ExplorerPaneCommand(pane, pane->mode == MODE_FOLDER    ? ECMD_MODE_FILE_LIST
                                : pane->mode == MODE_FILE_LIST ? ECMD_MODE_FOLDER
                                                               : ECMD_TOGGLE_TREE,
                          0);
    return 0;
  }
  if (id == ID_SAVE_BUTTON && code == BN_CLICKED && from) {
    ExplorerPaneCommand(pane, ECMD_SAVE_PROJECT, 0);
    return 0;
  }
  if (from && from == pane->folderTree) {
    // A selection that changes while the tree is being filled is not the user's choice and opens
    // nothing.
    if (code == LBN_SELCHANGE && !pane->filling) {
      OpenTreeSelection(pane, true);
      // Setting a timer again under the same id restarts its delay, so walking quickly through the
      // tree reads the file list once, for the folder where the selection rests.
      if (pane->mode == MODE_FOLDER_FILE_LIST) SetTimer(pane->paneWindow, TIMER_FILE_LIST, FILE_LIST_DELAY_MS, nullptr);
    }
    return 0;
  }
  if (from && from == pane->addressCombo) {
    if (code == CBN_DROPDOWN) FillAddressDropDown(pane);
    else if (code == CBN_CLOSEUP && pane->addressEdit) PostMessageA(pane->addressEdit, WM_KEYDOWN, VK_RETURN, 0);
    return 0;
  }
  if (from) return 0;   // other notices of the views
  ExplorerPaneCommand(pane, static_cast<int>(wParam), 0);
  return 0;
}

LRESULT OnNotify(EXPLORERPANE_SV* pane, NMHDR* n) {
  // The second test keeps a null handle from matching: controls of modes not shown are null, and a
  // notice with no sender window would otherwise be taken for theirs.
  if (n->hwndFrom == pane->itemTree && pane->itemTree) return ItemTreeNotify(pane, n);
  if (n->hwndFrom == pane->windowTree && pane->windowTree) {
    if (n->code == NM_DBLCLK) ActivateListedWindow(pane);
    else if (n->code == NM_RCLICK) {
      // The row under the click is selected before the menu opens, so its commands act on that row
      // and not on the earlier selection. A negative row, a click beside the entries, leaves the
      // selection alone.
      const int row = TreeContextRow(pane->windowTree);
      if (row >= 0) TreeSelect(pane->windowTree, row);
      ShowPaneMenu(pane, true, PIECE_MODES | PIECE_VIEW, nullptr);
      return 1;
    }
    return 0;
  }
  if (n->hwndFrom == pane->historyList && pane->historyList) {
    if (n->code == NM_DBLCLK) OpenHistoryEntry(pane);
    else if (n->code == NM_RCLICK) {
      ShowPaneMenu(pane, true, PIECE_MODES | PIECE_VIEW, nullptr);
      return 1;
    }
    return 0;
  }
  return FolderViewNotify(pane, n);
}

LRESULT PaneServerWndProc(EXPLORERPANE_SV* pane, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An open shell context menu draws and measures its own items through its owner window, so these
  // messages are offered to it first. If it declines, the switch below handles them, which is how
  // the history list still gets its WM_DRAWITEM.
  if (message == WM_INITMENUPOPUP || message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_MENUCHAR) {
    LRESULT answer = 0;
    if (ForwardShellMenuMessage(pane, message, wParam, lParam, &answer)) return answer;
  }
  switch (message) {
    case WM_CREATE:
      // Stored here already, since CreateWindowExA sends WM_SIZE before it returns and the layout
      // needs the handle.
      pane->paneWindow = window;
      return 0;
    case WM_DESTROY:
      // Set first, so a late RunAskedCommands does nothing on a pane that is being taken down.
      pane->closing = 1;
      if (!pane->noFocusChange) {
        HWND focus = GetFocus();
        HWND frame = FindEditorFrame(window);
        // The keys go back to the editor frame only if the focus is inside that same frame;
        // another window of the user keeps it.
        if (focus && frame && FindEditorFrame(focus) == frame) SetFocus(frame);
      }
      // The controls go before the fonts, the brush and the image lists they use. Each pointer is
      // set to null after its release, so nothing is freed twice.
      DestroyViewControls(pane);
      PidlFree(pane->treeRoot);
      PidlFree(pane->currentFolder);
      pane->treeRoot = pane->currentFolder = nullptr;
      pane->editorFolder[0] = 0;
      if (pane->metrics.menuFont) DeleteObject(pane->metrics.menuFont);
      if (pane->dialogFont) DeleteObject(pane->dialogFont);
      if (pane->listFont) DeleteObject(pane->listFont);
      if (pane->editBrush) DeleteObject(pane->editBrush);
      pane->metrics.menuFont = pane->dialogFont = pane->listFont = nullptr;
      pane->editBrush = nullptr;
      if (pane->toolbarImages) ImageList_Destroy(pane->toolbarImages);
      if (pane->ownIcons) ImageList_Destroy(pane->ownIcons);
      pane->toolbarImages = pane->ownIcons = nullptr;
      if (pane->viewFolder) pane->viewFolder->Release();
      pane->viewFolder = nullptr;
      // Ends the message loop in RunPane; PaneThreadMain then releases the links and reports the
      // pane as closed.
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      RememberShowState(pane, window);
      InvalidateRect(window, nullptr, FALSE);
      LayoutCurrentMode(pane);
      return 0;
    case WM_SETFOCUS:
      // A retry posted below that comes once the keys have moved on takes nothing back.
      if (!pane->noFocusChange && GetFocus() == window) {
        HWND view = GetViewWindow(pane);
        if (view) SetFocus(view);
        // The focus is still on the pane, either because no view exists yet or because the view
        // did not take it. The message is posted back to try again, with other messages handled in
        // between; the counter returns to 0 on success or when the tries run out.
        if (view != window && GetFocus() == window && pane->focusRetries < kFocusRetries) {
          ++pane->focusRetries;
          Sleep(1);
          PostMessageA(window, WM_SETFOCUS, 0, 0);
          return 0;
        }
      }
      pane->focusRetries = 0;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintPane(pane, window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintPane(pane, window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (pane->mode == MODE_HISTORY && item->hwndItem == pane->historyList) {
        DrawHistoryItem(pane, item);
        return 1;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_MEASUREITEM:
      if (pane->mode == MODE_HISTORY) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(pane, reinterpret_cast<NMHDR*>(lParam));
    case WM_NCHITTEST:
      // Everything counts as client area, so the painted caption gets ordinary mouse messages and
      // CaptionMouse can treat them.
      return HTCLIENT;
    case WM_CONTEXTMENU:
      // An lParam of -1 means the keyboard asked for the menu, not the mouse; the shell's entries
      // are added in that case.
      if (lParam == -1) ShowPaneMenu(pane, false, PIECE_MODES | PIECE_VIEW | PIECE_SHELL, nullptr);
      else ShowPaneMenu(pane, true, PIECE_MODES | PIECE_VIEW, nullptr);
      return 0;
    case WM_COMMAND:
      return OnCommand(pane, wParam, lParam);
    case WM_TIMER:
      OnTimer(pane, window, wParam);
      return 0;
    case EXPPANE_MSG_START_TIMER:
      // SetTimer needs a window of the calling thread. Asking by message makes the call happen on
      // the pane's thread, whoever sends it.
      SetTimer(window, wParam, static_cast<UINT>(lParam), nullptr);
      return 0;
    case WM_CTLCOLOREDIT:
      if (LRESULT brush = PaneEditColors(&pane->color, &pane->editBrush, reinterpret_cast<HDC>(wParam))) return brush;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_CAPTURECHANGED:
      return CaptionMouse(pane, window, message, wParam, lParam);
    case WM_DEVICECHANGE:
    case WMX_DEVICECHANGE_FWD:
      // The refresh is posted so the broadcast is answered first. It passes through OnCommand with
      // lParam 0, and is kept like any other command if a folder is being read. Device changes do
      // not matter to the modes without folders.
      if ((pane->mode == MODE_FOLDER || pane->mode == MODE_FILE_LIST || pane->mode == MODE_FOLDER_FILE_LIST) &&
          (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE))
        PostMessageA(window, WM_COMMAND, ECMD_REFRESH, 0);
      // The forwarded message has a private number that means nothing to DefWindowProcA, so
      // WM_NULL is passed in its place.
      return DefWindowProcA(window, message == WMX_DEVICECHANGE_FWD ? WM_NULL : message, wParam, lParam);
    case WMX_QUERY_FOLDER:
      return 0;
    case WMX_EXPPANE_LOADPROJECT:
      return LoadProjectNow(pane);
    case WMX_EXPPANE_SAVEPROJECT:
      return SaveProjectNow(pane);
    case WMX_EXPPANE_SETMODE:
      // wParam is unsigned, so this one test also refuses a negative mode. The answer is 1 even
      // for a refused or unchanged mode.
      if (wParam < MODE_COUNT) EditorAsksMode(pane, static_cast<int>(wParam));
      return 1;
    case EXPPANE_MSG_ASKED_COMMANDS:
      RunAskedCommands(pane);
      return 0;
    case WMX_OUTPANE_COMMAND:
      // Ready once the start-up is over: its requests to the editor (the focus for the new
      // pane among them) have been answered while the editor waited for this one, and none
      // reaches it later, after the keys were given elsewhere.
      return LOWORD(wParam) == OUTPANE_PROBE && !pane->initializing ? OUTPANE_PROBE : 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK PaneServerWndProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pane pointer arrives as the creation parameter. Messages sent before WM_CREATE, such as
  // WM_NCCREATE, find no pane and get the default handling.
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    if (create && create->lpCreateParams)
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  EXPLORERPANE_SV* pane = PaneOf(window);
  if (!pane) return DefWindowProcA(window, message, wParam, lParam);
  // A C++ exception is stopped here, because it must not unwind through the system code that
  // called the window procedure.
  try {
    return PaneServerWndProc(pane, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

void RegisterPaneServerClass() {
  static volatile LONG registered = 0;
  // Several pane threads can come here together. If two of them register at once, the later one
  // gets ERROR_CLASS_ALREADY_EXISTS, which counts as success. No background brush is set, as
  // PaintPane covers the whole client area.
  if (registered) return;
  WNDCLASSA wc = {};
  wc.style = 0x800 | CS_SAVEBITS;
  wc.lpfnWndProc = PaneServerWndProcEntry;
  wc.hInstance = g_explorerPaneModule;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kServerClass;
  if (RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) InterlockedExchange(&registered, 1);
}

// --- the thread and its guard ---------------------------------------------------------------------

}  // namespace

// One flag per thread, so a fault in one pane is not read as a fault of another pane in the same
// process.
static thread_local int t_faulted = 0;

// The fault's crash report and box; the thread then takes its normal end.
static LONG PaneExceptionFilter(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
  const DWORD code = record ? record->ExceptionCode : 0;
  const unsigned long long address =
      record ? static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)) : 0;
  char heading[128];
  snprintf(heading, sizeof heading, "TwExplorerPane.dll Exception code=%08lX addr=%016llX", static_cast<unsigned long>(code),
           address);
  DumpOpen(heading);
  if (info && info->ContextRecord) {
    // A copy is dumped, which leaves the system's own record as it is for the unwinding that
    // follows.
    CONTEXT copy = *info->ContextRecord;
    DumpContext(&copy);
  }
  DumpModules();
  DumpClose();
  WCHAR text[256];
  const bool vista = LOBYTE(LOWORD(GetVersion())) >= 6;
  swprintf(text, 256, L"Error occurs at file maneger pane.\n%ls\n\nException code=%08lX addr=%016llX", vista ? L"\n" : L"",
           static_cast<unsigned long>(code), address);
  PlatformMessageBoxW(nullptr, text, L"Vessa Editor", MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);
  // Asks the unwinder to leave the guarded call and go on after it, so RunPaneGuarded returns
  // normally.
  return EXCEPTION_EXECUTE_HANDLER;
}

// Called by the system's unwinder for a fault inside the guarded range (named by the
// guard's scope table only, hence kept).
extern "C" __attribute__((used)) LONG PaneGuardFilter(EXCEPTION_POINTERS* info, void*) {
  t_faulted = 1;
  return PaneExceptionFilter(info);
}

namespace {

void RunPane(PaneStartBlock* block) {
  // Read before the block is freed, since the message loop still needs the pane afterwards.
  auto* pane = static_cast<EXPLORERPANE_SV*>(block->object);
  if (InitPaneServer(pane, block->flags, block->paneIndex, block->hostFrame) != 0) {
    PaneMessageBox(nullptr, L"Error occurs at initialize TwExplorerPane.dll.", MB_ICONERROR | MB_SETFOREGROUND);
    // The loop below is entered after a failed start too; the quit posted here ends it, so both
    // outcomes leave the thread the same way.
    PostQuitMessage(0);
  }
  FreePaneStartBlock(block);
  RunPaneMessageLoop(&pane->paneWindow);
}

// A fault of the pane's code ends this pane only: the resident process and its other
// panes go on. The range holds one call, so the registers the code after it relies on
// are the ones the unwinder restores.
__attribute__((noinline)) int RunPaneGuarded(PaneStartBlock* block) {
  t_faulted = 0;
  __try1(PaneGuardFilter)
  RunPane(block);
  __except1
  return t_faulted;
}

}  // namespace

DWORD WINAPI PaneThreadMain(void* param) {
  auto* block = static_cast<PaneStartBlock*>(param);
  auto* pane = static_cast<EXPLORERPANE_SV*>(block->object);
  // Copied now because RunPane frees the block, while the closing report needs both values after
  // the loop has ended.
  HWND server = block->serverWindow;
  const uint16_t index = block->paneIndex;
  CoInitialize(nullptr);
  OleInitialize(nullptr);
  RunPaneGuarded(block);
  // Reached after a normal end and after a caught fault alike, so the links are released and the
  // close is reported in both cases. The report comes last, when this thread is done with the
  // pane.
  ReleasePaneLinks(&pane->links);
  PostPaneClosed(server, index);
  return 0;
}

// Two pixels above and two below a line of text: a character height of 16 gives a strip of 20.
// ViewTop has to stay equal, so the views begin right where the strip ends.
int CaptionHeight(const EXPLORERPANE_SV* pane) { return pane->metrics.charHeight + 4; }
int ViewTop(const EXPLORERPANE_SV* pane) { return pane->metrics.charHeight + 4; }

HWND PaneFrameOf(EXPLORERPANE_SV* pane) { return PaneEditorFrame(pane->paneWindow); }

LRESULT SendHostRequest(EXPLORERPANE_SV* pane, WPARAM code) {
  return SendPaneRequest(pane->paneWindow, pane->links.paneIndex, code, 0);
}

// Does not destroy the window; the host is asked to close the pane. If the parent belongs to
// another thread, the shared input queue of the two threads is separated first. Without a parent
// the thread ids compare equal and that step is skipped.
void ClosePane(EXPLORERPANE_SV* pane) {
  HWND window = pane->paneWindow;
  if (!window) return;
  HWND parent = GetParent(window);
  const DWORD own = GetCurrentThreadId();
  const DWORD parentThread = parent ? GetWindowThreadProcessId(parent, nullptr) : own;
  if (parentThread != own) AttachThreadInput(own, parentThread, FALSE);
  SendHostRequest(pane, PANEREQ_EXPHOST_CLOSE);
}

HRESULT InitPaneServer(EXPLORERPANE_SV* pane, int flags, uint16_t paneIndex, HWND hostFrame) {
  // Holds until the end of the start-up and makes the OUTPANE_PROBE answer 0 meanwhile. Each
  // failing exit has to clear it as well.
  pane->initializing = 1;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  if (!OpenPaneLinks(&pane->links, g_explorerPaneModule, paneIndex)) {
    pane->initializing = 0;
    return E_FAIL;
  }
  // While this is nonzero, SetPaneFocus and RequestViewFocus do nothing, so ShowCurrentMode below
  // cannot take the keys from the editor. It is cleared once the start-up is over.
  pane->noFocusChange = (flags & PANE_FLAG_NO_FOCUS) ? 1 : 0;
  pane->firstStart = (flags & PANE_FLAG_FIRST_START) ? 1 : 0;
  pane->createFlags = flags;
  pane->links.services = nullptr;
  PidlFree(pane->treeRoot);
  PidlFree(pane->currentFolder);
  pane->treeRoot = pane->currentFolder = nullptr;
  pane->editorFolder[0] = 0;
  ProjectPathSet(pane, nullptr);
  LoadPaneSettings(pane);
  // Has to come before the icon sizes and fonts below, which use its dpi and character set.
  InitPaneMetrics(hostFrame, &pane->metrics);
  RegisterPaneServerClass();
  const int dpi = pane->metrics.dpi;
  // 16 pixels scaled by the dpi and never smaller: 120 dpi gives 20, 144 dpi gives 24, and 96 or
  // less gives 16.
  pane->smallIconWidth = pane->smallIconHeight = dpi > 96 ? dpi * 16 / 96 : 16;
  if (!pane->listFont) pane->listFont = CreateListFont(pane, dpi);
  if (!pane->dialogFont) {
    LOGFONTA lf = {};
    lf.lfHeight = dpi > 96 ? dpi * 12 / 96 : 12;
    lf.lfCharSet = pane->metrics.charset;
    lstrcpyA(lf.lfFaceName, "MS Sans Serif");
    pane->dialogFont = CreateFontIndirectA(&lf);
  }
  HWND host = GetDlgItem(hostFrame, EXPLORER_PANE_HOST_ID);
  if (!host) {
    pane->initializing = 0;
    return E_FAIL;
  }
  RECT r = {};
  PaneRectInHost(hostFrame, EXPLORER_PANE_HOST_ID, pane->links.view->explorerPaneSide, &r);
  HWND window = CreateWindowExA(0, kServerClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, host,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(PANE_WINDOW_ID)), g_explorerPaneModule, pane);
  if (!window) {
    pane->initializing = 0;
    return E_FAIL;
  }
  pane->paneWindow = window;
  // The start folder: the editor's, unless this first start begins at the desktop.
  if (!pane->firstStart || pane->startInCurrentFolder) {
    char folder[260];
    RequestEditorFolder(hostFrame, folder, sizeof folder);
    // An empty answer leaves currentFolder null, as it was set further up.
    if (folder[0]) pane->currentFolder = PidlFromInternalPath(folder);
  } else {
    PidlFree(pane->currentFolder);
    pane->currentFolder = nullptr;
  }
  pane->editorFolder[0] = 0;
  ShowCurrentMode(pane);
  pane->AttachToHost(hostFrame);
  if (!(flags & PANE_FLAG_NO_FOCUS)) RequestPaneFocus(window);
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  pane->initializing = 0;
  pane->noFocusChange = 0;
  pane->firstStart = 0;
  return 0;
}

// --- the dispatcher ----------------------------------------------------------------------------------

// A folder being read takes the pane's messages between its items, and the views it fills
// must stay as they are: a command that comes meanwhile (a key, a menu item, the editor's
// mode change) is kept and carried out once the reading is over (EnumerateFolder posts
// EXPPANE_MSG_ASKED_COMMANDS).
static void KeepAskedCommand(EXPLORERPANE_SV* pane, int command) {
  // Once ASKED_COMMANDS_MAX commands are waiting, further ones are dropped.
  if (pane->askedCount < ASKED_COMMANDS_MAX) pane->askedCommands[pane->askedCount++] = command;
}

// The mode the pane will be in once the kept commands have run: the latest kept mode command wins,
// hence the walk from the end. NextMode and PreviousMode start from it, so pressing twice during a
// reading moves two modes on instead of asking for the same one again.
int AskedMode(const EXPLORERPANE_SV* pane) {
  for (int i = pane->askedCount - 1; i >= 0; --i) {
    const int c = pane->askedCommands[i] & ~ASKED_EDITOR_MODE;
    if (c >= ECMD_MODE_FOLDER && c <= ECMD_MODE_FOLDER_FILE_LIST) return c - ECMD_MODE_FOLDER;
  }
  return pane->mode;
}

void RunAskedCommands(EXPLORERPANE_SV* pane) {
  if (pane->enumerating || pane->closing || pane->askedCount == 0) return;
  int asked[ASKED_COMMANDS_MAX];
  const int count = pane->askedCount;
  // Copied and emptied before anything runs, because a command can start a new reading. Commands
  // asked for during it then go into a fresh list and do not disturb this loop.
  memcpy(asked, pane->askedCommands, count * sizeof asked[0]);
  pane->askedCount = 0;
  for (int i = 0; i < count; ++i) {
    // The editor's requests carry a flag bit on top of the mode command. With the bit removed and
    // the base subtracted, the mode is left; they take this path so that they still leave the
    // focus alone.
    if (asked[i] & ASKED_EDITOR_MODE) EditorAsksMode(pane, (asked[i] & ~ASKED_EDITOR_MODE) - ECMD_MODE_FOLDER);
    else ExplorerPaneCommand(pane, asked[i], 0);
  }
}

void EditorAsksMode(EXPLORERPANE_SV* pane, int mode) {
  if (pane->enumerating) {
    KeepAskedCommand(pane, ASKED_EDITOR_MODE | (ECMD_MODE_FOLDER + mode));
    return;
  }
  // The editor repeating the current mode changes nothing, whereas ECMD_MODE_ commands in
  // ExplorerPaneCommand rebuild the view even if it is already shown.
  if (mode == pane->mode) return;
  // A counter, not a flag, so a block that was already in force still holds after the decrement.
  // ShowMode would otherwise move the focus from the editor to the new view.
  InterlockedIncrement(&pane->noFocusChange);
  ShowMode(pane, mode);
  InterlockedDecrement(&pane->noFocusChange);
}

void ExplorerPaneCommand(EXPLORERPANE_SV* pane, int command, int) {
  if (pane->enumerating) {
    KeepAskedCommand(pane, command);
    return;
  }
  const int m = pane->mode;
  const bool folderModes = m == MODE_FOLDER || m == MODE_FILE_LIST || m == MODE_FOLDER_FILE_LIST;
  if (command >= ECMD_MODE_FOLDER && command <= ECMD_MODE_FOLDER_FILE_LIST) {
    // Relies on the mode commands being numbered in the same order as the modes.
    ShowMode(pane, command - ECMD_MODE_FOLDER);
    return;
  }
  switch (command) {
    case ECMD_ADDRESS_BAR:
      pane->showAddressBar = !pane->showAddressBar;
      SavePaneSettings(pane);
      // The choice is saved in every mode, but the address bar is part of the folder modes, so the
      // others need no new layout.
      if (folderModes) LayoutFolderModes(pane);
      return;
    case ECMD_TOOLBAR_AUTO:
    case ECMD_TOOLBAR_ON:
    case ECMD_TOOLBAR_OFF:
      pane->toolbarMode = command - ECMD_TOOLBAR_AUTO;
      SavePaneSettings(pane);
      if (folderModes) LayoutFolderModes(pane);
      return;
    case ECMD_FOCUS_ADDRESS:
    case ECMD_TYPE_WILDCARD:
      if (folderModes) ShowAddressBarForTyping(pane, command == ECMD_TYPE_WILDCARD ? "*.*" : nullptr);
      return;
    case ECMD_DETAIL:
      ShowExplorerSettingsSheet(pane);
      return;
    case ECMD_CLOSE_PANE:
      ClosePane(pane);
      return;
    case ECMD_REFRESH:
      if (folderModes) FolderCommand(pane, ECMD_REFRESH);
      else if (m == MODE_HISTORY) HistoryCommand(pane, ECMD_REFRESH);
      else if (m == MODE_WINDOW_LIST) WindowListCommand(pane, ECMD_REFRESH);
      else ItemTreeCommand(pane, ECMD_REFRESH);
      return;
    case ECMD_SHELL_COPY:
    case ECMD_SHELL_CUT:
    case ECMD_SHELL_DELETE:
    case ECMD_SHELL_PROPERTIES: {
      if (!folderModes) return;
      // These are the shell's canonical verbs, the same in every display language, unlike the menu
      // texts.
      const char* verb = command == ECMD_SHELL_COPY ? "copy"
                       : command == ECMD_SHELL_CUT  ? "cut"
                       : command == ECMD_SHELL_DELETE ? "delete"
                                                       : "properties";
      ShowPaneMenu(pane, false, PIECE_SHELL, verb);
      return;
    }
    case ECMD_SHELL_PASTE: {
      if (!folderModes) return;
      SHELLEXECUTEINFOA info = {sizeof info};
      // Lets the shell run the verb through the context menu handler of the folder given by its ID
      // list, so no path is needed. The view is read again right after.
      info.fMask = SEE_MASK_INVOKEIDLIST;
      info.hwnd = pane->paneWindow;
      info.lpVerb = "paste";
      info.lpIDList = pane->currentFolder;
      info.nShow = SW_SHOWNORMAL;
      ShellExecuteExA(&info);
      ExplorerPaneCommand(pane, ECMD_REFRESH, 0);
      return;
    }
    default:
      break;
  }
  if (command >= ECMD_DOCK_LEFT && command <= ECMD_DOCK_BOTTOM) {
    // The host's dock requests have to be numbered in the order of the dock commands, as only the
    // offset is carried over.
    SendHostRequest(pane, PANEREQ_EXPHOST_DOCKLEFT + (command - ECMD_DOCK_LEFT));
    return;
  }
  if ((command >= ECMD_SELECT_THIS && command <= ECMD_SYNCHRONIZE) || (command >= ECMD_ROOT_TO_ITEM && command <= ECMD_FOLDER_FILES_CUSTOM) ||
      (command >= ECMD_SHOW_SUB_FOLDER && command <= ECMD_LIST_FILES_CUSTOM) || command == ECMD_TOGGLE_TREE) {
    if (folderModes) FolderCommand(pane, command);
    return;
  }
  if ((command >= 500 && command <= 503) || (command >= ECMD_OPEN_HISTORY_1 && command <= ECMD_HISTORY_KEY_0)) {
    if (m == MODE_HISTORY) HistoryCommand(pane, command);
    return;
  }
  if (command == ECMD_CLOSE_WINDOW) {
    if (m == MODE_WINDOW_LIST) WindowListCommand(pane, command);
    return;
  }
  if (command == ECMD_EDIT_BOOKMARKS || (command >= ECMD_OPEN_PROJECT && command <= ECMD_CLOSE_PROJECT) ||
      (command >= ECMD_INSERT_ITEM && command <= ECMD_ITEM_PROPERTY)) {
    // Unlike the history and window list commands above, these are passed on without a test of the
    // mode.
    ItemTreeCommand(pane, command);
    return;
  }
}
