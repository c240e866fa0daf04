/*
 * Runs a bar above the edit area that shows range-edit state, part-of-file position, compare
 * buttons and the caret's headline. LayoutHeadlineBar creates or destroys it, a subclassed static
 * control, and takes its height off the area it is given. HeadlineFactsOf gathers what there is to
 * show, and painting and hit testing both work from it with shared geometry helpers, so what is
 * drawn and what is clickable agree. HeadlineBarProc keeps the pressed code in g_pressed from
 * button down to button up, and RunPressed then mostly posts a command to the frame.
 */
#include "window/HeadlineBar.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/ProgramHost.h"
#include "app/EditorInstance.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "platform/InternalText.h"
#include "window/BarMenu.h"
#include "window/OutlinePane.h"
#include "window/FileCompare.h"
#include "window/WindowLayout.h"

namespace {

constexpr int kTextInset = 4;        // px before the state text and between it and the headline
constexpr int kHeightPadding = 6;    // px the bar is higher than its font
// Item ids of ShowOutlineMenu. The menu returns the choice instead of sending it, so these numbers
// do not reach the frame as WM_COMMAND; the function maps them to CMD_ commands.
constexpr UINT kOutlinePane = 7194, kHeadlineItem = 7195, kExpandAtShow = 7197, kOutlineConfig = 7196;
constexpr UINT kRangeIn = 7302, kRangeOut = 7303, kRangeConfig = 7305;
constexpr UINT kModeFunctionList = 7122, kModeHighlightList = 7124, kModeTree = 7152, kModeTreeGrouping = 7153;

// One bar per process: the static class's procedure, the pressed code and the back buffer.
WNDPROC g_staticProc = nullptr;
// Tested as a boolean in several places, so HEADLINE_NONE has to be 0.
int g_pressed = HEADLINE_NONE;
HBITMAP g_backBuffer = nullptr;
int g_backWidth = 0, g_backHeight = 0;

// The bar's tooltip, made on a mouse move over a button while the frame is in front and
// torn down on every resize; after it popped it is made again with fresh rectangles on
// the next move (not inside its own notification, which the control still works in).
HWND g_tip = nullptr;
bool g_tipPopped = false;

// Divides to the nearest whole number, halves upward: 7 / 2 gives (14 + 2) / 4 = 4 and 4 / 3 gives
// (8 + 3) / 6 = 1. A divisor of 0 or less gives 0, which covers an unknown file size.
int64_t RoundedQuotient(int64_t a, int64_t b) { return b > 0 ? (2 * a + b) / (2 * b) : 0; }

EditorInstance* InstanceOf(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Measures DEFAULT_GUI_FONT because painting and hit testing select that font; all three must
// change together.
int BarHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight + kHeightPadding;
}

void StatesOf(EditorInstance* instance, OutlineWindowStates* states) {
  *states = {};
  states->rangeEdit = instance->client.rangeEditState != 0;
  states->largeFilePart = instance->document.partOfFile != 0;
  states->comparing = IsCompareResultShown(instance);
  states->compareDisplayOn = instance->compare.displayOn;
}

// Decides from the current state whether the bar should exist, which can differ from whether it
// does. Clicks and InvalidateHeadlineBar use that difference to trigger a relayout.
bool WantsBar(EditorInstance* instance) {
  OutlineWindowStates states;
  StatesOf(instance, &states);
  return IsHeadlineBarShown(&instance->config, &states) != 0;
}

// Asks the disk for the size. The result is 0 for a document without a path, a path that can't be
// converted or a file that can't be read.
int64_t DocumentFileSize(EditorInstance* instance) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  WCHAR path[MAX_PATH * 2];
  if (!instance->edit.docPath[0] ||
      !MultiByteToWideChar(CP_ACP, 0, instance->edit.docPath, -1, path, MAX_PATH * 2) ||
      !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
    return 0;
  // Widened before the shift, so files of 4 GB and more keep their high part: high 1 and low 0
  // give 4294967296.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The right-end buttons of a bar of the width, each a scroll bar wide, rightmost first:
// close, next, previous, range edit.
RECT ButtonRect(int width, int height, int code) {
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  // Relies on the codes running from 1 for range edit to 4 for close. In a bar 400 wide with 17 px
  // scroll bars, close takes 383 to 400 and range edit 332 to 349.
  const int fromRight = 5 - code;  // close 1, next 2, previous 3, range edit 4
  RECT r = {width - fromRight * w, 0, width - fromRight * w + w, height};
  return r;
}

RECT ButtonRect(HWND window, int code) {
  RECT r;
  GetClientRect(window, &r);
  return ButtonRect(r.right, r.bottom, code);
}

// Measures with the font selected in dc, so the caller has to select the bar's font first. The two
// insets after the text leave room for the dividing line.
void PartOfFileArea(EditorInstance* instance, HDC dc, const HeadlineFacts& f, int x, int height, RECT* out) {
  char text[96];
  PartOfFileText(f.partStart, f.partLength, f.fileSize, text, sizeof text);
  SIZE size = {};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  *out = {x, 0, x + size.cx + 2 * kTextInset, height};
  (void)instance;
}

// Where the sections after the part-of-file area begin.
int SectionsLeft(EditorInstance* instance, HDC dc, const HeadlineFacts& f, int height) {
  if (!f.partOfFile) return kTextInset;
  RECT area;
  PartOfFileArea(instance, dc, f, kTextInset, height, &area);
  return area.right;
}

void Paint(EditorInstance* instance, HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  // The bitmap is kept between paints and replaced when the client size changes.
  if (!g_backBuffer || g_backWidth != r.right || g_backHeight != r.bottom) {
    if (g_backBuffer) DeleteObject(g_backBuffer);
    // Made from the window's DC, since a fresh memory DC would give a monochrome bitmap. A side of
    // 0 is raised to 1 for the same reason.
    g_backBuffer = CreateCompatibleBitmap(dc, r.right > 0 ? r.right : 1, r.bottom > 0 ? r.bottom : 1);
    g_backWidth = r.right;
    g_backHeight = r.bottom;
  }
  HDC back = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(back, g_backBuffer);
  PaintHeadlineBar(instance, back, r.right, r.bottom);
  BitBlt(dc, 0, 0, r.right, r.bottom, back, 0, 0, SRCCOPY);
  // Takes the bitmap out of the DC so that it outlives it and can be deleted at a later resize.
  SelectObject(back, oldBitmap);
  DeleteDC(back);
  EndPaint(window, &ps);
}

void DestroyTip() {
  HWND tip = g_tip;
  // Cleared before DestroyWindow, so messages sent during the destruction find no tip.
  g_tip = nullptr;
  g_tipPopped = false;
  if (tip) DestroyWindow(tip);
}


// Registers a rectangle per button as it lies now. The rectangles do not follow a resize, which is
// why WM_SIZE destroys the tip.
void MakeTip(EditorInstance* instance, HWND window) {
  g_tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (!g_tip) return;
  // The close button has no tip.
  static const struct {
    int code;
    uint16_t command;
  } kTools[] = {{HEADLINE_RANGE_EDIT, CMD_RANGE_EDIT_IN}, {HEADLINE_PREVIOUS, CMD_PREVIOUS_HEADLINE},
                {HEADLINE_NEXT, CMD_NEXT_HEADLINE}};
  for (const auto& tool : kTools) {
    char text[256];
    WCHAR wide[256];
    BarCommandTip(instance, tool.command, text, sizeof text);
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256)) wide[0] = 0;
    TOOLINFOW info = {};
    info.cbSize = sizeof info;
    // Makes the tooltip watch the bar's mouse messages itself, so HeadlineBarProc has nothing to
    // relay.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = window;
    info.uId = static_cast<UINT_PTR>(tool.code);
    info.rect = ButtonRect(window, tool.code);
    info.lpszText = wide;
    SendMessageW(g_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
}

void MouseOver(EditorInstance* instance, HWND window, POINT p) {
  if (g_tipPopped) DestroyTip();
  // Compares top-level windows, because the frame may be a child of the window that is in front.
  if (g_tip || !instance->hwndFrame || GetForegroundWindow() != GetAncestor(instance->hwndFrame, GA_ROOT)) return;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  // The tip's tools are the outline buttons, so without them there is nothing to make.
  if (!f.outlineActive || HeadlineBarHitTest(instance, p) == HEADLINE_NONE) return;
  MakeTip(instance, window);
}

// Posted rather than sent, so the command runs after the mouse handler has returned. Toggling the
// bar destroys its window, which should not happen inside the window's own message.
void PostCommand(EditorInstance* instance, uint16_t command) {
  if (instance->hwndFrame) PostMessageW(instance->hwndFrame, WM_COMMAND, command, 0);
}

void RunPressed(EditorInstance* instance, int code) {
  switch (code) {
    case HEADLINE_RANGE_EDIT:
      // One button serves both directions; PaintHeadlineBar turns its arrow by the same state.
      PostCommand(instance, instance->client.rangeEditState ? CMD_RANGE_EDIT_OUT : CMD_RANGE_EDIT_IN);
      return;
    case HEADLINE_PREVIOUS:
      PostCommand(instance, CMD_PREVIOUS_HEADLINE);
      return;
    case HEADLINE_NEXT:
      PostCommand(instance, CMD_NEXT_HEADLINE);
      return;
    case HEADLINE_CLOSE:
      if (instance->headlineBar) PostCommand(instance, CMD_HEADLINE_BAR);
      return;
    case HEADLINE_COMPARE_CLOSE:
      CloseCompareDisplay(instance);
      return;
    case HEADLINE_COMPARE_PREVIOUS:
      PostCommand(instance, CMD_PREVIOUS_COMPARE);
      return;
    case HEADLINE_COMPARE_NEXT:
      PostCommand(instance, CMD_NEXT_COMPARE);
      return;
    default:
      return;
  }
}

LRESULT CALLBACK HeadlineBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOf(window);
  // While the first bar is being subclassed, messages can arrive before g_staticProc is stored;
  // those get default handling.
  if (!instance || !g_staticProc) return DefWindowProcW(window, message, wParam, lParam);
  // Read as signed values because a captured mouse can be left of or above the bar: a low word of
  // 0xFFFB is -5. The point has meaning for mouse messages alone.
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT:
      Paint(instance, window);
      return 0;
    case WM_ERASEBKGND:
      // Painting covers the whole client area from the back buffer, so erasing first would just
      // flicker.
      return 1;
    case WM_NCHITTEST:
      // A plain static control reports itself as transparent to the mouse, and clicks would go to
      // the parent.
      return HTCLIENT;
    case WM_SETFOCUS:
      // Hands the keyboard focus back to the edit area.
      if (instance->hwndClient) SetFocus(instance->hwndClient);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click. Treating it as a press keeps
    // quick clicks on next or previous from losing every other one.
    case WM_LBUTTONDBLCLK: {
      // If the state has changed so that the bar should be gone, the click is spent on removing
      // it.
      if (!WantsBar(instance)) {
        RelayoutClient(instance, 0);
        return 0;
      }
      const int code = HeadlineBarHitTest(instance, p);
      if (code == HEADLINE_PART_OF_FILE) {
        // Acts on the press itself, with no capture and no pressed look.
        instance->program->openCommand(instance, 1);
        return 0;
      }
      if (code == HEADLINE_NONE) return 0;
      g_pressed = code;
      SetCapture(window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The pushed look depends on where the mouse is, so a move with a button held repaints the
      // bar.
      if (g_pressed) InvalidateRect(window, nullptr, FALSE);
      else MouseOver(instance, window, p);
      return 0;
    case WM_NOTIFY: {
      const auto* head = reinterpret_cast<const NMHDR*>(lParam);
      if (g_tip && head->hwndFrom == g_tip && head->code == TTN_POP) g_tipPopped = true;
      return 0;
    }
    case WM_SIZE:
    case WM_DESTROY:
      DestroyTip();
      break;
    case WM_LBUTTONUP: {
      // Saved first: ReleaseCapture sends WM_CAPTURECHANGED before it returns, and that case
      // clears g_pressed.
      const int code = g_pressed;
      if (GetCapture() == window) ReleaseCapture();
      g_pressed = HEADLINE_NONE;
      InvalidateRect(window, nullptr, FALSE);
      // A release away from the pressed button cancels the click.
      if (code && HeadlineBarHitTest(instance, p) == code) RunPressed(instance, code);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Also ends a press when another window takes the capture, so no button stays down.
      g_pressed = HEADLINE_NONE;
      return 0;
    case WM_RBUTTONUP: {
      if (!WantsBar(instance)) {
        RelayoutClient(instance, 0);
        return 0;
      }
      const int code = HeadlineBarHitTest(instance, p);
      if (code == HEADLINE_PART_OF_FILE) instance->program->openCommand(instance, 1);
      else ShowOutlineMenu(instance, nullptr, code != HEADLINE_CLOSE, 1);
      return 0;
    }
    default:
      break;
  }
  return CallWindowProcW(g_staticProc, window, message, wParam, lParam);
}

void Item(HMENU menu, UINT id, const char* text, bool checked = false, bool greyed = false) {
  AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (greyed ? MF_GRAYED : 0), id, text);
}

}  // namespace

// Negative means a range edit made from a selection, positive another range edit, 0 none. The
// result is a constant string, not to be freed.
const char* HeadlineStateText(const HeadlineFacts* f) {
  if (f->rangeEdit < 0) return " [In Range-edit by Selection]";
  if (f->rangeEdit > 0) return " [In Range-edit]";
  return "";
}

// For a 1000 byte file in parts of 250, offset 500 gives 4 parts and 500 * 4 / 1000 + 1 = 3, shown
// as 3/4. Offset 950 would round to part 5 and is held at 4. With an unknown file size of 0 the
// text says 1/1.
void PartOfFileText(int64_t offset, int64_t partLength, int64_t fileSize, char* out, int size) {
  int64_t parts = RoundedQuotient(fileSize, partLength);
  if (parts < 1) parts = 1;
  int64_t part = RoundedQuotient(offset * parts, fileSize) + 1;
  if (part > parts) part = parts;
  snprintf(out, static_cast<size_t>(size), "(Part of file %lld/%lld Offset:%lldbytes)", static_cast<long long>(part),
           static_cast<long long>(parts), static_cast<long long>(offset));
}

void HeadlineFactsOf(EditorInstance* instance, HeadlineFacts* f) {
  *f = {};
  f->rangeEdit = instance->client.rangeEditState;
  f->headlineSetting = (instance->config.live.fields.config.OutlineBar & 1) != 0;
  OutlineWindowStates states;
  StatesOf(instance, &states);
  f->outlineActive = IsOutlineStateActive(&instance->config, &states) != 0;
  f->partOfFile = instance->document.partOfFile != 0;
  f->compare = IsCompareResultShown(instance) && instance->compare.displayOn;
  // The size lookup goes to the disk, and this function runs on paints and hit tests, so it is
  // skipped unless the text needs it.
  if (f->partOfFile) {
    f->partStart = instance->document.partStart;
    f->partLength = instance->document.partLength;
    f->fileSize = DocumentFileSize(instance);
  }
}

// Takes a point in the bar's client coordinates and works out the layout anew, with nothing
// remembered from the last paint.
int HeadlineBarHitTest(EditorInstance* instance, POINT point) {
  HWND window = instance->headlineBar;
  if (!window) return HEADLINE_NONE;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  if (f.outlineActive) {
    // The buttons are tested first because they are painted over the sections when the bar is
    // narrow.
    for (int code = HEADLINE_RANGE_EDIT; code <= HEADLINE_CLOSE; ++code) {
      RECT b = ButtonRect(window, code);
      if (PtInRect(&b, point)) return code;
    }
  }
  if (!f.partOfFile && !f.compare) return HEADLINE_NONE;
  HDC dc = GetDC(window);
  // The sections are as wide as their text, so the font has to be the one PaintHeadlineBar uses or
  // the hit areas would shift.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT client, area;
  GetClientRect(window, &client);
  int hit = HEADLINE_NONE;
  if (f.partOfFile) {
    PartOfFileArea(instance, dc, f, kTextInset, client.bottom, &area);
    if (PtInRect(&area, point)) hit = HEADLINE_PART_OF_FILE;
  }
  if (f.compare && hit == HEADLINE_NONE) {
    HeadlineCompareSection c;
    LayOutCompareSection(dc, SectionsLeft(instance, dc, f, client.bottom), client.bottom, &c);
    if (PtInRect(&c.close, point)) hit = HEADLINE_COMPARE_CLOSE;
    else if (PtInRect(&c.previous, point)) hit = HEADLINE_COMPARE_PREVIOUS;
    else if (PtInRect(&c.next, point)) hit = HEADLINE_COMPARE_NEXT;
  }
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return hit;
}

// area is read and changed: on return its top lies below the bar, or where it was if there is no
// bar or no room for one.
void LayoutHeadlineBar(EditorInstance* instance, RECT* area) {
  if (!WantsBar(instance) || !instance->hwndFrame) {
    if (instance->headlineBar) {
      HWND bar = instance->headlineBar;
      // Cleared before DestroyWindow, so code reached during the destruction does not use the
      // dying window.
      instance->headlineBar = nullptr;
      DestroyWindow(bar);
    }
    return;
  }
  const int height = BarHeight();
  if (area->bottom - area->top <= height) return;
  if (!instance->headlineBar) {
    HWND bar = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, instance->hwndFrame, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!bar) return;
    // The instance pointer goes in before the procedure is replaced, since HeadlineBarProc looks
    // it up on each message.
    SetWindowLongPtrW(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
    WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HeadlineBarProc)));
    // Static controls share one class procedure, so the first value found serves later bars as
    // well.
    if (!g_staticProc) g_staticProc = old;
    instance->headlineBar = bar;
  }
  SetWindowPos(instance->headlineBar, nullptr, area->left, area->top, area->right - area->left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(instance->headlineBar, nullptr, FALSE);
  area->top += height;
}

