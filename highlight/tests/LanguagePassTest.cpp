// Language passes by tables of cases: the classes each byte of each line gets ('.' for
// normal text, else the class in base 36: 3 comment, d tag, e element, f attribute,
// k string, l file name, p script, q disabled #ifdef) and the state each line leaves.
#include <gtest/gtest.h>
#include "highlight/LanguagePasses.h"
#include "highlight/tests/HighlightTestSupport.h"
#include "text/Rows.h"

namespace {

// The PHP cases below set this to 1 and expect the body of a here document in class k.
void HereDocs(HighlightDoc& d, int option) { d.settings->fields.config.more.CommentPropNumber = (uint8_t)option; }

}  // namespace

// The pass table is indexed directly by highlight type, while the language list is reached through
// LanguageListRowOf, which may give several types the same row.
TEST(LanguagePasses, TableAndList) {
  EXPECT_EQ(HtmlLinePass, g_apfnHilightLang[3]);
  EXPECT_EQ(NoLanguagePass, g_apfnHilightLang[24]);
  EXPECT_EQ(CIfdefLinePass, g_apfnHilightLang[21]);
  EXPECT_EQ(LanguageListRowOf(5), LanguageListRowOf(21));
  // Type 3 lands on a row whose own type is 1, so a row's type field need not equal the type that
  // was looked up.
  EXPECT_EQ(1, g_aLanguageList[LanguageListRowOf(3)].type);
  EXPECT_EQ(682, g_aLanguageList[LANGUAGE_LIST_ROWS - 1].stringId);
}

TEST(LanguagePasses, NoneAndTypesWithoutState) {
  RunLanguageCases({
      {"type 0", 0, "/* x\ny */\n", {"....", "...."}, {0, 0}},
      {"type 24", 24, "/* x\n", {"...."}, {0}},
      // Assembly keeps no line state, even after an unclosed string
      {"assembly", 8, "db \"x\nmov ; c\n", {"...kk", "....333"}, {0, 0}},
  });
}

// State numbers have a meaning only within their language: 1 is an open block comment in C but a
// comment continued by "_" in VisualBasic, where it lasts for one further line unless that line
// continues it too. Pascal leaves 4 after an open "(*", and Python 2 inside triple quotes.
TEST(LanguagePasses, CommentAndStringLanguages) {
  // Several rows hold a near miss beside the real thing: "Remark" is no Rem comment, the
  // apostrophe in x'length opens no literal, and "(*" inside Pascal braces opens nothing, so the
  // "}" ends that comment and the state is 0.
  RunLanguageCases({
      {"C", 5, "c = 'x'; /* a\nstill */ x\n// c\n",
       {"....kkk..3333", "33333333..", "3333"}, {1, 0, 0}},
      {"C without a slash keeps the state", 5, "/*\nno end\n*/\n", {"33", "333333", "33"}, {1, 1, 0}},
      {"Pascal doubled quote", 7, "s := 'it''s'\n", {".....kkkkkkk"}, {0}},
      {"Pascal braces and stars", 7, "{ a (* b } c\n(* x\ny *) z\n",
       {"3333333333..", "3333", "3333.."}, {0, 4, 0}},
      {"VisualBasic Rem", 6, "Remark = 1\nx: REM c\n", {"..........", "...33333"}, {0, 0}},
      {"VisualBasic continued comment", 6, "' a _\nb\nc\n", {"33333", "3", "."}, {1, 0, 0}},
      {"Python triple quotes", 28, "x = \"\"\"a\nb\"\"\" # e\n", {"....kkkk", "kkkk.333"}, {2, 0}},
      {"TeX escaped percent", 13, "\\\\% d\n\\% b\n", {"..333", "...."}, {0, 0}},
      {"VHDL character literal", 10, "x'length 'a' -- c\n", {".........kkk.3333"}, {0}},
      {"AutoLISP block", 12, "(a) ;| x\ny |; ; z\n", {"....3333", "3333.333"}, {1, 0}},
      {"FORTRAN77 first column", 17, "C note\n x = 'a'\n", {"333333", ".....kkk"}, {0, 0}},
      {"FORTRAN90", 19, "x = \"a\" ! c\n", {"....kkk.333"}, {0}},
      {"PL/SQL", 14, "x -- c\n/* a */ 'b'\n", {"..3333", "3333333.kkk"}, {0, 0}},
      {"Tarnwick macro", 15, "a = \"b\\\"\"; // c\n", {"....kkkkk..3333"}, {0}},
      {"TarnTerm caret", 16, "s \"a^\"b\" ; c\n", {"..kkkkkk.333"}, {0}},
      {"CSS string to a final backslash", 25, "a { b: 'x\\\n}\n", {".......kkk", "."}, {3, 0}},
  });
}

