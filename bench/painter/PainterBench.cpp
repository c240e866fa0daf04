// The painter: a full screen of 60 rows of 200 columns - a Japanese story and a C program
// with Japanese comments, both Shift-JIS, the program coloured as C (comments, strings,
// numbers) - painted 1,000 times into a memory DC through the text window's paint entry,
// against one plain ExtTextOutW per row of the same rows (converted to UTF-16 before the
// clock starts, no colours) in the same program.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchText.h"
#include "bench/BenchView.h"
#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "highlight/ColorLookup.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/PaintRows.h"
#include "draw/ViewDrawState.h"
#include "highlight/ColorEngine.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextCheck.h"
#include "text/TextStore.h"

namespace {

constexpr int kRows = 60, kColumns = 200, kScreens = 1000, kRounds = 5;
enum { RES_SAMPLE_C = 1, RES_PROSE = 2 };

// Appends lines ('\n' ends one) before the "[EOF]" row.
void AppendText(CText* t, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const uint32_t row = t->store->lastRow;
    SplitRow(t, row, 0, 0, 1);
    if (!line.empty()) InsertBytesInRow(t, row, 0, static_cast<uint32_t>(line.size()), line.data());
    at = end + 1;
  }
}

std::string RowBytesOf(CText* t, uint32_t row) {
  static char buffer[TEXT_PAGE_BYTES];
  PeekRowBytesReset();
  const int n = PeekRowBytes(t, row, buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

TextHost g_textHost;

}  // namespace

int main() {
  const std::string sample = BenchResource(RES_SAMPLE_C), prose = BenchResource(RES_PROSE);
  if (sample.empty() || prose.empty()) {
    fprintf(stderr, "the texts are missing from the program\n");
    return 1;
  }
  BenchView bench;
  SettingsRecord* settings = bench.settings;
  ConfigFields& config = settings->fields.config;
  config.TabWidth = 4;
  config.WrapColumn = kColumns;
  config.HilightMode = 1;
  config.HilightType = 5;   // C
  config.more.ShowTab = 1;
  config.more.ColorNum = 1;
  UpdateHilightTypeFlags(settings);
  // A configuration's colours: black on white, comments green, strings brown, numbers
  // red, the marks grey.
  ColorEntry* colors = settings->further.EffectiveColors;
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) colors[i] = ColorEntry{RGB(0, 0, 0), RGB(255, 255, 255), 0};
  colors[ColorSlotOfIndex(CLASS_COMMENT)].text = RGB(0, 128, 0);
  colors[ColorSlotOfIndex(CLASS_STRING)].text = RGB(128, 64, 0);
  colors[ColorSlotOfIndex(CLASS_NUMBER)].text = RGB(200, 0, 0);
  for (int slot : {16, 18, 19}) colors[slot].text = RGB(128, 128, 160);
  memcpy(settings->further.EffectiveColors2, colors, sizeof settings->further.EffectiveColors2);

  // IPA Mincho (Shift-JIS bytes): a fixed-pitch face the program makes itself.
  if (!bench.Open("IPA\x96\xbe\x92\xa9", 0, -16)) return 1;
  ViewDrawState* view = bench.view;
  CFontSet* fontSet = bench.fontSet;
  view->colors.current = view->colors.configured = colors;

  // The document: the story, the program and the story again, wrapped at 200 columns.
  TextDocument doc = {};
  TextDocumentInit(&doc, &g_textHost);
  CText* t = &doc.text;
  ReserveRowTable(t);
  InitEmptyText(t);
  FontSetTextLayout(fontSet, &t->layout, nullptr);
  InitLeadByteTable(t);
  t->layout.tabWidth = 4;
  t->layout.wrapColumn = kColumns;
  AppendText(t, prose);
  AppendText(t, sample);
  AppendText(t, prose);
  for (uint32_t row = 0; row <= t->store->lastRow; NextLineStartRow(t, &row)) RewrapLine(t, row);
  if (t->store->lastRow < kRows) {
    fprintf(stderr, "the document is shorter than a screen\n");
    return 1;
  }
  bench.Show(t, kColumns, kRows);
  HDC canvas = bench.canvas;
  const RECT all = bench.all;
  const int width = all.right;

  // The peer's rows: each screen row's text in UTF-16.
  std::vector<std::wstring> rows;
  long long characters = 0;
  for (uint32_t row = 0; row < static_cast<uint32_t>(kRows); ++row) {
    const std::string bytes = RowBytesOf(t, row);
    std::wstring units(bytes.size() + 1, L'\0');
    const int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), &units[0],
                                      static_cast<int>(units.size()));
    units.resize(n > 0 ? static_cast<size_t>(n) : 0);
    characters += static_cast<long long>(units.size());
    rows.push_back(units);
  }

  double bestOurs = 1e9, bestPeer = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const double t0 = BenchSeconds();
    for (int i = 0; i < kScreens; ++i) PaintTextRows(view, canvas, &all);
    const double t1 = BenchSeconds();
    HGDIOBJ oldFont = SelectObject(canvas, fontSet->viewFont);
    SetTextColor(canvas, RGB(0, 0, 0));
    SetBkColor(canvas, RGB(255, 255, 255));
    for (int i = 0; i < kScreens; ++i) {
      for (int r = 0; r < kRows; ++r) {
        const RECT line = {0, r * fontSet->rowPitch, width, (r + 1) * fontSet->rowPitch};
        ExtTextOutW(canvas, 0, line.top, ETO_OPAQUE, &line, rows[r].data(), static_cast<UINT>(rows[r].size()), nullptr);
      }
    }
    GdiFlush();
    const double t2 = BenchSeconds();
    SelectObject(canvas, oldFont);
    if (t1 - t0 < bestOurs) bestOurs = t1 - t0;
    if (t2 - t1 < bestPeer) bestPeer = t2 - t1;
  }
  BenchReport("painter 1000 screens of 60 x 200 columns, C and Japanese prose", bestOurs, bestPeer);
  printf("# painter per screen: ours %.3f ms, plain ExtTextOutW %.3f ms (%lld characters)\n",
         bestOurs * 1000 / kScreens, bestPeer * 1000 / kScreens, characters);

  bench.Hide();
  FreeTextStore(t);
  return 0;
}
