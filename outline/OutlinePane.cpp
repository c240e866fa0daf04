// The outline pane of an editor window and the refresh that keeps its list current.
// The pane's list is a CLIST of its own over the window's document; the list code
// (highlight/) builds it through the window's list host, whose pane fields point here.
#include "outline/OutlinePane.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/TabGroups.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/ConfigChoice.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "config/SettingsStore.h"
#include "highlight/OutlineHeading.h"
#include "lists/OutlineTree.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "platform/ShellServices.h"
#include "platform/WindowUtil.h"
#include "search/ButtonGlyphs.h"
#include "bars/BarMenu.h"
#include "bars/FunctionKeyBar.h"
#include "bars/HeadlineBar.h"
#include "outline/OutlineHost.h"
#include "shell/LiveTimers.h"
#include "platform/TimerIds.h"
#include "platform/EnvSwitchBits.h"

namespace {

constexpr int kOutlineDockRow = 5;

constexpr int kPaneId = 127;
constexpr int kSplitter = 3;
// LayoutOutlinePane leaves kFreeMargin pixels of the frame to the text. When a small frame cannot
// satisfy both limits, kMinDocked wins.
constexpr int kMinDocked = 13, kFreeMargin = 30;
constexpr char kKey[] = "Outline";

// Process-wide: one drag at a time.
// What a press on the pane started (PaneDrag::kind).
enum PaneDragKind {
  DRAG_NONE = 0,
  DRAG_SPLITTER_PRESSED = 1,
  DRAG_SPLITTER = 2,             // the splitter is being dragged: its track is drawn
  DRAG_CAPTION_PRESSED = 3,
  DRAG_MOVE = 4,                 // the pane is being moved: the feedback frame is drawn
  DRAG_MENU_BUTTON = 5,
  DRAG_CLOSE_BUTTON = 6,
};

// How the feedback of a move stands on the screen (PaneDrag::shown).
enum MoveFeedback {
  FEEDBACK_NONE = 0,
  FEEDBACK_FRAME = 1,            // a docking target: a 3-pixel frame inverted
  FEEDBACK_SHADE = 2,            // floating: the half-transparent shade over the rectangle
  FEEDBACK_FOCUS = 3,            // floating without composition: three nested focus rectangles
};

// State of the drag in progress. It starts in OnPaneButtonDown, is updated by mouse moves and ends
// in OnPaneButtonUp or OnPaneCaptureChanged. Feedback is drawn by inversion or as an overlay, so
// the fields must keep describing exactly what is on the screen until it has been erased.
struct PaneDrag {
  int kind;                      // PaneDragKind
  // In frame coordinates while the splitter is dragged, but in the pane's client coordinates while
  // the pane is moved. The Ctrl timer relies on the latter when it repeats the last move.
  int lastX, lastY;
  OUTLINE_PANE* pane;
  POINT offset;                  // the cursor inside the pane when a move began
  RECT feedback;                 // where the move's feedback stands while moving
  int target;                    // where the pane would go, -1 nowhere
  int ctrl;                      // Ctrl was held for the feedback drawn last
  int shown;                     // MoveFeedback
};
PaneDrag g_drag = {0, 0, 0, nullptr, {0, 0}, {0, 0, 0, 0}, -1, 0, FEEDBACK_NONE};

HWND OtherShownFloatingPane(OUTLINE_PANE* p);
bool FrontIsOrIsOwnedBy(HWND top);

// Null until WM_NCCREATE has stored the pane, so callers have to test the result.
OUTLINE_PANE* PaneOf(HWND window) { return reinterpret_cast<OUTLINE_PANE*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

ListHost* PaneListHost(EditorInstance* instance) { return instance->outlineHost->listHost(instance); }

// Relies on the four sides being consecutive values; floating and hidden lie outside them.
bool Docked(const OUTLINE_PANE* p) { return p->placement >= OUTLINE_LEFT && p->placement <= OUTLINE_BOTTOM; }
bool Vertical(const OUTLINE_PANE* p) { return p->placement == OUTLINE_LEFT || p->placement == OUTLINE_RIGHT; }

// Three steps instead of a smooth scale: 96 and 120 dpi give 16 pixels, 144 gives 24 and 192 or
// more gives 32.
int CaptionSize() {
  const int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
  return dpi >= 192 ? 32 : dpi >= 144 ? 24 : 16;
}

int CloseCell() {
  const int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
  return dpi >= 192 ? 16 : dpi >= 144 ? 12 : 8;
}

ConfigFields& Config(OUTLINE_PANE* p) { return p->instance->config.live.fields.config; }

// The pane's list works through the window's list host, which reads the pane through its calls.
void BindPaneList(OUTLINE_PANE* p) {
  // CreateOutlinePane and DestroyOutlinePane replace clist with an empty one, which drops its
  // host. When no host can be had, the pointer already there is kept.
  if (ListHost* h = PaneListHost(p->instance)) p->clist.host = h;
}

void AddDocked(OUTLINE_PANE* p) {
  // A pane that is hidden, floating or held out takes no room in the frame, so it gets no entry in
  // the dock list.
  if (!p->window || !Docked(p) || p->heldOut) return;
  DockBarEntry e = {};
  // A row of its own, before the output pane's (10): bars that share a row count only the
  // first one's side, so the text window would have lain under a pane docked beside it.
  e.row = kOutlineDockRow;
  e.side = p->placement;
  e.window = p->window;
  // The size is measured across the side: the width for a pane at the left or right, the height
  // for one at the top or bottom.
  e.size = Vertical(p) ? p->cx : p->cy;
  p->docked = AddDockedBar(&p->instance->dock, &e);
}

void RemoveDocked(OUTLINE_PANE* p) {
  // Needs the window handle to find the entry, so it has to run before p->window is cleared.
  if (p->window) RemoveDockedBar(&p->instance->dock, p->window);
  p->docked = 0;
}

// The other editor windows read the pane's stored placement and sizes again.
void AnnouncePlacement(OUTLINE_PANE* p) { BroadcastToEditors(p->instance, WMX_OUTLINE_SETTINGS_CHANGED, 1); }

void RelayoutFrame(OUTLINE_PANE* p) {
  if (HWND frame = p->instance->hwndFrame) {
    RECT r;
    GetClientRect(frame, &r);
    // The frame gets its own current size again, which makes its WM_SIZE handling run with the
    // changed dock list. It is sent, not posted, so the layout is done when this returns.
    SendMessageW(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
}

// The list's rectangle inside the pane: below (or right of) the caption, away from the
// splitter.
RECT ListRect(OUTLINE_PANE* p) {
  RECT r;
  GetClientRect(p->window, &r);
  // The caption lies across the top of a left, right or floating pane and down the left edge of a
  // top or bottom one. A left pane of 300 by 600 with a 16-pixel caption gives the list 0,16 to
  // 297,600, the last 3 columns being the splitter.
  const int c = p->captionHeight;
  switch (p->placement) {
    case OUTLINE_LEFT: return RECT{0, c, r.right - kSplitter, r.bottom};
    case OUTLINE_RIGHT: return RECT{kSplitter, c, r.right, r.bottom};
    case OUTLINE_TOP: return RECT{c, 0, r.right, r.bottom - kSplitter};
    case OUTLINE_BOTTOM: return RECT{c, kSplitter, r.right, r.bottom};
    default: return RECT{0, c, r.right, r.bottom};
  }
}

void FitList(OUTLINE_PANE* p) {
  if (!p->list) return;
  RECT r = ListRect(p);
  // A pane smaller than its caption and splitter would give a negative size, so width and height
  // stop at 0.
  SetWindowPos(p->list, nullptr, r.left, r.top, r.right - r.left > 0 ? r.right - r.left : 0,
               r.bottom - r.top > 0 ? r.bottom - r.top : 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT CloseRect(OUTLINE_PANE* p) {
  RECT r;
  GetClientRect(p->window, &r);
  // The close button fills the caption's thickness and is 4 pixels longer than its cross, 12
  // pixels at 96 dpi. At the far end of a left pane's caption it stops short of the splitter, so a
  // press there still starts a resize.
  const int c = p->captionHeight, w = CloseCell() + 4;
  if (Vertical(p) || p->placement == OUTLINE_FLOATING) {
    const int right = p->placement == OUTLINE_LEFT ? r.right - kSplitter : r.right;
    return RECT{right - w, 0, right, c};
  }
  const int top = p->placement == OUTLINE_BOTTOM ? kSplitter : 0;
  return RECT{0, top, c, top + w};
}

RECT MenuRect(OUTLINE_PANE* p) {
  RECT close = CloseRect(p);
  const int b = p->captionHeight;
  // A floating pane has the system's close button, so the menu button takes the corner. Docked, it
  // stands beside the close button: in a left pane 300 wide at 96 dpi, close covers x 285 to 297
  // and the menu 269 to 285.
  if (p->placement == OUTLINE_FLOATING) {
    RECT r;
    GetClientRect(p->window, &r);
    return RECT{r.right - b, 0, r.right, b};
  }
  if (Vertical(p)) return RECT{close.left - b, 0, close.left, b};
  return RECT{0, close.bottom, b, close.bottom + b};
}

int HitButton(OUTLINE_PANE* p, POINT at) {
  RECT close = CloseRect(p), menu = MenuRect(p);
  // Answers 2 for close, 1 for the menu and 0 for neither. CloseRect also yields a rectangle for a
  // floating pane, where no such button is drawn, so that case is excluded here.
  if (p->placement != OUTLINE_FLOATING && PtInRect(&close, at)) return 2;
  if (PtInRect(&menu, at)) return 1;
  return 0;
}

bool OnCaption(OUTLINE_PANE* p, POINT at) {
  return Vertical(p) || p->placement == OUTLINE_FLOATING ? at.y < p->captionHeight : at.x < p->captionHeight;
}

// A frame of 3 pixels inverted on the screen; drawn twice it is gone.
void InvertFrame(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HDC dc = GetDC(nullptr);
  const int w = r.right - r.left, h = r.bottom - r.top, t = 3;
  PatBlt(dc, r.left, r.top, w, t, DSTINVERT);
  PatBlt(dc, r.left, r.bottom - t, w, t, DSTINVERT);
  // The side strips leave out the corners already inverted by the top and bottom strips; inverting
  // a corner twice would restore it and leave a hole in the frame. For a height of 50 they are 44
  // pixels long.
  PatBlt(dc, r.left, r.top + t, t, h - 2 * t, DSTINVERT);
  PatBlt(dc, r.right - t, r.top + t, t, h - 2 * t, DSTINVERT);
  ReleaseDC(nullptr, dc);
}

// Three nested focus rectangles inverted on the screen; drawn twice they are gone.
void InvertFocusRects(RECT r) {
  HDC dc = GetDC(nullptr);
  for (int i = 0; i < 3 && r.right > r.left && r.bottom > r.top; ++i) {
    // DrawFocusRect works by XOR, so the same rectangles drawn again remove themselves. r is a
    // copy, and shrinking it does not alter the caller's rectangle, which is needed for that
    // second call.
    DrawFocusRect(dc, &r);
    InflateRect(&r, -1, -1);
  }
  ReleaseDC(nullptr, dc);
}

// The move's feedback for the target in g_drag: a frame for a side, the shade for floating
// (the focus rectangles where the system draws no shade).
void ShowMoveFeedback() {
  // What was drawn is noted in shown, so that EraseMoveFeedback undoes the right kind. With no
  // target nothing is drawn and FEEDBACK_NONE stands.
  g_drag.shown = FEEDBACK_NONE;
  if (g_drag.target < 0) return;
  if (g_drag.target != OUTLINE_FLOATING) {
    InvertFrame(g_drag.feedback);
    g_drag.shown = FEEDBACK_FRAME;
  } else if (ShowShadeOverlay(&g_drag.feedback, GetAncestor(g_drag.pane->window, GA_ROOT), nullptr)) {
    g_drag.shown = FEEDBACK_SHADE;
  } else {
    InvertFocusRects(g_drag.feedback);
    g_drag.shown = FEEDBACK_FOCUS;
  }
}

// The feedback off the screen; the shade is only hidden while the move goes on, and
// destroyed when it ends.
void EraseMoveFeedback(PaneDrag* d, bool ended) {
  // The inverted kinds are erased by drawing them again at the same rectangle, so this has to run
  // before feedback is given a new value.
  switch (d->shown) {
    case FEEDBACK_FRAME: InvertFrame(d->feedback); break;
    case FEEDBACK_FOCUS: InvertFocusRects(d->feedback); break;
    case FEEDBACK_SHADE: DismissShadeOverlay(); break;
    default: break;
  }
  // Done at the end of a drag even if the last feedback was a frame, because an earlier step of
  // the same move may have created the shade.
  if (ended) DestroyShadeOverlay();
  d->shown = FEEDBACK_NONE;
}

// Where a caption drag to the screen point would put the pane: a side of the frame's
// text area (a strip as wide as the docked size, the pane's own side skipped), or, with
// Ctrl or elsewhere, floating with the pane's rectangle under the cursor.
int TrackOutlinePaneMove(OUTLINE_PANE* p, POINT cursor, POINT offset, int ctrl, RECT* target) {
  RECT self;
  GetWindowRect(p->window, &self);
  if (!ctrl) {
    // Over the pane's own place the answer is its present side. EndPaneMove then sees no change of
    // placement and leaves the pane where it is.
    if (Docked(p) && PtInRect(&self, cursor)) {
      *target = self;
      return p->placement;
    }
    RECT area;
    GetDockedBarRect(&p->instance->dock, nullptr, &area);
    // The dock rectangle is in the frame's client coordinates while the cursor is in screen
    // coordinates, so the area is brought to the screen before the strips are made from it.
    MapWindowPoints(p->instance->hwndFrame, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const RECT strips[4] = {{area.left, area.top, area.left + p->cx, area.bottom},
                            {area.right - p->cx, area.top, area.right, area.bottom},
                            {area.left, area.top, area.right, area.top + p->cy},
                            {area.left, area.bottom - p->cy, area.right, area.bottom}};
    // The side is also the index into strips. The first hit wins, so in a corner where two strips
    // overlap left and right go before top and bottom. In an area from x 0 to 1000 with cx 300,
    // the right strip covers 700 to 1000.
    for (int side = OUTLINE_LEFT; side <= OUTLINE_BOTTOM; ++side) {
      if (side == p->placement) continue;
      if (PtInRect(&strips[side], cursor)) {
        *target = strips[side];
        return side;
      }
    }
  }
  // A maximised floating pane has no free position to move to, so the move gets no target and no
  // feedback.
  if (p->placement == OUTLINE_FLOATING && IsZoomed(p->window)) return -1;
  // Stored floating sizes are negative when the pane was last maximised, so a docked pane uses
  // their absolute value.
  const int w = p->placement == OUTLINE_FLOATING ? self.right - self.left : (p->cxFloat < 0 ? -p->cxFloat : p->cxFloat);
  const int h = p->placement == OUTLINE_FLOATING ? self.bottom - self.top : (p->cyFloat < 0 ? -p->cyFloat : p->cyFloat);
  *target = RECT{cursor.x - offset.x, cursor.y - offset.y, cursor.x - offset.x + w, cursor.y - offset.y + h};
  return OUTLINE_FLOATING;
}

bool OnSplitter(OUTLINE_PANE* p, POINT at) {
  if (!Docked(p)) return false;
  RECT r;
  GetClientRect(p->window, &r);
  switch (p->placement) {
    case OUTLINE_LEFT: return at.x >= r.right - kSplitter;
    case OUTLINE_RIGHT: return at.x < kSplitter;
    case OUTLINE_TOP: return at.y >= r.bottom - kSplitter;
    // The bottom side, as the test for a docked pane above has already sent floating and hidden
    // ones away.
    default: return at.y < kSplitter;
  }
}

void Paint(OUTLINE_PANE* p, HDC dc) {
  RECT r;
  GetClientRect(p->window, &r);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  RECT caption = Vertical(p) || p->placement == OUTLINE_FLOATING ? RECT{0, 0, r.right, p->captionHeight}
                                                                    : RECT{0, 0, p->captionHeight, r.bottom};
  FillRect(dc, &caption, face);
  RECT split = r;
  switch (p->placement) {
    case OUTLINE_LEFT: split.left = r.right - kSplitter; break;
    case OUTLINE_RIGHT: split.right = kSplitter; break;
    case OUTLINE_TOP: split.top = r.bottom - kSplitter; break;
    case OUTLINE_BOTTOM: split.bottom = kSplitter; break;
    // Floating and hidden panes have no splitter; the empty rectangle makes the fill below do
    // nothing.
    default: split = RECT{};
  }
  FillRect(dc, &split, face);
  if (p->placement <= OUTLINE_TOP) {
    RECT line = {0, 0, p->placement == OUTLINE_TOP ? p->captionHeight : r.right, 1};
    // A shadow line with a highlight line directly below it gives an etched edge.
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    OffsetRect(&line, 0, 1);
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  }
  // The grip: two raised bars from the caption's start to the buttons.
  RECT menu = MenuRect(p);
  if (Vertical(p) || p->placement == OUTLINE_FLOATING) {
    for (int i = 0; i < 2; ++i) {
      RECT bar = {3, 4 + i * 4, menu.left - 2, 7 + i * 4};
      if (bar.right > bar.left) DrawEdge(dc, &bar, BDR_RAISEDINNER, BF_RECT);
    }
  } else {
    for (int i = 0; i < 2; ++i) {
      RECT bar = {4 + i * 4, menu.bottom + 2, 7 + i * 4, r.bottom - 3};
      if (bar.bottom > bar.top) DrawEdge(dc, &bar, BDR_RAISEDINNER, BF_RECT);
    }
  }
  // The cursor is read at paint time, so the pressed look of a button follows the mouse.
  // OnPaneMouseMove therefore just invalidates the pane while a button is held.
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(p->window, &cursor);
  // The menu button's triangle points down on a top caption, right on a side strip; a
  // held button under the cursor is drawn a pixel right and down.
  const COLORREF glyph = GetSysColor(COLOR_BTNTEXT);
  RECT m = menu;
  if (g_drag.kind == DRAG_MENU_BUTTON && PtInRect(&m, cursor)) OffsetRect(&m, 1, 1);
  const bool topCaption = Vertical(p) || p->placement == OUTLINE_FLOATING;
  int w = 5, h = 5;
  TriangleGlyphSize(topCaption ? 0 : 1, &w, &h);
  DrawGlyphBitmap(dc, &m, topCaption ? GLYPH_DOWN_TRIANGLE : GLYPH_RIGHT_TRIANGLE, w, h, glyph, 0, 1);
  if (p->placement != OUTLINE_FLOATING) {
    RECT c = CloseRect(p);
    if (g_drag.kind == DRAG_CLOSE_BUTTON && PtInRect(&c, cursor)) OffsetRect(&c, 1, 1);
    DrawScaledGlyph(dc, &c, GLYPH_CROSS, 5, 5, glyph);
  }
}

void DrawSplitterTrack(OUTLINE_PANE* p, int x, int y) {
  HWND frame = p->instance->hwndFrame;
  RECT pr;
  GetWindowRect(p->window, &pr);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&pr), 2);
  HDC dc = GetDC(frame);
  // Inverts a bar 3 pixels thick centred on the position, so a second call with the same position
  // removes it. x and y are in the frame's client coordinates, as the bar has to be able to leave
  // the pane.
  if (Vertical(p)) PatBlt(dc, x - 1, pr.top, kSplitter, pr.bottom - pr.top, DSTINVERT);
  else PatBlt(dc, pr.left, y - 1, pr.right - pr.left, kSplitter, DSTINVERT);
  ReleaseDC(frame, dc);
}

void EndSplitterDrag(OUTLINE_PANE* p, int x, int y) {
  HWND frame = p->instance->hwndFrame;
  RECT pr;
  GetWindowRect(p->window, &pr);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&pr), 2);
  switch (p->placement) {
    // The edge opposite the splitter stays fixed and the distance from it is the new size. With a
    // left pane starting at 0, x 250 gives cx 251; with a right pane ending at 1000, x 700 gives
    // cx 300.
    case OUTLINE_LEFT: p->cx = x - pr.left + 1; break;
    case OUTLINE_RIGHT: p->cx = pr.right - x; break;
    case OUTLINE_TOP: p->cy = y - pr.top + 1; break;
    case OUTLINE_BOTTOM: p->cy = pr.bottom - y; break;
    default: return;
  }
  // The same lower limits as LoadOutlineSettings uses, so a size stored here comes back unchanged.
  if (p->cx < 20) p->cx = 20;
  if (p->cy < 10) p->cy = 10;
  SetDockedBarSize(&p->instance->dock, p->window, Vertical(p) ? p->cx : p->cy);
  RelayoutFrame(p);
  SaveOutlineSettings(p);
  if (TabModeOn(p->instance)) AnnouncePlacement(p);
}

// Keys of the list: the pane's own first, then the editor's key assignment.
LRESULT OnListKey(OUTLINE_PANE* p, UINT key) {
  // The function-key bar shows the keys of the held modifiers while the list has the keys.
  UpdateFuncKeyBarModifiers(p->instance, 0);
  // Letting a modifier go is not reported through this function, so the timer keeps the bar up to
  // date until Shift and Ctrl are both up.
  if (p->window) SetTimer(p->window, OUTLINE_TIMER_MODIFIERS, 100, nullptr);
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  const bool tree = p->clist.kind == CLIST_TREE;
  // In vertical writing the arrow keys are translated before they are compared, so the cases below
  // can be written for a horizontal tree.
  if (tree && TreeInfoFromHwnd(p->list) && TreeInfoFromHwnd(p->list)->vertical) key = TateMapTreeKey(key);
  HWND text = p->instance->hwndClient;
  // The answer 1 means the key is used up; ListKeyProc then drops the characters that belong to it
  // and does not pass the key to the list.
  auto toList = [p](int command) {
    SendMessageW(p->list, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return static_cast<LRESULT>(1);
  };
  switch (key) {
    case VK_APPS:
      BarContextMenu(p->instance, BAR_MENU_OUTLINE, 0, nullptr, 0);
      return 1;
    case VK_RETURN:
      JumpToOutlineEntry(p, 0);
      if (text) SetFocus(text);
      return 1;
    case VK_ESCAPE:
      if (text) SetFocus(text);
      return 1;
    case VK_F5:
      OutlinePaneCommand(p, OPC_REFRESH);
      return 1;
    case VK_TAB:
      // The focus goes round the text window and the panes shown, as command 339 (474
      // backwards) takes it from the text window.
      if (!ctrl && !alt && p->instance->hwndFrame) {
        RunCommandIn(p->instance->hwndFrame, shift ? CMD_SWITCH_PANE_FOCUS_BACK : CMD_SWITCH_PANE_FOCUS, COMMAND_NOW);
        return 1;
      }
      break;
    default:
      break;
  }
  if (shift && key == VK_F10) {
    BarContextMenu(p->instance, BAR_MENU_OUTLINE, 0, nullptr, 0);
    return 1;
  }
  if (shift && !ctrl && key == VK_RIGHT) return toList(TREE_CMD_EXPAND_SUBTREE);
  if (ctrl && shift && key == 'C') return toList(TREE_CMD_COPY);
  // These Alt keys are the ones named in the menu's Tree operation entries, so the two have to be
  // changed together. They come before the user's key assignment and cannot be overridden by it.
  if (tree && alt) {
    if (key == 'A') return toList(TREE_CMD_LEVEL_ALL);
    // The four level commands are taken as consecutive: Alt+3 sends TREE_CMD_LEVEL_1 + 2.
    if (key >= '1' && key <= '4') return toList(TREE_CMD_LEVEL_1 + static_cast<int>(key - '1'));
    if (key == '0') return toList(TREE_CMD_EXPAND_CARET);
    if (key == VK_UP) return toList(TREE_CMD_MOVE_PREV);
    if (key == VK_DOWN) return toList(TREE_CMD_MOVE_NEXT);
    if (key == VK_RIGHT) return toList(TREE_CMD_LEVEL_DOWN);
    if (key == VK_LEFT) return toList(TREE_CMD_LEVEL_UP);
  }
  // Any other key: what the editor's key assignment gives it.
  ListHost* h = p->clist.host;
  int command = h && h->keyToCommand ? h->keyToCommand(h, key, 1) : 0;
  // Ctrl+Right and Ctrl+Left assigned to word movement are released again. In a tree they then
  // scroll sideways through the table below, and in a flat list the control gets the key itself.
  if (ctrl && !shift && !alt && ((key == VK_RIGHT && (command == CMD_WORD_RIGHT || command == CMD_WORD_RIGHT_2)) ||
                                  (key == VK_LEFT && command == CMD_WORD_LEFT)))
    command = 0;
  // Fixed keys that apply when the user's assignment gives the key no command.
  if (!command) {
    if (alt && key == VK_OEM_4) command = CMD_RANGE_EDIT_IN;
    else if (alt && key == VK_OEM_6) command = CMD_RANGE_EDIT_OUT;
    else if (alt && key == VK_BACK) command = CMD_UNDO;
    else if (shift && !ctrl && key == VK_DELETE) command = CMD_CUT;
    else if (shift && !ctrl && key == VK_INSERT) command = CMD_PASTE;
    else if (tree && ctrl && !shift && !alt && key == VK_DOWN) command = TREE_CMD_DOWN5;
    else if (tree && ctrl && !shift && !alt && key == VK_UP) command = TREE_CMD_UP5;
    else if (tree && ctrl && !shift && !alt && key == VK_RIGHT) command = TREE_CMD_SCROLL_RIGHT;
    else if (tree && ctrl && !shift && !alt && key == VK_LEFT) command = TREE_CMD_SCROLL_LEFT;
    else if (ctrl && !shift && !alt && key == VK_INSERT) command = CMD_COPY;
    else if (ctrl && shift && !alt && key == VK_TAB) command = CMD_PREVIOUS_EDITOR;
    else if (ctrl && !shift && !alt && key == VK_TAB) command = CMD_NEXT_EDITOR;
    // Ctrl+1 to Ctrl+9 and Ctrl+0: the first ten registered macros.
    else if (ctrl && !shift && !alt && key >= '1' && key <= '9') command = CMD_MACRO_BLOCK1 + static_cast<int>(key - '1');
    else if (ctrl && !shift && !alt && key == '0') command = CMD_MACRO_BLOCK1 + 9;
  }
  // Answering 0 leaves the key to the list control, which is how plain arrows and paging keep
  // working when they have no command.
  if (!command) return 0;
  // Copy, cut, paste and find act on the outline entry and not on the text's selection, so they
  // are caught before a command goes on to the frame.
  switch (command) {
    case CMD_COPY: OutlinePaneCommand(p, OPC_COPY); return 1;
    case CMD_CUT: OutlinePaneCommand(p, OPC_CUT); return 1;
    case CMD_PASTE: OutlinePaneCommand(p, OPC_PASTE); return 1;
    case CMD_FIND:
    case CMD_FIND_NEXT:
    case CMD_FIND_PREVIOUS: OutlinePaneCommand(p, OPC_SEARCH); return 1;
    default: break;
  }
  // Numbers from 7000 to 7999 are the list's own commands; the frame does not get them.
  if (command >= 7000 && command <= 7999) return toList(command);
  // A registered macro runs with the keys left in the list; any other command is the text's.
  if (text && !IsMacroCommand(command)) SetFocus(text);
  if (p->instance->hwndFrame) RunCommandIn(p->instance->hwndFrame, command, COMMAND_QUEUED);
  return 1;
}

LRESULT CALLBACK ListKeyProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// The file type's list font ("ClistFont": tenths of a point and a face) or else the
// window's dialog font; a tree drawn in vertical writing gets the turned form of it, and
// the half-size, upright and rotated companions its converter draws with (each one the
// list font itself when it cannot be made). Without any, the stock GUI font, not owned.
void MakeListFonts(OUTLINE_PANE* p) {
  EditorInstance* instance = p->instance;
  const FileTypeFields& more = instance->config.live.fields.config.more;
  const bool vertical = TreeTextMode(&p->clist, 0) != 0;
  HDC dc = GetDC(p->window);
  const int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
  int proportional = 1;
  HFONT font = nullptr;
  int height = 0;
  if (more.ClistFontFace[0] && more.ClistFontTenths > 0) {
    // Tenths of a point to pixels, with 36 added to round to the nearest. A size of 90, 9 points,
    // at 96 dpi gives (864 + 36) / 72 = 12. The negative sign asks for character height instead of
    // cell height.
    height = -((more.ClistFontTenths * dpi / 10 + 36) / 72);
    font = CreateMatchingFont(&instance->fontSet, dc, more.ClistFontFace, height, instance->fontSet.charset, 1,
                              &proportional, 0, vertical ? 1 : 0);
    // The fallback font belongs to the window's font set. Taking it as not found keeps
    // DestroyOutlinePane from deleting a font that others still use.
    if (font == instance->fontSet.fallbackFont) font = nullptr;
  }
  if (!font) font = CreateDialogFont(instance, 0, vertical ? 1 : 0, &proportional);
  // Decides who deletes the font: one made here is the pane's, while the stock font must be left
  // alone.
  p->ownFont = font != nullptr;
  p->proportionalFont = font ? proportional : 1;
  p->listFont = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (vertical && font) {
    for (int i = 0; i < 3; ++i) {
      static const int kTypes[3] = {2, 3, 4};
      HFONT extra = more.ClistFontFace[0] && height
                        ? CreateMatchingFont(&instance->fontSet, dc, more.ClistFontFace, height, instance->fontSet.charset,
                                             1, &proportional, 0, kTypes[i])
                        : CreateDialogFont(instance, 0, kTypes[i], nullptr);
      if (extra == instance->fontSet.fallbackFont) extra = nullptr;
      // A companion that could not be made shares the handle of the list font. DestroyOutlinePane
      // compares the handles so that this one font is not deleted twice.
      p->treeFonts[i] = extra ? extra : p->listFont;
    }
  }
  if (dc) ReleaseDC(p->window, dc);
}

void MakeList(OUTLINE_PANE* p) {
  RECT r = ListRect(p);
  p->list = CreateClistControl(&p->clist, p->window, 0, &r);
  if (!p->list) return;
  MakeListFonts(p);
  SendMessageW(p->list, WM_SETFONT, reinterpret_cast<WPARAM>(p->listFont), 0);
  if (TreeInfoCtrl* t = p->clist.kind == CLIST_TREE ? TreeInfoFromHwnd(p->list) : nullptr) {
    if (t->vertical && t->converter) {
      for (int i = 0; i < 3; ++i) t->converter->fonts[i] = p->treeFonts[i];
      // A proportional font keeps its own advances; a fixed one steps by the width table.
      t->converter->paneFlag = p->proportionalFont;
    }
  }
  HDC dc = GetDC(p->list);
  HGDIOBJ old = SelectObject(dc, p->listFont);
  // The start height of 12 counts if the measurement fails and gives lineHeight 20, the value a
  // new pane begins with.
  SIZE a = {0, 12};
  GetTextExtentPoint32W(dc, L"a", 1, &a);
  SelectObject(dc, old);
  ReleaseDC(p->list, dc);
  p->lineHeight = a.cy + 8;
  ApplyListColors(&p->clist, p->list);
  // The list is subclassed, and the procedure it had before is kept in a window property, where
  // ListKeyProc finds it for every message it passes on.
  SetPropW(p->list, L"TwOutlineKeys", reinterpret_cast<HANDLE>(SetWindowLongPtrW(p->list, GWLP_WNDPROC,
                                                                                  reinterpret_cast<LONG_PTR>(ListKeyProc))));
}

LRESULT CALLBACK ListKeyProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropW(list, L"TwOutlineKeys"));
  if (!previous) return DefWindowProcW(list, message, wParam, lParam);
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    HWND paneWindow = GetParent(list);
    OUTLINE_PANE* p = paneWindow ? PaneOf(paneWindow) : nullptr;
    if (p && OnListKey(p, static_cast<UINT>(wParam))) {
      MSG m;
      // The characters of a handled key may already be waiting in the queue. They are removed, or
      // the list would act on them as well, for instance by searching for an entry with that
      // letter.
      while (PeekMessageW(&m, list, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      }
      while (PeekMessageW(&m, list, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
      }
      return 0;
    }
  }
  // This is the window's last message, so the property and the procedure are put back here. The
  // message itself still goes on through the copy read at the top.
  if (message == WM_NCDESTROY) {
    RemovePropW(list, L"TwOutlineKeys");
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProcW(previous, list, message, wParam, lParam);
}

void RegisterPaneClass() {
  // The class needs registering once per process. A failed attempt leaves the atom at 0, so the
  // next pane tries again.
  static ATOM atom = 0;
  if (atom) return;
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = OutlinePaneWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TW32OUTLINE";
  atom = RegisterClassW(&wc);
}

bool PaneWanted(EditorInstance* instance) { return instance->config.live.fields.config.Outline != 0; }

// The outline is kept (in a hidden pane) while the headline bar shows its headings.
bool OutlineNeeded(EditorInstance* instance) {
  return PaneWanted(instance) || (instance->config.live.fields.config.OutlineBar & 1) != 0;
}

}  // namespace

// --- the pane part ----------------------------------------------------------------------------------------

OUTLINE_PANE* WindowOutlinePane(EditorInstance* instance) {
  // Made on first use and kept with the instance even while no window exists, so its sizes and
  // flags outlive a pane that is closed and opened again. Callers have to accept null when memory
  // runs out.
  if (!instance->outlinePane) {
    auto* p = static_cast<OUTLINE_PANE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(OUTLINE_PANE)));
    if (!p) return nullptr;
    p->instance = instance;
    p->lineHeight = 20;
    instance->outlinePane = p;
  }
  return instance->outlinePane;
}

void FreeWindowOutlinePane(EditorInstance* instance) {
  if (!instance->outlinePane) return;
  // The window, timer and fonts go first, as their handles are known only from the record freed
  // next.
  DestroyOutlinePane(instance->outlinePane);
  instance->outlinePane = static_cast<OUTLINE_PANE*>(TW_FREE(instance->outlinePane));
}

// --- settings ---------------------------------------------------------------------------------------------

void LoadOutlineSettings(OUTLINE_PANE* p) {
  HKEY key = OpenSettingsKey(kKey, 0);
  p->cx = static_cast<int32_t>(ReadSettingDword(key, "cx", 300));
  p->cy = static_cast<int32_t>(ReadSettingDword(key, "cy", 200));
  // Lower limits for a damaged or very small stored value, since the layout and the splitter work
  // from these sizes.
  if (p->cx < 20) p->cx = 20;
  if (p->cy < 10) p->cy = 10;
  DWORD right = ReadSettingDword(key, "Right", 1);
  const DWORD detail = ReadSettingDword(key, "Detail", 0);
  // Bit 0 of Detail says floating and overrides the side; a side above 3 is read as 1, right. Bits
  // 1 to 3 hold the three options, so Detail 3 means floating with expandAtShow on.
  p->placement = detail & 1 ? OUTLINE_FLOATING : static_cast<int32_t>(right <= 3 ? right : 1);
  // Keeps the stored place even when the option is off and placement is set to hidden below.
  // ApplyOutlinePane and ResizeFrameForPane read it from here.
  p->placementRead = p->placement;
  p->expandAtShow = (detail >> 1) & 1;
  p->jumpOption = (detail >> 2) & 1;
  p->noTreeDrag = (detail >> 3) & 1;
  p->xFloat = static_cast<int32_t>(ReadSettingDword(key, "xFloat", 100));
  p->yFloat = static_cast<int32_t>(ReadSettingDword(key, "yFloat", 100));
  p->cxFloat = static_cast<int32_t>(ReadSettingDword(key, "cxFloat", 200));
  p->cyFloat = static_cast<int32_t>(ReadSettingDword(key, "cyFloat", 300));
  if (key) CloseSettingsKey(key);
  if (!PaneWanted(p->instance)) p->placement = OUTLINE_HIDDEN;
}

void SaveOutlineSettings(OUTLINE_PANE* p) {
  // A size of 0 means the settings were never loaded into this record, as loading raises both to
  // their limits. Saving then would overwrite good values with zeros.
  if (!p->cx || !p->cy) return;
  HKEY key = OpenSettingsKey(kKey, 1);
  if (!key) return;
  WriteSettingDword(key, "cx", static_cast<DWORD>(p->cx));
  WriteSettingDword(key, "cy", static_cast<DWORD>(p->cy));
  // Detail is shared with SaveOutlineDetail, so it is read back and just bit 0 is replaced.
  DWORD detail = ReadSettingDword(key, "Detail", 0) & ~1u;
  if (p->placement == OUTLINE_FLOATING) {
    // A floating pane also stores a side, so there is a valid one to dock at when bit 0 is cleared
    // later.
    WriteSettingDword(key, "Right", 1);
    detail |= 1;
  } else if (p->placement <= OUTLINE_BOTTOM) {
    WriteSettingDword(key, "Right", static_cast<DWORD>(p->placement));
  }
  WriteSettingDword(key, "Detail", detail & 0xFFFF);
  WriteSettingDword(key, "xFloat", static_cast<DWORD>(p->xFloat));
  WriteSettingDword(key, "yFloat", static_cast<DWORD>(p->yFloat));
  WriteSettingDword(key, "cxFloat", static_cast<DWORD>(p->cxFloat));
  WriteSettingDword(key, "cyFloat", static_cast<DWORD>(p->cyFloat));
  CloseSettingsKey(key);
}

void LoadOutlineDetail(OUTLINE_PANE* p) {
  HKEY key = OpenSettingsKey(kKey, 0);
  const DWORD detail = ReadSettingDword(key, "Detail", 0);
  if (key) CloseSettingsKey(key);
  // Takes over the three options alone. The pane's placement and sizes stay as they are, so the
  // options can be read again while the pane is open.
  p->expandAtShow = (detail >> 1) & 1;
  p->jumpOption = (detail >> 2) & 1;
  p->noTreeDrag = (detail >> 3) & 1;
}

void SaveOutlineDetail(OUTLINE_PANE* p) {
  HKEY key = OpenSettingsKey(kKey, 1);
  if (!key) return;
  // Clears bits 1 to 3 and keeps the others: a stored 1, floating, with expandAtShow switched on
  // becomes 3.
  DWORD detail = ReadSettingDword(key, "Detail", 0) & ~0xEu;
  detail |= (p->expandAtShow ? 2u : 0u) | (p->jumpOption ? 4u : 0u) | (p->noTreeDrag ? 8u : 0u);
  WriteSettingDword(key, "Detail", detail & 0xFFFF);
  CloseSettingsKey(key);
}

// --- the window ---------------------------------------------------------------------------------------------

void CreateOutlinePane(OUTLINE_PANE* p, HWND frame) {
  // Calling this on an open pane replaces it. The settings are read from the store afterwards, so
  // a caller that changes the placement must save it before the call.
  if (p->window) DestroyOutlinePane(p);
  LoadOutlineSettings(p);
  RegisterPaneClass();
  CLIST fresh{};
  p->clist = fresh;
  ListHost* h = PaneListHost(p->instance);
  if (!h) return;
  p->clist.host = h;
  // The list control is made for the mode in these flags. That is why a change of mode goes
  // through a new pane and not through new flags alone.
  p->clist.flags = EffectiveListFlags(Config(p).HilightList);
  InitClistState(&p->clist);
  p->captionHeight = CaptionSize();
  if (p->placement == OUTLINE_FLOATING) {
    const int w = p->cxFloat < 0 ? -p->cxFloat : p->cxFloat, hgt = p->cyFloat < 0 ? -p->cyFloat : p->cyFloat;
    // The moves of the window's creation are the stored place itself: not stored again.
    p->placing = 1;
    p->window = CreateWindowExW(WS_EX_TOOLWINDOW, L"TW32OUTLINE", L"Outline",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, p->xFloat,
                                p->yFloat, w, hgt, frame, nullptr, GetModuleHandleW(nullptr), p);
    p->placing = 0;
  } else {
    // Created invisible and with a placeholder size; LayoutOutlinePane gives it its real rectangle
    // once the frame is laid out. The pane travels as the creation parameter to WM_NCCREATE.
    p->window = CreateWindowExW(0, L"TW32OUTLINE", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1000, 1, frame,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPaneId)), GetModuleHandleW(nullptr), p);
  }
  if (!p->window) return;
  // The dock entry is made before the list and before the window is shown, so the next layout of
  // the frame already leaves room for it.
  if (p->placement != OUTLINE_HIDDEN) AddDocked(p);
  MakeList(p);
  BindPaneList(p);
  if (p->placement == OUTLINE_FLOATING) {
    FitList(p);
    // Shown for the window in front only; another window's shows when it comes forward.
    HWND top = p->instance->hwndTop ? p->instance->hwndTop : frame;
    if (GetForegroundWindow() == GetAncestor(top, GA_ROOT) || !OtherShownFloatingPane(p)) {
      p->placing = 1;   // a first show sends the sizes of the creation again
      ShowWindow(p->window, SW_SHOWNOACTIVATE);
      p->placing = 0;
      ShowFloatingOutlinePane(p->instance, 1);
    }
  } else if (p->placement != OUTLINE_HIDDEN) {
    ShowWindow(p->window, SW_SHOWNOACTIVATE);
  }
  // The new list is still empty and marked as not valid. Filling it is up to the caller, through
  // RefreshOutline or ScheduleOutlineUpdate.
  p->listValid = p->busy = p->updatePending = p->timerArmed = p->settle = 0;
}

