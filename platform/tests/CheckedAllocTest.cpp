#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/CheckedAlloc.h"
#include "platform/tests/Boxes.h"

namespace {

TEST(CheckedAlloc, ZeroSizeIsReportedWithTheCallersLine) {
  BoxAnswers capture;
  void* block = TW_ALLOC(LMEM_FIXED, 0);
  int line = __LINE__ - 1;
  TW_FREE(block);
  ASSERT_EQ(capture.Seen().size(), 1u);
  const std::wstring text = capture.Seen()[0].text;
  EXPECT_NE(text.find(L"LocalAlloc size zero error."), std::wstring::npos);
  EXPECT_NE(text.find(L"CheckedAllocTest.cpp(" + std::to_wstring(line) + L")"), std::wstring::npos) << text;
  EXPECT_EQ(capture.Seen()[0].caption, L"DebugMessage");
}

TEST(CheckedAlloc, FreeOfNullDoesNothing) { EXPECT_EQ(TW_FREE(nullptr), nullptr); }

// The fault hook over a fixed mix of the three kinds of request: which of six fail.
TEST(CheckedAlloc, FaultHookFailsTheNthRequest) {
  struct Case {
    uint32_t n;
    int persistent;
    const char* failing;   // one letter a request: x fails, . is granted
  } cases[] = {
      {0, 0, "......"}, {1, 0, "x....."}, {3, 0, "..x..."}, {6, 0, ".....x"}, {7, 0, "......"},
      {1, 1, "xxxxxx"}, {4, 1, "...xxx"}, {6, 1, ".....x"},
  };
  char* range = static_cast<char*>(VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(nullptr, range);
  for (const Case& c : cases) {
    CheckedAllocFailAt(c.n, c.persistent);
    std::string seen;
    void* a = TW_ALLOC(LMEM_FIXED, 16);
    seen += a ? '.' : 'x';
    void* grown = a ? TW_REALLOC(a, 64, LMEM_MOVEABLE) : TW_ALLOC(LMEM_FIXED, 64);
    seen += grown ? '.' : 'x';
    if (grown) a = grown;
    void* page = TW_COMMIT(range, 4096);
    seen += page ? '.' : 'x';
    for (int i = 0; i < 3; ++i) {
      void* b = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 8);
      seen += b ? '.' : 'x';
      TW_FREE(b);
    }
    const uint32_t failures = CheckedAllocFailures();
    const uint32_t requests = CheckedAllocRequests();
    CheckedAllocFailAt(0, 0);
    TW_FREE(a);
    if (page) VirtualFree(range, 4096, MEM_DECOMMIT);
    EXPECT_EQ(std::string(c.failing), seen) << "n=" << c.n << " persistent=" << c.persistent;
    EXPECT_EQ((uint32_t)std::count(seen.begin(), seen.end(), 'x'), failures) << "n=" << c.n;
    EXPECT_EQ(c.n ? 6u : 0u, requests) << "n=" << c.n;
  }
  VirtualFree(range, 0, MEM_RELEASE);
}

TEST(AddBuffer, EmptyBufferReadsAsEmptyWithoutABlock) {
  CAddBuffer b;
  EXPECT_EQ(b.handle, nullptr);
  EXPECT_STREQ(b.data, "");
  EXPECT_EQ(b.length, 0);
}

TEST(AddBuffer, GrowthSteps) {
  struct Case {
    int32_t needed;
    int32_t capacity;
  } cases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {70000, 131072}, {2000000, 2097152}, {17000000, 33554432}};
  for (const Case& c : cases) {
    CAddBuffer b;
    AddBufferRoundCapacity(&b, c.needed);
    EXPECT_EQ(b.capacity, c.capacity) << c.needed;
  }
  CAddBuffer b;
  ASSERT_TRUE(AddBufferAppend(&b, "x", 1));
  EXPECT_EQ(b.capacity, 4096);
  std::string more(4094, 'y');
  ASSERT_TRUE(AddBufferAppend(&b, more.data(), 4094));  // 4095 bytes + terminator
  EXPECT_EQ(b.capacity, 4096);
  ASSERT_TRUE(AddBufferAppend(&b, "z", 1));
  EXPECT_EQ(b.capacity, 8192);
  EXPECT_EQ(b.length, 4096);
  EXPECT_EQ(b.data[4096], 0);
}

TEST(AddBuffer, EditingOperations) {
  CAddBuffer b;
  AddBufferSetStr(&b, "abc");
  ASSERT_TRUE(AddBufferOpenGap(&b, 0, 3));
  EXPECT_EQ(b.length, 6);
  EXPECT_EQ(std::string(b.data + 3), "abc");
  memcpy(b.data, "123", 3);
  EXPECT_STREQ(b.data, "123abc");
  char* end = AddBufferReserve(&b, 2);
  end[0] = '!';
  end[1] = '?';
  EXPECT_STREQ(b.data, "123abc!?");
  char* start = AddBufferRewind(&b, 2);
  EXPECT_EQ(start, b.data);
  EXPECT_EQ(b.length, 2);
  AddBufferSetLength(&b, 0);
  EXPECT_STREQ(b.data, "");

  CAddBuffer other;
  AddBufferSetStr(&other, "moved");
  AddBufferTake(&b, &other);
  EXPECT_STREQ(b.data, "moved");
  EXPECT_EQ(other.handle, nullptr);
  EXPECT_STREQ(other.data, "");
  EXPECT_EQ(other.capacity, 0);
}

TEST(AddBuffer, PrefixLinesKeepsEachLineEnd) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"one\r\ntwo\nthree", "> one\r\n> two\n> three"},
      {"", ""},
      {"a\r\rb", "> a\r> \r> b"},
      {"last\n", "> last\n"},
  };
  for (const Case& c : cases) {
    CAddBuffer b;
    AddBufferSetStr(&b, c.in);
    AddBufferPrefixLines(&b, "> ");
    EXPECT_STREQ(b.data, c.out) << c.in;
  }
}

TEST(AddBuffer, FailedGrowthFailsTheOperationNotTheProcess) {
  BoxAnswers capture;
  CAddBuffer b;
  AddBufferSetStr(&b, "keep");
  EXPECT_EQ(AddBufferAppend(&b, nullptr, 0x7FFFFFF0), 0);
  EXPECT_STREQ(b.data, "keep");
  EXPECT_EQ(b.length, 4);
  ASSERT_EQ(capture.Seen().size(), 1u);
  EXPECT_EQ(capture.Seen()[0].text, L"Nou enough memory, Vessa Editor will die. (at CAddBuffer)");
  EXPECT_TRUE(AddBufferAppend(&b, "!", 1));
  EXPECT_STREQ(b.data, "keep!");
}

TEST(AddBuffer, FailSoftRecordsTheFailureSilently) {
  BoxAnswers capture;
  CAddBuffer2 b;
  b.failSoft = 1;
  ASSERT_TRUE(AddBuffer2Append(&b, "abc", 3));
  int32_t capacity = b.capacity;
  EXPECT_EQ(AddBuffer2Append(&b, nullptr, 0x7FFFFFF0), 0);
  EXPECT_EQ(AddBuffer2Failed(&b), 1);
  EXPECT_STREQ(b.data, "abc");
  EXPECT_EQ(b.capacity, capacity);
  EXPECT_TRUE(capture.Seen().empty());
  EXPECT_TRUE(AddBuffer2Append(&b, "d", 1));  // still fits the old block
  EXPECT_STREQ(b.data, "abcd");
  EXPECT_EQ(AddBuffer2Failed(&b), 1);  // never cleared
}

}  // namespace
