// What the text store needs of the window, the shell and the drawing code, kept as one
// small record of values and callbacks. This is the boundary: the editor window fills it
// from its settings and services; tests and the benchmark fill it with fakes. A null
// callback falls back to the behaviour written next to it.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"

struct TextHost;

// Text of the string-table entries the store shows. The ids are the window's string table.
enum TextStringId {
  TEXT_STR_NOT_ENOUGH_MEMORY = IDS_NOT_ENOUGH_MEMORY,
  TEXT_STR_SWAP_CREATE = IDS_SWAP_CREATE_FAILED,
  TEXT_STR_SWAP_WRITE = IDS_SWAP_WRITE_FAILED,
  TEXT_STR_SWAP_READ = IDS_SWAP_READ_FAILED,
  TEXT_STR_LINE_LIMIT = IDS_LINE_LIMIT,
  TEXT_STR_FATAL_INTERNAL = IDS_FATAL_INTERNAL,
};
const char* TextStringText(int id);

struct TextHost {
  void* context;                 // owner's own pointer, untouched by the store

  // Settings values (Env group).
  uint32_t cacheMax;             // CacheMax: low 12 bits = resident-page budget in MB (0 = 32 pages)
  int32_t maxLine;               // MaxLine: editable maximum line count
  uint32_t specialFlags;         // SpecialFlags (platform/EnvSwitchBits.h): the swap folder, kept save buffers

  // Out-of-memory report ("%s\n\ncode=%u line=%u" with string 12). Null: a message box.
  void (*showOutOfMemory)(TextHost* host, unsigned line);
  // File-error message: string, line end, system text for the error, path. Null: a message box.
  void (*showFileError)(TextHost* host, const char* path, DWORD error, int stringId);
  // Plain message box with a text. Null: a message box.
  void (*showMessage)(TextHost* host, const char* text);
  // Posts WMX_LINE_LIMIT_REACHED to the window. Null: nothing is posted.
  void (*postLineLimitReached)(TextHost* host);
  // The live swap-file count (HangCheckVer) changed by delta. Null: nothing.
  void (*swapFileCountChanged)(TextHost* host, int delta);
  // InitEmptyText's resets of other parts (caret view, scroll positions, colouring,
  // found strings, toolbar search box). Null: nothing.
  void (*emptyTextReset)(TextHost* host);
  // The text base moved (ResetPageStore): the caret view, draw state, highlighter and search
  // keep copies of it. Null: only the document's own copy is kept.
  void (*textBaseChanged)(TextHost* host, char* textBase);
  // Width of a UTF-16 unit in the view font, in 1/128 cells (cell = 128). Null: 128 below
  // U+1100 and 256 above, the common case of a fixed-width Japanese font.
  int (*measureUnit)(TextHost* host, WCHAR unit);

  // The drawing code's text measures with the view font (pixels). Null: fixed cells of
  // layout.cellWidth, double-byte characters and wide escapes two cells.
  int (*measureTextWidth)(TextHost* host, const char* bytes, int length);
  // Bytes of the text that fit in the width, whole characters only.
  int (*fitTextToWidth)(TextHost* host, const char* bytes, int length, int pixelWidth);

  // The knobs of the load and save pipelines (platform/PipelineKnobs.h; null: the
  // defaults). Its noPageProtection: pages keep read-write access throughout (no
  // protection changes); else resident pages are read-only and free pages inaccessible.
  const struct PipelineKnobs* knobs;

  int32_t lineLimitNoticePending; // set when the notice was posted, cleared by the window once shown

  // Around a re-wrap of the whole document: the places the window keeps in rows besides the
  // caret, the top row and the selection (a second view's) go to logical lines first and
  // come back to rows after. Null: nothing else is kept.
  void (*rewrapStarting)(TextHost* host);
  void (*rewrapEnded)(TextHost* host);
};
