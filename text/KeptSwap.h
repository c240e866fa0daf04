// Keeping a document's swap file when it is closed, and rebuilding the document from it
// when the same, unchanged file is opened again under the same layout settings. The
// store's tables are appended to the swap file (the tail below); the document's record
// in the recent-file list says where they are. A kept file comes from the temporary
// folder, so its tables are checked through and through before the store trusts them.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>
#include "text/TextStore.h"
#include "text/TextIo.h"
#include "platform/HelperBlock.h"   // RECENT_FILE_RECORD: the kept-swap fields of the recent-file list

// The tail, at position P (the swap file's end when it was kept). Little-endian.
//   OFFSET      SIZE            MEANING
//   0           20              KeptSwapHeader
//   20          92              SwapSettingsBlock (kind 6 only)
//   112         slotsUsed x 4   the slot table: 0 (page in the file) or 0xFFFFFFFF (free)
//   ...         4               committed bytes of the row table
//   ...         that many       the row table (every offset a slot number)
#pragma pack(push, 1)
struct KeptSwapHeader {
  uint32_t kind;                 // 6; 4 = an older tail without the settings block
  uint32_t rowCount;
  uint32_t slotsUsed;
  uint32_t freeSlots;
  uint32_t lowestFreeSlot;
};
static_assert(sizeof(KeptSwapHeader) == 20, "kept swap header is 20 bytes");

// The detection settings a document was decoded under.
//   OFFSET SIZE MEANING
//   0      1    AutoCharCodeAllTry
//   1      1    AutoCharCodeListUp
//   2      1    AutoCharCode
//   3      30   AccdFlag
//   33     47   AccdOrder
//   80     1    SenseXmlLoad
//   81     1    SenseHtmlLoad
//   82     1    SenseBom
//   83     1    the default encoding byte of DefaultEncode
//   84     2    the two flag bytes of HistOpenRecycleEncode
//   86     2    0
//   88     4    tag 0x12345678
struct SwapSettingsBlock {
  uint8_t autoCharCodeAllTry;
  uint8_t autoCharCodeListUp;
  uint8_t autoCharCode;
  char accdFlag[30];
  char accdOrder[47];
  uint8_t senseXmlLoad;
  uint8_t senseHtmlLoad;
  uint8_t senseBom;
  uint8_t defaultEncode;
  uint8_t recycleEncode[2];
  uint8_t reserved[2];
  uint32_t tag;
};
#pragma pack(pop)
static_assert(sizeof(SwapSettingsBlock) == 92, "settings block is 92 bytes");
static_assert(offsetof(SwapSettingsBlock, accdOrder) == 33, "AccdOrder at 33");
static_assert(offsetof(SwapSettingsBlock, senseXmlLoad) == 80, "SenseXmlLoad at 80");
static_assert(offsetof(SwapSettingsBlock, tag) == 88, "tag at 88");
constexpr uint32_t KEPT_SWAP_KIND = 6;
constexpr uint32_t KEPT_SWAP_KIND_OLD = 4;
constexpr uint32_t SWAP_SETTINGS_TAG = 0x12345678;
constexpr uint32_t KEPT_SWAP_MIN_BYTES = 32768;
constexpr int KEPT_SWAP_PATH_MAX = 195;
// Encoding word of a record (RECENT_FILE_RECORD::flags): byte 0 the encoding byte, byte 1 the
// view font's charset, bit 17 the text holds no escape, bit 19 the swap file was kept.
constexpr int32_t KEPT_NO_ESCAPES = 1 << 17;

// What keeping and reopening read beyond the store.
struct KeptSwap {
  RECENT_FILE_RECORD* records;   // the 20 recent-file records of the shared block
  const TextIoSettings* settings;
  SwapSettingsBlock settingsBlock;   // the detection settings in force now (FillSwapSettingsBlock)
  FILETIME recordedTime;         // the document's last-write time the open and save paths recorded
  int32_t writeErrorReported;    // the file-write error report was shown for this document
  int32_t columnMode;            // TSV or CSV mode of the configuration
  void* context;
  // The persistent record of the file history takes the kept values (record) or loses them (null).
  void (*historyUpdate)(void* context, int index, const RECENT_FILE_RECORD* record);
  // The view font and layout changed for a reopened document. Null: nothing.
  void (*reopened)(void* context);
};

void FillSwapSettingsBlock(SwapSettingsBlock* block, int allTry, int listUp, int autoCharCode, const char* accdFlag,
                           const char* accdOrder, int senseXml, int senseHtml, int senseBom, uint8_t defaultEncode,
                           const uint8_t recycle[2]);
// Wrap column, tab width, the constant 0x03000000, proportional font (bit 30), line-break
// rules (bit 31).
uint32_t SwapSettingsSignature(CText* text, const TextIoSettings* settings);
// 1 when the swap file was kept. Always ends with an empty document.
int KeepSwapFileForReopen(KeptSwap* kept, CText* text, const char* docPath);
// 1 when the document was rebuilt from its kept swap file, else 0 (load it normally).
int ReopenKeptSwapFile(KeptSwap* kept, CText* text, const char* docPath, uint8_t requestedEncoding);
