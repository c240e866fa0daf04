/*
 * Builds a document with a colour view for engine tests and runs tables of expected colours
 * through it. A static map leads from a view to its HighlightDoc, so the callbacks the engine
 * calls with only a view can reach the fake clock and the queued answers. RunLanguageCases makes a
 * new document per case, and ColourLines colours it from the top, reading the states left in the
 * row table. The same text is then lexed again without runs, and both sets of states must agree.
 */
#include "highlight/tests/HighlightTestSupport.h"

#include <string.h>
#include <map>
#include "platform/CheckedAlloc.h"
#include "highlight/LanguagePasses.h"
#include "regex/RegexCalls.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include <gtest/gtest.h>

// A call that finds the library unbound tries to bind it again. The pointer is returned either
// way, so a test that depends on regular expressions has to check IsRegexLibraryBound itself.
REGEX_LIBRARY* TestRegexLibrary() {
  static REGEX_LIBRARY lib;
  if (!IsRegexLibraryBound(&lib)) {
    int id = 0;
    BindRegexLibrary(&lib, nullptr, nullptr, &id);
  }
  return &lib;
}

// The slot's own storage is used as the JRE2_RECORD, so CloseForTest has to make the same cast on
// the same slot.
static int OpenForTest(const SettingsHost*, RegexSlot* slot, const char* text) {
  return OpenHilightRegex(TestRegexLibrary(), 932, reinterpret_cast<JRE2_RECORD*>(slot), text, nullptr);
}
static void CloseForTest(const SettingsHost*, RegexSlot* slot) {
  CloseHilightRegex(TestRegexLibrary(), reinterpret_cast<JRE2_RECORD*>(slot));
}

// Keyed by the view's address: an entry lives from the constructor to the destructor of its
// HighlightDoc, which therefore cannot be copied.
static std::map<ColorView*, HighlightDoc*>& Docs() {
  static std::map<ColorView*, HighlightDoc*> docs;
  return docs;
}
static DWORD FakeTick(ColorView* view) {
  HighlightDoc* d = Docs()[view];
  if (!d->useFakeTick) return GetTickCount();
  // The reading is taken before the step: fakeTick 100 with tickStep 10 reads 100, then 110, then
  // 120.
  uint32_t now = d->fakeTick;
  d->fakeTick += d->tickStep;
  return now;
}
static int AnswerSlow(ColorView* view) {
  HighlightDoc* d = Docs()[view];
  // Counted before the queue is looked at, so questions answered by the default SLOW_CANCEL count
  // too.
  d->slowAsked++;
  if (d->slowAnswers.empty()) return SLOW_CANCEL;
  int answer = d->slowAnswers.front();
  d->slowAnswers.erase(d->slowAnswers.begin());
  return answer;
}

HighlightDoc::HighlightDoc(int type, uint32_t cacheMax) : doc(cacheMax) {
  part.reset(new SettingsPart);
  // Zeroing leaves the list blocks with null data, which SetList relies on when it decides whether
  // there is an old block to free.
  memset(part.get(), 0, sizeof(SettingsPart));
  part->host.openRegex = OpenForTest;
  part->host.closeRegex = CloseForTest;
  settings = &part->live;
  InitColorView(&view, doc.t, settings);
  view.settingsHost = &part->host;
  Docs()[&view] = this;
  view.regex = TestRegexLibrary();
  view.services.tick = FakeTick;
  view.services.askSlowPass = AnswerSlow;
  settings->fields.config.HilightMode = 1;
  // Comes last because it needs the settings pointer and an initialised view whose region stacks
  // it can reset.
  SetType(type);
}

// The view goes before the settings it points to, and the patterns go while the host with its
// closeRegex still exists. The members doc and part are destroyed only after this body.
HighlightDoc::~HighlightDoc() {
  Docs().erase(&view);
  FreeColorView(&view);
  FreeCompiledPatterns(settings, &part->host);
  FreeSettingsRecord(settings);
}

void HighlightDoc::SetType(int type) {
  settings->fields.config.HilightType = (uint8_t)type;
  UpdateHilightTypeFlags(settings);
  // Line states, cached colours and open regions all belong to the old type, so the three are
  // dropped together.
  InvalidateHighlightState(doc.t);
  InvalidateColorCache(doc.t);
  ResetRegionStacks(&view);
}

void HighlightDoc::Load(const std::string& text) { doc.AppendText(text); }

uint32_t HighlightDoc::LineRow(int line) { return LineNumberToRow(doc.t, (uint32_t)line); }

std::string HighlightDoc::Describe(uint32_t row, int mode) {
  COLOR_LINE line;
  InitColorLine(&line);
  COLOR_LINE* r = ComputeColorRuns(&view, row, &line, nullptr, mode);
  std::string s = DescribeLine(r);
  const char* problem = CheckColorLine(r);
  // A problem found by CheckColorLine becomes part of the text, so a plain comparison with the
  // expected runs fails on it as well.
  if (problem) s += std::string(" <") + problem + ">";
  FreeColorLine(&line);
  return s;
}

uint32_t HighlightDoc::StateAt(int line) { return UpdateLineStates(&view, LineRow(line)); }

std::vector<uint32_t> HighlightDoc::States() {
  InvalidateHighlightState(doc.t);
  ResetRegionStacks(&view);
  std::vector<uint32_t> out;
  uint32_t last = doc.s->lastRow;
  for (uint32_t r = 0; r <= last; r++) {
    if (r == 0 || !(doc.s->rows[r - 1].flags & ROW_LINE_END)) continue;
    out.push_back(UpdateLineStates(&view, r));
  }
  return out;
}

