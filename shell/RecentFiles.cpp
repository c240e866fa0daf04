/*
 * Keeps the recent documents twice in shared memory: as fixed slots in the helper's recent[] array
 * and as variable-length UTF-16 records in the view's file history list. An opened document goes
 * to the front of both, and its folder to the front of a third store; caret, window place and kept
 * swap file are later written into the existing entries and read back from the list. The lists are
 * worked on under ShareLock, taken here or, for the held forms, by the caller. Slot and list
 * positions are looked up separately by full name. Kept swap files go before the entries that name
 * them, since the name is lost with the entry. The search, replace, grep, program, folder and
 * desktop histories follow the same newest-first pattern.
 */
#include "shell/RecentFiles.h"

#include <string.h>

#include "platform/ShareLock.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"

namespace {

constexpr int kMaxName = 1040;

inline uint32_t Rd16(const uint8_t* p) { return (uint32_t)(p[0] | (p[1] << 8)); }
inline void Wr16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
// Goes through memcpy because a record's 32-bit fields start at 2n + 8, which for an odd name
// length n is not a multiple of four.
inline int32_t Rd32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline void Wr32(uint8_t* p, int32_t v) { memcpy(p, &v, 4); }

// A suppress bit counts only while a macro is marked as running in the helper; otherwise the
// switches are ignored.
inline bool MacroSuppresses(SharedMemLink* link, uint32_t bit) {
  return link->helper && link->helper->macroState && (link->view->historySwitches & bit);
}

// Answers width itself when the field holds no terminator, so a full field can be told from a
// shorter text.
int BoundedLength(const char* field, int width) {
  int n = 0;
  while (n < width && field[n]) n++;
  return n;
}

// The position of the last backslash that is not the trail byte of a double-byte char.
int LastBackslash(const char* text) {
  int last = -1;
  for (int i = 0; text[i];) {
    // In code page 932, for example, the bytes 95 5C are one character whose second byte equals a
    // backslash; stepping over both keeps it from being taken for a separator.
    if (IsDBCSLeadByte((BYTE)text[i]) && text[i + 1]) {
      i += 2;
      continue;
    }
    if (text[i] == '\\') last = i;
    i++;
  }
  return last;
}

// Answers the count of UTF-16 units without the terminator, or -1 when the text does not fit. The
// test allows one unit per byte plus the terminator, so a double-byte text may be refused although
// its converted form is shorter.
int ToWide(const char* text, uint16_t* out, int capacityUnits) {
  int bytes = (int)strlen(text);
  if (bytes + 1 > capacityUnits) return -1;
  WCHAR* end = InternalToWide(reinterpret_cast<WCHAR*>(out), text, bytes);
  int n = (int)(end - reinterpret_cast<WCHAR*>(out));
  out[n] = 0;
  return n;
}

uint16_t FoldUnit(uint16_t u) { return (u >= 'A' && u <= 'Z') ? (uint16_t)(u + 32) : u; }

// Units past the record's end count as the terminator, so a record string without one is never
// read beyond roomUnits. Only A to Z are folded; other letters must match exactly.
bool WideEqualNoCase(const uint8_t* recordString, uint32_t roomUnits, const uint16_t* name) {
  for (uint32_t i = 0;; i++) {
    uint16_t a = i < roomUnits ? (uint16_t)Rd16(recordString + 2 * i) : 0;
    if (FoldUnit(a) != FoldUnit(name[i])) return false;
    if (!a) return true;
  }
}

// A kept swap file is always one of ours in the swap folder: a name that another
// process wrote is deleted only when it has that form.
bool IsSwapFileName(const char* path) {
  int slash = LastBackslash(path);
  const char* file = path + slash + 1;
  size_t n = strlen(file);
  // Seven is the length of "tar.tmp", the shortest name with both parts; it also keeps file + n -
  // 4 inside the name.
  return n >= 7 && _strnicmp(file, "tar", 3) == 0 && _stricmp(file + n - 4, ".tmp") == 0;
}

void DeleteSwapFile(const char* path) {
  if (!path[0] || !IsSwapFileName(path)) return;
  WCHAR wide[kMaxName + 1];
  if ((int)strlen(path) >= kMaxName) return;
  InternalToWideZ(wide, path);
  DeleteFileW(wide);
}

// The name's room starts behind six header bytes: length, check word and name count. A length of
// 100 leaves 47 units; a length of 6 or less leaves none.
uint32_t RecordRoomUnits(const uint8_t* rec) {
  uint32_t len = Rd16(rec);
  return len > 6 ? (len - 6) / 2 : 0;
}

// Offsets inside a file record; false when the record is too short for them.
struct FileRecordParts {
  uint32_t fixed;      // e = 2n + 8
  uint32_t keptUnits;  // offset of m
  uint32_t swapUnits;  // offset of k
  // Offset of the swap file's UTF-16 name, directly behind its count k.
  uint32_t swapName;
};
// The record runs: header, name of n units with terminator, fixed part, count m and kept text with
// terminator, count k and swap name with terminator. As m and k vary, the later offsets must be
// worked out for each record; a name of 10 units puts the fixed part at 28. Each count is read
// only after the check that it lies inside the record, and parts is filled only on success.
bool SplitFileRecord(const uint8_t* rec, FileRecordParts* parts) {
  uint32_t len = Rd16(rec);
  if (len < FREC_FIXED_BYTES) return false;
  uint32_t n = Rd16(rec + 4);
  uint32_t e = 2 * n + 8;
  if (e + FREC_KEPT_TEXT_UNITS + 2 > len) return false;
  uint32_t m = Rd16(rec + e + FREC_KEPT_TEXT_UNITS);
  uint32_t kOff = e + FREC_KEPT_TEXT_UNITS + 2 + 2 * m + 2;
  if (kOff + 2 > len) return false;
  uint32_t k = Rd16(rec + kOff);
  if (kOff + 2 + 2 * k + 2 > len) return false;
  parts->fixed = e;
  parts->keptUnits = e + FREC_KEPT_TEXT_UNITS;
  parts->swapUnits = kOff;
  parts->swapName = kOff + 2;
  return true;
}

// When bit 1 of lastWinPos is off the block is zeroed rather than left alone. Its last value then
// lacks bit 1, and GetWindowRectFromHistory passes the record over.
void StoreWindowValues(uint8_t* at, const RecentOptions* options, const RecentView* view) {
  if (options && (options->lastWinPos & 2))
    memcpy(at, view->window, 20);
  else
    memset(at, 0, 20);
}

int ClearTextHistory(SharedMemLink* link, HistoryRef list, int mode, HWND owner) {
  (void)link;
  return ClearHistoryList(list, mode, owner);
}

}  // namespace

