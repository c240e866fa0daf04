// Load mode and grep-replace over temporary files: every target loaded into the window's
// text store, replaced by the replace-all loop and saved through the document writer,
// with backups, the save prompt, the load errors and the closing report.
#include <gtest/gtest.h>

#include "search/GrepEngine.h"
#include "search/GrepLoad.h"
#include "search/GrepStrings.h"
#include "search/tests/GrepTestSupport.h"

namespace {

const char kReport[] = "----------------\n%d files was searched.\n%d files was replaced and saved.\n%d items was replaced.\n";

std::string Report(int searched, int saved, int items, bool cancelled = false) {
  char text[300];
  snprintf(text, sizeof text, kReport, searched, saved, items);
  return std::string(text) + (cancelled ? "\nOperation has canceled.\n" : "");
}

// A tree of three Shift-JIS files with "old" twice, once and not at all.
struct ReplaceFixture {
  TempTree tree{"replace"};
  GrepWindow w;
  ReplaceFixture() {
    tree.Write("a.txt", Encode("old one\nmiddle\n旧 old again\n", "sjis"));
    // Two hits on one line: they count as two items but give a single result line, b.txt(1). With
    // the two of a.txt that makes 4 items in 3 lines.
    tree.Write("b.txt", "nothing old here? yes: old\r\n");
    tree.Write("c.txt", "clean\n");
    w.Search("old");
    w.ReplaceWith("new");
    w.Target("*.txt");
    w.g->replace = 1;
  }
  std::string Lines(const std::string& result) {
    // The report stays last; the file lines come in the folder's order.
    size_t cut = result.find("----------------");
    // Without a report cut is npos, and substr then takes the whole result.
    std::string lines = result.substr(0, cut);
    std::vector<std::string> sorted;
    for (size_t at = 0; at < lines.size();) {
      // Counts on a line feed at the end of each line, as the step to the next one is end + 1.
      size_t end = lines.find('\n', at);
      sorted.push_back(lines.substr(at, end - at + 1));
      at = end + 1;
    }
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    for (auto& s : sorted) out += s;
    return out + (cut == std::string::npos ? "" : result.substr(cut));
  }
};

}  // namespace

TEST(GrepReplace, ReplacesSavesWithBackupsAndReports) {
  ReplaceFixture f;
  f.w.g->backup = 1;
  std::string result = f.w.Run(f.tree.root);
  // Replace mode lists the place of a hit without the text of the line, and a file without hits
  // still counts as searched: 3 searched, 2 saved.
  EXPECT_EQ("a.txt(1): \na.txt(3): \nb.txt(1): \n" + Report(3, 2, 4), f.Lines(result));
  // Read back as bytes, so the Shift-JIS encoding and the line ends must survive the round trip as
  // well.
  EXPECT_EQ(Encode("new one\nmiddle\n旧 new again\n", "sjis"), f.tree.Read("a.txt"));
  EXPECT_EQ("nothing new here? yes: new\r\n", f.tree.Read("b.txt"));
  EXPECT_EQ("clean\n", f.tree.Read("c.txt"));
  // The backups hold the files as they were; the file without a hit is not saved.
  EXPECT_EQ(Encode("old one\nmiddle\n旧 old again\n", "sjis"), f.tree.Read("a.txt.BAK"));
  EXPECT_EQ("nothing old here? yes: old\r\n", f.tree.Read("b.txt.BAK"));
  EXPECT_FALSE(f.tree.Exists("c.txt.BAK"));
  EXPECT_EQ(2, f.w.saves);
  const std::string status = f.w.Status();
  EXPECT_NE(std::string::npos, status.find("a.txt -- Replaced(2)\n"));
  EXPECT_NE(std::string::npos, status.find("b.txt -- Replaced(2)\n"));
  EXPECT_NE(std::string::npos, status.find("c.txt\n"));
  EXPECT_NE(std::string::npos, status.find("4 replaced.\n"));
  // Once around the whole run, not once for each of the three files.
  EXPECT_EQ(1, f.w.loadModeBegun);
  EXPECT_EQ(1, f.w.loadModeEnded);
}

TEST(GrepReplace, WithoutBackupNoCopyIsMade) {
  ReplaceFixture f;
  f.w.g->backup = 0;
  f.w.Run(f.tree.root);
  // The listing covers the whole tree, so a stray .BAK would show up in it.
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "c.txt"}), f.tree.Files());
}

