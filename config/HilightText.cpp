#include "config/HilightText.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <new>
#include <string>
#include "config/Colors.h"
#include "config/SettingsAccessors.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/WideApi.h"

static char g_setupProgramForTest[MAX_PATH];

namespace {

// Every text the reader and the writer build takes the checked allocator; a request
// refused throws std::bad_alloc, which the entry points below catch.
using Text = std::basic_string<char, std::char_traits<char>, CheckedStdAllocator<char>>;

constexpr int PREPROCESSOR_BUFFER = 16 * 1024;

enum Section {
  SEC_WORDS, SEC_COLORS, SEC_COLORS_EX, SEC_MULTI, SEC_TREE, SEC_DEFINES, SEC_DEFINES_INVALID, SEC_IFVALUE,
  SEC_IFVALUE_INVALID, SEC_IGNORED
};

struct SectionName {
  const char* header;
  Section section;
};
const SectionName kSections[] = {
    {"<HilightWord>", SEC_WORDS},       {"<ColorSet>", SEC_COLORS},
    {"<ColorSetEx>", SEC_COLORS_EX},    {"<HilightMulti>", SEC_MULTI},
    {"<TreeWord>", SEC_TREE},           {"<Defines>", SEC_DEFINES},
    {"<DefinesInvalid>", SEC_DEFINES_INVALID}, {"<Ifvalue>", SEC_IFVALUE},
    {"<IfvalueInvalid>", SEC_IFVALUE_INVALID},
};
const char* const kPreprocessorHeaders[4] = {"<Defines>", "<DefinesInvalid>", "<Ifvalue>", "<IfvalueInvalid>"};

uint32_t SectionBit(Section s) {
  switch (s) {
    case SEC_WORDS: return HILIGHT_WORDS;
    case SEC_COLORS:
    case SEC_COLORS_EX: return HILIGHT_COLORS;
    case SEC_MULTI: return HILIGHT_MULTI;
    case SEC_TREE: return HILIGHT_TREE;
    case SEC_IGNORED: return 0;
    default: return HILIGHT_PREPROCESSOR;
  }
}

bool NoCaseEqual(const char* a, const char* b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

bool NoCasePrefix(const char* text, const char* prefix) {
  size_t n = strlen(prefix);
  return strlen(text) >= n &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text, (int)n, prefix, (int)n) == CSTR_EQUAL;
}

bool IsLead(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

// A number: blanks skipped, "0x"/"0X" and hexadecimal digits, else decimal digits.
uint32_t ParseNumber(const char*& p) {
  while (*p == ' ' || *p == '\t') p++;
  uint32_t v = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    for (;; p++) {
      int d = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
              : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + (uint32_t)d;
    }
  } else {
    while (*p >= '0' && *p <= '9') v = v * 10 + (uint32_t)(*p++ - '0');
  }
  return v;
}

// A hexadecimal field up to the next comma or the line end; other characters are skipped.
uint32_t HexField(const char*& p) {
  uint32_t v = 0;
  for (; *p && *p != ','; p++) {
    int d = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
            : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
    if (d >= 0) v = v * 16 + (uint32_t)d;
  }
  if (*p == ',') p++;
  return v;
}

// A quoted text: one optional opening quote, then up to the next unescaped quote or
// the line end; a backslash takes the next character literally.
Text QuotedField(const char*& p) {
  Text out;
  if (*p == '"') p++;
  while (*p && *p != '"') {
    unsigned char c = (unsigned char)*p;
    if (IsLead(c) && p[1]) {
      out.push_back(*p++);
      out.push_back(*p++);
    } else if (c == '\\' && p[1]) {
      p++;
      if (IsLead((unsigned char)*p) && p[1]) out.push_back(*p++);
      out.push_back(*p++);
    } else {
      out.push_back(*p++);
    }
  }
  return out;
}

void SkipQuoteAndComma(const char*& p) {
  if (*p == '"') p++;
  if (*p == ',') p++;
}

Text Escaped(const char* text, int length) {
  Text out;
  for (int i = 0; i < length; i++) {
    unsigned char c = (unsigned char)text[i];
    if (IsLead(c) && i + 1 < length) {
      out.push_back(text[i++]);
      out.push_back(text[i]);
      continue;
    }
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back((char)c);
  }
  return out;
}

// The input as lines: a line ends at CR or LF, and every byte below 0x21 after a line
// end is skipped. A line above the limit ends the input.
class LineSource {
 public:
  LineSource(HANDLE file, const char* data, int length) : file_(file), data_(data), length_(length) {}
  bool Next(Text* line) {
    line->clear();
    if (!first_) {
      int c;
      while ((c = Peek()) >= 0 && c < 0x21) Take();
    }
    first_ = false;
    if (Peek() < 0) return false;
    int c;
    while ((c = Peek()) >= 0 && c != '\r' && c != '\n') {
      if ((int)line->size() >= HILIGHT_LINE_LIMIT) return false;
      line->push_back((char)Take());
    }
    if (c >= 0) Take();
    return true;
  }

