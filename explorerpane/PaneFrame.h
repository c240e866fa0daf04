// The frame both pane libraries are built on: the start of a pane's thread and its message
// loop, the links to the shared blocks and to the host's services, the caption strip with
// its two buttons, the pane's message box, and the small rules the two panes share.
//
// thread           | started by                      | memory it writes            | how it stops
// pane thread      | StartPaneThread (CreatePane)    | its pane object, its window | its window is destroyed (PostQuitMessage),
//                  |                                 |                             | or the liveness tick finds it gone
//
// Every pane runs on a thread of its own in the resident process, while its window is a
// child of a host window of an editor frame in another process. The pane learns that the
// frame is gone only by its window handle no longer naming a window: the 1000 ms tick of
// the loop checks it. The last act of every pane thread is the closing notice to the
// resident window, after which the host deletes the pane object.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "config/CommandNumbers.h"
#include "explorerpane/PaneInterface.h"
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"

// What a pane object keeps of the resident process: its slot number there, the two
// shared blocks and the host-services object (null until first asked for).
struct PaneLinks {
  uint16_t paneIndex;
  HANDLE shareMapping;           // "TarnwickShareMem2ex"
  TarnwickSharedMem* helper;     // TARNMSUB.DLL's block, or null
  TarnwickShareMem2ex* view;     // mapped view, or null
  ITsrTarnwick* services;
};

// Handed to the new thread; the thread frees it once its window stands.
struct PaneStartBlock {
  void* object;
  int flags;                     // bit 0: do not take the focus while starting; bit 1: first start
  HWND serverWindow;             // the resident window: receiver of the closing notice
  uint16_t paneIndex;
  HWND hostFrame;
};

constexpr int PANE_FLAG_NO_FOCUS = 1;
constexpr int PANE_FLAG_FIRST_START = 2;
constexpr int PANE_THREAD_STACK = 8192;
constexpr UINT PANE_LIVENESS_MS = 1000;

// Allocates the start block and starts threadMain with it (8192-byte stack; the thread
// handle is closed at once). Always 0, as the slot answers.
HRESULT StartPaneThread(void* object, int flags, HWND serverWindow, uint16_t paneIndex, HWND hostFrame,
                        LPTHREAD_START_ROUTINE threadMain);
void FreePaneStartBlock(PaneStartBlock* block);

// The library's own folder with its final backslash.
void GetPluginFolder(HMODULE library, char* out, int size);
// TARNMSUB.DLL from the library's folder and its GetTarnwickSharedMem(); null without it.
TarnwickSharedMem* OpenHostSharedBlock(HMODULE library);
// The block "TarnwickShareMem2ex", accepted only with layout version 4100; *mapping gets
// the handle even when the view is refused (ReleasePaneLinks closes it).
TarnwickShareMem2ex* OpenShareMem2ex(HANDLE* mapping);
// Opens both blocks into links; 0 when "TarnwickShareMem2ex" is missing or of another layout.
int OpenPaneLinks(PaneLinks* links, HMODULE library, uint16_t paneIndex);
// The host services, asked of the resident window on first use (PANEHOST_GETSERVICES).
ITsrTarnwick* EnsureHostServices(PaneLinks* links);
// Unmaps the shared block and releases the services object; 0.
int ReleasePaneLinks(PaneLinks* links);
HWND ResidentWindowOf(const PaneLinks* links);

// The registry table of this library: TwRegIni.dll beside the library when it stands
// there complete, else the system's functions.
void BindPaneRegistryApi(HMODULE library);

// The pane thread's loop: GetMessageW with the mouse wheel sent where the cursor is, and
// the liveness tick, which ends the loop once *paneWindow is set and no window any more.
// Returns when the loop ended.
void RunPaneMessageLoop(HWND* paneWindow);
// The mouse-wheel rule of the editor's main loop; true when the message was handled.
bool RedirectMouseWheel(const MSG* message);
void PostPaneClosed(HWND serverWindow, uint16_t paneIndex);

// The editor frame around the pane, and a pane request to it (wParam = index << 16 | code).
HWND PaneEditorFrame(HWND paneWindow);
LRESULT SendPaneRequest(HWND paneWindow, uint16_t paneIndex, WPARAM code, LPARAM lParam);
// Asks the editor frame to give the pane window the focus (PANEREQ_SETFOCUS).
void RequestPaneFocus(HWND paneWindow);
// The folder of the editor's current file (WMX_QUERY_FOLDER, 260 bytes); "" without an answer.
void RequestEditorFolder(HWND editorFrame, char* out, int size);

