// Key-assignment files (".KEY"): a user's whole key assignment carried from one
// installation to another. The file begins with the 4,709-byte head of older versions,
// which stored one byte per key; files written now leave that head zero apart from the
// option byte and the 0xFF marker, and append length-led blocks:
//
// OFFSET     SIZE  MEANING
// 0          4709  KEYFILE_HEAD (below)
// 4709       4     u32 1826: the table block's length
// 4713       1806  the key table (TarnwickSharedMem offset 0)
// 6519       20    "KeyEx"
// 6539       4     u32 n: bytes of the packed registered macros, 0 when left out
// 6543       n     the 80 macros packed: path and title as NUL-terminated texts
// 6543 + n   217   macro groups (only when n is not 0)
// next       4     u32 744: the extended table's length
// next       744   "KeyEx2"
//
// The reader also converts both older layouts (marker byte present but no blocks, and
// the oldest one, whose byte 747 begins its macro records).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/HelperBlock.h"
#include "config/SettingsRecord.h"

#pragma pack(push, 1)

// A registered macro as the oldest layout stored it.
struct KEYFILE_OLD_MACRO {
  char name[13];
  char title[31];
};
static_assert(sizeof(KEYFILE_OLD_MACRO) == 44, "old macro record");

// OFFSET SIZE MEANING
// 0      696  legacy area 1: slots 51-610 as bytes, then eight 17-byte menu titles
// 696    1    the key-file option byte (the settings dialog's extended-keys box, inverted)
// 697    50   legacy area 2: slots 0-49 as bytes
// 747    1    0xFF in files with blocks; in the oldest layout the first byte of its
//             macros 0-29 (two blocks of 15 records, bytes 747-2066)
// 2067   224  legacy area 3: slots 679-902 as bytes
// 2291   1    slot 50 as a byte
// 2292   2200 oldest layout: macros 30-79
// 4492   217  oldest layout: the seven macro group names of 31 bytes
struct KEYFILE_HEAD {
  uint8_t legacy1[696];
  uint8_t option;
  uint8_t legacy2[50];
  union {
    uint8_t marker;
    KEYFILE_OLD_MACRO oldMacros[30];
  };
  uint8_t legacy3[224];
  uint8_t slot50;
  KEYFILE_OLD_MACRO oldMacrosFrom30[50];
  char oldGroups[217];
};

#pragma pack(pop)

static_assert(sizeof(KEYFILE_HEAD) == 4709, "key file head");
static_assert(offsetof(KEYFILE_HEAD, option) == 696, "option byte");
static_assert(offsetof(KEYFILE_HEAD, legacy2) == 697, "legacy area 2");
static_assert(offsetof(KEYFILE_HEAD, marker) == 747, "marker");
static_assert(offsetof(KEYFILE_HEAD, oldMacros) == 747, "oldest macros 0-29");
static_assert(offsetof(KEYFILE_HEAD, legacy3) == 2067, "legacy area 3");
static_assert(offsetof(KEYFILE_HEAD, slot50) == 2291, "slot 50");
static_assert(offsetof(KEYFILE_HEAD, oldMacrosFrom30) == 2292, "oldest macros 30-79");
static_assert(offsetof(KEYFILE_HEAD, oldGroups) == 4492, "oldest groups");

