// Loading macro files: the compiled cache beside the source, UTF-16 sources, the code
// mapping's limit, and refusals.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "MacroTestSupport.h"
#include "macro/MacroLoad.h"

namespace {

// Runs path (with the cache) on a fresh editor and gives the document afterwards.
std::string RunCached(const std::string& path, FakeEditor* editor) {
  editor->text.clear();
  editor->caret = 0;
  RunMacroFile(&editor->rs, path.c_str(), path.c_str(), 1);
  return editor->text;
}

MACRO_CACHE_HEADER HeaderOf(const std::string& cache) {
  MACRO_CACHE_HEADER h = {};
  if (cache.size() >= sizeof h) memcpy(&h, cache.data(), sizeof h);
  return h;
}

// The cache's code with the inserted letter changed: a run that inserts the changed
// letter took its code from the cache.
void ChangeInsertedLetter(const std::string& cachePath) {
  std::string cache = ReadFileBytes(cachePath);
  size_t at = cache.rfind('a');
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(at, sizeof(MACRO_CACHE_HEADER));
  cache[at] = 'b';
  WriteFileBytes(cachePath, cache);
}

TEST(Cache, IsWrittenAfterTheFirstCompileAndUsedAfterwards) {
  FakeEditor editor;
  std::string path = editor.folder + "cached.mac", cachePath = path + ".cache";
  WriteFileBytes(path, "insert \"a\";\n");
  EXPECT_EQ(RunCached(path, &editor), "a");
  std::string cache = ReadFileBytes(cachePath);
  MACRO_CACHE_HEADER h = HeaderOf(cache);
  EXPECT_EQ(memcmp(cache.data(), "TW", 2), 0);
  EXPECT_EQ(h.headerSize, 72u);
  EXPECT_EQ(h.build, 0x84299u);
  EXPECT_EQ(h.version, 13u);
  EXPECT_EQ(h.flags, 0);
  EXPECT_EQ(cache.size(), 72u + h.codeSize);
  std::vector<uint8_t> code;
  editor.Compile("insert \"a\";\n", &code);
  EXPECT_EQ(cache.substr(72), std::string(code.begin(), code.end()));

  ChangeInsertedLetter(cachePath);
  EXPECT_EQ(RunCached(path, &editor), "b");
}

struct Invalidation {
  const char* name;
  void (*change)(const std::string& path, const std::string& cachePath);
};

void PatchHeader(const std::string& cachePath, size_t offset, uint32_t value) {
  std::string cache = ReadFileBytes(cachePath);
  memcpy(&cache[offset], &value, 4);
  WriteFileBytes(cachePath, cache);
}

// Each change must send the loader back to the source, which then writes a new cache.
const Invalidation kInvalidations[] = {
    {"magic", [](const std::string&, const std::string& c) { PatchHeader(c, 0, 0x5857); }},
    {"version", [](const std::string&, const std::string& c) { PatchHeader(c, 16, 12); }},
    {"build", [](const std::string&, const std::string& c) { PatchHeader(c, 12, 0x84298); }},
    {"code_longer_than_file", [](const std::string&, const std::string& c) { PatchHeader(c, 8, 100000); }},
    {"header_too_short", [](const std::string&, const std::string& c) { PatchHeader(c, 4, 71); }},
    {"file_shorter_than_header",
     [](const std::string&, const std::string& c) { WriteFileBytes(c, ReadFileBytes(c).substr(0, 71)); }},
    {"file_over_256k",
     [](const std::string&, const std::string& c) {
       std::string s = ReadFileBytes(c);
       s.resize(0x40001, '\0');
       WriteFileBytes(c, s);
     }},
    {"source_time",
     [](const std::string& p, const std::string&) {
       HANDLE h = CreateFileA(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
       FILETIME t = {0x12345678, 0x01D00000};
       SetFileTime(h, nullptr, nullptr, &t);
       CloseHandle(h);
     }},
    {"source_attributes",
     [](const std::string& p, const std::string&) { SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY); }},
    {"source_size",
     [](const std::string& p, const std::string&) {
       FILETIME t;
       HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       GetFileTime(h, nullptr, nullptr, &t);
       SetFilePointer(h, 0, nullptr, FILE_END);
       DWORD n;
       WriteFile(h, "\n", 1, &n, nullptr);
       SetFileTime(h, nullptr, nullptr, &t);   // the same time: only the size tells
       CloseHandle(h);
     }},
};

class CacheInvalidation : public ::testing::TestWithParam<Invalidation> {};

TEST_P(CacheInvalidation, SendsTheLoaderBackToTheSource) {
  FakeEditor editor;
  std::string path = editor.folder + "cached.mac", cachePath = path + ".cache";
  WriteFileBytes(path, "insert \"a\";\n");
  ASSERT_EQ(RunCached(path, &editor), "a");
  ChangeInsertedLetter(cachePath);
  GetParam().change(path, cachePath);
  EXPECT_EQ(RunCached(path, &editor), "a");
  // The rewritten cache is whole and valid again.
  std::string cache = ReadFileBytes(cachePath);
  MACRO_CACHE_HEADER h = HeaderOf(cache);
  EXPECT_EQ(h.version, 13u);
  EXPECT_EQ(cache.size(), 72u + h.codeSize);
  EXPECT_EQ(RunCached(path, &editor), "a");
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Table, CacheInvalidation, ::testing::ValuesIn(kInvalidations),
                         [](const ::testing::TestParamInfo<Invalidation>& i) { return std::string(i.param.name); });

// No cache file appears for a run without the cache, a source that does not compile, or
// one that compiles to nothing.
TEST(Cache, IsNotCreatedWithoutCodeToKeep) {
  FakeEditor editor;
  struct {
    const char* source;
    int useCache;
  } cases[] = {{"insert \"a\";\n", 0}, {"while (1) {\n", 1}, {"", 1}, {"// only a comment\n", 1}};
  int n = 0;
  for (const auto& c : cases) {
    std::string path = editor.folder + "none" + std::to_string(++n) + ".mac";
    WriteFileBytes(path, c.source);
    SystemBoxes().Clear();
    RunMacroFile(&editor.rs, path.c_str(), path.c_str(), c.useCache);
    EXPECT_FALSE(FileExists(path + ".cache")) << c.source;
  }
  SystemBoxes().Clear();
}

// A stale cache longer than the new one is cut to what was written.
TEST(Cache, IsTruncatedToTheWrittenSize) {
  FakeEditor editor;
  std::string path = editor.folder + "short.mac", cachePath = path + ".cache";
  WriteFileBytes(path, "insert \"a\";\n");
  WriteFileBytes(cachePath, std::string(20000, 'x'));
  EXPECT_EQ(RunCached(path, &editor), "a");
  std::string cache = ReadFileBytes(cachePath);
  EXPECT_EQ(cache.size(), 72u + HeaderOf(cache).codeSize);
}

std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t w : text) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return bytes;
}

