#include "explorerpane/PaneFrame.h"

#include <string.h>

#include "config/RegistryApi.h"
#include "platform/TextUtil.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/Messages.h"
#include "platform/ProcessIdentity.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

constexpr UINT_PTR kLivenessTimer = 1;
// The hook of PaneMessageBox is per thread: panes of one library run on threads of their own.
thread_local HHOOK t_escapeHook = nullptr;

}  // namespace

// --- the thread ------------------------------------------------------------------------------

HRESULT StartPaneThread(void* object, int flags, HWND serverWindow, uint16_t paneIndex, HWND hostFrame,
                        LPTHREAD_START_ROUTINE threadMain) {
  auto* block = static_cast<PaneStartBlock*>(TW_ALLOC(LPTR, sizeof(PaneStartBlock)));
  if (!block) return 0;
  block->object = object;
  block->flags = flags;
  block->serverWindow = serverWindow;
  block->paneIndex = paneIndex;
  block->hostFrame = hostFrame;
  HANDLE thread = CreateThread(nullptr, PANE_THREAD_STACK, threadMain, block, 0, nullptr);
  if (thread) CloseHandle(thread);
  else FreePaneStartBlock(block);
  return 0;
}

void FreePaneStartBlock(PaneStartBlock* block) {
  if (block) TW_FREE(block);
}

bool RedirectMouseWheel(const MSG* m) {
  if (m->message != WM_MOUSEWHEEL) return false;
  POINT screen;
  GetCursorPos(&screen);
  HWND under = WindowFromPoint(screen);
  HWND base = under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId() ? under : m->hwnd;
  HWND child = base ? ChildWindowFromScreenPoint(base, screen) : nullptr;
  if (!child) return true;
  if (GetWindowThreadProcessId(child, nullptr) != GetCurrentThreadId()) {
    if (m->hwnd && GetTopLevelWindow(child) == GetTopLevelWindow(m->hwnd)) {
      POINT client = screen;
      ScreenToClient(child, &client);
      PostMessageW(child, WM_MOUSEWHEEL, m->wParam, MAKELPARAM(client.x, client.y));
    }
    return true;
  }
  MSG toChild = *m;
  toChild.hwnd = child;
  toChild.lParam = MAKELPARAM(screen.x, screen.y);
  DispatchMessageW(&toChild);
  return true;
}

