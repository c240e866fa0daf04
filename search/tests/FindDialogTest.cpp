// The find dialog on a real text store, driven by messages inside its own loop.
#include <gtest/gtest.h>

#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "search/SearchCommands.h"
#include "search/SearchDialogIds.h"
#include "search/SearchStrings.h"
#include "search/tests/SearchDialogTestSupport.h"
#include "text/Rows.h"

namespace {

// SetUp and TearDown must use the same name, so that what a test stored is dropped again.
const char kSettings[] = "TwTestSearchDialogs";

// Gives each test a fresh DialogDoc and its own scratch settings. A test passes Run a list of
// steps: Do acts on the open dialog, and Until holds back the next step until its condition is
// true. When the steps run out with the dialog still open, it is cancelled and Run returns.
class FindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseScratchSettings(kSettings);
    // The find-all mode and the split-button setting belong to the process, not to the fixture.
    // They are set here and put back in TearDown, or one test's choice would reach the next.
    SetFindAllButtonModeValue(FIND_ALL_MENU);
    SetSearchSplitButtonsForTest(-1);
  }
  void TearDown() override {
    // Trouble noted while the steps ran is checked here once for all tests that use d. A test with
    // a DialogDoc of its own has to check that one's failures itself.
    EXPECT_EQ(std::vector<std::string>{}, d.failures);
    SetSearchSplitButtonsForTest(-1);
    SetFindAllButtonModeValue(FIND_ALL_MENU);
    DropScratchSettings(kSettings);
  }
  DialogDoc d;
};

std::pair<uint32_t, uint32_t> SelectionStart(DialogDoc& d) {
  uint32_t row = d.selection.firstRow, column = d.selection.firstColumn;
  TextRowColToLineCol(d.doc.t, &row, &column);
  return {row - 1, column};
}

TEST_F(FindDialogTest, HistoryBoxListsTheSharedSearchHistoryAndKeepsTheWordAtTheCaret) {
  d.Text("alpha beta\n");
  d.CaretAt(0, 6);
  for (int i = 0; i < 45; i++) d.histories[0].push_back(L"entry" + std::to_wstring(i));
  // It sits among the first 40 on purpose: the list must still reach entry39. If the empty entry
  // used up a place, entry38 would be the last.
  d.histories[0].insert(d.histories[0].begin() + 1, L"");   // empty entries are left out
  d.histories[1] = {L"not this one"};
  std::vector<std::wstring> listed;
  std::wstring text;
  d.Run(CMD_FIND, {Do([&](DialogDoc&, HWND dialog) {
          // The controls exist only while the dialog is open, so steps copy what they need into
          // locals and the checks follow after Run.
          listed = ComboItems(GetDlgItem(dialog, IDC_SD_SEARCH));
          text = ItemText(dialog, IDC_SD_SEARCH);
        })});
  ASSERT_EQ(40u, listed.size());
  EXPECT_EQ(L"entry0", listed[0]);
  EXPECT_EQ(L"entry1", listed[1]);
  EXPECT_EQ(L"entry39", listed[39]);
  // Column 6 is the start of "beta", and that word fills the box rather than the newest history
  // entry.
  EXPECT_EQ(L"beta", text);
}

