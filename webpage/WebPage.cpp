/*
 * Keeps each window's list of visited addresses, moves the caret between links and anchors, and
 * carries out the web and FTP commands. NetworkCommand first checks that the add-in is usable,
 * then hands the work to a helper; page loads go through the routines of instance->program, after
 * which NavigateNetExplorer copies the document's address into the add-in's bar. The helpers share
 * state in the instance: edit.docKind is 4 for a web document, web.view is set while it is shown
 * as a page, and web.netEx and web.history may be null. The reading place has to be saved before
 * the current entry changes or another page is loaded.
 */
#include "webpage/WebPage.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/CommandLine.h"
#include "shell/EditorInstance.h"
#include "shell/NetExClient.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "highlight/ColorEngine.h"
#include "macro/MacroRun.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/SearchCommands.h"
#include "search/SearchState.h"
#include "edit/Caret.h"
#include "edit/Edit.h"
#include "edit/CaretPlace.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "window/Dispatch.h"
#include "window/MenuBar.h"
#include "window/MenuParts.h"
#include "window/PopupMenus.h"
#include "window/DocumentConfig.h"
#include "window/WindowLayout.h"
#include "shell/WindowDoc.h"
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"
#include "shell/WindowDoc.h"

// --- the page history ------------------------------------------------------------------

PageHistory* InitPageHistory(PageHistory* list) {
  // Only the three counters are set. The entries and the window pointer stay as they are, so the
  // list must come from zeroed memory, as it does in WindowPageHistory.
  list->count = list->current = list->busy = 0;
  return list;
}

void FreePageHistory(PageHistory* list) {
  // Only entries below count are freed, so a slot at or above count must never own an address.
  // PushPage keeps to this when it drops entries.
  for (int i = list->count - 1; i >= 0; --i) list->entries[i].address = static_cast<char*>(TW_FREE(list->entries[i].address));
  list->count = 0;
  list->current = 0;
}

// With count 5 and current 2, entries 4 and 3 are freed, the new address goes into slot 3, and the
// list ends with current 3 and count 4. On an empty list nothing is dropped and slot 0 is filled.
void PushPage(PageHistory* list, const char* address) {
  if (list->busy || !address) return;
  while (list->current + 1 < list->count) {
    --list->count;
    list->entries[list->count].address = static_cast<char*>(TW_FREE(list->entries[list->count].address));
  }
  if (list->count == PAGE_HISTORY_ENTRIES) {
    TW_FREE(list->entries[0].address);
    // Moves entries 1 to 19 down to 0 to 18. Slot 19 then still holds the same pointer as slot 18
    // and has to be blanked, or one address would have two owners and be freed twice.
    memmove(&list->entries[0], &list->entries[1], sizeof list->entries[0] * (PAGE_HISTORY_ENTRIES - 1));
    list->count = PAGE_HISTORY_ENTRIES - 1;
    list->entries[list->count] = PageHistoryEntry{};
  }
  const size_t n = strlen(address);
  // The copy below takes n bytes without the terminator; the zeroed allocation supplies it.
  // Without LMEM_ZEROINIT the address would have no end.
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(n + 2)));
  PageHistoryEntry* entry = &list->entries[list->count];
  *entry = PageHistoryEntry{};
  // When there is no memory the count is not raised, so the blank slot does not become part of the
  // list.
  if (!copy) return;
  memcpy(copy, address, n);
  entry->address = copy;
  list->current = list->count;
  ++list->count;
}

// The place is kept as logical line and byte offset, not as row and column, because one line can
// fill several rows. NetworkCommand turns it back with LineColToRowCol, so it does not depend on
// how the lines were broken into rows when it was saved.
void SavePagePosition(PageHistory* list) {
  EditorInstance* instance = list->window;
  // The range test also covers an empty list, where current and count are both 0.
  if (!instance || list->current < 0 || list->current >= list->count || !instance->doc.text.rows) return;
  PageHistoryEntry* entry = &list->entries[list->current];
  TextView* v = &instance->caret;
  entry->caretOffset = static_cast<int32_t>(RowColToLineOffset(v, v->nRow, v->nCol));
  entry->caretLine = static_cast<int32_t>(RowToLineNumber(&instance->doc.text, v->nRow));
  const uint32_t top = static_cast<uint32_t>(instance->view.topRow);
  entry->topOffset = static_cast<int32_t>(RowColToLineOffset(v, top, 0));
  entry->topLine = static_cast<int32_t>(RowToLineNumber(&instance->doc.text, top));
}

