// Saving the document's rows: line-end rules, byte-order marks, "[EOF]", blanks and tabs,
// characters the target lacks; and the export conversions of internal text.
#include <gtest/gtest.h>
#include "text/tests/TextIoTestSupport.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "files/EncodingChoice.h"
#include "platform/InternalText.h"

namespace {

class SaveRows : public ::testing::Test {
 protected:
  std::string out = TempFolder() + "saved.txt";
  IoHarness h;
  void TearDown() override { DeleteFileA(out.c_str()); }
  std::string SaveAs(uint8_t saveByte, uint8_t bom = 0, int result = DOCUMENT_WRITE_OK) {
    EXPECT_EQ(result, h.Save(out, saveByte, bom));
    return ReadBytes(out);
  }
};

TEST_F(SaveRows, LineEndRules) {
  h.doc.AppendLines({{"a", ROW_CR | ROW_LF}, {"b", ROW_LF}, {"c", ROW_CR}, {"d", 0}});
  h.doc.t->encoding = ENC_SJIS | LINEEND_LF;   // a row without its own end takes the document's
  struct Case {
    uint8_t rule;
    const char* expect;
  } cases[] = {
      {0, "a\r\nb\nc\rd\n"},
      {LINEEND_LF, "a\nb\nc\nd\n"},
      {LINEEND_CR, "a\rb\rc\rd\r"},
      {LINEEND_CRLF, "a\r\nb\r\nc\r\nd\r\n"},
  };
  for (const Case& c : cases) {
    IoHarness fresh;
    fresh.doc.AppendLines({{"a", ROW_CR | ROW_LF}, {"b", ROW_LF}, {"c", ROW_CR}, {"d", 0}});
    fresh.doc.t->encoding = ENC_SJIS | LINEEND_LF;
    ASSERT_EQ(1, fresh.Save(out, (uint8_t)(ENC_SJIS | c.rule)));
    EXPECT_EQ(c.expect, ReadBytes(out)) << (int)c.rule;
    // A rule becomes the document's own line end, and the rows lose theirs.
    int documentEnd = c.rule == LINEEND_CRLF ? 0 : c.rule ? c.rule : LINEEND_LF;
    EXPECT_EQ(documentEnd, EncodeByteLineEnd(fresh.doc.t->encoding));
    if (c.rule) {
      EXPECT_EQ(0u, fresh.doc.s->rows[0].flags & (ROW_CR | ROW_LF));
    }
  }
}

TEST_F(SaveRows, TheEndRowNeverReachesTheFile) {
  h.doc.AppendLines({{"x", ROW_CR | ROW_LF}});
  EXPECT_EQ("x\r\n", SaveAs(ENC_SJIS));
  h.settings.saveWithEof = 1;
  EXPECT_EQ("x\r\n\x1A", SaveAs(ENC_SJIS));
}

TEST_F(SaveRows, ByteOrderMarks) {
  h.doc.AppendLines({{"A", ROW_LF}});
  struct Case {
    int kind;
    uint8_t option;
    int hadMark;
    std::string expect;
  } cases[] = {
      {ENC_UTF16LE, 1, 0, std::string("\xFF\xFE" "A\0\n\0", 6)},
      {ENC_UTF16LE, 0, 0, std::string("A\0\n\0", 4)},           // had none: writes none
      {ENC_UTF16LE, 0, 1, std::string("\xFF\xFE" "A\0\n\0", 6)},
      {ENC_UTF16LE, 2, 1, std::string("A\0\n\0", 4)},
      {ENC_UTF16BE, 1, 0, std::string("\xFE\xFF\0A\0\n", 6)},
      {ENC_UTF8, 1, 0, "\xEF\xBB\xBF" "A\n"},
      {ENC_UTF32LE, 1, 0, std::string("\xFF\xFE\0\0A\0\0\0\n\0\0\0", 12)},
      {ENC_UTF32BE, 1, 0, std::string("\0\0\xFE\xFF\0\0\0A\0\0\0\n", 12)},
      {ENC_UTF7, 1, 0, "A\n"},                                   // UTF-7 has none
  };
  for (const Case& c : cases) {
    h.doc.t->hasBom = (uint8_t)c.hadMark;
    EXPECT_EQ(c.expect, SaveAs((uint8_t)c.kind, c.option)) << c.kind << " option " << (int)c.option;
  }
}

TEST_F(SaveRows, BlanksAndTabs) {
  struct Case {
    int saveConv, stripTrail;
    const char* line;
    const char* expect;
    int changed;
  } cases[] = {
      {1, 0, "a\tb\t\tc", "a       b               c\r\n", 1},
      {2, 0, "a       b", "a\tb\r\n", 1},
      {2, 0, "\"in quotes       \"  x", "\"in quotes       \"  x\r\n", 0},
      {2, 0, "a  b", "a  b\r\n", 0},                             // does not reach the stop
      {0, 1, "trailing  \t ", "trailing\r\n", 1},
      {0, 1, "ideographic\x81\x40", "ideographic\r\n", 1},
      {0, 1, "\x82\x81\x40", "\x82\x81\x40\r\n", 0},              // 0x81 0x40 here is no whole character
      {0, 0, "kept  ", "kept  \r\n", 0},
  };
  for (const Case& c : cases) {
    IoHarness fresh;
    fresh.settings.saveConv = (uint8_t)c.saveConv;
    fresh.settings.stripTrail = (uint8_t)c.stripTrail;
    fresh.doc.t->layout.tabWidth = 8;
    fresh.doc.AppendLines({{c.line, ROW_CR | ROW_LF}});
    ASSERT_EQ(1, fresh.Save(out, ENC_SJIS));
    EXPECT_EQ(c.expect, ReadBytes(out)) << c.line;
    EXPECT_EQ(c.changed, fresh.doc.s->blanksChanged) << c.line;
  }
}

TEST_F(SaveRows, ALongLineIsWrittenWholeAcrossItsRows) {
  std::string line;
  for (int i = 0; i < 40000; ++i) line += (i % 3) ? "x" : "\x82\xA0";
  h.doc.t->layout.wrapColumn = 100;
  h.doc.AppendLines({{line, ROW_CR | ROW_LF}});
  ASSERT_GT(h.doc.s->lastRow, 10u) << "the line runs over many rows";
  EXPECT_EQ(line + "\r\n", SaveAs(ENC_SJIS));
  EXPECT_EQ(line.size() + 2, ReadBytes(out).size());
}

TEST_F(SaveRows, RowsOfEveryLengthInEveryPlaceOfThePieces) {
  // Lines of 1 to 46 characters with a character of its own (an escape char of a unit
  // the code page lacks, a surrogate pair, the escape char of 0x1A) at every place in
  // turn, wrapped into rows of up to 37 columns, more than two of the save's pieces in
  // all: each kind writes the system's bytes of the same text.
  const WCHAR pool[] = {L'a', L'Z', L' ', L'\t', 0x3042, 0x6F22, 0xFF71, L'7'};
  const std::wstring unicodeOwn[] = {L"\xE9", L"\xD83D\xDE00", L"\x1A"};
  struct Doc {
    IoHarness h;
    std::wstring wide;
  } unicode, japanese;
  for (Doc* d : {&unicode, &japanese}) {
    d->h.doc.t->layout.wrapColumn = 37;
    std::vector<TestLine> lines;
    size_t bytes = 0;
    for (int i = 0; bytes < 5 * SAVE_PIECE_BYTES / 2; ++i) {
      int length = i % 46, at = (i / 46) % (length + 1);
      std::string line;
      for (int k = 0; k <= length; ++k) {
        std::wstring w = k == at ? (d == &unicode ? unicodeOwn[i % 3] : std::wstring(L"\x1A"))
                                 : std::wstring(1, pool[(i * 7 + k * 3) % 8]);
        d->wide += w;
        if (w == L"\x1A") {
          unsigned char e[4];
          EncodeEscapeChar(0x1A, e);
          line.append((const char*)e, 4);
        } else {
          char internal[16];
          line.append(internal, (size_t)(WideToInternal(internal, w.data(), (int)w.size()) - internal));
        }
      }
      d->wide += L"\r\n";
      bytes += line.size() + 2;
      lines.push_back({line, ROW_CR | ROW_LF});
    }
    d->h.doc.AppendLines(lines);
  }
  std::string le((const char*)unicode.wide.data(), 2 * unicode.wide.size()), be = le;
  for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  struct Case {
    Doc* doc;
    int kind;
    std::string expect;
  } cases[] = {
      {&unicode, ENC_UTF8, SystemBytes(CP_UTF8, unicode.wide)},
      {&unicode, ENC_UTF16LE, le},
      {&unicode, ENC_UTF16BE, be},
      {&japanese, ENC_SJIS, SystemBytes(932, japanese.wide)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(1, c.doc->h.Save(out, (uint8_t)c.kind, 2));
    EXPECT_TRUE(SameBytes(c.expect, ReadBytes(out))) << c.kind;
    EXPECT_EQ(0, c.doc->h.questions + c.doc->h.reloads) << c.kind << ": nothing lost";
    // The empty document: an empty file.
    IoHarness empty;
    ASSERT_EQ(1, empty.Save(out, (uint8_t)c.kind, 2));
    EXPECT_EQ("", ReadBytes(out)) << c.kind;
  }
}

TEST_F(SaveRows, TheWindowsKeptBuffersServeEverySave) {
  h.doc.host.specialFlags = 0x2000;
  ASSERT_EQ(1, ReserveRowTable(h.doc.t));
  ASSERT_EQ(1, InitEmptyText(h.doc.t));
  ASSERT_NE(nullptr, h.doc.t->saveBuffer);
  std::string line(3000, 'k');
  std::vector<TestLine> lines(300, TestLine{line, ROW_CR | ROW_LF});
  h.doc.AppendLines(lines);
  std::string expect;
  for (int i = 0; i < 300; ++i) expect += line + "\r\n";
  for (int round = 0; round < 2; ++round) EXPECT_EQ(expect, SaveAs(ENC_SJIS)) << round;
  EXPECT_EQ(expect, SaveAs(ENC_EUCJP));
}

TEST_F(SaveRows, CharactersTheTargetLacksAreReplacedAndTold) {
  unsigned char e[4];
  EncodeEscapeChar(0x00E9, e);   // e acute: no Shift-JIS form
  h.doc.AppendLines({{std::string("caf") + std::string((const char*)e, 4), ROW_CR | ROW_LF}});
  h.settings.failEncodeChar = '?';
  h.settings.convertCharsetPrompt = 1;
  // The file was written whole, but it is not the text: the save says so by its result.
  EXPECT_EQ("caf?\r\n", SaveAs(ENC_SJIS, 0, DOCUMENT_WRITE_LOSSY));
  EXPECT_EQ(1, h.questions) << "asked whether to reload";
  EXPECT_EQ(1, h.reloads);
  // Without the prompt setting the reload is asked all the same (it would throw away the
  // characters and the undo history), and No keeps the document as it is.
  h.questions = h.reloads = 0;
  h.settings.convertCharsetPrompt = 0;
  h.hooks.ask = [](void* c, const char*, UINT) {
    static_cast<IoHarness*>(c)->questions++;
    return IDNO;
  };
  EXPECT_EQ("caf?\r\n", SaveAs(ENC_SJIS, 0, DOCUMENT_WRITE_LOSSY));
  EXPECT_EQ(1, h.questions) << "reloaded without a word";
  EXPECT_EQ(0, h.reloads);
  // As UTF-8 it is written as it is.
  h.questions = h.reloads = 0;
  EXPECT_EQ("caf\xC3\xA9\r\n", SaveAs(ENC_UTF8, 2, DOCUMENT_WRITE_OK));
  EXPECT_EQ(0, h.questions);
}

TEST_F(SaveRows, ALossySaveFindsTheFirstRowThatLostACharacterAndReportsIt) {
  // The encoder tells only that a piece (or a worker's block) lost something; the report's
  // jump needs the row. Losses in the first piece, in a later piece, in a worker's block,
  // and through the direct path, where the rows are the file's bytes.
  unsigned char acute[4], half[4];
  EncodeEscapeChar(0x00E9, acute);   // e acute: no Shift-JIS form
  EncodeEscapeChar(0xD83D, half);    // a high half with no low half: no UTF-8 form
  const std::string kanji = "\x8A\xBF";        // no form in the Western code page
  const std::string userDefined = "\xF0\x40";  // the user-defined rows have no EUC-JP form
  struct Case {
    const char* name;
    int kind;
    int lines;
    int lostLine;          // -1: nothing is lost
    std::string lossy;
  } cases[] = {
      {"Shift-JIS, direct", ENC_SJIS, 5, 3, std::string((const char*)acute, 4)},
      {"Shift-JIS, direct, a later piece", ENC_SJIS, 6000, 5500, std::string((const char*)acute, 4)},
      {"Western, first piece", ENC_EUROPEAN, 5, 2, kanji},
      {"Western, a later piece", ENC_EUROPEAN, 6000, 5500, kanji},
      {"EUC-JP", ENC_EUCJP, 5, 4, userDefined},
      {"UTF-8, a worker's block", ENC_UTF8, 20000, 15000, std::string((const char*)half, 4) + "z"},
      {"UTF-8, nothing lost", ENC_UTF8, 20000, -1, ""},
  };
  for (const Case& c : cases) {
    IoHarness d;
    d.settings.convertCharsetPrompt = 1;
    std::vector<TestLine> lines((size_t)c.lines, TestLine{std::string(60, 'x'), ROW_CR | ROW_LF});
    if (c.lostLine >= 0) lines[(size_t)c.lostLine].text = "ab" + c.lossy + lines[(size_t)c.lostLine].text;
    d.doc.AppendLines(lines);
    static int reports;
    static uint32_t caretRow;
    reports = 0;
    caretRow = NO_ROW;
    d.hooks.conversionReport = [](void*, const ConversionReportRequest* r) {
      reports += r->saving && r->errors;
      return (int)REPORT_JUMP_ILLEGAL;
    };
    d.hooks.placeCaret = [](void*, uint32_t row, uint32_t) { caretRow = row; };
    const bool lossy = c.lostLine >= 0;
    EXPECT_EQ(lossy ? DOCUMENT_WRITE_LOSSY : DOCUMENT_WRITE_OK, d.Save(out, (uint8_t)c.kind, 2)) << c.name;
    // One line a row: the line's index is its row.
    EXPECT_EQ(lossy ? (uint32_t)c.lostLine : NO_ROW, d.firstLostRow) << c.name;
    // The report is shown instead of the reload question, and its jump goes there.
    EXPECT_EQ(lossy ? 1 : 0, reports) << c.name;
    EXPECT_EQ(0, d.questions + d.reloads) << c.name;
    EXPECT_EQ(lossy ? (uint32_t)c.lostLine : NO_ROW, caretRow) << c.name;
  }
}

TEST_F(SaveRows, AFailedWriteIsReportedOnceAndTheSaveFails) {
  // A line, and a document large enough for its blocks to go to worker threads; told
  // to go on, the save tells of no other failed write (and fails at the file's end).
  struct Case {
    int kind;
    int lines;
    int answer;
  } cases[] = {{ENC_SJIS, 1, IDABORT},      {ENC_SJIS, 20000, IDABORT}, {ENC_UTF8, 20000, IDABORT},
               {ENC_UTF16LE, 20000, IDABORT}, {ENC_SJIS, 20000, IDIGNORE}, {ENC_UTF8, 20000, IDIGNORE}};
  for (const Case& c : cases) {
    IoHarness h;
    h.doc.AppendLines(std::vector<TestLine>((size_t)c.lines, TestLine{std::string(200, 'x'), ROW_LF}));
    TextSave save = {};
    save.text = h.doc.t;
    save.settings = &h.settings;
    save.hooks = &h.hooks;
    static int reports, answer;
    reports = 0;
    answer = c.answer;
    h.hooks.writeError = [](void*, int) { reports++; return answer; };
    FileMan m;
    InitFileMan(&m, nullptr);
    WriteBytes(out, "old");
    OpenFileMan(&m, out.c_str(), FILEMAN_READ, 0, 0, nullptr);   // not writable
    EXPECT_EQ(0, SaveTextToFile(&save, &m, (uint8_t)c.kind, 0)) << c.kind;
    EXPECT_EQ(DOCUMENT_WRITE_FAILED, save.outcome) << c.kind;
    EXPECT_EQ(1, reports) << c.kind;
    CloseFileMan(&m);
    EXPECT_EQ("old", ReadBytes(out)) << c.kind;
  }
}

TEST_F(SaveRows, ALargeUnicodeSaveEncodedInBlocksGivesTheSystemsBytes) {
  // Lines of surrogate pairs, several of the worker threads' blocks in all, typed in
  // and wrapped into rows, or loaded from a UTF-16 file that ends in a lone high half
  // without a line end: the blocks of a large save are encoded apart, and wherever they
  // are cut (a short first line moves the cuts) the bytes are the system's. The lone
  // half is dropped from UTF-8 and reported.
  unsigned char high[4], low[4];
  EncodeEscapeChar(0xD83D, high);
  EncodeEscapeChar(0xDE00, low);
  std::string pairs;
  std::wstring widePairs;
  for (int k = 0; k < 40; ++k) {
    pairs += std::string((const char*)high, 4) + std::string((const char*)low, 4);
    widePairs += L"\xD83D\xDE00";
  }
  for (int shift = 0; shift < 3; ++shift) {
    for (bool loaded : {false, true}) {
      IoHarness d;
      d.doc.t->layout.wrapColumn = 37;
      std::vector<TestLine> lines = {{std::string((size_t)shift, 's'), ROW_CR | ROW_LF}};
      std::wstring wide = std::wstring((size_t)shift, L's') + L"\r\n";
      for (int i = 0; i < 20000; ++i) {
        lines.push_back({pairs + "z", ROW_CR | ROW_LF});
        wide += widePairs + L"z\r\n";
      }
      std::string utf16((const char*)wide.data(), 2 * wide.size());
      if (loaded) {
        std::string file = TempFolder() + "lone.txt";
        ASSERT_TRUE(WriteBytes(file, utf16 + std::string("e\0n\0d\0\x3D\xD8", 8)));
        d.Load(file, ENC_UTF16LE);
        DeleteFileA(file.c_str());
        ASSERT_EQ("", d.failure);
        wide += L"end";
        utf16 += std::string("e\0n\0d\0\x3D\xD8", 8);   // UTF-16 holds the lone half as it is
      } else {
        d.doc.AppendLines(lines);
      }
      std::string utf8 = SystemBytes(CP_UTF8, wide);
      for (int kind : {ENC_UTF8, ENC_UTF16LE}) {
        d.reloads = d.questions = 0;
        const bool dropped = kind == ENC_UTF8 && loaded;
        ASSERT_EQ(dropped ? DOCUMENT_WRITE_LOSSY : DOCUMENT_WRITE_OK, d.Save(out, (uint8_t)kind, 2));
        EXPECT_TRUE(SameBytes(kind == ENC_UTF8 ? utf8 : utf16, ReadBytes(out))) << kind << " shift " << shift;
        // The lone half the UTF-8 file cannot hold: asked, and Yes reloads.
        EXPECT_EQ(dropped ? 1 : 0, d.questions) << kind << " shift " << shift;
        EXPECT_EQ(dropped ? 1 : 0, d.reloads) << kind << " shift " << shift;
      }
    }
  }
}

TEST_F(SaveRows, APairCutBetweenRowsStaysWholeWhereverABlockEnds) {
  // Rows made to end in the high half of a pair, which the store's own layout never does
  // (its check refuses them): each of them may end a block of a large save, and its half
  // then goes to the next block.
  unsigned char high[4], low[4];
  EncodeEscapeChar(0xD83D, high);
  EncodeEscapeChar(0xDE00, low);
  const std::string h4((const char*)high, 4), l4((const char*)low, 4);
  std::string line = "ab";
  std::wstring wideLine = L"ab";
  for (int k = 0; k < 30; ++k) line += h4 + l4, wideLine += L"\xD83D\xDE00";
  line += "z";
  wideLine += L"z\r\n";
  // "ab" and a high half, then a low and a high half a row, then the last low half and "z".
  std::vector<uint16_t> rows = {6};
  for (int k = 0; k < 29; ++k) rows.push_back(8);
  rows.push_back(5);
  IoHarness d;
  CText* t = d.doc.t;
  ASSERT_TRUE(DeleteBytesInRow(t, d.doc.s->lastRow, 0, 5));   // "[EOF]" goes back in after the rows
  std::wstring wide;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(FlowAppendLaidOutLine(t, i ? d.doc.s->lastRow + 1 : d.doc.s->lastRow, line.data(), rows.data(),
                                      (int)rows.size(), 1, 1));
    wide += wideLine;
  }
  const uint16_t eof = 5;
  ASSERT_TRUE(FlowAppendLaidOutLine(t, d.doc.s->lastRow + 1, "[EOF]", &eof, 1, 0, 0));
  std::string utf16((const char*)wide.data(), 2 * wide.size());
  std::string utf8 = SystemBytes(CP_UTF8, wide);
  for (int kind : {ENC_UTF8, ENC_UTF16LE}) {
    d.reloads = d.questions = 0;
    ASSERT_EQ(1, d.Save(out, (uint8_t)kind, 2));
    EXPECT_TRUE(SameBytes(kind == ENC_UTF8 ? utf8 : utf16, ReadBytes(out))) << kind;
    EXPECT_EQ(0, d.reloads + d.questions) << kind << ": nothing is lost";
  }
}

TEST_F(SaveRows, TheEncodingOfTheSave) {
  h.settings.defaultEncode = ENC_EUCJP;
  h.doc.t->encoding = 0;
  TextSave save = {};
  save.text = h.doc.t;
  save.settings = &h.settings;
  EXPECT_EQ(ENC_EUCJP, EncodingForSave(&save, 0)) << "neither has a kind: the configuration's";
  EXPECT_EQ(ENC_UTF8 | LINEEND_LF, EncodingForSave(&save, ENC_UTF8 | LINEEND_LF));
  h.doc.t->encoding = ENC_SJIS | LINEEND_LF;
  EXPECT_EQ(ENC_SJIS, EncodingForSave(&save, 0)) << "the document's line end is no rule";
  EXPECT_EQ(ENC_SJIS | LINEEND_CR, EncodingForSave(&save, LINEEND_CR));
  h.doc.t->encoding = ENC_BINARY;
  EXPECT_EQ(ENC_BINARY, EncodingForSave(&save, ENC_UTF8));
  // An XML declaration in the first row names the encoding.
  IoHarness x;
  x.settings.senseXmlSave = 1;
  x.doc.AppendLines({{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", ROW_LF}});
  x.doc.t->encoding = ENC_SJIS;
  save.text = x.doc.t;
  save.settings = &x.settings;
  EXPECT_EQ(ENC_UTF8, EncodingForSave(&save, 0));
}

// --- export conversions ---------------------------------------------------------------

std::string Esc(WCHAR u) {
  unsigned char e[4];
  EncodeEscapeChar(u, e);
  return std::string((const char*)e, 4);
}

TEST(ExportConversion, Utf8NeverPassesItsCapacity) {
  std::string text = "ab\x82\xA0" + Esc(0x00E9) + Esc(0xD83D) + Esc(0xDE00) + "z";
  const char full[] = "ab\xE3\x81\x82\xC3\xA9\xF0\x9F\x98\x80z";
  for (int capacity = 0; capacity <= 16; ++capacity) {
    char out[32];
    memset(out, '#', sizeof out);
    int had = 0;
    int n = InternalToUtf8(932, out, capacity, text.data(), (int)text.size(), &had);
    EXPECT_LE(n, capacity);
    EXPECT_EQ('#', out[capacity]) << "nothing past the capacity " << capacity;
    EXPECT_EQ(0, memcmp(out, full, (size_t)n)) << "whole characters only, " << capacity;
    EXPECT_EQ(1, had);
  }
  char out[32];
  int had = 0;
  EXPECT_EQ((int)strlen(full), InternalToUtf8(932, out, 32, text.data(), (int)text.size(), &had));
}

TEST(ExportConversion, CodePageRawAndRtf) {
  struct Case {
    std::string in;
    std::string codePage, raw, rtf;
  } cases[] = {
      {"a\x82\xA0", "a\x82\xA0", "a\x82\xA0", "a\\'82\\'a0\r\n"},
      {"x" + Esc(0x00E9) + "y", "x?y", "x" + Esc(0x00E9) + "y", "x\\u233? y\r\n"},
      {Esc(0x0000) + Esc(0x0020), std::string("\0\0", 2), std::string("\0\0", 2), "\\u0?\\u32?\r\n"},
      {"{\\}\t", "{\\}\t", "{\\}\t", "\\{\\\\\\}\\tab\r\n"},
      {"\\ \x82\xA0", "\\ \x82\xA0", "\\ \x82\xA0", "\\\\\\'82\\'a0\r\n"},
  };
  for (const Case& c : cases) {
    char out[256];
    int had = 0;
    int n = InternalToCodePage(932, out, c.in.data(), (int)c.in.size(), &had, '?', 1);
    EXPECT_EQ(c.codePage, std::string(out, (size_t)n));
    n = InternalToRaw(932, out, c.in.data(), (int)c.in.size());
    EXPECT_EQ(c.raw, std::string(out, (size_t)n));
    n = InternalToRtf(932, out, c.in.data(), (int)c.in.size(), &had);
    EXPECT_EQ(c.rtf, std::string(out, (size_t)n));
  }
  char out[8];
  EXPECT_EQ(4, ExportLineEnd(out, EXPORT_UTF16));
  EXPECT_EQ(0, memcmp(out, "\r\0\n\0", 4));
  EXPECT_EQ(6, ExportLineEnd(out, EXPORT_RTF));
  EXPECT_EQ(2, ExportLineEnd(out, EXPORT_CODE_PAGE));
}

TEST(ExportConversion, ByKind) {
  TestDoc doc;
  std::string text = "a\x82\xA0" + Esc(0x00E9);
  char out[64];
  int had = 0;
  EXPECT_EQ("a\x82\xA0?", std::string(out, (size_t)ConvertTextForExport(doc.t, out, text.data(), (int)text.size(), EXPORT_CODE_PAGE, &had)));
  EXPECT_EQ(1, had);
  EXPECT_EQ(std::string("a\0\x42\x30\xE9\0", 6),
            std::string(out, (size_t)ConvertTextForExport(doc.t, out, text.data(), (int)text.size(), EXPORT_UTF16, &had)));
  EXPECT_EQ("a\xE3\x81\x82\xC3\xA9",
            std::string(out, (size_t)ConvertTextForExport(doc.t, out, text.data(), (int)text.size(), EXPORT_UTF8, &had)));
  EXPECT_EQ(text, std::string(out, (size_t)ConvertTextForExport(doc.t, out, text.data(), (int)text.size(), 9, &had)));
}

TEST(ExportConversion, RowLineEnds) {
  TestDoc doc;
  doc.AppendLines({{"a", ROW_CR}, {"b", ROW_CR | ROW_LF}, {"c", 0}});
  doc.t->encoding = LINEEND_LF;
  char out[16];
  EXPECT_EQ("\r", std::string(out, (size_t)ExportRowLineEnd(doc.t, out, EXPORT_CODE_PAGE, 0)));
  EXPECT_EQ(std::string("\r\0\n\0", 4), std::string(out, (size_t)ExportRowLineEnd(doc.t, out, EXPORT_UTF16, 1)));
  EXPECT_EQ("\\par\n", std::string(out, (size_t)ExportRowLineEnd(doc.t, out, EXPORT_RTF, 2)));
}

}  // namespace
