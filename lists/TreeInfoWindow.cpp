// The window of the tree control: a list-box window whose procedure is replaced for
// good (the list box's own never runs). It answers the list-box messages the list code
// and the bookmark code drive it with, moves the selection by keys, type-ahead and the
// mouse, expands and collapses, scrolls, drags outline sections, and tells its parent
// about keys, expansion, double clicks and right clicks with the notifications a tree
// view or a list view would send.
#include "lists/TreeInfo.h"

#include <string.h>
#include "lists/Clist.h"
#include "highlight/ColorView.h"
#include "lists/OutlineTree.h"
#include "platform/CheckedAlloc.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"

namespace {

// The buffer is 100 bytes: at 98 characters the terminating zero lands on index 98, and the next
// character starts a new text.
constexpr int kTypeAheadMax = 98;
// Milliseconds, counted from the last character typed, so slow but steady typing keeps adding to
// one text.
constexpr DWORD kTypeAheadPause = 1000;
// The distance has to be exceeded on one axis: a move of 10 leaves the press a click, a move of 11
// starts the drag.
constexpr int kDragThreshold = 10;
constexpr int kTextMax = 4015;

struct TypeAhead {
  char text[100];
  int length;
  DWORD tick;
};
// One text serves every tree window of the process, so typing that goes on within the pause in
// another tree adds to the same text.
TypeAhead g_typed = {};

struct DragState {
  int state;                     // 0 idle, 1 armed, 2 dragging
  POINT start;
  // The index the section would be dropped at, the item count for a spot after the last item, or
  // -1 where no drop is allowed.
  int drop;
};
DragState g_drag = {0, {0, 0}, -1};

// Registered when the first tree is created. It is zero before that, which is also the value of
// WM_NULL, so the dispatcher tests it for zero as well.
UINT g_wheelMessage = 0;

// A parent that answers TVN_ITEMEXPANDING with non-zero has the input repeated once (it
// fills the item's children meanwhile); answering non-zero to the repeat as well would
// repeat it without end, so the repeat that is refused again ends there.
int64_t g_repeatingFor = -1;

// A bound tree mirrors a CLIST and keeps that list's selection and expansion in step; an unbound
// one is driven by its parent and reports to it through notifications.
bool Bound(const TreeInfoCtrl* s) { return s->list != nullptr; }

TREEINFO_ITEM* Selected(TreeInfoCtrl* s) { return TreeItem(s, TreeInfoSlotAt(s, s->selection)); }

// The grouped tree's window, or null. In the grouped tree itself otherWindow points back at the
// primary, so without the isLinked test the two would forward messages to each other without end.
HWND Grouping(TreeInfoCtrl* s) { return !s->isLinked ? s->otherWindow : nullptr; }

// Goes through the window procedure, so that OnSelect scrolls, repaints, tells the parent and
// updates the other tree. Writing s->selection directly skips all of that.
void Select(HWND window, int index) { SendMessageW(window, WMX_TREE_SELECT, static_cast<WPARAM>(index), 0); }

// Slots are stable positions in the item pool, while indexes count items in order. Messages carry
// indexes and the item links carry slots, so a slot is converted here before it is sent.
void SelectSlot(TreeInfoCtrl* s, HWND window, int64_t slot) {
  if (slot >= 0) Select(window, TreeInfoIndexOf(s, slot));
}

bool AccessibilityOn(TreeInfoCtrl* s) { return Bound(s) ? true : s->accessible != nullptr; }

void AccEvents(TreeInfoCtrl* s, HWND window) {
  if (!AccessibilityOn(s) || s->selection < 0) return;
  // Accessibility child ids start at 1 because 0 means the control itself, so the item at index 0
  // is announced as child 1.
  LateNotifyWinEvent(EVENT_OBJECT_SELECTION, window, OBJID_CLIENT, s->selection + 1);
  if (GetFocus() == window) LateNotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, s->selection + 1);
}

// The send is synchronous and the parent's answer is returned, 0 if there is no parent. hItem
// carries the slot number, not a pointer, so slot 0 arrives as a null handle.
LRESULT NotifyTree(TreeInfoCtrl* s, HWND window, UINT code, int action, int64_t slot) {
  HWND parent = GetParent(window);
  if (!parent) return 0;
  NMTREEVIEWW n = {};
  n.hdr.hwndFrom = window;
  n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
  n.hdr.code = code;
  n.action = static_cast<UINT>(action);
  n.itemNew.hItem = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(slot));
  if (TREEINFO_ITEM* it = TreeItem(s, slot)) n.itemNew.lParam = reinterpret_cast<LPARAM>(it->userData);
  return SendMessageW(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

LRESULT NotifyPlain(HWND window, UINT code) {
  HWND parent = GetParent(window);
  if (!parent) return 0;
  NMHDR n = {window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), code};
  return SendMessageW(parent, WM_NOTIFY, n.idFrom, reinterpret_cast<LPARAM>(&n));
}

// With the map display on, an item without children may be toggled too; noExpander rules it out in
// either case.
bool MayExpand(TreeInfoCtrl* s, int64_t slot) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  return it && !it->noExpander && (TreeInfoMapDisplay(s) || TreeInfoHasChildren(s, slot));
}

// Collapse or expand with the notifications of an unbound tree. -1: the parent asked to
// have the input repeated (the expansion did not happen).
int Toggle(TreeInfoCtrl* s, HWND window, int64_t slot, int expand) {
  if (!Bound(s)) {
    // Only an expansion can be held up: a non-zero answer to a collapse is ignored. The first
    // refusal returns -1 and the caller repeats the input with g_repeatingFor set to this slot; a
    // second refusal then returns 0, which reads as no change.
    if (NotifyTree(s, window, TVN_ITEMEXPANDINGW, expand ? TVE_EXPAND : TVE_COLLAPSE, slot) && expand)
      return g_repeatingFor == slot ? 0 : -1;
  }
  const int changed = expand ? TreeInfoExpand(s, window, slot, 0) : TreeInfoCollapse(s, window, slot, 0);
  if (!Bound(s)) NotifyTree(s, window, TVN_ITEMEXPANDEDW, expand ? TVE_EXPAND : TVE_COLLAPSE, slot);
  return changed;
}

void ScrollIntoView(TreeInfoCtrl* s, HWND window) { TreeInfoEnsureVisible(s, window, 0, 0); }

// While bulkUpdate is set, OnSelect sends no LBN_SELCHANGE, so a selection made by the list code
// is not taken for a pick by the user. A grouped tree hands over the primary's window. The result
// is 0 in every case, so callers can return it as their message answer.
int Sync(TreeInfoCtrl* s, HWND window) {
  if (!Bound(s)) return 0;
  s->list->bulkUpdate = 1;
  SyncClistSelection(s->list, s->isLinked && s->otherWindow ? s->otherWindow : window);
  s->list->bulkUpdate = 0;
  return 0;
}

// Both states have to say the key is up: the asynchronous one tells the present, the other one the
// state as of the message being handled.
bool KeyReleased(UINT key) { return !(GetAsyncKeyState(static_cast<int>(key)) & 0x8000) && !(GetKeyState(static_cast<int>(key)) & 0x8000); }

// Queued repeats of an arrow key run on after the key is released; they are dropped.
bool StaleRepeat(LPARAM lParam, UINT key) { return (lParam & (1 << 30)) && KeyReleased(key); }

// The parent has used up the key, so the character already translated from it must not reach
// OnChar and start a type-ahead.
void DropQueuedChars(HWND window) {
  MSG m;
  for (UINT kind : {static_cast<UINT>(WM_CHAR), static_cast<UINT>(WM_SYSCHAR)}) {
    if (PeekMessageW(&m, window, kind, kind, PM_REMOVE | PM_NOYIELD)) continue;
  }
  if (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) PostQuitMessage(static_cast<int>(m.wParam));
}

