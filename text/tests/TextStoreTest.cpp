#include <gtest/gtest.h>
#include "TextTestSupport.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "platform/tests/Boxes.h"

namespace {

std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; i++) s += piece;
  return s;
}

// Enough lines of about 100 bytes to fill `pages` pages.
void FillPages(TestDoc& doc, int pages) {
  std::vector<TestLine> lines;
  for (int i = 0; i < pages * 80; i++) lines.push_back({Repeat("\x82\xA0", 40) + std::to_string(i), ROW_CR | ROW_LF});
  doc.AppendLines(lines);
}

TEST(TextStore, EmptyDocumentIsTheEofRowInTheEditBuffer) {
  TestDoc doc;
  ASSERT_STORE_OK(doc);
  EXPECT_EQ(1, doc.s->rowCount);
  EXPECT_EQ(0u, doc.s->lastRow);
  EXPECT_EQ(ROW_RESIDENT | ROW_IN_EDIT | ROW_LINE_END | 5u, doc.s->rows[0].flags);
  EXPECT_EQ(TEXT_BASE_BIAS, doc.s->rows[0].offset);
  EXPECT_EQ("[EOF]", doc.RowText(0));
  EXPECT_EQ(0u, doc.s->firstEditRow);
  EXPECT_EQ(0u, doc.s->lastEditRow);
  EXPECT_EQ(5u, doc.s->editUsed);
  EXPECT_EQ(1u, RowToLineNumber(doc.t, 0));
  EXPECT_EQ(1u, RowToLineNumber(doc.t, 99));
  // The text base puts the edit buffer at 0x20000000 and page 0 at 0x2000A000.
  EXPECT_EQ(doc.s->rangeBase, RowAddress(doc.s, TEXT_BASE_BIAS));
  EXPECT_EQ(doc.s->rangeBase + 40960, RowAddress(doc.s, 0x2000A000));
}

TEST(TextStore, BudgetComesFromTheLowTwelveBitsOfCacheMax) {
  struct { uint32_t cacheMax; int32_t budget; } const cases[] = {{0, 32}, {1, 128}, {4, 512}, {0x1002, 256}};
  for (const auto& c : cases) {
    TestDoc doc(c.cacheMax);
    EXPECT_EQ(c.budget, doc.s->budget) << c.cacheMax;
    EXPECT_EQ((c.budget + 5) * 8192, doc.s->rangeSize) << c.cacheMax;
  }
}

