// Templates and control numbers of the detail dialogs that the file-type configuration
// pages open (dialogs/res/ConfigDetails.rc), and the pages' controls that lead to them.
#pragma once

// --- the More page's detail dialogs and their buttons ------------------------------------------
#define IDC_MORE_TATEGAKI_DETAIL 1486  // "Detail..." of "Tate&gaki"
#define IDC_MORE_COLUMNS_DETAIL 1498   // "Detail..." of "Multi colum&n"
#define IDD_TATEGAKI_DETAIL 235        // "Detail of Tategaki": the page's hidden boxes 1333-1338, 2330
#define IDC_TATEGAKI_SYMBOLS 1563      // read-only: the symbols 1338 turns
#define IDC_TATEGAKI_LINES 1564        // read-only: the line symbols 2330 turns
#define IDC_TATEGAKI_COUPLE_NOTE 1846
#define IDD_COLUMNS_DETAIL 1619        // "Detail of Multi column": the page's hidden 1684, 1685
#define IDC_COLUMNS_MOVE 1653          // "Move column" (the other of 1684 "Scroll screen")
#define IDC_COLUMNS_STAY_NOTE 1687

// --- the Tab page's "Manual Tab" (template 260) -------------------------------------------------
#define IDD_MANUAL_TAB 260
#define IDC_MANUAL_TAB_TEXT 2009

// --- the Folding page's "Folding by" (template 1609) and its two hidden values -------------------
#define IDC_FOLD_BY 1498               // "Setting &folding by..."
#define IDC_FOLD_BY_VALUE 1615         // hidden: "%08X" of the folding-by bits and the column
#define IDC_FOLD_TERMINAL_VALUE 2308   // hidden: the terminal options, decimal
#define IDD_FOLDING_BY 1609
#define IDC_FOLDBY_OUTLINE 1542        // "Outline list match(&1)"
#define IDC_FOLDBY_INDENT 1331         // "Indent(&2)"
#define IDC_FOLDBY_COLUMN_ON 1752      // "&Invalid colmn"
#define IDC_FOLDBY_COLUMN 1749
#define IDC_FOLDBY_COLUMN_UPDOWN 1750
#define IDC_FOLDBY_LABELS 2312         // "Invalid c&omment and C-language labels"
#define IDC_FOLDBY_COMMENT 1541        // "Multi line comment(&3)"
#define IDC_FOLDBY_IFDEF 1540          // "#ifdef pair(&4)"
#define IDC_FOLDBY_NULL_LINE 1563      // "Null line separate(&5)"
#define IDC_FOLDBY_HILIGHT_LINE 1543   // "Highlight line(&6)"
#define IDC_FOLDBY_SELECTION 1561      // "Selection(&7)"
#define IDC_FOLDBY_PARENTHESIS 1562    // "Parenthesis on cursor(&8)"
#define IDC_FOLDBY_EXCLUDE_EMPTY 1564  // "Excludes empty or comment lines(&N)"
#define IDC_FOLDBY_BRACE_ONLY 2306     // "Limitting to \"}\" (Outline only) (&C)"
#define IDC_FOLDBY_RANGE_EDIT 2307     // "Effects Terminal setting to Range Edit (&E)"
#define IDC_DETAIL_RESET 1007          // "&Reset" of the detail dialogs

// --- "Auto sense encoding" (template 1571): the environment's Encoding 1 page as a dialog -----
#define IDD_AUTO_SENSE_SETTINGS 1571   // "Auto sense encoding"

