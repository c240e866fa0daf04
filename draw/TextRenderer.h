// The switch between GDI and the DirectWrite renderer of the outside library TwDWrite.dll,
// which stands beside the program. The editor decides only when a renderer exists,
// configures it from the DWrite and DWriteConfig settings and drops it whenever GDI must
// draw (vertical writing, printing, a renderer failure). Without the library every
// window draws and measures with GDI.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

struct ViewDrawState;
struct TextRenderer;

// The renderer object's table, called with the object first; the positions are the
// library's. Entries this program does not call are kept as plain slots.
struct TextRendererTable {
  void (*release)(TextRenderer* r);                                        // 0 destroys the object
  void* slot1;
  void (*forgetFont)(TextRenderer* r, HFONT font);                         // 2 the font is about to go
  void* slot3;
  void* slot4;
  void (*selectFont)(TextRenderer* r, HFONT font);                         // 5
  void* slot6;
  void* slot7;
  int (*initialise)(TextRenderer* r, HWND window, int mode, int a, int b); // 8
  void* slot9;
  void* slot10;
  void* slot11;
  int (*measurePair)(TextRenderer* r, WCHAR first, WCHAR second);          // 12
  void* slot13;
  void* slot14;
  void (*setCodePage)(TextRenderer* r, uint16_t codePage);                 // 15
  // 16: UTF-16 text at (x, y) with ETO options, a clip (may be null) and advances in
  // 1/128 px (may be null); nonzero when drawn.
  int (*drawWide)(TextRenderer* r, HDC dc, int x, int y, UINT options, const RECT* clip, const WCHAR* text,
                  int count, const int* advances);
  void (*setSurfaceSize)(TextRenderer* r, int width, int height);          // 17
  // 18: the renderer's own drawing surface of at least width x height px (the row
  // painter's back buffer), or null.
  HDC (*surfaceDc)(TextRenderer* r, int width, int height);
  // 19: the view point that the surface's top-left corner stands for.
  void (*setSurfaceOrigin)(TextRenderer* r, int x, int y);
  void* slot20;
  // 21: internal text (code-page bytes and escapes) as drawWide.
  int (*drawInternal)(TextRenderer* r, HDC dc, int x, int y, UINT options, const RECT* clip, const char* text,
                      int count, const int* advances);
  int (*measureWide)(TextRenderer* r, const WCHAR* text, int count);       // 22
  int (*measureInternal)(TextRenderer* r, const char* text, int count);    // 23
  void (*start)(TextRenderer* r, int on);                                  // 24 once after initialise
  void* slot25;
  void (*speedCheckDialog)(TextRenderer* r, HWND owner);                   // 26 its speed check
  // 27: its detail dialog over owner, starting from the configuration (DWriteConfig); the
  // configuration chosen, or the one given when cancelled.
  uint32_t (*detailDialog)(TextRenderer* r, HWND owner, uint32_t config);
  int (*setOption)(TextRenderer* r, uint8_t option);                       // 28 non-zero: output changed
  void* slot29;
  void (*setConfiguration)(TextRenderer* r, uint32_t config);              // 30 DWriteConfig
  void* drawEntryA;                                                        // 31, 32: compared by the row
  void* drawEntryB;                                                        //   painter to spot a broken one
};
static_assert(offsetof(TextRendererTable, measurePair) == 12 * 8, "slot 12");
static_assert(offsetof(TextRendererTable, drawWide) == 16 * 8, "slot 16");
static_assert(offsetof(TextRendererTable, drawInternal) == 21 * 8, "slot 21");
static_assert(offsetof(TextRendererTable, measureWide) == 22 * 8, "slot 22");
static_assert(offsetof(TextRendererTable, setConfiguration) == 30 * 8, "slot 30");
static_assert(sizeof(TextRendererTable) == 33 * 8, "33 slots");

struct TextRenderer {
  const TextRendererTable* table;
};

// The block the library's "ApiEntry" returns; at most 56 bytes of it are kept.
//   OFFSET SIZE MEANING
//   0      4    size of the block
//   4      4    interface version (2)
//   8      8    create a renderer object (no arguments; null on failure)
//   32     8    the library's version text
struct TextRendererApi {
  uint32_t size;
  uint32_t version;
  TextRenderer* (*create)();
  void* entry16;
  void* entry24;
  const char* (*versionText)();
  void* entry40;
  void* entry48;
};
static_assert(offsetof(TextRendererApi, create) == 8, "create at 8");
static_assert(offsetof(TextRendererApi, versionText) == 32, "version text at 32");
static_assert(sizeof(TextRendererApi) == 56, "56 bytes are kept");

constexpr int TEXT_RENDERER_VERSION = 2;
constexpr uint32_t DWRITE_ON = 0x40;
constexpr uint32_t DWRITE_SMOOTHING = 0x80;

// Process-wide state.
enum RendererFailure { RENDERER_OK = 0, RENDERER_FAILED = 1, RENDERER_DROPPED = 2 };
extern int g_nRendererFailure;                  // set by the row painter and the window's timer
extern TextRenderer* g_pCurrentRenderer;        // the renderer of the window that is drawing
extern void* g_pRendererDrawEntries[2];         // slots 31 and 32 of it when it was set up
extern int g_nRenderersSuspended;               // views whose renderer is suspended

// 1 when the library is loaded and of interface version 2. A failed load is not tried
// again unless force is set; a wrong version shows "TwDWrite.DLL Version mismatch." once.
int LoadTextRendererLibrary(ViewDrawState* view, int force);
// The same from a given path instead of the program's folder.
int LoadTextRendererLibraryFrom(ViewDrawState* view, const WCHAR* path, int force);
// Frees the library and forgets every process-wide renderer state (the process ends, or a
// test starts over).
void UnloadTextRendererLibrary();
// The library's version text, empty when it is not loaded.
const char* TextRendererVersionText();
// A renderer object of the loaded library, unset up; null without the library. The caller
// releases it.
TextRenderer* CreateLibraryRenderer();

// Makes or drops the view's renderer by DWrite, the writing direction, suspension and
// failure, and hands it the view's fonts; width caches follow a change.
void RecreateTextRenderer(ViewDrawState* view);
void SelectTextRenderer(ViewDrawState* view);
// Nesting: printing and some commands measure with GDI meanwhile.
void SuspendTextRenderer(ViewDrawState* view);
void ResumeTextRenderer(ViewDrawState* view);
// Releases the view's renderer (the window goes).
void ReleaseTextRenderer(ViewDrawState* view);
// The renderer takes a font (and the font set's code page); nothing without one.
void RendererSelectFont(ViewDrawState* view, HFONT font);
void RendererForgetFont(ViewDrawState* view, HFONT font);