const PageHistoryEntry* GoBackPage(PageHistory* list) {
  if (list->current > 0) --list->current;
  // Null comes back only for an empty list. At the oldest entry the same entry is returned again,
  // so a caller that must know whether it moved has to compare current before and after, as
  // NetworkCommand does.
  return list->count ? &list->entries[list->current] : nullptr;
}

const PageHistoryEntry* GoForwardPage(PageHistory* list) {
  if (list->current + 1 < list->count) ++list->current;
  return list->count ? &list->entries[list->current] : nullptr;
}

bool CanGoBackPage(const PageHistory* list) { return list && list->current > 0; }
bool CanGoForwardPage(const PageHistory* list) { return list && list->current + 1 < list->count; }

PageHistory* WindowPageHistory(EditorInstance* instance) {
  if (!instance->web.history) {
    auto* list = static_cast<PageHistory*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(PageHistory)));
    if (!list) return nullptr;
    InitPageHistory(list);
    // SavePagePosition reaches the caret and the text through this pointer and does nothing while
    // it is null.
    list->window = instance;
    instance->web.history = list;
  }
  return instance->web.history;
}

void FreeWindowPageHistory(EditorInstance* instance) {
  if (!instance->web.history) return;
  FreePageHistory(instance->web.history);
  instance->web.history = static_cast<PageHistory*>(TW_FREE(instance->web.history));
}

void NotePageOpened(EditorInstance* instance) {
  if (instance->edit.docKind != 4 || !instance->edit.docPath[0]) return;
  // During a load taken from the list busy is set and PushPage returns at once, so a call made
  // then adds no second entry and drops none of the later ones.
  if (PageHistory* list = WindowPageHistory(instance)) PushPage(list, instance->edit.docPath);
}

// --- browsing ---------------------------------------------------------------------------

bool IsBrowsingWebPage(const EditorInstance* instance) {
  return IsWebPageDocument(instance) && instance->edit.readOnly;
}

namespace {

// The most link starts LinkStartsOnRow stores for one row; it counts no further ones on that row.
constexpr int kFieldsPerRow = 256;

// Columns where a link begins on row: a run the colouring marks as a link whose run
// before it (on this row, or at the end of the row before on the same logical line)
// is none.
int LinkStartsOnRow(EditorInstance* instance, uint32_t row, int32_t* columns, int capacity) {
  ColorView* cv = instance->colorView;
  bool before = false;
  // Only a row that continues a logical line looks back. A link wrapped from row 4 to row 5 is
  // thus reported on row 4 alone, while a link at the start of a new logical line counts even if
  // the line before ended in one.
  if (row > 0 && !IsLineStartRow(&instance->doc.text, row)) {
    COLOR_LINE* previous = ColorRunsForLine(cv, row - 1);
    if (previous && previous->rowRunCount > 0)
      before = (previous->rowRuns[previous->rowRunCount - 1].attribute & RUN_LINK) != 0;
  }
  COLOR_LINE* line = ColorRunsForLine(cv, row);
  if (!line) return 0;
  int n = 0;
  for (int k = 0; k < line->rowRunCount; ++k) {
    const COLOR_RUN& run = line->rowRuns[k];
    // For the last counted run this reads the entry after it, so rowRuns needs a closing entry
    // that holds the row's end. An empty run leaves "before" alone: with a link at 5, an empty
    // plain run at 9 and a link from 9 to 14, only column 5 is reported.
    if (line->rowRuns[k + 1].rowStart <= run.rowStart) continue;  // an empty run
    const bool link = (run.attribute & RUN_LINK) != 0;
    if (link && !before && n < capacity) columns[n++] = run.rowStart;
    before = link;
  }
  return n;
}

}  // namespace

// A link that begins exactly at the caret is passed over in both directions, so repeated steps
// move on. With links at columns 4, 10 and 20 and the caret at 10, forward goes to 20 and backward
// to 4. On the other rows the first link in the direction of travel is taken. The search does not
// wrap at either end of the document.
int NextColoredField(EditorInstance* instance, int forward) {
  if (!instance->colorView || !instance->doc.text.rows) return 0;
  TextView* v = &instance->caret;
  const uint32_t rows = static_cast<uint32_t>(DocumentRowCount(instance));
  const uint32_t caretRow = v->nRow;
  const int32_t caretCol = v->nCol;
  int32_t columns[kFieldsPerRow];
  if (forward) {
    for (uint32_t row = caretRow; row < rows; ++row) {
      const int n = LinkStartsOnRow(instance, row, columns, kFieldsPerRow);
      for (int i = 0; i < n; ++i)
        if (row > caretRow || columns[i] > caretCol) {
          MoveCaretTo(v, row, columns[i], PLACE_SCROLL);
          return 1;
        }
    }
    return 0;
  }
  // The row is unsigned and cannot fall below 0, so the loop has no condition and ends at the
  // break after row 0. A caret row past the end starts from the last row.
  for (uint32_t row = caretRow < rows ? caretRow : rows - 1;; --row) {
    const int n = LinkStartsOnRow(instance, row, columns, kFieldsPerRow);
    for (int i = n - 1; i >= 0; --i)
      if (row < caretRow || columns[i] < caretCol) {
        MoveCaretTo(v, row, columns[i], PLACE_SCROLL);
        return 1;
      }
    if (row == 0) break;
  }
  return 0;
}

