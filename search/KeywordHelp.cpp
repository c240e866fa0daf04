#include "search/KeywordHelp.h"

#include <htmlhelp.h>
#include <stdio.h>
#include <string.h>

#include "platform/Messages.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/TagJumpIds.h"
#include "search/TagSelectDialog.h"
#include "platform/ModalDialog.h"

namespace {

constexpr int kBlockBytes = 8192;   // a tags file is read in blocks of this size

const char* const kHelpFiles[4] = {"tarnwick_html.chm", "tarnmac_html.chm", "be_tarnmac.chm", "twjre.chm"};
// The editor's old help file, used for context ids when the HTML help file is missing.
const char* const kOldHelpFile = "TARNWICK.HLP";

// $, digits, @, letters and _ continue an identifier.
bool IsIdentByte(unsigned char c) {
  return c == '$' || c == '@' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  size_t n = strlen(prefix);
  return n && _strnicmp(text, prefix, n) == 0;
}

// One lookup over one or more tags files.
struct LOOKUP {
  TAGJUMP_HOST* host;
  const char* word;
  int wordBytes;
  char document[TAGJUMP_FOLDER_BYTES];   // the current document's full path ("" none)
  int hits;
  char first[TAGJUMP_TEXT_MAX + 1];      // the first hit while no dialog is made
  char firstFolder[TAGJUMP_FOLDER_BYTES];
  int firstInDocument;
  HWND dialog;
  int documentIndex;                      // the first hit in the current document, or -1
  int anyGeneratorLine;                   // a hit in the generator's format
  int anyTabMarked;                       // a hit marked the file as of the TAB format
  TAGJUMP_LOOKUP now;                     // the window's document and settings at the start
};

bool PointsIntoDocument(const LOOKUP* lookup, const char* path) {
  const char* name = lookup->now.documentName;
  if (lookup->document[0] && StartsWithNoCase(path, lookup->document)) return true;
  if (!name[0]) return false;
  size_t n = strlen(name);
  return _strnicmp(path, name, n) == 0 && path[n] == '(';
}

void AddToDialog(LOOKUP* lookup, const char* line, const char* folder, bool inDocument) {
  if (!lookup->dialog) {
    TAGJUMP_HOST* host = lookup->host;
    lookup->dialog = CreateDialogParamW(host->strings ? host->strings : GetModuleHandleW(nullptr),
                                        MAKEINTRESOURCEW(IDD_TAG_SELECT), TagJumpFrame(host), TagSelectDialogProc, 0);
    if (!lookup->dialog) return;
  }
  int index = (int)SendDlgItemMessageW(lookup->dialog, IDC_TAG_SELECT_FOLDERS, LB_GETCOUNT, 0, 0);
  TagSelectAddLine(lookup->dialog, line, folder);
  if (inDocument && lookup->documentIndex < 0) lookup->documentIndex = index;
}

// Whether the line holds the word as a hit; tabFormat tells its format, markTab whether
// the hit marks the file as one of the TAB format.
bool IsHit(const LOOKUP* lookup, const char* line, int bytes, bool* tabFormat, bool* markTab) {
  const TAGJUMP_LOOKUP* now = &lookup->now;
  int colon = FindBytes(line, bytes, " : ", 3);
  const void* tab = memchr(line, '\t', colon >= 0 ? (size_t)colon : (size_t)bytes);
  *tabFormat = tab != nullptr || colon < 0;
  *markTab = false;
  const char* searched = *tabFormat ? line : line + colon + 3;
  int length = bytes - (int)(searched - line);
  char* work = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)length + 1));
  if (!work) return false;
  memcpy(work, searched, length);
  work[length] = 0;
  if (now->ignoreCase) LowerAsciiDbcs(work, length);
  bool hit = false;
  int from = 0;
  const int n = lookup->wordBytes;
  for (;;) {
    int found = FindBytes(work + from, length - from, lookup->word, n);
    if (found < 0) break;
    int at = from + found;
    bool identBefore = at > 0 && IsIdentByte((unsigned char)work[at - 1]);
    bool identAfter = at + n < length && IsIdentByte((unsigned char)work[at + n]);
    if (identBefore || identAfter) {
      from = at + 1;
      continue;
    }
    bool followedByTab = at == 0 && work[n] == '\t';
    if (!now->cMode) {
      hit = true;
      *markTab = *tabFormat && followedByTab;
    } else if (!*tabFormat) {
      // The first "(" of the text decides: the word's own (a definition), or the one
      // before the name of a method declaration; the word inside a call is no hit.
      const char* paren = strchr(work, '(');
      if (!paren) {
        hit = true;
      } else {
        const char* after = work + at + n;
        while (*after == ' ' || *after == '\t') ++after;
        hit = after == paren || IsMethodDeclPrefix(work, work + length, work + at);
      }
    } else {
      hit = followedByTab;
      *markTab = hit;
    }
    break;
  }
  TW_FREE(work);
  return hit;
}

