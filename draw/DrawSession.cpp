/*
 * Supplies drawing code with a device context and with the coordinates that go with it. A session
 * on the text window, a lent DC and a temporary loan all end up in sessionDc and sessionCount, so
 * code that draws reads sessionDc and need not know which of them supplied it. The origin
 * functions translate between view and window coordinates and turn the axes when the view is
 * vertical. RecreateViewResources frees the old GDI objects, then makes the new ones inside a
 * session of its own. The snapshot functions open a session too, paint into a bitmap and leave it
 * for PaintFromSnapshot to copy.
 */
#include "draw/DrawSession.h"

#include "draw/Ruler.h"

#include <string.h>

#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/TextRenderer.h"
#include "draw/ViewScroll.h"
#include "highlight/ColorView.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextStore.h"

DrawGlobals g_DrawGlobals;
int g_fIconicThumbnails;

// Only the brush outlives the call, since a pattern brush does not need its bitmap once it is
// made. If a creation fails the static stays null and the next call tries again, so callers have
// to cope with a null result.
HBRUSH ViewPatternBrush() {
  static HBRUSH brush;
  if (!brush) {
    // Rows of a monochrome bitmap are aligned to words, so each row of eight pixels takes a whole
    // WORD.
    static const WORD kDots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, kDots);
    if (bits) {
      brush = CreatePatternBrush(bits);
      DeleteObject(bits);
    }
  }
  return brush;
}

namespace {

// Null for a view without settings; the callers test the result before they read a field.
const ConfigFields* Config(const ViewDrawState* view) { return view->settings ? &view->settings->fields.config : nullptr; }

// The handle is cleared after deletion, so a second release finds null and does nothing.
void DeleteIf(HGDIOBJ* object) {
  if (*object) DeleteObject(*object);
  *object = nullptr;
}

void DeleteDcIf(HDC* dc) {
  if (*dc) DeleteDC(*dc);
  *dc = nullptr;
}

// Glyph size of the fold boxes for the font's rows.
int FoldBoxSize(const CFontSet* fontSet) {
  // Without a font set a row height of 16 is assumed, which gives boxes of 9. Heights of 11 to 13
  // give 7 and lower ones 5; the sizes are all odd, so a box has a middle pixel.
  int h = fontSet ? fontSet->rowHeight : 16;
  return h >= 14 ? 9 : h >= 11 ? 7 : 5;
}

// 0xFFFFFFFF means "not set" at both levels. The ruler's own setting wins, then the matching half
// of slot0, then the system's window colour. With configured unset and slot0->back holding a
// colour, the background is that colour, resolved.
COLORREF RulerColour(uint32_t configured, const ColorEntry* slot0, bool text) {
  if (configured != 0xFFFFFFFFu) return ResolveColor(configured);
  if (!slot0) return text ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_WINDOW);
  uint32_t value = text ? slot0->text : slot0->back;
  if (value == 0xFFFFFFFFu) return text ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_WINDOW);
  return ResolveColor(value);
}

}  // namespace

void InitViewDrawState(ViewDrawState* view, EditorInstance* owner, ViewDrawHost* host, CFontSet* fontSet,
                       SettingsRecord* settings) {
  // Stands in for a missing host, so view->host can be followed without a test. Its callbacks are
  // null, which is why each one is tested before it is called.
  static ViewDrawHost noHost;
  view->owner = owner;
  view->host = host ? host : &noHost;
  view->fontSet = fontSet;
  view->settings = settings;
  view->columnSeparator = '\t';
  // Row 0 is a real row, so "no row" has to be -1.
  view->pairs[0].row = view->pairs[1].row = -1;
  view->caretScreenRow = view->caretGuideX = -1;
  view->foldRangeFirst = view->foldRangeLast = -1;
  view->verticalScrollDivisor = 1;
  view->topLineNumber = 1;
  // The converter is handed the address of the text extent, not a number, so the view has to stay
  // where it is in memory for as long as the converter may read it.
  InitTateconv(&view->tateconv, owner, &view->geometry.textExtent);
  InitColorLine(&view->caretRowRuns);
  if (fontSet && fontSet->kind == 0) fontSet->view = view;
}

// The setting is read anew on each call, so a change takes effect at once. An origin set on a DC
// before the change is still turned the old way and has to be set again.
int ViewIsVertical(const ViewDrawState* view) {
  const ConfigFields* c = Config(view);
  return c && c->Tategaki[0];
}

// --- sessions -------------------------------------------------------------------------------

