// Range edit: the window limited to some lines of its document, the lines of a selection or
// the entry of the function list around the caret. The rows outside stay in the document;
// the caret and every edit keep inside, and the painter dims them (or, with "RangeEdit"
// bit 17, leaves them out and keeps the view from scrolling above the range).
//
// The state word (client.rangeEditState): 0 off; bit 31 set when the range was made from
// a selection; the low bits count nested block ranges. The rows live in
// instance->rangeEditRows, which the caret host points at; RangeEditFollowRows copies
// them to where the rest of the window reads them.
#pragma once
#include <stdint.h>

struct EditorInstance;

constexpr uint32_t kRangeEditFromSelection = 0x80000000u;
constexpr uint32_t kRangeEditScrollToStart = 0x20000;   // "RangeEdit" bit 17

// enter 1: limit the window to the selected lines (bit 31) or, without a selection, to the
// lines of the function-list entry around the caret, at least the caret's line (one more
// nesting level); a range that
// would be the whole text leaves range edit off. enter 0: drop bit 31, else one level; at
// level 0 the whole document is back, else the block around the caret is taken again.
void SetRangeEdit(EditorInstance* instance, int enter);
// With "RangeEdit" bit 17 and range edit on, a view standing above the range scrolls down
// to its first row (the visible rows between them; folded ones not counted).
void ScrollToRangeStart(EditorInstance* instance);
// Range edit switched off for a moment (release 0: the state word and the rows' switch kept
// in *held, the window reads no range) and back as it was (release 1).
void HoldRangeEdit(EditorInstance* instance, int32_t held[2], int release);
// A block range (no selection's) taken again around the caret at the same level, after an
// edit moved the lines it held.
void RetakeRangeEdit(EditorInstance* instance);
// After edits moved the range's last row: the window's and the painter's copies follow.
void RangeEditFollowRows(EditorInstance* instance);
