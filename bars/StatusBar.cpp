// First: its dialog types need OLE declared before the common dialogs.
#include "platform/LateBound.h"
#include "bars/StatusBar.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>
#include <uxtheme.h>

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "files/EncodingKinds.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "edit/Edit.h"
#include "edit/CaretDisplay.h"
#include "bars/BarMenu.h"
#include "bars/CharCount.h"
#include "bars/FunctionKeyBar.h"
#include "shell/WindowDoc.h"
#include "shell/LiveTimers.h"

namespace {

// Has no WS_VISIBLE: StatusBarCreate shows the container after the parts are measured and laid
// out, so no half-built bar appears.
constexpr DWORD kContainerStyle = WS_CHILD | WS_CLIPSIBLINGS;
constexpr DWORD kStatusStyle = WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP;
// Room for the drop-down mark beside the size text: with the 8 pixel mark, 2 before it, 8 for it
// and 2 after it make 12.
constexpr int kFontItemExtra = 12;
constexpr UINT kMessageMs = 20000;
constexpr UINT kCountRetryMs = 150;
constexpr uint8_t kClicksOff = 4;  // in the message part's flags byte

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

// The layout bit of the kinds' flags bytes: bit 0 full width, bit 1 beside the function keys.
int LayoutBit(const StatusBarState* bar) { return bar->compact ? 2 : 1; }

// The range test comes first because kind indexes the options array. A flags byte of 3 shows the
// kind in both layouts, 1 in the full-width bar alone and 2 in the compact bar alone.
bool KindShown(EditorInstance* instance, int kind) {
  if (kind < 0 || kind >= SBI_KINDS) return false;
  return (Env(instance).StatusBarOptions[kind] & LayoutBit(&instance->statusBar)) != 0;
}

// Expects a kind already in range, since it indexes the position table before any test. A stored
// position out of range falls back to the kind's own number, so a damaged setting still yields a
// usable part.
int PartOfKind(EditorInstance* instance, int kind) {
  const int32_t position = Env(instance).StatusBarPosition[kind];
  return position >= 0 && position < SBI_KINDS ? position : kind;
}

// The way back from PartOfKind, read from a table of its own: StatusBarOrder and StatusBarPosition
// have to agree, or text is written to one part while clicks and widths go by another. Gives -1
// for a part or a stored kind out of range, which callers must test before indexing.
int KindOfPart(EditorInstance* instance, int part) {
  if (part < 0 || part >= SBI_KINDS) return -1;
  const int32_t kind = Env(instance).StatusBarOrder[part];
  return kind >= 0 && kind < SBI_KINDS ? kind : -1;
}

bool WantCompact(EditorInstance* instance) {
  return IsStatusBarDocking(&instance->config, instance->client.webBrowseLayout) && FuncKeyBarShown(instance);
}

// The part number and the drawing flags share one argument, as SB_SETTEXT wants them: part 3 with
// SBT_OWNERDRAW (0x1000) goes out as 0x1003. A kind that is hidden in the present layout is
// skipped, because its part may have no width.
void WritePart(EditorInstance* instance, int kind, const char* text, UINT flags = 0) {
  StatusBarState* bar = &instance->statusBar;
  if (!bar->status || bar->suppressed || !KindShown(instance, kind)) return;
  StatusBarSetTextU(bar->status, static_cast<WPARAM>(PartOfKind(instance, kind)) | flags, text);
}

// Guards each read of rows below. While the document loads, prints or wraps, the text items are
// blanked and the file count reports itself as still due.
bool CaretReady(EditorInstance* instance) {
  const TextView* v = &instance->caret;
  return v->text && v->text->store && v->text->store->rows && !IsDocumentLoading(instance) &&
         !instance->client.printHold && !instance->client.wrapInProgress;
}

// The low six bits of encodeByte hold the kind, so 0x45 gives 5. With no kind set, a document
// without a path takes the default from the settings; anything still 0 ends as 1, so the result is
// never 0.
int EncodingKindShown(EditorInstance* instance) {
  int kind = instance->edit.encodeByte & 0x3F;
  if (kind) return kind;
  if (!instance->edit.docPath[0]) kind = Env(instance).DefaultEncode & 0x3F;
  return kind ? kind : 1;
}

// The document's or the selection's characters as the count command sums them; -1 when
// the count was interrupted and must be asked again.
int64_t CountedChars(EditorInstance* instance, int selectionMode) {
  TextStats stats = {};
  stats.instance = instance;
  stats.rules = CountRulesOf(instance);
  return CountTextStats(instance, &stats, selectionMode, 1) ? SumTextStats(&stats) : -1;
}

void UpdateCharCode(EditorInstance* instance) {
  if (!KindShown(instance, SBI_CHAR_CODE)) return;
  char out[32] = "";
  CaretCodeFacts f = {};
  // When the caret's facts can't be had, out stays empty and the write below clears the part
  // instead of leaving the code of an earlier place.
  if (CaretReady(instance) && CaretCodeFactsOf(instance, &f)) CaretCodeText(&f, out, sizeof out);
  WritePart(instance, SBI_CHAR_CODE, out);
}

void UpdateCaretPosition(EditorInstance* instance) {
  if (!KindShown(instance, SBI_CARET_POSITION)) return;
  char out[48] = "";
  if (CaretReady(instance)) {
    TextView* v = &instance->caret;
    snprintf(out, sizeof out, "%u : %d", ShownLineValue(v), CaretColumnFromLineStart(v));
  }
  WritePart(instance, SBI_CARET_POSITION, out);
}

void UpdateLines(EditorInstance* instance) {
  if (!KindShown(instance, SBI_LINES)) return;
  char out[48] = "";
  if (CaretReady(instance)) {
    CText* text = &instance->doc.text;
    // Without CorrectLineNo the display rows are counted: lastRow is zero-based, so 9 means 10
    // rows. The cast comes before the addition so that the largest row number doesn't wrap to 0.
    int64_t lines = instance->config.live.fields.config.more.CorrectLineNo ? RowToLineNumber(text, text->store->lastRow)
                                                                            : static_cast<int64_t>(text->store->lastRow) + 1;
    GroupedCountText("", lines, " lines", out, sizeof out);
  }
  WritePart(instance, SBI_LINES, out);
}

// Returns 0 when the count must be asked again and 1 when nothing is left to do. A hidden item
// therefore returns 1, or the retry timer would be started for a number nobody sees.
int UpdateFileChars(EditorInstance* instance) {
  if (!KindShown(instance, SBI_FILE_CHARS)) return 1;
  if (!CaretReady(instance)) return 0;
  const int64_t n = CountedChars(instance, 0);
  // Leaves before writing, so the part keeps its former text until a count runs to its end.
  if (n < 0) return 0;
  char out[48];
  GroupedCountText("", n, " chars", out, sizeof out);
  WritePart(instance, SBI_FILE_CHARS, out);
  return 1;
}

// Fills the character part and the line part in one pass, since both come from the same range.
// Returns 0, with neither part written, when the character count was interrupted; no usable
// selection clears both and returns 1.
int UpdateSelectionSizes(EditorInstance* instance) {
  const bool chars = KindShown(instance, SBI_SELECTION_CHARS), lines = KindShown(instance, SBI_SELECTION_LINES);
  if (!chars && !lines) return 1;
  char charText[64] = "", lineText[64] = "";
  uint32_t r0 = 0, r1 = 0;
  int32_t c0 = 0, c1 = 0;
  if (CaretReady(instance) && instance->edit.selection && EditSelectionRange(&instance->editing, &r0, &c0, &r1, &c1) &&
      (r0 != r1 || c0 != c1)) {
    CText* text = &instance->doc.text;
    const int64_t lineCount = static_cast<int64_t>(RowToLineNumber(text, r1)) - RowToLineNumber(text, r0) + 1;
    // A selection of kind 2 is reported as width by height in the character part, and the line
    // part is left empty. Widths come from display columns, not from positions in the row, because
    // the two ends lie in different rows.
    if (instance->edit.selection == 2) {
      TextView* v = &instance->caret;
      int32_t x0 = static_cast<int32_t>(RowColToLineDisplayColumn(v, r0, c0));
      int32_t x1 = static_cast<int32_t>(RowColToLineDisplayColumn(v, r1, c1));
      // The end column may lie left of the start column, hence the absolute difference: columns 10
      // and 4 give 6. Over rows 2 to 4 the text is "6 x 3", or with a proportional font and a
      // charWidth of 8, "48px x 3line".
      const int32_t columns = x1 > x0 ? x1 - x0 : x0 - x1;
      const int64_t rows = static_cast<int64_t>(r1) - r0 + 1;
      if (instance->fontSet.proportional)
        snprintf(charText, sizeof charText, "%dpx x %dline", columns * instance->fontSet.charWidth,
                 static_cast<int>(rows));
      else
        snprintf(charText, sizeof charText, "%d x %d", columns, static_cast<int>(rows));
    } else {
      // Characters are counted only if their part is shown; the line count needs no such pass and
      // can't be interrupted.
      if (chars) {
        const int64_t n = CountedChars(instance, 1);
        if (n < 0) return 0;
        GroupedCountText("Select ", n, " chars", charText, sizeof charText);
      }
      GroupedCountText("Select ", lineCount, " lines", lineText, sizeof lineText);
    }
  }
  WritePart(instance, SBI_SELECTION_CHARS, charText);
  WritePart(instance, SBI_SELECTION_LINES, lineText);
  return 1;
}

void UpdateFontSize(EditorInstance* instance) {
  char out[16];
  FontSizeText(instance->fontSet.pointSize * 10 + instance->fontSet.pointTenths, out, sizeof out);
  // The owner-drawn text is not read back: DrawFontSizePart formats the size again from fontSet.
  // It must stay so, because out is gone once this function returns, while painting can come at
  // any later time.
  WritePart(instance, SBI_FONT_SIZE, out, SBT_OWNERDRAW);
}

// --- the status control's subclass -------------------------------------------------------------

EditorInstance* InstanceOf(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK StatusSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOf(GetParent(window));
  // The control has no instance pointer of its own and finds it through its parent, the container.
  // statusProc is still null until StatusBarCreate has stored the value SetWindowLongPtrW returns,
  // and messages arriving before that go to the default procedure.
  WNDPROC proc = instance ? instance->statusBar.statusProc : nullptr;
  if (!proc) return DefWindowProcW(window, message, wParam, lParam);
  StatusBarState* bar = &instance->statusBar;
  switch (message) {
    case WM_SETFOCUS:
      // Hands the keyboard focus back to the editing window, so that keys typed after a click on
      // the bar still reach the text.
      if (instance->hwndClient) SetFocus(instance->hwndClient);
      return 0;
    case WM_ERASEBKGND:
      if (bar->eraseSuppressed) return 1;
      break;
    case SB_SETTEXTA:
    case SB_SETTEXTW: {
      // Pending painting is done first, while erasing is still allowed. After that, without a
      // theme, eraseSuppressed makes WM_ERASEBKGND answer 1 during the text change, which spares
      // the part a flash of bare background.
      UpdateWindow(window);
      const bool themed = g_ThemeApi.isThemeActive && g_ThemeApi.isThemeActive();
      if (!themed) bar->eraseSuppressed = 1;
      LRESULT result = CallWindowProcW(proc, window, message, wParam, lParam);
      // Cleared straight after the call; left set, later repaints would draw over an unerased
      // background.
      bar->eraseSuppressed = 0;
      return result;
    }
    default:
      break;
  }
  return CallWindowProcW(proc, window, message, wParam, lParam);
}

// --- the container ---------------------------------------------------------------------------------

// Pieces of an owner-drawn message, side by side in the part until it is full.
void DrawMessagePieces(const DRAWITEMSTRUCT* d) {
  // itemData is the pointer given with SBT_OWNERDRAW, read anew at every paint, so its owner must
  // keep the text alive as long as it is shown. The layout is zero-terminated pieces ended by an
  // empty one: "ab", 0, "cd", 0, 0 draws two pieces.
  const char* piece = reinterpret_cast<const char*>(d->itemData);
  if (!piece) return;
  RECT r = d->rcItem;
  SetBkMode(d->hDC, TRANSPARENT);
  while (*piece && r.left < r.right) {
    const int length = static_cast<int>(strlen(piece));
    WIDETEXT wide;
    const WCHAR* units = WideTextMakeN(&wide, piece, length);
    DrawTextW(d->hDC, units, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SIZE size = {};
    GetTextExtentPoint32W(d->hDC, units, static_cast<int>(wcslen(units)), &size);
    // The next piece starts where the measured width of this one ends; the loop stops once the
    // left edge reaches the right one, even if pieces remain.
    r.left += size.cx;
    piece += length + 1;
  }
}

void DrawFontSizePart(EditorInstance* instance, const DRAWITEMSTRUCT* d) {
  RECT r = d->rcItem;
  const int dpi = GetDeviceCaps(d->hDC, LOGPIXELSY);
  // The mark is half as high as it is wide: at 96 dpi it is 8 by 4, and in a part from 0 to 20 its
  // top is (0 + 20 - 4) / 2 = 8.
  const int glyph = dpi >= 192 ? 16 : dpi >= 144 ? 12 : 8;
  // The drop-down mark: a small filled triangle pointing down.
  const int x = r.left + 2, y = (r.top + r.bottom - glyph / 2) / 2;
  POINT tri[3] = {{x, y}, {x + glyph, y}, {x + glyph / 2, y + glyph / 2}};
  HBRUSH brush = GetSysColorBrush(COLOR_BTNTEXT);
  HGDIOBJ oldBrush = SelectObject(d->hDC, brush);
  // The null pen leaves the triangle without an outline. The old pen and brush go back before the
  // borrowed DC is returned; the system brush and the stock pen are shared objects and must not be
  // deleted.
  HGDIOBJ oldPen = SelectObject(d->hDC, GetStockObject(NULL_PEN));
  Polygon(d->hDC, tri, 3);
  SelectObject(d->hDC, oldPen);
  SelectObject(d->hDC, oldBrush);
  r.left = x + glyph + 2;
  char text[16];
  FontSizeText(instance->fontSet.pointSize * 10 + instance->fontSet.pointTenths, text, sizeof text);
  SetBkMode(d->hDC, TRANSPARENT);
  DrawTextA(d->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Builds a flat menu from the first command table, up to the entry whose command is 0, and runs
// the chosen command. Submenu entries are passed over, because no nested menu is built here.
void ShowEncodingMenu(EditorInstance* instance, POINT screen) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const TarnwickSharedMem* block = nullptr;
  for (const CommandNameEntry* e = CommandMenuTable[0].entries; e && e->command; ++e) {
    if (e->command == COMMAND_MENU_SEPARATOR) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    if (e->command == COMMAND_MENU_SUBMENU) continue;
    AppendMenuA(menu, MF_STRING, e->command, CommandNameText(block, e->command, 0));
  }
  // TPM_RETURNCMD returns the choice instead of sending WM_COMMAND, and 0 when the menu is
  // dismissed, in which case nothing runs. The menu is destroyed before the command starts.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, instance->hwndFrame,
                                    nullptr);
  DestroyMenu(menu);
  if (chosen > 0) instance->bars->executeCommand(instance, static_cast<uint16_t>(chosen));
}

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOf(window);
  // The instance pointer is stored after CreateWindowExW returns, so the messages sent during
  // creation take this way out.
  if (!instance) return DefWindowProcW(window, message, wParam, lParam);
  StatusBarState* bar = &instance->statusBar;
  switch (message) {
    case WM_SETFOCUS:
      if (instance->hwndClient) SetFocus(instance->hwndClient);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT mine, status = {};
      GetClientRect(window, &mine);
      if (bar->status) GetWindowRect(bar->status, &status);
      const int statusHeight = status.bottom - status.top;
      // The container can be higher than the control when SetStatusBarHeight has raised it. With
      // 30 and 22 pixels, the strip from 0 to 8 is filled here, as the class has no background
      // brush to do it.
      if (mine.bottom > statusHeight) {
        RECT strip = {0, 0, bar->compactWidth ? bar->compactWidth : mine.right, mine.bottom - statusHeight};
        FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Both tests are needed: PartOfKind gives a part number even for a hidden kind, and a
      // message in that part must still be drawn as pieces.
      if (static_cast<int>(d->itemID) == PartOfKind(instance, SBI_FONT_SIZE) && KindShown(instance, SBI_FONT_SIZE))
        DrawFontSizePart(instance, d);
      else
        DrawMessagePieces(d);
      return 1;
    }
    case WM_NOTIFY: {
      const auto* head = reinterpret_cast<const NMHDR*>(lParam);
      if (head->hwndFrom == bar->status && head->code == NM_CLICK) {
        const auto* mouse = reinterpret_cast<const NMMOUSE*>(lParam);
        // Copied because the click is given in the control's coordinates, while the menu it may
        // open wants screen coordinates.
        POINT screen = mouse->pt;
        ClientToScreen(bar->status, &screen);
        StatusBarClick(instance, static_cast<int>(mouse->dwItemSpec), screen);
        return 1;
      }
      return 0;
    }
    case WM_CONTEXTMENU:
      BarContextMenu(instance, BAR_MENU_STATUS_BAR, 0, nullptr, 0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The widths of the items shown in the bar's layout, and the compact bar's width from them.
void MeasureStatusItems(EditorInstance* instance) {
  StatusBarState* bar = &instance->statusBar;
  int borders[3] = {};
  SendMessageW(bar->status, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  // borders[1] is the side border and borders[2] the gap between parts. With 2 and 2 the margin is
  // 8, so a 40 pixel sample gives a width of 48, or 60 for the font size item.
  const int margin = 2 * (borders[1] + borders[2]);
  HDC dc = GetDC(bar->status);
  // The sample must be measured in the control's own font; a fresh DC holds the system font, whose
  // widths differ.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bar->status, WM_GETFONT, 0, 0)));
  for (int kind = 0; kind < SBI_KINDS; ++kind) {
    // Set to 0 before the tests, so an item switched off since the last measuring gives up its
    // room.
    bar->widths[kind] = 0;
    const char* sample = StatusBarItemSample(kind);
    if (!sample || !KindShown(instance, kind)) continue;
    SIZE size = {};
    GetTextExtentPoint32A(dc, sample, static_cast<int>(strlen(sample)), &size);
    bar->widths[kind] = margin + size.cx + (kind == SBI_FONT_SIZE ? kFontItemExtra : 0);
  }
  SelectObject(dc, old);
  ReleaseDC(bar->status, dc);

  RECT r;
  GetWindowRect(bar->status, &r);
  // Measured again on a bar that stands, its own height counts, not the docked line's.
  const int h = bar->minHeight > 0 ? bar->minHeight : r.bottom - r.top;
  bar->gripWidth = h + 2;
  if (bar->compact) {
    // Starts with the grip's room and adds the shown items, leaving out the first part. With h 22
    // and items of 48 and 60 the compact bar is 24 + 48 + 60 = 132 wide.
    int width = h + 2;
    for (int part = 1; part < SBI_KINDS; ++part) {
      const int kind = KindOfPart(instance, part);
      if (kind > 0) width += bar->widths[kind];
    }
    bar->compactWidth = width;
    // The compact bar reports a width and no height, the full-width bar a height and no width, so
    // one of the two extents is 0.
    bar->extents[0] = width;
    bar->extents[1] = 0;
  } else {
    bar->compactWidth = 0;
    bar->extents[0] = 0;
    bar->extents[1] = h;
  }
  // Set at the first measuring after StatusBarCreate has zeroed it. Later calls leave a height
  // raised by SetStatusBarHeight as it is.
  if (bar->minHeight <= 0) bar->height = bar->minHeight = h;
}

}  // namespace

int RegisterStatusBarClass(HINSTANCE module) {
  WNDCLASSW wc = {};
  wc.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  wc.lpfnWndProc = StatusBarWndProc;
  wc.hInstance = module;
  wc.lpszClassName = L"TW32STATUSBAR";
  // A class that is registered already counts as success, so the call may be repeated.
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Returns 0 both when the settings hide the bar and when a window can't be made. Sizes are zeroed
// before the first return, so a bar that isn't there claims no room.
int StatusBarCreate(EditorInstance* instance, HWND parent) {
  StatusBarState* bar = &instance->statusBar;
  bar->owner = instance;
  bar->height = bar->minHeight = bar->compactWidth = 0;
  bar->extents[0] = bar->extents[1] = 0;
  if (!IsStatusBarShown(&instance->config, instance->client.webBrowseLayout)) return 0;
  DestroyStatusBar(instance);
  HINSTANCE module = GetModuleHandleW(nullptr);
  bar->container = CreateWindowExW(0, L"TW32STATUSBAR", L"", kContainerStyle, 0, 0, 1000, 1, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(STATUS_BAR_ID)), module, nullptr);
  if (!bar->container) return 0;
  // Must come before the control is subclassed, because StatusSubclass looks up the instance
  // through this window.
  SetWindowLongPtrW(bar->container, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
  bar->status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", kStatusStyle, 0, 0, 0, 0, bar->container, nullptr, module,
                                nullptr);
  if (!bar->status) {
    DestroyStatusBar(instance);
    return 0;
  }
  bar->statusProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(bar->status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusSubclass)));
  // Must be settled before measuring: KindShown picks its layout bit from compact, and so decides
  // which items get a width.
  bar->compact = WantCompact(instance) ? 1 : 0;
  if (!Env(instance).XPStyle || bar->compact) if (g_ThemeApi.setWindowTheme) g_ThemeApi.setWindowTheme(bar->status, L"", L"");

  MeasureStatusItems(instance);
  LayoutStatusBarParts(instance);
  ShowWindow(bar->container, SW_SHOWNA);
  return 1;
}

void DestroyStatusBar(EditorInstance* instance) {
  StatusBarState* bar = &instance->statusBar;
  CloseFontSizePopup();
  // Destroying the container takes the status control with it. statusProc is cleared afterwards,
  // so the control's last messages still reach its original procedure.
  if (bar->container) DestroyWindow(bar->container);
  bar->container = bar->status = nullptr;
  bar->statusProc = nullptr;
  bar->height = bar->minHeight = bar->compactWidth = 0;
  bar->extents[0] = bar->extents[1] = 0;
}

// Brings the bar in line with the settings and returns 1 if one stands afterwards. A change
// between compact and full width rebuilds it through StatusBarCreate; otherwise the windows are
// kept and measured again, and the new widths take effect at the next LayoutStatusBarParts.
int SyncStatusBar(EditorInstance* instance) {
  StatusBarState* bar = &instance->statusBar;
  const bool shown = instance->hwndFrame && !instance->client.standbyWithoutBars && !instance->client.specialWindow &&
                     IsStatusBarShown(&instance->config, instance->client.webBrowseLayout);
  if (!shown) {
    if (bar->container) DestroyStatusBar(instance);
    return 0;
  }
  if (bar->container && (bar->compact != 0) == WantCompact(instance)) {
    // The items shown may have changed (the bar's menu, the settings dialog): a width
    // measured for a kind not shown before is 0 and the item would get no room.
    MeasureStatusItems(instance);
    return 1;
  }
  return StatusBarCreate(instance, instance->hwndFrame);
}

void LayoutStatusBarParts(EditorInstance* instance) {
  StatusBarState* bar = &instance->statusBar;
  if (!bar->status || !instance->hwndFrame) return;
  RECT client;
  GetClientRect(instance->hwndFrame, &client);
  client.bottom -= instance->dock.slackBelow;  // full screen: above the part left empty
  const int width = client.right - client.left;
  if (bar->compact) {
    // The compact bar sits at the right edge and is cut to the frame: in a frame 1000 wide a 300
    // pixel bar starts at 700.
    const int w = bar->compactWidth < width ? bar->compactWidth : width;
    MoveWindow(bar->container, client.right - w, client.bottom - bar->height, w, bar->height, TRUE);
  } else {
    MoveWindow(bar->container, 0, client.bottom - bar->height, width, bar->height, TRUE);
  }
  RECT inner;
  GetClientRect(bar->container, &inner);
  MoveWindow(bar->status, 0, 0, inner.right, bar->height, TRUE);
  // On WM_SIZE a status bar control fits itself to its parent, so its client rectangle is read
  // after this.
  SendMessageW(bar->status, WM_SIZE, 0, 0);
  RECT status;
  GetClientRect(bar->status, &status);
  int edges[STATUS_BAR_PART_COUNT];
  edges[17] = status.right;
  edges[16] = status.right - bar->gripWidth;
  // Edges are worked out from the right, each part's left edge being the right edge of the one
  // before. With a right side of 1000 and a grip of 24, edges[16] is 976, and a 50 pixel item in
  // part 16 puts edges[15] at 926. Hidden items have width 0 and collapse.
  for (int part = 16; part >= 1; --part) {
    const int kind = KindOfPart(instance, part);
    edges[part - 1] = edges[part] - (kind >= 0 ? bar->widths[kind] : 0);
  }
  // The message part takes what is left; one moved away from the first place has no width.
  SendMessageW(bar->status, SB_SETPARTS, STATUS_BAR_PART_COUNT, reinterpret_cast<LPARAM>(edges));
  StatusBarUpdate(instance);
}

void SetStatusBarHeight(EditorInstance* instance, int height) {
  StatusBarState* bar = &instance->statusBar;
  // minHeight is the floor: with 22, a request for 18 gives 22 and one for 30 gives 30.
  bar->height = height > bar->minHeight ? height : bar->minHeight;
  LayoutStatusBarParts(instance);
}

int StatusBarPartOfKind(EditorInstance* instance, int kind) {
  if (!instance->statusBar.status || !KindShown(instance, kind)) return -1;
  return PartOfKind(instance, kind);
}

// Writes one item afresh. The result is 0 only when a character count has to be asked again;
// hidden and unknown kinds return 1, so callers may pass any kind without a test.
int StatusBarUpdateItem(EditorInstance* instance, int kind) {
  if (!instance->statusBar.status || !KindShown(instance, kind)) return 1;
  switch (kind) {
    case SBI_ENCODING: {
      const EncodingKindInfo* info = EncodingKindInfoOf(EncodingKindShown(instance));
      WritePart(instance, kind, info && info->name ? info->name : "");
      return 1;
    }
    case SBI_RETURN_CODE:
      WritePart(instance, kind, LineEndText(instance->edit.encodeByte));
      return 1;
    case SBI_BOM:
      WritePart(instance, kind, BomText(instance->edit.encodeByte & 0x3F, instance->edit.bom));
      return 1;
    case SBI_READ_ONLY:
      // A document the line limit cut short is read-only for that reason.
      WritePart(instance, kind, instance->document.linesNotLoaded ? "Line limit" : instance->edit.readOnly ? "Read only" : "");
      return 1;
    case SBI_BROWSE:
      WritePart(instance, kind, instance->client.browseMode ? "Browse" : "");
      return 1;
    case SBI_TATEGAKI:
      WritePart(instance, kind, ViewIsVertical(&instance->view) ? "Tategaki" : "Yokogaki");
      return 1;
    case SBI_DANGUMI: {
      char out[24];
      DangumiText(instance->view.geometry.textColumns, out, sizeof out);
      WritePart(instance, kind, out);
      return 1;
    }
    case SBI_LINES:
      UpdateLines(instance);
      return 1;
    case SBI_FILE_CHARS:
      return UpdateFileChars(instance);
    case SBI_SELECTION_CHARS:
    case SBI_SELECTION_LINES:
      return UpdateSelectionSizes(instance);
    case SBI_CAPS_LOCK:
      // The low bit of GetKeyState is the lock's on or off state; the high bit would tell whether
      // the key is held down.
      WritePart(instance, kind, (GetKeyState(VK_CAPITAL) & 1) ? "Caps" : "");
      return 1;
    case SBI_CARET_POSITION:
      UpdateCaretPosition(instance);
      return 1;
    case SBI_CHAR_CODE:
      UpdateCharCode(instance);
      return 1;
    case SBI_INSERT_MODE:
      WritePart(instance, kind, instance->nOverwriteMode ? "Overwrite" : "Insert");
      return 1;
    case SBI_FONT_SIZE:
      UpdateFontSize(instance);
      return 1;
    default:
      return 1;
  }
}

void StatusBarUpdate(EditorInstance* instance) {
  StatusBarState* bar = &instance->statusBar;
  if (!bar->status) return;
  static const int kOrder[] = {SBI_ENCODING, SBI_RETURN_CODE, SBI_BOM,          SBI_READ_ONLY,        SBI_BROWSE,
                               SBI_INSERT_MODE, SBI_TATEGAKI, SBI_DANGUMI,      SBI_LINES,            SBI_CAPS_LOCK,
                               SBI_CARET_POSITION, SBI_CHAR_CODE, SBI_FONT_SIZE};
  for (int kind : kOrder) StatusBarUpdateItem(instance, kind);
  // The character counts come last because they can be interrupted. Bit 2 stands for the file
  // count and bit 1 for the selection, so 3 means both are due; the timer is started if either is.
  int pending = 0;
  if (!StatusBarUpdateItem(instance, SBI_FILE_CHARS)) pending |= 2;
  if (!StatusBarUpdateItem(instance, SBI_SELECTION_CHARS)) pending |= 1;
  bar->pendingCounts = pending;
  if (pending) StartEditorTimer(instance, TIMER_STATUS_BAR, kCountRetryMs);
}

void StatusBarCaretUpdate(EditorInstance* instance) {
  if (!instance->statusBar.status) return;
  static const int kKinds[] = {SBI_CARET_POSITION, SBI_CHAR_CODE, SBI_INSERT_MODE, SBI_LINES, SBI_CAPS_LOCK,
                               SBI_READ_ONLY, SBI_ENCODING, SBI_RETURN_CODE, SBI_BOM};
  for (int kind : kKinds) StatusBarUpdateItem(instance, kind);
  if (!StatusBarUpdateItem(instance, SBI_SELECTION_CHARS)) {
    // Added with "or", unlike the plain assignment in StatusBarUpdate, so a file count still due
    // is not forgotten. This path leaves the file count out, as it would go through the whole text
    // at each caret move.
    instance->statusBar.pendingCounts |= 1;
    StartEditorTimer(instance, TIMER_STATUS_BAR, kCountRetryMs);
  }
}

// Writes the message part. Owner-drawn text is passed as a bare pointer and must be laid out as
// DrawMessagePieces reads it and outlive its display; plain text is compared with what is shown,
// and an equal one is not written, which saves a repaint.
void SetStatusText(EditorInstance* instance, const char* text, int ownerDrawn) {
  StatusBarState* bar = &instance->statusBar;
  if (bar->suppressed || !bar->status) return;
  if (!text) text = "";
  const WPARAM part = static_cast<WPARAM>(PartOfKind(instance, SBI_MESSAGE));
  if (ownerDrawn) {
    SendMessageW(bar->status, SB_SETTEXTW, part | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(text));
    bar->ownerDrawnText = 1;
    return;
  }
  // After an owner-drawn message the control holds a pointer instead of text, so there is nothing
  // to compare.
  if (!bar->ownerDrawnText) {
    const LRESULT length = SendMessageA(bar->status, SB_GETTEXTLENGTHA, part, 0);
    // The low word of the reply is the length, the high word the drawing type. Four bytes are
    // allowed for each character: length 10 gives 4 * 11 + 4 = 48. If the allocation fails, the
    // text is simply written without comparing.
    char* shown = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 4 * (LOWORD(length) + 1) + 4));
    if (shown) {
      shown[0] = 0;
      SendMessageA(bar->status, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(shown));
      const bool same = strcmp(shown, text) == 0;
      TW_FREE(shown);
      if (same) return;
    }
  }
  bar->ownerDrawnText = 0;
  StatusBarSetTextU(bar->status, part, text);
}

