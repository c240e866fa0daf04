#include "bars/FunctionKeyBar.h"
#include "platform/CommandSend.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/LateBound.h"
#include "platform/InternalText.h"
#include "bars/BarMenu.h"

namespace {

constexpr uint16_t kNothingToDo = 414;
constexpr int kButtonTop = 2;      // px between the strip's top and its buttons
constexpr int kLabelPadding = 6;   // px the strip is higher than its font

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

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

HFONT MakeBarFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfStatusFont);
  return nullptr;
}

void InvalidateKey(EditorInstance* instance, int key) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (key < 0 || key >= bar->keyCount || !bar->paintWindow) return;
  RECT r = {bar->edges[key], bar->top, bar->edges[key + 1], bar->top + bar->height};
  InvalidateRect(bar->paintWindow, &r, FALSE);
}

void DrawKey(EditorInstance* instance, HDC dc, int key, int modifiers) {
  FuncKeyBar* bar = &instance->funcKeys;
  RECT cell = {bar->edges[key], bar->top + kButtonTop, bar->edges[key + 1], bar->top + bar->height};
  if (FuncKeyEndsGroup(bar->keyCount, key)) cell.right -= FUNC_KEY_GAP;
  if (cell.right <= cell.left) return;
  const bool pressed = bar->pressed == key;
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_WINDOWFRAME : COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_WINDOWFRAME));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, cell.left, cell.bottom - 1, nullptr);
  LineTo(dc, cell.left, cell.top);
  LineTo(dc, cell.right - 1, cell.top);
  SelectObject(dc, dark);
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
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
  DeleteObject(shadow);

  const uint16_t command = FuncKeyCommand(instance, key, modifiers);
  if (!command) return;
  const char* label = CommandNameText(instance->shared.link.helper, command, 0);
  if (!label || !*label) return;
  RECT inside = {cell.left + 1 + (pressed ? 1 : 0), cell.top + 1 + (pressed ? 1 : 0), cell.right - 2, cell.bottom - 2};
  HGDIOBJ oldFont = bar->font ? SelectObject(dc, bar->font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  WIDETEXT wide;
  const WCHAR* units = WideTextMakeN(&wide, label, static_cast<int>(strlen(label)));
  DrawTextW(dc, units, -1, &inside, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (oldFont) SelectObject(dc, oldFont);
}

// --- the toolbar form ------------------------------------------------------------------------

// A toolbar style, not a window style: as a window style the 8 would make the toolbar a
// topmost window.
constexpr DWORD kToolbarExStyle = TBSTYLE_EX_MIXEDBUTTONS;  // text without images
constexpr DWORD kToolbarStyle = WS_CHILD | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                CCS_NOPARENTALIGN | CCS_NORESIZE;
constexpr int kTipChars = 79;

bool ToolbarForm(const FuncKeyBar* bar) { return bar->toolbarForm && !bar->oldControls; }

EditorInstance* InstanceOf(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The toolbar class's own procedure (the same for all four).
WNDPROC g_toolbarProc = nullptr;

// A toolbar hands the focus to its parent, which hands it to the text window.
LRESULT CALLBACK ToolbarSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    SetFocus(GetParent(window));
    return 0;
  }
  return CallWindowProcW(g_toolbarProc, window, message, wParam, lParam);
}


// The commands under every modifier state, as the toolbars are made with them.
void KeyCommands(EditorInstance* instance, int count, uint16_t commands[4][FUNC_KEY_MAX]) {
  memset(commands, 0, sizeof(uint16_t) * 4 * FUNC_KEY_MAX);
  for (int state = 0; state < 4; ++state)
    for (int key = 0; key < count; ++key) commands[state][key] = FuncKeyCommand(instance, key, state);
}

