// The input pieces of the search dialogs: multi-line input by paste and by the input
// menu, the expression items, the warning line, the additional rule and its label, and
// the look-behind check.
#include <gtest/gtest.h>

#include <string.h>
#include "config/CommandNumbers.h"
#include "search/SearchDialogIds.h"
#include "search/SearchInput.h"
#include "search/SearchStrings.h"
#include "search/tests/SearchDialogTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

const char kSettings[] = "TwTestSearchInput";

// The DialogDoc member is built before SetUp runs and destroyed after TearDown, so its constructor
// and destructor run outside the scratch settings. A DialogDoc made inside a test body lives
// wholly within them.
class SearchInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseScratchSettings(kSettings);
    d.Text("some text\n");
  }
  void TearDown() override {
    // Only the fixture's own document is looked at here. A test that builds a DialogDoc of its own
    // has to check that one's failures itself, or a step that never got done would pass unnoticed.
    EXPECT_EQ(std::vector<std::string>{}, d.failures);
    DropScratchSettings(kSettings);
  }
  DialogDoc d;
};

// Replaces the clipboard's content with the text. The result is false when the clipboard can't be
// opened or the memory can't be had; callers assert on it, because a paste would otherwise bring
// in whatever was there before.
bool PutOnClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  // The clipboard wants movable memory and a terminated string for CF_UNICODETEXT, hence the one
  // extra character: "one" takes 4 characters, 8 bytes.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (memory) {
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(memory);
    // Once this call succeeds the system owns the memory, which is why nothing here frees it.
    SetClipboardData(CF_UNICODETEXT, memory);
  }
  CloseClipboard();
  return memory != nullptr;
}

// Outer height in pixels, frame included. Tests only compare two readings of the same dialog, so
// the absolute value never matters.
int WindowHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

TEST_F(SearchInputTest, PastedTextDecidesBetweenOneLineAndMultiLineInput) {
  struct Case {
    const char* name;
    const wchar_t* pasted;
    bool multi;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"two lines", L"one\r\ntwo", true, L"one\r\ntwo"},
      {"a line break only at the end", L"one\r\n", false, L"one"},
      {"one line", L"one", false, L"one"},
  };
  for (const Case& c : cases) {
    // Each case gets a new document, so the multi-line state left by the first case can't reach
    // the two that expect a one-line box.
    DialogDoc doc;
    doc.Text("x\n");
    bool multi = false, checked = false;
    std::wstring text;
    int before = 0, after = 0;
    doc.Run(CMD_FIND, {Do([&](DialogDoc&, HWND dialog) {
              // The box is emptied first so that the pasted text is all it holds.
              SetItemText(dialog, IDC_SD_SEARCH, L"");
              before = WindowHeight(dialog);
              // A failed ASSERT inside the lambda leaves only the lambda. The checks after Run
              // still execute, with the initial values of the captured variables.
              ASSERT_TRUE(PutOnClipboard(doc.owner, c.pasted));
              // The paste is sent, not posted: it has been handled when the call returns, so the
              // next lines can read the switched box, the check box and the new height at once.
              SendMessageW(BoxEdit(dialog, IDC_SD_SEARCH), WM_PASTE, 0, 0);
              multi = IsMultiLine(dialog, IDC_SD_SEARCH);
              checked = Checked(dialog, IDC_SD_MULTILINE) == 1;
              text = ItemText(dialog, IDC_SD_SEARCH);
              after = WindowHeight(dialog);
            })});
    EXPECT_EQ(c.multi, multi) << c.name;
    EXPECT_EQ(c.multi, checked) << c.name;
    // Checks both directions: the dialog must grow for multi-line input and must not grow when the
    // box stays on one line.
    EXPECT_EQ(c.multi, after > before) << c.name;
    // Compares only as many characters as the expected text has. For the pasted "one\r\n" that is
    // the first 3, so a line break still standing behind them would not be noticed here.
    EXPECT_EQ(std::wstring(c.text), text.substr(0, wcslen(c.text))) << c.name;
    EXPECT_EQ(std::vector<std::string>{}, doc.failures) << c.name;
  }
}

