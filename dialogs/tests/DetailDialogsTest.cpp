// The environment pages' detail dialogs that store at once, opened by their pages' buttons:
// "Default encoding" (Encoding 1), "File types" and "Other" (File), the second "Debug"
// (Debug). Each is read back from storage after its OK, with no OK of the page after it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "config/EnvSettings.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/DefaultEncodingDialog.h"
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
  std::string Through(int templateId, int button, const WCHAR* caption, std::function<void(DialogDriver&, HWND)> body) {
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
  snprintf(value, sizeof value, "Spec%03dName", secondSaveAsRow);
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
