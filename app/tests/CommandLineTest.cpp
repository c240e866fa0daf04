#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/CommandLine.h"
#include "search/GrepHandOver.h"

namespace {

std::unique_ptr<EditorCommandLine> Parse(const char* text, CommandLineContext context = {0, 5, 0}) {
  auto record = std::make_unique<EditorCommandLine>();
  ParseEditorCommandLine(text, &context, record.get());
  return record;
}

std::string Rest(const char* text, const EditorCommandLine& r) { return std::string(text + r.restOffset); }

TEST(CommandLine, OptionsAreCaseInsensitiveAndMayTouch) {
  const char* text = "/R/j10 file.txt";
  auto r = Parse(text);
  EXPECT_EQ(r->readOnly, 1);
  EXPECT_EQ(r->jumpKind, kJumpByteColumn);
  EXPECT_EQ(r->jumpLine, 10);
  EXPECT_STREQ(r->fileName, "file.txt");
  EXPECT_EQ(r->loadAtOnce, 1);
}

TEST(CommandLine, JumpForms) {
  struct Case {
    const char* text;
    int kind, line, column;
  } cases[] = {
      {"/jx10,5 a", kJumpDisplayColumn, 10, 5}, {"/j10,5 a", kJumpByteColumn, 10, 5},
      {"/je a", kJumpEnd, 0, 0},               {"/j \"12\" a", kJumpByteColumn, 12, 0},
      {"/j7,70000 a", kJumpByteColumn, 7, 70000 & 0xFFFF},  // the column is 16 bits wide
  };
  for (const Case& c : cases) {
    auto r = Parse(c.text);
    EXPECT_EQ(r->jumpKind, c.kind) << c.text;
    EXPECT_EQ(r->jumpLine, c.line) << c.text;
    EXPECT_EQ(r->jumpColumn, c.column) << c.text;
    EXPECT_STREQ(r->fileName, "a") << c.text;
  }
}

TEST(CommandLine, EncodingOption) {
  struct Case {
    const char* text;
    int kind;
    int automatic;
  } cases[] = {
      {"/fu8", 6, 0},  {"/fU8", 6, 0},  {"/f0", 0, 1},   {"/fx", 0, 1},    {"/fs", 1, 0},   {"/fe", 3, 0},
      {"/fj", 4, 0},   {"/fa", 8, 0},   {"/fb", 26, 0},  {"/fc", 9, 0},    {"/fcs", 9, 0},  {"/fcT", 10, 0},
      {"/fk", 11, 0},  {"/fu", 2, 0},   {"/fu7", 5, 0},  {"/fub", 7, 0},   {"/fu32", 27, 0}, {"/fu32b", 28, 0},
      {"/f27", 27, 0}, {"/f@u8", 6, 0},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.text);
    EXPECT_EQ(r->encodingKind, c.kind) << c.text;
    EXPECT_EQ(r->encodingAuto, c.automatic) << c.text;
  }
}

TEST(CommandLine, FileNames) {
  struct Case {
    const char* text;
    const char* name;
    const char* rest;
  } cases[] = {
      {"C:\\My Files\\a.txt D:\\b.txt", "C:\\My Files\\a.txt", "D:\\b.txt"},
      {"C:\\My Files\\a b.txt", "C:\\My Files\\a b.txt", ""},
      {"\"C:\\x y\\z.txt\" ; \"d.txt\"", "C:\\x y\\z.txt", "\"d.txt\""},
      {"a.txt \\\\server\\share\\b", "a.txt", "\\\\server\\share\\b"},
      {"...", "", ""},
      {"..", "..", ""},
      {"name.", "name", ""},
      {"file:///C:/x.txt", "C:/x.txt", ""},
      // 表 (95 5C) and ソ (83 5C) keep their trail bytes; the path is one name.
      {"C:\\\x95\x5C\\\x83\x5C.txt", "C:\\\x95\x5C\\\x83\x5C.txt", ""},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.text);
    EXPECT_STREQ(r->fileName, c.name) << c.text;
    EXPECT_EQ(Rest(c.text, *r), c.rest) << c.text;
  }
}

