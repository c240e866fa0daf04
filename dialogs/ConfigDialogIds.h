// Numbers of the file-type configuration dialog: its frame, the templates of its 17 pages,
// the configuration list and name dialogs, "Color Reset", the non-ASCII font dialog, the
// settings-file dialog, and their texts. Defines, so that the resource script includes them.
#pragma once

// --- the frame (template 147) ------------------------------------------------------------
#define IDD_CONFIG_FRAME 147
#define IDC_CONFIG_LABEL 517           // " &config :", prefixed with the document's type
#define IDC_CONFIG_COMBO 518           // the configuration to edit
#define IDC_CONFIG_LIST_BUTTON 534     // "Config Lis&t..."
#define IDC_CONFIG_LIST_LABEL 1325     // "&List:"

// --- the pages ---------------------------------------------------------------------------------
#define IDD_CONFIG_FONT 146
#define IDD_CONFIG_INTERNATIONAL 1564
#define IDD_CONFIG_FORM 1552
#define IDD_CONFIG_MORE 145
#define IDD_CONFIG_TAB 1661
#define IDD_CONFIG_INDENT 1553
#define IDD_CONFIG_DESIGN 207
#define IDD_CONFIG_SHOWING 1647
#define IDD_CONFIG_COMMENT 1599
#define IDD_CONFIG_HILIGHT 209
#define IDD_CONFIG_OUTLINE 1595
#define IDD_CONFIG_LIST 1598
#define IDD_CONFIG_RANGE_EDIT 1602
#define IDD_CONFIG_FOLDING 1601
#define IDD_CONFIG_OTHER 143
#define IDD_CONFIG_AUTO_COMPLETE 1629
#define IDD_CONFIG_SAVE 217

// --- Font page -----------------------------------------------------------------------------------
#define IDC_FONT_BOLD 126              // "All &Bold-face"
#define IDC_FONT_CHARSET_NAME 1376     // the configuration's character set
#define IDC_FONT_WARNING 1469          // the Japanese-macro warning
#define IDC_FONT_PITCH_NOTE 2004       // "Include not fixed pitch character."
#define IDC_FONT_PREVIEW 521           // owner-drawn preview
#define IDC_FONT_NASCII_ON 2337        // "Non-AS&CII font"
#define IDC_FONT_NASCII_BUTTON 2338    // "F&ont..."
#define IDC_FONT_NASCII_TEXT 2339      // hidden: the font text "%d,%s"
#define IDC_FONT_NASCII_SHOW 2340      // the face with its adjustment

// --- Tab page ---------------------------------------------------------------------------------------
#define IDC_TAB_2 106
#define IDC_TAB_4 107
#define IDC_TAB_8 108
#define IDC_TAB_OTHER 1688
#define IDC_TAB_WIDTH 1689
#define IDC_TAB_UPDOWN 1483
#define IDC_TAB_MANUAL 2011
#define IDC_TAB_TSV 2010
#define IDC_TAB_CSV 2035
#define IDC_TAB_SPACES 1331
#define IDC_TAB_STOPS 1773
#define IDC_TAB_TSV_DETAIL 1774

// --- Indent page ------------------------------------------------------------------------------
#define IDC_INDENT_AUTO 110            // "Auto &Indent"
#define IDC_INDENT_KANJI 111           // "Kanji auto indent"
#define IDC_INDENT_C 112               // "C-language auto indent"
#define IDC_INDENT_BLOCKQUOTE 2082     // "&Blockquote mode"
#define IDC_INDENT_ITEMIZED 2090       // "Intelligent support"
#define IDC_INDENT_TARGET_LABEL 1303   // "Indent target character:"
#define IDC_INDENT_TARGET 2087
#define IDC_INDENT_PRESETS 2088        // ">"

// --- Range edit page -----------------------------------------------------------------------------
#define IDC_RANGE_LOCAL 1553           // "Local edit mode"
#define IDC_RANGE_LIMIT 1554           // "Limit mode"
#define IDC_RANGE_HALF_MIX 1331        // "&Half mix background color"
#define IDC_RANGE_HEADLINE 1623        // "Sho&w Headline bar when range-edit"

// --- Other page ----------------------------------------------------------------------------------
#define IDC_OTHER_IME_NOTHING 194      // "Nothing to do"
#define IDC_OTHER_IME_RELEASE 195      // "Release IME"
#define IDC_OTHER_IME_SET 196          // "Set IME"
#define IDC_OTHER_IME_KANA 197         // "Set IME and Kana lock"

