// Private window messages between editor windows, the resident process, the
// common frames, the pane plug-ins and the 32-bit bridge: the one numbering plan.
// A number means what is written here only for the receiver named in its comment;
// numbers of WM_USER and above sent to common controls are the controls' own.
// Messages to another process carry no pointers: their data travels in a file
// mapping duplicated into the receiver, which closes the handle in every case.
#pragma once
#include <windows.h>

// Registered by name once per process.
#define TW_PRIVATE_MESSAGE_NAME L"TarnwickPrivate"
#define TW_WHEEL_MESSAGE_NAME L"MSWHEEL_ROLLMSG"
#define TW_TASKBAR_CREATED_NAME L"TaskbarCreated"

enum TarnwickMessage : UINT {
  BRIDGEREQ_HELLO = WM_USER + 1,  // 1025: main thread of the 32-bit helper process TwDll64x32.bin (thread mes...
  BRIDGEREQ_LOADLIBRARY = WM_USER + 2,  // 1026: helper main thread
  BRIDGEREQ_FREELIBRARY = WM_USER + 3,  // 1027: helper main thread
  BRIDGEREQ_MODULEFILENAME = WM_USER + 4,  // 1028: helper main thread
  BRIDGEREQ_GETPROCADDRESS = WM_USER + 5,  // 1029: helper main thread
  BRIDGEREQ_CALL = WM_USER + 10,  // 1034: helper main thread
  BRIDGEREQ_CALLTEXT = WM_USER + 11,  // 1035: helper main thread
  BRIDGEREQ_ENUMFILTERS = WM_USER + 20,  // 1044: helper main thread
  BRIDGEREQ_FILTERVERSION = WM_USER + 21,  // 1045: helper main thread
  BRIDGEREQ_FILTERWIDE = WM_USER + 22,  // 1046: helper main thread
  BRIDGEREQ_FILTERMULTIBYTE = WM_USER + 23,  // 1047: helper main thread
  WMX_QUERY_MODULEPATH = WM_USER + 38,  // 1062: text window (frame passes it on)
  WMX_QUERY_FOLDER = WM_USER + 100,  // 1124: editor window
  WMX_GOTO_LINE = WM_USER + 101,  // 1125: the editor window that already holds the document
  WMX_GOTO_POS = WM_USER + 102,  // 1126: the editor window that already holds the document
  WMX_KEYASSIGN_CHANGED = WM_USER + 103,  // 1127: every other editor window and the mail program's windows
  WMX_HISTORY_CHANGED = WM_USER + 104,  // 1128: every other editor window (BroadcastToEditors)
  WMX_LINKED_PAGE_DOWN = WM_USER + 105,  // 1129: text window of the scroll-linked partner
  WMX_LINKED_PAGE_UP = WM_USER + 106,  // 1130: text window of the partner
  WMX_LINKED_REFRESH = WM_USER + 107,  // 1131: text window of the partner
  WMX_AUTOSAVE = WM_USER + 108,  // 1132: text window
  WMX_MACRO_HANDOVER = WM_USER + 109,  // 1133: text window
  WMX_MACRO_RESUME = WM_USER + 110,  // 1134: text window
  WMX_MENU_CHANGED = WM_USER + 111,  // 1135: every other editor window and the mail program's windows
  WMX_DIVIDED_REFRESH = WM_USER + 112,  // 1136: text window
  WMX_ENV_CHANGED = WM_USER + 114,  // 1138: every other editor window and the mail program's windows
  WMX_TSR_SHOWHELP = WM_USER + 115,  // 1139: resident window
  WMX_ACTIVATE_DEFERRED = WM_USER + 116,  // 1140: end-session window (posted to itself on SC_RESTORE)
  WMX_QUERY_FILETITLE = WM_USER + 117,  // 1141: editor window
  WMX_CLOSE_IF_CLEAN = WM_USER + 118,  // 1142: text window
  WMX_NCPAINT_GUARDED = WM_USER + 119,  // 1143: frame
  WMX_RUN_STARTUP_MACRO = WM_USER + 120,  // 1144: own frame window
  WMX_CLIPHIST_POP = WM_USER + 121,  // 1145: resident window
  WMX_CLOSE_DISCARD = WM_USER + 122,  // 1146: text window
  WMX_CHECKLIST_TOGGLED = WM_USER + 123,  // 1147: parent of an owner-drawn check list of a settings page (wParam the list)
  WMX_CLEAR_SEARCH_WRAP = WM_USER + 124,  // 1148: editor window that owned the clipboard history dialog
  WMX_COMPARE_REQUEST = WM_USER + 126,  // 1150: text window: file compare (wParam a CompareRequest code);
                                        // sent within the process (a range record) it is not answered
  WMX_RESTORE_TITLE = WM_USER + 127,  // 1151: text window
  WMX_GET_COMMAND_NAME = WM_USER + 128,  // 1152: resident window; common frame (forwarded to active tab)
  WMX_CLIPHIST_GET = WM_USER + 129,  // 1153: resident window
  WMX_CLIPHIST_CLEAR = WM_USER + 130,  // 1154: resident window
  WMX_SEARCH_WRAP = WM_USER + 131,  // 1155: text window
  WMX_SEARCH_WRAP_NOW = WM_USER + 132,  // 1156: text window
  WMX_MOVE_TO_FOUND = WM_USER + 133,  // 1157: text window of the search-start window
  WMX_QUERY_ENCODING = WM_USER + 134,  // 1158: editor frame window (handled in the text window procedure)
  WMX_MACRO_WAKEUP = WM_USER + 135,  // 1159: editor frame (posted by a macro's wait worker)
  WMX_TRAY_NOTIFY = WM_USER + 136,  // 1160: resident window
  WMX_TRAY_MENU = WM_USER + 137,  // 1161: resident window
  WMX_OPEN_ENV_DIALOG = WM_USER + 139,  // 1163: text window (posted)
  WMX_QUERY_TITLE = WM_USER + 140,  // 1164: editor window
  WMX_STANDBY_TAKEOVER = WM_USER + 141,  // 1165: first standby editor's frame
  WMX_STANDBY_START = WM_USER + 142,  // 1166: frame (posted to itself)
  WMX_CONFIG_CHANGED = WM_USER + 143,  // 1167: text window
  WMX_PAGE_RELOAD = WM_USER + 144,  // 1168: a settings page: load the controls again from the live record
  WMX_TOOLBAR_CHANGED = WM_USER + 146,  // 1170: text window
  WMX_START_PENDING_EDITOR = WM_USER + 147,  // 1171: resident window
  WMX_TSR_HOTKEY = WM_USER + 148,  // 1172: resident window
  WMX_BRING_TO_FRONT = WM_USER + 150,  // 1174: the foreground editor window, or the resident window
  WMX_CLOSE_DEFERRED = WM_USER + 151,  // 1175: own text window (posted)
  WMX_SHOW_MESSAGE_ID = WM_USER + 152,  // 1176: resident window
  WMX_CLEAR_IGNORED_SOURCE = WM_USER + 153,  // 1177: text window
  WMX_PAGE_QUERYCANCEL = WM_USER + 154,  // 1178: every created settings page (wParam the ending command; result 1 keeps the dialog)
  WMX_NOP = WM_USER + 155,  // 1179: text window
  WMX_LINE_LIMIT_REACHED = WM_USER + 157,  // 1181: text window: the store met the line limit (notice, undo emptied)
  WMX_HELP_QUIT = WM_USER + 158,  // 1182: resident window
  WMX_PLACE_BEHIND = WM_USER + 160,  // 1184: resident window
  WMX_PRINT_SERVICE = WM_USER + 161,  // 1185: frame
  WMX_QUERY_CONFIGNAME = WM_USER + 162,  // 1186: text window
  WMX_SHOW_HIDDEN_WINDOW = WM_USER + 163,  // 1187: text window
  WMX_UPDATE_HSCROLL = WM_USER + 164,  // 1188: text window
  WMX_QUERY_STATUS = WM_USER + 165,  // 1189: text window
  WMX_TAKE_FOCUS = WM_USER + 166,  // 1190: text window
  WMX_QUERY_MACRO_RUNNING = WM_USER + 167,  // 1191: text window
  WMX_CLIPHIST_BEGINWRITE = WM_USER + 168,  // 1192: resident window
  WMX_CLIPHIST_CHECK = WM_USER + 169,  // 1193: resident window
  WMX_INSERTMODE_CHANGED = WM_USER + 170,  // 1194: every other editor window (broadcast)
  WMX_TOPMOST_SUSPEND = WM_USER + 171,  // 1195: frame
  WMX_TABS_UPDATE = WM_USER + 172,  // 1196: first window of the tab group / next window of a relay
  WMX_DEFAULT_ICON = WM_USER + 173,  // 1197: frame
  WMX_OUTLINE_SETTINGS_CHANGED = WM_USER + 174,  // 1198: every other editor window (broadcast)
  WMX_QUERY_HIDDEN = WM_USER + 175,  // 1199: child editor window of a common frame
  WMX_QUERY_WINDOWINFO = WM_USER + 176,  // 1200: resident window; common frame
  WMX_QUERY_FILENAME = WM_USER + 177,  // 1201: own frame (through a mapping)
  WMX_QUERY_DISPLAYNAME = WM_USER + 179,  // 1203: text window (the display name of the window record)
  WMX_QUERY_RULER = WM_USER + 181,  // 1205: frame: the ruler query (wParam kind, lParam a RulerQueryRequest)
  WMX_TOPMOST_CHANGED = WM_USER + 183,  // 1207: frames of the tab group
  WMX_SEARCH_BOX_CHANGED = WM_USER + 184,  // 1208: find or replace dialog (posted to itself): wParam the id of a box whose text changed
  WMX_FRAME_JOINTABGROUP = WM_USER + 186,  // 1210: frame
  WMX_HISTORY_MENU_COMMAND = WM_USER + 187,  // 1211: editor frame (via resident window or common frame)
  WMX_QUERY_PLACEMENT = WM_USER + 188,  // 1212: common frame
  WMX_PING = WM_USER + 189,  // 1213: any Tarnwick32Class window (found with FindWindow)
  WMX_CLIPHIST_FREEALL = WM_USER + 190,  // 1214: resident window
  WMX_CLIPHIST_QUERY = WM_USER + 191,  // 1215: resident window
  WMX_PAGE_SHOWN = WM_USER + 192,  // 1216: a settings page that has just become the visible one
  WMX_OUTLINE_SELECT_CARET = WM_USER + 194,  // 1218: outline pane: select the entry at the caret
  WMX_OPEN_CMDLINE_FILES = WM_USER + 198,  // 1222: own frame window
  // 1223: frame. wParam 1: the place is kept for the search box (it stays empty, detached,
  // until the next search); 0: the caret's row and column are remembered, where real-time
  // search and Escape in the box return to (with real-time search on); others: nothing
  WMX_SAVE_SCROLL = WM_USER + 199,
  WMX_COMMAND_DROPDOWN = WM_USER + 200,  // 1224: text window
  WMX_HELP_OPEN = WM_USER + 202,  // 1226: resident window; common frame
  WMX_GREP_HANDOVER_CHECK = WM_USER + 203,  // 1227: frame that sent WMX_GREP_HANDOVER: lParam the mapping's token
  WMX_GREP_PROGRESS_COUNT = WM_USER + 204,  // 1228: grep progress dialog: wParam a count
  WMX_GREP_PROGRESS_REGISTER = WM_USER + 205,  // 1229: grep progress dialog (own thread only): wParam 0/1, lParam a flag
  WMX_GREP_HANDOVER = WM_USER + 206,  // 1230: frame (result window)
  WMX_GREP_RUN = WM_USER + 207,  // 1231: frame
  WMX_WORDS_REQUEST = WM_USER + 208,  // 1232: frame
  WMX_WORDS_COLLECT = WM_USER + 209,  // 1233: editor frame window (FrameWindowProc -> WordsMessage) or the reside...
  WMX_WORDS_ABORT = WM_USER + 210,  // 1234: window answering WMX_WORDS_COLLECT (any window of its thread)
  WMX_COMMFRAME_REQUEST = WM_USER + 211,  // 1235: resident window
  WMX_COMMFRAME_CONTROL = WM_USER + 212,  // 1236: common frame noted in the instance
  WMX_QUERY_FRAMESTATE = WM_USER + 213,  // 1237: editor window (active tab of a common frame)
  WMX_SIGNAL_STARTED = WM_USER + 214,  // 1238: editor frame window
  WMX_NETEX_LAYOUT = WM_USER + 215,  // 1239: text window
  WMX_START_PROCESS_HERE = WM_USER + 217,  // 1241: resident window; common frame; editor window
  BRIDGE_REPLY = WM_USER + 218,  // 1242: the editor thread that sent the request (thread message)
  WMX_PAGE_RESET = WM_USER + 219,  // 1243: the current settings page: its controls to the factory values
  WMX_FOLLOW_RESULT = WM_USER + 220,  // 1244: the compare partner's text window: wParam 1 previous,
                                      // lParam the identifier of the compare mark reached
  WMX_QUERY_MODIFIED = WM_USER + 221,  // 1245: editor frame or text window of another editor process
  WMX_PANE_HOSTCMD = WM_USER + 222,  // 1246: resident window
  WMX_PANE_REQUEST = WM_USER + 223,  // 1247: editor frame (a common frame passes it to its active tab)
  WMX_OUTPANE_COMMAND = WM_USER + 224,  // 1248: output pane window (TW32OutputPaneServer); the explorer pane answers the probe
  WMX_QUERY_TABGROUP = WM_USER + 225,  // 1249: text window
  WMX_ENDSESSION_ANSWER = WM_USER + 226,  // 1250: common frame named in the shared block
  WMX_NCPAINT_DEFERRED = WM_USER + 227,  // 1251: frame (posted to itself)
  WMX_OPEN_DROPPED = WM_USER + 229,  // 1253: text window of the active tab
  WMX_TABFOCUS_REPAIR = WM_USER + 230,  // 1254: frame of the process's main instance
  WMX_REFRESH_SELECTION = WM_USER + 231,  // 1255: frame
  WMX_MENUBAR_CARET = WM_USER + 233,  // 1257: frame (posted to itself)
  WMX_FOUNDHILIGHT_CHANGED = WM_USER + 234,  // 1258: frame
  WMX_QUERYENDSESSION_FWD = WM_USER + 235,  // 1259: tab of a closing common frame
  WMX_ENDSESSION_FWD = WM_USER + 236,  // 1260: frame; end-session window (posted to itself)
  WMX_FRAME_SYSCOMMAND = WM_USER + 237,  // 1261: common frame (itself)
  WMX_FRAME_NCPAINT_RECT = WM_USER + 238,  // 1262: common frame
  WMX_DEVICECHANGE_FWD = WM_USER + 239,  // 1263: active tab of a common frame
  WMX_HELP_CONTEXT = WM_USER + 240,  // 1264: active tab
  WMX_DRAG_QUERY = WM_USER + 241,  // 1265: text window
  WMX_LINKSCOUT_CALL = WM_USER + 242,  // 1266: text window
  WMX_QUERY_CARET_PIXEL = WM_USER + 243,  // 1267: text window
  WMX_STATUS_HOVER = WM_USER + 244,  // 1268: text window
  WMX_RELAYOUT = WM_USER + 245,  // 1269: frame
  WMX_TOOLBAR_RELAYOUT = WM_USER + 246,  // 1270: frame (posted to itself)
  WMX_ICON_EXTRACTED = WM_USER + 247,  // 1271: text window of the editor (TW32CLIENT)
  WMX_QUERY_AVAILABLE = WM_USER + 248,  // 1272: tab of a closing common frame
  WMX_QUERY_COMPARE_MODE = WM_USER + 249,  // 1273: active tab
  WMX_EXITALL_PENDING = WM_USER + 250,  // 1274: every other editor window (BroadcastToEditors)
  WMX_TAB_ACTIVATED = WM_USER + 251,  // 1275: frame
  WMX_MENULOOP_RESET = WM_USER + 252,  // 1276: active tab
  WMX_TAB_CYCLE_END = WM_USER + 253,  // 1277: frame
  WMX_REGEX_ERROR = WM_USER + 254,  // 1278: frame
  WMX_CONFIRM_SENDER = WM_USER + 255,  // 1279: frame of an editor that may be sending (shell/SenderCheck.h)
  WMX_RUN_STARTUP_REQUEST = WM_USER + 256,  // 1280: own frame: run the start's "/O" request into the window
  WMX_AUTOCOMP_SHOW = WM_USER + 530,  // 1554: editor frame window
  WMX_AUTOCOMP_QUERYCHAR = WM_USER + 531,  // 1555: editor frame window
  WMX_AUTOCOMP_SIZE = WM_USER + 532,  // 1556: editor frame window
  WMX_AUTOCOMP_FILLBUFFER = WM_USER + 543,  // 1567: editor frame window
  // Word completion's notifications to the editor frame window, and the key it may claim.
  WMX_AUTOCOMP_CLOSED = WM_USER + 533,  // 1557: the list closed
  WMX_AUTOCOMP_INSERT = WM_USER + 534,  // 1558: wParam the item about to be inserted
  WMX_AUTOCOMP_KEY = WM_USER + 542,     // 1566: wParam a virtual key; non-zero lets it choose the item
  WMX_TSR_RESTOREFOREGROUND = WM_USER + 1000,  // 2024: resident window
  WMX_CLIPHIST_CHANGED = WM_USER + 1001,  // 2025: the clipboard history dialog (posted in the resident process)
  WMX_FONT_POPUP_CLOSED = WM_USER + 4096,  // 5120: status bar container, posted when the font-size popup closes
};

