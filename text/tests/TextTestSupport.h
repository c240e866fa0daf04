// A document with a fake host for the text tests: messages are counted, not shown.
#pragma once
#include <stdio.h>
#include <string>
#include <vector>
#include "text/TextStore.h"
#include "text/TextCheck.h"
#include "text/Flow.h"
#include "platform/tests/Boxes.h"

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
  // The boxes the store shows are answered while the document lives, and only then.
  BoxAnswers boxes{IDOK};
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
  // The last line loses its line end: "[EOF]" goes to the end of its last row.
  void EndWithoutLineEnd();
  // Logical lines of the text (without the "[EOF]" row).
  std::vector<TestLine> Lines();
  std::string Text();                          // lines joined with '\n' after each
  std::string RowText(uint32_t row);
  std::string Check();                         // "" when the store is consistent
};

// Line-break rules with lists as the settings prepare them.
struct PreparedRules {
  FlowRules rules = {};
  char noBegin[200], noEnd[60], hanging[200];
  PreparedRules(const char* tkin, const char* bkin, const char* hang) {
    snprintf(noBegin, sizeof noBegin, "%s", tkin);
    snprintf(noEnd, sizeof noEnd, "%s", bkin);
    snprintf(hanging, sizeof hanging, "%s", hang);
    SetFlowCharList(&rules.noBegin, noBegin, PrepareFlowCharList(noBegin, 932));
    SetFlowCharList(&rules.noEnd, noEnd, PrepareFlowCharList(noEnd, 932));
    SetFlowCharList(&rules.hanging, hanging, PrepareFlowCharList(hanging, 932));
    rules.kinsoku = 1;
    rules.hangMode = 1;
    rules.hangWidth = 1;
  }
};

// "、。，．" "）」" / "（「" in Shift-JIS.
inline constexpr char kNoBegin[] = ")]}.,!?\x81\x41\x81\x42\x81\x6A\x81\x76";
inline constexpr char kNoEnd[] = "([{\x81\x69\x81\x75";
inline constexpr char kHanging[] = ".,\x81\x41\x81\x42";

#define EXPECT_STORE_OK(doc) EXPECT_EQ("", (doc).Check())
#define ASSERT_STORE_OK(doc) ASSERT_EQ("", (doc).Check())