// --- More page -------------------------------------------------------------------------------------
#define IDC_MORE_WORDPROCESSOR 206     // "Like a Wordprocessor"
#define IDC_MORE_CR_ONLY 207           // "Count CR only"
#define IDC_MORE_LINE_FEED 410         // "Line fee&d:"
#define IDC_MORE_CHAR_SPACE 411        // "Characte&r space:"
#define IDC_MORE_TATEGAKI 1332         // "Tate&gaki" (three states while the window toggled it)
#define IDC_MORE_TATEGAKI_1 1333       // the hidden boxes of "Detail of Tategaki": bits 1-7
#define IDC_MORE_TATEGAKI_2 1334
#define IDC_MORE_TATEGAKI_3 1335
#define IDC_MORE_TATEGAKI_4 1336
#define IDC_MORE_TATEGAKI_5 1337
#define IDC_MORE_TATEGAKI_6 1338
#define IDC_MORE_TATEGAKI_7 2330
#define IDC_MORE_COLUMNS 1480          // "Multi colum&n" (three states while the window toggled it)
#define IDC_MORE_COLUMN_COUNT 1481
#define IDC_MORE_COLUMN_UPDOWN 1482
#define IDC_MORE_COLUMN_PAGE_KEYS 1684 // hidden: PageUp/PageDown scroll the screen
#define IDC_MORE_COLUMN_STAY 1685      // hidden: up and down stay in their column
#define IDC_MORE_FREE_CURSOR 115       // "&Free cursor"
#define IDC_MORE_SAVE_LAST_POS 157     // "Save last c&ursor position"

// --- Save page --------------------------------------------------------------------------------------
#define IDC_SAVE_ENCODING 1167
#define IDC_SAVE_LINE_END 1168
#define IDC_SAVE_BOM 1574
#define IDC_SAVE_AUTO_SENSE 1393       // "Setti&ng of auto..."
#define IDC_SAVE_CONV_NONE 321         // "none"
#define IDC_SAVE_CONV_TAB_TO_SPACE 322 // "tab to space"
#define IDC_SAVE_CONV_SPACE_TO_TAB 323 // "space to tab"
#define IDC_SAVE_STRIP_TRAIL 320       // "&Strip trailing space when saving"
#define IDC_SAVE_WRITE_EOF 554         // "&Write EOF character when saving"
#define IDC_SAVE_IGNORE_EOF 113        // "&Ignore EOF charanter when loading"
#define IDC_SAVE_BACKUP 116            // "&Make backup file"
#define IDC_SAVE_SERIES_BACKUP 2036    // "Se&ries backup"
#define IDC_SAVE_FAST_BACKUP 117       // "&Fast backup"
#define IDC_SAVE_BACKUP_DETAIL 2037    // "Deta&il..."

// --- Form page (template 1552) ----------------------------------------------------------------
#define IDC_FORM_AUTO_ADJUST 1331      // "A&uto adjust to window width"
#define IDC_FORM_SPECIFY 1385          // "S&pecify column"
#define IDC_FORM_MAX_COLUMN 1677       // "&Max column"
#define IDC_FORM_COLUMN_LABEL 1386     // "Columns in line:"
#define IDC_FORM_COLUMN 109
#define IDC_FORM_COLUMN_UPDOWN 522
#define IDC_FORM_COLUMN_RANGE 1387     // "(10-4000)"
#define IDC_FORM_TSV_NOTE 1678         // "When TSV mode, column is ignored."
#define IDC_FORM_WORD_WRAP 127         // "&Word wrap"
#define IDC_FORM_WRAP_COMMON 1679      // "Common setting"
#define IDC_FORM_WRAP_OWN 1653         // "Each file tyle setting"
#define IDC_FORM_COMMON_DETAIL 1429    // "&Detail of word wrap..." (the environment's)
#define IDC_FORM_COMMON_NOTE 1430
#define IDC_FORM_OWN_DETAIL 1498       // "D&etail of word wrap..." (the configuration's)
#define IDC_FORM_OWN_NOTE 1431
#define IDD_KINSOKU_OWN 1618           // "Kinsoku (Each file type setting)"