// Sub-codes (wParam) of WMX_COMMFRAME_REQUEST to the resident window and of
// WMX_COMMFRAME_CONTROL to a common frame.
enum CommFrameRequest : WPARAM {
  COMMFRAMEREQ_GETFRAME = 0,
  COMMFRAMEREQ_FRAMEEMPTY = 2,
  COMMFRAMEREQ_LEAVERESIDENT = 3,
  COMMFRAMEREQ_PING = 123,
};
enum CommFrameControl : WPARAM {
  COMMFRAMECTL_ASSIGNGROUP = 0,
  COMMFRAMECTL_GETSTATE = 1,
  COMMFRAMECTL_INVISIBLE = 2,
  COMMFRAMECTL_TABLEFT = 3,
  COMMFRAMECTL_TOGGLETOPMOST = 4,
  COMMFRAMECTL_FOCUSLOST = 5,     // a tab's caret went with the focus; the frame answers 0
  COMMFRAMECTL_REUSE = 6,
  COMMFRAMECTL_DRAGACCEPT = 7,
  COMMFRAMECTL_PING = 123,
};

// Sub-codes (wParam) of WMX_TABS_UPDATE between the windows of tab groups.
enum TabsUpdateCode : WPARAM {
  TABSUPD_SHOWACTIVE = 0,     // lParam: no-activate flag
  TABSUPD_REFRESHTEXTS = 1,
  TABSUPD_RESETGROUPS = 2,    // lParam 1: reload Env first
  TABSUPD_MODESWITCH = 3,     // lParam 1: the window that started the change
  TABSUPD_ACTIVATE = 4,       // lParam: the tab bar index that was clicked
  TABSUPD_MOVETO = 5,         // lParam: the target group
  TABSUPD_REORDER = 6,        // lParam: the tab bar index to move to
  TABSUPD_DELAYEDSHOW = 7,    // lParam: no-activate flag
  TABSUPD_TOTEXTWINDOWS = 8,  // partner handles made independent of frame handles
  TABSUPD_TOFRAMES = 9,       // ... and back
};