// c.txt has no hit and brings no prompt, so two prompts are the most a run can show. Yes to all
// answers the second file in advance: 1 prompt, 2 saves. Cancel at the first prompt ends the run
// with nothing saved and a result count of -1.
TEST(GrepReplace, PreviewAnswersDecideEachSave) {
  struct Case {
    const char* name;
    std::vector<INT_PTR> answers;
    int prompts, saves;
    const char* notReplaced;   // a status line that must be there ("" none)
    bool cancelled;
  } const cases[] = {
      {"yes to all", {IDC_GREP_YES_TO_ALL}, 1, 2, "", false},
      {"no then yes", {IDNO, IDYES}, 2, 1, " -- Not Replaced(", false},
      {"cancel", {IDCANCEL}, 1, 0, "", true},
  };
  for (const Case& c : cases) {
    ReplaceFixture f;
    f.w.g->preview = 1;
    f.w.dialogAnswers = c.answers;
    std::string result = f.w.Run(f.tree.root);
    EXPECT_EQ(c.prompts, (int)f.w.dialogs.size()) << c.name;
    for (int id : f.w.dialogs) EXPECT_EQ(IDD_GREP_SAVE_PROMPT, id) << c.name;
    EXPECT_EQ(c.saves, f.w.saves) << c.name;
    // Which file comes first depends on the folder's order, so the text is looked for without a
    // file name.
    if (c.notReplaced[0]) { EXPECT_NE(std::string::npos, f.w.Status().find(c.notReplaced)) << c.name; }
    EXPECT_EQ(c.cancelled, result.find("\nOperation has canceled.\n") != std::string::npos) << c.name;
    if (c.cancelled) { EXPECT_EQ(-1, f.w.g->resultCount) << c.name; }
  }
}

TEST(GrepReplace, AFailedSaveIsNeverReportedAsReplaced) {
  ReplaceFixture f;
  // SaveDocument then returns 0 before it opens anything, which is why the file is still the old
  // one at the end.
  f.w.failSaves = true;
  std::string result = f.w.Run(f.tree.root);
  const std::string status = f.w.Status();
  EXPECT_EQ(std::string::npos, status.find(" -- Replaced("));
  // The 2 counts the hits that were left unsaved; the report's item count stays 0 for them.
  EXPECT_NE(std::string::npos, status.find("a.txt -- Not Replaced(2)\n"));
  EXPECT_NE(std::string::npos, result.find("0 files was replaced and saved.\n0 items was replaced.\n"));
  EXPECT_EQ(Encode("old one\nmiddle\n旧 old again\n", "sjis"), f.tree.Read("a.txt"));
}

// An answer to force leads to the question, and No leads back to the dialog, which takes the next
// answer from the list: IDIGNORE, so the file keeps its old bytes. An empty list answers IDABORT,
// so a dialog too many would end the run.
TEST(GrepReplace, ForceOnADecodeErrorNeedsAnExplicitYesOncePerRun) {
  struct Case {
    const char* name;
    std::vector<INT_PTR> dialogAnswers;    // the error dialog
    std::vector<int> boxAnswers;           // "Are you sure?"
    int questions;                         // boxes asked
    bool badSaved;
  } const cases[] = {
      // No to the question: the dialog comes again; skipping leaves the file alone.
      {"force, no, skip", {IDC_GREP_FORCE, IDIGNORE}, {IDNO}, 1, false},
      {"force, yes", {IDC_GREP_FORCE}, {IDYES}, 1, true},
      {"abort", {IDABORT}, {}, 0, false},
  };
  for (const Case& c : cases) {
    ReplaceFixture f;
    // Plain readable text: the decode error comes from the fake loader's flag, so a forced replace
    // gives exact bytes to compare.
    f.tree.Write("bad.txt", "old bytes\n");
    f.w.decodeErrorFiles = {"bad.txt"};
    f.w.errorAnswers = c.dialogAnswers;
    f.w.sd.boxAnswers = c.boxAnswers;
    f.w.Run(f.tree.root);
    int questions = 0;
    for (const FakeBox& b : f.w.sd.boxes) questions += b.text == "Are you sure?";
    EXPECT_EQ(c.questions, questions) << c.name;
    ASSERT_FALSE(f.w.errorDialogs.empty()) << c.name;
    EXPECT_EQ(IDD_GREP_ERROR_FORCE, f.w.errorDialogs[0].id) << c.name;
    EXPECT_NE(std::string::npos, f.w.errorDialogs[0].text.find(" - error at decode of encoding.\nTo load encoding:\n"))
        << c.name;
    EXPECT_EQ(c.badSaved ? "new bytes\n" : "old bytes\n", f.tree.Read("bad.txt")) << c.name;
  }
}

