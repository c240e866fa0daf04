// Value functions, numeric keywords, settings by name and the history statements, run as
// macros on the fake editor; the string routines also directly on tables of texts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "MacroTestSupport.h"
#include "platform/HistoryList.h"
#include "platform/SharedMem.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "macro/MacroConfig.h"
#include "macro/MacroStrings.h"
#include "platform/InternalText.h"

namespace {

// The name becomes part of the GoogleTest test name, so it must be unique and made of letters,
// digits and underscores. The text is compared with the whole document after the run, not with a
// part of it.
struct ValueCase {
  const char* name;
  const char* source;   // inserts its answer
  const char* text;
};

// A "|" is added where the answer is empty, to tell an empty answer from an insert that never ran.
// Positions count from 0 in the whole string even when a start is given: looking for "c" in
// "abcabc" from 3 gives 5, not 2. The last argument of strrstr is the highest position tried, so 0
// leaves only the "a" and gives -1. A decimal number too large for val stops at 2147483647, while
// hexadecimal 0xFFFFFFFF is kept as 4294967295. In "10-1" the three words read 1, 0 and -1.
const ValueCase kValues[] = {
    {"leftstr", "insert leftstr(\"abcdef\", 3);", "abc"},
    {"leftstr_negative", "insert leftstr(\"abc\", -1) + \"|\";", "|"},
    {"rightstr", "insert rightstr(\"abcdef\", 2);", "ef"},
    {"rightstr_beyond", "insert rightstr(\"abc\", 10);", "abc"},
    {"midstr", "insert midstr(\"abcdef\", 2, 3);", "cde"},
    {"midstr_rest", "insert midstr(\"abcdef\", 4);", "ef"},
    {"midstr_at_end", "insert midstr(\"abc\", 3) + \"|\";", "|"},
    {"strstr", "insert str(strstr(\"abcabc\", \"c\"));", "2"},
    {"strstr_start", "insert str(strstr(\"abcabc\", \"c\", 3));", "5"},
    {"strstr_empty", "insert str(strstr(\"abc\", \"\"));", "-1"},
    {"strstr_negative_start", "insert str(strstr(\"xyzab\", \"a\", -2));", "1"},
    {"strrstr_last", "insert str(strrstr(\"abcabc\", \"b\"));", "4"},
    {"strrstr_zero", "insert str(strrstr(\"abcabc\", \"b\", 0));", "-1"},
    {"strlen", "insert str(strlen(\"hello\"));", "5"},
    {"val_hex_after_space", "insert str(val(\" 0x1F\"));", "31"},
    {"val_sign", "insert str(val(\"-12abc\"));", "-12"},
    {"val_unsigned_hex", "insert str(val(\"0xFFFFFFFF\"));", "4294967295"},
    {"val_overflow", "insert str(val(\"99999999999\"));", "2147483647"},
    {"val_nothing", "insert str(val(\"abc\"));", "0"},
    {"ascii", "insert str(ascii(\"A\"));", "65"},
    {"char_zero", "insert char(0) + \"|\";", "|"},
    {"char", "insert char(0x41);", "A"},
    {"hex", "insert hex(255);", "FF"},
    {"str_negative", "insert str(-42);", "-42"},
    {"toupper", "insert toupper(\"abC\");", "ABC"},
    {"tolower_mode2_keeps_ascii", "insert tolower(\"ABC\", 2);", "ABC"},
    {"wcslen", "insert str(wcslen(\"abc\"));", "3"},
    {"wcsmidstr", "insert wcsmidstr(\"abcdef\", 1, 2);", "bc"},
    {"version", "insert str(version);", "842"},
    {"yes_no_eof", "insert str(yes) + str(no) + str(eof);", "10-1"},
    {"platform_bits", "insert str((platform & 0x290000) == 0x290000);", "1"},
    {"tarnwickorder_number", "insert str(tarnwickorder(5));", "5"},
    {"tarnwickorder_self", "insert str(tarnwickorder(tarnwickhandle(0)));", "0"},
    {"getarg_outside", "insert getarg(3) + \"|\" + str(argcount);", "|0"},
    {"getresultex_negative", "insert getresultex(-2) + \"|\";", "|"},
    {"code_of_string", "insert str(code(\"A\"));", "65"},
    {"byteindex", "insert str(byteindex_to_charindex(\"abc\", 2));", "2"},
};

class Values : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Values, GiveTheirAnswer) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run(GetParam().source), 1);
  // A return of 1 is not enough, because a macro stopped by a faulty statement can return it too;
  // the error then shows up as a box. The box text is read only when the check fails, so the empty
  // list is never indexed.
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(editor.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Values, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

// An escaped full-width character counts two string units; cutting it gives "?".
TEST(StringUnits, EscapesCountTheirWidth) {
  unsigned char wide[5];
  // The escape fills four bytes and gets no terminator, hence the zero set by hand. With the "b"
  // the string has 5 bytes, 3 units and 2 characters, and the checks below convert between these
  // three counts.
  EncodeEscapeChar(0x4E00, wide);   // above 0x4000: shown two columns wide
  wide[4] = 0;
  std::string s = std::string(reinterpret_cast<char*>(wide)) + "b";
  char out[32];
  EXPECT_EQ(MacroStrUnits(932, s.c_str()), 3);
  EXPECT_EQ(MacroStrChars(932, s.c_str()), 2);
  // Taking one unit from the start cuts the wide character in half, and the half becomes "?".
  // Taking two units from position 1 gets its other half and the "b".
  MacroSubstrUnits(932, s.c_str(), 0, 1, out);
  EXPECT_STREQ(out, "?");
  MacroSubstrUnits(932, s.c_str(), 1, 2, out);
  EXPECT_STREQ(out, "?b");
  MacroSubstrChars(932, s.c_str(), 1, 1, out);
  EXPECT_STREQ(out, "b");
  // The "b" begins at byte 4, which is unit 2 and character 1. Unit 3 is the end of the string and
  // maps to character 2, so an index equal to the length is valid.
  EXPECT_EQ(MacroConvertIndex(932, s.c_str(), 4, MACRO_BYTE_TO_UNIT), 2);
  EXPECT_EQ(MacroConvertIndex(932, s.c_str(), 2, MACRO_UNIT_TO_BYTE), 4);
  EXPECT_EQ(MacroConvertIndex(932, s.c_str(), 1, MACRO_CHAR_TO_UNIT), 2);
  EXPECT_EQ(MacroConvertIndex(932, s.c_str(), 3, MACRO_UNIT_TO_CHAR), 2);
  EXPECT_EQ(MacroAscii(932, s.c_str()), 0x88EA);   // the code page holds it
  char c[4];
  // The code is split with its high byte first, the order in which code page 932 stores a
  // double-byte character.
  MacroCharText(0x88EA, c);
  EXPECT_EQ(static_cast<unsigned char>(c[0]), 0x88);
  EXPECT_EQ(static_cast<unsigned char>(c[1]), 0xEA);
  char u[12];
  // 0x1F600 does not fit in 16 bits, and its text takes 8 bytes, twice the length of the single
  // escape above.
  MacroUnicharText(932, 0x1F600, u);
  EXPECT_EQ(strlen(u), 8u);
}

TEST(StringUnits, FullWidthLettersChangeCaseOnlyInMode2) {
  // The literal is split because "\x60A" would be read as one hexadecimal escape.
  char s[] = "\x82\x60" "A";   // full-width A, then A
  MacroChangeCase(932, s, 2, false);
  // The full-width capital A is 0x8260 and the small one 0x8281, so only the second byte changes.
  // The plain A after it stays a capital in this mode.
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0x81);
  EXPECT_EQ(s[2], 'A');
}