HWND MakeKeyToolbar(EditorInstance* instance, FuncKeyBar* bar, int state) {
  HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, kToolbarStyle, 0, 0, 0, 0, bar->window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(state)), GetModuleHandleW(nullptr),
                                 nullptr);
  if (!toolbar) return nullptr;
  WNDPROC own = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(toolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolbarSubclass)));
  if (!g_toolbarProc) g_toolbarProc = own;
  if (!Env(instance).XPStyle) LateSetWindowTheme(toolbar, L"", L"");
  if (bar->font) SendMessageW(toolbar, WM_SETFONT, reinterpret_cast<WPARAM>(bar->font), FALSE);
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0, kToolbarExStyle);
  SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  int index = 0;
  for (int key = 0; key < bar->keyCount; ++key) {
    const uint16_t command = bar->commands[state][key];
    WCHAR label[128] = L"";
    if (command) {
      const char* text = CommandNameText(instance->shared.link.helper, command, 0);
      WIDETEXT wide;
      const WCHAR* units = WideTextMakeN(&wide, text, static_cast<int>(strlen(text)));
      lstrcpynW(label, units ? units : L"", 128);
    }
    TBBUTTON button = {};
    button.iBitmap = I_IMAGENONE;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT | BTNS_NOPREFIX;
    button.iString = reinterpret_cast<INT_PTR>(label);
    SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    ++index;
    if (FuncKeyEndsGroup(bar->keyCount, key)) {
      TBBUTTON separator = {};
      separator.fsStyle = BTNS_SEP;
      SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&separator));
      if (!bar->separatorWidth) {
        RECT r = {};
        SendMessageW(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        bar->separatorWidth = r.right - r.left;
      }
      ++index;
    }
  }
  // The first button's top at the bar's top.
  RECT first = {};
  if (SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)) && first.top)
    SetWindowPos(toolbar, nullptr, 0, -first.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return toolbar;
}

void ShowToolbarOf(FuncKeyBar* bar, int state) {
  if (state == bar->shownToolbar) return;
  if (state >= 0 && bar->toolbars[state]) ShowWindow(bar->toolbars[state], SW_SHOWNA);
  if (bar->shownToolbar >= 0 && bar->toolbars[bar->shownToolbar]) ShowWindow(bar->toolbars[bar->shownToolbar], SW_HIDE);
  bar->shownToolbar = state;
}

void DestroyKeyToolbars(FuncKeyBar* bar) {
  HWND window = bar->window;
  bar->window = nullptr;
  for (HWND& toolbar : bar->toolbars) toolbar = nullptr;
  bar->shownToolbar = -1;
  bar->separatorWidth = 0;
  if (window) DestroyWindow(window);
}

// Places the bar window on its strip and sizes the buttons to share its width.
void PlaceKeyToolbars(FuncKeyBar* bar) {
  if (!bar->window) return;
  SetWindowPos(bar->window, nullptr, 0, bar->top, bar->width, bar->height, SWP_NOZORDER | SWP_NOACTIVATE);
  const int separators = bar->keyCount == 12 ? 2 : 1;
  int each = (bar->width - separators * bar->separatorWidth) / (bar->keyCount ? bar->keyCount : 1);
  if (each < 1) each = 1;
  for (HWND toolbar : bar->toolbars) {
    if (!toolbar) continue;
    SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(each, bar->height > 1 ? bar->height - 1 : 1));
    SendMessageW(toolbar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(each, each));
    RECT r;
    GetWindowRect(toolbar, &r);
    POINT at = {r.left, r.top};
    ScreenToClient(bar->window, &at);
    SetWindowPos(toolbar, nullptr, 0, at.y, bar->width, bar->height - at.y, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LRESULT CALLBACK FuncKeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOf(window);
  if (!instance) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
      if (instance->hwndClient && reinterpret_cast<HWND>(wParam) != instance->hwndClient)
        SetFocus(instance->hwndClient);
      return 0;
    case WM_PAINT: {
      // Nothing of its own: the toolbars paint. ValidateRect would do for a window with
      // clipped children only; this one has none, and validating it validates the
      // toolbars over it too, which then never paint.
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The flat toolbars are transparent: what shows between their buttons is this.
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NOTIFY: {
      const auto* head = reinterpret_cast<const NMHDR*>(lParam);
      if (head->code == TTN_GETDISPINFOW || head->code == TTN_GETDISPINFOA) {
        // The tool id of a toolbar's tip is the button's command.
        char text[256];
        BarCommandTip(instance, static_cast<int>(head->idFrom), text, sizeof text);
        if (head->code == TTN_GETDISPINFOW) {
          auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
          WCHAR wide[kTipChars + 1];
          if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kTipChars + 1)) wide[kTipChars] = 0;
          wide[kTipChars] = 0;
          lstrcpynW(info->szText, wide, 80);
          info->lpszText = info->szText;
        } else {
          auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
          lstrcpynA(info->szText, text, 80);
          info->lpszText = info->szText;
        }
        return 0;
      }
      return 0;
    }
    case WM_COMMAND:
      if (!lParam || !LOWORD(wParam)) break;
      // Menu1-Menu8 open their menu through the frame's command like every other command.
      if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, LOWORD(wParam), COMMAND_QUEUED);
      return 0;
    case WM_CONTEXTMENU:
      BarContextMenu(instance, BAR_MENU_FUNCTION_KEYS, 0, nullptr, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int VisualStylesActive() {
  HMODULE theme = GetModuleHandleW(L"uxtheme.dll");
  if (!theme) theme = LoadLibraryW(L"uxtheme.dll");
  auto themed = theme ? reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(theme, "IsAppThemed")) : nullptr;
  return themed && themed() ? 1 : 0;
}

