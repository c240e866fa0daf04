#include <gtest/gtest.h>

#include "draw/tests/DrawTestSupport.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/tests/TextTestSupport.h"

namespace {

using DrawSession = ViewFixture;

POINT OriginOf(HDC dc) {
  POINT p = {};
  GetWindowOrgEx(dc, &p);
  return p;
}

// The outermost session takes the window's DC and hides the caret once; the nested one
// neither takes nor releases it and leaves the caret alone; only the last end releases.
TEST_F(DrawSession, NestedSessionsTakeOneDcAndReleaseItAtTheOutermostEnd) {
  view->leftMargin = 24;
  ViewBeginDraw(view);
  HDC dc = view->sessionDc;
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), paint.window);
  EXPECT_EQ(view->sessionCount, 1);
  EXPECT_EQ(OriginOf(dc).x, -24) << "view x 0 is the first text pixel";
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  view->dcWords[0] = 7;
  ViewBeginDraw(view);
  EXPECT_EQ(view->sessionCount, 2);
  EXPECT_EQ(view->sessionDc, dc);
  EXPECT_EQ(view->dcWords[0], 7) << "a nested session keeps the DC's words";
  ViewEndDraw(view);
  EXPECT_EQ(view->sessionDc, dc);
  EXPECT_EQ(host.hides, 1);
  EXPECT_EQ(host.shows, 0);
  ViewEndDraw(view);
  EXPECT_EQ(view->sessionCount, 0);
  EXPECT_EQ(view->sessionDc, nullptr);
  EXPECT_EQ(host.shows, 1);
  EXPECT_EQ(WindowFromDC(dc), nullptr) << "the DC was not released";
  // A fresh session clears the words of the DC before.
  ViewBeginDraw(view);
  EXPECT_EQ(view->dcWords[0], 0);
  ViewEndDraw(view);
}

TEST_F(DrawSession, UnbalancedEndsAreAbsorbed) {
  ViewEndDraw(view);
  ViewEndDraw(view);
  EXPECT_EQ(view->sessionCount, 0);
  EXPECT_EQ(host.shows, 0) << "nothing visible happens";
  view->sessionCount = -3;
  ViewBeginDraw(view);
  EXPECT_EQ(view->sessionCount, 1);
  EXPECT_NE(view->sessionDc, nullptr) << "a negative count counts as no session";
  ViewEndDraw(view);
  EXPECT_EQ(view->sessionDc, nullptr);
  EXPECT_EQ(host.hides, host.shows);
}

// Drawing code leaves its sessions on every path: each case returns at another depth.
int DrawUntil(ViewDrawState* view, int depth, int returnAt) {
  ViewDrawScope session(view);
  if (depth == returnAt) return depth;
  if (depth == 3) return -1;
  return DrawUntil(view, depth + 1, returnAt);
}

TEST_F(DrawSession, EveryWayOutOfAScopeEndsItsSession) {
  for (int returnAt : {0, 1, 2, 3, 9}) {
    HDC seen = nullptr;
    {
      ViewDrawScope outer(view);
      seen = outer.dc();
      DrawUntil(view, 0, returnAt);
      EXPECT_EQ(view->sessionCount, 1) << returnAt;
      EXPECT_EQ(view->sessionDc, seen) << returnAt;
    }
    EXPECT_EQ(view->sessionCount, 0) << returnAt;
    EXPECT_EQ(view->sessionDc, nullptr) << returnAt;
    EXPECT_EQ(WindowFromDC(seen), nullptr) << returnAt;
  }
  EXPECT_EQ(host.hides, 5);
  EXPECT_EQ(host.shows, 5);
}

TEST_F(DrawSession, WhileTheWindowIsNotReadySessionsHaveNoDc) {
  view->noDraw = 1;
  ViewBeginDraw(view);
  ViewBeginDraw(view);
  EXPECT_EQ(view->sessionCount, 2);
  EXPECT_EQ(view->sessionDc, nullptr);
  RECT r = {0, 0, 10, 10};
  EraseViewRect(view, view->sessionDc, &r);  // goes nowhere, harmlessly
  ViewEndDraw(view);
  ViewEndDraw(view);
  EXPECT_EQ(view->sessionCount, 0);
  EXPECT_EQ(host.hides + host.shows, 0);
}