int JumpToUrlFragment(EditorInstance* instance, const char* text) {
  if (!text || !IsWebPageDocument(instance)) return 0;
  const char* fragment = nullptr;
  if (text[0] == '#') fragment = text;
  else if (IsHttpUrl(text)) fragment = strchr(text, '#');
  if (!fragment) return 0;
  char search[260];
  const size_t n = strlen(fragment) + 2;
  // The length counts the two brackets, so a fragment of up to 257 characters passes: with
  // brackets it makes 259, and the terminator fills the 260 bytes. For "#top" the search text is
  // "[#top]".
  if (n >= sizeof search) return 0;
  snprintf(search, sizeof search, "[%s]", fragment);
  SEARCH_STATE* st = WindowSearch(instance);
  if (!st || !st->host) return 0;

  // The search runs with options of its own; the user's come back afterwards.
  EnvFields& env = instance->config.live.fields.env;
  SearchSettings& settings = st->host->settings;
  // FoundFix and NotFoundPrompt exist both in the window's configuration and in the search host's
  // settings. Both copies are changed and kept separately, since they need not be equal
  // beforehand.
  const int32_t keptFoundFix = env.FoundFix, keptSettingsFix = settings.foundFix;
  const uint8_t keptSelectFound = env.SelectFound, keptPrompt = env.NotFoundPrompt;
  const int32_t keptSettingsPrompt = settings.notFoundPrompt;
  env.FoundFix = settings.foundFix = 1;
  env.SelectFound = 2;
  env.NotFoundPrompt = 0;
  settings.notFoundPrompt = 0;
  SearchSharedLink& shared = st->host->shared;
  SEARCH_OPTIONS_BLOCK keptOptions = {};
  SEARCH_EX_BLOCK keptEx = {};
  // The shared blocks are copied whole before the first change below, so options added to them
  // later are kept and put back without more code here.
  if (shared.options) keptOptions = *shared.options;
  if (shared.ex) keptEx = *shared.ex;
  auto* keptWide = static_cast<uint16_t*>(TW_ALLOC(LMEM_FIXED, SEARCH_SHARED_UNITS * 2));
  if (keptWide && shared.searchW) memcpy(keptWide, shared.searchW, SEARCH_SHARED_UNITS * 2);
  auto* keptText = static_cast<char*>(TW_ALLOC(LMEM_FIXED, SEARCH_TEXT_BYTES));
  const uint32_t keptLength = st->searchLength;
  if (keptText) memcpy(keptText, st->searchText, SEARCH_TEXT_BYTES);
  if (shared.options) {
    shared.options->wholeWord = shared.options->caseSensitive = 0;
    // Regex must be off because the anchor is searched literally: as a pattern, "[#top]" would be
    // a character class that matches a single character.
    shared.options->replaceMode = shared.options->regex = shared.options->fuzzy = 0;
    CopyTextBounded(shared.options->searchText, search, sizeof shared.options->searchText);
  }
  // The search runs upward from the caret; looping lets it also reach an anchor that stands below
  // the caret.
  if (shared.ex) shared.ex->loop = 1;
  if (shared.searchW) {
    WCHAR wide[260];
    InternalToWideN(wide, search, 260);
    memcpy(shared.searchW, wide, (wcslen(wide) + 1) * 2);
  }
  LoadSearchOptions(st);
  SetSearchText(st, search, static_cast<int>(strlen(search)));
  SearchUpRecordedFull(st, 0);

  // The shared blocks and the search text go back before LoadSearchOptions runs again, so that
  // this second call works from the user's options and not from those of the anchor search.
  if (shared.options) *shared.options = keptOptions;
  if (shared.ex) *shared.ex = keptEx;
  if (keptWide && shared.searchW) memcpy(shared.searchW, keptWide, SEARCH_SHARED_UNITS * 2);
  if (keptText) SetSearchText(st, keptText, static_cast<int>(keptLength));
  TW_FREE(keptWide);
  TW_FREE(keptText);
  LoadSearchOptions(st);
  env.FoundFix = keptFoundFix;
  settings.foundFix = keptSettingsFix;
  env.SelectFound = keptSelectFound;
  env.NotFoundPrompt = keptPrompt;
  settings.notFoundPrompt = keptSettingsPrompt;
  TextView* v = &instance->caret;
  // The caret is placed where it already stands, this time with PLACE_SCROLL. This is done whether
  // or not the anchor was found, and 1 is returned in both cases.
  MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
  return 1;
}