int CommonControlsTooOld() {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  auto version = controls ? reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(controls, "DllGetVersion")) : nullptr;
  DLLVERSIONINFO info = {};
  info.cbSize = sizeof info;
  if (!version || FAILED(version(&info))) return 0;
  // List-style toolbars with text buttons came with 4.70.
  return info.dwMajorVersion < 4 || (info.dwMajorVersion == 4 && info.dwMinorVersion < 70);
}

}  // namespace

int FuncKeyBarUseToolbarStyle(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  const EnvFields& env = Env(instance);
  const int style = env.FnFlatNumber;
  bar->toolbarForm = style == 1 || (style == 0 && env.XPStyle && VisualStylesActive());
  return bar->toolbarForm;
}

int RegisterFuncKeyBarClass(HINSTANCE module) {
  WNDCLASSW wc = {};
  wc.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  wc.lpfnWndProc = FuncKeyWindowProc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"TW32FUNCKEY";
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

int CreateFuncKeyToolbars(EditorInstance* instance, HWND frame) {
  FuncKeyBar* bar = &instance->funcKeys;
  DestroyKeyToolbars(bar);
  if (!ToolbarForm(bar) || !bar->keyCount || !frame) return 0;
  HWND window = CreateWindowExW(0, L"TW32FUNCKEY", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, bar->top, 1000,
                                bar->height > 0 ? bar->height : 1, frame,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(FUNC_KEY_BAR_ID)),
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return 0;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
  bar->window = window;
  KeyCommands(instance, bar->keyCount, bar->commands);
  for (int state = 0; state < 4; ++state) bar->toolbars[state] = MakeKeyToolbar(instance, bar, state);
  PlaceKeyToolbars(bar);
  ShowToolbarOf(bar, bar->modifiers & 3);
  ShowWindow(window, SW_SHOWNA);
  UpdateWindow(window);
  return 1;
}

int FuncKeyBarCount(EditorInstance* instance) {
  if (instance->fNoFuncKeyBar || instance->client.standbyWithoutBars || instance->client.specialWindow) return 0;
  const int count = Env(instance).ShowF;
  return count == 8 || count == 10 || count == 12 ? count : (count ? 12 : 0);
}

bool FuncKeyBarShown(EditorInstance* instance) { return FuncKeyBarCount(instance) != 0; }

int FuncKeyEndsGroup(int count, int index) {
  if (index < 0 || index >= count - 1) return 0;
  return count == 10 ? index == 4 : (index % 4) == 3;
}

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
  if (count != bar->keyCount && bar->paintWindow) InvalidateRect(bar->paintWindow, nullptr, FALSE);
  bar->keyCount = count;
  if (!count) {
    bar->height = 0;
    DestroyKeyToolbars(bar);
    return 0;
  }
  if (!bar->font) {
    bar->font = MakeBarFont();
    bar->pressed = -1;
  }
  if (!bar->oldControls) bar->oldControls = CommonControlsTooOld() ? 1 : 0;
  FuncKeyBarUseToolbarStyle(instance);
  if (ToolbarForm(bar)) {
    // Made again when the key count or any key's command changed since.
    uint16_t now[4][FUNC_KEY_MAX];
    KeyCommands(instance, count, now);
    if (!bar->window || memcmp(now, bar->commands, sizeof now) != 0 ||
        SendMessageW(bar->toolbars[0], TB_BUTTONCOUNT, 0, 0) != count + (count == 12 ? 2 : 1))
      CreateFuncKeyToolbars(instance, bar->paintWindow);
  } else if (bar->window) {
    DestroyKeyToolbars(bar);
  }
  return FontHeightOf(bar->font ? bar->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) + kLabelPadding;
}

