// Source text to byte code through the LoadMacro export, and the compile errors.
#include <gtest/gtest.h>

#include "MacroTestBytes.h"
#include "TarnmacLoader.h"

namespace {

// Compiles small macro texts through the library and checks what comes out: the exact bytes on
// success, or -1 and one recorded message box on failure. Two tables feed the parameterised tests,
// and separate tests take the label cache, the and/or/not record, code pages, size limits and the
// export binding. The library lives in the test process and keeps its code page, label cache and
// mix record between calls, so SetUp brings back page 932 and an empty box list before each test
// body.
class MacroCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Tarnmac(), nullptr) << "TARNMAC.DLL did not load";
    InstallBoxRecorder();
    Boxes().clear();
    Tarnmac()->SetCodePage(932);
  }
  // Runs even when an ASSERT has left the body early, so a test that switched to 936 cannot pass
  // that page on.
  void TearDown() override { Tarnmac()->SetCodePage(932); }
};

struct SourceCase {
  const char* title;
  const char* source;
  // The whole code, opcodes included. In the while row the opening 6 stands at offset 15 and its
  // distance 20 leads to the closing 7 at 35; the 35 stored there leads back to the while at 0.
  // The if row stores 4 both ways, from the opener at 5 to the closer at 9 and back. Distances
  // take two bytes, low byte first.
  Code expected;
};

class SourceToCode : public MacroCompile, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceToCode, CompilesToExactBytes) {
  const SourceCase& c = GetParam();
  Code code;
  int n = CompileMacro(c.source, &code);
  // An empty text or one of comments alone compiles to 0 bytes, so 0 counts as success and a
  // negative result as failure; the first box then gives the reason.
  ASSERT_GE(n, 0) << c.title << ": " << (Boxes().empty() ? "" : Narrow(Boxes()[0].text));
  EXPECT_EQ(Hex(code), Hex(c.expected)) << c.title;
  EXPECT_TRUE(Boxes().empty()) << c.title;
}

// W stands where the closing 0 of an operand would be when a further operand of the same sequence
// follows: insert "a", "b" gives 19, a, W, b, 0. MORE comes after a closing 0 and announces an
// optional argument that is present, as in findwindow("x", 1). A fixed pair such as moveto 1, 2
// needs neither and closes each operand with 0.
const uint8_t W = 240, MORE = 239;

