// The file dialogs of an editor window: the record that carries a dialog's request and
// its results (FileDialogContext), the driver that picks and runs one of the nine dialog
// generations (RunFileDialog, ChooseFileDialog), the name checks made on OK, and the
// small services the dialogs share (folder browser, search folders, folder shortcuts,
// name history).
//
// What the dialogs need of the window, the shell and the shared blocks reaches them
// through one FileDialogHost, filled by the window for real and by tests with fakes. A
// null callback falls back to the behaviour written beside it; a null pointer field
// reads as empty.
//
// The path texts are internal text (platform/InternalText.h) throughout.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <stdint.h>

#include "files/FileDialogIds.h"

struct EditorInstance;
struct SettingsPart;
struct FileDialogHost;
struct HistoryAccess;

enum FileDialogMode {
  FDMODE_OPEN = 0,
  FDMODE_INSERT = 1,        // insert a file at the caret
  FDMODE_CLOSEOPEN = 2,
  FDMODE_SAVEAS = 3,
  FDMODE_CHOOSEOPEN = 4,    // ChooseFileDialog
  FDMODE_APPENDSAVE = 5,    // append the document to another file
  FDMODE_CHOOSESAVE = 6,
};

enum FileDialogRequest {
  FDREQ_SAVE = 3,
  FDREQ_OPEN = 4,
  FDREQ_CLOSEOPEN = 6,
  FDREQ_INSERT = 8,
};

// RunFileDialog's results.
enum { FDRESULT_CHOSEN = 1, FDRESULT_CANCELLED = 2 };

constexpr int FD_PATH_BYTES = 1040;
constexpr int FD_MULTI_LIST_BYTES = 16384;
constexpr int FD_COMPLETION_BYTES = 1536;

// One per window, inside EditorInstance. The option fields carry the choices of a dialog
// to the open or save routine that follows, which clears them with ResetOpenOptions.
struct FileDialogContext {
  EditorInstance* instance;       // the back pointer every part of the instance begins with
  char* textBase;                 // the text store's base address, copied by the store
  FileDialogHost* host;           // what the dialogs need of the window; null: nothing (tests)
  char* choosePatterns;           // a choose dialog's patterns while the window keeps none (not linked)
  uint32_t mode;                  // FileDialogMode
  uint32_t isSave;                // a save dialog is shown
  uint32_t isCloseAndOpen;
  uint32_t isChoose;              // FDMODE_CHOOSEOPEN or FDMODE_CHOOSESAVE
  uint32_t offerEdit;             // the Help button becomes "&Edit" (the macro-file chooser)
  uint32_t offerSettingFolder;    // the system menu also offers the settings folder
  uint32_t preferLf;              // "Not modify" is taken as LF (save as LF of an untitled document)
  const char* defaultExt;         // choose modes: default extension without dot
  const char* title;              // choose modes: the title; null = string 237 "Browse"
  HWND owner;                     // owner window; null = the last active pop-up of the top window
  uint32_t partOfFile;            // open-part-of-file mode, toggled from the system menu
  char path[FD_PATH_BYTES];       // the name shown first; after OK the chosen path or list
  char* multiList;                // 16 KB for a multiple selection, kept once allocated
  uint8_t readOnly;
  uint8_t browseMode;
  uint8_t urlMode;                // 0 file, 1 network address, 2 the same in web browse mode
  uint8_t encode;                 // encode byte: kind (0 detect, 26 binary) | line-end bits
  uint8_t partRequested;          // the open routine asks for the part to read
  uint8_t partOpen;               // open the file as a part of file
  uint8_t openAsNew;              // the command line asked for a window of its own ("/n", "/l")
  int32_t partFlags;              // options of the part-of-file dialog
  int64_t partStart;
  int64_t partLength;
  uint8_t bomChoice;              // 0 no BOM control offered, 1 "Add B&OM" checked, 2 unchecked
  uint8_t noExtInFilter;          // one-shot: no document extension in the open filter
  uint8_t altEncode;              // the other encoding picked in the lost-character dialog
  WNDPROC oldFileListProc, oldFolderListProc, oldEditProc;
  uint32_t widestName;            // widest list entry (characters) of the own dialogs
  OPENFILENAMEW* activeDialog;    // the record the system dialog shows, null otherwise
  void* vistaDialog;              // the item dialog (IFileDialog*) while it is shown
  HWND nameCombo, nameComboEdit;  // the item dialog's name box and its edit
  int32_t comboRetries;           // tries made to find it (at most 1000, one every 30 ms)
  uint8_t lastKind, lastReturn, lastBom;   // automatic entries last shown; 255 none yet
  void* completion;               // completion context attached to the name box
  uint8_t convertDone, convertFromSaveAs, keepFileName;   // lost-character dialog state
  uint8_t listViewReady;          // the shell list view was found and prepared
  RECT layoutRect;                // dialog client rectangle at the last layout of added controls
  uint32_t initTick;
  uint32_t addinUsed;             // 1 while the file-manager add-in's dialog runs
  HWND listView;                  // the shell list view ("SysListView32") of the dialog
  HWND hookDialog;                // the hook's child dialog
  // Not kept by the record the dialogs were described with, but needed to run them:
  int32_t generation;             // the generation now shown (OpenDialogType)
  int32_t hookKind;               // added-controls kind of the shown dialog (0-3)
  char* lastNavigation;           // own multiple dialog: 260 bytes, the last folder navigated to
};

