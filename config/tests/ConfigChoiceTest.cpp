#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "config/ConfigChoice.h"
#include "config/DefaultConfigs.h"
#include "config/FileTypeConfig.h"
#include "config/HilightText.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "config/tests/FileTypeTestSupport.h"

namespace {

class ConfigChoiceTest : public FileTypeFixture {
 protected:
  std::vector<std::string> Subkeys(const char* path) {
    std::vector<std::string> out;
    HKEY key = OpenSettingsKey(path, 0);
    if (!key) return out;
    char name[300];
    for (DWORD i = 0; RegistryApi.EnumKey(key, i, name, sizeof(name)) == ERROR_SUCCESS; i++) out.push_back(name);
    CloseSettingsKey(key);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Association(const char* keyName) {
    HKEY key = OpenSettingsKey(keyName, 0);
    if (!key) return "<none>";
    char value[300] = "";
    ReadSettingString(key, nullptr, value, sizeof(value));
    CloseSettingsKey(key);
    return value;
  }
  std::string NameFor(int code, const char* ext) {
    char name[CONFIG_NAME_BYTES];
    ConfigKeyForDocument(part, code, ext, name);
    return name;
  }
  void SetAssociation(const char* keyName, const char* value) {
    HKEY key = OpenSettingsKey(keyName, 1);
    WriteSettingString(key, nullptr, value);
    CloseSettingsKey(key);
  }
};

const std::vector<std::string> kFirstStartConfigs = {"C source file", "HTML file", "Perl", "Text file"};

TEST_F(ConfigChoiceTest, FirstStartCreatesTheBuiltInsForABuiltInExtension) {
  g_testExtension = ".cpp";
  SwitchDocumentConfig(part, 0, ".cpp", 0);
  EXPECT_EQ(kFirstStartConfigs, Subkeys("Config"));
  const char* const exts[] = {".cpp", ".c", ".h", ".cs", ".html", ".htm", ".pl", ".pm"};
  const char* const configs[] = {"C source file", "C source file", "C source file", "C source file",
                                 "HTML file", "HTML file", "Perl", "Perl"};
  for (int i = 0; i < 8; i++) EXPECT_EQ(configs[i], Association(exts[i])) << exts[i];
  const ConfigFields& c = part->live.fields.config;
  EXPECT_EQ(4, c.TabWidth);
  EXPECT_EQ(200, c.WrapColumn);
  EXPECT_EQ(1, c.more.ShowLineNo);
  EXPECT_EQ(5, c.HilightType);
  EXPECT_EQ(1, c.HilightMode);
  EXPECT_EQ(0x000080u, c.CurLineColorEx);
  // The built-ins are saved without bit 12 of the tab mode.
  HKEY key = OpenSettingsKey("Config\\C source file", 0);
  EXPECT_EQ(0u, QuerySettingDword(key, "TabMode", 0) & 0x1000u);
  CloseSettingsKey(key);
  // The C configuration carries the shipped C words.
  std::vector<std::string> words = WordsOf(&part->live);
  EXPECT_GT(words.size(), 200u);
  for (const char* w : {"1:while", "1:#define", "3:memcpy"})
    EXPECT_NE(words.end(), std::find(words.begin(), words.end(), w)) << w;
  EXPECT_EQ(0u, boxes->Count());
  // A second lookup creates nothing more.
  EXPECT_EQ("HTML file", NameFor(0, ".HTM"));
  EXPECT_EQ(kFirstStartConfigs, Subkeys("Config"));
}

TEST_F(ConfigChoiceTest, AMissingShippedDefinitionIsReportedAndTheConfigurationSavedWithoutWords) {
  part->host.loadBuiltinHilight = [](const SettingsHost*, SettingsPart* p, int, const char*) { LoadBuiltinHilight(p, 0, "no-such.hilight"); };
  NameFor(0, ".c");
  part->host.loadBuiltinHilight = nullptr;
  ASSERT_NE(0u, boxes->Count());
  EXPECT_NE(std::string::npos, boxes->Text(0).find("File not found."));
  g_testExtension = ".c";
  LoadFileTypeConfig(part, 0, "C source file", 0, 1);
  EXPECT_EQ(nullptr, NextHilightWord(&part->live, nullptr));
}

TEST_F(ConfigChoiceTest, ThePerlBuiltInCarriesTheSetupProgramsWords) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  SetSetupProgramPathForTest(self);
  g_testExtension = ".pl";
  SwitchDocumentConfig(part, 0, ".pl", 0);
  SetSetupProgramPathForTest(nullptr);
  EXPECT_EQ(9, part->live.fields.config.HilightType);
  std::vector<std::string> words = WordsOf(&part->live);
  EXPECT_NE(words.end(), std::find(words.begin(), words.end(), "1:chomp"));
}

TEST_F(ConfigChoiceTest, CreatingTheBuiltInsLeavesTheWindowsConfigurationAlone) {
  g_testExtension = ".txt";
  part->live.fields.config.TabWidth = 3;
  strcpy(part->live.fields.config.FontFace, "Mine");
  AddHilightWord(part, 1, "mine");
  part->live.fields.env.CacheMax = 77;
  EXPECT_EQ("Perl", NameFor(0, ".pm"));
  EXPECT_EQ(3, part->live.fields.config.TabWidth);
  EXPECT_STREQ("Mine", part->live.fields.config.FontFace);
  EXPECT_EQ(std::vector<std::string>({"1:mine"}), WordsOf(&part->live));
  EXPECT_EQ(77, part->live.fields.env.CacheMax);
}

TEST_F(ConfigChoiceTest, AMalformedShippedDefinitionIsReportedAndNoneOfItsWordsKept) {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder(self, n);
  folder = folder.substr(0, folder.find_last_of('\\') + 1);
  std::string bad = folder + "tw-malformed-test.hilight";
  HANDLE file = CreateFileA(bad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  const char text[] = "1,good\r\nno comma here\r\n1,later\r\n";
  DWORD wrote;
  WriteFile(file, text, sizeof(text) - 1, &wrote, nullptr);
  CloseHandle(file);
  part->host.loadBuiltinHilight = [](const SettingsHost*, SettingsPart* p, int, const char*) {
    LoadBuiltinHilight(p, 0, "tw-malformed-test.hilight");
  };
  NameFor(0, ".c");
  part->host.loadBuiltinHilight = nullptr;
  DeleteFileA(bad.c_str());
  ASSERT_NE(0u, boxes->Count());
  EXPECT_NE(std::string::npos, boxes->Text(0).find(" - file format invalid."));
  EXPECT_NE(std::string::npos, boxes->Text(0).find("tw-malformed-test.hilight"));
  g_testExtension = ".c";
  LoadFileTypeConfig(part, 0, "C source file", 0, 1);
  EXPECT_EQ(nullptr, NextHilightWord(&part->live, nullptr));
}

TEST_F(ConfigChoiceTest, TheHtmlBuiltInWrapsAutomatically) {
  NameFor(0, ".htm");
  g_testExtension = ".htm";
  LoadFileTypeConfig(part, 0, "HTML file", 0, 1);
  EXPECT_EQ(80, part->live.fields.config.WrapColumn);
  EXPECT_EQ(1, part->live.fields.config.AutoAdjustOrikaeshi);
  EXPECT_EQ(1, part->live.fields.config.more.ShowLineNo);
}

TEST_F(ConfigChoiceTest, OrdinaryExtensionsAndSpecialKindsCreateNothing) {
  struct Case {
    int code;
    const char* ext;
  } const cases[] = {{0, ".txt"}, {0, ""}, {0, nullptr}, {DOC_TYPE_GREP, nullptr}, {DOC_TYPE_EXE_RESULT, nullptr}};
  for (const Case& k : cases) {
    EXPECT_EQ("", NameFor(k.code, k.ext));
    EXPECT_TRUE(Subkeys(nullptr).empty());
  }
  g_testExtension = ".txt";
  SwitchDocumentConfig(part, 0, ".txt", 0);
  EXPECT_TRUE(Subkeys(nullptr).empty());
  EXPECT_EQ(8, part->live.fields.config.TabWidth);
}

TEST_F(ConfigChoiceTest, ExtensionsAreMatchedWithoutCase) {
  NameFor(0, ".c");
  EXPECT_EQ("C source file", NameFor(0, ".CPP"));
  SetAssociation(".Txt", "Text file");
  EXPECT_EQ("Text file", NameFor(0, ".tXT"));
}

TEST_F(ConfigChoiceTest, RemovedAssociationIsNotRecreated) {
  NameFor(0, ".c");
  WriteAssociation(part, 0, ".c", "");
  EXPECT_EQ("", Association(".c"));   // the key stays, empty
  EXPECT_EQ("", NameFor(0, ".c"));
  WriteAssociation(part, 0, ".txt", "Text file");
  WriteAssociation(part, 0, ".txt", nullptr);
  EXPECT_EQ("<none>", Association(".txt"));
  // Without the key at all, an existing Config means no second first start.
  HKEY product = OpenSettingsKey(nullptr, 0);
  RegistryDeleteKeyTree(product, ".h");
  CloseSettingsKey(product);
  EXPECT_EQ("", NameFor(0, ".h"));
  EXPECT_EQ("<none>", Association(".h"));
}

TEST_F(ConfigChoiceTest, BinaryModeDocumentsGetTheirOwnConfiguration) {
  g_testExtension = nullptr;
  g_testCode = DOC_TYPE_BINARY;
  char name[CONFIG_NAME_BYTES];
  DocumentConfigName(part, name);
  EXPECT_STREQ("Binary mode", name);
  EXPECT_EQ("Binary mode", Association("binary"));
  SwitchDocumentConfig(part, DOC_TYPE_BINARY, nullptr, 0);
  const ConfigFields& c = part->live.fields.config;
  EXPECT_EQ(1, c.TabMode);
  EXPECT_EQ(1, c.more.TsvComma);
  EXPECT_EQ(1, c.more.ShowTab);
  // Once saved by the user (bit 12 set), the stored tab mode holds.
  part->live.fields.config.TabMode = 0;
  SaveFileTypeConfig(part, "Binary mode", 0);
  SwitchDocumentConfig(part, DOC_TYPE_BINARY, nullptr, 0);
  EXPECT_EQ(0, part->live.fields.config.TabMode);
}

TEST_F(ConfigChoiceTest, WebBrowseAssociationIsRepaired) {
  g_testExtension = nullptr;
  g_testCode = DOC_TYPE_WEB_BROWSE;
  EXPECT_EQ("Skyvane Explorer", NameFor(DOC_TYPE_WEB_BROWSE, nullptr));
  NameFor(0, ".c");
  SetAssociation("webbrowse", "Text file");
  SwitchDocumentConfig(part, DOC_TYPE_WEB_BROWSE, nullptr, 0);
  EXPECT_EQ("Skyvane Explorer", Association("webbrowse"));
  const ConfigFields& c = part->live.fields.config;
  EXPECT_EQ(23, c.HilightType);
  EXPECT_EQ(4, c.more.LF);
  EXPECT_EQ(0x00C0C0C0u, c.Colors[3].text);
}

TEST_F(ConfigChoiceTest, TitlesOfDocuments) {
  struct Case {
    const char* ext;
    int code;
    const char* title;
    const char* name;
  } const cases[] = {
      {".", 0, "(no extension)", "Plain"},
      {"", 0, "(file type)", ""},
      {".cpp", 0, ".CPP", "C source file"},
      {nullptr, DOC_TYPE_GREP, "grep", "Grep results"},
      {nullptr, DOC_TYPE_EXE_RESULT, "Output", ""},
  };
  NameFor(0, ".c");
  SetAssociation(".", "Plain");
  SetAssociation("grep", "Grep results");
  for (const Case& k : cases) {
    g_testExtension = k.ext;
    g_testCode = k.code;
    char title[80], name[CONFIG_NAME_BYTES];
    DocumentConfigTitle(part, title, name);
    EXPECT_STREQ(k.title, title);
    EXPECT_STREQ(k.name, name);
  }
}

TEST_F(ConfigChoiceTest, EnumeratingConfigurationsCreatesTheFirstStartOnes) {
  std::vector<std::string> names;
  char name[CONFIG_NAME_BYTES];
  for (int i = 0; EnumConfiguration(part, i, name, sizeof(name)); i++) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(kFirstStartConfigs, names);
}

TEST_F(ConfigChoiceTest, RemovingOrRenamingAConfigurationFollowsItsAssociations) {
  NameFor(0, ".c");
  SetAssociation("grep", "perl");
  RemoveConfiguration(part, "Perl", "Perl5");
  EXPECT_EQ("Perl5", Association(".pl"));
  EXPECT_EQ("Perl5", Association(".pm"));
  EXPECT_EQ("Perl5", Association("grep"));
  EXPECT_EQ("C source file", Association(".c"));
  EXPECT_EQ(std::vector<std::string>({"C source file", "HTML file", "Text file"}), Subkeys("Config"));
  RemoveConfiguration(part, "C source file", nullptr);
  for (const char* ext : {".cpp", ".c", ".h", ".cs"}) EXPECT_EQ("<none>", Association(ext)) << ext;
  EXPECT_EQ("HTML file", Association(".htm"));
}

TEST_F(ConfigChoiceTest, RestoreSweepKeepsExactlyWhatTheBackupHolds) {
  for (int succeeded = 0; succeeded < 2; succeeded++) {
    SCOPED_TRACE(succeeded);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, TestRootKeyPath().c_str());
    NameFor(0, ".c");
    SetAssociation(".xyz", "Text file");
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingString(env, "MacroPath", "c:\\macros");
    CloseSettingsKey(env);
    MarkAssociationsForRestore(part);
    env = OpenSettingsKey("Env", 0);
    EXPECT_EQ(-1, ValueSizeOrMissing(env, "MacroPath"));
    CloseSettingsKey(env);
    EXPECT_EQ("Text file", Association(".xyz"));   // a marked value still reads as text
    // The backup holds every association but .xyz, and the configurations but "Perl".
    for (const char* ext : {".cpp", ".c", ".h", ".cs", ".html", ".htm", ".pl", ".pm"})
      SetAssociation(ext, Association(ext).c_str());
    for (const char* c : {"C source file", "HTML file", "Text file"}) {
      HKEY key = OpenSettingsKey((std::string("Config\\") + c).c_str(), 0);
      WriteSettingDword(key, "BoldFace", 0);
      CloseSettingsKey(key);
    }
    SweepAssociationsAfterRestore(part, succeeded);
    if (succeeded) {
      EXPECT_EQ("<none>", Association(".xyz"));
      EXPECT_EQ(std::vector<std::string>({"C source file", "HTML file", "Text file"}), Subkeys("Config"));
    } else {
      EXPECT_EQ("Text file", Association(".xyz"));
      HKEY key = OpenSettingsKey(".xyz", 0);
      DWORD type = 0;
      RegistryApi.QueryValueEx(key, nullptr, nullptr, &type, nullptr, nullptr);
      EXPECT_EQ((DWORD)REG_SZ, type);
      CloseSettingsKey(key);
      key = OpenSettingsKey("Config\\Perl", 0);
      RegistryApi.QueryValueEx(key, "BoldFace", nullptr, &type, nullptr, nullptr);
      EXPECT_EQ((DWORD)REG_DWORD, type);
      CloseSettingsKey(key);
    }
    EXPECT_EQ("Perl", Association(".pl"));
  }
}

}  // namespace

