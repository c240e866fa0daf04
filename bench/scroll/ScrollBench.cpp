// Scrolling a large document page by page with the paint included: a Shift-JIS document
// of about 100 MB (the painter benchmark's story repeated), a screen of 40 rows of 100
// columns painted into a memory DC after every page step, from the top to the bottom.
// Printed: the time of a page step in the first and in the last tenth of the document
// (they should not differ: the step must not depend on the position), against one full
// paint of a screen at the top measured in the same run (a step should cost at most 1.2
// of it).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchText.h"
#include "bench/BenchView.h"
#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/PaintRows.h"
#include "draw/ViewScroll.h"
#include "highlight/ColorEngine.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

constexpr int kRows = 40, kColumns = 100;
constexpr size_t kDocumentBytes = 100u << 20;
enum { RES_PROSE = 2 };

// The lines of the text (without their line ends).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 90) line.resize(90);
    // Keep a double-byte character whole.
    size_t i = 0, keep = 0;
    while (i < line.size()) {
      const unsigned char b = static_cast<unsigned char>(line[i]);
      const size_t n = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
      if (i + n > line.size()) break;
      i += n;
      keep = i;
    }
    line.resize(keep);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TextHost g_textHost;

}  // namespace

int main() {
  const std::string prose = BenchResource(RES_PROSE);
  if (prose.empty()) {
    fprintf(stderr, "the text is missing from the program\n");
    return 1;
  }
  BenchView bench;
  SettingsRecord* settings = bench.settings;
  ConfigFields& config = settings->fields.config;
  config.TabWidth = 4;
  config.WrapColumn = kColumns;
  ColorEntry* colors = settings->further.EffectiveColors;
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) colors[i] = ColorEntry{RGB(0, 0, 0), RGB(255, 255, 255), 0};
  memcpy(settings->further.EffectiveColors2, colors, sizeof settings->further.EffectiveColors2);
  if (!bench.Open("IPA\x96\xbe\x92\xa9", 0, -16)) return 1;
  ViewDrawState* view = bench.view;
  CFontSet* fontSet = bench.fontSet;
  view->colors.current = view->colors.configured = colors;

  // The document: lines shorter than the wrap column, so that rows are lines.
  TextDocument doc = {};
  TextDocumentInit(&doc, &g_textHost);
  CText* t = &doc.text;
  ReserveRowTable(t);
  InitEmptyText(t);
  FontSetTextLayout(fontSet, &t->layout, nullptr);
  InitLeadByteTable(t);
  t->layout.tabWidth = 4;
  t->layout.wrapColumn = kColumns;
  const std::vector<std::string> lines = Lines(prose);
  const double buildStart = BenchSeconds();
  size_t bytes = 0;
  for (size_t k = 0; bytes < kDocumentBytes; ++k) {
    const std::string& line = lines[k % lines.size()];
    const uint32_t row = t->store->lastRow;
    if (!SplitRow(t, row, 0, 0, 1)) break;
    if (!line.empty() && !InsertBytesInRow(t, row, 0, static_cast<uint32_t>(line.size()), line.data())) break;
    bytes += line.size() + 2;
  }
  const double buildSeconds = BenchSeconds() - buildStart;
  const uint32_t rowCount = static_cast<uint32_t>(t->store->rowCount);
  fprintf(stderr, "document: %zu bytes, %u rows, built in %.1f s\n", bytes, rowCount, buildSeconds);
  bench.Show(t, kColumns, kRows);
  HDC canvas = bench.canvas;
  const RECT all = bench.all;

  // A full paint of the top screen, the best of a few rounds of 200.
  double fullPaint = 1e9;
  for (int round = 0; round < 5; ++round) {
    const double t0 = BenchSeconds();
    for (int i = 0; i < 200; ++i) PaintTextRows(view, canvas, &all);
    GdiFlush();
    const double s = (BenchSeconds() - t0) / 200;
    if (s < fullPaint) fullPaint = s;
  }

  // Page steps from the top to the bottom; the first and the last tenth are timed.
  const uint32_t pages = rowCount / kRows;
  const uint32_t tenth = pages / 10;
  double first = 0, last = 0;
  uint32_t firstSteps = 0, lastSteps = 0;
  view->topRow = 0;
  for (uint32_t page = 0; page + 1 < pages; ++page) {
    const bool timed = page < tenth || page >= pages - tenth - 1;
    const double t0 = timed ? BenchSeconds() : 0;
    ScrollViewDown(view, kRows);
    PaintTextRows(view, canvas, &all);
    if (timed) {
      GdiFlush();
      const double s = BenchSeconds() - t0;
      if (page < tenth) first += s, ++firstSteps;
      else last += s, ++lastSteps;
    }
  }
  // The same steps of the first tenth again without the paint: what moving the view costs.
  view->topRow = 0;
  view->topLineNumber = 1;
  const double m0 = BenchSeconds();
  for (uint32_t page = 0; page < tenth; ++page) ScrollViewDown(view, kRows);
  const double moveOnly = (BenchSeconds() - m0) / (tenth ? tenth : 1);
  first /= firstSteps ? firstSteps : 1;
  last /= lastSteps ? lastSteps : 1;
  printf("scroll page step, last tenth against first tenth of %u MB: ours %.6f s, peer %.6f s, ratio %.2f\n",
         static_cast<unsigned>(bytes >> 20), last, first, first / last);
  BenchReport("scroll page step against one full paint of a screen", (first + last) / 2, fullPaint);
  printf("# scroll per page step: first tenth %.3f ms, last tenth %.3f ms, moving alone %.4f ms, full paint of the top "
         "screen %.3f ms (%u rows)\n",
         first * 1000, last * 1000, moveOnly * 1000, fullPaint * 1000, rowCount);

  bench.Hide();
  FreeTextStore(t);
  return 0;
}