// The document of the window as the dialogs see it (a snapshot the host fills).
struct FileDialogDocument {
  const char* name;               // full name: path or address; "" for an untitled document
  int32_t state;                  // 0 from a file, 1 untitled, 2 and 3 made by a command, 4 read from a network address
  uint8_t encode;                 // its encode byte (kind and line-end bits)
  int32_t effectiveKind;          // the kind it would be saved in when none is asked for
  int32_t bom;                    // its byte-order-mark flag
  int32_t encodingLock;           // the second encoding lock: no encoding choice on save
  int32_t promptSuppress[2];      // lets the lost-character check pass without asking
  UINT codePage;                  // code page of its internal text (0: the system's)
  int32_t fontCharset;            // the configuration's font charset
  int32_t checkEqualCharset;      // check for lost characters even when the charsets agree
  int32_t mode;                   // 4 = a web document
  int32_t showsPage;              // a web document shows its page, not its source
  const char* pageTitle;          // null or "" when none
  int32_t editable;               // not read-only (for the drop target)
};

struct FileDialogHost {
  void* context;                  // the owner's own pointer, untouched
  EditorInstance* instance;       // handed to the window's open routine; may be null
  SettingsPart* settings;         // the live settings: Env values, filter rows, search folders
  HistoryAccess* histories;       // the shared histories (HistoryCombo.h); null: none
  char* currentDirectory;         // 1040 bytes: the window's remembered current directory
  const char* alternativeFolder;  // the window's alternative current folder, null or ""
  uint32_t troubleFlags;          // "Trouble": bit 1 no hooks, 2 no folder static, 3 no filter hooks
  int32_t fitToWorkArea;          // fit dialogs into the monitor's work area
  int32_t noImeSave;              // leave the input method alone around dialogs
  int32_t vistaOrLater;           // -1: ask the system

  // --- the window as it stands now (a null call: the value in brackets, as in tests) --------
  HWND (*frame)(FileDialogHost* host);         // the editor frame [none]
  HWND (*topWindow)(FileDialogHost* host);     // top-level window (the common frame while tabbed) [none]
  HWND (*textWindow)(FileDialogHost* host);    // [none]
  // The fields of the shared blocks [none: not linked]: the open dialog's current filter
  // patterns (260 bytes), the last settings or macro file chosen (520 bytes), cxOpenDlg,
  // cyOpenDlg, iOpenDlgDisp and cmdOpenDlgDisp, the date sort of the dialog list view (0, 1
  // down, 2 up), the lost-character flag a save sets, the prompt level (low four bits), the
  // macro-running byte, the folder history (9 entries of 260 bytes, flag byte at 256).
  char* (*filterPatterns)(FileDialogHost* host);
  char* (*lastSettingsFile)(FileDialogHost* host);
  int32_t* (*openDialogWords)(FileDialogHost* host);
  uint8_t* (*dateSortState)(FileDialogHost* host);
  uint8_t* (*lostCharacterFlag)(FileDialogHost* host);
  uint8_t* (*promptLevel)(FileDialogHost* host);
  uint8_t* (*macroRunning)(FileDialogHost* host);
  const char* (*folderHistory)(FileDialogHost* host);
  int (*hasPreReadThread)(FileDialogHost* host);   // [0]
  // The window's no-dialog state (a running macro gets plain questions) [0].
  int (*noDialog)(FileDialogHost* host);