void ExamineLine(LOOKUP* lookup, const char* line, int bytes, const char* folder) {
  bool tabFormat, markTab;
  if (!IsHit(lookup, line, bytes, &tabFormat, &markTab)) return;
  char text[TAGJUMP_TEXT_MAX + 1];
  int kept = bytes < TAGJUMP_TEXT_MAX ? bytes : TAGJUMP_TEXT_MAX;
  memcpy(text, line, kept);
  text[kept] = 0;
  const char* path = text;
  if (tabFormat) {
    const char* tab = strchr(text, '\t');
    path = tab ? tab + 1 : text;
  }
  bool inDocument = PointsIntoDocument(lookup, path);
  lookup->anyGeneratorLine |= !tabFormat;
  lookup->anyTabMarked |= markTab;
  ++lookup->hits;
  if (lookup->hits == 1 && !lookup->host->alwaysSelect) {
    snprintf(lookup->first, sizeof lookup->first, "%s", text);
    snprintf(lookup->firstFolder, sizeof lookup->firstFolder, "%s", folder);
    lookup->firstInDocument = inDocument;
    return;
  }
  if (lookup->hits == 2 && !lookup->host->alwaysSelect) AddToDialog(lookup, lookup->first, lookup->firstFolder,
                                                                     lookup->firstInDocument);
  AddToDialog(lookup, text, folder, inDocument);
}

// Reads the file block by block and hands every line (ended by LF; a CR stays) over.
void ScanTagsFile(LOOKUP* lookup, HANDLE file, const char* folder) {
  char* buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED, kBlockBytes));
  if (!buffer) return;
  int held = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer + held, kBlockBytes - held, &got, nullptr)) got = 0;
    held += (int)got;
    if (held == 0) break;
    int start = 0;
    for (int i = 0; i < held; ++i) {
      if (buffer[i] != '\n') continue;
      ExamineLine(lookup, buffer + start, i - start, folder);
      start = i + 1;
    }
    if (got == 0 || (start == 0 && held == kBlockBytes)) {
      // The end of the file, or a line longer than the buffer: what is held is a line.
      if (start < held) ExamineLine(lookup, buffer + start, held - start, folder);
      held = 0;
      if (got == 0) break;
      continue;
    }
    memmove(buffer, buffer + start, held - start);
    held -= start;
  }
  TW_FREE(buffer);
}

