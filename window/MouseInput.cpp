// Mouse input of the text window: a press places the caret or starts a selection by
// characters, words (after a double click) or lines (in the left margin), a drag extends
// it and scrolls when the cursor leaves the rows, Alt or Ctrl make it a box; the wheel
// scrolls or runs the command assigned to it; a right click on the ruler shows its menu.
#include <windows.h>
#include <imm.h>
#include <limits.h>
#include <stdlib.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "draw/SelectionRepaint.h"
#include "draw/ViewScroll.h"
#include "files/DragDrop.h"
#include "edit/Clipboard.h"
#include "edit/Caret.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "edit/EditLines.h"
#include "text/TextLoad.h"
#include "window/Dispatch.h"
#include "window/KeyDispatch.h"
#include "bars/StatusBar.h"
#include "window/PopupMenus.h"
#include "config/Links.h"
#include "window/DispatchSelection.h"
#include "window/Folding.h"
#include "window/WindowInput.h"
#include "window/DispatchGeometry.h"
#include "window/ViewScrolling.h"
#include "window/WindowParts.h"
#include "shell/LiveTimers.h"

namespace {

// Cursor resources of the program.
constexpr int kFreeCursorCursor = 152, kLineSelectCursor = 153, kVerticalTextCursor = 237;

constexpr int kWheelNotch = 120;
constexpr int kWheelBurst = 100;   // queued wheel messages dropped for one font step

TextView* Caret(EditorInstance* instance) { return &instance->caret; }
bool HasDocument(EditorInstance* instance) { return instance->caret.text && instance->view.text && instance->hwndClient; }
int Pitch(EditorInstance* instance) { return instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 1; }
int TextTop(EditorInstance* instance) { return instance->caretHost.textAreaTop; }
int VisibleRows(EditorInstance* instance) {
  return instance->view.geometry.visibleRows > 0 ? instance->view.geometry.visibleRows : 1;
}
// Rows shown whole; a drag into the cut row below them scrolls it into view.
int WholeRows(EditorInstance* instance) {
  const int rows = instance->view.geometry.textAreaHeight / Pitch(instance);
  return rows > 0 ? rows : 1;
}

// A client point in the frame of the text: turned for vertical writing, and in a
// multi-column layout folded into the first column.
POINT TextPoint(EditorInstance* instance, POINT p) {
  ViewDrawState* view = &instance->view;
  if (ViewIsVertical(view)) TateFromDevicePoint(view, reinterpret_cast<int32_t*>(&p.x), reinterpret_cast<int32_t*>(&p.y));
  const ViewGeometry& g = view->geometry;
  if (g.textColumns > 1 && g.textColumnWidth > 0) {
    const int step = view->leftMargin + g.textColumnWidth;
    const int column = p.x / step;
    p.x %= step;
    p.y += column * g.textColumnHeight;
  }
  return p;
}

void HitTest(EditorInstance* instance, POINT p, uint32_t* row, int32_t* col) {
  int32_t disp;
  HitTestPoint(Caret(instance), p.x, p.y, row, col, &disp, nullptr);
}

// The one place the mouse scrolls the view by rows (> 0 toward the end): as the bars
// scroll it, so the hover frame goes, the last row stays on screen and the caret and the
// scroll-linked window follow.
void ScrollRows(EditorInstance* instance, int rows) { ScrollTextViewRows(instance, rows); }

bool Before(uint32_t r0, int32_t c0, uint32_t r1, int32_t c1) { return r0 < r1 || (r0 == r1 && c0 < c1); }

// The word around a position (the run of one character class), as the double click
// selects it.
void WordAt(EditorInstance* instance, uint32_t row, int32_t col, uint32_t* r0, int32_t* c0, uint32_t* r1, int32_t* c1) {
  TextView* v = Caret(instance);
  SaveCaretState(v);
  SetCaretRowCol(v, row, col);
  StepWordStartLeft(v);
  *r0 = v->nRow, *c0 = v->nCol;
  SetCaretRowCol(v, row, col);
  StepWordEndRight(v);
  *r1 = v->nRow, *c1 = v->nCol;
  RestoreCaretState(v);
}

void MoveCaret(EditorInstance* instance, uint32_t row, int32_t col) {
  MoveCaretTo(Caret(instance), row, col, PLACE_SCROLL_QUIET);
}

// The selection follows the point by the kind of the drag; the caret stands at the end
// that moves.
void ExtendTo(EditorInstance* instance, POINT p) {
  MouseInputState* m = &instance->mouse;
  uint32_t row;
  int32_t col;
  HitTest(instance, p, &row, &col);
  EditState* e = EditingPart(instance);
  if (!e) return;
  switch (m->dragState) {
    case MOUSE_DRAG_WORDS: {
      uint32_t w0, w1;
      int32_t k0, k1;
      WordAt(instance, row, col, &w0, &k0, &w1, &k1);
      if (Before(row, col, m->anchorFirstRow, m->anchorFirstCol)) {
        SetSelectionEnds(instance, m->anchorLastRow, m->anchorLastCol, w0, k0, 0);
        MoveCaret(instance, w0, k0);
      } else {
        SetSelectionEnds(instance, m->anchorFirstRow, m->anchorFirstCol, w1, k1, 0);
        MoveCaret(instance, w1, k1);
      }
      break;
    }
    case MOUSE_DRAG_LINES: {
      uint32_t first, last, endRow;
      int32_t endCol;
      LogicalLineRows(e, row, &first, &last);
      if (first < m->anchorFirstRow) {
        SetSelectionEnds(instance, m->anchorLastRow, m->anchorLastCol, first, 0, 0);
        MoveCaret(instance, first, 0);
      } else {
        LineSelectionEnd(e, row, &endRow, &endCol);
        SetSelectionEnds(instance, m->anchorFirstRow, m->anchorFirstCol, endRow, endCol, 0);
        MoveCaret(instance, endRow, endCol);
      }
      break;
    }
    default:
      SetSelectionEnds(instance, m->anchorFirstRow, m->anchorFirstCol, row, col, m->dragActive == 2);
      MoveCaret(instance, row, col);
      break;
  }
}

// One of the program's own cursors, or fallback when the program lacks it.
HCURSOR OwnCursor(int id, HCURSOR fallback) {
  HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
  return cursor ? cursor : fallback;
}

// Whether a text point lies inside a stream selection (a box selection has its own drag).
bool IsPointInSelection(EditorInstance* instance, POINT p) {
  if (instance->edit.selection != 1) return false;
  uint32_t row;
  int32_t col;
  HitTest(instance, p, &row, &col);
  return IsPosInSelection(&instance->view, row, col) != 0;
}

// Drag and drop editing: the environment's option, with OLE and the drop host standing.
bool CanDragText(EditorInstance* instance) {
  return instance->config.live.fields.env.DragDropClear[1] && g_fOleInitialized && instance->drop.host.frame;
}

void SetCursorFor(EditorInstance* instance, POINT p, bool inMargin) {
  HCURSOR cursor = instance->cursors[2] ? instance->cursors[2] : LoadCursorW(nullptr, IDC_IBEAM);
  HCURSOR arrow = instance->cursors[1] ? instance->cursors[1] : LoadCursorW(nullptr, IDC_ARROW);
  if (ViewIsVertical(&instance->view)) cursor = OwnCursor(kVerticalTextCursor, cursor);
  else if (instance->config.live.fields.config.FreeCursor) cursor = OwnCursor(kFreeCursorCursor, cursor);
  if (inMargin) cursor = OwnCursor(kLineSelectCursor, arrow);
  if (p.y < instance->client.rulerHeight || instance->mouse.dragState == MOUSE_DRAG_TEXT) cursor = arrow;
  // Over the selection the arrow says the text can be dragged.
  else if (!inMargin && !instance->mouse.dragActive && CanDragText(instance) && IsPointInSelection(instance, p))
    cursor = arrow;
  if (instance->pLoad && instance->pLoad->loading && instance->cursors[0]) cursor = instance->cursors[0];
  SetCursor(cursor);
}

// The press in the left margin: the clicked line is selected, or the selection is
// extended to it with Shift; Ctrl alone selects everything.
void MarginPress(EditorInstance* instance, POINT p, bool shift, bool ctrl) {
  MouseInputState* m = &instance->mouse;
  EditState* e = EditingPart(instance);
  if (!e) return;
  if (ctrl && !shift) {
    ExecuteCommand(instance, CMD_SELECT_ALL);
    return;
  }
  uint32_t row;
  int32_t col;
  HitTest(instance, p, &row, &col);
  uint32_t first, last, endRow;
  int32_t endCol;
  LogicalLineRows(e, row, &first, &last);
  LineSelectionEnd(e, row, &endRow, &endCol);
  uint32_t s0, s1;
  int32_t k0, k1;
  if (shift && SelectionEnds(instance, &s0, &k0, &s1, &k1)) {
    // Extend from the selection's far end to the clicked line.
    if (first < s0) {
      m->anchorFirstRow = s0, m->anchorFirstCol = k0;
      m->anchorLastRow = s1, m->anchorLastCol = k1;
      SetSelectionEnds(instance, s1, k1, first, 0, 0);
      MoveCaret(instance, first, 0);
    } else {
      m->anchorFirstRow = s0, m->anchorFirstCol = k0;
      m->anchorLastRow = s1, m->anchorLastCol = k1;
      SetSelectionEnds(instance, s0, k0, endRow, endCol, 0);
      MoveCaret(instance, endRow, endCol);
    }
  } else {
    CancelSelectionNow(instance);
    m->anchorFirstRow = first, m->anchorFirstCol = 0;
    m->anchorLastRow = endRow, m->anchorLastCol = endCol;
    SetSelectionEnds(instance, first, 0, endRow, endCol, 0);
    MoveCaret(instance, endRow, endCol);
  }
  m->dragState = MOUSE_DRAG_LINES;
  m->dragActive = 1;
}

// The press on the text.
void TextPress(EditorInstance* instance, POINT p, bool shift, bool box, int previousDrag) {
  MouseInputState* m = &instance->mouse;
  uint32_t row;
  int32_t col;
  HitTest(instance, p, &row, &col);
  uint32_t s0, s1;
  int32_t k0, k1;
  const bool selected = SelectionEnds(instance, &s0, &k0, &s1, &k1) != 0;
  if (shift && selected && !box &&
      (previousDrag == MOUSE_DRAG_WORDS || previousDrag == MOUSE_DRAG_CHARACTERS || previousDrag == MOUSE_DRAG_LINES)) {
    // Shift+click extends what the last drag made, from its far end.
    m->dragState = previousDrag == MOUSE_DRAG_LINES ? MOUSE_DRAG_LINES
                   : previousDrag == MOUSE_DRAG_WORDS ? MOUSE_DRAG_WORDS
                                                      : MOUSE_DRAG_CHARACTERS;
    m->anchorFirstRow = s0, m->anchorFirstCol = k0, m->anchorLastRow = s1, m->anchorLastCol = k1;
    if (m->dragState == MOUSE_DRAG_CHARACTERS && Before(row, col, s0, k0))
      m->anchorFirstRow = s1, m->anchorFirstCol = k1;
    m->dragActive = 1;
    ExtendTo(instance, p);
    return;
  }
  if (shift && selected) {
    m->anchorFirstRow = s0, m->anchorFirstCol = k0;
    if (Before(row, col, s0, k0)) m->anchorFirstRow = s1, m->anchorFirstCol = k1;
  } else if (shift) {
    m->anchorFirstRow = Caret(instance)->nRow, m->anchorFirstCol = Caret(instance)->nCol;
  } else {
    CancelSelectionNow(instance);
    m->anchorFirstRow = row, m->anchorFirstCol = col;
  }
  m->anchorLastRow = m->anchorFirstRow, m->anchorLastCol = m->anchorFirstCol;
  m->dragState = MOUSE_DRAG_CHARACTERS;
  m->dragActive = box ? 2 : 1;
  if (instance->client.doubleClick) {
    // The double click's word, and a drag from here goes by words.
    uint32_t w0, w1;
    int32_t c0, c1;
    WordAt(instance, row, col, &w0, &c0, &w1, &c1);
    m->dragState = MOUSE_DRAG_WORDS;
    m->anchorFirstRow = w0, m->anchorFirstCol = c0, m->anchorLastRow = w1, m->anchorLastCol = c1;
    SetSelectionEnds(instance, w0, c0, w1, c1, 0);
    MoveCaret(instance, w1, c1);
    return;
  }
  if (shift) {
    SetSelectionEnds(instance, m->anchorFirstRow, m->anchorFirstCol, row, col, box);
  }
  MoveCaret(instance, row, col);
}

// Triple click: a press within the double-click time and rectangle of the last double click.
bool IsTripleClick(EditorInstance* instance, POINT screen) {
  MouseInputState* m = &instance->mouse;
  const ClientPart* client = &instance->client;
  if (!client->doubleClickTick || GetTickCount() - client->doubleClickTick > GetDoubleClickTime()) return false;
  if (m->previousButtonDown.x == INT_MAX) return false;
  const int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
  return abs(screen.x - m->previousButtonDown.x) <= cx / 2 && abs(screen.y - m->previousButtonDown.y) <= cy / 2;
}

void EndDrag(EditorInstance* instance) {
  MouseInputState* m = &instance->mouse;
  m->dragActive = 0;
  if (m->autoScroll) StopEditorTimer(instance, TIMER_DRAG_SCROLL);
  m->autoScroll = 0;
  Caret(instance)->fMouseDown = 0;
}

// The selected text goes out by OLE drag, as UTF-16 and as code-page text; a read-only
// document offers it for copying only. 1 when it was dropped somewhere.
int DragSelection(EditorInstance* instance) {
  MouseInputState* m = &instance->mouse;
  EditState* e = EditingPart(instance);
  if (!e) return 0;
  HGLOBAL wide = nullptr, ansi = nullptr;
  if (!BuildClipboardText(e, &instance->clipHost, &wide, CLIP_FORM_UTF16)) wide = nullptr;
  if (!BuildClipboardText(e, &instance->clipHost, &ansi, CLIP_FORM_CODE_PAGE)) ansi = nullptr;
  if (!wide && !ansi) return 0;
  m->dragState = MOUSE_DRAG_TEXT;
  const int dropped = DragOutText(&instance->drop.host, ansi, wide, IsDocReadOnly(e));
  m->dragState = MOUSE_DRAG_NONE;
  UpdateScrollMargins(Caret(instance), 0);
  return dropped;
}

}  // namespace

