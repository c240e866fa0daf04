/*
 * Converts bookmark lists between two forms, text lines with attributes and compact binary
 * records, with BookmarkData as the unpacked item in between. Reading text goes from
 * ReadBookmarkFile, which loads and converts the bytes, to ParseBookmarkText, which hands the
 * items to a sink; writing text pulls records from a source, unpacks them and prints lines
 * indented with tabs. A second pair of functions stores records in a history list and reads them
 * back. Depth is not part of a record: both readers rebuild it from child counts, so a group must
 * come right before its children. Nothing is kept between calls.
 */
#include "files/BookmarkFile.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// ParseLineAttribute writes up to these sizes, terminators included, without being told the buffer
// sizes, so a caller's key and value arrays must be at least this large.
constexpr int kKeyBytes = 100;
constexpr int kValueBytes = 260;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Stores the low byte first and drops anything above 16 bits, so callers have to keep sizes and
// counts within 0xFFFF.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// UTF-16 units of internal text into out (capacity units, terminator included): its length.
int ToUnits(const char* text, WCHAR* out, int capacity) {
  InternalToWideN(out, text, capacity);
  return static_cast<int>(wcslen(out));
}

// The UTF-16 string of units at p (bounded by end) as internal text; false when it runs out.
bool StringAt(const uint8_t* p, const uint8_t* end, int units, char* out, int bytes) {
  // The extra 2 bytes stand for the terminator, which must also lie before end. The units are
  // copied into a block of their own because the record itself is only borrowed and may place them
  // at any address.
  if (units < 0 || p + 2 * units + 2 > end) return false;
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(2 * units + 2)));
  if (!wide) return false;
  memcpy(wide, p, static_cast<size_t>(2 * units));
  wide[units] = 0;
  WideToInternalN(out, wide, bytes);
  TW_FREE(wide);
  return true;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// Folds ASCII letters only; bytes of multi-byte characters must be compared exactly instead, as
// Relocate does.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A single leading backslash does not count as absolute: "\docs\a.txt" is treated as relative, and
// Resolve then puts it under the base folder.
bool IsAbsolute(const char* field) {
  return (field[0] && field[1] == ':') || (field[0] == '\\' && field[1] == '\\') || _strnicmp(field, "http:", 5) == 0 ||
         _strnicmp(field, "https:", 6) == 0 || _strnicmp(field, "ftp:", 4) == 0;
}

// Steps by whole characters, so that a byte inside a multi-byte character is not taken for a
// backslash. The other path scans here step the same way.
int CountBackslashes(const char* text, int length) {
  int n = 0;
  for (int i = 0; i < length; i += InternalCharBytes(text + i, text + length))
    if (text[i] == '\\') ++n;
  return n;
}

// The position after the k-th backslash of text (k >= 1), or its end when it has fewer.
int AfterBackslash(const char* text, int k) {
  const int length = static_cast<int>(strlen(text));
  int seen = 0;
  for (int i = 0; i < length; i += InternalCharBytes(text + i, text + length))
    if (text[i] == '\\' && ++seen == k) return i + 1;
  return length;
}

