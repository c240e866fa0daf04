// Writing the document's rows to a file through the file manager's encoder: the
// encoding and line ends of the save, the byte-order mark, tab and blank conversions,
// "[EOF]" left out; and the conversions of internal text for the clipboard and other
// exports (code page, UTF-16, UTF-8, RTF, raw).
#pragma once
#include <stdint.h>
#include "text/TextStore.h"
#include "text/TextIo.h"
#include "files/FileMan.h"

// The encoder takes the text in pieces of whole rows of at most this many bytes (each
// piece is one write: under the system the editor runs on, a write costs as much as
// converting several kilobytes).
constexpr uint32_t SAVE_PIECE_BYTES = SAVE_BUFFER_BYTES;

// The save byte: kind in bits 0-5 (0 = the document's), line-end rule in bits 6-7:
// 0 each line keeps its own end, 0x40 LF, 0x80 CR, 0xC0 CR+LF. The mark option: 1 write
// a byte-order mark, 0 write one when the document had one, other values none.
struct TextSave {
  CText* text;
  const TextIoSettings* settings;
  const TextIoHooks* hooks;
  // --- results of the last save
  int32_t outcome;               // DOCUMENT_WRITE_* (files/DocumentSave.h); LOSSY when either below
  int32_t lost;                  // the encoder replaced a character
  int32_t escapeNotHeld;         // a character the code page lacks was written as its replacement
  uint32_t firstLostRow;         // the first row holding a character the file could not take (NO_ROW: none)
  uint8_t reloadEncoding;        // the user asked to reload with this encoding (0 none)
  DecodeStats stats;             // the encoder's statistics
};

// 1 saved (outcome DOCUMENT_WRITE_OK, or DOCUMENT_WRITE_LOSSY), 0 failed or cancelled
// (outcome tells which).
int SaveTextToFile(TextSave* save, FileMan* writer, uint8_t saveByte, uint8_t bomOption);
// The writer of DocumentSave (context: a TextSave): DOCUMENT_WRITE_*.
int SaveTextWriter(void* context, FileMan* writer, uint8_t saveByte, uint8_t bomOption);
uint8_t EncodingForSave(TextSave* save, uint8_t requested);
// Each reading of the save's clock runs this much further ahead (0: the system's clock).
void SkewSaveClock(DWORD milliseconds);

// --- export conversions (out flag: an escape could not be held) ------------------------
enum ExportKind { EXPORT_CODE_PAGE = 0, EXPORT_UTF16 = 1, EXPORT_RTF = 2, EXPORT_UTF8 = 6 };
// output: 2 x length + 16 bytes (RTF: 10 x length + 16; UTF-16: 2 x length + 16).
int ConvertTextForExport(CText* text, char* output, const char* input, int length, int kind, int* hadEscape);
int InternalToCodePage(UINT codePage, char* output, const char* input, int length, int* hadEscape,
                       unsigned char replacement, int nulMode);
int InternalToRaw(UINT codePage, char* output, const char* input, int length);
int InternalToRtf(UINT codePage, char* output, const char* input, int length, int* hadEscape);
// Never writes more than capacity bytes (whole characters only).
int InternalToUtf8(UINT codePage, char* output, int capacity, const char* input, int length, int* hadEscape);
int ExportLineEnd(char* output, int kind);
int ExportRowLineEnd(CText* text, char* output, int kind, uint32_t row);
// The new end after trailing spaces, TABs and ideographic spaces (never before start).
const char* TrimTrailingBlanks(CText* text, const char* start, const char* end);
void ClearRowLineEnds(CText* text);
