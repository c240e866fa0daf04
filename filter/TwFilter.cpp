// The default filter library: the conversions the editor's menus and keys run over the
// selected text by name. Indent and UnIndent take the editor's own text (bytes of the
// document's code page with 4-byte escapes led by 0x1A for what the code page lacks) and
// work on whole lines; the others take UTF-16.
//
// Parameters the editor passes: Indent, UnIndent, ToSpace and ToTab the tab width in
// digits, followed by "s" when an indent is made of spaces ("4s"); an empty parameter
// means width 8 and tabs. Sort: its first character '1' sorts downwards.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/ConversionFilter.h"

namespace {

struct TabParameter {
  int width;
  bool spaces;
};

TabParameter ReadTabParameter(const char* parameter) {
  TabParameter t = {8, false};
  if (!parameter) return t;
  const int width = atoi(parameter);
  if (width > 0 && width <= 64) t.width = width;
  t.spaces = strchr(parameter, 's') != nullptr;
  return t;
}

HGLOBAL BytesBlock(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return nullptr;
  char* out = static_cast<char*>(GlobalLock(block));
  memcpy(out, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

HGLOBAL WideBlock(const std::wstring& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (!block) return nullptr;
  WCHAR* out = static_cast<WCHAR*>(GlobalLock(block));
  memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  GlobalUnlock(block);
  return block;
}

// One line of a text: its characters and the line end after them (CR, LF, CR LF or none).
template <typename String>
struct Line {
  String body, end;
};

// Splits at line ends. An escape (0x1A and three bytes) is one unit: its bytes may look
// like a line end.
template <typename String>
std::vector<Line<String>> SplitLines(const String& text, bool escapes) {
  std::vector<Line<String>> lines;
  Line<String> line;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = text[i];
    if (escapes && c == 0x1A && i + 3 < text.size()) {
      line.body.append(text, i, 4);
      i += 3;
      continue;
    }
    if (c == '\r' || c == '\n') {
      line.end.push_back(c);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') line.end.push_back(text[++i]);
      lines.push_back(line);
      line = Line<String>();
      continue;
    }
    line.body.push_back(c);
  }
  if (!line.body.empty()) lines.push_back(line);
  return lines;
}

template <typename String>
String JoinLines(const std::vector<Line<String>>& lines) {
  String out;
  for (const Line<String>& l : lines) out += l.body + l.end;
  return out;
}

// Columns a UTF-16 unit takes: two for what the Japanese code page writes in two bytes.
int UnitColumns(WCHAR unit) {
  if (unit < 0x80) return 1;
  if (unit >= 0xFF61 && unit <= 0xFF9F) return 1;   // half-width katakana
  if (unit >= 0xD800 && unit <= 0xDFFF) return 1;   // each half of a pair: two in all
  char bytes[4];
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, sizeof bytes, nullptr, &lost);
  return n == 2 || lost ? 2 : 1;
}

std::wstring MapWith(const WCHAR* text, DWORD flags) {
  const int n = static_cast<int>(wcslen(text));
  if (n == 0) return std::wstring();
  const int need = LCMapStringW(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT), flags, text, n,
                                nullptr, 0);
  if (need <= 0) return std::wstring(text);
  std::wstring out(static_cast<size_t>(need), L'\0');
  LCMapStringW(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT), flags, text, n, &out[0], need);
  return out;
}

bool IsFullWidthKatakana(WCHAR c) { return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || c == 0x30FB || c == 0x309B || c == 0x309C; }
bool IsHalfWidthKatakana(WCHAR c) { return c >= 0xFF61 && c <= 0xFF9F; }

// Maps the runs of units that pass `take` with flags and leaves the rest.
template <typename Take>
std::wstring MapRuns(const WCHAR* text, DWORD flags, Take take) {
  std::wstring out, run;
  for (const WCHAR* p = text;; ++p) {
    if (*p && take(*p)) {
      run.push_back(*p);
      continue;
    }
    if (!run.empty()) out += MapWith(run.c_str(), flags), run.clear();
    if (!*p) break;
    out.push_back(*p);
  }
  return out;
}

