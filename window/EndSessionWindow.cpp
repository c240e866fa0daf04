// The end-session window of a tabbed frame: a hidden top-level window that receives the
// session-end messages for the frame (a child window gets none) and, on Windows 7 and
// later, stands for the tab on the taskbar with its thumbnail and live preview.
#include <windows.h>
#include "window/SessionEnd.h"
#include "window/TaskbarTab.h"
#include <ole2.h>
#include <dwmapi.h>
#include <stdlib.h>
#include <string.h>

#include "shell/EditorInstance.h"
#include "platform/CommandSend.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"
#include "window/Dispatch.h"
#include "bars/HeadlineBar.h"
#include "window/TabSwitch.h"
#include "window/TextPaint.h"
#include "window/WindowProcs.h"
#include "window/WindowView.h"
#include "shell/DialogRunners.h"

namespace {

// Windows shows this text to the user while the session end is held up.
constexpr const WCHAR* kShutdownReason = L"Query save at Vessa Editor.";
constexpr DWORD kHotKeyActivationMs = 200;
constexpr int kUnregisterTab = 5;
constexpr WPARAM kPaneRequestRestore = 106;

// Holds a tick count only once g_hotKeySeen is set. Both are shared by all instances in the
// process.
DWORD g_lastHotKeyTick = 0;
// Keeps the initial tick of 0 from being taken for a real hot key query.
bool g_hotKeySeen = false;

using BlockCreate = BOOL(WINAPI*)(HWND, LPCWSTR);
using BlockDestroy = BOOL(WINAPI*)(HWND);
using CancelShutdownFn = BOOL(WINAPI*)();

// Looked up at run time, so the program still loads where user32 lacks the function. Callers must
// test for null.
FARPROC User32(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  return user ? GetProcAddress(user, name) : nullptr;
}

HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

// A 32-bit top-down DIB section of the size; bits receives its pixels.
HBITMAP MakeDib(HDC dc, int width, int height, uint32_t** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory. At 32 bits a row has no padding, so pixel
  // (x, y) is bits[y * width + x].
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  *bits = static_cast<uint32_t*>(pixels);
  return bitmap;
}

// What drawing the picture changes in the view, put back afterwards.
struct SavedViewSize {
  // SaveViewSize fills these fields by position, so a new or moved field must change there at the
  // same place, and in RestoreViewSize too.
  int32_t lineNumberWidth, leftMargin, extraLeftMargin;
  uint8_t foldBarShown;
  int32_t rightLimit, textLeft, textRight, clientWidth, clientHeight, originBaseX, originBaseY, rulerHeight;
  ViewGeometry geometry;
};

SavedViewSize SaveViewSize(const ViewDrawState& v) {
  return {v.lineNumberWidth, v.leftMargin,  v.extraLeftMargin, v.foldBarShown, v.rightLimit, v.textLeft,   v.textRight,
          v.clientWidth,     v.clientHeight, v.originBaseX,    v.originBaseY,  v.rulerHeight, v.geometry};
}

void RestoreViewSize(ViewDrawState* v, const SavedViewSize& s) {
  v->lineNumberWidth = s.lineNumberWidth;
  v->leftMargin = s.leftMargin;
  v->extraLeftMargin = s.extraLeftMargin;
  v->foldBarShown = s.foldBarShown;
  v->rightLimit = s.rightLimit;
  v->textLeft = s.textLeft;
  v->textRight = s.textRight;
  v->clientWidth = s.clientWidth;
  v->clientHeight = s.clientHeight;
  v->originBaseX = s.originBaseX;
  v->originBaseY = s.originBaseY;
  v->rulerHeight = s.rulerHeight;
  v->geometry = s.geometry;
}

// The text area (and the headline bar above it) painted on dc at the area's size: the
// view takes that size for the paint and the window's own afterwards.
void PaintPictureArea(EditorInstance* instance, HDC dc, bool thumbnail, const RECT& area, POINT shift) {
  ViewDrawState* view = &instance->view;
  // Taken before the margins are cleared below, otherwise the window would get the picture's zero
  // margins back.
  const SavedViewSize saved = SaveViewSize(*view);
  if (thumbnail) {
    // A picture that small reads better without the line numbers.
    view->lineNumberWidth = 0;
    view->leftMargin = 0;
    view->extraLeftMargin = 0;
    view->foldBarShown = 0;
  }
  // The painter sets the DC's window origin itself (the ruler resets it to 0, 0), so the
  // picture's offsets go on the viewport origin, which both leave alone.
  int barReserve = 0;
  if (const int barHeight = HeadlineBarHeight(instance)) {
    SetViewportOrgEx(dc, shift.x, shift.y, nullptr);
    PaintHeadlineBar(instance, dc, area.right - area.left, barHeight);
    // The thumbnail is halved later, so 2 extra pixels here become a gap of 1. A bar of 20 in an
    // area 240 high reserves 22 and leaves 218 for the text.
    barReserve = barHeight + (thumbnail ? 2 : 0);
  }
  const int width = area.right - area.left, height = area.bottom - area.top - barReserve;
  if (height > 0) {
    // Sizing comes before the two widths below, which replace its right edge with one that has no
    // scroll bar.
    SizeWindowView(instance, width, height);
    // No scroll bars in a picture: the text runs to its right edge.
    const int textWidth = width - view->leftMargin > 0 ? width - view->leftMargin : 0;
    view->rightLimit = textWidth;
    view->geometry.textAreaWidth = textWidth;
    SetViewportOrgEx(dc, shift.x, shift.y + barReserve, nullptr);
    RECT text = {0, 0, width, height};
    PaintTextWindow(instance, dc, &text);
  }
  // Both origins go back to 0, because the caller draws the edge or halves the picture on this DC
  // in plain bitmap coordinates.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  RECT client = {};
  if (instance->hwndClient) GetClientRect(instance->hwndClient, &client);
  // The view is sized for the real window first and the saved values are put back last, so they
  // win over whatever sizing computed. Without a client window the size is 0 by 0 and the saved
  // values still return.
  SizeWindowView(instance, client.right, client.bottom);
  RestoreViewSize(view, saved);
}

}  // namespace

