// The marks over a table of the test's own, with a document of one row per line and
// fakes for what the window does: toggling, the steps to the previous and next mark,
// the full table, the labels and values the settings keep, the jumps by where the file
// is shown, and the window's life (close, reopen).
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

#include "config/SettingsStore.h"
#include "lists/Marks.h"
#include "platform/InternalText.h"

namespace {

struct FakeWindow {
  MarkHost host{};
  HWND frame;
  std::vector<std::string> lines;      // one row each
  uint32_t caretRow = 0, caretColumn = 0;
  std::wstring path = L"C:\\work\\notes.txt";
  int reusable = 0;
  int fullAnswer = IDCANCEL, fullNoMore = 0;   // what dialog 220 answers
  int lockRefused = 0;
  int warnWhenFull = 0;                 // "EnableMarkMessage"
  std::vector<std::string> calls;

  FakeWindow(MarkHost shared, HWND frameHandle) : frame(frameHandle) {
    host = shared;
    host.context = this;
    host.frame = frame;
    host.caret = [](MarkHost* h, uint32_t* row, uint32_t* column, uint32_t* offset) {
      FakeWindow* w = Of(h);
      *row = w->caretRow;
      *column = *offset = w->caretColumn;
    };
    host.lineStartRow = [](MarkHost*, uint32_t row) { return row; };
    host.lineOfRow = [](MarkHost*, uint32_t row) { return row + 1; };
    host.rowOfLine = [](MarkHost*, uint32_t line) { return line ? line - 1 : 0; };
    host.lastRow = [](MarkHost* h) { return static_cast<uint32_t>(Of(h)->lines.size()); };
    host.lineText = [](MarkHost* h, uint32_t row, char* out, int size) {
      const std::string& line = row < Of(h)->lines.size() ? Of(h)->lines[row] : std::string();
      const int n = static_cast<int>(line.size()) < size - 1 ? static_cast<int>(line.size()) : size - 1;
      memcpy(out, line.data(), static_cast<size_t>(n));
      out[n] = 0;
      return n;
    };
    host.documentPath = [](MarkHost* h, WCHAR* out, int units) {
      lstrcpynW(out, Of(h)->path.c_str(), units);
      return Of(h)->path.empty() ? 0 : 1;
    };
    host.encodingKind = [](MarkHost*) { return 3; };
    host.reusable = [](MarkHost* h) { return Of(h)->reusable; };
    host.gotoLine = [](MarkHost* h, uint32_t line, uint32_t column) {
      Of(h)->calls.push_back("goto " + std::to_string(line) + "," + std::to_string(column));
      Of(h)->caretRow = line - 1;
    };
    host.isEditorWindow = [](MarkHost*, HWND w) { return IsWindow(w) ? 1 : 0; };
    host.jumpInWindow = [](MarkHost* h, HWND, uint32_t line, uint32_t column) {
      Of(h)->calls.push_back("other window " + std::to_string(line) + "," + std::to_string(column));
    };
    host.openElsewhere = [](MarkHost* h, const WCHAR*, int kind, uint32_t line, uint32_t) {
      Of(h)->calls.push_back("new editor kind " + std::to_string(kind) + " line " + std::to_string(line));
      return 1;
    };
    host.openHere = [](MarkHost* h, const WCHAR*, int, uint32_t line, uint32_t) {
      Of(h)->calls.push_back("here line " + std::to_string(line));
      return 1;
    };
    host.messageBox = [](MarkHost* h, const char* text, UINT) {
      Of(h)->calls.push_back(std::string("box ") + text);
      return IDOK;
    };
    host.beep = [](MarkHost* h) { Of(h)->calls.push_back("beep"); };
    host.runDialog = [](MarkHost* h, int id, DLGPROC, LPARAM param) -> INT_PTR {
      Of(h)->calls.push_back("dialog " + std::to_string(id));
      // Dialog 220's record is a single int: the check box.
      if (id == IDD_MARK_FULL) *reinterpret_cast<int*>(param) = Of(h)->fullNoMore;
      return Of(h)->fullAnswer;
    };
    host.warnWhenFull = [](MarkHost* h) { return Of(h)->warnWhenFull; };
    host.saveWarnOption = [](MarkHost* h) {
      Of(h)->warnWhenFull = 0;
      Of(h)->calls.push_back("warning off saved");
    };
    host.lockTable = [](MarkHost* h) { return Of(h)->lockRefused ? 0 : 1; };
  }
  static FakeWindow* Of(MarkHost* h) { return static_cast<FakeWindow*>(h->context); }
  void At(uint32_t line, uint32_t column = 0) {
    caretRow = line - 1;
    caretColumn = column;
  }
};

class Marks : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStored();
    shared_.count = &count_;
    shared_.listLock = &lock_;
    shared_.entries = table_.data();
    // Two frames that exist, so that a jump finds "another editor" by a real window.
    for (HWND& w : frames_)
      w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    for (HWND w : frames_) DestroyWindow(w);
    ClearStored();
  }
  static void ClearStored() {
    DeleteMarkValues(0, MARK_TABLE_MAX - 1);
    HKEY key = OpenSettingsKey("MarkDlg", 1);
    WriteSettingDword(key, "c", 0);
    WriteSettingDword(key, "c2", 0);
    CloseSettingsKey(key);
  }
  FakeWindow Window(int frame) {
    FakeWindow w(shared_, frames_[frame]);
    for (int i = 1; i <= 20; i++) w.lines.push_back("line " + std::to_string(i));
    return w;
  }
  std::vector<int> LinesOf(HWND frame) {
    std::vector<int> lines;
    for (int i = 0; i < count_; i++)
      if (table_[i].window == reinterpret_cast<uintptr_t>(frame)) lines.push_back(table_[i].line);
    return lines;
  }

  int32_t count_ = 0;
  uint32_t lock_ = 0;
  std::vector<MARK_ENTRY> table_ = std::vector<MARK_ENTRY>(MARK_TABLE_MAX);
  MarkHost shared_{};
  HWND frames_[2] = {};
};

