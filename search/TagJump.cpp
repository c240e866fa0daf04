#include "search/TagJump.h"

#include <stdio.h>
#include <string.h>

#include "platform/Messages.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/TagJumpIds.h"

namespace {

// Compiler-message words a scan steps over, compared without case as prefixes.
const char* const kMessageKeywords[] = {"error", "warning", "**fatal**", "**error**", "*Warning*"};

bool IsLead(const char* p) { return IsDBCSLeadByte((BYTE)*p) && p[1]; }

bool IsEscapeAt(const char* p) { return p[0] == ESCAPE_LEAD && p[1] && p[2] && p[3] && IsEscapeSequence(p); }

int CharBytes(const char* p) {
  if (IsEscapeAt(p)) return ESCAPE_CHAR_BYTES;
  return IsLead(p) ? 2 : 1;
}

// Bytes up to 0x20 are blanks; an escape char is text.
bool IsBlankAt(const char* p) { return *p && (unsigned char)*p <= 0x20 && !IsEscapeAt(p); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An unquoted file name ends at a control byte or one of these characters.
bool EndsUnquotedName(const char* p) {
  if ((unsigned char)*p < 0x20 && !IsEscapeAt(p)) return true;
  return strchr("\"*/<>?", *p) != nullptr;
}

// "(" digits ")" ":" at p.
bool IsParenNumberColon(const char* p) {
  if (*p != '(' || !IsDigit(p[1])) return false;
  p += 1;
  while (IsDigit(*p)) ++p;
  return p[0] == ')' && p[1] == ':';
}

void CopyBounded(char* out, int size, const char* text, int bytes) {
  if (size <= 0) return;
  int n = bytes < size - 1 ? bytes : size - 1;
  // Never half a character.
  int at = 0;
  while (at < n) {
    int step = CharBytes(text + at);
    if (at + step > n) break;
    at += step;
  }
  memcpy(out, text, at);
  out[at] = 0;
}

void Append(char* out, int size, const char* text) {
  int n = (int)strlen(out);
  if (n < size - 1) CopyBounded(out + n, size - n, text, (int)strlen(text));
}

bool IsAbsolute(const char* name) {
  return (name[0] == '\\' && name[1] == '\\') || (IsLetter(name[0]) && name[1] == ':');
}

// Length of the root of a full path: "X:" or "\\server\share"; 0 when there is none.
int RootLength(const char* path) {
  if (IsLetter(path[0]) && path[1] == ':') return 2;
  if (path[0] == '\\' && path[1] == '\\') {
    const char* p = path + 2;
    for (int part = 0; part < 2 && *p; ++part) {
      while (*p && *p != '\\') p += CharBytes(p);
      if (part == 0 && *p == '\\') ++p;
    }
    return (int)(p - path);
  }
  return 0;
}

// The name against the folder: a UNC or drive path as it is, one beginning with "\" from
// the folder's root, else below the folder; "." and ".." parts resolved on the text.
void JoinJumpPath(const char* folder, const char* name, char* out, int size) {
  char joined[TAGJUMP_FOLDER_BYTES * 2];
  if (IsAbsolute(name)) {
    snprintf(joined, sizeof joined, "%s", name);
  } else if (name[0] == '\\') {
    int root = RootLength(folder);
    snprintf(joined, sizeof joined, "%.*s%s", root, folder, name);
  } else {
    CombinePath(joined, sizeof joined, folder, name);
  }
  int root = RootLength(joined);
  char result[TAGJUMP_FOLDER_BYTES * 2];
  memcpy(result, joined, root);
  int length = root;
  const char* p = joined + root;
  while (*p) {
    while (*p == '\\') ++p;
    if (!*p) break;
    const char* part = p;
    while (*p && *p != '\\') p += CharBytes(p);
    int bytes = (int)(p - part);
    if (bytes == 1 && part[0] == '.') continue;
    if (bytes == 2 && part[0] == '.' && part[1] == '.') {
      while (length > root && result[length - 1] != '\\') --length;
      if (length > root) --length;
      continue;
    }
    result[length++] = '\\';
    memcpy(result + length, part, bytes);
    length += bytes;
  }
  if (length == root) result[length++] = '\\';
  result[length] = 0;
  CopyBounded(out, size, result, length);
}

// Splits a full path into its folder (a root keeps its backslash) and the last part.
void SplitJumpPath(const char* path, char* folder, int folderSize, const char** last) {
  const char* cut = LastPathSeparator(path);
  if (!cut) {
    if (folderSize > 0) folder[0] = 0;
    *last = path;
    return;
  }
  int bytes = (int)(cut - path);
  if (bytes <= RootLength(path)) bytes = RootLength(path) + 1;
  CopyBounded(folder, folderSize, path, bytes);
  *last = cut + 1;
}

bool IsExistingFile(const char* path) {
  int isFolder = 0, isFile = 0;
  return GetPathInfo(path, &isFolder, &isFile) && isFile && !isFolder;
}

// The name along the current folder and then the folders of INCLUDE.
bool FindIncludeFile(const char* folder, const char* name, char* out, int size) {
  JoinJumpPath(folder, name, out, size);
  if (IsExistingFile(out)) return true;
  char folders[4096];
  DWORD n = GetEnvironmentVariableA("INCLUDE", folders, sizeof folders);
  if (n == 0 || n >= sizeof folders) return false;
  char* p = folders;
  while (*p) {
    char* entry = p;
    while (*p && *p != ';') p += CharBytes(p);
    if (*p) *p++ = 0;
    if (!*entry) continue;
    JoinJumpPath(entry, name, out, size);
    if (IsExistingFile(out)) return true;
  }
  return false;
}

// Line and column from the text after the name: up to the first digit, a letter or a
// double-byte character means there is none.
void ReadLineAndColumn(const char* p, int* line, int* column) {
  *line = *column = 0;
  while (*p && !IsDigit(*p)) {
    if (IsLetter(*p) || IsLead(p) || IsEscapeAt(p)) return;
    ++p;
  }
  while (IsDigit(*p)) *line = *line * 10 + (*p++ - '0');
  if (*p == ':' && IsDigit(p[1])) {
    ++p;
    while (IsDigit(*p)) *column = *column * 10 + (*p++ - '0');
  }
}

int KeywordAt(const char* p) {
  for (const char* word : kMessageKeywords) {
    int n = (int)strlen(word);
    if (_strnicmp(p, word, n) == 0) return n;
  }
  return 0;
}

// The last blank, "(" or ":" of name[0..bytes), or -1.
int LastCutPlace(const char* name, int bytes) {
  int last = -1;
  for (int at = 0; at < bytes; at += CharBytes(name + at))
    if (name[at] == ' ' || name[at] == '(' || name[at] == ':') last = at;
  return last;
}

// A candidate name at [start, start + bytes): 1 with the target when it names a file.
bool TryName(const char* start, int bytes, bool include, const char* folder, TAGJUMP_TARGET* target) {
  char name[TAGJUMP_FOLDER_BYTES];
  CopyBounded(name, sizeof name, start, bytes);
  int n = (int)strlen(name);
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) name[--n] = 0;
  if (n > 1 && name[n - 1] == '.') name[--n] = 0;
  if (!n) return false;
  char path[TAGJUMP_FOLDER_BYTES];
  if (include) {
    if (!FindIncludeFile(folder, name, path, sizeof path)) return false;
  } else {
    JoinJumpPath(folder, name, path, sizeof path);
    if (!IsExistingFile(path)) return false;
  }
  snprintf(target->path, sizeof target->path, "%s", path);
  const char* last;
  SplitJumpPath(target->path, target->folder, sizeof target->folder, &last);
  return true;
}

void ConvertSlashes(char* p) {
  while (*p) {
    if (*p == '/') *p = '\\';
    p += CharBytes(p);
  }
}

void SetLastJumpLine(TAGJUMP_HOST* host, const TAGJUMP_TARGET* target) {
  if (uint32_t* last = TagJumpLastLine(host)) *last = target->pattern[0] ? 0 : (uint32_t)target->line;
}

void GotoLine(TAGJUMP_HOST* host, HWND window, int line, int column) {
  if (TagJumpMacroRunning(host)) {
    SendMessageA(window, WMX_GOTO_LINE, (WPARAM)column, (LPARAM)line);
  } else {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WMX_GOTO_LINE, (WPARAM)column, (LPARAM)line, SMTO_ABORTIFHUNG | SMTO_BLOCK, 100,
                        &answer);
  }
}

