#include "window/TextPaint.h"

#include "app/EditorInstance.h"
#include "config/Colors.h"
#include "draw/DrawSession.h"
#include "draw/Ruler.h"

COLORREF TextBackgroundColor(EditorInstance* instance) {
  const SettingsRecord& record = instance->config.live;
  uint32_t back = record.further.EffectiveColors[0].back;
  if (back == 0xFFFFFFFFu) back = ResolveColor(record.fields.config.Colors[0].back);
  if (back == 0xFFFFFFFFu || back >= 0x1000000) return GetSysColor(COLOR_WINDOW);
  return back;
}

void PaintTextWindow(EditorInstance* instance, HDC dc, const RECT* update) {
  if (instance->view.colors.current && instance->view.text) {
    PaintTextArea(&instance->view, dc, update);
    return;
  }
  // No colours yet (the view is being made): the background alone.
  COLORREF old = SetBkColor(dc, TextBackgroundColor(instance));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, update, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

namespace {

void PaintSnapshotArea(ViewDrawState* view, HDC dc) {
  EditorInstance* instance = view->owner;
  SetWindowOrgEx(dc, 0, 0, nullptr);
  RECT client = {0, 0, view->clientWidth, view->clientHeight};
  if (view->textWindow) GetClientRect(view->textWindow, &client);
  PaintTextWindow(instance, dc, &client);
}

int ScreenFrozen(ViewDrawState* view) { return view->owner->fRedrawFrozen ? 1 : 0; }

void FreezeScreen(ViewDrawState* view, int on) { view->owner->fRedrawFrozen = on ? 1 : 0; }

}  // namespace

int BeginTextWindowSnapshot(EditorInstance* instance) {
  ViewSnapshot* snapshot = &instance->viewSnapshot;
  snapshot->paintTextArea = PaintSnapshotArea;
  snapshot->screenFrozen = ScreenFrozen;
  snapshot->freezeScreen = FreezeScreen;
  return BeginOffscreenDraw(&instance->view, snapshot, 0);
}

void EndTextWindowSnapshot(EditorInstance* instance) {
  ViewSnapshot* snapshot = &instance->viewSnapshot;
  if (!snapshot->dc) return;
  EndOffscreenDraw(&instance->view, snapshot);
  if (instance->hwndClient && !instance->fRedrawFrozen) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

int PaintTextWindowSnapshot(EditorInstance* instance, HDC dc, const RECT* update) {
  const ViewSnapshot* snapshot = &instance->viewSnapshot;
  if (!snapshot->dc) return 0;
  if (!PaintFromSnapshot(snapshot, dc, update))
    PatBlt(dc, update->left, update->top, update->right - update->left, update->bottom - update->top, WHITENESS);
  return 1;
}
