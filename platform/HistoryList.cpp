#include "platform/HistoryList.h"

#include <string.h>

namespace {

constexpr uint32_t kHead = 4;  // the lock word

inline uint32_t Rd16(const uint8_t* p) { return (uint32_t)(p[0] | (p[1] << 8)); }
inline void Wr16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

inline bool AreaUsable(HistoryRef l) { return l.area && l.capacity >= kHead + 2; }

// Checks the record at off and cuts the list there when it is damaged. A sound record
// leaves room behind its check word for at least the terminator.
bool RecordAt(HistoryRef l, uint32_t off, bool cut, bool* terminator) {
  *terminator = false;
  if (off + 2 > l.capacity) return false;
  uint32_t len = Rd16(l.area + off);
  if (len == 0) {
    *terminator = true;
    return true;
  }
  if (len >= 2 && (uint64_t)off + len + 2 + 2 <= l.capacity &&
      Rd16(l.area + off + len) == (~len & 0xFFFF))
    return true;
  if (cut) Wr16(l.area + off, 0);
  return false;
}

// Collects the offsets of the valid records (at most HISTORY_MAX_RECORDS; a record past
// that is cut) and the offset of the terminator. Damaged records cut the list.
int Walk(HistoryRef l, uint32_t* offsets, uint32_t* end) {
  uint32_t off = kHead;
  int count = 0;
  for (;;) {
    bool term;
    if (!RecordAt(l, off, true, &term) || term) break;
    if (count == HISTORY_MAX_RECORDS) {
      Wr16(l.area + off, 0);
      break;
    }
    if (offsets) offsets[count] = off;
    count++;
    off += Rd16(l.area + off) + 2;
  }
  *end = off;
  return count;
}

inline uint32_t RecordSize(const uint8_t* rec) { return Rd16(rec) + 2; }

// Units of the record's string that lie inside the record.
inline uint32_t StringRoom(const uint8_t* rec) {
  uint32_t len = Rd16(rec);
  return len > 6 ? (len - 6) / 2 : 0;
}

inline uint32_t Fold(uint32_t u) { return (u >= 'A' && u <= 'Z') ? u + 32 : u; }

bool SameString(const uint8_t* a, uint32_t roomA, const uint8_t* b, uint32_t roomB, bool exact) {
  for (uint32_t i = 0;; i++) {
    uint32_t ua = i < roomA ? Rd16(a + 2 * i) : 0;
    uint32_t ub = i < roomB ? Rd16(b + 2 * i) : 0;
    if (!exact) {
      ua = Fold(ua);
      ub = Fold(ub);
    }
    if (ua != ub) return false;
    if (ua == 0) return true;
  }
}

bool Pinned(const uint8_t* rec) { return (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED) != 0; }

void RemoveRange(HistoryRef l, uint32_t off, uint32_t size, uint32_t end) {
  memmove(l.area + off, l.area + off + size, end + 2 - (off + size));
}

int FindIn(HistoryRef l, const uint8_t* name, uint32_t room, bool exact, uint32_t* offsets, int count) {
  for (int i = 0; i < count; i++) {
    const uint8_t* r = l.area + offsets[i];
    if (SameString(r + 6, StringRoom(r), name, room, exact)) return i;
  }
  return -1;
}

uint8_t* FindName(HistoryRef l, const uint16_t* name, int* index, bool exact) {
  if (index) *index = -1;
  if (!AreaUsable(l) || !name) return nullptr;
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  uint32_t n = 0;
  while (name[n]) n++;
  int i = FindIn(l, reinterpret_cast<const uint8_t*>(name), n + 1, exact, offsets, count);
  if (i < 0) return nullptr;
  if (index) *index = i;
  return l.area + offsets[i];
}

int MoveAfter(HistoryRef l, uint32_t ox, uint32_t oy) {
  if (oy <= ox) return 0;
  uint32_t sx = RecordSize(l.area + ox), sy = RecordSize(l.area + oy);
  if (sx - 2 > HISTORY_MAX_MOVED_RECORD) return 0;
  uint8_t tmp[HISTORY_MAX_MOVED_RECORD + 2];
  memcpy(tmp, l.area + ox, sx);
  memmove(l.area + ox, l.area + ox + sx, oy + sy - (ox + sx));
  memcpy(l.area + oy + sy - sx, tmp, sx);
  return 1;
}

}  // namespace

void HistorySetRecordFlags(uint8_t* rec, uint16_t flags) { Wr16(rec + 2, flags); }

const uint8_t* HistoryRecordString(const uint8_t* rec) { return rec + 6; }

int HistoryRecordText(const uint8_t* rec, uint16_t* out, int capacityUnits) {
  if (capacityUnits <= 0) return 0;
  uint32_t room = StringRoom(rec);
  int n = 0;
  while (n + 1 < capacityUnits && (uint32_t)n < room) {
    uint32_t u = Rd16(rec + 6 + 2 * n);
    if (!u) break;
    out[n++] = (uint16_t)u;
  }
  out[n] = 0;
  return n;
}

