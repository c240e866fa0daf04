// String-table ids, dialog templates, control ids and messages of the grep (texts and
// templates in search/res/Grep.rc).
#pragma once
#include <windows.h>
#include "platform/Messages.h"

enum GrepStringId : UINT {
  IDS_GREP_READ_ERROR = 16,            // "Error at file read."
  IDS_GREP_NO_FOLDER = 113,            // " is no-existing folder."
  IDS_GREP_PROGRAM = 154,              // "VESSA.EXE" (the program's table)
  IDS_GREP_FILE_BUSY = 270,            // " : This file may used by other process."
  IDS_GREP_NO_SUBFOLDER = 275,         // "Cannot search sub-folder because ..."
  IDS_GREP_TITLE = 277,                // "execute grep"
  IDS_GREP_CURRENT_CONTENT = 319,      // "(current content)"
  IDS_GREP_NETWORK_FOLDER = 376,       // "Select the folder where you want to search."
  IDS_GREP_NO_FILE = 379,              // "Not found file."
};

enum GrepDialogId : int {
  IDD_GREP_PROGRESS = 187,
  IDD_GREP_NEW = 206,
  IDD_GREP_ERROR_RETRY = 275,          // the shell's error dialogs
  IDD_GREP_CONFIRM_REPLACE = 1624,
  IDD_GREP_SAVE_PROMPT = 1627,
  IDD_GREP_OLD_HOOK = 1657,
  IDD_GREP_OVER_LIMIT = 1679,
  IDD_GREP_ERROR_FORCE = 1692,
  IDD_GREP_SHORT_NAME = 1700,
};

// Controls of the grep dialogs.
enum GrepControlId : int {
  IDC_GREP_SEARCH = 139, IDC_GREP_CASE = 140, IDC_GREP_WORD = 141, IDC_GREP_REPLACE = 154,
  IDC_GREP_HELP = 339, IDC_GREP_REGEX = 347, IDC_GREP_LIBRARY = 349, IDC_GREP_SUBFOLDERS = 353,
  IDC_GREP_FUZZY = 355, IDC_GREP_MINIMISE = 411, IDC_GREP_NAMES_ONLY = 470, IDC_GREP_BROWSE = 510,
  IDC_GREP_NETWORK = 550, IDC_GREP_ENCODING = 551, IDC_GREP_FOLDER_LIST = 1121, IDC_GREP_DRIVES = 1137,
  IDC_GREP_FILES = 1152, IDC_GREP_FULL_PATH = 1153, IDC_GREP_FOLDER = 1287, IDC_GREP_FUZZY_OPTIONS = 1330,
  IDC_GREP_HIGHLIGHT = 1331, IDC_GREP_ENCODING_SETTINGS = 1393, IDC_GREP_WARNING = 1498,
  IDC_GREP_REPLACE_TOGGLE = 1735, IDC_GREP_BACKUP = 1746, IDC_GREP_PREVIEW = 1747, IDC_GREP_OUTPUT = 1750,
  IDC_GREP_SEARCH_MENU = 1751, IDC_GREP_REPLACE_MENU = 1752, IDC_GREP_FILE_TYPES = 1753,
  IDC_GREP_RULE_DIALOG = 1758, IDC_GREP_RULE = 1759, IDC_GREP_RULE_TEXT = 1772, IDC_GREP_UNMATCH = 2087,
  IDC_GREP_MULTILINE = 2133, IDC_GREP_REPLACE_LABEL = 2134,
  // the progress dialog
  IDC_GREP_PROGRESS_FILE = 182, IDC_GREP_PROGRESS_COUNT = 184, IDC_GREP_PROGRESS_DETAIL = 2288,
  IDC_GREP_PROGRESS_TEXT = 2289, IDC_GREP_PROGRESS_KEEP = 2291, IDC_GREP_PROGRESS_FILE_LABEL = 2292,
  IDC_GREP_PROGRESS_COUNT_LABEL = 2293,
  // the confirmation, save and 8.3-name dialogs, the over-limit warning
  IDC_GREP_CONFIRM_TEXT = 1625, IDC_GREP_CONFIRM_YES = 1626, IDC_GREP_CONFIRM_NO = 1628,
  IDC_GREP_CONFIRM_BACKUP = 1629, IDC_GREP_CONFIRM_EXPLORER = 1630, IDC_GREP_CONFIRM_ICON = 1631,
  IDC_GREP_SAVE_NAME = 1632, IDC_GREP_SAVE_TEXT = 1633, IDC_GREP_YES_TO_ALL = 1634,
  IDC_GREP_SHORT_TEXT = 1701, IDC_GREP_SHORT_ICON = 1702, IDC_GREP_SHORT_YES = 1760, IDC_GREP_SHORT_YES_ALL = 1761,
  IDC_GREP_SHORT_NO = 1762, IDC_GREP_SHORT_NO_ALL = 1764,
  IDC_GREP_LIMIT_FILES = 2328, IDC_GREP_LIMIT_ENVIRONMENT = 2329, IDC_GREP_LIMIT_ICON = 2330,
  // the error dialogs of the shell
  IDC_GREP_SKIP_ALL = 1774, IDC_GREP_FORCE_ALL = 1773, IDC_GREP_FORCE = 2363,
};

// Private messages of the grep.
constexpr UINT GREP_MSG_QUERY_FILETITLE = 1141;   // a window's file name through a mapping
constexpr UINT GREP_MSG_QUERY_FILENAME = 1201;    // a window's full file name through a mapping
constexpr UINT GREP_MSG_QUERY_TITLE = 1164;       // a window's title through a mapping
constexpr UINT GREP_MSG_JOIN_TAB_GROUP = 1187;    // a window started for the grep dialog joins its group
constexpr UINT GREP_MSG_COUNT = WMX_GREP_PROGRESS_COUNT;        // to the progress dialog: wParam a count
constexpr UINT GREP_MSG_REGISTER = WMX_GREP_PROGRESS_REGISTER;     // to the progress dialog: wParam 0/1, lParam a flag
constexpr UINT GREP_MSG_HANDOVER = WMX_GREP_HANDOVER;     // a grep as a command line through a mapping
constexpr UINT GREP_MSG_RUN = WMX_GREP_RUN;          // the window runs the grep it accepted
// The receiving window asks the sender whether it is handing this grep over: wParam 0,
// lParam the token of the mapping; the sender answers GREP_HANDOVER_CONFIRMED.
constexpr UINT GREP_MSG_HANDOVER_CHECK = WMX_GREP_HANDOVER_CHECK;
constexpr UINT GREP_MSG_PANE_REQUEST = 1247;      // codes 109 summary, 110 status text
constexpr UINT GREP_MSG_OUTPANE_COMMAND = 1248;
constexpr UINT GREP_MSG_MACRO_HANDOVER = 1133;
constexpr LRESULT GREP_HANDOVER_CONFIRMED = 0x47524550;   // "GREP"

// Help topics.
enum : int { GREP_HELP_GREP = 49253, GREP_HELP_REPLACE = 49428, GREP_HELP_LIMIT = 49462 };
// Pages of the environment settings the grep opens: the grep page of the dialog, the
// "grep limit characters" dialog (its template) and the encoding detection settings.
enum : int { GREP_ENVIRONMENT_PAGE = 24, GREP_ENVIRONMENT_LIMIT = 1678, GREP_ENVIRONMENT_DETECTION = 1393 };
