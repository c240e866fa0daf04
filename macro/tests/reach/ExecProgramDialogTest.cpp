// The execute-program dialog: its nine-run history as stored and as it moves, the older
// command history it starts from, and the dialog itself driven inside its own loop (the
// console-form question, the error list following standard output, the options panel
// kept open, and OK running the program and storing the run first).
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "config/SettingsStore.h"
#include "macro/ChildPipes.h"
#include "macro/ExecProgramDialog.h"
#include "platform/tests/Boxes.h"

namespace {

constexpr const char* kRoot = "Software\\Orvande\\VessaExecDialogTest\\";

EXEC_PROGRAM_OPTIONS Entry(const wchar_t* command, uint32_t output = 0, const wchar_t* outputFile = L"") {
  EXEC_PROGRAM_OPTIONS e = {};
  lstrcpynW(e.commandLine, command, 520);
  e.output = output;
  lstrcpynW(e.outputFile, outputFile, 260);
  return e;
}

std::vector<std::wstring> Commands(const EXEC_PROGRAM_OPTIONS* history) {
  std::vector<std::wstring> out;
  for (int i = 0; i < kExecHistoryEntries; ++i) out.push_back(history[i].commandLine);
  return out;
}

// The host of the dialog's window: the question's answer, the older history.
struct DialogHost {
  RunHost host = {};
  RunState rs = {};
  int answer = IDNO;
  std::vector<std::string> questions;
  std::vector<std::string> older;   // the older history's entries
  std::vector<std::string> added;   // what OK added to it

  DialogHost() {
    host.context = this;
    rs.host = &host;
    host.documentEncoding = 1;
    host.messageBox = [](RunHost* h, const char* text, const char*, UINT) {
      auto* self = static_cast<DialogHost*>(h->context);
      self->questions.push_back(text);
      return self->answer;
    };
    host.programHistory = [](RunHost* h, int n, char* buffer) {
      auto* self = static_cast<DialogHost*>(h->context);
      buffer[0] = 0;
      if (n < static_cast<int>(self->older.size())) lstrcpynA(buffer, self->older[n].c_str(), 261);
      return buffer[0] ? 1 : 0;
    };
    host.addProgramHistory = [](RunHost* h, const char* text) { static_cast<DialogHost*>(h->context)->added.push_back(text); };
  }
  ~DialogHost() { FreeRunState(&rs); }
};

struct ExecDialogFixture : ::testing::Test {
  void SetUp() override {
    SetSettingsRootPathForTest(kRoot);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvande\\VessaExecDialogTest");
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvande\\VessaExecDialogTest");
    SetSettingsRootPathForTest(nullptr);
  }
};

TEST(ExecHistory, NewestFirstNineKeptAndSameCommandMoves) {
  EXEC_PROGRAM_OPTIONS history[kExecHistoryEntries] = {};
  for (int i = 0; i < 10; ++i) {
    std::wstring command = L"run" + std::to_wstring(i);
    EXEC_PROGRAM_OPTIONS e = Entry(command.c_str());
    PutExecHistoryFirst(history, &e);
  }
  EXPECT_EQ(Commands(history), (std::vector<std::wstring>{L"run9", L"run8", L"run7", L"run6", L"run5", L"run4",
                                                            L"run3", L"run2", L"run1"}));
  // An old command run again comes first with its new options; letters of another case
  // make no second entry.
  EXEC_PROGRAM_OPTIONS again = Entry(L"RUN3", RUN_OUT_FILE, L"out.txt");
  PutExecHistoryFirst(history, &again);
  EXPECT_EQ(Commands(history), (std::vector<std::wstring>{L"RUN3", L"run9", L"run8", L"run7", L"run6", L"run5",
                                                            L"run4", L"run2", L"run1"}));
  EXPECT_EQ(history[0].output, static_cast<uint32_t>(RUN_OUT_FILE));
  EXPECT_STREQ(history[0].outputFile, L"out.txt");
}

TEST(ExecHistory, StoredFormIsPackedAndReadsBack) {
  EXEC_PROGRAM_OPTIONS e = Entry(L"sort", RUN_OUT_APPEND, L"o.txt");
  e.flags = 0x121;
  e.input = RUN_IN_FILE | (RUN_ENC_UTF8 << EXEC_ENCODING_SHIFT);
  lstrcpynW(e.inputFile, L"in.txt", 260);
  lstrcpynW(e.folder, L"C:\\w", 260);
  std::vector<uint8_t> packed(sizeof(EXEC_PROGRAM_OPTIONS) + 16);
  const int size = PackExecHistoryEntry(&e, packed.data());
  // Four words, five texts with their zero units, one more zero unit.
  EXPECT_EQ(size, 16 + 2 * (5 + 7 + 6 + 1 + 5) + 2);
  EXPECT_EQ(packed[size - 1], 0);
  EXPECT_EQ(packed[size - 2], 0);
  EXEC_PROGRAM_OPTIONS back;
  ASSERT_EQ(UnpackExecHistoryEntry(packed.data(), size, &back), 1);
  EXPECT_EQ(memcmp(&back, &e, sizeof e), 0);
  // A value cut inside a text keeps what it holds; one shorter than the words is nothing.
  ASSERT_EQ(UnpackExecHistoryEntry(packed.data(), 16 + 4, &back), 1);
  EXPECT_STREQ(back.commandLine, L"so");
  EXPECT_EQ(UnpackExecHistoryEntry(packed.data(), 15, &back), 0);
}

TEST_F(ExecDialogFixture, SavedHistoryLoadsWithGapsClosedAndOlderHistorySeedsAMissingOne) {
  DialogHost h;
  h.older = {"old one", "", "old three"};
  std::vector<EXEC_PROGRAM_OPTIONS> history(kExecHistoryEntries);
  // Nothing stored: the older history's command lines, without options.
  EXPECT_EQ(LoadExecProgramHistory(&h.rs, nullptr, history.data()), 2);
  EXPECT_STREQ(history[0].commandLine, L"old one");
  EXPECT_STREQ(history[1].commandLine, L"old three");
  EXPECT_EQ(history[2].commandLine[0], 0);

  std::vector<EXEC_PROGRAM_OPTIONS> saved(kExecHistoryEntries);
  saved[0] = Entry(L"first", RUN_OUT_CARET);
  saved[2] = Entry(L"third", RUN_OUT_FILE, L"x.txt");
  EXEC_DIALOG_LAYOUT layout = {500, 300, 1};
  SaveExecProgramHistory(&layout, saved.data());
  EXEC_DIALOG_LAYOUT read = {};
  EXPECT_EQ(LoadExecProgramHistory(&h.rs, &read, history.data()), 2);
  EXPECT_EQ(read.cx, 500);
  EXPECT_EQ(read.option, 1u);
  EXPECT_STREQ(history[0].commandLine, L"first");
  EXPECT_STREQ(history[1].commandLine, L"third");
  EXPECT_STREQ(history[1].outputFile, L"x.txt");
  EXPECT_EQ(history[2].commandLine[0], 0);

  ClearExecProgramHistory(&h.rs);
  h.older.clear();
  EXPECT_EQ(LoadExecProgramHistory(&h.rs, nullptr, history.data()), 0);
}

// --- the dialog, driven inside its own loop --------------------------------------------------------

// The dialog's items, as its own controls send and take them.
struct Driver {
  HWND dialog;