// A UTF-16 source is marked in its cache, and the cached run inserts what the first did.
TEST(Cache, KeepsTheUtf16SourceMark) {
  FakeEditor editor;
  std::string path = editor.folder + "wide.mac", cachePath = path + ".cache";
  WriteFileBytes(path, Utf16File(L"insert \"\x3042\x00E9z\";\n"));
  std::string first = RunCached(path, &editor);
  EXPECT_EQ(editor.rs.sourceUtf16, 1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), 'z');
  EXPECT_EQ(HeaderOf(ReadFileBytes(cachePath)).flags & 1, 1);
  editor.rs.sourceUtf16 = 0;
  EXPECT_EQ(RunCached(path, &editor), first);
  EXPECT_EQ(editor.rs.sourceUtf16, 1);

  std::string plain = editor.folder + "plain.mac";
  WriteFileBytes(plain, "insert \"z\";\n");
  RunCached(plain, &editor);
  EXPECT_EQ(HeaderOf(ReadFileBytes(plain + ".cache")).flags & 1, 0);
}

struct ConversionCase {
  const wchar_t* units;
  int capacity;
  const char* out;
};

const ConversionCase kConversions[] = {
    {L"ab;", 100, "ab;"},
    {L"\x3042", 100, "\\u3042"},
    {L"\x00E9", 100, "\\u00e9"},
    {L"a\x001A", 100, "a\\u001a"},
    {L"\x0080", 100, "\\u0080"},
    {L"abc\x3042", 8, "abc"},     // the escape would pass the end: stop before it
    {L"abcdef", 4, "abcd"},
};

