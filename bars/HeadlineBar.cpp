/*
 * Draws and runs two small child windows: the headline bar across the top of the frame's area, and
 * the pane toggle that switches the bar and the outline pane. For the bar, HeadlineFactsOf gathers
 * the window's state, PlaceSections turns it into rectangles, and painting, hit testing and
 * tooltips work from those same rectangles. A button press only records a hit code and takes the
 * capture; the release acts, through RunPressed, if it lands on the same code. LayoutHeadlineBar
 * makes, moves or destroys the bar. Pressed codes, tips and the back buffer are process-wide,
 * while the window handles and the bar's font belong to the instance.
 */
#include "bars/HeadlineBar.h"
#include "platform/CommandSend.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "shell/ProgramHost.h"
#include "shell/DialogFont.h"
#include "draw/FontSet.h"
#include "platform/ShellServices.h"
#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "platform/WindowUtil.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "platform/InternalText.h"
#include "search/ColorMarking.h"
#include "search/SearchCommands.h"
#include "search/SearchHost.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "text/MarkerWalk.h"
#include "text/TextStore.h"
#include "bars/BarMenu.h"
#include "config/SettingsStore.h"
#include "lists/Clist.h"
#include "platform/WindowUtil.h"
#include "shell/TabGroups.h"

namespace {

constexpr int kTextInset = 4;        // px before the state text and between it and the headline
constexpr int kHeightPadding = 6;    // px the bar is higher than its font
// Menu ids of ShowOutlineMenu, which come back from TrackPopupMenu as the chosen item.
// kExpandAtShow is also passed on as the command number to outlinePaneCommand, so its value is
// more than a local label.
constexpr UINT kOutlinePane = 7194, kHeadlineItem = 7195, kExpandAtShow = 7197, kOutlineConfig = 7196;
constexpr UINT kRangeIn = 7302, kRangeOut = 7303, kRangeConfig = 7305;
// Pages of the file-type configuration dialog the two "Config of ..." items open at.
constexpr int kOutlineConfigPage = 10, kRangeEditConfigPage = 12;
// Ids of the outline mode items. They are added greyed, so they only show the current mode, which
// CurrentOutlineModeItem picks.
constexpr UINT kModeFunctionList = 7122, kModeHighlightList = 7124, kModeTree = 7152, kModeTreeGrouping = 7153;

// One bar per process: the static class's procedure, the pressed code and the back buffer.
WNDPROC g_staticProc = nullptr;
// Hit code of the button held down, set together with the capture and reset on release or when the
// capture is lost. While it is set, mouse moves repaint the bar instead of starting a tip.
int g_pressed = HEADLINE_NONE;
HBITMAP g_backBuffer = nullptr;
// Client size the back buffer was made for; Paint makes a new one when either differs.
int g_backWidth = 0, g_backHeight = 0;

// The bar's tooltip, made on a mouse move over a button while the frame is in front and
// torn down on every resize; after it popped it is made again with fresh rectangles on
// the next move (not inside its own notification, which the control still works in).
HWND g_tip = nullptr;
bool g_tipPopped = false;

// Each marking's own up and down buttons (the marker menus switch them).
bool g_upDown = false;
// A press on a marking's label right after that label's menu closed is the click that
// closed it: it opens no menu again.
constexpr DWORD kMenuCloseGuardMs = 300;
// When a label's menu closed and which label it was, written by ShowMarkerMenu and used up by the
// next press on that label.
DWORD g_menuClosedTick = 0;
int g_menuClosedCode = HEADLINE_NONE;

// Division rounded to the nearest whole number for values that are not negative: 9 by 4 gives 22 /
// 8 = 2, and 10 by 4 gives 24 / 8 = 3. A divisor of zero or less gives 0, which covers a file
// whose size could not be read.
int64_t RoundedQuotient(int64_t a, int64_t b) { return b > 0 ? (2 * a + b) / (2 * b) : 0; }

// Reads back what SubclassStatic stored in the window; the result is null for a window that has
// not been through it.
EditorInstance* InstanceOf(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Both windows are "static" children whose procedure is replaced; the class's own
// procedure is kept from the first one.
void SubclassStatic(HWND window, EditorInstance* instance, WNDPROC proc) {
  // The instance is stored before the procedure is swapped, so the new procedure finds it from its
  // first message on. Until g_staticProc is set below, the procedures fall back to DefWindowProcW.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
  WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  if (!g_staticProc) g_staticProc = old;
}

// The outline lists' font laid flat: the file type's "ClistFont" (tenths of a point and a
// face), else the window's dialog font; the stock GUI font (not owned) when neither can be
// made. Made on the first use after the bar came, so a changed file type takes effect when
// the bar is made again.
HFONT BarFont(EditorInstance* instance) {
  // The font is cached in the instance and lives until DropBarFont; callers get it to use, not to
  // delete.
  if (instance->headlineFont) return instance->headlineFont;
  const FileTypeFields& more = instance->config.live.fields.config.more;
  HFONT font = nullptr;
  if (more.ClistFontFace[0] && more.ClistFontTenths > 0) {
    const int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
    HDC dc = GetDC(nullptr);
    int proportional = 1;
    // Tenths of a point become pixels, rounded by the added 36: 90 tenths at 96 dpi give 90 * 96 /
    // 10 = 864, plus 36 is 900, and 900 / 72 is 12, passed as -12.
    font = CreateMatchingFont(&instance->fontSet, dc, more.ClistFontFace, -((more.ClistFontTenths * dpi / 10 + 36) / 72),
                              instance->fontSet.charset, 1, &proportional, 0, 0);
    if (dc) ReleaseDC(nullptr, dc);
    // The fallback font belongs to the font set. Keeping it in headlineFont would let DropBarFont
    // delete it while the font set still holds it, so it counts as no font here.
    if (font == instance->fontSet.fallbackFont) font = nullptr;
  }
  if (!font) font = CreateDialogFont(instance, 0, 0, nullptr);
  instance->headlineFont = font;
  // The stock font is returned without being stored, so DropBarFont never touches it and the next
  // call tries again to make a real font.
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Clearing the handle makes a second call harmless and sends the next BarFont call back to the
// settings. The font must not be selected in a DC at this time, which is why the users here put
// the old font back.
void DropBarFont(EditorInstance* instance) {
  if (instance->headlineFont) DeleteObject(instance->headlineFont);
  instance->headlineFont = nullptr;
}

// The bar's height follows its font.
int BarHeight(EditorInstance* instance) {
  // Measured on a screen DC because the bar may not exist yet. A font 15 pixels high gives a bar
  // of 21.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, BarFont(instance));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight + kHeightPadding;
}

// Gathers the window's states for the two questions put to the configuration: whether the bar is
// shown (WantsBar) and whether the outline buttons are active (HeadlineFactsOf). Filling them in
// one place keeps both answers based on the same states.
void StatesOf(EditorInstance* instance, OutlineWindowStates* states) {
  *states = {};
  states->rangeEdit = instance->client.rangeEditState != 0;
  states->largeFilePart = instance->document.partOfFile != 0;
  states->comparing = instance->bars->compareResultShown(instance);
  states->compareDisplayOn = instance->compare.displayOn;
}

// Whether the bar should exist now, which can differ from whether it does exist.
// InvalidateHeadlineBar compares the two, and the click handlers ask again before they act.
bool WantsBar(EditorInstance* instance) {
  OutlineWindowStates states;
  StatesOf(instance, &states);
  return IsHeadlineBarShown(&instance->config, &states) != 0;
}

// Size on disk of the document's file, read anew at each call. An empty path, a path that cannot
// be converted and a file that cannot be queried all give 0, which PartOfFileText turns into part
// 1 of 1.
int64_t DocumentFileSize(EditorInstance* instance) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  WCHAR path[MAX_PATH * 2];
  if (!instance->edit.docPath[0] ||
      !MultiByteToWideChar(CP_ACP, 0, instance->edit.docPath, -1, path, MAX_PATH * 2) ||
      !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
    return 0;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The right-end buttons of a bar of the width, each a scroll bar wide, rightmost first:
// close, next, previous, range edit.
RECT ButtonRect(int width, int height, int code) {
  // With a bar 400 wide and scroll bars 17 wide, the close button (code 4) is 1 from the right and
  // spans 383 to 400, and range edit (code 1) is 4 from the right and spans 332 to 349. The
  // formula relies on the four codes running from 1 to 4 in the order of the buttons.
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  const int fromRight = 5 - code;  // close 1, next 2, previous 3, range edit 4
  RECT r = {width - fromRight * w, 0, width - fromRight * w + w, height};
  return r;
}

// The same rectangle for a live window. A client area starts at 0, so its right and bottom are the
// width and height.
RECT ButtonRect(HWND window, int code) {
  RECT r;
  GetClientRect(window, &r);
  return ButtonRect(r.right, r.bottom, code);
}

// The text is built by PartOfFileText just as in PaintHeadlineBar, so the measured width fits what
// is drawn. The DC must already hold the bar's font. The area is the text plus 8 pixels, and the
// separator is drawn within the last 4.
void PartOfFileArea(EditorInstance* instance, HDC dc, const HeadlineFacts& f, int x, int height, RECT* out) {
  char text[96];
  PartOfFileText(f.partStart, f.partLength, f.fileSize, text, sizeof text);
  SIZE size = {};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  *out = {x, 0, x + size.cx + 2 * kTextInset, height};
  (void)instance;
}

// The small square buttons of the sections (close boxes, walk buttons).
int SmallBox(int height) { return height > 8 ? height - 6 : 2; }

UINT DocumentCodePage(EditorInstance* instance) {
  // A font set without a code page (0) is treated as 932, so the decoding below always gets a code
  // page that is not zero.
  const uint16_t cp = instance->fontSet.codePage;
  return cp ? cp : 932;
}

// Internal text of the document's code page as UTF-16; the units written.
int ToWide(UINT codePage, const char* text, WCHAR* out, int capacity) {
  int seen = 0;
  // The input is cut at capacity - 1 bytes, which leaves a unit for the terminator as long as no
  // byte decodes to more than one unit. The decoder's result is halved to count UTF-16 units, and
  // a negative count becomes an empty string.
  const int bytes = static_cast<int>(strnlen(text, static_cast<size_t>(capacity - 1)));
  const int units = DecodeInternalCp(codePage, out, text, bytes, &seen) / 2;
  out[units < 0 ? 0 : units] = 0;
  return units < 0 ? 0 : units;
}

// The markings the marker section shows: the window's find markers while the section is
// on and their markers are in the text.
FINDMARKER_LIST* ShownMarkers(EditorInstance* instance) {
  // Null means that there is no section to lay out, draw or hit, so callers test the result
  // instead of the separate conditions. An empty list also gives null.
  const SEARCH_STATE* st = instance->search;
  const CText* t = instance->view.text;
  if (!instance->headlineMarkersOn || !st || !st->markers || st->markers->count <= 0 || !st->markers->records ||
      !t || !t->markerLayersExist)
    return nullptr;
  return st->markers;
}

// The places of the sections left of the text, in the order they are drawn.
struct BarPlaces {
  RECT part;
  HeadlineCompareSection compare;
  HeadlineMarkerSection markers;
  int textLeft, textRight;
};

// Walks x from left to right, each present section starting where the one before it ended; what is
// left up to textRight belongs to the state text and headline. The DC needs the bar's font, since
// all widths are measured on it. Laying out the markers also writes the label and button
// rectangles into the marking records, so those are only as fresh as the last call.
void PlaceSections(EditorInstance* instance, HDC dc, const HeadlineFacts& f, int width, int height, BarPlaces* out) {
  *out = {};
  int x = kTextInset;
  // The four buttons at the right end are there only while the outline is active; otherwise the
  // text may run to the edge.
  out->textRight = width - (f.outlineActive ? 4 * GetSystemMetrics(SM_CXVSCROLL) : 0);
  if (f.partOfFile) {
    PartOfFileArea(instance, dc, f, x, height, &out->part);
    x = out->part.right;
  }
  if (f.compare) {
    LayOutCompareSection(dc, x, height, &out->compare);
    x = out->compare.end;
  }
  if (f.markers) {
    LayOutMarkerSection(dc, x, out->textRight, height, ShownMarkers(instance), g_upDown, DocumentCodePage(instance),
                        &out->markers);
    x = out->markers.end;
  }
  out->textLeft = x;
}

// The hit code at a point of the sections; *inMarkers tells whether it lies in the
// marker section (its right-click menu is the section's).
int SectionHit(EditorInstance* instance, const HeadlineFacts& f, const BarPlaces& places, POINT point,
               bool* inMarkers) {
  *inMarkers = false;
  // The rectangles must come from a PlaceSections call for the same facts. Absent sections are
  // skipped by their fact flags.
  if (f.partOfFile && PtInRect(&places.part, point)) return HEADLINE_PART_OF_FILE;
  if (f.compare) {
    const HeadlineCompareSection& c = places.compare;
    if (PtInRect(&c.close, point)) return HEADLINE_COMPARE_CLOSE;
    if (PtInRect(&c.previous, point)) return HEADLINE_COMPARE_PREVIOUS;
    if (PtInRect(&c.next, point)) return HEADLINE_COMPARE_NEXT;
  }
  if (f.markers) {
    const HeadlineMarkerSection& m = places.markers;
    *inMarkers = point.x >= m.start && point.x < m.end;
    if (PtInRect(&m.close, point)) return HEADLINE_MARKERS_CLOSE;
    if (PtInRect(&m.previous, point)) return HEADLINE_MARKERS_PREVIOUS;
    if (PtInRect(&m.next, point)) return HEADLINE_MARKERS_NEXT;
    const FINDMARKER_LIST* list = ShownMarkers(instance);
    // Markings that found no room have empty rectangles, which PtInRect never matches, and those
    // past m.items are not looked at. The index is added to a base code, so RunPressed can take it
    // off again.
    for (int i = 0; list && i < m.items && i < list->count; ++i) {
      const FINDMARKER_INFO& r = list->records[i];
      if (PtInRect(&r.labelRect, point)) return HEADLINE_MARKER_LABEL + i;
      if (PtInRect(&r.upRect, point)) return HEADLINE_MARKER_UP + i;
      if (PtInRect(&r.downRect, point)) return HEADLINE_MARKER_DOWN + i;
    }
  }
  return HEADLINE_NONE;
}

// The places on the bar's own DC (in the bar's font).
bool PlacesOfBar(EditorInstance* instance, const HeadlineFacts& f, BarPlaces* places) {
  // Needs the live window, as the places depend on its client size. Without a window or a DC the
  // result is false and the places are not filled.
  HWND window = instance->headlineBar;
  RECT client;
  if (!window || !GetClientRect(window, &client)) return false;
  HDC dc = GetDC(window);
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, BarFont(instance));
  PlaceSections(instance, dc, f, client.right, client.bottom, places);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return true;
}

// Tests the buttons at the right end first, so they win where a section would reach under them.
// Sections are laid out only when one is present, which spares the text measuring on a bar with a
// plain headline.
int HitTest(EditorInstance* instance, POINT point, bool* inMarkers) {
  *inMarkers = false;
  HWND window = instance->headlineBar;
  if (!window) return HEADLINE_NONE;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  if (f.outlineActive) {
    for (int code = HEADLINE_RANGE_EDIT; code <= HEADLINE_CLOSE; ++code) {
      RECT b = ButtonRect(window, code);
      if (PtInRect(&b, point)) return code;
    }
  }
  if (!f.partOfFile && !f.compare && !f.markers) return HEADLINE_NONE;
  BarPlaces places;
  if (!PlacesOfBar(instance, f, &places)) return HEADLINE_NONE;
  return SectionHit(instance, f, places, point, inMarkers);
}

// Draws into a memory bitmap and copies it over in one step. That avoids flicker, and it is why
// WM_ERASEBKGND erases nothing.
void Paint(EditorInstance* instance, HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  if (!g_backBuffer || g_backWidth != r.right || g_backHeight != r.bottom) {
    if (g_backBuffer) DeleteObject(g_backBuffer);
    // The bitmap is made from the window's DC, because a new memory DC holds a monochrome bitmap
    // and would pass that on. A bar of no width or height still gets a bitmap one pixel in size.
    g_backBuffer = CreateCompatibleBitmap(dc, r.right > 0 ? r.right : 1, r.bottom > 0 ? r.bottom : 1);
    g_backWidth = r.right;
    g_backHeight = r.bottom;
  }
  HDC back = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(back, g_backBuffer);
  PaintHeadlineBar(instance, back, r.right, r.bottom);
  BitBlt(dc, 0, 0, r.right, r.bottom, back, 0, 0, SRCCOPY);
  // The bitmap outlives this DC, so it is taken out again before the DC goes; a bitmap still
  // selected could not be deleted at the next change of size.
  SelectObject(back, oldBitmap);
  DeleteDC(back);
  EndPaint(window, &ps);
}

// The globals are cleared before the window is destroyed, so a notification sent while it goes
// down no longer matches g_tip and cannot set the popped flag again.
void DestroyTip() {
  HWND tip = g_tip;
  g_tip = nullptr;
  g_tipPopped = false;
  if (tip) DestroyWindow(tip);
}

// TTS_NOPREFIX keeps an ampersand in a tip's text from being stripped as a menu mark.
HWND NewTip(HWND owner) {
  return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

// The hit code serves as the tool's id, and the place is in the window's client coordinates. Text
// that does not fit 256 units fails to convert as a whole and leaves an empty tip text.
// TTF_SUBCLASS lets the tooltip watch the window's mouse messages itself, so none have to be
// relayed to it.
void AddTool(HWND tip, HWND window, int code, const RECT& place, const char* text) {
  WCHAR wide[256];
  if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256)) wide[0] = 0;
  TOOLINFOW info = {};
  info.cbSize = sizeof info;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = window;
  info.uId = static_cast<UINT_PTR>(code);
  info.rect = place;
  info.lpszText = wide;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// The tip is made only while the frame is in front.
bool FrameInFront(EditorInstance* instance) {
  // The foreground window is a top-level one, so it is compared with the frame's root; that also
  // works when the frame sits inside another window.
  return instance->hwndFrame && GetForegroundWindow() == GetAncestor(instance->hwndFrame, GA_ROOT);
}

void MakeTip(EditorInstance* instance, HWND window) {
  // The places are taken once, when the tip is made, so a resize has to destroy it. If the bar
  // cannot be measured the tip stays without tools.
  g_tip = NewTip(window);
  if (!g_tip) return;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  BarPlaces places;
  if (!PlacesOfBar(instance, f, &places)) return;
  // The close button has no tip.
  const struct {
    int code;
    uint16_t command;
    bool shown;
    RECT place;
  } kTools[] = {
      {HEADLINE_RANGE_EDIT, CMD_RANGE_EDIT_IN, f.outlineActive != 0, ButtonRect(window, HEADLINE_RANGE_EDIT)},
      {HEADLINE_PREVIOUS, CMD_PREVIOUS_HEADLINE, f.outlineActive != 0, ButtonRect(window, HEADLINE_PREVIOUS)},
      {HEADLINE_NEXT, CMD_NEXT_HEADLINE, f.outlineActive != 0, ButtonRect(window, HEADLINE_NEXT)},
      {HEADLINE_MARKERS_CLOSE, CMD_CLEAR_COLOR_MARKER_ALL_FOUND, f.markers != 0, places.markers.close},
      {HEADLINE_MARKERS_PREVIOUS, CMD_PREVIOUS_RESULT, f.markers != 0, places.markers.previous},
      {HEADLINE_MARKERS_NEXT, CMD_NEXT_RESULT, f.markers != 0, places.markers.next},
  };
  for (const auto& tool : kTools) {
    // A present marker section may still lack its shared walk buttons, namely when a single
    // marking has its own; their rectangles are then empty and get no tool.
    if (!tool.shown || IsRectEmpty(&tool.place)) continue;
    char text[256];
    BarCommandTip(instance, tool.command, text, sizeof text);
    AddTool(g_tip, window, tool.code, tool.place, text);
  }
}

void MouseOver(EditorInstance* instance, HWND window, POINT p) {
  // A popped tip is dropped here, on a later mouse message, and made again if the pointer is over
  // something. An existing tip is left alone, so ordinary moves cost next to nothing.
  if (g_tipPopped) DestroyTip();
  if (g_tip || !FrameInFront(instance)) return;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  // Only the outline buttons and the marker section have tips, so with neither present no tip is
  // made; the hit test, which may measure text, comes last.
  if ((!f.outlineActive && !f.markers) || HeadlineBarHitTest(instance, p) == HEADLINE_NONE) return;
  MakeTip(instance, window);
}

// Hands a command to the frame as COMMAND_QUEUED; without a frame the command is dropped.
void PostCommand(EditorInstance* instance, uint16_t command) {
  if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, command, COMMAND_QUEUED);
}

// A marking's menu under its label (index), or the section's at the pointer (-1).
void ShowMarkerMenu(EditorInstance* instance, int index) {
  HMENU menu = BuildMarkerMenu(instance, index);
  if (!menu) return;
  POINT at;
  const FINDMARKER_LIST* list = ShownMarkers(instance);
  if (index >= 0 && list && index < list->count && instance->headlineBar) {
    // Uses the label's rectangle from the last layout, turned from the bar's client coordinates
    // into screen ones. An index that no longer fits the list falls back to the pointer's
    // position.
    at = {list->records[index].labelRect.left, list->records[index].labelRect.bottom};
    ClientToScreen(instance->headlineBar, &at);
  } else {
    GetCursorPos(&at);
  }
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, instance->hwndFrame, nullptr));
  DestroyMenu(menu);
  if (index >= 0) {
    // Noted right after the menu closes and before the choice runs, so that the time a command
    // takes does not eat into the guard. Only label menus are noted, as only they open with a left
    // click.
    g_menuClosedTick = GetTickCount();
    g_menuClosedCode = HEADLINE_MARKER_LABEL + index;
  }
  // The menu ran its own message loop, so the list may have changed meanwhile; the choice checks
  // the index again. A cancelled menu gives 0, which is ignored there.
  RunMarkerMenuChoice(instance, index, chosen);
}

