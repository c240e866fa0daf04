// Inserting another file's text at the caret, and the document path: "file:" URLs and
// paths given on the command line, by drag and drop or by a dialog become the document
// folder (the process's current directory) and the bare file name.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "files/FileMan.h"

struct EditState;
struct TextIoSettings;
struct TextIoHooks;

extern const char kCannotOpenSuffix[];     // " - Cannot open the file."
extern const char kNoFolderSuffix[];       // " is no-existing folder."
extern const char kTooLongPathMessage[];   // "Too long file name or folder name."
constexpr int DOC_PATH_BYTES = 1040;

// What inserting a file needs of its window; null entries do what their comments say.
struct InsertFileHost {
  void* context;
  FileManOwner* owner;              // the window's file-manager owner (never null)
  const TextIoSettings* settings;   // the window's load settings (never null)
  const TextIoHooks* hooks;         // questions and notes of a load; null: none
  // The edit-mode add-in is active: it refuses the insert with its own message. Null: inactive.
  int (*addinRefuses)(InsertFileHost* host);
  // The open dialog marked as an insert dialog: the chosen path and encoding byte (0
  // automatic); 0 cancelled. Null: cancelled.
  int (*chooseFile)(InsertFileHost* host, char* path, int size, uint8_t* encoding);
  // The title after the insert. Null: nothing.
  void (*titleChanged)(InsertFileHost* host);
  // A message of the window. Null: a plain message box.
  void (*message)(InsertFileHost* host, const char* text);
};

// Inserts a file's text at the caret as one undo step; path null: the dialog asks. The
// caret goes to the end of the inserted text (with PasteCursorFix to its start). 1 inserted.
int InsertFileAtCaret(EditState* e, InsertFileHost* h, const char* path, uint8_t encoding);

// The document path in place: "file:" prefixes dropped, "/" made "\", the folder made the
// current directory and the path left as the bare name. 1 usable; 0 with the error shown
// (errorOut null) or copied to errorOut. keepUnc: a UNC path stays whole.
int NormalizeDocPath(char* path, int keepUnc, char* errorOut, int errorSize);
int IsFileNameUnc(const char* path);
// The extension that chooses the file-type configuration: upper case with its dot, or
// ".HTML" inside the mail program's attachment cache ("Content.Outlook\" under cacheFolder).
void GetFileTypeExt(const char* fullPath, const char* cacheFolder, char* out, int size);
