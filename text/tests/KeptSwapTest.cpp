// Keeping a document's swap file and rebuilding the document from it; a kept file that
// does not match, or whose tables were tampered with, is not used.
#include <gtest/gtest.h>
#include <random>
#include "text/tests/TextIoTestSupport.h"
#include "text/KeptSwap.h"

namespace {

std::string Document() {
  std::string s;
  for (int i = 0; s.size() < 300000; ++i) s += "kept line " + std::to_string(i) + (i % 5 ? " \x82\xA0\x82\xA2" : "") + "\r\n";
  return s;
}

// Each row's bytes, and how it ends.
std::vector<std::string> Rows(TestDoc& doc) {
  std::vector<std::string> out;
  for (uint32_t r = 0; r <= doc.s->lastRow; ++r) {
    const uint32_t f = doc.s->rows[r].flags;
    out.push_back(doc.RowText(r) + ((f & ROW_LINE_END) ? (f & ROW_CR ? "<CR" : "<") + std::string(f & ROW_LF ? "LF>" : ">") : ""));
  }
  return out;
}

struct KeptFixture : ::testing::Test {
  std::string folder = TempFolder();
  std::string path = folder + "kept.txt";
  RECENT_FILE_RECORD records[RECENT_FILES] = {};
  std::string text = Document();
  std::vector<TestLine> lines;
  std::vector<std::string> rows;   // of the load that kept the file
  int historyUpdates = 0;

  void SetUp() override {
    ASSERT_TRUE(WriteBytes(path, text));
    snprintf(records[3].name, sizeof records[3].name, "%s", path.c_str());
  }
  void TearDown() override {
    char swap[sizeof records[3].swapName + 1] = {};
    memcpy(swap, records[3].swapName, sizeof records[3].swapName);
    if (swap[0]) DeleteFileA(swap);
    DeleteFileA(path.c_str());
  }
  KeptSwap Kept(IoHarness& h) {
    KeptSwap k = {};
    k.records = records;
    k.settings = &h.settings;
    FillSwapSettingsBlock(&k.settingsBlock, 0, 0, 1, "0101101", "0103", 0, 0, 1, ENC_SJIS, nullptr);
    WIN32_FILE_ATTRIBUTE_DATA a;
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a);
    k.recordedTime = a.ftLastWriteTime;
    k.context = this;
    k.historyUpdate = [](void* c, int, const RECENT_FILE_RECORD*) { static_cast<KeptFixture*>(c)->historyUpdates++; };
    return k;
  }
  void Prepare(IoHarness& h) {
    h.settings.leaveTemp = 1;
    h.settings.keptSwapAllowed = 1;
  }
  // Loads the file and keeps its swap file; the kept record is records[3].
  void LoadAndKeep() {
    historyUpdates = 0;
    IoHarness h;
    Prepare(h);
    h.Load(path, ENC_SJIS);
    lines = h.doc.Lines();
    rows = Rows(h.doc);
    h.doc.s->loadProblem = 0;   // the encoding was asked for only to keep the test short
    KeptSwap k = Kept(h);
    ASSERT_EQ(1, KeepSwapFileForReopen(&k, h.doc.t, path.c_str()));
    EXPECT_EQ(0u, h.doc.s->lastRow) << "the document is empty afterwards";
    ASSERT_NE(0, records[3].swapName[0]);
    EXPECT_EQ(1, historyUpdates) << "the file history takes the kept values";
  }
  int Reopen(IoHarness& h, uint8_t requested = 0) {
    Prepare(h);
    KeptSwap k = Kept(h);
    h.kept = &k;
    // Through the load's own start, as the window opens the file.
    h.Load(path, requested);
    h.kept = nullptr;
    return h.reader.totalRead == 0 && h.doc.s->lastRow > 0;
  }
};

TEST_F(KeptFixture, AKeptDocumentComesBackWithoutReadingTheFile) {
  LoadAndKeep();
  IoHarness h;
  Prepare(h);
  KeptSwap k = Kept(h);
  ASSERT_EQ(1, ReopenKeptSwapFile(&k, h.doc.t, path.c_str(), 0));
  EXPECT_TRUE(h.doc.Lines() == lines);
  EXPECT_EQ("", h.doc.Check());
  EXPECT_EQ(0, records[3].swapName[0]) << "used up";
  EXPECT_EQ(ENC_SJIS, EncodeByteKind(h.doc.t->encoding));
  // The store works on: it can be edited and read.
  EXPECT_EQ(1, h.Save(folder + "again.txt"));
  EXPECT_EQ(text, ReadBytes(folder + "again.txt"));
  DeleteFileA((folder + "again.txt").c_str());
}

