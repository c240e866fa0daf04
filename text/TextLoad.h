// Loading a file into the text store: the decoded internal text that the file manager
// delivers block by block becomes rows, placed on the window's thread in steps (the
// threads that decode a block lay out the rows of its whole lines where they can). Each
// step takes decoded blocks while they are ready and no input waits, then returns; the
// main loop calls ContinueLoad when the reader's event fires. The first screen shows
// before the whole file is read. At the end the line-end kind and the encoding are
// settled and conversion problems are reported.
//
// The caller opens the reader (OpenFileMan, with the read-ahead thread for a stepped
// load), fills the first block of TextLoad and calls LoadFileIntoText; while `loading`
// is set, the main loop waits on `event` and calls ContinueLoad. Between the steps of a
// load (not an insert) the document's last page stays open for appending: its rows may
// be read, but nothing else may change the store until the load ends or is abandoned.
#pragma once
#include <stdint.h>
#include "text/TextStore.h"
#include "text/TextIo.h"
#include "files/FileMan.h"

struct KeptSwap;
struct LoadAhead;

enum LoadPhase { LOAD_IDLE = 0, LOAD_BEGUN = 1, LOAD_OPENED = 2, LOAD_READING = 3 };
// A load takes its file in blocks of 24 of the file manager's blocks: every block costs
// the window's loop a signal, and under the system the editor runs on a signal costs as
// much as decoding several kilobytes.
// A smaller file takes smaller blocks, so that its buffers cost what it needs: a block is
// about a 128th of the file, and the buffers take twenty-four blocks (the reader's four
// slots hold a block and its decoded text, four times as long, each; the load's own
// buffer one block's text).
constexpr int LOAD_BLOCK = 24 * FILEMAN_BLOCK;   // the largest
int LoadBlockFor(int64_t fileSize);
// Whether the conversion errors of a load in this encoding byte change bytes of the file on
// the way back: a Unicode decoder replaces what it cannot read, the code-page decoders
// keep such bytes as they are.
int LoadErrorsLoseBytes(uint8_t encoding);
// The load's buffer for a block of decoded text: every byte may become a 4-byte escape.
inline uint32_t LoadReadBufferFor(int block) { return 4 * (uint32_t)block + 64; }
constexpr uint32_t LOAD_LINE_STEP = 262144;        // the line buffer grows in these steps
constexpr uint32_t LOAD_LONG_LINE = 33554432;      // a line this long asks whether to go on
// SPLIT_COUNTED: the store took no more lines (the line limit) and the rest of the chunk
// was counted instead (TextLoad::linesNotLoaded); the load goes on counting to the end.
enum SplitResult { SPLIT_CONSUMED = 0, SPLIT_TEXT_ENDED = 1, SPLIT_REFUSED = 2, SPLIT_STOPPED = 3, SPLIT_COUNTED = 4 };
// Why the store refused rows of a load, each told in its own way.
enum LoadRefusal {
  LOAD_REFUSED_NONE = 0,
  LOAD_REFUSED_LINE_LIMIT = 1,   // the editable maximum of lines: the rest of the file is only
                                 // counted (linesNotLoaded), and the load tells it at its end
  LOAD_REFUSED_NO_MEMORY = 2,    // no page, row entry or buffer could be had: the store told
  LOAD_REFUSED_SWAP_FILE = 3,    // the swap file could not be made, written or read: the store told
};

struct TextLoad {
  // --- set by the caller
  CText* text;
  FileMan* reader;
  HANDLE event;                  // the reader's event (auto-reset)
  const TextIoSettings* settings;
  const TextIoHooks* hooks;
  const char* path;              // the document's full path (EUC drives, kept swap files)
  uint8_t requestedEncoding;     // the asked-for encoding byte, 0 = automatic; cleared by the load
  int32_t keepReaderOpen;        // the window keeps the document open after the load
  int32_t partOfFile;            // load only part of the file: from partStart, partLength bytes,
  int64_t partStart;             // aligned to whole lines (both updated)
  int64_t partLength;
  int32_t partTruncated;         // out: the part ends before the file does
  int32_t partBytes;             // the part is taken in bytes as given, not aligned to lines
  KeptSwap* kept;                // kept swap files to reopen (null: none)