// --- settings by name ---------------------------------------------------------------------------

struct SettingsHolder {
  // Each holder starts from zeroed memory, not from the editor's defaults, so a setting nobody has
  // touched reads as 0. The block is released with free and belongs to one holder, which must not
  // be copied.
  SettingsPart* part = static_cast<SettingsPart*>(calloc(1, sizeof(SettingsPart)));
  ~SettingsHolder() { free(part); }
  ConfigFields& c() { return part->live.fields.config; }
};

TEST(ConfigString, AppliesItemsInOrder) {
  SettingsHolder s;
  unsigned fx = 0;
  // One string carries several items separated by spaces: a number follows its letter directly,
  // and a switch ends in + or -.
  ASSERT_EQ(ParseConfigString(s.part, 96, "t4 a+ l-", &fx), 1);
  EXPECT_EQ(s.c().TabWidth, 4);
  EXPECT_EQ(s.c().more.ShowTab, 1);
  EXPECT_EQ(s.c().more.ShowLineNo, 0);
  // The minus sign is not stored in the width. It turns on TabInsertsSpaces, and reading the
  // setting by name puts the two together again as -4.
  ASSERT_EQ(ParseConfigString(s.part, 96, "t-4", &fx), 1);
  EXPECT_EQ(s.c().more.TabInsertsSpaces, 1);
  int isText = 0;
  int32_t v = 0;
  char text[1041];
  ASSERT_EQ(SetConfigByName(s.part, 96, false, "t", &isText, &v, text, nullptr), 1);
  EXPECT_EQ(v, -4);
  // The decimal adds tenths of a point: 10.5 points at 96 dots per inch are 10.5 * 96 / 72 = 14
  // pixels. Without it the height would be about 13.
  ASSERT_EQ(ParseConfigString(s.part, 96, "xFontPoint:10 xFontDecimal:5", &fx), 1);
  EXPECT_EQ(s.c().more.FontHeight, 14);
  EXPECT_TRUE(fx & CONFIG_EFFECT_FONT);
}

