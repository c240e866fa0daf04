// The toolbar's windows: the window's toolbar state, the docked bar above the text and the
// toolbar control in it (the floating bar is in ToolbarFloat.cpp), their re-creation when
// the settings change, and the frame's messages they follow. The add-in library that could
// build the toolbar instead is not part of this system: the built-in toolbar always serves.
#include "platform/LateBound.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>

#include "bars/BarHost.h"
#include "bars/BarMenu.h"
#include "shell/EditorInstance.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "bars/Toolbar.h"
#include "platform/TimerIds.h"
#include "bars/BarMenu.h"

namespace {

constexpr int kQuitWithoutSavingForwarded = 3078;
// The size of szText in the tooltip structures, terminator included.
constexpr int kTipCharacters = 80;
const wchar_t kDockedClass[] = L"TW32TOOLBAR";
const wchar_t kFloatingClass[] = L"TW32TOOLBARFLOAT";

// The toolbar class's own window procedure, which ControlProc calls for what it does not handle
// itself. One variable serves the controls of several windows because they share that class.
WNDPROC g_controlProc = nullptr;

// The pointer is put there by ToolbarBarState at WM_CREATE; before that the result is null.
ToolbarState* StateOf(HWND window) { return reinterpret_cast<ToolbarState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// A reference to the live settings, so RunToolbarCommand can change them through it.
EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

HWND TopOf(ToolbarState* state) {
  EditorInstance* instance = state->instance;
  return instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
}

// The height is 0 while the bar floats or does not exist, so that no room is kept for it. It has
// to be called again after a change of dockedBar, floating or dockedHeight.
void PublishDockedHeight(ToolbarState* state) {
  state->instance->dock.fixed.toolbarHeight = state->dockedBar && !state->floating ? state->dockedHeight : 0;
}

// The control never takes a right click as a button press, and hands the focus on.
LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RBUTTONDOWN:
      return 0;
    case WM_SETFOCUS:
      // wParam is the window that loses the focus. Focus coming from elsewhere goes to the bar,
      // which passes it on to the text window; focus coming from the bar itself is processed
      // normally, so the two do not hand it back and forth.
      if (reinterpret_cast<HWND>(wParam) != GetParent(control)) {
        SetFocus(GetParent(control));
        return 0;
      }
      break;
    default:
      break;
  }
  return CallWindowProcW(g_controlProc, control, message, wParam, lParam);
}

// Draws a shadow line in row 0 and a highlight line in row 1, then the button face below them. The
// lines are skipped when the area to repaint starts at row 2 or lower.
LRESULT DockedPaint(HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  RECT client;
  GetClientRect(bar, &client);
  RECT fill = ps.rcPaint;
  if (fill.top < 2) {
    RECT line = {ps.rcPaint.left, 0, ps.rcPaint.right, 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    line.top = 1;
    line.bottom = 2;
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    fill.top = 2;
  }
  fill.bottom = client.bottom;
  FillRect(dc, &fill, GetSysColorBrush(COLOR_BTNFACE));
  EndPaint(bar, &ps);
  return 0;
}

LRESULT CALLBACK DockedBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolbarState* state = ToolbarBarState(bar, message, lParam);
  // Messages that arrive before the state is attached get default handling. WM_CREATE also comes
  // here, after ToolbarBarState has stored the pointer, and must answer 0 for the creation to go
  // on.
  if (!state) return message == WM_CREATE ? 0 : DefWindowProcW(bar, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
      if (state->instance->hwndClient && reinterpret_cast<HWND>(wParam) != state->instance->hwndClient)
        SetFocus(state->instance->hwndClient);
      return 0;
    case WM_PAINT:
      return DockedPaint(bar);
    case WM_ERASEBKGND:
      // Claims the background as erased, since DockedPaint fills the area itself; erasing first
      // would flicker.
      return 1;
    case WM_NOTIFY:
      return ToolbarTipNotify(state, lParam);
    case WM_COMMAND:
      // The search box reports its notifications through WM_COMMAND as well. They are taken out
      // here, or its control number would be forwarded to the frame as a command.
      if (LOWORD(wParam) == TOOLBAR_SEARCH_BOX_ID) {
        ToolbarSearchBoxNotify(state, HIWORD(wParam));
        return 0;
      }
      ToolbarForwardCommand(state, bar, wParam, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == TOOLBAR_TIMER_SEARCH) ToolbarRealTimeSearch(state);
      return 0;
    case WM_CONTEXTMENU:
      ToolbarBarMenu(state, bar, lParam);
      return 0;
    default:
      return DefWindowProcW(bar, message, wParam, lParam);
  }
}

