/*
 * Supplies the grep with its files one at a time: TakeNextTargetFile asks NextTargetFile, which
 * runs the mask list over the current folder and then goes down into its subfolders, depth first.
 * The position lives in GREP_STATE (find handles, mask cursor, folder stack, path prefix), so a
 * call resumes where the last one returned. An entry must pass the duplicate check and whichever
 * strict-name, hidden, extension and binary checks are switched on before OpenTarget opens it into
 * st->reader. EndGrepTargets gives up a walk left midway; ResetProcessedFiles forgets the files
 * already seen.
 */
#include "search/GrepTargets.h"

#include <stdio.h>
#include <string.h>

#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepEngine.h"
#include "search/GrepProgress.h"
#include "search/GrepStrings.h"
#include "search/SearchStrings.h"

// --- matching names ------------------------------------------------------------------

static inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// "?" takes exactly one byte and "*" a run of any length, even none. Only A to Z are folded; other
// bytes must be equal. Mask "*ab" on "aab": "a" fits, "b" fails against the second "a", so the
// star swallows the first "a" and the retry from the second one fits.
int WildMatch(const char* mask, const char* name) {
  // Greedy, with one way back: on a mismatch the last "*" takes one more byte. A later
  // "*" makes every earlier one final, so the work never multiplies with the stars.
  const unsigned char* m = reinterpret_cast<const unsigned char*>(mask);
  const unsigned char* n = reinterpret_cast<const unsigned char*>(name);
  const unsigned char* star = nullptr;
  const unsigned char* mark = nullptr;
  while (*n) {
    if (*m == '*') {
      while (*m == '*') m++;
      if (!*m) return 1;
      star = m;
      mark = n;
    } else if (*m && (*m == '?' || Fold(*m) == Fold(*n))) {
      m++;
      n++;
    } else if (star) {
      m = star;
      n = ++mark;
    } else {
      return 0;
    }
  }
  while (*m == '*') m++;
  // The name is used up. Stars left in the mask can stand for nothing, but a "?" or a letter still
  // needs a byte, so "a?" does not match "a".
  return *m == 0;
}

namespace {

// Stem and extension at the last dot of the last path element, as GetFileExtension
// gives them ("." for none); trailing blanks are cut first.
void SplitName(const char* text, char* stem, int stemSize, char* extension, int extensionSize, int* endsWithExtension) {
  char copy[GREP_PATH_BYTES];
  CopyTextBounded(copy, text, sizeof copy);
  GetFileExtension(copy, extension, extensionSize);
  size_t n = strlen(copy), e = strlen(extension);
  *endsWithExtension = strcmp(extension, ".") == 0 || (n >= e && strcmp(copy + n - e, extension) == 0);
  if (strcmp(extension, ".") != 0 && n >= e) copy[n - e] = 0;
  CopyTextBounded(stem, copy, stemSize);
}

}  // namespace

// A mask without a dot is tried on the whole name, so "read*" matches "readme.txt". With a dot,
// stem and extension must each match their own half, and a star in the stem cannot reach into the
// extension.
int MatchFileMask(const char* name, const char* mask) {
  if (!strchr(mask, '.')) return WildMatch(mask, name);
  char maskStem[GREP_PATH_BYTES], maskExt[300], nameStem[GREP_PATH_BYTES], nameExt[300];
  int maskEnds = 1, nameEnds = 1;
  SplitName(mask, maskStem, sizeof maskStem, maskExt, sizeof maskExt, &maskEnds);
  SplitName(name, nameStem, sizeof nameStem, nameExt, sizeof nameExt, &nameEnds);
  if (!maskEnds && strcmp(maskExt, ".") == 0) strcpy(maskExt, "*");
  return WildMatch(maskStem, nameStem) && WildMatch(maskExt, nameExt);
}

// Judges by the first GREP_BINARY_PROBE bytes: two NUL bytes, not necessarily adjacent, make a
// file binary. A file that cannot be opened or read counts as not binary, so TakeEntry passes it
// on to OpenTarget, which reports a file it cannot open.
int IsBinaryFile(const char* path) {
  HANDLE h = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  unsigned char head[GREP_BINARY_PROBE];
  DWORD got = 0;
  BOOL ok = ReadFile(h, head, sizeof head, &got, nullptr);
  CloseHandle(h);
  if (!ok || got <= 2) return 0;
  // UTF-16 text is full of NUL bytes, so a byte order mark of either byte order must be recognised
  // before they are counted.
  if ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)) return 0;
  int nuls = 0;
  for (DWORD i = 0; i < got; i++)
    if (head[i] == 0 && ++nuls >= 2) return 1;
  return 0;
}

