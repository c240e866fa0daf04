#include "shell/CommandLine.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsLead(const char* p) { return IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != 0; }
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(const char** p) {
  while (IsBlank(**p)) ++*p;
}

// Bytes of the character at p (escape char, pair, or byte).
int CharBytes(const char* p) {
  if (*p == 0x1A && p[1] && p[2] && p[3] && IsEscapeSequence(p)) return 4;
  return IsLead(p) ? 2 : 1;
}

// Copies [from, to) into out, at most `maximum` bytes cut at a whole character.
void CopySpan(char* out, int maximum, const char* from, const char* to) {
  int used = 0;
  const char* p = from;
  while (p < to) {
    int n = CharBytes(p);
    if (p + n > to || used + n > maximum) break;
    memcpy(out + used, p, static_cast<size_t>(n));
    used += n;
    p += n;
  }
  out[used] = 0;
}

// An option text: quoted (to the closing quote; with `doubling`, "" is one quote) or
// bare (to a blank; with `bareStopsAtSlash` also to "/"). Leaves *p after the text.
void ReadOptionText(const char** p, char* out, int maximum, bool doubling, bool bareStopsAtSlash) {
  const char* s = *p;
  std::string text;
  if (*s == '"') {
    ++s;
    while (*s) {
      if (*s == '"') {
        if (doubling && s[1] == '"') {
          text.push_back('"');
          s += 2;
          continue;
        }
        ++s;
        break;
      }
      int n = CharBytes(s);
      text.append(s, static_cast<size_t>(n));
      s += n;
    }
  } else {
    while (*s && !IsBlank(*s) && !(bareStopsAtSlash && *s == '/')) {
      int n = CharBytes(s);
      text.append(s, static_cast<size_t>(n));
      s += n;
    }
  }
  CopySpan(out, maximum, text.data(), text.data() + text.size());
  *p = s;
}

uint32_t ReadDecimal(const char** p) {
  uint64_t v = 0;
  while (IsDigit(**p)) {
    v = v * 10 + static_cast<uint64_t>(**p - '0');
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    ++*p;
  }
  return static_cast<uint32_t>(v);
}

int64_t ReadDecimal64(const char** p) {
  uint64_t v = 0;
  while (IsDigit(**p)) {
    uint64_t next = v * 10 + static_cast<uint64_t>(**p - '0');
    if (next < v || next > 0x7FFFFFFFFFFFFFFFull) next = 0x7FFFFFFFFFFFFFFFull;
    v = next;
    ++*p;
  }
  return static_cast<int64_t>(v);
}

void SkipBlanksAndQuotes(const char** p) {
  while (IsBlank(**p) || **p == '"') ++*p;
}

void AddGrepOption(EditorCommandLine* out, uint32_t offset, uint8_t value) {
  for (int i = 0; i < out->grepOptionCount; ++i) {
    if (out->grepOptions[i].offset == offset) {
      out->grepOptions[i].value = value;
      return;
    }
  }
  if (out->grepOptionCount < static_cast<int>(sizeof out->grepOptions / sizeof out->grepOptions[0]))
    out->grepOptions[out->grepOptionCount++] = {offset, value};
}

