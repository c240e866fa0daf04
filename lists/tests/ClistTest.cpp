#include <gtest/gtest.h>
#include "highlight/ColorView.h"
#include "lists/OutlineTree.h"
#include "lists/TreeInfo.h"
#include "lists/tests/ListTestSupport.h"
#include "text/Rows.h"

namespace {

const char kSource[] =
    "#include <stdio.h>\n"                       // 1
    "struct point { int x, y; };\n"              // 2
    "static int add(int a, int b)\n"             // 3
    "{\n"                                        // 4
    "  return a + b;\n"                          // 5
    "}\n"                                        // 6
    "class Shape {\n"                            // 7
    " public:\n"                                 // 8
    "  double area(void) const { return 0; }\n"  // 9
    "};\n"                                       // 10
    "int Shape::count(int n) { return n; }\n"    // 11
    "int main(void) { return add(1, 2); }\n";    // 12

TEST(FunctionList, ItemTextsFollowTheFlags) {
  struct Case {
    const char* name;
    uint32_t flags;
    const char* items;
  } const cases[] = {
      {"line numbers, class names and parameters", CL_FUNCTIONS,
       "    3 add(int a, int b)\n    9 Shape.area(void)\n   11 Shape::count(int n)\n   12 main(void)\n"},
      {"without line numbers", CL_FUNCTIONS | CL_NO_LINE_NUMBER,
       "add(int a, int b)\nShape.area(void)\nShape::count(int n)\nmain(void)\n"},
      {"without parameters", CL_FUNCTIONS | CL_NO_PARAMETERS, "    3 add\n    9 Shape.area\n   11 Shape::count\n   12 main\n"},
      {"without class names", CL_FUNCTIONS | CL_NO_CLASS_NAME | CL_NO_PARAMETERS | CL_NO_LINE_NUMBER,
       "add\narea\ncount\nmain\n"},
  };
  for (const Case& k : cases) {
    ListFixture f(".cpp");
    f.d.Load(kSource);
    ASSERT_NE(nullptr, f.Make(k.flags)) << k.name;
    f.Build();
    EXPECT_EQ(k.items, f.Items()) << k.name;
  }
}

// Every entry of the function list is a whole-line entry at its head's line.
TEST(FunctionList, EntriesHoldTheLines) {
  ListFixture f(".cpp");
  f.d.Load(kSource);
  f.Make(CL_FUNCTIONS);
  f.Build();
  std::string lines;
  for (int i = 0; i < ClistItemCount(&f.c, f.control); i++) {
    const CLIST_ENTRY* e = ClistEntry(&f.c, f.control, i);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(ENTRY_WHOLE_LINE, e->kind & ENTRY_WHOLE_LINE);
    lines += std::to_string(e->line) + " ";
  }
  EXPECT_EQ("3 9 11 12 ", lines);
}

// After a build the item of the function holding the caret is selected.
TEST(FunctionList, TheCaretsFunctionIsSelected) {
  struct Case {
    int caretLine;
    int selected;
  } const cases[] = {{1, 0}, {3, 0}, {5, 0}, {9, 1}, {10, 1}, {11, 2}, {12, 3}};
  for (const Case& k : cases) {
    ListFixture f(".cpp");
    f.d.Load(kSource);
    f.caretRow = f.d.LineRow(k.caretLine);
    f.Make(CL_FUNCTIONS);
    f.Build();
    EXPECT_EQ(k.selected, ClistSelectedIndex(&f.c, f.control)) << "caret line " << k.caretLine;
  }
}

std::string ManyFunctions(int n) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += "int f" + std::to_string(i) + "(int a)\n{\n  return a; /* TODO */\n}\n";
  return text;
}