 private:
  int Peek() {
    if (data_) return pos_ < length_ ? (unsigned char)data_[pos_] : -1;
    if (pos_ == filled_) {
      DWORD got = 0;
      if (!file_ || !ReadFile(file_, buffer_, sizeof(buffer_), &got, nullptr) || got == 0) return -1;
      filled_ = (int)got;
      pos_ = 0;
    }
    return (unsigned char)buffer_[pos_];
  }
  int Take() {
    int c = Peek();
    if (c >= 0) pos_++;
    return c;
  }
  HANDLE file_;
  const char* data_;
  int length_;
  int pos_ = 0, filled_ = 0;
  bool first_ = true;
  char buffer_[4096];
};

// Block form of a preprocessor list: items separated by zero bytes, an empty item last.
// Throws std::bad_alloc with the block left empty.
void BufferToBlock(const Text& text, SizedBlock* block) {
  if (block->data) block->data = static_cast<char*>(TW_FREE(block->data));
  block->size = 0;
  Text out;
  size_t i = 0;
  while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) i++;
  for (; i < text.size(); i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(0);
      while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) i++;
    } else {
      out.push_back((char)c);
      if (IsLead(c) && i + 1 < text.size()) out.push_back(text[++i]);
    }
  }
  if (out.empty()) return;
  if (out.back() != 0) out.push_back(0);
  out.push_back(0);
  block->data = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)out.size()));
  if (!block->data) throw std::bad_alloc();
  memcpy(block->data, out.data(), out.size());
  block->size = (uint32_t)out.size();
}

}  // namespace

// --- line forms -------------------------------------------------------------------------------

int ParseMultiLine(const char* line, uint8_t* entry) try {
  const char* p = line;
  uint32_t option1 = HexField(p), option2 = HexField(p), repeat = HexField(p), reserved = HexField(p);
  uint32_t startOptions = HexField(p);
  Text start = QuotedField(p);
  SkipQuoteAndComma(p);
  uint32_t endOptions = HexField(p);
  Text end = QuotedField(p);
  if (12 + 2 * 13 + start.size() + end.size() + 2 > (size_t)HILIGHT_ENTRY_BUFFER) return 0;
  int size = BuildMultiEntry(entry, (uint16_t)option1, option2, start.c_str(), startOptions, end.c_str(), endOptions);
  entry[MULTI_END_REPEAT] = (uint8_t)repeat;
  entry[MULTI_RESERVED_ESCAPE] = (uint8_t)reserved;
  return size;
} catch (const std::bad_alloc&) {
  return 0;
}