// The list has two forms. One "*" or "?" anywhere turns all of it into masks split at ";" alone,
// so blanks belong to a mask; otherwise it holds plain extensions split at ";" or blanks, with or
// without a leading dot. An empty or null list skips nothing.
int SkippedByExtension(const char* list, const char* name) {
  if (!list || !*list) return 0;
  char piece[600];
  if (strpbrk(list, "*?")) {
    for (const char* p = list; *p;) {
      const char* end = strchr(p, ';');
      size_t n = end ? (size_t)(end - p) : strlen(p);
      if (n < sizeof piece) {
        memcpy(piece, p, n);
        piece[n] = 0;
        if (n && MatchFileMask(name, piece)) return 1;
      }
      p += n;
      if (*p == ';') p++;
    }
    return 0;
  }
  const char* dot = strrchr(name, '.');
  for (const char* p = list; *p;) {
    while (*p == ';' || (unsigned char)*p <= ' ') {
      // The terminator also counts as "<= ' '" here, so without this test a list ending in ";"
      // would be read past its end.
      if (!*p) return 0;
      p++;
    }
    const char* start = p;
    while (*p && *p != ';' && (unsigned char)*p > ' ') p++;
    size_t n = (size_t)(p - start);
    if (*start == '.') {
      start++;
      n--;
    }
    if (!dot) {
      // An entry of a lone "." has length 0 once its dot is dropped, and that is how the list
      // names files without an extension.
      if (n == 0) return 1;
      continue;
    }
    if (strlen(dot + 1) == n && n < sizeof piece) {
      memcpy(piece, start, n);
      piece[n] = 0;
      if (CompareNoCase(piece, dot + 1) == 0) return 1;
    }
  }
  return 0;
}

// The common reflected CRC-32, with its table built on the first call. Zero bytes give 0, because
// the start value and the final inversion cancel out.
uint32_t GrepCrc32(const void* bytes, int length) {
  static uint32_t table[256];
  static int ready = 0;
  if (!ready) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = 1;
  }
  uint32_t crc = 0xFFFFFFFFu;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (int i = 0; i < length; i++) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// --- the files searched in this run --------------------------------------------------------

namespace {

// processedCrcs holds {crc, offset of the name in processedNames} pairs; a hash table of
// their indexes (open addressing, a power of two) answers a look-up with one probe mostly.
struct ProcessedEntry {
  uint32_t crc;
  // An offset rather than a pointer, so it stays right if the names buffer moves while growing.
  uint32_t nameOffset;
};

int ProcessedCount(const GREP_STATE* st) { return st->processedCrcs.length / (int)sizeof(ProcessedEntry); }

}  // namespace

// The hash table lives behind the entries' own buffer: it is rebuilt from them when it
// is missing or full, so it needs no field of its own beyond one pointer in the state.
struct GrepProcessedIndex {
  uint32_t capacity;           // slots, a power of two
  uint32_t used;
  uint32_t slots[1];           // entry index + 1, 0 empty
};

// With grow set, the table is rebuilt before it would be more than half full, which keeps probe
// runs short and leaves empty slots to end them. At capacity 1024 and 512 used, 513 * 2 exceeds
// 1024, and the new capacity is the first power of two from 513 * 4 = 2052 up: 4096.
static GrepProcessedIndex* ProcessedIndex(GREP_STATE* st, int grow) {
  GrepProcessedIndex*& index = *reinterpret_cast<GrepProcessedIndex**>(&st->processedIndex);
  const uint32_t count = (uint32_t)ProcessedCount(st);
  if (index && (!grow || (index->used + 1) * 2 <= index->capacity)) return index;
  uint32_t capacity = 1024;
  while (capacity < (count + 1) * 4) capacity <<= 1;
  // The 8 bytes are capacity and used; the slots follow and must start zeroed, because 0 means
  // empty.
  GrepProcessedIndex* fresh =
      static_cast<GrepProcessedIndex*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 8 + capacity * 4));
  // Without memory the old table stays in use, or null if there was none; SeenOrRecord then
  // records paths but finds no duplicates.
  if (!fresh) return index;
  fresh->capacity = capacity;
  const ProcessedEntry* e = reinterpret_cast<const ProcessedEntry*>(st->processedCrcs.data);
  for (uint32_t i = 0; i < count; i++) {
    // The capacity is a power of two, so the mask keeps the low bits of the CRC as the slot, and
    // the same mask wraps the probe from the last slot to the first.
    uint32_t s = e[i].crc & (capacity - 1);
    while (fresh->slots[s]) s = (s + 1) & (capacity - 1);
    fresh->slots[s] = i + 1;
  }
  fresh->used = count;
  if (index) TW_FREE(index);
  index = fresh;
  return index;
}

