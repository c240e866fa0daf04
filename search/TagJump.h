// The tag jump: a line of text that names a file (a compiler message, a grep result line,
// a line of a tags file, an "#include" line) opens that file at the named line or search
// pattern, in the editor window that shows it already or in a new editor process. Every
// jump pushes its origin on the shared stack of 30, which the back jump pops.
//
// What the jump needs of its editor window comes in one host record, filled by the window
// and by tests with fakes; the jump itself reads the file system, the current folder and
// the INCLUDE variable, and sends the target window its go-to message.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/SharedMem.h"   // TAGJUMP_RECORD, TAGJUMP_STACK_DEPTH: the shared stack's layout

constexpr int TAGJUMP_TEXT_MAX = 1039;      // longest jump text, line of a tags file or pattern
constexpr int TAGJUMP_FOLDER_BYTES = 1040;  // folders and paths of the jump
constexpr int TAGJUMP_COMMAND_BYTES = 4096; // the command line of a new editor

struct HELP_LAUNCH;

// Where a new editor's window goes (the "/#" and "/i" options).
struct TAGJUMP_PLACEMENT {
  POINT windowPosition;          // this window's position
  int tabMode;                   // the editor runs in tab mode
  int tabGroup;                  // this window's tab group
  int newTabGroup;               // the tab settings ask a new editor for a new tab group
};

// The tags-file lookup and the keyword help as the window's document and settings stand.
struct TAGJUMP_LOOKUP {
  char documentFolder[TAGJUMP_FOLDER_BYTES];  // the current document's folder and name ("" untitled)
  char documentName[TAGJUMP_FOLDER_BYTES];
  char tagsSetting[TAGJUMP_FOLDER_BYTES];     // the "Tags" setting: names as command-line words ("": "Tags")
  int searchParentFolders;       // "TagsSearchRoot": look for a tags file in parent folders
  int cMode;                     // "TagsCmode" bit 0: only definitions count
  int ignoreCase;                // "TagsCmode" bit 1: compare without case
};

// One per editor window, filled once. Texts are internal text. A null callback does
// nothing and answers 0; a null pointer field stands for "none".
struct TAGJUMP_HOST {
  void* context;                 // the owner's pointer, untouched here
  HINSTANCE strings;             // module whose string table holds the texts (null: the .exe)
  const char* caption;           // caption of the message boxes (null: the system's)
  char* savedFolder;             // the window's saved current folder, TAGJUMP_FOLDER_BYTES
  int quiet;                     // quiet mode: nothing is shown and *messageResult becomes 0
  int32_t* messageResult;        // the window's message result word
  const char* commandPrefix;     // the program's command-line prefix for a new editor ("" none)
  int alwaysSelect;              // show the selection dialog even for one hit
  const char* programFolder;     // the editor's folder, with its final backslash
  const HELP_LAUNCH* help;       // the help calls (null: the system's, KeywordHelp.h)

  // --- the window as it stands now, asked at each use (a null call: the value in brackets)
  // This editor's frame: the jump origin's window, owner of the messages [none].
  HWND (*Frame)(const TAGJUMP_HOST* host);
  // The shared jump-origin stack of TAGJUMP_STACK_DEPTH records and the shared last
  // tag-jump line (0: the target was a pattern) [none: not linked].
  TAGJUMP_RECORD* (*Stack)(const TAGJUMP_HOST* host);
  uint32_t* (*LastJumpLine)(const TAGJUMP_HOST* host);
  // A macro runs (the shared macro-running byte) [0].
  int (*MacroRunning)(const TAGJUMP_HOST* host);
  void (*Placement)(const TAGJUMP_HOST* host, TAGJUMP_PLACEMENT* out);   // [all 0]
  void (*Lookup)(const TAGJUMP_HOST* host, TAGJUMP_LOOKUP* out);         // [all "" and 0]
  // The resident process's window [none runs]; bit 10 of "SpecialFlags": help is shown
  // in this process [0].
  HWND (*ResidentWindow)(const TAGJUMP_HOST* host);
  int (*HelpHere)(const TAGJUMP_HOST* host);

