/*
 * Exercises the window helpers against real Win32 objects, mostly by changing something, pumping
 * messages and comparing rectangles, pixels or return values. The layout, menu button and edit
 * tests share one dialog: its procedure passes messages on to the layout helpers and keeps its
 * state in a struct that the test reads afterwards. Fixtures own what must be undone when a test
 * stops early, such as a popup window, a thread holding the clipboard or a registry value.
 * Expected positions are mostly computed from the screen or the template, so the tests do not
 * depend on one display size.
 */
#include "platform/WindowUtil.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "platform/LateBound.h"
#include "platform/tests/Boxes.h"
#include "platform/ShellServices.h"
#include "platform/tests/ChildRunner.h"

namespace {

// Drains the queue and returns as soon as it is empty; it does not wait for messages still to
// come, which is what Settle is for.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps for a while: the display's answers to a move or a resize come back late, and one
// that arrives after the next change would undo it.
void Settle(DWORD ms = 150) {
  // The elapsed time is an unsigned difference, so it stays right when the tick counter wraps. The
  // loop body runs before the test, so even Settle(0) pumps once.
  DWORD start = GetTickCount();
  do {
    // Waits at most 10 ms for input, so the loop neither spins nor sleeps far past its end.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  } while (GetTickCount() - start < ms);
}

// State shared between a test and LayoutProc. The dialog keeps a bare pointer to it, so it must
// outlive the window; the tests declare it first and destroy the dialog before returning. Values
// put in layout before creation play the part of saved geometry.
struct LayoutDialog {
  DLGLAYOUT layout = {};
  // Nonzero makes the template's height the maximum as well as the minimum; see the
  // WM_GETMINMAXINFO test.
  int fixedHeight = 0;
  // Nonzero sends WM_NCHITTEST to the layout helper, which then offers the left and right borders
  // alone for sizing.
  int horizontalOnly = 0;
  // Control id of the latest WM_COMMAND; a test sets it to 0 before the click it wants to observe.
  int lastCommand = 0;
};

// Some messages arrive before WM_INITDIALOG has stored the pointer, so d can be null here and the
// cases that use it check first.
INT_PTR CALLBACK LayoutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  LayoutDialog* d = reinterpret_cast<LayoutDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // d was read before the pointer was stored, so it is still null in this call and the struct
      // has to be taken from lParam.
      DlgLayoutInit(&reinterpret_cast<LayoutDialog*>(lParam)->layout, dialog, 1);
      return TRUE;
    case WM_SIZE:
      // layout starts zeroed, so a nonzero start.right tells that the template's rectangle has
      // been recorded. Without it there is no base to measure growth from.
      if (!d || !d->layout.start.right) return FALSE;  // before WM_INITDIALOG
      DlgLayoutOnSize(&d->layout, dialog);
      DlgLayoutGrow(&d->layout, dialog, GetDlgItem(dialog, 101));
      DlgLayoutAnchorRight(&d->layout, dialog, GetDlgItem(dialog, IDOK));
      DlgLayoutAnchorBottom(&d->layout, dialog, GetDlgItem(dialog, 104));
      DlgLayoutCenterBottom(&d->layout, dialog, GetDlgItem(dialog, 105));
      DlgLayoutGrowWidth(&d->layout, dialog, GetDlgItem(dialog, 106));
      DlgLayoutAnchorBottomRight(&d->layout, dialog, GetDlgItem(dialog, 107));
      // Comes after the controls have moved, because the saved client size is the base for the
      // next growth. Going from 100 to 120 pixels wider must add 20 to the edit, not 120.
      DlgLayoutSaveClient(&d->layout, dialog);
      return TRUE;
    case WM_MOVE:
      if (d && d->layout.start.right) DlgLayoutOnMove(&d->layout, dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (!d || !d->layout.start.right) return FALSE;
      DlgLayoutMinMaxInfo(&d->layout, reinterpret_cast<MINMAXINFO*>(lParam), d->fixedHeight);
      return TRUE;
    case WM_NCHITTEST:
      // The hit code reaches the sender through DWLP_MSGRESULT; the value returned here only says
      // whether the message was handled. FALSE leaves the hit test to the system.
      return d && d->horizontalOnly ? DlgLayoutHitTestHorizontal(dialog, lParam) : FALSE;
    case WM_COMMAND:
      if (d) d->lastCommand = LOWORD(wParam);
      return TRUE;
  }
  return FALSE;
}

// WM_INITDIALOG runs inside the create call, so d->layout is already filled in when this returns.
// The result is null if the dialog could not be made; otherwise the caller destroys it.
HWND MakeLayoutDialog(LayoutDialog* d) {
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), L"TWTESTLAYOUT", nullptr, LayoutProc,
                                   reinterpret_cast<LPARAM>(d));
  // Left hidden: without a window manager the system waits for one when a shown, framed
  // window goes away, and the geometry does not need it shown.
  Pump();
  return dialog;
}

// The tests compare only differences between two such rectangles, so the origin does not matter as
// long as the dialog stays in place between the readings.
RECT ItemRect(HWND dialog, int id) {
  RECT r;
  GetDlgItemRect(dialog, id, &r);
  return r;
}

// A RECT's right and bottom lie one past the last pixel, so the plain difference is the size.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST(DlgLayout, RestoredGeometryIsClampedToTemplateSizeAndWorkArea) {
  LayoutDialog d;
  d.layout.width = 10;  // smaller than the template: the template wins
  d.layout.height = 10;
  d.layout.offsetX = 5000;  // far off screen: comes back inside the work area
  d.layout.offsetY = 5000;
  HWND dialog = MakeLayoutDialog(&d);
  ASSERT_NE(dialog, nullptr);
  RECT r, monitor, work;
  GetWindowRect(dialog, &r);
  GetWindowMonitorRects(dialog, &monitor, &work);
  EXPECT_EQ(Width(r), Width(d.layout.start));
  EXPECT_EQ(Height(r), Height(d.layout.start));
  // An offset of 5000 would put the window past the right and bottom edges, so it is pushed back
  // until its far corner touches the corner of the work area.
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(d.layout.offsetX, 5000) << "the layout's own move is not taken as the user's";
  EXPECT_NE(d.layout.sizeGrip, nullptr);
  DestroyWindow(dialog);
}

