// The character-code texts of the caret's character: code page, EUC, JIS, UTF-16, UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/CharCodeDialog.h"
#include "platform/InternalText.h"
#include "text/TextStore.h"

namespace {

// Checks the texts CharCodeFill makes from a CharCodeInput. With units left null the caret fields
// choose one character or a line end of a row; with units and unitCount set the texts list a whole
// string. Escape gives the four-byte form in which a row holds a UTF-16 unit outside its code
// page, and the case tables join such escapes with plain row bytes.
std::string Escape(WCHAR u) {
  unsigned char e[4];
  EncodeEscapeChar(u, e);
  return std::string(reinterpret_cast<char*>(e), 4);
}

}  // namespace

TEST(CharCodeTest, CaretModeTable) {
  // ROW_LINE_END says that the row closes with a line end, ROW_CR and ROW_LF say which. With
  // neither of the two, encodeByte decides in the cases below: 0x41 gives LF, 0x81 gives CR.
  const uint32_t kCrLf = ROW_LINE_END | ROW_CR | ROW_LF;
  // 0x20B9F - 0x10000 = 0x10B9F; its upper ten bits 0x42 give 0xD842, its lower ten 0x39F give
  // 0xDF9F. Each half is an escape of its own, so the pair takes eight bytes of the row.
  const std::string pair = Escape(0xD842) + Escape(0xDF9F);   // U+20B9F, outside Shift-JIS
  const struct {
    const char* what;
    std::string row;
    // Counted in bytes from the row's start. A column equal to the row's length, 2 for "AB", is
    // the row's end.
    int column;
    uint32_t flags;
    // Nonzero wins over the line-end flags: kCrLf at column 2 then gives dashes.
    int lastRow;
    uint8_t encodeByte;
    UINT cp;
    const char *codePage, *euc, *jis, *unicode, *utf8;
  } cases[] = {
      {"letter", "A", 0, 0, 1, 0, 932, "0x41", "0x41", "0x41", "0x0041", "0x41"},
      {"hiragana a", "\x82\xA0", 0, 0, 1, 0, 932, "0x82A0", "0xA4A2", "0x2422", "0x3042", "0xE38182"},
      // The trail byte 0x5C looks like a backslash.
      {"so", "\x83\x5C", 0, 0, 1, 0, 932, "0x835C", "0xA5BD", "0x253D", "0x30BD", "0xE382BD"},
      // Half-width katakana take the single shift 0x8E in EUC.
      {"half-width ka", "\xB1", 0, 0, 1, 0, 932, "0xB1", "0x8EB1", "0xB1", "0xFF71", "0xEFBDB1"},
      {"CR LF", "AB", 2, kCrLf, 0, 0, 932, "0x0D 0x0A", "0x0D 0x0A", "0x0D 0x0A", "0x000D 0x000A", "0x0D 0x0A"},
      {"CR of the row", "AB", 2, ROW_LINE_END | ROW_CR, 0, 0, 932, "0x0D ", "0x0D ", "0x0D ", "0x000D ", "0x0D "},
      // A row without its own line end follows the document's.
      {"default LF", "AB", 2, ROW_LINE_END, 0, 0x41, 932, "0x0A", "0x0A", "0x0A", "0x000A", "0x0A"},
      {"default CR", "AB", 2, ROW_LINE_END, 0, 0x81, 932, "0x0D ", "0x0D ", "0x0D ", "0x000D ", "0x0D "},
      // The end of the last row is no line end.
      {"end of document", "AB", 2, kCrLf, 1, 0, 932, "----", "----", "----", "", ""},
      {"wrapped row end", "AB", 2, 0, 0, 0, 932, "----", "----", "----", "", ""},
      {"pair", "x" + pair, 1, 0, 1, 0, 932, "----", "----", "----", "0x00020B9F", "0xF0A0AE9F"},
      // Outside Shift-JIS but in the supplementary kanji set: EUC's 0x8F prefix.
      {"JIS X 0212", Escape(0x4E02), 0, 0, 1, 0, 932, "----", "0x8FB0A1", "0x3021 (JIS X 0212)", "0x4E02", "0xE4B882"},
      {"euro escape in 932", Escape(0x20AC), 0, 0, 1, 0, 932, "----", "----", "----", "0x20AC", "0xE282AC"},
      {"other code page", "A", 0, 0, 1, 0, 1252, "0x41", "----", "----", "0x0041", "0x41"},
      {"euro in 1252", "\x80", 0, 0, 1, 0, 1252, "0x80", "----", "----", "0x20AC", "0xE282AC"},
  };
  for (const auto& c : cases) {
    // Zeroing leaves units null, which selects the caret's character.
    CharCodeInput in = {};
    in.caret.bytes = c.row.data();
    in.caret.length = static_cast<int32_t>(c.row.size());
    in.caret.column = c.column;
    in.caret.rowFlags = c.flags;
    in.caret.lastRow = c.lastRow;
    in.caret.encodeByte = c.encodeByte;
    in.caret.codePage = c.cp;
    CharCodeTexts t;
    CharCodeFill(&in, &t);
    EXPECT_STREQ(c.codePage, t.codePage) << c.what;
    EXPECT_STREQ(c.euc, t.euc) << c.what;
    EXPECT_STREQ(c.jis, t.jis) << c.what;
    EXPECT_STREQ(c.unicode, t.unicode) << c.what;
    EXPECT_STREQ(c.utf8, t.utf8) << c.what;
    EXPECT_STREQ(c.cp == 932 ? "Shift-JIS:" : "CP1252", t.cpLabel) << c.what;
  }
}