int InternalTextEqualNoCase(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;;) {
    // Double-byte characters must match exactly: a trail byte may lie in the range A to Z, and
    // folding it would make two different characters equal.
    if (IsDBCSLeadByte(*p) && p[1]) {
      if (p[0] != q[0] || p[1] != q[1]) return 0;
      p += 2;
      q += 2;
      continue;
    }
    unsigned char x = (*p >= 'A' && *p <= 'Z') ? *p + 32 : *p;
    unsigned char y = (*q >= 'A' && *q <= 'Z') ? *q + 32 : *q;
    if (x != y) return 0;
    if (!x) return 1;
    p++;
    q++;
  }
}

int IsUrlName(const char* name) {
  return name && (_strnicmp(name, "http:", 5) == 0 || _strnicmp(name, "https:", 6) == 0 ||
                  _strnicmp(name, "ftp:", 4) == 0);
}

// Answers the length of the full name, or 0 with an empty out when there is no name or the joined
// path does not fit. Web addresses and names that already hold a backslash are taken without the
// folder.
int RecentFullName(const RecentDocument* doc, char* out, int outBytes) {
  if (outBytes <= 0) return 0;
  out[0] = 0;
  const char* name = doc->name;
  if (!name || !name[0]) return 0;
  if (IsUrlName(name) || LastBackslash(name) >= 0) {
    ShareStoreText(out, outBytes, name);
    return (int)strlen(out);
  }
  const char* folder = doc->folder ? doc->folder : "";
  int f = (int)strlen(folder);
  if (f > 258) return 0;
  // A root such as "C:\" already ends in a backslash and gets no second one, while "C:\docs" does.
  // LastBackslash is used so that a trail byte at the end is not mistaken for one.
  bool slash = f > 0 && LastBackslash(folder) == f - 1;
  if (f + 1 + (int)strlen(name) + 1 > outBytes) return 0;
  memcpy(out, folder, f);
  if (!slash) out[f++] = '\\';
  strcpy(out + f, name);
  return (int)strlen(out);
}

// Answers the slot in recent[], or -1. The position in the history list comes separately through
// fileIndex, since a document may stand in one store and not in the other, or at different places.
int FindRecentFile(SharedMemLink* link, const RecentDocument* doc, int* tooLong, int* fileIndex) {
  if (tooLong) *tooLong = 0;
  if (fileIndex) *fileIndex = -1;
  if (!link->helper || !link->view) return -1;
  char full[kMaxName];
  int n = RecentFullName(doc, full, sizeof full);
  if (!n) return -1;
  // From 259 bytes up UpdateRecentFileEntry gives the name no new slot in recent[], whose name
  // field takes 260 bytes; the list can still hold it.
  if (tooLong) *tooLong = n >= 259;
  if (fileIndex) {
    uint16_t wide[kMaxName + 1];
    HistoryRef list = ShareFileHistory(link->view);
    if (ToWide(full, wide, kMaxName + 1) >= 0 && ShareLock(list)) {
      HistoryFind(list, wide, fileIndex);
      ShareUnlock(list);
    }
  }
  for (int i = 0; i < RECENT_FILES; i++) {
    // One byte more than the field, so that a name filling all 260 bytes still has its terminator
    // in the copy.
    char name[261];
    ShareCopyText(name, sizeof name, link->helper->recent[i].name, 260);
    if (name[0] && InternalTextEqualNoCase(name, full)) return i;
  }
  return -1;
}

