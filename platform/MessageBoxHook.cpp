#include "platform/MessageBoxHook.h"

#include "platform/WindowUtil.h"

#include <atomic>

static std::atomic<PlatformMessageBoxHookFn> g_messageBoxHook{nullptr};

PlatformMessageBoxHookFn SetPlatformMessageBoxHook(PlatformMessageBoxHookFn hook) {
  return g_messageBoxHook.exchange(hook);
}

int PlatformMessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT flags) {
  PlatformMessageBoxHookFn hook = g_messageBoxHook.load();
  if (hook) {
    int answer = hook(owner, text, caption, flags);
    if (answer != 0) return answer;
  }
  const int answer = MessageBoxW(owner, text, caption, flags);
  RepaintFrameAfterPopup(owner);
  return answer;
}

// Narrow boxes carry ANSI texts; they are widened here as the system's narrow box would
// widen them, so that the hook compares one kind of string whichever wrapper the caller
// used, and only the wide call above shows a box.
int PlatformMessageBoxA(HWND owner, const char* text, const char* caption, UINT flags) {
  auto widen = [](const char* s, WCHAR* inlineBuf, int inlineUnits) -> WCHAR* {
    if (!s) return nullptr;
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) {
      inlineBuf[0] = 0;
      return inlineBuf;
    }
    WCHAR* out = n <= inlineUnits ? inlineBuf : static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, n * sizeof(WCHAR)));
    if (!out) {
      // Short of memory the box still shows, with as much of its text as fits.
      MultiByteToWideChar(CP_ACP, 0, s, -1, inlineBuf, inlineUnits - 1);
      inlineBuf[inlineUnits - 1] = 0;
      return inlineBuf;
    }
    MultiByteToWideChar(CP_ACP, 0, s, -1, out, n);
    return out;
  };
  WCHAR textBuf[512], captionBuf[128];
  WCHAR* wtext = widen(text, textBuf, 512);
  WCHAR* wcaption = widen(caption, captionBuf, 128);
  int answer = PlatformMessageBoxW(owner, wtext, wcaption, flags);
  if (wtext && wtext != textBuf) LocalFree(wtext);
  if (wcaption && wcaption != captionBuf) LocalFree(wcaption);
  return answer;
}

bool EscapeMeansNoInBox(int code, LPARAM lParam) {
  if (code != MSGF_DIALOGBOX) return false;
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return false;
  HWND box = GetAncestor(msg->hwnd, GA_ROOT);
  // Boxes may keep unused buttons as hidden children: only shown ones count.
  auto shown = [box](int id) {
    HWND button = GetDlgItem(box, id);
    return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
  };
  if (!box || !shown(IDYES) || !shown(IDNO) || shown(IDCANCEL)) return false;
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  msg->message = WM_NULL;
  return true;
}
