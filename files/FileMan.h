// The file manager: the object through which a document file is read and written. One
// lives in every window (its document); others are made on the stack for short jobs
// (saving copies, backups, grep). It opens and closes the file, refuses device names,
// fetches network and add-in sources into a temporary file, reads ahead of the caller on
// a thread of its own (up to three blocks, decoded at the same time with the help of pool
// threads: files/ReadAhead.h), and drives the codecs of EncodingConvert.h for reading and
// writing.
//
// Reading: FileManBeginRead, then FileManRequestRead / wait on the event / FileManReadBlock
// until it returns 0, then FileManEndConvert. Writing: OpenFileManForWrite,
// FileManBeginRead in setup-only mode, FileManWrite / FileManEncodeWrite,
// FileManEndConvert (final 1), FileManSetEndOfFile, CloseFileMan.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "files/EncodingConvert.h"

struct PipelineKnobs;
struct ReadAhead;

// The access word of OpenFileMan (OpenFile style).
enum : uint32_t {
  FILEMAN_READ = 0,
  FILEMAN_WRITE = 1,
  FILEMAN_READWRITE = 2,
  FILEMAN_SHARE_EXCLUSIVE = 0x10,    // shares nothing
  FILEMAN_SHARE_DENY_WRITE = 0x20,   // shares reading
  FILEMAN_SHARE_DENY_READ = 0x30,    // shares writing
  FILEMAN_SHARE_DENY_NONE = 0x40,    // shares both (so does 0)
};
// FileManOpenFlags.
enum : uint32_t {
  FILEMAN_WRITE_BACK = 1,      // write the temporary copy back to its source on close
  FILEMAN_CONVERT_PAGE = 2,    // convert a fetched web page to text
  FILEMAN_FETCH_ALWAYS = 4,    // fetch through the network add-in even without a URL
};

constexpr int FILEMAN_BLOCK = DETECT_BLOCK_SIZE;   // 16352: the block every load uses
constexpr int FILEMAN_FINAL_URL_BYTES = 1040;
constexpr int FILEMAN_SOURCE_BYTES = 1168;

// The last failing file step of the process (plain globals; OpenFileMan clears them).
// The file-write error report prints them.
struct FileIoErrorRecord {
  int32_t step;              // 1 seek, 2 write, 3 set end of file; 0 none
  DWORD seekError;
  int32_t seekLine;
  DWORD writeError;
  int32_t writeLine;
  DWORD writeRequested;      // a short write: bytes asked and bytes written
  DWORD writeDone;
  DWORD setEndError;
  int32_t setEndLine;
};
extern FileIoErrorRecord g_FileIoError;
void ClearFileIoError();
// A write of requested bytes of text failed before anything was written: the text
// could not be encoded (error tells why).
void NoteEncodeFailure(DWORD error, DWORD requested, int line);

// The network add-in (an outside component; the editor reaches it through the window's
// shell). Null in FileManOwner: no add-in, so its option is off.
struct FileManNetEx {
  void* context;
  int (*create)(void* context);                       // 1 when the add-in's object was made
  void (*release)(void* context);
  void (*setReferer)(void* context, const char* text);
  // Downloads source into localPath; finalUrl gets the address finally reached, "" on failure.
  void (*loadFile)(void* context, HWND window, const char* source, const char* localPath, char* finalUrl, int size);
  void (*showForm)(void* context, HWND window, const char* localPath, int mode, int form, char* finalUrl, int size);
  // "ContentType" (text), "Capability", "OpenType", "IsAnalysis" (numbers). 1 when read.
  int (*getProperty)(void* context, const char* member, int32_t* number, char* text, int size);
  // Uploads localPath to url; 1 when the add-in reports a saved location.
  int (*saveFile)(void* context, HWND window, const char* url, const char* localPath);
};

// The edit-mode add-in's document load and save. Null in FileManOwner: no add-in object.
struct FileManMdoc {
  void* context;
  // A movable global block with the document (null: it has none) and its size.
  HGLOBAL (*loadDocument)(void* context, const char* path, SIZE_T* size);
  void (*saveDocument)(void* context, const char* path, const void* bytes, SIZE_T size);
};

