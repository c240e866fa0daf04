/*
 * Prepares a search before it runs: the text is analysed, turned into an expression if needed,
 * rewritten for the bound library and compiled into records held in the search state.
 * CompileSearch drives this and also notes facts such as line count and part separators, which
 * stay in the state beside the open records until the next compile or close. ReportSearchError
 * then turns a stored failure code into a message. The second half reads dialog boxes and picks
 * one warning for their text; it compiles nothing and relies on a library bound earlier.
 */
#include "search/SearchCompile.h"

#include <stdio.h>
#include <string.h>

#include "files/CodecJapanese.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "regex/RegexCalls.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"

static inline int Lead932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of the character at p: an escape 4, a code page 932 pair 2, else 1.
static int StepAt(const char* p, const char* end) {
  if ((unsigned char)*p == 0x1A && EscapeAt(p, end)) return 4;
  // The second byte of a pair can have the value of a backslash or a bracket, so scanners that
  // look for syntax step over pairs whole. A lead byte that is last in the text, or is followed by
  // 0, counts as one byte, which keeps the step within the end.
  if (Lead932((unsigned char)*p) && end - p >= 2 && p[1]) return 2;
  return 1;
}

int HasLineBreak(const char* text, int innerOnly) {
  const char* end = text + strlen(text);
  for (const char* p = text; p < end;) {
    if (*p == '\r' || *p == '\n') {
      if (!innerOnly) return 1;
      const char* q = p;
      while (q < end && (*q == '\r' || *q == '\n')) q++;
      // A run of breaks counts as inner only if something follows it: "a\r\n" gives 0 and "a\r\nb"
      // gives 1. At the end of the text the outer loop stops by itself.
      if (q < end) return 1;
      p = q;
      continue;
    }
    p += StepAt(p, end);
  }
  return 0;
}

int HasLineBreakWide(const WCHAR* text, int innerOnly) {
  for (const WCHAR* p = text; *p; p++) {
    if (*p != L'\r' && *p != L'\n') continue;
    if (!innerOnly) return 1;
    const WCHAR* q = p;
    while (*q == L'\r' || *q == L'\n') q++;
    if (*q) return 1;
    // Here *q is the terminator; the loop's own p++ moves p onto it, and the scan ends without
    // reading past it.
    p = q - 1;
  }
  return 0;
}

char* PatternFromLines(const char* text, int keepExpression, int dropBreaks) {
  int length = (int)strlen(text);
  int breaks = 0;
  for (int i = 0; i < length; i++)
    if (text[i] == '\r' || text[i] == '\n') breaks++;
  // Worst case is a backslash before each byte, so doubling covers it, with spare room for the
  // terminator. "a.b\r\n" has length 5 and 2 break bytes, which gives 30 bytes for the 6 written
  // as a\.b\n.
  uint32_t size = (uint32_t)(2 * (length + breaks) + 16);
  char* out = static_cast<char*>(TW_ALLOC(LMEM_FIXED, size));
  if (!out) return nullptr;
  static const char kMeta[] = "$()*+.?[\\]^{|}";
  const char* end = text + length;
  char* o = out;
  for (const char* p = text; p < end;) {
    if (*p == '\r' || *p == '\n') {
      // CR LF is taken as one break, so it yields a single \n; a lone CR or a lone LF yields one
      // too.
      if (p[0] == '\r' && p + 1 < end && p[1] == '\n') p++;
      p++;
      if (!dropBreaks) {
        *o++ = '\\';
        *o++ = 'n';
      }
      continue;
    }
    int step = StepAt(p, end);
    // Only single bytes are escaped. A backslash put inside a pair or an internal escape would
    // split the character.
    if (step == 1 && !keepExpression && strchr(kMeta, *p)) *o++ = '\\';
    memcpy(o, p, (size_t)step);
    o += step;
    p += step;
  }
  *o = 0;
  return out;
}

// --- binding and records ---------------------------------------------------------------

