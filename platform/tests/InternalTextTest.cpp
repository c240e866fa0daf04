#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "platform/InternalText.h"
#include "platform/tests/Boxes.h"

namespace {

std::string ToInternal(const std::wstring& w) {
  std::string out(w.size() * 4 + 4, '\0');
  char* end = WideToInternal(&out[0], w.data(), static_cast<int>(w.size()));
  out.resize(end - out.data());
  return out;
}

std::wstring ToWide(const std::string& s) {
  std::wstring out(s.size() + 1, L'\0');
  WCHAR* end = InternalToWide(&out[0], s.data(), static_cast<int>(s.size()));
  out.resize(end - out.data());
  return out;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(InternalText, RunsUnderCodePage932) { ASSERT_EQ(GetACP(), 932u); }

TEST(InternalText, EscapeWorkedValues) {
  struct Case {
    WCHAR unit;
    std::string bytes;
  } cases[] = {
      {0x001A, Bytes({0x1A, 0x9A, 0x80, 0x04})}, {0x00E9, Bytes({0x1A, 0xE9, 0x80, 0x05})},
      {0x20AC, Bytes({0x1A, 0xAC, 0xA0, 0x05})}, {0x4000, Bytes({0x1A, 0x80, 0xC0, 0x04})},
      {0x4001, Bytes({0x1A, 0x81, 0xC0, 0x0C})}, {0xD83D, Bytes({0x1A, 0xBD, 0xD8, 0x0E})},
      {0xFFFF, Bytes({0x1A, 0xFF, 0xFF, 0x0F})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(ToInternal(std::wstring(1, c.unit)), c.bytes);
    EXPECT_EQ(DecodeEscapeChar(c.bytes.data()), c.unit);
    EXPECT_EQ(ToWide(c.bytes), std::wstring(1, c.unit));
  }
}

TEST(InternalText, NoWidthEncoderNeverSetsTheWidthBit) {
  unsigned char out[4];
  EncodeEscapeCharNoWidth(0x4001, out);
  EXPECT_EQ(out[3], 0x04);
  EncodeEscapeCharNoWidth(0xFFFF, out);
  EXPECT_EQ(out[3], 0x07);
}

TEST(InternalText, EveryUnitSurvivesTheRoundTrip) {
  // All 65536 units in one string, so runs, splits and fallbacks are all exercised.
  std::wstring all;
  for (int u = 1; u <= 0xFFFF; ++u) all.push_back(static_cast<WCHAR>(u));
  std::string internal = ToInternal(all);
  std::wstring back = ToWide(internal);
  ASSERT_EQ(back.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(back[i], all[i]) << "unit " << std::hex << static_cast<int>(all[i]);
  // Unit by unit as well: the run conversion must choose the same bytes.
  for (int u = 1; u <= 0xFFFF; u += 7) {
    std::wstring one(1, static_cast<WCHAR>(u));
    std::string alone = ToInternal(one);
    ASSERT_EQ(ToWide(alone), one);
  }
}

// ASCII goes eight units a step: runs of every length at every offset, ended by the
// escape lead, a double-byte character, a unit that escapes or the end of the text, give
// the bytes of the units converted one at a time, and write no byte past them.
TEST(InternalText, AsciiRunsMatchTheUnitByUnitConversion) {
  const WCHAR enders[] = {0x1A, 0x3042, 0x00E9, 0xFF71, 0};
  for (int offset = 0; offset < 9; ++offset)
    for (int length = 0; length < 20; ++length)
      for (WCHAR ender : enders) {
        std::wstring w(static_cast<size_t>(offset), L'\x65E5');
        for (int i = 0; i < length; ++i) w.push_back(static_cast<WCHAR>(L'!' + (i * 7) % 90));
        if (ender) w.push_back(ender);
        w += L"ab";
        std::string expected;
        for (WCHAR u : w) expected += ToInternal(std::wstring(1, u));
        std::vector<char> out(expected.size() + 16, '#');
        char* end = WideToInternal(out.data(), w.data(), static_cast<int>(w.size()));
        ASSERT_EQ(std::string(out.data(), end), expected) << "offset " << offset << " length " << length;
        for (size_t i = expected.size(); i < out.size(); ++i)
          ASSERT_EQ(out[i], '#') << "written past the text at offset " << offset << " length " << length;
      }
}

// The converters keep the system's answers in tables; they must be the answers the
// system gives when asked about one unit or one character at a time.
TEST(InternalText, ConvertersAgreeWithThePerCharacterRule) {
  for (unsigned u = 0x80; u < 0x10000; ++u) {
    WCHAR unit = static_cast<WCHAR>(u);
    BOOL usedDefault = FALSE;
    char bytes[4];
    int got = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, 4, nullptr, &usedDefault);
    std::string expected;
    if (got <= 0 || usedDefault) {
      unsigned char esc[4];
      EncodeEscapeChar(unit, esc);
      expected.assign(reinterpret_cast<char*>(esc), 4);
    } else {
      expected.assign(bytes, got);
    }
    ASSERT_EQ(ToInternal(std::wstring(1, unit)), expected) << std::hex << u;
  }
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned trail = 0x01; trail < 0x100; ++trail) {
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      int n = IsDBCSLeadByteEx(932, static_cast<BYTE>(lead)) ? 2 : 1;
      WCHAR unit;
      WCHAR expected = MultiByteToWideChar(932, 0, pair, n, &unit, 1) == 1 ? unit : L'?';
      ASSERT_EQ(ToWide(std::string(pair, n))[0], expected) << std::hex << lead << " " << trail;
      if (n == 1) break;
    }
  }
}

TEST(InternalText, Cp932CharactersStayPlainBytes) {
  // あ (82 A0), 表 (95 5C: trail byte looks like a backslash), half-width ｱ (B1)
  EXPECT_EQ(ToInternal(L"\u3042\u8868\uFF71"), Bytes({0x82, 0xA0, 0x95, 0x5C, 0xB1}));
  EXPECT_EQ(ToWide(Bytes({0x82, 0xA0, 0x95, 0x5C, 0xB1})), L"\u3042\u8868\uFF71");
}

TEST(InternalText, EscapeTestEdges) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      // A bare 0x1A followed by letters is the unit 0x1A and the letters.
      {Bytes({0x1A, 'A', 'B'}), L"\x1A" L"AB"},
      // Bytes 1 and 2 have bit 7 but the flag byte lacks the marker bit.
      {Bytes({0x1A, 0x9A, 0x80, 0x00}), std::wstring(L"\x1A") + ToWide(Bytes({0x9A, 0x80})) + std::wstring(1, L'\0')},
      // The flag byte above 0x0F fails the test.
      {Bytes({0x1A, 0x9A, 0x80, 0x14}), std::wstring(L"\x1A") + ToWide(Bytes({0x9A, 0x80})) + L"\x14"},
      // An escape cut by the end of the range is not an escape.
      {Bytes({'x', 0x1A, 0x9A, 0x80}), std::wstring(L"x\x1A") + ToWide(Bytes({0x9A, 0x80}))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(c.bytes), c.wide);
  }
  EXPECT_EQ(ToInternal(L"A\x1A" L"B"), Bytes({'A', 0x1A, 0x9A, 0x80, 0x04, 'B'}));
}

