/*
 * Measures characters in text that mixes ASCII, two-byte pairs and four-byte escapes, and builds
 * on this the helpers for paths, URLs, quoting, sorting, indentation and charset detection.
 * Stepping by whole characters matters because the second byte of a pair can equal a backslash or
 * a letter. CharLen reads internal text in the system code page, while CharLenCp takes the code
 * page from its caller and knows no escapes. The HTML and XML sniffers scan raw bytes within given
 * bounds and pass the names they find through the charset tables. The resource loaders return
 * static buffers that later calls overwrite.
 */
#include "platform/TextUtil.h"

#include <string.h>
#include <wininet.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/WideApi.h"

// Null asks for the executable that started the process, so the resource texts come from its
// string table. This is set during static initialization; an initializer in another source file
// may run before it.
HINSTANCE ProgramModule = GetModuleHandleW(nullptr);

namespace {

inline unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

// Bytes of the character at p in zero-terminated internal text (ANSI code page).
// Escape bytes 1-3 are never zero, so testing them in order stays inside the string.
int CharLen(const char* p) {
  unsigned char c = Byte(p);
  if (c == ESCAPE_LEAD && p[1] && p[2] && p[3] && IsEscapeSequence(p)) return 4;
  // A lead byte directly before the terminator counts as one byte. Otherwise a loop that adds
  // CharLen would step over the terminator and run on past the string.
  if (c >= 0x80 && IsDBCSLeadByte(c) && p[1]) return 2;
  return 1;
}

// The same for a given code page, pairs only (the quoting routines and the sort).
int CharLenCp(const char* p, UINT codePage) {
  unsigned char c = Byte(p);
  if (c >= 0x80 && IsDBCSLeadByteEx(codePage, c) && p[1]) return 2;
  return 1;
}

inline int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Prefix test without case for ASCII prefixes.
int StartsNoCase(const char* text, const char* prefix) {
  // A text shorter than the prefix fails at its own terminator, so nothing beyond it is read. For
  // a range without a terminator the caller must check the length first, as the sniffers do.
  for (; *prefix; ++text, ++prefix) {
    if (LowerAscii(Byte(text)) != LowerAscii(static_cast<unsigned char>(*prefix))) return 0;
  }
  return 1;
}

int RangeEqualsNoCase(const char* start, const char* end, const char* word) {
  size_t n = strlen(word);
  if (end - start != static_cast<ptrdiff_t>(n)) return 0;
  return StartsNoCase(start, word);
}

// One buffer per loader: the next load through the same function overwrites the text behind a
// pointer returned earlier. Id 0 loads nothing and returns whatever that buffer holds, which is
// empty before the first load. A caller that needs two texts at once must copy the first or take
// one from each loader.
char g_resText[200];
char g_resTextShort[100];

}  // namespace

// --- resource texts ---------------------------------------------------------------------

char* LoadResText(UINT id) {
  if (id) ApiPointerTable.LoadStringA(ProgramModule, id, g_resText, sizeof g_resText);
  return g_resText;
}

char* LoadResTextShort(UINT id) {
  if (id) ApiPointerTable.LoadStringA(ProgramModule, id, g_resTextShort, sizeof g_resTextShort);
  return g_resTextShort;
}

// --- byte-string primitives -------------------------------------------------------------

int FindBytes(const void* buffer, int length, const void* pattern, int patternLength) {
  // A pattern longer than the buffer fails before any byte is read, and an empty pattern is found
  // at 0. The search knows no characters, so a match may begin at the second byte of a pair.
  if (patternLength > length || patternLength < 0) return -1;
  const unsigned char* b = static_cast<const unsigned char*>(buffer);
  const unsigned char* p = static_cast<const unsigned char*>(pattern);
  if (patternLength == 0) return 0;
  for (int i = 0; i + patternLength <= length; ++i) {
    if (b[i] == p[0] && memcmp(b + i, p, patternLength) == 0) return i;
  }
  return -1;
}

void LowerAsciiDbcs(char* buffer, int length) {
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    // Lead bytes are tested by fixed ranges here, not by the system code page. The byte after a
    // lead byte is skipped because it may lie in A-Z, and adding 32 would turn the pair into
    // another character. A lead byte at the very end is left as it is.
    if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
      if (i + 1 >= length) return;
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      buffer[i] = static_cast<char>(c + 32);
    }
  }
}

int CompareNoCase(const char* a, const char* b) {
  for (;;) {
    // Only single-byte A-Z is folded; pairs and escapes compare by their bytes, since their second
    // byte may look like a letter. When the lengths differ, the shared leading bytes decide and
    // then the shorter character comes first. If one string ends early, its zero byte differs from
    // the other's byte, so the loop stops there.
    int la = CharLen(a), lb = CharLen(b);
    if (la == 1 && lb == 1) {
      int ca = LowerAscii(Byte(a)), cb = LowerAscii(Byte(b));
      if (ca != cb) return ca - cb;
      if (ca == 0) return 0;
    } else {
      int n = la < lb ? la : lb;
      int d = memcmp(a, b, n);
      if (d) return d;
      if (la != lb) return la - lb;
    }
    a += la;
    b += lb;
  }
}

