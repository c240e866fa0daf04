// Linking an editor process (or the resident process, a common frame, a pane) to the
// two shared blocks: the named mapping "TarnwickShareMem2ex" and the block of
// TARNMSUB.DLL. Both are linked at start-up and left together at exit.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <string.h>

#include "platform/HelperBlock.h"
#include "platform/HistoryList.h"
#include "platform/SharedMem.h"
#include "search/SearchShared.h"

// The four search-text pointers a window's search state receives when linking succeeds.
struct SharedSearchPointers {
  char* legacySearch;    // helper block 25332
  char* legacyReplace;   // helper block 25592
  uint16_t* searchW;     // block 42128
  uint16_t* replaceW;    // block 50320
};

struct SharedMemLink;
inline void LinkSearchShared(const SharedMemLink* link, SearchSharedLink* out);
// What the blocks need of the settings layer; null entries are skipped.
struct SharedBlockServices {
  int (*loadDat)(SharedMemLink* link, int relock);     // fill both blocks from the settings
  int (*saveDat)(SharedMemLink* link, int forceKeys);  // write them back
  void (*readOpenFilterSpec)(SharedMemLink* link);     // re-read the open-dialog filter list
  const uint8_t* defaultKeyHead;                       // 100 bytes: the built-in right-click menu
};

struct SharedMemLink {
  TarnwickSharedMem* helper;     // null until linked
  HANDLE mapping;                // the "TarnwickShareMem2ex" mapping
  TarnwickShareMem2ex* view;     // null until linked
  HMODULE helperLibrary;
  uint32_t helperBytes;          // readable bytes of the helper block
  // Set by the owner before linking.
  SharedSearchPointers* search;  // may be null
  const SharedBlockServices* services;
  void* servicesContext;         // handed to the services (the settings layer's context)
  HWND frame;                    // this instance's frame window
  HWND top;                      // its top-level window (a common frame while tabbed)
  int residentInstance;          // the resident process's own instance (not a common frame)
};

// Codes of OpenSharedMemory (low 16 bits), with the two flag bits added to codes 1-4.
enum : uint32_t {
  SHAREOPEN_ELEVATION = 1,
  SHAREOPEN_WRITABILITY = 2,
  SHAREOPEN_USER = 3,
  SHAREOPEN_NO_EDITOR = 4,
  SHAREOPEN_ACCESS_DENIED = 5,
  SHAREOPEN_MAP_FAILED = 6,
  SHAREOPEN_VERSION = 7,
  SHAREOPEN_CREATE_FAILED = 0xFFFF,
  SHAREOPEN_WINDOW_EXISTS = 0x10000,
  SHAREOPEN_SELF_ELEVATED = 0x20000,
};

#define EDITOR_FRAME_CLASS L"Tarnwick32Class"

// 1 when this process created the block. 0 otherwise: *code unchanged (the caller sets
// it to 0 first) means attached to a running block, any other value is a failure.
int OpenSharedMemory(SharedMemLink* link, uint32_t* code);
// Loads TARNMSUB.DLL from the program folder, links its block and sets the attach
// marker; resets both blocks when fresh or when the block's first 25,323 bytes are
// zero. A missing library or export shows string 143, a block shorter than 59,408
// readable bytes string 356 (the links are then closed); both return 0.
int OpenHelperSharedMemory(SharedMemLink* link, int fresh);
int OpenHelperSharedMemoryFrom(SharedMemLink* link, const WCHAR* libraryPath, int fresh);
// Fills both blocks from the stored settings and clears the run-time fields.
int ResetSharedBlocks(SharedMemLink* link, int keepWindows);
int SaveSharedBlocks(SharedMemLink* link);
// Takes the frame out of the window table and the icon table (order not kept), under the
// small shared lock; without the lock the tables are left as they are.
void RemoveWindowFromSharedTables(SharedMemLink* link);
// Leaves both blocks; the last editor-class window to leave saves them. A link with
// only one block linked just releases it.
void CloseSharedMemory(SharedMemLink* link);

