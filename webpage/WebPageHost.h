// What the web page view needs of the editor window it shows the page in: the window's
// search (a page's links are found with it), the link at the caret, the file-type
// configuration chosen again for the document, the network add-in's dialog and whether the
// add-in is there, a new editor of the program, the modified flag, and the frame's layout
// when the add-in's bars come or go. The window fills the record when the instance is made
// (window/WindowRooms.h) and the instance keeps it as `webPageHost`; every slot takes the
// instance. The program leaves no slot null.
#pragma once
#include <stdint.h>

struct EditorInstance;
struct SEARCH_STATE;

struct WebPageHost {
  // The window's search state (made on first use); null when it cannot be made.
  SEARCH_STATE* (*windowSearch)(EditorInstance* instance);
  // The link at row/column (window/PopupMenus.h FindLinkAtCursor): 0 no link, 1 found, 2
  // selected instead (gesture); its text into textOut.
  int (*findLink)(EditorInstance* instance, int gesture, uint32_t row, int32_t column, char* textOut, int size,
                  int* isMail, int* isFileName, int openIt);
  // The configuration the document's type names is given to it when it differs from the
  // one it was last given; 1 when switched.
  int (*reapplyFileTypeConfig)(EditorInstance* instance);
  // The network add-in's address dialog (ftp: its FTP form); what the open did.
  int (*openNetworkAddress)(EditorInstance* instance, int ftp);
  // The network add-in can be used: it is there for every editor and for this window.
  int (*networkAddinAvailable)(EditorInstance* instance);
  // A new editor process of this program with the arguments; the start code (32 or more:
  // started).
  int (*startOwnProgram)(EditorInstance* instance, const char* arguments);
  // The document's modified flag, with what follows it (the title, the toolbar).
  void (*setModified)(EditorInstance* instance, int modified);
  // The frame's layout again, and a repaint (noUpdate: no UpdateWindow).
  void (*relayoutClient)(EditorInstance* instance, int noUpdate);
};
