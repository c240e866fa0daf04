// The file-type configuration dialog and the operations its pages share: the dialog run
// for real while a second thread works it (the Font page's OK read back from storage in
// the registry and in the INI file; a combo switch that stores nothing and leaves the
// window's configuration alone), the list rows in both directions, the colour design's
// working table, the configuration list, and the settings-file dialog's .hilight and .KEY
// files compared byte for byte with what the program's own writers make.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/FileTypeConfig.h"
#include "config/HilightText.h"
#include "config/KeyFile.h"
#include "config/RegistryApi.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/SettingsFileDialog.h"
#include "dialogs/TextLists.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/tests/Boxes.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"

namespace {

// FindThreadDialog is given this string to pick the dialog out of the program's windows, so it has
// to match the title the dialog really carries, letter for letter. Tidying the spelling here alone
// would make the waits for the dialog run into their time limit.
const WCHAR kCaption[] = L"Configration for each file type";

// The page of a paged dialog that holds the control.
HWND PageWith(HWND frame, int control) {
  // A dialog created as a child window has the system's dialog class, "#32770", so the loop steps
  // through the frame's direct children of that class and takes the first one that owns the
  // control. Hidden pages are found as well, because FindWindowExW does not look at visibility;
  // the tests rely on that to reach a page that is not in front.
  for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w; w = FindWindowExW(frame, w, L"#32770", nullptr))
    if (GetDlgItem(w, control)) return w;
  // Null means that no such page exists at this moment, which is a normal answer while the dialog
  // is still being built. Callers therefore ask again inside WaitFor before they use the result.
  return nullptr;
}

// Reads one stored number straight from the settings back end, past the live record, so a test
// sees what really reached storage. A null or empty config stands for the common configuration,
// kept under "Default"; a named one lives under "Config\name". A key that cannot be opened gives
// def, so callers pass a def that differs from the value they expect, such as 0 where 1 should
// have been written.
DWORD ConfigDword(const char* config, const char* name, DWORD def) {
  char path[300];
  if (config && config[0]) snprintf(path, sizeof path, "Config\\%s", config);
  else snprintf(path, sizeof path, "Default");
  // The second argument is 0 where a test only looks and 1 where it needs the key to be there for
  // writing. With 0 a null result is an ordinary answer, which is why the query and the close
  // below both allow for it.
  HKEY key = OpenSettingsKey(path, 0);
  const DWORD v = key ? QuerySettingDword(key, name, def) : def;
  if (key) CloseSettingsKey(key);
  return v;
}

// Returns the file's bytes as they are, zero bytes and line ends included, since append is given a
// count. A file that cannot be opened gives a text of its own instead of an empty string, so a
// missing file and an empty one read differently in a failed comparison.
std::string ReadFileBytes(const char* path) {
  std::string bytes;
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[4096];
  // At the end of a file ReadFile succeeds and reports zero bytes, so the loop has to test the
  // count as well as the result; testing the result alone would not end it. A file longer than the
  // buffer simply takes several rounds, each appending only the n bytes just read.
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

// A plain Win32 list view in report mode with one column, for the row functions.
struct ListView {
  // The list view is a WS_CHILD of this window, so it is destroyed along with it and needs no
  // destroy call of its own.
  PageParent parent;
  HWND list;
  ListView() {
    // Registers the list view window class. Without it CreateWindowExW could fail for want of the
    // class in a process that has not loaded the common controls yet.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 400, 300, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    LVCOLUMNW column = {};
    // Only the width is filled in, so the mask names only that; the column has no heading. In
    // report mode the rows need at least one column to hold their text.
    column.mask = LVCF_WIDTH;
    column.cx = 300;
    ListView_InsertColumn(list, 0, &column);
  }
  // The text of a row's first column. The buffer starts empty, so a row that does not exist reads
  // as an empty string and fails the comparison with the expected row text.
  std::string Text(int row) {
    char text[600] = "";
    ListView_GetItemTextA(list, row, 0, text, sizeof text);
    return text;
  }
  // Sends the ANSI form of the message explicitly, so the text comes back narrow whether or not
  // the build defines UNICODE; the macro of the Windows headers would follow that setting. The
  // size counts the terminating zero, so 600 bytes hold 599 characters.
  static void ListView_GetItemTextA(HWND list, int row, int sub, char* text, int size) {
    LVITEMA item = {};
    item.iSubItem = sub;
    item.pszText = text;
    item.cchTextMax = size;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  }
};

// Fixture of the tests that need a settings store. A test calls Bind before it touches context,
// which is null until then. Tests that go through several stores unbind at the end of a round and
// clear bound themselves, so that the next Bind starts on a store of its own and TearDown does not
// unbind a second time.
class ConfigKit : public ::testing::Test {
 protected:
  void Bind(Backend backend, const char* tag) {
    ASSERT_TRUE(BindTestBackend(backend, tag));
    // Set only after the bind succeeded, so TearDown does not unbind a back end that was not
    // bound.
    bound = true;
    context = kit.context();
    // The context keeps a pointer into the fixture, so noSteps has to be a member: a local of Bind
    // would be gone by the time a dialog applies its settings.
    context->applyOps = &noSteps;
    // The built-in configurations, as a first start makes them before anything writes
    // under Config.
    char first[CONFIG_NAME_BYTES];
    // Called for what it does to the store; the name it returns is not used. The load that follows
    // fills the live record from the store just bound, so that a test starts from stored settings
    // and not from what the instance held before.
    EnumConfiguration(&kit.get()->config, 0, first, sizeof first);
    LoadFileTypeConfig(&kit.get()->config, 0, nullptr, 0, 1);
  }
  // Runs after a failed assertion too, so a test that stops half way still gives its back end back
  // before the next test binds one.
  void TearDown() override {
    if (bound) UnbindTestBackend();
  }
  KitInstance kit;
  SettingsContext* context = nullptr;
  // A member with every field zero, so applying settings finds no step to run on a window.
  ApplyOps noSteps = {};
  // Answers the program's message boxes and records their texts. Next has to come before the
  // action that raises the question, because the answer is taken while that action is being
  // handled on the dialog's thread.
  BoxAnswers boxes;
  bool bound = false;
};

}  // namespace

// Every row's template is in the program's resources and every name has its text.
TEST(ConfigPageTable, RowsTemplatesAndNames) {
  const PageTableEntry* table = ConfigPageTable();
  // Goes over the rows by number up to CONFIG_PAGE_COUNT, so a row added to the table and the
  // count without its template or name text fails here, with its row number, and not first when
  // somebody opens the page.
  for (int i = 0; i < CONFIG_PAGE_COUNT; ++i) {
    EXPECT_NE(nullptr, FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table[i].templateId), RT_DIALOG))
        << "row " << i;
    const uintptr_t name = reinterpret_cast<uintptr_t>(table[i].name);
    // The Windows convention for resource names: a pointer value below 0x10000 is a string number
    // and not an address. Such a name must load from the string table, where LoadStringW returns 0
    // for a missing string; a real pointer needs no lookup.
    if (name < 0x10000) {
      WCHAR text[64] = L"";
      EXPECT_GT(LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(name), text, 64), 0) << "row " << i;
    }
  }
  // Ties the page constants to the positions of their rows. Callers index the table with these
  // constants, so inserting or moving a row without changing them would open the wrong page, and
  // the loop above would not notice.
  EXPECT_EQ(IDD_CONFIG_FONT, table[CONFIG_PAGE_FONT].templateId);
  EXPECT_EQ(IDD_CONFIG_OUTLINE, table[CONFIG_PAGE_OUTLINE].templateId);
  EXPECT_EQ(IDD_CONFIG_LIST, table[CONFIG_PAGE_LIST].templateId);
  EXPECT_EQ(1, table[CONFIG_PAGE_HILIGHT].wide) << "the Highlight page shows UTF-16 text";
}

// The Font page's size and bold face through the dialog's OK, saved where the document's
// choice says (an untitled document: the common configuration), in both back ends.
TEST_F(ConfigKit, TheFontPagesOkReachesStorage) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    Bind(backend, "configfont");
    // The dialog is opened with CONFIG_PAGE_LAST_SHOWN, so it takes its first page from this
    // stored number. 0 is the Font page, and the same number is read back as "PreSelect" at the
    // end.
    SetConfigPreSelect(0);
    // The driver's function runs on a second thread while OpenConfigDialog holds this one in its
    // modal loop. That fixes the order in all these tests: make the driver first, then open the
    // dialog, then Join, and only then read failures() or anything the function wrote through its
    // captured references.
    DialogDriver driver([&](DialogDriver& d) {
      HWND frame = nullptr, page = nullptr;
      if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                     "the configuration dialog"))
        return;
      // Finding the frame does not mean that its pages have been created, so they get a wait of
      // their own. A plain lookup at this point would depend on how the two threads happen to run.
      if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_FONT_NASCII_ON)) != nullptr; }, 5000, "the Font page"))
        return;
      d.Check(SendDlgItemMessageW(page, 121, LB_GETCOUNT, 0, 0) > 0, "the installed faces are listed");
      d.Check(SendDlgItemMessageW(frame, IDC_CONFIG_COMBO, CB_GETCOUNT, 0, 0) > 1, "common and the stored configurations");
      // One text for two stored values: the part before the point goes to "FontPoint" and the
      // digit after it to "FontDecimal", so "14.5" is expected back as 14 and 5.
      SetDlgItemTextW(page, 122, L"14.5");
      CheckDlgButton(page, IDC_FONT_BOLD, BST_CHECKED);
      // Posted and not sent: the driver need not wait while OK stores the settings and ends the
      // modal loop, and its function can return at once.
      PostMessageW(frame, WM_COMMAND, IDOK, 0);
    });
    const int result = OpenConfigDialog(context, nullptr, CONFIG_PAGE_LAST_SHOWN);
    driver.Join();
    EXPECT_EQ("", driver.failures());
    EXPECT_EQ(1, result);
    EXPECT_EQ(14u, ConfigDword(nullptr, "FontPoint", 0));
    EXPECT_EQ(5u, ConfigDword(nullptr, "FontDecimal", 0));
    EXPECT_EQ(1u, ConfigDword(nullptr, "BoldFace", 0));
    // "PreSelect" is kept under "Config" itself and not under a single configuration. The expected
    // value is 0, so the default is 99; a value that was not written would otherwise look like the
    // right one.
    HKEY config = OpenSettingsKey("Config", 0);
    EXPECT_EQ(0u, QuerySettingDword(config, "PreSelect", 99)) << "the Font page was the last shown";
    CloseSettingsKey(config);
    // OK has two effects that can fail separately: the values go to storage, read above by name,
    // and stay in the record the window works with, read here.
    EXPECT_EQ(14, LiveSettings(context)->fields.config.more.FontPoint) << "the window keeps what it applied";
    UnbindTestBackend();
    bound = false;
  }
}

// The Showing page stores nothing itself: its boxes reach the Design page's items and
// boxes, which store them on OK, and the Design page's boxes show on the Showing page; the
// Folding page's margin box and the Outline page's pane box reach the Design page's items
// likewise.
TEST_F(ConfigKit, TheShowingPageWorksThroughTheDesignPage) {
  Bind(Backend::Registry, "configshowing");
  // "HideCR" is stored the other way round from the box: 0 means that return codes are shown. The
  // item therefore starts at 1, and unchecking the box leads to a stored 1 further down.
  LiveSettings(context)->fields.config.more.HideCR = 0;
  LiveSettings(context)->fields.config.more.ShowTab = 0;
  SetConfigPreSelect(7);   // Showing
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, showing = nullptr, design = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    // Both pages are needed before the first click. The Showing page keeps no values of its own,
    // so a click on it has nothing to act on until the Design page exists.
    if (!d.WaitFor([&] {
          showing = PageWith(frame, IDC_SHOW_RETURN);
          design = PageWith(frame, IDC_DESIGN_LIST);
          return showing && design;
        }, 5000, "the Showing and Design pages"))
      return;
    HWND list = GetDlgItem(design, IDC_DESIGN_LIST);
    // CheckDlgButton changes the look of a box without telling its dialog, so the BN_CLICKED a
    // real click would cause is sent by hand. It is sent and not posted, so the page has finished
    // handling it when the next line looks at the other page.
    auto click = [](HWND page, int id, bool on) {
      CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    };
    // GetColorListState finds the item by the string number of its name and gives 1 for shown and
    // 0 for hidden. Going by the number keeps the test independent of the item's position in the
    // list.
    d.Check(GetColorListState(list, IDS_CI_RETURN, ColorItemTable) == 1, "return codes shown at the start");
    click(showing, IDC_SHOW_RETURN, false);
    d.Check(GetColorListState(list, IDS_CI_RETURN, ColorItemTable) == 0, "the Design page's item follows");
    d.Check(!IsWindowEnabled(GetDlgItem(showing, IDC_SHOW_SENSE_RETURN)), "\"Sense CR or LF code\" disabled");
    click(showing, IDC_SHOW_TAB, true);
    d.Check(GetColorListState(list, IDS_CI_TAB, ColorItemTable) == 1, "the tab item follows");
    HWND folding = PageWith(frame, IDC_FOLD_DOTS);
    if (d.Check(folding != nullptr, "the Folding page")) {
      // The starting state comes from the configuration, so the test does not assume it. It clicks
      // to the opposite, compares with !margin, and clicks back. Starting at 1, the item must go
      // to 0 and the mark boxes must be disabled; starting at 0, the item must go to 1 and the
      // boxes must be enabled.
      const int margin = GetColorListState(list, IDS_CI_FOLDING_MARGIN, ColorItemTable);
      click(folding, IDC_FOLD_MARGIN, !margin);
      d.Check(GetColorListState(list, IDS_CI_FOLDING_MARGIN, ColorItemTable) == !margin,
              "the Folding page's margin box reaches the Design page's item");
      d.Check(IsWindowEnabled(GetDlgItem(folding, IDC_FOLD_TWIG)) == !margin, "the mark boxes follow the margin");
      // Puts the margin back, so the OK at the end stores the configuration with only the changes
      // that are checked afterwards.
      click(folding, IDC_FOLD_MARGIN, margin != 0);
    }
    HWND outline = PageWith(frame, IDC_OUTLINE_HEADLINE);
    if (d.Check(outline != nullptr, "the Outline page")) {
      const int pane = GetColorListState(list, IDS_CI_OUTLINE_PANE, ColorItemTable);
      // The same there-and-back trial as for the folding margin: the pane's state is turned over,
      // compared on the Design page, and restored below.
      click(outline, IDC_OUTLINE_PANE, !pane);
      d.Check(GetColorListState(list, IDS_CI_OUTLINE_PANE, ColorItemTable) == !pane,
              "the Outline page's pane box reaches the Design page's item");
      click(outline, IDC_OUTLINE_PANE, pane != 0);
    }
    // The opposite direction: here the Design page is clicked and the Showing page has to follow.
    // The change comes back after OK as bit 0 of "CurLineEx"; the other bits of that value are
    // masked off because they are not this box's.
    click(design, IDC_DESIGN_AT_ACTIVE, true);
    d.Check(IsDlgButtonChecked(showing, IDC_SHOW_ONLY_ACTIVE) == BST_CHECKED, "\"&Only active\" follows \"At active\"");
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_LAST_SHOWN));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(1u, ConfigDword(nullptr, "HideCR", 0));
  EXPECT_EQ(1u, ConfigDword(nullptr, "ShowTab", 0));
  EXPECT_EQ(1u, ConfigDword(nullptr, "CurLineEx", 0) & 1);
}