TEST_F(Marks, ToggleMarksAndUnmarksTheCaretLineOfThisWindowOnly) {
  FakeWindow a = Window(0), b = Window(1);
  a.At(4);
  ToggleMark(&a.host);
  EXPECT_EQ(LinesOf(a.frame), std::vector<int>{4});
  // The same line in another window showing the same file is a second mark.
  b.At(4);
  ToggleMark(&b.host);
  EXPECT_EQ(count_, 2);
  ToggleMark(&a.host);
  EXPECT_TRUE(LinesOf(a.frame).empty()) << "toggling a marked line removes this window's mark";
  EXPECT_EQ(LinesOf(b.frame), std::vector<int>{4});
  // While another editor shows the Mark list, nothing changes.
  lock_ = 1;
  a.At(7);
  ToggleMark(&a.host);
  EXPECT_TRUE(LinesOf(a.frame).empty());
  ASSERT_FALSE(a.calls.empty());
  EXPECT_EQ(a.calls.back().rfind("box ", 0), 0u) << "the busy list is reported";
}

TEST_F(Marks, StepsGoToTheNearestMarkAndTheLaterOfEqualLines) {
  FakeWindow a = Window(0), b = Window(1);
  for (uint32_t line : {9u, 5u}) {
    a.At(line);
    AddMark(&a.host, MARK_APPEND);
  }
  b.At(11);
  AddMark(&b.host, MARK_APPEND);   // another window's mark is no step of this one
  // A second entry on line 9: a mark added at an index of its own.
  a.At(9, 3);
  AddMark(&a.host, MARK_APPEND);
  ASSERT_EQ(count_, 3) << "a mark on a line of this window replaces the one there";
  table_[count_] = table_[2];
  table_[count_].lineColumn = 6;
  count_++;

  a.At(12);
  a.calls.clear();
  GoPrevMark(&a.host);
  EXPECT_EQ(a.calls, std::vector<std::string>{"goto 9,6"}) << "the later of the two entries on line 9";
  a.At(1);
  a.calls.clear();
  GoNextMark(&a.host);
  EXPECT_EQ(a.calls, std::vector<std::string>{"goto 5,0"});
  a.At(9);
  a.calls.clear();
  GoNextMark(&a.host);
  EXPECT_EQ(a.calls, std::vector<std::string>{"beep"}) << "nothing after line 9 in this window";
}

TEST_F(Marks, AFullTableDropsTheOldestOrAsksFirst) {
  FakeWindow a = Window(0);
  a.lines.assign(300, "x");
  for (uint32_t line = 1; line <= MARK_TABLE_MAX; line++) {
    a.At(line);
    AddMark(&a.host, MARK_APPEND);
  }
  ASSERT_EQ(count_, MARK_TABLE_MAX);
  // Without the warning the oldest mark makes room silently.
  a.warnWhenFull = 0;
  a.At(257);
  a.calls.clear();
  ToggleMark(&a.host);
  EXPECT_EQ(count_, MARK_TABLE_MAX);
  EXPECT_EQ(table_[0].line, 2);
  EXPECT_EQ(table_[MARK_TABLE_MAX - 1].line, 257);
  EXPECT_TRUE(a.calls.empty());
  // With it the user is asked; Cancel marks nothing.
  a.warnWhenFull = 1;
  a.At(258);
  ToggleMark(&a.host);
  EXPECT_EQ(a.calls, std::vector<std::string>{"dialog 220"});
  EXPECT_EQ(table_[MARK_TABLE_MAX - 1].line, 257);
  // "Mark compulsory" with "No more this message": the oldest goes and the option is off.
  a.fullAnswer = IDOK;
  a.fullNoMore = 1;
  a.calls.clear();
  ToggleMark(&a.host);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"dialog 220", "warning off saved"}));
  EXPECT_EQ(a.warnWhenFull, 0);
  EXPECT_EQ(table_[0].line, 3);
  EXPECT_EQ(table_[MARK_TABLE_MAX - 1].line, 258);
}