// The open editor window that shows the target, or null.
HWND FindTargetWindow(TAGJUMP_HOST* host, const char* path) {
  if (!host->WindowInOrder || !host->EditorFilePath) return nullptr;
  char wanted[TAGJUMP_FOLDER_BYTES];
  snprintf(wanted, sizeof wanted, "%s", path);
  if (strchr(wanted, '~')) {
    WIDETEXT wide;
    WCHAR longer[TAGJUMP_FOLDER_BYTES];
    DWORD n = GetLongPathNameW(WideTextOf(&wide, path), longer, TAGJUMP_FOLDER_BYTES);
    if (n > 0 && n < TAGJUMP_FOLDER_BYTES) WideToInternalN(wanted, longer, sizeof wanted);
  }
  for (int i = 0;; ++i) {
    HWND window = host->WindowInOrder(host, i);
    if (!window) return nullptr;
    char shown[TAGJUMP_FOLDER_BYTES];
    if (host->EditorFilePath(host, window, shown, sizeof shown) && CompareNoCase(shown, wanted) == 0)
      return window;
  }
}

// The window options of a new editor: always at this window's position.
void AppendWindowOption(const TAGJUMP_HOST* host, HWND owner, uint32_t tabRequest, char* out, int size) {
  char option[64];
  TAGJUMP_PLACEMENT place;
  TagJumpPlacement(host, &place);
  int x = place.windowPosition.x, y = place.windowPosition.y;
  int request = (int)(tabRequest & 0xFFFF);
  if (owner) {
    int group = (int)SendMessageA(owner, WMX_QUERY_TABGROUP, 0, 0);
    snprintf(option, sizeof option, "/#%d,%d,%d ", x, y, group);
  } else if (place.tabMode && (request == 1 || request == 2)) {
    snprintf(option, sizeof option, "/#%d,%d,%d ", x, y, (int)(tabRequest >> 16));
  } else if (place.newTabGroup) {
    snprintf(option, sizeof option, "/i /#%d,%d ", x, y);
  } else {
    snprintf(option, sizeof option, "/#%d,%d,%d ", x, y, place.tabGroup);
  }
  Append(out, size, option);
}