  // --- the document -----------------------------------------------------------------------
  // Fills *out; null: an untitled Shift-JIS document.
  void (*document)(FileDialogHost* host, FileDialogDocument* out);
  // Rows of the document's internal text (the last row without its five-byte end
  // marker). Null: no text.
  uint32_t (*rowCount)(FileDialogHost* host);
  int (*rowText)(FileDialogHost* host, uint32_t row, const char** bytes, uint32_t* length);
  void (*moveCaret)(FileDialogHost* host, uint32_t row, uint32_t column);
  // Renames the document's file to path; 1 when done. Null: 0.
  int (*renameDocument)(FileDialogHost* host, const char* path);
  void (*setDocumentBom)(FileDialogHost* host, int on);
  // An editor command as if from the menu (306 + kind, 333-335). Null: nothing.
  void (*runCommand)(FileDialogHost* host, int command);
  void (*markModified)(FileDialogHost* host);   // and refresh the title

  // --- window services -----------------------------------------------------------------
  // Null: MessageBoxText with the program's title (string 118) when no caption is given.
  int (*messageBox)(FileDialogHost* host, HWND owner, const char* text, const char* caption, UINT flags);
  // Runs a dialog template of the program. Null: RunModalDialog on the program's module.
  INT_PTR (*dialogBox)(FileDialogHost* host, int id, HWND owner, DLGPROC proc, LPARAM param);
  void (*beginMessageFilter)(FileDialogHost* host);
  void (*endMessageFilter)(FileDialogHost* host);
  void (*saveIme)(FileDialogHost* host);
  void (*restoreIme)(FileDialogHost* host);
  void (*showHiddenCursor)(FileDialogHost* host);
  void (*cancelPreRead)(FileDialogHost* host);
  void (*preRead)(FileDialogHost* host, const char* path);
  void (*errorBeep)(FileDialogHost* host);      // null: MessageBeep
  // The window's open routine with a command-line text; newWindow: in another window.
  int (*openFile)(FileDialogHost* host, const char* text, int newWindow);
  int (*isTabbed)(FileDialogHost* host);
  void (*releaseDocument)(FileDialogHost* host);  // before close-and-open opens an address
  // The automatic-detection settings dialog. Null: nothing.
  void (*encodingSettingsDialog)(FileDialogHost* host, HWND owner);
  void (*showHelp)(FileDialogHost* host, int topic);
  // Macro and settings folders into 260 bytes; 0 when none. Null: none.
  int (*macroFolder)(FileDialogHost* host, char* out);
  int (*settingsFolder)(FileDialogHost* host, char* out);
  // The command line's file-argument test and conversions. Null: none of the texts is a file argument; the
  // first name is taken quoted or up to a blank; drive letters are upper-cased.
  int (*hasFileArgument)(FileDialogHost* host, const char* text);
  // The first file name of a command-line text (quoted or bare) into out of size bytes.
  void (*parseFileArgument)(FileDialogHost* host, const char* text, char* out, int size);
  void (*normalizeDriveLetter)(FileDialogHost* host, char* path);
  // check: 1 when path is a shortcut to a file; else resolves it in place (1 when done). Null: 0.
  int (*resolveShortcut)(FileDialogHost* host, char* path, int check);
  // The file-manager add-in library (null when absent or not wanted).
  HMODULE (*loadAddinLibrary)(FileDialogHost* host);
  // The add-in object's dialog font: on with face and size, off resets it. 1 when done;
  // null: the add-in has no object.
  int (*setAddinDialogFont)(FileDialogHost* host, int on, const WCHAR* face, int points);
  // The network add-in: 1 when its client can be made. Null: never.
  int (*netExAvailable)(FileDialogHost* host);
  // Word completion on the name box (a combo box): file names. Null: none.
  void (*attachCompletion)(FileDialogHost* host, HWND box);
  // The network add-in's address dialog over owner, starting at initial (ftp: the add-in's
  // FTP form when it has one): the address into out of 260 bytes and the add-in's open
  // type (bit 0 read only, bit 1 binary; 0 when it tells none). 1 when an address came.
  // Null: no add-in.
  int (*netExAddressDialog)(FileDialogHost* host, HWND owner, const char* initial, int ftp, char* out, int* openType);
};

