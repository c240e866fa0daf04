// The view's geometry in a real text window: the scroll-bar controls the layout places,
// what a scroll, a selection change or the caret row leave to repaint (the update region
// read before WM_PAINT runs), the margin and ruler on screen, the tab-stop commands and
// ruler drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <string.h>
#include <vector>

#include "shell/AppShell.h"
#include "shell/DockBars.h"
#include "app/Program.h"
#include "shell/EditorInstance.h"
#include "app/InstanceLife.h"
#include "platform/Messages.h"
#include "window/WindowParts.h"
#include "app/StartDocument.h"
#include "window/WindowView.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "draw/FontSet.h"
#include "draw/HoverFrame.h"
#include "draw/Margin.h"
#include "draw/PainterHelpers.h"
#include "draw/Ruler.h"
#include "draw/WidthCache.h"
#include "platform/tests/Boxes.h"
#include "app/tests/LocalInstance.h"
#include "platform/WindowUtil.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "edit/Caret.h"
#include "edit/CaretCommands.h"
#include "edit/CaretPlace.h"
#include "text/Folds.h"
#include "text/TextLoad.h"
#include "shell/LiveTimers.h"
#include "window/Dispatch.h"
#include "window/TextPaint.h"
#include "window/DispatchGeometry.h"
#include "window/DispatchSelection.h"
#include "window/ViewScrolling.h"
#include "window/Folding.h"
#include "bars/SplitWindow.h"
#include "window/WindowInput.h"
#include "window/WindowLayout.h"
#include "window/WindowProcs.h"

namespace {

COLORREF SlotBack(const ViewDrawState& view, int slot) { return view.colors.current[slot].back; }

std::vector<RECT> UpdateRects(HWND window) {
  std::vector<RECT> rects;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (GetUpdateRgn(window, region, FALSE) > NULLREGION) {
    DWORD bytes = GetRegionData(region, 0, nullptr);
    std::vector<char> data(bytes);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    GetRegionData(region, bytes, rd);
    const RECT* r = reinterpret_cast<const RECT*>(rd->Buffer);
    rects.assign(r, r + rd->rdh.nCount);
  }
  DeleteObject(region);
  return rects;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const WCHAR* cls) {
  struct Walk {
    const WCHAR* cls;
    std::vector<HWND> found;
  } walk = {cls, {}};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* walk = reinterpret_cast<Walk*>(p);
        WCHAR name[64];
        GetClassNameW(w, name, 64);
        if (lstrcmpiW(name, walk->cls) == 0) walk->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

RECT ChildRect(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

struct GeometryWindow : ::testing::Test {
  BoxAnswers boxes{IDYES};
  std::unique_ptr<LocalInstance> local;
  EditorInstance* instance = nullptr;
  std::string path;

  void SetUp() override {
    local = std::make_unique<LocalInstance>(LocalInstance::kAppObject, "TwTestViewGeometry");
    instance = local->get();
    ASSERT_TRUE(local->Ready());
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\tcell\tmore text of the row\r\n";
    path = LocalInstance::TempDocument("tw-view-geometry.txt", text);
  }
  void TearDown() override {
    local.reset();
    DeleteFileA(path.c_str());
  }
  EnvFields& Env() { return instance->config.live.fields.env; }
  ConfigFields& Config() { return instance->config.live.fields.config; }

  // A window on the file with both bars, the text settled and everything painted.
  void OpenDocument() {
    ASSERT_TRUE(local->OpenWindow());
    ASSERT_TRUE(local->OpenDocument(path));
    ASSERT_GT(instance->doc.store.rowCount, 250);
    Env().VertScroll = 1;
    Env().HorzScrollWanted = 1;
    Env().HorzScrollShown = 1;
    Env().ExScroll = 0;
    Config().AutoAdjustOrikaeshi = 0;
    Config().FreeCursor = 0;
    Config().TabMode = 0;
    Config().EffectiveWrapColumn = 200;
    Config().more.RulerHeight = 0;
    ApplyDocumentLayoutSettings(instance);
    SetWindowPos(instance->hwndFrame, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
    Relayout();
  }
  void Relayout() {
    RECT client;
    GetClientRect(instance->hwndClient, &client);
    SendMessageW(instance->hwndClient, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    Settle();
  }
  void Settle() {
    UpdateWindow(instance->hwndClient);
    ValidateRect(instance->hwndClient, nullptr);
  }
  // The ruler and the line numbers on (laid out by the next Relayout).
  void ShowRulerAndNumbers() {
    Config().more.ShowLineNo = 1;
    Config().more.Ruler = 1;
    UpdateRulerHeight(instance);
    UpdateLineNumberMargin(instance);
  }
  int Pitch() { return instance->fontSet.rowPitch; }
  int Cw() { return instance->fontSet.charWidth; }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(instance->hwndClient);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(instance->hwndClient, dc);
    return c;
  }
  // Pixels of a client rectangle in the colour given.
  int Like(RECT r, COLORREF color) {
    HDC dc = GetDC(instance->hwndClient);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == color;
    ReleaseDC(instance->hwndClient, dc);
    return n;
  }
  // Caret-line coloured pixels over the first columns of a screen row.
  int CaretLinePixels(int screenRow) {
    const ViewDrawState& view = instance->view;
    const int top = view.geometry.textAreaTop;
    RECT r = {view.leftMargin, top + screenRow * Pitch(), view.leftMargin + 20 * Cw(), top + (screenRow + 1) * Pitch()};
    return Like(r, instance->config.live.further.CurLineColor);
  }
  void WriteDocument(const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  bool TimerLive(UINT id) {
    UINT ids[64];
    int n = EditorLiveTimersOf(instance, ids, 64);
    for (int i = 0; i < n && i < 64; ++i)
      if (ids[i] == id) return true;
    return false;
  }
  // Messages pumped until the fold-margin pass the timer resumes has run (the timer's
  // ticks are the only thing that ends it); false when it never did.
  bool FoldPassDone() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
      if (!instance->view.foldPassResume && !TimerLive(TIMER_FOLD_MARGIN)) return true;
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      }
    }
    return false;
  }
  // Pixels of a client rectangle unlike the colour given.
  int Unlike(RECT r, COLORREF color) {
    HDC dc = GetDC(instance->hwndClient);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (GetPixel(dc, x, y) != color) ++n;
    ReleaseDC(instance->hwndClient, dc);
    return n;
  }
};

TEST_F(GeometryWindow, TheScrollBarsAreChildControlsWhereTheLayoutPutsThem) {
  OpenDocument();
  HWND text = instance->hwndClient;
  std::vector<HWND> bars = ChildrenOfClass(text, L"ScrollBar");
  ASSERT_EQ(bars.size(), 3u) << "vertical, horizontal and the size box";
  RECT client;
  GetClientRect(text, &client);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  RECT v = ChildRect(text, instance->view.verticalBar);
  EXPECT_EQ(v.left, client.right - cx);
  EXPECT_EQ(v.right, client.right);
  EXPECT_EQ(v.top, 20) << "room for the headline toggle above it";
  EXPECT_EQ(v.bottom, client.bottom - cy);
  RECT h = ChildRect(text, instance->view.horizontalBar);
  EXPECT_EQ(h.left, -1);
  EXPECT_EQ(h.top, client.bottom - cy);
  EXPECT_EQ(h.right, client.right - cx);
  EXPECT_EQ(h.bottom, client.bottom);
  RECT box = ChildRect(text, instance->geometry.sizeBox);
  EXPECT_EQ(box.left, client.right - cx);
  EXPECT_EQ(box.top, client.bottom - cy);
  // The text area ends at the bars; its rows count a cut last row.
  const ViewGeometry& g = instance->view.geometry;
  EXPECT_EQ(g.textAreaWidth, client.right - cx - instance->view.leftMargin);
  EXPECT_EQ(g.textAreaHeight, client.bottom - cy - g.textAreaTop);
  EXPECT_EQ(g.visibleRows, (g.textAreaHeight + Pitch() - 1) / Pitch());
  // The vertical bar covers the document.
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(instance->view.verticalBar, SB_CTL, &si));
  EXPECT_EQ(si.nMax, instance->doc.store.rowCount);
  EXPECT_EQ(static_cast<int>(si.nPage), g.visibleRows);

  // Without the horizontal bar the box goes and the vertical bar reaches the bottom.
  Env().HorzScrollShown = 0;
  Relayout();
  EXPECT_EQ(instance->view.horizontalBar, nullptr);
  EXPECT_EQ(instance->geometry.sizeBox, nullptr);
  EXPECT_EQ(ChildrenOfClass(text, L"ScrollBar").size(), 1u);
  GetClientRect(text, &client);
  EXPECT_EQ(ChildRect(text, instance->view.verticalBar).bottom, client.bottom);
  // The status bar has its grip: the box between two bars is a static.
  Env().HorzScrollShown = 1;
  Env().StatusBar = 1;
  Relayout();
  // (Besides the toggle buttons above the vertical bar, the other static child.)
  std::vector<HWND> statics = ChildrenOfClass(text, L"Static");
  EXPECT_EQ(statics.size(), 1u + (instance->frameLimits.toggleButton ? 1u : 0u));
  EXPECT_NE(std::find(statics.begin(), statics.end(), instance->geometry.sizeBox), statics.end());
  EXPECT_EQ(ChildrenOfClass(text, L"ScrollBar").size(), 2u);
}

TEST_F(GeometryWindow, NarrowMaximiseGivesTheWidthOfTheWrapColumn) {
  OpenDocument();
  Config().EffectiveWrapColumn = 60;
  MINMAXINFO info = {};
  Env().AutoShrink = 0;
  SendMessageW(instance->hwndFrame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxSize.x, 0) << "without the mode the system's values stay";
  Env().AutoShrink = 1;
  SendMessageW(instance->hwndFrame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  const int cxFrame = GetSystemMetrics(SM_CXFRAME);
  const int expected = TextWindowWidthForWrap(instance) + 2 * cxFrame;
  EXPECT_EQ(info.ptMaxSize.x, expected);
  EXPECT_EQ(info.ptMaxTrackSize.x, expected);
  EXPECT_GE(TextWindowWidthForWrap(instance), 60 * Cw() + instance->view.leftMargin + GetSystemMetrics(SM_CXVSCROLL));
  // A maximised frame takes it.
  ShowWindow(instance->hwndFrame, SW_MAXIMIZE);
  RECT frame;
  GetWindowRect(instance->hwndFrame, &frame);
  EXPECT_EQ(frame.right - frame.left, expected);
  ShowWindow(instance->hwndFrame, SW_RESTORE);
  // Column mode 1 keeps the system's maximise.
  Config().TabMode = 1;
  MINMAXINFO other = {};
  SendMessageW(instance->hwndFrame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(other.ptMaxSize.x, 0);
  Config().TabMode = 0;
}

TEST_F(GeometryWindow, ScrollingLeavesOnlyTheUncoveredRowsToPaint) {
  OpenDocument();
  HWND text = instance->hwndClient;
  const ViewDrawState& view = instance->view;
  RECT area = {0, view.geometry.textAreaTop, view.leftMargin + view.geometry.textAreaWidth,
               view.geometry.textAreaTop + view.geometry.textAreaHeight};
  ASSERT_TRUE(UpdateRects(text).empty());

  SendMessageW(text, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view.topRow, 1u);
  std::vector<RECT> rects = UpdateRects(text);
  ASSERT_EQ(rects.size(), 1u) << "one strip";
  EXPECT_EQ(rects[0].bottom, area.bottom);
  EXPECT_LE(rects[0].bottom - rects[0].top, Pitch()) << "a row at most";
  EXPECT_EQ(rects[0].left, area.left);
  EXPECT_EQ(rects[0].right, area.right) << "the bars are not scrolled";
  EXPECT_EQ(GetScrollPos(view.verticalBar, SB_CTL), 1);
  Settle();

  SendMessageW(text, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(view.topRow, 0u);
  rects = UpdateRects(text);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].top, area.top);
  EXPECT_EQ(rects[0].bottom - rects[0].top, Pitch());
  EXPECT_EQ(GetScrollPos(view.verticalBar, SB_CTL), 0);
  Settle();

  // Farther than a window: all of the text area, nothing scrolled.
  ScrollTextViewRows(instance, view.geometry.visibleRows + 3);
  EXPECT_EQ(view.topRow, static_cast<uint32_t>(view.geometry.visibleRows + 3));
  rects = UpdateRects(text);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].top, area.top);
  EXPECT_EQ(rects[0].bottom, area.bottom);
  Settle();

