// Loads and saves while memory runs out at every request in turn: the nth request of any
// thread fails (once, or from then on), for n = 1, 2, ... until a run makes none fail.
// Whatever fails, the operation ends, the store stays whole, a load that lost rows or a
// save that did not write says so, a save never leaves a half-written file, and no
// pipeline record is left behind.
#include <gtest/gtest.h>
#include <string.h>
#include "text/tests/TextIoTestSupport.h"
#include "text/Flow.h"
#include "text/ParallelSave.h"
#include "files/ReadAhead.h"
#include "platform/CheckedAlloc.h"
#include "platform/tests/Boxes.h"

namespace {

// Lines of Shift-JIS text of varied length.
std::string Lines(size_t bytes) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) {
    s += "line " + std::to_string(i) + " ";
    s.append((size_t)(i * 13 % 120), i % 4 ? 'q' : ' ');
    if (i % 5 == 0) s += "\x82\xA0\x88\x9F";
    s += i % 7 ? "\r\n" : "\n";
  }
  return s;
}

// Reports of every kind the harness hears of.
int Reports(const IoHarness& h, const BoxAnswers& boxes) {
  return h.doc.host.outOfMemory + h.doc.host.fileErrors + h.doc.host.messages + h.questions +
         (int)boxes.Seen().size();
}

struct Mode {
  const char* name;
  int persistent;
};
const Mode kModes[] = {{"one request fails", 0}, {"every request from the nth fails", 1}};

// The memory of a large load on the threads: blocks decoded in pieces, rows laid out
// ahead, pages committed ahead.
TEST(MemoryRunsOut, AtAnyRequestOfAThreadedLoad) {
  const std::string folder = TempFolder();
  const std::string path = folder + "fault-load.txt";
  const std::string bytes = Lines(400 << 10);
  ASSERT_TRUE(WriteBytes(path, bytes));
  std::vector<TestLine> expect;
  {
    IoHarness one;
    one.knobs.decodePieces = 1;
    one.knobs.rowsOnWindowThread = 1;
    one.Load(path, ENC_SJIS);
    ASSERT_EQ("", one.failure);
    expect = one.doc.Lines();
  }
  const long readers = ReadAheadRecordsAlive();
  for (const Mode& mode : kModes) {
    uint32_t n = 1;
    for (;; ++n) {
      SCOPED_TRACE(n);
      SCOPED_TRACE(mode.name);
      IoHarness h;
      h.knobs.decodePieces = 4;
      static int lineLimitTold;
      lineLimitTold = 0;
      h.hooks.ask = [](void* c, const char* text, UINT) {
        static_cast<IoHarness*>(c)->questions++;
        if (strcmp(text, TextStringText(TEXT_STR_LINE_LIMIT)) == 0) lineLimitTold++;
        return IDYES;
      };
      BoxAnswers boxes;
      CheckedAllocFailAt(n, mode.persistent);
      const int result = h.Load(path, ENC_SJIS);
      const uint32_t failures = CheckedAllocFailures();
      CheckedAllocFailAt(0, 0);
      if (result == -1) {
        // The reader could not be opened: the caller tells.
        EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, h.reader.lastError);
        continue;
      }
      ASSERT_EQ("", h.failure);
      ASSERT_EQ("", h.doc.Check());
      if (!(h.doc.Lines() == expect)) { EXPECT_LT(0, Reports(h, boxes)) << "rows were lost without a word"; }
      // Memory that ran out is told as such, never as the line limit.
      EXPECT_EQ(0, h.doc.t->lineLimitReached);
      EXPECT_EQ(0, lineLimitTold);
      EXPECT_NE(LOAD_REFUSED_LINE_LIMIT, h.load.refusal);
      if (h.load.refusal == LOAD_REFUSED_NO_MEMORY) { EXPECT_LT(0, h.doc.host.outOfMemory + (int)boxes.Seen().size()); }
      if (!failures) break;
    }
    EXPECT_LT(20u, n) << mode.name;   // the walk reached the load's threads
  }
  EXPECT_EQ(readers, ReadAheadRecordsAlive());
  DeleteFileA(path.c_str());
}