// Runs a button after its press and release were matched. Most buttons only queue the frame
// command that the button stands for.
void RunPressed(EditorInstance* instance, int code) {
  switch (code) {
    case HEADLINE_RANGE_EDIT:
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
      instance->bars->closeCompareDisplay(instance);
      return;
    case HEADLINE_COMPARE_PREVIOUS:
      PostCommand(instance, CMD_PREVIOUS_COMPARE);
      return;
    case HEADLINE_COMPARE_NEXT:
      PostCommand(instance, CMD_NEXT_COMPARE);
      return;
    case HEADLINE_MARKERS_CLOSE:
      // The section is switched off before the markers are cleared, so ShownMarkers already gives
      // null to anything that asks during the clearing.
      instance->headlineMarkersOn = 0;
      if (SEARCH_STATE* st = instance->bars->windowSearch(instance)) ClearColorMarkers(st);
      InvalidateHeadlineBar(instance, 0);
      return;
    case HEADLINE_MARKERS_PREVIOUS:
    case HEADLINE_MARKERS_NEXT:
      instance->bars->goColorMarker(instance, code == HEADLINE_MARKERS_NEXT, MARKER_WALK_STARTS, 0, nullptr, FOUND_ALL_LAYER);
      return;
    default:
      break;
  }
  const FINDMARKER_LIST* list = ShownMarkers(instance);
  // The tests go from the highest range down, so the codes must be ordered label, up, down, with
  // each range wide enough for its indexes. For the third marking's down button the code is
  // HEADLINE_MARKER_DOWN + 2, which gives index 2.
  if (code >= HEADLINE_MARKER_UP && list) {
    // The walk over this marking's own markers.
    const bool down = code >= HEADLINE_MARKER_DOWN;
    const int index = code - (down ? HEADLINE_MARKER_DOWN : HEADLINE_MARKER_UP);
    if (index < list->count)
      instance->bars->goColorMarker(instance, down, MARKER_WALK_STARTS | MARKER_WALK_SAME_ID, list->records[index].id, nullptr,
                    FOUND_ALL_LAYER);
  } else if (code >= HEADLINE_MARKER_LABEL && list && code - HEADLINE_MARKER_LABEL < list->count) {
    ShowMarkerMenu(instance, code - HEADLINE_MARKER_LABEL);
  }
}

