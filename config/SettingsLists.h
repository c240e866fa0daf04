// Lists kept in the settings tree as numbered values or one packed value: bookmarks
// ("Tarnwick.dat\Bookmark"), marks ("MarkDlg") and favourites ("Favo"). The lists
// themselves live in the shared blocks; the shell hands them in through the small
// table of operations below, so this module does not depend on the block layout.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "platform/SharedMem.h"

// A packed history list of string records {u16 len; u16 flags (bit 0 pinned); u16 n;
// n UTF-16 units; u16 0}, as the shell keeps it.
struct SettingsHistoryOps {
  void* list;
  int (*count)(void* list);
  const uint8_t* (*at)(void* list, int index);
  // Index of the record whose text equals text (ASCII without case), or -1.
  int (*find)(void* list, const uint16_t* text);
  void (*setFlags)(void* list, int index, uint16_t flags);
  int (*append)(void* list, const uint16_t* text, int units, uint16_t flags);       // 1 or 0
  int (*replaceAt)(void* list, int index, const uint16_t* text, int units, uint16_t flags);
  void (*lock)(void* list);     // optional
  void (*unlock)(void* list);
};

// Writes "c" and one REG_BINARY per record ("000".."999"), each record as it stands
// (len bytes, without its check word), then deletes the values an older, longer list
// left. withLock holds the list's lock for the whole write.
int SaveBookmarkValues(const SettingsHistoryOps* ops, int withLock);

// The mark table (the shared block's MARK_ENTRY array) into "MarkDlg": "c" = min(n, 64),
// "c2" = the rest, value "00".."99", "100".."255" per mark: bytes 4 to 27 of the entry
// with bytes 4 to 7 as zero (the owner's window means nothing to a later process), then
// the path and its terminator (2 x path length + 26 bytes). Values of an older, longer
// table are deleted. 1 when the key could be written.
int SaveMarkTable(const MARK_ENTRY* marks, int count);

// Favourites: {u16 flags; UTF-16 text; u16 0}..., ended by a u16 0.
constexpr int FAVOURITES_BYTES = 10400;
uint8_t* AllocFavourites();
void FreeFavourites(uint8_t* buffer);
// Reads at most 10396 bytes of "Favo" and appends four zero bytes.
void ReadFavourites(HKEY key, uint8_t* buffer);
// Merges elements of 0..258 units into the list: a known text ORs its flags into the
// existing record; a new one is appended below capacity records, else it replaces the
// last unpinned record (if any). Longer elements are skipped.
void MergeFavourites(const uint8_t* buffer, const SettingsHistoryOps* ops, int capacity);
// Every pinned record of the list as an element; ends with a u16 0. Returns the bytes
// written without that end.
int CollectFavourites(uint8_t* buffer, const SettingsHistoryOps* ops);
// Writes the elements without the final terminator; an empty list deletes "Favo".
void WriteFavourites(HKEY key, const uint8_t* buffer);
