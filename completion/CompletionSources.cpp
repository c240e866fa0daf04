// The candidates of a completion request: the window's own text, the dictionary files (or
// the shared dictionary section built from them), the next editor window and the resident
// process's clipboard history (asked through anonymous mappings), the tags files, the
// clipboard, the configuration's highlight words and file names. Slow sources run on
// short-lived workers.
//
// thread                  | started by             | memory it writes              | how it stops
// word worker (kinds 0-5) | CollectCompletionWords | its WORDREQUEST's list        | its source ends; abort flag checked every 10 lines
// shared dictionary       | CollectCompletionWords | the named section, its handle | the section is written (or found built)
//
// A worker's record is released twice, by the worker when it ends and by the requester when
// it has merged the list or given up; the second release frees it (one interlocked count).
#include "completion/Completion.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "shell/EditorInstance.h"
#include "shell/SenderCheck.h"
#include "shell/EditorWindows.h"
#include "edit/Edit.h"
#include "text/Rows.h"
#include "config/SettingsRecord.h"
#include "search/TagJump.h"
#include "completion/CompletionFiles.h"
#include "window/WindowParts.h"

namespace {

constexpr wchar_t kSectionName[] = L"TarnwickAutocomp.txt";
constexpr DWORD kWaitMs = 10000;
constexpr int kEndMarkBytes = 5;
constexpr int kLineBytes = 8192;
constexpr int kPathUnits = 520;

// AutocompConfig bytes that switch the sources.
enum {
  SRC_DICTIONARY = 4, SRC_LINE_DICTIONARY = 5, SRC_CURRENT = 6, SRC_HIGHLIGHT = 7, SRC_TAGS = 8,
  SRC_OTHER_WINDOW = 9, SRC_CLIPBOARD = 10, SRC_CLIP_HISTORY = 11, SRC_FILE_NAMES = 15,
  SRC_SHARED_DICTIONARY = 25, SRC_ON_THIS_THREAD = 26, SRC_PATH = 34,
};

// In the order the finished workers are collected.
enum WorkerKind {
  WORKER_OTHER_WINDOW = 0, WORKER_DICTIONARY = 1, WORKER_TAGS = 2, WORKER_CLIPBOARD = 3, WORKER_CLIP_HISTORY = 4,
  WORKER_FILE_NAMES = 5, WORKER_KINDS
};
constexpr int kTagFiles = 8;
constexpr int kHighlightHidden = 0x10;   // a highlight word marked so is not offered

struct WordRequest {
  EditorInstance* instance;
  WORDLIST list;
  char prefix[kCompletionMaxWordChars * 4 + 1];
  HANDLE done;                 // auto-reset, set by the worker at its end
  volatile LONG abort;         // set by the requester
  volatile LONG aborted;       // the source stopped early
  volatile LONG releases;      // the second of worker and requester frees the record
  HWND target;                 // the window asked (kind 0)
  HWND requester;              // the frame the answer's handle is made for
  int kind;
  CompletionScan scan;
  CompletionClassifiers classes;
  WCHAR dictionary[kPathUnits + 1];
  char tagFiles[kTagFiles][MAX_PATH * 2];   // resolved on the window's thread
  int fileNameKind;            // 0 a word, 1 a file box, 2 a folder box (histories only)
  int caseSensitive;
};

struct Options {
  int caseSensitive, keepCase, sort, findMiddle, lineMode;
};

Options OptionsOf(const uint8_t* cfg) {
  const uint8_t caseSense = cfg[18] ? cfg[18] : 0x82;
  Options o = {caseSense & 1, (caseSense >> 1) & 1, cfg[19] ? cfg[19] : 1, cfg[23], cfg[SRC_LINE_DICTIONARY] == 1};
  return o;
}

int QueuedInput(void*) { return (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) & (QS_KEY | QS_MOUSEBUTTON)) != 0; }

int RequestAborted(void* param) {
  WordRequest* r = static_cast<WordRequest*>(param);
  if (r->abort) {
    r->aborted = 1;
    return 1;
  }
  return 0;
}

// Answering another window: its abort byte, or an abort message waiting in this thread.
int AnswerAborted(void* param) {
  EditorInstance* instance = static_cast<EditorInstance*>(param);
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (view && view->wordCollectAbort) return 1;
  MSG msg;
  return PeekMessageW(&msg, nullptr, WMX_WORDS_ABORT, WMX_WORDS_ABORT, PM_NOREMOVE | PM_NOYIELD) != 0;
}

