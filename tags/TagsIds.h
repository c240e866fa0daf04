// String, dialog and control ids of TarnTags.exe (res/TarnTags.rc).
#pragma once

// String table.
#define IDS_TAGS_PRODUCT 1             // "Vessa": the settings root is named after it
#define IDS_TAGS_CREATE_FAILED 2       // "Error at create file."
#define IDS_TAGS_OPEN_FAILED 4         // " - Error at open file."
#define IDS_TAGS_C_RULE 5              // "(C-language function list)"
#define IDS_TAGS_NO_REGEX 6            // "Regular-Expression DLL not found."
#define IDS_TAGS_REGEX_LOAD 7          // "Cannot load Regular-Expression DLL."
#define IDS_TAGS_NOT_FOUND 8           // " - not found."
#define IDS_TAGS_BAD_FORMAT 9          // " - Invalid file format."
#define IDS_TAGS_AUTO_RULE 10          // "(Auto)"
#define IDS_TAGS_CHOOSE_FOLDER 11      // "Choose folder"
#define IDS_TAGS_BROWSE 12             // "Browse"
#define IDS_TAGS_PATH_TOO_LONG 13      // " - Path too long, skipped."

// Dialogs.
#define IDD_TAGS_OPEN 101              // the old-style open dialog's template
#define IDD_TAGS_PROGRESS 102
#define IDD_TAGS_MAIN 103
#define IDD_TAGS_BROWSE 108            // the save dialog used as a folder picker

// Controls. 1121 and 1137 are the folder list and the drive combo of the old-style
// open dialog, 1152 its file-name edit.
#define IDC_TAGS_OUTPUT 103
#define IDC_TAGS_COUNT 104
#define IDC_TAGS_FILE 105
#define IDC_TAGS_SUBDIR 106
#define IDC_TAGS_BROWSE 510
#define IDC_TAGS_RULE 1000
#define IDC_TAGS_FULLPATH 1001
#define IDC_TAGS_FOLDERS 1121
#define IDC_TAGS_DRIVES 1137
#define IDC_TAGS_NAMES 1152