// A path of the stored folder moved to the same place under the file's folder.
void Relocate(const char* field, const char* storedFolder, const char* fileFolder, char* out, int size) {
  // Measures how much of the stored folder the field shares, then climbs as many levels up from
  // fileFolder as the field leaves the stored folder. With stored folder "C:\old\proj\" and file
  // folder "D:\new\proj\", the field "C:\old\lib\b.c" shares "C:\old\", so one level is dropped
  // and the result is "D:\new\lib\b.c".
  const int fieldLength = static_cast<int>(strlen(field));
  const int folderLength = static_cast<int>(strlen(storedFolder));
  int common = 0;
  while (common < folderLength && common < fieldLength) {
    const int step = InternalCharBytes(storedFolder + common, storedFolder + folderLength);
    if (step == 1) {
      if (Lower(field[common]) != Lower(storedFolder[common])) break;
    } else if (common + step > fieldLength || memcmp(field + common, storedFolder + common, static_cast<size_t>(step)) != 0) {
      break;
    }
    common += step;
  }
  // The match can end in the middle of a name, as with "C:\old\pr.c" against "C:\old\proj\". Going
  // back to the last shared backslash makes the rest start at a whole name, here "pr.c".
  int lastBackslash = -1;
  for (int i = 0; i < common; i += InternalCharBytes(field + i, field + common))
    if (field[i] == '\\') lastBackslash = i;
  // Nothing in common, for instance another drive, means there is no matching place to move to, so
  // the field is kept as it is.
  if (common == 0 || lastBackslash < 0) {
    CopyTextBounded(out, field, size);
    return;
  }
  const int j = CountBackslashes(field, common);
  const int c = CountBackslashes(storedFolder, folderLength);
  const int w = CountBackslashes(fileFolder, static_cast<int>(strlen(fileFolder)));
  // c - j is the number of levels between the shared part and the stored folder. In the example
  // above w = 3, c = 3 and j = 2, so keep is 2 and the cut falls after "D:\new\". At least the
  // first backslash is kept, so climbing too far stops at the root of a drive path.
  int keep = w - (c - j);
  if (keep < 1) keep = 1;
  const int cut = AfterBackslash(fileFolder, keep);
  char result[BOOKMARK_PATH_BYTES];
  snprintf(result, sizeof result, "%.*s%s", cut, fileFolder, field + lastBackslash + 1);
  CopyTextBounded(out, result, size);
}

// A relative field against base: each "..\" takes a folder off, leading backslashes go.
void Resolve(const char* field, const char* base, char* out, int size) {
  char folder[BOOKMARK_PATH_BYTES];
  CopyTextBounded(folder, base, sizeof folder);
  // Trailing backslashes go first; otherwise the first "..\" would only remove the empty name
  // after the last one. Base "C:\a\b\" with "..\x.c" becomes "C:\a\b", then "C:\a", and gives
  // "C:\a\x.c".
  int length = static_cast<int>(strlen(folder));
  while (length > 0 && folder[length - 1] == '\\') folder[--length] = 0;
  const char* rest = field;
  while (strncmp(rest, "..\\", 3) == 0) {
    rest += 3;
    const char* slash = StrRChrText(folder, '\\');
    // Without a backslash left the folder stays as it is, so surplus "..\" steps stop at "C:".
    if (slash) folder[slash - folder] = 0;
  }
  while (*rest == '\\') ++rest;
  char result[BOOKMARK_PATH_BYTES * 2];
  snprintf(result, sizeof result, "%s\\%s", folder, rest);
  CopyTextBounded(out, result, size);
}

// The depth of the next item while a list is read in order, by the child counts: a
// group's children follow it; each item uses up one of its parent's count, and a level
// whose count is used up closes.
struct BookmarkNesting {
  // Entry i holds how many children are still to come for the open group at depth i; only the
  // first depth entries are set.
  int counts[BOOKMARK_MAX_DEPTH];
  int depth = 0;
  // After an item: false when its group would nest deeper than a list may.
  bool Passed(const BookmarkData* data) {
    // The item is charged to its parent before its own level opens. A group that is the last child
    // therefore leaves its parent at 0 but still open, and the loop below closes both levels once
    // the inner children are done. A group of 2 gives its children depth 1, and the item after
    // them is back at depth 0.
    if (depth > 0) --counts[depth - 1];
    if (data->kind == BOOKMARK_GROUP && data->children > 0) {
      if (depth + 1 >= BOOKMARK_MAX_DEPTH) return false;
      counts[depth++] = data->children;
    } else {
      while (depth > 0 && counts[depth - 1] <= 0) --depth;
    }
    return true;
  }
};

}  // namespace

// --- records ---------------------------------------------------------------------------------