// "/g": the grep letters, then the grep text and target. Consumes the rest.
int ParseGrepOption(const char** cursor, EditorCommandLine* out) {
  const char* p = *cursor;
  if (static_cast<unsigned char>(*p) <= ' ') {
    out->grepClearSearchExByte = 1;
    out->grepKind = kGrepDialog;
    *cursor = p;
    return 1;
  }
  out->grepReplaceP = out->grepReplaceB = out->grepReplaceV = 0;
  // Helper-block offsets of the grep options, by letter.
  struct Letter {
    char letter;
    uint32_t offset;
  } static const letters[] = {{'c', 25324}, {'w', 25323}, {'r', 25327}, {'u', 25328},
                              {'o', 25331}, {'f', 58085}, {'m', 25330}, {'z', 25329}};
  bool comma = false;
  while (*p && !IsBlank(*p)) {
    char c = *p++;
    if (c == ',') {
      comma = true;
      break;
    }
    bool handled = false;
    for (const Letter& l : letters) {
      if (c == l.letter || c == l.letter - 'a' + 'A') {
        AddGrepOption(out, l.offset, c == l.letter ? 1 : 0);
        handled = true;
      }
    }
    if (handled) continue;
    if (c == 'p') out->grepReplaceP = 1;
    else if (c == 'b') out->grepReplaceB = 1;
    else if (c == 'v') out->grepReplaceV = 1;
    else if (c == '@') out->grepToStdout = 1;
    else if (c == '$' && out->grepToStdout) out->grepErrorsToStderr = 1;
  }
  if (comma) SkipBlanks(&p);
  else if (IsBlank(*p)) ++p;
  out->grepTarget[0] = 0;
  out->grepSearch[0] = 0;
  out->grepSearchWide[0] = 0;
  out->grepTargetKind = 0;
  out->grepKind = kGrepRun;
  if (!*p) {
    out->grepKind = kGrepDialog;
    *cursor = p;
    return 1;
  }
  if (comma && *p == '"') {
    const char* start = p + 1;
    const char* q = start;
    while (*q && *q != '"') q += CharBytes(q);
    if (*q != '"') {
      out->grepFailed = 1;
      *cursor = start;
      return 0;
    }
    CopySpan(out->grepTarget, kCmdShortTextMax, start, q);
    p = q + 1;
    if (*p == ',') ++p;
    const char* end = p + strlen(p);
    CopySpan(out->grepSearch, kCmdSearchMax, p, end);
    WIDETEXT w;
    WideTextOf(&w, out->grepSearch);
    lstrcpynW(out->grepSearchWide, w.text, kCmdSearchMax + 1);
    *cursor = end;
    return 1;
  }
  // Hexadecimal UTF-16: groups of up to four digits, one unit each, until a character
  // not above "#". Anything else above "#" ends a group as well.
  std::wstring units;
  while (static_cast<unsigned char>(*p) > '#') {
    unsigned value = 0;
    int digits = 0;
    while (digits < 4) {
      char c = *p;
      if (IsDigit(c)) value = value * 16 + static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F') value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
      else break;
      ++digits;
      ++p;
    }
    if (digits == 0) {
      ++p;  // not a hexadecimal digit: skipped
      continue;
    }
    if (units.size() < kCmdSearchMax) units.push_back(static_cast<WCHAR>(value));
  }
  lstrcpynW(out->grepSearchWide, units.c_str(), kCmdSearchMax + 1);
  {
    std::string internal(units.size() * 4 + 1, '\0');
    char* e = WideToInternal(&internal[0], units.data(), static_cast<int>(units.size()));
    CopySpan(out->grepSearch, kCmdSearchMax, internal.data(), e);
  }
  if (*p == '#') {
    ++p;
    if (*p == '-') {
      out->grepTargetKind = 1;
      ++p;
    } else if (*p == '+') {
      out->grepTargetKind = 2;
      ++p;
    }
    const char* end = p + strlen(p);
    CopySpan(out->grepTarget, kCmdShortTextMax - (out->grepTargetKind ? 1 : 0), p, end);
    p = end;
  } else {
    out->grepClearSearchExByte = 1;
    p += strlen(p);
  }
  *cursor = p;
  return 1;
}

void ParseSearchOption(const char** cursor, EditorCommandLine* out) {
  const char* p = *cursor;
  out->searchGiven = 1;
  out->searchWord = out->searchCase = out->searchRegex = out->searchFuzzy = -1;
  while (*p && *p != ',' && !IsBlank(*p)) {
    switch (*p) {
      case 'w': out->searchWord = 1; break;
      case 'W': out->searchWord = 0; break;
      case 'c': out->searchCase = 1; break;
      case 'C': out->searchCase = 0; break;
      case 'r': out->searchRegex = 1; break;
      case 'R': out->searchRegex = 0; break;
      case 'z': out->searchFuzzy = 1; break;
      case 'Z': out->searchFuzzy = 0; break;
      case 't': out->searchFlag = 1; break;
      default: break;
    }
    p += CharBytes(p);
  }
  if (*p == ',') {
    ++p;
    SkipBlanks(&p);
    ReadOptionText(&p, out->searchText, kCmdSearchMax, true, true);
  }
  *cursor = p;
}