TEST(TextStore, PagesOutAndBackThroughTheSwapFile) {
  TestDoc doc;
  FillPages(doc, 60);   // twice the 32-page budget
  ASSERT_STORE_OK(doc);
  EXPECT_EQ(32, doc.s->committedPages);
  ASSERT_NE(INVALID_HANDLE_VALUE, doc.s->swapFile);
  EXPECT_EQ(1, doc.host.swapDelta);
  // The swap file has the system's temporary name with our prefix.
  const char* name = strrchr(doc.s->swapPath, '\\');
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(0, _strnicmp(name + 1, "TAR", 3)) << doc.s->swapPath;

  // Row 0's page went out first; reading it brings it back from the slot its rows carry.
  ASSERT_FALSE(doc.s->rows[0].flags & ROW_RESIDENT);
  uint32_t slot = doc.s->rows[0].offset;
  ASSERT_LT(slot, TEXT_BASE_BIAS);
  ASSERT_EQ(1, EnsureLinePage(doc.s, 0));
  ASSERT_STORE_OK(doc);
  uint32_t page = doc.s->rows[0].offset;
  EXPECT_EQ(PageIndexOf(page) + 1, doc.s->slots[slot]);
  EXPECT_TRUE(doc.s->rows[0].flags & ROW_SWAP_VALID);
  EXPECT_EQ(Repeat("\x82\xA0", 40) + "0", doc.RowText(0));
  // Resident pages are read-only; the edit buffer stays writable.
  MEMORY_BASIC_INFORMATION info;
  ASSERT_TRUE(VirtualQuery(RowAddress(doc.s, page), &info, sizeof info));
  EXPECT_EQ((DWORD)PAGE_READONLY, info.Protect);
  ASSERT_TRUE(VirtualQuery(doc.s->editBuffer, &info, sizeof info));
  EXPECT_EQ((DWORD)PAGE_READWRITE, info.Protect);

  // Out again: the copy is still valid, so no slot is added and nothing is written.
  int32_t slots = doc.s->slotsUsed;
  LARGE_INTEGER before, after;
  GetFileSizeEx(doc.s->swapFile, &before);
  ASSERT_EQ(page, SwapOutPageAtRow(doc.s, 0));
  ReleaseTextPage(doc.s, page, 0);
  GetFileSizeEx(doc.s->swapFile, &after);
  EXPECT_EQ(slots, doc.s->slotsUsed);
  EXPECT_EQ(before.QuadPart, after.QuadPart);
  EXPECT_EQ(slot, doc.s->rows[0].offset);
  EXPECT_EQ(0u, doc.s->slots[slot]);
  ASSERT_TRUE(VirtualQuery(RowAddress(doc.s, page), &info, sizeof info));
  EXPECT_EQ((DWORD)PAGE_NOACCESS, info.Protect);   // a free page
  ASSERT_STORE_OK(doc);

  // The whole text reads back.
  std::vector<TestLine> lines = doc.Lines();
  ASSERT_EQ(60u * 80, lines.size());
  EXPECT_EQ(Repeat("\x82\xA0", 40) + "4799", lines.back().text);
  EXPECT_EQ(ROW_CR | ROW_LF, lines.back().ending);

  std::string path = doc.s->swapPath;
  CloseSwapFile(doc.s, 1);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
  EXPECT_EQ(0, doc.host.swapDelta);
}

TEST(TextStore, ClockHandResumesAfterThePageEvictedLast) {
  TestDoc doc;
  FillPages(doc, 40);
  ASSERT_STORE_OK(doc);
  // Page out one run in the middle by hand; the next eviction starts after it, not at row 0.
  uint32_t row = doc.s->lastRow / 2;
  while (!((doc.s->rows[row].flags & ROW_PAGE_FIRST) && (doc.s->rows[row].flags & ROW_RESIDENT))) row++;
  uint32_t page = SwapOutPageAtRow(doc.s, row);
  ASSERT_NE(0u, page);
  ReleaseTextPage(doc.s, page, 0);
  EXPECT_EQ(row, doc.s->lastEvictedRow);
  uint32_t hand = doc.s->clockHand;
  ASSERT_GT(hand, row);
  uint32_t expect = hand;
  while (!((doc.s->rows[expect].flags & ROW_PAGE_FIRST) && (doc.s->rows[expect].flags & ROW_RESIDENT) &&
           !(doc.s->rows[expect].flags & ROW_IN_EDIT)))
    expect = (expect + 1) % (uint32_t)doc.s->rowCount;
  uint32_t firstResident = 0;
  while (!(doc.s->rows[firstResident].flags & ROW_RESIDENT)) firstResident++;
  ASSERT_LT(firstResident, row) << "a resident page before the hand makes the test meaningful";
  page = EvictNextPage(doc.s);
  ASSERT_NE(0u, page);
  ReleaseTextPage(doc.s, page, 0);
  EXPECT_EQ(expect, doc.s->lastEvictedRow);
  EXPECT_TRUE(doc.s->rows[firstResident].flags & ROW_RESIDENT);
  ASSERT_STORE_OK(doc);
}

TEST(TextStore, SwapOutAllPagesLeavesOnlyTheEditBufferResident) {
  TestDoc doc(1);
  FillPages(doc, 20);
  ASSERT_EQ(0, doc.s->slotsUsed);   // 128 pages hold it all
  SwapOutAllPages(doc.s);
  ASSERT_STORE_OK(doc);
  for (uint32_t r = 0; r < (uint32_t)doc.s->rowCount; r++) {
    if (doc.s->rows[r].flags & ROW_IN_EDIT) continue;
    ASSERT_FALSE(doc.s->rows[r].flags & ROW_RESIDENT) << r;
  }
  EXPECT_EQ(20u * 80, doc.Lines().size());
}

