#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "config/EnvSettings.h"
#include "config/tests/ConfigTestSupport.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1);
}

bool SystemKeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(RegistryBinding, LibraryMissingAnExportIsRefused) {
  // Bound, the missing function would be a null pointer every caller calls blindly.
  EXPECT_EQ(BindRegistryApiFrom((ProgramFolder() + "TwRegIniPartial.dll").c_str()), 0);
  EXPECT_EQ(g_fRegIni, 0);
  EXPECT_NE(RegistryApi.EnumValue, nullptr);
  HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
  EXPECT_EQ(reinterpret_cast<void*>(RegistryApi.EnumValue),
            reinterpret_cast<void*>(GetProcAddress(advapi, "RegEnumValueA")));
  EXPECT_EQ(BindRegistryApiFrom((ProgramFolder() + "NoSuchLibrary.dll").c_str()), 0);
  EXPECT_EQ(RegistryIniCopyright(), nullptr);
}

TEST(RegistryBinding, IniModeNeverTouchesTheSystemRegistry) {
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "untouched"));
  EXPECT_EQ(g_fRegIni, 1);
  EXPECT_NE(RegistryIniCopyright(), nullptr);
  std::string root = TestRootKeyPath();
  // A key of the same path in the system registry must survive an INI-mode delete.
  HKEY system = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (root + "\\Env").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &system, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(system);

  HKEY env = OpenSettingsKey("Env\\Deep\\Deeper", 1);
  ASSERT_NE(env, nullptr);
  WriteSettingStringWide(env, "Wide", "text");
  WriteSettingDword(env, "Number", 5);
  CloseSettingsKey(env);
  EXPECT_FALSE(SystemKeyExists(root + "\\Env\\Deep"));
  EXPECT_EQ(RegistryDeleteKeyTree(HKEY_CURRENT_USER, root.c_str()), ERROR_SUCCESS);
  EXPECT_EQ(OpenSettingsKey("Env", 0), nullptr);
  EXPECT_TRUE(SystemKeyExists(root + "\\Env"));

  UnbindTestBackend();
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, root.c_str());
  EXPECT_FALSE(SystemKeyExists(root));
}

TEST(RegistryBinding, IniFileIsSharedThroughTheFile) {
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "file"));
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "Persisted", 0x1234);
  CloseSettingsKey(key);
  // Another writer (here: this test, editing the file by hand) changes the file;
  // the library reads it again before the next call.
  std::string ini = TestIniFolder() + "TwRegIni.ini";
  HANDLE f = CreateFileA(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::string text(GetFileSize(f, nullptr), '\0');
  DWORD got = 0;
  ReadFile(f, &text[0], (DWORD)text.size(), &got, nullptr);
  CloseHandle(f);
  ASSERT_NE(text.find("Persisted=dword:00001234"), std::string::npos) << text;
  size_t at = text.find("Persisted=dword:00001234");
  text.replace(at, 24, "Persisted=dword:00005678\r\nAdded=sz:by hand");
  Sleep(20);
  f = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  WriteFile(f, text.data(), (DWORD)text.size(), &got, nullptr);
  CloseHandle(f);
  key = OpenSettingsKey("Env", 0);
  EXPECT_EQ(QuerySettingDword(key, "Persisted", 0), 0x5678u);
  char added[32];
  ReadSettingString(key, "Added", added, sizeof(added));
  EXPECT_STREQ(added, "by hand");
  CloseSettingsKey(key);
  UnbindTestBackend();
}

// One settings round trip, run against each back end; their trees must agree.
void RoundTrip() {
  // The environment saver writes every value of the key.
  SettingsPart* part = new SettingsPart;
  memset(part, 0, sizeof(*part));
  LoadEnvSettings(part);
  part->live.fields.env.RepeatDelay = 444;
  part->live.fields.env.ExEnv2[13] |= 0x40;   // bytes 10-13 are always saved with bit 30
  strcpy(part->live.fields.env.BackupPath, "C:\\backup\x95\x5C");
  SaveEnvSettings(part);
  SettingsPart* again = new SettingsPart;
  memset(again, 0, sizeof(*again));
  LoadEnvSettings(again);
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&again->live.fields.env);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&part->live.fields.env);
  for (size_t i = 0; i < sizeof(EnvFields); i++)
    if (a[i] != b[i]) {
      ADD_FAILURE() << "environment differs after a save at offset " << i << ": " << (int)a[i] << " " << (int)b[i];
      break;
    }
  for (SettingsPart* p : {part, again}) {
    FreeSettingsRecord(&p->live);
    FreeSettingsRecord(&p->snapshot);
    delete p;
  }

  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "RepeatDelay", 300);
  WriteSettingString(env, "TKin", "!),.:;?]}");
  WriteSettingString(env, "Japanese", "\x93\xFA\x96\x7B\x8C\xEA\x95\x5C");   // trail byte 0x5C inside
  WriteSettingString(env, "Empty", "");
  WriteSettingBool(env, "Flag", 7);
  WriteSettingRgb(env, "Colour", 0x123456);
  unsigned char block[78];
  for (int i = 0; i < 78; i++) block[i] = (unsigned char)(i * 7);
  WriteSettingBinary(env, "ExEnv2", block, 78);
  PatchSettingBinary(env, "ExEnv2", block + 10, 6);
  WriteSettingBinary(env, "EmptyBlock", "", 0);
  WriteSettingString(env, "Gone", "x");
  RegistryApi.DeleteValue(env, "Gone");
  WriteSettingString(env, nullptr, "default value");
  CloseSettingsKey(env);
  HKEY config = OpenSettingsKey("Config\\Text file", 1);
  WriteSettingDword(config, "Tab", (DWORD)-4);
  CloseSettingsKey(config);
  for (const char* ext : {".txt", ".TXT2", ".c"}) {
    HKEY k = OpenSettingsKey(ext, 1);
    WriteSettingString(k, nullptr, "Text file");
    CloseSettingsKey(k);
  }
  RenameConfigReferences("TEXT FILE", "Prose");
  CloseSettingsKey(OpenSettingsKey("Doomed\\Child", 1));
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, (TestRootKeyPath() + "\\Doomed").c_str());
  CloseSettingsKey(OpenSettingsKey("Leaf", 1));
  DeleteSettingsKey("Leaf");

}

