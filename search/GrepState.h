// The grep of one editor window: its state record, the settings and shared fields it
// reads, and GrepHost, what it needs of the window. One GREP_STATE per window, zeroed
// with the window's instance and bound with InitGrepState. A grep runs on the thread of
// the window that shows its results; its result document is the window's own document
// (the search host's text store).
//
// What the window fills in GrepHost: the document calls (load a target file into the
// window and save it again, empty the document, switch its configuration), the frame
// calls (minimise, disable, title, status bar, tab bar, outline pane), the other windows
// and processes (editor windows in z-order, a new editor process, the output pane) and
// the shared histories. A null callback does what is written next to it; tests fill the
// record with fakes over a real text store.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/SearchState.h"

struct GrepHost;
struct GREP_STATE;

// A window property of the frame that shows a grep's results: set when the window's last
// grep run ended, removed while one runs; absent before the first run. Other processes
// (the tests, a script) wait on it instead of on the result lines.
constexpr const wchar_t GREP_FINISHED_PROPERTY[] = L"TwGrepFinished";
struct GrepFolderFrame;

// Buffer sizes of a run, by the line limit of the environment.
struct GrepSizes {
  int32_t block;               // decoded bytes asked for at each refill
  int32_t lineLimit;
  int32_t hitLine;             // the hit-line buffer
  int32_t lineBuffer;
};
constexpr GrepSizes GREP_SIZES_SMALL = {0x3FFE0, 0x8000, 0x10000, 0x20000};
constexpr GrepSizes GREP_SIZES_LARGE = {0x1FFFE0, 0x100000, 1050656, 0x100000};
constexpr int GREP_LONG_LINE_OVERLAP = 80;
constexpr int GREP_FLUSH_MS = 500;
constexpr int GREP_PUMP_LINES = 16;
constexpr DWORD GREP_PUMP_MS = 10;            // the least time between two looks at the queue
constexpr int GREP_BINARY_PROBE = 1024;
constexpr int GREP_RAW_BLOCK = 65536;        // file bytes decoded at a time
constexpr int GREP_TARGET_BYTES = 260;        // the shared grep target
constexpr int GREP_PATH_BYTES = 1040;
constexpr int GREP_TEXT_UNITS = 4096;
constexpr UINT GREP_TIMER_MS = 300;

// Target markers: the first byte of the shared grep target in content mode.
constexpr char GREP_TARGET_TEMPORARY = 1;    // a temporary file the run deletes
constexpr char GREP_TARGET_OWN_FILE = 2;     // the source window's own unchanged file

// Output destinations of the dialog (the shared "SearchEx" byte 28).
enum GrepDestination : uint8_t { GREP_DEST_AUTO = 0, GREP_DEST_SINGLE = 1, GREP_DEST_SAME_TAB = 2, GREP_DEST_PANE = 3 };

// Status kinds (AppendGrepStatus).
enum GrepStatusKind : int {
  GREP_STATUS_PATH = 0, GREP_STATUS_FOUND = 1, GREP_STATUS_REPLACED = 2, GREP_STATUS_NOT_REPLACED = 3,
  GREP_STATUS_READ_ERROR = 4, GREP_STATUS_PATH_READ_ERROR = 5, GREP_STATUS_HIDDEN = 6, GREP_STATUS_EXTENSION = 7,
  GREP_STATUS_BINARY = 8, GREP_STATUS_OVER_LIMIT = 9, GREP_STATUS_SUMMARY = 10,
};

