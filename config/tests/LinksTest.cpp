#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "config/Links.h"
#include "platform/InternalText.h"

namespace {

TEST(LinksTest, GesturesByLinkClickMode) {
  // rows: modes 0-6; columns: click, double-click, triple-click
  const int o = LINK_ACTION_OPEN, s = LINK_ACTION_SELECT, n = LINK_ACTION_NONE;
  const int expected[7][3] = {{n, n, n}, {o, n, n}, {s, o, o}, {n, o, o}, {n, s, o}, {n, n, s}, {n, n, n}};
  for (int mode = 0; mode <= 6; mode++)
    for (int g = 1; g <= 3; g++) EXPECT_EQ(expected[mode][g - 1], LinkGestureAction(mode, g)) << mode << " " << g;
  EXPECT_EQ(n, LinkGestureAction(2, 4));
}

TEST(LinksTest, RelativeLinksOfADocument) {
  struct Case {
    const char* base;
    int declared;
    const char* link;
    const char* expected;
  } cases[] = {
      {"http://example.com/a/b/page.html", 0, "../x.html", "http://example.com/a/x.html"},
      {"http://example.com/a/b/page.html", 0, "./x.html", "http://example.com/a/b/x.html"},
      {"http://example.com/a/b/page.html", 0, "x.html", "http://example.com/a/b/x.html"},
      {"http://example.com/a/b/page.html", 0, "../../../../x.html", "http://example.com/x.html"},
      {"http://example.com/a/b/page.html", 0, "/top.html", "http://example.com/top.html"},
      {"http://example.com/a/page.html?old=2#f", 0, "?q=1", "http://example.com/a/page.html?q=1"},
      {"http://example.com/a/dir/?x=/y/z", 0, "p.html", "http://example.com/a/dir/p.html"},
      {"http://example.com", 0, "p.html", "http://example.com/p.html"},
      {"http://example.com/a/", 0, "#part", "#part"},
      {"http://example.com/a/", 0, "https://other.org/", "https://other.org/"},
      {"http://example.com/a/", 0, "mailto:someone@example.com", "mailto:someone@example.com"},
      {"http://example.com/a/", 0, "someone@example.com", "someone@example.com"},
      {"http://example.com/a/", 0, "javascript:void(0)", "javascript:void(0)"},
      {"http://example.com/a/", 0, "<form1>", "<form1>"},
      {"C:\\docs\\sub\\page.htm", 0, "../img/a.png#top", "C:\\docs\\img\\a.png"},
      {"C:\\docs\\sub\\page.htm", 0, "./b.htm", "C:\\docs\\sub\\b.htm"},
      {"C:\\docs\\sub\\page.htm", 0, "/root.htm", "C:\\root.htm"},
      // the trail byte 0x5C of a Shift-JIS folder name is not a separator
      {"C:\\\x95\x5C\\page.htm", 0, "x.htm", "C:\\\x95\x5C\\x.htm"},
      {"file:///C:/site/index.html", 1, "img/logo.png", "C:\\site\\img\\logo.png"},
      {"www.example.com/dir/", 1, "a.html", "http://www.example.com/dir/a.html"},
      {"https://example.com/dir/", 1, "a.html", "https://example.com/dir/a.html"},
  };
  for (const Case& c : cases) {
    char out[1100];
    EXPECT_STREQ(c.expected, ResolveDocumentLink(c.base, c.declared, c.link, out, sizeof out)) << c.base << " " << c.link;
  }
  // a result that does not fit is left out whole
  char small[24] = "unchanged?";
  ResolveDocumentLink("http://example.com/folder/", 0, "longer-name.html", small, sizeof small);
  EXPECT_STREQ("", small);
}

// The arguments Windows makes of a command line.
std::vector<std::string> SplitArguments(const char* commandLine) {
  WIDETEXT w;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(WideTextOf(&w, commandLine), &argc);
  std::vector<std::string> out;
  for (int i = 0; i < argc; i++) {
    char text[4300];
    WideToInternalN(text, argv[i], sizeof text);
    out.push_back(text);
  }
  LocalFree(argv);
  return out;
}

TEST(LinksTest, LinkIsOneQuotedArgument) {
  struct Case {
    const char* templateLine;
    const char* link;
    const char* expected;                // null: refused
    std::vector<std::string> arguments;  // what the started program receives
  } cases[] = {
      {"C:\\b\\browser.exe %1", "http://x/a b c", "C:\\b\\browser.exe \"http://x/a b c\"",
       {"C:\\b\\browser.exe", "http://x/a b c"}},
      {"browser.exe", "http://x/", "browser.exe \"http://x/\"", {"browser.exe", "http://x/"}},
      {"browser.exe \"%1\" -new", "http://x/q", "browser.exe \"http://x/q\" -new", {"browser.exe", "http://x/q", "-new"}},
      {"mail.exe -to %1 -x 100%%", "a@b.example", "mail.exe -to \"a@b.example\" -x 100%",
       {"mail.exe", "-to", "a@b.example", "-x", "100%"}},
      // quotes and blanks of the document cannot add arguments
      {"browser.exe %1", "http://x/\" --exec \"calc", "browser.exe \"http://x/%22 --exec %22calc\"",
       {"browser.exe", "http://x/%22 --exec %22calc"}},
      // nor can a backslash before the closing quote swallow it
      {"browser.exe %1 -tail", "http://x/a\\", "browser.exe \"http://x/a%5C\" -tail", {"browser.exe", "http://x/a%5C", "-tail"}},
      {"browser.exe %1", "http://x/\x95\x5C", "browser.exe \"http://x/\x95\x5C\"", {"browser.exe", "http://x/\x95\x5C"}},
      {"browser.exe %1", "http://x/a\tb", "browser.exe \"http://x/a%09b\"", {"browser.exe", "http://x/a%09b"}},
      {"b.exe %1 %1", "http://x/a b", "b.exe \"http://x/a b\" \"http://x/a b\"", {"b.exe", "http://x/a b", "http://x/a b"}},
      // a link the program would read as an option
      {"browser.exe %1", "-private-window", nullptr, {}},
      {"browser.exe %1", "/c calc", nullptr, {}},
  };
  for (const Case& c : cases) {
    char out[4200] = "x";
    int ok = BuildLinkCommandLine(c.templateLine, c.link, out, sizeof out);
    if (!c.expected) {
      EXPECT_EQ(0, ok) << c.link;
      EXPECT_STREQ("", out);
      continue;
    }
    ASSERT_EQ(1, ok) << c.link;
    EXPECT_STREQ(c.expected, out);
    EXPECT_EQ(c.arguments, SplitArguments(out)) << out;
  }
  // longer than the system takes, or than the caller's buffer: refused, not cut
  char out[4200];
  std::string longLink = "http://x/" + std::string(4300, 'a');
  EXPECT_EQ(0, BuildLinkCommandLine("b.exe %1", longLink.c_str(), out, sizeof out));
  char tiny[16];
  EXPECT_EQ(0, BuildLinkCommandLine("b.exe %1", "http://x/abcdef", tiny, sizeof tiny));
  EXPECT_STREQ("", tiny);
}

}  // namespace