// "/o": flags word, one separator, five texts each ended by a control character.
void ParseRunOption(const char** cursor, EditorCommandLine* out) {
  const char* p = *cursor;
  uint32_t flags = ReadDecimal(&p);
  if (*p) ++p;
  RUN_REQUEST* r = &out->runRequest;
  memset(r, 0, sizeof *r);
  out->runRequestGiven = 1;
  r->cmdPrefixed = (flags & 1) ? 1 : 0;
  r->console = (flags & 2) ? 1 : 0;
  r->noRedraw = (flags >> 3) & 1;
  r->inputKind = static_cast<int32_t>((flags >> 4) & 0xF);
  r->outputKind = static_cast<int32_t>((flags >> 8) & 0xF);
  r->errorKind = static_cast<int32_t>((flags >> 12) & 0xF);
  r->showMode = (flags >> 16) & 0xF;
  if (flags & (1u << 20)) {
    uint32_t e = (flags >> 24) & 0x3F;
    r->encoding = e ? e : 2;
  }
  r->waitForEnd = (flags & (1u << 21)) ? 1 : 0;
  auto readText = [&p]() {
    const char* start = p;
    while (*p) {
      if (static_cast<unsigned char>(*p) < 0x20) {
        if (*p == 0x1A && p[1] && p[2] && p[3] && IsEscapeSequence(p)) {
          p += 4;
          continue;
        }
        break;
      }
      p += CharBytes(p);
    }
    const char* end = p;
    if (*p) ++p;  // the control character becomes the string end
    return std::string(start, end);
  };
  std::string command = readText();
  std::string folder = readText();
  std::string third = readText();
  std::string fourth = readText();
  std::string fifth = readText();
  auto put = [](char* field, int size, const std::string& s) {
    CopySpan(field, size - 1, s.data(), s.data() + s.size());
  };
  put(r->commandLine, sizeof r->commandLine, command);
  put(r->folder, sizeof r->folder, folder);
  if (r->inputKind == 4 || r->inputKind == 5) put(r->tempInputFile, sizeof r->tempInputFile, third);
  else put(r->inputFile, sizeof r->inputFile, third);
  put(r->outputFile, sizeof r->outputFile, fourth);
  put(r->errorFile, sizeof r->errorFile, fifth);
  *cursor = p;
}

bool StartsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }
bool StartsWithNoCase(const char* s, const char* prefix) {
  return _strnicmp(s, prefix, strlen(prefix)) == 0;
}

}  // namespace

int ParseSignedNumber(const char** cursor) {
  const char* p = *cursor;
  if (*p) ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  uint32_t v = ReadDecimal(&p);
  *cursor = p;
  int64_t value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  if (value < -0x7FFFFFFF) value = -0x7FFFFFFF;
  return static_cast<int>(value);
}

int ParseFileArgument(const char* source, char* out, int maximum, const char** rest) {
  const char* p = source;
  SkipBlanks(&p);
  std::string name;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') {
      int n = IsLead(p) ? 2 : 1;
      name.append(p, static_cast<size_t>(n));
      p += n;
    }
    if (*p == '"') ++p;
    while (IsBlank(*p) || *p == ';') ++p;
  } else {
    while (*p) {
      if (IsBlank(*p) || *p == ';') {
        const char* q = p;
        while (IsBlank(*q) || *q == ';') ++q;
        bool newName = *q == '"' || (q[0] == '\\' && q[1] == '\\') ||
                       (((q[0] | 0x20) >= 'a' && (q[0] | 0x20) <= 'z') && q[1] == ':');
        if (newName) {
          p = q;
          break;
        }
      }
      if (*p == '"') {
        // A quoted part ends the name after its closing quote.
        ++p;
        while (*p && *p != '"') p += IsLead(p) ? 2 : 1;
        if (*p == '"') ++p;
        while (IsBlank(*p)) ++p;
        break;
      }
      int n = IsLead(p) ? 2 : 1;
      name.append(p, static_cast<size_t>(n));
      p += n;
    }
    // Trailing blanks of a bare name that ran to the end are not part of it.
    while (!name.empty() && IsBlank(name.back())) name.pop_back();
  }
  if (rest) *rest = p;
  if (!out) return 1;
  if (maximum > 0 && static_cast<int>(name.size()) > maximum) return 0;
  if (name != "..") {
    while (!name.empty() && name.back() == '.') {
      // a dot that is a trail byte is part of a character, not a trailing dot
      if (name.size() >= 2 && IsInsideDbcsChar(name.c_str(), static_cast<int>(name.size()) - 1)) break;
      name.pop_back();
    }
  }
  memcpy(out, name.c_str(), name.size() + 1);
  return 1;
}

