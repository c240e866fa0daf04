// The tags-file lookup (which lines are hits, the jump to one hit, the selection dialog
// for several, run for real), the dialog's settings, and the help launch: which help call
// a file gets, the request to the resident process, and the help commands' texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <htmlhelp.h>

#include <functional>
#include <string>
#include <vector>

#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/CrossProcess.h"
#include "platform/tests/Boxes.h"
#include "search/KeywordHelp.h"
#include "search/TagJumpIds.h"
#include "search/TagSelectDialog.h"
#include "search/tests/TagJumpTestHost.h"

namespace {

// The length -1 makes the conversion include the terminating null, which the return needs to build
// the string. The text with its null has to fit into the 2048 bytes of the buffer.
std::string Narrow(const std::wstring& w) {
  char out[2048];
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// The selection dialog, answered inside its loop once it shows: the test's function reads
// it and chooses.
BoxStep Choose(std::function<void(HWND)> chooser) { return BoxDo(chooser, "choose", L"Direct tag jump selection"); }

// Settings go to a scratch root of the registry.
class LookupTest : public ScratchFolderTest {
 protected:
  // The base makes the scratch folder first, and TearDown undoes the two steps in reverse. A
  // backend that cannot be bound is a fatal failure here, so the test body does not run and no
  // settings are written through it.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "tagjump"));
  }
  void TearDown() override {
    UnbindTestBackend();
    ScratchFolderTest::TearDown();
  }
};

// The case table of WhichLinesAreHits names these lines by position, so a line put in between
// shifts its numbers. Every line, the last too, must end with a newline for the walk in that test
// to finish.
const char kTags[] =
    "a.c(1) : int foo(void)\r\n"
    "a.c(5) :     x = bar(foo);\r\n"      // an argument of a call
    "a.c(9) : int foobar(void)\r\n"       // inside a longer identifier
    "b.c(3) : static int Foo (int n)\r\n"
    "c.m(2) : - (void)foo\r\n";           // a method declaration

TEST_F(LookupTest, WhichLinesAreHits) {
  File("a.c");
  File("b.c");
  File("c.m");
  File("tags", kTags);
  struct {
    const char* word;
    int cMode, ignoreCase;
    int result;
    std::vector<int> lines;   // the hits, by their line in the tags file (1-based)
  } cases[] = {
      {"foo", 0, 0, LOOKUP_JUMPED, {1, 2, 5}},
      {"foo", 1, 0, LOOKUP_JUMPED, {1, 5}},
      {"FOO", 1, 1, LOOKUP_JUMPED, {1, 4, 5}},
      {"bar", 1, 0, LOOKUP_JUMPED, {2}},
      {"oba", 0, 0, LOOKUP_NO_HIT, {}},
      {"nothing", 0, 0, LOOKUP_NO_HIT, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.word);
    FakeEditor editor;
    editor.lookup.cMode = c.cMode;
    editor.lookup.ignoreCase = c.ignoreCase;
    std::vector<std::string> shown;
    std::vector<BoxStep> steps;
    // A dialog is expected only where the table lists two or more lines. A single hit jumps
    // without asking and a word without hits shows no selection, so the script stays empty for
    // those.
    if (c.lines.size() > 1) steps.push_back(Choose([&](HWND dialog) {
      HWND list = GetDlgItem(dialog, IDC_TAG_SELECT_LIST);
      int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
      for (int i = 0; i < count; ++i) {
        wchar_t text[256];
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        shown.push_back(Narrow(text));
      }
      // The rows are copied out before this, since Cancel ends the dialog and its list box goes
      // with it.
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }));
    BoxScript answering(std::move(steps));
    int result = LookupTagFiles(&editor.host, c.word, (dir + "\\tags").c_str(), dir.c_str());
    answering.Finish();
    EXPECT_TRUE(answering.Done()) << answering.Report();
    // With several hits the dialog was cancelled, so the result must be LOOKUP_CANCELLED and
    // nothing may start. The table's LOOKUP_JUMPED is compared only when there is a single hit.
    if (c.lines.size() > 1) {
      EXPECT_EQ(LOOKUP_CANCELLED, result);
      std::vector<std::string> lines;
      std::string all = kTags;
      // Walks kTags line by line, n counting from 1 like the table. It relies on the final
      // newline: without one, find gives npos, and npos + 1 is 0, which would start the walk over.
      for (size_t at = 0, n = 1; at < all.size(); ++n) {
        size_t end = all.find('\n', at);
        for (int wanted : c.lines)
          if ((size_t)wanted == n) lines.push_back(all.substr(at, end - at));   // the CR stays
        at = end + 1;
      }
      EXPECT_EQ(lines.size(), shown.size());
      // The second bound keeps a missing row from being indexed; the size check above already
      // reports it. The CR is cut from the expected line, and the shown row is compared over that
      // length only.
      for (size_t i = 0; i < lines.size() && i < shown.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].size() - 1), shown[i].substr(0, lines[i].size() - 1));
      EXPECT_TRUE(editor.started.empty());
    } else {
      EXPECT_EQ(c.result, result);
      EXPECT_EQ(c.lines.empty() ? 0u : 1u, editor.started.size());
    }
  }
}