int BuildBookmarkRecord(const BookmarkData* data, uint8_t* out, int capacity) {
  // Packs the three strings as counted, zero-terminated UTF-16 with the fixed fields between them,
  // so every offset after the name shifts with the lengths. For n = 2, m = 4, k = 0 the size is 2
  // * (6 + 16) = 44, with children at 12, the path at 26 and k at 36. Returns 0 and leaves out
  // untouched when the record does not fit.
  WCHAR name[BOOKMARK_NAME_BYTES], path[BOOKMARK_PATH_BYTES], stored[BOOKMARK_PATH_BYTES];
  const int n = ToUnits(data->name, name, BOOKMARK_NAME_BYTES);
  const int m = ToUnits(data->path, path, BOOKMARK_PATH_BYTES);
  const int k = ToUnits(data->stored, stored, BOOKMARK_PATH_BYTES);
  const int size = 2 * (n + m + k + 16);
  if (size > capacity || size > BOOKMARK_RECORD_MAX) return 0;
  // Clearing first supplies the terminators after the strings and the bytes no field sets; the
  // copies below move characters only.
  memset(out, 0, static_cast<size_t>(size));
  Put16(out, static_cast<uint32_t>(size));
  Put16(out + 4, static_cast<uint32_t>(n));
  memcpy(out + 6, name, static_cast<size_t>(2 * n));
  const int a = 2 * n;
  Put16(out + 8 + a, data->children);
  out[10 + a] = data->kind;
  out[11 + a] = data->expanded;
  out[16 + a] = static_cast<uint8_t>(data->flags);
  out[17 + a] = static_cast<uint8_t>(data->flags >> 8);
  out[18 + a] = static_cast<uint8_t>(data->flags >> 16);
  out[19 + a] = static_cast<uint8_t>(data->flags >> 24);
  Put16(out + 20 + a, static_cast<uint32_t>(m));
  memcpy(out + 22 + a, path, static_cast<size_t>(2 * m));
  const int b = a + 2 * m;
  Put16(out + 24 + b, static_cast<uint32_t>(k));
  memcpy(out + 26 + b, stored, static_cast<size_t>(2 * k));
  return size;
}

// Unpacks what BuildBookmarkRecord packs and returns 1, or 0 when a length leads outside the
// record. On 0, out may already be partly filled, so its contents must not be used.
int ReadBookmarkRecord(const uint8_t* record, int readable, BookmarkData* out) {
  memset(out, 0, sizeof *out);
  if (!record || readable < 6) return 0;
  const int size = Get16(record);
  // 32 is the size of a record whose three strings are empty, 2 * 16.
  if (size < 32 || size > readable) return 0;
  const uint8_t* end = record + size;
  const int n = Get16(record + 4);
  // Covers the fixed fields up to and including the path length at 20 + a, which are read before
  // the next string check.
  if (22 + 2 * n > size) return 0;
  if (!StringAt(record + 6, end, n, out->name, sizeof out->name)) return 0;
  const int a = 2 * n;
  out->children = Get16(record + 8 + a);
  out->kind = record[10 + a];
  out->expanded = record[11 + a];
  out->flags = static_cast<uint32_t>(record[16 + a] | (record[17 + a] << 8) | (record[18 + a] << 16)) |
               (static_cast<uint32_t>(record[19 + a]) << 24);
  const int m = Get16(record + 20 + a);
  if (!StringAt(record + 22 + a, end, m, out->path, sizeof out->path)) return 0;
  const int b = a + 2 * m;
  // The path check reaches only to its terminator at 24 + b; the length word after it needs these
  // two bytes more.
  if (26 + b > size) return 0;
  const int k = Get16(record + 24 + b);
  if (!StringAt(record + 26 + b, end, k, out->stored, sizeof out->stored)) return 0;
  return 1;
}

// Changes the two fields in place. Their position depends only on the name length and the record
// size stays the same, so no rebuild is needed; the record must already be well formed, since
// nothing is checked here.
void SetBookmarkRecordState(uint8_t* record, uint16_t children, uint8_t expanded) {
  const int a = 2 * Get16(record + 4);
  Put16(record + 8 + a, children);
  record[11 + a] = expanded;
}

// The size comes from the record's own first word. The caller owns the copy, which is null when
// the allocation fails.
uint8_t* CopyBookmarkRecord(const uint8_t* record) {
  const int size = Get16(record);
  auto* copy = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(size)));
  if (copy) memcpy(copy, record, static_cast<size_t>(size));
  return copy;
}

