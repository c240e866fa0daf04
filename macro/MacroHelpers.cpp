/*
 * Converts macro text, moves search and completion options between packed words and the bytes that
 * hold them, resolves folders and files, and waits on worker threads. The search routines keep no
 * copy of their own: they write single bytes into the window's helper and shared blocks, and later
 * reads and packs take them from there. A statement's flag byte has to be stored before its
 * extended bits, because the second step looks at the replace mode that the first one left. The
 * wait threads report back by posting a wake-up message to the editor frame.
 */
#include "macro/MacroHelpers.h"

#include <stdio.h>
#include <string.h>

#include "platform/Messages.h"
#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroRun.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WindowUtil.h"

namespace {

// The offset counts bytes from the start of the helper block; the answer is null while that block
// is not linked. The Put and Get routines below rest on this: without the block a write is dropped
// and a read gives 0.
uint8_t* HelperByte(MACRO_RUN_STATE* rs, uint32_t offset) {
  return MacroHostHelper(rs->host) ? reinterpret_cast<uint8_t*>(MacroHostHelper(rs->host)) + offset : nullptr;
}
uint8_t* SharedByte(MACRO_RUN_STATE* rs, uint32_t offset) {
  return MacroHostShared(rs->host) ? reinterpret_cast<uint8_t*>(MacroHostShared(rs->host)) + offset : nullptr;
}
// Keeps the low 8 bits of value, so callers pass a bit or a small field already shifted down.
void PutHelper(MACRO_RUN_STATE* rs, uint32_t offset, int value) {
  if (uint8_t* b = HelperByte(rs, offset)) *b = static_cast<uint8_t>(value);
}
void PutShared(MACRO_RUN_STATE* rs, uint32_t offset, int value) {
  if (uint8_t* b = SharedByte(rs, offset)) *b = static_cast<uint8_t>(value);
}
int GetHelper(MACRO_RUN_STATE* rs, uint32_t offset) {
  uint8_t* b = HelperByte(rs, offset);
  return b ? *b : 0;
}
int GetShared(MACRO_RUN_STATE* rs, uint32_t offset) {
  uint8_t* b = SharedByte(rs, offset);
  return b ? *b : 0;
}

inline int Bit(uint32_t w, int n) { return (w >> n) & 1; }

unsigned TextCodePage(MACRO_RUN_STATE* rs) {
  return MacroHostCodePage(rs->host);
}

}  // namespace

// --- text conversions -----------------------------------------------------------------------

int ToWideText(MACRO_RUN_STATE* rs, WCHAR* destination, int capacity, const char* text, int* needsWide) {
  // Without room even for the terminator nothing is written, and *needsWide keeps whatever the
  // caller had in it.
  if (capacity <= 0) return 0;
  int bytes = static_cast<int>(strlen(text));
  unsigned codePage = rs->sourceUtf16 ? TextCodePage(rs) : 932;
  WCHAR* out = destination;
  WCHAR* scratch = nullptr;
  // DecodeInternalCp writes at most one unit per byte.
  if (bytes >= capacity) {
    // The byte count can overstate the length: 300 bytes of double-byte text may be just 150 units
    // and fit a capacity of 260. Decoding the whole text first lets the cut fall on finished
    // units.
    scratch = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes + 1) * 2));
    // If no scratch memory can be had, the text is cut to capacity - 1 bytes, which surely fit,
    // and decoded straight into destination.
    if (!scratch) bytes = capacity - 1;
    else out = scratch;
  }
  int escape = 0;
  // The decoder answers in bytes, hence the halving.
  int units = DecodeInternalCp(codePage, out, text, bytes, &escape) / 2;
  if (scratch) {
    if (units > capacity - 1) units = capacity - 1;
    memcpy(destination, scratch, units * 2);
    TW_FREE(scratch);
  }
  destination[units] = 0;
  if (needsWide) *needsWide = rs->sourceUtf16 ? 1 : escape;
  return units;
}

