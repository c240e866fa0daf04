// Cached answers of the system's code-page converters, so that the codecs can
// convert one unit or one character at a time without a system call each.
// Every table is filled from the platform converters the first time a code page
// is asked for and then kept for the life of the process; safe across threads.
#pragma once
#include <windows.h>
#include <stdint.h>

// UTF-16 unit -> code page, 16 bits a unit (the table stays small enough for the
// cache): 0 the code page cannot hold the unit (the round trip failed, so internal
// text keeps it as an escape char), below 0x100 one byte, else lead << 8 | trail.
// Units below 0x80 are not looked up. Null when the table could not be made.
const uint16_t* CodecUnitTable(UINT codePage);
// The entry of unit u as bytes | count << 16 (bytes in memory order, first byte in
// bits 0-7; count 0: cannot be held).
inline uint32_t UnitEntry(const uint16_t* table, WCHAR u) {
  if (u < 0x80) return u | 0x10000u;
  uint32_t e = table[u];
  if (!e) return 0;
  if (e < 0x100) return e | 0x10000u;
  return (e >> 8) | (e & 0xFF) << 8 | 0x20000u;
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