// --- line attributes ---------------------------------------------------------------------------

int ParseLineAttribute(const char** at, const char* end, int* noNumber, char* key, char* value) {
  // Reads one "key" or "key=value" and moves *at past it, so repeated calls walk the line. The
  // result is the leading number of the value, and noNumber tells a real 0 from no digits at all.
  // A bare key such as "group" returns 0 with noNumber still 1 and an empty value.
  const char* p = *at;
  *noNumber = 1;
  key[0] = 0;
  if (value) value[0] = 0;
  while (p < end && (IsBlankOrTab(*p) || *p == ',')) ++p;
  int k = 0;
  while (p < end && !IsLineEnd(*p) && *p != ',' && *p != '=') {
    // Characters beyond the buffer are skipped but still consumed, so a long key does not leave
    // its tail to be read as another key.
    if (k < kKeyBytes - 1) key[k++] = *p;
    ++p;
  }
  key[k] = 0;
  if (p >= end || *p != '=') {
    *at = p;
    return 0;
  }
  ++p;
  char quote = 0;
  if (p < end && (*p == '"' || *p == '\'')) quote = *p++;
  int v = 0;
  // Sign, prefix and digits also go into the text, so a quoted value like "2nd list" yields both
  // the number 2 and its full text.
  auto put = [&](char c) {
    if (value && v < kValueBytes - 1) value[v++] = c;
  };
  bool negative = false, hex = false;
  if (p < end && *p == '-') {
    negative = true;
    put(*p++);
  }
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    put(*p++);
    put(*p++);
  }
  long long number = 0;
  for (; p < end; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (hex && Lower(*p) >= 'a' && Lower(*p) <= 'f') d = Lower(*p) - 'a' + 10;
    else break;
    *noNumber = 0;
    // Accumulation stops once the limit is reached, which keeps the 64-bit number from overflowing
    // however many digits follow. "4294967296" ends up as 0x7FFFFFFF after the final clamp.
    if (number < 0x7FFFFFFF) number = number * (hex ? 16 : 10) + d;
    put(*p);
  }
  // Only a quoted value goes on past its digits. An unquoted one ends at the first other
  // character, and the next call starts there.
  if (quote) {
    while (p < end && *p != quote && !IsLineEnd(*p)) {
      const int step = InternalCharBytes(p, end);
      for (int i = 0; i < step; ++i) put(p[i]);
      p += step;
    }
    if (p < end && *p == quote) ++p;
  }
  if (value) value[v] = 0;
  *at = p;
  if (number > 0x7FFFFFFF) number = 0x7FFFFFFF;
  return static_cast<int>(negative ? -number : number);
}

// Counts the lines one step deeper than the line at position and stops at the first one that is
// not deeper. Under an unindented line, "\ta", "\t\tb", "\tc", "d" gives 2: the deeper "b" belongs
// to "a". A blank and a tab each count as one step.
int CountChildLines(const char* position, const char* end, int indentation) {
  const char* p = position;
  while (p < end && !IsLineEnd(*p)) ++p;
  int count = 0;
  while (p < end) {
    while (p < end && IsLineEnd(*p)) ++p;
    if (p >= end) break;
    int indent = 0;
    while (p < end && IsBlankOrTab(*p)) ++indent, ++p;
    if (indent <= indentation) break;
    if (indent == indentation + 1) ++count;
    while (p < end && !IsLineEnd(*p)) ++p;
  }
  return count;
}

// --- reading a file ---------------------------------------------------------------------------

