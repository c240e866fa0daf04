// The binder of a window's parts. Every part below the window (text store, view, caret,
// editing, clipboard, file insert and dialogs, drops, settings, search, grep, tag jump,
// lists, program runs, macros) reaches its window through one host record of values and
// callbacks; this module fills them all with the window's own services. What a part needs
// of the program proper (the document's life, the resident process, other processes) the
// callbacks ask through instance->program (shell/ProgramHost.h), never by name.
//
//   record             | kept in the instance               | filled
//   -------------------+------------------------------------+---------------------------------
//   SettingsHost       | config.host                        | BindWindowParts
//   ViewDrawHost       | viewHost                           | BindWindowParts
//   TextHost           | textHost                           | BindWindowParts (limits: OpenWindowView)
//   CaretHost          | caretHost (+ caretFixup)           | BindWindowParts
//   EditHost           | editHost                           | BindWindowParts
//   ClipHost           | clipHost                           | BindWindowParts
//   InsertFileHost     | insertFileHost (+ insertFileOwner) | BindWindowParts
//   FileDialogHost     | fileDialogHost (+ histories)       | BindWindowParts
//   DropHost           | drop.host                          | BindWindowParts, again by ApplyDropMode
//   SearchHost         | searchHost                         | WindowSearch, once (first use)
//   GrepHost           | grepHost                           | WindowGrep, once (first use)
//   TAGJUMP_HOST       | tagJumpHost                        | WindowTagJump, once (first use)
//   ListHost           | listHost                           | WindowListHost, once (first use)
//   RunHost            | run (with its state)               | WindowRunState (values: every run)
//   MacroHost          | macroHost                          | WindowMacroRun, once (first use)
//
// The records made on first use are heap blocks freed with the window (FreeWindowParts).
// Values such as the frame, the text window and the shared blocks come into being after
// the instance, so the records made once read them through calls; the records that still
// carry values are filled again where noted. A slot left
// null falls back to what its record's comment says; app/tests/HostLedgerTest.cpp names
// every slot the program leaves null, and why.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/EditorInstance.h"

struct CaretHost;
struct ClipHost;
struct DropHost;
struct EditHost;
struct GrepHost;
struct InsertFileHost;
struct ListHost;
struct MacroHost;
struct MarkHost;
struct MacroGrepRequest;
struct RunHost;
struct RunState;
struct SearchHost;
struct SettingsHost;
struct TextHost;
struct ViewDrawHost;
struct EditorCommandLine;
struct SEARCH_STATE;
struct GREP_STATE;
struct TAGJUMP_HOST;

// --- binding ----------------------------------------------------------------------------------

// Binds every part the instance holds by value: each host record filled, the view, caret
// and edit engine bound to the instance's fonts, document and undo ring (no undo block yet,
// no text window). Called once, when the instance is made (after its owners and fonts are
// set); nothing is drawn or created.
void BindWindowParts(EditorInstance* instance);
// The records made on first use (search, grep, tag jump, lists, runs), at the window's end.
void FreeWindowParts(EditorInstance* instance);

// One record each, from what the instance has now.
void FillSettingsHost(EditorInstance* instance, SettingsHost* host);
void FillViewDrawHost(EditorInstance* instance, ViewDrawHost* host);
void FillTextHost(EditorInstance* instance, TextHost* host);
// The frame, the window's beep and boxes, the selection and its kind, a running macro,
// overwrite mode and a load in progress, the status bar and outline that follow the caret,
// the colour at a position, the search state, the last-edit mark, range edit and line numbers.
void FillCaretHost(EditorInstance* instance, CaretHost* host);
// The window's beep and boxes, the modified flag's display, the scroll ranges after an edit
// (deferred to the end of the command), the undo items of the menu bar, the clipboard copy
// of Cut, the automatic save's count of edits.
void FillEditHost(EditorInstance* instance, EditHost* host);
// The window opens the clipboard; the resident process's window and its history switch
// come from the shared settings; out-of-memory reports go through the window's box.
void FillClipHost(EditorInstance* instance, ClipHost* host);
// The load settings and file-manager owner of the window's live settings; the open dialog
// asks for the file.
void FillInsertFileHost(EditorInstance* instance, InsertFileHost* host);
// The file dialogs' host and the shared histories as the history combo boxes reach them
// (instance->histories), from the frame, the text window and the shared blocks of now.
void FillFileDialogHost(EditorInstance* instance, FileDialogHost* host);
void FillDropHost(EditorInstance* instance, DropHost* host);
// Search, grep and tag jump read the settings and shared fields of now as well.
void FillSearchHost(EditorInstance* instance, SearchHost* host);
// The settings the search reads, taken again from the window's settings record.
void RenewSearchSettings(EditorInstance* instance, SearchHost* host);
void FillGrepHost(EditorInstance* instance, GrepHost* host);
// The values a grep starts with (the settings, the window's current folder), taken again.
void RenewGrepStart(EditorInstance* instance, GrepHost* host);
void FillListHost(EditorInstance* instance, ListHost* host);
void FillRunHost(EditorInstance* instance, RunHost* host);
// Its windows, the shared blocks, the command-context bytes of instance->macroRun, the
// program folder, boxes and beep, the caret and rows of the view, the live settings, the
// documents' names, the search, the text and the window routines; the code pages and
// folder settings stay as they are.
void FillMacroHost(EditorInstance* instance, MacroHost* host);