void DestroyOutlinePane(OUTLINE_PANE* p) {
  // The timer goes first, so no tick tries to refresh a list that is being taken apart.
  CancelOutlineUpdate(p);
  if (p->window) {
    RemoveDocked(p);
    HWND w = p->window;
    // Both handles are cleared before the window is destroyed. Messages sent during the
    // destruction then find no list, and WM_DESTROY does not remove the dock entry a second time.
    p->window = nullptr;
    p->list = nullptr;
    DestroyWindow(w);
  }
  // Fonts are deleted after the list that used them is gone. The shared handle is skipped here and
  // deleted once below, if the pane owns it.
  for (HFONT& f : p->treeFonts) {
    if (f && f != p->listFont) DeleteObject(f);
    f = nullptr;
  }
  if (p->ownFont && p->listFont) DeleteObject(p->listFont);
  p->listFont = nullptr;
  p->ownFont = 0;
  p->listValid = p->busy = 0;
  // A host marks a list whose state was set up; a pane that never got that far has nothing to
  // free. The fresh list then gets its host again.
  if (p->clist.host) FreeClistState(&p->clist);
  CLIST fresh{};
  p->clist = fresh;
  BindPaneList(p);
}

void LayoutOutlinePane(OUTLINE_PANE* p) {
  if (!p->window || !p->list || !Docked(p) || !IsWindowVisible(p->window)) return;
  HWND frame = p->instance->hwndFrame;
  // A minimised frame has no useful client size, and fitting the pane to it would squeeze the pane
  // to its minimum.
  if (!frame || IsIconic(GetAncestor(frame, GA_ROOT))) return;
  RECT client;
  GetClientRect(frame, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  const DockBarList* dock = &p->instance->dock;
  int size = Vertical(p) ? p->cx : p->cy;
  const int free = Vertical(p) ? client.right - GetDockLeftExtent(dock, p->window) - GetDockRightExtent(dock, p->window)
                               : client.bottom - GetDockTopExtent(dock, p->window) - GetDockBottomExtent(dock, p->window);
  // Limits the size for this layout and leaves p->cx and p->cy alone, so the pane gets its full
  // size back when the frame grows. With 200 free pixels a 300-pixel pane becomes 170; with 40 it
  // becomes 13.
  if (size > free - kFreeMargin) size = free - kFreeMargin;
  if (size < kMinDocked) size = kMinDocked;
  SetDockedBarSize(&p->instance->dock, p->window, size);
  RECT r;
  GetDockedBarRect(dock, p->window, &r);
  SetWindowPos(p->window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  FitList(p);
  KeepSelectionVisible(&p->clist, p->list, 0);
}

void SetOutlinePlacement(OUTLINE_PANE* p, int placement) {
  const int old = p->placement;
  p->placement = placement;
  // Saved first, because re-creating the pane below reads the placement from the store and would
  // otherwise bring the old one back.
  SaveOutlineSettings(p);
  // A docked pane is a child window and a floating one a popup with a caption. Crossing between
  // them needs a new window, while a change of side is just a new dock entry and layout.
  const bool floatingChanged = (old == OUTLINE_FLOATING) != (placement == OUTLINE_FLOATING);
  if (floatingChanged && PaneWanted(p->instance)) {
    CreateOutlinePane(p, p->instance->hwndFrame);
    RelayoutFrame(p);
    RefreshOutline(p, 1, 1);
  } else if (p->window) {
    SetDockedBarSide(&p->instance->dock, p->window, placement);
    AddDocked(p);
    RelayoutFrame(p);
    FitList(p);
    InvalidateRect(p->window, nullptr, TRUE);
  }
  if (TabModeOn(p->instance) || floatingChanged) AnnouncePlacement(p);
  if (p->list) SetFocus(p->list);
}

namespace {

// --- the pane window's messages --------------------------------------------------------------

void OnPaneSize(OUTLINE_PANE* p, HWND window, WPARAM how) {
  FitList(p);
  InvalidateRect(window, nullptr, FALSE);
  // While placing is set the size comes from the program and not from the user, and storing or
  // announcing it would echo it to the other windows.
  if (p->placement == OUTLINE_FLOATING && !p->placing && how != SIZE_MINIMIZED) {
    RECT r;
    GetWindowRect(window, &r);
    p->cxFloat = r.right - r.left;
    p->cyFloat = r.bottom - r.top;
    // Negative sizes record that the pane is maximised: 1200 by 800 is stored as -1200 by -800.
    // Readers take the absolute value as the size and the sign as the state.
    if (how == SIZE_MAXIMIZED) p->cxFloat = -p->cxFloat, p->cyFloat = -p->cyFloat;
    SaveOutlineSettings(p);
    AnnouncePlacement(p);
  }
}

void OnPaneMove(OUTLINE_PANE* p, HWND window) {
  // The position of a maximised or minimised window is not where it returns to, so the last normal
  // position is kept.
  if (p->placement == OUTLINE_FLOATING && !p->placing && !IsZoomed(window) && !IsIconic(window)) {
    RECT r;
    GetWindowRect(window, &r);
    p->xFloat = r.left;
    p->yFloat = r.top;
    SaveOutlineSettings(p);
    AnnouncePlacement(p);
  }
}

LRESULT OnPaneSetCursor(OUTLINE_PANE* p, HWND window, WPARAM over) {
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(window, &at);
  // The hit is tested against the pane itself, so the resize cursor does not appear over the list.
  if (reinterpret_cast<HWND>(over) == window && OnSplitter(p, at)) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(Vertical(p) ? IDC_SIZEWE : IDC_SIZENS)));
    return 1;
  }
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  return 1;
}