// What the web-page conversion hands to the HTML-to-text converter.
struct HtmlToTextRequest {
  const char* sourcePath;        // the page's address
  char* output;                  // 2 x input length + 1284 bytes
  uint32_t outputSize;
  const char* resultText;        // set by the converter: the text inside output ...
  uint32_t resultLength;         // ... and its length
  const char* input;
  uint32_t inputLength;
  uint32_t browseMode;           // 8192, 0x3000, 0x4000 or 0
  int32_t linkList;
  int32_t japanese;              // the page's charset is SHIFTJIS_CHARSET
  unsigned char** keepBase;      // where the converter keeps its extra buffers (null: not kept)
  unsigned char** keepTitle;
};

// What a file manager reads of the window that owns it, and the outside services it
// calls. The window keeps it current; a null owner reads as all zero.
struct FileManOwner {
  HWND window;                   // parent of the add-ins' windows
  int32_t useNetEx;              // the network add-in option (off when the add-in is missing)
  int32_t mdocMode;              // the window holds a document of the edit-mode add-in
  int32_t senseHtmlLoad;         // look for a charset in HTML meta tags
  int32_t senseXmlLoad;
  int32_t autoCharCode;          // automatic detection
  const char* accdFlag;          // candidate strings and orders (null: the defaults)
  const char* accdFlag2;
  const char* accdOrder;
  const char* accdOrder2;
  uint32_t browseMode;           // web-browse image mode (TwnetexDetail & 0x7000)
  int32_t linkList;              // numbered link list of converted pages
  int32_t keepPageBase;          // the converter's second buffer is kept
  int32_t webBrowse;             // a failed fetch is remembered (fetchFailed)
  const char* referer;           // passed to the add-in before a fetch (null: none)
  int32_t fetchFailed;           // set by a fetch that failed in web-browse mode
  int32_t fetchBusy;             // set while the add-in loads a source
  const FileManNetEx* netEx;
  const FileManMdoc* mdoc;
  // Web-page conversion; null: pages are loaded as fetched.
  int (*htmlToText)(FileManOwner* owner, HtmlToTextRequest* request);
  // Hands an address to the shell's "open" verb; null: ShellExecute.
  void (*shellOpen)(FileManOwner* owner, const char* url);
  // The close item of the window's system menu while a fetch runs; null: nothing.
  void (*setCloseEnabled)(FileManOwner* owner, int enabled);
  void* context;                 // the owner's own pointer, untouched here
};

// A block the reader's thread decodes is cut into up to this many pieces after line ends
// (where the kind allows), the later ones decoded by pool threads at the same time (fewer
// on fewer processors).
constexpr int FILEMAN_DECODE_PIECES = 8;
// Slots of blocks read ahead: the caller's block, the one it asked for, and (when the
// thread decodes) the two after it, which the thread reads on its own and decodes at the
// same time as the one asked for.
constexpr int FILEMAN_SLOTS = 4;

// Called by whichever thread decoded a piece of a block the reader's thread decodes
// (FileManRequestText), right after the piece, with the slot, the piece's number and its
// text where it was decoded: it may read that text and nothing else of the file manager,
// and is done before the caller's event is set.
typedef void (*FileManPieceHook)(void* context, int slot, int piece, const unsigned char* text, int length);

// The pieces of the text FileManReadText returned last: where each begins in it.
struct FileManTextPieces {
  int32_t count;                 // 0: the text was not decoded in pieces by the reader's thread
  int32_t slot;
  int32_t start[FILEMAN_DECODE_PIECES + 1];   // start[count] is the text's length
};

// A raw block read before detection decided that waits to be decoded with the decided kind.
struct FileManHeldBlock {
  unsigned char* bytes;          // owned copy, or a slot buffer while lent
  int32_t length;
  int32_t lentSlot;              // slot whose buffer holds it, -1 for an own copy
  int32_t plain;                 // decodes alike in every kind detection can still choose
  DecodeStats* snapshot;         // analyser heads before the block (ANALYSER_COUNT), owned
};