// out must hold two bytes more than the length answered, since the clearing runs past it: a name
// of 10 units gives e = 28 and length 108, and 110 bytes are cleared. The zeros also serve as the
// counts and terminators of the two empty texts.
uint32_t MakeFileRecord(uint8_t* out, const uint16_t* name, int n, int32_t flags) {
  uint32_t e = 2u * n + 8;
  uint32_t len = e + 80;
  memset(out, 0, len + 2);
  Wr16(out, len);
  Wr16(out + 4, (uint32_t)n);
  memcpy(out + 6, name, 2u * n);
  Wr32(out + e + FREC_FLAGS, flags);
  WriteCheckWord(out);
  return len;
}

// Answers 1 only when the history list took the document; a change to recent[] or to the folders
// alone gives 0. Documents of kinds other than 0 and 4 skip both file stores and only have their
// folder recorded.
int UpdateRecentFileEntry(SharedMemLink* link, const RecentDocument* doc, const RecentOptions* options,
                          RecentChangedFn changed, void* context) {
  TarnwickSharedMem* h = link->helper;
  TarnwickShareMem2ex* s = link->view;
  if (!h || !s || doc->closing || doc->noHistory) return 0;
  if (options && options->keepOutOfHistory) return 0;
  if (MacroSuppresses(link, HISTORY_SWITCH_FILE)) return 0;
  const char* name = doc->name;
  if (!name || !name[0]) return 0;
  if (doc->kind == 4 && strcmp(name, "http://") == 0) return 0;
  const bool url = IsUrlName(name) != 0;
  // Web addresses and kind 4 documents are recorded only when the option bit is set; without
  // options they are refused.
  if (!(options && (options->twnetexDetail & 0x100000)) && (url || doc->kind == 4)) return 0;

  char full[kMaxName];
  int changedList = 0;
  if (doc->kind == 0 || doc->kind == 4) {
    // Encoding in the low byte, charset from bit 8, two encoding flags from bit 16: encoding 1,
    // charset 128 and flags 2 give 0x28001.
    int32_t flags = doc->encoding | (doc->charset << 8) | ((doc->encodingFlags & 3) << 16);
    int tooLong = 0;
    int b = FindRecentFile(link, doc, &tooLong, nullptr);
    RecentFullName(doc, full, sizeof full);
    if (b >= 0) {
      // The slot is copied out first because the move overwrites it: with b = 3, slots 0 to 2 go
      // to 1 to 3. Of its old flags only the pin is carried over.
      RECENT_FILE_RECORD rec = h->recent[b];
      memmove(&h->recent[1], &h->recent[0], sizeof(RECENT_FILE_RECORD) * b);
      rec.flags = flags | (rec.flags & RECENT_FLAG_PINNED);
      h->recent[0] = rec;
    } else if (!tooLong) {
      // The last unpinned slot gives way, and an empty one counts as unpinned because its flags
      // are zero. When all slots are pinned, d stays -1 and recent[] keeps its contents.
      int d = -1;
      for (int i = RECENT_FILES - 1; i >= 0; i--)
        if (!(h->recent[i].flags & RECENT_FLAG_PINNED)) {
          d = i;
          break;
        }
      if (d >= 0) {
        // The name is copied before the check because IsKeptSwapFileValid clears it when the file
        // no longer matches. The file must go now: once the slot is overwritten, nothing in
        // recent[] names it.
        char swap[197];
        ShareCopyText(swap, sizeof swap, h->recent[d].swapName, 196);
        if (IsKeptSwapFileValid(link, d)) DeleteSwapFile(swap);
        memmove(&h->recent[1], &h->recent[0], sizeof(RECENT_FILE_RECORD) * d);
        memset(&h->recent[0], 0, sizeof(RECENT_FILE_RECORD));
        ShareStoreText(h->recent[0].name, 260, full);
        h->recent[0].flags = flags;
      }
    }

    uint16_t wide[kMaxName + 1];
    int n = ToWide(full, wide, kMaxName + 1);
    HistoryRef list = ShareFileHistory(s);
    // 2n + 88 is the length of a fresh record, 2n + 8 for the fixed part's start and 80 behind it;
    // a name of 20 units needs 128 bytes.
    if (n > 0 && 2 * n + 88 <= (int)HISTORY_MAX_MOVED_RECORD && ShareLock(list)) {
      uint8_t rec[HISTORY_MAX_MOVED_RECORD + 2];
      uint8_t* old = HistoryFind(list, wide, nullptr);
      FileRecordParts parts;
      // An existing record is reused so that its caret, window place and swap file data survive.
      // The equal name length keeps all offsets valid while the name is rewritten in its current
      // upper and lower case.
      if (old && Rd16(old + 4) == (uint32_t)n && SplitFileRecord(old, &parts)) {
        memcpy(rec, old, Rd16(old));
        memcpy(rec + 6, wide, 2u * n);
        Wr32(rec + parts.fixed + FREC_FLAGS, flags);
      } else {
        MakeFileRecord(rec, wide, n, flags);
      }
      if (HistoryInsert(list, rec, 0, FILE_HISTORY_DEFAULT_MAX, 0, 0)) {
        if (!(options && options->longFileHistory))
          while (HistoryCount(list) > FILE_HISTORY_DEFAULT_MAX) HistoryRemoveAt(list, HistoryCount(list) - 1);
        changedList = 1;
      }
      ShareUnlock(list);
      // Called after the unlock, so the receiver does not run with the list held.
      if (changedList && changed) changed(context);
    }
  } else {
    RecentFullName(doc, full, sizeof full);
  }

  if (!url && full[0]) {
    int slash = LastBackslash(full);
    if (slash >= 0) {
      full[slash] = 0;
      // "C:\a.txt" is cut to "C:", which would mean the drive's current folder; the backslash is
      // put back to name the root.
      if (slash == 2 && full[1] == ':') strcpy(full + 2, "\\");
      AddFolderHistory(link, full);
    }
  }
  return changedList;
}