struct ConfigCase {
  const char* text;
  int ok;
};
// The rows sit on both sides of a limit or a form. Tab widths 0 and 17 are refused, and "ab" fails
// because the switch "a" needs a sign. A colour in brackets is taken after "xCurLineColor:" but
// not after "ct".
const ConfigCase kConfigStrings[] = {
    {"ab", 0}, {"t0", 0}, {"t17", 0}, {"d12", 0}, {"d-1", 1}, {"i5", 0}, {"i2", 1}, {"ct(255 0 0)", 0},
    {"xCurLineColor:(255 0 0)", 1}, {"rc9", 1}, {"rc-", 1}, {"q1", 0}, {"w80 k+", 1},
};

TEST(ConfigString, RefusesWhatTheGrammarRefuses) {
  for (const ConfigCase& k : kConfigStrings) {
    // A new holder for each row keeps a value set by one string from affecting the next.
    SettingsHolder s;
    unsigned fx = 0;
    EXPECT_EQ(ParseConfigString(s.part, 96, k.text, &fx), k.ok) << k.text;
  }
}

TEST(ConfigString, ColoursByPaletteAndText) {
  SettingsHolder s;
  unsigned fx = 0;
  // Palette entry 9 is pure red. The minus stores 0xFFFFFFFF, which cannot be mistaken for a
  // colour because RGB leaves the top byte zero.
  ASSERT_EQ(ParseConfigString(s.part, 96, "rc9 rb-", &fx), 1);
  EXPECT_EQ(s.c().RulerColorEx, RGB(255, 0, 0));
  EXPECT_EQ(s.c().RulerBackEx, 0xFFFFFFFFu);
  ASSERT_EQ(ParseConfigString(s.part, 96, "xCurLineColor:(0 0 255)", &fx), 1);
  EXPECT_EQ(s.c().CurLineColorEx, RGB(0, 0, 255));
  unsigned titled = 0;
  // The first index picks the colour entry, the second its text (0) or background (1). Setting the
  // background of entry 0 also changes that of entry 16, as the last colour check shows.
  ASSERT_EQ(ParseColorConfigString(s.part, "[0][0]:0 [0][1]:0xFFFFFF", &titled), 1);
  EXPECT_EQ(s.c().Colors[0].text, 0u);
  EXPECT_EQ(s.c().Colors[0].back, 0xFFFFFFu);
  EXPECT_EQ(s.c().Colors[16].back, 0xFFFFFFu);
  // The opening bracket is missing, so the whole string is refused.
  EXPECT_EQ(ParseColorConfigString(s.part, "0][0]:1", &titled), 0);
}

