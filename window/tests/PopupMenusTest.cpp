// The user menus and the right-click menu as popups, the quick-key wait, and handing a
// link to the configured browser.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs
#include <string.h>

#include <fstream>
#include <sstream>

#include "config/CommandNumbers.h"
#include "window/PopupMenus.h"
#include "window/tests/MenuTestSupport.h"

namespace {

// Separators come back as "-", so a test can compare a whole menu, order included, in one list.
// GetMenuItemCount gives -1 for a handle that is no menu, which ends the loop at once and yields
// an empty list.
std::vector<std::string> Texts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    texts.push_back(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR ? "-" : MenuText(menu, i));
  return texts;
}

TEST(PopupMenus, TheRightClickMenuDuringABoxSelectionHasNoConversions) {
  MenuTestInstance t;
  // The entries with key 0xFF and command 1 stand for separators. The doubled one and the last one
  // check the tidying: two in a row show as one, and none is left at the end. With selection 2 the
  // entries 108 and 137 drop out, which brings three separators together between Cut and Copy, and
  // again a single "-" is expected.
  t.SetMenuRecord(8, {{'X', CMD_CUT}, {0xFF, 1}, {0xFF, 1}, {'U', 108}, {'T', 137}, {0xFF, 1}, {'C', CMD_COPY}, {0xFF, 1}});
  struct Case {
    int selection, showKeys;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {1, 0, {"Cut", "-", "Convert to upper case", "convert Tab -> Space", "-", "Copy"}},
      {2, 0, {"Cut", "-", "Copy"}},
      {1, 1, {"Cut(&X)", "-", "Convert to upper case(&U)", "convert Tab -> Space(&T)", "-", "Copy(&C)"}},
  };
  for (const Case& c : cases) {
    HMENU menu = BuildRightClickMenu(t.get(), c.selection, c.showKeys);
    EXPECT_EQ(c.texts, Texts(menu)) << c.selection << c.showKeys;
    DestroyMenu(menu);
  }
}

TEST(PopupMenus, KeyboardOpeningsPutTheAcceleratorsInAColumn) {
  MenuTestInstance t;
  // A blank as the key is the edge case: it gets no "&" in the key column and no "(& )" behind the
  // text, while 'S' gets both forms.
  t.SetMenuRecord(2, {{'S', CMD_SAVE}, {' ', CMD_UNDO}});
  HMENU byKeys = BuildTrackedUserMenu(t.get(), 2, 0);
  EXPECT_EQ(Texts(byKeys), (std::vector<std::string>{"&S\tSave file", " \tUndo"}));
  DestroyMenu(byKeys);
  HMENU byMouse = BuildTrackedUserMenu(t.get(), 2, 1);
  EXPECT_EQ(Texts(byMouse), (std::vector<std::string>{"Save file(&S)", "Undo"}));
  DestroyMenu(byMouse);
  // Set only after the first two menus are built, so those are checked without a title. The title
  // brings its own separator.
  t.helper()->keyTable[1092] = 1;  // the title first
  HMENU titled = BuildTrackedUserMenu(t.get(), 2, 1);
  EXPECT_EQ(Texts(titled), (std::vector<std::string>{"Menu3", "-", "Save file(&S)", "Undo"}));
  DestroyMenu(titled);
}

TEST(PopupMenus, QuickKeysRunAnItemWithoutTheMenu) {
  struct Case {
    UINT message;
    WPARAM key;
    // 0 leaves the menu to be shown, 1 means an item was run, 2 means the command ended with
    // nothing run.
    int result;
    std::vector<int> commands;
    const char* what;
  };
  const Case cases[] = {
      {WM_CHAR, 'u', 1, {CMD_UNDO}, "the accelerator's character"},
      {WM_KEYDOWN, 'S', 1, {CMD_SAVE}, "a key-down turned into its character"},
      {WM_KEYDOWN, VK_ESCAPE, 2, {}, "Esc ends the command"},
      {WM_CHAR, 27, 2, {}, "so does its character"},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.SetMenuRecord(0, {{'S', CMD_SAVE}, {'U', CMD_UNDO}});
    // The slot counts tenths of a second, so 50 gives the five seconds.
    WriteKeySlot(t.helper(), KEYSLOT_QUICK_WAIT, 50);  // five seconds at most
    // Posted before the wait begins, so the key is already queued and no case has to sit out the
    // time. The lower-case 'u' must find the item stored under 'U'.
    PostMessageW(t.frame, c.message, c.key, 1);
    EXPECT_EQ(c.result, RunQuickKeyWait(t.get(), 0)) << c.what;
    PumpMessages();
    EXPECT_EQ(c.commands, ReceivedCommands()) << c.what;
  }
  MenuTestInstance none;
  EXPECT_EQ(0, RunQuickKeyWait(none.get(), 0)) << "no wait: the menu is shown at once";
}