// The parent is asked first and sees the key as it was pressed, before any mapping for vertical
// text. From the point where inKeyHandling is set, each return has to clear it first, including
// those that leave early from inside the switch.
LRESULT OnKeyDown(TreeInfoCtrl* s, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(window);
  NMLVKEYDOWN n = {};
  n.hdr.hwndFrom = window;
  n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
  n.hdr.code = LVN_KEYDOWN;
  n.wVKey = static_cast<WORD>(wParam);
  if (parent && SendMessageW(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n))) {
    DropQueuedChars(window);
    return 0;
  }
  // Alt combinations are reported to the parent but never move the selection.
  if (message == WM_SYSKEYDOWN) return DefWindowProcA(window, message, wParam, lParam);
  const int before = s->selection;
  s->inKeyHandling = 1;
  UINT key = static_cast<UINT>(wParam);
  // In vertical text the arrows point along other axes, so the key is mapped to its horizontal
  // meaning here and the switch below needs to know one layout only.
  if (s->vertical) key = TateMapTreeKey(key);
  // With nothing selected, an arrow first selects item 0, so that the selection read below is a
  // real slot. This has to come before sel is taken.
  if ((key == VK_DOWN || key == VK_UP) && s->selection < 0 && s->count > 0) {
    Select(window, 0);
    InvalidateRect(window, nullptr, FALSE);
  }
  const int64_t sel = TreeInfoSlotAt(s, s->selection);
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool moved = false;
  switch (key) {
    case VK_PRIOR: {
      // The first press goes to the top item of the page. If that one is selected already, the
      // view scrolls until it is the bottom row and the new top item is taken: with y 400, height
      // 20 and a client height of 300, the view is asked to go to 120, which shows 120 to 420.
      int64_t p = TreeInfoFirstOnPage(s, window);
      if (p >= 0 && p != sel) {
        SelectSlot(s, window, p);
      } else if (p >= 0) {
        TreeInfoComputePositions(s, p);
        TreeInfoScrollTo(s, window, s->items[p].y + s->items[p].height - s->clientHeight);
        SelectSlot(s, window, TreeInfoFirstOnPage(s, window));
      }
      moved = true;
      break;
    }
    case VK_NEXT: {
      // The mirror of page up: an item already selected at the bottom becomes the top row, so one
      // item stays in sight as a landmark between two pages.
      int64_t l = TreeInfoLastOnPage(s, window);
      if (l >= 0 && l != sel) {
        SelectSlot(s, window, l);
      } else if (l >= 0) {
        TreeInfoComputePositions(s, l);
        TreeInfoScrollTo(s, window, s->items[l].y);
        SelectSlot(s, window, TreeInfoLastOnPage(s, window));
      }
      moved = true;
      break;
    }
    case VK_END:
      // The tail is taken whatever its kind as long as it is visible; otherwise the walk goes back
      // to the nearest visible heading or group. If no item fits, the selection stays. Home does
      // the same from the head.
      for (int64_t k = s->tail; k >= 0; k = s->items[k].prev)
        if (s->items[k].visible && (k == s->tail || s->items[k].kind == TREE_HEADING || s->items[k].kind == TREE_GROUP)) {
          SelectSlot(s, window, k);
          break;
        }
      moved = true;
      break;
    case VK_HOME:
      for (int64_t k = s->head; k >= 0; k = s->items[k].next)
        if (s->items[k].visible && (k == s->head || s->items[k].kind == TREE_HEADING || s->items[k].kind == TREE_GROUP)) {
          SelectSlot(s, window, k);
          break;
        }
      moved = true;
      break;
    case VK_LEFT:
      // Ctrl with the arrow scrolls sideways and leaves selection and expansion alone.
      if (ctrl) {
        s->inKeyHandling = 0;
        SendMessageW(window, WM_COMMAND, TREE_CMD_SCROLL_LEFT, 0);
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (sel >= 0) {
        // Left collapses first and climbs second: if the toggle reports no change, or the item may
        // not be toggled, the selection goes to the parent item. Repeated presses therefore walk
        // up to the top level.
        if (MayExpand(s, sel) && Toggle(s, window, sel, 0) > 0) {
          ScrollIntoView(s, window);
        } else {
          int64_t p = TreeInfoParentItem(s, sel, 0);
          if (p >= 0) SelectSlot(s, window, p);
        }
        TreeInfoEnsureVisible(s, window, 0, 0);
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        s->inKeyHandling = 0;
        SendMessageW(window, WM_COMMAND, TREE_CMD_SCROLL_RIGHT, 0);
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (sel >= 0) {
        int changed = 0;
        // An item that is already expanded skips the toggle, so changed stays 0 and Right steps to
        // its first child instead.
        if (MayExpand(s, sel) && !s->items[sel].expanded) {
          changed = Toggle(s, window, sel, 1);
          if (changed < 0) {
            // The parent filled the item's children meanwhile; the key runs again.
            s->inKeyHandling = 0;
            // The send is synchronous, so the mark is needed only while it runs. The parent sees
            // LVN_KEYDOWN a second time as well, and if it refuses the expansion again, Toggle
            // answers 0 and the key goes on to the first child.
            g_repeatingFor = sel;
            const LRESULT r = SendMessageW(window, message, wParam, lParam);
            g_repeatingFor = -1;
            return r;
          }
        }
        if (changed > 0) {
          ScrollIntoView(s, window);
        } else {
          int64_t c = TreeInfoFirstChild(s, sel, 0);
          if (c >= 0) SelectSlot(s, window, c);
        }
        TreeInfoEnsureVisible(s, window, 0, 0);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      // The key as pressed is tested, not the mapped one, because the keyboard state belongs to
      // the physical key.
      if (StaleRepeat(lParam, static_cast<UINT>(wParam))) {
        s->inKeyHandling = 0;
        return DefWindowProcA(window, message, wParam, lParam);
      }
      const int64_t cur = TreeInfoSlotAt(s, s->selection);
      int64_t to = key == VK_UP ? TreeInfoPrevItem(s, cur, 0) : TreeInfoNextItem(s, cur, 0, 0);
      if (to >= 0) SelectSlot(s, window, to);
      TreeInfoEnsureVisible(s, window, 4, key);
      // Painted at once: WM_PAINT waits until the queue is empty, and a held arrow key would keep
      // it from appearing between the steps.
      UpdateWindow(window);
      moved = true;
      break;
    }
    default:
      break;
  }
  if (moved) AccEvents(s, window);
  if (s->selection != before) TreeInfoTipForSelection(s, window);
  s->inKeyHandling = 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Compares ASCII letters without regard to case and other bytes exactly. Only the shorter of the
// two lengths is compared, so "abc" typed matches an item "ab"; an item with no text never
// matches.
bool TextMatches(const char* text, int length, const char* typed, int typedLength) {
  if (length <= 0) return false;
  const int n = length < typedLength ? length : typedLength;
  for (int i = 0; i < n; ++i) {
    char a = text[i], b = typed[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// With two or more characters the selected item is tried again, as it may still fit the longer
// text; with one the search starts after it, so the same letter moves on. With 10 items and item 4
// selected, one letter tries 5 to 9 and then 0 to 3.
int FindTyped(TreeInfoCtrl* s) {
  const int start = g_typed.length >= 2 ? s->selection : s->selection + 1;
  char text[kTextMax + 1];
  for (int pass = 0; pass < 2; ++pass) {
    const int from = pass == 0 ? start : 0, to = pass == 0 ? s->count : s->selection;
    for (int i = from; i < to; ++i) {
      int64_t k = TreeInfoSlotAt(s, i);
      int n = TreeInfoGetItemText(s, k, text, sizeof text);
      if (TextMatches(text, n, g_typed.text, g_typed.length)) return i;
    }
  }
  return -1;
}

LRESULT OnChar(TreeInfoCtrl* s, HWND window, WPARAM ch) {
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps to zero.
  if (now - g_typed.tick < kTypeAheadPause && g_typed.length < kTypeAheadMax) {
    g_typed.text[g_typed.length++] = static_cast<char>(ch);
  } else {
    g_typed.text[0] = static_cast<char>(ch);
    g_typed.length = 1;
  }
  g_typed.text[g_typed.length] = 0;
  g_typed.tick = now;
  // The character is kept even when nothing is selected, but no search is made.
  if (s->selection < 0) return 0;
  // If the longer text finds nothing, the last character is tried alone. Typing "s" twice quickly
  // gives "ss"; if no item fits, "s" is searched from the item after the selection, which steps
  // through the items with that letter. The second round has length 1, so the loop ends there.
  for (;;) {
    int found = FindTyped(s);
    if (found >= 0) {
      SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      TreeInfoEnsureVisible(s, window, 4, 0);
      TreeInfoTipForSelection(s, window);
      return 0;
    }
    if (g_typed.length < 2) return 0;
    g_typed.text[0] = static_cast<char>(ch);
    g_typed.length = 1;
    g_typed.text[1] = 0;
  }
}

POINT LogicalPoint(TreeInfoCtrl* s, LPARAM lParam) {
  // The casts to short keep the sign: while the mouse is captured, a point left of the window
  // arrives as 0xFFFB and has to become -5, not 65531.
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (s->vertical && s->converter) p = TateFromDevicePoint(s->converter, p);
  return p;
}

// May be called at any time and does nothing when no drag is on, so focus loss, button release,
// capture loss and destruction all use it.
void EndDrag(TreeInfoCtrl* s, HWND window) {
  if (g_drag.state == 0) return;
  // Drawing the mark a second time at the same place removes it, so it has to be called with the
  // index it was last drawn at.
  if (g_drag.state == 2) DrawDropMark(s, window, g_drag.drop);
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED, which
  // calls this again; the zero state makes that call return at once.
  g_drag.state = 0;
  if (GetCapture() == window) ReleaseCapture();
}

// The grouped tree is a child of the primary tree, so its owner is one window further up.
HWND OwnerParent(TreeInfoCtrl* s, HWND window) {
  HWND parent = GetParent(window);
  if (s->isLinked && parent) parent = GetParent(parent);
  return parent;
}

bool ParentIsOutlinePane(TreeInfoCtrl* s, HWND window) {
  HWND parent = OwnerParent(s, window);
  char name[32] = "";
  return parent && GetClassNameA(parent, name, sizeof name) && lstrcmpiA(name, "TW32OUTLINE") == 0;
}

// A click into the outline pane's list of an editor that is not in front only brings the
// editor forward, unless the window's option says such a click acts. The frame is
// inactive when the click asks for the activation; where a window manager activates the
// frame on the press before the program reads it, the frame became active no earlier than
// the press was made.
bool ActivationClick(TreeInfoCtrl* s, HWND window, bool activatedByThePress) {
  if (!Bound(s) || GetFocus() == window || !s->list->host || s->list->inListWindow || !ParentIsOutlinePane(s, window))
    return false;
  ListHost* h = s->list->host;
  // The option is reached through a pointer because it is the program's live setting; without the
  // pointer the click counts as one that only activates.
  if (h->clickThrough && *h->clickThrough) return false;
  if (activatedByThePress)
    return h->activatedAt && *h->activatedAt && static_cast<LONG>(GetMessageTime() - *h->activatedAt) <= 0;
  return ListFrame(h) && GetActiveWindow() != GetAncestor(ListFrame(h), GA_ROOT);
}

LRESULT OnButtonDown(TreeInfoCtrl* s, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Has to run before SetFocus, since ActivationClick answers false once this window has the
  // focus. The flag may also be set already by WM_MOUSEACTIVATE, which arrives ahead of the press.
  if (message == WM_LBUTTONDOWN && ActivationClick(s, window, true)) s->swallowClick = 1;
  SetFocus(window);
  // The click is used up here, after the focus was taken: the window comes forward, but selection,
  // expansion and drag stay untouched. The flag holds for one click.
  if (s->swallowClick) {
    s->swallowClick = 0;
    return 0;
  }
  if (Bound(s)) s->list->mousePick = 0;
  s->clicked = 0;
  const POINT p = LogicalPoint(s, lParam);
  int onBox = 0, hasBox = 0;
  RECT textRect;
  int index = TreeInfoHitTest(s, window, p, &onBox, &hasBox, &textRect, 0, 0);
  // The expander box has no context menu of its own, so a right click on it counts as a miss.
  if (message == WM_RBUTTONDOWN && onBox) index = -1;
  if (index >= 0) {
    s->clicked = 1;
    if (Bound(s)) s->list->mousePick = 1;
    // In an unbound tree a right click leaves the selection alone and only notes the item in
    // contextItem, which the button release clears after the parent was told.
    if (message != WM_RBUTTONDOWN || Bound(s)) {
      s->selection = -1;   // the click always counts as a change
      Select(window, index);
      AccEvents(s, window);
    } else {
      s->contextItem = index;
    }
    RemoveTreeTip(0);
    const int64_t slot = TreeInfoSlotAt(s, index);
    const bool dbl = message == WM_LBUTTONDBLCLK && !onBox;
    // A single click toggles only on the expander box; a double click toggles on the text,
    // provided the item has a box.
    if ((message == WM_LBUTTONDOWN && onBox) || (dbl && hasBox)) {
      if (dbl) {
        if (!Bound(s)) {
          NotifyPlain(window, NM_DBLCLK);
          return 0;
        }
        // In the outline pane a double click toggles without asking. Elsewhere a bound tree asks
        // its parent, and only a non-zero answer lets the toggle go on.
        if (!ParentIsOutlinePane(s, window) && !NotifyPlain(window, NM_DBLCLK)) return 0;
      }
      TREEINFO_ITEM* it = TreeItem(s, slot);
      if (it && !it->noExpander) {
        int r = Toggle(s, window, slot, !it->expanded);
        if (r < 0) {
          // The whole click runs again, hit test included, since the parent may have added
          // children meanwhile. The mark makes a second refusal end as no change.
          g_repeatingFor = slot;
          const LRESULT again = SendMessageW(window, message, wParam, lParam);
          g_repeatingFor = -1;
          return again;
        }
        TreeInfoEnsureVisible(s, window, 0, 0);
      }
    } else if (dbl) {
      NotifyPlain(window, NM_DBLCLK);
      return 0;
    } else if (message == WM_LBUTTONDOWN && Bound(s) && ParentIsOutlinePane(s, window) && !s->vertical &&
               !(s->list->flags & CL_TREE_GROUPING) && s->list->host && !ListState(s->list->host, LIST_TREE_DRAG_OFF) &&
               !(s->list->host->documentReadOnly && s->list->host->documentReadOnly(s->list->host))) {
      // Only armed: the press stays an ordinary click until OnMouseMove sees it pass the
      // threshold. The capture keeps the moves coming when the pointer leaves the window.
      g_drag.state = 1;
      // Kept in logical coordinates, as the points in OnMouseMove are, so the threshold works the
      // same with vertical text.
      g_drag.start = p;
      g_drag.drop = -1;
      SetCapture(window);
    }
  }
  if (message == WM_RBUTTONDOWN) TreeInfoRepaintNow(s, window);
  return 0;
}

LRESULT OnMouseMove(TreeInfoCtrl* s, HWND window, LPARAM lParam) {
  const POINT p = LogicalPoint(s, lParam);
  if (g_drag.state == 0) {
    int onBox = 0, hasBox = 0;
    RECT r;
    int index = TreeInfoHitTest(s, window, p, &onBox, &hasBox, &r, 1, 0);
    TREEINFO_ITEM* it = TreeItem(s, TreeInfoSlotAt(s, index));
    // A tip is shown only for text cut off by the right edge. With a client width of 200, text
    // from 150 to 260 gets one; text from 210 to 300 lies wholly outside and gets none.
    if (index >= 0 && it && !onBox && !it->separator && r.right > s->clientWidth && r.left < s->clientWidth) {
      const bool sel = index == s->selection, focused = GetFocus() == window;
      UINT state = sel ? ODS_SELECTED | (focused ? ODS_FOCUS : 0) : 0;
      ShowTreeTip(window, &r, TreeInfoSlotAt(s, index), state, !(sel && focused), 1);
    } else {
      RemoveTreeTip(1);
    }
    return 0;
  }
  if (g_drag.state == 1) {
    // Once the threshold is passed, control falls through, so the same move already shows the
    // first mark and cursor.
    if (abs(p.x - g_drag.start.x) > kDragThreshold || abs(p.y - g_drag.start.y) > kDragThreshold) g_drag.state = 2;
    else return 0;
  }
  // The old mark has to go before drop takes its new value, otherwise the place it was drawn at is
  // lost and it stays on the screen.
  DrawDropMark(s, window, g_drag.drop);
  int index = TreeInfoHitTest(s, window, p, nullptr, nullptr, nullptr, 0, 1);
  const TREEINFO_ITEM* sel = Selected(s);
  if (index < 0) {
    g_drag.drop = -1;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_NO)));
  } else if (index >= s->count) {
    g_drag.drop = s->count;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  } else {
    const TREEINFO_ITEM* t = TreeItem(s, TreeInfoSlotAt(s, index));
    // A section may not be dropped at an item deeper than itself: one of level 2 can go to items
    // of level 1 or 2 but not to one of level 3. Both the level and the effective level have to
    // agree.
    if (sel && t && t->level <= sel->level && t->effectiveLevel <= sel->effectiveLevel) {
      g_drag.drop = index;
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    } else {
      g_drag.drop = -1;
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_NO)));
    }
  }
  DrawDropMark(s, window, g_drag.drop);
  return 0;
}