TEST(InternalText, SurrogatePairBecomesTwoEscapes) {
  std::wstring emoji = L"\xD83D\xDE00";
  std::string internal = ToInternal(emoji);
  ASSERT_EQ(internal.size(), 8u);
  EXPECT_EQ(internal[0], 0x1A);
  EXPECT_EQ(internal[4], 0x1A);
  EXPECT_EQ(ToWide(internal), emoji);
}

TEST(InternalText, LeadByteBeforeTerminatorIsOneCharacter) {
  std::string s = Bytes({'a', 0x82, 0x00});
  std::wstring w = ToWide(s);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], L'a');
  EXPECT_EQ(w[2], 0);
}

TEST(InternalText, BoundedConverters) {
  char out[16];
  EXPECT_EQ(WideToInternalN(out, L"abc", 16), 3);
  EXPECT_STREQ(out, "abc");
  // Capacity below 4 bytes per unit: goes through a temporary block and cuts.
  EXPECT_EQ(WideToInternalN(out, L"abcdef", 4), 3);
  EXPECT_STREQ(out, "abc");
  WCHAR wout[4];
  InternalToWideN(wout, "abcdef", 4);
  EXPECT_EQ(std::wstring(wout), L"abc");
  InternalToWideN(wout, "ab", 4);
  EXPECT_EQ(std::wstring(wout), L"ab");
}

