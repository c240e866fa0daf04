// A default filter library for the window tests: "Sort" orders the lines of a text by a
// TSV or CSV field as the column-sort parameter names it (byte 0 '0' top-down, '1'
// bottom-up; byte 6 '1' with a column, byte 7 '1' for commas, bytes 8-11 the column in
// hexadecimal), comparing the fields' bytes; lines keep their own line ends.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/ConversionFilter.h"

namespace {

std::string Field(const std::string& line, char separator, int column) {
  size_t start = 0;
  for (int i = 0; i < column; ++i) {
    size_t next = line.find(separator, start);
    if (next == std::string::npos) return "";
    start = next + 1;
  }
  size_t end = line.find_first_of(std::string(1, separator) + "\r\n", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

extern "C" {

__declspec(dllexport) HGLOBAL WINAPI Sort(HWND, const char* text, UINT, char* parameter, UINT) {
  if (strlen(parameter) < 17) return nullptr;
  const bool down = parameter[0] != '1';
  const char separator = parameter[7] == '1' ? ',' : '\t';
  const int column = parameter[6] == '1' ? (int)strtol(std::string(parameter + 8, 4).c_str(), nullptr, 16) : 0;
  std::vector<std::string> lines;
  for (const char* p = text; *p;) {
    const char* end = strchr(p, '\n');
    const size_t n = end ? (size_t)(end - p) + 1 : strlen(p);
    lines.emplace_back(p, n);
    p += n;
  }
  if (lines.empty()) return nullptr;
  const bool unended = lines.back().back() != '\n';
  const std::string ending = lines.front().size() > 1 && lines.front()[lines.front().size() - 2] == '\r' ? "\r\n" : "\n";
  if (unended) lines.back() += ending;
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return down ? Field(a, separator, column) < Field(b, separator, column)
                : Field(b, separator, column) < Field(a, separator, column);
  });
  std::string out;
  for (const std::string& line : lines) out += line;
  if (unended) out.resize(out.size() - ending.size());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, out.size() + 1);
  if (!block) return nullptr;
  char* bytes = static_cast<char*>(GlobalLock(block));
  memcpy(bytes, out.c_str(), out.size() + 1);
  GlobalUnlock(block);
  return block;
}

__declspec(dllexport) FilterEntry* WINAPI EnumTarnwickFilter(void) {
  static FilterEntry entries[2] = {
      {40, 0, "Sort", "", "Sort", 'S', 0, 1, {}},
      {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, {}},
  };
  return entries;
}
}
