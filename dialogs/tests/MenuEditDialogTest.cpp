// The menu-editing dialog run for real on the test's thread: the user-menu page edits its
// own copy (a full menu takes no more items, Menu8's Esc box hides the delay, a title
// typed before switching menus is kept), Cancel leaves the shared blocks byte for byte
// and OK writes what was edited.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "config/CommandNames.h"
#include "config/KeyTable.h"
#include "config/MenuRecordEdit.h"
#include "dialogs/MenuEditDialog.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

// Runs the menu-editing dialog modally under a two-step BoxScript: the first step calls
// EditUserMenus on the open frame, the second presses Cancel or OK. EditUserMenus asserts nothing
// itself; it records what it sees in the fixture's fields, and the tests check them once the
// dialog has returned. SetUp copies the shared key table and menu bar beforehand, so Cancel can be
// compared byte for byte. After OK the edits are read back through the menu record functions.
HWND PageOf(HWND frame, int control) {
  for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w; w = FindWindowExW(frame, w, L"#32770", nullptr))
    if (GetDlgItem(w, control)) return w;
  return nullptr;
}
// Sends the page the notification itself, so it arrives even when the button is disabled; that is
// how the 26th separator gets as far as being refused. The button's own check state does not
// change. The send returns after the page has handled it, so results can be read on the next line.
void Press(HWND page, int button) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, button)));
}
// CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Without it the
// page would go on editing the former menu.
void ChooseMenu(HWND page, int menu) {
  SendDlgItemMessageW(page, IDC_UM_MENU, CB_SETCURSEL, menu, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_UM_MENU, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_UM_MENU)));
}
std::wstring ComboText(HWND page, int index) {
  WCHAR text[64] = L"";
  // The length excludes the terminator, so up to 63 characters fit the buffer. A longer entry is
  // skipped and gives an empty string, as does a bad index: its length is CB_ERR, below 64, but
  // the fetch then copies nothing.
  if (SendDlgItemMessageW(page, IDC_UM_MENU, CB_GETLBTEXTLEN, index, 0) < 64)
    SendDlgItemMessageW(page, IDC_UM_MENU, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
// Reads the control's own style bit. IsWindowVisible would also depend on every parent being
// visible.
bool Shown(HWND page, int id) { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

class MenuEditDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block = kit.get()->shared.link.helper;
    view = kit.get()->shared.link.view;
    before.assign(reinterpret_cast<uint8_t*>(block), reinterpret_cast<uint8_t*>(block) + sizeof(TarnwickSharedMem));
    barBefore = view->menuBar;
  }
  // What the test does on the user-menu page, the same for Cancel and OK.
  void EditUserMenus(HWND frame) {
    HWND page = PageOf(frame, IDC_UM_MENU);
    if (!page) return;
    found = true;
    // Menu1 filled to 25 items: Add and Separator give way, and a 26th is refused.
    for (int i = 0; i < MENU_RECORD_ITEMS + 1; ++i) Press(page, IDC_UM_SEPARATOR);
    // 26 presses were made on Menu1, so a count of 25 shows that the last one added nothing.
    fullCount = static_cast<int>(SendDlgItemMessageW(page, IDC_UM_CONTENTS, LB_GETCOUNT, 0, 0));
    addWhenFull = Enabled(page, IDC_UM_ADD);
    separatorWhenFull = Enabled(page, IDC_UM_SEPARATOR);
    Press(page, IDC_UM_REMOVE);   // the new separator is selected: one goes
    afterRemove = static_cast<int>(SendDlgItemMessageW(page, IDC_UM_CONTENTS, LB_GETCOUNT, 0, 0));
    SetDlgItemTextW(page, IDC_UM_TITLE, L"Tools");
    // Menu indexes start at 0, so 7 is Menu8. Leaving Menu1 is what brings the typed title into
    // combo entry 0, which is read next.
    ChooseMenu(page, 7);
    titleKept = ComboText(page, 0);
    delayBefore = Shown(page, IDC_UM_DELAY);
    // The box is ticked first because Press only sends the notification; the page then reads the
    // new state and hides the delay.
    CheckDlgButton(page, IDC_UM_ESC, BST_CHECKED);
    Press(page, IDC_UM_ESC);
    delayAfter = Shown(page, IDC_UM_DELAY);
    ChooseMenu(page, RIGHT_CLICK_MENU);
    rightTitle = Enabled(page, IDC_UM_TITLE);
    rightReset = Shown(page, IDC_UM_RESET);
    // Compared while the dialog is still open, so a write made early is caught even if Cancel were
    // to put the old bytes back.
    untouchedWhileOpen = memcmp(before.data(), block, before.size()) == 0;
  }
  KitInstance kit;
  TarnwickSharedMem* block = nullptr;
  TarnwickShareMem2ex* view = nullptr;
  std::vector<uint8_t> before;
  MENUBAR_RECORD barBefore;
  // Each flag starts opposite to the value the Cancel test expects, so a step that never ran fails
  // its check instead of passing by default.
  bool found = false, addWhenFull = true, separatorWhenFull = true, delayBefore = false, delayAfter = true;
  bool rightTitle = true, rightReset = false, untouchedWhileOpen = false;
  int fullCount = 0, afterRemove = 0;
  std::wstring titleKept;
};

}  // namespace