  // The thumb: the top row follows the bar position.
  SetScrollPos(view.verticalBar, SB_CTL, 100, FALSE);
  SendMessageW(text, WM_VSCROLL, SB_THUMBPOSITION, 0);
  EXPECT_EQ(view.topRow, 100u);
  Settle();
  ScrollTextViewToRow(instance, 97);
  EXPECT_EQ(view.topRow, 97u);
  rects = UpdateRects(text);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].top, area.top);
  EXPECT_EQ(rects[0].bottom - rects[0].top, 3 * Pitch()) << "three rows uncovered at the top";
  Settle();

  // Not past the end: the last row stays at the top at most.
  ScrollTextViewRows(instance, 100000);
  EXPECT_EQ(view.topRow, static_cast<uint32_t>(instance->doc.store.rowCount - 1));
  Settle();
  ScrollTextViewToRow(instance, 0);
  EXPECT_EQ(view.topRow, 0u);
}

TEST_F(GeometryWindow, HorizontalScrollsMoveByEightColumnsAndTheBarFollows) {
  OpenDocument();
  HWND text = instance->hwndClient;
  const ViewDrawState& view = instance->view;
  ASSERT_TRUE(IsWindowEnabled(view.horizontalBar)) << "wrap column 200 is wider than the window";
  Settle();
  ASSERT_TRUE(UpdateRects(text).empty());
  SendMessageW(text, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(view.leftColumn, 8);
  EXPECT_EQ(GetScrollPos(view.horizontalBar, SB_CTL), 8);
  std::vector<RECT> rects = UpdateRects(text);
  ASSERT_FALSE(rects.empty());
  // The caret's row is painted again whole (its line-number mark included) as the caret
  // moves on the screen; every other rectangle is the text that scrolled.
  const int caretTop = view.geometry.textAreaTop + instance->caret.nScreenRow * Pitch();
  for (const RECT& r : rects) {
    if (r.top != caretTop || r.bottom != caretTop + Pitch()) {
      EXPECT_GE(r.left, view.leftMargin) << "the margin does not move";
    }
  }
  Settle();
  SendMessageW(text, WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(view.leftColumn, 0);
}

TEST_F(GeometryWindow, SelectionsRepaintOnlyWhatChanged) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  CaretHost* host = &instance->caretHost;
  const int top = view.geometry.textAreaTop;
  const int left = view.leftMargin;
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 2);
  Settle();
  const COLORREF selection = SlotBack(view, SLOT_SELECTION);
  const COLORREF normal = SlotBack(view, SLOT_NORMAL);
  ASSERT_NE(selection, normal);
  const int probeY = top + 2 * Pitch() + Pitch() / 2;
  const int probeX = left + Cw() + Cw() / 2;  // inside the second character
  EXPECT_EQ(Pixel(probeX, probeY), normal);

  // A normal selection growing by three characters: one part of one row.
  host->activateSelection(host, 0);
  EXPECT_EQ(instance->edit.selection, 1);
  ValidateRect(text, nullptr);
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 3);
  std::vector<RECT> rects = UpdateRects(text);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].top, top + 2 * Pitch());
  EXPECT_EQ(rects[0].bottom, top + 3 * Pitch());
  EXPECT_LE(rects[0].right - rects[0].left, 5 * Cw()) << "the three characters and one either side";
  UpdateWindow(text);
  EXPECT_EQ(Pixel(probeX, probeY), selection);
  EXPECT_EQ(Pixel(left + 4 * Cw() + Cw() / 2, probeY), normal) << "the fourth character is not selected";

  // Across the fixed end: the text between the old and the new caret.
  RunCaretCommand(&instance->caret, CMD_CURSOR_UP, 1);
  rects = UpdateRects(text);
  ASSERT_FALSE(rects.empty());
  for (const RECT& r : rects) {
    EXPECT_GE(r.top, top + Pitch());
    EXPECT_LE(r.bottom, top + 3 * Pitch());
  }
  EXPECT_EQ(view.caretAtSelectionStart, 1);
  EXPECT_LE(view.selection.startRow, view.selection.endRow);
  UpdateWindow(text);
  EXPECT_EQ(Pixel(probeX, probeY), normal) << "row 2 now ends the selection at the old start";
  EXPECT_EQ(Pixel(left + 6 * Cw(), top + Pitch() + Pitch() / 2), selection);

  // Cancelling repaints the selected text only.
  host->cancelSelection(host, 0);
  EXPECT_EQ(instance->edit.selection, 0);
  rects = UpdateRects(text);
  for (const RECT& r : rects) {
    EXPECT_GE(r.top, top + Pitch());
    EXPECT_LE(r.bottom, top + 3 * Pitch());
  }
  UpdateWindow(text);
  EXPECT_EQ(Pixel(left + 6 * Cw(), top + Pitch() + Pitch() / 2), normal);

  // A box growing by one row and one column.
  RunCaretCommand(&instance->caret, CMD_TO_TOP_OF_LINE, 1);
  Settle();
  host->activateSelection(host, 1);
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 2);
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 2);
  Settle();
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 1);
  rects = UpdateRects(text);
  ASSERT_FALSE(rects.empty());
  int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
  for (const RECT& r : rects) {
    minX = std::min<int>(minX, r.left), maxX = std::max<int>(maxX, r.right);
    minY = std::min<int>(minY, r.top), maxY = std::max<int>(maxY, r.bottom);
  }
  EXPECT_EQ(maxX - minX, 2 * Cw()) << "a strip from the old to the new column edge";
  EXPECT_EQ(maxY - minY, 3 * Pitch()) << "over the three rows of the box";
  UpdateWindow(text);
  EXPECT_EQ(Pixel(left + 2 * Cw() + Cw() / 2, top + 2 * Pitch() + Pitch() / 2), selection);
  host->cancelSelection(host, 0);
  Settle();
}

TEST_F(GeometryWindow, TheCaretLineDecorationMovesWithTheCaretWithoutWaitingForAPaint) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  const COLORREF caretLine = instance->config.live.further.CurLineColor;
  ASSERT_NE(caretLine, view.colors.current[SLOT_NORMAL].text);
  auto decorated = [&](int screenRow) { return CaretLinePixels(screenRow); };
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 1);
  Settle();
  struct Case {
    const char* what;
    uint8_t wholeRowOutput;   // the system's text output is not trusted: the rows are painted again
    uint8_t underline;        // 0: the caret line's text takes the colour, 1: an underline
  } cases[] = {{"text recoloured", 0, 0}, {"underline recoloured", 0, 1}, {"rows painted again", 1, 0}};
  for (const Case& c : cases) {
    Env().BuggyTextOut = c.wholeRowOutput;
    Config().more.UnderLine = c.underline;
    RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(view.caretScreenRow, 1) << c.what;
    ASSERT_GT(decorated(1), 0) << c.what;
    RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 3);
    EXPECT_TRUE(UpdateRects(text).empty()) << c.what << ": drawn at once, nothing left to WM_PAINT";
    EXPECT_EQ(decorated(1), 0) << c.what << ": the row left";
    EXPECT_GT(decorated(4), 0) << c.what << ": the row entered";
    EXPECT_EQ(decorated(2) + decorated(3), 0) << c.what;
    // A move along the row changes no row.
    RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 1);
    EXPECT_TRUE(UpdateRects(text).empty()) << c.what;
    RunCaretCommand(&instance->caret, CMD_CURSOR_LEFT, 1);
    RunCaretCommand(&instance->caret, CMD_CURSOR_UP, 3);
    EXPECT_EQ(decorated(4), 0) << c.what;
    EXPECT_GT(decorated(1), 0) << c.what;
    Settle();
  }
  // A selection takes the caret line away at once; its end gives it back.
  CaretHost* host = &instance->caretHost;
  host->activateSelection(host, 0);
  EXPECT_EQ(view.caretScreenRow, -1);
  EXPECT_EQ(decorated(1), 0);
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 1);
  Settle();
  EXPECT_EQ(decorated(2), 0) << "nor does it follow the caret while the selection stands";
  host->cancelSelection(host, 0);
  Settle();
  EXPECT_EQ(view.caretScreenRow, 2);
  EXPECT_GT(decorated(2), 0);
}

TEST_F(GeometryWindow, WithTheFocusOptionTheCaretLineGoesAndComesWithTheFocus) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  ASSERT_NE(instance->config.live.further.CurLineColor, view.colors.current[SLOT_NORMAL].text);
  // The focus messages as the system sends them when another window takes the focus and
  // gives it back; the process's activation (which later tests rely on) stays as it was.
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 700, 0, 40, 40, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  auto gain = [&] { SendMessageW(text, WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0); };
  auto lose = [&] { SendMessageW(text, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0); };
  Config().more.CurLineEx = 1;
  gain();
  ASSERT_EQ(instance->client.focus, 1);
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 2);
  Settle();
  ASSERT_GT(CaretLinePixels(2), 0);
  lose();
  ASSERT_EQ(instance->client.focus, 0);
  EXPECT_EQ(view.caretScreenRow, -1);
  EXPECT_EQ(CaretLinePixels(2), 0) << "taken off at once";
  EXPECT_TRUE(UpdateRects(text).empty());
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 1);
  Settle();
  EXPECT_EQ(CaretLinePixels(3), 0) << "nor does the caret's new row get it without the focus";
  gain();
  EXPECT_EQ(view.caretScreenRow, 3);
  EXPECT_GT(CaretLinePixels(3), 0) << "given back with the focus";
  // Without the option an unfocused window keeps its caret line.
  Config().more.CurLineEx = 0;
  lose();
  Settle();
  EXPECT_EQ(view.caretScreenRow, 3);
  EXPECT_GT(CaretLinePixels(3), 0);
  DestroyWindow(other);
}