TEST(InternalText, WideTextHolderThresholds) {
  {
    WIDETEXT w;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WideTextOf(&w, reinterpret_cast<const char*>(101))), 101u);
    w.Free();  // a resource number is never released
  }
  {
    WIDETEXT w;
    std::string s(126, 'x');  // 127 bytes with the terminator: inline
    WideTextOf(&w, s.c_str());
    EXPECT_EQ(w.text, w.inlineText);
    EXPECT_EQ(w.length, 126);
  }
  {
    WIDETEXT w;
    std::string s(127, 'x');  // 128 bytes: a heap block of 8192 bytes
    WideTextOf(&w, s.c_str());
    EXPECT_NE(w.text, w.inlineText);
    EXPECT_EQ(LocalSize(w.text), 8192u);
    EXPECT_EQ(w.length, 127);
    EXPECT_EQ(std::wstring(w.text), std::wstring(127, L'x'));
  }
  {
    WIDETEXT w;
    WideTextMakeN(&w, "abcdef", 3);
    EXPECT_EQ(std::wstring(w.text), L"abc");
    EXPECT_EQ(w.length, 3);
    EXPECT_EQ(WideTextMakeN(&w, nullptr, 3), nullptr);
  }
}

TEST(InternalText, ListFlagConvertsTheWholeList) {
  const char filter[] = "Text\0*.txt\0";  // two strings and the empty one after them
  WIDETEXT w;
  WideTextMake(&w, filter, 1);
  EXPECT_EQ(std::wstring(w.text, 12), std::wstring(L"Text\0*.txt\0\0", 12));
  EXPECT_EQ(w.length, 11);
}

TEST(InternalText, BrokenGuardIsReportedAndStillFreed) {
  BoxAnswers capture;
  {
    WIDETEXT w;
    std::string s(300, 'y');
    WideTextOf(&w, s.c_str());
    w.guard = 0;
    w.Free();
    EXPECT_EQ(w.text, nullptr);
  }
  ASSERT_EQ(capture.Seen().size(), 1u);
  EXPECT_EQ(capture.Seen()[0].text, L"Buffer overrun at WIDETEXT::Free()");
  EXPECT_TRUE(capture.Seen()[0].flags & MB_SYSTEMMODAL);
}

TEST(InternalText, NarrowTextHolder) {
  NARROWTEXT n;
  NarrowTextOf(&n, L"\u3042b");
  EXPECT_EQ(n.text, n.inlineText);
  EXPECT_EQ(std::string(n.text), Bytes({0x82, 0xA0, 'b'}));
  EXPECT_EQ(n.length, 3);
  std::wstring longText(64, L'z');
  NarrowTextOf(&n, longText.c_str());
  EXPECT_NE(n.text, n.inlineText);
  EXPECT_EQ(n.length, 64);
  NarrowTextFree(&n);
  EXPECT_EQ(n.text, nullptr);
  EXPECT_EQ(NarrowTextOf(&n, nullptr), nullptr);
}

TEST(InternalText, CodePageVariants) {
  // Euro sign: an escape under 932, one byte under 1252.
  char out[16];
  const WCHAR euro = 0x20AC;
  int first = 0;
  EXPECT_EQ(EncodeInternalCp(1252, out, 16, &euro, 1, 1, &first), 1);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x80);
  EXPECT_EQ(first, -1);

  const WCHAR units[] = {L'a', 0x1A, 0x20AC, 0x3042};
  EXPECT_EQ(EncodeInternalCp(932, out, 16, units, 4, 0, nullptr), 5);
  EXPECT_EQ(std::string(out, 5), Bytes({'a', '?', '?', 0x82, 0xA0}));
  EXPECT_EQ(EncodeInternalCp(932, out, 16, units, 4, 1, &first), 11);
  EXPECT_EQ(std::string(out, 11), Bytes({'a', 0x1A, 0x9A, 0x80, 0x04, 0x1A, 0xAC, 0xA0, 0x05, 0x82, 0xA0}));
  EXPECT_EQ(first, 5);  // the first escape that is not 0x1A
  // Out of room: stops before the character that does not fit.
  EXPECT_EQ(EncodeInternalCp(932, out, 4, units, 4, 1, nullptr), 1);

  WCHAR wide[8];
  int seen = 0;
  EXPECT_EQ(DecodeInternalCp(932, wide, out, 1, &seen), 2);
  EXPECT_EQ(seen, 0);
  std::string withEscape = Bytes({0x82, 0xA0, 0x1A, 0xAC, 0xA0, 0x05});
  EXPECT_EQ(DecodeInternalCp(932, wide, withEscape.data(), 6, &seen), 4);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(wide[0], 0x3042);
  EXPECT_EQ(wide[1], 0x20AC);

  EXPECT_TRUE(IsRoundTripByte(932, 'A'));
  EXPECT_TRUE(IsRoundTripByte(932, 0xB1));
  const unsigned char pair[] = {0x82, 0xA0};
  EXPECT_TRUE(IsRoundTripDbcs(932, pair));
  const unsigned char bad[] = {0x85, 0x40};  // unassigned row
  EXPECT_FALSE(IsRoundTripDbcs(932, bad));

  unsigned char two[2];
  int unmappable = 0;
  EXPECT_EQ(WideCharToCodePageChecked(0, 0x3042, two, &unmappable, 1), 0);
  EXPECT_EQ(unmappable, 1);
  EXPECT_EQ(WideCharToCodePageChecked(932, 0x3042, two, &unmappable, 1), 2);
  EXPECT_EQ(unmappable, 0);
}

