/*
 * Runs functions of filter libraries over the selected text, or over a string handed in by a
 * caller, and builds the menu that offers them. A run resolves a command number or a name to an
 * open Filter, copies the selection out in the form that filter takes, calls it through the bridge
 * layer, and replaces the selection with what comes back. OpenFilter and CloseFilter bracket each
 * run, because the entry, the export address and any bridged copy live only between them. Command
 * numbers are built in FillFilterMenu and taken apart again in RunFilterAs, so both must count
 * libraries and positions the same way. The key macro receives the filter call itself in place of
 * the command that started it.
 */
#include "window/FilterCommands.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "shell/KeyMacroRecord.h"
#include "config/CommandNumbers.h"
#include "macro/KeyRecorder.h"
#include "macro/MacroRun.h"
#include "platform/Bridge.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ProgressDialog.h"
#include "platform/WideApi.h"
#include "search/ConversionFilter.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "edit/Undo.h"
#include "window/DispatchSelection.h"
#include "window/SmallCommands.h"
#include "webpage/WebPage.h"
#include "window/WindowServices.h"

namespace {

// Stride of the command numbers: an offset is 32 x library + position, so offset 70 means library
// 2, position 6. The menu and RunFilterAs both depend on it.
constexpr int kFiltersPerLibrary = 32;
// Room for 260 bytes and the terminator; the bridge calls are given one less than this as the
// size.
constexpr int kParameterBytes = 261;

EditState* Edit(EditorInstance* instance) { return &instance->editing; }

// Null unless a recording is in progress, so callers can test the pointer alone.
MACRO_RUN_STATE* Recorder(EditorInstance* instance) {
  MACRO_RUN_STATE* rs = instance->macroRunState;
  return rs && rs->recording ? rs : nullptr;
}

// The configured add-in libraries as the filter menu numbers them: the entry without a
// file (the default library) first when the list has none. switches (may be null) gets
// the entry's flags (the settings keep them after the name's last comma; the record
// holds them apart): '0' at j leaves filter j out of the menu.
int AddinLibraryName(EditorInstance* instance, int index, char* out, int size, char* switches = nullptr,
                     int switchSize = 0) {
  const SettingsRecord& r = instance->config.live;
  // Cleared first, so the default library that is not in the list comes back with no flags and has
  // none of its filters hidden.
  if (switches && switchSize > 0) switches[0] = 0;
  bool anyEmpty = false;
  for (int i = 0; i < r.filterAddinCount; ++i)
    if (!r.filterAddins[i].path[0]) anyEmpty = true;
  // With two entries that both name a file, index 0 is the default library, 1 and 2 are entries 0
  // and 1, and 3 ends the list. If an entry has an empty path, indexes match the entries directly.
  if (!anyEmpty) {
    if (index == 0) return out[0] = 0, 1;
    --index;
  }
  if (index < 0 || index >= r.filterAddinCount) return 0;
  const FilterAddinEntry& e = r.filterAddins[index];
  // The precision stops the read at the field's size, so a path that fills the field needs no
  // terminator.
  snprintf(out, static_cast<size_t>(size), "%.*s", static_cast<int>(sizeof e.path), e.path);
  // The stored count is held to 0-32 before it serves as the precision for reading the flags.
  const int flags = e.nameLength < 0 ? 0 : e.nameLength > 32 ? 32 : e.nameLength;
  if (switches && switchSize > 0) snprintf(switches, static_cast<size_t>(switchSize), "%.*s", flags, e.name);
  return 1;
}

// An opened filter and what it holds on to. The entry points into the library's enumeration, which
// for a bridged library is the copy in records, so it must not be used after CloseFilter.
struct Filter {
  FilterLibrary library;
  const FilterEntry* entry;
  FARPROC function;          // an address in the helper for a bridged library
  void* records;             // the private copy of a bridged enumeration
  char exportName[80];
};

// The helper is stopped after every run of a bridged library, except while a macro runs:
// its next filter statement would start it again for each call.
void CloseFilter(EditorInstance* instance, Filter* f) {
  // Read before the library record goes to FreeFilterDll, since the decision to stop the helper
  // comes after that call.
  const bool bridged = f->library.bridged != 0;
  FreeBridgedFilters(f->records);
  f->records = nullptr;
  FreeFilterDll(&f->library);
  if (bridged && !instance->editing.macroRunning) StopBridgeProcess();
}

// Loads the library and finds the function: the entry at `position` for a command, else
// the entry named `name`, else an export of that name that no entry lists.
bool OpenFilter(EditorInstance* instance, const char* libraryName, int position, const char* name, Filter* f) {
  // Zeroed up front so that CloseFilter can be called from every early exit. A false return has
  // already released everything, and the caller must not close again.
  memset(f, 0, sizeof *f);
  if (libraryName) snprintf(f->library.fileName, sizeof f->library.fileName, "%s", libraryName);
  if (!LoadFilterDll(instance, &f->library) || !f->library.enumerate) return CloseFilter(instance, f), false;
  int at = 0;
  const auto* list =
      static_cast<const FilterEntry*>(EnumFiltersBridged(f->library.enumerate, f->library.bridged, &f->records));
  // The list ends at the first record whose size field differs from this structure's. Every entry
  // is counted, including ones hidden from the menu, so positions agree with the menu's numbering.
  for (const FilterEntry* e = list; e && e->size == sizeof(FilterEntry); ++e, ++at) {
    if (name ? (e->exportName && _stricmp(e->exportName, name) == 0) : at == position) {
      f->entry = e;
      break;
    }
  }
  // Names are matched without regard to case, but a listed entry's own spelling is used to look up
  // the export. Without an entry the given name is tried as it stands; a position past the list
  // leaves null and fails.
  const char* exportName = f->entry ? f->entry->exportName : name;
  if (!exportName) return CloseFilter(instance, f), false;
  snprintf(f->exportName, sizeof f->exportName, "%s", exportName);
  f->function = GetProcAddressBridged(f->library.module, f->exportName, f->library.bridged);
  if (!f->function) return CloseFilter(instance, f), false;
  return true;
}

// An export no entry lists is taken as a filter of internal text over the text as
// selected.
bool CodePageKind(const Filter* f) { return !f->entry || f->entry->codePageText; }
// An export that no entry lists never asks for whole lines.
bool WholeLines(const Filter* f) { return f->entry && f->entry->wholeLines; }

// An empty file name stands for the default library, so an add-in's export of the same name does
// not match.
bool DefaultIndentFilter(const Filter* f) {
  return !f->library.fileName[0] &&
         (_stricmp(f->exportName, "Indent") == 0 || _stricmp(f->exportName, "UnIndent") == 0);
}

// A library of the first versions expects the escapes it is given marked.
bool WantsMarkedEscapes(const Filter* f) {
  if (!DefaultIndentFilter(f)) return false;
  // A library without this export is handled like a later one: its text goes out unmarked.
  FARPROC version = GetProcAddressBridged(f->library.module, "TarnwickFilterGetVersion", f->library.bridged);
  return version && GetFilterVersionBridged(version, f->library.bridged) <= 0x10003;
}

// The selection's text through the filter; the result as internal text in *out (null when
// the filter gave nothing). 0 on a failed allocation (already reported).
int CallFilter(EditorInstance* instance, const Filter* f, char* parameter, HGLOBAL* out) {
  // A return of 1 with a null *out means that the filter ran and gave nothing, which callers treat
  // differently from a failure. A block left in *out belongs to the caller.
  EditState* e = Edit(instance);
  *out = nullptr;
  const bool codePage = CodePageKind(f);
  // A selection measured at 100 bytes gets a block of 400. The limit passed to the copy is 398,
  // and the block is zero-filled, so text that keeps to the limit is followed by a zero of either
  // width.
  const int size = SelectionByteSize(e, 0);
  // Internal text keeps escapes at four bytes where the code page's form counts one or two.
  const SIZE_T bytes = static_cast<SIZE_T>(size) * 2 + 200;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!text) {
    if (block) GlobalFree(block);
    ShowInternalError(instance, __LINE__);
    return 0;
  }
  int noCodePage = 0;
  CopyAsRtf(e, &instance->clipHost, text, 0, codePage ? CLIP_FORM_INTERNAL : CLIP_FORM_UTF16, &noCodePage,
            static_cast<int>(bytes) - 2, nullptr, nullptr, 1);
  const HWND frame = instance->hwndFrame;
  HGLOBAL result = nullptr;
  if (codePage) {
    const bool mark = WantsMarkedEscapes(f);
    if (mark) MarkEscapes(text);
    // A document without a code page of its own is handed over as 932, the Japanese Shift-JIS
    // page.
    const UINT codePageId = instance->doc.text.layout.codePage ? instance->doc.text.layout.codePage : 932;
    result = CallFilterBridged(BRIDGEREQ_FILTERMULTIBYTE, f->function, frame, text, codePageId, parameter,
                               kParameterBytes - 1, f->library.bridged);
    if (result && mark) {
      // The marks put in before the call are taken out of the result in place, so the document
      // never receives them.
      if (char* r = static_cast<char*>(GlobalLock(result))) {
        UnmarkEscapes(r);
        GlobalUnlock(result);
      }
    }
  } else {
    HGLOBAL wide = CallFilterBridged(BRIDGEREQ_FILTERWIDE, f->function, frame, text, 0, parameter,
                                     kParameterBytes - 1, f->library.bridged);
    if (wide) {
      // A wide filter's answer is turned back into internal text, and the wide block is released
      // whether or not that works.
      result = UnicodeClipToInternal(e, wide);
      GlobalFree(wide);
      // A failed conversion counts as an error, unlike a null from the filter itself. The source
      // block is released here because this return skips the common release below.
      if (!result) {
        GlobalUnlock(block);
        GlobalFree(block);
        ShowInternalError(instance, __LINE__);
        return 0;
      }
    }
  }
  GlobalUnlock(block);
  GlobalFree(block);
  *out = result;
  return 1;
}