// --- Auto complete page (template 1629) -------------------------------------------------------
#define IDC_COMP_AUTO_SHOW 1781        // "A&uto showing"
#define IDC_COMP_TYPE_LABEL 1782       // "Ty&pe :"
#define IDC_COMP_TYPE 1777             // "Default(Tool tip)", "List", "Status bar", "Tool tip"
#define IDC_COMP_CURRENT 1787          // "&Current content"
#define IDC_COMP_DICTIONARY 1784       // "&Dictionary"
#define IDC_COMP_PATH 1785
#define IDC_COMP_BROWSE 1786           // "&..."
#define IDC_COMP_ENV_DETAIL 1804       // "D&etail..." (the environment's page)

// --- Folding page (template 1601) --------------------------------------------------------------
#define IDC_FOLD_MARGIN 1598           // "Left &margin for folding " (the Design page stores it)
#define IDC_FOLD_TWIG 1331             // "T&wig"
#define IDC_FOLD_BORDER 1600           // "Border"
#define IDC_FOLD_DOTS 1599             // "Show \"...\""
#define IDC_FOLD_DRAW_AT_ONCE 2313     // "Draw f&oldable +/- sign immediately"

// --- Outline page (template 1595): switches shown for the Design page ------------------------
#define IDC_OUTLINE_PANE 1331          // "Show &Outline pane"
#define IDC_OUTLINE_HEADLINE 1613      // "Show Headline bar(&U)"
#define IDC_OUTLINE_MARGIN 1598        // "Left &margin for folding "
#define IDC_OUTLINE_SPECIFY_FONT 1332  // "Specify &font"
#define IDC_OUTLINE_FONT 1498          // "Fo&nt..."
#define IDC_OUTLINE_RANGE_HEADLINE 1623 // "Sho&w Headline bar when range-edit" (stored here)

// --- Design page (template 207) ------------------------------------------------------------
#define IDC_DESIGN_LIST 1058           // "&Places": the colour items, owner-drawn
#define IDC_DESIGN_TEXT 1029           // text colour swatch
#define IDC_DESIGN_BACK 1064           // background swatch
#define IDC_DESIGN_STYLE 1067          // "St&yle:"
#define IDC_DESIGN_MODE_TEXT 1339      // "Text color mode"
#define IDC_DESIGN_MODE_UNDERLINE 1074 // "Underline mode"
#define IDC_DESIGN_MODE_BACK 1075      // "Background mode"
#define IDC_DESIGN_AT_ACTIVE 1542      // "At active"
#define IDC_DESIGN_NUMBER_ONLY 2229    // "Line number only"
#define IDC_DESIGN_HIGHLIGHT_LINE 1644 // "Highlight line"
#define IDC_DESIGN_SENSE_RETURN 1857   // "Showing sense return code"
#define IDC_DESIGN_INVERT 2314         // "Invert color"
#define IDC_DESIGN_HALF_BACK 2315      // "Half color back"
#define IDC_DESIGN_DOTTED 1327         // "Dotted line"
#define IDC_DESIGN_INTERVAL 1288       // "Interval:" or "Position:"
#define IDC_DESIGN_INTERVAL_UPDOWN 1289
#define IDC_DESIGN_FIRST_LINE 1926     // "First line only"
#define IDC_DESIGN_FOR_INDENT 1645     // "for indent"
#define IDC_DESIGN_POSITION 1914       // "Upper", "Middle", "Lower"
#define IDC_DESIGN_COLUMN 1295         // the form line's "Column:"
#define IDC_DESIGN_COLUMN_UPDOWN 1297
#define IDC_DESIGN_RULER_10 318        // "10units"
#define IDC_DESIGN_RULER_8 319         // "8units"
#define IDC_DESIGN_PAGE_NO 253         // "Show Pa&ge No."
#define IDC_DESIGN_PAGE_LINES 441      // "1page="
#define IDC_DESIGN_PAGE_UPDOWN 523
#define IDC_DESIGN_SPECIFY_FONT 1331   // "Specify font"
#define IDC_DESIGN_FONT 1498           // "Font..."
#define IDC_DESIGN_DETAIL 1499         // the item's further dialog, captioned per item
#define IDC_DESIGN_NOTE 1346
#define IDC_DESIGN_RESET 1069          // "&Reset >>"
#define IDC_DESIGN_SAVE_LOAD 1073      // "Sa&ve/Load >>"

