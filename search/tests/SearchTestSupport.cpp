/*
 * Wires a search host whose callbacks find their fixture again through host.context, so the search
 * code under test runs against a real text store. A test fills the shared strings and options,
 * calls Prepare to load and compile them, then collects matches with AllDown or AllUp, and End
 * closes the run. Two carets exist side by side: the window's caretRow and caretColumn, which the
 * host callbacks use, and st->caret, from which the search loops go on. CaretAt sets both. Edits
 * arrive through ReplaceInStore, which changes a row in place or rebuilds the store from flat
 * text.
 */
#include "search/tests/SearchTestSupport.h"

#include <string.h>
#include "platform/InternalText.h"
#include "search/SearchCompile.h"
#include "search/SearchLoops.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

static SearchDoc* Of(SearchHost* h) { return static_cast<SearchDoc*>(h->context); }

// Goes from UTF-8 through UTF-16 to code page 932. The text has to fit 4096 UTF-16 units with its
// terminator.
std::string Sjis(const char* utf8) {
  WCHAR wide[4096];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 4096);
  char out[8192];
  // With a length of -1 the first call counts the closing zero in n, so n - 1 keeps it out of the
  // result. Empty input gives n = 1, the second call then returns 0, and the result is an empty
  // string.
  int m = WideCharToMultiByte(932, 0, wide, n - 1, out, sizeof out, nullptr, nullptr);
  return std::string(out, (size_t)(m > 0 ? m : 0));
}

namespace {

// The document as one text, every line end one "\n".
std::string Flat(TestDoc& d) { return d.Text(); }

uint64_t FlatOffset(TestDoc& d, uint32_t row, uint32_t column) {
  uint32_t line = row, offset = column;
  TextRowColToLineCol(d.t, &line, &offset);
  std::vector<TestLine> lines = d.Lines();
  uint64_t at = 0;
  for (uint32_t i = 1; i < line && i - 1 < lines.size(); i++) at += lines[i - 1].text.size() + 1;   // lines from 1
  return at + offset;
}

void Rebuild(TestDoc& d, const std::string& flat) {
  if (d.s->lastRow > 0) DeleteRowRange(d.t, 0, d.s->lastRow);
  d.AppendText(flat);
}

// The way back from FlatOffset. The test is ">" and not ">=", so an index equal to a line's length
// stays at the end of that line: in "ab\ncde" 2 is the end of "ab", while 4 becomes 1 on the
// second line.
void PositionOfFlat(TestDoc& d, uint64_t at, uint32_t* row, uint32_t* column) {
  std::vector<TestLine> lines = d.Lines();
  uint32_t line = 0;
  while (line < lines.size() && at > lines[line].text.size()) {
    at -= lines[line].text.size() + 1;
    line++;
  }
  uint32_t r = line + 1, c = (uint32_t)at;
  // The index ran past the last line, as 3 does when "ab" is the one line; the end of the store is
  // lastRow, column 0.
  if (line >= lines.size()) {
    *row = d.s->lastRow;
    *column = 0;
    return;
  }
  TextLineColToRowCol(d.t, &r, &c);
  *row = r;
  *column = c;
}

// Serves host.replaceText: applies the edit and writes the end of the new text back into e. The
// counters go up before anything is tried, so an edit that returns 0 is counted too.
int ReplaceInStore(SearchHost* h, SearchEdit* e) {
  SearchDoc* d = Of(h);
  d->edits++;
  if (d->undoDepth == 0) d->editsOutsideGroup++;
  CText* t = d->doc.t;
  std::string text(e->text, e->textLength);
  const bool breaks = text.find_first_of("\r\n") != std::string::npos;
  uint32_t rowLength = RowLength(&t->store->rows[e->row]);
  // The short way needs the flag, a replacement without line breaks and a range that ends inside
  // the row. In a row of 7 bytes, column 3 with length 4 qualifies, and length 5 goes the long
  // way.
  if ((e->flags & SEARCH_EDIT_IN_ROW) && !breaks && e->column + e->length <= rowLength) {
    d->inRowEdits++;
    // Deleting comes first, so the new text goes in at the same column. An empty half is skipped,
    // which lets pure deletions and pure insertions pass.
    if (e->length && !DeleteBytesInRow(t, e->row, e->column, e->length)) return 0;
    if (e->textLength && !InsertBytesInRow(t, e->row, e->column, e->textLength, e->text)) return 0;
    uint32_t r = e->row, c = e->column;
    AdvanceBytePosition(t, &r, &c, e->textLength);
    e->endRow = r;
    e->endColumn = c;
    return 1;
  }
  // Any other edit: the text is spliced and the store built again.
  std::string flat = Flat(d->doc);
  // Must be worked out before Rebuild, while the row and column still refer to the old store.
  uint64_t at = FlatOffset(d->doc, e->row, e->column);
  std::string normal;
  // Line ends become "\n" to match the flat text: "a\r\nb\rc" turns into "a\nb\nc". Going byte by
  // byte cannot split a double-byte character here, as trail bytes of code page 932 start at 0x40.
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\r') {
      normal += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') i++;
    } else {
      normal += text[i];
    }
  }
  flat.replace((size_t)at, e->length, normal);
  Rebuild(d->doc, flat);
  // The end is measured with normal.size(), not e->textLength, because each "\r\n" has shrunk by
  // one byte.
  PositionOfFlat(d->doc, at + normal.size(), &e->endRow, &e->endColumn);
  return 1;
}

}  // namespace