int GoToLinksSection(EditorInstance* instance) {
  // Running and recording macros are both left out, so a macro's move to the end of the file is
  // not stopped at the links line.
  if (MacroRunsHere(instance) || !IsWebPageDocument(instance) || !instance->config.live.fields.env.TwnetexDetail[8])
    return 0;
  if (instance->macroRunState && instance->macroRunState->recording) return 0;
  CText* text = &instance->doc.text;
  const TextPageStore* store = text->store;
  if (!store || !text->rows) return 0;
  TextView* v = &instance->caret;
  // Runs upward, so the last "[links]" line of the page wins over an earlier one. The decrement
  // follows the comparison: with lastRow 50 and the caret on row 10, rows 49 down to 11 are looked
  // at, which keeps the caret's own row out.
  for (uint32_t row = store->lastRow; row-- > v->nRow + 1;) {
    if (!IsLineStartRow(text, row)) continue;
    const uint32_t length = RowLength(&store->rows[row]);
    // The row must be the whole logical line: it starts one, is exactly 7 bytes long and carries
    // ROW_LINE_END. Without the flag test, the first row of a longer wrapped line could match.
    if (length == 7 && memcmp(RowBytes(store, row), "[links]", 7) == 0 && (store->rows[row].flags & ROW_LINE_END)) {
      MoveCaretTo(v, row, 0, PLACE_SCROLL);
      return 1;
    }
  }
  return 0;
}

bool StatusBarHeldByWebPage(const EditorInstance* instance) {
  return instance->config.live.fields.env.UseTwnetex && IsWebPageDocument(instance);
}

// --- the network commands -------------------------------------------------------------