// A string takes two bytes more than its text, a marker in front and a 0 behind, and a further 0
// or W ends the expression. Option words set bits in the byte after the opcode or go into a tail
// behind W: word gives 0x01 in the byte, hilight 0x2800 in the tail. In the grep row regular
// brings 0x10 and 0x02 together (0x12). The nocasesense row holds 0x10 without 0x02 although
// regular comes after nocasesense, so the bit is removed whatever the order of the words.
const SourceCase kSources[] = {
    // block distances: D = 35 - 15, W = 15, B = D + W points back at the while
    {"while block", "while (#i < 3) { #i = #i + 1; }",
     Cat({{8}, NVar("i"), {7}, I64(3), {0}, {6, 20, 0}, {25}, Z("i"), NVar("i"), {10}, I64(1), {0}, {7, 35, 0}})},
    {"while block on the next line", "while (#i)\n{\nbeep;\n}",
     Cat({{8}, NVar("i"), {0}, {6, 4, 0}, {37}, {7, 4 + 5, 0}})},
    {"block after if has no while part", "if (#i) { beep; }", Cat({{9}, NVar("i"), {0}, {6, 4, 0}, {37}, {7, 4, 0}})},
    {"searchdown option tail", "searchdown \"a\", word, hilight;", Cat({{3, 0x01}, Str("a"), {W}, I32Tail(0x2800)})},
    {"blanks around option words", "searchdown \"a\" , word ,\n hilight ;", Cat({{3, 0x01}, Str("a"), {W}, I32Tail(0x2800)})},
    {"replace hilight", "replacedown \"a\", \"b\", hilight;", Cat({{3, 0x04}, Str("a"), {0}, Str("b"), {W}, I32Tail(0x3000)})},
    {"nohilight clears the hilight bits", "searchup \"a\", hilight, nohilight;",
     Cat({{2, 0}, Str("a"), {W}, I32Tail(0x2000)})},
    {"nocasesense applies whatever its position", "searchdown \"a\", nocasesense, regular, ask, inselect, linknext;",
     Cat({{3, 0x10 | 0x08 | 0x40 | 0x80}, Str("a"), {0}})},
    {"fuzzy with noregular", "searchdown2 \"a\", fuzzy, noregular;", Cat({{103, 0x22}, Str("a"), {0}})},
    {"masks and loop", "searchup2 \"a\", masknormal, maskonly, loop, noclose;",
     Cat({{104, 0}, Str("a"), {W}, I32Tail(0x810000 | 0x400000 | 0x1000000 | 0x2000000)})},
    {"search numeric form drops the words", "searchdown \"a\", word, #opt;", Cat({{3, 0}, Str("a"), {W}, NVar("opt"), {0}})},
    {"replace numeric form keeps replace and inselect", "replaceall \"a\", \"b\", inselect, #opt;",
     Cat({{4, 0x44}, Str("a"), {0}, Str("b"), {W}, NVar("opt"), {0}})},
    {"replacedialog", "replacedialog \"a\", \"b\";", Cat({{113, 0x04}, Str("a"), {0}, Str("b"), {0}})},
    {"string escapes", "message \"\\u3042\\x1a\\u20AC\\t\\N\\\\\\\"\";",
     Cat({{22, 90, 0x1A, 0xC2, 0xB0, 0x04, 0x1A, 0x9A, 0x80, 0x04, 0x1A, 0xAC, 0xA0, 0x05, 9, 10, '\\', '"', 0}, {0}})},
    {"\\x with one digit, \\x00 and \\u0000 store nothing", "message \"\\x4g\\x00\\u0000\\u41\";",
     Cat({{22}, Str("\x04gA"), {0}})},
    {"line breaks inside a literal are dropped", "message \"a\r\nb\";", Cat({{22}, Str("ab"), {0}})},
    {"double-byte trail 0x5C is no backslash", "message \"\x95\x5C\";", Cat({{22}, Str("\x95\x5C"), {0}})},
    {"up", "up;", Code{1, 38, 0}},
    {"up 5", "up 5;", Code{1, 38, 5}},
    {"up 127", "up 127;", Code{1, 38, 127}},
    {"up 128 uses the expression form", "up 128;", Cat({{26, 38}, I64(128), {0}})},
    {"up 200", "up 200;", Cat({{26, 38}, I64(200), {0}})},
    {"up #n", "up #n;", Cat({{26, 38}, NVar("n"), {0}})},
    {"escape", "escape;", Code{1, 27, 0}},
    {"freedll", "freedll;", Code{94}},
    {"freedll #h", "freedll #h;", Cat({{183}, NVar("h"), {0}, {0}})},
    {"endmacro", "endmacro;", Code{30}},
    {"endmacro x", "endmacro \"x\";", Cat({{182}, Str("x"), {0}, {0}})},
    {"endmacro before a label", "endmacro\nnext:\n", Cat({{30, 12}, Z("next")})},
    {"endmacro before a statement", "endmacro\nbeep;", Code{30, 37}},
    {"nexttab", "nexttab;", Code{122, 0}},
    {"saveconfig", "saveconfig;", Code{109, 0}},
    {"return", "return;", Code{16, 0}},
    {"return value", "return 1;", Cat({{16}, I64(1), {0}})},
    {"call", "call sub;", Cat({{11}, Z("sub"), {0}})},
    {"call with argument", "call sub, 1;", Cat({{11}, Z("sub"), I64(1), {0}, {0}})},
    {"call with two arguments", "call sub 1, \"a\";", Cat({{11}, Z("sub"), I64(1), {0}, Str("a"), {0}, {0}})},
    {"insert sequence", "insert \"a\", \"b\";", Cat({{19}, Str("a"), {W}, Str("b"), {0}})},
    {"insert of three", "insert \"a\", \"b\", \"c\";", Cat({{19}, Str("a"), {W}, Str("b"), {W}, Str("c"), {0}})},
    {"writeinistr of four", "writeinistr \"a\", \"b\", \"c\", \"d\";",
     Cat({{33}, Str("a"), {0}, Str("b"), {0}, Str("c"), {0}, Str("d"), {0}})},
    {"writeinistr of two", "writeinistr \"a\", \"b\";", Cat({{33}, Str("a"), {0}, Str("b"), {0}, {0, 0}})},
    {"setwindowpos of two", "setwindowpos 1, 2;", Cat({{60}, I64(1), {0}, I64(2), {0}, {0, 0}})},
    {"menu list", "menu \"a\", \"b\";", Cat({{35}, Str("a"), {0}, Str("b"), {0}, {0}})},
    {"menu without items", "menu;", Code{35, 0}},
    {"list ends at a closing brace", "{ menu \"a\", }", Cat({{6, 9, 0, 35}, Str("a"), {0}, {0}, {7, 9, 0}})},
    {"colormarker findmarker", "colormarker findmarker;", Cat({{152}, I64(13), {0}, {0}})},
    {"pair", "moveto 1, 2;", Cat({{17}, I64(1), {0}, I64(2), {0}})},
    {"pair with third", "setsearch \"a\", 1, 2;", Cat({{74}, Str("a"), {0}, I64(1), {W}, I64(2), {0}})},
    {"empty argument before a comma", "setwindowsize , 5;", Cat({{59, 255, 25, 0}, I64(5), {0}})},
    {"midstr with two arguments", "message midstr($s, 1);", Cat({{22, 99}, SVar("s"), {0}, I64(1), {0}, {0}, {0}})},
    {"findwindow optional argument", "message findwindow(\"x\", 1);",
     Cat({{22, 116}, Str("x"), {0, MORE}, I64(1), {0}, {0}})},
    {"dllfunc list", "message dllfunc(\"f\", 1);", Cat({{22, 143}, Str("f"), {0}, I64(1), {0}, {0}, {0}})},
    {"input with one argument", "message input(\"p\");", Cat({{22, 109}, Str("p"), {0}, {0}, {0}})},
    {"getinistr of three", "message getinistr(\"a\", \"b\", \"c\");",
     Cat({{22, 107}, Str("a"), {0}, Str("b"), {0}, Str("c"), {0}, {0}})},
    {"extension with arguments", "#a = byteindex_to_charindex(\"ab\", 1);",
     Cat({{25}, Z("a"), {255, 1}, Str("ab"), {0}, I64(1), {0}, {0}})},
    {"extension bare", "#a = ypixel + argcount;", Cat({{25}, Z("a"), {255, 6, 10, 255, 8, 0}})},
    {"hex literal of 32 bits", "#a = 0x0000FFFFFFFF;", Cat({{25}, Z("a"), I64(0xFFFFFFFFull), {0}})},
    {"hex upper case", "#a = 0X1f;", Cat({{25}, Z("a"), I64(31), {0}})},
    {"0x alone", "#a = 0x;", Cat({{25}, Z("a"), I64(0), {0}})},
    {"decimal of 64 bits", "#a = 18446744073709551615;", Cat({{25}, Z("a"), I64(18446744073709551615ull), {0}})},
    {"minus is an operator", "#a = -5;", Cat({{25}, Z("a"), {11}, I64(5), {0}})},
    {"character literal from \\u", "#a = '\\u3042';", Cat({{25}, Z("a"), {92}, U16(0x82A0), {0}})},
    {"character literals", "#a = 'a' + '\\x41' + '\\t' + '\\'' + '\x82\xA0';",
     Cat({{25}, Z("a"), {92}, U16('a'), {10, 92}, U16(0x41), {10, 92}, U16(9), {10, 92}, U16('\''), {10, 92},
          U16(0x82A0), {0}})},
    {"1 2 is two literals", "#a = 1 2;", Cat({{25}, Z("a"), I64(1), I64(2), {0}})},
    {"operators longest first", "#a = !#b != #c <= 1 >= 2 && 3 & 4 || 5 | 6 ^ 7 % 8 / 9 * 0 == 1 < 2 > 3;",
     Cat({{25}, Z("a"), {1}, NVar("b"), {5}, NVar("c"), {9}, I64(1), {8}, I64(2), {2}, I64(3), {15}, I64(4), {3},
          I64(5), {16}, I64(6), {17}, I64(7), {14}, I64(8), {13}, I64(9), {12}, I64(0), {4}, I64(1), {7}, I64(2), {6},
          I64(3), {0}})},
    {"group and index", "#a = (#b + 1) * #c[2];",
     Cat({{25}, Z("a"), {95}, NVar("b"), {10}, I64(1), {0}, {12}, NVar("c"), {96}, I64(2), {0}, {0}})},
    {"locals keep their second sign", "##x = ##y; $$s = $$t;",
     Cat({{25}, Z("#x"), NVar("#y"), {0}, {24}, Z("$s"), SVar("$t"), {0}})},
    {"two index groups", "#a[1][2] = 5;", Cat({{25}, Z("a"), {96}, I64(1), {0}, {96}, I64(2), {0}, I64(5), {0}})},
    {"string assignment", "$s = \"x\" + $t;", Cat({{24}, Z("s"), Str("x"), {10}, SVar("t"), {0}})},
    {"value keywords", "#a = charset + encode + linelen2 + linelen 2 + result;",
     Cat({{25}, Z("a"), {135, 10, 135, 10, 29, 10, 28}, I64(2), {10, 18, 0}})},
    {"strlen and length", "#a = strlen \t( \"x\" ) + length(\"y\");",
     Cat({{25}, Z("a"), {101}, Str("x"), {0, 10, 101}, Str("y"), {0, 0}})},
    {"comment inside an expression", "#a = 1 /* one\ntwo */ + 2 // tail\n;",
     Cat({{25}, Z("a"), I64(1), {10}, I64(2), {0}})},
    {"commands", "OPEN; selectreservedmultisel; colormarkerdialog; tab; ENV; newfile;",
     Cat({{0}, U16(4), {0}, U16(495), {0}, U16(447), {0}, U16(80), {0}, U16(81), {0}, U16(1)})},
    {"GREP and grep are different", "GREP;", Code{96}},
    {"two statements on a line", "beep beep;", Code{37, 37}},
    {"label and goto", "a:\ngoto a;", Cat({{12}, Z("a"), {13}, Z("a")})},
    {"while with empty body", "while (#i < 3);", Cat({{8}, NVar("i"), {7}, I64(3), {0}, {0, 0, 0}})},
    {"comment forms", "/* a\n b */ beep; // c\n// d\nbeep;", Code{37, 37}},
    {"empty text", "", Code{}},
    {"comments only", "// nothing\n/* at\nall */\n", Code{}},
    {"openfile flags", "openfile \"f\", utf8, lf;", Cat({{42, 0x46}, Str("f"), {0}})},
    {"openfile binary drops cr", "openfile \"f\", cr, binary;", Cat({{42, 26}, Str("f"), {0}})},
    {"openfile extended", "openfile \"f\", sjis, bom, noaddhist;", Cat({{42, 1}, Str("f"), {W}, I32Tail(0x701)})},
    {"loadfile tail carries the flags", "loadfile \"f\", euc, cr;", Cat({{43}, Str("f"), {W}, I32Tail(0x83)})},
    {"loadfile plain", "insertfile \"f\";", Cat({{49}, Str("f"), {0}})},
    {"grep", "grep \"a\", \"*.c\", \"d\", word, subdir, icon, filelist, fullpath, regular;",
     Cat({{75, 0x01 | 0x04 | 0x08 | 0x40 | 0x80 | 0x12}, Str("a"), {0}, Str("*.c"), {0}, Str("d"), {0}})},
    {"grep tail with encoding and unmatch", "grep \"a\", \"*\", \"d\", hilight, sjis, unmatch, ws;",
     Cat({{75, 0}, Str("a"), {0}, Str("*"), {0}, Str("d"), {W}, Tail({0x80002800u, 1, 1})})},
    {"grepreplace", "grepreplace \"a\", \"b\", \"*\", \"d\", backup, preview;",
     Cat({{143, 0}, Str("a"), {0}, Str("b"), {0}, Str("*"), {0}, Str("d"), {W}, I32Tail(0xC000000)})},
    {"grep numeric form", "grep \"a\", \"*\", \"d\", #x, #y, #z;",
     Cat({{75, 0}, Str("a"), {0}, Str("*"), {0}, Str("d"), {W}, NVar("x"), {W}, NVar("y"), {W}, NVar("z"), {0}})},
    {"localgrep", "localgrep \"a\", casesense, unmatch;", Cat({{76, 0x02}, Str("a"), {W}, Tail({0x80000000u, 1})})},
    {"grep encoding word alone", "grep \"a\", \"*\", \"d\", utf8, cr;",
     Cat({{75, 0}, Str("a"), {0}, Str("*"), {0}, Str("d"), {W}, Tail({0, 0x80})})},
};