LRESULT CALLBACK HeadlineBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOf(window);
  // Messages can arrive before SubclassStatic is done; without an instance or a saved class
  // procedure they get the default handling.
  if (!instance || !g_staticProc) return DefWindowProcW(window, message, wParam, lParam);
  // The casts keep the sign: with the mouse captured, a point left of or above the bar is
  // negative, and -1 would otherwise read as 65535.
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT:
      Paint(instance, window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    // A plain static control answers HTTRANSPARENT, which would send the mouse to the window
    // beneath. HTCLIENT is what makes the clicks and moves below arrive at all.
    case WM_NCHITTEST:
      return HTCLIENT;
    // The bar never keeps the keyboard; focus goes back to the text window.
    case WM_SETFOCUS:
      if (instance->hwndClient) SetFocus(instance->hwndClient);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The state may have changed since the bar was laid out. If it is no longer wanted the click
      // only brings the layout up to date, and the handler returns at once because the bar may be
      // gone by then.
      if (!WantsBar(instance)) {
        instance->bars->relayoutClient(instance, 0);
        return 0;
      }
      const int code = HeadlineBarHitTest(instance, p);
      // Acts on the press itself, with neither a pressed code nor the capture, unlike the buttons
      // below.
      if (code == HEADLINE_PART_OF_FILE) {
        instance->program->changeFilePartRange(instance);
        return 0;
      }
      // Must come before the menu check, since g_menuClosedCode is also HEADLINE_NONE while no
      // menu was closed.
      if (code == HEADLINE_NONE) return 0;
      if (code == g_menuClosedCode) {
        // A menu closed at tick 1000 swallows a press at 1200 but not one at 1400. The unsigned
        // difference stays right when the tick count wraps. The noted code is used up either way,
        // so a second quick press opens the menu.
        const bool justClosed = GetTickCount() - g_menuClosedTick < kMenuCloseGuardMs;
        g_menuClosedCode = HEADLINE_NONE;
        if (justClosed) return 0;
      }
      g_pressed = code;
      // With the capture the release arrives even when the pointer has left the bar, so a press
      // always ends.
      SetCapture(window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Repaints during a press, so that the button comes up when the pointer slides off it and
      // goes down again when it returns.
      if (g_pressed) InvalidateRect(window, nullptr, FALSE);
      else MouseOver(instance, window, p);
      return 0;
    case WM_NOTIFY: {
      const auto* head = reinterpret_cast<const NMHDR*>(lParam);
      if (g_tip && head->hwndFrom == g_tip && head->code == TTN_POP) g_tipPopped = true;
      return 0;
    }
    case WM_SIZE:
      DestroyTip();
      break;
    case WM_DESTROY:
      DestroyTip();
      // The frame going takes the bar with it: its font goes too.
      if (instance->headlineBar == window) DropBarFont(instance);
      break;
    case WM_LBUTTONUP: {
      // The code is saved first because ReleaseCapture sends WM_CAPTURECHANGED at once, and that
      // handler resets g_pressed. RunPressed comes last, as it may open a menu or change the
      // layout.
      const int code = g_pressed;
      if (GetCapture() == window) ReleaseCapture();
      g_pressed = HEADLINE_NONE;
      InvalidateRect(window, nullptr, FALSE);
      if (code && HeadlineBarHitTest(instance, p) == code) RunPressed(instance, code);
      return 0;
    }
    // Losing the capture to another window cancels the press without running anything.
    case WM_CAPTURECHANGED:
      g_pressed = HEADLINE_NONE;
      return 0;
    // One right click has three outcomes: the range dialog on the part-of-file text, the section's
    // menu anywhere within the marker section, and otherwise the outline menu. The close button
    // gets its plain outline form, everything else the range-edit form.
    case WM_RBUTTONUP: {
      if (!WantsBar(instance)) {
        instance->bars->relayoutClient(instance, 0);
        return 0;
      }
      bool inMarkers = false;
      const int code = HitTest(instance, p, &inMarkers);
      if (code == HEADLINE_PART_OF_FILE) instance->program->changeFilePartRange(instance);
      else if (inMarkers) ShowMarkerMenu(instance, -1);
      else ShowOutlineMenu(instance, nullptr, code != HEADLINE_CLOSE, 1);
      return 0;
    }
    default:
      break;
  }
  return CallWindowProcW(g_staticProc, window, message, wParam, lParam);
}


