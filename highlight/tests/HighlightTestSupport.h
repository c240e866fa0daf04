// A document with a colour view over it for the engine's tests: a text store, a
// settings record the test fills, the regular-expression library, and a compact
// description of a line's runs for tables of cases.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "text/tests/TextTestSupport.h"

REGEX_LIBRARY* TestRegexLibrary();   // TWJRE.DLL from the program folder, bound once

struct HighlightDoc {
  TestDoc doc;
  std::unique_ptr<SettingsPart> part;
  SettingsRecord* settings;
  ColorView view;
  uint32_t fakeTick = 0;            // with useFakeTick, what the clock reads
  uint32_t tickStep = 0;            // and how far it moves on at each reading
  bool useFakeTick = false;
  std::vector<int> slowAnswers;     // answers of the slow-pass question in turn (then Cancel)
  int slowAsked = 0;

  // type: the highlight type; the record is otherwise empty (highlighting on).
  explicit HighlightDoc(int type = 0, uint32_t cacheMax = 0);
  ~HighlightDoc();
  HighlightDoc(const HighlightDoc&) = delete;
  HighlightDoc& operator=(const HighlightDoc&) = delete;

  void SetType(int type);           // also recomputes the derived type flags and drops the states
  void Load(const std::string& text);   // '\n' ends a line; replaces nothing, appends
  uint32_t LineRow(int line);       // first row of a 1-based line
  // Runs of the logical line of a row through ComputeColorRuns into a private line.
  std::string Describe(uint32_t row, int mode = COLOR_MODE_PAINT);
  // The state byte at the start of a 1-based line (UpdateLineStates).
  uint32_t StateAt(int line);
  // Recompute every line's state without runs and return them (start of lines 2..n+1).
  std::vector<uint32_t> States();
  void AddWord(const char* text, int attribute);
  void AddMulti(uint16_t option1, uint32_t option2, uint8_t escape, uint8_t parts, const char* begin,
                uint32_t beginOptions, const char* end, uint32_t endOptions);
  void SetList(SizedBlock* block, const std::vector<std::string>& items);
};

// "start:class[+flags]" for each run, then "|" and the end run's start, e.g.
// "0:0 3:3 5:0|10". Flags in hex after "+". With withFlags false only classes.
std::string DescribeLine(const COLOR_LINE* line, bool withFlags = true);
// The classes of the bytes of a line as one character each ('.' for class 0,
// otherwise the class in base 36) — handy for lining up with the text.
std::string ClassMap(const COLOR_LINE* line);

// Tables of language cases: the classes each byte of each line gets ('.' for normal
// text, else the class in base 36: 3 comment, d tag, e element, f attribute, k string,
// l file name, p script, q disabled #ifdef) and the state each line leaves.
struct LanguageCase {
  const char* name;
  int type;
  const char* text;                         // lines end with '\n'
  std::vector<std::string> classes;         // per line
  std::vector<uint32_t> states;             // state after each line
  std::function<void(HighlightDoc&)> setup;
};
// Colours every line in order (each state then comes from a pass with runs) and
// checks that the passes without runs give the same states.
void RunLanguageCases(const std::vector<LanguageCase>& cases);

#define EXPECT_LINE_OK(line) EXPECT_EQ(nullptr, CheckColorLine(line))
