#include "window/TextWindowSetup.h"

#include "window/RangeEdit.h"

#include "window/ViewScrolling.h"

#include <stdlib.h>

#include "shell/AppShell.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/WidthCache.h"
#include "highlight/ColorView.h"
#include "highlight/SlowPassDialog.h"
#include "shell/DialogRunners.h"
#include "search/SearchState.h"
#include "platform/CheckedAlloc.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "config/CommandNumbers.h"
#include "window/FocusCaret.h"
#include "bars/StatusBar.h"
#include "bars/Toolbar.h"
#include "shell/WindowDoc.h"
#include "window/WindowLayout.h"
#include "window/WindowParts.h"
#include "window/WindowView.h"
#include "platform/TimerIds.h"
#include "platform/LateBound.h"

int g_autoScrollBrowse = 0;

void ForceFreeCursor(EditorInstance* instance, int on) {
  ConfigFields& c = instance->config.live.fields.config;
  ClientPart* client = &instance->client;
  if (on) {
    if (!client->freeCursorForced) c.more.FreeCursorKept = c.FreeCursor;
    client->freeCursorForced = 1;
    c.FreeCursor = 2;
  } else if (client->freeCursorForced) {
    client->freeCursorForced = 0;
    c.FreeCursor = c.more.FreeCursorKept;
  }
  if (instance->doc.text.rows) instance->doc.text.layout.freeCursor = c.FreeCursor;
}

