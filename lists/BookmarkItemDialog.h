// The item dialogs of a bookmark tree ("Bookmark" 268, "Add" 1663) for both kinds of
// tree: the editor's bookmark dialog and the explorer pane run them with a host record
// of their own, which finds files and folders for the browse button, shows messages and
// keeps the dialog's size under "BookmarkPropDlg".
#pragma once
#include <windows.h>

#include "files/BookmarkFile.h"
#include "platform/WindowUtil.h"

struct BookmarkDialogHost {
  void* context;
  HINSTANCE module;   // holds the templates (lists/res/BookmarkItemDialogs.rc)
  // A file ("*.*") or a folder for the browse button, starting from *path (1040 bytes);
  // 1 when one was chosen (path then holds it).
  int (*chooseFile)(void* context, HWND owner, char* path);
  int (*chooseFolder)(void* context, HWND owner, char* path);
  int (*message)(void* context, HWND owner, const char* text, UINT style);
  // The settings key "BookmarkPropDlg" (create: write), or 0; closed with CloseSettingsKey.
  HKEY (*openSizeKey)(void* context, int create);
};

// What the item dialogs are given and give back.
struct BookmarkDlgParam {
  int adding;          // a new item is made
  int bookmarkAdd;     // the window's file is added as a bookmark
  int kind;            // in: the item's kind (property); out: the chosen kind
  const BookmarkDialogHost* host;
  char name[BOOKMARK_PATH_BYTES];
  char path[BOOKMARK_PATH_BYTES];
  DLGLAYOUT layout;
};

// Runs template 268 or 1663; 1 when confirmed with OK.
int RunBookmarkItemDialog(const BookmarkDialogHost* host, HWND owner, int templateId, BookmarkDlgParam* p);