// Messages to a pane window (class TW32ExpPaneServer): the same numbers as three editor
// messages above, which mean something else to an editor window.
enum PaneWindowMessage : UINT {
  WMX_EXPPANE_LOADPROJECT = WM_USER + 102,  // 1126: explorer pane window, lParam the load flags
  WMX_EXPPANE_SAVEPROJECT = WM_USER + 103,  // 1127: explorer pane window
  WMX_EXPPANE_SETMODE = WM_USER + 104,      // 1128: explorer pane window, wParam the mode 0-6
};

// Commands of WMX_PANE_HOSTCMD to the resident window (low word of wParam; the high word
// is the pane's slot number, or the create flags of the two open commands).
enum PaneHostCommandCode : WPARAM {
  PANEHOST_GETSERVICES = 1001,
  PANEHOST_FREEFRAMEPOOL = 1002,
  PANEHOST_REPARENT = 1100,
  PANEHOST_PANECLOSED = 1101,
  PANEHOST_GETWINDOW = 1102,
  PANEHOST_OPENEXPLORER = 1200,
  PANEHOST_REFRESH = 1201,
  PANEHOST_LOADPROJECT = 1202,
  PANEHOST_LOADPROJECTWAIT = 1203,
  PANEHOST_SAVEPROJECT = 1204,
  PANEHOST_GETPROJECT = 1205,
  PANEHOST_SETMODE = 1206,
  PANEHOST_GETMODE = 1207,
  PANEHOST_LOADPROJECTAPI = 1208,
  PANEHOST_SAVEPROJECTAPI = 1209,
  PANEHOST_GETUPDATED = 1210,
  PANEHOST_OPENOUTPUT = 1300,
  PANEHOST_OUTPUT = 1301,
  PANEHOST_PUSHOUTPUT = 1302,
  PANEHOST_POPOUTPUT = 1303,
};

