// What printing needs of the editor window it prints: the window's macro (a batch print's
// result and its quiet run), the document laid out again for the printer's columns and
// back, the line-number column and the scroll bars after, the text window's painter (the
// screen pages of the print service) and its still picture while the window is lent, and
// the input method put aside around the print dialog. The window fills the record when the
// instance is made (window/WindowRooms.h) and the instance keeps it as `printHost`; every
// slot takes the instance. The program leaves no slot null.
#pragma once
#include <windows.h>

struct EditorInstance;
struct MACRO_RUN_STATE;
struct ViewPosition;

struct PrintWindowHost {
  // The window's macro run state, made on first use; null when memory ran out.
  MACRO_RUN_STATE* (*macroRun)(EditorInstance* instance);
  // The whole document wrapped again for the settings as they now stand (the print
  // scope's wrap column, or the window's own again).
  void (*reflowWholeDocument)(EditorInstance* instance);
  // The line-number column from the window width again (no re-wrap).
  void (*updateLineNumberWidth)(EditorInstance* instance);
  // The scroll bars' ranges and the horizontal bar as the document now stands.
  void (*updateScrollBars)(EditorInstance* instance);
  // The still picture of the text window that WM_PAINT copies while the window is lent;
  // 1 when taken. End gives the screen back and repaints it.
  int (*beginSnapshot)(EditorInstance* instance);
  void (*endSnapshot)(EditorInstance* instance);
  // The rows from the place's top row painted into dc from its y 0 over width x height px
  // (margin included, no ruler, no caret row), with the place's selection.
  void (*paintTextPicture)(EditorInstance* instance, HDC dc, const ViewPosition* place, int width, int height);
  // Around the print dialog: the input method's state kept and the input method closed;
  // then put back.
  void (*saveImeState)(EditorInstance* instance);
  void (*restoreImeState)(EditorInstance* instance);
};