LRESULT OnWheel(TreeInfoCtrl* s, HWND window, int delta) {
  POINT cursor;
  GetCursorPos(&cursor);
  // Wheel messages go to the window with the focus, wherever the pointer is, so the tree scrolls
  // only when the pointer is over it and not over a child window.
  if (ChildWindowFromScreenPoint(window, cursor) != window) return 0;
  // Stands if the system setting cannot be read.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == 0) return 0;
  int n = 0;
  if (lines != WHEEL_PAGESCROLL) {
    // With 3 lines per notch, a delta of 120 gives 3 rows and 240 gives 6. A fine wheel sending 30
    // would give 0 and is raised to 1, so it still moves; 0 is left to mean a whole page below.
    n = static_cast<int>(lines) * abs(delta) / WHEEL_DELTA;
    if (n < 1) n = 1;
  }
  if (delta <= 0) {
    if (n > 0) TreeInfoScrollTo(s, window, s->scrollY + n * s->rowHeight);
    else SendMessageW(window, WM_VSCROLL, SB_PAGEDOWN, 0);
  } else {
    if (n > 0) TreeInfoScrollTo(s, window, s->scrollY - n * s->rowHeight);
    else SendMessageW(window, WM_VSCROLL, SB_PAGEUP, 0);
  }
  RemoveTreeTip(0);
  return 0;
}

