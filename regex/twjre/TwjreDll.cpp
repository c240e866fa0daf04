// The exports of TWJRE.DLL: records of Twjre.h mapped onto the engine. No exception
// leaves an export; a record that was never opened by this library is refused rather
// than trusted, since the editor hands us whatever its structure holds.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "regex/twjre/JreEngine.h"
#include "regex/twjre/JreFuzzy.h"
#include "regex/twjre/Twjre.h"

// extern "C" keeps the exported names free of C++ decoration, so they can be looked up by plain
// name after the DLL is loaded.
#define TWJRE_EXPORT extern "C" __declspec(dllexport)

namespace {

// The two kinds of record carry different values, so a fuzzy record passed to a Jre2 export fails
// StateOf's first test before its state slot is read, and the other way round.
constexpr uint32_t kJreMagic = 0x524A5754;    // "TWJR"
constexpr uint32_t kFuzzyMagic = 0x5A465754;  // "TWFZ"

// The engine side of one open JRE2_RECORD, on the heap and reached through the pointer bytes in
// the record's state slot. owner points back to the record it was opened for, which is how a byte
// copy of a record is told from the original. last means something only while hasLast is true.
// lead is filled by Jre2Open before anything reads it.
struct RecordState {
  JRE2_RECORD* owner;
  JRE_PROGRAM* program = nullptr;
  JRE_MATCH last;
  bool hasLast = false;
  unsigned char lead[256];
};

// Owns the buffers that FUZZY_RECORD's pattern and text fields point into. map belongs to the most
// recently converted text, and both position exports read it, so a position has to be mapped
// before the next text is converted.
struct FuzzyState {
  FUZZY_RECORD* owner;
  std::vector<unsigned char> pattern;
  std::vector<unsigned char> text;
  std::vector<uint32_t> map;
  unsigned char lead[256];
};

std::mutex g_lock;
// Addresses of all open states, of both kinds, guarded by g_lock. A pointer taken from a record is
// looked up here before it is followed.
std::set<void*> g_live;
// Shared by the whole process: the option dialog replaces it, and every later conversion on any
// record uses the new value. The case fold is not kept here; FoldsOf adds it for each record.
uint32_t g_fuzzyFolds = FUZZY_FOLD_WIDTH | FUZZY_FOLD_KANA;

// lead[b] is nonzero when byte b starts a double-byte character. Code page 0 gets the same table
// as 932; other code pages are asked of Windows byte by byte, and a single-byte page such as 1252
// ends up all zero.
void FillLeadTable(uint32_t codePage, unsigned char* lead) {
  if (codePage == 932 || codePage == 0) { memcpy(lead, g_jreLead932, 256); return; }
  for (int b = 0; b < 256; ++b) lead[b] = IsDBCSLeadByteEx(codePage, BYTE(b)) ? 1 : 0;
}

// Copies the pointer out of the byte array, which avoids any demand on the slot's alignment. The
// result may be garbage, so callers must find it in g_live before dereferencing it.
template <class T>
T* LoadState(const unsigned char* slot) {
  void* p;
  memcpy(&p, slot, sizeof p);
  return static_cast<T*>(p);
}

void StoreState(unsigned char* slot, void* p) { memcpy(slot, &p, sizeof p); }

// Gives the state of an open record, or null. The lock covers the lookup only and is released on
// return, so a caller must not close a record while another call on it is running.
RecordState* StateOf(JRE2_RECORD* r) {
  if (!r || r->magic != kJreMagic) return nullptr;
  RecordState* s = LoadState<RecordState>(r->state);
  std::lock_guard<std::mutex> g(g_lock);
  // The order matters: s->owner may be read only after g_live has shown that s is a live state. A
  // copied record passes the magic and the lookup, but its address differs from owner.
  if (!g_live.count(s) || s->owner != r) return nullptr;
  return s;
}

FuzzyState* FuzzyOf(FUZZY_RECORD* r) {
  if (!r || r->magic != kFuzzyMagic) return nullptr;
  FuzzyState* s = LoadState<FuzzyState>(r->state);
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_live.count(s) || s->owner != r) return nullptr;
  return s;
}

void Forget(void* s) {
  std::lock_guard<std::mutex> g(g_lock);
  g_live.erase(s);
}