// The name in a tags line is relative to the folder handed over, so a.c becomes the full path
// below src, and its line number 4 becomes /j4,0.
TEST_F(LookupTest, OneHitJumpsAtOnce) {
  File("src\\a.c");
  File("src\\tags", "a.c(4) : int once(void)\r\n");
  FakeEditor editor;
  std::string folder = dir + "\\src";
  EXPECT_EQ(LOOKUP_JUMPED, LookupTagFiles(&editor.host, "once", (folder + "\\tags").c_str(), folder.c_str()));
  ASSERT_EQ(1u, editor.started.size());
  EXPECT_EQ("/!3 /m3 /#10,20,3 /j4,0 \"" + folder + "\\a.c\"", editor.started[0]);
}

TEST_F(LookupTest, SelectionPreselectsTheCurrentDocument) {
  File("a.c");
  File("b.c");
  File("tags", "a.c(1) : int twice(void)\nb.c(7) : int twice(int n)\n");
  FakeEditor editor;
  CopyTextBounded(editor.lookup.documentFolder, dir.c_str(), sizeof editor.lookup.documentFolder);
  CopyTextBounded(editor.lookup.documentName, "b.c", sizeof editor.lookup.documentName);
  // These start at values the checks below reject, so a chooser that never ran cannot pass for a
  // correct dialog.
  int selected = -1;
  BOOL listShown = FALSE, viewShown = TRUE;
  BoxScript answering({Choose([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_TAG_SELECT_LIST);
    selected = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
    listShown = IsWindowVisible(list);
    viewShown = IsWindowVisible(GetDlgItem(dialog, IDC_TAG_SELECT_VIEW));
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  })});
  EXPECT_EQ(LOOKUP_JUMPED, LookupTagFiles(&editor.host, "twice", nullptr, nullptr));
  answering.Finish();
  EXPECT_TRUE(answering.Done()) << answering.Report();
  EXPECT_EQ(1, selected);
  EXPECT_TRUE(listShown);   // the generator's lines go in the list box
  EXPECT_FALSE(viewShown);
  ASSERT_EQ(1u, editor.started.size());
  EXPECT_EQ("/!3 /m3 /#10,20,3 /j7,0 \"" + dir + "\\b.c\"", editor.started[0]);
}

