// Rules behind the private messages: a block kept for a later posted message is taken
// only with its ticket, the command dropdown text, and the host part a link drag carries.
#include <gtest/gtest.h>

#include <string>

#include "platform/CheckedAlloc.h"
#include "text/TextStore.h"
#include "shell/ClientPart.h"
#include "window/TextMessages.h"

namespace {

// Calls the helpers directly on local structures, with no window and no message loop. The
// held-block tests follow one block from HoldBlock, which returns a nonzero ticket, to
// TakeHeldBlock, which gives it out for that ticket and leaves the freeing to the taker. The
// dropdown and link tests run tables of inputs and compare exact text, offsets and lengths.
TEST(HeldBlock, TakenOnlyWithItsTicket) {
  ClientPart client = {};
  HeldBlock held = {};
  const char data[] = "grep text";
  // The size counts the terminating zero, 9 + 1 = 10 bytes, so the block can be compared as a
  // string once taken.
  uint32_t ticket = HoldBlock(&client, &held, data, sizeof data, 77);
  ASSERT_NE(ticket, 0u);
  uint32_t size = 0;
  LPARAM argument = 0;
  // A refused take must leave the block held, or the take with the right ticket below would find
  // nothing.
  EXPECT_EQ(TakeHeldBlock(&held, ticket + 1, &size, &argument), nullptr);
  EXPECT_EQ(TakeHeldBlock(&held, 0, &size, &argument), nullptr);
  void* block = TakeHeldBlock(&held, ticket, &size, &argument);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, sizeof data);
  EXPECT_EQ(argument, 77);
  EXPECT_STREQ(static_cast<char*>(block), data);
  TW_FREE(block);
  EXPECT_EQ(TakeHeldBlock(&held, ticket, &size, &argument), nullptr) << "a block is taken once";
}

TEST(HeldBlock, ANewBlockReplacesTheOldOne) {
  ClientPart client = {};
  HeldBlock held = {};
  uint32_t first = HoldBlock(&client, &held, "one", 4, 0);
  uint32_t second = HoldBlock(&client, &held, "two", 4, 0);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  // The old ticket fails even though a block is held, so a late message cannot pick up data meant
  // for a newer one. Null is accepted for both outputs.
  EXPECT_EQ(TakeHeldBlock(&held, first, nullptr, nullptr), nullptr);
  void* block = TakeHeldBlock(&held, second, nullptr, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(static_cast<char*>(block), "two");
  TW_FREE(block);
}

TEST(HeldBlock, TicketsDiffer) {
  ClientPart client = {};
  HeldBlock held = {};
  uint32_t previous = 0;
  for (int i = 0; i < 100; ++i) {
    uint32_t ticket = HoldBlock(&client, &held, "x", 1, 0);
    ASSERT_NE(ticket, 0u);
    // Only neighbouring tickets are compared. No block is taken in the loop, so each call replaces
    // the one before.
    EXPECT_NE(ticket, previous);
    previous = ticket;
  }
  DropHeldBlock(&held);
  EXPECT_EQ(held.data, nullptr);
}

TEST(CommandDropdown, NameAndOwnKeys) {
  struct Case {
    uint16_t command;
    const char* name;
    // Buffer size including the terminating zero: with 8, "Range", a space and one letter of the
    // key text fit, giving "Range A".
    int size;
    const char* text;
  } cases[] = {
      {355, "Range-Edit In", 1024, "Range-Edit In Alt+["},
      {356, "Range-Edit Out", 1024, "Range-Edit Out Alt+]"},
      {466, "Complete", 1024, "Complete F4"},
      {467, "Complete back", 1024, "Complete back Shift+F4"},
      {100, "Other", 1024, "Other"},
      {100, "Name\twith tab", 1024, "Name with tab"},
      {355, "Range", 8, "Range A"},
      {355, "", 1024, " Alt+["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[1024];
    // The filler makes a missing terminator show up as trailing x's.
    memset(buffer, 'x', sizeof buffer);
    CommandDropdownText(c.command, c.name, buffer, c.size);
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(DragLink, TheHostPartOfALink) {
  TextDocument doc;
  TextDocumentInit(&doc, nullptr);  // code page 932: lead bytes 0x81-0x9F, 0xE0-0xFC
  struct Case {
    const char* name;
    std::string link;
    int start, length;
  } cases[] = {
      {"http", "http://example.com/page", 7, 11},
      {"https", "https://example.com/page", 8, 11},
      {"www. skipped", "http://www.example.com", 11, 11},
      {"stops at a colon", "http://host.jp:8080/", 7, 7},
      {"stops at a question mark", "https://abcd?x=1", 8, 4},
      {"three bytes is too short", "http://abc/", 0, 0},
      {"four bytes", "http://abcd/", 7, 4},
      {"100 bytes", "http://" + std::string(100, 'a'), 7, 100},
      {"101 bytes is too long", "http://" + std::string(101, 'a'), 0, 0},
      {"not http", "ftp://example.com", 0, 0},
      {"a space ends it", "http://exam ple", 7, 4},
      {"double-byte characters whole", "http://\x93\xfa\x96\x7b.jp", 7, 7},
      {"an escape sequence whole", std::string("http://ab\x1a\x81\x82\x05" "cd", 15), 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 proves that a rejected link also sets the offset to 0.
    int start = -1;
    EXPECT_EQ(DragLinkHost(&doc.text, c.link.data(), static_cast<int>(c.link.size()), &start), c.length);
    EXPECT_EQ(start, c.start);
  }
}

}  // namespace
