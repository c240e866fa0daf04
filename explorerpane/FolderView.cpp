// Modes 0, 1 and 6: the folder tree, whose nodes are enumerated when first opened, and
// the file list of one folder; the wildcard filters; opening, following the editor's
// folder and refreshing.
#include <string.h>

#include "explorerpane/ExplorerPane.h"
#include "explorerpane/ShellItems.h"
#include "lists/TreeInfo.h"
#include "platform/CrossProcess.h"
#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"

namespace {

// Folds the ASCII letters a to z and leaves other bytes unchanged, so wildcard matching tells
// upper and lower case apart for accented letters.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A path component split into its base and its extension (from the last '.', trailing
// blanks dropped first; "." when there is none); the extension is cut off the base.
void SplitName(const char* component, char* base, char* extension, int size) {
  // Works on a private copy because the blanks are trimmed in place. "report.txt" gives base
  // "report" and extension ".txt"; "a.tar.gz" gives "a.tar" and ".gz"; "Makefile" gives "Makefile"
  // and ".". The dot stays with the extension, which MatchWildcardList relies on when it compares
  // the two halves separately.
  char copy[MAX_PATH * 2];
  lstrcpynA(copy, component, sizeof copy);
  int n = lstrlenA(copy);
  while (n > 0 && copy[n - 1] == ' ') copy[--n] = 0;
  const char* dot = strrchr(copy, '.');
  lstrcpynA(extension, dot ? dot : ".", size);
  lstrcpynA(base, copy, size);
  if (dot) base[dot - copy < size ? dot - copy : size - 1] = 0;
}

// The outcome of one EnumerateFolder call. hr holds the result of EnumObjects and stays S_OK when
// the folder could not even be bound, so the return value has to be tested as well.
struct EnumResult {
  ItemList folders;
  ItemList files;
  HRESULT hr;
};

// One pending message of the thread: an enumeration keeps the pane answering. False when a
// quit message ends the loop (it is posted again).
bool PumpOne() {
  // Takes at most one message per call, so a long enumeration alternates between one child and one
  // message. The dispatched message may call back into the pane, which is why EnumerateFolder
  // guards itself with the enumerating flag.
  MSG m;
  if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return true;
  if (m.message == WM_QUIT) {
    // PeekMessageW has already removed the quit message; without posting it again the thread's
    // main loop would not see it and would not end.
    PostQuitMessage(static_cast<int>(m.wParam));
    return false;
  }
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return true;
}

// Enumerates one folder into out (folders and files apart), as the tree (tree) or the
// list wants it. 0 when refused or the folder could not be bound.
int EnumerateFolder(EXPLORERPANE_SV* pane, const ITEMIDLIST* folderList, bool tree, EnumResult* out) {
  out->hr = S_OK;
  // Messages are dispatched during the loop below, so a second enumeration can be asked for before
  // the first has ended; it is refused here. This return leaves both lists untouched, so callers
  // pass a zeroed EnumResult, which FreeEnumResult then receives.
  if (pane->enumerating) return 0;
  if (!InitItemList(&out->folders) || !InitItemList(&out->files)) {
    FreeItemList(&out->folders);
    FreeItemList(&out->files);
    return 0;
  }
  pane->enumerating = 1;
  // While filling is set, OpenTreeSelection ignores mere selection changes, so rows arriving in
  // the tree do not change the current folder.
  if (tree) pane->filling = 1;
  bool noFiles = false;
  char filter[600];
  FolderFilter(pane, tree, filter, sizeof filter, &noFiles);
  char path[MAX_PATH * 2];
  // Tells whether the folder has a file path. For a parent without one, AddItemListEntry gets
  // false as its last argument for subfolders; files are added with true either way.
  const bool sortFolders = PidlPath(folderList, path, sizeof path) != 0;
  IShellFolder* folder = BindFolder(folderList);
  int result = 0;
  if (folder) {
    // The tree asks for folders and adds files unless noFiles is set; the list asks for files and
    // adds folders only with fileListShowSubFolder.
    SHCONTF flags = tree ? SHCONTF_FOLDERS | (noFiles ? 0 : SHCONTF_NONFOLDERS)
                         : SHCONTF_NONFOLDERS | (pane->fileListShowSubFolder ? SHCONTF_FOLDERS : 0);
    IEnumIDList* items = nullptr;
    out->hr = folder->EnumObjects(pane->paneWindow, flags, &items);
    if (SUCCEEDED(out->hr) && items) {
      result = 1;
      for (;;) {
        // A quit message or a closing pane ends the loop early. The result is still 1 then, with
        // the children gathered so far, and the flags and interfaces are released on the normal
        // way out.
        if (!PumpOne() || pane->closing) break;
        ITEMIDLIST* child = nullptr;
        ULONG fetched = 0;
        if (items->Next(1, &child, &fetched) != S_OK || !child) break;
        // The mask goes in as the question and comes back as the answer: GetAttributesOf is asked
        // about these three bits only.
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
        const ITEMIDLIST* one = child;
        // Children that neither belong to the file system nor lead to it are dropped, as are those
        // whose attributes cannot be read.
        if (FAILED(folder->GetAttributesOf(1, &one, &attributes)) ||
            !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) {
          PidlFree(child);
          continue;
        }
        // Both bits are needed: an item the shell can browse but that is no ancestor of file
        // system items is treated as a file, so it is subject to the filter and lands in the files
        // list.
        const bool isFolder = (attributes & SFGAO_FOLDER) && (attributes & SFGAO_FILESYSANCESTOR);
        WCHAR wide[260];
        STRRET name = {};
        if (!isFolder) {
          if (noFiles) {
            PidlFree(child);
            continue;
          }
          // The filter is tested against the parsing name, because the display name can lack the
          // extension when the shell hides known ones. If the name cannot be had, the file is kept
          // unfiltered.
          if (filter[0] && SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &name))) {
            StrRetToWide(&name, child, wide);
            FreeStrRet(&name);
            char parsing[MAX_PATH * 2];
            WideToInternalN(parsing, wide, sizeof parsing);
            if (!MatchWildcardList(parsing, filter)) {
              PidlFree(child);
              continue;
            }
          }
        }
        char display[264] = "";
        if (SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &name))) {
          StrRetToWide(&name, child, wide);
          FreeStrRet(&name);
          WideToInternalN(display, wide, sizeof display);
        }
        ItemList* list = isFolder ? &out->folders : &out->files;
        // The list takes over child only when the entry was added; otherwise it is still owned
        // here and must be freed.
        if (!AddItemListEntry(list, display, child, isFolder, isFolder, isFolder ? sortFolders : true)) PidlFree(child);
      }
      items->Release();
    }
    folder->Release();
  }
  pane->enumerating = 0;
  if (tree) pane->filling = 0;
  // Posted rather than sent, so the asked commands are handled after this call has cleared the
  // enumerating flag and not from inside it.
  if (pane->askedCount && pane->paneWindow) PostMessageA(pane->paneWindow, EXPPANE_MSG_ASKED_COMMANDS, 0, 0);
  return result;
}