  // This window's caret: row index and column.
  void (*Caret)(TAGJUMP_HOST* host, uint32_t* row, uint32_t* column);
  // Keeps this window's caret and top row before a back jump leaves it.
  void (*SaveCaretAndTop)(TAGJUMP_HOST* host);
  // The index-th window of the shared window-order list; null past its end.
  HWND (*WindowInOrder)(TAGJUMP_HOST* host, int index);
  // 1 when the window is an editor window showing an ordinary file (its configuration
  // name begins with ".", its title is neither empty nor a URL), with its full path.
  int (*EditorFilePath)(TAGJUMP_HOST* host, HWND window, char* path, int size);
  // Brings the window up: restored when minimised, the macro engine told of the switch,
  // its tab in front in tab mode, activated.
  void (*ActivateForJump)(TAGJUMP_HOST* host, HWND window);
  // Hands the window a search pattern to look for from the top (pane request 112).
  void (*SendSearchPattern)(TAGJUMP_HOST* host, HWND window, const char* pattern);
  // Hands the result window the file to open (pane request 102, line and column).
  void (*SendOpenRequest)(TAGJUMP_HOST* host, HWND resultWindow, const char* path, int line, int column);
  // Starts a new editor with the command line; the start's result (below 32: failure).
  int (*StartEditor)(TAGJUMP_HOST* host, const char* commandLine);
  void (*ShowRunError)(TAGJUMP_HOST* host, int code);
  // Tells the output pane whether the editor is busy.
  void (*SetOutputPaneBusy)(TAGJUMP_HOST* host, int busy);
  void (*Beep)(TAGJUMP_HOST* host);

  // The keyword help and the lookup.
  // 1 when the caret stands on a link, which is then opened.
  int (*OpenLinkAtCaret)(TAGJUMP_HOST* host);
  // The word at the caret (word mode, no dialog), its length or 0; the selection is
  // cancelled unless a keyboard selection mode is on. The search text stays as it was.
  int (*WordAtCaret)(TAGJUMP_HOST* host, char* word, int size);
  // Hands a message of the selection dialog's wait to the editor (null: dispatched).
  void (*DispatchEditorMessage)(TAGJUMP_HOST* host, MSG* message);
  // Brings a help window to the foreground (null: SetForegroundWindow).
  void (*BringToForeground)(TAGJUMP_HOST* host, HWND window);
  void (*RefreshImeFocus)(TAGJUMP_HOST* host);
};

// The calls above with their brackets' answer for a null slot.
inline HWND TagJumpFrame(const TAGJUMP_HOST* h) { return h->Frame ? h->Frame(h) : nullptr; }
inline TAGJUMP_RECORD* TagJumpStack(const TAGJUMP_HOST* h) { return h->Stack ? h->Stack(h) : nullptr; }
inline uint32_t* TagJumpLastLine(const TAGJUMP_HOST* h) { return h->LastJumpLine ? h->LastJumpLine(h) : nullptr; }
inline bool TagJumpMacroRunning(const TAGJUMP_HOST* h) { return h->MacroRunning && h->MacroRunning(h); }
inline HWND TagJumpResident(const TAGJUMP_HOST* h) { return h->ResidentWindow ? h->ResidentWindow(h) : nullptr; }
inline bool TagJumpHelpHere(const TAGJUMP_HOST* h) { return h->HelpHere && h->HelpHere(h); }
inline void TagJumpPlacement(const TAGJUMP_HOST* h, TAGJUMP_PLACEMENT* out) {
  *out = TAGJUMP_PLACEMENT{};
  if (h->Placement) h->Placement(h, out);
}
inline void TagJumpLookup(const TAGJUMP_HOST* h, TAGJUMP_LOOKUP* out) {
  out->documentFolder[0] = out->documentName[0] = out->tagsSetting[0] = 0;
  out->searchParentFolders = out->cMode = out->ignoreCase = 0;
  if (h->Lookup) h->Lookup(h, out);
}

