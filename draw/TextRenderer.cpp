/*
 * Loads TwDWrite.dll at most once per process and gives each view a renderer object from it, or
 * none, in which case the view draws and measures with GDI. The load state and the copied entry
 * block are process-wide, while the renderer and its suspend count belong to the view.
 * RecreateTextRenderer does the main work: it weighs the settings, writing direction, failure
 * state and suspension, then drops the renderer or creates and configures it. A change of renderer
 * makes measured widths stale, so the width caches are cleared before anything is wrapped or
 * placed again.
 */
#include "draw/TextRenderer.h"

#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "draw/WidthCache.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"

int g_nRendererFailure;
TextRenderer* g_pCurrentRenderer;
void* g_pRendererDrawEntries[2];
int g_nRenderersSuspended;

namespace {

// 0: not tried yet; kLoadFailed: the load failed (tried again only when forced).
HMODULE const kLoadFailed = reinterpret_cast<HMODULE>(static_cast<intptr_t>(-1));
HMODULE g_hLibrary;
// All zero whenever g_hLibrary holds no module, so no entry pointer outlives the code it points
// into.
TextRendererApi g_Api;

// Missing settings read as 0, which has DWRITE_ON clear and therefore means GDI.
uint32_t DWriteSetting(const ViewDrawState* v) {
  return v->settings ? static_cast<uint32_t>(v->settings->fields.env.DWrite) : 0;
}
uint32_t DWriteConfigSetting(const ViewDrawState* v) {
  return v->settings ? static_cast<uint32_t>(v->settings->fields.env.DWriteConfig) : 0;
}

void ShowHostMessage(ViewDrawState* v, const char* text) {
  if (v && v->host->showMessage) {
    v->host->showMessage(v->host, text);
    return;
  }
  WIDETEXT w;
  PlatformMessageBoxW(nullptr, WideTextOf(&w, text), L"", MB_OK);
}

void DropRenderer(ViewDrawState* v) {
  if (v->renderer) {
    // The process-wide pointer is cleared before release destroys the object, so it never names a
    // dead renderer.
    if (g_pCurrentRenderer == v->renderer) g_pCurrentRenderer = nullptr;
    v->renderer->table->release(v->renderer);
    v->renderer = nullptr;
  }
}

// The view's widths were measured by the other side of the switch.
void AfterRendererChange(ViewDrawState* v) {
  if (v->fontSet && v->fontSet->widths.table) ClearWidthCaches(v->fontSet);
  if (v->host->relayoutCaret) v->host->relayoutCaret(v->host);
}

}  // namespace

int LoadTextRendererLibraryFrom(ViewDrawState* view, const WCHAR* path, int force) {
  // force only clears a remembered failure. A library that is already loaded stays, even when
  // another path is given.
  if (g_hLibrary == kLoadFailed) {
    if (!force) return 0;
    g_hLibrary = nullptr;
  }
  if (g_hLibrary) return 1;
  HMODULE module = LoadLibraryW(path);
  if (!module) {
    g_hLibrary = kLoadFailed;
    return 0;
  }
  using ApiEntryFn = const void* (*)();
  auto entry = reinterpret_cast<ApiEntryFn>(GetProcAddress(module, "ApiEntry"));
  const uint32_t* block = entry ? static_cast<const uint32_t*>(entry()) : nullptr;
  if (!block) {
    FreeLibrary(module);
    g_hLibrary = kLoadFailed;
    return 0;
  }
  memset(&g_Api, 0, sizeof g_Api);
  // A block shorter than the struct leaves its tail zero: one of 16 bytes has create but a null
  // versionText, which the callers test for.
  uint32_t size = block[0] < sizeof g_Api ? block[0] : static_cast<uint32_t>(sizeof g_Api);
  memcpy(&g_Api, block, size);
  // Below 8 bytes the version field was not copied in full, so the size is tested first.
  if (size >= 8 && g_Api.version == TEXT_RENDERER_VERSION) {
    g_hLibrary = module;
    return 1;
  }
  FreeLibrary(module);
  g_hLibrary = kLoadFailed;
  memset(&g_Api, 0, sizeof g_Api);
  ShowHostMessage(view, "TwDWrite.DLL Version mismatch.");
  return 0;
}

int LoadTextRendererLibrary(ViewDrawState* view, int force) {
  WCHAR path[MAX_PATH + 16];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut off. The bare name then leaves the folder to the
  // loader's search order.
  if (n == 0 || n >= MAX_PATH) return LoadTextRendererLibraryFrom(view, L"TwDWrite.dll", force);
  WCHAR* slash = wcsrchr(path, L'\\');
  // The 16 extra characters of the buffer hold the 12-character file name and its terminator
  // behind even the longest folder.
  lstrcpyW(slash ? slash + 1 : path, L"TwDWrite.dll");
  return LoadTextRendererLibraryFrom(view, path, force);
}

// The views' own renderer pointers are not touched, so each view must drop its renderer first.
void UnloadTextRendererLibrary() {
  if (g_hLibrary && g_hLibrary != kLoadFailed) FreeLibrary(g_hLibrary);
  g_hLibrary = nullptr;
  memset(&g_Api, 0, sizeof g_Api);
  g_pCurrentRenderer = nullptr;
  g_pRendererDrawEntries[0] = g_pRendererDrawEntries[1] = nullptr;
  g_nRendererFailure = RENDERER_OK;
  g_nRenderersSuspended = 0;
}

