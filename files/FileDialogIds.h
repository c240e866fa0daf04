// Named numbers of the file dialogs: templates, control ids (the program's and the
// common dialog library's), string ids, private notification codes, timers and the
// commands of the dialogs' system menus. Resource scripts include this header too, so
// it holds nothing but macros and enums.
#pragma once

// --- dialog templates --------------------------------------------------------------------
#define IDD_OWN_OPEN 184            // own single open dialog
#define IDD_OWN_MULTI_OPEN 182      // own multiple open dialog
#define IDD_EXPLORER_OPEN 149       // child templates of the explorer-style dialog (3, 4)
#define IDD_EXPLORER_OPEN_NET 1556
#define IDD_EXPLORER_SAVE 1224
#define IDD_SIZING_OPEN 216         // ... of the dialog with the system's sizing (5, 6)
#define IDD_SIZING_OPEN_NET 1572
#define IDD_SIZING_SAVE 1541
#define IDD_OLD_OPEN 150            // whole templates of the old-style dialog (2)
#define IDD_OLD_SAVE 1542
#define IDD_BROWSE_FOLDER_OLD 1650  // old-style folder browser
#define IDD_LOST_CHARACTER 1675
#define IDD_AUTO_SENSE 1562         // encoding choice after a detection
#define IDD_REPORT_SAVE 1593        // conversion reports
#define IDD_REPORT_BINARY 1580
#define IDD_REPORT_FULL 1668

// --- controls of the own dialogs --------------------------------------------------------
#define IDC_OWN_NAME 100            // name combo box
#define IDC_OWN_FOLDER 101          // shows the current folder
#define IDC_OWN_FOLDERS 102         // folders and drives (single dialog)
#define IDC_OWN_FILES 103           // files (and, in the multiple dialog, folders and drives)
#define IDC_SORT_BY_NAME 104
#define IDC_SORT_BY_DATE 105
#define IDC_OWN_PREVIEW 135
#define IDC_OWN_ERASE 145
#define IDC_OWN_NAME_LABEL 1546
#define IDC_OWN_FOLDER_LABEL 1547
#define IDC_OWN_FILES_LABEL 1548
#define IDC_OWN_FOLDERS_LABEL 1544
#define IDC_OWN_FRAME1 1552
#define IDC_OWN_FRAME2 1553

// --- controls the hooks add ---------------------------------------------------------------
#define IDC_CHILD_PLACEHOLDER 1119  // where the system puts its own controls in a child template
#define IDC_READ_ONLY 346
#define IDC_BROWSE_MODE 462
#define IDC_ENCODING 551
#define IDC_ENCODING_LABEL 1222
#define IDC_RETURN_CODE 1223
#define IDC_ADD_BOM 1331
#define IDC_WEB_BROWSE 1332
#define IDC_FTP_OPEN 1347
#define IDC_HTTP_OPEN 1348
#define IDC_BINARY_MODE 1354
#define IDC_AUTO_SETTINGS 1393

// --- the common dialog library's controls ----------------------------------------------
#define IDC_SYS_HELP 1038
#define IDC_SYS_READONLY 1040
#define IDC_SYS_FOLDER_PATH 1088
#define IDC_SYS_TYPE_LABEL 1089
#define IDC_SYS_NAME_LABEL 1090
#define IDC_SYS_DRIVE_LABEL 1091
#define IDC_SYS_FILE_LIST 1120
#define IDC_SYS_FOLDER_LIST 1121
#define IDC_SYS_FILE_TYPE 1136
#define IDC_SYS_DRIVES 1137
#define IDC_SYS_NAME_COMBO 1148     // the explorer dialog's name combo
#define IDC_SYS_NAME_EDIT 1152
#define IDC_SYS_NETWORK 1037
// The replacement name combo of the explorer-style dialog: -1152 as a 16-bit id.
#define IDC_NAME_COMBO_REPLACED 64384

// --- the lost-character dialog ---------------------------------------------------------------
#define IDC_LOST_TEXT 2089
#define IDC_LOST_ICON 1427
#define IDC_LOST_UNIQUE 2163
#define IDC_LOST_OTHER_ENCODING 2164
#define IDC_LOST_JUMP 2165
#define IDC_LOST_ENCODING_LABEL 2166
#define IDC_LOST_ENCODING 2167
#define IDC_LOST_KEEP_NAME 2201
#define IDC_LOST_NOTE 2317
#define IDC_LOST_HELP 339