// The selection gives way to the filter's text.
void ReplaceWithResult(EditorInstance* instance, HGLOBAL result) {
  // The block stays the caller's to free. If it cannot be locked the selection is left alone and
  // only its display is brought up to date.
  if (const char* text = static_cast<const char*>(GlobalLock(result))) {
    ReplaceSelectionWithText(Edit(instance), text);
    GlobalUnlock(result);
  }
  SyncSelectionShown(instance);
}

void RecordCall(EditorInstance* instance, const Filter* f, const char* parameter) {
  // Uses the resolved export name and not the name the caller typed; an empty library name records
  // the default library.
  if (MACRO_RUN_STATE* rs = Recorder(instance)) RecordFilter(rs, f->library.fileName, f->exportName, parameter);
}

int RunOverRanges(EditorInstance* instance, const Filter* f, char* parameter) {
  // Remembers which range holds the caret before any text changes, since the replacements move
  // rows and columns. A caret in no range falls back to range 0, and where ranges touch the later
  // one wins.
  EditState* e = Edit(instance);
  const int32_t count = RangeCount(e);
  int32_t caretRange = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t r0, r1;
    int32_t c0, c1;
    RangeRows(e, i, &r0, &c0, &r1, &c1);
    const uint32_t row = instance->caret.nRow;
    const int32_t col = instance->caret.nCol;
    if ((row > r0 || (row == r0 && col >= c0)) && (row < r1 || (row == r1 && col <= c1))) caretRange = i;
  }
  // The loop below leaves by break and not by return, so the group and the progress window opened
  // here are closed on every path, and all replacements form one undo step.
  UndoBeginGroup(&instance->undo);
  ProgressDialog progress = {};
  ProgressBind(&progress, instance->hwndTop ? instance->hwndTop : instance->hwndFrame);
  ProgressInit(&progress, 0, count, 0);
  ProgressSetText(&progress, "Processing...");
  ProgressEnableCancel(&progress, 1);
  int ok = 1;
  // From the last range to the first: a replacement moves only the ranges behind it.
  for (int32_t i = count - 1, done = 0; i >= 0; --i, ++done) {
    uint32_t r0, r1;
    int32_t c0, c1;
    if (!RangeRows(e, i, &r0, &c0, &r1, &c1)) continue;
    // CallFilter and ReplaceWithResult both work on the current selection, so each range is made
    // the selection in turn.
    EditSetSelection(e, r0, c0, r1, c1, 0);
    HGLOBAL result = nullptr;
    if (!CallFilter(instance, f, parameter, &result)) {
      ok = 0;
      break;
    }
    // An empty answer ends the run without counting as a failure: ok stays 1, and ranges already
    // replaced keep their new text.
    if (!result) break;
    // One record stands for the whole run, though the filter is called per range. It is written
    // after the call, so it holds the parameter buffer as the call left it.
    if (done == 0) RecordCall(instance, f, parameter);
    ReplaceWithResult(instance, result);
    GlobalFree(result);
    ProgressStep(&progress, static_cast<uint32_t>(done + 1));
    // Cancelling takes effect between ranges; the one just finished stays converted.
    if (progress.cancelled) break;
  }
  ProgressClose(&progress);
  UndoEndGroupEx(&instance->undo, 0);
  CaretToRange(e, caretRange);
  SyncSelectionShown(instance);
  InvalidateRect(instance->hwndClient, nullptr, FALSE);
  return ok;
}

}  // namespace