TEST(TextStore, RowTableFallsBackToAMillionLinesWhenTheReservationFails) {
  TestHost host;
  host.maxLine = 200000000;   // 3.2 GB of row table
  TextDocument doc;
  TextDocumentInit(&doc, &host);
  ASSERT_EQ(1, ReserveRowTable(&doc.text));
  EXPECT_EQ(1, host.messages);
  EXPECT_NE(std::string::npos, host.lastMessage.find("Editable Maximum line count"));
  EXPECT_EQ(1000000, host.maxLine);
  EXPECT_EQ(999990, doc.text.maxLastRow);
  EXPECT_EQ(nullptr, doc.text.saveBuffer);
  FreeTextStore(&doc.text);

  // SpecialFlags 0x2000 keeps the two zeroed save buffers for the life of the instance.
  host.specialFlags = 0x2000;
  TextDocumentInit(&doc, &host);
  ASSERT_EQ(1, ReserveRowTable(&doc.text));
  ASSERT_NE(nullptr, doc.text.saveBuffer);
  ASSERT_NE(nullptr, doc.text.saveEncodeBuffer);
  EXPECT_EQ(0, doc.text.saveBuffer[20479]);
  EXPECT_EQ(0, doc.text.saveEncodeBuffer[196623]);
  FreeTextStore(&doc.text);
  EXPECT_EQ(nullptr, doc.text.saveBuffer);
}

// --- row editing primitives ----------------------------------------------------------

TEST(RowEdit, LongInsertIsCutOnCharacterBoundaries) {
  unsigned char esc[8];
  TestDoc probe;
  EncodeEscapeForView(probe.t, 0xD83D, esc);
  EncodeEscapeForView(probe.t, 0xDE00, esc + 4);
  const std::string pair((char*)esc, 8);
  EncodeEscapeForView(probe.t, 0x00E9, esc);
  const std::string escape((char*)esc, 4);
  struct Case { const char* name; std::string prefix; std::string piece; } const cases[] = {
      {"double-byte after an odd byte", "a", "\x82\xA0"},   // 4007 is odd: a plain cut splits a pair
      {"double-byte whose trail looks like a backslash", "", "\x95\x5C"},
      {"escapes after one byte", "x", escape},
      {"escapes after three bytes", "xyz", escape},
      {"surrogate pairs after two bytes", "xy", pair},
  };
  for (const Case& c : cases) {
    TestDoc doc;
    doc.AppendText("head\n");
    std::string text = c.prefix + Repeat(c.piece, 12000 / c.piece.size());
    ASSERT_EQ(1, InsertBytesInRow(doc.t, 0, 2, (uint32_t)text.size(), text.data())) << c.name;
    ASSERT_STORE_OK(doc) << c.name;
    std::vector<TestLine> lines = doc.Lines();
    ASSERT_EQ(1u, lines.size()) << c.name;
    EXPECT_EQ("he" + text + "ad", lines[0].text) << c.name;
    for (uint32_t r = 0; r + 1 < doc.s->lastRow; r++) {
      EXPECT_LE(RowLength(&doc.s->rows[r]), MAX_ROW_BYTES) << c.name;
      EXPECT_FALSE(doc.s->rows[r].flags & ROW_LINE_END) << c.name << " row " << r;
      // Each later row starts a whole character: its text is the piece repeated.
      if (r > 0) {
        std::string row = doc.RowText(r);
        size_t lead = row.size() % c.piece.size();
        EXPECT_EQ(0, row.compare(0, c.piece.size(), c.piece)) << c.name << " row " << r << " lead " << lead;
      }
    }
    EXPECT_TRUE(doc.s->rows[doc.s->lastRow - 1].flags & ROW_LINE_END) << c.name;
  }
}

