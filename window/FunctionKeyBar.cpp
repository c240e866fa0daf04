/*
 * Draws a strip of function key buttons straight onto the frame window and turns clicks on them
 * into frame commands. SyncFuncKeyBar settles the key count and returns the height needed,
 * PlaceFuncKeyStrip then stores the position and has the cell edges computed, and painting and
 * mouse handling read those stored values, so the calls must come in that order. FuncKeyCommand
 * supplies both the label and the clicked command, which keeps the two in step. The press state
 * and the last seen Shift/Ctrl state live in the instance's funcKeys.
 */
#include "window/FunctionKeyBar.h"

#include <string.h>

#include "app/EditorInstance.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/InternalText.h"
#include "window/KeyDispatch.h"

namespace {

// FuncKeyCommand turns this command into 0, so its key is painted without a label and a click on
// it sends nothing.
constexpr uint16_t kNothingToDo = 414;
constexpr int kButtonTop = 2;      // px between the strip's top and its buttons
constexpr int kLabelPadding = 6;   // px the strip is higher than its font

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

// Bit 0 is Shift and bit 1 is Ctrl, so both held give 3. FuncKeyCommand reads the same two bits.
int HeldModifiers() {
  return ((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0);
}

int FontHeightOf(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// The caller owns the font. On null, SyncFuncKeyBar measures DEFAULT_GUI_FONT instead.
HFONT MakeBarFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfStatusFont);
  return nullptr;
}

// Accepts -1 for no key and ignores it, so the mouse handlers can pass bar->pressed unchecked.
void InvalidateKey(EditorInstance* instance, int key) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (key < 0 || key >= bar->keyCount || !bar->paintWindow) return;
  RECT r = {bar->edges[key], bar->top, bar->edges[key + 1], bar->top + bar->height};
  InvalidateRect(bar->paintWindow, &r, FALSE);
}

