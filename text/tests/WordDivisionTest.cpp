#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "text/WordDivision.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(0, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.rfind('\\'));
}

std::string FakeLibraryFolder() { return ProgramFolder() + "\\nodiv"; }

// A private registry root standing in for the machine registry, with the uninstall entries
// below it as the product writes them.
class NoDivBinding : public ::testing::Test {
 protected:
  HKEY root = 0;
  std::string emptyFolder;
  void SetUp() override {
    ResetRaVedOdoBinding();
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnwickNoDivTest");
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TarnwickNoDivTest", 0, 0, 0,
                                             KEY_ALL_ACCESS, 0, &root, 0));
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    emptyFolder = std::string(temp) + "tw_nodiv_empty";
    CreateDirectoryA(emptyFolder.c_str(), 0);
  }
  void TearDown() override {
    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnwickNoDivTest");
    RemoveDirectoryA(emptyFolder.c_str());
    ResetRaVedOdoBinding();
  }
  void SetUninstall(const char* product, const std::string& value) {
    std::string name = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + product;
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, name.c_str(), 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0));
    RegSetValueExA(key, "UninstallString", 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(key);
  }
};

TEST(NoDivPath, FromUninstallString) {
  struct Case {
    const char* uninstall;
    int ok;
    const char* path;
  } cases[] = {
      {"C:\\Program Files\\Tarnwick\\uninst.exe", 1, "C:\\Program Files\\Tarnwick\\RaVedOdo.dll"},
      {"\"C:\\Program Files\\Tarnwick\\uninst.exe\" /S", 1, "C:\\Program Files\\Tarnwick\\RaVedOdo.dll"},
      {"uninst.exe", 0, ""},
      {"", 0, ""},
      // 0x955C: the trail byte is a backslash byte but no separator.
      {"C:\\tools\\\x95\x5C\\x.exe", 1, "C:\\tools\\\x95\x5C\\RaVedOdo.dll"},
      {"C:\\\x95\x5C.exe", 1, "C:\\RaVedOdo.dll"},
  };
  for (const Case& c : cases) {
    char out[300] = "";
    EXPECT_EQ(c.ok, NoDivPathFromUninstallString(c.uninstall, out, sizeof out)) << c.uninstall;
    if (c.ok) {
      EXPECT_STREQ(c.path, out) << c.uninstall;
    }
  }
  char small[10];
  EXPECT_EQ(0, NoDivPathFromUninstallString("C:\\a\\b.exe", small, sizeof small));
}

TEST_F(NoDivBinding, MissingLibraryLeavesStubsThatChangeNothing) {
  LoadRaVedOdoFrom(emptyFolder.c_str(), root);
  EXPECT_EQ(NODIV_NOT_FOUND, g_noDiv.module);
  EXPECT_EQ(0, g_noDiv.CheckNoDivWord("xxABCDxx", 4, 8, 0));
  EXPECT_EQ(0, g_noDiv.NoDivSetup(0));
  EXPECT_EQ(0, g_noDiv.CheckNoDivConfigUpdated());
  EXPECT_EQ(0, g_noDiv.RegistNoDivWord(0, "word"));
  // Tried once: a library appearing later is not picked up until a retry.
  SetUninstall("Tarnwick", FakeLibraryFolder() + "\\uninst.exe");
  LoadRaVedOdoFrom(emptyFolder.c_str(), root);
  EXPECT_EQ(NODIV_NOT_FOUND, g_noDiv.module);
}

TEST_F(NoDivBinding, FoundBesideTheProgram) {
  LoadRaVedOdoFrom(FakeLibraryFolder().c_str(), root);
  ASSERT_NE(NODIV_NOT_FOUND, g_noDiv.module);
  ASSERT_NE((HMODULE)0, g_noDiv.module);
  EXPECT_EQ(2, g_noDiv.CheckNoDivWord("xxABCDxx", 4, 4, 0));
  EXPECT_EQ(0, g_noDiv.CheckNoDivWord("xxxxxxxx", 4, 4, 0));
  EXPECT_EQ(0, g_noDiv.NoDivSetup(0));   // the fake lacks it: the stub stands in
  EXPECT_EQ(0, g_noDiv.RegistNoDivWord(0, ""));
  EXPECT_EQ(1, g_noDiv.RegistNoDivWord(0, "name"));
  EXPECT_EQ(1, g_noDiv.CheckNoDivConfigUpdated());
  EXPECT_EQ(0, g_noDiv.CheckNoDivConfigUpdated());
}

TEST_F(NoDivBinding, FoundThroughUninstallEntries) {
  struct Case {
    const char* product;
    std::string value;
    bool found;
  } cases[] = {
      {"Tarnwick", "\"" + FakeLibraryFolder() + "\\uninst.exe\" /S", true},
      {"Tarnwick", FakeLibraryFolder() + "\\uninst.exe", true},
      {"Pondlark", "\"" + FakeLibraryFolder() + "\\remove.exe\"", true},
      // A name without a whole path would be looked for along the search path: refused.
      {"Tarnwick", "nodiv\\uninst.exe", false},
      {"Tarnwick", "uninst.exe", false},
  };
  for (const Case& c : cases) {
    RegDeleteTreeA(root, "SOFTWARE");
    ResetRaVedOdoBinding();
    SetUninstall(c.product, c.value);
    LoadRaVedOdoFrom(emptyFolder.c_str(), root);
    EXPECT_EQ(c.found, g_noDiv.module != NODIV_NOT_FOUND) << c.product << " " << c.value;
    if (c.found) {
      EXPECT_EQ(2, g_noDiv.CheckNoDivWord("xxABCDxx", 4, 4, 0));
    }
  }
}

TEST_F(NoDivBinding, RetryForgetsAFailedBinding) {
  LoadRaVedOdoFrom(emptyFolder.c_str(), root);
  ASSERT_EQ(NODIV_NOT_FOUND, g_noDiv.module);
  // The test program's own folder and machine registry hold no library.
  EXPECT_EQ(0, RetryLoadRaVedOdo());
  EXPECT_EQ(NODIV_NOT_FOUND, g_noDiv.module);
}

}  // namespace