// The command line of a new editor for the target. The file goes last, quoted and as a
// full path: a name with blanks stays one name, and one beginning with "/" or "-" (which
// the editor would read as an option) cannot occur.
void BuildEditorCommandLine(const TAGJUMP_HOST* host, const TAGJUMP_TARGET* target, int tagsMode, HWND owner,
                            uint32_t tabRequest, char* out, int size) {
  out[0] = 0;
  Append(out, size, host->commandPrefix ? host->commandPrefix : "");
  char option[TAGJUMP_FOLDER_BYTES + 64];
  if (tagsMode == 1) {
    snprintf(option, sizeof option, "/d\"%s\" ", target->folder);
    Append(out, size, option);
  }
  if (target->line || target->pattern[0]) Append(out, size, "/!3 /m3 ");
  AppendWindowOption(host, owner, tabRequest, out, size);
  if (target->pattern[0]) {
    snprintf(option, sizeof option, "/stcWRZ,\"%s\" ", target->pattern);
    Append(out, size, option);
  } else if (target->line) {
    snprintf(option, sizeof option, "/j%d,%d ", target->line, target->column);
    Append(out, size, option);
  }
  AppendEditorFileArgument(out, size, target->path);
}

void Report(TAGJUMP_HOST* host, int found, int tagsMode, const char* folder, const char* text, char* message,
            int messageSize) {
  char report[TAGJUMP_FOLDER_BYTES * 3 + 400];
  LoadTagJumpString(host, found == TAGJUMP_NO_NAME ? IDS_JUMP_NO_NAME : IDS_JUMP_NOT_FOUND, report, 400);
  Append(report, sizeof report, "\n\n");
  bool folderGiven = folder && folder[0];
  if (found == TAGJUMP_NO_NAME) {
    if (folderGiven) {
      Append(report, sizeof report, "Tags file folder:\n");
      Append(report, sizeof report, folder);
      Append(report, sizeof report, "\n");
    }
  } else if (tagsMode == 0) {
    char current[TAGJUMP_FOLDER_BYTES] = "";
    if (!folderGiven) GetCurrentDirectoryText(sizeof current, current);
    Append(report, sizeof report, folderGiven ? "Tags file folder:\n" : "Current folder:\n");
    Append(report, sizeof report, folderGiven ? folder : current);
    Append(report, sizeof report, "\n");
  }
  Append(report, sizeof report, "\nJump content:\n");
  Append(report, sizeof report, text);
  if (message && messageSize > 0) {
    CopyBounded(message, messageSize, report, (int)strlen(report));
    return;
  }
  ShowTagJumpMessage(host, report);
}

}  // namespace