// Environment values the grep reads (GrepSettingsFromRecord copies them from the
// window's settings record; the window copies them again when the settings change).
struct GrepSettings {
  uint8_t dialogKind;          // "GrepDlg" bits 0-3: 0 the old-type dialog, else the new type
  uint8_t strictCheck;         // "&Strict extention and 8.3-name check"
  uint8_t strictMessage;       // "Strict filename check &message at \"grep replace\""
  uint8_t promptReplace;       // "Prompt at start \"grep &replace\""
  uint8_t skipHidden;          // "Skip &hidden files"
  uint8_t skipExtension;       // "Skip &extention" with skipExtensions
  uint8_t skipBinary;          // "Skip bi&nary-files"
  uint8_t noLimit;             // "No limit(&3)": load mode for every grep
  uint8_t largeLines;          // "Large(&2)": 1 MB lines
  uint8_t warnOverLimit;       // "Show warning at over limit(&M)"
  uint8_t resumeFolder;        // "Resume last f&older"
  uint8_t resumeEncoding;      // "Resume last en&coding"
  uint8_t memoryWord;          // "Mem&ory word only"
  uint8_t senseBom;            // SenseBom
  uint8_t autoCharCode;        // AutoCharCode
  uint8_t intensiveBackup;     // IntensiveBackup
  uint8_t backupFolder;        // BackupEnv 0x10: backups go to a folder
  uint8_t backupPathKind;      // BackupEnv bits 16-17 (0: a folder relative to the file)
  uint8_t dialogCompletion;    // completion in dialog fields
  uint8_t fileCaseSense;       // file names are case-sensitive: result paths lower-cased whole
  char skipExtensions[512];    // "GrepSkipExt"
  char accdFlag[32];           // the detection candidates (empty: the defaults)
};
void GrepSettingsDefaults(GrepSettings* out);
struct SettingsRecord;
void GrepSettingsFromRecord(const SettingsRecord* record, GrepSettings* out);

// The grep's fields of the shared blocks. A null pointer reads as 0 and takes no write.
struct GrepSharedLink {
  char* target;                // TarnwickSharedMem 32847, GREP_TARGET_BYTES: masks, or a marker and a path
  uint32_t* progressOptions;   // bit 0 "Show progress &detail", bit 1 "Do&n't auto close"
  uint64_t* lastResultWindow;  // TarnwickShareMem2ex 366220: the last grep result window
  uint64_t* paneRequester;     // TarnwickShareMem2ex 404268: the window whose grep the output pane runs
  uint8_t* paneBusy;           // TarnwickShareMem2ex 413530
  uint32_t* paneBusyTick;      // TarnwickShareMem2ex 413531
};
enum : uint32_t { GREP_PROGRESS_DETAIL = 1, GREP_PROGRESS_KEEP_OPEN = 2 };

// The window's document as the grep sees it.
struct GrepDocumentInfo {
  char path[GREP_PATH_BYTES];  // "" for an untitled document
  char extension[260];         // the file-type extension ("." when none)
  int32_t kind;                // 0 normal, 2 grep result, 3 execution result, 4 web
  uint8_t modified;
  uint8_t loading;             // still being read
  uint8_t encoding;            // EncodingKind of the document
  uint8_t emptyResult;         // no path, not modified, a result kind, only the "[EOF]" row
  FILETIME loadedTime;         // the file's last-write time when it was loaded (0: unknown)
};

// Result of loadDocument.
enum : uint32_t { GREP_LOAD_DECODE_ERROR = 1, GREP_LOAD_OVER_LINES = 2, GREP_LOAD_READ_ONLY = 4 };

// Histories the grep reads (index 0 the newest).
enum GrepHistoryKind : int { GREP_HISTORY_SEARCH = 0, GREP_HISTORY_REPLACE = 1, GREP_HISTORY_FILES = 2 };

// The window fills the record once, when it makes its grep; what changes while the window
// lives it gives through a call. The settings and the folder are the values a grep starts
// with: the window takes them again each time it hands its grep out while none runs.
struct GrepHost {
  void* context;
  GrepSettings settings;
  GrepSharedLink shared;
  uint8_t resident;            // the resident process or a common frame: no document of its own
  uint8_t multiLineUnavailable;   // the window cannot show multi-line input
  uint8_t stdoutMode;          // results go to standard output ("@", a hidden process of the output pane)
  uint8_t namesToStderr;       // "$": the name of each searched file to standard error
  uint8_t startedForDialog;    // the window was started only to show the grep dialog
  uint8_t tabStartMode;        // its tab start mode
  HWND paneRequesterWindow;    // in standard-output mode: the window the summary goes to
  HWND (*textWindow)(GrepHost* host);   // the text window (the focus for view keys during a run); null: none
  char folder[GREP_PATH_BYTES];   // the window's remembered current folder (the grep folder)

