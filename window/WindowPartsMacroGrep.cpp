// The window's side of the macro grep statements: the statement's folder made current,
// its texts and options taken into the window's grep, and the grep run here (a window
// that holds nothing), handed to the grep output window, or started in a new editor; the
// running macro then follows the results there.
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowWrappers.h"
#include "macro/MacroHandOver.h"
#include "macro/MacroHost.h"
#include "macrocompiler/MacroCode.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/GrepEngine.h"
#include "search/GrepHandOver.h"
#include "search/GrepLoad.h"
#include "search/GrepState.h"
#include "search/GrepStrings.h"
#include "search/SearchMarks.h"
#include "search/SearchState.h"
#include "search/SearchStrings.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

// The shared current texts as the search state's own (the grep compiles these).
void TakeSharedTexts(SEARCH_STATE* search, int replace) {
  static char text[SEARCH_TEXT_MAX + 1];
  const SearchSharedLink& l = search->host->shared;
  if (l.searchW) {
    WideToInternalN(text, reinterpret_cast<const WCHAR*>(l.searchW), sizeof text);
    SetSearchText(search, text, static_cast<int>(strlen(text)));
  }
  if (replace && l.replaceW) {
    WideToInternalN(text, reinterpret_cast<const WCHAR*>(l.replaceW), sizeof text);
    SetReplaceText(search, text, static_cast<int>(strlen(text)));
  }
}

struct KeptFolder {
  char path[sizeof(EditorInstance::currentDirectory)];
};

void PutFolderBack(EditorInstance* instance, GrepHost* h, const KeptFolder& kept) {
  CopyTextBounded(instance->currentDirectory, kept.path, sizeof instance->currentDirectory);
  CopyTextBounded(h->folder, kept.path, sizeof h->folder);
  if (kept.path[0]) SetCurrentDirectoryText(kept.path);
}

// The grep output window a statement's "outputsingle" or "outputsametab" names, when it
// is a live editor window.
HWND OutputWindow(EditorInstance* instance, GREP_STATE* grep) {
  if (grep->destination != GREP_DEST_SINGLE && grep->destination != GREP_DEST_SAME_TAB) return nullptr;
  const uint64_t* last = grep->host->shared.lastResultWindow;
  HWND window = last ? reinterpret_cast<HWND>(static_cast<uintptr_t>(*last)) : nullptr;
  if (!window || !IsWindow(window) || !IsEditorWindow(instance, window, true, false)) return nullptr;
  return window;
}

// Starts the grep in a new editor and lets the macro wait for it. 1 when it started.
int GrepInNewWindow(MacroHost* host, GREP_STATE* grep, int content) {
  const bool following = *host->macroRunning != 0;
  if (following) PrepareNewWindowWait(host);
  const int started = BuildGrepCommandLine(grep, content, nullptr);
  if (following && !started) CancelNewWindowWait();
  return started;
}

int RunDialogForm(MacroHost* host, EditorInstance* instance, GREP_STATE* grep, int replace, const KeptFolder& kept,
                  bool emptyBefore) {
  GrepHost* h = grep->host;
  const bool following = *host->macroRunning != 0;
  if (following) PrepareNewWindowWait(host);
  instance->grepLoad.startedEditor = 0;
  HWND output = OutputWindow(instance, grep);
  grep->resultCount = 0;   // -2 afterwards: the dialog was cancelled
  GrepCommand(grep, 1, replace);
  const bool started = instance->grepLoad.startedEditor != 0;
  if (following && !started) CancelNewWindowWait();
  GrepDocumentInfo doc;
  GrepDocument(grep, &doc);
  if (!emptyBefore || doc.emptyResult || strcmp(kept.path, instance->currentDirectory) == 0) {
    PutFolderBack(instance, h, kept);
    // The dialog's search text may differ from the one this window highlights.
    if (SearchDocument(grep->search->host)) UpdateFoundHighlight(grep->search, 2);
  }
  if (started) return MACRO_GREP_MOVED;
  if (output && output != instance->hwndFrame && grep->resultCount != -2) {
    SetMacroFollowWindow(output);
    return MACRO_GREP_MOVED;
  }
  return MACRO_GREP_HERE;
}

}  // namespace