// A press on the splitter, a caption button or the caption starts a drag.
void OnPaneButtonDown(OUTLINE_PANE* p, HWND window, POINT at) {
  // The order of the tests matters: the splitter and the buttons lie on or beside the caption
  // area, so the caption is what remains after them.
  if (OnSplitter(p, at)) {
    g_drag = {DRAG_SPLITTER_PRESSED, at.x, at.y, p};
  } else if (int b = HitButton(p, at)) {
    g_drag = {b == 1 ? DRAG_MENU_BUTTON : DRAG_CLOSE_BUTTON, at.x, at.y, p};
    InvalidateRect(window, nullptr, FALSE);
  } else if (OnCaption(p, at)) {
    g_drag = {DRAG_CAPTION_PRESSED, at.x, at.y, p};
    RECT self;
    GetWindowRect(window, &self);
    POINT screen = at;
    ClientToScreen(window, &screen);
    // Measured from the window's outer corner, not the client area. The rectangle under the cursor
    // therefore starts exactly where the window stood, also for a floating pane with a system
    // caption.
    g_drag.offset = POINT{screen.x - self.left, screen.y - self.top};
    // The assignment above filled the remaining fields with zero, and 0 is a valid side, so
    // "nowhere" has to be set explicitly.
    g_drag.target = -1;
    // The feedback follows Ctrl pressed or let go while the mouse stands still.
    SetTimer(window, OUTLINE_TIMER_MOVE_CTRL, 100, nullptr);
  } else {
    return;
  }
  SetCapture(window);
  // The pane takes the focus while the drag lasts (Esc ends it); the text gets it after.
  SetFocus(window);
  // Pressing the splitter holds back refreshes and selection changes until the drag ends; the
  // other kinds leave the pane free to update.
  p->busy = g_drag.kind <= DRAG_SPLITTER;
}

