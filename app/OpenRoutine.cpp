// The one decision every open ends in: this window takes the file, the window that has
// it comes forward, or a new editor process starts with a command line that carries the
// open options.
#include <stdio.h>
#include <string.h>

#include <string>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "shell/DialogRunners.h"
#include "app/Document.h"
#include "app/DocumentIds.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ShellPaths.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "shell/SharedMemLink.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "files/FileMan.h"
#include "macrocompiler/MacroCode.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "files/EncodingChoice.h"
#include "text/TextLoad.h"
#include "bars/BarMenu.h"
#include "shell/CommandLine.h"
#include "shell/WindowDoc.h"
#include "shell/WindowPlacement.h"
#include "app/AlreadyOpenDialog.h"
#include "app/PartOfFileDialog.h"
#include "edit/InsertFile.h"
#include "platform/ShellServices.h"
#include "window/HistoryMenus.h"
#include "window/MarkCommands.h"
#include "window/MenuBar.h"
#include "window/IconWorker.h"
#include "window/WindowLayout.h"

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) { return _strnicmp(text, prefix, strlen(prefix)) == 0; }

bool Add(char* out, int outSize, const char* text) {
  size_t used = strlen(out), n = strlen(text);
  if (used + n + 1 > static_cast<size_t>(outSize)) return false;
  memcpy(out + used, text, n + 1);
  return true;
}

// The centre of the window's monitor, for "/#": the new window opens on the same screen
// ((0, 0) on the primary one).
POINT MonitorCentre(EditorInstance* instance) {
  POINT centre = {0, 0};
  if (instance) GetMonitorCentre(instance, &centre);
  return centre;
}

// The name as a new editor's command line must hold it: never readable as an option.
void SafeName(const char* name, char* out, int outSize) {
  if (name[0] == '/') {
    // "/x" names the root of the current drive; its full path starts with the drive.
    if (!GetFullPathNameText(name, outSize, out, nullptr)) lstrcpynA(out, name, outSize);
    for (char* p = out; *p; ++p)
      if (*p == '/') *p = '\\';
    return;
  }
  lstrcpynA(out, name, outSize);
}

// The options in front of the first name (the "/a" arguments a start hands on with its
// further files): each runs to the next blank outside its quotes (a doubled quote inside
// a quoted text stays inside). Empty when the text begins with a name; *after: the name.
std::string LeadingOptions(const char* text, const char** after) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  while (*p == '/') {
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '"') quoted = !quoted;
      p += IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1;
    }
    while (*p == ' ' || *p == '\t') ++p;
  }
  *after = p;
  return std::string(start, static_cast<size_t>(p - start));
}

}  // namespace

bool IsWindowReusable(EditorInstance* instance, const char* name) {
  const EditPart& edit = instance->edit;
  bool emptyName = !edit.docPath[0] || (_stricmp(edit.docPath, "http://") == 0 && StartsWithNoCase(name, "http:"));
  if (!emptyName || name[0] == '/' || edit.modified) return false;
  if (instance->pLoad && instance->pLoad->loading) return false;
  return IsEmptyUntitled(instance) || (!edit.docPath[0] && instance->doc.text.store &&
                                       instance->doc.text.store->rowCount <= 1);
}

int ChoosePartialOpen(EditorInstance* instance, OpenRequest* request, int64_t fileSize) {
  const EnvFields& env = instance->config.live.fields.env;
  if (request->partial || !(env.AutoBigFlags[0] & 1) || env.AutoBigSize <= 0) return 0;
  int64_t limit = static_cast<int64_t>(env.AutoBigSize) * 1024;
  if (fileSize < limit) return 0;
  // "Show confirm dialog": the part dialog chooses.
  if (env.AutoBigFlags[1]) return 2;
  request->partial = 1;
  request->partStart = 0;
  request->partLength = limit < fileSize / 10 ? limit : fileSize / 10;
  request->partMode = env.AutoBigRest;
  return 1;
}

