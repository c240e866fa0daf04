// Numbers of the settings dialogs' kit: the controls every paged frame shares, the colour
// chooser's template and cells, the font chooser, the file-type Add/Edit dialog and the
// texts the kit shows. Defines, not enums, so that the resource scripts include them too.
#pragma once

// --- every paged frame (the page engine looks these up in the frame template) ------------
#define IDC_PAGE_TREE 1026             // the tree view of a tree-mode frame
#define IDC_PAGE_PLACE 519             // hidden static: the page area's top-left corner
#define IDC_PAGE_FRAME 1302            // optional static drawn around the page area
#define IDC_PAGE_APPLY 520             // "apply without save": ends the dialog like OK
#define IDC_PAGE_HELP 339              // Help: the current page's help id
#define IDC_PAGE_RESET 2006            // Reset: the current page back to its factory values

// --- colour chooser (template 1617) -----------------------------------------------------
#define IDD_COLOR_CHOOSER 1617
#define IDC_COLOR_CELL_FIRST 486       // 486-501: the first 16 palette cells
#define IDC_COLOR_CELL_MID_LAST 501
#define IDC_COLOR_CELL_SECOND 508      // 508-539: the other 32 cells
#define IDC_COLOR_CELL_LAST 539
#define IDC_COLOR_CREATE 502           // "&Create color>>": the system colour dialog
#define IDC_COLOR_OPTION 503           // =Text, =Back or Tr&ansparent
#define IDC_COLOR_FRAME_ALL 504        // invisible frame around the whole dialog
#define IDC_COLOR_FRAME_PALETTE 505    // invisible frame around the palette part
#define IDC_COLOR_SYSTEM_WINDOW 506    // the window colour (or the selection colour)
#define IDC_COLOR_SYSTEM_TEXT 507      // the window text colour (or the selection text colour)
#define IDC_COLOR_HEX 1673             // "RGB(&1):" six hexadecimal digits
// The controls of the system colour dialog that the template carries.
#define IDC_COLOR_LUMINANCE 702
#define IDC_COLOR_HUE 703
#define IDC_COLOR_SATURATION 704
#define IDC_COLOR_LUM_EDIT 705
#define IDC_COLOR_RED 706
#define IDC_COLOR_GREEN 707
#define IDC_COLOR_BLUE 708
#define IDC_COLOR_CURRENT 709
#define IDC_COLOR_RAINBOW 710
#define IDC_COLOR_ADD_CUSTOM 712

// --- font chooser (template 236) --------------------------------------------------------
#define IDD_FONT_CHOOSER 236           // list 121 faces, combo 122 sizes, hidden list 1272

// --- file-type rows: the Add/Edit dialog ------------------------------------------------
#define IDD_FILETYPE_ADD 1545          // name and wildcard
#define IDD_FILETYPE_ADD_EXT 1548      // name, extension and wildcard
#define IDC_FILETYPE_NAME 1546
#define IDC_FILETYPE_WILDCARD 1547
#define IDC_FILETYPE_EXT 1549

// --- texts of the kit --------------------------------------------------------------------
#define IDS_SWATCH_SAME_TEXT 213       // "=Text"
#define IDS_SWATCH_SAME_BACK 214       // "=Back"
#define IDS_HELP_CANNOT_EXECUTE 115    // "Cannot execute Help." (search/TagJumpIds.h holds the text)
#define IDS_FILETYPE_NAME 633          // "Name"
#define IDS_FILETYPE_EXT 634           // "Filetype"
#define IDS_FILETYPE_WILDCARD 635      // "Wildcard"
