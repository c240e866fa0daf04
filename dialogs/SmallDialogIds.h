// Numbers of the small settings dialogs and the pages outside the environment dialog: the
// character code, the macro registration, the tab mode and the bars' details. Defines, so
// that the resource script includes them too.
#pragma once

// --- "Show character code" --------------------------------------------------------------
#define IDD_CHAR_CODE 194
#define IDC_CHAR_CODE_SAMPLE 1166
#define IDC_CHAR_CODE_CP_LABEL 1271
#define IDC_CHAR_CODE_CP 1165
#define IDC_CHAR_CODE_EUC 1163
#define IDC_CHAR_CODE_JIS 1164
#define IDC_CHAR_CODE_UNICODE 1162
#define IDC_CHAR_CODE_UTF8 1167