// Unlike ToWideText, this uses the window's code page whatever the macro's source was. A null
// string register counts as empty text.
void StoreWideText(MACRO_RUN_STATE* rs, uint16_t* buffer4096) {
  const char* text = rs->string ? rs->string : "";
  int bytes = static_cast<int>(strlen(text));
  WCHAR local[8192];
  WCHAR* out = local;
  // One unit per byte is again the upper bound: up to 8191 bytes fit the stack buffer with a
  // terminator, longer texts go to the heap, and if that fails the first 8191 bytes are decoded.
  if (bytes >= 8192) {
    out = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes + 1) * 2));
    if (!out) {
      out = local;
      bytes = 8191;
    }
  }
  int units = DecodeInternalCp(TextCodePage(rs), out, text, bytes, nullptr) / 2;
  if (units > 4095) units = 4095;
  memcpy(buffer4096, out, units * 2);
  buffer4096[units] = 0;
  if (out != local) TW_FREE(out);
}

int InternalFromWide(MACRO_RUN_STATE* rs, char* destination, const WCHAR* text, int capacity) {
  if (capacity <= 0) return 0;
  // The encoder is offered one byte less than the buffer holds, so the terminator below has its
  // place.
  int n = EncodeInternalCp(TextCodePage(rs), destination, capacity - 1, text, lstrlenW(text), 1, nullptr);
  destination[n] = 0;
  return n;
}

// --- search options -----------------------------------------------------------------------------

bool StoreSearchFlags(MACRO_RUN_STATE* rs, unsigned flags, int kind, bool selectionIsPlain) {
  // Bits 0, 1, 4 and 5 mean the same for every kind; 2, 3, 6 and 7 depend on it. Flags 0x16, for
  // example, turn on case and regex everywhere, while bit 2 in them means subfolders for a grep
  // and replace mode for a search.
  bool grep = kind == MACRO_OPT_GREP || kind == MACRO_OPT_GREPREPLACE;
  PutHelper(rs, HM_SEARCH_WHOLE_WORD, flags & 0x01);
  PutHelper(rs, HM_SEARCH_CASE, Bit(flags, 1));
  PutHelper(rs, HM_SEARCH_REGEX, Bit(flags, 4));
  PutHelper(rs, HM_SEARCH_FUZZY, Bit(flags, 5));
  if (grep) {
    PutHelper(rs, HM_SEARCH_SUBFOLDERS, Bit(flags, 2));
    PutHelper(rs, HM_SEARCH_MINIMISE, Bit(flags, 3));
    PutHelper(rs, HM_SEARCH_NAMES_ONLY, Bit(flags, 6));
    PutHelper(rs, HM_GREP_FULL_PATH, Bit(flags, 7));
    // Cleared for a grep with replace too, so the mode of an earlier search does not linger and
    // StoreExtendedOptions goes by the search highlight bit.
    PutHelper(rs, HM_SEARCH_REPLACE_MODE, 0);
    return false;
  }
  int replace = Bit(flags, 2);
  PutHelper(rs, HM_SEARCH_REPLACE_MODE, replace);
  // Without bit 2 the prompt bit is ignored, and the stored prompt choice survives a plain search.
  if (replace) PutHelper(rs, HM_SEARCH_PROMPT, Bit(flags, 3));
  PutHelper(rs, HM_SEARCH_LINK_NEXT, Bit(flags, 7));
  return (flags & 0x40) && selectionIsPlain;
}

