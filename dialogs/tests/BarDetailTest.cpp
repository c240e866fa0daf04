// The bars' detail dialogs as the bar menus open them: the status bar's layout stored as
// "StatusBarInfo" at once, both lists moved together, the function keys' count and design.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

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

// Reads the layout back from the settings store, not from the live fields, so it proves that the
// value was written. The buffer holds the full text of 17 entries of 8 characters, 136 in all,
// with room for the terminator.
std::string StoredInfo() {
  HKEY key = OpenSettingsKey("Env", 0);
  char text[200] = "?";
  ReadSettingString(key, "StatusBarInfo", text, sizeof text);
  CloseSettingsKey(key);
  return text;
}

// The lists as the dialog fills them from a layout.
void ListsOf(const uint8_t options[17], const int32_t order[17], uint32_t normal[16], uint32_t docking[16]) {
  // Sixteen list items come from seventeen entries: entry 0 of the order is not an item, hence i +
  // 1.
  for (int i = 0; i < 16; ++i) {
    const int kind = order[i + 1];
    // An item carries its kind in the high 16 bits and its shown flag in bit 0. The options are
    // looked up by kind, not by position; bit 0 is for the normal list and bit 1 for the docking
    // list. Kind 10 with options 2 gives 0x000A0000 here and 0x000A0001 in the docking list.
    normal[i] = (static_cast<uint32_t>(kind) << 16) | (options[kind] & 1);
    docking[i] = (static_cast<uint32_t>(kind) << 16) | ((options[kind] >> 1) & 1);
  }
}

class BarDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bound before the load below, so that the settings are read from the test's own store. The
    // assertion ends SetUp on failure, and gtest then skips the test body.
    ASSERT_TRUE(BindTestBackend(Backend::Registry, "bardetail"));
    LoadEnvSettings(&kit.get()->config);
  }
  void TearDown() override { UnbindTestBackend(); }
  // The live fields themselves: tests set their starting state through it and read back what a
  // menu choice changed.
  EnvFields& env() { return kit.get()->config.live.fields.env; }
  KitInstance kit;
  // Supplies the answers to message boxes: the toolbar test queues them with Next and reads with
  // Count how many were asked.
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
    // Only a prefix is compared, except that an empty one demands an entirely empty text.
    const char* start;   // of the stored text
  } cases[] = {
      {"defaults", 0, 1, ""},
      {"moved", 1, 1, "00010000"},
      {"not clickable", 0, 0, "00050000"},
  };
  for (const auto& c : cases) {
    // Filled afresh for each case, because a swap changes the lists while the default options and
    // order stay as they are.
    ListsOf(options, order, normal, docking);
    if (c.swap) {
      // Both lists are swapped alike, since a single order array is made from the two of them.
      std::swap(normal[0], normal[1]);
      std::swap(docking[0], docking[1]);
    }
    uint8_t o[17];
    int32_t r[17];
    StatusBarLayoutFromLists(normal, docking, c.clickable, o, r);
    char text[17 * 8 + 1];
    FormatStatusBarInfo(text, sizeof text, o, r);
    EXPECT_EQ(0, strncmp(text, c.start, strlen(c.start))) << c.what << ": " << text;
    // Comparing zero characters succeeds for any text, so the empty case needs its own check of
    // the whole text below.
    if (c.start[0]) {
      EXPECT_EQ(17u * 8, strlen(text)) << c.what;
    } else {
      EXPECT_STREQ("", text) << c.what;
    }
    if (c.swap) {
      // Skips entry 0, which is not an item: the first item's entry starts at character 8.
      EXPECT_EQ(0, strncmp(text + 8, "02010000", 8)) << "Return code first: " << text;
    }
  }
}