TEST_F(LookupTest, TabFormatGoesInTheListViewAndKeepsItsWidths) {
  File("a.c");
  File("b.c");
  File("tags", "pick\ta.c\t/^int pick(void)$/\npick\tb.c\t/^long pick(void)$/\n");
  // Written before the lookup because the dialog takes its column widths from here. The second
  // value is 65836, whose low 16 bits are 300, the width expected below; the first one, 0, must
  // come out as 140.
  HKEY key = OpenSettingsKey("HyperLink", 1);
  WriteSettingInt(key, "HyperLinkCol", 0);         // 0: the default 140
  WriteSettingInt(key, "HyperLinkCol2", 0x10000 + 300);   // kept as a 16-bit value
  CloseSettingsKey(key);
  FakeEditor editor;
  editor.lookup.cMode = 1;
  int widths[2] = {};
  BOOL viewShown = FALSE;
  BoxScript answering({Choose([&](HWND dialog) {
    HWND view = GetDlgItem(dialog, IDC_TAG_SELECT_VIEW);
    viewShown = IsWindowVisible(view);
    widths[0] = (int)SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0);
    widths[1] = (int)SendMessageW(view, LVM_GETCOLUMNWIDTH, 1, 0);
    // LVM_SETITEMSTATE changes only the bits named in stateMask, so this selects row 1, the b.c
    // line, and leaves the other states of the row alone.
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(view, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    // Narrowed before OK, which ends the dialog, so that the settings loaded at the end of the
    // test show whether a width changed by the user is kept.
    SendMessageW(view, LVM_SETCOLUMNWIDTH, 0, 90);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  })});
  EXPECT_EQ(LOOKUP_JUMPED, LookupTagFiles(&editor.host, "pick", nullptr, nullptr));
  answering.Finish();
  EXPECT_TRUE(answering.Done()) << answering.Report();
  EXPECT_TRUE(viewShown);
  EXPECT_EQ(140, widths[0]);
  EXPECT_EQ(300, widths[1]);
  ASSERT_EQ(1u, editor.started.size());
  // A tab-format line carries a pattern instead of a line number, so the command line has a search
  // text and no /j option. The pattern /^long pick(void)$/ arrives without its slashes and
  // anchors.
  EXPECT_EQ("/!3 /m3 /#10,20,3 /stcWRZ,\"long pick(void)\" \"" + dir + "\\b.c\"", editor.started[0]);
  TAGSELECT_SETTINGS settings;
  // 90 is the width set inside the dialog. 300 was not touched there, so it shows that the
  // shortened value and not 65836 went back to the settings.
  LoadTagSelectSettings(&settings);
  EXPECT_EQ(90, settings.fileWidth);
  EXPECT_EQ(300, settings.contentsWidth);
  EXPECT_GT(settings.cx, 0);
}

// The counterpart of OneHitJumpsAtOnce: the same kind of single hit, but alwaysSelect brings up
// the dialog first, and OK then makes the jump.
TEST_F(LookupTest, AlwaysSelectAsksForOneHitToo) {
  File("a.c");
  File("tags", "a.c(2) : int lone(void)\n");
  FakeEditor editor;
  editor.host.alwaysSelect = 1;
  int count = 0;
  // The count comes from IDC_TAG_SELECT_FOLDERS and not from the list of hits: one tags file is
  // expected to give one row there.
  BoxScript answering({Choose([&](HWND dialog) {
    count = (int)SendDlgItemMessageW(dialog, IDC_TAG_SELECT_FOLDERS, LB_GETCOUNT, 0, 0);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  })});
  EXPECT_EQ(LOOKUP_JUMPED, LookupTagFiles(&editor.host, "lone", nullptr, nullptr));
  answering.Finish();
  EXPECT_TRUE(answering.Done()) << answering.Report();
  EXPECT_EQ(1, count);
  EXPECT_EQ(1u, editor.started.size());
}

TEST_F(LookupTest, LineAcrossTheReadBlocks) {
  File("a.c");
  std::string tags;
  while (tags.size() < 8180) tags += "a.c(1) : int filler_line_of_the_tags_file(void)\n";
  tags += "a.c(3) : int straddles(void)\n";
  File("tags", tags);
  FakeEditor editor;
  EXPECT_EQ(LOOKUP_JUMPED, LookupTagFiles(&editor.host, "straddles", nullptr, nullptr));
  ASSERT_EQ(1u, editor.started.size());
  EXPECT_NE(std::string::npos, editor.started[0].find("/j3,0 "));
}