SearchDoc::SearchDoc() {
  CText* t = doc.t;
  // Code page and double-byte mode are set before the two tables are built, since the builders get
  // nothing but t.
  t->layout.codePage = 932;
  t->layout.doubleByteMode = 1;
  InitByteClassTable(t);
  InitLeadByteTable(t);
  memset(&options, 0, sizeof options);
  memset(&ex, 0, sizeof ex);
  ex.highlightSearch = 1;
  ex.grepBackup = 1;
  memset(searchW, 0, sizeof searchW);
  memset(replaceW, 0, sizeof replaceW);
  // Cleared before the first assignment; a callback that is not set below stays null.
  memset(&host, 0, sizeof host);
  host.context = this;
  text = t;
  host.document = [](SearchHost* h) { return Of(h)->text; };
  host.colours = [](SearchHost* h) { return Of(h)->colours; };
  host.codePage = [](SearchHost*) -> UINT { return 932; };
  host.frame = [](SearchHost* h) { return Of(h)->frame; };
  host.windowState = [](SearchHost* h) { return Of(h)->windowState; };
  SearchSettingsDefaults(&host.settings);
  host.settings.notFoundPrompt = 1;
  host.shared.options = &options;
  host.shared.ex = &ex;
  host.shared.searchW = searchW;
  host.shared.replaceW = replaceW;
  host.shared.findDialogOpen = &findDialogOpen;
  host.shared.grepFullPath = &grepFullPath;
  host.shared.limitToSelection = &limitToSelection;
  host.shared.macroState = &macroState;
  host.shared.linkStartWindow = &linkStart;
  host.shared.linkNextWindow = &linkNext;
  host.getCaret = [](SearchHost* h, uint32_t* row, uint32_t* column) {
    *row = Of(h)->caretRow;
    *column = Of(h)->caretColumn;
  };
  // Moves the window's caret and leaves st->caret alone. The old selection is dropped in any case,
  // and a new one, running length bytes on from the caret, is made when both selectKind and length
  // are nonzero.
  host.moveCaret = [](SearchHost* h, uint32_t row, uint32_t column, int, int selectKind, uint32_t length, int) {
    SearchDoc* d = Of(h);
    d->caretRow = row;
    d->caretColumn = column;
    d->lastSelectKind = selectKind;
    d->lastSelectLength = length;
    d->caretMoves++;
    d->selection = {};
    if (selectKind && length) {
      uint32_t r = row, c = column;
      AdvanceBytePosition(d->doc.t, &r, &c, length);
      d->selection = {1, 0, row, column, r, c, 0, 0};
    }
  };
  host.getSelection = [](SearchHost* h, SearchSelection* out) { *out = Of(h)->selection; };
  host.cancelSelection = [](SearchHost* h, int) { Of(h)->selection = {}; };
  host.isReadOnly = [](SearchHost* h) { return Of(h)->readOnly; };
  host.checkEditable = [](SearchHost* h) { return Of(h)->readOnly ? 0 : 1; };
  host.replaceText = ReplaceInStore;
  host.beginUndoGroup = [](SearchHost* h) {
    SearchDoc* d = Of(h);
    // Nested calls count as one group: begin, begin, end, end leaves undoGroups at 1 and
    // maxUndoDepth at 2.
    if (d->undoDepth++ == 0) d->undoGroups++;
    if (d->undoDepth > d->maxUndoDepth) d->maxUndoDepth = d->undoDepth;
  };
  host.endUndoGroup = [](SearchHost* h) { Of(h)->undoDepth--; };
  host.messageBox = [](SearchHost* h, const char* text, const char* caption, UINT flags) {
    SearchDoc* d = Of(h);
    d->boxes.push_back({text ? text : "", caption ? caption : "", flags});
    // Queued answers are used up from the front, then boxAnswer serves every further box.
    if (!d->boxAnswers.empty()) {
      int a = d->boxAnswers.front();
      d->boxAnswers.erase(d->boxAnswers.begin());
      return a;
    }
    return d->boxAnswer;
  };
  host.beep = [](SearchHost* h) { Of(h)->beeps++; };
  // The clock stands still, so the time between two ticks is 0.
  host.tick = [](SearchHost*) -> DWORD { return 1000; };
  host.record = [](SearchHost* h, int kind, uint32_t value) { Of(h)->records.push_back({kind, value}); };
  host.setTitle = [](SearchHost* h, const char* text) { Of(h)->titles.push_back(text); };
  host.runFindDialog = [](SearchHost* h, SEARCH_STATE* s, int, int, HWND) {
    return Of(h)->findDialog ? Of(h)->findDialog(s) : 0;
  };
  host.runReplaceDialog = [](SearchHost* h, SEARCH_STATE* s) {
    return Of(h)->replaceDialog ? Of(h)->replaceDialog(s) : 0;
  };
  host.runReplacePrompt = [](SearchHost* h, SEARCH_STATE* s) {
    return Of(h)->replacePrompt ? Of(h)->replacePrompt(s) : 2;
  };
  host.addHistory = [](SearchHost* h, int replace, const char* text) { Of(h)->history.push_back({replace, text}); };
  // The state is made last because InitSearchState is handed the host, which has to be filled by
  // then.
  st = new SEARCH_STATE;
  InitSearchState(st, &host, nullptr);
}