TEST_F(GeometryWindow, TheCaretColumnGuideFollowsTheCaretAndLeavesNoTrace) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  const COLORREF guide = RGB(200, 0, 200);
  instance->config.live.further.EffectiveColors[SLOT_CARET_COLUMN].text = guide;
  Config().more.VertLine = 2;   // solid
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 2);
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int top = view.geometry.textAreaTop;
  // Guide pixels down the column at text x, over rows the caret is not on.
  auto column = [&](int x) {
    RECT r = {view.leftMargin + x, top + 4 * Pitch(), view.leftMargin + x + 1, top + 14 * Pitch()};
    return Like(r, guide);
  };
  const int first = view.caretGuideX;
  ASSERT_EQ(first, 2 * Cw());
  EXPECT_GT(column(first), 5 * Pitch()) << "the guide runs through the rows behind the text";
  struct Step {
    const char* what;
    int command, count;
  } steps[] = {{"a step of one character (the strips are painted as one)", CMD_CURSOR_RIGHT, 1},
               {"a jump of many characters (two strips)", CMD_CURSOR_RIGHT, 12},
               {"back left", CMD_CURSOR_LEFT, 5}};
  for (const Step& step : steps) {
    const int old = view.caretGuideX;
    RunCaretCommand(&instance->caret, step.command, step.count);
    const int now = view.caretGuideX;
    ASSERT_NE(now, old) << step.what;
    EXPECT_TRUE(UpdateRects(text).empty()) << step.what << ": painted at once";
    EXPECT_EQ(column(old), 0) << step.what << ": the old guide is gone";
    EXPECT_GT(column(now), 5 * Pitch()) << step.what;
  }
  // Moving down keeps the column: nothing of the guide changes rows away from the caret.
  const int x = view.caretGuideX;
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 1);
  EXPECT_EQ(view.caretGuideX, x);
  EXPECT_GT(column(x), 5 * Pitch());
  // A selection takes the guide away; its end gives it back.
  CaretHost* host = &instance->caretHost;
  host->activateSelection(host, 0);
  EXPECT_EQ(view.caretGuideX, -1);
  EXPECT_EQ(column(x), 0);
  host->cancelSelection(host, 0);
  Settle();
  EXPECT_EQ(view.caretGuideX, x);
  EXPECT_GT(column(x), 5 * Pitch());
}

TEST_F(GeometryWindow, TheFoldingMarginShowsItsGlyphsAndTheBarOfTheCaretsRange) {
  std::string doc;
  for (int i = 0; i < 100; ++i) doc += "block " + std::to_string(i) + "\r\n\tinside one\r\n\tinside two\r\n";
  WriteDocument(doc);
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  const COLORREF strip = RGB(0, 0, 160);
  instance->config.live.further.EffectiveColors[SLOT_FOLD_MARGIN].text = strip;
  Config().Folding = 0;
  Config().more.ShowLineNo = 1;
  Config().more.FoldingTwigBar = 1;
  UpdateLineNumberMargin(instance);
  AdjustWindowForNumberWidth(instance);
  Relayout();
  ASSERT_GT(view.lineNumberWidth, 0);
  ASSERT_GE(view.leftMargin - view.lineNumberWidth, 17) << "room for the folding strip";
  const int top = view.geometry.textAreaTop;
  const int numberLeft = view.leftMargin - view.lineNumberWidth;   // client x
  auto glyph = [&](int screenRow) {
    RECT r = {numberLeft - 15, top + screenRow * Pitch(), numberLeft - 6, top + (screenRow + 1) * Pitch()};
    return Like(r, strip);
  };
  auto bar = [&](int screenRow) {
    RECT r = {numberLeft - 11, top + screenRow * Pitch(), numberLeft - 10, top + (screenRow + 1) * Pitch()};
    return Like(r, strip);
  };
  // A paint does not find the glyphs itself; it asks the timer for a pass.
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(view.foldPassResume);
  EXPECT_TRUE(TimerLive(TIMER_FOLD_MARGIN));
  ASSERT_TRUE(FoldPassDone());
  EXPECT_TRUE(view.foldMarkCacheValid);
  EXPECT_EQ(view.foldMarkCache[0] & 0x0F, FOLD_GLYPH_OPEN);
  EXPECT_EQ(view.foldMarkCache[1] & 0x0F, FOLD_GLYPH_NONE);
  EXPECT_GT(glyph(0), 12) << "the open box of a line heading a range";
  EXPECT_EQ(glyph(1), 0);
  EXPECT_GT(glyph(3), 12);
  // The caret on a line heading a range: the bar runs along the rows the range would
  // hide, and moves with the caret at once.
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 3);
  EXPECT_EQ(view.foldRangeFirst, 4);
  EXPECT_EQ(view.foldRangeLast, 5);
  EXPECT_GT(bar(4), 0);
  EXPECT_GT(bar(5), 0);
  EXPECT_EQ(bar(1) + bar(7), 0) << "rows of other ranges";
  RunCaretCommand(&instance->caret, CMD_CURSOR_UP, 3);
  EXPECT_EQ(view.foldRangeFirst, 1);
  EXPECT_EQ(bar(4) + bar(5), 0) << "the old range's bar is gone";
  EXPECT_GT(bar(1), 0);
  EXPECT_GT(bar(2), 0);
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 1);
  EXPECT_EQ(view.foldRangeFirst, -1) << "a line heading nothing has no bar";
  EXPECT_EQ(bar(1) + bar(2), 0);
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 2);
  // Folded: the box takes its plus sign once the next pass has run.
  RECT down = {numberLeft - 15 + 4, top + 3 * Pitch(), numberLeft - 15 + 5, top + 4 * Pitch()};
  const int minus = Like(down, strip);
  FoldOrUnfold(instance, 1, 0);
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(FoldPassDone());
  EXPECT_EQ(view.foldMarkCache[3] & 0x0F, FOLD_GLYPH_FOLDED);
  EXPECT_GT(Like(down, strip), minus + 2) << "the plus sign's upright";
}

// The rows the window keeps outside the text follow a line break typed above them, and
// undo and redo move them back and forth with it: the divided view's frozen place, the
// search range and a fold.
TEST_F(GeometryWindow, StoredRowsFollowAnEditItsUndoAndItsRedo) {
  OpenDocument();
  ASSERT_EQ(CreateDividedView(instance), 1);
  const uint32_t frozen = instance->dividedView.frozen.topRow;
  ASSERT_GT(frozen, 5u) << "the lower half is frozen";
  SEARCH_STATE* search = WindowSearch(instance);
  ASSERT_NE(search, nullptr);
  const SearchRange range = {1, 40, 0, 49, 0};
  UpdateSearchRangeMarks(search, &range, 0);
  CText* t = &instance->doc.text;
  ASSERT_EQ(FoldInfoAdd(TextFoldList(t), 60, 62), 1);
  t->foldActive = 1;
  auto place = [&] {
    return std::vector<uint32_t>{instance->dividedView.frozen.topRow, search->range.firstRow, search->range.lastRow,
                                 t->folds->entries[0].firstRow, t->folds->entries[0].lastRow};
  };
  const std::vector<uint32_t> before = place();
  const std::vector<uint32_t> moved = {frozen + 1, 41, 50, 61, 63};
  MoveCaretTo(&instance->caret, 3, 2, PLACE_SCROLL);
  SendMessageW(instance->hwndFrame, WM_COMMAND, CMD_RETURN, 0);
  EXPECT_EQ(place(), moved);
  SendMessageW(instance->hwndFrame, WM_COMMAND, CMD_UNDO, 0);
  EXPECT_EQ(place(), before);
  SendMessageW(instance->hwndFrame, WM_COMMAND, CMD_REDO, 0);
  EXPECT_EQ(place(), moved);
}

// Blockquote mode: a quoted line that wraps continues indented past its quoting
// characters, and the caret at the continuation row's start stands there.
TEST_F(GeometryWindow, AQuotedLineWrapsIndentedInBlockquoteMode) {
  std::string doc = ">> " + std::string(150, 'q') + "\r\n";
  for (int i = 0; i < 300; ++i) doc += "next\r\n";
  WriteDocument(doc);
  OpenDocument();
  ASSERT_STREQ(Config().BquoteInclude, " ") << "the default quoting characters";
  strcpy(Config().BquoteInclude, "> ");
  BuildQuoteChars(&instance->config);
  Config().EffectiveWrapColumn = 40;
  TextView* v = &instance->caret;
  auto continuationX = [&] {
    MoveCaretTo(v, 1, 0, PLACE_SCROLL);
    POINT at = {};
    CaretPixelPos(v, &at, 0, 1);
    MoveCaretTo(v, 0, 0, PLACE_SCROLL);
    POINT start = {};
    CaretPixelPos(v, &start, 0, 1);
    return (at.x - start.x) / Cw();
  };
  Config().more.Blockquote = 0;
  ReflowWholeDocument(instance);
  ASSERT_FALSE(instance->doc.store.rows[0].flags & ROW_LINE_END) << "the line wraps";
  EXPECT_EQ(continuationX(), 0);
  Config().more.Blockquote = 1;
  ReflowWholeDocument(instance);
  EXPECT_EQ(continuationX(), 3) << "past \">> \"";
}

TEST_F(GeometryWindow, SelectingColumnsMakesABoxOverEveryRow) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 7);
  SelectColumnRange(instance, 5, 2);
  uint32_t r0 = 9, r1 = 9;
  int32_t c0 = 0, c1 = 0;
  ASSERT_TRUE(SelectionEnds(instance, &r0, &c0, &r1, &c1));
  EXPECT_EQ(r0, 0u);
  EXPECT_EQ(r1, instance->doc.store.lastRow) << "every row";
  EXPECT_TRUE(view.selectionBox);
  EXPECT_EQ(view.selection.startColumn, 2);
  EXPECT_EQ(view.selection.endColumn, 6);
  EXPECT_EQ(instance->caret.nRow, 0u);
  EXPECT_EQ(instance->caret.nDispCol, 2);
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const COLORREF selected = SlotBack(view, SLOT_SELECTION);
  const int top = view.geometry.textAreaTop + 5 * Pitch();
  RECT inside = {view.leftMargin + 2 * Cw(), top, view.leftMargin + 6 * Cw(), top + Pitch()};
  RECT outside = {view.leftMargin + 7 * Cw(), top, view.leftMargin + 12 * Cw(), top + Pitch()};
  EXPECT_GT(Like(inside, selected), 0) << "columns 2 to 5 shown selected";
  EXPECT_EQ(Like(outside, selected), 0);
}