// --- Showing page (template 1647): short cuts of the Design page's switches -----------------
#define IDC_SHOW_RETURN 1886           // "Show &Return code"
#define IDC_SHOW_SENSE_RETURN 1871     // "Sense CR or LF code"
#define IDC_SHOW_EOF 1887              // "Show &EOF"
#define IDC_SHOW_TAB 1888              // "Show Ta&b character"
#define IDC_SHOW_WIDE_SPACE 1865       // "Show Multi-byte space(&Z)"
#define IDC_SHOW_SPACE 1866            // "S&how space"
#define IDC_SHOW_MARKED_LINE 1879      // "Colorful &marked line"
#define IDC_SHOW_PARENTHESIS 1867      // "Highlight parenthesis(&K)"
#define IDC_SHOW_LAST_UPDATED 1877     // "&Show last updated"
#define IDC_SHOW_EMAIL 1868            // "Colorful Email(&I)"
#define IDC_SHOW_URL 1870              // "Colorful URL(&P)"
#define IDC_SHOW_FILE_NAME 1869        // "Colorful &File name"
#define IDC_SHOW_RULER 1874            // "R&uler"
#define IDC_SHOW_RULER_10 1890         // "10 units"
#define IDC_SHOW_RULER_8 1891          // "8 units"
#define IDC_SHOW_LINE_NUMBER 1875      // "Show line-&number"
#define IDC_SHOW_PAGE_NUMBER 1876      // "Page number"
#define IDC_SHOW_PAGE_LINES 1893       // "lines="
#define IDC_SHOW_PAGE_UPDOWN 1883
#define IDC_SHOW_CURSOR_LINE 2202      // "&Cursor line"
#define IDC_SHOW_CURSOR_MODE 1885      // "Text color mode", "Underline mode", "Background mode"
#define IDC_SHOW_ONLY_ACTIVE 1894      // "&Only active"
#define IDC_SHOW_ONLY_NUMBER 2230      // "Only line number"
#define IDC_SHOW_CUSTOMIZE 1889        // "Customize Email, URL, File name(&D)..."
#define IDC_SHOW_RULER_DETAIL 2024     // "Ruler detail..."

// --- International page ------------------------------------------------------------------------
#define IDC_INTL_CHARSETS 1367         // "La&nguage (Character set):"
#define IDC_INTL_ENCODINGS 1368        // "To apply encoding:"
#define IDC_INTL_FACE 1369             // "Font:"

// --- the non-ASCII font dialog (template 276) ------------------------------------------------
#define IDD_NASCII_FONT 276
#define IDC_NASCII_ADJUST 2341         // "Adjust &size :" -5..5

// --- configuration list (template 144) and name (template 123) -------------------------------
#define IDD_CONFIG_LIST_DIALOG 144
#define IDC_CONFIGS 535
#define IDC_CONFIG_NEW 536
#define IDC_CONFIG_COPY 537
#define IDC_CONFIGLIST_REMOVE 538
#define IDC_CONFIG_RENAME 539
#define IDD_CONFIG_NAME 123
#define IDC_CONFIG_NAME 540

// --- "Color Reset" (template 208) --------------------------------------------------------------
#define IDD_COLOR_RESET 208

// --- settings-file dialog (templates 191 and 1611) -------------------------------------------
#define IDD_SETTINGS_FILE 191
#define IDD_SETTINGS_FILE_HILIGHT 1611
#define IDC_SF_NAME 185
#define IDC_SF_BROWSE 1245
#define IDC_SF_EDIT 1851
#define IDC_SF_FOLDER 1698
#define IDC_SF_FOLDER_LABEL 1699
#define IDC_SF_TARGET_LABEL 1634
#define IDC_SF_COLORS 1331
#define IDC_SF_WORDS 1630
#define IDC_SF_MULTI 1631
#define IDC_SF_TREE 1633
#define IDC_SF_IFDEF 1632
#define IDC_SF_DESCRIPTION 1636
#define IDC_SF_ALL 1498

