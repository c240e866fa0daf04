/*
 * Runs the Unicode converters over small literal inputs and long generated texts, comparing bytes,
 * error or loss counts, byte-order marks and statistics. Each conversion goes through Decode or
 * Encode, which set up a new CodecState, feed the blocks and then collect the tail from the
 * end-of-conversion call, so no state passes from one case to the next. Internal text is code page
 * 932 bytes, in which a unit without a form there appears as the escape char that Esc builds. The
 * tables fix exact bytes; the cut loops then show that block boundaries change nothing.
 */
#include <gtest/gtest.h>
#include "files/CodecUnicode.h"
#include "files/tests/CodecTestUtil.h"

namespace {

struct DecodeCase {
  const char* name;
  int kind;
  // A std::string with its own length, since many inputs hold NUL bytes: Bytes keeps them, where a
  // plain literal would end at the first one.
  std::string in;
  std::string out;
  // An exact count, not a flag: the overlong four-byte form gives 4, one for each byte, while a
  // sequence above plane 16 gives 1 and no text.
  int errors;
  // 1 when a leading mark was taken; the mark is then absent from the text. Anywhere else the same
  // bytes decode to Esc(0xFEFF) and this stays 0.
  int bom;
};

}  // namespace

TEST(UnicodeDecoders, TableOfCases) {
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00. Internal text holds each half as an escape char of its own.
  const std::string emoji = Esc(0xD83D) + Esc(0xDE00);
  // In the UTF-7 rows a base64 digit carries 6 bits and a unit takes 16. "MEI" is 18 bits, so
  // U+3042 and two padding bits, without error; "MEIwR" has one digit past a full group of four,
  // which cannot complete a byte and counts as an error.
  const DecodeCase cases[] = {
    {"utf8 hiragana", 6, Bytes({0xE3, 0x81, 0x82}), Bytes({0x82, 0xA0}), 0, 0},
    {"utf8 with mark", 6, Bytes({0xEF, 0xBB, 0xBF, 'a'}), "a", 0, 1},
    {"utf8 mark only at the start", 6, Bytes({'a', 0xEF, 0xBB, 0xBF}), "a" + Esc(0xFEFF), 0, 0},
    {"utf8 4-byte form is a surrogate pair", 6, Bytes({0xF0, 0x9F, 0x98, 0x80}), emoji, 0, 0},
    {"utf8 e-acute has no 932 form", 6, Bytes({0xC3, 0xA9}), Esc(0xE9), 0, 0},
    {"utf8 broken sequence stays", 6, Bytes({0xE3, 0x41}), Bytes({0xE3, 0x41}), 1, 0},
    {"utf8 broken sequence, next one decodes", 6, Bytes({0xE3, 0x81, 0xE3, 0x81, 0x82}),
     Bytes({0xE3, 0x81, 0x82, 0xA0}), 1, 0},
    {"utf8 stray continuation", 6, Bytes({0x80, 'a'}), "?a", 1, 0},
    {"utf8 FE", 6, Bytes({0xFE}), "?", 1, 0},
    // Overlong forms are invalid bytes, never a NUL or a slash in disguise.
    {"utf8 overlong NUL", 6, Bytes({0xC0, 0x80}), "??", 2, 0},
    {"utf8 overlong slash", 6, Bytes({0xE0, 0x80, 0xAF}), "???", 3, 0},
    {"utf8 overlong 4-byte", 6, Bytes({0xF0, 0x8F, 0xBF, 0xBF}), "????", 4, 0},
    {"utf8 above plane 16", 6, Bytes({0xF4, 0x90, 0x80, 0x80}), "", 1, 0},
    {"utf8 1A", 6, Bytes({0x1A}), Esc(0x1A), 0, 0},
    {"utf8 ESC $ counts", 6, Bytes({0x1B, '$', 'B'}), Bytes({0x1B, '$', 'B'}), 1, 0},
    {"utf8 cut sequence at the end stays", 6, Bytes({'a', 0xE3, 0x81}), Bytes({'a', 0xE3, 0x81}), 1, 0},
    {"utf16le with mark", 2, Bytes({0xFF, 0xFE, 0x41, 0x00}), "A", 0, 1},
    {"utf16le hiragana", 2, Bytes({0x42, 0x30}), Bytes({0x82, 0xA0}), 0, 0},
    {"utf16be with mark", 7, Bytes({0xFE, 0xFF, 0x30, 0x42, 0x00, 0x41}), Bytes({0x82, 0xA0, 'A'}), 0, 1},
    {"utf16le surrogate pair", 2, Bytes({0x3D, 0xD8, 0x00, 0xDE}), emoji, 0, 0},
    {"utf16le CR LF read as one unit", 2, Bytes({0x0D, 0x0A}), Esc(0x0A0D), 1, 0},
    {"utf16le odd byte at the end", 2, Bytes({0x41, 0x00, 0x42}), "A", 1, 0},
    {"utf16le 1A", 2, Bytes({0x1A, 0x00}), Esc(0x1A), 0, 0},
    {"utf32le with mark", 27, Bytes({0xFF, 0xFE, 0, 0, 0x42, 0x30, 0, 0}), Bytes({0x82, 0xA0}), 0, 1},
    {"utf32be", 28, Bytes({0, 0, 0, 0x41, 0, 1, 0xF6, 0x00}), "A" + emoji, 0, 0},
    {"utf32le ending in a lone CR", 27, Bytes({0x41, 0, 0, 0, 0x0D, 0, 0, 0}), "A\r", 0, 0},
    {"utf32le too large", 27, Bytes({0, 0, 0x20, 0}), "?", 1, 0},
    {"utf32le partial unit", 27, Bytes({0x41, 0, 0, 0, 0x42}), "A", 1, 0},
    {"utf7 hiragana", 5, "+MEIwRDBG-", Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}), 0, 0},
    {"utf7 plus", 5, "+-", "+", 0, 0},
    {"utf7 A+B", 5, "A+-B", "A+B", 0, 0},
    {"utf7 run ended by another byte", 5, "+MEI.", Bytes({0x82, 0xA0, '.'}), 1, 0},
    {"utf7 single leftover digit", 5, "+MEIwR-", Bytes({0x82, 0xA0}), 1, 0},
    {"utf7 run open at the end closes", 5, "+MEI", Bytes({0x82, 0xA0}), 0, 0},
    {"utf7 ESC dropped", 5, Bytes({'a', 0x1B, 'b'}), "ab", 1, 0},
    {"utf7 8-bit byte", 5, Bytes({'a', 0xB1}), Bytes({'a', 0xB1}), 1, 0},
    {"utf7 plus at the very end", 5, "a+", "a+", 0, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = Decode(c.kind, c.in);
    EXPECT_EQ(Hex(r.text), Hex(c.out));
    EXPECT_EQ(r.stats.errors, (uint32_t)c.errors);
    EXPECT_EQ(r.hasBom, c.bom);
  }
}

