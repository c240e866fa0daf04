// Numbers of the small settings dialogs and the pages outside the environment dialog: the
// character code, the macro registration, the tab mode and the bars' details. Defines, so
// that the resource script includes them too.
#pragma once

// --- "Show character code" --------------------------------------------------------------
#define IDD_CHAR_CODE 194
#define IDC_CHAR_CODE_SAMPLE 1166
#define IDC_CHAR_CODE_CP_LABEL 1271
#define IDC_CHAR_CODE_CP 1165
#define IDC_CHAR_CODE_EUC 1163
#define IDC_CHAR_CODE_JIS 1164
#define IDC_CHAR_CODE_UNICODE 1162
#define IDC_CHAR_CODE_UTF8 1167

// --- macro registration -----------------------------------------------------------------
#define IDD_MACRO_FRAME 1607           // tree 1026 ("Target(&L):"), OK, Cancel, Help, place 519
#define IDD_MACRO_PAGE 180             // ten rows of one group of the 80 registered macros
#define IDD_MACRO_EVENTS 1608          // the event macros
#define IDC_MACRO_LABEL 422            // 422-431: "macro &1:" ...
#define IDC_MACRO_TITLE 263            // 263-272
#define IDC_MACRO_FILE 273             // 273-282: combos of the macro folder's files
#define IDC_MACRO_BROWSE 1345          // 1345-1354: "..."
#define IDC_MACRO_EDIT 1246            // 1246-1255: "edit"
#define IDC_MACRO_GROUP 477            // hidden group combo
#define IDC_MACRO_GROUP_TITLE 478
#define IDC_MACRO_FOLDER 1701          // the macro folder (read-only)
#define IDS_MACRO_GROUP_FORMAT 441     // "%c1 - %c0"

// --- the bars' detail dialogs -----------------------------------------------------------
#define IDD_STATUS_BAR_DETAIL 1648     // "Detail of statusbar"
#define IDC_STATUS_TABS 1897           // "At normal", "At docking"
#define IDC_STATUS_NORMAL_LIST 1654
#define IDC_STATUS_DOCKING_LIST 1655
#define IDC_STATUS_RESET 1007
#define IDC_STATUS_CLICKABLE 1898
#define IDC_STATUS_CALC 2066
#define IDC_STATUS_UP 1337
#define IDC_STATUS_DOWN 1338
#define IDD_FUNCTION_KEY_DETAIL 1621   // "Function key detail"

// --- "Detail of tab mode" ------------------------------------------------------------------
#define IDD_TAB_MODE_FRAME 1615        // Reset 2006, OK, Cancel, Help 339, place 519
#define IDD_TAB_DESIGN 1586
#define IDD_TAB_ORDER 1614
#define IDD_TAB_MOUSE 1588
#define IDD_TAB_COMPATIBILITY 1664
#define IDC_TAB_DRAW_COLOR 2050        // the drawing colour's swatch

// --- "Toolbar customize" -------------------------------------------------------------------
#define IDD_TOOLBAR_FRAME 1635         // Reset 2006, OK, Cancel, Help 339, place 519
#define IDD_TOOLBAR_DESIGN_PAGE 1687

// --- "Default encoding" ----------------------------------------------------------------------
#define IDD_DEFAULT_ENCODING 1584
#define IDC_DEFAULT_ENCODE_KIND 1433     // "En&coding : "
#define IDC_DEFAULT_ENCODE_RETURN 1432   // "&Return : "
#define IDC_DEFAULT_ENCODE_BOM 2230      // "B&OM :"

// --- "File types" ------------------------------------------------------------------------------
#define IDD_FILETYPES 1544
#define IDC_FILETYPES_TABS 1234
#define IDC_FILETYPES_OPEN 1229
#define IDC_FILETYPES_SAVEAS 1235
#define IDC_FILETYPES_COMMON 1236        // never shown: the group kept as it is
#define IDC_FILETYPES_ADD 1230
#define IDC_FILETYPES_DELETE 1231
#define IDC_FILETYPES_EDIT 1232
#define IDC_FILETYPES_RESET 1233
#define IDC_FILETYPES_UP 1237
#define IDC_FILETYPES_DOWN 1238
#define IDS_FILETYPES_OPEN_TAB 630       // "\"Open\" dialog"
#define IDS_FILETYPES_SAVEAS_TAB 631     // "\"Save as\" dialog"

// --- the environment pages' detail dialogs that store at once -----------------------------------
#define IDD_SAVEAS_OTHER 1672            // "Other" of the File page
#define IDD_DEBUG_DETAIL 1579            // the second "Debug" dialog
#define IDC_DETAIL_RESET 1007            // "&Reset": the factory values, the dialog stays
#define IDD_BOX_SELECT_INPUT 1670        // "Detail of input character when box selecting"
#define IDD_TSV_CSV_DETAIL 1660          // "Detail of TSV/CSV (environment)"
#define IDD_COMPLETE_ANY 1644            // "Complete at any dialogs"

// --- more detail dialogs of the environment pages ----------------------------------------------
#define IDD_RULER_DETAIL 263             // "Detail of ruler (environment)" (Display page, the tab-stop menu)
#define IDD_JOINT_CHARACTER 1677         // "Advance of joint character" (Advanced edit 2)
#define IDD_HSCROLL_DETAIL 1681          // "Horizontal scroll bar detail" (Window page)
#define IDD_MENU_TIP_DETAIL 1665         // "Right tip of menu bar" (Window page)
#define IDD_PERFORMANCE_DETAIL 1574      // "Performance" (Performance page): the page stores its record
#define IDD_BROWSER_MAILER 214           // the Link page's "&Browser...": the programs that open addresses
#define IDD_DEBUG_SWITCHES 1578          // the first "Debug" dialog (Debug page's "&Detail..."): the page takes its record
#define IDD_NETEX_DETAIL 1583            // "Detail of using Skyvane Explorer" (File page)
#define IDD_MARKER_COLORS 1691           // "Colors" of the found-string markers (Find marker page)
#define IDC_MARKER_LIST 1058
#define IDC_MARKER_TEXT 1029
#define IDC_MARKER_BACK 1064
#define IDC_MARKER_STYLE 1067
#define IDC_MARKER_RESET 1069