int FormatEditorCommandLine(EditorInstance* instance, const OpenRequest* request, const char* name,
                            const char* rest, int quoteName, int positionX, int positionY, char* out, int outSize,
                            int tabStart) {
  out[0] = 0;
  if (!Add(out, outSize, g_szProgramCommand[0] ? g_szProgramCommand : "VESSA.EXE ")) return 0;
  if (tabStart >= 0 && !AppendTabStartOption(out, outSize, !tabStart, 0, 0)) return 0;
  bool tabMode = instance && (instance->config.live.fields.env.TabEdit & 1);
  // The tab settings' rule for a file opened from this window (the drop and the command
  // line's later files change the rule's bit for the time they open).
  bool newGroup = false;
  if (tabMode && request->newTabGroup) {
    if (!Add(out, outSize, "/i ")) return 0;
    newGroup = true;
  } else if (instance) {
    newGroup = AppendNewTabGroupOption(instance, out, outSize, NEW_GROUP_FILE_MENU) != 0;
  }
  char option[96];
  if (tabMode && !newGroup && instance->nTabGroup >= 0) {
    if (!AppendPositionGroupOption(out, outSize, positionX, positionY, instance->nTabGroup)) return 0;
  } else if (!AppendPositionOption(out, outSize, positionX, positionY)) {
    return 0;
  }
  if (request->readOnly && !Add(out, outSize, "/r ")) return 0;
  if (request->browse && !Add(out, outSize, "/b ")) return 0;
  if (request->newWindow && !Add(out, outSize, "/n ")) return 0;
  if (request->webMode == 2 && !Add(out, outSize, "/wb ")) return 0;
  if ((request->webMode == 1 || request->webMode == 3) && !Add(out, outSize, "/ws ")) return 0;
  if (request->partial) {
    snprintf(option, sizeof option, "/l%lld,%lld,%d ", static_cast<long long>(request->partStart),
             static_cast<long long>(request->partLength), request->partMode);
    if (!Add(out, outSize, option)) return 0;
  }
  int kind = request->encoding & 0x3F;
  if (kind) {
    snprintf(option, sizeof option, "/f%s%d ", request->encodingFixed ? "@" : "", kind);
    if (!Add(out, outSize, option)) return 0;
  }
  if (name && name[0]) {
    char safe[1100];
    SafeName(name, safe, sizeof safe);
    // Unquoted, a name with blanks or one followed by further names would run into them.
    bool quote = quoteName || strchr(safe, ' ') || strchr(safe, ';') || (rest && rest[0]);
    if (quote && !Add(out, outSize, "\"")) return 0;
    if (!Add(out, outSize, safe)) return 0;
    if (quote && !Add(out, outSize, "\"")) return 0;
  }
  if (rest && rest[0]) {
    if (!Add(out, outSize, " ") || !Add(out, outSize, rest)) return 0;
  }
  return 1;
}

HWND FindWindowWithDocument(EditorInstance* instance, const char* path) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || !path[0]) return nullptr;
  char full[1040];
  if (!GetFullPathNameText(path, sizeof full, full, nullptr)) lstrcpynA(full, path, sizeof full);
  int count = ShareWindowCount(view);
  for (int i = 0; i < count; ++i) {
    const WINDOW_RECORD& r = view->windows[i];
    HWND frame = reinterpret_cast<HWND>(static_cast<uintptr_t>(r.frame));
    if (!frame || frame == instance->hwndFrame || !IsWindow(frame)) continue;
    char name[sizeof r.fullName + 1];
    ShareCopyText(name, sizeof name, r.fullName, sizeof r.fullName);
    if (name[0] && _stricmp(name, full) == 0 && IsEditorWindow(instance, frame, false, false)) return frame;
  }
  return nullptr;
}