// The block is compared twice, once inside the dialog and once after it has closed. The menu bar
// is compared only after the close.
TEST_F(MenuEditDialogTest, TheUserMenuPageEditsItsCopyAndCancelLeavesTheBlocks) {
  BoxScript script({BoxDo([&](HWND frame) { EditUserMenus(frame); }, "edit the user menus"), BoxPress(IDCANCEL)});
  EXPECT_EQ(IDCANCEL, RunMenuEditDialog(kit.get()));
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  ASSERT_TRUE(found) << "the User menu page";
  EXPECT_EQ(MENU_RECORD_ITEMS, fullCount) << "a full menu refuses the 26th item";
  EXPECT_FALSE(addWhenFull);
  EXPECT_FALSE(separatorWhenFull);
  EXPECT_EQ(MENU_RECORD_ITEMS - 1, afterRemove);
  EXPECT_EQ(L"Menu1:Tools", titleKept) << "the title typed before switching menus";
  EXPECT_TRUE(delayBefore);
  EXPECT_FALSE(delayAfter) << "Menu8 on Esc has no delay";
  EXPECT_FALSE(rightTitle) << "the right-click menu has no title";
  EXPECT_TRUE(rightReset) << "only the right-click menu can be reset";
  EXPECT_TRUE(untouchedWhileOpen) << "the shared table changed while the dialog was open";
  EXPECT_EQ(0, memcmp(before.data(), block, before.size())) << "Cancel left something in the key table";
  EXPECT_EQ(0, memcmp(&barBefore, &view->menuBar, sizeof barBefore)) << "Cancel left something in the menu bar";
}

TEST_F(MenuEditDialogTest, OkWritesTheUserMenusOnce) {
  BoxScript script({BoxDo([&](HWND frame) { EditUserMenus(frame); }, "edit the user menus"), BoxPress(IDOK)});
  EXPECT_EQ(IDOK, RunMenuEditDialog(kit.get()));
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  ASSERT_TRUE(found);
  // 26 presses leave 25 items and one removal leaves 24, provided Menu1 alone was filled and its
  // list began with room to spare.
  EXPECT_EQ(MENU_RECORD_ITEMS - 1, MenuRecordItemCount(block, 0));
  EXPECT_EQ(MENU_ACCEL_SEPARATOR, static_cast<uint8_t>(MenuRecordAccel(block, 0, 0)));
  EXPECT_EQ(MENU_SEPARATOR_COMMAND, MenuRecordCommand(block, 0, 0)) << "a separator keeps the list going";
  // UserMenuTitle is given no length, so the buffer itself has to be large enough for the longest
  // title and its terminator.
  char title[17];
  UserMenuTitle(block, 0, title);
  EXPECT_STREQ("Tools", title);
  EXPECT_EQ(USER_MENU_WAIT_ESC, MenuQuickWait(block, 7));
  EXPECT_GT(MenuRecordItemCount(block, RIGHT_CLICK_MENU), 0) << "the built-in right-click menu was kept";
  uint32_t changed = 0;
  // Copies four bytes out, so the flag is compared as one 32-bit number however the field is
  // declared. A value of 1 is what a single OK leaves.
  memcpy(&changed, &block->keyChanged, 4);
  EXPECT_EQ(1u, changed);
}
