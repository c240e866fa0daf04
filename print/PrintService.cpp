#include "print/PrintService.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "draw/DrawSession.h"
#include "draw/TextRenderer.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "shell/EditorInstance.h"
#include "shell/SenderCheck.h"
#include "print/PrintScope.h"
#include "window/WindowLayout.h"
#include "window/WindowMacro.h"

namespace {

// The 32-bit values of the layout key the getters and setters reach by code: code n
// reads the field, n + 1 writes it; `repaginate`: a write makes the pages be counted again.
struct KeyField {
  uint16_t code;
  uint16_t offset;
  uint8_t repaginate;
};
const KeyField kKeyFields[] = {
    {200, offsetof(PrintLayoutKey, printableWidth), 0}, {202, offsetof(PrintLayoutKey, printableHeight), 1},
    {204, offsetof(PrintLayoutKey, left), 0},           {206, offsetof(PrintLayoutKey, top), 1},
    {208, offsetof(PrintLayoutKey, right), 0},          {210, offsetof(PrintLayoutKey, bottom), 1},
    {214, offsetof(PrintLayoutKey, fontHeight), 1},     {216, offsetof(PrintLayoutKey, charset), 1},
    {220, offsetof(PrintLayoutKey, fileName), 1},       {222, offsetof(PrintLayoutKey, pageNumber), 1},
    {224, offsetof(PrintLayoutKey, lineNumbers), 0},    {226, offsetof(PrintLayoutKey, spacing), 1},
    {228, offsetof(PrintLayoutKey, selectionOnly), 1},  {230, offsetof(PrintLayoutKey, asOnScreen), 1},
    {232, offsetof(PrintLayoutKey, colorMode), 0},      {234, offsetof(PrintLayoutKey, showMarks), 0},
    {236, offsetof(PrintLayoutKey, fittedWrap), 0},     {238, offsetof(PrintLayoutKey, lineGap), 0},
    {240, offsetof(PrintLayoutKey, pageNumberOverride), 0}, {242, offsetof(PrintLayoutKey, spare), 0},
    {244, offsetof(PrintLayoutKey, vertical), 0},
};

// The block while one request runs: every read and write stays inside its size.
struct Block {
  uint8_t* bytes;
  SIZE_T size;
  int32_t I32(SIZE_T at) const {
    int32_t v = 0;
    if (at + 4 <= size) memcpy(&v, bytes + at, 4);
    return v;
  }
  void PutI32(int32_t v) const {
    if (size >= 4) memcpy(bytes, &v, 4);
  }
  void PutText(const char* text) const {
    if (!size) return;
    size_t n = strlen(text);
    if (n >= size) n = size - 1;
    memcpy(bytes, text, n);
    bytes[n] = 0;
  }
  // The string argument, cut at the block's end and at `capacity` - 1 bytes.
  void Text(char* out, int capacity) const {
    SIZE_T n = 0;
    while (n < size && n + 1 < static_cast<SIZE_T>(capacity) && bytes[n]) ++n;
    memcpy(out, bytes, n);
    out[n] = 0;
  }
  // The DC in bytes 0-7, or null when they hold no DC.
  HDC Dc() const {
    if (size < 8) return nullptr;
    uint32_t low;
    memcpy(&low, bytes, 4);
    HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(low));
    DWORD type = low ? GetObjectType(dc) : 0;
    return (type == OBJ_DC || type == OBJ_MEMDC || type == OBJ_ENHMETADC || type == OBJ_METADC) ? dc : nullptr;
  }
};

