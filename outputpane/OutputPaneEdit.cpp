// The output edit's subclass: the size corner that sizes the editor frame, the double
// click that jumps to a result, and the keyboard, which keeps caret keys in the edit and
// hands the editor its other commands; and the search in the output.
#include "outputpane/OutputPane.h"
#include "platform/CommandSend.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

WNDPROC g_editProc = nullptr;   // the edit class's procedure, one for the library

OUTPUTPANE_SV* PaneOfEdit(HWND edit) {
  HWND parent = GetParent(edit);
  return parent ? reinterpret_cast<OUTPUTPANE_SV*>(GetWindowLongPtrW(parent, GWLP_USERDATA)) : nullptr;
}

// Command numbers of the editor that the keys give or forward.
enum : int {
  EDCMD_UNDO = 35, EDCMD_SELECT_ALL = 39, EDCMD_COPY = 40, EDCMD_PASTE = 41, EDCMD_CUT = 42,
  EDCMD_GREP = 59, EDCMD_NEXT_WINDOW = 61, EDCMD_FIND = 62, EDCMD_FIND_NEXT = 63, EDCMD_FIND_PREVIOUS = 64,
  EDCMD_TAG_JUMP = 66, EDCMD_PREVIOUS_WINDOW = 120, EDCMD_MACRO_1 = 146, EDCMD_MACRO_10 = 155,
  EDCMD_REPLACE = 174, EDCMD_FIND_2 = 191, EDCMD_NOT_HANDLED = 196, EDCMD_PANE_FOCUS = 339,
  EDCMD_BACK_HISTORY = 355, EDCMD_FORWARD_HISTORY = 356, EDCMD_NEXT_RESULT = 466, EDCMD_PREVIOUS_RESULT = 467,
  EDCMD_PANE_FOCUS_BACK = 474, EDCMD_RESULT_AT_CARET = 476,
};

bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// One pending WM_CHAR and one WM_SYSCHAR of the key are dropped; a quit met is put back.
void DropPendingChars(HWND edit) {
  MSG m;
  for (UINT kind : {static_cast<UINT>(WM_CHAR), static_cast<UINT>(WM_SYSCHAR)}) {
    if (PeekMessageW(&m, edit, kind, kind, PM_REMOVE | PM_NOYIELD) && m.message == WM_QUIT)
      PostQuitMessage(static_cast<int>(m.wParam));
  }
}

void Forward(OUTPUTPANE_SV* pane, int command) {
  HWND frame = PaneEditorFrame(pane->paneWindow);
  if (!frame) return;
  if (!IsMacroCommand(command)) SetFocus(frame);
  RunCommandIn(frame, command, COMMAND_QUEUED);
}

int FallbackCommand(bool alt, bool ctrl, bool shift, int key) {
  if (alt && !ctrl && !shift) {
    if (key == VK_BACK) return EDCMD_UNDO;
    if (key == VK_OEM_4) return EDCMD_BACK_HISTORY;
    if (key == VK_OEM_6) return EDCMD_FORWARD_HISTORY;
    return 0;
  }
  if (alt) return 0;
  if (ctrl && shift && key == VK_TAB) return EDCMD_PREVIOUS_WINDOW;
  if (ctrl && !shift) {
    if (key == VK_TAB) return EDCMD_NEXT_WINDOW;
    if (key == VK_INSERT) return EDCMD_COPY;
    if (key >= '1' && key <= '9') return EDCMD_MACRO_1 + (key - '1');
    if (key == '0') return EDCMD_MACRO_10;
  }
  if (!ctrl) {
    if (key == VK_TAB) return shift ? EDCMD_PANE_FOCUS_BACK : EDCMD_PANE_FOCUS;
    if (shift && key == VK_INSERT) return EDCMD_PASTE;
    if (shift && key == VK_DELETE) return EDCMD_CUT;
  }
  return 0;
}

LRESULT CALLBACK OutputEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  OUTPUTPANE_SV* pane = PaneOfEdit(edit);
  if (!pane) return CallWindowProcW(g_editProc, edit, message, wParam, lParam);
  try {
    switch (message) {
      case WM_SETCURSOR: {
        DWORD pos = GetMessagePos();
        LRESULT hit = CallWindowProcW(g_editProc, edit, WM_NCHITTEST, 0, static_cast<LPARAM>(pos));
        if (hit == HTGROWBOX) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
          return 1;
        }
        break;
      }
      case WM_NCHITTEST: {
        LRESULT hit = CallWindowProcW(g_editProc, edit, message, wParam, lParam);
        return hit == HTGROWBOX ? HTCLIENT : hit;
      }
      case WM_LBUTTONDOWN: {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(edit, &p);
        if (CallWindowProcW(g_editProc, edit, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTGROWBOX) {
          PostMessageW(GetTopLevelWindow(edit), WM_NCLBUTTONDOWN, HTGROWBOX, MAKELPARAM(p.x, p.y));
          return 0;
        }
        break;
      }
      case WM_LBUTTONDBLCLK:
        if (HWND frame = PaneEditorFrame(pane->paneWindow)) RunCommandIn(frame, EDCMD_RESULT_AT_CARET, COMMAND_QUEUED);
        return 0;
      case WM_CONTEXTMENU:
        OutputPaneContextMenu(pane, lParam != -1);
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const bool alt = message == WM_KEYDOWN ? Down(VK_MENU) : !(wParam == VK_F10 && !(lParam & (1 << 29)));
        if (OutputEditKey(pane, alt, static_cast<int>(wParam))) {
          DropPendingChars(edit);
          return 0;
        }
        break;
      }
    }
  } catch (...) {
    return 0;
  }
  return CallWindowProcW(g_editProc, edit, message, wParam, lParam);
}