// Bits that belong to another kind of statement are ignored and their stored bytes stay, for
// instance the backup bit in a plain grep.
void StoreExtendedOptions(MACRO_RUN_STATE* rs, uint32_t bits, int kind) {
  // Bit 13 says that bits 11 and 12 carry a choice, and the replace mode picks one of them. Bits
  // 0x3000 switch highlighting on in replace mode, but off in search mode, where bit 11 counts and
  // is clear.
  if (bits & 0x2000) {
    bool replace = GetHelper(rs, HM_SEARCH_REPLACE_MODE) != 0;
    int on = replace ? Bit(bits, 12) : Bit(bits, 11);
    PutShared(rs, replace ? SM_SEARCHEX_HIGHLIGHT_REPLACE : SM_SEARCHEX_HIGHLIGHT_SEARCH, on);
    // The dialog kind changes just the stored option and leaves the window's live highlighting
    // alone.
    if (kind != MACRO_OPT_DIALOG && rs->host->foundHighlight) *rs->host->foundHighlight = static_cast<uint8_t>(on);
  }
  if (uint8_t* targets = SharedByte(rs, SM_SEARCHEX_RULE_TARGETS)) {
    uint32_t mask = (bits >> 16) & 0x3F;
    // The mask goes out as four bytes, so the three after its low byte become zero.
    // MacroReadSearchOptions reads the first byte alone, which is enough for six bits.
    memcpy(targets, &mask, 4);
  }
  // Stored inverted: a clear bit 22 gives mode 1. PackSharedSearchOptions inverts it again on the
  // way out.
  PutShared(rs, SM_SEARCHEX_RULE_MODE, !Bit(bits, 22));
  PutShared(rs, SM_SEARCHEX_RULE_ON, Bit(bits, 23));
  if (kind == MACRO_OPT_SEARCH || kind == MACRO_OPT_DIALOG) {
    PutShared(rs, SM_SEARCHEX_LOOP, Bit(bits, 24));
    if (kind == MACRO_OPT_DIALOG) PutShared(rs, SM_SEARCHEX_KEEP_OPEN, Bit(bits, 25));
  }
  if (kind == MACRO_OPT_GREPREPLACE) {
    PutShared(rs, SM_SEARCHEX_GREP_BACKUP, Bit(bits, 26));
    PutShared(rs, SM_SEARCHEX_GREP_PREVIEW, Bit(bits, 27));
  }
  if (kind == MACRO_OPT_GREP || kind == MACRO_OPT_GREPREPLACE) PutShared(rs, SM_SEARCHEX_GREP_OUTPUT, (bits >> 28) & 3);
}

// Takes the layout that PackSharedSearchOptions builds. Subfolders, minimise and full path have
// bits 8 to 10 to themselves here, so no statement kind is needed. The highlight pair stays as it
// was when bit 13 is clear, and so does SM_GREP_UNMATCH without a second word.
void UnpackSearchOptions(MACRO_RUN_STATE* rs, uint32_t w, bool hasSecond, uint32_t second) {
  PutHelper(rs, HM_SEARCH_WHOLE_WORD, Bit(w, 0));
  PutHelper(rs, HM_SEARCH_CASE, Bit(w, 1));
  PutHelper(rs, HM_SEARCH_REPLACE_MODE, Bit(w, 2));
  PutHelper(rs, HM_SEARCH_PROMPT, Bit(w, 3));
  PutHelper(rs, HM_SEARCH_REGEX, Bit(w, 4));
  PutHelper(rs, HM_SEARCH_FUZZY, Bit(w, 5));
  PutHelper(rs, HM_SEARCH_NAMES_ONLY, Bit(w, 6));
  PutHelper(rs, HM_SEARCH_LINK_NEXT, Bit(w, 7));
  PutHelper(rs, HM_SEARCH_SUBFOLDERS, Bit(w, 8));
  PutHelper(rs, HM_SEARCH_MINIMISE, Bit(w, 9));
  PutHelper(rs, HM_GREP_FULL_PATH, Bit(w, 10));
  if (Bit(w, 13)) {
    PutShared(rs, SM_SEARCHEX_HIGHLIGHT_SEARCH, Bit(w, 11));
    PutShared(rs, SM_SEARCHEX_HIGHLIGHT_REPLACE, Bit(w, 12));
  }
  if (uint8_t* targets = SharedByte(rs, SM_SEARCHEX_RULE_TARGETS)) {
    uint32_t mask = (w >> 16) & 0x3F;
    memcpy(targets, &mask, 4);
  }
  PutShared(rs, SM_SEARCHEX_RULE_MODE, !Bit(w, 22));
  PutShared(rs, SM_SEARCHEX_RULE_ON, Bit(w, 23));
  PutShared(rs, SM_SEARCHEX_LOOP, Bit(w, 24));
  PutShared(rs, SM_SEARCHEX_KEEP_OPEN, Bit(w, 25));
  PutShared(rs, SM_SEARCHEX_GREP_BACKUP, Bit(w, 26));
  PutShared(rs, SM_SEARCHEX_GREP_PREVIEW, Bit(w, 27));
  PutShared(rs, SM_SEARCHEX_GREP_OUTPUT, (w >> 28) & 3);
  PutShared(rs, SM_SEARCHEX_GREP_UNMATCH_NOW, Bit(w, 31));
  if (hasSecond) PutShared(rs, SM_GREP_UNMATCH, Bit(second, 0));
  // Comes last, so that the reset finds the new options in place.
  if (rs->host->resetSearchBox) rs->host->resetSearchBox(rs->host);
}