// Bars drawn without visual styles when the environment says so ("XPStyle" off).
void ThemeOff(ToolbarState* state, HWND window) {
  // A null window is accepted, because CreateToolbars passes the background bar even when its
  // creation failed.
  if (!state->themed && window) LateSetWindowTheme(window, L"", L"");
}

// Creates the toolbar control inside a docked or floating bar and prepares it for buttons, but
// adds none. Returns null when the window cannot be created.
HWND CreateControl(ToolbarState* state, HWND bar, int floating) {
  DWORD style = WS_CHILD | WS_VISIBLE | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_TOOLTIPS;
  // The version is packed as major << 16 | minor, so this asks for 4.71 or later, and an unknown
  // version (0) is taken as new enough. TBSTYLE_LIST puts text beside the picture and is used only
  // without a margin.
  if ((g_dwComctlVersion == 0 || g_dwComctlVersion >= ((4u << 16) | 71u)) && state->margin == 0) style |= TBSTYLE_LIST;
  if (state->flat) style |= TBSTYLE_FLAT;
  if (floating || state->multiLine) style |= TBSTYLE_WRAPABLE;
  // The docked control overlaps the background bar, its sibling, and must not be painted over by
  // it or paint over it.
  if (!floating) style |= WS_CLIPSIBLINGS;
  HWND control = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", style, 0, 0, 100, 10, bar,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(TOOLBAR_CONTROL_ID)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  if (state->margin) SendMessageW(control, TB_SETPADDING, 0, MAKELPARAM(state->margin, state->margin));
  WNDPROC previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
  // Kept from the first control only; later controls of the same class would give the same
  // procedure.
  if (!g_controlProc) g_controlProc = previous;
  if (g_dwComctlVersion == 0 || g_dwComctlVersion >= ((5u << 16) | 81u))
    SendMessageW(control, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  // A control made with CreateWindowExW needs the structure size before the first button is added,
  // since it tells from it which TBBUTTON layout is used.
  SendMessageW(control, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return control;
}

// Writes one value under the "Env" key only; the caller changes the live settings itself.
void SetEnvFloat(EditorInstance* instance, const char* name, int value) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, name, static_cast<DWORD>(value));
  CloseSettingsKey(key);
}

}  // namespace

void ToolbarBarMenu(ToolbarState* state, HWND, LPARAM) {
  // The toolbar's bar menu, docked or floating (the frame's own right click in the bar's
  // room shows the same).
  BarContextMenu(state->instance, BAR_MENU_TOOLBAR, 0, nullptr, 0);
}

// Both attaches and looks up the state. The creating call must pass the ToolbarState as its last
// CreateWindowExW argument. WM_CREATE returns null even though the pointer has just been stored,
// so the caller can tell creation apart.
ToolbarState* ToolbarBarState(HWND bar, UINT message, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return nullptr;
  }
  return StateOf(bar);
}

LRESULT ToolbarTipNotify(ToolbarState* state, LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // For a toolbar button idFrom is its command; 0 has no tip.
  if (header->idFrom == 0) return 0;
  char text[256];
  if (header->code == TTN_GETDISPINFOW) {
    auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    ToolbarTipText(state, static_cast<int>(header->idFrom), text, sizeof text);
    UINT cp = state->instance->fontSet.codePage ? state->instance->fontSet.codePage : CP_ACP;
    // The tip text is in the document's code page, or the system's when none is set. Text that
    // does not fit 80 characters with its terminator makes the conversion fail and leaves the tip
    // empty, while the ANSI branch below cuts it to 79 bytes.
    if (!MultiByteToWideChar(cp, 0, text, -1, tip->szText, kTipCharacters)) tip->szText[0] = 0;
    tip->szText[kTipCharacters - 1] = 0;
    tip->lpszText = tip->szText;
    return 1;
  }
  if (header->code == TTN_GETDISPINFOA) {
    auto* tip = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    ToolbarTipText(state, static_cast<int>(header->idFrom), text, sizeof text);
    snprintf(tip->szText, kTipCharacters, "%s", text);
    tip->lpszText = tip->szText;
    return 1;
  }
  return 0;
}

