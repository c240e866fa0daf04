// The window's file-dialog host: the shared histories reach the history combo boxes
// through it, and the dialogs see the window's document and settings.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "window/WindowParts.h"
#include "platform/HistoryList.h"
#include "shell/SharedMemLink.h"
#include "files/HistoryCombo.h"
#include "text/tests/TextTestSupport.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "files/FileDialogIds.h"
#include "files/FileDialogInt.h"
#include "platform/ShellServices.h"
#include "app/InstanceLife.h"
#include "app/tests/LocalInstance.h"

namespace {

// An instance with a view block of its own (and no helper block: the dialogs then keep
// their own filter and folder texts).
struct HostFixture : LocalInstance {
  HostFixture() : LocalInstance(0) {
    HistoryInit(ShareSearchHistory(view()));
    HistoryInit(ShareFileHistory(view()));
    instance->shared.link.view = view();
  }
  void Add(HistoryRef list, const wchar_t* text) {
    uint8_t rec[600];
    int n = static_cast<int>(wcslen(text));
    ASSERT_NE(0u, HistoryMakeStringRecord(rec, reinterpret_cast<const uint16_t*>(text), n, 0));
    ASSERT_EQ(1, HistoryInsert(list, rec, 0, 20, 0, 1));
  }
};

std::vector<std::wstring> Rows(HWND combo) {
  std::vector<std::wstring> rows;
  int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[300] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

TEST(FileDialogHost, HistoryCombosReadAndChangeTheSharedHistories) {
  HostFixture f;
  HistoryRef search = ShareSearchHistory(f.view());
  f.Add(search, L"older");
  f.Add(search, L"newest");
  FillFileDialogHost(f.instance.get(), &f.instance->fileDialogHost);
  HistoryAccess* h = f.instance->fileDialogHost.histories;
  ASSERT_EQ(&f.instance->histories, h);

  HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_POPUP | CBS_DROPDOWN, 0, 0, 300, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, combo);
  FillHistoryCombo(combo, h, HISTORY_LIST_SEARCH, HISTORY_ROW_WHOLE);
  EXPECT_EQ((std::vector<std::wstring>{L"newest", L"older"}), Rows(combo));
  DestroyWindow(combo);

  // Pinning and deleting through the access change the records every window shares.
  ASSERT_EQ(1, h->lock(h, HISTORY_LIST_SEARCH));
  h->setFlags(h, HISTORY_LIST_SEARCH, 1, HISTORY_PIN);
  h->remove(h, HISTORY_LIST_SEARCH, 0);
  h->unlock(h, HISTORY_LIST_SEARCH);
  ASSERT_EQ(1, HistoryCount(search));
  EXPECT_EQ(HISTORY_PIN, HistoryRecordFlags(HistoryGetAt(search, 0)));
  EXPECT_EQ(1, h->count(h, HISTORY_LIST_SEARCH));
  EXPECT_EQ(0, h->count(h, HISTORY_LIST_REPLACE)) << "an empty shared list";

  // Out of range rows read as empty; a window not linked to the blocks has no histories.
  wchar_t text[8] = L"x";
  EXPECT_EQ(0, h->text(h, HISTORY_LIST_SEARCH, 5, text, 8));
  EXPECT_EQ(L'\0', text[0]);
  f.instance->shared.link.view = nullptr;
  EXPECT_EQ(0, h->count(h, HISTORY_LIST_SEARCH));
  EXPECT_EQ(0, h->lock(h, HISTORY_LIST_SEARCH));
}

TEST(FileDialogHost, TheDialogsSeeTheWindowsDocumentAndSettings) {
  HostFixture f;
  EditorInstance* i = f.instance.get();
  strcpy(i->edit.docPath, "C:\\work\\a.cpp");
  i->edit.docKind = 0;
  i->edit.encodeByte = 0x40 | 3;
  i->edit.readOnly = 1;
  strcpy(i->currentDirectory, "C:\\work");
  FillFileDialogHost(i, &i->fileDialogHost);
  FileDialogHost* host = &i->fileDialogHost;
  EXPECT_EQ(host, i->fileDialog.host);
  EXPECT_EQ(&i->config, host->settings);
  EXPECT_EQ(i->currentDirectory, host->currentDirectory);
  ASSERT_NE(nullptr, host->document);
  FileDialogDocument doc;
  host->document(host, &doc);
  EXPECT_STREQ("C:\\work\\a.cpp", doc.name);
  EXPECT_EQ(0, doc.state);
  EXPECT_EQ(0x43, doc.encode);
  EXPECT_EQ(3, doc.effectiveKind);
  EXPECT_EQ(0, doc.editable);
  // The generation the commands choose by is the window's live "OpenDlg" setting.
  i->config.live.fields.env.OpenDlgKind = 1;
  EXPECT_EQ(1, OpenDialogType(&i->fileDialog));
  EXPECT_EQ(FDROUTE_OWN_MULTI, FileDialogRouteFor(OpenDialogType(&i->fileDialog), FDMODE_OPEN));
}

// The rows the name proposal and the lost-character search read: the document's text, the
// last row without its "[EOF]".
TEST(FileDialogHost, RowsAreTheDocumentsTextWithoutTheEndMark) {
  HostFixture f;
  TestDoc doc;
  doc.AppendText("first\nsecond\n");
  f.instance->view.text = doc.t;
  FillFileDialogHost(f.instance.get(), &f.instance->fileDialogHost);
  FileDialogHost* host = &f.instance->fileDialogHost;
  EXPECT_EQ(doc.t->textBase, f.instance->fileDialog.textBase);
  std::vector<std::string> rows;
  for (uint32_t r = 0; r < host->rowCount(host); ++r) {
    const char* bytes = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(1, host->rowText(host, r, &bytes, &length));
    rows.emplace_back(bytes, length);
  }
  EXPECT_EQ((std::vector<std::string>{"first", "second", ""}), rows);
  const char* bytes = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(0, host->rowText(host, host->rowCount(host), &bytes, &length));
  f.instance->view.text = nullptr;
  EXPECT_EQ(0u, host->rowCount(host));
}

// The file dialogs' folder menu and their look-up of a bare ".mac" name reach the macro and
// settings folders through the window: an empty setting is the program folder, a set one
// is taken as the program finds it.
TEST(FileDialogHost, TheFolderMenuOpensTheMacroAndSettingsFolders) {
  BindSystemRegistryApi();
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestFileDialogHost");
  SetSettingsRootPathForTest("Software\\TwTestFileDialogHost\\");
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string macros = std::string(temp) + "tw-fdhost-macros", settings = std::string(temp) + "tw-fdhost-settings";
  CreateDirectoryA(macros.c_str(), nullptr);
  CreateDirectoryA(settings.c_str(), nullptr);
  char program[MAX_PATH];
  GetProgramFolder(program);
  std::string programFolder = program;
  if (!programFolder.empty() && programFolder.back() == '\\') programFolder.pop_back();

  HostFixture f;
  struct Case {
    const char* macroSetting;
    const char* settingsSetting;
    std::string macroFolder, settingsFolder;
  } cases[] = {
      {"", "", programFolder, programFolder},
      {macros.c_str(), settings.c_str(), macros, settings},
  };
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  for (const Case& c : cases) {
    snprintf(f.instance->config.live.fields.env.MacroPath, sizeof f.instance->config.live.fields.env.MacroPath, "%s",
             c.macroSetting);
    WriteSettingPathValue(&f.instance->config, c.settingsSetting);
    FillFileDialogHost(f.instance.get(), &f.instance->fileDialogHost);
    char folder[1040] = "";
    ASSERT_EQ(1, FolderShortcutPath(&f.instance->fileDialog, IDM_FD_MACRO_FOLDER, folder)) << c.macroSetting;
    EXPECT_EQ(0, lstrcmpiA(c.macroFolder.c_str(), folder)) << "macro folder " << folder;
    ASSERT_EQ(1, FolderShortcutPath(&f.instance->fileDialog, IDM_FD_SETTINGS_FOLDER, folder)) << c.settingsSetting;
    EXPECT_EQ(0, lstrcmpiA(c.settingsFolder.c_str(), folder)) << "settings folder " << folder;
  }
  char after[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, after);
  EXPECT_STREQ(before, after) << "finding the folders moved the current directory";
  RemoveDirectoryA(macros.c_str());
  RemoveDirectoryA(settings.c_str());
  SetSettingsRootPathForTest(nullptr);
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestFileDialogHost");
}

}  // namespace
