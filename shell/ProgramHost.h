// What the editor's windows need of the program above them: the document's life (open,
// save, reload, rename, close, drops, the title), the automatic save, the resident
// process's window, the start of the main loop and the macro statements only the program
// has. The window's own parts are bound by the window layer (window/WindowParts.h); the
// settings dialogs have a door of their own (shell/SettingsDoor.h); only these services
// come from above, through the instance's host, filled by the program
// (app/ProgramHostFill.cpp) when it builds an instance, so the window library never names
// the program's files. Every field is set.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct HDROP__;
typedef HDROP__* HDROP;
struct TextLoad;

// What ProgramHost::autoSave is asked to do.
enum ProgramAutoSave : int {
  AUTO_SAVE_NOW = 0,            // on leaving the window: save when there is something to save
  AUTO_SAVE_IF_REQUESTED = 1,   // timer 4's message: only when enough edits asked for it
  AUTO_SAVE_REQUEST = 2,        // enough edits were counted: ask for it (now or by the timer)
};

struct ProgramHost {
  // --- the document's life (app/Document.h) ---------------------------------------------
  // The frame's title built again from the document and the window's state.
  void (*updateWindowTitle)(EditorInstance* instance);
  // A file command (open, save, close, reload ...): its answer (CommandAnswer), COMMAND_NOT_MINE
  // when the number is none of them.
  int (*runDocumentCommand)(EditorInstance* instance, uint16_t command);
  // The open dialog; partOfFile: its part-of-file form.
  void (*openCommand)(EditorInstance* instance, int partOfFile);
  // A part-of-file document read again over a range the user chooses; true when it was.
  bool (*changeFilePartRange)(EditorInstance* instance);
  // The open routine with a command-line text (names and options): here, in the window that
  // has the file, or in a new editor. 1 opened, handed over or already shown; 0 nothing done.
  int (*openCommandLine)(EditorInstance* instance, const char* text, int restoreFolder, int forceNew, int tabStart,
                         int fromOutside);
  // Opens the name in docPath in this window: 1 done, 0 refused or shown elsewhere, 2 the
  // file could not be opened (the caller clears the window).
  int (*openNamedFile)(EditorInstance* instance, int closeAfterHandOver, int tabStart);
  // Loads the file named in docPath into this window: 0 load failed, 1 loaded, 2 could not
  // be opened. The load's record stays readable through lastDocumentLoad.
  int (*openDocumentInWindow)(EditorInstance* instance, int viewFlag, int reload);
  const TextLoad* (*lastDocumentLoad)(EditorInstance* instance);
  // The document's reader and load records let go (before another file, or at the end).
  void (*freeStartDocument)(EditorInstance* instance);
  // Loads address into this window as a web page shown as a page (web mode 2, or 3 for a
  // form); the window keeps its document when the load fails. 1 when loaded.
  int (*openWebPage)(EditorInstance* instance, const char* address, int webMode);
  bool (*reloadCommand)(EditorInstance* instance, int newEncoding, uint8_t encodeByte);
  // The outside-change check (beforeSave: the save asks); what the user chose.
  int (*checkFileChangedOutside)(EditorInstance* instance, int beforeSave);
  // Saves the document (kind 5 overwrite, ...); automatic: the automatic save's own run.
  bool (*saveDocument)(EditorInstance* instance, int kind, int automatic);
  // Save As to a name already chosen; encode 0 keeps the document's encoding.
  bool (*saveDocumentAs)(EditorInstance* instance, const char* name, uint8_t encode);
  bool (*renameDocumentFile)(EditorInstance* instance, const char* newName, int renameRealFile, int fromSaveDialog);
  // The save question before the document goes; false when the user kept it.
  bool (*queryCloseDocument)(EditorInstance* instance, int exitAllRule, int skipWindowChecks);
  // The window closes (asking to save first); false when it stays.
  bool (*closeEditorWindow)(EditorInstance* instance, int exitAllRule);
  // The window holds an empty untitled document (keepEncoding: in the encoding it had).
  void (*clearDocumentView)(EditorInstance* instance, int keepEncoding);
  // The window that holds path (full path, compared without case), or null.
  HWND (*findWindowWithDocument)(EditorInstance* instance, const char* path);
  // Drops: files (finish: the handle is the window's and is released here), text at the
  // caret (null text: the window's own selection moved or copied there), and the names
  // another editor handed over in a mapping.
  void (*dropFiles)(EditorInstance* instance, HDROP drop, int finish);
  void (*dropText)(EditorInstance* instance, const char* text, uint32_t bytes, int copy, int allowUrl);
  void (*dropFilesFromMapping)(EditorInstance* instance, HANDLE mapping);
  // The automatic save (ProgramAutoSave); true when something was written.
  bool (*autoSave)(EditorInstance* instance, int what);
  // "Add bookmark" for path under name, the dialog asking first (the history items'
  // "Add to bookmark..."). 1 when added.
  int (*addBookmark)(EditorInstance* instance, const char* path, const char* name);
  // The bookmark editor over owner (null: the window); 1 when its OK stored the bookmarks.
  int (*editBookmarks)(EditorInstance* instance, HWND owner);
  // The document goes (asking to save first) and the window holds an empty untitled one;
  // false when the user kept the document.
  bool (*closeAndNewDocument)(EditorInstance* instance);

  // --- the resident process (app/Resident.h) --------------------------------------------
  // Every message of a resident instance's frame (not a common frame's) goes here instead of
  // the frame procedure; it also answers the editors' common-frame requests.
  LRESULT (*residentWindowProc)(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // --- start-up (app/Program.h) ----------------------------------------------------------
  // The main loop may start; and the check after a run that did not end.
  void (*signalStartMainLoop)(EditorInstance* instance, HWND window);
  void (*checkForcedTermination)(EditorInstance* instance);

  // --- the panes and the settings ------------------------------------------------------
  // A path a pane or another editor hands the window (PANEREQ_OPENPATH): a file opens, a
  // folder or a wildcard shows the open dialog there. 1 when done.
  int (*openPathRequest)(EditorInstance* instance, const char* path);
  // The steps the settings' apply functions run on this window.
  const struct ApplyOps* applyOps;
  // Whether the window may take the document of name ("": any) instead of a new window.
  bool (*isWindowReusable)(EditorInstance* instance, const char* name);
  // Opens one name of a list (a file, quoted; an address as it is): here when this window
  // may take it, else in a new editor. 1 when done.
  int (*openOneName)(EditorInstance* instance, const char* name, int restoreFolder, int forceNew, int tabStart,
                     int fromOutside);
  // One step of the document's load after its reader's event fired, as the main loop takes it.
  void (*stepDocumentLoad)(EditorInstance* instance);
  // A file opened in parts: its following (next) or preceding part read whole. 1 when it came.
  int (*openFilePart)(EditorInstance* instance, int next);
  // A macro statement's routine that only the program has (macro/MacroHost.h
  // MACRO_ACT_*: the append save, desktops, bookmark files); *handled false for any other.
  int64_t (*macroAction)(EditorInstance* instance, int action, struct MacroActionArgs* args, bool* handled);
  // The document written to a new file of the temporary folder (its name into path, MAX_PATH
  // bytes), the document itself untouched; the caller deletes the file. 1 when written.
  int (*writeDocumentCopy)(EditorInstance* instance, char* path);
};

// The program's host (app/ProgramHostFill.cpp); every instance the program builds holds it.
const ProgramHost* EditorProgramHost();
