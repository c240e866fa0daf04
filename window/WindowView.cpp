#include "window/WindowView.h"
#include "platform/Messages.h"

#include "draw/GeometryFigures.h"

namespace {
constexpr int kBinaryEncodingKind = 26;
}

#include <imm.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"
#include "config/ConfigChoice.h"
#include "config/SettingsAccessors.h"
#include "draw/DrawSession.h"
#include "draw/ViewScroll.h"
#include "draw/TextRenderer.h"
#include "draw/WidthCache.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"
#include "text/Flow.h"
#include "edit/Reflow.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"
#include "edit/Undo.h"
#include "shell/MouseState.h"
#include "edit/Caret.h"
#include "edit/CaretDisplay.h"
#include "window/Folding.h"
#include "outline/OutlinePane.h"
#include "bars/SplitWindow.h"
#include "window/WindowInput.h"
#include "window/WindowLayout.h"
#include "window/DispatchSelection.h"
#include "bars/Toolbar.h"
#include "highlight/ColorEngine.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "shell/LiveTimers.h"
#include "platform/Messages.h"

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

// The document takes what re-wrapping and columns read of the fonts; it reads the
// window's line-break rules, which carry the font facts.
void DocumentFollowsFonts(EditorInstance* instance) {
  CText* text = instance->view.text;
  if (!text) return;
  text->layout.flowRules = &instance->flowRules;
  FontSetTextLayout(&instance->fontSet, &text->layout, &instance->flowRules);
}

void FontKeyOf(const ConfigFields& c, ViewFontKey* key) {
  memset(key, 0, sizeof *key);
  memcpy(key->face, c.FontFace, sizeof key->face);
  key->charset = c.more.FontCharset;
  key->height = c.more.FontHeight;
  key->points = c.more.FontPoint;
  key->tenths = c.more.FontDecimal;
  key->lineSpacing = c.more.LF;
  key->charSpacing = c.more.CharSpace;
  key->tabWidth = c.TabWidth;
  key->vertical = c.Tategaki[0];
  key->tabMode = c.TabMode;
  memcpy(key->fullWidthFont, c.more.NasciiFont, sizeof key->fullWidthFont);
  uint32_t hash = 2166136261u;
  const uint8_t* stops = reinterpret_cast<const uint8_t*>(c.more.TabStops);
  for (size_t i = 0; i < sizeof c.more.TabStops; ++i) hash = (hash ^ stops[i]) * 16777619u;
  key->tabStopsHash = hash;
}

// The configuration of the window's document (by its kind and extension) into the live
// record; 1 when its font values differ from those last read.
int ReadDocumentConfig(EditorInstance* instance) {
  SettingsPart* part = &instance->config;
  const char* extension = "";
  int code = DocumentConfigCode(part, &extension);
  char ext[260];
  lstrcpynA(ext, extension ? extension : "", sizeof ext);
  SwitchDocumentConfig(part, code, ext, 0);
  ViewFontKey key;
  FontKeyOf(part->live.fields.config, &key);
  int changed = memcmp(&key, &instance->viewFontKey, sizeof key) != 0;
  instance->viewFontKey = key;
  return changed;
}

int DocumentEncodingKind(const EditorInstance* instance) {
  return instance->view.text ? instance->view.text->encoding & 0x3F : 0;
}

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
  if (instance->caret.text == &instance->doc.text) PlaceCaretAt(&instance->caret, 0, 0);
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
  // Around a whole re-wrap the split pane and the outline keep lines, not rows.
  th->rewrapStarting = [](TextHost* host) {
    auto* instance = static_cast<EditorInstance*>(host->context);
    SplitPaneRowsToLines(instance);
    if (instance->outlinePane) NoteOutlineBeforeReflow(instance->outlinePane);
  };
  th->rewrapEnded = [](TextHost* host) {
    auto* instance = static_cast<EditorInstance*>(host->context);
    SplitPaneLinesToRows(instance);
    if (instance->outlinePane) NoteOutlineAfterReflow(instance->outlinePane);
  };
}

void TextHostFollowSettings(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  TextHost* th = &instance->textHost;
  th->cacheMax = static_cast<uint32_t>(env.CacheMax);
  th->maxLine = env.MaxLine;
  th->specialFlags = static_cast<uint32_t>(env.SpecialFlags);
}

void OpenWindowView(EditorInstance* instance, HWND textWindow) {
  TextHostFollowSettings(instance);

  ReadDocumentConfig(instance);
  ViewDrawState* view = &instance->view;
  view->textWindow = textWindow;
  // The frame's handle is known only once its creation returns; the fonts measure the
  // interface with the frame's DC from then on.
  if (!instance->fontSet.window) instance->fontSet.window = GetParent(textWindow);
  instance->caretHost.frameWindow = instance->hwndFrame ? instance->hwndFrame : GetParent(textWindow);
  RECT client = {};
  GetClientRect(textWindow, &client);
  SizeWindowView(instance, client.right, client.bottom);
  view->startingUp = 1;
  SelectTextRenderer(view);
  RecreateViewFonts(&instance->fontSet, DocumentEncodingKind(instance));
  RecreateViewResources(view);
  view->startingUp = 0;
  DocumentFollowsFonts(instance);
}

void CloseWindowView(EditorInstance* instance) {
  ViewDrawState* view = &instance->view;
  EndOffscreenDraw(view, &instance->viewSnapshot);
  ReleaseTextRenderer(view);
  ReleaseViewResources(view);
  view->textWindow = nullptr;
  view->sessionDc = nullptr;
  view->sessionCount = 0;
}