TEST_F(FindDialogTest, TypedWordAndEnterSelectTheMatch) {
  d.Text("cat dog\nbird dog\n");
  d.CaretAt(0, 0);
  const int result = d.Run(CMD_FIND, {
                                                Do([](DialogDoc&, HWND dialog) {
                                                  // The dialog opens with the word at the caret in the
                                                  // box, here "cat", so it is emptied before typing.
                                                  SetItemText(dialog, IDC_SD_SEARCH, L"");
                                                  TypeInto(dialog, IDC_SD_SEARCH, L"dog");
                                                }),
                                                Until([](DialogDoc&, HWND dialog) {
                                                  // Enter must wait until the typed characters have
                                                  // arrived, or the search could start with part of
                                                  // the word.
                                                  return ItemText(dialog, IDC_SD_SEARCH) == L"dog";
                                                }),
                                                Do([](DialogDoc&, HWND dialog) { PostEnter(dialog, IDC_SD_SEARCH); }),
                                                Until([](DialogDoc& d, HWND dialog) { return dialog == nullptr; }),
                                            });
  // The dialog closed itself through Enter, so the result is the find action and not the cancel
  // that ends a run whose steps are used up.
  EXPECT_EQ(SEARCHDLG_NEXT, result);
  EXPECT_EQ("dog", d.Selected());
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 4}), SelectionStart(d));
  ASSERT_FALSE(d.history.empty());
  EXPECT_EQ((std::pair<int, std::string>{0, "dog"}), d.history.back());
  // The dialog left its text in the shared string for the next find.
  EXPECT_EQ(L"dog", std::wstring((const WCHAR*)d.searchW));
}

TEST_F(FindDialogTest, NextWithTheDialogKeptOpenGoesFromMatchToMatch) {
  d.Text("cat dog\nbird dog\n");
  d.CaretAt(0, 0);
  // With keepOpen set a match does not close the dialog, and its Cancel button reads "Close".
  d.ex.keepOpen = 1;
  std::wstring cancelText;
  std::vector<std::pair<uint32_t, uint32_t>> found;
  const int result = d.Run(
      CMD_FIND,
      {
          Do([&](DialogDoc&, HWND dialog) {
            cancelText = ItemText(dialog, IDCANCEL);
            SetItemText(dialog, IDC_SD_SEARCH, L"dog");
            Click(dialog, IDOK);
          }),
          Until([&](DialogDoc& d, HWND dialog) { return dialog && d.selection.shown; }),
          Do([&](DialogDoc& d, HWND dialog) {
            found.push_back(SelectionStart(d));
            Click(dialog, IDOK);
          }),
          Until([&](DialogDoc& d, HWND dialog) { return dialog && d.selection.shown && SelectionStart(d).first == 1; }),
          Do([&](DialogDoc& d, HWND) { found.push_back(SelectionStart(d)); }),
      });
  EXPECT_EQ(L"Close", cancelText);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 4}, {1, 5}}), found);
  // Closing the kept dialog leaves the last match selected.
  EXPECT_EQ(SEARCHDLG_CANCEL, result);
  // Unlike the cancel after a live search, this one does not take the caret back.
  EXPECT_EQ("dog", d.Selected());
  EXPECT_EQ(1u, SelectionStart(d).first);
}

TEST_F(FindDialogTest, LiveSearchFollowsTheTypingAndCancelGoesBack) {
  d.Text("abc abd abe\n");
  d.CaretAt(0, 0);
  d.host.settings.liveSearch = 1;
  std::vector<std::string> seen;
  d.Run(CMD_FIND, {
                             Do([](DialogDoc&, HWND dialog) {
                               // The word at the caret, "abc", has to go first, or "ab" would be
                               // typed into a box that already holds text.
                               SetItemText(dialog, IDC_SD_SEARCH, L"");
                               TypeInto(dialog, IDC_SD_SEARCH, L"ab");
                             }),
                             Until([&](DialogDoc& d, HWND) { return d.Selected() == "ab"; }),
                             Do([](DialogDoc&, HWND dialog) { TypeInto(dialog, IDC_SD_SEARCH, L"e"); }),
                             Until([&](DialogDoc& d, HWND) { return d.Selected() == "abe"; }),
                             Do([&](DialogDoc& d, HWND) { seen.push_back(std::to_string(SelectionStart(d).second)); }),
                         });
  // Typing e turns "ab", found at column 0, into "abe". That passes over "abc" at 0 and "abd" at 4
  // and stops at 8.
  EXPECT_EQ(std::vector<std::string>{"8"}, seen);
  // "Close su&ddunly" is on: Cancel takes the caret back to where the dialog opened.
  EXPECT_FALSE(d.selection.shown);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 0}), d.Caret());
}

