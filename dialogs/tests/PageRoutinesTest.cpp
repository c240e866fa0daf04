// The routines pages share: the performance presets, the selection-kind combo and the
// typed extension of a file-type row.
#include <gtest/gtest.h>

#include "dialogs/PageRoutines.h"
#include "dialogs/tests/DialogsTestSupport.h"

// Checks the shared page helpers directly, without running a dialog: presets against their own
// matcher, the selection-kind combo on a bare parent window, and extensions from a table of typed
// and expected strings.
TEST(PerformancePresetTest, EveryPresetIsFoundAgainAndAnyOtherSetIsCustom) {
  for (int i = 0; i < PERFORMANCE_PRESETS; ++i) {
    PerformanceValues values = PerformancePreset(i);
    EXPECT_EQ(i, MatchPerformancePreset(&values)) << i;
    values.undoBuffer += 1;
    EXPECT_EQ(-1, MatchPerformancePreset(&values)) << i;
  }
}

TEST(SelectionKindTest, TheComboListsTheKindsInItsOwnOrder) {
  PageParent parent;
  HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 200, parent,
                               reinterpret_cast<HMENU>(100), GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, combo);
  const struct {
    int value, row, back;
  } kinds[] = {{1, 0, 1}, {2, 1, 2}, {4, 2, 4}, {6, 3, 6}, {3, 4, 3}, {5, 5, 5}, {7, 6, 7}, {42, 0, 1}};
  for (auto& k : kinds) {
    SelectionKindCombo(parent, 100, k.value);
    // The same combo is filled again for each case, so a steady count of 7 shows that old entries
    // are cleared first. The unknown value 42 selects row 0 and reads back as 1.
    EXPECT_EQ(7, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(k.row, SendMessageW(combo, CB_GETCURSEL, 0, 0)) << k.value;
    EXPECT_EQ(k.back, SelectionKindFromCombo(parent, 100)) << k.value;
  }
  // Index -1 clears the selection. The fallback is then 2, not the 1 that an unknown value leads
  // to.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(2, SelectionKindFromCombo(parent, 100)) << "nothing selected";
}

// All leading stars go and one dot is put in front if none is there: "**txt" becomes "txt", then
// ".txt". Empty input stays empty and gets no dot.
TEST(TypedExtensionTest, AStarGoesAndADotComes) {
  const struct {
    const char* typed;
    const char* out;
  } cases[] = {{"txt", ".txt"}, {".txt", ".txt"}, {"*.txt", ".txt"}, {"**txt", ".txt"}, {"", ""}};
  for (auto& c : cases) {
    char out[32] = "?";
    NormalizeTypedExtension(c.typed, out, sizeof out);
    EXPECT_STREQ(c.out, out) << c.typed;
  }
}
