#include "print/PrintDialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <cderr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw/FontList.h"
#include "draw/FontSet.h"
#include "draw/TextRenderer.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "text/Rows.h"
#include "print/PrintScope.h"

namespace {

const int kMarginEdits[4] = {IDC_PRINT_TOP, IDC_PRINT_BOTTOM, IDC_PRINT_LEFT, IDC_PRINT_RIGHT};
const WCHAR kPreviewProgId[] = L"twpv.MainCls";
const WCHAR kPreviewLibrary[] = L"twpv.dll";

int32_t* MarginField(PrintSettings* s, int i) {
  int32_t* fields[4] = {&s->top, &s->bottom, &s->left, &s->right};
  return fields[i];
}

bool Batch(const PrintRun* run) { return run->window->printing.batch != 0; }
int PrintType(const PrintRun* run) { return run->window->config.live.fields.env.PrintType; }

int Message(PrintRun* run, const char* text, UINT flags) { return AppMessageBox(run->window, nullptr, text, nullptr, flags); }

// The heap records of one dialog run.
struct FlowRecords {
  PrintSettings settings;
  PrintState state;
  PrintHost host;
};

FlowRecords* NewRun(EditorInstance* instance, PrintRun* run) {
  auto* r = static_cast<FlowRecords*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FlowRecords)));
  if (!r) return nullptr;
  InitWindowPrintState(instance, &r->state, &r->host, 0);
  *run = PrintRun{instance, &r->settings, &r->state, nullptr};
  BeginPrintScope(instance, &r->state);
  LoadWindowPrintSettings(instance, &r->settings);
  r->state.key.selectionOnly = 0;
  return r;
}

void EndRun(PrintRun* run, FlowRecords* r) {
  EndPrintScope(run->window, &r->state);
  ReleasePrinter(&r->state);
  FreePageTable(&r->state);
  TW_FREE(r);
}

// --- the option controls, shared by the three dialogs -------------------------------------

void FillOptionControls(PrintRun* run, HWND dialog, int margins) {
  PrintSettings* s = run->settings;
  for (int i = 0; i < margins; ++i) {
    SendDlgItemMessageW(dialog, IDC_PRINT_TOP_SPIN + i, UDM_SETRANGE32, 0, 999);
    SendDlgItemMessageW(dialog, IDC_PRINT_TOP_SPIN + i, UDM_SETPOS32, 0, *MarginField(s, i));
    SetDlgItemInt(dialog, kMarginEdits[i], static_cast<UINT>(*MarginField(s, i)), FALSE);
  }
  CheckDlgButton(dialog, IDC_PRINT_FILE_NAME, s->fileName ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PRINT_PAGE_NUMBER, s->pageNumber ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PRINT_LINE_NUMBERS, s->lineNumber ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PRINT_SPACING, s->spacing ? BST_CHECKED : BST_UNCHECKED);
}

// A margin typed with a fraction counts by its whole part.
int ReadNumber(HWND dialog, int id) {
  char text[32] = "";
  WCHAR wide[32] = L"";
  GetDlgItemTextW(dialog, id, wide, 32);
  WideToInternalN(text, wide, sizeof text);
  int v = atoi(text);
  return v < 0 ? 0 : v > 999 ? 999 : v;
}

void ReadOptionControls(PrintRun* run, HWND dialog, int margins) {
  PrintSettings* s = run->settings;
  for (int i = 0; i < margins; ++i) *MarginField(s, i) = ReadNumber(dialog, kMarginEdits[i]);
  s->fileName = IsDlgButtonChecked(dialog, IDC_PRINT_FILE_NAME) == BST_CHECKED;
  s->pageNumber = IsDlgButtonChecked(dialog, IDC_PRINT_PAGE_NUMBER) == BST_CHECKED;
  s->lineNumber = IsDlgButtonChecked(dialog, IDC_PRINT_LINE_NUMBERS) == BST_CHECKED;
  s->spacing = IsDlgButtonChecked(dialog, IDC_PRINT_SPACING) == BST_CHECKED;
}