int ParseEncodingOption(const char** cursor, int* automatic) {
  const char* p = *cursor;
  *automatic = 0;
  int kind = 0;
  char c = Lower(*p);
  char c2 = Lower(p[1]);
  if (IsDigit(*p)) {
    uint32_t v = ReadDecimal(&p);
    kind = static_cast<int>(v > 0x7FFFFFFF ? 0 : v);
    *cursor = p;
    if (kind <= 0) {
      *automatic = 1;
      kind = 0;
    }
    return kind;
  }
  int used = 1;
  switch (c) {
    case 'a': kind = 8; break;
    case 'b': kind = 26; break;
    case 'e': kind = 3; break;
    case 'j': kind = 4; break;
    case 'k': kind = 11; break;
    case 's': kind = 1; break;
    case 'c':
      if (c2 == 's') { kind = 9; used = 2; }
      else if (c2 == 't') { kind = 10; used = 2; }
      else kind = 9;
      break;
    case 'u':
      if (p[1] == '7') { kind = 5; used = 2; }
      else if (p[1] == '8') { kind = 6; used = 2; }
      else if (c2 == 'b') { kind = 7; used = 2; }
      else if (p[1] == '3' && p[2] == '2') {
        kind = Lower(p[3]) == 'b' ? 28 : 27;
        used = Lower(p[3]) == 'b' ? 4 : 3;
      } else kind = 2;
      break;
    default:
      kind = 0;
      used = 0;
      break;
  }
  if (kind == 0) *automatic = 1;
  *cursor = p + used;
  return kind;
}

