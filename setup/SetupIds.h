// String, dialog, control, icon and timer ids of TwSetup.exe (res/TwSetup.rc, and the
// Japanese texts in res/SetupJapanese.rc, which is Shift-JIS).
#pragma once

// --- string table --------------------------------------------------------------------------
#define IDS_SETUP_CAPTION 1          // "Vessa Editor Setup"
#define IDS_EDITOR_NOT_FOUND 3       // "Vessa.exe not found."
#define IDS_PRODUCT 4                // "Vessa": the settings root, the Uninstall key, the default folder
#define IDS_CANNOT_CREATE_FOLDER 6   // "Cannot create folder."
#define IDS_CREATE_FOLDER_ERROR 7    // " - Error at create folder."
#define IDS_COPY_ERROR 10            // " - Error at copy file."
#define IDS_EDITOR_EXE 11            // "Vessa.exe"
#define IDS_ASSOC_TXT 13             // "text file"
#define IDS_ASSOC_MAC 14             // "VESSA macro file"
#define IDS_ASSOC_C 15               // "C source file"
#define IDS_ASSOC_CPP 16             // "C source file"
#define IDS_ASSOC_H 17               // "C header file"
#define IDS_ASSOC_OTHER 18           // " file" (after the extension in upper case)
#define IDS_CLOSE_EDITORS 25         // "TwSetup.exe need to close all Vessa Editor."
#define IDS_CHOOSE_FOLDER 26         // "Choose Vessa Editor install folder"
#define IDS_NO 29                    // "No"
#define IDS_YES 30                   // "Yes"
#define IDS_RECYCLE 31               // "%s ( Recycle = %d )"
#define IDS_SHORTCUT_NAME 32         // "Vessa": the shortcut file's name and description
#define IDS_WARNING 34               // "warning"
#define IDS_INPUT_EXTENSION 35       // "Input extension"
#define IDS_REALLY 37                // "Really?"
#define IDS_DELETE_ERROR 38          // " - Error at delete file."
#define IDS_INSTALL_COMPLETE 39      // "Installation is complete."
#define IDS_CHANGE_LATER 41          // "At later, you can change the settings at [Other]-[Environment] menu."
#define IDS_ASSOC_COMPLETE 43        // "Associate is complete."
#define IDS_DELETE_CONFIG_COMPLETE 47  // "Delete configration is complete."
#define IDS_UNINSTALL_COMPLETE 48    // "Uninstall is complete."
#define IDS_REBOOT_TO_DELETE 49      // "Reboot computer to delete file completely."
#define IDS_INSTALL_INTERRUPTED 50   // "Install program is interrupted."
// The checks of the destination folder (res/SetupJapanese.rc). A string table is kept
// in blocks of 16 ids, and a block is one resource of one language: these Japanese texts
// take a block of their own (80-95), or the neutral strings sharing it would be lost.
#define IDS_DEST_ROOT 80             // the root folder cannot be used
#define IDS_DEST_PROGRAM_FILES 81    // not directly in the Program Files folder
#define IDS_DEST_NOT_FULL_PATH 82    // a full path with a drive is needed
#define IDS_DEST_PERCENT 83          // a "%" in the folder: install anyway?
#define IDS_CONFIRM_CAPTION 84       // the caption of that question
#define IDS_OR_MORE 85               // after a free-space figure of 99999999 KB

// --- dialogs ----------------------------------------------------------------------------------
#define IDD_ADD_EXTENSION 106
#define IDD_DESTINATION 107
#define IDD_RESIDENT 109
#define IDD_HOTKEY 110
#define IDD_ASSOC_LIST 112
#define IDD_SHORTCUTS 113
#define IDD_MAINTENANCE 114
#define IDD_DELETE_SETTINGS1 115
#define IDD_READY 116
#define IDD_CHANGE_ICON 117
#define IDD_KEY_ASSIGN 119
#define IDD_WELCOME 120
#define IDD_ASSOC_CHOICE 122
#define IDD_COPY_PROGRESS 124
#define IDD_FINISH 125
#define IDD_UNINSTALL 126
#define IDD_OPTIMIZE 127
#define IDD_UNINSTALL_FOLDER 128
#define IDD_PROCESSING 129
#define IDD_DELETE_SETTINGS2 130
#define IDD_BROWSER 134
#define IDD_OVERWRITE 135
#define IDD_SETUP_TYPE 136
#define IDD_DEFAULT_PROGRAMS 198