// How a pane plug-in reaches the block: open the running block by name and use it only
// when it is whole and carries format 4100. 1 when view and mapping are set.
int AttachSharedMemoryView(SharedMemLink* link);
// Start-up's text for a failure code of OpenSharedMemory (into out, at least 64 units);
// 0 for the codes that have no text of their own (1 is the elevation question, 6 the
// internal-error box, 0xFFFF ends the start without a message).
int SharedOpenErrorText(uint32_t code, WCHAR* out, int units);

// The window-table record of frame, or null. With claim, a frame not yet listed gets the
// next free record (null when all 64 are taken): a claim must hold the small shared lock
// (LockSharedSmall), as every editor process claims and removes records of the table.
// Only the window itself writes its record.
WINDOW_RECORD* ShareWindowRecord(TarnwickShareMem2ex* s, uint64_t frame, int claim);
// Claims or finds the frame's record and has fill write it, under the small shared lock.
// 0 when the lock was not had or the table is full (fill is then not called).
int ShareUpdateWindowRecord(TarnwickShareMem2ex* s, uint64_t frame, void (*fill)(WINDOW_RECORD*, void*),
                            void* context);
// Notes the frame's tab icon, replacing an older one of the same frame (the caller
// destroys that one), under the small shared lock; 0 when full or without the lock.
int ShareSetWindowIcon(TarnwickShareMem2ex* s, uint64_t frame, uint64_t icon);
uint64_t ShareWindowIcon(const TarnwickShareMem2ex* s, uint64_t frame);

// Identity of this process as the block records it.
int IsProcessElevated();
int IsSettingsKeyNotWritable();
void GetLogonUserName(char* out256);
// Readable bytes from address on (the committed, readable pages that follow it).
uint32_t ReadableBytesAt(const void* address);

#define MSG_TARNMSUB_NOT_FOUND L"TARNMSUB.DLL is not found."
#define MSG_TARNMSUB_OLD L"TARNMSUB.DLL is old for this vessa.exe"
#define MSG_APP_CAPTION L"Vessa Editor"

// --- bounded reads of fields another process may have written ---------------------
inline int ShareClamp(int32_t value, int limit) { return value < 0 ? 0 : (value > limit ? limit : value); }
inline int ShareWindowCount(const TarnwickShareMem2ex* s) { return ShareClamp(s->windowCount, WINDOW_TABLE_MAX); }
inline int ShareIconCount(const TarnwickShareMem2ex* s) { return ShareClamp(s->iconCount, ICON_TABLE_MAX); }
inline int ShareMarkCount(const TarnwickShareMem2ex* s) { return ShareClamp(s->markCount, MARK_TABLE_MAX); }
inline int ShareExitCount(const TarnwickShareMem2ex* s) { return ShareClamp(s->exitAllCount, EXIT_LIST_MAX); }
inline int ShareSwitchCount(const TarnwickShareMem2ex* s) { return ShareClamp(s->switchCount, SWITCH_LIST_MAX); }
inline int ShareActivationCount(const TarnwickShareMem2ex* s) {
  return ShareClamp(s->activationCount, ACTIVATION_LIST_SLOTS - 1);
}
inline int ShareStackingCount(const TarnwickShareMem2ex* s) {
  return ShareClamp(s->stackingCount, ACTIVATION_LIST_SLOTS - 1);
}
inline int ShareKeyMacroLength(const TarnwickShareMem2ex* s) {
  return s->keyMacro.length > KEYMACRO_CODE_BYTES ? KEYMACRO_CODE_BYTES : s->keyMacro.length;
}
inline int ShareStandbyCount(const TarnwickSharedMem* h) { return ShareClamp(h->standbyCount, STANDBY_TABLE_MAX); }
// Set by an editor before it writes the clipboard, cleared by the resident process once the
// clipboard history has the change.
inline uint8_t& ShareClipboardPending(TarnwickSharedMem* h) { return h->autoSmooth[HM_CLIPBOARD_PENDING - HM_PAINT_SPEED]; }
// The painter's adaptive paint-speed level (an i32 0..10 at the start of the smoothing
// bytes, not aligned: read and written as bytes).
inline int32_t SharePaintSpeed(const TarnwickSharedMem* h) {
  int32_t level;
  memcpy(&level, h->autoSmooth, sizeof level);
  return level;
}
inline void SetSharePaintSpeed(TarnwickSharedMem* h, int32_t level) { memcpy(h->autoSmooth, &level, sizeof level); }
// Copies a text field of fieldBytes into out (outBytes), always terminated.
void ShareCopyText(char* out, int outBytes, const char* field, int fieldBytes);
// Stores text into a field of fieldBytes, cut to fit and terminated.
void ShareStoreText(char* field, int fieldBytes, const char* text);

