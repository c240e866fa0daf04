// What a number typed into the Jump dialog leads to.
#include <gtest/gtest.h>

#include "window/JumpDialog.h"

namespace {

TEST(JumpTarget, TypedNumbersLeadToTheirLine) {
  const JumpCount lines = {0, 0, 10, 0};
  const JumpCount pages = {50, 0, 10, 0};
  const JumpCount binary = {0, 1, 4, 0};
  const JumpCount range = {0, 0, 10, 20};
  struct Case {
    const char* text;
    int byPage;
    JumpCount count;
    uint32_t want;
  } cases[] = {
      {"7", 0, lines, 7},
      {"-3", 0, lines, 7},           // three before the caret's line 10
      {"+5", 0, lines, 15},
      {"0", 0, lines, 1},            // before the first line: the first
      {"-30", 0, lines, 1},
      {"", 0, lines, 0},             // no number: nothing to do
      {"abc", 0, lines, 0},
      {"3", 1, pages, 101},          // page 3 of 50-line pages
      {"+1", 1, pages, 51},          // line 10 is on page 1
      {"20", 0, binary, 3},          // address 0x20 is the third 16-byte row
      {"+10", 0, binary, 5},         // one row on from row 4
      {"5", 0, range, 25},           // counted from the range's first line
      {"99999999999999999999", 0, lines, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JumpTargetFromText(c.text, c.byPage, c.count), c.want) << '"' << c.text << "\" byPage " << c.byPage;
}

}  // namespace