void HighlightDoc::AddWord(const char* text, int attribute) {
  std::string t = text;
  if (attribute & 8)
    for (char& c : t) c = (char)tolower((unsigned char)c);
  AddHilightWord(part.get(), attribute, t.c_str());
  RescanHilightWords(settings);
}

void HighlightDoc::AddMulti(uint16_t option1, uint32_t option2, uint8_t escape, uint8_t parts, const char* begin,
                            uint32_t beginOptions, const char* end, uint32_t endOptions) {
  uint8_t entry[600];
  BuildMultiEntry(entry, option1, option2, begin, beginOptions, end, endOptions);
  // Set after BuildMultiEntry has filled the buffer, so these are the values AddHilightMulti
  // receives.
  entry[MULTI_END_REPEAT] = parts;
  entry[MULTI_RESERVED_ESCAPE] = escape;
  AddHilightMulti(part.get(), entry);
}

// Stores each item with its zero byte and one more zero to end the list: {"FOO"} takes 5 bytes, an
// empty list 1. An empty item would read as the end of the list.
void HighlightDoc::SetList(SizedBlock* block, const std::vector<std::string>& items) {
  std::string data;
  for (const std::string& i : items) {
    data += i;
    data.push_back(0);
  }
  data.push_back(0);
  if (block->data) TW_FREE(block->data);
  block->data = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)data.size()));
  memcpy(block->data, data.data(), data.size());
  block->size = (uint32_t)data.size();
}

std::string DescribeLine(const COLOR_LINE* line, bool withFlags) {
  std::string s;
  char buf[48];
  for (int k = 0; k < line->count; k++) {
    const COLOR_RUN& r = line->runs[k];
    uint32_t flags = r.attribute & ~CLASS_MASK;
    if (withFlags && flags) snprintf(buf, sizeof buf, "%s%d:%u+%X", k ? " " : "", r.start, r.attribute & CLASS_MASK, flags);
    else snprintf(buf, sizeof buf, "%s%d:%u", k ? " " : "", r.start, r.attribute & CLASS_MASK);
    s += buf;
  }
  // The entry at index count is the end run, so runs holds count + 1 entries; -1 marks a line that
  // has no runs.
  snprintf(buf, sizeof buf, "|%d", line->runs ? line->runs[line->count].start : -1);
  return s + buf;
}

std::string ClassMap(const COLOR_LINE* line) {
  std::string s;
  for (int k = 0; k < line->count; k++) {
    int cls = (int)(line->runs[k].attribute & CLASS_MASK);
    // Class 13 gives 'a' + 3, which is 'd'; the letters last up to class 35.
    char c = cls == 0 ? '.' : (char)(cls < 10 ? '0' + cls : 'a' + cls - 10);
    for (int32_t i = line->runs[k].start; i < line->runs[k + 1].start; i++) s.push_back(c);
  }
  return s;
}

// --- tables of language cases ------------------------------------------------------------

namespace {

struct Seen {
  std::string classes;
  uint32_t next;
};

}  // namespace

static std::vector<Seen> ColourLines(HighlightDoc& d, const std::string& text) {
  d.Load(text);
  std::vector<Seen> out;
  CText* t = d.doc.t;
  uint32_t last = d.doc.s->lastRow;
  // The last row is the empty one after the final '\n', so a text must end with a line end or its
  // last line is not coloured.
  for (uint32_t row = 0; row < last;) {
    COLOR_LINE line;
    InitColorLine(&line);
    ComputeColorRuns(&d.view, row, &line, nullptr, COLOR_MODE_LISTS);
    EXPECT_EQ(nullptr, CheckColorLine(&line));
    uint32_t next = row;
    NextLineStartRow(t, &next);
    std::string map = ClassMap(&line);
    map.resize((size_t)line.length);
    // Read straight from the row flags, so it is the state the pass with runs stored and not one
    // computed on demand.
    out.push_back({map, next <= last ? RowStateByte(t->rows[next].flags) : 0});
    FreeColorLine(&line);
    row = next;
  }
  // States() drops everything first, which makes this a second, independent lexing. Index i means
  // the start of line i + 2 in both lists.
  std::vector<uint32_t> without = d.States();
  for (size_t i = 0; i < out.size() && i < without.size(); i++)
    EXPECT_EQ(out[i].next, without[i]) << "state after line " << i + 1 << " without runs";
  return out;
}


void RunLanguageCases(const std::vector<LanguageCase>& cases) {
  for (const LanguageCase& c : cases) {
    HighlightDoc d(c.type);
    if (c.setup) c.setup(d);
    // Repeated after setup, so that the derived flags are computed from the record as setup left
    // it.
    d.SetType(c.type);
    std::vector<Seen> seen = ColourLines(d, c.text);
    // The loop below indexes classes by line, so a wrong count must stop here; it also ends the
    // remaining cases of the table.
    ASSERT_EQ(c.classes.size(), seen.size()) << c.name;
    for (size_t i = 0; i < seen.size(); i++) {
      EXPECT_EQ(c.classes[i], seen[i].classes) << c.name << ", line " << i + 1;
      // A case may list fewer states than lines; the lines beyond them are checked for classes
      // only.
      if (i < c.states.size()) {
        EXPECT_EQ(c.states[i], seen[i].next) << c.name << ", state after line " << i + 1;
      }
    }
  }
}