// --- the pane toggle -------------------------------------------------------------------------

int g_togglePressed = PANE_TOGGLE_NONE;
// The toggle's tip and its popped flag follow the same rules as those of the bar, kept apart so
// that both windows can have a tip.
HWND g_toggleTip = nullptr;
bool g_toggleTipPopped = false;

void DestroyToggleTip() {
  HWND tip = g_toggleTip;
  g_toggleTip = nullptr;
  g_toggleTipPopped = false;
  if (tip) DestroyWindow(tip);
}

// Only bit 0 of OutlineBar is the bar's switch, so the other bits must not count as on.
bool HeadlineSettingOn(EditorInstance* instance) { return (instance->config.live.fields.config.OutlineBar & 1) != 0; }
bool OutlinePaneSettingOn(EditorInstance* instance) { return instance->config.live.fields.config.Outline != 0; }

// While either is on the window is one button (for the other one); else the upper half
// switches the headline bar and the lower half the outline pane.
bool OneButton(EditorInstance* instance) { return HeadlineSettingOn(instance) || OutlinePaneSettingOn(instance); }

RECT ToggleButtonRect(EditorInstance* instance, HWND toggle, int code) {
  RECT r;
  GetClientRect(toggle, &r);
  if (OneButton(instance)) return r;
  // Of a toggle 21 high the upper half is 0 to 10 and the lower 10 to 21. ToggleHit splits at the
  // same height, so drawing and clicking agree.
  const int half = r.bottom / 2;
  if (code == PANE_TOGGLE_HEADLINE) r.bottom = half;
  else r.top = half;
  return r;
}

int ToggleHit(EditorInstance* instance, HWND toggle, POINT point) {
  RECT r;
  GetClientRect(toggle, &r);
  if (!PtInRect(&r, point)) return PANE_TOGGLE_NONE;
  if (OneButton(instance)) return HeadlineSettingOn(instance) ? PANE_TOGGLE_OUTLINE : PANE_TOGGLE_HEADLINE;
  return point.y < r.bottom / 2 ? PANE_TOGGLE_HEADLINE : PANE_TOGGLE_OUTLINE;
}