// A configuration whose face is not installed here, chosen in the combo: the Font page
// shows the face the font search settles on (an installed one), not an empty choice.
TEST_F(ConfigKit, AComboSwitchShowsAnInstalledFaceForAMissingOne) {
  Bind(Backend::Registry, "configface");
  // Written before the dialog opens, since the combo has to list the configuration by the time the
  // driver looks for it. The 1 makes the key; the face is the only value it is given.
  HKEY own = OpenSettingsKey("Config\\TwNoFaceTest", 1);
  WriteSettingString(own, "Font", "Tw No Such Face");
  CloseSettingsKey(own);
  std::string shown;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_FONT_NASCII_ON)) != nullptr; }, 5000, "the Font page"))
      return;
    HWND combo = GetDlgItem(frame, IDC_CONFIG_COMBO);
    // A start of -1 searches the list from its top, and the match has to be the whole name. No
    // match gives -1, hence the test for at >= 0. The narrow form of the message lets the system
    // convert the name.
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("TwNoFaceTest"));
    if (!d.Check(at >= 0, "the stored configuration is listed")) return;
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification follows by hand. Because it is
    // sent, the pages already show the other configuration when the face list is read.
    SendMessageW(combo, CB_SETCURSEL, at, 0);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(IDC_CONFIG_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    HWND faces = GetDlgItem(page, 121);
    const LRESULT selected = SendMessageA(faces, LB_GETCURSEL, 0, 0);
    char face[64] = "";
    // LB_GETTEXT takes no buffer size, so the length is asked first. A length of 63 just fits the
    // 64 bytes with its terminating zero; a longer name, or no selection at all, leaves face empty
    // and fails the test after the dialog has closed.
    if (selected >= 0 && SendMessageA(faces, LB_GETTEXTLEN, selected, 0) < 64)
      SendMessageA(faces, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(face));
    shown = face;
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, OpenConfigDialog(context, nullptr, CONFIG_PAGE_FONT));
  driver.Join();
  // Takes the test's own configuration out of the store again, with the key above it opened for
  // writing.
  HKEY configs = OpenSettingsKey("Config", 1);
  RegistryDeleteKeyTree(configs, "TwNoFaceTest");
  CloseSettingsKey(configs);
  EXPECT_EQ("", driver.failures());
  EXPECT_FALSE(shown.empty()) << "a face is chosen on the Font page";
  EXPECT_NE("Tw No Such Face", shown);
}

// Choosing another configuration in the combo shows it on the pages but stores nothing and
// leaves the window's record as it was; Cancel then changes nothing either.
TEST_F(ConfigKit, ACombosSwitchStoresNothing) {
  Bind(Backend::Registry, "configswitch");
  char name[CONFIG_NAME_BYTES] = "";
  // The driver selects entry 1 of the combo, so there has to be at least one stored configuration.
  // ASSERT stops the test here, where the reason is plain, and not in the middle of the dialog.
  ASSERT_TRUE(EnumConfiguration(&kit.get()->config, 0, name, sizeof name)) << "the built-in configurations";
  // A copy by value, taken before the dialog opens. The comparison at the end covers the whole
  // block, so a field changed by the switch is noticed even if nobody thought of testing it by
  // name.
  const ConfigFields before = LiveSettings(context)->fields.config;
  // Starts at a value the page cannot show. If the driver gives up before it reads the size, the
  // check for more than 0 fails as well.
  int shownPoint = -1;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_FONT_NASCII_ON)) != nullptr; }, 5000, "the Font page"))
      return;
    HWND combo = GetDlgItem(frame, IDC_CONFIG_COMBO);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(IDC_CONFIG_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    char size[16] = "";
    GetDlgItemTextA(page, 122, size, sizeof size);
    // atoi stops at the decimal point, so a size such as "10.5" gives 10. That is enough here,
    // where the question is only whether the page shows a size.
    shownPoint = atoi(size);
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  // Counting begins after Bind, which itself writes the built-in configurations, and ends as soon
  // as the dialog returns. Whatever is counted was therefore written by the dialog; since the
  // expected count is 0, Cancel must not even store the last shown page, which OK does.
  CountingRegistry counter;
  BeginCountingRegistry(&counter);
  const int result = OpenConfigDialog(context, nullptr, CONFIG_PAGE_FONT);
  EndCountingRegistry(&counter);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, counter.sets) << "a switch and Cancel write nothing";
  EXPECT_GT(shownPoint, 0) << "the page showed the chosen configuration's size";
  EXPECT_EQ(0, memcmp(&before, &LiveSettings(context)->fields.config, sizeof before)) << "the window's record";
}

