// The detail dialogs of the file-type configuration pages, each opened by its page's button
// as a user opens it: OK reaches storage through the page's OK and the configuration's
// saving (read back by loading again), Cancel leaves the page and the record as they were.
// Then the "Multi line comment" page, its controls read back from storage.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "config/AutocompBlock.h"
#include "config/EnvSettings.h"
#include "config/FileTypeConfig.h"
#include "config/HilightText.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/TabStop.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/ConfigDetailDialogs.h"
#include "dialogs/ConfigDetailIds.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PagedDialog.h"
#include "platform/Messages.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

// Opens configuration pages one at a time and works the dialogs their buttons raise. ConfigDetails
// binds a test backend and loads configuration 0 into the kit's record; Open creates a page with
// the procedure that ProcedureOf finds by template, and Through clicks a page button while a
// DialogDriver works the modal dialog. Most edits go from the dialog to the page, with the page's
// OK to the record and with SaveFileTypeConfig to storage; OkSaveReload runs the last steps and
// loads again. The dialogs for environment and outline settings store with their own OK. Tab stops
// and colour unifying are also tested without windows.
DLGPROC ProcedureOf(int templateId) {
  const PageTableEntry* table = ConfigPageTable();
  for (int i = 0; i < CONFIG_PAGE_COUNT; ++i)
    if (table[i].templateId == templateId) return table[i].procedure;
  return nullptr;
}

// Sends only the notification a click would cause and leaves the button's state alone, so a check
// box has to be set beforehand.
void Click(HWND window, int id) {
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}
// From the dialog's driver thread: the dialog's own thread does the work.
void Press(HWND dialog, int id, bool on) {
  // The state comes first: a handler that reads the box on the click would otherwise still find
  // the old one.
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
  Click(dialog, id);
}
// Reads the state only, so it works for the page's hidden boxes too; a third, indeterminate state
// counts as not checked.
bool Checked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
// A control that does not exist also answers false.
bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; }

using Body = std::function<void(DialogDriver&, HWND)>;

class ConfigDetails : public ::testing::Test {
 protected:
  SettingsPart* Part() { return &kit.get()->config; }
  // Refers to the live record itself. Loading fills the same memory again, so the value read
  // through it changes with each load.
  ConfigFields& Config() { return Part()->live.fields.config; }
  void SetUp() override {
    // Bound before anything is loaded, so that the loads below read the test's own settings.
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "configdetails"));
    char first[CONFIG_NAME_BYTES];
    EnumConfiguration(Part(), 0, first, sizeof first);
    LoadEnvSettings(Part());
    LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
  }
  void TearDown() override {
    // The page goes before the backend is unbound; it is null when the test opened none.
    if (page) DestroyWindow(page);
    UnbindTestBackend();
  }
  HWND Open(int templateId) {
    // At most one page exists at a time. A new one is filled from the record as it is now, so a
    // test opens the page again to see what was stored.
    if (page) DestroyWindow(page);
    // The kit's instance reaches the page as the parameter of WM_INITDIALOG.
    page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent, ProcedureOf(templateId),
                              reinterpret_cast<LPARAM>(kit.get()));
    return page;
  }
  // The page's button clicked while body works the dialog of the caption; the failures
  // of the body ("" when none).
  std::string Through(HWND owner, int button, const WCHAR* caption, Body body) {
    // The driver starts before the click, because the click returns only when the modal dialog has
    // closed. The body therefore has to end the dialog itself, with OK or Cancel.
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), caption)) != nullptr; }, 10000,
                     "the dialog opened by the button"))
        return;
      body(d, dialog);
    });
    Click(owner, button);
    // After this the body's references to the caller's locals are no longer used, and its failures
    // can be read.
    driver.Join();
    return driver.failures();
  }
  // The page's OK, the configuration saved and read again.
  void OkSaveReload() {
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    SaveFileTypeConfig(Part(), nullptr, 0);
    // The record is wiped between saving and loading, so a value that never reached storage cannot
    // pass from memory.
    memset(&Config(), 0, sizeof(ConfigFields));
    LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
  }
  KitInstance kit;
  PageParent parent;
  BoxAnswers boxes;
  // Owned by the fixture: destroyed by the next Open or by TearDown.
  HWND page = nullptr;
};

}  // namespace

TEST(TabStopText, ParsedAndShown) {
  const struct {
    const char* text;
    // The stops expected at the table's start; all entries behind them must be zero. The text
    // 70000 is kept as 70000 - 65536 = 4464.
    std::vector<uint16_t> stops;
  } cases[] = {
      {"4, 8 ,abc12", {4, 8, 12}},
      {"", {}},
      {"  16\r\n24\t32 ", {16, 24, 32}},
      {"70000 5", {70000 & 0xFFFF, 5}},   // kept to 16 bits
      {"x9y", {9}},
  };
  for (const auto& c : cases) {
    TabStopTable stops;
    // Filled with nonzero bytes, so that entries the parser does not clear are seen.
    memset(stops, 0xFF, sizeof stops);
    ParseTabStops(c.text, stops);
    for (size_t i = 0; i < c.stops.size(); ++i) EXPECT_EQ(c.stops[i], stops[i]) << c.text << " column " << i;
    for (int i = static_cast<int>(c.stops.size()); i < TAB_STOP_ENTRIES; ++i)
      if (stops[i]) {
        ADD_FAILURE() << c.text << ": the rest is not cleared at " << i;
        // One report is enough; without the end of the loop each remaining entry would add its
        // own.
        break;
      }
  }
  std::string many;
  // Ten numbers more than the table holds. Entry i - 1 gets i, so the last entry must be
  // TAB_STOP_ENTRIES and the ten beyond it are dropped.
  for (int i = 1; i <= TAB_STOP_ENTRIES + 10; ++i) many += std::to_string(i) + " ";
  TabStopTable stops;
  ParseTabStops(many.c_str(), stops);
  EXPECT_EQ(TAB_STOP_ENTRIES, stops[TAB_STOP_ENTRIES - 1]) << "at most the table's columns";
  // The zero ends the list, so 99 must not show up in the text.
  const uint16_t shown[] = {4, 8, 12, 0, 99};
  char text[64];
  FormatTabStops(shown, text, sizeof text);
  EXPECT_STREQ("4 8 12 ", text);
  // Five bytes hold "4 8 " and its closing zero; "12 " would need three more and is dropped whole,
  // not cut to "1".
  FormatTabStops(shown, text, 5);
  EXPECT_STREQ("4 8 ", text) << "what does not fit is left out";
}

