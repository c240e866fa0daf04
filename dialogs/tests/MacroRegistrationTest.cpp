// The macro registration dialog on an instance of the test's own: the groups share one page
// window that keeps its edits across the tree, OK alone writes the shared block, and the
// event page stores its rows' delays.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string.h>

#include <string>

#include "config/SettingsAccessors.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/DialogIds.h"
#include "dialogs/MacroRegistration.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SmallDialogIds.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/WideApi.h"
#include "platform/tests/Boxes.h"
#include "shell/EditorInstance.h"

namespace {

// Runs MacroRegistrationDialog modally on the test's thread while a DialogDriver body works its
// controls from another. Each body finds the frame by its title, then the page by a control it
// holds, changes fields and tree rows, and posts the command that ends the dialog. Strings the
// body captures are compared after Join(), when nothing writes them any more. The outcome itself
// is read from the instance's shared block, or through GetEventMacro for the event page.
std::string Text(HWND window, int id) {
  char text[300] = "";
  GetDlgItemTextText(window, id, text, sizeof text);
  return text;
}

// The n-th row of the tree (0-based) selected, as a click selects it.
void SelectRow(HWND frame, int n) {
  HWND tree = GetDlgItem(frame, IDC_PAGE_TREE);
  HTREEITEM item = TreeView_GetRoot(tree);
  // Only siblings of the root are stepped over, so n counts top-level rows. Past the last row item
  // becomes null, and selecting null clears the tree's selection.
  for (int i = 0; i < n && item; ++i) item = TreeView_GetNextSibling(tree, item);
  TreeView_SelectItem(tree, item);
}

// Gives -1 while the frame has no page set, so a wait for a row index goes on polling instead of
// reading through null.
int Current(HWND frame) {
  PageSetDescriptor* pages = PageSetOfFrame(frame);
  return pages ? pages->currentIndex : -1;
}

// Pages are child windows of the dialog class, told apart by a control that one of them holds.
// Null means no such page exists yet, which lets the call serve as a wait condition.
HWND PageWith(HWND frame, int control) {
  for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w; w = FindWindowExW(frame, w, L"#32770", nullptr))
    if (GetDlgItem(w, control)) return w;
  return nullptr;
}

class MacroRegistration : public ::testing::Test {
 protected:
  // A failed bind is fatal here, so the test body does not run without its backend. The kit is a
  // member: it is built before this and destroyed after TearDown.
  void SetUp() override { ASSERT_TRUE(BindTestBackend(Backend::Registry, "macroreg")); }
  void TearDown() override { UnbindTestBackend(); }
  TarnwickSharedMem* helper() { return kit.get()->shared.link.helper; }
  KitInstance kit;
  BoxAnswers boxes;
};

}  // namespace

// The number shown is g + i + 1 and the ampersand stands before its last digit: 30 + 9 + 1 = 40
// gives "macro4&0:". A one-digit number has a space before the ampersand instead.
TEST(MacroRegistrationLabels, TheTenthRowCarriesItsTen) {
  const struct {
    int g, i;
    const char* label;
  } cases[] = {{0, 0, "macro &1:"}, {0, 9, "macro1&0:"}, {10, 0, "macro1&1:"}, {30, 9, "macro4&0:"}, {70, 9, "macro8&0:"}};
  for (const auto& c : cases) {
    char out[16];
    MacroRowLabel(c.g, c.i, out);
    EXPECT_STREQ(c.label, out) << c.g << "+" << c.i;
  }
}

