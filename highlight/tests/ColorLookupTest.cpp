/*
 * Checks how a colour index finds its table slot, which of two tables each lookup reads, and how
 * two colours mix.
 */
#include <gtest/gtest.h>
#include "highlight/ColorLookup.h"

// 64 + 27 gives the same slot as 27, and 38 and 63 fall back to slot 0.
TEST(ColorLookup, SlotMap) {
  struct Case {
    int index, slot;
  } const cases[] = {{0, 0}, {16, 16}, {26, 26}, {27, 34}, {28, 50}, {29, 36},
                     {30, 37}, {37, 44}, {38, 0}, {63, 0}, {64 + 27, 34}};
  for (const Case& c : cases) EXPECT_EQ(c.slot, ColorSlotOfIndex(c.index)) << c.index;
}

// The stripe switch changes what GetColorEntry reads, never what the highlighter reads.
TEST(ColorLookup, CurrentAndConfiguredTables) {
  ColorEntry main[COLOR_TABLE_ENTRIES] = {}, stripe[COLOR_TABLE_ENTRIES] = {};
  main[34].text = 1;
  stripe[34].text = 2;
  ColorLookup view{stripe, main};
  EXPECT_EQ(2u, GetColorEntry(&view, 27)->text);
  EXPECT_EQ(1u, GetConfiguredColorEntry(&view, 27)->text);
  ColorLookup none{nullptr, nullptr};
  EXPECT_EQ(nullptr, GetColorEntry(&none, 3));
}

TEST(ColorLookup, Blend) {
  // The weight counts the first colour in ten-thousandths; half of 255 is 127.5, rounded up to
  // 0x80.
  EXPECT_EQ(0x808080u, BlendColor(0xFFFFFF, 0x000000, 5000));
  EXPECT_EQ(0x123456u, BlendColor(0x123456, 0xABCDEF, 10000));
  EXPECT_EQ(0xABCDEFu, BlendColor(0x123456, 0xABCDEF, 0));
  EXPECT_EQ(0u, BlendColor(0xFF000000u, 0xFF000000u, 5000) >> 24);
}