void ViewBeginDraw(ViewDrawState* view) {
  if (view->sessionCount < 0) view->sessionCount = 0;
  // With noDraw set the session is only counted: no DC is taken and the caret is left alone.
  // sessionDc can therefore be null inside a session, and drawing code has to test it.
  if (view->sessionCount == 0 && !view->noDraw) {
    view->sessionDc = view->textWindow ? GetDC(view->textWindow) : nullptr;
    if (view->sessionDc) {
      // The origin lies left of 0 by the margin, so that view x 0 lands inside the window. With a
      // margin of 8, no origin base and horizontal writing, the origin is -8 and x 0 is drawn at
      // device x 8.
      SetViewOrigin(view, view->sessionDc, -view->leftMargin, 0, nullptr);
      SetBkMode(view->sessionDc, OPAQUE);
    }
    if (view->host->hideCaret) view->host->hideCaret(view->host);
    // ViewEndDraw reads this to decide whether to show the caret. A session under noDraw does not
    // get here, so its end does not show a caret it never hid.
    view->sessionHidCaret = 1;
    if (g_fIconicThumbnails && view->thumbnailWindow && view->thumbnailDirty) {
      view->thumbnailDirty = 0;
      LateDwmInvalidateIconicBitmaps(view->thumbnailWindow);
    }
    // Zeroed here and in both ways of lending a DC, so that a new session DC starts with none of
    // the previous one's values.
    view->dcWords[0] = view->dcWords[1] = 0;
  }
  // Counted even when no DC could be had, because the matching ViewEndDraw counts down in any
  // case.
  ++view->sessionCount;
}

void ViewEndDraw(ViewDrawState* view) {
  // The count before the decrement decides: 1 means that the outermost session ends. Under a lent
  // DC the count goes from 10001 to 10000, which reaches neither branch, so the lender's DC is not
  // released here.
  int before = view->sessionCount--;
  if (before == 1) {
    if (view->sessionDc) {
      ReleaseDC(view->textWindow, view->sessionDc);
      view->sessionDc = nullptr;
    }
    // The caret was hidden by the begin even when no DC could be had.
    if (view->sessionHidCaret && view->host->showCaret) view->host->showCaret(view->host);
    view->sessionHidCaret = 0;
  } else if (view->sessionCount < 0) {
    // One end too many took the count from 0 to -1. Back at 0, the next begin is again an
    // outermost one and takes its own DC.
    view->sessionCount = 0;
    view->sessionHidCaret = 0;
    if (view->sessionDc) {
      ReleaseDC(view->textWindow, view->sessionDc);
      view->sessionDc = nullptr;
    }
  }
}

int ViewLendDc(ViewDrawState* view, HDC dc, int column) {
  if (view->sessionCount < 0) view->sessionCount = 0;
  if (view->sessionCount != 0) return 0;
  view->sessionDc = dc;
  view->sessionCount = VIEW_BORROWED_COUNT;
  // Has to be read before the origin is changed below, because ViewReturnDc puts this very value
  // back.
  GetWindowOrgEx(dc, &view->lentOrigin);
  // SetColumnOrigin works on sessionDc, so the DC must already have been stored above.
  if (view->geometry.textColumns > 1) SetColumnOrigin(view, column);
  else SetViewOrigin(view, dc, -view->leftMargin, 0, nullptr);
  SetBkMode(dc, OPAQUE);
  view->dcWords[0] = view->dcWords[1] = 0;
  return 1;
}

void ViewReturnDc(ViewDrawState* view) {
  // At 10001 a nested session is still open, and at 0 or 1 nothing was lent this way; in these
  // cases the call changes nothing.
  if (view->sessionCount != VIEW_BORROWED_COUNT) return;
  view->sessionCount = 0;
  // The DC goes back as it came: a picture DC left at the view's origin would be copied
  // from the wrong place (its rows shifted by the margin, without numbers or ruler).
  if (view->sessionDc) SetWindowOrgEx(view->sessionDc, view->lentOrigin.x, view->lentOrigin.y, nullptr);
  view->sessionDc = nullptr;
}

// Unlike ViewLendDc this also works while a session is open, since the old DC and count are parked
// in saved. A nested begin and end move the count to 2 and back to 1, so the loaned DC is not
// released. The origin and background mode of dc are left to the caller, and nested loans must end
// in reverse order.
void ViewBeginDcLoan(ViewDrawState* view, HDC dc, ViewDcLoan* saved) {
  saved->previousDc = view->sessionDc;
  saved->previousCount = view->sessionCount;
  view->sessionDc = dc;
  view->sessionCount = 1;
  view->dcWords[0] = view->dcWords[1] = 0;
}