TEST(CommandLine, UrlTakesTheWholeRest) {
  auto r = Parse("/r https://example.invalid/a b");
  EXPECT_EQ(r->isUrl, 1);
  EXPECT_STREQ(r->fileName, "https://example.invalid/a b");
}

TEST(CommandLine, OverlongFileNameIsRefused) {
  std::string text(1040, 'a');
  auto r = Parse(text.c_str());
  EXPECT_EQ(r->fileNameTooLong, 1);
  EXPECT_STREQ(r->fileName, "");
  std::string fits(1039, 'a');
  EXPECT_EQ(Parse(fits.c_str())->fileNameTooLong, 0);
}

TEST(CommandLine, InvalidOptionsAreListedAndParsingGoesOn) {
  auto r = Parse("/q /r x.txt");
  ASSERT_EQ(r->invalidCount, 1);
  EXPECT_EQ(r->invalid[0], 'q');
  EXPECT_EQ(r->readOnly, 1);
  EXPECT_STREQ(r->fileName, "x.txt");
}

TEST(CommandLine, MacroArgumentsStopAtThirtyOne) {
  std::string text;
  for (int i = 0; i < 32; ++i) text += "/a\"arg " + std::to_string(i) + "\"\"x\" ";
  auto r = Parse(text.c_str());
  EXPECT_EQ(r->macroArgCount, 31);
  EXPECT_STREQ(r->macroArgs[0], "arg 0\"x");
  EXPECT_STREQ(r->macroArgs[30], "arg 30\"x");
  EXPECT_STREQ(r->fileName, "");
}

TEST(CommandLine, WholeLineForms) {
  struct Case {
    const char* text;
    uint8_t EditorCommandLine::*flag;
  } cases[] = {
      {"/;", &EditorCommandLine::rearmHangCheck},   {"/& x", &EditorCommandLine::residentStart},
      {"/&&", &EditorCommandLine::releaseStartMutex}, {"/&&z", &EditorCommandLine::fNoTray},
      {"/- a", &EditorCommandLine::standbyStart},   {"/P\"f\"", &EditorCommandLine::printBatchStart},
      {"/Z", &EditorCommandLine::startResidentNoTray}, {"/forResident", &EditorCommandLine::forResident},
  };
  for (const Case& c : cases) EXPECT_EQ((*Parse(c.text)).*c.flag, 1) << c.text;
  EXPECT_EQ(Parse("/;")->noHangCheck, 1);
  EXPECT_EQ(Parse("/&")->noHangCheck, 1);
  EXPECT_EQ(Parse("/r")->noHangCheck, 0);
  auto standby = Parse("/- a");
  EXPECT_EQ(standby->noShow, 1);
  EXPECT_EQ(standby->nTabStartMode, 1);
}

TEST(CommandLine, PlacementAndTabs) {
  auto r = Parse("/#100,-200,3 /!2dn /(10,20,300,400) a");
  EXPECT_EQ(r->monitorPointGiven, 1);
  EXPECT_EQ(r->monitorX, 100);
  EXPECT_EQ(r->monitorY, -200);
  EXPECT_EQ(r->nTabGroup, 3);
  EXPECT_EQ(r->fTabStart, 1);
  EXPECT_EQ(r->nTabStartMode, 2);
  EXPECT_EQ(r->loadAtOnce, 1);
  EXPECT_EQ(r->rectGiven, 1);
  EXPECT_EQ(r->rectCx, 300);
  EXPECT_EQ(r->rectCy, 400);
  EXPECT_EQ(r->fPlacementGiven, 1);
  EXPECT_STREQ(r->fileName, "a");
  CommandLineContext shrink = {0, 5, 1};
  EXPECT_EQ(Parse("/(1,2)", shrink)->fPlacementGiven, 0);
  EXPECT_EQ(Parse("/i")->nTabGroup, -2);
  EXPECT_EQ(Parse("/!1m")->fHoldStartSignal, 1);
}