HWND HeadlineBarTipWindow() { return g_tip; }

void InvalidateHeadlineBar(EditorInstance* instance, int kind) {
  // Set before WantsBar is asked, because showing the compare section can be what makes the bar
  // wanted.
  if (kind == HEADLINE_COMPARE_DISPLAY) instance->compare.displayOn = 1;
  if (!instance->hwndFrame) return;
  // When the bar exists exactly if it is wanted, a repaint is enough; otherwise the layout has to
  // create or remove it.
  if (WantsBar(instance) == (instance->headlineBar != nullptr)) {
    if (instance->headlineBar) InvalidateRect(instance->headlineBar, nullptr, FALSE);
  } else {
    RelayoutClient(instance, 0);
  }
}

// Places the parts from left to right, each from the right edge of the one before, with the font
// selected in dc. The measured strings must match those PaintHeadlineBar draws, and the numbers
// after them are their lengths.
void LayOutCompareSection(HDC dc, int x, int height, HeadlineCompareSection* out) {
  // A bar 19 high gets a 13 px close box at top 3; one of 8 or less gets a 2 px box, so the size
  // can't fall to 0 or below.
  const int box = height > 8 ? height - 6 : 2;
  out->close = {x, (height - box) / 2, x + box, (height - box) / 2 + box};
  SIZE size = {};
  GetTextExtentPoint32A(dc, "Compare:", 8, &size);
  out->label = {out->close.right + kTextInset, 0, out->close.right + kTextInset + size.cx, height};
  GetTextExtentPoint32A(dc, " Previous ", 10, &size);
  out->previous = {out->label.right + kTextInset, 2, out->label.right + kTextInset + size.cx + 4, height - 1};
  GetTextExtentPoint32A(dc, " Next ", 6, &size);
  out->next = {out->previous.right + 2, 2, out->previous.right + 2 + size.cx + 4, height - 1};
  out->end = out->next.right + 2 * kTextInset;
}

