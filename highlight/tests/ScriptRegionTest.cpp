// Perl, Ruby, shell and user-defined regions: constructs opened as regions and ended
// by the region pass, on the same line or later ones.
#include <gtest/gtest.h>
#include "highlight/tests/HighlightTestSupport.h"

namespace {

// Here documents, string analysis, multi-line strings and comment analysis all on.
void ScriptOptions(HighlightDoc& d, int multiLine = 1) {
  FileTypeFields& m = d.settings->fields.config.more;
  m.CommentPropNumber = 1;
  m.CommentPropFlags[0] = 1;
  m.CommentPropFlags[1] = (uint8_t)multiLine;
  m.CommentPropFlags[2] = 1;
}
void SingleLineStrings(HighlightDoc& d) { ScriptOptions(d, 0); }
void AllOn(HighlightDoc& d) { ScriptOptions(d); }

std::string Dots(size_t n) { return std::string(n, '.'); }

}  // namespace

TEST(ScriptPasses, Perl) {
  const int perl = 9;
  RunLanguageCases({
      {"hash keys and scalars", perl, "$x = $h{q}; $y = $s; $z = $y/2/3;\n", {Dots(33)}, {0}, AllOn},
      {"regular expressions", perl, "split /,/\njoin(/,/)\n$a = $b / $c\n1 / 2\n",
       {"......kkk", ".....kkk.", Dots(12), Dots(5)}, {0, 0, 0, 0}, AllOn},
      {"nested brackets", perl, "qq{a{b}c}\nq{a{b}c}\n", {"kkkkkkkkk", "kkkkkk.."}, {0, 0}, AllOn},
      {"here document", perl, "print <<EOT;\nbody\nEOT\n", {Dots(12), "pppp", "..."}, {0x8F, 0x8F, 0}, AllOn},
      {"blank before a bare name", perl, "print << EOT;\nx\n", {Dots(13), "."}, {0, 0}, AllOn},
      {"blank before a quoted name", perl, "print << 'EOT';\nx\nEOT\n", {Dots(15), "p", "..."}, {0x8F, 0x8F, 0}, AllOn},
      {"pod", perl, "=pod\n=cutx\n=cut foo\nx\n", {"3333", "33333", Dots(8), "."}, {0x8F, 0x8F, 0, 0}, AllOn},
      {"pod needs column 0", perl, " =pod\nx\n", {Dots(5), "."}, {0, 0}, AllOn},
      {"end of code", perl, "__END__ \n__END__\nx\n", {Dots(8), Dots(7), "3"}, {0, 0x8F, 0x8F}, AllOn},
      {"two here documents", perl, "print <<A, <<B;\na\nA\nb\nB\n", {Dots(15), "p", ".", "p", "."},
       {0x8F, 0x8F, 0x9F, 0x9F, 0}, AllOn},
      {"substitution over two lines", perl, "s/a/\nb/ x\ns/a\\/b/c/;\n", {"kkkk", "kk..", "kkkkkkkkk."}, {0x9F, 0, 0},
       AllOn},
      {"format", perl, "format STDOUT =\ntext\n.\nx\n", {Dots(15), "kkkk", ".", "."}, {0x8F, 0x8F, 0, 0}, AllOn},
      {"comment unless after $", perl, "$# x # c\n", {".....333"}, {0}, AllOn},
      // With "Multi line" off a string ends at the line end; the next line starts afresh.
      {"single-line strings", perl, "$s = \"ab\ncd\" x\n", {".....kkk", "..kkk"}, {0, 0}, SingleLineStrings},
      {"multi-line strings", perl, "$s = \"ab\ncd\" x\n", {".....kkk", "kkk.."}, {0x8F, 0}, AllOn},
  });
}

TEST(ScriptPasses, Ruby) {
  const int ruby = 26;
  RunLanguageCases({
      {"shifts and singleton classes", ruby, "class << self\nx = 1 << 2\n", {Dots(13), Dots(10)}, {0, 0}, AllOn},
      {"indented end with <<-", ruby, "x = <<-EOS\na\n  EOS\ny\n", {Dots(10), "p", Dots(5), "."}, {0x8F, 0x8F, 0, 0},
       AllOn},
      {"plain << needs column 0", ruby, "x = <<EOS\n  EOS\nEOS\n", {Dots(9), "ppppp", "..."}, {0x8F, 0x8F, 0}, AllOn},
      {"modulo and word lists", ruby, "x = 5 % 3\n%w(a (b) c)\n", {Dots(9), "kkkkkkkkkkk"}, {0, 0}, AllOn},
      {"embedded documentation", ruby, "=begin\nx\n=end\n", {"333333", "3", "...."}, {0x8F, 0x8F, 0}, AllOn},
      {"comment", ruby, "x # c\n", {"..333"}, {0}, AllOn},
  });
}

