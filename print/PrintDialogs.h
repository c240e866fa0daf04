// What the user meets when printing: the choice of printer, the print options (margins,
// header, line numbers, spacing, selection only, printer font) and the start of the job.
// Four dialog flows, chosen by "PrintType": 0 the common print dialog with template 1538
// and a hook, 1 and 2 the own dialog 186 (2 prints through the printer escapes), 3 the
// newer common dialog with the options page 1539. The print-preview component, when
// "PrintAddin" asks for it and it is installed, takes the place of all of them.
//
// Every flow loads the print settings, lets the user change them, stores them back and
// hands a print state with a printer DC to the print job (draw/Print.h) inside a print
// scope (print/PrintScope.h). All return 1 when the document was printed, else 0.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <stdint.h>

#include "config/SettingsAccessors.h"
#include "draw/Print.h"

struct EditorInstance;

// One print run of a dialog flow.
struct PrintRun {
  EditorInstance* window;
  PrintSettings* settings;
  PrintState* state;
  struct CFontSet* dialogFonts;  // the font controls' lists while a dialog stands
  struct tagPDA* common;          // the common print dialog's record while it stands, else null
  WCHAR printerLabel[64];         // the common dialog's printer static as its template has it
};

// Control ids of the print dialogs.
enum PrintDialogIds {
  IDD_PRINT_OWN = 186,
  IDD_PRINT_COMMON = 1538,
  IDD_PRINT_OPTIONS_PAGE = 1539,
  IDC_PRINT_TOP = 212, IDC_PRINT_BOTTOM = 213, IDC_PRINT_LEFT = 214, IDC_PRINT_RIGHT = 215,
  IDC_PRINT_TOP_SPIN = 544,        // ... 547, one per margin edit
  IDC_PRINT_FILE_NAME = 216, IDC_PRINT_PAGE_NUMBER = 217, IDC_PRINT_LINE_NUMBERS = 218,
  IDC_PRINT_SPACING = 408, IDC_PRINT_SELECTION = 247,
  IDC_PRINT_MIN_TOP = 438, IDC_PRINT_MIN_LEFT = 439, IDC_PRINT_MIN_BOTTOM = 440,
  IDC_PRINT_SETUP = 450, IDC_PRINT_PRINTER_NAME = 469, IDC_PRINT_CLOSE = 1029,
  IDC_PRINT_COMMON_PRINTER = 1088,  // the system's printer static in the common dialog's template
};

// Command 125 and 199's choice of flow: the preview component when asked for and present,
// else the dialog that "PrintType" names (3 in a batch run takes the own dialog).
int RunPrintFlow(EditorInstance* instance);

int PrintWithOwnDialog(PrintRun* run);
int PrintWithPrintDlg(PrintRun* run, HWND owner);
int PrintWithPrintDlgEx(PrintRun* run, HWND owner);

// The default printer of the system profile ([windows] device=name,driver,port): 0 when
// none. A name in `name` that can still make a DC stays, else it becomes the default's.
// driver (may be null) receives the default's driver; flag 1 tries the name without it.
int CheckPrinterName(char* name, int nameSize, char* driver, int driverSize, int flag);
// A DC for the remembered printer (or the default) in the run's state; 0 with the message.
int OpenDefaultPrinter(PrintRun* run);
// The printer setup dialog owned by dialog (or the window's popup); 1 when one was chosen.
int PrinterSetupDialog(PrintRun* run, HWND dialog);
void ShowMarginMinimums(PrintRun* run, HWND dialog);
// Dialog 186: 1 to print ("Start"), 0 when closed or cancelled.
int RunPrintOptionsDialog(PrintRun* run);

// The size box's text: the whole points (1..1000) and the tenths ("10.5": 10 and 5).
void ParsePrintFontSize(const char* text, int* size, int* tenths);
// The settings with the window's remembered printer name / stored back and remembered.
void LoadWindowPrintSettings(EditorInstance* instance, PrintSettings* settings);
void SaveWindowPrintSettings(EditorInstance* instance, const PrintSettings* settings);

// The outside print-preview component ("twpv.MainCls", in "twpv.dll" beside the program).
struct PreviewClient {
  EditorInstance* window;
  IDispatch* component;   // null when not created
};
// 1 when the component exists (checkOnly: without creating it).
int CreatePreviewComponent(PreviewClient* client, int checkOnly);
// Its "ShowDialog" with the frame: 0 when the call failed or answered 0, else 1.
int PreviewShowDialog(PreviewClient* client);
int PreviewAbout(PreviewClient* client, HWND owner);
int IsPreviewRegistered();
void ReleasePreviewClient(PreviewClient* client);