int BuildEditorCommandLine(EditorInstance* instance, const char* name, int restoreFolder, int forceNew,
                           int tabStart, int fromOutside) {
  OpenRequest* request = &instance->document.request;
  if (instance->fClosing) return 0;
  // Options before the first name belong to the editor that opens it: never this window.
  const char* afterOptions = name;
  const std::string options = LeadingOptions(name, &afterOptions);
  if (!options.empty()) {
    name = afterOptions;
    forceNew = 1;
  }
  // The first name of the text; what follows is passed on as it stands.
  char first[1040] = "";
  const char* rest = name;
  if (IsUrlName(name)) {
    lstrcpynA(first, name, sizeof first);
    rest = "";
  } else if (!ParseFileArgument(name, first, sizeof first - 1, &rest)) {
    ShowMessageId(instance, IDS_FILE_NAME_TOO_LONG);
    return 0;
  }
  if (!first[0]) return 1;
  bool url = IsUrlName(first);
  char full[1040];
  if (url || first[0] == '/' || !GetFullPathNameText(first, sizeof full, full, nullptr)) lstrcpynA(full, first, sizeof full);

  // 1-2. Big files open in part; a part not chosen at once is asked for.
  FileDialogContext* fd = &instance->fileDialog;
  bool askPart = false;
  if (!url && first[0] != '/') {
    if (fd->partRequested) askPart = true;
    else if (!request->partial) askPart = ChoosePartialOpen(instance, request, GetFileSizeByName(full)) == 2;
  }
  if (askPart) {
    if (!ChoosePartOfFile(instance, full, 0)) return 0;
    request->partial = 1;
    request->partStart = fd->partStart;
    request->partLength = fd->partLength;
    request->partMode = fd->partFlags;
  }

  // 3. A window that holds nothing takes the file.
  if (!forceNew && IsWindowReusable(instance, first)) {
    instance->document.encodingFixed = request->encodingFixed;
    lstrcpynA(instance->edit.docPath, full, sizeof instance->edit.docPath);
    int result = OpenNamedFile(instance, 0, tabStart);
    if (result == 2) ClearDocumentView(instance, 0);
    if (*rest) return BuildEditorCommandLine(instance, rest, restoreFolder, 1, tabStart, fromOutside);
    return 1;
  }

  // 5. The file is shown already.
  int dupMode = GetDupOpenMode(&instance->config, 0, 0, 0);
  if (dupMode == 2 && !url) {
    HWND other = nullptr;
    bool own = instance->edit.docPath[0] && _stricmp(instance->edit.docPath, full) == 0;
    if (!own) other = FindWindowWithDocument(instance, full);
    if (own || other) {
      MessageBeep(0);
      if (other) RestoreEditorWindow(instance, other, nullptr);
      if (!*rest) return 1;
      return BuildEditorCommandLine(instance, rest, restoreFolder, forceNew, tabStart, fromOutside);
    }
  }

  // 6-8. A new editor.
  size_t size = strlen(full) + strlen(rest) + options.size() + 1045;
  if (size < 2085) size = 2085;
  char* line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(size)));
  if (!line) {
    ShowInternalError(instance, __LINE__);
    return 0;
  }
  const POINT centre = MonitorCentre(instance);
  const int x = centre.x, y = centre.y;
  // The options go in front of the name, which follows them quoted.
  const std::string withOptions =
      options.empty() ? std::string() : options + "\"" + full + "\"" + (*rest ? " " : "") + rest;
  const bool formatted =
      options.empty() ? FormatEditorCommandLine(instance, request, full, rest, fromOutside, x, y, line, static_cast<int>(size),
                                                tabStart ? 1 : 0)
                      : FormatEditorCommandLine(instance, request, nullptr, withOptions.c_str(), fromOutside, x, y, line,
                                                static_cast<int>(size), tabStart ? 1 : 0);
  if (!formatted) {
    TW_FREE(line);
    return 0;
  }
  bool plain = !request->readOnly && !request->browse && !request->newWindow && !request->webMode &&
               !request->partial;
  int started;
  size_t head = strlen(g_szProgramCommand[0] ? g_szProgramCommand : "VESSA.EXE ");
  if (plain && full[0] != '/' && !*rest && !forceNew && strlen(full) < 180 && CanUseStandbyEditor(instance)) {
    // The standby editor opens the name as wake-up code tells it: an open item with the
    // encoding asked for. When it does not take the start, the start gets a process of
    // its own, so the open is never lost.
    char code[200];
    const size_t n = strlen(full);
    code[0] = static_cast<char>(request->encodingFixed ? OP_OPEN_STANDBY : OP_OPENFILE);
    code[1] = static_cast<char>(request->encoding & 0x3F);
    code[2] = static_cast<char>(TOK_STRING);
    memcpy(code + 3, full, n + 1);
    code[3 + n + 1] = 0;
    started = HandOverToStandbyEditor(instance, code, static_cast<int>(n + 5), SW_SHOWNORMAL, line + head);
  } else {
    started = StartEditorProcess(instance, line, SW_SHOWNORMAL, 1);
  }
  int result = 1;
  if (started > 31) {
    if (restoreFolder && instance->currentDirectory[0]) SetCurrentDirectoryText(instance->currentDirectory);
  } else {
    ShowRunError(instance, started, line);
    result = 0;
  }
  TW_FREE(line);
  return result;
}