TEST(UnicodeDecoders, Statistics) {
  // UTF-8: every complete sequence scores; characters of the common 932 rows count.
  DecodeResult u = Decode(6, Bytes({0xE3, 0x81, 0x82, 0xC3, 0xA9, '\r', '\n', 'a', '\n', 0}));
  // The two multi-byte sequences score; the ASCII bytes, line ends and NUL do not.
  EXPECT_EQ(u.stats.score, 2u);
  EXPECT_EQ(u.stats.commonScore, 1u);
  // CR LF counts as one line end and the later LF as another; the text after the last one makes
  // the third line.
  EXPECT_EQ(u.stats.lines, 3u);
  EXPECT_EQ(u.stats.nulCount, 1u);

  // UTF-16: units 0x20-0xFF score.
  DecodeResult w = Decode(2, Bytes({'a', 0, 0xE9, 0, 0x42, 0x30, '\n', 0}));
  // 'a' and 0xE9 lie in the range; 0x3042 is above it and the line feed below.
  EXPECT_EQ(w.stats.score, 2u);
  EXPECT_EQ(w.stats.lines, 2u);

  // UTF-7: a unit that needs an escape and lies in a plausible block scores.
  DecodeResult s = Decode(5, "+AOk-");   // U+00E9
  // The digits A, O, k are 0, 14 and 36: 18 bits that hold 0x00E9 and two zero padding bits.
  EXPECT_EQ(Hex(s.text), Hex(Esc(0xE9)));
  EXPECT_EQ(s.stats.score, 1u);
  EXPECT_EQ(s.stats.errors, 0u);
}