  // --- the document
  // Null: an untitled, unmodified, empty result document.
  void (*documentInfo)(GrepHost* host, GrepDocumentInfo* out);
  // The document becomes an empty grep result (path emptied, part-of-file range cleared,
  // document kind 2 with the replace flag), its title and tab refreshed. Null: the text
  // store is emptied.
  void (*makeResultDocument)(GrepHost* host, int clearText);
  // The results inserted at the end of the document, no undo, not modified. 1 done.
  // Null: GrepAppendToText on the search host's text store.
  int (*insertResults)(GrepHost* host, const char* text, int length);
  // After an insertion: scroll bars, line-number width (frame re-laid out). Null: nothing.
  void (*resultsInserted)(GrepHost* host);
  // Load mode: the file loaded into the window (OpenDocumentInWindow) in its file type's
  // configuration made plain for a grep (highlight off unless rule, no display extras,
  // the widest wrap); encoding 0 detects. Returns 1 loaded (flags GREP_LOAD_*), 0 not.
  // Null: nothing can be loaded.
  int (*loadDocument)(GrepHost* host, const char* path, uint8_t encoding, int ruleOn, uint32_t* flags);
  // Saves the loaded document (SaveDocument in its grep-replace mode); backup: make a
  // backup copy first. 1 saved, 0 failed (reported by the save). Null: 0.
  int (*saveDocument)(GrepHost* host, int backup);
  // Load mode begins (1: frame disabled, title frozen, label "processing") or ends (0:
  // the window back to a grep result with the grep configuration). Null: nothing.
  void (*loadMode)(GrepHost* host, int begin);
  // The grep configuration (SwitchDocumentConfig with the grep kind), fonts re-made. 1 done.
  int (*applyGrepConfig)(GrepHost* host);
  // The document's name of the encoding it was loaded with (for the decode-error message).
  void (*encodingName)(GrepHost* host, char* out, int size);
  // Writes the document as UTF-16 with a byte-order mark into path. 1 written. Null: 0.
  int (*saveContentCopy)(GrepHost* host, const char* path);
  // The view's top row and rows shown; the caret. Null: 0.
  void (*viewRows)(GrepHost* host, uint32_t* top, int32_t* rows);
  void (*saveView)(GrepHost* host, int restore);   // SaveViewPosition / RestoreViewPosition

  // --- the frame
  // A run begins (1) or ends (0): the window's grep-running mark, which makes it refuse
  // hand-overs and beep at a second grep. Null: nothing.
  void (*grepRunning)(GrepHost* host, int on);
  void (*minimise)(GrepHost* host, int on);        // on: minimised without activation; 0: restored
  void (*enableClose)(GrepHost* host, int on);     // the system menu's Close
  void (*refreshTitle)(GrepHost* host);            // title, tab bar and caption
  void (*setStatus)(GrepHost* host, const char* text, int kind);   // status-bar message (kind 3: grep summary)
  void (*finished)(GrepHost* host);                // outline pane, tab bar, pane hosts redrawn
  int (*isForeground)(GrepHost* host);             // null: GetForegroundWindow() is the frame
  // A message of the grep's pump that is not the progress dialog's: accelerators and the
  // window's dispatch. Null: TranslateMessage and DispatchMessage.
  void (*dispatch)(GrepHost* host, MSG* msg);
  // The error dialog 275 or 1692 (Part of the shell): the pressed button.
  INT_PTR (*errorDialog)(GrepHost* host, int id, const char* text, const char* caption, int iconKind, int topmost);
  // Modal dialogs of the grep (templates of its own). Null: RunModalDialog owned by the frame.
  INT_PTR (*runDialog)(GrepHost* host, int id, DLGPROC proc, LPARAM param);

