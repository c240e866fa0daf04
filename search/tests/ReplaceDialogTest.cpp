// The replace dialog and the replace prompt bar on a real text store.
#include <gtest/gtest.h>

#include "config/CommandNumbers.h"
#include "search/SearchCommands.h"
#include "search/SearchDialogIds.h"
#include "search/SearchInput.h"
#include "search/SearchStrings.h"
#include "search/tests/SearchDialogTestSupport.h"

namespace {

// Registry key under HKEY_CURRENT_USER\Software that stands in for the settings root during a
// test. Both ends of the fixture delete this tree, so the name must not be one that holds real
// settings.
const char kSettings[] = "TwTestReplaceDialog";

// The document is constructed before SetUp binds the scratch settings and is destroyed after
// TearDown has dropped them, so its constructor runs without them.
class ReplaceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScratchSettings(kSettings); }
  void TearDown() override {
    // Run only collects the failures of scripted steps and asserts nothing itself. This check
    // turns a step that failed or never came true into a failed test.
    EXPECT_EQ(std::vector<std::string>{}, d.failures);
    DropScratchSettings(kSettings);
  }
  DialogDoc d;
};

// The texts are captured by value because the step runs later, when the arguments of this call are
// gone.
DialogStep Fill(const std::wstring& search, const std::wstring& replacement) {
  return Do([search, replacement](DialogDoc&, HWND dialog) {
    SetItemText(dialog, IDC_SD_SEARCH, search);
    SetItemText(dialog, IDC_SD_REPLACE, replacement);
  });
}

// The click is posted, so the step ends before the dialog has acted on it. A later step that
// depends on the outcome has to wait with Until or Closed.
DialogStep Press(int id) {
  return Do([id](DialogDoc&, HWND dialog) { Click(dialog, id); });
}

// Holds once neither the prompt bar nor the search dialog exists, since DialogDoc::Dialog gives
// nullptr only then.
DialogStep Closed() {
  return Until([](DialogDoc&, HWND dialog) { return dialog == nullptr; });
}

TEST_F(ReplaceDialogTest, BothBoxesListTheirHistories) {
  d.Text("x\n");
  d.histories[0] = {L"s1", L"s2"};
  // 25 entries are five more than the box takes: the list must end with r19, and r20 to r24 must
  // be left out.
  for (int i = 0; i < 25; i++) d.histories[1].push_back(L"r" + std::to_wstring(i));
  std::vector<std::wstring> searches, replacements;
  // No step closes the dialog here; RunAction cancels whatever still stands after the last step.
  d.Run(CMD_REPLACE, {Do([&](DialogDoc&, HWND dialog) {
          searches = ComboItems(GetDlgItem(dialog, IDC_SD_SEARCH));
          replacements = ComboItems(GetDlgItem(dialog, IDC_SD_REPLACE));
        })});
  EXPECT_EQ((std::vector<std::wstring>{L"s1", L"s2"}), searches);
  ASSERT_EQ(20u, replacements.size());
  EXPECT_EQ(L"r0", replacements[0]);
  EXPECT_EQ(L"r19", replacements[19]);
}

TEST_F(ReplaceDialogTest, NextReplacesTheFirstMatchAfterTheCaret) {
  d.Text("cat cat\ncat\n");
  // Column 1 lies inside the first "cat", whose start at column 0 is already behind the caret. The
  // match at column 4 is therefore the one replaced.
  d.CaretAt(0, 1);
  const int result = d.Run(CMD_REPLACE, {Fill(L"cat", L"dog"), Press(IDOK), Closed()});
  EXPECT_EQ(SEARCHDLG_NEXT, result);
  EXPECT_EQ("cat dog\ncat\n", d.All());
  // Both texts went into the shared strings and the histories.
  EXPECT_EQ(L"dog", std::wstring((const WCHAR*)d.replaceW));
  // The first value of each pair tells the lists apart: 0 for search texts, 1 for replacements.
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{0, "cat"}, {1, "dog"}}), d.history);
}