// A value set by name and read back: what the storage keeps of it, its limits and the
// fields it moves with it.
struct ConfigRoundTrip {
  const char* name;
  int32_t set;
  int ok;            // the set is taken
  const char* read;  // the name read back afterwards
  int32_t value;     // ... and its value
};
// Many rows write one name and read another, to show that both reach the same storage: "s" reads
// FontSize, and HideCR is the opposite of ShowCR. Values outside a range may be accepted and moved
// to its edge, as FontSize 3 becomes 5 and 5000 becomes 1000, or refused, as a tab of 17 is.
// Others are converted on the way: "i" 3 reads as an indent of 5 and 4 as 7. Names ignore case.
const ConfigRoundTrip kRoundTrips[] = {
    {"FontSize", 3, 1, "FontSize", 5},          {"FontSize", 5000, 1, "s", 1000},
    {"Orikaeshi", 5, 1, "w", 10},               {"Orikaeshi", 9999, 1, "Orikaeshi", 4000},
    {"LF", -1, 1, "d", 4},                      {"LF", 12, 0, "LF", 0},
    {"i", 3, 1, "Indent", 5},                   {"i", 4, 1, "Indent", 7},
    {"ShowPageNo", 1, 1, "p", 2},               {"ShowEOF", 1, 1, "HideEOF", 0},
    {"ShowCR", 0, 1, "HideCR", 1},              {"BoldFace", 7, 1, "b", 1},
    {"GuideLine", 0xC7, 1, "GuideLine", 0xC7},  {"GuideLineInterval", 0, 1, "GuideLineInterval", 1},
    {"Stripe", 0x30001, 1, "Stripe", 0x30001},  {"Stripe", 0, 1, "Stripe", 0},
    {"Ruler", 3, 1, "rs", 10},                  {"Hilight", 2, 1, "y", 2},
    {"Hilight", 5, 1, "Hilight", 1},            {"FONTSIZE", 12, 1, "fontsize", 12},
    {"Tab", 17, 0, "Tab", 0},                   {"NoSuchSetting", 1, 0, "NoSuchSetting", 0},
};

TEST(ConfigByName, SetAndReadBack) {
  for (const ConfigRoundTrip& k : kRoundTrips) {
    SettingsHolder s;
    int isText = 0;
    int32_t v = k.set;
    char text[1041] = "";
    // The flag after 96 gives the direction: true stores v under the name, false fills v from it.
    EXPECT_EQ(SetConfigByName(s.part, 96, true, k.name, &isText, &v, text, nullptr), k.ok) << k.name << " " << k.set;
    isText = 0;
    // No row expects this number, so a read that leaves v alone cannot pass by chance.
    v = -12345;
    const int read = SetConfigByName(s.part, 96, false, k.read, &isText, &v, text, nullptr);
    if (k.ok) {
      // After a refusal the read may fail as well, as for an unknown name, and then there is
      // nothing to compare. If it works, it is enough that the refused value is not there.
      EXPECT_EQ(v, k.value) << k.name << " " << k.set << " read as " << k.read;
    } else if (read) {
      EXPECT_NE(v, k.set) << k.name << ": a refused value is not stored";
    }
  }
}

// Settings that move others with them: the comment kind follows the preprocessor switch,
// and the script kinds exclude each other.
TEST(ConfigByName, LinkedSettings) {
  SettingsHolder s;
  auto set = [&](const char* name, int32_t v) {
    int isText = 0;
    char text[1041];
    return SetConfigByName(s.part, 96, true, name, &isText, &v, text, nullptr);
  };
  auto get = [&](const char* name) {
    int isText = 0;
    int32_t v = -1;
    char text[1041];
    SetConfigByName(s.part, 96, false, name, &isText, &v, text, nullptr);
    return v;
  };
  // Turning the switch on adds 16 to the comment kind, so 5 reads as 21. Turning it off takes the
  // 16 away and the 5 comes back, which shows that the original kind is not lost.
  ASSERT_EQ(set("ColorComment", 5), 1);
  ASSERT_EQ(set("ColorIfdef", 1), 1);
  EXPECT_EQ(get("ColorComment"), 21);
  ASSERT_EQ(set("ColorIfdef", 0), 1);
  EXPECT_EQ(get("ColorComment"), 5);
  // Each script kind that is set clears the one before it. JspComment goes further: it clears Xml
  // and turns Asp on as well.
  ASSERT_EQ(set("Asp", 1), 1);
  ASSERT_EQ(set("Php", 1), 1);
  EXPECT_EQ(get("Asp"), 0);
  EXPECT_EQ(get("Php"), 1);
  ASSERT_EQ(set("Xml", 1), 1);
  EXPECT_EQ(get("Php"), 0);
  ASSERT_EQ(set("JspComment", 1), 1);
  EXPECT_EQ(get("Xml"), 0);
  EXPECT_EQ(get("Asp"), 1);
  // Items before a failing one stay applied.
  unsigned fx = 0;
  // The 0 reports that "zz9" was not understood, but nothing is rolled back; a caller that gets 0
  // may hold settings that are partly changed.
  EXPECT_EQ(ParseConfigString(s.part, 96, "t6 l+ zz9", &fx), 0);
  EXPECT_EQ(get("Tab"), 6);
  EXPECT_EQ(get("ShowLineNo"), 1);
  // A palette index of two digits and the vertical-writing flags as one number.
  EXPECT_EQ(ParseConfigString(s.part, 96, "rc12", &fx), 1);
  EXPECT_EQ(s.c().RulerColorEx, RGB(0, 0, 255));
  ASSERT_EQ(set("Tategaki", 0x05), 1);
  EXPECT_EQ(get("Tategaki"), 0x05);
}