void FreeEnumResult(EnumResult* r) {
  // Entries go before the storage of the lists that hold them. Callers run this whether the
  // enumeration succeeded or not; hr is left alone, and FillFileList reads it afterwards.
  FreeItemListItems(&r->folders);
  FreeItemListItems(&r->files);
  FreeItemList(&r->folders);
  FreeItemList(&r->files);
}

// The shell's comparison of two absolute lists.
bool SameItem(const ITEMIDLIST* a, const ITEMIDLIST* b) {
  // Two missing lists count as equal, one missing list as different.
  if (!a || !b) return !a && !b;
  // Identical bytes settle the question without binding the desktop folder; differing bytes prove
  // nothing yet, since the shell may regard two encodings as one item.
  if (PidlSize(a) == PidlSize(b) && memcmp(a, b, PidlSize(a)) == 0) return true;
  IShellFolder* desktop = BindFolder(nullptr);
  if (!desktop) return false;
  const HRESULT hr = desktop->CompareIDs(0, a, b);
  desktop->Release();
  // CompareIDs returns its order in the low 16 bits as a signed number, negative, zero or
  // positive; zero means the same item. A failed comparison counts as different.
  return SUCCEEDED(hr) && static_cast<short>(HRESULT_CODE(hr)) == 0;
}

int FolderIcon(const ITEMIDLIST* full, int* open) { return IconIndexOfItem(full, true, open); }

// One child node made directly from an absolute list (the shell cannot list it).
int InsertDirectChild(EXPLORERPANE_SV* pane, int node, const ITEMIDLIST* absolute) {
  // The row stores just the last component, relative to its parent, as NodeItemIdList expects.
  // After a successful insert the list belongs to the row and is freed on TVN_DELETEITEM; before
  // that it has to be freed here.
  ITEMIDLIST* relative = PidlSplitLast(absolute, nullptr);
  if (!relative) return -1;
  char name[264];
  ItemDisplayName(absolute, name, sizeof name);
  int open = -1;
  PaneTreeItem item = {};
  item.level = node >= 0 ? TreeLevel(pane->folderTree, node) + 1 : 0;
  item.text = name;
  item.icon = FolderIcon(absolute, &open);
  item.openIcon = open;
  item.data = relative;
  item.children = true;
  // Rows are kept in display order with a level, so the place right behind the parent makes the
  // new row its first child: under row 4 at level 2 it becomes row 5 at level 3, and the later
  // rows move down by one.
  const int at = node >= 0 ? node + 1 : 0;
  if (!TreeInsert(pane->folderTree, at, &item)) {
    PidlFree(relative);
    return -1;
  }
  return at;
}

void SelectAndShow(HWND tree, int index) {
  TreeSelect(tree, index);
  TreeEnsureVisible(tree);
}