// What PANEHOST_REFRESH asks the panes to read again (lParam bits).
enum PaneRefreshBits : LPARAM {
  PANE_REFRESH_HISTORY = 1,
  PANE_REFRESH_WINDOW_LISTS = 2,
  PANE_REFRESH_BOOKMARKS = 4,
  PANE_REFRESH_FOLDERS = 8,
};

// Sub-codes of WMX_PANE_REQUEST to an editor frame (low word of wParam; a pane puts its
// slot number in the high word).
enum PaneRequestCode : WPARAM {
  PANEREQ_SETFOCUS = 100,
  PANEREQ_OPENPATH = 101,
  PANEREQ_OPENATPOS = 102,
  PANEREQ_WATCHFILE = 103,
  PANEREQ_SAVEPANEGEOMETRY = 104,
  PANEREQ_ISMODAL = 105,
  PANEREQ_REFRESHOUTLINE = 106,
  PANEREQ_BEGINSIZING = 107,
  PANEREQ_RESAVEGEOMETRY = 108,
  PANEREQ_STATUSTEXT = 109,
  PANEREQ_STATUSBUFFER = 110,
  PANEREQ_OPENHISTORY = 111,
  PANEREQ_FINDFROMTOP = 112,
  PANEREQ_SETMACROFILE = 113,
  PANEREQ_RUNMACROFILE = 114,
  PANEREQ_EXPHOST_GETSLOT = 200,   // 200-209: the explorer pane's host; 400-409 the output pane's
  PANEREQ_EXPHOST_DESTROY = 201,
  PANEREQ_EXPHOST_RESIZE = 202,
  PANEREQ_EXPHOST_CLOSE = 203,
  PANEREQ_EXPHOST_DOCKLEFT = 204,
  PANEREQ_EXPHOST_DOCKRIGHT = 205,
  PANEREQ_EXPHOST_DOCKTOP = 206,
  PANEREQ_EXPHOST_DOCKBOTTOM = 207,
  PANEREQ_EXPHOST_RELAYOUT = 208,
  PANEREQ_EXPHOST_GETDOCK = 209,
  PANEREQ_EXP_GETWINDOW = 300,
  PANEREQ_EXP_SETMODE = 301,
  PANEREQ_EXP_GETMODE = 302,
  PANEREQ_EXP_LOADPROJECT = 303,
  PANEREQ_EXP_SAVEPROJECT = 304,
  PANEREQ_EXP_GETPROJECT = 305,
  PANEREQ_EXP_GETUPDATED = 306,
  PANEREQ_OUTHOST_GETSLOT = 400,
  PANEREQ_OUTHOST_DESTROY = 401,
  PANEREQ_OUTHOST_RESIZE = 402,
  PANEREQ_OUTHOST_CLOSE = 403,
  PANEREQ_OUTHOST_DOCKLEFT = 404,
  PANEREQ_OUTHOST_DOCKRIGHT = 405,
  PANEREQ_OUTHOST_DOCKTOP = 406,
  PANEREQ_OUTHOST_DOCKBOTTOM = 407,
  PANEREQ_OUTHOST_RELAYOUT = 408,
  PANEREQ_OUTHOST_GETDOCK = 409,
  PANEREQ_OUT_GETWINDOW = 500,
  PANEREQ_OUT_OUTPUT = 501,
  PANEREQ_OUT_PUSH = 502,
  PANEREQ_OUT_POP = 503,
};
// The output host's sub-codes are the explorer host's, 200 higher.
constexpr WPARAM PANEREQ_OUTHOST_OFFSET = PANEREQ_OUTHOST_GETSLOT - PANEREQ_EXPHOST_GETSLOT;