int AppendEditorFileArgument(char* commandLine, int size, const char* path) {
  int used = (int)strlen(commandLine);
  int bytes = (int)strlen(path);
  if (strchr(path, '"') || used + bytes + 3 > size) return 0;
  char* p = commandLine + used;
  *p++ = '"';
  memcpy(p, path, bytes);
  if (*p == '/') *p = '\\';
  p += bytes;
  *p++ = '"';
  *p = 0;
  return 1;
}

void LoadTagJumpString(const TAGJUMP_HOST* host, UINT id, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  WCHAR wide[1024];
  int n = LoadStringW(host && host->strings ? host->strings : GetModuleHandleW(nullptr), id, wide, 1024);
  if (n > 0) {
    wide[n] = 0;
    WideToInternalN(out, wide, size);
  }
}

void ShowTagJumpMessage(TAGJUMP_HOST* host, const char* text) {
  if (host->quiet) {
    if (host->messageResult) *host->messageResult = 0;
    return;
  }
  MessageBoxText(TagJumpFrame(host), text, host->caption, MB_OK | MB_ICONEXCLAMATION);
}

int IsMethodDeclPrefix(const char* text, const char* end, const char* name) {
  if (!text || !name || name < text || name > end) return 0;
  const char* p = text;
  while (p < name && (*p == ' ' || *p == '\t')) ++p;
  if (p >= name || (*p != '-' && *p != '+')) return 0;
  ++p;
  while (p < name && (*p == ' ' || *p == '\t')) ++p;
  if (p >= name || *p != '(') return 0;
  int depth = 0;
  for (; p < name; p += CharBytes(p)) {
    if (*p == '(') ++depth;
    else if (*p == ')' && --depth == 0) break;
  }
  if (p >= name) return 0;
  ++p;
  while (p < name && (*p == ' ' || *p == '\t')) ++p;
  return p == name;
}

