// Benchmark of the function list: loads a C file into a document and builds its function
// list into a real list view, as the list window does (no yielding), several times.
// Prints "SECONDS ITEMS" with the best build time, and writes the list as
// "line<TAB>name" lines to the output file for the recall check of run.sh.
//
// usage: FunctionListBench.exe INPUT OUTPUT [ROUNDS]
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "config/SettingsRecord.h"
#include "lists/Clist.h"
#include "highlight/ColorView.h"
#include "text/tests/TextTestSupport.h"

namespace {

double Now() {
  static LARGE_INTEGER freq;
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)freq.QuadPart;
}

std::string ReadAll(const char* path) {
  std::string bytes;
  FILE* f = fopen(path, "rb");
  if (!f) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: FunctionListBench INPUT OUTPUT [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 3 ? atoi(argv[3]) : 5;
  std::string text = ReadAll(argv[1]);
  if (text.empty()) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::string lf;   // the lines with LF ends only
  lf.reserve(text.size());
  for (char c : text)
    if (c != '\r') lf += c;

  TestDoc doc(256, 10000000);
  doc.AppendText(lf);
  SettingsPart part;
  memset(&part, 0, sizeof part);
  part.live.fields.config.more.CorrectLineNo = 1;
  ColorView view;
  memset(&view, 0, sizeof view);
  view.text = doc.t;
  view.settings = &part.live;

  ListHost host;
  memset(&host, 0, sizeof host);
  host.context = &view;
  host.view = [](ListHost* h) { return static_cast<ColorView*>(h->context); };
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  CLIST clist;
  memset(&clist, 0, sizeof clist);
  clist.host = &host;
  clist.flags = CL_FUNCTIONS;
  InitClistState(&clist);
  RECT r = {0, 0, 600, 400};
  HWND list = CreateClistControl(&clist, parent, 1, &r);
  if (!list) {
    fprintf(stderr, "no list view\n");
    return 2;
  }

  double best = 1e9;
  int items = 0;
  for (int i = 0; i < rounds; i++) {
    ClearClistControl(&clist, list);
    uint32_t row = 0;
    double t0 = Now();
    items = BuildFunctionList(&clist, FL_FILL, list, 0, &row, nullptr, nullptr, nullptr);
    double t1 = Now();
    if (t1 - t0 < best) best = t1 - t0;
  }

  FILE* out = fopen(argv[2], "wb");
  if (!out) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    return 2;
  }
  for (int i = 0; i < ClistItemCount(&clist, list); i++) {
    char item[4100];
    ClistItemText(&clist, list, i, item, (int)sizeof item);
    const CLIST_ENTRY* e = ClistEntry(&clist, list, i);
    const char* name = item + 5;   // after the "%5u" line field and its blank
    while (*name && *name != ' ') name++;
    while (*name == ' ') name++;
    size_t n = strcspn(name, "(");
    fprintf(out, "%u\t%.*s\n", e ? e->line : 0, (int)n, name);
  }
  fclose(out);
  printf("%.4f %d\n", best, items);
  DestroyWindow(list);
  FreeClistState(&clist);
  DestroyWindow(parent);
  return 0;
}
