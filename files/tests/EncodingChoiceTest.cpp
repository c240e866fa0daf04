#include <gtest/gtest.h>
#include <map>
#include <string.h>
#include <string>
#include <vector>
#include "files/EncodingChoice.h"

namespace {

const uint8_t kOrder[DETECT_ORDER_LENGTH] = {1, 3, 4, 6, 5, 2, 7, 9, 10, 11, 12, 8,
                                             13, 14, 15, 16, 18, 21, 22, 19, 20, 27, 28};

TEST(EncodingNames, LongAndShort) {
  struct Case {
    int kind;
    const char* longName;
    const char* shortName;
  } cases[] = {
      {1, "Japanese(Shift-JIS)", "Japanese(Shift-JIS)"},
      {7, "Unicode(UTF-16,Big-Endian)", "Unicode(UTF-16,BE)"},
      {0x40 | 7, "Unicode(UTF-16,Big-Endian)", "Unicode(UTF-16,BE)"},   // line-end bits ignored
      {9, "Simplified Chinese(GB2312)", "GB2312"},
      {10, "Traditional Chinese(Big-5)", "Big-5"},
      {18, "Trukish", "Trukish"},
      {26, "Binary Mode", "Binary Mode"},
      {28, "Unicode(UTF-32,Big-Endian)", "Unicode(UTF-32,BE)"},
      {0, "", ""},
      {29, "", ""},
  };
  for (const Case& c : cases) {
    char out[64] = "x";
    GetEncodingName(out, sizeof out, c.kind);
    EXPECT_STREQ(c.longName, out) << c.kind;
    GetEncodingShortName(out, sizeof out, c.kind);
    EXPECT_STREQ(c.shortName, out) << c.kind;
  }
  char small[8];
  GetEncodingName(small, sizeof small, 1);
  EXPECT_STREQ("Japanes", small);
}

// A reader whose analysers report as set up.
struct FakeReader {
  struct Result {
    uint32_t errors, evidence;
  };
  std::map<int, Result> analysers;
  std::map<int, uint32_t> common;   // the common Japanese characters of kinds 1, 3 and 6
  bool bom = false;
  EncodingAnalyserView view{};
  FakeReader() {
    view.context = this;
    view.analyser = [](void* c, int kind, uint32_t* errors, uint32_t* evidence) {
      auto& a = static_cast<FakeReader*>(c)->analysers;
      auto it = a.find(kind);
      if (it == a.end()) return 0;
      *errors = it->second.errors;
      *evidence = it->second.evidence;
      return 1;
    };
    view.byteOrderMarkTest = [](void* c, int) { return static_cast<FakeReader*>(c)->bom ? 1 : 0; };
    view.commonScore = [](void* c, int kind, uint32_t* common) {
      auto& m = static_cast<FakeReader*>(c)->common;
      auto it = m.find(kind);
      if (it == m.end()) return 0;
      *common = it->second;
      return 1;
    };
  }
  // Every analyser a Japanese reader has, all matching without evidence.
  void AllPlain() {
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28})
      analysers[k] = {0, 0};
  }
};

struct DialogLog {
  int calls = 0;
  int answer = 0;
  EncodingTally seen{};
};