// The calls above with their brackets' answer for a null slot (or a null host).
#define TW_FILE_DIALOG_ASK(type, name, none) \
  inline type FileDialog_##name(FileDialogHost* h) { return h && h->name ? h->name(h) : none; }
TW_FILE_DIALOG_ASK(HWND, frame, nullptr)
TW_FILE_DIALOG_ASK(HWND, topWindow, nullptr)
TW_FILE_DIALOG_ASK(HWND, textWindow, nullptr)
TW_FILE_DIALOG_ASK(char*, filterPatterns, nullptr)
TW_FILE_DIALOG_ASK(char*, lastSettingsFile, nullptr)
TW_FILE_DIALOG_ASK(int32_t*, openDialogWords, nullptr)
TW_FILE_DIALOG_ASK(uint8_t*, dateSortState, nullptr)
TW_FILE_DIALOG_ASK(uint8_t*, lostCharacterFlag, nullptr)
TW_FILE_DIALOG_ASK(uint8_t*, promptLevel, nullptr)
TW_FILE_DIALOG_ASK(uint8_t*, macroRunning, nullptr)
TW_FILE_DIALOG_ASK(const char*, folderHistory, nullptr)
TW_FILE_DIALOG_ASK(int, hasPreReadThread, 0)
TW_FILE_DIALOG_ASK(int, noDialog, 0)
#undef TW_FILE_DIALOG_ASK

// The dialog's current filter patterns (260 bytes): the window's, or a choose dialog's own
// while the window keeps none; null: none.
inline char* FileDialogPatterns(FileDialogContext* fd) {
  char* own = FileDialog_filterPatterns(fd->host);
  return own ? own : fd->choosePatterns;
}

// --- the driver -------------------------------------------------------------------------------
// 1 when a name was chosen (path, multiList and the option fields set), 2 when cancelled
// or failed (path empty, except for an address typed into the name box: 1 with urlMode).
int RunFileDialog(FileDialogContext* fd, int request);
// A plain pick-one-file dialog: filterPatterns (e.g. "*.mac"), out of 1040 bytes gets the full
// path; save, defaultExt, title and owner may be 0/null. 1 when chosen, else 0.
int ChooseFileDialog(FileDialogContext* fd, const char* filterPatterns, char* out, int save, const char* defaultExt,
                     const char* title, HWND owner);
void ResetOpenOptions(FileDialogContext* fd);
// The own dialogs (templates 184 and 182); the same results and fields as RunFileDialog.
int OldOpenDialog(FileDialogContext* fd);
int OldMultiOpenDialog(FileDialogContext* fd);
// The setting "OpenDlg" as the driver takes it (0-8).
int OpenDialogType(const FileDialogContext* fd);

// --- the window's file commands ---------------------------------------------------------------
// Which dialog a command of the window shows for a generation: the open and close-and-open
// commands take the own multiple dialog for 1 and the own single one for 0; save as,
// append save and insert take the own single dialog for 0 and 1; everything else the driver.
enum FileDialogRoute { FDROUTE_DRIVER = 0, FDROUTE_OWN_SINGLE = 1, FDROUTE_OWN_MULTI = 2 };
int FileDialogRouteFor(int generation, int mode);
// The request RunFileDialog takes for a command's mode.
int FileDialogRequestFor(int mode);
// What the open, insert, close-and-open, save-as and append-save commands call: sets mode,
// clears the open options first for the open and close-and-open commands, and runs the
// dialog the setting chooses. The results are RunFileDialog's.
int RunCommandFileDialog(FileDialogContext* fd, int mode);

