// The page arithmetic of printing, without a printer: where pages begin (form feeds, the
// end marker, selections, tiny pages), the header's text, the line-number field and the
// text of a printed row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/Print.h"
#include "platform/InternalText.h"
#include "text/TextStore.h"
#include "text/tests/TextTestSupport.h"

namespace {

struct FakeSelection {
  bool active = false;
  uint32_t firstRow = 0, lastRow = 0;
  int32_t firstColumn = 0, lastColumn = 0;
};

// A print host over a test document: no fonts are made (the line height is set by hand).
struct LayoutHost : PrintHost {
  FakeSelection selection;
  std::string name = "C:\\doc\\a.txt";
  explicit LayoutHost(CText* document) {
    memset(static_cast<PrintHost*>(this), 0, sizeof(PrintHost));
    context = this;
    text = document;
    PrintHost::selection = [](PrintHost* h, uint32_t* fr, int32_t* fc, uint32_t* lr, int32_t* lc) -> int {
      const FakeSelection& s = static_cast<LayoutHost*>(h->context)->selection;
      if (!s.active) return 0;
      *fr = s.firstRow, *fc = s.firstColumn, *lr = s.lastRow, *lc = s.lastColumn;
      return 1;
    };
    documentName = [](PrintHost* h, char* out, int capacity) {
      lstrcpynA(out, static_cast<LayoutHost*>(h->context)->name.c_str(), capacity);
    };
  }
};

// The pages of a document: "row:offset" of each page start.
std::string Pages(const PrintState& s) {
  std::string out;
  for (uint32_t i = 0; i < s.pageCount; ++i) {
    if (i) out += " ";
    out += std::to_string(s.pages[i].row) + ":" + std::to_string(s.pages[i].offset);
  }
  return out;
}

struct PageCase {
  const char* title;
  std::string text;        // '\n' ends a line
  int printableHeight;     // device units, with a line height of 10 and no margins
  int header;              // file name printed
  FakeSelection selection;
  int selectionOnly;
  const char* pages;
};

class Pagination : public ::testing::TestWithParam<PageCase> {};

TEST_P(Pagination, PagesBeginWhereTheyShould) {
  const PageCase& c = GetParam();
  TestDoc doc;
  doc.AppendText(c.text);
  LayoutHost host(doc.t);
  host.selection = c.selection;
  PrintState state;
  InitPrintState(&state, &host, 0);
  state.key.printableHeight = c.printableHeight;
  state.key.printableWidth = 1000;
  state.key.fileName = c.header;
  state.key.selectionOnly = c.selectionOnly;
  state.lineHeight = 10;
  PaginateDocument(&state);
  EXPECT_EQ(Pages(state), c.pages) << c.title;
  // A second pagination with nothing changed keeps the table (the key is cached).
  PaginateDocument(&state);
  EXPECT_EQ(Pages(state), c.pages) << c.title << " (again)";
  FreePageTable(&state);
}

const PageCase kPageCases[] = {
    {"three lines a page", "1\n2\n3\n4\n5\n6\n7\n", 30, 0, {}, 0, "0:0 3:0 6:0"},
    {"exactly full pages make no empty one", "1\n2\n3\n4\n5\n6\n", 30, 0, {}, 0, "0:0 3:0"},
    // the rest of the row starts the next page at the byte after the form feed
    {"form feed inside a row", "ab\x0c" "cd\nef\n", 100, 0, {}, 0, "0:0 0:3"},
    // ... and a form feed that ends a row starts the page at the next row, which still
    // counts one line of the new page
    {"form feed ending a row", "a\x0c\nb\nc\nd\n", 30, 0, {}, 0, "0:0 1:0 3:0"},
    {"form feed ending the last row makes no page", "a\nb\x0c\n", 100, 0, {}, 0, "0:0"},
    {"two form feeds in one row", "a\x0c" "b\x0c" "c\n", 100, 0, {}, 0, "0:0 0:2 0:4"},
    {"no line fits: one line a page", "1\n2\n3\n", 5, 0, {}, 0, "0:0 1:0 2:0"},
    {"the header takes two lines", "1\n2\n3\n4\n5\n", 40, 1, {}, 0, "0:0 2:0 4:0"},
    {"a header taller than the page: one line", "1\n2\n", 10, 1, {}, 0, "0:0 1:0"},
    {"selection rows only", "1\n2\n3\n4\n5\n6\n", 20, 0, {true, 2, 4, 0, 1}, 1, "2:0 4:0"},
    // a selection that ends at column 0 does not take that row
    {"selection ending at column 0", "1\n2\n3\n4\n5\n6\n", 20, 0, {true, 1, 3, 0, 0}, 1, "1:0"},
    {"a selection unasked for is not the range", "1\n2\n3\n", 20, 0, {true, 1, 1, 0, 1}, 0, "0:0 2:0"},
    {"an empty document is one page", "", 100, 0, {}, 0, "0:0"},
};
INSTANTIATE_TEST_SUITE_P(Table, Pagination, ::testing::ValuesIn(kPageCases));

TEST(PrintLayout, DocumentWithoutFormFeedIsPagedByArithmeticLater) {
  TestDoc doc;
  doc.AppendText("1\n2\n3\n4\n5\n");
  LayoutHost host(doc.t);
  PrintState state;
  InitPrintState(&state, &host, 0);
  state.key.printableHeight = 20;
  state.lineHeight = 10;
  PaginateDocument(&state);
  EXPECT_EQ(state.noFormFeed, 1);
  EXPECT_EQ(Pages(state), "0:0 2:0 4:0");
  // A taller page: the arithmetic table follows at once.
  state.key.printableHeight = 30;
  PaginateDocument(&state);
  EXPECT_EQ(Pages(state), "0:0 3:0");
  FreePageTable(&state);
}

TEST(PrintLayout, ManyPagesGrowTheTable) {
  TestDoc doc;
  std::string text;
  for (int i = 0; i < 95; ++i) text += "x\x0c\n";
  doc.AppendText(text);
  LayoutHost host(doc.t);
  PrintState state;
  InitPrintState(&state, &host, 0);
  state.key.printableHeight = 1000;
  state.lineHeight = 10;
  PaginateDocument(&state);
  ASSERT_EQ(state.pageCount, 95u) << "a page after every form feed but the last row's";
  EXPECT_EQ(state.pages[94].row, 94u);
  EXPECT_GT(state.pageCapacity, state.pageCount);
  FreePageTable(&state);
}

struct HeaderCase {
  const char* title;
  int fileName, pageNumber, override;
  const char* text;
};

TEST(PrintLayout, HeaderText) {
  const HeaderCase cases[] = {
      {"both", 1, 1, 0, "C:\\doc\\a.txt     Page 3"},
      {"page number alone", 0, 1, 0, "Page 3"},
      {"file name alone", 1, 0, 0, "C:\\doc\\a.txt     "},
      {"page number override", 0, 1, 12, "Page 12"},
      {"neither", 0, 0, 0, ""},
  };
  TestDoc doc;
  LayoutHost host(doc.t);
  for (const HeaderCase& c : cases) {
    PrintState state;
    InitPrintState(&state, &host, 0);
    state.key.fileName = c.fileName;
    state.key.pageNumber = c.pageNumber;
    state.key.pageNumberOverride = c.override;
    char text[200];
    BuildPrintHeaderText(&state, 3, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.title;
  }
  // A name longer than the buffer is cut, and the text stays terminated.
  host.name = std::string(300, 'n');
  PrintState state;
  InitPrintState(&state, &host, 0);
  state.key.fileName = state.key.pageNumber = 1;
  char small[16];
  EXPECT_EQ(BuildPrintHeaderText(&state, 1, small, sizeof small), 15);
  EXPECT_EQ(strlen(small), 15u);
}

TEST(PrintLayout, LineNumberField) {
  const struct {
    uint32_t number;
    int blank;
    const char* field;
  } cases[] = {
      {1, 0, "    1 "}, {99999, 0, "99999 "}, {100000, 0, "    0 "}, {123456, 0, "23456 "}, {7, 1, "      "},
  };
  for (const auto& c : cases) {
    char field[7];
    FormatPrintLineNumber(c.number, c.blank, field);
    EXPECT_STREQ(field, c.field) << c.number;
  }
}

struct RowCase {
  const char* title;
  std::string bytes;
  int from, indent, startColumn, keepTabs;
  std::string text;
  int formFeed, escape;
};

TEST(PrintLayout, RowText) {
  unsigned char encoded[4];
  EncodeEscapeChar(0x0E01, encoded);  // a Thai letter: code page 932 has none
  const std::string escape(reinterpret_cast<const char*>(encoded), 4);
  const RowCase cases[] = {
      {"plain", "abc", 0, 0, 0, 0, "abc", 0, 0},
      {"tab to the next stop", "a\tb", 0, 0, 0, 0, "a   b", 0, 0},
      // columns are counted from where a continuation row starts in its line
      {"tab of a continuation row", "a\tb", 0, 0, 2, 0, "a b", 0, 0},
      {"tab kept for a proportional font", "a\tb", 0, 0, 0, 1, "a\tb", 0, 0},
      {"control bytes print as blanks", std::string("a\x01\x1b" "b", 4), 0, 0, 0, 0, "a  b", 0, 0},
      {"a form feed ends the row", "ab\x0c" "cd", 0, 0, 0, 0, "ab", 1, 0},
      {"the page's byte offset", "ab\x0c" "cd", 3, 0, 0, 0, "cd", 0, 0},
      {"continuation indent", "xy", 0, 3, 0, 0, "   xy", 0, 0},
      {"continuation indent as tabs", "xy", 0, 8, 0, 1, "\t\txy", 0, 0},
      {"Shift-JIS trail byte 0x5C is no control", "\x95\x5C", 0, 0, 0, 0, "\x95\x5C", 0, 0},
      {"escape copied whole", "a" + escape + "b", 0, 0, 0, 0, "a" + escape + "b", 0, 1},
      {"a cut escape at the end is bytes", std::string("a\x1A\x80", 3), 0, 0, 0, 0, "a \x80", 0, 0},
  };
  for (const RowCase& c : cases) {
    char out[64];
    int formFeed = -1, hasEscape = 0;
    int n = BuildPrintRowText(c.bytes.data(), static_cast<int>(c.bytes.size()), c.from, c.indent, c.startColumn, 4,
                              c.keepTabs, out, sizeof out, &formFeed, &hasEscape);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.text) << c.title;
    EXPECT_EQ(formFeed, c.formFeed) << c.title;
    EXPECT_EQ(hasEscape, c.escape) << c.title;
  }
  // A buffer too small for the row: cut, terminated, never past its end.
  char tiny[4];
  int formFeed, hasEscape = 0;
  EXPECT_EQ(BuildPrintRowText("a\tb", 3, 0, 0, 0, 8, 0, tiny, sizeof tiny, &formFeed, &hasEscape), 3);
  EXPECT_STREQ(tiny, "a  ");
}

}  // namespace

