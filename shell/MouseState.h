// What the mouse input, the editor timers and the line commands of one window keep
// between messages (EditorInstance::mouse).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/TimerIds.h"  // EditorTimerId

// The kinds of drag a press starts (MouseInputState::dragState).
enum MouseDragState {
  MOUSE_DRAG_NONE = 0,
  MOUSE_DRAG_WORDS = 1,        // after a double click: both ends snap to words
  MOUSE_DRAG_CHARACTERS = 2,
  MOUSE_DRAG_DIVIDER = 3,      // the divided view's boundary
  MOUSE_DRAG_TEXT = 4,         // the selected text is dragged out
  MOUSE_DRAG_LINES = 5,        // from the left margin, or Select line with the button down
  MOUSE_DRAG_RULER_FIRST = 6,  // 6-8 belong to the ruler and the box drag
  MOUSE_DRAG_BOX_MOVE = 8,
};

constexpr UINT kDragScrollMs = 30;
constexpr UINT kBoxDragScrollMs = 100;
constexpr int kDragScrollPixelsPerRow = 10;

struct MouseInputState {
  uint8_t dragActive;          // 0 none, 1 a drag, 2 a box drag, 3 a press that may become a text drag
  int32_t dragState;           // MouseDragState
  // The selection when the drag started: for a word drag the word clicked, for a line
  // drag the line; the character drag keeps only its first end.
  uint32_t anchorFirstRow, anchorLastRow;
  int32_t anchorFirstCol, anchorLastCol;
  POINT buttonDown;            // screen point of the press, x == INT_MAX when none
  POINT previousButtonDown;
  uint32_t lastDoubleClickTick;
  uint8_t tripleGuard;         // a double click happened: a third press may be a triple click
  uint8_t clickOnText;         // a plain click landed on text (the button-up may open a link there)
  uint8_t autoScroll;          // timer 1 runs
  uint8_t linkHintShown;       // the status bar's message part shows the link under the mouse
  POINT linkHintPoint;         // text point where that link was found
  uint8_t dragScrolling;       // the wheel scrolls while a drag runs
  uint8_t wheelFontChange;     // the next font-size command came from Ctrl+wheel
  POINT hoverPoint;
  uint8_t lineSelection;       // the caret keys extend by whole lines
  uint32_t lineAnchor;         // from this row
  uint8_t formRunning;         // Form or Unform runs (the status bar waits)
  UINT repeatKey;              // the key of the own key repeat
  UINT_PTR repeatTimer;        // 2 or 3 while it runs, else 0
  int32_t repeatHold;          // posts of the repeat are skipped while this is 1-12
  int32_t tickCount[3];        // timers 17, 18, 23: ticks since started
  int32_t updateEventValues[6];  // what the update event macro of timer 17 is handed
  uint32_t liveTimers[8];      // bit per id 0-255 started through StartEditorTimer and not stopped
  // Client point of the last move of a drag: the window holds the capture, so every move
  // of the pointer comes here and this is where it stands when timer 1 scrolls on.
  POINT dragPoint;
};
