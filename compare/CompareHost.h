// What the file compare and the window pick need of the editor window: its commands (the
// pick's "&Open..." runs the open command), the menu's look of the window list's rows, the
// window's tag jump for the help button, and the caret that a difference found gives back
// to a browsing window. The window fills the record when the instance is made
// (window/WindowRooms.h) and the instance keeps it as `compareHost`; every slot takes the
// instance. The program leaves no slot null.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct TAGJUMP_HOST;

struct CompareHost {
  // Runs a command as a menu item runs it.
  void (*executeCommand)(EditorInstance* instance, uint16_t command);
  // WM_DRAWITEM of an owner-drawn item of the Window menu's list (its id and data as the
  // menu gives them): 1 when it was drawn.
  int (*drawMenuItem)(EditorInstance* instance, const DRAWITEMSTRUCT* draw);
  // The window's tag jump (made on first use); null when it cannot be made.
  TAGJUMP_HOST* (*tagJump)(EditorInstance* instance);
  // Browsing without a caret holds the free cursor (on 1); on 0 the setting comes back.
  void (*forceFreeCursor)(EditorInstance* instance, int on);
  // The text window's caret is made and shown (nothing in browse mode).
  void (*showWindowCaret)(EditorInstance* instance);
};