// "Detail of Tategaki": the page's hidden boxes in and out; the couples box goes with
// half-width characters in kansuji; Cancel changes nothing.
TEST_F(ConfigDetails, TategakiDetailEditsThePagesBoxes) {
  // Entry 0 is vertical writing itself, and the page enables its detail button only while it is
  // on.
  Config().Tategaki[0] = 1;
  Config().Tategaki[1] = 1;   // line numbers
  SaveFileTypeConfig(Part(), nullptr, 0);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_MORE));
  EXPECT_TRUE(Enabled(page, IDC_MORE_TATEGAKI_DETAIL)) << "vertical writing is on";
  std::string failures = Through(page, IDC_MORE_TATEGAKI_DETAIL, L"Detail of Tategaki", [](DialogDriver& d, HWND dialog) {
    d.Check(Checked(dialog, 1333), "the page's line-number box is shown");
    d.Check(!Checked(dialog, 1334), "half-width is off");
    d.Check(Enabled(dialog, 1336), "couples while not both half-width and kansuji");
    Press(dialog, 1334, true);
    Press(dialog, 1335, true);
    d.Check(!Enabled(dialog, 1336), "half-width in kansuji leaves no couples");
    d.Check(!Enabled(dialog, IDC_TATEGAKI_SYMBOLS), "the symbols follow their box");
    Press(dialog, 1338, true);
    d.Check(Enabled(dialog, IDC_TATEGAKI_SYMBOLS), "the symbols follow their box");
    Press(dialog, 1333, false);
    // Posted, not sent: the driver need not wait for a dialog that is being destroyed.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ("", failures);
  // The dialog had cleared 1333 and set 1334 before Cancel, so both would differ here if it wrote
  // to the page straight away.
  EXPECT_TRUE(Checked(page, 1333)) << "Cancel leaves the page's boxes";
  EXPECT_FALSE(Checked(page, 1334));
  failures = Through(page, IDC_MORE_TATEGAKI_DETAIL, L"Detail of Tategaki", [](DialogDriver&, HWND dialog) {
    Press(dialog, 1333, false);
    Press(dialog, 1334, true);
    Press(dialog, 2330, true);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  OkSaveReload();
  // Three of the dialog's boxes are followed into the record: 1333 is entry 1, 1334 is entry 2 and
  // 2330 is entry 7.
  EXPECT_EQ(0, Config().Tategaki[1]);
  EXPECT_EQ(1, Config().Tategaki[2]);
  EXPECT_EQ(1, Config().Tategaki[7]);
  EXPECT_EQ(1, Config().Tategaki[0]) << "vertical writing itself stays";
}

// "Detail of Multi column": "Scroll screen" is the page's box, "Move column" its other.
TEST_F(ConfigDetails, MultiColumnDetailEditsThePagesBoxes) {
  // Nonzero columns enable the page's detail button.
  Config().more.Dangumi = 3;
  SaveFileTypeConfig(Part(), nullptr, 0);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_MORE));
  EXPECT_TRUE(Enabled(page, IDC_MORE_COLUMNS_DETAIL));
  std::string failures = Through(page, IDC_MORE_COLUMNS_DETAIL, L"Detail of Multi column", [](DialogDriver& d, HWND dialog) {
    d.Check(Checked(dialog, IDC_COLUMNS_MOVE) && !Checked(dialog, 1684), "Move column while the page's box is clear");
    d.Check(Enabled(dialog, 1685), "staying in the column goes with moving");
    // CheckDlgButton changes one button only, so the choice being left is cleared by hand before
    // the other is pressed.
    CheckDlgButton(dialog, IDC_COLUMNS_MOVE, BST_UNCHECKED);
    Press(dialog, 1684, true);
    d.Check(!Enabled(dialog, 1685), "staying in the column goes with moving");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  EXPECT_TRUE(Checked(page, 1684));
  OkSaveReload();
  EXPECT_EQ(1, Config().more.DangumiFlags[0]);
  EXPECT_EQ(0, Config().more.DangumiFlags[1]);
  // The box is cleared without a notification, so the click is needed for the page to update its
  // detail button.
  CheckDlgButton(page, IDC_MORE_COLUMNS, BST_UNCHECKED);
  Click(page, IDC_MORE_COLUMNS);
  EXPECT_FALSE(Enabled(page, IDC_MORE_COLUMNS_DETAIL)) << "no columns, no detail";
}

// "Tab st&op...": the page's copy of the stops; OK of the page stores them, Cancel of the
// dialog keeps them.
TEST_F(ConfigDetails, ManualTabStopsThroughTheTabPage) {
  const uint16_t before[] = {4, 12, 0};
  // Copies three entries with the closing zero; what lies behind the zero does not count as a
  // stop.
  memcpy(Config().more.TabStops, before, sizeof before);
  SaveFileTypeConfig(Part(), nullptr, 0);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_TAB));
  // The button for the stops is usable only in manual mode.
  ChooseRadio(page, IDC_TAB_MANUAL);
  EXPECT_TRUE(Enabled(page, IDC_TAB_STOPS));
  std::string failures = Through(page, IDC_TAB_STOPS, L"Manual Tab", [](DialogDriver& d, HWND dialog) {
    char text[64] = "";
    GetDlgItemTextA(dialog, IDC_MANUAL_TAB_TEXT, text, sizeof text);
    // Each stop is followed by a space, the last one too, as FormatTabStops writes them.
    d.Check(strcmp(text, "4 12 ") == 0, std::string("the stops shown: ") + text);
    SetDlgItemTextA(dialog, IDC_MANUAL_TAB_TEXT, "1 2 3");
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ("", failures);
  failures = Through(page, IDC_TAB_STOPS, L"Manual Tab", [](DialogDriver&, HWND dialog) {
    SetDlgItemTextA(dialog, IDC_MANUAL_TAB_TEXT, "4, 8 ,abc12");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  // The second stop is still 12 from the start; the dialog's OK gave the page 8, which the record
  // gets only with the page's OK.
  EXPECT_EQ(12, Config().more.TabStops[1]) << "the record waits for the page's OK";
  OkSaveReload();
  // The manual choice is stored as mode 2.
  EXPECT_EQ(2, Config().TabMode);
  const uint16_t* stops = Config().more.TabStops;
  EXPECT_EQ(4, stops[0]);
  EXPECT_EQ(8, stops[1]);
  EXPECT_EQ(12, stops[2]);
  EXPECT_EQ(0, stops[3]);
}

// "Folding by": the Folding page's two hidden values; both symbol boxes off hold 0x22,
// the column goes to bits 24-29 and the terminal options to their bytes.
TEST_F(ConfigDetails, FoldingByEditsTheFoldingPagesValues) {
  // The bit is inverted: set, it leaves the dialog's parenthesis box unchecked.
  Config().Folding = 0x08;        // no fold by the parenthesis on the cursor
  Config().more.ExConfig2[2] = 1; // labels left out
  SaveFileTypeConfig(Part(), nullptr, 0);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_FOLDING));
  std::string failures = Through(page, IDC_FOLD_BY, L"Folding by", [](DialogDriver& d, HWND dialog) {
    d.Check(!Checked(dialog, IDC_FOLDBY_PARENTHESIS) && Checked(dialog, IDC_FOLDBY_SELECTION), "the stored bits shown");
    d.Check(Checked(dialog, IDC_FOLDBY_LABELS), "the labels flag shown");
    d.Check(!Enabled(dialog, IDC_FOLDBY_RANGE_EDIT), "range edit goes with a terminal option");
    Press(dialog, IDC_FOLDBY_OUTLINE, false);
    Press(dialog, IDC_FOLDBY_COLUMN_ON, true);
    d.Check(Enabled(dialog, IDC_FOLDBY_COLUMN), "the column goes with its box");
    // Typed while the edit is enabled. Switching off the indent disables it below, yet the 5 still
    // goes into the result.
    SetDlgItemInt(dialog, IDC_FOLDBY_COLUMN, 5, FALSE);
    Press(dialog, IDC_FOLDBY_INDENT, false);
    d.Check(!Enabled(dialog, IDC_FOLDBY_COLUMN) && !Enabled(dialog, IDC_FOLDBY_COLUMN_ON), "the column needs the indent");
    // Either terminal option would do; without one the range edit cannot be pressed.
    Press(dialog, IDC_FOLDBY_EXCLUDE_EMPTY, true);
    d.Check(Enabled(dialog, IDC_FOLDBY_RANGE_EDIT), "range edit goes with a terminal option");
    Press(dialog, IDC_FOLDBY_RANGE_EDIT, true);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  char shown[16] = "";
  GetDlgItemTextA(page, IDC_FOLD_BY_VALUE, shown, sizeof shown);
  // 0x08 was stored, clearing the outline and indent boxes adds 0x22, and column 5 shifted to bit
  // 24 gives 0x05000000: together 0x0500002A.
  EXPECT_STREQ("0500002A", shown);
  OkSaveReload();
  // The mask keeps the low 16 bits and the column's bits 24-29; the other bits are not this
  // dialog's concern here.
  EXPECT_EQ(0x0500002Au, Config().Folding & 0x3F00FFFF);
  // The two terminal options pressed above share this byte, while the labels flag in byte 2 was
  // not touched and must survive.
  EXPECT_EQ(0x11, Config().more.ExConfig2[0]);
  EXPECT_EQ(1, Config().more.ExConfig2[2]);

  ASSERT_NE(nullptr, Open(IDD_CONFIG_FOLDING));
  failures = Through(page, IDC_FOLD_BY, L"Folding by", [](DialogDriver& d, HWND dialog) {
    d.Check(Checked(dialog, IDC_FOLDBY_COLUMN_ON) && GetDlgItemInt(dialog, IDC_FOLDBY_COLUMN, nullptr, FALSE) == 5,
            "the stored column shown");
    // Reset changes the dialog's controls only, so the Cancel after it still leaves the page's
    // value as it was.
    Click(dialog, IDC_DETAIL_RESET);
    d.Check(Checked(dialog, IDC_FOLDBY_OUTLINE) && Checked(dialog, IDC_FOLDBY_PARENTHESIS), "Reset: every fold on");
    d.Check(!Checked(dialog, IDC_FOLDBY_COLUMN_ON) && !Checked(dialog, IDC_FOLDBY_EXCLUDE_EMPTY), "Reset: no column");
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ("", failures);
  GetDlgItemTextA(page, IDC_FOLD_BY_VALUE, shown, sizeof shown);
  EXPECT_STREQ("0500002A", shown) << "Cancel leaves the page's value";
}

// "Detail(&X)..." of the Auto complete page and its "Detail 2": bytes of the block and the
// three word-character lists behind the dictionary path.
TEST_F(ConfigDetails, CompletionDetailAndWordType) {
  uint8_t* block = Config().AutocompConfig;
  const uint16_t path[] = {'d', 0};
  // The path comes first in the variable part of the block and the word lists lie behind it, so
  // writing the lists must neither move nor cut it.
  AutocompSetPath(block, path);
  block[AUTOCOMP_CASE] = 0x81;   // no row has it
  SaveFileTypeConfig(Part(), nullptr, 0);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_AUTO_COMPLETE));
  std::string failures = Through(page, IDC_COMP_DETAIL, L"Detail", [](DialogDriver& d, HWND dialog) {
    d.Check(SendDlgItemMessageW(dialog, IDC_COMPD_CASE, CB_GETCURSEL, 0, 0) == 0, "an unknown case byte shows Default");
    d.Check(Checked(dialog, IDC_COMPD_PARALLEL), "parallel while the thread byte is clear");
    // Free and line are alternatives; the one being left is cleared by hand, as no real click does
    // it.
    CheckDlgButton(dialog, IDC_COMPD_FREE, BST_UNCHECKED);
    Press(dialog, IDC_COMPD_LINE, true);
    Press(dialog, IDC_COMPD_CLIPBOARD, true);
    Press(dialog, IDC_COMPD_PARALLEL, false);
    // Selecting by message tells the dialog nothing; the three positions are read from the lists
    // when OK comes.
    SendDlgItemMessageW(dialog, IDC_COMPD_CASE, CB_SETCURSEL, 3, 0);
    SendDlgItemMessageW(dialog, IDC_COMPD_SORT, CB_SETCURSEL, 4, 0);
    SendDlgItemMessageW(dialog, IDC_COMPD_WORD_TYPE, CB_SETCURSEL, 4, 0);
    // Closing the word-type list on "Custom" opens "Detail 2" at once.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_COMPD_WORD_TYPE, CBN_CLOSEUP),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_COMPD_WORD_TYPE)));
    // A second modal dialog above the first. The same driver works both, since both run on the
    // page's thread.
    HWND word = nullptr;
    if (!d.WaitFor([&] { return (word = FindThreadDialog(d.dialogThread(), L"Detail 2")) != nullptr; }, 10000,
                   "Detail 2 on closing the list at Custom"))
      return;
    d.Check(!Enabled(word, IDC_WORD_JAPANESE_MODE), "the Japanese mode goes with its box");
    SetDlgItemTextA(word, IDC_WORD_TOP, "$");
    SetDlgItemTextA(word, IDC_WORD_BODY, "-:");
    Press(word, IDC_WORD_SIGNAL, false);
    Press(word, IDC_WORD_JAPANESE, true);
    d.Check(Enabled(word, IDC_WORD_JAPANESE_MODE), "the Japanese mode goes with its box");
    SendDlgItemMessageW(word, IDC_WORD_JAPANESE_MODE, CB_SETCURSEL, 2, 0);
    PostMessageW(word, WM_COMMAND, IDOK, 0);
    // Until "Detail 2" is gone its loop would also take messages for the dialog below, so that
    // dialog's OK must wait.
    d.WaitFor([&] { return !IsWindow(word); }, 10000, "Detail 2 closed");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  OkSaveReload();
  block = Config().AutocompConfig;
  EXPECT_EQ(1, block[AUTOCOMP_DICTIONARY_TYPE]);
  EXPECT_EQ(1, block[AUTOCOMP_CLIPBOARD]);
  EXPECT_EQ(1, block[AUTOCOMP_ON_THIS_THREAD]) << "parallel processing is stored inverted";
  // A list position is not the stored byte: position 3 of case is 0x83, position 4 of sort is 5,
  // position 4 of the word type is 15 and position 2 of the Japanese mode is 131.
  EXPECT_EQ(0x83, block[AUTOCOMP_CASE]);
  EXPECT_EQ(5, block[AUTOCOMP_SORT]);
  EXPECT_EQ(15, block[AUTOCOMP_WORD_TYPE]);
  EXPECT_EQ(1, block[AUTOCOMP_NO_SIGNS]);
  EXPECT_EQ(131, block[AUTOCOMP_JAPANESE]);
  char lists[3][32];
  AutocompLists(block, lists);
  // The dialog's top and body texts are the first and second list; the third was left empty and
  // must come back empty, not as a copy of its neighbour.
  EXPECT_STREQ("$", lists[0]);
  EXPECT_STREQ("-:", lists[1]);
  EXPECT_STREQ("", lists[2]);
  uint16_t kept[8];
  AutocompPath(block, kept, 8);
  EXPECT_EQ('d', kept[0]) << "the path stays before the lists";

  ASSERT_NE(nullptr, Open(IDD_CONFIG_AUTO_COMPLETE));
  failures = Through(page, IDC_COMP_DETAIL, L"Detail", [](DialogDriver& d, HWND dialog) {
    Click(dialog, IDC_DETAIL_RESET);
    d.Check(Checked(dialog, IDC_COMPD_FREE) && Checked(dialog, IDC_COMPD_PARALLEL) && !Checked(dialog, IDC_COMPD_CLIPBOARD),
            "Reset's values");
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ("", failures);
  // The page's OK is given as well, so a Reset that had leaked into the page would now reach
  // storage and clear the clipboard byte.
  OkSaveReload();
  EXPECT_EQ(1, Config().AutocompConfig[AUTOCOMP_CLIPBOARD]) << "Cancel after Reset keeps the block";
}

// "Setti&ng of auto..." of the Save page: the environment's encoding sense, stored at once.
TEST_F(ConfigDetails, AutoSenseEncodingStoresTheEnvironment) {
  ASSERT_NE(nullptr, Open(IDD_CONFIG_SAVE));
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(page, IDC_SAVE_AUTO_SENSE), GWL_STYLE) & WS_VISIBLE);
  // The test works from whatever the environment holds and turns it round, so it does not depend
  // on the default.
  const bool before = Part()->live.fields.env.AutoCharCode != 0;
  std::string failures = Through(page, IDC_SAVE_AUTO_SENSE, L"Auto sense encoding", [&](DialogDriver& d, HWND dialog) {
    d.Check(Checked(dialog, 1022) == before, "the environment's switch shown");
    Press(dialog, 1022, !before);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ("", failures);
  EXPECT_EQ(before, Part()->live.fields.env.AutoCharCode != 0) << "Cancel";
  failures = Through(page, IDC_SAVE_AUTO_SENSE, L"Auto sense encoding", [&](DialogDriver&, HWND dialog) {
    Press(dialog, 1022, !before);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  HKEY key = OpenSettingsKey("Env", 0);
  ASSERT_NE(nullptr, key);
  // Storage is read directly, without the page's OK or a save. The default 0xDEAD tells a missing
  // value from a stored 0 or 1.
  EXPECT_EQ(before ? 0u : 1u, QuerySettingDword(key, "AutoCharCode", 0xDEAD)) << "stored with no other OK";
  CloseSettingsKey(key);
}

// The ruler's detail is the environment's dialog, from the Showing page's button and from
// the Design page's "Ruler" item.
TEST_F(ConfigDetails, RulerDetailFromTheShowingAndDesignPages) {
  ASSERT_NE(nullptr, Open(IDD_CONFIG_SHOWING));
  // One body serves both pages: the ruler's dialog is found by the same caption each time and is
  // only closed again.
  Body cancel = [](DialogDriver&, HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };
  EXPECT_EQ("", Through(page, IDC_SHOW_RULER_DETAIL, L"Detail of ruler (environment)", cancel));
  ASSERT_NE(nullptr, Open(IDD_CONFIG_DESIGN));
  HWND list = GetDlgItem(page, IDC_DESIGN_LIST);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  LRESULT ruler = -1;
  for (LRESULT i = 0; i < count && ruler < 0; ++i) {
    // The low half of an item's data is its row in ColorItemTable; the high half is cut off, as it
    // can hold a switch.
    const LRESULT row = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) & 0xFFFF;
    if (ColorItemTable[row].nameId == IDS_CI_RULER) ruler = i;
  }
  // Without this check a missing item would clear the selection with -1, and the detail button
  // would be clicked for nothing.
  ASSERT_GE(ruler, 0) << "the Ruler item";
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(ruler), 0);
  // LB_SETCURSEL sends no notification, so the page is told of the new item by hand; its detail
  // button depends on the item.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ("", Through(page, IDC_DESIGN_DETAIL, L"Detail of ruler (environment)", cancel));
}

// --- the "Multi line comment" page ------------------------------------------------------------
namespace {

// Finds the language by its item data, so the order of the list does not matter, and notifies the
// page as a user's choice would.
void SelectLanguage(HWND page, int type) {
  HWND combo = GetDlgItem(page, IDC_COMMENT_LANGUAGE);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == type) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_COMMENT_LANGUAGE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
      return;
    }
  // A missing language is reported but does not stop the case; the stored values are still
  // compared.
  ADD_FAILURE() << "no language " << type;
}

// The radio button comes first, since the language counts only in language mode.
void Language(HWND page, int type) {
  ChooseRadio(page, IDC_COMMENT_LANGUAGE_MODE);
  SelectLanguage(page, type);
}
// Press for a page on the test's own thread, with the state set before the page is told.
void Set(HWND page, int id, bool on) {
  CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
  Click(page, id);
}

struct StoredValue {
  const char* name;
  // Mask 0 compares the whole value; any other mask compares just its bits.
  uint32_t mask, value;
};
struct CommentCase {
  const char* what;
  void (*work)(HWND page);
  // Entries a case leaves out are zeroed, and a null name ends the list. A case that fills all
  // three has no such end, so the loop is bounded by the array too.
  StoredValue stored[3];
};
// The cases run in this order on one storage, and each loads what the one before it saved. A case
// therefore sets every control its expected values depend on, or relies on a choice that clears
// the others. The language's item data and the stored type can differ: none is 0 in the list and
// 24 in storage, C is 5 and becomes 21 with its #ifdef parts.
const CommentCase kCommentCases[] = {
    {"Perl", [](HWND p) { Language(p, 9); }, {{"ColorComment", 0, 9}}},
    {"none is stored as 24", [](HWND p) { Language(p, 0); }, {{"ColorComment", 0, 24}}},
    {"C with its #ifdef parts",
     [](HWND p) {
       Language(p, 5);
       // The language is chosen before the box, which belongs to C and is hidden for languages
       // without #ifdef parts.
       Set(p, IDC_COMMENT_IFDEF, true);
     },
     {{"ColorComment", 0, 21}, {"ColorIfdef", 0, 1}}},
    {"auto", [](HWND p) { ChooseRadio(p, IDC_COMMENT_AUTO); }, {{"ColorComment", 0, 0}}},
    {"HTML with PHP",
     [](HWND p) {
       Language(p, 1);
       ChooseRadio(p, IDC_COMMENT_PHP);
     },
     {{"ColorComment", 0, 1}, {"Php", 0, 1}, {"Asp", 0, 0}}},
    {"HTML with ASP in JavaScript",
     [](HWND p) {
       Language(p, 1);
       ChooseRadio(p, IDC_COMMENT_ASP_JS);
     },
     {{"Asp", 0, 1}, {"AspDefaultScript", 0, 0}, {"JspComment", 0, 0}}},
    {"HTML with JSP",
     [](HWND p) {
       Language(p, 1);
       ChooseRadio(p, IDC_COMMENT_JSP);
     },
     {{"Asp", 0, 1}, {"JspComment", 0, 1}}},
    {"XML",
     [](HWND p) {
       Language(p, 1);
       // Php is compared as well: an earlier case stored it as 1, and choosing XML must leave it
       // 0.
       Set(p, IDC_COMMENT_XML, true);
     },
     {{"Xml", 0, 1}, {"Php", 0, 0}}},
    {"here documents in HTML colour",
     [](HWND p) {
       Language(p, 9);
       Set(p, IDC_COMMENT_HERE, true);
       // Of the masked bits 0x181 only 0x100 and 0x01 may be set; a 0x80 among them fails.
       Set(p, IDC_COMMENT_HERE_HTML, true);
     },
     {{"ColorCommentProp", 0x181, 0x101}}},
    {"strings not analysed",
     [](HWND p) {
       Language(p, 26);
       Set(p, IDC_COMMENT_STRING, false);
       // Both boxes are set, whatever was loaded. The bits are inverted: strings off gives 0x200,
       // and comments off in the next case gives 0x400.
       Set(p, IDC_COMMENT_COMMENT, true);
     },
     {{"ColorCommentProp", 0x600, 0x200}}},
    {"comments not analysed",
     [](HWND p) {
       Language(p, 26);
       // The case before stored strings as off, so they have to be switched on again here or 0x600
       // would result.
       Set(p, IDC_COMMENT_STRING, true);
       Set(p, IDC_COMMENT_COMMENT, false);
     },
     {{"ColorCommentProp", 0x600, 0x400}}},
    {"user define", [](HWND p) { ChooseRadio(p, IDC_COMMENT_USER); }, {{"ColorComment", 0, 27}}},
};

}  // namespace

TEST_F(ConfigDetails, TheCommentPagesControlsReachTheirStoredValues) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    // SetUp, or the first round, has left a backend bound; it is released before the next one
    // takes its place.
    UnbindTestBackend();
    ASSERT_TRUE(BindTestBackend(backend, "configcomment"));
    char first[CONFIG_NAME_BYTES];
    EnumConfiguration(Part(), 0, first, sizeof first);
    for (const CommentCase& c : kCommentCases) {
      LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
      ASSERT_NE(nullptr, Open(IDD_CONFIG_COMMENT)) << c.what;
      c.work(page);
      // The page is asked before it gets the OK, and 0 means that it lets the dialog close.
      EXPECT_EQ(0, SendMessageW(page, WMX_PAGE_QUERYCANCEL, IDOK, 0)) << c.what;
      SendMessageW(page, WM_COMMAND, IDOK, 0);
      SaveFileTypeConfig(Part(), nullptr, 0);
      HKEY key = OpenSettingsKey("Default", 0);
      ASSERT_NE(nullptr, key);
      for (const StoredValue& v : c.stored) {
        if (!v.name) break;
        // A value that was never written comes back as 0xDEADBEEF and fails the comparison, even
        // where 0 is expected.
        const uint32_t stored = QuerySettingDword(key, v.name, 0xDEADBEEF);
        EXPECT_EQ(v.value, v.mask ? stored & v.mask : stored) << c.what << ": " << v.name;
      }
      CloseSettingsKey(key);
    }
  }
  // No case may raise a message box on either backend; the last one's text is shown if there was
  // one.
  EXPECT_EQ(0u, boxes.Count()) << boxes.Last();
}

// A stored C with its #ifdef parts shows as C-language with the box; a user-defined list is
// shown, edited and written back; a row the record refuses keeps the dialog open.
TEST_F(ConfigDetails, TheCommentPagesLanguageAndList) {
  Config().HilightType = 21;
  Config().ColorIfdef = 1;
  Config().more.HilightAuto = 0;
  // Saved and loaded again, so the page is filled from what storage gives back and not from the
  // fields just set.
  SaveFileTypeConfig(Part(), nullptr, 0);
  LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_COMMENT));
  EXPECT_TRUE(Checked(page, IDC_COMMENT_LANGUAGE_MODE));
  // Read through the selected item's data: the stored 21 has to be turned back into language 5.
  EXPECT_EQ(5, SendDlgItemMessageW(page, IDC_COMMENT_LANGUAGE, CB_GETITEMDATA,
                                   SendDlgItemMessageW(page, IDC_COMMENT_LANGUAGE, CB_GETCURSEL, 0, 0), 0));
  EXPECT_TRUE(Checked(page, IDC_COMMENT_IFDEF));
  // The style bit is the control's own; IsWindowVisible would also ask whether the page and its
  // parent are shown.
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(page, IDC_COMMENT_IFDEF), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongW(GetDlgItem(page, IDC_COMMENT_LIST), GWL_STYLE) & WS_VISIBLE) << "no list for a language";
  // The #ifdef values are lines of hidden edits, which the "&Detail..." dialog edits.
  SetDlgItemTextA(page, IDC_COMMENT_DEFINES, "DEBUG\r\n");
  EXPECT_TRUE(Enabled(page, IDC_COMMENT_IFDEF_DETAIL)) << "C has its #ifdef values";
  // The dialog is looked for without a caption.
  const std::string failures = Through(page, IDC_COMMENT_IFDEF_DETAIL, nullptr, [](DialogDriver& d, HWND dialog) {
    WCHAR shown[40] = L"";
    GetDlgItemTextW(dialog, IDC_IFDEF_VALID_DEFINE, shown, 40);
    d.Check(wcscmp(shown, L"DEBUG\r\n") == 0, "the page's defines are shown");
    SetDlgItemTextW(dialog, IDC_IFDEF_VALID_DEFINE, L"DEBUG\r\nWIN32\r\n");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  OkSaveReload();
  ASSERT_EQ(13u, Part()->live.defines.size) << "two names, their zeros and the closing zero";
  // Twelve characters with both written zeros, and the literal's own closing zero makes 13, so
  // memcmp covers the end of the list too.
  EXPECT_EQ(0, memcmp(Part()->live.defines.data, "DEBUG\0WIN32\0", 13));
  EXPECT_EQ(21, Config().HilightType);

  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  // Starts from an empty list, so that the counts below are those of the three rows added here.
  ClearHilightMulti(Part());
  for (const char* begin : {"/*", "{-", "(*"}) {
    BuildMultiEntry(entry, 3, 2, begin, 0, "*/", 0);
    ASSERT_TRUE(AddHilightMulti(Part(), entry));
  }
  Config().HilightType = 27;
  Config().more.HilightAuto = 0;
  SaveFileTypeConfig(Part(), nullptr, 0);
  LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_COMMENT));
  EXPECT_TRUE(Checked(page, IDC_COMMENT_USER));
  HWND list = GetDlgItem(page, IDC_COMMENT_LIST);
  ASSERT_EQ(3, ListView_GetItemCount(list));
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE);
  // Row 1 is selected and row 0 explicitly not, so that the delete button takes only the middle
  // row.
  ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 0, 0, LVIS_SELECTED);
  Click(page, IDC_COMMENT_DELETE);
  EXPECT_EQ(2, ListView_GetItemCount(list));
  // The former row 2 has moved up to index 1 and takes over the selection, so repeated deletes go
  // down the list.
  EXPECT_EQ(1, ListView_GetNextItem(list, -1, LVNI_SELECTED)) << "the next row is selected";
  // The answer is queued before the click, which does not return until the question has been
  // answered.
  boxes.Next({IDNO});
  Click(page, IDC_COMMENT_REMOVE_ALL);
  EXPECT_EQ(2, ListView_GetItemCount(list)) << "No keeps the rows";
  EXPECT_NE(std::string::npos, boxes.Last().find("Are you ready to all clear?"));
  // A begin-and-end row without its end is refused: string 548, the dialog stays open.
  BuildMultiEntry(entry, 3, 2, "<<", 0, "", 0);
  // Written straight into the list view, past the page's own editing, to give its OK a row that
  // cannot be stored.
  SetMultiRow(GetACP(), list, 2, entry);
  SendMessageW(page, WMX_PAGE_QUERYCANCEL, IDOK, 0);
  // A dialog procedure leaves its answer in DWLP_MSGRESULT; 1 keeps the dialog open.
  EXPECT_EQ(1, GetWindowLongPtrW(page, DWLP_MSGRESULT));
  EXPECT_NE(std::string::npos, boxes.Last().find("Highlight buffer overflown")) << boxes.Last();
  int kept = 0;
  // Null asks for the first entry and comes back after the last.
  for (const uint8_t* e = NextHilightMulti(&Part()->live, nullptr); e; e = NextHilightMulti(&Part()->live, e)) ++kept;
  // The record still has its first three entries. Had the refused OK begun to write, only the
  // page's two good rows would be there.
  EXPECT_EQ(3, kept) << "the record is left as it was";
  // With the bad row gone the same question is answered with 0, and the two remaining rows can be
  // stored.
  ListView_DeleteItem(list, 2);
  EXPECT_EQ(0, SendMessageW(page, WMX_PAGE_QUERYCANCEL, IDOK, 0));
  OkSaveReload();
  kept = 0;
  for (const uint8_t* e = NextHilightMulti(&Part()->live, nullptr); e; e = NextHilightMulti(&Part()->live, e)) ++kept;
  EXPECT_EQ(2, kept);
  EXPECT_EQ(27, Config().HilightType);
}

