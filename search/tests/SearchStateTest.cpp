/*
 * Checks what surrounds a search: how options and strings move between the stored bytes and the
 * search state, how they are packed into one number, how words are picked from the text, how a
 * search goes on in another window, and how found text is marked in colour. Most tests fill a
 * SearchDoc, call one function and read the state, the option bytes or the host's records.
 * LoadSearchOptions brings the stored values into the state and StoreSearchOptions writes them
 * back, so changed bytes count only after a load. The marker tests make several calls on one
 * document, because each call builds on the records the one before left.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "search/ColorMarking.h"
#include "search/SearchCommands.h"
#include "search/SearchLinks.h"
#include "search/SearchMarks.h"
#include "search/SearchShared.h"
#include "search/tests/SearchTestSupport.h"
#include "text/Folds.h"

// Any nonzero byte has to become exactly 1, including 0x80 and 0xFF, which would be negative in a
// signed char. The bytes come from three places: the options, the extended options and the
// separate selection limit.
TEST(SearchState, OptionBytesReadAsZeroOrOne) {
  SearchDoc d;
  d.options.wholeWord = 7;
  d.options.caseSensitive = 0x80;
  d.options.regex = 2;
  d.options.fuzzy = 0;
  d.options.linkNext = 0xFF;
  d.ex.ruleOn = 9;
  d.limitToSelection = 3;
  LoadSearchOptions(d.st);
  EXPECT_EQ(1, d.st->wholeWord);
  EXPECT_EQ(1, d.st->caseSensitive);
  EXPECT_EQ(1, d.st->regex);
  EXPECT_EQ(0, d.st->fuzzy);
  EXPECT_EQ(1, d.st->linkNext);
  EXPECT_EQ(1, d.st->ruleOn);
  EXPECT_EQ(1, d.st->limitToSelection);
}

TEST(SearchState, StoredStringsAreCutAtWholeCharacters) {
  const std::string a = Sjis("あ");
  struct Case {
    std::string text;
    size_t bytes;     // of the 260-byte copy
    size_t units;     // of the UTF-16 master copy
  } const cases[] = {
      {"short", 5, 5},
      {std::string(300, 'x'), 258, 300},
      {"x" + [&] { std::string s; for (int i = 0; i < 150; i++) s += a; return s; }(), 257, 151},
      {std::string(5000, 'y'), 258, 4095},
  };
  for (const auto& c : cases) {
    SearchDoc d;
    SetSearchText(d.st, c.text.data(), (int)c.text.size());
    StoreSearchOptions(d.st);
    EXPECT_EQ(c.bytes, strlen(d.options.searchText)) << c.text.size();
    size_t units = 0;
    while (d.searchW[units]) units++;
    EXPECT_EQ(c.units, units);
    // What was stored reads back as the same text (up to its cut).
    LoadSearchOptions(d.st);
    // The length comes from the loaded state, so this proves that the text is an unchanged
    // beginning of the original, not how long it must be.
    EXPECT_EQ(c.text.substr(0, d.st->searchLength), std::string(d.st->searchText, d.st->searchLength));
  }
}

TEST(SearchState, PackedOptionsGoBothWays) {
  SearchDoc d;
  d.options.wholeWord = d.options.regex = d.options.namesOnly = 1;
  d.ex.loop = d.ex.ruleOn = 1;
  d.ex.ruleTargets = 0x12;
  d.ex.ruleMode = 1;
  d.ex.grepOutput = 2;
  d.ex.highlightSearch = 1;
  d.ex.highlightReplace = 0;
  LoadSearchOptions(d.st);
  uint32_t plain = PackSearchOptions(d.st, 0);
  // With 0 as the second argument the highlight settings are left out altogether, even though
  // highlightSearch is on.
  EXPECT_EQ(0u, plain & (SEARCHOPT_HILIGHT_SEARCH | SEARCHOPT_HILIGHT_REPLACE | SEARCHOPT_HILIGHT_GIVEN));
  uint32_t with = PackSearchOptions(d.st, 1);
  // The GIVEN bit separates "highlighting is off" from "nothing was said about it". Here the
  // replace highlight is off, so its bit is missing while GIVEN is set.
  EXPECT_EQ(SEARCHOPT_HILIGHT_SEARCH | SEARCHOPT_HILIGHT_GIVEN,
            with & (SEARCHOPT_HILIGHT_SEARCH | SEARCHOPT_HILIGHT_REPLACE | SEARCHOPT_HILIGHT_GIVEN));
  EXPECT_EQ(SEARCHOPT_WORD | SEARCHOPT_REGULAR | SEARCHOPT_FILELIST | SEARCHOPT_LOOP | SEARCHOPT_RULE |
                (0x12u << SEARCHOPT_MASK_SHIFT) | (2u << SEARCHOPT_OUTPUT_SHIFT) | SEARCHOPT_BACKUP,
            plain);
  SearchDoc e;
  // The opposite of the first document's values, so it shows whether unpacking kept these bytes or
  // overwrote them.
  e.ex.highlightSearch = 0;
  e.ex.highlightReplace = 1;
  UnpackSearchOptions(e.st, plain);   // without bit 13 the highlight bytes stay
  EXPECT_EQ(0, e.ex.highlightSearch);
  EXPECT_EQ(1, e.ex.highlightReplace);
  // Packing what was unpacked has to give the same number, which proves that no option is lost on
  // the way.
  EXPECT_EQ(plain, PackSearchOptions(e.st, 0));
  UnpackSearchOptions(e.st, with);
  EXPECT_EQ(1, e.ex.highlightSearch);
  EXPECT_EQ(0, e.ex.highlightReplace);
}

TEST(SearchLinks, PickUpTakesOneMoreWordEachTime) {
  struct Case {
    std::string text;
    uint32_t column;
    int fromStart, any;
    std::vector<std::string> picks;
  } const cases[] = {
      {"one two three\n", 0, 1, 0, {"one", "one two", "one two three", "one two three"}},
      {"one two three\n", 1, 1, 0, {"one", "one two"}},
      {"one two three\n", 1, 0, 0, {"ne", "ne two"}},
      {"a+b\n", 1, 1, 0, {""}},
      {"a+b\n", 1, 1, 1, {"+", "+b"}},
      {Sjis("日本語のテキスト\n"), 0, 1, 0, {Sjis("日本語"), Sjis("日本語の")}},
  };
  for (const auto& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.CaretAt(0, c.column);
    // The picks have to run on one document, since each goes on from the text the one before left
    // in the state.
    for (size_t i = 0; i < c.picks.size(); i++) {
      PickSearchWord(d.st, nullptr, c.fromStart, c.any, 0);
      EXPECT_EQ(c.picks[i], std::string(d.st->searchText, d.st->searchLength)) << c.text << " pick " << i;
    }
    // However far the picked text reaches, the caret stays where it was.
    EXPECT_EQ((std::pair<uint32_t, uint32_t>(0, c.column)), d.Caret());
  }
}

TEST(SearchLinks, PickUpFromASelection) {
  struct Case {
    uint32_t l1, o1, l2, o2;
    int keep;
    std::string picked;
  } const cases[] = {
      {0, 0, 0, 3, 0, "one"},
      {0, 0, 1, 0, 0, "one two"},                 // a line with its break: the line alone
      {0, 0, 2, 0, 0, ""},                        // two whole lines: nothing without the multi-line box
      {0, 0, 2, 0, 1, "one two\r\nthree\r\n"},
  };
  for (const auto& c : cases) {
    SearchDoc d;
    d.Text("one two\nthree\nfour\n");
    d.Select(c.l1, c.o1, c.l2, c.o2);
    PickSearchWord(d.st, nullptr, 1, 0, c.keep);
    EXPECT_EQ(c.picked, std::string(d.st->searchText, d.st->searchLength));
  }
}

TEST(SearchLinks, NecKeisenBytesOnlyAsCharacters) {
  SearchDoc d;
  struct Case {
    const char* text;
    int found;
  } const cases[] = {{"\x85\x40", 1}, {"a\x86\x9F", 1}, {"\x81\x85", 0}, {"abc", 0}, {"\x88\x9F\x86\x40", 1}};
  for (const auto& c : cases) EXPECT_EQ(c.found, HasNecKeisenBytes(d.doc.t, c.text, (int)strlen(c.text))) << c.text;
}

TEST(SearchLinks, TheTargetWindowAcrossTheList) {
  // Made-up handles: only their positions in the list matter, and no window is ever touched.
  const HWND w[4] = {(HWND)1, (HWND)2, (HWND)3, (HWND)4};
  struct Case {
    int count, self, tab, before, target;
  } const cases[] = {
      {4, 1, 0, 1, 0}, {4, 0, 0, 1, 3}, {4, 1, 0, 0, 2}, {4, 3, 0, 0, 0}, {1, 0, 0, 0, -1}, {4, -1, 0, 0, -1},
      {3, 2, 1, 0, 0}, {3, 0, 1, 1, 2}, {3, 1, 1, 1, 0}, {1, 0, 1, 1, -1},
  };
  for (const auto& c : cases) {
    LinkWindows list = {w, c.count, c.self};
    EXPECT_EQ(c.target, LinkTargetIndex(&list, c.tab, c.before)) << c.count << c.self << c.tab << c.before;
  }
}

TEST(SearchLinks, ASearchThatRunsOutGoesOnInTheNextWindow) {
  struct Case {
    int loop, linked;
    int handed;
  } const cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    SearchDoc d;
    d.Text("text\n");
    d.Find("missing");
    d.Options(0);
    d.options.linkNext = 1;
    d.Loop(c.loop);
    d.st->linked = c.linked;
    // The host's callbacks capture nothing, so what they share with the test has to be static.
    static HWND windows[2] = {(HWND)0x10, (HWND)0x20};
    d.host.listWindows = [](SearchHost*, int, HWND* out, int, int* self) {
      out[0] = windows[0];
      out[1] = windows[1];
      *self = 0;
      return 2;
    };
    static int handOvers;
    static HWND target;
    // Statics keep their values between the cases, so the count starts again here.
    handOvers = 0;
    d.host.handOver = [](SearchHost*, HWND t, UINT message, WPARAM, LPARAM, int) {
      handOvers += message == 1155;
      target = t;
    };
    // Handing over counts as success for the command: it returns 1 although this document has no
    // match, and no box appears.
    EXPECT_EQ(c.handed, SearchDownCommand(d.st, 0)) << c.loop << c.linked;
    EXPECT_EQ(c.handed, handOvers);
    if (c.handed) {
      EXPECT_EQ(windows[1], target);
      EXPECT_EQ((uint64_t)(uintptr_t)windows[1], d.linkNext);
      EXPECT_TRUE(d.boxes.empty());
    } else {
      EXPECT_EQ(1u, d.boxes.size());
    }
  }
}

// The window the search was handed to keeps the slot that names it while its own search
// runs (the macro of the window before reads it to follow, perhaps only afterwards); a
// search started here starts a new chain.
TEST(SearchLinks, ASearchHandedOnKeepsTheWindowItWasHandedTo) {
  for (const bool handed : {true, false}) {
    SearchDoc d;
    d.Text("a needle\n");
    d.Find("needle");
    d.Options(0);
    // A value left from an earlier chain, which only a search started here may clear.
    d.linkNext = 0x20;
    if (handed) d.windowState |= SEARCH_WINDOW_HANDED_OVER;
    // The match is found either way, so the slot is the only difference between the two runs.
    EXPECT_EQ(1, SearchDownCommand(d.st, 0));
    EXPECT_EQ(handed ? 0x20u : 0u, d.linkNext) << handed;
  }
}

// --- colour marking ---------------------------------------------------------------------------

TEST(ColorMarking, ColourOrderCyclesAndStartsAgainWithoutAList) {
  uint32_t order[8][3];
  // Eight entries with a different text and background colour each, so the test can tell which one
  // was taken.
  for (int i = 0; i < 8; i++) order[i][0] = 0x10 + i, order[i][1] = 0x100 + i, order[i][2] = 11;
  uint32_t counter = 0;
  std::vector<uint32_t> backs;
  for (int i = 0; i < 10; i++) {
    MarkerColors c;
    // The counter is kept by the caller and moves on with each call: ten calls use entries 0 to 7
    // and then 0 and 1. The fifth argument says whether marks already exist; it is 0 for the first
    // call only.
    ChooseMarkerColors(0, order, 0, "x", i > 0, 1234, &counter, &c);
    backs.push_back(c.back);
    EXPECT_EQ(order[i % 8][0], c.text);
  }
  EXPECT_EQ((std::vector<uint32_t>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x100, 0x101}), backs);
  MarkerColors c;
  // Without a list the first entry is taken again, however far the counter has come.
  ChooseMarkerColors(0, order, 0, "x", 0, 1234, &counter, &c);   // the list was cleared
  EXPECT_EQ(0x100u, c.back);
}

TEST(ColorMarking, GeneratedColoursAreReadableAndStableByString) {
  uint32_t order[8][3] = {};
  for (uint32_t normal : {0x000000u, 0xFFFFFFu}) {
    for (const char* text : {"a", "find me", "\x93\xfa\x96\x7b", "zzzzzzzzzz"}) {
      uint32_t c1 = 5, c2 = 900;
      MarkerColors a, b;
      // The two calls differ in counter and tick and share only the text, so equal colours show
      // that the text alone decides.
      ChooseMarkerColors(1, order, normal, text, 1, 1000, &c1, &a);
      ChooseMarkerColors(1, order, normal, text, 1, 987654, &c2, &b);
      EXPECT_EQ(a.back, b.back) << text;                        // the same text, the same colour
      EXPECT_NE(IsLightColour(a.back), IsLightColour(normal)) << text;   // never light on light or dark on dark
      EXPECT_EQ(normal, a.text);
      EXPECT_EQ(11, a.style);
    }
    // In this mode the colour may change with the tick, so only its contrast with the normal text
    // colour is checked, and that the counter moves on by one.
    for (DWORD tick : {1u, 0x12345u, 0xFFFFFFFFu}) {
      uint32_t counter = 3;
      MarkerColors r;
      ChooseMarkerColors(2, order, normal, "x", 1, tick, &counter, &r);
      EXPECT_NE(IsLightColour(r.back), IsLightColour(normal)) << tick;
      EXPECT_EQ(4u, counter);
    }
  }
}

TEST(ColorMarking, MarkAllFoundKeepsOneRecordPerCondition) {
  SearchDoc d;
  d.Text("ab ab\nab x\n");
  d.Find("ab");
  d.Options(0);
  ColorMarkAllFound(d.st, 0, 0, 0, 11, 0, 0);
  EXPECT_EQ(3, d.st->result);
  ASSERT_NE(nullptr, d.st->markers);
  EXPECT_EQ(1, d.st->markers->count);
  int slot = GetMarkerLayerByNumber(d.doc.t, FOUND_ALL_LAYER, 0);
  ASSERT_GT(slot, 0);
  // One record stands for the whole search, while the layer holds a marker for each of the 3
  // matches.
  EXPECT_EQ(3, d.doc.t->markers[slot]->count);
  // The same conditions again: the record is replaced (new markers over the same places
  // take the old ones' place in the layer).
  ColorMarkAllFound(d.st, 1, 0x0000FF, 0xFFFFFFFF, 11, 0, 0);
  EXPECT_EQ(1, d.st->markers->count);
  EXPECT_EQ(0x0000FFu, d.st->markers->records[0].textColor);
  EXPECT_EQ(0xFFFFFFFFu, d.st->markers->records[0].backColor);
  d.Find("x");
  ColorMarkAllFound(d.st, 0, 0, 0, 11, 0, 0);
  EXPECT_EQ(2, d.st->markers->count);
  // "x" occurs once, so its record adds one marker to the 3 already in the same layer.
  EXPECT_EQ(4, d.doc.t->markers[slot]->count);
  // Clearing the second record removes its markers only; clearing the last one all.
  ClearFindMarker(d.st, 1);
  EXPECT_EQ(1, d.st->markers->count);
  EXPECT_EQ(3, d.doc.t->markers[slot]->count);
  ClearFindMarker(d.st, 0);
  // The list goes away with its last record, so code that reads it has to allow for null, not just
  // for a count of 0.
  EXPECT_EQ(nullptr, d.st->markers);
  // The layer may be gone as well, hence the test of the pointer before its count is read.
  EXPECT_EQ(0, d.doc.t->markers[slot] ? d.doc.t->markers[slot]->count : 0);
  // Nothing found: no record, the not-found report.
  d.Find("none");
  ColorMarkAllFound(d.st, 0, 0, 0, 11, 0, 0);
  EXPECT_EQ(nullptr, d.st->markers);
  ASSERT_EQ(1u, d.boxes.size());
  EXPECT_EQ("none - was not found", d.boxes[0].text);
}

TEST(ColorMarking, ApplyingARecordBringsItsConditionsBack) {
  SearchDoc d;
  d.Text("ab cd\n");
  d.Find("ab");
  // These are the conditions the record must remember. String and options are then both changed,
  // so finding them again can only come from the record.
  d.Options(0, 1, 1);
  ColorMarkAllFound(d.st, 0, 0, 0, 11, 0, 0);
  d.Find("cd");
  d.Options(1, 0, 0);
  ApplyFindMarker(d.st, 0, 0);
  EXPECT_EQ(std::string("ab"), std::string(d.st->searchText, d.st->searchLength));
  // The conditions reach the stored option bytes too, not just the state, so a later load will not
  // undo them.
  EXPECT_EQ(1, d.options.wholeWord);
  EXPECT_EQ(0, d.options.regex);
}

// What the find and replace dialogs take from the environment.
TEST(SearchState, DialogSettingsComeFromTheEnvironment) {
  struct Case {
    uint8_t dynSrch, follow, memoryWord, findLimit, replaceLimit, promptType;
    SearchSettings want;   // only the dialog fields are compared
  };
  auto want = [](uint8_t live, uint8_t follow, uint8_t rule, uint8_t findLimit, uint8_t replaceLimit, int32_t prompt) {
    SearchSettings s = {};
    s.liveSearch = live;
    s.followActive = follow;
    s.memoryRule = rule;
    s.findLimitMode = findLimit;
    s.replaceLimitMode = replaceLimit;
    s.promptLayout = prompt;
    return s;
  };
  // Any nonzero DynSrch becomes 1, as 5 does in the third row. Only bit 1 of MemoryWord sets
  // memoryRule: 0x02 and 0x03 do, 0x01 doesn't. Limit modes 2 and 3 pass unchanged, while 7 and 9
  // become 0.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, want(0, 0, 0, 0, 0, 0)},
      {1, 1, 0x02, 2, 3, 2, want(1, 1, 1, 2, 3, 2)},
      {5, 0, 0x01, 1, 0, 1, want(1, 0, 0, 1, 0, 1)},   // bit 0 of MemoryWord is the word option
      {0, 0, 0x03, 7, 9, 0, want(0, 0, 1, 0, 0, 0)},   // modes past "Always OFF" read as "Auto"
  };
  for (const Case& c : cases) {
    SettingsRecord* record = new SettingsRecord();
    record->fields.env.DynSrch = c.dynSrch;
    record->fields.env.SearchFollowActive = c.follow;
    record->fields.env.MemoryWord[0] = c.memoryWord;
    record->fields.env.ExEnv2[35] = c.findLimit;
    record->fields.env.ExEnv2[32] = c.replaceLimit;
    record->fields.env.ExEnv2[68] = c.promptType;
    record->fields.config.TabWidth = 4;
    SearchSettings s = {};
    SearchSettingsFromRecord(record, &s);
    // The loop variable is a reference into the array, so the difference of the addresses is the
    // index of the case.
    const int row = (int)(&c - cases);
    EXPECT_EQ(c.want.liveSearch, s.liveSearch) << row;
    EXPECT_EQ(c.want.followActive, s.followActive) << row;
    EXPECT_EQ(c.want.memoryRule, s.memoryRule) << row;
    EXPECT_EQ(c.want.findLimitMode, s.findLimitMode) << row;
    EXPECT_EQ(c.want.replaceLimitMode, s.replaceLimitMode) << row;
    EXPECT_EQ(c.want.promptLayout, s.promptLayout) << row;
    EXPECT_EQ(4, s.tabWidth) << row;
    // The checks above are all EXPECT, which never leaves the function, so the record is freed
    // after a failed one too.
    delete record;
  }
}