// The glyphs: a strip across for the headline bar, a strip down the left for the pane.
void DrawToggleGlyph(HDC dc, RECT r, int code, bool down) {
  // A pressed glyph moves a pixel right and down along with the pushed button face.
  if (down) OffsetRect(&r, 1, 1);
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  RECT mark = code == PANE_TOGGLE_HEADLINE ? RECT{r.left + 3, midY - 1, r.right - 3, midY + 1}
                                           : RECT{midX - 3, r.top + 2, midX - 1, r.bottom - 2};
  FillRect(dc, &mark, GetSysColorBrush(COLOR_BTNTEXT));
}

// Each switch that is off gets a tool over its own part of the toggle. The rectangles and the
// choice of tools hold for as long as the tip lives.
void ToggleMouseOver(EditorInstance* instance, HWND toggle) {
  if (g_toggleTipPopped) DestroyToggleTip();
  if (g_toggleTip || !FrameInFront(instance)) return;
  g_toggleTip = NewTip(toggle);
  if (!g_toggleTip) return;
  if (!HeadlineSettingOn(instance))
    AddTool(g_toggleTip, toggle, PANE_TOGGLE_HEADLINE, ToggleButtonRect(instance, toggle, PANE_TOGGLE_HEADLINE),
            "Headline bar");
  if (!OutlinePaneSettingOn(instance))
    AddTool(g_toggleTip, toggle, PANE_TOGGLE_OUTLINE, ToggleButtonRect(instance, toggle, PANE_TOGGLE_OUTLINE),
            "Outline pane");
}

LRESULT CALLBACK PaneToggleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOf(window);
  if (!instance || !g_staticProc) return DefWindowProcW(window, message, wParam, lParam);
  const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintPaneToggle(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int code = ToggleHit(instance, window, p);
      if (code == PANE_TOGGLE_NONE) return 0;
      g_togglePressed = code;
      SetCapture(window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (g_togglePressed) InvalidateRect(window, nullptr, FALSE);
      else ToggleMouseOver(instance, window);
      return 0;
    case WM_LBUTTONUP: {
      // As in the bar, the code is read before the capture is released, since losing the capture
      // resets it. The release must hit the same part as the press for the command to be queued.
      const int code = g_togglePressed;
      if (GetCapture() == window) ReleaseCapture();
      g_togglePressed = PANE_TOGGLE_NONE;
      InvalidateRect(window, nullptr, FALSE);
      if (code && ToggleHit(instance, window, p) == code)
        PostCommand(instance, code == PANE_TOGGLE_HEADLINE ? CMD_HEADLINE_BAR : CMD_OUTLINE_PANE);
      return 0;
    }
    // Also repaints, so that a press cut short does not leave the button drawn pushed.
    case WM_CAPTURECHANGED:
      g_togglePressed = PANE_TOGGLE_NONE;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_RBUTTONUP: {
      // The outline form of the menu, its default the item of the button's own switch.
      const int code = ToggleHit(instance, window, p);
      if (code) ShowOutlineMenu(instance, window, 0, code == PANE_TOGGLE_HEADLINE ? 1 : 0);
      return 0;
    }
    case WM_NOTIFY: {
      const auto* head = reinterpret_cast<const NMHDR*>(lParam);
      if (g_toggleTip && head->hwndFrom == g_toggleTip && head->code == TTN_POP) g_toggleTipPopped = true;
      return 0;
    }
    case WM_SIZE:
    case WM_DESTROY:
      DestroyToggleTip();
      break;
    default:
      break;
  }
  return CallWindowProcW(g_staticProc, window, message, wParam, lParam);
}

void Item(HMENU menu, UINT id, const char* text, bool checked = false, bool greyed = false) {
  AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (greyed ? MF_GRAYED : 0), id, text);
}

// The item of the mode the list flags choose (0 stands for the default flags).
UINT CurrentOutlineModeItem(uint32_t hilightList) {
  const uint32_t flags = EffectiveListFlags(hilightList);
  const uint32_t mode = flags & CL_MODE_MASK;
  if (mode == 0) return kModeHighlightList;
  if (mode == CL_FUNCTIONS) return kModeFunctionList;
  // Reached by every mode other than the highlight and function lists; the grouping flag only
  // tells the two tree forms apart.
  return flags & CL_TREE_GROUPING ? kModeTreeGrouping : kModeTree;
}

// "Detail" bit 1 of the outline settings: every window's pane shares it, so it is read
// from the store, not from this window's pane (which may not exist).
bool ExpandAtShowSetting() {
  HKEY key = OpenSettingsKey("Outline", 0);
  const DWORD detail = ReadSettingDword(key, "Detail", 0);
  if (key) CloseSettingsKey(key);
  return (detail & 2) != 0;
}

}  // namespace

// The sign carries the kind: below zero for a range edit made from a selection, above zero for
// another one. The result is never null, so callers test its first character.
const char* HeadlineStateText(const HeadlineFacts* f) {
  if (f->rangeEdit < 0) return " [In Range-edit by Selection]";
  if (f->rangeEdit > 0) return " [In Range-edit]";
  return "";
}

void PartOfFileText(int64_t offset, int64_t partLength, int64_t fileSize, char* out, int size) {
  // Both divisions round. For a file of 1000 with parts of 300 there are 2300 / 600 = 3 parts;
  // offset 600 gives 4600 / 2000 = 2, so part 3. Offset 900 would give part 4 and is held at 3.
  // With a size of 0 the text reads 1/1.
  int64_t parts = RoundedQuotient(fileSize, partLength);
  if (parts < 1) parts = 1;
  int64_t part = RoundedQuotient(offset * parts, fileSize) + 1;
  if (part > parts) part = parts;
  snprintf(out, static_cast<size_t>(size), "(Part of file %lld/%lld Offset:%lldbytes)", static_cast<long long>(part),
           static_cast<long long>(parts), static_cast<long long>(offset));
}

// Collects what layout, painting and hit testing need to know, fresh at each call. The part's
// start, length and file size are filled only while a part is open, because the size takes a query
// to the file system.
void HeadlineFactsOf(EditorInstance* instance, HeadlineFacts* f) {
  *f = {};
  f->rangeEdit = instance->client.rangeEditState;
  f->headlineSetting = (instance->config.live.fields.config.OutlineBar & 1) != 0;
  OutlineWindowStates states;
  StatesOf(instance, &states);
  f->outlineActive = IsOutlineStateActive(&instance->config, &states) != 0;
  f->partOfFile = instance->document.partOfFile != 0;
  // Both are needed: a result must be there, and its display must not have been switched off.
  f->compare = instance->bars->compareResultShown(instance) && instance->compare.displayOn;
  f->markers = ShownMarkers(instance) != nullptr;
  if (f->partOfFile) {
    f->partStart = instance->document.partStart;
    f->partLength = instance->document.partLength;
    f->fileSize = DocumentFileSize(instance);
  }
}

HFONT HeadlineBarFont(EditorInstance* instance) { return BarFont(instance); }

int HeadlineBarHitTest(EditorInstance* instance, POINT point) {
  bool inMarkers;
  return HitTest(instance, point, &inMarkers);
}

