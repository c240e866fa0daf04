/*
 * Keeps the settings, options and texts of an editor window's search, and moves them between the
 * settings record, the blocks shared with other editor processes, a packed flag word and the
 * SEARCH_STATE that a search works on. Loading fills the state from the shared blocks, and storing
 * writes most of it back, so changes made in between stay private to the window. Begin and end
 * calls for the run's buffers nest and must pair up. Calls to the window go through optional host
 * hooks, with a system call or no action where a hook is absent.
 */
#include "search/SearchState.h"

#include <string.h>

#include "config/SettingsRecord.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/TextUtil.h"
#include "search/SearchCompile.h"
#include "search/SearchMarks.h"
#include "search/SearchMatch.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "text/TextStore.h"

// Clearing first makes each field not set below 0. SearchSettingsFromRecord returns without
// writing when it has no record, so values set here beforehand then stay in force.
void SearchSettingsDefaults(SearchSettings* out) {
  memset(out, 0, sizeof *out);
  out->notFoundPrompt = 1;
  out->numWord = 1;
  out->wrapColumns = 80;
  out->selectionTextColor = 0xFFFFFF;
  out->selectionBackColor = 0x800000;
  out->selectionStyle = 11;
  out->foundBackColor = 0x00FFFF;
  static const uint32_t kOrder[8] = {0x004080FF, 0x0000FF80, 0x00FFFF00, 0x00A8A8F9,
                                     0x00A6DCF9, 0x00FF97B1, 0x008080FF, 0x00C1F59A};
  for (int i = 0; i < 8; i++) {
    out->markerColorOrder[i][0] = 0;
    out->markerColorOrder[i][1] = kOrder[i];
    out->markerColorOrder[i][2] = 11;
  }
}

void SearchSettingsFromRecord(const SettingsRecord* record, SearchSettings* out) {
  if (!record) return;
  const EnvFields& e = record->fields.env;
  const ConfigFields& c = record->fields.config;
  out->notFoundPrompt = e.NotFoundPrompt;
  out->foundFix = e.FoundFix;
  out->searchCursorNext = e.SearchCursorNext;
  // Only bit 0 of this byte counts: 3 turns the option on, 2 leaves it off.
  out->fastReplaceAll = e.SearchDetail[0] & 1;
  out->memoryWord = e.MemoryWord[0] & 1;
  out->numWord = e.NumWord;
  out->strictWord = e.StrictWord;
  out->combining = e.ExEnv2[9] ? 1 : 0;
  out->horzScrollFollows = e.HorzScrollWanted && e.HorzScroll2;
  // The low four bits hold the mode, so the upper ones must be masked off before comparing: 0x21
  // gives 1 and matches, 0x12 gives 2 and does not.
  out->relayoutAfterReplaceAll = (c.TabMode & 0x0F) == 1;
  // The effective column wins when it is above 0; otherwise the configured one is used. With 0 and
  // 80 the result is 80.
  out->wrapColumns = c.EffectiveWrapColumn > 0 ? c.EffectiveWrapColumn : c.WrapColumn;
  // Each triple keeps the order text, back, style, the same as in the defaults.
  for (int i = 0; i < 8; i++) {
    out->markerColorOrder[i][0] = e.FindMarkerColors[i].text;
    out->markerColorOrder[i][1] = e.FindMarkerColors[i].back;
    out->markerColorOrder[i][2] = e.FindMarkerColors[i].style;
  }
  const ColorEntry* colors = record->further.EffectiveColors;
  out->normalTextColor = colors[0].text;
  out->foundTextColor = colors[34].text;
  out->foundBackColor = colors[34].back;
  CopyTextBounded(out->regexLibrary, e.JreDll64, sizeof out->regexLibrary);
  out->promptLayout = e.ExEnv2[68];
  // The find and replace dialogs.
  out->liveSearch = e.DynSrch ? 1 : 0;
  out->followActive = e.SearchFollowActive ? 1 : 0;
  // Bit 1 of the byte whose bit 0 is memoryWord. A value of 2 therefore gives memoryRule 1 and
  // memoryWord 0.
  out->memoryRule = (e.MemoryWord[0] >> 1) & 1;
  // The boxes always have completion: Alt+Enter asks for it, and whether it also pops up
  // while typing is the completion's own Env switch (AutocompEnv +2).
  out->dialogCompletion = 1;
  // Modes above 3 fall back to 0, so a stored 3 is kept and a 4 becomes 0. The replace mode below
  // follows the same rule.
  out->findLimitMode = e.ExEnv2[35] <= 3 ? e.ExEnv2[35] : 0;
  out->replaceLimitMode = e.ExEnv2[32] <= 3 ? e.ExEnv2[32] : 0;
  out->tabWidth = c.TabWidth;
}