TEST(GrepReplace, ForceAllIsAskedOnceAndOnlyForThatRun) {
  ReplaceFixture f;
  f.tree.Write("bad1.txt", "old\n");
  f.tree.Write("bad2.txt", "old\n");
  f.w.decodeErrorFiles = {"bad1.txt", "bad2.txt"};
  f.w.errorAnswers = {IDC_GREP_FORCE_ALL};
  f.w.sd.boxAnswers = {IDYES};
  f.w.Run(f.tree.root);
  // Force all covers the second file with neither a dialog nor a question.
  EXPECT_EQ(1u, f.w.errorDialogs.size());
  EXPECT_EQ(1u, f.w.sd.boxes.size());
  EXPECT_EQ("new\n", f.tree.Read("bad1.txt"));
  EXPECT_EQ("new\n", f.tree.Read("bad2.txt"));
  // The next run asks again.
  f.tree.Write("bad1.txt", "old\n");
  f.w.errorDialogs.clear();
  f.w.sd.boxes.clear();
  // The first answer leads to the question again, so the consent of the first run was not kept;
  // after No the second answer skips the file.
  f.w.errorAnswers = {IDC_GREP_FORCE_ALL, IDIGNORE};
  f.w.sd.boxAnswers = {IDNO};
  f.w.Run(f.tree.root);
  EXPECT_EQ(1u, f.w.sd.boxes.size());
  EXPECT_EQ("old\n", f.tree.Read("bad1.txt"));
}

TEST(GrepReplace, ReadOnlyFilesAreReportedAndSkipAllStaysQuiet) {
  ReplaceFixture f;
  f.w.readOnlyFiles = true;
  f.w.errorAnswers = {IDC_GREP_SKIP_ALL};
  std::string result = f.w.Run(f.tree.root);
  // Three read-only files but one dialog: skip all answers for the other two, which still count as
  // errors and not as searched.
  ASSERT_EQ(1u, f.w.errorDialogs.size());
  EXPECT_EQ(IDD_GREP_ERROR_RETRY, f.w.errorDialogs[0].id);
  EXPECT_NE(std::string::npos, f.w.errorDialogs[0].text.find(" - this file is read-only."));
  EXPECT_EQ(0, f.w.saves);
  EXPECT_EQ(3u, f.w.g->errorFiles);
  EXPECT_NE(std::string::npos, result.find(Report(0, 0, 0)));
}

TEST(GrepReplace, RelativeBackupFoldersWithSubfoldersAreRefused) {
  ReplaceFixture f;
  f.w.sd.ex.grepBackup = 1;
  f.w.sd.options.subfolders = 1;
  f.w.host.settings.intensiveBackup = 1;
  f.w.host.settings.backupFolder = 1;
  f.w.host.settings.backupPathKind = 0;
  f.w.Run(f.tree.root);
  ASSERT_EQ(1u, f.w.sd.boxes.size());
  EXPECT_EQ("Cannot continue grep-replace because\n- Backup path setting is \"Make relative folder\"\n"
            "- \"Subdirectories too\" is ON\n- \"Backup\" is ON",
            f.w.sd.boxes[0].text);
  // The refusal comes before the first file is loaded.
  EXPECT_EQ(0, f.w.loads);
  // Any one of the conditions missing lets it run.
  f.w.host.settings.backupPathKind = 1;
  EXPECT_EQ(1, CheckGrepReplaceBackup(f.w.g));
}

TEST(GrepLoadMode, PlainGrepGivesTheLinesOfFastMode) {
  TempTree tree("loadmode");
  tree.Write("a.txt", "alpha\nbeta key\ngamma\nkey key delta\n");
  tree.Write("b.txt", Encode("日本 key\r\nnone\r\n", "utf16le"));
  struct Case {
    const char* name;
    int namesOnly, unmatch;
  } const cases[] = {{"hits", 0, 0}, {"names only", 1, 0}, {"unmatched lines", 0, 1}};
  for (const Case& c : cases) {
    std::string results[2];
    for (int load = 0; load < 2; load++) {
      GrepWindow w;
      w.Search("key");
      w.Target("a.txt;b.txt");
      w.sd.options.namesOnly = (uint8_t)c.namesOnly;
      w.sd.ex.grepUnmatch = w.sd.ex.grepUnmatchNow = (uint8_t)c.unmatch;
      w.host.settings.noLimit = (uint8_t)load;
      results[load] = w.Run(tree.root);
      // Proves that noLimit really sent the two runs down different paths; otherwise the
      // comparison below would hold trivially.
      EXPECT_EQ(load, w.loads > 0 ? 1 : 0) << c.name;
    }
    EXPECT_EQ(results[0], results[1]) << c.name;
    // Two empty results would be equal too.
    EXPECT_FALSE(results[0].empty()) << c.name;
  }
}