void FormatMultiLine(const uint8_t* entry, char* line, int size) try {
  const uint8_t* start = entry + MULTI_START;
  const uint8_t* end = start + EntryGet16(start + PART_SIZE);
  Text s1 = Escaped(reinterpret_cast<const char*>(start + PART_TEXT), EntryGet16(start + PART_LENGTH));
  Text s2 = Escaped(reinterpret_cast<const char*>(end + PART_TEXT), EntryGet16(end + PART_LENGTH));
  snprintf(line, size, "%04X,%08X,%02X,%02X,%08X,\"%s\",%08X,\"%s\"", EntryGet16(entry + MULTI_OPTION1),
           EntryGet32(entry + MULTI_OPTION2), entry[MULTI_END_REPEAT], entry[MULTI_RESERVED_ESCAPE],
           EntryGet32(start + PART_OPTIONS), s1.c_str(), EntryGet32(end + PART_OPTIONS), s2.c_str());
} catch (const std::bad_alloc&) {
  if (size > 0) line[0] = 0;
}

int ParseTreeLine(const char* line, uint8_t* entry) try {
  const char* p = line;
  uint32_t level = HexField(p), kind = HexField(p), third = HexField(p), flags = HexField(p), flags2 = HexField(p);
  Text t1 = QuotedField(p);
  SkipQuoteAndComma(p);
  Text t2 = QuotedField(p);
  if (30 + t1.size() + t2.size() > (size_t)HILIGHT_ENTRY_BUFFER) return 0;
  int size = BuildTreeEntry(entry, (int)level, (int)kind, flags, flags2, t1.c_str(), t2.c_str());
  entry[TREE_THIRD] = (uint8_t)third;
  entry[TREE_THIRD + 1] = (uint8_t)(third >> 8);
  return size;
} catch (const std::bad_alloc&) {
  return 0;
}

void FormatTreeLine(const uint8_t* entry, char* line, int size) try {
  int n1 = EntryGet16(entry + TREE_LEN1), n2 = EntryGet16(entry + TREE_LEN2);
  Text t1 = Escaped(reinterpret_cast<const char*>(entry + TREE_TEXT1), n1);
  Text t2 = Escaped(reinterpret_cast<const char*>(entry + TREE_TEXT1 + n1 + 1), n2);
  snprintf(line, size, "%04X,%04X,%04X,%08X,%08X,\"%s\",\"%s\"", EntryGet16(entry + TREE_LEVEL),
           EntryGet16(entry + TREE_KIND), EntryGet16(entry + TREE_THIRD), EntryGet32(entry + TREE_FLAGS),
           EntryGet32(entry + TREE_FLAGS2), t1.c_str(), t2.c_str());
} catch (const std::bad_alloc&) {
  if (size > 0) line[0] = 0;
}

// --- reading --------------------------------------------------------------------------------------