TEST_F(LookupTest, CommandReportsWhatItFound) {
  File("a.c");
  struct {
    const char* tags;   // null: no tags file
    const char* word;
    int link;
    const char* shown;  // the message, "" none
    int messageResult;
    int beeps;
  } cases[] = {
      {nullptr, "foo", 0, "tags file does not exist. Make it!", 7, 0},
      {"a.c(1) : int bar(void)\n", "foo", 0, "This function not found in tags file.", 7, 0},
      {"a.c(1) : int foo(void)\nb.c(1) : int foo(void)\n", "foo", 0, "", -1, 0},   // cancelled
      {"a.c(1) : int foo(void)\n", "", 0, "", 7, 1},      // no word
      {"a.c(1) : int foo(void)\n", "foo", 1, "", 7, 0},   // a link at the caret is opened instead
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // All cases share one folder, so the file of the case before has to go, or the null case would
    // still find it. File names ignore case on Windows, so "Tags" is the same file as "tags".
    DeleteFileA((dir + "\\Tags").c_str());
    if (c.tags) File("Tags", c.tags);
    BoxAnswers boxes;
    FakeEditor editor;
    editor.word = c.word;
    editor.link = c.link;
    // Cancel answers whatever dialog comes up, so the case with two hits ends without a jump, and
    // no case may start a process.
    BoxScript answering({}, BoxScript::AnswerEvery(IDCANCEL));
    // A stale value that the command must set back to 0 in every case, also when it stops early
    // for a missing word or opens a link instead.
    editor.lastLine = 5;
    DirectTagJumpCommand(&editor.host);
    answering.Finish();
    // messageResult -1 marks the cancelled selection, the one case where a dialog is expected.
    // Plain messages are counted separately in boxes.
    EXPECT_EQ(c.messageResult == -1 ? 1u : 0u, answering.Seen().size()) << "the selection stands only for two hits";
    EXPECT_EQ(0u, editor.lastLine);
    if (c.shown[0]) {
      ASSERT_EQ(1u, boxes.Seen().size());
      EXPECT_EQ(c.shown, Narrow(boxes.Seen()[0].text));
    } else {
      EXPECT_TRUE(boxes.Seen().empty());
    }
    EXPECT_EQ(c.messageResult, editor.messageResult);
    EXPECT_EQ(c.beeps, editor.beeps);
    EXPECT_TRUE(editor.started.empty());
  }
}

// With a TAB the first field is dropped, the second one becomes the first column and the rest the
// second column. Without a TAB the line is split at " : ", and a line with neither stands in both
// columns. The TAB is tested first, so in "f\ta.c : x\t12" the " : " stays part of the first
// column.
TEST(TagSelect, ColumnsOfALine) {
  struct {
    const char* line;
    const char* first;
    const char* second;
  } cases[] = {
      {"a.c(1) : int f(void)", "a.c(1)", "int f(void)"},
      {"f\ta.c\t/^int f$/", "a.c", "/^int f$/"},
      {"f\ta.c : x\t12", "a.c : x", "12"},   // the TAB comes first
      {"plain text", "plain text", "plain text"},
      {"f\tonly", "only", ""},
  };
  for (auto& c : cases) {
    char first[64], second[64];
    SplitTagSelectLine(c.line, first, sizeof first, second, sizeof second);
    EXPECT_STREQ(c.first, first) << c.line;
    EXPECT_STREQ(c.second, second) << c.line;
  }
}

// --- the help launch ----------------------------------------------------------------------------

