// The "TW32CLIENT" text window.
#include "app/AppShell.h"
#include "app/Messages.h"
#include "app/ShellPaths.h"
#include "app/WindowView.h"
#include "draw/PaintRows.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "config/SettingsAccessors.h"
#include "platform/CrashReport.h"
#include "config/KeyTable.h"
#include "window/KeyDispatch.h"
#include "app/WindowWrappers.h"
#include "text/CaretCommands.h"
#include "text/CaretLayer.h"
#include "platform/WideApi.h"
#include "window/WindowProcs.h"

constexpr UINT_PTR kHangCheckTimer = 13;

LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = WindowInstance(window, message, lParam);
  if (!instance || message == WM_NCCREATE) return DefWindowProcW(window, message, wParam, lParam);
  TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, window, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      instance->hwndClient = window;
      OpenWindowView(instance, window);
      if (g_fHangCheckPending) SetTimer(window, kHangCheckTimer, 100, nullptr);
      break;
    case WM_SIZE:
      SizeWindowView(instance, LOWORD(lParam), HIWORD(lParam));
      break;
    case WMX_CONFIG_CHANGED:
      WindowViewConfigChanged(instance);
      break;
    case WM_TIMER:
      if (wParam == kHangCheckTimer) {
        // The window stands: the next start need not suspect a hang.
        KillTimer(window, kHangCheckTimer);
        if (g_fHangCheckPending) {
          g_fHangCheckPending = 0;
          WriteHangCheck(0x80000000u, 0);
        }
      }
      break;
    case WM_ERASEBKGND:
      result = 1;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (instance->view.colors.current) PaintTextRows(&instance->view, dc, &ps.rcPaint);
      else FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
      EndPaint(window, &ps);
      break;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(instance->cursors[2] ? instance->cursors[2] : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM)));
        result = TRUE;
      } else {
        result = DefWindowProcW(window, message, wParam, lParam);
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // An assigned key runs its command; the others keep their usual meaning.
      int ran = 0;
      ExecuteKeyCommand(instance, static_cast<UINT>(wParam), KEYFLAG_LIVE | (lParam & KEYFLAG_ALT), &ran);
      // A caret key left free by the assignment keeps its built-in move.
      const int caretCommand = (ran || message == WM_SYSKEYDOWN)
                                   ? 0
                                   : CaretKeyCommand(static_cast<UINT>(wParam), IsKeyDown(instance, VK_CONTROL));
      if (caretCommand) {
        DiscardKeyMessages();
        SendCommand(instance->hwndFrame, static_cast<WPARAM>(caretCommand));
      } else if (!ran) {
        result = DefWindowProcW(window, message, wParam, lParam);
      }
      break;
    }
    case WM_SETFOCUS:
      CaretOnSetFocus(&instance->caret);
      break;
    case WM_KILLFOCUS:
      CaretOnKillFocus(&instance->caret);
      instance->caret.fFocus = 0;
      break;
    case WMX_QUERY_CARET_PIXEL: {
      POINT at = {};
      if (instance->caret.text) CaretPixelPos(&instance->caret, &at, 0, 0);
      result = static_cast<LRESULT>((static_cast<uint32_t>(at.y & 0xFFFF) << 16) | static_cast<uint32_t>(at.x & 0xFFFF));
      break;
    }
    case WMX_QUERY_MODIFIED:
      result = 0;
      break;
    case WMX_QUERY_MODULEPATH: {
      // The program path of this process into the asker's block, bounded by what it can hold.
      HANDLE block = reinterpret_cast<HANDLE>(wParam);
      SIZE_T readable = 0;
      char* view = static_cast<char*>(MapReceivedBlock(block, &readable));
      if (view && readable > 0) {
        char path[MAX_PATH * 2];
        GetModulePathName(nullptr, path, sizeof path);
        CopyTextBounded(view, path, static_cast<int>(readable < sizeof path ? readable : sizeof path) - 1);
      }
      ReleaseReceivedBlock(block, view);
      result = 1;
      break;
    }
    case WM_DESTROY:
      KillTimer(window, kHangCheckTimer);
      CloseWindowView(instance);
      instance->hwndClient = nullptr;
      break;
    default:
      result = DefWindowProcW(window, message, wParam, lParam);
      break;
  }
  TraceWindowMessage(MSGTRACE_RETURN, TRACE_TAG_TEXT_WINDOW, window, message, wParam, lParam);
  return result;
}