// messageState is 0 with no message, 2 with a plain one and 3 with a search summary. Text shows a
// message and starts its timer; null ends it, stops the timer and, in state 3, also frees the pane
// text.
void ShowStatusMessage(EditorInstance* instance, const char* text) {
  StatusBarState* bar = &instance->statusBar;
  if (bar->suppressed) return;
  if (text) {
    bar->messageState = 2;
    SetStatusText(instance, text, 0);
    StartEditorTimer(instance, TIMER_STATUS_MESSAGE, kMessageMs);
    return;
  }
  if (bar->messageState == 3) SetPaneStatusText(instance, nullptr, 0);
  bar->messageState = 0;
  SetStatusText(instance, "", 0);
  StopEditorTimer(instance, TIMER_STATUS_MESSAGE);
}

void ShowGrepSummary(EditorInstance* instance, const char* text) {
  // The old pane text goes first, so a caller with a new one must set it after this call, or it is
  // freed here.
  SetPaneStatusText(instance, nullptr, 0);
  ShowStatusMessage(instance, text);
  if (text && instance->statusBar.messageState == 2) instance->statusBar.messageState = 3;
}

int SetPaneStatusText(EditorInstance* instance, const char* text, size_t bytes) {
  StatusBarState* bar = &instance->statusBar;
  // The old copy is freed before the new text is read, so text must not point into paneStatusText.
  // On a failed allocation the result is 0 and no pane text is left.
  bar->paneStatusText = static_cast<char*>(TW_FREE(bar->paneStatusText));
  if (!text || !bytes || !text[0]) return 1;
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, bytes + 1));
  if (!copy) return 0;
  memcpy(copy, text, bytes);
  // The terminator is added here, so the source needs bytes readable bytes but no closing zero.
  copy[bytes] = 0;
  bar->paneStatusText = copy;
  return 1;
}

