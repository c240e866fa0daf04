// Two real editors compare their files: the colourful compare puts both carets on the
// first difference and marks every difference, next and previous compare walk the marks
// with the other window following, a partner that shows a dialog refuses, the plain
// compare from the top finds the same first difference, and closing one window ends the
// compare in the other.
#include <gtest/gtest.h>

#include <string>

#include "config/SettingsStore.h"
#include "platform/Messages.h"
#include "window/tests/RunningEditor.h"
#include "platform/tests/Boxes.h"

namespace {

// "Compfile": bit 0 clear with bit 7 set takes the only other window without the dialog;
// bit 5 makes the compare plain, bit 6 starts it at both files' tops.
constexpr DWORD kTakeTheOther = 0x80, kPlain = 0x20, kFromTop = 0x40;

struct CompfileSetting {
  DWORD saved;
  explicit CompfileSetting(DWORD value) {
    HKEY key = OpenSettingsKey("Env", 1);
    saved = QuerySettingDword(key, "Compfile", 1);
    WriteSettingDword(key, "Compfile", value);
    CloseSettingsKey(key);
  }
  // The running editors read the stored value again.
  static void Set(DWORD value, RunningEditor& a, RunningEditor& b) {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "Compfile", value);
    CloseSettingsKey(key);
    for (RunningEditor* e : {&a, &b}) {
      DWORD_PTR answer;
      SendMessageTimeoutW(e->text, WMX_ENV_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    }
  }
  ~CompfileSetting() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "Compfile", saved);
    CloseSettingsKey(key);
  }
};

// Waits for a value to change from the one given (a bounded while).
template <class F>
int ChangesFrom(int before, F now) {
  int value = now();
  for (DWORD start = GetTickCount(); value == before && GetTickCount() - start < RunningEditor::kWaitMs; Sleep(50))
    value = now();
  return value;
}