int ParseTagsFileLine(const char* text, char* pattern, int patternSize, const char* folder) {
  if (patternSize > 0) pattern[0] = 0;
  const char* tab = strchr(text, '\t');
  if (!tab) return 0;
  // A compiler message "name(12) : text" counts only when its first TAB comes first.
  for (const char* p = text; *p; p += CharBytes(p)) {
    if (*p != '(' || !IsDigit(p[1])) continue;
    const char* q = p + 1;
    while (IsDigit(*q)) ++q;
    if (*q != ')') continue;
    ++q;
    while (*q == ' ' || *q == '\t') ++q;
    if (q[0] == ':' && q[1] == ' ') {
      if (tab > p) return 0;
      break;
    }
  }
  const char* file = tab + 1;
  const char* second = strchr(file, '\t');
  if (!second || second - file >= TAGJUMP_FOLDER_BYTES || second == file) return 0;
  char name[TAGJUMP_FOLDER_BYTES];
  CopyBounded(name, sizeof name, file, (int)(second - file));
  char path[TAGJUMP_FOLDER_BYTES];
  bool absolute = (name[0] == '\\' && name[1] == '\\') || (IsLetter(name[0]) && name[1] == ':' && name[2] == '\\');
  if (absolute) {
    snprintf(path, sizeof path, "%s", name);
  } else {
    char current[TAGJUMP_FOLDER_BYTES] = "";
    if (!folder) GetCurrentDirectoryText(sizeof current, current);
    CombinePath(path, sizeof path, folder ? folder : current, name);
  }
  if (!IsExistingFile(path)) return 0;
  const char* address = second + 1;
  if (address[0] == '/' && address[1] == '^' && patternSize > 0) {
    int at = 0;
    for (const char* p = address + 2; *p;) {
      if ((p[0] == '$' && p[1] == '/') || p[0] == '/') break;
      if (p[0] == '\\' && p[1]) ++p;
      int bytes = CharBytes(p);
      bool quote = *p == '"';
      if (at + bytes + (quote ? 1 : 0) > patternSize - 1) break;
      if (quote) pattern[at++] = '"';
      memcpy(pattern + at, p, bytes);
      at += bytes;
      p += bytes;
    }
    pattern[at] = 0;
  }
  return 1;
}

int FindTagJumpTarget(const char* text, const char* folder, TAGJUMP_TARGET* target) {
  memset(target, 0, sizeof *target);
  char base[TAGJUMP_FOLDER_BYTES] = "";
  if (folder && folder[0]) snprintf(base, sizeof base, "%s", folder);
  else GetCurrentDirectoryText(sizeof base, base);
  char work[TAGJUMP_TEXT_MAX + 1];
  CopyBounded(work, sizeof work, text, (int)strlen(text));
  char* scan = work;
  if (ParseTagsFileLine(work, target->pattern, sizeof target->pattern, base)) scan = strchr(work, '\t') + 1;
  ConvertSlashes(scan);

  const char* s = scan;
  for (;;) {
    while (IsBlankAt(s)) ++s;
    if (!*s) return TAGJUMP_NO_NAME;
    const char* scanAt = s;
    bool include = false;
    if (_strnicmp(s, "#include", 8) == 0 && IsBlankAt(s + 8)) {
      include = true;
      s += 8;
      while (IsBlankAt(s)) ++s;
    }
    const char* start;
    const char* end;
    if (*s == '"' || *s == '<') {
      char close = *s == '"' ? '"' : '>';
      start = s + 1;
      end = start;
      while (*end && *end != close) end += CharBytes(end);
    } else {
      start = s;
      end = s;
      while (*end && !EndsUnquotedName(end) && !IsParenNumberColon(end)) end += CharBytes(end);
    }
    for (int bytes = (int)(end - start); bytes > 0;) {
      if (TryName(start, bytes, include, base, target)) {
        if (!target->pattern[0]) ReadLineAndColumn(start + bytes, &target->line, &target->column);
        return TAGJUMP_FOUND;
      }
      bytes = LastCutPlace(start, bytes);
    }
    int keyword = KeywordAt(scanAt);
    if (!keyword) return TAGJUMP_NOT_FOUND;
    s = scanAt + keyword;
  }
}