namespace {

// What one read has done so far: the lists it emptied (a list is emptied by its section's
// first line, and only then), whether colours or preprocessor lists came, and the
// preprocessor texts gathered for the end of the read.
struct HilightRead {
  SettingsPart* part;
  ConfigFields& c;
  bool check;
  int* result;
  bool wordsCleared = false, multiCleared = false, treeCleared = false, colours = false;
  bool preprocessor = false;
  Text buffers[4];
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
};

// A keyword line "attribute,word". Answers false for a line without comma, which ends
// the read.
bool ReadWordLine(HilightRead& read, const char* line, const char* name, int rememberName) {
  SettingsRecord* r = &read.part->live;
  if (!read.check && !read.wordsCleared) {
    ClearHilightWords(read.part);
    if (rememberName) {
      if (read.c.HilightMode == 2) read.c.HilightMode = 0;
      snprintf(r->HilightFileName, sizeof(r->HilightFileName), "%s", name ? name : "");
      r->hilightFileByte = 0;
    }
  }
  read.wordsCleared = true;
  // The attribute stands right at the line start: a blank before it is no digit.
  const char* p = line;
  uint32_t attribute = (*p == ' ' || *p == '\t') ? 0 : ParseNumber(p) & 0xFFFF;
  if (*p != ',') {
    if (!read.check) *read.result |= HILIGHT_NO_COMMA;
    return false;
  }
  p++;
  Text word = p;
  if (attribute & 8) {
    if (attribute & 16) {
      // Lower-case outside backslash escapes and double-byte characters.
      for (size_t i = 0; i < word.size(); i++) {
        unsigned char ch = (unsigned char)word[i];
        if (IsLead(ch) && i + 1 < word.size()) i++;
        else if (ch == '\\') i++;
        else if (ch >= 'A' && ch <= 'Z') word[i] = (char)(ch + 32);
      }
    } else {
      LowerCaseText(&word[0]);
    }
  }
  int stored = (attribute & 0x100) ? ((attribute & 0xFC) | 2) : ((attribute & 0xFF) | 1);
  if (!read.check && !AddHilightWord(read.part, stored, word.c_str()) && read.part->ListOverflow)
    *read.result |= HILIGHT_LIST_FULL;
  return true;
}

// A colour line "[entry][part]:value"; part 0 is the text, 1 the back, 2 the style.
void ReadColorLine(HilightRead& read, const char* line) {
  const char* p = line;
  int index[2] = {0, 0};
  for (int k = 0; k < 2; k++) {
    if (*p == '[') p++;
    index[k] = 0;
    while (*p >= '0' && *p <= '9') index[k] = index[k] * 10 + (*p++ - '0');
    if (*p == ']') p++;
  }
  if (*p == ':') p++;
  uint32_t value = ParseNumber(p);
  if (!read.check && index[0] >= 0 && index[0] < COLOR_TABLE_ENTRIES && index[1] >= 0 && index[1] <= 2) {
    ColorEntry& e = read.c.Colors[index[0]];
    (index[1] == 0 ? e.text : index[1] == 1 ? e.back : e.style) = value;
  }
  read.colours = true;
}

// A line of the extra colours, "name:value".
void ReadColorExLine(HilightRead& read, const char* line) {
  struct Extra {
    const char* name;
    uint32_t* field;
  } const extras[] = {{"CurLineColorEx", &read.c.CurLineColorEx},
                      {"RulerColorEx", &read.c.RulerColorEx},
                      {"RulerBackEx", &read.c.RulerBackEx}};
  for (const Extra& x : extras) {
    if (!NoCasePrefix(line, x.name)) continue;
    const char* p = line + strlen(x.name);
    while (*p == ' ' || *p == '\t') p++;
    if (*p == ':') p++;
    uint32_t value = ParseNumber(p);
    if (!read.check) *x.field = value;
    break;
  }
  read.colours = true;
}

void ReadMultiLine(HilightRead& read, const char* line) {
  if (!read.check && !read.multiCleared) ClearHilightMulti(read.part);
  read.multiCleared = true;
  if (ParseMultiLine(line, read.entry) && !read.check && !AddHilightMulti(read.part, read.entry) &&
      read.part->ListOverflow)
    *read.result |= HILIGHT_LIST_FULL;
}

void ReadTreeLine(HilightRead& read, const char* line) {
  if (!read.check && !read.treeCleared) ClearTreeWords(read.part);
  read.treeCleared = true;
  read.part->live.outlineLineByte = 0;
  if (ParseTreeLine(line, read.entry) && !read.check && !AddTreeWord(read.part, read.entry) &&
      read.part->ListOverflow)
    *read.result |= HILIGHT_LIST_FULL;
}

// A line of one of the four preprocessor lists: its quoted text joins the list's buffer,
// which is stored when the read ends. What would overrun the buffer is dropped.
void ReadPreprocessorLine(HilightRead& read, Section section, const char* line) {
  read.preprocessor = true;
  const char* p = line;
  Text item = QuotedField(p);
  Text& b = read.buffers[section - SEC_DEFINES];
  if (b.size() + item.size() + 2 < (size_t)PREPROCESSOR_BUFFER) b += item + "\r\n";
}

// Answers false when the line ends the read.
bool ReadSectionLine(HilightRead& read, Section section, const char* line, const char* name, int rememberName) {
  switch (section) {
    case SEC_WORDS: return ReadWordLine(read, line, name, rememberName);
    case SEC_COLORS: ReadColorLine(read, line); break;
    case SEC_COLORS_EX: ReadColorExLine(read, line); break;
    case SEC_MULTI: ReadMultiLine(read, line); break;
    case SEC_TREE: ReadTreeLine(read, line); break;
    case SEC_DEFINES:
    case SEC_DEFINES_INVALID:
    case SEC_IFVALUE:
    case SEC_IFVALUE_INVALID: ReadPreprocessorLine(read, section, line); break;
    case SEC_IGNORED: break;
  }
  return true;
}

// After the lines: the colours resolved, the preprocessor lists stored, the lists that
// were emptied rescanned.
void FinishHilightRead(HilightRead& read) {
  SettingsRecord* r = &read.part->live;
  ConfigFields& c = read.c;
  if (read.colours) {
    c.Colors[16].back = c.Colors[18].back = c.Colors[19].back = c.Colors[0].back;
    ResolveColorTable(read.part);
    if (read.part->host.recreateViewResources) read.part->host.recreateViewResources(&read.part->host);
  }
  if (read.preprocessor) {
    SizedBlock* blocks[4] = {&r->defines, &r->definesInvalid, &r->ifvalue, &r->ifvalueInvalid};
    for (int i = 0; i < 4; i++) {
      try {
        BufferToBlock(read.buffers[i], blocks[i]);
      } catch (const std::bad_alloc&) {
        *read.result |= HILIGHT_NO_MEMORY;
      }
    }
  }
  if (read.wordsCleared) RescanHilightWords(r);
  if (read.multiCleared) RescanHilightMulti(r);
  if (read.treeCleared) RescanTreeWords(r);
}

}  // namespace

