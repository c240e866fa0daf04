// The environment dialog's Convert page on the filter libraries of the program folder:
// the default library's version, a library's filters checked by its stored flags, the
// flags after a toggle, the order, Remove and Reset, a 32-bit library with and without
// the 32-bit option; and the page's rules as tables.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <memory>
#include <string>

#include "config/EnvSettings.h"
#include "config/SettingsRecord.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/EnvConvertPage.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/Bridge.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "platform/tests/MarkedLibrary.h"

namespace {

TEST(ConvertPageRules, VersionTexts) {
  struct Case {
    uint32_t version;
    const char* want;
  } cases[] = {
      {0x10004, "m Version: 1.04"},
      {0x10000 | 515, "m Version: 1.23"},   // 515 is at least 256: 2 x 10 + 3
      {0x20000 | 0x1FF, "m Version: 2.25"},   // 1 x 10 + 0xF
      {0x3000A, "m Version: 3.10"},
  };
  for (const Case& c : cases) {
    char out[64];
    ConvertVersionText(out, sizeof out, "m", c.version);
    EXPECT_STREQ(c.want, out) << std::hex << c.version;
  }
}

TEST(ConvertPageRules, ChosenModulesAreListedRelativeToTheProgramFolder) {
  struct Case {
    const char* chosen;
    const char* want;   // null: refused
  } cases[] = {
      {"C:\\prog\\x.twf64", "x.twf64"},
      {"c:\\PROG\\Sub\\y.twf", "Sub\\y.twf"},
      {"C:\\other\\x.twf64", nullptr},
      {"C:\\prog\\..\\x.twf64", nullptr},
      {"C:\\program\\x.twf64", nullptr},   // another folder that starts with the same letters
  };
  for (const Case& c : cases) {
    char out[MAX_PATH] = "";
    const int listed = ConvertModuleListName("C:\\prog\\", c.chosen, out, sizeof out);
    EXPECT_EQ(c.want != nullptr, listed != 0) << c.chosen;
    if (c.want) {
      EXPECT_STREQ(c.want, out) << c.chosen;
    }
  }
}

TEST(ConvertPageRules, FlagsAreCutToTheFilters) {
  char out[CONVERT_MAX_FLAGS + 1];
  ConvertFlagsForFilters("1011", 3, out);
  EXPECT_STREQ("101", out);
  ConvertFlagsForFilters("10", 3, out);
  EXPECT_STREQ("10", out) << "a short string stays: filters past it are checked";
  ConvertFlagsForFilters(std::string(40, '1').c_str(), 40, out);
  EXPECT_EQ(std::string(CONVERT_MAX_FLAGS, '1'), out);
}

std::string BinFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *strrchr(path, '\\') = 0;
  return path;
}

class ConvertPage : public ::testing::Test {
 protected:
  void SetUp() override { Begin(Backend::Registry); }
  void TearDown() override { End(); }
  void Begin(Backend backend) {
    ASSERT_TRUE(BindTestBackend(backend, "convertpage"));
    kit.reset(new KitInstance);
    LoadEnvSettings(&kit->get()->config);
  }
  void End() {
    if (page) DestroyWindow(page);
    page = nullptr;
    StopBridgeProcess();
    kit.reset();
    UnbindTestBackend();
  }
  // The record's modules: (name, flags) pairs, "" the default library.
  void Modules(std::initializer_list<std::pair<const char*, const char*>> modules) {
    SettingsRecord& r = kit->get()->config.live;
    if (r.filterAddins) TW_FREE(r.filterAddins);
    r.filterAddinCount = static_cast<int>(modules.size());
    r.filterAddins = static_cast<FilterAddinEntry*>(
        TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterAddinEntry) * modules.size()));
    int i = 0;
    for (const auto& m : modules) {
      strcpy(r.filterAddins[i].path, m.first);
      r.filterAddins[i].nameLength = static_cast<int32_t>(strlen(m.second));
      memcpy(r.filterAddins[i].name, m.second, strlen(m.second));
      ++i;
    }
  }
  void Open() {
    page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ENV_CONVERT), parent, ProcedureOf(),
                              reinterpret_cast<LPARAM>(kit->get()));
    ASSERT_NE(nullptr, page);
  }
  static DLGPROC ProcedureOf() {
    const PageTableEntry* table = EnvPageTable();
    for (int i = 0; i < ENV_PAGE_COUNT; ++i)
      if (table[i].templateId == IDD_ENV_CONVERT) return table[i].procedure;
    return nullptr;
  }
  void Select(int module) {
    SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_SETCURSEL, module, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_MODULES, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_CONVERT_MODULES)));
  }
  void Press(int button) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, button)));
  }
  std::string Text(int control, int item = -1) {
    WCHAR wide[400] = L"";
    if (item < 0) GetDlgItemTextW(page, control, wide, 400);
    else SendDlgItemMessageW(page, control, LB_GETTEXT, item, reinterpret_cast<LPARAM>(wide));
    char narrow[400];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
  }
  // The modules' names in the list, with the default library's text.
  std::string ModuleList() {
    std::string all;
    const int n = static_cast<int>(SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) all += (i ? "|" : "") + Text(IDC_CONVERT_MODULES, i);
    return all;
  }
  // The filters listed, each with "+" checked or "-" not.
  std::string Filters() {
    std::string all;
    const int n = static_cast<int>(SendDlgItemMessageW(page, IDC_CONVERT_FILTERS, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      all += (i ? " " : "") + Text(IDC_CONVERT_FILTERS, i) +
             (SendDlgItemMessageW(page, IDC_CONVERT_FILTERS, LB_GETITEMDATA, i, 0) ? "+" : "-");
    return all;
  }
  void Toggle(int filter) {
    HWND list = GetDlgItem(page, IDC_CONVERT_FILTERS);
    SendMessageW(list, LB_SETCURSEL, filter, 0);
    ToggleCheckListItem(list);
  }
  // The record after OK: "name:flags" per module.
  std::string Stored() {
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    const SettingsRecord& r = kit->get()->config.live;
    std::string all;
    for (int i = 0; i < r.filterAddinCount; ++i)
      all += std::string(i ? "|" : "") + r.filterAddins[i].path + ":" +
             std::string(r.filterAddins[i].name, static_cast<size_t>(r.filterAddins[i].nameLength));
    return all;
  }
  void WorkThePage();
  std::unique_ptr<KitInstance> kit;
  PageParent parent;
  HWND page = nullptr;
};

TEST_F(ConvertPage, ModulesTheirFiltersAndFlags) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    End();
    Begin(backend);
    Modules({{"", ""}, {"TwTestFilter", "10"}});
    SettingsPart* part = &kit->get()->config;
    CopySettingsRecord(&part->live, &part->snapshot, part);
    WorkThePage();
    // What OK left in the record is what the environment's saving stores and the next
    // editor's loading reads.
    SaveEnvironmentChanges(part);
    KitInstance next;
    LoadEnvSettings(&next.get()->config);
    const SettingsRecord& r = next.get()->config.live;
    ASSERT_EQ(2, r.filterAddinCount);
    EXPECT_STREQ("TwTestFilter", r.filterAddins[0].path);
    EXPECT_EQ("101", std::string(r.filterAddins[0].name, static_cast<size_t>(r.filterAddins[0].nameLength)));
    EXPECT_STREQ("", r.filterAddins[1].path);
  }
}

