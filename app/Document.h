// The life of a window's document: how a file gets into the window (or into another
// editor process), how it is saved, reloaded, renamed and closed, how changes made by
// other programs are noticed, and the window title that shows all of it.
//
// The document's name lives in EditPart::docPath as a full path; the window's
// currentDirectory is its folder. Every open, from the open dialog, a drop, the
// command line or another process, ends in BuildEditorCommandLine.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/DocumentPart.h"
#include "shell/RecentFiles.h"  // IsUrlName

struct EditorInstance;
struct FileMan;
struct HDROP__;
typedef HDROP__* HDROP;

// Process-wide: the tick of the last open or save of a document in this process. The
// outside-change check stays quiet for 1000 ms after it.
extern DWORD g_dwLastOwnFileTick;

// --- the window title ---------------------------------------------------------------------
// Path mode 0 name only, 1 folder and name, 2 name then " [" folder\name "]".
void BuildDocumentLabel(EditorInstance* instance, char* out, int outSize, int pathMode);
void BuildTitleHead(EditorInstance* instance, char* out, int outSize);
void AppendTitleStatusTags(EditorInstance* instance, char* out, int outSize);
// The whole caption (head, tags, " - Vessa", the trouble mark).
void BuildWindowTitle(EditorInstance* instance, char* out, int outSize);
// Sets the frame's caption when it differs, and the window-table entry.
void UpdateWindowTitle(EditorInstance* instance);

// --- the open routine ---------------------------------------------------------------------

// The command line a new editor is started with for name and the request (without the
// standby decision): "VESSA.EXE ", the position options, the request's options, the
// encoding and the name. A name from outside (quoteName) goes in quoted; one beginning
// with "/" is written as its full path so that it can never be read as an option.
// rest: further text of the command line (the user's own), appended as it is. 0 when the
// buffer is too small. tabStart 0 or 1: the opener's tab-start word, handed on inverted
// as the "/!" option ("/!2" for 0, "/!1" for 1); -1 writes none.
int FormatEditorCommandLine(EditorInstance* instance, const OpenRequest* request, const char* name,
                            const char* rest, int quoteName, int positionX, int positionY, char* out, int outSize,
                            int tabStart = -1);
// The part of a big file that is opened at once: 1 when the request became partial, 2 when
// the setting asks the part dialog to choose (the request is left as it was).
int ChoosePartialOpen(EditorInstance* instance, OpenRequest* request, int64_t fileSize);
// A window that holds nothing (untitled, empty, unmodified) and may take the name.
bool IsWindowReusable(EditorInstance* instance, const char* name);
// Opens name here, brings forward the window that has it, or starts a new editor.
// name may be followed by further names (the rest of a command line); fromOutside: the
// name came from a drop, a desktop or another process and is quoted when passed on.
// 1 opened, handed over or already shown; 0 nothing done.
int BuildEditorCommandLine(EditorInstance* instance, const char* name, int restoreFolder, int forceNew,
                           int tabStart, int fromOutside);
// The same for one whole name (a history entry, a desktop record, a bookmark, a dialog's
// choice): a file name goes quoted, so that its blanks, semicolons and drive letters never
// split it into further names; an address goes as it is.
int OpenOneName(EditorInstance* instance, const char* name, int restoreFolder, int forceNew, int tabStart,
                int fromOutside);