void DrawKey(EditorInstance* instance, HDC dc, int key, int modifiers) {
  FuncKeyBar* bar = &instance->funcKeys;
  RECT cell = {bar->edges[key], bar->top + kButtonTop, bar->edges[key + 1], bar->top + bar->height};
  // edges[key + 1] is where the next key starts, which includes the gap after a group, so the gap
  // is taken off here.
  if (FuncKeyEndsGroup(bar->keyCount, key)) cell.right -= FUNC_KEY_GAP;
  if (cell.right <= cell.left) return;
  const bool pressed = bar->pressed == key;
  // Swapping the light and dark pens makes a pressed key look sunken.
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_WINDOWFRAME : COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_WINDOWFRAME));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, cell.left, cell.bottom - 1, nullptr);
  LineTo(dc, cell.left, cell.top);
  LineTo(dc, cell.right - 1, cell.top);
  SelectObject(dc, dark);
  // Continues from the point where the light line stopped: LineTo moves the current position, and
  // changing the pen does not.
  LineTo(dc, cell.right - 1, cell.bottom - 1);
  LineTo(dc, cell.left, cell.bottom - 1);
  SelectObject(dc, shadow);
  if (pressed) {
    MoveToEx(dc, cell.left + 1, cell.bottom - 2, nullptr);
    LineTo(dc, cell.left + 1, cell.top + 1);
    LineTo(dc, cell.right - 1, cell.top + 1);
  } else {
    MoveToEx(dc, cell.right - 2, cell.top + 1, nullptr);
    LineTo(dc, cell.right - 2, cell.bottom - 2);
    LineTo(dc, cell.left, cell.bottom - 2);
  }
  // The pens must be out of the DC before they can be deleted.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
  DeleteObject(shadow);

  const uint16_t command = FuncKeyCommand(instance, key, modifiers);
  if (!command) return;
  const char* label = CommandNameText(instance->shared.link.helper, command, 0);
  if (!label || !*label) return;
  // A pressed key's label moves one pixel right and down along with its face.
  RECT inside = {cell.left + 1 + (pressed ? 1 : 0), cell.top + 1 + (pressed ? 1 : 0), cell.right - 2, cell.bottom - 2};
  HGDIOBJ oldFont = bar->font ? SelectObject(dc, bar->font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  WIDETEXT wide;
  const WCHAR* units = WideTextMakeN(&wide, label, static_cast<int>(strlen(label)));
  DrawTextW(dc, units, -1, &inside, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace

int FuncKeyBarCount(EditorInstance* instance) {
  if (instance->fNoFuncKeyBar || instance->client.standbyWithoutBars || instance->client.specialWindow) return 0;
  const int count = Env(instance).ShowF;
  // A nonzero setting other than 8, 10 or 12 gives 12 keys, so 1 shows 12; 0 hides the strip.
  return count == 8 || count == 10 || count == 12 ? count : (count ? 12 : 0);
}

bool FuncKeyBarShown(EditorInstance* instance) { return FuncKeyBarCount(instance) != 0; }

// Groups are 5+5 for ten keys and fours otherwise. The last key ends no group, because no gap
// follows it.
int FuncKeyEndsGroup(int count, int index) {
  if (index < 0 || index >= count - 1) return 0;
  return count == 10 ? index == 4 : (index % 4) == 3;
}

// Fills count + 1 entries. With a gap of 10, width 820, 12 keys and no reserve, usable is 800 and
// edges[4] is 800 * 4 / 12 + 10 = 276, so key 3 is drawn up to 266. The last edge is set from the
// width, so the final key absorbs the rounding.
void FuncKeyCellEdges(int width, int count, int reserve, int32_t* edges) {
  if (count <= 0) return;
  int usable = width - FUNC_KEY_GAP - (count == 12 ? FUNC_KEY_GAP : 0) - reserve;
  edges[0] = 0;
  int boundaries = 0;
  for (int i = 1; i < count; ++i) {
    if (FuncKeyEndsGroup(count, i - 1)) ++boundaries;
    edges[i] = usable * i / count + FUNC_KEY_GAP * boundaries;
  }
  edges[count] = width - reserve;
}

int SyncFuncKeyBar(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  bar->owner = instance;
  bar->paintWindow = instance->hwndFrame;
  const int count = FuncKeyBarCount(instance);
  // A different count can add or remove the strip, so the whole frame is repainted and not just
  // the strip.
  if (count != bar->keyCount && bar->paintWindow) InvalidateRect(bar->paintWindow, nullptr, FALSE);
  bar->keyCount = count;
  if (!count) {
    bar->height = 0;
    return 0;
  }
  if (!bar->font) {
    bar->font = MakeBarFont();
    // A zeroed field would mean that the first key is down, hence -1.
    bar->pressed = -1;
  }
  return FontHeightOf(bar->font ? bar->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) + kLabelPadding;
}

void DestroyFuncKeyBar(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  // Capture is given up only if the frame still holds it; another window may have taken it since.
  if (bar->captured && GetCapture() == bar->paintWindow) ReleaseCapture();
  if (bar->font) DeleteObject(bar->font);
  bar->font = nullptr;
  bar->keyCount = 0;
  bar->height = 0;
  bar->captured = 0;
  bar->pressed = -1;
}

void PlaceFuncKeyStrip(EditorInstance* instance, int top, int width, int height) {
  FuncKeyBar* bar = &instance->funcKeys;
  // Compared before the fields are overwritten, otherwise no move would be noticed.
  const bool moved = bar->top != top || bar->width != width || bar->height != height;
  bar->top = top;
  bar->width = width;
  bar->height = bar->keyCount ? height : 0;
  LayoutFuncKeyBar(instance);
  if (moved && bar->paintWindow && bar->height) {
    RECT r = {0, top, width, top + height};
    InvalidateRect(bar->paintWindow, &r, FALSE);
  }
}

void LayoutFuncKeyBar(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount) return;
  // With a docked, visible status bar the last key stops one gap short of the right end.
  const int reserve = instance->config.live.fields.env.DockingStatusBar &&
                              IsStatusBarShown(&instance->config, instance->client.webBrowseLayout)
                          ? FUNC_KEY_GAP
                          : 0;
  FuncKeyCellEdges(bar->width, bar->keyCount, reserve, bar->edges);
}

uint16_t FuncKeyCommand(EditorInstance* instance, int index, int modifiers) {
  if (index < 0 || index >= FUNC_KEY_MAX) return 0;
  const uint32_t flags = ((modifiers & 1) ? KEYFLAG_SHIFT : 0) | ((modifiers & 2) ? KEYFLAG_CTRL : 0);
  // The F key codes are consecutive, so index 4 is F5.
  const uint16_t command = KeyToCommand(instance, VK_F1 + index, flags);
  return command == kNothingToDo ? 0 : command;
}

void PaintFuncKeyBar(EditorInstance* instance, HDC dc, int x0, int x1, int readKeyboard) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (bar->height <= 0 || !bar->keyCount) return;
  if (readKeyboard) bar->modifiers = static_cast<uint16_t>(HeldModifiers());
  // Without readKeyboard the plain labels are painted and the stored modifiers stay as they were.
  const int modifiers = readKeyboard ? bar->modifiers : 0;
  // Narrows the keys to those touching x0 to x1. With edges 0, 100, 200, 300 and a range of 150 to
  // 260, keys 1 and 2 are drawn.
  int first = 0, last = bar->keyCount - 1;
  while (first < last && bar->edges[first + 1] <= x0) ++first;
  while (last > first && bar->edges[last] >= x1) --last;
  RECT strip = {bar->edges[first], bar->top, bar->edges[last + 1], bar->top + bar->height};
  // The fill runs to the full width so that the reserved space after the last key is covered too.
  if (last == bar->keyCount - 1) strip.right = bar->width;
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  for (int key = first; key <= last; ++key) DrawKey(instance, dc, key, modifiers);
}

