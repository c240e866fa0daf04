// The records the editor and the 64/32-bit helper process (TwDll64x32.bin) exchange in
// anonymous file mappings. Both sides are little-endian; every field that carries an
// address or a module is 32 bits wide, because the helper is a 32-bit process.
#pragma once
#include <stdint.h>
#include <stddef.h>

constexpr int BRIDGE_CALL_SLOTS = 64;

// Call record of requests 1034 (numeric result) and 1035 (text result), 332 bytes, then the
// string arguments one after another, each with its terminator (two bytes in UTF-16); a
// null string is one 0 byte.
// OFFSET SIZE MEANING
// 0      4    1 when the strings are UTF-16, 0 when they are internal text
// 4      4    the function's address in the helper
// 8      4    number of slots used
// 12     256  64 slots: a number's low 32 bits, or a string's offset from the record's start
// 268    64   one kind byte per slot: 1 the slot holds a string offset, 0 a value
// 332    ...  the strings
#pragma pack(push, 1)
struct BridgeCallRecord {
  uint32_t wide;
  uint32_t function;
  uint32_t count;
  uint32_t slots[BRIDGE_CALL_SLOTS];
  uint8_t kinds[BRIDGE_CALL_SLOTS];
};
#pragma pack(pop)
static_assert(sizeof(BridgeCallRecord) == 332, "call record head");
static_assert(offsetof(BridgeCallRecord, slots) == 12 && offsetof(BridgeCallRecord, kinds) == 268, "call record");

// Conversion record of requests 1046 (UTF-16 text) and 1047 (multibyte text), 14 bytes,
// then the parameter text with its terminator and the text to convert with its own.
// OFFSET SIZE  MEANING
// 0      4     the conversion function's address in the helper
// 4      4     the function's first argument (the caller's window)
// 8      2     code page of a multibyte conversion
// 10     4     size of the caller's parameter buffer
// 14     p + 1 the parameter text and its terminator
// 15 + p ...   the text to convert and its terminator
// The answer mapping holds the parameter text (the filter may change it) and then the
// converted text, each with its terminator, in the request's encoding.
#pragma pack(push, 1)
struct BridgeConversionRecord {
  uint32_t function;
  uint32_t window;
  uint16_t codePage;
  uint32_t parameterSize;
};
#pragma pack(pop)
static_assert(sizeof(BridgeConversionRecord) == 14, "conversion record head");
static_assert(offsetof(BridgeConversionRecord, codePage) == 8 && offsetof(BridgeConversionRecord, parameterSize) == 10,
              "conversion record");

// Filter records of the answer to 1044: consecutive 40-byte records that begin with the
// u32 40; the first record whose first word is not 40 ends the list. The 8-byte fields at 8,
// 16 and 24 hold, in their low half, offsets from the start of the answer mapping (the
// function's export name, a second text, the menu text); the other bytes pass unchanged.
constexpr size_t BRIDGE_FILTER_RECORD = 40;
constexpr size_t BRIDGE_FILTER_TEXT_FIELDS[3] = {8, 16, 24};
constexpr size_t BRIDGE_PROC_NAME_MAX = 255;   // a procedure name of request 1029