// "&Apply without save" marks the window temporary; the next dialog then offers
// "(temporary)" first and selected, with "Force save" on OK, whose question saves under
// the document's own configuration.
TEST_F(ConfigKit, ApplyWithoutSaveThenForceSave) {
  Bind(Backend::Registry, "configtemp");
  DialogDriver first([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    // No OK is posted: this button closes the dialog itself, and the dialog returns 1 just as it
    // does for OK. The two ways of ending differ only in the tempConfig mark that is checked next.
    PostMessageW(frame, WM_COMMAND, IDC_PAGE_APPLY, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_FONT));
  first.Join();
  EXPECT_EQ("", first.failures());
  // The mark lives in the instance and not in the dialog, which is how the second dialog of this
  // test learns of it. Both have to run on the same kit and the same bound store.
  EXPECT_EQ(1, kit.get()->client.tempConfig);

  std::string firstEntry, okText;
  int selected = -1;
  // Queued before the second dialog exists, because its question comes up while OK is being
  // handled.
  boxes.Next({IDOK});
  DialogDriver second([&](DialogDriver& d) {
    HWND frame = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog again"))
      return;
    WCHAR text[64] = L"";
    // Entry 0, read separately from the selection below: the temporary state has to be both the
    // first entry and the selected one. With the mark unset, the first place belongs to a real
    // configuration.
    SendDlgItemMessageW(frame, IDC_CONFIG_COMBO, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    firstEntry = BoxUtf8(text);
    selected = static_cast<int>(SendDlgItemMessageW(frame, IDC_CONFIG_COMBO, CB_GETCURSEL, 0, 0));
    GetDlgItemTextW(frame, IDOK, text, 64);
    okText = BoxUtf8(text);
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_FONT));
  second.Join();
  EXPECT_EQ("", second.failures());
  EXPECT_EQ("(temporary)", firstEntry);
  EXPECT_EQ(0, selected);
  EXPECT_EQ("Force save", okText);
  // ASSERT, because the next line reads the first recorded text; it also shows that the forced
  // save asks once and not twice.
  ASSERT_EQ(1u, boxes.Count());
  EXPECT_EQ("Current mode is (temporary) mode.\nAre you sure to force save?", boxes.Text(0));
  EXPECT_EQ(0, kit.get()->client.tempConfig) << "OK ends the temporary state";
}

// The configuration list: a new configuration, a rename that carries the references, and
// a removal; "common" can be neither removed nor renamed.
TEST_F(ConfigKit, TheConfigurationListMakesRenamesAndRemoves) {
  Bind(Backend::Registry, "configlist");
  // The dialog reports through this state, so it has to outlive both runs. It is a local, and the
  // context's pointer to it is taken back at the end of the test.
  ConfigListState state = {};
  context->configList = &state;
  // Opening with 0 does not make the key, so a null handle means that there is no such
  // configuration. The handle is compared with null only after it has been closed, which needs no
  // valid key.
  auto Has = [&](const char* name) {
    char path[300];
    snprintf(path, sizeof path, "Config\\%s", name);
    HKEY key = OpenSettingsKey(path, 0);
    if (key) CloseSettingsKey(key);
    return key != nullptr;
  };
  DialogDriver driver([&](DialogDriver& d) {
    HWND list = nullptr;
    if (!d.WaitFor([&] { return (list = FindThreadDialog(d.dialogThread(), L"Config list")) != nullptr; }, 10000,
                   "the configuration list"))
      return;
    // The list opens with "common" selected, so both buttons are disabled before anything is
    // clicked. They have to become usable once another row is chosen, as the rename below needs.
    d.Check(!IsWindowEnabled(GetDlgItem(list, IDC_CONFIGLIST_REMOVE)), "common cannot be removed");
    d.Check(!IsWindowEnabled(GetDlgItem(list, IDC_CONFIG_RENAME)), "nor renamed");
    // New.
    PostMessageW(list, WM_COMMAND, IDC_CONFIG_NEW, 0);
    // The name dialog runs inside the handler of the New button. That is why the command above is
    // posted: a sent one would hold the driver until the name dialog had closed, and the driver is
    // the one that has to fill it in.
    HWND name = nullptr;
    if (!d.WaitFor([&] { return (name = FindThreadDialog(d.dialogThread(), L"New config")) != nullptr; }, 5000,
                   "the name dialog"))
      return;
    SetDlgItemTextW(name, IDC_CONFIG_NAME, L"Mine");
    PostMessageW(name, WM_COMMAND, IDOK, 0);
    // The list is used again only after the name dialog is gone. While it stands, the list behind
    // it has not taken up the new name yet.
    d.WaitFor([&] { return !IsWindow(name); }, 5000, "the name dialog closed");
    // Rename it.
    HWND items = GetDlgItem(list, IDC_CONFIGS);
    // Finds the row by its whole text, searching from the top. The check below asks for more than
    // 0 and so for two things: a match, since none gives -1, and a row other than the first.
    const LRESULT at = SendMessageW(items, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Mine"));
    d.Check(at > 0, "the new configuration is listed");
    SendMessageW(items, LB_SETCURSEL, at, 0);
    // Setting the selection in code sends no LBN_SELCHANGE, and the dialog acts on that message
    // when it decides which buttons apply. It is sent, so that this is settled before the rename
    // command arrives.
    SendMessageW(list, WM_COMMAND, MAKEWPARAM(IDC_CONFIGS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(items));
    PostMessageW(list, WM_COMMAND, IDC_CONFIG_RENAME, 0);
    if (!d.WaitFor([&] { return (name = FindThreadDialog(d.dialogThread(), L"Change name")) != nullptr; }, 5000,
                   "the rename dialog"))
      return;
    SetDlgItemTextW(name, IDC_CONFIG_NAME, L"Yours");
    PostMessageW(name, WM_COMMAND, IDOK, 0);
    d.WaitFor([&] { return !IsWindow(name); }, 5000, "the rename dialog closed");
    PostMessageW(list, WM_COMMAND, IDCANCEL, 0);
  });
  // An extension points to its configuration by the default value of its own key, here ".mine" to
  // "Mine". It is written while the driver still waits for the dialog, so the reference exists
  // before the rename. Afterwards the same value must read "Yours"; left alone, it would point to
  // a configuration that is gone.
  HKEY ext = OpenSettingsKey(".mine", 1);
  WriteSettingString(ext, nullptr, "Mine");
  CloseSettingsKey(ext);
  RunConfigListDialog(context, nullptr);
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_FALSE(Has("Mine"));
  EXPECT_TRUE(Has("Yours"));
  EXPECT_EQ(1, state.changedStored);
  // Opened again, since the handle used for writing was closed before the dialog ran. The buffer
  // starts empty, so a lost value fails as "" against "Yours".
  ext = OpenSettingsKey(".mine", 0);
  char pointed[64] = "";
  ReadSettingString(ext, nullptr, pointed, sizeof pointed);
  CloseSettingsKey(ext);
  EXPECT_STREQ("Yours", pointed) << "the extension follows the rename";

  // Remove, answering Yes.
  boxes.Next({IDYES});
  DialogDriver remover([&](DialogDriver& d) {
    HWND list = nullptr;
    if (!d.WaitFor([&] { return (list = FindThreadDialog(d.dialogThread(), L"Config list")) != nullptr; }, 10000,
                   "the configuration list"))
      return;
    HWND items = GetDlgItem(list, IDC_CONFIGS);
    const LRESULT at = SendMessageW(items, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Yours"));
    SendMessageW(items, LB_SETCURSEL, at, 0);
    SendMessageW(list, WM_COMMAND, MAKEWPARAM(IDC_CONFIGS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(items));
    // Sent, unlike New and Rename, because no dialog of the driver's is involved: the question is
    // answered by the queued Yes, and the call returns when the removal is over.
    SendMessageW(list, WM_COMMAND, IDC_CONFIGLIST_REMOVE, 0);
    PostMessageW(list, WM_COMMAND, IDCANCEL, 0);
  });
  RunConfigListDialog(context, nullptr);
  remover.Join();
  EXPECT_EQ("", remover.failures());
  EXPECT_FALSE(Has("Yours"));
  ASSERT_EQ(1u, boxes.Count());
  EXPECT_EQ("Yours - do you wish to delete ?", boxes.Text(0));
  // The state is a local of this test, while the context belongs to the fixture and lasts longer.
  context->configList = nullptr;
}

// A name with a backslash, or none, is refused and the dialog stays.
TEST_F(ConfigKit, AnInvalidNameIsRefused) {
  Bind(Backend::Registry, "configname");
  ConfigListState state = {};
  context->configList = &state;
  DialogDriver driver([&](DialogDriver& d) {
    HWND name = nullptr;
    if (!d.WaitFor([&] { return (name = FindThreadDialog(d.dialogThread(), L"New config")) != nullptr; }, 10000,
                   "the name dialog"))
      return;
    // The two kinds of bad name. A backslash separates keys in a settings path, so "a\b" would
    // name a key inside another one; an empty name leaves nothing to store under.
    for (const WCHAR* bad : {L"a\\b", L""}) {
      SetDlgItemTextW(name, IDC_CONFIG_NAME, bad);
      // Sent, so that the refusal and its message box are over when the next line asks whether the
      // dialog is still there.
      SendMessageW(name, WM_COMMAND, IDOK, 0);
      d.Check(IsWindow(name), "the dialog stays");
    }
    PostMessageW(name, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, RunConfigNameDialog(context, nullptr));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  // One box for each of the two names. With only one, one of the names would have been refused in
  // silence.
  EXPECT_EQ(2u, boxes.Count());
  EXPECT_EQ("This name is invalid name.", boxes.Text(0));
  context->configList = nullptr;
}

// --- rows -----------------------------------------------------------------------------------

struct MultiCase {
  // Printed with a failure to say which row of the table it came from.
  const char* what;
  uint16_t attribute;
  uint32_t options;
  // Set in the entry separately, since BuildMultiEntry takes no argument for it. The value 2 reads
  // as "02" in the third column and as "Twice end string" in a summary.
  uint8_t repeat;
  const char* begin;
  uint32_t beginFlags;
  const char* end;
  uint32_t endFlags;
  const char* text;   // the row as it reads
};
// The row format, column by column: attribute in 4 hex digits, options in 8, repeat in 2, the
// reserved escape byte in 2, then the begin flags, the begin string in quotes, the end flags and
// the end string in quotes. Inside the quotes a backslash or quote gets a backslash in front, so
// <<(\w+) is written as <<(\\w+). The third case consists of those two characters alone, where a
// mistake in escaping shows at once.
const MultiCase kMultiRows[] = {
    {"begin and end", 0x0003, 0x00000002, 0, "/*", 0, "*/", 0, "0003,00000002,00,00,00000000,\"/*\",00000000,\"*/\""},
    {"regex, nested, repeated end", 0x0010, 0x00070202, 2, "<<(\\w+)", 1, "^$1", 9,
     "0010,00070202,02,00,00000001,\"<<(\\\\w+)\",00000009,\"^$1\""},
    {"a quote and a backslash", 0x0001, 0x00000003, 0, "\"\\", 0, "", 0,
     "0001,00000003,00,00,00000000,\"\\\"\\\\\",00000000,\"\""},
};

// A multi-line entry into its row and back: the text as the file has it, the bytes unchanged.
TEST(ConfigRows, MultiLineEntriesRoundTrip) {
  ListView view;
  int row = 0;
  for (const MultiCase& c : kMultiRows) {
    SCOPED_TRACE(c.what);
    // back starts zeroed like entry, so bytes that GetMultiRow fails to write cannot match by
    // chance unless they are meant to be zero.
    uint8_t entry[HILIGHT_ENTRY_BUFFER] = {}, back[HILIGHT_ENTRY_BUFFER] = {};
    const int size = BuildMultiEntry(entry, c.attribute, c.options, c.begin, c.beginFlags, c.end, c.endFlags);
    // Done after the build, which lays down the whole entry, and before the row is written, so
    // that the text and the entry read back both carry it.
    entry[MULTI_END_REPEAT] = c.repeat;
    // row is one past the last row here, so the call has to add a row and not only change one. The
    // count after the loop confirms that one row was added for each case.
    SetMultiRow(932, view.list, row, entry);
    EXPECT_EQ(c.text, view.Text(row));
    char text[MULTI_ROW_BYTES];
    // The returned size is the length of the whole entry, and it has to equal what the builder
    // reported before the bytes are compared over that length. The row's text is handed out
    // through the last argument.
    EXPECT_EQ(size, GetMultiRow(932, view.list, row, back, text));
    EXPECT_EQ(0, memcmp(entry, back, size));
    ++row;
  }
  EXPECT_EQ(row, ListView_GetItemCount(view.list));
}

// Only looks like the multi-line round trip above: another entry kind, with its own builder and columns.
struct TreeCase {
  const char* what;
  // The first two columns of the row, 4 hex digits each.
  int level, kind;
  // The two columns of 8 hex digits. The 4-digit column between kind and fourth has no field here,
  // as both rows have it as 0000.
  uint32_t fourth, options;
  const char* first;
  const char* second;
  const char* text;
};
// The second case fills every field with something other than 0, so that swapped columns show:
// level 2, kind 2, fourth 7 and a full option word. Its strings contain backslashes and a quote,
// which the row escapes in the same way as the multi-line rows do.
const TreeCase kTreeRows[] = {
    {"plain", 0, 0, 0, 0x00000000, "#", "", "0000,0000,0000,00000000,00000000,\"#\",\"\""},
    {"regex with level bits", 2, 2, 7, 0x02301011, "^(\\d+)\\.", "x\"y",
     "0002,0002,0000,00000007,02301011,\"^(\\\\d+)\\\\.\",\"x\\\"y\""},
};

// The same path as for the multi-line rows: build, write as a row, compare the text, read back and
// compare the bytes. The text argument is null this time, so the entry has to be readable without
// asking for the row's text.
TEST(ConfigRows, OutlineEntriesRoundTrip) {
  ListView view;
  int row = 0;
  for (const TreeCase& c : kTreeRows) {
    SCOPED_TRACE(c.what);
    uint8_t entry[HILIGHT_ENTRY_BUFFER] = {}, back[HILIGHT_ENTRY_BUFFER] = {};
    const int size = BuildTreeEntry(entry, c.level, c.kind, c.fourth, c.options, c.first, c.second);
    SetTreeRow(932, view.list, row, entry);
    EXPECT_EQ(c.text, view.Text(row));
    EXPECT_EQ(size, GetTreeRow(932, view.list, row, back, nullptr));
    EXPECT_EQ(0, memcmp(entry, back, size));
    ++row;
  }
}

// The word attribute bits name a colour slot; the sort keys order by them.
TEST(ConfigRows, WordAttributesChooseSlotsAndSortKeys) {
  // Read the table as four lines of four: bits 0 to 2 choose the line, and bits 6 and 7 the place
  // within it. 0xC3 has bits 0 and 1 set and both high bits, so it is the fourth place of the
  // "especially" line, slot 41. The last case, 0x39, sets bits 3 to 5 as well as bit 0 and still
  // gives slot 4, as 0x01 does.
  struct Case {
    int attribute, slot;
  } cases[] = {
      {0x01, 4}, {0x41, 7}, {0x81, 22}, {0xC1, 23},     // first set
      {0x00, 36}, {0x40, 37}, {0x80, 38}, {0xC0, 39},   // second set
      {0x03, 5}, {0x43, 8}, {0x83, 40}, {0xC3, 41},     // "especially"
      {0x04, 6}, {0x45, 9}, {0x85, 42}, {0xC7, 43},     // line highlight, whatever bits 0-1 say
      {0x39, 4},                                        // the kind bits leave the slot alone
  };
  for (const Case& c : cases) EXPECT_EQ(c.slot, HilightWordColorSlot(c.attribute)) << std::hex << c.attribute;
  // The last two arguments are the column to sort by and the direction. Column 0 compares the
  // words without regard to case: "abc" comes before "ABD" because c comes before d, although a
  // comparison of the character codes would put the capitals first.
  EXPECT_LT(CompareHilightWords("abc", 1, "ABD", 1, 0, 0), 0) << "words without case";
  EXPECT_GT(CompareHilightWords("abc", 1, "ABD", 1, 0, 1), 0) << "descending reverses";
  EXPECT_GT(CompareHilightWords("a", WORD_REGEX | 1, "b", WORD_WHOLE_WORD | WORD_IGNORE_CASE | 1, 1, 0), 0)
      << "regular expression 4 over word only 2 + case 1";
  // Column 2 orders by colour: attribute 0x01 is slot 4 and 0x00 is slot 36. The words are given
  // in the same order here, but the column looks at the attributes.
  EXPECT_LT(CompareHilightWords("a", 0x01, "b", 0x00, 2, 0), 0) << "the first set before the second";
}

// Levels: the n-th row gets n, a "Same as previous level" row the one before it.
TEST_F(ConfigKit, OutlineWriteBackNumbersLevelsAndEmptyMeansBuiltIn) {
  Bind(Backend::Registry, "configtree");
  ListView view;
  // Bit 13 marks "Same as previous level", and only the middle row has it.
  const uint32_t options[3] = {0, 1u << 13, 0};
  for (int i = 0; i < 3; ++i) {
    uint8_t entry[HILIGHT_ENTRY_BUFFER];
    // The level given is 9 for all three rows, which is wrong on purpose. None of them may
    // survive, because the write-back takes levels from the position of the rows and not from the
    // entries.
    BuildTreeEntry(entry, 9, 0, 0, options[i], "x", "");
    SetTreeRow(932, view.list, i, entry);
  }
  // The 5 is the viewing level. It has to come back in bits 20 to 25 of the option word of the
  // stored definitions.
  ASSERT_EQ(1, WriteBackTreeWords(context, view.list, 932, 1, 5));
  std::vector<int> levels;
  std::vector<uint32_t> flags;
  for (const uint8_t* e = NextTreeWord(LiveSettings(context), nullptr); e; e = NextTreeWord(LiveSettings(context), e)) {
    // The level takes two bytes, low byte first, so both are put together; the entry is a plain
    // byte array with no alignment to count on, and the option word below is copied out with
    // memcpy for the same reason.
    levels.push_back(e[TREE_LEVEL] | (e[TREE_LEVEL + 1] << 8));
    uint32_t f;
    memcpy(&f, e + TREE_FLAGS2, 4);
    flags.push_back(f);
  }
  // Row 0 starts at 0. Row 1 carries bit 13 and keeps that 0. Row 2 goes one deeper than the row
  // before it and gets 1, not its own row number 2.
  EXPECT_EQ((std::vector<int>{0, 0, 1}), levels);
  ASSERT_EQ(3u, flags.size());
  EXPECT_EQ(0u, flags[0] & (1u << 4)) << "absolute viewing";
  // Six bits from bit 20 up hold the level, so it ranges from 0 to 63. A viewing level of 5 is
  // 0x00500000 in the option word; shifted down and masked with 63 it is 5 again.
  EXPECT_EQ(5u, (flags[2] >> 20) & 63) << "the viewing level";
  EXPECT_EQ(0, LiveSettings(context)->fields.config.more.DefaultTreeFlag);

  // Writing back an empty list also returns 1, so it counts as a success. What it changes is the
  // flag: 0 after the three rows above, 1 once there are none.
  ListView_DeleteAllItems(view.list);
  ASSERT_EQ(1, WriteBackTreeWords(context, view.list, 932, 1, 0));
  EXPECT_EQ(1, LiveSettings(context)->fields.config.more.DefaultTreeFlag) << "no rows: the built-in definitions";
}

// A begin-and-end entry whose end text is empty is refused by the record's list.
TEST_F(ConfigKit, MultiWriteBackStopsAtARefusedEntry) {
  Bind(Backend::Registry, "configmulti");
  ListView view;
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildMultiEntry(entry, 1, 2, "/*", 0, "*/", 0);
  SetMultiRow(932, view.list, 0, entry);
  EXPECT_EQ(1, WriteBackHilightMulti(context, view.list, 932));
  // Only the end string differs from the accepted row, which stays in the list as row 0. The
  // refusal must therefore come from row 1, and the call must report it although an earlier row
  // was fine. Options 2 lack bit 0, the single-line bit, so an end string is required.
  BuildMultiEntry(entry, 1, 2, "/*", 0, "", 0);
  SetMultiRow(932, view.list, 1, entry);
  EXPECT_EQ(0, WriteBackHilightMulti(context, view.list, 932));
}

// The summaries are shown to the user, so they are compared whole: the words, their order and the
// commas. The texts are the program's own, spelling included, and a change there has to be made
// here too.
TEST(ConfigRows, Summaries) {
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  char text[300];
  // The phrases come from different parts of the entry: end flag 8 gives the tag phrase, the
  // repeat byte set below gives "Twice end string", and the option word gives the rest. Of its
  // bits, 0x200 is the html colour, 0x10000 "Include nest", and the two above that the "Nest to"
  // phrases.
  BuildMultiEntry(entry, 1, 0x00070202, "<", 0, ">", 8);
  entry[MULTI_END_REPEAT] = 2;
  SummarizeMultiEntry(entry, text, sizeof text);
  EXPECT_STREQ("Use tag at end string from begin string, Twice end string, Html color, Include nest, Nest to other, "
               "Nest to self",
               text);
  // 2 << 9 is 0x400, the bit that choosing "Hit only" adds in the tree property dialog. "Fold tree
  // at create" appears here with bit 8 clear, while the definitions in the dialog test, whose
  // options are 0x102, have bit 8 set and a summary without it.
  BuildTreeEntry(entry, 0, 0, 0, (1u << 6) | (1u << 13) | (2u << 9) | (1u << 26), "#", "");
  SummarizeTreeEntry(entry, text, sizeof text);
  EXPECT_STREQ("Make lavel by indent, Same as previous level, Fold tree at create, Show hit only, Show lineno", text);
}

// --- colour design ------------------------------------------------------------------------------

// The shipped colour set through the working table and back: every slot as it was, but the
// slots drawn on the normal background take slot 0's, and slot 50 is never touched.
TEST_F(ConfigKit, TheColourSetRoundTripsThroughTheWorkingTable) {
  Bind(Backend::Registry, "configcolor");
  SettingsRecord* live = LiveSettings(context);
  // The copies below treat the colour set as a block of bytes, so a change in its size should stop
  // the build and not turn up as a puzzling difference in some slot.
  static_assert(sizeof live->fields.config.Colors == 744, "the colour set is 744 bytes");
  // Fills every slot with the shipped values first, so that the slots not set by hand below have
  // known contents to be compared.
  ResetColorSet(&kit.get()->config, live->fields.config.Colors, 0, 0);
  ColorEntry* colors = live->fields.config.Colors;
  // A background that is easy to recognise. The slots drawn on the normal background must come
  // back with this value, so it should not be one they might hold anyway.
  colors[0].back = 0x00123456;
  colors[50] = {0xFFFFFFFF, 0x2000001, 77};   // odd values: copied as they are
  colors[16].back = 0x00ABCDEF;
  colors[17].text = 0x1000005;                 // a system colour of the selection
  colors[20].back = 0x2000000;                 // automatic, kind 5
  ColorEntry before[COLOR_TABLE_ENTRIES];
  memcpy(before, colors, sizeof before);
  LoadColorWork(context, live);
  // Loading turns the special colour values into swatch kinds of the working table: the system
  // colour of slot 17 and the automatic background of slot 20 become two different kinds. Were
  // they kept as plain colours, the way back could not tell them from ordinary ones.
  EXPECT_EQ(SWATCH_KIND_SYSTEM, SwatchKindOf(context->colorWork[17].text));
  EXPECT_EQ(SWATCH_KIND_SYSTEM2, SwatchKindOf(context->colorWork[20].back));
  EXPECT_EQ(0, memcmp(&before[50], &context->colorWork[50], sizeof(ColorEntry))) << "slot 50 is not encoded";
  // Wipes the record before the way back. A slot that StoreColorWork left out would then read as
  // 0; without this it would still hold its old value and pass unnoticed.
  memset(colors, 0, sizeof before);
  StoreColorWork(context, live);
  // Adjusts the expected values for the one intended change: the listed slots take slot 0's
  // background, 0x00123456. Their text colour and style must still be what they were.
  for (int slot : kNormalBackgroundSlots) before[slot].back = before[0].back;
  // Compares field by field and not the whole block at once, so that a failure names the slot and
  // the field.
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) {
    EXPECT_EQ(before[i].text, colors[i].text) << "slot " << i;
    EXPECT_EQ(before[i].back, colors[i].back) << "slot " << i;
    EXPECT_EQ(before[i].style, colors[i].style) << "slot " << i;
  }
}

// --- settings files --------------------------------------------------------------------------

// A .hilight saved through the dialog holds what the program's writer writes for the parts
// checked; read back, it gives the lists as they were. Loading a file without the checked
// parts says so and leaves the record alone.
TEST_F(ConfigKit, HilightFilesSavedAndLoadedThroughTheDialog) {
  Bind(Backend::Registry, "confighilight");
  SettingsPart* part = &kit.get()->config;
  // The stored configuration may bring words of its own; with them gone, the file holds exactly
  // the two words added here.
  ClearHilightWords(part);
  AddHilightWord(part, 0x01, "alpha");
  // The attribute 0x19 is 25 in decimal, which is how it reads in the list compared after loading.
  AddHilightWord(part, 0x19, "b[et]a");
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildMultiEntry(entry, 3, 2, "/*", 0, "*/", 0);
  ClearHilightMulti(part);
  AddHilightMulti(part, entry);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string viaDialog = std::string(folder) + "tw_dialog.hilight";
  const std::string direct = std::string(folder) + "tw_direct.hilight";
  // A file left over from an earlier run could otherwise pass for the one the dialog is meant to
  // save.
  DeleteFileA(viaDialog.c_str());
  // The reference: the same record and the same parts, written without the dialog. ASSERT, because
  // without this file the byte comparison would mean nothing.
  ASSERT_EQ(1, WriteHilightText(part, direct.c_str(), HILIGHT_WORDS | HILIGHT_MULTI));

  // The dialog takes its mode and its checked parts from the context, so both have to be set
  // before it is opened. The first two checks in the driver show that the parts arrive as given.
  context->settingsFileMode = SETTINGS_FILE_SAVE_HILIGHT;
  context->settingsFileParts = HILIGHT_WORDS | HILIGHT_MULTI;
  std::string description;
  DialogDriver saver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Save highlights")) != nullptr; }, 10000,
                   "the settings-file dialog"))
      return;
    d.Check(IsDlgButtonChecked(dialog, IDC_SF_WORDS) == BST_CHECKED, "the caller's parts are checked");
    d.Check(IsDlgButtonChecked(dialog, IDC_SF_COLORS) == BST_UNCHECKED, "and only those");
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, viaDialog.c_str(), -1, wide, MAX_PATH);
    SetDlgItemTextW(dialog, IDC_SF_NAME, wide);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, RunSettingsFileDialog(context, nullptr));
  saver.Join();
  EXPECT_EQ("", saver.failures());
  EXPECT_EQ(ReadFileBytes(direct.c_str()), ReadFileBytes(viaDialog.c_str())) << "byte for byte";
  // The probe reads back from the file which parts it holds, and the answer has to be exactly the
  // two that were asked for. The second half of the test depends on this, since it needs a file
  // without colours.
  EXPECT_EQ(unsigned(HILIGHT_WORDS | HILIGHT_MULTI), ProbeHilightFile(context, viaDialog.c_str()));
  char text[300];
  DescribeHilightParts("x.hilight", HILIGHT_WORDS | HILIGHT_MULTI, text, sizeof text);
  EXPECT_STREQ("\"x.hilight\" file includes Highlight word, Highlight word(multi).", text);

  // Read back by the program's reader: the same lists.
  ClearHilightWords(part);
  // Both lists are emptied before loading, so whatever is found afterwards came from the file.
  ClearHilightMulti(part);
  EXPECT_EQ(1, LoadHilightFile(part, viaDialog.c_str()));
  std::vector<std::string> words;
  for (const char* w = NextHilightWord(&part->live, nullptr); w; w = NextHilightWord(&part->live, w)) {
    const char* t = nullptr;
    int attribute = 0;
    // The call returns the length of the word and gives a pointer to where it starts inside the
    // record, so the string is built from pointer and length and does not count on a terminating
    // zero.
    const int n = HilightWordInfo(w, &attribute, &t);
    words.push_back(std::to_string(attribute) + ":" + std::string(t, n));
  }
  EXPECT_EQ((std::vector<std::string>{"1:alpha", "25:b[et]a"}), words);

  // Colours only asked of a file without them: "Nothing was read.", the record as it was.
  context->settingsFileMode = SETTINGS_FILE_LOAD_HILIGHT;
  context->settingsFileParts = HILIGHT_COLORS;
  // Copied just before the load, and therefore including the words read back above. The load that
  // finds nothing must leave the record equal to this, byte for byte.
  const ConfigFields before = part->live.fields.config;
  DialogDriver loader([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Load highlights")) != nullptr; }, 10000,
                   "the load dialog"))
      return;
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, viaDialog.c_str(), -1, wide, MAX_PATH);
    SetDlgItemTextW(dialog, IDC_SF_NAME, wide);
    // Asks the dialog to look at the file named just now, so that the part boxes fit it. It is
    // sent, and the boxes are up to date when the next two lines look at them.
    SendMessageW(dialog, WMX_PAGE_RELOAD, 0, 0);
    d.Check(!IsWindowEnabled(GetDlgItem(dialog, IDC_SF_COLORS)), "a part the file lacks cannot be chosen");
    d.Check(IsWindowEnabled(GetDlgItem(dialog, IDC_SF_WORDS)), "one it holds can");
    // Works on a disabled box too. It puts a part the file lacks into the request, which a click
    // could not do, so that OK has something to ask for and finds none of it.
    CheckDlgButton(dialog, IDC_SF_COLORS, BST_CHECKED);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  // The driver is already running but can raise no box before the dialog opens on this thread, so
  // the list can still be emptied here. Last() then speaks of this load only.
  boxes.Clear();
  // The dialog returns 1 even though nothing was read; the message is the only sign of it, so it
  // is checked separately.
  EXPECT_EQ(1, RunSettingsFileDialog(context, nullptr));
  loader.Join();
  EXPECT_EQ("", loader.failures());
  EXPECT_EQ("Nothing was read.", boxes.Last());
  EXPECT_EQ(0, memcmp(&before, &part->live.fields.config, sizeof before));
  DeleteFileA(viaDialog.c_str());
  DeleteFileA(direct.c_str());
}

// A .KEY saved through the dialog (the name given without its extension) is the file the
// program's key writer makes.
TEST_F(ConfigKit, KeyFilesSavedThroughTheDialog) {
  Bind(Backend::Registry, "configkeys");
  EditorInstance* instance = kit.get();
  // The keys are kept in a block shared between instances and not in the instance itself. Without
  // the block there is nothing to save, and the test is skipped instead of failing.
  TarnwickSharedMem* block = instance->shared.link.helper;
  if (!block) GTEST_SKIP() << "the instance has no shared block to hold keys";
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string direct = std::string(folder) + "tw_direct.KEY";
  const std::string viaDialog = std::string(folder) + "tw_dialog.KEY";
  DeleteFileA(viaDialog.c_str());
  KeyFileState keys = {&instance->config, block, 0};
  // The reference file, made from the same instance and the same block as the dialog's, so the two
  // can differ only through the dialog.
  ASSERT_EQ(1, WriteKeyFile(&keys, direct.c_str(), 0));
  context->settingsFileMode = SETTINGS_FILE_SAVE_KEYS;
  boxes.Next({IDNO});   // no macro registrations
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Save key-assign")) != nullptr; }, 10000,
                   "the settings-file dialog"))
      return;
    // Cuts the 4 characters of ".KEY" off the name. The file is later read under the full name, so
    // the dialog has to add the extension itself, and settingsFileName must hold the completed
    // name as well.
    const std::string bare = viaDialog.substr(0, viaDialog.size() - 4);
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, bare.c_str(), -1, wide, MAX_PATH);
    SetDlgItemTextW(dialog, IDC_SF_NAME, wide);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, RunSettingsFileDialog(context, nullptr));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(ReadFileBytes(direct.c_str()), ReadFileBytes(viaDialog.c_str()));
  EXPECT_EQ(viaDialog, context->settingsFileName);
  DeleteFileA(viaDialog.c_str());
  DeleteFileA(direct.c_str());
}

