// Commands of the menus and keys that the window carries out itself: change case, insert
// file, the editor's help, arranging and minimising all editor windows, the folder
// history and its two folder shortcuts, and the numbers that are kept but do nothing.
// Each is a handler of the command table (window/CommandTable.h): 1, having set the
// window's last-command result.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 52: the ASCII letter at the caret, or every one of a stream selection, in the other case.
int ChangeCaseCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// 8: a file chosen in the open dialog (with its encoding) goes in at the caret, one undo step.
int InsertFileCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// 179: the editor's help file at its first topic; without one the user is told.
int HelpCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// 97-100: the visible editor windows one above the other, side by side, cascaded, tiled
// over the work area of the monitor this window stands on.
int ArrangeWindowsCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// 111: every editor window minimised.
int MinimizeAllCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// 1536-1544, 3073, 3084: the open dialog in a folder of the folder history, the macro
// folder or the settings folder; when nothing was opened the window keeps its folder.
int OpenFolderItemCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// 364: the convert commands as a popup at the caret (at the mouse while the right button
// is down); the one chosen runs.
int ConvertMenuCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// Numbers kept for old key assignments and macros that do nothing (88-90, 109, 201, 284-304).
int NothingCommand(EditorInstance* instance, uint16_t command, uint16_t* next);

// Where window k of n goes when arranged by command (97-100) in the work area; the caller
// places entry 0 (its own window) first. step: caption and frame height for the cascade.
// size: the window's size now, which the cascade keeps when it fits.
struct ArrangeCell {
  int x, y, cx, cy;
  int keepSize;   // cascade: only the position changes (cx, cy already cut to fit)
};
ArrangeCell ArrangeCellOf(int command, int k, int n, int left, int top, int width, int height, int step, int cx, int cy);