// The field COLUMN (0-based) of a line, fields parted by SEPARATOR.
std::wstring FieldOf(const std::wstring& line, WCHAR separator, int column) {
  size_t start = 0;
  for (int i = 0; i < column; ++i) {
    const size_t next = line.find(separator, start);
    if (next == std::wstring::npos) return std::wstring();
    start = next + 1;
  }
  const size_t end = line.find(separator, start);
  return line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI TarnwickFilterGetVersion(void) { return 0x10004; }

__declspec(dllexport) HGLOBAL WINAPI Indent(HWND, const char* text, UINT, char* parameter, UINT) {
  const TabParameter tab = ReadTabParameter(parameter);
  const std::string unit = tab.spaces ? std::string(static_cast<size_t>(tab.width), ' ') : std::string("\t");
  std::vector<Line<std::string>> lines = SplitLines(std::string(text), true);
  // An empty line stays empty: an indent there would only be trailing blanks.
  for (Line<std::string>& l : lines)
    if (!l.body.empty()) l.body.insert(0, unit);
  return BytesBlock(JoinLines(lines));
}

__declspec(dllexport) HGLOBAL WINAPI UnIndent(HWND, const char* text, UINT, char* parameter, UINT) {
  const TabParameter tab = ReadTabParameter(parameter);
  std::vector<Line<std::string>> lines = SplitLines(std::string(text), true);
  bool changed = false;
  for (Line<std::string>& l : lines) {
    // One level: a tab, or blanks up to the width (a tab among them ends the level).
    size_t cut = 0;
    int column = 0;
    while (cut < l.body.size() && column < tab.width) {
      if (l.body[cut] == '\t') {
        ++cut;
        break;
      }
      if (l.body[cut] != ' ') break;
      ++cut, ++column;
    }
    if (cut) l.body.erase(0, cut), changed = true;
  }
  // Nothing to take away: the editor then knows the filter did nothing.
  return changed ? BytesBlock(JoinLines(lines)) : nullptr;
}

__declspec(dllexport) HGLOBAL WINAPI ToSpace(HWND, const WCHAR* text, char* parameter, UINT) {
  const TabParameter tab = ReadTabParameter(parameter);
  std::vector<Line<std::wstring>> lines = SplitLines(std::wstring(text), false);
  for (Line<std::wstring>& l : lines) {
    std::wstring out;
    int column = 0;
    for (WCHAR c : l.body) {
      if (c == L'\t') {
        const int n = tab.width - column % tab.width;
        out.append(static_cast<size_t>(n), L' ');
        column += n;
      } else {
        out.push_back(c);
        column += UnitColumns(c);
      }
    }
    l.body = out;
  }
  return WideBlock(JoinLines(lines));
}

// Runs of blanks that reach a tab stop become tabs; a single blank stays a blank.
__declspec(dllexport) HGLOBAL WINAPI ToTab(HWND, const WCHAR* text, char* parameter, UINT) {
  const TabParameter tab = ReadTabParameter(parameter);
  std::vector<Line<std::wstring>> lines = SplitLines(std::wstring(text), false);
  for (Line<std::wstring>& l : lines) {
    std::wstring out;
    int column = 0, blanks = 0;
    for (WCHAR c : l.body) {
      if (c == L' ') {
        ++blanks, ++column;
        if (column % tab.width == 0) {
          out.push_back(blanks > 1 ? L'\t' : L' ');
          blanks = 0;
        }
        continue;
      }
      out.append(static_cast<size_t>(blanks), L' ');
      blanks = 0;
      if (c == L'\t') column += tab.width - column % tab.width;
      else column += UnitColumns(c);
      out.push_back(c);
    }
    out.append(static_cast<size_t>(blanks), L' ');
    l.body = out;
  }
  return WideBlock(JoinLines(lines));
}

__declspec(dllexport) HGLOBAL WINAPI ToUpper(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapWith(text, LCMAP_UPPERCASE));
}
__declspec(dllexport) HGLOBAL WINAPI ToLower(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapWith(text, LCMAP_LOWERCASE));
}
__declspec(dllexport) HGLOBAL WINAPI ToHankaku(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapWith(text, LCMAP_HALFWIDTH));
}
__declspec(dllexport) HGLOBAL WINAPI ToZenkakuHira(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapWith(text, LCMAP_FULLWIDTH | LCMAP_HIRAGANA));
}
__declspec(dllexport) HGLOBAL WINAPI ToZenkakuKata(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapWith(text, LCMAP_FULLWIDTH | LCMAP_KATAKANA));
}
// Letters, digits, signs and the blank only.
__declspec(dllexport) HGLOBAL WINAPI ToHankakuAlnum(HWND, const WCHAR* text, char*, UINT) {
  std::wstring out(text);
  for (WCHAR& c : out) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<WCHAR>(c - 0xFEE0);
    else if (c == 0x3000) c = L' ';
  }
  return WideBlock(out);
}
__declspec(dllexport) HGLOBAL WINAPI ToZenkakuAlnum(HWND, const WCHAR* text, char*, UINT) {
  std::wstring out(text);
  for (WCHAR& c : out) {
    if (c >= 0x21 && c <= 0x7E) c = static_cast<WCHAR>(c + 0xFEE0);
    else if (c == L' ') c = 0x3000;
  }
  return WideBlock(out);
}
__declspec(dllexport) HGLOBAL WINAPI ToHankakuKataOnly(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapRuns(text, LCMAP_HALFWIDTH, IsFullWidthKatakana));
}
__declspec(dllexport) HGLOBAL WINAPI ToZenkakuKataOnly(HWND, const WCHAR* text, char*, UINT) {
  return WideBlock(MapRuns(text, LCMAP_FULLWIDTH | LCMAP_KATAKANA, IsHalfWidthKatakana));
}

