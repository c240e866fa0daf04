// A stand-in for the outside renderer library: ApiEntry hands out a block of the
// interface version TW_FAKE_VERSION whose objects record what the editor asks of them.
// FakeRendererLog gives the test the record.
#include <windows.h>
#include <stdint.h>
#include <string.h>

#include "draw/TextRenderer.h"
#include "draw/WidthCache.h"
#include "draw/tests/dwrite/FakeRendererLog.h"

namespace {

// One record serves all objects of the module. The test also writes to it, to clear it and to
// choose what SetOption answers.
FakeLog g_log;

struct FakeObject : TextRenderer {};

// Frees the object in the module that allocated it; the caller must not use the pointer
// afterwards.
void Release(TextRenderer* r) {
  ++g_log.released;
  delete static_cast<FakeObject*>(r);
}
void ForgetFont(TextRenderer*, HFONT) { ++g_log.fontsForgotten; }
void SelectFont(TextRenderer*, HFONT font) {
  ++g_log.fontsSelected;
  g_log.lastFont = font;
}
// Keeps the numbers as they arrive, so the test sees them after the editor's conversion.
int Initialise(TextRenderer*, HWND, int mode, int a, int b) {
  ++g_log.initialised;
  g_log.mode = mode;
  g_log.a = a;
  g_log.b = b;
  return 1;
}
int MeasurePair(TextRenderer*, WCHAR, WCHAR) { return 0; }
void SetCodePage(TextRenderer*, uint16_t codePage) { g_log.codePage = codePage; }
void SetSurfaceSize(TextRenderer*, int width, int height) {
  g_log.surfaceWidth = width;
  g_log.surfaceHeight = height;
}
// Every UTF-16 unit is 10 px wide in renderer units, so 3 units measure 30 px. MeasureInternal
// does the same per byte, which makes a double-byte character 20 px.
int MeasureWide(TextRenderer*, const WCHAR*, int count) { return count * 10 * RENDERER_UNITS; }
int MeasureInternal(TextRenderer*, const char*, int count) { return count * 10 * RENDERER_UNITS; }
void Start(TextRenderer*, int) { ++g_log.started; }
int SetOption(TextRenderer*, uint8_t option) {
  g_log.option = option;
  return g_log.optionChangesOutput;
}
void SetConfiguration(TextRenderer*, uint32_t config) { g_log.configuration = config; }

// Only the addresses matter: two distinct non-null values for the draw entries.
int g_drawA, g_drawB;

// Filled by position, so each function must stay in the slot of its member in TextRendererTable. A
// null slot has nothing to call, and tests must keep to paths that do not need it.
const TextRendererTable kTable = {
    Release, nullptr, ForgetFont, nullptr, nullptr, SelectFont, nullptr, nullptr, Initialise, nullptr,
    nullptr, nullptr, MeasurePair, nullptr, nullptr, SetCodePage, nullptr, SetSurfaceSize, nullptr, nullptr,
    nullptr, nullptr, MeasureWide, MeasureInternal, Start, nullptr, nullptr, nullptr, SetOption, nullptr,
    SetConfiguration, &g_drawA, &g_drawB,
};

TextRenderer* Create() {
  ++g_log.created;
  auto* r = new FakeObject;
  r->table = &kTable;
  return r;
}

const char* VersionText() { return "fake " TW_FAKE_VERSION_TEXT; }

// The version number and the version text come from separate macros that have to agree, since the
// test expects "fake 2" from the version-2 library.
TextRendererApi g_api = {sizeof(TextRendererApi), TW_FAKE_VERSION, Create, nullptr, nullptr, VersionText,
                         nullptr, nullptr};

}  // namespace

extern "C" __declspec(dllexport) const void* ApiEntry() { return &g_api; }
// C linkage keeps the exported name plain, as the test looks it up by that string.
extern "C" __declspec(dllexport) FakeLog* FakeRendererLog() { return &g_log; }