void TextPositionAtClientPoint(EditorInstance* instance, POINT client, uint32_t* row, int32_t* col) {
  HitTest(instance, TextPoint(instance, client), row, col);
  if (*col < 0) *col = 0;
}

int MarginRightClick(EditorInstance* instance, POINT client) {
  return FoldMarginMenu(instance, TextPoint(instance, client));
}

LRESULT OnLeftButtonDown(EditorInstance* instance, WPARAM buttons, LPARAM point, int fromRightButton) {
  ClientPart* client = &instance->client;
  MouseInputState* m = &instance->mouse;
  if (client->inactive || instance->fClosing || !HasDocument(instance)) return 0;
  HWND window = instance->hwndClient;
  if (client->imeComposing && !client->imeReconvert) {
    if (HIMC ime = ImmGetContext(window)) {
      ImmNotifyIME(ime, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
      ImmReleaseContext(window, ime);
    }
  }
  m->clickOnText = 0;
  POINT p = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  if (p.y < client->rulerHeight && !ViewIsVertical(&instance->view)) {
    RulerClick(instance, p.x, p.y, 1);
    return 0;
  }
  POINT screen = p;
  ClientToScreen(window, &screen);
  m->previousButtonDown = m->buttonDown;
  m->buttonDown = screen;
  UpdateScrollMargins(Caret(instance), 1);
  if (!fromRightButton && IsTripleClick(instance, screen)) {
    client->doubleClickTick = 0;
    EndDrag(instance);
    const auto& click = instance->keys;
    if (!click.clickValid || !LinkMouseGesture(instance, LINK_GESTURE_TRIPLE_CLICK, click.clickRow, click.clickColumn))
      OnTextTripleClick(instance);
    return 0;
  }
  if (fromRightButton && client->doubleClickTick && GetTickCount() - client->doubleClickTick <= GetDoubleClickTime() &&
      instance->edit.selection)
    return 0;
  MouseButtonDown(instance, buttons, p);
  instance->keys.clickValid = 0;
  if (!fromRightButton && m->dragActive == 3) {
    // A press in the selection that may still become a text drag: a double click there
    // (the press let go in place) looks for a link where the press was.
    uint32_t row;
    int32_t col;
    HitTest(instance, TextPoint(instance, p), &row, &col);
    instance->keys.clickValid = 1;
    instance->keys.clickRow = row;
    instance->keys.clickColumn = col;
  } else if (!fromRightButton && !(buttons & (MK_SHIFT | MK_CONTROL)) && p.x >= instance->view.leftMargin &&
             Caret(instance)->fMouseDown) {
    // Where the click put the caret is where a double or triple click looks for a link.
    instance->keys.clickValid = 1;
    instance->keys.clickRow = Caret(instance)->nRow;
    instance->keys.clickColumn = Caret(instance)->nCol;
    if (LinkMouseGesture(instance, LINK_GESTURE_CLICK, Caret(instance)->nRow, Caret(instance)->nCol)) {
      EndDrag(instance);
      if (GetCapture() == instance->hwndClient) ReleaseCapture();
      return 0;
    }
  }
  if (!instance->edit.selection && p.x >= instance->view.leftMargin) m->clickOnText = 1;
  RefreshScrollState(&instance->view);
  return 0;
}

void MouseButtonDown(EditorInstance* instance, WPARAM buttons, POINT clientPoint) {
  MouseInputState* m = &instance->mouse;
  HWND window = instance->hwndClient;
  if (!HasDocument(instance)) return;
  const int previousDrag = m->dragState;
  m->dragState = MOUSE_DRAG_NONE;
  m->hoverPoint.x = INT_MAX;
  if (GetFocus() != window) {
    SetFocus(window);
    HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
    if (GetForegroundWindow() != top) return;   // the click only activated the window
  }
  POINT p = TextPoint(instance, clientPoint);
  if (p.y < instance->client.rulerHeight && !ViewIsVertical(&instance->view)) return;
  bool shift = (buttons & MK_SHIFT) != 0, ctrl = (buttons & MK_CONTROL) != 0;
  bool alt = IsKeyDownAsync(instance, VK_MENU);
  int s = shift, c = ctrl, a = alt;
  uint8_t map[6];
  ClickModifierMap(instance->config.live.fields.env.ExEnv2, map);
  RemapClickModifiers(map, &s, &c, &a);
  shift = s != 0, ctrl = c != 0, alt = a != 0;
  const bool box = ctrl || alt;
  // A press inside the selection may become a drag of the selected text: the first move
  // past the drag distance starts it, a release before places the caret (not while a
  // marked range is added, not on a double click's second press).
  if (p.x >= instance->view.leftMargin && !(alt && (ctrl || shift)) && !instance->client.doubleClick &&
      CanDragText(instance) && IsPointInSelection(instance, p)) {
    m->dragActive = 3;
    SetCapture(window);
    return;
  }
  Caret(instance)->fMouseDown = 1;
  if (p.x < instance->view.leftMargin) {
    if (!shift && !ctrl && FoldMarginPress(instance, p)) return;
    MarginPress(instance, p, shift, ctrl);
  } else {
    TextPress(instance, p, shift, box && !instance->client.doubleClick, previousDrag);
  }
  if (m->dragActive) SetCapture(window);
}

void MouseButtonUp(EditorInstance* instance) {
  MouseInputState* m = &instance->mouse;
  if (m->dragActive == 3 && m->buttonDown.x != INT_MAX && HasDocument(instance)) {
    // Pressed in the selection and released in place: a click, the caret goes there.
    POINT client = m->buttonDown;
    ScreenToClient(instance->hwndClient, &client);
    uint32_t row;
    int32_t col;
    HitTest(instance, TextPoint(instance, client), &row, &col);
    CancelSelectionNow(instance);
    MoveCaret(instance, row, col);
  }
  EndDrag(instance);
  m->buttonDown.x = INT_MAX;
  if (instance->hwndClient && GetCapture() == instance->hwndClient) ReleaseCapture();
}

void ShowLinkHint(EditorInstance* instance, POINT p) {
  MouseInputState* m = &instance->mouse;
  uint32_t row;
  int32_t col;
  HitTest(instance, p, &row, &col);
  char link[4208];
  if (p.x >= instance->view.leftMargin &&
      FindLinkAtCursor(instance, 0, row, col, link, sizeof link, nullptr, nullptr, 0) == 1) {
    m->linkHintShown = 1;
    m->linkHintPoint = p;
    SetStatusText(instance, link, 0);
  } else if (m->linkHintShown) {
    m->linkHintShown = 0;
    SetStatusText(instance, "", 0);
  }
}

void MouseMove(EditorInstance* instance, POINT clientPoint, int fromTimer) {
  MouseInputState* m = &instance->mouse;
  if (!HasDocument(instance)) return;
  ShowHiddenMouseCursor(instance, 0);
  POINT p = TextPoint(instance, clientPoint);
  const bool inMargin = p.x < instance->view.leftMargin;
  if (!fromTimer) SetCursorFor(instance, p, inMargin && !m->dragActive);
  if (!m->dragActive) {
    m->hoverPoint = p;
    if (!fromTimer) ShowLinkHint(instance, p);
    return;
  }
  if (!fromTimer) m->dragPoint = clientPoint;
  if (!fromTimer && m->buttonDown.x != INT_MAX) {
    POINT screen = clientPoint;
    ClientToScreen(instance->hwndClient, &screen);
    if (abs(screen.x - m->buttonDown.x) <= GetSystemMetrics(SM_CXDRAG) &&
        abs(screen.y - m->buttonDown.y) <= GetSystemMetrics(SM_CYDRAG))
      return;   // still the press, not yet a drag
    m->buttonDown.x = INT_MAX;
  }
  if (m->dragActive == 3) {
    if (fromTimer) return;
    // The press in the selection moved: the selected text is dragged out.
    m->dragActive = 0;
    if (GetCapture() == instance->hwndClient) ReleaseCapture();
    DragSelection(instance);
    return;
  }
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !fromTimer && GetCapture() != instance->hwndClient) {
    // The button went up outside the window without a message to us.
    EndDrag(instance);
    return;
  }
  // Past the rows: scroll by one row per 10 pixels, and keep scrolling from timer 1.
  const int y = p.y - TextTop(instance);
  const int bottom = WholeRows(instance) * Pitch(instance);
  int rows = 0;
  if (y < 0) {
    rows = -(-y / kDragScrollPixelsPerRow);
    if (rows == 0) rows = -1;
    if (-rows > static_cast<int>(instance->view.topRow)) rows = -static_cast<int>(instance->view.topRow);
  } else if (y >= bottom) {
    rows = (y - bottom) / kDragScrollPixelsPerRow;
    if (rows == 0) rows = 1;
  }
  if (rows) {
    ScrollRows(instance, rows);
    if (!m->autoScroll) {
      m->autoScroll = 1;
      StartEditorTimer(instance, TIMER_DRAG_SCROLL, m->dragActive == 2 ? kBoxDragScrollMs : kDragScrollMs);
    }
  } else if (m->autoScroll) {
    m->autoScroll = 0;
    StopEditorTimer(instance, TIMER_DRAG_SCROLL);
  }
  ExtendTo(instance, p);
}

