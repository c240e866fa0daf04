#include "shell/WindowQueries.h"

#include <windows.h>
#include <ole2.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "shell/ShellPaths.h"
#include "config/Colors.h"
#include "config/ConfigChoice.h"
#include "config/FileTypeConfig.h"
#include "platform/WideApi.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"
#include "shell/WindowDoc.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowRecord.h"
#include "text/Rows.h"
#include "shell/SenderCheck.h"

namespace {

constexpr int kColorTabA = 52, kColorTabB = 61;

// Copies text into out (size bytes) without splitting a double-byte character.
void PutText(char* out, uint32_t size, const char* text) {
  if (size == 0) return;
  CopyTextBounded(out, text ? text : "", static_cast<int>(size));
}

bool IsNetworkName(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

// A document that comes from a network source or an add-in has no name of its own here.
bool FromNetworkSource(const EditorInstance* instance) { return instance->edit.docKind == 4; }

void FolderText(EditorInstance* instance, char* out, uint32_t size) {
  const char* path = instance->edit.docPath;
  if (IsNetworkName(path)) {
    char copy[1040];
    PutText(copy, sizeof copy, path);
    char* last = LastPathSeparator(copy);
    if (last) *last = 0;
    PutText(out, size, copy);
    return;
  }
  if (instance->currentDirectory[0]) {
    PutText(out, size, instance->currentDirectory);
    return;
  }
  char folder[1040];
  if (!GetCurrentDirectoryText(sizeof folder, folder)) folder[0] = 0;
  PutText(out, size, folder);
}

void FileTitleText(EditorInstance* instance, char* out, uint32_t size) {
  const char* path = instance->edit.docPath;
  if (FromNetworkSource(instance)) {
    PutText(out, size, "");
    return;
  }
  if (IsNetworkName(path)) {
    const char* last = LastPathSeparator(path);
    PutText(out, size, last ? last + 1 : path);
    return;
  }
  // The name as the window keeps it: relative to the window's folder when it lies there.
  const char* folder = instance->currentDirectory;
  size_t n = strlen(folder);
  if (n && _strnicmp(path, folder, n) == 0 && (path[n] == '\\' || (n && folder[n - 1] == '\\'))) {
    const char* rest = path + n + (path[n] == '\\' ? 1 : 0);
    if (*rest) {
      PutText(out, size, rest);
      return;
    }
  }
  PutText(out, size, path);
}

void TitleText(EditorInstance* instance, char* out, uint32_t size) {
  HWND frame = instance->hwndFrame;
  WCHAR title[600] = L"";
  if (frame) GetWindowTextW(frame, title, 600);
  char text[2400];
  WideToInternalN(text, title, sizeof text);
  PutText(out, size, text);
}

void FullNameText(EditorInstance* instance, char* out, uint32_t size) {
  if (FromNetworkSource(instance)) {
    PutText(out, size, "");
    return;
  }
  const char* path = instance->edit.docPath;
  char full[1040];
  if (path[0] && GetFullPathNameText(path, sizeof full, full, nullptr)) PutText(out, size, full);
  else PutText(out, size, path);
}

void DisplayNameText(EditorInstance* instance, char* out, uint32_t size) {
  if (instance->edit.docKind == 2) {
    // A grep result shows what it searched for; the text is kept in code page 932.
    char searched[260] = "";
    if (instance->shared.link.helper)
      ShareCopyText(searched, sizeof searched, instance->shared.link.helper->searchText,
                    sizeof instance->shared.link.helper->searchText);
    if (GetACP() != 932) {
      WCHAR wide[260];
      int n = MultiByteToWideChar(932, 0, searched, -1, wide, 260);
      if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide, -1, searched, sizeof searched, nullptr, nullptr);
    }
    char text[300];
    lstrcpynA(text, "grep \"", sizeof text);
    lstrcatA(text, searched);
    lstrcatA(text, "\"");
    PutText(out, size, text);
    return;
  }
  // A macro's text for the window's tab (the title statement) is the name the tabs show.
  if (instance->macroRun.placeText[1][0]) {
    PutText(out, size, instance->macroRun.placeText[1]);
    return;
  }
  FileTitleText(instance, out, size);
}

int32_t TabColor(const SettingsRecord& record, int entry, bool back) {
  uint32_t configured = back ? record.fields.config.Colors[entry].back : record.fields.config.Colors[entry].text;
  int32_t system = back ? WINDOW_COLOR_SYSTEM_BACK : WINDOW_COLOR_SYSTEM_TEXT;
  if (static_cast<int32_t>(configured) == system) return system;
  return static_cast<int32_t>(ResolveColor(configured));
}

void PlacementAnswer(EditorInstance* instance, void* view, SIZE_T readable) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  TabPlacementRecord record;
  if (readable < sizeof record.placement || !top || !GetPlacementForTab(top, &record)) return;
  // An asker of the older 44-byte form gets the placement alone.
  memcpy(view, &record, readable < sizeof record ? sizeof record.placement : sizeof record);
}

}  // namespace