void FillFontControls(PrintRun* run, HWND dialog, HDC dc) {
  if (!run->dialogFonts) {
    run->dialogFonts = static_cast<CFontSet*>(TW_ALLOC(LMEM_FIXED, sizeof(CFontSet)));
    if (!run->dialogFonts) return;
    InitFontSet(run->dialogFonts, run->window, 1, &run->window->config.live);
    lstrcpynA(run->dialogFonts->faceName, run->window->fontSet.faceName, sizeof run->dialogFonts->faceName);
    run->dialogFonts->charset = run->window->fontSet.charset;
  }
  char size[24];
  if (run->settings->fontTenths) snprintf(size, sizeof size, "%d.%d", run->settings->fontSize, run->settings->fontTenths);
  else snprintf(size, sizeof size, "%d", run->settings->fontSize);
  FontListRequest request = {};
  request.dc = dc;
  request.editFontEntry = 1;
  request.proportionalAllowed = 1;
  request.charset = run->settings->fontFace[0] ? run->settings->charset : -1;
  request.faceName = run->settings->fontFace[0] ? run->settings->fontFace : nullptr;
  request.sizeText = size;
  FillFaceList(run->dialogFonts, dialog, &request);
}

void ReadFontControls(PrintRun* run, HWND dialog) {
  PrintSettings* s = run->settings;
  if (run->dialogFonts && FaceListReady(&run->dialogFonts->enumeration)) {
    char face[FONT_FACE_BYTES] = "";
    int charset = -1;
    FaceListSelection(run->dialogFonts, dialog, FONT_FACE_LIST);
    CharsetListSelection(run->dialogFonts, dialog, FONT_CHARSET_LIST);
    GetSelectedFace(run->dialogFonts, face, &charset);
    lstrcpynA(s->fontFace, face, sizeof s->fontFace);
    s->charset = face[0] ? charset : -1;
  }
  char text[32] = "";
  WCHAR wide[32] = L"";
  GetDlgItemTextW(dialog, FONT_SIZE_BOX, wide, 32);
  WideToInternalN(text, wide, sizeof text);
  if (text[0]) ParsePrintFontSize(text, &s->fontSize, &s->fontTenths);
}

void FreeFontControls(PrintRun* run) {
  if (!run->dialogFonts) return;
  FreeFaceList(&run->dialogFonts->enumeration);
  run->dialogFonts = static_cast<CFontSet*>(TW_FREE(run->dialogFonts));
}

// The font list and the charset combo of any of the three dialogs.
bool FontControlCommand(PrintRun* run, HWND dialog, WPARAM wParam, HDC dc) {
  if (!run->dialogFonts) return false;
  if (LOWORD(wParam) == FONT_FACE_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
    FaceListSelection(run->dialogFonts, dialog, FONT_FACE_LIST);
    FillCharsetList(run->dialogFonts, dialog, dc);
    FillFontSizeCombo(run->dialogFonts, dialog, dc);
    return true;
  }
  if (LOWORD(wParam) == FONT_CHARSET_LIST && HIWORD(wParam) == CBN_SELCHANGE) {
    CharsetListSelection(run->dialogFonts, dialog, FONT_CHARSET_LIST);
    return true;
  }
  return false;
}

// The state's printer takes the run: the chosen options and fonts, then the job.
int PrintWithState(PrintRun* run) {
  PrintState* s = run->state;
  KeyFromSettings(s, run->settings, GetDeviceCaps(s->dc, LOGPIXELSY));
  BeginPrintFonts(s, 1);
  int result = PrintDocument(s, run->settings);
  EndPrintFonts(s);
  return result;
}

void PrinterNameFromDevNames(HGLOBAL devNames, char* out, int capacity) {
  const DEVNAMES* names = devNames ? static_cast<const DEVNAMES*>(GlobalLock(devNames)) : nullptr;
  if (!names) return;
  const SIZE_T size = GlobalSize(devNames);
  if (names->wDeviceOffset < size) {
    const char* device = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
    int n = 0;
    while (n + 1 < capacity && names->wDeviceOffset + static_cast<SIZE_T>(n) < size && device[n]) ++n;
    memcpy(out, device, static_cast<size_t>(n));
    out[n] = 0;
  }
  GlobalUnlock(devNames);
}

bool PrinterLacksBitmaps(PrintRun* run, HDC dc) {
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT) return false;
  Message(run, "Printer cannot display bitmaps.", MB_OK | MB_ICONEXCLAMATION);
  return true;
}

