/*
 * Links a process to two memory blocks that running editors share: a named file mapping, and a
 * block handed out by an exported function of a helper library. OpenSharedMemory creates or joins
 * the mapping, while AttachSharedMemoryView joins an existing one without comparing user or
 * elevation. OpenHelperSharedMemory then adds the second block and has ResetSharedBlocks fill both
 * when that block is new. The link record carries handles and pointers from call to call, and the
 * window and icon tables in the mapping are packed arrays searched by frame handle.
 * CloseSharedMemory takes the process out of the tables, saves through the services record if no
 * other editor window is found, and releases both blocks.
 */
#include "shell/SharedMemLink.h"

#include <stdio.h>
#include <string.h>

#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/ShareLock.h"

namespace {

void ShowLinkError(const WCHAR* text) {
  PlatformMessageBoxW(nullptr, text, MSG_APP_CAPTION, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

bool AllZero(const void* p, size_t bytes) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < bytes; i++)
    if (b[i]) return false;
  return true;
}

// The event-macro flags are cached in the block, so that a change of the settings made in
// one editor counts in every other at once. The process's cache follows the view last
// linked, and goes back to its own when that view is let go.
const TarnwickShareMem2ex* g_eventCacheView = nullptr;

// The cache consists of pointers into the mapped block, so it must be unset before that view is
// unmapped; UnlinkView does this by comparing with g_eventCacheView.
void BindEventMacroCache(TarnwickShareMem2ex* s) {
  EventMacroCache cache = {&s->eventMacroFlagCached,
                           &s->eventMacroFlag,
                           {&s->updateEventCached, &s->cursorEventCached, &s->activeEventCached},
                           {&s->updateEventValue, &s->cursorEventValue, &s->activeEventValue}};
  SetEventMacroCache(&cache);
  g_eventCacheView = s;
}

// A view without a mapping handle is memory the caller lent the link (tests).
void UnlinkView(SharedMemLink* link) {
  // If another view was bound after this one, the cache belongs to that view and stays as it is.
  if (link->view && link->view == g_eventCacheView) {
    SetEventMacroCache(nullptr);
    g_eventCacheView = nullptr;
  }
  if (link->view && link->mapping) UnmapViewOfFile(link->view);
  if (link->mapping) CloseHandle(link->mapping);
  link->view = nullptr;
  link->mapping = nullptr;
}

// The helper block was obtained from the library, so its pointer and size are dropped together
// with the library handle. A link without a helper passes through unharmed.
void UnlinkHelper(SharedMemLink* link) {
  if (link->helperLibrary) FreeLibrary(link->helperLibrary);
  link->helperLibrary = nullptr;
  link->helper = nullptr;
  link->helperBytes = 0;
}

}  // namespace

// A token that cannot be opened or queried counts as not elevated. OpenSharedMemory stores this
// result in a new block and requires later processes to match it.
int IsProcessElevated() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
  // Only a token that has a linked token and reports elevation counts: an account
  // without user-account control reports "default" and is not marked elevated.
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  int elevated = 0;
  if (GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) && type == TokenElevationTypeFull) {
    TOKEN_ELEVATION elevation = {};
    if (GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
      elevated = elevation.TokenIsElevated ? 1 : 0;
  }
  CloseHandle(token);
  return elevated;
}

// Opening the key with write and create rights is the whole test; nothing is written. When
// g_fRegIni is set the registry is not asked and the answer is 0.
int IsSettingsKeyNotWritable() {
  if (g_fRegIni) return 0;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) !=
      ERROR_SUCCESS)
    return 1;
  RegCloseKey(key);
  return 0;
}

void GetLogonUserName(char* out256) {
  WCHAR name[257];
  DWORD units = 257;
  // OpenSharedMemory compares the name field with memcmp, bytes after the terminator included, so
  // the rest of the buffer must be zero. A failed name query leaves an empty name.
  memset(out256, 0, 256);
  if (!GetUserNameW(name, &units)) return;
  // The block keeps ANSI text; a name the code page cannot hold still compares equal
  // between two processes of the same user, which is all the field is for.
  WideCharToMultiByte(CP_ACP, 0, name, -1, out256, 255, nullptr, nullptr);
  out256[255] = 0;
}