bool IsFolderNode(EXPLORERPANE_SV* pane, int node) {
  // GetAttributesOf wants an item relative to the folder asked, so the absolute list is split and
  // the parent is bound. When a step fails the answer is false, and the node is then handled as a
  // file.
  ITEMIDLIST* full = NodeItemIdList(pane, node);
  bool folder = false;
  if (full) {
    ITEMIDLIST* parent = nullptr;
    ITEMIDLIST* last = PidlSplitLast(full, &parent);
    IShellFolder* shell = BindFolder(parent);
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    const ITEMIDLIST* one = last;
    if (shell && last && SUCCEEDED(shell->GetAttributesOf(1, &one, &attributes)))
      folder = (attributes & SFGAO_FOLDER) && (attributes & SFGAO_FILESYSANCESTOR);
    if (shell) shell->Release();
    PidlFree(last);
    PidlFree(parent);
    PidlFree(full);
  }
  return folder;
}

// The folder whose tree node is the selection (its parent for a file), or the root.
ITEMIDLIST* SelectedFolderOfTree(EXPLORERPANE_SV* pane) {
  const int node = TreeSelection(pane->folderTree);
  // Each path hands back a list of its own, which the caller must free or pass on to
  // ReplaceCurrentFolder.
  if (node < 0) return PidlClone(pane->treeRoot);
  if (IsFolderNode(pane, node)) return NodeItemIdList(pane, node);
  const int parent = TreeParent(pane->folderTree, node);
  return parent >= 0 ? NodeItemIdList(pane, parent) : PidlClone(pane->treeRoot);
}

void ReplaceCurrentFolder(EXPLORERPANE_SV* pane, ITEMIDLIST* folder) {
  // Takes ownership of folder and frees the former one. The argument must therefore be a separate
  // list, not currentFolder itself or a pointer into it.
  PidlFree(pane->currentFolder);
  pane->currentFolder = folder;
}

void AskEditorFolder(EXPLORERPANE_SV* pane, char* out, int size) { RequestEditorFolder(PaneFrameOf(pane), out, size); }

}  // namespace

// --- wildcards --------------------------------------------------------------------------------------