// A line of the edit as UTF-16 in a buffer of the checked allocator (at least 8000 bytes,
// more when the line is longer); null on a failed allocation.
WCHAR* ReadLine(HWND edit, int line, int* units) {
  const int start = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, line, 0));
  const int length = start < 0 ? 0 : static_cast<int>(SendMessageW(edit, EM_LINELENGTH, start, 0));
  int room = 4000;
  if (length + 16 > room) room = 2 * (length + 16);
  WCHAR* buffer = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (room + 1) * sizeof(WCHAR)));
  if (!buffer) return nullptr;
  *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(room > 0xFFFF ? 0xFFFF : room);
  int n = static_cast<int>(SendMessageW(edit, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer)));
  if (n < 0) n = 0;
  buffer[n] = 0;
  *units = n;
  return buffer;
}

void SelectFound(HWND edit, int at, int length) {
  SendMessageW(edit, EM_SETSEL, at + length, at);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace

void SubclassOutputEdit(HWND edit) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OutputEditWndProc)));
  if (!g_editProc) g_editProc = previous;
}

bool OutputEditKey(OUTPUTPANE_SV* pane, bool alt, int key) {
  const bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT);
  HWND edit = pane->currentEdit;
  if (!alt && !ctrl) {
    switch (key) {
      case VK_RETURN:
        if (shift) break;
        Forward(pane, EDCMD_RESULT_AT_CARET);  // Enter is the tag jump (66), which here is the result jump
        return true;
      case VK_ESCAPE:
        if (shift) break;
        if (pane->busy) SendMessageW(pane->paneWindow, WMX_OUTPANE_COMMAND, OUTPANE_STOP, 0);
        else if (HWND frame = PaneEditorFrame(pane->paneWindow)) SetFocus(frame);
        return true;
      case VK_F3:
        OutputPaneCommand(pane, shift ? OUTCMD_FIND_PREVIOUS : OUTCMD_FIND_NEXT);
        return true;
      case VK_F4:
        Forward(pane, shift ? EDCMD_PREVIOUS_RESULT : EDCMD_NEXT_RESULT);
        return true;
    }
  }
  int command = 0;
  if (ITsrTarnwick* services = EnsureHostServices(&pane->links)) command = services->TranslateKey(key, alt, ctrl, shift);
  if (!command) command = FallbackCommand(alt, ctrl, shift, key);
  if (!command) return false;
  if (IsPaneKeptCommand(command)) return false;
  DropPendingChars(edit);
  switch (command) {
    case EDCMD_UNDO: CallWindowProcW(g_editProc, edit, WM_UNDO, 0, 0); return true;
    case EDCMD_SELECT_ALL: CallWindowProcW(g_editProc, edit, EM_SETSEL, 0, -1); return true;
    case EDCMD_COPY: CallWindowProcW(g_editProc, edit, WM_COPY, 0, 0); return true;
    case EDCMD_PASTE: CallWindowProcW(g_editProc, edit, WM_PASTE, 0, 0); return true;
    case EDCMD_CUT: CallWindowProcW(g_editProc, edit, WM_CUT, 0, 0); return true;
    case EDCMD_FIND:
    case EDCMD_REPLACE:
    case EDCMD_FIND_2: OutputPaneCommand(pane, OUTCMD_FIND); return true;
    case EDCMD_FIND_NEXT: OutputPaneCommand(pane, OUTCMD_FIND_NEXT); return true;
    case EDCMD_FIND_PREVIOUS: OutputPaneCommand(pane, OUTCMD_FIND_PREVIOUS); return true;
    case EDCMD_TAG_JUMP: Forward(pane, EDCMD_RESULT_AT_CARET); return true;
    case EDCMD_NOT_HANDLED: return false;
    case EDCMD_PANE_FOCUS:
    case EDCMD_PANE_FOCUS_BACK:
      if (HWND frame = PaneEditorFrame(pane->paneWindow)) RunCommandIn(frame, command, COMMAND_QUEUED);
      return true;
    default:
      Forward(pane, command);
      return true;
  }
}

int FindInOutput(OUTPUTPANE_SV* pane, bool backward) {
  ITsrTarnwick* services = EnsureHostServices(&pane->links);
  HWND edit = pane->currentEdit;
  if (!services || !edit) return 0;
  const int count = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  int line = static_cast<int>(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
  const int lineStart = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, line, 0));
  DWORD selStart = 0, selEnd = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  const int from = backward ? static_cast<int>(selStart) : static_cast<int>(selEnd);
  int offset = lineStart < 0 ? 0 : from - lineStart;
  while (line >= 0 && line < count) {
    int units = 0;
    WCHAR* text = ReadLine(edit, line, &units);
    if (!text) return 0;
    const int start = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, line, 0));
    int found = -1, foundLength = 0;
    if (!backward) {
      int at = 0, length = 0;
      if (offset < units && services->SearchText(text, offset < 0 ? 0 : offset, &at, &length) && at >= offset) {
        found = at;
        foundLength = length;
      }
    } else {
      for (int from2 = 0; from2 < units;) {
        int at = 0, length = 0;
        if (!services->SearchText(text, from2, &at, &length)) break;
        if (offset != -1 && at > offset) break;
        if (offset == -1 || at < offset) {
          found = at;
          foundLength = length;
        }
        from2 = at + (length > 0 ? length : 1);
        if (from2 <= at) from2 = at + 1;
      }
    }
    TW_FREE(text);
    if (found >= 0) {
      SelectFound(edit, start + found, foundLength);
      return 1;
    }
    if (backward) {
      --line;
      offset = -1;
    } else {
      ++line;
      offset = 0;
    }
  }
  return 0;
}
