// The whole state of one editor window. One static instance per editor process
// (g_pInstance; the resident process uses it too) and one heap instance per
// common-frame thread. EditPart, MacroRunState and SharedMemPart begin with `owner`, a
// pointer back to the instance; the other parts (view, caret, text store, editing) do not,
// and reach the rest of the window only through their host records.
// Nothing here is locked: an instance is used only by the thread that made its windows.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/CommandLine.h"
#include "shell/DocumentPart.h"
#include "shell/DockBars.h"
#include "shell/MenuState.h"
#include "shell/SharedMemLink.h"
#include "shell/ViewFontKey.h"
#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "files/DragDrop.h"
#include "files/FileDialog.h"
#include "files/HistoryCombo.h"
#include "edit/Caret.h"
#include "edit/CaretFixup.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "edit/InsertFile.h"
#include "text/TextIo.h"
#include "text/Flow.h"
#include "text/TextHost.h"
#include "text/TextStore.h"
#include "shell/ClientPart.h"
#include "shell/MouseState.h"
#include "shell/PaneHostRecord.h"
#include "shell/BarParts.h"
#include "shell/TabParts.h"
#include "shell/ImeState.h"
#include "edit/Completion.h"

struct EditorInstance;
struct TextLoad;
struct StartDocumentLoad;
struct MACRO_RUN_STATE;
struct ColorView;
struct MacroHost;
struct SEARCH_STATE;
struct SearchHost;
struct GREP_STATE;
struct GrepHost;
struct TAGJUMP_HOST;
struct RunHost;
struct RunState;
struct RUN_REQUEST;
struct ListHost;
struct MarkHost;
struct OUTLINE_PANE;
struct SettingsContext;

// Editing state: the document's path and kind. Its flags docKind (1 new untitled, 0
// opened from a file, 2 grep results, 3 run result, 4 a URL), readOnly and modified (the
// document differs from its file) are the edit engine's too: it reads and sets them here
// (EditState::doc), so nobody copies them.
struct EditPart : EditDocumentFlags {
  EditorInstance* owner;
  char docPath[1040];
  char fileTypeExt[260];
  uint8_t encodeByte;  // encoding kind in bits 0-5 (26 binary), line ends in bits 6-7: 0xC0 CR+LF, 0x40 LF, 0x80 CR
  uint8_t bom;         // the document has (or gets) a byte-order mark
  uint8_t selection;   // 0 none, 1 a stream selection, 2 a box selection
};

// The macro arguments of the command line ("/a"), at most 31, and what the window's
// shell code reads of a running macro.
struct MacroRunState {
  EditorInstance* owner;
  int32_t argCount;
  char* args[32];
  uint8_t noMessages;     // the window shows no message boxes at all
  uint8_t running;        // a macro runs in this window
  uint8_t errorsOff;      // ... with its error messages switched off
  uint8_t runningHere;    // a macro is being run from this window
  uint8_t noStop;         // ... and may not be stopped
  uint8_t boxShown;       // a box with buttons was shown while it ran
  uint8_t stopRequest;    // the user asked to stop it
  uint8_t modal;          // it waits for the user in a message loop of its own
  uint8_t inCommand;      // the macro is sending a command to this window
  uint8_t titleShown;     // the frame's title is a macro's text: 1 for its run, 2 kept after it
  // A macro's text for the headline bar (0) and for the window's tab (1), "" none; kept:
  // it stays after the run ends.
  char placeText[2][260];
  uint8_t placeKept[2];
  HWND activeWindow;      // the window that loop keeps active
  HWND focusWindow;       // and the one it keeps focused
  int32_t lastResult;     // the window's last-command result; -3: the user stopped the macro
};

// What the command dispatcher and the keyboard keep of the window between two commands.
struct CommandInputState {
  uint8_t relayoutPending;     // an edit asked for the scroll ranges and the widest line again
  uint8_t keyboardSelection;   // the selection was begun from the keyboard (Begin selection, box)
  uint8_t wordOperation;       // set around the word commands (the word scan reads it)
  int32_t dispatchDepth;       // ExecuteCommand calls running (a handler may run a modal loop)
  int32_t reconvertAnchor;     // -1: none ("Reconvert" keeps it from one command to the next)
  int32_t capsLockRow;         // -1: none ("resume CapsLock forgot")
  int32_t typedWordRow, typedWordColumn;  // where the current run of typed word characters began, -1 none
  // What the last command's families answered (CommandAnswer): done, refused now (by the
  // gate or a family), or taken by no family of its rows.
  int8_t lastAnswer;
};