int BindSearchLibrary(SEARCH_STATE* state) {
  if (IsRegexLibraryBound(&state->library)) return 1;
  const SearchSettings& s = state->host->settings;
  int id = 0;
  if (BindRegexLibrary(&state->library, s.regexLibrary, s.programFolder[0] ? s.programFolder : nullptr, &id)) return 1;
  // The string id of the failure is kept for ReportSearchError, which tells a binding failure from
  // a compile error by this field being nonzero.
  state->bindError = id;
  return 0;
}

static void CloseRecord(SEARCH_STATE* state, JRE2_RECORD* record, uint8_t* open) {
  // The open flag decides whether the library is called, so closing twice or closing a record that
  // was never opened does nothing.
  if (*open) RegexCloseRecord(&state->library, record);
  *open = 0;
}

static void CloseFuzzy(SEARCH_STATE* state, FUZZY_RECORD* record, uint8_t* open) {
  if (*open) RegexCloseFuzzy(&state->library, record);
  *open = 0;
}

void CloseSearchRecords(SEARCH_STATE* state) {
  CloseRecord(state, &state->record, &state->recordOpen);
  CloseRecord(state, &state->hilightRecord, &state->hilightOpen);
  CloseFuzzy(state, &state->fuzzyRecord, &state->fuzzyOpen);
  CloseFuzzy(state, &state->hilightFuzzy, &state->hilightFuzzyOpen);
}

static int OpenFuzzy(SEARCH_STATE* state, FUZZY_RECORD* record, uint8_t* open, UINT codePage, const char* pattern,
                     int expression) {
  // Any earlier use is closed before the record is zeroed; clearing it first would lose what the
  // library still holds for it. The flag is set as soon as the open succeeds, so a record whose
  // conversion then fails is still closed by the next open or by CloseSearchRecords.
  CloseFuzzy(state, record, open);
  memset(record, 0, sizeof *record);
  record->size = FUZZY_RECORD_SIZE;
  if (!RegexOpenFuzzy(&state->library, record, codePage)) return 0;
  *open = 1;
  if (!state->caseSensitive) record->flags |= FUZZY_FLAG_IGNORE_CASE;
  return state->library.Fuzzy_ConvertFindString &&
         state->library.Fuzzy_ConvertFindString(record, pattern, expression ? 1 : 2) && record->pattern;
}

static int OpenExpression(SEARCH_STATE* state, JRE2_RECORD* record, uint8_t* open, UINT codePage, int fuzzy) {
  // Leaves an open record without a pattern; the caller compiles into it. Closing comes before the
  // memset for the same reason as in OpenFuzzy.
  CloseRecord(state, record, open);
  memset(record, 0, sizeof *record);
  record->size = JRE2_RECORD_SIZE;
  if (!RegexOpenRecord(&state->library, record)) return 0;
  *open = 1;
  if (!state->library.Fuzzy_Open) record->fuzzy = (uint16_t)(fuzzy ? 1 : 0);
  if (state->library.Jre2SetCodePage) state->library.Jre2SetCodePage(record, codePage);
  return 1;
}