  HWND Item(int id) const { return GetDlgItem(dialog, id); }
  void Click(int id) const { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id))); }
  void SetCheck(int id, bool on) const {
    SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(id);
  }
  void Type(int id, const wchar_t* text) const {
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(Item(id)));
  }
  std::wstring Text(int id) const {
    wchar_t text[300] = L"";
    SendMessageW(Item(id), WM_GETTEXT, 300, reinterpret_cast<LPARAM>(text));
    return text;
  }
  int Count(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCOUNT, 0, 0)); }
};

// A step on the dialog once it stands.
BoxStep OnDialog(std::function<void(Driver&)> action, const char* what) {
  return BoxDo([action](HWND box) {
    Driver d{box};
    action(d);
  }, what, L"Execute program");
}

// Waits until the error list holds n items (the dialog updates it after a posted message);
// the count it held last goes into *count.
BoxStep ErrorListHolds(int n, int* count) {
  return BoxUntil([n, count](HWND box) {
    *count = box ? Driver{box}.Count(1168) : -1;
    return *count == n;
  }, "the error list's items");
}

// Shows the dialog on this thread with the steps run inside its loop; the dialog's result.
INT_PTR RunDialog(DialogHost* h, std::vector<BoxStep> steps) {
  BoxScript script(std::move(steps));
  const INT_PTR result = ShowExecProgramDialog(&h->rs);
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  return result;
}