// Waits for the choice in the dialog; the editor's messages go on meanwhile.
int WaitForChoice(TAGJUMP_HOST* host, HWND dialog) {
  MSG msg;
  while (TagSelectResult() == TAG_SELECT_OPEN) {
    int got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage((int)msg.wParam);
      return TAG_SELECT_CANCELLED;
    }
    if (IsDialogMessageW(dialog, &msg)) continue;
    if (host->DispatchEditorMessage) {
      host->DispatchEditorMessage(host, &msg);
    } else {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return TagSelectResult();
}

void Show(TAGJUMP_HOST* host, UINT id) {
  char text[400];
  LoadTagJumpString(host, id, text, sizeof text);
  ShowTagJumpMessage(host, text);
}

HMODULE g_htmlHelpModule = nullptr;
HWND(WINAPI* g_htmlHelp)(HWND, const WCHAR*, UINT, DWORD_PTR) = nullptr;

// The HTML help call, the library loaded on first use; null when it cannot be had.
decltype(g_htmlHelp) HtmlHelpCall(const HELP_LAUNCH* launch) {
  if (launch && launch->htmlHelp) return launch->htmlHelp;
  if (!g_htmlHelpModule) {
    g_htmlHelpModule = LoadLibraryW(L"hhctrl.ocx");
    if (!g_htmlHelpModule) return nullptr;
    g_htmlHelp = reinterpret_cast<decltype(g_htmlHelp)>(GetProcAddress(g_htmlHelpModule, "HtmlHelpW"));
  }
  return g_htmlHelp;
}

void WaitForAnswer(HWND window) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 3000, &answer);
}

bool IsHlp(const char* file) {
  size_t n = strlen(file);
  return n >= 4 && _stricmp(file + n - 4, ".hlp") == 0;
}

}  // namespace

int LookupTagFiles(TAGJUMP_HOST* host, const char* word, const char* tagsFile, const char* tagsFolder) {
  LOOKUP* lookup = static_cast<LOOKUP*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(LOOKUP)));
  if (!lookup) return LOOKUP_NO_HIT;
  TagJumpLookup(host, &lookup->now);
  char lowered[TAGJUMP_TEXT_MAX + 1];
  snprintf(lowered, sizeof lowered, "%s", word ? word : "");
  if (lookup->now.ignoreCase) LowerAsciiDbcs(lowered, (int)strlen(lowered));
  lookup->host = host;
  lookup->word = lowered;
  lookup->wordBytes = (int)strlen(lowered);
  lookup->documentIndex = -1;
  const char* name = lookup->now.documentName;
  if (name[0]) {
    if (IsUncPath(name) || IsUrl(name)) snprintf(lookup->document, sizeof lookup->document, "%s", name);
    else CombinePath(lookup->document, sizeof lookup->document, lookup->now.documentFolder, name);
  }
  int opened = 0;
  for (int index = 0; lookup->wordBytes > 0; ++index) {
    char path[TAGJUMP_FOLDER_BYTES], folder[TAGJUMP_FOLDER_BYTES];
    if (tagsFile) {
      snprintf(path, sizeof path, "%s", tagsFile);
      snprintf(folder, sizeof folder, "%s", tagsFolder ? tagsFolder : "");
    } else {
      if (!ResolveTagJumpPath(host, index, path, folder)) break;
      if (!path[0]) continue;
    }
    HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ++opened;
      ScanTagsFile(lookup, file, folder);
      CloseHandle(file);
    }
    if (tagsFile) break;
  }
  int result;
  char line[TAGJUMP_TEXT_MAX + 1], folder[TAGJUMP_FOLDER_BYTES];
  if (!opened) {
    result = LOOKUP_NO_TAGS_FILE;
  } else if (!lookup->hits) {
    result = LOOKUP_NO_HIT;
  } else if (!lookup->dialog) {
    // One hit (or no dialog could be made): straight there.
    snprintf(line, sizeof line, "%s", lookup->first);
    snprintf(folder, sizeof folder, "%s", lookup->firstFolder);
    result = lookup->first[0] ? LOOKUP_JUMPED : LOOKUP_NO_HIT;
  } else {
    HWND dialog = lookup->dialog;
    TagSelectShowList(dialog, lookup->documentIndex >= 0 ? lookup->documentIndex : 0,
                      lookup->anyGeneratorLine && !lookup->anyTabMarked);
    ShowWindow(dialog, SW_SHOW);
    int chosen = WaitForChoice(host, dialog);
    if (chosen == TAG_SELECT_CANCELLED || !TagSelectChosenLine(dialog, chosen, line, sizeof line, folder, sizeof folder)) {
      HWND parent = GetParent(dialog);
      if (parent && GetForegroundWindow() == dialog) SetActiveWindow(parent);
      result = LOOKUP_CANCELLED;
    } else {
      result = LOOKUP_JUMPED;
    }
    DestroyWindow(dialog);
  }
  TW_FREE(lookup);
  if (result == LOOKUP_JUMPED) TagJump(host, line, folder, 0, 0, nullptr, nullptr, nullptr, 0);
  return result;
}