// --- the jump -------------------------------------------------------------------------------
// Opens what the text names. tagsMode 0: folder (may be null) is where names are resolved,
// the process's current folder moves there and to the target's folder while the jump runs
// and is restored; tagsMode 1: folder is the tags file's folder and the process's folder
// is never changed. tabRequest: low 16 bits 1 or 2 ask for a place in the tab group of the
// high 16 bits. owner: the window whose editor frame gives the tab group. With a result
// window the target is handed to it; with a message buffer failure texts go there. 1 when
// the target was opened or activated.
int TagJump(TAGJUMP_HOST* host, const char* text, const char* folder, uint32_t tabRequest, int tagsMode, HWND owner,
            HWND resultWindow, char* message, int messageSize);
// The tag-jump command on the caret's logical line (bytes long, in the document's code
// page; 0: the system's).
int TagJumpCommand(TAGJUMP_HOST* host, const char* line, int bytes, UINT codePage, uint32_t tabRequest);
// Returns to the newest jump origin and pops it.
void BackTagJump(TAGJUMP_HOST* host);
// Pushes this window's caret; the oldest origin is lost.
void SaveJumpOrigin(TAGJUMP_HOST* host);

// --- the pieces, for the lookup and the tests ---------------------------------------------
// A tags-file line "tag TAB file TAB address" whose file exists (a name that is not a UNC
// or "X:\" path is joined to folder). A "/^...$/" address is copied into pattern with its
// backslashes taken away and its double quotes doubled (empty for a line address).
int ParseTagsFileLine(const char* text, char* pattern, int patternSize, const char* folder);
// The index-th name of the tags setting: 1 with its full path and folder (both empty when
// it exists nowhere), 0 when the setting has fewer names.
int ResolveTagJumpPath(const TAGJUMP_HOST* host, int index, char* path, char* folder);
// Whether text[0..name) reads blanks, "-" or "+", blanks, "(" ... ")" and blanks: an
// Objective-C method declaration ending just before the name. end bounds the text.
int IsMethodDeclPrefix(const char* text, const char* end, const char* name);

// Appends a file as the last argument of an editor command line, in the form the editor
// reads as one file and never as an option: in double quotes, a leading "/" (the root of
// the drive, to the system) written as "\". 0, with nothing appended, when the path holds a
// double quote (no file name does) or does not fit.
int AppendEditorFileArgument(char* commandLine, int size, const char* path);

// What a jump text names, before any window is looked at.
struct TAGJUMP_TARGET {
  char folder[TAGJUMP_FOLDER_BYTES];   // the target's folder, no final backslash unless a root
  char path[TAGJUMP_FOLDER_BYTES];     // its full path
  char pattern[TAGJUMP_FOLDER_BYTES];  // the search pattern of a tags line, else empty
  int line;                            // 0: none
  int column;
};
enum TagJumpFind : int { TAGJUMP_FOUND = 1, TAGJUMP_NO_NAME = 0, TAGJUMP_NOT_FOUND = -1 };
// Scans the text for the file it names (a tags-file line first, then names, quoted or not,
// shortened at blanks, "(" and ":" until one is a file, stepping over compiler-message
// words), resolving names against folder (the current folder when null).
int FindTagJumpTarget(const char* text, const char* folder, TAGJUMP_TARGET* target);

// The text of a string-table entry as internal text, cut to size.
void LoadTagJumpString(const TAGJUMP_HOST* host, UINT id, char* out, int size);
// Shows text in a message box (or nothing in quiet mode, clearing the message result).
void ShowTagJumpMessage(TAGJUMP_HOST* host, const char* text);