void MacroReadSearchOptions(MACRO_RUN_STATE* rs, MacroSearchOptions* o) {
  memset(o, 0, sizeof *o);
  o->word = GetHelper(rs, HM_SEARCH_WHOLE_WORD);
  o->caseSense = GetHelper(rs, HM_SEARCH_CASE);
  o->replaceMode = GetHelper(rs, HM_SEARCH_REPLACE_MODE);
  o->ask = GetHelper(rs, HM_SEARCH_PROMPT);
  o->regular = GetHelper(rs, HM_SEARCH_REGEX);
  o->fuzzy = GetHelper(rs, HM_SEARCH_FUZZY);
  o->subfolders = GetHelper(rs, HM_SEARCH_SUBFOLDERS);
  o->icon = GetHelper(rs, HM_SEARCH_MINIMISE);
  o->fileList = GetHelper(rs, HM_SEARCH_NAMES_ONLY);
  o->fullPath = GetHelper(rs, HM_GREP_FULL_PATH);
  o->linkNext = GetHelper(rs, HM_SEARCH_LINK_NEXT);
  o->hilightSearch = GetShared(rs, SM_SEARCHEX_HIGHLIGHT_SEARCH);
  o->hilightReplace = GetShared(rs, SM_SEARCHEX_HIGHLIGHT_REPLACE);
  o->ruleMask = GetShared(rs, SM_SEARCHEX_RULE_TARGETS);
  o->ruleMode = GetShared(rs, SM_SEARCHEX_RULE_MODE);
  o->ruleOn = GetShared(rs, SM_SEARCHEX_RULE_ON);
  o->loop = GetShared(rs, SM_SEARCHEX_LOOP);
  o->noClose = GetShared(rs, SM_SEARCHEX_KEEP_OPEN);
  o->backup = GetShared(rs, SM_SEARCHEX_GREP_BACKUP);
  o->preview = GetShared(rs, SM_SEARCHEX_GREP_PREVIEW);
  o->outputKind = GetShared(rs, SM_SEARCHEX_GREP_OUTPUT);
  o->unmatch = GetShared(rs, SM_SEARCHEX_GREP_UNMATCH_NOW);
  o->unmatchValue = GetShared(rs, SM_GREP_UNMATCH);
}

// Bits 8, 9 and 10 move to where StoreSearchFlags looks for a grep's subfolders, minimise and full
// path; the number's own bits 2, 3 and 7 are dropped. For 0x512, 0x12 stays, 0x100 adds 0x04 and
// 0x400 adds 0x80, giving 0x96.
unsigned FoldOptionNumber(uint32_t number) {
  unsigned flags = number & (0x40 | 0x33);
  if (number & 0x100) flags |= 0x04;
  if (number & 0x200) flags |= 0x08;
  if (number & 0x400) flags |= 0x80;
  return flags;
}

// --- folders and names ------------------------------------------------------------------------

namespace {

// Looks for two percent signs with neither a space nor a backslash between them. In "50% off
// %TEMP%" the first pair fails on its spaces, then its second sign opens a new pair and %TEMP% is
// found.
bool HasEnvironmentReference(const char* s) {
  for (const char* a = strchr(s, '%'); a; a = strchr(a + 1, '%')) {
    const char* b = strchr(a + 1, '%');
    if (!b) return false;
    bool plain = true;
    for (const char* p = a + 1; p < b; ++p)
      if (*p == '\\' || *p == ' ') plain = false;
    if (plain) return true;
    a = b - 1;  // b may open the next pair
  }
  return false;
}

void FolderPath(MACRO_RUN_STATE* rs, const char* setting, char* out, bool addProgramFolder) {
  const char* program = rs->host->programFolder;
  if (!setting[0]) {
    lstrcpynA(out, program, 1040);
    if (out[0] >= 'a' && out[0] <= 'z' && out[1] == ':') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    AddTrailingBackslash(out);
    return;
  }
  char path[1040];
  lstrcpynA(path, setting, 260);
  if (HasEnvironmentReference(path)) {
    WCHAR wide[1040], expanded[1040];
    InternalToWideN(wide, path, 1040);
    DWORD n = ExpandEnvironmentStringsW(wide, expanded, 1039);
    // The count includes the terminator. 0 means failure and more than 1039 means that the result
    // did not fit; either way the path goes on unexpanded.
    if (n > 0 && n <= 1039) WideToInternalN(path, expanded, sizeof path);
  }
  if (addProgramFolder && !IsUncPath(path) && path[1] != ':') {
    char joined[1040];
    snprintf(joined, sizeof joined, "%s%s%s", program, HasTrailingBackslash(program) || !program[0] ? "" : "\\",
             path);
    lstrcpynA(path, joined, sizeof path);
  }
  // One less than the 1040 bytes of the buffer, so that the backslash still fits.
  lstrcpynA(out, path, 1039);
  AddTrailingBackslash(out);
}

}  // namespace