// The pattern as the library gets it: "\f" out, comments taken out or kept, the facts
// noted. Returns 2 for a hexadecimal escape of code 0, else 1.
static int RewritePattern(SEARCH_STATE* state, const char* in, char* out, int outSize, int* maxLines) {
  const REGEX_LIBRARY& lib = state->library;
  const bool ownKind = lib.isTwjre || lib.isJre32;
  const uint16_t version = lib.JreGetVersion ? lib.JreGetVersion() : 0;
  const char* end = in + strlen(in);
  char* o = out;
  // One byte is held back for the terminator. Each copy below checks that the whole character
  // fits, so a pattern that is too long is cut between characters.
  char* limit = out + outSize - 1;
  bool quoted = false;
  *maxLines = -1;
  for (const char* p = in; p < end && o < limit;) {
    if (*p == '\\' && p + 1 < end) {
      char n = p[1];
      if (quoted) {
        if (n == 'E') {
          quoted = false;
          if (o + 2 > limit) break;
          *o++ = p[0];
          *o++ = p[1];
          p += 2;
          continue;
        }
        int step = StepAt(p + 1, end);
        if (o + 1 + step > limit) break;
        *o++ = '\\';
        memcpy(o, p + 1, (size_t)step);
        // Between \Q and \E a backslash is ordinary text, and in a search that ignores case the
        // capital after it is made small: \QC:\Temp\E goes out as \QC:\temp\E. Capitals without a
        // backslash before them are copied as they are.
        if (step == 1 && !state->caseSensitive && n >= 'A' && n <= 'Z') *o = (char)(n + 32);
        o += step;
        p += 1 + step;
        continue;
      }
      if (n == 'f') {
        // The separator matches nothing itself, so a\fb reaches the library as ab. The flag
        // records that the match has parts, and state->pattern keeps the \f that marks where they
        // divide.
        state->usesPartSeparator = 1;
        p += 2;
        continue;
      }
      // Returns at once with out unterminated, so the caller must not read the buffer after a 2.
      if ((n == 'x' || n == 'X') && p + 3 < end && p[2] == '0' && p[3] == '0') return 2;
      if (n == 'Q') quoted = true;
      int step = StepAt(p + 1, end);
      if (o + 1 + step > limit) break;
      *o++ = '\\';
      memcpy(o, p + 1, (size_t)step);
      o += step;
      p += 1 + step;
      continue;
    }
    if (!quoted && p[0] == '(' && p + 2 < end && p[1] == '?' && p[2] == '#') {
      const char* body = p + 3;
      const char* close = body;
      // Finds the parenthesis that ends the comment. An escaped one does not count, so (?#a\)b) is
      // one comment; without an end, close stops at the end of the pattern.
      while (close < end && *close != ')') close += (*close == '\\' && close + 1 < end) ? 1 + StepAt(close + 1, end)
                                                                                      : StepAt(close, end);
      bool known = false;
      if (strncmp(body, "maxlines:", 9) == 0) {
        known = true;
        int v = 0;
        for (const char* d = body + 9; d < close && *d >= '0' && *d <= '9'; d++) {
          v = v * 10 + (*d - '0');
          // Capping after each digit keeps the value within 255 and stops a long digit string from
          // overflowing: 300 runs 3, 30, 255. With no digits the result is 0, which still differs
          // from the -1 that means no such comment.
          if (v > 255) v = 255;
        }
        *maxLines = v;
      } else if (strncmp(body, "fulllinematch", 13) == 0) {
        known = true;
        state->fullLineMatch = 1;
      }
      // A comment that is not removed falls through to the copying below, starting with its
      // opening parenthesis. The two known forms are removed for the libraries of the own kind at
      // any version, after their setting has been noted.
      if (!known && version >= 0x300) {
        // The library takes comments itself.
      } else if (ownKind) {
        p = close < end ? close + 1 : end;
        continue;
      }
    }
    if (!quoted && p[0] == '(' && p + 2 < end && p[1] == '?' && p[2] == '!') state->negativeLookahead = 1;
    int step = StepAt(p, end);
    if (o + step > limit) break;
    memcpy(o, p, (size_t)step);
    o += step;
    p += step;
  }
  *o = 0;
  return 1;
}