void Remember(void* s) {
  std::lock_guard<std::mutex> g(g_lock);
  g_live.insert(s);
}

bool IsAsciiWordByte(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}
bool IsLetterOrUnderscore(unsigned char b) { return IsAsciiWordByte(b) && !(b >= '0' && b <= '9'); }
bool IsDigitByte(unsigned char b) { return b >= '0' && b <= '9'; }

// The editor's whole-word rule on flat text: neighbours that are double-byte characters
// count as blanks; with "StrictWord" off a side is examined only when the match's own
// byte on that side is a word character.
bool IsWholeWord(const unsigned char* t, size_t n, size_t s, size_t e, uint32_t flags,
                 const unsigned char* lead) {
  bool strict = (flags & JRE_WORD_STRICT) != 0, num = (flags & JRE_WORD_NUMWORD) != 0;
  // An empty match has no edge bytes of its own, so without StrictWord neither side would be
  // examined.
  if (s == e && !strict) return true;
  unsigned char first = s < e ? t[s] : 0;
  size_t lastStart = s < e ? JrePrevBoundary(t, n, e, s, lead) : s;
  // The last byte counts only when it is a whole character. In 83 41 under code page 932 the final
  // byte equals 'A' but is a trail byte, and must not make the right side look like a word.
  bool lastSingle = s < e && e - lastStart == 1;
  unsigned char last = lastSingle ? t[e - 1] : 0;
  if (s > 0 && (strict || IsAsciiWordByte(first))) {
    size_t ps = JrePrevBoundary(t, n, s, 0, lead);
    // A distance of 1 means that the left neighbour is a single-byte character; a longer one is
    // treated as a blank.
    if (s - ps == 1) {
      unsigned char b = t[s - 1];
      if (IsLetterOrUnderscore(b)) return false;
      if (IsDigitByte(b) && (num || IsDigitByte(first))) return false;
    }
  }
  if (e < n && (strict || (lastSingle && IsAsciiWordByte(last)))) {
    if (JreCharLen(t + e, t + n, lead) == 1) {
      unsigned char b = t[e];
      if (IsLetterOrUnderscore(b)) return false;
      if (IsDigitByte(b) && (num || IsDigitByte(last))) return false;
    }
  }
  return true;
}

struct Message { int code; const char* text; };
const Message kMessages[] = {
  {JRE_OK, "No error."},
  {JRE_ERR_MEMORY, "Not enough memory for the regular expression."},
  {JRE_ERR_SYNTAX, "Syntax error in the regular expression."},
  {JRE_ERR_PAREN, "Unmatched parenthesis in the regular expression."},
  {JRE_ERR_BRACKET, "Unmatched [ in the regular expression."},
  {JRE_ERR_NOTHING_TO_REPEAT, "Nothing to repeat before *, +, ? or {}."},
  {JRE_ERR_RANGE, "Invalid range in the regular expression."},
  {JRE_ERR_BACKREF, "Back reference to a group that does not exist."},
  {JRE_ERR_LOOKBEHIND, "Look-behind needs a bounded length."},
  {JRE_ERR_TOO_BIG, "The regular expression is too big."},
  {int(JRE_ERR_JRE32_TOO_LONG), "The regular expression is longer than 248 bytes."},
  {JRE_ERR_NESTING, "Groups are nested too deeply."},
  {JRE_ERR_EMPTY, "No regular expression was given."},
  {JRE_ERR_TOO_COMPLEX, "The regular expression is too complex for this text (search stopped)."},
  {JRE_ERR_NOT_COMPILED, "The regular expression is not compiled."},
  {JRE_ERR_BAD_RECORD, "Invalid regular expression record."},
  {int(JRE_ERR_FUZZY_CONVERSION), "Fuzzy search could not convert the search string."},
};

}  // namespace