void MacroFolderPath(MACRO_RUN_STATE* rs, char* buffer1040, bool addProgramFolder) {
  char setting[260] = "";
  if (rs->host->macroFolder) rs->host->macroFolder(rs->host, setting);
  // Forces an end, so a callback that fills all 260 bytes still leaves a terminated string.
  setting[259] = 0;
  FolderPath(rs, setting, buffer1040, addProgramFolder);
}

void SettingFolderPath(MACRO_RUN_STATE* rs, char* buffer1040, bool addProgramFolder) {
  char setting[260] = "";
  if (rs->host->settingFolder) rs->host->settingFolder(rs->host, setting);
  setting[259] = 0;
  FolderPath(rs, setting, buffer1040, addProgramFolder);
}

// Accepts the bare name or the full path in the Windows folder, both without regard to case. If
// that folder cannot be read, just the bare name counts.
bool IsLegacyIniName(const char* name) {
  if (lstrcmpiA(name, "tarnwick.ini") == 0) return true;
  // The 20 extra bytes take the 13 characters appended below and the terminator.
  char windows[MAX_PATH + 20];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  lstrcatA(windows, "\\tarnwick.ini");
  return lstrcmpiA(name, windows) == 0;
}

// Takes no sign, and overflow wraps: 4294967296 gives 0. Without digits the result is 0 and the
// cursor stands after the spaces. " 0x1F," gives 31 and leaves the cursor on the comma.
uint32_t ParseNumber(const char** cursor) {
  const char* p = *cursor;
  while (*p == ' ') ++p;
  uint32_t v = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    for (int d; (d = HexDigitValue(static_cast<unsigned char>(*p))) >= 0; ++p) v = v * 16 + static_cast<uint32_t>(d);
  } else {
    for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
  }
  *cursor = p;
  return v;
}

// The seven day names must have consecutive string numbers in the order of wDayOfWeek, where 0 is
// Sunday. The caller's buffer needs up to 42 bytes: 8 for digits and slashes, 2 for the
// parentheses, 31 for the name and the terminator.
int DateText(char* buffer, const SYSTEMTIME* t) {
  char day[32];
  MacroLoadText(MACRO_STR_SUNDAY + t->wDayOfWeek % 7, day, sizeof day);
  return sprintf(buffer, "%02d/%02d/%02d(%s)", t->wYear % 100, t->wMonth, t->wDay, day);
}

// Needs 9 bytes with the terminator.
int TimeText(char* buffer, const SYSTEMTIME* t) {
  return sprintf(buffer, "%02d:%02d:%02d", t->wHour, t->wMinute, t->wSecond);
}

void ShortPathLower(char* path260) {
  WCHAR wide[MAX_PATH], shortPath[MAX_PATH];
  InternalToWideN(wide, path260, MAX_PATH);
  DWORD n = GetShortPathNameW(wide, shortPath, MAX_PATH);
  // On failure, as for a file that does not exist, the path stays exactly as it was, not even
  // lower-cased.
  if (n == 0 || n >= MAX_PATH) return;
  WideToInternalN(path260, shortPath, 260);
  LowerCaseText(path260);
}

uint32_t FileExistsInfo(const char* name, unsigned mode) {
  char path[1040];
  lstrcpynA(path, name, 1039);
  // Keeps Windows from putting up a box for, say, a drive without a disk. The mode belongs to the
  // whole process, so it is put back straight after the lookup.
  UINT was = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  FINDDATATEXT data;
  HANDLE h = FindFirstFileText(path, &data);
  SetErrorMode(was);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  // Attributes win when both mode bits are set. In size mode an empty file gives 0, just as a
  // missing one does.
  if (mode & 1) return data.dwFileAttributes;
  if (mode & 2) return data.nFileSizeHigh ? 0xFFFFFFFFu : data.nFileSizeLow;
  return 1;
}

