// Drag and drop of an editor window, both ways: the OLE drop target that takes files,
// web addresses and text (the caret following the mouse), plain file drops, dragging the
// selected text out, and dragging the document itself out (its file as the shell's file
// object, or an Internet shortcut for a web document), with the watch over a file that
// was dragged away.
//
// The four COM classes (format enumerator, data object, drop source, drop target) are
// plain OLE; what the drop target and the drag-outs need of the window reaches them
// through one DropHost, filled by the window (and by tests with fakes).
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <stdint.h>

struct FileDialogDocument;

struct DropHost {
  void* context;                  // the owner's own pointer, untouched
  HWND frame;                     // the editor frame (the drop menu's owner, command 133's target)
  HWND topWindow;                 // the editor's top-level window (foreground test)
  HWND textWindow;                // the text area (coordinates, focus)

  // --- state of the window the drag code reads and writes (null: none) ------------------
  const uint8_t* refuseDrops;     // non-zero: DragEnter refuses (a tab's host frame takes drops)
  int32_t* dragTrackingMode;      // 4 while the caret follows the mouse, else 0
  int32_t* ownDrag;               // 1 while the window drags its own selection; the window's
                                  // text drop sets 2 after it moved that selection itself
  int32_t* draggedAway;           // the document file was dragged away
  int32_t* watchCountdown;        // set to 30 when the watch starts
  const char* currentDirectory;   // the window's remembered current directory

  // --- the document --------------------------------------------------------------------
  // Fills *out (name, mode, showsPage, pageTitle, editable are read).
  void (*document)(DropHost* host, FileDialogDocument* out);
  int (*useNetEx)(DropHost* host);  // the network explorer add-in option is on

  // --- what a drop hands to the window --------------------------------------------------
  // Files: the dropped HDROP. fromOle: it belongs to the drop's medium and is released by
  // the caller; else (WM_DROPFILES) the handler finishes it.
  void (*dropFiles)(DropHost* host, HDROP drop, int fromOle);
  // Text or a web address at the caret: internal text of bytes, or text null for the
  // window's own selection (moved, or copied when copy is set). address: the text is a web
  // address (the window opens or inserts it).
  void (*dropText)(DropHost* host, const char* text, uint32_t bytes, int copy, int address);
  // The caret follows the screen point: map it into the text area (vertical writing and
  // text columns included), hit-test, move the caret there, show it and redraw the ruler.
  void (*trackCaret)(DropHost* host, POINT screen);
  // The scroll margins: 1 the wider ones of a drag, 0 the normal ones.
  void (*setScrollMargins)(DropHost* host, int drag);
  // After a drag left, with the editor not in the foreground: hide the caret, clear its
  // shown flag, redraw the ruler and the caret rows.
  void (*dragLeft)(DropHost* host);
  // 1 when the screen point lies on the window's own selection.
  int (*onOwnSelection)(DropHost* host, POINT screen);
  void (*deleteSelection)(DropHost* host);
  void (*cancelSelection)(DropHost* host);
  // The right-button drop menu; returns DROPEFFECT_COPY, _MOVE or _NONE. Null: the popup
  // menu "&Copy" / "&Move" / "Cancel" at the cursor.
  DWORD (*dropMenu)(DropHost* host, int copyDefault, int offerMove);
  // Around a text drag out (the window runs its 30 ms timer 122 when its tab options ask).
  void (*beginTextDrag)(DropHost* host);
  void (*endTextDrag)(DropHost* host);
  // The dragged-away watch: start the window's one-second timer 6 (or have the active tab
  // window start it), stop it, bring the window to the front.
  void (*startWatch)(DropHost* host);
  void (*stopWatch)(DropHost* host);
  void (*activate)(DropHost* host);
};

// --- the COM objects -----------------------------------------------------------------------------
// Each comes with one reference (the drop target with none: RegisterDropTarget gives the
// system the only one). Null when out of memory.
IEnumFORMATETC* NewFormatEnumerator(const FORMATETC* formats, int count);
IDataObject* NewDataObject();
IDropSource* NewDropSource();
IDropTarget* NewDropTarget(DropHost* host, HWND window);

// --- entry points of the window -----------------------------------------------------------------
// Registers (on) or revokes the drop target of a window. 1 when done. OLE must be
// initialised on the thread (OleInitialize).
int RegisterDropTarget(DropHost* host, HWND window, int on);
// The environment's drop option: 0 no drops, 1 plain file drops (WM_DROPFILES), 2 the
// OLE drop target. Switches the window between them.
void SetFileDropMode(DropHost* host, HWND window, int mode);
// Drags text out: the blocks (GMEM_MOVEABLE, ANSI and UTF-16, either may be null) are
// taken over. 1 when the text was dropped somewhere.
int DragOutText(DropHost* host, HGLOBAL ansiText, HGLOBAL unicodeText, int copyOnly);
// Drags the document out: a web document as an Internet shortcut, else its file. 1 when dropped.
int DragOutFile(DropHost* host);
// One check of a dragged-away file (the window's timer 6).
void WatchFileRemoved(DropHost* host);
// The data object DragOutFile offers for a web address (name: the shortcut's file name).
IDataObject* NewShortcutDataObject(const char* address, const char* name);
// The shortcut's file name for a web document: "newshortcut.url", or a page title made
// into a file name with ".url" when shown as a page with a title under 256 bytes.
void ShortcutFileName(const FileDialogDocument* doc, char* out, int size);

// --- the decisions, for the drop target and tests ------------------------------------------------
// The effect of a drag at this key state among the allowed ones.
DWORD ChooseDropEffect(int rightButtonDrag, int ownDrag, DWORD keys, DWORD allowed);
// The scroll margins during a drag: 1 drag margins, 0 normal. The state starts zeroed.
struct DragMarginState {
  int32_t firstSeen;
  POINT first;
  int32_t switched;
};
int DragMarginStep(DragMarginState* s, POINT client, int windowHeight);
