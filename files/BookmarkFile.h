// Bookmarks and projects: the items of a bookmark tree (files, groups, separators and
// folder lists) as the item record that the shared bookmark list, the registry and the
// trees keep, and as the lines of a ".twbook" file. The trees themselves (the editor's
// system tree view, the explorer pane's own tree) walk their items through the sink and
// source records below, so the record and the file format are written once.
//
// BOOKMARK_ITEM, the item record (UTF-16LE strings, each with a 0 unit; n, m and k are the
// lengths of name, path and stored text in units; size = 2 x (n + m + k + 16)):
//   OFFSET          SIZE     MEANING
//   0               2        u16 size of the whole record
//   2               2        u16 flags word of the record list, 0
//   4               2        u16 n
//   6               2n + 2   display name
//   8 + 2n          2        u16 child count (groups; recomputed by every save)
//   10 + 2n         1        kind (BookmarkKind)
//   11 + 2n         1        expanded: 1 a group shown open
//   12 + 2n         4        reserved, 0
//   16 + 2n         4        u32 flags (BOOKMARK_FLAG_FILE_RELATIVE)
//   20 + 2n         2        u16 m
//   22 + 2n         2m + 2   path (absolute; empty for separators and groups without one)
//   24 + 2n + 2m    2        u16 k
//   26 + 2n + 2m    2k + 2   stored text: the relative path as the file held it
//   28 + 2n+2m+2k   2        spare, 0
// In a HistoryList the list's check word follows the record's size bytes.
#pragma once
#include <stdint.h>

#include "platform/HistoryList.h"

enum BookmarkKind : uint8_t {
  BOOKMARK_FILE = 0,          // a file, folder or address with a display name
  BOOKMARK_GROUP = 1,         // a named node with children, perhaps a path
  BOOKMARK_SEPARATOR = 2,
  BOOKMARK_FOLDER_LIST = 3,   // a folder and wildcards; its files are listed on demand
  BOOKMARK_FOLDER_ENTRY = 4,  // one listed file: never written to a file or a list
};

constexpr uint32_t BOOKMARK_FLAG_FILE_RELATIVE = 1;  // resolved against the folder of the file it came from
constexpr int BOOKMARK_RECORD_MAX = 1592;
constexpr int BOOKMARK_NAME_BYTES = 260;              // internal text, terminator included
constexpr int BOOKMARK_PATH_BYTES = 1040;
constexpr int BOOKMARK_LIST_CAPACITY = 16384;
constexpr int BOOKMARK_FILE_MAX_ITEMS = 1000;
constexpr int BOOKMARK_MAX_DEPTH = 256;

// A record's fields unpacked, in internal text.
struct BookmarkData {
  uint8_t kind;
  uint8_t expanded;
  uint16_t children;
  uint32_t flags;
  char name[BOOKMARK_NAME_BYTES];
  char path[BOOKMARK_PATH_BYTES];
  char stored[BOOKMARK_PATH_BYTES];   // "" when the path was absolute or not read from a file
};

// The record of data into out (capacity bytes): its size, or 0 when it does not fit or
// passes BOOKMARK_RECORD_MAX.
int BuildBookmarkRecord(const BookmarkData* data, uint8_t* out, int capacity);
// A record's fields; every offset is checked against its size and the bytes readable.
// 0 for a malformed record.
int ReadBookmarkRecord(const uint8_t* record, int readable, BookmarkData* out);
// The child count and the expanded byte of a record, written in place.
void SetBookmarkRecordState(uint8_t* record, uint16_t children, uint8_t expanded);
// A copy of a record in a block of the checked allocator (TW_FREE), of exactly its size.
uint8_t* CopyBookmarkRecord(const uint8_t* record);

// --- the line attributes ---------------------------------------------------------------------
// One attribute "key=value" or "key" of a line: the key (at most 99 bytes, in 100), the
// value text (at most 259 bytes, in 260; null: not wanted). Returns its number (negated
// for "-", "0x" hexadecimal; 0 when none, *noNumber then 1). *at is left behind the
// attribute; an unquoted value that is no number leaves it on the value, which the next
// call reads as a key. Desktop files read their attributes with it too.
int ParseLineAttribute(const char** at, const char* end, int* noNumber, char* key, char* value);
// Direct child lines after the line at position: the lines after it, up to the first one
// indented no more than indentation, indented exactly one more.
int CountChildLines(const char* position, const char* end, int indentation);

// --- the file ----------------------------------------------------------------------------------
// The items of a tree reach a reader and come from a writer through these.
struct BookmarkItemSink {
  void* context;
  // An item at its depth (0 top level) in pre-order; 0 stops the reading.
  int (*item)(void* context, int depth, const BookmarkData* data);
};
struct BookmarkItemSource {
  void* context;
  // The next item in pre-order with its depth and its record (the source keeps it); 0 at
  // the end. Folder-list entries may be handed too: they are passed over.
  int (*next)(void* context, int* depth, const uint8_t** record);
};

// The items of a file's text (internal text, its byte-order mark already dealt with),
// read as the file form says: fileFolder is the folder the file was read from, with its
// trailing backslash. Stops after 1000 items or at depth 256. Returns the items read.
int ParseBookmarkText(const char* text, int length, const char* fileFolder, BookmarkItemSink* sink);
// The same from a file: UTF-16LE with FF FE, else bytes of the ANSI code page. -1 when it
// cannot be opened, read or its buffer had.
int ReadBookmarkFile(const char* path, BookmarkItemSink* sink);

// The header line: "//", directory="folder",  (left out when folder is null), "type=" and
// "project" or "bookmark".
void FormatBookmarkHeader(const char* folder, int project, char* out, int size);
// The line of one item (without TABs and line end); "" for a folder-list entry.
void FormatBookmarkLine(const BookmarkData* data, char* out, int size);
// Writes the items of source to a new file path (FF FE, UTF-16 lines ended by CR LF, one
// TAB per depth). The header names the file's folder unless an item was read relative
// to the folder of its file. 1, or 0 when the file cannot be created.
int WriteBookmarkFile(const char* path, int project, BookmarkItemSource* source);
// Replaces the list's records by those of source (the caller holds the list's lock).
// 1, or 0 when the list is full (the records appended so far stay).
int WriteBookmarkRecords(HistoryRef list, uint32_t capacity, BookmarkItemSource* source);
// The records of the list to sink, the depths from their child counts. The caller holds
// the list's lock. Returns the items handed.
int ReadBookmarkRecords(HistoryRef list, BookmarkItemSink* sink);
