// File names as completion candidates: the names in the typed folder (relative to the
// document's folder for a word, to the current folder in a file box), in a file box also
// those of the configured search folders and, for macros, of the macro folder; then the
// file and folder histories. Names the exclusion patterns name (".bak*" always) are still offered,
// ranked behind the others.
#include "completion/CompletionFiles.h"

#include <stdio.h>
#include <string.h>

#include "platform/HelperBlock.h"
#include "platform/HistoryList.h"
#include "platform/InternalText.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "shell/EditorInstance.h"
#include "shell/SharedMemLink.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"

namespace {

constexpr int kTypedBytes = 260;
constexpr int kPatterns = 64;
constexpr int kPatternBytes = 64;
constexpr int kFileHistoryEntries = 20;
constexpr uint32_t kTypedFolderOffset = 0x40000410u;
constexpr uint32_t kSearchFolderOffset = 0x40000000u;

struct Exclusions {
  char patterns[kPatterns][kPatternBytes];
  int count;
};

void Lower(char* s) {
  for (; *s; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);
    if (IsDBCSLeadByteEx(932, c) && s[1]) {
      ++s;
      continue;
    }
    if (c >= 'A' && c <= 'Z') *s = static_cast<char>(c + 32);
  }
}

void AddPattern(Exclusions* x, const char* from, int n) {
  while (n > 0 && (*from == '*' || *from == '?' || *from == ' ')) ++from, --n;
  while (n > 0 && from[n - 1] == ' ') --n;
  if (n <= 0 || n >= kPatternBytes || x->count >= kPatterns) return;
  memcpy(x->patterns[x->count], from, n);
  x->patterns[x->count][n] = 0;
  Lower(x->patterns[x->count]);
  ++x->count;
}

// ".bak*" and the ";"-separated list the editors share.
void BuildExclusions(const EditorInstance* instance, Exclusions* x) {
  x->count = 0;
  AddPattern(x, ".bak*", 5);
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (!helper) return;
  char list[260];
  memcpy(list, reinterpret_cast<const char*>(helper) + HM_STR_EXCLUDE_PATTERNS, sizeof list);
  list[sizeof list - 1] = 0;
  for (char* p = list; *p;) {
    char* end = strchr(p, ';');
    const int n = end ? static_cast<int>(end - p) : static_cast<int>(strlen(p));
    AddPattern(x, p, n);
    if (!end) break;
    p = end + 1;
  }
}

// 0 not excluded, 1 by ".bak*", 2 by another pattern.
int Excluded(const Exclusions* x, const char* name) {
  const char* dot = strrchr(name, '.');
  if (!dot) return 0;
  char ext[kPatternBytes];
  snprintf(ext, sizeof ext, "%s", dot);
  Lower(ext);
  for (int i = 0; i < x->count; ++i) {
    const char* p = x->patterns[i];
    const char* wild = strpbrk(p + 1, "*?");
    const bool hit = wild ? strncmp(ext, p, static_cast<size_t>(wild - p)) == 0 : strcmp(ext, p) == 0;
    if (hit) return i == 0 ? 1 : 2;
  }
  return 0;
}

// Where the name part stands in name: its start (0) or, with findMiddle, anywhere. -1: no match.
int MatchAt(const char* name, const char* part, int findMiddle, int caseSensitive) {
  const int n = static_cast<int>(strlen(part));
  if (!findMiddle) return CompletionCompare(name, part, n, caseSensitive) == 0 ? 0 : -1;
  return CompletionFind(name, part, caseSensitive);
}

