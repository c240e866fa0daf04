// Replace all: every match of the search in the document or the range is replaced in
// one run, with the "All Replace" progress box that can stop it or speed it up, and the
// closing count. Also the "Replace ?" prompt's commands, run by the prompt bar.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

// A grep's load mode runs the loop over each loaded file with its result writer set in
// SEARCH_STATE::grepWriter: every match's logical line goes to matched (line numbers
// from 1), or, with unmatchLines, every line without a match goes to unmatched (rows
// [firstRow, rowLimit), the first being line firstLine) and the matches are skipped.
struct GrepLineWriter {
  void* context;
  uint8_t unmatchLines;
  uint8_t listOnly;            // the matches are listed and nothing is replaced
  uint8_t onePerLine;          // one matched call per logical line
  int32_t lastLine;            // the line of the last matched call (the loop keeps it)
  void (*matched)(GrepLineWriter* writer, int line);
  void (*unmatched)(GrepLineWriter* writer, uint32_t firstRow, uint32_t rowLimit, int firstLine);
};

// 0 after a compile error, else the loop's result. fast: no progress count and
// off-screen drawing from the start.
int ReplaceAllCommand(SEARCH_STATE* state, int fast, int countBefore, int interactive);
// A replace all that the window before this one handed on with "Link to next" (message
// 1155 with bit 31): it goes on here from the top, counting on from countBefore, without
// the prompt (the user chose all), and stops when the next window is where it began.
int ContinueHandedOverReplaceAll(SEARCH_STATE* state, int countBefore);
// The number of replacements (counting from countBefore), -1 when stopped, -2 when the
// document may not be edited. quiet suppresses the closing report; grepProgress stands
// for the loop's own progress box.
int ReplaceAllLoop(SEARCH_STATE* state, int countBefore, int interactive, int quiet, HWND grepProgress);
// The prompt bar (through the host); its result, 155 for replace all.
int RunReplacePrompt(SEARCH_STATE* state);

// The commands of the "Replace ?" prompt: the answer is 0 while the prompt stays, else the
// code that ends it (2 cancel, 155 replace all, 240 after a replace, 1 or 142 when a step
// found nothing).
int ReplacePromptCommand(SEARCH_STATE* state, HWND prompt, int command);
// The button texts of the prompt for its layout and the direction (1 forward).
void LabelReplacePrompt(HWND prompt, int layout, int direction);

// The "All Replace" box (dialog 196): its procedure (lParam of the creation: the state),
// the message pump the loop calls after each replacement (1 when the run must stop), and
// fast mode when "Speed up" was pressed.
INT_PTR CALLBACK ReplaceAllProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int PumpReplaceAll(SEARCH_STATE* state);
// Posts again, in their order, the commands and close requests a run kept back.
void ReleaseHeldMessages(SEARCH_STATE* state);
void SpeedUpReplaceAll(SEARCH_STATE* state);
