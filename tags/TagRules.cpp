/*
 * Selects source lines by a list of rules and writes them as tag lines. The list is filled by
 * LoadTagRule from a rule file or by ChooseAutoRule from the registry, and both then have
 * CompileTagRules build a record for each expression rule. ScanByRules walks the list and the
 * records in parallel, so the list must not change between compiling and scanning. The regex
 * library has to be bound before compiling and stay bound until the records are closed, which is
 * why TagRulesDone frees the rules first.
 */
#include "tags/TagRules.h"

#include <stdio.h>
#include <string.h>

#include "config/RegistryApi.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/StoredWords.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "standalone/SetupHelpers.h"
#include "tags/CScanner.h"
#include "tags/TagsIds.h"
#include "tags/TagsReport.h"

namespace {

void ErrorBox(TAG_RULES* rules, const char* text) { TagsErrorBox(static_cast<HWND>(rules->owner), text, MB_OK); }

void PathErrorBox(TAG_RULES* rules, const char* path, int stringId) {
  TagsPathErrorBox(static_cast<HWND>(rules->owner), path, (UINT)stringId, MB_OK);
}

SettingsRecord* List(const TAG_RULES* rules) { return &rules->words->live; }

bool IsLetter(int b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_'; }
bool IsDigit(int b) { return b >= '0' && b <= '9'; }

}  // namespace

int TagRulesInit(TAG_RULES* rules) {
  // This clears owner too, so the owner window has to be set after this call.
  memset(rules, 0, sizeof *rules);
  rules->words = static_cast<SettingsPart*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SettingsPart)));
  return rules->words != nullptr;
}

void TagRulesDone(TAG_RULES* rules) {
  if (rules->words) {
    FreeTagRules(rules);
    TW_FREE(rules->words);
    rules->words = nullptr;
  }
  UnbindRegexLibrary(&rules->regex);
  rules->regexState = 0;
}

int BindTagsRegexLibrary(TAG_RULES* rules, const char* jreDll, const char* editorFolder) {
  if (rules->regexState) return rules->regexState > 0;
  char folder[MAX_PATH];
  snprintf(folder, sizeof folder, "%s", editorFolder ? editorFolder : "");
  RemoveTrailingBackslash(folder);
  int stringId = 0;
  if (BindRegexLibrary(&rules->regex, jreDll, folder, &stringId)) {
    rules->regexState = 1;
    return 1;
  }
  rules->regexState = -1;
  ErrorBox(rules, LoadResString(stringId == IDS_REGEX_NOT_INSTALLED ? IDS_TAGS_NO_REGEX : IDS_TAGS_REGEX_LOAD));
  return 0;
}

// Bit 2 is the value 0x04, TAGRULE_LINE. The flag is a summary kept with the list, so no entry is
// visited here.
int HasTagRules(const TAG_RULES* rules) { return rules->words && List(rules)->summaries.WordAnyBit2; }

int AddTagPattern(TAG_RULES* rules, int attribute, const char* pattern) {
  int n = (int)strlen(pattern);
  if (n < 1 || n > TAGRULE_PATTERN_MAX) return 0;
  return AddHilightWord(rules->words, attribute & 0xFF, pattern);
}

namespace {

void CloseCompiled(TAG_RULES* rules) {
  if (rules->compiled) {
    // A record's size doubles as its state: JRE2_RECORD_SIZE means open, 0 means that opening or
    // compiling failed and there is nothing to close.
    for (int i = 0; i < rules->compiledCount; ++i)
      if (rules->compiled[i].size == JRE2_RECORD_SIZE && rules->regex.Jre2Close) rules->regex.Jre2Close(&rules->compiled[i]);
    TW_FREE(rules->compiled);
  }
  rules->compiled = nullptr;
  rules->compiledCount = 0;
}

}  // namespace

void FreeTagRules(TAG_RULES* rules) {
  CloseCompiled(rules);
  if (rules->words) ClearHilightWords(rules->words);
}

