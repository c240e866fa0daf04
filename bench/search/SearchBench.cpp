// SearchBench FILE find TEXT        (TEXT: UTF-8; matched as internal text of code page 932)
// SearchBench FILE replace FROM TO OUT
// Loads FILE into the text store the way the editor opens it, then either presses "Find
// next" until nothing more is found (each press a whole command: options loaded, the
// caret stepped, the search run, the caret moved), or runs "Replace all" of FROM by TO
// and saves the document to OUT (not timed) so that the caller can compare it. The
// window's part is a small host: the caret is a pair of numbers, an edit within a row
// goes straight into the row, undo groups are counted. Prints one line of
//   load-ms  search-ms  count
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "bench/BenchSave.h"
#include "bench/BenchSearch.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/PipelineKnobs.h"
#include "search/ReplaceAll.h"
#include "search/SearchCommands.h"
#include "search/SearchHost.h"
#include "search/SearchState.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextLoad.h"
#include "text/TextSave.h"

namespace {

LARGE_INTEGER g_frequency;

double Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (double)now.QuadPart * 1000.0 / (double)g_frequency.QuadPart;
}

struct BenchWindow : BenchSearchWindow {
  int groups = 0, depth = 0, failed = 0;
};

BenchWindow* Of(SearchHost* h) { return static_cast<BenchWindow*>(BenchSearchWindow::Of(h)); }

int Replace(SearchHost* h, SearchEdit* e) {
  CText* t = SearchDocument(h);
  if (!(e->flags & SEARCH_EDIT_IN_ROW)) {
    Of(h)->failed++;   // the benchmark's replacements all stay within their rows
    return 0;
  }
  if (e->length && !DeleteBytesInRow(t, e->row, e->column, e->length)) return 0;
  if (e->textLength && !InsertBytesInRow(t, e->row, e->column, e->textLength, e->text)) return 0;
  uint32_t r = e->row, c = e->column;
  AdvanceBytePosition(t, &r, &c, e->textLength);
  e->endRow = r;
  e->endColumn = c;
  return 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  QueryPerformanceFrequency(&g_frequency);
  const bool find = argc == 4 && !lstrcmpW(argv[2], L"find");
  const bool replace = argc == 6 && !lstrcmpW(argv[2], L"replace");
  if (!find && !replace) {
    fprintf(stderr, "usage: SearchBench FILE find TEXT | SearchBench FILE replace FROM TO OUT\n");
    return 2;
  }
  SetPlatformMessageBoxHook([](HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; });
  char path[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, argv[1], -1, path, MAX_PATH, nullptr, nullptr);

  static TextDocument doc;
  TextHost textHost = {};
  textHost.cacheMax = 1024;
  textHost.maxLine = 100000000;
  static PipelineKnobs knobs = {};
  knobs.noPageProtection = 1;
  textHost.knobs = &knobs;
  TextDocumentInit(&doc, &textHost);
  CText* t = &doc.text;
  if (!ReserveRowTable(t)) return 3;
  TextIoSettings settings = {};
  settings.codePage = 932;
  settings.viewCharset = SHIFTJIS_CHARSET;
  settings.screenRows = 100;
  settings.loadBack = 1;
  settings.ignoreEof = 1;
  TextIoHooks hooks = {};
  hooks.inputWaiting = [](void*) { return 0; };
  FileManOwner owner = {};
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  double start = Now();
  FileMan reader;
  InitFileMan(&reader, &owner);
  OpenFileMan(&reader, path, FILEMAN_READ | FILEMAN_SHARE_DENY_WRITE, 1, 0, nullptr);
  if (!IsFileManOpen(&reader)) {
    fprintf(stderr, "%s: cannot open\n", path);
    return 4;
  }
  TextLoad load = {};
  load.text = t;
  load.reader = &reader;
  load.event = event;
  load.settings = &settings;
  load.hooks = &hooks;
  load.path = path;
  LoadFileIntoText(&load, 0, 1);
  while (load.loading && load.phase != LOAD_IDLE) {
    WaitForSingleObject(event, INFINITE);
    ContinueLoad(&load);
  }
  const double loadMs = Now() - start;
  InitByteClassTable(t);
  InitLeadByteTable(t);

  static BenchWindow w;
  SearchHost& h = w.host;
  w.Attach(t);
  h.settings.searchCursorNext = 1;
  h.replaceText = Replace;
  h.beginUndoGroup = [](SearchHost* x) {
    if (Of(x)->depth++ == 0) Of(x)->groups++;
  };
  h.endUndoGroup = [](SearchHost* x) { Of(x)->depth--; };
  static SEARCH_STATE st;
  InitSearchState(&st, &h, nullptr);
  w.options.caseSensitive = 1;
  SetBenchSearchText(w.searchW, argv[3]);

  long count = 0;
  double ms = 0;
  if (find) {
    start = Now();
    while (SearchDownCommand(&st, 0)) count++;
    ms = Now() - start;
  } else {
    SetBenchSearchText(w.replaceW, argv[4]);
    w.options.replaceMode = 1;
    start = Now();
    count = ReplaceAllCommand(&st, 1, 0, 0);
    ms = Now() - start;
    char out[MAX_PATH];
    WideCharToMultiByte(CP_ACP, 0, argv[5], -1, out, MAX_PATH, nullptr, nullptr);
    BenchSaveText(t, &settings, &hooks, &owner, out);
    if (w.groups != 1 || w.depth != 0 || w.failed) fprintf(stderr, "undo groups %d (depth %d), %d edits refused\n", w.groups, w.depth, w.failed);
  }
  printf("%.1f\t%.1f\t%ld\n", loadMs, ms, count);
  FreeSearchState(&st);
  FreeTextStore(t);
  LocalFree(argv);
  return 0;
}
