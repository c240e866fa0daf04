// WindowTextProbe.dll: a test library loaded into a running editor. ReadSelection asks
// the text window what a drag would carry (the selected line's text, a block of this
// process) and copies it out; ReadTimers copies the list of live timers the program
// exports, ReadOwnCaret what its own-drawn caret layer holds, WaitForCaretPhase until
// the layer's caret stands in a blink phase, ReadHeadline the headline the bar paints,
// ReadShownMenu the state of items of the shown popup menu (menus are the process's own),
// ReadCaption how a window's caption stands drawn (active or inactive colours);
// AnswerResultReading stands in for the input method's reading of a result.
#include <windows.h>

#include "platform/Messages.h"
#include "app/tests/OwnFrame.h"
#include "window/tests/TextProbe.h"
#include "window/Ime.h"

namespace {

TextProbeBlock* Block() {
  static TextProbeBlock* block;
  if (!block) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, kTextProbeBlockName);
    if (mapping) block = static_cast<TextProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
  }
  return block;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI ReadSelection(void*) {
  TextProbeBlock* block = Block();
  HWND frame = FindOwnFrame();
  HWND text = frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
  if (!block || !text) return 0;
  block->selectionUnits = -1;
  HGLOBAL data = reinterpret_cast<HGLOBAL>(SendMessageW(text, WMX_DRAG_QUERY, 1, 0));
  if (!data) return 1;
  const WCHAR* units = static_cast<const WCHAR*>(GlobalLock(data));
  LONG n = 0;
  while (units && units[n] && n < 511) {
    block->selection[n] = units[n];
    ++n;
  }
  block->selection[n] = 0;
  block->selectionUnits = n;
  GlobalUnlock(data);
  GlobalFree(data);
  return 1;
}

extern "C" __declspec(dllexport) DWORD WINAPI ReadTimers(void*) {
  TextProbeBlock* block = Block();
  using List = int (*)(UINT*, int);
  auto list = reinterpret_cast<List>(GetProcAddress(GetModuleHandleW(nullptr), "EditorLiveTimers"));
  if (!block || !list) return 0;
  block->timerCount = list(block->timers, 64);
  return 1;
}

// The text window's input context as this thread may read it (the window's own thread
// owns it; reading it from another thread of the process is allowed).
extern "C" __declspec(dllexport) DWORD WINAPI ReadIme(void*) {
  TextProbeBlock* block = Block();
  HWND frame = FindOwnFrame();
  HWND text = frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
  if (!block || !text) return 0;
  block->imeRead = 0;
  HIMC imc = ImmGetContext(text);
  if (!imc) return 2;
  block->imeOpen = ImmGetOpenStatus(imc) ? 1 : 0;
  block->imeRead = ImmGetCompositionWindow(imc, &block->imeForm) ? 1 : 0;
  memset(block->imeComposition, 0, sizeof block->imeComposition);
  block->imeCompositionBytes = ImmGetCompositionStringW(imc, GCS_COMPSTR, block->imeComposition,
                                                        sizeof block->imeComposition - sizeof(WCHAR));
  ImmReleaseContext(text, imc);
  return 1;
}

extern "C" __declspec(dllexport) DWORD WINAPI ReadOwnCaret(void*) {
  TextProbeBlock* block = Block();
  using Read = int (*)(OwnCaretInfo*);
  auto read = reinterpret_cast<Read>(GetProcAddress(GetModuleHandleW(nullptr), "EditorOwnCaret"));
  if (!block || !read) return 0;
  block->ownCaretMode = read(&block->ownCaret);
  return 1;
}

