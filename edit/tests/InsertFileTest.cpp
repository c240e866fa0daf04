// Inserting a file at the caret, and the document path.
#include <gtest/gtest.h>

#include <string>

#include "files/EncodingKinds.h"
#include "edit/InsertFile.h"
#include "text/TextIo.h"
#include "edit/tests/ClipTestSupport.h"

namespace {

// GetTempFileNameA already creates the file under a unique name; binary mode then writes CR LF and
// zero bytes unchanged. The caller deletes the file.
std::string TempFile(const std::string& bytes) {
  char folder[MAX_PATH], file[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "ins", 0, file);
  FILE* f = fopen(file, "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return file;
}

struct InsertFile : ClipEditFixture {
  FileManOwner owner = {};
  TextIoSettings settings = {};
  InsertFileHost host = {};
  std::string shown;
  void SetUp() override {
    ClipEditFixture::SetUp();
    settings.codePage = 932;
    settings.noPrompt = 1;
    settings.autoCharCode = 1;
    host.context = this;
    host.owner = &owner;
    host.settings = &settings;
    // The lambda captures nothing, so it finds the fixture through context; the last message stays
    // in shown for the test to read.
    host.message = [](InsertFileHost* h, const char* text) { static_cast<InsertFile*>(h->context)->shown = text; };
  }
};

// The same two lines arrive in three encodings and must give the same document, with CR LF turned
// into one line end. The UTF-16 bytes contain zeros, so that string is built with an explicit
// length of 16.
TEST_F(InsertFile, InsertsAnyEncodingAtTheCaretAsOneUndoStep) {
  struct Case {
    const char* name;
    std::string bytes;
    uint8_t encoding;
  } cases[] = {
      {"Shift-JIS", "one\r\n" SJ_KAN SJ_JI, ENC_SJIS},
      {"UTF-16LE with its mark", std::string("\xFF\xFE" "o\0n\0e\0\r\0\n\0\x22\x6F\x57\x5B", 16), ENC_UTF16LE},
      {"UTF-8", "one\r\n\xE6\xBC\xA2\xE5\xAD\x97", ENC_UTF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempFile(c.bytes);
    NewText("[]\n");
    doc->t->encoding = ENC_SJIS;
    CaretAt(1);
    ASSERT_EQ(1, InsertFileAtCaret(e, &host, path.c_str(), c.encoding));
    EXPECT_EQ("[one\n" SJ_KAN SJ_JI "]\n", Doc());
    EXPECT_EQ(ENC_SJIS, EncodeByteKind(doc->t->encoding)) << "the document keeps its encoding";
    // The caret ends after the inserted text: 1 byte for "[", 4 for "one" and its line end, and 4
    // for the two double-byte characters make 9.
    EXPECT_EQ(9u, CaretOffset());
    UndoExecute(u);
    EXPECT_EQ("[]\n", Doc());
    DeleteFileA(path.c_str());
  }
}

TEST_F(InsertFile, WithPasteCursorFixTheCaretStaysBeforeTheText) {
  std::string path = TempFile("abc");
  env().PasteCursorFix = 1;
  NewText("[]\n");
  CaretAt(1);
  ASSERT_EQ(1, InsertFileAtCaret(e, &host, path.c_str(), ENC_SJIS));
  EXPECT_EQ("[abc]\n", Doc());
  // The caret stays at offset 1, where the insert began, and not at 4 behind "abc".
  EXPECT_EQ(1u, CaretOffset());
  EXPECT_FALSE(e->selectionExists);
  DeleteFileA(path.c_str());
}

TEST_F(InsertFile, AFileThatCannotBeOpenedInsertsNothing) {
  NewText("x\n");
  EXPECT_EQ(0, InsertFileAtCaret(e, &host, "Z:\\no\\such.txt", 0));
  EXPECT_EQ("Z:\\no\\such.txt - Cannot open the file.", shown);
  EXPECT_EQ("x\n", Doc());
}

TEST(DocPath, UrlsAndFoldersBecomeTheCurrentDirectoryAndTheName) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder(temp);
  // GetTempPathA ends its result with a backslash, but GetCurrentDirectoryA reports a folder other
  // than a root without one, so it is dropped for the comparison below.
  if (folder.back() == '\\') folder.pop_back();
  std::string slashed = folder;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  struct Case {
    std::string path, name, directory;
    int ok;
    std::string error;
  } cases[] = {
      {"file:///" + slashed + "/a.txt", "a.txt", folder, 1, ""},
      {folder + "\\b.txt", "b.txt", folder, 1, ""},
      {"C:\\c.txt", "c.txt", "C:\\", 1, ""},
      {"C:\\no-such-folder-here\\d.txt", "", "", 0, "C:\\no-such-folder-here is no-existing folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char path[DOC_PATH_BYTES];
    // NormalizeDocPath rewrites its buffer in place, leaving the bare name, or an empty string
    // when the folder does not exist. Each case therefore works on a copy.
    snprintf(path, sizeof path, "%s", c.path.c_str());
    char error[300] = "";
    EXPECT_EQ(c.ok, NormalizeDocPath(path, 0, error, sizeof error));
    EXPECT_EQ(c.name, std::string(path));
    EXPECT_EQ(c.error, std::string(error));
    if (c.ok) {
      char now[MAX_PATH];
      GetCurrentDirectoryA(MAX_PATH, now);
      // Windows folder names ignore case, so the comparison does too.
      EXPECT_EQ(0, _stricmp(c.directory.c_str(), now)) << now;
    }
  }
  // The current directory belongs to the whole process; without this, later tests would run in the
  // folder of the last successful case.
  SetCurrentDirectoryA(before);
  char unc[DOC_PATH_BYTES] = "\\\\server\\share\\e.txt";
  // With 1 as the second argument the network path stays whole, and the call takes a null error
  // buffer of size zero.
  EXPECT_EQ(1, NormalizeDocPath(unc, 1, nullptr, 0));
  EXPECT_STREQ("\\\\server\\share\\e.txt", unc);
}

// The last dot of the name decides and the result is in capitals: "page.Html.txt" gives ".TXT".
// The mail file under the given cache folder counts as ".HTML" in spite of its name, and the dot
// in the folder "w.d" is not taken for an extension.
TEST(DocPath, TypeExtension) {
  char out[260];
  GetFileTypeExt("C:\\w\\page.Html.txt", nullptr, out, sizeof out);
  EXPECT_STREQ(".TXT", out);
  GetFileTypeExt("C:\\cache\\Content.Outlook\\X1\\mail.txt", "C:\\cache", out, sizeof out);
  EXPECT_STREQ(".HTML", out);
  GetFileTypeExt("C:\\w.d\\noext", nullptr, out, sizeof out);
  EXPECT_STREQ("", out);
}

}  // namespace
