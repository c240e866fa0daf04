/*
 * Moves three lists between the settings tree and memory. Bookmarks and marks go out through
 * SaveNumberedList, which gets the bytes of each index from a callback; favourites are packed into
 * one buffer and stored as a single value. Reading favourites takes ReadFavourites and then
 * MergeFavourites, writing them CollectFavourites and then WriteFavourites, each pair working on a
 * buffer of FAVOURITES_BYTES. WalkFavourites is the one place that steps through that packed form.
 */
#include "config/SettingsLists.h"
#include <string.h>
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"

static inline uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

struct BookmarkContext {
  const SettingsHistoryOps* ops;
};

static int BookmarkAt(void* context, int index, const void** data, int* size) {
  const SettingsHistoryOps* ops = static_cast<BookmarkContext*>(context)->ops;
  const uint8_t* rec = ops->at(ops->list, index);
  if (!rec) return 0;
  *data = rec;
  *size = Get16(rec);
  return 1;
}

int SaveBookmarkValues(const SettingsHistoryOps* ops, int withLock) {
  // The lock spans the count and every record fetched after it, so an index below the count still
  // fits the list when its turn comes.
  if (withLock && ops->lock) ops->lock(ops->list);
  BookmarkContext context{ops};
  int r = SaveNumberedList("Tarnwick.dat\\Bookmark", ops->count(ops->list), BookmarkAt, &context, 0);
  if (withLock && ops->unlock) ops->unlock(ops->list);
  return r;
}

// The value of mark index: the entry from its byte 4 on, its window's high half zeroed
// and the path cut at its terminator (the 260th unit at the latest).
static int MarkAt(void* context, int index, const void** data, int* size) {
  // The caller uses a pointer into this copy after the function has returned, so it cannot be an
  // ordinary local; the next call on the same thread overwrites it.
  static thread_local MARK_ENTRY copy;
  copy = static_cast<const MARK_ENTRY*>(context)[index];
  copy.window = 0;
  // The size handed out is 24 bytes of fields, the path and its terminator: a path of 10 units
  // gives 46 bytes.
  int units = 0;
  while (units < 259 && copy.path[units]) units++;
  copy.path[units] = 0;
  *data = reinterpret_cast<const uint8_t*>(&copy) + 4;
  *size = 2 * units + 26;
  return 1;
}

int SaveMarkTable(const MARK_ENTRY* marks, int count) {
  if (count < 0) count = 0;
  if (count > MARK_TABLE_MAX) count = MARK_TABLE_MAX;
  return SaveNumberedList("MarkDlg", count, MarkAt, const_cast<MARK_ENTRY*>(marks), 1);
}

uint8_t* AllocFavourites() {
  return static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, FAVOURITES_BYTES));
}

void FreeFavourites(uint8_t* buffer) { TW_FREE(buffer); }

void ReadFavourites(HKEY key, uint8_t* buffer) {
  // A value that cannot be read thus leaves an empty list; after a good read the four zeros behind
  // the data close a text that was cut short, and then the list.
  memset(buffer, 0, 4);
  int got = 0;
  if (!ReadSettingBinary(key, "Favo", buffer, FAVOURITES_BYTES - 4, &got)) got = 0;
  if (got < 0 || got > FAVOURITES_BYTES - 4) got = 0;
  memset(buffer + got, 0, 4);
}

// Calls f(flags, text, units) for each element; the walk stays inside the buffer.
template <class F>
static void WalkFavourites(const uint8_t* buffer, F f) {
  const uint8_t* p = buffer;
  const uint8_t* end = buffer + FAVOURITES_BYTES - 2;
  while (p + 4 <= end) {
    uint16_t flags = Get16(p);
    const uint8_t* text = p + 2;
    int units = 0;
    while (text + 2 * units + 2 <= end && Get16(text + 2 * units)) units++;
    if (flags == 0) return;   // the closing u16 0 stands where the next element's flags would
    f(flags, text, units);
    p = text + 2 * units + 2;
  }
}

void MergeFavourites(const uint8_t* buffer, const SettingsHistoryOps* ops, int capacity) {
  uint16_t text[260];
  WalkFavourites(buffer, [&](uint16_t flags, const uint8_t* t, int units) {
    if (units > 258) return;
    memcpy(text, t, 2 * units);
    text[units] = 0;
    int at = ops->find(ops->list, text);
    if (at >= 0) {
      const uint8_t* rec = ops->at(ops->list, at);
      ops->setFlags(ops->list, at, (uint16_t)(Get16(rec + 2) | flags));
      return;
    }
    int count = ops->count(ops->list);
    if (count < capacity) {
      ops->append(ops->list, text, units, flags);
      return;
    }
    for (int i = count - 1; i >= 0; i--) {
      const uint8_t* rec = ops->at(ops->list, i);
      if (rec && !(Get16(rec + 2) & 1)) {
        ops->replaceAt(ops->list, i, text, units, flags);
        return;
      }
    }
  });
}

int CollectFavourites(uint8_t* buffer, const SettingsHistoryOps* ops) {
  int at = 0;
  int count = ops->count(ops->list);
  for (int i = 0; i < count; i++) {
    const uint8_t* rec = ops->at(ops->list, i);
    if (!rec || !(Get16(rec + 2) & 1)) continue;
    int units = Get16(rec + 4);
    // Room is kept for the closing u16 as well: a text of 5 units takes 14 bytes and needs 16
    // free.
    if (at + 2 * units + 6 > FAVOURITES_BYTES) break;
    Put16(buffer + at, Get16(rec + 2));
    memcpy(buffer + at + 2, rec + 6, 2 * units);
    Put16(buffer + at + 2 + 2 * units, 0);
    at += 2 * units + 4;
  }
  Put16(buffer + at, 0);
  return at;
}

void WriteFavourites(HKEY key, const uint8_t* buffer) {
  int bytes = 0;
  // Each call overwrites bytes, so the end of the last element remains, without the closing u16
  // that ReadFavourites supplies again.
  WalkFavourites(buffer, [&](uint16_t, const uint8_t* text, int units) {
    bytes = (int)(text - buffer) + 2 * units + 2;
  });
  if (bytes == 0) {
    if (key) RegistryApi.DeleteValue(key, "Favo");
    return;
  }
  WriteSettingBinary(key, "Favo", buffer, bytes);
}