struct SharedMemPart {
  EditorInstance* owner;
  SharedMemLink link;
};

struct ProgramHost;

struct EditorInstance {
  EditorInstance* owner;
  // The program above the windows (shell/ProgramHost.h): what the window library calls up to.
  // Every host record below is filled by the window layer's binder (window/WindowParts.h).
  const ProgramHost* program;
  // The settings dialogs above the windows (shell/SettingsDoor.h), filled by the settings
  // layer and given to the instance by the program.
  const struct SettingsDoor* settingsDoor;
  HWND hwndFrame;      // this instance's "Tarnwick32Class" frame (the resident window in the resident process)
  HWND hwndTop;        // its own frame, or the common frame of its tab group
  HWND hwndClient;     // the "TW32CLIENT" text window
  HWND tooltips[2];    // mouse messages are relayed to these
  HMENU hMenu;
  HANDLE hLoadEvent;   // auto-reset; set by the file reader when decoded text waits
  StartDocumentLoad* pStartLoad;  // the reader and records of the start's document while it loads
  TextLoad* pLoad;     // the document's load while one runs (the window's open code sets it), else null
  uint8_t fResident;   // no editor window of its own: the resident process or a common frame
  uint8_t fNoTray;
  uint8_t fCommonFrame;
  uint8_t fQuitPosted;
  HWND hwndNotifyFrame;
  HANDLE hStartMutex;  // "TarnwickBeginV300" while start-up holds it
  int32_t nTabGroup;   // 0-63, -1 none, -2 a new group is wanted
  HCURSOR cursors[3];  // wait, arrow, I-beam
  int32_t nShowCmd;    // show command for later windows (5 at start)
  int32_t nWindowMode; // 0 normal, 1 hidden, 3 started minimised
  int32_t fStandby;
  int32_t fTabStart;
  int32_t nTabStartMode;
  int32_t fHoldStartSignal;
  char* pszStartupMacro;   // 1040 bytes, heap
  int32_t fStartupMacroFlag;
  int32_t fHandedOver;     // the start went to another window; the start event is not signalled here
  uint8_t deferredReadOnly, deferredBrowse, deferredWebMode, deferredEncoding, deferredOpenAsNew;
  int32_t deferredArgCount;
  char* deferredArgs[32];
  uint8_t fInMessageBox;
  uint8_t fDoubleStart;
  uint8_t fPlacementGiven[2];
  int32_t fNoToolbar;
  int32_t fNoFuncKeyBar;
  void* timerObjects[8];
  int32_t timerValues[8];

  // Placement asked for on the command line ("/#" point, "/(" rectangle, "/!" letters m or n).
  uint8_t optionPointGiven, optionRectGiven, optionPlacementMark;
  int32_t optionPointX, optionPointY;
  int32_t optionRect[4];        // x, y, cx, cy relative to the monitor's work area
  uint8_t fPositionSet, fSizeSet;  // the window's place and size were set explicitly
  char currentDirectory[1040];  // the window's remembered current directory
  uint8_t allHighBytesLead;     // set by the display code: every byte above 128 counts as a lead byte
  uint8_t fClosing;             // the window is being closed
  uint8_t fRedrawFrozen;        // painting is held back while a macro holds the screen
  uint8_t fBeepOff;             // the window's error beep is off
  uint8_t fCursorHidden;        // typing hid the mouse cursor
  int32_t nPendingBeeps;
  int32_t nOverwriteMode;       // this window's own overwrite mode ("InputMode" on)
  uint8_t fGrepConfirmForce;    // the grep run's letter p: Force asks first
  struct {
    const char* caption;        // null: "Error"
    const char* text;
    int32_t iconKind;           // 16 stop, 32 question, other information (and the beep)
    int32_t topmost;
  } messageDialog;              // parameters of the grep error dialog while it runs
  HFONT hDialogFont;            // shared by the window's dialogs (DialogFont.h), null when none
  int32_t nDialogFontRefs;