TEST_F(SearchInputTest, UndoRightAfterTheMultiLinePasteGoesBackToAnEmptyOneLineBox) {
  // The starting values are the opposite of what the test expects, so a step that never ran can't
  // pass for a good result. The "?" in the text serves the same purpose.
  bool multiAfterPaste = false, multiAfterUndo = true;
  std::wstring text = L"?";
  int before = 0, after = 0;
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) {
          before = WindowHeight(dialog);
          ASSERT_TRUE(PutOnClipboard(d.owner, L"first\r\nsecond"));
          SendMessageW(BoxEdit(dialog, IDC_SD_SEARCH), WM_PASTE, 0, 0);
          multiAfterPaste = IsMultiLine(dialog, IDC_SD_SEARCH);
          // The box is looked up by its id again after the paste, because the paste has changed
          // the kind of input the dialog shows.
          SendMessageW(GetDlgItem(dialog, IDC_SD_SEARCH), WM_UNDO, 0, 0);
          multiAfterUndo = IsMultiLine(dialog, IDC_SD_SEARCH);
          text = ItemText(dialog, IDC_SD_SEARCH);
          after = WindowHeight(dialog);
        })});
  EXPECT_TRUE(multiAfterPaste);
  EXPECT_FALSE(multiAfterUndo);
  EXPECT_EQ(L"", text);
  // The undo has to give back the exact height, not just a smaller one, or the dialog would creep
  // with each paste and undo.
  EXPECT_EQ(before, after);
}

TEST_F(SearchInputTest, MultiLineFromTheMenuIsRememberedUntilSwitchedOffFromTheMenu) {
  // Notes the state the dialog opened with before the menu command changes it, so each run reports
  // what the run before it left behind.
  auto choose = [](DialogDoc& d, HWND dialog, bool* multi) {
    *multi = IsMultiLine(dialog, IDC_SD_SEARCH);
    // The same command switches both ways: the first run turns multi-line input on, the second
    // turns it off again.
    InputMenuCommand(d.st, dialog, IDC_SD_SEARCH, 0, SIM_MULTILINE);
  };
  bool first = true, second = false, third = true;
  // All three runs use the same document, since the remembered state is what is being tested. They
  // open with one line, multi-line and one line in turn.
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) { choose(d, dialog, &first); })});
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) { choose(d, dialog, &second); })});
  d.Run(CMD_FIND, {Do([&](DialogDoc&, HWND dialog) { third = IsMultiLine(dialog, IDC_SD_SEARCH); })});
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
}

TEST_F(SearchInputTest, ExpressionItemsGoToTheEndOfTheBox) {
  struct Case {
    int target;
    int item;
    const wchar_t* before;
    const wchar_t* after;
  };
  // Each row gives the box, the menu item, the text before and the text after. What was there
  // stays in front: "a" with item 312 becomes "a\b", and "x" with item 118 becomes "x(?=)".
  const Case cases[] = {
      {IDC_SD_SEARCH, SIM_ESCAPE_FIRST + 1, L"a", L"a\\["},   // the escape of "["
      {IDC_SD_SEARCH, 312, L"a", L"a\\b"},                     // the word boundary
      {IDC_SD_SEARCH, 310, L"", L"\\y"},
      {IDC_SD_SEARCH, 118, L"x", L"x(?=)"},                   // look-ahead: the bare brackets
      {IDC_SD_REPLACE, 105, L"<", L"<\\0"},                   // the replacement's own table
      {IDC_SD_REPLACE, 107, L"", L"\\(0,ToUpper)"},
  };
  std::vector<std::wstring> got;
  d.Run(CMD_REPLACE, {Do([&](DialogDoc& d, HWND dialog) {
          CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
          for (const Case& c : cases) {
            SetItemText(dialog, c.target, c.before);
            // The fourth argument is 1 for the replacement box and 0 for the search box; it has to
            // fit the target, because the two boxes have separate item tables.
            InputMenuCommand(d.st, dialog, c.target, c.target == IDC_SD_REPLACE, c.item);
            got.push_back(ItemText(dialog, c.target));
          }
        })});
  // The sizes are compared first because the loop below pairs results with cases by index. A
  // dialog that never opened would leave the list empty and the loop with nothing to check.
  ASSERT_EQ(std::size(cases), got.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(cases[i].after, got[i]) << cases[i].item;
}

TEST_F(SearchInputTest, LongTextTakesNoMoreExpressionItems) {
  std::wstring got;
  // One character past the limit, the shortest text that must be refused. The box has to hold it
  // whole, as the final comparison is with the full string.
  const std::wstring longText(SEARCH_INPUT_MENU_LIMIT + 1, L'a');
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) {
          CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
          SetItemText(dialog, IDC_SD_SEARCH, longText);
          InputMenuCommand(d.st, dialog, IDC_SD_SEARCH, 0, 111);
          got = ItemText(dialog, IDC_SD_SEARCH);
        })});
  EXPECT_EQ(longText, got);
}