TEST(RowEdit, SplitAtEitherEndOfARow) {
  TestDoc doc;
  doc.AppendText("abc\n");
  ASSERT_EQ(1, SplitRow(doc.t, 0, 0, 1, 1));   // an empty line before, ending CR+LF
  ASSERT_STORE_OK(doc);
  ASSERT_EQ(1, SplitRow(doc.t, 1, 3, 0, 1));   // an empty line after
  ASSERT_STORE_OK(doc);
  std::vector<TestLine> want = {{"", ROW_CR | ROW_LF}, {"abc", ROW_LF}, {"", ROW_LF}};
  EXPECT_TRUE(want == doc.Lines());
}

TEST(RowEdit, DeletingInAContinuationRowClosesTheGapAtOnce) {
  TestDoc doc;
  doc.AppendText(Repeat("ab", 3000) + "\n" + "tail\n");
  ASSERT_FALSE(doc.s->rows[0].flags & ROW_LINE_END);
  ASSERT_EQ(1, DeleteBytesInRow(doc.t, 0, 100, 50));
  EXPECT_EQ(doc.s->rows[0].offset + RowLength(&doc.s->rows[0]), doc.s->rows[1].offset);
  ASSERT_STORE_OK(doc);
  // In a row that ends its line the gap waits for a compaction.
  uint32_t tail = doc.s->lastRow - 1;
  doc.s->holes = 0;
  ASSERT_EQ(1, DeleteBytesInRow(doc.t, tail, 0, 2));
  EXPECT_EQ(1, doc.s->holes);
  ASSERT_STORE_OK(doc);
  CompactEditBuffer(doc.s);
  EXPECT_EQ(0, doc.s->holes);
  ASSERT_STORE_OK(doc);
  EXPECT_EQ(Repeat("ab", 3000).erase(100, 50) + "\nil\n", doc.Text());
}

TEST(RowEdit, LineLimitInsertsWhatFitsAndPostsTheNoticeOnce) {
  TestDoc doc(0, 30);   // the last row index may reach 20
  EXPECT_EQ(20, doc.t->maxLastRow);
  EXPECT_EQ(15, InsertRowEntries(doc.t, 0, 15, 0, 1));
  EXPECT_EQ(5, InsertRowEntries(doc.t, 0, 10, 0, 1));   // clamped
  EXPECT_EQ(0, doc.host.lineLimitPosts);
  ASSERT_STORE_OK(doc);
  EXPECT_EQ(0, InsertRowEntries(doc.t, 0, 1, 0, 1));
  EXPECT_EQ(0, SplitRow(doc.t, 0, 0, 0, 1));
  EXPECT_EQ(1, doc.host.lineLimitPosts);
  EXPECT_EQ(2u, doc.t->lastInsertFailure);
  EXPECT_EQ(1, doc.t->lineLimitReached);
  EXPECT_EQ(1, doc.s->lineLimitHit);
  // Once the window has shown it, the next refusal posts again.
  doc.host.lineLimitNoticePending = 0;
  EXPECT_EQ(0, InsertRowEntries(doc.t, 3, 2, 0, 0));
  EXPECT_EQ(2, doc.host.lineLimitPosts);
  ASSERT_STORE_OK(doc);
}

TEST(RowEdit, DeleteRowRangeDropsWholePagesWithoutReadingThem) {
  TestDoc doc;
  FillPages(doc, 60);
  uint32_t rows = doc.s->lastRow;
  int32_t freeBefore = (int32_t)doc.s->freeSlots;
  // Most of the text goes; the pages in the middle are released unread.
  ASSERT_EQ(1, DeleteRowRange(doc.t, 10, rows - 20));
  ASSERT_STORE_OK(doc);
  EXPECT_GT((int32_t)doc.s->freeSlots + doc.s->freePageCount, freeBefore + 20);
  std::vector<TestLine> lines = doc.Lines();
  ASSERT_EQ(20u, lines.size());
  EXPECT_EQ(Repeat("\x82\xA0", 40) + "9", lines[9].text);
  EXPECT_EQ(Repeat("\x82\xA0", 40) + std::to_string(rows - 10), lines[10].text);
}