void DirectTagJumpCommand(TAGJUMP_HOST* host) {
  if (uint32_t* last = TagJumpLastLine(host)) *last = 0;
  if (host->OpenLinkAtCaret && host->OpenLinkAtCaret(host)) return;
  char word[TAGJUMP_TEXT_MAX + 1] = "";
  int bytes = host->WordAtCaret ? host->WordAtCaret(host, word, sizeof word) : 0;
  if (bytes <= 0) {
    if (host->Beep) host->Beep(host);
    else MessageBeep(MB_OK);
    return;
  }
  switch (LookupTagFiles(host, word, nullptr, nullptr)) {
    case LOOKUP_NO_HIT:
      Show(host, IDS_TAGS_NO_HIT);
      break;
    case LOOKUP_NO_TAGS_FILE:
      Show(host, IDS_TAGS_MISSING);
      break;
    case LOOKUP_CANCELLED:
      if (host->messageResult) *host->messageResult = -1;
      break;
  }
}

int WriteHelpRequest(void* block, int size, const char* file, const char* keyword, uint32_t topic) {
  char* out = static_cast<char*>(block);
  int fileBytes = (int)strlen(file) + 1;
  int tail = keyword ? (int)strlen(keyword) + 1 : 1 + 4 + 1;
  if (fileBytes + tail > size) return 0;
  memcpy(out, file, fileBytes);
  char* p = out + fileBytes;
  if (keyword) {
    memcpy(p, keyword, tail);
  } else {
    p[0] = 1;
    memcpy(p + 1, &topic, 4);
    p[5] = 0;
  }
  return fileBytes + tail;
}

int ReadHelpRequest(const void* block, SIZE_T readable, HELP_REQUEST* request) {
  memset(request, 0, sizeof *request);
  const char* p = static_cast<const char*>(block);
  const char* end = p + readable;
  const char* zero = static_cast<const char*>(memchr(p, 0, readable));
  if (!zero || zero - p >= (ptrdiff_t)sizeof request->file) return 0;
  memcpy(request->file, p, zero - p + 1);
  p = zero + 1;
  if (p >= end) return 0;
  if (*p == 1) {
    if (end - p < 6 || p[5] != 0) return 0;
    request->byTopic = 1;
    memcpy(&request->topic, p + 1, 4);
    return 1;
  }
  zero = static_cast<const char*>(memchr(p, 0, end - p));
  if (!zero || zero - p >= (ptrdiff_t)sizeof request->keyword) return 0;
  memcpy(request->keyword, p, zero - p + 1);
  return 1;
}