TEST(UnicodeDecoders, EscapesOffUseTheDefaultCharacter) {
  DecodeResult r = Decode(6, Bytes({0xE3, 0x81, 0x82, 0x1A}), 1, 0);
  EXPECT_EQ(Hex(r.text.substr(0, 2)), "82 A0");
  // Two bytes for the hiragana and one for 0x1A, which passes as itself here; with escapes on, the
  // same byte becomes Esc(0x1A).
  EXPECT_EQ(r.text.size(), 3u);
  EXPECT_EQ((unsigned char)r.text[2], 0x1A);
}

TEST(UnicodeEncoders, TableOfCases) {
  // EncodeCut joins the lost values of its calls with OR, so this tells whether something was
  // lost, not how many characters.
  struct Case { const char* name; int kind; std::string in; std::string out; int lost; };
  const std::string emoji = Esc(0xD83D) + Esc(0xDE00);
  // UTF-8 and UTF-32 drop a lone high half and report it, while UTF-16 writes it as a plain unit.
  // A lone low half in UTF-8 is written as three bytes: 0xDE00 splits into 1101, 111000 and
  // 000000, giving ED B8 80.
  const Case cases[] = {
    {"utf8 hiragana", 6, Bytes({0x82, 0xA0}), Bytes({0xE3, 0x81, 0x82}), 0},
    {"utf8 emoji from two escapes", 6, emoji, Bytes({0xF0, 0x9F, 0x98, 0x80}), 0},
    {"utf8 e-acute", 6, Esc(0xE9), Bytes({0xC3, 0xA9}), 0},
    {"utf8 katakana", 6, Bytes({0xB1}), Bytes({0xEF, 0xBD, 0xB1}), 0},
    // A high surrogate without its low half is counted, not silently dropped.
    {"utf8 lone high surrogate", 6, Esc(0xD83D) + "a", "a", 1},
    {"utf8 lone high surrogate at the end", 6, "a" + Esc(0xD83D), "a", 1},
    {"utf8 lone low surrogate", 6, Esc(0xDE00), Bytes({0xED, 0xB8, 0x80}), 0},
    {"utf16le", 2, Bytes({'A', 0x82, 0xA0}), Bytes({'A', 0, 0x42, 0x30}), 0},
    {"utf16be", 7, Bytes({'A', 0x82, 0xA0}), Bytes({0, 'A', 0x30, 0x42}), 0},
    {"utf16le keeps a lone surrogate", 2, Esc(0xD83D), Bytes({0x3D, 0xD8}), 0},
    {"utf32le emoji", 27, emoji, Bytes({0x00, 0xF6, 0x01, 0x00}), 0},
    {"utf32be", 28, "A", Bytes({0, 0, 0, 'A'}), 0},
    {"utf32le lone high surrogate", 27, Esc(0xD83D) + "a", Bytes({'a', 0, 0, 0}), 1},
    {"utf7 A+B", 5, "A+B", "A+-B", 0},
    {"utf7 hiragana", 5, Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}), "+MEIwRDBG-", 0},
    // The run still open at the end writes its partial group and "-".
    {"utf7 ending in a run", 5, Bytes({'a', 0x82, 0xA0}), "a+MEI-", 0},
    {"utf7 run closed before a direct character", 5, Bytes({0x82, 0xA0, 'b'}), "+MEI-b", 0},
    {"utf7 non-direct ASCII goes to base64", 5, "!", "+ACE-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The encoder cannot know that a part is the last one, so a high half or a base64 run still
    // open at the end is settled by CodecEndConvert, whose bytes and loss Encode adds to the
    // result.
    EncodeResult r = Encode(c.kind, c.in);
    EXPECT_EQ(Hex(r.bytes), Hex(c.out));
    EXPECT_EQ(r.lost, c.lost);
  }
}

TEST(UnicodeEncoders, CharactersCutBetweenCalls) {
  // The save loop may hand text over in parts; a pair or an escape char cut by a
  // boundary between two parts is joined again.
  const std::string text = Bytes({'a', 0x82, 0xA0}) + Esc(0xD83D) + Esc(0xDE00) + Bytes({0xB1, 'z'});
  // The cuts fall between lead and trail byte, inside an escape char and between the two surrogate
  // halves. For UTF-7 (5) the unfinished base64 group must survive the boundary too.
  for (int kind : {2, 5, 6, 7, 27, 28}) {
    std::string whole = Encode(kind, text).bytes;
    for (size_t cut = 1; cut < text.size(); ++cut)
      EXPECT_EQ(Hex(EncodeCut(kind, text, {cut}).bytes), Hex(whole)) << kind << " cut " << cut;
  }
}