// The stored text is a size difference in pixels, a comma and the face name. The display turns it
// round: "2,Arial" becomes "Arial (+2px)" with an explicit plus, "-3,Courier New" keeps its minus,
// a difference of 0 leaves the face name alone, and an empty text stays empty.
TEST(ConfigFonts, NonAsciiFontShown) {
  struct Case {
    const char* fontText;
    const char* shown;
  } cases[] = {{"2,Arial", "Arial (+2px)"}, {"-3,Courier New", "Courier New (-3px)"}, {"0,Arial", "Arial"}, {"", ""}};
  for (const Case& c : cases) {
    char text[96];
    DescribeNonAsciiFont(c.fontText, text, sizeof text);
    EXPECT_STREQ(c.shown, text) << c.fontText;
  }
}

// The Tab page made from storage, worked and OK'd, saved as the dialog saves, read back by
// the stored values' names: in the registry and in the INI file.
TEST_F(ConfigKit, TheTabPageReachesItsStoredValues) {
  // Each case is one way to set the page and the two values that must be stored for it. A typed
  // width of 12 is kept, while 17 is beyond what the page accepts and becomes 8. The CSV, TSV and
  // manual modes are told apart by "TabMode" and store a width of 8. Tabs as spaces are stored as
  // the negative width, so 4 becomes -4.
  struct Case {
    const char* what;
    int radio;
    // Null leaves the width edit as the page filled it.
    const char* typed;
    bool spaces;
    int tab;          // "Tab" as stored (negative: tab as spaces)
    unsigned mode;    // "TabMode" bits 0-3 and 8
  } cases[] = {
      {"2", IDC_TAB_2, nullptr, false, 2, 0},
      {"4 as spaces", IDC_TAB_4, nullptr, true, -4, 0},
      {"other 12", IDC_TAB_OTHER, "12", false, 12, 0},
      {"other 17 is 8", IDC_TAB_OTHER, "17", false, 8, 0},
      {"CSV takes 8", IDC_TAB_CSV, nullptr, false, 8, 0x101},
      {"TSV", IDC_TAB_TSV, nullptr, false, 8, 0x001},
      {"manual", IDC_TAB_MANUAL, nullptr, false, 8, 0x002},
  };
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    Bind(backend, "configtab");
    PageParent parent;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The page is created alone, without the configuration dialog around it. It is modeless, so
      // there is no loop to wait in and the test can work it from this thread without a driver. It
      // gets the instance as its creation parameter.
      HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIG_TAB), parent,
                                     ConfigPageTable()[4].procedure, reinterpret_cast<LPARAM>(kit.get()));
      ASSERT_NE(nullptr, page);
      // CheckDlgButton does not clear the other buttons of a group, so each one is set explicitly
      // and exactly one ends up checked.
      for (int r : {IDC_TAB_2, IDC_TAB_4, IDC_TAB_8, IDC_TAB_OTHER, IDC_TAB_MANUAL, IDC_TAB_TSV, IDC_TAB_CSV})
        CheckDlgButton(page, r, r == c.radio ? BST_CHECKED : BST_UNCHECKED);
      // Tells the page about the choice before the width is typed and the spaces box is set, in
      // the order a user would do it. For CSV this is also what disables the spaces box, tested a
      // few lines below.
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(c.radio, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, c.radio)));
      if (c.typed) SetDlgItemTextA(page, IDC_TAB_WIDTH, c.typed);
      CheckDlgButton(page, IDC_TAB_SPACES, c.spaces ? BST_CHECKED : BST_UNCHECKED);
      if (c.radio == IDC_TAB_CSV) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_TAB_SPACES)));
      }
      // The page's OK only takes the controls over into the live record. Storage is reached by the
      // save call after it, so leaving that call out would compare the values of the case before.
      SendMessageW(page, WM_COMMAND, IDOK, 0);
      DestroyWindow(page);
      SaveFileTypeConfig(&kit.get()->config, nullptr, 0);
      // 0xDEAD is none of the expected values, so a value that was not stored cannot pass. The
      // cast is needed for the negative width: -4 is stored as 0xFFFFFFFC.
      EXPECT_EQ(static_cast<DWORD>(c.tab), ConfigDword(nullptr, "Tab", 0xDEAD));
      // Only bits 0 to 3 and bit 8 are compared, since these are the ones the cases set; other
      // bits of the value are left out of account.
      EXPECT_EQ(c.mode, ConfigDword(nullptr, "TabMode", 0xDEAD) & 0x10F);
      // And the page shows what was stored.
      LoadFileTypeConfig(&kit.get()->config, 0, nullptr, 0, 1);
      page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIG_TAB), parent,
                                ConfigPageTable()[4].procedure, reinterpret_cast<LPARAM>(kit.get()));
      // Which button must be checked on the new page. A mode other than 0 shows its own button.
      // With mode 0 the width decides: the "other 17" case was stored as 8 and so comes back as
      // the button for 8, not as "other", while 12 has no button of its own and stays with
      // "other".
      const int shown = c.mode ? c.radio : c.tab == 8 ? IDC_TAB_8 : c.radio;
      EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, shown));
      DestroyWindow(page);
    }
    UnbindTestBackend();
    bound = false;
  }
}