// --- the lists of the block ----------------------------------------------------------
inline HistoryRef ShareSearchHistory(TarnwickShareMem2ex* s) { return {s->searchHistory, SEARCH_HISTORY_BYTES}; }
inline HistoryRef ShareReplaceHistory(TarnwickShareMem2ex* s) { return {s->replaceHistory, REPLACE_HISTORY_BYTES}; }
inline HistoryRef ShareGrepFileHistory(TarnwickShareMem2ex* s) { return {s->grepFileHistory, GREPFILE_HISTORY_BYTES}; }
inline HistoryRef ShareFileHistory(TarnwickShareMem2ex* s) { return {s->fileHistory, FILE_HISTORY_BYTES}; }
inline HistoryRef ShareDesktopHistory(TarnwickShareMem2ex* s) { return {s->desktopHistory, DESKTOP_HISTORY_BYTES}; }
inline HistoryRef ShareProjectHistory(TarnwickShareMem2ex* s) { return {s->projectHistory, PROJECT_HISTORY_BYTES}; }
inline HistoryRef ShareMacroValues(TarnwickShareMem2ex* s) { return {s->macroValues, MACRO_VALUES_BYTES}; }
inline HistoryRef ShareBookmarkList(TarnwickShareMem2ex* s) { return {s->bookmarkList, BOOKMARK_LIST_BYTES}; }

// Where the search of this process finds its shared fields (all null until linked).
inline void LinkSearchShared(const SharedMemLink* link, SearchSharedLink* out) {
  *out = SearchSharedLink{};
  if (TarnwickSharedMem* h = link->helper) {
    out->options = reinterpret_cast<SEARCH_OPTIONS_BLOCK*>(h->searchOptions);
    out->findDialogOpen = reinterpret_cast<uint8_t*>(h) + HM_FIND_DIALOG_OPEN;
    out->grepFullPath = reinterpret_cast<uint8_t*>(h) + HM_GREP_FULL_PATH;
    out->limitToSelection = reinterpret_cast<uint8_t*>(h) + offsetof(TarnwickSharedMem, searchRange);
    out->macroState = reinterpret_cast<uint8_t*>(h) + offsetof(TarnwickSharedMem, macroState);
    // Both words lie on 8-byte boundaries of the page-aligned block.
    out->linkStartWindow = reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(h) +
                                                       offsetof(TarnwickSharedMem, lastSearchWindow));
    out->linkNextWindow = reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(h) +
                                                      offsetof(TarnwickSharedMem, searchPosition));
  }
  if (TarnwickShareMem2ex* v = link->view) {
    out->ex = reinterpret_cast<SEARCH_EX_BLOCK*>(v->searchEx);
    out->searchW = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(v) + offsetof(TarnwickShareMem2ex, searchW));
    out->replaceW = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(v) + offsetof(TarnwickShareMem2ex, replaceW));
    out->findDialogWindow = reinterpret_cast<uint8_t*>(v) + offsetof(TarnwickShareMem2ex, findDialogWindow);
    out->multiLineEdit = v->multiLineEdit;
  }
}