const char* PaneStatusText(EditorInstance* instance) {
  const StatusBarState* bar = &instance->statusBar;
  // Gives the text out in state 3 alone: a plain message shown later hides it without freeing it.
  // The pointer holds until the next SetPaneStatusText.
  return bar->messageState == 3 ? bar->paneStatusText : nullptr;
}

void StatusBarClick(EditorInstance* instance, int part, POINT screen) {
  StatusBarState* bar = &instance->statusBar;
  // The flag sits in the message part's byte but turns off clicks on the whole bar.
  if (Env(instance).StatusBarOptions[SBI_MESSAGE] & kClicksOff) return;
  // A click anywhere on the bar ends the font-size popup first.
  CloseFontSizePopup();
  const int kind = KindOfPart(instance, part);
  if (kind < 0) return;
  // Stays set while the menu or command below runs, so each case has to end in break and reach the
  // reset; an early return would leave it set.
  bar->clickHandling = 1;
  switch (kind) {
    case SBI_MESSAGE:
      if (bar->messageState == 3) instance->bars->showLastGrepStatus(instance);
      break;
    case SBI_ENCODING:
    case SBI_RETURN_CODE:
    case SBI_BOM:
      ShowEncodingMenu(instance, screen);
      break;
    case SBI_INSERT_MODE:
      instance->bars->executeCommand(instance, CMD_INSERT_OVERWRITE);
      break;
    case SBI_TATEGAKI:
      instance->bars->executeCommand(instance, CMD_TATEGAKI);
      break;
    case SBI_DANGUMI:
      instance->bars->executeCommand(instance, CMD_MULTI_COLUMN);
      break;
    case SBI_CARET_POSITION:
      instance->bars->executeCommand(instance, CMD_JUMP_TO_LINE);
      break;
    case SBI_CHAR_CODE:
      instance->bars->executeCommand(instance, CMD_SHOW_CHARACTER_CODE);
      break;
    case SBI_FILE_CHARS:
      // The selection is dropped first, so the count command runs without one; the selection part
      // below runs the same command and needs one.
      instance->bars->cancelSelection(instance);
      instance->bars->executeCommand(instance, CMD_COUNT_CHARACTERS);
      break;
    case SBI_SELECTION_CHARS:
      if (instance->edit.selection) instance->bars->executeCommand(instance, CMD_COUNT_CHARACTERS);
      break;
    case SBI_FONT_SIZE: {
      // The click that closed the popup does not open it again.
      MSG closed;
      // A waiting WMX_FONT_POPUP_CLOSED shows that the popup was open until now. PM_REMOVE takes
      // it out of the queue, so the next click finds none and opens the popup.
      if (!bar->container ||
          !PeekMessageW(&closed, bar->container, WMX_FONT_POPUP_CLOSED, WMX_FONT_POPUP_CLOSED, PM_REMOVE))
        OpenFontSizePopup(instance);
      break;
    }
    default:
      break;
  }
  bar->clickHandling = 0;
}