TEST_F(BarDetail, TheStatusBarMenusDetailMovesBothListsAndStoresAtOnce) {
  uint32_t normalFirst = 0, dockingFirst = 0;
  // Neither 0 nor 1, so a driver that never reached the button is told apart from a disabled
  // button.
  int calcEnabled = -1;
  // The driver is set up before the menu choice because the choice runs the dialog and returns
  // only when it has closed. The lambda writes to the locals above, so they are read only after
  // Join.
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Detail of statusbar")) != nullptr; },
                   10000, "the status bar detail dialog"))
      return;
    // "Selection characters" (kind 10) stands 11th by default.
    // The tab shown follows the bars' docking: the item is selected where it is shown.
    for (int list : {IDC_STATUS_NORMAL_LIST, IDC_STATUS_DOCKING_LIST}) {
      // LB_SETCURSEL sends the parent no notification, so the LBN_SELCHANGE a user's click would
      // cause is sent by hand next. Index 10 is the 11th item.
      SendDlgItemMessageW(dialog, list, LB_SETCURSEL, 10, 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
    }
    // Ten steps take the item from index 10 to 0. SendMessageW returns after the dialog has
    // handled the command, so the lists are settled when they are read below.
    for (int i = 0; i < 10; ++i) SendMessageW(dialog, WM_COMMAND, IDC_STATUS_UP, 0);
    calcEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_STATUS_CALC));
    normalFirst = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_STATUS_NORMAL_LIST, LB_GETITEMDATA, 0, 0));
    dockingFirst = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_STATUS_DOCKING_LIST, LB_GETITEMDATA, 0, 0));
    // Comes last because OK closes the dialog and takes the lists with it.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  RunBarMenuChoice(kit.get(), BAR_MENU_STATUS_BAR, BMI_STATUS_DETAIL);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(10u, normalFirst >> 16) << "moved to the top";
  EXPECT_EQ(10u, dockingFirst >> 16) << "in the docking list too";
  EXPECT_EQ(1, calcEnabled) << "C&alc method... for Selection characters after its move";
  const std::string info = StoredInfo();
  // Fatal on purpose: the substr calls below need a text of full length.
  ASSERT_EQ(17u * 8, info.size()) << info;
  EXPECT_EQ("00010000", info.substr(0, 8));
  // The second entry is the first item: 0A is kind 10 in hexadecimal, followed by its options, 00,
  // with neither shown bit set.
  EXPECT_EQ("0A000000", info.substr(8, 8)) << "Selection characters first, shown in neither mode";
  EXPECT_EQ(10, env().StatusBarOrder[1]);
}

TEST_F(BarDetail, TheFunctionKeysDetailStoresCountAndDesign) {
  // Set before the dialog opens, so that the driver can check that the dialog starts from the live
  // count.
  env().ShowF = 12;
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Function key detail")) != nullptr; },
                   10000, "the function key detail dialog"))
      return;
    d.Check(IsDlgButtonChecked(dialog, 338) == BST_CHECKED, "12 keys shown");
    // Setting the checks this way sends no click to the dialog, so the new values reach the store
    // only if OK reads the buttons themselves.
    CheckRadioButton(dialog, 336, 338, 337);
    CheckDlgButton(dialog, 1709, BST_UNCHECKED);
    CheckDlgButton(dialog, 1653, BST_CHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  RunBarMenuChoice(kit.get(), BAR_MENU_FUNCTION_KEYS, BMI_FUNCTION_KEY_DETAIL);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  HKEY key = OpenSettingsKey("Env", 0);
  // The fallback 0 differs from the expected 10, so a value that was never stored fails.
  EXPECT_EQ(10u, QuerySettingDword(key, "ShowF", 0));
  EXPECT_EQ(1u, QuerySettingDword(key, "FnFlat", 0) & 15) << "Flat";
  CloseSettingsKey(key);
}

namespace {

// Finds the page by a control it holds, since the pages are child windows of the frame. Hidden
// pages are passed over, so the answer also tells which page is in front; null means that no
// visible page has the control.
HWND VisiblePageWith(HWND frame, int control) {
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgItem(child, control) && IsWindowVisible(child)) return child;
  return nullptr;
}