// Writes the view into whichever stores know the document and answers 1 when at least one took it.
// It adds no entry, so UpdateRecentFileEntry must have run for the document before.
int StoreViewInHistory(SharedMemLink* link, const RecentDocument* doc, const RecentOptions* options,
                       const RecentView* view) {
  if (!link->helper || !link->view) return 0;
  int fileIndex = -1;
  int a = FindRecentFile(link, doc, nullptr, &fileIndex);
  int stored = 0;
  if (a >= 0) {
    RECENT_FILE_RECORD& r = link->helper->recent[a];
    r.rowPositionLow = (uint8_t)view->rowPositionLow;
    r.row = view->row;
    // A slot whose swap name takes 195 bytes or more receives only the row values; its column,
    // line and window block stay as they were.
    if (HasShortKeptSwapName(link, a)) {
      r.column = view->column;
      r.line = view->line;
      uint8_t values[20];
      StoreWindowValues(values, options, view);
      memcpy(r.window, values, 20);
    }
    stored = 1;
  }
  HistoryRef list = ShareFileHistory(link->view);
  if (fileIndex >= 0 && ShareLock(list)) {
    // These fields have a fixed size, so the record is changed in place and its length and the
    // offsets of its texts stay valid.
    uint8_t* rec = HistoryGetAt(list, fileIndex);
    FileRecordParts parts;
    if (rec && SplitFileRecord(rec, &parts)) {
      uint8_t* e = rec + parts.fixed;
      Wr32(e + FREC_COLUMN, view->column);
      Wr32(e + FREC_LINE, view->line);
      StoreWindowValues(e + FREC_WINDOW, options, view);
      stored = 1;
    }
    ShareUnlock(list);
  }
  return stored;
}

// Answers the stored line, or -1 when the list has no usable record. It looks in the list alone,
// not in recent[], and leaves column untouched unless a record is found.
int GetStoredCaret(SharedMemLink* link, const RecentDocument* doc, int* column) {
  if (!link->view) return -1;
  char full[kMaxName];
  uint16_t wide[kMaxName + 1];
  if (!RecentFullName(doc, full, sizeof full) || ToWide(full, wide, kMaxName + 1) < 0) return -1;
  HistoryRef list = ShareFileHistory(link->view);
  int line = -1;
  if (!ShareLock(list)) return -1;
  uint8_t* rec = HistoryFind(list, wide, nullptr);
  FileRecordParts parts;
  if (rec && SplitFileRecord(rec, &parts)) {
    line = Rd32(rec + parts.fixed + FREC_LINE);
    if (column) *column = Rd32(rec + parts.fixed + FREC_COLUMN);
  }
  ShareUnlock(list);
  return line;
}

int RestoreCaretFromHistory(SharedMemLink* link, const RecentDocument* doc, int saveLastPos, int hasSelection,
                            int lastLine, int* column) {
  if (!saveLastPos || !doc->name || !doc->name[0] || !link->view) return 0;
  if (link->view->outputPaneBusy || hasSelection) return 0;
  int col = 0;
  int line = GetStoredCaret(link, doc, &col);
  if (line < 0 || line > lastLine) return -1;
  if (column) *column = col;
  return line;
}

int GetWindowRectFromHistory(SharedMemLink* link, const RecentDocument* doc, RECT* rect, int* maximized) {
  if (!link->view) return 0;
  char full[kMaxName];
  uint16_t wide[kMaxName + 1];
  if (!RecentFullName(doc, full, sizeof full) || ToWide(full, wide, kMaxName + 1) < 0) return 0;
  HistoryRef list = ShareFileHistory(link->view);
  if (!ShareLock(list)) return 0;
  int found = 0;
  // Walks the list itself instead of using HistoryFind, so that a matching record without a window
  // place does not end the search.
  for (int i = 0;; i++) {
    uint8_t* rec = HistoryGetAt(list, i);
    if (!rec) break;
    FileRecordParts parts;
    if (!WideEqualNoCase(rec + 6, RecordRoomUnits(rec), wide) || !SplitFileRecord(rec, &parts)) continue;
    const uint8_t* e = rec + parts.fixed;
    int32_t kind = Rd32(e + 16);
    if (!(kind & 2)) continue;
    // The block holds left, top, width and height, then the state whose bit 0 means maximized.
    // Stored values 100, 50, 800, 600 give right 900 and bottom 650.
    rect->left = Rd32(e);
    rect->top = Rd32(e + 4);
    rect->right = rect->left + Rd32(e + 8);
    rect->bottom = rect->top + Rd32(e + 12);
    if (maximized) *maximized = kind & 1;
    found = 1;
    break;
  }
  ShareUnlock(list);
  return found;
}