// The menu follows the library's dialect: outside a class "\b" is a word boundary like
// "\y", inside one it is the backspace; the library agrees.
TEST_F(SearchInputTest, WordBoundaryItemsMeanWhatTheLibraryDoes) {
  // Filled submenu by submenu, with 310 asked for before 312, so the expected list depends on both
  // items being found in that order.
  std::vector<std::wstring> escapes;
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) {
          CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
          HMENU menu = BuildInputMenu(d.st, dialog, IDC_SD_SEARCH, 0);
          for (int i = 0; i < GetMenuItemCount(menu); i++)
            if (HMENU sub = GetSubMenu(menu, i))
              for (int id : {310, 312}) {
                WCHAR text[128] = {};
                // The call returns 0 for an item the submenu doesn't hold, so submenus without
                // these two add nothing.
                if (GetMenuStringW(sub, id, text, 128, MF_BYCOMMAND)) escapes.push_back(text);
              }
          // Destroying the top menu takes its submenus with it; the handles from GetSubMenu need
          // no call of their own.
          DestroyMenu(menu);
        })});
  EXPECT_EQ((std::vector<std::wstring>{L"\\y\tWord boundaries", L"\\b\tWord boundaries (as \\y; [\\b] is backspace)"}),
            escapes);

  struct Case {
    const char* pattern;
    const char* text;
    std::vector<std::vector<uint32_t>> matches;
  };
  // In "concat cat cats" the first "cat" has a letter before it and the last one a letter after
  // it, which leaves the word at offset 7. In the third text the "\b" is a real backspace
  // character, so "abc" at 0 is passed over and the match starts at 4.
  const Case cases[] = {
      {"\\bcat\\b", "concat cat cats\n", {{0, 7, 3}}},
      {"\\ycat\\y", "concat cat cats\n", {{0, 7, 3}}},
      {"a[\\b]c", "abc a\bc\n", {{0, 4, 3}}},
  };
  for (const Case& c : cases) {
    SearchDoc doc;
    doc.Text(c.text);
    doc.Find(c.pattern);
    doc.Options(1);
    doc.CaretAt(0, 0);
    ASSERT_EQ(1, doc.Prepare()) << c.pattern;
    EXPECT_EQ(c.matches, doc.AllDown()) << c.pattern;
  }
}

TEST_F(SearchInputTest, WarningLineNamesBackslashBAsAWordBoundary) {
  std::string warning;
  d.Run(CMD_FIND, {
                             Do([](DialogDoc&, HWND dialog) {
                               SetItemText(dialog, IDC_SD_SEARCH, L"\\bcat");
                               // CheckDlgButton changes the mark without notifying the dialog. The
                               // click that follows tells it, and has to come second so that the
                               // dialog finds the box already checked.
                               CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
                               Click(dialog, IDC_SD_REGEX);
                             }),
                             Until([&](DialogDoc&, HWND dialog) {
                               HWND line = GetDlgItem(dialog, IDC_SD_WARNING);
                               // Reads the line's own style bit. IsWindowVisible would also ask
                               // the parents, and these dialogs stay hidden, so it would be false
                               // even with the warning shown.
                               if (!(GetWindowLongPtrW(line, GWL_STYLE) & WS_VISIBLE)) return false;
                               char text[200] = {};
                               GetWindowTextA(line, text, sizeof text);
                               warning = text;
                               return true;
                             }),
                         });
  EXPECT_EQ("\\b is word boundary as \\y, [\\b] is backspace.", warning);
}