// Counts the bytes that can be read from the address onward by walking adjacent memory regions
// until one is uncommitted, guarded or unreadable. The result tells what can be touched, not how
// large an object is: it runs to the end of a region, so a block is normally reported somewhat
// larger than it is.
uint32_t ReadableBytesAt(const void* address) {
  const uint8_t* p = static_cast<const uint8_t*>(address);
  uint64_t total = 0;
  const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                         PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  while (total < 0x10000000) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(p + total, &info, sizeof info)) break;
    if (info.State != MEM_COMMIT || !(info.Protect & readable) || (info.Protect & PAGE_GUARD)) break;
    // Measured from p, not from the region start, so an address inside a region counts only what
    // follows it. With p 0x100 bytes into a region of 0x3000, total becomes 0x2F00 and the next
    // query starts at the following region.
    total = (const uint8_t*)info.BaseAddress + info.RegionSize - p;
  }
  return (uint32_t)total;
}

// The field need not be terminated: reading stops at fieldBytes or at the first zero. The output
// is terminated and cut to fit, so "abcdef" with outBytes 4 gives "abc".
void ShareCopyText(char* out, int outBytes, const char* field, int fieldBytes) {
  if (outBytes <= 0) return;
  int n = 0;
  while (n < fieldBytes && n + 1 < outBytes && field[n]) {
    out[n] = field[n];
    n++;
  }
  out[n] = 0;
}

void ShareStoreText(char* field, int fieldBytes, const char* text) {
  if (fieldBytes <= 0) return;
  int n = 0;
  while (text && text[n] && n + 1 < fieldBytes) {
    field[n] = text[n];
    n++;
  }
  // Clears the whole rest of the field, which both terminates the text and removes the tail of a
  // longer earlier one. The loop leaves at least one byte for this; a null text clears the field
  // entirely.
  memset(field + n, 0, fieldBytes - n);
}

// Returns 1 when this process created the block, and 0 both for a join and for a failure. The code
// is written on failure alone, so the caller must clear it beforehand, or check link->view, to
// tell those two apart.
int OpenSharedMemory(SharedMemLink* link, uint32_t* code) {
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SHAREMEM_SIZE, SHAREMEM_NAME);
  // Read at once, because a successful create also reports through it whether the mapping already
  // existed, and the calls further down may overwrite it.
  DWORD error = GetLastError();
  if (!mapping) {
    *code = error == ERROR_ACCESS_DENIED ? SHAREOPEN_ACCESS_DENIED : SHAREOPEN_CREATE_FAILED;
    return 0;
  }
  link->mapping = mapping;
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, SHAREMEM_SIZE);
  if (!view) {
    CloseHandle(mapping);
    link->mapping = nullptr;
    *code = SHAREOPEN_MAP_FAILED;
    return 0;
  }
  TarnwickShareMem2ex* s = static_cast<TarnwickShareMem2ex*>(view);
  link->view = s;
  BindEventMacroCache(s);

  const uint8_t elevated = (uint8_t)IsProcessElevated();
  const uint8_t notWritable = (uint8_t)IsSettingsKeyNotWritable();
  char user[256];
  GetLogonUserName(user);

  if (error != ERROR_ALREADY_EXISTS) {
    memset(s, 0, SHAREMEM_SIZE);
    s->version = SHAREMEM_VERSION;
    s->magic = SHAREMEM_MAGIC;
    s->creatorElevated = elevated;
    s->creatorNotWritable = notWritable;
    memcpy(s->creatorUser, user, sizeof s->creatorUser);
    // Later starts compare their program path with this one (a running editor of
    // another install folder must not be joined).
    WCHAR program[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // With a truncated path or a failed conversion the terminator is not forced here; the earlier
    // memset has already left the field zeroed for the cases where nothing is copied.
    if (n && n < MAX_PATH && WideToInternalN(s->creatorProgramPath, program, sizeof s->creatorProgramPath) >= 0)
      s->creatorProgramPath[sizeof s->creatorProgramPath - 1] = 0;
    if (link->search) {
      // These point into the mapping itself, so they hold only as long as the view stays mapped.
      link->search->searchW = s->searchW;
      link->search->replaceW = s->replaceW;
    }
    return 1;
  }

  // Comes before any other field is read, since a block with another version may have a different
  // layout.
  if (s->version != SHAREMEM_VERSION || s->magic != SHAREMEM_MAGIC) {
    UnlinkView(link);
    *code = SHAREOPEN_VERSION;
    return 0;
  }
  // Looked up once because it serves twice: a block without any editor window is refused unless a
  // resident start is pending, and the failure code reports whether a window was there.
  const bool window = FindWindowW(EDITOR_FRAME_CLASS, nullptr) != nullptr;
  uint32_t failure = 0;
  if (s->creatorElevated != elevated)
    failure = SHAREOPEN_ELEVATION;
  else if (s->creatorNotWritable != notWritable)
    failure = SHAREOPEN_WRITABILITY;
  else if (memcmp(s->creatorUser, user, sizeof s->creatorUser) != 0)
    failure = SHAREOPEN_USER;
  else if (!window && !s->residentStartPending)
    failure = SHAREOPEN_NO_EDITOR;
  if (failure) {
    UnlinkView(link);
    if (window) failure += SHAREOPEN_WINDOW_EXISTS;
    if (elevated) failure += SHAREOPEN_SELF_ELEVATED;
    *code = failure;
    return 0;
  }
  if (link->search) {
    link->search->searchW = s->searchW;
    link->search->replaceW = s->replaceW;
  }
  return 0;
}