void WriteCheckWord(uint8_t* rec) {
  uint32_t len = Rd16(rec);
  Wr16(rec + len, ~len & 0xFFFF);
}

uint32_t HistoryMakeStringRecord(uint8_t* out, const uint16_t* text, int n, uint16_t flags) {
  if (n < 0 || 2u * n + 8 > HISTORY_MAX_MOVED_RECORD) return 0;
  uint32_t len = 2u * n + 8;
  Wr16(out, len);
  Wr16(out + 2, flags);
  Wr16(out + 4, (uint32_t)n);
  if (n) memcpy(out + 6, text, 2u * n);
  Wr16(out + 6 + 2 * n, 0);
  WriteCheckWord(out);
  return len;
}

void HistoryInit(HistoryRef l) {
  if (!AreaUsable(l)) return;
  // The lock word is left alone: the caller may hold it while it refills the list.
  Wr16(l.area + kHead, 0);
}

int HistoryCount(HistoryRef l) {
  if (!AreaUsable(l)) return 0;
  uint32_t end;
  return Walk(l, nullptr, &end);
}

uint8_t* HistoryGetAt(HistoryRef l, int n) {
  if (!AreaUsable(l) || n < 0 || n >= HISTORY_MAX_RECORDS) return nullptr;
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  return n < count ? l.area + offsets[n] : nullptr;
}

uint8_t* HistoryFind(HistoryRef l, const uint16_t* name, int* index) { return FindName(l, name, index, false); }
uint8_t* HistoryFindExact(HistoryRef l, const uint16_t* name, int* index) { return FindName(l, name, index, true); }

int HistoryCheck(HistoryRef l) {
  if (!AreaUsable(l)) return 0;
  uint32_t off = kHead;
  for (int count = 0;; count++) {
    bool term;
    if (!RecordAt(l, off, false, &term)) return 0;
    if (term) return 1;
    if (count == HISTORY_MAX_RECORDS) return 0;
    off += Rd16(l.area + off) + 2;
  }
}

int HistoryAppend(HistoryRef l, const uint8_t* rec) {
  if (!AreaUsable(l) || !rec) return 0;
  uint32_t len = Rd16(rec);
  if (len < 2) return 0;
  uint32_t end;
  int count = Walk(l, nullptr, &end);
  if (count >= HISTORY_MAX_RECORDS) return 0;
  if ((uint64_t)end + 2 + len + 4 >= l.capacity) return 0;
  memcpy(l.area + end, rec, len);
  WriteCheckWord(l.area + end);
  Wr16(l.area + end + len + 2, 0);
  return 1;
}

void HistoryRemoveAt(HistoryRef l, int n) {
  if (!AreaUsable(l) || n < 0) return;
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  if (n >= count) return;
  RemoveRange(l, offsets[n], RecordSize(l.area + offsets[n]), end);
}

int HistorySetAt(HistoryRef l, int n, const uint8_t* rec, const uint8_t* filler) {
  if (!AreaUsable(l) || n < 0 || n >= HISTORY_MAX_RECORDS || !rec) return 0;
  uint32_t len = Rd16(rec);
  if (len < 2) return 0;
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  while (count < n + 1) {
    if (!filler || !HistoryAppend(l, filler)) return 0;
    count = Walk(l, offsets, &end);
  }
  uint32_t off = offsets[n];
  uint32_t oldLen = Rd16(l.area + off);
  uint64_t used = (uint64_t)end + 2;
  if (used + len - oldLen >= l.capacity) return 0;
  if (len != oldLen) {
    uint32_t tail = off + oldLen + 2;
    memmove(l.area + off + len + 2, l.area + tail, end + 2 - tail);
  }
  memcpy(l.area + off, rec, len);
  WriteCheckWord(l.area + off);
  return 1;
}

int MoveRecordAfter(HistoryRef l, uint8_t* x, uint8_t* y) {
  if (!AreaUsable(l) || x < l.area || y < l.area) return 0;
  uint32_t ox = (uint32_t)(x - l.area), oy = (uint32_t)(y - l.area);
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  bool fx = false, fy = false;
  for (int i = 0; i < count; i++) {
    fx |= offsets[i] == ox;
    fy |= offsets[i] == oy;
  }
  if (!fx || !fy) return 0;
  return MoveAfter(l, ox, oy);
}