struct HelpCall {
  std::string kind;   // "html" or "win"
  std::wstring file;
  UINT command;
  std::wstring text;  // the keyword handed over
  // Kept as handed over. For a keyword call it is a pointer that need not be valid after the call,
  // so the tests compare it only for context calls and use text for keywords.
  DWORD_PTR data;
};
// One list for the whole process, filled by both fakes. A test has to clear it before the call it
// checks, or it sees the calls of earlier tests.
std::vector<HelpCall>& HelpCalls() {
  static std::vector<HelpCall> calls;
  return calls;
}
// What FakeHtmlHelp returns. It is null except in the test that sets it, and that test must set it
// back, since later tests expect the result 1 that goes with a null window.
HWND& HelpWindow() {
  static HWND window = nullptr;
  return window;
}
// The keyword is copied during the call because the HH_AKLINK belongs to the caller. Its string is
// declared by the build's character type, so the cast reads it as the wide text of the W
// interface.
HWND WINAPI FakeHtmlHelp(HWND, const WCHAR* file, UINT command, DWORD_PTR data) {
  std::wstring text;
  if (command == HH_KEYWORD_LOOKUP) text = reinterpret_cast<const WCHAR*>(reinterpret_cast<HH_AKLINK*>(data)->pszKeywords);
  HelpCalls().push_back({"html", file, command, text, data});
  return HelpWindow();
}
// WinHelp gets the keyword directly as the data argument, without a structure around it. For other
// commands data may be a number, so it must not be read as a string.
BOOL WINAPI FakeWinHelp(HWND, const WCHAR* file, UINT command, ULONG_PTR data) {
  std::wstring text = command == HELP_PARTIALKEY ? reinterpret_cast<const WCHAR*>(data) : L"";
  HelpCalls().push_back({"win", file, command, text, data});
  return TRUE;
}
// Handed to the code under test in place of the system's help functions, so no help viewer opens.
const HELP_LAUNCH kFakeLaunch = {FakeHtmlHelp, FakeWinHelp};

TEST(HelpLaunch, FileKindsAndKeywords) {
  // Ten characters more than the 120 that reach the help call, so the last case shows the keyword
  // being cut and not refused.
  std::string longWord(130, 'k');
  struct {
    const char* file;
    const char* keyword;
    uint32_t context;
    std::vector<std::string> calls;   // kind:command
    std::wstring keywordGiven;
  } cases[] = {
      {"x.HLP", "open", 0, {"win:3", "win:261"}, L"open"},
      {"x.hlp", nullptr, 0, {"win:3"}, L""},
      {"x.chm", "open", 0, {"html:0", "html:13"}, L"open"},
      {"x", nullptr, 77, {"html:0", "html:15"}, L""},
      {"x.chm", nullptr, 0, {"html:0", "html:0"}, L""},
      {"x.chm", longWord.c_str(), 0, {"html:0", "html:13"}, std::wstring(120, L'k')},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    HelpCalls().clear();
    // The fake returns a null window here, and a launch without a window still gives 1.
    EXPECT_EQ(1, ShowHelpTopic(&kFakeLaunch, nullptr, c.file, c.keyword, c.context, nullptr));
    std::vector<std::string> calls;
    for (auto& call : HelpCalls()) calls.push_back(call.kind + ":" + std::to_string(call.command));
    EXPECT_EQ(c.calls, calls);
    // The first call opens the file and the last one carries the keyword or context, so the
    // details are checked on the last.
    EXPECT_EQ(c.keywordGiven, HelpCalls().back().text);
    if (c.context) {
      EXPECT_EQ(c.context, HelpCalls().back().data);
    }
  }
}

// The window HTML Help returns is passed on as the result, where a null window gave 1 in the test
// before.
TEST(HelpLaunch, HelpWindowIsTheResult) {
  HelpCalls().clear();
  HelpWindow() = JumpWindows::Make();
  EXPECT_EQ(reinterpret_cast<INT_PTR>(HelpWindow()), ShowHelpTopic(&kFakeLaunch, nullptr, "x.chm", "k", 0, nullptr));
  DestroyWindow(HelpWindow());
  HelpWindow() = nullptr;
}