void FocusAfterDrag(OUTLINE_PANE* p, HWND window) {
  // Skipped when something else has taken the focus in the meantime, so a drag that ends because
  // of another window does not pull the focus back.
  if (GetFocus() == window && p->instance->hwndClient) SetFocus(p->instance->hwndClient);
}

void OnPaneMouseMove(OUTLINE_PANE* p, HWND window, POINT at) {
  if (g_drag.pane != p) return;
  if (g_drag.kind == DRAG_SPLITTER_PRESSED || g_drag.kind == DRAG_SPLITTER) {
    MapWindowPoints(window, p->instance->hwndFrame, &at, 1);
    // The old track is erased before the position changes. On the first move the kind is still the
    // pressed state, and there is no track to erase.
    if (g_drag.kind == DRAG_SPLITTER) DrawSplitterTrack(p, g_drag.lastX, g_drag.lastY);
    g_drag.kind = DRAG_SPLITTER;
    g_drag.lastX = at.x;
    g_drag.lastY = at.y;
    DrawSplitterTrack(p, at.x, at.y);
  } else if (g_drag.kind == DRAG_CAPTION_PRESSED || g_drag.kind == DRAG_MOVE) {
    // Stored before the conversion to the screen, as the Ctrl timer passes this point in again as
    // client coordinates.
    g_drag.lastX = at.x;
    g_drag.lastY = at.y;
    ClientToScreen(window, &at);
    // Must come before TrackOutlinePaneMove overwrites the rectangle, since erasing an inverted
    // frame needs the place where it was drawn.
    EraseMoveFeedback(&g_drag, false);
    g_drag.kind = DRAG_MOVE;
    g_drag.ctrl = GetKeyState(VK_CONTROL) < 0;
    g_drag.target = TrackOutlinePaneMove(p, at, g_drag.offset, g_drag.ctrl, &g_drag.feedback);
    if (g_drag.target < 0) g_drag.feedback = RECT{};
    ShowMoveFeedback();
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  } else if (g_drag.kind >= DRAG_MENU_BUTTON) {
    InvalidateRect(window, nullptr, FALSE);
  }
}

