// The part of an editor window's instance that the frame and text window procedures and
// the command dispatcher keep: the flags that decide how a message is taken, the
// geometry state of the layout, and what one message leaves for a later one.
//
// Data handed from one message to a later one never travels as a pointer in the message:
// it stays here, and the later message carries only a ticket that must match (a message
// of the same number from anyone else finds no matching ticket and does nothing).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct ClientAcc;
struct ICONREQUEST;

// A caret request that arrived while the document was still loading; only the last one
// is kept and replayed when loading ends.
struct PendingPosition {
  int32_t loading;   // a request waits
  int32_t replay;    // it is being replayed
  int32_t message;   // WMX_GOTO_LINE or WMX_GOTO_POS
  int64_t wParam;
  int64_t lParam;
};

// A block of data kept until a message posted to this window takes it.
struct HeldBlock {
  void* data;        // checked allocator, null when none
  uint32_t bytes;
  uint32_t ticket;   // the value the posted message carries
  LPARAM argument;   // the lParam that came with the block
};

struct ClientPart {
  EditorInstance* owner;

  // --- both procedures --------------------------------------------------------------
  int32_t inactive;          // standby wait, or the text window has been destroyed
  uint8_t printHold;         // 1 the print service prints through the window, 2 a colouring box is up
  uint8_t ddeBusy;           // a macro's DDE conversation runs
  uint8_t paintHoldMode;     // 1, 2: painting held back
  uint8_t modalSearch;       // the search dialog holds the window modal
  HWND modalSearchDialog;
  HWND modalSearchFocus;     // the dialog's control that gets the focus back
  uint8_t searchMayKeepActivation;  // the dialog allows the frame to stay active
  // The dispatcher's depth when the dialog's loop began (inside the command that opened
  // it): a command one level deeper came in through that loop's messages.
  int32_t searchLoopDepth;
  uint8_t closeDuringRun;    // a close was refused while a replace all ran: the run stops at its next look

  // --- text window ----------------------------------------------------------------
  HWND ignoredCommandSource; // WM_COMMAND with this lParam is dropped
  PendingPosition pending;
  ClientAcc* acc;            // made on the first WM_GETOBJECT
  int32_t activationGuard;
  int32_t focus;             // the text window has the keyboard focus
  DWORD locatorSince;        // the tick the locator caret was shown at (blinks posted before it do not end it)
  int32_t refocus;           // a click on the inactive window asked for the focus
  DWORD activatedAt;         // the tick the frame last became active
  uint8_t captureState;      // 3 right button on the selection, 4 right-button drag
  int32_t mouseMode;
  int32_t hoverState;        // 1 while the status bar shows a hover text
  POINT hoverPoint;          // row and column of the hover text's position
  uint8_t linkClick;
  uint8_t doubleClick;
  uint32_t doubleClickTick;
  uint8_t contextMenu;       // a context menu runs from the right button
  int32_t hiddenState;       // 0 visible, 1 started hidden, 2 kept out, 3 minimised out of its group
  int32_t rememberedTabPlace;
  HICON icons[2];            // large and small document icons
  uint8_t noRestore;         // WM_QUERYOPEN is refused
  uint8_t imeComposing;
  uint8_t imeReconvert;
  uint8_t imeReadLock;
  int32_t imeStateWord;
  HKL keyboardLayout;
  UINT keyboardCodePage;
  uint8_t linkscoutLoaded;
  uint8_t fileRemovedWatch;  // armed by the outside-change check
  // "/b" or command 187: 1 the caret removed, the view scrolls like a viewer; 2 browsing
  // with a caret (a compare placed it), which Esc takes away again (CaretBrowseMode).
  uint8_t browseMode;
  int32_t freeCursorForced;  // browsing holds the free cursor at 2, the setting kept aside in the configuration
  uint8_t searchWrapped;
  uint8_t wrapInProgress;
  uint8_t compareMode;       // the window shows a compare result
  uint8_t tempConfig;        // changes to the configuration are not saved
  uint8_t configSwitchHeld;  // configuration switching is held back
  uint8_t configSwitchPending;
  uint8_t configChanged;     // a toggle changed the configuration without saving it
  uint8_t macroResumePending;  // 2: resume the handed-over macro when idle
  HANDLE heldMacroHandover;    // a hand-over that came while a macro ran here
  uint8_t configDeferred;      // a configuration change came during a whole-document re-layout

  // --- frame ------------------------------------------------------------------------
  uint8_t specialWindow;       // the resident window or a common frame
  uint8_t standbyWithoutBars;  // bars are made when a standby take-over comes
  int32_t showState;           // 5 after a standby take-over showed the frame maximised
  int32_t layoutDepth;
  int32_t sizeChangeDepth;
  uint8_t ncPaintGuard;
  uint8_t ncPaintPending;
  int32_t lastClientWidth, lastClientHeight;
  int32_t menuLoopDepth;
  int32_t popupDepth;
  HMENU systemMenu;
  HMENU historyMenus[2];
  uint8_t restoreButtonRequest;
  uint8_t fullScreen;
  HWND restoreButton;
  uint8_t layoutCheckPosted;  // WMX_UPDATE_HSCROLL is on its way to the text window
  uint8_t netExStarting;
  int32_t topmostBeforeDialog;
  uint8_t creatingTextWindow;  // the frame is inside CreateWindowExW of the text window
  uint8_t regexReportOpen;
  uint8_t exitAllPending;
  uint8_t openingFromMenu;     // a file is being opened from a menu item
  HWND endSessionWindow;       // while the frame sits in a common frame
  int32_t helpContext;         // the help topic of a box standing over the window (its Help button), 0 none

  // --- what posted messages pick up -----------------------------------------------------
  uint32_t nextTicket;
  HeldBlock heldStandby;       // WMX_STANDBY_START
  HeldBlock heldStartupSearch; // WMX_RUN_STARTUP_MACRO phase 2

  // --- document icon worker -------------------------------------------------------------
  HANDLE iconThread;
  DWORD iconThreadId;
  ICONREQUEST* iconRequest;
  uint8_t forceNewTabGroup;    // the next child editor starts a tab group of its own

  // --- key forwarding ------------------------------------------------------------------
  // While not 0 the dispatcher lets no key (nor the caret blink) reach this window: a tab
  // of a common frame hands them to the frame, any other window drops them. A left click
  // ends it.
  int32_t keyForwardCount;

  // --- middle-button auto-scroll ------------------------------------------------------
  uint8_t autoScroll;
  POINT autoScrollStart;
  HWND autoScrollWindow;

  // --- range edit ---------------------------------------------------------------------
  int32_t rangeEditState;      // 0 off, positive on, negative on and started from a selection
  int32_t rangeEditKind;
  uint32_t rangeFirstRow, rangeLastRow;
  uint8_t webBrowseLayout;
  int32_t rulerHeight;
};

// Stores a copy of the bytes as the block a later posted message takes; returns the
// ticket that message must carry, 0 when memory ran out. A block still held is dropped.
uint32_t HoldBlock(ClientPart* client, HeldBlock* held, const void* bytes, uint32_t size, LPARAM argument);
// The held block when the ticket matches (ownership passes to the caller), else null.
void* TakeHeldBlock(HeldBlock* held, uint32_t ticket, uint32_t* size, LPARAM* argument);
void DropHeldBlock(HeldBlock* held);