int ParseBookmarkText(const char* text, int length, const char* fileFolder, BookmarkItemSink* sink) {
  const char* p = text;
  const char* end = text + length;
  char storedFolder[BOOKMARK_PATH_BYTES] = "";
  bool directoryRead = false, relocate = false;
  BookmarkNesting nesting;
  int items = 0;
  // One block is refilled for each item, so a sink that wants to keep an item has to copy it.
  BookmarkData* data = static_cast<BookmarkData*>(TW_ALLOC(LMEM_FIXED, sizeof(BookmarkData)));
  if (!data) return 0;
  while (p < end && items < BOOKMARK_FILE_MAX_ITEMS) {
    while (p < end && IsLineEnd(*p)) ++p;
    if (p >= end) break;
    const char* lineStart = p;
    const char* lineEnd = p;
    while (lineEnd < end && !IsLineEnd(*lineEnd)) ++lineEnd;
    if (lineEnd - p >= 2 && p[0] == '/' && p[1] == '/') {
      // "//directory=" names the folder the file's relative names were written from.
      if (lineEnd - p >= 12 && _strnicmp(p, "//directory=", 12) == 0 && p + 12 < lineEnd && p[12] == '"') {
        const char* q = p + 13;
        const char* close = q;
        while (close < lineEnd && *close != '"') close += InternalCharBytes(close, lineEnd);
        const int n = static_cast<int>(close - q);
        // The margin of 2 leaves room for the backslash that may be added and the terminator. The
        // added backslash also makes the folder comparable with fileFolder, which ReadBookmarkFile
        // passes with its trailing one.
        if (close < lineEnd && n + 2 < BOOKMARK_PATH_BYTES) {
          memcpy(storedFolder, q, static_cast<size_t>(n));
          storedFolder[n] = 0;
          if (n && storedFolder[n - 1] != '\\') strcat(storedFolder, "\\");
          directoryRead = true;
          const size_t fileLength = strlen(fileFolder);
          char bare[BOOKMARK_PATH_BYTES];
          CopyTextBounded(bare, storedFolder, sizeof bare);
          bare[strlen(bare) - (strlen(bare) ? 1 : 0)] = 0;
          // Absolute names are moved only when the stored folder differs from the file's folder
          // and no longer exists; while it exists they still point at it. The check uses the name
          // without its trailing backslash.
          if (storedFolder[0] && (strlen(storedFolder) != fileLength || _stricmp(storedFolder, fileFolder) != 0) &&
              !FileExists(bare))
            relocate = true;
        }
      }
      p = lineEnd;
      continue;
    }
    int indentation = 0;
    while (p < lineEnd && IsBlankOrTab(*p)) ++indentation, ++p;
    memset(data, 0, sizeof *data);
    // The first field: quoted up to the next quote, else up to the first comma.
    char field[BOOKMARK_PATH_BYTES];
    const char* from = p;
    const char* to;
    bool quoted = false;
    if (p < lineEnd && *p == '"') {
      quoted = true;
      from = ++p;
      while (p < lineEnd && *p != '"') p += InternalCharBytes(p, lineEnd);
      to = p;
      if (p < lineEnd) ++p;
    } else {
      while (p < lineEnd && *p != ',') p += InternalCharBytes(p, lineEnd);
      to = p;
    }
    // A field that would not fit with its terminator drops the whole line rather than giving a
    // shortened path.
    if (to - from >= BOOKMARK_PATH_BYTES) {
      p = lineEnd;
      continue;
    }
    memcpy(field, from, static_cast<size_t>(to - from));
    field[to - from] = 0;
    // Only an unquoted, non-empty run of dashes is a separator; a file really named "---" can be
    // given in quotes.
    bool separator = !quoted && field[0] == '-';
    for (const char* c = field; separator && *c; ++c) separator = *c == '-';
    int kind = BOOKMARK_FILE;
    bool named = false, expanded = false;
    int childAttribute = 0;
    if (!separator) {
      while (p < lineEnd) {
        char key[kKeyBytes], value[kValueBytes];
        int noNumber = 1;
        const char* before = p;
        const int number = ParseLineAttribute(&p, lineEnd, &noNumber, key, value);
        if (_stricmp(key, "name") == 0) {
          CopyTextBounded(data->name, value, sizeof data->name);
          named = true;
        } else if (_stricmp(key, "group") == 0) {
          kind = BOOKMARK_GROUP;
        } else if (_stricmp(key, "folder") == 0) {
          kind = BOOKMARK_FOLDER_LIST;
        } else if (_stricmp(key, "expand") == 0) {
          expanded = true;
        } else if (_stricmp(key, "child") == 0 && !noNumber) {
          childAttribute = number;
        }
        // Guarantees progress, so the loop ends even if a call consumes nothing.
        if (p == before) ++p;
      }
    }
    p = lineEnd;
    if (separator) {
      data->kind = BOOKMARK_SEPARATOR;
    } else {
      if (!named && !field[0] && kind == BOOKMARK_FILE) continue;
      int children = 0;
      if (kind != BOOKMARK_FOLDER_LIST) {
        // A positive child attribute wins over the indentation. Either way, a line that has
        // children becomes a group even without the group keyword.
        if (childAttribute > 0) children = childAttribute;
        else children = CountChildLines(lineStart, end, indentation);
        if (children > 0) kind = BOOKMARK_GROUP;
      }
      data->kind = static_cast<uint8_t>(kind);
      data->children = static_cast<uint16_t>(children > 0xFFFF ? 0xFFFF : children);
      data->expanded = kind == BOOKMARK_GROUP && expanded ? 1 : 0;
      // An unnamed item without children is shown by the last part of its path, "a.txt" for
      // "src\a.txt". With children the whole field becomes the name further down.
      if (!children && !data->name[0]) {
        const char* slash = StrRChrText(field, '\\');
        CopyTextBounded(data->name, slash ? slash + 1 : field, sizeof data->name);
      }
      // A group's line without a name attribute gives the group's name as its field.
      const bool nameField = kind == BOOKMARK_GROUP && !named;
      if (kind == BOOKMARK_GROUP && !data->name[0]) CopyTextBounded(data->name, field, sizeof data->name);
      if (nameField) {
        if (IsAbsolute(field)) CopyTextBounded(data->path, field, sizeof data->path);
      } else if (field[0]) {
        if (IsAbsolute(field)) {
          if (relocate && (kind == BOOKMARK_FILE || kind == BOOKMARK_FOLDER_LIST))
            Relocate(field, storedFolder, fileFolder, data->path, sizeof data->path);
          else
            CopyTextBounded(data->path, field, sizeof data->path);
        } else {
          Resolve(field, directoryRead ? storedFolder : fileFolder, data->path, sizeof data->path);
          CopyTextBounded(data->stored, field, sizeof data->stored);
          // Records that the name was resolved against the file's own folder, which makes
          // WriteBookmarkFile leave the directory out of the header.
          if (!directoryRead) data->flags |= BOOKMARK_FLAG_FILE_RELATIVE;
        }
      }
    }
    // An item the sink refuses ends the reading and is not counted.
    if (!sink->item(sink->context, nesting.depth, data)) break;
    ++items;
    if (!nesting.Passed(data)) break;
  }
  TW_FREE(data);
  return items;
}