TEST(RowEdit, SpareRowsTakeAManyLineInsertion) {
  TestDoc doc;
  doc.AppendText("first\nlast\n");
  ASSERT_EQ(1, ReserveSpareRows(doc.t, 0, 8));
  ASSERT_STORE_OK(doc);
  uint32_t row = 0;
  for (int i = 0; i < 100; i++) {
    std::string piece = "line" + std::to_string(i);
    ASSERT_EQ(1, SplitRowUsingSpare(doc.t, doc.t->firstSpareRow, 0, 0, 1)) << i;
    row = doc.t->firstSpareRow - 1;
    ASSERT_EQ(1, AppendToRowUsingSpare(doc.t, row, (uint32_t)piece.size(), piece.data())) << i;
    ASSERT_STORE_OK(doc) << i;
  }
  RemoveSpareRows(doc.t);
  ASSERT_STORE_OK(doc);
  std::string want = "first\n";
  for (int i = 0; i < 100; i++) want += "line" + std::to_string(i) + "\n";
  EXPECT_EQ(want + "last\n", doc.Text());
}

}  // namespace

namespace {

// The swap folder comes from the environment; a folder that does not exist makes the
// swap file impossible to create.
struct TempFolderOverride {
  WCHAR tmp[MAX_PATH], temp[MAX_PATH];
  explicit TempFolderOverride(const WCHAR* folder) {
    if (!GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH)) tmp[0] = 0;
    if (!GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH)) temp[0] = 0;
    SetEnvironmentVariableW(L"TMP", folder);
    SetEnvironmentVariableW(L"TEMP", folder);
  }
  ~TempFolderOverride() {
    SetEnvironmentVariableW(L"TMP", tmp[0] ? tmp : nullptr);
    SetEnvironmentVariableW(L"TEMP", temp[0] ? temp : nullptr);
  }
};

TEST(TextStore, AFailedSwapFileFailsTheEditAndLeavesTheStoreWhole) {
  TestDoc doc;
  g_fSwapErrorShown = 0;
  std::vector<TestLine> model;
  bool failed = false;
  {
    TempFolderOverride gone(L"C:\\no such folder\\deeper\\");
    for (int i = 0; i < 60 * 80 && !failed; i++) {
      uint32_t row = doc.s->lastRow;
      if (!SplitRow(doc.t, row, 0, 0, 1)) {
        failed = true;
        break;
      }
      model.push_back({"", ROW_LF});
      std::string text = Repeat("\x82\xA0", 40) + std::to_string(i);
      if (!InsertBytesInRow(doc.t, row, 0, (uint32_t)text.size(), text.data())) {
        failed = true;
        break;
      }
      model.back().text = text;
    }
    ASSERT_TRUE(failed) << "a document past the budget needs the swap file";
    ASSERT_STORE_OK(doc);
    EXPECT_TRUE(model == doc.Lines());
    EXPECT_EQ(0, doc.s->slotsUsed);
    // The error shows once while the flag is set, however often the swap file is needed.
    std::string more = "more";
    EXPECT_EQ(0, InsertBytesInRow(doc.t, 0, 0, 4, more.data()) && SplitRow(doc.t, 0, 0, 0, 1) &&
                     FlushEditBuffer(doc.s) && FlushEditBuffer(doc.s));
    EXPECT_EQ(1, doc.host.fileErrors);
    EXPECT_EQ(1, g_fSwapErrorShown);
  }
  // With the folder back the next edit creates the swap file and goes on.
  g_fSwapErrorShown = 0;
  doc.AppendLines(std::vector<TestLine>(200, TestLine{Repeat("x", 90), ROW_LF}));
  ASSERT_STORE_OK(doc);
  EXPECT_GT(doc.s->slotsUsed, 0);
  std::vector<TestLine> lines = doc.Lines();
  EXPECT_GE(lines.size(), model.size() + 200);
  EXPECT_EQ(Repeat("x", 90), lines.back().text);
}

