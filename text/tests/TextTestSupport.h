// A document with a fake host for the text tests: messages are counted, not shown.
#pragma once
#include <string>
#include <vector>
#include "text/TextStore.h"
#include "text/TextCheck.h"

struct TestHost : TextHost {
  int outOfMemory = 0;
  int fileErrors = 0;
  int messages = 0;
  int lineLimitPosts = 0;
  int swapDelta = 0;
  std::string lastMessage;
  TestHost();
};

struct TestLine {
  std::string text;
  uint32_t ending;   // ROW_CR / ROW_LF bits of the line's end
  bool operator==(const TestLine& o) const { return text == o.text && ending == o.ending; }
};

struct TestDoc {
  TestHost host;
  TextDocument doc;
  CText* t;
  TextPageStore* s;
  // cacheMax 0 = a budget of 32 pages; maxLine as the Env setting.
  explicit TestDoc(uint32_t cacheMax = 0, int32_t maxLine = 100000);
  ~TestDoc();
  TestDoc(const TestDoc&) = delete;
  TestDoc& operator=(const TestDoc&) = delete;

  // Appends lines before the "[EOF]" row.
  void AppendLines(const std::vector<TestLine>& lines);
  void AppendText(const std::string& text);   // '\n' ends a line (LF)
  // Logical lines of the text (without the "[EOF]" row).
  std::vector<TestLine> Lines();
  std::string Text();                          // lines joined with '\n' after each
  std::string RowText(uint32_t row);
  std::string Check();                         // "" when the store is consistent
};

#define EXPECT_STORE_OK(doc) EXPECT_EQ("", (doc).Check())
#define ASSERT_STORE_OK(doc) ASSERT_EQ("", (doc).Check())
