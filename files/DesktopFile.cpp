/*
 * Turns desktop records into text lines and back, and unpacks the binary settings value. A record
 * has no state field: DesktopStateOf infers it from the sizes, FormatDesktopLine unfolds the
 * packed sizes to match, and ParseDesktopText folds them again from the written windowstate. Both
 * readers hand the caller an array to free, null when there are no records. Nothing is kept
 * between calls.
 */
#include "files/DesktopFile.h"

#include <stdio.h>
#include <string.h>

#include "files/BookmarkFile.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Appends a record to the growing array; false when it could not grow.
bool Append(DesktopRecord** records, int* count, int* capacity, const DesktopRecord& r) {
  // Capacity runs 16, 32, 64 and so on. When growing fails, the old block and both counters are
  // untouched, so the records gathered so far stay valid. Growing may move the block, so no
  // pointer into it may be held across a call.
  if (*count == *capacity) {
    const int grown = *capacity ? *capacity * 2 : 16;
    void* block = *records ? TW_REALLOC(*records, sizeof(DesktopRecord) * grown, LMEM_MOVEABLE)
                           : TW_ALLOC(LMEM_FIXED, sizeof(DesktopRecord) * grown);
    if (!block) return false;
    *records = static_cast<DesktopRecord*>(block);
    *capacity = grown;
  }
  (*records)[(*count)++] = r;
  return true;
}

}  // namespace

int DesktopStateOf(const DesktopRecord* record) {
  // Both sizes must be 0x7FFF; a window with just one of them at that value counts as normal.
  if (record->cx == DESKTOP_MAXIMISED && record->cy == DESKTOP_MAXIMISED) return DESKTOP_MAXIMISED_STATE;
  if (record->cx == 0) return DESKTOP_MINIMISED;
  return DESKTOP_NORMAL;
}

void FormatDesktopLine(const DesktopRecord* record, char* out, int size) {
  // The copy is one byte longer than the field, so a path that fills all 260 bytes is still
  // terminated for the format call.
  char path[sizeof record->path + 1];
  memcpy(path, record->path, sizeof record->path);
  path[sizeof record->path] = 0;
  const int state = DesktopStateOf(record);
  int x = record->x, y = record->y, cx = record->cx, cy = record->cy;
  if (state == DESKTOP_MAXIMISED_STATE) x = y = cx = cy = 0;
  if (state == DESKTOP_MINIMISED) {
    // For a minimised record, cy 0x02580320 gives cx 0x0320 = 800 and cy 0x0258 = 600. The 16-bit
    // cast keeps the sign of a negative width.
    cx = static_cast<int16_t>(record->cy & 0xFFFF);
    cy = record->cy >> 16;
  }
  snprintf(out, static_cast<size_t>(size),
           "\"%s\",windowstate=%d,x=%d,y=%d,cx=%d,cy=%d,readonly=%d,encode=0x%02X,tabgroup=%d,tabactive=%d,monitor=%d",
           path, state, x, y, cx, cy, record->readOnly, record->encode, record->tabGroup, record->tabActive,
           record->monitor);
}