TEST_F(FindDialogTest, ExchangeWithTheReplaceDialogCarriesTextAndOptionsBothWays) {
  d.Text("needle in a haystack\n");
  // The caret stands on "haystack", so "needle" in the replace dialog can come only from the
  // exchange and not from the word at the caret.
  d.CaretAt(0, 12);
  std::vector<std::wstring> captions;
  std::wstring replaceText, findText;
  // -1 is neither checked nor unchecked, so a step that did not run shows up in the comparisons.
  int replaceCase = -1, replaceRegex = -1, findCase = -1, findRegex = -1;
  d.Run(CMD_FIND,
        {
            Do([&](DialogDoc&, HWND dialog) {
              captions.push_back(Caption(dialog));
              SetItemText(dialog, IDC_SD_SEARCH, L"needle");
              CheckDlgButton(dialog, IDC_SD_CASE, BST_CHECKED);
              CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
              // The exchange opens another dialog. The next step therefore waits for the new
              // caption and uses the window handle it is given, not this one.
              Click(dialog, SDCMD_EXCHANGE);
            }),
            Until([](DialogDoc& d, HWND dialog) { return dialog && Caption(dialog) == L"Replace"; }),
            Do([&](DialogDoc&, HWND dialog) {
              captions.push_back(Caption(dialog));
              replaceText = ItemText(dialog, IDC_SD_SEARCH);
              replaceCase = Checked(dialog, IDC_SD_CASE);
              replaceRegex = Checked(dialog, IDC_SD_REGEX);
              // One option is changed and the other left alone: on return, case must be off and
              // the expression option still on, which shows that the way back carries the current
              // state.
              CheckDlgButton(dialog, IDC_SD_CASE, BST_UNCHECKED);
              Click(dialog, SDCMD_EXCHANGE);
            }),
            Until([](DialogDoc& d, HWND dialog) { return dialog && Caption(dialog) == L"Find"; }),
            Do([&](DialogDoc&, HWND dialog) {
              captions.push_back(Caption(dialog));
              findText = ItemText(dialog, IDC_SD_SEARCH);
              findCase = Checked(dialog, IDC_SD_CASE);
              findRegex = Checked(dialog, IDC_SD_REGEX);
            }),
        });
  EXPECT_EQ((std::vector<std::wstring>{L"Find", L"Replace", L"Find"}), captions);
  EXPECT_EQ(L"needle", replaceText);
  EXPECT_EQ(1, replaceCase);
  EXPECT_EQ(1, replaceRegex);
  EXPECT_EQ(L"needle", findText);
  EXPECT_EQ(0, findCase);
  EXPECT_EQ(1, findRegex);
  // Each exchange is recorded as the command of the dialog it leads to.
  EXPECT_EQ((std::vector<int>{CMD_REPLACE, CMD_FIND}), d.commands);
}

TEST_F(FindDialogTest, ModelessDialogLimitsTheEditorAndGivesItBack) {
  d.Text("x\n");
  // The empty step lets the dialog open and then be cancelled, which is enough to record a whole
  // life cycle.
  d.Run(CMD_FIND, {Do([](DialogDoc&, HWND) {})});
  // Activations are told only between the opening and the end.
  ASSERT_GE(d.modelessStates.size(), 3u);
  EXPECT_EQ(SEARCH_MODELESS_BEGIN, d.modelessStates.front());
  EXPECT_EQ(SEARCH_MODELESS_OPEN, d.modelessStates[1]);
  EXPECT_EQ(SEARCH_MODELESS_END, d.modelessStates.back());
  // Looks at what lies between the first two states and the last. With exactly three states the
  // loop does not run, so activations may be absent.
  for (size_t i = 2; i + 1 < d.modelessStates.size(); i++)
    EXPECT_TRUE(d.modelessStates[i] == SEARCH_MODELESS_ACTIVE || d.modelessStates[i] == SEARCH_MODELESS_INACTIVE);
  // The bars are disabled once and enabled once, in that order.
  EXPECT_EQ((std::vector<int>{0, 1}), d.barsEnabled);
  EXPECT_EQ(0, d.findDialogOpen);
}