// Watches the caret layer every few milliseconds until its rectangle stands in the wanted
// blink phase, for up to 5 s (a bound, not a measured time): a blink phase is shorter
// than a call into this process.
extern "C" __declspec(dllexport) DWORD WINAPI WaitForCaretPhase(void*) {
  TextProbeBlock* block = Block();
  using Read = int (*)(OwnCaretInfo*);
  auto read = reinterpret_cast<Read>(GetProcAddress(GetModuleHandleW(nullptr), "EditorOwnCaret"));
  if (!block || !read) return 0;
  block->phaseSeen = 0;
  const DWORD start = GetTickCount();
  do {
    OwnCaretInfo info = {};
    read(&info);
    if (EqualRect(&info.rect, &block->phaseRect) && (info.inverted != 0) == (block->phaseInverted != 0)) {
      block->phaseSeen = 1;
      break;
    }
    Sleep(2);
  } while (GetTickCount() - start < 5000);
  return 1;
}

// The caption as the window draws it: copied into a bitmap of the window's size, the
// pixels of its first three rows inside the border counted by the caption colours.
extern "C" __declspec(dllexport) DWORD WINAPI ReadCaption(void*) {
  TextProbeBlock* block = Block();
  if (!block) return 0;
  block->captionActive = block->captionInactive = -1;
  HWND window = block->captionWindow;
  RECT r;
  if (!IsWindow(window) || !GetWindowRect(window, &r)) return 0;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, w, h, BLACKNESS);
  // What the window drew of its frame, read from its own surface (the screen of this test
  // bed may not show it).
  if (HDC own = GetWindowDC(window)) {
    BitBlt(dc, 0, 0, w, h, own, 0, 0, SRCCOPY);
    ReleaseDC(window, own);
  }
  WINDOWINFO info = {sizeof info};
  GetWindowInfo(window, &info);
  const COLORREF active[2] = {GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_GRADIENTACTIVECAPTION)};
  const COLORREF inactive[2] = {GetSysColor(COLOR_INACTIVECAPTION), GetSysColor(COLOR_GRADIENTINACTIVECAPTION)};
  LONG a = 0, n = 0;
  const int x0 = static_cast<int>(info.cxWindowBorders), y0 = static_cast<int>(info.cyWindowBorders);
  for (int y = y0; y < y0 + 3 && y < h; ++y)
    for (int x = x0; x < w - x0; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c == active[0] || c == active[1]) ++a;
      else if (c == inactive[0] || c == inactive[1]) ++n;
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  block->captionActive = a;
  block->captionInactive = n;
  return 1;
}

extern "C" __declspec(dllexport) DWORD WINAPI ReadHeadline(void*) {
  TextProbeBlock* block = Block();
  using Read = int (*)(WCHAR*, int);
  auto read = reinterpret_cast<Read>(GetProcAddress(GetModuleHandleW(nullptr), "EditorHeadlineText"));
  if (!block || !read) return 0;
  block->headlineUnits = read(block->headline, 300);
  return 1;
}

// Every reading of the colouring's clock runs the argument's milliseconds ahead.
extern "C" __declspec(dllexport) DWORD WINAPI SkewColorClock(void* milliseconds) {
  using Skew = void (*)(DWORD);
  auto skew = reinterpret_cast<Skew>(GetProcAddress(GetModuleHandleW(nullptr), "EditorSkewColorClock"));
  if (!skew) return 0;
  skew(static_cast<DWORD>(reinterpret_cast<uintptr_t>(milliseconds)));
  return 1;
}

namespace {

LONG MenuItemState(HMENU menu, UINT id, int depth) {
  MENUITEMINFOW info = {sizeof info, MIIM_STATE | MIIM_FTYPE};
  if (GetMenuItemInfoW(menu, id, FALSE, &info))
    return static_cast<LONG>(info.fState | (info.fType & MFT_RADIOCHECK ? 0x10000000u : 0u));
  if (depth > 3) return -1;
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (HMENU sub = GetSubMenu(menu, i)) {
      const LONG state = MenuItemState(sub, id, depth + 1);
      if (state != -1) return state;
    }
  return -1;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI ReadShownMenu(void*) {
  TextProbeBlock* block = Block();
  if (!block) return 0;
  HMENU menu = nullptr;
  for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w && !menu; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == GetCurrentProcessId() && IsWindowVisible(w)) menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
  }
  if (!menu) return 2;
  for (int i = 0; i < 8 && block->menuIds[i]; ++i) block->menuStates[i] = MenuItemState(menu, block->menuIds[i], 0);
  return 1;
}