int OpenOneName(EditorInstance* instance, const char* name, int restoreFolder, int forceNew, int tabStart,
                int fromOutside) {
  if (IsUrlName(name)) return BuildEditorCommandLine(instance, name, restoreFolder, forceNew, tabStart, fromOutside);
  char quoted[1100];
  if (snprintf(quoted, sizeof quoted, "\"%s\"", name) >= static_cast<int>(sizeof quoted)) {
    ShowMessageId(instance, IDS_FILE_NAME_TOO_LONG);
    return 0;
  }
  return BuildEditorCommandLine(instance, quoted, restoreFolder, forceNew, tabStart, fromOutside);
}

int StartNewEditorWindow(EditorInstance* instance) {
  OpenRequest none = {};
  char line[200];
  const POINT centre = MonitorCentre(instance);
  if (!FormatEditorCommandLine(instance, &none, nullptr, nullptr, 0, centre.x, centre.y, line, sizeof line)) return 0;
  // A standby editor waiting hidden comes up for it, when one may.
  const size_t head = strlen(g_szProgramCommand[0] ? g_szProgramCommand : "VESSA.EXE ");
  int started = CanUseStandbyEditor(instance) ? HandOverToStandbyEditor(instance, nullptr, 0, SW_SHOWNORMAL, line + head)
                                              : StartEditorProcess(instance, line, SW_SHOWNORMAL, 1);
  if (started > 31) return 1;
  ShowRunError(instance, started, line);
  return 0;
}

HWND HandleAlreadyOpen(EditorInstance* instance, const char* path) {
  HWND other = FindWindowWithDocument(instance, path);
  if (!other) return nullptr;
  OpenRequest* request = &instance->document.request;
  switch (GetDupOpenMode(&instance->config, 0, 0, 0)) {
    case 1:
      request->readOnly = 1;
      return nullptr;
    case 2:
    case 3:
      return other;
    case 4:
      return nullptr;
  }
  request->readOnly = 0;
  switch (AskAlreadyOpen(instance, path)) {
    case IDC_ALREADY_OPEN_READONLY:
      request->readOnly = 1;
      return nullptr;
    case IDC_ALREADY_OPEN_EDIT:
      return nullptr;
  }
  return other;
}

namespace {

// The document keeps its full path and the window its own folder (the open and the save
// set them): the test's move of the current directory is undone, so that a relative name
// the caller resolves afterwards means what it meant.
bool CheckDocumentPath(const char* path, char* error, int errorSize) {
  char check[DOC_PATH_BYTES], before[DOC_PATH_BYTES];
  if (!GetFullPathNameText(path, sizeof check, check, nullptr)) lstrcpynA(check, path, sizeof check);
  const bool kept = GetCurrentDirectoryText(sizeof before, before) != 0;
  const bool usable = NormalizeDocPath(check, (g_dwTroubleFlags & 1) != 0, error, errorSize) != 0;
  if (kept) SetCurrentDirectoryText(before);
  return usable;
}

}  // namespace

bool DocumentPathUsable(EditorInstance* instance, const char* path) {
  char error[DOC_PATH_BYTES + 64];
  if (CheckDocumentPath(path, error, sizeof error)) return true;
  ShowMessage(instance, error);
  return false;
}

