// Building a run request from a command line: the program's full path, redirections,
// "%" codes written as safe arguments, detail options, and the "/O" option text that
// carries a request to a new editor window.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "shell/CommandLine.h"
#include "macro/RunCommand.h"

namespace {

std::string ChildPath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *strrchr(path, '\\') = 0;
  return std::string(path) + "\\RunReachChild.exe";
}

struct RunFixture : ::testing::Test {
  RunHost host{};
  RunState rs{};
  RUN_REQUEST r{};
  void SetUp() override {
    rs.host = &host;
    strcpy(host.documentPath, "c:\\docs\\my file.txt");
    host.caretLine = 12;
    host.caretColumn = 5;
  }
  // The arguments part of the rebuilt command line (after the program's path).
  std::string Arguments() {
    std::string line = r.commandLine, program = ChildPath();
    if (line.compare(0, program.size(), program) != 0) return "<" + line + ">";
    line.erase(0, program.size());
    return line.empty() ? line : line.substr(1);
  }
};

TEST_F(RunFixture, RedirectionsAndCodesBecomeKindsAndText) {
  struct {
    const char* arguments;
    bool selection;
    const char* rebuilt;
    int input, output;
    const char* inputFile;
    const char* outputFile;
  } cases[] = {
      {"a <con >con", false, "a", RUN_IN_DOCUMENT, RUN_OUT_NEW_WINDOW, "", ""},
      {"a <con >con", true, "a", RUN_IN_SELECTION, RUN_OUT_SELECTION, "", ""},
      {">>log.txt x", false, "x", RUN_IN_NONE, RUN_OUT_APPEND, "", "log.txt"},
      {"> out.txt", false, "", RUN_IN_NONE, RUN_OUT_FILE, "", "out.txt"},
      {"<%F", false, "", RUN_IN_FILE, RUN_OUT_NEW_WINDOW, "C:\\docs\\my file.txt", ""},
      {"<in.txt -v", false, "-v", RUN_IN_FILE, RUN_OUT_NEW_WINDOW, "in.txt", ""},
      {"%L:%c", false, "12:5", RUN_IN_NONE, RUN_OUT_NEW_WINDOW, "", ""},
      {"\"a<b >c\" %%x %X", false, "\"a<b >c\" %x %X", RUN_IN_NONE, RUN_OUT_NEW_WINDOW, "", ""},
      {"%B", false, "\"my file.txt\"", RUN_IN_NONE, RUN_OUT_NEW_WINDOW, "", ""},
      {"%N.obj", false, "\"my file\".obj", RUN_IN_NONE, RUN_OUT_NEW_WINDOW, "", ""},
      {"%D", false, "C:\\docs", RUN_IN_NONE, RUN_OUT_NEW_WINDOW, "", ""},
      {"\"-o%B\"", false, "\"-omy file.txt\"", RUN_IN_NONE, RUN_OUT_NEW_WINDOW, "", ""},
  };
  for (const auto& c : cases) {
    host.hasSelection = c.selection;
    std::string command = "RunReachChild " + std::string(c.arguments);
    ASSERT_EQ(BuildRunCommandLine(&rs, &r, command.c_str(), 0, nullptr), 1) << c.arguments;
    EXPECT_EQ(Arguments(), c.rebuilt) << c.arguments;
    EXPECT_EQ(r.inputKind, c.input) << c.arguments;
    // The test child has no icon: without a redirection its output opens a new window.
    EXPECT_EQ(r.outputKind, c.output) << c.arguments;
    EXPECT_STREQ(r.inputFile, c.inputFile) << c.arguments;
    EXPECT_STREQ(r.outputFile, c.outputFile) << c.arguments;
    EXPECT_EQ(r.console, 0u);
  }
}

TEST_F(RunFixture, UnknownProgramRunsAsWritten) {
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, "no-such-program-here <con %F", 0, nullptr), 1);
  EXPECT_STREQ(r.commandLine, "no-such-program-here <con %F");
  EXPECT_EQ(r.inputKind, 0);
  host.captureErrors = 1;
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, "no-such-program-here", 0, nullptr), 1);
  EXPECT_EQ(r.errorKind, RUN_OUT_AUTO);
}

