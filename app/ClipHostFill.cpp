#include "app/ClipHostFill.h"

#include <stdio.h>

#include "app/AppShell.h"
#include "app/EditorProcesses.h"
#include "app/FileDialogHostFill.h"

namespace {

EditorInstance* Of(ClipHost* host) { return static_cast<EditorInstance*>(host->context); }
EditorInstance* Of(InsertFileHost* host) { return static_cast<EditorInstance*>(host->context); }

HWND Resident(ClipHost* host) { return GetLiveResidentWindow(Of(host)); }

int HistoryOn(ClipHost* host) {
  const EnvFields& env = Of(host)->config.live.fields.env;
  return env.Resident && env.ClipHistOn;
}

void Trace(ClipHost* host, const char* text) { TsrTrace(Of(host), text, 0); }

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
}