namespace {

// Takes ftp as well, unlike IsHttpName, which decides whether a document can be reloaded as a page
// or as its source. The comparison ignores case.
bool IsWebAddress(const char* name) {
  return _strnicmp(name, "http://", 7) == 0 || _strnicmp(name, "https://", 8) == 0 || _strnicmp(name, "ftp://", 6) == 0;
}

// The address typed into the add-in's bar, opened here (an ftp address is left to the
// add-in's own view). A failed open keeps the document's name.
void OpenFromAddressBar(EditorInstance* instance) {
  NetExClient* client = instance->web.netEx;
  char address[NETEX_ADDRESS_BYTES + 2] = "";
  if (!client || !NetExGetToolbarAddress(client, address, sizeof address)) return;
  if (strlen(address) >= 1040 || !address[0] || strcmp(address, "http://") == 0) return;
  const char* target = address;
  if (_strnicmp(target, "file:", 5) == 0) target += strncmp(target + 5, "//", 2) == 0 ? 7 : 5;
  // Saved before the load, while the caret and the rows still belong to the page of the current
  // entry.
  if (PageHistory* list = instance->web.history) SavePagePosition(list);
  if (_strnicmp(target, "ftp:", 4) == 0) {
    // Nothing is opened for ftp here; this call sets the bar back to the document's own address.
    NavigateNetExplorer(instance);
    return;
  }
  if (instance->program->openWebPage(instance, target, 2)) NavigateNetExplorer(instance);
}

void ToggleAddressBar(EditorInstance* instance) {
  NetExClient* client = instance->web.netEx;
  if (client && client->topBar) {
    ShowWindow(client->topBar, IsWindowVisible(client->topBar) ? SW_HIDE : SW_SHOWNA);
  } else {
    StartNetExplorerAddin(instance);
    NavigateNetExplorer(instance);
  }
  // PlaceNetExBars reserves room according to whether the bar is visible, so the frame is laid out
  // after both branches, once the visibility is settled.
  if (instance->hwndFrame) SendMessageW(instance->hwndFrame, WMX_NETEX_LAYOUT, 0, 0);
}

void SaveLinkAtCursor(EditorInstance* instance) {
  char link[4100] = "";
  int isMail = 0, isFile = 0;
  const bool found = FindLinkAtCursor(instance, 0, instance->caret.nRow, instance->caret.nCol, link, sizeof link, &isMail,
                                      &isFile, 0) == 1;
  // A client of its own, made for this one call, so the command does not depend on the window
  // having its add-in bar. InitNetExClient has to come first, because FreeNetExClient runs even
  // when the client was never created.
  NetExClient client;
  InitNetExClient(&client);
  char answer[260] = "";
  bool saved = false;
  if (found && CreateNetExClient(&client, 0)) {
    NetExArg args[2] = {NetExNumberArg(reinterpret_cast<intptr_t>(instance->hwndFrame)), NetExTextArg(link)};
    saved = NetExCallText(&client, "SaveLink", DISPATCH_METHOD, args, 2, answer, sizeof answer) != 0;
  }
  FreeNetExClient(&client);
  if (!saved) ShowMessageEx(instance, "Need twnetex.dll V2.07", nullptr, MB_ICONERROR);
}

// --- leaving and entering web-browse mode ---------------------------------------------
// (Back and Next end in the same reload of the page.)

bool IsHttpName(const char* name) { return _strnicmp(name, "http://", 7) == 0 || _strnicmp(name, "https://", 8) == 0; }

bool IsEmptyNewDocument(EditorInstance* instance) {
  return !instance->edit.docPath[0] && !instance->edit.modified && IsDocumentEmpty(instance);
}

// The page opened again under its own name in another form (urlOption: 0 a file, 1 the
// page's source, 2 the page shown as a page). The add-in's bars outlive the cleared
// window; the history records nothing while the page it holds is loaded again.
int ReloadPage(EditorInstance* instance, int urlOption) {
  const ProgramHost* program = instance->program;
  // A local copy, because the view is cleared before the page is opened again; the name is written
  // back afterwards for openNamedFile to work with.
  char name[sizeof instance->edit.docPath];
  lstrcpynA(name, instance->edit.docPath, sizeof name);
  PageHistory* list = instance->web.history;
  if (list) list->busy = 1;
  NetExClient* kept = instance->web.netEx;
  instance->web.netEx = nullptr;
  program->clearDocumentView(instance, 0);
  instance->web.netEx = kept;
  lstrcpynA(instance->edit.docPath, name, sizeof instance->edit.docPath);
  // The request is set after the clearing and directly before the open. Starting from a blank
  // OpenRequest keeps settings of an earlier open out of this one.
  instance->document.request = OpenRequest{};
  instance->document.request.webMode = static_cast<uint8_t>(urlOption);
  const int opened = program->openNamedFile(instance, 0, 0);
  if (list) list->busy = 0;
  // A failed load leaves an empty, cleared window. The function still returns 1, so its callers
  // cannot tell success from failure by the result.
  if (opened != 1) program->clearDocumentView(instance, 0);
  else NavigateNetExplorer(instance);
  return 1;
}

// The empty page "http://" of a new window: read-only, under the web-browse configuration,
// its name in the add-in's address bar.
void ShowEmptyPage(EditorInstance* instance) {
  if (!(instance->config.live.fields.env.TwnetexDetailKept & 0x40000)) StartNetExplorerAddin(instance);
  instance->edit.docKind = 4;
  instance->web.view = 1;
  instance->edit.readOnly = 1;
  lstrcpynA(instance->edit.docPath, "http://", sizeof instance->edit.docPath);
  NavigateNetExplorer(instance);
  ReapplyFileTypeConfig(instance);
  instance->program->updateWindowTitle(instance);
}

// Source: the page's text as it came, or, for the empty "http://" page, an empty new
// document again.
int LeaveWebBrowse(EditorInstance* instance) {
  if (instance->edit.docKind != 4) return 0;
  // Only the untouched empty page takes this branch. It has no source to load, so the window
  // becomes an untitled document and the add-in's bar is released.
  if (instance->web.view && strcmp(instance->edit.docPath, "http://") == 0 && IsDocumentEmpty(instance)) {
    instance->web.view = 0;
    instance->edit.readOnly = 0;
    instance->program->clearDocumentView(instance, 0);
    instance->edit.docPath[0] = 0;
    instance->edit.docKind = 1;
    instance->document.request = OpenRequest{};
    ReleaseNetExAddin(instance, 1);
    // The focus may have been in the add-in's bar, where NewWebBrowse puts it, and that bar is
    // gone now.
    if (instance->hwndClient) SetFocus(instance->hwndClient);
    ReapplyFileTypeConfig(instance);
    instance->program->updateWindowTitle(instance);
    return 1;
  }
  if (!instance->web.view) return 0;
  instance->web.view = 0;
  // An http or https page is fetched again as its source (1), while a local page is opened as an
  // ordinary file (0).
  return ReloadPage(instance, IsHttpName(instance->edit.docPath) ? 1 : 0);
}

// Web browse mode: an address or a local page shown as a page (after the save question);
// an empty new document becomes the empty page.
int EnterWebBrowse(EditorInstance* instance) {
  if (IsEmptyNewDocument(instance)) {
    ShowEmptyPage(instance);
    return 0;
  }
  const char* name = instance->edit.docPath;
  const char* dot = strrchr(name, '.');
  // The dot counts only if no path separator follows it. For "C:\my.site\readme" the last dot
  // starts ".site\readme", which is a folder's name and no extension.
  const bool page = IsHttpName(name) || (dot && !strpbrk(dot, "\\/") && IsWebPageExtension(dot));
  // The save question comes last in the chain, so the user is asked only when the document can be
  // shown as a page and is not shown as one yet.
  if (!page || instance->web.view || !instance->program->queryCloseDocument(instance, 0, 0)) return 0;
  instance->web.view = 1;
  return ReloadPage(instance, 2);
}

// New web browse mode: the empty page here when the window holds nothing, else a new
// editor started in web-browse mode. Without the add-in's browsing views nothing is done
// (the address dialog they would fall back to is not part of this edition).
// The options a new editor beside this window starts with: the tab start and this
// window's place (with its tab group).
void NewEditorOptions(EditorInstance* instance, char* line, int size) {
  line[0] = 0;
  AppendTabStartOption(line, size, instance->fResident, 0, 0);
  RECT r;
  if (instance->hwndFrame && GetWindowRect(instance->hwndFrame, &r)) {
    if (instance->nTabGroup >= 0) AppendPositionGroupOption(line, size, r.left, r.top, instance->nTabGroup);
    else AppendPositionOption(line, size, r.left, r.top);
  }
}

int NewWebBrowse(EditorInstance* instance) {
  NetExClient probe;
  InitNetExClient(&probe);
  // A throwaway client answers whether the add-in has its own browsing view (bit 0 of the
  // capability), before the window is changed or another editor is started.
  const bool browsing = CreateNetExClient(&probe, 0) && (NetExCapability(&probe) & 1);
  FreeNetExClient(&probe);
  // An add-in without its own view, or one the user keeps out of this window: the page
  // is opened through the add-in's address dialog instead.
  if (!browsing || (instance->config.live.fields.env.TwnetexDetailKept & 0x40000))
    return OpenWindowNetworkAddress(instance, 0);
  if (!IsEmptyNewDocument(instance)) {
    char line[160];
    NewEditorOptions(instance, line, sizeof line);
    lstrcatA(line, "/wb ");
    StartOwnProgram(instance, line);
    return 1;
  }
  // Started before ShowEmptyPage, so that without a bar the function returns with the window still
  // an empty new document. The second start inside ShowEmptyPage then finds the bar and changes
  // nothing.
  StartNetExplorerAddin(instance);
  if (!instance->web.netEx || !instance->web.netEx->topBar) return 0;
  ShowEmptyPage(instance);
  SetFocus(instance->web.netEx->topToolbar ? instance->web.netEx->topToolbar : instance->web.netEx->topBar);
  return 1;
}

// FTP Save as: the add-in's save dialog writes a copy of the document to a server; an
// ftp address it answers with becomes the document's name, the document saved there.
int FtpSaveAs(EditorInstance* instance) {
  NetExClient client;
  InitNetExClient(&client);
  if (!CreateNetExClient(&client, 0)) {
    FreeNetExClient(&client);
    return 0;
  }
  char copy[MAX_PATH] = "";
  char answer[sizeof instance->edit.docPath] = "";
  if (instance->program->writeDocumentCopy(instance, copy)) {
    NetExArg args[3] = {NetExNumberArg(reinterpret_cast<intptr_t>(instance->hwndFrame)),
                        NetExTextArg(instance->edit.docPath), NetExTextArg(copy)};
    NetExCallText(&client, "SaveDialog", DISPATCH_METHOD, args, 3, answer, sizeof answer);
    // The copy only serves the dialog call and is deleted whatever the add-in answered.
    DeleteFileA(copy);
  }
  FreeNetExClient(&client);
  // The answer starts out empty, so when no copy could be written the document keeps its name and
  // its modified state. The return value is 1 in that case too.
  if (answer[0] == 'f' || answer[0] == 'F') {
    lstrcpynA(instance->edit.docPath, answer, sizeof instance->edit.docPath);
    instance->edit.docKind = 4;
    // A web document (kind 4) that is not shown as a page: LeaveWebBrowse has nothing to leave,
    // and EnterWebBrowse does not take an ftp name for a page by its prefix.
    instance->web.view = 0;
    instance->document.autoSaveRequest = 0;
    if (instance->config.live.fields.env.ClrUpdMark) ClearChangedLineMarks(&instance->editing);
    SetWindowModified(instance, 0);
    ReapplyFileTypeConfig(instance);
    instance->program->updateWindowTitle(instance);
  }
  return 1;
}

// Open by browser: the link under the cursor through the shell.
void OpenLinkByShell(EditorInstance* instance) {
  char link[4100] = "";
  int isMail = 0, isFile = 0;
  if (!instance->web.netEx ||
      FindLinkAtCursor(instance, 0, instance->caret.nRow, instance->caret.nCol, link, sizeof link, &isMail, &isFile, 0) != 1)
    return;
  ShellExecuteText(instance->hwndFrame, nullptr, link, nullptr, nullptr, SW_SHOWNORMAL);
}

// Open source of this page: a new editor with the page as its source.
int OpenPageSource(EditorInstance* instance) {
  if (instance->edit.docKind != 4 || !instance->web.view) return 0;
  // The options go to the new editor as they stand: the open routine would take a text
  // that begins with "/" for a file's name.
  char line[sizeof instance->edit.docPath + 200];
  NewEditorOptions(instance, line, sizeof line);
  const size_t n = strlen(line);
  // The options written before have no fixed length, so the rest is appended at n and bounded by
  // the room that remains. The buffer is sized for a full docPath plus 200 bytes of options.
  snprintf(line + n, sizeof line - n, "/m5 /ws %s", instance->edit.docPath);
  StartOwnProgram(instance, line);
  return 1;
}

}  // namespace

