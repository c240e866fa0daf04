// Which logical lines head a foldable range of rows, and which rows the range covers, by
// the rules that need nothing but the text: deeper-indented lines below a line, a
// conditional or region directive to its partner, and a paragraph after a blank line.
// The rules that need the colouring or the outline (comments, headlines, highlighted
// lines, brackets, the selection) are the window's.
#pragma once
#include <stdint.h>
#include "text/TextStore.h"

// Fold kinds; the same bits exclude a rule.
enum FoldKind : uint32_t {
  FOLD_SELECTION = 0x01,
  FOLD_INDENT = 0x02,
  FOLD_COMMENT = 0x04,
  FOLD_BRACKET = 0x08,
  FOLD_IFDEF = 0x10,
  FOLD_OUTLINE = 0x20,
  FOLD_NULLLINE = 0x40,
  FOLD_HIGHLIGHTLINE = 0x80,
};

// Display width of the leading blanks of row's text (tabs to the layout's tab stops, a
// full-width space two columns), skipping the first skipColumns columns; *blank is set
// when the whole logical line holds nothing else.
int LineIndentWidth(CText* text, uint32_t row, int skipColumns, int* blank);
// Directive class of the logical line at row: 1 if, 2 else/elif, 3 endif, 5 region,
// 6 endregion, 4 any other directive, 0 none.
int LineDirectiveClass(CText* text, uint32_t row);
// 1 when the logical line at row is folded: the first row of the next line is hidden.
int IsLineFolded(CText* text, uint32_t row);
// The kind bit of the first rule not in exclude by which the line at row heads a range
// ending before endLimit (a row, at most the row count), or 0. With first and last (both
// or neither), the rows to hide.
uint32_t TextFoldRange(CText* text, uint32_t row, uint32_t exclude, uint32_t endLimit, int skipColumns,
                       uint32_t* first, uint32_t* last);
