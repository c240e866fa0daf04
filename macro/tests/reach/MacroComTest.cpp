// COM automation from macros, through the system's own scripting objects: a dictionary
// made, filled by method calls, read by properties and walked as a collection; objects
// returned by objects, released with their parent; kept objects outliving a run; and
// failures that only show in getresultex.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

#include "../MacroTestSupport.h"

namespace {

std::string Boxes(FakeEditor& e) {
  std::string all;
  for (const auto& b : e.boxes) all += "\n[box] " + b.text;
  for (const SeenBox& b : SystemBoxes().Seen()) all += "\n[system box] " + b.Text();
  return all;
}

struct MacroCom : ::testing::Test {
  FakeEditor editor;
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(MacroCom, DictionaryMethodsPropertiesAndCollection) {
  ASSERT_EQ(editor.Run("#d = createobject(\"Scripting.Dictionary\");\n"
                       "setpropnum #d, \"CompareMode\", 1;\n"
                       "callmethod #d, \"Add\", \"a\", \"one\";\n"
                       "callmethod #d, \"Add\", \"b\", 2;\n"
                       "insert str(#d > 0) + str(getpropnum(#d, \"CompareMode\")) + str(getpropnum(#d, \"Count\")) + \",\";\n"
                       "insert getpropstr(#d, \"Item\", \"A\") + str(getpropnum(#d, \"Item\", \"b\")) + str(callmethod_returnnum(#d, \"Exists\", \"b\")) + \",\";\n"
                       "$m = member(#d, \"Exists\", \"b\");\n#n = member(#d, \"Count\");\ninsert $m + str(#n + 5) + \",\";\n"
                       "insert getcollection(#d) + getcollection(#d) + str(getcollection(#d)) + \",\";\n"
                       "#r = getcollection(#d, 2);\ninsert getcollection(#d) + \",\";\n"
                       "releaseobject #d;\ninsert str(getpropnum(#d, \"Count\")) + str(getresultex(10));\n"),
            1);
  EXPECT_EQ(editor.text, "112,one21,17,ab0,a,00") << editor.text << Boxes(editor);
}

TEST_F(MacroCom, ObjectsReturnedByObjectsGoWithTheirParent) {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  std::string folder;
  for (char* p = system; *p; ++p) folder += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
  ASSERT_EQ(editor.Run("#f = createobject(\"Scripting.FileSystemObject\");\n"
                       "#g = callmethod_returnobj(#f, \"GetFolder\", \"" + folder + "\");\n"
                       "insert str(#g > #f) + str(getpropstr(#g, \"Name\") != \"\") + \",\";\n"
                       "releaseobject #f;\n"
                       "insert str(getpropnum(#g, \"Attributes\")) + str(getresultex(10)) + \",\";\n"
                       "#x = createobject(\"No.Such.Object\");\n"
                       "insert str(#x) + str(getresultex(10)) + str(getresultex(11) != 0);\n"),
            1);
  EXPECT_EQ(editor.text, "11,00,001") << editor.text << Boxes(editor);
}

TEST_F(MacroCom, KeptObjectsOutliveTheRun) {
  ASSERT_EQ(editor.Run("#d = createobject(\"Scripting.Dictionary\");\ncallmethod #d, \"Add\", \"k\", \"v\";\n"
                       "keepobject #d, 2;\ninsert str(#d);\n"),
            1);
  ASSERT_FALSE(editor.text.empty()) << Boxes(editor);
  const std::string handle = editor.text;
  editor.text.clear();
  editor.caret = 0;
  ASSERT_EQ(editor.Run("insert getpropstr(" + handle + ", \"Item\", \"k\");\nreleaseobject " + handle + ";\n"),
            1);
  EXPECT_EQ(editor.text, "v");
  editor.text.clear();
  editor.caret = 0;
  ASSERT_EQ(editor.Run("insert str(getpropnum(" + handle + ", \"Count\"));\n"), 1);
  EXPECT_EQ(editor.text, "0");
}

}  // namespace
