/*
 * Checks how a line is classed for indenting and whether a position lies in a link, both asked
 * through the text object alone. ColoredDoc attaches a view to the text, and a bare TestDoc shows
 * what remains without one. No test colours a line beforehand, so the functions under test have to
 * obtain the line states they need.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string.h>
#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/LineKinds.h"
#include "text/Rows.h"
#include "text/tests/TextTestSupport.h"

namespace {

// A document with a colour view of the given highlight type attached.
struct ColoredDoc {
  TestDoc doc;
  std::unique_ptr<SettingsRecord> settings{new SettingsRecord};
  ColorView view;
  explicit ColoredDoc(int type) {
    ClearSettingsRecord(settings.get());
    settings->fields.config.HilightMode = 1;
    settings->fields.config.HilightType = (uint8_t)type;
    FileTypeFields& m = settings->fields.config.more;
    // Set before the type flags are derived; the type 9 cases expect here documents to be
    // recognised with these values.
    m.CommentPropNumber = 1;
    m.CommentPropFlags[0] = m.CommentPropFlags[1] = m.CommentPropFlags[2] = 1;
    UpdateHilightTypeFlags(settings.get());
    InitColorView(&view, doc.t, settings.get());
  }
  // The view refers to the settings record, so it is freed first.
  ~ColoredDoc() {
    FreeColorView(&view);
    FreeSettingsRecord(settings.get());
  }
  uint32_t Row(int line) { return LineNumberToRow(doc.t, (uint32_t)line); }
};

}  // namespace

// A label may be followed by ";" or a comment, but not by a statement, and "::" makes none. A line
// wholly inside an open block comment counts as INDENT_TRAILING_COMMENT too.
TEST(LineKinds, IndentKindsTable) {
  struct Case {
    int type;
    const char* text;
    int line;
    int kind;
  } const cases[] = {
      {5, "}\n", 1, INDENT_CLOSE_BRACE},
      {5, " \t}", 1, INDENT_CLOSE_BRACE},
      {5, "done:\n", 1, INDENT_LABEL},
      {5, "done:;\n", 1, INDENT_LABEL},
      {5, "  done: // why\n", 1, INDENT_LABEL},
      {5, "std::x;\n", 1, INDENT_PLAIN},
      {5, "default:\n", 1, INDENT_PLAIN},
      {5, "a: b = 1;\n", 1, INDENT_PLAIN},
      {5, "x = 1; // c\n", 1, INDENT_TRAILING_COMMENT},
      {5, "/* a\n  b\n", 2, INDENT_TRAILING_COMMENT},
      {21, "#if 0\nx\n#endif\n", 2, INDENT_IN_DISABLED},
      {9, "print <<EOT;\nbody\nEOT\n", 2, INDENT_NESTED},
      {9, "print <<EOT;\nbody\nEOT\nx\n", 4, INDENT_PLAIN},
  };
  for (const Case& c : cases) {
    ColoredDoc d(c.type);
    d.doc.AppendText(c.text);
    EXPECT_EQ(c.kind, LineIndentKind(d.doc.t, d.Row(c.line))) << c.text;
  }
}

// Braces and labels are found in the text itself, but without a view "// c" is not seen as a
// comment and the line is plain.
TEST(LineKinds, IndentKindsWithoutColouring) {
  struct Case {
    const char* text;
    int kind;
  } const cases[] = {{"}\n", INDENT_CLOSE_BRACE}, {"lbl:\n", INDENT_LABEL}, {"x // c\n", INDENT_PLAIN}};
  for (const Case& c : cases) {
    TestDoc doc;
    doc.AppendText(c.text);
    EXPECT_EQ(c.kind, LineIndentKind(doc.t, 0)) << c.text;
  }
}

TEST(LineKinds, LinkPositions) {
  ColoredDoc d(0);
  FileTypeFields& m = d.settings->fields.config.more;
  m.ColorUrl = m.ColorEmail = 1;
  const char text[] = "see http://a.b/c and a.b@c.d";
  const char* end = text + strlen(text);
  struct Case {
    // The span's stop is exclusive: the URL covers bytes 4 to 15, so 16 misses. With a length,
    // either end may hit: 0 plus 4 reaches byte 4, 0 plus 2 does not.
    int position, length, hit, start, stop;
  } const cases[] = {
      {6, 0, 1, 4, 16},    // inside the URL
      {0, 2, 0, 0, 0},     // neither end in a link
      {0, 4, 1, 4, 16},    // the end lies on the URL's first byte
      {16, 0, 0, 0, 0},    // just past it
      {22, 1, 1, 21, 28},  // the mail address
  };
  for (const Case& c : cases) {
    LinkSpan span{};
    EXPECT_EQ(c.hit, IsLinkPosition(d.doc.t, text, end, c.position, c.length, &span)) << c.position;
    if (c.hit) {
      EXPECT_EQ(c.start, span.start) << c.position;
      EXPECT_EQ(c.stop, span.end) << c.position;
    }
  }
  LinkSpan mail{};
  IsLinkPosition(d.doc.t, text, end, 22, 0, &mail);
  EXPECT_TRUE(mail.attribute & 0x1000);
  // m refers to the record the view uses, so the change counts at the next call without an update.
  // The span pointer may be null.
  m.ColorUrl = m.ColorEmail = 0;
  EXPECT_EQ(0, IsLinkPosition(d.doc.t, text, end, 6, 0, nullptr));
  TestDoc plain;
  EXPECT_EQ(0, IsLinkPosition(plain.t, text, end, 6, 0, nullptr));
}