bool MatchWildcard(const char* pattern, const char* text) {
  for (;;) {
    // A run of stars acts as one. The rest of the pattern is then tried at each position of the
    // text, including its end: for "a*b" against "aXbb" the tries at "Xbb" and "bb" fail and the
    // one at the last "b" succeeds. A star that ends the pattern accepts whatever is left.
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (const char* t = text;; ++t) {
        if (MatchWildcard(pattern, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*pattern) return !*text;
    // The pattern still wants a character here, so a question mark does not match the end of the
    // text.
    if (!*text) return false;
    if (*pattern != '?' && Upper(*pattern) != Upper(*text)) return false;
    ++pattern;
    ++text;
  }
}

bool MatchWildcardList(const char* name, const char* list) {
  // Base and extension are matched separately, and one matching entry is enough. With "*.cpp;*.h",
  // the name "src\Main.H" splits into "Main" and ".H" and passes on the second entry. An empty
  // list matches nothing, so EnumerateFolder skips the call when there is no filter.
  const char* slash = LastPathSeparator(name);
  char base[MAX_PATH * 2], extension[MAX_PATH * 2];
  SplitName(slash ? slash + 1 : name, base, extension, sizeof base);
  const char* p = list;
  while (*p) {
    const char* end = strchr(p, ';');
    const int n = end ? static_cast<int>(end - p) : lstrlenA(p);
    // Empty entries, as between two semicolons, and entries of MAX_PATH bytes or more are passed
    // over.
    if (n > 0 && n < MAX_PATH) {
      char entry[MAX_PATH];
      memcpy(entry, p, n);
      entry[n] = 0;
      char entryBase[MAX_PATH * 2], entryExtension[MAX_PATH * 2];
      SplitName(entry, entryBase, entryExtension, sizeof entryBase);
      // An entry without a dot accepts any extension: "make*" matches "makefile.txt". An entry
      // such as "*." does contain a dot, keeps "." as its extension and so matches names that have
      // none.
      if (lstrcmpA(entryExtension, ".") == 0 && !strchr(entry, '.')) lstrcpyA(entryExtension, "*");
      if (MatchWildcard(entryBase, base) && MatchWildcard(entryExtension, extension)) return true;
    }
    if (!end) break;
    p = end + 1;
  }
  return false;
}

void FolderFilter(EXPLORERPANE_SV* pane, bool tree, char* out, int size, bool* noFiles) {
  // An empty result means that no filter applies; noFiles is the separate answer that files are
  // not wanted at all.
  out[0] = 0;
  *noFiles = false;
  int kind;   // 0 all, 1 default, 2 custom
  if (tree) {
    // With the file list beside it, the tree shows folders only, whatever folderShowFile says.
    if (pane->mode == MODE_FOLDER_FILE_LIST || pane->folderShowFile == 0) {
      *noFiles = true;
      return;
    }
    // The tree's setting has an extra value 0 for no files, so it lies one above the list's: 1, 2
    // and 3 become the kinds 0 (all), 1 (default) and 2 (custom).
    kind = pane->folderShowFile - 1;
  } else {
    kind = pane->fileListShowFile;
  }
  if (kind == 1) {
    if (pane->links.helper) lstrcpynA(out, pane->links.helper->openFilterSpec, size < 260 ? size : 260);
  } else if (kind == 2) {
    const char* custom = tree ? pane->folderCustom : pane->fileListCustom;
    // Both spellings of "everything" leave the filter empty, which spares EnumerateFolder a name
    // query for each file.
    if (lstrcmpA(custom, "*") != 0 && lstrcmpA(custom, "*.*") != 0) lstrcpynA(out, custom, size);
  }
}

// --- the tree -------------------------------------------------------------------------------------------

ITEMIDLIST* NodeItemIdList(EXPLORERPANE_SV* pane, int node) {
  HWND tree = pane->folderTree;
  // A negative node stands for the invisible root of the tree. The caller owns the returned list
  // in this case as in the others.
  if (node < 0 || !tree) return PidlClone(pane->treeRoot);
  // Rows hold relative lists only, so the absolute one is put together from the ancestors. The
  // walk runs upwards and the combining downwards: for row 7 under row 3 under row 0 the chain is
  // 7, 3, 0, and the result is treeRoot followed by the lists of 0, 3 and 7.
  int chain[256];
  int depth = 0;
  for (int k = node; k >= 0 && depth < 256; k = TreeParent(tree, k)) chain[depth++] = k;
  ITEMIDLIST* list = PidlClone(pane->treeRoot);
  for (int i = depth - 1; i >= 0; --i) {
    ITEMIDLIST* longer = PidlCombine(list, static_cast<const ITEMIDLIST*>(TreeData(tree, chain[i])));
    PidlFree(list);
    list = longer;
    if (!list) return nullptr;
  }
  if (!list) list = PidlAlloc(2), list ? memset(list, 0, 2) : nullptr;
  return list;
}

int ExpandFolderNode(EXPLORERPANE_SV* pane, int node) {
  HWND tree = pane->folderTree;
  if (!tree) return 0;
  ITEMIDLIST* folder = NodeItemIdList(pane, node);
  // Without a list there is nothing to enumerate for a real node, but for node -1 a null list is
  // valid: it stands for the desktop.
  if (node >= 0 && !folder) return 0;
  EnumResult r = {};
  const int ok = EnumerateFolder(pane, folder, true, &r);
  const int level = node >= 0 ? TreeLevel(tree, node) + 1 : 0;
  // Children go right behind their parent, folders before files. For node 3 the folders start at
  // row 4; if five are added, the files start at row 9.
  int at = node >= 0 ? node + 1 : 0;
  if (ok) {
    at += FillTreeFromItemList(&r.folders, tree, folder, level, at);
    FillTreeFromItemList(&r.files, tree, folder, level, at);
  }
  FreeEnumResult(&r);
  PidlFree(folder);
  // Cleared even when the enumeration failed. FolderViewNotify makes the tree repeat its expansion
  // after this call, and a flag still set would start the enumeration again.
  if (node >= 0) TreeSetChildrenPending(tree, node, false);
  TreeRelayout(tree);
  return ok;
}

void ResetFolderTree(EXPLORERPANE_SV* pane) {
  if (!pane->folderTree) return;
  TreeClear(pane->folderTree);
  ExpandFolderNode(pane, -1);
}

void SyncFolderTree(EXPLORERPANE_SV* pane, const ITEMIDLIST* target) {
  HWND tree = pane->folderTree;
  if (!tree) return;
  char path[MAX_PATH * 2] = "";
  PidlPath(target, path, sizeof path);
  // For a path that starts with two backslashes the nodes on the way are not enumerated;
  // components not yet in the tree are inserted one by one instead.
  pane->networkTarget = path[0] == '\\' && path[1] == '\\';
  // The walk covers what lies below the tree's root, or the whole target when the root is the
  // desktop. If there is no remainder, the loop does not run and the selection is settled at the
  // end.
  ITEMIDLIST* rest = pane->treeRoot ? PidlRelative(target, pane->treeRoot) : PidlClone(target);
  int node = -1;
  ITEMIDLIST* prefix = PidlClone(pane->treeRoot);
  // Goes down one component at a time: prefix is the absolute list so far and node the row that
  // matched it last. A size of 2 is the bare terminator, which ends the walk.
  for (const ITEMIDLIST* step = rest; step && PidlSize(step) > 2; step = PidlNext(step)) {
    ITEMIDLIST* first = PidlCloneFirst(step);
    ITEMIDLIST* longer = PidlCombine(prefix, first);
    PidlFree(first);
    PidlFree(prefix);
    prefix = longer;
    if (!prefix) break;
    if (node >= 0 && TreeChildrenPending(tree, node) && !pane->networkTarget) ExpandFolderNode(pane, node);
    if (node >= 0) TreeExpand(tree, node, true);
    int found = -1;
    // A successful insert sets found and ends this loop; a second pass happens only after a failed
    // insert.
    for (int tries = 0; tries < 2 && found < 0; ++tries) {
      for (int c = TreeFirstChild(tree, node); c >= 0; c = TreeNextSibling(tree, c)) {
        ITEMIDLIST* full = NodeItemIdList(pane, c);
        const bool same = SameItem(full, prefix);
        PidlFree(full);
        if (same) {
          found = c;
          break;
        }
      }
      if (found < 0) {
        // The shell could not list it (a server or share of a network path, a hidden
        // folder): the one child on the way goes in directly.
        if (node >= 0) TreeSetChildrenPending(tree, node, true);
        found = InsertDirectChild(pane, node, prefix);
        TreeRelayout(tree);
        if (node >= 0) TreeExpand(tree, node, true);
      }
    }
    // The walk stops at the last component that could be found or inserted, and that row is
    // selected below as the nearest ancestor.
    if (found < 0) break;
    node = found;
  }
  PidlFree(prefix);
  PidlFree(rest);
  pane->networkTarget = 0;
  if (node >= 0) {
    // The row reached is enumerated here even on a network path, unlike the ones on the way to it.
    if (TreeChildrenPending(tree, node)) ExpandFolderNode(pane, node);
    // Set only after ExpandFolderNode, because EnumerateFolder clears the flag on its way out. It
    // keeps the selection made here from being taken as the user's choice in OpenTreeSelection.
    pane->filling = 1;
    SelectAndShow(tree, node);
    pane->filling = 0;
  } else if (TreeSelection(tree) < 0 && TreeCount(tree) > 0) {
    pane->filling = 1;
    SelectAndShow(tree, 0);
    pane->filling = 0;
  }
}

void FillFolderTree(EXPLORERPANE_SV* pane) {
  if (pane->enumerating || !pane->folderTree) return;
  // Redrawing stays off across the reset and the walk to the current folder, so the intermediate
  // states are not painted; the layout is redone once it is on again.
  TreeSetRedraw(pane->folderTree, false);
  ResetFolderTree(pane);
  // On the first start the tree stays at its root unless startInCurrentFolder is set; later fills
  // go to the current folder whenever there is one.
  if (!(pane->firstStart && !pane->startInCurrentFolder) && pane->currentFolder) SyncFolderTree(pane, pane->currentFolder);
  TreeSetRedraw(pane->folderTree, true);
  TreeRelayout(pane->folderTree);
  if (pane->paneWindow) KillTimer(pane->paneWindow, TIMER_FILE_LIST);
}

void SetTreeRoot(EXPLORERPANE_SV* pane, int node) {
  // A negative node leaves root null, which puts the desktop back as root. For a file the parent
  // folder is taken.
  ITEMIDLIST* root = nullptr;
  if (node >= 0) {
    if (IsFolderNode(pane, node)) {
      root = NodeItemIdList(pane, node);
    } else {
      const int parent = TreeParent(pane->folderTree, node);
      root = parent >= 0 ? NodeItemIdList(pane, parent) : PidlClone(pane->treeRoot);
    }
  }
  // The new root has to be complete before the old one is freed, because NodeItemIdList builds on
  // treeRoot. The rows are relative to the old root, so the tree must be rebuilt right after.
  PidlFree(pane->treeRoot);
  pane->treeRoot = root;
  ResetFolderTree(pane);
  InvalidateRect(pane->paneWindow, nullptr, FALSE);
}

// --- the file list ---------------------------------------------------------------------------------------

void FillFileList(EXPLORERPANE_SV* pane) {
  HWND list = pane->fileList;
  // Checked before the rows are deleted, so a call refused during an enumeration leaves the list
  // as it is.
  if (!list || pane->enumerating) return;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  EnumResult r = {};
  const int ok = EnumerateFolder(pane, pane->currentFolder, false, &r);
  if (ok) {
    FillListFromItemList(&r.folders, list, pane->currentFolder);
    FillListFromItemList(&r.files, list, pane->currentFolder);
  }
  FreeEnumResult(&r);
  // EnumObjects reports a cancelled operation this way; hr is still valid after FreeEnumResult.
  if (r.hr == HRESULT_FROM_WIN32(ERROR_CANCELLED) && pane->folderTree) {
    // A drive without a medium: the pane goes to the computer.
    ITEMIDLIST* drives = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives))) ReplaceCurrentFolder(pane, drives);
    TreeSelect(pane->folderTree, -1, true);
    // Posted, so the refresh runs after this function has returned; it rebuilds the tree and fills
    // the list for the new current folder.
    PostMessageA(pane->paneWindow, WM_COMMAND, ECMD_REFRESH, 0);
    return;
  }
  char title[260] = "";
  // Asks the editor for the name of its file so that its row can be selected. An unanswered
  // request leaves the mark byte in the buffer and is treated like an empty name.
  RequestTextViaMapping(PaneFrameOf(pane), WMX_QUERY_FILETITLE, title, sizeof title);
  if (static_cast<unsigned char>(title[0]) == NO_ANSWER_MARK0) title[0] = 0;
  LVFINDINFOA find = {};
  find.flags = LVFI_STRING;
  find.psz = title;
  const int at = title[0] ? static_cast<int>(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find))) : -1;
  char text[264] = "";
  if (at >= 0) {
    LVITEMA probe = {};
    probe.iSubItem = 0;
    probe.pszText = text;
    probe.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&probe));
  }
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // The row's text is compared again with case respected. Without an exact match nothing is
  // selected and row 0 just gets the focus, so that the arrow keys have a starting point.
  if (at >= 0 && lstrcmpA(text, title) == 0) {
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
  } else {
    state.state = LVIS_FOCUSED;
    state.stateMask = LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
}

