/*
 * Supplies what the list tests share: rows wrapped by hand, scanner results as text, whole-file
 * reading and writing, and a fixture that stands in for the lists' host. The fixture's constructor
 * points the host's callbacks at fakes, which find their fixture through the host's context and
 * either answer from its fields or log the call as a string. A test then sets fields, calls Make
 * and Build, and reads the result through Items or Outline. Tests that open their own window use
 * the fixture's host and CLIST without Make.
 */
#include "lists/tests/ListTestSupport.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include "config/SettingsRecord.h"
#include "lists/OutlineTree.h"
#include "text/RowEdit.h"

void WrapRow(CText* text, uint32_t row, uint32_t column) {
  SplitRow(text, row, column, 0, 0);
  // After the split, row still names the upper part. Without its line-end flags it runs on into
  // the next row, so both count as one logical line.
  text->store->rows[row].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
}

namespace {
struct YieldEvery {
  int every;
  int asked = 0;
};
// Counts first and then tests, so with every = 3 the answers are no, no, yes. every must not be 0,
// as it is the divisor.
int AskYield(void* context) {
  YieldEvery* y = static_cast<YieldEvery*>(context);
  return ++y->asked % y->every == 0;
}
}  // namespace

std::string DumpHeads(CText* text, int logicalLines, uint32_t options, int allowYieldEvery) {
  HEAD_SCAN scan{};
  // The 1 only keeps the divisor valid when no interruption is wanted; FindNextHead is then told
  // not to allow any.
  YieldEvery yield{allowYieldEvery > 0 ? allowYieldEvery : 1};
  scan.inputWaiting = AskYield;
  scan.inputContext = &yield;
  std::string out;
  // A text that no expected dump contains, so a failed start cannot pass for a document without
  // heads.
  if (!BeginHeadScan(&scan, text, logicalLines, HEAD_SCAN_ALL, options, 0)) return "<no buffer>";
  for (;;) {
    int r = FindNextHead(&scan, allowYieldEvery > 0);
    // The scan keeps its place, so calling again resumes it. This test must come before the next
    // one, which would end the dump.
    if (r == HEAD_INPUT_WAITING) continue;
    if (r != HEAD_FOUND) break;
    char line[1500];
    // Without a qualifier the dot is left out too: "A" and "f" print as "A.f", an empty qualifier
    // and "f" as "f".
    bool method = scan.qualifier[0] != 0;
    snprintf(line, sizeof line, "%u\t%s\t%s%s%s\t%s\n", scan.headLine, method ? "method" : "function",
             scan.qualifier, method ? "." : "", scan.name, scan.parameters);
    out += line;
  }
  FreeHeadScan(&scan);
  return out;
}

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps CR LF pairs as they are, so that comparisons are byte for byte.
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return std::string();
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and a failure to
  // flush the last bytes also gives false.
  return fclose(f) == 0 && ok;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  size_t slash = folder.find_last_of("\\/");
  // Keeps the separator: "C:\bin\t.exe" gives "C:\bin\", to which a file name can be added
  // directly.
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// --- the lists' fixture ------------------------------------------------------------------------------------