bool IsWindowQuery(UINT message) {
  switch (message) {
    case WMX_QUERY_MODULEPATH:
    case WMX_QUERY_FOLDER:
    case WMX_QUERY_FILETITLE:
    case WMX_QUERY_TITLE:
    case WMX_QUERY_CONFIGNAME:
    case WMX_QUERY_STATUS:
    case WMX_QUERY_WINDOWINFO:
    case WMX_QUERY_FILENAME:
    case WMX_QUERY_PLACEMENT:
      return true;
    default:
      return false;
  }
}

void WindowConfigNameText(EditorInstance* instance, char* out, uint32_t size) {
  switch (instance->edit.docKind) {
    case 2: PutText(out, size, "grep"); return;
    case 3: PutText(out, size, "exeresult"); return;
    default: break;
  }
  if (IsWebPageDocument(instance)) {
    PutText(out, size, "webbrowse");
    return;
  }
  char name[CONFIG_NAME_BYTES];
  DocumentConfigKey(instance, name);
  if (!name[0]) {
    PutText(out, size, "new");
    return;
  }
  LowerCaseText(name);
  PutText(out, size, name);
}

int WriteWindowQueryText(EditorInstance* instance, UINT message, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  buffer[0] = 0;
  switch (message) {
    case WMX_QUERY_MODULEPATH: {
      char path[MAX_PATH * 2];
      GetModulePathName(nullptr, path, sizeof path);
      PutText(buffer, size, path);
      return 1;
    }
    case WMX_QUERY_FOLDER: FolderText(instance, buffer, size); return 1;
    case WMX_QUERY_FILETITLE: FileTitleText(instance, buffer, size); return 1;
    case WMX_QUERY_TITLE: TitleText(instance, buffer, size); return 1;
    case WMX_QUERY_CONFIGNAME: WindowConfigNameText(instance, buffer, size); return 1;
    case WMX_QUERY_FILENAME: FullNameText(instance, buffer, size); return 1;
    case WMX_QUERY_DISPLAYNAME: DisplayNameText(instance, buffer, size); return 1;
    case WMX_QUERY_STATUS: FillWindowStatusRecord(instance, buffer, size); return 1;
    default: return 0;
  }
}

uint32_t FillWindowStatusRecord(EditorInstance* instance, void* out, uint32_t size) {
  if (size < offsetof(WindowStatusRecord, configName) + 1) return 0;
  auto* r = static_cast<WindowStatusRecord*>(out);
  r->encodingKind = static_cast<uint8_t>(DocumentEncodingKindOf(instance));
  r->temporaryConfig = instance->client.tempConfig ? 1 : 0;
  r->empty = IsDocumentEmpty(instance) ? 1 : 0;
  char name[CONFIG_NAME_BYTES];
  DocumentConfigKey(instance, name);
  uint32_t room = size - static_cast<uint32_t>(offsetof(WindowStatusRecord, configName));
  PutText(r->configName, room, name);
  return static_cast<uint32_t>(offsetof(WindowStatusRecord, configName) + strlen(r->configName) + 1);
}

// Writes the fields of the record; the spare bytes between them keep what the asker put there.
void FillWindowInfoRecord(EditorInstance* instance, WindowInfoRecord* r) {
  if (instance->fResident || instance->fCommonFrame) {
    // A common frame in use stands for its tab group.
    if (instance->fCommonFrame && instance->nTabGroup >= 0) {
      r->status = 0;
      PutText(r->fullPath, sizeof r->fullPath, "");
      PutText(r->displayName, sizeof r->displayName, "Tab group");
      PutText(r->configName, sizeof r->configName, "");
      r->modified = 0;
      r->hidden = 0;
      r->tabText52 = r->tabBack52 = r->tabText61 = r->tabBack61 = 0;
      r->tabGroup = instance->nTabGroup;
      return;
    }
    r->status = -1;
    return;
  }
  if (instance->fStandby || instance->client.inactive) {
    r->status = -1;
    return;
  }
  r->status = 0;
  FullNameText(instance, r->fullPath, sizeof r->fullPath);
  DisplayNameText(instance, r->displayName, sizeof r->displayName);
  WindowConfigNameText(instance, r->configName, sizeof r->configName);
  r->modified = instance->client.compareMode ? 0 : instance->edit.modified;
  r->hidden = instance->client.hiddenState != 0 ? 1 : 0;
  r->tabGroup = instance->nTabGroup;
  const SettingsRecord& live = instance->config.live;
  r->tabText52 = TabColor(live, kColorTabA, false);
  r->tabBack52 = TabColor(live, kColorTabA, true);
  r->tabText61 = TabColor(live, kColorTabB, false);
  r->tabBack61 = TabColor(live, kColorTabB, true);
}