TEST_F(GeometryWindow, TheHoverFrameFollowsThePointerAndLeavesNoTrace) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  const int top = view.geometry.textAreaTop, left = view.leftMargin;
  const COLORREF normal = SlotBack(view, SLOT_NORMAL);
  const COLORREF ink = view.colors.current[SLOT_NORMAL].text;
  ASSERT_NE(normal, ink);
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 8);
  Settle();
  auto hover = [&](int column, int screenRow) {
    SendMessageW(text, WM_MOUSEMOVE, 0, MAKELPARAM(left + column * Cw() + Cw() / 2, top + screenRow * Pitch() + Pitch() / 2));
  };
  struct Case {
    const char* what;
    int mode;
    int width;   // in px, of the frame round one half-width character
  } cases[] = {{"frame", 1, 0}, {"bar", 2, 2}};
  for (const Case& c : cases) {
    Env().CharFrameMode = static_cast<uint8_t>(c.mode);
    const int width = c.width ? c.width : Cw();
    hover(2, 1);   // the "n" of "line"
    ASSERT_EQ(view.hover.shown, 1) << c.what;
    EXPECT_EQ(view.hover.x, left + 2 * Cw()) << c.what;
    EXPECT_EQ(view.hover.y, top + Pitch()) << c.what;
    EXPECT_EQ(view.hover.width, width) << c.what;
    // The frame's top edge lies in the row's blank top pixel row.
    RECT edge = {view.hover.x, view.hover.y, view.hover.x + width, view.hover.y + 1};
    EXPECT_EQ(Unlike(edge, ink), 0) << c.what << ": drawn in the text colour";
    // To another row: the old frame is painted over, the new one drawn.
    hover(2, 3);
    EXPECT_EQ(view.hover.y, top + 3 * Pitch()) << c.what;
    EXPECT_EQ(Unlike(edge, normal), 0) << c.what << ": the old frame is gone";
    // Before the screen moves the frame is erased by painting the text under it.
    EraseHoverCharFrame(&view);
    EXPECT_EQ(view.hover.shown, 0);
    RECT now = {left + 2 * Cw(), top + 3 * Pitch(), left + 2 * Cw() + width, top + 3 * Pitch() + 1};
    EXPECT_EQ(Unlike(now, normal), 0) << c.what << ": erasing paints the text back";
    EXPECT_TRUE(UpdateRects(text).empty()) << c.what;
  }
  Env().CharFrameMode = 0;
  hover(4, 4);
  EXPECT_EQ(view.hover.shown, 0) << "the option off draws nothing";
}

TEST_F(GeometryWindow, WhileAnOffscreenImageStandsThePaintShowsIt) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(text, &client);
  RECT area = {view.leftMargin, view.geometry.textAreaTop, view.leftMargin + 30 * Cw(),
               view.geometry.textAreaTop + 6 * Pitch()};
  // The system caret blinks on its own (and shows at once when a paint gives it back):
  // its pixels are left out of the comparisons.
  POINT caretAt = {};
  GetCaretPos(&caretAt);
  const RECT caret = {caretAt.x, caretAt.y, caretAt.x + 2 * Cw(), caretAt.y + Pitch()};
  auto pixels = [&] {
    std::vector<COLORREF> all;
    HDC dc = GetDC(text);
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        all.push_back(PtInRect(&caret, POINT{x, y}) ? CLR_INVALID : GetPixel(dc, x, y));
    ReleaseDC(text, dc);
    return all;
  };
  const std::vector<COLORREF> before = pixels();
  ASSERT_EQ(BeginTextWindowSnapshot(instance), 1);
  EXPECT_EQ(instance->fRedrawFrozen, 1) << "the screen is frozen behind the image";
  EXPECT_EQ(view.sessionCount, 0);
  EXPECT_EQ(before, pixels()) << "taking the image paints nothing on the screen";
  // The view moves on while the long run goes; the screen keeps the image.
  view.topRow += 7;
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(before, pixels());
  EndTextWindowSnapshot(instance);
  EXPECT_EQ(instance->fRedrawFrozen, 0);
  EXPECT_EQ(instance->viewSnapshot.dc, nullptr);
  UpdateWindow(text);
  EXPECT_NE(before, pixels()) << "the end paints the view as it now stands";
  view.topRow -= 7;
  Settle();
}

// What a scroll-linked partner is told.
std::vector<std::pair<UINT, WPARAM>> g_linkMessages;
LRESULT CALLBACK LinkPartnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WMX_LINKED_PAGE_DOWN && message <= WMX_LINKED_REFRESH) {
    g_linkMessages.push_back({message, wParam});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(GeometryWindow, AScrollLinkedWindowIsToldEveryScrollAndFollowsWithoutEcho) {
  OpenDocument();
  ViewDrawState& view = instance->view;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = LinkPartnerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TwTestLinkPartner";
  RegisterClassW(&wc);
  HWND partner = CreateWindowW(L"TwTestLinkPartner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(partner, nullptr);
  g_linkMessages.clear();
  view.scrollLinkWindow = partner;
  ScrollTextViewRows(instance, 5);
  ScrollTextViewRows(instance, -2);
  using Sent = std::vector<std::pair<UINT, WPARAM>>;
  EXPECT_EQ(g_linkMessages, (Sent{{WMX_LINKED_PAGE_DOWN, 5}, {WMX_LINKED_REFRESH, 0}, {WMX_LINKED_PAGE_UP, 2},
                                  {WMX_LINKED_REFRESH, 0}}));
  // Told by its partner, the window scrolls and refreshes without telling it back.
  g_linkMessages.clear();
  const uint32_t top = view.topRow;
  SendMessageW(instance->hwndClient, WMX_LINKED_PAGE_DOWN, 4, 0);
  EXPECT_EQ(view.topRow, top + 4);
  SendMessageW(instance->hwndClient, WMX_LINKED_PAGE_UP, 1, 0);
  SendMessageW(instance->hwndClient, WMX_LINKED_REFRESH, 0, 0);
  EXPECT_EQ(view.topRow, top + 3);
  EXPECT_TRUE(g_linkMessages.empty());
  EXPECT_EQ(view.scrollLinkQuiet, 0);
  // A partner that has gone ends the link at the next scroll.
  DestroyWindow(partner);
  ScrollTextViewRows(instance, 1);
  EXPECT_EQ(view.scrollLinkWindow, nullptr);
  Settle();
}

TEST_F(GeometryWindow, TheMarginAndTheRulerArePainted) {
  OpenDocument();
  ShowRulerAndNumbers();
  Relayout();
  ViewDrawState& view = instance->view;
  ASSERT_EQ(view.rulerHeight, 10);
  ASSERT_EQ(view.geometry.textAreaTop, 10);
  ASSERT_GT(view.lineNumberWidth, 0);
  RedrawWindow(instance->hwndClient, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const COLORREF normal = SlotBack(view, SLOT_NORMAL);
  // The first row's number: digits in the margin cell.
  RECT cell = {0, view.geometry.textAreaTop, view.leftMargin, view.geometry.textAreaTop + Pitch()};
  EXPECT_GT(Unlike(cell, Pixel(1, view.geometry.textAreaTop + 1)), 0) << "a number in the margin";
  // The ruler's strip: its own background, ticks and labels over the text's columns.
  RECT ruler = {view.leftMargin, 0, view.leftMargin + 20 * Cw(), view.rulerHeight};
  EXPECT_GT(Unlike(ruler, Pixel(view.leftMargin + 3 * Cw() + 2, 0)), 10) << "ticks and labels";
  (void)normal;
  // The rows moved down by the ruler: the caret's text starts below it.
  EXPECT_EQ(instance->caretHost.textAreaTop, 10);
}

TEST_F(GeometryWindow, TheRulerShowsItsCornerTheFormLinesMarkerAndKeepsTheCaretsMark) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ShowRulerAndNumbers();
  Relayout();
  ViewDrawState& view = instance->view;
  ASSERT_EQ(view.rulerHeight, 10);
  ASSERT_GT(view.leftMargin, 9);
  Config().FormLine = 12;
  view.formLineShown = 1;
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const COLORREF back = Pixel(view.leftMargin + 3 * Cw() + 2, 0);
  RECT corner = {0, 0, 12, 10};
  EXPECT_GT(Unlike(corner, back), 20) << "the corner box";
  const int x = view.leftMargin + 12 * Cw();
  const COLORREF outline = GetSysColor(COLOR_BTNTEXT);
  RECT top = {x - 3, 0, x + 4, 1};
  EXPECT_EQ(Like(top, outline), 7) << "the marker's outline over the form line's column";
  RECT elsewhere = {x + 3 * Cw() - 3, 0, x + 3 * Cw() + 4, 1};
  EXPECT_LT(Like(elsewhere, outline), 7);
  // The caret's mark is an inversion on the scale; painting the ruler again keeps it.
  auto scale = [&] {
    std::vector<COLORREF> all;
    for (int px = view.leftMargin; px < view.leftMargin + 10 * Cw(); ++px) all.push_back(Pixel(px, 3));
    return all;
  };
  SendMessageW(text, WM_KILLFOCUS, 0, 0);
  const std::vector<COLORREF> plain = scale();
  SendMessageW(text, WM_SETFOCUS, 0, 0);
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 5);
  ASSERT_GE(instance->caret.xRulerMark, 0);
  const std::vector<COLORREF> marked = scale();
  EXPECT_NE(marked, plain) << "the mark stands on the scale";
  DrawRuler(&view, 1, nullptr);
  EXPECT_EQ(marked, scale()) << "the mark drawn again over the new strip";
  // The mark follows the focus: gone when it leaves, not drawn by a move meanwhile, back
  // at the caret's column with it, and the next move leaves nothing at the old place.
  SendMessageW(text, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(plain, scale()) << "no mark without the focus";
  RunCaretCommand(&instance->caret, CMD_CURSOR_LEFT, 3);
  EXPECT_EQ(plain, scale()) << "nor after a move without it";
  SendMessageW(text, WM_SETFOCUS, 0, 0);
  EXPECT_NE(plain, scale()) << "the mark comes back with the focus";
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 3);
  EXPECT_EQ(marked, scale()) << "at column 5 again, nothing left at column 2";
  SendMessageW(text, WM_KILLFOCUS, 0, 0);
}

TEST_F(GeometryWindow, TabStopCommandsChangeTheModeAndRepaint) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ConfigFields& c = Config();
  struct Case {
    uint16_t command;
    int mode, width, comma;
  } cases[] = {
      {CMD_TAB_WIDTH_2, 0, 2, 0}, {CMD_TAB_WIDTH_4, 0, 4, 0}, {CMD_TSV_MODE, 1, -1, 0},
      {CMD_CSV_MODE, 1, -1, 1},   {CMD_TAB_FREE, 2, -1, 0},   {CMD_TAB_WIDTH_8, 0, 8, 0},
  };
  for (const Case& k : cases) {
    Settle();
    ExecuteCommand(instance, k.command);
    EXPECT_EQ(c.TabMode & 0x0F, k.mode) << k.command;
    EXPECT_EQ(c.more.TsvComma, k.comma) << k.command;
    EXPECT_EQ(instance->view.columnSeparator, k.comma ? ',' : '\t') << k.command;
    if (k.width > 0) {
      EXPECT_EQ(c.TabWidth, k.width) << k.command;
      EXPECT_EQ(instance->fontSet.columnX[0], k.width * Cw()) << k.command;
    }
    EXPECT_FALSE(UpdateRects(text).empty()) << "repainted after " << k.command;
    EXPECT_EQ(instance->macroRun.lastResult, 1);
  }
  EXPECT_EQ(instance->geometry.tabSettingsChanged, 1);
  ExecuteCommand(instance, CMD_SHOW_TAB_STOP);
  EXPECT_EQ(instance->geometry.tabStopLines, 1);
  ExecuteCommand(instance, CMD_RULER_8_UNITS);
  EXPECT_EQ(c.more.TabRuler, 1);
  EXPECT_EQ(instance->geometry.tabStopLines, 0);
}