TEST(CharCodeTest, SampleIsTheCharacterOrNothingAtALineEnd) {
  CharCodeInput in = {};
  in.caret.bytes = "\x82\xA0";
  in.caret.length = 2;
  in.caret.lastRow = 1;
  in.caret.codePage = 932;
  CharCodeTexts t;
  CharCodeFill(&in, &t);
  EXPECT_EQ(0x3042, t.sample[0]);
  EXPECT_EQ(0, t.sample[1]);
  // The two bytes of the character are passed, so the caret is at the row's end. The same t is
  // filled again, and the old sample must not stay in it.
  in.caret.column = 2;
  in.caret.lastRow = 0;
  in.caret.rowFlags = ROW_LINE_END | ROW_LF;
  CharCodeFill(&in, &t);
  EXPECT_EQ(0, t.sample[0]);
}

TEST(CharCodeTest, StringModeListsEveryUnit) {
  const struct {
    const char* what;
    std::wstring units;
    const char *codePage, *euc, *jis, *unicode, *utf8;
  } cases[] = {
      {"pair", L"\xD842\xDF9F", "-- --", "-- --", "-- --", "0x00020B9F", "0xF0A0AE9F"},
      {"letter and hiragana", L"A\x3042", "0x41 0x82A0", "0x41 0xA4A2", "0x41 0x2422", "0x0041 0x3042", "0x41 0xE38182"},
  };
  for (const auto& c : cases) {
    CharCodeInput in = {};
    in.units = reinterpret_cast<const WCHAR*>(c.units.data());
    // This counts UTF-16 units, not characters: the pair counts as 2 and gets two "--" marks, but
    // a single code point in the Unicode text.
    in.unitCount = static_cast<int>(c.units.size());
    in.caret.codePage = 932;
    CharCodeTexts t;
    CharCodeFill(&in, &t);
    EXPECT_STREQ(c.codePage, t.codePage) << c.what;
    EXPECT_STREQ(c.euc, t.euc) << c.what;
    EXPECT_STREQ(c.jis, t.jis) << c.what;
    EXPECT_STREQ(c.unicode, t.unicode) << c.what;
    EXPECT_STREQ(c.utf8, t.utf8) << c.what;
  }
}