TEST(ConfigStatement, FailureReportsAndStops) {
  FakeEditor editor;
  SettingsHolder s;
  editor.host.settings = s.part;
  editor.host.dpi = 96;
  // The first insert writes the width twice, from the keyword and from getconfig, which gives
  // "88". The bad "ab" then shows its box and ends the macro, so "no" is never inserted. Run
  // returns 1 all the same, and only the text and the box reveal the failure.
  ASSERT_EQ(editor.Run("config \"t8\";\ninsert str(tabcount) + getconfig(\"Tab\");\nconfig \"ab\";\ninsert \"no\";\n"), 1);
  EXPECT_EQ(editor.text, "88");
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_NE(editor.boxes[0].text.find("config parameter invalid."), std::string::npos);
}

// --- the history statements -----------------------------------------------------------------------

struct SharedHolder {
  // Heap blocks take the place of the shared memory, so the tests leave the histories of a running
  // editor alone. Each list is set up over its whole buffer before a macro uses it.
  TarnwickShareMem2ex* sh = static_cast<TarnwickShareMem2ex*>(calloc(1, sizeof(TarnwickShareMem2ex)));
  TarnwickSharedMem* helper = static_cast<TarnwickSharedMem*>(calloc(1, sizeof(TarnwickSharedMem)));
  SharedHolder() {
    HistoryInit({sh->searchHistory, sizeof sh->searchHistory});
    HistoryInit({sh->replaceHistory, sizeof sh->replaceHistory});
    HistoryInit({sh->fileHistory, sizeof sh->fileHistory});
    HistoryInit({sh->grepFileHistory, sizeof sh->grepFileHistory});
  }
  ~SharedHolder() {
    free(sh);
    free(helper);
  }
};

TEST(HistoryStatements, WriteAndReadTheSharedLists) {
  FakeEditor editor;
  SharedHolder h;
  editor.shared = h.sh;
  editor.helper = h.helper;
  // Backslashes are escaped twice, once for C++ and once for the macro language: four in this
  // source become one in the path.
  const char* source =
      "setsearchhist 0, \"one\";\nsetsearchhist 5, \"six\";\n"
      "insert getsearchhist(-1) + \",\" + getsearchhist(5) + \",\" + getsearchhist(2) + \"|\";\n"
      "setsearchhist 40, \"x\";\ninsert str(result);\n"
      "setsearchhist 5, \"0x3\", 1;\ninsert getsearchhist(5, 1);\n"
      "setsearchhist 3, \"\", 2;\ninsert getsearchhist(-1);\n"
      "setreplacehist 20, \"x\";\ninsert str(result);\n"
      "setpathhist 9, \"c:\\\\x\";\ninsert str(result);\nsetpathhist 2, \"c:\\\\dir\";\ninsert getpathhist(2);\n"
      "setfilehist -1, \"c:\\\\a.txt\";\ninsert \"|\" + getfilehist(0);\n";
  ASSERT_EQ(editor.Run(source), 1);
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  // Writing entry 5 makes the list 6 long and leaves the gap at 2 empty, hence "6,six,". The
  // digits 01300 are five answers in a row: index 40 is refused (0), the number kept with entry 5
  // reads 1, cutting the list at 3 leaves 3 entries, and indexes 20 and 9 are refused (0 and 0).
  EXPECT_EQ(editor.text, "6,six,|01300c:\\dir|c:\\a.txt");
  // Index -1 puts the file in front, so it becomes the first recent entry.
  EXPECT_STREQ(h.helper->recent[0].name, "c:\\a.txt");
}

