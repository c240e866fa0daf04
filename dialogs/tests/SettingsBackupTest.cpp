// The settings backup: the registry editor's arguments for names that could pass for
// options, and the whole tree out to a file and back, through the system's registry
// editor and through the INI library's file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/SettingsBackup.h"
#include "platform/RegistryTable.h"

namespace {

std::string TempFile(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// Values of three types in the root and in a subkey.
void WriteSample(DWORD number, const char* text) {
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "Backup", number);
  WriteSettingString(env, "BackupText", text);
  CloseSettingsKey(env);
  HKEY dat = OpenSettingsKey("Assign.dat", 1);
  const uint8_t bytes[5] = {1, 0, 0xFF, 0x22, 0x5C};
  WriteSettingBinary(dat, "Key", bytes, sizeof bytes);
  CloseSettingsKey(dat);
}
void ExpectSample(DWORD number, const char* text, const char* what) {
  HKEY env = OpenSettingsKey("Env", 0);
  EXPECT_EQ(number, QuerySettingDword(env, "Backup", 0)) << what;
  char buffer[64] = "";
  LoadSettingString(env, "BackupText", buffer, sizeof buffer);
  EXPECT_STREQ(text, buffer) << what;
  CloseSettingsKey(env);
  HKEY dat = OpenSettingsKey("Assign.dat", 0);
  uint8_t bytes[8] = {};
  int got = 0;
  ReadSettingBinary(dat, "Key", bytes, sizeof bytes, &got);
  CloseSettingsKey(dat);
  EXPECT_EQ(5, got) << what;
  EXPECT_EQ(0x5C, bytes[4]) << what;
}

void RoundTrip(const char* file) {
  const std::string path = TempFile(file);
  DeleteFileA(path.c_str());
  WriteSample(7, "seven \"quoted\" \\ text");
  ASSERT_EQ(1, ExportSettingsToFile(path.c_str()));
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << "the backup file";
  WriteSample(8, "eight");
  ExpectSample(8, "eight", "changed after the backup");
  EXPECT_EQ(1, ImportSettingsFromFile(path.c_str()));
  ExpectSample(7, "seven \"quoted\" \\ text", "restored");
  DeleteFileA(path.c_str());
}

}  // namespace

// Every name reaches the registry editor quoted whole and absolute: blanks stay inside one
// argument, and a name that begins with "/" cannot be read as a switch.
TEST(SettingsBackupArguments, NamesAreOneQuotedAbsoluteArgument) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  const std::string here = std::string(cwd) + (cwd[strlen(cwd) - 1] == '\\' ? "" : "\\");
  struct Case {
    const char* path;
    const char* root;
    const char* exportArgs;   // null: refused
    const char* importArgs;
  } cases[] = {
      {"C:\\my settings\\all.twereg", "Software\\Orvande\\Vessa\\", "/e \"C:\\my settings\\all.twereg\" HKEY_CURRENT_USER\\Software\\Orvande\\Vessa",
       "\"C:\\my settings\\all.twereg\""},
      {"C:\\a.reg", "Software\\Orvande\\Vessa", "/e \"C:\\a.reg\" HKEY_CURRENT_USER\\Software\\Orvande\\Vessa", "\"C:\\a.reg\""},
      {"C:\\x\" /s \"y.reg", "Software\\Orvande\\Vessa\\", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char out[1024];
    const int ok = RegeditExportArguments(c.path, c.root, out, sizeof out);
    EXPECT_EQ(c.exportArgs ? 1 : 0, ok) << c.path;
    if (ok && c.exportArgs) {
      EXPECT_STREQ(c.exportArgs, out);
    }
    const int okImport = RegeditImportArguments(c.path, out, sizeof out);
    EXPECT_EQ(c.importArgs ? 1 : 0, okImport) << c.path;
    if (okImport && c.importArgs) {
      EXPECT_STREQ(c.importArgs, out);
    }
  }
  // a relative name that looks like a switch becomes a path of the current folder
  char out[1024];
  ASSERT_EQ(1, RegeditImportArguments("/s", out, sizeof out));
  EXPECT_EQ(out[0], '"');
  EXPECT_NE(out[1], '/') << out;
  EXPECT_EQ(std::string(out).back(), '"');
}

TEST(SettingsBackupRoundTrip, ThroughTheRegistryEditor) {
  ASSERT_TRUE(BindTestBackend(Backend::Registry, "backup"));
  RoundTrip("tw backup test.twereg");
  UnbindTestBackend();
}

TEST(SettingsBackupRoundTrip, ThroughTheIniFile) {
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "backupini"));
  ASSERT_EQ(1, g_fRegIni);
  RoundTrip("tw backup test ini.twereg");
  // A file that is not such a copy (a registry editor's export) is refused, the INI kept.
  const std::string foreign = TempFile("tw backup foreign.reg");
  HANDLE file = CreateFileA(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "REGEDIT4\r\n", 10, &written, nullptr);
  CloseHandle(file);
  EXPECT_EQ(0, ImportSettingsFromFile(foreign.c_str()));
  ExpectSample(7, "seven \"quoted\" \\ text", "kept after a foreign file");
  DeleteFileA(foreign.c_str());
  UnbindTestBackend();
}

// The two halves of the round trip into a fresh Wine prefix (dialogs/tests/BackupPrefixTest.sh):
// TW_BACKUP_PHASE "export" writes the sample into the run's own prefix and backs it up to
// TW_BACKUP_FILE; "import" restores that file in a prefix made for it and compares. The
// tree is a root of the test's own. Without the variables the case has nothing to do.
TEST(SettingsBackupFreshPrefix, Phase) {
  char phase[16] = "", file[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("TW_BACKUP_PHASE", phase, sizeof phase) ||
      !GetEnvironmentVariableA("TW_BACKUP_FILE", file, sizeof file))
    GTEST_SKIP() << "run by BackupPrefixTest.sh";
  BindSystemRegistryApi();
  const char* root = "Software\\Orvande\\VessaBackupRoundTrip\\";
  SetSettingsRootPathForTest(root);
  if (strcmp(phase, "export") == 0) {
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Orvande\\VessaBackupRoundTrip");
    WriteSample(7, "seven \"quoted\" \\ text");
    EXPECT_EQ(1, ExportSettingsToFile(file));
  } else {
    HKEY none = OpenSettingsKey("Env", 0);
    EXPECT_EQ(nullptr, none) << "the prefix is fresh";
    CloseSettingsKey(none);
    EXPECT_EQ(1, ImportSettingsFromFile(file));
    ExpectSample(7, "seven \"quoted\" \\ text", "in the fresh prefix");
  }
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Orvande\\VessaBackupRoundTrip");
  SetSettingsRootPathForTest(nullptr);
}
