// Resource numbers of the setup helpers' test program (tests/SetupTests.rc), clear of
// the program's own (res/TwSetup.rc, linked into the same test program).
#pragma once

#define IDS_SETUP_TEST_NAME 901        // the product name, as the settings root holds it
#define IDS_SETUP_TEST_LONG 902        // "AB" and 100 two-byte kana: 202 bytes in code page 932
#define IDS_SETUP_TEST_MISSING 903     // no such string
#define IDD_SETUP_TEST_PAGE 9200      // a property-sheet page; "NAMEDPAGE" is one named by text
#define IDD_SETUP_TEST_BOX 9201       // a dialog box; "NAMEDBOX" is one named by text