TEST(DlgLayout, ControlsFollowTheGrowth) {
  LayoutDialog d;
  HWND dialog = MakeLayoutDialog(&d);
  ASSERT_NE(dialog, nullptr);
  // The rows stand in the same order as those of expect below; the loop pairs them by index.
  struct Before {
    int id;
    RECT r;
  } before[] = {{101, ItemRect(dialog, 101)}, {IDOK, ItemRect(dialog, IDOK)}, {104, ItemRect(dialog, 104)},
                {105, ItemRect(dialog, 105)}, {106, ItemRect(dialog, 106)}, {107, ItemRect(dialog, 107)}};
  RECT start;
  GetWindowRect(dialog, &start);
  // Grows the window by 100 by 50 while its top left corner stays, so each change seen in a
  // control comes from the layout code run on WM_SIZE.
  SetWindowPos(dialog, nullptr, 0, 0, Width(start) + 100, Height(start) + 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  // One row for each placement rule, in the order of before. The centred control 105 moves by half
  // of the extra width, 100 / 2 = 50, but by the full 50 downwards; controls that grow keep their
  // top left corner.
  struct Expect {
    int dx, dy, dw, dh;
  } expect[] = {{0, 0, 100, 50}, {100, 0, 0, 0}, {0, 50, 0, 0}, {50, 50, 0, 0}, {0, 0, 100, 0}, {100, 50, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    RECT now = ItemRect(dialog, before[i].id);
    EXPECT_EQ(now.left - before[i].r.left, expect[i].dx) << before[i].id;
    EXPECT_EQ(now.top - before[i].r.top, expect[i].dy) << before[i].id;
    EXPECT_EQ(Width(now) - Width(before[i].r), expect[i].dw) << before[i].id;
    EXPECT_EQ(Height(now) - Height(before[i].r), expect[i].dh) << before[i].id;
  }
  // The layout records the outer window size, borders included, not the client size.
  EXPECT_EQ(d.layout.width, Width(start) + 100);
  EXPECT_EQ(d.layout.height, Height(start) + 50);

  // A second growth is measured from the last layout, not from the template.
  RECT editBefore = ItemRect(dialog, 101);
  SetWindowPos(dialog, nullptr, 0, 0, Width(start) + 120, Height(start) + 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  EXPECT_EQ(Width(ItemRect(dialog, 101)) - Width(editBefore), 20);

  SetWindowPos(dialog, nullptr, start.left - 30, start.top - 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  // The offset counts from the template's position in layout.start, not from where the window
  // stood before this move, so the two origins are kept apart.
  EXPECT_EQ(d.layout.offsetX, start.left - 30 - d.layout.start.left);
  EXPECT_EQ(d.layout.offsetY, start.top - 20 - d.layout.start.top);
  DestroyWindow(dialog);
}

TEST(DlgLayout, MinimumSizeAndHorizontalOnlyBorders) {
  LayoutDialog d;
  HWND dialog = MakeLayoutDialog(&d);
  ASSERT_NE(dialog, nullptr);
  MINMAXINFO info = {};
  // A marker value: it must come through unchanged while fixedHeight is 0 and be replaced by the
  // template's height once it is 1.
  info.ptMaxTrackSize.y = 9999;
  SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, Width(d.layout.start));
  EXPECT_EQ(info.ptMinTrackSize.y, Height(d.layout.start));
  EXPECT_EQ(info.ptMaxTrackSize.y, 9999);
  d.fixedHeight = 1;
  SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.y, Height(d.layout.start));

  d.horizontalOnly = 1;
  RECT r;
  GetWindowRect(dialog, &r);
  int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  // The corners must answer as plain sides: the top left gives HTLEFT and the bottom right
  // HTRIGHT, so no drag can change the height. The middle of the top and bottom borders counts as
  // client area.
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {
      {r.left + 1, r.top + 1, HTLEFT},  {midX, r.top + 1, HTCLIENT},      {r.right - 2, r.top + 1, HTRIGHT},
      {midX, r.bottom - 2, HTCLIENT},   {r.left + 1, midY, HTLEFT},       {r.right - 2, r.bottom - 2, HTRIGHT},
  };
  // WM_NCHITTEST carries screen coordinates packed into two 16-bit halves, so the points are taken
  // from GetWindowRect without conversion.
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
  DestroyWindow(dialog);
}

TEST(MenuButton, ClickCommandsWithoutFocusAndDismissedMenuGivesZero) {
  LayoutDialog d;
  HWND dialog = MakeLayoutDialog(&d);
  ASSERT_NE(dialog, nullptr);
  HWND edit = GetDlgItem(dialog, 101);
  // The edit takes the focus first, so that a click on the button would show if it stole it.
  SetFocus(edit);
  SubclassMenuButton(dialog, 103);
  HWND button = GetDlgItem(dialog, 103);
  EXPECT_EQ(SendMessageW(button, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  d.lastCommand = 0;
  // No button-up message follows: the command must come on the press itself, where an ordinary
  // button waits for the release.
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(d.lastCommand, 103);
  EXPECT_EQ(GetFocus(), edit) << "the click does not take the focus";

  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 501, L"First");
  AppendMenuW(menu, MF_STRING, 502, L"Second");
  // Opening the menu must leave no trace on the dialog: the default button id, the pushed state
  // and the button's style are all checked against their former values.
  LRESULT defBefore = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  // Posted before the call, because TrackButtonMenu does not return until the menu is closed. The
  // key waits in the queue and the menu's own message loop picks it up.
  PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(TrackButtonMenu(dialog, 103, menu), 0u);
  Pump();
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), defBefore);
  EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);

  // Where two Downs land depends on whether the menu opens with an item already selected: from
  // none they reach 502, from the first they wrap round to 501. Either shows that a choice is
  // returned.
  PostMessageW(dialog, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(dialog, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
  UINT chosen = TrackButtonMenu(dialog, 103, menu);
  EXPECT_TRUE(chosen == 501 || chosen == 502) << chosen;
  // The menu stays the caller's: it was used for two calls and is destroyed here.
  DestroyMenu(menu);
  DestroyWindow(dialog);
}

// Each state is set and then cleared, so a helper that can only switch one way would fail.
TEST(Menus, ItemHelpers) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 10, L"a");
  AppendMenuW(menu, MF_STRING, 11, L"b");
  SetMenuItemChecked(menu, 10, TRUE);
  EXPECT_TRUE(GetMenuState(menu, 10, MF_BYCOMMAND) & MF_CHECKED);
  SetMenuItemChecked(menu, 10, FALSE);
  EXPECT_FALSE(GetMenuState(menu, 10, MF_BYCOMMAND) & MF_CHECKED);
  SetMenuItemEnabled(menu, 11, FALSE);
  EXPECT_TRUE(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_GRAYED);
  SetMenuItemEnabled(menu, 11, TRUE);
  EXPECT_FALSE(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_GRAYED);
  SetMenuItemRadio(menu, 11, TRUE);
  // The radio mark is a type flag and the check a state flag, so both are asked for. The size
  // member has to be filled in before the call.
  MENUITEMINFOW info = {sizeof info, MIIM_FTYPE | MIIM_STATE};
  GetMenuItemInfoW(menu, 11, FALSE, &info);
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(info.fState & MFS_CHECKED);
  SetMenuItemRadio(menu, 11, FALSE);
  EXPECT_FALSE(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_CHECKED);
  DestroyMenu(menu);
}