namespace {

// The state of the option loop, handed to the reader of each option. A reader starts with
// p after the option letter and leaves it where its option's text ends; the loop then
// skips the rest of the token.
struct OptionReader {
  const char* p;
  EditorCommandLine* out;
  const CommandLineContext* context;
  char* buffer;         // the working copy; restOffset counts from its start
  char* closingQuote;   // a quoted option's closing quote, a string end while it is read
  int result;           // 0 once a grep text lacked its closing quote
  enum Next { kGoOn, kEndLoop, kReturn } next;
};

void TabStartOption(OptionReader* r) {  // "/!"
  const char*& p = r->p;
  EditorCommandLine* out = r->out;
  out->fTabStart = 1;
  if (*p >= '1' && *p <= '3') out->nTabStartMode = *p++ - '0';
  // The builders write "d" and then "m" or "n", so all three may follow.
  for (char c = Lower(*p); c == 'd' || c == 'm' || c == 'n'; c = Lower(*++p)) {
    if (c == 'd') out->loadAtOnce = 1;
    out->placementMark |= (c == 'm' || c == 'n') ? 1 : 0;
    if (c == 'm') out->fHoldStartSignal = 1;
  }
}

void MonitorPointOption(OptionReader* r) {  // "/#x,y[,group]"
  EditorCommandLine* out = r->out;
  const char* q = r->p - 1;  // ParseSignedNumber skips the option letter first
  out->monitorPointGiven = 1;
  out->monitorX = ParseSignedNumber(&q);
  out->monitorY = *q == ',' ? ParseSignedNumber(&q) : 0;
  if (*q == ',') out->nTabGroup = ParseSignedNumber(&q);
  r->p = q;
}

// "/&", "/;" and "/z" are whole-line forms, read before the loop.
void WholeLineOption(OptionReader*) {}

void RectOption(OptionReader* r) {  // "/(x,y[,cx,cy])"
  EditorCommandLine* out = r->out;
  const char* q = r->p - 1;
  out->rectGiven = 1;
  out->rectX = ParseSignedNumber(&q);
  out->rectY = *q == ',' ? ParseSignedNumber(&q) : 0;
  if (*q == ',') {
    out->rectCx = ParseSignedNumber(&q);
    out->rectCy = *q == ',' ? ParseSignedNumber(&q) : 0;
  }
  if (*q == ')') ++q;
  r->p = q;
  if (!r->context || !r->context->autoShrink) out->fPlacementGiven = 1;
}

void PlacementOption(OptionReader* r) { r->out->fPlacementGiven = 1; }  // "/@"

void StandbyOption(OptionReader* r) {  // "/-"
  r->out->noShow = 1;
  r->out->fTabStart = 1;
  r->out->nTabStartMode = 1;
}

void MacroArgumentOption(OptionReader* r) {  // "/a"
  EditorCommandLine* out = r->out;
  SkipBlanks(&r->p);
  char scratch[kCmdPathMax + 1];
  char* target = out->macroArgCount < kCmdMacroArgs ? out->macroArgs[out->macroArgCount] : scratch;
  ReadOptionText(&r->p, target, kCmdPathMax, true, false);
  if (out->macroArgCount < kCmdMacroArgs) ++out->macroArgCount;
}

void BrowseOption(OptionReader* r) { r->out->browse = 1; }  // "/b"

void ConfigOption(OptionReader* r) {  // "/c"
  const char*& p = r->p;
  const char* start = p;
  while (*p && !IsBlank(*p) && *p != '/') p += CharBytes(p);
  CopySpan(r->out->configName, kCmdPathMax, start, p);
  r->out->configGiven = 1;
}

void FolderOption(OptionReader* r) {  // "/d"
  const char*& p = r->p;
  EditorCommandLine* out = r->out;
  SkipBlanks(&p);
  const char* start;
  const char* end;
  if (*p == '"') {
    start = ++p;
    while (*p && *p != '"' && *p != '/') p += CharBytes(p);
    end = p;
    if (*p == '"') ++p;
  } else {
    start = p;
    while (*p && !IsBlank(*p) && *p != '/') p += CharBytes(p);
    end = p;
  }
  CopySpan(out->currentDir, kCmdPathMax, start, end);
  if (out->currentDir[0] >= 'A' && out->currentDir[0] <= 'Z') out->currentDir[0] = Lower(out->currentDir[0]);
  out->dirGiven = 1;
}

void DesktopOption(OptionReader* r) {  // "/e", "/en", "/e:file"
  const char*& p = r->p;
  EditorCommandLine* out = r->out;
  out->loadAtOnce = 1;
  if (Lower(*p) == 'n') {
    out->desktopAction = kDesktopNone;
    ++p;
  } else if (*p == ':') {
    ++p;
    ReadOptionText(&p, out->desktopPath, kCmdPathMax, false, false);
    out->desktopAction = kDesktopOpenFile;
  } else {
    out->desktopAction = kDesktopRestore;
  }
}

void EncodingOption(OptionReader* r) {  // "/f"
  if (*r->p == '@') ++r->p;
  int automatic = 0;
  r->out->encodingKind = ParseEncodingOption(&r->p, &automatic);
  r->out->encodingAuto = static_cast<uint8_t>(automatic);
  r->out->encodingGiven = 1;
}

// "/g" takes the whole rest of the line.
void GrepOption(OptionReader* r) {
  if (!ParseGrepOption(&r->p, r->out)) r->result = 0;
  r->p += strlen(r->p);
  r->next = OptionReader::kEndLoop;
}

void HiddenOption(OptionReader* r) {  // "/h"
  r->out->noShow = 1;
  r->out->nWindowMode = 1;
}

void NewGroupOption(OptionReader* r) { r->out->nTabGroup = -2; }  // "/i"

void JumpOption(OptionReader* r) {  // "/j[e|x]line[,column]"
  const char*& p = r->p;
  EditorCommandLine* out = r->out;
  out->loadAtOnce = 1;
  SkipBlanksAndQuotes(&p);
  if (Lower(*p) == 'e') {
    out->jumpKind = kJumpEnd;
    ++p;
    return;
  }
  out->jumpKind = kJumpByteColumn;
  if (Lower(*p) == 'x') {
    out->jumpKind = kJumpDisplayColumn;
    ++p;
  }
  SkipBlanksAndQuotes(&p);
  out->jumpLine = static_cast<int32_t>(ReadDecimal(&p) & 0x7FFFFFFF);
  const char* q = p;
  SkipBlanksAndQuotes(&q);
  if (*q == ',') {
    p = q + 1;
    SkipBlanksAndQuotes(&p);
    out->jumpColumn = static_cast<uint16_t>(ReadDecimal(&p));
  }
  if (*p == '"') ++p;
}

void CaretRowOption(OptionReader* r) {  // "/k"
  const char*& p = r->p;
  r->out->loadAtOnce = 1;
  SkipBlanksAndQuotes(&p);
  r->out->caretRowGiven = 1;
  r->out->caretRow = static_cast<int32_t>(ReadDecimal(&p) & 0x7FFFFFFF);
  if (*p == '"') ++p;
}

void PartOption(OptionReader* r) {  // "/lstart,length[,third]"
  const char*& p = r->p;
  EditorCommandLine* out = r->out;
  int64_t start = ReadDecimal64(&p);
  int64_t length = 0;
  int32_t third = 0;
  if (*p == ',') {
    ++p;
    length = ReadDecimal64(&p);
  }
  if (*p == ',') {
    ++p;
    third = static_cast<int32_t>(ReadDecimal(&p));
  }
  if (length != 0) {
    out->partGiven = 1;
    out->partStart = start;
    out->partLength = length;
    out->partThird = third;
    out->openAsNew = 1;
  }
}

void MacroOption(OptionReader* r) {  // "/m1"-"/m5" with "x", "/mdoc[:file]"
  const char*& p = r->p;
  EditorCommandLine* out = r->out;
  if (*p >= '1' && *p <= '5') {
    out->mDigit = *p++ - '0';
    if (Lower(*p) == 'x') {
      out->fStartupMacroFlag = 1;
      ++p;
    }
  } else if (StartsWithNoCase(p, "doc")) {
    p += 3;
    if (*p == ':') {
      ++p;
      ReadOptionText(&p, out->mdocPath, kCmdShortTextMax, false, false);
    }
    out->mdocGiven = 1;
    out->readOnly = 1;  // the edit-mode add-in is not part of this edition
  }
}

void NewOption(OptionReader* r) {  // "/n", "/nx"
  EditorCommandLine* out = r->out;
  if (Lower(*r->p) == 'x') {
    out->newWindowEmptyMacro = 1;
    out->startupMacroGiven = 1;
    out->startupMacro[0] = 0;
    ++r->p;
  } else {
    out->openAsNew = 1;
  }
}

void RunOption(OptionReader* r) { ParseRunOption(&r->p, r->out); }  // "/o"

// "/p": the text follows the letter at once: in "/p FILE" the blank ends an empty text and
// FILE is the document to print.
void PrintOption(OptionReader* r) {
  r->out->loadAtOnce = 1;
  r->out->printGiven = 1;
  ReadOptionText(&r->p, r->out->printFile, kCmdShortTextMax, false, false);
}

void ReadOnlyOption(OptionReader* r) { r->out->readOnly = 1; }  // "/r"

void SearchOption(OptionReader* r) {  // "/s"
  r->out->loadAtOnce = 1;
  ParseSearchOption(&r->p, r->out);
}

void WebOption(OptionReader* r) {  // "/wb", "/ws"
  if (Lower(*r->p) == 'b') {
    r->out->webMode = 2;
    ++r->p;
  } else if (Lower(*r->p) == 's') {
    r->out->webMode = 1;
    ++r->p;
  }
}

void StartupMacroOption(OptionReader* r) {  // "/x macro"
  EditorCommandLine* out = r->out;
  if (r->context && r->context->residentOrFrame) {
    // "/x" and everything after it stays as the remaining text.
    if (r->closingQuote) *r->closingQuote = '"';
    out->restOffset = static_cast<int32_t>(r->p - 2 - r->buffer - (r->closingQuote ? 1 : 0));
    r->next = OptionReader::kReturn;
    return;
  }
  out->loadAtOnce = 1;
  SkipBlanks(&r->p);
  ReadOptionText(&r->p, out->startupMacro, kCmdPathMax, false, false);
  out->startupMacroGiven = 1;
}

// The options by their letter (lower case); a letter not here is kept as invalid.
struct OptionRow {
  char letter;
  void (*read)(OptionReader* r);
};
const OptionRow kOptions[] = {
    {'!', TabStartOption},      {'#', MonitorPointOption},  {'&', WholeLineOption},     {';', WholeLineOption},
    {'z', WholeLineOption},     {'(', RectOption},          {'@', PlacementOption},     {'-', StandbyOption},
    {'a', MacroArgumentOption}, {'b', BrowseOption},        {'c', ConfigOption},        {'d', FolderOption},
    {'e', DesktopOption},       {'f', EncodingOption},      {'g', GrepOption},          {'h', HiddenOption},
    {'i', NewGroupOption},      {'j', JumpOption},          {'k', CaretRowOption},      {'l', PartOption},
    {'m', MacroOption},         {'n', NewOption},           {'o', RunOption},           {'p', PrintOption},
    {'r', ReadOnlyOption},      {'s', SearchOption},        {'w', WebOption},           {'x', StartupMacroOption},
};

// The forms recognised from the line's first characters, before the option loop.
void ReadWholeLineForms(const char* p, EditorCommandLine* out) {
  if (StartsWith(p, "/;")) out->noHangCheck = out->rearmHangCheck = 1;
  if (StartsWith(p, "/&")) {
    out->noHangCheck = out->residentStart = 1;
    if (StartsWith(p, "/&&")) out->releaseStartMutex = 1;
    if (StartsWith(p, "/&&z")) out->fNoTray = 1;
  }
  if (StartsWith(p, "/-")) out->standbyStart = 1;
  if (StartsWithNoCase(p, "/p")) out->printBatchStart = 1;
  if (StartsWithNoCase(p, "/z")) out->startResidentNoTray = 1;
}

// The file part after the options: an address, or a file name (quoted or bare).
const char* ReadFilePart(const char* p, EditorCommandLine* out) {
  if (StartsWithNoCase(p, "file:///")) p += 8;
  else if (StartsWithNoCase(p, "file:")) p += 5;
  if (StartsWithNoCase(p, "http:") || StartsWithNoCase(p, "https:") || StartsWithNoCase(p, "ftp:")) {
    out->isUrl = 1;
    CopySpan(out->fileName, kCmdPathMax, p, p + strlen(p));
    return p + strlen(p);
  }
  if (!*p) return p;
  const char* rest = p;
  if (!ParseFileArgument(p, out->fileName, kCmdPathMax, &rest)) {
    out->fileNameTooLong = 1;
    out->fileName[0] = 0;
  }
  return rest;
}

}  // namespace

