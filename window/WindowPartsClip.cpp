#include "window/WindowParts.h"

#include <stdio.h>

#include "shell/AppShell.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/SenderCheck.h"
#include "shell/SharedMemLink.h"
#include "shell/ProgramHost.h"
#include "bars/Toolbar.h"
#include "edit/Clipboard.h"
#include "edit/InsertFile.h"
#include "bars/Toolbar.h"

namespace {

constexpr DWORD kHistorySyncMs = 3000, kHistorySyncStepMs = 30;
constexpr UINT kHistoryRequestMs = 10000;   // a pop may wait 5 s for its own clipboard notice

EditorInstance* Of(ClipHost* host) { return static_cast<EditorInstance*>(host->context); }
EditorInstance* Of(InsertFileHost* host) { return static_cast<EditorInstance*>(host->context); }

HWND Resident(ClipHost* host) { return GetLiveResidentWindow(Of(host)); }

int HistoryOn(ClipHost* host) {
  const EnvFields& env = Of(host)->config.live.fields.env;
  return env.Resident && env.ClipHistOn;
}

void Trace(ClipHost* host, const char* text) { TsrTrace(Of(host), text, 0); }

// The resident process takes the clipboard's next change into its history and then
// clears this byte.
void BeginHistorySync(ClipHost* host) {
  if (TarnwickSharedMem* helper = Of(host)->shared.link.helper) ShareClipboardPending(helper) = 1;
}

// While a macro asks for it (messages to the resident window are sent then) or runs here
// (setclipboard, then getcliphist), the window waits until the history has the text it
// just wrote, and asks when that takes too long.
void WaitHistorySync(ClipHost* host) {
  EditorInstance* instance = Of(host);
  TarnwickSharedMem* helper = instance->shared.link.helper;
  if (!helper || !(helper->sendToResident || instance->macroRun.running) || !HistoryOn(host)) return;
  HWND resident = GetLiveResidentWindow(instance);
  if (!resident) return;
  HANDLE event = OpenClipHistSyncEvent();
  for (;;) {
    const DWORD start = GetTickCount();
    while (ShareClipboardPending(helper) && GetTickCount() - start < kHistorySyncMs)
      if (event) WaitForSingleObject(event, kHistorySyncStepMs);
      else Sleep(kHistorySyncStepMs);
    if (!ShareClipboardPending(helper)) return;
    if (!helper->sendToResident || (instance->hwndFrame && !IsWindowEnabled(instance->hwndFrame))) break;
    const int answer = AppMessageBox(instance, nullptr, "Clipboard history timeout.", nullptr,
                                     MB_ICONINFORMATION | MB_ABORTRETRYIGNORE | MB_DEFBUTTON2);
    if (answer != IDRETRY) {
      if (answer == IDABORT && instance->shared.link.view) instance->shared.link.view->clipSyncGivenUp = 1;
      break;
    }
    DWORD_PTR ignored;
    SendMessageTimeoutW(resident, WM_DRAWCLIPBOARD, 0, 0, SMTO_ABORTIFHUNG, 300, &ignored);
  }
  UpdateEditButtons(instance);
}

// The resident process takes the pop only from an editor that says it sends it.
void PopHistory(ClipHost*, HWND resident) { SendAsEditor(resident, WMX_CLIPHIST_POP, 0, 0, kHistoryRequestMs, nullptr); }

void SetHistoryPopPaste(ClipHost* host, int running) {
  if (TarnwickShareMem2ex* view = Of(host)->shared.link.view) view->pasteMarker = running ? 1 : 0;
}

void InternalError(ClipHost* host, unsigned line) {
  char text[96];
  snprintf(text, sizeof text, "Not enough memory.\n(clipboard %u)", line);
  ShowMessageEx(Of(host), text, nullptr, MB_ICONERROR);
}

// The open dialog in its insert form: the chosen path and the encoding asked for there.
int ChooseFile(InsertFileHost* host, char* path, int size, uint8_t* encoding) {
  EditorInstance* instance = Of(host);
  if (RunWindowFileDialog(instance, FDMODE_INSERT) != 1) return 0;
  lstrcpynA(path, instance->fileDialog.path, size);
  *encoding = instance->fileDialog.encode;
  return 1;
}

void InsertMessage(InsertFileHost* host, const char* text) { ShowMessageEx(Of(host), text, nullptr, MB_ICONERROR); }
// The title after the insert shows the document as it stands now.
void InsertTitle(InsertFileHost* host) {
  EditorInstance* instance = Of(host);
  if (instance->program && instance->program->updateWindowTitle) instance->program->updateWindowTitle(instance);
}

}  // namespace

void FillClipHost(EditorInstance* instance, ClipHost* host) {
  *host = ClipHost{};
  host->context = instance;
  host->owner = instance->hwndClient;
  // Internal text holds every character as an escape where the code page has none: copy
  // and paste keep them rather than turning them into the code page's replacement.
  host->unicodeMode = 1;
  host->fontFace = instance->fontSet.faceName;
  host->residentWindow = Resident;
  host->historyOn = HistoryOn;
  host->beginHistorySync = BeginHistorySync;
  host->waitHistorySync = WaitHistorySync;
  host->setHistoryPopPaste = SetHistoryPopPaste;
  host->popHistory = PopHistory;
  host->trace = Trace;
  host->internalError = InternalError;
}

void FillInsertFileHost(EditorInstance* instance, InsertFileHost* host) {
  const EnvFields& env = instance->config.live.fields.env;
  const ConfigFields& config = instance->config.live.fields.config;
  TextIoSettings* set = &instance->insertFileSettings;
  *set = TextIoSettings{};
  set->autoCharCode = env.AutoCharCode;
  set->senseBom = env.SenseBom;
  set->nullCharConv = env.NullCharConv;
  set->ignoreEof = config.more.IgnoreEOF;
  set->codePage = GetACP();
  set->noPrompt = 1;
  FileManOwner* owner = &instance->insertFileOwner;
  *owner = FileManOwner{};
  owner->window = instance->hwndFrame;
  owner->autoCharCode = env.AutoCharCode;
  owner->senseHtmlLoad = env.SenseHtmlLoad;
  owner->senseXmlLoad = env.SenseXmlLoad;
  owner->context = instance;
  *host = InsertFileHost{};
  host->context = instance;
  host->owner = owner;
  host->settings = set;
  host->chooseFile = ChooseFile;
  host->message = InsertMessage;
  host->titleChanged = InsertTitle;
}