// --- controls (one number may mean different controls on different dialogs) -------------------
// association list page 112 and its two dialogs
#define IDC_ASSOC_LIST 101
#define IDC_ASSOC_ADD 102
#define IDC_ASSOC_REMOVE 103
#define IDC_ASSOC_DEFAULT 1008
#define IDC_ASSOC_INTRO 1017
#define IDC_ASSOC_LIST_LABEL 1018
#define IDC_ASSOC_CHANGE_ICON 1035
#define IDC_ADD_EXTENSION_EDIT 104
#define IDC_ICON_LIST 559
#define IDC_ICON_FILE 557
#define IDC_ICON_LISTED_FILE 558
#define IDC_ICON_BROWSE 560
#define IDC_ICON_DEFAULT 561
#define IDC_ICON_DESCRIPTION 1049
#define IDC_ICON_OPTION_EDIT 1523
#define IDC_ICON_OPTION_LABEL 1524
// maintenance page 114
#define IDC_MAINT_DELETE 1018
#define IDC_MAINT_OTHER1 1019
#define IDC_MAINT_OTHER2 1020
#define IDC_MAINT_OTHER3 1021
#define IDC_MAINT_REINSTALL 1022
#define IDC_MAINT_OTHER4 1001
// setup type page 136
#define IDC_TYPE_EASY 1011
#define IDC_TYPE_CUSTOM 1012
#define IDC_TYPE_NOTE 1019
// destination page 107
#define IDC_DEST_EDIT 1007
#define IDC_DEST_DEFAULT 1010
#define IDC_DEST_SPECIFY 1023
#define IDC_DEST_NOCOPY 1024
#define IDC_DEST_BROWSE 1025
#define IDC_DEST_SOURCE_LABEL 1063
#define IDC_DEST_SOURCE 1064
// resident page 109, hot-key page 110, key-assignment page 119
#define IDC_RESIDENT_USE 1029
#define IDC_HOTKEY_NONE 1011
#define IDC_HOTKEY_CONTROL 1012
#define IDC_HOTKEY_LABEL 1033
#define IDC_KEYS_STANDARD 1031
#define IDC_KEYS_OLD 1032
#define IDC_KEYS_VZ 1016
// optimisation page 127
#define IDC_LEVEL_TRACKBAR 1054
#define IDC_LEVEL_LEAVETEMP 1055
#define IDC_LEVEL_FASTLAUNCH 1056
#define IDC_LEVEL_UNDO 1057
#define IDC_LEVEL_CLIPHIST 1058
#define IDC_LEVEL_CACHE 1059
// associate choice page 122
#define IDC_ASSOC_YES 1027
#define IDC_ASSOC_NO 1028
// shortcut page 113
#define IDC_SHORT_STARTMENU 1010
#define IDC_SHORT_DESKTOP 1013
#define IDC_SHORT_SENDTO 1053
#define IDC_SHORT_CONTEXT 1054
// browser page 134
#define IDC_BROWSER_SOURCE 1011
#define IDC_BROWSER_HTMLEDIT 1012
// overwrite page 135
#define IDC_OVER_SELECT_ALL 1008
#define IDC_OVER_RELEASE_ALL 1009
#define IDC_OVER_SETTING_FOLDER 1016
#define IDC_OVER_LIST 1036
// ready page 116
#define IDC_READY_TEXT 1014
// copy dialog 124, finish dialogs 125 and 198, uninstall dialog 126
#define IDC_COPY_PROGRESS 1041
#define IDC_COPY_FILE 1042
#define IDC_FINISH_TEXT1 1043
#define IDC_FINISH_TEXT2 1044
#define IDC_OPEN_CONTROL_PANEL 1019
#define IDC_UNINSTALL_YES 1027
#define IDC_UNINSTALL_NO 1028

// --- icon groups ------------------------------------------------------------------------------
// The program's own icon comes first: ExtractIcon counts the groups in this order.
#define IDI_SETUP 101
#define IDI_TEXT_FILE 1102
#define IDI_MACRO_FILE 1114
#define IDI_C_FILE 1116
#define IDI_CPP_FILE 1117
#define IDI_HEADER_FILE 1118

// --- timers -----------------------------------------------------------------------------------
// The copy, processing and removal dialogs start their work from this timer, 400 ms after
// they were made, so that they are on the screen first.
#define SETUP_WORK_TIMER 1
#define SETUP_WORK_DELAY_MS 400