// --- texts ---------------------------------------------------------------------------------------
#define IDS_SAVE_KEY_ASSIGN 141
#define IDS_LOAD_KEY_ASSIGN 142
#define IDS_REGEX_DLL_FAILED 246       // "Cannot load Regular expression DLL."
#define IDS_SAVE_MACRO_REGISTRATION 267
#define IDS_CONFIG_RENAME 363          // "Change name"
#define IDS_CONFIG_COPY 364            // "Copy config"
#define IDS_CONFIG_NAME_INVALID 365    // "This name is invalid name."
#define IDS_CONFIG_COMMON 367          // "common"
#define IDS_CONFIG_DELETE_ASK 368      // " - do you wish to delete ?"
#define IDS_CONFIG_DELETE 369          // "Delete config"
#define IDS_CONFIG_TEMPORARY 370       // "(temporary)"
#define IDS_CONFIG_FONT 438
#define IDS_CONFIG_OTHER 440
#define IDS_CONFIG_HILIGHT 505
#define IDS_CONFIG_SAVE 559
#define IDS_FILE_OVERWRITE 567         // " is already exists. Is it overwrite OK ?"
#define IDS_FACE_AUTO 641              // "(auto)"
#define IDS_FACE_PROPORTIONAL 646      // "(Proportional)"
#define IDS_CONFIG_MORE 677
#define IDS_CONFIG_INDENT 678
#define IDS_CONFIG_INTERNATIONAL 698
#define IDS_CONFIG_OUTLINE 768
#define IDS_CONFIG_COMMENT 775
#define IDS_CONFIG_FOLDING 778
#define IDS_CONFIG_RANGE_EDIT 779

// The Design page's colour items (ColorItemTable) and styles.
#define IDS_CI_NORMAL 478
#define IDS_CI_RETURN 479
#define IDS_CI_TAB 480
#define IDS_CI_CURSOR_LINE 481
#define IDS_CI_SELECTION 482
#define IDS_CI_HILIGHT1 483
#define IDS_CI_LINE_NUMBER 484
#define IDS_CI_EDITED_LINE_NUMBER 485
#define IDS_CI_COMMENT 486
#define IDS_CI_URL 487
#define IDS_CI_MAIL 488
#define IDS_CI_TAG 489
#define IDS_CI_TAG_ELEMENT 490
#define IDS_CI_TAG_ATTRIBUTE 491
#define IDS_STYLE_REGULAR 492          // 492-499: "Regular" .. "Underline Italic Bold"
#define IDS_CI_HILIGHT2 502
#define IDS_CI_LINE_HILIGHT1 503
#define IDS_CI_MARKED_LINE 504
#define IDS_CI_SPACE 516
#define IDS_STYLE_LIST_PANE 517        // "Highlighted list pane"
#define IDS_STYLE_SUPER_BOLD 518
#define IDS_STYLE_SHADING 521          // "Transparent" has no string of its own
#define IDS_CI_STRING 526
#define IDS_CI_ESPECIALLY1 532
#define IDS_CI_ESPECIALLY2 533
#define IDS_CI_LINE_HILIGHT2 534
#define IDS_CI_FILE_NAME 540
#define IDS_CI_HILIGHT3 555
#define IDS_CI_HILIGHT4 556
#define IDS_CI_LOW_PRIORITY 557
#define IDS_CI_HIGH_PRIORITY 558
#define IDS_CI_PARENTHESIS 560
#define IDS_CI_SEPARATOR 563
#define IDS_CI_SCRIPT 654
#define IDS_CI_IFDEF 655
#define IDS_CI_VERT_CURSOR 657
#define IDS_CI_VERT_GUIDE 658
#define IDS_CI_MAX_COLUMN 659
#define IDS_CI_HALF_SPACE 661
#define IDS_CI_EOF 662
#define IDS_CI_RULER 685
#define IDS_CI_STRIPE 732
#define IDS_CI_IME_CURSOR_LINE 733
#define IDS_CI_HORZ_GUIDE 734
#define IDS_CI_FOUND 735
#define IDS_CI_LAST_UPDATED 744
#define IDS_CI_HILIGHT5 751            // 751-754: "Highlight5" .. "Highlight8"
#define IDS_CI_LINE_HILIGHT3 755
#define IDS_CI_LINE_HILIGHT4 756
#define IDS_CI_ESPECIALLY3 757
#define IDS_CI_ESPECIALLY4 758
#define IDS_CI_NUMBER 772
#define IDS_CI_HEADLINE_BAR 786
#define IDS_CI_FOLDING_MARGIN 787
#define IDS_CI_OUTLINE_PANE 788
#define IDS_CI_FOLDED_LINE 791
#define IDS_CI_OUTLINE_SELECTION 801
#define IDS_CI_IME_COMPOSITION 813
#define IDS_CI_FORM_LINE 834
#define IDS_CI_COLOR_MARKER 890
#define IDS_CI_TAB_MODE 898
#define IDS_CI_INACTIVE_TAB 912
#define IDS_CI_TREE_LEVEL1 903         // 903-910: "Tree level 1" .. "Tree level 8" (outline colours)