// "&Edit" of the settings-file dialog in a macro mode: the named macro file, asked about
// since it does not exist yet, is handed to the open routine like the macro registration's.
TEST_F(ConfigKit, TheSettingsFileDialogsEditOpensTheMacro) {
  Bind(Backend::Registry, "configedit");
  // Static because the routine below is a plain function pointer: a lambda that captures anything
  // does not convert to one, while a static needs no capture. It keeps its contents between runs
  // of the test, so it is emptied first.
  static std::string opened;
  opened.clear();
  ProgramHost program = {};
  // Takes the place of the program's open routine and only notes the text it is given. The 1 it
  // returns goes back to the dialog as the result of the opening.
  program.openCommandLine = [](EditorInstance*, const char* text, int, int, int, int) {
    opened = text;
    return 1;
  };
  EditorInstance* instance = kit.get();
  // The replacement host is a local, so the instance's own pointer is kept here and put back after
  // the dialog has closed.
  const ProgramHost* before = instance->program;
  instance->program = &program;
  context->settingsFileMode = 0;
  boxes.Next({IDYES});
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), nullptr)) != nullptr; }, 10000,
                   "the settings-file dialog"))
      return;
    d.Check(IsWindowVisible(GetDlgItem(dialog, IDC_SF_EDIT)) != 0, "a macro mode shows Edit");
    SetDlgItemTextW(dialog, IDC_SF_NAME, L"tw_no_such_macro.MAC");
    // Sent, so the question has been answered and the macro handed over before Cancel is posted.
    SendMessageW(dialog, WM_COMMAND, IDC_SF_EDIT, 0);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The result is 2, the value of IDCANCEL: the opening itself does not end the dialog, the Cancel
  // posted after it does.
  EXPECT_EQ(2, RunSettingsFileDialog(context, nullptr));
  driver.Join();
  instance->program = before;
  EXPECT_EQ("", driver.failures());
  // The name has to arrive in quotes, as part of a command line, so that a path with spaces would
  // stay one argument.
  EXPECT_NE(std::string::npos, opened.find("\"tw_no_such_macro.MAC\"")) << opened;
  ASSERT_GE(boxes.Count(), 1u);
  EXPECT_NE(std::string::npos, boxes.Last().find("tw_no_such_macro.MAC")) << "asked before making it";
}

// The regular-expression library mode lists the program folder's libraries this process
// can load that export the library's entry: TWJRE.DLL, not the INI back end (a 64-bit
// library without it), nor a file that only has the name of a library. Browse is hidden.
TEST_F(ConfigKit, TheLibraryModeListsLoadableRegexLibrariesOnly) {
  Bind(Backend::Registry, "configlibrary");
  char folder[MAX_PATH] = "";
  // The folder of the running program, where the dialog looks for libraries; the path is cut at
  // its last backslash. The file made next has to be there to be considered at all.
  GetModuleFileNameA(nullptr, folder, MAX_PATH);
  *strrchr(folder, '\\') = 0;
  const std::string fake = std::string(folder) + "\\tw_not_a_library.dll";
  HANDLE file = CreateFileA(fake.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  // Just the 16 characters, without a terminating zero. The file has the right extension and
  // begins with MZ as a program file does, but cannot be loaded, so only a check that really loads
  // it will leave it out.
  WriteFile(file, "MZ not a program", 16, &written, nullptr);
  CloseHandle(file);
  context->settingsFileMode = SETTINGS_FILE_REGEX_DLL;
  std::vector<std::string> listed;
  DialogDriver driver([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), nullptr)) != nullptr; }, 10000,
                   "the settings-file dialog"))
      return;
    // Looked at before the list is read, while the dialog is still in the state in which it
    // opened.
    d.Check(!IsWindowVisible(GetDlgItem(dialog, IDC_SF_BROWSE)), "no Browse in the library mode");
    HWND box = GetDlgItem(dialog, IDC_SF_NAME);
    const int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // The buffer is emptied for each entry, so an entry that cannot be read is noted as an empty
      // name and not as a repeat of the one before.
      char name[MAX_PATH] = "";
      SendMessageA(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
      listed.push_back(name);
    }
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  RunSettingsFileDialog(context, nullptr);
  driver.Join();
  // Removed before the checks, so that the folder is clean whatever they find.
  DeleteFileA(fake.c_str());
  EXPECT_EQ("", driver.failures());
  // Compares without regard to case, as Windows does with file names: the case in which a file is
  // listed is the one it has on disk.
  auto has = [&](const char* name) {
    for (const std::string& n : listed)
      if (lstrcmpiA(n.c_str(), name) == 0) return true;
    return false;
  };
  // The whole list in one string, printed with a failure so that it shows what was listed instead.
  std::string all;
  for (const std::string& n : listed) all += n + ";";
  EXPECT_TRUE(has("TWJRE.DLL")) << all;
  EXPECT_FALSE(has("TwRegIni.dll")) << all;
  EXPECT_FALSE(has("tw_not_a_library.dll")) << all;
}

// --- the Highlight and List pages ------------------------------------------------------------

namespace {

// One cell as narrow text; column 0 is the row's own text. The message is the UTF-16 one, and the
// result is converted to the system code page so that checks can compare plain literals. The
// window may belong to the other thread, but must be in this process, since the message carries a
// bare pointer to the buffer.
std::string RowText(HWND list, int row, int column) {
  WCHAR wide[300] = L"";
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = wide;
  item.cchTextMax = 300;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  char text[600];
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// The number a row carries beside its text. On the Highlight page this is the word's attribute,
// with 0x100 added when bit 0 is clear.
LPARAM RowData(HWND list, int row) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

// Selects one row and gives it the focus. The first message has state 0 and goes to row -1, which
// means all rows; without it the rows selected before would stay selected in a list that allows
// several.
void SelectListRow(HWND list, int row) {
  LVITEMW item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// A click posted, for buttons whose dialogs or menus are modal.
void PostClick(HWND page, int id) {
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
// Returns only when the page has handled the click, so its effect can be checked on the next line.
// For a button that opens a dialog or menu this would hold the driver until it had closed;
// PostClick is for those.
void SendClick(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// Lists a record's words as two hex digits of attribute, a colon and the word, such as "48:beta",
// in the order the record keeps them. The fixed three characters in front matter: the test of the
// Reset menu cuts them off to get the word alone.
std::vector<std::string> LiveWords(const SettingsRecord* record) {
  std::vector<std::string> words;
  for (const char* w = NextHilightWord(record, nullptr); w; w = NextHilightWord(record, w)) {
    const char* t = nullptr;
    int attribute = 0;
    const int n = HilightWordInfo(w, &attribute, &t);
    char head[8];
    snprintf(head, sizeof head, "%02X:", attribute);
    words.push_back(head + std::string(t, n));
  }
  return words;
}

// The open popup menu of the process (a button's menu), or null.
HWND OpenMenuWindow() {
  // An open popup menu is a top-level window of the class "#32768". The search covers the whole
  // desktop, so menus of other processes are skipped, and so are hidden windows of that class.
  for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// The n-th item (1-based, separators not counted) of the process's open popup menu, by
// the keys the menu's own loop reads. A menu still open after that is closed with Escape,
// so that a failing case ends.
bool ChooseMenuItem(DialogDriver& d, int n) {
  HWND menu = nullptr;
  if (!d.WaitFor([&] { return (menu = OpenMenuWindow()) != nullptr; }, 10000, "the button's menu")) return false;
  // The first Down goes to the first item of a menu that has just opened, so n of them reach item
  // n; separators are passed over and do not count.
  for (int i = 0; i < n; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  // Waits until the menu is gone, which shows that the choice was taken; its effect on the page
  // can still come later, so callers wait for that separately.
  if (d.WaitFor([] { return OpenMenuWindow() == nullptr; }, 5000, "the menu took the choice")) return true;
  // One Escape closes one level of a menu, so up to three are sent in case a submenu is open. A
  // menu left standing would hold the dialog's thread in the menu loop, and the test could not
  // end.
  for (int i = 0; i < 3 && (menu = OpenMenuWindow()) != nullptr; ++i) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  return false;
}

// Handed to ShowBuiltinHilightSet, which calls it with the shipped set in the part's live record.
// The words are copied out here, during the call, into the vector passed as out.
void CollectWords(void* out, SettingsPart* part) { *static_cast<std::vector<std::string>*>(out) = LiveWords(&part->live); }

}  // namespace

// The word list while the page stands: the rows' texts, a word added through "Highlight
// property" (lower-cased when case is ignored), a word confirmed unchanged (the title
// stays), one changed (the title goes), a deletion, the sort both ways; OK stores the rows.
TEST_F(ConfigKit, TheHighlightPageEditsItsWordsUntilOk) {
  Bind(Backend::Registry, "confighlwords");
  SettingsPart* part = &kit.get()->config;
  ClearHilightWords(part);
  // 0x48 is bit 6 and bit 3: bit 3 ignores case and, with bit 0 clear, bit 6 names the second
  // colour of the second set, shown as "Highlight6". The other word's 0x31 is bit 0 for the first
  // set, bit 4 for a regular expression and bit 5 for word only, shown as "Highlight1".
  AddHilightWord(part, 0x48, "beta");
  AddHilightWord(part, 0x31, "al.ha");
  // 1 is "User define". Without it the page would not open with its word list in use.
  LiveSettings(context)->fields.config.HilightMode = 1;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_HL_WORDS)) != nullptr; }, 5000, "the Highlight page"))
      return;
    HWND list = GetDlgItem(page, IDC_HL_WORDS);
    d.Check(ListView_GetItemCount(list) == 2, "two rows");
    d.Check(IsDlgButtonChecked(page, IDC_HL_USER) == BST_CHECKED, "\"User define\"");
    d.Check(RowText(list, 0, 0) == "beta", "row 0 is " + RowText(list, 0, 0));
    d.Check(RowText(list, 0, 1) == "No case sense", "row 0 searches " + RowText(list, 0, 1));
    d.Check(RowText(list, 0, 2) == "Highlight6", "row 0 shows " + RowText(list, 0, 2));
    d.Check(RowData(list, 0) == 0x148, "a word of bit 0 clear carries 0x100 in its data");
    d.Check(RowText(list, 1, 1) == "RegularExpression,Word only", "row 1 searches " + RowText(list, 1, 1));
    d.Check(RowText(list, 1, 2) == "Highlight1", "row 1 shows " + RowText(list, 1, 2));

    PostClick(page, IDC_HL_INSERT);
    HWND word = nullptr;
    // The rest of the dialog steps depend on this window, so they are inside the condition. If it
    // fails to open, the failure is noted and the driver still goes on to the OK at the end, so
    // the modal loop is not left waiting.
    if (d.WaitFor([&] { return (word = FindThreadDialog(d.dialogThread(), L"Add Highlight")) != nullptr; }, 10000,
                  "\"Add Highlight\"")) {
      d.Check(SendDlgItemMessageW(word, IDC_HW_COLOR, CB_GETCURSEL, 0, 0) == 0, "a new word starts as Highlight1");
      d.Check(IsDlgButtonChecked(word, IDC_HW_CASE) == BST_CHECKED && IsDlgButtonChecked(word, IDC_HW_WHOLE) == BST_CHECKED,
              "case sensitive, word only");
      // Mixed case on purpose: with the case box unchecked further down, the word has to arrive in
      // the list as "gamma".
      SetDlgItemTextW(word, IDC_HW_WORD, L"GaMMa");
      SendDlgItemMessageW(word, IDC_HW_COLOR, CB_SETCURSEL, 12, 0);   // Especially1
      CheckDlgButton(word, IDC_HW_CASE, BST_UNCHECKED);
      PostMessageW(word, WM_COMMAND, IDOK, 0);
      d.WaitFor([&] { return !IsWindow(word); }, 5000, "the property dialog closed");
    }
    d.Check(ListView_GetItemCount(list) == 3, "the word added at the end");
    d.Check(RowText(list, 2, 0) == "gamma", "lower-cased: " + RowText(list, 2, 0));
    // 0x2B is 0x20 for word only, 0x08 for no case and 0x03 for the "especially" colours. Bit 0 is
    // set, so the row's data has no 0x100 added.
    d.Check(RowData(list, 2) == 0x2B, "Especially1, no case, word only");

    // Re-confirmed as it is, "al.ha" leaves the title; "beta" renamed empties it.
    SetDlgItemTextW(page, IDC_HL_TITLE, L"title");
    // The order matters. Row 1 is confirmed unchanged while the title still stands, and must leave
    // it; then row 0 is renamed and must empty it. The other way round the title would be gone
    // before the unchanged word could prove anything.
    for (int row : {1, 0}) {
      SelectListRow(list, row);
      PostClick(page, IDC_HL_PROPERTY);
      if (!d.WaitFor([&] { return (word = FindThreadDialog(d.dialogThread(), L"Highlight property")) != nullptr; }, 10000,
                     "\"Highlight property\""))
        break;
      const LRESULT kind = SendDlgItemMessageW(word, IDC_HW_COLOR, CB_GETCURSEL, 0, 0);
      // The colour list of the dialog counts from 0, so "Highlight1" of row 1 is entry 0 and
      // "Highlight6" of row 0 is entry 5.
      d.Check(kind == (row ? 0 : 5), "the row's colour kind is " + std::to_string(kind));
      if (row == 0) SetDlgItemTextW(word, IDC_HW_WORD, L"delta");
      PostMessageW(word, WM_COMMAND, IDOK, 0);
      d.WaitFor([&] { return !IsWindow(word); }, 5000, "the property dialog closed");
      WCHAR title[20] = L"";
      GetDlgItemTextW(page, IDC_HL_TITLE, title, 20);
      d.Check(row == 0 ? !title[0] : wcscmp(title, L"title") == 0,
              row == 0 ? "a change empties the title" : "an unchanged word leaves the title");
    }
    d.Check(RowText(list, 0, 0) == "delta", "the row took the change");
    // Row 1 is "al.ha". With it gone, "delta" and "gamma" remain, the two words that the sorting
    // and the final check work with.
    SelectListRow(list, 1);
    SendClick(page, IDC_HL_DELETE);
    d.Check(ListView_GetItemCount(list) == 2, "deleted");
    // The list stands sorted by the word, ascending: its column again flips the direction.
    NMLISTVIEW click = {};
    // A click on a column heading reaches the page as this notification, so it is built by hand.
    // It is sent, which keeps the local structure valid until the page has dealt with it.
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_HL_WORDS;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = 0;
    // The list counts as sorted upwards by word already, so the first click turns it round and
    // "gamma" comes first; the second brings back "delta" and the third "gamma" again.
    for (const char* first : {"gamma", "delta", "gamma"}) {
      SendMessageW(page, WM_NOTIFY, IDC_HL_WORDS, reinterpret_cast<LPARAM>(&click));
      d.Check(RowText(list, 0, 0) == first, std::string("sorted: ") + first + " first, not " + RowText(list, 0, 0));
    }
    d.Check(LiveWords(LiveSettings(context)) == (std::vector<std::string>{"48:beta", "31:al.ha"}),
            "the live record keeps its words while the page stands");
    // The word menu's "Jump to color setting": the Design page shows gamma's slot (Especially1, 5).
    SelectListRow(list, 0);
    // Static, because the message is posted: it carries only the address, and the page reads the
    // structure later, when this function may have moved on. Posting is needed since the menu it
    // opens runs a loop of its own.
    static NMHDR rightClick;
    rightClick = {list, IDC_HL_WORDS, static_cast<UINT>(NM_RCLICK)};
    PostMessageW(page, WM_NOTIFY, IDC_HL_WORDS, reinterpret_cast<LPARAM>(&rightClick));
    if (ChooseMenuItem(d, 2)) {
      HWND design = PageWith(frame, IDC_DESIGN_LIST);
      HWND items = design ? GetDlgItem(design, IDC_DESIGN_LIST) : nullptr;
      d.WaitFor([&] { return design && IsWindowVisible(design); }, 5000, "the Design page shown");
      const LRESULT at = items ? SendMessageW(items, LB_GETCURSEL, 0, 0) : -1;
      // The low 16 bits of an item's data are its row in ColorItemTable. With no selection the row
      // stays at -1, and the check below tests the range before it uses the row as an index.
      // "gamma" has attribute 0x2B, whose low bits stand for slot 5.
      const LRESULT row = at >= 0 ? SendMessageW(items, LB_GETITEMDATA, at, 0) & 0xFFFF : -1;
      d.Check(row >= 0 && row < COLOR_ITEM_COUNT && ColorItemTable[row].slot == 5,
              "the Design page's item of slot 5 is selected");
    }
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_HILIGHT));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  // The record keeps its words in an order of its own.
  std::vector<std::string> stored = LiveWords(LiveSettings(context));
  // Sorted so that the comparison does not depend on the record's order. "beta", renamed to
  // "delta", comes back as 0x4A: its former 0x48 with bit 1 added. "gamma" keeps the 0x2B it had
  // in the list.
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ((std::vector<std::string>{"2B:gamma", "4A:delta"}), stored);
  EXPECT_EQ(1u, ConfigDword(nullptr, "Hilight", 9));
}