const char* TextRendererVersionText() {
  if (!g_hLibrary || g_hLibrary == kLoadFailed || !g_Api.versionText) return "";
  const char* text = g_Api.versionText();
  return text ? text : "";
}

TextRenderer* CreateLibraryRenderer() {
  if (!g_hLibrary || g_hLibrary == kLoadFailed || !g_Api.create) return nullptr;
  return g_Api.create();
}

void RecreateTextRenderer(ViewDrawState* v) {
  TextRenderer* before = v->renderer;
  // The DC goes before the bitmap, because GDI does not delete a bitmap that is still selected
  // into a DC.
  if (v->backDc) DeleteDC(v->backDc);
  if (v->backBitmap) DeleteObject(v->backBitmap);
  v->backDc = nullptr;
  v->backBitmap = nullptr;
  v->backWidth = v->backHeight = 0;
  const uint32_t dwrite = DWriteSetting(v);
  v->smoothing = (dwrite & DWRITE_SMOOTHING) ? 1 : 0;
  if (g_nRendererFailure != RENDERER_OK) {
    // A failed renderer is not called again: it is forgotten, not released.
    if (g_pCurrentRenderer == v->renderer) g_pCurrentRenderer = nullptr;
    v->renderer = nullptr;
  }
  int outputChanged = 0;
  if (!(dwrite & DWRITE_ON) || ViewIsVertical(v) || g_nRendererFailure != RENDERER_OK || v->rendererSuspend > 0) {
    DropRenderer(v);
  } else {
    LoadTextRendererLibrary(v, 0);
    // An existing renderer is kept and only configured again below.
    if (!v->renderer && g_hLibrary && g_hLibrary != kLoadFailed && g_Api.create) v->renderer = g_Api.create();
    g_pCurrentRenderer = v->renderer;
    if (TextRenderer* r = v->renderer) {
      const TextRendererTable* t = r->table;
      g_pRendererDrawEntries[0] = t->drawEntryA;
      g_pRendererDrawEntries[1] = t->drawEntryB;
      v->smoothing = 1;
      // DWrite is unpacked by bit fields. For 0x00053146 the mode is 3, the two numbers are 1 - 1
      // = 0 and 3 - 1 = 2, and the option byte is 5. A zero nibble passes -1.
      t->initialise(r, v->textWindow, static_cast<int>((dwrite >> 1) & 7), static_cast<int>((dwrite >> 8) & 15) - 1,
                    static_cast<int>((dwrite >> 12) & 15) - 1);
      outputChanged = t->setOption(r, static_cast<uint8_t>(dwrite >> 16)) != 0;
      t->start(r, 1);
      if (v->fontSet) t->setCodePage(r, v->fontSet->codePage);
      t->setSurfaceSize(r, GetSystemMetrics(SM_CXSCREEN), (v->fontSet ? v->fontSet->rowPitch : 16) + 1);
      if (v->fontSet) t->selectFont(r, v->fontSet->viewFont);
      t->setConfiguration(r, DWriteConfigSetting(v));
    }
  }
  // setOption can change the output of a renderer that stays the same object, so comparing
  // pointers alone would leave old widths in the cache.
  if (v->renderer != before || outputChanged) AfterRendererChange(v);
}

void SelectTextRenderer(ViewDrawState* v) {
  const uint32_t dwrite = DWriteSetting(v);
  v->smoothing = (dwrite & DWRITE_SMOOTHING) ? 1 : 0;
  if (!(dwrite & DWRITE_ON) || ViewIsVertical(v)) {
    TextRenderer* before = v->renderer;
    DropRenderer(v);
    if (before) AfterRendererChange(v);
  } else if (!v->renderer) {
    // Reached only without a renderer. An existing one is left as configured, so changed settings
    // need RecreateTextRenderer itself.
    RecreateTextRenderer(v);
  }
  if (v->renderer) v->smoothing = 1;
}

void SuspendTextRenderer(ViewDrawState* v) {
  if (v->rendererSuspend == 0) {
    ++g_nRenderersSuspended;
    DropRenderer(v);
    // Cleared before the rewrap, which would otherwise break lines at the renderer's widths.
    if (v->fontSet) ClearWidthCaches(v->fontSet);
    if (v->fontSet && v->fontSet->proportional && v->host->rewrapDocument) v->host->rewrapDocument(v->host);
    v->smoothing = 0;
  }
  ++v->rendererSuspend;
}

void ResumeTextRenderer(ViewDrawState* v) {
  if (v->rendererSuspend <= 0) return;
  // Only the outermost resume acts: after two suspensions the count goes 2, 1, 0 and the renderer
  // returns at 0. An unmatched call was turned away above.
  if (--v->rendererSuspend != 0) return;
  if (g_nRenderersSuspended > 0) --g_nRenderersSuspended;
  RecreateTextRenderer(v);
  if (v->renderer) {
    if (v->fontSet && v->fontSet->proportional && v->host->rewrapDocument) v->host->rewrapDocument(v->host);
    if (v->textWindow) InvalidateRect(v->textWindow, nullptr, FALSE);
  }
}

void ReleaseTextRenderer(ViewDrawState* v) { DropRenderer(v); }

void RendererSelectFont(ViewDrawState* v, HFONT font) {
  if (!v->renderer) return;
  v->renderer->table->selectFont(v->renderer, font);
  if (v->fontSet) v->renderer->table->setCodePage(v->renderer, v->fontSet->codePage);
}

void RendererForgetFont(ViewDrawState* v, HFONT font) {
  if (v->renderer && font) v->renderer->table->forgetFont(v->renderer, font);
}
