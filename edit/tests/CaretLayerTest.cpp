/*
 * The tests check the caret that the program draws itself by inverting pixels, reading both the
 * window's colours and the state from GetOwnCaretInfo. The fixture paints the window white and
 * turns the own mode on; a caret is then created, given a place and shown, in that order. Blinking
 * needs the thread's messages, so those checks pump them, while pixel reads do not. The view tests
 * go through placement and focus, and the last test runs the same calls with the own mode off.
 */
#include <gtest/gtest.h>

#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"
#include "edit/tests/CaretTestSupport.h"
#include "platform/tests/Wait.h"

namespace {

// Inverting white gives black, so a single pixel tells whether the caret is drawn there.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// The own-drawn caret over the shared test window, painted white.
struct OwnCaret : CaretFixture {
  void SetUp() override {
    CaretFixture::SetUp();
    paint.onPaint = [](HDC dc) {
      RECT all = {0, 0, 2000, 2000};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    };
    // The white background is in place before the own mode starts, so no caret can already be part
    // of it.
    paint.Paint();
    SetOwnCaretMode(1);
  }
  void TearDown() override {
    // The caret is destroyed while the own mode is still on, because with the mode off the same
    // call goes to the plain system caret.
    SysCaretDestroy();
    SetOwnCaretMode(0);
    CaretFixture::TearDown();
  }
  COLORREF At(int x, int y) {
    HDC dc = GetDC(paint.window);
    COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(paint.window, dc);
    return c;
  }
  // The colour the window shows at a point. Under Wine 10 a read of a window's pixels made
  // just after a drawing can give them as they stood before it: the read is made again,
  // without running this thread's messages (no blink tick comes between), until it gives
  // `expected` or a second has passed; the last read is returned.
  COLORREF Seen(int x, int y, COLORREF expected) {
    COLORREF c = At(x, y);
    // The unsigned difference stays right even when the tick count wraps. A read that matches
    // returns at once; one that never matches costs about a second.
    for (const DWORD start = GetTickCount(); c != expected && GetTickCount() - start < 1000; c = At(x, y)) Sleep(10);
    return c;
  }
  OwnCaretInfo Info() {
    // This is a copy of the state at the moment of the call, so a test asks again after each
    // change.
    OwnCaretInfo i;
    GetOwnCaretInfo(&i);
    return i;
  }
  // Messages of the thread until the condition holds (at most about five seconds).
  template <class F>
  bool PumpUntil(F condition) {
    // The leading :: is needed, since the plain name would find this member instead of the shared
    // function.
    return ::PumpUntil(condition, 5000);
  }
};

TEST_F(OwnCaret, ShowingInvertsAndMovingErasesTheOldPlace) {
  // A caret of 4 by 10 at (20, 30) covers x 20-23 and y 30-39, so x 19 is just outside it and y 39
  // is its last row.
  ASSERT_NE(SysCaretCreate(paint.window, nullptr, 4, 10), 0);
  SysCaretSetPos(20, 30);
  EXPECT_EQ(Seen(21, 31, kWhite), kWhite) << "created hidden";
  SysCaretShow(paint.window, 0);
  EXPECT_EQ(Seen(21, 31, kBlack), kBlack);
  EXPECT_EQ(Seen(19, 31, kWhite), kWhite) << "only the caret rectangle";
  EXPECT_TRUE(Info().inverted);
  SysCaretSetPos(50, 30);
  EXPECT_EQ(Seen(21, 31, kWhite), kWhite) << "erased at the old place";
  EXPECT_EQ(Seen(51, 39, kBlack), kBlack) << "inverted at the new place";
  SysCaretHide(paint.window);
  EXPECT_EQ(Seen(51, 39, kWhite), kWhite);
  SysCaretSetPos(80, 30);
  EXPECT_EQ(Seen(81, 31, kWhite), kWhite) << "a hidden caret only records the place";
  EXPECT_EQ(Info().rect.left, 80);
  POINT p = {};
  EXPECT_NE(SysCaretGetPos(&p), 0);
  EXPECT_EQ(p.x, 80) << "the invisible system caret follows";
}

TEST_F(OwnCaret, APaintOverHalfTheCaretReinvertsThatHalf) {
  SysCaretCreate(paint.window, nullptr, 4, 10);
  SysCaretSetPos(50, 30);
  SysCaretShow(paint.window, 0);
  // The paint draws over the lower half of the caret.
  RECT lower = {40, 35, 70, 60};
  HDC dc = GetDC(paint.window);
  FillRect(dc, &lower, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(paint.window, dc);
  EXPECT_EQ(Seen(51, 37, kWhite), kWhite);
  RepaintOwnCaret(paint.window, &lower);
  EXPECT_EQ(Seen(51, 37, kBlack), kBlack) << "the painted half again";
  EXPECT_EQ(Seen(51, 31, kBlack), kBlack) << "the other half untouched";
  EXPECT_EQ(Seen(51, 41, kWhite), kWhite) << "nothing below the caret";
  RECT elsewhere = {200, 200, 220, 220};
  RepaintOwnCaret(paint.window, &elsewhere);
  EXPECT_EQ(Seen(51, 37, kBlack), kBlack);
}

TEST_F(OwnCaret, BlinkingTogglesUntilTheModeGoesOff) {
  SysCaretCreate(paint.window, nullptr, 4, 10);
  SysCaretSetPos(20, 30);
  // The argument 1 starts the blink timer; the tests that read fixed pixels pass 0 so that the
  // caret stays as drawn.
  SysCaretShow(paint.window, 1);
  EXPECT_TRUE(Info().timerRunning);
  ASSERT_TRUE(PumpUntil([&] { return !Info().inverted; })) << "a blink tick erased it";
  EXPECT_EQ(Seen(21, 31, kWhite), kWhite);
  ASSERT_TRUE(PumpUntil([&] { return Info().inverted != 0; })) << "and the next drew it again";
  EXPECT_EQ(Seen(21, 31, kBlack), kBlack);
  SuspendOwnCaretBlink(1);
  SysCaretHide(paint.window);
  EXPECT_FALSE(Info().timerRunning) << "hiding stops the timer";
  SysCaretShow(paint.window, 1);
  // Turning the mode off does not stop the timer at once; its next tick does, so messages must run
  // before the check.
  SetOwnCaretMode(0);
  ASSERT_TRUE(PumpUntil([&] { return !Info().timerRunning; })) << "the next tick ends the timer";
  // TearDown expects the own mode to be on when it destroys the caret.
  SetOwnCaretMode(1);
}

TEST_F(OwnCaret, NestedLayerCallsLeaveTheSystemCaretAlone) {
  SysCaretCreate(paint.window, nullptr, 4, 10);
  SysCaretShow(paint.window, 0);
  // A second create replaces the own caret; the system caret made first must survive.
  SysCaretCreate(paint.window, nullptr, 6, 12);
  // Setting the place succeeds only while a system caret exists, so this also checks that it
  // survived.
  EXPECT_NE(SysCaretSetPos(5, 5), 0);
  EXPECT_EQ(Info().rect.right - Info().rect.left, 6);
  // The first caret was shown, but its replacement starts hidden.
  EXPECT_FALSE(Info().shown);
}

TEST_F(OwnCaret, VisibleOnlyInsideTheDcRegion) {
  SysCaretCreate(paint.window, nullptr, 4, 10);
  SysCaretSetPos(20, 30);
  HDC dc = GetDC(paint.window);
  // The caret has not been shown at this point: the answer depends on where it stands, not on
  // whether it is drawn.
  EXPECT_EQ(IsOwnCaretVisible(dc), 1);
  SysCaretSetPos(3000, 30);
  EXPECT_EQ(IsOwnCaretVisible(dc), 0);
  SetOwnCaretMode(0);
  EXPECT_EQ(IsOwnCaretVisible(dc), 0) << "no own caret at all";
  SetOwnCaretMode(1);
  ReleaseDC(paint.window, dc);
}

TEST_F(OwnCaret, ViewCaretFollowsPlacementAndFocus) {
  Rows({"abcdef", "ghijkl"});
  view->leftMargin = 16;
  tv.fFocus = 1;
  env().DosCaretInv = 0;   // the half-height caret
  MoveCaretTo(v, 1, 2, PLACE_SCROLL);
  const int cw = fontSet->charWidth, pitch = fontSet->rowPitch;
  // The half-height caret takes half the font height, or half the row height when no font height
  // is set. It starts half a pitch down its row: with a pitch of 16, row 1 gives a top of 24.
  const int height = (fontSet->fontHeight > 0 ? fontSet->fontHeight : fontSet->rowHeight) / 2;
  OwnCaretInfo i = Info();
  EXPECT_TRUE(i.shown);
  EXPECT_EQ(i.rect.left, 16 + 2 * cw);
  EXPECT_EQ(i.rect.top, pitch + pitch / 2);
  EXPECT_EQ(i.rect.right - i.rect.left, cw);
  EXPECT_EQ(i.rect.bottom - i.rect.top, height);
  EXPECT_EQ(Seen(i.rect.left, i.rect.top, kBlack), kBlack);
  {
    // Closing the draw session does not bring the caret back; it takes another ShowViewCaret
    // afterwards.
    ViewDrawScope session(view);
    HideViewCaret(v);
    ShowViewCaret(v);
    EXPECT_FALSE(Info().shown) << "not while a draw session is open";
  }
  ShowViewCaret(v);
  EXPECT_TRUE(Info().shown);
  CaretOnKillFocus(v);
  EXPECT_FALSE(Info().created);
  EXPECT_EQ(tv.fCaretCreated, 0);
  EXPECT_EQ(Seen(i.rect.left, i.rect.top, kWhite), kWhite) << "erased on focus loss";
  tv.fFocus = 0;
}

TEST_F(OwnCaret, LocatorCaretIsLargerAndOffset) {
  Rows({"abcdef"});
  tv.nCol = 3;
  tv.nCaretKind = 2;
  // The locator adds 10 pixels on each side: 8 by 16 becomes 28 by 36, and the point (40, 50)
  // gives a corner at (30, 40). Placing it changes the kind from 2 to 1.
  CreateViewCaret(v, paint.window, 8, 16);
  EXPECT_EQ(tv.cxCaret, 8) << "the caret's own size is kept";
  PositionViewCaret(v, 40, 50);
  OwnCaretInfo i = Info();
  EXPECT_EQ(i.rect.right - i.rect.left, 28);
  EXPECT_EQ(i.rect.bottom - i.rect.top, 36);
  EXPECT_EQ(i.rect.left, 30);
  EXPECT_EQ(i.rect.top, 40);
  EXPECT_EQ(tv.nCaretKind, 1);
  PositionViewCaret(v, 40, 50);
  i = Info();
  EXPECT_EQ(i.rect.left, 30) << "placed again while it stands, the locator keeps its place around the point";
  EXPECT_EQ(i.rect.top, 40);
  // The caret has to be created anew to get its plain size back.
  tv.nCaretKind = 0;
  CreateViewCaret(v, paint.window, 8, 16);
  PositionViewCaret(v, 40, 50);
  i = Info();
  EXPECT_EQ(i.rect.left, 40) << "the normal caret after the locator's end";
  EXPECT_EQ(i.rect.top, 50);
  EXPECT_EQ(i.rect.bottom - i.rect.top, 16);
  // The column is set before the create call because the width depends on it. At column 0 nothing
  // is added on the left, so the width is 8 + 10 = 18 and the left edge stays on the point.
  tv.nCol = 0;
  tv.nCaretKind = 2;
  CreateViewCaret(v, paint.window, 8, 16);
  PositionViewCaret(v, 0, 50);
  i = Info();
  EXPECT_EQ(i.rect.right - i.rect.left, 18) << "at column 0 only 10 wider";
  EXPECT_EQ(i.rect.left, 0);
}

TEST(SystemCaret, PlainSystemFunctionsWithoutOwnMode) {
  PaintWindow& w = SharedPaintWindow();
  // The mode is shared state that outlives a test, so it is set here rather than assumed.
  SetOwnCaretMode(0);
  ASSERT_NE(SysCaretCreate(w.window, nullptr, 2, 10), 0);
  EXPECT_NE(SysCaretSetPos(7, 9), 0);
  POINT p = {};
  SysCaretGetPos(&p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 9);
  OwnCaretInfo i;
  GetOwnCaretInfo(&i);
  EXPECT_FALSE(i.created);
  // A nonzero result shows that a real system caret was there to destroy.
  EXPECT_NE(SysCaretDestroy(), 0);
}

}  // namespace