// "Email,URL,File name Customize" from the Design page's "Home page URL" item: the patterns
// and their switches reach "CustomEUF" and the three texts; an empty pattern is the default
// one; a pattern without case is lower-cased; Cancel changes nothing.
TEST_F(ConfigDetails, LinkPatternsFromTheDesignPage) {
  ASSERT_NE(nullptr, Open(IDD_CONFIG_DESIGN));
  HWND list = GetDlgItem(page, IDC_DESIGN_LIST);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  LRESULT url = -1;
  for (LRESULT i = 0; i < count && url < 0; ++i)
    if (ColorItemTable[SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) & 0xFFFF].nameId == IDS_CI_URL)
      url = i;
  ASSERT_GE(url, 0);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(url), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  // Taken before either dialog, to show that neither Cancel nor the dialog's own OK writes to the
  // record.
  const uint32_t before = Config().more.CustomEUF;
  std::string failures = Through(page, IDC_DESIGN_DETAIL, L"Email,URL,File name Customize", [](DialogDriver& d, HWND dialog) {
    d.Check(!Enabled(dialog, IDC_LINK_URL_TEXT), "the pattern goes with \"Specify by Regular expression\"");
    // Automatic and regular expression are alternatives, so the first is cleared by hand before
    // the second is pressed.
    CheckDlgButton(dialog, IDC_LINK_URL_AUTO, BST_UNCHECKED);
    Press(dialog, IDC_LINK_URL_REGEX, true);
    d.Check(Enabled(dialog, IDC_LINK_URL_TEXT), "the pattern goes with \"Specify by Regular expression\"");
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ("", failures);
  failures = Through(page, IDC_DESIGN_DETAIL, L"Email,URL,File name Customize", [](DialogDriver&, HWND dialog) {
    CheckDlgButton(dialog, IDC_LINK_URL_AUTO, BST_UNCHECKED);
    Press(dialog, IDC_LINK_URL_REGEX, true);
    SetDlgItemTextA(dialog, IDC_LINK_URL_TEXT, "WWW\\.[A-Z]+");
    // With case off the pattern is stored in lower case: "WWW\.[A-Z]+" becomes "www\.[a-z]+". The
    // mail pattern keeps its case switch on.
    Press(dialog, IDC_LINK_URL_CASE, false);
    Press(dialog, IDC_LINK_URL_WORD, true);
    CheckDlgButton(dialog, IDC_LINK_MAIL_AUTO, BST_UNCHECKED);
    Press(dialog, IDC_LINK_MAIL_REGEX, true);
    // Left empty on purpose: the default mail pattern must be stored in its place.
    SetDlgItemTextA(dialog, IDC_LINK_MAIL_TEXT, "");
    Press(dialog, IDC_LINK_MAIL_CASE, true);
    Press(dialog, IDC_LINK_AT_COMMENT, true);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ("", failures);
  EXPECT_EQ(before, Config().more.CustomEUF) << "the record waits for the page's OK";
  OkSaveReload();
  const FileTypeFields& m = Config().more;
  // Compared whole, as 0x2013, so a switch that was not pressed fails the test as well.
  EXPECT_EQ(0x2000u | 0x3u | 0x10u, m.CustomEUF) << "mail: on with case; URL: on, word only; comments only";
  EXPECT_STREQ("www\\.[a-z]+", m.CustomUrl);
  EXPECT_STREQ(kDefaultLinkPatterns[LINK_PATTERN_MAIL], m.CustomEmail);
  // The URL pattern is held in a second place, which has to agree with the field above.
  EXPECT_STREQ("www\\.[a-z]+", Part()->live.further.LinkPattern[LINK_PATTERN_URL]);
}

// Unifying the working colours: every slot but 17 and 45; transparent only where a slot may
// be; "same as Normal" compares the colour whatever the swatch kind.
TEST(UnifyColors, WhichSlotsChange) {
  ColorEntry table[COLOR_TABLE_ENTRIES];
  // Gives every slot text 0x000001 and background 0x0000FF, each encoded for its slot's kind, so
  // that the same colour can have different stored values.
  auto fresh = [&table] {
    for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot)
      table[slot] = {EncodeSwatchValue(ColorSlotKind(slot), 0x000001), EncodeSwatchValue(ColorSlotKind(slot), 0x0000FF),
                     0};
    // Slot 3 is the one background that differs from Normal's; the run limited to Normal's colour
    // must pass over it.
    table[3].back = EncodeSwatchValue(ColorSlotKind(3), 0x00FF00);   // not the normal background
  };
  fresh();
  UnifyWorkColors(table, UnifyChoice{false, false, false, 0x123456});
  for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot) {
    const bool kept = slot == 17 || slot == 45;
    // Slots 17 and 45 keep 0x0000FF. The rest is compared decoded and cut to 24 bits, because the
    // encoding depends on the slot.
    EXPECT_EQ(kept ? 0x0000FFu : 0x123456u, DecodeSwatchValue(table[slot].back) & 0xFFFFFF) << "slot " << slot;
    EXPECT_EQ(0x000001u, DecodeSwatchValue(table[slot].text)) << "the text stays, slot " << slot;
  }
  fresh();
  UnifyWorkColors(table, UnifyChoice{false, false, true, 0x123456});
  EXPECT_EQ(0x00FF00u, DecodeSwatchValue(table[3].back)) << "not the normal background";
  // Slot 4 had Normal's 0x0000FF and is changed, though its swatch kind need not be the same.
  EXPECT_EQ(0x123456u, DecodeSwatchValue(table[4].back));
  fresh();
  UnifyWorkColors(table, UnifyChoice{true, true, false, 0});
  int transparent = 0;
  for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot) {
    const bool may = IsTransparentSlot(slot) && slot != 17 && slot != 45;
    // Checked both ways: slots that may be transparent must be, and the others, with 17 and 45,
    // must not.
    EXPECT_EQ(may, table[slot].text == kTransparentSwatch) << "slot " << slot;
    transparent += may;
  }
  // At least one slot has to have changed, or the loop would also pass with no slot that may be
  // transparent.
  EXPECT_GT(transparent, 0);
}

