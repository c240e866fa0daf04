#include "window/WindowView.h"

#include "draw/GeometryFigures.h"

namespace {
constexpr int kBinaryEncodingKind = 26;
}

#include <imm.h>
#include <string.h>

#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "window/WindowParts.h"
#include "config/ConfigChoice.h"
#include "config/FileTypeConfig.h"
#include "platform/ShellServices.h"
#include "draw/ViewScroll.h"
#include "draw/TextRenderer.h"
#include "edit/CaretPlace.h"
#include "text/TextLoad.h"
#include "bars/SplitWindow.h"

namespace {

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
  instance->settingsDoor->applyViewConfig(instance, fontsChanged);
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
  // The fonts are made at the logical height: it follows the size, or the view would be
  // made again at the height it had.
  c.more.FontHeight = -FontHeightFromPoints(g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi(), c.more.FontPoint,
                                            c.more.FontDecimal);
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