LRESULT OnScroll(TreeInfoCtrl* s, HWND window, UINT message, WPARAM wParam) {
  RemoveTreeTip(0);
  // Vertical text exchanges the roles of the two bars. Message and request are mapped before the
  // bar is chosen, so everything after works on logical axes.
  if (s->vertical) TateMapTreeScroll(&message, &wParam);
  SCROLLINFO info = {sizeof info, SIF_ALL};
  const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
  GetTreeScrollInfo(s, window, bar, &info);
  const int page = static_cast<int>(info.nPage);
  if (message == WM_VSCROLL) {
    int y = s->scrollY;
    switch (LOWORD(wParam)) {
      case SB_LINEUP: y -= s->rowHeight; break;
      case SB_LINEDOWN: y += s->rowHeight; break;
      // A page step is one row short of the page, so a row of the old view stays in sight: with a
      // page of 300 and rows of 20 the view moves by 280.
      case SB_PAGEUP: y += s->rowHeight - page; break;
      case SB_PAGEDOWN: y += page - s->rowHeight; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: y = info.nMax >= 65536 ? info.nTrackPos : static_cast<short>(HIWORD(wParam)); break;
      case SB_TOP: y = 0; break;
      case SB_BOTTOM: y = info.nMax - page; break;
      default: return 0;
    }
    TreeInfoScrollTo(s, window, y);
    return 0;
  }
  int x = s->scrollX;
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: x -= s->charWidth; break;
    case SB_LINERIGHT: x += s->charWidth; break;
    case SB_PAGELEFT: x += s->charWidth - page; break;
    case SB_PAGERIGHT: x += page - s->charWidth; break;
    case SB_THUMBTRACK: x = info.nTrackPos; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = info.nMax - page; break;
    default: return 0;
  }
  // The order of the two limits matters: when the content is narrower than the page, nMax - page
  // is negative, and the second test brings the result back to 0.
  if (x > info.nMax - page) x = info.nMax - page;
  if (x < 0) x = 0;
  s->scrollX = x;
  TreeInfoUpdateScrollBars(s, window);
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

// Expansion to a level: 7180 everything, 7181-7184 levels 1-4 (0 collapses all).
void ExpandToLevel(TreeInfoCtrl* s, HWND window, int id) {
  // TREE_CMD_LEVEL_1 gives 0. An id two above it gives 2, which expands items of effective level 0
  // and 1 and collapses the deeper ones. For TREE_CMD_LEVEL_ALL the value is negative and only the
  // test of the id decides.
  const int level = id - TREE_CMD_LEVEL_1;
  // Group records live in the primary window's pool, also when the grouped tree runs the command.
  uint8_t* pool = s->windowRecord ? (s->windowRecord->primary ? s->windowRecord->primary->pool : s->windowRecord->pool)
                                  : nullptr;
  for (int64_t k = s->head; k >= 0; k = s->items[k].next) {
    TREEINFO_ITEM& it = s->items[k];
    if (it.kind != TREE_HEADING && it.kind != TREE_GROUP) continue;
    // Items without an expander stay expanded, because the user would have no box to open them
    // with.
    it.expanded = (id == TREE_CMD_LEVEL_ALL || it.effectiveLevel < level || it.noExpander) ? 1 : 0;
    if (s->linked && it.counterpart >= 0) s->linked->items[it.counterpart].expanded = it.expanded;
    // The outline keeps its own copy of the state, from which TreeInfoSyncFromOutline restores the
    // tree after a rebuild. The grouped tree is left out because its indexes follow another order
    // than the outline's.
    if (Bound(s) && !s->isLinked) SetOutlineItemExpanded(s->list, TreeInfoIndexOf(s, k), it.expanded);
    if (it.kind == TREE_GROUP)
      if (TreeGroupRecord* g = TreeGroupAt(pool, it.groupName)) g->expanded = level != 0;
  }
  // Layout runs only after all flags are set, and starts from the top-level items, as the
  // visibility of a child depends on the ancestors above it.
  for (int64_t k = s->head; k >= 0; k = s->items[k].next) {
    TREEINFO_ITEM& it = s->items[k];
    if ((it.kind == TREE_HEADING || it.kind == TREE_GROUP) && (it.parent < 0 || it.effectiveLevel == 0))
      TreeInfoRelayoutFrom(s, k);
  }
  s->positionsValid = 0;
  // The selected item may be hidden now, so the selection is dropped. In an unbound tree, where
  // Sync does nothing, it stays at -1.
  s->selection = -1;
  s->scrollX = s->scrollY = s->topIndex = 0;
  TreeInfoUpdateScrollBars(s, window);
  InvalidateRect(window, nullptr, FALSE);
  Sync(s, window);
}

// Expands the item and its twin in the other tree, so both show the same state. counterpart is a
// slot in the linked tree's pool, not an index.
void ExpandBoth(TreeInfoCtrl* s, HWND window, int64_t k) {
  TreeInfoExpand(s, window, k, 1);
  const int64_t c = s->items[k].counterpart;
  if (s->linked && c >= 0) TreeInfoExpand(s->linked, s->otherWindow, c, 1);
}