namespace {

UINT ImeProbeMessage() {
  static const UINT message = RegisterWindowMessageW(L"TwTextProbeImeOp");
  return message;
}

// Runs on the text window's thread, before the window sees the probe's message: the input
// context answers only the thread that owns it.
LRESULT CALLBACK ImeOpHook(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  TextProbeBlock* block = Block();
  if (code == HC_ACTION && call && block && call->message == ImeProbeMessage()) {
    HIMC imc = ImmGetContext(call->hwnd);
    BOOL done = FALSE;
    if (imc) {
      switch (block->imeOp) {
        case IME_PROBE_SET: {
          const DWORD bytes = static_cast<DWORD>(wcslen(block->imeComposition) * sizeof(WCHAR));
          if (!ImmGetOpenStatus(imc)) ImmSetOpenStatus(imc, TRUE);
          done = ImmSetCompositionStringW(imc, SCS_SETSTR, block->imeComposition, bytes, nullptr, 0);
          break;
        }
        case IME_PROBE_COMPLETE: done = ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0); break;
        case IME_PROBE_CANCEL: done = ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0); break;
      }
      ImmReleaseContext(call->hwnd, imc);
    }
    block->imeOpDone = done ? 1 : 0;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ImeOpHook), &module);
  return module;
}

}  // namespace

// The block's imeOp on the text window's own thread (through a hook of that thread and a
// message sent to the window); what the input method then sends the window has been handled
// when this returns.
extern "C" __declspec(dllexport) DWORD WINAPI ImeOnWindowThread(void*) {
  TextProbeBlock* block = Block();
  HWND frame = FindOwnFrame();
  HWND text = frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
  if (!block || !text) return 0;
  block->imeOpDone = -1;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, ImeOpHook, ThisModule(), GetWindowThreadProcessId(text, nullptr));
  if (!hook) return 0;
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(text, ImeProbeMessage(), 0, 0, SMTO_NORMAL, 10000, &ignored);
  UnhookWindowsHookEx(hook);
  return 1;
}

namespace {

decltype(ImeResultCalls::getStringW) g_systemGetString;

// The program's query of the result's reading answered from the block; every other query
// goes to the input method.
LONG WINAPI GetStringStandIn(HIMC imc, DWORD kind, LPVOID buffer, DWORD bytes) {
  TextProbeBlock* block = Block();
  if (kind != GCS_RESULTREADSTR || !block || !block->imeReading[0]) return g_systemGetString(imc, kind, buffer, bytes);
  const DWORD need = static_cast<DWORD>(wcslen(block->imeReading) * sizeof(WCHAR));
  if (buffer && bytes) memcpy(buffer, block->imeReading, need < bytes ? need : bytes);
  return static_cast<LONG>(buffer && bytes && bytes < need ? bytes : need);
}

}  // namespace

// The test bed's input method reports no reading of a result: from now on the program reads
// the block's (imeReading) in its place.
extern "C" __declspec(dllexport) DWORD WINAPI AnswerResultReading(void*) {
  using Calls = ImeResultCalls* (*)();
  auto calls = reinterpret_cast<Calls>(GetProcAddress(GetModuleHandleW(nullptr), "EditorImeResultCalls"));
  ImeResultCalls* table = calls ? calls() : nullptr;
  if (!Block() || !table) return 0;
  if (table->getStringW != GetStringStandIn) {
    g_systemGetString = table->getStringW;
    table->getStringW = GetStringStandIn;
  }
  return 1;
}

extern "C" __declspec(dllexport) DWORD WINAPI ReadImeInline(void*) {
  TextProbeBlock* block = Block();
  using Read = int (*)(ImeInlineInfo*);
  auto read = reinterpret_cast<Read>(GetProcAddress(GetModuleHandleW(nullptr), "EditorImeInline"));
  if (!block || !read) return 0;
  return static_cast<DWORD>(read(&block->inlineInfo));
}
