// What a tab shows of its window's record: the name with every "&" doubled (the control
// would take a single one for an accelerator), "[ftp]" names, and the modified mark.
#include <gtest/gtest.h>

#include <string>

#include "bars/TabBar.h"

TEST(TabText, NamesMarksAndAmpersands) {
  struct Case {
    int answered;
    const char* name;
    int modified, mark, ownerDraw;
    const char* expected;
    int bold;
  } cases[] = {
      {1, "a.txt", 0, TAB_MARK_RIGHT, 0, "a.txt", 0},
      {1, "a.txt", 1, TAB_MARK_RIGHT, 0, "a.txt *", 0},
      {1, "a.txt", 1, TAB_MARK_LEFT, 0, "* a.txt", 0},
      {1, "a.txt", 1, TAB_MARK_BOLD, 1, "a.txt", 1},
      {1, "a.txt", 1, TAB_MARK_BOLD, 0, "a.txt *", 0},  // bold needs the owner drawing
      {1, "R&D & co.txt", 0, TAB_MARK_RIGHT, 0, "R&&D && co.txt", 0},
      {1, "ftp://host/dir/file.c", 0, TAB_MARK_RIGHT, 0, "[ftp]file.c", 0},
      {1, "ftp://host/dir/", 0, TAB_MARK_RIGHT, 0, "ftp://host/dir/", 0},  // nothing after the last "/"
      {0, "a.txt", 1, TAB_MARK_RIGHT, 0, "", 0},                           // the window gave no record
  };
  for (const Case& c : cases) {
    TabTextFacts f = {c.answered, c.name, "", c.modified, c.mark, c.ownerDraw};
    char out[TAB_TEXT_MAX * 2];
    EXPECT_EQ(c.bold, MakeTabText(&f, out, sizeof out)) << c.name;
    EXPECT_STREQ(c.expected, out) << c.name;
  }
}

TEST(TabText, DoublingStopsAtTheBufferEndWithoutALoneAmpersand) {
  char text[8] = "a&b&cd";  // 7 bytes: the first pair fits, the second would need 9
  EXPECT_EQ(1, DoubleAmpersands(text, sizeof text));
  EXPECT_STREQ("a&&b", text);  // the second pair would not fit: the text ends before it
  char empty[4] = "";
  EXPECT_EQ(0, DoubleAmpersands(empty, sizeof empty));
}