// --- Highlight page (template 209) -----------------------------------------------------------
#define IDC_HL_LABEL 2111              // "Highlight : "
#define IDC_HL_AUTO 2112               // "Auto"
#define IDC_HL_USER 2113               // "User define"
#define IDC_HL_NONE 2114               // "None"
#define IDC_HL_OLD_SWITCH 256          // "Highlight(&Y)": hidden and disabled
#define IDC_HL_LIST_LABEL 1388         // "&Highlight list:"
#define IDC_HL_WORDS 1091              // the word list view
#define IDC_HL_LANGUAGES 2116          // what "Auto" would use (always disabled)
#define IDC_HL_TITLE 1124              // HilightTitle (shown with SpecialFlags bit 9)
#define IDC_HL_PROPERTY 1029           // "&Property..."
#define IDC_HL_INSERT 1100             // "&Insert..."
#define IDC_HL_DELETE 1101             // "&Delete"
#define IDC_HL_REMOVE_ALL 1069         // "&Remove all"
#define IDC_HL_SAVE 125                // "Sa&ve..."
#define IDC_HL_LOAD 1106               // "L&oad..."
#define IDC_HL_RESET 1674              // "R&eset >>"
#define IDM_HL_RESET_FIRST 100         // "R&eset >>" menu: 100 + the built-in set's index

// --- "Highlight property" (template 1655) ----------------------------------------------------
#define IDD_HILIGHT_WORD 1655
#define IDC_HW_WORD 1093               // "&String:"
#define IDC_HW_COLOR 1542              // "Color(&V):" owner-drawn in the slots' colours
#define IDC_HW_CASE 1544               // "&Case sensitive"
#define IDC_HW_WHOLE 1545              // "&Word only"
#define IDC_HW_REGEX 1546              // "&Regular Expression"

// --- List page (template 1598) ---------------------------------------------------------------
#define IDC_LIST_C_FUNCTIONS 1126      // "C function list"
#define IDC_LIST_HILIGHT 1127          // "Highlight list"
#define IDC_LIST_TREE 1596             // "Tree - Normal"
#define IDC_LIST_GROUPING 1129         // "Tree - Grouping"
#define IDC_LIST_LINE_NUMBER 1331      // group A
#define IDC_LIST_SORT 1151
#define IDC_LIST_ONLY_DIALOG 1627
#define IDC_LIST_C_GROUP 1625          // group B
#define IDC_LIST_PARAMETER 1501
#define IDC_LIST_CLASS 1152
#define IDC_LIST_LANGUAGE_LABEL 1626
#define IDC_LIST_LANGUAGE 1565
#define IDC_LIST_HL_GROUP 1624         // group C
#define IDC_LIST_LINE1 1096
#define IDC_LIST_LINE2 1099
#define IDC_LIST_LINE3 1100
#define IDC_LIST_LINE4 1103
#define IDC_LIST_SPECIAL1 1095
#define IDC_LIST_SPECIAL2 1098
#define IDC_LIST_SPECIAL3 1104
#define IDC_LIST_SPECIAL4 1105
#define IDC_LIST_URL 1132
#define IDC_LIST_FILE_NAME 1133
#define IDC_LIST_FOUND 1695            // "Item of \"Highlight found string\""
#define IDC_LIST_TREE_LABEL 1623       // group D
#define IDC_LIST_TREE_WORDS 1536
#define IDC_LIST_TREE_PROPERTY 1537
#define IDC_LIST_TREE_INSERT 1538
#define IDC_LIST_TREE_DELETE 1539
#define IDC_LIST_TREE_UP 1337
#define IDC_LIST_TREE_DOWN 1338
#define IDC_LIST_TREE_RESET 1069       // "&Reset >>"
#define IDC_LIST_TREE_SAVE 125
#define IDC_LIST_TREE_LOAD 1106
#define IDC_LIST_TREE_NOTE 1621        // "(Auto detect, when no items.)"
#define IDC_LIST_TREE_METHOD 1753      // "Tree &method..."
#define IDC_LIST_TREE_SORT 1928        // group E: "Sort" of the tree
#define IDC_LIST_RELATIVE 1645         // hidden: edited by "Tree method"
#define IDC_LIST_ABSOLUTE 1646
#define IDC_LIST_INVALID_COLUMN 1755
#define IDC_LIST_AUTO_SYNC 2366
#define IDC_LIST_FOUND_TOO 1694        // "Hili&ght including found string"
#define IDC_LIST_LV 1647               // "LV"