// 1 when the upper-cased path was searched already in this run; else it is recorded.
static int SeenOrRecord(GREP_STATE* st, const char* path) {
  char upper[GREP_PATH_BYTES];
  CopyTextBounded(upper, path, sizeof upper);
  UpperCaseText(upper);
  const int length = (int)strlen(upper);
  const uint32_t crc = GrepCrc32(upper, length);
  GrepProcessedIndex* index = ProcessedIndex(st, 1);
  const ProcessedEntry* e = reinterpret_cast<const ProcessedEntry*>(st->processedCrcs.data);
  if (index) {
    // An empty slot proves the path is new: entries are not removed singly, so no gap can open
    // inside a probe run.
    for (uint32_t s = crc & (index->capacity - 1); index->slots[s]; s = (s + 1) & (index->capacity - 1)) {
      const ProcessedEntry& x = e[index->slots[s] - 1];
      // The CRC is a cheap first test; the full comparison keeps two paths with the same CRC
      // apart.
      if (x.crc == crc && strcmp(st->processedNames.data + x.nameOffset, upper) == 0) return 1;
    }
  }
  ProcessedEntry fresh = {crc, (uint32_t)st->processedNames.length};
  // If either append fails, the file is reported as not seen and so is still searched. The name
  // goes in first, so no entry ever points at a missing name.
  if (!AddBufferAppend(&st->processedNames, upper, length + 1)) return 0;
  if (!AddBufferAppend(&st->processedCrcs, &fresh, sizeof fresh)) return 0;
  if (index && (index = ProcessedIndex(st, 1)) != nullptr) {
    uint32_t s = crc & (index->capacity - 1);
    while (index->slots[s]) s = (s + 1) & (index->capacity - 1);
    // After the append the count equals the new entry's index plus one, which is the form the
    // slots store.
    index->slots[s] = (uint32_t)ProcessedCount(st);
    index->used++;
  }
  return 0;
}

// The index must go together with the entries, since its slots hold their numbers.
void ResetProcessedFiles(GREP_STATE* st) {
  AddBufferClear(&st->processedNames);
  AddBufferClear(&st->processedCrcs);
  if (st->processedIndex) st->processedIndex = TW_FREE(st->processedIndex);
}

// --- the walk -------------------------------------------------------------------------------

// A dry run that takes long says so in the caption of the window's last active popup;
// Escape stops it. 1 when it must stop.
static int DryRunCheck(GREP_STATE* st) {
  // Outside a dry run this costs nothing, so the walk can call it for each entry.
  if (!st->dryRun) return 0;
  const DWORD now = GetTickCount();
  // The first 200 ms pass without a sign, so short runs do not flicker. The unsigned difference
  // stays right when the tick count wraps, and a set dryRunPopup keeps the caption from being
  // saved twice.
  if (!st->dryRunPopup && now - st->dryRunTick >= 200) {
    HWND frame = GrepFrame(st);
    HWND popup = frame ? GetLastActivePopup(frame) : nullptr;
    if (popup) {
      GetWindowTextW(popup, st->dryRunCaption, 300);
      SetWindowTextW(popup, L"Checking file...");
      ShowCursor(TRUE);
      st->dryRunPopup = popup;
    }
  }
  MSG msg;
  // The key is looked at without being removed, so keys other than Escape stay queued for the
  // window.
  if (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && msg.wParam == VK_ESCAPE) {
    PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    SearchBeep(st->search);
    return 1;
  }
  return 0;
}

