// The passes that follow the language pass, in the driver's order: found strings and
// highlight words, links and numbers, then the marks and the overlays of the view.
// Each returns nonzero when it coloured something (the mark and overlay passes: 0
// only when a run operation failed). Positions are offsets from the line's text.
#pragma once
#include <stdint.h>
#include "highlight/ColorRuns.h"

struct ColorView;

// exact: zero-terminated copy of the line; lower: the same with ASCII letters lowered.
int FoundStringPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t length,
                    COLOR_LINE* line);
int HighlightWordPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t length,
                      COLOR_LINE* line);

enum LinkKind { LINK_MAIL = 0, LINK_URL = 1, LINK_FILE = 2 };
int UrlPass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line);
int MailPass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line);
int FileNamePass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line);
int NumberPass(ColorView* view, const char* text, int32_t length, COLOR_LINE* line);
int CustomLinkPass(ColorView* view, const char* text, const char* exact, const char* lower, int32_t length,
                   COLOR_LINE* line, int kind, int matchCase, int anyPosition);
// The custom pass of a kind when its pattern is switched on (CustomEUF), else the built-in one.
int LinkPassOfKind(ColorView* view, int kind, const char* text, const char* exact, const char* lower, int32_t length,
                   COLOR_LINE* line);

int SpacePass(ColorView* view, const char* text, const char* end, COLOR_LINE* line);
int TabControlPass(ColorView* view, const char* text, const char* end, COLOR_LINE* line, int proportional);
int ColorMarkerPass(ColorView* view, uint32_t firstRow, uint32_t endRow, COLOR_LINE* line);
int SelectionPass(ColorView* view, uint32_t firstRow, uint32_t endRow, const char* text, const char* end,
                  COLOR_LINE* line);
int RangePass(ColorView* view, uint32_t firstRow, const char* text, const char* end, COLOR_LINE* line);

// The link passes the window's settings switch on (URLs, mail addresses, file names,
// built in or custom), run over any text of n bytes into line (reset to n bytes here).
// Returns 1 when a link was coloured. Without a language pass the link rule
// ("links only inside strings / comments") finds no string or comment.
int LinkPassesOnText(ColorView* view, const char* bytes, int32_t n, COLOR_LINE* line);

// The additional search rule judged on a line's own runs: 1 when a run overlapping
// [column, column + length) rejects the match (rule word: bits 16-21 the targets, bit
// 22 "only" mode, bit 23 on).
int CheckAdditionalRuleInLine(const COLOR_LINE* line, int32_t column, int32_t length, uint32_t ruleWord);
// The rule targets of a class (1 normal, 2 comment, 4 disabled #ifdef, 8 script, 16 string, 32 tag).
uint32_t RuleTargetsOfClass(int cls);
