// The environment pages' detail dialogs that store at once, opened by their pages' buttons:
// "Default encoding" (Encoding 1), "File types" and "Other" (File), the second "Debug"
// (Debug), and the rest of the pages' detail dialogs. Each that stores is read back from
// storage after its OK, with no OK of the page after it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/Colors.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/DefaultEncodingDialog.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/SmallDialogIds.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

int Row(int number) {
  for (int i = 0; i < DEFAULT_ENCODING_CHOICES; ++i)
    if (kDefaultEncodingNumbers[i] == number) return i;
  return -1;
}

DLGPROC PageProcedure(int templateId) {
  const PageTableEntry* table = EnvPageTable();
  for (int i = 0; i < ENV_PAGE_COUNT; ++i)
    if (table[i].templateId == templateId) return table[i].procedure;
  return nullptr;
}

void Click(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// The page made alone is never shown: its controls' own style says what the page shows.
bool Shown(HWND page, int id) { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

std::vector<uint8_t> StoredBytes(const char* name) {
  HKEY key = OpenSettingsKey("Env", 0);
  std::vector<uint8_t> bytes(256);
  int size = 0;
  ReadSettingBinary(key, name, bytes.data(), static_cast<int>(bytes.size()), &size);
  CloseSettingsKey(key);
  return bytes;
}

DWORD StoredDword(const char* name, const char* keyName = "Env") {
  HKEY key = OpenSettingsKey(keyName, 0);
  const DWORD v = QuerySettingDword(key, name, 0xDEADBEEF);
  CloseSettingsKey(key);
  return v;
}

// A page of the environment dialog made alone from storage, with a driver for the dialog
// one of its buttons opens.
class DetailDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "detaildialogs"));
    LoadEnvSettings(&kit.get()->config);
    CopySettingsRecord(&kit.get()->config.live, &kit.get()->config.snapshot, &kit.get()->config);
  }
  void TearDown() override { UnbindTestBackend(); }
  // Clicks the page's button while body works the dialog of the caption.
  // after (when given) reads the page before it goes.
  std::string Through(int templateId, int button, const WCHAR* caption, std::function<void(DialogDriver&, HWND)> body,
                      std::function<void(HWND)> after = nullptr) {
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent,
                                   PageProcedure(templateId), reinterpret_cast<LPARAM>(kit.get()));
    if (!page) return "no page";
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), caption)) != nullptr; }, 10000,
                     "the dialog opened by the page's button"))
        return;
      body(d, dialog);
    });
    Click(page, button);
    driver.Join();
    if (after) after(page);
    DestroyWindow(page);
    return driver.failures();
  }
  KitInstance kit;
  PageParent parent;
  BoxAnswers boxes;
};

}  // namespace

