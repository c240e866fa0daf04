#include "files/CodecTables.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include <string.h>

namespace {

constexpr int kMaxTables = 16;

struct TableCache {
  CRITICAL_SECTION lock;
  UINT unitCp[kMaxTables];
  uint16_t* unitTable[kMaxTables];
  int unitCount;
  CodecCharTable* charTable[kMaxTables];
  int charCount;
  TableCache() : unitCount(0), charCount(0) { InitializeCriticalSection(&lock); }
};

TableCache& Cache() {
  static TableCache cache;
  return cache;
}

uint16_t* BuildUnitTable(UINT cp) {
  uint16_t* t = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED, 65536 * sizeof(uint16_t)));
  if (!t) return nullptr;
  for (uint32_t u = 0; u < 65536; ++u) {
    unsigned char out[2] = {0, 0};
    int unmappable = 0;
    int got = u < 0x80 ? 1 : WideCharToCodePageChecked(cp, static_cast<WCHAR>(u), out, &unmappable, 1);
    if (u < 0x80) t[u] = static_cast<uint16_t>(u);
    else if (unmappable || got < 1 || got > 2 || out[0] == 0 || (got == 2 && out[1] == 0)) t[u] = 0;
    else t[u] = static_cast<uint16_t>(got == 2 ? (out[0] | out[1] << 8) : out[0]);
  }
  return t;
}

CodecCharTable* BuildCharTable(UINT cp) {
  CodecCharTable* t = static_cast<CodecCharTable*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(CodecCharTable)));
  if (!t) return nullptr;
  t->codePage = cp;
  for (int b = 0; b < 256; ++b) {
    t->isLead[b] = IsDBCSLeadByteEx(cp, static_cast<BYTE>(b)) ? 1 : 0;
    char c = static_cast<char>(b);
    WCHAR u = 0;
    t->single[b] = MultiByteToWideChar(cp, 0, &c, 1, &u, 1) == 1 ? u : L'?';
    t->singleOk[b] = static_cast<uint8_t>(IsRoundTripByte(cp, static_cast<unsigned char>(b)));
  }
  return t;
}

void BuildRow(CodecCharTable* t, unsigned char lead) {
  WCHAR* units = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, 256 * sizeof(WCHAR)));
  uint32_t* ok = static_cast<uint32_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 32));
  if (!units || !ok) {
    TW_FREE(units);
    TW_FREE(ok);
    return;
  }
  for (int trail = 0; trail < 256; ++trail) {
    unsigned char pair[2] = {lead, static_cast<unsigned char>(trail)};
    WCHAR u = 0;
    units[trail] = MultiByteToWideChar(t->codePage, 0, reinterpret_cast<char*>(pair), 2, &u, 1) == 1 ? u : L'?';
    if (IsRoundTripDbcs(t->codePage, pair)) ok[trail >> 5] |= 1u << (trail & 31);
  }
  // Another thread may have made the row meanwhile; the first one stays.
  if (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&t->pairs[lead]), units, nullptr) != nullptr)
    TW_FREE(units);
  if (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&t->pairOk[lead]), ok, nullptr) != nullptr)
    TW_FREE(ok);
}

}  // namespace

const uint16_t* CodecUnitTable(UINT codePage) {
  TableCache& c = Cache();
  EnterCriticalSection(&c.lock);
  uint16_t* found = nullptr;
  for (int i = 0; i < c.unitCount; ++i)
    if (c.unitCp[i] == codePage) found = c.unitTable[i];
  if (!found && c.unitCount < kMaxTables) {
    found = BuildUnitTable(codePage);
    if (found) {
      c.unitCp[c.unitCount] = codePage;
      c.unitTable[c.unitCount++] = found;
    }
  }
  LeaveCriticalSection(&c.lock);
  return found;
}

CodecCharTable* CodecCharTableOf(UINT codePage) {
  TableCache& c = Cache();
  EnterCriticalSection(&c.lock);
  CodecCharTable* found = nullptr;
  for (int i = 0; i < c.charCount; ++i)
    if (c.charTable[i]->codePage == codePage) found = c.charTable[i];
  if (!found && c.charCount < kMaxTables) {
    found = BuildCharTable(codePage);
    if (found) c.charTable[c.charCount++] = found;
  }
  LeaveCriticalSection(&c.lock);
  return found;
}

WCHAR CodecPairUnit(CodecCharTable* t, unsigned char lead, unsigned char trail) {
  if (!t->pairs[lead]) BuildRow(t, lead);
  WCHAR* row = t->pairs[lead];
  return row ? row[trail] : L'?';
}

int CodecPairRoundTrips(CodecCharTable* t, unsigned char lead, unsigned char trail) {
  if (!t->pairOk[lead]) BuildRow(t, lead);
  uint32_t* ok = t->pairOk[lead];
  return ok ? (ok[trail >> 5] >> (trail & 31)) & 1 : 0;
}