void TabFilterParameter(int tabWidth, int spaces, char* out, int size) {
  // Width 4 with spaces gives "4s"; width 0 without them gives "8", as any width below 1 is taken
  // as 8.
  snprintf(out, static_cast<size_t>(size), "%d%s", tabWidth > 0 ? tabWidth : 8, spaces ? "s" : "");
}

namespace {

// quiet: no beep for a missing selection (back tab beeps itself when nothing else moved).
int RunFilterAs(EditorInstance* instance, uint16_t command, const char* libraryName, const char* functionName,
                const char* parameter, bool quiet) {
  EditState* e = Edit(instance);
  if (IsDocReadOnly(e)) {
    // The beep stands in when ShowReadOnlyMessage reports 0.
    if (!ShowReadOnlyMessage(e)) ErrorBeep(instance);
    return 0;
  }
  // Either kind of selection will do: marked ranges or the ordinary one. With neither, no library
  // is loaded.
  const bool ranges = IsSelectionActive(e, 0) != 0;
  if (!ranges && !e->selectionExists) {
    if (!quiet) ErrorBeep(instance);
    return 0;
  }
  Filter f;
  if (command) {
    // Command 6070 has offset 70, which is library 2 and position 6. The subtraction is signed, so
    // a number below the first one is caught as negative.
    const int offset = command - CMD_FILTER_FIRST;
    char library[MAX_PATH];
    if (offset < 0 || !AddinLibraryName(instance, offset / kFiltersPerLibrary, library, sizeof library)) return 0;
    if (!OpenFilter(instance, library, offset % kFiltersPerLibrary, nullptr, &f)) return 0;
  } else if (!functionName || !OpenFilter(instance, libraryName, -1, functionName, &f)) {
    return 0;
  }
  char buffer[kParameterBytes] = {};
  // A parameter of 261 bytes or more is left out whole and not cut short, and the filter then gets
  // an empty one. Commands given by number take no parameter.
  if (!command && parameter && strlen(parameter) < sizeof buffer) strcpy(buffer, parameter);
  int result = 1;
  // A box is converted line by line: each of its rows becomes a range.
  if (ranges || e->box) SelectionToMarkers(e, 0);
  // Asked again, because the line above may just have turned a selection or box into ranges.
  if (IsSelectionActive(e, 0) && RangeCount(e) > 0) {
    result = RunOverRanges(instance, &f, buffer);
  } else {
    // A single selection is widened before its text is taken. Marked ranges go to the filter as
    // they stand.
    if (WholeLines(&f)) SelectWholeLines(instance, 0);
    HGLOBAL text = nullptr;
    if (!CallFilter(instance, &f, buffer, &text)) {
      result = 0;
    } else if (text) {
      // Only a call that returned text reaches the macro recording.
      RecordCall(instance, &f, buffer);
      ReplaceWithResult(instance, text);
      GlobalFree(text);
    } else if (WholeLines(&f)) {
      // The filter gave nothing, but the selection may have been widened to whole lines, so the
      // window is redrawn to show it.
      InvalidateRect(instance->hwndClient, nullptr, FALSE);
    }
  }
  CloseFilter(instance, &f);
  return result;
}

int RunNamedFilter(EditorInstance* instance, const char* name, bool quiet) {
  // Goes to the default library. Conversions other than the four tab-dependent ones get an empty
  // parameter.
  const ConfigFields& config = instance->config.live.fields.config;
  char parameter[32] = "";
  // The tab conversions and the indents follow the document's tab width; an indent is made
  // of spaces where Tab types spaces, except in TSV/CSV cells.
  if (_stricmp(name, "Indent") == 0 || _stricmp(name, "UnIndent") == 0 || _stricmp(name, "ToSpace") == 0 ||
      _stricmp(name, "ToTab") == 0)
    TabFilterParameter(config.TabWidth, config.more.TabInsertsSpaces && config.TabMode != 1, parameter,
                       sizeof parameter);
  return RunFilterAs(instance, 0, nullptr, name, parameter, quiet);
}

}  // namespace