// "[links]" counts only at the very start of a line. With a blank before it the line stays normal;
// without one it takes class 3 and sets state 1, which also colours the line after it.
TEST(LanguagePasses, ExplorerPageText) {
  RunLanguageCases({
      {"links and comments", 23, " [links]\n x [frame:f.htm] [#c] [12:go.] end\n[links]\nall\n",
       {"........", "...dddddddllllld.3333.ddddlldd....", "3333333", "333"}, {0, 0, 1, 1}},
  });
  HighlightDoc d(23);
  d.Load("[a:b.htm]\n");
  COLOR_LINE line;
  InitColorLine(&line);
  ComputeColorRuns(&d.view, 0, &line, nullptr, COLOR_MODE_LISTS);
  // A class map cannot show flags, hence the run text: "[a:" is class 13, the file name at bytes 3
  // to 7 is class 21 with flags C00, and "]" at 8 is class 13 again.
  EXPECT_EQ("0:13 3:21+C00 8:13|9", DescribeLine(&line));
  FreeColorLine(&line);
}

// The nesting depth sits above the low three bits: 0x0A is depth 1 plus 2, 0x12 depth 2 plus 2.
// The 2 goes with disabled text; the 4 in 0x0C marks a group that was taken, so its #else turns to
// 0x0A, while an #else after 0x0A gives 0x08. The nested #if 1 is counted although it is disabled,
// otherwise its #endif would close the outer group.
TEST(LanguagePasses, Ifdef) {
  // Being listed as not defined differs from being in neither list: the UNKNOWN case keeps state 0
  // throughout, and both of its branches stay normal.
  auto invalid = [](HighlightDoc& d) { d.SetList(&d.settings->definesInvalid, {"FOO"}); };
  auto defined = [](HighlightDoc& d) { d.SetList(&d.settings->defines, {"FOO"}); };
  RunLanguageCases({
      {"symbol not defined", 21, "#ifdef FOO\na\n#else\nb\n#endif\n", {"..........", "q", ".....", ".", "......"},
       {0x0A, 0x0A, 0x08, 0x08, 0x00}, invalid},
      {"symbol defined", 21, "#ifdef FOO\na\n#else\nb\n#endif\n", {"..........", ".", ".....", "q", "......"},
       {0x0C, 0x0C, 0x0A, 0x0A, 0x00}, defined},
      {"literal conditions", 21, "#if 0\nx\n#endif\n#if 1\ny\n#else\nz\n#endif\n",
       {".....", "q", "......", ".....", ".", ".....", "q", "......"}, {0x0A, 0x0A, 0, 0x0C, 0x0C, 0x0A, 0x0A, 0}},
      {"unknown symbol changes nothing", 21, "#ifdef UNKNOWN\na\n#else\nb\n#endif\n",
       {"..............", ".", ".....", ".", "......"}, {0, 0, 0, 0, 0}},
      {"comment and string in inactive text", 21, "#if 0\n/* c */ \"s\"\n#endif\n",
       {".....", "qqqqqqqqqqq", "......"}, {0x0A, 0x0A, 0}},
      {"blanks around the hash", 21, "  #  ifdef FOO\nx\n  #endif\n", {"..............", "q", "........"},
       {0x0A, 0x0A, 0}, invalid},
      {"nested inactive group", 21, "#if 0\n#if 1\n#endif\nx\n#endif\n", {".....", "qqqqq", "qqqqqq", "q", "......"},
       {0x0A, 0x12, 0x0A, 0x0A, 0}},
      {"active comment", 21, "/* a\nb */ c\n", {"3333", "3333.."}, {1, 0}},
  });
}

TEST(LanguagePasses, IfdefColourDirective) {
  HighlightDoc d(21);
  // The directive stands before the symbol it colours. Only FOO itself, bytes 7 to 9, takes the
  // class chosen by it; "#ifdef" stays in class 0.
  d.SetList(&d.settings->defines, {"//color:1", "FOO"});
  d.Load("#ifdef FOO\n");
  COLOR_LINE line;
  InitColorLine(&line);
  ComputeColorRuns(&d.view, 0, &line, nullptr, COLOR_MODE_LISTS);
  EXPECT_EQ(".......444", ClassMap(&line));
  FreeColorLine(&line);
  EXPECT_EQ(1, d.view.ifdefListColored);
}