// Returns a 32-bit bitmap that the caller must delete, or null for an empty size or when GDI gives
// no DC or bitmap. The view is altered while the picture is painted and is restored before this
// returns.
HBITMAP DrawTaskbarPicture(EditorInstance* instance, HWND window, int thumbnail, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  HDC windowDc = GetDC(window);
  HDC dc = CreateCompatibleDC(windowDc);
  ReleaseDC(window, windowDc);
  if (!dc) return nullptr;
  uint32_t* bits = nullptr;
  HBITMAP bitmap = MakeDib(dc, width, height, &bits);
  // Without a thumbnail both names mean the same bitmap, and only a thumbnail gets a second one.
  // The clean-up below compares them so as not to delete one bitmap twice.
  uint32_t* drawBits = bits;
  HBITMAP drawBitmap = bitmap;
  int drawWidth = width, drawHeight = height;
  if (thumbnail && bitmap) {
    // Drawn at twice the size and halved with halftone: small text stays legible.
    drawWidth = width * 2;
    drawHeight = height * 2;
    drawBitmap = MakeDib(dc, drawWidth, drawHeight, &drawBits);
  }
  if (!bitmap || !drawBitmap) {
    if (drawBitmap && drawBitmap != bitmap) DeleteObject(drawBitmap);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return nullptr;
  }
  COLORREF back = TextBackgroundColor(instance);
  // A COLORREF has red in its low byte, a DIB pixel has blue there. RGB(255, 128, 0) is 0x000080FF
  // as a COLORREF and becomes 0x00FF8000 here.
  uint32_t pixel = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
  for (int i = 0; i < drawWidth * drawHeight; ++i) drawBits[i] = pixel;
  HGDIOBJ old = SelectObject(dc, drawBitmap);
  RECT area = {0, 0, drawWidth, drawHeight};
  POINT shift = {0, 0};
  if (!thumbnail) {
    // Leaves 2 pixels on each side for the sunken edge: 100 by 100 gives a 96 by 96 area starting
    // at (2, 2). A 1 by 1 preview gives a height of -3, and PaintPictureArea then skips the text.
    area.right -= 4;
    area.bottom -= 4;
    shift = {2, 2};
  }
  PaintPictureArea(instance, dc, thumbnail != 0, area, shift);
  if (!thumbnail) {
    RECT edge = {0, 0, width, height};
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  SelectObject(dc, old);
  if (thumbnail) {
    HDC half = CreateCompatibleDC(dc);
    HGDIOBJ oldHalf = SelectObject(half, bitmap);
    HGDIOBJ oldDraw = SelectObject(dc, drawBitmap);
    // Halftone averages the source pixels, where the default mode would drop rows and columns. GDI
    // requires the brush origin to be set again after choosing it.
    SetStretchBltMode(half, HALFTONE);
    SetBrushOrgEx(half, 0, 0, nullptr);
    StretchBlt(half, 0, 0, width, height, dc, 0, 0, drawWidth, drawHeight, SRCCOPY);
    SelectObject(dc, oldDraw);
    SelectObject(half, oldHalf);
    DeleteDC(half);
    DeleteObject(drawBitmap);
  }
  // GDI may still hold drawing in its batch, and it must reach the bitmap before the pixels are
  // touched directly.
  GdiFlush();
  // GDI drawing leaves the top byte at 0, which the desktop compositor would read as fully
  // transparent. 0x00FF8000 becomes 0xFFFF8000.
  for (int i = 0; i < width * height; ++i) bits[i] |= 0xFF000000u;
  DeleteDC(dc);
  return bitmap;
}

namespace {

// The tab's picture for the taskbar, of the size the taskbar asks or the front window
// leaves.
void SendTaskbarPicture(EditorInstance* instance, HWND window, bool thumbnail, LPARAM lParam) {
  int width, height;
  POINT offset = {0, 0};
  if (thumbnail) {
    // The message packs the largest allowed width in the high word and the height in the low word:
    // 0x00C80078 asks for 200 by 120.
    width = HIWORD(lParam);
    height = LOWORD(lParam);
  } else if (IsActiveTab(instance)) {
    // One pixel and not zero, since DrawTaskbarPicture refuses an empty size and no answer would
    // then be sent.
    width = height = 1;  // the real window shows itself
  } else {
    width = height = 100;
    offset.x = -GetSystemMetrics(SM_CXFRAME);
    offset.y = -GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME);
  }
  HBITMAP bitmap = DrawTaskbarPicture(instance, window, thumbnail, width, height);
  if (!bitmap) return;
  if (thumbnail) LateDwmSetIconicThumbnail(window, bitmap, 1);
  else LateDwmSetIconicLivePreviewBitmap(window, bitmap, &offset, 0);
  // The compositor keeps its own copy, so the bitmap is still ours to delete.
  DeleteObject(bitmap);
}

LRESULT OnSysCommand(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  // The system uses the low four bits of the command itself, so they are masked off for the
  // comparison: 0xF012 is matched as SC_MOVE, 0xF010. The forwarded message keeps the full value.
  switch (wParam & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
      PostMessageW(TopWindow(instance), WM_SYSCOMMAND, wParam, lParam);
      return 0;
    case SC_CLOSE:
      // Only this editor window closes, not the common frame around it.
      if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, CMD_EXIT, COMMAND_QUEUED);
      return 0;
    case SC_RESTORE: {
      TarnwickShareMem2ex* view = instance->shared.link.view;
      // Posted to this window itself, so the restore runs from the message loop after this command
      // has returned. It is skipped while tabMinimise is set.
      if (!view || !view->tabMinimise) PostMessageW(window, WMX_ACTIVATE_DEFERRED, 0, 0);
      return 0;
    }
    default:
      return DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
  }
}

}  // namespace