int ParseEditorCommandLine(const char* text, const CommandLineContext* context, EditorCommandLine* out) {
  memset(out, 0, sizeof *out);
  out->nTabGroup = -1;
  // Quoted options end where the closing quote is; the parser works on a copy in
  // which that quote becomes a string end while the option is read.
  std::string copy(text ? text : "");
  copy.push_back('\0');
  char* buffer = &copy[0];
  OptionReader r = {buffer, out, context, buffer, nullptr, 1, OptionReader::kGoOn};
  const char*& p = r.p;

  ReadWholeLineForms(p, out);
  if (strcmp(p, "/forResident") == 0) {
    out->forResident = 1;
    out->restOffset = static_cast<int32_t>(strlen(p));
    return 1;
  }

  bool runLoop = !context || !context->residentOrFrame || context->showCmd == 2 || context->showCmd == 7;
  while (runLoop && (*p == '/' || (*p == '"' && p[1] == '/'))) {
    r.closingQuote = nullptr;
    if (*p == '"') {
      ++p;
      char* q = const_cast<char*>(p);
      while (*q && *q != '"') q += CharBytes(q);
      if (*q == '"') {
        r.closingQuote = q;
        *q = 0;
      }
    }
    ++p;  // the "/"
    char option = Lower(*p);
    if (*p) ++p;
    const OptionRow* row = nullptr;
    for (const OptionRow& o : kOptions)
      if (o.letter == option) row = &o;
    if (row) row->read(&r);
    else if (out->invalidCount < static_cast<int>(sizeof out->invalid)) out->invalid[out->invalidCount++] = p[-1];
    if (r.next == OptionReader::kReturn) return r.result;
    if (r.next == OptionReader::kEndLoop) {
      if (r.closingQuote) *r.closingQuote = '"';
      break;
    }
    // The rest of the token, up to a blank or a "/" that starts the next option.
    while (*p && !IsBlank(*p) && *p != '/') p += CharBytes(p);
    if (r.closingQuote) {
      *r.closingQuote = '"';
      if (p == r.closingQuote) ++p;
    }
    while (*p && (IsBlank(*p) || (static_cast<unsigned char>(*p) < 0x20 && *p != 0x1A))) ++p;
  }

  p = ReadFilePart(p, out);
  out->restOffset = static_cast<int32_t>(p - buffer);
  return r.result;
}