void DestroyFuncKeyBar(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  DestroyKeyToolbars(bar);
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
  const bool moved = bar->top != top || bar->width != width || bar->height != height;
  bar->top = top;
  bar->width = width;
  bar->height = bar->keyCount ? height : 0;
  if (ToolbarForm(bar)) {
    PlaceKeyToolbars(bar);
    return;
  }
  LayoutFuncKeyBar(instance);
  if (moved && bar->paintWindow && bar->height) {
    RECT r = {0, top, width, top + height};
    InvalidateRect(bar->paintWindow, &r, FALSE);
  }
}

void LayoutFuncKeyBar(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount || ToolbarForm(bar)) return;
  const int reserve = instance->config.live.fields.env.DockingStatusBar &&
                              IsStatusBarShown(&instance->config, instance->client.webBrowseLayout)
                          ? FUNC_KEY_GAP
                          : 0;
  FuncKeyCellEdges(bar->width, bar->keyCount, reserve, bar->edges);
}

uint16_t FuncKeyCommand(EditorInstance* instance, int index, int modifiers) {
  if (index < 0 || index >= FUNC_KEY_MAX) return 0;
  const uint32_t flags = ((modifiers & 1) ? KEYFLAG_SHIFT : 0) | ((modifiers & 2) ? KEYFLAG_CTRL : 0);
  const uint16_t command = instance->bars->keyToCommand(instance, VK_F1 + index, flags);
  return command == kNothingToDo ? 0 : command;
}

void PaintFuncKeyBar(EditorInstance* instance, HDC dc, int x0, int x1, int readKeyboard) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (bar->height <= 0 || !bar->keyCount || ToolbarForm(bar)) return;
  if (readKeyboard) bar->modifiers = static_cast<uint16_t>(HeldModifiers());
  const int modifiers = readKeyboard ? bar->modifiers : 0;
  int first = 0, last = bar->keyCount - 1;
  while (first < last && bar->edges[first + 1] <= x0) ++first;
  while (last > first && bar->edges[last] >= x1) --last;
  RECT strip = {bar->edges[first], bar->top, bar->edges[last + 1], bar->top + bar->height};
  if (last == bar->keyCount - 1) strip.right = bar->width;
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  for (int key = first; key <= last; ++key) DrawKey(instance, dc, key, modifiers);
}

void UpdateFuncKeyBarModifiers(EditorInstance* instance, int reset) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount) return;
  const uint16_t now = reset ? 0 : static_cast<uint16_t>(HeldModifiers());
  if (now == bar->modifiers) return;
  bar->modifiers = now;
  if (ToolbarForm(bar)) {
    ShowToolbarOf(bar, now & 3);
    return;
  }
  if (bar->paintWindow && bar->height) {
    RECT r = {0, bar->top, bar->width, bar->top + bar->height};
    InvalidateRect(bar->paintWindow, &r, FALSE);
  }
}

void FuncKeyBarCommandsChanged(EditorInstance* instance) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount || !bar->paintWindow) return;
  if (ToolbarForm(bar)) {
    SyncFuncKeyBar(instance);   // made again when a key's command changed
    return;
  }
  if (bar->height) {
    RECT r = {0, bar->top, bar->width, bar->top + bar->height};
    InvalidateRect(bar->paintWindow, &r, FALSE);
  }
}

int FuncKeyAt(EditorInstance* instance, int x, int y) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount || bar->width <= 0 || y < bar->top || y >= bar->top + bar->height || x < 0) return -1;
  const int key = x * bar->keyCount / bar->width;
  return key < bar->keyCount ? key : -1;
}

int FuncKeyBarMouseDown(EditorInstance* instance, int x, int y) {
  FuncKeyBar* bar = &instance->funcKeys;
  if (!bar->keyCount || ToolbarForm(bar) || bar->height <= 0 || y < bar->top || y >= bar->top + bar->height) return 0;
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
  FuncKeyBarMouseMove(instance, x, y);
  bar->captured = 0;
  if (GetCapture() == bar->paintWindow) ReleaseCapture();
  const int key = bar->pressed;
  bar->pressed = -1;
  if (key < 0) return 1;
  InvalidateKey(instance, key);
  const uint16_t command = FuncKeyCommand(instance, key, bar->modifiers);
  // Menu1-Menu8 open their menu through the frame's command like every other command.
  if (command && instance->hwndFrame) RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
  return 1;
}
