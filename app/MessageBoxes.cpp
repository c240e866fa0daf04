#include <stdio.h>
#include <string.h>

#include "app/AppShell.h"
#include "app/Messages.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

char* LoadStringInternal(UINT id, char* out, int capacity) {
  WCHAR wide[1024];
  int n = LoadStringW(GetModuleHandleW(nullptr), id, wide, 1024);
  if (n <= 0) {
    out[0] = 0;
    return out;
  }
  wide[n] = 0;
  WideToInternalN(out, wide, capacity);
  return out;
}

// --- the message-box hook: Escape in a Yes/No box without Cancel answers No ----------

static HHOOK g_msgBoxHook = nullptr;

static LRESULT CALLBACK MsgBoxFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
      HWND box = GetAncestor(msg->hwnd, GA_ROOT);
      // Boxes may keep unused buttons as hidden children: only shown ones count.
      auto shown = [box](int id) {
        HWND button = GetDlgItem(box, id);
        return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
      };
      if (box && shown(IDYES) && shown(IDNO) && !shown(IDCANCEL)) {
        PostMessageW(box, WM_COMMAND, IDNO, 0);
        msg->message = WM_NULL;
      }
    }
  }
  return CallNextHookEx(g_msgBoxHook, code, wParam, lParam);
}

void BeginMsgBoxHook() {
  if (!g_msgBoxHook) g_msgBoxHook = SetWindowsHookExW(WH_MSGFILTER, MsgBoxFilterProc, nullptr, GetCurrentThreadId());
}

void EndMsgBoxHook() {
  if (g_msgBoxHook) {
    UnhookWindowsHookEx(g_msgBoxHook);
    g_msgBoxHook = nullptr;
  }
}

int AppMessageBox(EditorInstance* instance, HWND owner, const char* text, const char* caption, UINT flags) {
  char defaultCaption[64];
  if (!caption) caption = LoadStringInternal(118, defaultCaption, sizeof defaultCaption);
  if (!owner && instance) owner = instance->hwndTop;
  if (owner) owner = GetLastActivePopup(owner);
  // Bit 0x80 of SpecialFlags shows the box without hooks.
  bool hooks = !instance || !(instance->config.live.fields.env.SpecialFlags & 0x80);
  if (hooks) BeginMsgBoxHook();
  int answer = MessageBoxText(owner, text, caption, flags);
  if (hooks) EndMsgBoxHook();
  return answer;
}

int ShowMessageEx(EditorInstance* instance, const char* text, HWND owner, UINT flags) {
  if (instance) {
    instance->fInMessageBox = 1;
    if (!owner && instance->hwndTop) owner = GetLastActivePopup(instance->hwndTop);
    ReleaseStartMutex(instance);
  }
  int answer;
  if (flags) {
    answer = AppMessageBox(instance, owner, text, nullptr, flags);
  } else {
    BeginMsgBoxHook();
    MessageBoxText(owner, text, nullptr, MB_SETFOREGROUND | MB_ICONERROR);
    EndMsgBoxHook();
    answer = 0;
  }
  if (instance) instance->fInMessageBox = 0;
  return answer;
}

int ShowMessage(EditorInstance* instance, const char* text) {
  ShowMessageEx(instance, text, nullptr, 0);
  return 0;
}

int ShowMessageId(EditorInstance* instance, UINT id) {
  char text[1040];
  LoadStringInternal(id, text, sizeof text);
  return ShowMessage(instance, text);
}

int ShowInternalError(EditorInstance* instance, unsigned line) {
  DWORD error = GetLastError();
  char notEnough[200];
  char text[400];
  snprintf(text, sizeof text, "%s\n\ncode=%u line=%u", LoadStringInternal(12, notEnough, sizeof notEnough),
           static_cast<unsigned>(error), line);
  return ShowMessage(instance, text);
}

int ShowInvalidOption(EditorInstance* instance, char option) {
  char text[300];
  LoadStringInternal(111, text, sizeof text - 2);
  size_t n = strlen(text);
  text[n] = option;
  text[n + 1] = 0;
  return ShowMessage(instance, text);
}