INSTANTIATE_TEST_SUITE_P(Table, SourceToCode, ::testing::ValuesIn(kSources));

// The cached offset counts from the start of the code to the byte after the label's ending 0. Each
// compile replaces the cache, so the lookups have to follow the compile they check, before the
// next one.
TEST_F(MacroCompile, LabelCacheGivesTheOffsetAfterTheLabel) {
  Code code;
  // The code is 12, a, 0, 13, a, 0: six bytes, with the goto at offset 3.
  ASSERT_EQ(CompileMacro("a:\ngoto a;", &code), 6);
  EXPECT_EQ(Tarnmac()->GetLabelCache("a"), 3u);
  EXPECT_EQ(Tarnmac()->GetLabelCache("b"), 0xFFFFu);

  // 33 labels: the 33rd is compiled but not cached; a name over 30 characters is cut.
  std::string src;
  for (int i = 0; i < 33; ++i) src += "l" + std::to_string(i) + ":\n";
  src += "abcdefghijabcdefghijabcdefghijXY:\n";
  ASSERT_GT(CompileMacro(src, &code), 0);
  EXPECT_EQ(Tarnmac()->GetLabelCache("l0"), 4u);
  EXPECT_NE(Tarnmac()->GetLabelCache("l31"), 0xFFFFu);
  EXPECT_EQ(Tarnmac()->GetLabelCache("l32"), 0xFFFFu);
  // The labels l0 to l31 fill the 32 entries, so label a of the earlier compile is no longer among
  // them.
  EXPECT_EQ(Tarnmac()->TestInfo(TARNMAC_INFO_LABEL_COUNT), 32);

  // a null name compiles nothing and empties the cache
  EXPECT_EQ(Tarnmac()->LoadMacro(nullptr, nullptr, "a:", 2, code.data(), 16), 0);
  EXPECT_EQ(Tarnmac()->GetLabelCache("l0"), 0xFFFFu);
}

