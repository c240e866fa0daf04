#include "shell/WindowDoc.h"
#include "shell/NetExClient.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "config/ConfigChoice.h"
#include "config/SettingsAccessors.h"
#include "config/RegistryApi.h"
#include "config/FileTypeConfig.h"
#include "files/FileMan.h"
#include "files/HtmlToText.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"
#include "text/TextIo.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"

constexpr int kBinaryEncoding = 26;
constexpr uint32_t kEndMarkBytes = 5;

bool IsWebPageDocument(const EditorInstance* instance) {
  return instance->edit.docKind == 4 &&
         (instance->web.view || instance->fileDialog.urlMode == 2 || instance->deferredWebMode == 2);
}

int DocumentEncodingKindOf(const EditorInstance* instance) {
  return instance->doc.text.rows ? instance->doc.text.encoding & 0x3F : 0;
}

int DocumentConfigCodeOf(const EditorInstance* instance, char* extension, int size) {
  extension[0] = 0;
  if (DocumentEncodingKindOf(instance) == kBinaryEncoding) return DOC_TYPE_BINARY;
  switch (instance->edit.docKind) {
    case 2: return DOC_TYPE_GREP;
    case 3: return DOC_TYPE_EXE_RESULT;
    default: break;
  }
  if (IsWebPageDocument(instance)) return DOC_TYPE_WEB_BROWSE;
  if (instance->edit.fileTypeExt[0]) {
    lstrcpynA(extension, instance->edit.fileTypeExt, size);
  } else if (instance->edit.docPath[0]) {
    char path[1040];
    lstrcpynA(path, instance->edit.docPath, sizeof path);
    GetFileExtension(path, extension, size);
  }
  return DOC_TYPE_ORDINARY;
}

void DocumentConfigKey(EditorInstance* instance, char* name) {
  char extension[260];
  int code = DocumentConfigCodeOf(instance, extension, sizeof extension);
  ConfigKeyForDocument(&instance->config, code, extension[0] ? extension : nullptr, name);
}

int DocumentRowCount(const EditorInstance* instance) {
  return instance->doc.text.rows ? instance->doc.store.rowCount : 0;
}

bool IsDocumentEmpty(const EditorInstance* instance) {
  if (DocumentRowCount(instance) != 1) return DocumentRowCount(instance) == 0;
  return RowLength(&instance->doc.store.rows[0]) <= kEndMarkBytes;
}

bool IsDocumentLoading(const EditorInstance* instance) {
  return instance->pLoad && instance->pLoad->loading;
}

