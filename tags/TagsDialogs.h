// The dialogs of the tag-file generator: the compact dialog (103) or, with the editor's
// "GrepDlg" 0, the system's old-style open dialog with the template 101; both take the
// source names in a history combo. And the modeless progress dialog (102) with Stop.
#pragma once
#include "tags/TagsRun.h"

// 1 when the user pressed OK (the options and the current folder are then taken), 0 on Cancel.
int RunTagsDialog(TAGS_RUN* run);
// Creates and shows the progress dialog; its Stop sets run->stop.
HWND CreateTagsProgress(TAGS_RUN* run);