// WM_PAINT lends its DC: sessions opened meanwhile draw on it at 10000-10001 and never
// release it, and the caret is left to the paint.
TEST_F(DrawSession, APaintLendsItsDcToTheSessionsOpenedMeanwhile) {
  view->leftMargin = 20;
  int lent = -1, nestedCount = 0, afterCount = 0;
  HDC paintDc = nullptr, nestedDc = nullptr;
  paint.onPaint = [&](HDC dc) {
    paintDc = dc;
    lent = ViewLendDc(view, dc, 0);
    ViewBeginDraw(view);
    nestedCount = view->sessionCount;
    nestedDc = view->sessionDc;
    SetBkColor(view->sessionDc, RGB(255, 0, 0));
    RECT r = {0, 0, 30, 30};
    EraseViewRect(view, view->sessionDc, &r);
    ViewEndDraw(view);
    afterCount = view->sessionCount;
    ViewReturnDc(view);
  };
  paint.Paint();
  ASSERT_NE(paintDc, nullptr) << "no WM_PAINT came";
  EXPECT_EQ(lent, 1);
  EXPECT_EQ(nestedCount, VIEW_BORROWED_COUNT + 1);
  EXPECT_EQ(nestedDc, paintDc);
  EXPECT_EQ(afterCount, VIEW_BORROWED_COUNT);
  EXPECT_EQ(view->sessionCount, 0);
  EXPECT_EQ(view->sessionDc, nullptr);
  EXPECT_EQ(host.hides + host.shows, 0);
  HDC screen = GetDC(paint.window);
  EXPECT_EQ(PixelOf(screen, 25, 5), RGB(255, 0, 0)) << "the erase went elsewhere than the paint DC";
  EXPECT_NE(PixelOf(screen, 10, 5), RGB(255, 0, 0)) << "the margin stays left of view x 0";
  ReleaseDC(paint.window, screen);
}

TEST_F(DrawSession, ALoanWhileASessionIsOpenDrawsOnThatSession) {
  MemoryCanvas canvas(20, 20);
  ViewBeginDraw(view);
  HDC own = view->sessionDc;
  EXPECT_EQ(ViewLendDc(view, canvas.dc, 0), 0);
  EXPECT_EQ(view->sessionDc, own);
  ViewReturnDc(view);  // the count is not 10000: nothing to return
  EXPECT_EQ(view->sessionCount, 1);
  ViewEndDraw(view);
  // PaintViewIntoDC's loan puts back what it found.
  ViewBeginDraw(view);
  ViewDcLoan saved;
  ViewBeginDcLoan(view, canvas.dc, &saved);
  EXPECT_EQ(view->sessionCount, 1);
  EXPECT_EQ(view->sessionDc, canvas.dc);
  ViewEndDcLoan(view, &saved);
  EXPECT_EQ(view->sessionDc, own);
  ViewEndDraw(view);
  EXPECT_EQ(view->sessionDc, nullptr);
}

TEST_F(DrawSession, OriginsTurnInVerticalWriting) {
  MemoryCanvas canvas(10, 10);
  struct Case {
    int vertical, baseX, baseY, x, y, deviceX, deviceY;
  } cases[] = {
      {0, 0, 0, 10, 20, 10, 20},
      {0, 5, 7, 10, 20, 15, 27},
      {1, 0, 0, 10, 20, -20, 10},
      {1, 5, 7, 10, 20, -15, 17},
  };
  for (const Case& c : cases) {
    settings->fields.config.Tategaki[0] = static_cast<uint8_t>(c.vertical);
    view->originBaseX = c.baseX;
    view->originBaseY = c.baseY;
    SetWindowOrgEx(canvas.dc, 0, 0, nullptr);
    ASSERT_TRUE(SetViewOrigin(view, canvas.dc, c.x, c.y, nullptr));
    POINT device = OriginOf(canvas.dc);
    EXPECT_EQ(device.x, c.deviceX) << c.vertical << " base " << c.baseX;
    EXPECT_EQ(device.y, c.deviceY) << c.vertical << " base " << c.baseX;
    POINT back = {};
    GetViewOrigin(view, canvas.dc, &back);
    EXPECT_EQ(back.x, c.x) << "set then get gives the point back";
    EXPECT_EQ(back.y, c.y);
    POINT old = {};
    SetViewOrigin(view, canvas.dc, 1, 2, &old);
    EXPECT_EQ(old.x, c.x) << "the old origin in view coordinates";
    EXPECT_EQ(old.y, c.y);
    OffsetViewOrigin(view, canvas.dc, 3, 4, &old);
    GetViewOrigin(view, canvas.dc, &back);
    EXPECT_EQ(back.x, 4);
    EXPECT_EQ(back.y, 6);
  }
}