TEST_F(GeometryWindow, RulerDragsMoveTabStopsAndTheFormLine) {
  OpenDocument();
  Config().more.Ruler = 1;
  UpdateRulerHeight(instance);
  Relayout();
  ExecuteCommand(instance, CMD_TAB_WIDTH_8);
  ViewDrawState& view = instance->view;
  const int cw = Cw();
  int32_t* stops = instance->fontSet.columnX;
  ASSERT_EQ(stops[2], 24 * cw);
  // The third stop two characters right, after the question about manual stops.
  const int x = view.leftMargin + stops[2] + 1;
  ASSERT_EQ(RulerButtonDown(instance, x, 3, 0), 1);
  EXPECT_EQ(instance->geometry.dragIndex, 2);
  EXPECT_EQ(RulerDragMove(instance, x + 2 * cw, 3), 1);
  EndRulerDrag(instance);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(Config().TabMode & 0x0F, 2) << "free stops now";
  EXPECT_EQ(stops[1], 16 * cw);
  EXPECT_EQ(stops[2], 26 * cw);
  EXPECT_EQ(stops[3], 34 * cw) << "the later stops moved along";
  EXPECT_EQ(Config().more.TabStops[0], 8);
  EXPECT_EQ(Config().more.TabStops[2], 10);
  EXPECT_EQ(instance->geometry.dragKind, 0);
  EXPECT_FALSE(instance->geometry.dragLineShown);

  // Declining the question leaves fixed stops as they were.
  ExecuteCommand(instance, CMD_TAB_WIDTH_8);
  boxes.Default(IDNO);
  ASSERT_EQ(RulerButtonDown(instance, view.leftMargin + stops[1], 3, 0), 1);
  RulerDragMove(instance, view.leftMargin + stops[1] + 3 * cw, 3);
  EndRulerDrag(instance);
  EXPECT_EQ(Config().TabMode & 0x0F, 0);
  EXPECT_EQ(stops[1], 16 * cw);

  // The form line: never below column 10.
  view.formLineShown = 1;
  Config().FormLine = 30;
  ASSERT_EQ(RulerButtonDown(instance, view.leftMargin + 30 * cw, 3, 0), 1);
  EXPECT_EQ(instance->geometry.dragIndex, -1);
  RulerDragMove(instance, view.leftMargin + 4 * cw, 3);
  EndRulerDrag(instance);
  EXPECT_EQ(Config().FormLine, 10);
  // Below the ruler nothing starts.
  EXPECT_EQ(RulerButtonDown(instance, view.leftMargin + stops[1], view.rulerHeight + 2, 0), 0);
}

// Presses of the left button on the ruler as the mouse sends them to the text window.
TEST_F(GeometryWindow, APressOnTheRulerActsOnWhatItLandsOn) {
  OpenDocument();
  ShowRulerAndNumbers();
  Relayout();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  const int cw = Cw();
  int32_t* stops = instance->fontSet.columnX;
  ASSERT_GE(instance->client.rulerHeight, 10);
  ASSERT_GT(view.leftMargin, 16) << "room for a press left of the text outside the corner";
  uint8_t* ex = Env().ExEnv2;
  const uint8_t keptNoSwitch = ex[EXENV2_RULER_NO_CLICK_SWITCH], keptAlways = ex[EXENV2_RULER_TAB_STOPS_ALWAYS];
  BYTE keys[256], keptKeys[256];
  GetKeyboardState(keptKeys);

  enum Where { kCorner, kLeftOfText, kOnStop, kBetweenStops, kOnFormLine };
  struct Case {
    const char* what;
    Where where;
    bool stopsShown, noSwitch, ctrl, modal;
    int foldingMargin, stopsShownAfter, dragKind, tabMode;
    int32_t thirdStop, fourthStop;   // in characters
  };
  const Case cases[] = {
      {"the corner switches the folding margin", kCorner, false, false, false, false, 1, 0, 0, 0, 24, 32},
      {"left of the text nothing happens", kLeftOfText, false, false, false, false, 0, 0, 0, 0, 24, 32},
      {"the first press only shows the stops", kBetweenStops, false, false, false, false, 0, 1, 0, 0, 24, 32},
      {"the option keeps them hidden", kBetweenStops, false, true, false, false, 0, 0, 0, 0, 24, 32},
      {"hidden stops are not dragged", kOnStop, false, true, false, false, 0, 0, 0, 0, 24, 32},
      {"a shown stop is dragged", kOnStop, true, false, false, false, 0, 1, 6, 0, 24, 32},
      {"Ctrl between stops inserts one there", kBetweenStops, true, false, true, false, 0, 1, 0, 2, 20, 24},
      {"Ctrl on a stop drags it", kOnStop, true, false, true, false, 0, 1, 6, 0, 24, 32},
      {"nothing while the search dialog holds the window", kCorner, false, false, false, true, 0, 0, 0, 0, 24, 32},
      {"the form line is dragged while the stops are hidden", kOnFormLine, false, false, false, false, 0, 0, 6, 0, 24, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExecuteCommand(instance, CMD_TAB_WIDTH_8);
    ASSERT_EQ(stops[2], 24 * cw);
    instance->geometry.tabStopLines = c.stopsShown;
    ex[EXENV2_RULER_NO_CLICK_SWITCH] = c.noSwitch;
    ex[EXENV2_RULER_TAB_STOPS_ALWAYS] = 0;
    ASSERT_EQ(Config().more.FoldingTwigBar, 0);
    view.formLineShown = c.where == kOnFormLine;
    Config().FormLine = 30;
    instance->client.modalSearch = c.modal;
    memcpy(keys, keptKeys, sizeof keys);
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    const int x = c.where == kCorner       ? 4
                  : c.where == kLeftOfText ? view.leftMargin - 2
                  : c.where == kOnStop     ? view.leftMargin + stops[1]
                  : c.where == kOnFormLine ? view.leftMargin + 30 * cw
                                           : view.leftMargin + 20 * cw - 2;
    // The pointer stands where the press is: the release reads it to tell a drop on the
    // ruler from one off it.
    POINT screen = {x, 3};
    ClientToScreen(text, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON | (c.ctrl ? MK_CONTROL : 0), MAKELPARAM(x, 3));
    const int dragKind = instance->geometry.dragKind;
    const bool captured = GetCapture() == text;
    SendMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(x, 3));
    instance->client.modalSearch = 0;
    EXPECT_EQ(Config().more.FoldingTwigBar, c.foldingMargin);
    EXPECT_EQ(instance->geometry.tabStopLines, c.stopsShownAfter);
    EXPECT_EQ(dragKind, c.dragKind);
    EXPECT_EQ(captured, c.dragKind != 0) << "a drag holds the mouse";
    EXPECT_EQ(Config().TabMode & 0x0F, c.tabMode);
    EXPECT_EQ(stops[2], c.thirdStop * cw);
    EXPECT_EQ(stops[3], c.fourthStop * cw) << "the later stops keep their places";
    EXPECT_EQ(instance->geometry.dragKind, 0);
    if (Config().more.FoldingTwigBar) ExecuteCommand(instance, CMD_FOLDING_MARGIN);
  }
  // The inserted stop is what the tab settings keep: 8, 8, 4, 4 and then 8 again.
  view.formLineShown = 0;
  ExecuteCommand(instance, CMD_TAB_WIDTH_8);
  instance->geometry.tabStopLines = 1;
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(view.leftMargin + 20 * cw + 2, 3));
  SendMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(view.leftMargin + 20 * cw + 2, 3));
  const uint16_t* kept = Config().more.TabStops;
  EXPECT_EQ(std::vector<int>(kept, kept + 6), (std::vector<int>{8, 8, 4, 4, 8, 0}));
  SetKeyboardState(keptKeys);
  ex[EXENV2_RULER_NO_CLICK_SWITCH] = keptNoSwitch;
  ex[EXENV2_RULER_TAB_STOPS_ALWAYS] = keptAlways;
}

}  // namespace

// The real program: its text window holds the bar controls, and the bars and the screen
// follow scroll messages.
#include "app/tests/EditorProcessSupport.h"