// A new editor window with an untitled document. 1 when it started.
int StartNewEditorWindow(EditorInstance* instance);
// Whether a file's name can be the document's: its folder exists (it becomes the current
// directory) and folder and name fit the path buffer. False with " is no-existing folder."
// after the folder, or "Too long file name or folder name.", shown. A "file:" address is
// taken as its path; a UNC path passes untested with "Trouble" bit 0.
bool DocumentPathUsable(EditorInstance* instance, const char* path);
// Opens the name in docPath in this window. 1 done, 0 refused or shown elsewhere, 2 the
// file could not be opened (the caller clears the window).
int OpenNamedFile(EditorInstance* instance, int closeAfterHandOver, int tabStart);
// Loads address into this window as a web page (web mode 2, or 3 for a form): a local
// page needs no add-in, an address does. 1 when loaded; the window keeps its document
// when the page is not there or cannot be fetched.
int OpenWebPage(EditorInstance* instance, const char* address, int webMode);
// The window that holds path (full path, compared without case), or null.
HWND FindWindowWithDocument(EditorInstance* instance, const char* path);
// The other editor window that is to show `path` instead of this one, by the duplicate-open
// mode (asking when it says so), or null when this window opens it (read-only in the open
// request when the mode or the answer says so).
HWND HandleAlreadyOpen(EditorInstance* instance, const char* path);
// Entry index of the shared file history (commands 1024-1535).
void OpenHistoryFile(EditorInstance* instance, int index);
// The files after the first of the start's command line: each opens in a window of its own.
void OpenCommandLineFileList(EditorInstance* instance, const char* text);
// The text with the "/a" arguments in front, each quoted with its quotes doubled, so that
// every editor the text starts gets them: a heap text (TW_FREE), or null without memory.
char* WithMacroArguments(char* const* args, int count, const char* text);

// --- the line limit ------------------------------------------------------------------------
// A document whose load met the line limit holds only the first lines of its file. It is
// read-only, its title and the status bar say so, and no save writes it over that file (the
// lines it lacks would be gone): Save As to another file writes what it holds.

// At the end of a load: the document lacks that many lines of its file (0: none).
void NoteDocumentCut(EditorInstance* instance, int64_t linesNotLoaded);
// A cut document stays read-only over a reload that cuts it again.
void HoldCutDocumentReadOnly(EditorInstance* instance);
// Another document, or this one saved under another name: the cut and the read-only it
// brought are forgotten.
void ForgetDocumentCut(EditorInstance* instance);
// True when path names the file the document was cut from; the save is refused then, with
// the reason unless the save is automatic.
bool RefuseSaveOverCutFile(EditorInstance* instance, const char* path, int automatic);

// --- a lossy load ---------------------------------------------------------------------------
// A load that could not keep every byte of its file (bytes its encoding does not allow,
// NULs made spaces) leaves a document that is not what the file holds: its title says so,
// and a save over that file asks first, naming what would change. A save the user
// confirmed, or one to another file, ends it.

// At the end of a load: what it changed (nothing: the document holds its file).
struct DecodeStats;
// errorsKept / nulsKept: the load kept those bytes as they were.
void NoteDocumentLoss(EditorInstance* instance, const DecodeStats* stats, int errorsKept, int nulsKept);
void ForgetDocumentLoss(EditorInstance* instance);
// Whether a save to path may go on: true when path is not the file of a lossy load, or
// the user said Yes to the question; an automatic save is refused without one.
bool ConfirmSaveOverLossyFile(EditorInstance* instance, const char* path, int automatic);

// --- a save's temporary files --------------------------------------------------------------
// Each temporary file a save makes (beside the document, or in the temporary folder) is
// noted in the settings ("SaveTemp": the path, with the process id) while it exists, so
// that the start after a forced end finds what a save cut short left and deletes it.

void NoteSaveTemporary(const char* path, int made);
// Whether a noted file is still there.
bool SaveTemporariesLeft();
// Deletes the noted files that are still there (only names a save makes: "SAV*.tmp",
// "TARP*.tmp") and forgets every note; the count deleted.
int DeleteLeftSaveTemporaries();

// --- kept swap files -------------------------------------------------------------------------
// A document closed as its file stands keeps its swap file for the next open of that file,
// which rebuilds the rows from it instead of reading the file (text/KeptSwap.h).
struct TextIoSettings;
struct KeptSwap;// The records a load looks in for a kept file of its document.
void FillDocumentKeptSwap(EditorInstance* instance, KeptSwap* kept, const TextIoSettings* settings);
// Before the document goes (closed, replaced): its swap file is kept when the document is
// the unchanged text of its file. 1 when kept; the document is empty then.
int KeepDocumentSwapFile(EditorInstance* instance);