TEST(CommandLine, TextOptions) {
  auto r = Parse("/d\"C:\\Work Dir\" /x\"my macro.mac\" /p\"out.prn\" /cfoo.cpp /e:\"D:\\a.twdesk\" doc.txt");
  EXPECT_STREQ(r->currentDir, "c:\\Work Dir");
  EXPECT_STREQ(r->startupMacro, "my macro.mac");
  EXPECT_STREQ(r->printFile, "out.prn");
  // "/p FILE": the blank ends an empty print text, and FILE is the document.
  auto printed = Parse("/p doc.txt");
  EXPECT_EQ(printed->printGiven, 1);
  EXPECT_STREQ(printed->printFile, "");
  EXPECT_STREQ(printed->fileName, "doc.txt");
  EXPECT_STREQ(r->configName, "foo.cpp");
  EXPECT_EQ(r->desktopAction, kDesktopOpenFile);
  EXPECT_STREQ(r->desktopPath, "D:\\a.twdesk");
  EXPECT_STREQ(r->fileName, "doc.txt");
  EXPECT_EQ(Parse("/en")->desktopAction, kDesktopNone);
  EXPECT_EQ(Parse("/e")->desktopAction, kDesktopRestore);
  EXPECT_EQ(Parse("/ws")->webMode, 1);
  EXPECT_EQ(Parse("/WB")->webMode, 2);
  auto nx = Parse("/nx");
  EXPECT_EQ(nx->newWindowEmptyMacro, 1);
  EXPECT_EQ(nx->startupMacroGiven, 1);
  EXPECT_EQ(Parse("/n")->openAsNew, 1);
  auto m = Parse("/m3x");
  EXPECT_EQ(m->mDigit, 3);
  EXPECT_EQ(m->fStartupMacroFlag, 1);
  auto doc = Parse("/mdoc:\"C:\\b.doc\"");
  EXPECT_EQ(doc->mdocGiven, 1);
  EXPECT_STREQ(doc->mdocPath, "C:\\b.doc");
  EXPECT_EQ(doc->readOnly, 1);
}

// "/x" names the start-up macro: quoted or bare, at most 1039 bytes; what does not fit
// is dropped and the file part still follows.
TEST(CommandLine, StartupMacroLimits) {
  struct Case {
    std::string text;
    std::string macro;
    const char* file;
  } cases[] = {
      {"/x run.mac a.txt", "run.mac", "a.txt"},
      {"/x  \"my run.mac\" a.txt", "my run.mac", "a.txt"},
      {"/x\"C:\\m\\x.mac\"/r a.txt", "C:\\m\\x.mac", "a.txt"},
      {"/x" + std::string(1039, 'm') + " a.txt", std::string(1039, 'm'), "a.txt"},
      {"/x" + std::string(1100, 'm') + " a.txt", std::string(1039, 'm'), "a.txt"},
      {"/x\"" + std::string(1100, 'q') + "\" a.txt", std::string(1039, 'q'), "a.txt"},
      {"/x", "", ""},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.text.c_str());
    EXPECT_EQ(r->startupMacroGiven, 1) << c.text.substr(0, 40);
    EXPECT_EQ(std::string(r->startupMacro), c.macro) << c.text.substr(0, 40);
    EXPECT_STREQ(r->fileName, c.file) << c.text.substr(0, 40);
    EXPECT_EQ(r->loadAtOnce, 1);
  }
  EXPECT_EQ(Parse("/x\"C:\\m\\x.mac\"/r a.txt")->readOnly, 1);
}

TEST(CommandLine, PartOfFile) {
  auto r = Parse("/l5000000000,100,7 big.log");
  EXPECT_EQ(r->partGiven, 1);
  EXPECT_EQ(r->partStart, 5000000000LL);
  EXPECT_EQ(r->partLength, 100);
  EXPECT_EQ(r->partThird, 7);
  EXPECT_EQ(r->openAsNew, 1);
  EXPECT_STREQ(r->fileName, "big.log");
  EXPECT_EQ(Parse("/l5,0 a")->partGiven, 0);  // a zero length asks for nothing
}

