// The document's file-type icon in the title bar and on its tab. Looking it up through
// the registry and the shell can be slow (network paths, shell icon handlers), so a
// worker thread does it: the window shows the program's default icon first and takes
// the real one when the worker posts it (WMX_ICON_EXTRACTED). Also the rule that adds
// "/i " (a new tab group) to a child editor's command line.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

constexpr int DEFAULT_DOCUMENT_ICON = 238;

// Zero-filled; one is kept per window while its worker may still use it. The worker
// reads nothing else.
struct ICONREQUEST {
  HWND textWindow;
  uint8_t docKind;
  uint8_t docFlag;          // with kind 4: a tag-generator result document
  char fileName[1040];      // the window's path buffer
  char typeKey[260];        // the document's file-type extension (".HTML" in HTML mode)
  char fullPath[260];       // the path buffer resolved, or the buffer unchanged
  uint8_t configByte;
  char configName[260];
  char programFolder[260];  // with its trailing backslash
  HMODULE module;           // where icon 238 lives
  HICON customIcon;         // the toolbar design file's window icon, shown instead of 238
};

// Fills the request from the window's document.
void FillIconRequest(EditorInstance* instance, ICONREQUEST* request);
// The icon of the request's document (the caller owns it): the tag generator's icon for
// its result documents, the file type's registered icon, else icon 238.
HICON DefaultDocumentIcon(const ICONREQUEST* request);
// An icon to show now: the real one at once for a document without a file name, else
// icon 238 while a worker (started here unless one still runs) looks the real one up.
HICON RequestDocumentIcon(EditorInstance* instance);
DWORD WINAPI IconWorkerThread(void* request);
// The text window's WMX_ICON_EXTRACTED: keeps the icon when it belongs to the current
// request and the document is still the one asked about, else destroys it.
void TakeExtractedIcon(EditorInstance* instance, HICON icon, ICONREQUEST* request);
// Timer tick: closes the worker's handle once it has ended; 1 when nothing is left to wait for.
int CloseEndedIconWorker(EditorInstance* instance);
// Frees what the worker left (at the window's end: waits for a running worker briefly).
void FreeIconWorker(EditorInstance* instance);
// Shows the icon as the frame's small and large icon; the window owns it from now on.
void SetWindowDocumentIcon(EditorInstance* instance, HICON icon);
// The command line of a child editor gets "/i " when tab mode is on, the window is an
// editor, and the start kind's bit is set in the tab setting (1 drop, 2 grep, 4 open or
// new from the file menu, 8 tag jump) or the window forces a new group. 1 when appended.
int AppendNewTabGroupOption(EditorInstance* instance, char* commandLine, int size, int startKind);
// The same rule without a command line: 1 when a child editor of that start kind is to
// start a tab group of its own (for the callers that write their options themselves).
int NewTabGroupWanted(const EditorInstance* instance, int startKind);
// The start kinds: bits of the tab setting "Separate Tab at Tarnwick Execution".
enum NewTabGroupStart { NEW_GROUP_DROP = 1, NEW_GROUP_GREP = 2, NEW_GROUP_FILE_MENU = 4, NEW_GROUP_TAG_JUMP = 8 };
