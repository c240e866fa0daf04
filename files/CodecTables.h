// Cached answers of the system's code-page converters, so that the codecs can
// convert one unit or one character at a time without a system call each.
// Every table is filled from the platform converters the first time a code page
// is asked for and then kept for the life of the process; safe across threads.
#pragma once
#include <windows.h>
#include <stdint.h>

// UTF-16 unit -> code page, 16 bits a unit (the table stays small enough for the
// cache): 0 the code page cannot hold the unit (the round trip failed, so internal
// text keeps it as an escape char), else the bytes in memory order, the first in
// bits 0-7 and the second, when there is one, in bits 8-15 (a trail byte is never 0,
// so an entry above 0xFF has two bytes). One 16-bit store writes an entry.
// Units 0x01-0x7F are their own byte; NUL's entry is 0, so callers take NUL apart.
// Null when the table could not be made.
const uint16_t* CodecUnitTable(UINT codePage);
// A new table (the caller's to free), built from the units the code page's bytes decode
// to; everyUnit: by asking the system about every unit instead.
uint16_t* CodecBuildUnitTable(UINT codePage, int everyUnit);
// The entry of unit u as bytes | count << 16 (count 0: cannot be held).
inline uint32_t UnitEntry(const uint16_t* table, WCHAR u) {
  if (u < 0x80) return u | 0x10000u;
  uint32_t e = table[u];
  if (!e) return 0;
  return e | (e > 0xFF ? 0x20000u : 0x10000u);
}

// Code page -> UTF-16 unit of single bytes and double-byte pairs, as
// MultiByteToWideChar answers (no flags; '?' when it writes nothing).
struct CodecCharTable {
  UINT codePage;
  uint8_t isLead[256];        // IsDBCSLeadByteEx
  WCHAR single[256];
  // Per lead byte: 256 units for its trails, made on first use.
  WCHAR* volatile pairs[256];
  // Per lead byte: bit per trail, set when the pair survives a round trip.
  uint32_t* volatile pairOk[256];
  uint8_t singleOk[256];      // IsRoundTripByte
};
// Null when the table could not be made.
CodecCharTable* CodecCharTableOf(UINT codePage);
WCHAR CodecPairUnit(CodecCharTable* t, unsigned char lead, unsigned char trail);
int CodecPairRoundTrips(CodecCharTable* t, unsigned char lead, unsigned char trail);