// --- the encoding question and the conversion reports (text/TextIo.h's hooks) ---------------
struct EncodingTally;
struct ConversionReportRequest;
// The Auto sense dialog over a detection's candidates: the kind chosen, 0 cancelled.
int AskDocumentEncoding(void* instance, const EncodingTally* tally, int currentEncoding);
// The report of a load or save that met conversion problems: the button pressed.
int ReportDocumentConversion(void* instance, const ConversionReportRequest* request);
// The document is loaded again in that encoding once the load now ending is over.
void ReloadDocumentAs(void* instance, uint8_t encodeByte);
// The caret to a row the report jumps to.
void PlaceDocumentCaret(void* instance, uint32_t row, uint32_t column);
// The encoding dialogs' record for the window (the Auto sense dialog, the reports).
struct EncodingDialogHost;
void FillEncodingDialogHost(EditorInstance* instance, EncodingDialogHost* host);
// The hooks of the document's load and of its save, as the window answers them.
struct TextIoHooks;
void FillDocumentLoadHooks(EditorInstance* instance, TextIoHooks* hooks);
void FillDocumentSaveHooks(EditorInstance* instance, TextIoHooks* hooks);

// --- opening and reloading ------------------------------------------------------------------
// 1 opened, 2 cancelled, 3 not opened (new file, or an error already reported).
int OpenDocumentFile(EditorInstance* instance, int* readOnly);
// Loads the file named in docPath. 0 load failed, 1 loaded, 2 could not be opened.
int OpenDocumentInWindow(EditorInstance* instance, int viewFlag, int reload);
void ReloadDocumentInPlace(EditorInstance* instance, int keepEncoding);
bool ReloadCommand(EditorInstance* instance, int newEncoding, uint8_t encodeByte);
void OpenCommand(EditorInstance* instance, int partOfFile);
// The part of the file before or after the one shown (the keys at the first or last row).
bool LoadPreviousFilePart(EditorInstance* instance);
bool LoadNextFilePart(EditorInstance* instance);
void LoadCommand(EditorInstance* instance);
void RememberFileTime(EditorInstance* instance);
// The time of an own open or save, for the outside-change check.
void NoteOwnFileAccess(EditorInstance* instance);
// A file opened or saved into the system's recent documents (when "RecentDocs" is on); a
// web page into the window's page history instead.
void AddToRecentDocuments(EditorInstance* instance);
// The caret's line and column (and with "LastWinPos" bit 1 the frame's place) into the
// document's file-history entry; a window that opens the file again starts there.
void StoreCaretInHistory(EditorInstance* instance);
// The caret to the place the file history keeps for the document, when its file type
// saves the last position.
void RestoreCaretFromHistoryOf(EditorInstance* instance);
void SetDefaultEncoding(EditorInstance* instance);
void UpdateEncodingFlags(EditorInstance* instance, int oldKind, int newKind, int applyBomDefault);
bool HasInvalidFileNameChars(const char* path);
bool IsNulDeviceName(const char* path);

// --- saving ---------------------------------------------------------------------------------
// kind: the command that saves: CMD_SAVE_AS, CMD_SAVE (overwrite), CMD_APPEND_SAVE or
// CMD_SAVE_LF_ONLY. True when saved.
bool SaveCommand(EditorInstance* instance, int kind);
bool SaveDocument(EditorInstance* instance, int kind, int automatic);
// Save As to a name already chosen (a dialog's or a macro's); encode 0 keeps the
// document's encoding. The old name comes back when the save fails.
bool SaveDocumentAs(EditorInstance* instance, const char* name, uint8_t encode);
// After a fault of the program, on the window's own thread, before the process ends: the
// user is warned and offered Save As under a name that asks for a new one. Timers stay
// blocked from here on; the undo buffer is given back first to win memory.
void EmergencySaveAfterCrash(EditorInstance* instance);
// The document written, in its encoding, to a new file of the temporary folder whose name
// goes into path (MAX_PATH bytes); the document and its file are not touched. 1 written.
int WriteDocumentCopy(EditorInstance* instance, char* path);
// Command 7: the whole document appended to the end of another file (an end-of-file mark
// 0x1A there is written over), the file named in the save dialog, or by a macro (name
// given, encode 0 keeps the dialog context's encoding). The document itself is not saved.
void AppendSaveCommand(EditorInstance* instance, const char* name, uint8_t encode);