TEST(CommandLine, SearchAtStart) {
  auto r = Parse("/swCr,\"say \"\"hi\"\"\" a.txt");
  EXPECT_EQ(r->searchGiven, 1);
  EXPECT_EQ(r->searchWord, 1);
  EXPECT_EQ(r->searchCase, 0);
  EXPECT_EQ(r->searchRegex, 1);
  EXPECT_EQ(r->searchFuzzy, -1);
  EXPECT_STREQ(r->searchText, "say \"hi\"");
  EXPECT_STREQ(r->fileName, "a.txt");
}

TEST(CommandLine, GrepForms) {
  auto dialog = Parse("/g");
  EXPECT_EQ(dialog->grepKind, kGrepDialog);
  EXPECT_EQ(dialog->grepClearSearchExByte, 1);

  auto quoted = Parse("/gcW@,\"C:\\src\\*.c\",needle text");
  EXPECT_EQ(quoted->grepKind, kGrepRun);
  EXPECT_EQ(quoted->grepToStdout, 1);
  EXPECT_STREQ(quoted->grepTarget, "C:\\src\\*.c");
  EXPECT_STREQ(quoted->grepSearch, "needle text");
  EXPECT_EQ(std::wstring(quoted->grepSearchWide), L"needle text");
  ASSERT_EQ(quoted->grepOptionCount, 2);
  EXPECT_EQ(quoted->grepOptions[0].offset, 25324u);
  EXPECT_EQ(quoted->grepOptions[0].value, 1);
  EXPECT_EQ(quoted->grepOptions[1].offset, 25323u);
  EXPECT_EQ(quoted->grepOptions[1].value, 0);

  // Hexadecimal UTF-16: 3042 is あ; "#+" and a path greps the document itself.
  auto hex = Parse("/gr 00413042#+C:\\doc.txt");
  EXPECT_STREQ(hex->grepSearch, "A\x82\xA0");
  EXPECT_EQ(hex->grepTargetKind, 2);
  EXPECT_STREQ(hex->grepTarget, "C:\\doc.txt");
  EXPECT_EQ(hex->grepClearSearchExByte, 0);
  auto noTarget = Parse("/g 0041 rest");
  EXPECT_EQ(noTarget->grepClearSearchExByte, 1);

  EXPECT_EQ(ParseEditorCommandLine("/g,\"unclosed", nullptr, quoted.get()), 0);
  EXPECT_EQ(quoted->grepFailed, 1);
}