TEST(HelpLaunch, RequestBlock) {
  char block[64];
  HELP_REQUEST request;
  // "a.chm" and "word" with their nulls take 6 and 5 bytes, 11 together. The length returned is
  // what the reader must be given.
  ASSERT_EQ(11, WriteHelpRequest(block, sizeof block, "a.chm", "word", 0));
  EXPECT_EQ(1, ReadHelpRequest(block, 11, &request));
  EXPECT_STREQ("a.chm", request.file);
  EXPECT_STREQ("word", request.keyword);
  EXPECT_EQ(0, request.byTopic);
  ASSERT_EQ(12, WriteHelpRequest(block, sizeof block, "a.chm", nullptr, 0x01020304));
  EXPECT_EQ(1, ReadHelpRequest(block, 12, &request));
  EXPECT_EQ(1, request.byTopic);
  EXPECT_EQ(0x01020304u, request.topic);
  // The block still holds the 12-byte request, so a length of 10 loses the end of the topic
  // number. A length of 4 leaves just "a.ch" with no null, and the reader must refuse both instead
  // of reading on.
  EXPECT_EQ(0, ReadHelpRequest(block, 10, &request));   // the topic cut off
  EXPECT_EQ(0, ReadHelpRequest(block, 4, &request));    // no end of the path
  // The same request needed 11 bytes above; in 8 the writer must return 0 and not a shortened
  // block.
  EXPECT_EQ(0, WriteHelpRequest(block, 8, "a.chm", "word", 0));   // does not fit
}

// The resident process as a window of this process: it reads the request it is handed.
HELP_REQUEST g_residentGot;
// Set by the test before each request and returned by ResidentProc as the outcome of showing the
// help.
LRESULT g_residentAnswer = 1;
// wParam carries the handle of the request block. It is read before the release, which ends the
// view. If mapping fails, g_residentGot keeps the empty request the test put there, and the
// comparison of the file name fails.
LRESULT CALLBACK ResidentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WMX_TSR_SHOWHELP) {
    HANDLE block = reinterpret_cast<HANDLE>(wParam);
    SIZE_T readable = 0;
    void* view = MapReceivedBlock(block, &readable);
    if (view) ReadHelpRequest(view, readable, &g_residentGot);
    ReleaseReceivedBlock(block, view);
    return g_residentAnswer;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
// The window is created without WS_VISIBLE and so does not show. The class stays registered after
// the window is destroyed; if the test runs again in this process, the window is made from that
// class.
HWND MakeResident() {
  WNDCLASSW c = {};
  c.lpfnWndProc = ResidentProc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"TagJumpTestResident";
  RegisterClassW(&c);
  return CreateWindowExW(0, L"TagJumpTestResident", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, c.hInstance, nullptr);
}

// By default the request goes to the resident window and its answer is the result, 0 also bringing
// the failure message. With helpHere set the help runs in this process, which takes two calls: one
// for the file and one for the keyword.
TEST(HelpLaunch, ResidentProcessShowsItUnlessAskedHere) {
  HWND resident = MakeResident();
  struct {
    int helpHere;
    LRESULT answer;
    int local;          // the help calls of this process ran
    INT_PTR result;
    int failureShown;
  } cases[] = {
      {0, 1, 0, 1, 0},
      {1, 1, 1, 1, 0},   // bit 10 of "SpecialFlags"
      {0, 0, 0, 0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.helpHere * 10 + (int)c.answer);
    BoxAnswers boxes;
    FakeEditor editor;
    editor.resident = resident;
    editor.helpHere = c.helpHere;
    editor.host.help = &kFakeLaunch;
    HelpCalls().clear();
    // Emptied so that the request of an earlier case cannot satisfy the comparison below.
    g_residentGot = {};
    g_residentAnswer = c.answer;
    EXPECT_EQ(c.result, ShowHelpFile(&editor.host, "C:\\help\\x.chm", "word", 0, nullptr));
    EXPECT_EQ(c.local ? 2u : 0u, HelpCalls().size());
    if (!c.local) {
      EXPECT_STREQ("C:\\help\\x.chm", g_residentGot.file);
      EXPECT_STREQ("word", g_residentGot.keyword);
    }
    EXPECT_EQ(c.failureShown ? 1u : 0u, boxes.Seen().size());
    if (c.failureShown) {
      EXPECT_EQ("Cannot execute Help.", Narrow(boxes.Seen()[0].text));
    }
  }
  DestroyWindow(resident);
}

// Shares the scratch folder and the scratch settings root, which these tests need because they
// write help file settings and make help files.
class HelpCommandTest : public LookupTest {};

TEST_F(HelpCommandTest, CommandsFindTheirFiles) {
  // Ends with a backslash because the file names are appended to it directly.
  std::string program = dir + "\\program\\";
  Folder("program");
  // The index counts from 0, so 2 is the third help file, the one CMD_HELP3 opens.
  WriteHelpFileSetting(2, "C:\\help\\third.chm");   // "HelpFile3", command 233
  struct {
    int command;
    const char* macroFile;     // made in the program folder first (null: none)
    std::wstring file;         // the file help was asked for ("" none)
    const char* shown;
  } cases[] = {
      {CMD_HELP3, nullptr, L"C:\\help\\third.chm", ""},
      {CMD_HELP1, nullptr, L"", "Help file was not specified yet."},
      {CMD_MACRO_HELP, nullptr, L"", "Macro-help not found. "},
      {CMD_MACRO_HELP, "TARNMAC.HLP", std::wstring(program.begin(), program.end()) + L"TARNMAC.HLP", ""},
      {CMD_MACRO_HELP, "tarnmac_html.chm", std::wstring(program.begin(), program.end()) + L"tarnmac_html.chm", ""},
  };
  // The order of the cases matters, as files made in the program folder stay there. The first
  // macro-help case runs while there is none, and in the last one TARNMAC.HLP is still present, so
  // it also shows that the HTML file is preferred.
  for (auto& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.macroFile) File(std::string("program\\") + c.macroFile);
    BoxAnswers boxes;
    FakeEditor editor;
    editor.host.programFolder = program.c_str();
    editor.host.help = &kFakeLaunch;
    editor.word = "keyword";
    HelpCalls().clear();
    ExternalHelpCommand(&editor.host, c.command);
    if (c.file.empty()) {
      EXPECT_TRUE(HelpCalls().empty());
      ASSERT_EQ(1u, boxes.Seen().size());
      EXPECT_EQ(c.shown, Narrow(boxes.Seen()[0].text));
    } else {
      // Fatal, because back() must not be called on an empty list.
      ASSERT_FALSE(HelpCalls().empty());
      EXPECT_EQ(c.file, HelpCalls().back().file);
      EXPECT_EQ(L"keyword", HelpCalls().back().text);
      EXPECT_TRUE(boxes.Seen().empty());
    }
  }
}