// A history record that names an attached file never gets that file deleted.
TEST(HistoryStatements, ReplacingAFileEntryKeepsFilesOnDisk) {
  FakeEditor editor;
  SharedHolder h;
  editor.shared = h.sh;
  editor.helper = h.helper;
  std::string kept = editor.folder + "kept.swp";
  WriteFileBytes(kept, "data");
  // The attached file is written straight into the record. It lies in the editor's folder, so it
  // is removed with that folder when the test ends.
  lstrcpynA(h.helper->recent[0].swapName, kept.c_str(), 196);
  ASSERT_EQ(editor.Run("setfilehist -1, \"c:\\\\a.txt\";\nsetfilehist 0, \"c:\\\\b.txt\";\n"), 1);
  EXPECT_TRUE(FileExists(kept));
}

// --- INI statements on the settings tree -------------------------------------------------------------

TEST(IniStatements, SettingsIniGoesToTheTreeAndAnEmptySectionIsNeverDeleted) {
  // The root has to be moved before the macro runs, or its "tarnwick.ini" lines would reach the
  // user's own settings. The last line of the test clears what was written.
  SetSettingsRootPathForTest("Software\\Orvande\\VessaMacroIniTest\\");
  FakeEditor editor;
  std::string ini = editor.folder + "plain.ini";
  // The path is pasted into a macro string, where a backslash would begin an escape; Windows
  // accepts forward slashes as well.
  for (char& ch : ini)
    if (ch == '\\') ch = '/';
  std::string source =
      "writeinistr \"tarnwick.ini\", \"MacroSec\", \"name\", \"value\";\n"
      "writeininum \"tarnwick.ini\", \"MacroSec\", \"count\", 7;\n"
      "insert getinistr(\"tarnwick.ini\", \"MacroSec\", \"name\") + str(getininum(\"tarnwick.ini\", \"MacroSec\", \"count\"));\n"
      "writeinistr \"tarnwick.ini\", \"\", 0, \"x\";\n"
      "insert \"|\" + getinistr(\"tarnwick.ini\", \"MacroSec\", \"name\");\n"
      "writeinistr \"tarnwick.ini\", \"MacroSec\", 0, \"x\";\n"
      "insert \"|\" + getinistr(\"tarnwick.ini\", \"MacroSec\", \"name\") + \"|\";\n"
      "writeinistr \"" + ini + "\", \"s\", \"k\", \"v\";\ninsert getinistr(\"" + ini + "\", \"s\", \"k\");\n";
  ASSERT_EQ(editor.Run(source), 1);
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  // The first insert gives "value" and 7. The write with an empty section changes nothing, so
  // "value" is read again. A key of 0 with a named section deletes that section, which leaves
  // nothing between the next two bars. The final "v" comes from the ordinary file.
  EXPECT_EQ(editor.text, "value7|value||v");
  DeleteSettingsKey("");
}

// sendmessage passes a text as the address of the run's one pointer buffer: with two
// texts in one call both parameters name it, and it holds the second; no text goes to
// another process's window.
TEST(SendMessageValue, TextsGoThroughTheOnePointerBuffer) {
  FakeEditor editor;
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  std::string handle = std::to_string(reinterpret_cast<intptr_t>(edit));
  // 0x000C is WM_SETTEXT, which returns 1 when the edit control takes the text. Window 0 gives -1,
  // so the two answers together read "1-1".
  ASSERT_EQ(editor.Run("#r = sendmessage(" + handle + ", 0x000C, 0, \"typed\");\n"
                       "insert str(#r) + str(sendmessage(0, 0x000C, 0, \"x\"));\n"), 1);
  char text[32];
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "typed");
  EXPECT_EQ(editor.text, "1-1");
  // EM_GETSEL (0xB0) writes the selection's start and end through its two pointers; both
  // name the buffer, so the second write (the end, 3 after selecting 1-3) is what it holds.
  ASSERT_EQ(editor.Run("#s = sendmessage(" + handle + ", 0x00B1, 1, 3);\n"
                       "#r = sendmessage(" + handle + ", 0x00B0, \"aaaa\", \"bbbb\");\n"), 1);
  // The buffer stays with the run state after the macro has ended, which is what lets the test
  // look into it here.
  ASSERT_NE(editor.rs.pointerBuffer, nullptr);
  DWORD held = 0;
  memcpy(&held, editor.rs.pointerBuffer, sizeof held);
  EXPECT_EQ(held, 3u) << "the end, written last through the second parameter";
  DestroyWindow(edit);
}

}  // namespace