int HeadlineBarHeight(EditorInstance* instance) {
  RECT r;
  if (!instance->headlineBar || !GetClientRect(instance->headlineBar, &r)) return 0;
  return r.bottom;
}

void ToggleHeadlineBar(EditorInstance* instance) {
  // Flips bit 0 and leaves the other bits of the setting alone. The relayout then creates or
  // removes the window.
  instance->config.live.fields.config.OutlineBar ^= 1;
  KeepOrSaveViewConfig(instance);
  RelayoutClient(instance, 0);
}

// defaultItem is a position, not an id, and a negative one sets no default. Without an anchor the
// menu opens at the mouse.
void ShowOutlineMenu(EditorInstance* instance, HWND anchor, int rangeEditForm, int defaultItem) {
  if (!instance->hwndFrame) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const ConfigFields& c = instance->config.live.fields.config;
  if (rangeEditForm) {
    const bool inRange = instance->client.rangeEditState != 0;
    Item(menu, kRangeIn, "Range-Edit In", false, inRange);
    Item(menu, kRangeOut, "Range-Edit Out", false, !inRange);
    // The configuration dialogs are not in this window.
    Item(menu, kRangeConfig, "Config of range-edit...", false, true);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU modes = CreatePopupMenu();
    if (modes) {
      Item(modes, kModeFunctionList, "&Function list", false, true);
      Item(modes, kModeHighlightList, "&Highlight list", false, true);
      Item(modes, kModeTree, "Tr&ee - normal", false, true);
      Item(modes, kModeTreeGrouping, "Tree - &grouping", false, true);
      // Once attached, the submenu belongs to menu, and the DestroyMenu below frees it too.
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), "Outline mo&de");
    }
  } else {
    Item(menu, kOutlinePane, "Outline pane", c.Outline != 0);
    Item(menu, kHeadlineItem, "Headline bar", (c.OutlineBar & 1) != 0);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    Item(menu, kExpandAtShow, "&Expand size at show pane", false, true);
  }
  Item(menu, kOutlineConfig, "Config of outline...", false, true);
  if (defaultItem >= 0) SetMenuDefaultItem(menu, static_cast<UINT>(defaultItem), TRUE);
  POINT at;
  if (anchor) {
    at = {0, 0};
    ClientToScreen(anchor, &at);
  } else {
    GetCursorPos(&at);
  }
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, which
  // falls to the default case.
  UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | (rangeEditForm ? 0 : TPM_RIGHTALIGN);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, flags, at.x, at.y, 0, instance->hwndFrame, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case kOutlinePane: PostCommand(instance, CMD_OUTLINE_PANE); break;
    case kHeadlineItem: PostCommand(instance, CMD_HEADLINE_BAR); break;
    case kRangeIn: PostCommand(instance, CMD_RANGE_EDIT_IN); break;
    case kRangeOut: PostCommand(instance, CMD_RANGE_EDIT_OUT); break;
    default: break;
  }
}