INT_PTR ShowHelpTopic(const HELP_LAUNCH* launch, HWND frame, const char* file, const char* keyword, uint32_t context,
                      HWND caller) {
  // The keyword: at most 120 bytes, never half a character.
  char cut[HELP_KEYWORD_MAX + 8] = {};
  if (keyword) {
    int at = 0;
    while (keyword[at]) {
      int step = IsDBCSLeadByte((BYTE)keyword[at]) && keyword[at + 1] ? 2 : 1;
      if (keyword[at] == ESCAPE_LEAD && IsEscapeSequence(keyword + at)) step = ESCAPE_CHAR_BYTES;
      if (at + step > HELP_KEYWORD_MAX) break;
      at += step;
    }
    memcpy(cut, keyword, at);
  }
  WIDETEXT wideFile, wideKeyword;
  const WCHAR* fileUnits = WideTextOf(&wideFile, file);
  const WCHAR* keywordUnits = WideTextOf(&wideKeyword, cut);
  bool withKeyword = keyword && cut[0];
  if (!IsHlp(file)) {
    auto htmlHelp = HtmlHelpCall(launch);
    if (!htmlHelp) return 0;
    HWND desktop = GetDesktopWindow();
    HWND window = htmlHelp(desktop, fileUnits, HH_DISPLAY_TOPIC, 0);
    if (window) WaitForAnswer(window);
    if (withKeyword) {
      HH_AKLINK link = {};
      link.cbStruct = sizeof link;
      link.pszKeywords = keywordUnits;
      link.fIndexOnFail = TRUE;
      window = htmlHelp(desktop, fileUnits, HH_KEYWORD_LOOKUP, reinterpret_cast<DWORD_PTR>(&link));
    } else if (context) {
      window = htmlHelp(desktop, fileUnits, HH_HELP_CONTEXT, context);
    } else {
      window = htmlHelp(desktop, fileUnits, HH_DISPLAY_TOPIC, 0);
    }
    if (!window) return 1;
    WaitForInputIdle(GetCurrentProcess(), 1000);
    WaitForAnswer(window);
    return reinterpret_cast<INT_PTR>(window);
  }
  auto winHelp = launch && launch->winHelp ? launch->winHelp : WinHelpW;
  if (!withKeyword) return winHelp(frame, fileUnits, HELP_CONTENTS, 0) ? 1 : 0;
  if (!winHelp(frame, fileUnits, HELP_CONTENTS, 0)) return 0;
  Sleep(300);
  for (int i = 0; i < 30 && caller && GetForegroundWindow() == caller; ++i) Sleep(100);
  return winHelp(frame, fileUnits, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(keywordUnits)) ? 1 : 0;
}