// --- the window's own text ----------------------------------------------------------------------------

// Every logical line of the document scanned for words that begin with the prefix; the word
// being typed at the caret is left out (it is blanked in the copy of its line). A multiple
// selection whose ranges are all carets had the word typed at each of them: there too it
// is the word being typed, not a candidate. Ranks by
// distance from the caret for sort 1 and 5. Sort 4 with an above-list: the words from the
// caret down go to list (nearest first), the words before the caret to above (from the top
// of the document down: the search wraps round). 0 when interrupted.
int CollectWindowWords(EditorInstance* instance, WORDLIST* list, WORDLIST* above, const char* prefix,
                       const CompletionScan* scan, int skipCaretWord, int (*interrupted)(void*), void* param) {
  CText* t = &instance->doc.text;
  TextPageStore* s = t->store;
  if (!s || !s->rows) return 1;
  static thread_local char line[kLineBytes];
  const uint32_t caretRow = instance->caret.nRow;
  uint32_t caretFirst = caretRow;
  LineStartRow(t, &caretFirst);
  const int prefixLength = static_cast<int>(strlen(prefix));
  EditState* e = &instance->editing;
  const int32_t ranges = skipCaretWord && prefixLength && e->text && AreRangesEmpty(e) ? RangeCount(e) : 0;
  int32_t nextRange = 0;
  uint32_t rangeRow = 0, unusedRow = 0;
  int32_t rangeCol = 0, unusedCol = 0;
  if (ranges && !RangeRows(e, 0, &rangeRow, &rangeCol, &unusedRow, &unusedCol)) rangeRow = UINT32_MAX;
  int lines = 0;
  for (uint32_t row = 0; row <= s->lastRow;) {
    const uint32_t first = row;
    int used = 0, caretOffset = -1;
    for (;; ++row) {
      if (!EnsureLinePage(s, row)) return 1;
      int n = static_cast<int>(RowLength(&s->rows[row]));
      if (row == s->lastRow) n = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
      if (row == caretRow) caretOffset = used + instance->caret.nCol;
      if (used + n > kLineBytes) n = kLineBytes - used;
      memcpy(line + used, RowBytes(s, row), static_cast<size_t>(n));
      // The ranges on this row, in the order they stand: the typed word before each goes.
      for (; nextRange < ranges && rangeRow <= row; ++nextRange) {
        const int at = used + rangeCol;
        if (rangeRow == row && at >= prefixLength && at <= used + n &&
            memcmp(line + at - prefixLength, prefix, static_cast<size_t>(prefixLength)) == 0)
          memset(line + at - prefixLength, ' ', static_cast<size_t>(prefixLength));
        if (nextRange + 1 < ranges && !RangeRows(e, nextRange + 1, &rangeRow, &rangeCol, &unusedRow, &unusedCol))
          rangeRow = UINT32_MAX;
      }
      used += n;
      if ((s->rows[row].flags & ROW_LINE_END) || row == s->lastRow) break;
    }
    ++row;
    if (skipCaretWord && first == caretFirst && caretOffset >= prefixLength && caretOffset <= used)
      memset(line + caretOffset - prefixLength, ' ', static_cast<size_t>(prefixLength));
    const uint32_t distance = first > caretFirst ? first - caretFirst : caretFirst - first;
    uint32_t rank = kRankNone;
    if (scan->sort == 1 || scan->sort == 5) rank = kRankNear + distance;
    else if (scan->sort == 3) rank = kRankText;   // by length, as the text scan gives it
    if (scan->sort == 4 && above) {
      // Rows are counted from the caret's logical line; the part of the caret's line before
      // the caret is above it.
      const uint32_t down = first - caretFirst;
      const int split = first == caretFirst && caretOffset >= 0 ? (caretOffset < used ? caretOffset : used)
                        : first < caretFirst                     ? used
                                                                 : 0;
      if (split > 0 &&
          !CollectTextWords(above, prefix, prefixLength, line, split, scan, down - 1u, nullptr, nullptr))
        return 0;
      if (split < used &&
          !CollectTextWords(list, prefix, prefixLength, line + split, used - split, scan, down, nullptr, nullptr))
        return 0;
    } else if (!CollectTextWords(list, prefix, prefixLength, line, used, scan, rank, nullptr, nullptr)) {
      return 0;
    }
    if (++lines % 10 == 0 && interrupted && interrupted(param)) return 0;
  }
  return 1;
}