// Only size has to be set by the caller; the other fields may hold anything. Opening resets flags
// and codePage, so ignore case and any other code page must be set after this call and before
// Jre2Compile. start is left alone and must be set before searching.
TWJRE_EXPORT int TWJRE_API Jre2Open(JRE2_RECORD* record) {
  if (!record) return 0;
  try {
    if (record->size != JRE2_RECORD_SIZE) { record->error = JRE_ERR_BAD_RECORD; return 0; }
    if (RecordState* old = StateOf(record)) {
      // The entry leaves g_live before the memory is freed. Once freed, the address could be
      // handed to a new state, whose entry a later erase would then remove.
      Forget(old);
      JreFree(old->program);
      delete old;
    }
    RecordState* s = new RecordState;
    s->owner = record;
    FillLeadTable(932, s->lead);
    // The set insertion can throw, so it precedes the writes that mark the record as open.
    Remember(s);
    StoreState(record->state, s);
    record->magic = kJreMagic;
    record->codePage = 932;
    record->hilight = 0;
    record->flags = 0;   // callers need not have cleared the record; ignore case is set after this
    record->error = 0;
    record->matchLength = 0;
    record->matchPosition = 0;
    return 1;
  } catch (...) {
    record->error = JRE_ERR_MEMORY;
    return 0;
  }
}

TWJRE_EXPORT int TWJRE_API Jre2Close(JRE2_RECORD* record) {
  RecordState* s = StateOf(record);
  if (!s) return 0;
  Forget(s);
  JreFree(s->program);
  delete s;
  StoreState(record->state, nullptr);
  record->magic = 0;
  return 1;
}

TWJRE_EXPORT int TWJRE_API Jre2SetCodePage(JRE2_RECORD* record, uint32_t codePage) {
  RecordState* s = StateOf(record);
  if (!s) return 0;
  record->codePage = codePage;
  FillLeadTable(codePage, s->lead);
  return 1;
}

TWJRE_EXPORT int TWJRE_API SetJreForHilight(JRE2_RECORD* record, int on) {
  if (!StateOf(record)) return 0;
  record->hilight = on ? 1 : 0;
  return 1;
}

// Replaces the record's program. The ignore-case flag and the code page are read here, so changing
// either afterwards needs another compile to take full effect. The pattern ends at its first NUL.
TWJRE_EXPORT int TWJRE_API Jre2Compile(JRE2_RECORD* record, const char* pattern) {
  RecordState* s = StateOf(record);
  if (!s) { if (record) record->error = JRE_ERR_BAD_RECORD; return 0; }
  try {
    JreFree(s->program);
    // Cleared at once, so that a compile that fails or throws leaves no freed pointer for
    // Jre2Close to free again; a search then reports JRE_ERR_NOT_COMPILED. hasLast goes too, since
    // its groups belonged to the old pattern.
    s->program = nullptr;
    s->hasLast = false;
    // flags carries both input and output: ignore case comes from the caller, while this bit is an
    // answer about the pattern and is recomputed on each compile.
    record->flags &= ~JRE2_FLAG_CAN_MATCH_EMPTY;
    if (!pattern) { record->error = JRE_ERR_EMPTY; return 0; }
    JRE_COMPILE_OPTIONS o;
    o.ignoreCase = (record->flags & JRE2_FLAG_IGNORE_CASE) ? 1 : 0;
    o.leadTable = s->lead;
    o.foldFullWidth = record->codePage == 932 ? 1 : 0;
    int err = 0;
    size_t at = 0;
    s->program = JreCompile(reinterpret_cast<const unsigned char*>(pattern), strlen(pattern), &o, &err, &at);
    if (!s->program) { record->error = uint32_t(err ? err : JRE_ERR_SYNTAX); return 0; }
    if (JreCanMatchEmpty(s->program)) record->flags |= JRE2_FLAG_CAN_MATCH_EMPTY;
    record->error = 0;
    return 1;
  } catch (...) {
    record->error = JRE_ERR_MEMORY;
    return 0;
  }
}

