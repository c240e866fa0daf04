// The two overlays a document keeps on its row table: folds, which take runs of rows out
// of view, and up to 15 colour-marker layers, sorted ranges in (logical line, byte offset)
// coordinates that move with inserted and deleted text and survive re-wraps.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "text/TextStore.h"

// FOLDINFO: 16 bytes, sorted by first hidden row. Only top-level folds are linked.
struct FOLDINFO {
  uint32_t firstRow;
  uint32_t lastRow;
  int32_t prevTop;   // -1 = none
  int32_t nextTop;
};
static_assert(sizeof(FOLDINFO) == 16, "FOLDINFO is 16 bytes");

struct FoldList {
  TextHost* instance;
  int32_t count;
  int32_t capacity;          // grown by 32
  void* handle;
  FOLDINFO* entries;
  uint32_t rebuilt;          // set to 1 whenever the links are rebuilt
  int32_t head;              // first top-level fold, -1 = none
  int32_t tail;
  // --- boundary
  CText* text;
};

void InitFoldList(FoldList* list, TextHost* instance);
void FreeFoldList(FoldList* list);
// The document's list, made on first use; null when memory ran out.
FoldList* TextFoldList(CText* text);
void FreeFoldList(CText* text);   // frees and forgets the document's list
int FoldInfoAdd(FoldList* list, uint32_t firstRow, uint32_t lastRow);   // 1, or 0 (message shown)
int32_t FoldInfoRemoveAt(FoldList* list, uint32_t row);   // first row of the last fold removed, -1
void RebuildFoldLinks(FoldList* list);
uint32_t SkipFoldedRows(FoldList* list, uint32_t row);
uint32_t FoldStartBefore(FoldList* list, uint32_t row);
uint32_t VisibleRowForward(FoldList* list, uint32_t row, int32_t n);
uint32_t FoldRowsBackward(FoldList* list, uint32_t row, int32_t n);
uint32_t VisibleRowForwardCountingLines(FoldList* list, uint32_t row, const RowEntry* rows, int32_t n, uint32_t* lines);
uint32_t VisibleRowBackwardCountingLines(FoldList* list, uint32_t row, const RowEntry* rows, int32_t n, uint32_t* lines);
int32_t VisibleRowDistance(FoldList* list, uint32_t fromRow, uint32_t toRow);
void ShiftFolds(FoldList* list, uint32_t row, int32_t delta);
void FoldsToLineNumbers(FoldList* list);
void FoldsFromLineNumbers(FoldList* list);
int PreprocessorFoldKind(CText* text, uint32_t row);

// COLORMARKER_INFO: 36 bytes. A half-open range [start, end) in (line, offset), then the
// five attribute words.
struct COLORMARKER_INFO {
  uint32_t startLine;
  uint32_t startOffset;
  uint32_t endLine;
  uint32_t endOffset;
  uint32_t color1;
  uint32_t color2;
  uint32_t style;
  uint32_t kind;             // low 4 bits: 1 split around inserted text, 2 removed instead of cut
  uint32_t user;
};
static_assert(sizeof(COLORMARKER_INFO) == 36, "COLORMARKER_INFO is 36 bytes");

enum { MARKER_KIND_SPLIT = 1, MARKER_KIND_REMOVE = 2, FOUND_ALL_LAYER = 13 };

struct ColorMarkerList {
  TextHost* instance;
  int32_t count;
  int32_t capacity;          // grown by 32
  int32_t cursor;            // index of the last lookup
  char* name;                // null for layers reached by number
  int32_t repaintSuspended;
  int32_t noMerge;
  void* handle;
  COLORMARKER_INFO* entries;
  // --- boundary
  CText* text;
  void (*repaintFromLine)(ColorMarkerList* list, uint32_t line);   // null: no repaint
};

// key: a layer number below 0x10000, or a name (internal text). Returns the layer number,
// 0 for none, -1 when the name has no layer and none was (or could be) made.
int GetMarkerLayer(CText* text, const char* key, int create);
int GetMarkerLayerByNumber(CText* text, int number, int create);
void UpdateMarkerLayerFlag(CText* text);
void InitColorMarkerList(ColorMarkerList* list, TextHost* instance);
void ColorMarkerListFree(ColorMarkerList* list);
int GrowColorMarkerList(ColorMarkerList* list);
void FreeAllMarkerLayers(CText* text);
int32_t ColorMarkerFind(ColorMarkerList* list, uint32_t line, uint32_t offset, int* comparison);
int32_t ColorMarkerAt(ColorMarkerList* list, uint32_t row, uint32_t column);
int ColorMarkerInsert(ColorMarkerList* list, const COLORMARKER_INFO* marker);
void ColorMarkerRemoveRange(ColorMarkerList* list, const COLORMARKER_INFO* range);
void RemoveMarkerAt(ColorMarkerList* list, int32_t index);
void RemoveMarkersById(ColorMarkerList* list, uint32_t user);
// Positions are rows and byte columns of the document after the edit (insert) or before
// it (delete): [row, column) .. [endRow, endColumn).
void ColorMarkersAfterInsert(ColorMarkerList* list, uint32_t row, uint32_t column, uint32_t endRow, uint32_t endColumn);
void ColorMarkersAfterDelete(ColorMarkerList* list, uint32_t row, uint32_t column, uint32_t endRow, uint32_t endColumn);
// The same in (line, offset) coordinates.
void ColorMarkersAfterInsertLC(ColorMarkerList* list, uint32_t line, uint32_t offset, uint32_t endLine, uint32_t endOffset);
void ColorMarkersAfterDeleteLC(ColorMarkerList* list, uint32_t line, uint32_t offset, uint32_t endLine, uint32_t endOffset);
void SetMarkerRepaintSuspended(ColorMarkerList* list, int flag);
void SuspendAllLayerRepaint(CText* text, int flag);
int AddColorMarkerFromMacro(CText* text, uint32_t color1, uint32_t color2, uint32_t style, uint32_t kind,
                            uint32_t user, const char* layerName, uint32_t startLine, uint32_t startOffset,
                            uint32_t endLine, uint32_t endOffset);