// --- the Auto complete page's "Detail" (template 1631) and "Detail 2" (template 1642) ---------
#define IDC_COMP_DETAIL 1773           // "Detail(&X)..."
#define IDD_COMPLETION_DETAIL 1631
#define IDC_COMPD_FREE 1793            // "Free format"
#define IDC_COMPD_LINE 1794            // "Line"
#define IDC_COMPD_HILIGHT 1792         // "&Highlight words"
#define IDC_COMPD_TAGS 1796            // "&Tags file"
#define IDC_COMPD_PREVIOUS 1797        // "&Previous Vessa Editor"
#define IDC_COMPD_CLIPBOARD 1790       // "C&lipboard"
#define IDC_COMPD_CLIP_HISTORY 1791    // "Clip&board history"
#define IDC_COMPD_FILE_NAME 1826       // "File &Name"
#define IDC_COMPD_CASE 1788            // "&Case sense :"
#define IDC_COMPD_SORT 1574            // "&Sort :"
#define IDC_COMPD_WORD_TYPE 1775       // "&Word type :"
#define IDC_COMPD_MIDDLE 1800          // "&Find middle string"
#define IDC_COMPD_UNIQUE 1805          // "&Decide if only unique one"
#define IDC_COMPD_PARALLEL 1822        // "P&arallel processing" (stored inverted)
#define IDC_COMPD_REAL_TIME 1848       // "R&eal time input mode"
#define IDC_COMPD_MORE 1843            // "&More..."
#define IDD_WORD_TYPE 1642             // "Detail 2"
#define IDC_WORD_TOP 1852              // "Top of word :"
#define IDC_WORD_BODY 1849             // "Body of word :"
#define IDC_WORD_END 1851              // "End of word :"
#define IDC_WORD_SIGNAL 1841           // "Signal" (stored inverted)
#define IDC_WORD_JAPANESE 1840         // "&Japanese"
#define IDC_WORD_JAPANESE_MODE 1838
#define IDC_WORD_JAPANESE_LABEL 1839
#define IDC_WORD_ALL 1842              // "All words"

// --- "Email,URL,File name Customize" (template 1592), from the Showing and Design pages --------
#define IDD_LINK_PATTERNS 1592
#define IDC_LINK_MAIL_AUTO 2041        // "&Mail address": "Auto"
#define IDC_LINK_MAIL_REGEX 2042       //   "Specify by Regular expression"
#define IDC_LINK_MAIL_LABEL 2043       //   "&String:"
#define IDC_LINK_MAIL_TEXT 2044
#define IDC_LINK_MAIL_CASE 2045        //   "&Case sensitive"
#define IDC_LINK_MAIL_WORD 2046        //   "&Word only"
#define IDC_LINK_URL_AUTO 2051         // "Home page &URL", the same six
#define IDC_LINK_URL_REGEX 2052
#define IDC_LINK_URL_LABEL 2053
#define IDC_LINK_URL_TEXT 2054
#define IDC_LINK_URL_CASE 2055
#define IDC_LINK_URL_WORD 2056
#define IDC_LINK_FILE_AUTO 2061        // "&File name", the same six
#define IDC_LINK_FILE_REGEX 2062
#define IDC_LINK_FILE_LABEL 2063
#define IDC_LINK_FILE_TEXT 2064
#define IDC_LINK_FILE_CASE 2065
#define IDC_LINK_FILE_WORD 2066
#define IDC_LINK_AT_STRING 2007        // "At string only"
#define IDC_LINK_AT_COMMENT 2008       // "At comment only"
#define IDC_LINK_RESET 1069            // "Reset"

// --- "Unify text/background color" (template 1616), from the Design page's Reset menu ----------
#define IDD_UNIFY_COLORS 1616
#define IDC_UNIFY_TEXT 1670            // "Text color"
#define IDC_UNIFY_BACK 1671            // "Background color"
#define IDC_UNIFY_COLOR_LABEL 1672     // "Color:"
#define IDC_UNIFY_SWATCH 1667
#define IDC_UNIFY_ALL 1641             // "Unify all to specify color"
#define IDC_UNIFY_TRANSPARENT 1642     // "Unify all to transparent"
#define IDC_UNIFY_NORMAL_COLOR 1669    // "Unify same as \"Normal\" color places only to specify color"
#define IDC_UNIFY_NORMAL_TRANSPARENT 1674 // "... only to transparent"

// --- "Detail of outline color" (template 1686), from the Design page's outline items -----------
// The list, swatches and style combo take the Design page's ids.
#define IDD_OUTLINE_COLORS 1686