TEST(TextStore, SwapFileInTheProgramFolderWhenAsked) {
  TestDoc doc;
  doc.host.specialFlags = 1;
  FillPages(doc, 60);
  ASSERT_STORE_OK(doc);
  WCHAR exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  *wcsrchr(exe, L'\\') = 0;
  ASSERT_NE(INVALID_HANDLE_VALUE, doc.s->swapFile);
  std::wstring swap(doc.s->swapPath, doc.s->swapPath + strlen(doc.s->swapPath));
  EXPECT_EQ(0, _wcsnicmp(exe, swap.c_str(), wcslen(exe))) << doc.s->swapPath << " / " << std::string(exe, exe + wcslen(exe));
  EXPECT_EQ(1u, doc.host.specialFlags);
}

TEST(TextStore, DropPageRowsReleasesARunUnread) {
  TestDoc doc;
  FillPages(doc, 40);
  ASSERT_EQ(1, FlushEditBuffer(doc.s));
  uint32_t row = doc.s->lastRow / 2;
  while (!(doc.s->rows[row].flags & ROW_PAGE_FIRST)) row++;
  uint32_t end = PageRunEnd(doc.s, row);
  int32_t freeBefore = doc.s->freePageCount + (int32_t)doc.s->freeSlots;
  EXPECT_EQ(0, DropPageRows(doc.s, row + 1));   // not a page start
  ASSERT_EQ(1, DropPageRows(doc.s, row));
  EXPECT_EQ(freeBefore + 1, doc.s->freePageCount + (int32_t)doc.s->freeSlots);
  ASSERT_STORE_OK(doc);
  for (uint32_t r = row; r < end; r++) EXPECT_EQ(0u, RowLength(&doc.s->rows[r]));
  ASSERT_EQ(1, RemoveRowEntries(doc.t, row, end - row));
  ASSERT_STORE_OK(doc);
  EXPECT_EQ(40u * 80 - (end - row), doc.Lines().size());
}

TEST(RowEdit, ResizeRowInLineTakesBytesFromTheNextRow) {
  TestDoc doc;
  const std::string full = Repeat("0123456789", 500);
  doc.AppendText(full + "\n");
  ASSERT_EQ(MAX_ROW_BYTES, RowLength(&doc.s->rows[0]));
  ASSERT_EQ(1, DeleteBytesInRow(doc.t, 0, 3000, 1007));   // the next row now follows at once
  ASSERT_EQ(1, ResizeRowInLine(doc.t, 0, 3500));           // its first 500 bytes move over
  EXPECT_EQ(full.substr(0, 3000) + full.substr(4007, 500), doc.RowText(0));
  EXPECT_EQ(full.substr(4507), doc.RowText(1));
  ASSERT_STORE_OK(doc);
  // Shorter only marks the hole; the caller has set what the row keeps.
  ASSERT_EQ(1, ResizeRowInLine(doc.t, 0, 3200));
  EXPECT_EQ(1, doc.s->holes);
  EXPECT_EQ(full.substr(0, 3000) + full.substr(4007, 200), doc.RowText(0));
  ASSERT_STORE_OK(doc);
}

}  // namespace

