// The files a bookmark folder list stands for: its path is a folder and one or more
// wildcards joined with ";" ("D:\Src\*.c;*.h"). The bookmark menu lists them when the
// folder list's submenu opens; the explorer pane's tree form is the pane's own.
#pragma once
#include <windows.h>

#include <string>

// At most this many files are listed, numbered 0.. over all the patterns.
constexpr int kFolderListMax = 256;

// Lists the files of wildcardPath in pattern order (files only; a pattern whose extension
// holds no wildcard takes only files of exactly that extension, case aside): with a menu,
// file n becomes item n with id firstId + n and the item data; with names, each name and
// its terminator are appended. Returns the count.
int ExpandFolderList(const char* wildcardPath, HMENU menu, UINT firstId, ULONG_PTR itemData, std::string* names);
