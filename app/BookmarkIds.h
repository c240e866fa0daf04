// Dialog and item ids of the bookmark dialogs (app/res/Bookmarks.rc). The resource
// script includes this header too, so it holds nothing but macros.
#pragma once

#include "lists/BookmarkDialogIds.h"

#define IDD_EDIT_BOOKMARK 269       // "Edit bookmark": the tree and its buttons
#define IDC_BOOKMARK_TREE 2129
#define IDC_BOOKMARK_HELP 339
#define IDC_BOOKMARK_PROPERTY 1490
#define IDC_BOOKMARK_ADD 2130
#define IDC_BOOKMARK_SEPARATOR 2131
#define IDC_BOOKMARK_DELETE 1491
#define IDC_BOOKMARK_REMOVE_ALL 1492
#define IDC_BOOKMARK_UP 1337
#define IDC_BOOKMARK_DOWN 1338
#define IDC_BOOKMARK_EXPORT 2132
#define IDC_BOOKMARK_IMPORT 1773