void ClickModifierMap(const uint8_t* exEnv2, uint8_t* map) {
  // The stored bytes go Shift, Ctrl, Alt, Ctrl+Shift, Ctrl+Alt, Alt+Shift; 0 is the default.
  static const struct {
    int stored, index;
    uint8_t byDefault;
  } kBytes[6] = {{62, 0, 2}, {63, 3, 4}, {64, 5, 4}, {65, 1, 5}, {66, 4, 3}, {67, 2, 6}};
  for (const auto& b : kBytes) map[b.index] = exEnv2[b.stored] ? exEnv2[b.stored] : b.byDefault;
}

void RemapClickModifiers(const uint8_t* map, int* shift, int* ctrl, int* alt) {
  if (!map) return;
  // The setting of the physical keys: Shift alone, Shift+Ctrl, Shift+Alt, Ctrl alone,
  // Ctrl+Alt, Alt alone; Shift+Ctrl+Alt and no key take value 1.
  int index = -1;
  if (*shift && !*ctrl && !*alt) index = 0;
  else if (*shift && *ctrl && !*alt) index = 1;
  else if (*shift && !*ctrl && *alt) index = 2;
  else if (!*shift && *ctrl && !*alt) index = 3;
  else if (!*shift && *ctrl && *alt) index = 4;
  else if (!*shift && !*ctrl && *alt) index = 5;
  const uint8_t value = index < 0 ? 1 : map[index];
  // Value -> effective keys (bit 1 Shift, 2 Ctrl, 4 Alt): 1 none, 2 Shift, 3 Shift+Alt,
  // 4 Ctrl, 5 Ctrl+Alt, 6 Shift+Ctrl, 7 Shift+Ctrl+Alt, others none.
  static const uint8_t kEffective[8] = {0, 0, 1, 5, 2, 6, 3, 7};
  const uint8_t bits = value < 8 ? kEffective[value] : 0;
  *shift = bits & 1, *ctrl = (bits >> 1) & 1, *alt = (bits >> 2) & 1;
}

