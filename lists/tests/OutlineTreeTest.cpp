/*
 * Builds outline trees over small texts and compares them as strings, one line of text per tree
 * item. Two tests use a second build as the reference: a range rebuild after edits against a fresh
 * full build, and a build broken up by input against one that runs through. The other two replace
 * the type's tree definitions and compare with outlines written out by hand. In all of them the
 * text is loaded before the list is made and built, and definitions are set before the load.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/OutlineHeading.h"
#include "lists/OutlineTree.h"
#include "lists/tests/ListTestSupport.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

namespace {

// One change of the text, by 1-based line.
struct Edit {
  // CHANGE_LINE replaces the content of a row and keeps the row count; the other two kinds shift
  // the rows after it.
  enum Kind { ADD_LINE, REMOVE_LINE, CHANGE_LINE } kind;
  int line;
  // Null for REMOVE_LINE, which doesn't read it.
  const char* text;
};

// Colours and region stacks worked out for the old text must not reach the next build, so this
// runs after the text has changed and before the tree is rebuilt.
void Invalidate(ListFixture& f) {
  InvalidateHighlightState(f.d.doc.t);
  InvalidateColorCache(f.d.doc.t);
  ResetRegionStacks(&f.d.view);
}

// Applies the edit to the text and tells the tree what changed, as the editor does.
void Apply(ListFixture& f, const Edit& e) {
  CText* t = f.d.doc.t;
  uint32_t row = f.d.LineRow(e.line);
  switch (e.kind) {
    case Edit::ADD_LINE:
      // The new row starts empty and gets its text in a second step. The ASSERT macros return from
      // the function on failure, which is why Apply returns void.
      ASSERT_EQ(1, InsertRowEntries(t, row, 1, 0, 1));
      ASSERT_TRUE(InsertBytesInRow(t, row, 0, (uint32_t)strlen(e.text), e.text));
      // The tree is told after the text has changed, with the signed number of rows: 1 for an
      // added row, -1 for a removed one.
      AdjustTreeAfterEdit(&f.c, nullptr, row, 1);
      break;
    case Edit::REMOVE_LINE:
      ASSERT_TRUE(DeleteRowRange(t, row, 1));
      AdjustTreeAfterEdit(&f.c, nullptr, row, -1);
      break;
    case Edit::CHANGE_LINE:
      ASSERT_TRUE(DeleteBytesInRow(t, row, 0, RowLength(&t->store->rows[row])));
      ASSERT_TRUE(InsertBytesInRow(t, row, 0, (uint32_t)strlen(e.text), e.text));
      // No row moves here, so it is enough to note the range, whose first and last row are the
      // same.
      NoteChangedRows(&f.c, (int32_t)row, (int32_t)row);
      break;
  }
  Invalidate(f);
}

// The reference for the range rebuild: a new fixture that has never seen an edit, so nothing can
// be left over from an earlier tree.
std::string FullOutline(const char* extension, const std::string& text) {
  ListFixture f(extension, true);
  f.d.Load(text);
  f.Make(CL_TREE);
  f.Build();
  return f.Outline(true);
}

const char kPerl[] =
    "use strict;\n"          // 1
    "sub one {\n"            // 2
    "  return 1;\n"          // 3
    "}\n"                    // 4
    "\n"                     // 5
    "sub two {\n"            // 6
    "  return 2;\n"          // 7
    "}\n"                    // 8
    "sub three { 3 }\n"      // 9
    "print one();\n";        // 10

const char kIni[] = "; top\n[one]\na=1\nb=2\n[two]\nc=3\n\n[three]\nd=4\n";

const char kBasic[] =
    "Option Explicit\n"
    "Public Sub First()\n"
    "    Select Case x\n"
    "        Case 1\n"
    "            y = 1\n"
    "        Case Else\n"
    "            y = 2\n"
    "    End Select\n"
    "End Sub\n"
    "Private Function Second() As Integer\n"
    "    Second = 2\n"
    "End Function\n";

// A rebuild of the changed rows after an edit gives the tree a whole rebuild of the
// changed text gives.
TEST(OutlineTree, RangeRebuildAfterAnEditEqualsAFullRebuild) {
  struct Case {
    const char* name;
    const char* extension;
    const char* text;
    std::vector<Edit> edits;
  } const cases[] = {
      {"a heading inserted between two", ".pl", kPerl, {{Edit::ADD_LINE, 5, "sub between {}"}}},
      {"a heading inserted at the top", ".pl", kPerl, {{Edit::ADD_LINE, 1, "sub first {}"}}},
      {"a heading appended at the end", ".pl", kPerl, {{Edit::ADD_LINE, 11, "sub last {}"}}},
      {"a heading line deleted", ".pl", kPerl, {{Edit::REMOVE_LINE, 6, nullptr}}},
      {"the first heading deleted", ".pl", kPerl, {{Edit::REMOVE_LINE, 2, nullptr}}},
      {"a body line deleted", ".pl", kPerl, {{Edit::REMOVE_LINE, 3, nullptr}}},
      {"a heading turned into plain text", ".pl", kPerl, {{Edit::CHANGE_LINE, 6, "my $two = 2;"}}},
      {"plain text turned into a heading", ".pl", kPerl, {{Edit::CHANGE_LINE, 10, "sub four { 4 }"}}},
      {"a body line changed", ".pl", kPerl, {{Edit::CHANGE_LINE, 7, "  return 22;"}}},
      {"several edits before one rebuild", ".pl", kPerl,
       {{Edit::ADD_LINE, 3, "  my $x;"}, {Edit::REMOVE_LINE, 9, nullptr}, {Edit::CHANGE_LINE, 1, "sub zero {}"}}},
      {"a section inserted", ".ini", kIni, {{Edit::ADD_LINE, 4, "[inner]"}}},
      {"a section deleted", ".ini", kIni, {{Edit::REMOVE_LINE, 5, nullptr}}},
      {"a key became a section", ".ini", kIni, {{Edit::CHANGE_LINE, 9, "[four]"}}},
      {"a case inserted", ".bas", kBasic, {{Edit::ADD_LINE, 6, "        Case 2"}}},
      {"a procedure deleted", ".bas", kBasic, {{Edit::REMOVE_LINE, 10, nullptr}}},
      {"a select turned into a statement", ".bas", kBasic, {{Edit::CHANGE_LINE, 3, "    y = 0"}}},
  };
  for (const Case& k : cases) {
    ListFixture f(k.extension, true);
    f.d.Load(k.text);
    f.Make(CL_TREE);
    f.Build();
    // Two empty outlines would compare equal, so the tree must have items before the edits start.
    ASSERT_GT(OutlineItemCount(&f.c), 0) << k.name;
    for (const Edit& e : k.edits) Apply(f, e);
    // The range rebuild depends on the rows noted by the edits; a negative first row means that
    // none were.
    EXPECT_GE(f.c.changedFirstRow, 0) << k.name << ": no range was noted";
    // Prepares the noted range for the build that follows, so it has to come after the last edit
    // and before BuildOutlineTree.
    PrepareTreeRange(&f.c, nullptr);
    BuildOutlineTree(&f.c, nullptr, 0);
    // The expected outline comes from the text as edited, so the cases need no outlines of their
    // own.
    EXPECT_EQ(FullOutline(k.extension, f.d.doc.Text()), f.Outline(true)) << k.name;
  }
}

// Four lines for each sub, one of them a heading: 150 subs make 600 lines and 150 items.
std::string ManySubs(int n) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += "sub s" + std::to_string(i) + " {\n  my $x = " + std::to_string(i) + ";\n}\n# note\n";
  return text;
}

// A tree build that input keeps interrupting gives the tree of a build that runs through,
// for outline definitions alone and with the function heads.
TEST(OutlineTree, InterruptedBuildEqualsUninterrupted) {
  struct Case {
    const char* extension;
    std::string text;
    size_t items;
  } const cases[] = {
      {".pl", ManySubs(150), 150},
      {".c", [] {
         // Each round adds a struct and a function, so 150 rounds give 300 items.
         std::string t;
         for (int i = 0; i < 150; i++) t += "struct s" + std::to_string(i) + " { int a; };\nint f" + std::to_string(i) +
                                            "(void)\n{\n  return 0;\n}\n";
         return t;
       }(), 300},
  };
  for (const Case& k : cases) {
    std::string whole, pieces;
    int builds = 0;
    {
      ListFixture f(k.extension, true);
      f.d.Load(k.text);
      f.Make(CL_TREE);
      // With no input simulated, one call of the builder must finish the tree.
      EXPECT_EQ(1, f.Build());
      whole = f.Outline(true);
    }
    {
      ListFixture f(k.extension, true);
      f.d.Load(k.text);
      // Set before the build so that simulated input breaks it off again and again; Build then
      // returns how many builds it took.
      f.inputEvery = 5;
      f.Make(CL_TREE);
      builds = f.Build();
      pieces = f.Outline(true);
    }
    // Proves that the interruptions took place; without them the comparison below would show
    // nothing.
    EXPECT_GT(builds, 10) << k.extension;
    EXPECT_EQ(whole, pieces) << k.extension;
    // Catches items missing from both trees alike. The outline ends each item with a newline, so
    // newlines count items.
    EXPECT_EQ(k.items, (size_t)std::count(whole.begin(), whole.end(), '\n')) << k.extension;
  }
}

// Definitions added by hand: kind, text, options and the row offset of the heading.
struct Definition {
  // In the cases below, kind 1 stands for function heads and has no text, 2 for a string or
  // regular expression, 3 for a word at the top of a line and 4 for sign characters.
  int level, kind;
  uint32_t options;
  const char* text;
  int16_t rowOffset;
};

// Replaces the type's own definitions. They are added in the order given, which matters where two
// of them match the same row.
void Define(ListFixture& f, const std::vector<Definition>& definitions) {
  ClearTreeWords(f.d.part.get());
  for (const Definition& d : definitions) {
    uint8_t entry[600];
    BuildTreeEntry(entry, d.level, d.kind, 0, d.options, d.text, nullptr);
    // The offset is stored as 16 bits, low byte first, after BuildTreeEntry has filled the entry.
    // An offset of -1 becomes the bytes 0xFF 0xFF.
    entry[TREE_THIRD] = (uint8_t)(d.rowOffset & 0xFF);
    entry[TREE_THIRD + 1] = (uint8_t)((d.rowOffset >> 8) & 0xFF);
    AddTreeWord(f.d.part.get(), entry);
  }
  // Runs once after the last entry, so that the scan covers the whole new set.
  RescanTreeWords(f.d.settings);
}

TEST(OutlineTree, DefinitionsGiveHeadingsAndRegions) {
  struct Case {
    const char* name;
    std::vector<Definition> definitions;
    const char* text;
    uint32_t flags;
    const char* outline;   // "line level [start-end] text"
  } const cases[] = {
      {"line-top words by level", {{0, 3, 0, "Chapter", 0}, {1, 3, 0, "Part", 0}},
       "Preface\nChapter 1\ntext\n  Part a\nmore\nChapter 2\n", CL_TREE,
       "2\t0\t[2-2]\tChapter 1\n4\t1\t[4-4]\tPart a\n6\t0\t[6-6]\tChapter 2\n"},
      {"an n in a line-top word stands for digits", {{0, 3, 0, "Section", 0}}, "Section a\nSectio12 b\n", CL_TREE,
       "2\t0\t[2-2]\tSectio12 b\n"},
      {"a digit wildcard in a line-top word", {{0, 3, 0, "n.", 0}}, "1. one\nx\n12. twelve\n.3 no\n", CL_TREE,
       "1\t0\t[1-1]\t1. one\n3\t0\t[3-3]\t12. twelve\n"},
      {"a heading on the row before its match", {{0, 3, 0, "====", -1}}, "Title\n====\ntext\nNext\n====\n", CL_TREE,
       "1\t0\t[1-2]\tTitle\n4\t0\t[4-5]\tNext\n"},
      {"a negative offset at row 0 gives nothing", {{0, 3, 0, "====", -1}}, "====\ntext\n", CL_TREE, ""},
      {"sign characters", {{0, 4, 0, "*#", 0}}, "* star\n  # hash\nplain\n", CL_TREE,
       "1\t0\t[1-1]\t* star\n2\t0\t[2-2]\t# hash\n"},
      {"a string anywhere, whole words only", {{0, 2, OUTLINE_WHOLE_WORD, "todo", 0}}, "a todo b\ntodos\nc todo\n",
       CL_TREE, "1\t0\t[1-1]\ttodo b\n3\t0\t[3-3]\ttodo\n"},
      {"a regular expression", {{0, 2, OUTLINE_REGEX | OUTLINE_CASE, "^def [a-z]+", 0}}, "def alpha(x):\n  pass\ndef Beta:\n",
       CL_TREE, "1\t0\t[1-1]\tdef alpha(x):\n"},
      {"map display starts with a root", {{0, 3, 0, "Chapter", 0}}, "intro\nChapter 1\n", CL_TREE | CL_TREE_MAP,
       "1\t0\t[1-1]\t\n2\t0\t[2-2]\tChapter 1\n"},
  };
  for (const Case& k : cases) {
    ListFixture f(".txt");
    Define(f, k.definitions);
    f.d.Load(k.text);
    f.Make(k.flags);
    f.Build();
    EXPECT_EQ(k.outline, f.Outline(true)) << k.name;
  }
}

// A function head in a disabled #if part is no heading when the function definition skips
// comments; a definition listed before the function definition wins over a head.
TEST(OutlineTree, FunctionHeadsAndTheDefinitionOrder) {
  struct Case {
    const char* name;
    std::vector<Definition> definitions;
    // The text shows which definition won: a function head lists the bare name "f", while the word
    // "int" lists the row from the match on, "int f(void) {".
    const char* outline;
  } const cases[] = {
      {"heads only", {{0, 1, 0, nullptr, 0}}, "2\t0\t[2-2]\tf\n4\t0\t[4-4]\tg\n7\t0\t[7-7]\th\n"},
      {"a definition before the heads wins", {{0, 2, OUTLINE_WHOLE_WORD, "int", 0}, {0, 1, 0, nullptr, 0}},
       "2\t0\t[2-2]\tint f(void) {\n4\t0\t[4-4]\tint g(void) {\n7\t0\t[7-7]\tint h(void) {\n"},
      {"a definition after the heads loses", {{0, 1, 0, nullptr, 0}, {0, 2, OUTLINE_WHOLE_WORD, "int", 0}},
       "2\t0\t[2-2]\tf\n4\t0\t[4-4]\tg\n7\t0\t[7-7]\th\n"},
      {"a disabled head is none when comments are skipped", {{0, 1, OUTLINE_SKIP_COMMENTS, nullptr, 0}},
       "2\t0\t[2-2]\tf\n4\t0\t[4-4]\tg\n"},
  };
  for (const Case& k : cases) {
    ListFixture f(".c");
    f.d.SetType(21);   // C with its disabled #if parts coloured
    Define(f, k.definitions);
    f.d.Load("/* comment */\nint f(void) {\n}\nint g(void) {\n}\n#if 0\nint h(void) {\n}\n#endif\n");
    f.Make(CL_TREE);
    f.Build();
    EXPECT_EQ(k.outline, f.Outline(true)) << k.name;
  }
}

}  // namespace