// The tree as indented text on the clipboard: one TAB per level, every item shown or not.
void CopyTreeText(TreeInfoCtrl* s, HWND window) {
  if (s->count == 0) return;
  if (Bound(s) && s->list->host && s->list->host->specialEditMode) return;
  // Starts at 1 for the terminating zero. The first pass only adds up sizes: a heading of
  // effective level 2 with 5 characters needs 2 tabs, 5 units and CR LF, which makes 9. The second
  // pass writes, so both have to skip the same items and fetch the same text.
  uint32_t units = 1;
  char buffer[4100];
  WCHAR wide[4100];
  for (int pass = 0; pass < 2; ++pass) {
    WCHAR* out = nullptr;
    if (pass == 1) {
      out = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, units * sizeof(WCHAR)));
      if (!out) return;
    }
    uint32_t at = 0;
    for (int64_t k = s->head; k >= 0; k = s->items[k].next) {
      const TREEINFO_ITEM& it = s->items[k];
      if (it.kind != TREE_HEADING && it.kind != TREE_GROUP) continue;
      // Passed by address together with n, so both are set afresh for each item.
      int size = sizeof buffer, n = 0;
      const char* text;
      const WCHAR* w;
      TreeInfoGetDisplayText(s, k, buffer, &size, &text, wide, &n, &w, nullptr);
      if (pass == 0) {
        units += it.effectiveLevel + static_cast<uint32_t>(n) + 2;
        continue;
      }
      for (int l = 0; l < it.effectiveLevel; ++l) out[at++] = L'\t';
      memcpy(out + at, w, static_cast<size_t>(n) * sizeof(WCHAR));
      at += static_cast<uint32_t>(n);
      out[at++] = L'\r';
      out[at++] = L'\n';
    }
    if (pass == 1) {
      out[at] = 0;
      HWND owner = Bound(s) && s->list->host && ListFrame(s->list->host) ? ListFrame(s->list->host) : window;
      CopyTextToClipboard(owner, out);
      TW_FREE(out);
    }
  }
}

LRESULT OnCommand(TreeInfoCtrl* s, HWND window, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  HWND grouping = Grouping(s);
  // A pick in the grouped tree reaches the primary's parent as the primary's own.
  if (grouping && reinterpret_cast<HWND>(lParam) == grouping) {
    if (HIWORD(wParam) == LBN_SELCHANGE && !(Bound(s) && s->list->bulkUpdate))
      if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), LBN_SELCHANGE), reinterpret_cast<LPARAM>(window));
    return 0;
  }
  if (id >= TREE_CMD_LEVEL_ALL && id <= TREE_CMD_LEVEL_4) {
    // While the grouped tree is shown it is the one the user sees, so it carries out the command;
    // its linked pointer brings the primary's items along.
    if (grouping) return SendMessageW(grouping, WM_COMMAND, wParam, 0);
    ExpandToLevel(s, window, id);
    return 0;
  }
  switch (id) {
    case TREE_CMD_COPY:
      CopyTreeText(s, window);
      return 0;
    case TREE_CMD_EXPAND_SUBTREE: {
      // Subtree expansion runs in the primary tree, where ExpandBoth also opens the twins in the
      // grouped one.
      if (s->isLinked && s->otherWindow) return SendMessageW(s->otherWindow, WM_COMMAND, wParam, 0);
      const int64_t sel = TreeInfoSlotAt(s, s->selection);
      if (sel < 0) return 0;
      // Read before anything is expanded. The level test inside the loop also stops the walk at
      // the first item that is not below the selected one.
      const int64_t end = s->items[sel].subtreeEnd;
      for (int64_t k = sel; k >= 0 && k != end; k = s->items[k].next) {
        if (k != sel && s->items[k].effectiveLevel <= s->items[sel].effectiveLevel) break;
        if (!s->items[k].expanded) ExpandBoth(s, window, k);
      }
      return Sync(s, window);
    }
    case TREE_CMD_SCROLL_LEFT:
    case TREE_CMD_SCROLL_RIGHT: {
      RemoveTreeTip(0);
      SCROLLINFO info = {sizeof info, SIF_ALL};
      GetTreeScrollInfo(s, window, SB_HORZ, &info);
      // Nothing to scroll when the content fits into the page.
      if (info.nMax < static_cast<int>(info.nPage)) return 0;
      // The last step is cut short: with a character width of 8 and scrollX 5 the result is 0, not
      // -3.
      if (id == TREE_CMD_SCROLL_LEFT && s->scrollX > 0) s->scrollX = s->scrollX > s->charWidth ? s->scrollX - s->charWidth : 0;
      if (id == TREE_CMD_SCROLL_RIGHT && s->scrollX < info.nMax - static_cast<int>(info.nPage)) s->scrollX += s->charWidth;
      TreeInfoUpdateScrollBars(s, window);
      TreeInfoEnsureVisible(s, window, 0, 0);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case TREE_CMD_UP5:
    case TREE_CMD_DOWN5: {
      if (grouping) return SendMessageW(grouping, WM_COMMAND, wParam, 0);
      int64_t k = TreeInfoSlotAt(s, s->selection);
      if (k < 0) k = s->head;
      // Takes up to five steps and stops early at the first or last item, so near an end the
      // command still moves as far as it can.
      for (int i = 0; i < 5 && k >= 0; ++i) {
        int64_t n = id == TREE_CMD_UP5 ? TreeInfoPrevItem(s, k, 0) : TreeInfoNextItem(s, k, 0, 0);
        if (n < 0) break;
        k = n;
      }
      const int before = s->selection;
      if (k >= 0) SelectSlot(s, window, k);
      if (s->selection != before) TreeInfoRepaintNow(s, window);
      SetFocus(window);
      return 0;
    }
    case TREE_CMD_EXPAND_CARET: {
      if (s->isLinked && s->otherWindow) return SendMessageW(s->otherWindow, WM_COMMAND, wParam, 0);
      uint32_t caret = 0, column = 0;
      if (Bound(s)) ClistCaret(s->list, &caret, &column);
      const uint32_t last = Bound(s) ? ClistLastRow(s->list) : 0;
      // Opens each collapsed item whose rows hold the caret. The end is exclusive: with items at
      // rows 10 and 25, a caret in row 24 belongs to the first and one in row 25 to the second. An
      // item with no successor reaches to the last row, hence last + 1.
      for (int64_t k = s->head; k >= 0; k = s->items[k].next) {
        if (s->items[k].expanded) continue;
        int64_t n = TreeInfoNextItem(s, k, 1, 0);
        const uint32_t end = n >= 0 ? s->items[n].row : last + 1;
        if (caret >= s->items[k].row && caret < end) ExpandBoth(s, window, k);
      }
      return Sync(s, window);
    }
    default:
      break;
  }
  // The first range includes its upper id, the second one does not, as TREE_CMD_INSERT_END only
  // marks the end. Other ids are answered with 0.
  if ((id >= TREE_CMD_LEVEL_UP && id <= TREE_CMD_MOVE_NEXT) || (id >= TREE_CMD_INSERT_BEFORE && id < TREE_CMD_INSERT_END))
    return TreeOutlineCommand(s, window, id);
  return 0;
}

LRESULT OnGetText(TreeInfoCtrl* s, WPARAM index, LPARAM out, bool lengthOnly) {
  if (static_cast<int>(index) < 0 || static_cast<int>(index) >= s->count) return LB_ERR;
  const int64_t slot = TreeInfoSlotAt(s, static_cast<int>(index));
  // Room for 4015 characters, the expander sign and the terminating zero.
  char text[kTextMax + 2];
  int n = TreeInfoGetItemText(s, slot, text, kTextMax + 1);
  // An item with children ends in a sign: "Intro" reads "Intro+" when collapsed and "Intro-" when
  // expanded. The reported length counts the sign, so callers comparing names have to allow for
  // it.
  if (TreeInfoHasChildren(s, slot)) {
    text[n++] = s->items[slot].expanded ? '-' : '+';
    text[n] = 0;
  }
  // The caller's buffer has to hold one byte more than LB_GETTEXTLEN answers, for the zero.
  if (!lengthOnly && out) memcpy(reinterpret_cast<char*>(out), text, static_cast<size_t>(n) + 1);
  return n;
}