// --- window and run routines -------------------------------------------------------------------------

bool IsEditorFrame(HWND window) {
  WCHAR cls[32];
  // A window that is already gone yields no class name and so counts as no editor frame.
  return GetClassNameW(window, cls, 32) && lstrcmpW(cls, L"Tarnwick32Class") == 0;
}

UINT GreyCloseItem(MACRO_RUN_STATE* rs, int grey) {
  if (rs->host->closeGreyed) *rs->host->closeGreyed = static_cast<uint8_t>(grey);
  return EnableSystemClose(MacroHostTopWindow(rs->host), !grey);
}

namespace {

struct BroadcastTitle {
  HWND self;
  WPARAM code;
};

BOOL CALLBACK ResetTitleOf(HWND window, LPARAM lParam) {
  auto* b = reinterpret_cast<BroadcastTitle*>(lParam);
  // The run's own frame is left out because ResetMacroTitles has already told it directly.
  if (window != b->self && IsEditorFrame(window)) {
    DWORD_PTR answer;
    // A slow editor holds the loop up for 500 ms at most, and a hung one is given up. The answer
    // is not used.
    SendMessageTimeoutW(window, WMX_RESTORE_TITLE, b->code, 0, SMTO_ABORTIFHUNG, 500, &answer);
  }
  return TRUE;
}

}  // namespace

void ResetMacroTitles(MACRO_RUN_STATE* rs, WPARAM code) {
  if (MacroHostFrame(rs->host)) SendMessageW(MacroHostFrame(rs->host), WMX_RESTORE_TITLE, code, 0);
  BroadcastTitle b = {MacroHostFrame(rs->host), code};
  // EnumWindows returns after its last callback, so a local record can be passed by address.
  EnumWindows(ResetTitleOf, reinterpret_cast<LPARAM>(&b));
}

bool AskStopMacro(MACRO_RUN_STATE* rs) {
  char question[200], title[100];
  MacroLoadText(MACRO_STR_ASK_STOP, question, sizeof question);
  MacroLoadText(MACRO_STR_TITLE, title, sizeof title);
  // Any answer but Yes leaves the run state untouched.
  if (MacroHostBox(rs->host, question, title, MB_ICONQUESTION | MB_YESNO) != IDYES) return false;
  rs->stopConfirmed = 1;
  if (rs->repeatPlay) rs->repeatStopReason = 1;
  return true;
}

// Kinds 0 and 1 keep a "switched off" byte, hence the double inversion: value 0 stores 1, and the
// next call then returns 0 as the old value. Kinds 2 and 3 keep the low 32 bits of value. Kinds 1
// to 3 answer 0 while the shared block is not linked.
int64_t SetMacroErrorMode(MACRO_RUN_STATE* rs, int kind, int64_t value) {
  TarnwickShareMem2ex* shared = MacroHostShared(rs->host);
  switch (kind) {
    case 0: {
      int old = *rs->host->errorsOff;
      *rs->host->errorsOff = value == 0;
      return !old;
    }
    case 1: {
      if (!shared) return 0;
      int old = shared->macroSwitchFlagInverted;
      shared->macroSwitchFlagInverted = value == 0;
      return !old;
    }
    case 2:
    case 3: {
      if (!shared) return 0;
      int32_t* word = kind == 2 ? &shared->macroOpenOptions : &shared->macroErrorMode;
      int64_t old = *word;
      *word = static_cast<int32_t>(value);
      return old;
    }
    default:
      return 0;
  }
}

void InsertMacroText(MACRO_RUN_STATE* rs, const char* text, bool fix, bool hasOptions, int64_t options) {
  *rs->host->result = 1;
  // The result word is already 1 here, so an insert routine that sets it has the last word.
  if (rs->host->insertText) rs->host->insertText(rs->host, text, fix, hasOptions, options);
}

