#include <gtest/gtest.h>

#include "text/Rows.h"
#include "edit/tests/EditTestSupport.h"

namespace {

struct UndoRing : EditFixture {};

// Typing fills a 4 KB ring many times over: the oldest records go first, the ring keeps
// its shape after every record, and undo takes back what is still recorded.
TEST_F(UndoRing, SmallEditsWrapTheRing) {
  Text("start\n");
  UndoBufferInit(u, 4096);
  Put(0, 5);
  for (int i = 0; i < 2000; i++) {
    InsertCharAtCaret(e, (uint32_t)('a' + i % 26), 0);
    ASSERT_EQ("", RingProblem()) << "after " << i;
  }
  EXPECT_GT(u->oldest, u->ringStart) << "the ring wrapped";
  std::string full = Doc();
  int undos = 0;
  while (u->ringEnd) {
    UndoExecute(u);
    ASSERT_EQ("", RingProblem());
    undos++;
  }
  EXPECT_EQ(4096 / UR_RANGE_SIZE, undos);
  EXPECT_EQ(full.size() - (size_t)undos, Doc().size());
  while (RedoTopRecord(u)) RedoExecute(u);
  EXPECT_EQ(full, Doc());
}

// A replace-all group is undone as the window's choice says: one replacement at a time, all
// in one action, or by the question (whose Cancel changes nothing).
TEST_F(UndoRing, AReplaceAllGroupIsUndoneOneByOneOrAllAtOnce) {
  struct Case {
    int choice;        // the window's choice (0: ask)
    int answer;        // what the question answers: -1 cancel, 0 all, 1 one by one
    const char* afterOneUndo;
  } cases[] = {
      {1, -1, "aXc aXc abc\n"},
      {2, -1, "abc abc abc\n"},
      {0, 0, "abc abc abc\n"},
      {0, -1, "aXc aXc aXc\n"},
  };
  static int answer;
  for (const Case& c : cases) {
    if (&c != cases) Renew();
    answer = c.answer;
    editHost.askUndoReplaceAll = [](EditHost*, int* oneByOne) {
      if (answer < 0) return 0;
      *oneByOne = answer;
      return 1;
    };
    env().UndoReplaceAllChoice = (uint8_t)c.choice;
    Text("abc abc abc\n");
    UndoClear(u);
    UndoBeginGroup(u);
    for (size_t at : {1u, 5u, 9u}) {
      Select(at, at + 1);
      ReplaceSelectionWithText(e, "X");
    }
    UndoEndGroupEx(u, 1);
    ASSERT_EQ("aXc aXc aXc\n", Doc());
    UndoExecute(u);
    EXPECT_EQ(c.afterOneUndo, Doc()) << c.choice << "/" << c.answer;
    if (c.choice == 0 && c.answer < 0) continue;   // cancelled: nothing more to see
    for (int i = 0; i < 10 && Doc() != "abc abc abc\n"; i++) UndoExecute(u);
    EXPECT_EQ("abc abc abc\n", Doc()) << "undo goes on to the start";
    while (RedoTopRecord(u)) RedoExecute(u);
    EXPECT_EQ("aXc aXc aXc\n", Doc()) << "and redo back to the end";
  }
}

// A group whose begin mark the ring has given up cannot be undone whole.
TEST_F(UndoRing, GroupOverflowIsReported) {
  Text("x\n");
  UndoBufferInit(u, 4096);
  Put(0, 0);
  UndoBeginGroup(u);
  for (int i = 0; i < 300; i++) InsertCharAtCaret(e, 'g', 0);
  UndoEndGroup(u);
  std::string before = Doc();
  UndoExecute(u);
  EXPECT_EQ("Undo buffer over.\nUndo has canceled.", editHost.lastBox);
  EXPECT_EQ(before, Doc());
}

TEST_F(UndoRing, RecordLayouts) {
  Text("abc\ndef\n");
  Put(0, 1);
  SearchAreaRange area = {1, 2, 3, 4, 5};
  u->rangeStartRow = 0;
  u->rangeStartCol = 1;
  u->rangeEndRow = 1;
  u->rangeEndCol = 2;
  UndoSaveText(u, &area);
  const uint8_t* r = u->top;
  ASSERT_EQ(UNDO_TEXT_AT_CARET, r[0]);
  EXPECT_EQ(1u, UndoGet32(r + UR_START_LINE));
  EXPECT_EQ(6u, UndoGet32(r + UT_LENGTH)) << "\"bc\\nde\" and the NUL";
  EXPECT_EQ(1u, UndoGet32(r + UT_START_OFFSET));
  EXPECT_EQ(0, memcmp(r + UT_AREA, &area, 20));
  EXPECT_EQ(2u, UndoGet32(r + UT_LINES));
  EXPECT_STREQ("bc\nde", reinterpret_cast<const char*>(r + UT_TEXT));
  EXPECT_EQ(39u + 6 + 2, UndoRecordSize(r));
  UndoSaveCaret(u, &area);
  EXPECT_EQ(UNDO_RANGE, u->top[0]);
  EXPECT_EQ(39u, UndoRecordSize(u->top));
  EXPECT_EQ(2u, UndoGet32(u->top + UR_END_LINE));
  EXPECT_EQ(2u, UndoGet32(u->top + UR_END_OFFSET));
  UndoSaveShortText(u, "zz", 1, &area);
  EXPECT_EQ(42u + 3, UndoRecordSize(u->top));
  EXPECT_EQ(1, u->top[US_OVERTYPE]);
  EXPECT_STREQ("zz", reinterpret_cast<const char*>(u->top + US_TEXT));
  UndoBeginGroup(u);
  UndoEndGroupEx(u, 0);
  EXPECT_EQ(UNDO_SHORT_TEXT, u->top[0]) << "an empty group leaves no marks";
  EXPECT_EQ("", RingProblem());
}

// Undo back to the saved point clears the modified flag; after a record was lost it does not.
TEST_F(UndoRing, ModifiedFollowsUndoToTheSavedPoint) {
  Text("abc\n");
  UndoClear(u);
  Put(0, 3);
  InsertCharAtCaret(e, 'x', 0);
  InsertCharAtCaret(e, 'y', 0);
  EXPECT_EQ(1, ed.doc->modified);
  UndoMarkSaved(u);
  ed.doc->modified = 0;
  InsertCharAtCaret(e, 'z', 0);
  EXPECT_EQ(1, ed.doc->modified);
  UndoExecute(u);
  EXPECT_EQ(0, ed.doc->modified);
  EXPECT_EQ(0, editHost.lastModified);
  UndoExecute(u);
  EXPECT_EQ(1, ed.doc->modified);
  UndoExecute(u);
  EXPECT_EQ("abc\n", Doc());
}

// A deletion with Delete leaves the caret at the start of the restored text, with
// Backspace at its end.
TEST_F(UndoRing, CaretAfterUndoOfDeleteAndBackspace) {
  Text("hello\n");
  Put(0, 2);
  DeleteCharAtCaret(e, 0);
  UndoExecute(u);
  EXPECT_EQ("0:2", At());
  Put(0, 3);
  BackspaceCommand(e);
  UndoExecute(u);
  EXPECT_EQ("0:3", At());
  EXPECT_EQ("hello\n", Doc());
}

TEST_F(UndoRing, OverwriteThenBackspaceRestores) {
  Text("abcd\n");
  Put(0, 1);
  OverwriteCharAtCaret(e, 'X', 0);
  EXPECT_EQ("aXcd\n", Doc());
  ASSERT_EQ(1, UndoCanRestoreOvertype(u));
  UndoExecute(u);
  EXPECT_EQ("abcd\n", Doc());
}

}  // namespace