// --- the dictionary ----------------------------------------------------------------------------------

int ScanFile(const WCHAR* path, WORDLIST* list, const char* prefix, const CompletionScan* scan,
             int (*interrupted)(void*), void* param) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  LARGE_INTEGER size = {};
  int result = 1;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const char* text = mapping ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (text) {
      result = CollectTextWords(list, prefix, static_cast<int>(strlen(prefix)), text, static_cast<int>(size.QuadPart),
                                scan, kRankText, interrupted, param);
      UnmapViewOfFile(text);
    }
    if (mapping) CloseHandle(mapping);
  }
  CloseHandle(file);
  return result;
}

// The path's files (every match when it holds "*" or "?").
int ScanDictionaryFiles(const WCHAR* path, WORDLIST* list, const char* prefix, const CompletionScan* scan,
                        int (*interrupted)(void*), void* param) {
  if (!path[0]) return 1;
  if (!wcspbrk(path, L"*?")) return ScanFile(path, list, prefix, scan, interrupted, param);
  WCHAR folder[kPathUnits + 1];
  lstrcpynW(folder, path, kPathUnits + 1);
  WCHAR* slash = wcsrchr(folder, L'\\');
  if (slash) slash[1] = 0;
  else folder[0] = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(path, &found);
  if (find == INVALID_HANDLE_VALUE) return 1;
  int result = 1;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    WCHAR full[2 * MAX_PATH];
    wsprintfW(full, L"%s%s", folder, found.cFileName);
    result = ScanFile(full, list, prefix, scan, interrupted, param);
  } while (result && FindNextFileW(find, &found));
  FindClose(find);
  return result;
}

void DictionaryPath(const uint8_t* cfg, int bytes, WCHAR* out) {
  int n = 0;
  for (int at = SRC_PATH; at + 1 < bytes && n < kPathUnits; at += 2) {
    const WCHAR u = static_cast<WCHAR>(cfg[at] | (cfg[at + 1] << 8));
    if (!u) break;
    out[n++] = u;
  }
  out[n] = 0;
}

// The dictionary: from the shared section when one stands (and is built), else the files.
// *sectionSeen tells whether a section existed.
int CollectDictionaryWords(EditorInstance* instance, WORDLIST* list, const char* prefix, const WCHAR* path,
                           const CompletionScan* scan, int useSection, int* sectionSeen, int (*interrupted)(void*),
                           void* param) {
  if (sectionSeen) *sectionSeen = 0;
  if (useSection && prefix[0]) {
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, kSectionName);
    if (section) {
      if (sectionSeen) *sectionSeen = 1;
      int result = -1;
      const uint8_t* view = static_cast<const uint8_t*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
      if (view) {
        MEMORY_BASIC_INFORMATION info = {};
        VirtualQuery(view, &info, sizeof info);
        uint32_t length = 0;
        memcpy(&length, view, 4);
        // A section still being built says 0; its text is bounded by the mapping's size.
        if (length > 0 && length <= info.RegionSize - 4)
          result = CollectTextWords(list, prefix, static_cast<int>(strlen(prefix)),
                                    reinterpret_cast<const char*>(view + 4), static_cast<int>(length) - 1, scan,
                                    kRankText, interrupted, param);
        UnmapViewOfFile(view);
      }
      // The window keeps a handle of a built section: it then outlives the process that built it.
      if (result >= 0 && instance && !InterlockedCompareExchangePointer(&instance->sharedDictionary, section, nullptr))
        section = nullptr;
      if (section) CloseHandle(section);
      if (result >= 0) return result;
    }
  }
  return ScanDictionaryFiles(path, list, prefix, scan, interrupted, param);
}

// --- tags files, the clipboard, highlight words ------------------------------------------------------

// The tags files of the tag-jump setting, as the tag jump finds them (empty: none found).
void ResolveTagFiles(EditorInstance* instance, char files[kTagFiles][MAX_PATH * 2]) {
  for (int i = 0; i < kTagFiles; ++i) files[i][0] = 0;
  TAGJUMP_HOST* host = WindowTagJump(instance);
  if (!host) return;
  int n = 0;
  for (int index = 0; n < kTagFiles; ++index) {
    char path[MAX_PATH * 2] = "", folder[MAX_PATH * 2] = "";
    if (!ResolveTagJumpPath(host, index, path, folder)) break;
    if (path[0]) snprintf(files[n++], MAX_PATH * 2, "%s", path);
  }
}

