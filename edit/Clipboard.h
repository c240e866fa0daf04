// The clipboard of an editor window: the text builder that turns the selection into
// code-page text, UTF-16, RTF, UTF-8 or internal text; copy, append copy and the formats
// the editor adds to the standard text (the box marker, the fold information, RTF, the
// edit-mode add-in's book data); the paste commands that read them back, as a box too.
//
// Every entry point works on one window's editing part (EditState) and the window's
// ClipHost. The clipboard is opened and closed within each call; while it is open the
// resident process's clipboard history is told to keep away (WMX_CLIPHIST_BEGINWRITE and
// WMX_CLIPHIST_CHECK, platform/Messages.h).
// Window thread only.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditState;

// Output forms of the builder.
enum ClipForm {
  CLIP_FORM_CODE_PAGE = 0,   // code-page text; escapes become the code page's replacement
  CLIP_FORM_UTF16 = 1,
  CLIP_FORM_RTF = 2,
  CLIP_FORM_INTERNAL = 3,    // internal text unchanged
  CLIP_FORM_UTF8 = 6,
};

// Flags of the size and the builder.
enum ClipBuildFlags {
  CLIP_REF_MARK = 1,         // the reference mark before every line
  CLIP_ROW_BREAKS = 2,       // a line break at every row end (the text as wrapped on screen)
};

// Registered format names.
extern const char kRtfFormatName[];       // "Rich Text Format"
extern const char kFoldFormatName[];      // "Tarnwick folding info"
extern const char kBookFormatName[];      // "Fenmoor.Format"
extern const char kBoxMarker[];           // "BOX"
// Texts the clipboard code shows.
extern const char kCopyOverflowMessage[];     // "Copy buffer over error."
extern const char kBoxPasteProgress[];        // "Processing BOX paste..."

// What the clipboard needs of its window. Values the window keeps current, callbacks into
// the parts that are not the clipboard's; each null entry does what its comment says.
struct ClipHost {
  void* context;                 // the owner's pointer, untouched here
  HWND owner;                    // the window that opens the clipboard (may be null)
  uint8_t unicodeMode;           // characters outside the code page stay in the text as escapes
  // The clipboard's sequence number right after a copy of this window that wrote its text
  // as CF_TEXT alone (every character had its form in textAloneCodePage); 0 none.
  DWORD textAloneSequence;
  UINT textAloneCodePage;
  const char* fontFace;          // the display font's face for the RTF header; null: ""
  // The resident process's window, or null when it does not run. Null: none.
  HWND (*residentWindow)(ClipHost* host);
  // The clipboard-history synchronisation around a copy. Null: nothing.
  void (*beginHistorySync)(ClipHost* host);
  void (*waitHistorySync)(ClipHost* host);
  // The resident process keeps a clipboard history and is used (ClipHistFlag, Resident).
  // Null: no history.
  int (*historyOn)(ClipHost* host);
  // The shared byte that says a paste after a history pop runs. Null: nothing.
  void (*setHistoryPopPaste)(ClipHost* host, int running);
  // The pop request to the resident window, sent so that it knows an editor asks. Null:
  // a plain send.
  void (*popHistory)(ClipHost* host, HWND resident);
  // One line of the clipboard trace (only called with SPECIAL_TRACE). Null: the debugger.
  void (*trace)(ClipHost* host, const char* text);
  // Out of memory with the system's message and the code line. Null: a plain message box.
  void (*internalError)(ClipHost* host, unsigned line);
  // The edit-mode add-in: active, its encoding of UTF-16 clipboard text into book data and
  // back (new movable blocks, null on failure), and the note that its data was written.
  // Null: the add-in is not active.
  int (*addinActive)(ClipHost* host);
  HGLOBAL (*addinEncode)(ClipHost* host, HGLOBAL utf16);
  HGLOBAL (*addinDecode)(ClipHost* host, HGLOBAL book);
  void (*addinWritten)(ClipHost* host);
};

// --- sizes and the builder ------------------------------------------------------------------
// Bytes of the selection as code-page text with line breaks and the final NUL.
int SelectionByteSize(EditState* e, int flags);
// The same from the row lengths alone for a normal selection without flags; the logical
// lines the selection touches into *lines when asked.
int SelectionByteSizeFast(EditState* e, int flags, int* lines);
int SelectionByteSizeOf(EditState* e, int flags, uint32_t firstRow, int32_t firstCol, uint32_t lastRow,
                        int32_t lastCol);
// Builds the selection in a form into dest; capacity 0: the caller sized dest with
// SelectionByteSize. Returns the bytes written including the terminator.
int CopyAsRtf(EditState* e, ClipHost* h, char* dest, int flags, int form, int* noCodePageForm, int capacity,
              char* foldInfo, int* someLineHidden, int keepLineEnds);
int CopyRangeIfFits(EditState* e, ClipHost* h, char* dest, int capacity, int form, uint32_t firstRow,
                    int32_t firstCol, uint32_t lastRow, int32_t lastCol, int* bytes, int flags);
// A movable block holding the selection (or the range) in a form; 0 out of memory.
int BuildClipboardText(EditState* e, ClipHost* h, HGLOBAL* out, int form);
int BuildClipboardTextRange(EditState* e, ClipHost* h, HGLOBAL* out, int form, uint32_t firstRow, int32_t firstCol,
                            uint32_t lastRow, int32_t lastCol);

// --- copy ------------------------------------------------------------------------------------
int CopyCommand(EditState* e, ClipHost* h, int clearAfterCopy, int flags);
int CopySelectionToClipboard(EditState* e, ClipHost* h, int flags);
int AppendSelectionToClipboard(EditState* e, ClipHost* h);
// The ranges of a multiple selection as one UTF-16 text, each range on lines of its own
// (appended to the clipboard's text with append). 1 also when nothing could be copied.
int CopyRangesToClipboard(EditState* e, ClipHost* h, int flags, int append);
void AppendCopyCommand(EditState* e, ClipHost* h);
// What EditHost::copySelection of the window calls for Cut and append Cut.
int ClipboardCopyForCut(EditState* e, ClipHost* h, int append);
int OpenClipboardWithCheck(ClipHost* h);
void CloseClipboardNotify(ClipHost* h);
// UTF-16 block -> new movable block of internal text (escapes for what the code page lacks).
HGLOBAL UnicodeClipToInternal(EditState* e, HGLOBAL utf16);
// The clipboard (open) as internal text from the add-in's book data or CF_UNICODETEXT.
HGLOBAL ReadUnicodeClipboard(EditState* e, ClipHost* h);
void DumpClipboard(EditState* e, ClipHost* h);

// --- paste -----------------------------------------------------------------------------------
int PasteCommand(EditState* e, ClipHost* h, int withRefMark);
void PasteAfterHistoryPop(EditState* e, ClipHost* h);
int BoxPasteCommand(EditState* e, ClipHost* h);
void BoxPaste(EditState* e, ClipHost* h, HGLOBAL text);

// Shared by the copy and paste files.
int ClipTraceOn(EditState* e);
void ClipTrace(EditState* e, ClipHost* h, const char* format, ...);
UINT ClipFormatId(const char* name);