// Finds the first acceptable match at or after record->start. Positions are offsets from the
// beginning of text, not from start. A result of 0 with error 0 means no match; with a nonzero
// error the search could not be done. matchPosition and matchLength keep their old values when
// nothing is found.
TWJRE_EXPORT int TWJRE_API Jre2GetMatchInfo_V318(JRE2_RECORD* record, const char* text, int length,
                                                  uint32_t wordFlags, FUZZY_RECORD* fuzzy) {
  RecordState* s = StateOf(record);
  if (!s) { if (record) record->error = JRE_ERR_BAD_RECORD; return 0; }
  (void)fuzzy;   // the caller passes the converted text itself
  try {
    s->hasLast = false;
    if (!s->program) { record->error = JRE_ERR_NOT_COMPILED; return 0; }
    if (!text) { record->error = 0; return 0; }
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    // Only a negative length asks for strlen. An explicit length may include NUL bytes, and 0
    // means an empty text.
    size_t n = length < 0 ? strlen(text) : size_t(length);
    size_t from = record->start;
    record->error = 0;
    // from equal to n is allowed, since an empty match can sit at the end of the text. A start
    // beyond n skips the loop and gives "not found".
    while (from <= n) {
      JRE_MATCH m;
      int r = JreSearch(s->program, t, n, from, &m, nullptr);
      if (r < 0) { record->error = uint32_t(-r); return 0; }
      if (r == 0) return 0;
      if ((wordFlags & JRE_WORD_WHOLE) && !IsWholeWord(t, n, m.start, m.end, wordFlags, s->lead)) {
        // A refused empty match at the end leaves no character to step over, so the search stops
        // here.
        if (m.start >= n) return 0;
        // The retry starts one character after the refused match's start, not after its end, so
        // overlapping candidates still get a chance. For "abc" with whole word on "abcd abc1 abc",
        // the match at 0 is refused because of 'd', the search resumes at 1, and 5 is accepted.
        from = m.start + JreCharLen(t + m.start, t + n, s->lead);
        continue;
      }
      record->matchPosition = uint32_t(m.start);
      record->matchLength = uint32_t(m.end - m.start);
      s->last = m;
      s->hasLast = true;
      return 1;
    }
    return 0;
  } catch (...) {
    record->error = JRE_ERR_MEMORY;
    return 0;
  }
}

TWJRE_EXPORT int TWJRE_API Jre2GetMatchInfo(JRE2_RECORD* record, const char* text, int length,
                                            uint32_t wordFlags) {
  return Jre2GetMatchInfo_V318(record, text, length, wordFlags, nullptr);
}

// group is a character, '0' for the whole match and '1' onwards for the groups. Answers come from
// the last successful search; a later search that fails, or a new compile, withdraws them. *length
// is set to 0 before any check, so it is defined on every failure.
TWJRE_EXPORT int TWJRE_API JreGetTagPosition(JRE2_RECORD* record, int group, int* length) {
  RecordState* s = StateOf(record);
  if (length) *length = 0;
  int g = group - '0';
  if (!s || !s->hasLast || g < 0 || g >= JRE_MAX_GROUPS) return -1;
  if (s->last.group[g][0] < 0) return -1;
  if (length) *length = int(s->last.group[g][1] - s->last.group[g][0]);
  return int(s->last.group[g][0]);
}

TWJRE_EXPORT uint16_t TWJRE_API JreGetVersion(void) { return TWJRE_VERSION; }

// Returns the number of bytes copied, without the NUL. A text that does not fit is cut to size - 1
// bytes: a buffer of 4 receives 3 characters and the NUL. Codes missing from the table get a
// generic sentence with the number.
TWJRE_EXPORT int TWJRE_API GetJreMessage(int code, int language, char* buffer, int size) {
  (void)language;
  if (!buffer || size <= 0) return 0;
  char tmp[128];
  const char* text = nullptr;
  for (const auto& m : kMessages)
    if (m.code == code) text = m.text;
  if (!text) {
    snprintf(tmp, sizeof tmp, "Regular expression error %d.", code);
    text = tmp;
  }
  size_t len = strlen(text);
  if (len >= size_t(size)) len = size_t(size) - 1;
  memcpy(buffer, text, len);
  buffer[len] = 0;
  return int(len);
}

TWJRE_EXPORT int TWJRE_API DecodeEscSeq(const char* p) {
  if (!p) return -1;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  // The tests run left to right and a NUL fails each of them, so a short string is never read past
  // its end. When all three pass, the fourth byte is at worst the terminator.
  if (u[0] != 0x1A || !(u[1] & 0x80) || !(u[2] & 0x80)) return -1;
  if (!JreIsEscape(u)) return -1;
  return int(JreDecodeEscape(u));
}

// --- fuzzy ------------------------------------------------------------------------