constexpr uint8_t KEYFILE_MARKER = 0xFF;
constexpr uint32_t KEYFILE_KEY_TABLE_BYTES = sizeof(TarnwickSharedMem::keyTable);
constexpr uint32_t KEYFILE_KEYEX_BYTES = sizeof(TarnwickSharedMem::keyEx);
constexpr uint32_t KEYFILE_TABLE_BLOCK_BYTES = KEYFILE_KEY_TABLE_BYTES + KEYFILE_KEYEX_BYTES;
constexpr uint32_t KEYFILE_KEYEX2_BYTES = sizeof(TarnwickSharedMem::keyEx2);
constexpr uint32_t KEYFILE_GROUP_BYTES = sizeof(TarnwickSharedMem::macroGroups);
constexpr uint32_t KEYFILE_PACKED_MACROS_MAX = sizeof(TarnwickSharedMem::macros);
// Legacy area 1 holds slots 51-610 one byte each, then the titles of Menu1-Menu8.
constexpr int KEYFILE_LEGACY1_FIRST_SLOT = 51;
constexpr int KEYFILE_LEGACY1_SLOTS = 560;
constexpr int KEYFILE_LEGACY3_FIRST_SLOT = 679;
constexpr int KEYFILE_MENU_TITLE_BYTES = 17;
constexpr int KEYFILE_MENU_TITLES = 8;
static_assert(KEYFILE_LEGACY1_SLOTS + KEYFILE_MENU_TITLES * KEYFILE_MENU_TITLE_BYTES == 696, "legacy area 1");
static_assert(2 * (KEYFILE_LEGACY1_FIRST_SLOT + KEYFILE_LEGACY1_SLOTS) == HM_KEY_MENU_TITLES,
              "the titles follow the last slot of legacy area 1");
static_assert(HM_KEY_MENU_TITLES + KEYFILE_MENU_TITLES * KEYFILE_MENU_TITLE_BYTES == 2 * KEYFILE_LEGACY3_FIRST_SLOT,
              "legacy area 3 follows the titles");
static_assert(2 * KEYFILE_LEGACY3_FIRST_SLOT + 2 * 224 == KEYFILE_KEY_TABLE_BYTES, "legacy area 3 ends the table");
// A file without macros: the head, the table block and the extended block with their lengths.
constexpr uint32_t KEYFILE_BYTES_WITHOUT_MACROS =
    sizeof(KEYFILE_HEAD) + 4 + KEYFILE_TABLE_BLOCK_BYTES + 4 + 4 + KEYFILE_KEYEX2_BYTES;
static_assert(KEYFILE_BYTES_WITHOUT_MACROS == 7291, "a key file without macros");

// What a key file is read into or written from: the key assignment in the block that
// all editor processes share, and the option byte of the settings dialog state.
struct KeyFileState {
  SettingsPart* part;          // the window the messages belong to; may be null
  TarnwickSharedMem* block;
  uint8_t option;              // written into a file; after a read, the file's (when it had one)
};

// Writes the assignment (with the registered macros and groups when withMacros).
// The file is written whole beside its old self and then put in its place, so a failed
// write leaves the old file. 0 (reported by file error) when it cannot be written.
int WriteKeyFile(KeyFileState* state, const char* path, int withMacros);
// Reads a file of any layout into the block and sets the block's assignment-changed
// word. 0 (reported by file error, nothing changed) when the file cannot be opened, is no
// key file (IsKeyFileImage), or memory runs out (which the allocator reports).
int ReadKeyFile(KeyFileState* state, const char* path);
// The same rules over a file's bytes in memory; 0 when they are no key file or memory
// runs out (nothing changed then).
int ReadKeyFileImage(KeyFileState* state, const uint8_t* data, uint32_t bytes);
// Whether the bytes are a key file of one of the layouts: a whole head; with the marker,
// either nothing after it or every block whole, up to the file's end; without it (the
// oldest layout), macro names, titles and group names that are texts padded with zeros.
// An empty, cut or foreign file is none.
int IsKeyFileImage(const uint8_t* data, uint32_t bytes);

// The 80 paths and titles as 160 NUL-terminated texts one after the other (also the
// stored value "Amacro"). Pack returns the bytes written (at most 23280); a text is cut
// to its field less one byte. Unpack clears all 80 first; texts past the data are empty.
int PackRegisteredMacros(const REGISTERED_MACRO* macros, uint8_t* out, int outBytes);
void UnpackRegisteredMacros(const uint8_t* data, int bytes, REGISTERED_MACRO* macros);

