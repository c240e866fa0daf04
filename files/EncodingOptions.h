// The encoding, return-code and byte-order-mark choices of the file dialogs: filling the
// combos, keeping their automatic entries in step with the typed name, reading the
// choices into the FileDialogContext, and the two checks before a file is written in
// another encoding (EUC drive, lost characters). The same routines serve every dialog
// kind through a small control layer: the old-style and explorer-style dialogs keep
// the controls 551, 1223 and 1331 in the hook dialog, the item dialog keeps the custom
// controls 101, 103 and 105.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "files/FileDialog.h"

// Added-controls kinds.
enum FileDialogKind {
  FDKIND_WIN2000 = 0,
  FDKIND_EXPLORER = 1,
  FDKIND_WIN31 = 2,
  FDKIND_VISTA = 3,
};

// The controls of one dialog as the choice routines reach them. For the item dialog the
// callbacks go to its customisation interface; for the others to the hook dialog.
struct EncodingControls {
  void* context;
  int kind;                       // FileDialogKind
  int hasReturnCode;              // a save dialog with the return-code combo
  int hasBom;
  // Combo rows (0-based, as the old-style combos count them; the item dialog's item n+1).
  int (*selected)(EncodingControls* c, int combo);             // -1 none
  void (*select)(EncodingControls* c, int combo, int row);
  void (*setRowText)(EncodingControls* c, int combo, int row, const char* text);   // replaces row
  void (*clear)(EncodingControls* c, int combo);
  void (*addRow)(EncodingControls* c, int combo, const char* text);
  int (*bomState)(EncodingControls* c);                        // -1 missing or disabled, 0/1
  void (*setBom)(EncodingControls* c, int enabled, int checked);
  int (*checked)(EncodingControls* c, int id);                 // 346, 462, 1354; 0 when missing
  int (*visible)(EncodingControls* c, int id);
  void (*enable)(EncodingControls* c, int id, int on);
  // The typed name (the name box, or the item dialog's file name) and the dialog's current
  // file path (CDM_GETFILEPATH); "" when none.
  void (*typedName)(EncodingControls* c, char* out, int size);
  void (*currentFilePath)(EncodingControls* c, char* out, int size);
  // Puts a name into the name box and presses OK again (a shortcut was resolved).
  void (*retypeName)(EncodingControls* c, const char* name);
};
enum { ENC_COMBO_ENCODING = 0, ENC_COMBO_RETURN = 1 };

// Controls of an old-style or explorer-style hook dialog (551, 1223, 1331, 346, 462, 1354);
// the name is read from nameBoxId of systemDialog.
void InitHookEncodingControls(EncodingControls* c, FileDialogContext* fd, HWND hookDialog, HWND systemDialog,
                              int nameBoxId, int kind);

// The rows of the combos.
constexpr int ENCODING_ROWS = 27;
constexpr int RETURN_CODE_ROWS = 5;
int EncodingRowKind(int row);                 // -1 outside the table
int EncodingRowLineEnd(int row);              // the row's default line-end bits
int EncodingRowOfKind(int kind);              // -1 when the kind has no row (23, 26)
const char* EncodingRowText(int row);         // string-table text (a shared buffer)
int ReturnRowBits(int row);
int ReturnRowOfBits(int bits);                // first row with these bits; 0 "Auto"

void FillEncodingCombos(FileDialogContext* fd, EncodingControls* c);
void OnEncodingSelected(FileDialogContext* fd, EncodingControls* c);
void RefreshAutoEntries(FileDialogContext* fd, EncodingControls* c);
// 1 accept, 0 refuse. name: the chosen name (a shortcut is resolved into the name box).
int ReadFileDialogOptions(FileDialogContext* fd, EncodingControls* c, const char* name);
// 1 go on, 2 cancel.
int CheckEucDrive(FileDialogContext* fd);
// 0 save, 1 close the save dialog without saving, 2 cancel.
int CheckLostCharacters(FileDialogContext* fd, HWND owner, int fromSaveAs);
// 1 with *row and *column of a character encode cannot hold, else 0.
int FindUnconvertibleChar(FileDialogContext* fd, uint8_t encode, uint32_t startRow, uint32_t startColumn,
                          uint32_t* row, uint32_t* column, int backwards);
// A file name made of the document's first non-empty line; "" when there is none.
void ProposeNameFromText(FileDialogContext* fd, char* out);
// The rule of ProposeNameFromText on one text (dropRuns: other characters are dropped
// instead of becoming "_"). out holds at least 2 x length + 1 bytes.
void TextToFileName(UINT codePage, char* out, const char* text, int length, int dropRuns);

// The file-type configuration of an extension (".txt"): its encode byte and BOM setting
// (1 on, 2 off, 0 none). 0 when there is no configuration.
int ConfigEncodingForExtension(FileDialogContext* fd, const char* extension, uint8_t* encode, int* bom);
