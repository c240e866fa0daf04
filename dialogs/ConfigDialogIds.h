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
#define WMX_CONFIG_LIST_FILL 1280      // WM_USER+256: the list filled again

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