void SaveJumpOrigin(TAGJUMP_HOST* host) {
  TAGJUMP_RECORD* stack = TagJumpStack(host);
  if (!stack) return;
  memmove(stack + 1, stack, sizeof(TAGJUMP_RECORD) * (TAGJUMP_STACK_DEPTH - 1));
  uint32_t row = 0, column = 0;
  if (host->Caret) host->Caret(host, &row, &column);
  if (row > 65535) row = column = 0;
  stack[0].window = (uint64_t)(uintptr_t)TagJumpFrame(host);
  stack[0].line = (int32_t)row;
  stack[0].column = (int32_t)column;
}

void BackTagJump(TAGJUMP_HOST* host) {
  TAGJUMP_RECORD* stack = TagJumpStack(host);
  if (!stack) return;
  HWND window = reinterpret_cast<HWND>((uintptr_t)stack[0].window);
  if (!window || !IsWindow(window)) {
    if (host->Beep) host->Beep(host);
    else MessageBeep(MB_OK);
    return;
  }
  if (host->SaveCaretAndTop) host->SaveCaretAndTop(host);
  if (host->ActivateForJump) host->ActivateForJump(host, window);
  SendMessageA(window, WMX_GOTO_POS, (WPARAM)stack[0].column, (LPARAM)stack[0].line);
  memmove(stack, stack + 1, sizeof(TAGJUMP_RECORD) * (TAGJUMP_STACK_DEPTH - 1));
  memset(&stack[TAGJUMP_STACK_DEPTH - 1], 0, sizeof(TAGJUMP_RECORD));
}

int TagJump(TAGJUMP_HOST* host, const char* text, const char* folder, uint32_t tabRequest, int tagsMode, HWND owner,
            HWND resultWindow, char* message, int messageSize) {
  char kept[TAGJUMP_FOLDER_BYTES] = "";
  GetCurrentDirectoryText(sizeof kept, kept);
  if (host->savedFolder) snprintf(host->savedFolder, TAGJUMP_FOLDER_BYTES, "%s", kept);
  char original[TAGJUMP_TEXT_MAX + 1];
  CopyBounded(original, sizeof original, text, (int)strlen(text));
  if (tagsMode == 0 && folder && folder[0]) SetCurrentDirectoryText(folder);

  TAGJUMP_TARGET targetRecord;
  TAGJUMP_TARGET* target = &targetRecord;
  int found = FindTagJumpTarget(original, tagsMode == 1 ? folder : nullptr, target);
  int result = 0;
  if (found != TAGJUMP_FOUND) {
    SetCurrentDirectoryText(kept);
    Report(host, found, tagsMode, folder, original, message, messageSize);
    if (host->SetOutputPaneBusy) host->SetOutputPaneBusy(host, 0);
  } else if (HWND window = FindTargetWindow(host, target->path)) {
    SaveJumpOrigin(host);
    SetLastJumpLine(host, target);
    if (host->ActivateForJump) host->ActivateForJump(host, window);
    if (target->pattern[0]) {
      // The pattern's quotes are doubled for a command line; the window gets the text.
      char plain[TAGJUMP_FOLDER_BYTES];
      int n = 0;
      for (const char* p = target->pattern; *p && n + 1 < (int)sizeof plain; ++p) {
        plain[n++] = *p;
        if (p[0] == '"' && p[1] == '"') ++p;
      }
      plain[n] = 0;
      if (host->SendSearchPattern) host->SendSearchPattern(host, window, plain);
    } else {
      GotoLine(host, window, target->line, target->column);
    }
    result = 1;
  } else {
    SaveJumpOrigin(host);
    SetLastJumpLine(host, target);
    if (resultWindow) {
      if (host->SendOpenRequest)
        host->SendOpenRequest(host, resultWindow, target->path, target->line, target->column);
    } else {
      char commandLine[TAGJUMP_COMMAND_BYTES];
      BuildEditorCommandLine(host, target, tagsMode, owner, tabRequest, commandLine, TAGJUMP_COMMAND_BYTES);
      // The new editor starts in the target's folder, as its names are resolved there.
      if (tagsMode == 0) SetCurrentDirectoryText(target->folder);
      int started = host->StartEditor ? host->StartEditor(host, commandLine) : 0;
      if (started < 32 && !host->quiet && host->ShowRunError) host->ShowRunError(host, started);
    }
    result = 1;
  }
  SetCurrentDirectoryText(kept);
  return result;
}