// Serves LB_SETCURSEL and WMX_TREE_SELECT alike. quiet only keeps the view from scrolling to the
// item; the parent is told even so, unless bulkUpdate is set. Selecting the item that is already
// selected sends nothing, which is why a click resets the selection first.
LRESULT OnSelect(TreeInfoCtrl* s, HWND window, WPARAM wParam, LPARAM quiet) {
  const int old = s->selection;
  s->selection = static_cast<int>(wParam);
  if (Bound(s) && !s->isLinked) SetOutlineSelection(s->list, s->selection);
  if (s->selection != old) {
    RemoveTreeTip(0);
    const int y = s->scrollY;
    if (!quiet) TreeInfoEnsureVisible(s, window, 0, 0);
    // If the view did not move, only the rows of the old and the new item have changed and only
    // those are repainted; after a scroll every row has moved.
    if (s->scrollY == y) {
      for (int index : {old, s->selection}) {
        const int64_t k = TreeInfoSlotAt(s, index);
        if (k < 0) continue;
        TreeInfoComputePositions(s, k);
        RECT r = {0, s->items[k].y - s->scrollY, s->clientWidth, s->items[k].y - s->scrollY + s->items[k].height};
        // Row positions are logical, while InvalidateRect wants window coordinates, which differ
        // in vertical text.
        if (s->vertical && s->converter) r = TateToDeviceRect(s->converter, r);
        InvalidateRect(window, &r, FALSE);
      }
    } else {
      InvalidateRect(window, nullptr, FALSE);
    }
    if (!(Bound(s) && s->list->bulkUpdate))
      if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), LBN_SELCHANGE), reinterpret_cast<LPARAM>(window));
  }
  // The grouped tree shows the same heading selected; the list code selects through the
  // primary tree, so this also holds for its quiet selections.
  HWND grouping = Grouping(s);
  if (grouping && s->linked) {
    TREEINFO_ITEM* it = Selected(s);
    // The 1 makes it a quiet selection, so the grouped tree does not scroll to it.
    if (it && it->counterpart >= 0)
      SendMessageW(grouping, LB_SETCURSEL, static_cast<WPARAM>(TreeInfoIndexOf(s->linked, it->counterpart)), 1);
  }
  // A heading picked in the grouped tree is the primary tree's selection (what a jump reads).
  if (s->isLinked && s->linked && Bound(s)) {
    TREEINFO_ITEM* it = Selected(s);
    if (it && it->counterpart >= 0) {
      // Written directly instead of by message: a message would make the primary select in the
      // grouped tree again, and the two would call each other in turn.
      s->linked->selection = TreeInfoIndexOf(s->linked, it->counterpart);
      SetOutlineSelection(s->list, s->linked->selection);
    }
  }
  return 0;
}