// Undoes DryRunCheck's caption and cursor change. ShowCursor keeps a counter, so the one TRUE
// needs exactly one FALSE; a null dryRunPopup makes further calls do nothing. The window may have
// closed meanwhile, hence the IsWindow test.
void EndDryRunCheck(GREP_STATE* st) {
  if (!st->dryRunPopup) return;
  if (IsWindow(st->dryRunPopup)) SetWindowTextW(st->dryRunPopup, st->dryRunCaption);
  ShowCursor(FALSE);
  st->dryRunPopup = nullptr;
}

// The conversion has to be ended while the file is still open, then the file is closed and its
// memory freed. NextTargetFile calls this first, so at most one reader is open at a time.
void CloseGrepReader(GREP_STATE* st) {
  if (!st->reader) return;
  unsigned char rest[64];
  FileManEndConvert(st->reader, 0, rest, nullptr);
  CloseFileMan(st->reader);
  st->reader = static_cast<FileMan*>(TW_FREE(st->reader));
}

// Null and INVALID_HANDLE_VALUE both count as no search. The handle is reset afterwards, so a
// second call closes nothing twice.
static void CloseFind(HANDLE* h) {
  if (*h && *h != INVALID_HANDLE_VALUE) FindClose(*h);
  *h = INVALID_HANDLE_VALUE;
}

static void RestoreMaskCut(GREP_STATE* st) {
  if (st->maskCutAt) *st->maskCutAt = st->maskCutByte;
  st->maskCutAt = nullptr;
}

// Callable at any point of the walk. Each stacked frame owns the find handle of a parent folder,
// so all are closed here, and the mask list gets back the byte TakeNextMask cut. The reader and
// the record of seen files are left alone.
void EndGrepTargets(GREP_STATE* st) {
  CloseFind(&st->find);
  CloseFind(&st->folderFind);
  RestoreMaskCut(st);
  while (GrepFolderFrame* f = st->folders) {
    st->folders = f->next;
    CloseFind(&f->find);
    TW_FREE(f);
  }
  st->walkingFolders = 0;
  st->folderStarted = 0;
}