// Returns -1 when the file cannot be opened or loaded or is larger than 64 MB, as distinct from 0
// for a file that yields no items.
int ReadBookmarkFile(const char* path, BookmarkItemSink* sink) {
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 64 * 1024 * 1024) {
    CloseHandle(file);
    return -1;
  }
  const uint32_t bytes = static_cast<uint32_t>(size.QuadPart);
  char* raw = static_cast<char*>(TW_ALLOC(LMEM_FIXED, bytes + 2));
  DWORD got = 0;
  const BOOL read = raw && ReadFile(file, raw, bytes, &got, nullptr);
  CloseHandle(file);
  if (!read || got != bytes) {
    TW_FREE(raw);
    return -1;
  }
  char* text = raw;
  int length = static_cast<int>(bytes);
  // The bytes FF FE mark UTF-16 text, which is converted to internal text; without them the bytes
  // are parsed as they are. After the conversion raw is already freed, so text is the one block
  // left to free in both cases.
  if (bytes >= 2 && static_cast<uint8_t>(raw[0]) == 0xFF && static_cast<uint8_t>(raw[1]) == 0xFE) {
    const int units = static_cast<int>((bytes - 2) / 2);
    text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(units) * 4 + 4));
    if (!text) {
      TW_FREE(raw);
      return -1;
    }
    length = EncodeInternalCp(GetACP(), text, units * 4 + 4, reinterpret_cast<const WCHAR*>(raw + 2), units, 1, nullptr);
    TW_FREE(raw);
    raw = nullptr;
    if (length < 0) length = 0;
  }
  char folder[BOOKMARK_PATH_BYTES];
  CopyTextBounded(folder, path, sizeof folder);
  char* slash = const_cast<char*>(StrRChrText(folder, '\\'));
  if (slash) slash[1] = 0;
  else folder[0] = 0;
  const int items = ParseBookmarkText(text, length, folder, sink);
  TW_FREE(text);
  return items;
}

