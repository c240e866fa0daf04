#include "window/WindowParts.h"

#include <imm.h>
#include <string.h>

#include "platform/Messages.h"
#include "shell/AppShell.h"
#include "config/SettingsAccessors.h"
#include "edit/Undo.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"
#include "edit/CaretMove.h"
#include "edit/Reflow.h"
#include "text/TextLoad.h"
#include "edit/CaretDisplay.h"
#include "window/Folding.h"
#include "outline/OutlinePane.h"
#include "bars/SplitWindow.h"
#include "window/WindowLayout.h"
#include "window/DispatchSelection.h"
#include "bars/Toolbar.h"
#include "highlight/ColorEngine.h"
#include "search/SearchMarks.h"
#include "shell/LiveTimers.h"
#include "window/WindowView.h"

namespace {

EditorInstance* OfView(ViewDrawHost* host) { return static_cast<EditorInstance*>(host->context); }
EditorInstance* OfText(TextHost* host) { return static_cast<EditorInstance*>(host->context); }

// --- the view's host ------------------------------------------------------------------------

void HideTextCaret(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (instance->hwndClient) SysCaretHide(instance->hwndClient);
}

void ShowTextCaret(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (instance->hwndClient) SysCaretShow(instance->hwndClient, instance->config.live.fields.env.Blink[0]);
}

// New metrics (another renderer, other fonts): the caret takes its size and place again.
void RelayoutTextCaret(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (instance->caret.text) RelayoutCaretAfterResize(&instance->caret);
}

// The composition window of the input method writes in the view font (the rotated face
// in vertical writing, which is what the view font then is).
void SetCompositionFont(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (!instance->hwndClient) return;
  LOGFONTW font = {};
  if (!GetObjectW(instance->fontSet.viewFont, sizeof font, &font)) return;
  HIMC context = ImmGetContext(instance->hwndClient);
  if (!context) return;
  ImmSetCompositionFontW(context, &font);
  ImmReleaseContext(instance->hwndClient, context);
}

void ViewMessage(ViewDrawHost* host, const char* text) { ShowMessage(OfView(host), text); }

void FontsChanged(ViewDrawHost* host, UINT codePage, int charsetChanged) {
  EditorInstance* instance = OfView(host);
  (void)charsetChanged;
  SelectKinsokuChars(&instance->config, codePage);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// New widths (a font, its charset or the renderer changed): the rows are cut again.
void RewrapWindowDocument(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  // A load still fills the rows from its own threads; it lays them out with the new
  // widths itself.
  if (instance->pLoad && instance->pLoad->loading) return;
  ReflowWholeDocument(&instance->doc.text, &instance->caret, &instance->view);
}

int SelectionActive(ViewDrawHost* host) { return OfView(host)->editing.selectionExists ? 1 : 0; }

void RedrawAllRows(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// A row of this window's document is marked when the editors' mark table holds an
// entry of this window's frame for it.
int RowMarked(ViewDrawHost* host, uint32_t row) {
  EditorInstance* instance = OfView(host);
  const TarnwickShareMem2ex* shared = instance->shared.link.view;
  if (!shared || !instance->hwndFrame) return 0;
  const uint64_t frame = reinterpret_cast<uintptr_t>(instance->hwndFrame);
  int count = shared->markCount;
  if (count > MARK_TABLE_MAX) count = MARK_TABLE_MAX;
  for (int i = 0; i < count; ++i)
    if (shared->marks[i].window == frame && static_cast<uint32_t>(shared->marks[i].row) == row) return 1;
  return 0;
}

// The undo history's last edit. Its mark is held once the caret has left the edited row,
// so the caret's row shows it too from then on.
int LastEditPosition(ViewDrawHost* host, uint32_t* row, int32_t* byteColumn, int* held) {
  EditorInstance* instance = OfView(host);
  const UndoState& undo = instance->undo;
  const CText* text = instance->view.text;
  if (!undo.edit || undo.lastEditRow < 0 || !text || !text->store) return 0;
  if (static_cast<uint32_t>(undo.lastEditRow) > text->store->lastRow) return 0;
  *row = static_cast<uint32_t>(undo.lastEditRow);
  *byteColumn = undo.lastEditCol;
  *held = undo.lastEditMarkDrawn ? 1 : 0;
  return 1;
}

int TextWindowFocused(ViewDrawHost* host) { return OfView(host)->client.focus ? 1 : 0; }

int CaretClientX(ViewDrawHost* host, int* x) {
  EditorInstance* instance = OfView(host);
  TextView* caret = &instance->caret;
  if (!caret->text || !caret->view || !caret->host) return 0;
  POINT at = {};
  CaretPixelPos(caret, &at, 0, 1);
  *x = at.x;
  return 1;
}

uint32_t WindowFoldRange(ViewDrawHost* host, uint32_t row, uint32_t exclude, uint32_t* first, uint32_t* last) {
  return GetFoldRange(OfView(host), row, exclude, first, last);
}

void StartFoldMarginTimer(ViewDrawHost* host) { StartEditorTimer(OfView(host), TIMER_FOLD_MARGIN, 50); }

// The caret's mark on the ruler is an inversion: once the strip under it is painted anew
// it is inverted there again, or the next move would invert a clean place.
void RulerRedrawn(ViewDrawHost* host) {
  TextView* caret = &OfView(host)->caret;
  if (caret->text && caret->view && caret->fFocus && caret->xRulerMark >= 0 && !caret->view->noDraw)
    DrawRulerMark(caret, caret->xRulerMark, caret->nRulerMarkRow, 1);
}

// New fonts while the wrap follows the window width: the line-number width and the wrap
// column are taken again. At the window's start the first WM_SIZE does it.
void RelayoutForWrap(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (instance->view.startingUp || !instance->hwndClient) return;
  UpdateLineNumberWidth(instance, 1, 0);
}

int InputMethodOpen(ViewDrawHost* host) {
  EditorInstance* instance = OfView(host);
  if (!instance->hwndClient) return 0;
  HIMC context = ImmGetContext(instance->hwndClient);
  if (!context) return 0;
  const int open = ImmGetOpenStatus(context) ? 1 : 0;
  ImmReleaseContext(instance->hwndClient, context);
  return open;
}

// --- the text store's host ------------------------------------------------------------------

int MeasureUnit(TextHost* host, WCHAR unit) {
  EditorInstance* instance = OfText(host);
  ViewDrawState* view = &instance->view;
  int cell = instance->fontSet.charWidth > 0 ? instance->fontSet.charWidth : 8;
  int width = MeasureWideCharWidth(view, &unit, 1);
  // The renderer counts in 1/128 px already.
  return view->renderer ? width / cell : width * 128 / cell;
}

int MeasureTextWidth(TextHost* host, const char* bytes, int length) {
  return WindowTextWidth(OfText(host), bytes, length);
}

int FitText(TextHost* host, const char* bytes, int length, int pixelWidth) {
  int fit = FitTextToWidth(&OfText(host)->view, bytes, length, pixelWidth);
  // "length + 1" says a space would still fit: the store takes whole characters only.
  return fit > length ? length : fit;
}

void TextOutOfMemory(TextHost* host, unsigned line) { ShowInternalError(OfText(host), line); }
void TextFileError(TextHost* host, const char* path, DWORD error, int stringId) {
  ShowFileError(OfText(host), path, error, static_cast<UINT>(stringId));
}
void TextMessage(TextHost* host, const char* text) { ShowMessage(OfText(host), text); }

// The store met the line limit: the text window tells it once and empties the undo history
// (WMX_LINE_LIMIT_REACHED). Posted, so that the edit or load that met it ends first.
void PostLineLimitReached(TextHost* host) {
  EditorInstance* instance = OfText(host);
  if (instance->hwndClient) PostMessageW(instance->hwndClient, WMX_LINE_LIMIT_REACHED, 0, 0);
}

// The swap files this editor holds open are counted in "HangCheckVer": a start after a
// forced end finds what was left.
void SwapFileCountChanged(TextHost*, int delta) { AdjustSwapFileCount(delta); }

}  // namespace

void FillViewDrawHost(EditorInstance* instance, ViewDrawHost* vh) {
  *vh = ViewDrawHost{};
  vh->context = instance;
  vh->hideCaret = HideTextCaret;
  vh->showCaret = ShowTextCaret;
  vh->relayoutCaret = RelayoutTextCaret;
  vh->setImeCompositionFont = SetCompositionFont;
  vh->showMessage = ViewMessage;
  vh->fontsChanged = FontsChanged;
  vh->redrawAllRows = RedrawAllRows;
  vh->rewrapDocument = RewrapWindowDocument;
  vh->selectionActive = SelectionActive;
  vh->isLineMarked = RowMarked;
  vh->imeOpen = InputMethodOpen;
  vh->lastEdit = LastEditPosition;
  vh->relayoutForWrap = RelayoutForWrap;
  vh->hasFocus = TextWindowFocused;
  vh->caretClientX = CaretClientX;
  vh->foldRange = WindowFoldRange;
  vh->startFoldMarginTimer = StartFoldMarginTimer;
  vh->rulerRedrawn = RulerRedrawn;
}

namespace {

// The document became empty: what other parts kept of the old one starts over with it
// (the caret at the start without a selection, the view at the top, the colouring's open
// regions, the search's markings, the toolbar search box's text for a fresh document).
void EmptyTextReset(TextHost* host) {
  auto* instance = static_cast<EditorInstance*>(host->context);
  ViewDrawState* view = &instance->view;
  if (view->text == &instance->doc.text) {
    CancelSelectionNow(instance);
    view->topRow = 0;
    view->topLineNumber = 1;
    view->leftColumn = 0;
    view->scrollPixels = 0;
  }
  if (instance->caret.text == &instance->doc.text) {
    if (instance->caret.view) CaretToScreenTop(&instance->caret);
    else PlaceCaretAt(&instance->caret, 0, 0);
  }
  if (instance->colorView) ResetRegionStacks(instance->colorView);
  if (instance->search && instance->search->markers) FreeColorMarkerList(instance->search->markers);
  if (instance->toolbar) SetToolbarSearchBoxDetached(instance->toolbar, 1);
}

}  // namespace

void FillTextHost(EditorInstance* instance, TextHost* th) {
  *th = TextHost{};
  th->context = instance;
  th->showOutOfMemory = TextOutOfMemory;
  th->showFileError = TextFileError;
  th->showMessage = TextMessage;
  th->postLineLimitReached = PostLineLimitReached;
  th->swapFileCountChanged = SwapFileCountChanged;
  th->measureUnit = MeasureUnit;
  th->measureTextWidth = MeasureTextWidth;
  th->fitTextToWidth = FitText;
  th->emptyTextReset = EmptyTextReset;
  // A store that resets with another page budget moves its range: the view and the caret
  // read rows through their own copy of the base, which must not keep the old one. The
  // rows are made again after this; whoever made them places the caret anew.
  th->textBaseChanged = [](TextHost* host, char* textBase) {
    auto* instance = static_cast<EditorInstance*>(host->context);
    instance->view.textBase = textBase;
    if (instance->caret.text) instance->caret.pTextBase = textBase;
  };
  // Around a whole re-wrap the split pane, the outline and the last edit's place (where
  // "Jump to last updated" goes) keep lines, not rows.
  th->rewrapStarting = [](TextHost* host) {
    auto* instance = static_cast<EditorInstance*>(host->context);
    SplitPaneRowsToLines(instance);
    if (instance->outlinePane) NoteOutlineBeforeReflow(instance->outlinePane);
    LastEditPositionToLines(&instance->undo);
  };
  th->rewrapEnded = [](TextHost* host) {
    auto* instance = static_cast<EditorInstance*>(host->context);
    SplitPaneLinesToRows(instance);
    if (instance->outlinePane) NoteOutlineAfterReflow(instance->outlinePane);
    LastEditPositionFromLines(&instance->undo);
    NormalizeLastEditPosition(&instance->undo);
  };
}