// The grep's own command line reads back as the grep it describes.
TEST(CommandLine, GrepHandOverLinesParseBack) {
  const uint16_t search[] = {0x65E5, 0x672C, 'a', ' '};
  struct Case {
    int start, encoding, targetKind;
    uint8_t caseSensitive, wholeWord, regex, subfolders, namesOnly, fullPath, replace;
    const char* target;
  } const cases[] = {
      {GREP_LINE_WINDOW, 6, GREP_TARGET_MASKS, 1, 0, 1, 0, 1, 0, 0, "*.c *.h"},
      {GREP_LINE_NEW_PROCESS, 0, GREP_TARGET_FILE, 0, 1, 0, 1, 0, 1, 0, "C:\\a b\\doc.txt"},
      {GREP_LINE_OUTPUT_PANE, 3, GREP_TARGET_COPY, 1, 1, 1, 1, 1, 1, 0, "C:\\t\\TAR1.tmp.c"},
      {GREP_LINE_NEW_PROCESS, 0, GREP_TARGET_MASKS, 1, 0, 0, 0, 0, 0, 1, "*.txt"},
  };
  for (const Case& c : cases) {
    GrepCommandLineParts parts = {};
    parts.start = c.start;
    parts.program = "VESSA.EXE";
    parts.folder = "C:\\work dir";
    parts.startOptions = "";
    parts.encoding = c.encoding;
    parts.caseSensitive = c.caseSensitive;
    parts.wholeWord = c.wholeWord;
    parts.regex = c.regex;
    parts.subfolders = c.subfolders;
    parts.namesOnly = c.namesOnly;
    parts.fullPath = c.fullPath;
    parts.replace = c.replace;
    parts.backup = c.replace;
    parts.search = search;
    parts.searchUnits = 4;
    parts.targetKind = c.targetKind;
    parts.target = c.target;
    char line[1000];
    ASSERT_GT(FormatGrepCommandLine(&parts, line, sizeof line), 0);
    // A new process's line starts with the program name, which is not an option.
    const char* options = c.start == GREP_LINE_WINDOW ? line : strchr(line, ' ') + 1;
    auto r = Parse(options);
    EXPECT_EQ(r->grepKind, kGrepRun) << line;
    EXPECT_EQ(std::wstring(r->grepSearchWide), std::wstring(L"\x65E5\x672C" L"a ")) << line;
    EXPECT_STREQ(r->grepTarget, c.target) << line;
    // The parser numbers the kinds by marker byte: 1 a copy ("-"), 2 the file itself ("+").
    const int kind = c.targetKind == GREP_TARGET_COPY ? 1 : (c.targetKind == GREP_TARGET_FILE ? 2 : 0);
    EXPECT_EQ(r->grepTargetKind, kind) << line;
    EXPECT_EQ(r->encodingGiven, c.encoding != 0) << line;
    if (c.encoding) {
      EXPECT_EQ(r->encodingKind, c.encoding) << line;
    }
    EXPECT_EQ(r->dirGiven, c.start != GREP_LINE_NEW_PROCESS) << line;
    if (r->dirGiven) {
      EXPECT_STREQ(r->currentDir, "c:\\work dir") << line;
    }
    EXPECT_EQ(r->grepToStdout, c.start == GREP_LINE_OUTPUT_PANE) << line;
    EXPECT_EQ(r->grepReplaceP, c.replace) << line;
    EXPECT_EQ(r->grepReplaceB, c.replace) << line;
    // Six letters, each written with its value, in the order c w r u o f.
    ASSERT_EQ(r->grepOptionCount, 6) << line;
    const uint32_t offsets[] = {25324, 25323, 25327, 25328, 25331, 58085};
    const uint8_t values[] = {c.caseSensitive, c.wholeWord, c.regex, c.subfolders, c.namesOnly, c.fullPath};
    for (int i = 0; i < 6; i++) {
      EXPECT_EQ(r->grepOptions[i].offset, offsets[i]) << line;
      EXPECT_EQ(r->grepOptions[i].value, values[i]) << line;
    }
  }
}

TEST(CommandLine, RunRequestOption) {
  // flags: output kind 7, error kind 1, show 2, encoding bit with 6 (UTF-8), wait.
  uint32_t flags = (7u << 8) | (1u << 12) | (2u << 16) | (1u << 20) | (6u << 24) | (1u << 21) | 2u;
  std::string text = "/O" + std::to_string(flags) + "\tcmd /c dir\tC:\\work\tin.txt\tout.txt\terr.txt\t a.txt";
  auto r = Parse(text.c_str());
  ASSERT_EQ(r->runRequestGiven, 1);
  const RUN_REQUEST& q = r->runRequest;
  EXPECT_STREQ(q.commandLine, "cmd /c dir");
  EXPECT_STREQ(q.folder, "C:\\work");
  EXPECT_STREQ(q.inputFile, "in.txt");
  EXPECT_STREQ(q.outputFile, "out.txt");
  EXPECT_STREQ(q.errorFile, "err.txt");
  EXPECT_EQ(q.outputKind, 7);
  EXPECT_EQ(q.errorKind, 1);
  EXPECT_EQ(q.showMode, 2u);
  EXPECT_EQ(q.encoding, 6u);
  EXPECT_EQ(q.waitForEnd, 1u);
  EXPECT_EQ(q.console, 1u);
  EXPECT_EQ(q.cmdPrefixed, 0u);
  EXPECT_STREQ(r->fileName, "a.txt");
}

