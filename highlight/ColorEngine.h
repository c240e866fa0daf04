// The colouring engine of a view: the pass driver that works out the runs of a
// logical line, the one-line cache the painter reads through, the lexer states kept
// in the row table, and the lookups by which other code reads colours back.
#pragma once
#include <stdint.h>
#include "highlight/ColorView.h"

// Modes of ComputeColorRuns: bit 0 asks for the language, found, word and link passes,
// bit 1 for the outline heading pass; 0 and 4 run every pass (4 never sets the
// no-hit bit of a line).
enum { COLOR_MODE_PAINT = 0, COLOR_MODE_LISTS = 1, COLOR_MODE_OUTLINE = 2, COLOR_MODE_OUTLINE_COLORS = 3,
       COLOR_MODE_LOOKUP = 4 };

// --- the pass driver ------------------------------------------------------------------------------
// Runs of the logical line holding row. cache null: the view's cache line already holds
// them. display, when given, receives a copy with the selection added. Returns the line
// to read, with the runs of row selected.
COLOR_LINE* ComputeColorRuns(ColorView* view, uint32_t row, COLOR_LINE* cache, COLOR_LINE* display, int mode);
// The painter's entry: the view's current line for row (recomputed only when row lies on
// another logical line than the cached one).
COLOR_LINE* ColorRunsForLine(ColorView* view, uint32_t row);
COLOR_LINE* ColorRunsNoSelection(ColorView* view, uint32_t row);
// State at the start of the next line.
uint32_t RunLanguagePass(ColorView* view, uint32_t firstRow, const char* text, int32_t length, COLOR_LINE* line);
// The class that continues past the end of row's logical line (after the line was coloured).
int ColorClassAtLineEnd(ColorView* view, uint32_t row, const COLOR_LINE* line);

// Modes 2 and 3 end with the outline heading pass (highlight/OutlineHeading.h) on the
// caller's line record.

// --- lexer states in the row table ---------------------------------------------------------------------
// State byte at the start of the logical line holding row; states from the nearest valid
// line up to that line become valid. 0 at once for a type without line states.
uint32_t UpdateLineStates(ColorView* view, uint32_t row);
// What the edit code runs after it changed the logical line holding row: the next
// line's state is recomputed; when it differs from the stored one (or is nested while
// open regions are kept) the states from there on are dropped. Returns 1 when the
// window must be repainted from there to its end.
int RecheckNextLineState(ColorView* view, uint32_t row);
void AllocRegionStacks(ColorView* view);
void FreeRegionStacks(ColorView* view);
// Frees both stacks' buffers and forgets the #ifdef pass's saved value; whoever drops
// every state (InvalidateHighlightState) calls this too.
void ResetRegionStacks(ColorView* view);
inline uint32_t RowStateByte(uint32_t flags) { return flags >> 24; }

// --- lookups on the view's current line ------------------------------------------------------------
int RunIndexAtColumn(ColorView* view, int32_t offset);
uint32_t ColorAtColumn(ColorView* view, int32_t offset);   // 0 when no run covers the offset
// Display column at which the painter starts drawing row from column (painter cursor set).
int AdvanceRunToColumn(ColorView* view, uint32_t row, int column);
// Move back to the first run of the area whose masked attribute equals that of run *k,
// across rows of the logical line; on a given line (null: the current one).
void ColorAreaStart(ColorView* view, uint32_t* row, int* k, uint32_t mask);
void ColorAreaStartIn(ColorView* view, COLOR_LINE* line, uint32_t* row, int* k, uint32_t mask);
// Move forward past the area's last run; returns with the row and the index after it.
void ColorAreaEnd(ColorView* view, uint32_t* row, int* k, uint32_t mask);
// The area's bytes from run *k on, zero-terminated in buffer (size bytes); returns the
// bytes copied. Bytes are copied as they stand in the text.
int CopyColorArea(ColorView* view, COLOR_LINE* line, uint32_t* row, int* k, char* buffer, int size, uint32_t mask);