// The pane's move ends where the button comes up: floating there, or docked at the side
// the feedback showed.
void EndPaneMove(OUTLINE_PANE* p, HWND window, PaneDrag d, POINT at) {
  // d is a copy taken before g_drag was reset, and it still describes the feedback on the screen.
  EraseMoveFeedback(&d, true);
  POINT up = at;
  ClientToScreen(window, &up);
  RECT final;
  // The target is worked out again at the point of release and with Ctrl as it is now, because
  // either may have changed since the last mouse move.
  const int target = TrackOutlinePaneMove(p, up, d.offset, GetKeyState(VK_CONTROL) < 0, &final);
  d.feedback = final;
  d.target = target;
  if (d.target == OUTLINE_FLOATING) {
    p->xFloat = d.feedback.left;
    p->yFloat = d.feedback.top;
    p->cxFloat = d.feedback.right - d.feedback.left;
    p->cyFloat = d.feedback.bottom - d.feedback.top;
    // A pane that floats already is just moved and saved, with placing set so that OnPaneMove does
    // not do the same work again. A docked one goes through SetOutlinePlacement, which stores the
    // new rectangle and makes the floating window from it.
    if (p->placement == OUTLINE_FLOATING) {
      p->placing = 1;
      SetWindowPos(window, nullptr, p->xFloat, p->yFloat, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      p->placing = 0;
      SaveOutlineSettings(p);
    }
  }
  if (d.target >= 0 && d.target != p->placement) SetOutlinePlacement(p, d.target);
}

void OnPaneButtonUp(OUTLINE_PANE* p, HWND window, POINT at) {
  if (g_drag.pane != p || !g_drag.kind) return;
  PaneDrag d = g_drag;
  // The drag is cleared before the capture is released. ReleaseCapture sends WM_CAPTURECHANGED,
  // which would otherwise cancel the drag that is being completed here.
  g_drag = {DRAG_NONE, 0, 0, nullptr};
  KillTimer(window, OUTLINE_TIMER_MOVE_CTRL);
  if (GetCapture() == window) ReleaseCapture();
  p->busy = 0;
  FocusAfterDrag(p, window);
  if (d.kind == DRAG_SPLITTER) {
    DrawSplitterTrack(p, d.lastX, d.lastY);
    EndSplitterDrag(p, d.lastX, d.lastY);
  } else if (d.kind == DRAG_MOVE) {
    EndPaneMove(p, window, d, at);
    // Returns at once because the move may have replaced the pane's window, and the handle used
    // below would then be gone.
    return;
  } else if (d.kind == DRAG_MENU_BUTTON && HitButton(p, at) == 1) {
    BarContextMenu(p->instance, BAR_MENU_OUTLINE_TITLE, 0, window,
                   Vertical(p) || p->placement == OUTLINE_FLOATING ? TPM_RIGHTALIGN : 0);
  } else if (d.kind == DRAG_CLOSE_BUTTON && HitButton(p, at) == 2) {
    RunCommandIn(p->instance->hwndFrame, CMD_OUTLINE_PANE, COMMAND_QUEUED);
  }
  InvalidateRect(window, nullptr, FALSE);
}

void OnPaneCaptureChanged(OUTLINE_PANE* p, HWND window) {
  if (g_drag.pane != p || !g_drag.kind) return;
  // Takes the track or frame off the screen without applying it. This is the way out when the
  // capture is lost or Esc is pressed, and the pane keeps its old size and place.
  if (g_drag.kind == DRAG_SPLITTER) DrawSplitterTrack(p, g_drag.lastX, g_drag.lastY);
  EraseMoveFeedback(&g_drag, true);
  g_drag = {DRAG_NONE, 0, 0, nullptr};
  KillTimer(window, OUTLINE_TIMER_MOVE_CTRL);
  p->busy = 0;
  FocusAfterDrag(p, window);
  InvalidateRect(window, nullptr, FALSE);
}

void OnPaneContextMenu(OUTLINE_PANE* p, HWND window, POINT at) {
  ScreenToClient(window, &at);
  if (HitButton(p, at) == 2) {
    ShowOutlineMenu(p->instance, nullptr, 0, 0);
    return;
  }
  TreeInfoCtrl* t = p->clist.kind == CLIST_TREE ? TreeInfoFromHwnd(p->list) : nullptr;
  // A tree reports whether the click hit an entry; a flat list goes by its selection. Without an
  // entry the menu for the pane as a whole is shown instead of the one for entries.
  const bool onEntry = !p->list || (t ? t->clicked != 0 : ClistSelectedIndex(&p->clist, p->list) >= 0);
  BarContextMenu(p->instance, onEntry ? BAR_MENU_OUTLINE : BAR_MENU_OUTLINE_TITLE, 0, nullptr, 0);
}

LRESULT OnPaneNotify(OUTLINE_PANE* p, const NMHDR* n) {
  if (n->hwndFrom != p->list) return 0;
  switch (n->code) {
    case LVN_KEYDOWN:
      return OnListKey(p, reinterpret_cast<const NMLVKEYDOWN*>(n)->wVKey);
    case LVN_ITEMCHANGED:
    case NM_CLICK:
      // For the list view alone. The tree's selection changes arrive as LBN_SELCHANGE in
      // WM_COMMAND, and jumping here too would do it twice.
      if (p->clist.kind == CLIST_LIST_VIEW) JumpToOutlineEntry(p, 0);
      return 0;
    case NM_DBLCLK:
      if (p->instance->hwndClient) SetFocus(p->instance->hwndClient);
      return 0;
    default:
      return 0;
  }
}

// The editor's top-level window beside a floating pane (the tab frame in tab mode).
HWND PairedTop(OUTLINE_PANE* p) {
  // In tab mode the editor's frame is a child of the window the user sees, so the root of the
  // ancestor chain is compared.
  HWND top = p->instance->hwndTop ? p->instance->hwndTop : p->instance->hwndFrame;
  return top ? GetAncestor(top, GA_ROOT) : nullptr;
}

// The window on the other side of an activation is the pane or the editor's own top window.
bool PairedWith(OUTLINE_PANE* p, HWND other) {
  return other && (other == p->window || GetAncestor(other, GA_ROOT) == PairedTop(p));
}

// A floating pane and the editor's top window show their captions in one look: active
// while either of them is in front, inactive once another window is.
void PairCaptions(OUTLINE_PANE* p, BOOL active) {
  // Sending WM_NCACTIVATE to the editor's window can lead back here through OutlineTopActivated;
  // the flag stops that second round.
  static bool pairing = false;
  if (pairing || !p->window || p->placement != OUTLINE_FLOATING) return;
  pairing = true;
  // Goes straight to the default procedure, which redraws the caption in the wanted look without
  // really activating the window.
  DefWindowProcW(p->window, WM_NCACTIVATE, active, 0);
  if (HWND top = PairedTop(p)) SendMessageW(top, WM_NCACTIVATE, active, 0);
  pairing = false;
}

// The halves are signed: with the mouse captured, a point left of or above the pane has negative
// coordinates, and 0xFFFB has to become -5 and not 65531.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

LRESULT CALLBACK OutlinePaneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* created = static_cast<OUTLINE_PANE*>(cs->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    // Set before CreateWindowExW returns, because messages sent during the creation, such as
    // WM_SIZE, already use p->window.
    if (created) created->window = window;
  }
  OUTLINE_PANE* p = PaneOf(window);
  if (!p) return DefWindowProcW(window, message, wParam, lParam);
  // An exception must not travel through the system's code that called this procedure, so it ends
  // here and the message counts as handled.
  try {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(p, dc);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        // Nothing is erased: Paint fills the caption and the splitter and the list covers the
        // rest, so erasing first would just flicker.
        return 1;
      case WM_SIZE:
        OnPaneSize(p, window, wParam);
        return 0;
      case WM_MOVE:
        OnPaneMove(p, window);
        return 0;
      case WM_SHOWWINDOW:
        // Keeps the dock list in step with the visibility, whoever shows or hides the window. A
        // hidden pane takes no room from the text.
        if (!p->heldOut && Docked(p)) {
          if (wParam) AddDocked(p);
          else RemoveDocked(p);
        }
        return DefWindowProcW(window, message, wParam, lParam);
      case WM_SETFOCUS:
        // The focus is passed on to the list, except during a drag, when the pane keeps it so that
        // Esc reaches WM_KEYDOWN here.
        if (!g_drag.kind && p->list) SetFocus(p->list);
        return 0;
      case WM_ACTIVATE:
        PairCaptions(p, LOWORD(wParam) != WA_INACTIVE || PairedWith(p, reinterpret_cast<HWND>(lParam)));
        return DefWindowProcW(window, message, wParam, lParam);
      case WM_CLOSE:
        // Not passed to the default procedure, which would destroy the window and leave the
        // Outline option on. The toggle changes the option and removes the pane with it.
        if (p->placement == OUTLINE_FLOATING) ToggleOutlinePane(p->instance);
        return 0;
      case WM_SETCURSOR:
        return OnPaneSetCursor(p, window, wParam);
      case WM_LBUTTONDOWN:
        OnPaneButtonDown(p, window, PointOf(lParam));
        return 0;
      case WM_MOUSEMOVE:
        OnPaneMouseMove(p, window, PointOf(lParam));
        return 0;
      case WM_LBUTTONUP:
        OnPaneButtonUp(p, window, PointOf(lParam));
        return 0;
      case WM_CAPTURECHANGED:
        OnPaneCaptureChanged(p, window);
        return 0;
      case WM_KEYDOWN:
        // Esc during a drag cancels it as a loss of the capture does.
        if (wParam == VK_ESCAPE && g_drag.pane == p && g_drag.kind) {
          // The drag is cancelled first; the capture message that the release then sends finds no
          // drag and does nothing.
          OnPaneCaptureChanged(p, window);
          if (GetCapture() == window) ReleaseCapture();
          return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
      case WM_CONTEXTMENU:
        OnPaneContextMenu(p, window, PointOf(lParam));
        return 0;
      case WM_NOTIFY:
        return OnPaneNotify(p, reinterpret_cast<const NMHDR*>(lParam));
      case WM_COMMAND:
        // Messages from the list are notifications; what has another sender is taken as a pane
        // command.
        if (reinterpret_cast<HWND>(lParam) == p->list && p->list) {
          if (HIWORD(wParam) == LBN_SELCHANGE) JumpToOutlineEntry(p, 0);
          return 0;
        }
        OutlinePaneCommand(p, LOWORD(wParam));
        return 0;
      case WM_TIMER:
        if (wParam == OUTLINE_TIMER_MOVE_CTRL) {
          // Runs the last move again if Ctrl differs from the state the feedback was drawn with,
          // so the preview switches between docking and floating with the mouse at rest.
          if (g_drag.pane == p && g_drag.kind == DRAG_MOVE && (GetKeyState(VK_CONTROL) < 0) != (g_drag.ctrl != 0)) {
            OnPaneMouseMove(p, window, POINT{g_drag.lastX, g_drag.lastY});
          }
          return 0;
        }
        if (wParam == OUTLINE_TIMER_FRONT) {
          HWND top = p->instance->hwndTop ? p->instance->hwndTop : p->instance->hwndFrame;
          // Gives up after 20 ticks of 100 ms, about two seconds. Once this editor is in front,
          // ShowFloatingOutlinePane stops the timer itself.
          if (++p->frontWaits >= 20 || !top) KillTimer(window, OUTLINE_TIMER_FRONT);
          else if (FrontIsOrIsOwnedBy(top)) ShowFloatingOutlinePane(p->instance, 1);
          return 0;
        }
        if (wParam == OUTLINE_TIMER_MODIFIERS) {
          UpdateFuncKeyBarModifiers(p->instance, 0);
          if (GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) KillTimer(window, OUTLINE_TIMER_MODIFIERS);
          return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
      case WMX_OUTLINE_SELECT_CARET:
        SyncOutlineSelection(p);
        return 0;
      case WM_DESTROY:
        // Applies when the pane goes down together with its frame. In DestroyOutlinePane the
        // handle is already cleared and the entry removed.
        if (p->window == window) RemoveDocked(p);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  } catch (...) {
    return 0;
  }
}

void OutlineTopActivated(EditorInstance* instance, int active, HWND other) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p || !p->window || p->placement != OUTLINE_FLOATING || !IsWindowVisible(p->window)) return;
  PairCaptions(p, active || other == p->window);
}

// --- commands ----------------------------------------------------------------------------------------------