// Can be called repeatedly, as ToolbarInit does: a class that already exists is left as it is. One
// WNDCLASSEXW serves both classes, with procedure and name swapped in between.
void RegisterToolbarClasses(HINSTANCE module) {
  WNDCLASSEXW wc = {sizeof wc};
  wc.style = CS_DBLCLKS | CS_BYTEALIGNCLIENT;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hInstance = module;
  wc.lpfnWndProc = DockedBarProc;
  wc.lpszClassName = kDockedClass;
  WNDCLASSEXW existing = {sizeof existing};
  if (!GetClassInfoExW(module, kDockedClass, &existing)) RegisterClassExW(&wc);
  wc.lpfnWndProc = FloatingToolbarProc;
  wc.lpszClassName = kFloatingClass;
  if (!GetClassInfoExW(module, kFloatingClass, &existing)) RegisterClassExW(&wc);
}

// Creates the state on first use, so callers need not know whether a toolbar was ever shown.
// Returns null without an instance or when memory runs out. The instance holds the state until
// FreeWindowToolbar.
ToolbarState* WindowToolbar(EditorInstance* instance) {
  if (!instance) return nullptr;
  if (!instance->toolbar) {
    auto* state = static_cast<ToolbarState*>(TW_ALLOC(LPTR, sizeof(ToolbarState)));
    if (!state) return nullptr;
    state->instance = instance;
    state->builtIn = 1;
    state->imageWidth = 25;
    state->imageHeight = 14;
    // Stands until CreateToolbars has measured a real button.
    state->barHeight = 26;
    state->programStripIndex = -1;
    instance->toolbar = state;
  }
  return instance->toolbar;
}

// Copies the environment into the state and brings numbers into range, without touching a window.
// It has to run before ToolbarInit, because loading the button set reads floating, multiLine and
// searchBoxWidth.
void ToolbarApplySettings(ToolbarState* state) {
  EditorInstance* instance = state->instance;
  const EnvFields& env = Env(instance);
  state->shown = env.Smart && !instance->fNoToolbar ? 1 : 0;
  state->floating = env.Float ? 1 : 0;
  state->flat = env.TbFlatFlags[0];
  state->showMacroNames = env.TbFlatFlags[1];
  state->showMenuNames = env.TbFlatFlags[2];
  state->multiLine = env.TbFlatFlags[3];
  state->designIcon = env.TbFlatFlags[4];
  state->themed = env.XPStyle ? 1 : 0;
  int width = env.TbFlatSize ? env.TbFlatSize : 150;
  // Kept within 50 to 300, with 0 meaning 150: a setting of 20 gives 50 and one of 400 gives 300.
  state->searchBoxWidth = width < 50 ? 50 : width > 300 ? 300 : width;
  state->margin = env.TbFlatNumber < 0 ? 0 : env.TbFlatNumber > 100 ? 100 : env.TbFlatNumber;
  // The add-in choice falls back to the program's own pictures.
  state->kind = env.TbTarnmbarDll64 == TOOLBAR_ADDIN ? TOOLBAR_PROGRAM_PICTURES : env.TbTarnmbarDll64;
  state->builtIn = 1;
  // Depends on the kind chosen just above, so the order matters: with the program's pictures a
  // design file is not used even if one is named.
  state->useDesignFile = env.UseTbDesignModule && env.TbDesignModule[0] && state->kind != TOOLBAR_PROGRAM_PICTURES;
  snprintf(state->designFile, sizeof state->designFile, "%s", env.TbDesignModule);
}