TEST(FileCompare, TwoEditorsCompareWalkTheirDifferencesAndPartWhenOneCloses) {
  PrepareEditorSettings();
  ASSERT_EQ(0, CountFrames()) << "an editor of another test is still running";
  CompfileSetting setting(kTakeTheOther);
  const std::wstring first = WriteTempFile(
      L"tw-compare-a.txt", "same 1\r\nsame 2\r\nalpha one\r\nsame 4\r\nsame 5\r\nbeta one\r\nsame 7\r\nsame 8\r\n");
  const std::wstring second = WriteTempFile(
      L"tw-compare-b.txt", "same 1\r\nsame 2\r\nalpha two\r\nsame 4\r\nsame 5\r\nbeta two\r\nsame 7\r\nsame 8\r\n");
  {
    RunningEditor a, b;
    ASSERT_TRUE(RunningEditor::StartPair(a, b, first, second));
    a.Measure();
    b.Measure();
    ASSERT_GT(a.pitch, 0);
    const int leftX = a.Caret().x, plainTop = a.TextTop();

    // The plain compare from both tops: both carets on the first difference, no marks.
    CompfileSetting::Set(kTakeTheOther | kPlain | kFromTop, a, b);
    a.Command(CMD_BOTTOM_OF_FILE);
    b.Command(CMD_BOTTOM_OF_FILE);
    a.Post(CMD_COMPARE_FILE);
    EXPECT_TRUE(a.CaretReaches(3));
    EXPECT_TRUE(b.CaretReaches(3)) << "the other window's caret goes to the difference too";
    EXPECT_GT(a.Caret().x, leftX) << "the common beginning of the line is passed";
    EXPECT_EQ(plainTop, a.TextTop()) << "a plain compare marks nothing";
    // From carets that already stand on different characters the plain compare says so.
    CompfileSetting::Set(kTakeTheOther | kPlain, a, b);
    a.Post(CMD_COMPARE_FILE);
    HWND first = a.DialogWith(L"Different first character");
    EXPECT_NE(first, nullptr);
    if (first) PostMessageW(first, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(a.CaretReaches(3));

    // The colourful compare from both carets: the same difference, and the marks bring
    // the headline bar with its compare section above the text.
    CompfileSetting::Set(kTakeTheOther, a, b);
    a.Command(CMD_TOP_OF_FILE);
    b.Command(CMD_TOP_OF_FILE);
    a.Post(CMD_COMPARE_FILE);
    EXPECT_TRUE(a.CaretReaches(3));
    EXPECT_TRUE(b.CaretReaches(3));
    EXPECT_GT(ChangesFrom(plainTop, [&] { return a.TextTop(); }), plainTop) << "no headline bar came";

    // Next and previous compare: the walk over the marks, the other window following.
    a.Command(CMD_NEXT_COMPARE);
    EXPECT_EQ(6, a.CaretLine());
    EXPECT_TRUE(b.CaretReaches(6));
    a.Command(CMD_PREVIOUS_COMPARE);
    EXPECT_EQ(3, a.CaretLine());
    EXPECT_TRUE(b.CaretReaches(3));
    b.Command(CMD_NEXT_RESULT);
    EXPECT_EQ(6, b.CaretLine()) << "the other window walks the same marks";
    EXPECT_TRUE(a.CaretReaches(6));

    // The colourful compare from carets on different characters asks first; No leaves
    // everything as it was.
    const POINT atMark = a.Caret();
    a.Post(CMD_COMPARE_FILE);
    HWND ask = a.DialogWith(L"Do you want to continue?");
    ASSERT_NE(ask, nullptr);
    PostMessageW(ask, WM_COMMAND, IDNO, 0);
    WaitBoxGone(ask, RunningEditor::kWaitMs);
    EXPECT_EQ(atMark.y, a.Caret().y);
    EXPECT_EQ(atMark.x, a.Caret().x);

    // A window that shows a dialog does not take part; the marks stay.
    a.Command(CMD_TOP_OF_FILE);
    b.Command(CMD_TOP_OF_FILE);
    b.Post(CMD_ABOUT);
    HWND about = b.DialogWith(L"Vessa");
    ASSERT_NE(about, nullptr);
    a.Post(CMD_COMPARE_FILE);
    HWND refused = a.DialogWith(L"Target Vessa Editor not ready.");
    EXPECT_NE(refused, nullptr);
    if (refused) PostMessageW(refused, WM_COMMAND, IDOK, 0);
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    WaitBoxGone(about, RunningEditor::kWaitMs);

    // The other window closes: this one's compare ends with it.
    const int barTop = a.TextTop();
    b.Close();
    EXPECT_LT(ChangesFrom(barTop, [&] { return a.TextTop(); }), barTop) << "the compare section stayed";
    a.Command(CMD_TOP_OF_FILE);
    a.Command(CMD_NEXT_COMPARE);
    EXPECT_EQ(1, a.CaretLine()) << "no marks are left to walk and no partner to compare with";
    EXPECT_EQ(nullptr, StandingBoxOf(a.editor.pi.dwProcessId)) << "a box came:" << BoxesShownBy(a.editor.pi.dwProcessId);
  }
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

}  // namespace

namespace {

// Equal files: a compare from the carets finds nothing and both carets stay; a line over
// the exchange's limit stops the compare that meets it.
TEST(FileCompare, NoDifferenceLeavesBothCaretsAndALongLineStopsTheCompare) {
  PrepareEditorSettings();
  ASSERT_EQ(0, CountFrames()) << "an editor of another test is still running";
  CompfileSetting setting(kTakeTheOther);
  const std::string text = "first\r\n" + std::string(70000, 'x') + "\r\nafter 1\r\nafter 2\r\n";
  const std::wstring first = WriteTempFile(L"tw-compare-same-a.txt", text.c_str());
  const std::wstring second = WriteTempFile(L"tw-compare-same-b.txt", text.c_str());
  {
    RunningEditor a, b;
    ASSERT_TRUE(RunningEditor::StartPair(a, b, first, second));
    // Both carets on "after 1", below the long line.
    for (RunningEditor* e : {&a, &b}) {
      e->Command(CMD_BOTTOM_OF_FILE);
      e->Command(CMD_CURSOR_UP);
      e->Command(CMD_CURSOR_UP);
    }
    const POINT restA = a.Caret(), restB = b.Caret();
    a.Post(CMD_COMPARE_FILE);
    HWND same = a.DialogWith(L"No difference is found.");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(restA.y, a.Caret().y);
    EXPECT_EQ(restA.x, a.Caret().x);
    EXPECT_EQ(restB.y, b.Caret().y) << "the other window's caret went back too";
    PostMessageW(same, WM_COMMAND, IDOK, 0);
    WaitBoxGone(same, RunningEditor::kWaitMs);

    CompfileSetting::Set(kTakeTheOther | kPlain | kFromTop, a, b);
    a.Post(CMD_COMPARE_FILE);
    HWND stopped = a.DialogWith(L"Cannot process because 64k-bytes over lines existed.");
    EXPECT_NE(stopped, nullptr);
    if (stopped) PostMessageW(stopped, WM_COMMAND, IDOK, 0);
  }
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

// A window that browses without a caret gets one at the difference a compare finds and
// browses on with it: Down moves the caret. The marks of a colourful compare go with the
// first Esc, the caret staying; then Esc takes the caret away (Down scrolls the view), and
// the next Esc closes the window.
TEST(FileCompare, ACompareWhileBrowsingBringsACaretThatEscTakesAwayBeforeItCloses) {
  PrepareEditorSettings();
  ASSERT_EQ(0, CountFrames()) << "an editor of another test is still running";
  struct Case {
    DWORD compfile;
    int marks;   // Esc presses the marks take before the caret goes
    const char* what;
  } cases[] = {
      {kTakeTheOther | kPlain | kFromTop, 0, "plain compare"},
      {kTakeTheOther | kFromTop, 1, "colourful compare"},
  };
  std::string one, two;
  for (int line = 1; line <= 80; ++line) {
    one += line == 3 ? "alpha one\r\n" : "same " + std::to_string(line) + "\r\n";
    two += line == 3 ? "alpha two\r\n" : "same " + std::to_string(line) + "\r\n";
  }
  const std::wstring first = WriteTempFile(L"tw-compare-browse-a.txt", one.c_str());
  const std::wstring second = WriteTempFile(L"tw-compare-browse-b.txt", two.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompfileSetting setting(c.compfile);
    RunningEditor a, b;
    ASSERT_TRUE(RunningEditor::StartPair(a, b, first, second));
    a.Measure();
    ASSERT_GT(a.pitch, 0);
    // A click makes this the active window, which takes the keys (the compare starts at
    // both tops wherever the caret went).
    ASSERT_TRUE(ClickInto(a.text, POINT{a.Caret().x + 20, a.Caret().y + a.pitch / 2}));
    a.Command(CMD_BROWSE_MODE);
    a.Post(CMD_COMPARE_FILE);
    ASSERT_TRUE(a.CaretReaches(3)) << "the compare put no caret on the difference";
    const int top = a.BarPosition();
    ASSERT_TRUE(KeysInto(a.frame, "Down"));
    EXPECT_TRUE(a.CaretReaches(4)) << "Down did not move the caret the compare brought";
    EXPECT_EQ(top, a.BarPosition());
    for (int i = 0; i < c.marks; ++i) {
      ASSERT_TRUE(KeysInto(a.frame, "Escape Down"));
      EXPECT_TRUE(a.CaretReaches(5 + i)) << "the Esc that ends the marks took the caret away";
      EXPECT_EQ(top, a.BarPosition());
    }

    ASSERT_TRUE(KeysInto(a.frame, "Escape"));
    ASSERT_TRUE(KeysInto(a.frame, "Down"));
    int now = top;
    for (DWORD start = GetTickCount(); now == top && GetTickCount() - start < RunningEditor::kWaitMs; Sleep(50))
      now = a.BarPosition();
    EXPECT_GT(now, top) << "after Esc, Down did not scroll the view";
    EXPECT_TRUE(IsWindow(a.frame)) << "the first Esc closed the window";

    ASSERT_TRUE(KeysInto(a.frame, "Escape"));
    EXPECT_NE(a.editor.Wait(RunningEditor::kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "the second Esc kept the window";
  }
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

}  // namespace