// The link must not hold a mapping yet, as both members are overwritten. They are set only after
// the checks pass, so a failed attach leaves the link unchanged.
int AttachSharedMemoryView(SharedMemLink* link) {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, SHAREMEM_NAME);
  if (!mapping) return 0;
  // Size 0 maps the section to its end, whatever its length, so a shorter block still maps and is
  // then turned away by the size check, which has to precede the read of the version.
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  TarnwickShareMem2ex* s = static_cast<TarnwickShareMem2ex*>(view);
  // A block made by someone else may be shorter than ours: it is not ours then.
  if (!s || ReadableBytesAt(s) < SHAREMEM_SIZE || s->version != SHAREMEM_VERSION) {
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
  }
  link->mapping = mapping;
  link->view = s;
  BindEventMacroCache(s);
  return 1;
}

int SharedOpenErrorText(uint32_t code, WCHAR* out, int units) {
  // The fixed texts are at most 47 characters long, so 64 units hold them and the formatted one
  // too. A smaller buffer is refused untouched.
  if (units < 64) return 0;
  // OpenSharedMemory may add flags to the reason, so only the low 16 bits are looked at: 0x10007
  // would be handled as reason 7. Reasons without a case here give an empty text and 0.
  switch (code & 0xFFFF) {
    case SHAREOPEN_ELEVATION:
    case SHAREOPEN_WRITABILITY:
    case SHAREOPEN_USER:
    case SHAREOPEN_NO_EDITOR:
      swprintf(out, units, L"Shared memory link error.(%02d)\n", (int)(code & 0xFFFF));
      return 1;
    case SHAREOPEN_ACCESS_DENIED:
      wcscpy(out, L"Shared memory access denied error.");
      return 1;
    case SHAREOPEN_VERSION:
      wcscpy(out, L"Already running different version Vessa Editor.");
      return 1;
    default:
      out[0] = 0;
      return 0;
  }
}

// With claim set the table may grow, so the caller should hold the small shared lock, as
// ShareUpdateWindowRecord does. The pointer is not lasting: removing a window moves the last
// record into the freed slot, so it may later describe another window.
WINDOW_RECORD* ShareWindowRecord(TarnwickShareMem2ex* s, uint64_t frame, int claim) {
  if (!s || !frame) return nullptr;
  int count = ShareWindowCount(s);
  for (int i = 0; i < count; i++)
    if (s->windows[i].frame == frame) return &s->windows[i];
  if (!claim || count >= WINDOW_TABLE_MAX) return nullptr;
  WINDOW_RECORD* r = &s->windows[count];
  // The slot may still hold a removed window's data, so it is cleared before the raised count
  // makes it part of the table.
  memset(r, 0, sizeof *r);
  r->frame = frame;
  s->windowCount = count + 1;
  return r;
}