// A stored list that does not end in its empty string is not read past its end.
TEST(LanguagePasses, IfdefIgnoresAnUnterminatedList) {
  HighlightDoc d(21);
  d.SetList(&d.settings->definesInvalid, {"FOO"});
  // The block holds F, O, O and two zeros. Overwriting both zeros leaves FOOXX with no terminator
  // within its size, so FOO must not match and the state stays 0.
  d.settings->definesInvalid.data[d.settings->definesInvalid.size - 1] = 'X';
  d.settings->definesInvalid.data[d.settings->definesInvalid.size - 2] = 'X';
  d.Load("#ifdef FOO\na\n");
  EXPECT_EQ(0u, d.StateAt(2));
}

// Five bits are left for the depth beside the low three, so 40 open groups must stop at 31; 40
// shifted left by 3 would be 320, too large for a byte.
TEST(LanguagePasses, IfdefDepthStaysInTheStateByte) {
  HighlightDoc d(21);
  std::string text;
  for (int i = 0; i < 40; i++) text += "#if 1\n";
  d.Load(text);
  uint32_t state = d.StateAt(41);
  EXPECT_EQ(31u, state >> 3);
}

// An open attribute value leaves 13, which is 0x0D, and a script block opened inside one leaves
// 0x4D, the same value plus 0x40, so the value can go on after "%>". A here document ends only at
// a line that is exactly its name and ";": the indented "EOT;" and "EOT;x" both keep 0x8F. A name
// of 31 characters opens one, a name of 32 leaves plain 0x40.
TEST(LanguagePasses, Html) {
  // With Xml set, <script> is an element like others: the text after it stays normal and the state
  // is 0 instead of 8.
  auto xml = [](HighlightDoc& d) { d.settings->fields.config.Xml = 1; };
  auto php = [](HighlightDoc& d) {
    d.settings->fields.config.Php = 1;
    d.settings->fields.config.Asp = 0;
    HereDocs(d, 1);
  };
  // The page starts in state 0 with no script tag, so the "<%" block inside the quoted value is
  // what this setup has to enable.
  auto aspVb = [](HighlightDoc& d) {
    d.settings->fields.config.Asp = 1;
    d.settings->fields.config.AspDefaultScript = 1;
  };
  RunLanguageCases({
      {"script on one line", 1, "<script>x</script>\n", {"deeeeeedpdeeeeeeed"}, {0}},
      {"script over two lines", 1, "<script>\nx\n</script>\n", {"deeeeeed", "p", "deeeeeeed"}, {8, 8, 0}},
      {"vbscript comment", 1, "<script language=vbscript>\nx = 1 ' note\n",
       {"deeeeeedffffffffdddddddddd", "pppppp333333"}, {10, 10}},
      {"javascript has no quote comment", 1, "<script>\nx = 1 ' note\n", {"deeeeeed", "ppppppkkkkkk"}, {8, 3}},
      {"attribute value across lines", 1, "<a href=\"x\ny\" b>\n", {"dedffffdkk", "kkdfd"}, {13, 0}},
      {"a lone < opens a tag", 1, "<p>a < b\n", {"ded..dde"}, {4}},
      {"comment", 1, "x <!-- a\nb --> y\n", {"..333333", "33333.."}, {1, 0}},
      {"xml element names", 1, "<a:b-c>\n<script>\"s\"\n", {"deeeeed", "deeeeeed..."}, {0, 0}, xml},
      {"cdata", 1, "<![CDATA[ <!-- ]]>\n", {"ddddddddd......ddd"}, {0}, xml},
      {"php here document", 1, "<?php $x = <<<EOT\nabc\n  EOT;\nEOT;x\nEOT;\n?>\n",
       {"ppppppppppppppppp", "kkk", "kkkkkk", "kkkkk", "....", "pp"}, {0x8F, 0x8F, 0x8F, 0x8F, 0x40, 0}, php},
      {"php single-quoted string across lines", 1, "<?php 'a\nb' ?>\n", {"ppppppkk", "kkppp"}, {0x70, 0}, php},
      {"asp block inside a value", 1, "<a b=\"<% x\n%> y\">\n", {"dedfdkpppp", "ppkkkd"}, {0x4D, 0}, aspVb},
      {"php here document name of 31", 1, "<?php <<<ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\n", {std::string(40, 'p')}, {0x8F},
       php},
      {"php here document name of 32", 1, "<?php <<<ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\n", {std::string(41, 'p')}, {0x40},
       php},
  });
}
