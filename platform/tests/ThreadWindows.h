// The windows a thread shows: its boxes, dialogs, sheets and open menus.
#pragma once
#include <windows.h>

// The first visible top-level window of the thread of the class ("#32770" a dialog or a
// box, "#32768" an open menu) and, when caption is given, of that caption; null when none.
// The caption is read without a message, so a window of the asking thread does not have to
// answer.
inline HWND VisibleThreadWindow(DWORD thread, const WCHAR* className, const WCHAR* caption = nullptr) {
  struct Search {
    const WCHAR* className;
    const WCHAR* caption;
    HWND found;
  } search = {className, caption, nullptr};
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        WCHAR cls[64] = L"", text[128] = L"";
        if (!IsWindowVisible(window) || !GetClassNameW(window, cls, 64) || lstrcmpW(cls, s->className) != 0)
          return TRUE;
        InternalGetWindowText(window, text, 128);
        if (s->caption && lstrcmpW(text, s->caption) != 0) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