// --- monitors and placement --------------------------------------------------------------------------

struct Popup : ::testing::Test {
  // Stays null in a test that makes no window; TearDown then has nothing to do.
  HWND window = nullptr;
  // Returns void because gtest's ASSERT macros need that. The handle is kept in the fixture so
  // that TearDown destroys the window even when a test ends early.
  void Make(int x, int y, int w, int h) {
    window = CreateWindowExW(0, L"STATIC", L"popup", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (!window) return;
    // Off screen first: a mapped window makes the system wait for a window manager on its end.
    if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, nullptr, -5000, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    DestroyWindow(window);
  }
  // Reads the window's place anew on each call, in screen coordinates.
  RECT Rect() {
    RECT r;
    GetWindowRect(window, &r);
    return r;
  }
};

TEST_F(Popup, MonitorQueries) {
  InitLateUser32Api();
  EXPECT_GE(GetMonitorCount(), 1);
  RECT monitor, work, spi;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &spi, 0);
  // A null monitor stands for the primary one, whose work area is also what SPI_GETWORKAREA
  // reports.
  EXPECT_EQ(GetMonitorRects(nullptr, &monitor, &work), 1);
  EXPECT_TRUE(EqualRect(&work, &spi));
  // The primary monitor starts at 0,0, so its right edge equals the screen width.
  EXPECT_EQ(monitor.right, GetSystemMetrics(SM_CXSCREEN));
  POINT origin = {0, 0};
  EXPECT_EQ(GetMonitorRects(LateMonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor, &work), 1);
  EXPECT_TRUE(EqualRect(&work, &spi));
  EXPECT_EQ(GetMonitorRectsByIndex(0, &monitor, &work), 1);
  EXPECT_EQ(GetMonitorRectsByIndex(99, &monitor, &work), 1);  // out of range: the primary screen
  EXPECT_TRUE(EqualRect(&work, &spi));
  // A rectangle that touches no monitor still gets a valid index, 0.
  RECT nowhere = {-90000, -90000, -89000, -89000};
  EXPECT_EQ(MonitorIndexFromRect(&nowhere), 0);
  Make(10, 10, 100, 100);
  EXPECT_EQ(MonitorIndexOfWindow(window), 0);
}

TEST_F(Popup, MoveToMonitorKeepsTheWindowInsideTheWorkArea) {
  InitLateUser32Api();
  RECT monitor, work;
  GetMonitorRectsByIndex(0, &monitor, &work);
  // The window sticks out 200 pixels to the right and 150 below the work area, so the move has to
  // bring it back by exactly that much without resizing it.
  Make(work.right - 100, work.bottom - 50, 300, 200);
  ShowWindow(window, SW_SHOWNA);
  MoveWindowToMonitor(window, 0, nullptr, 1);
  RECT r = Rect();
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(Width(r), 300);
  EXPECT_EQ(Height(r), 200);
  EXPECT_TRUE(IsWindowVisible(window));

  // The show must have taken effect before the window is maximized, and that in turn before the
  // move; otherwise a late answer could undo the next step.
  Settle();
  ShowWindow(window, SW_MAXIMIZE);
  Settle();
  MoveWindowToMonitor(window, 0, nullptr, 1);
  Settle();
  EXPECT_TRUE(IsZoomed(window));
  // While the window is maximized its own rectangle says nothing about where it will be restored,
  // so the normal position is read instead. It must keep the width of 300 and lie within the right
  // edge.
  WINDOWPLACEMENT placement = {sizeof placement};
  GetWindowPlacement(window, &placement);
  EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 300);
  EXPECT_LE(placement.rcNormalPosition.right, work.right);
}