void ConvertPage::WorkThePage() {
  Open();
  EXPECT_EQ("(default convert)|TwTestFilter", ModuleList());
  EXPECT_EQ("TwFilter.twf64 Version: 1.04", Text(IDC_CONVERT_VERSION));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CONVERT_REMOVE))) << "the default library stays";
  EXPECT_GT(SendDlgItemMessageW(page, IDC_CONVERT_FILTERS, LB_GETCOUNT, 0, 0), 5);

  Select(1);
  // The third filter lies past the stored flags: it is checked.
  EXPECT_EQ("Upper+ Twice- Nothing+", Filters());
  EXPECT_EQ("", Text(IDC_CONVERT_VERSION)) << "a library without a version tells none";
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CONVERT_REMOVE)));
  Toggle(2);
  Toggle(2);
  EXPECT_EQ("Upper+ Twice- Nothing+", Filters());
  // Moved up past the default library, which can be moved too.
  Press(IDC_CONVERT_UP);
  EXPECT_EQ("TwTestFilter|(default convert)", ModuleList());
  EXPECT_EQ(0, SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_GETCURSEL, 0, 0));
  Press(IDC_CONVERT_UP);   // at the top already
  EXPECT_EQ("TwTestFilter|(default convert)", ModuleList());
  EXPECT_EQ("TwTestFilter:101|:", Stored());
  DestroyWindow(page);
  page = nullptr;
}

TEST_F(ConvertPage, RemoveAndReset) {
  Modules({{"", "1"}, {"TwTestFilter", ""}, {"tw-no-such-module", ""}});
  Open();
  Select(2);
  EXPECT_EQ("Load module error.", Text(IDC_CONVERT_VERSION)) << "it stays in the list all the same";
  EXPECT_EQ("", Filters());
  Select(0);
  Press(IDC_CONVERT_REMOVE);
  EXPECT_EQ("(default convert)|TwTestFilter|tw-no-such-module", ModuleList()) << "the default library is not removed";
  Select(1);
  Press(IDC_CONVERT_REMOVE);
  EXPECT_EQ("(default convert)|tw-no-such-module", ModuleList());
  EXPECT_EQ(0, SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_GETCURSEL, 0, 0));
  SendMessageW(page, WMX_PAGE_RESET, 0, 0);
  EXPECT_EQ("(default convert)", ModuleList());
  EXPECT_EQ(":", Stored());
}

TEST_F(ConvertPage, A32BitModuleNeedsThe32BitOption) {
  // The default library with the x86 machine in its header, as a ".twf" of the program
  // folder: the bridge's helper loads it.
  const std::string name = "tw-convert32-" + std::to_string(GetCurrentProcessId()) + ".twf";
  const std::string path = BinFolder() + "\\" + name;
  ASSERT_TRUE(CopyAsX86Library(BinFolder() + "\\TwFilter.twf64", path));
  for (int option : {0, 1}) {
    SCOPED_TRACE(option ? "32-bit option on" : "32-bit option off");
    kit->get()->config.live.fields.env.X64 = option ? 2 : 0;
    Modules({{"", ""}, {name.c_str(), ""}});
    Open();
    Select(1);
    if (option) {
      EXPECT_EQ(name + " Version: 1.04 (32bit)", Text(IDC_CONVERT_VERSION));
      EXPECT_GT(SendDlgItemMessageW(page, IDC_CONVERT_FILTERS, LB_GETCOUNT, 0, 0), 5);
    } else {
      EXPECT_EQ("Cannot load 32bit twf", Text(IDC_CONVERT_VERSION));
    }
    EXPECT_EQ(0, IsBridgeAlive()) << "the look at the module left the helper running";
    DestroyWindow(page);
    page = nullptr;
  }
  DeleteFileA(path.c_str());
}

}  // namespace
