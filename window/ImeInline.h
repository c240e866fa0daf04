// The inline composition: the editor shows the input method's composition string itself
// instead of the input method's own window. In the environment's "True inline mode" the
// string goes into the text at the caret (and out again when the composition changes or
// ends); in "Normal inline mode", with the file type's "IME composition" colour on, it is
// drawn over the text. Either way small child windows of the text window, one per display
// row the composition covers, draw it with the underlines of its clauses; in vertical
// writing the rows are the text's columns, and the windows stand down them. The record is
// the inline part of ImeState (shell/ImeState.h).
#pragma once
#include <windows.h>
#include <imm.h>
#include <stdint.h>

struct EditorInstance;

constexpr int kImeCompositionUnits = 1024;   // the buffer; at most one less is read
constexpr int kImeClauseSlots = 1026;        // 4104 bytes of clause offsets
constexpr int kImeCompositionWindows = 16;

// The environment's input mode (ExEnv2 byte 2): 0 normal inline, 1 true inline, 2 the
// system's own composition window.
enum ImeInputMode { IME_INLINE_NORMAL = 0, IME_INLINE_TRUE = 1, IME_INLINE_NONE = 2 };
int ImeInputModeOf(EditorInstance* instance);

// Whether the window shows compositions itself.
int IsInlineCompositionOn(EditorInstance* instance);
// WM_IME_COMPOSITION while IsInlineCompositionOn: the composition read again from the input
// context, put into the text (true inline) and laid out in the composition windows.
void UpdateComposition(EditorInstance* instance);
// The composition windows go; a composition in the text leaves it (the caret back at its
// start and, unless keepCaret, placed again).
void EndInlineComposition(EditorInstance* instance, int keepCaret);
// 1 while composition windows stand.
int InlineCompositionShown(const EditorInstance* instance);

// Where the caret stands in a composition of `units` units whose input method cursor is
// `cursor`: after the run of units that share the cursor unit's attribute when that is
// not 0 (the clause being converted), else at the cursor.
int ImeCaretUnit(const uint8_t* attributes, int units, int cursor);

// The composition laid out over rows from (startX) in a text area [left, right): units
// of widths[i] px follow each other; a unit that would pass `right` begins a new row at
// `left`. unitLeft[i] gets each unit's x (unitLeft[units] the end of the last), rowFirst[k]
// the first unit of row k. At most maxRows rows; the units beyond stay out
// (*laidOut tells how many were laid out). The number of rows.
int LayOutCompositionRows(const int* widths, int units, int startX, int left, int right, int maxRows,
                          int32_t* unitLeft, int32_t* rowFirst, int* laidOut);

// The candidate list's form beside the target clause's first character, whose cell runs
// from x0 to x1 along the row whose top is `top` (row coordinates): excluded is the cell
// made 2 px taller. In vertical writing (extent: the axis of the turn, else -1) the point
// and the cell are turned to the window's coordinates.
CANDIDATEFORM ImeTargetCandidateForm(int x0, int x1, int top, int pitch, int extent);

// The underline kinds of a composition attribute (drawn 2 px above a window's bottom).
enum ImeUnderline { IME_LINE_DOTTED = 0, IME_LINE_THICK = 1, IME_LINE_THIN = 2, IME_LINE_RED = 3, IME_LINE_BLUE = 4,
                    IME_LINE_GREEN = 5 };
int ImeUnderlineOf(uint8_t attribute);

// What a test library loaded into a running editor reads of the inline composition
// (EditorImeInline, exported by the program): read on the library's thread while the
// window's thread waits in a sent message.
struct ImeInlineInfo {
  LONG active, inText, windowCount, compositionUnits;
  LONG startRow, startCol, endRow, endCol, caretRow, caretCol;
  RECT windows[kImeCompositionWindows];   // text-window client px
  LONG invisible[kImeCompositionWindows];
  LONG rowUnits;                          // the inline start's row (the caret's without one), as UTF-16
  WCHAR row[256];
  LONG vertical;                          // the view writes vertically
  LONG textExtent;                        // the axis rows are turned about (client px)
};
extern "C" int EditorImeInline(ImeInlineInfo* out);
// The view is written vertically: the composition and its window turn with it.
int ImeVerticalWriting(const EditorInstance* instance);