// Row 3 is group 4, whose first macro has index 3 * 10 = 30, hence the label of macro 31 and the
// check on macros[30] below.
TEST_F(MacroRegistration, EditsSurviveTheTreeAndOkWritesTheSharedBlock) {
  std::string labels31, labels40;
  int titleEnabled = -1;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), L"Macro Registration")) != nullptr; }, 10000,
                   "the macro registration dialog"))
      return;
    HWND page = nullptr;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_MACRO_TITLE)) != nullptr; }, 5000, "the group page")) return;
    SetDlgItemTextText(page, IDC_MACRO_TITLE, "first");
    SetDlgItemTextText(page, IDC_MACRO_FILE, "first.mac");
    SelectRow(frame, 3);
    d.WaitFor([&] { return Current(frame) == 3; }, 5000, "the row 31-40");
    labels31 = Text(page, IDC_MACRO_LABEL);
    labels40 = Text(page, IDC_MACRO_LABEL + 9);
    titleEnabled = IsWindowEnabled(GetDlgItem(page, IDC_MACRO_GROUP_TITLE));
    // The same page handle is read after the row changes: the window stays and only its contents
    // are exchanged. An empty title shows that "first" did not carry over from group 1.
    d.Check(Text(page, IDC_MACRO_TITLE).empty(), "group 4 shows its own rows");
    SetDlgItemTextText(page, IDC_MACRO_TITLE, "thirty-one");
    SetDlgItemTextText(page, IDC_MACRO_GROUP_TITLE, "Tools");
    SelectRow(frame, 0);
    d.WaitFor([&] { return Current(frame) == 0; }, 5000, "back to 1-10");
    d.Check(Text(page, IDC_MACRO_TITLE) == "first", "the edit of group 1 kept");
    // Posted, not sent, so the driver does not wait inside the call that ends the dialog.
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, MacroRegistrationDialog(kit.context()));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ("macro3&1:", labels31);
  EXPECT_EQ("macro4&0:", labels40);
  EXPECT_EQ(1, titleEnabled);
  EXPECT_STREQ("first", helper()->macros[0].title);
  EXPECT_STREQ("first.mac", helper()->macros[0].path);
  EXPECT_STREQ("thirty-one", helper()->macros[30].title);
  // Titles lie 31 bytes apart, so this one starts at byte 62. Group 4 has row index 3 but stride
  // 2, one less than its row.
  EXPECT_STREQ("Tools", reinterpret_cast<const char*>(helper()->macroGroups) + 31 * 2) << "group 4's title";
  EXPECT_EQ(1, helper()->keyChanged);
}

// The edit is carried through a row change before Cancel, so the dialog has already had to keep it
// somewhere. The title seeded before the dialog opened shows whether that place was the shared
// block.
TEST_F(MacroRegistration, CancelLeavesTheRegistrations) {
  strcpy(helper()->macros[0].title, "kept");
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), L"Macro Registration")) != nullptr; }, 10000,
                   "the macro registration dialog"))
      return;
    HWND page = nullptr;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_MACRO_TITLE)) != nullptr; }, 5000, "the group page")) return;
    SelectRow(frame, 0);
    SetDlgItemTextText(page, IDC_MACRO_TITLE, "changed");
    SelectRow(frame, 2);
    d.WaitFor([&] { return Current(frame) == 2; }, 5000, "the row 21-30");
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, MacroRegistrationDialog(kit.context()));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_STREQ("kept", helper()->macros[0].title);
}

TEST_F(MacroRegistration, TheEventPageStoresItsRows) {
  SettingsPart* part = &kit.get()->config;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), L"Macro Registration")) != nullptr; }, 10000,
                   "the macro registration dialog"))
      return;
    SelectRow(frame, 8);
    HWND page = nullptr;
    // Both conditions are needed: the control shows that the page window exists, the index that
    // row 8 is the current one.
    if (!d.WaitFor([&] { return (page = PageWith(frame, 1331)) != nullptr && Current(frame) == 8; }, 5000,
                   "the Event page"))
      return;
    d.Check(SendDlgItemMessageW(page, 1823, CB_GETCOUNT, 0, 0) == 21, "21 delays");
    // BM_CLICK makes the button notify its page as a user's click does. Setting the check state
    // alone would send no notification, and the combo tested below is enabled in answer to one.
    SendDlgItemMessageW(page, 1331, BM_CLICK, 0, 0);
    SendDlgItemMessageW(page, 1815, BM_CLICK, 0, 0);
    d.Check(IsWindowEnabled(GetDlgItem(page, 1632)) != FALSE, "the row's combo with its check");
    SetDlgItemTextText(page, 1632, "update.mac");
    SendDlgItemMessageW(page, 1823, CB_SETCURSEL, 5, 0);   // 250ms
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, MacroRegistrationDialog(kit.context()));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  // Null outputs ask for the flags alone. Bit 0 is the automatic execution and event n has bit n +
  // 1, so event 5 is tested with 1 << 6.
  const uint32_t flags = GetEventMacro(part, 0, nullptr, nullptr, 0);
  EXPECT_EQ(1u, flags & 1) << "auto execution on";
  EXPECT_NE(0u, flags & (1u << 6)) << "event 5 enabled";
  char path[360] = "";
  // Starts at a value no stored delay is expected to have, so an output left unwritten fails the
  // comparison with 250.
  int delay = -1;
  GetEventMacro(part, 5, path, &delay, 0);
  EXPECT_STREQ("update.mac", path);
  EXPECT_EQ(250, delay);
}