int CollectTagFileWords(const char files[kTagFiles][MAX_PATH * 2], WORDLIST* list, const char* prefix,
                        const CompletionScan* scan, int (*interrupted)(void*), void* param) {
  for (int i = 0; i < kTagFiles && files[i][0]; ++i) {
    WCHAR wide[MAX_PATH * 2];
    InternalToWideN(wide, files[i], MAX_PATH * 2);
    if (!ScanFile(wide, list, prefix, scan, interrupted, param)) return 0;
  }
  return 1;
}

// The clipboard's text (CF_TEXT, else CF_OEMTEXT). A clipboard another program holds gives nothing.
int CollectClipboardWords(HWND owner, WORDLIST* list, const char* prefix, const CompletionScan* scan,
                          int (*interrupted)(void*), void* param) {
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner) != 0); ++attempt) Sleep(10);
  if (!open) return 1;
  int result = 1;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (!data) data = GetClipboardData(CF_OEMTEXT);
  if (const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr) {
    const SIZE_T bytes = GlobalSize(data);
    const int length = static_cast<int>(strnlen(text, bytes < 0x7FFFFFFF ? bytes : 0x7FFFFFFF));
    result = CollectTextWords(list, prefix, static_cast<int>(strlen(prefix)), text, length, scan, kRankText,
                              interrupted, param);
    GlobalUnlock(data);
  }
  CloseClipboard();
  return result;
}

int CollectHighlightWords(EditorInstance* instance, WORDLIST* list, const char* prefix, const CompletionScan* scan) {
  const int n = static_cast<int>(strlen(prefix));
  for (const char* e = NextHilightWord(&instance->config.live, nullptr); e;
       e = NextHilightWord(&instance->config.live, e)) {
    int attribute = 0;
    const char* text = nullptr;
    const int length = HilightWordInfo(e, &attribute, &text);
    if ((attribute & kHighlightHidden) || length < n || length <= 0 || length > kCompletionMaxWordChars * 4) continue;
    if (CompletionCompare(text, prefix, n, scan->caseSensitive) != 0) continue;
    const uint32_t rank = scan->sort == 3 ? kRankLongFirst - static_cast<uint32_t>(length) : kRankNone;
    if (!WordListAdd(list, text, length, rank, scan->keepCase)) return 0;
  }
  return 1;
}

int RunFileNames(EditorInstance* instance, WORDLIST* list, const char* prefix, const CompletionScan* scan, int kind,
                 int (*interrupted)(void*), void* param) {
  FileNameRequest q = {prefix, kind, scan->findMiddle, scan->caseSensitive, scan->keepCase, scan->sort, interrupted,
                       param};
  return CollectFileNames(instance, list, &q);
}

// --- workers --------------------------------------------------------------------------------------

void FreeRequest(WordRequest* r) {
  if (r->done) CloseHandle(r->done);
  WordListFree(&r->list);
  r->list.~WORDLIST();
  TW_FREE(r);
}

void ReleaseRequest(WordRequest* r) {
  if (InterlockedIncrement(&r->releases) == 2) FreeRequest(r);
}

LRESULT AskWindowForWords(WordRequest* r);

DWORD WINAPI WordWorkerThread(void* param) {
  WordRequest* r = static_cast<WordRequest*>(param);
  switch (r->kind) {
    case WORKER_OTHER_WINDOW:
    case WORKER_CLIP_HISTORY:
      AskWindowForWords(r);
      break;
    case WORKER_DICTIONARY:
      CollectDictionaryWords(nullptr, &r->list, r->prefix, r->dictionary, &r->scan, 0, nullptr, RequestAborted, r);
      break;
    case WORKER_TAGS:
      CollectTagFileWords(r->tagFiles, &r->list, r->prefix, &r->scan, RequestAborted, r);
      break;
    case WORKER_CLIPBOARD:
      CollectClipboardWords(r->requester, &r->list, r->prefix, &r->scan, RequestAborted, r);
      break;
    case WORKER_FILE_NAMES:
      RunFileNames(r->instance, &r->list, r->prefix, &r->scan, r->fileNameKind, RequestAborted, r);
      break;
  }
  // Past the event the worker touches nothing of the record but its count.
  SetEvent(r->done);
  ReleaseRequest(r);
  return 0;
}

