// The pieces of the file dialogs that need no window: filter lists, the extension rule,
// the quoted multiple-selection list, dialog flags and options, the item dialog's file
// types and multiple list, and the name checks on OK.
#include <windows.h>
#include <shobjidl.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "files/tests/FileDialogTestSupport.h"

namespace {

using fdtest::FakeHost;
using fdtest::ScratchFolder;

// A list of zero-terminated strings ended by an empty one, as readable text ("a|b|").
std::string ListText(const char* list) {
  std::string out;
  // Steps over each string and its terminator. The first empty string ends the walk, so an empty
  // entry in the middle would hide what follows it.
  for (const char* p = list; *p; p += strlen(p) + 1) out += std::string(p) + "|";
  return out;
}

std::string Repeat(char c, int n) { return std::string((size_t)n, c); }

// The extension is left out when "*.*" stands anywhere in the pattern, when the same pattern is
// present in another case, or when the extension is empty or has no dot. A trailing semicolon is
// not doubled and an empty pattern gets none. At the limit, 239 + 5 bytes make 244, leaving
// exactly 16 of 260; one byte more fails.
TEST(ExtensionRule, AppendsTheDocumentExtensionUnlessThePatternCoversIt) {
  struct Case {
    std::string pattern;
    const char* extension;
    std::string expected;
    int appended;
  } cases[] = {
      {"*.txt", ".pl", "*.txt;*.pl", 1},
      {"*.txt;", ".pl", "*.txt;*.pl", 1},
      {"*.*", ".pl", "*.*", 0},
      {"*.c;*.*", ".pl", "*.c;*.*", 0},
      {"*.*;*.c", ".h", "*.*;*.c", 0},
      {"*.TXT;*.PL", ".pl", "*.TXT;*.PL", 0},
      {"*.txt", "pl", "*.txt", 0},
      {"*.txt", "", "*.txt", 0},
      {"", ".pl", "*.pl", 1},
      // 16 bytes must stay free of the 260: a 239-byte pattern still takes ";*.pl", 240 does not.
      {Repeat('a', 239), ".pl", Repeat('a', 239) + ";*.pl", 1},
      {Repeat('a', 240), ".pl", Repeat('a', 240), 0},
  };
  for (const Case& c : cases) {
    char pattern[300];
    strcpy(pattern, c.pattern.c_str());
    // The pattern is extended in place, so the buffer must have room for the addition. The return
    // value says whether anything was added.
    EXPECT_EQ(c.appended, AppendExtensionToPattern(pattern, c.extension)) << c.pattern << " + " << c.extension;
    EXPECT_EQ(c.expected, pattern) << c.pattern << " + " << c.extension;
  }
}

struct Rows {
  // Zeroed first, so the open rows, which set no extension, keep an empty one. There is room for
  // four rows, open and save together.
  FilterRow rows[4] = {};
  // An open row lists name and wildcards; a save row lists name, extension and wildcards. The
  // order of the strings matters, because they are copied by position.
  Rows(std::vector<std::vector<const char*>> open, std::vector<std::vector<const char*>> save) {
    int i = 0;
    for (auto& r : open) {
      strcpy(rows[i].name, r[0]);
      strcpy(rows[i].wildcards, r[1]);
      i++;
    }
    // The index runs on from the open rows, so the save rows follow them in the same array.
    for (auto& r : save) {
      strcpy(rows[i].name, r[0]);
      strcpy(rows[i].extension, r[1]);
      strcpy(rows[i].wildcards, r[2]);
      i++;
    }
  }
};

// The selected index counts from 1: two configured rows put the user-specified entry at 3. In
// choose mode the configured rows are dropped and the index is 0. The item dialog shows only the
// part after the last backslash, so "C:\work\*.txt" becomes "*.txt", which is also added to the
// entry's name.
TEST(FilterLists, OpenListHoldsTheRowsAndTheUserSpecifiedEntry) {
  Rows rows({{"Text files", "*.txt"}, {"C files", "*.c;*.h"}}, {});
  struct Case {
    const char* name;
    const char* patterns;
    const char* docExt;
    int vista, choose, appendExt;
    std::string expected;
    int selected;
  } cases[] = {
      {"plain", "*.txt;*.log", ".pl", 0, 0, 1,
       "Text files|*.txt|C files|*.c;*.h|user specified files|*.txt;*.log;*.pl|", 3},
      {"no extension wanted", "*.txt;*.log", ".pl", 0, 0, 0,
       "Text files|*.txt|C files|*.c;*.h|user specified files|*.txt;*.log|", 3},
      {"patterns ending in *.*", "*.c;*.*", ".pl", 0, 0, 1, "Text files|*.txt|C files|*.c;*.h|user specified files|*.c;*.*|", 3},
      {"item dialog takes the tail", "C:\\work\\*.txt", "", 1, 0, 0,
       "Text files|*.txt|C files|*.c;*.h|user specified files(*.txt)|*.txt|", 3},
      {"other dialogs keep the folder", "C:\\work\\*.txt", "", 0, 0, 0,
       "Text files|*.txt|C files|*.c;*.h|user specified files|C:\\work\\*.txt|", 3},
      {"choose mode has no rows", "*.mac", "", 0, 1, 0, "user specified files(*.mac)|*.mac|", 0},
  };
  for (const Case& c : cases) {
    FilterListInput in = {rows.rows, 2, 0, c.patterns, c.docExt, c.vista, c.choose, c.appendExt};
    char out[2000];
    // Starts at -1, a value no case expects, so a builder that forgets to set the selection is
    // noticed.
    int selected = -1;
    ASSERT_TRUE(BuildOpenFilterList(&in, out, sizeof out, &selected)) << c.name;
    EXPECT_EQ(c.expected, ListText(out)) << c.name;
    EXPECT_EQ(c.selected, selected) << c.name;
  }
}

TEST(FilterLists, SaveListSelectsTheDocumentTypeOrAddsOne) {
  Rows withTxt({}, {{"Text (*.txt)", ".txt", "*.txt"}, {"C++ (*.cpp)", ".cpp", "*.cpp"}});
  Rows withoutTxt({}, {{"C++ (*.cpp)", ".cpp", "*.cpp"}});
  struct Case {
    const char* name;
    const FilterRow* rows;
    int count;
    const char* docExt;
    std::string expected;
    int selected;
  } cases[] = {
      {"the document's row", withTxt.rows, 2, ".cpp", "Text (*.txt)|*.txt|C++ (*.cpp)|*.cpp|", 2},
      {"the row compared without case", withTxt.rows, 2, ".CPP", "Text (*.txt)|*.txt|C++ (*.cpp)|*.cpp|", 2},
      {"no extension takes .txt", withTxt.rows, 2, "", "Text (*.txt)|*.txt|C++ (*.cpp)|*.cpp|", 1},
      {"no extension and no .txt row", withoutTxt.rows, 1, "", "C++ (*.cpp)|*.cpp|Other(*.txt)|*.txt|", 2},
      {"an extension without a row", withTxt.rows, 2, ".pl", "Text (*.txt)|*.txt|C++ (*.cpp)|*.cpp|Other(*.pl)|*.pl|", 3},
  };
  for (const Case& c : cases) {
    // The two counts after the rows are for open and save. Here the open count is 0, so the array
    // is read as save rows from its start.
    FilterListInput in = {c.rows, 0, c.count, "*.txt", c.docExt, 0, 0, 0};
    char out[2000];
    int selected = -1;
    ASSERT_TRUE(BuildSaveFilterList(&in, out, sizeof out, &selected)) << c.name;
    EXPECT_EQ(c.expected, ListText(out)) << c.name;
    EXPECT_EQ(c.selected, selected) << c.name;
  }
}

// "Text files" and "*.txt" with their terminators take 11 + 6 = 17 of the 24 bytes. The 21 bytes
// of "user specified files" no longer fit, and the builder must report this instead of returning a
// shortened list.
TEST(FilterLists, AListThatDoesNotFitFails) {
  Rows rows({{"Text files", "*.txt"}}, {});
  FilterListInput in = {rows.rows, 1, 0, "*.txt", "", 0, 0, 0};
  char out[24];
  int selected = 0;
  EXPECT_FALSE(BuildOpenFilterList(&in, out, sizeof out, &selected));
}

// A returned multiple selection: the folder, the names, an empty string.
std::string Returned(std::vector<std::string> parts) {
  std::string r;
  // The zero is added as a string of length one, because appending the literal "\0" would add
  // nothing.
  for (auto& p : parts) r += p + std::string(1, '\0');
  return r + std::string(1, '\0');
}

// The folder is left out of the result but counts towards the length limit of each name. "C:\"
// with 200 letters is 203 units, so a name of 54 reaches 257 and fails, while one of 53 makes 256
// and passes.
TEST(QuotedList, NamesAreQuotedAndJoinedBySemicolons) {
  struct Case {
    const char* name;
    std::vector<std::string> returned;
    int ok;
    std::string expected;
  } cases[] = {
      {"three in a root", {"C:\\", "a", "b", "c"}, 1, "\"a\";\"b\";\"c\""},
      {"one", {"C:\\work", "a.txt"}, 1, "\"a.txt\""},
      {"folder and name reach 257 units", {"C:\\" + Repeat('f', 200), Repeat('n', 54)}, 0, ""},
      {"folder and name below 257 units", {"C:\\" + Repeat('f', 200), Repeat('n', 53)}, 1, "\"" + Repeat('n', 53) + "\""},
  };
  for (const Case& c : cases) {
    std::string returned = Returned(c.returned);
    char out[16384];
    EXPECT_EQ(c.ok, BuildQuotedList(returned.data(), out, sizeof out)) << c.name;
    // The buffer is read only after success; it is not initialised, and a failed call promises
    // nothing about its content.
    if (c.ok) {
      EXPECT_EQ(c.expected, out) << c.name;
    }
  }
}

// Ten names of 201 characters and seventy of 202 make 16150; 160 quotes and 79 semicolons bring
// the list to 16389 characters. The folder is short enough that no single name breaks the 257-unit
// rule, so only the total can cause the failure.
TEST(QuotedList, AListReaching16381BytesFails) {
  std::vector<std::string> parts = {"C:\\d"};
  for (int i = 0; i < 80; i++) parts.push_back(Repeat((char)('a' + i % 26), 200) + std::to_string(i));
  std::string returned = Returned(parts);
  char out[16384];
  EXPECT_FALSE(BuildQuotedList(returned.data(), out, sizeof out));
}

// For an open, multiple selection belongs to generations 4, 6 and 8, and inserting turns it off.
// Sizing comes with 5 and 6. Generations 7 and 8 need no hook while vista is 1; without it, 8
// falls back to a hooked dialog without Explorer style or multiple selection. A trouble value of 2
// removes only the hook, and recentDocs 0 adds OFN_DONTADDTORECENT.
TEST(DialogFlags, EachGenerationGetsItsLibraryFlags) {
  const DWORD common = OFN_NODEREFERENCELINKS;   // a plain open with recent documents on
  struct Case {
    int generation, mode, vista;
    uint32_t trouble;
    int recentDocs, hasTemplate;
    DWORD expected;
  } cases[] = {
      {2, FDMODE_OPEN, 1, 0, 1, 1, OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | common},
      {3, FDMODE_OPEN, 1, 0, 1, 1, OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | common},
      {4, FDMODE_OPEN, 1, 0, 1, 1, OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE | common},
      {4, FDMODE_INSERT, 1, 0, 1, 1, OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | common},
      {5, FDMODE_OPEN, 1, 0, 1, 1, OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | common},
      {6, FDMODE_OPEN, 1, 0, 1, 1,
       OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE | common},
      {7, FDMODE_OPEN, 1, 0, 1, 0, common},
      {8, FDMODE_OPEN, 1, 0, 1, 0, OFN_ALLOWMULTISELECT | common},
      {8, FDMODE_OPEN, 0, 0, 1, 1, OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | common},
      {5, FDMODE_OPEN, 1, 2, 1, 1, OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLETEMPLATE | common},
      {5, FDMODE_OPEN, 1, 0, 0, 1,
       OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_DONTADDTORECENT | common},
  };
  for (const Case& c : cases) {
    FileDialogContext fd = {};
    fd.mode = (uint32_t)c.mode;
    EXPECT_EQ(c.expected, FileDialogFlags(c.generation, &fd, c.vista, c.trouble, c.recentDocs, c.hasTemplate))
        << "generation " << c.generation << " mode " << c.mode;
  }
  // Saving does not carry OFN_NODEREFERENCELINKS, which the open cases above all have.
  FileDialogContext save = {};
  save.mode = FDMODE_SAVEAS;
  save.isSave = 1;
  EXPECT_EQ((DWORD)(OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE), FileDialogFlags(3, &save, 1, 0, 1, 1));
  // A chooser gets no template flag, although the last argument says that a template is available.
  FileDialogContext choose = {};
  choose.mode = FDMODE_CHOOSEOPEN;
  choose.isChoose = 1;
  EXPECT_EQ((DWORD)(OFN_EXPLORER | OFN_ENABLEHOOK), FileDialogFlags(3, &choose, 1, 0, 1, 1));
}

// Generation 0 shows the single-selection dialog for the five commands. Generation 1 uses the
// multiple one for open and close-and-open, and keeps the single one for insert and both saves.
// From generation 2 on the driver takes over.
TEST(CommandDialogs, EachCommandShowsTheDialogOfItsGeneration) {
  // Rows: generation; columns: open, insert, close-and-open, save as, append save.
  const int modes[] = {FDMODE_OPEN, FDMODE_INSERT, FDMODE_CLOSEOPEN, FDMODE_SAVEAS, FDMODE_APPENDSAVE};
  const int S = FDROUTE_OWN_SINGLE, M = FDROUTE_OWN_MULTI, D = FDROUTE_DRIVER;
  const int expected[9][5] = {
      {S, S, S, S, S}, {M, S, M, S, S}, {D, D, D, D, D}, {D, D, D, D, D}, {D, D, D, D, D},
      {D, D, D, D, D}, {D, D, D, D, D}, {D, D, D, D, D}, {D, D, D, D, D},
  };
  for (int g = 0; g < 9; ++g)
    for (int m = 0; m < 5; ++m)
      EXPECT_EQ(expected[g][m], FileDialogRouteFor(g, modes[m])) << "generation " << g << " mode " << modes[m];
  // The choosers always take the driver, whatever the generation.
  EXPECT_EQ(D, FileDialogRouteFor(0, FDMODE_CHOOSEOPEN));
  EXPECT_EQ(D, FileDialogRouteFor(1, FDMODE_CHOOSESAVE));

  // Parallel to modes: save as and append save share one request, so the request alone cannot tell
  // them apart.
  const int requests[] = {FDREQ_OPEN, FDREQ_INSERT, FDREQ_CLOSEOPEN, FDREQ_SAVE, FDREQ_SAVE};
  for (int m = 0; m < 5; ++m) EXPECT_EQ(requests[m], FileDialogRequestFor(modes[m])) << "mode " << modes[m];
}

// The flags must be translated, not passed through, because some bits differ in meaning.
// OFN_ENABLEHOOK has the value of FOS_PICKFOLDERS, so copying it would turn the file dialog into a
// folder picker. The last row therefore has to come out as 0.
TEST(ItemDialog, OptionsKeepOnlyTheFlagsOfEqualMeaning) {
  struct Case {
    DWORD flags, options;
  } cases[] = {
      {OFN_OVERWRITEPROMPT, FOS_OVERWRITEPROMPT},
      {OFN_NOCHANGEDIR | OFN_NOVALIDATE, FOS_NOCHANGEDIR | FOS_NOVALIDATE},
      {OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
       FOS_ALLOWMULTISELECT | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST},
      {OFN_CREATEPROMPT | OFN_SHAREAWARE | OFN_NOREADONLYRETURN, FOS_CREATEPROMPT | FOS_SHAREAWARE | FOS_NOREADONLYRETURN},
      {OFN_NOTESTFILECREATE | OFN_NODEREFERENCELINKS, FOS_NOTESTFILECREATE | FOS_NODEREFERENCELINKS},
      {OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_DONTADDTORECENT, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.options, MapDialogOptions(c.flags)) << std::hex << c.flags;
}

// A COMDLG_FILTERSPEC holds only pointers to its texts. They are copied into strings here while
// the conversion buffer still exists, so the result can outlive this function.
std::vector<std::pair<std::wstring, std::wstring>> Specs(const std::string& list, int save, int max = 100) {
  std::vector<WCHAR> buffer(32768);
  std::vector<COMDLG_FILTERSPEC> specs(max);
  int n = VistaFilterSpecs(list.data(), save, buffer.data(), (int)buffer.size(), specs.data(), max);
  std::vector<std::pair<std::wstring, std::wstring>> out;
  for (int i = 0; i < n; i++) out.push_back({specs[i].pszName, specs[i].pszSpec});
  return out;
}

// Of 120 pairs the first 100 are kept, so the last index is 99. In the second list "Broken" has an
// empty pattern: the pair is dropped and reading stops there, so "After" is not reached either.
TEST(ItemDialog, FileTypesStopAtAHundredPairsAndAtAnEmptyEntry) {
  std::string list;
  for (int i = 0; i < 120; i++) list += "Type " + std::to_string(i) + std::string(1, '\0') + "*.t" + std::to_string(i) + std::string(1, '\0');
  list += std::string(1, '\0');
  auto specs = Specs(list, 0);
  ASSERT_EQ(100u, specs.size());
  EXPECT_EQ(L"Type 99", specs[99].first);
  EXPECT_EQ(L"*.t99", specs[99].second);

  std::string cut = Returned({"Text", "*.txt", "Broken", "", "After", "*.a"});
  auto shortSpecs = Specs(cut, 0);
  ASSERT_EQ(1u, shortSpecs.size());
  EXPECT_EQ(L"*.txt", shortSpecs[0].second);
}

// Only a save rewrites the pattern, and only when it is exactly "*.htm*". A description naming
// (*.html) gives "*.html", any other gives "*.htm". Opening keeps the wildcard, and so does a
// pattern with several parts.
TEST(ItemDialog, SaveTypesSpellTheHtmlPattern) {
  struct Case {
    const char* description;
    const char* pattern;
    int save;
    const wchar_t* expected;
  } cases[] = {
      {"Web page (*.html)", "*.htm*", 1, L"*.html"},
      {"Web page", "*.htm*", 1, L"*.htm"},
      {"Web page (*.html)", "*.htm*", 0, L"*.htm*"},
      {"Web page (*.html)", "*.htm*;*.xml", 1, L"*.htm*;*.xml"},
  };
  for (const Case& c : cases) {
    auto specs = Specs(Returned({c.description, c.pattern}), c.save);
    ASSERT_EQ(1u, specs.size());
    EXPECT_EQ(c.expected, specs[0].second) << c.description << " " << c.pattern;
  }
}

TEST(ItemDialog, MultipleListHoldsTheFolderThenNamesInsideIt) {
  const WCHAR* paths[] = {L"C:\\work\\a.txt", L"C:\\other\\b.txt", L"C:\\workshop\\c.txt", L"C:\\WORK\\d.txt"};
  char out[1000];
  EXPECT_EQ(4, BuildVistaMultiList("C:\\work", paths, 4, out, sizeof out));
  EXPECT_EQ("C:\\work|a.txt|C:\\other\\b.txt|C:\\workshop\\c.txt|d.txt|", ListText(out));

  // Room for the folder and one name: a path that might need four bytes a unit ends the list.
  char small[9 + 4 * 14 + 2];
  // The folder and the first name use 8 + 6 = 14 of the 67 bytes. The second path has 14 units and
  // might need 56, more than the 53 left, so the list ends there although its real bytes would
  // fit.
  EXPECT_EQ(1, BuildVistaMultiList("C:\\work", paths, 4, small, sizeof small));
  EXPECT_EQ("C:\\work|a.txt|", ListText(small));
}

// Only a trailing backslash triggers the check. The missing name without one is accepted, as are a
// lone backslash and a drive root; the same missing name with one is refused with a single
// message.
TEST(NameChecks, FolderNamesEndingInABackslashMustExist) {
  ScratchFolder scratch("twfd_folder");
  scratch.Folder("there");
  FakeHost f;
  FileDialogContext fd = {};
  fd.host = &f.host;
  struct Case {
    std::string name;
    int accepted;
  } cases[] = {
      {"\\", 1},
      {scratch.path + "\\missing", 1},
      {"C:\\", 1},
      {scratch.path + "\\there\\", 1},
      {scratch.path + "\\missing\\", 0},
  };
  for (const Case& c : cases) {
    // The host is shared by the cases, so old messages must go before they are counted again.
    f.messages.clear();
    EXPECT_EQ(c.accepted, CheckFolderName(&fd, c.name.c_str())) << c.name;
    if (c.accepted) {
      EXPECT_TRUE(f.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(1u, f.messages.size());
      EXPECT_EQ(c.name + "\nPath not found.", f.messages[0]);
    }
  }
}

TEST(NameChecks, SaveNamesTakeTheTypeExtensionAndAskBeforeReplacing) {
  ScratchFolder scratch("twfd_save");
  std::string existing = scratch.File("exists.txt");
  scratch.Folder("sub");
  FakeHost f;
  FileDialogContext fd = {};
  fd.host = &f.host;
  fd.isSave = 1;
  f.SetDocument(scratch.path + "\\doc.TXT", 1);
  std::string p = scratch.path + "\\";
  struct Case {
    const char* label;
    std::string name;
    const char* typeExt;
    int alwaysAppend;
    std::vector<int> answers;
    int accepted;
    std::string result;
    size_t questions;
  } cases[] = {
      {"the type's extension", p + "readme", ".md", 0, {}, 1, p + "readme.md", 0},
      {"a typed extension stays", p + "readme.md", ".txt", 0, {}, 1, p + "readme.md", 0},
      {"the switch appends anyway", p + "readme.md", ".txt", 1, {}, 1, p + "readme.md.TXT", 0},
      {"the document's spelling", p + "readme", ".txt", 0, {}, 1, p + "readme.TXT", 0},
      {"a pattern stays", p + "*.txt", ".txt", 0, {}, 1, p + "*.txt", 0},
      {"a bare drive stays", "C:", ".txt", 0, {}, 1, "C:", 0},
      {"a folder stays", p + "sub", ".txt", 0, {}, 1, p + "sub", 0},
      {"a short network name stays", "\\\\server\\file", ".txt", 0, {}, 1, "\\\\server\\file", 0},
      {"a longer network name is extended", "\\\\server\\share\\file", ".txt", 0, {}, 1, "\\\\server\\share\\file.TXT", 0},
      {"a type without extension adds none", p + "readme", ".", 0, {}, 1, p + "readme", 0},
      {"replacing refused", p + "exists", ".txt", 0, {IDNO}, 0, p + "exists", 1},
      {"replacing confirmed", p + "exists", ".txt", 0, {IDYES}, 1, p + "exists.TXT", 1},
  };
  for (const Case& c : cases) {
    // The switch is held inverted in the settings: 0 there is a stored 1.
    f.Record().fields.env.ExEnv2[49] = c.alwaysAppend ? 0 : 1;
    f.messages.clear();
    f.answers = c.answers;
    char name[FD_PATH_BYTES];
    // The name is both input and output, so it is copied into a buffer of full path size that
    // leaves room for the extension.
    strcpy(name, c.name.c_str());
    EXPECT_EQ(c.accepted, CheckSaveNameWithType(&fd, nullptr, name, c.typeExt, "Save As")) << c.label;
    EXPECT_EQ(c.result, name) << c.label;
    EXPECT_EQ(c.questions, f.messages.size()) << c.label;
  }
  // Runs the refused case again to check the wording. The question names the extended file,
  // exists.TXT, which matches exists.txt on disk because Windows compares file names without case.
  f.messages.clear();
  f.answers = {IDNO};
  char name[FD_PATH_BYTES];
  strcpy(name, (p + "exists").c_str());
  CheckSaveNameWithType(&fd, nullptr, name, ".txt", "Save As");
  ASSERT_EQ(1u, f.messages.size());
  EXPECT_EQ(p + "exists.TXT\nThis file already exists.\n\nReplace existing file?", f.messages[0]);
}

// The results have the values of the Windows button codes: 6 (IDYES) accepts the name, 7 (IDNO)
// rejects it and 2 (IDCANCEL) cancels. A missing file is accepted without a question in a choose
// mode or with the prompt off, while insert rejects it, having nothing to insert.
TEST(NameChecks, OpenNamesMustExistOrBeConfirmed) {
  ScratchFolder scratch("twfd_open");
  std::string existing = scratch.File("there.txt");
  FakeHost f;
  FileDialogContext fd = {};
  fd.host = &f.host;
  std::string missing = scratch.path + "\\missing.txt";
  struct Case {
    const char* label;
    std::string path;
    int mode, generation, prompt;
    std::vector<int> answers;
    int expected;
  } cases[] = {
      {"an existing file", existing, FDMODE_OPEN, 5, 1, {}, 6},
      {"a drive root with multiple selection", "C:\\", FDMODE_OPEN, 4, 1, {}, 6},
      {"the choose mode", missing, FDMODE_CHOOSEOPEN, 5, 1, {}, 6},
      {"insert cancels", missing, FDMODE_INSERT, 5, 1, {}, 7},
      {"no prompt accepts", missing, FDMODE_OPEN, 5, 0, {}, 6},
      {"create: yes", missing, FDMODE_OPEN, 5, 1, {IDYES}, 6},
      {"create: no", missing, FDMODE_OPEN, 5, 1, {IDNO}, 7},
      {"create: cancel", missing, FDMODE_OPEN, 5, 1, {IDCANCEL}, 2},
  };
  for (const Case& c : cases) {
    fd.mode = (uint32_t)c.mode;
    fd.generation = c.generation;
    f.Record().fields.env.NewFilePrompt[0] = (uint8_t)c.prompt;
    f.answers = c.answers;
    strcpy(fd.path, c.path.c_str());
    EXPECT_EQ(c.expected, CheckOpenName(&fd, nullptr)) << c.label;
  }
}

// The typed file is missing from its own folder but exists in a search folder. Accepting the offer
// must replace fd.path with the found file, and the single message shows that no question about
// creating the file follows.
TEST(NameChecks, AnOpenNameFoundInASearchFolderIsOfferedAndTaken) {
  ScratchFolder here("twfd_here");
  ScratchFolder elsewhere("twfd_elsewhere");
  std::string found = elsewhere.File("notes.txt");
  FakeHost f;
  char folder[260];
  strcpy(folder, elsewhere.path.c_str());
  f.Record().searchPaths[0] = folder;
  f.Record().fields.env.NewFilePrompt[0] = 1;
  FileDialogContext fd = {};
  fd.host = &f.host;
  fd.mode = FDMODE_OPEN;
  fd.generation = 5;
  strcpy(fd.path, (here.path + "\\notes.txt").c_str());
  f.answers = {IDYES};
  EXPECT_EQ(6, CheckOpenName(&fd, nullptr));
  EXPECT_EQ(found, fd.path);
  ASSERT_EQ(1u, f.messages.size());
  EXPECT_EQ(found + " is found. Open it?", f.messages[0]);

  // The path has to be set again, because the accepted offer replaced it. The found file exists,
  // so a second check on it would pass without asking and the cancel would go untested.
  strcpy(fd.path, (here.path + "\\notes.txt").c_str());
  f.answers = {IDCANCEL};
  EXPECT_EQ(2, CheckOpenName(&fd, nullptr));
}

}  // namespace