const char* DbcsStrChr(const char* text, int c) {
  unsigned char want = static_cast<unsigned char>(c);
  for (const char* p = text;; ) {
    // The test comes before the end check, so searching for 0 returns the terminator's address.
    // Pairs and escapes are then passed whole, so a backslash value inside a pair is not reported.
    if (Byte(p) == want) return p;
    if (!*p) return nullptr;
    unsigned char b = Byte(p);
    if (b >= 0x80 && IsDBCSLeadByte(b)) {
      if (!p[1]) return nullptr;
      p += 2;
    } else {
      p += CharLen(p);
    }
  }
}

const char* DbcsStrStr(const char* text, const char* pattern) {
  size_t n = strlen(pattern);
  // An empty pattern is not found here, unlike in strstr. The loop below tries a match only where
  // a character starts, so a pattern cannot match from the middle of a pair.
  if (n == 0) return nullptr;
  for (const char* p = text; *p; p += CharLen(p)) {
    if (*p == *pattern && strncmp(p, pattern, n) == 0) return p;
  }
  return nullptr;
}

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int IsNonWordChar(int c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return 0;
  return 1;
}

// --- paths ---------------------------------------------------------------------------------

char* TrailingBackslashPtr(const char* path) {
  // The walk has to begin at the start of the path: looking at the final byte alone cannot tell a
  // real backslash from the second byte of a pair. The result points into the caller's path, so
  // RemoveTrailingBackslash can cut the text there.
  const char* last = nullptr;
  for (const char* p = path; *p; p += CharLen(p)) last = p;
  return (last && *last == '\\') ? const_cast<char*>(last) : nullptr;
}

int HasTrailingBackslash(const char* path) { return TrailingBackslashPtr(path) != nullptr; }

// The buffer needs room for one more byte. An empty path stays empty, since a lone backslash would
// name the root of the current drive. The answer is 1 only when a backslash was added.
int AddTrailingBackslash(char* path) {
  if (!*path || TrailingBackslashPtr(path)) return 0;
  size_t n = strlen(path);
  path[n] = '\\';
  path[n + 1] = 0;
  return 1;
}

void RemoveTrailingBackslash(char* path) {
  if (char* p = TrailingBackslashPtr(path)) *p = 0;
}

// A root such as "C:\" is 3 bytes long and keeps its backslash, because "C:" alone means the
// current folder of that drive. The 5 bytes of "C:\a\" become "C:\a".
void RemoveTrailingBackslashKeepRoot(char* path) {
  if (strlen(path) > 3) RemoveTrailingBackslash(path);
}

// The first byte always stays, so ".." becomes "." and "name.." becomes "name". The return value
// is the length before the cut, not the new one.
int StripTrailingDots(char* path) {
  int n = static_cast<int>(strlen(path));
  int k = n;
  while (k > 1 && path[k - 1] == '.') --k;
  path[k] = 0;
  return n;
}

char* LastPathSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p; p += CharLen(p)) {
    if (*p == '\\') last = p;
  }
  return const_cast<char*>(last);
}

char* LastSlash(const char* path) { return const_cast<char*>(strrchr(path, '/')); }

WCHAR* LastBackslashWide(const WCHAR* path) { return const_cast<WCHAR*>(wcsrchr(path, L'\\')); }

// A name that is a URL or begins with two backslashes is complete in itself, so the folder is
// dropped. The answer is 1 when the whole result fits: "C:\a" and "b.txt" need 10 bytes, so a size
// of 11 is enough. With a size of 10 the text is cut and the answer is 0. If the allocation fails,
// the output is set to empty.
int CombinePath(char* output, int outputSize, const char* folder, const char* name) {
  if (outputSize <= 0) return 0;
  const char* sep = "";
  if (!folder || IsUrl(name) || (name[0] == '\\' && name[1] == '\\')) {
    folder = "";
  } else if (*folder && !TrailingBackslashPtr(folder)) {
    sep = "\\";
  }
  // Built aside first: the folder is often the output itself.
  size_t need = strlen(folder) + strlen(sep) + strlen(name);
  char* tmp = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(need + 1)));
  if (!tmp) {
    output[0] = 0;
    return 0;
  }
  strcpy(tmp, folder);
  strcat(tmp, sep);
  strcat(tmp, name);
  int fits = need < static_cast<size_t>(outputSize);
  if (fits) memcpy(output, tmp, need + 1);
  else CopyTextBounded(output, tmp, outputSize);
  TW_FREE(tmp);
  return fits;
}