int RunFilter(EditorInstance* instance, uint16_t command, const char* libraryName, const char* functionName,
              const char* parameter) {
  return RunFilterAs(instance, command, libraryName, functionName, parameter, false);
}

char* FilterText(EditorInstance* instance, const char* libraryName, const char* functionName, const char* parameter,
                 const char* text) {
  // Works on the caller's string alone: the selection, the undo list, the read-only state and the
  // key macro are not touched.
  Filter f;
  if (!functionName || !functionName[0] || !text ||
      !OpenFilter(instance, libraryName && libraryName[0] ? libraryName : nullptr, -1, functionName, &f))
    return nullptr;
  char buffer[kParameterBytes] = {};
  if (parameter && strlen(parameter) < sizeof buffer) strcpy(buffer, parameter);
  const size_t bytes = strlen(text);
  HGLOBAL result = nullptr;
  if (CodePageKind(&f)) {
    // Marking writes into the text and the filter gets a writable pointer, so the caller's
    // constant string is copied. The copy has room for just the text and its terminator.
    char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes + 1)));
    if (copy) {
      memcpy(copy, text, bytes + 1);
      const bool mark = WantsMarkedEscapes(&f);
      if (mark) MarkEscapes(copy);
      const UINT codePage = instance->doc.text.layout.codePage ? instance->doc.text.layout.codePage : 932;
      result = CallFilterBridged(BRIDGEREQ_FILTERMULTIBYTE, f.function, instance->hwndFrame, copy, codePage, buffer,
                                 kParameterBytes - 1, f.library.bridged);
      TW_FREE(copy);
      if (result && mark) {
        if (char* r = static_cast<char*>(GlobalLock(result))) {
          UnmarkEscapes(r);
          GlobalUnlock(result);
        }
      }
    }
  } else {
    // One UTF-16 unit per byte plus the terminator: 10 bytes of text get 22 bytes. The conversion
    // relies on no byte giving more than one unit.
    WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>((bytes + 1) * sizeof(WCHAR))));
    if (wide) {
      InternalToWideZ(wide, text);
      HGLOBAL back = CallFilterBridged(BRIDGEREQ_FILTERWIDE, f.function, instance->hwndFrame, wide, 0, buffer,
                                       kParameterBytes - 1, f.library.bridged);
      TW_FREE(wide);
      if (back) {
        result = UnicodeClipToInternal(Edit(instance), back);
        GlobalFree(back);
      }
    }
  }
  // The library can go before the result is read, because the result is a global block of its own.
  CloseFilter(instance, &f);
  if (!result) return nullptr;
  char* out = nullptr;
  if (const char* r = static_cast<const char*>(GlobalLock(result))) {
    const size_t n = strlen(r);
    // Moved into memory that TW_FREE can release, as callers expect; the global block is freed
    // here. A failed allocation returns null, the same as a filter that gave nothing.
    out = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n + 1)));
    if (out) memcpy(out, r, n + 1);
    GlobalUnlock(result);
  }
  GlobalFree(result);
  return out;
}