WordRequest* StartWorker(EditorInstance* instance, int kind, const char* prefix, const CompletionScan* scan,
                         int fileNameKind = 0) {
  void* memory = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(WordRequest));
  if (!memory) return nullptr;
  WordRequest* r = new (memory) WordRequest();
  r->instance = instance;
  WordListInit(&r->list, 0);
  snprintf(r->prefix, sizeof r->prefix, "%s", prefix);
  r->kind = kind;
  r->classes = *scan->classes;
  r->scan = *scan;
  r->scan.classes = &r->classes;
  r->caseSensitive = scan->keepCase;
  r->requester = instance->hwndFrame;
  r->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (kind == WORKER_DICTIONARY)
    DictionaryPath(instance->config.live.fields.config.AutocompConfig,
                   sizeof instance->config.live.fields.config.AutocompConfig, r->dictionary);
  if (kind == WORKER_OTHER_WINDOW) {
    HWND windows[8];
    const int n = EnumEditorWindowsByZOrder(instance, windows, 8, 0);
    r->target = n >= 2 ? windows[1] : nullptr;
  }
  if (kind == WORKER_CLIP_HISTORY && instance->shared.link.helper)
    r->target = reinterpret_cast<HWND>(static_cast<uintptr_t>(instance->shared.link.helper->residentWindow));
  if (kind == WORKER_TAGS) ResolveTagFiles(instance, r->tagFiles);
  r->fileNameKind = fileNameKind;
  HANDLE thread = r->done ? CreateThread(nullptr, 8192, WordWorkerThread, r, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                          : nullptr;
  if (!thread) {
    FreeRequest(r);
    return nullptr;
  }
  CloseHandle(thread);
  return r;
}

void TellToStop(EditorInstance* instance, WordRequest* r) {
  r->abort = 1;
  if (r->target && IsWindow(r->target)) {
    if (TarnwickShareMem2ex* view = instance->shared.link.view) view->wordCollectAbort = 1;
    PostMessageW(r->target, WMX_WORDS_ABORT, 0, 0);
  }
}

// Waits for the worker while the user does not press a key or a button: a press ends the
// wait (and stays queued for the window). 1 when the worker finished.
int WaitWordRequest(EditorInstance* instance, WordRequest* r) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= kWaitMs) break;
    const DWORD w = MsgWaitForMultipleObjects(1, &r->done, FALSE, kWaitMs - spent, QS_KEY | QS_MOUSEBUTTON);
    if (w == WAIT_OBJECT_0) return r->aborted ? 0 : 1;
    if (w != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD) ||
        PeekMessageW(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE | PM_NOYIELD) ||
        PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD) ||
        PeekMessageW(&msg, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD))
      break;
    // Key releases and other input: taken and handled, the wait goes on.
    if (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD) ||
        PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  TellToStop(instance, r);
  r->aborted = 1;
  return 0;
}

// Collects the worker's list into dst (when it finished) and lets the record go: the worker
// frees it when it is still running.
void FinishWorker(EditorInstance* instance, WordRequest* r, WORDLIST* dst, int failed, int caseSensitive) {
  if (failed) TellToStop(instance, r);
  if (!failed && WaitWordRequest(instance, r)) WordListMerge(dst, &r->list, caseSensitive, QueuedInput, nullptr);
  ReleaseRequest(r);
}

// --- asking another window --------------------------------------------------------------------------
//
// OFFSET SIZE MEANING (the request mapping)
//      0    1 case-sense value
//      1    1 sort value
//      2    1 find-middle flag
//      3    1 more-complete flags
//      4    1 character mode
//      5    3 zero
//      8  n+1 prefix, NUL-terminated
struct WordsRequestHead {
  uint8_t caseSense, sort, findMiddle, moreFlags, charMode, zero[3];
};
static_assert(sizeof(WordsRequestHead) == 8, "the request's head is 8 bytes");

