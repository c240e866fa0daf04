// "Color marker all found" in a real editor while the found strings are highlighted: the
// marking switches the highlight off, and the window shows that at once, the new markers
// and no highlight, as a later repaint of the whole window draws it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"
#include "window/tests/KeptKey.h"

namespace {

// The search the case makes is stored by the editor when it ends (the search texts and
// options, the search history): put back once it has ended.
class FoundMarking : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-found-marking.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "needle in row " + std::to_string(i) + " and one more needle\r\n";
    return text;
  }
  // Both pictures alike but for the columns by the caret, from the ruler's mark of it down
  // (it blinks and goes with the focus; it does not move here).
  bool Same(const Shot& a, const Shot& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return false;
    const POINT caret = Caret();
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if ((x < caret.x - 3 || x > caret.x + 2 * width_ + 3) && a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
  // The text window as the screen shows it once its picture stays as it is (the screen
  // follows the window's drawing a moment later).
  Shot Look() {
    Settle();
    Shot last = Take(text_);
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
      Settle();
      Shot now = Take(text_);
      if (Same(now, last)) return now;
      last = now;
    }
    return last;
  }
  void Command(uint16_t command) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(frame_, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
  }
  void TearDown() override {
    OnScreenEditor::TearDown();
    for (KeptKey& k : kept_) k.Restore();
  }
  std::vector<KeptKey> kept_ = {KeptKey("Tarnwick.dat"), KeptKey("Tarnwick.dat\\SearchHist")};
};

// The trap: the marking switched the highlight off without a repaint, so the window went
// on drawing the highlight (or, without it, the text unmarked) until something else drew it.
TEST_F(FoundMarking, TheMarkingShowsTheNewMarkersWithoutTheHighlightAtOnce) {
  const uint32_t paper = MostColour(Look());
  // The word at the caret becomes the search; the command switches its highlight, which
  // covers the paper where the found strings stand: the picture with less paper has it on.
  Command(CMD_GET_FIND_TEXT);
  const Shot first = Look();
  Command(CMD_HIGHLIGHT_FOUND);
  Shot lit = Look(), unlit = first;
  if (CountColour(first, paper) < CountColour(lit, paper)) {
    Command(CMD_HIGHLIGHT_FOUND);
    unlit = lit;
    lit = Look();
  }
  const long found = CountColour(unlit, paper) - CountColour(lit, paper);
  ASSERT_GT(found, 24 * width_) << "the found strings were not highlighted";
  Command(CMD_COLOR_MARKER_ALL_FOUND);
  const Shot marked = Look();
  EXPECT_FALSE(Same(marked, lit)) << "the window still shows the highlight";
  EXPECT_GT(CountColour(unlit, paper) - CountColour(marked, paper), found / 2) << "no marker is shown";
  // What the window draws when it is drawn anew is what it showed.
  RedrawWindow(text_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(Same(marked, Look())) << "a repaint changed what the marking showed";
}

}  // namespace
