// The pane's thread, its window "TW32OutputPaneServer" with the caption strip, and the
// edit controls it shows: created, stacked and destroyed on this thread only.
#include <string.h>

#include "outputpane/OutputPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

constexpr WCHAR kServerClass[] = L"TW32OutputPaneServer";
constexpr UINT kFocusRetries = 1000;

// Library-wide: the caption's drag state (only one window holds the capture at a time)
// and the focus retry count.
int g_captionDrag = CAPTION_IDLE;
UINT g_focusRetries = 0;

OUTPUTPANE_SV* PaneOf(HWND window) {
  return reinterpret_cast<OUTPUTPANE_SV*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void RegisterOutputServerClass();
LRESULT CALLBACK OutputPaneWndProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void Repaint(OUTPUTPANE_SV* pane) {
  if (pane->paneWindow) InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

int CaptionHeight(const OUTPUTPANE_SV* pane) { return pane->metrics.charHeight + 4; }

bool FocusInFrame(HWND pane) {
  HWND focus = GetFocus();
  HWND frame = FindEditorFrame(pane);
  return focus && frame && FindEditorFrame(focus) == frame;
}

// --- painting --------------------------------------------------------------------------------

// The whole client area in the caption's colours (the edit covers all below the strip),
// the caption text, the runner's status while busy, and the two buttons.
void PaintCaption(OUTPUTPANE_SV* pane, HWND window, HDC dc) {
  const bool active = pane->currentEdit && GetFocus() == pane->currentEdit;
  COLORREF back = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE);
  COLORREF fore = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  HGDIOBJ oldFont = SelectObject(dc, pane->metrics.menuFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore);
  WCHAR caption[64];
  OutputPaneCaption(pane, caption, 64);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, caption, lstrlenW(caption), &extent);
  pane->captionTextWidth = extent.cx;
  RECT strip = {0, 0, client.right - 26, CaptionHeight(pane)};
  ExtTextOutW(dc, 4, 2, ETO_CLIPPED, &strip, caption, lstrlenW(caption), nullptr);
  if (pane->busy) {
    WCHAR status[525];
    int n = GetWindowTextW(window, status, 525);
    if (n > 0) ExtTextOutW(dc, extent.cx + 20, 2, ETO_CLIPPED, &strip, status, n, nullptr);
  }
  SelectObject(dc, oldFont);
  DrawCaptionButtons(window, dc, &pane->metrics, fore, g_captionDrag);
}

// --- the caption ---------------------------------------------------------------------------