// Document names go in as one argument each; where cmd.exe runs the line its characters
// are escaped too, so a name cannot add commands.
TEST_F(RunFixture, DocumentNamesCannotSplitOrInject) {
  struct {
    const char* path;
    const char* plain;   // %F for a program
    const char* shell;   // %F for cmd.exe
  } cases[] = {
      {"c:\\a b\\x.txt", "\"C:\\a b\\x.txt\"", "\"C:\\a b\\x.txt\""},
      {"c:\\t\\x&del y.txt", "\"C:\\t\\x&del y.txt\"", "^\"C:\\t\\x^&del y.txt^\""},
      {"c:\\t\\a^b|c.txt", "\"C:\\t\\a^b|c.txt\"", "^\"C:\\t\\a^^b^|c.txt^\""},
      {"c:\\t\\q\"uote", "\"C:\\t\\q\\\"uote\"", "^\"C:\\t\\q\\^\"uote^\""},
      {"c:\\t\\plain.txt", "C:\\t\\plain.txt", "C:\\t\\plain.txt"},
      {"c:\\t\\100%.txt", "\"C:\\t\\100%.txt\"", "^\"C:\\t\\100^%.txt^\""},
  };
  char cmd[MAX_PATH];
  GetSystemDirectoryA(cmd, MAX_PATH);
  strcat(cmd, "\\cmd.exe");
  for (const auto& c : cases) {
    strcpy(host.documentPath, c.path);
    ASSERT_EQ(BuildRunCommandLine(&rs, &r, "RunReachChild args %F", 0, nullptr), 1);
    EXPECT_EQ(Arguments(), std::string("args ") + c.plain) << c.path;
    std::string shellLine = std::string("\"") + cmd + "\" /c echo %F";
    ASSERT_EQ(BuildRunCommandLine(&rs, &r, shellLine.c_str(), 0, nullptr), 1);
    EXPECT_EQ(r.console, 1u);
    std::string line = r.commandLine;
    EXPECT_EQ(line.substr(line.find("/c echo ") + 8), c.shell) << c.path;
  }
}

TEST_F(RunFixture, LongLinesAreKeptWholeOrRefused) {
  std::string argument(1500, 'a');
  std::string command = "RunReachChild " + argument;
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, command.c_str(), 0, nullptr), 1);
  EXPECT_EQ(Arguments(), argument);   // well past 1023 bytes
  std::string tooLong = "RunReachChild " + std::string(2100, 'b');
  EXPECT_EQ(BuildRunCommandLine(&rs, &r, tooLong.c_str(), 0, nullptr), 0);
  EXPECT_EQ(RunProgram(&rs, tooLong.c_str(), 0, nullptr), RUN_FAILED);
  // The path grows the line: what no longer fits the field is refused, never cut.
  std::string nearly = "RunReachChild " + std::string(2060, 'c');
  EXPECT_EQ(BuildRunCommandLine(&rs, &r, nearly.c_str(), 0, nullptr), 0);
}

TEST_F(RunFixture, DetailOptionsReplaceTheScan) {
  EXEC_PROGRAM_OPTIONS o{};
  o.flags = 1 | (EXEC_FOLDER_PROGRAM << EXEC_FOLDER_SHIFT) | (2 << EXEC_SHOW_SHIFT) | EXEC_WAIT;
  o.input = RUN_IN_FILE | (RUN_ENC_UTF8 << EXEC_ENCODING_SHIFT);
  o.output = RUN_OUT_AUTO;
  o.error = RUN_OUT_AUTO;
  wcscpy(o.inputFile, L"in.txt");
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, "RunReachChild <x >y %B", 1, &o), 1);
  EXPECT_EQ(Arguments(), "<x >y \"my file.txt\"");   // no redirection analysis, codes still
  EXPECT_EQ(r.inputKind, RUN_IN_FILE);
  EXPECT_STREQ(r.inputFile, "in.txt");
  EXPECT_EQ(r.outputKind, RUN_OUT_NEW_WINDOW);
  EXPECT_EQ(r.errorKind, RUN_OUT_AUTO);   // same as the output
  EXPECT_EQ(r.encoding, static_cast<uint32_t>(RUN_ENC_UTF8));
  EXPECT_EQ(r.showMode, 2u);
  EXPECT_EQ(r.waitForEnd, 1u);
  std::string folder = ChildPath();
  folder.erase(folder.rfind('\\'));
  EXPECT_STREQ(r.folder, folder.c_str());
  // Without the detail bits the options are ignored.
  o.flags = 0;
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, "RunReachChild >y", 1, &o), 1);
  EXPECT_EQ(r.outputKind, RUN_OUT_FILE);
}

TEST_F(RunFixture, EmptyFreshWindowTakesAutomaticOutputButNotAnExplicitNewWindow) {
  static int reused;
  reused = 0;
  host.reuseEmptyWindow = [](RunHost*, const char*) { return ++reused, 1; };
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, "RunReachChild x", 0, nullptr), 1);
  EXPECT_EQ(r.outputKind, RUN_OUT_CARET);
  EXPECT_EQ(rs.executing, 1);
  EXEC_PROGRAM_OPTIONS o{};
  o.flags = 1;
  o.output = RUN_OUT_NEW_WINDOW;
  ASSERT_EQ(BuildRunCommandLine(&rs, &r, "RunReachChild x", 1, &o), 1);
  EXPECT_EQ(r.outputKind, RUN_OUT_NEW_WINDOW);
  EXPECT_EQ(reused, 1);
}