int OpenNamedFile(EditorInstance* instance, int closeAfterHandOver, int tabStart) {
  EditPart* edit = &instance->edit;
  OpenRequest* request = &instance->document.request;
  bool url = IsUrlName(edit->docPath);
  if (!url && HasInvalidFileNameChars(edit->docPath)) {
    char message[1200];
    snprintf(message, sizeof message, "%s\n%s", LoadStringInternal(IDS_INVALID_FILE_NAME, message, 200), edit->docPath);
    ClearDocumentView(instance, 0);
    ShowMessage(instance, message);
    return 0;
  }
  // A name in a folder that is not there (or too long) opens nothing: the window is cleared.
  if (!url && request->webMode != 3) {
    char error[DOC_PATH_BYTES + 64];
    if (!CheckDocumentPath(edit->docPath, error, sizeof error)) {
      ClearDocumentView(instance, 0);
      UpdateWindowTitle(instance);
      ShowMessage(instance, error);
      return 0;
    }
  }
  // A shortcut to a folder opens nothing: the load dialog shows that folder.
  if (!url) {
    char target[1040];
    lstrcpynA(target, edit->docPath, sizeof target);
    if (ResolveShellLink(target, 0) && IsDirectory(target)) {
      ClearDocumentView(instance, 0);
      lstrcpynA(instance->currentDirectory, target, sizeof instance->currentDirectory);
      SetCurrentDirectoryText(target);
      UpdateWindowTitle(instance);
      RunCommandIn(instance->hwndFrame, CMD_LOAD, COMMAND_QUEUED);
      return 0;
    }
  }
  // 2-3. Another window that holds the file takes over by the duplicate-open mode.
  if (!url) {
    const int dupMode = GetDupOpenMode(&instance->config, 0, 0, 0);
    HWND other = HandleAlreadyOpen(instance, edit->docPath);
    if (other) {
      ClearDocumentView(instance, 0);
      RestoreEditorWindow(instance, other, nullptr);
      if (dupMode == 3) PostMessageW(other, WM_COMMAND, CMD_RELOAD_IN_ENCODING, request->encoding & 0x3F);
      if (closeAfterHandOver) PostMessageW(instance->hwndFrame, WM_CLOSE, 0, 0);
      return 0;
    }
  }
  // 4-6. The file opens here. An address, or a page asked for in web mode 2 or 3, is a
  // web page: shown as a page in those modes (and not for ftp), else as its source.
  const bool browse = request->webMode == 2 || request->webMode == 3;
  if (url || browse) {
    edit->docKind = 4;
    instance->web.view = browse ? 1 : 0;
    if (url && _strnicmp(edit->docPath, "ftp:", 4) == 0) {
      instance->web.view = 0;
      request->webMode = 1;
    } else if (!browse && request->webMode == 0) {
      request->webMode = 1;
    }
  } else {
    instance->web.view = 0;
    if (edit->docKind == 2 || edit->docKind == 4) edit->docKind = 1;
  }
  instance->web.title[0] = 0;
  int result = OpenDocumentInWindow(instance, tabStart, 0);
  if (result == 2) return 2;
  // 7-8.
  if (request->readOnly && edit->docKind == 0) edit->readOnly = 1;
  UpdateWindowTitle(instance);
  // The bar shown as needed follows the rows laid out so far (a load that goes on in the
  // background asks again with each step).
  UpdateHScrollBarVisibility(instance);
  // A load that goes on in the background takes the marks when it ends.
  if (!IsDocumentLoading(instance)) RebindWindowMarks(instance);
  return 1;
}