// --- writing ----------------------------------------------------------------------------------

void FormatBookmarkHeader(const char* folder, int project, char* out, int size) {
  // With a folder the line reads //directory="C:\work", type=bookmark. ParseBookmarkText takes the
  // directory from it and ignores the type.
  char directory[BOOKMARK_PATH_BYTES + 20] = "";
  if (folder) snprintf(directory, sizeof directory, "directory=\"%s\", ", folder);
  snprintf(out, static_cast<size_t>(size), "//%stype=%s", directory, project ? "project" : "bookmark");
}

void FormatBookmarkLine(const BookmarkData* data, char* out, int size) {
  // The name as it was written in the file is preferred over the resolved path, so relative names
  // stay relative when the list is saved again.
  const char* where = data->stored[0] ? data->stored : data->path;
  const char* expand = data->expanded ? ",expand" : "";
  switch (data->kind) {
    case BOOKMARK_FILE:
      snprintf(out, static_cast<size_t>(size), "\"%s\",name=\"%s\"", where, data->name);
      break;
    case BOOKMARK_GROUP:
      // A group without a path puts its name in the first field and has no name attribute, which
      // is the form ParseBookmarkText reads back as a bare group name.
      if (where[0]) snprintf(out, static_cast<size_t>(size), "\"%s\",name=\"%s\",group%s", where, data->name, expand);
      else snprintf(out, static_cast<size_t>(size), "\"%s\",group%s", data->name, expand);
      break;
    case BOOKMARK_SEPARATOR:
      snprintf(out, static_cast<size_t>(size), "----------");
      break;
    case BOOKMARK_FOLDER_LIST:
      snprintf(out, static_cast<size_t>(size), "\"%s\",name=\"%s\",folder", data->path, data->name);
      break;
    default:
      // Kinds without a text form give an empty line, which WriteBookmarkFile skips.
      if (size > 0) out[0] = 0;
      break;
  }
}

namespace {

// The source's records, kept for a second walk (the header waits for the flags).
struct KeptItem {
  int depth;
  // Borrowed from the source, not copied, so it must stay valid until the second walk is over.
  const uint8_t* record;
};

// Writes the text as UTF-16 without a terminator; a short write counts as failure.
bool WriteUnits(HANDLE file, const char* text) {
  const int n = static_cast<int>(strlen(text));
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n + 1) * 2));
  if (!wide) return false;
  InternalToWideN(wide, text, n + 1);
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(wcslen(wide) * 2);
  const BOOL ok = WriteFile(file, wide, bytes, &written, nullptr);
  TW_FREE(wide);
  return ok && written == bytes;
}

}  // namespace