int CompileSearch(SEARCH_STATE* state, int regex, int fuzzy, UINT codePage, int withHighlight) {
  // The facts of the previous search are cleared before any return, so an early exit for an empty
  // or plain text cannot leave old ones behind.
  state->hasLineBreak = 0;
  state->endsWithNewlineDollar = 0;
  state->lineCount = 0;
  state->startsWithCaret = 0;
  state->usesPartSeparator = 0;
  state->fullLineMatch = 0;
  state->negativeLookahead = 0;
  state->replaceHasBreak = 0;
  state->compiledCanBeEmpty = 0;
  state->bindError = 0;
  state->record.error = 0;
  if (codePage == 0) codePage = 932;
  if (state->linesPattern) state->linesPattern = static_cast<char*>(TW_FREE(state->linesPattern));
  state->pattern[0] = 0;
  if (state->searchLength == 0) return 1;

  const char* source = state->searchText;
  bool expression = regex != 0;
  // A text with line breaks is searched as an expression even when the user asked for a plain
  // search. "a.b\r\nc" then becomes a\.b\nc, while with regex on the dot keeps its special
  // meaning.
  if (HasLineBreak(state->searchText, 0)) {
    state->hasLineBreak = 1;
    state->linesPattern = PatternFromLines(state->searchText, regex, 0);
    if (!state->linesPattern) return 0;
    source = state->linesPattern;
    expression = true;
  }
  // A plain text on one line needs no library, so this search works even where none can be bound.
  if (!expression && !fuzzy) return 1;
  if (!BindSearchLibrary(state)) return 0;
  REGEX_LIBRARY& lib = state->library;

  if (fuzzy) {
    if (!lib.Fuzzy_Open) {
      state->record.error = JRE_ERR_FUZZY_CONVERSION;
      return 0;
    }
    if (!OpenFuzzy(state, &state->fuzzyRecord, &state->fuzzyOpen, codePage, source, expression)) {
      state->record.error = JRE_ERR_FUZZY_CONVERSION;
      return 0;
    }
    // Bits 28 to 30 hold a number from 0 to 7, and one more than it is added: a stored 2 adds 3
    // lines. The count further down adds to this, unless a maxlines comment replaces it.
    if (state->fuzzyRecord.flags & FUZZY_FLAG_MULTILINE)
      state->lineCount += (int)((state->fuzzyRecord.flags >> 28) & 7) + 1;
    if (withHighlight && state->highlightOn)
      OpenFuzzy(state, &state->hilightFuzzy, &state->hilightFuzzyOpen, codePage, source, expression);
    // The converted fuzzy pattern is itself an expression and takes the same path from here on.
    // The fuzzy record has to stay open until the pattern has been rewritten and copied.
    source = state->fuzzyRecord.pattern;
  }

  if (!OpenExpression(state, &state->record, &state->recordOpen, codePage, fuzzy)) return 0;
  state->startsWithCaret = source[0] == '^';
  int maxLines = -1;
  // One static buffer serves every call, so this function must not be entered again while it runs.
  // The size passed below must stay within SEARCH_TEXT_BYTES.
  static char rewritten[SEARCH_TEXT_BYTES];
  if (RewritePattern(state, source, rewritten, 16382, &maxLines) == 2) return 2;
  // The source with its "\f" kept: replacing splits the match into parts by it.
  CopyTextBounded(state->pattern, source, sizeof state->pattern);
  int n = (int)strlen(rewritten);
  if (n >= 3 && strcmp(rewritten + n - 3, "\\n$") == 0) state->endsWithNewlineDollar = 1;
  if (state->replaceMode) {
    const char* r = state->replaceText;
    for (int i = 0; r[i]; i++) {
      if (r[i] != '\\' || !r[i + 1]) continue;
      if (r[i + 1] == 'r') state->replaceHasBreak = 1;
      if (r[i + 1] == 'x' && r[i + 2] == '0' && r[i + 3] && strchr("AaDd", r[i + 3])) state->replaceHasBreak = 1;
      // Skips the escaped character, so in \\r the second backslash is not read as the start of \r
      // and no break is noted.
      i++;
    }
  }
  // The length is that of the rewritten pattern, so removed comments do not count: 248 bytes pass
  // and 249 are refused.
  if (lib.isJre32 && n >= 249) {
    state->record.error = JRE_ERR_JRE32_TOO_LONG;
    return 0;
  }
  if (!lib.Jre2Compile || !lib.Jre2Compile(&state->record, rewritten)) return 0;
  if (withHighlight && state->highlightOn &&
      OpenExpression(state, &state->hilightRecord, &state->hilightOpen, codePage, fuzzy)) {
    if (lib.SetJreForHilight) lib.SetJreForHilight(&state->hilightRecord, 1);
    // The highlight is optional. If its copy fails to compile, only that record is closed and the
    // search itself still succeeds.
    if (!lib.Jre2Compile(&state->hilightRecord, rewritten)) CloseRecord(state, &state->hilightRecord, &state->hilightOpen);
  }
  state->compiledCanBeEmpty = (state->record.flags & JRE2_FLAG_CAN_MATCH_EMPTY) ? 1 : 0;
  if (maxLines >= 0) {
    // An explicit maxlines wins over counting, and over the lines a fuzzy pattern added. Otherwise
    // each \n and each real LF counts one, and the character after a backslash is skipped: a\nb\\n
    // gives 1.
    state->lineCount = maxLines;
  } else {
    for (const char* p = rewritten; *p; p++) {
      if (*p == '\n') state->lineCount++;
      if (*p == '\\' && p[1]) {
        if (p[1] == 'n') state->lineCount++;
        p++;
      }
    }
  }
  return 1;
}