// Searches anew on each call, so the same function serves to wait for the dialog to appear and, by
// its null result, for it to go away.
HWND FindRuleDialog() { return FindBox(L"Additional rule"); }

TEST_F(SearchInputTest, AdditionalRuleDialogSetsTheRuleAndItsLabel) {
  std::wstring label;
  int wasOpen = -1;
  uint32_t targets = 0;
  int skip = -1;
  d.Run(CMD_FIND, {
                             Do([](DialogDoc&, HWND dialog) {
                               // Without targets, checking the box asks for the rule at once.
                               CheckDlgButton(dialog, IDC_SD_RULE, BST_CHECKED);
                               Click(dialog, IDC_SD_RULE);
                             }),
                             Until([](DialogDoc&, HWND) { return FindRuleDialog() != nullptr; }),
                             Do([&](DialogDoc& d, HWND) {
                               HWND rule = FindRuleDialog();
                               // Has to be read while the rule dialog still stands; after OK the
                               // find dialog is the active one again.
                               wasOpen = d.findDialogOpen;
                               // All six target boxes are set one way or the other, so the result
                               // doesn't depend on how the dialog was filled in when it opened.
                               for (int id : {IDC_RULE_NORMAL, IDC_RULE_SCRIPT, IDC_RULE_TAG, IDC_RULE_IFDEF})
                                 CheckDlgButton(rule, id, BST_UNCHECKED);
                               for (int id : {IDC_RULE_COMMENT, IDC_RULE_STRING}) CheckDlgButton(rule, id, BST_CHECKED);
                               CheckRadioButton(rule, IDC_RULE_ONLY, IDC_RULE_SKIP, IDC_RULE_SKIP);
                               // The click is posted, so the dialog is still there when this step
                               // ends. The next step waits for it to go before the label and the
                               // state are read.
                               Click(rule, IDOK);
                             }),
                             Until([](DialogDoc&, HWND) { return FindRuleDialog() == nullptr; }),
                             Do([&](DialogDoc& d, HWND dialog) {
                               label = ItemText(dialog, IDC_SD_RULE_TEXT);
                               targets = d.st->ruleTargets;
                               skip = d.st->ruleMode;
                             }),
                         });
  EXPECT_EQ(0, wasOpen);   // the find dialog does not count as open while the rule is asked
  // Comment is 0x02 and String is 0x10, together 0x12.
  EXPECT_EQ(0x12u, targets);
  EXPECT_EQ(1, skip);
  EXPECT_EQ(L"Comment, String skip.", label);
}

TEST_F(SearchInputTest, RuleWithoutTargetsSwitchesTheRuleOff) {
  int ruleBox = -1;
  d.Run(CMD_FIND, {
                             Do([](DialogDoc&, HWND dialog) {
                               // Without targets, checking the box asks for the rule at once.
                               CheckDlgButton(dialog, IDC_SD_RULE, BST_CHECKED);
                               Click(dialog, IDC_SD_RULE);
                             }),
                             Until([](DialogDoc&, HWND) { return FindRuleDialog() != nullptr; }),
                             Do([](DialogDoc&, HWND) {
                               HWND rule = FindRuleDialog();
                               // Walks the ids from String up to Normal and leaves out the two
                               // radio buttons among them. It relies on the target boxes being
                               // numbered inside this range.
                               for (int id = IDC_RULE_STRING; id <= IDC_RULE_NORMAL; id++)
                                 if (id != IDC_RULE_ONLY && id != IDC_RULE_SKIP) CheckDlgButton(rule, id, BST_UNCHECKED);
                               Click(rule, IDOK);
                             }),
                             Until([](DialogDoc&, HWND) { return FindRuleDialog() == nullptr; }),
                             Do([&](DialogDoc&, HWND dialog) { ruleBox = Checked(dialog, IDC_SD_RULE); }),
                         });
  EXPECT_EQ(0, ruleBox);
  EXPECT_EQ(0u, d.st->ruleTargets);
  ASSERT_EQ(1u, d.boxes.size());
  EXPECT_EQ("Rule is clear.\nAdditional rule was disabled.", d.boxes[0].text);
}