// --- builders ------------------------------------------------------------------

static int AppendText(char* commandLine, int capacity, const char* text) {
  size_t used = strlen(commandLine);
  size_t add = strlen(text);
  if (capacity <= 0 || used + add + 1 > static_cast<size_t>(capacity)) return 0;
  memcpy(commandLine + used, text, add + 1);
  return 1;
}

int AppendPositionOption(char* commandLine, int capacity, int x, int y) {
  char option[48];
  snprintf(option, sizeof option, "/#%d,%d ", x, y);
  return AppendText(commandLine, capacity, option);
}

int AppendPositionGroupOption(char* commandLine, int capacity, int x, int y, int group) {
  char option[64];
  snprintf(option, sizeof option, "/#%d,%d,%d ", x, y, group);
  return AppendText(commandLine, capacity, option);
}

int AppendTabStartOption(char* commandLine, int capacity, int fromResidentOrFrame, int loadAtOnce, int letterKind) {
  char option[8];
  snprintf(option, sizeof option, "/!%c%s%s ", fromResidentOrFrame ? '2' : '1', loadAtOnce ? "d" : "",
           letterKind == 2 ? "n" : letterKind == 1 ? "m" : "");
  return AppendText(commandLine, capacity, option);
}

// --- batch printing -----------------------------------------------------------------