TEST_F(Popup, PlacedAtCursorAndCentred) {
  InitLateUser32Api();
  RECT monitor, work;
  GetMonitorRectsByIndex(0, &monitor, &work);
  Make(0, 0, 200, 100);
  // Cursor at the right edge: the whole window stays on screen with its bottom at the cursor.
  SetCursorPos(work.right - 1, 600);
  POINT cursor;
  // Read back rather than assumed, since the system keeps the cursor on the screen and 600 may lie
  // below a small one.
  GetCursorPos(&cursor);
  PlaceWindowAtCursor(window);
  RECT r = Rect();
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, cursor.y);
  // The window is 100 high, so with its bottom at the cursor its top would lie 90 pixels above the
  // work area.
  SetCursorPos(work.left, work.top + 10);  // too close to the top: raised to the work area
  PlaceWindowAtCursor(window);
  r = Rect();
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.top, work.top);

  // With size 0 the window's own 200 by 100 is used. Centring is done on the whole monitor, not
  // the work area: on a monitor 1920 wide the left edge is at (1920 - 200) / 2 = 860.
  FitWindowToWorkArea(window, 0, 0, nullptr);
  r = Rect();
  EXPECT_EQ(r.left, monitor.left + (Width(monitor) - 200) / 2);
  EXPECT_EQ(r.top, monitor.top + (Height(monitor) - 100) / 2);
  // Width in the low word, height in the high word. At 1920 wide the left edge becomes (1920 -
  // 400) / 2 = 760 while the window itself stays 200 wide.
  FitWindowToWorkArea(window, MAKELONG(400, 300), 0, nullptr);  // the size only centres
  r = Rect();
  EXPECT_EQ(r.left, monitor.left + (Width(monitor) - 400) / 2);
  EXPECT_EQ(Width(r), 200);
}

TEST(ShadeOverlay, NothingWithoutComposition) {
  InitOsVersionFlags();
  BOOL composed = FALSE;
  // The zero result is expected only where desktop composition is off, so the test does not apply
  // elsewhere. A failed query counts as off.
  if (SUCCEEDED(LateDwmIsCompositionEnabled(&composed)) && composed) GTEST_SKIP() << "composition is on";
  RECT r = {10, 10, 110, 110};
  EXPECT_EQ(ShowShadeOverlay(&r, GetDesktopWindow(), nullptr), 0);
  EXPECT_EQ(ShadeOverlayWindow(), nullptr);
}

// --- controls ---------------------------------------------------------------------------------------------

TEST(Controls, EditAppendAndTopLevel) {
  LayoutDialog d;
  HWND dialog = MakeLayoutDialog(&d);
  ASSERT_NE(dialog, nullptr);
  HWND box = GetDlgItem(dialog, 107);
  HWND edit = GetDlgItem(dialog, 101);
  // Emptied first because the expected texts below build up from one case to the next.
  SetWindowTextW(edit, L"");
  // Each row gives the whole text after the append. A bare line feed becomes CR LF, an existing CR
  // LF is not doubled, and text without a line end is added as it is.
  struct Case {
    const char* text;
    const WCHAR* shown;
  } cases[] = {{"one\n", L"one\r\n"}, {"two\r\n", L"one\r\ntwo\r\n"}, {"\n", L"one\r\ntwo\r\n\r\n"},
               {"end", L"one\r\ntwo\r\n\r\nend"}};
  for (const Case& c : cases) {
    AppendToEditControl(c.text, edit);
    WCHAR text[128];
    GetWindowTextW(edit, text, 128);
    EXPECT_STREQ(text, c.shown) << c.text;
  }

  EXPECT_EQ(GetTopLevelWindow(edit), dialog);
  // No ancestor has the editor frame's class here, so the search ends at the top-level window.
  EXPECT_EQ(FindEditorFrame(edit), dialog);
  // The results here match the state before the call: disabling an enabled window gives 1,
  // enabling a disabled one gives 0. A null window gives 0 as well.
  EXPECT_EQ(EnableTopLevelWindow(edit, FALSE), 1);
  EXPECT_FALSE(IsWindowEnabled(dialog));
  EXPECT_EQ(EnableTopLevelWindow(edit, TRUE), 0);
  EXPECT_EQ(EnableTopLevelWindow(nullptr, TRUE), 0);

  RECT r;
  GetWindowRect(edit, &r);
  POINT inside = {r.left + 5, r.top + 5};
  // The search starts from control 107, a sibling of the edit, and must still find the edit that
  // lies under the point.
  EXPECT_EQ(ChildWindowFromScreenPoint(box, inside), edit);
  SetTopmost(dialog, TRUE);
  EXPECT_TRUE(IsTopmost(dialog));
  SetTopmost(dialog, FALSE);
  EXPECT_FALSE(IsTopmost(dialog));
  DestroyWindow(dialog);
}

TEST(Controls, FindEditorFrameStopsAtTheFrameClass) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"tarnwick32class";  // the match ignores case
  RegisterClassW(&wc);
  // Builds the chain frame, middle, leaf, so the search has to climb past a window of another
  // class to reach the frame.
  HWND frame = CreateWindowExW(0, L"tarnwick32class", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  HWND middle = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 50, frame, nullptr, nullptr, nullptr);
  HWND leaf = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, middle, nullptr, nullptr, nullptr);
  EXPECT_EQ(FindEditorFrame(leaf), frame);
  EXPECT_EQ(GetTopLevelWindow(leaf), frame);
  // Destroys the two children with it. This must come before UnregisterClassW, which fails while a
  // window of the class exists.
  DestroyWindow(frame);
  UnregisterClassW(L"tarnwick32class", wc.hInstance);
}

TEST(Controls, ListBoxMoveAndWidth) {
  HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP | LBS_NOTIFY | WS_HSCROLL, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  // ListBoxMoveItem is given a parent and a control id, so the list is put under a plain window
  // and numbered 300.
  HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetParent(list, dialog);
  SetWindowLongPtrW(list, GWLP_ID, 300);
  const WCHAR* items[] = {L"a", L"bb", L"a much longer item text"};
  for (int i = 0; i < 3; ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    SendMessageW(list, LB_SETITEMDATA, i, 100 + i);
  }
  // Moves the first item to index 2: a, bb, long becomes bb, long, a. The item data 100 must
  // travel with the text, and the moved item ends up selected.
  ListBoxMoveItem(dialog, 300, 0, 2);
  WCHAR text[64];
  SendMessageW(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"a");
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 100);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  // The return value is not looked at; what is checked is the horizontal extent the call leaves in
  // the list, which the longest item must push past the scroll bar's width plus 20.
  GetListBoxMaxTextWidth(list);
  EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), GetSystemMetrics(SM_CXVSCROLL) + 20);
  DestroyWindow(dialog);
}

