/*
 * Checks what Prepare works out from a search text and its options, how lines of text turn into an
 * expression, how errors reach the user and which warning a text earns. Tests that search set
 * pattern and options on a SearchDoc first, then prepare it or run a command, and last read the
 * state behind d.st or the message boxes the document recorded. Tables that need a SearchDoc build
 * a new one for each row, so a pattern or option does not carry over. One test also puts a library
 * copy in the temporary folder and removes it at the end.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "platform/InternalText.h"
#include "search/SearchCommands.h"
#include "search/SearchCompile.h"
#include "search/SearchLoops.h"
#include "search/tests/SearchTestSupport.h"

namespace {

struct CompileCase {
  const char* name;
  std::string find;
  int regex, replaceMode;
  const char* replace;
  // What Prepare returns: 1 when the text is ready for searching, 0 when the expression does not
  // compile, as with the unbalanced "(a", and 2 when an expression contains the escape \x00.
  int result;
  // lineCount counts breaks, not lines: a\nb\nc gives 2. A maxlines comment overrides the count,
  // so maxlines:3 with one \n gives 3, and 300 is held to 255. lineBreak is 1 for a real newline
  // in plain text, while the written escape \n leaves it 0.
  int lineCount, lineBreak, caret, separator, fullLine, lookahead, newlineDollar, replaceBreak, canBeEmpty;
};

}  // namespace

TEST(Compile, AnalysisOfTheSearchText) {
  const CompileCase cases[] = {
      {"empty", "", 1, 0, "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"plain", "abc", 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"plain of two lines", "a\n.b", 0, 0, "", 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {"expression of three lines", "a\\nb\\nc", 1, 0, "", 1, 2, 0, 0, 0, 0, 0, 0, 0, 0},
      {"maxlines", "(?#maxlines:300)a", 1, 0, "", 1, 255, 0, 0, 0, 0, 0, 0, 0, 0},
      {"maxlines small", "(?#maxlines:3)a\\nb", 1, 0, "", 1, 3, 0, 0, 0, 0, 0, 0, 0, 0},
      {"full line match", "(?#fulllinematch)a", 1, 0, "", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"anchored", "^a", 1, 0, "", 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"separator", "a\\fb", 1, 0, "", 1, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"negative lookahead", "a(?!b)", 1, 0, "", 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
      {"ends in newline dollar", "a\\n$", 1, 0, "", 1, 1, 0, 0, 0, 0, 0, 1, 0, 0},
      {"replace with CR", "a", 1, 1, "x\\ry", 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"replace with hex LF", "a", 1, 1, "\\x0A", 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"replace with hex VT", "a", 1, 1, "\\x0B", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"replace text outside replace mode", "a", 1, 0, "\\r", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"can be empty", "a*", 1, 0, "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {"hex zero", "ab\\x00", 1, 0, "", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"capital hex zero", "\\X00b", 1, 0, "", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"hex zero as plain text", "ab\\x00", 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"escaped backslash before x00", "a\\\\x00", 1, 0, "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"unbalanced", "(a", 1, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const CompileCase& c : cases) {
    SearchDoc d;
    d.Find(c.find);
    d.Replace(c.replace);
    d.Options(c.regex);
    // Has to be set before Prepare, which looks for breaks in the replace text in replace mode:
    // "x\ry" gives 1 there, while "\r" with mode 0 gives 0.
    d.options.replaceMode = (uint8_t)c.replaceMode;
    EXPECT_EQ(c.result, d.Prepare()) << c.name;
    // After 0 or 2 the analysis fields are not compared; the zeros in those rows are filler.
    if (c.result != 1) continue;
    SEARCH_STATE* s = d.st;
    EXPECT_EQ(c.lineCount, s->lineCount) << c.name;
    EXPECT_EQ(c.lineBreak, s->hasLineBreak) << c.name;
    EXPECT_EQ(c.caret, s->startsWithCaret) << c.name;
    EXPECT_EQ(c.separator, s->usesPartSeparator) << c.name;
    EXPECT_EQ(c.fullLine, s->fullLineMatch) << c.name;
    EXPECT_EQ(c.lookahead, s->negativeLookahead) << c.name;
    EXPECT_EQ(c.newlineDollar, s->endsWithNewlineDollar) << c.name;
    EXPECT_EQ(c.replaceBreak, s->replaceHasBreak) << c.name;
    EXPECT_EQ(c.canBeEmpty, s->compiledCanBeEmpty) << c.name;
  }
}

// The column tells which text matched. \Qa.c\E has to pass over "abc" at 0 and stop at 4, which
// shows the dot is taken literally, and a(?#fulllinematch)c has to close up to "ac".
TEST(Compile, CommentsAreTakenOutAndTheRestStillMatches) {
  struct Case {
    const char* find;
    const char* text;
    uint32_t column;
  } const cases[] = {
      {"(?#maxlines:300)b", "abc\n", 1},
      {"a(?#fulllinematch)c", "xac\n", 1},
      {"(?#a note)c", "abc\n", 2},
      {"\\Qa.c\\E", "abc a.c\n", 4},
  };
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.Find(c.find);
    d.Options(1);
    ASSERT_EQ(1, d.Prepare()) << c.find;
    d.CaretAt(0, 0);
    ASSERT_EQ(1, SearchDown(d.st)) << c.find;
    EXPECT_EQ(c.column, d.st->caret.column) << c.find;
  }
}

TEST(Compile, LinesBecomeAnExpression) {
  struct Case {
    const char* text;
    // keep leaves expression characters unescaped, so the dot of "a.\nb" stays bare. drop removes
    // the break, so "a\nb" becomes "ab". With both 0, a CR LF pair, a lone CR and a lone LF each
    // become one \n.
    int keep, drop;
    const char* pattern;
  } const cases[] = {
      {"a\n.b", 0, 0, "a\\n\\.b"},
      {"a\r\nb\rc\n", 0, 0, "a\\nb\\nc\\n"},
      {"$()*+.?[\\]^{|}", 0, 0, "\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}"},
      {"a.\nb", 1, 0, "a.\\nb"},
      {"a\nb", 0, 1, "ab"},
      {"\x95\x5C\n", 0, 0, "\x95\x5C\\n"},   // the trail byte of a pair gets no backslash
  };
  for (const Case& c : cases) {
    char* p = PatternFromLines(c.text, c.keep, c.drop);
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ(c.pattern, p) << c.text;
    // The caller owns the returned string and releases it with LocalFree.
    LocalFree(p);
  }
  // With 1 as the second argument a break that merely ends the text does not count: "ab\r\n" gives
  // 0, but 1 when the argument is 0.
  EXPECT_EQ(1, HasLineBreak("a\nb", 1));
  EXPECT_EQ(0, HasLineBreak("ab\r\n", 1));
  EXPECT_EQ(1, HasLineBreak("ab\r\n", 0));
  EXPECT_EQ(0, HasLineBreak("ab", 0));
}

TEST(Compile, ALongPatternFailsOnlyWithTheOldLibrary) {
  // A copy of the library under the old one's name keeps its 248-byte limit.
  WCHAR module[MAX_PATH];
  // Cutting the program's path at its last backslash leaves the folder in which TWJRE.DLL is
  // expected.
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  *wcsrchr(module, L'\\') = 0;
  WCHAR from[MAX_PATH], folder[MAX_PATH], to[MAX_PATH];
  swprintf(from, MAX_PATH, L"%ls\\TWJRE.DLL", module);
  GetTempPathW(MAX_PATH, folder);
  wcscat(folder, L"tw-old-library");
  // The result is not checked because the folder may already exist; the copy below is what must
  // succeed, and FALSE lets it overwrite an earlier one.
  CreateDirectoryW(folder, nullptr);
  swprintf(to, MAX_PATH, L"%ls\\jre32.dll", folder);
  ASSERT_TRUE(CopyFileW(from, to, FALSE));
  struct Case {
    int old;
    int length;
    int result;
  } const cases[] = {{1, 248, 1}, {1, 249, 0}, {1, 250, 0}, {0, 250, 1}, {0, 2000, 1}};
  for (const Case& c : cases) {
    SearchDoc d;
    if (c.old) {
      // Name and folder have to be in the settings before Prepare for the row to use the copy.
      strcpy(d.host.settings.regexLibrary, "jre32.dll");
      WideToInternalN(d.host.settings.programFolder, folder, MAX_PATH);
    }
    d.Find(std::string((size_t)c.length, 'a'));
    d.Options(1);
    EXPECT_EQ(c.result, d.Prepare()) << c.old << " " << c.length;
    if (!c.result) {
      EXPECT_EQ(10u, d.st->record.error);
    }
    // Windows does not delete a DLL while it is loaded, so the search is ended and its state freed
    // before the file goes. The state is then initialised again, so d does not go out of scope
    // with a freed one.
    d.End();
    FreeSearchState(d.st);
    InitSearchState(d.st, &d.host, nullptr);
  }
  // The file goes first, since RemoveDirectoryW removes only an empty folder.
  DeleteFileW(to);
  RemoveDirectoryW(folder);
}

TEST(Compile, ErrorsAreReportedOnce) {
  // The library's text for a bad expression.
  SearchDoc d;
  d.Text("x\n");
  d.Find("(a");
  d.Options(1);
  EXPECT_EQ(0, SearchDownCommand(d.st, 0));
  ASSERT_EQ(1u, d.boxes.size());
  EXPECT_FALSE(d.boxes[0].text.empty());
  // A binding failure switches the expression options off here and in the shared block.
  SearchDoc e;
  e.Options(1, 1, 0, 1);
  LoadSearchOptions(e.st);
  // Setting the error by hand takes the report down its binding-failure path without a library
  // that really fails to bind.
  e.st->bindError = 245;
  ReportSearchError(e.st);
  ASSERT_EQ(1u, e.boxes.size());
  EXPECT_EQ(0, e.options.regex);
  EXPECT_EQ(0, e.options.fuzzy);
  EXPECT_EQ(0, e.st->regex);
  // "\x00" in an expression: string 649.
  SearchDoc f;
  f.Text("x\n");
  f.Find("a\\x00");
  f.Options(1);
  // Prepare answers 2 rather than 0 for this escape, yet the command still returns 0 and shows a
  // single box.
  EXPECT_EQ(0, SearchDownCommand(f.st, 0));
  ASSERT_EQ(1u, f.boxes.size());
  EXPECT_EQ("Invalid Regular Expression.", f.boxes[0].text);
}

TEST(Compile, TheFirstWarningThatApplies) {
  struct Case {
    const wchar_t* text;
    // limit must exceed the encoded length: "abcdef" is over at 6 and fits at 7. notes turns on
    // the remarks about expressions, and multiLine silences the one about a line break.
    int multiLine, notes, replaceDialog, limit;
    int kind;
    COLORREF color;
    int help;
  } const cases[] = {
      {L"plain", 0, 0, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"a\r\nb", 0, 0, 0, 100, SEARCHWARN_RETURN, 0x0000FF, 49464},
      {L"a\r\nb", 1, 0, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"a\x01", 0, 0, 0, 100, SEARCHWARN_CONTROL, 0x0000FF, 49464},
      {L"a\tb", 0, 0, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"\x2170\n", 0, 0, 0, 100, SEARCHWARN_IBM, 0x0000FF, 49448},     // an IBM extension character wins
      {L"abcdef", 0, 0, 0, 6, SEARCHWARN_OVER_BUFFER, 0x0000FF, 0},
      {L"abcdef", 0, 0, 0, 7, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"\x2500", 0, 0, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},          // box drawing of the standard set
      {L"\x2460", 0, 0, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},          // a NEC special character
      {L"a\x3000" L"b\x00A0", 0, 0, 0, 100, SEARCHWARN_SPECIAL_SPACE, 0x0000FF, 49465},
      {L"a\xFEFF", 0, 0, 0, 100, SEARCHWARN_SPECIAL_SPACE, 0x0000FF, 49465},
      {L"[^a]", 0, 1, 0, 100, SEARCHWARN_LAST_NOT_CLASS, 0x008000, 49447},
      {L"[^a]", 0, 1, 1, 100, SEARCHWARN_LAST_NOT_CLASS, 0x0000FF, 49447},
      {L"[^a\\n]", 0, 1, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"[^a]", 0, 0, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"a\\w", 0, 1, 0, 100, SEARCHWARN_W_ESCAPE, 0x008000, 49445},
      {L"[\\w]", 0, 1, 0, 100, SEARCHWARN_NONE, 0x0000FF, 0},
      {L"a\\b", 0, 1, 0, 100, SEARCHWARN_B_ESCAPE, 0x008000, 49445},
  };
  for (const Case& c : cases) {
    char internal[256];
    int units = (int)wcslen(c.text);
    // The input carries the text twice, as UTF-16 and as code page 932 bytes, and both must
    // describe the same text.
    int n = EncodeInternalCp(932, internal, sizeof internal, c.text, units, 1, nullptr);
    SearchWarningInput in = {};
    in.text = c.text;
    in.units = units;
    in.internal = internal;
    in.internalLength = n;
    in.lengthLimit = c.limit;
    in.multiLineBox = c.multiLine;
    in.expressionNotes = c.notes;
    in.libraryVersion = 0x300;
    in.replaceDialog = c.replaceDialog;
    SearchWarning w;
    // Starts at -1 so that an output left unwritten counts as nonzero and fails the rows without a
    // break.
    int lineBreak = -1;
    SearchWarningFor(&in, &w, &lineBreak);
    EXPECT_EQ(c.kind, w.kind) << (const char*)internal;
    if (c.kind != SEARCHWARN_NONE) {
      EXPECT_EQ(c.color, w.color) << c.kind;
      EXPECT_EQ(c.help, w.help) << c.kind;
    }
    // The break is reported whichever warning wins: the row with U+2170 and a newline earns the
    // IBM warning and still sets it.
    EXPECT_EQ(wcspbrk(c.text, L"\r\n") != nullptr, lineBreak != 0);
  }
  // Bytes 0x85 and 0x86 come only from a document's own bytes; as trail bytes they do not count.
  struct Raw {
    const char* internal;
    int kind;
  } const raws[] = {{"a\x85\x40", SEARCHWARN_NEC_KEISEN}, {"\x86\x9F", SEARCHWARN_NEC_KEISEN}, {"\x81\x85", SEARCHWARN_NONE}};
  for (const Raw& r : raws) {
    SearchWarningInput in = {};
    // The wide text is a harmless "x", so the result can come only from the internal bytes.
    in.text = L"x";
    in.units = 1;
    in.internal = r.internal;
    in.internalLength = (int)strlen(r.internal);
    in.lengthLimit = 100;
    SearchWarning w;
    SearchWarningFor(&in, &w, nullptr);
    EXPECT_EQ(r.kind, w.kind) << r.internal;
  }
}