namespace {

// The same roads through the settings tree kept in an INI file.
TEST_F(ConfigChoiceTest, TheIniTreeCarriesConfigurationsAndAssociations) {
  UnbindTestBackend();
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "filetypes"));
  g_testExtension = ".cpp";
  SwitchDocumentConfig(part, 0, ".CPP", 0);
  EXPECT_EQ(kFirstStartConfigs, Subkeys("Config"));
  EXPECT_EQ("Perl", Association(".pm"));
  EXPECT_EQ(200, part->live.fields.config.WrapColumn);
  FillRichConfiguration(part);
  SaveFileTypeConfig(part, "Rich", 0);
  LoadFileTypeConfig(part, 0, "Rich", 0, 1);
  SettingsRecord first;
  ClearSettingsRecord(&first);
  CopySettingsRecord(&part->live, &first, part);
  SaveFileTypeConfig(part, "Rich", 0);
  LoadFileTypeConfig(part, 0, "Rich", 0, 1);
  EXPECT_EQ(0, memcmp(&first.fields.config, &part->live.fields.config, sizeof(ConfigFields)));
  EXPECT_FALSE(SettingsRecordDiffers(&first, &part->live));
  FreeSettingsRecord(&first);
  RemoveConfiguration(part, "Perl", nullptr);
  EXPECT_EQ("<none>", Association(".pl"));
}

}  // namespace