bool Lock(PrintServiceObject* o, Block* block) {
  if (o->blockKind == 1) {
    o->address = MapViewOfFile(o->block, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    MEMORY_BASIC_INFORMATION info;
    o->size = o->address && VirtualQuery(o->address, &info, sizeof info) ? info.RegionSize : 0;
  } else {
    o->address = GlobalLock(o->block);
    o->size = o->address ? GlobalSize(o->block) : 0;
  }
  if (!o->address) return false;
  block->bytes = static_cast<uint8_t*>(o->address);
  block->size = o->size;
  return true;
}

void Unlock(PrintServiceObject* o) {
  if (!o->address) return;
  if (o->blockKind == 1) UnmapViewOfFile(o->address);
  else GlobalUnlock(o->block);
  o->address = nullptr;
  o->size = 0;
}

// Runs fn with the state drawing on dc (the block's, or the screen's when it holds none);
// the DC's own font is put back afterwards.
template <typename Fn>
void OnDc(PrintServiceObject* o, HDC dc, Fn fn) {
  HDC screen = dc ? nullptr : GetDC(nullptr);
  HDC use = dc ? dc : screen;
  HGDIOBJ font = use ? GetCurrentObject(use, OBJ_FONT) : nullptr;
  HDC kept = o->state.dc;
  o->state.dc = use;
  fn();
  o->state.dc = kept;
  if (use && font) SelectObject(use, font);
  if (screen) ReleaseDC(nullptr, screen);
}

int SetScope(EditorInstance* instance, PrintServiceObject* o, int open) {
  if (open) {
    if (o->state.scopeActive || !BeginPrintScope(instance, &o->state)) return 0;
    instance->client.printHold = 1;
    return 1;
  }
  if (!EndPrintScope(instance, &o->state)) return 0;
  instance->client.printHold = 0;
  UpdateScrollBarsAndHBar(instance);
  {
    ViewDrawScope session(&instance->view);
    RecreateViewResources(&instance->view);
  }
  PlaceCaretAt(&instance->caret, instance->caret.nRow, instance->caret.nCol);
  return 1;
}

void WriteFileTime(EditorInstance* instance, const Block& b) {
  SYSTEMTIME local = {};
  WIN32_FILE_ATTRIBUTE_DATA data;
  WIDETEXT path;
  FILETIME localTime;
  if (instance->edit.docPath[0] &&
      GetFileAttributesExW(WideTextOf(&path, instance->edit.docPath), GetFileExInfoStandard, &data) &&
      FileTimeToLocalFileTime(&data.ftLastWriteTime, &localTime))
    FileTimeToSystemTime(&localTime, &local);
  if (b.size >= sizeof local) memcpy(b.bytes, &local, sizeof local);
}

void Command(EditorInstance* instance, PrintServiceObject* o, uint16_t code, const Block& b) {
  PrintState* s = &o->state;
  const SettingsRecord* saved = SavedSettingsOf(s);
  const SettingsRecord* settings = saved ? saved : &instance->config.live;
  const CFontSet* savedFonts = SavedFontSetOf(s);
  const CFontSet* fonts = savedFonts ? savedFonts : &instance->fontSet;
  for (const KeyField& f : kKeyFields) {
    int32_t* field = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(&s->key) + f.offset);
    if (code == f.code) {
      b.PutI32(*field);
      return;
    }
    if (code == f.code + 1) {
      int32_t v = b.I32(0);
      if (code == PSC_SET_LINE_GAP && v > FONT_SPACING_MAX) v = FONT_SPACING_MAX;
      *field = v;
      if (f.repaginate) s->paginationValid = 0;
      return;
    }
  }
  switch (code) {
    case PSC_VERSION_TEXT: {
      char text[40];
      snprintf(text, sizeof text, "Tarnwick Editor V%d.%02d", 8, 42);
      b.PutText(text);
      return;
    }
    case PSC_SUSPEND_RENDERER:
      if (WindowMacroRunning(instance) && instance->view.rendererSuspend == 0) {
        SuspendTextRenderer(&instance->view);
        instance->view.rendererSuspend += 4096;
      }
      return;
    case PSC_DRAW_PAGE: {
      HDC dc = b.Dc();
      if (!s->scopeActive) {
        b.PutI32(0);
        return;
      }
      if (!dc) return;
      int result = 0;
      OnDc(o, dc, [&] { result = s->key.asOnScreen ? PrintScreenPage(instance, s, o->page) : PrintPlainPage(s, o->page); });
      b.PutI32(result);
      return;
    }
    case PSC_PAGE_COUNT:
    case PSC_PAGE_COUNT_2:
    case PSC_OVERFLOW: {
      if (!s->scopeActive) {
        b.PutI32(0);
        return;
      }
      int32_t answer = 0;
      OnDc(o, b.Dc(), [&] {
        if (code == PSC_OVERFLOW) {
          BeginPrintFonts(s, 0);
          answer = CountOverflowColumns(s);
          EndPrintFonts(s);
        } else {
          answer = static_cast<int32_t>(CountPrintPages(s));
        }
      });
      b.PutI32(answer);
      return;
    }
    case PSC_SCOPE:
      b.PutI32(SetScope(instance, o, b.I32(0) == 1));
      return;
    case PSC_FIT: {
      if (!s->scopeActive) {
        b.PutI32(0);
        return;
      }
      int mode = b.I32(PRINT_BLOCK_FIT_MODE);
      OnDc(o, b.Dc(), [&] { FitWrapToPaper(s, mode); });
      b.PutI32(1);
      return;
    }
    case PSC_GET_FACE:
      b.PutText(s->key.face);
      return;
    case PSC_SET_FACE:
      b.Text(s->key.face, 32);
      s->paginationValid = 0;
      return;
    case PSC_GET_PAGE:
    case PSC_PAGE_NUMBER:
      b.PutI32(static_cast<int32_t>(o->page));
      return;
    case PSC_SET_PAGE:
      o->page = static_cast<uint32_t>(b.I32(0));
      return;
    case PSC_EDIT_FONT_FACE:
      b.PutText(fonts->faceName);
      return;
    case PSC_EDIT_LINE_HEIGHT:
      b.PutI32(fonts->rowHeight);
      return;
    case PSC_EDIT_FONT_SIZE:
      b.PutI32(settings->fields.config.more.FontPoint * 10 + settings->fields.config.more.FontDecimal);
      return;
    case PSC_EDIT_CHARSET:
      b.PutI32(fonts->charset);
      return;
    case PSC_HAS_SELECTION:
      b.PutI32(instance->edit.selection ? 1 : 0);
      return;
    case PSC_DOCUMENT_PATH:
      b.PutText(instance->edit.docPath);
      return;
    case PSC_WRAP_COLUMN:
      b.PutI32(settings->fields.config.WrapColumn);
      return;
    case PSC_BATCH:
      b.PutI32(instance->printing.batch ? 1 : 0);
      return;
    case PSC_BATCH_TEXT:
      b.PutText(instance->printBatch && instance->printBatch->fileName ? instance->printBatch->fileName : "");
      return;
    case PSC_VERTICAL:
      b.PutI32(s->key.vertical == 1 ? 1 : s->key.vertical == 2 ? 0 : settings->fields.config.Tategaki[0]);
      return;
    case PSC_EFFECTIVE_WRAP:
      b.PutI32(settings->fields.config.EffectiveWrapColumn);
      return;
    case PSC_ALWAYS_ONE:
      b.PutI32(1);
      return;
    case PSC_FILE_TIME:
      WriteFileTime(instance, b);
      return;
    default:
      return;
  }
}