// "Auto" over rows asks first (No goes back to "User define"); a row that cannot be stored
// keeps the dialog open with string 548; "&Remove all" asks; Cancel leaves the words.
TEST_F(ConfigKit, TheHighlightPagesQuestionsAndVeto) {
  Bind(Backend::Registry, "confighlveto");
  SettingsPart* part = &kit.get()->config;
  ClearHilightWords(part);
  AddHilightWord(part, 0x01, "one");
  AddHilightWord(part, 0x01, "two");
  LiveSettings(context)->fields.config.HilightMode = 1;
  // The words as the record lists them, taken before the dialog. They are compared twice, while
  // the refused OK leaves the dialog standing and again after Cancel.
  const std::vector<std::string> before = LiveWords(LiveSettings(context));
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_HL_WORDS)) != nullptr; }, 5000, "the Highlight page"))
      return;
    HWND list = GetDlgItem(page, IDC_HL_WORDS);
    // The answer is queued right before the choice that raises the question, so that each answer
    // in this test goes with its own question.
    boxes.Next({IDNO});
    ChooseRadio(page, IDC_HL_AUTO);
    d.Check(boxes.Last() == "Delete all user define highlight words, when select auto.\nAre you sure?",
            "the question: " + boxes.Last());
    d.Check(IsDlgButtonChecked(page, IDC_HL_USER) == BST_CHECKED, "No: back to \"User define\"");
    d.Check(IsWindowVisible(list) && IsWindowEnabled(list), "the list stands");
    boxes.Next({IDYES});
    ChooseRadio(page, IDC_HL_AUTO);
    d.Check(!IsWindowVisible(list) && IsWindowVisible(GetDlgItem(page, IDC_HL_LANGUAGES)),
            "Yes: the language list in the list's place");
    // The rows have outlasted the change to "Auto" and back: row 1 is altered next, and the count
    // is still 2 further down. The list was only hidden behind the language list.
    ChooseRadio(page, IDC_HL_USER);

    // An empty text makes row 1 a word that cannot be stored. It is put into the list directly,
    // past the property dialog, so that the check made by OK is the one that has to find it.
    LVITEMW empty = {};
    empty.pszText = const_cast<WCHAR*>(L"");
    SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&empty));
    // Drops the texts of the earlier questions, because the wait below takes any recorded box for
    // the refusal.
    boxes.Clear();
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
    d.WaitFor([&] { return boxes.Count() > 0; }, 5000, "the veto's message");
    d.Check(boxes.Last() == "Highlight buffer overflown, or include invalid words.", "the veto: " + boxes.Last());
    // Tests for enabled as well as for existing: while a message box stands, its owner is
    // disabled, so this also shows that the dialog can be worked again.
    d.Check(IsWindow(frame) && IsWindowEnabled(frame), "the dialog stays");
    d.Check(LiveWords(LiveSettings(context)) == before, "the live record as it was");
    boxes.Next({IDNO});
    SendClick(page, IDC_HL_REMOVE_ALL);
    d.Check(boxes.Last() == "Are you ready to clear highlight strings?", "Remove all asks: " + boxes.Last());
    d.Check(ListView_GetItemCount(list) == 2, "No keeps the rows");
    boxes.Next({IDYES});
    SendClick(page, IDC_HL_REMOVE_ALL);
    d.Check(ListView_GetItemCount(list) == 0, "Yes empties the list");
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, OpenConfigDialog(context, nullptr, CONFIG_PAGE_HILIGHT));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(before, LiveWords(LiveSettings(context)));
}

// "R&eset >>": the first shipped set ("for C-language", out of the setup program's
// resources) fills the list and makes the page "User define"; the live record keeps its
// own words until OK.
TEST_F(ConfigKit, TheHighlightPagesResetMenuShowsAShippedSet) {
  Bind(Backend::Registry, "confighlreset");
  SettingsPart* part = &kit.get()->config;
  std::vector<std::string> shipped;
  // Collects the set the menu entry should bring, through the program's own routine and before the
  // record gets its single word. The test thus holds no word list of its own that would have to
  // follow the shipped one.
  ASSERT_EQ(1, ShowBuiltinHilightSet(part, 0, CollectWords, &shipped)) << "the setup program holds the C words";
  ASSERT_FALSE(shipped.empty());
  ClearHilightWords(part);
  AddHilightWord(part, 0x01, "mine");
  // Not "User define", so that the check for that button later shows the Reset menu switching to
  // it.
  LiveSettings(context)->fields.config.HilightMode = 0;
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_HL_WORDS)) != nullptr; }, 5000, "the Highlight page"))
      return;
    HWND list = GetDlgItem(page, IDC_HL_WORDS);
    PostClick(page, IDC_HL_RESET);
    ChooseMenuItem(d, 1);   // "for C-language"
    // The menu closes before the set has been put into the list, so the list is waited for. The
    // count is the number of words collected at the start.
    d.WaitFor([&] { return ListView_GetItemCount(list) == static_cast<int>(shipped.size()); }, 10000,
              "the list holds the shipped C words");
    // Cuts the attribute and colon, three characters, off the first collected word. The rows have
    // to stand in the same order as the shipped set.
    d.Check(RowText(list, 0, 0) == shipped[0].substr(3), "the first row is " + RowText(list, 0, 0));
    d.Check(IsDlgButtonChecked(page, IDC_HL_USER) == BST_CHECKED, "\"User define\"");
    d.Check(LiveWords(LiveSettings(context)) == (std::vector<std::string>{"01:mine"}), "the live record's own words");
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_HILIGHT));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  // Compared without sorting: both lists were read from a live record, so even the order has to be
  // the same.
  EXPECT_EQ(shipped, LiveWords(LiveSettings(context))) << "OK stored the shipped words";
}