// Run as the "browser" of the next test: writes the arguments it was given, one a line,
// into the file that TW_LINK_ARGS names.
TEST(LinkArgumentRecorder, WritesItsArguments) {
  char path[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("TW_LINK_ARGS", path, sizeof path)) GTEST_SKIP() << "only run as a browser";
  int argc = 0;
  // Read from the process's own command line, because gtest takes its --gtest flags out of the
  // argv that main passes on, and the expected text includes the filter.
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // Binary mode keeps "\n" from being written as "\r\n", which the exact comparison would reject.
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i < argc; ++i) {
    char text[2000];
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text, sizeof text, nullptr, nullptr);
    out << text << "\n";
  }
  LocalFree(argv);
}

TEST(Links, TheBrowserGetsTheLinkAsOneArgument) {
  char temp[MAX_PATH], program[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string record = std::string(temp) + "tw_link_args.txt";
  // The loop below takes the first non-empty content it finds, so a file left by an earlier run
  // would pass for this one's answer.
  DeleteFileA(record.c_str());
  // The started process inherits the environment, so this has to be set before the link is opened.
  SetEnvironmentVariableA("TW_LINK_ARGS", record.c_str());
  MenuTestInstance t;
  t.env().Mybrowser = 1;
  // snprintf turns %%1 into %1, the place where the link goes. The filter makes the started copy
  // of this test program run the recorder alone.
  snprintf(t.env().MybrowserPath, sizeof t.env().MybrowserPath,
           "\"%s\" --gtest_filter=LinkArgumentRecorder.* %%1", program);
  // A blank, a quote, a backslash and something like an option, each able to split or change an
  // argument. The link must arrive on one line, its quote as %22 and its backslash as %5C.
  const char* link = "http://example.com/a b\"c\\d --x";
  ASSERT_EQ(1, OpenLinkText(t.get(), 4, link, 1, nullptr));
  std::string got;
  // The browser is a process of its own, so its file is polled for up to 200 * 50 ms, ten seconds.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    Sleep(50);
    std::ifstream in(record, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    got = all.str();
  }
  // Cleared so that the recorder skips again if it runs later in this process.
  SetEnvironmentVariableA("TW_LINK_ARGS", nullptr);
  EXPECT_EQ("--gtest_filter=LinkArgumentRecorder.*\nhttp://example.com/a b%22c%5Cd --x\n", got);
  DeleteFileA(record.c_str());

  EXPECT_EQ(0, OpenLinkText(t.get(), 4, "-evil", 1, nullptr)) << "a link that reads as an option is refused";
  EXPECT_EQ(0, OpenLinkText(t.get(), 4, "/evil", 1, nullptr));
}

TEST(Links, TheLinkTextAsAGlobalBlock) {
  MenuTestInstance t;
  // The block belongs to the caller once it is returned, hence the GlobalFree below.
  HGLOBAL block = nullptr;
  ASSERT_EQ(1, OpenLinkText(t.get(), 7, "mailto:a@b.c", 1, &block));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ("mailto:a@b.c", static_cast<const char*>(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalFree(block);
  EXPECT_EQ(0, OpenLinkText(t.get(), 7, std::string(1040, 'a').c_str(), 1, &block)) << "longer than 1039 bytes";
}

// A link of a web page shown as text that ends in a reference number stands for the
// address of the reference line "[n]: ..." of the page.
TEST(Links, AReferenceNumberGivesTheAddressOfItsLine) {
  struct Number {
    const char* link;
    const char* ref;   // "" when the link ends in no reference
    int form;
  } numbers[] = {
      {"Home[12]", "[12]", 0}, {"[3]", "[3]", 0},         {"Send[form2]", "[form2]", 1}, {"Send[FORM2]", "[FORM2]", 1},
      {"Home[]", "", 0},       {"Home[1a]", "", 0},        {"Home12]", "", 0},            {"Home", "", 0},
      {"Send[form]", "", 0},   {"Sendform2]", "", 0},
  };
  for (const Number& n : numbers) {
    char ref[32];
    // Starts at -1, a value no row expects, so the function has to write form even when it finds
    // no reference. The same goes for ref, which is left unset and must come back empty.
    int form = -1;
    EXPECT_EQ(n.ref[0] ? 1 : 0, ReferenceNumberOf(n.link, ref, sizeof ref, &form)) << n.link;
    EXPECT_STREQ(n.ref, ref) << n.link;
    EXPECT_EQ(n.form, form) << n.link;
  }
  struct Line {
    const char* line;
    const char* want;   // "" when the line is not the reference's
  } lines[] = {
      {"[12]: http://example.org/a\r\n", "http://example.org/a"},
      {"[12]:http://example.org/b", "http://example.org/b"},
      {"[12]:   \r\n", ""},                          // no address after it
      {"[1]: http://example.org/c\r\n", ""},         // another reference
      {"[123]: http://example.org/d\r\n", ""},       // a longer number
      {"see [12]: http://example.org/e\r\n", ""},    // not at the line's start
  };
  for (const Line& l : lines) {
    char out[100] = "";
    // "[12]" is compared with its closing bracket, so "[123]:" does not match. Blanks after the
    // colon and the line end are left out of the address, and a line with nothing else counts as
    // no match.
    EXPECT_EQ(l.want[0] ? 1 : 0, ReferenceLineTarget("[12]", l.line, static_cast<int>(strlen(l.line)), out, sizeof out))
        << l.line;
    if (l.want[0]) {
      EXPECT_STREQ(l.want, out);
    }
  }
}

}  // namespace