// The caret's headline when the bar shows it: in range edit, or while the bar's setting
// is on (a range edit made from a selection with the setting off shows none); "(no
// headline)" before the first heading of a built outline.
int HeadlineTextToDraw(EditorInstance* instance, const HeadlineFacts& f, WCHAR* out, int capacity) {
  out[0] = 0;
  if (!f.rangeEdit && !f.headlineSetting) return 0;
  if (!f.headlineSetting && f.rangeEdit < 0) return 0;
  const char* text = OutlineHeadlineText(instance);
  if (!text || !text[0]) {
    // Tells an outline with no heading at the caret from one not built yet; the latter shows
    // nothing.
    const OUTLINE_PANE* pane = instance->outlinePane;
    if (!pane || !pane->listValid) return 0;
    text = "(no headline)";
  }
  int seen = 0;
  // The cut at capacity - 1 bytes leaves room for the terminating null as long as a byte decodes
  // to no more than one unit.
  const int bytes = static_cast<int>(strnlen(text, static_cast<size_t>(capacity - 1)));
  const uint16_t cp = instance->fontSet.codePage;
  // The decoder's result is halved to get UTF-16 units. A font set without a code page is read as
  // 932, Shift-JIS.
  int units = DecodeInternalCp(cp ? cp : 932, out, text, bytes, &seen) / 2;
  out[units < 0 ? 0 : units] = 0;
  return units > 0;
}