int ShareUpdateWindowRecord(TarnwickShareMem2ex* s, uint64_t frame, void (*fill)(WINDOW_RECORD*, void*),
                            void* context) {
  if (!s || !frame || !LockSharedSmall()) return 0;
  WINDOW_RECORD* r = ShareWindowRecord(s, frame, 1);
  // The callback runs with the lock held and gets either the existing record or a zeroed one with
  // just the frame set. When the table is full there is no record, and the result is 0.
  if (r && fill) fill(r, context);
  UnlockSharedSmall();
  return r ? 1 : 0;
}

// Updates the window's entry or appends one, and returns 0 if the table is full.
// RemoveWindowFromSharedTables later destroys the stored icon, so the handle must be one that may
// be destroyed.
int ShareSetWindowIcon(TarnwickShareMem2ex* s, uint64_t frame, uint64_t icon) {
  if (!s || !frame || !LockSharedSmall()) return 0;
  int done = 1;
  int count = ShareIconCount(s);
  int i = 0;
  while (i < count && s->icons[i].frame != frame) i++;
  if (i < count) {
    s->icons[i].icon = icon;
  } else if (count < ICON_TABLE_MAX) {
    s->icons[count].frame = frame;
    s->icons[count].icon = icon;
    s->iconCount = count + 1;
  } else {
    done = 0;
  }
  UnlockSharedSmall();
  return done;
}

uint64_t ShareWindowIcon(const TarnwickShareMem2ex* s, uint64_t frame) {
  if (!s) return 0;
  int count = ShareIconCount(s);
  for (int i = 0; i < count; i++)
    if (s->icons[i].frame == frame) return s->icons[i].icon;
  return 0;
}

// Failure leaves the link in one of two states: without a library or block the mapping stays
// linked, while a block that is too short releases both. CloseSharedMemory copes with either.
int OpenHelperSharedMemoryFrom(SharedMemLink* link, const WCHAR* libraryPath, int fresh) {
  HMODULE library = LoadLibraryW(libraryPath);
  typedef void* (*GetBlockFn)();
  GetBlockFn get = library ? reinterpret_cast<GetBlockFn>(GetProcAddress(library, HELPERMEM_EXPORT)) : nullptr;
  void* block = get ? get() : nullptr;
  if (!block) {
    if (library) FreeLibrary(library);
    ShowLinkError(MSG_TARNMSUB_NOT_FOUND);
    return 0;
  }
  link->helperLibrary = library;
  link->helper = static_cast<TarnwickSharedMem*>(block);
  link->helperBytes = ReadableBytesAt(block);
  // Checked before anything is written: a reset would write past a shorter block.
  if (link->helperBytes < HELPERMEM_SIZE) {
    ShowLinkError(MSG_TARNMSUB_OLD);
    UnlinkHelper(link);
    UnlinkView(link);
    return 0;
  }
  if (link->search) {
    link->search->legacySearch = link->helper->searchText;
    link->search->legacyReplace = link->helper->replaceText;
  }
  if (link->view) link->view->attached = 1;
  // An all-zero start of the block means nobody has filled it yet, so the settings are loaded even
  // when the caller did not ask for a fresh start.
  if (fresh || AllZero(link->helper, HELPERMEM_FRESH_BYTES)) ResetSharedBlocks(link, 0);
  return 1;
}

int OpenHelperSharedMemory(SharedMemLink* link, int fresh) {
  WCHAR path[MAX_PATH + 16];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, and a library name attached to it would point
  // to the wrong place.
  if (n == 0 || n >= MAX_PATH) {
    ShowLinkError(MSG_TARNMSUB_NOT_FOUND);
    return 0;
  }
  WCHAR* slash = wcsrchr(path, L'\\');
  // Replaces the program's file name and keeps its folder. The 16 extra units in the buffer leave
  // room for a library name longer than the program's.
  wcscpy(slash ? slash + 1 : path, HELPERMEM_DLL_NAME);
  return OpenHelperSharedMemoryFrom(link, path, fresh);
}

