// The line reader, the C scanner and the rule scanner, run over texts in memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "config/SettingsRecord.h"
#include "tags/CScanner.h"
#include "tags/TagRules.h"
#include "tags/TagsCommandLine.h"
#include "tags/TagsSettings.h"
#include "tags/TagsWalk.h"

namespace {

// Holds a text and the read position in it. ReadMemory moves the position on and Begin sets it
// back to 0.
struct Memory {
  std::string bytes;
  size_t at = 0;
};

// Serves as the read callback of a TAG_SOURCE: hands out at most n bytes, moves the position on by
// that number and returns it. Once the text is used up it returns 0. The position never passes the
// size, so the subtraction for the rest cannot wrap around.
int ReadMemory(void* context, void* buffer, int n) {
  Memory* m = static_cast<Memory*>(context);
  size_t left = m->bytes.size() - m->at;
  size_t take = left < (size_t)n ? left : (size_t)n;
  memcpy(buffer, m->bytes.data() + m->at, take);
  m->at += take;
  return (int)take;
}

// Serves as the write callback of a TAG_OUTPUT. It appends by count and not up to a zero byte, and
// returns 1 on every call.
int AppendTo(void* context, const char* data, int bytes) {
  static_cast<std::string*>(context)->append(data, bytes);
  return 1;
}

// A scan of one text as "a.c"; the tag lines with their CR LF.
struct Scan {
  TAG_SCAN scan = {};
  TAG_OUTPUT output = {};
  std::string written;
  Memory memory;
  // The scan, the output and the source get pointers to members of this very object (output,
  // written, memory), so a Scan has to stay where it was built and must not be copied. The checks
  // are EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
  // cannot stand in a constructor.
  Scan() {
    EXPECT_TRUE(TagSourceAllocRing(&scan.source));
    EXPECT_TRUE(TagOutputOpen(&output, AppendTo, &written));
    scan.output = &output;
    scan.path = "a.c";
  }
  // Frees just the ring; the output has been closed by C or Rules by then.
  ~Scan() { TagSourceFreeRing(&scan.source); }
  // Both the text and the position are set before TagSourceBegin, as the source reads through
  // memory from then on.
  void Begin(const std::string& text, int kind) {
    memory.bytes = text;
    memory.at = 0;
    TagSourceBegin(&scan.source, ReadMemory, &memory, kind);
  }
  // Returns the tag lines for one text. The output is closed at the end, so a Scan serves a single
  // text and each test case builds its own.
  std::string C(const std::string& text, int kind = TAG_SOURCE_BYTES) {
    Begin(text, kind);
    // ScanCFunctions starts from a line that has already been read, so the first one is fetched
    // here; if there is none, the scan is skipped. ScanByRules below is called without such a
    // first read.
    if (ReadSourceLine(&scan)) ScanCFunctions(&scan);
    // The output is closed before written is returned, so the result does not depend on when the
    // output passes its bytes to AppendTo.
    TagOutputClose(&output);
    return written;
  }
  std::string Rules(TAG_RULES* rules, const std::string& text) {
    Begin(text, TAG_SOURCE_BYTES);
    ScanByRules(&scan, rules);
    TagOutputClose(&output);
    return written;
  }
};

// Joins the expected tag lines with the CR LF that the output puts after each one, whatever line
// ends the source text had.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// --- the line reader ----------------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::string bytes;
  int kind;
  // The expected line numbers and texts in reading order. A number may come twice, when a long
  // line arrives in pieces.
  std::vector<std::pair<uint32_t, std::string>> lines;
};

// Writes each unit as two bytes in the chosen order, without a byte order mark, since the test
// passes the kind itself. The unit 0A0D becomes 0D 0A in little-endian order, the same bytes as a
// CR LF in a byte text.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string out;
  for (char16_t u : text) {
    char lo = (char)(u & 0xFF), hi = (char)(u >> 8);
    if (bigEndian) {
      out += hi;
      out += lo;
    } else {
      out += lo;
      out += hi;
    }
  }
  return out;
}