TEST(RegistryBinding, RegistryAndIniGiveTheSameTree) {
  ASSERT_TRUE(BindTestBackend(Backend::Registry, "cmp"));
  RoundTrip();
  std::string fromRegistry = DumpTree(TestRootKeyPath());
  UnbindTestBackend();
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "cmp"));
  RoundTrip();
  std::string fromIni = DumpTree(TestRootKeyPath());
  UnbindTestBackend();
  EXPECT_NE(fromRegistry.find("50726F736500"), std::string::npos);   // "Prose"
  EXPECT_EQ(fromRegistry.find("Doomed"), std::string::npos);
  EXPECT_EQ(fromIni, fromRegistry);
}

// Two processes with one INI file: a change this process has not written yet is
// merged with what another process wrote in the meantime, not written over it.
TEST(RegistryBinding, IniChangesOfTwoProcessesMerge) {
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "merge"));
  HKEY key = OpenSettingsKey("Env", 1);
  ASSERT_NE(key, nullptr);
  WriteSettingDword(key, "FromParent", 1);   // held until the key is closed

  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string command = std::string("\"") + exe + "\" --gtest_filter=IniChildProcess.WritesOneValue";
  SetEnvironmentVariableA("TW_INI_CHILD_FOLDER", TestIniFolder().c_str());
  SetEnvironmentVariableA("TW_INI_CHILD_ROOT", (TestRootKeyPath() + "\\").c_str());
  STARTUPINFOA si = {sizeof(si)};
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  SetEnvironmentVariableA("TW_INI_CHILD_FOLDER", nullptr);
  EXPECT_EQ(code, 0u);

  WriteSettingDword(key, "FromParentLater", 3);
  CloseSettingsKey(key);
  key = OpenSettingsKey("Env", 0);
  EXPECT_EQ(QuerySettingDword(key, "FromParent", 0), 1u);
  EXPECT_EQ(QuerySettingDword(key, "FromChild", 0), 2u);
  EXPECT_EQ(QuerySettingDword(key, "FromParentLater", 0), 3u);
  CloseSettingsKey(key);
  UnbindTestBackend();
}

// The other process of the test above; does nothing in an ordinary run.
TEST(IniChildProcess, WritesOneValue) {
  char folder[MAX_PATH], root[300];
  if (!GetEnvironmentVariableA("TW_INI_CHILD_FOLDER", folder, MAX_PATH)) GTEST_SKIP();
  GetEnvironmentVariableA("TW_INI_CHILD_ROOT", root, sizeof(root));
  ASSERT_TRUE(BindRegistryApiFrom((std::string(folder) + "TwRegIni.dll").c_str()));
  SetSettingsRootPathForTest(root);
  HKEY key = OpenSettingsKey("Env", 1);
  ASSERT_NE(key, nullptr);
  WriteSettingDword(key, "FromChild", 2);
  CloseSettingsKey(key);
  SetSettingsRootPathForTest(nullptr);
}

// A settings file of garbage is read as far as it makes sense; nothing crashes.
TEST(RegistryBinding, GarbageIniFileIsSurvived) {
  ASSERT_TRUE(BindTestBackend(Backend::Ini, "garbage"));
  std::string ini = TestIniFolder() + "TwRegIni.ini";
  std::string text = "\xFF\xFE[\r\n[HKEY_CURRENT_USER\\" + TestRootKeyPath() + "\\Env]\nGood=dword:00000007\n" +
                     std::string(200000, '=') + "\n[HKEY_CURRENT_USER\\" + std::string(5000, 'k') + "]\nx=sz:y\n" +
                     "Bad=hex(99999999999):00\n\x1A\x80\n";
  Sleep(20);
  HANDLE f = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(f);
  HKEY key = OpenSettingsKey("Env", 0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(QuerySettingDword(key, "Good", 0), 7u);
  CloseSettingsKey(key);
  EXPECT_FALSE(DumpTree(TestRootKeyPath()).empty());
  UnbindTestBackend();
}

}  // namespace
