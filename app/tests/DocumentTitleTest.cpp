// The window title as a table of document states and settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "app/tests/LocalInstance.h"
#include "files/FileMan.h"
#include "text/TextLoad.h"

namespace {

// Each row sets up one title: the parameterised test copies its fields into a fresh instance,
// calls BuildWindowTitle and compares the result with the last field. Rows are filled by position,
// so a field added in the middle shifts the values after it in each row. Titles that depend on a
// running load or on the global trouble flags have tests of their own below.
struct TitleCase {
  const char* name;
  const char* path;    // the document's full path ("" untitled)
  // 1 marks a document with no file yet. It adds "(new)" only when there is a path; the untitled
  // rows use 1 too and show no such mark.
  uint8_t docKind;
  uint8_t modified, readOnly, browse;
  // The low six bits hold the encoding and the top two the line ends: 0x40 LF, 0x80 CR, 0xC0
  // CR+LF. So 3 | 0x40 expects "[EUC] [LF]".
  uint8_t encodeByte;
  // Shift-JIS is left untagged at type 0 and tagged at type 2, with showCharCode 1 in both rows.
  uint8_t showCharCode, showCharCodeType, fullPath;
  // The sign matters: 1 gives "[In Range-edit]", -1 the "by Selection" wording, 0 nothing.
  int32_t rangeEdit;
  int32_t partOfFile;
  // A space follows the file name even when no state mark does, hence the two spaces in "a.txt  -
  // Vessa".
  const char* expected;
};

const TitleCase kCases[] = {
    {"untitled", "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "(untitled) - Vessa"},
    {"untitled and changed", "", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "(untitled)(updated) - Vessa"},
    {"a file", "C:\\docs\\a.txt", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, "a.txt  - Vessa"},
    {"a file not made yet", "C:\\docs\\a.txt", 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, "a.txt (new) - Vessa"},
    {"modified", "C:\\docs\\a.txt", 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, "a.txt (updated) - Vessa"},
    {"read-only", "C:\\docs\\a.txt", 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, "a.txt (readonly) - Vessa"},
    {"browsing wins over read-only", "C:\\docs\\a.txt", 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, "a.txt (Browsing) - Vessa"},
    {"full path", "C:\\docs\\a.txt", 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, "C:\\docs\\a.txt  - Vessa"},
    {"Shift-JIS shows no tag", "C:\\docs\\a.txt", 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, "a.txt  - Vessa"},
    {"Shift-JIS tag when asked", "C:\\docs\\a.txt", 0, 0, 0, 0, 1, 1, 2, 0, 0, 0, "a.txt  [Shift-JIS] - Vessa"},
    {"EUC with LF ends", "C:\\docs\\a.txt", 0, 0, 0, 0, 3 | 0x40, 1, 1, 0, 0, 0, "a.txt  [EUC] [LF] - Vessa"},
    {"UTF-8 with CR ends", "C:\\docs\\a.txt", 0, 0, 0, 0, 6 | 0x80, 1, 1, 0, 0, 0, "a.txt  [UTF-8] [CR] - Vessa"},
    {"UTF-16 with CR+LF ends", "C:\\docs\\a.txt", 0, 0, 0, 0, 2 | 0xC0, 1, 1, 0, 0, 0,
     "a.txt  [Unicode] [CR+LF] - Vessa"},
    {"binary mode has no line ends", "C:\\docs\\a.bin", 0, 0, 0, 0, 26 | 0xC0, 1, 1, 0, 0, 0,
     "a.bin  [Binary mode] - Vessa"},
    {"automatic shows nothing", "C:\\docs\\a.txt", 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, "a.txt  - Vessa"},
    {"range edit", "C:\\docs\\a.txt", 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, "a.txt  [In Range-edit] - Vessa"},
    {"range edit by selection", "C:\\docs\\a.txt", 0, 0, 0, 0, 1, 0, 0, 0, -1, 0,
     "a.txt  [In Range-edit by Selection] - Vessa"},
    {"part of a file", "C:\\docs\\a.txt", 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, "a.txt (updated)(Part of file) - Vessa"},
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, IsBuiltFromTheDocumentsState) {
  const TitleCase& c = GetParam();
  LocalInstance local;
  EditorInstance* instance = local.get();
  lstrcpynA(instance->edit.docPath, c.path, sizeof instance->edit.docPath);
  if (c.path[0]) lstrcpynA(instance->currentDirectory, "C:\\docs", sizeof instance->currentDirectory);
  instance->edit.docKind = c.docKind;
  instance->edit.modified = c.modified;
  instance->edit.readOnly = c.readOnly;
  instance->client.browseMode = c.browse;
  instance->edit.encodeByte = c.encodeByte;
  instance->document.partOfFile = c.partOfFile;
  instance->client.rangeEditState = c.rangeEdit;
  EnvFields& env = instance->config.live.fields.env;
  env.ShowCharCode = c.showCharCode;
  env.ShowCharCodeType = c.showCharCodeType;
  env.FullPath = c.fullPath;
  char title[2400];
  BuildWindowTitle(instance, title, sizeof title);
  EXPECT_STREQ(title, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowTitle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so "UTF-16
                           // with CR+LF ends" becomes "UTF_16_with_CR_LF_ends". Two row names must
                           // still differ after this, as duplicates are rejected.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// While the document loads the title is only the progress: the name is not part of it.
TEST(WindowTitleLoading, ShowsTheProgressInsteadOfTheName) {
  LocalInstance local;
  EditorInstance* instance = local.get();
  lstrcpynA(instance->edit.docPath, "C:\\docs\\big.txt", sizeof instance->edit.docPath);
  // A changed document would normally show "(updated)"; the expected titles lack it, so progress
  // replaces the state mark as well as the name.
  instance->edit.modified = 1;
  TextPageStore store = {};
  store.rowCount = 1000;
  CText text = {};
  text.store = &store;
  auto reader = std::make_unique<FileMan>();
  reader->totalRead = 1000;
  auto load = std::make_unique<TextLoad>();
  load->loading = 1;
  load->text = &text;
  load->reader = reader.get();
  // 1000 of 4000 bytes read gives the 25%.
  load->fileSize = 4000;
  instance->pLoad = load.get();
  char title[2400];
  BuildWindowTitle(instance, title, sizeof title);
  EXPECT_STREQ(title, " [Loading 25%, 1000 lines...]  - Vessa");
  // The row count stays at 1000, yet the line figure goes too: zero bytes read drops both.
  reader->totalRead = 0;
  BuildWindowTitle(instance, title, sizeof title);
  EXPECT_STREQ(title, " [Loading...]  - Vessa") << "nothing read yet: no figures";
  // The load is destroyed before the instance, which is declared first, so the pointer is cleared
  // to keep the instance's teardown from seeing a dead object.
  instance->pLoad = nullptr;
}

TEST(WindowTitleLoading, TroubleFlagsMarkTheTitle) {
  LocalInstance local;
  // The flags are global to the process, so the old value is put back before later tests run.
  DWORD kept = g_dwTroubleFlags;
  g_dwTroubleFlags = 0x8;
  char title[2400];
  BuildWindowTitle(local.get(), title, sizeof title);
  g_dwTroubleFlags = kept;
  EXPECT_STREQ(title, "(untitled) - Vessa*");
}

}  // namespace