// A build that input interrupts again and again ends with the same list as one that runs
// through, in each list mode and with found marks.
TEST(Lists, InterruptedBuildEqualsUninterrupted) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool found;
    bool marked;   // items carry found marks
  } const cases[] = {
      {"function list", CL_FUNCTIONS, false, false},
      {"function list with found marks", CL_FUNCTIONS, true, true},
      {"highlight list", CL_LINE_HIGHLIGHT1 | CL_ESPECIALLY1, false, false},
      {"highlight list with found marks", CL_LINE_HIGHLIGHT1, true, true},
      {"highlight list of found strings", CL_FOUND_STRINGS, true, false},
  };
  for (const Case& k : cases) {
    std::string items[2];
    std::string marks[2];
    int builds[2] = {};
    for (int interrupted = 0; interrupted < 2; interrupted++) {
      ListFixture f(".c");
      f.d.AddWord("TODO", 0x05);
      f.d.Load(ManyFunctions(200));
      if (k.found) {
        f.d.view.foundHighlightOn = 1;
        f.d.view.found.text = "return";
        f.d.view.found.length = 6;
      }
      f.caretRow = f.d.LineRow(400);
      f.inputEvery = interrupted ? 3 : 0;
      f.Make(k.flags);
      builds[interrupted] = f.Build();
      items[interrupted] = f.Items();
      for (int i = 0; i < ClistItemCount(&f.c, f.control); i++) {
        const CLIST_ENTRY* e = ClistEntry(&f.c, f.control, i);
        marks[interrupted] += e && (e->kind & ENTRY_FOUND) ? "F" : ".";
      }
      marks[interrupted] += " sel " + std::to_string(ClistSelectedIndex(&f.c, f.control));
    }
    EXPECT_EQ(1, builds[0]) << k.name;
    EXPECT_GT(builds[1], 10) << k.name << ": the build was not interrupted";
    EXPECT_EQ(items[0], items[1]) << k.name;
    EXPECT_EQ(marks[0], marks[1]) << k.name;
    EXPECT_FALSE(items[0].empty()) << k.name;
    EXPECT_EQ(k.marked, marks[0].find('F') != std::string::npos) << k.name;
  }
}

// A build that input interrupted, and that a change of what it lists made stale (the
// found strings' highlight turned off or on, as the outline pane marks it), starts again
// from an empty list: the list is the one a fresh build makes, holding nothing of the
// pass before.
TEST(Lists, AStaleInterruptedBuildStartsFromAnEmptyList) {
  struct Case {
    const char* name;
    uint32_t flags;
    int foundAfter;   // the highlight of the found strings when the build goes on
  } const cases[] = {
      {"found strings, highlight turned off", CL_FOUND_STRINGS, 0},
      {"found strings, highlight kept", CL_FOUND_STRINGS, 1},
      {"function list with found marks, highlight turned off", CL_FUNCTIONS, 0},
  };
  for (const Case& k : cases) {
    std::string fresh;
    for (int interrupted = 0; interrupted < 2; interrupted++) {
      ListFixture f(".c");
      f.d.Load(ManyFunctions(200));
      f.d.view.found.text = "return";
      f.d.view.found.length = 6;
      f.d.view.foundHighlightOn = interrupted ? 1 : k.foundAfter;
      f.Make(k.flags);
      if (interrupted) {
        f.inputEvery = 40;
        for (int i = 0; i < 100 && ClistItemCount(&f.c, f.control) == 0; i++) RebuildClist(&f.c, f.control, 1);
        ASSERT_TRUE(f.c.pending) << k.name << ": the build was not interrupted";
        ASSERT_GT(ClistItemCount(&f.c, f.control), 0) << k.name;
        f.d.view.foundHighlightOn = k.foundAfter;
        f.c.stale = 1;
      }
      f.Build();
      if (!interrupted) {
        fresh = f.Items();
        continue;
      }
      EXPECT_EQ(fresh, f.Items()) << k.name;
    }
  }
}