uint32_t ReadHilightText(SettingsPart* part, HANDLE file, const char* name, const char* data, int length,
                         uint32_t flags, int* result, int rememberName) {
  int dummy;
  if (!result) result = &dummy;
  *result = 0;
  part->ListOverflow = 0;
  part->ListNoMemory = 0;
  HilightRead read{part, part->live.fields.config, (flags & HILIGHT_CHECK_ONLY) != 0, result};
  uint32_t found = 0;
  Section section = SEC_WORDS;
  LineSource lines(file, data, length);
  Text text;
  bool stop = false;
  // A request refused ends the read like a line without comma: what was read stays,
  // the lists are rescanned below, and the result says why the rest was not read.
  try {
    while (!stop && lines.Next(&text)) {
      if (text.empty() || text[0] == ';' || (text[0] == '/' && text.size() > 1 && text[1] == '/')) continue;
      const char* line = text.c_str();
      if (*line == '/') line++;
      if (*line == '<') {
        section = SEC_IGNORED;
        for (const SectionName& s : kSections)
          if (NoCaseEqual(line, s.header)) section = s.section;
        continue;
      }
      uint32_t bit = SectionBit(section);
      if (!(flags & bit)) continue;
      stop = !ReadSectionLine(read, section, line, name, rememberName);
      if (!stop) found |= bit;
    }
  } catch (const std::bad_alloc&) {
    *result |= HILIGHT_NO_MEMORY;
    read.preprocessor = false;   // the four lists are replaced together or not at all
  }
  if (part->ListNoMemory) *result |= HILIGHT_NO_MEMORY;
  if (read.check) return found;
  FinishHilightRead(read);
  return found;
}

// --- writing --------------------------------------------------------------------------------------