// Texts of the Highlight page and its property dialog.
#define IDS_HW_ADD 506                 // "Add Highlight"
#define IDS_HL_SEARCH_REGEX 543        // "RegularExpression"
#define IDS_HL_SEARCH_NO_CASE 544      // "No case sense"
#define IDS_HL_SEARCH_NORMAL 545       // "Normal"
#define IDS_HL_SEARCH_WORD_ONLY 546    // ",Word only"
#define IDS_HL_OVERFLOW 548            // "Highlight buffer overflown, or include invalid words."
#define IDS_HL_CLEAR_ASK 549           // "Are you ready to clear highlight strings?"
#define IDS_HL_COLUMN_STRING 550       // "String"
#define IDS_HL_COLUMN_SHOW 551         // "Show"
#define IDS_HL_COLUMN_SEARCH 552       // "Search"

// --- #ifdef values (template 1555): copies of the Multi line comment page's four lists ------
#define IDD_IFDEF_VALUES 1555
#define IDC_IFDEF_VALID_DEFINE 1291     // "Valid &define value for #ifdef"
#define IDC_IFDEF_INVALID_DEFINE 1295   // "Invalid d&efine value for #ifdef"
#define IDC_IFDEF_VALID_IF 1297         // "Valid &value for #if"
#define IDC_IFDEF_INVALID_IF 1298       // "Invalid value for #if"

// --- "Multi line highlight property" (template 1622) ------------------------------------------
#define IDD_MULTI_PROPERTY 1622
#define IDC_MP_BEGIN 1543              // "String(&1):"
#define IDC_MP_BEGIN_CASE 1544         // "&Case sensitive"
#define IDC_MP_BEGIN_WORD 1545         // "&Word only"
#define IDC_MP_BEGIN_REGEX 1546        // "&Regular Expression"
#define IDC_MP_END 1547                // "String(&2):"
#define IDC_MP_END_CASE 1548           // "C&ase sensitive"
#define IDC_MP_END_WORD 1549           // "Wor&d only"
#define IDC_MP_END_REGEX 1550          // "Re&gular Expression"
#define IDC_MP_ESCAPE 1551             // "Esca&pe character:" (the entry's reserved byte, shown only)
#define IDC_MP_END_LABEL 1610
#define IDC_MP_ESCAPE_LABEL 1611
#define IDC_MP_END_GROUP 1612
#define IDC_MP_TAG 1331                // "Use &tag at end string from begin string"
#define IDC_MP_COLOR 1542              // "Color(&V):"
#define IDC_MP_NORMAL 1712             // "&Kind": kind 2
#define IDC_MP_SINGLE_LINE 1653        // kind 3
#define IDC_MP_SINGLE_WORD 1713        // kind 4
#define IDC_MP_HERE_DOCUMENT 1714      // kind 0 (and the stored kind 1)
#define IDC_MP_TWICE 1715              // "Twice e&nd string"
#define IDC_MP_HTML 1716               // "&Html color"
#define IDC_MP_INCLUDE_NEST 2117       // "&Include nest"
#define IDC_MP_NEST_OTHER 2118         // "N&est to other highlight"
#define IDC_MP_NEST_SELF 2119          // "Nest to &self"
#define IDC_MP_NEST_COLOR 2120         // the nest target's colour
#define IDC_MP_NEST_LABEL 2121
#define IDC_MP_NEST_TO 2122            // "to"
// The property dialogs of the entry lists (multi-line and tree) share these: the row text
// held while the dialog stands, its option summary, and the compact or expanded size.
#define IDC_PROP_SUMMARY 1524          // "Option:" summary
#define IDC_PROP_ROW 1552              // hidden: the row text, kept in step with the boxes
#define IDC_PROP_SUMMARY_LABEL 1525    // "Option:"
#define IDC_PROP_OPTION_BUTTON 1523    // "&Option >>" / "&Option <<"
#define IDC_PROP_EXPANDED 1718         // hidden: the expanded size (an Env value's bit 0)
#define IDC_PROP_COMPACT_FRAME 1717
#define IDC_PROP_EXPANDED_FRAME 1719
#define IDC_MP_SUMMARY IDC_PROP_SUMMARY
#define IDC_MP_ROW IDC_PROP_ROW
#define IDC_MP_SUMMARY_LABEL IDC_PROP_SUMMARY_LABEL
#define IDC_MP_OPTION_BUTTON IDC_PROP_OPTION_BUTTON
#define IDC_MP_EXPANDED IDC_PROP_EXPANDED
#define IDC_MP_COMPACT_FRAME IDC_PROP_COMPACT_FRAME
#define IDC_MP_EXPANDED_FRAME IDC_PROP_EXPANDED_FRAME