TEST(Controls, ListAndTreeViewHelpers) {
  INITCOMMONCONTROLSEX init = {sizeof init, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  // Registers the window classes, so it must run before the two controls are created.
  InitCommonControlsEx(&init);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT | LVS_NOCOLUMNHEADER, 0, 0, 200, 120,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  LVCOLUMNW column = {};
  column.mask = LVCF_WIDTH;
  column.cx = 150;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 100; ++i) {
    WCHAR text[16];
    swprintf(text, 16, L"item %d", i);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // A margin of 3 on both sides of a row takes 3 + 1 + 3 = 7 rows, so a shorter page could not
  // meet the checks below.
  ASSERT_GT(perPage, 7);
  // Scrolling down to 50 with a margin of 3 shows rows 50..53 at the bottom.
  ListViewEnsureVisibleMargin(list, 50, 100, 3);
  int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  // The upper margin asks for row 50 - 3 = 47 to be in view, the lower one for row 53. The last
  // full row shown is top + perPage - 1.
  EXPECT_LE(top, 47);
  EXPECT_GE(top + perPage - 1, 53);
  // Near the end the lower margin stops at the last item.
  ListViewEnsureVisibleMargin(list, 98, 100, 3);
  top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  // 98 + 3 would be 101, but the last index is 99. The upper margin still holds in full: 98 - 3 =
  // 95.
  EXPECT_GE(top + perPage - 1, 99);
  EXPECT_LE(top, 95);
  // With a selection, the selected item is the one shown.
  LVITEMW state = {};
  state.stateMask = state.state = LVIS_SELECTED;
  // The item index goes in wParam. The list stands near its end at this point, so showing row 10
  // means scrolling back up.
  SendMessageW(list, LVM_SETITEMSTATE, 10, reinterpret_cast<LPARAM>(&state));
  ListViewShowSelection(list, 2);
  top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  // The margin of 2 above the selected row 10 brings row 8 into view.
  EXPECT_LE(top, 8);
  DestroyWindow(list);

  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(tree, nullptr);
  // An empty tree has no selection, which gives 0; the node below therefore carries a nonzero
  // value.
  EXPECT_EQ(TreeViewGetSelectedParam(tree), 0);
  TVINSERTSTRUCTW insert = {};
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<WCHAR*>(L"node");
  insert.item.lParam = 4242;
  HTREEITEM node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
  EXPECT_EQ(TreeViewGetSelectedParam(tree), 4242);
  DestroyWindow(tree);
}

TEST(Controls, CheckListItemColoursAndDrawing) {
  HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  COLORREF text, back;
  struct Case {
    UINT state;
    bool focused;
    int textIndex, backIndex;
  } cases[] = {
      {0, false, COLOR_WINDOWTEXT, COLOR_WINDOW},
      {ODS_SELECTED, true, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
      {ODS_DISABLED, false, COLOR_GRAYTEXT, COLOR_WINDOW},
  };
  for (const Case& c : cases) {
    DRAWITEMSTRUCT item = {};
    item.itemState = c.state;
    // Naming whichever window has the focus as the item's window tests the focused case without
    // the list having to take the focus.
    item.hwndItem = c.focused ? GetFocus() : list;
    GetListItemColors(&item, &text, &back);
    EXPECT_EQ(text, GetSysColor(c.textIndex)) << c.state;
    EXPECT_EQ(back, GetSysColor(c.backIndex)) << c.state;
  }
  DRAWITEMSTRUCT selectedUnfocused = {};
  selectedUnfocused.itemState = ODS_SELECTED;
  selectedUnfocused.hwndItem = list;
  GetListItemColors(&selectedUnfocused, &text, &back);
  // A selected item in an unfocused list gets the button face as background. Where that equals the
  // window colour the selection would be invisible, so the highlight colour is expected instead.
  bool flat = GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(back, GetSysColor(flat ? COLOR_HIGHLIGHT : COLOR_BTNFACE));

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC, not the memory DC: a new memory DC holds a monochrome bitmap, and one
  // compatible with it would have no colours to check.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 16);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item = {};
  item.hDC = dc;
  item.hwndItem = list;
  item.itemState = ODS_SELECTED;
  SetRect(&item.rcItem, 0, 0, 120, 16);
  EXPECT_EQ(DrawCheckListItem(&item, "Item", TRUE), 16);
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOW)) << "the square keeps the window colour";
  // back still holds the colour found above for a selected item in this unfocused list, the same
  // state that is drawn here. Column 119 is the last of the 120.
  EXPECT_EQ(GetPixel(dc, 119, 0), back) << "the text part is filled with the item's background";
  // The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
  DeleteDC(dc);
  DeleteObject(bitmap);
  DestroyWindow(list);
}

// --- pure helpers ---------------------------------------------------------------------------------------------

TEST(Colours, Blends) {
  // Each channel is blended separately and rounded down. Half of 0 and 255 is 127; quarter takes
  // one part of b to three of a, so 255 and 1 give (3 * 255 + 1) / 4 = 191. Equal colours must
  // come back unchanged.
  struct Case {
    COLORREF a, b, half, quarter;
  } cases[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255), RGB(127, 127, 127), RGB(63, 63, 63)},
      {RGB(255, 0, 100), RGB(1, 0, 0), RGB(128, 0, 50), RGB(191, 0, 75)},
      {RGB(10, 20, 30), RGB(10, 20, 30), RGB(10, 20, 30), RGB(10, 20, 30)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendColorHalf(c.a, c.b), c.half);
    EXPECT_EQ(BlendColorQuarter(c.a, c.b), c.quarter);
  }
}

