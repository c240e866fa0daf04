/*
 * Feeds short source texts to the head scanner and compares the dump of what it finds with exact
 * expected strings. The table-driven test covers the language forms, while the others build their
 * documents in code to check resumed scans, wrapped rows and very long lines. DumpHeads does the
 * scanning for them, except where the wrapped-row test steps the scanner itself to read a field
 * the dump leaves out. The keyword test needs no document.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "lists/tests/ListTestSupport.h"
#include "text/Rows.h"

namespace {

struct HeadCase {
  const char* name;
  const char* text;
  uint32_t options;
  // An empty string says that the text must give no heads at all, as for deleted and pure
  // functions.
  const char* heads;   // DumpHeads lines
};

const HeadCase kCases[] = {
    {"main with its brace on the next line", "int main(int argc, char **argv)\n{\n  return 0;\n}\n", 0,
     "1\tfunction\tmain\t(int argc, char **argv)\n"},
    {"qualified definition, options 0", "void A::B::f(void) const {\n  g(1);\n}\n", 0,
     "1\tfunction\tA::B::f\t(void)\n"},
    {"qualified definition split", "void A::B::f(void) const {\n  g(1);\n}\nint h() { return 1; }\n",
     HEAD_SPLIT_QUALIFIER, "1\tmethod\tA.B::f\t(void)\n4\tfunction\th\t()\n"},
    {"prototypes, calls and statements", "int f(int);\nx = f(1);\nvoid g() {\n  if (x) {\n  }\n  while (x) {\n  }\n"
     "  return f(x);\n  n = sizeof(x);\n}\n", 0, "3\tfunction\tg\t()\n"},
    {"method inside a class", "class C { public: void m() { } };\nvoid after() {}\n", 0,
     "1\tmethod\tC.m\t()\n2\tfunction\tafter\t()\n"},
    {"enum braces", "enum {A, B};\nint f() {}\n", 0, "2\tfunction\tf\t()\n"},
    {"template function", "template<class T> T max(T a, T b) {\n  return a;\n}\n", 0,
     "1\tfunction\tmax\t(T a, T b)\n"},
    {"template specialisation keeps its arguments", "template<> void f<int>(int x) {}\n", 0,
     "1\tfunction\tf<int>\t(int x)\n"},
    {"constructor with an initialiser list", "Foo::Foo() : a(1), b(2) {\n}\n", 0, "1\tfunction\tFoo::Foo\t()\n"},
    {"initialiser list without a blank", "Foo::Foo():a(1) {\n}\n", 0, "1\tfunction\tFoo::Foo\t()\n"},
    {"exception specifications", "void f() throw(int) {\n}\nvoid g() noexcept {\n}\n", 0,
     "1\tfunction\tf\t()\n3\tfunction\tg\t()\n"},
    {"trailing return type", "auto f() -> int {\n}\nint g() -> x\n", 0, "1\tfunction\tf\t()\n"},
    {"deleted and pure", "void f() = delete;\nvirtual void g() = 0;\n", 0, ""},
    {"block comment over lines", "/* int a() {\n\nint b() {\n*/ int c() {\n}\n", 0, "4\tfunction\tc\t()\n"},
    {"preprocessor lines are invisible", "#define F(x) {x}\n#define G(x) \\\n  { x(1) {\nint h() {}\n", 0,
     "4\tfunction\th\t()\n"},
    {"K&R definition", "int\nold(a, b)\nint a;\nchar *b;\n{\n  return a;\n}\n", 0, "2\tfunction\told\t(a, b)\n"},
    {"macro that looks like a call", "DEFINE_LOCK(x)\nstatic int locked(void)\n{\n}\n", 0,
     "2\tfunction\tlocked\t(void)\n"},
    {"macro call before a type", "PACKED(1) struct s {\n  int a;\n};\n", 0, ""},
    {"block opened by a call inside a body", "void f() {\n  FOREACH(x) {\n  }\n}\n", 0, "1\tfunction\tf\t()\n"},
    {"C# accessors", "class K {\n  public int Count { get { return n; } set { n = value; } }\n"
     "  int P { get; set; }\n}\n", 0, "2\tmethod\tK.Count.get\t\n2\tmethod\tK.Count.set\t\n"},
    {"Objective-C method", "@implementation Foo\n- (void)doThis:(int)x with:(int)y {\n}\n@end\nint c() {}\n", 0,
     "2\tmethod\tFoo.doThis\t:(int)x with:(int)y\n5\tfunction\tc\t()\n"},
    {"Go", "package main\n\nfunc (r *T) Name(a int) (int, error) {\n}\nx := func() {}\nfunc Broken()\n{\n}\n"
     "func main() {\n}\n", 0, "3\tfunction\t(r *T) Name\t(a int) (int, error)\n9\tfunction\tmain\t()\n"},
    {"Java class in a package", "package p;\npublic class A {\n  public void run() {\n    synchronized (this) {\n"
     "    }\n  }\n}\n", 0, "3\tmethod\tA.run\t()\n"},
    {"JavaScript", "function outer(a) {\n  function inner(b) {\n  }\n  var f = function(c) {};\n}\n", 0,
     "1\tfunction\touter\t(a)\n2\tfunction\tinner\t(b)\n"},
    {"operator names", "bool operator==(const A& o) const {\n}\nvoid operator()(int) {}\n", 0,
     "1\tfunction\toperator==\t(const A& o)\n3\tfunction\toperator()\t(int)\n"},
    {"attribute and literals", "[[nodiscard]] int f(const char* s = \"a(b){\") {\n}\n", 0,
     "1\tfunction\tf\t(const char* s = )\n"},
    {"shell functions", "#!/bin/sh\nusage() {\n  echo \"usage: $0\"\n}\nmain() {\n  usage\n}\n", 0,
     "2\tfunction\tusage\t()\n5\tfunction\tmain\t()\n"},
    {"double-byte text with a trail byte 0x5C", "// \x95\x5C\nvoid \x95\x5C(int a) {\n}\nchar* s = \"\x95\x5C\";\nint g() {}\n",
     0, "2\tfunction\t\x95\x5C\t(int a)\n5\tfunction\tg\t()\n"},
};