int RunFilterCommand(EditorInstance* instance, uint16_t command, const char* name) {
  // The number wins when both are given; with neither the result is 0.
  if (command) return RunFilter(instance, command, nullptr, nullptr, nullptr);
  return name ? RunNamedFilter(instance, name, false) : 0;
}

void FilterMenuText(const char* name, char accelerator, bool mnemonicFree, char* out, int size) {
  // With S free, "Sort" becomes "Sort(&S)" and "Sort..." becomes "Sort(&S)...". If S is taken, or
  // there is no accelerator, the name is used unchanged.
  const size_t n = strlen(name);
  if (!accelerator || !mnemonicFree) {
    snprintf(out, static_cast<size_t>(size), "%s", name);
  } else if (n >= 3 && strcmp(name + n - 3, "...") == 0) {
    snprintf(out, static_cast<size_t>(size), "%.*s(&%c)...", static_cast<int>(n - 3), name, accelerator);
  } else {
    snprintf(out, static_cast<size_t>(size), "%s(&%c)", name, accelerator);
  }
}

void FillFilterMenu(EditorInstance* instance, HMENU menu) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  // The store is tested first, so a document without text is never asked for its ranges.
  const bool selected = instance->editing.selectionExists ||
                        (instance->doc.text.store && IsSelectionActive(&instance->editing, 1));
  // Letters taken so far, shared by all libraries; the first filter to claim one keeps it.
  bool used[256] = {};
  for (int i = 0; i * kFiltersPerLibrary < 1000; ++i) {
    char library[MAX_PATH], switches[40];
    if (!AddinLibraryName(instance, i, library, sizeof library, switches, sizeof switches)) break;
    FilterLibrary record = {};
    snprintf(record.fileName, sizeof record.fileName, "%s", library);
    // A library that does not load adds nothing.
    if (!LoadFilterDll(instance, &record) || !record.enumerate) {
      FreeFilterDll(&record);
      // The index still advances, so the libraries after this one keep the command numbers that
      // RunFilterAs works out.
      continue;
    }
    // The separator waits for the first filter that is really shown, so a library whose filters
    // are all switched off adds no stray line.
    bool separated = GetMenuItemCount(menu) == 0;
    int j = 0;
    void* owned = nullptr;
    const auto* list = static_cast<const FilterEntry*>(EnumFiltersBridged(record.enumerate, record.bridged, &owned));
    for (const FilterEntry* e = list; e && e->size == sizeof(FilterEntry) && j < kFiltersPerLibrary; ++e, ++j) {
      // A hidden filter still uses up its position: with "101" filter 1 is left out and filter 2
      // keeps number 2. Filters past the end of the string are shown.
      if (static_cast<size_t>(j) < strlen(switches) && switches[j] == '0') continue;
      if (!separated) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr), separated = true;
      const unsigned char key = e->accelerator;
      // Folded to upper case so that 's' and 'S' compete for the same mnemonic.
      const unsigned char upper = static_cast<unsigned char>(key >= 'a' && key <= 'z' ? key - 32 : key);
      char text[300];
      FilterMenuText(e->menuText ? e->menuText : (e->exportName ? e->exportName : ""), static_cast<char>(key),
                     !used[upper], text, sizeof text);
      if (key) used[upper] = true;
      AppendMenuText(menu, MF_STRING | (selected ? 0 : MF_GRAYED),
                     static_cast<UINT_PTR>(CMD_FILTER_FIRST + kFiltersPerLibrary * i + j), text);
    }
    // The menu texts come from these records, so they are released only after the last item has
    // been added.
    FreeBridgedFilters(owned);
    const bool bridged = record.bridged != 0;
    FreeFilterDll(&record);
    if (bridged && !instance->editing.macroRunning) StopBridgeProcess();
  }
}