TWJRE_EXPORT int TWJRE_API Fuzzy_Open(FUZZY_RECORD* record, uint32_t codePage) {
  if (!record) return 0;
  try {
    if (record->size != FUZZY_RECORD_SIZE) return 0;
    if (FuzzyState* old = FuzzyOf(record)) { Forget(old); delete old; }
    FuzzyState* s = new FuzzyState;
    s->owner = record;
    FillLeadTable(codePage, s->lead);
    Remember(s);
    StoreState(record->state, s);
    record->magic = kFuzzyMagic;
    record->codePage = codePage;
    record->pattern = nullptr;
    record->text = nullptr;
    record->converted = 0;
    // Unlike Jre2Open, this clears only certain bits, so an ignore-case flag already set in the
    // record survives opening.
    record->flags &= ~(FUZZY_FLAG_MULTILINE | 0x70000000u);
    return 1;
  } catch (...) {
    return 0;
  }
}

TWJRE_EXPORT int TWJRE_API Fuzzy_Close(FUZZY_RECORD* record) {
  FuzzyState* s = FuzzyOf(record);
  if (!s) return 0;
  Forget(s);
  delete s;
  StoreState(record->state, nullptr);
  record->magic = 0;
  record->pattern = nullptr;
  record->text = nullptr;
  record->converted = 0;
  return 1;
}

namespace {
uint32_t FoldsOf(const FUZZY_RECORD* r) {
  return g_fuzzyFolds | ((r->flags & FUZZY_FLAG_IGNORE_CASE) ? FUZZY_FOLD_CASE : 0);
}
}  // namespace

// On success record->pattern points into the state's buffer and is valid until the next conversion
// of a pattern, a reopen or Fuzzy_Close. Pattern and text must be converted under the same folds,
// so after a change in the dialog or the case flag both have to be converted again.
TWJRE_EXPORT int TWJRE_API Fuzzy_ConvertFindString(FUZZY_RECORD* record, const char* pattern, int mode) {
  FuzzyState* s = FuzzyOf(record);
  if (!s || !pattern) return 0;
  try {
    record->converted = 0;
    // Dropped before converting, because the conversion may reallocate or rewrite the buffer it
    // points into.
    record->pattern = nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
    if (!FuzzyConvertPattern(p, strlen(pattern), FoldsOf(record), mode, s->lead, &s->pattern)) return 0;
    // The terminator is added before data() is taken, as push_back may move the buffer.
    s->pattern.push_back(0);
    record->pattern = reinterpret_cast<char*>(s->pattern.data());
    record->converted = 1;
    // The folds never add line breaks, so the pattern spans what it spanned before.
    record->flags &= ~(FUZZY_FLAG_MULTILINE | 0x70000000u);
    return 1;
  } catch (...) {
    return 0;
  }
}

TWJRE_EXPORT int TWJRE_API Fuzzy_ConvertTarget(FUZZY_RECORD* record, const char* text) {
  FuzzyState* s = FuzzyOf(record);
  if (!s || !text) return 0;
  try {
    FuzzyConvertText(reinterpret_cast<const unsigned char*>(text), strlen(text), FoldsOf(record), s->lead,
                     &s->text, &s->map);
    s->text.push_back(0);
    record->text = reinterpret_cast<char*>(s->text.data());
    return 1;
  } catch (...) {
    record->text = nullptr;
    return 0;
  }
}

// Maps an offset in the original text to one in the converted text, for instance to set where a
// search starts. With a record that is not open the position comes back unchanged, as if nothing
// had been converted.
TWJRE_EXPORT int TWJRE_API Fuzzy_RealPos2FindPos(FUZZY_RECORD* record, int position) {
  FuzzyState* s = FuzzyOf(record);
  if (!s || position < 0) return position;
  return int(FuzzyRealToFound(s->map, size_t(position)));
}

