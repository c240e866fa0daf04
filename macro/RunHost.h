// What a program run needs of its editor window: the document's name and caret for the
// "%" codes, its text for the input file, the insertion of captured output, and the
// places a run can be handed to (a new editor window, the output pane). The window fills
// it for real; tests fill it with a fake document.
//
// A null callback falls back to the behaviour written beside it.
#pragma once
#include <windows.h>
#include <stdint.h>

struct RUN_REQUEST;
struct RunHost;

// How the last run in a window ended.
enum RunOutcome {
  RUN_NOT_STARTED = 0,      // the program could not be started (or no pipes)
  RUN_EXITED = 1,           // the program ended; lastExitCode holds its exit code
  RUN_STOPPED = 2,          // the user stopped it; lastExitCode holds RUN_EXIT_STOPPED
  RUN_STILL_RUNNING = 3,    // a window program not waited for: it still runs, no exit code yet
};
// The exit code recorded for a run the user stopped. It is what the child is terminated
// with, so a stopped run never reads as success (0) or as still running (259).
constexpr DWORD RUN_EXIT_STOPPED = 0xC000013A;

struct RunState {
  RunHost* host;
  int32_t executing;        // 1 while a program writes into this program-output window
  HANDLE process;           // the child while it runs
  volatile int32_t stop;    // the user stopped the run
  int32_t nulSeen;          // a NUL was met in the output ...
  int32_t nulRow;           // ... at this caret row and byte column
  int32_t nulColumn;
  char* statusLine;         // 1024 bytes, made on first use
  int32_t statusFill;
  HICON ownIcon;            // the frame's small icon while the run blinks
  HICON blankIcon;
  int32_t iconShowsBlank;
  int32_t outcome;          // RunOutcome of the last run
  DWORD exitCode;           // exit code of the last run (RUN_EXIT_STOPPED after a stop)
};

struct RunHost {
  void* context;            // the owner's pointer, untouched by the run code
  HWND frame;               // the editor frame (its messages are filtered while a run lasts)
  HWND textWindow;

  // --- the document, for the "%" codes and the automatic choices -------------------------
  char documentPath[260];   // full path of the document; empty while untitled
  int32_t caretLine;        // 1-based logical line
  int32_t caretColumn;      // 1-based display column in the logical line
  uint8_t hasSelection;
  uint8_t captureErrors;    // environment: capture standard error outside detail mode
  uint8_t macroRunning;     // a macro runs in this window (no "not found" box then)
  uint8_t tabMode;          // the icon does not blink in tab mode
  uint8_t askOnNul;         // environment: ask to jump to the first NUL after a run
  uint8_t nulReplacement;   // environment: 1 escape of U+0020, 2 escape of U+0000, else a blank
  uint16_t fontCodePage;    // the code page of the window's font set (UTF-16/UTF-8 output)
  // Where the shared block keeps the exit code of the last run (may be null).
  int32_t* lastExitCode;
  // The running macro's error word: set when the user stops a run (may be null).
  int32_t* macroErrorWord;

  // --- callbacks ----------------------------------------------------------------------
  // Brings the document values above up to date; called at the start of every run.
  // Null: they stand as the owner left them.
  void (*refresh)(RunHost* host);
  // The editor's message box. Null: a box on the frame through the message-box wrapper.
  int (*messageBox)(RunHost* host, const char* text, const char* caption, UINT flags);
  // The window takes the output itself when it is a fresh, empty, unmodified special
  // document of an ordinary editor window: it becomes a program-output window titled
  // with the command line. 1 when it did. Null: 0 (a new window is used).
  int (*reuseEmptyWindow)(RunHost* host, const char* commandLine);
  // Writes the selection (selectionOnly with text selected) or the whole document to
  // file, in the request's encoding (2 UTF-16LE, 6 UTF-8, else the system code page).
  // 1 on success. Null: nothing is written.
  int (*writeDocument)(RunHost* host, HANDLE file, int selectionOnly, unsigned encoding);
  // Starts a new editor window beside this one with these options ("/O..." and the rest);
  // the start code (below 32 is a failure). Null: 0.
  UINT_PTR (*startEditorWindow)(RunHost* host, const char* options);
  // Hands the request to the output pane; 1 when the pane took it, 0 when the pane host
  // cannot be had. Null: 0.
  int (*sendToOutputPane)(RunHost* host, const RUN_REQUEST* request);
  // Inserts text (internal text, no NUL inside) at the caret; 0 when the document may
  // not be edited. Null: dropped.
  int (*insertText)(RunHost* host, const char* text, int bytes);
  void (*cancelSelection)(RunHost* host);
  void (*deleteSelection)(RunHost* host);
  // The caret's row and byte column (for the first NUL). Null: 0, 0.
  void (*caretPosition)(RunHost* host, int32_t* row, int32_t* column);
  void (*moveCaret)(RunHost* host, int32_t row, int32_t column);
  // Undo and repaint after the output went in (row the output began at). Null: nothing.
  void (*outputDone)(RunHost* host, int32_t startRow, int32_t startColumn);
  // A message the run lets through. Null: TranslateMessage and DispatchMessage.
  void (*dispatchMessage)(RunHost* host, MSG* message);
  // Error beep. Null: MessageBeep.
  void (*beep)(RunHost* host);
  // Title bar (and tab bar in tab mode) after the executing flag changed. Null: nothing.
  void (*refreshTitle)(RunHost* host);

  // --- the execute-program dialog ---------------------------------------------------
  uint8_t documentEncoding; // the document's encoding kind (1 Shift-JIS, 2 UTF-16, 6 UTF-8, ...)
  // Entry n of the older nine-command history (system code page) into buffer (261
  // bytes); 0 when it is empty. Null: there is no older history.
  int (*programHistory)(RunHost* host, int n, char* buffer);
  // Puts a command line (system code page) first in the older history, unless a running
  // macro has switched that history off. Null: nothing.
  void (*addProgramHistory)(RunHost* host, const char* text);
  // Empties the older history. Null: nothing.
  void (*clearProgramHistory)(RunHost* host);
};