TEST_F(ReplaceDialogTest, ReplaceAllIsOneUndoGroupThatTheUndoTakesBack) {
  d.Text("cat cat\nthe cat\n");
  // The caret starts on the second row, yet both matches of the first row must change too: Replace
  // All does not begin at the caret.
  d.CaretAt(1, 0);
  const int result = d.Run(CMD_REPLACE, {Fill(L"cat", L"dog"), Press(SEARCHDLG_REPLACE_ALL), Closed()});
  EXPECT_EQ(SEARCHDLG_REPLACE_ALL, result);
  EXPECT_EQ("dog dog\nthe dog\n", d.All());
  EXPECT_EQ(1, d.undoGroups);
  EXPECT_EQ(1, d.maxUndoDepth);
  EXPECT_EQ(0, d.editsOutsideGroup);
  EXPECT_EQ(3, d.edits);
  // Undo puts back the text saved when the outermost group opened, so the comparison holds only if
  // the group was opened before the first of the three edits.
  d.Undo();
  EXPECT_EQ("cat cat\nthe cat\n", d.All());
}

TEST_F(ReplaceDialogTest, EmptySearchTextClosesWithoutReplacing) {
  d.Text("cat\n");
  const int result = d.Run(CMD_REPLACE, {Fill(L"", L"dog"), Press(SEARCHDLG_REPLACE_ALL), Closed()});
  // Replace All was pressed, but an empty search text must make the dialog report a cancel.
  EXPECT_EQ(SEARCHDLG_CANCEL, result);
  EXPECT_EQ("cat\n", d.All());
  EXPECT_EQ(0, d.edits);
}

TEST_F(ReplaceDialogTest, PromptBarReplacesOneAndContinuesThenAllTheRest) {
  d.Text("cat cat cat cat\n");
  d.CaretAt(0, 0);
  std::wstring promptCaption;
  const int result = d.Run(
      CMD_REPLACE,
      {
          Fill(L"cat", L"dog"),
          Do([](DialogDoc&, HWND dialog) {
            // CheckDlgButton sets the state without notifying the dialog, so the box is read when
            // OK is handled.
            CheckDlgButton(dialog, IDC_SD_PROMPT, BST_CHECKED);
            Click(dialog, IDOK);
          }),
          Until([](DialogDoc& d, HWND dialog) { return dialog && dialog == d.st->promptWindow; }),
          Do([&](DialogDoc&, HWND prompt) {
            promptCaption = Caption(prompt);
            // This answer replaces the current match and moves to the next. The following step
            // waits for both effects, the changed text and the new selection, before it presses
            // Replace All for the other three.
            Click(prompt, SEARCHDLG_REPLACE_NEXT);
          }),
          Until([](DialogDoc& d, HWND) { return d.All() == "dog cat cat cat\n" && d.Selected() == "cat"; }),
          Press(SEARCHDLG_REPLACE_ALL),
          Closed(),
      });
  EXPECT_EQ(L"Replace", promptCaption);
  EXPECT_EQ(SEARCHDLG_REPLACE_ALL, result);   // the prompt bar's last answer
  EXPECT_EQ("dog dog dog dog\n", d.All());
  EXPECT_EQ(nullptr, d.st->promptWindow);
}

TEST_F(ReplaceDialogTest, PromptBarStyleTwoAsksYesOrNo) {
  d.Text("cat cat\n");
  // Layout 2 changes the caption to a question that names the direction; the test before this one
  // sees plain "Replace".
  d.host.settings.promptLayout = 2;
  std::wstring caption;
  d.Run(CMD_REPLACE, {
                                Fill(L"cat", L"dog"),
                                Do([](DialogDoc&, HWND dialog) {
                                  CheckDlgButton(dialog, IDC_SD_PROMPT, BST_CHECKED);
                                  Click(dialog, IDOK);
                                }),
                                Until([](DialogDoc& d, HWND dialog) { return dialog && dialog == d.st->promptWindow; }),
                                Do([&](DialogDoc&, HWND prompt) {
                                  caption = Caption(prompt);
                                  // Cancelling at the first match must leave both words as they
                                  // were.
                                  Click(prompt, SEARCHDLG_CANCEL);
                                }),
                                Closed(),
                            });
  EXPECT_EQ(L"Replace ? (Direction : forward)", caption);
  EXPECT_EQ("cat cat\n", d.All());
}