LRESULT AnswerWindowQuery(EditorInstance* instance, UINT message, HANDLE mapping, LPARAM size) {
  SIZE_T readable = 0;
  void* view = MapReceivedBlock(mapping, &readable);
  if (view && readable > 0) {
    uint32_t asked = size > 0 ? static_cast<uint32_t>(size) : WINDOW_QUERY_DEFAULT_BYTES;
    // Only the bytes that are really there are ever written, whatever the asker says.
    uint32_t room = readable > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(readable);
    switch (message) {
      case WMX_QUERY_WINDOWINFO:
        if (room >= sizeof(WindowInfoRecord)) FillWindowInfoRecord(instance, static_cast<WindowInfoRecord*>(view));
        break;
      case WMX_QUERY_PLACEMENT:
        PlacementAnswer(instance, view, readable);
        break;
      case WMX_QUERY_MODULEPATH:
      case WMX_QUERY_TITLE:
      case WMX_QUERY_FILENAME:
        WriteWindowQueryText(instance, message, static_cast<char*>(view), asked < room ? asked : room);
        break;
      default:
        WriteWindowQueryText(instance, message, static_cast<char*>(view), room);
        break;
    }
  }
  ReleaseReceivedBlock(mapping, view);
  return 0;
}

void UpdateWindowTableEntry(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || !instance->hwndFrame || instance->fResident) return;
  auto fill = [](WINDOW_RECORD* r, void* context) {
    EditorInstance* instance = static_cast<EditorInstance*>(context);
    char text[1040];
    FullNameText(instance, text, sizeof text);
    ShareStoreText(r->fullName, sizeof r->fullName, text);
    DisplayNameText(instance, text, sizeof text);
    ShareStoreText(r->displayName, sizeof r->displayName, text);
    WindowConfigNameText(instance, text, sizeof text);
    ShareStoreText(r->configName, sizeof r->configName, text);
    FileTitleText(instance, text, sizeof text);
    ShareStoreText(r->fileTitle, sizeof r->fileTitle, text);
    TitleText(instance, text, sizeof text);
    ShareStoreText(r->windowTitle, sizeof r->windowTitle, text);
    r->modified = instance->edit.modified;
    r->hidden = instance->client.hiddenState != 0 ? 1 : 0;
    r->documentKind = instance->edit.docKind == 1 ? 0 : instance->edit.docKind;
    const SettingsRecord& live = instance->config.live;
    r->tabColors[0] = TabColor(live, kColorTabA, false);
    r->tabColors[1] = TabColor(live, kColorTabA, true);
    r->tabColors[2] = TabColor(live, kColorTabB, false);
    r->tabColors[3] = TabColor(live, kColorTabB, true);
  };
  ShareUpdateWindowRecord(view, reinterpret_cast<uintptr_t>(instance->hwndFrame), fill, instance);
}

int RulerColumnWidths(const int32_t* bounds, int count, int charWidth, int16_t* out, int capacity) {
  if (capacity <= 0) return 0;
  if (!bounds || count <= 0 || charWidth <= 0) {
    out[0] = 0;
    return 1;
  }
  // The list ends one entry after the last change of width: trailing equal widths are one.
  int lastChange = 0;
  int32_t previous = 0, previousWidth = -1;
  for (int i = 0; i < count; i++) {
    const int32_t width = (bounds[i] - previous) / charWidth;
    if (width != previousWidth) lastChange = i;
    previousWidth = width;
    previous = bounds[i];
  }
  int n = 0;
  previous = 0;
  for (int i = 0; i <= lastChange && n < capacity - 1; i++) {
    out[n++] = static_cast<int16_t>((bounds[i] - previous) / charWidth);
    previous = bounds[i];
  }
  out[n++] = 0;
  return n;
}

LRESULT AnswerRulerQuery(EditorInstance* instance, WPARAM kind, LPARAM lParam) {
  const ConfigFields& c = instance->config.live.fields.config;
  const int charWidth = instance->fontSet.charWidth;
  switch (kind) {
    case 0:
      return charWidth;
    case 1: {
      if (instance->edit.selection || !instance->doc.text.rows) return 0;
      return ByteToDisplayColumn(&instance->doc.text, instance->caret.nRow, instance->caret.nCol);
    }
    case 2:
      return c.TabWidth != 0 && c.TabMode == 0 ? 1 : 0;
    case 3: {
      if (c.TabMode == 0) return 0;
      if (!IsInProcessSend(WMX_QUERY_RULER, kind, lParam) || !lParam) return 0;
      auto* request = reinterpret_cast<RulerQueryRequest*>(lParam);
      const LRESULT result = c.TabMode == 2 ? 1 : (c.more.TsvComma ? 3 : 2);
      if (!request->buffer) {
        request->size = kRulerQueryMaxBytes;
        return result;
      }
      int32_t bytes = request->size < kRulerQueryMaxBytes ? request->size : kRulerQueryMaxBytes;
      if (bytes < 2) return 0;
      const TextLayout& layout = instance->doc.text.layout;
      const int n = RulerColumnWidths(layout.columnBounds, layout.columnBoundCount, charWidth, request->buffer,
                                      bytes / 2);
      request->size = n * 2;
      return result;
    }
    default:
      return 0;
  }
}