namespace {

// The selected entry's lines selected (kind 2), copied (0) or cut (1). A copy or cut takes the
// whole entry even in range edit: the range is off while its lines are selected. After a cut
// a block range is taken again around the caret, and a selection's range that the cut
// reached out of is left.
void OutlineEntryAction(OUTLINE_PANE* p, int kind) {
  EditorInstance* instance = p->instance;
  if (p->busy || !p->list) return;
  BindPaneList(p);
  // While busy is set, the caret movement caused here does not come back as a selection change in
  // the list.
  p->busy = 1;
  instance->outlineHost->cancelSelection(instance);
  if (!JumpToSelectedEntry(&p->clist, p->list)) {
    p->busy = 0;
    return;
  }
  if (kind == 2) {
    SelectEntryLines(&p->clist, p->list, 0, 1);
  } else {
    const OutlineHost* host = instance->outlineHost;
    int32_t held[2] = {};
    // held carries the range state from this call to the one that restores it, so the two have to
    // stay paired around the selection.
    host->holdRangeEdit(instance, held, 0);
    SelectEntryLines(&p->clist, p->list, 0, 1);
    host->holdRangeEdit(instance, held, 1);
    const int32_t state = instance->client.rangeEditState;
    HWND frame = instance->hwndFrame;
    if (kind == 0) {
      if (frame) RunCommandIn(frame, CMD_COPY, COMMAND_NOW);
    } else {
      const CaretEditableRange& range = instance->rangeEditRows;
      const ViewSelectionExtent& selected = instance->view.selection;
      // Worked out before the cut, which removes the selected rows and with them what has to be
      // compared with the range.
      const bool reachesOut = state < 0 && range.on && instance->editing.selectionExists &&
                              (static_cast<uint32_t>(selected.startRow) < range.first ||
                               static_cast<uint32_t>(selected.endRow) > range.last);
      if (frame) RunCommandIn(frame, CMD_CUT, COMMAND_NOW);
      // Cleared early because a refresh called while the pane is busy returns without rebuilding
      // anything.
      p->busy = 0;
      if (IsTreeMode(&p->clist)) {
        RefreshOutlineNow(p);
      } else {
        CancelOutlineUpdate(p);
        RefreshOutline(p, 1, 1);
        if (p->list) SetFocus(p->list);
      }
      if (state > 0) host->reenterRangeEdit(instance, 0);
      else if (state < 0 && reachesOut) host->reenterRangeEdit(instance, 1);
    }
  }
  if (instance->client.rangeEditState && instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  p->busy = 0;
}

}  // namespace

void OutlinePaneCommand(OUTLINE_PANE* p, int command) {
  // Commands that act at once return from the switch. Those that change the list's mode or view
  // alter flags and fall out to the common end, which stores them and rebuilds.
  uint32_t flags = p->clist.flags;
  const uint32_t before = flags;
  switch (command) {
    case OPC_FLOAT: SetOutlinePlacement(p, OUTLINE_FLOATING); return;
    case OPC_LEFT:
    case OPC_RIGHT:
    case OPC_TOP:
    case OPC_BOTTOM: SetOutlinePlacement(p, command - OPC_LEFT); return;
    case OPC_CLOSE:
      if (p->placement == OUTLINE_FLOATING && p->window) PostMessageW(p->window, WM_CLOSE, 0, 0);
      else ToggleOutlinePane(p->instance);
      return;
    case OPC_REFRESH: RefreshOutline(p, 1, 1); return;
    case OPC_SEARCH: {
      ListHost* h = p->clist.host;
      // The question may stay open for a while, and busy keeps timer ticks from rebuilding the
      // list under it.
      p->busy = 1;
      const int button = h && h->askSearchString ? h->askSearchString(h, p->window) : 0;
      p->busy = 0;
      if (p->list && (button == SEARCH_NEXT_BUTTON || button == SEARCH_PREV_BUTTON)) {
        SearchInClist(&p->clist, p->window, p->list, button);
        SetFocus(p->list);
      }
      return;
    }
    case OPC_PASTE:
      // At the entry's place: the caret goes there first.
      if (JumpToSelectedEntry(&p->clist, p->list) && p->instance->hwndFrame) {
        RunCommandIn(p->instance->hwndFrame, CMD_PASTE, COMMAND_NOW);
        RefreshOutlineNow(p);
      }
      return;
    case OPC_RANGE_EDIT_IN:
      if (JumpToSelectedEntry(&p->clist, p->list)) SelectEntryLines(&p->clist, p->list, 0, 1);
      if (p->instance->hwndFrame) RunCommandIn(p->instance->hwndFrame, CMD_RANGE_EDIT_IN, COMMAND_NOW);
      return;
    case OPC_RANGE_EDIT_OUT:
      if (p->instance->hwndFrame) RunCommandIn(p->instance->hwndFrame, CMD_RANGE_EDIT_OUT, COMMAND_NOW);
      return;
    case 7140:
    case 7151:
    case 7165: {
      // The file type's outline page of its configuration.
      ListHost* h = p->clist.host;
      if (h && h->openConfigDialog && h->openConfigDialog(h, p->instance->hwndFrame, 11)) RefreshOutline(p, 1, 1);
      return;
    }
    case 7172:
    case 7173:
    case 7174:
      // The two bits are one choice: both clear for 7172, the lower one for 7173 and the upper one
      // for 7174. Clearing them first keeps them from being set together.
      flags = (flags & ~0x60000000u) | (command == 7173 ? 0x20000000u : command == 7174 ? 0x40000000u : 0u);
      break;
    case OPC_EXPAND_AT_SHOW:
      ToggleOutlineExpandAtShow(p->instance);
      return;
    case OPC_FUNCTION_LIST: flags = (flags & ~0xF0000u) | CL_FUNCTIONS; break;
    case OPC_HIGHLIGHT_LIST: flags &= ~0xF0020u; break;
    case OPC_TREE: flags = (flags & ~0x1E0020u) | CL_TREE; break;
    case OPC_TREE_GROUPING: flags = (flags & ~0xE0020u) | CL_TREE | CL_TREE_GROUPING; break;
    case OPC_SELECT:
    case OPC_COPY:
    case OPC_CUT:
      OutlineEntryAction(p, command == OPC_COPY ? 0 : command == OPC_CUT ? 1 : 2);
      return;
    default:
      if ((command >= TREE_CMD_LEVEL_UP && command <= TREE_CMD_COPY) ||
          (command >= TREE_CMD_LEVEL_ALL && command <= TREE_CMD_LEVEL_4) || command == TREE_CMD_EXPAND_CARET ||
          (command >= TREE_CMD_INSERT_BEFORE && command < TREE_CMD_INSERT_END)) {
        if (p->list) SendMessageW(p->list, WM_COMMAND, static_cast<WPARAM>(command), 0);
        return;
      }
      if (command >= 7125 && command <= 7163) {
        static const struct {
          int command;
          uint32_t bit;
        } kToggles[] = {{7125, 0x1}, {7126, 0x80}, {7147, 0x800}, {7148, 0x1000}, {7127, 0x4}, {7128, 0x100},
                        {7149, 0x2000}, {7150, 0x4000}, {7129, 0x8}, {7130, 0x10}, {7145, 0x200}, {7146, 0x400},
                        {7160, 0x200000}, {7161, 0x400000}, {7163, 0x80000000u}};
        // A toggle flips its own bit: 7126 turns 0x80 on, and a second time off again. Numbers
        // without a table entry change nothing and end at the comparison below.
        for (const auto& t : kToggles)
          if (t.command == command) flags ^= t.bit;
      }
      if (command == 7253) flags ^= 0x8000;
      if (command == 7210) flags ^= 0x800000;
      break;
  }
  if (flags == before) return;
  Config(p).HilightList = flags;
  ListHost* h = PaneListHost(p->instance);
  if (h && h->saveListFlags) h->saveListFlags(h, flags);
  // A new pane is needed when the mode, a tree's grouping or one of the view bits changes; other
  // flags take effect with the refresh that follows.
  const bool recreate = (flags & CL_MODE_MASK) != (before & CL_MODE_MASK) ||
                        ((flags & CL_TREE) && (flags & CL_TREE_GROUPING) != (before & CL_TREE_GROUPING)) ||
                        (flags & 0x60200000u) != (before & 0x60200000u);
  if (recreate) {
    CreateOutlinePane(p, p->instance->hwndFrame);
    RelayoutFrame(p);
  } else {
    p->clist.flags = flags;
  }
  RefreshOutline(p, 1, 1);
  if (p->list) SetFocus(p->list);
}

void ToggleOutlineExpandAtShow(EditorInstance* instance) {
  // Read first: the option is shared by every window, and another may have changed it
  // since this pane was made.
  OUTLINE_PANE scratch = {};
  // Without a pane the stored option is still switched, using a temporary record that never gets a
  // window.
  scratch.instance = instance;
  OUTLINE_PANE* p = instance->outlinePane ? instance->outlinePane : &scratch;
  LoadOutlineDetail(p);
  p->expandAtShow = !p->expandAtShow;
  SaveOutlineDetail(p);
  if (p->window) InvalidateRect(p->window, nullptr, FALSE);
  if (HWND toggle = instance->frameLimits.toggleButton) InvalidateRect(toggle, nullptr, FALSE);
}

// --- found strings ----------------------------------------------------------------------------------------

void OutlineFoundChanged(EditorInstance* instance, int changed, int on) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p || !p->list || !p->clist.host) return;
  CLIST* c = &p->clist;
  const uint32_t flags = c->flags;
  const uint32_t mode = flags & CL_MODE_MASK;
  bool listBranch = false;
  if (mode == 0 || mode == CL_FUNCTIONS) {
    if (c->foundMarkMode == 1) {
      c->foundMarkMode = 0;
      InvalidateRect(p->list, nullptr, FALSE);
    }
    listBranch = mode == 0 ? (flags & CL_FOUND_STRINGS) || !(flags & CL_NO_FOUND_MARKS) : !(flags & CL_NO_FOUND_MARKS);
  }
  if (listBranch) {
    // hasFoundMarks tells what the list shows now, so an unchanged search that is already in that
    // state costs no rebuild.
    if (!changed && c->host->hasFoundMarks == (on ? 1 : 0)) return;
    if (!on) {
      InvalidateRect(p->list, nullptr, FALSE);
      c->foundMarkMode = 0;
    }
    // stale makes the next refresh discard any build still in progress, since its first part was
    // made with the old found strings.
    c->stale = 1;
    p->settle = 0;
    ScheduleOutlineUpdate(p, on);
    p->listValid = 0;
    return;
  }
  TreeInfoCtrl* t = c->kind == CLIST_TREE ? TreeInfoFromHwnd(p->list) : nullptr;
  if (!t) return;
  // The tree has its own record of the mode, so the same shortcut is tested against that.
  if (!changed && TreeInfoGetFoundMode(t) == (on ? 1 : 0)) return;
  if (on) {
    // Row 0 is noted as changed, which gives the tree a range to work on although the text was not
    // edited.
    NoteOutlineChange(p, 0, 0);
    if (TreeInfoGetFoundMark(t)) InvalidateRect(p->list, nullptr, FALSE);
    TreeInfoSetFoundMark(t, 0);
    TreeInfoSetFoundMode(t, 1);
    p->settle = 0;
    ScheduleOutlineUpdate(p, 1);
    p->listValid = 0;
  } else {
    TreeInfoSetFoundMark(t, 0);
    TreeInfoSetFoundMode(t, 0);
    InvalidateRect(p->list, nullptr, FALSE);
    // Switching off normally needs just a repaint; the outline is built again when the tree's
    // definitions have the summary bit set.
    if (IsTreeMode(c) && instance->config.live.summaries.TreeAnyBit23) {
      p->settle = 0;
      ScheduleOutlineUpdate(p, 0);
      p->listValid = 0;
    }
  }
}

// --- one floating pane across editor windows --------------------------------------------------------------

namespace {

// The system's front window is this top window or one it owns (its floating pane, a
// dialog); true while no window is in front (between two activations).
bool FrontIsOrIsOwnedBy(HWND top) {
  HWND front = GetForegroundWindow();
  if (!front) return true;
  // Climbs from the front window to its owners, so a dialog or floating pane of this editor counts
  // as the editor being in front.
  for (HWND w = GetAncestor(front, GA_ROOT); w; w = GetWindow(w, GW_OWNER))
    if (w == top) return true;
  return false;
}

// Another editor's floating outline pane that is shown, or null. The visible one is the
// one last placed: each window hides the others' when its own takes their place.
HWND OtherShownFloatingPane(OUTLINE_PANE* p) {
  struct Search {
    HWND own, found;
  } search = {p->window, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // Room for 15 characters and the terminator, enough for the class name; a longer name
        // arrives cut off and does not match.
        WCHAR name[16];
        if (w == s->own || !IsWindowVisible(w) || !GetClassNameW(w, name, 16) || lstrcmpW(name, L"TW32OUTLINE") != 0)
          return TRUE;
        s->found = w;
        // Stops at the first match. EnumWindows lists top-level windows, so docked panes, which
        // are children of their frames, are not found.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void PlaceFloatingOutlinePane(OUTLINE_PANE* p) {
  if (!p->window || p->placement != OUTLINE_FLOATING) return;
  HWND active = GetActiveWindow();
  // The changes of size and position below must not be stored or announced as if the user had made
  // them.
  p->placing = 1;
  WINDOWPLACEMENT place = {sizeof place};
  if (HWND other = OtherShownFloatingPane(p); other && GetWindowPlacement(other, &place)) {
    // Takes over the visible pane's rectangle, so switching between editors looks like one pane
    // that stays in place. The show state is reduced to maximised or shown without activation.
    place.showCmd = place.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE;
    SetWindowPlacement(p->window, &place);
  } else if (GetWindowPlacement(p->window, &place)) {
    const int w = p->cxFloat < 0 ? -p->cxFloat : p->cxFloat, h = p->cyFloat < 0 ? -p->cyFloat : p->cyFloat;
    place.rcNormalPosition = RECT{p->xFloat, p->yFloat, p->xFloat + w, p->yFloat + h};
    // A negative stored width brings the pane back maximised, while the normal rectangle made from
    // the absolute sizes is kept for restoring it.
    place.showCmd = p->cxFloat < 0 ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE;
    SetWindowPlacement(p->window, &place);
  }
  RECT r;
  GetWindowRect(p->window, &r);
  if (!MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) {
    // Off every monitor (one was taken away): onto the first one.
    SetWindowPos(p->window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(p->window, nullptr, TRUE);
  }
  // Showing a maximised window activates it; the window that was active before gets that back.
  if (active && active != GetActiveWindow()) SetActiveWindow(active);
  p->placing = 0;
}

void ShowFloatingOutlinePane(EditorInstance* instance, int shown) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p || !p->window || p->placement != OUTLINE_FLOATING || !PaneWanted(instance)) return;
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  // In tab mode the pane is hidden along with a minimised window instead of staying alone on the
  // screen.
  if (TabModeOn(instance) && top && IsIconic(top)) {
    ShowWindow(p->window, SW_HIDE);
    return;
  }
  if (!shown || !top || IsIconic(top) || !IsWindowVisible(top)) return;
  // Of the floating panes the front window's is in sight: an activation that reaches this
  // window while another editor has the front shows nothing yet (each of the two would show
  // its own pane and hide the other's, and neither would stay in sight). The pane looks
  // again for a while: the front can come back to this window without a new activation of
  // it (the activations of two editors can cross, with a window manager handing the focus
  // back to an editor whose floating pane another one hid).
  if (!FrontIsOrIsOwnedBy(top)) {
    p->frontWaits = 0;
    SetTimer(p->window, OUTLINE_TIMER_FRONT, 100, nullptr);
    return;
  }
  KillTimer(p->window, OUTLINE_TIMER_FRONT);
  HWND other = OtherShownFloatingPane(p);
  if (!other && IsWindowVisible(p->window)) return;   // already the one in sight
  // Showing a maximised pane activates it, and the frame's activation comes back here.
  static bool showing = false;
  // Stops the nested call before it places the pane again or hides others.
  if (showing) return;
  showing = true;
  PlaceFloatingOutlinePane(p);
  // The own pane is shown before the others are hidden, so there is no moment without one. The
  // loop then asks for the next visible pane after each is hidden, and its limit of 64 ends it if
  // one refuses to go.
  if (!IsWindowVisible(p->window)) ShowWindow(p->window, SW_SHOWNOACTIVATE);
  // Taken its place: the other windows' panes go out of sight.
  for (int i = 0; other && i < 64; other = OtherShownFloatingPane(p), ++i) ShowWindow(other, SW_HIDE);
  showing = false;
}

// --- what other windows announce -------------------------------------------------------------------------

void OutlineSettingsChanged(EditorInstance* instance, int placementChanged) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!PaneWanted(instance) || !p || !p->window) return;
  if (placementChanged) {
    // Kept because the load overwrites placement. Crossing between docked and floating needs a new
    // window, as in SetOutlinePlacement.
    const int old = p->placement;
    LoadOutlineSettings(p);
    const int now = p->placement;
    if ((old == OUTLINE_FLOATING) != (now == OUTLINE_FLOATING)) {
      CreateOutlinePane(p, instance->hwndFrame);
      RelayoutFrame(p);
      RefreshOutline(p, 1, 1);
      return;
    }
    if (Docked(p)) {
      SetDockedBarSide(&instance->dock, p->window, now);
      SetDockedBarSize(&instance->dock, p->window, Vertical(p) ? p->cx : p->cy);
      AddDocked(p);
    }
    RelayoutFrame(p);
    FitList(p);
    InvalidateRect(p->window, nullptr, TRUE);
    return;
  }
  // Another window changed the list flags of a file type: this window's type may be it.
  const uint32_t before = p->clist.flags;
  char name[CONFIG_NAME_BYTES];
  DocumentConfigName(&instance->config, name);
  // The flags are read again for this document's configuration name. If the change was to another
  // file type, they come back as before and the refresh finds the same mode.
  ReadHilightListSetting(&instance->config, name);
  const uint32_t flags = EffectiveListFlags(Config(p).HilightList);
  if ((flags & 0x60000000u) != (before & 0x60000000u) && (flags & CL_MODE_MASK) == (before & CL_MODE_MASK)) {
    // The view bits: the tree takes its writing direction when it is made.
    CreateOutlinePane(p, instance->hwndFrame);
    RelayoutFrame(p);
    RefreshOutline(p, 1, 1);
    return;
  }
  // A change of mode or grouping re-creates the pane inside the refresh.
  RefreshOutline(p, (flags & CL_MODE_MASK) != (before & CL_MODE_MASK), 1);
}

