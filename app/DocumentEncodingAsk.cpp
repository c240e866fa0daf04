// The window's side of the encoding choice and the conversion reports: the Auto sense
// dialog a load asks when a detection found several encodings that fit, and the report a
// load or a save shows when characters could not be converted. The dialogs are the files floor's;
// this gives them the window (owner, fonts, settings) and runs them through the window's
// dialog runner.
#include <string.h>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "app/Document.h"
#include "config/CommandNumbers.h"
#include "draw/FontSet.h"
#include "files/EncodingDialogs.h"
#include "files/EncodingKinds.h"
#include "platform/EnvSwitchBits.h"
#include "shell/DialogRunners.h"
#include "shell/WindowDoc.h"
#include "window/FocusCaret.h"
#include "window/WindowView.h"

namespace {

EditorInstance* Of(void* context) { return static_cast<EditorInstance*>(context); }
EditorInstance* Of(EncodingDialogHost* host) { return Of(host->context); }

// The preview's font: the view font's face in the charset of the kind shown.
HFONT PreviewFont(EncodingDialogHost* host, int charset, int height) {
  EditorInstance* instance = Of(host);
  HDC dc = GetDC(nullptr);
  int proportional = 0;
  HFONT font = CreateMatchingFont(&instance->fontSet, dc, instance->fontSet.faceName, height, charset, 1, &proportional,
                                  0, FONT_NORMAL);
  ReleaseDC(nullptr, dc);
  return font;
}

// A report is about the text behind it: the window is shown, not left minimised.
void ShowWindowForReport(EncodingDialogHost* host) {
  EditorInstance* instance = Of(host);
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (top && IsIconic(top)) ShowWindow(top, SW_RESTORE);
  if (instance->hwndClient) {
    InvalidateRect(instance->hwndClient, nullptr, FALSE);
    UpdateWindow(instance->hwndClient);
  }
}

INT_PTR RunTemplate(EncodingDialogHost* host, int id, HWND, DLGPROC proc, LPARAM param) {
  return AppDialogBoxParam(Of(host), id, proc, param);
}


}  // namespace

void FillEncodingDialogHost(EditorInstance* instance, EncodingDialogHost* host) {
  memset(host, 0, sizeof *host);
  const EnvFields& env = instance->config.live.fields.env;
  host->context = instance;
  host->owner = instance->hwndFrame;
  host->documentPath = instance->edit.docPath;
  host->senseBom = env.SenseBom;
  host->specialFlags = static_cast<uint32_t>(env.SpecialFlags);
  host->nullCharConv = env.NullCharConv;
  host->lineEndsShown = !instance->config.live.fields.config.more.HideCR;
  host->previewFont = PreviewFont;
  host->showWindow = ShowWindowForReport;
  host->dialogBox = RunTemplate;
}

int AskDocumentEncoding(void* context, const EncodingTally* tally, int currentEncoding) {
  EncodingDialogHost host;
  FillEncodingDialogHost(Of(context), &host);
  return RunAutoSenseDialog(&host, tally, currentEncoding);
}

int ReportDocumentConversion(void* context, const ConversionReportRequest* request) {
  EditorInstance* instance = Of(context);
  EncodingDialogHost host;
  FillEncodingDialogHost(instance, &host);
  const int answer = ShowConversionReport(&host, request);
  // The jump to the first mixed line end shows the line ends it is about.
  FileTypeFields& more = instance->config.live.fields.config.more;
  if (answer == REPORT_JUMP_MIXED && more.HideCR) {
    more.HideCR = 0;
    ApplyDocumentViewConfig(instance);
  }
  return answer;
}

// Asked from the end of a load: the reload runs once the load is over, as the menu's
// reload in that encoding does.
void ReloadDocumentAs(void* context, uint8_t encodeByte) {
  EditorInstance* instance = Of(context);
  const int kind = EncodeByteKind(encodeByte);
  const int command = EncodingKindCommand(kind);
  if (!command || !instance->hwndFrame) return;
  instance->document.reloadChosenKind = static_cast<uint8_t>(kind);
  RunCommandIn(instance->hwndFrame, command, COMMAND_QUEUED);
}

void PlaceDocumentCaret(void* context, uint32_t row, uint32_t column) {
  MoveWindowCaretTo(Of(context), row, static_cast<int>(column));
}
