// Text lists: the lines of an edit as a run of zero-terminated entries and back.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/TextLists.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/WideApi.h"

namespace {

std::string Bytes(const char* list, int size) { return std::string(list, static_cast<size_t>(size)); }

}  // namespace

TEST(TextListTest, LinesBecomeEntries) {
  const struct {
    const char* text;
    std::string list;   // with its zeros; empty: nothing was made
  } cases[] = {
      {"", ""},
      {"one", std::string("one\0\0", 5)},
      {"one\r\ntwo", std::string("one\0two\0\0", 9)},
      {"\r\n\r\none\r\n\r\n\ntwo\r\n", std::string("one\0two\0\0", 9)},   // runs of breaks are one
      {"\r\n\n", std::string("\0\0", 2)},                                  // only breaks: the empty list
      // A double-byte character whose trail byte is a line feed's neighbour stays whole:
      // 0x83 0x5C is one character, 0x0A after it a break.
      {"\x83\x5C\n\x82\xA0", std::string("\x83\x5C\0\x82\xA0\0\0", 7)},
  };
  for (const auto& c : cases) {
    char* list = nullptr;
    int size = -1;
    const int made = TextToTextList(c.text, &list, &size);
    if (c.list.empty()) {
      EXPECT_EQ(0, made) << c.text;
      EXPECT_EQ(nullptr, list);
      EXPECT_EQ(-1, size) << "left untouched";
      continue;
    }
    ASSERT_EQ(1, made) << c.text;
    EXPECT_EQ(c.list, Bytes(list, size));
    FreeTextList(&list, &size);
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(0, size);
  }
}

TEST(TextListTest, AnEditShowsTheListAndReadsItBack) {
  PageParent parent;
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, parent,
                              reinterpret_cast<HMENU>(100), GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, edit);
  const char list[] = "alpha\0beta\0gamma\0";   // and the final zero of the literal
  SetEditFromTextList(parent, 100, list, 8);
  char text[64] = "";
  GetDlgItemTextText(parent, 100, text, sizeof text);
  EXPECT_STREQ("alpha\r\nbeta\r\n", text) << "entries that start within the byte limit";
  SetEditFromTextList(parent, 100, list, 1000);
  char* back = nullptr;
  int size = 0;
  ASSERT_EQ(1, ReadTextListFromEdit(parent, 100, &back, &size));
  EXPECT_EQ(Bytes(list, sizeof list), Bytes(back, size));
  FreeTextList(&back, &size);
  SetEditFromTextList(parent, 100, nullptr, 1000);
  GetDlgItemTextText(parent, 100, text, sizeof text);
  EXPECT_STREQ("", text);
}