// --- command 338 ------------------------------------------------------------------------------------------

void ApplyOutlinePane(EditorInstance* instance) {
  OUTLINE_PANE* p = WindowOutlinePane(instance);
  if (!p || !instance->hwndFrame || !instance->hwndClient) return;
  if (!PaneWanted(instance) && OutlineNeeded(instance)) {
    // Hidden, but kept for the headline bar.
    if (!p->window) {
      CreateOutlinePane(p, instance->hwndFrame);
      ScheduleOutlineUpdate(p, 1);
    } else if (p->placement != OUTLINE_HIDDEN) {
      // Read before the pane is hidden, because hiding a window that has the focus takes it away.
      HWND focus = GetFocus();
      p->placement = OUTLINE_HIDDEN;
      RemoveDocked(p);
      ShowWindow(p->window, SW_HIDE);
      if (focus && (focus == p->window || IsChild(p->window, focus)) && instance->hwndClient) SetFocus(instance->hwndClient);
      RelayoutFrame(p);
    }
    return;
  }
  if (PaneWanted(instance)) {
    // The list is built on the next ticks of the outline timer: this may run inside a
    // configuration load, before the document's text stands.
    if (!p->window) {
      CreateOutlinePane(p, instance->hwndFrame);
      RelayoutFrame(p);
      ScheduleOutlineUpdate(p, 1);
    } else if (!IsWindowVisible(p->window)) {
      LoadOutlineSettings(p);
      if (p->placement == OUTLINE_HIDDEN) p->placement = p->placementRead;
      AddDocked(p);
      ShowWindow(p->window, SW_SHOWNOACTIVATE);
      RelayoutFrame(p);
      ScheduleOutlineUpdate(p, 1);
    }
  } else if (p->window) {
    // Neither the option nor the headline bar needs the outline any more, so the pane goes
    // completely, and the frame is laid out again without it.
    DestroyOutlinePane(p);
    RelayoutFrame(p);
  }
}

// With "Expand size at show pane" the frame grows by the docked pane's size when the pane
// comes and shrinks by it when it goes, so the text keeps its width.
void ResizeFrameForPane(EditorInstance* instance, int on) {
  HWND frame = instance->hwndFrame;
  // A maximised or minimised frame has no free size to change, and one with a parent is sized by
  // that parent.
  if (!frame || IsZoomed(frame) || IsIconic(frame) || GetParent(frame)) return;
  // Read into a record of its own: the pane's placement is the toggle's to change.
  OUTLINE_PANE stored = {};
  stored.instance = instance;
  LoadOutlineSettings(&stored);
  const int side = stored.placementRead;
  if (!stored.expandAtShow || side > OUTLINE_BOTTOM) return;
  // Grows by the pane's width at the left or right and by its height at the top or bottom. A frame
  // 900 wide with cx 300 becomes 1200 when the pane comes and 900 again when it goes.
  const int by = (on ? 1 : -1) * (side <= OUTLINE_RIGHT ? stored.cx : stored.cy);
  RECT r;
  GetWindowRect(frame, &r);
  SetWindowPos(frame, nullptr, 0, 0, r.right - r.left + (side <= OUTLINE_RIGHT ? by : 0),
               r.bottom - r.top + (side <= OUTLINE_RIGHT ? 0 : by), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EnsureOutlinePane(EditorInstance* instance) {
  // Nothing is made while the text window is still being created, as the list reads its document.
  if (!OutlineNeeded(instance) || !instance->hwndFrame || instance->client.creatingTextWindow) return;
  if (instance->fResident || instance->fCommonFrame) return;
  if (instance->outlinePane && instance->outlinePane->window) return;
  OUTLINE_PANE* p = WindowOutlinePane(instance);
  if (!p) return;
  CreateOutlinePane(p, instance->hwndFrame);
  ScheduleOutlineUpdate(p, 1);
}

void ToggleOutlinePane(EditorInstance* instance) {
  ConfigFields& c = instance->config.live.fields.config;
  c.Outline = c.Outline ? 0 : 1;
  // View toggles change this window only, never the stored type.
  if (static_cast<uint32_t>(instance->config.live.fields.env.SpecialFlags) & SPECIAL_VIEW_TOGGLES_WINDOW_ONLY)
    instance->client.configChanged = 1;
  else instance->outlineHost->keepOrSaveViewConfig(instance);
  // Follows the configuration change but comes before the pane is made or removed, so the layout
  // that goes with it already works with the new frame size.
  ResizeFrameForPane(instance, c.Outline);
  HWND focus = GetFocus();
  OUTLINE_PANE* p = WindowOutlinePane(instance);
  // Found out before the option is applied: afterwards the pane's window may be gone, and it could
  // no longer be told that the focus was in it.
  const bool inPane = p && p->window && focus && (focus == p->window || IsChild(p->window, focus));
  instance->outlineHost->applyOutlineOption(instance);
  if (inPane || !c.Outline) {
    if (instance->hwndClient) SetFocus(instance->hwndClient);
  }
}

// --- refresh ---------------------------------------------------------------------------------------------

int ScheduleOutlineUpdate(OUTLINE_PANE* p, int atOnce) {
  p->updatePending = 1;
  int r = 1;
  // A running timer is not started again, so repeated edits do not push the update back by
  // themselves; that is done with settle. The answer is 0 when the timer was started here and 1
  // otherwise.
  if (!p->timerArmed && p->instance->hwndClient) {
    StartEditorTimer(p->instance, TIMER_OUTLINE, 100);
    p->timerArmed = 1;
    r = 0;
  }
  // The posted message counts as an extra tick. If settle is still 0 it just sets it, and the
  // refresh comes with the next tick.
  if (atOnce && p->instance->hwndClient) PostMessageW(p->instance->hwndClient, WM_TIMER, TIMER_OUTLINE, 0);
  return r;
}

void CancelOutlineUpdate(OUTLINE_PANE* p) {
  // Clears the request as well as the timer; with updatePending left set, a tick already in the
  // queue would still refresh.
  p->updatePending = 0;
  if (p->timerArmed) {
    StopEditorTimer(p->instance, TIMER_OUTLINE);
    p->timerArmed = 0;
  }
}

void RefreshOutline(OUTLINE_PANE* p, int rebuild, int interruptible) {
  p->refreshTick = GetTickCount();
  // Called from inside another operation on the list: nothing is touched now. An unfinished build
  // is put back on the timer so that it is not forgotten.
  if (p->busy) {
    if (p->clist.pending) {
      p->settle = 0;
      ScheduleOutlineUpdate(p, 0);
      p->listValid = 0;
    }
    return;
  }
  if (!p->window || !p->list || !p->clist.host) return;
  BindPaneList(p);
  p->busy = 1;
  CLIST* c = &p->clist;
  // A build in progress remembers the row table it began with. If the text has a different table
  // by now, its position means nothing and the build starts over.
  if (c->pending && c->rowTableAtPending != ClistText(c)->store->rows) rebuild = 1;
  if (rebuild) {
    p->settle = 1;
    ClearPendingBuild(c);
    // A full rebuild covers every row, so a noted range of changed rows is dropped.
    c->changedFirstRow = c->changedLastRow = -1;
    c->scrollToSelection = 1;
  }
  const uint32_t flags = EffectiveListFlags(Config(p).HilightList);
  if ((flags & CL_MODE_MASK) != (c->flags & CL_MODE_MASK) ||
      (IsTreeMode(c) && (flags & CL_TREE_GROUPING) != (c->flags & CL_TREE_GROUPING))) {
    // busy is lifted because the pane is replaced here, and it is taken again afterwards. The new
    // pane may lack a window or a list, so both are tested before going on.
    p->busy = 0;
    CreateOutlinePane(p, p->instance->hwndFrame);
    RelayoutFrame(p);
    if (!p->window || !p->list) return;
    p->busy = 1;
    c = &p->clist;
  }
  c->flags = flags;
  // Preparation is for a build that starts now. A build being continued skips it, or the entries
  // already made would be cleared with every tick.
  if (!c->pending) {
    if (c->stale) ClearPendingBuild(c);
    if (rebuild) {
      ClearClistControl(c, p->list);
      if (IsTreeMode(c) && c->outline) {
        while (OutlineItemCount(c) > 0) OutlineDeleteItem(c->outline, OutlineItemCount(c) - 1);
      }
    } else if (c->changedFirstRow >= 0 && IsTreeMode(c)) {
      PrepareTreeRange(c, p->list);
    } else if (c->kind == CLIST_LIST_VIEW) {
      // A flat list is built whole: its builders append, so what it held goes first.
      ClearClistControl(c, p->list);
    }
    p->countBefore = ClistItemCount(c, p->list);
    p->listValid = 0;
    // A list view is built on a plain background; its colours come back once it stands.
    ClistSetBackground(c, p->list, 0);
  }
  // May stop early when it is interruptible, leaving pending set. The list then stays invalid, and
  // the timer calls this function again to go on.
  RebuildClist(c, p->list, interruptible);
  if (c->pending) {
    p->settle = 0;
    ScheduleOutlineUpdate(p, 0);
    p->listValid = 0;
  } else {
    p->listValid = 1;
    ClistSetBackground(c, p->list, 1);
    InvalidateRect(p->list, nullptr, FALSE);
    RECT area;
    GetClientRect(p->list, &area);
    InvalidateSelectionMargin(c, p->list, area.right);
    // A document without entries says so in the list.
    if (ClistItemCount(c, p->list) == 0) {
      ShowNoList(c, p->list);
      InvalidateRect(p->list, nullptr, TRUE);
    }
    ListHost* h = c->host;
    if (ListState(h, LIST_HEADLINE_SHOWN) && !p->headlineFrozen) h->headline[0] = 0;
    // bulkUpdate marks the selection as set by the program while it is brought to the caret.
    c->bulkUpdate = 1;
    SyncClistSelection(c, p->list);
    c->bulkUpdate = 0;
    if (p->instance->headlineBar) InvalidateRect(p->instance->headlineBar, nullptr, FALSE);
  }
  p->busy = 0;
}

void RefreshOutlineNow(OUTLINE_PANE* p) {
  // Used right after an edit made from the pane. The flag is forced off so the refresh is not
  // refused, and the build runs to its end because the caller goes on with the result.
  p->busy = 0;
  CancelOutlineUpdate(p);
  RefreshOutline(p, 0, 0);
  if (p->list) SetFocus(p->list);
}

void SyncOutlineSelection(OUTLINE_PANE* p) {
  // An invalid list may still hold entries for rows that have moved, so the selection waits for
  // the refresh, which sets it itself.
  if (p->busy || !p->list || !p->listValid) return;
  BindPaneList(p);
  p->busy = 1;
  p->clist.bulkUpdate = 1;
  SyncClistSelection(&p->clist, p->list);
  p->clist.bulkUpdate = 0;
  p->busy = 0;
}

void JumpToOutlineEntry(OUTLINE_PANE* p, int select) {
  if (p->busy || !p->list) return;
  BindPaneList(p);
  p->busy = 1;
  // Entry lines are selected just when the caret really reached the entry; busy covers both steps.
  if (JumpToSelectedEntry(&p->clist, p->list) && select) SelectEntryLines(&p->clist, p->list, 0, 1);
  p->busy = 0;
}

void NoteOutlineChange(OUTLINE_PANE* p, int32_t firstRow, int32_t lastRow) {
  if (!p->list) return;
  CLIST* c = &p->clist;
  // A pattern that can span a line break may begin on the row before the edited one, so a change
  // in row 10 is noted from row 9. Row 0 has none before it.
  if (IsTreeMode(c) && p->instance->config.live.summaries.TreeRegexNewline && firstRow > 0) --firstRow;
  NoteChangedRows(c, firstRow, lastRow);
}

void NoteOutlineRowsShifted(OUTLINE_PANE* p, uint32_t row, int32_t count) {
  if (!p->list || !count || !IsTreeMode(&p->clist)) return;
  // Moves the stored rows of the entries after lines were inserted or removed, which keeps the
  // tree usable until the next refresh. A flat list is built whole and needs no such step.
  AdjustTreeAfterEdit(&p->clist, p->list, row, count);
}

void NoteOutlineBeforeReflow(OUTLINE_PANE* p) {
  // Wrapping the text anew changes row numbers but not line numbers. The entries are kept by line
  // meanwhile, and NoteOutlineAfterReflow has to follow to turn them back into rows.
  if (p->list && IsTreeMode(&p->clist)) TreeRowsToLines(&p->clist, p->list);
}

void NoteOutlineAfterReflow(OUTLINE_PANE* p) {
  if (p->list && IsTreeMode(&p->clist)) TreeLinesToRows(&p->clist, p->list);
}

int GetOutlineEntryRange(OUTLINE_PANE* p, uint32_t row, uint32_t* start, uint32_t* end) {
  if (!p->listValid || !p->list) return 0;
  const int index = EntryIndexForRow(&p->clist, p->list, row, 0);
  uint32_t first = 0, column = 0;
  int whole = 0;
  if (index < 0 || !EntryPosition(&p->clist, p->list, index, &first, &column, &whole, nullptr)) return 0;
  // The row must be the entry's first row, and the entry must report itself as whole; a row
  // somewhere inside an entry gives 0. Either result pointer may be null.
  if (!whole || first != row) return 0;
  if (start || end) {
    uint32_t a = 0, b = 0;
    EntryRowRange(&p->clist, p->list, index, &a, &b);
    if (start) *start = a;
    if (end) *end = b;
  }
  return 1;
}

void OutlineTimerTick(EditorInstance* instance) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p || !p->updatePending) {
    StopEditorTimer(instance, TIMER_OUTLINE);
    if (p) p->timerArmed = 0;
    return;
  }
  if (p->busy) return;
  // One quiet tick has to pass before the refresh. The first tick sets settle, and the next
  // refreshes if OutlineKeyPressed has not reset it in between, so continuous typing keeps the
  // rebuild waiting.
  if (!p->settle) {
    p->settle = 1;
    return;
  }
  if (!OutlineNeeded(instance) || !p->window) return;
  CancelOutlineUpdate(p);
  // Interruptible, with just the noted changes; a long build leaves the rest to a later tick
  // through the timer it starts again.
  RefreshOutline(p, 0, 1);
}