namespace {

// memmove, because callers pass the output buffer as the first part as well, to extend a path in
// place. If the result with its terminator does not fit, the output is left unchanged.
bool AppendPath(char* out, int size, const char* a, const char* b) {
  size_t na = strlen(a), nb = strlen(b);
  if (na + nb + 1 > (size_t)size) return false;
  memmove(out, a, na);
  memcpy(out + na, b, nb + 1);
  return true;
}

// The next mask of the list into place (cut at its end). false at the end of the list.
bool TakeNextMask(GREP_STATE* st) {
  // The separator must be back before the scan, or its zero would look like the end of the list.
  // For "*.c;*.h" the first call cuts at the ";"; the second restores it, steps over it and finds
  // "*.h", which ends at the terminator and needs no cut.
  RestoreMaskCut(st);
  char* p = st->maskNext;
  if (!p) return false;
  while (*p == ';' || (*p && (unsigned char)*p <= ' ')) p++;
  if (!*p) {
    st->maskNext = p;
    return false;
  }
  char* end = p;
  while (*end && *end != ';' && (unsigned char)*end > ' ') end++;
  st->maskCursor = p;
  st->maskNext = end;
  if (*end) {
    st->maskCutAt = end;
    st->maskCutByte = *end;
    *end = 0;
  }
  return true;
}

enum { STRICT_SEARCH = 1, STRICT_SKIP = 0, STRICT_STOP = -1 };

// The strict name check of one entry (8.3 names, literal extensions). STRICT_*.
int StrictNameCheck(GREP_STATE* st, const char* mask) {
  if (!(st->askExtension || st->skipExtension || st->askShortName || st->skipShortName)) return STRICT_SEARCH;
  const FINDDATATEXT& e = st->entry;
  // Windows also matches masks against 8.3 names: "*.htm" can return "page.html" through
  // "PAGE~1.HTM". Such a hit fails on the long name and fits only the alternate one.
  const bool shortMatch = !MatchFileMask(e.cFileName, mask) && e.cAlternateFileName[0] &&
                          MatchFileMask(e.cAlternateFileName, mask);
  bool extensionMismatch = false;
  if (st->maskExtension[0]) {
    char name[GREP_PATH_BYTES], ext[300];
    CopyTextBounded(name, e.cFileName, sizeof name);
    GetFileExtension(name, ext, sizeof ext);
    extensionMismatch = CompareNoCase(ext, st->maskExtension) != 0;
  }
  if (!shortMatch && !extensionMismatch) return STRICT_SEARCH;
  const bool ask = shortMatch ? st->askShortName : st->askExtension;
  // Without a question, the skip flag of the same kind decides; a short-name match takes
  // precedence over a differing extension.
  if (!ask) return (shortMatch ? st->skipShortName : st->skipExtension) ? STRICT_SKIP : STRICT_SEARCH;
  GrepShortNameQuestion q = {};
  q.mask = mask;
  q.longName = e.cFileName;
  q.shortName = e.cAlternateFileName;
  q.shortMatch = shortMatch;
  switch (GrepRunDialog(st, IDD_GREP_SHORT_NAME, GrepShortNameProc, (LPARAM)&q)) {
    case IDC_GREP_SHORT_YES:
      return STRICT_SEARCH;
    case IDC_GREP_SHORT_YES_ALL:
      // With all four flags cleared, the first test of this function lets later entries through
      // unasked.
      st->askShortName = st->askExtension = st->skipShortName = st->skipExtension = 0;
      return STRICT_SEARCH;
    case IDC_GREP_SHORT_NO_ALL:
      st->askShortName = st->askExtension = 0;
      st->skipShortName = st->skipExtension = 1;
      return STRICT_SKIP;
    case IDCANCEL:
      return STRICT_STOP;
    default:
      return STRICT_SKIP;
  }
}

// Opens the file of st->currentPath in its own encoding. 1 open, 0 skipped, -1 stop.
int OpenTarget(GREP_STATE* st) {
  GrepHost* h = st->host;
  // Each pass is one attempt with a newly allocated FileMan; a failed one is closed and freed
  // before the user is asked. Retry comes back here without counting an error, abort stops the
  // grep, and other answers count the file and skip it.
  for (;;) {
    FileMan* m = static_cast<FileMan*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FileMan)));
    if (!m) return -1;
    st->readerOwner = FileManOwner{};
    st->readerOwner.autoCharCode = h->settings.autoCharCode;
    if (h->settings.accdFlag[0]) st->readerOwner.accdFlag = h->settings.accdFlag;
    InitFileMan(m, &st->readerOwner);
    OpenFileMan(m, st->currentPath, FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, 0, 0, nullptr);
    if (IsFileManOpen(m)) {
      SniffBomOptions choice = {st->encoding, h->settings.senseBom || st->contentMode, 0, 0};
      int kind = FileManSniffBom(m, &choice);
      FileManBeginRead(m, 0, GREP_RAW_BLOCK, 932, 1, MakeEncodeByte(kind, 0), 1, 0, 0);
      st->reader = m;
      AppendGrepStatus(st, GREP_STATUS_PATH, 0);
      return 1;
    }
    CloseFileMan(m);
    TW_FREE(m);
    int answer = IDIGNORE;
    if (st->skipAll) {
      answer = 1774;
    } else {
      char text[GREP_PATH_BYTES + 200];
      snprintf(text, sizeof text, "%s%s", st->currentPath, LoadSearchString(IDS_GREP_FILE_BUSY));
      answer = (int)GrepErrorDialog(st, IDD_GREP_ERROR_RETRY, text, 16);
    }
    if (answer == IDABORT) return -1;
    if (answer == IDRETRY) continue;
    if (answer == IDC_GREP_SKIP_ALL) st->skipAll = 1;
    st->errorFiles++;
    AppendGrepStatus(st, GREP_STATUS_PATH_READ_ERROR, 0);
    return 0;
  }
}