namespace {

constexpr UINT kAutoScrollIntervals[11] = {30, 40, 50, 70, 90, 120, 150, 180, 210, 240, 270};
constexpr int kNoScrollBelow = 20;
constexpr int kLineStepsBelow = 100;

EditorInstance* ViewOwner(ColorView* view) { return static_cast<EditorInstance*>(view->owner); }

// The clock the colouring times its lines by. A test of the slow-line question makes each
// reading run ahead (EditorSkewColorClock), so that any line seems to take that long.
DWORD g_colorClockSkew = 0, g_colorClockAhead = 0;
DWORD ViewTick(ColorView*) {
  g_colorClockAhead += g_colorClockSkew;
  return GetTickCount() + g_colorClockAhead;
}

// A line that took too long to colour asks, through the window's dialog runner; a macro
// that holds the screen gets no question (the answer is left open for a later line).
int AskSlowPass(ColorView* view) {
  EditorInstance* instance = ViewOwner(view);
  if (!instance || instance->fRedrawFrozen) return SLOW_CANCEL;
  const INT_PTR answer = AppDialogBoxParam(instance, IDD_SLOW_PASS, SlowPassDialogProc, reinterpret_cast<LPARAM>(view));
  return answer <= 0 ? SLOW_CANCEL : static_cast<int>(answer);
}

void SaveViewEnvironment(ColorView* view) {
  if (EditorInstance* instance = ViewOwner(view)) SaveApplyBroadcastEnv(instance);
}

// Highlighting went off for this window alone: every row is painted again without it.
void ViewHighlightingOff(ColorView* view) {
  EditorInstance* instance = ViewOwner(view);
  if (instance && instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// A colour boundary inside a combining sequence splits the character on the screen: the
// passes ask the window's measure for the sequence at a position.
int ViewCombiningLength(ColorView* view, const char* bytes, int position, int length) {
  EditorInstance* instance = ViewOwner(view);
  if (!instance || !bytes || position < 0 || position >= length) return 0;
  return MeasureCombiningRun(&instance->view, bytes, position, length, nullptr);
}

// What the colouring engine asks of the window: the slow-line question, the saving of the
// environment it changes, and the repaint after it switched highlighting off.
void BindColorViewServices(EditorInstance* instance) {
  ColorView* view = instance->colorView;
  view->owner = instance;
  view->window = instance->hwndFrame;
  view->services.tick = ViewTick;
  view->services.askSlowPass = AskSlowPass;
  view->services.saveEnvironment = SaveViewEnvironment;
  view->services.settingsSwitchedOff = ViewHighlightingOff;
  view->services.combiningLength = ViewCombiningLength;
}

}  // namespace

extern "C" void EditorSkewColorClock(DWORD milliseconds) { g_colorClockSkew = milliseconds; }

void AcceptDroppedFiles(HWND frame, int on) {
  // What DragAcceptFiles does, without loading the shell library at every start.
  if (!frame) return;
  LONG_PTR style = GetWindowLongPtrW(frame, GWL_EXSTYLE);
  LONG_PTR wanted = on ? style | WS_EX_ACCEPTFILES : style & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES);
  if (wanted != style) SetWindowLongPtrW(frame, GWL_EXSTYLE, wanted);
}

int InitTextWindow(EditorInstance* instance, HWND textWindow) {
  instance->hwndClient = textWindow;
  TextDocument* doc = &instance->doc;
  const bool emptyPage = !doc->text.rows;
  if (emptyPage) {
    TextDocumentInit(doc, &instance->textHost);
    if (!InitEmptyText(&doc->text)) return 0;
  }
  ViewDrawState* view = &instance->view;
  view->text = &doc->text;
  view->textBase = doc->text.textBase;
  // The caret was bound before the window had a document; an untitled window keeps this one.
  TextViewRebase(&instance->caret, &doc->text);
  // Fonts, renderer and view resources; the document takes the font facts.
  OpenWindowView(instance, textWindow);
  // The rows are painted through the document's colouring state.
  if (!instance->colorView) {
    instance->colorView = static_cast<ColorView*>(TW_ALLOC(LPTR, sizeof(ColorView)));
    if (!instance->colorView) return 0;
    InitColorView(instance->colorView, &doc->text, &instance->config.live);
    // Expressions of the configuration are compiled through the settings part's host
    // and matched with the window's search library.
    instance->colorView->settingsHost = &instance->config.host;
    SEARCH_STATE* search = WindowSearch(instance);
    instance->colorView->regex = search ? &search->library : nullptr;
    instance->colorView->colors = view->colors;
    BindColorViewServices(instance);
    // The fonts were made before there was a colouring to mark the full-width runs.
    UpdateDrawFlags(view);
  }
  StoreFontInConfig(&instance->fontSet, DocumentEncodingKindOf(instance));
  EnsureUiFonts(&instance->fontSet);
  view->topRow = 0;
  view->topLineNumber = 1;
  view->leftColumn = 0;
  view->scrollPixels = 0;
  ApplyDocumentLayoutSettings(instance);
  // The empty page was made before its rows knew whether they are measured: the bar shown
  // as needed decides by their width.
  if (emptyPage) RecomputeWidestRow(&doc->text);
  // Files dropped on the frame open in the window; text dropped on it goes in at the caret.
  ApplyDropMode(instance, 1);
  UpdateRulerHeight(instance);
  UpdateLineNumberMargin(instance);
  // Without the block the window still edits; nothing can be undone then.
  OpenWindowUndo(instance);
  return 1;
}

void FreeTextWindowDocument(EditorInstance* instance) {
  TextDocument* doc = &instance->doc;
  CloseWindowUndo(instance);
  if (instance->colorView) {
    FreeColorView(instance->colorView);
    instance->colorView = static_cast<ColorView*>(TW_FREE(instance->colorView));
  }
  if (doc->text.rows) FreeTextStore(&doc->text);
  if (instance->view.text == &doc->text) {
    instance->view.text = nullptr;
    instance->view.textBase = nullptr;
  }
}

// --- auto-scroll ---------------------------------------------------------------------------

AutoScrollStep AutoScrollStepFor(int distance) {
  int d = abs(distance);
  if (d < kNoScrollBelow) return {0, 0};
  if (d < kLineStepsBelow) return {1, 10 - (d - kNoScrollBelow) / 8};
  int n = (d + 20) / 40;
  if (n <= 5) return {n - 1, 0};
  int lines = 1 << (n - 3 < 20 ? n - 3 : 20);
  return {lines, 0};
}

UINT AutoScrollInterval(int speedIndex) {
  if (speedIndex < 0) speedIndex = 0;
  if (speedIndex > 10) speedIndex = 10;
  return kAutoScrollIntervals[speedIndex];
}

namespace {

constexpr wchar_t kAutoScrollClass[] = L"TwWheelMiddleScroll";
constexpr int kAutoScrollMarkIcon = 247;
constexpr UINT kAutoScrollFirstTickMs = 30;

LRESULT CALLBACK AutoScrollWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAutoScrollMarkIcon))) DrawIcon(dc, 0, 0, icon);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeAutoScrollWindow(EditorInstance* instance, POINT screen) {
  static ATOM registered = 0;
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = AutoScrollWindowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kAutoScrollClass;
    registered = RegisterClassW(&wc);
    if (!registered && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) registered = 1;
  }
  HWND owner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kAutoScrollClass, L"", WS_POPUP,
                                screen.x - 16, screen.y - 16, 32, 32, owner, nullptr, module, nullptr);
  if (!window) return nullptr;
  LateSetLayeredWindowAttributes(window, RGB(192, 192, 192), 128, LWA_COLORKEY | LWA_ALPHA);
  if (HRGN round = CreateEllipticRgn(0, 0, 33, 33)) {
    if (!SetWindowRgn(window, round, FALSE)) DeleteObject(round);
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

}  // namespace