namespace {

// The client pixels of a window's strip as the screen shows them.
std::vector<COLORREF> Strip(HWND window, int y, int height, int width) {
  POINT origin = {0, y};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  std::vector<COLORREF> pixels;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(GetPixel(screen, origin.x + i, origin.y + j));
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The file written and a real editor started on it, with its frame and text window.
void StartEditorOn(const std::string& path, const std::string& text, Editor* editor, HWND* frame, HWND* client) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(editor->Start(L"\"" + std::wstring(path.begin(), path.end()) + L"\""));
  *frame = FindWindowOf(editor->pi.dwProcessId, L"Tarnwick32Class", 20000);
  ASSERT_NE(*frame, nullptr);
  *client = FindWindowExW(*frame, nullptr, L"TW32CLIENT", nullptr);
}

TEST(ViewGeometryProgram, TheEditorsBarsFollowTheView) {
  BindEditorsRegistryTable();
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tw-geometry-program.txt";
  std::string text;
  for (int i = 0; i < 400; ++i) text += "row " + std::to_string(i * 7919 % 1000) + " of the geometry file\r\n";
  Editor editor;
  HWND frame = nullptr, client = nullptr;
  StartEditorOn(path, text, &editor, &frame, &client);
  ASSERT_NE(client, nullptr);
  HWND bar = nullptr;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(100)) {
    bar = FindWindowExW(client, nullptr, L"ScrollBar", nullptr);
    while (bar && !(GetWindowLongW(bar, GWL_STYLE) & SBS_VERT)) bar = FindWindowExW(client, bar, L"ScrollBar", nullptr);
    SCROLLINFO si = {sizeof si, SIF_RANGE};
    if (bar && GetScrollInfo(bar, SB_CTL, &si) && si.nMax >= 400) break;
  }
  ASSERT_NE(bar, nullptr) << "the vertical bar is a child of the text window";
  RECT c, b;
  GetClientRect(client, &c);
  GetWindowRect(bar, &b);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&b), 2);
  EXPECT_EQ(b.right, c.right);
  EXPECT_EQ(b.right - b.left, GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
  EXPECT_EQ(si.nMax, 401) << "the rows and the end mark's row";
  EXPECT_EQ(si.nPos, 0);

  // The strip is read off the screen: the window stands above any other of the display
  // (an editor an earlier test left closing, say) where it is read.
  const int width = (b.left > 200 ? 200 : b.left);
  constexpr int kStrip = 120;
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(frame);
  for (const POINT corner : {POINT{0, 24}, POINT{width - 1, 24 + kStrip - 1}}) {
    POINT at = corner;
    ClientToScreen(client, &at);
    HWND top = nullptr;
    for (DWORD start = GetTickCount(); (top = WindowFromPoint(at)) != client && GetTickCount() - start < 10000;
         Sleep(50)) {
    }
    wchar_t cls[64] = L"", title[128] = L"";
    if (top) {
      GetClassNameW(top, cls, 64);
      GetWindowTextW(top, title, 128);
    }
    ASSERT_EQ(top, client) << "the strip is covered by " << BoxUtf8(cls) << " '" << BoxUtf8(title) << "'";
  }
  RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  DWORD_PTR answer;
  SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  // One row pitch: the distance the second row's pixels move up by. The screen shows what
  // was drawn a moment after the drawing: the strip is read until two reads agree.
  std::vector<COLORREF> before = Strip(client, 24, kStrip, width);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(50)) {
    std::vector<COLORREF> again = Strip(client, 24, kStrip, width);
    if (again == before) break;
    before = again;
  }
  SendMessageTimeoutW(client, WM_VSCROLL, SB_LINEDOWN, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  const int rows = GetScrollPos(bar, SB_CTL);
  EXPECT_GE(rows, 1) << "a line down moves one row, two with fast scrolling";
  EXPECT_LE(rows, 2);
  // Some row pitch maps the old strip, moved up by the rows scrolled, onto the new one.
  auto movedBy = [&](const std::vector<COLORREF>& after) {
    for (int pitch = 8; pitch < 30 && rows > 0; ++pitch) {
      const int shift = rows * pitch;
      bool same = true;
      for (int y = 0; y + shift < kStrip && same; ++y)
        for (int x = 0; x < width && same; ++x) same = after[y * width + x] == before[(y + shift) * width + x];
      if (same) return pitch;
    }
    return 0;
  };
  int matched = 0;
  for (DWORD start = GetTickCount(); !(matched = movedBy(Strip(client, 24, kStrip, width))) &&
                                     GetTickCount() - start < 10000;
       Sleep(50)) {
  }
  EXPECT_GT(matched, 0) << "the rows moved up on the screen";
  SendMessageTimeoutW(client, WM_VSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  EXPECT_GT(GetScrollPos(bar, SB_CTL), 300);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  editor.Wait(10000);
  DeleteFileA(path.c_str());
}

}  // namespace

// In TSV/CSV mode a field that typing makes wider than its column widens the column at
// once, and the fields of the other rows move with it.
TEST_F(GeometryWindow, TypingIntoATsvFieldWidensItsColumn) {
  OpenDocument();
  Config().TabMode = 1;
  Env().TsvAutoFlags[1] = Env().TsvAutoFlags[2] = Env().TsvAutoFlags[3] = 1;
  Env().TsvAutoNumber = 50;
  ApplyDocumentLayoutSettings(instance);
  Relayout();
  SetCaretRowCol(&instance->caret, 3, 0);
  const int before = instance->fontSet.columnX[0];
  for (int i = 0; i < 30; ++i) SendMessageW(instance->hwndClient, WM_CHAR, 'w', 0);
  const std::string field = std::string(30, 'w') + "line 3";
  const int text = TextRunWidth(&instance->view, field.data(), static_cast<int>(field.size()), nullptr);
  EXPECT_GT(instance->fontSet.columnX[0], before);
  EXPECT_GE(instance->fontSet.columnX[0], text);
  EXPECT_EQ(RowPrefixWidth(&instance->view, 10, 8, nullptr), instance->fontSet.columnX[0]) << "\"cell\" of another row";
  Config().TabMode = 0;
}

// Pasted lines are rows the paste inserts: in TSV/CSV mode their fields widen the columns
// they fall in, as the rows of any edit do (the full computation runs at once without a
// delay).
TEST_F(GeometryWindow, PastedTsvLinesWidenTheirColumns) {
  OpenDocument();
  Config().TabMode = 1;
  Env().TsvAutoFlags[1] = Env().TsvAutoFlags[2] = Env().TsvAutoFlags[3] = 1;
  Env().TsvAutoNumber = 0;
  ApplyDocumentLayoutSettings(instance);
  Relayout();
  const int before = instance->fontSet.columnX[0];
  const std::string field = "a field much wider than the column it lands in";
  const std::wstring pasted = L"a field much wider than the column it lands in\tx\r\nq\tr\r\n";
  ASSERT_TRUE(OpenClipboard(instance->hwndFrame));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(block), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  SetCaretRowCol(&instance->caret, 3, 0);
  const uint32_t rows = instance->doc.store.rowCount;
  ExecuteCommand(instance, CMD_PASTE);
  ASSERT_EQ(instance->doc.store.rowCount, rows + 2) << "the paste inserted no rows";
  const int text = TextRunWidth(&instance->view, field.data(), static_cast<int>(field.size()), nullptr);
  EXPECT_GT(instance->fontSet.columnX[0], before);
  EXPECT_GE(instance->fontSet.columnX[0], text) << "the pasted field is wider than its column";
  Config().TabMode = 0;
}

namespace {

int g_paints = 0;
WNDPROC g_textProc = nullptr;
LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++g_paints;
  return CallWindowProcW(g_textProc, window, message, wParam, lParam);
}

// The client pixels of a rectangle of a window, as its DC reads them.
std::vector<COLORREF> Pixels(HWND window, RECT r) {
  HDC dc = GetDC(window);
  std::vector<COLORREF> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return out;
}

}  // namespace

// A smooth scroll moves the text in pixel steps, each painting only the strip it
// uncovered with the rows where they stand part-way; afterwards the screen is what a
// full paint of the new place shows, in both directions.
TEST_F(GeometryWindow, SmoothScrollingGlidesInPixelStepsAndLeavesWhatAFullPaintShows) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ViewDrawState& view = instance->view;
  Env().ExScroll = 1;
  Env().SmoothScroll = 1;
  Env().SmoothLevel = 5;  // 8 steps for a row or two
  Env().FastScroll = 0;
  ASSERT_GE(Pitch(), 8);
  const int32_t baseY = view.originBaseY;
  RECT area = {view.leftMargin + 2 * Cw(), view.geometry.textAreaTop, view.leftMargin + 30 * Cw(),
               view.geometry.textAreaTop + (view.geometry.visibleRows - 1) * Pitch()};
  g_textProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountPaints)));
  struct Case {
    int code;
    uint32_t top;
  } cases[] = {{SB_LINEDOWN, 1}, {SB_LINEDOWN, 2}, {SB_LINEUP, 1}};
  for (const Case& c : cases) {
    Settle();
    g_paints = 0;
    SendMessageW(text, WM_VSCROLL, c.code, 0);
    EXPECT_EQ(view.topRow, c.top);
    EXPECT_EQ(g_paints, 8) << "one paint per step";
    EXPECT_EQ(view.rowShiftY, 0);
    EXPECT_EQ(view.originBaseY, baseY);
    Settle();
    const std::vector<COLORREF> glided = Pixels(text, area);
    RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(glided == Pixels(text, area)) << "the rows ended in their places, scroll " << c.code << " to " << c.top;
  }
  SetWindowLongPtrW(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_textProc));
  // Level 0 of the table: one step, as plain scrolling.
  Env().SmoothLevel = 0;
  Settle();
  SendMessageW(text, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(UpdateRects(text).size(), 1u) << "the uncovered row only";
  Env().ExScroll = 0;
  Env().SmoothScroll = 0;
}

// Begin line selection: the anchor's line stays selected whichever way the caret goes,
// and only the text between the old and the new place of an end that moved is repainted.
TEST_F(GeometryWindow, ALineSelectionKeepsItsAnchorsLineAndRepaintsTheMovedEndsOnly) {
  OpenDocument();
  HWND text = instance->hwndClient;
  const ViewDrawState& view = instance->view;
  const int top = view.geometry.textAreaTop;
  RunCaretCommand(&instance->caret, CMD_CURSOR_DOWN, 5);
  ExecuteCommand(instance, CMD_BEGIN_LINE_SELECTION);
  uint32_t r0 = 0, r1 = 0;
  int32_t c0 = -1, c1 = -1;
  ASSERT_TRUE(SelectionEnds(instance, &r0, &c0, &r1, &c1));
  EXPECT_EQ(r0, 5u);
  EXPECT_EQ(r1, 6u);
  Settle();
  struct Step {
    int command, count;
    uint32_t row0, row1;     // the selection after the step, from column 0 to column 0
    int firstRow, endRow;    // screen rows the repaint may touch
  } steps[] = {
      {CMD_CURSOR_DOWN, 2, 5, 7, 5, 8},  // grows downward: rows 6 and 7 newly covered
      {CMD_CURSOR_UP, 2, 5, 5, 5, 7},    // back on the anchor's row
      {CMD_CURSOR_UP, 1, 4, 6, 4, 6},    // above it: the anchor's line stays in
      {CMD_CURSOR_UP, 1, 3, 6, 3, 4},    // one more line on top: only that line
  };
  for (const Step& s : steps) {
    RunCaretCommand(&instance->caret, s.command, s.count);
    ASSERT_TRUE(SelectionEnds(instance, &r0, &c0, &r1, &c1) || s.row0 == s.row1);
    if (s.row0 != s.row1) {
      EXPECT_EQ(r0, s.row0);
      EXPECT_EQ(r1, s.row1);
      EXPECT_EQ(c0, 0);
      EXPECT_EQ(c1, 0);
    }
    std::vector<RECT> rects = UpdateRects(text);
    ASSERT_FALSE(rects.empty());
    for (const RECT& r : rects) {
      EXPECT_GE(r.top, top + s.firstRow * Pitch()) << "step to " << s.row0;
      // A part row is repainted up to a character past the changed place: at column 0 of
      // the row below, one character of it.
      EXPECT_LE(r.bottom, top + (s.endRow + 1) * Pitch()) << "step to " << s.row0;
      if (r.bottom > top + s.endRow * Pitch()) {
        EXPECT_LE(r.right, view.leftMargin + Cw()) << "step to " << s.row0;
      }
    }
    UpdateWindow(text);
  }
  const COLORREF selected = SlotBack(view, SLOT_SELECTION);
  EXPECT_EQ(Pixel(view.leftMargin + Cw() / 2, top + 5 * Pitch() + Pitch() / 2), selected) << "the anchor's line";
  EXPECT_NE(Pixel(view.leftMargin + Cw() / 2, top + 6 * Pitch() + Pitch() / 2), selected);
  CancelSelectionNow(instance);
  EXPECT_FALSE(instance->view.lineSelecting);
  EXPECT_FALSE(instance->mouse.lineSelection);
}

