// The Jump dialog (Search > Jump..., Ctrl+J): a line, page or address typed by the user,
// where it leads, and the command that asks and moves the caret there.
#pragma once
#include <stdint.h>

struct EditorInstance;

// Dialog templates and items.
enum JumpDialogIds {
  IDD_JUMP_LINE = 175,        // line numbers only
  IDD_JUMP_LINE_OR_PAGE = 176,
  IDC_JUMP_LINE = 163,        // "Line No.:" (an address in binary mode)
  IDC_JUMP_LINE_LABEL = 162,
  IDC_JUMP_PAGE = 465,        // "Page No.:"
  IDC_JUMP_BY_LINE = 466,
  IDC_JUMP_BY_PAGE = 467,
};

// How the window counts what the user types.
struct JumpCount {
  uint32_t pageSize;    // lines per page; 0: no page numbers (always 0 in binary mode)
  int binary;           // the number is a hexadecimal address of 16-byte rows
  uint32_t current;     // the caret's line as the line numbers show it (1-based)
  uint32_t rangeBase;   // range edit counting from its range: the range's first line - 1
};

// The line (1-based) the text leads to, counted as pages when byPage; a leading "+" or "-"
// counts from the caret. 0 when the text holds no number. A target before the first line
// is the first line.
uint32_t JumpTargetFromText(const char* text, int byPage, const JumpCount& count);

// Command 34: asks for the target and moves the caret there ("Line not found" asks before
// the end of the file is taken). 1 when the caret moved, 0 when cancelled.
int ShowJumpDialog(EditorInstance* instance);