// A copy into a field keeps to the field's size, terminator included, and never cuts a
// double-byte character in two.
TEST(InternalText, BoundedCopyKeepsToItsRoomAndToWholeCharacters) {
  struct Case {
    const char* text;
    int size;
    const char* want;
  } cases[] = {
      {"abcdef", 4, "abc"},
      {"abc", 4, "abc"},
      {"ab\x82\xa0", 4, "ab"},       // the kana would need bytes 3 and 4
      {"a\x82\xa0", 4, "a\x82\xa0"},
      {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    char field[8];
    memset(field, '#', sizeof field);
    CopyTextBounded(field, c.text, c.size);
    EXPECT_STREQ(c.want, field) << c.size;
    for (int i = c.size; i < (int)sizeof field; i++) EXPECT_EQ('#', field[i]) << "written past the field";
  }
}

TEST(InternalText, CharacterSafeCopies) {
  // a letter, a pair and an escape char; 4 bytes of room keep the first two.
  std::string s = Bytes({'a', 0x82, 0xA0, 0x1A, 0xAC, 0xA0, 0x05});
  char out[16];
  CopyTextBounded(out, s.c_str(), 4);
  EXPECT_EQ(std::string(out), Bytes({'a', 0x82, 0xA0}));
  CopyTextBounded(out, s.c_str(), 3);
  EXPECT_EQ(std::string(out), "a");
  CopyWholeChars(out, s.data(), 2);  // the range ends inside the pair
  EXPECT_EQ(std::string(out), "a");
  CopyWholeChars(out, s.data(), 5);  // the range ends inside the escape char
  EXPECT_EQ(std::string(out), Bytes({'a', 0x82, 0xA0}));

  char dest[3];
  char* o = dest;
  const char* in = s.data();
  EXPECT_EQ(CopyOneChar(932, &o, dest + 3, &in, s.data() + s.size()), 1);
  EXPECT_EQ(CopyOneChar(932, &o, dest + 3, &in, s.data() + s.size()), 1);
  EXPECT_EQ(CopyOneChar(932, &o, dest + 3, &in, s.data() + s.size()), 0);  // escape does not fit
  EXPECT_EQ(in, s.data() + s.size());

  // Case changes skip trail bytes: ソ is 83 5C, ア is 83 41 ('A' as a trail byte).
  std::string mixed = Bytes({'A', 0x83, 0x41, 'b', 0x1A, 0xC1, 0x80, 0x04, 0});
  LowerCaseText(&mixed[0]);
  EXPECT_EQ(mixed, Bytes({'a', 0x83, 0x41, 'b', 0x1A, 0xC1, 0x80, 0x04, 0}));
  UpperCaseText(&mixed[0]);
  EXPECT_EQ(mixed, Bytes({'A', 0x83, 0x41, 'B', 0x1A, 0xC1, 0x80, 0x04, 0}));

  // 表 = 95 5C: the trail byte is not a backslash.
  std::string path = Bytes({'C', ':', '\\', 0x95, 0x5C, 0});
  EXPECT_EQ(StrRChrText(path.c_str(), '\\'), path.c_str() + 2);
  EXPECT_EQ(IsInsideDbcsChar(path.c_str(), 4), 1);
  EXPECT_EQ(IsInsideDbcsChar(path.c_str(), 3), 0);
  EXPECT_EQ(IsInsideDbcsChar(path.c_str(), 0), 0);
}

TEST(InternalText, FindFileGivesInternalNames) {
  WCHAR dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring name = std::wstring(dir) + L"tw_\u8868\u20AC.txt";  // 表 and a euro sign
  HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << GetLastError() << " " << std::string(name.begin(), name.end());
  CloseHandle(f);
  std::string pattern = ToInternal(std::wstring(dir) + L"tw_\u8868*.txt");
  FINDDATATEXT data;
  HANDLE h = FindFirstFileText(pattern.c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  EXPECT_EQ(std::string(data.cFileName), ToInternal(L"tw_\u8868\u20AC.txt"));
  DeleteFileW(name.c_str());
}

}  // namespace