// In TSV mode a press on a column's head in the ruler selects that column as a box over
// every row, and dragging along the ruler takes the columns up to the pointer.
TEST_F(GeometryWindow, PressingAndDraggingOnTheRulerSelectsTsvColumns) {
  OpenDocument();
  HWND text = instance->hwndClient;
  Config().more.Ruler = 1;
  UpdateRulerHeight(instance);
  Config().TabMode = 1;
  ApplyDocumentLayoutSettings(instance);
  Relayout();
  const ViewDrawState& view = instance->view;
  const int32_t* stops = instance->fontSet.columnX;
  ASSERT_GT(view.rulerHeight, 3);
  ASSERT_GT(stops[1], stops[0] + 2 * Cw());
  const int y = 3;
  const int inSecond = view.leftMargin + (stops[0] + stops[1]) / 2;
  SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inSecond, y));
  EXPECT_EQ(GetCapture(), text);
  uint32_t r0 = 9, r1 = 9;
  int32_t c0 = 0, c1 = 0;
  ASSERT_TRUE(SelectionEnds(instance, &r0, &c0, &r1, &c1));
  EXPECT_TRUE(view.selectionBox);
  EXPECT_EQ(r0, 0u);
  EXPECT_EQ(r1, instance->doc.store.lastRow);
  EXPECT_EQ(view.selection.startX, stops[0]);
  EXPECT_EQ(view.selection.endX, stops[1]);
  EXPECT_EQ(c0, 7) << "\"line 0\\t\": the second field's first byte";
  // The drag over the third column's head, then back to the first.
  const int inThird = view.leftMargin + (stops[1] + stops[2]) / 2;
  SendMessageW(text, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inThird, y));
  EXPECT_EQ(view.selection.startX, stops[0]);
  EXPECT_EQ(view.selection.endX, stops[2]);
  SendMessageW(text, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(view.leftMargin + stops[0] / 2, y));
  EXPECT_EQ(view.selection.startX, 0);
  EXPECT_EQ(view.selection.endX, stops[1]);
  SendMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(view.leftMargin + stops[0] / 2, y));
  EXPECT_NE(GetCapture(), text);
  EXPECT_EQ(instance->geometry.dragKind, 0);
  EXPECT_TRUE(view.selectionBox) << "the release keeps the columns selected";
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int rowY = view.geometry.textAreaTop + 3 * Pitch() + Pitch() / 2;
  EXPECT_EQ(Pixel(view.leftMargin + stops[0] + Cw() / 2, rowY), SlotBack(view, SLOT_SELECTION));
  EXPECT_NE(Pixel(view.leftMargin + stops[1] + Cw() / 2, rowY), SlotBack(view, SLOT_SELECTION));
  CancelSelectionNow(instance);
  Config().TabMode = 0;
}

// Two text columns: the rows that leave the first column's bottom go on at the top of
// the second, which is painted as the first would paint them.
TEST_F(GeometryWindow, TheMultiColumnLayoutPaintsTheRowsOnInTheNextColumn) {
  std::string doc;
  for (int i = 0; i < 300; ++i) doc += "every row reads the same\r\n";
  WriteDocument(doc);
  OpenDocument();
  Config().more.Dangumi = 2;
  Relayout();
  HWND text = instance->hwndClient;
  const ViewDrawState& view = instance->view;
  const ViewGeometry& g = view.geometry;
  ASSERT_EQ(g.textColumns, 2);
  const int perColumn = g.textColumnHeight / Pitch();
  ASSERT_GT(perColumn, 4);
  EXPECT_EQ(g.visibleRows, 2 * perColumn);
  RECT client;
  GetClientRect(text, &client);
  EXPECT_LE(2 * (view.leftMargin + g.textAreaWidth), client.right - GetSystemMetrics(SM_CXVSCROLL));
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int second = view.leftMargin + g.textColumnWidth + view.leftMargin;  // client x of column 2's text
  const int rowTop = g.textAreaTop + 2 * Pitch();
  RECT first = {view.leftMargin + Cw(), rowTop, view.leftMargin + 20 * Cw(), rowTop + Pitch()};
  RECT other = {second + Cw(), rowTop, second + 20 * Cw(), rowTop + Pitch()};
  const COLORREF normal = SlotBack(view, SLOT_NORMAL);
  EXPECT_GT(Unlike(other, normal), 0) << "the second column shows text";
  EXPECT_TRUE(Pixels(text, first) == Pixels(text, other));
  // Below the last whole row of a column nothing of a cut row shows.
  RECT below = {second, g.textAreaTop + perColumn * Pitch(), second + 20 * Cw(), g.textAreaTop + g.textAreaHeight};
  EXPECT_EQ(Unlike(below, normal), 0);
  Config().more.Dangumi = 0;
  Relayout();
}

// Super maximise maximises the frame without its caption and sizing frame, exactly on its
// monitor; its client area begins at the frame's top edge (the menu bar takes no room) and
// reaches past the bottom edge by the bars docked below the text, so the text alone fills
// the screen; restored, the frame has its caption again. With "AutoShrink" a frame wider
// than the wrap column needs is made that narrow.
TEST_F(GeometryWindow, SuperMaximiseAndAutoShrinkSizeTheFrame) {
  OpenDocument();
  HWND top = instance->hwndFrame;
  Env().SuperMax = 1;
  MINMAXINFO info = {};
  SendMessageW(top, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT monitor, work;
  ASSERT_TRUE(GetWindowMonitorRects(top, &monitor, &work));
  EXPECT_EQ(info.ptMaxPosition.x, 0);
  EXPECT_EQ(info.ptMaxPosition.y, 0);
  EXPECT_EQ(info.ptMaxSize.x, monitor.right - monitor.left);
  EXPECT_EQ(info.ptMaxSize.y, monitor.bottom - monitor.top);
  EXPECT_EQ(info.ptMaxTrackSize.y, info.ptMaxSize.y);
  EXPECT_TRUE(instance->frameLimits.superMaximised);
  // Maximised by the system command, as the caption's button or the full-screen command
  // does it (the frame is looked at before its thread takes any display event).
  SendMessageW(top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  RECT placed = {}, client = {};
  GetWindowRect(top, &placed);
  GetClientRect(top, &client);
  MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_TRUE(IsZoomed(top));
  EXPECT_NE(GetWindowLongPtrW(top, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION)) << "the caption stayed";
  EXPECT_TRUE(EqualRect(&placed, &monitor)) << placed.left << "," << placed.top << "-" << placed.right << "," << placed.bottom;
  EXPECT_EQ(client.top, monitor.top);
  EXPECT_EQ(client.bottom, monitor.bottom + GetDockBottomExtent(&instance->dock, DOCK_ALL_BARS));
  RECT text = {};
  GetWindowRect(instance->hwndClient, &text);
  EXPECT_EQ(text.bottom, monitor.bottom) << "the text does not reach the monitor's bottom edge";
  SendMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(top));
  EXPECT_EQ(GetWindowLongPtrW(top, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION)) << "no caption restored";
  Env().SuperMax = 0;

  Env().AutoShrink = 1;
  Config().EffectiveWrapColumn = 40;
  ASSERT_GT(instance->view.geometry.visibleColumns, 40);
  Relayout();
  int width = 0, height = 0;
  ASSERT_TRUE(FrameWidthForWrap(instance, &width, &height));
  RECT frame;
  GetWindowRect(instance->hwndFrame, &frame);
  EXPECT_EQ(frame.right - frame.left, width);
  EXPECT_LT(width, 640);
  // Column mode 1 keeps the frame's width.
  Env().AutoShrink = 0;
  SetWindowPos(instance->hwndFrame, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
  Env().AutoShrink = 1;
  Config().TabMode = 1;
  Relayout();
  GetWindowRect(instance->hwndFrame, &frame);
  EXPECT_EQ(frame.right - frame.left, 640);
  Config().TabMode = 0;
  Env().AutoShrink = 0;
}

// Above the vertical bar stand the toggle buttons of the headline bar and the outline
// pane while they are off; a click on one (its release) turns its bar on and the buttons
// make room.
TEST_F(GeometryWindow, TheToggleButtonsAboveTheBarTurnTheHeadlineBarOn) {
  OpenDocument();
  HWND text = instance->hwndClient;
  Config().OutlineBar = 0;
  Config().Outline = 0;
  Relayout();
  HWND toggle = instance->frameLimits.toggleButton;
  ASSERT_NE(toggle, nullptr);
  RECT client;
  GetClientRect(text, &client);
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  RECT t = ChildRect(text, toggle);
  EXPECT_EQ(t.left, client.right - cx);
  EXPECT_EQ(t.top, 0);
  EXPECT_EQ(t.bottom - t.top, 20) << "two buttons";
  EXPECT_EQ(ChildRect(text, instance->view.verticalBar).top, 20);
  // The upper button: the headline bar.
  SendMessageW(toggle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(toggle, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Config().OutlineBar & 1, 1u);
  Relayout();
  toggle = instance->frameLimits.toggleButton;
  ASSERT_NE(toggle, nullptr);
  t = ChildRect(text, toggle);
  EXPECT_EQ(t.bottom - t.top, 10) << "the outline pane's button is left";
  EXPECT_EQ(ChildRect(text, instance->view.verticalBar).top, 10);
  Config().Outline = 1;
  Relayout();
  EXPECT_EQ(instance->frameLimits.toggleButton, nullptr) << "both on: no room";
  EXPECT_EQ(ChildRect(text, instance->view.verticalBar).top, -1);
  Config().Outline = 0;
  Config().OutlineBar = 0;
  Relayout();
  // The size box between the bars swallows double clicks and is the frame's grip.
  HWND box = instance->geometry.sizeBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(box, GWLP_USERDATA)), instance);
  EXPECT_EQ(SendMessageW(box, WM_NCLBUTTONDBLCLK, HTBOTTOMRIGHT, 0), 0);
}

// While the outline pane stands, a fold pass keeps the headline bits of the glyphs it
// cached (the pane knows which lines its headlines govern); without it they are found anew.
TEST_F(GeometryWindow, TheFoldPassKeepsTheHeadlineBitsWhileTheOutlinePaneStands) {
  std::string doc;
  for (int i = 0; i < 150; ++i) doc += "block " + std::to_string(i) + "\r\n\tinside\r\n";
  WriteDocument(doc);
  OpenDocument();
  ViewDrawState& view = instance->view;
  Config().Folding = 0;
  Config().more.FoldingTwigBar = 1;
  UpdateLineNumberMargin(instance);
  Relayout();
  const int rows = view.geometry.visibleRows;
  ASSERT_EQ(RepaintFoldMargin(&view, 0, rows, 0, 1), 1);
  ASSERT_TRUE(view.foldMarkCacheValid);
  ASSERT_EQ(view.foldMarkCache[0] & 0x0F, FOLD_GLYPH_OPEN);
  struct Case {
    uint8_t outline;
    uint8_t glyph;  // what the pass leaves for row 0 when its cache said "a headline's"
  } cases[] = {{1, FOLD_GLYPH_OPEN_HEADLINE}, {0, FOLD_GLYPH_OPEN}};
  for (const Case& c : cases) {
    Config().Outline = c.outline;
    view.foldMarkCache[0] = FOLD_GLYPH_OPEN_HEADLINE;
    view.foldMarkCache[2] = FOLD_GLYPH_NONE;
    ASSERT_EQ(RepaintFoldMargin(&view, 0, rows, 0, 1), 1);
    EXPECT_EQ(view.foldMarkCache[0] & 0x0F, c.glyph) << "outline pane " << int(c.outline);
    EXPECT_EQ(view.foldMarkCache[2] & 0x0F, FOLD_GLYPH_OPEN) << "the low bits are found anew";
  }
  Config().Outline = 0;
}

TEST(ColumnSort, TheSortParameterNamesDirectionColumnAndMode) {
  struct Case {
    uint16_t command;
    int column, csv, tsv;
    const char* parameter;
  } cases[] = {
      {CMD_SORT_COLUMN_DOWN, 5, 1, 1, "0     110005011\"1"},
      {CMD_SORT_COLUMN_UP, -1, 0, 0, "1      0    010\"0"},
      {CMD_SORT_COLUMN_DIALOG, 0, 0, 1, "      100000101\"1"},
      {CMD_SORT_COLUMN_DOWN, 0x1A2B, 0, 1, "0     101A2B011\"1"},
  };
  for (const Case& c : cases) {
    char out[18];
    ColumnSortParameter(out, c.command, c.column, c.csv, c.tsv);
    EXPECT_STREQ(out, c.parameter) << c.command << " column " << c.column;
  }
}

// A column picked on the ruler: the document sorted by it through the default filter
// library, as one undo step, the column selected afterwards.
TEST_F(GeometryWindow, SortingByARulerColumnOrdersTheLinesByThatField) {
  // Every line's second field differs: 3 digits, in no order.
  std::string doc;
  char line[32];
  for (int i = 0; i < 300; ++i) {
    snprintf(line, sizeof line, "n%d\t%03d\tx\r\n", i, i * 919 % 1000);
    doc += line;
  }
  WriteDocument(doc);
  OpenDocument();
  Config().more.Ruler = 1;
  UpdateRulerHeight(instance);
  ExecuteCommand(instance, CMD_TSV_MODE);
  Relayout();
  const int32_t* stops = instance->fontSet.columnX;
  HWND text = instance->hwndClient;
  const int inSecond = instance->view.leftMargin + (stops[0] + stops[1]) / 2;
  SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inSecond, 3));
  SendMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(inSecond, 3));
  ASSERT_TRUE(instance->editing.tsvColumnSelection);
  auto Row = [&](uint32_t row) {
    const TextPageStore* s = instance->doc.text.store;
    return std::string(RowBytes(s, row), RowLength(&s->rows[row]));
  };
  auto Field = [&](uint32_t row) {
    const std::string r = Row(row);
    return r.substr(r.find('\t') + 1, 3);
  };
  // The lines in the order of the field, top-down or bottom-up, each line whole.
  auto Ordered = [&](bool down) {
    for (uint32_t row = 1; row < 300; ++row)
      if (down ? Field(row - 1) >= Field(row) : Field(row - 1) <= Field(row)) return false;
    return true;
  };
  const int rows = instance->doc.store.rowCount;
  for (uint16_t command : {CMD_SORT_COLUMN_DOWN, CMD_SORT_COLUMN_UP}) {
    ExecuteCommand(instance, command);
    EXPECT_TRUE(Ordered(command == CMD_SORT_COLUMN_DOWN)) << command;
    EXPECT_EQ(instance->doc.store.rowCount, rows) << "the same lines";
    EXPECT_TRUE(instance->editing.tsvColumnSelection) << "the column is selected again";
    EXPECT_EQ(instance->editing.tsvFirstColumn, 1);
  }
  EXPECT_NE(Field(0), "000");
  // One undo step takes the last sort back.
  ExecuteCommand(instance, CMD_UNDO);
  EXPECT_TRUE(Ordered(true));
  EXPECT_EQ(Field(0), "000");
  EXPECT_EQ(Row(0), "n0\t000\tx");
  Config().TabMode = 0;
}