TEST(HeadScan, Heads) {
  for (const HeadCase& c : kCases) {
    // A new document for each case keeps rows and scan results of one case out of the next.
    HighlightDoc d;
    d.Load(c.text);
    EXPECT_EQ(c.heads, DumpHeads(d.doc.t, 1, c.options)) << c.name;
  }
}

// An interrupted scan resumes where it stopped and finds the same heads.
TEST(HeadScan, InterruptedScanFindsTheSameHeads) {
  std::string text;
  // Each round adds eight lines with two heads, the function and the method m inside the class.
  for (int i = 0; i < 300; i++)
    text += "static int f" + std::to_string(i) + "(int a)\n{\n  return g(a);\n}\n\nclass C" + std::to_string(i) +
            " {\n  void m() {}\n};\n";
  HighlightDoc d;
  d.Load(text);
  std::string whole = DumpHeads(d.doc.t, 1, 0);
  // 300 rounds of two heads make 600. Without this count the comparisons below would also pass if
  // each scan found nothing.
  EXPECT_EQ(600u, (size_t)std::count(whole.begin(), whole.end(), '\n'));
  // With 1, every question is answered "input waits", so the scan must get further between two
  // questions or DumpHeads would never return.
  for (int every : {1, 2, 7})
    EXPECT_EQ(whole, DumpHeads(d.doc.t, 1, 0, every)) << every;
}

// Lines that count rows: a head in a logical line of three rows reports the third row's
// number, and the first row as its row.
TEST(HeadScan, WrappedLinesCountRows) {
  HighlightDoc d;
  d.Load("int first(int a,\nint b) {\n}\nint x;\nvoid second(void) { }\n");
  CText* t = d.doc.t;
  // "void second(void) { }" becomes three rows.
  WrapRow(t, 4, 5);
  // The first split leaves "void " in row 4 and the rest in row 5; this one cuts row 5 after
  // "second(", so the line now fills rows 4 to 6.
  WrapRow(t, 5, 7);
  EXPECT_EQ("1\tfunction\tfirst\t(int a, int b)\n7\tfunction\tsecond\t(void)\n", DumpHeads(t, 0, 0));
  EXPECT_EQ("1\tfunction\tfirst\t(int a, int b)\n5\tfunction\tsecond\t(void)\n", DumpHeads(t, 1, 0));
  // The scan is stepped by hand because DumpHeads does not print headRow.
  HEAD_SCAN scan{};
  ASSERT_TRUE(BeginHeadScan(&scan, t, 0, HEAD_SCAN_ALL, 0, 0));
  ASSERT_EQ(HEAD_FOUND, FindNextHead(&scan, 0));
  ASSERT_EQ(HEAD_FOUND, FindNextHead(&scan, 0));
  EXPECT_EQ(4u, scan.headRow);
  EXPECT_EQ(HEAD_END, FindNextHead(&scan, 0));
  FreeHeadScan(&scan);

  // The first logical line of the document wrapped over three rows.
  HighlightDoc e;
  e.Load("int first(void) {}\n");
  // Rows become "int ", "first(" and "void) {}", so the expected number is 3 even with no line
  // before it.
  WrapRow(e.doc.t, 0, 4);
  WrapRow(e.doc.t, 1, 6);
  EXPECT_EQ("3\tfunction\tfirst\t(void)\n", DumpHeads(e.doc.t, 0, 0));
}

// A logical line longer than the buffer is read in pieces that end at row boundaries.
TEST(HeadScan, LongLineInPieces) {
  HighlightDoc d;
  std::string longLine = "int a = " + std::string(9000, '1') + ";";
  d.Load(longLine + "\nint f() {}\n");
  EXPECT_EQ("2\tfunction\tf\t()\n", DumpHeads(d.doc.t, 1, 0));
}

TEST(HeadScan, ControlKeywords) {
  for (const char* w : {"if", "for", "foreach", "while", "switch", "return", "case", "catch", "CATCH", "sizeof",
                        "__except", "using", "decltype", "alignas", "alignof", "elseif"})
    EXPECT_TRUE(IsControlKeyword(w)) << w;
  // "iff" rules out a match by prefix and "If" a match without regard to case; "CATCH" passes
  // above as a spelling of its own.
  for (const char* w : {"iff", "main", "", "If", "do", "else"}) EXPECT_FALSE(IsControlKeyword(w)) << w;
}

}  // namespace