// Overwrites everything without freeing, so a state already in use must go through FreeSearchState
// first. Host and owner are only pointed to; the state never frees them, and the host must outlive
// it.
void InitSearchState(SEARCH_STATE* state, SearchHost* host, EditorInstance* owner) {
  memset(state, 0, sizeof *state);
  state->owner = owner;
  state->host = host;
  state->startRow = state->startColumn = -1;
  state->replaceDirection = 1;
  state->warningColor = 0x0000FF;
}

// Unwinds buffer nestings that are still open: each EndSearchBuffers call takes one level off, and
// the last one releases the buffers. The SEARCH_STATE itself is not freed, nor are its host and
// owner.
void FreeSearchState(SEARCH_STATE* state) {
  while (state->bufferDepth > 0) EndSearchBuffers(state);
  CloseSearchRecords(state);
  if (state->linesPattern) state->linesPattern = static_cast<char*>(TW_FREE(state->linesPattern));
  if (state->markers) FreeFindMarkerList(state);
  if (state->snapshot) state->snapshot = static_cast<SEARCH_SNAPSHOT*>(TW_FREE(state->snapshot));
  UnbindRegexLibrary(&state->library);
}

// --- the shared options ----------------------------------------------------------------

static inline uint8_t Flag(uint8_t b) { return b ? 1 : 0; }
// Gives exactly 1 for a set bit wherever it lies. A plain cast of the masked value to a byte would
// lose high bits: 0x100 would become 0.
static inline uint8_t Bit(uint32_t f, uint32_t mask) { return (f & mask) ? 1 : 0; }

// The shared byte covers a macro in another window; the window flag covers this one even when the
// shared block is not linked.
int MacroRunsAnywhere(const SEARCH_STATE* state) {
  const SearchSharedLink& l = state->host->shared;
  return (l.macroState && *l.macroState) || SearchWindowHas(state->host, SEARCH_WINDOW_MACRO);
}

// Read from the block at each call rather than held in the state, so a change made by another
// process counts at once.
int SharedLoopOption(const SEARCH_STATE* state) {
  const SEARCH_EX_BLOCK* ex = state->host->shared.ex;
  return ex ? Flag(ex->loop) : 0;
}

int SharedHighlightOption(const SEARCH_STATE* state, int replace) {
  const SEARCH_EX_BLOCK* ex = state->host->shared.ex;
  if (!ex) return 0;
  return Flag(replace ? ex->highlightReplace : ex->highlightSearch);
}

// A negative prompt leaves the prompt option as it was. Block and state are written together,
// since the next LoadSearchOptions would otherwise bring the old mode back from the block.
void SetSharedReplaceMode(SEARCH_STATE* state, int on, int prompt) {
  SEARCH_OPTIONS_BLOCK* o = state->host->shared.options;
  if (o) {
    o->replaceMode = (uint8_t)(on ? 1 : 0);
    if (prompt >= 0) o->prompt = (uint8_t)(prompt ? 1 : 0);
  }
  state->replaceMode = (uint8_t)(on ? 1 : 0);
  if (prompt >= 0) state->prompt = (uint8_t)(prompt ? 1 : 0);
}

