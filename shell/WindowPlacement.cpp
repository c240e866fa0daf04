#include "shell/WindowPlacement.h"

#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "config/SettingsStore.h"
#include "platform/ShellServices.h"
#include "platform/WindowUtil.h"
#include "platform/LateBound.h"
#include "shell/WindowRecord.h"
#include "shell/RecentFiles.h"

#include <string.h>

void LoadLastWinPos(RECT* rect, int* max) {
  HKEY key = OpenSettingsKey("WinPos", 1);
  if (!key) return;
  int x = static_cast<int>(ReadSettingDword(key, "x", 0));
  int y = static_cast<int>(ReadSettingDword(key, "y", 0));
  int cx = static_cast<int>(ReadSettingDword(key, "cx", 0));
  int cy = static_cast<int>(ReadSettingDword(key, "cy", 0));
  *max = static_cast<int>(ReadSettingDword(key, "max", 0));
  CloseSettingsKey(key);
  SetRect(rect, x, y, x + cx, y + cy);
}

void SaveLastWinPos(const RECT* rect, int max) {
  HKEY key = OpenSettingsKey("WinPos", 1);
  if (!key) return;
  WriteSettingInt(key, "x", rect->left);
  WriteSettingInt(key, "y", rect->top);
  WriteSettingInt(key, "cx", rect->right - rect->left);
  WriteSettingInt(key, "cy", rect->bottom - rect->top);
  WriteSettingInt(key, "max", max);
  CloseSettingsKey(key);
}

