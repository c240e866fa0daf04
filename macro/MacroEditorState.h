// The statements that act on the editor window directly: drawing and break switches,
// the selection's display, titles, encodings, tabs, folding, colour markers, undo groups,
// pages, words and lines, static variables, desktops, bookmarks and the like. What they
// change in the window goes through the host's window routines (MacroAction).
#pragma once
#include <stdint.h>

struct MACRO_RUN_STATE;

const uint8_t* ExecuteEditorStateStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
// menu, menuarray, mousemenu, mousemenuarray: a popup menu of the operands' texts; the
// chosen item's number (from 1) into the result word, 0 when cancelled.
const uint8_t* ExecuteMenuStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