// A large UTF-8 save on worker threads: the file is the new text or, when the save
// failed and said so, the old file as it was.
TEST(MemoryRunsOut, AtAnyRequestOfAParallelSave) {
  const std::string folder = TempFolder();
  const std::string path = folder + "fault-save.txt";
  const std::string source = folder + "fault-source.txt";
  const std::string old = "the old file\r\n";
  ASSERT_TRUE(WriteBytes(source, Lines(3 << 19)));
  IoHarness h;
  h.knobs.saveWorkers = 2;
  h.hooks.writeError = [](void* c, int) {
    static_cast<IoHarness*>(c)->questions++;
    return IDABORT;
  };
  h.Load(source, ENC_SJIS);
  ASSERT_EQ("", h.failure);
  std::string expect;
  {
    IoHarness one;
    one.knobs.saveWorkers = -1;
    one.Load(source, ENC_SJIS);
    ASSERT_EQ(1, one.Save(path, ENC_UTF8));
    expect = ReadBytes(path);
  }
  ASSERT_LT((size_t)(3 << 19), expect.size());
  const long saves = ParallelSaveRecordsAlive();
  for (const Mode& mode : kModes) {
    uint32_t n = 1;
    for (;; ++n) {
      SCOPED_TRACE(n);
      SCOPED_TRACE(mode.name);
      ASSERT_TRUE(WriteBytes(path, old));
      BoxAnswers boxes;
      h.doc.host.outOfMemory = h.doc.host.fileErrors = h.doc.host.messages = h.questions = 0;
      CheckedAllocFailAt(n, mode.persistent);
      const int saved = h.Save(path, ENC_UTF8);
      const uint32_t failures = CheckedAllocFailures();
      CheckedAllocFailAt(0, 0);
      const std::string now = ReadBytes(path);
      if (saved) {
        EXPECT_TRUE(now == expect) << "a save that succeeded wrote other bytes";
      } else {
        EXPECT_TRUE(now == old) << "a failed save changed the file";
        EXPECT_LT(0, Reports(h, boxes)) << "a save failed without a word";
      }
      ASSERT_EQ("", h.doc.Check());
      if (!failures) {
        EXPECT_EQ(1, saved);
        break;
      }
    }
    EXPECT_LT(4u, n) << mode.name;
  }
  EXPECT_EQ(saves, ParallelSaveRecordsAlive());
  DeleteFileA(path.c_str());
  DeleteFileA(source.c_str());
}

// A long line re-wrapped into many more rows: its row lengths, its bytes and its new
// rows all take memory; the line is whole whatever failed.
TEST(MemoryRunsOut, AtAnyRequestOfARewrap) {
  for (const Mode& mode : kModes) {
    uint32_t n = 1;
    for (;; ++n) {
      SCOPED_TRACE(n);
      SCOPED_TRACE(mode.name);
      TestDoc doc;
      doc.AppendText("first\n" + std::string(300000, 'w') + "\nlast\n");
      const std::vector<TestLine> before = doc.Lines();
      doc.t->layout.wrapColumn = 16;
      BoxAnswers boxes;
      CheckedAllocFailAt(n, mode.persistent);
      const int done = RewrapLine(doc.t, 1);
      const uint32_t failures = CheckedAllocFailures();
      CheckedAllocFailAt(0, 0);
      ASSERT_EQ("", doc.Check());
      EXPECT_TRUE(doc.Lines() == before);
      if (!done) { EXPECT_LT(0, doc.host.outOfMemory + (int)boxes.Seen().size()) << "a re-wrap failed without a word"; }
      if (!failures) {
        EXPECT_EQ(1, done);
        EXPECT_EQ(300000u / 16 + 4, doc.s->lastRow + 1);
        break;
      }
    }
    EXPECT_LT(2u, n) << mode.name;
  }
}

}  // namespace