void SplitDirAndName(const char* path, char* folderOut, char* nameOut) {
  const char* sep = nullptr;   // last '\' or ':' character
  const char* prev = nullptr;  // the character before it
  const char* before = nullptr;
  for (const char* p = path; *p; p += CharLen(p)) {
    if (*p == '\\' || *p == ':') {
      sep = p;
      prev = before;
    }
    before = p;
  }
  size_t cut = 0;
  if (sep) {
    // The separator stays with the folder: "C:\dir\f.txt" is cut at 7 into "C:\dir\" and "f.txt".
    // When two backslashes stand together at the last separator, both go to the name, so
    // "\\server" gives an empty folder and the whole text as the name.
    cut = static_cast<size_t>(sep - path) + 1;
    if (*sep == '\\' && prev && *prev == '\\' && prev + 1 == sep) cut = static_cast<size_t>(prev - path);
  }
  const char* name = path + cut;
  // The name is copied out before the folder is written, because folderOut may be path itself and
  // its terminator would then overwrite the first byte of the name. The folder is still read from
  // path afterwards, so nameOut must not overlap that part.
  if (nameOut) memmove(nameOut, name, strlen(name) + 1);
  if (folderOut) {
    memmove(folderOut, path, cut);
    folderOut[cut] = 0;
  }
}

// Looks for the last dot after the last slash and backslash, so a dot in a folder name does not
// count: "C:\a.b\readme" gives ".". The dot is part of the result. Trailing blanks are cut from
// the caller's own path, which is why the parameter is not const.
void GetFileExtension(char* path, char* output, int outputSize) {
  if (outputSize <= 0) return;
  char* name = path;
  if (char* s = LastSlash(name)) name = s + 1;
  if (char* s = LastPathSeparator(name)) name = s + 1;
  size_t n = strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
  for (size_t i = n; i-- > 0;) {
    if (name[i] == '.') {
      // The copy is held 16 bytes below the buffer size, so a size of 260 gives a limit of 244. A
      // buffer of 16 bytes or less gets an empty string when a dot is found.
      int limit = outputSize - 16;
      if (limit < 1) {
        output[0] = 0;
        return;
      }
      CopyTextBounded(output, name + i, limit);
      output[outputSize - 1] = 0;
      return;
    }
  }
  if (outputSize >= 2) {
    output[0] = '.';
    output[1] = 0;
  } else {
    output[0] = 0;
  }
}

int IsUncPath(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

// Whatever the search finds counts, folders included. Use GetPathInfo where a file and a folder
// must be told apart.
int FileExists(const char* path) {
  FINDDATATEXT fd;
  HANDLE h = FindFirstFileText(path, &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return 1;
}

int GetPathInfo(const char* path, int* isFolder, int* isFile) {
  int folder = 0, file = 0, found = 0;
  if (isFolder) *isFolder = 0;
  if (isFile) *isFile = 0;
  if (!path || !*path) return 0;
  // Keeps Windows from showing its own error box when the drive has no medium. The old mode is
  // restored at the single exit below, so do not add a return before it.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  FINDDATATEXT fd;
  HANDLE h = FindFirstFileText(path, &fd);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    found = 1;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folder = 1;
    else file = 1;
  } else {
    // Searching for the path itself fails for a root or a path with a trailing backslash, so a
    // search for its contents follows. The pattern adds at most a backslash, "*.*" and the
    // terminator, 5 bytes in all, which the 8 extra bytes cover.
    size_t n = strlen(path);
    char* pattern = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n + 8)));
    if (pattern) {
      memcpy(pattern, path, n + 1);
      AddTrailingBackslash(pattern);
      strcat(pattern, "*.*");
      h = FindFirstFileText(pattern, &fd);
      TW_FREE(pattern);
      if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        found = folder = 1;
      }
    }
    // An empty root has no entries to find, not even "." and "..", so for a three-byte path such
    // as "D:\" the existence of the drive decides.
    if (!found && n == 3 && path[1] == ':' && path[2] == '\\') {
      UINT type = GetDriveTypeA(path);
      if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR) found = folder = 1;
    }
  }
  SetErrorMode(oldMode);
  if (isFolder) *isFolder = folder;
  if (isFile) *isFile = file;
  return found;
}

// Answers only whether the path is an existing folder; no attribute bits are returned.
int GetPathAttributes(const char* path) {
  int folder = 0;
  return GetPathInfo(path, &folder, nullptr) && folder;
}

// --- URLs ---------------------------------------------------------------------------------

int IsUrl(const char* text) {
  size_t n = strlen(text);
  if (n > 4 && (StartsNoCase(text, "http:") || StartsNoCase(text, "https:"))) return 1;
  if (n > 3 && StartsNoCase(text, "ftp:")) return 1;
  return 0;
}

int IsHttpUrl(const char* text) {
  return strlen(text) >= 5 && (StartsNoCase(text, "http:") || StartsNoCase(text, "https:"));
}