// The rows are wrapped again for the printer's fonts unless both fonts are fixed-pitch of
// one face and character set; the pagination is then redone.
TEST(PrintLayout, ThePrinterFontRewrapsTheRowsUnlessItIsTheSameFixedFace) {
  const struct {
    const char* what;
    int proportional, windowProportional;
    const char* face;
    int charset;
    bool relaid;
  } cases[] = {
      {"the window's fixed face", 0, 0, "IPAGothic", SHIFTJIS_CHARSET, false},
      {"a proportional printer face", 1, 0, "IPAPGothic", SHIFTJIS_CHARSET, true},
      {"a proportional window face", 0, 1, "IPAGothic", SHIFTJIS_CHARSET, true},
      {"another fixed face", 0, 0, "Courier New", SHIFTJIS_CHARSET, true},
      {"another character set", 0, 0, "IPAGothic", ANSI_CHARSET, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    struct CountingHost : LayoutHost {
      int relaid = 0;
      CountingHost() : LayoutHost(nullptr) {
        context = this;
        relayoutDocument = [](PrintHost* h) { ++static_cast<CountingHost*>(h->context)->relaid; };
      }
    } host;
    CFontSet printer, window;
    memset(&printer, 0, sizeof printer);
    memset(&window, 0, sizeof window);
    lstrcpynA(window.faceName, "IPAGothic", sizeof window.faceName);
    window.charset = SHIFTJIS_CHARSET;
    window.proportional = c.windowProportional;
    lstrcpynA(printer.faceName, c.face, sizeof printer.faceName);
    printer.charset = c.charset;
    printer.proportional = c.proportional;
    host.fontSet = &printer;
    PrintState s;
    memset(&s, 0, sizeof s);
    s.host = &host;
    s.fontsKept = &window;
    s.paginationValid = 1;
    RelayoutForPrintFont(&s);
    EXPECT_EQ(c.relaid ? 1 : 0, host.relaid);
    EXPECT_EQ(c.relaid ? 0 : 1, s.paginationValid);
    EXPECT_EQ(c.relaid ? 1 : 0, s.relaidForFonts);
  }
}