// UTF-16 master copy to internal text of the window's code page.
static uint32_t WideToState(SEARCH_STATE* state, const uint16_t* units, char* out, SearchTextCache* cache) {
  if (!units) {
    out[0] = 0;
    return 0;
  }
  // Another process may have overwritten the closing NUL, so the scan stops after 4095 units at
  // the latest.
  int count = 0;
  while (count < SEARCH_SHARED_UNITS - 1 && units[count]) count++;
  // A window without a code page of its own is treated as 932. The code page is part of the cache
  // key, because the same units encode to different bytes under another one.
  UINT cp = SearchCodePage(state->host) ? SearchCodePage(state->host) : 932;
  int n;
  // Every search command loads the strings again; mostly they have not changed.
  if (cache->valid && cache->codePage == cp && cache->units == count &&
      memcmp(cache->wide, units, (size_t)count * 2) == 0) {
    n = (int)cache->length;
    memcpy(out, cache->text, (size_t)n);
  } else {
    n = EncodeInternalCp(cp, out, SEARCH_TEXT_MAX, reinterpret_cast<const WCHAR*>(units), count, 1, nullptr);
    memcpy(cache->wide, units, (size_t)count * 2);
    // The cache takes the text before the escapes are adjusted below. The width bit depends on the
    // view, so a cache hit has to pass through that adjustment again.
    memcpy(cache->text, out, (size_t)n);
    cache->units = count;
    cache->length = (uint32_t)n;
    cache->codePage = cp;
    cache->valid = 1;
  }
  out[n] = 0;
  // The document's escapes carry the view's width bit; a plain search compares bytes.
  if (SearchDocument(state->host)) RewidthEscapes(SearchDocument(state->host), out, n);
  return (uint32_t)n;
}

// Without a linked block, the state keeps the values it had, while limitToSelection goes back to
// 0. The strings come from the UTF-16 master copies and not from the 260-byte copies.
void LoadSearchOptions(SEARCH_STATE* state) {
  const SearchSharedLink& l = state->host->shared;
  if (const SEARCH_OPTIONS_BLOCK* o = l.options) {
    state->wholeWord = Flag(o->wholeWord);
    state->caseSensitive = Flag(o->caseSensitive);
    state->replaceMode = Flag(o->replaceMode);
    state->prompt = Flag(o->prompt);
    state->regex = Flag(o->regex);
    state->fuzzy = Flag(o->fuzzy);
    state->linkNext = Flag(o->linkNext);
  }
  state->limitToSelection = l.limitToSelection ? Flag(*l.limitToSelection) : 0;
  if (const SEARCH_EX_BLOCK* ex = l.ex) {
    state->ruleOn = Flag(ex->ruleOn);
    state->ruleMode = Flag(ex->ruleMode);
    uint32_t targets, word2;
    // The rule words lie at offsets 6 and 10 of a packed record, so they are copied bytewise
    // instead of read through a pointer that assumes alignment.
    memcpy(&targets, &ex->ruleTargets, 4);
    memcpy(&word2, &ex->ruleWord2, 4);
    state->ruleTargets = targets;
    state->ruleWord2 = word2;
  }
  if (l.searchW) state->searchLength = WideToState(state, l.searchW, state->searchText, &state->searchCache);
  if (l.replaceW) state->replaceLength = WideToState(state, l.replaceW, state->replaceText, &state->replaceCache);
}

// Internal text to a shared UTF-16 string of SEARCH_SHARED_UNITS units (at most 4095 and a NUL).
static void StateToWide(SEARCH_STATE* state, const char* text, int length, uint16_t* out) {
  // A string that is not linked takes no write.
  if (!out) return;
  // One buffer serves all calls, so conversions must not overlap; its contents are copied out
  // before returning.
  static WCHAR wide[SEARCH_TEXT_BYTES + 1];
  UINT cp = SearchCodePage(state->host) ? SearchCodePage(state->host) : 932;
  int n = DecodeInternalCp(cp, wide, text, length, nullptr) / 2;   // answers bytes
  // Leaves room for the NUL in the last unit. A result of 5000 units is cut to 4095, and to 4094
  // when unit 4094 is the first half of a surrogate pair.
  if (n > SEARCH_SHARED_UNITS - 1) {
    n = SEARCH_SHARED_UNITS - 1;
    // A cut between the halves of a surrogate pair would leave half a character.
    if (n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) n--;
  }
  memcpy(out, wide, (size_t)n * 2);
  out[n] = 0;
}