TEST(RunOption, RoundTripsThroughTheCommandLineParser) {
  struct {
    int input, output, error;
    unsigned encoding;
    std::string command;
  } cases[] = {
      {RUN_IN_DOCUMENT, RUN_OUT_NEW_WINDOW, RUN_OUT_NONE, 2, "sort.exe /r"},
      {RUN_IN_FILE, RUN_OUT_APPEND, RUN_OUT_FILE, 6, "tool \"a b\""},
      {RUN_IN_NONE, RUN_OUT_CARET, RUN_OUT_AUTO, 0, "x " + std::string(1800, 'L')},
  };
  for (const auto& c : cases) {
    RUN_REQUEST r{};
    r.inputKind = c.input;
    r.outputKind = c.output;
    r.errorKind = c.error;
    r.encoding = c.encoding;
    r.console = 1;
    r.waitForEnd = 1;
    r.showMode = 13;
    strcpy(r.commandLine, c.command.c_str());
    strcpy(r.folder, "C:\\work dir");
    strcpy(c.input == RUN_IN_FILE ? r.inputFile : r.tempInputFile, "C:\\tmp\\TARN1.tmp");
    strcpy(r.outputFile, "C:\\out.txt");
    strcpy(r.errorFile, "C:\\err.txt");
    size_t need = EncodeRunOption(&r, nullptr, 0);
    std::string text(need + 1, '\0');
    ASSERT_EQ(EncodeRunOption(&r, &text[0], text.size()), need);
    text.resize(need);
    EXPECT_GT(need, c.command.size());
    CommandLineContext context{};
    EditorCommandLine* parsed = new EditorCommandLine;
    ParseEditorCommandLine(text.c_str(), &context, parsed);
    ASSERT_TRUE(parsed->runRequestGiven) << text.substr(0, 40);
    const RUN_REQUEST& p = parsed->runRequest;
    EXPECT_EQ(p.inputKind, c.input);
    EXPECT_EQ(p.outputKind, c.output == RUN_OUT_NEW_WINDOW ? RUN_OUT_CARET : c.output);
    EXPECT_EQ(p.errorKind, c.error);
    EXPECT_EQ(p.encoding, c.encoding);
    EXPECT_EQ(p.console, 1u);
    EXPECT_EQ(p.waitForEnd, 1u);
    EXPECT_EQ(p.showMode, 13u);
    EXPECT_EQ(std::string(p.commandLine), c.command);   // whole, however long
    EXPECT_STREQ(p.folder, "C:\\work dir");
    EXPECT_STREQ(c.input == RUN_IN_FILE ? p.inputFile : p.tempInputFile, c.input ? "C:\\tmp\\TARN1.tmp" : "");
    EXPECT_STREQ(p.outputFile, "C:\\out.txt");
    EXPECT_STREQ(p.errorFile, "C:\\err.txt");
    delete parsed;
  }
}

TEST_F(RunFixture, StartRunChoosesThePlace) {
  static std::string started;
  host.startEditorWindow = [](RunHost*, const char* options) -> UINT_PTR {
    started = options;
    return 42;
  };
  r = RUN_REQUEST{};
  r.outputKind = RUN_OUT_FILE;
  EXPECT_EQ(StartRun(&rs, &r), RUN_HERE);
  r.outputKind = RUN_OUT_NEW_WINDOW;
  strcpy(r.commandLine, "prog x");
  EXPECT_EQ(StartRun(&rs, &r), RUN_NEW_WINDOW);
  EXPECT_EQ(started.compare(0, 2, "/O"), 0);
  EXPECT_NE(started.find("\tprog x\t"), std::string::npos);
  // No output pane: the message, then a new window.
  static std::string box;
  host.messageBox = [](RunHost*, const char* text, const char*, UINT) { return box = text, IDOK; };
  r = RUN_REQUEST{};
  r.outputKind = RUN_OUT_PANE;
  EXPECT_EQ(StartRun(&rs, &r), RUN_NEW_WINDOW);
  EXPECT_EQ(box, "Create Output-pane error.(3)");
  host.sendToOutputPane = [](RunHost*, const RUN_REQUEST* q) { return q->outputKind == RUN_OUT_CARET ? 1 : 0; };
  r = RUN_REQUEST{};
  r.outputKind = RUN_OUT_PANE;
  EXPECT_EQ(StartRun(&rs, &r), RUN_IN_PANE);
}

}  // namespace