TEST_F(ReplaceDialogTest, RecordingAKeyMacroTakesThePromptAway) {
  d.Text("cat\n");
  d.windowState |= SEARCH_WINDOW_RECORDING;
  // The option is switched on beforehand, so the unchecked box comes from the recording state and
  // not from a default.
  d.st->prompt = 1;
  // Starting at -1 makes the test fail if the step never ran, as 0 is the expected answer for
  // both.
  int checked = -1, enabled = -1;
  d.Run(CMD_REPLACE, {Do([&](DialogDoc&, HWND dialog) {
          checked = Checked(dialog, IDC_SD_PROMPT);
          enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SD_PROMPT)) ? 1 : 0;
        })});
  EXPECT_EQ(0, checked);
  EXPECT_EQ(0, enabled);
}

TEST_F(ReplaceDialogTest, SelectedWordBecomesTheSearchTextAndLeavesTheLimitOff) {
  d.Text("cat one\ncat two\n");
  // Row 1, columns 4 up to but not including 7, is "two". A selection within one row supplies the
  // search text instead of limiting the replace to it.
  d.Select(1, 4, 1, 7);
  int checked = -1;
  std::wstring text;
  d.Run(CMD_REPLACE, {Do([&](DialogDoc&, HWND dialog) {
          checked = Checked(dialog, IDC_SD_LIMIT);
          text = ItemText(dialog, IDC_SD_SEARCH);
        })});
  EXPECT_EQ(0, checked);
  EXPECT_EQ(L"two", text);
}

TEST_F(ReplaceDialogTest, SplitterNeverMakesAnEditLowerThanWhenMultiLineBegan) {
  d.Text("x\n");
  struct Heights {
    int search, replace;
  };
  Heights begin = {}, up = {}, down = {};
  int movedUp = 0, movedDown = 0;
  // Looks the controls up by id on each call. Only heights are compared, so the screen position of
  // the dialog does not matter.
  auto heights = [](HWND dialog) {
    RECT a, b;
    GetWindowRect(GetDlgItem(dialog, IDC_SD_SEARCH), &a);
    GetWindowRect(GetDlgItem(dialog, IDC_SD_REPLACE), &b);
    return Heights{(int)(a.bottom - a.top), (int)(b.bottom - b.top)};
  };
  d.Run(CMD_REPLACE, {
                                Do([](DialogDoc&, HWND dialog) {
                                  CheckDlgButton(dialog, IDC_SD_MULTILINE, BST_CHECKED);
                                  // The check mark alone sends no notification; the posted click
                                  // is what makes the dialog switch to multi-line edits.
                                  Click(dialog, IDC_SD_MULTILINE);
                                }),
                                Until([](DialogDoc&, HWND dialog) {
                                  return IsMultiLine(dialog, IDC_SD_SEARCH) && IsMultiLine(dialog, IDC_SD_REPLACE);
                                }),
                                Do([&](DialogDoc&, HWND dialog) {
                                  begin = heights(dialog);
                                  // More room: the dialog grows and the search edit takes it.
                                  RECT r;
                                  GetWindowRect(dialog, &r);
                                  // The 60 extra pixels go to the search edit first, which gives
                                  // the splitter exactly that much room to move up.
                                  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 60,
                                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                                  // Asks for far more than there is. The move is cut to -60, where
                                  // the search edit is back at its starting height and the replace
                                  // edit has gained the 60.
                                  movedUp = MoveEditSplitter(dialog, -1000);
                                  up = heights(dialog);
                                  // From there the way down is again 60: the replace edit returns
                                  // to its starting height and the search edit holds the extra
                                  // room.
                                  movedDown = MoveEditSplitter(dialog, 1000);
                                  down = heights(dialog);
                                }),
                            });
  // Without this, heights left at zero by a step that did not run would satisfy some of the
  // comparisons below.
  ASSERT_GT(begin.search, 0);
  EXPECT_EQ(begin.search, up.search);
  EXPECT_EQ(-60, movedUp);
  EXPECT_EQ(begin.replace + 60, up.replace);
  EXPECT_EQ(60, movedDown);
  EXPECT_EQ(begin.search + 60, down.search);
  EXPECT_EQ(begin.replace, down.replace);
}

}  // namespace