void StartAutoScroll(EditorInstance* instance, POINT client) {
  ClientPart* part = &instance->client;
  HWND text = instance->hwndClient;
  if (!text || part->inactive || !instance->doc.text.rows) return;
  if (part->autoScrollWindow) {
    DestroyWindow(part->autoScrollWindow);
    part->autoScrollWindow = nullptr;
  }
  part->autoScrollStart = client;
  part->autoScroll = 1;
  POINT screen = client;
  ClientToScreen(text, &screen);
  part->autoScrollWindow = MakeAutoScrollWindow(instance, screen);
  SetTimer(text, TIMER_AUTO_SCROLL, kAutoScrollFirstTickMs, nullptr);
  // The view scrolls like a viewer's while it runs: no caret to keep in sight.
  if (!part->browseMode) {
    RemoveWindowCaret(instance);
    part->browseMode = 1;
    ForceFreeCursor(instance, 1);
    g_autoScrollBrowse = 1;
  }
}

void StopAutoScroll(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  client->autoScroll = 0;
  if (client->autoScrollWindow) {
    DestroyWindow(client->autoScrollWindow);
    client->autoScrollWindow = nullptr;
  }
  if (instance->hwndClient) KillTimer(instance->hwndClient, TIMER_AUTO_SCROLL);
  if (g_autoScrollBrowse) {
    g_autoScrollBrowse = 0;
    if (client->browseMode) {
      client->browseMode = 0;
      ForceFreeCursor(instance, 0);
      if (client->focus) ShowWindowCaret(instance);
    }
  }
}

int AutoScrollFilter(EditorInstance* instance, HWND window, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_MOUSEWHEEL:
      StopAutoScroll(instance);
      return 1;
    case WM_MBUTTONUP: {
      POINT cursor;
      GetCursorPos(&cursor);
      HWND under = WindowFromPoint(cursor);
      HWND scroller = instance->client.autoScrollWindow;
      if (!scroller || under != scroller) StopAutoScroll(instance);
      return 1;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_ESCAPE) StopAutoScroll(instance);
      return 1;
    case WM_COMMAND:
      StopAutoScroll(instance);
      return 0;
    case WM_TIMER:
      if (window == instance->hwndClient && wParam == TIMER_AUTO_SCROLL) {
        AutoScrollTick(instance);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void AutoScrollTick(EditorInstance* instance) {
  HWND window = instance->hwndClient;
  if (!window) return;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  int offset = cursor.y - instance->client.autoScrollStart.y;
  AutoScrollStep step = AutoScrollStepFor(offset);
  EnvFields& env = instance->config.live.fields.env;
  uint8_t exScroll = env.ExScroll, smoothScroll = env.SmoothScroll;
  int32_t smoothLevel = env.SmoothLevel;
  if (env.SmoothEdit[0]) {
    env.ExScroll = 1;
    env.SmoothScroll = 1;
    env.SmoothLevel = step.speedIndex;
  } else {
    env.ExScroll = 0;
    SetTimer(window, TIMER_AUTO_SCROLL, AutoScrollInterval(step.speedIndex), nullptr);
  }
  if (step.lines) ScrollViewRows(instance, offset < 0 ? -step.lines : step.lines);
  env.ExScroll = exScroll;
  env.SmoothScroll = smoothScroll;
  env.SmoothLevel = smoothLevel;
}

void ScrollViewRows(EditorInstance* instance, int rows) { ScrollTextViewRows(instance, rows); }

// --- browse mode and range edit -------------------------------------------------------------

void ToggleBrowseMode(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (!client->browseMode) {
    for (ViewPairHighlight& pair : instance->view.pairs) pair = {-1, 0, 0, 0};
  }
  client->browseMode = !client->browseMode;
  StatusBarUpdate(instance);
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_BROWSE_MODE);
  if (client->browseMode) {
    RemoveWindowCaret(instance);
    ForceFreeCursor(instance, 1);
  } else {
    ForceFreeCursor(instance, 0);
    if (instance->doc.text.rows) MoveCaretTo(&instance->caret, instance->caret.nRow, instance->caret.nCol, PLACE_SCROLL);
    if (client->focus) ShowWindowCaret(instance);
  }
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  // The title says "(Browsing)" while it is on.
  instance->program->updateWindowTitle(instance);
}

void FollowRangeEdit(EditorInstance* instance, uint32_t caretRow) {
  ClientPart* client = &instance->client;
  if (!client->rangeEditState) return;
  if (caretRow >= client->rangeFirstRow && caretRow <= client->rangeLastRow) return;
  const int32_t before = client->rangeEditState;
  client->rangeEditState = static_cast<int32_t>(static_cast<uint32_t>(before) & ~kRangeEditFromSelection);
  if (instance->edit.selection) {
    client->rangeEditState = 0;
    instance->rangeEditRows.on = 0;
    RangeEditFollowRows(instance);
    UpdateScrollBarsAndHBar(instance);
    InvalidateColorCache(&instance->doc.text);
    MoveCaretTo(&instance->caret, instance->caret.nRow, instance->caret.nCol, PLACE_SCROLL);
    if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  } else {
    // Entered anew around the caret's line.
    SetRangeEdit(instance, 1);
  }
  if (before != client->rangeEditState && instance->hwndFrame) InvalidateRect(instance->hwndFrame, nullptr, FALSE);
}
