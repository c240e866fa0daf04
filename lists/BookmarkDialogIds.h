// Dialog and control ids of the two bookmark item dialogs (lists/res/BookmarkItemDialogs.rc),
// which the editor and the explorer pane both carry. The resource scripts include this
// header too, so it holds nothing but macros.
#pragma once

#define IDD_BOOKMARK_ITEM 268       // "Bookmark": an item's name and path
#define IDD_BOOKMARK_ADD 1663       // "Add": the same with the kind to choose
#define IDC_BOOKMARK_NAME_LABEL 2127
#define IDC_BOOKMARK_NAME 2126
#define IDC_BOOKMARK_PATH_LABEL 1449
#define IDC_BOOKMARK_PATH 2125
#define IDC_BOOKMARK_BROWSE 1245
#define IDC_BOOKMARK_KIND_FILE 2193
#define IDC_BOOKMARK_KIND_GROUP 2178
#define IDC_BOOKMARK_KIND_FOLDER 2179
#define IDC_BOOKMARK_KIND_SEPARATOR 2195