// The List page's tree definitions: levels numbered from "Same as previous level", moved and
// deleted rows renumbered; a built-in set shown by the Reset menu leaves the record until
// OK, and Cancel drops it; an emptied list made automatic by OK deletes "TreeWord".
TEST_F(ConfigKit, TheListPagesTreeDefinitions) {
  Bind(Backend::Registry, "configlistpage");
  SettingsPart* part = &kit.get()->config;
  ConfigFields& c = LiveSettings(context)->fields.config;
  // This value makes the page open on "Tree - Normal", which the first check of the driver
  // confirms; the controls of the tree definitions are only shown then.
  c.HilightList = 0x10000;
  ClearTreeWords(part);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  const char* names[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    // Only "two" carries 0x2000, which is bit 13, "Same as previous level". The level is built as
    // 0 for all three, so the numbers checked below come from the page.
    BuildTreeEntry(entry, 0, 2, 0, i == 1 ? 0x2000 : 0, names[i], "");
    AddTreeWord(part, entry);
  }
  c.more.DefaultTreeFlag = 0;
  // The size of the stored definitions serves as a cheap sign of change: it is compared while
  // another set is on show, and again after Cancel.
  const int storedSize = TreeListSize(part);
  // Puts the rows into one string such as "one:0 two:0 three:1 ", so that order and levels are
  // compared together. A row that cannot be read turns the whole result into "?", which matches
  // nothing expected.
  auto levels = [](HWND list) {
    std::string s;
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
      uint8_t e[HILIGHT_ENTRY_BUFFER];
      if (!GetTreeRow(CP_ACP, list, i, e, nullptr)) return std::string("?");
      s += std::string(reinterpret_cast<const char*>(e + TREE_TEXT1)) + ":" + std::to_string(e[TREE_LEVEL]) + " ";
    }
    return s;
  };
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_LIST_TREE_WORDS)) != nullptr; }, 5000, "the List page"))
      return;
    HWND list = GetDlgItem(page, IDC_LIST_TREE_WORDS);
    d.Check(IsDlgButtonChecked(page, IDC_LIST_TREE) == BST_CHECKED, "\"Tree - Normal\"");
    d.Check(IsWindowVisible(list) && !IsWindowVisible(GetDlgItem(page, IDC_LIST_LINE1)), "the tree's controls shown alone");
    // "one" starts at 0, "two" keeps the level of the row before it, and "three" goes one deeper
    // to 1.
    d.Check(levels(list) == "one:0 two:0 three:1 ", "levels " + levels(list));
    char cells[4][TREE_ROW_BYTES];
    uint8_t e[HILIGHT_ENTRY_BUFFER];
    GetTreeRow(CP_ACP, list, 1, e, nullptr);
    DescribeTreeRow(e, 1, cells[0], cells[1], cells[2], cells[3], TREE_ROW_BYTES);
    // The first cell is the level. It is left empty for "two", since a row that keeps the previous
    // level has none of its own to show.
    d.Check(!cells[0][0] && std::string(cells[1]) == "String" && std::string(cells[2]) == "two",
            "a row that keeps the level shows none");
    SelectListRow(list, 0);
    SendClick(page, IDC_LIST_TREE_DOWN);
    // Levels follow the new order. "two" is now first, where its mark has no previous row to refer
    // to, so it gets 0; "one" has no mark and goes to 1, and "three" to 2.
    d.Check(levels(list) == "two:0 one:1 three:2 ", "moved down: " + levels(list));
    d.Check(ListView_GetNextItem(list, -1, LVNI_SELECTED) == 1, "the moved row stays selected");
    SelectListRow(list, 2);
    // Removes the last row, so there is no following row to take over the selection; it has to
    // move back to row 1.
    SendClick(page, IDC_LIST_TREE_DELETE);
    d.Check(levels(list) == "two:0 one:1 ", "deleted: " + levels(list));
    d.Check(ListView_GetNextItem(list, -1, LVNI_SELECTED) == 1, "the last row selected after the last went");
    PostClick(page, IDC_LIST_TREE_RESET);
    ChooseMenuItem(d, 7);   // "For Perl(&7)"
    // Two conditions, as the list is emptied before it is filled: it must have rows, and "one"
    // must be gone. Testing only for the missing "one" would already hold for an empty list.
    d.WaitFor([&] { return ListView_GetItemCount(list) > 0 && levels(list).find("one") == std::string::npos; }, 10000,
              "the Perl definitions in the list");
    d.Check(TreeListSize(part) == storedSize, "the live record keeps its definitions");
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, OpenConfigDialog(context, nullptr, CONFIG_PAGE_LIST));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  EXPECT_EQ(storedSize, TreeListSize(part)) << "Cancel dropped the shown set";

  // Emptied and OK: automatic, and the configuration keeps no "TreeWord".
  SaveFileTypeConfig(part, nullptr, 0);
  // The save just above puts the definitions into storage first. The final check that "TreeWord"
  // is gone then shows that OK deleted it, and not merely that it had never been written.
  DialogDriver emptier([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_LIST_TREE_WORDS)) != nullptr; }, 5000, "the List page"))
      return;
    HWND list = GetDlgItem(page, IDC_LIST_TREE_WORDS);
    // Deletes the top row until none is left, through the button a user would press, so the page
    // notices the list becoming empty and shows its note.
    while (ListView_GetItemCount(list) > 0) {
      SelectListRow(list, 0);
      SendClick(page, IDC_LIST_TREE_DELETE);
    }
    WCHAR note[60] = L"";
    GetDlgItemTextW(page, IDC_LIST_TREE_NOTE, note, 60);
    d.Check(wcscmp(note, L"(Auto detect, when no items.)") == 0, "the note of an empty list");
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_LIST));
  emptier.Join();
  EXPECT_EQ("", emptier.failures());
  EXPECT_EQ(1, LiveSettings(context)->fields.config.more.DefaultTreeFlag);
  HKEY key = OpenSettingsKey("Default", 0);
  ASSERT_NE(nullptr, key);
  // A size of 0 or less stands for a value that does not exist. The key itself must be there,
  // which the assertion above makes sure of.
  EXPECT_LE(QuerySettingSize(key, "TreeWord"), 0) << "no \"TreeWord\" left";
  CloseSettingsKey(key);
}

// "#ifdef values" over a page's four lists: they come in, OK takes the edited ones back
// (with their line breaks) and Cancel leaves the page's as they were.
TEST_F(ConfigKit, TheIfdefValuesDialogCopiesThePagesLists) {
  Bind(Backend::Registry, "configifdef");
  PageParent page;
  // The dialog knows its page only by these four control numbers, so a bare window with four edits
  // can stand for the real page.
  const int lists[] = {IDC_IFDEF_VALID_DEFINE, IDC_IFDEF_INVALID_DEFINE, IDC_IFDEF_VALID_IF, IDC_IFDEF_INVALID_IF};
  for (int id : lists)
    CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE, 0, 0, 100, 40, page, reinterpret_cast<HMENU>(id),
                    GetModuleHandleW(nullptr), nullptr);
  SetDlgItemTextW(page, IDC_IFDEF_VALID_DEFINE, L"DEBUG\r\nWIN32");
  SetDlgItemTextW(page, IDC_IFDEF_INVALID_IF, L"0");
  auto text = [](HWND window, int id) {
    WCHAR t[200] = L"";
    GetDlgItemTextW(window, id, t, 200);
    return std::wstring(t);
  };
  // Cancel goes first, while the page's third list is still empty and has to stay so. After an OK
  // it would already hold the new text, and a Cancel that wrongly copied the lists would not show.
  for (int ending : {IDCANCEL, IDOK}) {
    std::wstring seen;
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      // No title is given, so any dialog of the thread would do; it is recognised by one of its
      // own edits. Waiting for the control also makes sure that the dialog has been filled with
      // its controls.
      if (!d.WaitFor([&] {
            dialog = FindThreadDialog(d.dialogThread(), nullptr);
            return dialog && GetDlgItem(dialog, IDC_IFDEF_VALID_IF);
          }, 10000, "the #ifdef values dialog"))
        return;
      seen = text(dialog, IDC_IFDEF_VALID_DEFINE) + L"|" + text(dialog, IDC_IFDEF_INVALID_IF);
      // The line break is part of the test: it has to come back to the page inside the text, as
      // the two characters CR and LF.
      SetDlgItemTextW(dialog, IDC_IFDEF_VALID_IF, L"1\r\nVERSION>2");
      PostMessageW(dialog, WM_COMMAND, ending, 0);
    });
    EXPECT_EQ(ending, OpenIfdefValuesDialog(context, page));
    driver.Join();
    EXPECT_EQ("", driver.failures());
    EXPECT_EQ(L"DEBUG\r\nWIN32|0", seen) << "the page's lists shown";
    EXPECT_EQ(ending == IDOK ? L"1\r\nVERSION>2" : L"", text(page, IDC_IFDEF_VALID_IF));
    EXPECT_EQ(L"DEBUG\r\nWIN32", text(page, IDC_IFDEF_VALID_DEFINE));
  }
}

// "Multi line highlight property" over a list's rows: a click keeps the held row text and
// the summary in step with the whole entry; OK writes the edited row (its reserved escape
// byte as stored) and Cancel leaves it; with no row selected, a single-line entry needs no
// end string and is appended.
TEST_F(ConfigKit, TheMultiPropertyDialogEditsTheSelectedRow) {
  Bind(Backend::Registry, "configmultiprop");
  ListView view;
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildMultiEntry(entry, 3, 0x00010002, "/*", 2, "*/", 2);
  // The builder has no argument for this byte, and the dialog does not let the user change it
  // here, only shows it. It appears as 5C in the row and has to survive the editing.
  entry[MULTI_RESERVED_ESCAPE] = '\\';
  SetMultiRow(932, view.list, 0, entry);
  char stored[MULTI_ROW_BYTES];
  // The row's text as it stands before any dialog, which is what Cancel must leave behind.
  FormatMultiLine(entry, stored, sizeof stored);
  auto rowText = [&](int row) {
    uint8_t back[HILIGHT_ENTRY_BUFFER];
    char text[MULTI_ROW_BYTES] = "";
    GetMultiRow(932, view.list, row, back, text);
    return std::string(text);
  };
  auto dialogText = [](HWND dialog, int id) {
    char t[600] = "";
    GetDlgItemTextA(dialog, id, t, sizeof t);
    return std::string(t);
  };
  // BM_SETCHECK only changes the look of the button. The click sent after it makes the dialog take
  // the change into the entry it holds and renew the row text and the summary.
  auto tick = [](HWND dialog, int id) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
    SendClick(dialog, id);
  };
  // Stored choice of the dialog's size: 0 opens it compact. Set here because it outlives the
  // dialog, and the test goes through both sizes.
  SetEnvDword("HilightMultiPropEx", 0);
  for (int ending : {IDCANCEL, IDOK}) {
    SelectListRow(view.list, 0);
    DialogDriver driver([&](DialogDriver& d) {
      HWND dialog = nullptr;
      if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Multi line highlight property")); },
                     10000, "the multi-line property dialog"))
        return;
      // The first opening is compact; "&Option >>" expands it, and the next opening keeps that.
      const bool expanded = ending == IDOK;
      d.Check(IsWindowVisible(GetDlgItem(dialog, IDC_MP_SUMMARY)) == (expanded ? TRUE : FALSE), "the summary's place");
      if (!expanded) {
        // The height is measured on both sides of a sent click, so the dialog has finished
        // resizing at the second measurement.
        RECT before, after;
        GetWindowRect(dialog, &before);
        SendClick(dialog, IDC_MP_OPTION_BUTTON);
        GetWindowRect(dialog, &after);
        d.Check(after.bottom - after.top > before.bottom - before.top, "expanded is taller");
        d.Check(dialogText(dialog, IDC_MP_OPTION_BUTTON) == "&Option <<", dialogText(dialog, IDC_MP_OPTION_BUTTON));
      }
      d.Check(dialogText(dialog, IDC_MP_BEGIN) == "/*", "the begin string " + dialogText(dialog, IDC_MP_BEGIN));
      d.Check(dialogText(dialog, IDC_MP_SUMMARY) == "Include nest", "summary " + dialogText(dialog, IDC_MP_SUMMARY));
      d.Check(dialogText(dialog, IDC_MP_ESCAPE) == "\\", "the escape byte shown");
      d.Check(IsWindowEnabled(GetDlgItem(dialog, IDC_MP_INCLUDE_NEST)) != 0, "nesting offered to a plain entry");
      tick(dialog, IDC_MP_TWICE);
      // Only the third column has changed, from 00 to 02. The option word keeps its nesting bit,
      // 0x00010000, although the summary no longer mentions nesting and the box for it is
      // disabled.
      d.Check(dialogText(dialog, IDC_MP_ROW) == "0003,00010002,02,5C,00000002,\"/*\",00000002,\"*/\"",
              "the held row " + dialogText(dialog, IDC_MP_ROW));
      d.Check(dialogText(dialog, IDC_MP_SUMMARY) == "Twice end string", "summary " + dialogText(dialog, IDC_MP_SUMMARY));
      d.Check(!IsWindowEnabled(GetDlgItem(dialog, IDC_MP_INCLUDE_NEST)), "no nesting with a twice end string");
      // The strings are changed after the held row was compared, and no click follows. OK
      // therefore has to read the edits itself when it writes the row.
      SetDlgItemTextA(dialog, IDC_MP_BEGIN, "(*");
      SetDlgItemTextA(dialog, IDC_MP_END, "*)");
      PostMessageW(dialog, WM_COMMAND, ending, 0);
    });
    EXPECT_EQ(ending, OpenMultiPropertyDialog(context, view.parent, view.list, 932));
    driver.Join();
    EXPECT_EQ("", driver.failures());
    EXPECT_EQ(1, ListView_GetItemCount(view.list));
    // After Cancel the row is the text formatted at the start. After OK it has the repeat 02 and
    // the new strings, with the escape byte 5C and both flag words as they were.
    EXPECT_EQ(ending == IDOK ? "0003,00010002,02,5C,00000002,\"(*\",00000002,\"*)\"" : std::string(stored), rowText(0));
  }
  SelectListRow(view.list, -1);
  DialogDriver adder([&](DialogDriver& d) {
    HWND dialog = nullptr;
    if (!d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), L"Add multi line highlight")); }, 10000,
                   "the add caption"))
      return;
    SetDlgItemTextA(dialog, IDC_MP_BEGIN, "REM");
    // Unchecked by hand, since setting one button through a message does not clear the others; two
    // kinds would otherwise be checked together.
    SendDlgItemMessageW(dialog, IDC_MP_NORMAL, BM_SETCHECK, BST_UNCHECKED, 0);
    tick(dialog, IDC_MP_SINGLE_LINE);
    d.Check(!IsWindowEnabled(GetDlgItem(dialog, IDC_MP_END)), "a single line has no end string");
    d.Check(dialogText(dialog, IDC_MP_SUMMARY) == "Single line", "summary " + dialogText(dialog, IDC_MP_SUMMARY));
    SendDlgItemMessageW(dialog, IDC_MP_COLOR, CB_SETCURSEL, 2, 0);   // "Highlight1"
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, OpenMultiPropertyDialog(context, view.parent, view.list, 932));
  adder.Join();
  EXPECT_EQ("", adder.failures());
  ASSERT_EQ(2, ListView_GetItemCount(view.list));
  // The colour chosen gives attribute 4. The options are 3: the single-line bit 0 on top of the 2
  // a new entry starts with. That bit is why the empty end string, refused for other entries, is
  // accepted here.
  EXPECT_EQ("0004,00000003,00,00,00000002,\"REM\",00000002,\"\"", rowText(1));
  EXPECT_EQ(1, ListView_GetNextItem(view.list, -1, LVNI_SELECTED)) << "the new row selected";
}