// --- "Outline detail (common setting)" (template 244), from the Outline page ----------------------
#define IDC_OUTLINE_DETAIL 1499        // "Outline &detail..." on the Outline page
#define IDD_OUTLINE_DETAIL 244
#define IDC_OUTLINED_POSITION 1623     // "&Position:" Left, Right, Top, Bottom, Float
#define IDC_OUTLINED_EXPAND 1331       // "&Expand size at show pane"
#define IDC_OUTLINED_GO_TOP 1640       // "Go cursor screen &top at select"
#define IDC_OUTLINED_DRAG 1827         // "Enable &drag and drop edit"

// --- the "Multi line comment" page (template 1599) ------------------------------------------------
#define IDC_COMMENT_AUTO 1500          // "Auto"
#define IDC_COMMENT_LANGUAGE_MODE 1548 // "Language"
#define IDC_COMMENT_USER 1549          // "User define"
#define IDC_COMMENT_MODE_NOTE 1744     // "Language is auto select by opened filetype."
#define IDC_COMMENT_LANGUAGE 1111      // the languages
#define IDC_COMMENT_NO_PROPERTY 1299   // "No property"
#define IDC_COMMENT_IFDEF 1294         // "Color display #i&fdef"
#define IDC_COMMENT_DEFINES 1291       // hidden: "Defines", one a line
#define IDC_COMMENT_DEFINES_INVALID 1295 // hidden: "DefinesInvalid"
#define IDC_COMMENT_IFVALUE 1297       // hidden: "Ifvalue"
#define IDC_COMMENT_IFVALUE_INVALID 1298 // hidden: "IfvalueInvalid"
#define IDC_COMMENT_IFDEF_DETAIL 1328  // "&Detail..." of the #ifdef values (dialog 1555)
#define IDC_COMMENT_IFDEF_SAVE 1498    // "Sa&ve..." of the #ifdef values
#define IDC_COMMENT_IFDEF_LOAD 1499    // "L&oad..."
#define IDC_COMMENT_SCRIPT_LABEL 1312  // "S&erver Side Script:"
#define IDC_COMMENT_SCRIPT_NONE 1306   // "None"
#define IDC_COMMENT_ASP_VB 1311        // "ASP(VBScript)"
#define IDC_COMMENT_ASP_JS 1310        // "ASP(JavaScript)"
#define IDC_COMMENT_JSP 1309           // "JSP"
#define IDC_COMMENT_PHP 1307           // "PHP"
#define IDC_COMMENT_XML 1331           // "&XML"
#define IDC_COMMENT_PHP_HERE_LABEL 1580 // "Here document at PHP:"
#define IDC_COMMENT_PHP_HERE 1579      // "Auto analyze"
#define IDC_COMMENT_PHP_HERE_HTML 1489 // "HTML color"
#define IDC_COMMENT_HERE 1487          // "A&uto analyze Here Document"
#define IDC_COMMENT_HERE_HTML 1581     // "HT&ML color in Here Document"
#define IDC_COMMENT_ANALYZE_LABEL 1488
#define IDC_COMMENT_STRING 1507        // "Analyze stri&ng"
#define IDC_COMMENT_COMMENT 1508       // "Analy&ze Comment"
#define IDC_COMMENT_MULTI_LINE 2019    // "Multi line"
#define IDC_COMMENT_NOTE 1629
#define IDC_COMMENT_LIST_LABEL 1090    // "Multi line &highlight list:"
#define IDC_COMMENT_LIST 1091          // the user-defined multi-line highlights
#define IDC_COMMENT_PROPERTY 1029      // "&Property..." of the selected row (dialog 1622)
#define IDC_COMMENT_INSERT 1100        // "&Insert..." a new row (dialog 1622)
#define IDC_COMMENT_DELETE 1101        // "&Delete"
#define IDC_COMMENT_REMOVE_ALL 1069    // "&Remove all"
#define IDC_COMMENT_LIST_SAVE 125      // "Sa&ve..."
#define IDC_COMMENT_LIST_LOAD 1106     // "L&oad..."

// --- texts ------------------------------------------------------------------------------------------