void OutlineKeyPressed(EditorInstance* instance) {
  // Starts the wait for a quiet tick over again and leaves the timer and the pending request
  // alone.
  if (instance->outlinePane) instance->outlinePane->settle = 0;
}

void OutlineAfterEdit(EditorInstance* instance) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p || !p->list) return;
  const int32_t row = static_cast<int32_t>(instance->caret.nRow);
  NoteOutlineChange(p, row, row);
  // From here until the refresh, the list's rows may not match the text, so lookups and selection
  // changes are refused.
  p->listValid = 0;
  ScheduleOutlineUpdate(p, 0);
}

void OutlineCaretMoved(EditorInstance* instance) {
  OUTLINE_PANE* p = instance->outlinePane;
  // A hidden pane is followed as well while the headline bar exists, since the bar shows the
  // heading at the caret.
  if (p && p->list && p->window && (IsWindowVisible(p->window) || instance->headlineBar)) SyncOutlineSelection(p);
}

void ResetOutlineTrees(EditorInstance* instance) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p || !p->clist.host) return;
  ClearPendingBuild(&p->clist);
  // The items go before the control's lines are reset, and the list is marked invalid, so nothing
  // is looked up until the scheduled update has built them again.
  FreeOutlineItems(&p->clist);
  if (p->list && p->clist.kind == CLIST_TREE) SendMessageW(p->list, LB_RESETCONTENT, 0, 0);
  p->listValid = 0;
  if (p->window) ScheduleOutlineUpdate(p, 0);
}

const char* OutlineHeadlineText(EditorInstance* instance) {
  // The text belongs to the list host and changes with it, so it is not to be freed or kept. This
  // does not make a host; without one the text is empty.
  ListHost* h = instance->listHost;
  return h ? h->headline : "";
}

// --- the menus of kinds 5 and 6 ----------------------------------------------------------------------------

namespace {
void MenuItem(HMENU menu, UINT id, const char* text, bool checked = false, bool grey = false) {
  AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (grey ? MF_GRAYED : 0), id, text);
}
// "Level %d : " and what the level's first definition is, for each level from 1, with
// ids from base; a heading string can be inserted, the others are greyed; the level after
// the last defined one ends the menu.
HMENU LevelMenu(EditorInstance* instance, UINT base) {
  HMENU menu = CreatePopupMenu();
  const SettingsRecord* r = &instance->config.live;
  int levels = 0;
  // Definitions count their levels from 0, the menu from 1. With definitions at levels 0 and 2
  // there are 3 levels: the second shows "(No definition)", and a fourth such line closes the
  // menu.
  for (const uint8_t* d = NextTreeWord(r, nullptr); d; d = NextTreeWord(r, d))
    if (OutlineDefinitionLevel(d) + 1 > levels) levels = OutlineDefinitionLevel(d) + 1;
  for (int level = 0; level < levels && level < 50; ++level) {
    const uint8_t* first = nullptr;
    for (const uint8_t* d = NextTreeWord(r, nullptr); d && !first; d = NextTreeWord(r, d))
      if (OutlineDefinitionLevel(d) == level) first = d;
    char text[160];
    bool heading = false;
    if (!first) {
      snprintf(text, sizeof text, "Level %d : (No definition)", level + 1);
      heading = true;
    } else {
      const int kind = OutlineDefinitionKind(first);
      const bool regex = (OutlineDefinitionOptions(first) & OUTLINE_REGEX) != 0;
      uint16_t n;
      // The length lies at an arbitrary byte offset, so it is copied out and not read through a
      // pointer that might be misaligned.
      memcpy(&n, first + TREE_LEN1, 2);
      const char* marker = reinterpret_cast<const char*>(first + TREE_TEXT1);
      heading = kind == OUTLINE_KIND_LINE_TOP || kind == OUTLINE_KIND_SIGN || (kind == OUTLINE_KIND_STRING && !regex);
      if (kind == OUTLINE_KIND_HIGHLIGHT) snprintf(text, sizeof text, "Level %d : (Highlight)", level + 1);
      else if (kind == OUTLINE_KIND_FUNCTION) snprintf(text, sizeof text, "Level %d : (Function)", level + 1);
      else if (!heading) snprintf(text, sizeof text, "Level %d : (String of regular exp.)", level + 1);
      else
        snprintf(text, sizeof text, "Level %d : %.*s", level + 1,
                 kind == OUTLINE_KIND_SIGN ? (n >= 2 && (static_cast<unsigned char>(marker[0]) >= 0x81) ? 2 : 1)
                                           : (n > 100 ? 100 : n),
                 marker);
    }
    AppendMenuA(menu, MF_STRING | (heading ? 0 : MF_GRAYED), base + static_cast<UINT>(level), text);
  }
  char last[48];
  snprintf(last, sizeof last, "Level %d : (No definition)", levels + 1);
  AppendMenuA(menu, MF_STRING, base + static_cast<UINT>(levels), last);
  return menu;
}

void Radio(HMENU menu, UINT id) {
  MENUITEMINFOA info = {sizeof info, MIIM_FTYPE | MIIM_STATE};
  // The whole type and state are replaced, so the entry gets a dot in place of a tick. A caller
  // has to mark one entry per group.
  info.fType = MFT_RADIOCHECK;
  info.fState = MFS_CHECKED;
  SetMenuItemInfoA(menu, id, FALSE, &info);
}
}  // namespace

HMENU BuildOutlinePaneMenu(EditorInstance* instance, int kind) {
  OUTLINE_PANE* p = instance->outlinePane;
  if (!p) return nullptr;
  // The flags come from the configuration and not from the list, so the marks are right even
  // before the list has been rebuilt.
  const uint32_t flags = EffectiveListFlags(instance->config.live.fields.config.HilightList);
  const bool tree = (flags & CL_MODE_MASK) == CL_TREE || ((flags & CL_MODE_MASK) & ~CL_TREE_GROUPING) == CL_TREE;
  const bool hasSelection = p->list && ClistSelectedIndex(&p->clist, p->list) >= 0;
  HMENU modes = CreatePopupMenu();
  MenuItem(modes, OPC_FUNCTION_LIST, "&Function list");
  MenuItem(modes, OPC_HIGHLIGHT_LIST, "&Highlight list");
  MenuItem(modes, OPC_TREE, "Tr&ee - normal");
  MenuItem(modes, OPC_TREE_GROUPING, "Tree - &grouping");
  if ((flags & CL_MODE_MASK) == CL_FUNCTIONS) Radio(modes, OPC_FUNCTION_LIST);
  else if (tree) Radio(modes, flags & CL_TREE_GROUPING ? OPC_TREE_GROUPING : OPC_TREE);
  else Radio(modes, OPC_HIGHLIGHT_LIST);
  HMENU position = CreatePopupMenu();
  MenuItem(position, OPC_LEFT, "&Left");
  MenuItem(position, OPC_RIGHT, "&Right");
  MenuItem(position, OPC_TOP, "&Top");
  MenuItem(position, OPC_BOTTOM, "&Bottom");
  MenuItem(position, OPC_FLOAT, "&Float");
  if (p->placement == OUTLINE_FLOATING) Radio(position, OPC_FLOAT);
  else if (p->placement <= OUTLINE_BOTTOM) Radio(position, static_cast<UINT>(OPC_LEFT + p->placement));
  AppendMenuA(position, MF_SEPARATOR, 0, nullptr);
  MenuItem(position, OPC_EXPAND_AT_SHOW, "&Expand size at show pane", p->expandAtShow != 0);
  HMENU menu = CreatePopupMenu();
  if (kind == BAR_MENU_OUTLINE) {
    MenuItem(menu, OPC_CUT, "Cu&t", false, !hasSelection);
    MenuItem(menu, OPC_COPY, "&Copy", false, !hasSelection);
    MenuItem(menu, OPC_PASTE, "&Paste", false, !hasSelection);
    MenuItem(menu, OPC_SELECT, "S&elect");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    MenuItem(menu, OPC_SEARCH, "&Search...");
    if (tree) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(LevelMenu(instance, TREE_CMD_INSERT_BEFORE)),
                  hasSelection ? "I&nsert" : "&Insert");
      if (hasSelection)
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(LevelMenu(instance, TREE_CMD_INSERT_AFTER)), "&Add");
      HMENU ops = CreatePopupMenu();
      MenuItem(ops, TREE_CMD_LEVEL_UP, "Level &up\tAlt+Left");
      MenuItem(ops, TREE_CMD_LEVEL_DOWN, "Level &down\tAlt+Right");
      MenuItem(ops, TREE_CMD_MOVE_PREV, "Move to &prev\tAlt+Up");
      MenuItem(ops, TREE_CMD_MOVE_NEXT, "Move to &next\tAlt+Down");
      AppendMenuA(ops, MF_SEPARATOR, 0, nullptr);
      MenuItem(ops, TREE_CMD_LEVEL_1, "Level &1\tAlt+1");
      MenuItem(ops, TREE_CMD_LEVEL_1 + 1, "Level &2\tAlt+2");
      MenuItem(ops, TREE_CMD_LEVEL_1 + 2, "Level &3\tAlt+3");
      MenuItem(ops, TREE_CMD_LEVEL_4, "Level &4\tAlt+4");
      MenuItem(ops, TREE_CMD_LEVEL_ALL, "Level &All\tAlt+A");
      MenuItem(ops, TREE_CMD_EXPAND_CARET, "Synchronize expand(&0)\tAlt+0");
      AppendMenuA(ops, MF_SEPARATOR, 0, nullptr);
      MenuItem(ops, TREE_CMD_COPY, "&Copy tree\tCtrl+Shift+C");
      AppendMenuA(ops, MF_SEPARATOR, 0, nullptr);
      MenuItem(ops, OPC_REFRESH, "&Refresh latest info\tF5");
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ops), "Tr&ee operation");
    } else {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      MenuItem(menu, TREE_CMD_COPY, "Copy list\tCtrl+Shift+C");
    }
    // Both submenus were made for the other kind of menu and are not attached to this one.
    // Destroying the menu would not free them, so it is done here.
    DestroyMenu(position);
    DestroyMenu(modes);
    return menu;
  }
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), "Mo&de");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(position), "Pos&ition");
  HMENU view = CreatePopupMenu();
  MenuItem(view, 7172, "&Horizontal", false, !tree);
  MenuItem(view, 7173, "&Vertical", false, !tree);
  MenuItem(view, 7174, "&Auto", false, !tree);
  // The writing direction belongs to trees: for a flat list the three entries are greyed and the
  // first one is marked, whatever the view bits say.
  Radio(view, !tree ? 7172 : (flags & 0x40000000u) ? 7174 : (flags & 0x20000000u) ? 7173 : 7172);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  MenuItem(menu, OPC_CLOSE, "Cl&ose");
  return menu;
}