  CFontSet fontSet;            // the window's fonts; bound to the live settings by InitAppObject
  ViewDrawState view;          // the window's drawing state (draw/ViewDrawState.h), bound by InitAppObject
  ViewDrawHost viewHost;       // what the view asks of this window (window/WindowView.cpp)
  TextView caret;              // the text window's caret, bound with the view (window/WindowPartsCaret.cpp)
  CaretHost caretHost;         // what the caret asks of this window
  TextHost textHost;           // what the document's text store asks of this window, widths included
  FlowRules flowRules;         // what re-wrapping reads: the font facts kept by WindowView; the
                               // line-break rules stay off until the window's set-up fills them
  ViewFontKey viewFontKey;     // the font values of the configuration last read (WindowView)

  DockBarList dock;            // the pane hosts docked to the frame's sides (shell/DockBars.h)
  TextDocument doc;            // the window's document: its page store and text record
  ColorView* colorView;        // the document's colouring state, made with the text window
  ClientPart client;           // the state of the window procedures (shell/ClientPart.h)
  MACRO_RUN_STATE* macroRunState;  // made on the first macro of the window (window/WindowMacro.h)
  MacroHost* macroHost;

  EditPart edit;
  FileDialogContext fileDialog;   // the file dialogs' request and results (files/FileDialog.h)
  FileDialogHost fileDialogHost;  // what they need of this window, filled by FillFileDialogHost
  HistoryAccess histories;        // the shared histories as the history combo boxes reach them
  SettingsPart config;         // the live settings record and its snapshot
  MacroRunState macroRun;
  SharedMemPart shared;
  MenuPart menus;              // the menu bar's positions and the state of tracked menus
  BatchPrintState* printBatch;
  // Printing (print/PrintCommands.h): the printer the window printed on last (empty: the
  // default printer), the batch run of command 199 (its dialogs confirm themselves), the
  // preview component's dialog running (it is then the print service's client), the last
  // print result, and the print service's object with the block handle it was made with
  // (kept for code 4 until closed).
  struct {
    char printerName[128];
    uint8_t batch;
    uint8_t startPending;       // the "/p" start prints once the document has loaded
    uint8_t previewRunning;
    int32_t lastResult;
    struct PrintServiceObject* service;
    HANDLE serviceBlock;
  } printing;

  // Changing the document from the window: the edit engine and its undo history bound to
  // the document, caret and view, what they ask of the window (window/WindowPartsEdit.cpp), the
  // clipboard's and the file insert's hosts (window/WindowPartsClip.cpp), and what the
  // dispatcher and the keyboard keep between two commands (window/Dispatch.h).
  EditState editing;
  UndoState undo;
  EditHost editHost;
  ClipHost clipHost;
  InsertFileHost insertFileHost;
  TextIoSettings insertFileSettings;
  FileManOwner insertFileOwner;
  CommandInputState input;
  // Mouse input, the editor timers and the line commands: drag state, live timers, and
  // the drag's selection anchors (shell/MouseState.h).
  MouseInputState mouse;
  // The view's geometry on the window's side (window/DispatchGeometry.cpp): a drag on
  // the ruler and the tab-stop switches of the window.
  struct {
    int32_t dragKind;           // 0 none, 6 a tab stop or the form line, 7 TSV columns selected, 8 moved
    int32_t dragIndex;          // the stop dragged, -1 the form line; 7: the first column; 8: the target
    int32_t dragX;              // client x of the inverted drag line
    uint8_t dragLineShown;
    uint8_t tabStopLines;       // the tab-stop lines are shown
    uint8_t tabSettingsChanged; // the window's tab settings differ from its configuration
    HWND sizeBox;               // the box between the two scroll bars, or null
    int32_t sizeBoxKind;        // 0 a scroll-bar size box, 1 a static (the status bar has the grip)
  } geometry;
  // The document's life in the window: the open request, file times, the close and the
  // part-of-file state (app/Document.h).
  DocumentPart document;
  // The window's search, grep and tag jump with the hosts that bind them to this window,
  // made on the first command that needs them (window/WindowParts.h), freed with the window.
  SEARCH_STATE* search;
  SearchHost* searchHost;
  GREP_STATE* grep;
  GrepHost* grepHost;
  TAGJUMP_HOST* tagJumpHost;
  ListHost* listHost;          // what the function list and its steps ask of the window (window/WindowParts.h)
  MarkHost* markHost;          // what the marks ask of the window (window/WindowParts.h)
  OUTLINE_PANE* outlinePane;   // the outline pane beside the text (outline/OutlinePane.h); made on first use
  char tagJumpFolder[1040];    // the folder the tag jump keeps for the window
  EditorCommandLine* startupGrep;  // the start's "/g" grep until the window runs it

