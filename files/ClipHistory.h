// The clipboard history of the resident process: the texts copied to the clipboard, the
// newest first, at most 100 of them and at most a total size in kilobytes; and the file
// "TarnwickClipHistOf_<user>.txt" it is kept in between two runs.
//
// Each entry owns a movable global block holding its zero-terminated UTF-16 text, as the
// clipboard takes it: a pop hands the block itself to the clipboard. The list keeps the
// sum of the blocks' sizes (GlobalSize), which is what the size limit is measured on.
// Pure logic over its own memory; the file functions reach the system only for the file.
#pragma once
#include <windows.h>
#include <stdint.h>

constexpr int CLIPHIST_MAX_ENTRIES = 100;
constexpr uint32_t CLIPHIST_FILE_VERSION = 0x84299;  // "Version:"; a "Require:" above it stops a reader
constexpr uint32_t CLIPHIST_BOX = 1;                 // the entry was copied as a box selection

struct ClipHistEntry {
  HGLOBAL block;   // zero-terminated UTF-16
  uint32_t box;    // CLIPHIST_BOX or 0
};

struct ClipHistory {
  ClipHistEntry* entries;  // CLIPHIST_MAX_ENTRIES + 1 slots once allocated, else null
  int count;
  SIZE_T total;            // bytes of all blocks
  SIZE_T limitBytes;       // the size limit ("ClipHistNum" x 1024)
  int ignoreSame;          // a text equal to the newest entry with the same box flag is not added
};

// Allocates the slots (once); 0 out of memory.
int ClipHistAllocate(ClipHistory* list);
// Frees every block and the slots; the list is empty and unallocated afterwards.
void ClipHistFree(ClipHistory* list);
// Frees every block; the slots stay.
void ClipHistClearAll(ClipHistory* list);

// Adds a text: UTF-16 (bytes as the block or buffer holds them, a terminator need not be
// among them) or code-page text (converted with the ANSI code page). 1 added, 0 not added
// (the same text again with ignoreSame, or nothing allocated), -1 out of memory. The
// newest text is never dropped for the limits, even when it alone exceeds the size.
int ClipHistAddWide(ClipHistory* list, const void* utf16, SIZE_T bytes, uint32_t box);
int ClipHistAddAnsi(ClipHistory* list, const char* text, SIZE_T bytes, uint32_t box);
// Adds a block the caller hands over (the list owns it afterwards, also when it is not
// added, in which case it is freed). Results as above.
int ClipHistAddBlock(ClipHistory* list, HGLOBAL block, uint32_t box);

// Takes the newest entry out of the list; the caller owns its block. Null when empty.
HGLOBAL ClipHistPopNewest(ClipHistory* list, uint32_t* box);
// A new movable copy of entry index and the entry moved to the front (the others keep
// their order). Null when index is out of range or out of memory (the list unchanged).
HGLOBAL ClipHistCopyToFront(ClipHistory* list, int index, uint32_t* box);
// Frees entry index and closes the gap; 0 when index is out of range.
int ClipHistRemove(ClipHistory* list, int index);

// The UTF-16 units of entry index up to its terminator (or its block's end); null when
// out of range. *units gets the count. The pointer stays valid until the list changes.
const WCHAR* ClipHistText(const ClipHistory* list, int index, int* units);

// Checks the list's invariants (count in range, every block there, the total the sum of
// the blocks' sizes); 1 when they hold.
int ClipHistCheck(const ClipHistory* list);

// --- the file ---------------------------------------------------------------------------
// The file's bytes for the list (FF FE, the title and version line, then each entry from
// the oldest with its "Length:" and "ExtraInfo:" lines, an empty line, the text and CR LF),
// into a block from the checked allocator that the caller frees with TW_FREE. Writing stops
// before an entry whose block cannot be locked. Null out of memory.
uint8_t* ClipHistFormat(const ClipHistory* list, SIZE_T* bytes);
// Reads a file's bytes into the list (adding oldest first, under the list's limits). Stops
// at the first part that is not of the format; what was read before stays. The number of
// entries added, -1 when the bytes do not begin with FF FE.
int ClipHistParse(ClipHistory* list, const uint8_t* bytes, SIZE_T size);

// Where the file lies: the program folder or the user's temporary folder, then
// "TarnwickClipHistOf_", the user name and ".txt". 0 when the folder is unknown.
int ClipHistFileName(int programFolder, WCHAR* out, int units);
// Writes the list into the file at path, readable and writable by the current user only;
// a file already there is replaced only when it could be deleted first. 1 written.
int ClipHistWriteFile(const ClipHistory* list, const WCHAR* path);
// Reads the file at path into the list: the entries added (0 for a file of another
// format), -1 when it cannot be opened.
int ClipHistReadFile(ClipHistory* list, const WCHAR* path);