// --- reports ------------------------------------------------------------------------------

void RegexErrorText(SEARCH_STATE* state, int code, char* out, int size) {
  // Emptied first so that a library without the message call, or one that writes nothing, leads to
  // the numbered text below.
  out[0] = 0;
  if (state->library.GetJreMessage) state->library.GetJreMessage(code, 1, out, size < 128 ? size : 128);
  if (!out[0]) snprintf(out, (size_t)size, "Regular expression error %d.", code);
}

void ReportSearchError(SEARCH_STATE* state) {
  state->result = 0;
  if (state->bindError) {
    const char* text = LoadSearchString((UINT)state->bindError);
    // An id with no string resource falls back to built-in text, so the box is never empty because
    // of a missing string.
    if (!text[0]) text = state->bindError == IDS_REGEX_LOAD_FAILED ? kRegexLoadFailedText : kRegexNotInstalledText;
    SearchMessageBox(state, text, nullptr, MB_OK | MB_ICONSTOP);
    // Without the library the options that need it are dropped everywhere, so the next
    // search runs as a plain one instead of failing again.
    state->regex = 0;
    state->fuzzy = 0;
    SEARCH_OPTIONS_BLOCK* o = state->host->shared.options;
    if (o) o->regex = o->fuzzy = 0;
    return;
  }
  if (state->dialogLoop) return;
  char text[128];
  RegexErrorText(state, (int)state->record.error, text, sizeof text);
  SearchMessageBox(state, text, nullptr, MB_OK | MB_ICONSTOP);
}

int ValidateRegex(SEARCH_STATE* state, const char* pattern, int showPattern) {
  if (!BindSearchLibrary(state)) {
    ReportSearchError(state);
    return 0;
  }
  // A local record keeps the check apart from the records of the current search. On success it is
  // closed at once, as only the answer is wanted.
  JRE2_RECORD record;
  uint32_t error = 0;
  UINT cp = SearchCodePage(state->host) ? SearchCodePage(state->host) : 932;
  if (OpenHilightRegex(&state->library, cp, &record, pattern, &error)) {
    CloseHilightRegex(&state->library, &record);
    return 1;
  }
  state->record.error = error;
  ReportSearchError(state);
  if (showPattern) {
    char text[600];
    // The pattern is cut to 500 bytes, which leaves the rest of the 600 for the string after it.
    snprintf(text, sizeof text, "%.500s%s", pattern, LoadSearchString(IDS_SEARCH_REGEX_ERROR_IN));
    SearchMessageBox(state, text, nullptr, MB_OK | MB_ICONSTOP);
  }
  return 0;
}

int RequireSearchString(SEARCH_STATE* state, const char* text) {
  if (text && text[0]) return 1;
  SearchMessageBox(state, "No string error.", nullptr, MB_OK | MB_ICONSTOP);
  return 0;
}