// --- pieces of the driver, for its callers and tests ---------------------------------------
// Appends ";*" + extension to a pattern of 260 bytes unless it would not fit with 16 bytes
// to spare, ends with "*.*", already holds "*" + extension or "*.*;", or the extension
// does not start with ".". 1 when it appended.
int AppendExtensionToPattern(char* pattern260, const char* extension);
// Filter lists (pairs of zero-terminated description and pattern, ended by an empty
// string) into out of outSize bytes; *selected gets the 1-based filter index. docExt:
// the document's extension with its dot, "" when none.
struct FilterListInput {
  const void* rows;               // FilterRow array of the settings: open rows, then save rows
  int openRows, saveRows;
  const char* patterns;           // the filter patterns
  const char* docExt;
  int vistaType;                  // generation 7 or 8
  int choose;                     // a choose mode: no rows, selected index 0
  int appendExt;                  // the document's extension goes into the patterns
};
int BuildOpenFilterList(const FilterListInput* in, char* out, int outSize, int* selected);
int BuildSaveFilterList(const FilterListInput* in, char* out, int outSize, int* selected);
// The returned "folder\0name\0...\0\0" of a multiple selection as the quoted list
// "\"a\";\"b\"" into out (16384 bytes). 0 when a name plus its folder reaches 257 UTF-16
// units or the list would reach 16381 bytes.
int BuildQuotedList(const char* returned, char* out, int outSize);
// OPENFILENAME flags of a generation and mode (before the checks of the dialog's run).
DWORD FileDialogFlags(int generation, const FileDialogContext* fd, int vistaOrLater, uint32_t troubleFlags,
                      int recentDocs, int hasTemplate);

// --- name checks on OK -------------------------------------------------------------------
int CheckFolderName(FileDialogContext* fd, const char* name);   // 1 accept, 0 refuse
// 1 accept (name possibly extended in place, 1040 bytes), 0 refuse. dialog: the system
// dialog whose file-type combo 1136 names the extension; typeExt overrides it (tests).
int CheckSaveName(FileDialogContext* fd, HWND dialog, char* name);
// 6 accept, 7 cancel the dialog, 2 stay.
int CheckOpenName(FileDialogContext* fd, HWND dialog);
// CheckSaveName's decision without a dialog: the selected type's extension is given.
int CheckSaveNameWithType(FileDialogContext* fd, HWND owner, char* name, const char* typeExt, const char* caption);

// --- services ------------------------------------------------------------------------------------
int BrowseForFolder(FileDialogContext* fd, HWND owner, char* out);   // out of 1040 bytes
// 6 found (path and the shown dialog's buffer updated), 2 cancelled, 7 not found.
int FindInSearchPath(FileDialogContext* fd, HWND dialog);
// itemBits: 1 the part-of-file item, 2 folder history, 4 macro (and settings) folder.
void AddFolderShortcuts(FileDialogContext* fd, HWND dialog, int ownerDrawn, int revert, int itemBits);
void AddShellFolderShortcuts(FileDialogContext* fd, HWND dialog);
int OnFolderShortcut(FileDialogContext* fd, HWND dialog, int command, int nameBoxId, int textBoxId);
// The file history into a combo (extended: an extended combo box).
void FillNameComboFromHistory(FileDialogContext* fd, HWND combo, int extended);
// The rest of path after the current directory and a backslash, or path itself.
const char* MakeRelativeToCurrentDir(const char* path);
int OpenNetworkAddress(FileDialogContext* fd, HWND hookDialog, int ftp, int fromDialog);
void OpenWithFilter(FileDialogContext* fd, const char* filterPatterns);
int ReadTwnetexBrowseMode();
void WriteTwnetexBrowseMode(int value);
// Runs the system's open or save dialog on an internal-text record, or the file-manager
// add-in's when useAddin and the host gives the library. *addinRunning is 1 while it runs.
BOOL RunCommonFileDialog(FileDialogContext* fd, OPENFILENAMEA* record, int save, int useAddin,
                         uint32_t* addinRunning);

// --- host helpers the dialog modules share ------------------------------------------------------
void FileDialogGetDocument(FileDialogContext* fd, FileDialogDocument* doc);
int FileDialogMessage(FileDialogContext* fd, HWND owner, const char* text, const char* caption, UINT flags);
int FileDialogVistaOrLater(const FileDialogContext* fd);
HWND FileDialogOwnerWindow(FileDialogContext* fd);
// Restores the remembered current directory; 1 when it could be entered.
int FileDialogRestoreCurrentDirectory(FileDialogContext* fd);