// The bits from 0x01 up stand for Normal, Comment, the #ifdef part, Script, String and tag, and
// the names come out in that order. So 0x0E, which is 2 + 4 + 8, names the second to the fourth.
// The flag picks "only" or "skip" as the last word; with no target there is no last word either.
TEST(RuleLabel, NamesTheTargetsInTheirOrder) {
  struct Case {
    uint32_t targets;
    int skip;
    const char* text;
  };
  const Case cases[] = {
      {0x00, 0, ""},
      {0x01, 0, "Normal only."},
      {0x30, 1, "String, HTML/XML tag skip."},
      {0x0E, 0, "Comment, Disabled part of #ifdef, Script only."},
      {0x3F, 1, "Normal, Comment, Disabled part of #ifdef, Script, String, HTML/XML tag skip."},
  };
  for (const Case& c : cases) {
    char text[200];
    RuleLabelText(c.targets, c.skip, text, sizeof text);
    EXPECT_STREQ(c.text, text) << c.targets;
  }
}

TEST(LookbehindNewline, OnlyALookBehindHoldingBackslashNCounts) {
  struct Case {
    const char* pattern;
    int found;
  };
  // The doubled backslashes are C++ spelling: the first pattern holds a backslash and an "n", the
  // two-character escape, not a real line break.
  const Case cases[] = {
      {"(?<=a\\n)b", 1},
      {"(?<!\\n)b", 1},
      {"(?=a\\n)b", 0},          // a look-ahead may hold it
      {"(?<=a)\\nb", 0},         // after the look-behind ended
      {"(?<=(a)\\n)b", 1},       // inner groups do not end it
      {"(?<=\\\\n)b", 0},        // an escaped backslash, then "n"
      {"(?<=\x82\\n)b", 0},      // the "\" is the second byte of a double-byte character
      {"a\\nb", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, HasLookbehindNewline(c.pattern, (int)strlen(c.pattern))) << c.pattern;
}

TEST_F(SearchInputTest, LookBehindWithANewlineAsksBeforeSearching) {
  struct Case {
    int answer;
    int result;
  };
  const Case cases[] = {{IDNO, 0}, {IDYES, SEARCHDLG_NEXT}};
  for (const Case& c : cases) {
    DialogDoc doc;
    doc.Text("a\nb\n");
    // The fake host gives this answer to the question, so no real box waits for a click.
    doc.boxAnswers = {c.answer};
    int stillOpen = -1;
    doc.Run(CMD_FIND, {
                                 Do([](DialogDoc&, HWND dialog) {
                                   CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
                                   SetItemText(dialog, IDC_SD_SEARCH, L"(?<=a\\n)b");
                                   Click(dialog, IDOK);
                                 }),
                                 Until([](DialogDoc& dd, HWND) { return !dd.boxes.empty(); }),
                                 // (asked once more with no dialog when Yes let the search close it)
                                 Until([&](DialogDoc&, HWND dialog) {
                                   // With No the find dialog still stands and this reads 1; Run
                                   // then cancels it. With Yes the command has returned, the
                                   // dialog is null and this reads 0.
                                   stillOpen = dialog != nullptr;
                                   return true;
                                 }),
                             });
    ASSERT_FALSE(doc.boxes.empty());
    EXPECT_EQ("Don't use \"\\n\" in front match/unmatch at Twjre.dll.\nContinue?", doc.boxes[0].text);
    EXPECT_EQ(c.answer == IDNO ? 1 : 0, stillOpen) << c.answer;
    EXPECT_EQ(std::vector<std::string>{}, doc.failures);
  }
}

}  // namespace