TEST_F(KeptFixture, TheLoadReopensAKeptFileItself) {
  LoadAndKeep();
  IoHarness h;
  EXPECT_EQ(1, Reopen(h));
  EXPECT_TRUE(h.doc.Lines() == lines);
}

TEST_F(KeptFixture, ASmallDocumentIsNeverKept) {
  ASSERT_TRUE(WriteBytes(path, "small\r\n"));
  IoHarness h;
  Prepare(h);
  h.Load(path, ENC_SJIS);
  h.doc.s->loadProblem = 0;
  KeptSwap k = Kept(h);
  EXPECT_EQ(0, KeepSwapFileForReopen(&k, h.doc.t, path.c_str()));
  EXPECT_EQ(0, records[3].swapName[0]);
}

TEST_F(KeptFixture, ChangesThatMakeAKeptFileUnusable) {
  struct Case {
    const char* what;
    void (*change)(KeptFixture*, IoHarness*);
    uint8_t requested;
  } cases[] = {
      {"the file changed", [](KeptFixture* f, IoHarness*) { WriteBytes(f->path, f->text + "more\r\n"); }, 0},
      {"the tab width", [](KeptFixture*, IoHarness* h) { h->doc.t->layout.tabWidth = 4; }, 0},
      {"the wrap column", [](KeptFixture*, IoHarness* h) { h->doc.t->layout.wrapColumn = 72; }, 0},
      {"the view charset", [](KeptFixture*, IoHarness* h) { h->settings.viewCharset = 0; }, 0},
      {"a Unicode kind asked for", [](KeptFixture*, IoHarness*) {}, ENC_UTF8},
      {"another kind asked for", [](KeptFixture*, IoHarness*) {}, ENC_EUCJP},
  };
  for (const Case& c : cases) {
    LoadAndKeep();
    char swap[sizeof records[3].swapName + 1] = {};
    memcpy(swap, records[3].swapName, sizeof records[3].swapName);
    IoHarness h;
    c.change(this, &h);
    EXPECT_EQ(0, Reopen(h, c.requested)) << c.what;
    EXPECT_EQ(0xFFFFFFFFu, GetFileAttributesA(swap)) << c.what << ": the kept file is deleted";
    EXPECT_EQ(0, records[3].swapName[0]);
    ASSERT_TRUE(WriteBytes(path, text));
  }
}

TEST_F(KeptFixture, TamperedTablesAreNeverTrusted) {
  LoadAndKeep();
  char swap[sizeof records[3].swapName + 1] = {};
  memcpy(swap, records[3].swapName, sizeof records[3].swapName);
  const std::string original = ReadBytes(swap);
  const RECENT_FILE_RECORD saved = records[3];
  const size_t tail = (size_t)saved.swapTableOffset;
  ASSERT_LT(tail, original.size());
  std::mt19937 rng(8);
  int accepted = 0, refused = 0;
  for (int round = 0; round < 150; ++round) {
    std::string bytes = original;
    int changes = 1 + (int)(rng() % 4);
    for (int k = 0; k < changes; ++k) {
      size_t at = tail + rng() % (bytes.size() - tail);
      bytes[at] = (char)(rng() % 5 == 0 ? 0xFF : rng());
    }
    if (round % 10 == 0) bytes.resize(tail + rng() % (bytes.size() - tail));   // cut short
    ASSERT_TRUE(WriteBytes(swap, bytes));
    // A planted file that matches the record's time and size.
    records[3] = saved;
    WIN32_FILE_ATTRIBUTE_DATA a;
    GetFileAttributesExA(swap, GetFileExInfoStandard, &a);
    records[3].swapTime = (uint64_t)a.ftLastWriteTime.dwHighDateTime << 32 | a.ftLastWriteTime.dwLowDateTime;
    records[3].swapSize = (int32_t)a.nFileSizeLow;
    IoHarness h;
    Prepare(h);
    KeptSwap k = Kept(h);
    if (ReopenKeptSwapFile(&k, h.doc.t, path.c_str(), 0)) {
      ++accepted;
      // What was taken holds together as a store.
      EXPECT_EQ("", h.doc.Check()) << "round " << round;
    } else {
      ++refused;
      EXPECT_EQ(0u, h.doc.s->lastRow) << "an empty document after a refusal";
    }
  }
  EXPECT_GT(refused, 100);
  RecordProperty("Accepted", accepted);
}

