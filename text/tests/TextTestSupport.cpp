#include "TextTestSupport.h"
#include "text/RowEdit.h"

TestHost::TestHost() {
  memset(static_cast<TextHost*>(this), 0, sizeof(TextHost));
  maxLine = 100000;
  showOutOfMemory = [](TextHost* h, unsigned) { static_cast<TestHost*>(h)->outOfMemory++; };
  showFileError = [](TextHost* h, const char*, DWORD, int) { static_cast<TestHost*>(h)->fileErrors++; };
  showMessage = [](TextHost* h, const char* text) {
    static_cast<TestHost*>(h)->messages++;
    static_cast<TestHost*>(h)->lastMessage = text;
  };
  postLineLimitReached = [](TextHost* h) { static_cast<TestHost*>(h)->lineLimitPosts++; };
  swapFileCountChanged = [](TextHost* h, int delta) { static_cast<TestHost*>(h)->swapDelta += delta; };
}

TestDoc::TestDoc(uint32_t cacheMax, int32_t maxLine) {
  host.cacheMax = cacheMax;
  host.maxLine = maxLine;
  TextDocumentInit(&doc, &host);
  t = &doc.text;
  s = &doc.store;
  ReserveRowTable(t);
  InitEmptyText(t);
}

TestDoc::~TestDoc() {
  FreeTextStore(t);
}

void TestDoc::AppendLines(const std::vector<TestLine>& lines) {
  for (const TestLine& line : lines) {
    uint32_t row = s->lastRow;
    SplitRow(t, row, 0, (line.ending & ROW_CR) != 0, (line.ending & ROW_LF) != 0);
    if (!line.text.empty()) InsertBytesInRow(t, row, 0, (uint32_t)line.text.size(), line.text.data());
  }
}

void TestDoc::AppendText(const std::string& text) {
  std::vector<TestLine> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back({text.substr(at, nl - at), ROW_LF});
    at = nl + 1;
  }
  AppendLines(lines);
}

void TestDoc::EndWithoutLineEnd() {
  if (s->lastRow == 0) return;
  s->rows[s->lastRow - 1].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
  t->lineCacheLine = 0;
  JoinEndRowToLastLine(t);
}

std::string TestDoc::RowText(uint32_t row) {
  static char buffer[TEXT_PAGE_BYTES];
  PeekRowBytesReset();
  int n = PeekRowBytes(t, row, buffer);
  return n < 0 ? std::string("<unreadable>") : std::string(buffer, (size_t)n);
}

std::vector<TestLine> TestDoc::Lines() {
  std::vector<TestLine> lines;
  TestLine cur{"", 0};
  PeekRowBytesReset();
  for (uint32_t r = 0; r <= s->lastRow; r++) {
    static char buffer[TEXT_PAGE_BYTES];
    int n = PeekRowBytes(t, r, buffer);
    if (r == s->lastRow) {   // the last line's text before "[EOF]"
      if (n >= 5) cur.text += std::string(buffer, (size_t)n - 5);
      break;
    }
    cur.text += n < 0 ? std::string("<unreadable>") : std::string(buffer, (size_t)n);
    uint32_t f = s->rows[r].flags;
    if (f & ROW_LINE_END) {
      cur.ending = f & (ROW_CR | ROW_LF);
      lines.push_back(cur);
      cur = TestLine{"", 0};
    }
  }
  if (!cur.text.empty()) lines.push_back({cur.text + "<no line end before [EOF]>", 0});
  return lines;
}

std::string TestDoc::Text() {
  std::string all;
  for (const TestLine& line : Lines()) all += line.text + "\n";
  return all;
}

std::string TestDoc::Check() {
  char why[300] = "";
  return TextCheckStore(t, why, sizeof why) ? std::string() : std::string(why);
}