// Writes back what the window may have changed. Replace mode and prompt are not included, as
// SetSharedReplaceMode writes those, and the replace string is not written here either.
void StoreSearchOptions(SEARCH_STATE* state) {
  const SearchSharedLink& l = state->host->shared;
  if (SEARCH_OPTIONS_BLOCK* o = l.options) {
    o->caseSensitive = state->caseSensitive;
    o->wholeWord = state->wholeWord;
    o->regex = state->regex;
    o->fuzzy = state->fuzzy;
    o->linkNext = state->linkNext;
    // At most 258 bytes of whole characters and a NUL reach the 260-byte copy.
    int n = WholeCharPrefix(SearchDocument(state->host), state->searchText, (int)state->searchLength, 258);
    memcpy(o->searchText, state->searchText, (size_t)n);
    o->searchText[n] = 0;
  }
  if (l.limitToSelection) *l.limitToSelection = state->limitToSelection;
  if (SEARCH_EX_BLOCK* ex = l.ex) {
    ex->ruleOn = state->ruleOn;
    ex->ruleMode = state->ruleMode;
    memcpy(&ex->ruleTargets, &state->ruleTargets, 4);
    memcpy(&ex->ruleWord2, &state->ruleWord2, 4);
  }
  // LoadSearchOptions reads this copy, so a search string longer than 258 bytes comes back beyond
  // the cut made for the byte copy above.
  StateToWide(state, state->searchText, (int)state->searchLength, l.searchW);
}

// Packs the options into one word that UnpackSearchOptions takes apart; a bit changed here must
// change there too. Window options come from the state, grep and dialog options straight from the
// shared blocks. limitToSelection and the second rule word are not carried.
uint32_t PackSearchOptions(const SEARCH_STATE* state, int withHighlight) {
  const SearchSharedLink& l = state->host->shared;
  uint32_t f = 0;
  if (state->wholeWord) f |= SEARCHOPT_WORD;
  if (state->caseSensitive) f |= SEARCHOPT_CASE;
  if (state->replaceMode) f |= SEARCHOPT_REPLACE;
  if (state->prompt) f |= SEARCHOPT_ASK;
  if (state->regex) f |= SEARCHOPT_REGULAR;
  if (state->fuzzy) f |= SEARCHOPT_FUZZY;
  if (state->linkNext) f |= SEARCHOPT_LINKNEXT;
  if (const SEARCH_OPTIONS_BLOCK* o = l.options) {
    if (o->namesOnly) f |= SEARCHOPT_FILELIST;
    if (o->subfolders) f |= SEARCHOPT_SUBDIR;
    if (o->minimise) f |= SEARCHOPT_ICON;
  }
  if (l.grepFullPath && *l.grepFullPath) f |= SEARCHOPT_FULLPATH;
  // Six target bits are kept, so targets of 0x45 travel as 0x05 and cannot spill into neighbouring
  // flags.
  f |= (state->ruleTargets & 0x3F) << SEARCHOPT_MASK_SHIFT;
  // The sense is inverted: mode 0 sets the flag and mode 1 leaves it clear.
  if (state->ruleMode == 0) f |= SEARCHOPT_MASKONLY;
  if (state->ruleOn) f |= SEARCHOPT_RULE;
  if (const SEARCH_EX_BLOCK* ex = l.ex) {
    if (withHighlight) {
      // Marks the two highlight bits as meaningful. Without it, zeros there mean "not stated"
      // rather than "off", and unpacking leaves the shared highlight options alone.
      f |= SEARCHOPT_HILIGHT_GIVEN;
      if (ex->highlightSearch) f |= SEARCHOPT_HILIGHT_SEARCH;
      if (ex->highlightReplace) f |= SEARCHOPT_HILIGHT_REPLACE;
    }
    if (ex->loop) f |= SEARCHOPT_LOOP;
    if (ex->keepOpen) f |= SEARCHOPT_NOCLOSE;
    if (ex->grepBackup) f |= SEARCHOPT_BACKUP;
    if (ex->grepPreview) f |= SEARCHOPT_PREVIEW;
    f |= (uint32_t)(ex->grepOutput & 3) << SEARCHOPT_OUTPUT_SHIFT;
    if (ex->grepUnmatchNow) f |= SEARCHOPT_UNMATCH;
  }
  return f;
}

