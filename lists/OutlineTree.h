// The outline of a document in tree mode: the items made from the outline definitions
// of the file type (matched line by line by the outline heading pass) and from the
// function heads the head scanner finds, each with the rows of its region. A build
// with a noted range of changed rows replaces only the items in and around it; a build
// stops when input waits and goes on at the next call. The items are kept in display
// order in an OUTLINE_ITEMS store that the tree control shows.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "highlight/ColorRuns.h"

struct CLIST;
struct HEAD_SCAN;

// One heading of the outline.
struct OUTLINE_ITEM {
  int16_t kind;                  // 0 heading, 1 filler (block definition, or the root of map display)
  uint16_t level;                // the definition's level
  uint32_t row;                  // row of the heading
  uint32_t regionStart;          // first and last row of the heading's region
  uint32_t regionEnd;
  uint32_t titleRow;             // first row of the line the title stands in
  int32_t column;                // where the title lies in that line
  int32_t length;
  const uint8_t* definition;     // the outline definition, null for the root
  int64_t groupName;             // offset in the group-name pool, -1 none
  uint16_t order;                // the line's indentation width
  uint8_t noExpander;
  uint8_t found;                 // the heading's lines hold a found string
  uint8_t expanded;
};

struct OUTLINE_ITEMS {
  HLOCAL block;                  // movable, locked while the store lives
  OUTLINE_ITEM* items;
  int32_t count;
  int32_t capacity;              // grown by 1024 below 4096 items, else by 4096
  int32_t selection;             // -1 none
  int32_t positionsValidFrom;    // items from here on need new positions; -1 none valid
  DWORD buildTick;
  char* groupPool;               // records {u32 length, text, 0}
  uint32_t groupUsed;
  uint32_t groupCapacity;
};

// A tree build waiting to go on.
struct TREE_RESUME {
  uint32_t row;
  int32_t cursor;
  int32_t rangeFirst, rangeLast;
  int32_t caretItem;
  int32_t live;                  // line holds a run block
  COLOR_LINE line;
  int32_t scanInterrupted;
  int32_t headFetched;           // the scan holds a head not yet placed
  int32_t scanDone;
  int32_t fullBuild;
};

// The store of a CLIST (made on first use); null when it cannot be had.
OUTLINE_ITEMS* ClistOutline(CLIST* clist);
void FreeOutlineItems(CLIST* clist);
void FreeTreeResume(CLIST* clist);
int OutlineItemCount(CLIST* clist);
int OutlineSelection(CLIST* clist);
void SetOutlineSelection(CLIST* clist, int index);
// The tree's expansion of an item, kept so that a rebuild keeps it.
void SetOutlineItemExpanded(CLIST* clist, int index, int expanded);
const OUTLINE_ITEM* OutlineItemAt(CLIST* clist, int index);
// The heading's text as it stands in the document (internal text); its length.
int OutlineItemText(CLIST* clist, int index, char* out, int capacity);
const char* OutlineGroupName(CLIST* clist, const OUTLINE_ITEM* item);   // null for none
// The store of to becomes a copy of from's (items, selection, group names); 0 when
// memory ran out (to then has no items).
int CopyOutlineItems(CLIST* to, CLIST* from);
// 1 inserted at index; 0 when the store cannot grow.
int OutlineInsertItem(OUTLINE_ITEMS* store, int index, const OUTLINE_ITEM& item);
void OutlineDeleteItem(OUTLINE_ITEMS* store, int index);
int64_t OutlineInternGroup(OUTLINE_ITEMS* store, const char* text, int length);
void OutlineInvalidatePositions(OUTLINE_ITEMS* store, int from);

// The item count reached, or 0 when interrupted (call again to go on).
int BuildOutlineTree(CLIST* clist, HWND control, int allowYield);
// Before a range rebuild: the items the noted range touches go, the range grows over
// their regions, and the insertion index is noted.
void PrepareTreeRange(CLIST* clist, HWND control);
// After rows were inserted (delta > 0) or deleted (delta < 0) at row.
void AdjustTreeAfterEdit(CLIST* clist, HWND control, uint32_t row, int32_t delta);
// Around a re-layout of the text: rows become logical lines and back.
void TreeRowsToLines(CLIST* clist, HWND control);
void TreeLinesToRows(CLIST* clist, HWND control);
// The rows of the tree entry holding row (ClistEntryLineRange in tree mode).
void TreeEntryLineRange(CLIST* clist, uint32_t row, uint32_t* outFirst, uint32_t* outEnd, int* outFound,
                        int allDefinitions);
// The first kind-1 (function list) outline definition, or null.
const uint8_t* FunctionListDefinition(CLIST* clist);