LRESULT PrintApiCommand(EditorInstance* instance, PrintServiceObject* o, uint16_t code) {
  Block block;
  if (!Lock(o, &block)) return 0;
  Command(instance, o, code, block);
  Unlock(o);
  return 1;
}

void DestroyObject(EditorInstance* instance, PrintServiceObject* o) {
  // A client that leaves without closing its scope would leave the window lent to the
  // printer for good: the scope ends with the object.
  if (o->state.scopeActive) SetScope(instance, o, 0);
  FreePageTable(&o->state);
  TW_FREE(o);
  instance->printing.service = nullptr;
}

LPARAM NewObjectId(const PrintServiceObject* o) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  LPARAM id = static_cast<LPARAM>((reinterpret_cast<uintptr_t>(o) >> 4) ^ static_cast<uintptr_t>(now.QuadPart) ^
                                  (static_cast<uintptr_t>(GetTickCount()) << 20));
  return id ? id & 0x7FFFFFFF : 1;
}

}  // namespace

LRESULT PrintApiRequest(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  const uint16_t code = LOWORD(wParam);
  PrintServiceObject* o = instance->printing.service;
  switch (code) {
    case PSC_EDITOR_VERSION:
      return PRINT_EDITOR_VERSION;
    case PSC_INTERFACE_VERSION:
      return PRINT_SERVICE_VERSION;
    case PSC_CREATE: {
      if (o || !lParam) return 0;
      o = static_cast<PrintServiceObject*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(PrintServiceObject)));
      if (!o) return 0;
      o->window = instance;
      o->blockKind = (wParam >> 16) & 1;
      o->block = reinterpret_cast<HANDLE>(lParam);
      o->page = 1;
      InitWindowPrintState(instance, &o->state, &o->host, 1);
      o->id = NewObjectId(o);
      instance->printing.service = o;
      instance->printing.serviceBlock = o->block;
      return o->id;
    }
    case PSC_DESTROY:
      if (o && lParam == o->id) DestroyObject(instance, o);
      return 1;
    case PSC_CLOSE_BLOCK:
      if (lParam && reinterpret_cast<HANDLE>(lParam) == instance->printing.serviceBlock &&
          !(o && o->address)) {
        CloseHandle(instance->printing.serviceBlock);
        instance->printing.serviceBlock = nullptr;
        if (o) o->block = nullptr;
      }
      return 1;
    case PSC_GET_DC: {
      // A DC is of use only to code of this process: only its own windows are lent.
      HWND window = reinterpret_cast<HWND>(lParam);
      DWORD process = 0;
      if (!IsWindow(window) || (GetWindowThreadProcessId(window, &process), process != GetCurrentProcessId())) return 0;
      return reinterpret_cast<LRESULT>(GetDC(window));
    }
    case PSC_RELEASE_DC: {
      HDC dc = reinterpret_cast<HDC>(lParam);
      HWND window = dc ? WindowFromDC(dc) : nullptr;
      DWORD process = 0;
      if (!window || (GetWindowThreadProcessId(window, &process), process != GetCurrentProcessId())) return 0;
      return ReleaseDC(window, dc) ? 1 : 0;
    }
    default:
      if (!o || lParam != o->id || !o->block) return 0;
      return PrintApiCommand(instance, o, code);
  }
}

LRESULT PrintServiceMessage(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  bool taken;
  if (InSendMessage()) {
    // Another thread: code of this process through SendInProcess, or another editor.
    taken = IsInProcessSend(WMX_PRINT_SERVICE, wParam, lParam) || IsMessageFromEditor(instance, WMX_PRINT_SERVICE);
  } else {
    // The frame's own thread: the preview component calls while its dialog runs; a
    // posted request (from anywhere) is not a call.
    taken = instance->printing.previewRunning || IsInProcessSend(WMX_PRINT_SERVICE, wParam, lParam);
  }
  if (!taken) return 0;
  // Global memory is a block only inside this process.
  if (LOWORD(wParam) == PSC_CREATE && !((wParam >> 16) & 1) && InSendMessage() &&
      !IsInProcessSend(WMX_PRINT_SERVICE, wParam, lParam))
    return 0;
  return PrintApiRequest(instance, wParam, lParam);
}

void FreePrintService(EditorInstance* instance) {
  if (instance->printing.service) DestroyObject(instance, instance->printing.service);
}