void OpenTreeSelection(EXPLORERPANE_SV* pane, bool showOnly) {
  // With showOnly the selection is merely taken over as current folder and address; without it the
  // item is opened. Selections the pane makes itself while filling are ignored in the first case.
  if (pane->filling && showOnly) return;
  if (pane->mode == MODE_FOLDER_FILE_LIST && pane->fileList && !showOnly) {
    FillFileList(pane);
    KillTimer(pane->paneWindow, TIMER_FILE_LIST);
    SetPaneFocus(pane, pane->fileList);
    return;
  }
  const int node = TreeSelection(pane->folderTree);
  if (node < 0) return;
  if (IsFolderNode(pane, node)) {
    // Must precede ShowMode, since the file list is filled from currentFolder.
    ReplaceCurrentFolder(pane, NodeItemIdList(pane, node));
    UpdateAddressBar(pane);
    if (!showOnly) ShowMode(pane, MODE_FILE_LIST);
    return;
  }
  if (!showOnly) {
    ITEMIDLIST* full = NodeItemIdList(pane, node);
    char path[MAX_PATH * 2];
    if (full && PidlPath(full, path, sizeof path)) OpenPathInEditor(pane, path);
    PidlFree(full);
    return;
  }
  // A file was merely selected: the folder that holds it becomes the current one.
  ReplaceCurrentFolder(pane, SelectedFolderOfTree(pane));
  UpdateAddressBar(pane);
}