TEST(GetExeMachine, ReadsOnlyRealPeHeaders) {
  std::wstring folder = MakeScratchFolder(L"twexe");
  // Writes the bytes to a file in the scratch folder and returns its path as char text for
  // GetExeMachine. Narrowing character by character holds for ASCII paths.
  auto write = [&](const WCHAR* name, const std::string& bytes) {
    std::wstring path = folder + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return std::string(path.begin(), path.end());
  };
  std::string fakeDos(64, '\0');
  fakeDos[0] = 'M';
  fakeDos[1] = 'Z';
  // The DOS header is 64 bytes long and keeps the file offset of the PE header at byte 60. The
  // value 64 puts that header directly behind it.
  fakeDos[60] = 64;
  std::wstring exe = ChildExePath();
  // The rows fail at successive steps: no MZ, a file too short for the header, a wrong signature,
  // no file at all. The valid header needs its length of 6 spelled out, as it contains zero bytes;
  // its last two, 4c 01, read as 0x14c in little-endian order.
  struct Case {
    std::string path;
    WORD machine;
  } cases[] = {
      {std::string(exe.begin(), exe.end()), 0x8664},
      {write(L"text.txt", "just some text that is long enough to fill a DOS header of sixty-four bytes..."), 0},
      {write(L"short.exe", "MZ"), 0},
      {write(L"nope.exe", fakeDos + "NE\0\0\x64\x86"), 0},
      {write(L"fake.exe", fakeDos + std::string("PE\0\0\x4c\x01", 6)), 0x14c},
      {std::string("C:\\no\\such\\file.exe"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetExeMachine(c.path.c_str()), c.machine) << c.path;
  RemoveScratchFolder(folder);
}

// Executables are outside files: random headers give a machine value or 0, never a fault.
TEST(GetExeMachine, RandomHeaders) {
  std::wstring folder = MakeScratchFolder(L"twexerand");
  std::wstring path = folder + L"random.exe";
  std::string narrow(path.begin(), path.end());
  // A fixed seed gives the same 200 files on every run, so a failing round can be repeated.
  uint32_t seed = 777;
  // Unsigned arithmetic wraps, as this generator needs. The result is 15 bits taken from the upper
  // half, 0 to 32767.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 200; ++round) {
    std::string bytes(next() % 400, '\0');
    for (char& b : bytes) b = static_cast<char>(next());
    if (bytes.size() >= 2 && next() % 2) bytes[0] = 'M', bytes[1] = 'Z';
    if (bytes.size() >= 64 && next() % 2) {
      // Files are at most 399 bytes long, so an offset of up to 419 can point past the end as well
      // as into the file.
      uint32_t at = next() % 420;
      memcpy(&bytes[60], &at, 4);
      // The signature and machine value take 6 bytes, so they are written only where all 6 fit.
      if (at + 6 <= bytes.size() && next() % 2) memcpy(&bytes[at], "PE\0\0\x64\x86", 6);
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    WORD machine = GetExeMachine(narrow.c_str());
    // Judged from the finished bytes, because a signature written at a small offset can overwrite
    // the MZ. For plausible files no value is demanded; the call just has to return.
    bool plausible = bytes.size() >= 64 && bytes[0] == 'M' && bytes[1] == 'Z';
    if (!plausible) {
      ASSERT_EQ(machine, 0) << round;
    }
  }
  RemoveScratchFolder(folder);
}

TEST(Registry, DeleteKeyTreeRemovesNestedKeys) {
  const char* root = "Software\\TwPlatformTest\\Tree";
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TwPlatformTest\\Tree\\A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TwPlatformTest\\Tree\\D", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The length 2 counts the terminating zero of the one-character string.
  RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
  RegCloseKey(key);
  // Windows refuses to delete a key that still has subkeys, so A, B, C and D have to go before the
  // root can.
  EXPECT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, root, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\TwPlatformTest");
}

TEST(Clipboard, OwnerUnknownAndOpenWithoutRetry) {
  char text[128] = "";
  DescribeClipboardOwner(text, 79);  // too little room: nothing written
  EXPECT_STREQ(text, "");
  DescribeClipboardOwner(text, sizeof text);
  EXPECT_STREQ(text, "\n\n(Cipboard owner unknown)");
  HWND window = CreateWindowExW(0, L"STATIC", L"Clip holder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(OpenClipboard2(window, 1), 1);
  // Asked while the clipboard is open, since the window holding it open is the one described, by
  // title and process id.
  DescribeClipboardOwner(text, sizeof text);
  EXPECT_EQ(std::string(text), "\n\nClipboard owner = Clip holder pid=" + std::to_string(GetCurrentProcessId()));
  CloseClipboard();
  DestroyWindow(window);
}

// Another thread holds the clipboard; the user is asked whether to try again.
struct ClipboardHeld : ::testing::Test {
  // Static because the thread function has no object to work on: Holder is started with a null
  // parameter.
  static HANDLE release, held, holder;
  // Nonzero makes the answer to the next box free the clipboard before choosing Retry, so the
  // following attempt can succeed.
  int answerRetryAndRelease = 0;
  std::unique_ptr<BoxAnswers> boxes;
  // Opens the clipboard without a window, which is why the box reports the owner as unknown. The
  // wait ends after 10 seconds even if nobody signals release.
  static DWORD WINAPI Holder(void*) {
    OpenClipboard(nullptr);
    SetEvent(held);
    WaitForSingleObject(release, 10000);
    CloseClipboard();
    return 0;
  }
  int Answer(const SeenBox& box) {
    EXPECT_EQ(box.flags & MB_RETRYCANCEL, static_cast<UINT>(MB_RETRYCANCEL));
    if (answerRetryAndRelease) {
      SetEvent(release);
      // Waits for the thread to end, not just for the signal, so the clipboard is closed before
      // the retry begins.
      EXPECT_EQ(WaitForSingleObject(holder, 5000), WAIT_OBJECT_0) << "the holder did not let the clipboard go";
      return IDRETRY;
    }
    // The box being answered is not yet counted: the first sees 0 and gets Retry, the second sees
    // 1 and gets Cancel, which makes two boxes in all.
    return boxes->Count() == 0 ? IDRETRY : IDCANCEL;
  }
  void SetUp() override {
    // Both events are manual-reset and stay signalled, so setting release again in TearDown does
    // no harm.
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    holder = CreateThread(nullptr, 0, Holder, nullptr, 0, nullptr);
    // The test body must not start before the thread has the clipboard, or the first open could
    // succeed.
    WaitForSingleObject(held, 5000);
    boxes = std::make_unique<BoxAnswers>([this](const SeenBox& box) { return Answer(box); });
  }
  void TearDown() override {
    // The answering callback uses this fixture, so it goes first. The handles are closed last,
    // after the wait for the thread, which still uses release.
    boxes.reset();
    SetEvent(release);
    WaitForSingleObject(holder, 5000);
    CloseHandle(holder);
    CloseHandle(release);
    CloseHandle(held);
  }
};
HANDLE ClipboardHeld::release, ClipboardHeld::held, ClipboardHeld::holder;

TEST_F(ClipboardHeld, RetryBoxUntilCancelOrSuccess) {
  HWND hidden = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(OpenClipboard2Ex(hidden, 0, 150, 50), 0);
  EXPECT_EQ(boxes->Count(), 0u) << "an invisible window gets no box";
  EXPECT_EQ(OpenClipboard2(hidden, 1), 0);

  // Shown but off screen: the system then does not wait for a window manager at its end.
  HWND shown = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, -5000, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(OpenClipboard2Ex(shown, 0, 150, 50), 0);
  EXPECT_EQ(boxes->Count(), 2u);
  EXPECT_EQ(boxes->Last(), "Error at OpenClipboard\n\n(Cipboard owner unknown)");

  // Starts the count again at 0 for the successful run: one box, answered with Retry, and then the
  // clipboard opens.
  boxes->Clear();
  answerRetryAndRelease = 1;
  EXPECT_EQ(OpenClipboard2Ex(shown, 0, 150, 50), 1);
  EXPECT_EQ(boxes->Count(), 1u);
  // This time the call succeeded and the clipboard belongs to this thread, which has to close it.
  CloseClipboard();
  DestroyWindow(shown);
  DestroyWindow(hidden);
}

TEST(Bitmaps, PlusMinusAndDots) {
  // 96 is the Windows value for 100% scaling, the scale the pixel positions below are counted in.
  g_nScreenDpiY = 96;
  HDC dc;
  HBITMAP bitmap;
  CreatePlusMinusBitmap(9, &dc, &bitmap);
  ASSERT_NE(dc, nullptr);
  COLORREF window = GetSysColor(COLOR_WINDOW), frame = GetSysColor(COLOR_GRAYTEXT), sign = GetSysColor(COLOR_WINDOWTEXT);
  // The bitmap holds two cells 16 wide, the plus at x = 0 and the minus at x = 16. A box of side 9
  // spans 0 to 8 with its centre at 4, so the minus has its centre at 16 + 4 = 20.
  struct Pixel {
    int x, y;
    COLORREF colour;
  } pixels[] = {
      {0, 0, frame},  {8, 8, frame},   {16, 0, frame},  {24, 8, frame},  // both boxes, side 9
      {2, 4, sign},   {6, 4, sign},    {4, 2, sign},    {4, 6, sign},    // plus
      {18, 4, sign},  {22, 4, sign},   {20, 2, window}, {20, 6, window}, // minus: no vertical bar
      {9, 9, window}, {31, 15, window},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
  BITMAP info;
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 32);
  EXPECT_EQ(info.bmHeight, 16);

  // Without a themed window the glyph is copied from the bitmap: the minus when open.
  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP targetBitmap = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  SelectObject(target, targetBitmap);
  DrawExpanderGlyph(nullptr, target, 0, 0, 16, 16, dc, TRUE);
  // Pixels 2,4 and 4,2 of the copy correspond to 18,4 and 20,2 in the source. The second tells the
  // signs apart: it is set in the plus and blank in the minus.
  EXPECT_EQ(GetPixel(target, 2, 4), sign);
  EXPECT_EQ(GetPixel(target, 4, 2), window);
  DrawExpanderGlyph(nullptr, target, 0, 0, 16, 16, dc, FALSE);
  EXPECT_EQ(GetPixel(target, 4, 2), sign);
  DeleteDC(target);
  DeleteObject(targetBitmap);
  DeleteMemoryBitmap(dc, bitmap);

  // dc and bitmap are reused here, after the first pair has been deleted.
  CreateDotPatternBitmap(4, &dc, &bitmap);
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 5);
  // Dots sit where x + y is even, so neighbouring pixels alternate. The bitmap is one row higher
  // than the 4 asked for.
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(GetPixel(dc, 1, 0), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_GRAYTEXT));
  DeleteMemoryBitmap2(dc, bitmap);
  // A null pair must be accepted without a crash.
  DeleteMemoryBitmap(nullptr, nullptr);
}

// --- dialog templates ------------------------------------------------------------------------------------------

struct DialogFontSetting : ::testing::Test {
  // Stores the font setting under the current user, where a later LoadDialogTemplate call finds
  // it; each case overwrites the one before.
  void Set(DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvande\\Vessa\\Env", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"DlgFont", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  void TearDown() override {
    HKEY key;
    // The key is missing if Set did not get to create it, and then there is no value to remove.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvande\\Vessa\\Env", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, L"DlgFont");
      RegCloseKey(key);
    }
  }
};