TEST_F(ExecDialogFixture, ConsoleFormInDetailModeAsksAndNoKeepsTheDialog) {
  DialogHost h;
  bool stillOpen = false;
  const INT_PTR result = RunDialog(&h, {OnDialog(
                                           [&](Driver& d) {
                                             d.Click(1523);   // the options panel
                                             d.SetCheck(1936, true);
                                             d.Type(509, L"sort <con");
                                             d.Click(IDOK);
                                             stillOpen = IsWindow(d.dialog) && IsWindowVisible(d.dialog);
                                             d.Click(IDCANCEL);
                                           },
                                           "OK on a console form")});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(h.questions.size(), 1u);
  EXPECT_EQ(h.questions[0], "<con >con is disabled at specified detail.\nAre you sure?");
  EXPECT_TRUE(h.added.empty());
  std::vector<EXEC_PROGRAM_OPTIONS> history(kExecHistoryEntries);
  EXPECT_EQ(LoadExecProgramHistory(nullptr, nullptr, history.data()), 0) << "nothing saved";
}

TEST_F(ExecDialogFixture, ErrorListFollowsStandardOutputAndThePanelStaysOpen) {
  DialogHost h;
  int listOnly = -1, withFile = 0, unchecked = 0;
  std::wstring optionText;
  RunDialog(&h, {OnDialog(
                     [](Driver& d) {
                       d.Click(1523);
                       d.SetCheck(1936, true);
                       d.SetCheck(1933, true);   // standard output to "(Auto)"
                     },
                     "standard output to the list"),
                 ErrorListHolds(1, &listOnly),
                 OnDialog([](Driver& d) { d.Type(1169, L"out.txt"); }, "an output file"),
                 ErrorListHolds(5, &withFile),
                 OnDialog([](Driver& d) { d.SetCheck(1933, false); }, "standard output off"),
                 ErrorListHolds(5, &unchecked),
                 BoxPress(IDCANCEL)});
  EXPECT_EQ(listOnly, 1);
  EXPECT_EQ(withFile, 5);
  EXPECT_EQ(unchecked, 5);
  RunDialog(&h, {OnDialog(
                    [&](Driver& d) {
                      optionText = d.Text(1523);
                      d.Click(IDCANCEL);
                    },
                    "read the panel's button")});
  EXPECT_EQ(optionText, L"Op&tion <<") << "the panel left open opens again";
}

// The detail chosen in the dialog reaches the run: standard output into a typed file.
TEST_F(ExecDialogFixture, OkRunsTheProgramWithItsDetailAndPutsTheRunFirst) {
  DialogHost h;
  char self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  *strrchr(self, '\\') = 0;
  GetTempPathA(MAX_PATH, temp);
  const std::string program = std::string("\"") + self + "\\RunReachChild.exe\" out 6869";
  const std::string output = std::string(temp) + "TwExecDialogOut.txt";
  DeleteFileA(output.c_str());
  const std::wstring wideProgram(program.begin(), program.end()), wideOutput(output.begin(), output.end());
  int listed = 0;
  const INT_PTR result = RunDialog(&h, {OnDialog(
                                           [&](Driver& d) {
                                             if (d.Text(1523) == L"Op&tion >>") d.Click(1523);
                                             d.Type(509, wideProgram.c_str());
                                             d.SetCheck(1936, true);
                                             d.SetCheck(1933, true);
                                             d.Type(1169, wideOutput.c_str());
                                           },
                                           "the program and its output file"),
                                       ErrorListHolds(5, &listed),
                                       OnDialog([](Driver& d) { d.Click(IDOK); }, "OK")});
  EXPECT_EQ(result, RUN_HERE);
  EXPECT_TRUE(h.questions.empty()) << h.questions[0];
  ASSERT_EQ(h.added.size(), 1u);
  EXPECT_EQ(h.added[0], program);
  char text[16] = "";
  HANDLE file = CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  if (file != INVALID_HANDLE_VALUE) {
    ReadFile(file, text, sizeof text - 1, &n, nullptr);
    CloseHandle(file);
  }
  DeleteFileA(output.c_str());
  EXPECT_STREQ(text, "hi");
  std::vector<EXEC_PROGRAM_OPTIONS> history(kExecHistoryEntries);
  EXPECT_EQ(LoadExecProgramHistory(nullptr, nullptr, history.data()), 1);
  EXPECT_EQ(history[0].commandLine, wideProgram);
  EXPECT_EQ(history[0].output, static_cast<uint32_t>(RUN_OUT_FILE));
  EXPECT_EQ(history[0].outputFile, wideOutput);
  EXPECT_EQ(history[0].flags & EXEC_DETAIL_MASK, 1u);
}

}  // namespace