TEST_F(MacroCompile, AndOrNotMixLineIsRecordedOncePerRead) {
  Code code;
  ASSERT_GT(CompileMacro("beep;\nif (#a == 1 && #b == 2 || #c == 3) beep;\nif (!#a && #b) beep;", &code), 0);
  EXPECT_EQ(Tarnmac()->GetAndOrNotMixErrorLineNo(), 2);
  EXPECT_EQ(Tarnmac()->GetAndOrNotMixErrorLineNo(), 0);
  // each group is a level of its own; != is no not
  ASSERT_GT(CompileMacro("if ((#a && #b) || #c) beep;\nif (!(#a && #b)) beep;\nif (#a != 1 && #b) beep;", &code), 0);
  EXPECT_EQ(Tarnmac()->GetAndOrNotMixErrorLineNo(), 0);
  ASSERT_GT(CompileMacro("if (#a &&\n #b ||\n #c) beep;", &code), 0);
  EXPECT_EQ(Tarnmac()->GetAndOrNotMixErrorLineNo(), 3) << "the line where the expression ended";
}

// The page decides how far a lead byte reaches. In 932 the byte 0xA1 stands alone, and the code is
// opcode 22, the string marker, 0xA1, 0 and 0, the five bytes expected. In 936 the bytes 0xA1 and
// 0x22 form one character, so the first quote does not close the literal; it runs on through the
// semicolon to the second quote and holds three bytes.
TEST_F(MacroCompile, CodePageDecidesLeadBytes) {
  Code code;
  // 0xA1 is a single-byte character in 932 but a lead byte in 936, where it swallows the quote
  ASSERT_EQ(CompileMacro("message \"\xA1\";", &code), 5);
  EXPECT_EQ(Hex(code), Hex(Cat({{22}, Str("\xA1"), {0}})));
  EXPECT_EQ(Tarnmac()->SetCodePage(936), 936);
  EXPECT_EQ(Tarnmac()->SetCodePage(0x103A8), 0x03A8) << "low 16 bits";
  Tarnmac()->SetCodePage(936);
  ASSERT_GT(CompileMacro("message \"\xA1\";\"", &code), 0);
  EXPECT_EQ(Hex(code), Hex(Cat({{22}, Str("\xA1\";"), {0}})));
  // in 932 every byte above 0x80 is a word byte, in 936 0xFF is not
  Tarnmac()->SetCodePage(932);
  // The C++ literal is split because a hex escape takes every hex digit that follows, and a is
  // one. The label compiles to 12, 0xFF, a, 0.
  EXPECT_EQ(CompileMacro("\xFF" "a:", &code), 4);
  Tarnmac()->SetCodePage(936);
  EXPECT_EQ(CompileMacro("\xFF" "a:", &code), -1);
}

