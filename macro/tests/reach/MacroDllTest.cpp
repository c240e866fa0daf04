// Macro DLLs: a library of the tests loaded by name from the macro folder (never from the
// current folder), called narrow and in UTF-16 with three arguments that become eight, a
// library that declares itself Unicode-aware, the refused float and 32-bit libraries, and
// the handles of the loaddll function; with the bridge option, a library marked 32-bit
// through the helper (this build's stand-in loads its x64 copy).
#include <gtest/gtest.h>

#include <string>

#include "../MacroTestSupport.h"
#include "config/SettingsRecord.h"
#include "macro/MacroDll.h"
#include "platform/Bridge.h"

namespace {

std::string Boxes(FakeEditor& e) {
  std::string all;
  for (const auto& b : e.boxes) all += "\n[box] " + b.text;
  for (const SeenBox& b : SystemBoxes().Seen()) all += "\n[system box] " + b.Text();
  return all;
}

std::string DllFolder() { return ProgramFolder() + "reachdll\\"; }

// A macro source as a UTF-16 file, so that it can hold what code page 932 cannot.
std::string Utf16Source(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

struct MacroDlls : ::testing::Test {
  FakeEditor editor;
  void SetUp() override { lstrcpynA(editor.macroFolder, DllFolder().c_str(), 260); }
  void TearDown() override { ClearMacroDllTable(); }
};

TEST_F(MacroDlls, PlainLibraryGetsCodePageTextAndEightSlots) {
  ASSERT_EQ(editor.Run(Utf16Source(
                L"loaddll \"reachplain.dll\";\n"
                L"insert str(result) + \",\" + str(dllfunc(\"Eight\", 1, 2, 3)) + \",\";\n"
                L"insert dllfuncstr(\"Hex\", \"a\x3042\x00e9\") + \",\" + dllfuncstrw(\"HexW\", \"a\x00e9\") + \",\";\n"
                L"insert dllfuncstrw(\"Greeting\") + \",\" + dllfuncstr(\"Nothing\") + \"|\" + loaddllfile;\n"),
                       "plain.mac"),
            1);
  // "é" is no character of code page 932: the narrow call gets the code page's stand-in,
  // the UTF-16 call the character itself.
  std::string expect = "1,6,6182a0";
  ASSERT_EQ(editor.text.substr(0, expect.size()), expect) << editor.text << Boxes(editor);
  std::string rest = editor.text.substr(expect.size());
  EXPECT_EQ(rest.find("1a"), std::string::npos) << rest;
  EXPECT_NE(rest.find(",006100e9,hi \x82\xa0,|"), std::string::npos) << rest;
  EXPECT_NE(rest.find("reachdll\\reachplain.dll"), std::string::npos) << rest;
}

TEST_F(MacroDlls, UnicodeAwareLibraryIsStartedOnceAndTakesInternalText) {
  ASSERT_EQ(editor.Run(Utf16Source(L"loaddll \"reachunicode.dll\";\n"
                                   L"insert str(dllfunc(\"Started\")) + \",\" + dllfuncstr(\"Hex\", \"\x00e9\");\n"
                                   L"insert \",\" + str(dllfunc(\"Started\"));\n"),
                       "uni.mac"),
            1);
  // The escape of U+00E9 arrives as it is in the editor's text.
  EXPECT_EQ(editor.text.substr(0, 4), "1,1a") << editor.text << Boxes(editor);
  EXPECT_EQ(editor.text.substr(editor.text.size() - 2), ",1") << editor.text << Boxes(editor);
}

TEST_F(MacroDlls, LibrariesAreLookedForInTheMacroFolderOnly) {
  // The current folder holds the library, the macro folder does not: nothing is loaded.
  char kept[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, kept);
  SetCurrentDirectoryA(DllFolder().c_str());
  lstrcpynA(editor.macroFolder, FreshFolder("dllmac").c_str(), 260);
  editor.Run("loaddll \"reachplain.dll\";\ninsert str(result);\n");
  SetCurrentDirectoryA(kept);
  EXPECT_EQ(editor.text, "0");
  EXPECT_TRUE(editor.boxes.empty());
}

TEST_F(MacroDlls, RefusedLibraries) {
  // A float library ends the run with 638; a 32-bit one is reported and the macro goes on.
  editor.Run("loaddll \"reachfloat.dll\";\ninsert \"after\";\n");
  ASSERT_EQ(editor.boxes.size(), 1u) << Boxes(editor);
  EXPECT_NE(editor.boxes[0].text.find("Cannot load float version dll."), std::string::npos);
  EXPECT_EQ(editor.text, "");

  std::string fake = FreshFolder("dll32") + "old32.dll";
  std::string image(512, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[60] = 0x40;
  image.replace(0x40, 6, std::string("PE\0\0\x4c\x01", 6));
  WriteFileBytes(fake, image);
  editor.boxes.clear();
  std::string literal;
  for (char c : fake) literal += c == '\\' ? std::string("\\\\") : std::string(1, c);
  editor.Run("loaddll \"" + literal + "\";\ninsert \"goes on \" + str(result);\n");
  ASSERT_EQ(editor.boxes.size(), 1u) << Boxes(editor);
  EXPECT_NE(editor.boxes[0].text.find("Cannot load 32bit version dll."), std::string::npos);
  EXPECT_EQ(editor.text, "goes on 0");
}

TEST_F(MacroDlls, HandlesOfTheLoaddllFunction) {
  ASSERT_EQ(editor.Run("#a = loaddll(\"reachplain.dll\");\n#b = loaddll(\"reachunicode.dll\");\n"
                       "insert str(#a) + str(#b) + \",\" + str(dllfunc(#b, \"Eight\", 5)) + \",\";\n"
                       "freedll #a;\ninsert getloaddllfile(#a) + \"|\" + str(loaddll(\"missing.dll\")) + \",\";\n"
                       "insert str(dllfunc(#a, \"Eight\"));\n"),
            1);
  EXPECT_EQ(editor.text, "12,5,|0,") << editor.text << Boxes(editor);
  ASSERT_FALSE(editor.boxes.empty());
  EXPECT_NE(editor.boxes.back().text.find("No DLL Error at dllfunc."), std::string::npos);
}

// The bridge test library copied into the macro folder with an x86 PE header.
std::string Marked32(const std::string& folder) {
  HANDLE in = CreateFileA((ProgramFolder() + "BridgeTestLib.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  std::string bytes(in == INVALID_HANDLE_VALUE ? 0 : GetFileSize(in, nullptr), '\0');
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(in, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (bytes.size() < 512) return "";
  LONG pe;
  memcpy(&pe, &bytes[60], 4);
  bytes[pe + 4] = 0x4C;
  bytes[pe + 5] = 0x01;
  WriteFileBytes(folder + "old32.dll", bytes);
  return folder + "old32.dll";
}

TEST_F(MacroDlls, BridgeOptionCallsA32BitLibraryThroughTheHelper) {
  const std::string folder = FreshFolder("dllbridge");
  ASSERT_FALSE(Marked32(folder).empty()) << "BridgeTestLib.dll is missing";
  lstrcpynA(editor.macroFolder, folder.c_str(), 260);
  auto* settings = new SettingsPart{};
  settings->live.fields.env.X64 = 2;
  editor.host.settings = settings;
  ASSERT_EQ(editor.Run("loaddll \"old32.dll\";\n"
                       "insert str(result) + \",\" + str(dllfunc(\"Add\", 1, 2, 39)) + \",\" + "
                       "dllfuncstr(\"Echo\", \"x\", \"y\") + \",\" + dllfuncstrw(\"EchoW\", \"w\") + \"|\" + loaddllfile;\n"),
            1);
  std::string file = folder + "old32.dll";
  CharLowerA(&file[0]);
  EXPECT_EQ(editor.text, "1,42,echo:x|y,wide:w|" + file) << Boxes(editor);
  EXPECT_TRUE(editor.boxes.empty()) << Boxes(editor);
  // The run's end took the helper and the bridged library with it.
  EXPECT_FALSE(IsBridgeAlive());

  // The helper ending during a call stops the macro with the bridge's message.
  const size_t before = editor.text.size();
  editor.Run("loaddll \"old32.dll\";\ninsert \"a\";\n#n = dllfunc(\"Die\");\ninsert \"b\";\n");
  EXPECT_EQ(editor.text.substr(before), "a");
  ASSERT_EQ(editor.boxes.size(), 1u) << Boxes(editor);
  EXPECT_NE(editor.boxes[0].text.find("Dll call from 64bit to 32bit failed, Macro terminated."), std::string::npos);
  EXPECT_FALSE(IsBridgeBroken());
  editor.host.settings = nullptr;
  delete settings;
}

}  // namespace
