// The grep engine over trees of files: the golden folder (bin\grepgolden) holds one case
// per folder, an input tree, case.txt with the search and its options, and expected.txt
// with the result document, "----", the summary and the status lines. Result blocks of
// a file and status lines are compared in name order, because the order in which a
// folder lists its files is the file system's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/InternalText.h"
#include "search/GrepEngine.h"
#include "search/GrepLines.h"
#include "search/GrepResults.h"
#include "search/GrepTargets.h"
#include "search/tests/GrepTestSupport.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p = path;
  // Keeps the final backslash, so names can be appended directly: "C:\bin\t.exe" gives "C:\bin\".
  // Without any backslash, npos + 1 wraps to 0 and the result is empty.
  return p.substr(0, p.find_last_of('\\') + 1);
}

// Binary mode keeps CR LF and zero bytes as they are. A file that cannot be opened gives an empty
// string, so a missing expected.txt shows up as a difference.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies the folder's files (bytes) into the tree below prefix.
void CopyInto(TempTree& tree, const std::string& folder, const std::string& prefix) {
  WIN32_FIND_DATAA e;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &e);
  // A case without an input folder simply leaves the tree empty. The folder passed in must end in
  // a backslash, since "*" and the names are appended to it as they stand.
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = e.cFileName;
    // Following "." would enter the same folder again without end.
    if (name == "." || name == "..") continue;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CopyInto(tree, folder + name + "\\", prefix + name + "\\");
    else
      tree.Write(prefix + name, ReadFile(folder + name));
  } while (FindNextFileA(h, &e));
  FindClose(h);
}

// Reads key=value lines and splits at the first "=", so "search=a=b" gives the value "a=b". Lines
// without "=" are ignored, and a repeated key keeps its last value.
std::map<std::string, std::string> ReadCase(const std::string& path) {
  std::map<std::string, std::string> out;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary, so a CR is still at the end of each line and would become part
    // of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// Blank lines are kept, but a final newline does not add an empty line after it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Result lines grouped by the file they name (up to its "("), the groups in name order.
std::string SortedBlocks(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> blocks;
  for (const std::string& line : Lines(text)) {
    std::string name = line.substr(0, line.find('('));
    // Only neighbouring lines with the same name join a block, so b(1), b(4), a(2) becomes two
    // blocks. A line without "(" is its own name.
    if (blocks.empty() || blocks.back().first != name) blocks.push_back({name, ""});
    blocks.back().second += line + "\n";
  }
  // Stable, so lines of one file keep the order in which the grep wrote them even if the file
  // appears in two separate blocks. A wrong order within a file therefore still fails the case.
  std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& b : blocks) out += b.second;
  return out;
}