INT_PTR ShowHelpFile(TAGJUMP_HOST* host, const char* file, const char* keyword, uint32_t topic, HWND owner) {
  auto bringUp = [host](HWND window) {
    if (host->BringToForeground) host->BringToForeground(host, window);
    else SetForegroundWindow(window);
  };
  if (!TagJumpResident(host) || TagJumpHelpHere(host)) {
    INT_PTR result = ShowHelpTopic(host->help, TagJumpFrame(host), file, keyword, topic, owner);
    // The focus comes back in order through a window of this process.
    HWND passing = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (passing) {
      SetForegroundWindow(passing);
      if (host->RefreshImeFocus) host->RefreshImeFocus(host);
      DestroyWindow(passing);
    }
    if (!result) {
      Show(host, IDS_HELP_FAILED);
      return 0;
    }
    HWND window = reinterpret_cast<HWND>(result);
    if (result != 1 && window != owner) bringUp(window);
    return result;
  }
  HANDLE mapping = CreateSharedMemory(HELP_REQUEST_BYTES);
  void* view = mapping ? MapSharedMemory(mapping) : nullptr;
  int written = view ? WriteHelpRequest(view, HELP_REQUEST_BYTES, file, keyword, topic) : 0;
  if (view) UnmapViewOfFile(view);
  LRESULT answer = 0;
  bool timedOut = false;
  if (written) {
    HANDLE remote = DuplicateHandleToWindow(TagJumpResident(host), mapping);
    DWORD process = 0;
    GetWindowThreadProcessId(TagJumpResident(host), &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR result = 0;
    SetLastError(0);
    if (!SendMessageTimeoutW(TagJumpResident(host), WMX_TSR_SHOWHELP, reinterpret_cast<WPARAM>(remote),
                             reinterpret_cast<LPARAM>(owner), SMTO_BLOCK, 3000, &result))
      timedOut = GetLastError() == ERROR_TIMEOUT;
    answer = (LRESULT)result;
    HWND window = reinterpret_cast<HWND>(answer);
    if (answer && answer != 1 && window != owner) bringUp(window);
  }
  if (mapping) CloseHandle(mapping);
  if (!answer && !timedOut) Show(host, IDS_HELP_FAILED);
  return answer;
}

INT_PTR OpenHelpFile(TAGJUMP_HOST* host, int kind, const char* keyword) {
  if (kind < 0 || kind > 3) return 0;
  char kept[TAGJUMP_FOLDER_BYTES] = "";
  GetCurrentDirectoryText(sizeof kept, kept);
  const char* folder = host->programFolder ? host->programFolder : "";
  if (folder[0]) SetCurrentDirectoryText(folder);
  // The full path: the resident process resolves names against a folder of its own.
  char file[TAGJUMP_FOLDER_BYTES];
  CombinePath(file, sizeof file, folder, kHelpFiles[kind]);
  INT_PTR result = ShowHelpFile(host, file, keyword, 0, TagJumpFrame(host));
  SetCurrentDirectoryText(kept);
  return result;
}

INT_PTR OpenHelpContext(TAGJUMP_HOST* host, uint32_t context, HWND owner) {
  const char* folder = host->programFolder ? host->programFolder : "";
  char file[TAGJUMP_FOLDER_BYTES];
  CombinePath(file, sizeof file, folder, kHelpFiles[0]);
  if (FileExists(file)) {
    // Context 0 closes an old help viewer; the HTML help has none of the window's to close.
    if (!context) return 0;
    return ShowHelpFile(host, file, nullptr, context, owner ? owner : TagJumpFrame(host));
  }
  CombinePath(file, sizeof file, folder, kOldHelpFile);
  if (!FileExists(file)) {
    // Neither file: the old viewer would report the missing file itself, after this box.
    if (context) Show(host, IDS_HELP_FAILED);
    return 0;
  }
  auto winHelp = host->help && host->help->winHelp ? host->help->winHelp : WinHelpW;
  WIDETEXT wide;
  const WCHAR* units = WideTextOf(&wide, file);
  return winHelp(TagJumpFrame(host), units, context ? HELP_CONTEXT : HELP_QUIT, context & 0xFFFF) ? 1 : 0;
}

INT_PTR ExternalHelpCommand(TAGJUMP_HOST* host, int command) {
  char word[TAGJUMP_TEXT_MAX + 1] = "";
  if (host->WordAtCaret) host->WordAtCaret(host, word, sizeof word);
  int index;
  switch (command) {
    case CMD_HELP1: index = 0; break;
    case CMD_HELP2: index = 1; break;
    case CMD_HELP3: index = 2; break;
    case CMD_HELP4: index = 3; break;
    case CMD_HELP5: index = 4; break;
    case CMD_HELP6: index = 5; break;
    case CMD_MSDN_LIBRARY:
      return RunModalDialog(host->strings, MAKEINTRESOURCEW(IDD_HELP_OK), TagJumpFrame(host), HelpOkDialogProc,
                            reinterpret_cast<LPARAM>(host));
    case CMD_MACRO_HELP: {
      const char* folder = host->programFolder ? host->programFolder : "";
      char file[TAGJUMP_FOLDER_BYTES];
      CombinePath(file, sizeof file, folder, "tarnmac_html.chm");
      if (!FileExists(file)) CombinePath(file, sizeof file, folder, "TARNMAC.HLP");
      if (!FileExists(file)) {
        Show(host, IDS_MACRO_HELP_MISSING);
        return 0;
      }
      return ShowHelpFile(host, file, word[0] ? word : nullptr, 0, TagJumpFrame(host));
    }
    default:
      return 0;
  }
  char file[MAX_PATH * 4] = "";
  ReadHelpFileSetting(index, file, sizeof file);
  if (!file[0]) {
    Show(host, IDS_HELP_NOT_SET);
    return 0;
  }
  return ShowHelpFile(host, file, word[0] ? word : nullptr, 0, TagJumpFrame(host));
}

INT_PTR CALLBACK HelpOkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDC_HELP_OK_HELP: {
      TAGJUMP_HOST* host = reinterpret_cast<TAGJUMP_HOST*>(GetWindowLongPtrW(dialog, DWLP_USER));
      if (host) OpenHelpContext(host, HELP_OK_CONTEXT, dialog);
      return TRUE;
    }
  }
  return FALSE;
}