TEST_F(FindDialogTest, OutlinePaneDialogHasNoRangeLinkLoopRuleOrCloseBox) {
  d.Text("x\n");
  std::wstring caption;
  std::vector<int> enabled;
  // This dialog is started by a function and not by a command number, so RunAction takes the call
  // itself.
  d.RunAction([&] { return AskSearchString(d.st, d.owner, 0); },
              {Do([&](DialogDoc&, HWND dialog) {
                caption = Caption(dialog);
                // The order matches the expected list below: the six controls for range, link,
                // loop, rule, close and find all are off, and IDOK alone is on.
                for (int id : {(int)IDC_SD_LIMIT, (int)IDC_SD_LINK, (int)IDC_SD_LOOP, (int)IDC_SD_RULE, (int)IDC_SD_CLOSE, (int)IDC_SD_FIND_ALL, IDOK})
                  enabled.push_back(IsWindowEnabled(GetDlgItem(dialog, id)) ? 1 : 0);
              })});
  EXPECT_EQ(L"Search in outline pane", caption);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 1}), enabled);
}

TEST_F(FindDialogTest, SelectionOverTwoLinesOpensTheDialogInMultiLineInput) {
  d.Text("first line\nsecond line\n");
  // Runs from "line" on the first line to the end of "second" on the next, so the selected text
  // contains a break.
  d.Select(0, 6, 1, 6);
  bool multi = false;
  std::wstring text;
  int limitEnabled = -1;
  d.Run(CMD_FIND, {Do([&](DialogDoc&, HWND dialog) {
          multi = IsMultiLine(dialog, IDC_SD_SEARCH);
          text = ItemText(dialog, IDC_SD_SEARCH);
          limitEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SD_LIMIT)) ? 1 : 0;
        })});
  EXPECT_TRUE(multi);
  // The document's single LF appears as CR LF, the form a multi-line edit control uses.
  EXPECT_EQ(L"line\r\nsecond", text);
  EXPECT_EQ(0, limitEnabled);
}