TEST_F(DrawSession, EachTextColumnHasItsOrigin) {
  view->leftMargin = 20;
  view->geometry.textColumns = 3;
  view->geometry.textColumnWidth = 300;
  view->geometry.textColumnHeight = 500;
  ViewDrawScope session(view);
  SetColumnOrigin(view, 0);
  EXPECT_EQ(OriginOf(session.dc()).x, -20);
  SetColumnOrigin(view, 2);
  POINT p = OriginOf(session.dc());
  EXPECT_EQ(p.x, -(20 * 3 + 2 * 300));
  EXPECT_EQ(p.y, 1000);
}

// An erase and a pattern fill at the same view rectangle land on the same device pixels.
TEST_F(DrawSession, ErasingAndFillingTurnTheirRectangles) {
  for (int vertical : {0, 1}) {
    settings->fields.config.Tategaki[0] = static_cast<uint8_t>(vertical);
    view->geometry.textExtent = 100;
    MemoryCanvas erase(100, 100), fill(100, 100);
    SetBkColor(erase.dc, RGB(0, 0, 255));
    RECT r = {0, 0, 10, 20};
    EraseViewRect(view, erase.dc, &r);
    ViewPatBlt(view, fill.dc, 0, 0, 10, 20, BLACKNESS);
    // Horizontal: x 0-9, y 0-19; vertical: x 80-99, y 0-9.
    POINT inside = vertical ? POINT{85, 5} : POINT{5, 15};
    POINT outside = vertical ? POINT{85, 15} : POINT{15, 5};
    EXPECT_EQ(PixelOf(erase.dc, inside.x, inside.y), RGB(0, 0, 255)) << vertical;
    EXPECT_EQ(PixelOf(erase.dc, outside.x, outside.y), RGB(255, 255, 255)) << vertical;
    EXPECT_EQ(PixelOf(fill.dc, inside.x, inside.y), RGB(0, 0, 0)) << vertical;
    EXPECT_EQ(PixelOf(fill.dc, outside.x, outside.y), RGB(255, 255, 255)) << vertical;
  }
}

TEST_F(DrawSession, TheCsvFieldChoosesTheColumnSeparator) {
  for (int field : {0, 1, 5, 15}) {
    settings->fields.config.more.TsvComma = static_cast<uint8_t>(field);
    UpdateColumnSeparator(view);
    EXPECT_EQ(view->columnSeparator, field ? ',' : '\t') << field;
  }
}

BITMAP BitmapOf(HBITMAP b) {
  BITMAP info = {};
  GetObjectW(b, sizeof info, &info);
  return info;
}

TEST_F(DrawSession, ResourcesAreMadeForTheFontAndTheWritingDirection) {
  settings->further.EffectiveColors[0] = {RGB(1, 2, 3), RGB(250, 251, 252), 0};
  settings->fields.config.RulerColorEx = 0xFFFFFFFFu;       // slot 0's text colour
  settings->fields.config.RulerBackEx = RGB(10, 20, 30);
  fontSet->rowPitch = 18;
  view->geometry.textAreaWidth = 320;
  ASSERT_EQ(RecreateViewResources(view), 1);
  EXPECT_EQ(view->sessionCount, 0);
  EXPECT_EQ(host.hides, host.shows);
  EXPECT_EQ(host.imeFonts, 1);
  ASSERT_NE(view->measureDc, nullptr);
  BITMAP m = BitmapOf(view->measureBitmap);
  EXPECT_EQ(m.bmWidth, 320);
  EXPECT_EQ(m.bmHeight, 19);
  EXPECT_EQ(m.bmBitsPixel, 1);
  EXPECT_EQ(GetCurrentObject(view->measureDc, OBJ_FONT), fontSet->viewFont);
  EXPECT_EQ(GetBkColor(view->measureDc), RGB(255, 255, 255));
  EXPECT_NE(view->glyphDc, nullptr);
  EXPECT_NE(view->foldBoxBitmap, nullptr);
  EXPECT_EQ(view->rulerTextColor, RGB(1, 2, 3));
  EXPECT_EQ(view->rulerBackColor, RGB(10, 20, 30));
  EXPECT_EQ(view->colors.current, settings->further.EffectiveColors);
  EXPECT_EQ(view->textRight, 320);
  EXPECT_EQ(view->pairs[0].row, -1);

  settings->fields.config.Tategaki[0] = 1;
  RecreateViewResources(view);
  m = BitmapOf(view->measureBitmap);
  EXPECT_EQ(m.bmWidth, 19) << "vertical writing turns the measuring bitmap";
  EXPECT_EQ(m.bmHeight, 320);

  view->backDc = CreateCompatibleDC(nullptr);
  view->backBitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  view->backWidth = 8;
  ReleaseViewResources(view);
  EXPECT_EQ(view->measureDc, nullptr);
  EXPECT_EQ(view->measureBitmap, nullptr);
  EXPECT_EQ(view->glyphDc, nullptr);
  EXPECT_EQ(view->rulerTextBrush, nullptr);
  EXPECT_EQ(view->foldBoxDc, nullptr);
  EXPECT_EQ(view->backDc, nullptr);
  EXPECT_EQ(view->backWidth, 0);
}