TEST(DefaultEncoding, TheDialogShowsAndStoresTheByte) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    ASSERT_TRUE(BindTestBackend(backend, "defaultencode"));
    {
      HKEY key = OpenSettingsKey("Env", 1);
      WriteSettingDword(key, "DefaultEncode", 6 | (3 << 14));   // byte 0xC6: UTF-8, CR+LF
      CloseSettingsKey(key);
    }
    KitInstance kit;
    LoadEnvSettings(&kit.get()->config);
    EXPECT_EQ(0xC6, kit.get()->config.live.fields.env.DefaultEncode);
    PageParent parent;
    BoxAnswers boxes;
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENV_ENCODE1), parent,
                                   PageProcedure(IDD_ENV_ENCODE1), reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page);
    int shownKind = -1, shownReturn = -1, bomEnabled = -1, bomAfterEuc = -1;
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Default encoding")) != nullptr; }, 10000,
                     "the default encoding dialog"))
        return;
      shownKind = static_cast<int>(SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_KIND, CB_GETCURSEL, 0, 0));
      shownReturn = static_cast<int>(SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_RETURN, CB_GETCURSEL, 0, 0));
      bomEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_DEFAULT_ENCODE_BOM));
      HWND kind = GetDlgItem(dialog, IDC_DEFAULT_ENCODE_KIND);
      SendMessageW(kind, CB_SETCURSEL, static_cast<WPARAM>(Row(3)), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DEFAULT_ENCODE_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kind));
      bomAfterEuc = IsWindowEnabled(GetDlgItem(dialog, IDC_DEFAULT_ENCODE_BOM));
      // UTF-16 with LF and no byte-order mark.
      SendMessageW(kind, CB_SETCURSEL, static_cast<WPARAM>(Row(2)), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DEFAULT_ENCODE_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kind));
      SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_RETURN, CB_SETCURSEL, 2, 0);
      SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_BOM, CB_SETCURSEL, 2, 0);
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(1433, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 1433)));
    driver.Join();
    EXPECT_EQ("", driver.failures());
    EXPECT_EQ(Row(6), shownKind) << "Unicode(UTF-8)";
    EXPECT_EQ(1, shownReturn) << "CR+LF";
    EXPECT_EQ(1, bomEnabled) << "UTF-8 has a byte-order mark";
    EXPECT_EQ(0, bomAfterEuc) << "EUC has none";
    DestroyWindow(page);   // no OK of the page or the dialog: the choice is stored already
    HKEY key = OpenSettingsKey("Env", 0);
    EXPECT_EQ(static_cast<DWORD>(2 | (1 << 14) | (2 << 16)), QuerySettingDword(key, "DefaultEncode", 0));
    CloseSettingsKey(key);
    UnbindTestBackend();
  }
}