int IsFtpUrl(const char* text) { return strlen(text) >= 4 && StartsNoCase(text, "ftp:"); }

int IsMailtoUrl(const char* text) { return strlen(text) >= 7 && StartsNoCase(text, "mailto:"); }

int IsWebPageExtension(const char* extension) {
  static const char* const kinds[] = {"htm", "html", "shtml", "shtm", "asp",
                                      "aspx", "jsp", "php", "php3", "phtml"};
  if (*extension == '.') ++extension;
  for (const char* k : kinds) {
    if (RangeEqualsNoCase(extension, extension + strlen(extension), k)) return 1;
  }
  return 0;
}

namespace {

// The search handle is closed through the same library; the late binder binds only
// the two walk functions.
void CloseUrlCacheSearch(HANDLE search) {
  typedef BOOL(WINAPI * CloseFn)(HANDLE);
  static CloseFn close;
  // The function is looked up on first need and kept. Until the library is loaded the lookup is
  // tried again on each call, and a null search is ignored.
  if (!close && g_UrlCacheApi.library)
    close = reinterpret_cast<CloseFn>(GetProcAddress(g_UrlCacheApi.library, "FindCloseUrlCache"));
  if (close && search) close(search);
}

}  // namespace

// Walks the URL cache for the entry whose local file is folder plus name, and copies its source
// address to urlOut. Only http and https addresses that fit with their terminator are accepted;
// otherwise the walk goes on. On the answer 0 urlOut is left untouched.
int FindUrlCacheOrigin(const char* folder, const char* name, char* urlOut, int outputSize) {
  UrlCacheApiInit();
  if (!g_UrlCacheApi.findFirst) return 0;
  size_t n = strlen(folder) + strlen(name) + 2;
  char* full = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
  if (!full) return 0;
  strcpy(full, folder);
  AddTrailingBackslash(full);
  strcat(full, name);

  int answer = 0;
  DWORD size = 0;
  // Called without a buffer, the function fails but reports in size how many bytes the first entry
  // needs. If size stays 0, there is nothing to walk and the answer is 0.
  HANDLE search = LateFindFirstUrlCacheEntry(nullptr, nullptr, &size);
  CloseUrlCacheSearch(search);  // cannot succeed without a buffer; do not leak it if it did
  search = nullptr;
  DWORD capacity = size;
  INTERNET_CACHE_ENTRY_INFOA* entry = nullptr;
  if (size) entry = static_cast<INTERNET_CACHE_ENTRY_INFOA*>(TW_ALLOC(LMEM_FIXED, capacity));
  if (entry) {
    entry->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOA);
    search = LateFindFirstUrlCacheEntry(nullptr, entry, &size);
    while (search) {
      if (entry->lpszLocalFileName && lstrcmpiA(entry->lpszLocalFileName, full) == 0 &&
          entry->lpszSourceUrlName) {
        const char* url = entry->lpszSourceUrlName;
        // The 12 bytes of "view-source:" are skipped, so the address behind it is what gets tested
        // and returned.
        if (StartsNoCase(url, "view-source:")) url += 12;
        if (IsHttpUrl(url) && static_cast<int>(strlen(url)) < outputSize) {
          strcpy(urlOut, url);
          answer = 1;
          break;
        }
      }
      // The size goes in as the room available and comes back as the bytes used or needed, so it
      // must be set again before each call. Without this, a short entry would make the buffer look
      // too small for the next one.
      size = capacity;
      if (!LateFindNextUrlCacheEntry(search, entry, &size)) {
        // Too small a buffer does not end the walk: the block grows to the reported size and the
        // same entry is asked for again. Any other error, including the end of the cache, stops
        // the loop.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        void* grown = TW_REALLOC(entry, size, LMEM_MOVEABLE);
        if (!grown) break;
        entry = static_cast<INTERNET_CACHE_ENTRY_INFOA*>(grown);
        capacity = size;
        entry->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOA);
        if (!LateFindNextUrlCacheEntry(search, entry, &size)) break;
      }
    }
    CloseUrlCacheSearch(search);
    TW_FREE(entry);
  }
  TW_FREE(full);
  return answer;
}

// --- quoting ---------------------------------------------------------------------------------

char* EscapeQuotesBackslashes(char* output, const char* text, UINT codePage) {
  // Each byte may gain a backslash, so the output needs twice the text length plus one. A pair
  // whose second byte is 0x5C is copied whole and gains none. The returned end lets the caller
  // append directly.
  char* o = output;
  for (const char* p = text; *p;) {
    int len = CharLenCp(p, codePage);
    if (len == 1 && (*p == '\\' || *p == '"')) *o++ = '\\';
    memcpy(o, p, len);
    o += len;
    p += len;
  }
  *o = 0;
  return o;
}