int ParseDesktopText(const char* text, int length, const RECT* defaults, DesktopRecord** records, int* activeTab) {
  *records = nullptr;
  *activeTab = 0;
  int count = 0, capacity = 0;
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && !IsLineEnd(*lineEnd)) ++lineEnd;
    const char* q = p;
    // p moves to the next line before this one is examined, so every continue below skips exactly
    // one line. Runs of line ends are swallowed together, which also drops empty lines.
    p = lineEnd;
    while (p < end && IsLineEnd(*p)) ++p;
    while (q < lineEnd && (*q == ' ' || *q == '\t')) ++q;
    if (q >= lineEnd || *q == '-' || (lineEnd - q >= 2 && q[0] == '/' && q[1] == '/')) continue;
    DesktopRecord r = {};
    const char* from = q;
    const char* to;
    // A quoted path may contain commas; an unquoted one ends at the first. Stepping by whole
    // characters keeps the second byte of a double-byte character from being taken for a
    // delimiter. Without a closing quote the path runs to the line end.
    if (*q == '"') {
      from = ++q;
      while (q < lineEnd && *q != '"') q += InternalCharBytes(q, lineEnd);
      to = q;
      if (q < lineEnd) ++q;
    } else {
      while (q < lineEnd && *q != ',') q += InternalCharBytes(q, lineEnd);
      to = q;
    }
    // At most 259 bytes fit, because the zeroed record supplies the terminator. A longer path
    // drops the whole line instead of being cut.
    if (to - from >= static_cast<ptrdiff_t>(sizeof r.path)) continue;
    memcpy(r.path, from, static_cast<size_t>(to - from));
    int state = 0;
    bool haveX = false, haveY = false, haveCx = false, haveCy = false, group = false;
    int x = 0, y = 0, cx = 0, cy = 0;
    while (q < lineEnd) {
      char key[100], value[260];
      int noNumber = 1;
      const char* before = q;
      const int number = ParseLineAttribute(&q, lineEnd, &noNumber, key, value);
      const bool has = !noNumber;
      if (_stricmp(key, "group") == 0) group = true;
      else if (_stricmp(key, "windowstate") == 0) state = has ? number : 0;
      else if (_stricmp(key, "x") == 0) { haveX = has; x = number; }
      else if (_stricmp(key, "y") == 0) { haveY = has; y = number; }
      else if (_stricmp(key, "cx") == 0) { haveCx = has; cx = number; }
      else if (_stricmp(key, "cy") == 0) { haveCy = has; cy = number; }
      else if (_stricmp(key, "readonly") == 0) r.readOnly = has ? static_cast<uint8_t>(number) : 0;
      else if (_stricmp(key, "encode") == 0) r.encode = has ? static_cast<uint8_t>(number) : 0;
      else if (_stricmp(key, "tabgroup") == 0) r.tabGroup = has ? static_cast<uint16_t>(number) : 0;
      else if (_stricmp(key, "tabactive") == 0) r.tabActive = has ? static_cast<uint8_t>(number) : 0;
      else if (_stricmp(key, "monitor") == 0) r.monitor = has ? static_cast<uint8_t>(number) : 0;
      // Guarantees progress when the parser consumed nothing, so the loop ends.
      if (q == before) ++q;
    }
    if (group) continue;
    r.x = haveX ? x : defaults->left;
    r.y = haveY ? y : defaults->top;
    r.cx = haveCx ? cx : defaults->right - defaults->left;
    r.cy = haveCy ? cy : defaults->bottom - defaults->top;
    if (state == DESKTOP_MAXIMISED_STATE) {
      r.x = r.y = 0;
      r.cx = r.cy = DESKTOP_MAXIMISED;
    } else if (state == DESKTOP_MINIMISED) {
      // 800 x 600 becomes 600 << 16 | 800 = 0x02580320. cx must be packed before it is cleared to
      // mark the record minimised.
      r.cy = static_cast<int32_t>((static_cast<uint32_t>(r.cy) << 16) | (static_cast<uint32_t>(r.cx) & 0xFFFF));
      r.cx = 0;
    }
    // 3638 records take 1047744 bytes and pass; one more would need 1048032. Reading stops there
    // and keeps what it has.
    if (static_cast<uint32_t>(count + 1) * sizeof(DesktopRecord) > DESKTOP_READ_LIMIT) break;
    if (!Append(records, &count, &capacity, r)) break;
    // Append has already raised count, so this index is 1-based.
    if (r.tabActive) *activeTab = count;
  }
  return count;
}

int ReadDesktopValue(const uint8_t* value, uint32_t bytes, DesktopRecord** records) {
  *records = nullptr;
  // 572 bytes are two old records. 41184 bytes divide by both sizes and are read as 143 current
  // records.
  const uint32_t size = (bytes % DESKTOP_OLD_RECORD_BYTES == 0 && bytes % sizeof(DesktopRecord) != 0)
                            ? DESKTOP_OLD_RECORD_BYTES
                            : static_cast<uint32_t>(sizeof(DesktopRecord));
  const int count = static_cast<int>(bytes / size);
  if (!count) return 0;
  *records = static_cast<DesktopRecord*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DesktopRecord) * count));
  if (!*records) return 0;
  // Old records are 2 bytes shorter; the zeroed allocation leaves the rest of each target record
  // 0.
  for (int i = 0; i < count; ++i) memcpy(&(*records)[i], value + static_cast<size_t>(i) * size, size);
  for (int i = 0; i < count; ++i) (*records)[i].path[sizeof (*records)[i].path - 1] = 0;
  return count;
}