TEST_F(DrawSession, NewResourcesScrollBackToTheFirstColumnExceptAtStartUp) {
  fontSet->charWidth = 8;
  view->geometry.textAreaWidth = 320;
  view->leftColumn = 24;
  view->scrollPixels = 24 * 8;
  view->startingUp = 1;
  RecreateViewResources(view);
  EXPECT_EQ(view->leftColumn, 24) << "the start-up keeps the position it restored";
  view->startingUp = 0;
  RecreateViewResources(view);
  EXPECT_EQ(view->leftColumn, 0);
  EXPECT_EQ(view->scrollPixels, 0);
  EXPECT_EQ(view->sessionCount, 0);
}

TEST_F(DrawSession, DrawFlagsFollowTheSettingsFontsAndText) {
  ConfigFields& c = settings->fields.config;
  struct Case {
    const char* what;
    std::function<void()> set;
  } cases[] = {
      {"vertical lines", [&] { c.more.VertLine = 1; }},
      {"guide lines", [&] { c.more.GuideLine = 2; }},
      {"column marks", [&] { view->columnMarks = 1; }},
      {"special face", [&] { fontSet->specialFace = 1; }},
      {"full-width average", [&] { fontSet->fullWidthAverage = 1; }},
      {"combining met", [&] { settings->fields.env.ExEnv2[9] = 1, view->combiningMet = 1; }},
      {"underline repaint", [&] { view->wholeRowRepaintLevel = 2, c.more.UnderLine = 1; }},
  };
  UpdateDrawFlags(view);
  EXPECT_EQ(view->wholeRow, 0);
  EXPECT_EQ(view->twoFonts, 0);
  for (const Case& k : cases) {
    k.set();
    UpdateDrawFlags(view);
    EXPECT_EQ(view->wholeRow, 1) << k.what;
    ClearSettingsRecord(settings);
    fontSet->specialFace = fontSet->fullWidthAverage = 0;
    view->columnMarks = view->combiningMet = 0;
    view->wholeRowRepaintLevel = 0;
  }
  // Line spacing keeps the underline repaint in parts; the combining option alone too.
  view->wholeRowRepaintLevel = 2;
  c.more.UnderLine = 1;
  c.more.LF = 3;
  settings->fields.env.ExEnv2[9] = 1;
  UpdateDrawFlags(view);
  EXPECT_EQ(view->wholeRow, 0);
  strcpy(c.more.NasciiFont, "0,Face");
  UpdateDrawFlags(view);
  EXPECT_EQ(view->twoFonts, 0) << "a full-width font named, its switch off";
  c.more.ExConfig2[EXCONFIG2_FULL_WIDTH_FONT] = 1;
  UpdateDrawFlags(view);
  EXPECT_EQ(view->twoFonts, 1);
}

TEST_F(DrawSession, BindingMakesThisViewTheTargetOfTextOutput) {
  fontSet->charWidth = 9;
  fontSet->rowHeight = 19;
  fontSet->digitWidth = 7;
  settings->fields.config.Tategaki[0] = 1;
  settings->fields.config.Tategaki[1] = 1;
  BindDrawView(view);
  EXPECT_EQ(g_DrawGlobals.view, view);
  EXPECT_EQ(g_DrawGlobals.conv, &view->tateconv);
  EXPECT_EQ(g_DrawGlobals.vertical, 1);
  EXPECT_EQ(g_DrawGlobals.verticalOptions, 1);
  EXPECT_EQ(view->tateconv.charWidth, 9);
  EXPECT_EQ(view->tateconv.rowHeight, 19);
  EXPECT_EQ(view->tateconv.digitWidth, 7);
  EXPECT_EQ(view->tateconv.styledFonts[0], fontSet->viewFont);
}