// Works in two passes: the first counts the expression rules to size the array, the second fills
// it. Both use the same test on the attribute, so the k-th record belongs to the k-th such entry.
void CompileTagRules(TAG_RULES* rules) {
  CloseCompiled(rules);
  const SettingsRecord* list = List(rules);
  int count = 0;
  for (const char* e = NextHilightWord(list, nullptr); e; e = NextHilightWord(list, e)) {
    int a;
    const char* t;
    HilightWordInfo(e, &a, &t);
    if ((a & (TAGRULE_REGEX | TAGRULE_LINE)) == (TAGRULE_REGEX | TAGRULE_LINE)) count++;
  }
  if (count == 0) return;
  rules->compiled = static_cast<JRE2_RECORD*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(JRE2_RECORD) * count));
  if (!rules->compiled) return;
  rules->compiledCount = count;
  int k = 0;
  bool bound = IsRegexLibraryBound(&rules->regex) && rules->regex.Jre2Compile;
  for (const char* e = NextHilightWord(list, nullptr); e; e = NextHilightWord(list, e)) {
    int a;
    const char* t;
    int n = HilightWordInfo(e, &a, &t);
    if ((a & (TAGRULE_REGEX | TAGRULE_LINE)) != (TAGRULE_REGEX | TAGRULE_LINE)) continue;
    JRE2_RECORD* record = &rules->compiled[k++];
    char pattern[1024];
    if (n >= (int)sizeof pattern) n = (int)sizeof pattern - 1;
    // The entry's text is copied by its length, because Jre2Compile is given no length and needs a
    // terminator.
    memcpy(pattern, t, n);
    pattern[n] = 0;
    record->size = JRE2_RECORD_SIZE;
    if (!bound || !rules->regex.Jre2Open(record)) {
      // The failed rule keeps its slot with size 0; dropping it would shift the records of all
      // later rules against the list.
      record->size = 0;
      continue;
    }
    if (!rules->regex.Jre2Compile(record, pattern)) {
      rules->regex.Jre2Close(record);
      record->size = 0;
    }
  }
}

int ParseTagRuleText(TAG_RULES* rules, const char* data, int length) {
  FreeTagRules(rules);
  int at = 0;
  while (at < length) {
    int start = at;
    while (at < length && data[at] != '\r' && data[at] != '\n') ++at;
    // A last line without its line end is not used.
    if (at >= length) break;
    // Taken before the skip that follows, which passes the line end and also blank lines and
    // leading blanks of the next line.
    int lineLength = at - start;
    const char* line = data + start;
    while (at < length && (unsigned char)data[at] < '!') ++at;
    if (lineLength >= TAGRULE_FILE_LINE_MAX + 1) goto invalid;
    if (lineLength > 0 && (line[0] == '/' || line[0] == ';')) continue;
    {
      int digits = 0;
      int attribute = 0;
      while (digits < lineLength && digits < 4 && IsDigit((unsigned char)line[digits])) {
        attribute = attribute * 10 + (line[digits] - '0');
        ++digits;
      }
      // "36,foo" has two digits and the comma at index 2. The attribute 36 is 0x24, TAGRULE_LINE
      // with TAGRULE_WORD, and the pattern is "foo". One malformed line rejects the whole file.
      if (digits < 2 || digits > 3 || digits >= lineLength || line[digits] != ',') goto invalid;
      // Three digits can exceed a byte: 292 becomes 36.
      attribute %= 256;
      // Well formed but not a tag rule: the line is passed over and the file stays valid.
      if (!(attribute & TAGRULE_LINE)) continue;
      char pattern[TAGRULE_FILE_LINE_MAX + 1];
      // At most 202 - 2 - 1 = 199 bytes, which is TAGRULE_PATTERN_MAX, so the pattern and its
      // terminator fit. "36," gives 0, and AddTagPattern then leaves the entry out.
      int n = lineLength - digits - 1;
      memcpy(pattern, line + digits + 1, n);
      pattern[n] = 0;
      AddTagPattern(rules, attribute, pattern);
    }
  }
  // The editor lowers the patterns of case-insensitive entries; the lines they are
  // matched against are lowered too.
  RescanHilightWords(List(rules));
  return 1;
invalid:
  FreeTagRules(rules);
  return 0;
}