namespace {

// Works only once the constructor has stored the fixture in host.context; the fakes that need the
// fixture go through here.
ListFixture* Of(ListHost* h) { return static_cast<ListFixture*>(h->context); }

void FakeCaret(ListHost* h, uint32_t* row, uint32_t* column) {
  *row = Of(h)->caretRow;
  *column = Of(h)->caretColumn;
}
void FakeMoveCaret(ListHost* h, uint32_t row, uint32_t column, int placement, int mode) {
  ListFixture* f = Of(h);
  // The new position is stored as well as logged, so a later FakeCaret reports it.
  f->caretRow = row;
  f->caretColumn = column;
  f->calls.push_back("move " + std::to_string(row) + " " + std::to_string(column) + " mode " + std::to_string(mode));
  (void)placement;
}
void FakeSelectRows(ListHost* h, uint32_t firstRow, uint32_t firstColumn, uint32_t endRow, uint32_t endColumn) {
  Of(h)->calls.push_back("select " + std::to_string(firstRow) + ":" + std::to_string(firstColumn) + "-" +
                         std::to_string(endRow) + ":" + std::to_string(endColumn));
}
void FakeExecute(ListHost* h, int command) { Of(h)->calls.push_back("command " + std::to_string(command)); }
int FakeInputWaiting(ListHost* h) {
  ListFixture* f = Of(h);
  // With inputEvery 0 the test stops before the count and the division, and the answer is no.
  return f->inputEvery > 0 && ++f->inputAsked % f->inputEvery == 0;
}
UINT FakeCodePage(ListHost*) { return 932; }
const char* FakeSearchString(ListHost* h) { return Of(h)->searchText.c_str(); }
int FakeMatch(ListHost* h, const char* text, int length) {
  const std::string& s = Of(h)->searchText;
  // The text is taken by its length, not up to a terminator. An empty search string is ruled out
  // first because find would match it everywhere.
  return !s.empty() && std::string(text, (size_t)length).find(s) != std::string::npos;
}
int FakeHighlightOn(ListHost* h) { return Of(h)->searchHighlight; }
int FakeAsk(ListHost* h, HWND) { return Of(h)->askAnswer; }
void FakeBeep(ListHost* h) { Of(h)->calls.push_back("beep"); }
void FakeHelp(ListHost* h, int context) { Of(h)->calls.push_back("help " + std::to_string(context)); }
void FakeSaveFlags(ListHost* h, uint32_t flags) { Of(h)->calls.push_back("flags " + std::to_string(flags)); }

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND MakeParent() {
  // A window class can be registered once per process under a name, while each fixture makes its
  // own parent.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwListTestParent";
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, L"TwListTestParent", L"", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

ListFixture::ListFixture(const char* extension, bool outline) {
  int asp = 0, php = 0, variant = 0;
  int type = BuiltinLanguageOfExtension(d.part.get(), extension, d.settings, &asp, &php, &variant);
  d.SetType(type);
  if (outline) {
    // The extension's definitions are put in first; the rescan then works on them.
    DefaultTreeWords(d.part.get(), 0, extension);
    RescanTreeWords(d.settings);
  }
  // The host holds the fixture's address, so the fixture must stay where it is.
  host.context = this;
  host.view = [](ListHost* h) -> ColorView* { return &Of(h)->d.view; };
  host.paneList = [](ListHost* h) { return Of(h)->paneList; };
  host.paneControl = [](ListHost* h) { return Of(h)->paneControl; };
  host.beepSuppressed = &beepOff;
  host.caret = FakeCaret;
  host.moveCaret = FakeMoveCaret;
  host.selectRows = FakeSelectRows;
  host.executeCommand = FakeExecute;
  host.inputWaiting = FakeInputWaiting;
  host.textCodePage = FakeCodePage;
  host.searchString = FakeSearchString;
  host.matchSearch = FakeMatch;
  host.searchHighlightOn = FakeHighlightOn;
  host.askSearchString = FakeAsk;
  host.errorBeep = FakeBeep;
  host.showHelp = FakeHelp;
  host.saveListFlags = FakeSaveFlags;
  parent = MakeParent();
  host.frame = [](ListHost* h) { return Of(h)->parent; };
  c.host = &host;
}

ListFixture::~ListFixture() {
  // The control goes before the parent, since destroying a window also destroys its children and
  // would leave this handle stale.
  if (control) DestroyWindow(control);
  FreeClistState(&c);
  if (parent) DestroyWindow(parent);
}

HWND ListFixture::Make(uint32_t flags, int ownerDrawn) {
  if (control) DestroyWindow(control);
  // Make may be called again on the same fixture: the old state is freed before it is overwritten,
  // and the host pointer, lost with it, is set anew below.
  FreeClistState(&c);
  CLIST fresh{};
  c = fresh;
  c.host = &host;
  c.flags = flags;
  InitClistState(&c);
  control = CreateClistControl(&c, parent, ownerDrawn, nullptr);
  return control;
}

int ListFixture::Build() {
  int builds = 0;
  for (;;) {
    builds++;
    RebuildClist(&c, control, inputEvery > 0);
    if (!c.pending) return builds;
    // Ends a build that never completes with -1 instead of hanging the test.
    if (builds > 100000) return -1;
  }
}

std::string ListFixture::Items() {
  std::string out;
  int n = ClistItemCount(&c, control);
  for (int i = 0; i < n; i++) {
    char text[4100];
    ClistItemText(&c, control, i, text, (int)sizeof text);
    out += text;
    out += "\n";
  }
  return out;
}

std::string ListFixture::Outline(bool regions) {
  std::string out;
  for (int i = 0; i < OutlineItemCount(&c); i++) {
    const OUTLINE_ITEM* it = OutlineItemAt(&c, i);
    char text[4100];
    OutlineItemText(&c, i, text, (int)sizeof text);
    // Four numbers of up to ten digits with their tabs and brackets take 46 characters at most.
    char head[96];
    if (regions)
      snprintf(head, sizeof head, "%u\t%u\t[%u-%u]\t", it->row + 1, it->level, it->regionStart + 1, it->regionEnd + 1);
    else
      snprintf(head, sizeof head, "%u\t%u\t", it->row + 1, it->level);
    out += head;
    out += text;
    out += "\n";
  }
  return out;
}

std::string GoldenFolder() { return ProgramFolder() + "listgolden\\"; }