TEST_F(Marks, TheSettingsKeepEntriesAndLabelsByIndex) {
  FakeWindow a = Window(0);
  for (int i = 0; i < 8; i++) a.lines[i] = "\t  entry " + std::to_string(i) + "\x01" + "end";
  for (uint32_t line = 1; line <= 8; line++) {
    a.At(line, 1);
    AddMark(&a.host, MARK_APPEND);
  }
  HKEY key = OpenSettingsKey("MarkDlg", 0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(QuerySettingDword(key, "c", 0), 8u);
  char label[64] = "";
  ReadSettingString(key, "MarkStr007", label, sizeof label);
  EXPECT_STREQ(label, "entry 7 end") << "leading blanks skipped, control bytes as blanks";
  MARK_ENTRY stored = {};
  int got = 0;
  ReadSettingBinary(key, "07", reinterpret_cast<uint8_t*>(&stored) + 4, 544, &got);
  EXPECT_EQ(got, 2 * static_cast<int>(a.path.size()) + 26);
  EXPECT_EQ(stored.line, 8);
  EXPECT_EQ(stored.lineColumn, 1);
  EXPECT_EQ(stored.encoding, 3);
  CloseSettingsKey(key);

  // Removing a mark moves the later labels down with their entries.
  RemoveMarkEntry(&a.host, 2);
  ASSERT_EQ(count_, 7);
  char text[128];
  MarkListText(&a.host, 6, text, sizeof text);
  EXPECT_STREQ(text, "notes.txt - 8: entry 7 end");
  EXPECT_EQ(ReadMarkLabel(7, label, sizeof label), 0) << "the freed index keeps no label";
  SwapMarks(&a.host, 0, 1);
  MarkListText(&a.host, 0, text, sizeof text);
  EXPECT_STREQ(text, "notes.txt - 2: entry 1 end");

  // A change the editors' lock refuses is left undone.
  a.lockRefused = 1;
  a.At(12);
  AddMark(&a.host, MARK_APPEND);
  EXPECT_EQ(count_, 7);
}

TEST_F(Marks, LabelsAreCutAndCleanedAsTheListShowsThem) {
  unsigned char escape[4];
  EncodeEscapeChar(0x20AC, escape);
  const std::string euro(reinterpret_cast<const char*>(escape), 4);
  const struct {
    std::string line;
    int offset;
    std::string label;
  } cases[] = {
      {"  \t x", 0, "x"},
      {"abc\tdef", 1, "bc def"},
      {euro + "ab", 0, "?ab"},   // an escape's lead is below the blank: it ends the skipping, and shows as ?
      {std::string(1020, 'a') + "\x82\xA0", 0, std::string(1020, 'a')},   // a double-byte character stays whole
      {std::string(1100, 'b'), 0, std::string(1021, 'b')},
  };
  for (const auto& c : cases) {
    char out[1100];
    const int n = MakeMarkLabel(c.line.data(), static_cast<int>(c.line.size()), c.offset, out, sizeof out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.label) << c.line.substr(0, 20);
  }
}

TEST_F(Marks, AJumpGoesWhereTheFileIsShown) {
  FakeWindow a = Window(0), b = Window(1);
  a.At(3, 2);
  AddMark(&a.host, MARK_APPEND);   // 0: this window
  b.At(6);
  AddMark(&b.host, MARK_APPEND);   // 1: another editor
  b.At(7);
  AddMark(&b.host, MARK_APPEND);   // 2: no window once b lets it go
  table_[2].window = 0;
  a.calls.clear();
  JumpToMark(&a.host, 0);
  JumpToMark(&a.host, 1);
  JumpToMark(&a.host, 2);
  a.reusable = 1;
  JumpToMark(&a.host, 2);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"goto 3,2", "other window 6,0", "new editor kind 3 line 7", "here line 7"}));
}

TEST_F(Marks, AClosedFileKeepsItsMarksForTheNextWindowThatOpensIt) {
  FakeWindow a = Window(0);
  a.At(2);
  AddMark(&a.host, MARK_APPEND);
  a.At(15);
  AddMark(&a.host, MARK_APPEND);
  // An edit above moved the rows; closing refreshes the lines from them.
  table_[0].row = 4;
  EXPECT_EQ(DetachMarksFromWindow(&a.host), 1);
  ASSERT_EQ(count_, 2);
  EXPECT_EQ(table_[0].window, 0u);
  EXPECT_EQ(table_[0].line, 5);
  // The next window on the file takes them, with rows from the lines.
  FakeWindow b = Window(1);
  RebindMarksToWindow(&b.host);
  EXPECT_EQ(LinesOf(b.frame), (std::vector<int>{5, 15}));
  EXPECT_EQ(table_[1].row, 14);
  // An untitled document's marks go with it.
  b.path.clear();
  DetachMarksFromWindow(&b.host);
  EXPECT_EQ(count_, 0);
}

}  // namespace