void ViewEndDcLoan(ViewDrawState* view, const ViewDcLoan* saved) {
  view->sessionDc = saved->previousDc;
  view->sessionCount = saved->previousCount;
}

// --- origins and erasing -------------------------------------------------------------------

BOOL SetViewOrigin(ViewDrawState* view, HDC dc, int x, int y, POINT* old) {
  POINT previous = {};
  BOOL ok;
  if (ViewIsVertical(view)) {
    // In vertical writing view x runs down the window and view y runs from right to left. With a
    // base of (500, 0) the origin (10, 20) becomes the window origin (480, 10), and reading that
    // back gives x = 10 - 0 and y = 500 - 480 = 20.
    ok = SetWindowOrgEx(dc, view->originBaseX - y, x + view->originBaseY, &previous);
    // (bx - y, x + by) read back: x = device y - by, y = bx - device x.
    if (old) {
      old->x = previous.y - view->originBaseY;
      old->y = view->originBaseX - previous.x;
    }
  } else {
    ok = SetWindowOrgEx(dc, x + view->originBaseX, y + view->originBaseY, &previous);
    if (old) {
      old->x = previous.x - view->originBaseX;
      old->y = previous.y - view->originBaseY;
    }
  }
  return ok;
}

BOOL OffsetViewOrigin(ViewDrawState* view, HDC dc, int dx, int dy, POINT* old) {
  POINT previous = {};
  BOOL ok;
  if (ViewIsVertical(view)) {
    // A shift needs the turn but not the base: (3, 5) becomes (-5, 3). The previous origin is an
    // absolute position, so the base does come off when it is read back.
    ok = OffsetWindowOrgEx(dc, -dy, dx, &previous);
    if (old) {
      old->x = previous.y - view->originBaseY;
      old->y = view->originBaseX - previous.x;
    }
  } else {
    ok = OffsetWindowOrgEx(dc, dx, dy, &previous);
    if (old) {
      old->x = previous.x - view->originBaseX;
      old->y = previous.y - view->originBaseY;
    }
  }
  return ok;
}

// The inverse of SetViewOrigin, as long as the base and the writing direction have not changed in
// between. If the query fails, out is still filled, from a device origin of (0, 0), so the result
// has to be tested.
BOOL GetViewOrigin(ViewDrawState* view, HDC dc, POINT* out) {
  POINT device = {};
  BOOL ok = GetWindowOrgEx(dc, &device);
  if (ViewIsVertical(view)) {
    out->x = device.y - view->originBaseY;
    out->y = view->originBaseX - device.x;
  } else {
    out->x = device.x - view->originBaseX;
    out->y = device.y - view->originBaseY;
  }
  return ok;
}

void SetColumnOrigin(ViewDrawState* view, int column) {
  if (!view->sessionDc) return;
  // Each further column adds one margin and one column width to the shift. With a margin of 10, a
  // column width of 300 and no base, column 1 gets x = -(20 + 300), so its x 0 is drawn at 320.
  // The y shift of one column height brings the rows that follow column 0 to the top.
  int x = -(view->leftMargin * (column + 1) + column * view->geometry.textColumnWidth);
  int y = column * view->geometry.textColumnHeight;
  SetViewOrigin(view, view->sessionDc, x, y, nullptr);
}

void EraseViewRect(ViewDrawState* view, HDC dc, const RECT* rect) {
  RECT r = *rect;
  if (ViewIsVertical(view)) TateToDeviceRect(view, &r);
  // With a length of 0 no glyph is drawn and ETO_OPAQUE alone fills the rectangle, which saves
  // making and selecting a brush.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
}

BOOL ViewPatBlt(ViewDrawState* view, HDC dc, int x, int y, int width, int height, DWORD rop) {
  // The turned rectangle's left edge is the extent minus y minus height, and the two sides change
  // places. With an extent of 500, x 10, y 20, width 30 and height 16 become left 464, top 10,
  // width 16 and height 30.
  if (ViewIsVertical(view)) return PatBlt(dc, view->geometry.textExtent - y - height, x, height, width, rop);
  return PatBlt(dc, x, y, width, height, rop);
}

// --- resources and flags -------------------------------------------------------------------

void UpdateColumnSeparator(ViewDrawState* view) {
  const ConfigFields* c = Config(view);
  view->columnSeparator = c && c->more.TsvComma ? ',' : '\t';
}

