// The golden folder (bin\listgolden): each source file NAME.EXT comes with
// NAME.EXT.functions, the heads the function list finds ("line<TAB>kind<TAB>name<TAB>
// parameters"), and NAME.EXT.outline, the outline tree the file type's built-in outline
// definitions give ("line<TAB>level<TAB>heading"). A file that differs is written
// beside the program as NAME.EXT.functions.actual or NAME.EXT.outline.actual.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "lists/OutlineTree.h"
#include "lists/tests/ListTestSupport.h"

namespace {

std::vector<std::string> Sources() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((GoldenFolder() + "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string n = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (n.size() > 10 && n.compare(n.size() - 10, 10, ".functions") == 0) continue;
    if (n.size() > 8 && n.compare(n.size() - 8, 8, ".outline") == 0) continue;
    names.push_back(n);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

void Compare(const std::string& name, const std::string& suffix, const std::string& actual) {
  std::string expected = ReadFileBytes(GoldenFolder() + name + suffix);
  if (expected != actual) WriteFileBytes(ProgramFolder() + name + suffix + ".actual", actual);
  EXPECT_EQ(expected, actual) << name << suffix;
}

TEST(ListGolden, FunctionsAndOutlineOfEachSource) {
  std::vector<std::string> names = Sources();
  ASSERT_GE(names.size(), 20u) << "the golden folder is missing";
  for (const std::string& name : names) {
    std::string text = ReadFileBytes(GoldenFolder() + name);
    ASSERT_FALSE(text.empty()) << name;
    std::string extension = name.substr(name.find_last_of('.'));
    ListFixture f(extension.c_str(), true);
    f.d.Load(text);
    Compare(name, ".functions", DumpHeads(f.d.doc.t, 1, 0));
    f.Make(CL_TREE);
    f.Build();
    Compare(name, ".outline", f.Outline());
  }
}

}  // namespace