struct FileMan {
  // Kind, preferred kind, statistics, analysers, the decoder or encoder record, the
  // strict flag, the code page of internal text, the escape flag and the byte-order-mark
  // flag of the conversion.
  CodecState codec;
  uint8_t sniffedKind;           // from a fetched page's content type; 0 none
  uint8_t addinBinary;           // the add-in reports the fetched file as binary
  char* sourcePath;              // the caller's path or URL while a temporary copy stands in
  unsigned char* convBuffer;     // the web-page converter's extra buffers
  unsigned char* convBuffer2;
  HANDLE handle;                 // INVALID_HANDLE_VALUE when closed
  HWND ownerWindow;
  uint32_t openFlags;
  int32_t sniffHtml;
  char* tempPath;                // tempPathBuffer unless a caller gave its own
  char tempPathBuffer[MAX_PATH];
  int32_t preConverted;          // the open file holds converted internal text
  int32_t addinAnalysis;
  FileManOwner* owner;
  DWORD lastError;
  ReadAhead* readAhead;          // the blocks read and the read-ahead thread (ReadAhead.h); null while closed
  const PipelineKnobs* knobs;    // set by the caller before it opens; null: the defaults
  FileManTextPieces textPieces;  // of the last text FileManReadText returned
  int64_t partEnd;               // 0: the whole file
  int32_t keepDetecting;
  int32_t openedByWindow;
  uint64_t totalRead;
  // --- the read in progress (FileManBeginRead to FileManEndConvert)
  int32_t detectionRan;          // analysers were made for this read
  int32_t rawEnded;              // the last raw read returned nothing
  int32_t readFailed;            // ... because it failed (lastError holds why)
  int32_t flushed;
  FileManHeldBlock* held;        // raw blocks not decoded yet, oldest first
  int32_t heldCount;
  int32_t heldCapacity;
};

// --- object and opening -------------------------------------------------------------
void InitFileMan(FileMan* man, FileManOwner* owner);
// 0 refused (device name, thread creation; nothing open), 1 tried to open (test
// IsFileManOpen; lastError tells why not), 2 handed elsewhere or missing (nothing open).
// localCopy: a local file to open in place of a network source the caller already has.
int OpenFileMan(FileMan* man, const char* path, uint32_t access, int startThread, uint32_t openFlags,
                const char* localCopy);
// Read and write access, sharing both, OPEN_ALWAYS; the system error after the create
// (ERROR_ALREADY_EXISTS tells an existing file).
DWORD OpenFileManForWrite(FileMan* man, const char* path);
// 1, or the network add-in's answer when a copy was written back.
int CloseFileMan(FileMan* man);
inline int IsFileManOpen(const FileMan* man) { return man->handle != INVALID_HANDLE_VALUE; }
inline int FileManKind(const FileMan* man) { return man->codec.kind; }
// Whether the last path element (after the last \, / or :, trailing dots and blanks
// dropped) is a device name: AUX, CON, NUL, PRN, COM0-COM9, LPT1, LPT2.
int FileManIsDeviceName(const char* path);

int64_t FileManSeek(FileMan* man, int64_t position, DWORD method, int line);
DWORD FileManWrite(FileMan* man, const void* data, DWORD bytes, int line);   // bytes written, 0 on failure
int FileManSetEndOfFile(FileMan* man, int line);
int64_t FileManGetSize(FileMan* man);
int64_t GetFileSize64(HANDLE handle);
int64_t GetFileSizeByName(const char* path);
BOOL FileManGetInfo(FileMan* man, BY_HANDLE_FILE_INFORMATION* info);
void FileManSetTempPath(FileMan* man, char* buffer260);
inline void FileManSetPartEnd(FileMan* man, int64_t offset) { man->partEnd = offset; }

// --- read ahead -----------------------------------------------------------------------
// 1 when the thread will read the next block and signal event; 0 when event was
// signalled at once (the next read is synchronous, or nothing needs reading). A signal
// must be waited for before the next request (one that came at once need not be).
int FileManRequestRead(FileMan* man, uint32_t bytes, HANDLE event);
// The same for a read in progress (FileManBeginRead) whose kind is decided and whose
// earlier blocks are all decoded: the thread decodes the block as well, so that the
// caller's work on the block before overlaps with both. The caller takes the block with
// FileManReadText; the codec is the thread's until then.
int FileManRequestText(FileMan* man, uint32_t bytes, HANDLE event);
// The next raw block (owned by its slot) and its length; *count is 0 at the end and
// when the read failed (the slot's failed flag and lastError tell).
unsigned char* FileManReadRaw(FileMan* man, uint32_t bytes, uint32_t* count);
// The block the thread read ahead (aheadSlot) becomes the one asked for, with event.
void FileManTakeReadAhead(FileMan* man, HANDLE event);
// Sets (or with null clears) the hook the pieces of decoded blocks go to; only while
// no block is asked for. 1; 0 when a helper of a stopped read did not leave the old hook
// in time (reported): its context must then stay allocated.
int FileManSetPieceHook(FileMan* man, FileManPieceHook hook, void* context);
// Waits until the thread has done with a block it was asked for (nothing without one).
void FileManSettleReadAhead(FileMan* man);
// Stops the read-ahead thread, which may be in the middle of a block: the reads after
// it are made on the caller's thread. A thread that does not stop within the stop wait
// of the knobs is reported and left with its buffers, never killed.
void StopReadAhead(FileMan* man);