namespace {

// The counterpart of UnpackSearchOptions for the first word. Bit 13 is set every time, so the
// highlight bits are taken over on restoring. With both blocks unlinked the word is 0x402000: bit
// 13, and bit 22 because rule mode 0 is packed inverted.
uint32_t PackSharedSearchOptions(MACRO_RUN_STATE* rs) {
  MacroSearchOptions o;
  MacroReadSearchOptions(rs, &o);
  uint32_t w = (o.word & 1) | (o.caseSense & 1) << 1 | (o.replaceMode & 1) << 2 | (o.ask & 1) << 3 |
               (o.regular & 1) << 4 | (o.fuzzy & 1) << 5 | (o.fileList & 1) << 6 | (o.linkNext & 1) << 7 |
               (o.subfolders & 1) << 8 | (o.icon & 1) << 9 | (o.fullPath & 1) << 10 | (o.hilightSearch & 1) << 11 |
               (o.hilightReplace & 1) << 12 | 1u << 13;
  w |= static_cast<uint32_t>(o.ruleMask & 0x3F) << 16 | static_cast<uint32_t>(!o.ruleMode) << 22 |
       static_cast<uint32_t>(o.ruleOn & 1) << 23 | static_cast<uint32_t>(o.loop & 1) << 24 |
       static_cast<uint32_t>(o.noClose & 1) << 25 | static_cast<uint32_t>(o.backup & 1) << 26 |
       static_cast<uint32_t>(o.preview & 1) << 27 | static_cast<uint32_t>(o.outputKind & 3) << 28 |
       static_cast<uint32_t>(o.unmatch & 1) << 31;
  return w;
}

}  // namespace

void SaveSearchStateToVariables(MACRO_RUN_STATE* rs) {
  // A nonzero "@_ss" marks the state as kept, so later calls do not replace it with options the
  // macro has changed since.
  if (GetNumberVariable(rs, "@_ss") != 0) return;
  MacroHost* host = rs->host;
  const uint16_t* search = MacroHostSearchBuffer(host);
  const uint16_t* replace = MacroHostReplaceBuffer(host);
  // Keeps 16 KB off the stack, but the calls share it, so this must not run on two threads at
  // once.
  static char text[16384];
  text[0] = 0;
  if (search) InternalFromWide(rs, text, reinterpret_cast<const WCHAR*>(search), sizeof text);
  SetStringVariable(rs, "@_sb", text);
  SetNumberVariable(rs, "@_so", PackSharedSearchOptions(rs));
  SetNumberVariable(rs, "@_ss", 1);
  // Emptied again, so that a missing replace buffer stores an empty text and not the search
  // string.
  text[0] = 0;
  if (replace) InternalFromWide(rs, text, reinterpret_cast<const WCHAR*>(replace), sizeof text);
  SetStringVariable(rs, "@_sr", text);
  SetStringVariable(rs, "@_gf", MacroHostHelper(host) ? MacroHostHelper(host)->str[2] : "");
}

// --- completion option words -----------------------------------------------------------------------

namespace {

// The index is the bit in the word, the value the byte in the record. The loops use entries 4 to
// 9; byte 5 holds a two-bit number and is handled apart.
const uint8_t kOptionBytes[10] = {6, 4, 5, 5, 7, 8, 9, 10, 11, 15};   // bits 2 and 3 share byte 5
const uint8_t kByte18[4] = {0, 128, 130, 131};
const uint8_t kByte27[5] = {0, 129, 133, 131, 143};

// A value not in the table gives 0, the same as the first entry.
int IndexOf(const uint8_t* table, int n, uint8_t v) {
  for (int i = 0; i < n; ++i)
    if (table[i] == v) return i;
  return 0;
}

}  // namespace

// With r[6] = 1, r[5] = 2 and r[15] = 1 the word is 1 + 8 + 512 = 0x209.
uint32_t PackCompletionOptions(const uint8_t* r) {
  uint32_t w = 0;
  if (r[6]) w |= 1;
  if (r[4]) w |= 2;
  w |= static_cast<uint32_t>(r[5] & 3) << 2;
  for (int bit = 4; bit <= 9; ++bit)
    if (r[kOptionBytes[bit]]) w |= 1u << bit;
  return w;
}

// Writes plain 0 or 1 for the single bits, so another nonzero byte comes back as 1 after packing
// and unpacking.
void UnpackCompletionOptions(uint8_t* r, uint32_t w) {
  r[6] = Bit(w, 0);
  r[4] = Bit(w, 1);
  r[5] = (w >> 2) & 3;
  for (int bit = 4; bit <= 9; ++bit) r[kOptionBytes[bit]] = static_cast<uint8_t>(Bit(w, bit));
}