SearchDoc::~SearchDoc() {
  // The run is closed while the state it belongs to still exists.
  End();
  FreeSearchState(st);
  delete st;
}

static void ToWide(const std::string& text, uint16_t* out) {
  WCHAR wide[SEARCH_SHARED_UNITS * 2];
  int n = DecodeInternalCp(932, wide, text.data(), (int)text.size(), nullptr) / 2;
  // Cut to leave room for the terminator in the shared array; the local buffer is twice as large.
  if (n > SEARCH_SHARED_UNITS - 1) n = SEARCH_SHARED_UNITS - 1;
  memcpy(out, wide, (size_t)n * 2);
  out[n] = 0;
}

void SearchDoc::Find(const std::string& text) { ToWide(text, searchW); }
void SearchDoc::Replace(const std::string& text) { ToWide(text, replaceW); }

void SearchDoc::Options(int regex, int caseSensitive, int wholeWord, int fuzzy) {
  options.regex = (uint8_t)regex;
  options.caseSensitive = (uint8_t)caseSensitive;
  options.wholeWord = (uint8_t)wholeWord;
  options.fuzzy = (uint8_t)fuzzy;
}

void SearchDoc::CaretAt(uint32_t line, uint32_t offset) {
  line++;   // the store counts lines from 1
  TextLineColToRowCol(doc.t, &line, &offset);
  caretRow = line;
  caretColumn = offset;
  st->caret.row = line;
  st->caret.column = offset;
}

// Reads the window's caret, so steps that AllDown makes in st->caret do not show here.
std::pair<uint32_t, uint32_t> SearchDoc::Caret() {
  uint32_t r = caretRow, c = caretColumn;
  TextRowColToLineCol(doc.t, &r, &c);
  return {r - 1, c};
}

void SearchDoc::Select(uint32_t line1, uint32_t offset1, uint32_t line2, uint32_t offset2) {
  line1++;
  line2++;
  TextLineColToRowCol(doc.t, &line1, &offset1);
  TextLineColToRowCol(doc.t, &line2, &offset2);
  selection = {1, 0, line1, offset1, line2, offset2, 0, 0};
}

// The options are loaded before folding and compiling, which work on the state. May be called
// again after a change of string or options: the search is compiled anew, but the buffers are
// begun once until End. They are begun even when the compile fails.
int SearchDoc::Prepare() {
  LoadSearchOptions(st);
  FoldSearchString(st);
  int r = CompileSearch(st, st->regex, st->fuzzy, 932, 0);
  if (!began) {
    BeginSearchBuffers(st);
    began = 1;
  }
  return r;
}

void SearchDoc::End() {
  if (began) EndSearchBuffers(st);
  // Clearing the flag makes a second End, such as the destructor's, do nothing.
  began = 0;
}

std::vector<std::vector<uint32_t>> SearchDoc::AllDown(int limit) {
  std::vector<std::vector<uint32_t>> out;
  while ((int)out.size() < limit && SearchDown(st)) {
    uint32_t r = st->caret.row, c = st->caret.column;
    TextRowColToLineCol(doc.t, &r, &c);
    out.push_back({r - 1, c, st->foundLength});
    uint32_t before = st->caret.row, beforeColumn = st->caret.column;
    AdvanceBytePosition(doc.t, &st->caret.row, &st->caret.column, st->foundLength);
    // An empty match, or one that did not move the caret, would be found again at the same place
    // until the limit; one step right gets past it, and where no step is possible the list ends.
    if (st->foundLength == 0 || (st->caret.row == before && st->caret.column == beforeColumn))
      if (!SearchStepRight(st, &st->caret.row, &st->caret.column)) break;
  }
  return out;
}

// No stepping here, unlike AllDown: the next SearchUp simply goes on from where the last one left
// the caret.
std::vector<std::vector<uint32_t>> SearchDoc::AllUp(int limit) {
  std::vector<std::vector<uint32_t>> out;
  while ((int)out.size() < limit && SearchUp(st)) {
    uint32_t r = st->caret.row, c = st->caret.column;
    TextRowColToLineCol(doc.t, &r, &c);
    out.push_back({r - 1, c, st->foundLength});
  }
  return out;
}