namespace {
class TextWriter {
 public:
  explicit TextWriter(HANDLE file) : file_(file) {}
  bool Line(const Text& text, bool slash) {
    Text s = (slash ? "/" : "") + text + "\r\n";
    DWORD wrote = 0;
    ok_ = ok_ && WriteFile(file_, s.data(), (DWORD)s.size(), &wrote, nullptr) && wrote == s.size();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  HANDLE file_;
  bool ok_ = true;
};

bool WriteBlockItems(TextWriter& w, const SizedBlock& b) {
  if (!b.data) return w.ok();
  const char* p = b.data;
  const char* end = b.data + b.size;
  while (p < end && *p) {
    size_t n = strnlen(p, end - p);
    if (!w.Line("\"" + Escaped(p, (int)n) + "\"", true)) return false;
    p += n + 1;
  }
  return w.ok();
}

// The chosen sections, line by line; throws std::bad_alloc.
void WriteSections(TextWriter& w, const SettingsRecord* r, uint32_t flags) {
  const ConfigFields& c = r->fields.config;
  char line[HILIGHT_LINE_LIMIT + 64];
  if (flags & HILIGHT_WORDS) {
    for (const char* e = NextHilightWord(r, nullptr); e && w.ok(); e = NextHilightWord(r, e)) {
      int a;
      const char* t;
      int n = HilightWordInfo(e, &a, &t);
      unsigned attribute = (a & 1) ? (unsigned)a : ((unsigned)a | 0x101);
      snprintf(line, sizeof(line), "%02u,", attribute);
      w.Line(line + Text(t, n), false);
    }
  }
  if (flags & HILIGHT_COLORS) {
    w.Line("<ColorSet>", true);
    for (int i = 0; i < COLOR_TABLE_ENTRIES; i++) {
      const uint32_t v[3] = {c.Colors[i].text, c.Colors[i].back, c.Colors[i].style};
      for (int k = 0; k < 3; k++) {
        snprintf(line, sizeof(line), "[%d][%d]:0x%08X", i, k, v[k]);
        w.Line(line, true);
      }
    }
    w.Line("<ColorSetEx>", true);
    const struct {
      const char* name;
      uint32_t value;
    } extras[] = {{"CurLineColorEx", c.CurLineColorEx}, {"RulerColorEx", c.RulerColorEx}, {"RulerBackEx", c.RulerBackEx}};
    for (const auto& x : extras) {
      snprintf(line, sizeof(line), "%s:0x%08X", x.name, x.value);
      w.Line(line, true);
    }
  }
  if (flags & HILIGHT_MULTI) {
    w.Line("<HilightMulti>", true);
    for (const uint8_t* e = NextHilightMulti(r, nullptr); e && w.ok(); e = NextHilightMulti(r, e)) {
      FormatMultiLine(e, line, sizeof(line));
      if (!line[0]) throw std::bad_alloc();   // a formed line is never empty
      w.Line(line, true);
    }
  }
  if (flags & HILIGHT_TREE) {
    w.Line("<TreeWord>", true);
    for (const uint8_t* e = NextTreeWord(r, nullptr); e && w.ok(); e = NextTreeWord(r, e)) {
      FormatTreeLine(e, line, sizeof(line));
      if (!line[0]) throw std::bad_alloc();   // a formed line is never empty
      w.Line(line, true);
    }
  }
  if (flags & HILIGHT_PREPROCESSOR) {
    const SizedBlock* blocks[4] = {&r->defines, &r->definesInvalid, &r->ifvalue, &r->ifvalueInvalid};
    for (int i = 0; i < 4 && w.ok(); i++) {
      w.Line(kPreprocessorHeaders[i], true);
      WriteBlockItems(w, *blocks[i]);
    }
  }
}
}  // namespace

int WriteHilightText(SettingsPart* part, const char* path, uint32_t flags) {
  char saved[MAX_PATH * 2] = "";
  GetCurrentDirectoryText(sizeof(saved), saved);
  ChangeDirToSettingFolder(part);
  HANDLE file = CreateFileText(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  bool noMemory = false;
  if (ok) {
    TextWriter w(file);
    try {
      WriteSections(w, &part->live, flags);
    } catch (const std::bad_alloc&) {
      noMemory = true;
    }
    ok = w.ok() && !noMemory;
    CloseHandle(file);
  }
  if (saved[0]) SetCurrentDirectoryText(saved);
  if (noMemory) {
    ReportOutOfMemory(__LINE__);
    return 0;
  }
  if (!ok) {
    char message[MAX_PATH * 2 + 64];
    snprintf(message, sizeof message, "%s\nHilight file saving failed.", path);
    PlatformMessageBoxA(nullptr, message, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

// --- shipped definitions -----------------------------------------------------------------------

// The host's resource reader, or the setup program's.
static int LoadHilightResource(SettingsPart* part, const char* name, uint32_t flags) {
  if (part->host.loadHilightResource) return part->host.loadHilightResource(&part->host, part, name, flags);
  return LoadHilightResourceFromSetup(part, name, flags);
}

void LoadDefaultHilight(SettingsPart* part) {
  const char* ext = "";
  if (part->host.documentExtension) {
    int code = 0;
    const char* e = part->host.documentExtension(&part->host, &code);
    if (e) ext = e;
  }
  int asp = 0, php = 0, variant = 0;
  int language = BuiltinLanguageOfExtension(part, ext, nullptr, &asp, &php, &variant);
  const char* name = nullptr;
  switch (language) {
    case 1: name = php ? "PHP.HILIGHT" : nullptr; break;
    case 5: name = variant == 1 ? "JAVA.HILIGHT" : variant == 2 ? "JAVASCRIPT.HILIGHT" : "C-FUNCTION.HILIGHT"; break;
    case 6: name = variant == 2 ? "VBSCRIPT.HILIGHT" : "VISUALBASIC.HILIGHT"; break;
    case 7: name = variant == 1 ? "DELPHI.HILIGHT" : "PASCAL.HILIGHT"; break;
    case 9: name = "PERL.HILIGHT"; break;
    case 10: name = "VHDL.HILIGHT"; break;
    case 11: name = "VERILOG.HILIGHT"; break;
    case 12: name = "AUTOLISP.HILIGHT"; break;
    case 13: name = "TEX.HILIGHT"; break;
    case 14: name = "PL_SQL.HILIGHT"; break;
    case 15: name = "TARNWICKMACRO.HILIGHT"; break;
    case 17: name = "FORTRAN77.HILIGHT"; break;
    case 19: name = "FORTRAN90.HILIGHT"; break;
    case 22: name = "UNIX_SH.HILIGHT"; break;
    case 25: name = "CSS21.HILIGHT"; break;
    case 26: name = "RUBY.HILIGHT"; break;
    case 28: name = "PYTHON.HILIGHT"; break;
  }
  if (!name) {
    ClearHilightWords(part);
    return;
  }
  LoadHilightResource(part, name, HILIGHT_WORDS);
}

int LoadHilightFile(SettingsPart* part, const char* path) {
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
  char message[MAX_PATH * 2 + 64];
  if (file == INVALID_HANDLE_VALUE) {
    snprintf(message, sizeof message, "File not found.\n%s", path);
    PlatformMessageBoxA(nullptr, message, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  int result = 0;
  ReadHilightText(part, file, path, nullptr, 0, HILIGHT_ALL, &result, 1);
  CloseHandle(file);
  if (result & HILIGHT_NO_MEMORY) {
    ReportOutOfMemory(__LINE__);
    return 0;
  }
  if (result & HILIGHT_NO_COMMA) {
    snprintf(message, sizeof message, "%s - file format invalid.", path);
    PlatformMessageBoxA(nullptr, message, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

// The program folder's file of that name (path holds MAX_PATH bytes); "" when too long.
static const char* ProgramFolderFile(const char* name, char* path) {
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) n = 0;
  path[n] = 0;
  char* slash = strrchr(path, '\\');
  size_t folder = slash ? (size_t)(slash - path) + 1 : 0;
  if (folder + strlen(name) >= MAX_PATH) folder = 0, name = "";
  strcpy(path + folder, name);
  return path;
}

void SetSetupProgramPathForTest(const char* path) {
  snprintf(g_setupProgramForTest, sizeof g_setupProgramForTest, "%s", path ? path : "");
}

int LoadHilightResourceFromSetup(SettingsPart* part, const char* name, uint32_t flags) {
  char own[MAX_PATH];
  const char* path = g_setupProgramForTest[0] ? g_setupProgramForTest : ProgramFolderFile("twsetup.exe", own);
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  int found = 0;
  HRSRC resource = FindResourceA(module, name, "HILIGHT");
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (data) {
    int result = 0;
    ReadHilightText(part, nullptr, nullptr, data, (int)SizeofResource(module, resource), flags, &result, 0);
    found = 1;
    if (result & HILIGHT_NO_MEMORY) {
      ReportOutOfMemory(__LINE__);
      found = 0;
    }
  }
  FreeLibrary(module);
  return found;
}

const BuiltinHilightSet BuiltinHilightSets[BUILTIN_HILIGHT_SET_COUNT] = {
    {"for C-language", "C-FUNCTION.HILIGHT"},       {"for C-header", "C-HEADER.HILIGHT"},
    {"for C-language(simple)", "C-SIMPLE.HILIGHT"}, {"for Java", "JAVA.HILIGHT"},
    {"for JavaScript", "JAVASCRIPT.HILIGHT"},       {"for Resource file", "RESOURCEFILE.HILIGHT"},
    {"for VisualBasic", "VISUALBASIC.HILIGHT"},     {"for VBScript", "VBSCRIPT.HILIGHT"},
    {"for Pascal", "PASCAL.HILIGHT"},               {"for Delphi", "DELPHI.HILIGHT"},
    {"for Perl", "PERL.HILIGHT"},                   {"for Ruby", "RUBY.HILIGHT"},
    {"for Python", "PYTHON.HILIGHT"},               {"for PHP", "PHP.HILIGHT"},
    {"for TeX", "TEX.HILIGHT"},                     {"for PL_SQL", "PL_SQL.HILIGHT"},
    {"for Verilog", "VERILOG.HILIGHT"},             {"for VHDL", "VHDL.HILIGHT"},
    {"for AutoLISP", "AUTOLISP.HILIGHT"},           {"for CSS", "CSS21.HILIGHT"},
    {"for Vessa macro", "TARNWICKMACRO.HILIGHT"},   {"for Vessa macro(simple)", "TARNWICK_MAC1.HILIGHT"},
    {"for FORTRAN77", "FORTRAN77.HILIGHT"},         {"for FORTRAN90", "FORTRAN90.HILIGHT"},
    {"for UNIX shell script", "UNIX_SH.HILIGHT"},
};

int ShowBuiltinHilightSet(SettingsPart* part, int index, void (*show)(void* context, SettingsPart* part), void* context) {
  if (index < 0 || index >= BUILTIN_HILIGHT_SET_COUNT) return 0;
  SettingsRecord* saved = static_cast<SettingsRecord*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SettingsRecord)));
  if (!saved) return 0;
  ClearSettingsRecord(saved);
  CopySettingsRecord(&part->live, saved, part);
  int read = LoadHilightResource(part, BuiltinHilightSets[index].resource, HILIGHT_WORDS);
  if (read && show) show(context, part);
  // The live record keeps what the dialog holds until OK: the set only fills the list.
  CopySettingsRecord(saved, &part->live, part);
  FreeCompiledPatterns(saved, &part->host);
  FreeSettingsRecord(saved);
  TW_FREE(saved);
  return read;
}

void LoadBuiltinHilight(SettingsPart* part, int fromResource, const char* name) {
  if (fromResource) {
    LoadHilightResource(part, name, HILIGHT_ALL);
    return;
  }
  // A definition that cannot be read leaves the configuration without words, not
  // with the part read before the fault.
  char path[MAX_PATH];
  if (!LoadHilightFile(part, ProgramFolderFile(name, path))) ClearHilightWords(part);
}