// --- automatic saving -----------------------------------------------------------------------
// Every "AutoSaveUpdates" edits the window asks (ProgramHost::autoSave): the automatic save
// is requested, and runs once the window has been left alone for "AutoSaveTime" seconds
// (timer 4), or at once without a time.
void ScheduleAutoSave(EditorInstance* instance);
// The automatic save itself: the file (left looking modified unless "ClearUpdates"), or
// with "TempAutoSave" a copy of it elsewhere. True when something was written.
bool AutoSaveNow(EditorInstance* instance);
// Timer 4's message: the automatic save when one was requested.
bool AutoSaveMessage(EditorInstance* instance);

// --- closing --------------------------------------------------------------------------------
// IDYES, IDNO or IDCANCEL: the name (or "(untitled)") and " was changed. Save changes ?".
int QuerySaveChanges(EditorInstance* instance);
bool QueryCloseDocument(EditorInstance* instance, int exitAllRule, int skipWindowChecks);
bool CloseDocument(EditorInstance* instance, int exitAllRule, int endWindow, int skipWindowChecks);
bool CloseEditorWindow(EditorInstance* instance, int exitAllRule);
void ClearDocumentView(EditorInstance* instance, int keepEncoding);
void ResetDocument(EditorInstance* instance);
int QuitWithoutSaving(EditorInstance* instance, int noQuestion);
bool CloseAndNewDocument(EditorInstance* instance);
// ... and has no name.
bool IsEmptyUntitled(EditorInstance* instance);

// --- event macros --------------------------------------------------------------------------
enum DocumentEventKind { DOCUMENT_EVENT_SAVE = 3, DOCUMENT_EVENT_CLOSE = 7 };
// Runs the window's event macro of the kind with its first value; *answer gets what the
// macro notified (0 when none ran). 1 when it ran.
int RunDocumentEventMacro(EditorInstance* instance, int kind, int value, int* answer);

// --- exit all and save all ------------------------------------------------------------------
void StartExitAllRelay(EditorInstance* instance, uint16_t command);
void ExitAllWindows(EditorInstance* instance, uint16_t continuation);
// Command 343: this window closes (asking as any close does) and, when it did, passes the
// command on to the next window: of a running relay's list, else the next editor window
// below this one. So the command closes window after window until one refuses.
void CloseAndPassOnExit(EditorInstance* instance);

// --- outside changes, renaming, encodings, drops --------------------------------------------
int CheckFileChangedOutside(EditorInstance* instance, int beforeSave);
void RenameCommand(EditorInstance* instance);
bool RenameDocumentFile(EditorInstance* instance, const char* newName, int renameRealFile, int fromSaveDialog);
// noQuestion: keepText chooses instead of the "Encoding changed" dialog.
void ReloadWithEncoding(EditorInstance* instance, uint16_t command, int noQuestion, int keepText);
// finish: the handle is the window's (WM_DROPFILES) and is released here; an OLE drop's
// belongs to its medium.
void DropFiles(EditorInstance* instance, HDROP drop, int finish = 1);
// Text dropped at the caret (internal text of bytes), or, with null text, the window's own
// selection moved there (copied when copy is set). allowUrl: the text is a web address,
// which the network add-in opens when it is used; otherwise it is inserted as text.
void DropText(EditorInstance* instance, const char* text, uint32_t bytes, int copy, int allowUrl);
void DropFilesFromMapping(EditorInstance* instance, HANDLE mapping);
// The dropped names in order; replace: the first replaces the document.
void OpenDroppedNames(EditorInstance* instance, const char* const* names, int count, int replace, int fromFrame);