// The List page's tree dialogs through its buttons: "P&roperty..." edits the selected row
// (a click keeps the held row and its summary in step; Cancel leaves the row, OK writes it
// and renumbers), a double click opens it too, "&Insert..." adds a row (a custom highlight
// with no box refused), and "Tree &method..." edits the page's viewing and column; OK
// stores what the dialogs wrote.
TEST_F(ConfigKit, TheListPagesTreeDialogs) {
  Bind(Backend::Registry, "configtreedialogs");
  SettingsPart* part = &kit.get()->config;
  ConfigFields& c = LiveSettings(context)->fields.config;
  c.HilightList = 0x10000;
  ClearTreeWords(part);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  // 0x102 is bit 8 and bit 1. Bit 1 is case sensitivity, which the edit further down takes away;
  // bit 8 goes with "open at create".
  BuildTreeEntry(entry, 0, 2, 0, 0x102, "one", "");
  AddTreeWord(part, entry);
  BuildTreeEntry(entry, 1, 3, 0, 0x102, "two", "");
  AddTreeWord(part, entry);
  c.more.DefaultTreeFlag = 0;
  // Opens the property dialog in its larger form, so that controls such as "Show line no" are
  // visible and can be checked.
  SetEnvDword("TreePropEx", 1);
  // All rows in their stored text form, each followed by a bar, so that one comparison covers the
  // number of rows, their order and their contents.
  auto rows = [](HWND list) {
    std::string s;
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
      char text[TREE_ROW_BYTES] = "";
      uint8_t e[HILIGHT_ENTRY_BUFFER];
      GetTreeRow(CP_ACP, list, i, e, text);
      s += std::string(text) + "|";
    }
    return s;
  };
  auto dialogText = [](HWND dialog, int id) {
    char t[600] = "";
    GetDlgItemTextA(dialog, id, t, sizeof t);
    return std::string(t);
  };
  auto tick = [](HWND dialog, int id, bool on) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    SendClick(dialog, id);
  };
  // Setting a combo's entry in code sends no notification either, so CBN_SELCHANGE follows for the
  // dialog to react to.
  auto choose = [](HWND dialog, int id, int item) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, item, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  };
  const std::string stored = "0000,0002,0000,00000000,00000102,\"one\",\"\"|0001,0003,0000,00000000,00000102,\"two\",\"\"|";
  DialogDriver driver([&](DialogDriver& d) {
    HWND frame = nullptr, page = nullptr;
    if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                   "the configuration dialog"))
      return;
    if (!d.WaitFor([&] { return (page = PageWith(frame, IDC_LIST_TREE_WORDS)) != nullptr; }, 5000, "the List page"))
      return;
    HWND list = GetDlgItem(page, IDC_LIST_TREE_WORDS);
    d.Check(rows(list) == stored, "the rows " + rows(list));
    for (int id : {IDC_LIST_TREE_PROPERTY, IDC_LIST_TREE_INSERT, IDC_LIST_TREE_METHOD})
      d.Check(IsWindowVisible(GetDlgItem(page, id)) && IsWindowEnabled(GetDlgItem(page, id)), "the tree's buttons");
    // Clicks a button of the page and waits for the dialog it opens. The click is posted, since
    // the page's handler stays in that dialog until it ends. Null means that it did not appear in
    // time; the wait has then noted the failure, and callers give up.
    auto open = [&](int button, const WCHAR* caption) {
      HWND dialog = nullptr;
      PostClick(page, button);
      d.WaitFor([&] { return (dialog = FindThreadDialog(d.dialogThread(), caption)) != nullptr; }, 10000,
                BoxUtf8(caption));
      return dialog;
    };
    // Ends a dialog and waits until its window is gone, so that the page's rows are not read while
    // the dialog still stands.
    auto end = [&](HWND dialog, int ending) {
      PostMessageW(dialog, WM_COMMAND, ending, 0);
      d.WaitFor([&] { return !IsWindow(dialog); }, 5000, "the dialog closed");
    };
    for (int ending : {IDCANCEL, IDOK}) {
      SelectListRow(list, 0);
      HWND dialog = open(IDC_LIST_TREE_PROPERTY, L"Tree property");
      if (!dialog) return;
      d.Check(dialogText(dialog, IDC_TP_STRING) == "one", "the string " + dialogText(dialog, IDC_TP_STRING));
      d.Check(IsDlgButtonChecked(dialog, IDC_TP_STRING_KIND) == BST_CHECKED, "kind String");
      d.Check(IsWindowEnabled(GetDlgItem(dialog, IDC_TP_REGEX)) && !IsWindowEnabled(GetDlgItem(dialog, IDC_TP_HIGHLIGHTED)),
              "a string's controls alone");
      d.Check(!IsWindowEnabled(GetDlgItem(dialog, IDC_TP_NO_INDENT)), "no indent box for a string");
      d.Check(SendDlgItemMessageW(dialog, IDC_TP_OPEN_CLOSE, CB_GETCURSEL, 0, 0) == 0, "open at create");
      d.Check(IsWindowVisible(GetDlgItem(dialog, IDC_TP_LINE_NO)) != 0, "\"Show line no\" shown");
      tick(dialog, IDC_TP_SAME_LEVEL, true);
      choose(dialog, IDC_TP_SHOWING, 3);   // "Hit only"
      // The two changes can be read off the option word: 0x0102 plus 0x2000 for "Same as previous
      // level" plus 0x0400 for "Hit only" gives 0x2502.
      d.Check(dialogText(dialog, IDC_PROP_ROW) == "0000,0002,0000,00000000,00002502,\"one\",\"\"",
              "the held row " + dialogText(dialog, IDC_PROP_ROW));
      d.Check(dialogText(dialog, IDC_PROP_SUMMARY) == "Same as previous level, Show hit only",
              "summary " + dialogText(dialog, IDC_PROP_SUMMARY));
      SetDlgItemTextA(dialog, IDC_TP_STRING, "Uno");
      SetDlgItemTextA(dialog, IDC_TP_GROUP, "G");
      // Taking case sensitivity away clears bit 1, so OK stores 0x2500 and not 0x2502, and it
      // stores the string in lower case: "Uno" becomes "uno".
      tick(dialog, IDC_TP_CASE, false);
      end(dialog, ending);
      // Cancel comes first and must leave both rows as stored. After OK only the first row
      // differs; "two" is numbered again and still gets level 1.
      d.Check(rows(list) == (ending == IDOK ? "0000,0002,0000,00000000,00002500,\"uno\",\"G\"|"
                                              "0001,0003,0000,00000000,00000102,\"two\",\"\"|"
                                            : stored),
              "after the property dialog: " + rows(list));
    }
    // A double click opens it over the selected row as well.
    SelectListRow(list, 1);
    // Static for the same reason as the right click in the word test: the posted message is read
    // later, through its address.
    static NMHDR doubleClick;
    doubleClick = {list, IDC_LIST_TREE_WORDS, static_cast<UINT>(NM_DBLCLK)};
    PostMessageW(page, WM_NOTIFY, IDC_LIST_TREE_WORDS, reinterpret_cast<LPARAM>(&doubleClick));
    HWND twice = nullptr;
    if (d.WaitFor([&] { return (twice = FindThreadDialog(d.dialogThread(), L"Tree property")) != nullptr; }, 10000,
                  "the property dialog of a double click")) {
      d.Check(dialogText(twice, IDC_TP_STRING) == "two", "the double-clicked row " + dialogText(twice, IDC_TP_STRING));
      d.Check(IsWindowEnabled(GetDlgItem(twice, IDC_TP_NO_INDENT)) != 0, "the indent box for a line top");
      end(twice, IDCANCEL);
    }

    HWND adder = open(IDC_LIST_TREE_INSERT, L"Add Tree");
    if (!adder) return;
    d.Check(IsDlgButtonChecked(adder, IDC_TP_LINE_TOP) == BST_CHECKED && IsDlgButtonChecked(adder, IDC_TP_CASE) == BST_CHECKED,
            "a new definition: a case-sensitive line top");
    ChooseRadio(adder, IDC_TP_HILIGHT);
    choose(adder, IDC_TP_HIGHLIGHTED, 11);   // "Custom"
    d.Check(IsWindowEnabled(GetDlgItem(adder, IDC_TP_CUSTOM_URL)) && !IsWindowEnabled(GetDlgItem(adder, IDC_TP_STRING)),
            "the custom boxes in the string's place");
    // The wait below is for the refusal, so earlier texts must not count.
    boxes.Clear();
    PostMessageW(adder, WM_COMMAND, IDOK, 0);
    d.WaitFor([&] { return boxes.Count() > 0; }, 5000, "the refusal of an empty custom");
    d.Check(boxes.Last() == "No selection of custom.", "the refusal: " + boxes.Last());
    d.Check(IsWindow(adder) && ListView_GetItemCount(list) == 2, "the dialog stays and nothing is added");
    tick(adder, IDC_TP_CUSTOM_LINE1 + 1, true);   // "Highlight line 2"
    tick(adder, IDC_TP_CUSTOM_URL, true);
    end(adder, IDOK);
    // The fourth column holds the custom choices, one bit for each ticked box: 0x88 is the two
    // that were ticked. The level is 2, since the new row comes after two rows that stand at 0 and
    // 1; the kind is 0 and both strings are empty.
    d.Check(rows(list).find("0002,0000,0000,00000088,00000102,\"\",\"\"|") != std::string::npos, "added " + rows(list));
    d.Check(ListView_GetNextItem(list, -1, LVNI_SELECTED) == 2, "the new row selected");

    // "Tree method": Cancel keeps the page's column; a column above 63 is 63; unchecked is 0.
    auto column = [&] { return GetDlgItemInt(page, IDC_LIST_INVALID_COLUMN, nullptr, FALSE); };
    // Cancel first again, so that the page still shows its own column of 0 after it. In the second
    // round the same input is confirmed, and the typed 70 arrives as 63.
    for (int ending : {IDCANCEL, IDOK}) {
      HWND method = open(IDC_LIST_TREE_METHOD, L"Tree method");
      if (!method) return;
      d.Check(IsDlgButtonChecked(method, IDC_TM_INVALID) == BST_UNCHECKED && !IsWindowEnabled(GetDlgItem(method, IDC_TM_COLUMN)),
              "no column: unchecked and its edit disabled");
      d.Check(IsDlgButtonChecked(method, IDC_TM_ABSOLUTE) == BST_CHECKED, "absolute, as stored");
      tick(method, IDC_TM_INVALID, true);
      d.Check(IsWindowEnabled(GetDlgItem(method, IDC_TM_COLUMN)) != 0, "the column edit follows its box");
      SetDlgItemTextW(method, IDC_TM_COLUMN, L"70");
      ChooseRadio(method, IDC_TM_RELATIVE);
      tick(method, IDC_TM_FOUND_TOO, false);
      end(method, ending);
      d.Check(column() == (ending == IDOK ? 63u : 0u), "the page's column " + std::to_string(column()));
      d.Check(IsDlgButtonChecked(page, IDC_LIST_RELATIVE) == (ending == IDOK ? BST_CHECKED : BST_UNCHECKED),
              "the page's viewing");
      d.Check(IsDlgButtonChecked(page, IDC_LIST_FOUND_TOO) == (ending == IDOK ? BST_UNCHECKED : BST_CHECKED),
              "the page's \"Hili&ght including found string\"");
    }
    // A third opening, now over a page whose column is 63: the box has to be checked this time.
    // Taking the check away must write 0, whatever number still stands in the edit.
    HWND method = open(IDC_LIST_TREE_METHOD, L"Tree method");
    if (!method) return;
    d.Check(IsDlgButtonChecked(method, IDC_TM_INVALID) == BST_CHECKED, "a column: checked");
    tick(method, IDC_TM_INVALID, false);
    end(method, IDOK);
    d.Check(column() == 0, "unchecked writes 0");
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_LIST));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  // The definitions as the live record has them after OK, in the form the page's rows had, so that
  // the two can be compared by eye when the test fails.
  std::string back;
  for (const uint8_t* e = NextTreeWord(LiveSettings(context), nullptr); e; e = NextTreeWord(LiveSettings(context), e)) {
    char line[TREE_ROW_BYTES];
    FormatTreeLine(e, line, sizeof line);
    back += std::string(line) + "|";
  }
  // Relative viewing sets option bit 4 of every definition; the column is 0. A first row
  // keeps no previous level: the next row is the next level.
  EXPECT_EQ("0000,0002,0000,00000000,00002510,\"uno\",\"G\"|0001,0003,0000,00000000,00000112,\"two\",\"\"|"
            "0002,0000,0000,00000088,00000112,\"\",\"\"|",
            back);
  // Bit 31 is set when found strings are left out, the opposite of the page's box, which was
  // unchecked in the "Tree method" dialog.
  EXPECT_NE(0u, LiveSettings(context)->fields.config.HilightList & (1u << 31)) << "found strings left out";
}

// A tab colour of the configuration with a tab drawing that cannot show it: OK asks whether
// the drawing is to become "Line"; Yes makes it so once the dialog has closed, No keeps it.
TEST_F(ConfigKit, ATabColourAsksForATabDrawingThatShowsIt) {
  // No comes first, then Yes, each with a store of its own name, so that the first round leaves
  // nothing behind that the second could find.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Bind(Backend::Registry, yes ? "configtabyes" : "configtabno");
    SettingsRecord* live = LiveSettings(context);
    // Slot 52 gets plain colours of its own, which makes it a tab colour the drawing would have to
    // show.
    live->fields.config.Colors[52] = {0x0000FF, 0xFFFFFF, 0};
    // The drawing is the low byte only, so the rest of the word is kept. 3 is one that cannot show
    // the colour, which is what brings up the question.
    live->fields.env.TabEditExWord = (live->fields.env.TabEditExWord & ~0xFFu) | 3;   // "Classic"
    live->fields.env.TabEdit &= ~2u;
    boxes.Clear();
    boxes.Next({yes ? IDYES : IDNO});
    SetConfigPreSelect(7);
    DialogDriver driver([&](DialogDriver& d) {
      HWND frame = nullptr;
      if (!d.WaitFor([&] { return (frame = FindThreadDialog(d.dialogThread(), kCaption)) != nullptr; }, 10000,
                     "the configuration dialog"))
        return;
      // OK is posted only when the Design page exists, because that page holds the colours that OK
      // works with.
      if (!d.WaitFor([&] { return PageWith(frame, IDC_DESIGN_LIST) != nullptr; }, 5000, "the Design page")) return;
      PostMessageW(frame, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(1, OpenConfigDialog(context, nullptr, CONFIG_PAGE_LAST_SHOWN));
    driver.Join();
    EXPECT_EQ("", driver.failures());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Text(0).find("If you want to Set Tab-color")) << boxes.Text(0);
    // The low byte alone again: 1 is "Line", after Yes; 3 is the "Classic" set above, which No
    // must leave. It is read after the dialog has returned, since the change is made only then.
    EXPECT_EQ(yes ? 1u : 3u, live->fields.env.TabEditExWord & 0xFF);
    UnbindTestBackend();
    bound = false;
  }
}