  // Program runs of the window (window/WindowParts.h): the run state with its host, made on
  // the first run, and the "/O" request of the start until the window runs it.
  RunState* run;
  RUN_REQUEST* startupRun;
  // Keys and links (window/KeyboardInput.cpp, window/PopupLinks.cpp): the macro mode in
  // which keys may only move the caret, the Esc prefix of Menu8 while it waits for its
  // key (timer 5), and where the last plain click placed the caret: a double or triple
  // click on a link looks there, as the first click already moved the caret.
  struct {
    uint8_t macroCaretOnly;
    uint8_t escPrefixPending;
    uint8_t escPrefixImeOpen;   // the input method was open when the prefix closed it
    uint8_t clickValid;
    uint32_t clickRow;
    int32_t clickColumn;
  } keys;
  // The drawing of the text window (window/TextPaint.h): the off-screen image WM_PAINT
  // copies while a long run keeps the screen still.
  ViewSnapshot viewSnapshot;
  // Drag and drop of the window (window/WindowPartsDrop.cpp): what the drop target asks of the
  // window, and the drag state it reads and writes.
  struct {
    DropHost host;
    int32_t trackingMode;       // 4 while the caret follows a drag over the text
    int32_t ownDrag;            // 1 while the window drags its own selection, 2 after it moved it
    int32_t draggedAway;
    int32_t watchCountdown;
    uint8_t refuseDrops;        // a tab's host frame takes the drops
    uint8_t oleTarget;          // the OLE drop target is registered on the frame
  } drop;
  // The input method's open state of the text window while a file dialog runs
  // (window/WindowPartsFileDialog.cpp).
  struct {
    int32_t open;
    uint8_t saved;
  } dialogIme;
  // The window's own small services (window/WindowServices.h, window/ImeText.h): the open
  // About box, and where the input method's last reconversion record began.
  HWND aboutBox;
  uint32_t reconvertStartRow;
  int32_t reconvertStartColumn;

  // What the bars call in the window (bars/BarHost.h), bound when the instance is made.
  const struct BarHost* bars;
  // What the feature windows call in the window: word completion (completion/CompletionHost.h),
  // the outline pane (outline/OutlineHost.h), the colour markers (markers/MarkerHost.h), the
  // file compare and the window pick (compare/CompareHost.h), the web page view
  // (webpage/WebPageHost.h) and printing (print/PrintWindowHost.h); and the window's command
  // table, which the dispatcher reads (window/CommandRow.h). All bound with `bars`
  // (window/WindowRooms.h); every slot takes the instance, so one record serves every window.
  const struct CompletionHost* completionHost;
  const struct OutlineHost* outlineHost;
  const struct MarkerHost* markerHost;
  const struct CompareHost* compareHost;
  const struct WebPageHost* webPageHost;
  const struct PrintWindowHost* printHost;
  const struct CommandRowTable* commands;
  // The toolbar: its set, bars, pictures and search box (bars/Toolbar.h); made by the
  // frame's creation, null in windows without one.
  struct ToolbarState* toolbar;

  // The bars around the text and the second view of the document: the status bar, the
  // function-key bar, the split pane's picture and the headline bar
  // (bars/StatusBar.h, FunctionKeyBar.h, SplitWindow.h, HeadlineBar.h).
  StatusBarState statusBar;
  FuncKeyBar funcKeys;
  SplitPane splitPane;
  HWND headlineBar;
  HFONT headlineFont;          // the headline bar's font, made with the bar, deleted with it (null: none yet)
  uint8_t headlineMarkersOn;   // the bar shows the found-string markings (a marking turns it on)
  // The start's "/j" jump (a tag jump's new editor asks for its line so), kept until the
  // window stands and handed to it as a go-to-line message.
  int32_t startJumpLine;       // 0 none, -1 the end of the document
  int32_t startJumpColumn;     // the byte column, or minus the display column
  // The window core's small commands: the byte column where typing began when Caps Lock
  // was switched on (its row is input.capsLockRow).
  int32_t capsLockColumn;

  // The macro file statements' open request (macro/MacroHost.h), made with the window's
  // macro host and kept with it: the host is filled again before every run.
  struct MacroOpenRequest* macroOpenRequest;

  // The document's file-type configuration (window/WindowPartsSettings.cpp, DocumentConfig.cpp):
  // the extension the settings part is answered with, and the name of the configuration
  // the document was last given ("" for the default one).
  char settingsExtension[260];
  char documentConfigName[256];