int ShowRegexVersion(SEARCH_STATE* state, HWND dialog, int show) {
  if (!BindSearchLibrary(state)) return 0;
  HWND item = GetDlgItem(dialog, 349);
  // A dialog without this control still counts as success; 0 means only that the library could not
  // be bound.
  if (!item) return 1;
  if (!show) {
    ShowWindow(item, SW_HIDE);
    return 1;
  }
  char version[8];
  FormatRegexVersion(state->library.JreGetVersion ? state->library.JreGetVersion() : 0, version);
  const SearchSettings& s = state->host->settings;
  char text[300];
  snprintf(text, sizeof text, "%s %s", s.regexLibrary[0] ? s.regexLibrary : kRegexDefaultLibrary, version);
  WCHAR wide[300];
  InternalToWideN(wide, text, 300);
  SetWindowTextW(item, wide);
  ShowWindow(item, SW_SHOW);
  return 1;
}

void ShowFuzzyOptions(SEARCH_STATE* state, HWND dialog) {
  if (!BindSearchLibrary(state) || !state->library.Fuzzy_OptionDialog) return;
  uint8_t* open = state->host->shared.findDialogOpen;
  uint8_t was = open ? *open : 0;
  // The shared flag reads as closed while the library's option dialog is up. Its former value is
  // put back afterwards, rather than 1, as it may have been 0 already.
  if (open) *open = 0;
  if (state->library.Fuzzy_OptionDialogVessa)
    state->library.Fuzzy_OptionDialogVessa(dialog, 1);
  else
    state->library.Fuzzy_OptionDialog(dialog, 1);
  if (open) *open = was;
}

int ReadDialogText(SEARCH_STATE* state, HWND dialog, int control, UINT codePage, char* out, int outSize, WCHAR* wide,
                   int wideUnits) {
  if (codePage == 0) codePage = SearchCodePage(state->host) ? SearchCodePage(state->host) : 932;
  WCHAR local[1024];
  // Up to 1024 units fit the local array; larger boxes use heap memory, which is freed below. If
  // that cannot be had, the result is 0 and neither output is written.
  WCHAR* buffer = wideUnits >= 4096 || wideUnits > 1024
                      ? static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)wideUnits * 2))
                      : local;
  if (!buffer) return 0;
  int n = GetDlgItemTextW(dialog, control, buffer, wideUnits);
  if (wide) {
    memcpy(wide, buffer, (size_t)n * 2);
    // The count excludes the terminator and is at most wideUnits - 1, so this index is in range
    // when wide holds wideUnits units.
    wide[n] = 0;
  }
  int bytes = EncodeInternalCp(codePage, out, outSize - 1, buffer, n, 1, nullptr);
  out[bytes] = 0;
  if (buffer != local) TW_FREE(buffer);
  return bytes;
}

// --- the warning line -----------------------------------------------------------------------

static void SetWarning(SearchWarning* w, int kind, const char* text, COLORREF color, int help) {
  w->kind = kind;
  snprintf(w->text, sizeof w->text, "%s", text);
  w->color = color;
  w->help = help;
}

// A COLORREF has red in its lowest byte, so 0x0000FF is red and not blue.
static const COLORREF kRed = 0x0000FF, kGreen = 0x008000;

static int IsSpecialSpace(WCHAR u) {
  return u == 0x00A0 || u == 0x180E || (u >= 0x2000 && u <= 0x200B) || u == 0x202F || u == 0x205F || u == 0xFEFF;
}