int LoadTagRule(TAG_RULES* rules, const char* settingFolder, const char* name, const char* jreDll,
                const char* editorFolder) {
  // Bound first, since CompileTagRules needs it. A failure ends the load even if the file holds
  // only plain words, and the previous rules are then still in place.
  if (!BindTagsRegexLibrary(rules, jreDll, editorFolder)) return 0;
  char path[1100];
  snprintf(path, sizeof path, "%s%s", settingFolder, name);
  FreeTagRules(rules);
  HFILE file = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) {
    PathErrorBox(rules, path, IDS_TAGS_NOT_FOUND);
    return 0;
  }
  LONG size = _llseek(file, 0, FILE_END);
  _llseek(file, 0, FILE_BEGIN);
  // The extra byte keeps the request above zero for an empty file, which parses as a valid file
  // without rules.
  char* data = size >= 0 ? static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)size + 1)) : nullptr;
  bool read = data && _lread(file, data, (UINT)size) == (UINT)size;
  _lclose(file);
  int ok = read && ParseTagRuleText(rules, data, (int)size);
  if (data) TW_FREE(data);
  if (!ok) {
    PathErrorBox(rules, path, IDS_TAGS_BAD_FORMAT);
    return 0;
  }
  CompileTagRules(rules);
  return 1;
}