// The highlight list: one item per line with a chosen highlight, from the first listed
// run of the line to its end; whole-line entries for line highlights.
TEST(HighlightList, ItemsOfChosenColours) {
  struct Case {
    const char* name;
    uint32_t flags;
    const char* items;
    const char* kinds;   // per item: W whole line, P part of a line
  } const cases[] = {
      {"line highlight 1 only", CL_LINE_HIGHLIGHT1, "    2 // TODO first\n    5 x = 1; // TODO second\n", "WW"},
      {"especially 1 only", CL_ESPECIALLY1, "    3 FIXME later\n", "P"},
      {"both, in document order", CL_LINE_HIGHLIGHT1 | CL_ESPECIALLY1,
       "    2 // TODO first\n    3 FIXME later\n    5 x = 1; // TODO second\n", "WPW"},
      {"without line numbers", CL_LINE_HIGHLIGHT1 | CL_NO_LINE_NUMBER, "// TODO first\nx = 1; // TODO second\n", "WW"},
  };
  for (const Case& k : cases) {
    ListFixture f(".c");
    f.d.AddWord("TODO", 0x05);
    f.d.AddWord("FIXME", 0x03);
    f.d.Load("int a;\n// TODO first\n  FIXME later\nint b;\nx = 1; // TODO second\n");
    f.Make(k.flags);
    f.Build();
    EXPECT_EQ(k.items, f.Items()) << k.name;
    std::string kinds;
    for (int i = 0; i < ClistItemCount(&f.c, f.control); i++)
      kinds += ClistEntry(&f.c, f.control, i)->kind & ENTRY_WHOLE_LINE ? "W" : "P";
    EXPECT_EQ(k.kinds, kinds) << k.name;
  }
}

// The last line of the document carries the end-of-file mark, which is no part of an item.
TEST(HighlightList, TheLastLineEndsBeforeTheEndMark) {
  ListFixture f(".c");
  f.d.AddWord("TODO", 0x05);
  f.d.Load("int a;\n// TODO last");
  f.Make(CL_LINE_HIGHLIGHT1);
  f.Build();
  EXPECT_EQ("    2 // TODO last\n", f.Items());
}

// The listed run kinds by flag.
TEST(HighlightList, ListedRuns) {
  struct Case {
    uint32_t flags;
    uint32_t attribute;
    int listed;
  } const cases[] = {
      {CL_ESPECIALLY1, CLASS_ESPECIALLY1, 1},         {CL_ESPECIALLY2, CLASS_ESPECIALLY1, 0},
      {CL_LINE_HIGHLIGHT3, CLASS_LINE_HIGHLIGHT3, 1}, {CL_LINKS, CLASS_URL, 1},
      {CL_LINKS, CLASS_MAIL, 1},                      {CL_FILE_NAMES, CLASS_URL, 0},
      {CL_FOUND_STRINGS, RUN_FOUND | 1, 1},           {CL_ESPECIALLY1, RUN_FOUND | 1, 0},
      {CL_ESPECIALLY4, CLASS_ESPECIALLY4, 1},         {0, CLASS_ESPECIALLY1, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.listed, IsListedRun(k.flags, k.attribute)) << std::hex << k.flags << " " << k.attribute;
}

// The copy-list command puts the item texts on the clipboard, one a line.
TEST(Lists, CopyListPutsTheItemsOnTheClipboard) {
  ListFixture f(".c");
  f.d.Load("int one(void) {}\nint two(int x) {}\n");
  f.Make(CL_FUNCTIONS | CL_NO_LINE_NUMBER);
  f.Build();
  SendMessageW(f.control, WM_COMMAND, TREE_CMD_COPY, 0);
  ASSERT_TRUE(OpenClipboard(f.parent));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(nullptr, data);
  std::wstring text(static_cast<const WCHAR*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(L"one(void)\r\ntwo(int x)\r\n", text);
}

// Flags of 0 read as the default flags; the modes by flag.
TEST(Lists, ModesOfTheFlags) {
  struct Case {
    uint32_t flags;
    bool functions, tree, highlights;
  } const cases[] = {
      {CL_FUNCTIONS, true, false, false},
      {CL_FUNCTIONS | CL_SORT, true, false, false},
      {CL_TREE, false, true, false},
      {CL_TREE | CL_TREE_GROUPING, false, true, false},
      {CL_LINE_HIGHLIGHT1, false, false, true},
      {EffectiveListFlags(0), false, false, true},
  };
  for (const Case& k : cases) {
    CLIST c{};
    c.flags = k.flags;
    EXPECT_EQ(k.functions, IsFunctionListMode(&c)) << k.flags;
    EXPECT_EQ(k.tree, IsTreeMode(&c)) << k.flags;
    EXPECT_EQ(k.highlights, IsHighlightListMode(&c)) << k.flags;
  }
  EXPECT_EQ(CLIST_DEFAULT_FLAGS, EffectiveListFlags(0));
}

}  // namespace