namespace {

// The other window's record in the shared table, or null.
const WINDOW_RECORD* ListedWindow(EditorInstance* instance, HWND other) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || !other) return nullptr;
  return ShareWindowRecord(view, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(other)), 0);
}

// A field of the shared table: the other process may be writing it, so the copy stops at
// the field's end whether or not a terminator came.
void CopyField(char* out, int length, const char* field, int fieldBytes) {
  if (length <= 0) return;
  int n = 0;
  while (n < fieldBytes && n < length - 1 && field[n]) ++n;
  memcpy(out, field, static_cast<size_t>(n));
  out[n] = 0;
}

void AskText(HWND other, UINT message, char* buffer, int length) {
  if (length <= 0) return;
  if (!RequestTextViaMapping(other, message, buffer, static_cast<uint32_t>(length)) ||
      static_cast<unsigned char>(buffer[0]) == NO_ANSWER_MARK0)
    buffer[0] = 0;
}

}  // namespace

void GetOtherWindowTitle(EditorInstance* instance, HWND other, char* buffer, int length) {
  if (const WINDOW_RECORD* r = ListedWindow(instance, other))
    CopyField(buffer, length, r->windowTitle, sizeof r->windowTitle);
  else
    AskText(other, WMX_QUERY_TITLE, buffer, length);
}

void GetOtherFileTitle(EditorInstance* instance, HWND other, char* buffer, int length) {
  if (const WINDOW_RECORD* r = ListedWindow(instance, other))
    CopyField(buffer, length, r->fileTitle, sizeof r->fileTitle);
  else
    AskText(other, WMX_QUERY_FILETITLE, buffer, length);
}

int GetWindowListInfo(EditorInstance* instance, HWND other, WindowInfoRecord* record) {
  memset(record, 0, sizeof *record);
  if (const WINDOW_RECORD* r = ListedWindow(instance, other)) {
    record->status = 0;
    CopyField(record->fullPath, sizeof record->fullPath, r->fullName, sizeof r->fullName);
    CopyField(record->displayName, sizeof record->displayName, r->displayName, sizeof r->displayName);
    CopyField(record->configName, sizeof record->configName, r->configName, sizeof r->configName);
    record->modified = r->modified;
    record->hidden = r->hidden;
    record->tabText52 = r->tabColors[0];
    record->tabBack52 = r->tabColors[1];
    record->tabText61 = r->tabColors[2];
    record->tabBack61 = r->tabColors[3];
    return 1;
  }
  HANDLE mapping = RequestViaMapping(other, WMX_QUERY_WINDOWINFO, sizeof *record);
  if (!mapping) return 0;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof *record);
  int filled = 0;
  if (view) {
    memcpy(record, view, sizeof *record);
    UnmapViewOfFile(view);
    filled = reinterpret_cast<const unsigned char*>(record)[0] != NO_ANSWER_MARK0;
    // The answer's texts are the other process's: each is ended inside its field here.
    record->fullPath[sizeof record->fullPath - 1] = 0;
    record->displayName[sizeof record->displayName - 1] = 0;
    record->configName[sizeof record->configName - 1] = 0;
  }
  CloseHandle(mapping);
  if (!filled) memset(record, 0, sizeof *record);
  return filled;
}

HICON GetTabIcon(EditorInstance* instance, HWND other) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  const uint64_t listed = view ? ShareWindowIcon(view, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(other))) : 0;
  if (listed) return reinterpret_cast<HICON>(static_cast<uintptr_t>(listed));
  DWORD_PTR answer = 0;
  if (!other || !SendMessageTimeoutW(other, WMX_DEFAULT_ICON, 0, 0, SMTO_ABORTIFHUNG, REQUEST_VIA_MAPPING_TIMEOUT_MS, &answer))
    return nullptr;
  return reinterpret_cast<HICON>(answer);
}

void ReleaseTabIcon(EditorInstance* instance, HWND other, HICON icon) {
  if (!icon || !other) return;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (view && ShareWindowIcon(view, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(other)))) return;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(other, WMX_DEFAULT_ICON, reinterpret_cast<WPARAM>(icon), 0, SMTO_ABORTIFHUNG,
                      REQUEST_VIA_MAPPING_TIMEOUT_MS, &answer);
}