// The Design page's Reset menu: "Unify text/backgnd color(&4)..." opens the dialog; its OK
// changes the working table, which the page's OK stores.
TEST_F(ConfigDetails, UnifyFromTheDesignPagesResetMenu) {
  ASSERT_NE(nullptr, Open(IDD_CONFIG_DESIGN));
  // Through does not fit here, since the button raises a menu first and the dialog only after an
  // item is taken.
  DialogDriver driver([](DialogDriver& d) {
    HWND menu = nullptr;
    // "#32768" is the window class of the system's popup menus. The menu must be visible before a
    // key is posted, for its loop to take it.
    if (!d.WaitFor([&] { return (menu = FindWindowW(L"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }, 10000,
                   "the Reset menu"))
      return;
    // The menu's own loop on the page's thread takes the item's mnemonic.
    PostMessageW(menu, WM_CHAR, '4', 0);
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Unify text/background color")) != nullptr; },
                   10000, "the unify dialog from the menu's fourth item")) {
      PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);   // the page's thread goes on
      return;
    }
    d.Check(Checked(dialog, IDC_UNIFY_BACK) && Checked(dialog, IDC_UNIFY_ALL), "background, all to a colour");
    CheckDlgButton(dialog, IDC_UNIFY_ALL, BST_UNCHECKED);
    Press(dialog, IDC_UNIFY_TRANSPARENT, true);
    d.Check(!Enabled(dialog, IDC_UNIFY_SWATCH), "no colour to choose for transparent");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  // Returns only after the menu and the dialog have both ended, so the driver has to close each of
  // them on every path.
  Click(page, IDC_DESIGN_RESET);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  int transparent = 0;
  for (int slot = 0; slot < COLOR_TABLE_ENTRIES; ++slot)
    if (IsTransparentSlot(slot) && slot != 17 && slot != 45) {
      // The working table is read directly; the page's OK is not given in this test.
      EXPECT_EQ(kTransparentSwatch, kit.context()->colorWork[slot].back) << "slot " << slot;
      ++transparent;
    }
  EXPECT_GT(transparent, 0);
}

// "Detail of outline color" from the Design page's "Outline pane" item: a level's style
// goes into the working table at once (Cancel keeps it), its switch only with OK; the
// page's OK stores the switches as bytes 6-13 of ExConfig2.
TEST_F(ConfigDetails, OutlineColorsFromTheDesignPage) {
  ASSERT_NE(nullptr, Open(IDD_CONFIG_DESIGN));
  HWND list = GetDlgItem(page, IDC_DESIGN_LIST);
  LRESULT outline = -1;
  for (LRESULT i = 0, n = SendMessageW(list, LB_GETCOUNT, 0, 0); i < n && outline < 0; ++i)
    if (ColorItemTable[SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) & 0xFFFF].nameId == IDS_CI_OUTLINE_PANE)
      outline = i;
  ASSERT_GE(outline, 0);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(outline), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  SettingsContext* context = kit.context();
  // A style other than the present one, so that the change can be seen.
  const uint32_t style = context->colorWork[55].style == 2 ? 3 : 2;
  // Cancel comes first: the style has to stay in the working table but the switch has to be
  // dropped, so that Space in the second round turns it on again and not off.
  for (int ending : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(ending == IDOK ? "OK" : "Cancel");
    const std::string failures = Through(page, IDC_DESIGN_DETAIL, L"Detail of outline color", [&](DialogDriver& d, HWND dialog) {
      HWND levels = GetDlgItem(dialog, IDC_DESIGN_LIST);
      d.Check(SendMessageW(levels, LB_GETCOUNT, 0, 0) == 8, "eight levels");
      SendMessageW(levels, LB_SETCURSEL, 2, 0);   // "Tree level 3", slot 55
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(levels));
      SendDlgItemMessageW(dialog, IDC_DESIGN_STYLE, CB_SETCURSEL, style, 0);
      // CB_SETCURSEL sends no notification either, and the style goes into the working table only
      // when the dialog is told of it.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_STYLE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DESIGN_STYLE)));
      SendMessageW(levels, WM_KEYDOWN, VK_SPACE, 0);
      // The high half of a level's item data is its switch, the low half its row.
      d.Check(((SendMessageW(levels, LB_GETITEMDATA, 2, 0) >> 16) & 0xFFFF) == 1, "Space switched the level on");
      PostMessageW(dialog, WM_COMMAND, ending, 0);
    });
    EXPECT_EQ("", failures);
    EXPECT_EQ(style, context->colorWork[55].style) << "the style is in the working table";
    EXPECT_EQ(ending == IDOK ? 1 : 0, context->exConfig2Colors[2]) << "the switch";
  }
  OkSaveReload();
  // The third level is byte 6 + 2 = 8 of ExConfig2. The byte before it must stay 0, which shows
  // that the levels are not stored one place off.
  EXPECT_EQ(1, Config().more.ExConfig2[EXCONFIG2_LEVEL_COLORS + 2]);
  EXPECT_EQ(0, Config().more.ExConfig2[EXCONFIG2_LEVEL_COLORS + 1]);
  EXPECT_EQ(style, Config().Colors[55].style);
}