void ReleaseViewResources(ViewDrawState* view) {
  ReleaseRulerFont(view);
  DeleteDcIf(&view->glyphDc);
  DeleteIf(reinterpret_cast<HGDIOBJ*>(&view->rulerTextBrush));
  DeleteIf(reinterpret_cast<HGDIOBJ*>(&view->rulerBackBrush));
  // The bitmap and font go out of the measuring DC before either is deleted.
  DeleteDcIf(&view->measureDc);
  DeleteIf(reinterpret_cast<HGDIOBJ*>(&view->measureBitmap));
  // Only forgotten, not deleted, because the handle is borrowed from the font set.
  view->measureFont = nullptr;
  DeleteIf(reinterpret_cast<HGDIOBJ*>(&view->markGlyphBitmap));
  if (view->foldBoxDc || view->foldBoxBitmap) DeleteMemoryBitmap(view->foldBoxDc, view->foldBoxBitmap);
  view->foldBoxDc = nullptr;
  view->foldBoxBitmap = nullptr;
  // A back buffer without a bitmap of its own is the renderer's surface, which the
  // renderer deletes.
  if (view->backBitmap) DeleteDcIf(&view->backDc);
  view->backDc = nullptr;
  DeleteIf(reinterpret_cast<HGDIOBJ*>(&view->backBitmap));
  view->backWidth = view->backHeight = 0;
}

int RebuildMarkGlyphs(ViewDrawState* view) {
  // The ascent is read from the font selected in measureDc, so that DC needs the view font before
  // this runs. Metrics that have no source, for want of a font set or a measuring DC, stay 0.
  if (!view->glyphDc) return 0;
  MarkGlyphMetrics m = {};
  const CFontSet* fs = view->fontSet;
  TEXTMETRICA tm = {};
  if (view->measureDc && GetTextMetricsA(view->measureDc, &tm)) m.ascent = tm.tmAscent;
  if (fs) {
    m.charWidth = fs->charWidth;
    m.rowPitch = fs->rowPitch;
    m.textHeight = fs->rowHeight;
    m.spaceWidth = fs->spaceWidth;
    m.proportional = fs->proportional;
    m.fullWidthSpace = fs->fullWidthSpace[0] ? reinterpret_cast<const char*>(fs->fullWidthSpace) : nullptr;
  }
  return BuildMarkGlyphs(&view->marks, view->glyphDc, &view->markGlyphBitmap, view->measureDc, &m, ViewPatternBrush(),
                         ViewIsVertical(view), view->renderer, nullptr);
}

int RecreateViewResources(ViewDrawState* view) {
  UpdateColumnSeparator(view);
  ReleaseViewResources(view);
  view->textLeft = 0;
  view->pairs[0].row = view->pairs[1].row = -1;
  if (view->settings) view->colors.current = view->colors.configured = view->settings->further.EffectiveColors;
  view->textRight = view->geometry.textAreaWidth;

  // The session's DC may be null. CreateCompatibleDC then makes a DC compatible with the screen,
  // so the measuring and glyph DCs can still be had.
  ViewDrawScope session(view);
  HDC dc = session.dc();
  // Planes times bits per pixel is the colour depth, and 15 bits or more count as high colour.
  // Without a DC the flag keeps its former value.
  if (dc) view->highColor = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) > 14;

  view->glyphDc = CreateCompatibleDC(dc);
  view->measureDc = CreateCompatibleDC(dc);
  int pitch = view->fontSet ? view->fontSet->rowPitch : 16;
  int width = view->geometry.textAreaWidth > 0 ? view->geometry.textAreaWidth : 1;
  bool vertical = ViewIsVertical(view) != 0;
  // One pixel more than the row pitch, with the sides swapped in vertical writing: a text area of
  // 800 with a pitch of 18 gives 800 by 19, or 19 by 800.
  view->measureBitmap = CreateBitmap(vertical ? pitch + 1 : width, vertical ? width : pitch + 1, 1, 1, nullptr);
  if (view->measureDc) {
    if (view->measureBitmap) SelectObject(view->measureDc, view->measureBitmap);
    if (view->fontSet) {
      SelectObject(view->measureDc, view->fontSet->viewFont);
      view->measureFont = view->fontSet->viewFont;
    }
    // Black on white is fixed, so that what is drawn into the one-bit bitmap does not depend on
    // the view's own colours.
    SetBkColor(view->measureDc, 0xFFFFFF);
    SetTextColor(view->measureDc, 0);
    SetBkMode(view->measureDc, OPAQUE);
    if (HBRUSH pattern = ViewPatternBrush()) SelectObject(view->measureDc, pattern);
  }

  const ConfigFields* c = Config(view);
  const ColorEntry* slot0 = view->colors.current;
  view->rulerTextColor = RulerColour(c ? c->RulerColorEx : 0xFFFFFFFFu, slot0, true);
  view->rulerBackColor = RulerColour(c ? c->RulerBackEx : 0xFFFFFFFFu, slot0, false);
  view->rulerTextBrush = CreateSolidBrush(view->rulerTextColor);
  view->rulerBackBrush = CreateSolidBrush(view->rulerBackColor);

  CreatePlusMinusBitmap(FoldBoxSize(view->fontSet), &view->foldBoxDc, &view->foldBoxBitmap);
  RebuildMarkGlyphs(view);

  UpdateTopLineNumber(view);
  if (view->host->setImeCompositionFont) view->host->setImeCompositionFont(view->host);
  // Other widths make the old horizontal position meaningless; the window's first
  // resources keep the one its start-up restored.
  if (!view->startingUp && view->leftColumn > 0) ScrollLeftColumns(view, view->leftColumn);
  return 1;
}