int TagJumpCommand(TAGJUMP_HOST* host, const char* line, int bytes, UINT codePage, uint32_t tabRequest) {
  if (uint32_t* last = TagJumpLastLine(host)) *last = 0;
  if (bytes > TAGJUMP_TEXT_MAX) bytes = TAGJUMP_TEXT_MAX;
  if (bytes <= 0) {
    char text[200];
    LoadTagJumpString(host, IDS_JUMP_NO_NAME, text, sizeof text);
    ShowTagJumpMessage(host, text);
    return 0;
  }
  char text[TAGJUMP_TEXT_MAX * 4 + 1];
  if (codePage && codePage != GetACP()) {
    WCHAR wide[TAGJUMP_TEXT_MAX + 1];
    int units = MultiByteToWideChar(codePage, 0, line, bytes, wide, TAGJUMP_TEXT_MAX);
    for (int i = 0; i < units; ++i)
      if (!wide[i]) wide[i] = ' ';
    wide[units] = 0;
    WideToInternalN(text, wide, sizeof text);
  } else {
    for (int i = 0; i < bytes; ++i) text[i] = line[i] ? line[i] : ' ';
    text[bytes] = 0;
  }
  return TagJump(host, text, nullptr, tabRequest, 0, nullptr, nullptr, nullptr, 0);
}

int ResolveTagJumpPath(const TAGJUMP_HOST* host, int index, char* path, char* folder) {
  path[0] = folder[0] = 0;
  TAGJUMP_LOOKUP now;
  TagJumpLookup(host, &now);
  const char* p = now.tagsSetting[0] ? now.tagsSetting : "Tags";
  char name[TAGJUMP_FOLDER_BYTES] = "";
  for (int i = 0;; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return 0;
    int at = 0;
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') {
        if (at < (int)sizeof name - 1) name[at++] = *p;
        ++p;
      }
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') {
        if (at < (int)sizeof name - 1) name[at++] = *p;
        ++p;
      }
    }
    name[at] = 0;
    if (i == index) break;
  }
  char current[MAX_PATH] = "";
  GetCurrentDirectoryText(sizeof current, current);
  char candidate[TAGJUMP_FOLDER_BYTES];
  bool hasFolder = LastPathSeparator(name) != nullptr || strchr(name, ':') != nullptr;
  if (hasFolder) {
    snprintf(candidate, sizeof candidate, "%s", name);
  } else if (!CombinePath(candidate, MAX_PATH, current, name)) {
    return 1;
  }
  bool found = IsExistingFile(candidate);
  if (!found && !hasFolder && now.searchParentFolders) {
    char up[MAX_PATH];
    snprintf(up, sizeof up, "%s", current);
    for (int level = 0; level < 16 && !found; ++level) {
      char* cut = LastPathSeparator(up);
      if (!cut || cut - up < RootLength(up)) break;
      if (cut - up == RootLength(up)) {
        if (!cut[1]) break;   // the root itself was looked at
        cut[1] = 0;
      } else {
        *cut = 0;
      }
      if (!CombinePath(candidate, MAX_PATH, up, name)) break;
      found = IsExistingFile(candidate);
    }
  }
  if (!found) return 1;
  snprintf(path, TAGJUMP_FOLDER_BYTES, "%s", candidate);
  const char* last;
  SplitJumpPath(path, folder, TAGJUMP_FOLDER_BYTES, &last);
  return 1;
}
