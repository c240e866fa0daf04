// Numbers of the environment dialog: its frame, the templates of its 47 pages, the page
// names held as strings, the grep limit dialog and the few texts its pages show. Defines,
// so that the resource scripts include them too. Control ids stay in the page's binding
// table and template, where each is named by its caption.
#pragma once

#define IDD_ENV_FRAME 140              // "Environment": 1331 &Advanced, 2006 Reset, 1026 tree, 519 place
#define IDC_ENV_ADVANCED 1331
#define IDM_ENV_ADVANCED_SYSMENU 1414  // "Advanced Environment..." of the frame's system menu
#define IDC_ENV_OTHER_HINT 1405        // the "Other" group page's hint about "&Advanced"

// --- page templates, in table order -----------------------------------------------------
#define IDD_ENV_WINDOW 131
#define IDD_ENV_ARRANGEMENT 1585
#define IDD_ENV_ADVANCED_WINDOW 197
#define IDD_ENV_RESIDENT 199
#define IDD_ENV_FILE 1558
#define IDD_ENV_FILE_ADDIN 1671        // the File page while the file-manager add-in is there
#define IDD_ENV_OPEN 1561
#define IDD_ENV_SAVE 135
#define IDD_ENV_HISTORY 1680
#define IDD_ENV_ENCODE1 1557
#define IDD_ENV_ENCODE2 1570
#define IDD_ENV_FAST_OPEN 203
#define IDD_ENV_AUTO_SAVE 141
#define IDD_ENV_SHARING 134
#define IDD_ENV_EDIT 138
#define IDD_ENV_ADVANCED_EDIT1 215
#define IDD_ENV_ADVANCED_EDIT2 202
#define IDD_ENV_IME 1659
#define IDD_ENV_KINSOKU 136
#define IDD_ENV_CONVERT 1590
#define IDD_ENV_AUTO_COMPLETE 1633
#define IDD_ENV_MULTI_SELECT 1682
#define IDD_ENV_SEARCH 1651
#define IDD_ENV_SEARCH_DIALOG 1685
#define IDD_ENV_FIND_MARKER 1690
#define IDD_ENV_GREP_DIALOG 1693
#define IDD_ENV_GREP_BEHAVIOR 1694
#define IDD_ENV_MARK 1566
#define IDD_ENV_USER_INTERFACE 133
#define IDD_ENV_CURSOR 1577
#define IDD_ENV_DISPLAY 132
#define IDD_ENV_LINK 1569
#define IDD_ENV_CHARACTER_DRAWING 271
#define IDD_ENV_BOOKMARK 1658
#define IDD_ENV_PRINT 219
#define IDD_ENV_ENVIRONMENT 201
#define IDD_ENV_ADVANCED_ENV 1620
#define IDD_ENV_READER 1703
#define IDD_ENV_OTHER 1560
#define IDD_ENV_COMPARE 1591
#define IDD_ENV_HELP 1567
#define IDD_ENV_TAGS 1688
#define IDD_ENV_EXECUTE 1563
#define IDD_ENV_PERFORMANCE 1573
#define IDD_ENV_DEBUG 1554
#define IDD_ENV_PRIVACY 1604
#define IDD_ENV_ASSOCIATE 1575
#define IDD_ENV_64BIT 1654
#define IDD_GREP_LIMIT 1678            // "grep limit characters"

// --- page names held as strings (the rows named by a text carry it in the table) ---------
#define IDS_ENV_WINDOW 428
#define IDS_ENV_ARRANGEMENT 712
#define IDS_ENV_ADVANCED_WINDOW 454
#define IDS_ENV_RESIDENT 456
#define IDS_ENV_FILE 457
#define IDS_ENV_OPEN 694
#define IDS_ENV_SAVE 431
#define IDS_ENV_HISTORY 455
#define IDS_ENV_ENCODE1 686
#define IDS_ENV_ENCODE2 703
#define IDS_ENV_FAST_OPEN 460
#define IDS_ENV_AUTO_SAVE 434
#define IDS_ENV_SHARING 436
#define IDS_ENV_EDIT 432
#define IDS_ENV_ADVANCED_EDIT1 547
#define IDS_ENV_ADVANCED_EDIT2 459
#define IDS_ENV_KINSOKU 437
#define IDS_ENV_CONVERT 743            // "Convert": the keys-and-menus table holds it already
#define IDS_ENV_SEARCH 625
#define IDS_ENV_MARK 700
#define IDS_ENV_USER_INTERFACE 429
#define IDS_ENV_CURSOR 430
#define IDS_ENV_DISPLAY 433
#define IDS_ENV_LINK 702
#define IDS_ENV_CHARACTER_DRAWING 897
#define IDS_ENV_PRINT 624
#define IDS_ENV_ENVIRONMENT 458
#define IDS_ENV_OTHER 693
#define IDS_ENV_COMPARE 750
#define IDS_ENV_HELP 699
#define IDS_ENV_TAGS 708
#define IDS_ENV_EXECUTE 697
#define IDS_ENV_PERFORMANCE 706
#define IDS_ENV_DEBUG 679
#define IDS_ENV_PRIVACY 780
#define IDS_ENV_ASSOCIATE 707

// --- texts of the pages --------------------------------------------------------------------
#define IDS_ENV_RESTART_EDITORS 501    // "Please Restart all Tarnwick-editors ... for Activating setup."
#define IDS_TITLE_FULL_PATH 687
#define IDS_TITLE_FULL_NOT_MINIMIZED 688
#define IDS_TITLE_FULL_NOT_INACTIVE 689
#define IDS_TITLE_FILE_NAME 690
#define IDS_TITLE_CODE_NONE 692
#define IDS_TITLE_CODE_EXCEPT 615
#define IDS_TITLE_CODE_ALL 616
#define IDS_TITLE_CODE_ALL_RETURN 617

// --- the Convert page (template IDD_ENV_CONVERT) ---------------------------------------------
#define IDC_CONVERT_MODULES 1489       // "Convert &Module:"; item data 1 marks the default module
#define IDC_CONVERT_FLAGS 1495         // hidden: each module's flags string, parallel to the modules
#define IDC_CONVERT_FILTERS 1494       // "S&elect using convert:", a check list
#define IDC_CONVERT_VERSION 1502       // the selected module's version or load error
#define IDC_CONVERT_ADD 1001
#define IDC_CONVERT_REMOVE 1491
#define IDC_CONVERT_UP 1337
#define IDC_CONVERT_DOWN 1338