// The notes on expressions; 1 when one applies.
static int ExpressionNote(const SearchWarningInput* in, SearchWarning* out) {
  // A single pass collects facts about classes, groups and escapes; the notes are then tried in a
  // fixed order, and the first that applies is the only one shown.
  const char* p = in->internal;
  const char* end = p + in->internalLength;
  COLORREF lineColor = in->replaceDialog ? kRed : kGreen;
  bool inClass = false, classNegated = false, classHasNewline = false;
  const char* lastClassEnd = nullptr;
  bool lastClassNegatedNoNewline = false;
  int depth = 0, topGroups = 0, groupsBeforeNewline = 0;
  bool newlineSeen = false;
  int conditional[16];
  int conditionals = 0;
  bool wOutside = false, bOutside = false;
  char lastEscape = 0;
  const char* lastEscapeEnd = nullptr;
  while (p < end) {
    if (*p == '\\' && p + 1 < end) {
      char n = p[1];
      if (inClass) {
        if (n == 'n') classHasNewline = true;
      } else {
        if (n == 'n') {
          newlineSeen = true;
          // Holds the number of top-level groups closed before the latest \n, as a later \n
          // overwrites it.
          groupsBeforeNewline = topGroups;
        }
        if (n == 'w') wOutside = true;
        if (n == 'b') bOutside = true;
      }
      lastEscape = n;
      p += 1 + StepAt(p + 1, end);
      lastEscapeEnd = p;
      continue;
    }
    if (inClass) {
      if (*p == ']') {
        inClass = false;
        lastClassEnd = p + 1;
        lastClassNegatedNoNewline = classNegated && !classHasNewline;
      }
      p += StepAt(p, end);
      continue;
    }
    if (*p == '[') {
      inClass = true;
      classNegated = p + 1 < end && p[1] == '^';
      classHasNewline = false;
      p += classNegated ? 2 : 1;
      if (p < end && *p == ']') p++;   // a "]" first is a member
      continue;
    }
    if (*p == '(') {
      if (p + 3 < end && p[1] == '?' && p[2] == '\\' && p[3] >= '1' && p[3] <= '9' && conditionals < 16)
        conditional[conditionals++] = p[3] - '0';
      if (!(p + 1 < end && p[1] == '?')) depth++;
      p++;
      continue;
    }
    if (*p == ')') {
      if (depth > 0 && --depth == 0) topGroups++;
      p++;
      continue;
    }
    p += StepAt(p, end);
  }
  // Applies only when the class ends the expression: [^a] is noted, while [^a]b and [^a\n] are
  // not.
  if (lastClassEnd == end && lastClassNegatedNoNewline) {
    SetWarning(out, SEARCHWARN_LAST_NOT_CLASS, "Last [^xxx] is including CR,LF.", lineColor, 49447);
    return 1;
  }
  // strchr also finds the terminator when asked for 0, so the last test rules out an empty
  // lastEscape.
  if (lastEscapeEnd == end && in->libraryVersion >= 0x300 && strchr("sDIC", lastEscape) && lastEscape) {
    char text[64];
    snprintf(text, sizeof text, "Last \\%c is including CR,LF.", lastEscape);
    SetWarning(out, SEARCHWARN_LAST_ESCAPE, text, lineColor, 0);
    return 1;
  }
  if (newlineSeen && groupsBeforeNewline >= 1) {
    for (int i = 0; i < conditionals; i++) {
      int n = conditional[i];
      // Picks conditionals on a group that closes only after the \n. In (a)\n(b)(?\2x) one group
      // precedes the \n and two exist in all, so 2 is reported; a conditional on group 1 would not
      // be.
      if (n <= topGroups && n > groupsBeforeNewline) {
        char text[64];
        snprintf(text, sizeof text, "Maybe unmatch (?\\%d) after \\n.", n);
        SetWarning(out, SEARCHWARN_CONDITIONAL, text, lineColor, 49446);
        return 1;
      }
    }
  }
  if (wOutside) {
    SetWarning(out, SEARCHWARN_W_ESCAPE, "\\w is different meaning from Perl.", kGreen, 49445);
    return 1;
  }
  if (bOutside) {
    SetWarning(out, SEARCHWARN_B_ESCAPE, "\\b is word boundary as \\y, [\\b] is backspace.", kGreen, 49445);
    return 1;
  }
  return 0;
}

