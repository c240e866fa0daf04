#include "highlight/tests/ListTestSupport.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include "text/RowEdit.h"

void WrapRow(CText* text, uint32_t row, uint32_t column) {
  SplitRow(text, row, column, 0, 0);
  text->store->rows[row].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
}

namespace {
struct YieldEvery {
  int every;
  int asked = 0;
};
int AskYield(void* context) {
  YieldEvery* y = static_cast<YieldEvery*>(context);
  return ++y->asked % y->every == 0;
}
}  // namespace

std::string DumpHeads(CText* text, int logicalLines, uint32_t options, int allowYieldEvery) {
  HEAD_SCAN scan{};
  YieldEvery yield{allowYieldEvery > 0 ? allowYieldEvery : 1};
  scan.inputWaiting = AskYield;
  scan.inputContext = &yield;
  std::string out;
  if (!BeginHeadScan(&scan, text, logicalLines, HEAD_SCAN_ALL, options, 0)) return "<no buffer>";
  for (;;) {
    int r = FindNextHead(&scan, allowYieldEvery > 0);
    if (r == HEAD_INPUT_WAITING) continue;
    if (r != HEAD_FOUND) break;
    char line[1500];
    bool method = scan.qualifier[0] != 0;
    snprintf(line, sizeof line, "%u\t%s\t%s%s%s\t%s\n", scan.headLine, method ? "method" : "function",
             scan.qualifier, method ? "." : "", scan.name, scan.parameters);
    out += line;
  }
  FreeHeadScan(&scan);
  return out;
}

std::string ReadFileBytes(const std::string& path) {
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
  return fclose(f) == 0 && ok;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}