TEST(TagSource, LineEndsAndNumbers) {
  // 8200 bytes: one full piece of 8190 and a rest of 10, both under line number 1.
  const std::string longLine(8190 + 10, 'x');
  // Two cases depend on exact sizes. The text with zero bytes is built with its length, 7, because
  // a plain literal would end at the first zero. In the block case 8185 spaces and the LF fill
  // 8186 bytes, so abcdef still lies in the first 8192 bytes and ghij comes with the next read.
  const ReadCase cases[] = {
      {"CR LF and LF CR are one line end; CR CR is two", "a\r\nb\n\rc\r\rd", TAG_SOURCE_BYTES,
       {{1, "a"}, {2, "b"}, {3, "c"}, {4, ""}, {5, "d"}}},
      {"an empty rest after the last line end is no line", "a\nb\n", TAG_SOURCE_BYTES, {{1, "a"}, {2, "b"}}},
      {"zero bytes vanish, also between CR and LF", std::string("a\0b\r\0\nc", 7), TAG_SOURCE_BYTES,
       {{1, "ab"}, {2, "c"}}},
      {"a long line is cut into pieces of one number", longLine + "\nz", TAG_SOURCE_BYTES,
       {{1, std::string(8190, 'x')}, {1, std::string(10, 'x')}, {2, "z"}}},
      {"a line across the 8192-byte block", std::string(8185, ' ') + "\nabcdefghij\nk", TAG_SOURCE_BYTES,
       {{1, std::string(8185, ' ')}, {2, "abcdefghij"}, {3, "k"}}},
      {"UTF-16 little-endian: a 0D 0A unit is a character, not a line end",
       Utf16(u"ab\r\n\x0a0d" u"c\rd", false), TAG_SOURCE_UTF16LE, {{1, "ab"}, {2, "c"}, {3, "d"}}},
      {"UTF-16 big-endian", Utf16(u"ab\r\n\x0d0a" u"c\nd\r\n", true), TAG_SOURCE_UTF16BE,
       {{1, "ab"}, {2, "c"}, {3, "d"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAG_SOURCE source = {};
    ASSERT_TRUE(TagSourceAllocRing(&source));
    Memory m{c.bytes};
    TagSourceBegin(&source, ReadMemory, &m, c.kind);
    // Each line is read into ring slot 3 and copied out before the next call uses the same slot
    // again. The text is taken by its stored length.
    std::vector<std::pair<uint32_t, std::string>> got;
    while (TagSourceReadLine(&source, 3)) got.push_back({source.ring[3].line, std::string(source.ring[3].text, source.length[3])});
    TagSourceFreeRing(&source);
    EXPECT_EQ(c.lines, got);
  }
}

TEST(TagSource, ByteOrderMarks) {
  // The marks and the letter a are separate literals: a is a hex digit, and written in one piece
  // it would become part of the escape before it. The last two cases are marks cut short, which
  // count as plain bytes with nothing to skip.
  struct {
    std::string bytes;
    int kind, skip;
  } cases[] = {{"\xFF\xFE" "a", TAG_SOURCE_UTF16LE, 2},
               {"\xFE\xFF" "a", TAG_SOURCE_UTF16BE, 2},
               {"\xEF\xBB\xBF" "a", TAG_SOURCE_UTF8, 3},
               {"\xEF\xBB" "a", TAG_SOURCE_BYTES, 0},
               {"\xFF", TAG_SOURCE_BYTES, 0}};
  for (auto& c : cases) {
    // Starts at -1, so an expected 0 proves that the function sets the value also when there is no
    // mark.
    int skip = -1;
    EXPECT_EQ(c.kind, SourceKindOfMark(reinterpret_cast<const unsigned char*>(c.bytes.data()), (int)c.bytes.size(), &skip));
    EXPECT_EQ(c.skip, skip);
  }
}

// --- the C scanner --------------------------------------------------------------------------

struct CCase {
  const char* name;
  std::string source;
  // The whole expected output; an empty string means that the text must give no tag.
  std::string tags;
};

TEST(CScanner, Definitions) {
  std::string farAway = "int far_away(\n";
  for (int i = 0; i < 18; ++i) farAway += "    int a" + std::to_string(i) + ",\n";
  farAway += "    int last)\n{\n}\n";
  // A tag is the path, the number of the line with the name, and that line as written, indent
  // included. Open scopes follow after three slashes, from the outermost in. With four of them
  // open, as in the case of namespaces a and b and classes C and D, the innermost is left out.
  const CCase cases[] = {
      {"the brace on the next line", "int main(int argc, char** argv)\n{\n}\n",
       Lines({"a.c(1) : int main(int argc, char** argv)"})},
      {"a prototype and a statement", "int f(void);\nif (x) {\n}\nwhile (y) { }\n", ""},
      {"a constructor's initialiser list", "Foo::Foo() : a(1), b(2)\n{\n}\n", Lines({"a.c(1) : Foo::Foo() : a(1), b(2)"})},
      {"inside a namespace", "namespace ns {\nvoid g() {\n}\n}\nvoid h() {}\n",
       Lines({"a.c(2) : void g() {  /// namespace ns", "a.c(5) : void h() {}"})},
      {"a member of a class; a forward declaration opens no scope",
       "class D;\nclass C {\n  void m() { }\n};\nvoid top() { }\n",
       Lines({"a.c(3) :   void m() { }  /// class C", "a.c(5) : void top() { }"})},
      {"three scopes at most", "namespace a { namespace b { class C { class D {\nvoid m() {}\n}; }; } }\n",
       Lines({"a.c(2) : void m() {}  /// namespace a, namespace b, class C"})},
      {"the name's line has left the ring of 16 lines", farAway, Lines({"a.c(1) : far_away"})},
      {"a trailing return type", "auto f() -> int {\n}\nauto g() -> int;\n", Lines({"a.c(1) : auto f() -> int {"})},
      {"struct after a macro call is no definition", "DECLARE(x) struct S {\n int a;\n};\n", ""},
      {"a brace in single quotes counts, in double quotes not",
       "namespace n {\nconst char* s = \"}\";\nvoid kept() {\n}\nchar c = '}';\nvoid left() {\n}\n}\n",
       Lines({"a.c(3) : void kept() {  /// namespace n", "a.c(6) : void left() {"})},
      {"comments and preprocessor lines",
       "#define X(a) { a }\n/* int hidden() { } */\n// int gone() { }\nint seen(/* { */ int a) {\n}\n",
       Lines({"a.c(4) : int seen(/* { */ int a) {"})},
      {"an attribute before the name", "[[nodiscard]] int attr() {\n}\n", Lines({"a.c(1) : [[nodiscard]] int attr() {"})},
      {"operators", "bool operator==(const A& a) const {\n}\nA& operator=(const A&) = default;\n",
       Lines({"a.c(1) : bool operator==(const A& a) const {"})},
      {"noexcept, throw() and Java's throws",
       "void a() noexcept(true) {\n}\nvoid b() throw() {\n}\nvoid c() throws IOException {\n}\n",
       Lines({"a.c(1) : void a() noexcept(true) {", "a.c(3) : void b() throw() {", "a.c(5) : void c() throws IOException {"})},
      {"a template class's member", "template <class T> class Box {\n T get() { return t; }\n};\n",
       Lines({"a.c(2) :  T get() { return t; }  /// class Box"})},
      {"a qualified name ends the scopes", "namespace n {\nvoid A::b() {\n}\nvoid c() {\n}\n}\n",
       Lines({"a.c(2) : void A::b() {", "a.c(4) : void c() {"})},
      {"JavaScript function statements only", "function start(o) {\n}\nvar h = function (e) {\n};\n",
       Lines({"a.c(1) : function start(o) {"})},
      {"an Objective-C method in an @implementation",
       "@implementation Foo\n- (void)bar:(int)x {\n}\n@end\nint after() { }\n",
       Lines({"a.c(2) : - (void)bar:(int)x {  /// @implementation Foo", "a.c(5) : int after() { }"})},
      {"C# property accessors",
       "class C {\n  int Count {\n    get { return 1; }\n    set { }\n  }\n  void M() { }\n}\n",
       Lines({"a.c(3) :     get { return 1; }  /// class C, Count", "a.c(4) :     set { }  /// class C, Count",
              "a.c(6) :   void M() { }  /// class C"})},
      {"a word may begin with a byte that ends words", "my $x = first();\nint after(void) { }\n",
       Lines({"a.c(2) : int after(void) { }"})},
      {"a call inside a written body on an indented line", "void outer() {\n  FOR_EACH(x) {\n  }\n}\n",
       Lines({"a.c(1) : void outer() {"})},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because C closes the output and written would still hold the tags
    // of the case before.
    Scan scan;
    EXPECT_EQ(c.tags, scan.C(c.source));
  }
}

TEST(CScanner, LineEndsGiveTheSameTags) {
  const std::string lf = "int a(void)\n{\n}\n\nint b(void) { }\nint last(void) { }";
  std::string crlf, cr;
  for (char ch : lf) {
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    cr += ch == '\n' ? '\r' : ch;
  }
  Scan a, b, c;
  std::string expected = Lines({"a.c(1) : int a(void)", "a.c(5) : int b(void) { }", "a.c(6) : int last(void) { }"});
  EXPECT_EQ(expected, a.C(lf));
  EXPECT_EQ(expected, b.C(crlf));
  EXPECT_EQ(expected, c.C(cr));
}

TEST(CScanner, LongLineTextIsCut) {
  // The code before the dashes takes 19 bytes, so the 399 bytes kept are those and 380 dashes. The
  // limit holds for the line's text alone; the path and number in front are not counted.
  std::string line = "int wide(void) { /*" + std::string(500, '-') + "*/ }\n";
  Scan scan;
  std::string tags = scan.C(line);
  EXPECT_EQ("a.c(1) : " + line.substr(0, 399) + "\r\n", tags);
}

TEST(CScanner, StopEndsTheFileAtTheNextTag) {
  Scan scan;
  // The flag is set before the scan starts and the tag for one is still written, so a stop takes
  // effect after a tag and not before the first. The flag must outlive the scan, which keeps just
  // its address.
  volatile long stop = 1;
  scan.scan.stop = &stop;
  EXPECT_EQ(Lines({"a.c(1) : int one() { }"}), scan.C("int one() { }\nint two() { }\n"));
}

// The comparison is exact in case and length: CATCH is a keyword in its own right, while If and
// iff are not. The words do and else are not in the set, and an empty word gives false.
TEST(CScanner, ControlKeywords) {
  for (const char* w : {"if", "for", "foreach", "while", "switch", "return", "case", "catch", "CATCH", "sizeof",
                        "__except", "using", "decltype", "alignas", "alignof"})
    EXPECT_TRUE(IsControlKeyword(w)) << w;
  for (const char* w : {"If", "main", "do", "else", "iff", ""}) EXPECT_FALSE(IsControlKeyword(w)) << w;
}

// --- the rule scanner -----------------------------------------------------------------------

struct Rules {
  TAG_RULES rules;
  // Init and Done are paired here, so a test that leaves early through an ASSERT still releases
  // its rules. Each test case uses its own set, since patterns add up within one.
  Rules() { EXPECT_TRUE(TagRulesInit(&rules)); }
  ~Rules() { TagRulesDone(&rules); }
};

TEST(TagRules, RuleFileLines) {
  struct {
    const char* name;
    std::string text;
    // What ParseTagRuleText returns for the whole text. A text can be valid and still hold entries
    // that give no rule: 33 is 32 + 1, without the 4 that the attributes giving rules contain,
    // such as 21 = 16 + 4 + 1. The attribute 260 is 256 + 4 and so counts as 4.
    int valid;
    int ruleCount;
  } cases[] = {
      {"only line-highlight entries are rules", "21,^(struct|class)\r\n33,break\r\n", 1, 1},
      {"a one-digit attribute makes the file invalid", "4,foo\r\n", 0, 0},
      {"three digits are fine", "004,foo\r\n", 1, 1},
      {"comments", "; note\r\n/ note\r\n036,main\n", 1, 1},
      {"a first line that begins with a space", " 04,foo\r\n", 0, 0},
      {"a first line that is empty", "\r\n04,foo\r\n", 0, 0},
      {"blank lines and indents after a line end are skipped", "04,a\r\n\r\n   \t04,b\r\n", 1, 2},
      {"a last line without its line end is not used", "04,a\r\n04,b", 1, 1},
      {"no comma", "04foo\r\n", 0, 0},
      {"the attribute is taken modulo 256", "260,four\r\n", 1, 1},
      {"a pattern of 199 bytes is kept", "04," + std::string(199, 'p') + "\r\n04,q\r\n", 1, 2},
      {"a line of 203 bytes is invalid", "04," + std::string(200, 'p') + "\r\n", 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rules r;
    EXPECT_EQ(c.valid, ParseTagRuleText(&r.rules, c.text.data(), (int)c.text.size()));
    // Counts by walking the entries: a null start gives the first one, each entry leads to the
    // next, and null ends the walk. The count is checked for invalid texts too, which must leave
    // no rule behind.
    int n = 0;
    for (const char* e = NextHilightWord(&r.rules.words->live, nullptr); e; e = NextHilightWord(&r.rules.words->live, e)) ++n;
    EXPECT_EQ(c.ruleCount, n);
  }
}

TEST(TagRules, PlainMatches) {
  // In the trail byte case the line is one double-byte character whose second byte has the value
  // of a backslash, so a search that went byte by byte would wrongly hit there. In the last case
  // the byte before id is a trail byte and must not count as part of a word.
  struct {
    const char* name;
    const char* rule;
    const char* line;
    bool hit;
  } cases[] = {
      {"whole word in a call", "036,main\r\n", "int main(void)", true},
      {"whole word inside a longer word", "036,main\r\n", "int domain(void)", false},
      {"a digit beside a digit", "036,42\r\n", "x = 142;", false},
      {"a digit beside a letter is a word's part", "036,42\r\n", "x = a42;", false},
      {"a digit beside a non-digit", "036,42\r\n", "x = -42;", true},
      {"without case, the pattern stored in capitals", "012,MAIN\r\n", "int Main()", true},
      {"case kept", "004,MAIN\r\n", "int main()", false},
      {"a trail byte is no match start", "004,\\\r\n", "\x95\\", false},
      {"after a double-byte character", "036,id\r\n", "\x8E\x9Aid = 1", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rules r;
    // ASSERT, because without a rule the cases that expect no hit would pass without testing
    // anything.
    ASSERT_TRUE(ParseTagRuleText(&r.rules, c.rule, (int)strlen(c.rule)));
    Scan scan;
    std::string tags = scan.Rules(&r.rules, std::string(c.line) + "\n");
    // A hit gives the whole source line as the tag, not just the part that matched.
    EXPECT_EQ(c.hit ? "a.c(1) : " + std::string(c.line) + "\r\n" : std::string(), tags);
  }
}

// The arguments are the byte before the match, its first and last bytes, and the byte after it; -1
// stands for no neighbour. A letter or underscore beside the match always spoils it. A digit does
// so just where the match itself has a digit on that side: 1 before m is fine, 1 before 2 is not.
TEST(TagRules, WholeWordNeighbours) {
  EXPECT_TRUE(IsWholeWordMatch(-1, 'm', 'n', -1));
  EXPECT_TRUE(IsWholeWordMatch(' ', 'm', 'n', '('));
  EXPECT_FALSE(IsWholeWordMatch('_', 'm', 'n', ' '));
  EXPECT_FALSE(IsWholeWordMatch(' ', 'm', 'n', 'x'));
  EXPECT_TRUE(IsWholeWordMatch('1', 'm', 'n', '2'));
  EXPECT_FALSE(IsWholeWordMatch('1', '2', '3', ' '));
  EXPECT_FALSE(IsWholeWordMatch(' ', '2', '3', '4'));
}

TEST(TagRules, EntryOrderKeepsLongerPatternsFirst) {
  Rules r;
  // Added in mixed order, so the expected order can come only from the sorting: abc moves before
  // ab, and a before b.
  for (const char* p : {"ab", "abc", "b", "a"}) AddTagPattern(&r.rules, 4, p);
  AddTagPattern(&r.rules, 4 | 16, "r.*");
  AddTagPattern(&r.rules, 4 | 8, "zz");
  std::vector<std::string> order;
  for (const char* e = NextHilightWord(&r.rules.words->live, nullptr); e; e = NextHilightWord(&r.rules.words->live, e)) {
    // The length is the return value and the text comes through the pointer, so the string is
    // built from both and needs no zero byte at its end.
    int a;
    const char* t;
    int n = HilightWordInfo(e, &a, &t);
    order.push_back(std::string(t, n));
  }
  // By first byte, and within one first byte from the longest down; each class of case
  // and expression rules goes after the plain ones.
  EXPECT_EQ((std::vector<std::string>{"abc", "ab", "a", "b", "r.*", "zz"}), order);
  // Refused patterns: an empty one, and one of 200 bytes, one more than the longest that a rule
  // file line can give.
  EXPECT_FALSE(AddTagPattern(&r.rules, 4, ""));
  EXPECT_FALSE(AddTagPattern(&r.rules, 4, std::string(200, 'x').c_str()));
}

// --- command line and history -------------------------------------------------------------

TEST(TagsCommandLine, Switches) {
  struct {
    const char* line;
    const char* names;
    const char* rule;
    const char* output;
    // Without /A save is 1, and /A alone turns it to 0. A /V with its digit decides over that,
    // whether it comes before or after /A. For /S a missing digit means 1.
    int subdir, fullPath, noDialog, save;
    // The part of the /N argument before the last backslash. The backslash itself is dropped, as
    // in src, but kept for a root, where C: or an empty text would mean something else.
    const char* folder;
  } cases[] = {
      {"", "*.c;*.cpp", "", "tags", 0, 0, 0, 1, ""},
      {"/A /Nsrc\\*.c /Rc /Ofoo.tags", "*.c", "", "foo.tags", 0, 0, 1, 0, "src"},
      {"/A /V1", "*.c;*.cpp", "", "tags", 0, 0, 1, 1, ""},
      {"/V1 /A", "*.c;*.cpp", "", "tags", 0, 0, 1, 1, ""},
      {"/a /v0", "*.c;*.cpp", "", "tags", 0, 0, 1, 0, ""},
      {"/S1/F1 /C932", "*.c;*.cpp", "", "tags", 1, 1, 0, 1, ""},
      {"/S /F0", "*.c;*.cpp", "", "tags", 1, 0, 0, 1, ""},
      {"/N \"my dir\\*.h *.c\" /Ra", "*.h *.c", "\x01", "tags", 0, 0, 0, 1, "my dir"},
      {"/R\"a\"", "*.c;*.cpp", "a", "tags", 0, 0, 0, 1, ""},
      {"/RPerl.hilight /NC:\\*.pl", "*.pl", "Perl.hilight", "tags", 0, 0, 0, 1, "C:\\"},
      {"/N\\*.c", "*.c", "", "tags", 0, 0, 0, 1, "\\"},
      {"/S1 file.c /A", "*.c;*.cpp", "", "tags", 1, 0, 0, 1, ""},
      {"/Nsrc\\*.c/Rc", "*.c/Rc", "", "tags", 0, 0, 0, 1, "src"},
  };
  // An unquoted argument runs to the next space, so in the last case /Rc stays part of the names.
  // A word without a slash ends the parsing, so the /A after file.c has no effect. Quotes also
  // make a difference for /R: a bare a gives the single byte 01, a quoted one the letter itself.
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    TAGS_OPTIONS o = {};
    // The defaults are filled in first, so each case also shows that a switch that is absent
    // leaves its option alone.
    strcpy(o.names, "*.c;*.cpp");
    strcpy(o.output, "tags");
    // Handed over without initial values: the parser itself has to set noDialog, save and
    // folderGiven on every path, even for an empty line.
    TAGS_SWITCHES s;
    ParseTagsCommandLine(c.line, &o, &s);
    EXPECT_STREQ(c.names, o.names);
    EXPECT_STREQ(c.rule, o.rule);
    EXPECT_STREQ(c.output, o.output);
    EXPECT_EQ(c.subdir, o.subdir);
    EXPECT_EQ(c.fullPath, o.fullPath);
    EXPECT_EQ(c.noDialog, s.noDialog);
    EXPECT_EQ(c.save, s.save);
    // The folder is looked at just when folderGiven is set; otherwise its content does not matter.
    EXPECT_STREQ(c.folder, s.folderGiven ? s.folder : "");
  }
}

TEST(TagsCommandLine, ArgumentIsCutAtItsBuffer) {
  // 300 letters in quotes for a buffer of 260: 259 are kept, with the zero after them. The pointer
  // still moves past the closing quote, so parsing goes on at the right place after a cut.
  std::string line = "\"" + std::string(300, 'n') + "\" rest";
  const char* p = line.c_str();
  char buffer[260];
  EXPECT_TRUE(ReadSwitchArgument(&p, buffer, sizeof buffer));
  EXPECT_EQ(259u, strlen(buffer));
  EXPECT_STREQ(" rest", p);
  // never half a double-byte character
  std::string jp = std::string(258, 'a') + "\x95\\";
  // 258 letters and a character of two bytes make 260, with no room for the zero. Keeping 259
  // would leave a lone lead byte, so the whole character is dropped.
  p = jp.c_str();
  ReadSwitchArgument(&p, buffer, sizeof buffer);
  EXPECT_EQ(258u, strlen(buffer));
}

TEST(TagsSettings, SourceHistory) {
  TAGS_OPTIONS o = {};
  const char* start[] = {"C:\\a\\*.c", "C:\\b\\*.c", "C:\\c\\*.c", "C:\\d\\*.c", "C:\\e\\*.c"};
  for (int i = 0; i < 5; ++i) strcpy(o.history[i], start[i]);
  AddSourceHistory(&o, "c:\\C\\*.C");   // found without case: moves to the front
  // The spelling just given is stored, not the one that was found. Only the entries before the
  // found place move down, so d and e keep theirs.
  EXPECT_STREQ("c:\\C\\*.C", o.history[0]);
  EXPECT_STREQ("C:\\a\\*.c", o.history[1]);
  EXPECT_STREQ("C:\\b\\*.c", o.history[2]);
  EXPECT_STREQ("C:\\d\\*.c", o.history[3]);
  EXPECT_STREQ("C:\\e\\*.c", o.history[4]);
  AddSourceHistory(&o, "C:\\e\\*.c");   // only the first four are searched: the last is pushed out
  // The order is now e, c, a, b, d. The old e stood in the fifth place and fell off as the others
  // moved down, so no duplicate is left although it was not searched for.
  EXPECT_STREQ("C:\\e\\*.c", o.history[0]);
  EXPECT_STREQ("C:\\d\\*.c", o.history[4]);
}

}  // namespace
