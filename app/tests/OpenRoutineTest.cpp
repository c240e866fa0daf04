// The command lines the open routine gives a new editor, read back by the editor's own
// command-line parser: what one window asks for is what the next one gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "app/Document.h"
#include "app/tests/LocalInstance.h"

namespace {

struct LineCase {
  const char* name;
  OpenRequest request;
  const char* file;
  const char* rest;
  int quote;
  const char* expected;
};

OpenRequest Request(uint8_t readOnly, uint8_t browse, uint8_t webMode, uint8_t encoding, uint8_t newWindow,
                    uint8_t partial = 0, int64_t start = 0, int64_t length = 0, int mode = 0, uint8_t fixed = 0) {
  OpenRequest r = {};
  r.readOnly = readOnly;
  r.browse = browse;
  r.webMode = webMode;
  r.encoding = encoding;
  r.newWindow = newWindow;
  r.partial = partial;
  r.partStart = start;
  r.partLength = length;
  r.partMode = mode;
  r.encodingFixed = fixed;
  return r;
}

const LineCase kLines[] = {
    {"plain", Request(0, 0, 0, 0, 0), "C:\\d\\a.txt", "", 0, "VESSA.EXE /#0,0 C:\\d\\a.txt"},
    {"blanks are quoted", Request(0, 0, 0, 0, 0), "C:\\my docs\\a b.txt", "", 0,
     "VESSA.EXE /#0,0 \"C:\\my docs\\a b.txt\""},
    {"outside names are quoted", Request(0, 0, 0, 0, 0), "C:\\d\\a.txt", "", 1, "VESSA.EXE /#0,0 \"C:\\d\\a.txt\""},
    {"read-only", Request(1, 0, 0, 0, 0), "C:\\d\\a.txt", "", 0, "VESSA.EXE /#0,0 /r C:\\d\\a.txt"},
    {"browse and new window", Request(0, 1, 0, 0, 1), "C:\\d\\a.txt", "", 0, "VESSA.EXE /#0,0 /b /n C:\\d\\a.txt"},
    {"web browse", Request(0, 0, 2, 0, 0), "http://x/", "", 0, "VESSA.EXE /#0,0 /wb http://x/"},
    {"web source", Request(0, 0, 1, 0, 0), "http://x/", "", 0, "VESSA.EXE /#0,0 /ws http://x/"},
    {"web browse unchecked", Request(0, 0, 3, 0, 0), "http://x/", "", 0, "VESSA.EXE /#0,0 /ws http://x/"},
    {"part of a big file", Request(0, 0, 0, 0, 0, 1, 0, 1048576, 2), "C:\\d\\big.txt", "", 0,
     "VESSA.EXE /#0,0 /l0,1048576,2 C:\\d\\big.txt"},
    {"encoding", Request(0, 0, 0, 3, 0), "C:\\d\\a.txt", "", 0, "VESSA.EXE /#0,0 /f3 C:\\d\\a.txt"},
    {"fixed encoding", Request(0, 0, 0, 6, 0, 0, 0, 0, 0, 1), "C:\\d\\a.txt", "", 0,
     "VESSA.EXE /#0,0 /f@6 C:\\d\\a.txt"},
    {"further names follow", Request(0, 0, 0, 0, 0), "C:\\d\\a.txt", "b.txt \"c d.txt\"", 0,
     "VESSA.EXE /#0,0 \"C:\\d\\a.txt\" b.txt \"c d.txt\""},
};

class EditorCommandLine_ : public ::testing::TestWithParam<LineCase> {};

TEST_P(EditorCommandLine_, CarriesTheRequest) {
  const LineCase& c = GetParam();
  LocalInstance local;
  char line[2100];
  ASSERT_TRUE(FormatEditorCommandLine(local.get(), &c.request, c.file, c.rest, c.quote, 0, 0, line, sizeof line));
  EXPECT_STREQ(line, c.expected);

  // The new editor reads the same request back.
  auto parsed = std::make_unique<EditorCommandLine>();
  CommandLineContext context = {0, SW_SHOWNORMAL, 0};
  ParseEditorCommandLine(line + strlen("VESSA.EXE "), &context, parsed.get());
  EXPECT_EQ(parsed->invalidCount, 0);
  EXPECT_EQ(parsed->readOnly, c.request.readOnly);
  EXPECT_EQ(parsed->browse, c.request.browse);
  EXPECT_EQ(parsed->partGiven, c.request.partial);
  if (c.request.partial) {
    EXPECT_EQ(parsed->partStart, c.request.partStart);
    EXPECT_EQ(parsed->partLength, c.request.partLength);
  }
  if (c.request.encoding) {
    EXPECT_EQ(parsed->encodingKind, c.request.encoding);
  }
  EXPECT_STREQ(parsed->fileName, c.file);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorCommandLine_, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The opener's tab-start word goes to the new editor inverted, as the "/!" option in
// front of the others, and the editor started reads it as its tab start.
TEST(EditorCommandLine, TheTabStartWordGoesOnInverted) {
  LocalInstance local;
  OpenRequest none = {};
  const struct {
    int tabStart;
    const char* line;
    int mode;
  } cases[] = {{0, "VESSA.EXE /!2 /#0,0 C:\\d\\a.txt", 2}, {1, "VESSA.EXE /!1 /#0,0 C:\\d\\a.txt", 1}};
  for (const auto& c : cases) {
    char line[2100];
    ASSERT_TRUE(FormatEditorCommandLine(local.get(), &none, "C:\\d\\a.txt", "", 0, 0, 0, line, sizeof line, c.tabStart));
    EXPECT_STREQ(line, c.line);
    auto parsed = std::make_unique<EditorCommandLine>();
    CommandLineContext context = {0, SW_SHOWNORMAL, 0};
    ParseEditorCommandLine(line + strlen("VESSA.EXE "), &context, parsed.get());
    EXPECT_EQ(parsed->fTabStart, 1) << line;
    EXPECT_EQ(parsed->nTabStartMode, c.mode) << line;
  }
}

// A name that begins with "/" (from a drop or another process) is never read as an
// option by the editor it is passed to: it goes as the full path it names.
TEST(EditorCommandLine, ANameThatLooksLikeAnOptionStaysAName) {
  LocalInstance local;
  OpenRequest none = {};
  for (const char* name : {"/x macro.mac", "/o calc.exe", "/r"}) {
    char line[2100];
    ASSERT_TRUE(FormatEditorCommandLine(local.get(), &none, name, "", 1, 0, 0, line, sizeof line));
    auto parsed = std::make_unique<EditorCommandLine>();
    CommandLineContext context = {0, SW_SHOWNORMAL, 0};
    ParseEditorCommandLine(line + strlen("VESSA.EXE "), &context, parsed.get());
    EXPECT_EQ(parsed->startupMacroGiven, 0) << line;
    EXPECT_EQ(parsed->runRequestGiven, 0) << line;
    EXPECT_EQ(parsed->readOnly, 0) << line;
    EXPECT_EQ(parsed->invalidCount, 0) << line;
    std::string file = parsed->fileName;
    ASSERT_GE(file.size(), 3u) << line;
    EXPECT_EQ(file.substr(1, 2), ":\\") << "the full path of the name: " << file;
    EXPECT_EQ(file.substr(file.size() - (strlen(name) - 1)), std::string(name + 1)) << file;
  }
}

TEST(EditorCommandLine, TooSmallABufferBuildsNothing) {
  LocalInstance local;
  OpenRequest none = {};
  char line[24];
  EXPECT_FALSE(FormatEditorCommandLine(local.get(), &none, "C:\\a\\long name.txt", "", 0, 0, 0, line, sizeof line));
}

// The tab settings' rule for a file opened from the menu ("Separate Tab at Tarnwick
// Execution", bit 4): a new editor gets "/i " and no group of its own to join; the
// resident process and a common frame never ask for one, nor does a window outside tab mode.
TEST(EditorCommandLine, ANewTabGroupFollowsTheSeparateTabRule) {
  struct Case {
    const char* what;
    uint32_t tabEdit, separate;
    uint8_t resident, commonFrame;
    const char* expected;
  } cases[] = {
      {"rule on", 1, 4, 0, 0, "VESSA.EXE /i /#0,0 \"C:\\a.txt\""},
      {"rule for drops only", 1, 1, 0, 0, "VESSA.EXE /#0,0,3 \"C:\\a.txt\""},
      {"tab mode off", 0, 4, 0, 0, "VESSA.EXE /#0,0 \"C:\\a.txt\""},
      {"resident", 1, 4, 1, 0, "VESSA.EXE /#0,0,3 \"C:\\a.txt\""},
      {"common frame", 1, 4, 0, 1, "VESSA.EXE /#0,0,3 \"C:\\a.txt\""},
  };
  for (const Case& c : cases) {
    LocalInstance local;
    EditorInstance* instance = local.get();
    instance->config.live.fields.env.TabEdit = c.tabEdit;
    instance->config.live.fields.env.TabEditEx2 = c.separate;
    instance->fResident = c.resident;
    instance->fCommonFrame = c.commonFrame;
    instance->nTabGroup = 3;
    OpenRequest none = {};
    char line[2100];
    ASSERT_TRUE(FormatEditorCommandLine(instance, &none, "C:\\a.txt", "", 1, 0, 0, line, sizeof line)) << c.what;
    EXPECT_STREQ(line, c.expected) << c.what;
  }
}

struct PartCase {
  int64_t size;
  int on;
  int limitKb;
  int expectPartial;
  int64_t expectLength;
};

// Big files open as a part: the limit or a tenth of the file, whichever is smaller.
TEST(EditorCommandLine, BigFilesOpenInPart) {
  const PartCase cases[] = {
      {20971520, 1, 1024, 1, 1048576},  // a tenth is larger than the limit
      {5242880, 1, 1024, 1, 524288},    // a tenth is smaller
      {1048575, 1, 1024, 0, 0},         // below the limit
      {20971520, 0, 1024, 0, 0},        // the option is off
  };
  for (const PartCase& c : cases) {
    LocalInstance local;
    EnvFields& env = local.get()->config.live.fields.env;
    env.AutoBigFlags[0] = static_cast<uint8_t>(c.on);
    env.AutoBigSize = c.limitKb;
    env.AutoBigRest = 2;
    OpenRequest request = {};
    EXPECT_EQ(ChoosePartialOpen(local.get(), &request, c.size), c.expectPartial) << c.size;
    EXPECT_EQ(request.partial, c.expectPartial);
    EXPECT_EQ(request.partStart, 0);
    EXPECT_EQ(request.partLength, c.expectLength) << c.size;
    if (c.expectPartial) {
      EXPECT_EQ(request.partMode, 2);
      char line[2100];
      ASSERT_TRUE(FormatEditorCommandLine(local.get(), &request, "C:\\big.txt", "", 0, 0, 0, line, sizeof line));
      char option[64];
      snprintf(option, sizeof option, "/l0,%lld,2 ", static_cast<long long>(c.expectLength));
      EXPECT_NE(strstr(line, option), nullptr) << line;
    }
  }
}

// The "/a" arguments of a start go in front of the files after the first, quoted so that
// the command line reads them back as they were.
TEST(EditorCommandLine, MacroArgumentsGoBeforeTheFiles) {
  struct Case {
    std::vector<std::string> args;
    const char* text;
    const char* expect;
    const char* file;   // the name the new editor opens
  };
  const Case cases[] = {
      {{}, "b.txt", "b.txt", "b.txt"},
      {{"one"}, "b.txt", "/a\"one\" b.txt", "b.txt"},
      {{"a \"q\" b", ""}, "\"c d.txt\"", "/a\"a \"\"q\"\" b\" /a\"\" \"c d.txt\"", "c d.txt"},
  };
  for (const Case& c : cases) {
    std::vector<char*> args;
    for (const std::string& a : c.args) args.push_back(const_cast<char*>(a.c_str()));
    char* built = WithMacroArguments(args.data(), static_cast<int>(args.size()), c.text);
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(built, c.expect);
    // What a new editor's command line makes of it: the arguments as they were given.
    auto parsed = std::make_unique<EditorCommandLine>();
    CommandLineContext context = {0, SW_SHOWNORMAL, 0};
    ParseEditorCommandLine(built, &context, parsed.get());
    ASSERT_EQ(parsed->macroArgCount, static_cast<int>(c.args.size())) << built;
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(parsed->macroArgs[i], c.args[i]) << built;
    EXPECT_STREQ(parsed->fileName, c.file) << built;
    TW_FREE(built);
  }
}

}  // namespace
