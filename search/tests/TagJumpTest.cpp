// The tag jump: what a line names (compiler messages, grep lines, tags lines, include
// lines), the command line of the new editor and its safe file argument, the open window
// that is moved instead, the jump-origin stack and the back jump, and the failure texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/tests/Boxes.h"
#include "search/TagJump.h"
#include "search/tests/TagJumpTestHost.h"

namespace {

using TagJumpTest = ScratchFolderTest;

// Box texts are UTF-16 while the expected ones are narrow, so they are converted for comparing.
// The length -1 takes the closing zero along, which ends out as a string.
std::string Narrow(const std::wstring& w) {
  char out[2048];
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

TEST_F(TagJumpTest, WhatALineNames) {
  File("a.c");
  File("sub\\b.h");
  // A file "b" beside a folder "b c" makes the text "b c(3)" ambiguous: the longer name exists but
  // is a folder, so the jump has to settle for the shorter one, and the line number is lost.
  File("b");
  Folder("b c");
  Folder("docs");
  File("my file.c");
  File("-x.c");
  File("inc\\stdio.h");
  // The first folder in the list does not exist, so finding stdio.h shows that the lookup goes on
  // to the second entry.
  SetEnvironmentVariableA("INCLUDE", (dir + "\\nothing;" + dir + "\\inc").c_str());
  // Cases that yield a position or a pattern expect the longer prefix in line; those that yield
  // just a file expect window alone.
  const std::string window = "/#10,20,3 ";
  const std::string line = "/!3 /m3 " + window;
  // The last part of the scratch folder's path. It builds a name that goes up and comes back down,
  // which the expected command shows without the detour.
  std::string base = dir.substr(dir.find_last_of('\\') + 1);
  struct {
    std::string text;
    std::string command;   // empty: the jump fails
  } cases[] = {
      {"a.c(12): error C2065: x", line + "/j12,0 \"" + dir + "\\a.c\""},
      {"a.c:12:5: error: x", line + "/j12,5 \"" + dir + "\\a.c\""},
      {"a.c(12,5)", line + "/j12,0 \"" + dir + "\\a.c\""},
      {"a.c(7) : int main(void)", line + "/j7,0 \"" + dir + "\\a.c\""},   // the generator's lines
      {dir + "\\sub\\b.h(21):  int found;", line + "/j21,0 \"" + dir + "\\sub\\b.h\""},   // a grep line
      {"a.c line 20", window + "\"" + dir + "\\a.c\""},                   // a letter before the number
      {"warning a.c(4): x", line + "/j4,0 \"" + dir + "\\a.c\""},
      {"**error** a.c(9)", line + "/j9,0 \"" + dir + "\\a.c\""},
      {"  sub\\b.h(3)", line + "/j3,0 \"" + dir + "\\sub\\b.h\""},
      {"sub/b.h(3)", line + "/j3,0 \"" + dir + "\\sub\\b.h\""},
      {"..\\" + base + "\\a.c(5)", line + "/j5,0 \"" + dir + "\\a.c\""},
      {"a.c.", window + "\"" + dir + "\\a.c\""},                          // a sentence's full stop
      {"b c(3)", window + "\"" + dir + "\\b\""},                          // "b c" is a folder
      {"\"my file.c\"(7)", line + "/j7,0 \"" + dir + "\\my file.c\""},
      {"my file.c(7): x", line + "/j7,0 \"" + dir + "\\my file.c\""},
      // A name the editor would take for an option goes as a quoted full path.
      {"-x.c(2): y", line + "/j2,0 \"" + dir + "\\-x.c\""},
      {"#include <stdio.h>", window + "\"" + dir + "\\inc\\stdio.h\""},
      {"#include \"a.c\"", window + "\"" + dir + "\\a.c\""},
      {"main\ta.c\t/^int main(void)$/", line + "/stcWRZ,\"int main(void)\" \"" + dir + "\\a.c\""},
      {"s\ta.c\t/^char* s = \"x\\/y\";$/", line + "/stcWRZ,\"char* s = \"\"x/y\"\";\" \"" + dir + "\\a.c\""},
      {"main\ta.c\t12", line + "/j12,0 \"" + dir + "\\a.c\""},
      {"error: a.c(4)", ""},   // the colon belongs to the first name; no keyword after it
      {"docs(5): x", ""},      // a folder
      {"nothing.c(1)", ""},
  };
  // Some results differ by notation: "a.c:12:5:" keeps its column as /j12,5, but "a.c(12,5)" gives
  // /j12,0. For a tags line the "/^" and "$/" go away, "\/" becomes "/" and quotes are doubled, so
  // "x\/y" in quotes ends up as ""x/y"".
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    FakeEditor editor;
    char message[2048] = "";
    int result = TagJump(&editor.host, c.text.c_str(), nullptr, 0, 0, nullptr, nullptr, message, sizeof message);
    // A failed jump must return 0, start nothing and still fill the message. The sentence is
    // looked for inside the text because folder and line content follow it.
    if (c.command.empty()) {
      EXPECT_EQ(0, result);
      EXPECT_TRUE(editor.started.empty());
      EXPECT_NE(nullptr, strstr(message, "Tagjump file was not found.")) << message;
      continue;
    }
    EXPECT_EQ(1, result) << message;
    // An assertion that stops the test, as the next line reads element 0.
    ASSERT_EQ(1u, editor.started.size());
    EXPECT_EQ(c.command, editor.started[0]);
  }
  // The variable belongs to the whole process and would otherwise reach the tests that follow.
  SetEnvironmentVariableA("INCLUDE", nullptr);
}

// The name is relative with a folder part, so the folder at the start of the editor (sub) can be
// told from the one before and after the jump. The null message buffer with size 0 shows that a
// caller may do without the text.
TEST_F(TagJumpTest, FolderOfTheNameIsCurrentWhileTheEditorStarts) {
  File("sub\\b.h");
  FakeEditor editor;
  EXPECT_EQ(1, TagJump(&editor.host, "sub\\b.h(3)", nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
  ASSERT_EQ(1u, editor.startedIn.size());
  EXPECT_EQ(dir + "\\sub", editor.startedIn[0]);
  char now[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_EQ(dir, std::string(now));
}

// With tagsMode 1 the name is resolved against the tags folder, yet the process stays in its own
// folder. The new editor learns the file's folder from the /d option at the front of the command
// instead.
TEST_F(TagJumpTest, TagsModeKeepsTheProcessFolder) {
  File("tags\\src\\a.c");
  FakeEditor editor;
  std::string tagsFolder = dir + "\\tags";
  EXPECT_EQ(1, TagJump(&editor.host, "src\\a.c(3) : int f(void)", tagsFolder.c_str(), 0, 1, nullptr, nullptr,
                       nullptr, 0));
  ASSERT_EQ(1u, editor.started.size());
  EXPECT_EQ("/d\"" + dir + "\\tags\\src\" /!3 /m3 /#10,20,3 /j3,0 \"" + dir + "\\tags\\src\\a.c\"", editor.started[0]);
  EXPECT_EQ(dir, editor.startedIn[0]);
}

TEST_F(TagJumpTest, FailureTexts) {
  File("a.c");
  std::string folder = dir + "\\there";
  Folder("there");
  struct {
    const char* text;
    const char* folder;
    int tagsMode;
    std::string expected;
  } cases[] = {
      {"   ", nullptr, 0, "File name not found.\n\n\nJump content:\n   "},
      {"\t", folder.c_str(), 1, "File name not found.\n\nTags file folder:\n" + folder + "\n\nJump content:\n\t"},
      {"none.c(3)", nullptr, 0, "Tagjump file was not found.\n\nCurrent folder:\n" + dir + "\n\nJump content:\nnone.c(3)"},
      {"none.c(3)", folder.c_str(), 0,
       "Tagjump file was not found.\n\nTags file folder:\n" + folder + "\n\nJump content:\nnone.c(3)"},
      {"none.c(3)", folder.c_str(), 1, "Tagjump file was not found.\n\n\nJump content:\nnone.c(3)"},
  };
  // The folder part depends on three things. A missing file names the current folder when no tags
  // folder was passed, the tags folder when one was, and neither in tags mode. A blank line names
  // the tags folder even in tags mode, and no folder when none was passed. Where no folder is
  // named, an empty line stands in its place.
  for (auto& c : cases) {
    SCOPED_TRACE(c.expected);
    FakeEditor editor;
    char message[2048] = "";
    EXPECT_EQ(0, TagJump(&editor.host, c.text, c.folder, 0, c.tagsMode, nullptr, nullptr, message, sizeof message));
    EXPECT_EQ(c.expected, std::string(message));
    // A failed jump has to clean up like a successful one: busy back at 0 and the process folder
    // as before.
    EXPECT_EQ(0, editor.busy);
    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_EQ(dir, std::string(now));
  }
}

TEST_F(TagJumpTest, FailureIsShownUnlessQuiet) {
  for (int quiet : {0, 1}) {
    // Made afresh in each round, so boxes of the loud round cannot be counted in the quiet one.
    BoxAnswers boxes;
    FakeEditor editor;
    editor.host.quiet = quiet;
    EXPECT_EQ(0, TagJump(&editor.host, "none.c(1)", nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
    if (quiet) {
      EXPECT_TRUE(boxes.Seen().empty());
      EXPECT_EQ(0, editor.messageResult);
    } else {
      ASSERT_EQ(1u, boxes.Seen().size());
      // Position 0 means that the box text begins with this sentence; the folder and the line
      // content come after it.
      EXPECT_EQ(0u, Narrow(boxes.Seen()[0].text).find("Tagjump file was not found."));
      EXPECT_EQ(7, editor.messageResult);
    }
  }
}

TEST_F(TagJumpTest, WindowOptionOfTheNewEditor) {
  File("a.c");
  HWND owner = JumpWindows::Make();
  // The group number that shows up as /#10,20,6 in the case with an owner window.
  JumpWindows::TabGroupAnswer() = 6;
  struct {
    int tabMode, newGroup;
    uint32_t request;
    HWND owner;
    const char* option;
  } cases[] = {
      {0, 0, 0, nullptr, "/#10,20,3 "},
      {0, 1, 0, nullptr, "/i /#10,20 "},
      {1, 0, 0x00050001, nullptr, "/#10,20,5 "},
      {1, 0, 0x00050002, nullptr, "/#10,20,5 "},
      {0, 0, 0x00050001, nullptr, "/#10,20,3 "},   // a tab request outside tab mode
      {1, 1, 0x00050003, nullptr, "/i /#10,20 "},
      {0, 1, 0, owner, "/#10,20,6 "},              // the owner's editor frame tells the group
  };
  // In tab mode the high word of the request replaces the group number: 0x00050001 turns /#10,20,3
  // into /#10,20,5, and outside tab mode it is ignored. A new group drops the third number and
  // puts /i in front. With an owner window the group found there wins over newTabGroup.
  for (auto& c : cases) {
    SCOPED_TRACE(c.option);
    FakeEditor editor;
    editor.place.tabMode = c.tabMode;
    editor.place.newTabGroup = c.newGroup;
    // The prefix has to come out unchanged at the very front, before the options.
    editor.host.commandPrefix = "\"C:\\Vessa\\Vessa.exe\" ";
    EXPECT_EQ(1, TagJump(&editor.host, "a.c(2)", nullptr, c.request, 0, c.owner, nullptr, nullptr, 0));
    ASSERT_EQ(1u, editor.started.size());
    EXPECT_EQ(std::string("\"C:\\Vessa\\Vessa.exe\" /!3 /m3 ") + c.option + "/j2,0 \"" + dir + "\\a.c\"",
              editor.started[0]);
  }
  DestroyWindow(owner);
}

TEST_F(TagJumpTest, StartErrorIsShownUnlessQuiet) {
  File("a.c");
  for (int quiet : {0, 1}) {
    FakeEditor editor;
    editor.startResult = 2;
    editor.host.quiet = quiet;
    // The result is 1 although the start reports 2: the file was found, and the start error goes
    // its own way through runErrors, where quiet suppresses it.
    EXPECT_EQ(1, TagJump(&editor.host, "a.c", nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(quiet ? std::vector<int>{} : std::vector<int>{2}, editor.runErrors);
  }
}

TEST_F(TagJumpTest, OpenWindowIsMovedThere) {
  File("a.c");
  File("b.c");
  HWND other = JumpWindows::Make(), shower = JumpWindows::Make();
  FakeEditor editor;
  // The jump starts from this window, so it is the one expected as the origin on the stack.
  editor.frame = other;
  // An untitled window, one with another file, and the one that shows a.c (compared without case).
  editor.windows = {{other, ""}, {other, dir + "\\b.c"}, {shower, dir + "\\A.C"}};
  JumpWindows::Got().clear();
  EXPECT_EQ(1, TagJump(&editor.host, "a.c(12:3)", nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
  // Moving an open window replaces starting an editor; both together would show the file twice.
  EXPECT_TRUE(editor.started.empty());
  EXPECT_EQ(std::vector<HWND>{shower}, editor.activated);
  ASSERT_EQ(1u, JumpWindows::Got().size());
  EXPECT_EQ(shower, JumpWindows::Got()[0].window);
  EXPECT_EQ((UINT)WMX_GOTO_LINE, JumpWindows::Got()[0].message);
  EXPECT_EQ(3u, JumpWindows::Got()[0].wParam);    // the column
  EXPECT_EQ(12, JumpWindows::Got()[0].lParam);    // the line
  EXPECT_EQ(12u, editor.lastLine);
  EXPECT_EQ((uint64_t)(uintptr_t)other, editor.stack[0].window);
  // The test sets no caret, so 4 and 2 are the position FakeEditor comes with. The origin is the
  // place the jump left, not its target.
  EXPECT_EQ(4, editor.stack[0].line);
  EXPECT_EQ(2, editor.stack[0].column);

  // A tags line's pattern is handed over instead of a line.
  editor.activated.clear();
  EXPECT_EQ(1, TagJump(&editor.host, "main\ta.c\t/^int main()$/", nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(std::vector<std::string>{"int main()"}, editor.patterns);
  // The line is 0 when a pattern is handed over, so the value 12 of the first jump must not
  // survive.
  EXPECT_EQ(0u, editor.lastLine);
  // The list was not cleared after the first jump, so a count still at 1 proves that no second
  // message was posted for the pattern.
  EXPECT_EQ(1u, JumpWindows::Got().size());
  DestroyWindow(other);
  DestroyWindow(shower);
}

TEST_F(TagJumpTest, ResultWindowGetsTheFile) {
  File("a.c");
  HWND result = JumpWindows::Make();
  FakeEditor editor;
  // Passing a result window turns the jump into a request to open the file, noted as path, line
  // and column: "a.c:8:2" gives |8|2. No editor is started.
  EXPECT_EQ(1, TagJump(&editor.host, "a.c:8:2", nullptr, 0, 0, nullptr, result, nullptr, 0));
  EXPECT_TRUE(editor.started.empty());
  EXPECT_EQ(std::vector<std::string>{dir + "\\a.c|8|2"}, editor.openRequests);
  DestroyWindow(result);
}

TEST(TagJumpStack, KeepsThirtyAndGoesBack) {
  FakeEditor editor;
  HWND window = JumpWindows::Make();
  editor.frame = window;
  // One save more than the stack holds. The newest entry sits at index 0, so after 31 saves index
  // k holds row 31 - k: index 1 has 30 and index 29, the last, has 2. Index 0 has 0 because its
  // row was too large.
  for (uint32_t i = 1; i <= 31; ++i) {
    editor.caretRow = i == 31 ? 70000 : i;   // a row above 65535 goes as row 0, column 0
    editor.caretColumn = i;
    SaveJumpOrigin(&editor.host);
  }
  EXPECT_EQ(0, editor.stack[0].line);
  EXPECT_EQ(0, editor.stack[0].column);
  EXPECT_EQ(30, editor.stack[1].line);
  EXPECT_EQ(2, editor.stack[TAGJUMP_STACK_DEPTH - 1].line);   // the first one is lost

  // A static can be used by the lambda without a capture, and a lambda without captures is what
  // converts to a plain function pointer. It is set to 0 separately since a static keeps its value
  // when the test is repeated in one process.
  static int saved;
  saved = 0;
  editor.host.SaveCaretAndTop = [](TAGJUMP_HOST*) { ++saved; };
  // The back jump has to work without this callback.
  editor.host.ActivateForJump = nullptr;
  JumpWindows::Got().clear();
  // The top entry holds 0 and 0 from the oversized row, so it gets values that can be recognised
  // in the message.
  editor.stack[0].line = 5;
  editor.stack[0].column = 6;
  BackTagJump(&editor.host);
  ASSERT_EQ(1u, JumpWindows::Got().size());
  EXPECT_EQ((UINT)WMX_GOTO_POS, JumpWindows::Got()[0].message);
  EXPECT_EQ(6u, JumpWindows::Got()[0].wParam);
  EXPECT_EQ(5, JumpWindows::Got()[0].lParam);
  EXPECT_EQ(1, saved);
  // Going back takes the top entry off: the others move up by one, 30 comes to the front, and the
  // freed last slot is cleared.
  EXPECT_EQ(30, editor.stack[0].line);
  EXPECT_EQ(0u, editor.stack[TAGJUMP_STACK_DEPTH - 1].window);

  // A window that is gone: a beep, and the stack stays.
  DestroyWindow(window);
  FakeEditor gone;
  gone.stack[0].window = (uint64_t)(uintptr_t)window;
  gone.stack[0].line = 9;
  BackTagJump(&gone.host);
  EXPECT_EQ(1, gone.beeps);
  EXPECT_EQ(9, gone.stack[0].line);
}

TEST_F(TagJumpTest, CommandOnTheCaretLine) {
  File("a.c");
  File("\x93\xFA\x96\x7B.c");   // a name in code page 932
  {
    BoxAnswers boxes;
    FakeEditor editor;
    // For an empty line the box shows the bare sentence, without the "Jump content" part that
    // TagJump adds in its own failure text.
    EXPECT_EQ(0, TagJumpCommand(&editor.host, "", 0, 0, 0));
    ASSERT_EQ(1u, boxes.Seen().size());
    EXPECT_EQ("File name not found.", Narrow(boxes.Seen()[0].text));
    EXPECT_EQ(0u, editor.lastLine);
  }
  {
    FakeEditor editor;
    const char line[] = "a.c(3)\0: x";   // a zero byte becomes a blank
    // The length is passed explicitly as sizeof minus the terminator, 10 bytes here. Measured with
    // strlen the line would end after 6, at the embedded zero.
    EXPECT_EQ(1, TagJumpCommand(&editor.host, line, sizeof line - 1, 0, 0));
    ASSERT_EQ(1u, editor.started.size());
    EXPECT_NE(std::string::npos, editor.started[0].find("/j3,0 "));
  }
  {
    FakeEditor editor;   // a UTF-8 document
    const char line[] = "\xE6\x97\xA5\xE6\x9C\xAC.c(4)";
    // Passing CP_UTF8 makes the command convert the line: two characters of three bytes each must
    // arrive as the two double-byte characters the file was created with.
    EXPECT_EQ(1, TagJumpCommand(&editor.host, line, sizeof line - 1, CP_UTF8, 0));
    ASSERT_EQ(1u, editor.started.size());
    EXPECT_EQ("/!3 /m3 /#10,20,3 /j4,0 \"" + dir + "\\\x93\xFA\x96\x7B.c\"", editor.started[0]);
  }
}

TEST_F(TagJumpTest, TagsFileLines) {
  File("a.c");
  File("sub\\b.c");
  // Small on purpose: of the 26 letters in the long case 15 fit, and the last byte is for the
  // terminator.
  char pattern[16];
  struct {
    std::string text;
    int accepted;
    const char* pattern;
  } cases[] = {
      {"main\ta.c\t/^int main(void)$/", 1, "int main(void)"},
      {"main\ta.c\t12", 1, ""},
      {"main\tsub\\b.c\t/^x$/", 1, "x"},
      {"main\t" + dir + "\\a.c\t/^y/", 1, "y"},          // a drive path as it is
      {"main\tmissing.c\t/^x$/", 0, ""},
      {"main\ta.c", 0, ""},                             // no second TAB
      {"main a.c(12) : int\tx\ty", 0, ""},              // a compiler message whose TAB comes later
      {"m\ta.c\t/^\"q\\\\\"/", 1, "\"\"q\\\"\""},       // quotes doubled, a backslash takes the next byte
      {"m\ta.c\t/^abcdefghijklmnopqrstuvwxyz$/", 1, "abcdefghijklmno"},   // cut at the buffer
      {"m\ta.c\t/^\x93\xFA\x96\x7B$/", 1, "\x93\xFA\x96\x7B"},  // double-byte characters whole
  };
  // Acceptance needs a second TAB right after the file name and a file that exists below the given
  // folder. In the case with quotes, two backslashes leave one and each quote is doubled, so that
  // the pattern can stand inside a quoted option.
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.accepted, ParseTagsFileLine(c.text.c_str(), pattern, sizeof pattern, dir.c_str()));
    // For a refused line the content of pattern is not tested, so callers should not rely on it.
    if (c.accepted) {
      EXPECT_STREQ(c.pattern, pattern);
    }
  }
}

TEST_F(TagJumpTest, TagsFileNamesOfTheSetting) {
  File("Tags");
  File("other");
  File("up\\Tags");
  Folder("up\\x");
  Folder("up\\x\\y");
  FakeEditor editor;
  // Three names, separated by blanks: one found, one missing and one as a quoted full path. They
  // are asked for by index below.
  std::string setting = "Tags missing \"" + dir + "\\other\"";
  CopyTextBounded(editor.lookup.tagsSetting, setting.c_str(), sizeof editor.lookup.tagsSetting);
  char path[TAGJUMP_FOLDER_BYTES], folder[TAGJUMP_FOLDER_BYTES];
  EXPECT_EQ(1, ResolveTagJumpPath(&editor.host, 0, path, folder));
  EXPECT_EQ(dir + "\\Tags", std::string(path));
  EXPECT_EQ(dir, std::string(folder));
  // A name without a file still returns 1, with an empty path. The result 0 means that the index
  // is past the last name, so a caller can count up until 0 and pass over the empty ones.
  EXPECT_EQ(1, ResolveTagJumpPath(&editor.host, 1, path, folder));
  EXPECT_STREQ("", path);
  EXPECT_EQ(1, ResolveTagJumpPath(&editor.host, 2, path, folder));
  EXPECT_EQ(dir + "\\other", std::string(path));
  EXPECT_EQ(0, ResolveTagJumpPath(&editor.host, 3, path, folder));

  // From a folder below: only when parent folders may be searched.
  SetCurrentDirectoryA((dir + "\\up\\x\\y").c_str());
  editor.lookup.tagsSetting[0] = 0;   // "Tags"
  EXPECT_EQ(1, ResolveTagJumpPath(&editor.host, 0, path, folder));
  EXPECT_STREQ("", path);
  editor.lookup.searchParentFolders = 1;
  EXPECT_EQ(1, ResolveTagJumpPath(&editor.host, 0, path, folder));
  // The search climbs from y over x to up and stops at the first hit, although another Tags lies
  // one folder higher. The folder returned is where the file was found, not where the search
  // began.
  EXPECT_EQ(dir + "\\up\\Tags", std::string(path));
  EXPECT_EQ(dir + "\\up", std::string(folder));
  char now[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, now);
  // Climbing must not leave the process in one of the parent folders.
  EXPECT_EQ(dir + "\\up\\x\\y", std::string(now));
}

TEST(TagJumpPieces, FileArgumentOfACommandLine) {
  struct {
    const char* before;
    const char* path;
    int size;
    int appended;
    const char* after;
  } cases[] = {
      {"/j3,0 ", "C:\\a b\\x.c", 64, 1, "/j3,0 \"C:\\a b\\x.c\""},   // blanks stay inside one name
      {"", "/x.c", 64, 1, "\"\\x.c\""},                                  // never an option
      {"", "-x.c", 64, 1, "\"-x.c\""},
      {"", "a\"b", 64, 0, ""},                                             // a quote would end it
      {"/j ", "C:\\x.c", 11, 0, "/j "},                                   // does not fit
      {"/j ", "C:\\x.c", 12, 1, "/j \"C:\\x.c\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    char line[64];
    snprintf(line, sizeof line, "%s", c.before);
    // The limit counts the terminator: "/j " has 3 bytes and the quoted name 8, so with the zero
    // 12 are needed, and 11 is refused. A refusal returns 0 and leaves the line as it was. The
    // leading "/" of "/x.c" turns into a backslash.
    EXPECT_EQ(c.appended, AppendEditorFileArgument(line, c.size, c.path));
    EXPECT_STREQ(c.after, line);
  }
}

TEST(TagJumpPieces, MethodDeclarationBeforeTheName) {
  struct {
    const char* text;
    int name;   // offset of the name
    int expected;
  } cases[] = {
      {"- (void)run", 8, 1},
      {"  +  (id) make", 10, 1},
      {"-(NSString *)name", 13, 1},
      {"- (void) run", 9, 1},
      {"- void run", 7, 0},       // no parenthesis
      {"int run", 4, 0},
      {"- (void)x run", 10, 0},   // more than blanks after ")"
      {"- (void", 7, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The arguments are the start of the text, its end and the place of the name. Before the name
    // must come a sign, a type in parentheses and nothing but blanks in between. In the last case
    // the name's offset 7 equals the text length, so the name pointer may also be the end.
    EXPECT_EQ(c.expected, IsMethodDeclPrefix(c.text, c.text + strlen(c.text), c.text + c.name));
  }
}

}  // namespace