// "Outline &detail..." of the Outline page: the pane's "Detail" bits of key Outline, stored
// by the dialog's OK (drag and drop stored inverted); Cancel stores nothing.
TEST_F(ConfigDetails, OutlineDetailStoresThePanesBits) {
  // Reads the stored bits afresh at each call. A missing key or value counts as 0, and the mask
  // keeps bits 1-3.
  auto detail = [] {
    HKEY key = OpenSettingsKey("Outline", 0);
    const DWORD v = key ? QuerySettingDword(key, "Detail", 0) : 0;
    if (key) CloseSettingsKey(key);
    return v & 0xE;
  };
  HKEY key = OpenSettingsKey("Outline", 1);
  // Starts from a known state: all bits clear means no expanding, and drag and drop on, as that
  // bit is inverted.
  WriteSettingDword(key, "Detail", 0);
  CloseSettingsKey(key);
  ASSERT_NE(nullptr, Open(IDD_CONFIG_OUTLINE));
  // Makes the same two changes for both rounds, so Cancel and OK differ only in how the dialog
  // ends.
  Body work = [](DialogDriver& d, HWND dialog) {
    d.Check(Checked(dialog, IDC_OUTLINED_DRAG) && !Checked(dialog, IDC_OUTLINED_EXPAND), "the stored bits shown");
    Press(dialog, IDC_OUTLINED_EXPAND, true);
    Press(dialog, IDC_OUTLINED_DRAG, false);
  };
  EXPECT_EQ("", Through(page, IDC_OUTLINE_DETAIL, L"Outline detail (common setting)", [&](DialogDriver& d, HWND dialog) {
              work(d, dialog);
              PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            }));
  // Both changes were made before Cancel, so anything written early would show here as a set bit.
  EXPECT_EQ(0u, detail());
  EXPECT_EQ("", Through(page, IDC_OUTLINE_DETAIL, L"Outline detail (common setting)", [&](DialogDriver& d, HWND dialog) {
              work(d, dialog);
              // The position is remembered, moved to the floating entry for one check and put
              // back, so that OK does not store another position.
              const LRESULT side = SendDlgItemMessageW(dialog, IDC_OUTLINED_POSITION, CB_GETCURSEL, 0, 0);
              SendDlgItemMessageW(dialog, IDC_OUTLINED_POSITION, CB_SETCURSEL, 4, 0);
              // The dialog learns of the chosen position only through this notification, and the
              // expand box follows it.
              SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_OUTLINED_POSITION, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_OUTLINED_POSITION)));
              d.Check(!Enabled(dialog, IDC_OUTLINED_EXPAND), "no expanding a floating pane");
              SendDlgItemMessageW(dialog, IDC_OUTLINED_POSITION, CB_SETCURSEL, static_cast<WPARAM>(side), 0);
              PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            }));
  // Expand gives 0x2 and drag and drop switched off gives 0x8, together 0xA. The expand box keeps
  // its check through the change of position.
  EXPECT_EQ(0x2u | 0x8u, detail()) << "expand at show, drag and drop off";
}
