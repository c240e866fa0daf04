// Timer ids: the one table of them, grouped by the window that runs the timer. An id means
// what is written here only on its own window: the toolbar's 1 is not the text window's 1.
// The file dialogs' hook timers are numbered with the dialogs' controls (files/FileDialogIds.h).
#pragma once
#include <windows.h>

// The text window (EditorInstance::hwndClient). Ids below 256 that go through
// StartEditorTimer are tracked in MouseInputState::liveTimers.
enum EditorTimerId : UINT_PTR {
  TIMER_DRAG_SCROLL = 1,
  TIMER_KEY_REPEAT_FIRST = 2,
  TIMER_KEY_REPEAT = 3,
  TIMER_AUTO_SAVE = 4,
  TIMER_ESC_PREFIX = 5,
  TIMER_FILE_WATCH = 6,
  TIMER_REENABLE = 7,
  TIMER_MODAL_LOAD = 9,
  TIMER_SEARCH_FOLLOW = 10,
  TIMER_OUTLINE = 11,
  TIMER_HANG_CHECK = 13,        // 100 ms, once: the window stands, the start was no hang
  TIMER_FOLD_MARGIN = 14,
  TIMER_STATUS_BAR = 15,
  TIMER_AUTO_SCROLL = 16,       // the middle-button auto scroll
  TIMER_EVENT_UPDATE = 17,
  TIMER_EVENT_CURSOR = 18,
  TIMER_TITLE = 20,
  TIMER_EVENT_ACTIVE = 21,
  TIMER_SWITCH_LIST = 22,
  TIMER_REWRAP = 23,
  TIMER_TAB_FOCUS = 25,
  TIMER_IME_FOCUS = 26,
  TIMER_HOVER_FRAME = 28,       // the hover frame is erased once the pointer left the text
  TIMER_STATUS_MESSAGE = 29,
  TIMER_LINKSCOUT = 118,        // 30 ms, once: the link add-in is loaded after the window shows
  TIMER_ICON_THREAD = 119,      // polls the icon worker until it ended
  TIMER_RULER_DRAG = 121,
  TIMER_DROP_SCROLL = 122,
  TIMER_START_SIGNAL = 123,     // 20 ms: the start signal is held until the document is loaded
  TIMER_EXIT_ALL = 124,         // once: the exit-all relay announced by WMX_EXITALL_PENDING is over
  TIMER_RENDERER = 128,         // the renderer's drawing was replaced: the window drops it
};

// The editor frame: the timers that WindowWrappers hands out, one per slot.
constexpr UINT_PTR WINDOW_TIMER_FIRST = 200;  // 200-207
constexpr int WINDOW_TIMER_SLOTS = 8;

// The tab-mode common frame.
enum CommonFrameTimerId : UINT_PTR {
  COMMON_FRAME_TIMER_ENABLE = 24,   // the frame gives the focus to its tab and is enabled again
  COMMON_FRAME_TIMER_FOCUS = 27,    // once, after a system command: the focus goes back to the tab
};

// The resident window.
enum ResidentTimer : UINT_PTR {
  RESIDENT_TIMER_HOTKEY_MENU = 110,       // 300 ms, once: hot key 100 again (a "tty" window was in front)
  RESIDENT_TIMER_HOTKEY_HISTORY = 111,    // 300 ms, once: hot key 101 again
  RESIDENT_TIMER_CLIPBOARD_READ = 112,    // 200 ms, once: the deferred clipboard read
  RESIDENT_TIMER_TRAY_CLICK = 113,        // 20 ms, once: the menu of a click on the icon
  RESIDENT_TIMER_TRAY_DOUBLE_CLICK = 114, // 20 ms, once: the double-click command
  RESIDENT_TIMER_TRAY_RETRY = 115,        // 500 ms, once: add the icon again (at most 50 times)
  RESIDENT_TIMER_HOUSEKEEPING = 116,      // 2000 ms
  RESIDENT_TIMER_TASKBAR_BUTTON = 117,    // 1000 ms, once: the taskbar button goes again
  RESIDENT_TIMER_SUPPRESS_CHECK = 125,    // 300 ms: the clipboard-suppression check
  RESIDENT_TIMER_CHAIN_RECOVERY = 126,    // 200 ms: rejoin the clipboard watch
};

// The bars, the panes and the dialogs, each on its own window.
enum BarTimerId : UINT_PTR {
  TOOLBAR_TIMER_SEARCH = 1,         // the docked toolbar: the real-time search box
  TABBAR_TIMER_MINI_CLOSE = 100,    // the tab bar's container: the mini close button's hover
  TABBAR_TIMER_TAB_CLOSE = 101,     // the tab bar's container: the hovered tab's close button
  STATUS_ZOOM_TIMER = 100,          // the status bar's zoom popup
  TREE_TIP_TIMER = 100,             // the tree control's tip window
  OUTLINE_TIMER_MODIFIERS = 100,    // the outline pane: 100 ms, the function-key bar follows Shift and Ctrl
  OUTLINE_TIMER_MOVE_CTRL = 101,    // the outline pane: 100 ms while its caption is dragged, Ctrl pressed or let go
  OUTLINE_TIMER_FRONT = 102,        // the floating outline pane: 100 ms, at most 2 s, its editor's activation waits for the front
  FIND_TIMER_LIVE_SEARCH = 1,       // the find dialog: the search as typed
  ENCODING_TIMER_PREVIEW = 1000,    // the encoding dialogs: the preview follows the choice
  RESTORE_STRIP_TIMER_RAISE = 123,  // the full-screen restore strip: 300 ms, raised over its siblings
};