// Sets both the state and the linked blocks, so a following LoadSearchOptions finds the same
// values. A clear bit turns its option off; the highlight pair is the exception.
void UnpackSearchOptions(SEARCH_STATE* state, uint32_t f) {
  const SearchSharedLink& l = state->host->shared;
  state->wholeWord = Bit(f, SEARCHOPT_WORD);
  state->caseSensitive = Bit(f, SEARCHOPT_CASE);
  state->prompt = Bit(f, SEARCHOPT_ASK);
  state->regex = Bit(f, SEARCHOPT_REGULAR);
  state->fuzzy = Bit(f, SEARCHOPT_FUZZY);
  state->linkNext = Bit(f, SEARCHOPT_LINKNEXT);
  state->ruleTargets = (f >> SEARCHOPT_MASK_SHIFT) & 0x3F;
  state->ruleMode = (f & SEARCHOPT_MASKONLY) ? 0 : 1;
  state->ruleOn = Bit(f, SEARCHOPT_RULE);
  if (SEARCH_OPTIONS_BLOCK* o = l.options) {
    o->wholeWord = state->wholeWord;
    o->caseSensitive = state->caseSensitive;
    o->replaceMode = Bit(f, SEARCHOPT_REPLACE);
    o->prompt = state->prompt;
    o->regex = state->regex;
    o->fuzzy = state->fuzzy;
    o->namesOnly = Bit(f, SEARCHOPT_FILELIST);
    o->linkNext = state->linkNext;
    o->subfolders = Bit(f, SEARCHOPT_SUBDIR);
    o->minimise = Bit(f, SEARCHOPT_ICON);
  }
  // Stands outside the block's condition so that the state gets the mode even when no options
  // block is linked.
  state->replaceMode = Bit(f, SEARCHOPT_REPLACE);
  if (l.grepFullPath) *l.grepFullPath = Bit(f, SEARCHOPT_FULLPATH);
  if (SEARCH_EX_BLOCK* ex = l.ex) {
    if (f & SEARCHOPT_HILIGHT_GIVEN) {
      ex->highlightSearch = Bit(f, SEARCHOPT_HILIGHT_SEARCH);
      ex->highlightReplace = Bit(f, SEARCHOPT_HILIGHT_REPLACE);
    }
    ex->ruleOn = state->ruleOn;
    ex->ruleMode = state->ruleMode;
    memcpy(&ex->ruleTargets, &state->ruleTargets, 4);
    ex->loop = Bit(f, SEARCHOPT_LOOP);
    ex->keepOpen = Bit(f, SEARCHOPT_NOCLOSE);
    ex->grepBackup = Bit(f, SEARCHOPT_BACKUP);
    ex->grepPreview = Bit(f, SEARCHOPT_PREVIEW);
    ex->grepOutput = (uint8_t)((f >> SEARCHOPT_OUTPUT_SHIFT) & 3);
    ex->grepUnmatchNow = Bit(f, SEARCHOPT_UNMATCH);
  }
}

// Lowers the search string in place, so its original case is gone until the string is loaded or
// set again. Case-sensitive and fuzzy searches keep it unchanged. A regular expression takes the
// escape variant, because lowering "\S" to "\s" would reverse its meaning.
void FoldSearchString(SEARCH_STATE* state) {
  if (state->caseSensitive || state->fuzzy) return;
  if (state->regex)
    LowerAsciiDbcsEsc(state->searchText, (int)state->searchLength);
  else
    LowerAsciiDbcs(state->searchText, (int)state->searchLength);
}

// The conditions must match those of FoldSearchString: if only one side were lowered, "ABC" in the
// text would no longer equal the pattern "abc".
void FoldSearchText(const SEARCH_STATE* state, char* text, int length) {
  if (state->caseSensitive || state->fuzzy) return;
  LowerAsciiDbcs(text, length);
}

static uint32_t SetText(char* out, const char* text, int length) {
  // A negative length means the text ends with a NUL. Any other length is taken as given, and text
  // beyond SEARCH_TEXT_MAX bytes is cut.
  if (length < 0) length = (int)strlen(text);
  if (length > SEARCH_TEXT_MAX) length = SEARCH_TEXT_MAX;
  // The source may lie inside the destination, such as a part of the present search string, so the
  // copy must cope with overlap.
  memmove(out, text, (size_t)length);
  out[length] = 0;
  return (uint32_t)length;
}

void SetSearchText(SEARCH_STATE* state, const char* text, int length) {
  state->searchLength = SetText(state->searchText, text, length);
}

void SetReplaceText(SEARCH_STATE* state, const char* text, int length) {
  state->replaceLength = SetText(state->replaceText, text, length);
}

// --- buffers of a search run ------------------------------------------------------------

int BeginSearchBuffers(SEARCH_STATE* state) {
  // Nested calls share the outermost call's buffer and report whether it was obtained. The depth
  // rises even on failure, so a call that returned 0 still needs its EndSearchBuffers. Two begins
  // and two ends take the depth through 1, 2, 1, 0, and only the last end releases.
  if (state->bufferDepth++ > 0) return state->scratch != nullptr;
  state->scratch = AcquireScratchBuffer();
  FreeConversionNames(state);
  return state->scratch != nullptr;
}

