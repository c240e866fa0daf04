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

// The entry of unit u >= 0x80, asked of the system.
uint16_t UnitTableEntry(UINT cp, WCHAR u) {
  unsigned char out[2] = {0, 0};
  int unmappable = 0;
  int got = WideCharToCodePageChecked(cp, u, out, &unmappable, 1);
  if (unmappable || got < 1 || got > 2 || out[0] == 0 || (got == 2 && out[1] == 0)) return 0;
  return static_cast<uint16_t>(got == 2 ? (out[0] | out[1] << 8) : out[0]);
}

}  // namespace

uint16_t* CodecBuildUnitTable(UINT cp, int everyUnit) {
  uint16_t* t = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 65536 * sizeof(uint16_t)));
  if (!t) return nullptr;
  for (uint32_t u = 0; u < 0x80; ++u) t[u] = static_cast<uint16_t>(u);
  CPINFO info;
  uint8_t* asked = nullptr;
  if (!everyUnit && GetCPInfo(cp, &info) && info.MaxCharSize <= 2)
    asked = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 65536));
  if (!asked) {
    for (uint32_t u = 0x80; u < 65536; ++u) t[u] = UnitTableEntry(cp, static_cast<WCHAR>(u));
    return t;
  }
  // A unit round-trips only to bytes that decode to it, and in a code page of at most two
  // bytes a character those are a single byte or a lead byte with a trail: the units they
  // decode to are asked about, and every other unit stays 0 (a fourth of the calls).
  auto ask = [&](WCHAR u) {
    if (u < 0x80 || asked[u]) return;
    asked[u] = 1;
    t[u] = UnitTableEntry(cp, u);
  };
  WCHAR units[2];
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    if (MultiByteToWideChar(cp, 0, &c, 1, units, 2) == 1) ask(units[0]);
    if (!IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) continue;
    for (int trail = 0; trail < 256; ++trail) {
      char pair[2] = {c, static_cast<char>(trail)};
      if (MultiByteToWideChar(cp, 0, pair, 2, units, 2) == 1) ask(units[0]);
    }
  }
  TW_FREE(asked);
  return t;
}

namespace {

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
    found = CodecBuildUnitTable(codePage, 0);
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