// The find-all button's menu, reached through its command handler (the split button's
// drop-down notice is not something to rely on under every system).
TEST_F(FindDialogTest, FindAllMenuOffersTheActionsAndTheButtonModes) {
  d.Text("one two one\n");
  d.ex.highlightSearch = 0;
  // Forces the split-button form, so the test does not depend on what the system offers.
  SetSearchSplitButtonsForTest(1);
  std::vector<std::wstring> items;
  std::wstring modeChecked, buttonText, highlightChecked;
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) {
          CheckDlgButton(dialog, IDC_SD_HILIGHT, BST_CHECKED);
          // The menu reflects the check box as it is when the menu is built, so it is built once
          // with the box checked and once unchecked. The first entry then reads "Highlight" with
          // its key, or "Highlight(&A)".
          HMENU checked = BuildFindAllMenu(d.st, dialog);
          WCHAR first[128] = {};
          GetMenuStringW(checked, 0, first, 128, MF_BYPOSITION);
          highlightChecked = first;
          DestroyMenu(checked);
          CheckDlgButton(dialog, IDC_SD_HILIGHT, BST_UNCHECKED);
          HMENU menu = BuildFindAllMenu(d.st, dialog);
          for (int i = 0; i < GetMenuItemCount(menu); i++) {
            WCHAR text[128] = {};
            GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
            // Separators have no text and are kept as empty strings, which puts L"" at positions 1
            // and 4 of the expected list.
            items.push_back(text);
            if (HMENU sub = GetSubMenu(menu, i))
              for (int j = 0; j < GetMenuItemCount(sub); j++)
                if (GetMenuState(sub, j, MF_BYPOSITION) & MF_CHECKED) {
                  // The buffer can be reused, because the item's own text has already been copied
                  // into items.
                  GetMenuStringW(sub, j, text, 128, MF_BYPOSITION);
                  modeChecked = text;
                }
          }
          // The builder's caller owns the menu; destroying it also destroys the submenu attached
          // to it.
          DestroyMenu(menu);
          // Mode entries are numbered from FIND_ALL_MODE_ITEM, so the base plus a mode selects
          // that mode. The button's text changes at once, with the dialog still open.
          FindAllMenuCommand(d.st, dialog, FIND_ALL_MODE_ITEM + FIND_ALL_COLOR);
          buttonText = ItemText(dialog, IDC_SD_FIND_ALL);
        })});
  EXPECT_EQ((std::vector<std::wstring>{L"Highlight(&A)", L"", L"Find all - Color marking all found\tAlt+B",
                                       L"Find all - Select all found\tAlt+G", L"", L"Button mode(&E)"}),
            items);
  EXPECT_EQ(L"Highlight\tAlt+A", highlightChecked);
  // Read before the command ran, so it still shows the drop-down mode chosen in SetUp.
  EXPECT_EQ(L"Drop down menu(&1)", modeChecked);
  EXPECT_EQ(L"Color marker(&B)", buttonText);
  // The mode is kept for the next dialog and stored in bits 4 to 7 of "Ext".
  EXPECT_EQ(FIND_ALL_COLOR, FindAllButtonModeValue());
  SearchDialogGeometry g = {};
  // Loading also copies the stored mode into the process-wide value, so that value has to be
  // checked before this call.
  LoadFindDlgGeometry(&g);
  EXPECT_EQ((uint32_t)FIND_ALL_COLOR << SEARCHDLG_EXT_FIND_ALL_SHIFT, g.ext & SEARCHDLG_EXT_FIND_ALL_MASK);
}

TEST_F(FindDialogTest, FindAllMenuItemsCloseTheDialogWithTheirAction) {
  struct Case {
    int item;
    int result;
  };
  // The item number is also the dialog's result, so each row expects back what it sent.
  const Case cases[] = {{SEARCHDLG_HIGHLIGHT, SEARCHDLG_HIGHLIGHT}, {SEARCHDLG_SELECT_ALL, SEARCHDLG_SELECT_ALL}};
  for (const Case& c : cases) {
    // A separate document per row keeps the selection and results of one action away from the
    // next; the fixture's d is not used for the run.
    DialogDoc doc;
    doc.Text("one two one\n");
    const int result = doc.Run(CMD_FIND, {
                                                    Do([&](DialogDoc& dd, HWND dialog) {
                                                      SetItemText(dialog, IDC_SD_SEARCH, L"one");
                                                      // The handler closes the dialog, so the result below
                                                      // comes from the item and not from a cancel.
                                                      FindAllMenuCommand(dd.st, dialog, c.item);
                                                    }),
                                                    Until([](DialogDoc&, HWND dialog) { return dialog == nullptr; }),
                                                });
    EXPECT_EQ(c.result, result) << c.item;
    EXPECT_EQ(std::vector<std::string>{}, doc.failures);
  }
}

