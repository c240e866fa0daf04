#include "app/MacroActions.h"

#include <windows.h>
#include <string.h>

#include "app/BookmarkTree.h"
#include "app/Bookmarks.h"
#include "app/Desktop.h"
#include "app/Document.h"
#include "config/SettingsAccessors.h"
#include "files/BookmarkFile.h"
#include "macro/MacroHost.h"
#include "platform/WideApi.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/SharedMemLink.h"

namespace {

// loadbookmark and savebookmark: the .twbook file in the settings folder (a bare name)
// and the shared bookmark list, through a tree nobody sees. A load replaces the list.
int BookmarkFile(EditorInstance* instance, bool save, const char* name) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || !name || !name[0]) return 0;
  char saved[1040] = "";
  GetCurrentDirectoryText(sizeof saved, saved);
  ChangeDirToSettingFolder(&instance->config);
  char path[1040];
  if (!GetFullPathNameText(name, sizeof path, path, nullptr)) lstrcpynA(path, name, sizeof path);
  if (saved[0]) SetCurrentDirectoryText(saved);
  if (!save && GetFileAttributesText(path) == INVALID_FILE_ATTRIBUTES) return 0;
  HWND tree = CreateHiddenTreeView(instance->hwndFrame, 1);
  if (!tree) return 0;
  HistoryRef list = ShareBookmarkList(view);
  int done;
  if (save) {
    LoadBookmarkTree(tree, &list, nullptr);
    done = SaveBookmarkTree(tree, nullptr, 0, path, 0);
  } else {
    done = LoadBookmarkTree(tree, nullptr, path) && SaveBookmarkTree(tree, &list, BOOKMARK_LIST_CAPACITY, nullptr, 0);
    if (done) SaveBookmarkSettings(instance);
  }
  ClearBookmarkTree(tree);
  DestroyWindow(tree);
  PostPaneRefresh(instance);
  return done;
}

}  // namespace

int64_t ProgramMacroAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled) {
  *handled = true;
  switch (action) {
    case MACRO_ACT_APPEND_SAVE:
      if (!args->s[0] || !args->s[0][0]) return 0;
      AppendSaveCommand(instance, args->s[0], static_cast<uint8_t>(args->n[0]));
      return 1;
    case MACRO_ACT_DESKTOP:
      if (args->n[0]) {
        SaveDesktop(instance, 1, args->s[0]);
        return 1;
      } else {
        int refused = 0;
        LoadDesktop(instance, 1, args->s[0], &refused);
        return refused ? 0 : 1;
      }
    case MACRO_ACT_BOOKMARKS:
      return BookmarkFile(instance, args->n[0] != 0, args->s[0]);
    default:
      *handled = false;
      return 0;
  }
}