// The headline text the bar of the process's window paints now ("" for none), for a test
// library loaded into a running editor; the result is its length in UTF-16 units.
extern "C" int EditorHeadlineText(WCHAR* out, int capacity) {
  // Less than two units could not hold a character and its null.
  if (!out || capacity < 2) return 0;
  out[0] = 0;
  EditorInstance* instance = g_pInstance;
  if (!instance || !instance->headlineBar) return 0;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  return HeadlineTextToDraw(instance, f, out, capacity) ? static_cast<int>(wcslen(out)) : 0;
}

// Works from left to right: a section that is present draws at textArea.left and moves it past
// itself, so the headline gets what remains. The order must match SectionsLeft and
// HeadlineBarHitTest, or clicks would land on the wrong part.
void PaintHeadlineBar(EditorInstance* instance, HDC back, int width, int height) {
  const RECT r = {0, 0, width, height};
  // Caption colours show that the edit area has the keyboard focus.
  const bool focused = GetFocus() == instance->hwndClient;
  const COLORREF textColor = GetSysColor(focused ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT);
  HBRUSH background = GetSysColorBrush(focused ? COLOR_ACTIVECAPTION : COLOR_BTNFACE);
  FillRect(back, &r, background);
  RECT line = {0, 0, r.right, 1};
  FillRect(back, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  line = {0, 1, r.right, 2};
  FillRect(back, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));

  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  HGDIOBJ oldFont = SelectObject(back, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(back, TRANSPARENT);
  SetTextColor(back, textColor);
  // Keeps the text clear of the four buttons, which take 68 px at a scroll bar width of 17;
  // without them it may use the full width.
  RECT textArea = {kTextInset, 0, r.right - (f.outlineActive ? 4 * GetSystemMetrics(SM_CXVSCROLL) : 0), r.bottom};
  if (f.partOfFile) {
    char text[96];
    PartOfFileText(f.partStart, f.partLength, f.fileSize, text, sizeof text);
    RECT area;
    PartOfFileArea(instance, back, f, textArea.left, r.bottom, &area);
    DrawTextA(back, text, -1, &textArea, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    RECT edge = {area.right - kTextInset, 2, area.right - kTextInset + 2, r.bottom};
    DrawEdge(back, &edge, BDR_SUNKENOUTER, BF_LEFT);
    textArea.left = area.right;
  }
  if (f.compare) {
    POINT mouse;
    GetCursorPos(&mouse);
    if (instance->headlineBar) ScreenToClient(instance->headlineBar, &mouse);
    // The mouse position matters only while a button is held, so other paints skip the hit test.
    const int under = g_pressed ? HeadlineBarHitTest(instance, mouse) : HEADLINE_NONE;
    HeadlineCompareSection c;
    LayOutCompareSection(back, textArea.left, r.bottom, &c);
    DrawFrameControl(back, &c.close, DFC_CAPTION,
                     DFCS_CAPTIONCLOSE | (g_pressed == HEADLINE_COMPARE_CLOSE && under == g_pressed ? DFCS_PUSHED : 0));
    DrawTextA(back, "Compare:", -1, &c.label, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    const struct {
      RECT* place;
      const char* text;
      int code;
    } buttons[] = {{&c.previous, " Previous ", HEADLINE_COMPARE_PREVIOUS}, {&c.next, " Next ", HEADLINE_COMPARE_NEXT}};
    for (const auto& button : buttons) {
      // Looks pushed while the mouse is over the button that was pressed, which is also when a
      // release would run it.
      const bool down = g_pressed == button.code && under == button.code;
      RECT edge = *button.place;
      DrawEdge(back, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      RECT text = edge;
      if (down) OffsetRect(&text, 1, 1);
      DrawTextA(back, button.text, -1, &text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    RECT edge = {c.end - kTextInset, 2, c.end - kTextInset + 2, r.bottom};
    DrawEdge(back, &edge, BDR_SUNKENOUTER, BF_LEFT);
    textArea.left = c.end;
  }
  const char* state = HeadlineStateText(&f);
  if (*state) {
    // Drawn twice a pixel apart: a bold look in any font.
    DrawTextA(back, state, -1, &textArea, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    RECT shifted = textArea;
    OffsetRect(&shifted, 1, 0);
    DrawTextA(back, state, -1, &shifted, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(back, state, static_cast<int>(strlen(state)), &extent);
    textArea.left += extent.cx + kTextInset;
  }
  WCHAR headline[300];
  if (HeadlineTextToDraw(instance, f, headline, 300)) DrawTextW(back, headline, -1, &textArea, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  if (f.outlineActive) {
    POINT mouse;
    GetCursorPos(&mouse);
    if (instance->headlineBar) ScreenToClient(instance->headlineBar, &mouse);
    const int under = g_pressed ? HeadlineBarHitTest(instance, mouse) : HEADLINE_NONE;
    // Indexed by button code; entry 0 stands for HEADLINE_NONE and is not drawn.
    static const UINT kGlyph[] = {0, DFCS_SCROLLRIGHT, DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_CAPTIONCLOSE};
    for (int code = HEADLINE_RANGE_EDIT; code <= HEADLINE_CLOSE; ++code) {
      RECT b = ButtonRect(width, height, code);
      UINT state = kGlyph[code];
      // In a range edit the arrow points left, since RunPressed will then leave it.
      if (code == HEADLINE_RANGE_EDIT && f.rangeEdit) state = DFCS_SCROLLLEFT;
      if (g_pressed == code && under == code) state |= DFCS_PUSHED;
      DrawFrameControl(back, &b, code == HEADLINE_CLOSE ? DFC_CAPTION : DFC_SCROLL, state);
    }
  }
  SelectObject(back, oldFont);
}