TEST(EncodingChoice, ChoosesByTallyAndConfiguration) {
  struct Case {
    const char* name;
    std::map<int, FakeReader::Result> changes;   // over AllPlain
    bool bom;
    int fixed, defaultKind, ask, dialogAnswer;
    int expected, fromConfiguration, ambiguous, dialogCalls;
  } cases[] = {
      {"plain text: the default", {}, false, 0, 1, 1, 0, 1, 1, 0, 0},
      {"plain text: the fixed encoding", {}, false, 6, 1, 1, 0, 6, 1, 0, 0},
      {"UTF-16 default without its mark", {}, false, 0, 2, 1, 0, 1, 1, 0, 0},
      {"UTF-16 default with its mark", {}, true, 0, 7, 1, 0, 7, 1, 0, 0},
      {"two matches with evidence: the dialog", {{1, {0, 5}}, {3, {0, 5}}}, false, 0, 1, 1, 3, 3, 0, 1, 1},
      {"dialog cancelled keeps the current", {{1, {0, 5}}, {3, {0, 5}}}, false, 0, 1, 1, 0, 99, 0, 1, 1},
      {"not asked: the first match", {{3, {0, 5}}, {6, {0, 5}}, {1, {2, 0}}}, false, 0, 1, 0, 0, 3, 0, 1, 0},
      {"one match: the detector's choice",
       {{1, {0, 5}}, {3, {4, 0}}, {4, {1, 0}}, {5, {1, 0}}, {6, {9, 0}}, {8, {1, 0}}, {9, {1, 0}}, {10, {1, 0}}, {11, {1, 0}},
        {12, {1, 0}}, {13, {1, 0}}, {14, {1, 0}}, {15, {1, 0}}, {16, {1, 0}}, {18, {1, 0}}, {19, {1, 0}},
        {20, {1, 0}}, {21, {1, 0}}, {22, {1, 0}}},
       false, 0, 1, 1, 0, 99, 0, 0, 0},
      {"only JIS rejects: not ambiguous", {{4, {1, 0}}}, false, 0, 6, 1, 0, 6, 1, 0, 0},
      {"JIS and EUC reject", {{4, {1, 0}}, {3, {1, 0}}}, false, 0, 6, 1, 7, 7, 0, 1, 1},
      {"Unicode errors are no evidence", {{2, {3, 0}}, {7, {3, 0}}, {5, {1, 0}}}, false, 0, 1, 1, 0, 1, 1, 0, 0},
      {"UTF-8 errors are", {{6, {1, 0}}}, false, 0, 1, 0, 0, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    FakeReader reader;
    reader.AllPlain();
    for (auto& change : c.changes) reader.analysers[change.first] = change.second;
    reader.bom = c.bom;
    DialogLog log;
    log.answer = c.dialogAnswer;
    EncodingChoiceInput in{};
    in.detectOrder = kOrder;
    in.currentEncoding = 99;
    in.fixedEncoding = c.fixed;
    in.defaultEncoding = c.defaultKind;
    in.dialogContext = &log;
    in.askDialog = [](void* ctx, const EncodingTally* tally, int) {
      DialogLog* l = static_cast<DialogLog*>(ctx);
      l->calls++;
      l->seen = *tally;
      return l->answer;
    };
    int fromConfiguration = -1, ambiguous = -1;
    EXPECT_EQ(c.expected, ChooseDetectedEncoding(&reader.view, &in, c.ask, &fromConfiguration, &ambiguous)) << c.name;
    EXPECT_EQ(c.fromConfiguration, fromConfiguration) << c.name;
    EXPECT_EQ(c.ambiguous, ambiguous) << c.name;
    EXPECT_EQ(c.dialogCalls, log.calls) << c.name;
  }
}

// UTF-8 kana (E3 81 xx) are valid Shift-JIS pairs too, so both match with evidence; read
// as Shift-JIS they are mostly rare kanji, and the common characters the detector counted
// decide without a question. Where they do not stand out, or another kind matched with
// evidence, the user is asked as before.
TEST(EncodingChoice, CommonJapaneseCharactersDecideWithoutAsking) {
  struct Case {
    const char* name;
    std::map<int, FakeReader::Result> changes;   // over AllPlain
    std::map<int, uint32_t> common;
    int current, expected, dialogCalls;
  } cases[] = {
      {"UTF-8 kana read as Shift-JIS", {{1, {0, 45}}, {6, {0, 25}}}, {{1, 10}, {6, 25}, {3, 0}}, 6, 6, 0},
      {"exactly half as many again", {{1, {0, 45}}, {6, {0, 24}}}, {{1, 16}, {6, 24}}, 6, 6, 0},
      {"less than half as many again", {{1, {0, 45}}, {6, {0, 24}}}, {{1, 17}, {6, 24}}, 6, 3, 1},
      {"Shift-JIS kana read as UTF-8 would be", {{1, {0, 30}}, {6, {0, 4}}}, {{1, 30}, {6, 2}}, 1, 1, 0},
      {"EUC-JP matched as well", {{1, {0, 45}}, {3, {0, 10}}, {6, {0, 25}}}, {{1, 10}, {3, 10}, {6, 25}}, 6, 6, 0},
      {"a code page with evidence", {{1, {0, 45}}, {6, {0, 25}}, {16, {0, 60}}}, {{1, 10}, {6, 25}}, 6, 3, 1},
      {"no common characters at all", {{1, {0, 45}}, {6, {0, 25}}}, {{1, 0}, {6, 0}}, 6, 3, 1},
      {"the detector's choice did not match", {{1, {0, 45}}, {3, {0, 20}}}, {{1, 5}, {3, 20}, {6, 30}}, 6, 3, 1},
  };
  for (const Case& c : cases) {
    FakeReader reader;
    reader.AllPlain();
    for (auto& change : c.changes) reader.analysers[change.first] = change.second;
    reader.common = c.common;
    DialogLog log;
    log.answer = 3;
    EncodingChoiceInput in{};
    in.detectOrder = kOrder;
    in.currentEncoding = c.current;
    in.defaultEncoding = 1;
    in.dialogContext = &log;
    in.askDialog = [](void* ctx, const EncodingTally*, int) {
      DialogLog* l = static_cast<DialogLog*>(ctx);
      l->calls++;
      return l->answer;
    };
    int fromConfiguration = -1, ambiguous = -1;
    EXPECT_EQ(c.expected, ChooseDetectedEncoding(&reader.view, &in, 1, &fromConfiguration, &ambiguous)) << c.name;
    EXPECT_EQ(c.dialogCalls, log.calls) << c.name;
    EXPECT_EQ(0, fromConfiguration) << c.name;
    EXPECT_EQ(1, ambiguous) << c.name;   // the shared flag still notes the two matches
  }
}

TEST(EncodingChoice, TallyFollowsTheDetectionOrder) {
  FakeReader reader;
  reader.AllPlain();
  reader.analysers[1] = {0, 5};
  reader.analysers[3] = {0, 5};
  reader.analysers[6] = {2, 0};
  reader.analysers.erase(11);   // a reader without that code-page analyser
  EncodingTally t;
  int jis = -1;
  TallyEncodingCandidates(&reader.view, kOrder, &t, &jis);
  // 23 entries less 27 and 28 (never tallied) and the missing Hangul analyser.
  ASSERT_EQ(20, t.count);
  EXPECT_EQ((std::vector<int>{1, 3, 4, 6, 5, 2, 7, 9}), std::vector<int>(t.kinds, t.kinds + 8));
  EXPECT_EQ(1, t.matched[0]);
  EXPECT_EQ(0, t.matched[3]);
  EXPECT_EQ(1, t.firstMatched);
  EXPECT_EQ(2, t.matchedWithEvidence);
  EXPECT_EQ(2, t.withEvidence);
  EXPECT_EQ(17, t.matchedCount);   // UTF-16 kinds not counted
  EXPECT_EQ(1, t.unmatchedWithErrors);
  EXPECT_EQ(0, jis);

  TallyAllEncodings(kOrder, &t);
  EXPECT_EQ(1, t.selectMode);
  ASSERT_EQ(24, t.count);
  EXPECT_EQ(26, t.kinds[23]);
  EXPECT_EQ(27, t.kinds[21]);
  EXPECT_EQ(0, t.matched[0]);
}

TEST(ConversionReport, Plans) {
  ConversionReportRequest nulOnly{};
  nulOnly.nulsConverted = 1;
  ConversionReportPlan p;
  PlanConversionReport(&nulOnly, 0, 0, &p);
  EXPECT_EQ(REPORT_DIALOG_FULL, p.dialogId);
  EXPECT_STREQ("File information", p.caption);
  ASSERT_EQ(1, p.sectionCount);
  EXPECT_EQ(0, p.separators);
  EXPECT_STREQ("Convert NULL character to Space.", p.sections[0].text);
  EXPECT_EQ(REPORT_JUMP_CONVERTED, p.defaultButton);
  EXPECT_TRUE(IsConversionReportAnswer(&p, REPORT_JUMP_CONVERTED));
  EXPECT_FALSE(IsConversionReportAnswer(&p, REPORT_JUMP_MIXED));
  PlanConversionReport(&nulOnly, 1, 0, &p);
  EXPECT_STREQ("Convert NULL character to Special charanter.", p.sections[0].text);

  ConversionReportRequest all{};
  all.errors = all.nulsConverted = all.mixedLineEnds = 1;
  PlanConversionReport(&all, 0, 1, &p);
  EXPECT_EQ(nullptr, p.caption);
  ASSERT_EQ(3, p.sectionCount);
  EXPECT_EQ(1, p.separators);
  EXPECT_EQ(REPORT_ICON_WARNING, p.sections[0].icon);
  EXPECT_STREQ("Character convert error at load file.", p.sections[0].text);
  EXPECT_STREQ("There is mixed return code in file.", p.sections[2].text);
  EXPECT_EQ(0, p.sections[2].showNote);
  EXPECT_EQ(REPORT_JUMP_ILLEGAL_FULL, p.defaultButton);
  for (int id : {REPORT_CANCEL, REPORT_SPECIFY_ENCODING, REPORT_JUMP_CONVERTED, REPORT_JUMP_MIXED,
                 REPORT_JUMP_ILLEGAL_FULL})
    EXPECT_TRUE(IsConversionReportAnswer(&p, id)) << id;

  ConversionReportRequest mixed{};
  mixed.mixedLineEnds = 1;
  PlanConversionReport(&mixed, 0, 0, &p);
  ASSERT_EQ(1, p.sectionCount);
  EXPECT_EQ(1, p.sections[0].showNote);
  EXPECT_EQ(REPORT_JUMP_MIXED, p.defaultButton);

  ConversionReportRequest none{};
  PlanConversionReport(&none, 0, 0, &p);
  EXPECT_EQ(0, p.sectionCount);
  EXPECT_EQ(REPORT_CANCEL, p.defaultButton);

  ConversionReportRequest save{};
  save.saving = 1;
  save.errors = 1;
  PlanConversionReport(&save, 0, 0, &p);
  EXPECT_EQ(REPORT_DIALOG_SAVE, p.dialogId);
  EXPECT_STREQ("Character convert error at Save file.", p.text);
  EXPECT_EQ((std::vector<int>{REPORT_JUMP_ILLEGAL, REPORT_CANCEL, 0}), std::vector<int>(p.buttons, p.buttons + 3));
  EXPECT_FALSE(IsConversionReportAnswer(&p, REPORT_SPECIFY_ENCODING));

  ConversionReportRequest binary{};
  binary.binaryDocument = 1;
  binary.errors = 1;
  PlanConversionReport(&binary, 0, 0, &p);
  EXPECT_EQ(REPORT_DIALOG_BINARY, p.dialogId);
  EXPECT_STREQ("Character convert error at Load file.", p.text);
  EXPECT_EQ((std::vector<int>{REPORT_SPECIFY_ENCODING, REPORT_JUMP_ILLEGAL, REPORT_CANCEL}),
            std::vector<int>(p.buttons, p.buttons + 3));
}

}  // namespace