void OpenListSelection(EXPLORERPANE_SV* pane) {
  HWND list = pane->fileList;
  if (!list) return;
  // Files open one after another, but a folder is entered only if no file was opened before it.
  // With a.txt, sub and b.txt selected in this order, both files open and sub is skipped; with sub
  // first, the pane enters it and the rest is left.
  bool opened = false;
  for (int i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) continue;
    ITEMIDLIST* full = PidlCombine(pane->currentFolder, reinterpret_cast<const ITEMIDLIST*>(item.lParam));
    if (!full) continue;
    IShellFolder* folder = BindFolder(pane->currentFolder);
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    const ITEMIDLIST* one = reinterpret_cast<const ITEMIDLIST*>(item.lParam);
    const bool isFolder = folder && SUCCEEDED(folder->GetAttributesOf(1, &one, &attributes)) && (attributes & SFGAO_FOLDER) &&
                          (attributes & SFGAO_FILESYSANCESTOR);
    if (folder) folder->Release();
    if (isFolder) {
      if (opened) {
        PidlFree(full);
        continue;
      }
      // currentFolder now owns full, so it is not freed here. The return below is needed because
      // FillFileList deletes the rows this loop walks through.
      ReplaceCurrentFolder(pane, full);
      UpdateAddressBar(pane);
      if (pane->folderTree) {
        FillFolderTree(pane);
        KillTimer(pane->paneWindow, TIMER_FILE_LIST);
      }
      FillFileList(pane);
      return;
    }
    char path[MAX_PATH * 2];
    if (PidlPath(full, path, sizeof path)) {
      OpenPathInEditor(pane, path);
      opened = true;
    }
    PidlFree(full);
  }
}

