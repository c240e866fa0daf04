// The bars' detail dialogs as the bar menus open them: the status bar's layout stored as
// "StatusBarInfo" at once, both lists moved together, the function keys' count and design.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "bars/BarMenu.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/BarDetailDialogs.h"
#include "dialogs/SmallDialogIds.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/tests/Boxes.h"
#include "shell/EditorInstance.h"

namespace {

std::string StoredInfo() {
  HKEY key = OpenSettingsKey("Env", 0);
  char text[200] = "?";
  ReadSettingString(key, "StatusBarInfo", text, sizeof text);
  CloseSettingsKey(key);
  return text;
}

// The lists as the dialog fills them from a layout.
void ListsOf(const uint8_t options[17], const int32_t order[17], uint32_t normal[16], uint32_t docking[16]) {
  for (int i = 0; i < 16; ++i) {
    const int kind = order[i + 1];
    normal[i] = (static_cast<uint32_t>(kind) << 16) | (options[kind] & 1);
    docking[i] = (static_cast<uint32_t>(kind) << 16) | ((options[kind] >> 1) & 1);
  }
}

class BarDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "bardetail"));
    LoadEnvSettings(&kit.get()->config);
  }
  void TearDown() override { UnbindTestBackend(); }
  EnvFields& env() { return kit.get()->config.live.fields.env; }
  KitInstance kit;
  BoxAnswers boxes;
};

}  // namespace

TEST(StatusBarLayout, TheTextIsEmptyUntilTheLayoutDiffers) {
  uint8_t options[17];
  int32_t order[17];
  DefaultStatusBarItems(options, 17, order);
  uint32_t normal[16], docking[16];
  const struct {
    const char* what;
    int swap;        // the two first items change places
    int clickable;
    const char* start;   // of the stored text
  } cases[] = {
      {"defaults", 0, 1, ""},
      {"moved", 1, 1, "00010000"},
      {"not clickable", 0, 0, "00050000"},
  };
  for (const auto& c : cases) {
    ListsOf(options, order, normal, docking);
    if (c.swap) {
      std::swap(normal[0], normal[1]);
      std::swap(docking[0], docking[1]);
    }
    uint8_t o[17];
    int32_t r[17];
    StatusBarLayoutFromLists(normal, docking, c.clickable, o, r);
    char text[17 * 8 + 1];
    FormatStatusBarInfo(text, sizeof text, o, r);
    EXPECT_EQ(0, strncmp(text, c.start, strlen(c.start))) << c.what << ": " << text;
    if (c.start[0]) {
      EXPECT_EQ(17u * 8, strlen(text)) << c.what;
    } else {
      EXPECT_STREQ("", text) << c.what;
    }
    if (c.swap) EXPECT_EQ(0, strncmp(text + 8, "02010000", 8)) << "Return code first: " << text;
  }
}

TEST_F(BarDetail, TheStatusBarMenusDetailMovesBothListsAndStoresAtOnce) {
  uint32_t normalFirst = 0, dockingFirst = 0;
  int calcEnabled = -1;
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Detail of statusbar")) != nullptr; },
                   10000, "the status bar detail dialog"))
      return;
    // "Selection characters" (kind 10) stands 11th by default.
    // The tab shown follows the bars' docking: the item is selected where it is shown.
    for (int list : {IDC_STATUS_NORMAL_LIST, IDC_STATUS_DOCKING_LIST}) {
      SendDlgItemMessageW(dialog, list, LB_SETCURSEL, 10, 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
    }
    for (int i = 0; i < 10; ++i) SendMessageW(dialog, WM_COMMAND, IDC_STATUS_UP, 0);
    calcEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_STATUS_CALC));
    normalFirst = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_STATUS_NORMAL_LIST, LB_GETITEMDATA, 0, 0));
    dockingFirst = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_STATUS_DOCKING_LIST, LB_GETITEMDATA, 0, 0));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  RunBarMenuChoice(kit.get(), BAR_MENU_STATUS_BAR, BMI_STATUS_DETAIL);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(10u, normalFirst >> 16) << "moved to the top";
  EXPECT_EQ(10u, dockingFirst >> 16) << "in the docking list too";
  EXPECT_EQ(1, calcEnabled) << "C&alc method... for Selection characters after its move";
  const std::string info = StoredInfo();
  ASSERT_EQ(17u * 8, info.size()) << info;
  EXPECT_EQ("00010000", info.substr(0, 8));
  EXPECT_EQ("0A000000", info.substr(8, 8)) << "Selection characters first, shown in neither mode";
  EXPECT_EQ(10, env().StatusBarOrder[1]);
}

TEST_F(BarDetail, TheFunctionKeysDetailStoresCountAndDesign) {
  env().ShowF = 12;
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Function key detail")) != nullptr; },
                   10000, "the function key detail dialog"))
      return;
    d.Check(IsDlgButtonChecked(dialog, 338) == BST_CHECKED, "12 keys shown");
    CheckRadioButton(dialog, 336, 338, 337);
    CheckDlgButton(dialog, 1709, BST_UNCHECKED);
    CheckDlgButton(dialog, 1653, BST_CHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  RunBarMenuChoice(kit.get(), BAR_MENU_FUNCTION_KEYS, BMI_FUNCTION_KEY_DETAIL);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  HKEY key = OpenSettingsKey("Env", 0);
  EXPECT_EQ(10u, QuerySettingDword(key, "ShowF", 0));
  EXPECT_EQ(1u, QuerySettingDword(key, "FnFlat", 0) & 15) << "Flat";
  CloseSettingsKey(key);
}