// Reads the font entry of a template: point size and face.
void TemplateFont(const DLGTEMPLATE* t, WORD* size, std::wstring* face, DWORD* style, DWORD* exStyle) {
  // Walks the template's variable-length header by hand. It must have a font entry, since the
  // words after the title are read as one without checking the style.
  const WORD* w = reinterpret_cast<const WORD*>(t);
  // An extended template starts with version 1 and the signature 0xFFFF. It keeps the extended
  // style at byte 8 and the style at 12, where a plain one has the style at 0 and the extended
  // style at 4; the fixed parts are 26 and 18 bytes long.
  bool extended = w[0] == 1 && w[1] == 0xFFFF;
  const BYTE* base = reinterpret_cast<const BYTE*>(t);
  *style = *reinterpret_cast<const DWORD*>(base + (extended ? 12 : 0));
  *exStyle = *reinterpret_cast<const DWORD*>(base + (extended ? 8 : 4));
  const WORD* p = reinterpret_cast<const WORD*>(base + (extended ? 26 : 18));
  // Menu and window class, in that order. Each is 0xFFFF followed by an ordinal, or a
  // zero-terminated string; a single zero word is an empty one. The title behind them is always a
  // string.
  for (int i = 0; i < 2; ++i) {
    if (*p == 0xFFFF) p += 2;
    else {
      while (*p) ++p;
      ++p;
    }
  }
  while (*p) ++p;
  ++p;
  *size = p[0];
  // The face name follows the point size directly in a plain template. An extended one has two
  // more words in between, for weight and for italic and character set.
  const WCHAR* f = reinterpret_cast<const WCHAR*>(p + (extended ? 3 : 1));
  *face = f;
}