int OpenWebPage(EditorInstance* instance, const char* address, int webMode) {
  EditPart* edit = &instance->edit;
  if (!address || !address[0] || strlen(address) >= sizeof edit->docPath) return 0;
  // An address needs the network add-in to be fetched; a local page is read here, and one
  // that is not there leaves the window's page as it is.
  if (IsUrlName(address) && !IsNetworkAddinAvailable(instance)) {
    ShowMessageEx(instance, "Can not use this command, unless it installs Skyvane Explorer and confirms.", nullptr,
                  MB_ICONERROR);
    return 0;
  }
  if (!IsUrlName(address) && !FileExists(address)) {
    ShowMessageEx(instance, "File not found.", nullptr, MB_ICONERROR);
    return 0;
  }
  if (!QueryCloseDocument(instance, 0, 0)) return 0;
  char kept[sizeof edit->docPath];
  lstrcpynA(kept, edit->docPath, sizeof kept);
  OpenRequest* request = &instance->document.request;
  *request = OpenRequest{};
  request->webMode = static_cast<uint8_t>(webMode);
  lstrcpynA(edit->docPath, address, sizeof edit->docPath);
  const int result = OpenNamedFile(instance, 0, 0);
  if (result != 1 || edit->docKind != 4) {
    if (!edit->docPath[0]) lstrcpynA(edit->docPath, kept, sizeof edit->docPath);
    UpdateWindowTitle(instance);
    return 0;
  }
  return 1;
}

void OpenCommandLineFileList(EditorInstance* instance, const char* text) {
  if (!text || !*text) return;
  // A placeholder name keeps the open routine from loading into this window.
  bool placeholder = !instance->edit.docPath[0];
  if (placeholder) lstrcpynA(instance->edit.docPath, "?", sizeof instance->edit.docPath);
  BuildEditorCommandLine(instance, text, 0, 1, 1, 0);
  if (placeholder) instance->edit.docPath[0] = 0;
  if (instance->currentDirectory[0]) SetCurrentDirectoryText(instance->currentDirectory);
}

char* WithMacroArguments(char* const* args, int count, const char* text) {
  size_t size = strlen(text) + 1;
  for (int i = 0; i < count; ++i) size += 2 * strlen(args[i]) + 6;
  char* built = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(size)));
  if (!built) return nullptr;
  char* out = built;
  for (int i = 0; i < count; ++i) {
    *out++ = '/';
    *out++ = 'a';
    *out++ = '"';
    for (const char* p = args[i]; *p; ++p) {
      if (*p == '"') *out++ = '"';
      *out++ = *p;
    }
    *out++ = '"';
    *out++ = ' ';
  }
  memcpy(out, text, strlen(text) + 1);
  return built;
}

namespace {

struct HistoryEncodingAsk {
  const char* path;
  int kind;           // the entry's last encoding
  int choice;         // IDC_HISTENC_LAST or IDC_HISTENC_AUTO at the start
  int noMore;         // "&No more this message" was ticked
};

void EnableLastEncoding(HWND dialog) {
  const BOOL last = IsDlgButtonChecked(dialog, IDC_HISTENC_LAST) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, IDC_HISTENC_NAME), last);
  EnableWindow(GetDlgItem(dialog, IDC_HISTENC_LABEL), last);
}