void FolderCommand(EXPLORERPANE_SV* pane, int command) {
  HWND tree = pane->folderTree, list = pane->fileList;
  // Without a list the tree counts as focused as soon as any window of this thread has the focus.
  const bool treeFocused = tree && (GetFocus() == tree || (!list && GetFocus() != list));
  switch (command) {
    case ECMD_SELECT_THIS:
      if (tree && GetFocus() == tree) {
        // The row the context menu was opened on takes precedence over the selected one and
        // becomes the selection first.
        const int row = TreeContextRow(tree);
        if (row >= 0) TreeSelect(tree, row);
        OpenTreeSelection(pane, false);
      } else if (list) {
        OpenListSelection(pane);
      } else if (tree) {
        OpenTreeSelection(pane, false);
      }
      return;
    case ECMD_UP_FOLDER:
      if (tree && (treeFocused || !list)) {
        const int node = TreeSelection(tree);
        const int parent = node >= 0 ? TreeParent(tree, node) : -1;
        if (parent >= 0) {
          SelectAndShow(tree, parent);
        } else if (pane->treeRoot) {
          // The selection has no parent row, so the root itself moves up: from C:\work\src to
          // C:\work. A null root is the desktop, above which there is nothing.
          ITEMIDLIST* up = nullptr;
          ITEMIDLIST* last = PidlSplitLast(pane->treeRoot, &up);
          PidlFree(last);
          PidlFree(pane->treeRoot);
          pane->treeRoot = up;
          FillFolderTree(pane);
          InvalidateRect(pane->paneWindow, nullptr, FALSE);
        }
        KillTimer(pane->paneWindow, TIMER_FILE_LIST);
        if (!list) return;
      }
      if (list && !(tree && treeFocused)) {
        // currentFolder moves up by itself only when there is no tree; otherwise the list is
        // filled again for the folder it has.
        if (!tree && pane->currentFolder) {
          ITEMIDLIST* up = nullptr;
          ITEMIDLIST* last = PidlSplitLast(pane->currentFolder, &up);
          PidlFree(last);
          ReplaceCurrentFolder(pane, up);
        }
        UpdateAddressBar(pane);
        FillFileList(pane);
      }
      return;
    case ECMD_SYNCHRONIZE: {
      // The root is dropped first so that a folder outside it can be reached. If the editor then
      // names no folder, the tree stays reset to the desktop.
      if (pane->treeRoot) {
        PidlFree(pane->treeRoot);
        pane->treeRoot = nullptr;
        if (tree) ResetFolderTree(pane);
      }
      char folder[260];
      AskEditorFolder(pane, folder, sizeof folder);
      if (!folder[0]) return;
      ITEMIDLIST* target = PidlFromInternalPath(folder);
      if (!target) return;
      if (tree) {
        SyncFolderTree(pane, target);
        KillTimer(pane->paneWindow, TIMER_FILE_LIST);
      }
      if (list) {
        ReplaceCurrentFolder(pane, PidlClone(target));
        UpdateAddressBar(pane);
        FillFileList(pane);
      } else if (tree) {
        // SyncFolderTree selects with filling set and so does not change currentFolder; it is set
        // here from a copy, since target is freed below.
        ReplaceCurrentFolder(pane, PidlClone(target));
      }
      PidlFree(target);
      InvalidateRect(pane->paneWindow, nullptr, FALSE);
      return;
    }
    case ECMD_REFRESH:
      if (tree) {
        const int node = TreeSelection(tree);
        // FillFolderTree rebuilds the rows, so the open state is read before and applied to
        // whichever row is selected afterwards.
        const bool wasOpen = node >= 0 && TreeExpanded(tree, node);
        FillFolderTree(pane);
        const int now = TreeSelection(tree);
        if (now >= 0) TreeExpand(tree, now, wasOpen);
        KillTimer(pane->paneWindow, TIMER_FILE_LIST);
      }
      if (list) FillFileList(pane);
      UpdateAddressBar(pane);
      return;
    case ECMD_ROOT_TO_ITEM:
      if (tree) SetTreeRoot(pane, TreeSelection(tree));
      return;
    case ECMD_ROOT_TO_DESKTOP:
      if (tree) SetTreeRoot(pane, -1);
      return;
    case ECMD_FOLDER_FILES_NONE:
    case ECMD_FOLDER_FILES_ALL:
    case ECMD_FOLDER_FILES_DEFAULT:
      // Relies on consecutive command ids: none, all and default give 0, 1 and 2, the order
      // FolderFilter expects for the tree.
      pane->folderShowFile = command - ECMD_FOLDER_FILES_NONE;
      FillFolderTree(pane);
      SavePaneSettings(pane);
      UpdateAddressBar(pane);
      return;
    case ECMD_FOLDER_FILES_CUSTOM:
    case ECMD_LIST_FILES_CUSTOM:
      ExplorerPaneCommand(pane, ECMD_TYPE_WILDCARD, 0);
      return;
    case ECMD_SHOW_SUB_FOLDER:
      pane->fileListShowSubFolder = !pane->fileListShowSubFolder;
      SavePaneSettings(pane);
      FillFileList(pane);
      return;
    case ECMD_LIST_FILES_ALL:
    case ECMD_LIST_FILES_DEFAULT:
      // The list has no value for "none": all gives 0 and default 1.
      pane->fileListShowFile = command - ECMD_LIST_FILES_ALL;
      FillFileList(pane);
      SavePaneSettings(pane);
      UpdateAddressBar(pane);
      return;
    case ECMD_TOGGLE_TREE:
      if (pane->mode != MODE_FOLDER_FILE_LIST) return;
      pane->explorer2Pane = !pane->explorer2Pane;
      SetPaneFocus(pane, pane->explorer2Pane ? tree : list);
      LayoutFolderModes(pane);
      SavePaneSettings(pane);
      SetToolbarFolderState(pane);
      return;
  }
}