  // --- other windows and processes
  // The first editor window below this one in z-order, null when none.
  HWND (*nextEditorBelow)(GrepHost* host);
  int (*isEditorWindow)(GrepHost* host, HWND window);    // null: the frame class
  // The process's own frame; the window of this tab group's result slot (tab mode only).
  HWND (*tabGroupResultWindow)(GrepHost* host, int set, HWND window);
  int (*tabMode)(GrepHost* host);
  int32_t (*tabGroup)(GrepHost* host);
  void (*activateWindow)(GrepHost* host, HWND window);
  // A new editor process with the command line; the start code (32 or more: started).
  int (*startProcess)(GrepHost* host, const char* commandLine);
  // The tab-start and position options of a new window (AppendTabStartOption and the
  // "/#" options), appended to the command line. Null: none.
  void (*appendStartOptions)(GrepHost* host, char* commandLine, int capacity);
  // Output pane: show or create it and wait until it answers (1 ready, 0 could not be
  // created), whether it is busy, and the command line and folder handed to it.
  int (*outputPaneReady)(GrepHost* host);
  int (*outputPaneBusy)(GrepHost* host);
  int (*sendToOutputPane)(GrepHost* host, const char* commandLine, const char* folder);
  HWND (*outputPaneContent)(GrepHost* host);       // the pane's content window, null when hidden
  void (*discardKeys)(GrepHost* host);
  // Histories: the entry (internal text) or 0 when none; adding the grep file target.
  int (*history)(GrepHost* host, int kind, int index, char* out, int size);
  void (*addGrepFileHistory)(GrepHost* host, const char* target);
  // Sends a pane request (GREP_MSG_PANE_REQUEST, code 109 summary, 110 status text) through a
  // mapping to the requesting window. Null: SendViaMapping.
  void (*paneRequest)(GrepHost* host, int code, const char* text, int bytes);
  // The window's remembered current folder: restore 0 remembers the current directory
  // (into folder), 1 makes it current again. Null: folder and SetCurrentDirectory.
  void (*directory)(GrepHost* host, int restore);
  // The window closes without asking (a window started only for the dialog, cancelled).
  void (*closeWithoutAsking)(GrepHost* host);
  // The file-write error report (kind 17) of a temporary file; the run error of a start
  // code below 32. Null: a message box.
  void (*fileWriteError)(GrepHost* host, const char* path);
  void (*runError)(GrepHost* host, int code);
  // Help (context id) and the environment settings (page).
  void (*help)(GrepHost* host, int topic);
  void (*environment)(GrepHost* host, int page);
  // The file-type masks for the "&\\" menu: mask n (internal text), 0 after the last.
  int (*fileTypeMask)(GrepHost* host, int index, char* name, int nameSize, char* mask, int maskSize);
  // The additional-rule dialog over the grep dialog: 1 a rule was chosen.
  int (*ruleDialog)(GrepHost* host, HWND dialog);
  // The folder browser: 1 chosen (path replaced).
  int (*browseFolder)(GrepHost* host, HWND owner, char* path, int size);
  // Word completion on a box of the dialog (valueMode 0 text, 1 file names, 2 folder names;
  // completeOnEnter: Enter with an item chosen only completes).
  void (*completion)(GrepHost* host, HWND control, int valueMode, int completeOnEnter);
};

// A folder of the subfolder walk, kept while its subfolders are searched.
struct GrepFolderFrame {
  GrepFolderFrame* next;
  HANDLE find;                 // the enumeration of the folder's subfolders
  int32_t prefixLength;        // the folder prefix's length in that folder
};

struct GREP_STATE {
  SEARCH_STATE* search;        // the window's search state; its host is the window's
  GrepHost* host;

  // --- the target and the walk (GrepTargets)
  HANDLE find;                 // directory search of the current mask or folder
  FINDDATATEXT entry;
  char maskExtension[260];
  uint8_t askExtension, skipExtension, askShortName, skipShortName;
  uint8_t ownMatcher;          // the current mask is matched against every entry of the folder
  char fallbackMask[GREP_PATH_BYTES];
  char folderPrefix[GREP_PATH_BYTES];
  char targetList[GREP_PATH_BYTES];
  char targetAsEntered[GREP_PATH_BYTES];
  char* maskCursor;            // the current mask in targetList
  char* maskNext;              // where the next mask search begins
  char maskCutByte;            // the byte the current mask's end replaced
  char* maskCutAt;
  int32_t basePrefixLength;    // the folder prefix of the current folder, before a mask's folder part
  uint8_t walkingFolders;      // the subfolder walk enumerates folders now ...
  uint8_t folderStarted;       // ... and has begun to
  HANDLE folderFind;           // that enumeration
  GrepFolderFrame* folders;    // the walk's stack
  CAddBuffer processedNames;   // upper-cased paths searched in this run (zero-ended, packed)
  CAddBuffer processedCrcs;    // their CRC-32 values with the offsets of the names
  void* processedIndex;        // a hash table over them
  uint8_t contentServed;       // content mode: the file was given out