void SizeWindowView(EditorInstance* instance, int width, int height) {
  ViewDrawState* view = &instance->view;
  ViewGeometry& g = view->geometry;
  view->clientWidth = width;
  view->clientHeight = height;
  // The scroll bars are child controls inside the client area; the ruler strip is on top.
  const int barWidth = view->verticalBar ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int barHeight = view->horizontalBar ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  const int ruler = instance->client.rulerHeight > 0 ? instance->client.rulerHeight : 0;
  const ConfigFields& c = instance->config.live.fields.config;
  // Written downwards the lines run along the window's height and follow each other from
  // its right edge, left of the vertical bar: the text area's sizes are taken in that
  // turned frame, and the width left of the bar is the axis of the turn.
  const bool vertical = c.Tategaki[0] != 0;
  const int along = vertical ? height - barHeight : width - barWidth;
  const int across = vertical ? width - barWidth : height - barHeight;
  view->rulerHeight = ruler;
  view->rulerBaseline = c.more.Ruler;
  g.textAreaTop = ruler < (vertical ? across : height) ? ruler : 0;
  g.textExtent = vertical ? (across > 0 ? across : 0) : width;
  // The multi-column layout ("Dangumi") divides the width among its text columns, each
  // with its own margin; the text flows down one column and on at the top of the next.
  const int columns = c.more.Dangumi > 1 && !vertical ? c.more.Dangumi : 1;
  const int columnWidth = along / columns;
  g.textAreaWidth = columnWidth - view->leftMargin > 0 ? columnWidth - view->leftMargin : 0;
  g.textAreaHeight = across - g.textAreaTop > 0 ? across - g.textAreaTop : 0;
  const CFontSet& fs = instance->fontSet;
  TextAreaFigures figures = {};
  ComputeTextAreaFigures(g.textAreaWidth, g.textAreaHeight, fs.charWidth, fs.rowPitch, &figures);
  g.visibleRows = figures.rows;
  g.visibleColumns = figures.columns;
  g.textColumns = columns;
  g.textColumnWidth = figures.roundedWidth > g.textAreaWidth ? figures.roundedWidth : g.textAreaWidth;
  g.textColumnHeight = figures.roundedHeight;
  if (columns > 1) {
    // A column shows whole rows only: its cut last row goes to the top of the next.
    const int rows = figures.rows > 1 ? figures.rows - 1 : 0;
    g.textColumnHeight = rows * fs.rowPitch;
    g.visibleRows = rows * columns;
  }
  view->rightLimit = g.textAreaWidth;
  view->textRight = g.textAreaWidth;
  // Rows are painted below the ruler: the view's origin starts there (turned, the ruler
  // lies along the right edge and the rows follow it leftwards).
  view->originBaseX = vertical ? g.textAreaTop : 0;
  view->originBaseY = vertical ? 0 : -g.textAreaTop;
  instance->caretHost.textAreaTop = g.textAreaTop;
  FitDividedView(instance);
}

int WindowViewFollowEncoding(EditorInstance* instance, CText* text, int encodingKind) {
  instance->view.text = text;
  instance->view.binaryDocument = encodingKind == kBinaryEncodingKind;
  if (text) {
    instance->view.textBase = text->textBase;
    TextViewRebase(&instance->caret, text);
  }
  int changed = ChangeFontForEncoding(&instance->fontSet, encodingKind, 0);
  if (changed) RecreateViewResources(&instance->view);
  DocumentFollowsFonts(instance);
  // The focus may have come before there was a document to put the caret in.
  if (text && instance->caret.fFocus) UpdateCaret(&instance->caret, 0);
  UpdateScrollBars(&instance->view);
  return changed;
}

int WindowViewConfigChanged(EditorInstance* instance) {
  if (instance->pLoad && instance->pLoad->loading) return 0;
  const int fontsChanged = ReadDocumentConfig(instance);
  // What differs from what the window applied last is rebuilt: fonts, layout, rows,
  // outline. Colours and the rest are read at paint time.
  if (instance->program->applyViewConfig) instance->program->applyViewConfig(instance, fontsChanged);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return fontsChanged;
}

void ApplyDocumentViewConfig(EditorInstance* instance) {
  FontKeyOf(instance->config.live.fields.config, &instance->viewFontKey);
  SelectTextRenderer(&instance->view);
  RecreateViewFonts(&instance->fontSet, DocumentEncodingKind(instance));
  RecreateViewResources(&instance->view);
  DocumentFollowsFonts(instance);
}

int WindowTextWidth(EditorInstance* instance, const char* bytes, int length) {
  return TextRunWidth(&instance->view, bytes, length, nullptr);
}

void ApplyViewFontSize(EditorInstance* instance, int tenths) {
  ConfigFields& c = instance->config.live.fields.config;
  c.more.FontPoint = tenths / 10;
  c.more.FontDecimal = tenths % 10;
  FontKeyOf(c, &instance->viewFontKey);
  SelectTextRenderer(&instance->view);
  RecreateViewFonts(&instance->fontSet, DocumentEncodingKind(instance));
  RecreateViewResources(&instance->view);
  DocumentFollowsFonts(instance);
  if (instance->hwndClient) {
    InvalidateRect(instance->hwndClient, nullptr, FALSE);
    UpdateWindow(instance->hwndClient);
  }
}