TEST_F(HelpCommandTest, OpenHelpFileByKind) {
  std::string program = dir + "\\";
  FakeEditor editor;
  editor.host.programFolder = program.c_str();
  editor.host.help = &kFakeLaunch;
  HelpCalls().clear();
  // Number 4 has no help file: the result is 0 and no help call is made.
  EXPECT_EQ(0, OpenHelpFile(&editor.host, 4, nullptr));
  EXPECT_TRUE(HelpCalls().empty());
  // twjre.chm is not made in the folder, so the name is passed on without the file having to
  // exist.
  EXPECT_EQ(1, OpenHelpFile(&editor.host, 3, "x"));
  ASSERT_FALSE(HelpCalls().empty());
  EXPECT_EQ(std::wstring(program.begin(), program.end()) + L"twjre.chm", HelpCalls().back().file);
  // The Help buttons of the editor's dialogs: its own file at the dialog's context id.
  File("tarnwick_html.chm");
  // The list was not cleared, but the call left from above has another file and command, so a
  // missing call here would still fail the checks.
  OpenHelpContext(&editor.host, 49258, nullptr);
  EXPECT_EQ((UINT)HH_HELP_CONTEXT, HelpCalls().back().command);
  EXPECT_EQ((DWORD_PTR)49258, HelpCalls().back().data);
  EXPECT_EQ(std::wstring(program.begin(), program.end()) + L"tarnwick_html.chm", HelpCalls().back().file);
}