// Takes the bar's strip off the top of the area, so the caller can lay out the rest below it. The
// area is in the frame's client coordinates, as the bar is the frame's child. If the area is no
// higher than the bar, both the area and an existing window stay as they are.
void LayoutHeadlineBar(EditorInstance* instance, RECT* area) {
  if (!WantsBar(instance) || !instance->hwndFrame) {
    if (instance->headlineBar) {
      HWND bar = instance->headlineBar;
      // Cleared before the window is destroyed, so the bar's WM_DESTROY leaves the font to the
      // call below. Only a bar that goes down with its frame still finds itself named here.
      instance->headlineBar = nullptr;
      DestroyWindow(bar);
    }
    DropBarFont(instance);
    return;
  }
  const int height = BarHeight(instance);
  if (area->bottom - area->top <= height) return;
  if (!instance->headlineBar) {
    HWND bar = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, instance->hwndFrame, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!bar) return;
    SubclassStatic(bar, instance, HeadlineBarProc);
    instance->headlineBar = bar;
  }
  SetWindowPos(instance->headlineBar, nullptr, area->left, area->top, area->right - area->left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(instance->headlineBar, nullptr, FALSE);
  // Moves the area down only once the bar is in place; the early returns leave the caller its full
  // area.
  area->top += height;
}

HWND HeadlineBarTipWindow() { return g_tip; }

// The two kinds first switch their section on, even without a frame, so that a later layout shows
// it. After that a repaint is enough while the bar's presence is right; when the bar has to come
// or go, the client is laid out again.
void InvalidateHeadlineBar(EditorInstance* instance, int kind) {
  if (kind == HEADLINE_COMPARE_DISPLAY) instance->compare.displayOn = 1;
  if (kind == HEADLINE_MARKERS_FOUND) instance->headlineMarkersOn = 1;
  if (!instance->hwndFrame) return;
  if (WantsBar(instance) == (instance->headlineBar != nullptr)) {
    if (instance->headlineBar) InvalidateRect(instance->headlineBar, nullptr, FALSE);
  } else {
    instance->bars->relayoutClient(instance, 0);
  }
}

void LayOutCompareSection(HDC dc, int x, int height, HeadlineCompareSection* out) {
  // For x 4 and height 21 the box is 15, the close box 4 to 19, and the label starts at 23. With
  // texts 50, 55 and 35 wide the label ends at 73, Previous is 77 to 136, Next is 138 to 177, and
  // the section ends at 185.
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

// Lays out the labels from left to right and stores their places in the list's own records, while
// the section's own buttons go into out. A null list gives a section with only its buttons.
void LayOutMarkerSection(HDC dc, int x, int right, int height, FINDMARKER_LIST* list, int upDown, UINT codePage,
                         HeadlineMarkerSection* out) {
  *out = {};
  out->start = x;
  const int box = SmallBox(height);
  const int top = (height - box) / 2;
  out->close = {x, top, x + box, top + box};
  x = out->close.right + kTextInset;
  const int count = list && list->records ? list->count : 0;
  // The walk buttons for all markings keep their room at the right, unless each of a
  // single marking's own buttons stand in for them.
  const bool shared = !(upDown && count == 1);
  // The 12 is three insets: after the last label, after the walk buttons, and at the section's
  // end. With right at 332 and boxes of 15 the limit is 332 - 42 = 290; a label cut there puts the
  // buttons at 294 to 324 and the end at 332.
  const int limit = right - (shared ? 2 * box + 12 : 0);
  bool cut = false;
  for (int i = 0; i < count; ++i) {
    FINDMARKER_INFO& r = list->records[i];
    // Emptied for every marking before anything else, so that those left out after a cut keep no
    // clickable places from an earlier layout.
    r.labelRect = r.upRect = r.downRect = {};
    if (cut) continue;
    WCHAR label[260];
    const int units = ToWide(codePage, r.text, label, 260);
    SIZE size = {};
    GetTextExtentPoint32W(dc, label, units, &size);
    int end = x + size.cx + 2 * kTextInset;
    // The first label that would pass the limit is shortened to it and ends the row; the markings
    // after it get no place.
    if (end > limit) {
      end = limit;
      cut = true;
    }
    if (end <= x) continue;
    r.labelRect = {x, 2, end, height - 1};
    // Index of the last placed marking plus one, used as the upper bound by drawing and hit
    // testing.
    out->items = i + 1;
    x = end;
    // A marking gets both of its buttons or neither, and a shortened label gets none. Boxes of 15
    // after a label ending at 71 lie at 72 to 87 and 87 to 102, and the next label starts at 106.
    if (upDown && !cut && x + 1 + 2 * box <= limit) {
      r.upRect = {x + 1, top, x + 1 + box, top + box};
      r.downRect = {r.upRect.right, top, r.upRect.right + box, top + box};
      x = r.downRect.right;
    }
    x += kTextInset;
  }
  if (shared) {
    out->previous = {x, top, x + box, top + box};
    out->next = {x + box, top, x + 2 * box, top + box};
    x = out->next.right + kTextInset;
  }
  out->end = x + kTextInset;
}

int MarkerUpDownButtons() { return g_upDown ? 1 : 0; }

// Builds the menu of one marking (index 0 or above) or of the whole section (-1). The caller must
// destroy it; null means that it could not be made.
HMENU BuildMarkerMenu(EditorInstance* instance, int index) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  char list[160] = "&List...";
  char key[128];
  // Text after the tab is set at the right edge of the menu, where the command's key belongs.
  // Without a key the plain label stays.
  if (instance->bars->commandKeyText(instance, CMD_FIND_MARKER_LIST, key, sizeof key)) snprintf(list, sizeof list, "&List...\t%s", key);
  if (index >= 0) {
    Item(menu, MARKER_MENU_CLEAR, "&Clear");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    Item(menu, MARKER_MENU_FIND, "&Find...");
    Item(menu, MARKER_MENU_APPLY, "&Apply to find");
    Item(menu, MARKER_MENU_RETRY, " R&etry coloring");
    Item(menu, MARKER_MENU_LIST, list);
  } else {
    Item(menu, MARKER_MENU_CLEAR_ALL, "Clear &all");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    Item(menu, MARKER_MENU_LIST, list);
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  Item(menu, MARKER_MENU_UP_DOWN, "S&how each up/down button", g_upDown);
  if (index >= 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  // The environment settings are no dialog of this window.
  Item(menu, MARKER_MENU_SETTING, "&Setting...", false, true);
  return menu;
}

void RunMarkerMenuChoice(EditorInstance* instance, int index, UINT id) {
  if (!id) return;
  if (id == MARKER_MENU_UP_DOWN) {
    // One switch for all markings. It changes the widths of the section, and the repaint lays the
    // section out anew.
    g_upDown = !g_upDown;
    if (instance->headlineBar) InvalidateRect(instance->headlineBar, nullptr, FALSE);
    return;
  }
  if (id == MARKER_MENU_LIST) {
    PostCommand(instance, CMD_FIND_MARKER_LIST);
    return;
  }
  // The two choices above need no search state; everything from here on does.
  SEARCH_STATE* st = instance->bars->windowSearch(instance);
  if (!st) return;
  const FINDMARKER_LIST* list = st->markers;
  // Checked again at the time of the choice, because the list can change while the menu is open.
  // An index of -1 is never valid, so the single-marking choices do nothing for the section.
  const bool valid = list && list->records && index >= 0 && index < list->count;
  switch (id) {
    case MARKER_MENU_CLEAR_ALL:
      ClearColorMarkers(st);
      return;
    case MARKER_MENU_CLEAR:
      if (valid) ClearFindMarker(st, index);
      return;
    case MARKER_MENU_APPLY:
      if (valid) ApplyFindMarker(st, index, 1);
      return;
    case MARKER_MENU_FIND:
      if (!valid) return;
      // The marking is applied before the dialog command, so the dialog comes up after the search
      // has taken it over.
      ApplyFindMarker(st, index, 0);
      FindDialogCommand(st, 0, 2, 0);
      return;
    case MARKER_MENU_RETRY: {
      if (!valid) return;
      // Copied first: the marking's record is replaced by the new one.
      const FINDMARKER_INFO r = list->records[index];
      ApplyFindMarker(st, index, 0);
      ColorMarkAllFound(st, 1, r.textColor, r.backColor, r.style, r.id, 0);
      return;
    }
    default:
      return;
  }
}

// Height the bar takes up now, 0 without a bar. It is read from the window, so it reflects the
// last layout and not a font changed since.
int HeadlineBarHeight(EditorInstance* instance) {
  RECT r;
  if (!instance->headlineBar || !GetClientRect(instance->headlineBar, &r)) return 0;
  return r.bottom;
}

void FollowHeadlineBarFont(EditorInstance* instance) {
  if (!instance->headlineFont) return;   // not made yet: its first use reads the settings
  DropBarFont(instance);
  if (!instance->headlineBar) return;
  // The height follows the font: the frame lays the bar out again, and it is drawn anew.
  instance->bars->relayoutClient(instance, 0);
  InvalidateRect(instance->headlineBar, nullptr, FALSE);
}

void ToggleHeadlineBar(EditorInstance* instance) {
  // Flips only bit 0 and leaves the rest: 5 becomes 4 and then 5 again. The setting is changed
  // before the layout, which decides from it whether the bar exists.
  instance->config.live.fields.config.OutlineBar ^= 1;
  instance->bars->keepOrSaveViewConfig(instance);
  instance->bars->relayoutClient(instance, 0);
}

// Shows one of two menus and runs the choice: the range-edit form, or the form with the switches
// for the pane and the bar. With an anchor the menu opens at that window's top left corner,
// otherwise at the pointer.
void ShowOutlineMenu(EditorInstance* instance, HWND anchor, int rangeEditForm, int defaultItem) {
  if (!instance->hwndFrame) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const ConfigFields& c = instance->config.live.fields.config;
  if (rangeEditForm) {
    const bool inRange = instance->client.rangeEditState != 0;
    Item(menu, kRangeIn, "Range-Edit In", false, inRange);
    Item(menu, kRangeOut, "Range-Edit Out", false, !inRange);
    Item(menu, kRangeConfig, "Config of range-edit...");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU modes = CreatePopupMenu();
    if (modes) {
      Item(modes, kModeFunctionList, "&Function list", false, true);
      Item(modes, kModeHighlightList, "&Highlight list", false, true);
      Item(modes, kModeTree, "Tr&ee - normal", false, true);
      Item(modes, kModeTreeGrouping, "Tree - &grouping", false, true);
      // The items are greyed, so the radio mark is what this submenu is for: it shows the mode in
      // force.
      SetMenuItemRadio(modes, CurrentOutlineModeItem(c.HilightList), TRUE);
      // Once attached, the submenu belongs to the menu and goes with the DestroyMenu below.
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), "Outline mo&de");
    }
  } else {
    Item(menu, kOutlinePane, "Outline pane", c.Outline != 0);
    Item(menu, kHeadlineItem, "Headline bar", (c.OutlineBar & 1) != 0);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    Item(menu, kExpandAtShow, "&Expand size at show pane", ExpandAtShowSetting(), TabModeOn(instance));
  }
  Item(menu, kOutlineConfig, "Config of outline...");
  // The default is given by position, not by id, and separators count. In the outline form 0 is
  // the pane's item and 1 the bar's; a negative value leaves the menu without a default.
  if (defaultItem >= 0) SetMenuDefaultItem(menu, static_cast<UINT>(defaultItem), TRUE);
  POINT at;
  if (anchor) {
    at = {0, 0};
    ClientToScreen(anchor, &at);
  } else {
    GetCursorPos(&at);
  }
  // The outline form extends to the left of its point, the range-edit form to the right.
  UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | (rangeEditForm ? 0 : TPM_RIGHTALIGN);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, flags, at.x, at.y, 0, instance->hwndFrame, nullptr));
  DestroyMenu(menu);
  // A menu closed without a choice gives 0, which matches no case.
  switch (chosen) {
    case kOutlinePane: PostCommand(instance, CMD_OUTLINE_PANE); break;
    case kHeadlineItem: PostCommand(instance, CMD_HEADLINE_BAR); break;
    case kExpandAtShow:
      instance->bars->outlinePaneCommand(instance, static_cast<int>(kExpandAtShow));
      if (HWND toggle = instance->frameLimits.toggleButton) InvalidateRect(toggle, nullptr, FALSE);
      break;
    case kRangeIn: PostCommand(instance, CMD_RANGE_EDIT_IN); break;
    case kRangeOut: PostCommand(instance, CMD_RANGE_EDIT_OUT); break;
    case kOutlineConfig:
    case kRangeConfig:
      instance->settingsDoor->openConfig(instance, instance->hwndFrame,
                                         chosen == kOutlineConfig ? kOutlineConfigPage : kRangeEditConfigPage);
      break;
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
  // A macro's text (the title statement) stands in for the caret's headline.
  if (instance->macroRun.placeText[0][0])
    return ToWide(DocumentCodePage(instance), instance->macroRun.placeText[0], out, capacity) > 0;
  const char* text = instance->bars->outlineHeadline(instance);
  // Null leaves the bar blank, while an empty string still shows a text, so the two must not be
  // treated alike.
  if (!text) return 0;
  if (!text[0]) text = "(no headline)";
  return ToWide(DocumentCodePage(instance), text, out, capacity) > 0;
}