  // --- the current file (GrepLines)
  FileMan* reader;             // fast mode: the open target file, else null
  FileManOwner readerOwner;
  char* readBuffer;            // eight blocks (and the decoder's slack)
  int32_t readCapacity;
  int32_t readPosition, lineStart, dataEnd;
  uint8_t readEnded;           // the reader has nothing more
  uint8_t readFailed;
  char* lineBuffer;
  int32_t lineLength, firstLineLength, lineNumber;
  uint8_t lineContinued;       // a line longer than the limit is being read in pieces
  uint8_t lineCut;             // a line of the current file was cut at the limit
  int32_t joinedBreaks;        // line breaks joined into the current window
  int32_t restartPosition;     // where the window after a joined one begins (-1 none)
  int32_t firstBreakPosition;  // offset in the line buffer of the window's first break (-1 none)
  int32_t hitsInFile;
  char currentPath[GREP_PATH_BYTES];
  UINT fileCodePage;

  // --- results (GrepResults)
  char* hitLine;               // the hit-line buffer of the run
  CAddBuffer pending;          // hit lines not yet in the result document
  int32_t pendingCount;
  DWORD lastFlushTick;
  CAddBuffer2 loadResults;     // load mode: the result text
  int32_t outOfMemory;
  int32_t lastWrittenLine;
  UINT resultCodePage;
  HANDLE outputHandle;         // standard output in that mode
  HANDLE namesHandle;          // standard error for the names

  // --- the run
  GrepSizes sizes;
  uint8_t running, stop, loadMode, loading, restartMask, dryRun;
  uint8_t subfoldersAsked;     // "S&ubdirectories too" as the shared options hold it
  DWORD dryRunTick;            // when the dry run began
  HWND dryRunPopup;            // the popup whose caption says "Checking file..." (null: not yet)
  WCHAR dryRunCaption[300];    // its caption before
  uint8_t subfolders, namesOnly, fullPath, unmatch;
  uint8_t contentMode, sourceIsResult, keepContentFile;
  uint8_t replace, backup, preview;
  uint8_t encoding;            // chosen in the dialog (0 detect)
  uint8_t destination;
  uint8_t senseBomSaved;
  uint8_t textGiven, dialogActive, replaceShown;
  uint8_t minimised;
  uint8_t plainSearch;         // no expression, no fuzzy, no line break: byte search
  uint8_t expressionSpans;     // the expression may run past a line end: windows end with LF
  int32_t searchBreaks;        // line breaks of the search text
  char sourceName[260];
  int32_t hitCount;
  CAddBuffer status;
  uint32_t detailShown, keepOpen;
  HWND progress;               // the progress dialog
  CAddBuffer overLimit;
  int32_t overLimitCount;
  int32_t skipAll, forceAll;
  int32_t forceConfirmed;      // "Are you sure?" was answered Yes in this run
  int32_t yesToAll;
  uint32_t targetFiles, hitFiles, skippedExtension, skippedHidden, skippedBinary, errorFiles;
  uint32_t filesSearched, filesSaved;
  int32_t items;
  int32_t resultCount;         // the window's grep result count (-1 stopped, -2 dialog cancelled)
  uint32_t pumpCounter;
  DWORD lastPumpTick;          // the tick of the last look at the queue (0: none yet)
  WCHAR searchWide[GREP_TEXT_UNITS];
  WCHAR replaceWide[GREP_TEXT_UNITS];

  // --- dialogs and hand-over
  char* folderBuffer;          // the folder handed to another window
  char savedFolder[GREP_PATH_BYTES];   // what "(Current directory)" stands for
  char networkStart[GREP_PATH_BYTES];
  uint64_t handOverToken;      // a hand-over this window is sending (0 none)
  char* receivedCommandLine;   // a hand-over accepted, waiting for message 1231
  LPARAM receivedValue;
};

// Binds the state to the window's search state and its host; everything else zeroed.
void InitGrepState(GREP_STATE* state, SEARCH_STATE* search, GrepHost* host);
// Frees what the state still holds (after a run that ended by force, or at window end).
void FreeGrepState(GREP_STATE* state);

// Host helpers with their fallbacks.
inline SearchHost* GrepSearchHost(GREP_STATE* state) { return state->search->host; }
void GrepDocument(GREP_STATE* state, GrepDocumentInfo* out);
int GrepMessageBox(GREP_STATE* state, const char* text, const char* caption, UINT flags);
INT_PTR GrepRunDialog(GREP_STATE* state, int id, DLGPROC proc, LPARAM param);
HWND GrepFrame(GREP_STATE* state);
uint32_t GrepProgressOptions(GREP_STATE* state);
void SetGrepProgressOptions(GREP_STATE* state, uint32_t bits, int on);
