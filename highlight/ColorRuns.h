// The colour runs of one logical line: an ordered array of runs that cut the line
// into byte ranges, each with a colour class and attribute flags. Every pass writes
// into a line only through the overlay operations here, which decide by a fixed
// priority which class wins where ranges overlap; the painter then selects the runs
// of one display row (its "window") and walks them by display column.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ColorView;
struct CText;

// Colour classes (low 6 bits of an attribute).
enum ColorClass : int {
  CLASS_NORMAL = 0, CLASS_LINE_NUMBER = 1, CLASS_LINE_NUMBER_EDITED = 2, CLASS_COMMENT = 3,
  CLASS_HIGHLIGHT1 = 4, CLASS_ESPECIALLY1 = 5, CLASS_LINE_HIGHLIGHT1 = 6, CLASS_HIGHLIGHT2 = 7,
  CLASS_ESPECIALLY2 = 8, CLASS_LINE_HIGHLIGHT2 = 9, CLASS_MARKED_LINE = 10, CLASS_URL = 11,
  CLASS_MAIL = 12, CLASS_TAG = 13, CLASS_TAG_ELEMENT = 14, CLASS_TAG_ATTRIBUTE = 15,
  CLASS_EOF = 16, CLASS_SELECTION = 17, CLASS_TAB = 18, CLASS_SPACE = 19, CLASS_STRING = 20,
  CLASS_FILE_NAME = 21, CLASS_HIGHLIGHT3 = 22, CLASS_HIGHLIGHT4 = 23, CLASS_PARENTHESIS = 24,
  CLASS_SCRIPT = 25, CLASS_IFDEF_DISABLED = 26, CLASS_FOUND = 27, CLASS_UNNAMED = 28,
  CLASS_HIGHLIGHT5 = 29, CLASS_HIGHLIGHT6 = 30, CLASS_HIGHLIGHT7 = 31, CLASS_HIGHLIGHT8 = 32,
  CLASS_ESPECIALLY3 = 33, CLASS_ESPECIALLY4 = 34, CLASS_LINE_HIGHLIGHT3 = 35, CLASS_LINE_HIGHLIGHT4 = 36,
  CLASS_NUMBER = 37,
  CLASS_NONE = 16,   // the line class when no line highlight fills the row
};
constexpr uint32_t CLASS_MASK = 0x3F;
extern const uint8_t g_abColorPriority[64];

// Attribute flags (bits 6-23).
enum : uint32_t {
  RUN_FULL_SPACE = 0x40, RUN_HALF_SPACE = 0x80, RUN_SELECTED = 0x100, RUN_CONTROL = 0x200,
  RUN_LINK = 0x400, RUN_LINK_FILE = 0x800, RUN_LINK_MAIL = 0x1000, RUN_TAB = 0x4000,
  RUN_SEARCH_RANGE = 0x8000, RUN_FOUND = 0x10000, RUN_OUTSIDE_RANGE_EDIT = 0x40000,
  RUN_MARKER = 0x80000, RUN_POINT_MARKER = 0x100000, RUN_DOUBLE_BYTE = 0x200000,
  RUN_ZERO_WIDTH = 0x400000, RUN_EDGE = 0x800000,
};

// COLOR_RUN: 16 bytes.
//   OFFSET SIZE MEANING
//   0      4    start: byte offset of the run in the logical line
//   4      2    row start: offset in the display row last selected (SelectRowRuns)
//   6      2    unused
//   8      4    attribute: class in bits 0-5, flags
//   12     1    class whose colour entry gives the text colour
//   13     1    class that gives the background
//   14     1    class that gives the font style
//   15     1    marker slot (with RUN_MARKER or RUN_POINT_MARKER)
struct COLOR_RUN {
  int32_t start;
  int16_t rowStart;
  uint16_t unused;
  uint32_t attribute;
  uint8_t textClass;
  uint8_t backClass;
  uint8_t styleClass;
  uint8_t markerSlot;
};
static_assert(sizeof(COLOR_RUN) == 16, "a colour run is 16 bytes");