TWJRE_EXPORT int TWJRE_API Fuzzy_FindArea2RealArea(FUZZY_RECORD* record, int position, int* length) {
  FuzzyState* s = FuzzyOf(record);
  if (!s || position < 0) return position;
  size_t start = FuzzyFoundToReal(s->map, size_t(position));
  if (length) {
    // Start and end are mapped separately because folding changes lengths unevenly. For "ＡＢｶﾞc"
    // converted to "ABがc", position 1 with length 3 ends at 4; these map to 2 and 6, giving a
    // length of 4.
    size_t end = FuzzyFoundToReal(s->map, size_t(position) + size_t(*length < 0 ? 0 : *length));
    *length = int(end - start);
  }
  return int(start);
}

namespace {

// The option dialog: two check boxes for the folds this library can switch off.
enum { IDC_WIDTH = 101, IDC_KANA = 102 };

INT_PTR CALLBACK FuzzyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(dialog, IDC_WIDTH, (g_fuzzyFolds & FUZZY_FOLD_WIDTH) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_KANA, (g_fuzzyFolds & FUZZY_FOLD_KANA) ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Built from zero, so an unchecked box switches its fold off. Cancel returns without
        // touching g_fuzzyFolds.
        uint32_t f = 0;
        if (IsDlgButtonChecked(dialog, IDC_WIDTH) == BST_CHECKED) f |= FUZZY_FOLD_WIDTH;
        if (IsDlgButtonChecked(dialog, IDC_KANA) == BST_CHECKED) f |= FUZZY_FOLD_KANA;
        g_fuzzyFolds = f;
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) { EndDialog(dialog, 0); return TRUE; }
      break;
  }
  return FALSE;
}

// An in-memory DLGTEMPLATE; items are DWORD aligned.
struct TemplateWriter {
  std::vector<WORD> w;
  void Align() { if (w.size() % 2) w.push_back(0); }
  void Str(const wchar_t* s) { do { w.push_back(WORD(*s)); } while (*s++); }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const wchar_t* text) {
    Align();
    DLGITEMTEMPLATE it = {style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
    const WORD* p = reinterpret_cast<const WORD*>(&it);
    w.insert(w.end(), p, p + sizeof it / 2);
    // 0xFFFF says that the next word is a predefined class code and not the start of a class name.
    // The zero after the text is the size of the creation data, of which there is none.
    w.push_back(0xFFFF);
    w.push_back(cls);
    Str(text);
    w.push_back(0);
  }
};

}  // namespace

TWJRE_EXPORT int TWJRE_API Fuzzy_OptionDialog(void* window, int flags) {
  (void)flags;
  try {
    TemplateWriter t;
    // The item count of 4 must equal the number of Item calls below, since Windows reads that many
    // items from the buffer.
    DLGTEMPLATE dt = {DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 4,
                      0, 0, 200, 76};
    const WORD* p = reinterpret_cast<const WORD*>(&dt);
    t.w.insert(t.w.end(), p, p + sizeof dt / 2);
    t.w.push_back(0);   // no menu
    t.w.push_back(0);   // default class
    t.Str(L"Fuzzy search");
    // DS_SETFONT makes Windows expect a point size and a face name right after the title; without
    // them it would read the first item as font data.
    t.w.push_back(9);
    t.Str(L"MS Shell Dlg");
    t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 8, 8, 184, 12, IDC_WIDTH, 0x0080,
           L"Full-width and half-width characters are the same");
    t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 8, 24, 184, 12, IDC_KANA, 0x0080, L"Hiragana and katakana are the same");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 88, 52, 50, 14, IDOK, 0x0080, L"OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 142, 52, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    HINSTANCE self = nullptr;
    // Finds the module by an address inside it, which yields this DLL and not the host program.
    // The reference count is left as it was, so there is nothing to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&FuzzyDialogProc), &self);
    INT_PTR r = DialogBoxIndirectParamW(self, reinterpret_cast<LPCDLGTEMPLATEW>(t.w.data()),
                                        static_cast<HWND>(window), FuzzyDialogProc, 0);
    // DialogBoxIndirectParamW returns -1 when the dialog cannot be created; that is reported as 0,
    // the same as Cancel.
    return r == 1 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

TWJRE_EXPORT int TWJRE_API Fuzzy_OptionDialogVessa(void* window, int flags) {
  return Fuzzy_OptionDialog(window, flags);
}

TWJRE_EXPORT void* TWJRE_API Fuzzy_GetFuzzyDataInJre(JRE2_RECORD* record) {
  (void)record;
  return nullptr;
}
