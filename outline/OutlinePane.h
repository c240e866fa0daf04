// The outline pane ("TW32OUTLINE"): beside the text of an editor window it shows the
// list the function-list code builds for the document (function list, highlight list
// or the outline tree), docked at one side of the text area in the frame's docked-bar
// list or floating as a tool window. A small caption carries a grip, a menu button and
// a close button; a 3-pixel splitter faces the text. Its settings live under "Outline".
//
// Keeping the list current: edits note their rows, timer 11 of the text window runs the
// rebuild only after a tick without a key press, a long rebuild is done in slices, and
// the list follows the caret.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "lists/Clist.h"

struct EditorInstance;

enum OutlinePlacement : int32_t {
  OUTLINE_LEFT = 0, OUTLINE_RIGHT = 1, OUTLINE_TOP = 2, OUTLINE_BOTTOM = 3, OUTLINE_FLOATING = 4, OUTLINE_HIDDEN = 5,
};

// Commands of the pane's menus.
enum OutlinePaneCommands : int {
  OPC_FLOAT = 7102, OPC_SEARCH = 7119, OPC_SELECT = 7121, OPC_FUNCTION_LIST = 7122, OPC_HIGHLIGHT_LIST = 7124,
  OPC_LEFT = 7131, OPC_RIGHT = 7132, OPC_TOP = 7133, OPC_BOTTOM = 7134, OPC_CLOSE = 7141, OPC_COPY = 7142,
  OPC_CUT = 7143, OPC_PASTE = 7144, OPC_TREE = 7152, OPC_TREE_GROUPING = 7153, OPC_REFRESH = 7166,
  OPC_EXPAND_AT_SHOW = 7197, OPC_RANGE_EDIT_IN = 7500, OPC_RANGE_EDIT_OUT = 7501,
};

struct OUTLINE_PANE {
  EditorInstance* instance;
  HWND window;
  HWND list;                     // the list control inside the pane
  HFONT listFont;
  int32_t ownFont;               // the list font was made here (not the stock GUI font)
  int32_t proportionalFont;      // the font creation found the list font proportional
  HFONT treeFonts[3];            // a vertical tree's half-size, upright and rotated fonts (or listFont)
  int32_t placement;             // OutlinePlacement
  int32_t placementRead;         // as last read from the settings
  int32_t cx, cy;                // docked width (left, right) and height (top, bottom)
  int32_t xFloat, yFloat, cxFloat, cyFloat;   // negative sizes: maximised
  int32_t placing;               // the program moves the floating window itself
  int32_t frontWaits;            // OUTLINE_TIMER_FRONT ticks so far
  uint8_t expandAtShow, jumpOption, noTreeDrag;   // "Detail" bits 1, 2, 3
  DWORD refreshTick;             // when the last refresh began
  int32_t lineHeight;            // headline-bar line height ("a" + 8; 20 before a measure)
  char headline[260];
  uint8_t headlineFrozen;
  // Refresh state.
  int32_t listValid, busy, updatePending, timerArmed, settle, restore, countBefore;
  int32_t heldOut;               // kept out of the docked-bar list while shown or hidden
  int32_t captionHeight;
  int32_t docked;                // entered in the docked-bar list
  CLIST clist;                   // owned: made with the pane window, freed with it
};

// The window's pane part, made on first use (null when memory ran out).
OUTLINE_PANE* WindowOutlinePane(EditorInstance* instance);
void FreeWindowOutlinePane(EditorInstance* instance);

void LoadOutlineSettings(OUTLINE_PANE* pane);
void SaveOutlineSettings(OUTLINE_PANE* pane);
void LoadOutlineDetail(OUTLINE_PANE* pane);
void SaveOutlineDetail(OUTLINE_PANE* pane);
void CreateOutlinePane(OUTLINE_PANE* pane, HWND frame);
void DestroyOutlinePane(OUTLINE_PANE* pane);
// Places a docked pane and its list in the frame (the frame's layout calls it).
void LayoutOutlinePane(OUTLINE_PANE* pane);
void SetOutlinePlacement(OUTLINE_PANE* pane, int placement);
void OutlinePaneCommand(OUTLINE_PANE* pane, int command);
LRESULT CALLBACK OutlinePaneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The frame's layout: a window whose file type keeps the outline gets its pane (a start
// that read the option, a document of another type); nothing else changes here.
void EnsureOutlinePane(EditorInstance* instance);
// Command 338: the pane on or off.
void ToggleOutlinePane(EditorInstance* instance);
// The pane exists as the option says (made, shown or removed); the frame is laid out.
void ApplyOutlinePane(EditorInstance* instance);

// --- refresh and synchronisation ---------------------------------------------------------------------
int ScheduleOutlineUpdate(OUTLINE_PANE* pane, int atOnce);
void CancelOutlineUpdate(OUTLINE_PANE* pane);
void RefreshOutline(OUTLINE_PANE* pane, int rebuild, int interruptible);
void RefreshOutlineNow(OUTLINE_PANE* pane);
void SyncOutlineSelection(OUTLINE_PANE* pane);
void JumpToOutlineEntry(OUTLINE_PANE* pane, int select);
void NoteOutlineChange(OUTLINE_PANE* pane, int32_t firstRow, int32_t lastRow);
void NoteOutlineRowsShifted(OUTLINE_PANE* pane, uint32_t row, int32_t count);
void NoteOutlineBeforeReflow(OUTLINE_PANE* pane);
void NoteOutlineAfterReflow(OUTLINE_PANE* pane);
int GetOutlineEntryRange(OUTLINE_PANE* pane, uint32_t row, uint32_t* start, uint32_t* end);
// A tick of timer 11 of the text window; a key press in the text window.
void OutlineTimerTick(EditorInstance* instance);
void OutlineKeyPressed(EditorInstance* instance);
// After an edit (rows around the caret) and after the caret moved.
void OutlineAfterEdit(EditorInstance* instance);
void OutlineCaretMoved(EditorInstance* instance);
// The pane's part of the bar context menus (kinds 5 and 6); null without a pane.
HMENU BuildOutlinePaneMenu(EditorInstance* instance, int kind);
// One floating pane is in sight across the editor windows: a window coming forward puts
// its own where the shown one stands (or at the stored place) and hides the others'.
void PlaceFloatingOutlinePane(OUTLINE_PANE* pane);
void ShowFloatingOutlinePane(EditorInstance* instance, int shown);
// The editor's top window was activated (active 1) or deactivated for other (null when
// that window is another process's): a floating pane's caption is drawn in the same look.
void OutlineTopActivated(EditorInstance* instance, int active, HWND other);
// The outline definitions of the live settings are about to be replaced: the headings
// (which point into them) are dropped and the list is built again later.
void ResetOutlineTrees(EditorInstance* instance);
// Item 7197 of the pane's and the headline bar's menus: "Detail" bit 1 flipped in the
// store (with or without a pane), the pane and the bar's toggle repainted.
void ToggleOutlineExpandAtShow(EditorInstance* instance);
// The search's found strings changed (changed) or their highlighting went on or off (on):
// a list that shows found strings is built again, a tree's found marks follow.
void OutlineFoundChanged(EditorInstance* instance, int changed, int on);
// WMX_OUTLINE_SETTINGS_CHANGED from another window: placementChanged 1, the pane's
// placement and sizes were stored anew; 0, a file type's list flags were.
void OutlineSettingsChanged(EditorInstance* instance, int placementChanged);
// The headline text of the pane, and its freeze (the headline bar reads them).
const char* OutlineHeadlineText(EditorInstance* instance);
