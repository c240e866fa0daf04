// Saving a window's document: the backup made before a save, the write itself (with
// the splice of an edited part into a file that was opened only in part), and side
// copies (auto-save files, the temporary file handed to the network add-in).
//
// A document file is never written over in place: the text goes into a temporary file
// in the same folder, which takes the old file's attributes, access rules and creation
// time and then its place by one rename once the whole write has succeeded, so that at
// every moment the path holds either the whole old or the whole new file. The text itself is written by
// the caller's writeText (the text store's save loop).
#pragma once
#include <windows.h>
#include <stdint.h>
#include "files/FileMan.h"

struct BackupSettings {
  int32_t enabled;
  int32_t move;                  // move the file to its backup name instead of copying it
  int32_t numbered;
  int32_t generations;           // numbered generations kept (at most 255)
  uint8_t naming;                // 0 replace the extension, 1 append, 2 tilde, 255 the name unchanged
  uint8_t folderMode;            // 0 absolute folder, 1 inside the document's folder, 2 mirror the full path
  char folder[MAX_PATH];         // "" = beside the document
  uint8_t autoSavePlace;         // 2 autoSaveFolder, 3 the window's current folder, other: the temporary folder
  char autoSaveFolder[MAX_PATH];
};

enum DocumentWriteResult {
  DOCUMENT_WRITE_FAILED = 0,     // failed, already reported by the writer
  DOCUMENT_WRITE_OK = 1,
  DOCUMENT_WRITE_ERROR = 2,      // failed; g_FileIoError tells why and nothing was shown yet
  DOCUMENT_WRITE_STOPPED = 3,    // stopped part way by the user
  DOCUMENT_WRITE_LOSSY = 4,      // written whole, but characters the encoding lacks were replaced
};
// The file holds the whole text (exactly, or with replaced characters).
inline bool DocumentWritten(int result) { return result == DOCUMENT_WRITE_OK || result == DOCUMENT_WRITE_LOSSY; }

// What the save routines read and change of the window and its document.
struct DocumentSave {
  FileMan* man;                  // the window's own file manager (holds the document open when accessWord != 0)
  FileManOwner* owner;
  const BackupSettings* backup;
  const char* path;              // the document's path or URL (may be relative to currentFolder)
  const char* currentFolder;
  int32_t partOfFile;            // opened as a part of its file ...
  int64_t partOffset;            // ... at this offset ...
  int64_t partLength;            // ... with this length (updated after a save)
  uint8_t encodeByte;
  uint8_t bom;
  uint32_t accessWord;           // the window keeps its documents open with this access; 0 = not
  int32_t windowState;           // 4: the document has no local file of its own
  int32_t pendingSave;           // cleared by a save that is refused for window state 4
  int32_t isWinIni;              // the document is win.ini of the Windows folder (never kept open)
  char pendingBackup[MAX_PATH];  // a backup by moving waits for the new file (set by MakeBackupFile)

  void* context;
  // Writes the document through the open writer. DOCUMENT_WRITE_*.
  int (*writeText)(void* context, FileMan* writer, uint8_t encodeByte, uint8_t bom);
  // The file error report (text, path and the system error). Null: a message box.
  void (*showFileError)(void* context, const char* path, DWORD error, const char* firstLine);
  // The file-write error report (Abort, Retry, Ignore): the button. Null: a message box.
  int (*showFileWriteError)(void* context, int line);
  // The save stopped part way: the document counts as modified again. Null: nothing.
  void (*markModified)(void* context);
  // The window records the file's last-write time from the open reader. Null: nothing.
  void (*rememberFileTime)(void* context, FileMan* reader);
  // The text store's current page made resident again after a side copy. Null: 1.
  int (*refreshPage)(void* context);
  // A temporary file the save made (made 1) and moved or deleted again (made 0), so that
  // the start after a forced end can delete what a save cut short left. Null: nothing.
  void (*noteTemporary)(void* context, const char* path, int made);
};

// 1 go on with the save, 0 cancel it. reason 3: nothing to back up when the file is missing.
int MakeBackupFile(DocumentSave* save, int reason);
// DOCUMENT_WRITE_OK saved, DOCUMENT_WRITE_LOSSY saved with characters replaced, 0 failed
// or refused.
// reason: the command that saves (CMD_SAVE, CMD_SAVE_AS, ...).
int WriteDocumentFile(DocumentSave* save, int reason);
// path: in/out buffer of MAX_PATH bytes (empty: a name is made). 1 written, 0 failed
// (the buffer is emptied).
int SaveDocumentCopy(DocumentSave* save, char* path, int useTempFolder);
// 1 when the folder exists or was made (missing parents first; a drive root exists).
// ask: the Yes/No question first, No gives 0.
int EnsureBackupFolder(const char* path, int ask, HWND owner);

// The backup name of a document (no file is touched): the folder part as the settings
// say, the naming style applied. 0 when no backup is to be made (the document lies inside
// the mirror folder).
int MakeBackupPath(const BackupSettings* backup, const char* fullPath, char* out, int outSize);

// Writes through writeText into a temporary file beside fullPath and puts it in
// fullPath's place when the whole write succeeded; backupPath (may be null) receives
// the old file. DOCUMENT_WRITE_*; *error the system error of a failed step.
int WriteFileSafely(DocumentSave* save, const char* fullPath, const char* backupPath, DWORD* error);
