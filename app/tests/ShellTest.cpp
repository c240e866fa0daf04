/*
 * Calls the character set tables, byte searches, file name cleaning and path helpers directly in
 * the test process and compares their results with fixed values. The path helpers mostly take a
 * LocalInstance, whose settings and stored directory steer them, so a test changes those fields
 * between calls. Many helpers rewrite the caller's buffer in place, so the return value and the
 * buffer are checked separately. The current directory test moves the whole process and has to
 * bring it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/Charsets.h"
#include "shell/EditorInstance.h"
#include "shell/ShellPaths.h"
#include "app/tests/LocalInstance.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace {

TEST(Charsets, EncodingKindsAndCharsets) {
  EXPECT_EQ(CharsetToEncodingKind(SHIFTJIS_CHARSET), 1);
  EXPECT_EQ(CharsetToEncodingKind(RUSSIAN_CHARSET), 16);
  EXPECT_EQ(CharsetToEncodingKind(OEM_CHARSET), 24);
  // Kinds 1, 3 and 4 share the Shift-JIS character set, and the way back from it gives 1. That is
  // why the round trip below covers just 8 to 25.
  EXPECT_EQ(EncodingKindToCharset(3), SHIFTJIS_CHARSET);
  EXPECT_EQ(EncodingKindToCharset(4), SHIFTJIS_CHARSET);
  EXPECT_EQ(EncodingKindToCharset(0x40 | 9), GB2312_CHARSET);  // flags above the low 6 bits
  EXPECT_EQ(EncodingKindToCharset(6), -1);
  EXPECT_EQ(EncodingKindToCharset(28), -1);
  // every kind with a character set comes back through it
  for (int kind = 8; kind <= 25; ++kind) EXPECT_EQ(CharsetToEncodingKind(EncodingKindToCharset(kind)), kind) << kind;
  int dbcs = 0;
  EXPECT_EQ(CharsetToCodePage(SHIFTJIS_CHARSET, &dbcs), 932u);
  EXPECT_EQ(dbcs, 1);
  // dbcs still holds 1 from the call before, so the 0 checked next proves that single-byte sets
  // write it too.
  EXPECT_EQ(CharsetToCodePage(ANSI_CHARSET, &dbcs), 1252u);
  EXPECT_EQ(dbcs, 0);
  for (int kind : {2, 5, 6, 7, 26, 27, 28}) EXPECT_TRUE(IsUnicodeEncodingKind(kind | 0x80));
  EXPECT_FALSE(IsUnicodeEncodingKind(1));
}

TEST(Charsets, ByteSearchSkipsTrailBytesAndEscapes) {
  // 表 is 95 5C: its trail byte is not the backslash being looked for.
  const char text[] = "\x95\x5C" "a\\b";
  // The bytes are 95 5C 61 5C 62: the 5C at offset 1 belongs to the pair, so the first real
  // backslash is at offset 3.
  EXPECT_EQ(FindByteInText(932, text, 5, '\\'), text + 3);
  const char escaped[] = "\x1A\xDC\x80\x04\\";  // an escape whose second byte could look like anything
  EXPECT_EQ(FindByteInText(932, escaped, 5, 0xDC), nullptr);
  // Here the byte comes before the length, the reverse of FindByteInText. This search does match a
  // pair's lead byte, which the other passes over.
  EXPECT_EQ(FindByteInTextLead(932, text, 0x95, 5), text);
  EXPECT_EQ(FindByteInText(932, text, 5, 0x95), nullptr);
  EXPECT_EQ(FindByteInTextLead(932, "\x95", 0x5C, 1), nullptr);  // a lead byte ending the range
  uint16_t units[2] = {0x1234, 0xABCD};
  // The count is in elements, not bytes: 1 turns a whole 32-bit value below.
  SwapBytes16(units, 2);
  EXPECT_EQ(units[0], 0x3412);
  uint32_t wide = 0x11223344;
  SwapBytes32(&wide, 1);
  EXPECT_EQ(wide, 0x44332211u);
}

// A run of unusable characters becomes one underscore, or nothing when drop is 1; at either end it
// vanishes in both modes.
TEST(Charsets, SafeFileNames) {
  struct Case {
    const char* in;
    int drop;
    const char* out;
  } cases[] = {
      {"a?*b", 0, "a_b"},
      {"a?*b", 1, "ab"},
      {"?ab?", 0, "ab"},
      {"", 0, ""},
      {"x/y\\z", 0, "x_y_z"},
      {"\x95\x5C\xB1.txt", 0, "\x95\x5C\xB1_txt"},  // a pair and half-width katakana stay; '.' is no word byte
      {"a\x1A\xAC\xA0\x05" "b", 0, "ab"},           // an escape is dropped, not replaced
  };
  for (const Case& c : cases) {
    char out[64];
    // The length leaves out the terminator, so the function has to end the output itself, even for
    // empty input.
    MakeSafeFileName(932, out, c.in, strlen(c.in), c.drop);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(ShellPaths, DriveLettersAndShortening) {
  LocalInstance instance(0);
  char path[64] = "c:\\Work\\a.txt";
  EXPECT_NE(NormalizeDriveLetter(instance.get(), path), nullptr);
  EXPECT_STREQ(path, "C:\\Work\\a.txt");
  // With this flag the whole path is lowered, not just the drive letter, and null comes back
  // although the buffer changed.
  instance->config.live.fields.env.FileCaseSense = 1;
  EXPECT_EQ(NormalizeDriveLetter(instance.get(), path), nullptr);
  EXPECT_STREQ(path, "c:\\work\\a.txt");
  instance->config.live.fields.env.FileCaseSense = 0;
  char url[] = "http://a/B";
  EXPECT_NE(NormalizeDriveLetter(instance.get(), url), nullptr);
  EXPECT_STREQ(url, "http://a/B");

  // The drive or \\server\share, the last folder and the file name stay; the folders between them
  // become "...".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\one\\two\\file.txt", "C:\\one\\two\\file.txt"},
      {"C:\\first\\second\\third\\file.txt", "C:\\...\\third\\file.txt"},
      {"\\\\server\\share\\alpha\\beta\\gamma\\f.txt", "\\\\server\\share\\...\\gamma\\f.txt"},
      {"C:\\\x95\x5C\x95\x5C\\long folder\\x\\f", "C:\\...\\x\\f"},  // 表 trail bytes are not backslashes
  };
  for (const Case& c : cases) {
    char buffer[128];
    strcpy(buffer, c.in);
    ShortenPathMiddle(instance.get(), buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
  char slashes[] = "a/b/c";
  SlashToBackslash(slashes);
  EXPECT_STREQ(slashes, "a\\b\\c");
}

TEST(ShellPaths, CurrentDirectoryFallsBackToTheProgramFolder) {
  LocalInstance instance(0);
  char start[1040];
  GetCurrentDirectoryA(sizeof start, start);
  strcpy(instance->currentDirectory, "C:\\no\\such\\folder");
  EXPECT_EQ(RestoreCurrentDirectory(instance.get()), 0);
  char now[1040];
  GetCurrentDirectoryA(sizeof now, now);
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  *strrchr(program, '\\') = 0;
  EXPECT_EQ(_stricmp(now, program), 0) << now;
  // A valid folder gives 1, and this also undoes the move to the program folder, since the current
  // directory belongs to the whole process.
  strcpy(instance->currentDirectory, start);
  EXPECT_EQ(RestoreCurrentDirectory(instance.get()), 1);
  SaveCurrentDirectory(instance.get());
  EXPECT_STREQ(instance->currentDirectory, start);
  EXPECT_TRUE(IsDirectory(start));
  EXPECT_FALSE(IsDirectory("C:\\no\\such\\folder"));
  char docs[1040];
  EXPECT_GT(GetMyDocumentsFolder(instance.get(), docs, sizeof docs), 0);
  EXPECT_TRUE(IsDirectory(docs));
}

TEST(ShellPaths, ShortcutsResolveToTheirTarget) {
  CoInitialize(nullptr);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string target = std::string(folder) + "tw_link_target.txt";
  std::string link = std::string(folder) + "tw_link.lnk";
  CloseHandle(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  IShellLinkA* shell = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                         reinterpret_cast<void**>(&shell))));
  shell->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
  ASSERT_TRUE(SUCCEEDED(file->Save(wide, TRUE)));
  file->Release();
  shell->Release();
  char path[1040];
  strcpy(path, link.c_str());
  // The refusal must leave the buffer alone, as the next call resolves the same link from it.
  EXPECT_FALSE(ResolveShellLink(path, 1));  // the target is a file, not a folder
  EXPECT_STREQ(path, link.c_str());
  EXPECT_TRUE(ResolveShellLink(path, 0));
  EXPECT_EQ(_stricmp(path, target.c_str()), 0) << path;
  char notLink[] = "a.txt";
  EXPECT_FALSE(ResolveShellLink(notLink, 0));
  DeleteFileA(link.c_str());
  DeleteFileA(target.c_str());
  CoUninitialize();
}

}  // namespace