// Gives -1 when there is no tab control, which keeps that case apart from a control with no tabs.
int TabCount(HWND frame) {
  HWND tabs = FindWindowExW(frame, nullptr, WC_TABCONTROLW, nullptr);
  return tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : -1;
}

}  // namespace

// The tab bar's and a tab's "D&etail..." open "Detail of tab mode"; its OK stores the
// tab-mode values at once, Cancel nothing.
TEST_F(BarDetail, TheTabBarsDetailOpensTheTabModeDialog) {
  for (int kind : {BAR_MENU_TAB_BAR, BAR_MENU_TAB}) {
    SCOPED_TRACE(kind);
    HMENU menu = BuildBarMenu(kit.get(), kind);
    if (menu) {
      // GetMenuState returns all bits set for an item that does not exist, so this fails for a
      // missing item as well as for a greyed one.
      EXPECT_FALSE(GetMenuState(menu, BMI_TAB_BAR_DETAIL, MF_BYCOMMAND) & MF_GRAYED);
      DestroyMenu(menu);
    }
  }
  // Cancel has to go first: both rounds use the same store, and once OK has written the value, an
  // empty one could no longer be expected.
  for (int ok : {0, 1}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    int tabs = 0;
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Detail of tab mode")) != nullptr; },
                     10000, "the tab mode dialog"))
        return;
      tabs = TabCount(dialog);
      HWND design = nullptr;
      d.WaitFor([&] { return (design = VisiblePageWith(dialog, 1335)) != nullptr; }, 5000, "the Design page first");
      // The page's Reset puts the window icon back to the program's; Cancel keeps nothing.
      PostMessageW(dialog, WM_COMMAND, 2006, 0);
      HWND mouse = nullptr;
      // Searches without the visibility test of VisiblePageWith, because the Mouse page lies
      // hidden behind the Design page.
      for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 1477)) mouse = child;
      if (!d.Check(mouse != nullptr, "the Mouse page made with the dialog")) return;
      // The list position is not the stored value: position 11 is expected in the store as 1.
      SendDlgItemMessageW(mouse, 1477, CB_SETCURSEL, 11, 0);   // "New"
      PostMessageW(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    RunBarMenuChoice(kit.get(), BAR_MENU_TAB_BAR, BMI_TAB_BAR_DETAIL);
    driver.Join();
    EXPECT_EQ("", driver.failures());
    EXPECT_EQ(4, tabs) << "Design, Order, Mouse, Compatibility";
    HKEY key = OpenSettingsKey("Env", 0);
    uint16_t mouse[5] = {};
    int size = 0;
    ReadSettingBinary(key, "TabEditMouse", mouse, sizeof mouse, &size);
    CloseSettingsKey(key);
    if (ok) {
      EXPECT_EQ(1, mouse[0]) << "left double click: New";
    } else {
      EXPECT_EQ(0, size) << "Cancel stores nothing";
    }
  }
}