// Inside the handler of a message sent to the pane window: 1 when the editor frame that
// hosts the pane sends it (it says so when asked with WMX_CONFIRM_SENDER) and that frame's
// process runs the program this process runs, under the same user. Posted messages and
// every other sender are refused.
int IsSentByHostEditor(HWND paneWindow, UINT message);

// --- screen values and the caption ------------------------------------------------------------
struct PaneMetrics {
  int dpi;              // LOGPIXELSY of the host frame
  int buttonSize;       // 16, 24 from 144 dpi, 32 from 192 dpi
  int avgCharWidth;     // of the menu font
  int charHeight;
  BYTE charset;         // of the system's ANSI code page, else SHIFTJIS_CHARSET
  HFONT menuFont;       // the caller deletes it
};
// Menu font (SPI_GETNONCLIENTMETRICS, else -12 "MS UI Gothic"), resolution and sizes from
// the host frame's window DC.
void InitPaneMetrics(HWND hostFrame, PaneMetrics* metrics);
// The pane's rectangle in its host (child hostId of the frame): below the host's 2-pixel
// line, less the 3-pixel splitter band on the side that faces the text.
int PaneRectInHost(HWND hostFrame, int hostId, int dockSide, RECT* out);

enum CaptionHit : int { CAPTION_HIT_NONE = 0, CAPTION_HIT_MENU = 1, CAPTION_HIT_CLOSE = 2 };
// Drag states of the caption (one per library: only one window holds the capture at a time).
enum CaptionDrag : int { CAPTION_IDLE = 0, CAPTION_MOVE_ARMED = 3, CAPTION_MENU_PRESSED = 5, CAPTION_CLOSE_PRESSED = 6 };
int HitTestCaptionButtons(HWND window, const PaneMetrics* metrics, int x, int y);
void InvalidateCaptionButtons(HWND window, const PaneMetrics* metrics);
// The menu and close buttons in colour; a button pressed (drag state) under the cursor
// is drawn one pixel right and down.
void DrawCaptionButtons(HWND window, HDC dc, const PaneMetrics* metrics, COLORREF colour, int dragState);
// The close button's rectangle and the menu button's, in client coordinates.
void CaptionButtonRects(HWND window, const PaneMetrics* metrics, RECT* menu, RECT* close);

// A box captioned "Vessa Editor" during which Escape in a Yes/No box answers No.
int PaneMessageBox(HWND owner, const WCHAR* text, UINT style);

// Commands that move the caret in the editor: a pane's controls keep such keys.
bool IsPaneKeptCommand(int command);

// --- the values both panes keep under their settings key -----------------------------------
// "Font": "%d.%d,%s" (whole points, tenths, face); empty = no custom font. The face holds
// at most 31 characters.
struct PaneFontSetting {
  uint8_t custom;
  char face[32];
  int32_t tenths;
};
void ParsePaneFont(const char* text, PaneFontSetting* out);
void FormatPaneFont(const PaneFontSetting* font, char* out, int size);  // "" without a custom font
// "Color": "%08X%08X" text colour, then background; empty = no custom colours.
struct PaneColorSetting {
  uint8_t custom;
  uint32_t text;
  uint32_t background;   // 0xFFFFFF without a custom colour
};
void ParsePaneColor(const char* text, PaneColorSetting* out);
void FormatPaneColor(const PaneColorSetting* color, char* out, int size);
// Eight hexadecimal digits at most, from *p on; *p moves past them.
uint32_t ParseHex8(const char** p);

// The exports of both libraries: a window of the calling process (the pointer exports are
// refused for another process's window, where the pointer would mean nothing), and the
// pane request an export sends the editor window a macro names (0 without one).
bool WindowOfThisProcess(HWND window);
LRESULT SendExportRequest(HWND editor, WPARAM code, LPARAM lParam);

// WM_CTLCOLOREDIT of a pane with custom colours: the colours into dc and the brush of the
// background (made on first use, kept in *brush); 0 without custom colours.
LRESULT PaneEditColors(const PaneColorSetting* color, HBRUSH* brush, HDC dc);
