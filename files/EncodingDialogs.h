// The dialogs of the encoding choice: "Auto sense" (template 1562), where the user picks one
// of a detection's candidates with a preview of the file decoded in it, and the conversion
// reports after a load or save that met problems (templates 1593, 1580 and 1668). What they
// show is decided in text/EncodingChoice; these are the windows.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "files/EncodingChoice.h"

struct EncodingDialogHost {
  void* context;                  // the owner's own pointer, untouched
  HWND owner;                     // the editor frame
  const char* documentPath;       // the file the choice is for (internal text); an address: no preview
  int32_t senseBom;               // the preview reader senses a byte-order mark
  uint32_t specialFlags;          // the setting SpecialFlags (SPECIAL_ENCODE_DUMP: delete the dump on close)
  int32_t nullCharConv;           // NUL characters become special characters (else spaces)
  int32_t lineEndsShown;          // the line-end display is on
  // The configuration's font for a charset at a height in pixels; null when none can be made.
  HFONT (*previewFont)(EncodingDialogHost* host, int charset, int height);
  // Repaint the window and restore it when minimised (before a report). Null: nothing.
  void (*showWindow)(EncodingDialogHost* host);
  // Runs a template of the program. Null: RunModalDialog on the program's module.
  INT_PTR (*dialogBox)(EncodingDialogHost* host, int id, HWND owner, DLGPROC proc, LPARAM param);
};

// The Auto sense dialog over a tally: the kind chosen, 0 when cancelled.
int RunAutoSenseDialog(EncodingDialogHost* host, const EncodingTally* tally, int currentEncoding);
INT_PTR CALLBACK AutoSenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Appends the next decoded block of the dialog's preview to its edit (guarded against
// re-entry); 0 at the end of the file or without a preview.
int FillEncodingPreview(HWND dialog, int control);
// The value "Preview" under "EncodeListDlg".
int ReadPreviewOption();
void WritePreviewOption(int value);

// The report of a load or save: the button pressed (REPORT_* of files/EncodingChoice.h).
int ShowConversionReport(EncodingDialogHost* host, const ConversionReportRequest* request);