// --- dialog 186 ------------------------------------------------------------------------------

INT_PTR CALLBACK OwnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PrintRun* run = reinterpret_cast<PrintRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      run = reinterpret_cast<PrintRun*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      LoadWindowPrintSettings(run->window, run->settings);
      run->state->key.selectionOnly = 0;
      FillOptionControls(run, dialog, 3);
      ShowMarginMinimums(run, dialog);
      ClampMarginsToPrinter(run->state, run->settings);
      FillOptionControls(run, dialog, 3);
      const bool selection = run->window->edit.selection != 0;
      CheckDlgButton(dialog, IDC_PRINT_SELECTION, selection ? BST_CHECKED : BST_UNCHECKED);
      EnableWindow(GetDlgItem(dialog, IDC_PRINT_SELECTION), selection);
      FillFontControls(run, dialog, run->state->dc);
      char name[128];
      lstrcpynA(name, run->settings->printerName, sizeof name);
      WIDETEXT text;
      if (CheckPrinterName(name, sizeof name, nullptr, 0, 1))
        SetDlgItemTextW(dialog, IDC_PRINT_PRINTER_NAME, WideTextOf(&text, name));
      else
        SetDlgItemTextW(dialog, IDC_PRINT_PRINTER_NAME, WideTextOf(&text, LoadResText(IDS_DEFAULT_PRINTER_MISSING)));
      if (Batch(run)) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!run) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_PRINT_CLOSE:
          ReadFontControls(run, dialog);
          ReadOptionControls(run, dialog, 3);
          ClampMarginsToPrinter(run->state, run->settings);
          run->state->key.selectionOnly = IsDlgButtonChecked(dialog, IDC_PRINT_SELECTION) == BST_CHECKED;
          run->state->pageRangeGiven = 0;
          SaveWindowPrintSettings(run->window, run->settings);
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_PRINT_SETUP:
          if (PrinterSetupDialog(run, dialog)) FillFontControls(run, dialog, run->state->dc);
          return TRUE;
        default:
          return FontControlCommand(run, dialog, wParam, run->state->dc) ? TRUE : FALSE;
      }
    default:
      return FALSE;
  }
}

// --- the common print dialog's hook ------------------------------------------------------------

// The printer the common dialog prints to, after its template's label: the system's own
// dialog leaves that static as the template has it (Wine's does), so the name is added to
// the label here; a name the system wrote there itself is left alone. At the start the
// dialog has no printer handed to it: it takes the default printer.
void ShowCommonPrinterName(PrintRun* run, HWND dialog, bool defaultToo) {
  char name[128] = "";
  if (run->common && run->common->hDevNames) PrinterNameFromDevNames(run->common->hDevNames, name, sizeof name);
  if (!name[0] && (!defaultToo || !CheckPrinterName(name, sizeof name, nullptr, 0, 1))) return;
  WIDETEXT wide;
  const WCHAR* printer = WideTextOf(&wide, name);
  WCHAR shown[300] = L"";
  GetDlgItemTextW(dialog, IDC_PRINT_COMMON_PRINTER, shown, 300);
  if (wcsstr(shown, printer)) return;
  if (!run->printerLabel[0] || wcsncmp(shown, run->printerLabel, wcslen(run->printerLabel)) != 0) return;
  WCHAR text[300];
  _snwprintf(text, 300, L"%ls %ls", run->printerLabel, printer);
  text[299] = 0;
  SetDlgItemTextW(dialog, IDC_PRINT_COMMON_PRINTER, text);
}

UINT_PTR CALLBACK PrintHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PrintRun* run = reinterpret_cast<PrintRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      run = reinterpret_cast<PrintRun*>(reinterpret_cast<PRINTDLGA*>(lParam)->lCustData);
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
      run->common = reinterpret_cast<PRINTDLGA*>(lParam);
      GetDlgItemTextW(dialog, IDC_PRINT_COMMON_PRINTER, run->printerLabel, 64);
      ShowCommonPrinterName(run, dialog, true);
      FillOptionControls(run, dialog, 4);
      FillFontControls(run, dialog, nullptr);
      if (Batch(run)) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!run) return FALSE;
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDC_PRINT_CLOSE) {
        ReadFontControls(run, dialog);
        ReadOptionControls(run, dialog, 4);
        SaveWindowPrintSettings(run->window, run->settings);
        // "Close" keeps the options and prints nothing: the dialog ends as cancelled.
        if (LOWORD(wParam) == IDC_PRINT_CLOSE) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return FALSE;
      }
      return FontControlCommand(run, dialog, wParam, nullptr) ? TRUE : FALSE;
    case WM_ENABLE:
      // Enabled again: the printer setup over it has ended, and may have chosen another printer.
      if (run && wParam) ShowCommonPrinterName(run, dialog, false);
      return FALSE;
    default:
      return FALSE;
  }
}