BOOL GetFramePlacementForSave(HWND frame, RECT* rect, int* max) {
  WINDOWPLACEMENT wp = {sizeof wp};
  if (!GetWindowPlacement(frame, &wp)) return FALSE;
  if (IsIconic(frame)) {
    // The normal rectangle is in work-area coordinates: back to the screen's.
    RECT monitor, work;
    HMONITOR m = MonitorFromRect(&wp.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
    GetMonitorRects(m, &monitor, &work);
    *rect = wp.rcNormalPosition;
    OffsetRect(rect, work.left - monitor.left, work.top - monitor.top);
    *max = (wp.flags & WPF_RESTORETOMAXIMIZED) ? 1 : 0;
    return TRUE;
  }
  if (IsZoomed(frame)) {
    *rect = wp.rcNormalPosition;
    *max = 2;
    return TRUE;
  }
  *max = 0;
  return GetWindowRect(frame, rect);
}

void CascadeDefaultPosition(EditorInstance* instance, InitialWindowRect* place) {
  const RECT& w = place->work;
  if (place->cx == kPlaceDefault) {
    place->cx = (w.right - w.left) * 3 / 4;
    place->cy = (w.bottom - w.top) * 3 / 4;
  }
  if (place->x == kPlaceDefault) {
    TarnwickShareMem2ex* view = instance->shared.link.view;
    int step = 0;
    if (view) step = ++view->cascadeCounter;  // shared by all processes, without a lock
    int caption = GetSystemMetrics(SM_CYCAPTION);
    place->x = w.left + step * caption;
    place->y = w.top + step * caption;
    if (view && (place->x + place->cx >= w.right || place->y + place->cy >= w.bottom)) view->cascadeCounter = 0;
  }
}

void ClampRectInto(RECT* rect, const RECT* bounds) {
  int dx = 0, dy = 0;
  if (rect->right > bounds->right) dx = bounds->right - rect->right;
  if (rect->bottom > bounds->bottom) dy = bounds->bottom - rect->bottom;
  OffsetRect(rect, dx, dy);
  dx = dy = 0;
  if (rect->left < bounds->left) dx = bounds->left - rect->left;
  if (rect->top < bounds->top) dy = bounds->top - rect->top;
  OffsetRect(rect, dx, dy);
}

BOOL KeepWindowInRect(HWND window, const RECT* bounds) {
  RECT r;
  if (!GetWindowRect(window, &r)) return FALSE;
  RECT moved = r;
  ClampRectInto(&moved, bounds);
  if (EqualRect(&moved, &r)) return FALSE;
  return AppSetWindowPos(window, nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

static HMONITOR MonitorAt(POINT pt, RECT* monitor, RECT* work, int* primary) {
  HMONITOR m = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
  *primary = GetMonitorRects(m, monitor, work);
  return m;
}

void ComputeInitialWindowRect(EditorInstance* instance, InitialWindowRect* place, int fromOptions) {
  const EnvFields& e = instance->config.live.fields.env;
  *place = {};
  place->x = place->y = place->cx = place->cy = kPlaceDefault;

  POINT pt = {0, 0};
  if (instance->optionPointGiven) pt = {instance->optionPointX, instance->optionPointY};
  if (!instance->optionPlacementMark && instance->optionRectGiven &&
      (instance->optionRect[0] || instance->optionRect[1]))
    pt = {0, 0};
  RECT monitor;
  MonitorAt(pt, &monitor, &place->work, &place->primary);

  if (fromOptions && instance->optionRectGiven && (instance->optionRect[2] || instance->optionRect[3])) {
    place->x = instance->optionRect[0] + monitor.left;
    place->y = instance->optionRect[1] + monitor.top;
    if (instance->optionRect[2] == 0x7FFF) {
      place->state = 1;
      instance->fSizeSet = 0;
    } else if (instance->optionRect[2] >= 1 && instance->optionRect[3] >= 1) {
      place->cx = instance->optionRect[2];
      place->cy = instance->optionRect[3];
    }
  } else if (e.LastWinPos) {
    RECT r;
    int max = 0;
    SetRectEmpty(&r);
    LoadLastWinPos(&r, &max);
    // The document's own place, kept in the file history when it was closed, comes first.
    RecentDocument doc = {};
    doc.name = instance->edit.docPath;
    doc.folder = instance->currentDirectory;
    RECT own;
    int ownMax = 0;
    if (doc.name[0] && GetWindowRectFromHistory(&instance->shared.link, &doc, &own, &ownMax)) {
      r = own;
      max = ownMax ? 2 : 0;
    }
    POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HMONITOR m = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL);
    if (m) place->primary = GetMonitorRects(m, &monitor, &place->work);
    if (max == 1) {
      place->state = 1;
    } else if (m && (r.right != 0 || r.bottom != 0)) {
      place->x = r.left;
      place->y = r.top;
      place->cx = r.right - r.left;
      place->cy = r.bottom - r.top;
      place->fromLastPos = 1;
      instance->fPositionSet = 1;
      if (!e.AutoShrink) instance->fSizeSet = 1;
      if (max == 2) place->state = 2;
    }
  } else if (e.EnableWinPos & 1) {
    int x = e.WindowPosX + monitor.left, y = e.WindowPosY + monitor.top;
    if (x < place->work.right && y < place->work.bottom) {
      place->x = x;
      place->y = y;
    }
    if (e.WindowSizeX >= 1 && e.WindowSizeY >= 1) {
      int cx = e.WindowSizeX, cy = e.WindowSizeY;
      bool frameSize = (e.EnableWinPos & 6) == 6;
      if (!frameSize) {
        // The settings give the text area: add what the frame puts around it.
        RECT r = {0, 0, cx, cy};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CLIENTEDGE);
        cx = r.right - r.left + (e.VertScroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        cy = r.bottom - r.top + (e.HorzScrollWanted ? GetSystemMetrics(SM_CYHSCROLL) : 0);
      }
      int workWidth = place->work.right - place->work.left, workHeight = place->work.bottom - place->work.top;
      if (cx >= workWidth) {
        cx = workWidth;
        if (cy >= workHeight) place->state = 1;
      }
      if (cy > workHeight) cy = workHeight;
      if (place->state != 1) {
        place->cx = cx;
        place->cy = cy;
      }
    }
  }
  if (!place->primary) {
    if (place->x == kPlaceDefault || place->cx == kPlaceDefault) place->defaulted = 1;
    CascadeDefaultPosition(instance, place);
  } else if (place->x == kPlaceDefault) {
    place->defaulted = 1;
  }
}

void OffsetFromIdenticalWindows(EditorInstance* instance, const RECT* bounds) {
  const EnvFields& e = instance->config.live.fields.env;
  if (g_fStdoutGrep || (e.TabEdit & 1) || (e.EnableWinPos & 1)) return;
  HWND frame = instance->hwndFrame;
  WINDOWPLACEMENT wp = {sizeof wp};
  if (!GetWindowPlacement(frame, &wp)) return;
  RECT candidate = wp.rcNormalPosition;
  RECT area;
  if (bounds) area = *bounds;
  else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  int caption = GetSystemMetrics(SM_CYCAPTION);
  HWND firstCollision = nullptr;
  bool moved = false;
  int steps = 0;
  for (HWND w = GetTopWindow(nullptr); w && steps < 1000; ++steps) {
    if (w != frame && IsEditorWindow(instance, w, false, false)) {
      WINDOWPLACEMENT other = {sizeof other};
      if (GetWindowPlacement(w, &other) && other.rcNormalPosition.left == candidate.left &&
          other.rcNormalPosition.top == candidate.top) {
        if (w == firstCollision) break;
        if (!firstCollision) firstCollision = w;
        OffsetRect(&candidate, caption, caption);
        if (candidate.right >= area.right || candidate.bottom >= area.bottom)
          OffsetRect(&candidate, area.left - candidate.left, area.top - candidate.top);
        moved = true;
        w = GetTopWindow(nullptr);
        continue;
      }
    }
    w = GetWindow(w, GW_HWNDNEXT);
  }
  if (moved) {
    wp.rcNormalPosition = candidate;
    // Only moved: a frame not yet shown (a hidden start, a window its start shows later)
    // stays out of view.
    wp.showCmd = IsWindowVisible(frame) ? SW_SHOWNA : SW_HIDE;
    SetWindowPlacement(frame, &wp);
  }
}

bool IsZoomedOverWorkArea(HWND window) {
  return IsZoomed(window) && HasFullScreenStyle(window);
}

void SetFullScreenStyle(HWND window, bool on, bool frameChanged) {
  constexpr LONG_PTR kFrameParts = WS_CAPTION | WS_THICKFRAME;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  if (!window || (style & WS_CHILD)) return;
  const LONG_PTR wanted = on ? style & ~kFrameParts : style | kFrameParts;
  if (wanted == style) return;
  SetWindowLongPtrW(window, GWL_STYLE, wanted);
  if (frameChanged)
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetPlacementForTab(HWND window, TabPlacementRecord* out) {
  memset(out, 0, sizeof *out);
  out->placement.length = sizeof out->placement;
  const BOOL got = GetWindowPlacement(window, &out->placement);
  out->placement.length = WINDOW_PLACEMENT_BYTES;
  if (!got) return got;
  if (g_fWin7OrLater) {
    RECT monitor, work;
    GetWindowRect(window, &out->current);
    GetWindowMonitorRects(window, &monitor, &work);
    OffsetRect(&out->current, -work.left, -work.top);
  } else {
    out->current = out->placement.rcNormalPosition;
  }
  return got;
}

int GetMonitorCentre(EditorInstance* instance, POINT* centre) {
  *centre = {0, 0};
  HWND window = instance->hwndFrame;
  RECT monitor, work;
  int primary;
  if (instance->fResident || instance->fCommonFrame || !window) {
    APPBARDATA bar = {sizeof bar};
    GetTaskbarRect(&bar);
    primary = GetMonitorRects(MonitorFromRect(&bar.rc, MONITOR_DEFAULTTOPRIMARY), &monitor, &work);
  } else {
    primary = GetWindowMonitorRects(window, &monitor, &work);
  }
  if (primary) return 0;
  centre->x = (monitor.left + monitor.right) / 2;
  centre->y = (monitor.top + monitor.bottom) / 2;
  return 1;
}
