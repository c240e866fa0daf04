/*
 * Builds the caret fixture: a document, a view and a text view bound to each other, with a window
 * host that counts calls and answers from fields a test can set. The view and the text view both
 * refer to the document's text, so the helpers that replace or extend the document bind them again
 * afterwards. Base set-up comes first, because the window sizes are computed from its fonts.
 */
#include "edit/tests/CaretTestSupport.h"

#include <stdlib.h>

#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

namespace {
// The cast is unchecked: these callbacks may be installed only in a RecordingCaretHost.
RecordingCaretHost* Rec(CaretHost* h) { return static_cast<RecordingCaretHost*>(h); }
}  // namespace

RecordingCaretHost::RecordingCaretHost() {
  // Clears the base part alone, so the recording fields keep their initial values. It must come
  // before the assignments below; callbacks not assigned here, such as repaintFromRow, stay null.
  memset(static_cast<CaretHost*>(this), 0, sizeof(CaretHost));
  // The callbacks find the recorder through their argument, not a captured pointer, so they still
  // work after SetUp copies a temporary host into caretHost.
  selection = [](CaretHost* h) { return Rec(h)->selectionBits; };
  activateSelection = [](CaretHost* h, int box) {
    Rec(h)->activations++;
    Rec(h)->selectionBits = CARET_SEL_ACTIVE | (box ? CARET_SEL_BOX : 0);
  };
  cancelSelection = [](CaretHost* h, int) {
    Rec(h)->cancels++;
    Rec(h)->selectionBits = 0;
  };
  selectionFollowsCaret = [](CaretHost* h) { Rec(h)->follows++; };
  macroState = [](CaretHost* h) { return Rec(h)->macro; };
  browseMode = [](CaretHost* h) { return Rec(h)->browse; };
  errorBeep = [](CaretHost* h) { Rec(h)->beeps++; };
  messageBox = [](CaretHost* h, const char* text, UINT) {
    Rec(h)->boxes++;
    Rec(h)->lastBox = text;
    return Rec(h)->boxAnswer;
  };
  showMessageId = [](CaretHost* h, int id) { Rec(h)->messageIds.push_back(id); };
  foundLength = [](CaretHost* h) { return Rec(h)->foundBytes; };
  searchSelectsFound = [](CaretHost* h) { return Rec(h)->foundSelected; };
  // Without a colour function set by the test, every position has attribute 0.
  colorAttrAt = [](CaretHost* h, uint32_t row, int column) {
    return Rec(h)->colors ? Rec(h)->colors(row, column) : 0u;
  };
  caretPlaced = [](CaretHost* h) { Rec(h)->placed++; };
}

void CaretFixture::SetUp() {
  ViewFixture::SetUp();
  caretHost = RecordingCaretHost();
  tv = TextView();
  doc = new TestDoc();
  view->text = doc->t;
  view->textBase = doc->t->textBase;
  Window(20, 50);
  InitTextView(&tv, nullptr, doc->t, view, &caretHost);
}

void CaretFixture::TearDown() {
  delete doc;
  doc = nullptr;
  ViewFixture::TearDown();
}

void CaretFixture::Rows(const std::vector<std::string>& rows) {
  std::vector<TestLine> lines;
  std::vector<bool> continues;
  for (const std::string& r : rows) {
    bool more = !r.empty() && r.back() == '\\';
    lines.push_back({more ? r.substr(0, r.size() - 1) : r, ROW_LF});
    continues.push_back(more);
  }
  // The first appended row takes the index that was the last row's, so entry i of the list is
  // found at first + i.
  uint32_t first = doc->s->lastRow;
  doc->AppendLines(lines);
  // A row without line-end flags runs on into the next: "ab\\" and "cd" become one line on two
  // rows.
  for (size_t i = 0; i < continues.size(); i++)
    if (continues[i]) doc->s->rows[first + i].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
  doc->t->lineCacheLine = 0;
  // A last row that runs on takes "[EOF]" at its end.
  JoinEndRowToLastLine(doc->t);
  view->textBase = doc->t->textBase;
  TextViewRebase(&tv, doc->t);
}

// The host is not replaced here, so its counts carry over from the earlier document.
void CaretFixture::NewDocument() {
  delete doc;
  doc = new TestDoc();
  view->text = doc->t;
  view->textBase = doc->t->textBase;
  tv = TextView();
  InitTextView(&tv, nullptr, doc->t, view, &caretHost);
}

// Adds to the text already there; a second call extends the document.
void CaretFixture::Text(const std::string& text) {
  doc->AppendText(text);
  view->textBase = doc->t->textBase;
  TextViewRebase(&tv, doc->t);
}

void CaretFixture::NumberedLines(int nRows) {
  std::string all;
  for (int i = 1; i <= nRows; i++) all += "line " + std::to_string(i) + "\n";
  Text(all);
}

void CaretFixture::Window(int rows, int columns, bool partial) {
  ViewGeometry& g = view->geometry;
  g.visibleRows = rows;
  g.visibleColumns = columns;
  // The row count stays the same for a partial view and only the height shrinks, by half a row
  // pitch.
  g.textAreaHeight = rows * fontSet->rowPitch - (partial ? fontSet->rowPitch / 2 : 0);
  g.textAreaWidth = g.textExtent = columns * fontSet->charWidth;
}

void CaretFixture::Start(int R, int lines, int caretKeeps) {
  env().CaretKeeps = (uint16_t)caretKeeps;
  Window(R, 60);
  NumberedLines(lines);
  UpdateScrollMargins(&tv, 0);
  Put(0, 0);
}

// Sets the caret without scrolling, so a row above the top row gets a negative screen row: row 3
// under top row 10 gives -7.
void CaretFixture::Put(uint32_t row, int32_t col) {
  SetCaretRowCol(&tv, row, col);
  tv.nWantCol = tv.nDispCol;
  tv.nScreenRow = (int32_t)row - (int32_t)view->topRow;
}

std::string RowCol(uint32_t row, int32_t col) { return std::to_string(row) + ":" + std::to_string(col); }

std::string CaretFixture::At() const { return RowCol(tv.nRow, tv.nCol); }

std::string Esc(CText* text, WCHAR unit) {
  unsigned char b[4];
  EncodeEscapeForView(text, unit, b);
  // The four bytes have no terminator, so the length is passed.
  return std::string(reinterpret_cast<char*>(b), 4);
}