// --- the Auto sense dialog and the conversion reports ------------------------------------
#define IDC_SENSE_LIST 1563         // owner-drawn candidate list
#define IDC_SENSE_CANCEL_NAME 1564  // "Encoding when cancel:" edit
#define IDC_SENSE_CANCEL_LABEL 1565
#define IDC_SENSE_PROMPT 1566       // "Select encoding type." in select mode
#define IDC_SENSE_BOLD_NOTE 1567    // "(Bold face is match)"
#define IDC_SENSE_PREVIEW_CHECK 1568
#define IDC_SENSE_PREVIEW_LABEL 1569
#define IDC_SENSE_PREVIEW 1570
#define IDC_SENSE_FRAME_SMALL 1571  // frames the dialog takes with the preview off / on
#define IDC_SENSE_FRAME_LARGE 1573
#define IDC_REPORT_ICON 1581        // simple reports
#define IDC_REPORT_TEXT 1582
#define IDC_REPORT_SPECIFY 1419
#define IDC_REPORT_JUMP_CONVERTED 2218
#define IDC_REPORT_JUMP_MIXED 2220
#define IDC_REPORT_JUMP_ILLEGAL 2227
#define IDC_REPORT_ICON1 2221       // full report: icon, text, note per section, lines between
#define IDC_REPORT_TEXT1 2222
#define IDC_REPORT_ICON2 2223
#define IDC_REPORT_TEXT2 2224
#define IDC_REPORT_ICON3 2225
#define IDC_REPORT_TEXT3 2226
#define IDC_REPORT_NOTE3 2228
#define IDC_REPORT_LINE1 2229
#define IDC_REPORT_LINE2 2230

// --- string ids -----------------------------------------------------------------------------
#define IDS_OVERWRITE 9             // "Do you wish to overwrite the file."
#define IDS_OVERWRITE_BACKUP 22
#define IDS_CREATE_ASK 109          // " was not found. Create the file ?"
#define IDS_PROGRAM_TITLE 118
#define IDS_INVALID_NAME_OWN 158    // "Invalid file name."
#define IDS_FOUND_OPEN_ASK 186      // " is found. Open it?"
#define IDS_INSERT_TITLE 189
#define IDS_CLOSE_OPEN_TITLE 190
#define IDS_SAVE_FILE_TITLE 226
#define IDS_BROWSE 237
#define IDS_APPEND_SAVE_TITLE 248
#define IDS_NOT_FOUND 268           // " is not found."
#define IDS_SAVE_AS_TITLE 298
#define IDS_INVALID_FILENAME 373
#define IDS_REPLACE_ASK 381
#define IDS_USER_FILES 413
#define IDS_OTHER_FILTER 427        // "Other(*"
#define IDS_NAME_TOO_LONG 467
#define IDS_AUTO_SELECT 442
#define IDS_RETURN_AUTO 629
#define IDS_RETURN_CRLF 626
#define IDS_RETURN_LF 627
#define IDS_RETURN_CR 628
#define IDS_RETURN_KEEP 814         // "Not modify"
// Labels of the item dialog's controls.
#define IDS_VISTA_ENCODING_GROUP 3200
#define IDS_VISTA_RETURN_GROUP 3201
#define IDS_VISTA_OPTION_GROUP 3202
#define IDS_VISTA_ADD_BOM 3203
#define IDS_VISTA_EDIT 3204
#define IDS_VISTA_OPEN 3205
#define IDS_VISTA_OPEN_BINARY 3206
#define IDS_VISTA_OPEN_PART 3207
#define IDS_VISTA_AUTO_SETTINGS 3208
// The history combos' row menu and its messages.
#define IDS_HISTORY_RESIDENT_KEPT 3209
#define IDS_HISTORY_RESIDENT 3210
#define IDS_HISTORY_DELETE 3211
#define IDS_HISTORY_DELETE_PINNED_ASK 3212
#define IDI_PIN_MARK 236
// Drag and drop: the right-button drop menu and the question after a dragged-away file.
#define IDS_DROP_COPY 3213
#define IDS_DROP_MOVE 3214
#define IDS_DROP_CANCEL 3215
#define IDS_FILE_REMOVED_ASK 3216
// The Auto sense dialog.
#define IDS_SENSE_NONE 3217
#define IDS_SENSE_SELECT 3218
#define IDS_PREVIEW_NO_FONT 3219
#define IDS_PREVIEW_NOT_POSSIBLE 3220

// --- private notifications ("TarnwickPrivate", wParam) and timers --------------------------
enum FileDialogPrivateCode {
  FDCODE_NAME_CHANGED = 1,        // refresh the automatic encoding entries
  FDCODE_FIND_VISTA_NAME = 2,
  FDCODE_VISTA_NAME_CHANGED = 3,
  FDCODE_INIT_DONE = 4,           // restore the list view's state and the saved size
  FDCODE_HIDDEN_EDIT_CHANGED = 5,
  FDCODE_FOLDER_ENTERED = 6,      // the old-style folder list was entered
  FDCODE_DATE_SORT = 7,
  FDCODE_LAST_SETTINGS_FILE = 8,  // put the last settings file into an empty name box
};
#define FD_TIMER_INIT_RETRY 12629   // 30 ms, one shot
#define FD_TIMER_SETTINGS_NAME 12630
#define FD_TIMER_PERIOD 30

// --- system-menu commands of the dialogs ------------------------------------------------------
#define IDM_FD_PART_OF_FILE 3081
#define IDM_FD_FOLDER_HISTORY 1536  // ... up to 1545
#define IDM_FD_FOLDER_HISTORY_LAST 1545
#define IDM_FD_MACRO_FOLDER 3073
#define IDM_FD_SETTINGS_FOLDER 3084
#define IDM_FD_MY_DOCUMENTS 3079
#define IDM_FD_DESKTOP 3080
#define IDM_FD_CURRENT_DIRECTORY 3085

// Help topics the dialogs open.
#define HELP_FILE_DIALOG 49397
#define HELP_LOST_CHARACTER 49461