TEST_F(FindDialogTest, HighlightMenuItemIsGreyedForAnExpressionWithALineBreak) {
  d.Text("x\n");
  UINT state = 0;
  std::wstring text;
  d.Run(CMD_FIND, {Do([&](DialogDoc& d, HWND dialog) {
          CheckDlgButton(dialog, IDC_SD_REGEX, BST_CHECKED);
          SetItemText(dialog, IDC_SD_SEARCH, L"a\\nb");
          HMENU menu = BuildFindAllMenu(d.st, dialog);
          // The entry's command number is the result code, so it is looked up by command and not
          // by position.
          state = GetMenuState(menu, SEARCHDLG_HIGHLIGHT, MF_BYCOMMAND);
          WCHAR item[128] = {};
          GetMenuStringW(menu, SEARCHDLG_HIGHLIGHT, item, 128, MF_BYCOMMAND);
          text = item;
          DestroyMenu(menu);
        })});
  EXPECT_TRUE(state & MF_GRAYED);
  // The reason is added to the label after a tab, where the key is shown when the entry can be
  // used.
  EXPECT_EQ(L"Highlight(&A)\t(Disabled, can not multi line)", text);
}

TEST_F(FindDialogTest, StoredSizeAndOptionsRoundTripThroughTheSettings) {
  // The find dialog's Ext takes its bits 4 to 7 from the process-wide find-all mode on
  // writing and gives them back to it on reading; the replace dialog's is kept as it is.
  struct Case {
    void (*save)(const SearchDialogGeometry*);
    void (*load)(SearchDialogGeometry*);
    const char* key;
    const char* cx;
    const char* cy;
    uint32_t ext;        // given to the writer
    // The find row starts from 0x01 with the mode FIND_ALL_SELECT, whose value lands in bits 4 to
    // 7 as 0x30, giving 0x31. The replace row keeps 0x51 whatever the mode is.
    uint32_t stored;     // what "Ext" holds then
    int modeRead;        // the find-all mode after reading
  };
  const Case cases[] = {
      {SaveFindDlgGeometry, LoadFindDlgGeometry, "SearchDlg", "SearchDlgCX", "SearchDlgCY", 0x01, 0x31, FIND_ALL_SELECT},
      {SaveReplaceDlgGeometry, LoadReplaceDlgGeometry, "ReplaceDlg", "ReplaceDlgCX", "ReplaceDlgCY", 0x51, 0x51, FIND_ALL_MENU},
  };
  for (const Case& c : cases) {
    SetFindAllButtonModeValue(FIND_ALL_SELECT);
    const SearchDialogGeometry stored = {612, 287, c.ext};
    c.save(&stored);
    HKEY key = OpenSettingsKey(c.key, 0);
    EXPECT_EQ(612u, QuerySettingDword(key, c.cx, 0)) << c.key;
    EXPECT_EQ(287u, QuerySettingDword(key, c.cy, 0)) << c.key;
    EXPECT_EQ(c.stored, QuerySettingDword(key, "Ext", 0)) << c.key;
    CloseSettingsKey(key);
    // Changing the mode between writing and reading shows where the later value comes from:
    // FIND_ALL_SELECT in the find row can only have been read from the settings, while the replace
    // row must leave FIND_ALL_MENU standing.
    SetFindAllButtonModeValue(FIND_ALL_MENU);
    SearchDialogGeometry read = {};
    c.load(&read);
    EXPECT_EQ(612, read.width) << c.key;
    EXPECT_EQ(287, read.height) << c.key;
    EXPECT_EQ(c.stored, read.ext) << c.key;
    EXPECT_EQ(c.modeRead, FindAllButtonModeValue()) << c.key;
  }
  // Starts with values that are not zero, so the zeros expected below must have been written by
  // the loader.
  SearchDialogGeometry none = {-1, -1, 9};
  // Dropping and reopening the scratch settings removes what the rows stored, which gives the
  // loader nothing to read.
  DropScratchSettings(kSettings);
  UseScratchSettings(kSettings);
  LoadFindDlgGeometry(&none);
  EXPECT_EQ(0, none.width);
  EXPECT_EQ(0, none.height);
  EXPECT_EQ(0u, none.ext);
}