// Loads the button set and the pictures anew, without creating windows. Besides the first start it
// runs after a change of the environment, so it has to release what an earlier run left.
int ToolbarInit(ToolbarState* state) {
  RegisterToolbarClasses(GetModuleHandleW(nullptr));
  ToolbarLoadSettings(state);
  // The bitmaps are deleted before the memset wipes their handles, or they would leak.
  for (int i = 0; i < state->stripCount; ++i)
    if (state->strips[i].built) DeleteObject(state->strips[i].built);
  memset(state->strips, 0, sizeof state->strips);
  LoadToolbarImages(state);
  state->ready = 1;
  return 1;
}

void FreeWindowToolbar(EditorInstance* instance) {
  ToolbarState* state = instance->toolbar;
  if (!state) return;
  // Without a frame the bar is found through the handle in the state alone.
  DestroyToolbars(state, nullptr);
  FreeToolbarButtons(state);
  instance->toolbar = static_cast<ToolbarState*>(TW_FREE(state));
}

int IsToolbarReady(const ToolbarState* state) { return state && state->ready; }

// With ready at 0, the next CreateToolbars that has a bar to show runs ToolbarInit again.
void UnloadToolbarAddin(ToolbarState* state) { state->ready = 0; }

// Takes down the windows first and then the bitmaps and the font they used. Can be called when
// nothing exists, as CreateToolbars does on each start. The button set and the ready mark stay, so
// the bars can be built again without loading.
void DestroyToolbars(ToolbarState* state, HWND frame) {
  HWND docked = frame ? GetDlgItem(frame, TOOLBAR_DOCKED_ID) : nullptr;
  // A docked bar is looked for by its number in the frame first, then by the stored handle.
  // IsWindow guards against a handle whose window already went with its parent.
  if (!docked) docked = state->dockedBar;
  if (docked && IsWindow(docked)) DestroyWindow(docked);
  if (state->floatingBar && IsWindow(state->floatingBar)) DestroyWindow(state->floatingBar);
  // Destroying a bar destroys its child windows too, so the control and the background bar only
  // need their handles cleared.
  state->dockedBar = state->backgroundBar = state->control = state->floatingBar = nullptr;
  for (int i = 0; i < state->stripCount; ++i) {
    if (state->strips[i].built) DeleteObject(state->strips[i].built);
    state->strips[i].built = nullptr;
  }
  state->comboBox = state->comboEdit = nullptr;
  if (state->comboFont) DeleteObject(state->comboFont);
  state->comboFont = nullptr;
  // dockedBar is null by now, so this publishes 0.
  PublishDockedHeight(state);
}

