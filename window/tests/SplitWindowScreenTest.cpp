// Window > Divide window in a real editor: the new lower part is a picture of the text
// continuing below the upper part (not of the caret's row), with the line numbers, the
// ruler and a vertical bar of its own; the upper part stays live with its scroll bars; the
// switch makes the lower part live and the upper one the picture of where the text stood.
// In a text window divided in two, a wrap-column command shows the new rows in the frozen half.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "config/SettingsStore.h"
#include "window/tests/OnScreenEditor.h"
#include "window/tests/OtherProcessScreen.h"
#include "window/tests/ScreenShot.h"

namespace {

constexpr DWORD kDividedViewFlag = 0x8000;   // "SpecialFlags": command 140 divides the text window instead

// The pixels of a window as the screen shows them, with where the window stands.
struct Seen {
  Shot shot;
  RECT place = {};   // screen rectangle of the client area
};

Seen Look(HWND window) {
  Seen s;
  s.shot = Take(window);
  GetClientRect(window, &s.place);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&s.place), 2);
  return s;
}

class SplitWindowScreen : public OnScreenEditor {
 protected:
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 80; ++i) text += "line " + std::to_string(i) + " says " + std::to_string(i * 37 % 101) + "\r\n";
    return text;
  }
  const char* DocumentName() override { return "tw-split-window.txt"; }
  void Configure() override {
    HKEY env = OpenSettingsKey("Env", 1);
    savedFlags_ = ReadSettingDword(env, "SpecialFlags", 0);
    WriteSettingDword(env, "SpecialFlags", savedFlags_ & ~kDividedViewFlag);
    CloseSettingsKey(env);
  }
  void Unconfigure() override {
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "SpecialFlags", savedFlags_);
    CloseSettingsKey(env);
  }
  void Command(int command) {
    SendMessageW(frame_, WM_COMMAND, command, 0);
    Settle();
  }
  // The split pane: the frame's shown child of the class "Static".
  HWND Pane() {
    for (HWND w = FindWindowExW(frame_, nullptr, L"Static", nullptr); w; w = FindWindowExW(frame_, w, L"Static", nullptr))
      if (IsWindowVisible(w)) return w;
    return nullptr;
  }
  bool HasShownVerticalBar(HWND window) {
    for (HWND bar = FindWindowExW(window, nullptr, L"ScrollBar", nullptr); bar;
         bar = FindWindowExW(window, bar, L"ScrollBar", nullptr))
      if ((GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) && IsWindowVisible(bar)) return true;
    return false;
  }
  // A text row of the full window's picture (the line number and the text), y its top.
  std::vector<uint32_t> Row(const Shot& shot, int y, int x0 = 0) {
    std::vector<uint32_t> row;
    for (int j = 1; j < pitch_ - 1 && y + j < shot.height; ++j)
      for (int x = 0; x < origin_.x + 20 * width_ && x + x0 < shot.width; ++x) row.push_back(shot.At(x + x0, y + j));
    return row;
  }
  // The index of the document row (in the unsplit picture) that the strip of the other
  // picture shows at y; -1 none.
  int RowAt(const Shot& full, const Shot& other, int y, int x0) {
    const std::vector<uint32_t> seen = Row(other, y, x0);
    for (int k = 0; origin_.y + (k + 1) * pitch_ <= full.height; ++k)
      if (Row(full, origin_.y + k * pitch_) == seen) return k;
    return -1;
  }
  // The first document row a picture shows: the first y from the top whose strip is a row
  // of the unsplit picture; -1 none.
  int FirstRow(const Shot& full, const Shot& other, int x0, int* atY = nullptr) {
    for (int y = 0; y + pitch_ <= other.height; ++y) {
      const int k = RowAt(full, other, y, x0);
      if (k >= 0) {
        if (atY) *atY = y;
        return k;
      }
    }
    return -1;
  }
  // The colours in a strip of a picture.
  size_t Colours(const Shot& shot, RECT strip) {
    std::set<uint32_t> seen;
    for (int y = strip.top; y < strip.bottom && y < shot.height; ++y)
      for (int x = strip.left; x < strip.right && x < shot.width; ++x) seen.insert(shot.At(x, y));
    return seen.size();
  }
  DWORD savedFlags_ = 0;
};