// Every call needs a later UnblockShutdown on the same window. Does nothing where the system lacks
// the function.
void BlockShutdownWithReason(HWND window) {
  if (auto create = reinterpret_cast<BlockCreate>(User32("ShutdownBlockReasonCreate"))) create(window, kShutdownReason);
}

void UnblockShutdown(HWND window) {
  if (auto destroy = reinterpret_cast<BlockDestroy>(User32("ShutdownBlockReasonDestroy"))) destroy(window);
}

void CancelSystemShutdown() {
  if (auto cancel = reinterpret_cast<CancelShutdownFn>(User32("CancelShutdown"))) cancel();
}

// Returns 1 when the session may end and 0 when it must not. An unmodified document agrees without
// asking, and the answer No agrees without saving.
int QueryEndSession(EditorInstance* instance) {
  if (!instance->edit.modified) return 1;
  HWND top = TopWindow(instance);
  if (top && IsIconic(top)) ShowWindow(top, SW_RESTORE);
  if (top) SetForegroundWindow(top);
  char text[1100];
  const char* name = instance->edit.docPath[0] ? instance->edit.docPath : "(untitled)";
  // At most 1039 bytes of the name are copied. The 28 bytes added next and the final zero make
  // 1068, which fits in the 1100.
  lstrcpynA(text, name, 1040);
  lstrcatA(text, " was changed. Save changes ?");
  int answer = AppMessageBox(instance, top, text, "Vessa Editor", MB_YESNOCANCEL | MB_ICONWARNING);
  if (answer == IDCANCEL) return 0;
  if (answer == IDYES) {
    ExecuteCommand(instance, CMD_SAVE_AND_EXIT);
    // The modified flag is read again after the command: a document still modified was not saved,
    // so the session must not end.
    return instance->edit.modified ? 0 : 1;
  }
  return 1;
}

