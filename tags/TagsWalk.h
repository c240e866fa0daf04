// The walk of the tag-file generator over the source files: each name or wildcard of
// the source names in a folder, and with the search-folders option every subfolder
// whose name does not begin with '.'.
#pragma once
#include "tags/TagsRun.h"

// Scans every matching file of the folder named by prefix ("" for the current folder,
// else ending with a backslash).
void ScanFolder(TAGS_RUN* run, const char* prefix);
void ScanFolderTree(TAGS_RUN* run, const char* prefix);
// The encoding kind of a file by its first bytes, and how many of them the mark takes.
int SourceKindOfMark(const unsigned char* bytes, int count, int* markBytes);
// Takes the pending messages of the thread, the progress dialog's going to it, and shows
// the count of tags; at most once every TAGS_PUMP_TICKS milliseconds.
void PumpMessages(TAGS_RUN* run);