void SearchWarningFor(const SearchWarningInput* in, SearchWarning* out, int* lineBreak) {
  SetWarning(out, SEARCHWARN_NONE, "", kRed, 0);
  if (lineBreak) *lineBreak = 0;
  bool hasBreak = false, control = false, ibm = false, special = false;
  for (int i = 0; i < in->units; i++) {
    WCHAR u = in->text[i];
    if (u == L'\r' || u == L'\n') hasBreak = true;
    else if (u < 0x20 && u != L'\t') control = true;
    if (IsIbmExtensionChar(u)) ibm = true;
    if (IsSpecialSpace(u)) special = true;
  }
  // Set before the first return, so the caller learns of a line break even when another warning
  // takes precedence.
  if (lineBreak) *lineBreak = hasBreak;
  if (ibm) {
    SetWarning(out, SEARCHWARN_IBM, "WARNING : IBM character is included.(Show help)", kRed, 49448);
    return;
  }
  // The order of these checks is the priority of the warnings. A break is accepted in the
  // multi-line box, and as CR, LF and tab were never counted as control characters, it does not
  // trigger the next check either.
  if (hasBreak && !in->multiLineBox) {
    SetWarning(out, SEARCHWARN_RETURN, "WARNING : RETURN character is included.", kRed, 49464);
    return;
  }
  if (control) {
    SetWarning(out, SEARCHWARN_CONTROL, "WARNING : control character is included.", kRed, 49464);
    return;
  }
  if (in->internalLength >= in->lengthLimit) {
    SetWarning(out, SEARCHWARN_OVER_BUFFER, "WARNING : May be over buffer.", kRed, 0);
    return;
  }
  const char* p = in->internal;
  const char* end = p + in->internalLength;
  while (p < end) {
    unsigned char b = (unsigned char)*p;
    // Only the first byte of a character is tested. In the pair 83 85 the second byte is stepped
    // over and raises no warning.
    if (b == 0x85 || b == 0x86) {
      SetWarning(out, SEARCHWARN_NEC_KEISEN, "WARNING : Maybe NEC Keisen is included.(Show help)", kRed, 49448);
      return;
    }
    p += StepAt(p, end);
  }
  if (special) {
    SetWarning(out, SEARCHWARN_SPECIAL_SPACE, "WARNING : Special space character is included.(Show help)", kRed, 49465);
    return;
  }
  if (in->expressionNotes) ExpressionNote(in, out);
}

int CheckSearchWarnings(SEARCH_STATE* state, HWND dialog, int control, int lengthLimit, int keepQuiet,
                        int* lineBreak) {
  // Static buffers are shared by all dialogs, so their contents hold only until the next check.
  static WCHAR wide[SEARCH_SHARED_UNITS * 4];
  static char internal[SEARCH_TEXT_BYTES];
  int bytes = ReadDialogText(state, dialog, control, 0, internal, sizeof internal, wide, SEARCH_SHARED_UNITS * 4 - 1);
  SearchWarningInput in = {};
  in.text = wide;
  in.units = (int)wcslen(wide);
  in.internal = internal;
  in.internalLength = bytes;
  in.lengthLimit = state->library.isJre32 ? 249 : lengthLimit;
  in.multiLineBox = state->multiLineInput;
  // Expression notes need the search box itself, not the replacement box, and the regular
  // expression option checked. Nothing here binds the library, so its kind and version are
  // whatever an earlier bind left.
  in.expressionNotes = control == 139 && state->library.isTwjre && IsDlgButtonChecked(dialog, 347) == BST_CHECKED;
  in.libraryVersion = state->library.JreGetVersion ? state->library.JreGetVersion() : 0;
  in.replaceDialog = state->replaceDialog;
  SearchWarning w;
  SearchWarningFor(&in, &w, lineBreak);
  HWND item = GetDlgItem(dialog, 1498);
  // Stored before the control is invalidated, so that the drawing of the new text can find its
  // colour. With no warning they go back to red and topic 0, even when keepQuiet leaves the
  // control alone.
  state->warningColor = w.color;
  state->warningHelp = w.help;
  if (w.kind == SEARCHWARN_NONE) {
    if (item && !keepQuiet) ShowWindow(item, SW_HIDE);
    return 0;
  }
  if (item) {
    WCHAR text[96];
    InternalToWideN(text, w.text, 96);
    SetWindowTextW(item, text);
    ShowWindow(item, SW_SHOW);
    InvalidateRect(item, nullptr, TRUE);
  }
  return w.kind;
}