// Gathers what CaretCodeText needs about the caret's row. Returns 0 with f untouched when there
// are no rows or the caret's row lies past the last one.
int CaretCodeFactsOf(EditorInstance* instance, CaretCodeFacts* f) {
  TextView* v = &instance->caret;
  if (!v->text || !v->text->store || !v->text->store->rows) return 0;
  TextPageStore* store = v->text->store;
  const uint32_t row = v->nRow;
  if (row > store->lastRow) return 0;
  // The row's page may not be in memory; it has to be brought in before its bytes, length and
  // flags are read below.
  if (!(store->rows[row].flags & ROW_RESIDENT)) EnsureLinePage(store, row);
  f->bytes = RowBytes(store, row);
  f->length = static_cast<int32_t>(RowLength(&store->rows[row]));
  f->lastRow = row == store->lastRow;
  // The last row carries the end mark "[EOF]", which is no character of the document.
  if (f->lastRow) f->length = f->length >= 5 ? f->length - 5 : f->length;
  f->column = v->nCol;
  f->rowFlags = store->rows[row].flags;
  f->unicodeDocument = IsUnicodeEncodingKind(instance->edit.encodeByte & 0x3F);
  f->codePage = instance->config.live.further.ActiveCodePage ? instance->config.live.further.ActiveCodePage : CP_ACP;
  f->encodeByte = instance->edit.encodeByte;
  return 1;
}
