#include "window/TextPaint.h"

#include "app/EditorInstance.h"
#include "config/Colors.h"
#include "draw/DrawSession.h"
#include "draw/Ruler.h"
#include "window/SplitWindow.h"

COLORREF TextBackgroundColor(EditorInstance* instance) {
  const SettingsRecord& record = instance->config.live;
  uint32_t back = record.further.EffectiveColors[0].back;
  if (back == 0xFFFFFFFFu) back = ResolveColor(record.fields.config.Colors[0].back);
  if (back == 0xFFFFFFFFu || back >= 0x1000000) return GetSysColor(COLOR_WINDOW);
  return back;
}

void PaintTextWindow(EditorInstance* instance, HDC dc, const RECT* update) {
  if (instance->view.colors.current && instance->view.text) {
    if (instance->dividedView.on) {
      // The live half is the view; the other half is copied from its picture.
      RECT live = *update;
      ClipToLiveHalf(instance, &live);
      if (live.bottom > live.top) PaintTextArea(&instance->view, dc, &live);
      PaintDividedViewBitmap(instance, dc, update);
      return;
    }
    PaintTextArea(&instance->view, dc, update);
    return;
  }
  // No colours yet (the view is being made): the background alone.
  COLORREF old = SetBkColor(dc, TextBackgroundColor(instance));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, update, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void PaintTextPicture(EditorInstance* instance, HDC dc, uint32_t topRow, int width, int height) {
  RECT all = {0, 0, width, height};
  HBRUSH back = CreateSolidBrush(TextBackgroundColor(instance));
  FillRect(dc, &all, back);
  DeleteObject(back);
  ViewDrawState* view = &instance->view;
  if (!view->colors.current || !view->text || width <= 0 || height <= 0) return;
  const ViewGeometry kept = view->geometry;
  const uint32_t keptTop = view->topRow, keptLine = view->topLineNumber;
  const int32_t keptBaseY = view->originBaseY, keptRuler = view->rulerHeight;
  const int32_t keptCaretRow = view->caretScreenRow, keptGuide = view->caretGuideX, keptGuideRow = view->guideRow;
  const uint8_t keptSelection = view->selectionShown;
  ViewGeometry& g = view->geometry;
  const int pitch = instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16;
  g.textAreaTop = 0;
  g.textAreaHeight = height;
  g.visibleRows = (height + pitch - 1) / pitch;
  view->originBaseY = 0;
  view->rulerHeight = 0;
  view->topRow = topRow;
  UpdateTopLineNumber(view);
  view->caretScreenRow = -1;
  view->caretGuideX = -1;
  view->guideRow = -1;
  view->selectionShown = 0;
  // The fold glyphs are kept per screen row: those of the live view do not hold here.
  view->foldMarkCacheValid = 0;
  ViewDcLoan loan;
  ViewBeginDcLoan(view, dc, &loan);
  SetViewOrigin(view, dc, -view->leftMargin, 0, nullptr);
  SetBkMode(dc, OPAQUE);
  PaintTextArea(view, dc, &all);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  ViewEndDcLoan(view, &loan);
  view->geometry = kept;
  view->topRow = keptTop;
  view->topLineNumber = keptLine;
  view->originBaseY = keptBaseY;
  view->rulerHeight = keptRuler;
  view->caretScreenRow = keptCaretRow;
  view->caretGuideX = keptGuide;
  view->guideRow = keptGuideRow;
  view->selectionShown = keptSelection;
  view->foldMarkCacheValid = 0;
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