TEST(ScriptPasses, Shell) {
  const int shell = 22;
  RunLanguageCases({
      {"here document with -", shell, "cat <<- EOF\nx\n\tEOF\nEOF\n", {Dots(11), "p", "pppp", "..."},
       {0x8F, 0x8F, 0x8F, 0}, AllOn},
      {"strings and comments", shell, "echo \"a\" 'b' # c\n", {".....kkk.kkk.333"}, {0}, AllOn},
      {"length of a variable", shell, "x=${#y} # c\n", {"........333"}, {0}, AllOn},
  });
}

TEST(UserRegions, AreasByKind) {
  auto defs = [](HighlightDoc& d) {
    d.AddMulti(CLASS_COMMENT, 2, 0, 0, "/*", 2, "*/", 2);
    d.AddMulti(CLASS_COMMENT, 3, 0, 0, "//", 2, "", 2);
    d.AddMulti(CLASS_HIGHLIGHT1, 4, 0, 0, "TODO", 2, "", 2);
  };
  RunLanguageCases({
      {"region, rest of line, match only", 27, "a /* b\nc */ d // e TODO\nTODO x\n",
       {"..3333", "3333...333333333", "4444.."}, {0x8F, 0, 0}, defs},
  });
}

TEST(UserRegions, EarlierDefinitionWinsATie) {
  auto defs = [](HighlightDoc& d) {
    d.AddMulti(CLASS_HIGHLIGHT1, 4, 0, 0, "ab", 2, "", 2);
    d.AddMulti(CLASS_HIGHLIGHT2, 4, 0, 0, "abc", 2, "", 2);
  };
  RunLanguageCases({{"tie", 27, "xabc\n", {".44."}, {0}, defs}});
}

TEST(UserRegions, ExpressionsAndEmptyMatches) {
  auto defs = [](HighlightDoc& d) {
    d.AddMulti(CLASS_HIGHLIGHT1, 4, 0, 0, "x*", 3, "", 2);    // matches empty at once: the search ends
    d.AddMulti(CLASS_STRING, 4, 0, 0, "b+", 3, "", 2);
  };
  RunLanguageCases({{"empty first", 27, "abb\n", {"..."}, {0}, defs}});
  auto dbcs = [](HighlightDoc& d) { d.AddMulti(CLASS_HIGHLIGHT1, 4, 0, 0, "A", 3, "", 2); };
  // "\x83\x41" is one character whose trail byte reads as "A"
  RunLanguageCases({{"not on a trail byte", 27, "\x83\x41" "A\n", {"..4"}, {0}, dbcs}});
}

TEST(UserRegions, RegionEndsAndBackReferences) {
  // A region whose end is built from the begin match: <<NAME ... NAME
  auto defs = [](HighlightDoc& d) { d.AddMulti(CLASS_STRING, 2, 0, 0, "<<(\\w+)", 3, "^\\1$", 0xB); };
  RunLanguageCases({{"built end", 27, "x <<EOT\nbody EOT\nEOT\ny\n", {"..kkkkk", "kkkkkkkk", "kkk", "."},
                     {0x8F, 0x8F, 0, 0}, defs}});
}

TEST(UserRegions, NestedLevelsAlternateTheirClasses) {
  auto defs = [](HighlightDoc& d) {
    d.AddMulti(CLASS_HIGHLIGHT1, 2 | 0x10000 | static_cast<uint32_t>(CLASS_HIGHLIGHT2) << 24, 0, 0, "(", 2, ")", 2);
  };
  RunLanguageCases({{"nested", 27, "a(b(c)d)e\na(b(c\n)d)e\n", {".4477744.", ".4477", "744."}, {0, 0x9F, 0}, defs}});
}

TEST(RegionBodies, HereDocumentBodiesAsHtml) {
  auto html = [](HighlightDoc& d) {
    ScriptOptions(d);
    d.settings->fields.config.more.CommentPropNumber = 2;
  };
  RunLanguageCases({
      {"here document body", 9, "print <<EOT;\n<b>x</b>\nEOT \nEOT\n", {Dots(12), "dedpdeed", "pppp", "..."},
       {0x8F, 0x8F, 0x8F, 0}, html},
      {"pod is never html", 9, "=pod\n<b>x</b>\n=cut\n", {"3333", "33333333", "...."}, {0x8F, 0x8F, 0}, html},
  });
}