// The layout an earlier version kept: "[EOF]" in a row of its own after the last line's
// text. The last row of the kept table is split in two over the same bytes of its page.
void SplitEndRowOfKeptFile(RECENT_FILE_RECORD* record) {
  char swap[sizeof record->swapName + 1] = {};
  memcpy(swap, record->swapName, sizeof record->swapName);
  std::string bytes = ReadBytes(swap);
  const size_t tail = (size_t)record->swapTableOffset;
  KeptSwapHeader h;
  memcpy(&h, &bytes[tail], sizeof h);
  const size_t tableAt = tail + sizeof h + sizeof(SwapSettingsBlock) + (size_t)h.slotsUsed * 4;
  uint32_t tableBytes;
  memcpy(&tableBytes, &bytes[tableAt], 4);
  RowEntry last;
  memcpy(&last, &bytes[tableAt + 4 + (h.rowCount - 1) * sizeof last], sizeof last);
  const uint32_t length = last.flags & ROW_LENGTH_MASK;
  ASSERT_GT(length, 5u) << "the last line has no text of its own";
  RowEntry text = last, mark = last;
  text.flags = (last.flags & ~(ROW_LENGTH_MASK | ROW_LINE_END | ROW_CR | ROW_LF)) | (length - 5);
  mark.flags = (last.flags & ~(ROW_LENGTH_MASK | ROW_PAGE_FIRST | ROW_CR | ROW_LF)) | ROW_LINE_END | 5;
  const size_t markAt = tableAt + 4 + h.rowCount * sizeof mark;
  if ((h.rowCount + 1) * sizeof mark > tableBytes) {
    tableBytes += sizeof mark;
    memcpy(&bytes[tableAt], &tableBytes, 4);
  }
  if (bytes.size() < markAt + sizeof mark) bytes.resize(markAt + sizeof mark);
  memcpy(&bytes[markAt - sizeof text], &text, sizeof text);
  memcpy(&bytes[markAt], &mark, sizeof mark);
  h.rowCount++;
  memcpy(&bytes[tail], &h, sizeof h);
  ASSERT_TRUE(WriteBytes(swap, bytes));
  WIN32_FILE_ATTRIBUTE_DATA a;
  GetFileAttributesExA(swap, GetFileExInfoStandard, &a);
  record->swapTime = (uint64_t)a.ftLastWriteTime.dwHighDateTime << 32 | a.ftLastWriteTime.dwLowDateTime;
  record->swapSize = (int32_t)a.nFileSizeLow;
}

// A document without a last line end ends its last row with "[EOF]": reopened from a kept
// file it has the rows a fresh load gives, whichever layout the file was kept in, and
// saves the bytes it was loaded from.
TEST_F(KeptFixture, ALastLineWithoutALineEndComesBackWithTheRowsOfAFreshLoad) {
  text += "the last line";
  ASSERT_TRUE(WriteBytes(path, text));
  struct Case {
    const char* kept;
    bool earlierLayout;
  } cases[] = {{"by this version", false}, {"by an earlier version, the mark in a row of its own", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    LoadAndKeep();
    ASSERT_EQ("the last line[EOF]<>", rows.back()) << "the last row of a fresh load";
    if (c.earlierLayout) SplitEndRowOfKeptFile(&records[3]);
    IoHarness h;
    ASSERT_EQ(1, Reopen(h)) << "the kept file was not taken";
    EXPECT_TRUE(Rows(h.doc) == rows) << h.doc.s->lastRow + 1 << " rows, a fresh load has " << rows.size()
                                     << "; the last two: " << h.doc.RowText(h.doc.s->lastRow - 1) << " | "
                                     << h.doc.RowText(h.doc.s->lastRow);
    EXPECT_STORE_OK(h.doc);
    EXPECT_EQ(1, h.Save(folder + "again.txt"));
    EXPECT_EQ(text, ReadBytes(folder + "again.txt"));
    DeleteFileA((folder + "again.txt").c_str());
  }
}

}  // namespace
