// Two features that look at the text around the caret: showing the string a search found
// at the caret (as a real selection, or as a caret widened over it), and bracket matching
// (the highlight of the bracket that pairs with the one at the caret, the jump to it, the
// jumps to the enclosing braces and between a markup start tag and its end tag).
//
// Brackets: ( ) < > [ ] { }, and in the Japanese code page the full-width pairs 0x8169 to
// 0x817A (an odd code opens, the even code after it closes: （）〔〕［］｛｝〈〉《》「」『』【】).
// Brackets in comments and strings (colour classes 3, 20 and 26) do not count, unless the
// match starts inside such an area: it then pairs only within areas of that class.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "highlight/ColorRuns.h"
#include "edit/Caret.h"

// Colour attributes the bracket and tag code reads, with the class names of the colour
// runs (CLASS_MASK, CLASS_COMMENT ...): tag classes run from CLASS_TAG to
// CLASS_TAG_ATTRIBUTE, a tag's "<" may be of class CLASS_SCRIPT, and RUN_LINK marks the
// areas JumpMarkedArea selects.

// Shows the string of the search state's found length that starts at the caret; returns
// the end column (0 when it only widened the caret).
uint32_t SelectFoundAtCaret(TextView* v);
// Found strings are shown as selections (SelectFound, the search state's flag, or no focus
// while no macro runs).
int FoundShownAsSelection(TextView* v);
// The caret after the selection or the focus changed: the found-string selection is kept
// or made again.
void UpdateCaretAfterSelection(TextView* v);

// The bracket code at a position (0 when none); the pair it belongs to is recorded.
uint32_t BracketPairAt(TextView* v, uint32_t row, int32_t col);
// Not on a bracket: one step left, and back when that is no bracket either.
void BracketAtOrBefore(TextView* v);
// The class at the caret when it is a comment or string class, else 0.
int LexerClassAt(TextView* v);
// The caret onto the partner of the recorded pair; 1 when found (the caret on it), 0 when
// not (the caret where the search stopped). nearOnly: at most a window height beyond the view.
int FindOpenBracket(TextView* v, int nearOnly);
int FindCloseBracket(TextView* v, int nearOnly);
// The pair highlight for a bracket at (row, col), when ActiveKakko is on; 1 when painted.
int HighlightMatchingBracket(TextView* v, uint32_t row, int32_t col);
void HighlightBracketAtCaret(TextView* v);
// The partner of an opening bracket at (row, col) outside comments and strings, searched
// without a limit; 1 with its place, 0 when there is no such bracket or partner. The caret
// stays where it is.
int MatchingCloseBracket(TextView* v, uint32_t row, int32_t col, uint32_t* outRow, int32_t* outCol);
// Commands. A missing partner shows "parenthesis not found." and the caret returns; no
// bracket at all beeps.
void JumpToMatchingBracket(TextView* v);
void JumpToBlockStart(TextView* v);
void JumpToBlockEnd(TextView* v);
// Between a start tag and its end tag (nested tags of the same name skipped, names compared
// without case); an empty-element tag does not jump.
void JumpToMatchingTag(TextView* v);
enum TagKind { TAG_START = 0, TAG_END = 1, TAG_EMPTY = 2 };
// The name of the tag whose "<" is before the caret (up to max - 1 characters of letters,
// digits, "-", "/", ":" and "_"), its kind; the caret is returned where it was.
int ReadTagName(TextView* v, char* buffer, int max, int* outKind);
// The caret to the next (previous) "<" of colour class 13; 0 when there is none.
int SeekTagStart(TextView* v, int backward);
