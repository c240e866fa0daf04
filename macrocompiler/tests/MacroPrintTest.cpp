// Byte code to macro text through the SaveMacro export.
#include <gtest/gtest.h>

#include "MacroTestBytes.h"
#include "TarnmacLoader.h"

namespace {

class MacroPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Tarnmac(), nullptr);
    InstallBoxRecorder();
    Boxes().clear();
    Tarnmac()->SetCodePage(932);
  }
};

struct PrintCase {
  const char* title;
  Code code;
  const char* text;
};

class CodeToText : public MacroPrint, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(CodeToText, PrintsExactText) {
  const PrintCase& c = GetParam();
  int ok = 0;
  EXPECT_EQ(PrintMacro(c.code, &ok), c.text) << c.title;
  EXPECT_EQ(ok, 1) << c.title;
  EXPECT_TRUE(Boxes().empty()) << c.title;
}

const uint8_t W = 240, MORE = 239;

const PrintCase kPrints[] = {
    {"if else layout",
     Cat({{9}, NVar("a"), {4}, I64(1), {0}, {6, 4, 0}, {37}, {7, 4, 0}, {10}, {6, 4, 0}, {25}, Z("a"), I64(2), {0},
          {7, 4, 0}}),
     "\tif( #a == 1 )  {\r\n\t\tbeep;\r\n\t} else  {\r\n\t\t#a = 2;\r\n\t}\r\n"},
    {"label at the start of its line", Cat({{37, 12}, Z("top"), {37}}), "\tbeep;\r\ntop:\r\n\tbeep;\r\n"},
    {"keys", Code{1, 38, 1, 1, 38, 5, 1, 40, 0, 1, 39, 2, 1, 37, 3, 1, 99, 2},
     "\tup;\r\n\tup 5;\r\n\tdown;\r\n\tright 2;\r\n\tleft 3;\r\n\t??? 2;\r\n"},
    {"key with a count expression", Cat({{26, 27}, NVar("n"), {0}}), "\tescape #n;\r\n"},
    {"character literals", Cat({{25}, Z("c"), {92}, U16('a'), {10, 92}, U16(9), {10, 92}, U16('\''), {10, 92}, U16('\\'),
                                {10, 92}, U16(0x82A0), {0}}),
     "\t#c = 'a' + '\\x09' + '\\'' + '\\\\' + '\x82\xA0';\r\n"},
    {"string literal escapes", Cat({{22, 90, 9, '"', 0x1A, 0xC2, 0xB0, 0x04, '\\', 'z', 0, 0}}),
     "\tmessage \"\\x09\\\"\\u3042\\\\z\";\r\n"},
    {"a lead byte before the end", Cat({{22, 90, 0x82, 0, 0}}), "\tmessage \"\\x82\";\r\n"},
    {"value keywords and extensions", Cat({{25}, Z("a"), {213, 10, 237, 10, 255, 6, 10, 135, 0}}),
     "\t#a = minute + backupdir + ypixel + encode;\r\n"},
    {"function with optional arguments", Cat({{24}, Z("s"), {226}, Str("x"), {0, MORE}, I64(1), {0}, {0}}),
     "\t$s = getobject( \"x\" , 1 );\r\n"},
    {"midstr with and without third", Cat({{24}, Z("s"), {99}, SVar("t"), {0}, I64(1), {0}, {0}, {10, 99}, SVar("t"),
                                           {0}, I64(1), {0}, I64(2), {0}, {0}}),
     "\t$s = midstr( $t , 1 ) + midstr( $t , 1 , 2 );\r\n"},
    {"dll list", Cat({{25}, Z("r"), {143}, Str("f"), {0}, I64(1), {0}, Str("x"), {0}, {0}, {0}}),
     "\t#r = dllfunc( \"f\" , 1 , \"x\" );\r\n"},
    {"strlen and wcsstrstr names", Cat({{25}, Z("r"), {101}, SVar("a"), {0}, {10, 251}, SVar("a"), {0}, SVar("b"), {0},
                                        {10, 255, 12}, SVar("a"), {0}, SVar("b"), {0}, {0}}),
     "\t#r = strlen( $a ) + wcsstrstr( $a , $b ) + wcsstrrstr( $a , $b );\r\n"},
    {"no parameter", Cat({{59, 255, 25, 0}, I64(5), {0}}), "\tsetwindowsize (no parameter) , 5;\r\n"},
    {"group and index", Cat({{25}, Z("a"), {96}, I64(1), {0}, {96}, I64(2), {0}, {95}, NVar("b"), {10}, NVar("c"), {96},
                             I64(3), {0}, {0}, {0}}),
     "\t#a[1][2] = ( #b + #c[3] );\r\n"},
    {"whole 64-bit literal", Cat({{25}, Z("a"), I64(4294967295ull), {10}, I64(0x100000005ull), {0}}),
     "\t#a = 4294967295 + 4294967301;\r\n"},
    {"setsearch prints hex", Cat({{74}, Str("a"), {0}, I64(4294967295ull), {W}, I64(0x1FFFFFFFFull), {0}}),
     "\tsetsearch \"a\" , 0xFFFFFFFF , 8589934591;\r\n"},
    {"recorded search and its check",
     Cat({{103, 0x01}, Str("abc"), {W}, I32Tail(0x2800), {9, 1, 18, 0, 37}}),
     "\tsearchdown2 \"abc\" , word, hilight;\r\n\tif( ! result )  beep;\r\n"},
    {"empty command slot", Code{0, 0, 0, 0, 25, 0, 0, 4, 0}, "\t;\r\n\t;\r\n\tOPEN;\r\n"},
    {"sequence of three", Cat({{19}, Str("a"), {W}, Str("b"), {W}, Str("c"), {0}}), "\tinsert \"a\" , \"b\" , \"c\";\r\n"},
    {"two with optional pair", Cat({{33}, Str("a"), {0}, Str("b"), {0}, {0, 0}, {60}, I64(1), {0}, I64(2), {0}, I64(3),
                                    {0}, I64(4), {0}}),
     "\twriteinistr \"a\" , \"b\";\r\n\tsetwindowpos 1 , 2 , 3 , 4;\r\n"},
    {"lists", Cat({{35}, Str("a"), {0}, Str("b"), {0}, {0}, {35, 0}, {122, 0}, {152}, I64(13), {0}, {0}}),
     "\tmenu \"a\" , \"b\";\r\n\tmenu;\r\n\tnexttab;\r\n\tcolormarker 13;\r\n"},
    {"endmacro and freedll forms", Cat({{30, 94, 182}, Str("x"), {0}, {0}, {183}, NVar("h"), {0}, {0}, {178, 0}}),
     "\tendmacro;\r\n\tfreedll;\r\n\tendmacro \"x\";\r\n\tfreedll #h;\r\n\tclearcliphist;\r\n"},
    {"call return goto", Cat({{11}, Z("sub"), I64(1), {0}, Str("a"), {0}, {0}, {11}, Z("s2"), {0}, {16, 0}, {16},
                              I64(2), {0}, {13}, Z("top")}),
     "\tcall sub 1 , \"a\";\r\n\tcall s2;\r\n\treturn;\r\n\treturn 2;\r\n\tgoto top;\r\n"},
    {"locals print their sign twice", Cat({{25}, Z("#x"), NVar("#y"), {0}, {24}, Z("$s"), SVar("$t"), {0}}),
     "\t##x = ##y;\r\n\t$$s = $$t;\r\n"},
    {"while with empty body", Cat({{8}, NVar("i"), {0}, {0, 0, 0}}), "\twhile( #i )  ;\r\n"},
    {"replace statement words", Cat({{3, 0x04 | 0x08 | 0x12}, Str("a"), {0}, Str("b"), {W}, I32Tail(0x3000)}),
     "\treplacedown \"a\" , \"b\" , regular, ask, hilight;\r\n"},
    {"search numeric option", Cat({{2, 0x40}, Str("a"), {W}, NVar("o"), {0}}), "\tsearchup \"a\" , inselect, #o;\r\n"},
    {"search words", Cat({{104, 0x20 | 0x01 | 0x80}, Str("a"), {W}, I32Tail(0x2000 | 0x810000 | 0x1000000)}),
     "\tsearchup2 \"a\" , fuzzy, noregular, word, nocasesense, linknext, nohilight, masknormal, loop;\r\n"},
    {"grep with every tail", Cat({{75, 0x04 | 0x80 | 0x02}, Str("a"), {0}, Str("*"), {0}, Str("d"), {W},
                                  Tail({0x80002800u | 0x4000000, 0x46, 1})}),
     "\tgrep \"a\" , \"*\" , \"d\" , casesense, subdir, fullpath, hilight, backup, utf8, lf, unmatch;\r\n"},
    {"localgrep unmatch", Cat({{76, 0x08}, Str("a"), {W}, Tail({0x80000000u, 1})}),
     "\tlocalgrep \"a\" , icon, unmatch;\r\n"},
    {"openfile extended tail", Cat({{42, 0x01}, Str("f"), {W}, I32Tail(0x701)}), "\topenfile \"f\" , sjis, noaddhist, bom;\r\n"},
    {"file tail", Cat({{43}, Str("f"), {W}, I32Tail(0xC3 | 0x400)}), "\tloadfile \"f\" , euc, lf, cr, nobom;\r\n"},
    {"thirteen nested blocks stop at twelve tabs",
     Cat({{6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6, 0, 0, 6,
           0, 0, 37}}),
     "\t{\r\n\t\t{\r\n\t\t\t{\r\n\t\t\t\t{\r\n\t\t\t\t\t{\r\n\t\t\t\t\t\t{\r\n\t\t\t\t\t\t\t{\r\n\t\t\t\t\t\t\t\t{\r\n"
     "\t\t\t\t\t\t\t\t\t{\r\n\t\t\t\t\t\t\t\t\t\t{\r\n\t\t\t\t\t\t\t\t\t\t\t{\r\n\t\t\t\t\t\t\t\t\t\t\t\t{\r\n"
     "\t\t\t\t\t\t\t\t\t\t\t\t{\r\n\t\t\t\t\t\t\t\t\t\t\t\tbeep;\r\n"},
    {"empty code", Code{}, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, CodeToText, ::testing::ValuesIn(kPrints));

TEST_F(MacroPrint, UnknownOpcodeStopsWithABox) {
  int ok = 1;
  std::string text = PrintMacro(Code{37, 179, 37}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(text, "\tbeep;\r\n\t");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Narrow(Boxes()[0].text), "Unknown code error.");
  EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_SETFOREGROUND));
}

TEST_F(MacroPrint, UnknownTokenIsReportedAndTheListingGoesOn) {
  int ok = 0;
  std::string text = PrintMacro(Cat({{25}, Z("a"), {254}, I64(1), {0}, {37}}), &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(text, "\t#a = 1;\r\n\tbeep;\r\n");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Narrow(Boxes()[0].text), "Error at SaveFomula 00fe");
}

TEST_F(MacroPrint, CutOffCodeStopsAtItsEnd) {
  // the length ends inside a string literal: nothing past it is read
  Code code = Cat({{22}, Str("abcdef"), {0}, {37}});
  int ok = 0;
  std::string text = PrintMacro(code.data(), 4, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(text, "\tmessage \"ab\";\r\n");
}

TEST_F(MacroPrint, FailedWriteReturnsZero) {
  char dir[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "mac", 0, path);
  HANDLE f = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  Code code{37};
  EXPECT_EQ(Tarnmac()->SaveMacro(nullptr, f, code.data(), 1), 0);
  CloseHandle(f);
  DeleteFileA(path);
}

}  // namespace