void UpdateDrawFlags(ViewDrawState* view) {
  const ConfigFields* c = Config(view);
  const CFontSet* fs = view->fontSet;
  view->twoFonts = c && c->more.ExConfig2[EXCONFIG2_FULL_WIDTH_FONT] && c->more.NasciiFont[0] ? 1 : 0;
  // The painter takes the full-width font for the runs the colouring marks as double-byte:
  // the document's colouring marks them while there are two fonts, its rows coloured anew.
  if (ColorView* colors = view->text ? ColorViewOfText(view->text) : nullptr) {
    // The cached colouring is dropped only when the flag changes, so repeated calls do not have
    // the same document coloured again.
    if (colors->doubleByteRuns != view->twoFonts) {
      colors->doubleByteRuns = view->twoFonts;
      InvalidateColorCache(view->text);
    }
  }
  // The tests below can only switch whole-row painting on, so their order does not matter and one
  // hit is enough.
  bool whole = false;
  if (c && (c->more.VertLine || c->more.GuideLine)) whole = true;
  if (view->columnMarks) whole = true;
  if (fs && (fs->specialFace || fs->fullWidthAverage)) whole = true;
  if (view->settings && view->settings->fields.env.ExEnv2[9] && view->combiningMet) whole = true;
  if (view->text && view->text->foldActive) whole = true;
  if (view->wholeRowRepaintLevel && c && c->more.UnderLine == 1 && c->more.LF == 0) whole = true;
  view->wholeRow = whole ? 1 : 0;
}

// Sizes, fonts and the writing direction are copied, so a later change reaches the text output
// only through another call. Without a font set the converter keeps the sizes and fonts it had.
void BindDrawView(ViewDrawState* view) {
  const ConfigFields* c = Config(view);
  g_DrawGlobals.vertical = c ? c->Tategaki[0] : 0;
  g_DrawGlobals.verticalOptions = c ? c->Tategaki[1] : 0;
  g_DrawGlobals.view = view;
  g_DrawGlobals.conv = &view->tateconv;
  CTateconv* conv = &view->tateconv;
  conv->owner = view->owner;
  if (const CFontSet* fs = view->fontSet) {
    conv->charWidth = fs->charWidth;
    conv->rowHeight = fs->rowHeight;
    conv->digitWidth = fs->digitWidth;
    conv->styledFonts[0] = fs->viewFont;
    conv->styledFonts[1] = fs->italicFont;
    conv->styledFonts[2] = fs->wideFont;
  }
}

// --- the top line number -------------------------------------------------------------------

static bool LineNumbersKept(const ViewDrawState* view) {
  // While this is false topLineNumber is left at its last value, so it has to be computed anew
  // once line numbers are switched on.
  const ConfigFields* c = Config(view);
  return view->text && view->text->store && c && c->more.ShowLineNo;
}

void UpdateTopLineNumber(ViewDrawState* view) {
  if (!LineNumbersKept(view)) return;
  view->topLineNumber = RowToLineNumber(view->text, view->topRow);
}