// Works in two steps, the client and then its bar, and each is made only when missing, so repeated
// calls do no harm. A window may keep a client without a bar; the next call then tries the bar
// again.
void StartNetExplorerAddin(EditorInstance* instance) {
  if (!instance->config.live.fields.env.UseTwnetex) return;
  NetExClient* client = instance->web.netEx;
  if (!client) {
    client = static_cast<NetExClient*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(NetExClient)));
    if (!client) return;
    InitNetExClient(client);
    // A client without bit 0 is not kept. What it holds is released first and its memory
    // afterwards, and web.netEx stays null.
    if (!CreateNetExClient(client, 0) || !(NetExCapability(client) & 1)) {
      FreeNetExClient(client);
      TW_FREE(client);
      return;
    }
    instance->web.netEx = client;
  }
  if (client->topBar || !instance->hwndFrame) return;
  // The text window takes no input while the add-in builds its bar inside the frame.
  if (instance->hwndClient) EnableWindow(instance->hwndClient, FALSE);
  CreateAddinToolbar(client, instance->hwndFrame);
  if (instance->hwndClient) EnableWindow(instance->hwndClient, TRUE);
}

void NavigateNetExplorer(EditorInstance* instance) {
  NetExClient* client = instance->web.netEx;
  if (!client) return;
  const char* name = instance->edit.docPath;
  char address[1040] = "";
  const char* slash = strrchr(name, '\\');
  if (!name[0] || IsWebAddress(name) || !slash) {
    snprintf(address, sizeof address, "%s", name);
  } else {
    // The folder keeps its backslashes; nothing is escaped.
    snprintf(address, sizeof address, "file://%s", name);
  }
  NetExSetToolbarAddress(client, address);
}

