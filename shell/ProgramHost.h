// What the editor's windows need of the program above them: its document lifecycle, the
// window's edit engine and view, its search, list and macro parts, and the start-up steps.
// The windows call these through the instance's host, filled by the program when it
// builds an instance, so the window library never names the program's files.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct HDROP__;
typedef HDROP__* HDROP;
struct EditState;
struct ListHost;
struct MacroHost;
struct SEARCH_STATE;
struct GREP_STATE;
struct TAGJUMP_HOST;

struct ProgramHost {
  // The document: close the window (asking to save), run a file command, drops, and
  // the outside-change check.
  bool (*closeEditorWindow)(EditorInstance* instance, int exitAllRule);
  int (*runDocumentCommand)(EditorInstance* instance, uint16_t command);
  void (*openCommand)(EditorInstance* instance, int partOfFile);   // the open dialog
  void (*dropFiles)(EditorInstance* instance, HDROP drop, int finish);
  void (*dropFilesFromMapping)(EditorInstance* instance, HANDLE mapping);
  int (*checkFileChangedOutside)(EditorInstance* instance, int beforeSave);
  bool (*reloadCommand)(EditorInstance* instance, int newEncoding, uint8_t encodeByte);
  // The frame's title built again from the document and the window's state.
  void (*updateWindowTitle)(EditorInstance* instance);
  // Loads address into this window as a web page shown as a page (web mode 2, or 3 for a
  // form); the window keeps its document when the load fails. 1 when loaded.
  int (*openWebPage)(EditorInstance* instance, const char* address, int webMode);
  void (*freeStartDocument)(EditorInstance* instance);
  // Drops on the window: the OLE drop target or plain file drops, as the drop option asks
  // (on 0 takes both away).
  void (*applyDropMode)(EditorInstance* instance, int on);
  // The window's edit engine and undo history.
  EditState* (*editingPart)(EditorInstance* instance);
  void (*syncEditState)(EditorInstance* instance);
  void (*finishEditRelayout)(EditorInstance* instance);
  int (*openWindowUndo)(EditorInstance* instance);
  void (*closeWindowUndo)(EditorInstance* instance);
  // The window's view of its document.
  void (*openWindowView)(EditorInstance* instance, HWND textWindow);
  void (*closeWindowView)(EditorInstance* instance);
  void (*sizeWindowView)(EditorInstance* instance, int width, int height);
  int (*windowViewConfigChanged)(EditorInstance* instance);
  void (*applyViewFontSize)(EditorInstance* instance, int tenths);
  // Search, grep, tag jumps, lists and macros of the window.
  SEARCH_STATE* (*windowSearch)(EditorInstance* instance);
  GREP_STATE* (*windowGrep)(EditorInstance* instance);
  TAGJUMP_HOST* (*windowTagJump)(EditorInstance* instance);
  int (*runGrepCommandText)(EditorInstance* instance, const char* text);
  int (*runStartupGrep)(EditorInstance* instance);
  ListHost* (*windowListHost)(EditorInstance* instance);
  void (*fillMacroHost)(EditorInstance* instance, MacroHost* host);
  // Start-up: the main loop may start, and the check after a run that did not end.
  void (*signalStartMainLoop)(EditorInstance* instance, HWND window);
  void (*checkForcedTermination)(EditorInstance* instance);
  // Program runs: a window started with "/O" runs its command line's request into itself.
  void (*runStartupRequest)(EditorInstance* instance);
  // The automatic save: on leaving the window (always), on timer 4's message (only when
  // enough edits asked for it). True when something was written.
  bool (*autoSave)(EditorInstance* instance, int onlyWhenRequested);
  // The commands of program runs (execute program); 1 when the number is one of them.
  int (*runProgramCommand)(EditorInstance* instance, uint16_t command);
  // The resident process's window: every message of a resident instance's frame (not a
  // common frame's) goes here instead of the frame procedure (app/Resident.h); it also
  // answers the editors' common-frame requests (WMX_COMMFRAME_REQUEST).
  LRESULT (*residentWindowProc)(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // "Add bookmark" for path under name, the dialog asking first (the history items'
  // "Add to bookmark..."). 1 when added.
  int (*addBookmark)(EditorInstance* instance, const char* path, const char* name);
  // The window brought in line with its changed environment (dialogs/ApplySettings.h:
  // ApplyEnvironment with the mode and the suppression flag).
  void (*applyEnvironment)(EditorInstance* instance, int mode, int suppress);
  // The steps the settings' apply functions run on this window.
  const struct ApplyOps* applyOps;
  // The environment dialog over owner at a page (-1: where it was left last time);
  // hostValue nonzero for the resident process or a common frame. The ending command.
  int (*openEnvironmentDialog)(EditorInstance* instance, HWND owner, int page, uint64_t hostValue);
};

// The program's host (app/ProgramHostFill.cpp); every instance the program builds holds it.
const ProgramHost* EditorProgramHost();