// --- notices and the subclasses ----------------------------------------------------------------------------

LRESULT FolderViewNotify(EXPLORERPANE_SV* pane, NMHDR* n) {
  if (n->hwndFrom == pane->folderTree && pane->folderTree) {
    switch (n->code) {
      case TVN_ITEMEXPANDINGA:
      case TVN_ITEMEXPANDINGW: {
        // One cast serves both message forms, as the ANSI and wide structures differ only in the
        // type of their text pointers.
        const NMTREEVIEWW* tv = reinterpret_cast<const NMTREEVIEWW*>(n);
        if (tv->action != TVE_EXPAND || pane->enumerating) return 0;
        TreeInfoCtrl* s = TreeInfoFromHwnd(pane->folderTree);
        const int64_t slot = reinterpret_cast<intptr_t>(tv->itemNew.hItem);
        // The notice carries a stable slot, not a row number; rows shift whenever others are
        // inserted, so the slot is translated first.
        const int node = s ? TreeInfoIndexOf(s, slot) : -1;
        if (node < 0 || !TreeChildrenPending(pane->folderTree, node)) return 0;
        ExpandFolderNode(pane, node);
        // Answered non-zero: the tree repeats the expansion, now with the children there.
        return 1;
      }
      case TVN_DELETEITEMA:
      case TVN_DELETEITEMW:
        // Each row owns its relative list, and this is where it is released. Code that removes
        // rows must not free the lists itself.
        PidlFree(reinterpret_cast<ITEMIDLIST*>(reinterpret_cast<const NMTREEVIEWW*>(n)->itemOld.lParam));
        return 0;
      case NM_DBLCLK:
        OpenTreeSelection(pane, false);
        return 0;
      case NM_RCLICK: {
        const int row = TreeContextRow(pane->folderTree);
        ShowPaneMenu(pane, true, row >= 0 ? PIECE_SHELL : (PIECE_MODES | PIECE_VIEW), nullptr);
        return 1;
      }
    }
    return 0;
  }
  if (n->hwndFrom == pane->fileList && pane->fileList) {
    switch (n->code) {
      case LVN_DELETEITEM:
        // FolderViewNotify returns 0 for LVN_DELETEALLITEMS, so the list view goes on to send this
        // notice for each row. Answering that one with non-zero would suppress it and leak the
        // rows' lists.
        PidlFree(reinterpret_cast<ITEMIDLIST*>(reinterpret_cast<const NMLISTVIEW*>(n)->lParam));
        return 0;
      case NM_DBLCLK:
        OpenListSelection(pane);
        return 0;
      case NM_RCLICK: {
        const bool selected = SendMessageA(pane->fileList, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
        ShowPaneMenu(pane, true, selected ? PIECE_SHELL : (PIECE_MODES | PIECE_VIEW), nullptr);
        return 1;
      }
    }
  }
  return 0;
}

LRESULT CALLBACK FolderTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_FOLDER_TREE, window, message, wParam, lParam);
  if (message == WM_SETFOCUS && (pane->mode == MODE_FOLDER || pane->mode == MODE_FOLDER_FILE_LIST)) SavePaneSettings(pane);
  LRESULT result = 0;
  // The shared handler sees the message before the Enter key is looked at; when it reports the
  // message as handled, its result is final.
  if (ViewControlMessage(pane, VIEW_FOLDER_TREE, window, message, wParam, lParam, &result)) return result;
  if (message == WM_KEYDOWN && wParam == VK_RETURN && (pane->mode == MODE_FOLDER || pane->mode == MODE_FOLDER_FILE_LIST)) {
    OpenTreeSelection(pane, false);
    return 0;
  }
  return CallViewProc(VIEW_FOLDER_TREE, window, message, wParam, lParam);
}

LRESULT CALLBACK FileListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPLORERPANE_SV* pane = PaneOfControl(window);
  if (!pane) return CallViewProc(VIEW_FILE_LIST, window, message, wParam, lParam);
  if (message == WM_SETFOCUS) SavePaneSettings(pane);
  LRESULT result = 0;
  if (ViewControlMessage(pane, VIEW_FILE_LIST, window, message, wParam, lParam, &result)) return result;
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    OpenListSelection(pane);
    return 0;
  }
  // Asks a dialog-style message loop to pass all keys on, Enter included; otherwise the WM_KEYDOWN
  // test above might not see it.
  if (message == WM_GETDLGCODE) return CallViewProc(VIEW_FILE_LIST, window, message, wParam, lParam) | DLGC_WANTALLKEYS;
  return CallViewProc(VIEW_FILE_LIST, window, message, wParam, lParam);
}
