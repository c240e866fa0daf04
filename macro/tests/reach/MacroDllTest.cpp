// Macro DLLs: a library of the tests loaded by name from the macro folder (never from the
// current folder), called narrow and in UTF-16 with three arguments that become eight, a
// library that declares itself Unicode-aware, the refused float and 32-bit libraries, and
// the handles of the loaddll function.
#include <gtest/gtest.h>

#include <string>

#include "../MacroTestSupport.h"
#include "macro/MacroDll.h"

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
  void SetUp() override { lstrcpynA(editor.host.macroFolder, DllFolder().c_str(), 260); }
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
  lstrcpynA(editor.host.macroFolder, FreshFolder("dllmac").c_str(), 260);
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

}  // namespace