// The settings dialogs' Help buttons: the HTML help file when it stands in the program
// folder, else the old help file, whose viewer takes only 16-bit context ids and is
// closed by id 0.
TEST_F(HelpCommandTest, ContextHelpChoosesItsFile) {
  const std::string program = dir + "\\";
  const std::wstring wideProgram(program.begin(), program.end());
  struct {
    bool chm, hlp;
    uint32_t context;
    std::string kind;        // the call made ("" none)
    UINT command;
    DWORD_PTR data;
    size_t boxes;
  } cases[] = {
      {true, true, 49258, "html", (UINT)HH_HELP_CONTEXT, 49258, 0},     // both: the HTML help wins
      {true, false, 0x12345, "html", (UINT)HH_HELP_CONTEXT, 0x12345, 0},  // it takes the whole id
      {true, false, 0, "", 0, 0, 0},                                      // 0: nothing to close
      {false, true, 0x12345, "win", HELP_CONTEXT, 0x2345, 0},            // low 16 bits only
      {false, true, 0, "win", HELP_QUIT, 0, 0},                           // 0 closes the viewer
      {false, false, 49258, "", 0, 0, 1},                                 // told once
      {false, false, 0, "", 0, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chm << c.hlp << " " << c.context);
    // Both files are removed first, since those of the case before would otherwise decide which
    // help is chosen.
    DeleteFileA((program + "tarnwick_html.chm").c_str());
    DeleteFileA((program + "TARNWICK.HLP").c_str());
    if (c.chm) File("tarnwick_html.chm");
    if (c.hlp) File("TARNWICK.HLP");
    BoxAnswers boxes;
    FakeEditor editor;
    editor.host.programFolder = program.c_str();
    editor.host.help = &kFakeLaunch;
    HelpCalls().clear();
    OpenHelpContext(&editor.host, c.context, nullptr);
    EXPECT_EQ(c.boxes, boxes.Count());
    if (c.kind.empty()) {
      EXPECT_TRUE(HelpCalls().empty());
      continue;
    }
    ASSERT_FALSE(HelpCalls().empty());
    EXPECT_EQ(c.kind, HelpCalls().back().kind);
    EXPECT_EQ(c.command, HelpCalls().back().command);
    // For the old viewer 0x12345 must arrive as 0x2345, while the HTML help gets the number
    // unchanged.
    EXPECT_EQ(c.data, HelpCalls().back().data);
    EXPECT_EQ(wideProgram + (c.kind == "html" ? L"tarnwick_html.chm" : L"TARNWICK.HLP"), HelpCalls().back().file);
  }
}

TEST_F(HelpCommandTest, NotSupportedDialogOffersHelp) {
  std::string program = dir + "\\";
  File("tarnwick_html.chm");
  FakeEditor editor;
  editor.host.programFolder = program.c_str();
  editor.host.help = &kFakeLaunch;
  HelpCalls().clear();
  // Help must leave the dialog open, or the OK after it would have nothing to close. SendMessageW
  // returns only after the message is handled, so the help calls are recorded before the dialog
  // ends.
  BoxScript script({BoxDo(
      [](HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, IDC_HELP_OK_HELP, 0);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      },
      "Help, then OK", L"Vessa Editor")});
  EXPECT_EQ(IDOK, ExternalHelpCommand(&editor.host, CMD_MSDN_LIBRARY));
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  // The first call opens the file and the second goes to the dialog's context id, so the checks
  // look at index 1.
  ASSERT_EQ(2u, HelpCalls().size());
  EXPECT_EQ((UINT)HH_HELP_CONTEXT, HelpCalls()[1].command);
  EXPECT_EQ((DWORD_PTR)HELP_OK_CONTEXT, HelpCalls()[1].data);
  EXPECT_EQ(std::wstring(program.begin(), program.end()) + L"tarnwick_html.chm", HelpCalls()[1].file);
}

}  // namespace