void OnSetFont(TreeInfoCtrl* s, HWND window, HFONT font) {
  s->font = font;
  HDC dc = GetDC(window);
  if (dc) {
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE a = {6, 10};
    GetTextExtentPoint32W(dc, L"a", 1, &a);
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    s->charWidth = a.cx > 0 ? a.cx : 6;
    s->textHeight = a.cy + 2;
    // Rows are as high as the taller of text and image: a font height of 16 gives a text height of
    // 18, and an image of 20 makes the row 20.
    s->rowHeight = s->imageList && s->imageHeight > s->textHeight ? s->imageHeight : s->textHeight;
  }
  TreeInfoRebuildGlyphs(s);
  if (TateConvTree* c = s->converter) {
    c->charWidth = s->charWidth;
    c->charHeight = s->textHeight;
    // Each cached character width falls back to that of the new font, as the old ones were
    // measured with another.
    for (int32_t& w : c->widths) w = s->charWidth;
  }
  // Item positions were summed up from the old row height.
  s->positionsValid = 0;
  if (HWND grouping = Grouping(s)) SendMessageW(grouping, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  TreeInfoUpdateScrollBars(s, window);
  InvalidateRect(window, nullptr, FALSE);
}

void OnCreate(TreeInfoCtrl* s, HWND window) {
  s->window = window;
  s->swallowClick = s->resourcesBorrowed = 0;
  s->font = nullptr;
  s->charWidth = 6;
  s->rowHeight = s->textHeight = 12;
  s->selection = s->contextItem = -1;
  s->scrollX = s->scrollY = s->topIndex = s->firstPaintDone = s->widest = 0;
  s->vertical = Bound(s) && TreeTextMode(s->list, 0) ? 1 : 0;
  if (s->converter) {
    s->converter->charWidth = 10;
    s->converter->charHeight = 20;
    for (int32_t& w : s->converter->widths) w = s->converter->charWidth;
  }
  TreeInfoWindow* r = TreeInfoWindowFromHwnd(window);
  // Kind 1 is the grouped tree's window, whose parent is the primary. Any other window is a
  // primary and tries to create its grouped tree here.
  if (r && r->kind == 1) {
    s->otherWindow = GetParent(window);
  } else {
    s->otherWindow = nullptr;
    TreeInfoCreateGrouping(s, window);
  }
}

// Tears down in a fixed order: drag and tip first, then the drawing resources, the items, the link
// to the window, the other window, and last the memory that all the earlier steps still use.
void OnDestroy(TreeInfoCtrl* s, HWND window) {
  EndDrag(s, window);
  if (TreeTipWindow() && GetWindowLongPtrW(TreeTipWindow(), GWLP_USERDATA) == 0) RemoveTreeTip(0);
  if (s->accessible) {
    SetAccObjectFlag(s->accessible, 0);
    TreeInfoAccUnknown(s->accessible)->Release();
    s->accessible = nullptr;
  }
  TreeInfoWindow* r = TreeInfoWindowFromHwnd(window);
  if (!s->resourcesBorrowed) {
    // A primary also deletes the linked tree's bitmaps. The handles are cleared because the
    // grouped window gets its own WM_DESTROY later on, from the DestroyWindow below, and would
    // otherwise delete them again.
    for (TreeInfoCtrl* t : {s, r && r->kind == 0 ? s->linked : nullptr}) {
      if (!t) continue;
      DeleteMemoryBitmap(t->expanderDC, t->expanderBitmap);
      DeleteMemoryBitmap(t->dotDC, t->dotBitmap);
      t->expanderDC = t->dotDC = nullptr;
      t->expanderBitmap = t->dotBitmap = nullptr;
    }
  }
  TreeInfoReset(s);
  s->textListBox = nullptr;
  if (s->ownedImageList) TreeImageListDestroy(s->ownedImageList);
  s->ownedImageList = nullptr;
  // Messages that still arrive after WM_DESTROY find no state any more and go to the default
  // procedure.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (!r) return;
  // The grouped window frees its own record only. Its state belongs to the primary, which is told
  // here that the window is gone, so that Grouping answers null from now on.
  if (r->kind == 1) {
    if (r->primary && r->primary->state) {
      r->primary->state->otherWindow = nullptr;
      r->primary->state->linked->window = nullptr;
    }
    TW_FREE(r);
    return;
  }
  // Has to happen before the state is freed, since the grouped window's WM_DESTROY writes into it
  // through r->primary.
  if (HWND grouping = s->otherWindow) {
    s->otherWindow = nullptr;
    DestroyWindow(grouping);
  }
  TreeInfoFree(r->stateHandle, r->state);
  if (r->poolHandle) {
    CheckedUnlock(r->poolHandle, __FILE__, __LINE__);
    TW_FREE(r->poolHandle);
  }
  TW_FREE(r);
}

LRESULT TreeInfoCtrlProc(TreeInfoCtrl* s, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_wheelMessage && g_wheelMessage) return OnWheel(s, window, wParam ? WHEEL_DELTA : -WHEEL_DELTA);
  switch (message) {
    case WM_CREATE:
      OnCreate(s, window);
      return 0;
    case WM_DESTROY:
      OnDestroy(s, window);
      return 0;
    case WM_SIZE: {
      if (HWND grouping = Grouping(s))
        SetWindowPos(grouping, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
      RECT r;
      // clientWidth and clientHeight come from GetTreeClientRect and serve the logical layout; the
      // converter gets the plain size of the window.
      GetTreeClientRect(s, window, &r);
      s->clientWidth = r.right;
      s->clientHeight = r.bottom;
      if (s->converter) {
        RECT c;
        GetClientRect(window, &c);
        s->converter->width = c.right;
        s->converter->height = c.bottom;
      }
      TreeInfoUpdateScrollBars(s, window);
      return 0;
    }
    case WM_SETFOCUS: {
      if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
      // The primary never keeps the focus while a grouped tree covers it.
      if (HWND grouping = Grouping(s)) {
        SetFocus(grouping);
        return 0;
      }
      // When the focus comes from the text window, the caret's place is stored in the list before
      // any move in the tree can change it.
      if (Bound(s) && s->list->host && reinterpret_cast<HWND>(wParam) && reinterpret_cast<HWND>(wParam) == ListTextWindow(s->list->host))
        ClistCaret(s->list, &s->list->savedCaretRow, &s->list->savedCaretColumn);
      InvalidateRect(window, nullptr, FALSE);
      RemoveTreeTip(0);
      return 0;
    }
    case WM_KILLFOCUS:
      EndDrag(s, window);
      InvalidateRect(window, nullptr, FALSE);
      RemoveTreeTip(0);
      return 0;
    case WM_PAINT: {
      // While the window's drawing is held (a print runs) the area is only validated: a
      // paint left pending comes back at once, and a loop that pumps messages until none
      // is left (the print's abort procedure) would never end. The window paints its
      // children again when the hold ends.
      if (Bound(s) && s->list->host && s->list->host->paintingSuspended && s->list->host->paintingSuspended(s->list->host)) {
        ValidateRect(window, nullptr);
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT area = ps.rcPaint;
      if (s->vertical && s->converter) area = TateFromDeviceRect(s->converter, area);
      // Under a grouped tree the primary draws nothing, but BeginPaint and EndPaint still have to
      // run, or the area would stay invalid and WM_PAINT would come back at once.
      if (!Grouping(s)) PaintTreeItems(s, window, dc, &area);
      EndPaint(window, &ps);
      // Runs once, at the first paint that has items to show.
      if (s->count > 0 && !s->firstPaintDone) {
        s->firstPaintDone = 1;
        TreeInfoUpdateScrollBars(s, window);
        TreeInfoEnsureVisible(s, window, 4, 0);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erasing is done, so no blank background flashes up before the items are
      // painted.
      return 1;
    case WM_MOUSEACTIVATE:
      // Sent before the press, while the frame may still be inactive; the flag carries the finding
      // over to OnButtonDown.
      if (ActivationClick(s, window, false)) s->swallowClick = 1;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_DRAWITEM: {
      // A copy, because the rectangle is changed for drawing. right becomes the width and left the
      // scroll offset: 20 to 220 with scrollX 15 turns into -15 and 200.
      DRAWITEMSTRUCT d = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      d.rcItem.right -= d.rcItem.left;
      d.rcItem.left = -s->scrollX;
      HGDIOBJ old = s->font ? SelectObject(d.hDC, s->font) : nullptr;
      DrawTreeItem(s, &d, TREE_DRAW);
      if (old) SelectObject(d.hDC, old);
      return 1;
    }
    case WM_SETFONT:
      OnSetFont(s, window, reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_GETOBJECT:
      return TreeInfoGetObject(s, window, wParam, lParam);
    case WM_NOTIFY:
      // Notifications from the grouped tree pass up through here unchanged, so the primary's
      // parent gets them as well.
      if (HWND parent = GetParent(window)) return SendMessageW(parent, message, wParam, lParam);
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from taking the arrows and characters for its own navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return OnKeyDown(s, window, message, wParam, lParam);
    case WM_CHAR:
      return OnChar(s, window, wParam);
    case WM_COMMAND:
      return OnCommand(s, window, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
      return OnScroll(s, window, message, wParam);
    case LB_RESETCONTENT:
      TreeInfoReset(s);
      if (HWND grouping = Grouping(s)) SendMessageW(grouping, LB_RESETCONTENT, 0, 0);
      TreeInfoUpdateScrollBars(s, window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case LB_SETCURSEL:
    case WMX_TREE_SELECT:
      return OnSelect(s, window, wParam, lParam);
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
      return s->selection;
    case LB_GETTEXT:
      return OnGetText(s, wParam, lParam, false);
    case LB_GETTEXTLEN:
      return OnGetText(s, wParam, 0, true);
    case LB_GETCOUNT:
      return s->count;
    case LB_GETITEMHEIGHT:
      return s->rowHeight;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      return OnButtonDown(s, window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(s, window, lParam);
    case WM_LBUTTONUP: {
      // Read before EndDrag, which sets the state back to idle. The section is moved only after
      // the mark is gone and the capture is released.
      const int was = g_drag.state, drop = g_drag.drop;
      EndDrag(s, window);
      if (was == 2 && drop >= 0 && drop != s->selection) MoveOutlineSection(s, window, drop, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_RBUTTONUP: {
      LRESULT answer = NotifyPlain(window, NM_RCLICK);
      // The parent may run a menu and destroy the tree while it handles the notification, so the
      // window and its state are checked again before s is touched.
      if (IsWindow(window) && TreeInfoFromHwnd(window) == s) {
        s->contextItem = -1;
        TreeInfoRepaintNow(s, window);
      }
      return answer ? 0 : DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_CAPTURECHANGED:
      if (g_drag.state) EndDrag(s, window);
      return 0;
    case WM_MOUSEWHEEL:
      if (Grouping(s)) return 0;
      return OnWheel(s, window, static_cast<short>(HIWORD(wParam)));
    case WMX_TREE_CREATE_GROUPING:
      TreeInfoCreateGrouping(s, window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK TreeInfoSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list box had its real WM_CREATE before this procedure was installed. This one is sent by
  // CreateTreeInfoCtrl and brings the window record, which has to be attached before the state can
  // be looked up.
  if (message == WM_CREATE) {
    const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (cs && cs->lpCreateParams) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  TreeInfoCtrl* s = TreeInfoFromHwnd(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  return TreeInfoCtrlProc(s, window, message, wParam, lParam);
}

int TreeInfoInOutlinePane(HWND tree) {
  TreeInfoCtrl* s = TreeInfoFromHwnd(tree);
  return s && ParentIsOutlinePane(s, tree);
}

// Returns null if the record, the state or the window cannot be made, and frees what was made
// before. Once WM_CREATE has attached the record, the window owns it and OnDestroy frees both
// record and state.
HWND CreateTreeInfoCtrl(void* instance, CLIST* list, const RECT* rect, int id, HWND parent) {
  if (!g_wheelMessage) g_wheelMessage = RegisterWindowMessageW(L"MSWHEEL_ROLLMSG");
  TreeInfoWindow* r = static_cast<TreeInfoWindow*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TreeInfoWindow)));
  if (!r) return nullptr;
  r->list = list;
  r->state = TreeInfoCreate(instance, list, r, 1024, 0, &r->stateHandle);
  if (!r->state) {
    TW_FREE(r);
    return nullptr;
  }
  RECT at = rect ? *rect : RECT{0, 0, 300, 300};
  HWND window = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                                at.left, at.top, at.right - at.left, at.bottom - at.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    TreeInfoFree(r->stateHandle, r->state);
    TW_FREE(r);
    return nullptr;
  }
  r->window = window;
  // Set through the ANSI entry so the window stays an ANSI window: its list-box texts are
  // internal text, which a Unicode window would have converted.
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeInfoSubclassProc));
  // Creation and first size are sent by hand, in this order: the list box got the originals while
  // its own procedure was in place, so the tree has neither its defaults nor its client size yet.
  CREATESTRUCTW cs = {};
  cs.lpCreateParams = r;
  cs.hwndParent = parent;
  cs.cx = at.right - at.left;
  cs.cy = at.bottom - at.top;
  SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
  RECT c;
  GetClientRect(window, &c);
  SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  return window;
}

// Rebuilds the items from the outline. Works only on the primary window of a bound tree and does
// nothing for others. Items go in at the outline's own index, so a selection index means the same
// item on both sides.
void TreeInfoSyncFromOutline(HWND window) {
  TreeInfoWindow* r = TreeInfoWindowFromHwnd(window);
  if (!r || r->kind != 0 || !r->state || !r->list) return;
  CLIST* list = r->list;
  TreeInfoCtrl* s = r->state;
  s->ruleNesting = list->host ? list->host->ruleNesting : 0;
  s->sortGroups = list->host && list->host->sortGroups ? *list->host->sortGroups : 0;
  // A rebuild after every pause in typing must not move the view.
  const int keptX = s->scrollX, keptY = s->scrollY;
  TreeInfoReset(s);
  const int n = OutlineItemCount(list);
  for (int i = 0; i < n; ++i) {
    const OUTLINE_ITEM* o = OutlineItemAt(list, i);
    TREEINFO_ITEM t = {};
    t.kind = o->kind;
    t.level = o->level;
    t.row = o->row;
    t.regionStart = o->regionStart;
    t.regionEnd = static_cast<int32_t>(o->regionEnd);
    t.column = o->column;
    t.length = o->length;
    t.definition = o->definition;
    // The outline's name reference points into a pool of its own and means nothing in this tree;
    // the name is interned below.
    t.groupName = -1;
    t.order = o->order;
    t.noExpander = o->noExpander;
    t.found = o->found;
    t.expanded = o->expanded;
    // Making room may move the whole state block, so s has to be read again from the record after
    // each call. If no room can be had, the tree keeps the items inserted so far.
    if (!TreeInfoReserve(window, &r->stateHandle, &r->state)) break;
    s = r->state;
    const int64_t slot = TreeInfoInsertItem(s, i, &t);
    // Group names go into the tree's own pool, whose records keep their headers' state.
    if (slot >= 0 && o->groupName >= 0) {
      const char* name = OutlineGroupName(list, o);
      if (name) s->items[slot].groupName = TreeGroupNamesIntern(&r->poolHandle, &r->pool, name, static_cast<int>(strlen(name)));
    }
  }
  // Sets the visible flags that the search for a shown ancestor below relies on.
  TreeInfoRelayoutAll(s);
  s->selection = OutlineSelection(list);
  // A selection inside a collapsed part shows as its nearest shown ancestor.
  int64_t sel = TreeInfoSlotAt(s, s->selection);
  if (sel >= 0 && !s->items[sel].visible) {
    int64_t p = TreeInfoParentItem(s, sel, 0);
    while (p >= 0 && !s->items[p].visible) p = TreeInfoParentItem(s, p, 0);
    if (p >= 0) {
      s->selection = TreeInfoIndexOf(s, p);
      // Written back, so outline and tree agree on the selected item.
      SetOutlineSelection(list, s->selection);
    }
  }
  s->foundMarkOn = 1;
  if (s->linked) s->linked->foundMarkOn = 1;
  // The grouped tree is built from the finished primary items, so this cannot come earlier.
  if (s->otherWindow) {
    int32_t depth = -1;
    TREEINFO_GROUPSTEP stack[TREE_GROUP_DEPTH];
    TreeInfoBuildGroups(s, 0, &depth, stack);
  }
  s->scrollX = keptX;
  // Scrolls only now, as the new layout decides how far the view can go. A selected item outside
  // the kept view may still move it afterwards.
  TreeInfoScrollTo(s, window, keptY);
  if (s->selection >= 0) TreeInfoEnsureVisible(s, window, 4, 0);
  InvalidateRect(window, nullptr, FALSE);
}

namespace {

// What a tree keeps of its own window when it takes another window's items.
void KeepWindowLayout(TreeInfoCtrl* to, TreeInfoCtrl* from) {
  to->font = from->font;
  to->charWidth = from->charWidth;
  to->rowHeight = from->rowHeight;
  to->textHeight = from->textHeight;
  to->clientWidth = from->clientWidth;
  to->clientHeight = from->clientHeight;
  to->vertical = from->vertical;
  to->imageWidth = from->imageWidth;
  to->imageHeight = from->imageHeight;
  to->glyphWidth = from->glyphWidth;
  to->glyphHeight = from->glyphHeight;
  to->ownColors = from->ownColors;
  to->textColor = from->textColor;
  to->backColor = from->backColor;
  to->resourcesBorrowed = from->resourcesBorrowed;
  to->expanderDC = from->expanderDC;
  to->expanderBitmap = from->expanderBitmap;
  to->dotDC = from->dotDC;
  to->dotBitmap = from->dotBitmap;
  // Drawing resources and the accessible object change hands: clearing them in the old state
  // leaves one owner, so freeing that state cannot take them away from the window.
  from->expanderDC = from->dotDC = nullptr;
  from->expanderBitmap = from->dotBitmap = nullptr;
  to->accessible = from->accessible;
  from->accessible = nullptr;
  // The contents are copied, not the pointer, so each state keeps a converter of its own.
  if (to->converter && from->converter) *to->converter = *from->converter;
}

}  // namespace

// Gives a primary tree a copy of another one's items. Returns 1 on success and 0 if either window
// is unsuitable or memory runs out. All steps that can fail come before the record is changed, so
// after a 0 the window still has its old tree.
int TreeInfoCloneFrom(HWND window, HWND source) {
  TreeInfoWindow* r = TreeInfoWindowFromHwnd(window);
  TreeInfoWindow* from = TreeInfoWindowFromHwnd(source);
  if (!r || r->kind != 0 || !r->state || !from || from->kind != 0 || !from->state) return 0;
  TreeInfoCtrl* old = r->state;
  HLOCAL oldHandle = r->stateHandle;
  HLOCAL poolHandle = nullptr;
  uint8_t* pool = nullptr;
  // Items refer to group names by their place in the pool, so a byte-for-byte copy keeps those
  // references valid.
  if (from->pool) {
    const SIZE_T bytes = CheckedSize(from->poolHandle);
    poolHandle = bytes ? static_cast<HLOCAL>(TW_ALLOC(LMEM_MOVEABLE, static_cast<uint32_t>(bytes))) : nullptr;
    pool = poolHandle ? static_cast<uint8_t*>(CheckedLock(poolHandle, __FILE__, __LINE__)) : nullptr;
    if (!pool) {
      if (poolHandle) TW_FREE(poolHandle);
      return 0;
    }
    memcpy(pool, from->pool, bytes);
  }
  HLOCAL handle = nullptr;
  // The copy is bound to this window's own list and record, not to those of the source.
  TreeInfoCtrl* s = TreeInfoClone(window, old->otherWindow, &handle, from->state, r->list, r);
  if (!s) {
    if (poolHandle) {
      CheckedUnlock(poolHandle, __FILE__, __LINE__);
      TW_FREE(poolHandle);
    }
    return 0;
  }
  // Has to run before the old state is freed, since it takes over the handles the window goes on
  // using.
  KeepWindowLayout(s, old);
  if (old->linked && s->linked) KeepWindowLayout(s->linked, old->linked);
  r->state = s;
  r->stateHandle = handle;
  TreeInfoFree(oldHandle, old);
  // The old pool is let go only after the new state is in place; if the source had no pool, the
  // record ends up with none.
  if (r->poolHandle) {
    CheckedUnlock(r->poolHandle, __FILE__, __LINE__);
    TW_FREE(r->poolHandle);
  }
  r->poolHandle = poolHandle;
  r->pool = pool;
  // The copied layout was made for the source window's font and size, so it is worked out again
  // with the metrics kept above.
  TreeInfoRelayoutAll(s);
  if (s->otherWindow && s->linked) TreeInfoRelayoutAll(s->linked);
  TreeInfoUpdateScrollBars(s, window);
  InvalidateRect(window, nullptr, FALSE);
  return 1;
}
