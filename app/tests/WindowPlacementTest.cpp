#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/EditorInstance.h"
#include "shell/WindowPlacement.h"
#include "app/tests/LocalInstance.h"

namespace {

TEST(WindowPlacement, ClampKeepsTheSize) {
  RECT bounds = {0, 0, 1000, 800};
  struct Case {
    RECT in, out;
  } cases[] = {
      {{10, 10, 110, 110}, {10, 10, 110, 110}},          // inside: unchanged
      {{950, 700, 1050, 900}, {900, 600, 1000, 800}},    // past right and bottom: pulled in
      {{-50, -20, 50, 80}, {0, 0, 100, 100}},            // past left and top: pushed out
      {{-10, 0, 1200, 100}, {0, 0, 1210, 100}},          // wider than the bounds: the left edge wins
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    ClampRectInto(&r, &bounds);
    EXPECT_TRUE(EqualRect(&r, &c.out)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// Default positions step down the shared cascade and start again at the work area's
// corner after a window that reaches its edge.
TEST(WindowPlacement, CascadeStepsAndStartsAgain) {
  LocalInstance instance(0);
  std::vector<uint8_t> block(sizeof(TarnwickShareMem2ex));
  instance->shared.link.view = reinterpret_cast<TarnwickShareMem2ex*>(block.data());
  int caption = GetSystemMetrics(SM_CYCAPTION);
  RECT work = {0, 0, 400, 300 + 3 * caption};
  // Steps of one caption height; a window that reaches the edge keeps its place and
  // the next one starts again at the corner.
  int expectedStep = 0;
  for (int i = 0; i < 8; ++i) {
    InitialWindowRect place = {};
    place.x = place.y = place.cx = place.cy = kPlaceDefault;
    place.work = work;
    CascadeDefaultPosition(instance.get(), &place);
    ++expectedStep;
    EXPECT_EQ(place.cx, 300);
    EXPECT_EQ(place.x, expectedStep * caption) << i;
    EXPECT_EQ(place.y, expectedStep * caption) << i;
    if (place.x + place.cx >= work.right || place.y + place.cy >= work.bottom) expectedStep = 0;
  }
  instance->shared.link.view = nullptr;
}

TEST(WindowPlacement, PrimaryMonitorCentreIsZero) {
  LocalInstance instance(0);
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 10, 10, 100, 100, nullptr, nullptr, nullptr, nullptr);
  instance->hwndFrame = window;
  POINT centre = {5, 5};
  EXPECT_EQ(GetMonitorCentre(instance.get(), &centre), 0);
  EXPECT_EQ(centre.x, 0);
  EXPECT_EQ(centre.y, 0);
  DestroyWindow(window);
}

}  // namespace