void EndSearchBuffers(SEARCH_STATE* state) {
  // An end without a begin does nothing, which keeps the depth from going below 0.
  if (state->bufferDepth <= 0) return;
  if (--state->bufferDepth > 0) return;
  // The found text may belong to someone else and is freed only when the run owns it. The pointer
  // is cleared either way, so nothing from this run is reached later.
  if (state->ownsFoundText && state->foundText) TW_FREE(state->foundText);
  state->foundText = nullptr;
  state->ownsFoundText = 0;
  if (state->unfolded) state->unfolded = static_cast<char*>(TW_FREE(state->unfolded));
  state->unfoldedCapacity = 0;
  FreeConversionNames(state);
  if (state->scratch) ReleaseScratchBuffer(&state->scratch);
}

void FreeConversionNames(SEARCH_STATE* state) {
  // The second bound keeps the loop within the array even if the count exceeds the number of
  // slots.
  for (int i = 0; i < state->conversionCount && i < SEARCH_CONVERSION_SLOTS; i++)
    if (state->conversions[i]) state->conversions[i] = static_cast<char*>(TW_FREE(state->conversions[i]));
  state->conversionCount = 0;
}

// --- host helpers -------------------------------------------------------------------------

int SearchMessageBox(SEARCH_STATE* state, const char* text, const char* caption, UINT flags) {
  SearchHost* h = state->host;
  if (h->messageBox) return h->messageBox(h, text, caption, flags);
  return PlatformMessageBoxA(SearchFrame(h), text, caption, flags);
}

void SearchBeep(SEARCH_STATE* state) {
  SearchHost* h = state->host;
  if (h->beep)
    h->beep(h);
  else
    MessageBeep(MB_OK);
}

DWORD SearchTick(SEARCH_STATE* state) {
  SearchHost* h = state->host;
  // GetTickCount wraps to 0 after about 49.7 days, so elapsed time has to be taken as an unsigned
  // difference, not by comparing two ticks.
  return h->tick ? h->tick(h) : GetTickCount();
}

void SearchRecord(SEARCH_STATE* state, int kind, uint32_t value) {
  SearchHost* h = state->host;
  if (h->record) h->record(h, kind, value);
}

// Needs a document, since its last row is read unconditionally. A row past the end is brought
// back, such as 12 to 9 when the last row is 9; the column stays as reported. Without the hook the
// state's own caret is kept and only bounded.
void SearchGetCaret(SEARCH_STATE* state) {
  SearchHost* h = state->host;
  if (h->getCaret) h->getCaret(h, &state->caret.row, &state->caret.column);
  uint32_t last = SearchDocument(h)->store->lastRow;
  if (state->caret.row > last) state->caret.row = last;
}

// Sends the state's caret to the window, so the caller sets state->caret first. The state itself
// does not change here.
void SearchPutCaret(SEARCH_STATE* state, int placement, int selectKind, uint32_t length, int scroll) {
  SearchHost* h = state->host;
  if (h->moveCaret) h->moveCaret(h, state->caret.row, state->caret.column, placement, selectKind, length, scroll);
}

// Clearing first makes a missing hook read as no selection, with all fields 0.
int SearchGetSelection(SEARCH_STATE* state, SearchSelection* out) {
  memset(out, 0, sizeof *out);
  SearchHost* h = state->host;
  if (h->getSelection) h->getSelection(h, out);
  return out->shown != 0;
}

void SearchCancelSelection(SEARCH_STATE* state, int repaint) {
  SearchHost* h = state->host;
  if (h->cancelSelection) h->cancelSelection(h, repaint);
}

// The result lies in one static buffer and lasts until the next call: a caller needing two strings
// at once must copy the first. An id that cannot be loaded gives an empty string, never null.
const char* LoadSearchString(UINT id) {
  static char text[600];
  WCHAR wide[300];
  int n = LoadStringW(ProgramModule, id, wide, 300);
  if (n <= 0) {
    text[0] = 0;
    return text;
  }
  // At most 299 units are returned for a buffer of 300, so this index stays inside it.
  wide[n] = 0;
  WideToInternalN(text, wide, sizeof text);
  return text;
}