const char* UnescapeBackslashes(char* output, const char* input, UINT codePage) {
  const char* p = input;
  char* o = output;
  // Stops at the first quote that has no backslash before it, or at the end, and returns that
  // place in the input so that parsing can continue there. From a\"b"c the output is a"b and the
  // result points at the second quote. A single backslash at the very end is dropped.
  while (*p && *p != '"') {
    if (*p == '\\') {
      ++p;
      if (!*p) break;
    }
    // The escaped byte may lead a pair: take the whole pair, or its trail byte
    // (0x5C in many kanji) would read as the next backslash.
    int len = CharLenCp(p, codePage);
    memcpy(o, p, len);
    o += len;
    p += len;
  }
  *o = 0;
  return p;
}

char* DoubleQuotes(char* output, const char* text, UINT codePage) {
  // Writes each quote twice, so a"b becomes a""b. The output needs up to twice the text length
  // plus one.
  char* o = output;
  for (const char* p = text; *p;) {
    int len = CharLenCp(p, codePage);
    if (len == 1 && *p == '"') *o++ = '"';
    memcpy(o, p, len);
    o += len;
    p += len;
  }
  *o = 0;
  return o;
}

// --- order and indentation ------------------------------------------------------------------

namespace {

inline int IsDigit(unsigned v) { return v >= '0' && v <= '9'; }

// Numbers of any length compare by their digits: leading zeros dropped, the longer
// run is larger, equal lengths compare digit by digit.
int CompareDigitRuns(const char*& a, const char*& b) {
  const char* sa = a;
  const char* sb = b;
  while (IsDigit(Byte(a))) ++a;
  while (IsDigit(Byte(b))) ++b;
  // The zero-skipping loops stop before the last digit, so "000" still counts as "0". Both
  // arguments are references already moved behind their runs, which is where CompareNatural goes
  // on. For "10" against "9" the lengths 2 and 1 decide, and no number is built that could
  // overflow.
  const char* ta = sa;
  const char* tb = sb;
  while (ta < a - 1 && *ta == '0') ++ta;
  while (tb < b - 1 && *tb == '0') ++tb;
  ptrdiff_t la = a - ta, lb = b - tb;
  if (la != lb) return la < lb ? -1 : 1;
  int d = memcmp(ta, tb, la);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

int CompareNatural(const char* a, const char* b, UINT codePage) {
  for (;;) {
    if (!*a) return *b ? -1 : 0;
    if (!*b) return 1;
    int la = CharLenCp(a, codePage), lb = CharLenCp(b, codePage);
    // A pair becomes one 16-bit value with its lead byte on top, so it sorts after all single
    // bytes and cannot be mistaken for a digit or a letter by the tests below.
    unsigned va = la == 2 ? (Byte(a) << 8 | Byte(a + 1)) : Byte(a);
    unsigned vb = lb == 2 ? (Byte(b) << 8 | Byte(b + 1)) : Byte(b);
    // Runs compare as numbers only when both sides stand at a digit, so "file9" comes before
    // "file10". Leading zeros do not count: "a01" and "a1" compare equal, and a sort that needs a
    // fixed order between them must add its own rule.
    if (IsDigit(va) && IsDigit(vb)) {
      int d = CompareDigitRuns(a, b);
      if (d) return d;
      continue;
    }
    va = static_cast<unsigned>(LowerAscii(static_cast<int>(va)));
    vb = static_cast<unsigned>(LowerAscii(static_cast<int>(vb)));
    if (va != vb) return va < vb ? -1 : 1;
    a += la;
    b += lb;
  }
}

namespace {

// Advances over blanks from column col; returns the column reached.
int WalkBlanks(const char* text, int length, int& i, int col, int tabWidth, int fullWidthSpace) {
  while (i < length) {
    unsigned char c = Byte(text + i);
    if (c == ' ') {
      ++col;
      ++i;
    } else if (c == '\t') {
      // A tab moves to the next multiple of the width: with width 4, column 5 goes to 8 and column
      // 8 to 12. A width of 0 or less makes it one column, which also avoids dividing by zero.
      col = tabWidth > 0 ? (col / tabWidth + 1) * tabWidth : col + 1;
      ++i;
    } else if (fullWidthSpace && c == 0x81 && i + 1 < length && Byte(text + i + 1) == 0x40) {
      col += 2;
      i += 2;
    } else {
      break;
    }
  }
  return col;
}

}  // namespace

// The result is a column, not a byte count. An empty text counts as only blanks.
int MeasureIndent(const char* text, int length, int tabWidth, int fullWidthSpace, int* onlyBlanks) {
  int i = 0;
  int col = WalkBlanks(text, length, i, 0, tabWidth, fullWidthSpace);
  if (onlyBlanks) *onlyBlanks = i >= length;
  return col;
}

int MeasureIndentAfter(const char* text, int length, int tabWidth, int fullWidthSpace,
                       int* reachedEnd, int startColumn) {
  int i = 0, col = 0;
  // Up to startColumn any byte other than a tab counts as one column, so a pair counts as two. A
  // tab may jump beyond startColumn, and the excess belongs to the result: with width 4 and
  // startColumn 2, a leading tab reaches column 4 and gives 2. A text that ends before startColumn
  // gives a negative result.
  while (i < length && col < startColumn) {
    if (text[i] == '\t') col = tabWidth > 0 ? (col / tabWidth + 1) * tabWidth : col + 1;
    else ++col;
    ++i;
  }
  col = WalkBlanks(text, length, i, col, tabWidth, fullWidthSpace);
  if (reachedEnd) *reachedEnd = i >= length;
  return col - startColumn;
}

// --- charset sniffing ---------------------------------------------------------------------

const CharsetNameEntry ByteCharsetNames[] = {
    {1, "Shift_JIS"}, {1, "MS_Kanji"}, {1, "csShiftJIS"}, {1, "csWindows31J"}, {1, "Shift-JIS"},
    {1, "sjis"}, {1, "Windows-31J"}, {1, "x-ms-cp932"}, {1, "x-sjis"},
    {3, "EUC-JP"}, {3, "csEUCPkdFmtJapanese"}, {3, "EUCJIS"}, {3, "EUC_JP"}, {3, "EUCJP"},
    {3, "X-EUC"}, {3, "X-EUC-JP"}, {3, "X-EUCJP"}, {3, "Extended_UNIX_Code_Packed_Format_for_Japanese"},
    {4, "ISO-2022-JP"}, {4, "csISO2022JP"}, {4, "csjisencoding"}, {4, "JIS"}, {4, "ISO2022JP"},
    {4, "jis_encoding"},
    {6, "UTF-8"},
    {5, "UTF-7"},
    {9, "GB2312"}, {9, "EUC-CN"}, {9, "hz-gb-2312"}, {9, "csGB2312"}, {9, "GB2312"}, {9, "csGB2312"},
    {9, "chinese"}, {9, "CN-GB"}, {9, "csGB231280"}, {9, "csISO58GB231280"}, {9, "GB_2312-80"},
    {9, "GB231280"}, {9, "GB2312-80"}, {9, "iso-ir-58"}, {9, "gb2312-1980"}, {9, "X-EUC-CN"},
    {9, "EUC_CN"}, {9, "EUCCN"},
    {10, "Big5"}, {10, "csBig5"},
    {11, "EUC-KR"}, {11, "csEUCKR"}, {11, "EUC_KR"}, {11, "EUCKR"}, {11, "ks_c_5601-1987"},
    {12, "Johab"},
    {8, "windows-1252"}, {8, "ISO-8859-1"}, {8, "macintosh"}, {8, "ibm850"}, {8, "ISO_8859-1:1987"},
    {8, "iso-ir-100"}, {8, "ISO_8859-1"}, {8, "latin1"}, {8, "l1"}, {8, "IBM819"}, {8, "CP819"},
    {8, "csISOLatin1"},
    {13, "windows-1250"}, {13, "x-cp1250"}, {13, "iso-8859-2"}, {13, "ibm852"},
    {14, "windows-1257"}, {14, "iso-8859-4"},
    {15, "windows-1253"}, {15, "iso-8859-7"},
    {16, "windows-1251"}, {16, "x-cp1251"}, {16, "koi8-u"}, {16, "koi8-r"}, {16, "iso-8859-5"},
    {16, "cp866"},
    {18, "Windows-1254"}, {18, "iso-8859-9"},
    {19, "windows-1255"},
    {20, "windows-1256"},
    {21, "windows-874"},
    {22, "windows-1258"},
    {0, ""},
};

// Kept apart from the byte names because only SniffXmlEncoding consults it, and only with
// byteOrder 0. A meta tag that names UTF-16 is therefore not recognized.
const CharsetNameEntry Utf16CharsetNames[] = {
    {2, "UTF-16LE"}, {2, "UTF-16"}, {2, "unicode"}, {7, "UTF-16BE"}, {7, "unicodeFFFE"}, {0, ""},
};

// Compares whole names without case, so "utf-8" gives 6 while "utf8" gives 0. The entry with the
// empty name ends the walk, so each table needs one. As 0 means unknown, no named entry may have a
// kind whose low byte is 0.
int LookupCharsetName(const CharsetNameEntry* table, const char* name) {
  if (!table) table = ByteCharsetNames;
  for (; table->name[0]; ++table) {
    if (RangeEqualsNoCase(name, name + strlen(name), table->name)) return static_cast<int>(table->kind & 0xFF);
  }
  return 0;
}

namespace {

// "<?xml" as UTF-16 in the given byte order, starting at p.
int IsUtf16XmlStart(const unsigned char* p, int bigEndian) {
  // Reads 10 bytes, so the caller must have checked that many behind p. Only the x may be in
  // either case.
  static const char decl[] = "<?xml";
  for (int i = 0; i < 5; ++i) {
    unsigned char hi = p[2 * i + (bigEndian ? 0 : 1)];
    unsigned char lo = p[2 * i + (bigEndian ? 1 : 0)];
    int want = decl[i];
    if (hi != 0) return 0;
    if (i == 2 ? (lo != 'x' && lo != 'X') : lo != want) return 0;
  }
  return 1;
}

inline int IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

inline int IsNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

// Answers 1 and sets kind when the start of the text reveals its encoding; on 0 kind is not
// written. A nonzero byteOrder first tries the declaration as UTF-16, with or without a byte order
// mark. After that the text is read as bytes, and the name in the declaration decides:
// encoding="UTF-8" gives 6.
int SniffXmlEncoding(const char* text, int length, int byteOrder, int* kind) {
  if (length <= 7) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  if (byteOrder) {
    int found = 0;
    if (length > 9 && t[0] == 0x00 && t[1] == 0x3C && IsUtf16XmlStart(t, 1)) found = 7;
    else if (length > 9 && t[0] == 0x3C && t[1] == 0x00 && IsUtf16XmlStart(t, 0)) found = 2;
    else if (length > 11 && t[0] == 0xFE && t[1] == 0xFF && IsUtf16XmlStart(t + 2, 1)) found = 7;
    else if (length > 11 && t[0] == 0xFF && t[1] == 0xFE && IsUtf16XmlStart(t + 2, 0)) found = 2;
    if (found) {
      *kind = found;
      return 1;
    }
  }
  if (t[0] != '<' || t[1] != '?' || (t[2] != 'x' && t[2] != 'X') || t[3] != 'm' || t[4] != 'l') return 0;

  const int end = length;
  for (int i = 5; i < end; ++i) {
    // The declaration ends here, so the word "encoding" in the document itself is never
    // considered.
    if (t[i] == '?' && i + 1 < end && t[i + 1] == '>') return 0;
    // The byte before the word must be a blank or a control character, so the word is not taken
    // from the tail of a longer name. Reading t[i - 1] is in bounds because i starts at 5.
    if (i + 8 > end || !StartsNoCase(text + i, "encoding") || t[i - 1] >= '!') continue;
    int j = i + 8;
    while (j < end && IsBlank(t[j])) ++j;
    if (j >= end || t[j] != '=') continue;
    ++j;
    while (j < end && IsBlank(t[j])) ++j;
    if (j >= end || (t[j] != '"' && t[j] != '\'')) continue;
    ++j;
    while (j < end && IsBlank(t[j])) ++j;
    int nameStart = j;
    while (j < end && IsNameChar(t[j])) ++j;
    int nameEnd = j;
    while (j < end && IsBlank(t[j])) ++j;
    if (j >= end || (t[j] != '"' && t[j] != '\'') || nameEnd == nameStart) continue;
    // At most 63 bytes fit beside the terminator, and a longer name ends the search.
    if (nameEnd - nameStart >= 64) return 0;
    char name[64];
    memcpy(name, text + nameStart, nameEnd - nameStart);
    name[nameEnd - nameStart] = 0;
    int k = LookupCharsetName(nullptr, name);
    // With byteOrder set, the bytes have just failed the UTF-16 test, so a declaration naming
    // UTF-16 is not believed.
    if (!k && !byteOrder) k = LookupCharsetName(Utf16CharsetNames, name);
    if (!k) return 0;
    *kind = k;
    return 1;
  }
  return 0;
}

int LookupCharsetToken(const char* start, const char* end, int* kind) {
  ptrdiff_t n = end - start;
  if (n <= 0 || n >= 128) return 0;
  char name[128];
  // The lookup needs a terminated string and the range has none, hence the copy; at most 127 bytes
  // fit.
  memcpy(name, start, n);
  name[n] = 0;
  int k = LookupCharsetName(nullptr, name);
  if (!k) return 0;
  *kind = k;
  return 1;
}

int SniffContentTypeCharset(const char* equivStart, const char* equivEnd,
                            const char* contentStart, const char* contentEnd, int* kind) {
  if (!RangeEqualsNoCase(equivStart, equivEnd, "Content-Type")) return 0;
  if (equivEnd - equivStart >= 128 || contentEnd - contentStart >= 128) return 0;
  int at = FindBytes(contentStart, static_cast<int>(contentEnd - contentStart), "charset=", 8);
  if (at < 0) return 0;
  // Everything behind "charset=" up to the end of the content is taken as the name. In "text/html;
  // charset=utf-8" the match is at 11, so the name starts at 19 and gives 6.
  return LookupCharsetToken(contentStart + at + 8, contentEnd, kind);
}

int SniffRefreshUrl(const char* equivStart, const char* equivEnd,
                    const char* contentStart, const char* contentEnd, char* urlOut, int outputSize) {
  if (!RangeEqualsNoCase(equivStart, equivEnd, "Refresh")) return 0;
  if (equivEnd - equivStart >= 260 || contentEnd - contentStart >= 260) return 0;
  int length = static_cast<int>(contentEnd - contentStart);
  int at = FindBytes(contentStart, length, "URL=", 4);
  if (at < 0) at = FindBytes(contentStart, length, "url=", 4);
  if (at < 0) return 0;
  // In "5; URL=next.htm" the match is at 3 and the address starts at 7. Its 8 bytes need an
  // outputSize of at least 9, and a longer address is refused, not cut.
  const char* url = contentStart + at + 4;
  ptrdiff_t n = contentEnd - url;
  if (n >= outputSize) return 0;
  memcpy(urlOut, url, n);
  urlOut[n] = 0;
  return 1;
}

namespace {

struct ValueRange {
  const char* start = nullptr;
  const char* end = nullptr;
};

inline int IsHtmlBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

// Scans the tags for a meta tag that answers the mode and stops at the first usable one. In
// charset mode output points to an int; in refresh mode it is a text buffer of outputSize bytes.
// The text needs no terminator, because each read is checked against end.
int SniffHtmlMeta(const char* text, int length, int mode, void* output, int outputSize) {
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    if (*p != '<') {
      ++p;
      continue;
    }
    if (end - p >= 4 && memcmp(p, "<!--", 4) == 0) {
      // Comments are skipped whole, so a meta tag inside one does not count. One that never closes
      // hides the rest of the text and ends the scan.
      int close = FindBytes(p + 4, static_cast<int>(end - p - 4), "-->", 3);
      if (close < 0) return 0;
      p += 4 + close + 3;
      continue;
    }
    ++p;
    if (end - p >= 4 && StartsNoCase(p, "meta")) {
      ValueRange equiv, content, charset;
      p += 4;
      while (p < end && !IsHtmlBlank(Byte(p)) && *p != '>') ++p;  // rest of the tag name
      // Attributes until the end of the tag.
      while (p < end && *p != '>') {
        if (IsHtmlBlank(Byte(p)) || *p == '/') {
          ++p;
          continue;
        }
        const char* nameStart = p;
        while (p < end && !IsHtmlBlank(Byte(p)) && *p != '=' && *p != '>') ++p;
        const char* nameEnd = p;
        while (p < end && IsHtmlBlank(Byte(p))) ++p;
        // An attribute without a value is passed over; p already stands at the next attribute or
        // at the end of the tag.
        if (p >= end || *p != '=') continue;
        ++p;
        while (p < end && IsHtmlBlank(Byte(p))) ++p;
        ValueRange value;
        // Inside quotes blanks and '>' belong to the value, so a '>' in an address does not end
        // the tag. The value is a range into the text and is not copied.
        if (p < end && (*p == '"' || *p == '\'')) {
          char quote = *p++;
          value.start = p;
          while (p < end && *p != quote) ++p;
          value.end = p;
          if (p < end) ++p;
        } else {
          value.start = p;
          while (p < end && !IsHtmlBlank(Byte(p)) && *p != '>') ++p;
          value.end = p;
        }
        if (RangeEqualsNoCase(nameStart, nameEnd, "http-equiv")) equiv = value;
        else if (RangeEqualsNoCase(nameStart, nameEnd, "content")) content = value;
        else if (RangeEqualsNoCase(nameStart, nameEnd, "charset")) charset = value;
        else continue;

        // Tested after each attribute, so http-equiv and content may come in either order. If the
        // pair gives no result, the scan continues with later attributes and tags.
        if (equiv.start && content.start) {
          if (mode == SNIFF_META_REFRESH &&
              SniffRefreshUrl(equiv.start, equiv.end, content.start, content.end,
                              static_cast<char*>(output), outputSize))
            return 1;
          int kind = 0;
          if (mode == SNIFF_META_CHARSET &&
              SniffContentTypeCharset(equiv.start, equiv.end, content.start, content.end, &kind)) {
            *static_cast<int*>(output) = kind;
            return 1;
          }
        }
        // The comparison of the starts is true only right after the charset attribute itself was
        // read, so a name that is not in the table is not looked up again for each later
        // attribute.
        if (mode == SNIFF_META_CHARSET && charset.start && value.start == charset.start) {
          int kind = 0;
          if (LookupCharsetToken(charset.start, charset.end, &kind)) {
            *static_cast<int*>(output) = kind;
            return 1;
          }
        }
      }
      continue;
    }
    // Any other tag: pass over it, quoted strings included.
    while (p < end && *p != '>') {
      if (*p == '"' || *p == '\'') {
        char quote = *p++;
        while (p < end && *p != quote) ++p;
        if (p < end) ++p;
      } else {
        ++p;
      }
    }
  }
  return 0;
}