int RunConversionCommand(EditorInstance* instance, uint16_t command) {
  static const struct {
    uint16_t command;
    const char* name;
  } kByName[] = {
      {CMD_INDENT, "Indent"}, {CMD_UNINDENT, "UnIndent"}, {CMD_TAB_TO_SPACE, "ToSpace"},
      {CMD_SPACE_TO_TAB, "ToTab"}, {CMD_TO_UPPER_CASE, "ToUpper"}, {CMD_TO_LOWER_CASE, "ToLower"},
      {CMD_TO_HANKAKU, "ToHankaku"}, {CMD_TO_ZENKAKU_HIRAGANA, "ToZenkakuHira"}, {CMD_TO_ZENKAKU_KATAKANA, "ToZenkakuKata"},
      {CMD_TO_HANKAKU_ALPHABET, "ToHankakuAlnum"}, {CMD_TO_ZENKAKU_ALPHABET, "ToZenkakuAlnum"},
      {CMD_TO_HANKAKU_KATAKANA_ONLY, "ToHankakuKataOnly"}, {CMD_TO_ZENKAKU_KATAKANA_ONLY, "ToZenkakuKataOnly"},
      {CMD_SORT, "Sort"},
  };
  // While a web page is shown, back tab moves between the page's fields and no text is converted.
  if (command == CMD_SHIFT_TAB && IsBrowsingWebPage(instance)) {
    NextColoredField(instance, 0);
    return 1;
  }
  if (command == CMD_SHIFT_TAB) {
    Unrecord(instance);
    // Quiet, because a missing selection is normal here and sends the key on to moving the focus.
    const int ran = RunNamedFilter(instance, "UnIndent", true);
    // Nothing to unindent: the focus goes back to the previous pane, if one is shown.
    if (!ran) {
      // The focus is compared before and after the pane switch; if it did not move, the key had no
      // effect at all and the beep says so.
      HWND before = GetFocus();
      SwitchPaneFocus(instance, 1);
      if (GetFocus() == before) ErrorBeep(instance);
    }
    return 1;
  }
  if (command >= CMD_FILTER_FIRST && command < CMD_FILTER_FIRST + 1000) {
    Unrecord(instance);
    // The macro sees whether the filter ran: 1 or 0 as its last result.
    instance->macroRun.lastResult = RunFilterCommand(instance, command, nullptr);
    return 1;
  }
  for (const auto& k : kByName) {
    if (k.command != command) continue;
    // The filter's own record in the key macro stands for the command.
    Unrecord(instance);
    instance->macroRun.lastResult = RunFilterCommand(instance, 0, k.name);
    return 1;
  }
  return COMMAND_NOT_MINE;
}