  // The frame's size limits and the small windows beside the scroll bars
  // (window/ViewScrolling.cpp): the frame was given its min/max values, it stands super-
  // maximised, a shrink to the wrap column is under way, the headline bar's toggle
  // button above the vertical bar; in full screen how far the client area reaches past
  // the monitor's bottom edge (plus 1; 0 outside full screen) and how much of that the
  // bars below the text still fill.
  struct {
    uint8_t minMaxGiven;
    uint8_t superMaximised;
    uint8_t shrinking;
    HWND toggleButton;
    int fullScreenBelow;
    int fullScreenHidden;
  } frameLimits;
  // The lists (window/WindowPartsLists.cpp): the text window's top row that the binary view's
  // click keeps while it moves the caret.
  uint32_t listSavedTopRow;
  // The find (0) and replace (1) dialogs' last state of "Limit selected area", which the
  // "Memory" limit mode opens them with (window/WindowPartsSearchDialog.cpp).
  uint8_t searchLimitRemembered[2];
  // The divided view of the text window: its halves, the frozen half's picture and the
  // divider's drag (bars/SplitWindow.h).
  DividedView dividedView;
  // Where the status bar's interrupted character count goes on (bars/CharCount.h).
  CharCountResume charCountResume;
  // Range edit (window/RangeEdit.h): the rows that may be shown and edited. The caret
  // host points at it, so caret moves stay inside and edits move its last row with the
  // text; client.rangeFirstRow/rangeLastRow and the colouring's copy follow it.
  CaretEditableRange rangeEditRows;
  // The stored rows that follow edits (edit/CaretFixup.h): the caret host points at the
  // targets, the editing code writes each edit's start into the record.
  EditRangeRecord editRangeRecord;
  CaretFixupTargets caretFixup;
  // Set while this process hands its windows over to another one: no window closes then.
  uint8_t handingOver;
  // Load mode of the window's grep (window/WindowPartsGrepLoad.cpp): while active the target files
  // load one after another as the document, the title stays as it was, the document is
  // labelled "processing" and the frame is disabled; while a file loads it loads whole,
  // without questions (the grep judges decode errors itself).
  // Also: a grep runs in the window (a macro handed over meanwhile waits), and the grep
  // started a new editor for its results (a macro grep statement follows it there).
  struct {
    uint8_t active;
    uint8_t loadingFile;
    uint8_t frameWasEnabled;
    uint8_t running;
    uint8_t startedEditor;
    uint32_t savedTopRow;      // the top row the results keep while they go in below it
  } grepLoad;
  // Tab mode (shell/TabParts.h): the tab bar and the window's two shapes.
  TabBarState tabBar;
  TabModeState tabs;
  // The explorer and output pane hosts of the frame (bars/PaneHostWindow.h).
  PaneHost paneHosts[PANE_KINDS];
  // The file compare between two editor windows (compare/FileCompare.h). The frame of the
  // other window stays known after a compare for the walk over its results; an attach
  // another window made is remembered until that window's posted start arrives.
  struct {
    uint8_t running;        // this window drives a compare (from its mapping to its end)
    uint8_t colourful;      // ... a colourful one
    uint8_t serving;        // this window serves another window's compare
    uint8_t displayOn;      // the headline bar shows the compare section
    HWND partner;           // the other window's frame, null when none
    HWND attachedBy;        // the frame whose attach this window accepted, until it starts
    DWORD attachTick;
  } compare;
  // The desktop file a start's "/e:" option names, until the window opens it (heap, or null).
  char* startDesktopPath;
  // The settings dialogs' part of the window (dialogs/SettingsContext.h): made on first
  // use by a settings dialog, freed with the instance.
  SettingsContext* settingsContext;
  // The web page of the window (webpage/WebPage.h): it is shown as a page, not as its
  // source; the page's title; the addresses the window visited, made on the first one.
  struct {
    uint8_t view;
    char title[253];
    struct PageHistory* history;
    struct NetExClient* netEx;   // the network add-in's client while its bars stand (webpage/WebPage.h)
  } web;
  // Word completion and the input method (completion/Completion.h, window/Ime.h): the text
  // window's completion context, the context the frame's completion messages serve (a
  // dialog's box, or null for the text window's), the window's handle of the shared
  // dictionary section, and the input method's state.
  CompletionContext completion;
  CompletionContext* activeCompletion;
  HANDLE sharedDictionary;
  ImeState ime;
};

extern EditorInstance* g_pInstance;