// This is more than a question: when the file is missing or differs from the slot's record, the
// file is deleted if its name has the swap form, and the slot's swap name is cleared. Callers that
// still need the name must copy it first.
int IsKeptSwapFileValid(SharedMemLink* link, int n) {
  if (!link->helper || n < 0 || n >= RECENT_FILES) return 0;
  RECENT_FILE_RECORD& r = link->helper->recent[n];
  char swap[197];
  ShareCopyText(swap, sizeof swap, r.swapName, 196);
  if (!swap[0]) return 0;
  WCHAR wide[200];
  InternalToWideN(wide, swap, 200);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(wide, GetFileExInfoStandard, &data)) {
    uint64_t time = ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    // The slot keeps a 32-bit size, so a file of 4 GB or more never matches.
    if (time == r.swapTime && data.nFileSizeHigh == 0 && (int32_t)data.nFileSizeLow == r.swapSize) return 1;
  }
  DeleteSwapFile(swap);
  memset(r.swapName, 0, sizeof r.swapName);
  return 0;
}

// Carries the swap file data of kept into the list record of the document in slot n; a null kept
// empties that data. The record is found by the slot's name because its list position may differ
// from n. Answers 0 when the list has no such record.
int StoreKeptSwapInHistory(SharedMemLink* link, int n, const RECENT_FILE_RECORD* kept) {
  if (!link->helper || !link->view || n < 0 || n >= RECENT_FILES) return 0;
  char name[261];
  ShareCopyText(name, sizeof name, link->helper->recent[n].name, 260);
  uint16_t wide[262];
  if (!name[0] || ToWide(name, wide, 262) < 0) return 0;
  // The two texts of the record, as UTF-16 with their lengths.
  uint16_t face[40] = {}, swap[200] = {};
  int m = 0, k = 0;
  if (kept) {
    char text[197];
    ShareCopyText(text, sizeof text, kept->keptText, sizeof kept->keptText);
    m = ToWide(text, face, 40);
    ShareCopyText(text, sizeof text, kept->swapName, sizeof kept->swapName);
    k = ToWide(text, swap, 200);
    // A text that cannot be converted within its buffer is stored as empty rather than cut.
    if (m < 0) m = 0;
    if (k < 0) k = 0;
  }
  HistoryRef list = ShareFileHistory(link->view);
  if (!ShareLock(list)) return 0;
  int index = -1;
  uint8_t* old = HistoryFind(list, wide, &index);
  FileRecordParts parts;
  int stored = 0;
  if (old && SplitFileRecord(old, &parts)) {
    uint8_t rec[HISTORY_MAX_MOVED_RECORD + 2];
    const uint32_t e = parts.fixed;
    // The record is rebuilt in a local buffer because the texts may change its length. Header,
    // name and fixed part are copied first, so fields not rewritten below, such as the caret, are
    // kept.
    memcpy(rec, old, e + FREC_KEPT_TEXT_UNITS);
    uint8_t* f = rec + e;
    uint64_t docTime = kept ? kept->docTimeNot : 0, swapTime = kept ? kept->swapTime : 0;
    memcpy(f + FREC_DOC_TIME_NOT, &docTime, 8);
    Wr32(f + FREC_DOC_SIZE_NOT, kept ? kept->docSizeNot : 0);
    memcpy(f + FREC_SWAP_TIME, &swapTime, 8);
    Wr32(f + FREC_SWAP_SIZE, kept ? kept->swapSize : 0);
    Wr32(f + FREC_SWAP_CHECK, kept ? kept->swapCheck : 0);
    if (kept) Wr32(f + FREC_FLAGS, kept->flags);
    else Wr32(f + FREC_FLAGS, Rd32(f + FREC_FLAGS) & ~RECENT_FLAG_SWAP_KEPT);
    Wr32(f + FREC_SWAP_TABLE, kept ? kept->swapTableOffset : 0);
    Wr32(f + FREC_SWAP_VALUE, kept ? kept->keptValue : 0);
    uint8_t* at = f + FREC_KEPT_TEXT_UNITS;
    Wr16(at, (uint32_t)m);
    memcpy(at + 2, face, 2u * m);
    Wr16(at + 2 + 2 * m, 0);
    at += 2 + 2 * m + 2;
    Wr16(at, (uint32_t)k);
    memcpy(at + 2, swap, 2u * k);
    Wr16(at + 2 + 2 * k, 0);
    // The 80 bytes cover the fixed part, both counts and both terminators. With a name of 10, m =
    // 5 and k = 30 the length is 28 + 80 + 10 + 60 = 178.
    const uint32_t len = e + 80 + 2u * m + 2u * k;
    Wr16(rec, len);
    WriteCheckWord(rec);
    stored = HistorySetAt(list, index, rec, nullptr);
  }
  ShareUnlock(list);
  return stored;
}