LRESULT AskWindowForWords(WordRequest* r) {
  if (!r->target || !IsWindow(r->target)) return 0;
  const uint32_t n = static_cast<uint32_t>(strlen(r->prefix));
  HANDLE request = CreateSharedMemory(n + 9);
  uint8_t* block = request ? static_cast<uint8_t*>(MapSharedMemory(request)) : nullptr;
  if (!block) {
    if (request) CloseHandle(request);
    return 0;
  }
  WordsRequestHead head = {};
  head.caseSense = static_cast<uint8_t>((r->scan.caseSensitive ? 1 : 0) | (r->scan.keepCase ? 2 : 0));
  head.sort = static_cast<uint8_t>(r->scan.sort);
  head.findMiddle = static_cast<uint8_t>(r->scan.findMiddle);
  memcpy(block, &head, sizeof head);
  memcpy(block + 8, r->prefix, n + 1);
  UnmapViewOfFile(block);
  LRESULT merged = 0;
  HANDLE there = DuplicateHandleToWindow(r->target, request);
  DWORD_PTR answer = 0;
  // Sent as an editor's: the resident process gives its history's words only to a sender
  // that its editors' windows vouch for.
  const LRESULT sent = there ? SendAsEditor(r->target, WMX_WORDS_COLLECT, reinterpret_cast<WPARAM>(there),
                                            reinterpret_cast<LPARAM>(r->requester), kWaitMs, &answer)
                             : 0;
  if (sent && answer != 0 && answer != static_cast<DWORD_PTR>(-1) && IsWindow(r->target)) {
    HANDLE mapping = reinterpret_cast<HANDLE>(answer);
    const uint8_t* view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (view) {
      MEMORY_BASIC_INFORMATION info = {};
      VirtualQuery(view, &info, sizeof info);
      merged = WordListAddFromSection(&r->list, view, static_cast<uint32_t>(info.RegionSize), r->caseSensitive,
                                      r->scan.sort == 1, RequestAborted, r);
      UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
  } else if (!sent && IsWindow(r->target)) {
    PostMessageW(r->target, WMX_WORDS_ABORT, 0, 0);
  }
  CloseHandle(request);
  return merged;
}

DWORD WINAPI BuildSharedDictionary(void* param) {
  EditorInstance* instance = static_cast<EditorInstance*>(param);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  // A 4-byte section marks the build: whoever makes it first builds, the others read the
  // files themselves until the text is in.
  HANDLE small = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, kSectionName);
  if (!small || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (small) CloseHandle(small);
    return 0;
  }
  if (void* v = MapViewOfFile(small, FILE_MAP_WRITE, 0, 0, 4)) {
    memset(v, 0, 4);
    UnmapViewOfFile(v);
  }
  WCHAR path[kPathUnits + 1];
  const uint8_t* cfg = instance->config.live.fields.config.AutocompConfig;
  DictionaryPath(cfg, sizeof instance->config.live.fields.config.AutocompConfig, path);
  CompletionClassifiers classes;
  ChooseCompletionClassifiers(&classes, cfg[20], instance->completion.wordTable);
  const Options o = OptionsOf(cfg);
  CompletionScan scan = {&classes, 0, o.keepCase, 2, 0, o.lineMode};
  WORDLIST list;
  WordListInit(&list, 0);
  ScanDictionaryFiles(path, &list, "", &scan, nullptr, nullptr);
  int length = 0;
  const char* text = WordListJoin(&list, 1, &length);
  CloseHandle(small);
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(length + 4),
                                      kSectionName);
  if (section && GetLastError() != ERROR_ALREADY_EXISTS) {
    if (uint8_t* v = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, length + 4))) {
      memcpy(v + 4, text, length);
      const uint32_t n = static_cast<uint32_t>(length);
      memcpy(v, &n, 4);
      UnmapViewOfFile(v);
    }
    if (InterlockedCompareExchangePointer(&instance->sharedDictionary, section, nullptr)) CloseHandle(section);
  } else if (section) {
    CloseHandle(section);
  }
  WordListFree(&list);
  return 0;
}

}  // namespace