// --- editing ------------------------------------------------------------------------------------

// The undo ring of the size the settings ask for; 1, or 0 when the block could not be had
// (the window then edits without undo).
int OpenWindowUndo(EditorInstance* instance);
void CloseWindowUndo(EditorInstance* instance);
// The engine's copy of a running macro, brought up to date before an edit.
void SyncEditState(EditorInstance* instance);
// The document's modified state, set by the window (opened, saved, reloaded, renamed):
// the edit part and the undo history's saved point agree, so the next edit marks the
// document modified again; the window table and the title follow.
void SetWindowModified(EditorInstance* instance, int modified);
// The engine for an edit from the window, brought up to date; null while its document has
// no rows (before the text window made them, and in the resident process).
EditState* EditingPart(EditorInstance* instance);
// What an edit left for the end of the command: the scroll ranges and the widest line.
void FinishEditRelayout(EditorInstance* instance);

// --- drops --------------------------------------------------------------------------------------

// on: the frame takes drops the way the environment's drop option asks (the OLE drop
// target, else plain file drops); off: it takes none (the window goes away, or a drag
// of its own document runs).
void ApplyDropMode(EditorInstance* instance, int on);
// OLE is set up after the first window stands: a frame that took plain file drops for
// want of it gets its OLE drop target now when the option asks for one.
void ApplyDropModeOnceOleStands(EditorInstance* instance);

// --- file dialogs -------------------------------------------------------------------------------

// The open (FDMODE_OPEN), insert, close-and-open, save-as and append-save commands: the
// dialog the setting "OpenDlg" chooses; 1 chosen (instance->fileDialog holds the path or
// list and the options), 2 cancelled or failed.
int RunWindowFileDialog(EditorInstance* instance, int mode);
// A plain pick-one-file dialog for the window (settings, macro, bookmark files ...): out
// of 1040 bytes gets the full path; 1 when chosen, else 0.
int ChooseWindowFileDialog(EditorInstance* instance, const char* filterPatterns, char* out, int save,
                           const char* defaultExt, const char* title, HWND owner);
// FTP Open and the web page's open: the network add-in's address dialog, and the address
// it answers opened by the window's open routine. 1 when an address was opened.
int OpenWindowNetworkAddress(EditorInstance* instance, int ftp);

// --- search, grep and tag jump ------------------------------------------------------------------

// The window's search state, made on first use and its host filled again on every call
// (the document and windows may have changed since); null when memory ran out.
SEARCH_STATE* WindowSearch(EditorInstance* instance);
// The window's grep state over its search state, likewise.
GREP_STATE* WindowGrep(EditorInstance* instance);
// The window's tag-jump host, filled again on every call; null when memory ran out.
TAGJUMP_HOST* WindowTagJump(EditorInstance* instance);
// A grep given by the "/g" options of a command line: the options and texts stored where
// the grep reads them, then the grep runs into this window (or its dialog opens). 1 when
// it ran. A grep-replace ("p") runs with the shared current replace text.
int RunGrepCommandLine(EditorInstance* instance, const EditorCommandLine* options);
// The same for a command line's text (a grep another window handed over), never as a
// grep-replace.
int RunGrepCommandText(EditorInstance* instance, const char* text);
// The start's grep is kept until the window stands, then run by RunStartupGrep (0 when
// none was kept).
void KeepStartupGrep(EditorInstance* instance, const EditorCommandLine* options);
int RunStartupGrep(EditorInstance* instance);
// What the find, replace and list dialogs share: the window's key names behind the
// dialog's search buttons, and the editor's help at a context id.
void ShowWindowSearchKeys(EditorInstance* instance, HWND dialog);
void ShowEditorHelpAt(EditorInstance* instance, int context);

// --- lists --------------------------------------------------------------------------------------

// The window's list host, made on first use and filled again on every call; null when
// memory ran out.
ListHost* WindowListHost(EditorInstance* instance);
// The window's side of the editors' marks, filled again on every call; null when memory ran
// out or the window has no shared table. Freed with the window's parts.
MarkHost* WindowMarkHost(EditorInstance* instance);
void FreeWindowMarkHost(EditorInstance* instance);

// --- program runs -------------------------------------------------------------------------------

// The window's run state with its host; null when it cannot be allocated (reported).
RunState* WindowRunState(EditorInstance* instance);
// A window started with "/O" runs the request of its command line into its own document.
void KeepStartupRun(EditorInstance* instance, const EditorCommandLine* options);
void RunStartupRequest(EditorInstance* instance);
// An editor started at the end of a pipe reads what comes through it into its document
// (RunStartupRequest does, once per process).
bool StartupInputIsPipe(EditorInstance* instance);
// Execute program (the dialog, then the run it asks for); 1 when the command is that one.
int RunProgramCommand(EditorInstance* instance, uint16_t command);