// The checks of one directory entry and its opening (T5-T12). 1 a target, 0 not, -1 stop.
int TakeEntry(GREP_STATE* st) {
  GrepHost* h = st->host;
  const FINDDATATEXT& e = st->entry;
  if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  if (st->ownMatcher && !MatchFileMask(e.cFileName, st->fallbackMask)) return 0;
  if (!AppendPath(st->currentPath, sizeof st->currentPath, st->folderPrefix, e.cFileName)) return 0;
  // The path is recorded before the checks below, so a file refused there is neither asked about
  // nor counted again when a later mask finds it too.
  if (SeenOrRecord(st, st->currentPath)) return 0;
  int strict = StrictNameCheck(st, st->ownMatcher ? st->fallbackMask : st->maskCursor);
  if (strict == STRICT_STOP) return -1;
  if (strict == STRICT_SKIP) return 0;
  if (h->settings.skipHidden && (e.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) {
    st->skippedHidden++;
    AppendGrepStatus(st, GREP_STATUS_HIDDEN, 0);
    return 0;
  }
  if (h->settings.skipExtension && SkippedByExtension(h->settings.skipExtensions, e.cFileName)) {
    st->skippedExtension++;
    AppendGrepStatus(st, GREP_STATUS_EXTENSION, 0);
    return 0;
  }
  // This check comes last because it has to open and read the file.
  if (h->settings.skipBinary && IsBinaryFile(st->currentPath)) {
    st->skippedBinary++;
    AppendGrepStatus(st, GREP_STATUS_BINARY, 0);
    return 0;
  }
  // These modes want just the path, so st->reader stays null.
  if (st->dryRun || st->loadMode) return 1;
  return OpenTarget(st);
}

// T1-T12 for the mask list in the current folder.
int NextTargetInFolder(GREP_STATE* st) {
  GrepHost* h = st->host;
  for (;;) {
    bool fresh = false;
    // No open search means the current mask is finished or none was started. restartMask marks a
    // new folder: the list starts over and basePrefixLength notes where the folder's own path
    // ends.
    if (st->restartMask || st->find == INVALID_HANDLE_VALUE) {
      if (st->restartMask) {
        CloseFind(&st->find);
        RestoreMaskCut(st);
        st->maskNext = st->targetList;
        st->restartMask = 0;
        st->basePrefixLength = (int)strlen(st->folderPrefix);
      }
      if (!TakeNextMask(st)) return 0;
      // Cuts off the folder part the previous mask may have added.
      st->folderPrefix[st->basePrefixLength] = 0;
      const char* mask = st->maskCursor;
      if (char* slash = LastPathSeparator(mask)) {
        char folder[GREP_PATH_BYTES];
        size_t n = (size_t)(slash - mask) + 1;
        if (n >= sizeof folder) continue;
        memcpy(folder, mask, n);
        folder[n] = 0;
        if (!AppendPath(st->folderPrefix, sizeof st->folderPrefix, st->folderPrefix, folder)) continue;
        mask = slash + 1;
        st->maskCursor = const_cast<char*>(mask);
        // A mask with its own folder switches off the descent. With prefix "C:\src\", the mask
        // "sub\*.c" searches "C:\src\sub\*.c".
        st->subfolders = 0;
      }
      char search[GREP_PATH_BYTES];
      st->ownMatcher = 0;
      if (!AppendPath(search, sizeof search, st->folderPrefix, mask)) continue;
      st->find = FindFirstFileText(search, &st->entry);
      // In strict mode a star mask that finds nothing is tried again by listing everything;
      // ownMatcher then makes TakeEntry filter the names with MatchFileMask.
      if (st->find == INVALID_HANDLE_VALUE && h->settings.strictCheck && strchr(mask, '*')) {
        if (AppendPath(search, sizeof search, st->folderPrefix, "*.*")) {
          st->find = FindFirstFileText(search, &st->entry);
          st->ownMatcher = 1;
          CopyTextBounded(st->fallbackMask, mask, sizeof st->fallbackMask);
        }
      }
      if (st->find == INVALID_HANDLE_VALUE) continue;
      // Only a mask without wildcards has a definite extension for StrictNameCheck to compare; an
      // empty one switches that comparison off.
      if (strpbrk(mask, "*?")) {
        st->maskExtension[0] = 0;
      } else {
        char copy[GREP_PATH_BYTES];
        CopyTextBounded(copy, mask, sizeof copy);
        GetFileExtension(copy, st->maskExtension, sizeof st->maskExtension);
        if (strcmp(st->maskExtension, ".") == 0) st->maskExtension[0] = 0;
      }
      fresh = true;
    }
    if (DryRunCheck(st)) return -1;
    // FindFirstFileText has already delivered an entry, so a fresh search must not advance or its
    // first file would be lost.
    if (!fresh && !FindNextFileText(st->find, &st->entry)) {
      CloseFind(&st->find);
      continue;
    }
    int r = TakeEntry(st);
    if (r) return r;
  }
}

// Content mode: the temporary file or the window's own file, once.
int NextContentTarget(GREP_STATE* st) {
  // Content mode has a single target, so the second call ends the run. The path starts at the
  // second byte of targetList.
  if (st->contentServed) return 0;
  st->contentServed = 1;
  CopyTextBounded(st->currentPath, st->targetList + 1, sizeof st->currentPath);
  if (st->dryRun || st->loadMode) return 1;
  int r = OpenTarget(st);
  return r;
}

}  // namespace

