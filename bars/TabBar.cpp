/*
 * Shows the windows of a tab group as a tab strip inside the editor frame: a container window
 * holding a subclassed tab control, with one item per window. CreateTabBar builds both windows,
 * RefreshTabBar fills the items, UpdateTabBarHeight measures the strip and reports it to the dock,
 * and LayoutTabBar places it. Mouse input on the control is passed to the container, whose
 * procedure offers each message to the drag code before handling it; picking a tab asks that tab's
 * window to activate. The state lives in instance->tabBar, except for the first visible tab, which
 * belongs to the group. Settings are decoded afresh on each use, so nothing has to be told when
 * they change.
 */
#include "bars/TabBar.h"
#include "platform/CommandSend.h"

#include <commctrl.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/Colors.h"
#include "config/CommandNumbers.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"
#include "bars/BarMenu.h"
#include "bars/TabBarDrag.h"
#include "shell/TabGroups.h"
#include "shell/WindowQueries.h"

namespace {

constexpr const WCHAR* kClassName = L"TW32TABEDIT";
constexpr const WCHAR* kStateProperty = L"TwTabBarState";
constexpr int kIconClose = 244, kIconCloseHot = 245, kIconClosePressed = 246;
constexpr UINT kStringOutput = 378, kStringUntitled = 6;
constexpr DWORD kTabControlBase = WS_CHILD | WS_CLIPSIBLINGS | TCS_TOOLTIPS | TCS_FOCUSNEVER;
constexpr int kMinTabWidth = 32;
constexpr uint32_t kTabEdit2IconFollowsTab = 1u << 4;   // "TabEditEx2": the frame shows the front tab's icon
constexpr int kDefaultIconId = 101;

// Null until WM_CREATE has stored the state, so messages that arrive earlier get default handling.
// The state's owner has to be set before the container is created.
EditorInstance* OwnerOf(HWND container) {
  auto* t = reinterpret_cast<TabBarState*>(GetWindowLongPtrW(container, GWLP_USERDATA));
  return t ? t->owner : nullptr;
}

bool IsFront(EditorInstance* instance) { return OwnFrontWindow(instance) == instance->hwndFrame; }

HICON LoadDefaultIcon(int big) {
  const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
  // LR_SHARED leaves the icon with the system: it must not be destroyed by whoever receives it.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDefaultIconId), IMAGE_ICON, size, size, LR_SHARED));
}

// The tab control creates its scroll arrows as a child only when the tabs do not fit on one row,
// so null is the normal answer for a short strip.
HWND UpDownOf(HWND control) {
  HWND child = GetWindow(control, GW_CHILD);
  WCHAR name[32];
  if (child && GetClassNameW(child, name, 32) && _wcsicmp(name, L"msctls_updown32") == 0) return child;
  return nullptr;
}

// Besides returning the style, this sets t->ownerDraw and t->themed, so it has to run before
// anything reads them: CreateTabBar uses themed, and DrawTabItem's work depends on
// TCS_OWNERDRAWFIXED.
DWORD TabControlStyle(EditorInstance* instance, TabBarState* t) {
  const TabBarSettings s = ReadTabBarSettings(instance);
  DWORD style = kTabControlBase;
  if (s.position == TAB_BAR_BOTTOM && !s.buttons) style |= TCS_BOTTOM;
  if (s.position != TAB_BAR_HIDDEN) style |= WS_VISIBLE;
  if (s.buttons) style |= TCS_BUTTONS;
  if (s.overflow == 2) style |= TCS_MULTILINE;
  t->ownerDraw = t->themed = 0;
  const bool xpStyle = instance->config.live.fields.env.XPStyle != 0;
  if (s.drawing == 1 || s.drawing == 2) {
    t->ownerDraw = 1;
  } else if (s.drawing == 3) {
    // classic: the control draws itself without visual styles
  } else if (s.drawing == 4 || (s.drawing == 0 && xpStyle)) {
    // Visual styles are used only for plain tabs at the top with a theme active; with buttons, at
    // the bottom or without a theme, the same setting falls back to owner drawing.
    const bool themable = s.position != TAB_BAR_BOTTOM && !s.buttons;
    if (themable && LateIsThemeActive()) t->themed = 1;
    else t->ownerDraw = 1;
  } else {
    t->ownerDraw = 1;
  }
  if (t->ownerDraw) style |= TCS_OWNERDRAWFIXED;
  return style;
}

// Changes only the width, although the message sets both sizes. It returns the previous size,
// height in the high word; if that differs from the remembered height, the real one is stored and
// sent again. With 0 remembered and 18 reported, the second call puts 18 back. Widths under 32,
// including the 0 of "no fixed width", become 32.
void SetTabMinWidth(TabBarState* t, int width) {
  if (width < kMinTabWidth) width = kMinTabWidth;
  LRESULT old = SendMessageW(t->control, TCM_SETITEMSIZE, 0, MAKELPARAM(width, t->itemHeight));
  const int reported = HIWORD(old);
  if (reported != t->itemHeight) {
    t->itemHeight = reported;
    SendMessageW(t->control, TCM_SETITEMSIZE, 0, MAKELPARAM(width, t->itemHeight));
  }
}

void ScrollTo(HWND control, int position) {
  SendMessageW(control, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
  SendMessageW(control, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

HICON LoadCloseIcon(int id) {
  // Loaded without LR_SHARED, so the caller has to destroy it, as NewImageList does.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
}

// The record of a tab's window: the shared window table, or the window's own answer.
bool TabWindowRecord(EditorInstance* instance, HWND window, WindowInfoRecord* record) {
  // The own record is filled directly instead of being looked up as another window's. A status of
  // -1 means there is no usable record.
  if (window == instance->hwndFrame) {
    memset(record, 0, sizeof *record);
    FillWindowInfoRecord(instance, record);
    return record->status != -1;
  }
  return GetWindowListInfo(instance, window, record) != 0;
}

// Inserts the tab for one window at the given index. The text comes from MakeTabText, and the
// item's lParam keeps its bold flag for DrawTabItem. A window that gave no record still gets a
// tab, with empty text, so that indexes keep matching TabWindowAtIndex.
int AddTabItem(EditorInstance* instance, TabBarState* t, int index, HWND window, const TabBarSettings& s, int* image) {
  WindowInfoRecord record;
  const bool answered = TabWindowRecord(instance, window, &record);
  char output[64], untitled[64];
  char display[TAB_TEXT_MAX];
  lstrcpynA(display, answered ? record.displayName : "", sizeof display);
  if (answered && !display[0]) {
    if (strcmp(record.configName, "exeresult") == 0) lstrcpynA(display, LoadStringInternal(kStringOutput, output, sizeof output), sizeof display);
    else if (strcmp(record.configName, "grep") != 0)
      lstrcpynA(display, LoadStringInternal(kStringUntitled, untitled, sizeof untitled), sizeof display);
  }
  TabTextFacts facts = {answered ? 1 : 0, display, answered ? record.configName : "", answered ? record.modified : 0,
                        s.updateMark, t->ownerDraw};
  char text[TAB_TEXT_MAX * 2];
  const int bold = MakeTabText(&facts, text, sizeof text);
  WCHAR wide[TAB_TEXT_MAX * 2];
  InternalToWideN(wide, text, TAB_TEXT_MAX * 2);
  TCITEMW item = {};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = wide;
  item.lParam = bold;
  if (s.showIcons) {
    item.mask |= TCIF_IMAGE;
    // Image 0 is the normal close icon, because NewImageList adds the three close icons ahead of
    // the window icons.
    if (s.closeMode == TAB_CLOSE_ALWAYS) {
      item.iImage = 0;
    } else {
      HICON icon = GetTabIcon(instance, window);
      item.iImage = icon ? ImageList_AddIcon(t->images, icon) : -1;
      // ImageList_AddIcon copies the picture, so the icon can be given back at once.
      if (icon) ReleaseTabIcon(instance, window, icon);
      // The clicked tab shows the close icon in place of its own; the index of its own image is
      // kept in hoveredImage.
      if (s.closeMode == TAB_CLOSE_CLICKED && index == t->clickedTab) {
        t->hoveredClose = index;
        t->hoveredImage = item.iImage;
        item.iImage = 0;
      }
    }
    if (image) *image = item.iImage;
  }
  return static_cast<int>(SendMessageW(t->control, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

// Replaces the bar's image list, which the bar owns, as a tab control does not destroy its list.
// The capacity of count + 3 leaves room for one icon per window and the three close icons.
void NewImageList(TabBarState* t, int count, bool withCloseIcons) {
  if (t->images) ImageList_Destroy(t->images);
  t->images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, count + 3, 1);
  if (withCloseIcons && t->images) {
    for (int id : {kIconClose, kIconCloseHot, kIconClosePressed}) {
      HICON icon = LoadCloseIcon(id);
      ImageList_AddIcon(t->images, icon);
      if (icon) DestroyIcon(icon);
    }
  }
  SendMessageW(t->control, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(t->images));
}

// The group's first visible tab, where every member scrolls to.
int32_t* FirstVisible(EditorInstance* instance) {
  TAB_GROUP* g = OwnTabSlot(instance);
  return g ? &g->firstVisibleTab : nullptr;
}

// --- owner drawing -----------------------------------------------------------------------------

COLORREF RecordColour(int32_t value, int32_t marker, COLORREF fallback, bool* taken) {
  *taken = value != marker && value != 0;
  // The marker and 0 both mean that no colour was chosen. *taken reports which case it was, as the
  // returned colour alone does not tell.
  return *taken ? static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(value))) : fallback;
}

// Paints one tab under owner drawing: background first, then the image, then the text. Along the
// way r shrinks from the item's rectangle to the space left for the text, so the order of the
// steps matters.
void DrawTabItem(EditorInstance* instance, const DRAWITEMSTRUCT* d) {
  TabBarState* t = &instance->tabBar;
  const TabBarSettings s = ReadTabBarSettings(instance);
  WCHAR text[TAB_TEXT_MAX];
  TCITEMW item = {};
  item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
  item.pszText = text;
  item.cchTextMax = TAB_TEXT_MAX;
  if (!SendMessageW(t->control, TCM_GETITEMW, d->itemID, reinterpret_cast<LPARAM>(&item))) return;
  // A tab counts as selected if either the draw request or the control's current selection says
  // so.
  const bool selected = (d->itemState & ODS_SELECTED) != 0 ||
                        static_cast<int>(d->itemID) == static_cast<int>(SendMessageW(t->control, TCM_GETCURSEL, 0, 0));
  COLORREF textColour = GetSysColor(COLOR_BTNTEXT), back = GetSysColor(COLOR_BTNFACE), selectedBack = RGB(255, 255, 255);
  COLORREF inactiveText = textColour, inactiveBack = back;
  bool inactiveTextSet = false, inactiveBackSet = false;
  WindowInfoRecord record;
  HWND window = TabWindowAtIndex(instance, static_cast<int>(d->itemID));
  if (window && TabWindowRecord(instance, window, &record)) {
    bool taken;
    textColour = RecordColour(record.tabText52, WINDOW_COLOR_SYSTEM_TEXT, textColour, &taken);
    // The colours for unselected tabs are looked up only when the window has a colour of its own
    // for the selected state; otherwise the system colours stay.
    if (taken) inactiveText = RecordColour(record.tabText61, WINDOW_COLOR_SYSTEM_TEXT, textColour, &inactiveTextSet);
    selectedBack = RecordColour(record.tabBack52, WINDOW_COLOR_SYSTEM_BACK, selectedBack, &taken);
    if (taken) inactiveBack = RecordColour(record.tabBack61, WINDOW_COLOR_SYSTEM_BACK, back, &inactiveBackSet);
  }
  HDC dc = d->hDC;
  RECT r = d->rcItem;
  const COLORREF colour = s.drawColour;
  if (s.buttons) {
    if (selected) {
      // Drawing 1 marks the selected button with a strip of 2 pixels above a half-blended
      // background; drawing 2 fills the whole button with the colour.
      if (s.drawing == 1) {
        RECT strip = {r.left, r.top, r.right, r.top + 2};
        FillSolidRect(dc, &strip, colour);
        RECT rest = {r.left, r.top + 2, r.right, r.bottom};
        FillSolidRect(dc, &rest, BlendColorHalf(back, selectedBack));
      } else {
        FillSolidRect(dc, &r, s.drawing == 2 ? colour : BlendColorHalf(back, selectedBack));
      }
      // One pixel down, so that the content looks pressed.
      OffsetRect(&r, 0, 1);
    } else {
      FillSolidRect(dc, &r, inactiveBackSet ? inactiveBack : back);
    }
    r.left += 4;
  } else if (selected) {
    if (s.drawing == 2) {
      FillSolidRect(dc, &r, colour);
    } else if (s.drawing == 1) {
      RECT strip = {r.left, r.top, r.right, r.top + 4};
      FillSolidRect(dc, &strip, colour);
      RECT rest = {r.left, r.top + 4, r.right, r.bottom};
      FillSolidRect(dc, &rest, selectedBack);
    } else {
      FillSolidRect(dc, &r, back);
    }
    // Text of exactly the background's colour would be invisible, so it becomes black.
    if (textColour == selectedBack) textColour = RGB(0, 0, 0);
    r.left += 8;
    r.right -= 2;
    InflateRect(&r, 0, -3);
  } else {
    RECT taller = r;
    // Two more pixels at the bottom are painted than the item's rectangle covers.
    taller.bottom += 2;
    FillSolidRect(dc, &taller, inactiveBackSet ? inactiveBack : back);
    r.left += 4;
    OffsetRect(&r, 0, s.position == TAB_BAR_BOTTOM ? -2 : 2);
  }
  if (item.iImage >= 0 && t->images) {
    // Images 0 to 2 are the close icons when a close mode is on, and they sit 2 pixels higher than
    // window icons. In a tab from 4 to 24 a window icon is drawn at (28 - 16) / 2 = 6 and a close
    // icon at 4.
    int lift = (item.iImage <= 2 && (s.closeMode == TAB_CLOSE_ALWAYS || s.closeMode == TAB_CLOSE_CLICKED)) ? 2 : 0;
    ImageList_Draw(t->images, item.iImage, dc, r.left, (r.top + r.bottom - 16) / 2 - lift, ILD_TRANSPARENT);
    // 16 pixels of image and a gap of 6.
    r.left += 22;
  }
  SetBkMode(dc, TRANSPARENT);
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  // Bold is made by drawing the text twice, one pixel apart: once here and once at the end of the
  // function. lParam is the flag AddTabItem stored.
  if (s.updateMark == TAB_MARK_BOLD && item.lParam == 1) {
    SetTextColor(dc, selected || !inactiveTextSet ? textColour : inactiveText);
    DrawTextW(dc, text, -1, &r, format);
    OffsetRect(&r, 1, 0);
  } else if (s.buttons && selected) {
    SetTextColor(dc, RGB(0x80, 0x80, 0x80));
    RECT shadow = r;
    OffsetRect(&shadow, 1, 0);
    DrawTextW(dc, text, -1, &shadow, format);
  }
  SetTextColor(dc, selected || !inactiveTextSet ? textColour : inactiveText);
  DrawTextW(dc, text, -1, &r, format);
}

// --- the control's subclass -----------------------------------------------------------------

LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state comes from a window property that CreateTabBar sets before it installs this
  // procedure. Without it, or once the original procedure is forgotten, only default handling is
  // left.
  auto* t = static_cast<TabBarState*>(GetPropW(control, kStateProperty));
  if (!t || !t->controlProc) return DefWindowProcW(control, message, wParam, lParam);
  // Copied to a local because WM_NCDESTROY clears the field and the original procedure is still
  // called after that.
  WNDPROC own = t->controlProc;
  EditorInstance* instance = t->owner;
  HWND container = GetParent(control);
  try {
    switch (message) {
      case WM_SETFOCUS:
        // The strip does not keep the focus: it goes to the parent of the window that just lost
        // it.
        if (wParam) AppSetFocus(GetParent(reinterpret_cast<HWND>(wParam)));
        return 0;
      case WM_MOUSEMOVE:
        SendMessageW(container, TABBAR_MOUSE_MOVE, wParam, lParam);
        break;
      case WM_LBUTTONDOWN: {
        // Order of a press on a tab: the close icon has the first say, then a press on the
        // selected tab starts a drag, and any other tab is selected. The control's own handling is
        // skipped in each of these cases and runs only for a press beside the tabs.
        const int hit = TabHitTestAtCursor(control);
        if (hit < 0) break;
        if (SendMessageW(container, TABBAR_CLOSE_PRESS, static_cast<WPARAM>(hit), 0)) return 0;
        const int selected = static_cast<int>(SendMessageW(control, TCM_GETCURSEL, 0, 0));
        if (hit == selected || TakeTabDragRestart()) {
          SendMessageW(container, TABBAR_DRAG_START, 0, 0);
          return 0;
        }
        SendMessageW(control, TCM_SETCURSEL, static_cast<WPARAM>(hit), 0);
        // TCM_SETCURSEL does not send TCN_SELCHANGE, so the notification that leads to
        // OnSelectionChange is built and sent here.
        NMHDR n = {control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(container, WM_NOTIFY, n.idFrom, reinterpret_cast<LPARAM>(&n));
        return 0;
      }
      case WM_LBUTTONDBLCLK:
        if (TabHitTestAtCursor(control) >= 0 &&
            SendMessageW(container, TABBAR_CLOSE_PRESS, static_cast<WPARAM>(TabHitTestAtCursor(control)), 1))
          return 0;
        SendMessageW(container, WM_LBUTTONDBLCLK, 0, 0);
        return 0;
      case WM_MBUTTONUP:
        SendMessageW(container, WM_MBUTTONUP, 0, 0);
        return 0;
      case TCM_HITTEST: {
        // The control answers first; in a close mode that result is then handed to
        // TabCloseHitTest, which has the last word. TabHitTestAtCursor sends this message, so its
        // callers get the adjusted answer too.
        const LRESULT result = CallWindowProcW(own, control, message, wParam, lParam);
        if (!SendMessageW(container, TABBAR_CLOSE_MODE, 0, 0) || !lParam) return result;
        return TabCloseHitTest(instance, control, reinterpret_cast<TCHITTESTINFO*>(lParam), result);
      }
      case WM_NCDESTROY:
        RemovePropW(control, kStateProperty);
        // The original procedure is put back and the property removed while the handle is still
        // valid.
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        t->controlProc = nullptr;
        break;
    }
  } catch (...) {
    // An exception must not leave a window procedure, since its caller is the system; the message
    // counts as handled with 0.
    return 0;
  }
  return CallWindowProcW(own, control, message, wParam, lParam);
}

// --- the container ------------------------------------------------------------------------------

void OnSelectionChange(EditorInstance* instance) {
  // The control has already moved its selection when this runs. The activation itself is left to
  // the chosen window, which gets a request with its tab index.
  TabBarState* t = &instance->tabBar;
  const int index = static_cast<int>(SendMessageW(t->control, TCM_GETCURSEL, 0, 0));
  HWND w = TabWindowAtIndex(instance, index);
  if (!w) return;
  if (!IsWindow(w)) {
    // A member that died without leaving is dropped when the user picks it.
    ReleaseTabGroupRef(instance);
    TabGroupRemoveWindow(instance, w);
    RefreshTabBar(instance, 0, 0);
    return;
  }
  SendTabRequest(instance, w, TABSUPD_ACTIVATE, index);
}

void OnToolTip(EditorInstance* instance, NMHDR* n, bool wide) {
  // Static, because the tooltip reads the text through the pointer after this function has
  // returned.
  static char text[1040];
  static WCHAR wideText[1040];
  // -1 restores the default delays, and TTS_ALWAYSTIP lets tips appear while the window is
  // inactive.
  SendMessageW(n->hwndFrom, TTM_SETDELAYTIME, TTDT_AUTOMATIC, -1);
  SetWindowLongPtrW(n->hwndFrom, GWL_STYLE, GetWindowLongPtrW(n->hwndFrom, GWL_STYLE) | TTS_ALWAYSTIP);
  HWND w = TabWindowAtIndex(instance, static_cast<int>(n->idFrom));
  text[0] = 0;
  if (w) {
    WindowInfoRecord record;
    if (TabWindowRecord(instance, w, &record)) lstrcpynA(text, record.fullPath, sizeof text);
  }
  // A window without a path, or an index without a window, gets the untitled string.
  if (!text[0]) LoadStringInternal(kStringUntitled, text, sizeof text);
  if (wide) {
    MultiByteToWideChar(CP_ACP, 0, text, -1, wideText, 1040);
    reinterpret_cast<NMTTDISPINFOW*>(n)->lpszText = wideText;
  } else {
    reinterpret_cast<NMTTDISPINFOA*>(n)->lpszText = text;
  }
}

void OnWheel(EditorInstance* instance, int delta) {
  const EnvFields& e = instance->config.live.fields.env;
  // The stored commands are 16-bit: 0xFFFF stands for -1 (the context menu).
  const int command = static_cast<int16_t>(delta < 1 ? e.TabEditMouse[4] : e.TabEditMouse[3]);
  // Only a positive command runs. With 0 or -1 the wheel scrolls the strip by one tab, provided
  // the arrows are showing.
  if (command > 0) {
    RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
    return;
  }
  TabBarState* t = &instance->tabBar;
  HWND upDown = UpDownOf(t->control);
  if (!upDown || !IsWindowVisible(upDown)) return;
  int low = 0, high = 0;
  SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  int position = LOWORD(SendMessageW(upDown, UDM_GETPOS, 0, 0));
  if (delta < 1 && position < high) ++position;
  else if (delta >= 1 && position > low) --position;
  else return;
  // Stored in the group as well, because RefreshTabBar scrolls to this value when it refills the
  // strip.
  if (int32_t* first = FirstVisible(instance)) *first = position;
  ScrollTo(t->control, position);
}

void PaintContainer(EditorInstance* instance, HWND container) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(container, &ps);
  TabBarState* t = &instance->tabBar;
  const TabBarSettings s = ReadTabBarSettings(instance);
  if (!instance->fClosing && s.position != TAB_BAR_HIDDEN) {
    RECT client;
    GetClientRect(container, &client);
    const int h = t->height;
    const COLORREF lines[3] = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE)};
    for (int i = 0; i < 3; ++i) {
      // The edge lines are rows 0, 1 and 2 for a bar at the top. For a bar at the bottom of height
      // 24, shadow and highlight are rows 22 and 23, and the face-coloured row 21 is drawn
      // separately below.
      const int y = s.position == TAB_BAR_BOTTOM ? h - 2 + i : i;
      RECT line = {ps.rcPaint.left, y, ps.rcPaint.right, y + 1};
      FillSolidRect(dc, &line, lines[i]);
    }
    if (s.position == TAB_BAR_BOTTOM) {
      RECT line = {ps.rcPaint.left, h - 3, ps.rcPaint.right, h - 2};
      FillSolidRect(dc, &line, lines[2]);
    }
    if (s.miniClose) PaintMiniCloseButton(instance, dc, client);
  }
  EndPaint(container, &ps);
}

LRESULT TabBarProc(EditorInstance* instance, HWND container, UINT message, WPARAM wParam, LPARAM lParam) {
  TabBarState* t = &instance->tabBar;
  LRESULT result = 0;
  // The drag code sees each message first and can end its handling here with a result of its own.
  if (TabBarDragMessage(instance, container, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT:
      PaintContainer(instance, container);
      return 0;
    case WM_ERASEBKGND:
      // Reporting the background as erased avoids a flash of background before WM_PAINT.
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return 1;
    case WM_SETFOCUS:
      if (instance->hwndClient) AppSetFocus(instance->hwndClient);
      return 0;
    case WM_DRAWITEM:
      if (!instance->fClosing) DrawTabItem(instance, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 1;
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(lParam);
      if (n->code == UDN_DELTAPOS) {
        auto* d = reinterpret_cast<NMUPDOWN*>(lParam);
        // The arrows report the move before it happens, so the new first tab is position plus
        // step. It is stored only by the group's front window and only while it is a valid index.
        const int next = d->iPos + d->iDelta;
        if (IsFront(instance) && next >= 0 && next < OwnTabWindowCount(instance))
          if (int32_t* first = FirstVisible(instance)) *first = next;
      } else if (n->code == TCN_SELCHANGE) {
        OnSelectionChange(instance);
      } else if (n->code == TCN_KEYDOWN) {
        if (reinterpret_cast<NMTCKEYDOWN*>(lParam)->wVKey == VK_ESCAPE && instance->hwndClient)
          AppSetFocus(instance->hwndClient);
      } else if (n->code == TTN_GETDISPINFOA || n->code == TTN_GETDISPINFOW) {
        OnToolTip(instance, n, n->code == TTN_GETDISPINFOW);
      }
      return 0;
    }
    case WM_CONTEXTMENU:
      if (instance->fClosing) return 0;
      // Beside the tabs the bar's own menu opens; on a tab the configured right-button command
      // runs, with -1 standing for the tab's menu.
      if (TabHitTestAtCursor(t->control) < 0) BarContextMenu(instance, BAR_MENU_TAB_BAR, 0, nullptr, 0);
      else RunTabMouseCommand(instance, static_cast<int16_t>(instance->config.live.fields.env.TabEditMouse[1]));
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (instance->fClosing) return 0;
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(container, &p);
      // A double click on the small close button is not also a double click on the bar.
      if (OverMiniClose(container, p)) return 0;
      // A result of 0 queues a new file: with "close" configured, for example, a double click on a
      // tab closes it and one beside the tabs opens a new file.
      if (!RunTabMouseCommand(instance, static_cast<int16_t>(instance->config.live.fields.env.TabEditMouse[0])))
        RunCommandIn(instance->hwndFrame, CMD_NEW, COMMAND_QUEUED);
      return 0;
    }
    case WM_MBUTTONUP:
      RunTabMouseCommand(instance, static_cast<int16_t>(instance->config.live.fields.env.TabEditMouse[2]));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(instance, static_cast<short>(HIWORD(wParam)));
      return 0;
    default:
      return DefWindowProcW(container, message, wParam, lParam);
  }
}

LRESULT CALLBACK TabBarClassProc(HWND container, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // The creation parameter is the TabBarState that CreateTabBar passes. OwnerOf reads it from
    // the next line on.
    SetWindowLongPtrW(container, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  EditorInstance* instance = OwnerOf(container);
  if (!instance) return DefWindowProcW(container, message, wParam, lParam);
  try {
    return TabBarProc(instance, container, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

// For the tab indexes -1 means none, since 0 is a valid tab. Images, item height and owner are
// left alone.
void ResetBarState(TabBarState* t) {
  t->width = t->height = 0;
  t->hoverTimer = 0;
  t->closeButton = nullptr;
  t->clickedTab = t->pressedClose = t->hoveredClose = t->hoveredImage = -1;
}

// The dock lays out the other parts from these two values, so this must follow every change of the
// bar's height.
void SetDockHeight(EditorInstance* instance) {
  DockFixedBars& f = instance->dock.fixed;
  f.tabBarHeight = instance->tabBar.height;
  f.tabBarAtBottom = ReadTabBarSettings(instance).position == TAB_BAR_BOTTOM ? 1 : 0;
}

}  // namespace

// Unpacks the packed settings words. Two bits are stored inverted: a set bit 12 hides the icons
// and a set bit 4 removes the small close button. With TabEdit = 0x00640000 the fixed width is
// 100, the icons are shown and overflow is 1.
TabBarSettings ReadTabBarSettings(const EditorInstance* instance) {
  const EnvFields& e = instance->config.live.fields.env;
  const uint32_t v = e.TabEdit;
  TabBarSettings s;
  s.position = static_cast<int>((v >> 28) & 7);
  // The three bits can hold 3 to 7, which have no meaning here and are read as 0.
  if (s.position > 2) s.position = 0;
  s.autoHideSingle = (v >> 31) & 1;
  s.showIcons = !((v >> 12) & 1);
  s.buttons = (v >> 1) & 1;
  s.fixedWidth = static_cast<int>((v >> 16) & 0xFF);
  // 2 wraps the tabs into several rows, 0 scrolls them with the arrows, and 1 narrows them until
  // they fit. Bit 15 wins over bit 11.
  s.overflow = (v >> 15) & 1 ? 2 : (((v >> 11) & 1) ? 0 : 1);
  s.closeMode = static_cast<int>((v >> 25) & 3);
  s.miniClose = !((v >> 4) & 1);
  s.drawing = static_cast<int>(e.TabEditExWord & 0xFF);
  s.drawColour = e.TabEditExColour;
  s.updateMark = static_cast<int>((e.TabEditExWord >> 8) & 0xF);
  s.noDragWhileInactive = (e.TabEditExWord >> 13) & 1;
  return s;
}

// Doubles each "&" in place, because a single one would be taken as a mnemonic prefix. size is the
// whole buffer including the terminator.
int DoubleAmpersands(char* text, int size) {
  int doubled = 0;
  size_t length = strlen(text);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '&') continue;
    if (length + 2 > static_cast<size_t>(size)) {
      text[i] = 0;  // no room for the pair: the text ends before the lone "&"
      return doubled;
    }
    // Moves the rest, with its terminator, one place right: "A&B" becomes "A&&B". The extra step
    // of i passes over the copy, which would otherwise be doubled again without end.
    memmove(text + i + 1, text + i, length - i + 1);
    ++length;
    ++i;
    ++doubled;
  }
  return doubled;
}

// Builds the tab's text and returns 1 only when the mark has to be drawn as bold type. A window
// that gave no record gets an empty text.
int MakeTabText(const TabTextFacts* f, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  if (!f->answered) return 0;
  char name[TAB_TEXT_MAX];
  const char* display = f->displayName ? f->displayName : "";
  if (strncmp(display, "ftp:", 4) == 0) {
    const char* slash = strrchr(display, '/');
    const char* last = slash ? slash + 1 : display + 4;
    if (*last) {
      char part[256];
      lstrcpynA(part, last, sizeof part);
      snprintf(name, sizeof name, "[ftp]%s", part);
    } else {
      lstrcpynA(name, display, sizeof name);
    }
  } else {
    lstrcpynA(name, display, sizeof name);
  }
  DoubleAmpersands(name, sizeof name);
  int bold = 0;
  // Modified files get "* name", bold type or "name *". Bold needs owner drawing, so without it
  // such a file falls through to "name *".
  if (f->modified && f->updateMark == TAB_MARK_LEFT) snprintf(out, static_cast<size_t>(size), "* %s", name);
  else if (f->modified && f->updateMark == TAB_MARK_BOLD && f->ownerDraw) {
    lstrcpynA(out, name, size);
    bold = 1;
  } else if (f->modified) snprintf(out, static_cast<size_t>(size), "%s *", name);
  else lstrcpynA(out, name, size);
  return bold;
}

ATOM RegisterTabBarClass(HINSTANCE module) {
  WNDCLASSW wc = {};
  // CS_DBLCLKS is needed for the system to send double clicks on the empty part of the bar.
  wc.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  wc.lpfnWndProc = TabBarClassProc;
  wc.hInstance = module;
  wc.lpszClassName = kClassName;
  return RegisterClassW(&wc);
}

// Tabs run in the opposite direction to the list: with four windows, tab 0 is list[3].
// RefreshTabBar fills the strip by the same rule, and the two must change together. Null for an
// index outside the list, including the -1 of a missed hit test.
HWND TabWindowAtIndex(EditorInstance* instance, int index) {
  int count = 0;
  HWND* list = TabOrderList(instance, &count);
  HWND w = list && index >= 0 && index < count ? list[count - 1 - index] : nullptr;
  FreeTabList(list);
  return w;
}

int TabHitTestAtCursor(HWND control) {
  if (!control) return -1;
  // Uses the cursor's present position, not the one in a message, so it is to be called while the
  // mouse event is being handled.
  TCHITTESTINFO info = {};
  GetCursorPos(&info.pt);
  ScreenToClient(control, &info.pt);
  return static_cast<int>(SendMessageW(control, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

// Makes the bar from scratch, destroying an existing one first. With showTexts 0 the strip holds
// one blank tab. On failure no container is left behind, so the other functions see that there is
// no bar.
void CreateTabBar(EditorInstance* instance, int showTexts) {
  TabBarState* t = &instance->tabBar;
  if (!instance->hwndFrame) return;
  if (t->container) DestroyTabBar(instance);
  ResetBarState(t);
  HINSTANCE module = GetModuleHandleW(nullptr);
  t->container = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1000, 1, instance->hwndFrame,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(TAB_BAR_ID)), module, t);
  if (!t->container) return;
  const DWORD style = TabControlStyle(instance, t);
  t->control = CreateWindowExW(0, WC_TABCONTROLW, L"", style, 0, 0, 300, 300, t->container, nullptr, module, nullptr);
  if (!t->control) {
    DestroyWindow(t->container);
    t->container = nullptr;
    return;
  }
  // Set before the procedure is replaced, because ControlProc finds its state through this
  // property.
  SetPropW(t->control, kStateProperty, t);
  t->controlProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(t->control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
  // Empty names take visual styles off the control, so it draws in the classic way or leaves the
  // drawing to DrawTabItem.
  if (!t->themed) LateSetWindowTheme(t->control, L"", L"");
  EnsureUiFonts(&instance->fontSet);
  HFONT font = instance->fontSet.tabFont ? instance->fontSet.tabFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The font comes first because the tabs' height depends on it; the height is then measured on
  // the filled strip, and the layout uses that height.
  SetTabBarFont(instance, font);
  RefreshTabBar(instance, !showTexts, 0);
  UpdateTabBarHeight(instance);
  LayoutTabBar(instance);
  if (ReadTabBarSettings(instance).position != TAB_BAR_HIDDEN) ShowWindow(t->container, SW_SHOWNA);
}

// Destroying the container takes the control with it, and ControlProc cleans up on the way. The
// image list goes only after that, and the dock is told about the height of 0 last, so the room is
// given back.
void DestroyTabBar(EditorInstance* instance) {
  TabBarState* t = &instance->tabBar;
  if (t->closeButton && IsWindow(t->closeButton)) DestroyWindow(t->closeButton);
  t->closeButton = nullptr;
  if (t->container && IsWindow(t->container)) DestroyWindow(t->container);
  t->container = t->control = nullptr;
  if (t->images) ImageList_Destroy(t->images);
  t->images = nullptr;
  t->width = t->height = 0;
  SetDockHeight(instance);
}

void RecreateTabBarForFont(EditorInstance* instance) {
  // The fonts are brought up to date even when there is no bar to remake.
  EnsureUiFonts(&instance->fontSet);
  if (!instance->tabBar.control) return;
  CreateTabBar(instance, IsFront(instance));
}

void SetTabBarFont(EditorInstance* instance, HFONT font) {
  TabBarState* t = &instance->tabBar;
  t->font = font;
  if (t->control) SendMessageW(t->control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  UpdateTabBarHeight(instance);
}

// Finds the strip's height by asking the control how much of a 300 by 300 square it leaves for
// content, then passes the result to the dock. It does not move the bar; LayoutTabBar does.
void UpdateTabBarHeight(EditorInstance* instance) {
  TabBarState* t = &instance->tabBar;
  if (!t->control) {
    t->width = t->height = 0;
    SetDockHeight(instance);
    return;
  }
  const TabBarSettings s = ReadTabBarSettings(instance);
  const bool dummy = SendMessageW(t->control, TCM_GETITEMCOUNT, 0, 0) == 0;
  HIMAGELIST temporary = nullptr;
  // An empty control has no tab to measure, so a blank one is inserted for the moment. If icons
  // are shown and there is no image list, a temporary one makes the 16-pixel icons count.
  if (dummy) {
    if (s.showIcons && !SendMessageW(t->control, TCM_GETIMAGELIST, 0, 0)) {
      temporary = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
      SendMessageW(t->control, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(temporary));
    }
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<WCHAR*>(L"");
    SendMessageW(t->control, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  RECT r = {0, 0, 300, 300};
  SendMessageW(t->control, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  if (dummy) {
    SendMessageW(t->control, TCM_DELETEITEM, 0, 0);
    if (temporary) {
      // The list is detached from the control before it is destroyed.
      SendMessageW(t->control, TCM_SETIMAGELIST, 0, 0);
      ImageList_Destroy(temporary);
    }
  }
  t->width = 0;
  // With tabs at the top, content starting at 22 gives a height of 23; at the bottom, content
  // ending at 278 gives 301 - 278 = 23.
  if (s.position == TAB_BAR_BOTTOM) t->height = s.buttons ? r.top : 301 - r.bottom;
  else t->height = r.top + 1;
  if (t->container) SetWindowPos(t->container, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // A bar that is hidden, or hides itself for a single window, takes no room although its windows
  // still exist.
  if (s.position == TAB_BAR_HIDDEN || (s.autoHideSingle && OwnTabWindowCount(instance) <= 1)) t->width = t->height = 0;
  SetDockHeight(instance);
}

void LayoutTabBar(EditorInstance* instance) {
  TabBarState* t = &instance->tabBar;
  if (!t->control || !instance->hwndFrame) return;
  const TabBarSettings s = ReadTabBarSettings(instance);
  if (s.position == TAB_BAR_HIDDEN || instance->client.compareMode) return;
  if (s.autoHideSingle && OwnTabWindowCount(instance) <= 1) {
    ShowWindow(t->container, SW_HIDE);
    return;
  }
  if (!IsWindowVisible(t->container)) ShowWindow(t->container, SW_SHOWNA);
  RECT client;
  GetClientRect(instance->hwndFrame, &client);
  const int height = t->height;
  int top;
  if (s.position == TAB_BAR_BOTTOM) {
    const DockFixedBars& f = instance->dock.fixed;
    // The dock's bottom extent already includes this bar, so its own height is taken off. With an
    // extent of 50 and a bar of 23, 27 remain for the others, and in a client area of 600 the top
    // is 600 - 23 - 27 = 550.
    const int bottomBars = GetDockBottomExtent(&instance->dock, nullptr) - (f.tabBarAtBottom ? f.tabBarHeight : 0);
    top = client.bottom - height - bottomBars;
  } else {
    top = client.top + instance->dock.fixed.toolbarHeight;
  }
  const int width = client.right - client.left;
  SetWindowPos(t->container, nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The control is narrower than the container by the small close button, which PaintContainer
  // draws on the free strip.
  const int controlWidth = width - (s.miniClose ? TAB_MINI_CLOSE_WIDTH : 0);
  int y, h;
  if (s.position == TAB_BAR_BOTTOM) {
    if (s.buttons) y = 0, h = height - 2;
    else y = -6, h = height + 3;
  } else {
    // The three rows above the control are where PaintContainer draws the edge lines.
    y = 3, h = height + 3;
  }
  SetWindowPos(t->control, nullptr, 0, y, controlWidth, h, SWP_NOZORDER | SWP_NOACTIVATE);
  // Sent explicitly, since SetWindowPos sends no WM_SIZE when the size stays the same and the
  // control would not arrange its tabs again.
  SendMessageW(t->control, WM_SIZE, SIZE_RESTORED, MAKELPARAM(controlWidth, h));
  // Only the group's front window fills its strip with real tabs; the others hold one blank tab.
  RefreshTabBar(instance, !IsFront(instance), 0);
}

// Empties the strip and fills it again, then settles widths, scroll position, selection and, where
// the settings make it variable, the height. empty puts in a single blank tab instead of the
// windows.
void RefreshTabBar(EditorInstance* instance, int empty, int keepLayout) {
  TabBarState* t = &instance->tabBar;
  // A relayout started from here can lead back to this function; the counter makes that inner call
  // return. Each way out below has to lower it again, or the strip would never refresh again.
  if (!t->control || t->refreshing) return;
  ++t->refreshing;
  const TabBarSettings s = ReadTabBarSettings(instance);
  // Redrawing is off while tabs come and go, and each way out has to turn it on again.
  SendMessageW(t->control, WM_SETREDRAW, FALSE, 0);
  SendMessageW(t->control, TCM_DELETEALLITEMS, 0, 0);
  HWND upDown = UpDownOf(t->control);
  if (s.overflow != 1 && upDown) SendMessageW(upDown, UDM_SETPOS, 0, 0);
  LONG_PTR style = GetWindowLongPtrW(t->control, GWL_STYLE);
  if (s.fixedWidth) style |= TCS_FIXEDWIDTH | TCS_FORCELABELLEFT;
  else style &= ~static_cast<LONG_PTR>(TCS_FIXEDWIDTH | TCS_FORCELABELLEFT);
  SetWindowLongPtrW(t->control, GWL_STYLE, style);
  SetTabMinWidth(t, s.fixedWidth);
  int selection = -1, count = 0;
  HWND* list = nullptr;
  if (empty) {
    NewImageList(t, 0, false);
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<WCHAR*>(L"");
    SendMessageW(t->control, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  } else {
    list = TabOrderList(instance, &count);
    // Without a list the strip stays empty, and the rest of the work is skipped.
    if (!list) {
      SendMessageW(t->control, WM_SETREDRAW, TRUE, 0);
      --t->refreshing;
      return;
    }
    NewImageList(t, count, s.showIcons || s.closeMode != TAB_CLOSE_NONE);
    for (int j = 0; j < count; ++j) {
      // No more windows are queried once this one is closing.
      if (instance->fClosing) break;
      HWND w = list[count - 1 - j];
      AddTabItem(instance, t, j, w, s, nullptr);
      if (w == instance->hwndFrame) selection = j;
    }
  }
  SendMessageW(t->control, WM_SETREDRAW, TRUE, 0);
  upDown = UpDownOf(t->control);
  // Visible arrows mean the tabs did not fit, so they get equal shares of the width beside the
  // arrows: (640 - 40) / 10 gives 60 for ten tabs. SetTabMinWidth stops at 32, so with very many
  // tabs the arrows remain.
  if (!empty && s.overflow == 1 && upDown && IsWindowVisible(upDown) && count > 0) {
    SetWindowLongPtrW(t->control, GWL_STYLE, GetWindowLongPtrW(t->control, GWL_STYLE) | TCS_FIXEDWIDTH | TCS_FORCELABELLEFT);
    RECT control, arrows;
    GetClientRect(t->control, &control);
    GetWindowRect(upDown, &arrows);
    SetTabMinWidth(t, (control.right - (arrows.right - arrows.left)) / count);
  }
  InvalidateRect(t->control, nullptr, TRUE);
  int32_t* first = FirstVisible(instance);
  const int items = static_cast<int>(SendMessageW(t->control, TCM_GETITEMCOUNT, 0, 0));
  if (s.overflow == 0 && first) {
    // The front tab is the first one, or this window is not in the list: the strip starts from the
    // beginning.
    if (selection <= 0) *first = 0;
    if (*first >= 0 && *first < items) ScrollTo(t->control, *first & 0xFFFF);
  }
  if (selection >= 0) SendMessageW(t->control, TCM_SETCURSEL, static_cast<WPARAM>(selection), 0);
  // Selecting a tab can scroll the strip to make it visible, so the position is read back after
  // that. Without arrows all tabs fit and it is 0.
  if (s.overflow == 0 && first) {
    upDown = UpDownOf(t->control);
    if (upDown && IsWindowVisible(upDown)) {
      *first = LOWORD(SendMessageW(upDown, UDM_GETPOS, 0, 0));
    } else {
      *first = 0;
      ScrollTo(t->control, 0);
    }
  }
  FreeTabList(list);
  const int oldHeight = t->height;
  // Several rows can change the bar's height, and then the frame has to be laid out again. With
  // keepLayout this is posted, to happen after the caller is done, instead of being run at once.
  if (s.overflow == 2) {
    UpdateTabBarHeight(instance);
    if (t->height != oldHeight) {
      if (keepLayout) PostMessageW(instance->hwndFrame, WMX_RELAYOUT, 0, 0);
      else instance->bars->relayoutClient(instance, 0);
    }
  } else if (s.autoHideSingle && !keepLayout) {
    RECT bar = {};
    if (t->container) GetWindowRect(t->container, &bar);
    UpdateTabBarHeight(instance);
    // Also true when the height is unchanged but the visible container does not have it yet, as
    // when a second window makes a hidden bar appear.
    if (t->height != oldHeight || (IsWindowVisible(t->container) && t->height != bar.bottom - bar.top))
      instance->bars->relayoutClient(instance, 0);
  }
  --t->refreshing;
  UpdateWindow(t->control);
  UpdateTabWindowIcon(instance, 0);
}

// Runs a configured mouse command on the tab under the cursor. Returns 0 when a menu was opened or
// when the command needs a tab and none was hit, else 1, also for command 0, which does nothing.
int RunTabMouseCommand(EditorInstance* instance, int command) {
  TabBarState* t = &instance->tabBar;
  const int index = TabHitTestAtCursor(t->control);
  if (index < 0) {
    // These commands act on a tab; beside the tabs they are dropped. Others go on to the default
    // case below and run in this window.
    switch (command) {
      case CMD_CLOSE_FILE: case CMD_MINIMIZE_TAB: case CMD_SEPARATE_TAB: case CMD_CLOSE_OTHER_TABS:
      case CMD_CLOSE_LEFT_TABS: case CMD_CLOSE_RIGHT_TABS: case CMD_SEPARATE_TAB_NO_DIALOG:
        return 0;
      case -1:
        BarContextMenu(instance, BAR_MENU_TAB_BAR, 0, nullptr, 0);
        return 0;
    }
  } else if (command == -1) {
    BarContextMenu(instance, BAR_MENU_TAB, index, nullptr, 0);
    return 0;
  }
  if (command == 0) return 1;
  HWND w = TabWindowAtIndex(instance, index);
  switch (command) {
    case CMD_CLOSE_FILE:
      // With two or more windows in the group the tab's window exits altogether; the only window
      // stays and just closes its file.
      if (w) RunCommandIn(w, OwnTabWindowCount(instance) >= 2 ? CMD_EXIT : CMD_CLOSE_FILE, COMMAND_QUEUED);
      return 1;
    case CMD_MINIMIZE_TAB:
    case CMD_CLOSE_OTHER_TABS:
    case CMD_CLOSE_LEFT_TABS:
    case CMD_CLOSE_RIGHT_TABS:
      if (w) RunCommandIn(w, command, COMMAND_QUEUED);
      return 1;
    case CMD_SEPARATE_TAB:
    case CMD_SEPARATE_TAB_NO_DIALOG:
      if (w) {
        // The window is asked to show itself first; the separating command is queued and runs
        // later.
        SendTabRequest(instance, w, TABSUPD_SHOWACTIVE, 0);
        RunCommandIn(w, command, COMMAND_QUEUED);
      }
      return 1;
    default:
      RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
      return 1;
  }
}

// After an activation the own tab should be the first one; if the selection is elsewhere, the
// strip is filled again. The other windows are then told that the tab cycling is over.
void RefreshTabBarsAfterActivation(EditorInstance* instance) {
  TabBarState* t = &instance->tabBar;
  if (t->control && SendMessageW(t->control, TCM_GETCURSEL, 0, 0) != 0) RefreshTabBar(instance, 0, 0);
  t->reorder = 0;
  const TarnwickShareMem2ex* s = instance->shared.link.view;
  if (!s) return;
  for (const TAB_GROUP& g : s->tabGroups)
    for (int e = 0, n = TabWindowCount(&g); e < n; ++e) {
      HWND w = TabWindow(g.order[e]);
      // Goes to the windows of all groups except this one, and is posted so that a busy window
      // does not hold this one up.
      if (w != instance->hwndFrame) PostMessageW(w, WMX_TAB_CYCLE_END, 0, 0);
    }
}

void RefreshTabBarIfReordered(EditorInstance* instance) {
  TabBarState* t = &instance->tabBar;
  // The flag is a request for one check: it is cleared below whether or not the strip had to be
  // refilled.
  if (!t->reorder) return;
  if (IsFront(instance) && t->control && SendMessageW(t->control, TCM_GETCURSEL, 0, 0) != 0) RefreshTabBar(instance, 0, 0);
  t->reorder = 0;
}

// Sets the icons of the top-level window. If they follow the tabs, only the group's front window
// does so, and without force only when its icon changed. If they do not, nothing happens without
// force, which then sets the default icons.
void UpdateTabWindowIcon(EditorInstance* instance, int force) {
  if (!TabModeOn(instance) || !instance->hwndFrame) return;
  TabBarState* t = &instance->tabBar;
  HICON big = nullptr, small = nullptr;
  if (instance->config.live.fields.env.TabEditEx2 & kTabEdit2IconFollowsTab) {
    if (OwnFrontWindow(instance) != instance->hwndFrame) return;
    // The low 31 bits of the icon's handle serve as the value to recognise a change by.
    const int kind = static_cast<int>(reinterpret_cast<intptr_t>(instance->client.icons[0]) & 0x7FFFFFFF);
    if (!force && kind == t->iconKind) return;
    t->iconKind = kind;
    big = instance->client.icons[0];
    // A document with only a large icon uses it for both sizes; one with neither gets the defaults
    // below.
    small = instance->client.icons[1] ? instance->client.icons[1] : big;
  } else {
    if (!force) return;
  }
  if (!big) big = LoadDefaultIcon(1);
  if (!small) small = LoadDefaultIcon(0);
  t->frameIcons[0] = big;
  t->frameIcons[1] = small;
  // The frame may sit inside another top-level window, which is then the one whose icon the user
  // sees.
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  DWORD_PTR old = 0;
  // The wait is limited to 300 ms per icon and is given up at once for a hung window, so this one
  // does not freeze along with it.
  SendMessageTimeoutW(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big), SMTO_ABORTIFHUNG, 300, &old);
  SendMessageTimeoutW(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small), SMTO_ABORTIFHUNG, 300, &old);
}