int BeginBatchPrint(BatchPrintState* state, DWORD waitMs, int (*onTimeout)(void* context, int seconds), void* context) {
  if (!state->mapping) {
    state->mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, L"TarnwickPrintBatchShare");
    if (!state->mapping) return 0;
    bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    state->view = static_cast<volatile LONG*>(MapViewOfFile(state->mapping, FILE_MAP_ALL_ACCESS, 0, 0, 8));
    if (!state->view) {
      CloseHandle(state->mapping);
      state->mapping = nullptr;
      return 0;
    }
    if (created) state->view[0] = state->view[1] = 0;
    InterlockedIncrement(&state->view[0]);
  }
  if (!state->mutex) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickPrintBatch");
    if (!mutex) return 0;
    for (int seconds = 0;;) {
      DWORD wait = WaitForSingleObject(mutex, waitMs);
      if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) break;
      seconds += static_cast<int>(waitMs / 1000);
      if (wait != WAIT_TIMEOUT || !onTimeout || !onTimeout(context, seconds)) {
        CloseHandle(mutex);
        return 0;
      }
    }
    // Held from here until EndBatchPrint releases it.
    state->mutex = mutex;
  }
  return state->view[1] ? 0 : 1;
}

void SetBatchPrintFile(BatchPrintState* state, const char* text) {
  if (state->fileName) state->fileName = static_cast<char*>(TW_FREE(state->fileName));
  if (!text) return;
  size_t n = strlen(text) + 1;
  state->fileName = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
  if (state->fileName) memcpy(state->fileName, text, n);
}

void CancelOtherBatchPrints(BatchPrintState* state) {
  if (state->view) InterlockedExchange(&state->view[1], 1);
}

int BatchPrintQueueLength(const BatchPrintState* state) { return state->view ? state->view[0] : 0; }

void EndBatchPrint(BatchPrintState* state) {
  if (state->view) {
    InterlockedDecrement(&state->view[0]);
    UnmapViewOfFile(const_cast<LONG*>(state->view));
    state->view = nullptr;
  }
  if (state->mapping) {
    CloseHandle(state->mapping);
    state->mapping = nullptr;
  }
  if (state->mutex) {
    ReleaseMutex(state->mutex);
    CloseHandle(state->mutex);
    state->mutex = nullptr;
  }
  SetBatchPrintFile(state, nullptr);
}

// --- started processes ---------------------------------------------------------------

// The wrapper copies the command line, so the caller's text may be read-only.
static bool StartProcess(const char* application, const char* commandLine, PROCESS_INFORMATION* pi) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  return CreateProcessText(application, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != 0;
}

void RunAndWait(const char* commandLine) {
  PROCESS_INFORMATION pi;
  if (!StartProcess(nullptr, commandLine, &pi)) return;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

void StartHangChecker() {
  // By its full path in the program folder: a bare name would also be looked for in
  // the current folder, which is the document's.
  char path[300];
  char* end = GetProgramFolder(path);
  if (end - path + 11 > 259) return;
  lstrcpyA(end, "ZeRovu.exe");
  char line[304];
  snprintf(line, sizeof line, "\"%s\"", path);
  PROCESS_INFORMATION pi;
  if (!StartProcess(path, line, &pi)) return;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}
