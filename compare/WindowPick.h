// Picking another editor window: the "Window list", "Compare file" and "Scroll link"
// dialogs (templates 172, 148 and 192), which share one procedure and one row painter,
// and the scroll link, whose partner is picked by itself when only one other editor is
// open, else from the list.
#pragma once
#include <windows.h>

struct EditorInstance;

enum PickDialogTemplate : int {
  PICK_DIALOG_WINDOW_LIST = 172,
  PICK_DIALOG_COMPARE = 148,
  PICK_DIALOG_SCROLL_LINK = 192,
};
// What the dialog lists: every window (the own one selected), or the others to pick a
// partner from (the compare's form that always asks is the same list).
enum PickMode : int { PICK_WINDOW_LIST = 0, PICK_PARTNER = 1, PICK_COMPARE_ALWAYS = 2 };
// What the dialog ends with besides a window.
constexpr INT_PTR PICK_CANCELLED = 0;
constexpr INT_PTR PICK_OPEN_FILE = -1;   // "&Open..." or the last, empty row

// Runs the dialog; the frame chosen, or null. "&Open..." (and OK without a window) runs
// the open command instead.
HWND RunWindowPickDialog(EditorInstance* instance, int templateId, int pickMode);
// The shared dialog procedure (lParam of WM_INITDIALOG: {instance, pick mode}).
struct PickDialogRequest {
  EditorInstance* instance;
  int pickMode;
};
INT_PTR CALLBACK WindowListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A list-box subclass: "1" .. "9" select the first to ninth item, "0" the tenth, when that
// item is not the list's last (empty) one.
LRESULT CALLBACK DigitSelectListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// Command 165: unlinks a linked window; else links the view with the other editor's
// (asked for when there are not exactly two editors, or always with alwaysAsk).
void ScrollLinkCommand(EditorInstance* instance, int alwaysAsk);
// The macro statement: null ends the link, the frame of another editor links with it,
// and `automatic` takes the only other editor (or asks).
void ScrollLinkWith(EditorInstance* instance, HWND frame, int automatic);
// 1 while the view scrolls together with another editor's.
int IsScrollLinked(EditorInstance* instance);
// The frame of the linked editor, or null.
HWND ScrollLinkPartner(EditorInstance* instance);