struct ErrorCase {
  const char* title;
  std::string source;
  const char* box;   // whole box text
};

class CompileErrors : public MacroCompile, public ::testing::WithParamInterface<ErrorCase> {};

// An error must give -1 and exactly one box; a second would mean that the compiler went on after
// the first error or reported it twice.
TEST_P(CompileErrors, OneBoxWithNameLineAndText) {
  const ErrorCase& c = GetParam();
  Code code;
  EXPECT_EQ(CompileMacro(c.source, &code), -1) << c.title;
  ASSERT_EQ(Boxes().size(), 1u) << c.title;
  EXPECT_EQ(Narrow(Boxes()[0].text), c.box) << c.title;
  EXPECT_TRUE(Boxes()[0].captionNull);
  EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

std::string Repeat(const char* s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}
// A source with the NUL bytes of the literal in it.
template <size_t N>
std::string WithNul(const char (&text)[N]) {
  // N counts the literal's ending 0 as well; taking one off drops that and keeps the NULs in
  // between.
  return std::string(text, N - 1);
}
const std::string k21Blocks = Repeat("{\n", 21);
const std::string kLongLiteral = "message \"" + std::string(4096, 'a') + "\";";
const std::string k64KLiteral = "message \"" + std::string(65536, 'a') + "\";";
const std::string kDeepGroups = "#a = " + Repeat("(", 10000) + "1" + Repeat(")", 10000) + ";";
// 257 is one past the limit of 256, which argument lists and indexes have in common with plain
// groups, so each form has its own row.
const std::string kDeepArguments = "#a = " + Repeat("strlen(", 257) + "\"x\"" + Repeat(")", 257) + ";";
const std::string kDeepIndexes = "#a = #b" + Repeat("[", 257) + "1" + Repeat("]", 257) + ";";
const char kDeepText[] = "test.mac(1): Error: parentheses nested too deeply (at most 256 levels in an expression).";
const char kLongText[] =
    "test.mac(1): Error: string too long (at most 4095 bytes in a string literal, 4096 in a whole expression).";
const char kOpenText[] = "test.mac(1): Error: string not closed: the text ends inside it.";
const char kBigText[] =
    "test.mac(1): Error: number too large (at most 18446744073709551615, or 0xFFFFFFFF in hexadecimal).";

const ErrorCase kErrors[] = {
    {"lower-case open", "open;", "test.mac(1): Syntax error.\n\nStatement: open"},
    {"leading semicolon", ";", "test.mac(1): Syntax error."},
    {"semicolon after a block comment", "beep /* note */ ;", "test.mac(1): Syntax error."},
    {"21 blocks", k21Blocks, "test.mac(21): Error: too many block nests."},
    {"close first", "}", "test.mac(1): Error: block unmatched."},
    {"missing close", "beep;\n{\n{\n}\n", "test.mac(2): Error: block unmatched."},
    {"expression reads across the line", "message \"x\"\nbeep;",
     "test.mac(1): Formula error.\n\nKeyword/Function/Fomula: beep"},
    {"single equals", "#a = 1\n#b = 2;", "test.mac(2): Formula error.\n\nKeyword/Function/Fomula: ="},
    {"x_ is keyword x then _", "#a = x_1;", "test.mac(1): Formula error.\n\nKeyword/Function/Fomula: _"},
    {"unknown word", "#a = foo1 + 2;", "test.mac(1): Formula error.\n\nKeyword/Function/Fomula: foo1"},
    {"unprintable character", "#a = \x80;", "test.mac(1): Formula error.\n\nKeyword/Function/Fomula: "},
    {"no equals", "#a + 1;", "test.mac(1): Error: setting variable incorrect."},
    {"missing index bracket", "#a[1;", "test.mac(1): Error: braces or parentheses not matched."},
    {"file option", "openfile \"f\", foo;", "test.mac(1): Error: invalid keyword."},
    {"writeinistr of three", "writeinistr \"a\", \"b\", \"c\";", "test.mac(1): Error: comma missing."},
    {"pair without comma", "moveto 1;", "test.mac(1): Error: comma missing."},
    {"replace without comma", "replacedown \"a\";", "test.mac(1): Error: comma missing."},
    {"grep without folder", "grep \"a\", \"b\";", "test.mac(1): Error: comma missing."},
    {"open comment", "beep;\n/* open", "test.mac(2): /* to */ unmatch error."},
    {"if without parenthesis", "if #a beep;", "test.mac(1): Error: braces or parentheses not matched."},
    {"while without closing parenthesis", "while (#a; beep;", "test.mac(1): Error: braces or parentheses not matched."},
    {"function name and a line break", "#a = strlen\n(\"a\");", "test.mac(1): Error: braces or parentheses not matched."},
    {"function missing comma", "#a = leftstr(\"a\");", "test.mac(1): Error: comma missing."},
    {"function missing close", "#a = strlen(\"a\";", "test.mac(1): Error: braces or parentheses not matched."},
    {"empty optional argument", "#a = findwindow(\"x\", );", "test.mac(1): Error: formula incorrect."},
    {"empty dll argument", "#a = dllfunc(\"x\", );", "test.mac(1): Error: formula incorrect."},
    {"literal too long", kLongLiteral, kLongText},
    {"literal of 64 KB", k64KLiteral, kLongText},
    {"10,000 nested groups", kDeepGroups, kDeepText},
    {"257 nested argument lists", kDeepArguments, kDeepText},
    {"257 nested indexes", kDeepIndexes, kDeepText},
    {"literal open at the end of the text", "beep;\nmessage \"abc",
     "test.mac(2): Error: string not closed: the text ends inside it."},
    {"literal open at a backslash at the end", "message \"abc\\", kOpenText},
    {"literal open at an end-of-file byte", "message \"abc\x1A\"; beep;", kOpenText},
    {"a NUL inside the text", WithNul("beep;\n\nmess\0age \"a\";"),
     "test.mac(3): Error: the macro text contains a NUL character."},
    {"a NUL inside a literal", WithNul("message \"a\0b\";"),
     "test.mac(1): Error: the macro text contains a NUL character."},
    {"decimal past 64 bits", "#a = 99999999999999999999;", kBigText},
    {"decimal one past 64 bits", "#a = 18446744073709551616;", kBigText},
    {"hex past 32 bits", "#a = 0x123456789;", kBigText},
    {"two characters", "#a = 'ab';", "test.mac(1): Error: character code incorrect."},
    {"one hex digit", "#a = '\\x4';", "test.mac(1): Error: character code incorrect."},
    {"bad \\u", "#a = '\\u30g2';", "test.mac(1): Error: character code incorrect."},
    {"unterminated character", "#a = 'a", "test.mac(1): Error: character code incorrect."},
    {"numbered errors show even inside endmacro", "endmacro 'ab';", "test.mac(1): Error: character code incorrect."},
    {"key count needs a statement end", "{ up\n}", "test.mac(2): Formula error.\n\nKeyword/Function/Fomula: }"},
    {"localgrep has no subdir word", "localgrep \"a\", subdir;",
     "test.mac(1): Formula error.\n\nKeyword/Function/Fomula: subdir"},
    {"error line counts line feeds", "beep;\n\n\nopen;", "test.mac(4): Syntax error.\n\nStatement: open"},
};

INSTANTIATE_TEST_SUITE_P(Table, CompileErrors, ::testing::ValuesIn(kErrors));

// What stands just inside the limits still compiles: 256 nested groups, the longest
// literal an expression has room for, the largest numbers, and a NUL after the end-of-file byte, where the
// text has ended.
TEST_F(MacroCompile, TheLimitsThemselvesCompile) {
  // The literal has 4093 letters, not 4095, because its marker, its ending 0 and the 0 that closes
  // the expression share the 4096 bytes: 4093 + 3 = 4096. The 16 digits of 0x00000000FFFFFFFF pass
  // because the value still fits 32 bits. In the last row 0x1A ends the text, so the NUL behind it
  // is no error.
  const std::string cases[] = {
      "#a = " + Repeat("(", 256) + "1" + Repeat(")", 256) + ";",
      "message \"" + std::string(4093, 'a') + "\";",
      "#a = 18446744073709551615 + 0xFFFFFFFF + 0x00000000FFFFFFFF;",
      WithNul("beep;\x1A\0junk"),
  };
  for (const std::string& source : cases) {
    Code code;
    EXPECT_GT(CompileMacro(source, &code), 0) << source.substr(0, 40);
    // Boxes()[0] is evaluated just when the check fails, which is when a box exists.
    EXPECT_TRUE(Boxes().empty()) << source.substr(0, 40) << ": " << Narrow(Boxes()[0].text);
    Boxes().clear();
  }
}

// With capacity 4 the first two statements start with 4 and 3 bytes left; the third would start
// with 2 and is refused, although its one byte would fit. A text can therefore need up to two
// bytes more room than its code takes: a lone beep compiles to 1 byte but needs a capacity of 3.
TEST_F(MacroCompile, CapacityIsCheckedForEveryByte) {
  Code code;
  // 3 bytes must remain at a statement start
  EXPECT_EQ(CompileMacro("beep;beep;beep;", &code, 4), -1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Narrow(Boxes()[0].text), "test.mac(1): Error: buffer overflow. Please register macro. Then execute it.");
  // an expression that does not fit; the bytes after the capacity stay untouched
  Boxes().clear();
  // The buffer has 64 bytes but the library is told 20, so the 44 behind serve as a guard: a write
  // past the limit changes an 0xEE without leaving the vector.
  std::vector<unsigned char> buf(64, 0xEE);
  std::string src = "message \"0123456789012345678901234567890123456789\";";
  EXPECT_EQ(Tarnmac()->LoadMacro(nullptr, "test.mac", src.c_str(), (int)src.size(), buf.data(), 20), -1);
  for (size_t i = 20; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
  EXPECT_EQ(Boxes().size(), 1u);
  // exactly enough
  Boxes().clear();
  EXPECT_EQ(CompileMacro("beep;", &code, 3), 1);
  EXPECT_TRUE(Boxes().empty());
}

// 501 literals of nine bytes and 500 operators of one byte make 5009 bytes, over the 4096 that an
// expression may take. The check looks for the phrase "buffer overflow", so this case ends in a
// different message from that of the overlong literal.
TEST_F(MacroCompile, AnExpressionOverTheFormulaBufferIsRefused) {
  std::string src = "#a = 1";
  for (int i = 0; i < 500; ++i) src += " + 1";
  src += ";";
  Code code;
  EXPECT_EQ(CompileMacro(src, &code), -1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Narrow(Boxes()[0].text).find("buffer overflow"), std::string::npos);
}

// Block distances are stored in two bytes, so 65535 is the largest. The body here has 10000 x 7 =
// 70000 bytes; with the opener's three bytes the distance is 70003, which would wrap to 4467 and
// lead into the middle of the block.
TEST_F(MacroCompile, LongBlockIsRefusedInsteadOfWrappingItsDistance) {
  std::string src = "{\n";
  for (int i = 0; i < 10000; ++i) src += "message \"abc\";\n";  // 7 bytes each
  src += "}\n";
  Code code;
  EXPECT_EQ(CompileMacro(src, &code), -1);
  ASSERT_EQ(Boxes().size(), 1u);
}

TEST_F(MacroCompile, EveryExportIsBound) {
  EXPECT_EQ(Tarnmac()->missing, 0);
  EXPECT_EQ(Tarnmac()->GetSetLineNoInfo(1, nullptr, 2, 3), 0);
  // the error texts come from the library's own string table
  char text[128] = {0};
  // LoadStringA returns the number of characters, 0 when the string is absent, so the text is
  // compared only once it was found. String 13 is the one that the comma missing rows of kErrors
  // expect after the file name and line.
  ASSERT_GT(LoadStringA(Tarnmac()->module, 13, text, sizeof(text)), 0);
  EXPECT_STREQ(text, "Error: comma missing.");
}

}  // namespace