TEST_F(FindDialogTest, DialogOpensAtTheStoredWidthInStoredMultiLineInputAndStoresItsNewSize) {
  d.Text("x\n");
  // Width and height 0 stand for no stored size, as the loader itself returns when nothing is
  // stored, so the dialog opens at its own width.
  SearchDialogGeometry stored = {0, 0, SEARCHDLG_EXT_MULTILINE};
  SaveFindDlgGeometry(&stored);
  int openedWidth = 0;
  bool multi = false;
  d.Run(CMD_FIND, {
                             Do([&](DialogDoc&, HWND dialog) {
                               multi = IsMultiLine(dialog, IDC_SD_SEARCH);
                               RECT r;
                               GetWindowRect(dialog, &r);
                               openedWidth = r.right - r.left;
                               // Grows the dialog by 80 and 30 pixels without moving, raising or
                               // activating it. The new size is stored when the dialog closes,
                               // which is why it is read after Run.
                               SetWindowPos(dialog, nullptr, 0, 0, openedWidth + 80, r.bottom - r.top + 30,
                                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                             }),
                         });
  EXPECT_TRUE(multi);
  SearchDialogGeometry after = {};
  LoadFindDlgGeometry(&after);
  EXPECT_EQ(openedWidth + 80, after.width);
  EXPECT_EQ((uint32_t)SEARCHDLG_EXT_MULTILINE, after.ext & SEARCHDLG_EXT_MULTILINE);

  // The settings are not dropped between the two runs, so the second dialog has to open at the
  // width the first one left.
  int reopenedWidth = 0;
  d.Run(CMD_FIND, {Do([&](DialogDoc&, HWND dialog) {
          RECT r;
          GetWindowRect(dialog, &r);
          reopenedWidth = r.right - r.left;
        })});
  EXPECT_EQ(openedWidth + 80, reopenedWidth);
}

TEST_F(FindDialogTest, TemplatesHoldTheControlsTheProceduresUse) {
  struct Case {
    int templateId;
    // Written as plain numbers and not as the named constants, so a control renumbered in both the
    // header and the template is still noticed here. Further controls in a template do not fail
    // the test.
    std::vector<int> ids;
  };
  const Case cases[] = {
      {IDD_FIND_DIALOG,
       {65535, 139, 1749, 140, 141, 347, 355, 349, 1330, 2133, 186, 511, 1799, 1759, 1772, 1758, 1331, 1798, 142, 1,
        2335, 2, 339, 1498, 1825, 1530, 1531, 1773, 1895, 2135, 2137, 2168, 2334, 2349, 2351}},
      {IDD_REPLACE_DIALOG,
       {65535, 139, 1749, 2134, 154, 1750, 140, 141, 347, 355, 1330, 2133, 186, 511, 1799, 1759, 1772, 1758, 1331, 156,
        142, 1, 155, 2, 339, 349, 1498, 1825, 2135, 2137, 2136, 2139, 2144}},
      {IDD_ADDITIONAL_RULE, {1764, 1765, 1766, 1767, 1768, 1769, 1770, 1771, 1, 2, 339}},
      {IDD_REPLACE_PROMPT, {240, 241, 155, 142, 1, 2}},
      {IDD_REPLACE_PROMPT_NEXT, {142, 1, 241, 240, 155, 2}},
      {IDD_REPLACE_PROMPT_ASK, {241, 1, 142, 155, 2}},
  };
  for (const Case& c : cases) {
    // The procedure handles no message, so the dialog holds just what its template creates and
    // nothing the real procedures would add or change.
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.templateId), d.owner,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(nullptr, dialog) << c.templateId;
    // A control that is absent is reported with its template and number, and the loop goes on, so
    // one run lists them all. A template that cannot be created ends the test instead.
    for (int id : c.ids) EXPECT_NE(nullptr, GetDlgItem(dialog, id)) << c.templateId << " " << id;
    // These dialogs are modeless, so they are closed with DestroyWindow and not EndDialog.
    DestroyWindow(dialog);
  }
}

}  // namespace