// --- tracked wrappers: the caller's source line goes into g_FileIoError on failure ---
int64_t SeekFile64Tracked(HANDLE file, int64_t distance, DWORD method, int line);   // -1 on failure
DWORD WriteFileTracked(HANDLE file, const void* data, DWORD bytes, int line);   // a short write is a failure
BOOL SetEndOfFileTracked(HANDLE file, int line);

// Copies length bytes from one file position to another (the files may be the same
// when the ranges do not overlap). 1, or 0 when a read, seek or write failed.
int CopyFileRangeForward(HANDLE toFile, int64_t to, HANDLE fromFile, int64_t from, int64_t length, void* buffer,
                         DWORD bufferSize);

// --- reading (FileRead.cpp) ----------------------------------------------------------
// Prepares decoding; unless setupOnly, reads the first block and settles or starts
// detection. encodeByte: the declared kind in bits 0-5 (0 detect).
void FileManBeginRead(FileMan* man, int setupOnly, int blockSize, UINT codePage, int useEscapes, uint8_t encodeByte,
                      int strict, int keepDetecting, int preferredKind);
// Decoded internal text of the next block into out (4 x blockSize + 16 bytes): the
// bytes written, 0 at the end, -1 when a read failed (lastError holds the system error).
int FileManReadBlock(FileMan* man, unsigned char* out, int blockSize);
// The same without a copy: *text is out, or the slot's own text when the thread decoded
// the block (valid until the next request; man->textPieces then tells its pieces).
int FileManReadText(FileMan* man, unsigned char* out, int blockSize, unsigned char** text);
int FileManInitDecoder(FileMan* man, const DecodeStats* stats);
// Part of a file: moves start back to its line's start and the end past its line end.
// *truncated = the end lies before the file's end. Nothing when no file is open.
void AlignPartRange(FileMan* man, int64_t* start, int64_t* length, int* truncated);
// The reader's first choice of a kind: the declared one, a byte-order mark at the
// position (kept), 3 on an EUC drive, else 0 (options as SniffBomBytes takes them).
int FileManSniffBom(FileMan* man, SniffBomOptions* options);
// kind (2, 7, 27 or 28) when the file's head reads as that kind, else 0.
int FileManCheckUtfKind(FileMan* man, int kind);

// --- writing (FileWrite.cpp) ---------------------------------------------------------
// Work buffer bytes FileManEncodeWrite needs for length bytes of text.
inline int FileManWorkSize(int length) { return CodecWorkSize(length); }
// Encodes whole characters of internal text and writes them: length, or -1 when the
// write came up short or the text has no form in the target code page (nothing is
// written then; g_FileIoError tells). *lost: a character had to be replaced.
// Memory for the encoder running out is such a failure too (ERROR_NOT_ENOUGH_MEMORY).
int FileManEncodeWrite(FileMan* man, const unsigned char* text, int length, int raw, int* lost, unsigned char* work,
                       int keepEscapes);
// Ends a read (final 0) or a write (final 1); returns the pending bytes put into out
// (at most 64), which the caller writes or appends. *lost (may be null): the end of a
// write could not write something.
int FileManEndConvert(FileMan* man, int final, unsigned char* out, int* lost);

// --- file error texts ------------------------------------------------------------------
// The text of a file error as the window shows it: the string's text and a line end
// (when given), the error's own text, "\nFile name = " and the path.
void FormatFileErrorText(char* out, int size, const char* path, DWORD error, const char* firstLine, int isFolder);
// "Error at file write." with the g_FileIoError record, for the line of the caller.
void FormatFileWriteErrorText(char* out, int size, int line, int wasModified);