// --- the options page of the newer dialog ------------------------------------------------------

INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PrintRun* run = reinterpret_cast<PrintRun*>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      run = reinterpret_cast<PrintRun*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
      FillOptionControls(run, page, 4);
      FillFontControls(run, page, nullptr);
      return TRUE;
    case WM_COMMAND: {
      if (!run) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      FontControlCommand(run, page, wParam, nullptr);
      const bool margin = id >= IDC_PRINT_TOP && id <= IDC_PRINT_RIGHT && code == EN_CHANGE;
      const bool check = (id == IDC_PRINT_FILE_NAME || id == IDC_PRINT_PAGE_NUMBER || id == IDC_PRINT_LINE_NUMBERS ||
                          id == IDC_PRINT_SPACING) && code == BN_CLICKED;
      const bool size = id == FONT_SIZE_BOX && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE);
      const bool face = id == FONT_FACE_LIST && code == LBN_SELCHANGE;
      if (margin || check || size || face) PropSheet_Changed(GetParent(page), page);
      return FALSE;
    }
    case WM_NOTIFY:
      if (run && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(PSN_APPLY)) {
        ReadFontControls(run, page);
        ReadOptionControls(run, page, 4);
        SaveWindowPrintSettings(run->window, run->settings);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

HWND OwnerOf(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  return top ? GetLastActivePopup(top) : nullptr;
}

// The program folder's own copy of a library (never the library search: a library of
// that name in the current folder or on the path would run with the editor's rights).
HMODULE LoadFromProgramFolder(const WCHAR* name) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (!n || n >= MAX_PATH) return nullptr;
  WCHAR* slash = wcsrchr(path, L'\\');
  if (!slash || (slash - path) + 1 + wcslen(name) >= MAX_PATH) return nullptr;
  wcscpy(slash + 1, name);
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HRESULT CreatePreview(IDispatch** out) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(kPreviewProgId, &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(out));
}

int InvokeMethod(IDispatch* component, const WCHAR* method, LONGLONG argument, VARIANT* result) {
  DISPID id;
  LPOLESTR name = const_cast<LPOLESTR>(method);
  if (FAILED(component->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return 0;
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I8;
  arg.llVal = argument;
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  VariantInit(result);
  return SUCCEEDED(component->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr,
                                     nullptr));
}

}  // namespace

void ParsePrintFontSize(const char* text, int* size, int* tenths) {
  long whole = strtol(text, nullptr, 10);
  const char* point = strchr(text, '.');
  int fraction = point && point[1] >= '0' && point[1] <= '9' ? point[1] - '0' : 0;
  if (whole > 1000) whole = 1000, fraction = 0;
  if (whole < 1) whole = 1, fraction = 0;
  *size = static_cast<int>(whole);
  *tenths = fraction;
}

void LoadWindowPrintSettings(EditorInstance* instance, PrintSettings* settings) {
  memset(settings, 0, sizeof *settings);
  ReadPrintSettings(&instance->config, settings);
  lstrcpynA(settings->printerName, instance->printing.printerName, sizeof settings->printerName);
}

void SaveWindowPrintSettings(EditorInstance* instance, const PrintSettings* settings) {
  WritePrintSettings(&instance->config, settings);
  lstrcpynA(instance->printing.printerName, settings->printerName, sizeof instance->printing.printerName);
}

