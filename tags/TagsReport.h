// What goes wrong during a run of the tag-file generator (a file that cannot be opened or
// created, a path too long, a rule that cannot be used). A person running it is told in
// an error box with the system's default caption; an unattended run ("/A") never waits
// for an answer: the text goes as a line to its standard error, the run's report, and
// the answer is the one that goes on without the file.
#pragma once
#include <windows.h>

void SetTagsUnattended(int unattended);
// The box's answer; unattended, IDOK for a box of OK alone, else IDCANCEL.
int TagsErrorBox(HWND owner, const char* text, UINT buttons);
// The path followed by the text of the string id, as the boxes of a file show it.
int TagsPathErrorBox(HWND owner, const char* path, UINT stringId, UINT buttons);