// Sub-codes of WMX_OUTPANE_COMMAND (low word of wParam).
enum OutputPaneCommandCode : WPARAM {
  OUTPANE_RUN = 0,          // lParam a mapping holding an OutputRunRequest (macro/RunRequest.h)
  OUTPANE_RUNCOMMAND = 1,   // lParam a mapping: command text, 0, folder text, 0
  OUTPANE_STOP = 2,
  OUTPANE_NEXTRESULT = 3,
  OUTPANE_PREVRESULT = 4,
  OUTPANE_PROBE = 5,        // answered with 5
  OUTPANE_CARETRESULT = 6,
  OUTPANE_ISBUSY = 7,
};

// Messages to a tree window (lists/TreeInfo.h).
enum TreeMessages : UINT {
  WMX_TREE_CREATE_GROUPING = WM_USER + 193,   // 1217: (re)create the grouping window
  WMX_TREE_SELECT = WM_USER + 999,            // 2023: like LB_SETCURSEL (wParam index, lParam quiet)
};

// Thread messages to the resident process's pre-read thread (files/PreRead.h): a request
// reads the path in the shared field; any other message interrupts a read.
enum PreReadMessage : UINT {
  PREREAD_REQUEST = WM_USER,
  PREREAD_CANCEL = WM_USER + 1,
};

// Sent or posted by a settings dialog or page to itself.
enum SettingsSelfMessage : UINT {
  WMX_PAGE_CHECK_FOLDERS = WM_USER + 184,  // 1208: the folders page marks its fields that name no folder
  WMX_CONFIG_LIST_FILL = WM_USER + 256,    // 1280: the configuration list dialog: the list filled again
};

// Posted by the tag selection dialog to itself: by the time it comes the lookup has
// selected a line.
constexpr UINT WMX_TAGSELECT_SCROLL = WM_USER + 100;

static_assert(WMX_PING == 1213 && WMX_START_PROCESS_HERE == 1241 && WMX_RUN_STARTUP_MACRO == 1144,
              "message numbers are fixed: other processes send them");
static_assert(WMX_OUTPANE_COMMAND == 1248 && WMX_EXPPANE_SETMODE == 1128, "pane message numbers");