int CollectCompletionWords(EditorInstance* instance, WORDLIST* list, const char* prefix, int mode,
                           CompletionContext* context) {
  if (TarnwickShareMem2ex* view = instance->shared.link.view) view->wordCollectAbort = 0;
  const uint8_t* cfg = instance->config.live.fields.config.AutocompConfig;
  Options o = OptionsOf(cfg);
  const int contextKind = context->sourceKind;
  if (contextKind > 1) o.sort = 4;
  CompletionClassifiers classes;
  ChooseCompletionClassifiers(&classes, cfg[20], context->wordTable);
  (void)mode;
  int failed = 0;
  WordRequest* workers[WORKER_KINDS] = {};
  // A file or folder box: its names only, case-blind and found anywhere in a name, in the
  // order they come.
  if (context->editBox && context->valueMode) {
    ChooseCompletionClassifiers(&classes, 0, context->wordTable);
    CompletionScan files = {&classes, 0, 0, 2, 1, 0};
    workers[WORKER_FILE_NAMES] = StartWorker(instance, WORKER_FILE_NAMES, prefix, &files, context->valueMode == 2 ? 2 : 1);
    const int done = workers[WORKER_FILE_NAMES] != nullptr;
    if (done) FinishWorker(instance, workers[WORKER_FILE_NAMES], list, 0, 0);
    return done;
  }
  CompletionScan scan = {&classes, o.caseSensitive, o.keepCase, o.sort, o.findMiddle, 0};
  CompletionScan dictionaryScan = scan;
  dictionaryScan.lineMode = o.lineMode;
  // The text sources other than the window's rank their words by length or not at all.
  CompletionScan textScan = scan;
  if (textScan.sort == 5 || textScan.sort == 4) textScan.sort = 0;
  if (dictionaryScan.sort == 5 || dictionaryScan.sort == 4) dictionaryScan.sort = 0;
  const bool onThisThread = cfg[SRC_ON_THIS_THREAD] != 0;
  int sectionSeen = 0;
  WCHAR path[kPathUnits + 1];
  DictionaryPath(cfg, sizeof instance->config.live.fields.config.AutocompConfig, path);
  const bool dictionary = contextKind != 2 && cfg[SRC_DICTIONARY] && path[0];
  if (dictionary) {
    if (onThisThread) {
      failed = !CollectDictionaryWords(instance, list, prefix, path, &dictionaryScan, cfg[SRC_SHARED_DICTIONARY],
                                       &sectionSeen, QueuedInput, nullptr);
    } else if (cfg[SRC_SHARED_DICTIONARY]) {
      // The section, when it stands, is read at once; the files go to a worker.
      failed = !CollectDictionaryWords(instance, list, prefix, L"", &dictionaryScan, 1, &sectionSeen, QueuedInput,
                                       nullptr);
      if (!sectionSeen) workers[WORKER_DICTIONARY] = StartWorker(instance, WORKER_DICTIONARY, prefix, &dictionaryScan);
    } else {
      workers[WORKER_DICTIONARY] = StartWorker(instance, WORKER_DICTIONARY, prefix, &dictionaryScan);
    }
  }
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (contextKind != 2) {
    const bool macroElsewhere = helper && helper->macroState && !instance->macroRun.running;
    if (!failed && cfg[SRC_OTHER_WINDOW] && !macroElsewhere)
      workers[WORKER_OTHER_WINDOW] = StartWorker(instance, WORKER_OTHER_WINDOW, prefix, &scan);
    if (!failed && cfg[SRC_TAGS]) {
      if (onThisThread) {
        char files[kTagFiles][MAX_PATH * 2];
        ResolveTagFiles(instance, files);
        failed = !CollectTagFileWords(files, list, prefix, &textScan, QueuedInput, nullptr);
      } else {
        workers[WORKER_TAGS] = StartWorker(instance, WORKER_TAGS, prefix, &textScan);
      }
    }
    if (!failed && cfg[SRC_CLIPBOARD]) {
      if (onThisThread) failed = !CollectClipboardWords(instance->hwndFrame, list, prefix, &textScan, QueuedInput, nullptr);
      else workers[WORKER_CLIPBOARD] = StartWorker(instance, WORKER_CLIPBOARD, prefix, &textScan);
    }
    if (!failed && cfg[SRC_CLIP_HISTORY] && helper && helper->residentWindow &&
        IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow))))
      workers[WORKER_CLIP_HISTORY] = StartWorker(instance, WORKER_CLIP_HISTORY, prefix, &textScan);
    if (!failed && cfg[SRC_HIGHLIGHT]) failed = !CollectHighlightWords(instance, list, prefix, &scan);
    if (!failed && cfg[SRC_FILE_NAMES]) {
      if (onThisThread) failed = !RunFileNames(instance, list, prefix, &scan, 0, QueuedInput, nullptr);
      else workers[WORKER_FILE_NAMES] = StartWorker(instance, WORKER_FILE_NAMES, prefix, &scan, 0);
    }
  }
  WORDLIST above;
  WordListInit(&above, 1);
  if (!failed && (contextKind == 3 || cfg[SRC_CURRENT] || contextKind == 2))
    failed = !CollectWindowWords(instance, list, o.sort == 4 ? &above : nullptr, prefix, &scan,
                                 context->editBox == nullptr, QueuedInput, nullptr);
  if (dictionary && cfg[SRC_SHARED_DICTIONARY] && !sectionSeen && !instance->sharedDictionary) {
    HANDLE thread = CreateThread(nullptr, 8192, BuildSharedDictionary, instance, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread) CloseHandle(thread);
  }
  for (WordRequest* r : workers)
    if (r) FinishWorker(instance, r, list, failed, o.keepCase);
  WordListAppend(list, &above);
  WordListFree(&above);
  return !failed;
}

