// Small commands of the editor window whose handlers are short and independent: word
// selection and word copy, the fast caret moves, font size steps, the second line
// deletion, the found-string highlight switch, the tag-file generator, the version check,
// the clipboard-history popup of the resident process, IME word registration and the
// About box.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct TarnwickSharedMem;

// The next size in tenths of a point for Big font (bigger) or Small font: half points
// below 15 pt, whole points above, never below 5 pt nor past 72 pt.
int StepFontTenths(int tenths, int bigger);
// Rows a fast caret move takes with so many visible rows.
int FastCaretRows(int visibleRows);
// Digit class of the line-number margin and the width in characters of the numbers (0
// when line numbers are off); see UpdateLineNumberMargin.
int LineNumberDigitClass(uint32_t lines);
int LineNumberMarginChars(uint32_t lines, int pageNumbers);
// Multi-column mode switched: a count above 1 is kept negated (off), a negated one comes
// back, 0 and 1 become two columns.
int ToggledColumnCount(int columns);
// The popup of the encoding command: reload encodings, line ends, BOM, with the command
// names (the user's own titles from names, when given).
HMENU BuildEncodingMenu(const TarnwickSharedMem* names);
// The selection (or the caret's line) widened to whole logical lines, within the range
// edit's rows and before the end mark; the caret at its end. 0 when nothing is selected.
// With multiRange and a multiple selection, every range is widened instead (overlapping
// ones join); the number of ranges then.
int SelectWholeLines(EditorInstance* instance, int multiRange);
// The piece of row's logical line at offset (after the leading blanks with afterIndent)
// replaced by the text as one undo step, what the outline pane's in-place headline edit
// does. 1, or 0 when nothing was changed.
int ReplaceInLine(EditorInstance* instance, uint32_t row, int32_t offset, int32_t length, const char* text,
                  int32_t textLength, int afterIndent);
void SelectWord(EditorInstance* instance);
// The focus to the next (backwards: previous) of the text window and the shown panes.
void SwitchPaneFocus(EditorInstance* instance, int backwards);
void CopyWord(EditorInstance* instance, int count);
// 1 when the command is one of them.
int RunSmallCommand(EditorInstance* instance, uint16_t command);
// The dispatcher's entry for the window's own commands: these small ones, the colour
// markers (markers/ColourMarkers.h) and folding (window/Folding.h). 1 when it took it.
int RunWindowCoreCommand(EditorInstance* instance, uint16_t command);