TEST_F(SplitWindowScreen, TheNewLowerPartShowsTheTextBelowTheUpperOneWithItsNumbersRulerAndBar) {
  ASSERT_GT(pitch_, 4);
  // The caret on the fourth row, in what becomes the upper part.
  for (int i = 0; i < 3; ++i) Command(CMD_CURSOR_DOWN);
  RedrawWindow(text_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Settle();
  const Seen full = Look(text_);
  Command(CMD_DIVIDE_WINDOW);
  HWND pane = Pane();
  ASSERT_NE(pane, nullptr) << "no split pane";
  const Seen upper = Look(text_), lower = Look(pane);
  ASSERT_LT(upper.place.bottom, lower.place.top + 4) << "the pane is not the lower part";

  // The live upper part starts at the document's top and keeps its bars.
  EXPECT_EQ(RowAt(full.shot, upper.shot, origin_.y, 0), 0);
  EXPECT_TRUE(HasShownVerticalBar(text_)) << "the live part lost its vertical bar";
  // The picture goes on with the row after the last one the upper part shows: no row is
  // hidden between the parts, and none shown twice.
  int firstY = -1;
  const int inset = GetSystemMetrics(SM_CXEDGE);   // the picture sits inside the pane's sunken edge
  const int first = FirstRow(full.shot, lower.shot, inset, &firstY);
  ASSERT_GT(first, 0) << "the pane shows no row of the document below the top, with its line number";
  for (int k = 0; k < first; ++k)
    EXPECT_EQ(RowAt(full.shot, upper.shot, origin_.y + k * pitch_, 0), k) << "row " << k << " is in neither part";
  EXPECT_EQ(RowAt(full.shot, upper.shot, origin_.y + first * pitch_, 0), -1) << "the pane's first row is in the upper part too";
  // Its ruler stands above its first row, as the window's does.
  EXPECT_GE(firstY, origin_.y - 2) << "no ruler above the pane's rows";
  EXPECT_GT(Colours(lower.shot, RECT{origin_.x, firstY - origin_.y + 2, origin_.x + 20 * width_, firstY - 2}), 1u)
      << "the pane's ruler strip is blank";
  // Its bar: arrows and a thumb at the right end, not the plain background.
  RECT bar = {lower.shot.width - GetSystemMetrics(SM_CXVSCROLL) - 4, firstY, lower.shot.width - 4, lower.shot.height - 4};
  EXPECT_GT(Colours(lower.shot, bar), 2u) << "the pane shows no scroll bar";

  // The switch: the lower part is live (with its bars), the upper one the picture of the top.
  Command(CMD_SWITCH_DIVIDED);
  pane = Pane();
  ASSERT_NE(pane, nullptr);
  const Seen live = Look(text_), picture = Look(pane);
  EXPECT_GT(live.place.top, picture.place.top) << "the lower part did not become live";
  EXPECT_TRUE(HasShownVerticalBar(text_));
  EXPECT_EQ(FirstRow(full.shot, picture.shot, inset), 0) << "the upper picture does not show the top of the text";
  RECT upperBar = {picture.shot.width - GetSystemMetrics(SM_CXVSCROLL) - 4, origin_.y, picture.shot.width - 4,
                   picture.shot.height - 4};
  EXPECT_GT(Colours(picture.shot, upperBar), 2u) << "the upper picture shows no scroll bar";
  Command(CMD_DIVIDE_WINDOW);
  EXPECT_EQ(Pane(), nullptr) << "Divide window again did not end the split";
}

// Lines longer than the window, in a text window divided in two (the flag): the frozen
// half is a picture of the text drawn from the document when it is made.
class DividedWrapScreen : public SplitWindowScreen {
 protected:
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + " " + std::string(180, static_cast<char>('a' + i % 26)) + "\r\n";
    return text;
  }
  const char* DocumentName() override { return "tw-divided-wrap.txt"; }
  void Configure() override {
    HKEY env = OpenSettingsKey("Env", 1);
    savedFlags_ = ReadSettingDword(env, "SpecialFlags", 0);
    WriteSettingDword(env, "SpecialFlags", savedFlags_ | kDividedViewFlag);
    CloseSettingsKey(env);
  }
};

// A wrap-column command re-wraps the document: the frozen half shows the rows of the new
// wrapping at once (not the picture it was made with), and the rows of no wrap again when
// the command is undone by its counterpart.
TEST_F(DividedWrapScreen, TheFrozenHalfShowsTheRowsAWrapColumnCommandMakes) {
  ASSERT_GT(pitch_, 4);
  Command(CMD_COLUMN_MAX);   // no wrap: a row a line
  Command(CMD_DIVIDE_WINDOW);
  // The lower half (the frozen picture), without the caret's half above it.
  auto lowerHalf = [&] {
    const Shot whole = Take(text_);
    Shot half;
    half.width = whole.width;
    half.height = whole.height - whole.height * 3 / 5;
    for (int y = whole.height * 3 / 5; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x) half.pixels.push_back(whole.At(x, y));
    return half;
  };
  const auto settledChange = [&](const Shot& from, bool wantChange) {
    int changed = 0;
    const DWORD start = GetTickCount();
    do {
      Settle();
      changed = PixelsChanged(from, lowerHalf());
    } while ((wantChange ? changed < 200 : changed > 0) && GetTickCount() - start < 5000);
    return changed;
  };
  const Shot unwrapped = lowerHalf();
  Command(CMD_COLUMN_WINDOW_WIDTH);
  EXPECT_GE(settledChange(unwrapped, true), 200) << "the frozen half still shows the rows it was made with";
  Command(CMD_COLUMN_MAX);
  EXPECT_EQ(settledChange(unwrapped, false), 0) << "unwrapped again, the frozen half does not show what it first showed";
  Command(CMD_DIVIDE_WINDOW);
}

}  // namespace