// The user's path in the real program: a TSV file switched to TSV mode, sorted bottom-up
// by its first column and saved: the file on disk holds the sorted lines.
TEST(ViewGeometryProgram, ASortedTsvFileIsSavedSorted) {
  BindEditorsRegistryTable();
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tw-geometry-sort.tsv";
  Editor editor;
  HWND frame = nullptr, client = nullptr;
  StartEditorOn(path, "b\t2\r\na\t3\r\nc\t1\r\n", &editor, &frame, &client);
  ASSERT_NE(client, nullptr);
  DWORD_PTR answer = 0;
  auto command = [&](uint16_t id) { SendMessageTimeoutW(frame, WM_COMMAND, id, 0, SMTO_ABORTIFHUNG, 10000, &answer); };
  auto caretY = [&]() {
    SendMessageTimeoutW(client, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<short>(HIWORD(answer));
  };
  // Loaded once the caret reaches the last line.
  for (int i = 0; i < 200; ++i, Sleep(50)) {
    command(CMD_TOP_OF_FILE);
    const int top = caretY();
    command(CMD_BOTTOM_OF_FILE);
    if (caretY() > top) break;
  }
  command(CMD_TSV_MODE);
  command(CMD_SORT_COLUMN_UP);
  command(CMD_SAVE);
  std::string saved;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  char buffer[256];
  DWORD got = 0;
  if (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr)) saved.assign(buffer, got);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  EXPECT_EQ(saved, "c\t1\r\nb\t2\r\na\t3\r\n");
  PostMessageW(frame, WM_CLOSE, 0, 0);
  editor.Wait(10000);
  DeleteFileA(path.c_str());
}


// Written downwards the lines run down the window from its right edge: the ruler stands
// along that edge left of the vertical bar, its base line toward the text, the caret's
// mark on it; a scroll moves the rows sideways and leaves only the uncovered ones to paint.
TEST_F(GeometryWindow, WrittenDownwardsTheRulerStandsAlongTheRightEdge) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ShowRulerAndNumbers();
  ExecuteCommand(instance, CMD_TATEGAKI);
  ASSERT_EQ(Config().Tategaki[0], 1);
  Relayout();
  ViewDrawState& view = instance->view;
  const ViewGeometry& g = view.geometry;
  RECT client;
  GetClientRect(text, &client);
  const int W = client.right - GetSystemMetrics(SM_CXVSCROLL);
  ASSERT_EQ(g.textExtent, W) << "the turn's axis is the width left of the bar";
  EXPECT_EQ(g.textAreaTop, 10);
  EXPECT_EQ(g.textAreaHeight, W - 10);
  EXPECT_EQ(g.textAreaWidth, client.bottom - GetSystemMetrics(SM_CYHSCROLL) - view.leftMargin);
  // Over a window filled red first: the paint leaves none of it behind the turned text.
  const COLORREF red = RGB(255, 0, 0);
  HDC dc = GetDC(text);
  HBRUSH brush = CreateSolidBrush(red);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  ReleaseDC(text, dc);
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  // The scale's base line: one column of px, 10 px in from the text's right edge, along
  // the lines' length; beside it the scale's background with ticks and labels.
  const int from = view.leftMargin, to = view.leftMargin + 30 * Cw();
  const COLORREF baseLine = Pixel(W - 10, from + 2);
  RECT base = {W - 10, from, W - 9, to};
  EXPECT_EQ(Like(base, baseLine), to - from);
  const COLORREF back = Pixel(W - 2, from + 3 * Cw() + 3);
  EXPECT_NE(back, baseLine);
  RECT scale = {W - 9, from, W, to};
  EXPECT_GT(Unlike(scale, back), 20) << "ticks and labels";
  RECT tick = {W - 9, from + 5 * Cw(), W - 2, from + 5 * Cw() + 1};
  EXPECT_EQ(Like(tick, baseLine), 6) << "the half-way tick at column 5 points across the strip";
  // The first row stands left of the ruler, not under it.
  RECT rows = {W - 10 - 3 * Pitch(), from, W - 10, to};
  EXPECT_GT(Unlike(rows, SlotBack(view, SLOT_NORMAL)), 20);
  EXPECT_EQ(Like(rows, red), 0) << "the runs' background is laid under the turned text";

  // The caret's mark: an inversion over its column of the scale.
  auto strip = [&] {
    std::vector<COLORREF> all;
    for (int y = from + 5 * Cw(); y < from + 6 * Cw(); ++y) all.push_back(Pixel(W - 5, y));
    return all;
  };
  const std::vector<COLORREF> plain = strip();
  SendMessageW(text, WM_SETFOCUS, 0, 0);
  RunCaretCommand(&instance->caret, CMD_CURSOR_RIGHT, 5);
  EXPECT_NE(strip(), plain) << "the mark over column 5";
  SendMessageW(text, WM_KILLFOCUS, 0, 0);

  // Three rows on: the rows move toward the ruler, the strip uncovered on the left is
  // all that is left to paint.
  Settle();
  ScrollTextViewRows(instance, 3);
  ASSERT_EQ(view.topRow, 3u);
  std::vector<RECT> rects = UpdateRects(text);
  ASSERT_FALSE(rects.empty());
  RECT left = {W - 10 - g.textAreaHeight, 0, W - 10 - g.textAreaHeight + 3 * Pitch(), client.bottom};
  RECT bounds = rects[0];
  for (const RECT& r : rects) UnionRect(&bounds, &bounds, &r);
  EXPECT_GE(bounds.left, left.left);
  EXPECT_LE(bounds.right, left.right + Pitch()) << "the uncovered rows (and the cut one) only";
  EXPECT_EQ(bounds.top, 0);
  Settle();

  // Back to horizontal writing: the ruler along the top again.
  ExecuteCommand(instance, CMD_TATEGAKI);
  Relayout();
  EXPECT_EQ(g.textExtent, client.right);
  EXPECT_EQ(g.textAreaHeight, client.bottom - GetSystemMetrics(SM_CYHSCROLL) - 10);
}

// Written downwards the line numbers stand across the top of their rows in the turned view
// font, set upright or sideways: the first row's number cell holds the digits' strokes
// (the separator's line along the row is the rest of what differs from the cell).
TEST_F(GeometryWindow, WrittenDownwardsTheLineNumbersAreDrawnUprightOrSideways) {
  OpenDocument();
  HWND text = instance->hwndClient;
  ShowRulerAndNumbers();
  ExecuteCommand(instance, CMD_TATEGAKI);
  for (uint8_t upright : {1, 0}) {
    Config().Tategaki[1] = upright;
    Relayout();
    RECT client;
    GetClientRect(text, &client);
    const int W = client.right - GetSystemMetrics(SM_CXVSCROLL);
    RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT number = {W - 10 - Pitch(), 0, W - 10, instance->view.leftMargin};
    EXPECT_GT(Unlike(number, Pixel(W - 11, 1)), Pitch() + 10) << "digits upright " << int(upright);
  }
  ExecuteCommand(instance, CMD_TATEGAKI);
}