namespace {
int CollectAnsweringWindowWords(EditorInstance* instance, WORDLIST* list, const char* prefix, const CompletionScan* scan) {
  return CollectWindowWords(instance, list, nullptr, prefix, scan, 0, AnswerAborted, instance);
}
}  // namespace

LRESULT AnswerWordsCollect(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  return AnswerWordsRequest(instance, wParam, lParam, CollectAnsweringWindowWords);
}

int WordsAnswerAborted(EditorInstance* instance) { return AnswerAborted(instance); }

LRESULT AnswerWordsRequest(EditorInstance* instance, WPARAM wParam, LPARAM lParam,
                           int (*collect)(EditorInstance*, WORDLIST*, const char*, const CompletionScan*)) {
  HANDLE request = reinterpret_cast<HANDLE>(wParam);
  HWND requester = reinterpret_cast<HWND>(lParam);
  if (!request || !IsWindow(requester)) {
    if (request) CloseHandle(request);
    return 0;
  }
  const uint8_t* block = static_cast<const uint8_t*>(MapViewOfFile(request, FILE_MAP_READ, 0, 0, 0));
  if (!block) {
    CloseHandle(request);
    return 0;
  }
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(block, &info, sizeof info);
  char prefix[kCompletionMaxWordChars * 4 + 1] = "";
  WordsRequestHead head = {};
  if (info.RegionSize > 8) {
    memcpy(&head, block, sizeof head);
    const size_t room = info.RegionSize - 8 < sizeof prefix - 1 ? info.RegionSize - 8 : sizeof prefix - 1;
    memcpy(prefix, block + 8, room);
    prefix[room] = 0;
  }
  UnmapViewOfFile(block);
  CloseHandle(request);
  const uint8_t* cfg = instance->config.live.fields.config.AutocompConfig;
  CompletionClassifiers classes;
  ChooseCompletionClassifiers(&classes, cfg[20], instance->completion.wordTable);
  CompletionScan scan = {&classes, head.caseSense & 1, (head.caseSense >> 1) & 1, head.sort, head.findMiddle, 0};
  WORDLIST list;
  WordListInit(&list, 0);
  LRESULT result = 0;
  if (prefix[0] && collect(instance, &list, prefix, &scan)) {
    const uint32_t bytes = static_cast<uint32_t>(sizeof(WORDLIST) + list.pool.length + list.count * sizeof(WORDLIST_ENTRY));
    HANDLE answer = CreateSharedMemory(bytes);
    uint8_t* v = answer ? static_cast<uint8_t*>(MapSharedMemory(answer)) : nullptr;
    if (v) {
      memcpy(v, &list, sizeof(WORDLIST));
      if (list.pool.length) memcpy(v + sizeof(WORDLIST), list.pool.data, list.pool.length);
      if (list.count) memcpy(v + sizeof(WORDLIST) + list.pool.length, list.entries.data, list.count * sizeof(WORDLIST_ENTRY));
      UnmapViewOfFile(v);
      result = reinterpret_cast<LRESULT>(DuplicateHandleToWindow(requester, answer));
    }
    if (answer) CloseHandle(answer);
  }
  WordListFree(&list);
  if (TarnwickShareMem2ex* view = instance->shared.link.view) view->wordCollectAbort = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WMX_WORDS_ABORT, WMX_WORDS_ABORT, PM_REMOVE | PM_NOYIELD)) {
  }
  return result;
}

void CloseSharedDictionary(EditorInstance* instance) {
  HANDLE section = InterlockedExchangePointer(&instance->sharedDictionary, nullptr);
  if (section) CloseHandle(section);
}