// --- "Tree property" (template 1623): one outline definition of the List page ---------------
#define IDD_TREE_PROPERTY 1623
#define IDC_TP_HILIGHT 1590            // "&Kind:" kind 0
#define IDC_TP_FUNCTION 1589           // kind 1
#define IDC_TP_STRING_KIND 1591        // kind 2
#define IDC_TP_LINE_TOP 1592           // kind 3
#define IDC_TP_SIGNS 1593              // kind 4
#define IDC_TP_STRING_LABEL 2091       // "&String:"
#define IDC_TP_STRING 2092
#define IDC_TP_CASE 2094               // "&Case sensitive": option bit 1
#define IDC_TP_WORD 2095               // "&Word only": option bit 2
#define IDC_TP_REGEX 2096              // "&Regular Expression": option bit 0
#define IDC_TP_HIGHLIGHTED_LABEL 1587  // "&Highlighted:"
#define IDC_TP_HIGHLIGHTED 1588        // the highlight kinds a line must carry, or "Custom"
#define IDC_TP_CUSTOM_LINE1 1331       // "Highlight line:" 1-4: 1331-1334
#define IDC_TP_CUSTOM_SPECIAL1 1335    // "Especially:" 1-4: 1335-1338
#define IDC_TP_CUSTOM_FILE 1585        // "Filename"
#define IDC_TP_CUSTOM_URL 1586         // "URL/Email"
#define IDC_TP_CUSTOM_FOUND 1695       // "Item of \"Highlight found string\""
#define IDC_TP_CUSTOM_LINE_LABEL 1583  // "Highlight line:"
#define IDC_TP_CUSTOM_SPECIAL_LABEL 1584 // "Especially:"
#define IDC_TP_LANGUAGE_LABEL 1594     // "Lang&uage:"
#define IDC_TP_LANGUAGE 1595           // only "C-language", disabled
#define IDC_TP_HINT 1582               // the hint of the kind
#define IDC_TP_GROUP 2097              // "&Group name:"
#define IDC_TP_TAG_LABEL 2076          // "Showing tag:"
#define IDC_TP_TAG 2077                // "none", "\1" ... "\7": option bits 27-29
#define IDC_TP_NO_INDENT 1721          // "&Ingore line top indent": bit 19
#define IDC_TP_BY_INDENT 1722          // "&Make lavel by indent": bit 6
#define IDC_TP_SAME_LEVEL 1724         // "S&ame as previous level": bit 13
#define IDC_TP_SKIP_COMMENT 1906       // "Ski&p comment": bit 12
#define IDC_TP_OPEN_CLOSE 1905         // "Open/close state:": bits 7 and 8
#define IDC_TP_SHOWING 1730            // "Showi&ng :": bits 9-11
#define IDC_TP_AUTO_SELECT 1727        // "&Target of auto select": bit 14 inverted
#define IDC_TP_HEADLINE 1728           // "Target of hea&dline bar": bit 15 inverted
#define IDC_TP_LINE_NO 153             // "Show &line no": bit 26

// --- "Tree method" (template 1626): copies of the List page's hidden controls ----------------
#define IDD_TREE_METHOD 1626
#define IDC_TM_RELATIVE 1645           // "Level vie&wing :" "Relative"
#define IDC_TM_ABSOLUTE 1646           // "Absolute"
#define IDC_TM_INVALID 1754            // "&Invalid colmn"
#define IDC_TM_COLUMN 1755             // 0-63
#define IDC_TM_COLUMN_SPIN 1756
#define IDC_TM_AUTO_SYNC 2366          // "&Auto sync at \"Outline...\" command"
#define IDC_TM_FOUND_TOO 1694          // "Hili&ght including found string"