namespace {

// The loading path lays rows out at the end of the table itself: each new row is a copy
// of the last entry, and the head of the edit buffer goes to a page whenever the next
// row would start more than a page into it. "[EOF]" comes last.
TEST(TextStore, LoadingPathAppendsRowsAndFlushesWholePages) {
  TestDoc doc;
  CText* t = doc.t;
  TextPageStore* s = doc.s;
  std::vector<TestLine> model;
  uint32_t row = 0;
  auto place = [&](const std::string& bytes, uint32_t flags) {
    uint32_t at = row == 0 ? 0 : s->rows[row - 1].offset + RowLength(&s->rows[row - 1]) - TEXT_BASE_BIAS;
    if (at > TEXT_PAGE_BYTES) {
      ASSERT_EQ(1, FlushEditBufferHeadUpTo(s, row));
      at = s->rows[row - 1].offset + RowLength(&s->rows[row - 1]) - TEXT_BASE_BIAS;
    }
    memcpy(s->editBuffer + at, bytes.data(), bytes.size());
    s->rows[row].offset = TEXT_BASE_BIAS + at;
    s->rows[row].flags = (s->rows[row].flags & ~(ROW_LENGTH_MASK | ROW_CR | ROW_LF)) | (uint32_t)bytes.size() | flags;
    s->editUsed = at + (uint32_t)bytes.size();
  };
  for (int i = 0; i < 3000; i++) {
    std::string text = Repeat("\x83\x41", (size_t)(i % 100)) + std::to_string(i);
    if (i > 0) {
      ASSERT_EQ(1, AppendRowEntries(t, 1));
      row = s->lastRow;
    }
    place(text, ROW_LINE_END | ROW_LF);
    if (::testing::Test::HasFatalFailure()) return;
    model.push_back({text, ROW_LF});
  }
  ASSERT_EQ(1, AppendRowEntries(t, 1));
  row = s->lastRow;
  place("[EOF]", ROW_LINE_END);
  ASSERT_STORE_OK(doc);
  EXPECT_EQ(0u, g_dwBugDetection & (BUG_EDIT_HEAD_ALIGN | BUG_EDIT_NOT_BACK_TO_BACK));
  EXPECT_GT(s->slotsUsed, 0);
  EXPECT_TRUE(model == doc.Lines());
  // The loading path passes the line limit without clamping.
  TestDoc small(0, 30);
  EXPECT_EQ(1, AppendRowEntries(small.t, 20));
  EXPECT_EQ(0, AppendRowEntries(small.t, 1));
  EXPECT_EQ(1, small.host.lineLimitPosts);
}

}  // namespace

namespace {

TEST(TextStore, WithoutHostCallbacksMessagesGoThroughTheMessageBoxHook) {
  TextHost host;
  memset(&host, 0, sizeof host);
  host.maxLine = 1000;
  TextDocument doc;
  TextDocumentInit(&doc, &host);
  ASSERT_EQ(1, ReserveRowTable(&doc.text));
  ASSERT_EQ(1, InitEmptyText(&doc.text));
  BoxAnswers boxes(IDOK);
  ASSERT_EQ(1, InsertRowEntries(&doc.text, 0, 1, 0, 1));
  ASSERT_EQ(1, InsertBytesInRow(&doc.text, 0, 0, 3, "abc"));
  boxes.Clear();
  EXPECT_EQ(0, RemoveRowEntries(&doc.text, 0, 1));   // the row is not empty
  EXPECT_EQ("Fatal internal error.", boxes.Last());
  FreeTextStore(&doc.text);
}

// Lines appended the way a load step appends them: the "[EOF]" row emptied and filled by
// the first line, the rest straight into pages while the append is open, "[EOF]" again
// at the end. One call per step.
void AppendLikeALoadStep(TestDoc& doc, const std::vector<int>& lengths, std::vector<TestLine>* expect) {
  ASSERT_EQ(1, DeleteBytesInRow(doc.t, doc.s->lastRow, 0, 5));
  ASSERT_EQ(1, OpenAppendPage(doc.s));
  bool emptied = true;
  for (int length : lengths) {
    std::string line(length, (char)('a' + expect->size() % 26));
    uint32_t first = emptied ? doc.s->lastRow : doc.s->lastRow + 1;
    ASSERT_EQ(1, FlowAppendLine(doc.t, first, length, line.data(), 1, 1)) << expect->size();
    expect->push_back({line, ROW_CR | ROW_LF});
    emptied = false;
  }
  CloseAppendPage(doc.s);
  ASSERT_EQ(1, FlowAppendLine(doc.t, doc.s->lastRow + 1, 5, "[EOF]", 0, 0));
}

TEST(TextStore, AppendedRowsFillPagesInOrderAndNeverCrossOne) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> steps;   // line lengths of each step
  };
  const Case cases[] = {
      {"two rows fill a page exactly", {{4096, 4096, 10}}},
      {"a byte too many starts a page", {{4000, 4000, 193}}},
      {"empty rows at the end of a full page", {{4000, 4000, 192, 0, 0, 7}}},
      {"an empty first line", {{0, 4000, 12}}},
      {"the next step goes on in the last page", {{3000}, {3000, 3000}, {100}}},
      // "[EOF]" ends the first page exactly; emptied and filled by 100 bytes, it moves on.
      {"the filled end row moves to a page of its own", {{4000, 4000, 187}, {100, 50}}},
      {"many times the budget (pages go out while the append runs)", {std::vector<int>(200, 3000)}},
  };
  for (const Case& c : cases) {
    TestDoc doc;   // 32 pages, protected
    std::vector<TestLine> expect;
    doc.t->layout.wrapColumn = 5000;   // a line is one row
    for (const std::vector<int>& step : c.steps) AppendLikeALoadStep(doc, step, &expect);
    EXPECT_STORE_OK(doc) << c.name;
    EXPECT_TRUE(doc.Lines() == expect) << c.name;
    // Pages are filled in row order: a row starts a page only when it does not fit in the
    // one before.
    int runs = 0, want = 0;
    uint32_t used = TEXT_PAGE_BYTES + 1;
    for (uint32_t r = 0; r <= doc.s->lastRow; r++) {
      uint32_t length = RowLength(&doc.s->rows[r]);
      if (used + length > TEXT_PAGE_BYTES) want++, used = 0;
      used += length;
      if (doc.s->rows[r].flags & ROW_PAGE_FIRST) runs++;
    }
    EXPECT_EQ(want, runs) << c.name;
  }
}