LRESULT CaptionMouse(OUTPUTPANE_SV* pane, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const int hit = HitTestCaptionButtons(window, &pane->metrics, x, y);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (hit == CAPTION_HIT_MENU || hit == CAPTION_HIT_CLOSE) {
        g_captionDrag = hit == CAPTION_HIT_MENU ? CAPTION_MENU_PRESSED : CAPTION_CLOSE_PRESSED;
        SetCapture(window);
        InvalidateCaptionButtons(window, &pane->metrics);
        return 0;
      }
      if (pane->currentEdit) SetFocus(pane->currentEdit);
      if (y >= 2 && y < pane->metrics.charHeight + 6) {
        g_captionDrag = CAPTION_MOVE_ARMED;
        SetCapture(window);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      if (g_captionDrag == CAPTION_MOVE_ARMED) {
        g_captionDrag = CAPTION_IDLE;
        ReleaseCapture();
        SendPaneRequest(window, pane->links.paneIndex, PANEREQ_BEGINSIZING, 0);
        return 0;
      }
      if (g_captionDrag == CAPTION_MENU_PRESSED || g_captionDrag == CAPTION_CLOSE_PRESSED) {
        InvalidateCaptionButtons(window, &pane->metrics);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONUP: {
      if (g_captionDrag <= CAPTION_IDLE) return DefWindowProcW(window, message, wParam, lParam);
      const int state = g_captionDrag;
      g_captionDrag = CAPTION_IDLE;
      ReleaseCapture();
      if (state == CAPTION_MENU_PRESSED || state == CAPTION_CLOSE_PRESSED) InvalidateCaptionButtons(window, &pane->metrics);
      if (state == CAPTION_MENU_PRESSED && hit == CAPTION_HIT_MENU) {
        OutputPaneContextMenu(pane, false);
      } else if (state == CAPTION_CLOSE_PRESSED && hit == CAPTION_HIT_CLOSE) {
        if (pane->busy) PostMessageW(window, WM_COMMAND, OUTCMD_STOP, 0);
        else CloseOutputPane(pane);
      }
      return 0;
    }
    case WM_RBUTTONUP:
      OutputPaneContextMenu(pane, true);
      return 0;
    case WM_CAPTURECHANGED:
      if (g_captionDrag != CAPTION_IDLE) {
        g_captionDrag = CAPTION_IDLE;
        if (GetCapture() == window) ReleaseCapture();
      }
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Show-state memory: the shared shown byte follows whether the pane has room.
void RememberShowState(OUTPUTPANE_SV* pane, HWND window) {
  TarnwickShareMem2ex* view = pane->links.view;
  if (!pane->rememberShowState || !view) return;
  RECT client;
  GetClientRect(window, &client);
  const uint8_t shown = IsRectEmpty(&client) ? 0 : 1;
  if (shown == view->outputPaneShown && shown == pane->showAtFirstLaunch) return;
  pane->showAtFirstLaunch = shown;
  view->outputPaneShown = shown;
  SaveOutputPaneSettings(pane);
}

LRESULT OutputPaneWndProc(OUTPUTPANE_SV* pane, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      pane->paneWindow = window;
      return 0;
    case WM_DESTROY:
      if (FocusInFrame(window)) SetFocus(FindEditorFrame(window));
      SetPaneFolder(pane, nullptr);
      if (pane->metrics.menuFont) DeleteObject(pane->metrics.menuFont);
      if (pane->editFont) DeleteObject(pane->editFont);
      if (pane->editBrush) DeleteObject(pane->editBrush);
      pane->metrics.menuFont = nullptr;
      pane->editFont = nullptr;
      pane->editBrush = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      RememberShowState(pane, window);
      LayoutOutputEdit(pane);
      Repaint(pane);
      return 0;
    case WM_SETFOCUS:
      // A retry posted below that comes once the keys have moved on takes nothing back.
      if (GetFocus() != window) {
        g_focusRetries = 0;
        return 0;
      }
      if (pane->currentEdit) SetFocus(pane->currentEdit);
      if (GetFocus() == window && g_focusRetries < kFocusRetries) {
        ++g_focusRetries;
        Sleep(1);
        PostMessageW(window, WM_SETFOCUS, 0, 0);
      } else {
        g_focusRetries = 0;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintCaption(pane, window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintCaption(pane, window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      OutputPaneContextMenu(pane, lParam != -1);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == OUTPUT_EDIT_ID && lParam) {
        if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS) Repaint(pane);
      } else if (!lParam || LOWORD(wParam) != OUTPUT_EDIT_ID) {
        OutputPaneCommand(pane, LOWORD(wParam));
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTEXT:
      Repaint(pane);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CTLCOLOREDIT:
      if (LRESULT brush = PaneEditColors(&pane->color, &pane->editBrush, reinterpret_cast<HDC>(wParam))) return brush;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_CAPTURECHANGED:
      return CaptionMouse(pane, window, message, wParam, lParam);
    case WM_NCHITTEST:
      return HTCLIENT;
    case WMX_OUTPANE_COMMAND:
      return OutputPaneRequest(pane, wParam, lParam);
    case OUTPANE_MSG_APPEND:
      if (!pane->currentEdit || !lParam) return E_FAIL;
      AppendOutputText(reinterpret_cast<const WCHAR*>(lParam), pane->currentEdit);
      return 0;
    case OUTPANE_MSG_PUSH:
      return PushOutputNow(pane);
    case OUTPANE_MSG_POP:
      return PopOutputNow(pane);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK OutputPaneWndProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE || message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    if (create && create->lpCreateParams) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  OUTPUTPANE_SV* pane = PaneOf(window);
  if (!pane) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return OutputPaneWndProc(pane, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

void RegisterOutputServerClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc = {};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = OutputPaneWndProcEntry;
  wc.hInstance = g_outputPaneModule;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kServerClass;
  registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// --- the thread --------------------------------------------------------------------------------

DWORD WINAPI OutputPaneThreadMain(void* param) {
  auto* block = static_cast<PaneStartBlock*>(param);
  auto* pane = static_cast<OUTPUTPANE_SV*>(block->object);
  HWND server = block->serverWindow;
  const uint16_t index = block->paneIndex;
  try {
    if (OutputPaneCreateWindow(pane, block->flags, block->paneIndex, block->hostFrame) != 0) {
      PaneMessageBox(nullptr, L"Error occurs at initialize TwOutputPane.dll.", MB_ICONERROR | MB_SETFOREGROUND);
      PostQuitMessage(0);
    }
    FreePaneStartBlock(block);
    block = nullptr;
    RunPaneMessageLoop(&pane->paneWindow);
  } catch (...) {
    FreePaneStartBlock(block);
    PaneMessageBox(nullptr, L"Error occurs at output pane.\nException code=00000000 addr=0000000000000000",
                   MB_ICONERROR | MB_SETFOREGROUND);
  }
  ReleasePaneLinks(&pane->links);
  PostPaneClosed(server, index);
  return 0;
}

HRESULT OutputPaneCreateWindow(OUTPUTPANE_SV* pane, int flags, uint16_t paneIndex, HWND hostFrame) {
  if (!OpenPaneLinks(&pane->links, g_outputPaneModule, paneIndex)) return E_FAIL;
  LoadOutputPaneSettings(pane);
  pane->stackDepth = 0;
  RegisterOutputServerClass();
  InitPaneMetrics(hostFrame, &pane->metrics);
  if (!pane->editFont) CreateOutputFont(pane, pane->metrics.dpi);
  RECT r = {};
  PaneRectInHost(hostFrame, OUTPUT_PANE_HOST_ID, pane->links.view->outputPaneSide, &r);
  HWND host = GetDlgItem(hostFrame, OUTPUT_PANE_HOST_ID);
  if (!host) return E_FAIL;
  HWND window = CreateWindowExW(0, kServerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, host,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(PANE_WINDOW_ID)), g_outputPaneModule, pane);
  if (!window) return E_FAIL;
  pane->paneWindow = window;
  FetchEditorFolder(pane);
  CreateOutputEdit(pane, 0);
  pane->AttachToHost(hostFrame);
  if (!(flags & PANE_FLAG_NO_FOCUS)) RequestPaneFocus(window);
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

// --- the edits -----------------------------------------------------------------------------------

void LayoutOutputEdit(OUTPUTPANE_SV* pane) {
  if (!pane->currentEdit || !pane->paneWindow) return;
  RECT client;
  GetClientRect(pane->paneWindow, &client);
  const int top = CaptionHeight(pane);
  int height = client.bottom - top;
  if (height < 0) height = 0;
  MoveWindow(pane->currentEdit, 0, top, client.right, height, TRUE);
}

void DestroyOutputEdits(OUTPUTPANE_SV* pane) {
  if (pane->currentEdit) DestroyWindow(pane->currentEdit);
  pane->currentEdit = nullptr;
  for (int i = 0; i < pane->stackDepth; ++i)
    if (pane->editStack[i]) DestroyWindow(pane->editStack[i]);
  pane->stackDepth = 0;
}

void CreateOutputEdit(OUTPUTPANE_SV* pane, int keepOld) {
  if (!keepOld) DestroyOutputEdits(pane);
  pane->currentEdit = nullptr;
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, L"EDIT", L"", OUTPUT_EDIT_STYLE, 0, 0, 0, 0,
                              pane->paneWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(OUTPUT_EDIT_ID)),
                              g_outputPaneModule, nullptr);
  if (!edit) return;
  SubclassOutputEdit(edit);
  if (pane->editFont) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(pane->editFont), FALSE);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  int tabStop = 4;
  SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  pane->currentEdit = edit;
  LayoutOutputEdit(pane);
  Repaint(pane);
}

void RecreateOutputEdit(OUTPUTPANE_SV* pane) {
  WCHAR* text = nullptr;
  if (pane->currentEdit) {
    int length = GetWindowTextLengthW(pane->currentEdit);
    text = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (length + 1) * sizeof(WCHAR)));
    if (text) GetWindowTextW(pane->currentEdit, text, length + 1);
  }
  CreateOutputEdit(pane, 0);
  if (text) {
    if (pane->currentEdit) SetWindowTextW(pane->currentEdit, text);
    TW_FREE(text);
  }
}

HRESULT PushOutputNow(OUTPUTPANE_SV* pane) {
  if (pane->stackDepth >= OUTPUT_PANE_STACK_MAX || !pane->currentEdit) return E_FAIL;
  HWND pushed = pane->currentEdit;
  pane->editStack[pane->stackDepth++] = pushed;
  CreateOutputEdit(pane, 1);
  if (!pane->currentEdit) {
    // No fresh edit: the pushed one stays current.
    pane->currentEdit = pane->editStack[--pane->stackDepth];
    return E_FAIL;
  }
  ShowWindow(pushed, SW_HIDE);
  return 0;
}

HRESULT PopOutputNow(OUTPUTPANE_SV* pane) {
  if (pane->stackDepth <= 0) return E_FAIL;
  HWND popped = pane->editStack[--pane->stackDepth];
  pane->editStack[pane->stackDepth] = nullptr;
  ShowWindow(popped, SW_SHOWNA);
  if (pane->currentEdit) DestroyWindow(pane->currentEdit);
  pane->currentEdit = popped;
  LayoutOutputEdit(pane);
  Repaint(pane);
  return 0;
}

void CreateOutputFont(OUTPUTPANE_SV* pane, int dpi) {
  if (pane->editFont) DeleteObject(pane->editFont);
  LOGFONTW lf = {};
  if (pane->font.custom && pane->font.face[0]) {
    lf.lfHeight = -((dpi * pane->font.tenths / 10 + 36) / 72);
    InternalToWideN(lf.lfFaceName, pane->font.face, LF_FACESIZE);
  } else {
    lf.lfHeight = dpi <= 96 ? 12 : dpi * 12 / 96;
    lstrcpyW(lf.lfFaceName, L"Courier");
  }
  lf.lfCharSet = pane->metrics.charset;
  pane->editFont = CreateFontIndirectW(&lf);
}

void SetPaneFolder(OUTPUTPANE_SV* pane, const char* folder) {
  if (pane->paneFolder) TW_FREE(pane->paneFolder);
  pane->paneFolder = nullptr;
  if (!folder) return;
  size_t n = strlen(folder);
  pane->paneFolder = static_cast<char*>(TW_ALLOC(LMEM_FIXED, n + 1));
  if (pane->paneFolder) memcpy(pane->paneFolder, folder, n + 1);
}

void FetchEditorFolder(OUTPUTPANE_SV* pane) {
  char folder[260];
  RequestEditorFolder(PaneEditorFrame(pane->paneWindow), folder, sizeof folder);
  SetPaneFolder(pane, folder);
}

void CloseOutputPane(OUTPUTPANE_SV* pane) {
  HWND window = pane->paneWindow;
  if (!window) return;
  HWND parent = GetParent(window);
  DWORD own = GetCurrentThreadId();
  DWORD parentThread = parent ? GetWindowThreadProcessId(parent, nullptr) : own;
  if (parentThread != own) AttachThreadInput(own, parentThread, FALSE);
  SendPaneRequest(window, pane->links.paneIndex, PANEREQ_OUTHOST_CLOSE, 0);
}

void OutputPaneCaption(const OUTPUTPANE_SV* pane, WCHAR* buffer, int size) {
  lstrcpynW(buffer, pane->busy ? L"Output  Processing..." : L"Output", size);
}
