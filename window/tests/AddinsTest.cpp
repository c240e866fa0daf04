// The optional add-ins found through an install folder (the program folder holds none of
// them): the Linkscout table and its remembered failure, the Mossgate object's version
// check, a filter library of the editor's install folder, and the edit-mode notice.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/RegistryTable.h"
#include "platform/tests/Boxes.h"
#include "shell/Addins.h"
#include "window/WindowServices.h"

namespace {

constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The folder "addinstandins" beside the test program: the path is cut at its last backslash, so
// the result has no trailing one and callers add "\\" before a file name.
std::string StandIns() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *strrchr(path, '\\') = 0;
  return std::string(path) + "\\addinstandins";
}

// An Uninstall key of the machine's for the length of a test.
class UninstallKey {
 public:
  // The key stands from here to the end of the enclosing block, so a lookup after that block no
  // longer finds the folder. The size passed on counts the terminating zero, as REG_SZ data
  // requires.
  UninstallKey(const char* product, const char* name, const std::string& value) : key_(std::string(kUninstall) + product) {
    HKEY k = nullptr;
    RegistryApi.CreateKeyEx(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    EXPECT_TRUE(k) << key_;
    if (k) {
      RegistryApi.SetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1));
      RegistryApi.CloseKey(k);
    }
  }
  ~UninstallKey() { RegistryApi.DeleteKey(HKEY_LOCAL_MACHINE, key_.c_str()); }

 private:
  std::string key_;
};

TEST(Addins, LinkscoutTableIsCopiedByItsLengthAndAFailureIsRemembered) {
  // Drops whatever an earlier test left, a remembered failure included, so that the first load
  // here really searches.
  FreeLinkscout();
  {
    // The value is a quoted command line with an argument, so the folder has to be taken from
    // inside the quotes.
    UninstallKey key("Tarnwick", "UninstallString", "\"" + StandIns() + "\\uninstall.exe\" /u");
    ASSERT_TRUE(LoadLinkscoutApi());
    const LinkscoutApiTable* t = LinkscoutApi();
    EXPECT_EQ(t->header, 40u);
    // The length word 40 covers the header and four entries; the rest keep answering 0.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t->entries[i](nullptr, 0, 0), i < 4 ? 100 + i : 0) << i;
    FreeLinkscout();
    EXPECT_EQ(LinkscoutApi()->entries[0](nullptr, 0, 0), 0) << "freeing restores the built-in table";
  }
  // This failing try also sets up the next block, which expects the failure to be remembered
  // although a key then exists.
  EXPECT_FALSE(LoadLinkscoutApi()) << "no install folder names the library";
  {
    UninstallKey key("Pondlark", "UninstallString", StandIns() + "\\mail.exe");
    EXPECT_FALSE(LoadLinkscoutApi()) << "a failed try is not made again";
    FreeLinkscout();
    EXPECT_TRUE(LoadLinkscoutApi()) << "the mail program's folder is searched too";
    FreeLinkscout();
  }
}

TEST(Addins, MossgateObjectMustKnowThisEditor) {
  UninstallKey key("Mossgate", "InstallLocation", StandIns());
  char path[1040];
  ASSERT_TRUE(FindMossgateLibrary(path));
  EXPECT_EQ(std::string(path), StandIns() + "\\Mossgate.dll");
  // The test's own reference keeps the library in memory across each release, so the version and
  // refusal set below reach the object that is created.
  HMODULE standIn = LoadLibraryA(path);
  ASSERT_TRUE(standIn);
  auto set = reinterpret_cast<void (*)(uint32_t, int)>(reinterpret_cast<void*>(GetProcAddress(standIn, "StandInSet")));
  auto asked = reinterpret_cast<uint32_t (*)()>(reinterpret_cast<void*>(GetProcAddress(standIn, "StandInAskedWith")));
  struct Case {
    uint32_t version;
    int refuse;
    bool kept;
    const wchar_t* box;
  } cases[] = {
      {0xFFFF, 0, false, L"Mossgate\x306e\x30d0\x30fc\x30b8\x30e7\x30f3\x304c\x53e4\x3044"},   // too old
      {0x10000, 1, false, L"\x65b0\x3057\x3059\x304e\x3066"},                                  // refuses this editor
      {0x10000, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    ReleaseMossgateAddin();
    set(c.version, c.refuse);
    BoxAnswers boxes(IDOK);
    EXPECT_EQ(CreateMossgateAddin(1), c.kept) << c.version;
    EXPECT_EQ(asked(), MOSSGATE_INTERFACE_VERSION);
    if (c.box) {
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_TRUE(boxes.Seen()[0].Holds(c.box)) << boxes.Text(0);
    } else {
      EXPECT_EQ(boxes.Count(), 0u);
    }
  }
  ReleaseMossgateAddin();
  FreeLibrary(standIn);
}

TEST(Addins, FilterLibraryOfTheInstallFolder) {
  char bin[MAX_PATH];
  GetModuleFileNameA(nullptr, bin, MAX_PATH);
  *strrchr(bin, '\\') = 0;
  const std::string installed = StandIns() + "\\tw-installed.twf64";
  // FALSE lets the copy replace a file left by an earlier run.
  ASSERT_TRUE(CopyFileA((std::string(bin) + "\\TwTestFilter.twf64").c_str(), installed.c_str(), FALSE));
  EXPECT_EQ(LoadFilterLibrary("tw-installed.twf64", nullptr, 0), nullptr) << "not in the program folder";
  {
    UninstallKey key("Tarnwick", "UninstallString", "\"" + StandIns() + "\\uninstall.exe\"");
    HMODULE m = LoadFilterLibrary("tw-installed.twf64", nullptr, 0);
    EXPECT_TRUE(m);
    if (m) FreeLibrary(m);
  }
  // Comes after FreeLibrary, since Windows does not delete a library file while it is loaded.
  DeleteFileA(installed.c_str());
}

TEST(Addins, EditModeAddinIsNeverThere) {
  // One recorder serves both calls, so the count of 1 further down also shows that the first call,
  // with 0, stayed silent.
  BoxAnswers boxes(IDOK);
  EXPECT_FALSE(CheckEditModeAddin(0, "a.mdoc"));
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_FALSE(CheckEditModeAddin(1, "a.mdoc"));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_TRUE(boxes.Seen()[0].Holds(L"Quirepad\x7de8\x96c6\x30a2\x30c9\x30a4\x30f3"));
  // Masking first means both flags must be set, while other bits of the box's style are ignored.
  EXPECT_EQ(boxes.Seen()[0].flags & (MB_ICONERROR | MB_TOPMOST), static_cast<UINT>(MB_ICONERROR | MB_TOPMOST));
}

}  // namespace