// The headline text the bar of the process's window paints now ("" for none), for a test
// library loaded into a running editor; the result is its length in UTF-16 units.
extern "C" int EditorHeadlineText(WCHAR* out, int capacity) {
  // A buffer for fewer than 2 units could not hold a character and the terminator.
  if (!out || capacity < 2) return 0;
  out[0] = 0;
  EditorInstance* instance = g_pInstance;
  if (!instance || !instance->headlineBar) return 0;
  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  return HeadlineTextToDraw(instance, f, out, capacity) ? static_cast<int>(wcslen(out)) : 0;
}

// Draws the whole bar into the given DC: background first, then the sections, then the state text
// and headline, and the right-end buttons last. It works on any DC of the given size and leaves
// the DC's font as it found it.
void PaintHeadlineBar(EditorInstance* instance, HDC back, int width, int height) {
  const RECT r = {0, 0, width, height};
  const bool focused = GetFocus() == instance->hwndClient;
  const COLORREF textColor = GetSysColor(focused ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT);
  const COLORREF backColor = GetSysColor(focused ? COLOR_ACTIVECAPTION : COLOR_BTNFACE);
  FillRect(back, &r, GetSysColorBrush(focused ? COLOR_ACTIVECAPTION : COLOR_BTNFACE));
  RECT line = {0, 0, r.right, 1};
  FillRect(back, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  line = {0, 1, r.right, 2};
  FillRect(back, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));

  HeadlineFacts f;
  HeadlineFactsOf(instance, &f);
  // Selected before PlaceSections, which measures its texts on this DC; with another font the
  // places would not fit the drawn text or the hit test.
  HGDIOBJ oldFont = SelectObject(back, BarFont(instance));
  SetBkMode(back, TRANSPARENT);
  SetTextColor(back, textColor);
  BarPlaces places;
  PlaceSections(instance, back, f, width, height, &places);
  // A button is drawn pushed while it is pressed and the mouse is over it.
  int under = HEADLINE_NONE;
  if (g_pressed && instance->headlineBar) {
    POINT mouse;
    GetCursorPos(&mouse);
    ScreenToClient(instance->headlineBar, &mouse);
    // Worked out only during a press, since the pointer's place matters to the drawing only then.
    under = HeadlineBarHitTest(instance, mouse);
  }
  auto pushed = [&](int code) { return g_pressed == code && under == code ? DFCS_PUSHED : 0u; };
  auto separator = [&](int x) {
    // Sections end with an inset of blank space, and the line goes at its start: a section ending
    // at 185 gets it at 181.
    RECT edge = {x - kTextInset, 2, x - kTextInset + 2, r.bottom};
    DrawEdge(back, &edge, BDR_SUNKENOUTER, BF_LEFT);
  };
  RECT textArea = {kTextInset, 0, places.textRight, r.bottom};
  if (f.partOfFile) {
    char text[96];
    PartOfFileText(f.partStart, f.partLength, f.fileSize, text, sizeof text);
    DrawTextA(back, text, -1, &textArea, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    separator(places.part.right);
  }
  if (f.compare) {
    const HeadlineCompareSection& c = places.compare;
    RECT close = c.close, label = c.label;
    DrawCloseButton(back, &close, pushed(HEADLINE_COMPARE_CLOSE));
    DrawTextA(back, "Compare:", -1, &label, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    const struct {
      const RECT* place;
      const char* text;
      int code;
    } buttons[] = {{&c.previous, " Previous ", HEADLINE_COMPARE_PREVIOUS}, {&c.next, " Next ", HEADLINE_COMPARE_NEXT}};
    for (const auto& button : buttons) {
      const bool down = pushed(button.code) != 0;
      RECT edge = *button.place;
      DrawEdge(back, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      RECT text = edge;
      if (down) OffsetRect(&text, 1, 1);
      DrawTextA(back, button.text, -1, &text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    separator(c.end);
  }
  if (FINDMARKER_LIST* list = f.markers ? ShownMarkers(instance) : nullptr) {
    const HeadlineMarkerSection& m = places.markers;
    RECT close = m.close;
    DrawCloseButton(back, &close, pushed(HEADLINE_MARKERS_CLOSE));
    const SEARCH_STATE* st = instance->search;
    for (int i = 0; i < m.items && i < list->count; ++i) {
      FINDMARKER_INFO& rec = list->records[i];
      if (IsRectEmpty(&rec.labelRect)) continue;
      // A marking whose conditions are no longer the search's is drawn in the bar's colours.
      const bool outdated = !st->host || SnapshotMatchesCurrent(rec.conditions, &st->host->shared) != 0;
      // MARKER_NO_COLOR falls back to the bar's own colour, separately for text and background.
      const COLORREF labelText = outdated || rec.textColor == MARKER_NO_COLOR ? textColor : rec.textColor;
      const COLORREF labelBack = outdated || rec.backColor == MARKER_NO_COLOR ? backColor : rec.backColor;
      HBRUSH brush = CreateSolidBrush(labelBack);
      if (brush) {
        FillRect(back, &rec.labelRect, brush);
        FrameRect(back, &rec.labelRect, brush);
        DeleteObject(brush);
      }
      WCHAR label[260];
      ToWide(DocumentCodePage(instance), rec.text, label, 260);
      RECT text = rec.labelRect;
      text.left += kTextInset;
      SetTextColor(back, labelText);
      DrawTextW(back, label, -1, &text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
      // Put back at once, as the state text and headline are drawn later with the bar's colour.
      SetTextColor(back, textColor);
      // Both rectangles are set together in the layout, so the up button's stands for the pair.
      if (!IsRectEmpty(&rec.upRect)) {
        RECT up = rec.upRect, down = rec.downRect;
        DrawFrameControl(back, &up, DFC_SCROLL, DFCS_SCROLLUP | pushed(HEADLINE_MARKER_UP + i));
        DrawFrameControl(back, &down, DFC_SCROLL, DFCS_SCROLLDOWN | pushed(HEADLINE_MARKER_DOWN + i));
      }
    }
    // Empty when a single marking shows its own walk buttons in place of the shared pair.
    if (!IsRectEmpty(&m.previous)) {
      RECT previous = m.previous, next = m.next;
      DrawFrameControl(back, &previous, DFC_SCROLL, DFCS_SCROLLUP | pushed(HEADLINE_MARKERS_PREVIOUS));
      DrawFrameControl(back, &next, DFC_SCROLL, DFCS_SCROLLDOWN | pushed(HEADLINE_MARKERS_NEXT));
    }
    separator(m.end);
  }
  textArea.left = places.textLeft;
  const char* state = HeadlineStateText(&f);
  if (*state) {
    // Drawn twice a pixel apart: a bold look in any font.
    DrawTextA(back, state, -1, &textArea, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    RECT shifted = textArea;
    OffsetRect(&shifted, 1, 0);
    DrawTextA(back, state, -1, &shifted, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(back, state, static_cast<int>(strlen(state)), &extent);
    // The headline starts after the state text plus an inset; without a state it starts at
    // textLeft.
    textArea.left += extent.cx + kTextInset;
  }
  WCHAR headline[300];
  if (HeadlineTextToDraw(instance, f, headline, 300)) DrawTextW(back, headline, -1, &textArea, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  if (f.outlineActive) {
    // Indexed by hit code, so the entries must keep the order of the codes; the first fills the
    // place of HEADLINE_NONE.
    static const UINT kGlyph[] = {0, DFCS_SCROLLRIGHT, DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_CAPTIONCLOSE};
    for (int code = HEADLINE_RANGE_EDIT; code <= HEADLINE_CLOSE; ++code) {
      RECT b = ButtonRect(width, height, code);
      UINT glyph = kGlyph[code];
      // During a range edit the arrow points back, matching RunPressed, which then sends the
      // command to leave it.
      if (code == HEADLINE_RANGE_EDIT && f.rangeEdit) glyph = DFCS_SCROLLLEFT;
      if (code == HEADLINE_CLOSE) DrawCloseButton(back, &b, pushed(code));
      else DrawFrameControl(back, &b, DFC_SCROLL, glyph | pushed(code));
    }
  }
  // Takes the bar's font out of the DC again, so that DropBarFont can delete it later.
  SelectObject(back, oldFont);
}

void CreatePaneToggle(EditorInstance* instance, int x, int y, int cx, int cy) {
  // A reference, so the handle of a new window lands directly in the instance. Later calls find it
  // there and only move the window.
  HWND& toggle = instance->frameLimits.toggleButton;
  if (!toggle) {
    if (!instance->hwndClient) return;
    toggle = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE, x, y, cx, cy, instance->hwndClient, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!toggle) return;
    SubclassStatic(toggle, instance, PaneToggleProc);
  }
  MoveWindow(toggle, x, y, cx, cy, TRUE);
  InvalidateRect(toggle, nullptr, FALSE);
}

int PaneToggleHitTest(HWND toggle, POINT point) {
  // Works only for a window that went through SubclassStatic; any other one without user data
  // gives PANE_TOGGLE_NONE.
  EditorInstance* instance = InstanceOf(toggle);
  return instance ? ToggleHit(instance, toggle, point) : PANE_TOGGLE_NONE;
}

// Draws straight to the given DC. A window without an instance gets only the plain background, as
// the settings decide which buttons there are.
void PaintPaneToggle(HWND toggle, HDC dc) {
  RECT client;
  GetClientRect(toggle, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  EditorInstance* instance = InstanceOf(toggle);
  if (!instance) return;
  int under = PANE_TOGGLE_NONE;
  if (g_togglePressed) {
    POINT mouse;
    GetCursorPos(&mouse);
    ScreenToClient(toggle, &mouse);
    under = ToggleHit(instance, toggle, mouse);
  }
  const bool one = OneButton(instance);
  for (int code = PANE_TOGGLE_HEADLINE; code <= PANE_TOGGLE_OUTLINE; ++code) {
    // One button: the switch that is off (the headline bar's while the pane is on).
    if (one && code != (OutlinePaneSettingOn(instance) ? PANE_TOGGLE_HEADLINE : PANE_TOGGLE_OUTLINE)) continue;
    RECT button = ToggleButtonRect(instance, toggle, code);
    // Pushed only while the pointer is over the button that was pressed, so that sliding off shows
    // that a release would do nothing.
    const bool down = g_togglePressed == code && under == code;
    DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    DrawToggleGlyph(dc, button, code, down);
  }
}

HWND PaneToggleTipWindow() { return g_toggleTip; }
