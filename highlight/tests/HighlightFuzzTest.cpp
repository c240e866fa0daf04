// A bounded random-input driver over every language pass and the generic passes:
// random text made of the pieces the passes react to, random options and modes. It
// checks that nothing crashes, every line's runs stay consistent, and the passes give
// the same states with and without runs.
#include <gtest/gtest.h>
#include <random>
#include "highlight/EngineInternal.h"
#include "highlight/tests/HighlightTestSupport.h"
#include "text/Rows.h"

namespace {

const char* const kPieces[] = {
    "/*", "*/", "//", "\"", "'", "`", "#", "<", ">", "<!--", "-->", "<script>", "</script>", "<style>",
    "<%", "%>", "<?php", "?>", "<<EOT", "EOT", "<<<X", "X;", "=pod", "=cut", "__END__", "q{", "}", "s/",
    "/", "\\", "(", ")", "{", "[", "]", ";|", "|;", "--", "(*", "*)", "Rem", "#ifdef A", "#if 0", "#else",
    "#endif", "http://a.b/c", "a@b.c", "C:\\x.txt", "0x1F", "-12", "1e+5", "\t", "  ", "\x81\x40", "\x82\xa0",
    "\x83\x5C", "\x95\x5C", "\x1A\x80\x80\x04", "\x1A\x81", "\x01", "\x7F", "%w(", "[links]", "[a:", "x", "y",
    "\x81", "TODO", "<![CDATA[", "]]>", "\"\"\"", "'''", "%", "format F =", ".", "=begin", "=end", "${#", "\r",
};

std::string RandomLine(std::mt19937& rng) {
  std::string s;
  int pieces = (int)(rng() % 12);
  if (rng() % 40 == 0) pieces = 1500;   // lines over a row's length
  for (int i = 0; i < pieces; i++) s += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
  return s;
}

void RandomSettings(HighlightDoc& d, std::mt19937& rng) {
  ConfigFields& c = d.settings->fields.config;
  FileTypeFields& m = c.more;
  c.Asp = rng() % 2;
  c.JspComment = rng() % 2;
  c.Php = rng() % 2;
  c.Xml = rng() % 4 == 0;
  c.AspDefaultScript = rng() % 2;
  c.TabMode = rng() % 3 == 0 ? 1 : 0;
  m.TsvComma = rng() % 2;
  m.CommentPropNumber = (uint8_t)(rng() % 3);
  for (int i = 0; i < 3; i++) m.CommentPropFlags[i] = rng() % 2;
  m.ShowBox = (uint8_t)(rng() % 4);
  m.ColorNum = m.ColorUrl = m.ColorEmail = m.ColorFN = rng() % 2;
  m.HideEOF = rng() % 2;
  m.HideCR = rng() % 2;
  m.CustomEUF = rng() % 4 == 0 ? 0x3000 & (uint32_t)rng() : 0;
  d.view.doubleByteRuns = rng() % 2;
  d.view.proportionalFont = rng() % 4 == 0;
  d.view.textWidthValue = 3;
  d.view.fontCharWidth = 2;
  if (rng() % 3 == 0) d.AddWord("x", 0x01 | (int)(rng() % 4) << 6);
  if (rng() % 3 == 0) d.AddWord("x+y?", 0x11);
  if (rng() % 3 == 0) d.AddWord("todo", 0x0D);
  d.SetList(&d.settings->defines, {"A"});
  if (rng() % 2) {
    d.AddMulti(CLASS_COMMENT, 2 | (rng() % 2 ? 0x10000 : 0), '\\', 1, "(", 2, ")", 2);
    d.AddMulti(CLASS_STRING, 4, 0, 0, "x+", 3, "", 2);
    d.AddMulti(CLASS_HIGHLIGHT1, 3, 0, 0, "TODO", 0, "", 2);
    d.AddMulti(CLASS_SCRIPT, 2, 0, 0, "<<(\\w+)", 3, "^\\1$", 0xB);
  }
  if (rng() % 4 == 0) {
    d.view.selection = ViewSelection{1, 0, (int32_t)(rng() % 2), 0, 2, (int32_t)(rng() % 5), (int32_t)(rng() % 5),
                                     (int32_t)(rng() % 6), (int32_t)(rng() % 9), 0};
  }
}

}  // namespace