bool Fixed(const char* folder) {
  if (folder[0] == '\\' && folder[1] == '\\') return false;
  if (!folder[0] || folder[1] != ':') return false;
  char root[4] = {folder[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_FIXED;
}

void AddCandidate(WORDLIST* list, const char* text, uint32_t rank, int folder, int caseSensitive) {
  char item[2 * MAX_PATH + 16];
  const int n = folder ? snprintf(item, sizeof item, "\x01 (Folder)\t%s", text) : snprintf(item, sizeof item, "%s", text);
  if (n > 0 && n < static_cast<int>(sizeof item)) WordListAdd(list, item, n, rank, caseSensitive);
}

// A history entry's path: its name part (or the whole path) must match; the candidate is the
// name alone when it lies in base, else the path.
void OfferHistoryPath(WORDLIST* list, const char* path, const char* base, const char* part, const FileNameRequest* q,
                      int folder, uint32_t rankOf3, uint32_t rankBase) {
  const size_t n = strlen(path);
  if (!n || (n > 4 && _stricmp(path + n - 4, ".bak") == 0)) return;
  const char* slash = strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  int at = MatchAt(name, part, q->findMiddle, q->caseSensitive);
  bool whole = false;
  if (at < 0) {
    at = MatchAt(path, part, q->findMiddle, q->caseSensitive);
    whole = true;
  }
  if (at < 0) return;
  const size_t baseLength = strlen(base);
  const bool inBase = !whole && slash && baseLength && static_cast<size_t>(name - path) == baseLength &&
                      _strnicmp(path, base, baseLength) == 0;
  const char* text = inBase ? name : path;
  uint32_t rank = rankBase == kRankNone ? kRankNone : rankBase + static_cast<uint32_t>(at) + (whole ? 1040u : 0u);
  if (q->sort == 3) rank = rankOf3 - static_cast<uint32_t>(strlen(text));
  AddCandidate(list, text, rank, folder, q->keepCase);
}

// How found names are matched: the name part, the search pattern the folders are read
// with, and the exclusions.
struct Matching {
  const char* part;
  const char* search;
  int findMiddle;
  bool matchAll;
  const Exclusions* exclusions;
};

// The names of one folder (with its trailing backslash) that match, offered with shown
// before them. The typed folder ranks before the search folders. False when interrupted.
bool OfferFolderNames(WORDLIST* list, const FileNameRequest* q, const Matching* m, const char* folder, const char* shown,
                      int searchFolder) {
  char where[MAX_PATH * 3];
  if (snprintf(where, sizeof where, "%s%s", folder, m->search) >= static_cast<int>(sizeof where)) return true;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(where, &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    if (q->interrupted && q->interrupted(q->param)) {
      FindClose(find);
      return false;
    }
    const char* name = found.cFileName;
    if (!strcmp(name, ".") || !strcmp(name, "..")) continue;
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (q->kind == 0 && isFolder) continue;
    const int at = m->matchAll ? 0 : MatchAt(name, m->part, m->findMiddle, q->caseSensitive);
    if (at < 0) continue;
    char text[MAX_PATH * 3];
    if (snprintf(text, sizeof text, "%s%s", shown, name) >= static_cast<int>(sizeof text)) continue;
    uint32_t rank;
    const int excluded = Excluded(m->exclusions, name);
    const uint32_t a = static_cast<uint32_t>(at);
    if (q->sort == 3) rank = kRankLongFirst - static_cast<uint32_t>(strlen(text));
    else if (excluded == 1) rank = a - (searchFolder ? 1042u : 2082u);
    else if (excluded == 2 && q->kind == 0) rank = a + (searchFolder ? 0x80000410u : 0x80000000u);
    else if (excluded == 2) rank = a + (searchFolder ? 1040u : 0u);
    else rank = a - (searchFolder ? kSearchFolderOffset : kTypedFolderOffset);
    AddCandidate(list, text, rank, isFolder && q->kind != 0, q->keepCase);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return true;
}

// A folder as found names are shown under it: with one trailing backslash. 0 when it does
// not fit.
int FolderWithSlash(const char* folder, char* out, size_t size) {
  const size_t n = strlen(folder);
  if (!n || n + 2 > size) return 0;
  if (out != folder) memcpy(out, folder, n + 1);
  if (out[n - 1] != '\\') out[n] = '\\', out[n + 1] = 0;
  return 1;
}

}  // namespace

int CollectFileNames(const EditorInstance* instance, WORDLIST* list, const FileNameRequest* q) {
  char typed[kTypedBytes + 1];
  snprintf(typed, sizeof typed, "%s", q->typed);
  // "/" is a backslash here; double-byte characters and escapes are stepped over whole.
  int lastSlash = -1;
  bool pattern = false;
  for (int i = 0; typed[i];) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    if (c == 0x1A && typed[i + 1] && typed[i + 2] && typed[i + 3]) {
      i += 4;
      continue;
    }
    if (IsDBCSLeadByteEx(932, c) && typed[i + 1]) {
      i += 2;
      continue;
    }
    if (c == '/') typed[i] = '\\';
    if (typed[i] == '\\') lastSlash = i;
    if (c == '*' || c == '?') pattern = true;
    ++i;
  }
  char folderPart[kTypedBytes + 1] = "", part[kTypedBytes + 1];
  if (lastSlash >= 0) {
    memcpy(folderPart, typed, static_cast<size_t>(lastSlash + 1));
    folderPart[lastSlash + 1] = 0;
  }
  snprintf(part, sizeof part, "%s", typed + lastSlash + 1);
  const int findMiddle = q->findMiddle && lastSlash < 0;
  char search[kTypedBytes + 8];
  if (findMiddle) {
    Lower(part);
    snprintf(search, sizeof search, "*%s*", part);
  } else {
    snprintf(search, sizeof search, "%s%s", part, pattern ? "" : "*");
  }
  // A typed pattern matches every name it finds.
  const bool matchAll = pattern && q->kind != 2;

  char base[MAX_PATH * 2] = "";
  if (q->kind == 0) {
    snprintf(base, sizeof base, "%s", instance->edit.docPath);
    char* slash = strrchr(base, '\\');
    if (!slash) return 1;
    slash[1] = 0;
    if (!Fixed(base)) return 1;
  } else {
    GetCurrentDirectoryA(MAX_PATH, base);
    const size_t n = strlen(base);
    if (n && base[n - 1] != '\\' && n + 1 < sizeof base) strcat(base, "\\");
  }
  Exclusions x;
  BuildExclusions(instance, &x);

  if (q->kind != 2) {
    const bool absolute = (folderPart[0] && folderPart[1] == ':') || (folderPart[0] == '\\' && folderPart[1] == '\\');
    char where[MAX_PATH * 3];
    snprintf(where, sizeof where, "%s%s", absolute ? "" : base, folderPart);
    Matching m = {part, search, findMiddle, matchAll, &x};
    if (!OfferFolderNames(list, q, &m, where, folderPart, 0)) return 0;
    // A file box looks in the configured search folders too, and for macros in the macro
    // folder; a typed folder of its own is not looked for there.
    if (q->kind == 1 && !absolute) {
      const SettingsRecord& live = instance->config.live;
      for (int i = 0; i < SEARCH_PATH_SLOTS && live.searchPaths[i]; ++i) {
        char folder[MAX_PATH * 2];
        if (!FolderWithSlash(live.searchPaths[i], folder, sizeof folder) || !_stricmp(folder, base)) continue;
        snprintf(where, sizeof where, "%s%s", folder, folderPart);
        char shown[MAX_PATH * 3];
        snprintf(shown, sizeof shown, "%s%s", folder, folderPart);
        if (!OfferFolderNames(list, q, &m, where, shown, 1)) return 0;
      }
      const size_t n = strlen(part);
      char macros[MAX_PATH * 2];
      if (n >= 4 && _stricmp(part + n - 4, ".mac") == 0 &&
          MacroFolderPath(&instance->config, macros, sizeof macros) && FolderWithSlash(macros, macros, sizeof macros)) {
        Matching all = {part, "*.mac", findMiddle, matchAll, &x};
        const bool current = !_stricmp(macros, base);
        if (!OfferFolderNames(list, q, &all, macros, current ? "" : macros, current ? 0 : 1)) return 0;
      }
    }
  }

  // The histories: in a file box of kind 1 only for a plain name, in kind 2 always.
  if (q->kind == 0 || (q->kind == 1 && (pattern || lastSlash >= 0))) return 1;
  SharedMemLink* link = const_cast<SharedMemLink*>(&instance->shared.link);
  if (link->view) {
    HistoryRef list2 = q->kind == 1 ? ShareFileHistory(link->view) : ShareGrepFileHistory(link->view);
    if (ShareLock(list2)) {
      const int count = HistoryCount(list2);
      for (int i = 0; i < count && i < kFileHistoryEntries; ++i) {
        uint16_t wide[MAX_PATH + 1];
        HistoryRecordText(HistoryGetAt(list2, i), wide, MAX_PATH + 1);
        char path[MAX_PATH * 2];
        WideToInternalN(path, reinterpret_cast<const WCHAR*>(wide), sizeof path);
        if (q->kind == 1) OfferHistoryPath(list, path, base, part, q, 0, kRankLongFirst, 0u - kSearchFolderOffset);
        else OfferHistoryPath(list, path, "", part, q, 0, kRankLongFirst, kRankNone);
      }
      ShareUnlock(list2);
    }
  }
  if (const TarnwickSharedMem* helper = link->helper) {
    for (int i = 0; i < FOLDER_HISTORY_ENTRIES; ++i) {
      char path[HISTORY_TEXT_BYTES + 1];
      memcpy(path, helper->folders[i].text, FOLDER_FLAG_OFFSET);
      path[FOLDER_FLAG_OFFSET] = 0;
      OfferHistoryPath(list, path, q->kind == 1 ? base : "", part, q, 1, kRankLongFirst,
                       q->kind == 1 ? 0u - kSearchFolderOffset : kRankNone);
    }
  }
  return 1;
}