static void StepTopLineNumber(ViewDrawState* view, int n) {
  if (!LineNumbersKept(view)) return;
  CText* t = view->text;
  // With folds n counts visible rows, so the target is not simply topRow + n. The walk starts from
  // the current number in line, which therefore has to be right beforehand.
  if (t->foldActive && t->folds) {
    uint32_t line = view->topLineNumber;
    if (n >= 0) VisibleRowForwardCountingLines(t->folds, view->topRow, t->rows, n, &line);
    else VisibleRowBackwardCountingLines(t->folds, view->topRow, t->rows, -n, &line);
    view->topLineNumber = line;
    return;
  }
  // Computed in 64 bits so that nothing wraps before the limits apply: topRow 3 with n = -5 gives
  // -2, which is held at 0, and a row past the end is held at lastRow.
  int64_t row = static_cast<int64_t>(view->topRow) + n;
  if (row < 0) row = 0;
  if (row > t->store->lastRow) row = t->store->lastRow;
  view->topLineNumber = RowToLineNumber(t, static_cast<uint32_t>(row));
}

void AdvanceTopLineNumber(ViewDrawState* view, int n) { StepTopLineNumber(view, n); }
void RetreatTopLineNumber(ViewDrawState* view, int n) { StepTopLineNumber(view, -n); }

// --- the off-screen snapshot ---------------------------------------------------------------

int BeginOffscreenDraw(ViewDrawState* view, ViewSnapshot* snapshot, int blank) {
  // An earlier snapshot is ended first, which lifts the freeze it had set, so the query below does
  // not take that freeze for the macro's.
  EndOffscreenDraw(view, snapshot);
  snapshot->freezeWasOn = snapshot->screenFrozen ? snapshot->screenFrozen(view) : 0;
  if (!blank && snapshot->freezeWasOn && snapshot->freezeScreen) snapshot->freezeScreen(view, 0);
  RECT client = {0, 0, view->clientWidth, view->clientHeight};
  if (view->textWindow) GetClientRect(view->textWindow, &client);
  ViewDrawScope session(view);
  snapshot->dc = CreateCompatibleDC(session.dc());
  if (!snapshot->dc) return 0;
  // A blank snapshot ends here, with no bitmap and no freeze; PaintFromSnapshot returns 0 for it.
  if (blank) return 1;
  // The window's DC is the model because a fresh memory DC holds a one-bit bitmap, and a bitmap
  // compatible with that would be monochrome.
  snapshot->bitmap = CreateCompatibleBitmap(session.dc() ? session.dc() : snapshot->dc, client.right, client.bottom);
  if (!snapshot->bitmap) {
    DeleteDcIf(&snapshot->dc);
    return 0;
  }
  SelectObject(snapshot->dc, snapshot->bitmap);
  SetViewOrigin(view, snapshot->dc, -view->leftMargin, 0, nullptr);
  if (snapshot->paintTextArea) {
    // The area is painted as WM_PAINT paints it, the snapshot's DC lent to the view; the
    // session on the window's DC is set aside meanwhile, or the rows would go to the screen.
    HDC windowDc = view->sessionDc;
    const int32_t windowCount = view->sessionCount;
    view->sessionDc = nullptr;
    // The count has to be 0 as well, since ViewLendDc refuses a DC while a session is open.
    view->sessionCount = 0;
    snapshot->paintTextArea(view, snapshot->dc);
    view->sessionDc = windowDc;
    view->sessionCount = windowCount;
  } else {
    RECT area = {0, 0, client.right, client.bottom};
    OffsetRect(&area, -view->leftMargin, 0);
    EraseViewRect(view, snapshot->dc, &area);
  }
  // With the origin back at (0, 0), PaintFromSnapshot can use the client coordinates of the paint
  // rectangle for the source too.
  SetWindowOrgEx(snapshot->dc, 0, 0, nullptr);
  if (snapshot->freezeScreen) snapshot->freezeScreen(view, 1);
  return 1;
}

void EndOffscreenDraw(ViewDrawState* view, ViewSnapshot* snapshot) {
  if (!snapshot->dc && !snapshot->bitmap) return;
  // Only a freeze that the snapshot itself set is lifted. A blank one has no bitmap and set none,
  // and one that was on before stays on.
  if (snapshot->bitmap && !snapshot->freezeWasOn && snapshot->freezeScreen) snapshot->freezeScreen(view, 0);
  // The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
  DeleteDcIf(&snapshot->dc);
  DeleteIf(reinterpret_cast<HGDIOBJ*>(&snapshot->bitmap));
}

int PaintFromSnapshot(const ViewSnapshot* snapshot, HDC dc, const RECT* rect) {
  if (!snapshot->dc || !snapshot->bitmap) return 0;
  return BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, snapshot->dc, rect->left,
                rect->top, SRCCOPY) != 0;
}
