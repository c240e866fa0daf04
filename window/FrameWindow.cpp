// The "Tarnwick32Class" frame: the editor's top-level window (and the resident
// window). It holds the text window and lays it out.
#include "app/AppShell.h"
#include "app/EditorProcesses.h"
#include "app/Messages.h"
#include "app/WindowPlacement.h"
#include "app/WindowWrappers.h"
#include "platform/CrossProcess.h"
#include "platform/CrashReport.h"
#include "text/CaretCommands.h"
#include "window/HistoryMenus.h"
#include "window/MenuBar.h"
#include "window/MenuParts.h"
#include "window/WindowProcs.h"

static void LayoutClient(EditorInstance* instance) {
  if (!instance->hwndClient) return;
  RECT r;
  GetClientRect(instance->hwndFrame, &r);
  SetWindowPos(instance->hwndClient, nullptr, 0, 0, r.right, r.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = WindowInstance(window, message, lParam);
  if (!instance || message == WM_NCCREATE) return DefWindowProcW(window, message, wParam, lParam);
  TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_FRAME_WINDOW, window, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      instance->hwndFrame = window;
      if (!instance->fResident) {
        instance->hwndClient = CreateWindowExW(0, L"TW32CLIENT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                                               0, 0, 0, 0, window, nullptr, GetModuleHandleW(nullptr), instance);
        if (!instance->hwndClient) result = -1;
      }
      break;
    case WM_SIZE:
      LayoutClient(instance);
      break;
    case WM_SETFOCUS:
      if (instance->hwndClient) SetFocus(instance->hwndClient);
      break;
    case WMX_PING:
      // The hang check of a new start: an editor frame answers 0, the resident window 1.
      result = instance->fResident ? 1 : 0;
      break;
    case WMX_RUN_STARTUP_MACRO:
      break;
    case WMX_TABFOCUS_REPAIR:
      RepairTabFocus(instance);
      break;
    case WMX_QUERY_MODULEPATH:
      // Answered by the text window; a block that reaches no text window is still released.
      if (instance->hwndClient) result = SendMessageW(instance->hwndClient, message, wParam, lParam);
      else ReleaseReceivedBlock(reinterpret_cast<HANDLE>(wParam), nullptr);
      break;
    case WMX_START_PROCESS_HERE:
      result = StartProcessFromMapping(reinterpret_cast<HANDLE>(wParam));
      break;
    case WM_COMMAND:
      if (HandleMenuCommand(instance, LOWORD(wParam))) break;
      if (RunCaretCommand(&instance->caret, LOWORD(wParam), 1)) break;
      if (LOWORD(wParam) == 10) PostMessageW(window, WM_CLOSE, 0, 0);  // "E&xit"
      break;
    case WM_INITMENU:
      OnInitMenu(instance);
      break;
    case WM_INITMENUPOPUP:
      FillOpeningPopup(instance, instance->hMenu, reinterpret_cast<HMENU>(wParam));
      InitMenuPopupStates(instance, reinterpret_cast<HMENU>(wParam), lParam);
      break;
    case WM_MEASUREITEM:
      result = wParam == 0 && MeasureMenuItem(instance, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      break;
    case WM_DRAWITEM:
      result = wParam == 0 && DrawMenuItem(instance, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_MENUCHAR:
      result = MenuCharHandler(instance, LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
      if (!result) result = DefWindowProcW(window, message, wParam, lParam);
      break;
    case WM_CLOSE:
      if (!instance->fResident && instance->config.live.fields.env.LastWinPos) {
        RECT r;
        int max = 0;
        if (GetFramePlacementForSave(window, &r, &max)) SaveLastWinPos(&r, max);
      }
      DestroyWindow(window);
      break;
    case WM_DESTROY:
      if (instance->shared.link.view) RemoveWindowFromSharedTables(&instance->shared.link);
      instance->hwndFrame = nullptr;
      PostQuitMessage(0);
      break;
    default:
      result = DefWindowProcW(window, message, wParam, lParam);
      break;
  }
  TraceWindowMessage(MSGTRACE_RETURN, TRACE_TAG_FRAME_WINDOW, window, message, wParam, lParam);
  return result;
}

EditorInstance* WindowInstance(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK EndSessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
