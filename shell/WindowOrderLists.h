// The two window orders of the shared block as operations on the block (the caller holds
// the block's small lock), and the window's own moves in them: the frames most recently
// activated first, and the frames in stacking order with the topmost ones first. A list
// takes a window only while it holds at most 510 entries; a listed window is always moved.
#pragma once
#include <stdint.h>
#include <windows.h>

struct EditorInstance;
struct TarnwickShareMem2ex;

void OrdersNoteActivated(TarnwickShareMem2ex* s, uint64_t frame, bool topmost);
// A window that stands now: it heads both orders unless the activation list holds it
// already (it was activated while its start ran on, and windows activated after it stand
// before it); 1 when it was entered.
int OrdersNoteStarted(TarnwickShareMem2ex* s, uint64_t frame, bool topmost);
void OrdersRemove(TarnwickShareMem2ex* s, uint64_t frame);
// The frame to the end of its section of the stacking order (the topmost section grows).
void OrdersMoveToBack(TarnwickShareMem2ex* s, uint64_t frame, bool topmost);
// The frame now stands directly behind `behind` on the screen: in the activation order it
// follows `behind` (the end when that is not listed); in the stacking order it follows
// `behind` too, or, topmost, goes to the end of the topmost section. Nothing when exactly
// one of the two is topmost (the system kept them apart).
void OrdersPlaceBehind(TarnwickShareMem2ex* s, uint64_t frame, bool topmost, uint64_t behind, bool behindTopmost);
// The entries before and after frame in the stacking order, round its ends, of those
// usable(entry) accepts; an unlisted frame stands after the topmost section. 0 for none.
struct OrderNeighbours {
  uint64_t previous, next;
};
OrderNeighbours OrdersStackingNeighbours(const TarnwickShareMem2ex* s, uint64_t frame,
                                         bool (*usable)(uint64_t entry, void* context), void* context);

// MoveWindowToBackOfOrder: the own frame to the back of the stacking order.
void MoveWindowToBackOfOrder(EditorInstance* instance);
// NoteWindowPlacedBehind: the orders follow a z-order change that put `window` directly
// behind `behind` (frames of editor windows; a tab's common frame decides topmost).
void NoteWindowPlacedBehind(EditorInstance* instance, HWND window, HWND behind);
// NeighboursInStackingOrder: the own frame's neighbours in the shared stacking order,
// windows that are gone left out, and minimized ones unless includeMinimized.
void NeighboursInStackingOrder(EditorInstance* instance, HWND* previous, HWND* next, bool includeMinimized);