// Returning TRUE for WM_INITDIALOG lets the system set the initial focus; all other messages get
// default handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(DialogFontSetting, TemplateTakesTheUserFontAndKeepsItsItems) {
  // A setting of 0 keeps the template's own size, face and visibility. Otherwise the low byte is
  // the size, held between 5 and 32, so 3 gives 5 and 40 gives 32, and 0x100 selects Meiryo UI:
  // 0x10C is size 12 in that face. With a nonzero setting the visible style is taken out.
  struct Case {
    const WCHAR* name;
    DWORD setting;
    WORD size;
    const WCHAR* face;
    bool visible;
  } cases[] = {
      {L"TWTESTFONT", 0, 9, L"Tahoma", true},           {L"TWTESTFONTEX", 0, 9, L"MS Shell Dlg", true},
      {L"TWTESTFONT", 12, 12, L"Tahoma", false},        {L"TWTESTFONT", 0x10C, 12, L"Meiryo UI", false},
      {L"TWTESTFONTEX", 0x10E, 14, L"Meiryo UI", false}, {L"TWTESTFONTEX", 40, 32, L"MS Shell Dlg", false},
      {L"TWTESTFONTEX", 3, 5, L"MS Shell Dlg", false},
  };
  for (const Case& c : cases) {
    Set(c.setting);
    DLGTEMPLATE* t = LoadDialogTemplate(c.name, nullptr);
    ASSERT_NE(t, nullptr);
    WORD size;
    std::wstring face;
    DWORD style, exStyle;
    TemplateFont(t, &size, &face, &style, &exStyle);
    EXPECT_EQ(size, c.size) << c.setting;
    EXPECT_EQ(face, c.face) << c.setting;
    EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible) << c.setting;
    // A tool window must also carry the application window style; templates without the tool style
    // are not checked for it.
    if (exStyle & WS_EX_TOOLWINDOW) {
      EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
    }
    // The items behind the moved face name still make a dialog (created hidden: a shown framed
    // window makes the system wait for a window manager when it goes away).
    const WORD* w = reinterpret_cast<const WORD*>(t);
    // The same style offsets as in TemplateFont: 12 for an extended template, 0 for a plain one.
    DWORD* styleField = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(t) + (w[0] == 1 && w[1] == 0xFFFF ? 12 : 0));
    *styleField &= ~static_cast<DWORD>(WS_VISIBLE);
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, PlainProc, 0);
    ASSERT_NE(dialog, nullptr) << c.setting;
    WCHAR text[32];
    // Items start on 4-byte boundaries, so a face name of another length shifts them. Finding both
    // texts shows that they were moved whole and aligned again.
    GetDlgItemTextW(dialog, 202, text, 32);
    EXPECT_STREQ(text, L"Second item") << c.setting;
    GetDlgItemTextW(dialog, 201, text, 32);
    EXPECT_STREQ(text, L"First item") << c.setting;
    DestroyWindow(dialog);
    // The template is a block handed to the caller, so each one is freed, after the dialog made
    // from it is gone.
    FreeDialogTemplate(t);
  }
  // An unknown resource name gives null.
  EXPECT_EQ(LoadDialogTemplate(L"TWNOSUCHDIALOG", nullptr), nullptr);
}

}  // namespace

// The close button's cross is drawn in lines: the symbol font the system draws it from is
// missing under a Japanese locale here, and the glyph then comes out as the letter "r".
TEST(Bitmaps, CloseButtonCrossIsDrawnInLines) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  // The former bitmap is kept and put back at the end, since ours cannot be deleted while it is
  // selected.
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
  const RECT r = {0, 0, 16, 16};
  struct Case {
    const char* name;
    UINT state;
    int shift;          // the cross moves one pixel down-right while pushed
    COLORREF stroke;
  } cases[] = {
      {"normal", 0, 0, text},
      {"pushed", DFCS_PUSHED, 1, text},
      {"inactive", DFCS_INACTIVE, 0, grey},
      {"flat and hot", DFCS_FLAT | DFCS_HOT, 0, text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop draws over the previous case without clearing, so the call must repaint the face
    // too, or old strokes would show between the arms.
    DrawCloseButton(dc, &r, c.state);
    // Added to both coordinates of each point. In the 4 to 11 square one diagonal has x = y and
    // the other x + y = 15, which is why 8,7 is a stroke and 7,4 is not.
    const int s = c.shift;
    // Both diagonals of the 8-pixel square at 4,4 and where they cross.
    for (POINT p : {POINT{4, 4}, POINT{7, 7}, POINT{11, 11}, POINT{11, 4}, POINT{4, 11}, POINT{8, 7}})
      EXPECT_EQ(GetPixel(dc, p.x + s, p.y + s), c.stroke) << p.x + s << "," << p.y + s;
    // Between the arms: the button's face, not a stroke (a letter fills these).
    for (POINT p : {POINT{7, 4}, POINT{4, 7}, POINT{11, 8}, POINT{8, 11}})
      EXPECT_NE(GetPixel(dc, p.x + s, p.y + s), c.stroke) << p.x + s << "," << p.y + s;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