// Replaces whatever bars exist by one docked or floating bar. Order inside: bar window, control,
// pictures, buttons, then position and size, which need the buttons to measure. A failure on the
// way returns early, and the next call's DestroyToolbars clears up what was made.
void CreateToolbars(ToolbarState* state, HWND frame, int floating) {
  DestroyToolbars(state, frame);
  // Recorded before the early returns, so that the form is right even when no bar is shown.
  state->floating = floating ? 1 : 0;
  if (!frame || !IsWindow(frame) || !state->shown) return;
  if (!state->ready) ToolbarInit(state);
  HWND bar;
  if (floating) {
    RECT rect;
    LoadFloatingToolbarRect(state, &rect);
    state->titleHeight = GetSystemMetrics(SM_CYCAPTION) / 2;
    // A floating bar without buttons is not created at all; a docked one is, and keeps its default
    // height.
    if (state->buttonCount == 0) return;
    bar = CreateFloatingToolbarWindow(state, TopOf(state), &rect);
  } else {
    // Created without WS_VISIBLE and shown at the end, when its contents are in place. The state
    // goes along as the creation parameter for ToolbarBarState.
    bar = CreateWindowExW(0, kDockedClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1000, 39, frame,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(TOOLBAR_DOCKED_ID)), GetModuleHandleW(nullptr),
                          state);
    state->dockedBar = bar;
  }
  if (!bar) return;
  state->control = CreateControl(state, bar, floating);
  if (!state->control) return;
  AddToolbarImages(state);
  SendMessageW(state->control, TB_SETBITMAPSIZE, 0, MAKELPARAM(state->imageWidth, state->imageHeight));
  AddToolbarButtons(state);
  UpdateFileButtons(state);
  ThemeOff(state, state->control);
  if (floating) {
    // Leaves room for the title strip, half a caption high, above the buttons.
    SetWindowPos(state->control, nullptr, 0, state->titleHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect;
    LoadFloatingToolbarRect(state, &rect);
    LayoutFloatingToolbar(state, &rect, FLOAT_KEEP_CORNER);
    ShowFloatingToolbar(state, frame, GetActiveWindow() ? GetActiveWindow() : frame);
    return;
  }
  // A second toolbar without buttons, put at the bottom of the order so that it lies behind the
  // control; ResizeDockedToolbar keeps both at the same size.
  state->backgroundBar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NORESIZE,
                                         0, 0, 100, 39, bar, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (state->backgroundBar) SetWindowPos(state->backgroundBar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ThemeOff(state, state->backgroundBar);
  int top = 4;
  RECT item;
  if (state->buttonCount && SendMessageW(state->control, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) {
    // Measured from the first button: with top 2 and bottom 24 the height is 22 + 6 = 28, the
    // control is placed at 4 - 2 = 2, and the button's edge lands at row 4 of the bar. The docked
    // height is then 30.
    state->barHeight = item.bottom - item.top + 6;
    top = 4 - item.top;
  }
  state->dockedHeight = state->barHeight + 2;
  SetWindowPos(state->control, HWND_TOP, 4, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ResizeDockedToolbar(state, 0);
  // Needed although ResizeDockedToolbar publishes too, because that returns early for a bar of one
  // row.
  PublishDockedHeight(state);
  ShowWindow(bar, SW_SHOWNA);
  UpdateWindow(bar);
  // Matches FillButton, which reserves width for the box only in a docked bar of one row.
  if (!state->multiLine && state->searchBoxPosition) CreateToolbarSearchBox(state);
}

// Fits the docked bar to the frame's width. The windows first get the height of one row, which
// lets a wrapping control arrange its buttons for the new width; then the lowest button gives the
// final height. A bar of one row skips that second step unless measure is set.
void ResizeDockedToolbar(ToolbarState* state, int measure) {
  EditorInstance* instance = state->instance;
  if (!state->dockedBar || !instance->hwndFrame) return;
  RECT client;
  GetClientRect(instance->hwndFrame, &client);
  const int width = client.right - client.left;
  int height = state->barHeight;
  SetWindowPos(state->dockedBar, HWND_BOTTOM, 0, 0, width, height + 2, SWP_NOACTIVATE);
  if (state->control) SetWindowPos(state->control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (state->backgroundBar) SetWindowPos(state->backgroundBar, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!state->multiLine && !measure) return;
  if (!state->control || !state->buttonCount) return;
  RECT r;
  if (!SendMessageW(state->control, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return;
  const int first = r.bottom;
  int lowest = first;
  // Hidden buttons have no rectangle and are passed over.
  for (int i = 1; i < state->buttonCount; ++i)
    if (SendMessageW(state->control, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)) && r.bottom > lowest) lowest = r.bottom;
  // Adds what lies below the first row: with barHeight 28, a first bottom of 24 and a lowest of
  // 68, the height is 28 + 44 = 72, and the bar is 74 high.
  height = state->barHeight + (lowest - first);
  // Stays 0 until CreateToolbars has set it for the first time.
  if (state->dockedHeight) state->dockedHeight = height + 2;
  SetWindowPos(state->dockedBar, HWND_BOTTOM, 0, 0, width, height + 2, SWP_NOACTIVATE);
  SetWindowPos(state->control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (state->backgroundBar) SetWindowPos(state->backgroundBar, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PublishDockedHeight(state);
}

// Reads the button set again and rebuilds the bars in their present form. The environment is not
// applied again; that is ApplyToolbarEnvironment's part. The text area is laid out last, since the
// docked height may have changed.
void ReloadToolbars(ToolbarState* state, HWND frame) {
  ToolbarLoadSettings(state);
  CreateToolbars(state, frame, state->floating);
  state->instance->bars->relayoutClient(state->instance, 0);
}

// Returns 1 for a message the toolbar follows, even if its present form needs no action, and 0
// otherwise. A null state is accepted.
LRESULT ToolbarFrameMessage(ToolbarState* state, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!state || !state->builtIn) return 0;
  switch (message) {
    case WM_SIZE:
      if (!state->floating) ResizeDockedToolbar(state, 0);
      return 1;
    case WM_ACTIVATE:
      if (state->floating)
        ShowFloatingToolbar(state, frame, LOWORD(wParam) != WA_INACTIVE ? frame : reinterpret_cast<HWND>(lParam));
      return 1;
    case WM_SYSCOLORCHANGE:
      ReloadToolbars(state, frame);
      return 1;
    default:
      return 0;
  }
}

// Only a set with a macro button (commands 146 to 155) has to be rebuilt when the key table
// changes.
int ToolbarFollowsKeyTable(EditorInstance* instance) {
  const ToolbarState* state = instance->toolbar;
  return state && state->shown && state->builtIn && state->macroButtons ? 1 : 0;
}

void ToolbarKeyAssignChanged(EditorInstance* instance) {
  if (ToolbarFollowsKeyTable(instance) && instance->hwndFrame) ReloadToolbars(instance->toolbar, instance->hwndFrame);
}

void ToolbarForwardCommand(ToolbarState* state, HWND bar, WPARAM wParam, LPARAM lParam) {
  (void)bar;
  (void)lParam;
  HWND frame = state->instance->hwndFrame;
  if (!frame) return;
  WPARAM command = wParam;
  // This one command reaches the frame under a different number; others pass unchanged.
  if (LOWORD(wParam) == CMD_QUIT_WITHOUT_SAVING) command = MAKEWPARAM(kQuitWithoutSavingForwarded, HIWORD(wParam));
  // The frame runs its command as if it came from the menu (no control handle).
  RunCommandIn(frame, LOWORD(command), COMMAND_QUEUED);
}

// The command's name and, behind a blank, the key assigned to it, as the other bars' tips.
void ToolbarTipText(ToolbarState* state, int command, char* out, int size) {
  BarCommandTip(state->instance, command, out, size);
}

// The first creation for a window. Settings come first, because they decide whether a bar is
// shown; a hidden one stops before its set and pictures are loaded, and ApplyToolbarEnvironment
// loads them when it is switched on.
void StartWindowToolbar(EditorInstance* instance) {
  if (instance->fResident || instance->fCommonFrame || !instance->hwndFrame) return;
  ToolbarState* state = WindowToolbar(instance);
  if (!state) return;
  ToolbarApplySettings(state);
  if (!state->shown) return;
  ToolbarInit(state);
  CreateToolbars(state, instance->hwndFrame, state->floating);
}

void ApplyToolbarEnvironment(EditorInstance* instance) {
  ToolbarState* state = WindowToolbar(instance);
  if (!state || !instance->hwndFrame || instance->fResident || instance->fCommonFrame) return;
  DestroyToolbars(state, instance->hwndFrame);
  // Remembered before the reload, so that the comparison below refreshes the document icon only
  // when it changed.
  const HICON icon = state->customIcon;
  ToolbarApplySettings(state);
  if (state->shown) {
    // The set again: the search box entry's width depends on the form.
    ToolbarInit(state);
    CreateToolbars(state, instance->hwndFrame, state->floating);
  }
  // A design file's icon stands where the frame would show the program's.
  if (state->customIcon != icon) instance->bars->refreshDocumentIcon(instance);
  // Also needed when the bar is now hidden, so that the text takes over its room.
  instance->bars->relayoutClient(instance, 0);
}

// Switches the bar on or off. The live setting is changed before ApplyToolbarEnvironment, which
// reads it from there; the stored value makes the choice last. Other commands are left to the
// caller.
int RunToolbarCommand(EditorInstance* instance, uint16_t command) {
  if (command != CMD_TOOLBAR) return COMMAND_NOT_MINE;
  EnvFields& env = Env(instance);
  env.Smart = env.Smart ? 0 : 1;
  SetEnvFloat(instance, "Smart", env.Smart);
  ApplyToolbarEnvironment(instance);
  return 1;
}