// Bytes 18 and 27 are packed as their place in the tables. With r[18] = 130, r[19] = 3, r[27] =
// 131 and the rest 0, the parts are 2, 0x30 and 0x30000, together 0x30032.
uint32_t PackCompletionFlags(const uint8_t* r) {
  uint32_t w = static_cast<uint32_t>(IndexOf(kByte18, 4, r[18]));
  w |= static_cast<uint32_t>(r[19] & 15) << 4 | static_cast<uint32_t>(r[20] & 15) << 8;
  if (r[23]) w |= 1u << 12;
  if (r[24]) w |= 1u << 13;
  if (r[28]) w |= 1u << 14;
  if (r[29]) w |= 1u << 15;
  w |= static_cast<uint32_t>(IndexOf(kByte27, 5, r[27])) << 16;
  if (r[30]) w |= 1u << 20;
  return w;
}

void UnpackCompletionFlags(uint8_t* r, uint32_t w) {
  // Each field can hold up to 15, but the tables have 4 and 5 entries; a larger index falls back
  // to entry 0 below.
  unsigned i18 = w & 15, i27 = (w >> 16) & 15;
  r[18] = kByte18[i18 <= 3 ? i18 : 0];
  r[19] = (w >> 4) & 15;
  r[20] = (w >> 8) & 15;
  r[23] = Bit(w, 12);
  r[24] = Bit(w, 13);
  // Stored inverted, packed as it stands: the two directions are not mirror images.
  r[28] = !Bit(w, 14);
  r[29] = Bit(w, 15);
  r[27] = kByte27[i27 <= 4 ? i27 : 0];
  r[30] = Bit(w, 20);
}

// --- worker threads -----------------------------------------------------------------------------------

DWORD WINAPI ProcessWaitThread(void* runState) {
  auto* rs = static_cast<MACRO_RUN_STATE*>(runState);
  HANDLE both[2] = {rs->waitedProcess, rs->waitStop};
  // waitStop is optional and stands second, so a count of 1 leaves it out. Whichever handle is
  // signalled first ends the wait, so waking up does not prove that the process has exited.
  WaitForMultipleObjects(rs->waitStop ? 2 : 1, both, FALSE, INFINITE);
  PostMessageW(MacroHostFrame(rs->host), WMX_MACRO_WAKEUP, 0, 0);
  rs->waitDone = 1;
  return 0;
}

DWORD WINAPI AdviceWaitThread(void* adviceWait) {
  // This record is used again after the wait, so it must outlive the wait and not just the
  // thread's start.
  auto* w = static_cast<MacroAdviceWait*>(adviceWait);
  MACRO_RUN_STATE* rs = w->rs;
  if (w->workerRunning) InterlockedExchange(w->workerRunning, 1);
  // Any negative time-out waits without limit.
  DWORD timeout = rs->waitTimeout < 0 ? INFINITE : static_cast<DWORD>(rs->waitTimeout);
  if (w->event) WaitForSingleObject(w->event, timeout);
  else Sleep(timeout);
  PostMessageW(MacroHostFrame(rs->host), WMX_MACRO_WAKEUP, 0, 0);
  if (w->workerRunning) InterlockedExchange(w->workerRunning, 0);
  rs->waitDone = 1;
  return 0;
}

// --- inputchar's window procedure ------------------------------------------------------------------------

LRESULT CALLBACK InputCharProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      // The code travels as the wParam of WM_QUIT, which ends the waiting message loop.
      PostQuitMessage(static_cast<int>(wParam));
      return 0;
    case WM_KEYDOWN:
      // The four arrow codes are consecutive, so left gives 28, up 29, right 30 and down 31. Other
      // keys are dropped here, yet their characters still arrive as WM_CHAR, which
      // TranslateMessage produces in the message loop.
      if (wParam >= VK_LEFT && wParam <= VK_DOWN) PostQuitMessage(static_cast<int>(28 + (wParam - VK_LEFT)));
      return 0;
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_LBUTTONDOWN:
      return 0;
    default: {
      // Without the stored procedure the system's default one answers.
      auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, MACRO_PREVPROC_PROP));
      return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                      : DefWindowProcW(window, message, wParam, lParam);
    }
  }
}