TEST(TextStore, PagesAndRowTableCommittedAheadByTheThreadTakeTheRows) {
  TestDoc doc(1);   // 128 pages
  std::vector<TestLine> expect;
  doc.t->layout.wrapColumn = 5000;
  StartCommitAhead(doc.s);
  ASSERT_TRUE(CommitAheadRuns(doc.s));
  AppendLikeALoadStep(doc, std::vector<int>(100, 3000), &expect);   // 50 pages
  EXPECT_GE(doc.s->committedAhead, 50);
  EXPECT_LE(doc.s->committedAhead, 50 + COMMIT_AHEAD_PAGES);
  AppendLikeALoadStep(doc, std::vector<int>(300, 3000), &expect);   // past the budget: pages go out
  // More rows at once than the thread keeps ready: it commits what is wanted.
  const int inserted = 90000;
  ASSERT_EQ(inserted, InsertRowEntries(doc.t, 0, inserted, 1, 1));
  expect.insert(expect.begin(), inserted - 1, TestLine{"", 0});
  expect.insert(expect.begin(), TestLine{"", ROW_CR | ROW_LF});
  StopCommitAhead(doc.s);
  EXPECT_FALSE(CommitAheadRuns(doc.s));
  EXPECT_EQ(128, doc.s->committedPages);
  EXPECT_EQ(128, doc.s->committedAhead);
  // The table keeps no more committed than its rows need (a kept swap file holds it all).
  EXPECT_LE(doc.s->rowTableCommitted, (uint32_t)doc.s->rowCount * sizeof(RowEntry) + 65536 + 8192);
  EXPECT_STORE_OK(doc);
  EXPECT_TRUE(doc.Lines() == expect);
  // A reset stops a thread still running.
  StartCommitAhead(doc.s);
  ASSERT_EQ(1, InitEmptyText(doc.t));
  EXPECT_FALSE(CommitAheadRuns(doc.s));
  EXPECT_EQ(0, doc.s->committedAhead);
  ASSERT_STORE_OK(doc);
}

TEST(TextStore, TheHostHearsOfEveryNewTextBase) {
  static char* seen;
  TestDoc doc;
  doc.host.textBaseChanged = [](TextHost*, char* base) { seen = base; };
  seen = nullptr;
  ASSERT_EQ(1, InitEmptyText(doc.t));
  EXPECT_EQ(doc.s->textBase, seen);
  EXPECT_EQ(doc.s->textBase, doc.t->textBase);
  ASSERT_STORE_OK(doc);
}

}  // namespace
