// The tag-file generator's run: "TARNTAGS.EXE /C%d" from the editor, or unattended with
// its switches (TagsCommandLine.h).
#pragma once
#include <windows.h>

// 1 after a run, 0 when the dialog was cancelled or the tag file could not be created,
// 1 when the folder named by "/N" cannot be made current (nothing else is done then).
int TagsWinMain(HINSTANCE instance, const char* commandLine);