TEST(Utf16Source, UnitsBecomeBytesOrEscapes) {
  for (const ConversionCase& c : kConversions) {
    char out[128] = {};
    int n = ConvertUtf16MacroSource(932, out, c.capacity, c.units, static_cast<int>(wcslen(c.units)));
    EXPECT_EQ(std::string(out, n), c.out);
  }
}

// Code that fills most of the 256 KB mapping runs to its end.
TEST(CodeMapping, HoldsAMacroOfNearlyItsSize) {
  FakeEditor editor;
  std::string source;
  for (int i = 0; i < 14000; ++i) source += "#i = #i + 1;\n";
  source += "save;\n";
  std::vector<uint8_t> code;
  ASSERT_GT(editor.Compile(source, &code), 0x38000);
  int64_t seen = 0;
  editor.onCommand = [&](unsigned c) {
    if (c == 5) seen = editor.Num("i");
  };
  ASSERT_EQ(editor.Run(source), 1);
  EXPECT_EQ(seen, 14000);
}

TEST(Loading, AMissingFileIsReportedWithItsName) {
  FakeEditor editor;
  std::string path = editor.folder + "absent.mac";
  EXPECT_EQ(RunMacroFile(&editor.rs, path.c_str(), "absent.mac", 0), 0);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_NE(editor.boxes[0].text.find(path), std::string::npos);
}

// A relative name is looked up in the macro folder.
TEST(Loading, RelativeNamesComeFromTheMacroFolder) {
  FakeEditor editor;
  WriteFileBytes(editor.folder + "rel.mac", "insert \"r\";\n");
  EXPECT_EQ(RunMacroFile(&editor.rs, "rel.mac", "rel.mac", 0), 1);
  EXPECT_EQ(editor.text, "r");
  EXPECT_EQ(std::string(editor.rs.fileName), editor.folder + "rel.mac");
}

// The and/or/not mix found by the compiler is shown with its line; Yes to the question
// that follows keeps the macro from running.
TEST(Loading, MixedAndOrNotWarnsWithTheLine) {
  for (int answer : {IDNO, IDYES}) {
    FakeEditor editor;
    editor.answers = {IDOK, answer};
    editor.Run("insert \"a\";\n\n#r = 1 && 2 || 3;\ninsert \"b\";\n");
    ASSERT_EQ(editor.boxes.size(), 2u);
    EXPECT_NE(editor.boxes[0].text.find("Target line-number = 3"), std::string::npos) << editor.boxes[0].text;
    EXPECT_EQ(editor.boxes[1].text, "Do you want to stop macro execution?");
    EXPECT_EQ(editor.text, answer == IDYES ? "" : "ab");
  }
}

// A library that lacks a required entry point is refused like a missing one, and the
// next use tries again. A fresh process binds, so that this one stays bound as it is.
TEST(Binding, ALibraryWithoutAllEntryPointsIsRefused) {
  struct {
    const char* folder;
    const char* answer;
  } cases[] = {
      {"partialmac\\", "0 TARNMAC.DLL not found."},
      {"nomac\\", "0 TARNMAC.DLL not found."},
      {"", "1"},
  };
  for (const auto& c : cases) {
    ChildProcess child("");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Ask(std::string("bind ") + ProgramFolder() + c.folder), c.answer) << c.folder;
    if (c.folder[0]) {
      EXPECT_EQ(child.Ask(std::string("bind ") + ProgramFolder()), "1");
    }
  }
}

}  // namespace