void RunPaneMessageLoop(HWND* paneWindow) {
  UINT_PTR timer = SetTimer(nullptr, kLivenessTimer, PANE_LIVENESS_MS, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (RedirectMouseWheel(&m)) continue;
    if (m.message == WM_TIMER && !m.hwnd && m.wParam == timer) {
      // The editor frame and its children went with another process.
      if (*paneWindow && !IsWindow(*paneWindow)) break;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (timer) KillTimer(nullptr, timer);
}

void PostPaneClosed(HWND serverWindow, uint16_t paneIndex) {
  if (serverWindow)
    PostMessageW(serverWindow, WMX_PANE_HOSTCMD, (static_cast<WPARAM>(paneIndex) << 16) | PANEHOST_PANECLOSED, 0);
}

// --- the shared blocks and the host ----------------------------------------------------------

void GetPluginFolder(HMODULE library, char* out, int size) {
  out[0] = 0;
  if (!GetModuleFileNameText(library, out, static_cast<DWORD>(size))) return;
  if (char* slash = LastPathSeparator(out)) slash[1] = 0;
  else out[0] = 0;
}

TarnwickSharedMem* OpenHostSharedBlock(HMODULE library) {
  char path[MAX_PATH + 32];
  GetPluginFolder(library, path, MAX_PATH);
  lstrcatA(path, "TARNMSUB.DLL");
  WCHAR wide[MAX_PATH + 32];
  InternalToWideN(wide, path, MAX_PATH + 32);
  HMODULE sub = LoadLibraryW(wide);
  if (!sub) return nullptr;
  typedef void* (*GetBlockFn)();
  auto get = reinterpret_cast<GetBlockFn>(GetProcAddress(sub, HELPERMEM_EXPORT));
  return get ? static_cast<TarnwickSharedMem*>(get()) : nullptr;
}

TarnwickShareMem2ex* OpenShareMem2ex(HANDLE* mapping) {
  *mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, SHAREMEM_NAME);
  if (!*mapping) return nullptr;
  auto* view = static_cast<TarnwickShareMem2ex*>(MapViewOfFile(*mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) return nullptr;
  MEMORY_BASIC_INFORMATION info;
  bool whole = VirtualQuery(view, &info, sizeof info) && info.RegionSize >= sizeof(TarnwickShareMem2ex);
  if (!whole || view->version != SHAREMEM_VERSION) {
    UnmapViewOfFile(view);
    return nullptr;
  }
  return view;
}

int OpenPaneLinks(PaneLinks* links, HMODULE library, uint16_t paneIndex) {
  links->paneIndex = paneIndex;
  links->helper = OpenHostSharedBlock(library);
  links->view = OpenShareMem2ex(&links->shareMapping);
  return links->view ? 1 : 0;
}

HWND ResidentWindowOf(const PaneLinks* links) {
  return links->helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(links->helper->residentWindow)) : nullptr;
}

ITsrTarnwick* EnsureHostServices(PaneLinks* links) {
  if (!links->services && links->helper) {
    HWND resident = ResidentWindowOf(links);
    // The object is made for this process: only a resident window of this process may hand one.
    DWORD process = 0;
    if (resident && GetWindowThreadProcessId(resident, &process) && process == GetCurrentProcessId())
      links->services = reinterpret_cast<ITsrTarnwick*>(SendMessageW(resident, WMX_PANE_HOSTCMD, PANEHOST_GETSERVICES, 0));
  }
  return links->services;
}

int ReleasePaneLinks(PaneLinks* links) {
  if (links->shareMapping) {
    if (links->view) UnmapViewOfFile(links->view);
    CloseHandle(links->shareMapping);
    links->view = nullptr;
    links->shareMapping = nullptr;
  }
  if (links->services) {
    links->services->Release();
    links->services = nullptr;
  }
  return 0;
}

void BindPaneRegistryApi(HMODULE library) {
  char path[MAX_PATH + 32];
  GetPluginFolder(library, path, MAX_PATH);
  lstrcatA(path, "TwRegIni.dll");
  BindRegistryApiFrom(path);
}

// --- requests to the editor ------------------------------------------------------------------

HWND PaneEditorFrame(HWND paneWindow) {
  HWND host = paneWindow ? GetParent(paneWindow) : nullptr;
  HWND frame = host ? GetParent(host) : nullptr;
  return frame ? frame : FindEditorFrame(paneWindow);
}

LRESULT SendPaneRequest(HWND paneWindow, uint16_t paneIndex, WPARAM code, LPARAM lParam) {
  HWND frame = PaneEditorFrame(paneWindow);
  if (!frame) return 0;
  return SendMessageW(frame, WMX_PANE_REQUEST, (static_cast<WPARAM>(paneIndex) << 16) | code, lParam);
}

void RequestPaneFocus(HWND paneWindow) {
  if (HWND frame = FindEditorFrame(paneWindow))
    SendMessageW(frame, WMX_PANE_REQUEST, PANEREQ_SETFOCUS, reinterpret_cast<LPARAM>(paneWindow));
}

void RequestEditorFolder(HWND editorFrame, char* out, int size) {
  char folder[260];
  RequestTextViaMapping(editorFrame, WMX_QUERY_FOLDER, folder, sizeof folder);
  if (static_cast<unsigned char>(folder[0]) == NO_ANSWER_MARK0) folder[0] = 0;
  lstrcpynA(out, folder, size);
}

int IsSentByHostEditor(HWND paneWindow, UINT message) {
  if ((InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != ISMEX_SEND) return 0;
  HWND frame = PaneEditorFrame(paneWindow);
  DWORD process = 0;
  if (!frame || !GetWindowThreadProcessId(frame, &process) || process == GetCurrentProcessId()) return 0;
  WCHAR program[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH * 2);
  if (!n || n >= MAX_PATH * 2) return 0;
  if (!ProcessRunsProgram(process, program) || !ProcessOfSameUser(process)) return 0;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(frame, WMX_CONFIRM_SENDER, message, reinterpret_cast<LPARAM>(paneWindow), SMTO_ABORTIFHUNG,
                           1000, &answer))
    return 0;
  return answer == 1;
}

// --- screen values ---------------------------------------------------------------------------

void InitPaneMetrics(HWND hostFrame, PaneMetrics* m) {
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = 340;  // the form without iPaddedBorderWidth
  LOGFONTW font;
  SetLastError(0);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
    font = ncm.lfMenuFont;
  } else {
    font = LOGFONTW{};
    font.lfHeight = -12;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(font.lfFaceName, L"MS UI Gothic");
  }
  if (m->menuFont) DeleteObject(m->menuFont);
  m->menuFont = CreateFontIndirectW(&font);
  HDC dc = GetWindowDC(hostFrame);
  m->dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (m->dpi <= 0) m->dpi = 96;
  m->buttonSize = m->dpi >= 192 ? 32 : (m->dpi >= 144 ? 24 : 16);
  if (dc) {
    HGDIOBJ old = SelectObject(dc, m->menuFont);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    m->avgCharWidth = tm.tmAveCharWidth;
    m->charHeight = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(hostFrame, dc);
  } else {
    m->avgCharWidth = 6;
    m->charHeight = 12;
  }
  CHARSETINFO info = {};
  m->charset = TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(GetACP())), &info, TCI_SRCCODEPAGE)
                   ? static_cast<BYTE>(info.ciCharset)
                   : SHIFTJIS_CHARSET;
}