TEST_F(DrawSession, TheTopLineNumberCountsLogicalLines) {
  TestDoc doc;
  doc.AppendText("one\n" + std::string(25, 'a') + "\nthree\nfour\nfive\nsix\n");
  doc.t->layout.wrapColumn = 10;
  ASSERT_EQ(RewrapLine(doc.t, 1), 1);  // rows 1-3 are line 2
  view->text = doc.t;
  settings->fields.config.more.ShowLineNo = 1;
  view->topRow = 3;
  UpdateTopLineNumber(view);
  EXPECT_EQ(view->topLineNumber, 2u);
  AdvanceTopLineNumber(view, 2);
  EXPECT_EQ(view->topLineNumber, 4u);
  view->topRow = 5;
  RetreatTopLineNumber(view, 5);
  EXPECT_EQ(view->topLineNumber, 1u);
  // Folded rows are stepped over: rows 4-6 (lines 3-5) hidden under row 3.
  ASSERT_EQ(FoldInfoAdd(TextFoldList(doc.t), 4, 6), 1);
  view->topRow = 3;
  view->topLineNumber = 2;
  AdvanceTopLineNumber(view, 2);
  EXPECT_EQ(view->topLineNumber, RowToLineNumber(doc.t, 8)) << "two visible rows on from row 3 is row 8";
  EXPECT_EQ(view->topLineNumber, 7u);
  // Without line numbers shown the number is left alone.
  settings->fields.config.more.ShowLineNo = 0;
  view->topLineNumber = 99;
  UpdateTopLineNumber(view);
  EXPECT_EQ(view->topLineNumber, 99u);
  view->text = nullptr;
}

TEST_F(DrawSession, TheSnapshotHoldsThePaintedAreaAndTheFreezeIsGivenBack) {
  static int freezeCalls[2];
  static int frozen;
  freezeCalls[0] = freezeCalls[1] = 0;
  ViewSnapshot snapshot = {};
  snapshot.paintTextArea = [](ViewDrawState* v, HDC dc) {
    SetBkColor(dc, RGB(0, 200, 0));
    RECT r = {0, 0, 50, 40};
    EraseViewRect(v, dc, &r);
  };
  snapshot.screenFrozen = [](ViewDrawState*) { return frozen; };
  snapshot.freezeScreen = [](ViewDrawState*, int on) { freezeCalls[on]++; };
  for (int macroFroze : {0, 1}) {
    frozen = macroFroze;
    freezeCalls[0] = freezeCalls[1] = 0;
    view->leftMargin = 10;
    ASSERT_EQ(BeginOffscreenDraw(view, &snapshot, 0), 1);
    ASSERT_NE(snapshot.bitmap, nullptr);
    EXPECT_EQ(view->sessionCount, 0);
    EXPECT_EQ(freezeCalls[1], 1) << "the snapshot freezes the screen";
    EXPECT_EQ(freezeCalls[0], macroFroze) << "a macro's freeze ends first";
    MemoryCanvas target(100, 100);
    RECT all = {0, 0, 100, 100};
    EXPECT_EQ(PaintFromSnapshot(&snapshot, target.dc, &all), 1);
    EXPECT_EQ(PixelOf(target.dc, 30, 20), RGB(0, 200, 0)) << "view x 20 is client x 30";
    EXPECT_NE(PixelOf(target.dc, 5, 20), RGB(0, 200, 0)) << "the margin is not text";
    EndOffscreenDraw(view, &snapshot);
    EXPECT_EQ(snapshot.dc, nullptr);
    EXPECT_EQ(snapshot.bitmap, nullptr);
    // Without a macro's freeze the snapshot's own ends here; a macro's stays in force.
    EXPECT_EQ(freezeCalls[0], 1);
  }
  ASSERT_EQ(BeginOffscreenDraw(view, &snapshot, 1), 1);
  EXPECT_NE(snapshot.dc, nullptr);
  EXPECT_EQ(snapshot.bitmap, nullptr);
  RECT all = {0, 0, 10, 10};
  MemoryCanvas target(10, 10);
  EXPECT_EQ(PaintFromSnapshot(&snapshot, target.dc, &all), 0) << "a blank snapshot paints nothing";
  EndOffscreenDraw(view, &snapshot);
  EXPECT_EQ(snapshot.dc, nullptr);
}

}  // namespace
