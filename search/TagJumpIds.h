// Numbers of the tag jump and the keyword help (their commands are config/CommandNumbers.h's): the
// string-table texts they show and their two dialogs (res/TagJump.rc, which the editor's
// resource script includes). Plain #defines, so the resource compiler reads them too.
#pragma once

// String table.
#define IDS_HELP_NOT_SET 114       // "Help file was not specified yet."
#define IDS_HELP_FAILED 115        // "Cannot execute Help."
#define IDS_JUMP_NO_NAME 120       // "File name not found."
#define IDS_JUMP_NOT_FOUND 127     // "Tagjump file was not found."
#define IDS_TAGS_MISSING 194       // "tags file does not exist. Make it!"
#define IDS_TAGS_NO_HIT 195        // "This function not found in tags file."
#define IDS_MACRO_HELP_MISSING 281 // "Macro-help not found. "

// The tag selection dialog.
#define IDD_TAG_SELECT 128
#define IDC_TAG_SELECT_LIST 436    // list box of the lines
#define IDC_TAG_SELECT_VIEW 1681   // owner-drawn list view of the lines, two columns
#define IDC_TAG_SELECT_FOLDERS 2350  // hidden list box: the folder of each line's tags file

// The dialog with OK and Help.
#define IDD_HELP_OK 174
#define IDC_HELP_OK_HELP 339
#define HELP_OK_CONTEXT 49247      // the help context its Help button opens