INT_PTR CALLBACK HistoryEncodingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* ask = reinterpret_cast<HistoryEncodingAsk*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      ask = reinterpret_cast<HistoryEncodingAsk*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      WIDETEXT w;
      SetDlgItemTextW(dialog, IDC_HISTENC_PATH, WideTextOf(&w, ask->path));
      char name[200] = "";
      GetEncodingName(name, sizeof name, ask->kind);
      SetDlgItemTextW(dialog, IDC_HISTENC_NAME, WideTextOf(&w, name));
      CheckRadioButton(dialog, IDC_HISTENC_LAST, IDC_HISTENC_AUTO, ask->choice);
      EnableLastEncoding(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (!ask) return FALSE;
      if (id == IDC_HISTENC_LAST || id == IDC_HISTENC_AUTO) {
        EnableLastEncoding(dialog);
        return TRUE;
      }
      if (id == IDOK) {
        ask->noMore = IsDlgButtonChecked(dialog, IDC_HISTENC_NO_MORE) == BST_CHECKED;
        EndDialog(dialog, IsDlgButtonChecked(dialog, IDC_HISTENC_LAST) == BST_CHECKED ? IDC_HISTENC_LAST
                                                                                      : IDC_HISTENC_AUTO);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK HistoryMissingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      char text[1100];
      snprintf(text, sizeof text, "%s was not found.", reinterpret_cast<const char*>(lParam));
      WIDETEXT w;
      SetDlgItemTextW(dialog, IDC_HISTORY_MISSING_TEXT, WideTextOf(&w, text));
      MessageBeep(MB_ICONWARNING);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDC_HISTORY_DELETE || id == IDC_HISTORY_NEW_FILE || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

bool HasWildcards(const char* name) { return strchr(name, '?') || strchr(name, '*'); }

bool FileIsThere(const char* name) {
  FINDDATATEXT found;
  HANDLE h = FindFirstFileText(name, &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

// The encoding to open a history entry in: its last one, or detection, as the settings
// or the question say. -1: the user cancelled.
int HistoryEntryEncoding(EditorInstance* instance, const char* name) {
  SharedMemLink* link = &instance->shared.link;
  RecentDocument doc = {};
  doc.name = name;
  doc.folder = instance->currentDirectory;
  const int record = link->helper ? FindRecentFile(link, &doc, nullptr, nullptr) : -1;
  if (record < 0) return 0;
  const int last = static_cast<int>(link->helper->recent[record].flags & ENCODE_KIND_MASK);
  EnvFields& env = instance->config.live.fields.env;
  if (!env.HistOpenRecycleEncode[1]) return env.HistOpenRecycleEncode[0] ? last : 0;
  HistoryEncodingAsk ask = {name, last, env.HistOpenRecycleEncode[0] ? IDC_HISTENC_LAST : IDC_HISTENC_AUTO, 0};
  const INT_PTR answer =
      AppDialogBoxParam(instance, IDD_HISTORY_ENCODING, HistoryEncodingProc, reinterpret_cast<LPARAM>(&ask));
  if (answer != IDC_HISTENC_LAST && answer != IDC_HISTENC_AUTO) return -1;
  if (ask.noMore) {
    // The choice becomes the setting, asked no more.
    env.HistOpenRecycleEncode[0] = answer == IDC_HISTENC_LAST;
    env.HistOpenRecycleEncode[1] = 0;
    ApplyEnvironmentChange(instance);
  }
  return answer == IDC_HISTENC_LAST ? last : 0;
}

}  // namespace

void OpenHistoryFile(EditorInstance* instance, int index) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return;
  HistoryRef list = ShareFileHistory(view);
  char name[1100] = "";
  ShareLock(list);
  if (uint8_t* rec = HistoryGetAt(list, index)) {
    uint16_t units[1100];
    if (HistoryRecordLength(rec) && HistoryRecordText(rec, units, 1100) > 0)
      WideToInternalN(name, reinterpret_cast<const WCHAR*>(units), 1040);
  }
  ShareUnlock(list);
  if (!name[0]) return;
  // The entry's file is gone: keep the entry, delete it, or make the file anew.
  const bool plainName = !IsUrlName(name) && !(name[0] == '\\' && name[1] == '\\') && !HasWildcards(name);
  if (plainName && !FileIsThere(name) && instance->config.live.fields.env.NewFilePrompt[0]) {
    const INT_PTR answer =
        AppDialogBoxParam(instance, IDD_HISTORY_MISSING, HistoryMissingProc, reinterpret_cast<LPARAM>(name));
    if (answer == IDC_HISTORY_DELETE && index < 512) {
      DeleteFileHistoryEntry(&instance->shared.link, index);
      RebuildHistoryMenus(instance, 0, 1);
      BroadcastToEditors(instance, WMX_HISTORY_CHANGED, 0);
    }
    if (answer != IDC_HISTORY_NEW_FILE) return;
  }
  const int encoding = HistoryEntryEncoding(instance, name);
  if (encoding < 0) return;
  memset(&instance->document.request, 0, sizeof instance->document.request);
  instance->document.request.encoding = static_cast<uint8_t>(encoding);
  // The entry is one name, blanks and all.
  OpenOneName(instance, name, 1, 0, 0, 1);
  memset(&instance->document.request, 0, sizeof instance->document.request);
}