void UpdateFuncKeyBarModifiers(EditorInstance* instance, int reset) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount) return;
  const uint16_t now = reset ? 0 : static_cast<uint16_t>(HeldModifiers());
  // Repaints only on a real change, so repeated key messages don't make the strip flicker.
  if (now == bar->modifiers) return;
  bar->modifiers = now;
  if (bar->paintWindow && bar->height) {
    RECT r = {0, bar->top, bar->width, bar->top + bar->height};
    InvalidateRect(bar->paintWindow, &r, FALSE);
  }
}

int FuncKeyAt(EditorInstance* instance, int x, int y) {
  FuncKeyBar* bar = &instance->funcKeys;
  // Negative x needs its own test: division rounds toward zero and would turn -1 into key 0.
  if (!bar->keyCount || bar->width <= 0 || y < bar->top || y >= bar->top + bar->height || x < 0) return -1;
  // Splits the full width evenly without using edges, so a point in a gap still hits a key. At x
  // equal to the width the quotient is keyCount, which gives -1.
  const int key = x * bar->keyCount / bar->width;
  return key < bar->keyCount ? key : -1;
}

int FuncKeyBarMouseDown(EditorInstance* instance, int x, int y) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount || bar->height <= 0 || y < bar->top || y >= bar->top + bar->height) return 0;
  SetCapture(bar->paintWindow);
  bar->captured = 1;
  bar->pressed = FuncKeyAt(instance, x, y);
  InvalidateKey(instance, bar->pressed);
  return 1;
}

int FuncKeyBarMouseMove(EditorInstance* instance, int x, int y) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->captured) return 0;
  const int now = FuncKeyAt(instance, x, y);
  // While captured, the pressed look follows the mouse: sliding onto another key presses that one,
  // and leaving the strip presses none.
  if (now != bar->pressed) {
    InvalidateKey(instance, bar->pressed);
    bar->pressed = now;
    InvalidateKey(instance, now);
  }
  return 1;
}

int FuncKeyBarMouseUp(EditorInstance* instance, int x, int y) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->captured) return 0;
  // Settles bar->pressed at the release point, which may differ from the last move.
  FuncKeyBarMouseMove(instance, x, y);
  bar->captured = 0;
  if (GetCapture() == bar->paintWindow) ReleaseCapture();
  const int key = bar->pressed;
  // Reset before the command is sent, since SendMessageW runs it to the end before returning.
  bar->pressed = -1;
  if (key < 0) return 1;
  InvalidateKey(instance, key);
  // Uses the stored modifiers rather than the keyboard, so the command matches the labels last
  // painted for them.
  const uint16_t command = FuncKeyCommand(instance, key, bar->modifiers);
  // Menu1-Menu8 open their menu through the frame's command like every other command.
  if (command && instance->hwndFrame) SendMessageW(instance->hwndFrame, WM_COMMAND, command, 0);
  return 1;
}