// "Other": the three boxes are stored inverted in ExEnv2; the second follows the first.
TEST_F(DetailDialogs, OtherStoresTheSaveAsNameRules) {
  int secondEnabled = -1;
  EXPECT_EQ("", Through(IDD_ENV_FILE, 2241, L"Other", [&](DialogDriver&, HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, IDC_DETAIL_RESET, 0);
    CheckDlgButton(dialog, 2242, BST_UNCHECKED);
    Click(dialog, 2242);
    secondEnabled = IsWindowEnabled(GetDlgItem(dialog, 2243));
    CheckDlgButton(dialog, 2311, BST_UNCHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(0, secondEnabled) << "the under bar needs the first line";
  const std::vector<uint8_t> ex = StoredBytes("ExEnv2");
  EXPECT_EQ(1, ex[40]) << "first line off (stored inverted)";
  EXPECT_EQ(0, ex[41]) << "under bar on";
  EXPECT_EQ(1, ex[49]) << "extension after a dot off";
}

// The second "Debug": its boxes are bits of SpecialFlags; the memory fail-safe asks for a
// restart.
TEST_F(DetailDialogs, DebugStoresTheSpecialFlags) {
  const struct {
    int box;
    uint32_t bit;
  } boxesOn[] = {{1331, 1u << 7}, {1823, 1u << 13}, {2304, 1u << 1}, {1643, 1u << 8}, {2316, 1u << 31}};
  EXPECT_EQ("", Through(IDD_ENV_DEBUG, 1414, L"Debug", [&](DialogDriver& d, HWND dialog) {
    d.Check(!IsWindowEnabled(GetDlgItem(dialog, 1824)), "the unique heap is never offered");
    for (const auto& b : boxesOn) CheckDlgButton(dialog, b.box, BST_CHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  const DWORD flags = StoredDword("SpecialFlags");
  for (const auto& b : boxesOn) EXPECT_EQ(b.bit, flags & b.bit) << "box " << b.box;
  EXPECT_EQ(0u, flags & 1u) << "the temporary files stay where they were";
  EXPECT_NE(std::string::npos, boxes.Last().find("restart")) << boxes.Last();
}

// "File types": a row added to the open dialog's list and the save-as list's first row
// moved down are stored as the rows of Env\CustomSpec.
TEST_F(DetailDialogs, FileTypesStoresTheRows) {
  SettingsRecord& live = kit.get()->config.live;
  const int open = live.openSpecNum, saveas = live.saveasSpecNum;
  std::string firstSaveAs = saveas > 0 ? live.filterRows[open].name : "";
  EXPECT_EQ("", Through(IDD_ENV_FILE, 1228, L"File types", [&](DialogDriver& d, HWND dialog) {
    HWND saveList = GetDlgItem(dialog, IDC_FILETYPES_SAVEAS);
    d.Check(ListView_GetItemCount(saveList) == saveas, "the save-as rows listed");
    ListView_SetItemState(saveList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    TabCtrl_SetCurSel(GetDlgItem(dialog, IDC_FILETYPES_TABS), 1);
    NMHDR change = {GetDlgItem(dialog, IDC_FILETYPES_TABS), IDC_FILETYPES_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, IDC_FILETYPES_TABS, reinterpret_cast<LPARAM>(&change));
    d.Check(IsWindowVisible(saveList) != 0, "the save-as tab shows its list");
    SendMessageW(dialog, WM_COMMAND, IDC_FILETYPES_DOWN, 0);
    // Up on the first row of the open list does nothing.
    TabCtrl_SetCurSel(GetDlgItem(dialog, IDC_FILETYPES_TABS), 0);
    SendMessageW(dialog, WM_NOTIFY, IDC_FILETYPES_TABS, reinterpret_cast<LPARAM>(&change));
    HWND openList = GetDlgItem(dialog, IDC_FILETYPES_OPEN);
    ListView_SetItemState(openList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(dialog, WM_COMMAND, IDC_FILETYPES_UP, 0);
    SendMessageW(dialog, WM_COMMAND, IDC_FILETYPES_DELETE, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(static_cast<DWORD>(open - 1), StoredDword("OpenSpecNum", "Env\\CustomSpec")) << "the open list lost its first row";
  EXPECT_EQ(static_cast<DWORD>(saveas), StoredDword("SaveasSpecNum", "Env\\CustomSpec"));
  ASSERT_GE(open, 2) << "the factory rows";
  HKEY key = OpenSettingsKey("Env\\CustomSpec", 0);
  char name[120] = "";
  // The stored rows are the open list's (one fewer now), then the save-as list's: its
  // second row is the row after the open ones, read under its stored value name.
  const int secondSaveAsRow = (open - 1) + 1;
  char value[32];
  FilterRowValueName(value, sizeof value, secondSaveAsRow, "Name");
  ReadSettingString(key, value, name, sizeof name);
  CloseSettingsKey(key);
  EXPECT_EQ(firstSaveAs, name) << "the save-as list's first row moved to the second place";
}

// "Detail of input character when box selecting" and "Detail of TSV/CSV": their boxes
// as "SrchSel" and "TsvAuto" hold them (set bits meaning off where the box is inverted),
// the TSV delay in tens of ms above the flags.
TEST_F(DetailDialogs, BoxSelectingAndTsvDetailsStoreTheirBits) {
  kit.get()->config.live.fields.env.SrchSel[1] = 1;   // "...when &box selecting" on: its "..." open
  EXPECT_EQ("", Through(IDD_ENV_ADVANCED_EDIT1, 2230, L"Detail of input character when box selecting",
                        [&](DialogDriver&, HWND dialog) {
                          SendMessageW(dialog, WM_COMMAND, IDC_DETAIL_RESET, 0);   // normal off, free cursor on
                          CheckDlgButton(dialog, 2231, BST_CHECKED);
                          CheckDlgButton(dialog, 2232, BST_UNCHECKED);
                          PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                        }));
  EXPECT_EQ(0x4u | 0x8u, StoredDword("SrchSel") & 0xC) << "bit 2 normal mode on, bit 3 set: free cursor off";
  std::string delayAfterReset;
  int titleEnabled = -1;
  EXPECT_EQ("", Through(IDD_ENV_ADVANCED_EDIT2, 2149, L"Detail of TSV/CSV (environment)", [&](DialogDriver&, HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, IDC_DETAIL_RESET, 0);
    char text[32] = "";
    GetDlgItemTextA(dialog, 2154, text, sizeof text);
    delayAfterReset = text;
    CheckDlgButton(dialog, 2150, BST_UNCHECKED);
    Click(dialog, 2150);
    titleEnabled = IsWindowEnabled(GetDlgItem(dialog, 2155));
    CheckDlgButton(dialog, 2152, BST_UNCHECKED);
    SetDlgItemTextA(dialog, 2154, "9000ms");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ("500ms", delayAfterReset);
  EXPECT_EQ(0, titleEnabled) << "the title needs the last separated";
  const DWORD tsv = StoredDword("TsvAuto");
  EXPECT_EQ(0x1u | 0x4u, tsv & 0xF) << "last separated off, insert on, delete off, title off";
  EXPECT_EQ(251u, tsv >> 8) << "2500 ms at most, stored as tens of ms + 1";
}

// "Complete at any dialogs": each place's switch and the kind its "Type :" row stands for
// (0, 2 or 4), as bytes of "AutocompEnv".
TEST_F(DetailDialogs, CompleteAtAnyDialogsStoresItsBytes) {
  int comboEnabled = -1;
  EXPECT_EQ("", Through(IDD_ENV_FILE, 1804, L"Complete at any dialogs", [&](DialogDriver&, HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, IDC_DETAIL_RESET, 0);
    SendDlgItemMessageW(dialog, 1808, CB_SETCURSEL, 2, 0);   // the search dialog: "Tool tip"
    SendDlgItemMessageW(dialog, 1812, CB_SETCURSEL, 1, 0);   // the open dialog: "List"
    CheckDlgButton(dialog, 1780, BST_UNCHECKED);
    Click(dialog, 1780);
    comboEnabled = IsWindowEnabled(GetDlgItem(dialog, 1810));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(0, comboEnabled) << "the toolbar box's type follows its switch";
  const std::vector<uint8_t> bytes = StoredBytes("AutocompEnv");
  EXPECT_EQ(1, bytes[2]);
  EXPECT_EQ(4, bytes[3]);
  EXPECT_EQ(0, bytes[4]);
  EXPECT_EQ(1, bytes[10]);
  EXPECT_EQ(2, bytes[11]);
  EXPECT_EQ(1, bytes[12]);
}

// "Detail of ruler (environment)": eight bytes of ExEnv2; a margin typed beyond a byte is
// kept at 255, and the page's ruler-caret radios follow what the dialog stored.
TEST_F(DetailDialogs, RulerDetailStoresItsBytes) {
  int clickSwitchEnabled = -1;
  bool pageShowsTriangle = false;
  kit.get()->config.live.fields.env.ExEnv2[EXENV2_RULER_TSV_KIND] = 5;
  EXPECT_EQ("", Through(IDD_ENV_DISPLAY, 2028, L"Detail of ruler (environment)", [&](DialogDriver& d, HWND dialog) {
    d.Check(IsDlgButtonChecked(dialog, 2034) == BST_CHECKED, "an unknown TSV kind shows as \"Chars\"");
    SendMessageW(dialog, WM_COMMAND, IDC_DETAIL_RESET, 0);
    SetDlgItemTextA(dialog, 2029, "300");
    SetDlgItemTextA(dialog, 2025, "12");
    CheckRadioButton(dialog, 1962, 1963, 1963);
    CheckDlgButton(dialog, 2030, BST_CHECKED);
    Click(dialog, 2030);
    clickSwitchEnabled = IsWindowEnabled(GetDlgItem(dialog, 2204));
    CheckRadioButton(dialog, 2032, 2034, 2033);
    CheckDlgButton(dialog, 2027, BST_CHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }, [&](HWND page) { pageShowsTriangle = IsDlgButtonChecked(page, 1963) == BST_CHECKED; }));
  EXPECT_EQ(0, clickSwitchEnabled) << "always shown tab stops leave nothing for a click to switch";
  EXPECT_TRUE(pageShowsTriangle) << "the Display page's caret radios follow the dialog";
  const std::vector<uint8_t> ex = StoredBytes("ExEnv2");
  const struct {
    int byte, value;
    const char* what;
  } expected[] = {{EXENV2_RULER_TRIANGLE, 1, "triangle"},          {EXENV2_RULER_TOP_MARGIN, 255, "top margin, kept in a byte"},
                  {EXENV2_RULER_BOTTOM_MARGIN, 12, "bottom margin"}, {EXENV2_RULER_TAB_STOPS_ALWAYS, 1, "tab stops always"},
                  {EXENV2_RULER_DIVISIONS, 1, "divisions (Reset)"}, {EXENV2_RULER_TSV_KIND, 1, "\"123\""},
                  {EXENV2_RULER_TSV_DIVISIONS, 1, "TSV divisions"},  {EXENV2_RULER_NO_CLICK_SWITCH, 0, "click switch on (Reset)"}};
  for (const auto& e : expected) EXPECT_EQ(e.value, ex[e.byte]) << e.what;
}

// "Advance of joint character" opens from Advanced edit 2 while joining is on.
TEST_F(DetailDialogs, JointCharacterStoresTheIvsOption) {
  kit.get()->config.live.fields.env.ExEnv2[9] = 1;   // "&Joint combination character" on
  int advancedEnabled = -1;
  EXPECT_EQ("", Through(IDD_ENV_ADVANCED_EDIT2, 2323, L"Advance of joint character", [&](DialogDriver&, HWND dialog) {
    CheckDlgButton(dialog, 2324, BST_CHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }, [&](HWND page) { advancedEnabled = Shown(page, 2323) && IsWindowEnabled(GetDlgItem(page, 2323)); }));
  EXPECT_EQ(1, advancedEnabled) << "Ad&vanced... shown and open with joining on";
  EXPECT_EQ(1, StoredBytes("ExEnv2")[EXENV2_IVS_ONE_CHARACTER]);
}

// The Window page's two details edit its hidden boxes: OK copies back into the page, Cancel
// does not, and nothing is stored before the page's own OK.
TEST_F(DetailDialogs, WindowPageDetailsEditThePagesHiddenBoxes) {
  const struct {
    int button;
    const WCHAR* caption;
    std::vector<int> check, clear;   // in the dialog
    bool ok;
    std::vector<int> pageChecked, pageClear;
  } cases[] = {
      {2197, L"Horizontal scroll bar detail", {2198, 2332}, {}, true, {2198, 2332}, {}},
      {2197, L"Horizontal scroll bar detail", {2198, 2332}, {}, false, {}, {2198, 2332}},
      {1773, L"Right tip of menu bar", {252, 2233, 352}, {251}, true, {252, 2233, 352}, {251}},
  };
  const DWORD storedBefore = StoredDword("HorzScroll");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << (c.ok ? " OK" : " Cancel"));
    kit.get()->config.live.fields.env.HorzScroll2 = 0;
    kit.get()->config.live.fields.env.ExEnv2[60] = 0;
    kit.get()->config.live.fields.env.ShowCaps[0] = 0;
    kit.get()->config.live.fields.env.ShowCaps[2] = 0;
    kit.get()->config.live.fields.env.PosType = 0;
    int dependentEnabled = -1;
    std::vector<int> checked, clear;
    EXPECT_EQ("", Through(IDD_ENV_WINDOW, c.button, c.caption, [&](DialogDriver& d, HWND dialog) {
      d.Check(IsDlgButtonChecked(dialog, 2198) != BST_CHECKED, "copied from the page: off");
      for (int id : c.check) CheckDlgButton(dialog, id, BST_CHECKED);
      for (int id : c.clear) CheckDlgButton(dialog, id, BST_UNCHECKED);
      if (c.button == 2197) {
        Click(dialog, 2198);
        dependentEnabled = IsWindowEnabled(GetDlgItem(dialog, 2332));
      }
      PostMessageW(dialog, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    }, [&](HWND page) {
      for (int id : {2198, 2332, 251, 252, 2233, 352})
        (IsDlgButtonChecked(page, id) == BST_CHECKED ? checked : clear).push_back(id);
    }));
    if (c.button == 2197) {
      EXPECT_EQ(1, dependentEnabled) << "the shrink follows the auto range";
    }
    for (int id : c.pageChecked) EXPECT_NE(checked.end(), std::find(checked.begin(), checked.end(), id)) << id;
    for (int id : c.pageClear) EXPECT_NE(clear.end(), std::find(clear.begin(), clear.end(), id)) << id;
  }
  EXPECT_EQ(storedBefore, StoredDword("HorzScroll")) << "the page stores them with its own OK";
}

// "Performance": the dialog's values are clamped on OK; the page takes them into the live
// record and, matching no row, shows "User customized"; Cancel changes nothing.
TEST_F(DetailDialogs, PerformanceDetailClampsAndTheSliderFollows) {
  SettingsRecord& live = kit.get()->config.live;
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    PerformanceValues start;
    ReadPerformanceValues(&live, &start);
    bool custom = false;
    EXPECT_EQ("", Through(IDD_ENV_PERFORMANCE, 1395, L"Performance", [&](DialogDriver& d, HWND dialog) {
      CheckDlgButton(dialog, 541, BST_CHECKED);
      Click(dialog, 541);
      d.Check(IsWindowEnabled(GetDlgItem(dialog, 542)) != 0, "fast launch opens the recycle count");
      SetDlgItemTextA(dialog, 138, "2");
      SetDlgItemTextA(dialog, 542, "50");
      SetDlgItemTextA(dialog, 456, "1500");
      SetDlgItemTextA(dialog, 1305, "3000");
      PostMessageW(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    }, [&](HWND page) { custom = Shown(page, 1399); }));
    PerformanceValues after;
    ReadPerformanceValues(&live, &after);
    if (!ok) {
      EXPECT_EQ(0, memcmp(&start, &after, sizeof start)) << "Cancel keeps the live values";
      continue;
    }
    EXPECT_EQ(4, after.undoBuffer);
    EXPECT_EQ(30, after.preExecMax);
    EXPECT_EQ(999, after.clipHistNum);
    EXPECT_EQ(2000, after.cacheMax);
    EXPECT_EQ(1, after.preStart);
    EXPECT_TRUE(custom) << "no row has these values";
  }
}

// "Detail of using Skyvane Explorer": the boxes as bits of TwnetexDetail (three of them
// inverted), the IMG rule in bits 12-14, the browse mode in a value of its own.
TEST_F(DetailDialogs, NetExplorerDetailStoresTheBits) {
  kit.get()->config.live.fields.env.UseTwnetex = 1;
  EXPECT_EQ("", Through(IDD_ENV_FILE, 1229, L"Detail of using Skyvane Explorer", [&](DialogDriver& d, HWND dialog) {
    d.Check(!IsWindowEnabled(GetDlgItem(dialog, 1832)), "no add-in: no address bar to offer");
    SendMessageW(dialog, WM_COMMAND, IDC_DETAIL_RESET, 0);
    CheckDlgButton(dialog, 1331, BST_UNCHECKED);   // "&Show link as number": bit 8 set
    CheckDlgButton(dialog, 1461, BST_CHECKED);     // FTP: bit 16
    CheckDlgButton(dialog, 1332, BST_UNCHECKED);
    SendDlgItemMessageW(dialog, 1430, CB_SETCURSEL, 4, 0);   // "Show link and ALT"
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  const DWORD bits = StoredDword("TwnetexDetail");
  EXPECT_EQ(0x1u | 0x2u | 0x8000u | 0x10000u | 0x100u | 0x4000u, bits & ~(3u << 18)) << std::hex << bits;
  EXPECT_EQ(0u, StoredDword("TwnetexBrowseMode"));
}

// "Colors" of the Find marker page: Cancel after a change stores nothing; OK stores the
// eight entries with the style chosen for the second.
TEST_F(DetailDialogs, MarkerColorsStoreOnOkOnly) {
  kit.get()->config.live.fields.env.ExEnv2[74] = 0;   // "Color order": "&Detail..." open
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    EXPECT_EQ("", Through(IDD_ENV_FIND_MARKER, 2359, L"Colors", [&](DialogDriver& d, HWND dialog) {
      d.Check(SendDlgItemMessageW(dialog, IDC_MARKER_LIST, LB_GETCOUNT, 0, 0) == 8, "eight markers listed");
      SendMessageW(dialog, WM_COMMAND, IDC_MARKER_RESET, 0);
      SendDlgItemMessageW(dialog, IDC_MARKER_LIST, LB_SETCURSEL, 1, 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MARKER_LIST, LBN_SELCHANGE), 0);
      SendDlgItemMessageW(dialog, IDC_MARKER_STYLE, CB_SETCURSEL, 1, 0);   // "Bold"
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MARKER_STYLE, CBN_SELCHANGE), 0);
      PostMessageW(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    }));
    HKEY key = OpenSettingsKey("Env", 0);
    ColorEntry stored[8] = {};
    int size = 0;
    const bool found = ReadSettingBinary(key, "FindMarkerColors", stored, sizeof stored, &size) && size == sizeof stored;
    CloseSettingsKey(key);
    if (!ok) {
      EXPECT_FALSE(found) << "Cancel wrote nothing";
      continue;
    }
    ASSERT_TRUE(found);
    ColorEntry defaults[8];
    DefaultFindMarkerColors(defaults);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(defaults[i].back, stored[i].back) << i;
      EXPECT_EQ(i == 1 ? 1u : defaults[i].style, stored[i].style) << i;
    }
  }
}

// The window tests' stand-in of the network explorer add-in, registered for one test: it
// says it draws an address bar, and its settings dialog returns at once.
struct NetExStandIn {
  bool registered = false;
  NetExStandIn() {
    CoInitialize(nullptr);
    WCHAR bin[MAX_PATH];
    GetModuleFileNameW(nullptr, bin, MAX_PATH);
    *wcsrchr(bin, L'\\') = 0;
    HMODULE library = LoadLibraryW((std::wstring(bin) + L"\\addinstandins\\twnetex.dll").c_str());
    auto registerServer = library ? reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
                                        reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
                                  : nullptr;
    registered = registerServer && SUCCEEDED(registerServer());
    if (library) FreeLibrary(library);
  }
  ~NetExStandIn() {
    CoFreeUnusedLibrariesEx(0, 0);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TwNetEx.MainCls");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\{6B1C2D84-3E5F-4A71-9C0B-2F4E8D6A1B37}");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvande\\NetExStandIn");
    CoUninitialize();
  }
};

// With the add-in there, "Address bar and T&oolbar" is offered; unchecked it is stored as
// 0x40000 in bits 18-19.
TEST_F(DetailDialogs, NetExplorerDetailOffersTheAddinsAddressBar) {
  NetExStandIn standIn;
  ASSERT_TRUE(standIn.registered) << "the stand-in twnetex.dll of the window tests";
  int offered = -1, settings = -1;
  EXPECT_EQ("", Through(IDD_ENV_FILE, 1229, L"Detail of using Skyvane Explorer", [&](DialogDriver&, HWND dialog) {
    offered = IsWindowEnabled(GetDlgItem(dialog, 1832));
    settings = IsWindowEnabled(GetDlgItem(dialog, 1431));
    CheckDlgButton(dialog, 1832, BST_UNCHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(1, offered);
  EXPECT_EQ(1, settings) << "&Addin detail... opens the add-in's own dialog";
  EXPECT_EQ(0x40000u, StoredDword("TwnetexDetail") & (3u << 18));
}

// The Privacy page's "Setting of &Skyvane Explorer ..." asks the add-in for its settings;
// without the add-in the user is told so.
TEST_F(DetailDialogs, PrivacyPageOpensTheAddinsSettings) {
  kit.get()->config.live.fields.env.UseTwnetex = 1;
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "add-in present" : "no add-in");
    std::unique_ptr<NetExStandIn> standIn(present ? new NetExStandIn : nullptr);
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENV_PRIVACY), parent,
                                   PageProcedure(IDD_ENV_PRIVACY), reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page);
    EXPECT_NE(0, IsWindowEnabled(GetDlgItem(page, 1773))) << "shown and open with the add-in's option on";
    const size_t before = boxes.Count();
    Click(page, 1773);
    DestroyWindow(page);
    if (present) EXPECT_EQ(before, boxes.Count()) << boxes.Last();
    else EXPECT_NE(std::string::npos, boxes.Last().find("Skyvane Explorer call error")) << boxes.Last();
  }
}