int CheckPrinterName(char* name, int nameSize, char* driver, int driverSize, int flag) {
  char device[400] = "";
  GetProfileStringA("windows", "device", "", device, sizeof device);
  if (!device[0]) return 0;
  char* comma = strchr(device, ',');
  char none[1] = "";
  char* driverText = none;
  if (comma) {
    *comma = 0;
    driverText = comma + 1;
    while (*driverText == ' ') ++driverText;
    if (char* end = strchr(driverText, ',')) *end = 0;
  }
  bool kept = false;
  if (name[0]) {
    HDC dc = CreateDCA(flag ? nullptr : driverText, name, nullptr, nullptr);
    if (dc) {
      DeleteDC(dc);
      kept = true;
    }
  }
  if (!kept) lstrcpynA(name, device, nameSize);
  if (driver) lstrcpynA(driver, driverText, driverSize);
  return 1;
}

int OpenDefaultPrinter(PrintRun* run) {
  char name[128];
  lstrcpynA(name, run->settings->printerName, sizeof name);
  if (!CheckPrinterName(name, sizeof name, nullptr, 0, 1)) {
    Message(run, LoadResText(IDS_DEFAULT_PRINTER_MISSING), MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  WIDETEXT wide;
  HDC dc = CreateDCW(nullptr, WideTextOf(&wide, name), nullptr, nullptr);
  if (!dc) {
    Message(run, LoadResText(IDS_PRINTER_OPEN_FAILED), MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  MeasurePrinter(run->state, dc, nullptr, nullptr, PrintType(run));
  lstrcpynA(run->settings->printerName, name, sizeof run->settings->printerName);
  return 1;
}

int PrinterSetupDialog(PrintRun* run, HWND dialog) {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = dialog ? dialog : OwnerOf(run->window);
  pd.hDevMode = run->state->devMode;
  pd.hDevNames = run->state->devNames;
  pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
  if (!PrintDlgA(&pd)) return 0;
  // The dialog may have replaced the two handles: the state takes what it returned.
  run->state->devMode = run->state->devNames = nullptr;
  if (run->state->dc) DeleteDC(run->state->dc);
  run->state->dc = nullptr;
  MeasurePrinter(run->state, pd.hDC, pd.hDevMode, pd.hDevNames, PrintType(run));
  if (const DEVMODEA* mode = pd.hDevMode ? static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode)) : nullptr) {
    char name[CCHDEVICENAME + 1];
    memcpy(name, mode->dmDeviceName, CCHDEVICENAME);
    name[CCHDEVICENAME] = 0;
    lstrcpynA(run->settings->printerName, name, sizeof run->settings->printerName);
    GlobalUnlock(pd.hDevMode);
  }
  if (dialog) {
    WIDETEXT text;
    SetDlgItemTextW(dialog, IDC_PRINT_PRINTER_NAME, WideTextOf(&text, run->settings->printerName));
    ShowMarginMinimums(run, dialog);
  }
  return 1;
}

void ShowMarginMinimums(PrintRun* run, HWND dialog) {
  const PrintState* s = run->state;
  const int edges[3] = {s->unprintableTop, s->unprintableBottom, s->unprintableLeft};
  const int statics[3] = {IDC_PRINT_MIN_TOP, IDC_PRINT_MIN_BOTTOM, IDC_PRINT_MIN_LEFT};
  char end[40];
  lstrcpynA(end, LoadResTextShort(IDS_MARGIN_MINIMUM_END), sizeof end);
  for (int i = 0; i < 3; ++i) {
    SendDlgItemMessageW(dialog, IDC_PRINT_TOP_SPIN + i, UDM_SETRANGE32, edges[i], 999);
    SendDlgItemMessageW(dialog, IDC_PRINT_TOP_SPIN + i, UDM_SETPOS32, 0, ReadNumber(dialog, kMarginEdits[i]));
    char text[60];
    snprintf(text, sizeof text, "(%d%s", edges[i], end);
    WIDETEXT wide;
    SetDlgItemTextW(dialog, statics[i], WideTextOf(&wide, text));
  }
}

int RunPrintOptionsDialog(PrintRun* run) {
  INT_PTR result = AppDialogBoxParam(run->window, IDD_PRINT_OWN, OwnDialogProc, reinterpret_cast<LPARAM>(run));
  FreeFontControls(run);
  return result == IDOK ? 1 : 0;
}

int PrintWithOwnDialog(PrintRun* run) {
  if (!OpenDefaultPrinter(run)) {
    if (!PrinterSetupDialog(run, nullptr)) return 0;
    SaveWindowPrintSettings(run->window, run->settings);
  }
  for (;;) {
    if (!RunPrintOptionsDialog(run)) {
      ReleasePrinter(run->state);
      return 0;
    }
    // This dialog has no right margin: the paper's own edge stands in for it.
    const int32_t right = run->settings->right;
    run->settings->right = run->state->unprintableRight;
    int result = PrintWithState(run);
    run->settings->right = right;
    if (result != 2 || Batch(run)) return result == 1;
  }
}

int PrintWithPrintDlg(PrintRun* run, HWND owner) {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDC | PD_ENABLEPRINTHOOK | PD_ENABLEPRINTTEMPLATE |
             (run->window->edit.selection ? PD_SELECTION : PD_NOSELECTION);
  pd.nFromPage = pd.nToPage = pd.nMinPage = 1;
  pd.nMaxPage = 0xFFFF;
  pd.nCopies = 1;
  pd.hInstance = ProgramModule;
  pd.lpPrintTemplateName = MAKEINTRESOURCEA(IDD_PRINT_COMMON);
  pd.lCustData = reinterpret_cast<LPARAM>(run);
  pd.lpfnPrintHook = PrintHookProc;
  BOOL ok = PrintDlgA(&pd);
  run->common = nullptr;
  FreeFontControls(run);
  if (!ok) {
    DWORD error = CommDlgExtendedError();
    if (error && error != PDERR_NODEFAULTPRN) {
      char text[64];
      snprintf(text, sizeof text, "CommDlgExtendedError 0x%x", static_cast<unsigned>(error));
      Message(run, text, MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
  }
  if (PrinterLacksBitmaps(run, pd.hDC)) {
    DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return 0;
  }
  PrintState* s = run->state;
  if (pd.Flags & PD_SELECTION) {
    s->key.selectionOnly = 1;
  } else if (pd.Flags & PD_PAGENUMS) {
    s->pageRangeGiven = 1;
    s->firstPage = pd.nFromPage;
    s->lastPage = pd.nToPage;
  }
  PrinterNameFromDevNames(pd.hDevNames, run->settings->printerName, sizeof run->settings->printerName);
  SaveWindowPrintSettings(run->window, run->settings);
  MeasurePrinter(s, pd.hDC, pd.hDevMode, pd.hDevNames, PrintType(run));
  ClampMarginsToPrinter(s, run->settings);
  return PrintWithState(run);
}

int PrintWithPrintDlgEx(PrintRun* run, HWND owner) {
  CommDlgExtendedError();  // loads the library the newer dialog is bound from
  PROPSHEETPAGEA page = {};
  page.dwSize = sizeof page;
  page.hInstance = ProgramModule;
  page.pszTemplate = MAKEINTRESOURCEA(IDD_PRINT_OPTIONS_PAGE);
  page.pfnDlgProc = OptionsPageProc;
  page.lParam = reinterpret_cast<LPARAM>(run);
  HPROPSHEETPAGE pageHandle = CreatePropertySheetPageA(&page);
  PRINTPAGERANGE range = {1, 1};
  PRINTDLGEXA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDC | PD_NOCURRENTPAGE | (run->window->edit.selection ? PD_SELECTION : PD_NOSELECTION);
  pd.nMaxPageRanges = 1;
  pd.lpPageRanges = &range;
  pd.nMinPage = 1;
  pd.nMaxPage = 0xFFFFFFFF;
  pd.nCopies = 1;
  pd.hInstance = ProgramModule;
  pd.nPropertyPages = pageHandle ? 1 : 0;
  pd.lphPropertyPages = pageHandle ? &pageHandle : nullptr;
  pd.nStartPage = START_PAGE_GENERAL;
  HRESULT hr = LatePrintDlgEx(&pd);
  FreeFontControls(run);
  if (FAILED(hr)) {
    char text[64];
    snprintf(text, sizeof text, "PrintDlgEx error 0x%x", static_cast<unsigned>(hr));
    Message(run, text, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  if (pd.dwResultAction != PD_RESULT_PRINT || !pd.hDC) {
    if (pd.hDC) DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return 0;
  }
  // The page's Apply stored its face and size: the printer fonts are made from them.
  if (PrinterLacksBitmaps(run, pd.hDC)) {
    DeleteDC(pd.hDC);
    return 0;
  }
  PrintState* s = run->state;
  if (pd.Flags & PD_SELECTION) {
    s->key.selectionOnly = 1;
  } else if (pd.Flags & PD_PAGENUMS) {
    s->pageRangeGiven = 1;
    s->firstPage = static_cast<int32_t>(range.nFromPage);
    s->lastPage = static_cast<int32_t>(range.nToPage);
  }
  PrinterNameFromDevNames(pd.hDevNames, run->settings->printerName, sizeof run->settings->printerName);
  SaveWindowPrintSettings(run->window, run->settings);
  MeasurePrinter(s, pd.hDC, pd.hDevMode, pd.hDevNames, PrintType(run));
  ClampMarginsToPrinter(s, run->settings);
  return PrintWithState(run);
}

int RunPrintFlow(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  if (env.PrintAddin) {
    HCURSOR kept = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    PreviewClient client = {instance, nullptr};
    int created = CreatePreviewComponent(&client, 0);
    int answer = created ? PreviewShowDialog(&client) : 0;
    ReleasePreviewClient(&client);
    SetCursor(kept);
    if (created) {
      InvalidateColorCache(&instance->doc.text);
      return answer;
    }
  }
  const bool batch = instance->printing.batch != 0;
  for (;;) {
    PrintRun run;
    FlowRecords* records = NewRun(instance, &run);
    if (!records) return 0;
    int result;
    HWND owner = OwnerOf(instance);
    const int type = env.PrintType;
    if (type == 3 && !batch) result = PrintWithPrintDlgEx(&run, owner);
    else if (type != 0) result = PrintWithOwnDialog(&run);
    else result = PrintWithPrintDlg(&run, owner);
    EndRun(&run, records);
    // 2: Cancel at the overflow question brings the dialog back (the own dialog does that
    // itself, inside its run).
    if (result == 2 && !batch) continue;
    return result == 1 ? 1 : 0;
  }
}

int CreatePreviewComponent(PreviewClient* client, int checkOnly) {
  client->component = nullptr;
  if (!EnsureOleInitialized()) return 0;
  CLSID clsid;
  bool registered = SUCCEEDED(CLSIDFromProgID(kPreviewProgId, &clsid));
  if (registered && checkOnly) return 1;
  HRESULT hr = registered ? CreatePreview(&client->component) : REGDB_E_CLASSNOTREG;
  if (FAILED(hr)) {
    client->component = nullptr;
    HMODULE library = LoadFromProgramFolder(kPreviewLibrary);
    if (!library) return 0;
    bool isServer = GetProcAddress(library, "DllGetClassObject") != nullptr;
    auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(library, "DllRegisterServer"));
    if (isServer && registerServer) registerServer();
    FreeLibrary(library);
    if (!isServer) return 0;
    if (checkOnly) return SUCCEEDED(CLSIDFromProgID(kPreviewProgId, &clsid)) ? 1 : 0;
    if (FAILED(CreatePreview(&client->component))) client->component = nullptr;
  }
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  return client->component ? 1 : 0;
}

int PreviewShowDialog(PreviewClient* client) {
  if (!client->component) return 0;
  EditorInstance* instance = client->window;
  VARIANT result;
  // While its dialog runs the component is the print service's client on this thread.
  instance->printing.previewRunning = 1;
  int called = InvokeMethod(client->component, L"ShowDialog",
                            static_cast<LONGLONG>(reinterpret_cast<uintptr_t>(instance->hwndFrame)), &result);
  instance->printing.previewRunning = 0;
  int answer = called && !(result.vt == VT_I4 && result.lVal == 0) ? 1 : 0;
  if (called) VariantClear(&result);
  return answer;
}

int PreviewAbout(PreviewClient* client, HWND owner) {
  if (!client->component) return 0;
  VARIANT result;
  int called = InvokeMethod(client->component, L"About", static_cast<LONGLONG>(reinterpret_cast<uintptr_t>(owner)), &result);
  if (called) VariantClear(&result);
  return called;
}

int IsPreviewRegistered() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kPreviewProgId, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  return 1;
}

void ReleasePreviewClient(PreviewClient* client) {
  if (client->component) client->component->Release();
  client->component = nullptr;
}