int HistoryInsert(HistoryRef l, uint8_t* rec, int noEvict, int maxCount, int returnOld, int exactCompare) {
  if (!AreaUsable(l) || !rec) return 0;
  uint32_t len = Rd16(rec);
  // The record must at least fit an empty list, or eviction would empty the list for nothing.
  if (len < 8 || len > HISTORY_MAX_MOVED_RECORD || (uint64_t)kHead + len + 2 + 2 > l.capacity) return 0;
  const bool exact = exactCompare != 0;
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);

  // U: the last unpinned record among the first maxCount; P: the record at maxCount - 1
  // when it is pinned and U lies before it. Moving U behind P makes U, not P, the entry
  // that falls off when everything shifts down by one.
  int u = -1, p = -1;
  if (maxCount > 0) {
    for (int i = 0; i < count && i < maxCount; i++)
      if (!Pinned(l.area + offsets[i])) u = i;
    if (count >= maxCount && u >= 0 && u < maxCount - 1 && Pinned(l.area + offsets[maxCount - 1])) p = maxCount - 1;
  }

  int e = FindIn(l, rec + 6, StringRoom(rec), exact, offsets, count);
  if (e >= 0) {
    uint8_t* old = l.area + offsets[e];
    uint32_t oldLen = Rd16(old);
    if (maxCount > 0) HistorySetRecordFlags(rec, HistoryRecordFlags(old));
    if (oldLen == len || returnOld) {
      if (maxCount > 0 && e >= maxCount && u >= 0 && p >= 0) MoveAfter(l, offsets[u], offsets[p]);
      uint32_t size = oldLen + 2;
      uint32_t oe = offsets[e];  // records in front of E moved within [4, oe), E stays put
      uint8_t tmp[HISTORY_MAX_MOVED_RECORD + 2];
      if (returnOld) {
        if (size > sizeof tmp) return 0;
        memcpy(tmp, l.area + oe, size);
      }
      memmove(l.area + kHead + size, l.area + kHead, oe - kHead);
      if (returnOld) {
        memcpy(l.area + kHead, tmp, size);
        memcpy(rec, tmp, size);
      } else {
        memcpy(l.area + kHead, rec, len);
        WriteCheckWord(l.area + kHead);
      }
      return 1;
    }
    uint64_t usedWith = (uint64_t)end + 2 - (oldLen + 2) + len + 2;
    if (noEvict && usedWith > l.capacity) return 0;
    if (maxCount > 0 && e >= maxCount && u >= 0 && p >= 0) MoveAfter(l, offsets[u], offsets[p]);
    RemoveRange(l, offsets[e], oldLen + 2, end);
  } else {
    if (maxCount > 0 && count >= maxCount && u < 0) return 0;
    if (noEvict && (uint64_t)end + 2 + len + 2 > l.capacity) return 0;
    if (u >= 0 && p >= 0) MoveAfter(l, offsets[u], offsets[p]);
  }

  count = Walk(l, offsets, &end);
  while ((uint64_t)end + 2 + len + 2 > l.capacity && count > 0) {
    int drop = count - 1;
    for (int i = count - 1; i >= 0; i--)
      if (!Pinned(l.area + offsets[i])) {
        drop = i;
        break;
      }
    RemoveRange(l, offsets[drop], RecordSize(l.area + offsets[drop]), end);
    count = Walk(l, offsets, &end);
  }

  uint32_t size = len + 2;
  memmove(l.area + kHead + size, l.area + kHead, end + 2 - kHead);
  memcpy(l.area + kHead, rec, len);
  WriteCheckWord(l.area + kHead);
  if (count + 1 > HISTORY_MAX_RECORDS) Walk(l, nullptr, &end);  // cuts after the 256th
  return 1;
}

int HistoryAdd(HistoryRef l, uint8_t* buf, int noEvict, int exactCompare, int maxCount) {
  if (!buf) return 0;
  int limit = maxCount > 0 ? maxCount : 40;
  uint32_t n = 0;
  while (2 * n + 8 <= HISTORY_MAX_MOVED_RECORD && Rd16(buf + 6 + 2 * n)) n++;
  if (2 * n + 8 > HISTORY_MAX_MOVED_RECORD) return 0;
  Wr16(buf, 2 * n + 8);
  Wr16(buf + 2, 0);
  Wr16(buf + 4, n);
  if (!HistoryInsert(l, buf, noEvict, limit, 0, exactCompare)) return 0;
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  while (count > limit) {
    RemoveRange(l, offsets[count - 1], RecordSize(l.area + offsets[count - 1]), end);
    count = Walk(l, offsets, &end);
  }
  return 1;
}

void HistoryClear(HistoryRef l, int keepPinned) {
  if (!AreaUsable(l)) return;
  if (!keepPinned) {
    Wr16(l.area + kHead, 0);
    return;
  }
  uint32_t offsets[HISTORY_MAX_RECORDS];
  uint32_t end;
  int count = Walk(l, offsets, &end);
  for (int i = count - 1; i >= 0; i--)
    if (!Pinned(l.area + offsets[i])) {
      RemoveRange(l, offsets[i], RecordSize(l.area + offsets[i]), end);
      Walk(l, nullptr, &end);  // records in front of i keep their offsets
    }
}
