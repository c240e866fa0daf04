#include "window/TextPaint.h"

#include "shell/EditorInstance.h"
#include "config/Colors.h"
#include "draw/DrawSession.h"
#include "draw/Ruler.h"
#include "highlight/ColorView.h"
#include "bars/SplitWindow.h"

namespace {

// While a frozen place is painted, the colouring marks that place's selection instead of
// the live one (which may lie on the same rows); the live one comes back after.
struct PlaceSelectionKept {
  ViewSelection colors;
  uint8_t shown, box;
};

void ShowPlaceSelection(EditorInstance* instance, const ViewPosition* place, PlaceSelectionKept* kept) {
  ViewDrawState* view = &instance->view;
  ColorView* cv = instance->colorView;
  kept->shown = view->selectionShown;
  kept->box = view->selectionBox;
  if (cv) kept->colors = cv->selection;
  const uint32_t rows = view->text && view->text->store ? view->text->store->rowCount : 0;
  const bool shown = place->selection != 0 && rows > 0;
  view->selectionShown = shown ? 1 : 0;
  view->selectionBox = shown && place->selection == 2 ? 1 : 0;
  if (!cv) return;
  ViewSelection& s = cv->selection;
  s.shown = shown ? 1 : 0;
  s.box = view->selectionBox;
  if (shown) {
    // The place keeps its anchor first; the colouring wants the ends in text order. After an
    // edit the ends may lie past the text: the last row holds them then.
    const ViewSelectionExtent& x = place->extent;
    const bool forward = x.startRow < x.endRow || (x.startRow == x.endRow && x.startByte <= x.endByte);
    const uint32_t last = rows - 1;
    const uint32_t a = static_cast<uint32_t>(forward ? x.startRow : x.endRow);
    const uint32_t b = static_cast<uint32_t>(forward ? x.endRow : x.startRow);
    s.firstRow = a > last ? last : a;
    s.lastRow = b > last ? last : b;
    s.startColumn = forward ? x.startByte : x.endByte;
    s.endColumn = forward ? x.endByte : x.startByte;
    s.boxLeft = x.startColumn < x.endColumn ? x.startColumn : x.endColumn;
    s.boxRight = x.startColumn < x.endColumn ? x.endColumn : x.startColumn;
  }
  if (view->text) view->text->colorCacheRow = NO_ROW;
}

void RestoreLiveSelection(EditorInstance* instance, const PlaceSelectionKept* kept) {
  ViewDrawState* view = &instance->view;
  view->selectionShown = kept->shown;
  view->selectionBox = kept->box;
  if (instance->colorView) instance->colorView->selection = kept->colors;
  if (view->text) view->text->colorCacheRow = NO_ROW;
}

}  // namespace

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

void PaintTextAtPlace(EditorInstance* instance, HDC dc, const ViewPosition* place, const RECT* area) {
  PlaceSelectionKept liveSelection;
  ShowPlaceSelection(instance, place, &liveSelection);
  PaintTextWindow(instance, dc, area);
  RestoreLiveSelection(instance, &liveSelection);
}

void PaintTextPicture(EditorInstance* instance, HDC dc, const ViewPosition* place, int width, int height) {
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
  ViewGeometry& g = view->geometry;
  const int pitch = instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16;
  g.textAreaTop = 0;
  g.textAreaHeight = height;
  g.visibleRows = (height + pitch - 1) / pitch;
  view->originBaseY = 0;
  view->rulerHeight = 0;
  view->topRow = place->topRow;
  UpdateTopLineNumber(view);
  view->caretScreenRow = -1;
  view->caretGuideX = -1;
  view->guideRow = -1;
  PlaceSelectionKept liveSelection;
  ShowPlaceSelection(instance, place, &liveSelection);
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
  RestoreLiveSelection(instance, &liveSelection);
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
  if (instance->fRedrawFrozen) return;
  // The panes and lists beside the text skipped their paints while the screen was held.
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  else if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

int PaintTextWindowSnapshot(EditorInstance* instance, HDC dc, const RECT* update) {
  const ViewSnapshot* snapshot = &instance->viewSnapshot;
  if (!snapshot->dc) return 0;
  if (!PaintFromSnapshot(snapshot, dc, update))
    PatBlt(dc, update->left, update->top, update->right - update->left, update->bottom - update->top, WHITENESS);
  return 1;
}