int ReleaseNetExAddin(EditorInstance* instance, int relayout) {
  NetExClient* client = instance->web.netEx;
  if (!client) return 0;
  DestroyNetExBars(client);
  // The reserved room is cleared before the relayout, so that the text window can take over the
  // space of the destroyed bar.
  instance->dock.fixed.webViewHeight = instance->dock.fixed.webViewWidth = 0;
  if (relayout) RelayoutClient(instance, 0);
  FreeNetExClient(client);
  instance->web.netEx = static_cast<NetExClient*>(TW_FREE(client));
  return 1;
}

int NetExViewTakesKey(EditorInstance* instance, unsigned key) {
  NetExClient* client = instance->web.netEx;
  if (!client || !client->topBar || !IsWindowVisible(client->topBar) || !instance->edit.readOnly) return 0;
  // The modifiers are packed into bits: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3. The high
  // bit of GetKeyState tells that the key is down.
  const int state = ((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
                    ((GetKeyState(VK_MENU) & 0x8000) ? 4 : 0);
  return NetExToolbarKeyEvent(client, static_cast<int>(key), state);
}

void PlaceNetExBars(EditorInstance* instance) {
  NetExClient* client = instance->web.netEx;
  if (!client) return;
  const bool shown = client->topBar && IsWindowVisible(client->topBar);
  // The bar sits directly below the toolbar, so toolbarHeight must already be set when this runs.
  // A hidden bar is not moved and gets no room.
  if (shown) MoveAddinToolbar(client, 0, instance->dock.fixed.toolbarHeight);
  instance->dock.fixed.webViewHeight = shown ? client->topHeight : 0;
}

int NetExUsable(EditorInstance* instance) {
  // The option is tested first, so with "UseTwnetex" off the add-in is not probed at all.
  return instance->config.live.fields.env.UseTwnetex && CheckNetExAvailable(instance) &&
                 IsNetworkAddinAvailable(instance)
             ? 1
             : 0;
}

int NetworkCommand(EditorInstance* instance, uint16_t command) {
  // Every one of them goes through the add-in, which is not here when it cannot be made.
  if (!NetExUsable(instance)) {
    ShowMessageEx(instance, "Can not use this command, unless it installs Skyvane Explorer and confirms.", nullptr,
                  MB_ICONERROR);
    instance->macroRun.lastResult = 0;
    return 0;
  }
  PageHistory* list = instance->web.history;
  switch (command) {
    case CMD_WEB_BACK:
    case CMD_WEB_NEXT: {
      if (instance->edit.docKind != 4 || !list || !list->count) break;
      // Has to precede the step, because SavePagePosition writes into the current entry and
      // GoBackPage or GoForwardPage changes which one that is.
      SavePagePosition(list);
      const int before = list->current;
      const PageHistoryEntry* entry = command == CMD_WEB_BACK ? GoBackPage(list) : GoForwardPage(list);
      // At either end of the list current does not change: Back with current 0 stays at 0, and the
      // command ends with result 0 instead of loading the same page again.
      if (!entry || list->current == before || !entry->address) break;
      // The neighbouring entry can name the page already shown. Then only the caret moves to the
      // place kept there, and nothing is loaded.
      if (lstrcmpiA(entry->address, instance->edit.docPath) == 0) {
        TextView* v = &instance->caret;
        uint32_t line = static_cast<uint32_t>(entry->caretLine), offset = static_cast<uint32_t>(entry->caretOffset);
        LineColToRowCol(v, &line, &offset);
        MoveCaretTo(v, line, static_cast<int32_t>(offset), PLACE_JUMP);
        return 1;
      }
      // While busy is set PushPage returns before it frees or adds anything. The entries after the
      // current one survive for Next, and entry->address stays valid for the whole load.
      list->busy = 1;
      const int loaded = instance->program->openWebPage(instance, entry->address, 2);
      list->busy = 0;
      if (loaded) NavigateNetExplorer(instance);
      return loaded;
    }
    case CMD_WEB_ADDRESS_BAR:
      OpenFromAddressBar(instance);
      return 0;
    case CMD_WEB_TOOLBAR:
      ToggleAddressBar(instance);
      return 1;
    case CMD_WEB_SAVE_AS_LINK:
      SaveLinkAtCursor(instance);
      return 0;
    case CMD_WEB_SOURCE:
      return LeaveWebBrowse(instance);
    case CMD_WEB_BROWSE_MODE:
      return EnterWebBrowse(instance);
    case CMD_WEB_SWITCH_SOURCE:
      return instance->web.view ? LeaveWebBrowse(instance) : EnterWebBrowse(instance);
    case CMD_WEB_OPEN_BY_BROWSER:
      OpenLinkByShell(instance);
      return 0;
    case CMD_WEB_OPEN_PAGE_SOURCE:
      return OpenPageSource(instance);
    case CMD_WEB_NEW:
      return NewWebBrowse(instance);
    case CMD_FTP_SAVE_AS:
      return FtpSaveAs(instance);
    case CMD_FTP_OPEN:
      return OpenWindowNetworkAddress(instance, 1);
    case CMD_WEB_DETAIL:
    case CMD_NETWORK_SETTINGS:
      return instance->program->runSettingsFilesCommand(instance, command);
    default:
      break;
  }
  // The rest drive the add-in's own views and dialogs.
  instance->macroRun.lastResult = 0;
  return 0;
}