TEST(CommandLine, ResidentLoopRules) {
  CommandLineContext resident = {1, 5, 0};
  auto skipped = Parse("/r a.txt", resident);  // no option loop for a plain resident start
  EXPECT_EQ(skipped->readOnly, 0);
  CommandLineContext minimised = {1, 7, 0};
  const char* text = "/r /x\"m.mac\" a.txt";
  auto r = Parse(text, minimised);
  EXPECT_EQ(r->readOnly, 1);
  EXPECT_EQ(r->startupMacroGiven, 0);
  EXPECT_EQ(Rest(text, *r).substr(0, 2), "/x");
}

// Building then parsing gives back what was built.
TEST(CommandLine, BuildersAreTheParsersInverse) {
  struct Case {
    int x, y, group;
    int resident, atOnce, letter;
  } cases[] = {{0, 0, -1, 0, 0, 0}, {1920, -1080, 5, 1, 1, 2}, {-5, 7, 63, 0, 1, 1}};
  for (const Case& c : cases) {
    char line[256] = "";
    ASSERT_TRUE(AppendPositionGroupOption(line, sizeof line, c.x, c.y, c.group));
    ASSERT_TRUE(AppendTabStartOption(line, sizeof line, c.resident, c.atOnce, c.letter));
    strcat(line, "doc.txt");
    auto r = Parse(line);
    EXPECT_EQ(r->monitorX, c.x) << line;
    EXPECT_EQ(r->monitorY, c.y) << line;
    EXPECT_EQ(r->nTabGroup, c.group) << line;
    EXPECT_EQ(r->nTabStartMode, c.resident ? 2 : 1) << line;
    EXPECT_EQ(r->loadAtOnce, c.atOnce) << line;
    EXPECT_EQ(r->placementMark, c.letter ? 1 : 0) << line;
    EXPECT_EQ(r->fHoldStartSignal, c.letter == 1 ? 1 : 0) << line;
    EXPECT_STREQ(r->fileName, "doc.txt") << line;
  }
  char line[32] = "";
  ASSERT_TRUE(AppendPositionOption(line, sizeof line, 3, -4));
  EXPECT_STREQ(line, "/#3,-4 ");
  strcat(line, "b.txt");
  auto point = Parse(line);
  EXPECT_EQ(point->monitorPointGiven, 1);
  EXPECT_EQ(point->monitorX, 3);
  EXPECT_EQ(point->monitorY, -4);
  EXPECT_EQ(point->nTabGroup, -1);
  EXPECT_STREQ(point->fileName, "b.txt");
  char tiny[6] = "";
  EXPECT_FALSE(AppendPositionOption(tiny, sizeof tiny, 3, 4));
  EXPECT_STREQ(tiny, "");
}

TEST(CommandLine, SignedNumbers) {
  const char* p = "#-12,34x";
  EXPECT_EQ(ParseSignedNumber(&p), -12);
  EXPECT_EQ(ParseSignedNumber(&p), 34);
  EXPECT_EQ(*p, 'x');
}

TEST(BatchPrint, SecondProcessSeesTheCancel) {
  BatchPrintState first = {};
  ASSERT_EQ(BeginBatchPrint(&first, 1000, nullptr, nullptr), 1);
  EXPECT_EQ(BatchPrintQueueLength(&first), 1);
  SetBatchPrintFile(&first, "a.prn");
  EXPECT_STREQ(first.fileName, "a.prn");
  CancelOtherBatchPrints(&first);
  EndBatchPrint(&first);
  EXPECT_EQ(first.fileName, nullptr);
  EXPECT_EQ(first.mutex, nullptr);
}

}  // namespace