namespace {
// held says that the caller already has the list's lock, so it is neither taken nor released here.
// The same n addresses the list record and the slot in recent[], so it should mean the same
// document in both.
void DeleteKeptSwap(SharedMemLink* link, int n, bool held) {
  if (!link->view || n < 0) return;
  HistoryRef list = ShareFileHistory(link->view);
  char swap[kMaxName] = "";
  if (held || ShareLock(list)) {
    uint8_t* rec = HistoryGetAt(list, n);
    FileRecordParts parts;
    if (rec && SplitFileRecord(rec, &parts) && Rd16(rec + parts.swapUnits)) {
      uint16_t units[kMaxName];
      uint32_t k = Rd16(rec + parts.swapUnits);
      // Names of 260 units or more are not read, but they are still cleared from the record below.
      if (k < kMaxName / 4) {
        memcpy(units, rec + parts.swapName, 2 * k);
        units[k] = 0;
        WideToInternalZ(swap, reinterpret_cast<WCHAR*>(units));
      }
      // Only the count and the first unit are zeroed. The record keeps its length and
      // SplitFileRecord still accepts it, as a smaller k always fits.
      Wr16(rec + parts.swapUnits, 0);
      Wr16(rec + parts.swapName, 0);
    }
    if (!held) ShareUnlock(list);
  }
  if (n < RECENT_FILES && link->helper) {
    if (swap[0] && IsKeptSwapFileValid(link, n)) DeleteSwapFile(swap);
    memset(link->helper->recent[n].swapName, 0, sizeof link->helper->recent[n].swapName);
  }
}

// The swap files named by the first RECENT_FILES entries go first, then a sweep of the folder
// takes the tar*.tmp files that no entry names. Without a folder, or with one over 250 bytes, only
// the first step runs.
void DeleteLeftovers(SharedMemLink* link, const char* swapFolder, bool held) {
  for (int i = 0; i < RECENT_FILES; i++) DeleteKeptSwap(link, i, held);
  if (!swapFolder || !swapFolder[0] || strlen(swapFolder) > 250) return;
  WCHAR pattern[300];
  InternalToWideZ(pattern, swapFolder);
  size_t n = wcslen(pattern);
  // From here n is the length of the folder part with its backslash; the loop below uses it to
  // build each full path. The copy that follows sets the terminator again.
  if (n && pattern[n - 1] != L'\\') pattern[n++] = L'\\';
  wcscpy(pattern + n, L"tar*.tmp");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    WCHAR path[600];
    wcsncpy(path, pattern, n);
    path[n] = 0;
    if (n + wcslen(data.cFileName) < 599) {
      wcscat(path, data.cFileName);
      DeleteFileW(path);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}
}  // namespace

void DeleteKeptSwapFile(SharedMemLink* link, int n) { DeleteKeptSwap(link, n, false); }

void DeleteFileHistoryEntry(SharedMemLink* link, int n) {
  if (!link->view || n < 0) return;
  // Has to come before the removal, since the swap file's name is read from the record and the
  // slot.
  DeleteKeptSwapFile(link, n);
  HistoryRef list = ShareFileHistory(link->view);
  if (!ShareLock(list)) return;
  HistoryRemoveAt(list, n);
  ShareUnlock(list);
  if (n < RECENT_FILES && link->helper) {
    RECENT_FILE_RECORD* r = link->helper->recent;
    // The later slots close the gap and the last one is zeroed, or it would stand twice. For the
    // last slot nothing is moved.
    memmove(&r[n], &r[n + 1], sizeof(RECENT_FILE_RECORD) * (RECENT_FILES - 1 - n));
    memset(&r[RECENT_FILES - 1], 0, sizeof(RECENT_FILE_RECORD));
  }
}

void DeleteLeftoverSwapFiles(SharedMemLink* link, const char* swapFolder) { DeleteLeftovers(link, swapFolder, false); }
void DeleteLeftoverSwapFilesHeld(SharedMemLink* link, const char* swapFolder) {
  DeleteLeftovers(link, swapFolder, true);
}

// Pinned files go as well, and so do the folders. The swap files are deleted first, while the
// entries still name them.
void ClearFileHistory(SharedMemLink* link, const char* swapFolder) {
  if (!link->view || !link->helper) return;
  DeleteLeftoverSwapFiles(link, swapFolder);
  HistoryRef list = ShareFileHistory(link->view);
  if (ShareLock(list)) {
    HistoryInit(list);
    ShareUnlock(list);
  }
  memset(link->helper->recent, 0, sizeof link->helper->recent);
  memset(link->helper->folders, 0, sizeof link->helper->folders);
}

// Mode 0 asks, but only when a pinned record exists; mode 1 keeps the pinned ones; any other mode
// deletes all. For the question, Yes deletes the pinned ones too, No keeps them, and Cancel
// answers 0 with the list unchanged.
int ClearHistoryList(HistoryRef list, int mode, HWND owner) {
  int keepPinned = mode == 1;
  if (mode == 0) {
    bool pinned = false;
    if (!ShareLock(list)) return 0;
    for (int i = 0;; i++) {
      uint8_t* rec = HistoryGetAt(list, i);
      if (!rec) break;
      if (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED) pinned = true;
    }
    ShareUnlock(list);
    // Asked without the lock held: the user's answer may take longer than any waiter.
    if (pinned) {
      int answer = PlatformMessageBoxW(owner, L"Delete with item of \"resident on histroy\"?", MSG_APP_CAPTION,
                                       MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return 0;
      keepPinned = answer == IDNO;
    }
  }
  if (!ShareLock(list)) return 0;
  HistoryClear(list, keepPinned);
  ShareUnlock(list);
  return 1;
}

// The last search text and the older copies outside the list are emptied too, but only after the
// list was cleared: when the user cancels, they all stay.
int ClearSearchHistory(SharedMemLink* link, int mode, HWND owner) {
  if (!link->view || !link->helper) return 0;
  if (!ClearTextHistory(link, ShareSearchHistory(link->view), mode, owner)) return 0;
  link->helper->searchText[0] = 0;
  memset(link->helper->oldSearch, 0, sizeof link->helper->oldSearch);
  link->view->searchW[0] = 0;
  return 1;
}

int ClearReplaceHistory(SharedMemLink* link, int mode, HWND owner) {
  if (!link->view || !link->helper) return 0;
  if (!ClearTextHistory(link, ShareReplaceHistory(link->view), mode, owner)) return 0;
  link->helper->replaceText[0] = 0;
  memset(link->helper->oldReplace, 0, sizeof link->helper->oldReplace);
  link->view->replaceW[0] = 0;
  return 1;
}

int ClearGrepFileHistory(SharedMemLink* link, int mode, HWND owner) {
  if (!link->view || !link->helper) return 0;
  if (!ClearTextHistory(link, ShareGrepFileHistory(link->view), mode, owner)) return 0;
  memset(link->helper->oldGrepFiles, 0, sizeof link->helper->oldGrepFiles);
  return 1;
}

namespace {
int AddText(SharedMemLink* link, HistoryRef list, const char* text, UINT codePage, int maxCount) {
  int bytes = (int)strlen(text);
  // Six bytes are left free for the record header in front of the text. The decoder is given no
  // capacity, so the callers refuse texts of 2047 bytes or more beforehand.
  uint8_t buf[6 + 2 * 2048 + 8];
  // The decoder answers in bytes of UTF-16.
  int n = DecodeInternalCp(codePage, reinterpret_cast<WCHAR*>(buf + 6), text, bytes, nullptr) / 2;
  if (n < 0 || n > 2047) return 0;
  Wr16(buf + 6 + 2 * n, 0);
  if (!ShareLock(list)) return 0;
  int added = HistoryAdd(list, buf, 0, 1, maxCount);
  ShareUnlock(list);
  (void)link;
  return added;
}
}  // namespace

int AddSearchHistory(SharedMemLink* link, const char* text, UINT codePage, int hold) {
  // The view is tested first because MacroSuppresses reads its switches.
  if (!link->view || !text || hold || MacroSuppresses(link, HISTORY_SWITCH_SEARCH)) return 0;
  if (strlen(text) >= 2047) return 0;
  return AddText(link, ShareSearchHistory(link->view), text, codePage, 40);
}

int AddReplaceHistory(SharedMemLink* link, const char* text, UINT codePage, int hold) {
  if (!link->view || !text || hold || MacroSuppresses(link, HISTORY_SWITCH_REPLACE)) return 0;
  if (strlen(text) >= 2047) return 0;
  return AddText(link, ShareReplaceHistory(link->view), text, codePage, 20);
}

int AddGrepFileHistory(SharedMemLink* link, const char* path, const char* currentFolder) {
  if (!link->view || !path || MacroSuppresses(link, HISTORY_SWITCH_GREPFILE)) return 0;
  char full[2048];
  // Absolute means a double backslash or a drive letter with a colon; or-ing 32 folds the letter's
  // case. Anything else is put behind currentFolder: "src\*.c" in "C:\work" becomes
  // "C:\work\src\*.c".
  bool absolute = (path[0] == '\\' && path[1] == '\\') ||
                  (((path[0] | 32) >= 'a' && (path[0] | 32) <= 'z') && path[1] == ':');
  if (absolute || !currentFolder) {
    if (strlen(path) >= sizeof full) return 0;
    strcpy(full, path);
  } else {
    if (strlen(currentFolder) + strlen(path) + 2 > sizeof full) return 0;
    strcpy(full, currentFolder);
    strcat(full, "\\");
    strcat(full, path);
  }
  if (strlen(full) >= 2047) return 0;
  return AddText(link, ShareGrepFileHistory(link->view), full, CP_ACP, 20);
}

int AddExecProgramHistory(SharedMemLink* link, const char* text) {
  if (!link->helper || !text || MacroSuppresses(link, HISTORY_SWITCH_PROGRAM)) return 0;
  HISTORY_TEXT* e = link->helper->programs;
  int found = -1;
  for (int i = 0; i < PROGRAM_HISTORY_ENTRIES && found < 0; i++) {
    char entry[261];
    ShareCopyText(entry, sizeof entry, e[i].text, 260);
    if (entry[0] && InternalTextEqualNoCase(entry, text)) found = i;
  }
  // A known program moves from its place to the front; for a new one the last entry drops out.
  // Found at 3, entries 0 to 2 move to 1 to 3 and the text is written into 0.
  int moved = found >= 0 ? found : PROGRAM_HISTORY_ENTRIES - 1;
  memmove(&e[1], &e[0], sizeof(HISTORY_TEXT) * moved);
  ShareStoreText(e[0].text, 260, text);
  return 1;
}

int GetFolderHistoryPinned(SharedMemLink* link, int n) {
  if (!link->helper || n < 0 || n >= FOLDER_HISTORY_ENTRIES) return 0;
  const HISTORY_TEXT& e = link->helper->folders[n];
  // The pin flag lives in the text field itself, behind the path. A path over 254 bytes leaves no
  // room for it, so such a folder counts as not pinned.
  if (BoundedLength(e.text, 260) > 254) return 0;
  return e.text[FOLDER_FLAG_OFFSET] & 1;
}

int AddFolderHistory(SharedMemLink* link, const char* folder) {
  if (!link->helper || !folder || MacroSuppresses(link, HISTORY_SWITCH_FOLDER)) return 0;
  int length = (int)strlen(folder);
  if (length == 0 || length >= 256) return 0;
  HISTORY_TEXT* e = link->helper->folders;
  int found = -1;
  for (int i = 0; i < FOLDER_HISTORY_ENTRIES && found < 0; i++) {
    char entry[261];
    ShareCopyText(entry, sizeof entry, e[i].text, 260);
    if (entry[0] && InternalTextEqualNoCase(entry, folder)) found = i;
  }
  // The flag is read before the move overwrites the entry, so a folder that is used again stays
  // pinned.
  uint8_t flag = 0;
  int moved;
  if (found >= 0) {
    flag = (uint8_t)e[found].text[FOLDER_FLAG_OFFSET];
    moved = found;
  } else {
    // A new folder takes the place of the last unpinned entry, looked for from the end down to 1.
    // When all of those are pinned, the last one is dropped.
    moved = FOLDER_HISTORY_ENTRIES - 1;
    for (int i = FOLDER_HISTORY_ENTRIES - 1; i >= 1; i--)
      if (!GetFolderHistoryPinned(link, i)) {
        moved = i;
        break;
      }
  }
  memmove(&e[1], &e[0], sizeof(HISTORY_TEXT) * moved);
  // Cleared first so that nothing of a longer path remains behind the new one and the terminator
  // is in place. A path of 255 bytes is stored without its flag.
  memset(&e[0], 0, sizeof(HISTORY_TEXT));
  memcpy(e[0].text, folder, length);
  if (length < 255) e[0].text[FOLDER_FLAG_OFFSET] = (char)flag;
  return 1;
}

void RemoveFolderHistoryAt(SharedMemLink* link, int n) {
  if (!link->helper || n < 0 || n >= FOLDER_HISTORY_ENTRIES) return;
  HISTORY_TEXT* e = link->helper->folders;
  memmove(&e[n], &e[n + 1], sizeof(HISTORY_TEXT) * (FOLDER_HISTORY_ENTRIES - 1 - n));
  memset(&e[FOLDER_HISTORY_ENTRIES - 1], 0, sizeof(HISTORY_TEXT));
}

// Unlike the other add functions it asks no macro switch, so desktops are recorded during a macro
// too.
int AddDesktopHistory(SharedMemLink* link, const char* path) {
  if (!link->view || !path) return 0;
  uint16_t wide[kMaxName + 1];
  int n = ToWide(path, wide, kMaxName + 1);
  if (n <= 0) return 0;
  uint8_t rec[2 * kMaxName + 16];
  if (!HistoryMakeStringRecord(rec, wide, n, 0)) return 0;
  HistoryRef list = ShareDesktopHistory(link->view);
  if (!ShareLock(list)) return 0;
  int added = HistoryInsert(list, rec, 0, 0, 0, 0);
  ShareUnlock(list);
  return added;
}

int HasShortKeptSwapName(SharedMemLink* link, int n) {
  if (!link->helper || n < 0 || n >= RECENT_FILES) return 0;
  return BoundedLength(link->helper->recent[n].swapName, 196) < 195;
}

// Says whether slot n and the list record mean the same file with the same pin state. It takes no
// lock, so the caller must hold the list while fileRecord points into it.
int IsRecentFileInSync(SharedMemLink* link, const uint8_t* fileRecord, int n) {
  if (!link->helper || !fileRecord || n < 0 || n >= RECENT_FILES) return 0;
  const RECENT_FILE_RECORD& r = link->helper->recent[n];
  char name[261];
  ShareCopyText(name, sizeof name, r.name, 260);
  uint16_t wide[262];
  if (ToWide(name, wide, 262) < 0) return 0;
  if (!WideEqualNoCase(fileRecord + 6, RecordRoomUnits(fileRecord), wide)) return 0;
  // This side is not reduced to 0 or 1, so the comparison below relies on HISTORY_FLAG_PINNED
  // being 1.
  int pinnedRecord = HistoryRecordFlags(fileRecord) & HISTORY_FLAG_PINNED;
  int pinnedRecent = (r.flags & RECENT_FLAG_PINNED) ? 1 : 0;
  return pinnedRecord == pinnedRecent;
}