constexpr int32_t ROW_END_OPEN = 0x7FFFFFFF;   // row end of the last row of a logical line
constexpr int MARKER_SLOTS = 256;

// One logical line's runs. runs[count] is the end run; its start is the line length.
// The head (everything before markerRefs) is what InitColorLine clears.
struct COLOR_LINE {
  ColorView* owner;           // whose colours and settings the operations read (may be null)
  HLOCAL runBlock;            // movable, locked while it exists; null until the first growth
  int32_t capacity;           // runs the block holds besides its spare slot
  const char* text;           // the line as the passes see it; valid during the computation only
  int32_t length;
  COLOR_RUN* runs;
  int32_t count;
  uint32_t lineClass;         // CLASS_NONE when no line highlight
  uint32_t afterClass;        // paints the area right of the row's text
  uint32_t savedAfterClass;
  int32_t painterByte;        // AdvanceRunToColumn
  int32_t painterColumn;
  int32_t painterRun;
  COLOR_RUN* rowRuns;         // the selected row's window: rowRuns[0 .. rowRunCount]
  int32_t rowRunCount;
  uint32_t incomingAttribute;
  int32_t indentColumns;
  int32_t endClass;           // class of the last AddColorRange that reached the line end
  int32_t languageEndClass;
  uint8_t pointMarkerAtEnd, pointMarkerSlot;
  uint8_t markerContinues, markerContinuesSlot;
  uint8_t selectionContinues;
  int32_t resetLength;
  int32_t rowStart, rowEnd;   // SetRowBounds
  uint32_t combiningSplit;
  // outline heading results (kept for the outline builder)
  const uint8_t* outlineDefinition;
  int16_t outlineLevel;
  int32_t outlinePosition;
  uint32_t outlineLength;
  char* outlineTitle;
  int32_t outlineTitleSize;
  const uint8_t** outlineStack;   // 2048 bytes: up to 256 open pair ends
  uint16_t outlineDepth;
  uint8_t hasFoundRun;
  uint64_t markerRefs[MARKER_SLOTS];   // low: (layer << 24) | index; high: a second marker
};

// --- the run array -------------------------------------------------------------------------
void InitColorLine(COLOR_LINE* line);
void FreeColorLine(COLOR_LINE* line);
void ResetColorLine(COLOR_LINE* line, ColorView* owner, int32_t length);
// 1 when count + 3 runs fit (growing when needed); 0 after the out-of-memory handling.
int EnsureRunCapacity(COLOR_LINE* line);
int AddColorRange(COLOR_LINE* line, int cls, int32_t begin, int32_t end);
int AddRunFlags(COLOR_LINE* line, uint32_t flags, int32_t begin, int32_t end);
int AddMarkerRange(COLOR_LINE* line, uint32_t flags, int32_t begin, int32_t end, int slot);
int AddLineHighlight(COLOR_LINE* line, int wordAttribute);
int AddWordColor(COLOR_LINE* line, int32_t begin, int32_t end, int wordAttribute);
// The class a highlight word's attribute byte stands for (line highlight when bit 2).
int WordAttributeClass(int wordAttribute, int asLineHighlight);
uint32_t CopyColorLine(const COLOR_LINE* src, COLOR_LINE* dst);
void SetRowBounds(COLOR_LINE* line, CText* text, uint32_t row);
void SelectRowRuns(COLOR_LINE* line, int32_t rowStart, int32_t rowEnd, int returnMarkHidden);
// Index in the selected row's window of the run whose row start <= offset < the next
// run's row start, or -1.
int RunIndexAtOffset(const COLOR_LINE* line, int32_t offset);

// Set once when run memory ran out: from then on every line is one Normal run.
extern int g_fHighlightDisabled;

// Consistency of a line: runs ordered by start, within [0, length], the end run at the
// reset length, the window inside the array. Null when consistent, else what is wrong.
const char* CheckColorLine(const COLOR_LINE* line);