// Walks the source once to collect records and flags, then prints the header and the items.
// Existing content is gone as soon as the file is opened, before the source is asked for anything.
int WriteBookmarkFile(const char* path, int project, BookmarkItemSource* source) {
  HANDLE file = CreateFileText(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // The records first: an item read relative to its file's folder keeps the header's
  // directory out.
  int capacity = 64, count = 0;
  KeptItem* items = static_cast<KeptItem*>(TW_ALLOC(LMEM_FIXED, sizeof(KeptItem) * capacity));
  bool relative = false;
  int depth = 0;
  const uint8_t* record = nullptr;
  BookmarkData* data = static_cast<BookmarkData*>(TW_ALLOC(LMEM_FIXED, sizeof(BookmarkData)));
  while (items && data && source->next(source->context, &depth, &record)) {
    if (count == capacity) {
      capacity *= 2;
      KeptItem* grown = static_cast<KeptItem*>(TW_REALLOC(items, sizeof(KeptItem) * capacity, LMEM_MOVEABLE));
      if (!grown) break;
      items = grown;
    }
    items[count++] = KeptItem{depth, record};
    // 0xFFFF is the largest size a record can state, so the record's own size is the only bound;
    // the source must supply whole records.
    if (ReadBookmarkRecord(record, 0xFFFF, data) && (data->flags & BOOKMARK_FLAG_FILE_RELATIVE)) relative = true;
  }
  DWORD written = 0;
  WriteFile(file, "\xFF\xFE", 2, &written, nullptr);
  char folder[BOOKMARK_PATH_BYTES];
  CopyTextBounded(folder, path, sizeof folder);
  char* slash = const_cast<char*>(StrRChrText(folder, '\\'));
  if (slash) *slash = 0;
  char line[BOOKMARK_PATH_BYTES * 2 + BOOKMARK_MAX_DEPTH + 64];
  // One item resolved against its file's folder is enough to omit the directory; the relative
  // names are then resolved against the new file's folder on reading.
  FormatBookmarkHeader(relative || !slash ? nullptr : folder, project, line, sizeof line);
  strcat(line, "\r\n");
  WriteUnits(file, line);
  for (int i = 0; data && i < count; ++i) {
    if (!ReadBookmarkRecord(items[i].record, 0xFFFF, data) || data->kind == BOOKMARK_FOLDER_ENTRY) continue;
    int tabs = items[i].depth < BOOKMARK_MAX_DEPTH ? items[i].depth : BOOKMARK_MAX_DEPTH;
    // One tab per level is what CountChildLines counts on reading. The child count itself is not
    // written, so these tabs alone carry the nesting.
    memset(line, '\t', static_cast<size_t>(tabs));
    // The 3 bytes held back are for the line end and terminator appended below.
    FormatBookmarkLine(data, line + tabs, static_cast<int>(sizeof line) - tabs - 3);
    if (!line[tabs]) continue;
    strcat(line, "\r\n");
    WriteUnits(file, line);
  }
  TW_FREE(data);
  TW_FREE(items);
  CloseHandle(file);
  return 1;
}

int WriteBookmarkRecords(HistoryRef list, uint32_t capacity, BookmarkItemSource* source) {
  HistoryInit(list);
  // The same storage with a possibly smaller limit, so appends stop at whichever capacity is
  // lower.
  HistoryRef bounded = {list.area, capacity < list.capacity ? capacity : list.capacity};
  int depth = 0;
  const uint8_t* record = nullptr;
  uint8_t buffer[BOOKMARK_RECORD_MAX + 2];
  while (source->next(source->context, &depth, &record)) {
    const int size = Get16(record);
    // Must come before the copy, as buffer holds no more than BOOKMARK_RECORD_MAX bytes and two
    // spare ones.
    if (size < 32 || size > BOOKMARK_RECORD_MAX) continue;
    BookmarkData kind;
    if (ReadBookmarkRecord(record, size, &kind) && kind.kind == BOOKMARK_FOLDER_ENTRY) continue;
    memcpy(buffer, record, static_cast<size_t>(size));
    // When an append fails the records added before it stay in the list, and 0 tells the caller it
    // is incomplete.
    if (!HistoryAppend(bounded, buffer)) return 0;
  }
  return 1;
}

int ReadBookmarkRecords(HistoryRef list, BookmarkItemSink* sink) {
  BookmarkNesting nesting;
  int items = 0;
  BookmarkData* data = static_cast<BookmarkData*>(TW_ALLOC(LMEM_FIXED, sizeof(BookmarkData)));
  if (!data) return 0;
  const int n = HistoryCount(list);
  for (int i = 0; i < n; ++i) {
    uint8_t* record = HistoryGetAt(list, i);
    if (!record || !ReadBookmarkRecord(record, HistoryRecordLength(record), data)) continue;
    // Folder entries are left out when the list is written, so a count stored with their folder
    // would announce children that do not follow.
    if (data->kind == BOOKMARK_FOLDER_LIST) data->children = 0;
    if (!sink->item(sink->context, nesting.depth, data)) break;
    ++items;
    if (!nesting.Passed(data)) break;
  }
  TW_FREE(data);
  return items;
}
