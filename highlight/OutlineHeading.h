// The outline heading pass: whether a logical line is a heading by the outline
// definitions of the file type ("TreeWord" entries), which definition matched it and
// where, its level by indentation, its title, and the pairs of definitions left open
// across lines. The pass driver runs it in its outline modes; its results are the
// outline fields of the line's COLOR_LINE.
#pragma once
#include <stdint.h>
#include "highlight/ColorRuns.h"

struct ColorView;

// Outline-definition option bits (the entry's second flag word) that the outline code reads.
enum : uint32_t {
  OUTLINE_REGEX = 0x1, OUTLINE_CASE = 0x2, OUTLINE_WHOLE_WORD = 0x4, OUTLINE_PAIR_END = 0x8,
  OUTLINE_NO_EXPANDER = 0x80, OUTLINE_EXPANDED = 0x100,
  OUTLINE_OPEN_PAIR_KEPT = 0x20,   // an open pair is not closed by a definition of equal or lower level
  OUTLINE_SKIP_COMMENTS = 0x1000,  // a match only inside a comment does not count
  OUTLINE_NOT_ENTRY = 0x4000, OUTLINE_COMPILED = 0x10000,
  OUTLINE_KEEP_BLANKS = 0x80000,
  OUTLINE_TEXT_MODE = 0xE00,        // what of the line the tree shows (0: by kind)
  OUTLINE_LINE_NUMBER = 0x4000000,  // the tree text starts with the line number
};
constexpr int OUTLINE_STACK_ENTRIES = 256;
// Kinds of an outline definition.
enum { OUTLINE_KIND_HIGHLIGHT = 0, OUTLINE_KIND_FUNCTION = 1, OUTLINE_KIND_STRING = 2, OUTLINE_KIND_LINE_TOP = 3,
       OUTLINE_KIND_SIGN = 4 };

// text: the line (its rows joined); exact and lower: the driver's copies (either may
// be null when no definition needs it); firstLength: the line's bytes; totalLength:
// with the next line when an expression spans lines. line->outlineTitle and
// line->outlineTitleSize (in: the buffer's size; out: the title's length) are the
// caller's; the open-pair stack carries over when the caller passes the same line
// record for consecutive lines.
void OutlineHeadingPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t firstLength,
                        int32_t totalLength, COLOR_LINE* line);
// 1 when the candidate replaces the kept one: there is none, it starts earlier, or it
// starts at the same place and is longer.
int PickOutlineCandidate(const uint8_t** bestDefinition, int32_t* bestPosition, int32_t* bestLength,
                         const uint8_t* definition, int32_t position, int32_t length);
// 1 when the definition does not skip comments, or a run of the line other than a
// comment or a disabled #ifdef part overlaps [position, position + length).
int OverlapsLiveRun(const uint8_t* definition, const COLOR_RUN* runs, int count, int32_t position, int32_t length);

// Fields of an outline definition (config/SettingsRecord.h gives the offsets).
int OutlineDefinitionKind(const uint8_t* definition);
int OutlineDefinitionLevel(const uint8_t* definition);
uint32_t OutlineDefinitionOptions(const uint8_t* definition);
int OutlineDefinitionRowOffset(const uint8_t* definition);   // signed