int OneLineSelectionBytes(EditorInstance* instance, char* out, int maxBytes) {
  const ViewSelectionExtent& s = instance->view.selection;
  TextPageStore* store = &instance->doc.store;
  if (!instance->doc.text.rows || s.startRow < 0 || s.endRow < s.startRow || s.endRow >= store->rowCount) return -1;
  int used = 0;
  for (int32_t row = s.startRow; row <= s.endRow; ++row) {
    if (!(store->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(store, row)) return -1;
    if (row < s.endRow && (store->rows[row].flags & ROW_LINE_END)) return -1;
    int from = row == s.startRow ? s.startByte : 0;
    int to = row == s.endRow ? s.endByte : static_cast<int>(RowLength(&store->rows[row]));
    if (to < from || used + (to - from) > maxBytes) return -1;
    memcpy(out + used, RowBytes(store, row) + from, to - from);
    used += to - from;
  }
  return used;
}

namespace {

// The network add-in (shell/NetExClient.h) fetches what the file reader cannot read
// itself. One fetch at a time, on the window's thread: the client lives for that fetch.
// When the add-in is missing, create fails and the read fails with it; a page read from
// a local file needs none of it.
NetExClient g_fetchClient;

int NetExCreate(void*) {
  ReleaseNetExClient(&g_fetchClient);
  InitNetExClient(&g_fetchClient);
  return CreateNetExClient(&g_fetchClient, 0);
}

void NetExRelease(void*) { FreeNetExClient(&g_fetchClient); }

void NetExSetReferer(void*, const char* text) {
  NetExArg a = NetExTextArg(text);
  NetExCallNumber(&g_fetchClient, "Referer", DISPATCH_PROPERTYPUT, &a, 1);
}

// The add-in names the local file that holds what it fetched; the reader wants it at its
// own temporary path.
bool TakeLocalFile(const char* got, const char* localPath) {
  if (!got[0]) return false;
  if (lstrcmpiA(got, localPath) == 0) return true;
  WIDETEXT from, to;
  return CopyFileW(WideTextOf(&from, got), WideTextOf(&to, localPath), FALSE) != 0;
}

int64_t WindowArg(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

void NetExLoadFile(void*, HWND window, const char* source, const char* localPath, char* finalUrl, int size) {
  char got[MAX_PATH * 2] = "";
  NetExArg a[3] = {NetExNumberArg(WindowArg(window)), NetExTextArg(source), NetExTextArg(localPath)};
  NetExCallText(&g_fetchClient, "LoadFile", DISPATCH_METHOD, a, 3, got, sizeof got);
  if (TakeLocalFile(got, localPath)) lstrcpynA(finalUrl, source, size);
  else if (size > 0) finalUrl[0] = 0;
}

void NetExShowForm(void*, HWND window, const char* localPath, int mode, int form, char* finalUrl, int size) {
  char got[MAX_PATH * 2] = "";
  NetExArg a[5] = {NetExNumberArg(WindowArg(window)), NetExTextArg(finalUrl), NetExNumberArg(mode),
                   NetExNumberArg(form), NetExTextArg(finalUrl)};
  NetExCallText(&g_fetchClient, "ShowForm", DISPATCH_METHOD, a, 5, got, sizeof got);
  if (!TakeLocalFile(got, localPath) && size > 0) finalUrl[0] = 0;
}

int NetExGetProperty(void*, const char* member, int32_t* number, char* text, int size) {
  if (text) return NetExCallText(&g_fetchClient, member, DISPATCH_PROPERTYGET, nullptr, 0, text, size);
  int ok = 0;
  const int64_t value = NetExCallNumber(&g_fetchClient, member, DISPATCH_PROPERTYGET, nullptr, 0, &ok);
  if (number) *number = static_cast<int32_t>(value);
  return ok;
}

int NetExSaveFile(void*, HWND window, const char* url, const char* localPath) {
  char got[1040] = "";
  NetExArg a[3] = {NetExNumberArg(WindowArg(window)), NetExTextArg(url), NetExTextArg(localPath)};
  return NetExCallText(&g_fetchClient, "SaveFile", DISPATCH_METHOD, a, 3, got, sizeof got) && got[0] ? 1 : 0;
}

const FileManNetEx kNetEx = {nullptr,          NetExCreate,   NetExRelease,     NetExSetReferer,
                             NetExLoadFile,    NetExShowForm, NetExGetProperty, NetExSaveFile};

int ConvertPage(FileManOwner*, HtmlToTextRequest* request) { return ConvertHtmlToText(request); }

// While a page is fetched from the network the window cannot close: its Close is greyed.
void SetCloseEnabled(FileManOwner* owner, int enabled) {
  const EditorInstance* instance = static_cast<const EditorInstance*>(owner->context);
  EnableSystemClose(instance->hwndTop ? instance->hwndTop : instance->hwndFrame, enabled);
}

}  // namespace

void FillKeptSwapSettings(EditorInstance* instance, TextIoSettings* set) {
  const EnvFields& env = instance->config.live.fields.env;
  const CFontSet& fonts = instance->fontSet;
  set->leaveTemp = env.LeaveTemp;
  set->iniSettings = g_fRegIni;
  // An event macro of the opened file runs on the text of a load: such a document loads.
  set->fileEventMacro = (GetEventMacro(&instance->config, 0, nullptr, nullptr, 0) & 1) != 0;
  set->proportionalFont = fonts.proportional;
  CopyTextBounded(set->fontFace, fonts.faceName, sizeof set->fontFace);
  set->fontSize = fonts.pointSize * 10 + fonts.pointTenths;
}

void FillDocumentIoSettings(EditorInstance* instance, TextIoSettings* set, FileManOwner* owner) {
  const EnvFields& env = instance->config.live.fields.env;
  const ConfigFields& config = instance->config.live.fields.config;
  set->loadBack = env.LoadBack;
  set->autoCharCode = env.AutoCharCode;
  set->senseBom = env.SenseBom;
  set->nullCharConv = env.NullCharConv;
  set->senseXmlSave = env.SenseXmlSave;
  set->convertCharsetPrompt = env.ConvertCharsetPrompt;
  set->failEncodeChar = env.FailEncodeChar;
  // The load's report: conversion errors by the first warning, converted NULs by the
  // second (not for a page shown as a page, whose NULs are the converter's), mixed line
  // ends by the flag (not for a page fetched from the Web, whose line ends are the server's).
  set->warnConversionErrors = env.OpenEncodeWarning;
  set->warnNulChars = env.OpenEncodeWarning2 && !instance->web.view;
  set->warnMixedLineEnds = env.OpenEncodeWarningFlag && !IsHttpUrl(instance->edit.docPath);
  set->ignoreEof = config.more.IgnoreEOF;
  set->saveConv = config.more.SaveConv;
  set->stripTrail = config.more.StripTrail;
  set->saveWithEof = config.more.SaveWithEOF;
  set->codePage = GetACP();
  set->viewCharset = instance->fontSet.charset;
  set->screenRows = instance->view.geometry.visibleRows > 0 ? instance->view.geometry.visibleRows : 50;
  owner->window = instance->hwndFrame;
  owner->autoCharCode = env.AutoCharCode;
  owner->senseHtmlLoad = env.SenseHtmlLoad;
  owner->senseXmlLoad = env.SenseXmlLoad;
  // A page shown as a page is converted to its browse text by the program's own
  // converter, whatever the add-in's option says.
  owner->useNetEx = env.UseTwnetex || instance->web.view;
  owner->netEx = &kNetEx;
  owner->htmlToText = ConvertPage;
  owner->setCloseEnabled = SetCloseEnabled;
  owner->browseMode = static_cast<uint32_t>(env.TwnetexDetailKept) & 0x7000;
  owner->linkList = env.TwnetexDetail[8];
  owner->keepPageBase = env.TwnetexDetail[7];
  owner->webBrowse = instance->web.view;
  owner->context = instance;
  if (instance->grepLoad.loadingFile) set->noPrompt = 1;
  FillKeptSwapSettings(instance, set);
}