int NextTargetFile(GREP_STATE* st) {
  st->lineCut = 0;
  st->hitsInFile = 0;
  st->currentPath[0] = 0;
  CloseGrepReader(st);
  if (st->contentMode) return NextContentTarget(st);
  if (!st->subfolders) return NextTargetInFolder(st);
  // walkingFolders switches between two phases for one folder: 0 hands out its files, 1 looks for
  // its subfolders. Entering a subfolder returns to phase 0 there.
  for (;;) {
    if (!st->walkingFolders) {
      int r = NextTargetInFolder(st);
      if (r) return r;
      if (!st->subfolders) return 0;   // a mask with a folder part ended the walk
      st->walkingFolders = 1;
      st->folderStarted = 0;
    }
    if (DryRunCheck(st)) return -1;
    FINDDATATEXT e;
    bool got;
    if (!st->folderStarted) {
      st->folderStarted = 1;
      char search[GREP_PATH_BYTES];
      st->folderFind = AppendPath(search, sizeof search, st->folderPrefix, "*.*")
                           ? FindFirstFileText(search, &e)
                           : INVALID_HANDLE_VALUE;
      got = st->folderFind != INVALID_HANDLE_VALUE;
    } else {
      got = st->folderFind != INVALID_HANDLE_VALUE && FindNextFileText(st->folderFind, &e);
    }
    if (!got) {
      CloseFind(&st->folderFind);
      GrepFolderFrame* f = st->folders;
      if (!f) return 0;
      st->folders = f->next;
      // The parent's search comes back from the frame and goes on with its next entry, which is
      // why folderStarted is set to 1. Cutting the prefix at the saved length turns "C:\a\b\" back
      // into "C:\a\" (length 5).
      st->folderFind = f->find;
      st->folderPrefix[f->prefixLength] = 0;
      TW_FREE(f);
      st->walkingFolders = 1;
      st->folderStarted = 1;
      continue;
    }
    if (!(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // Following these two would walk the same folder or its parent again.
    if (!strcmp(e.cFileName, ".") || !strcmp(e.cFileName, "..")) continue;
    if (st->host->settings.skipHidden && (e.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
    size_t prefix = strlen(st->folderPrefix), name = strlen(e.cFileName);
    if (prefix + name + 2 + 4 > sizeof st->folderPrefix) continue;
    GrepFolderFrame* f = static_cast<GrepFolderFrame*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(GrepFolderFrame)));
    if (!f) return -1;
    f->next = st->folders;
    f->find = st->folderFind;
    f->prefixLength = (int32_t)prefix;
    st->folders = f;
    memcpy(st->folderPrefix + prefix, e.cFileName, name);
    st->folderPrefix[prefix + name] = '\\';
    st->folderPrefix[prefix + name + 1] = 0;
    // The frame now owns the parent's handle; clearing it here keeps EndGrepTargets from closing
    // it twice.
    st->folderFind = INVALID_HANDLE_VALUE;
    st->folderStarted = 0;
    st->walkingFolders = 0;
    st->restartMask = 1;
  }
}

// Turns the three-way result into 1 or 0: a stop also returns 0, and st->stop tells it from the
// normal end. If namesHandle is set, the path is also written there on a line of its own.
int TakeNextTargetFile(GREP_STATE* st) {
  int r = NextTargetFile(st);
  if (r < 0) st->stop = 1;
  if (r <= 0) return 0;
  ShowGrepProgressFile(st, st->currentPath);
  if (st->namesHandle) {
    DWORD done = 0;
    WriteFile(st->namesHandle, st->currentPath, (DWORD)strlen(st->currentPath), &done, nullptr);
    WriteFile(st->namesHandle, "\r\n", 2, &done, nullptr);
  }
  return 1;
}