int PaneRectInHost(HWND hostFrame, int hostId, int dockSide, RECT* out) {
  HWND host = GetDlgItem(hostFrame, hostId);
  if (!host) return 0;
  RECT r;
  GetClientRect(host, &r);
  int x = r.left, y = r.top + 2, width = r.right - r.left, height = r.bottom - r.top - 2;
  switch (dockSide) {
    case 0: width -= 3; break;
    case 1: x += 3; width -= 3; break;
    case 2: height -= 3; break;
    default: break;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  *out = {x, y, x + width, y + height};
  return 1;
}

// --- the caption buttons -----------------------------------------------------------------------

void CaptionButtonRects(HWND window, const PaneMetrics* m, RECT* menu, RECT* close) {
  RECT client;
  GetClientRect(window, &client);
  const int c = m->dpi >= 192 ? 16 : (m->dpi >= 144 ? 12 : 8);
  *close = {client.right - (c + 4), 0, client.right, m->buttonSize};
  *menu = {close->left - m->buttonSize, 0, close->left, m->buttonSize};
}

int HitTestCaptionButtons(HWND window, const PaneMetrics* m, int x, int y) {
  if (y < 0 || y >= m->buttonSize) return CAPTION_HIT_NONE;
  RECT menu, close;
  CaptionButtonRects(window, m, &menu, &close);
  POINT p = {x, y};
  if (PtInRect(&close, p)) return CAPTION_HIT_CLOSE;
  if (PtInRect(&menu, p)) return CAPTION_HIT_MENU;
  return CAPTION_HIT_NONE;
}

void InvalidateCaptionButtons(HWND window, const PaneMetrics* m) {
  RECT client;
  GetClientRect(window, &client);
  RECT band = {0, 0, client.right, m->buttonSize};
  InvalidateRect(window, &band, FALSE);
}

namespace {

// The two glyphs drawn pixel by pixel at their scaled size, centred in the button: a
// down-pointing triangle (the menu) and a diagonal cross (close).
void DrawTriangle(HDC dc, const RECT& cell, int width, int height, HBRUSH brush) {
  int x0 = (cell.left + cell.right - width) / 2, y0 = (cell.top + cell.bottom - height) / 2;
  for (int row = 0; row < height; ++row) {
    int inset = row * width / (2 * height);
    if (width - 2 * inset <= 0) break;
    RECT line = {x0 + inset, y0 + row, x0 + width - inset, y0 + row + 1};
    FillRect(dc, &line, brush);
  }
}

void DrawCross(HDC dc, const RECT& cell, int size, HBRUSH brush) {
  int x0 = (cell.left + cell.right - size) / 2, y0 = (cell.top + cell.bottom - size) / 2;
  for (int i = 0; i < size; ++i) {
    RECT a = {x0 + i, y0 + i, x0 + i + 1, y0 + i + 1};
    RECT b = {x0 + size - 1 - i, y0 + i, x0 + size - i, y0 + i + 1};
    FillRect(dc, &a, brush);
    FillRect(dc, &b, brush);
  }
}

}  // namespace

void DrawCaptionButtons(HWND window, HDC dc, const PaneMetrics* m, COLORREF colour, int dragState) {
  RECT menu, close;
  CaptionButtonRects(window, m, &menu, &close);
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  HBRUSH brush = CreateSolidBrush(colour);
  const int hit = HitTestCaptionButtons(window, m, cursor.x, cursor.y);
  int crossSize = m->dpi >= 192 ? 10 : (m->dpi >= 144 ? 7 : 5);
  if (dragState == CAPTION_CLOSE_PRESSED && hit == CAPTION_HIT_CLOSE) OffsetRect(&close, 1, 1);
  DrawCross(dc, close, crossSize, brush);
  int triWidth = m->dpi >= 192 ? 11 : (m->dpi >= 144 ? 7 : 5);
  int triHeight = m->dpi >= 192 ? 6 : (m->dpi >= 144 ? 4 : 3);
  if (dragState == CAPTION_MENU_PRESSED && hit == CAPTION_HIT_MENU) OffsetRect(&menu, 1, 1);
  DrawTriangle(dc, menu, triWidth, triHeight, brush);
  DeleteObject(brush);
}

// --- the message box ---------------------------------------------------------------------------

namespace {

LRESULT CALLBACK EscapeMeansNoProc(int code, WPARAM wParam, LPARAM lParam) {
  EscapeMeansNoInBox(code, lParam);
  return CallNextHookEx(t_escapeHook, code, wParam, lParam);
}

}  // namespace

int PaneMessageBox(HWND owner, const WCHAR* text, UINT style) {
  bool installed = false;
  if (!t_escapeHook) {
    t_escapeHook = SetWindowsHookExW(WH_MSGFILTER, EscapeMeansNoProc, nullptr, GetCurrentThreadId());
    installed = t_escapeHook != nullptr;
  }
  int answer = PlatformMessageBoxW(owner, text, L"Vessa Editor", style);
  if (installed) {
    UnhookWindowsHookEx(t_escapeHook);
    t_escapeHook = nullptr;
  }
  return answer;
}

// --- shared rules ------------------------------------------------------------------------------

bool IsPaneKeptCommand(int c) {
  if (c >= 14 && c <= 33) return true;
  static const int kept[] = {161, 162, 170, 171, 185, 186, 197, 198, 200, 203, 204, 365, 369, 370, 376, 377};
  for (int k : kept)
    if (c == k) return true;
  return false;
}


// --- what both libraries' exports and windows share --------------------------------------------

bool WindowOfThisProcess(HWND window) {
  DWORD process = 0;
  return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

LRESULT SendExportRequest(HWND editor, WPARAM code, LPARAM lParam) {
  return editor ? SendMessageW(editor, WMX_PANE_REQUEST, code, lParam) : 0;
}

LRESULT PaneEditColors(const PaneColorSetting* color, HBRUSH* brush, HDC dc) {
  if (!color->custom) return 0;
  SetTextColor(dc, color->text & 0xFFFFFF);
  SetBkColor(dc, color->background & 0xFFFFFF);
  if (!*brush) *brush = CreateSolidBrush(color->background & 0xFFFFFF);
  return reinterpret_cast<LRESULT>(*brush);
}

// --- settings values ---------------------------------------------------------------------------

uint32_t ParseHex8(const char** p) {
  uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    char c = **p;
    int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
    if (digit < 0) break;
    value = value * 16 + static_cast<uint32_t>(digit);
    ++*p;
  }
  return value;
}

void ParsePaneFont(const char* text, PaneFontSetting* out) {
  *out = PaneFontSetting{};
  if (!text || !text[0]) return;
  out->custom = 1;
  // "whole" up to the first '.' or ','; whatever follows that separator up to the next
  // ',' is the tenths, and only what follows that ',' is the face. So "12,Face" has no
  // face: the text after its only comma is taken as the tenths.
  const char* p = text;
  int whole = 0;
  while (*p >= '0' && *p <= '9') whole = whole * 10 + (*p++ - '0');
  while (*p && *p != '.' && *p != ',') ++p;
  int tenths = 0;
  if (*p) {
    ++p;
    while (*p >= '0' && *p <= '9') tenths = tenths * 10 + (*p++ - '0');
    while (*p && *p != ',') ++p;
  }
  out->tenths = whole * 10 + tenths;
  if (*p == ',') {
    ++p;
    int n = 0;
    while (p[n] && p[n] != ',' && n < 31) {
      out->face[n] = p[n];
      ++n;
    }
    out->face[n] = 0;
  }
}

void FormatPaneFont(const PaneFontSetting* font, char* out, int size) {
  if (!font->custom) {
    if (size > 0) out[0] = 0;
    return;
  }
  wsprintfA(out, "%d.%d,%s", font->tenths / 10, font->tenths % 10, font->face);
  (void)size;
}

void ParsePaneColor(const char* text, PaneColorSetting* out) {
  out->custom = 0;
  out->text = 0;
  out->background = 0xFFFFFF;
  if (!text || !text[0]) return;
  out->custom = 1;
  const char* p = text;
  out->text = ParseHex8(&p);
  out->background = ParseHex8(&p);
}

void FormatPaneColor(const PaneColorSetting* color, char* out, int size) {
  if (!color->custom) {
    if (size > 0) out[0] = 0;
    return;
  }
  wsprintfA(out, "%08X%08X", color->text, color->background);
}

