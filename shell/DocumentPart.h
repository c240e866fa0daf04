// The records of a window's document life that the instance holds (EditorInstance::document);
// what works on them is app/Document.h.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct ProgressDialog;

// The one-shot options of the next open (cleared before each dropped file).
struct OpenRequest {
  uint8_t readOnly;
  uint8_t browse;
  uint8_t webMode;        // 0 none, 1 web source, 2 web browse, 3 web browse without the path check
  uint8_t encoding;       // EncodingKind in the low 6 bits, 0 automatic
  uint8_t newWindow;      // "/n"
  uint8_t partial;        // open only a part of the file
  int32_t partMode;
  int64_t partStart;
  int64_t partLength;
  uint8_t encodingFixed;
  uint8_t newTabGroup;
};

// Answers of the file-changed questions.
enum OutsideChangeResult { OUTSIDE_NOTHING = 0, OUTSIDE_RELOADED = 1, OUTSIDE_GO_ON = 1, OUTSIDE_CANCELLED = 2 };

// Per-window state of the document's life (EditorInstance::document).
struct DocumentPart {
  EditorInstance* owner;
  OpenRequest request;
  FILETIME fileTime;        // last-write time seen at the open or the last save; 0 = none
  int32_t noMoreChecks;     // "No more check while open this file" was ticked
  int32_t windowClosed;     // the document was closed for good: later closes do nothing
  int32_t openOrigin;       // 1: the user asked for the open
  int32_t inQuestion;       // a file-changed question is open
  int32_t partOfFile;       // the document is a part of its file ...
  int64_t partStart, partLength;  // ... at this offset, this long
  int32_t partTruncated;    // more of the file follows the part
  uint8_t encodingFixed;
  uint8_t saveLfOnly;       // Save As of command 231
  uint8_t writeDeniedAsked; // the last open asked whether to open a write-denied file by force ...
  uint8_t writeDeniedNo;    // ... and the answer was No (it opened read-only)
  uint8_t lastSaveLossy;    // the last save could not write every character
  ProgressDialog* saveProgress;  // "Saving..." of a long save while it runs (app/DocumentSaving.cpp)
  int32_t sizeTypeInProgress;  // the frame's WM_SIZE type while it rebuilds the title (1 minimised)
  uint8_t autoSaveRequest;  // enough edits were made: the next automatic save writes
  uint8_t autoSavePending;  // ... once timer 4 fires (restarted by input while set)
  char autoSaveCopy[MAX_PATH];  // the auto-save copy's name, kept from one copy to the next
  uint8_t fileDialogOpen;   // a dialog of the bookmarks or desktops shows a file dialog
  uint8_t openFromList;     // the open was asked from a list (a bookmark, a desktop)
  uint8_t restoreCaretPending;  // the caret goes to its place of the file history once the text stands
  // The line limit cut the document short: its load stopped taking lines (app/Document.h,
  // "the line limit").
  int64_t linesNotLoaded;   // lines of its file the document lacks; 0 = it holds the whole file
  uint8_t readOnlyForCut;   // the cut made the document read-only (it was not before)
  char cutFilePath[1040];   // the file the document was cut from: nothing is saved over it
  // The load changed bytes of its file (app/Document.h, "a lossy load"): nothing is saved
  // over that file without the user's word.
  uint32_t lossErrors, lossErrorLine;   // bytes its encoding does not allow, and the first one's line
  uint32_t lossNuls, lossNulLine;       // NULs made spaces, and the first one's line
  char lossFilePath[1040];              // empty: the document holds its file as it is
  // The encoding kind chosen in the Auto sense dialog at the end of a load, whose reload
  // (posted as the menu's command) is not asked about a second time; 0 = none.
  uint8_t reloadChosenKind;
  // The load's report moved the caret to the problem the user asked to see: the open's
  // caret to the top, the file history's place and a reload's old place give way to it.
  uint8_t caretPlacedByLoad;
};