// The toolbar's "&Detail..." and "De&sign..." open "Toolbar customize" at its pages;
// "&Multi line" is greyed while the toolbar floats and asks before it goes on.
TEST_F(BarDetail, TheToolbarMenuOpensToolbarCustomizeAtItsPages) {
  env().Float = 1;
  HMENU menu = BuildBarMenu(kit.get(), BAR_MENU_TOOLBAR);
  ASSERT_NE(nullptr, menu);
  EXPECT_TRUE(GetMenuState(menu, BMI_TOOLBAR_MULTI_LINE, MF_BYCOMMAND) & MF_GRAYED) << "floating";
  DestroyMenu(menu);
  // Docked again with the flag known to be off, so the next choice is a switch to on, which is the
  // direction that asks.
  env().Float = 0;
  env().TbFlatFlags[3] = 0;
  boxes.Next({IDNO});
  RunBarMenuChoice(kit.get(), BAR_MENU_TOOLBAR, BMI_TOOLBAR_MULTI_LINE);
  EXPECT_EQ(1u, boxes.Count()) << "asked first";
  EXPECT_EQ(0, env().TbFlatFlags[3]) << "No leaves it off";
  boxes.Next({IDYES});
  RunBarMenuChoice(kit.get(), BAR_MENU_TOOLBAR, BMI_TOOLBAR_MULTI_LINE);
  EXPECT_EQ(1, env().TbFlatFlags[3]);
  // Drops the earlier boxes from the count, so that the 0 below speaks for the third choice alone.
  boxes.Clear();
  RunBarMenuChoice(kit.get(), BAR_MENU_TOOLBAR, BMI_TOOLBAR_MULTI_LINE);
  EXPECT_EQ(0u, boxes.Count()) << "switching it off never asks";
  HKEY key = OpenSettingsKey("Env", 0);
  // The fallback has bit 0x10 set, so a value that was never stored fails instead of passing as
  // off.
  EXPECT_EQ(0u, QuerySettingDword(key, "TbFlat", 0xFFFF) & 0x10);
  CloseSettingsKey(key);

  // The Design round comes last, so its OK is the final write before the Flat check after the
  // loop.
  for (UINT item : {BMI_TOOLBAR_DETAIL, BMI_TOOLBAR_DESIGN}) {
    SCOPED_TRACE(item);
    bool onDesign = false, onDetail = false;
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Toolbar customize")) != nullptr; },
                     10000, "the toolbar customize dialog"))
        return;
      // Waits for either page, so opening at the wrong one shows up in the comparisons below and
      // not as a timeout.
      d.WaitFor([&] { return VisiblePageWith(dialog, 2342) || VisiblePageWith(dialog, 1000); }, 5000, "a page shown");
      onDesign = VisiblePageWith(dialog, 2342) != nullptr;
      onDetail = VisiblePageWith(dialog, 1000) != nullptr;
      if (HWND design = VisiblePageWith(dialog, 2342)) CheckDlgButton(design, 1244, BST_CHECKED);
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    RunBarMenuChoice(kit.get(), BAR_MENU_TOOLBAR, item);
    driver.Join();
    EXPECT_EQ("", driver.failures());
    // Together the two checks demand that the page asked for is shown and the other is not.
    EXPECT_EQ(item == BMI_TOOLBAR_DESIGN, onDesign);
    EXPECT_EQ(item == BMI_TOOLBAR_DETAIL, onDetail);
  }
  key = OpenSettingsKey("Env", 0);
  EXPECT_EQ(1u, QuerySettingDword(key, "TbFlat", 0) & 1) << "Flat stored by the Design page's OK";
  CloseSettingsKey(key);
}

// The menu bar's menu: the right tip switched and stored; the user-menu editor offered.
TEST_F(BarDetail, TheMenuBarMenuSwitchesTheRightTip) {
  env().ShowCaps[1] = 1;
  HMENU menu = BuildBarMenu(kit.get(), BAR_MENU_MENU_BAR);
  ASSERT_NE(nullptr, menu);
  EXPECT_TRUE(GetMenuState(menu, BMI_MENU_BAR_RIGHT_TIP, MF_BYCOMMAND) & MF_CHECKED);
  char text[64] = "";
  GetMenuStringA(menu, BMI_EDIT_USER_MENU, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("Edit user-&menu...", text);
  DestroyMenu(menu);
  RunBarMenuChoice(kit.get(), BAR_MENU_MENU_BAR, BMI_MENU_BAR_RIGHT_TIP);
  EXPECT_EQ(0, env().ShowCaps[1]);
  HKEY key = OpenSettingsKey("Env", 0);
  // The stored bit runs opposite to the live field: ShowCaps[1] is 0 after the switch, while bit 1
  // in the store is set.
  EXPECT_EQ(2u, QuerySettingDword(key, "ShowCaps", 0) & 2) << "bit 1: the tip hidden";
  CloseSettingsKey(key);
}