// Loads the settings first and then clears run-time state such as macro and dialog fields, so
// whatever the load left in them does not survive. With keepWindows set, the window tables, tab
// groups and resident window stay, as editors are still using them.
int ResetSharedBlocks(SharedMemLink* link, int keepWindows) {
  TarnwickSharedMem* h = link->helper;
  TarnwickShareMem2ex* s = link->view;
  if (!h || !s) return 0;
  const SharedBlockServices* sv = link->services;
  if (sv && sv->loadDat) sv->loadDat(link, keepWindows);
  h->recordFlag = 0;
  s->markListLock = 0;
  h->macroState = 0;
  h->macroHandOverState = 0;
  h->macroHandOverByte = 0;
  h->autoSmooth[HM_FIND_DIALOG_OPEN - HM_PAINT_SPEED] = 0;
  s->findDialogWindow = 0;
  if (!keepWindows) h->residentWindow = 0;
  if (sv && sv->readOpenFilterSpec) sv->readOpenFilterSpec(link);
  if (sv && sv->defaultKeyHead) {
    // Copied out with memcpy because the command sits at a byte offset in the table. Zero means
    // the loaded assignment has no head, and the default one is put in; any other value leaves the
    // table as loaded. This has to follow loadDat.
    uint16_t first;
    memcpy(&first, h->keyTable + HM_KEY_RIGHTMENU_FIRST_COMMAND, 2);
    if (first == 0) memcpy(h->keyTable, sv->defaultKeyHead, HM_KEY_DEFAULT_HEAD_BYTES);
  }
  if (!keepWindows) {
    memset(s->tabGroups, 0, sizeof s->tabGroups);
    // Dropping the count is enough to empty the table, since ShareWindowRecord clears each slot
    // when it claims it.
    s->windowCount = 0;
    s->iconCount = 0;
    s->lastCreatedFrame = 0;
    s->outputResultWindow = 0;
  }
  h->exitAllState = 0;
  return 1;
}

// Returns 0 only when a block is not linked; the result of saveDat is not passed on. The 0 given
// to saveDat means the key assignment is not forced out.
int SaveSharedBlocks(SharedMemLink* link) {
  if (!link->helper || !link->view) return 0;
  if (link->services && link->services->saveDat) link->services->saveDat(link, 0);
  return 1;
}

void RemoveWindowFromSharedTables(SharedMemLink* link) {
  TarnwickShareMem2ex* s = link->view;
  if (!s || !link->frame) return;
  // Other processes add to and take from both tables meanwhile.
  if (!LockSharedSmall()) return;
  const uint64_t frame = (uint64_t)(uintptr_t)link->frame;
  int count = ShareWindowCount(s);
  for (int i = 0; i < count; i++) {
    if (s->windows[i].frame != frame) continue;
    // Order in the table carries no meaning, so the last record fills the gap: removing index 0 of
    // 3 moves record 2 to index 0 and leaves a count of 2.
    if (i != count - 1) s->windows[i] = s->windows[count - 1];
    s->windowCount = count - 1;
    break;
  }
  count = ShareIconCount(s);
  for (int i = 0; i < count; i++) {
    if (s->icons[i].frame != frame) continue;
    // Must precede the move below, which overwrites the entry holding the handle.
    if (s->icons[i].icon) DestroyIcon((HICON)(uintptr_t)s->icons[i].icon);
    if (i != count - 1) s->icons[i] = s->icons[count - 1];
    s->iconCount = count - 1;
    break;
  }
  UnlockSharedSmall();
}

void CloseSharedMemory(SharedMemLink* link) {
  if (!link->helper || !link->view) {
    // Half linked (the helper library failed): release what there is, save nothing.
    UnlinkHelper(link);
    UnlinkView(link);
    return;
  }
  RemoveWindowFromSharedTables(link);
  // Walks the top-level windows in Z order and stops at the first editor-class window
  // that is not the resident window: only whether any was seen matters.
  const HWND resident = (HWND)(uintptr_t)link->helper->residentWindow;
  int counted = 0;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == link->top) continue;
    WCHAR name[31];
    if (!GetClassNameW(w, name, 31) || wcscmp(name, EDITOR_FRAME_CLASS) != 0) continue;
    counted++;
    // The resident window is counted but does not end the walk. While it exists, an ordinary
    // editor that leaves therefore does not save; the resident's own exit skips link->top and can.
    if (w != resident) break;
  }
  if (link->residentInstance) link->helper->residentWindow = 0;
  // Saving reads both blocks, so it has to come before they are released.
  if (counted == 0) SaveSharedBlocks(link);
  UnlinkHelper(link);
  UnlinkView(link);
}