TEST(HighlightFuzz, RandomTextEveryType) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 580; round++) {
    int type = round % 29;
    HighlightDoc d(type);
    RandomSettings(d, rng);
    d.SetType(type);
    std::string text;
    int lines = 1 + (int)(rng() % 25);
    for (int i = 0; i < lines; i++) text += RandomLine(rng) + "\n";
    d.Load(text);
    CText* t = d.doc.t;
    uint32_t last = d.doc.s->lastRow;
    // in order with runs
    std::vector<uint32_t> withRuns;
    for (uint32_t row = 0; row <= last;) {
      COLOR_LINE line;
      InitColorLine(&line);
      int mode = (int)(rng() % 5);
      if (mode == COLOR_MODE_OUTLINE) mode = COLOR_MODE_PAINT;   // it runs no language pass to compare
      COLOR_LINE* r = ComputeColorRuns(&d.view, row, &line, nullptr, mode);
      ASSERT_EQ(nullptr, CheckColorLine(r)) << "type " << type << " round " << round << " row " << row;
      FreeColorLine(&line);
      uint32_t next = row;
      NextLineStartRow(t, &next);
      if (next <= last) withRuns.push_back(RowStateByte(t->rows[next].flags));
      row = next;
    }
    std::vector<uint32_t> without = d.States();
    ASSERT_EQ(without, withRuns) << "type " << type << " round " << round;
    // the painter's path and the outline's mode, rows in random order
    for (int k = 0; k < 20; k++) {
      COLOR_LINE outline;
      InitColorLine(&outline);
      ASSERT_EQ(nullptr, CheckColorLine(ComputeColorRuns(&d.view, (uint32_t)(rng() % (last + 1)), &outline, nullptr,
                                                         COLOR_MODE_OUTLINE)));
      FreeColorLine(&outline);
      uint32_t row = (uint32_t)(rng() % (last + 2));
      COLOR_LINE* line = ColorRunsForLine(&d.view, row);
      ASSERT_EQ(nullptr, CheckColorLine(line)) << "type " << type << " painted row " << row;
      if (row <= last) AdvanceRunToColumn(&d.view, row, (int)(rng() % 40));
    }
  }
}

// The character tests that never read past a line agree with a walk from its start.
TEST(HighlightFuzz, CharacterBoundaries) {
  HighlightDoc d;
  CText* t = d.doc.t;
  std::mt19937 rng(42);
  // Internal text as the store holds it: pairs whose trail may look like a lead byte,
  // ASCII, half-width kana, escapes, and a lead byte left alone at the end.
  const unsigned char leads[] = {0x81, 0x82, 0x9F, 0xE0, 0xFC};
  const unsigned char trails[] = {0x40, 0x5C, 0x7E, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFC};
  const unsigned char singles[] = {'a', 0xA0, 0xDF, 0x04, 0x0C, 0x1A};
  for (int round = 0; round < 3000; round++) {
    std::string s;
    int n = (int)(rng() % 16);
    for (int i = 0; i < n; i++) {
      switch (rng() % 3) {
        case 0: s += std::string("\x1A\x81\x80\x04", 4); break;
        case 1:
          s.push_back((char)leads[rng() % sizeof leads]);
          s.push_back((char)trails[rng() % sizeof trails]);
          break;
        default: s.push_back((char)singles[rng() % sizeof singles]); break;
      }
    }
    if (rng() % 5 == 0) s.push_back((char)0x81);
    int32_t len = (int32_t)s.size();
    std::vector<bool> start(len + 1, false);
    for (int32_t at = 0; at < len; at += CharStepAt(t, s.data() + at, s.data() + len)) start[at] = true;
    start[len] = true;
    CharCursor cursor{t, s.data(), len};
    for (int32_t pos = 0; pos <= len; pos++) {
      bool inside = pos > 0 && pos < len && !start[pos];
      ASSERT_EQ(inside, InsideCharacter(t, s.data(), len, pos) != 0) << round << " at " << pos;
      ASSERT_EQ(inside, cursor.Inside(pos)) << round << " at " << pos;
    }
  }
}