std::string SortedLines(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Continues after the inserted text, so a replacement that contains the searched text is not
  // replaced again. The searched text must not be empty, as that matches at every position.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Asks count first because c[key] would insert a missing key. A missing or non-numeric value
// counts as 0.
int Flag(std::map<std::string, std::string>& c, const char* key) { return c.count(key) ? atoi(c[key].c_str()) : 0; }

// Rebuilds the case in a temporary tree, runs it and renders everything it produced as one text:
// sorted results, summary, sorted status lines, then dialogs and boxes in the order they came.
std::string RunCase(const std::string& folder, const std::string& name) {
  std::map<std::string, std::string> c = ReadCase(folder + "case.txt");
  TempTree tree(name);
  CopyInto(tree, folder + "input\\", "");
  // "hidden" lists paths below the root, separated by semicolons. The attribute is set here
  // because the copy carries only the files' bytes.
  for (const std::string& hidden : Lines(Replace(c["hidden"], ";", "\n")))
    if (!hidden.empty()) SetFileAttributesA((tree.root + hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
  GrepWindow w;
  // case.txt holds one value per line, so a line break in the search is written as backslash and
  // n. Case sensitivity is the one flag that is 1 when the key is missing.
  w.Search(Replace(c["search"], "\\n", "\n"), Flag(c, "regex"), c.count("case") ? Flag(c, "case") : 1, Flag(c, "word"));
  w.Target(c["target"]);
  w.sd.options.subfolders = (uint8_t)Flag(c, "subfolders");
  w.sd.options.namesOnly = (uint8_t)Flag(c, "names");
  w.sd.grepFullPath = (uint8_t)Flag(c, "fullpath");
  w.sd.ex.grepUnmatch = w.sd.ex.grepUnmatchNow = (uint8_t)Flag(c, "unmatch");
  w.host.settings.skipHidden = (uint8_t)Flag(c, "skiphidden");
  w.host.settings.skipBinary = (uint8_t)Flag(c, "skipbinary");
  w.host.settings.warnOverLimit = (uint8_t)Flag(c, "warnlimit");
  w.host.settings.skipExtension = !c["skipext"].empty();
  snprintf(w.host.settings.skipExtensions, sizeof w.host.settings.skipExtensions, "%s", c["skipext"].c_str());
  std::string result = w.Run(tree.root);
  char summary[256];
  // Must follow the run, since it formats the counters that the run left in the state.
  FormatGrepSummary(w.g, summary, sizeof summary);
  std::string root = tree.root;
  std::string out = SortedBlocks(result) + "----\n" + summary + "\n" + SortedLines(w.Status());
  // What the run asked or reported on the way.
  for (const auto& d : w.errorDialogs) out += "dialog " + std::to_string(d.id) + ": " + InternalToUtf8(d.text) + "\n";
  for (const auto& b : w.sd.boxes) out += "box: " + InternalToUtf8(b.text) + "\n";
  for (int id : w.dialogs) out += "modal " + std::to_string(id) + "\n";
  // The temporary folder's name is not fixed, so it is replaced with a constant. The root ends in
  // a backslash, hence the one in the replacement.
  return Replace(out, InternalToUtf8(root), "<root>\\");
}

}  // namespace

TEST(GrepGolden, EveryCaseGivesItsExpectedResult) {
  const std::string golden = ProgramFolder() + "grepgolden\\";
  WIN32_FIND_DATAA e;
  HANDLE h = FindFirstFileA((golden + "*").c_str(), &e);
  ASSERT_NE(INVALID_HANDLE_VALUE, h) << "the golden folder is missing";
  int cases = 0;
  do {
    std::string name = e.cFileName;
    // In a do-while loop, continue goes to the condition, so FindNextFileA still advances to the
    // next entry.
    if (name == "." || name == ".." || !(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::string folder = golden + name + "\\";
    std::string actual = RunCase(folder, name);
    // expected.txt may have been saved with CR LF, while the text built by RunCase ends its lines
    // with a bare newline.
    std::string expected = Replace(ReadFile(folder + "expected.txt"), "\r\n", "\n");
    EXPECT_EQ(expected, actual) << "case " << name;
    if (expected != actual) {
      // Written beside the case folders for comparison. It is a file, so the directory test above
      // skips it on the next run.
      std::ofstream(golden + name + ".actual", std::ios::binary) << actual;
    }
    cases++;
  } while (FindNextFileA(h, &e));
  FindClose(h);
  // An almost empty golden folder would otherwise pass without testing anything.
  EXPECT_GE(cases, 8);
}

// --- names and masks ------------------------------------------------------------------------

TEST(GrepNames, WildMatchTable) {
  struct Case {
    const char* mask;
    const char* name;
    int match;
  } const cases[] = {
      {"*", "", 1},          {"*", "abc", 1},           {"a*c", "abc", 1},        {"a*c", "ac", 1},
      {"a*c", "abcd", 0},    {"?b?", "abc", 1},         {"?b?", "ab", 0},         {"*.c", "main.C", 1},
      {"*.c", "main.cpp", 0}, {"*a*b*c", "xxaxxbxxc", 1}, {"*a*b*c", "xxaxxcxxb", 0}, {"a**b", "ab", 1},
      {"", "", 1},           {"", "a", 0},              {"abc", "ABC", 1},        {"*x", "aaaaaaaaaay", 0},
  };
  // The table fixes that "*" may match nothing, "?" needs exactly one character and case is
  // ignored. "*a*b*c" fails on "xxaxxcxxb" because no c follows the b.
  for (const Case& c : cases) EXPECT_EQ(c.match, WildMatch(c.mask, c.name)) << c.mask << " ~ " << c.name;
}

TEST(GrepNames, ThirtyStarsAgainstALongNameEndQuickly) {
  // A matcher that tries every split would never finish these.
  std::string mask;
  // Thirty "*a" and a final "*b" against 4000 letters a: each star has thousands of places to try,
  // and the mismatch shows only at the end of the name.
  for (int i = 0; i < 30; i++) mask += "*a";
  mask += "*b";
  const std::string name(4000, 'a');
  EXPECT_EQ(0, WildMatch(mask.c_str(), name.c_str()));
  EXPECT_EQ(1, WildMatch(mask.c_str(), (name + "b").c_str()));
  // Stars in a row must cost no more than a single one.
  std::string stars(30, '*');
  EXPECT_EQ(1, WildMatch((stars + "z").c_str(), (name + "z").c_str()));
}

TEST(GrepNames, FileMaskMatchesStemAndExtensionApart) {
  struct Case {
    const char* name;
    const char* mask;
    int match;
  } const cases[] = {
      {"makefile", "*.*", 1}, {"a.b.c", "*.c", 1},     {"a.b.c", "a.*", 0},  {"readme", "*.txt", 0},
      {"x.txt", "*.txt", 1},  {"x.txt", "x", 0},        {"x.txt", "x*", 1},    {"data.tar.gz", "*.tar", 0},
      {"A.TXT", "a.txt", 1},  {"main.cpp", "*.c??", 1}, {"main.c", "*.c??", 0}, {"a.b.c", "a.b.*", 1},
  };
  // The last dot divides the name: "a.b.c" has the stem "a.b", so "a.*" fails and "a.b.*" fits. A
  // missing extension counts as empty, which lets "*.*" take "makefile" but keeps "*.txt" from
  // taking "readme".
  for (const Case& c : cases) EXPECT_EQ(c.match, MatchFileMask(c.name, c.mask)) << c.name << " ~ " << c.mask;
}

TEST(GrepNames, SkipExtensionListsTakeExtensionsOrMasks) {
  struct Case {
    const char* list;
    const char* name;
    int skipped;
  } const cases[] = {
      {"exe dll", "a.exe", 1},   {"exe dll", "a.DLL", 1}, {"exe dll", "a.ex", 0},    {".obj;.lib", "x.obj", 1},
      {"exe", "exe", 0},         {"*.o;*~", "x.o", 1},    {"*.o;*~", "notes~", 1},   {"*.o;*~", "x.c", 0},
      {"", "a.exe", 0},          {"bak tmp", "old.txt.bak", 1},
  };
  // Entries are separated by spaces or semicolons. A plain entry is an extension, with or without
  // its dot, and must match completely: "exe" skips neither "a.ex" nor a file named just "exe". An
  // entry with a wildcard is a mask for the name, so "*~" takes "notes~".
  for (const Case& c : cases) EXPECT_EQ(c.skipped, SkippedByExtension(c.list, c.name)) << c.list << " / " << c.name;
}

// The strings are built with explicit lengths because a literal would end at its first zero byte.
// Two zero bytes alone are not enough: a file of only two bytes, zeros after 2000 other bytes and
// UTF-16 text all count as text.
TEST(GrepNames, BinaryFilesHoldTwoNulsNearTheirStart) {
  TempTree tree("binary");
  struct Case {
    const char* name;
    std::string bytes;
    int binary;
  } const cases[] = {
      {"two.bin", std::string("ab\0cd\0", 6), 1},
      {"one.bin", std::string("ab\0cd", 5), 0},
      {"short.bin", std::string("\0\0", 2), 0},
      {"utf16.txt", Encode("text", "utf16le"), 0},
      {"late.bin", std::string(2000, 'x') + std::string("\0\0", 2), 0},
  };
  for (const Case& c : cases) {
    tree.Write(c.name, c.bytes);
    EXPECT_EQ(c.binary, IsBinaryFile((tree.root + c.name).c_str())) << c.name;
  }
  // A file that cannot be read is not reported as binary.
  EXPECT_EQ(0, IsBinaryFile((tree.root + "missing").c_str()));
}

// --- status lines, summary and result lines ------------------------------------------------------

TEST(GrepStatus, EveryKindHasItsText) {
  GrepWindow w;
  strcpy(w.g->currentPath, "sub\\a.c");
  struct Case {
    int kind;
    uint32_t argument;
    const char* text;
  } const cases[] = {
      {GREP_STATUS_PATH, 0, "sub\\a.c"},
      {GREP_STATUS_FOUND, 3, " -- Found(3)\r\n"},
      {GREP_STATUS_FOUND, 0, "\r\n"},
      {GREP_STATUS_REPLACED, 2, " -- Replaced(2)\r\n"},
      {GREP_STATUS_NOT_REPLACED, 5, " -- Not Replaced(5)\r\n"},
      {GREP_STATUS_READ_ERROR, 0, " -- Error at file read\r\n"},
      {GREP_STATUS_PATH_READ_ERROR, 0, "sub\\a.c -- Error at file read\r\n"},
      {GREP_STATUS_HIDDEN, 0, "sub\\a.c -- hidden file\r\n"},
      {GREP_STATUS_EXTENSION, 0, "sub\\a.c -- skip by ext.\r\n"},
      {GREP_STATUS_BINARY, 0, "sub\\a.c -- skip by binary\r\n"},
      {GREP_STATUS_OVER_LIMIT, 0, "-- line length overs limit.\r\n"},
      {GREP_STATUS_SUMMARY, 0, "not found.\r\n"},
      {GREP_STATUS_SUMMARY, 7, "7 found.\r\n"},
  };
  for (const Case& c : cases) {
    // Status text accumulates, so it is cleared to see one kind alone. In a run the pieces join
    // up: the path followed by a count of 3 reads "sub\a.c -- Found(3)", while a count of 0 only
    // ends the line.
    AddBufferClear(&w.g->status);
    AppendGrepStatus(w.g, c.kind, c.argument);
    EXPECT_EQ(c.text, std::string(w.g->status.data)) << "kind " << c.kind;
  }
  w.g->replace = 1;
  AddBufferClear(&w.g->status);
  AppendGrepStatus(w.g, GREP_STATUS_SUMMARY, 4);
  EXPECT_STREQ("4 replaced.\r\n", w.g->status.data);
  // replace is still 1 here, so this also shows that a stopped run takes precedence over the
  // replaced count.
  w.g->stop = 1;
  AddBufferClear(&w.g->status);
  AppendGrepStatus(w.g, GREP_STATUS_SUMMARY, 4);
  EXPECT_STREQ("\r\nStopped.\r\n", w.g->status.data);
}

// Target and hit counts appear even when they are 0. The others appear only when they are not, in
// the fixed order error, ext, hidden, binary.
TEST(GrepStatus, SummaryNamesOnlyCountsThatAreNotZero) {
  GrepWindow w;
  struct Case {
    uint32_t target, hit, error, ext, hidden, binary;
    const char* text;
  } const cases[] = {
      {0, 0, 0, 0, 0, 0, "grep target files=0 hit files=0"},
      {12, 3, 0, 0, 0, 0, "grep target files=12 hit files=3"},
      {5, 1, 2, 0, 0, 0, "grep target files=5 hit files=1 error files=2"},
      {5, 1, 0, 4, 3, 2, "grep target files=5 hit files=1 skipped by ext=4 skipped by hidden=3 skipped by binary=2"},
  };
  for (const Case& c : cases) {
    w.g->targetFiles = c.target;
    w.g->hitFiles = c.hit;
    w.g->errorFiles = c.error;
    w.g->skippedExtension = c.ext;
    w.g->skippedHidden = c.hidden;
    w.g->skippedBinary = c.binary;
    char out[256];
    FormatGrepSummary(w.g, out, sizeof out);
    EXPECT_STREQ(c.text, out);
  }
}

TEST(GrepResultLines, FullPathAfterARootFolderHasOneBackslash) {
  // Fast mode and load mode write the same name for a file in a drive's root.
  TempTree tree("root");
  tree.Write("a.txt", "one\nfind me\n");
  for (int load = 0; load < 2; load++) {
    GrepWindow w;
    w.Search("find");
    w.Target("a.txt");
    w.sd.grepFullPath = 1;
    // Selects the mode: round 0 searches in fast mode, round 1 loads the file as a document.
    w.host.settings.noLimit = (uint8_t)load;
    std::string result = w.Run(tree.root);
    const std::string folder = InternalToUtf8(w.host.folder);
    EXPECT_EQ(folder + "\\a.txt(2): find me\n", result) << (load ? "load mode" : "fast mode");
    // The same run with the folder a drive's root: "C:\" keeps its single backslash.
    GREP_STATE* g = w.g;
    // Only the state is changed and the line writer is called directly, so no real drive root is
    // searched.
    strcpy(w.host.folder, "C:\\");
    strcpy(g->currentPath, "a.txt");
    g->fullPath = 1;
    g->lineNumber = 2;
    // The run above may have left result text here, which would precede the line being checked.
    AddBufferClear(&g->loadResults);
    g->lastWrittenLine = 0;
    g->resultCodePage = 932;
    // The number in the output comes from this argument: "(7)" is expected although lineNumber was
    // set to 2.
    WriteDocumentHitLine(g, 7, 0);
    EXPECT_EQ("C:\\a.txt(7)\n", std::string(g->loadResults.data, (size_t)g->loadResults.length));
  }
}