void MouseWheel(EditorInstance* instance, int delta) {
  MouseInputState* m = &instance->mouse;
  if (!HasDocument(instance)) return;
  const bool shift = IsKeyDown(instance, VK_SHIFT), ctrl = IsKeyDown(instance, VK_CONTROL),
             alt = IsKeyDown(instance, VK_MENU);
  const bool towards = delta <= 0;
  const bool ctrlAlone = ctrl && !shift && !alt;
  uint16_t command = 0;
  const EnvFields& env = instance->config.live.fields.env;
  if (env.NotCUA && instance->shared.link.helper)
    command = ReadExtendedSlot(instance->shared.link.helper, KeyModifiers(shift, ctrl, alt),
                               towards ? KEYCODE_WHEEL_DOWN : KEYCODE_WHEEL_UP);
  if (!command && ctrlAlone) {
    MSG drop;
    for (int i = 0; i < kWheelBurst && PeekMessageW(&drop, instance->hwndClient, WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE); ++i) {
    }
    if (g_uWheelMessage)
      for (int i = 0; i < kWheelBurst && PeekMessageW(&drop, instance->hwndClient, g_uWheelMessage, g_uWheelMessage, PM_REMOVE); ++i) {
      }
    command = towards ? CMD_SMALL_FONT : CMD_BIG_FONT;
  }
  if (command && !(command == CMD_NOTHING && ctrlAlone)) {
    if (command == CMD_BIG_FONT || command == CMD_SMALL_FONT) m->wheelFontChange = 1;
    ExecuteCommand(instance, command);
    m->wheelFontChange = 0;
    return;
  }
  // Scrolling.
  UINT lines = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  const int count = lines == WHEEL_PAGESCROLL || static_cast<int>(lines) < 0 ? 0 : static_cast<int>(lines);
  if (count == 0) return;
  const bool dragging = m->dragActive && (m->dragState == MOUSE_DRAG_CHARACTERS || m->dragState == MOUSE_DRAG_LINES);
  if (dragging) m->dragScrolling = 1;
  m->hoverPoint.x = INT_MAX;
  TextView* v = Caret(instance);
  int rows = count * (delta < 0 ? -delta : delta) / kWheelNotch;
  if (rows < 1) rows = 1;
  int placeMode = 0;
  if (env.DontMoveCur) {
    const bool fits = instance->doc.store.rowCount <= VisibleRows(instance);
    if (fits && !env.HorzScrollShown) {
      if (dragging) m->dragScrolling = 0;
      return;
    }
    DetachView(v);
    placeMode = 1;
  }
  if (towards) CaretPageDown(v, rows, placeMode);
  else CaretPageUp(v, rows, placeMode);
  RefreshScrollState(&instance->view);
  if (dragging) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(instance->hwndClient, &cursor);
    MouseMove(instance, cursor, 0);
    m->dragScrolling = 0;
  }
}