// Looks up in two steps: the default value of the extension's key names a configuration, whose key
// under "Config\" then supplies the words. The regex library is not bound here; while it is
// unbound, expression rules get unusable records and match nothing.
int ChooseAutoRule(TAG_RULES* rules, const char* path, const char* settingsRoot) {
  FreeTagRules(rules);
  // The name is cut off first so that a dot in a folder does not count: "src.d\make" has no
  // extension and uses the key ".". Steps of two bytes keep the second byte of a double-byte
  // character from being taken for a backslash.
  const char* name = path;
  for (const char* p = path; *p; p += IsDBCSLeadByte((unsigned char)*p) && p[1] ? 2 : 1)
    if (*p == '\\' || *p == ':') name = p + 1;
  const char* dot = nullptr;
  for (const char* p = name; *p; p += IsDBCSLeadByte((unsigned char)*p) && p[1] ? 2 : 1)
    if (*p == '.') dot = p;
  char extension[MAX_PATH] = ".";
  if (dot) {
    snprintf(extension, sizeof extension, "%s", dot);
    UpperCaseAscii(extension);
  }
  char keyPath[600];
  snprintf(keyPath, sizeof keyPath, "%s%s", settingsRoot, extension);
  char config[101] = "";
  HKEY key = nullptr;
  if (RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ReadSettingString(key, "", config, sizeof config);
    RegistryApi.CloseKey(key);
  }
  if (config[0]) snprintf(keyPath, sizeof keyPath, "%sConfig\\%s", settingsRoot, config);
  else snprintf(keyPath, sizeof keyPath, "%sDefault", settingsRoot);
  if (RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  void* block = nullptr;
  int size = 0;
  ReadStoredHilightWords(key, &block, &size);
  RegistryApi.CloseKey(key);
  if (!block) return 0;
  SetHilightWordsBlock(rules->words, block, size);
  TW_FREE(block);
  RescanHilightWords(List(rules));
  CompileTagRules(rules);
  return HasTagRules(rules);
}

// A letter or '_' on either side always refuses the match, a digit only beside a digit: "foo" is
// accepted in "foo2", but "12" is refused in "123".
int IsWholeWordMatch(int before, int first, int last, int after) {
  if (before >= 0 && (IsLetter(before) || (IsDigit(before) && IsDigit(first)))) return 0;
  if (after >= 0 && (IsLetter(after) || (IsDigit(after) && IsDigit(last)))) return 0;
  return 1;
}

namespace {

// The byte before position, or -1 at the line start or when it is the second byte of
// a double-byte character.
int ByteBefore(const char* line, int position) {
  if (position <= 0 || IsInsideDbcsChar(line, position - 1)) return -1;
  return (unsigned char)line[position - 1];
}

// The match must be at least one byte long, because its last byte is read.
bool WholeWordAt(const char* line, int length, int position, int matchLength) {
  int after = position + matchLength < length ? (unsigned char)line[position + matchLength] : -1;
  return IsWholeWordMatch(ByteBefore(line, position), (unsigned char)line[position],
                          (unsigned char)line[position + matchLength - 1], after);
}

bool MatchesPlain(const char* line, int length, const char* pattern, int n, int attribute) {
  const char* p = line;
  const char* end = line + length;
  while (end - p >= n) {
    // Searches only the starts where the whole pattern still fits: with 10 bytes left and a
    // pattern of 3, the first 8.
    p = static_cast<const char*>(memchr(p, pattern[0], (size_t)(end - p - n + 1)));
    if (!p) return false;
    int position = (int)(p - line);
    if (memcmp(p, pattern, n) == 0 && !IsInsideDbcsChar(line, position) &&
        (!(attribute & TAGRULE_WORD) || WholeWordAt(line, length, position, n)))
      return true;
    ++p;
  }
  return false;
}

// Tries match after match until one passes the whole-word test. The whole line is passed with a
// start offset, so positions stay relative to the line and the neighbouring bytes can be checked.
// For the word rule "foo" on "foobar foo", the match at 0 is refused because of the 'b', the
// search resumes at 1 and the match at 7 is accepted.
bool MatchesExpression(TAG_RULES* rules, JRE2_RECORD* record, const char* line, int length, int attribute) {
  uint32_t start = 0;
  for (;;) {
    record->start = start;
    if (!rules->regex.Jre2GetMatchInfo(record, line, length, 0)) return false;
    // An empty match counts as none; it has no first or last byte to test.
    if (record->matchLength == 0) return false;
    if (!(attribute & TAGRULE_WORD) || WholeWordAt(line, length, (int)record->matchPosition, (int)record->matchLength))
      return true;
    start = record->matchPosition + 1;
    if ((int)start >= length) return false;
  }
}

}  // namespace

void ScanByRules(TAG_SCAN* scan, TAG_RULES* rules) {
  const SettingsRecord* list = List(rules);
  bool anyNoCase = list->summaries.WordAnyIgnoreCase;
  bool canMatch = IsRegexLibraryBound(&rules->regex) && rules->regex.Jre2GetMatchInfo;
  // One lowered copy per line serves all case-insensitive rules and is made only if the list has
  // such entries.
  char* lowered = anyNoCase ? static_cast<char*>(TW_ALLOC(LMEM_FIXED, TAG_LINE_TEXT + 2)) : nullptr;
  if (anyNoCase && !lowered) return;
  uint32_t lines = 0;
  for (int got = ReadSourceLine(scan); got; got = ReadNextSourceLine(scan)) {
    const TAGLINEBUF* buffer = &scan->source.ring[0];
    int length = scan->source.length[0];
    if (lowered) {
      memcpy(lowered, buffer->text, length + 1);
      LowerAsciiDbcs(lowered, length);
    }
    int k = 0;
    for (const char* e = NextHilightWord(list, nullptr); e; e = NextHilightWord(list, e)) {
      int a;
      const char* pattern;
      int n = HilightWordInfo(e, &a, &pattern);
      if (!(a & TAGRULE_LINE)) continue;
      const char* text = (a & TAGRULE_NOCASE) ? lowered : buffer->text;
      bool hit;
      if (a & TAGRULE_REGEX) {
        JRE2_RECORD* record = k < rules->compiledCount ? &rules->compiled[k] : nullptr;
        // Advanced before the checks below, so that a skipped rule still uses up its record.
        ++k;
        if (!canMatch || !record || record->size != JRE2_RECORD_SIZE) continue;
        hit = MatchesExpression(rules, record, text, length, a);
      } else {
        hit = MatchesPlain(text, length, pattern, n, a);
      }
      if (hit) {
        // The text written comes from the line buffer, never from the lowered copy.
        WriteTagPrefix(scan->output, scan->path, buffer->line);
        TagOutputBytes(scan->output, buffer->text, length < RULE_LINE_TEXT_MAX ? length : RULE_LINE_TEXT_MAX);
        TagOutputLineEnd(scan->output);
        // The first matching rule ends the search, so a line that matches several rules is written
        // once.
        break;
      }
    }
    // Stop is checked after every fourth line, so up to three more lines may be scanned after it
    // is pressed.
    if ((++lines & 3) == 0 && TagScanStopped(scan)) break;
  }
  if (lowered) TW_FREE(lowered);
}