LRESULT EndSessionWindowProc(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // Done while the window handle is still valid, as the taskbar knows the tab by it.
      if (g_fWin7OrLater) TaskbarListCommand(window, kUnregisterTab, nullptr);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS: {
      HWND top = TopWindow(instance);
      if (top && IsIconic(top)) SendMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
      // Focus is handed on from this hidden window. The last active popup is chosen so that an
      // open dialog comes forward instead of the frame that it blocks.
      if (top) SetForegroundWindow(GetLastActivePopup(top));
      ShowAsActiveTab(instance, 0);
      return 0;
    }
    case WM_QUERYENDSESSION: {
      // Set before the frame is asked, since the question can wait on the user for a long time.
      BlockShutdownWithReason(window);
      // The frame's procedure is called directly with a message of the program's own. Without a
      // frame nothing objects, so the answer is 1.
      LRESULT answer = instance->hwndFrame
                           ? FrameWindowProc(instance, instance->hwndFrame, WMX_QUERYENDSESSION_FWD, wParam, lParam)
                           : 1;
      if (!answer) CancelSystemShutdown();
      // Posted, so the block is lifted only once this answer has gone back and the message loop
      // runs again.
      PostMessageW(window, WMX_ENDSESSION_FWD, 0, 0);
      return answer;
    }
    case WM_ENDSESSION:
      return instance->hwndFrame ? FrameWindowProc(instance, instance->hwndFrame, message, wParam, lParam) : 0;
    case WMX_ENDSESSION_FWD:
      UnblockShutdown(window);
      return 0;
    case WM_GETHOTKEY:
      g_lastHotKeyTick = GetTickCount();
      g_hotKeySeen = true;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
      // An activation soon after a hot key query is treated as caused by the hot key and goes on
      // to the focus case above. A query at tick 5000 and an activation at 5150 differ by 150,
      // below 200. The unsigned difference stays right when the tick count wraps.
      if (wParam && g_hotKeySeen && GetTickCount() - g_lastHotKeyTick < kHotKeyActivationMs) {
        PostMessageW(window, WM_SETFOCUS, 0, 0);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(instance, window, wParam, lParam);
    case WMX_ACTIVATE_DEFERRED:
      // The state is checked on arrival, not when the message was posted, so a second request
      // after the tab has left this state does nothing.
      if (instance->client.hiddenState == 3) {
        PostMessageW(instance->hwndFrame, WMX_PANE_REQUEST, kPaneRequestRestore, 0);
        RestoreMinimisedTab(instance);
        if (g_fWin7OrLater) UpdateEndSessionWindow(instance, 1);
        if (instance->hwndFrame) ActivateEditorWindow(instance, instance->hwndFrame, nullptr);
      }
      return 0;
    case WM_DWMSENDICONICTHUMBNAIL:
      SendTaskbarPicture(instance, window, true, lParam);
      return 0;
    case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
      SendTaskbarPicture(instance, window, false, lParam);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