// The lines in the order of the user's locale; each position keeps its own line end, so a
// last line without one stays without one. The editor's column sort passes the column
// form of the parameter (at least 12 characters): byte 6 '1' when a column is named,
// byte 7 '1' when fields are parted by commas (else tabs), bytes 8-11 the column in
// hexadecimal; without a named column the first field orders the lines.
__declspec(dllexport) HGLOBAL WINAPI Sort(HWND, const WCHAR* text, char* parameter, UINT) {
  std::vector<Line<std::wstring>> lines = SplitLines(std::wstring(text), false);
  const bool down = parameter && parameter[0] == '1';
  const bool byField = parameter && strlen(parameter) >= 12;
  const WCHAR separator = byField && parameter[7] == '1' ? L',' : L'\t';
  int column = 0;
  if (byField && parameter[6] == '1') column = static_cast<int>(strtol(std::string(parameter + 8, 4).c_str(), nullptr, 16));
  std::vector<std::wstring> bodies, keys;
  for (const Line<std::wstring>& l : lines) bodies.push_back(l.body);
  std::vector<size_t> order(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    order[i] = i;
    keys.push_back(byField ? FieldOf(bodies[i], separator, column) : bodies[i]);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int compared = CompareStringW(LOCALE_USER_DEFAULT, 0, keys[a].c_str(), -1, keys[b].c_str(), -1) - CSTR_EQUAL;
    return down ? compared > 0 : compared < 0;
  });
  for (size_t i = 0; i < lines.size(); ++i) lines[i].body = bodies[order[i]];
  return WideBlock(JoinLines(lines));
}

__declspec(dllexport) FilterEntry* WINAPI EnumTarnwickFilter(void) {
  // exportName, second text, menu text, accelerator, whole lines, code-page text.
  static FilterEntry entries[] = {
      {40, 0, "Indent", "", "Indent", 'I', 1, 1, {}},
      {40, 0, "UnIndent", "", "Unindent", 'N', 1, 1, {}},
      {40, 0, "ToSpace", "", "Tab -> Space", 'S', 1, 0, {}},
      {40, 0, "ToTab", "", "Space -> Tab", 'T', 1, 0, {}},
      {40, 0, "ToUpper", "", "Upper case", 'U', 0, 0, {}},
      {40, 0, "ToLower", "", "Lower case", 'L', 0, 0, {}},
      {40, 0, "ToHankaku", "", "Hankaku", 'H', 0, 0, {}},
      {40, 0, "ToZenkakuHira", "", "Zenkaku hiragana", 'Z', 0, 0, {}},
      {40, 0, "ToZenkakuKata", "", "Zenkaku katakana", 'K', 0, 0, {}},
      {40, 0, "ToHankakuAlnum", "", "Hankaku alphabet", 'A', 0, 0, {}},
      {40, 0, "ToZenkakuAlnum", "", "Zenkaku alphabet", 'B', 0, 0, {}},
      {40, 0, "ToHankakuKataOnly", "", "Hankaku katakana only", 'C', 0, 0, {}},
      {40, 0, "ToZenkakuKataOnly", "", "Zenkaku katakana only", 'D', 0, 0, {}},
      {40, 0, "Sort", "", "Sort...", 'O', 1, 0, {}},
      {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, {}},
  };
  return entries;
}
}