int RunMacroGrep(MacroHost* host, const MacroGrepRequest* request) {
  EditorInstance* instance = Instance(host);
  GREP_STATE* grep = WindowGrep(instance);
  if (!grep) return MACRO_GREP_STOP;
  if (grep->running || grep->dialogActive) {
    ErrorBeep(instance);
    return MACRO_GREP_HERE;
  }
  GrepHost* h = grep->host;
  SEARCH_STATE* search = grep->search;
  const SearchSharedLink& l = search->host->shared;
  KeptFolder kept;
  CopyTextBounded(kept.path, instance->currentDirectory, sizeof kept.path);
  GrepDocumentInfo doc;
  GrepDocument(grep, &doc);
  const bool emptyBefore = doc.emptyResult && !h->resident;

  if (request->folder && request->folder[0]) {
    char full[GREP_PATH_BYTES] = "";
    if (!SetCurrentDirectoryText(request->folder) || !GetCurrentDirectoryText(sizeof full, full)) {
      PutFolderBack(instance, h, kept);
      *host->errorsOff = 0;
      char text[GREP_PATH_BYTES + 96];
      CopyTextBounded(text, request->folder, GREP_PATH_BYTES);
      strcat(text, LoadSearchString(IDS_GREP_NO_FOLDER));
      strcat(text, "\nMacro stops.");
      ShowMessage(instance, text);
      return MACRO_GREP_STOP;
    }
    CopyTextBounded(instance->currentDirectory, full, sizeof instance->currentDirectory);
    CopyTextBounded(h->folder, full, sizeof h->folder);
  }

  const int op = request->opcode;
  grep->encoding = request->encoding;
  grep->replace = op == OP_GREPREPLACE;
  grep->backup = grep->replace && l.ex && l.ex->grepBackup;
  grep->preview = grep->replace && l.ex && l.ex->grepPreview;
  grep->destination = l.ex && (l.ex->grepOutput == GREP_DEST_SINGLE || l.ex->grepOutput == GREP_DEST_SAME_TAB)
                          ? l.ex->grepOutput
                          : GREP_DEST_AUTO;
  TakeSharedTexts(search, op == OP_GREPREPLACE || op == OP_GREPREPLACEDIALOG2);

  if (op == OP_GREPDIALOG2 || op == OP_GREPREPLACEDIALOG2)
    return RunDialogForm(host, instance, grep, op == OP_GREPREPLACEDIALOG2, kept, emptyBefore);

  if (op == OP_LOCALGREP) {
    // The document's own lines, listed in a new window: the target is this document.
    char* target = h->shared.target;
    if (!target || h->resident) return MACRO_GREP_HERE;
    grep->encoding = 0;
    LoadSearchOptions(search);
    StoreSearchOptions(search);
    CopyTextBounded(target, LoadSearchString(IDS_GREP_CURRENT_CONTENT), GREP_TARGET_BYTES);
    const int started = GrepInNewWindow(host, grep, 1);
    PutFolderBack(instance, h, kept);
    return started ? MACRO_GREP_MOVED : MACRO_GREP_HERE;
  }

  if (!CheckGrepReplaceBackup(grep)) {
    PutFolderBack(instance, h, kept);
    return MACRO_GREP_STOP;
  }
  bool here = emptyBefore;
  if (HWND output = OutputWindow(instance, grep)) {
    if (output != instance->hwndFrame) {
      // A window that refuses the grep (busy, or no answer) sends it to a new editor: the
      // macro then follows that one.
      const bool following = *host->macroRunning != 0;
      if (following) PrepareNewWindowWait(host);
      instance->grepLoad.startedEditor = 0;
      const int handed = BuildGrepCommandLine(grep, 0, output);
      PutFolderBack(instance, h, kept);
      if (handed && instance->grepLoad.startedEditor) return MACRO_GREP_MOVED;
      if (following) CancelNewWindowWait();
      if (!handed) return MACRO_GREP_HERE;
      SetMacroFollowWindow(output);
      return MACRO_GREP_MOVED;
    }
    // This window is the output window: its old results give way to the new ones.
    instance->program->clearDocumentView(instance, 1);
    here = !h->resident;
  }
  if (here) {
    if (h->directory) h->directory(h, 0);
    ApplyGrepConfiguration(grep);
    RunGrep(grep, 0, 0);
    return MACRO_GREP_HERE;
  }
  LoadSearchOptions(search);
  const int started = GrepInNewWindow(host, grep, 0);
  PutFolderBack(instance, h, kept);
  return started ? MACRO_GREP_MOVED : MACRO_GREP_HERE;
}