namespace {

// Internal text (code page 932) of units.
std::string InternalOf(const std::wstring& w) {
  // Room for four bytes a unit and four spare; WideToInternal returns the end of what it wrote,
  // and the resize trims the string to that.
  std::string out(w.size() * 4 + 4, '\0');
  out.resize(WideToInternal(&out[0], w.data(), (int)w.size()) - &out[0]);
  return out;
}

// The file bytes of units: UTF-16 in either order, or UTF-8 from the system.
std::string FileBytesOf(int kind, const std::wstring& w) {
  std::string out;
  if (kind == 6) {
    // The first call only measures. The length is passed explicitly, so no terminating NUL gets
    // into the count or the bytes.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    out.resize((size_t)n);
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &out[0], n, nullptr, nullptr);
    return out;
  }
  for (WCHAR u : w) {
    char lo = (char)(u & 0xFF), hi = (char)(u >> 8);
    // Any kind but 7 gets the low byte first, so call this only with 2, 6 or 7. For 0x3042, kind 7
    // gives 30 42 and kind 2 gives 42 30.
    out += kind == 7 ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

}  // namespace

TEST(UnicodeEncoders, LongTextsAtEveryCut) {
  // Runs of ASCII of every length around the sixteen-byte steps, with double-byte and
  // half-width characters, escape chars, a surrogate pair, line ends and tabs between
  // them; every cut of the text between two calls gives the same bytes.
  std::wstring w;
  const std::wstring between[] = {L"\x3042", L"\x6F22\x5B57", L"\xFF71", L"\xE9", L"\xD83D\xDE00", L"\r\n",
                                  L"\t", L"\x3000\x20AC", L"\xFF71\x3093"};
  for (int run = 0; run <= 40; ++run) {
    // The first letter moves on with the run length (run 3 starts at 'd'), so a step copied twice
    // or from the wrong place shows up in the comparison.
    for (int k = 0; k < run; ++k) w += (WCHAR)(L'a' + (run + k) % 26);
    // The nine separators take turns: run 16 is followed by entry 7, the ideographic space and
    // euro sign, and run 32 by entry 5, CR LF.
    w += between[run % (sizeof(between) / sizeof(between[0]))];
  }
  const std::string text = InternalOf(w);
  // The runs alone add up to 820 letters; the check guards against a text too short to make the
  // cuts below meaningful.
  ASSERT_GT(text.size(), 900u);
  for (int kind : {2, 6, 7}) {
    const std::string file = FileBytesOf(kind, w);
    EncodeResult whole = Encode(kind, text);
    // Checked against independently made bytes before any cut, so a failure in the loop below
    // points to the boundaries and not to the conversion.
    ASSERT_EQ(Hex(whole.bytes), Hex(file)) << kind;
    EXPECT_EQ(whole.lost, 0);
    for (size_t cut = 1; cut < text.size(); ++cut) {
      // The middle parts are 17 and 23 bytes long, just over one sixteen-byte step, and start at
      // every offset in turn. Near the end of the text, EncodeCut skips offsets that lie past it.
      EncodeResult r = EncodeCut(kind, text, {cut, cut + 17, cut + 40});
      ASSERT_EQ(r.bytes, file) << kind << " cut " << cut;
      ASSERT_EQ(r.lost, 0) << kind << " cut " << cut;
    }
  }
}

TEST(UnicodeEncoders, UnusualUnitsInsideLongRuns) {
  // What the run loops leave to the character reader, between runs of plain text: a
  // lone surrogate half, a 0x1A byte that starts no escape char, a lead byte at the end.
  const std::string run(20, 'x');
  // A lead byte the text ends with is read as a single byte, as the system reads it.
  WCHAR lone = L'?';
  // The system is asked for the expected unit instead of fixing it here; any result other than
  // exactly one unit falls back to '?'.
  if (MultiByteToWideChar(932, 0, "\x82", 1, &lone, 1) != 1) lone = L'?';
  struct Case { const char* name; int kind; std::string in; std::string out; int lost; };
  const Case cases[] = {
    {"utf8 lone high surrogate", 6, run + Esc(0xD83D) + run, run + run, 1},
    {"utf8 lone high surrogate before a pair", 6, run + Esc(0xD83D) + Bytes({0x82, 0xA0}) + run,
     run + Bytes({0xE3, 0x81, 0x82}) + run, 1},
    {"utf8 lone low surrogate", 6, run + Esc(0xDE00) + run, run + Bytes({0xED, 0xB8, 0x80}) + run, 0},
    {"utf8 0x1A byte", 6, run + "\x1A" + run, run + "\x1A" + run, 0},
    {"utf8 lead byte at the end", 6, run + Bytes({0x82}), run + FileBytesOf(6, std::wstring(1, lone)), 0},
    {"utf16le 0x1A byte", 2, run + "\x1A" + run, FileBytesOf(2, std::wstring(20, L'x') + L"\x1A" + std::wstring(20, L'x')), 0},
    {"utf16le lone high surrogate", 2, run + Esc(0xD83D) + run,
     FileBytesOf(2, std::wstring(20, L'x') + L"\xD83D" + std::wstring(20, L'x')), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cut 0 stands for the uncut text, so each case also runs in a single call.
    for (size_t cut = 0; cut < c.in.size(); ++cut) {
      EncodeResult r = cut ? EncodeCut(c.kind, c.in, {cut}) : Encode(c.kind, c.in);
      ASSERT_EQ(Hex(r.bytes), Hex(c.out)) << "cut " << cut;
      ASSERT_EQ(r.lost, c.lost) << "cut " << cut;
    }
  }
}

TEST(UnicodeHelpers, SurrogatesAndBlocks) {
  // The pair is packed into 32 bits with the high half in the upper 16.
  EXPECT_EQ(SurrogatePairToCodePoint(0xD83DDE00u), 0x1F600u);
  EXPECT_EQ(CodePointToSurrogatePair(0x1F600u), 0xD83DDE00u);
  // The two ends of the range: offset 0 gives the lowest halves, and offset 0xFFFFF fills both
  // ten-bit fields with 0x3FF.
  EXPECT_EQ(CodePointToSurrogatePair(0x10000u), 0xD800DC00u);
  EXPECT_EQ(CodePointToSurrogatePair(0x10FFFFu), 0xDBFFDFFFu);
  struct Case { WCHAR unit; int plausible; };
  // Neighbours such as 0x16FF and 0x1700, or 0xABFF and 0xAC00, pin a block edge from both sides;
  // keep both when changing a range.
  const Case cases[] = {{0x0041, 1}, {0x0800, 0}, {0x0799, 1}, {0x1400, 0}, {0x16FF, 0}, {0x1700, 1},
                        {0x1A00, 0}, {0x1CFF, 0}, {0x2C00, 0}, {0x2DFF, 0}, {0x3042, 1}, {0x3500, 0},
                        {0x4CFF, 0}, {0x4E00, 1}, {0xA500, 0}, {0xABFF, 0}, {0xAC00, 1}};
  for (const Case& c : cases) EXPECT_EQ(IsPlausibleUnitBlock(c.unit), c.plausible) << c.unit;

  unsigned char buf[8];
  unsigned char* o = buf;
  // The largest 31-bit value takes the longest form: one bit in the lead byte FD and six in each
  // of five BF bytes.
  EXPECT_EQ(WriteUtf8Char(&o, 0x7FFFFFFF), 1);
  EXPECT_EQ(o - buf, 6);
  EXPECT_EQ(Hex(std::string((char*)buf, 6)), "FD BF BF BF BF BF");
  o = buf;
  // A 32-bit value has no form: the call returns 0 and must leave the output pointer where it was.
  EXPECT_EQ(WriteUtf8Char(&o, 0x80000000u), 0);
  EXPECT_EQ(o, buf);
  // 21 bits are the most that four bytes hold. The writer goes by bit count and accepts this value
  // although it lies above 0x10FFFF.
  EXPECT_EQ(WriteUtf8Char(&o, 0x1FFFFF), 1);
  EXPECT_EQ(o - buf, 4);
}