  // --- the loader's state
  int32_t phase;
  uint8_t firstLineEnd;          // CR or LF: the first line-end byte met
  uint8_t pendingLineEnd;        // LF while a CR that ended the last block waits for it
  int32_t metCr, metLf, metCrAlone, metLfAlone, metCrLf;
  DWORD startTick;
  DWORD progressTick;
  unsigned char* readBuffer;
  uint32_t readBufferSize;
  int32_t block;                 // bytes of the file a block (LoadBlockFor)
  int64_t fileSize;
  int32_t synchronous;
  int32_t firstScreen;
  int32_t insert;
  char* line;                    // the line buffer: bytes of a line that a block boundary cut
  uint32_t lineUsed;
  uint32_t lineSize;
  int32_t lineCommitted;         // committed memory, not the scratch buffer
  int32_t pendingSub;            // bytes (1 or 4) of a kept 0x1A that ended the last block
  int32_t longLineAsked;
  int32_t loading;               // a load runs (drawing and editing read it)
  int32_t guard;
  int32_t eofRowEmpty;           // the "[EOF]" row is emptied for this step
  int32_t eofRowKept;            // one row of the table is kept back for "[EOF]" 
  uint32_t caretRow;
  uint32_t caretColumn;
  int32_t stoppedEarly;          // the load ended before the text did
  int32_t refusal;               // LOAD_REFUSED_*: why the store took no more rows
  uint8_t reloadEncoding;        // a reload with this encoding byte was asked for; 0 none
  int32_t mixedLineEnds;
  int32_t readError;             // the reader failed (the text is what was read)
  // Past the line limit (not inserting) the rest of the file is read to its end and its
  // lines counted, so that the window can say how much of the file the document lacks.
  int32_t countingRest;          // the store takes no more lines; the rest is counted
  int64_t linesNotLoaded;        // lines of the file not wholly in the document (the one
                                 // the limit cut short among them)
  int32_t countPendingCr;        // a counted CR ended the last block: an LF next is its pair
  int32_t countLineOpen;         // bytes of a counted line without its line end yet
  DecodeStats stats;             // the decoder's statistics once the load ended
  int32_t blocks;                // decoded blocks taken
  int32_t steps;
  unsigned char* convBuffer;     // inserting a file of another code page
  LoadAhead* ahead;              // rows laid out by the threads that decode (LayOutAhead.h; null: none)
};

// The entry of the open and insert commands. allowSteps: the window runs the main loop.
// 1 when the load runs or ran, 0 when it was cancelled or failed at its start.
int LoadFileIntoText(TextLoad* load, int insert, int allowSteps);
int BeginLoad(TextLoad* load, int insert);
int LoadSynchronously(TextLoad* load, int insert);
// One step, called when the reader's event fired. Nothing when no load runs.
int ContinueLoad(TextLoad* load);
int StartLoadReading(TextLoad* load);
int LoadStep(TextLoad* load);
// Splits decoded text into lines (chunk may be changed: NUL bytes become spaces).
int SplitLoadChunk(TextLoad* load, char* chunk, int length);
// The same for a block the reader's thread decoded: the rows its threads laid out for the
// block's pieces are placed as they are, and the text around them split.
int SplitLoadBlock(TextLoad* load, char* text, int length);
// Stores one line: 1 stored, 0 the store refused (refusal says why), -1 the row could not be split.
int EmitLoadedLine(TextLoad* load, const char* start, const char* end, int cr, int lf);
void SetLoadingMode(TextLoad* load, int on);
int IsEucDrive(const TextIoSettings* settings, const char* path);
void PlaceLoadCaret(TextLoad* load, uint32_t row, uint32_t column);
// Frees what a load that was never finished holds.
void AbandonLoad(TextLoad* load);
