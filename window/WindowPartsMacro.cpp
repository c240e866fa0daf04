#include "window/WindowParts.h"
#include "bars/StatusBar.h"
#include "completion/Completion.h"
#include "window/WindowParts_int.h"
#include "window/WindowMacro.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "window/WindowProcs.h"
#include "shell/EditorProcesses.h"
#include "shell/SenderCheck.h"
#include "shell/WindowWrappers.h"
#include "config/SettingsAccessors.h"
#include "macro/MacroHandOver.h"
#include "draw/TextRenderer.h"
#include "platform/CheckedAlloc.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"
#include "search/ReplaceAll.h"
#include "search/SearchCommands.h"
#include "search/SearchState.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/Rows.h"
#include "draw/FontSet.h"
#include "window/DispatchSelection.h"
#include "text/TextStore.h"
#include "compare/FileCompare.h"
#include "window/FilterCommands.h"
#include "bars/SplitWindow.h"
#include "bars/Toolbar.h"
#include "window/Folding.h"
#include "compare/WindowPick.h"
#include "macro/MacroHost.h"
#include "macro/MacroHelpers.h"
#include "config/AutocompBlock.h"
#include "shell/RecentFiles.h"
#include "search/SearchHost.h"
#include "platform/InternalText.h"

namespace {

EditorInstance* Instance(MacroHost* host) { return static_cast<EditorInstance*>(host->context); }

// Characters from a place before the caret to the caret along its line (the place on a row
// the line continues from counts the rows between); 0 for a place after the caret.
int64_t ColumnsBackTo(EditorInstance* instance, uint32_t row, int32_t column) {
  const uint32_t caretRow = instance->caret.nRow;
  int64_t n = instance->caret.nCol - static_cast<int64_t>(column);
  TextPageStore* store = instance->doc.text.store;
  for (uint32_t r = row; r < caretRow; ++r) {
    if (!store || r > store->lastRow) return 0;
    n += RowLength(&store->rows[r]);
  }
  return row > caretRow || n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : n;
}

// The autocomplete statement: its options and flags stand for the completion settings for
// this call only, its word (code page 932) for the word before the caret. The answer holds
// the columns back from the caret to where the typed part began (low 16 bits) and to where
// the chosen item ended (high 16 bits) when an item went in, else 0.
int64_t MacroComplete(EditorInstance* instance, const MacroActionArgs* args) {
  CompletionContext* c = &instance->completion;
  uint8_t* settings = instance->config.live.fields.config.AutocompConfig;
  uint8_t kept[AUTOCOMP_BLOCK_BYTES];
  memcpy(kept, settings, AUTOCOMP_BLOCK_BYTES);
  if (args->n[2] > 0) UnpackCompletionOptions(settings, static_cast<uint32_t>(args->n[2]));
  if (args->n[3] >= 0) UnpackCompletionFlags(settings, static_cast<uint32_t>(args->n[3]));
  char word[kCompletionMaxWordChars * 4 + 1] = "";
  if (args->s[0] && args->s[0][0]) {
    WCHAR wide[521];
    if (!MultiByteToWideChar(932, 0, args->s[0], -1, wide, 521)) wide[0] = 0;
    WideToInternalN(word, wide, sizeof word);
  }
  c->givenWord = word[0] ? word : nullptr;
  c->macroAllowed = 1;
  const uint32_t inserts = c->inserts;
  CompletionOnCommand(c, static_cast<uint16_t>(args->n[0]), 1, static_cast<int>(args->n[1]));
  c->givenWord = nullptr;
  // A negative mode waits while the list is up: the user's keys work it.
  if (args->n[4]) RunCompletionKeyLoop(instance);
  c->macroAllowed = 0;
  memcpy(settings, kept, AUTOCOMP_BLOCK_BYTES);
  if (c->inserts == inserts) return 0;
  return ColumnsBackTo(instance, c->wordStartRow, c->wordStartColumn) |
         ColumnsBackTo(instance, c->insertEndRow, c->insertEndColumn) << 16;
}

// The caption is always the editor's title, which is also the window's default.
int Box(MacroHost* host, const char* text, const char*, UINT flags) {
  return ShowMessageEx(Instance(host), text, nullptr, flags);
}

void FileError(MacroHost* host, const char* path, DWORD code) { ShowFileError(Instance(host), path, code, 0); }

void Beep(MacroHost* host) { ErrorBeep(Instance(host)); }

int Overwrite(MacroHost* host, int on) {
  EditorInstance* instance = Instance(host);
  int before = instance->nOverwriteMode != 0;
  instance->nOverwriteMode = on ? 1 : 0;
  return before;
}

TextPageStore* Store(EditorInstance* instance) {
  CText* text = instance->view.text;
  return text && text->store && text->store->rows ? text->store : nullptr;
}

// The last row carries the 5-byte end mark, which is no text of the document.
constexpr uint32_t kEndMarkBytes = 5;

int Row(MacroHost* host, uint32_t r, MacroRow* out) {
  TextPageStore* s = Store(Instance(host));
  if (!s || r > s->lastRow || !EnsureLinePage(s, r)) return 0;
  uint32_t flags = s->rows[r].flags;
  uint32_t n = flags & ROW_LENGTH_MASK;
  bool last = r == s->lastRow;
  if (last) n = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
  out->text = RowBytes(s, r);
  out->length = static_cast<int32_t>(n);
  out->endsLine = (flags & ROW_LINE_END) != 0;
  out->last = last;
  out->changed = (flags & ROW_CHANGED) != 0;
  out->lineEnd = 0;
  if (last) {
    out->endsLine = 1;   // the document's end ends its last line, with no line end of its own
  } else if (out->endsLine) {
    bool cr = (flags & ROW_CR) != 0, lf = (flags & ROW_LF) != 0;
    out->lineEnd = cr && lf ? 1 : lf ? 2 : cr ? 3 : 0;
  }
  return 1;
}

// Only the row table is read: the flags are resident even for rows whose page is not.
int32_t LineCount(const TextPageStore* s) {
  int32_t lines = 1;
  for (uint32_t r = 0; r < s->lastRow; ++r) lines += (s->rows[r].flags & ROW_LINE_END) != 0;
  return lines;
}

void ViewState(MacroHost* host, MacroViewState* out) {
  EditorInstance* instance = Instance(host);
  memset(out, 0, sizeof *out);
  const TextView& caret = instance->caret;
  const EditPart& edit = instance->edit;
  out->caretRow = caret.nRow;
  out->caretColumn = caret.nCol;
  out->caretX = caret.nDispCol;
  out->lineNumber = caret.nLine > 0 ? caret.nLine : 1;
  out->topRow = instance->view.topRow;
  out->hasSelection = edit.selection != 0;
  out->boxSelection = edit.selection == 2;
  out->foundTopRow = caret.nFoundRow;
  out->foundTopColumn = static_cast<int32_t>(caret.nFoundCol);
  out->foundEndRow = caret.nFoundEndRow;
  out->foundEndColumn = static_cast<int32_t>(caret.nFoundEndCol);
  if (caret.text && caret.text->store && caret.text->store->rows) {
    TextView* v = &instance->caret;
    // The caret keeps its line number only while the line numbers count logical lines.
    out->lineNumber = static_cast<int32_t>(RowToLineNumber(caret.text, caret.nRow));
    out->caretLineColumn = CaretLineDisplayColumn(v);
    MacroRow row;
    out->emptyLineEnd = Row(host, caret.nRow, &row) && row.length == 0 && row.endsLine;
    uint32_t r0, r1;
    int32_t c0, c1;
    if (SelectionEnds(instance, &r0, &c0, &r1, &c1)) {
      out->selTopRow = r0, out->selTopColumn = c0, out->selEndRow = r1, out->selEndColumn = c1;
      const ViewSelectionExtent& x = instance->view.selection;
      out->selTopPixel = x.startX < x.endX ? x.startX : x.endX;
      out->selEndPixel = x.startX < x.endX ? x.endX : x.startX;
      out->selOpenRow = x.startRow < 0 ? 0 : static_cast<uint32_t>(x.startRow);
      out->selOpenColumn = x.startByte;
    } else {
      out->selTopRow = out->selEndRow = out->selOpenRow = caret.nRow;
      out->selTopColumn = out->selEndColumn = out->selOpenColumn = caret.nCol;
    }
    out->foldingActive = caret.text->foldActive != 0;
    out->completionOpen = CompletionListOpen(&instance->completion) ? 1 : 0;
    out->foldedAfterCaret = IsFoldedAt(instance, caret.nRow, 0) != 0;
    out->selecting = instance->editing.selectionInProgress;
    out->keyboardSelect = instance->input.keyboardSelection;
  }
  out->overwrite = instance->nOverwriteMode != 0;
  out->readOnly = edit.readOnly;
  out->modified = edit.modified;
  out->encoding = edit.encodeByte;
  out->bom = edit.bom;
  out->foldOptions = FoldingFlags(instance);
  out->splitMode = SplitMode(instance);
  out->scrollLinkPartner = ScrollLinkPartner(instance);
  out->comparePartner = ComparePartner(instance);
  out->splitState = SplitState(instance);
  const ViewGeometry& g = instance->view.geometry;
  out->visibleRows = g.visibleRows;
  out->visibleColumns = g.visibleColumns;
  out->rowHeight = g.visibleRows > 0 ? g.textAreaHeight / g.visibleRows : 0;
  if (const CFontSet* fonts = instance->view.fontSet) {
    out->charWidth = fonts->charWidth;
    out->rowHeight = fonts->rowPitch > 0 ? fonts->rowPitch : out->rowHeight;
    out->proportional = fonts->proportional != 0;
  }
  out->leftMargin = instance->view.leftMargin;
  out->topMargin = g.textAreaTop;
  if (instance->hwndClient && GetFocus() == instance->hwndClient && GetCaretPos(&out->caretScreen))
    ClientToScreen(instance->hwndClient, &out->caretScreen);
  if (const TextPageStore* s = Store(instance)) {
    out->rowCount = s->lastRow + 1;
    out->lineCount = LineCount(s);
  } else {
    out->rowCount = out->lineCount = 1;
  }
  FillMacroViewModes(instance, out);
}

// The text store's column conversions on the window's rows.
int32_t ConvertColumn(MacroHost* host, int kind, uint32_t r, int32_t value) {
  EditorInstance* instance = Instance(host);
  TextView* v = &instance->caret;
  TextPageStore* s = Store(instance);
  if (!s || !v->text) return value;
  if (r > s->lastRow) r = s->lastRow;
  switch (kind) {
    case MACRO_COL_BYTE_TO_DISPLAY: return ByteToDisplayColumn(v->text, r, value < 0 ? 0 : value);
    case MACRO_COL_DISPLAY_TO_BYTE: return DisplayColumnToByte(v->text, r, value < 0 ? 0 : value);
    case MACRO_COL_PIXEL_TO_BYTE: return PixelToColumn(v->text, r, value);
    case MACRO_COL_LINE_COLUMN: return static_cast<int32_t>(RowColToLineDisplayColumn(v, r, value < 0 ? 0 : value));
    case MACRO_COL_ROW_TO_LINE: {
      uint32_t row = r, column = 0;
      RowColToLineCol(v, &row, &column);
      return static_cast<int32_t>(row);
    }
    default: return value;
  }
}

// A display column within a 1-based logical line: the row of the line it falls on (a
// wrapped line goes on over several rows) and the byte column there.
void LineColumnToRow(MacroHost* host, int32_t line, int32_t column, uint32_t* r, int32_t* byteColumn) {
  EditorInstance* instance = Instance(host);
  TextView* v = &instance->caret;
  TextPageStore* s = Store(instance);
  *r = 0;
  *byteColumn = 0;
  if (!s || !v->text) return;
  int beyond = 0;
  uint32_t row = LineToRow(v, line < 1 ? 1u : static_cast<uint32_t>(line), 1, &beyond);
  if (beyond) {
    *r = row;
    return;
  }
  int32_t left = column < 0 ? 0 : column;
  for (;;) {
    MacroRow part;
    if (!Row(host, row, &part)) break;
    const int32_t width = ByteToDisplayColumnEx(v->text, row, part.length, 0);
    if (left < width || part.endsLine || row >= s->lastRow) {
      *r = row;
      *byteColumn = DisplayColumnToByte(v->text, row, left + WrapIndentColumns(v->text, row));
      if (*byteColumn > part.length) *byteColumn = part.length;
      return;
    }
    left -= width;
    ++row;
  }
}

// This window answers from its own record; another window is asked for its folder and
// title.
// What the message checks of a run let through goes on as the main loop hands it on.
void DispatchMacroMessage(MacroHost* host, MSG* message) {
  TranslateMessage(message);
  DispatchEditorMessage(Instance(host), message);
}

int WindowFileName(MacroHost* host, HWND window, char* out, int outBytes) {
  EditorInstance* instance = Instance(host);
  if (outBytes <= 0) return 0;
  out[0] = 0;
  if (window == instance->hwndFrame) {
    lstrcpynA(out, instance->edit.docPath, outBytes);
    return out[0] != 0;
  }
  char full[260];
  QueryEditorFilePath(instance, full, window);
  lstrcpynA(out, full, outBytes);
  return out[0] != 0;
}

int64_t Action(MacroHost* host, int action, MacroActionArgs* args) {
  EditorInstance* instance = Instance(host);
  TextView* caret = &instance->caret;
  switch (action) {
    case MACRO_ACT_MOVE_CARET:
      if (!caret->text) return 0;
      JumpCaretTo(caret, static_cast<uint32_t>(args->n[0]), static_cast<int32_t>(args->n[1]));
      return 1;
    case MACRO_ACT_CANCEL_SELECTION:
      if (!instance->edit.selection) return 0;
      if (instance->caretHost.cancelSelection) instance->caretHost.cancelSelection(&instance->caretHost, 1);
      else instance->edit.selection = 0;
      return 1;
    case MACRO_ACT_TITLE:
      // The frame's title: the macro's own text while it runs (and after it, once kept),
      // the document's again after. The status bar's message part shows the macro's text
      // until the next message takes its place; removing it empties the part.
      if (args->n[0] == 1) {
        if (args->n[1] == 0 || args->n[1] == 1) SetStatusText(instance, args->n[1] == 0 && args->s[0] ? args->s[0] : "", 0);
        return 1;
      }
      if (args->n[0] == 2 || args->n[0] == 3) {
        const int i = static_cast<int>(args->n[0]) - 2;
        if (args->n[1] == 0 && args->s[0]) {
          lstrcpynA(instance->macroRun.placeText[i], args->s[0], sizeof instance->macroRun.placeText[i]);
          instance->macroRun.placeKept[i] = 0;
        } else if (args->n[1] == 1) {
          instance->macroRun.placeText[i][0] = 0;
        } else if (args->n[1] == 2 && instance->macroRun.placeText[i][0]) {
          instance->macroRun.placeKept[i] = 1;
        }
        ShowMacroPlaceText(instance, i);
        return 1;
      }
      if (args->n[0] != 0 || !instance->hwndFrame) return 0;
      if (args->n[1] == 0 && args->s[0]) {
        instance->macroRun.titleShown = 1;
        WIDETEXT w;
        SetWindowTextW(instance->hwndFrame, WideTextOf(&w, args->s[0]));
      } else if (args->n[1] == 1) {
        instance->macroRun.titleShown = 0;
        instance->program->updateWindowTitle(instance);
      } else if (args->n[1] == 2 && instance->macroRun.titleShown) {
        instance->macroRun.titleShown = 2;
      }
      return 1;
    case MACRO_ACT_SPLIT:
      SplitStatement(instance, static_cast<int>(args->n[0]));
      return 1;
    case MACRO_ACT_AFTER_DLL_CALL: {
      // A library that drew with GDI suspends the renderer by 4096 at a time; what it left
      // of that comes off, and the renderer is resumed as after any suspension.
      ViewDrawState* view = &instance->view;
      if (view->rendererSuspend <= 4095) return 0;
      view->rendererSuspend -= 4095;
      ResumeTextRenderer(view);
      return 1;
    }
    case MACRO_ACT_COMPLETE:
      return MacroComplete(instance, args);
    case MACRO_ACT_COMPLETION_ITEM:
      return args->out && GetCompletionItemText(&instance->completion, static_cast<int>(args->n[0]), args->out,
                                                args->outBytes);
    default: {
      // The edits first, then the window's other parts, then the program's routines;
      // the completion's routines answer 0 until the window has a completion list.
      bool handled;
      int64_t answer = MacroEditAction(instance, action, args, &handled);
      if (!handled) answer = MacroWindowAction(instance, action, args, &handled);
      return handled ? answer : 0;
    }
  }
}

// A search statement: the statement has put its strings and options into the shared
// search fields; the window's search runs on them. Its result word is what the macro reads.
void RunSearch(MacroHost* host, const MacroSearchRequest* request) {
  EditorInstance* instance = Instance(host);
  SEARCH_STATE* search = WindowSearch(instance);
  if (!search) {
    *host->result = 0;
    return;
  }
  SEARCH_EX_BLOCK* ex = search->host->shared.ex;
  const uint8_t loop = ex ? ex->loop : 0;
  if (ex && !request->fromCurrent) ex->loop = request->wrap;
  search->result = 1;
  int found = 1;
  switch (request->kind) {
    case MACRO_SEARCH_FORWARD: found = SearchDownCommand(search, 0); break;
    case MACRO_SEARCH_BACKWARD: found = SearchUpCommand(search, 0); break;
    case MACRO_SEARCH_REPLACE_ALL:
    case MACRO_SEARCH_REPLACE_ALL_FAST:
      found = ReplaceAllCommand(search, request->kind == MACRO_SEARCH_REPLACE_ALL_FAST, 0, 0) > 0;
      break;
    default:
      LoadSearchOptions(search);
      if (search->replaceMode) ReplaceDialogCommand(search, 1);
      else FindDialogCommand(search, 0, 1, 0);
      break;
  }
  if (ex) ex->loop = loop;
  *host->result = found && search->result ? 1 : 0;
}

// Toolbar states a run held back while it drew nothing are brought up to date.
// A macro that edited in a TSV/CSV auto-width layout left the full computation to its end.
void RunEnded(MacroHost* host, int, int) {
  EditorInstance* instance = Instance(host);
  FlushToolbarPending(instance);
  EditState* e = &instance->editing;
  if (e->relayoutAfterMacro && e->text) {
    SyncEditState(instance);
    RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
    FinishEditRelayout(instance);
  }
}

// The event macro configured for a kind: bit 0 when event macros and this event's switch
// are on and a path is set, bit 1 when its compiled cache is to be made. The flags come
// from the cache in the shared block, so a change made in the settings of another editor
// counts here at once.
unsigned EventMacro(MacroHost* host, int kind, char* path359) {
  path359[0] = 0;
  if (kind < 1 || kind > 8) return 0;
  int argument = 0;
  uint32_t flags = GetEventMacro(&Instance(host)->config, kind, path359, &argument, 1);
  if (!(flags & 1) || !(flags & (1u << (2 + kind - 1))) || !path359[0]) return 0;
  return 1u | (flags & 2u);
}

// --- the file statements' opens --------------------------------------------------------------

// The statement's one-shot options become the document's open request, which the open
// routine reads and clears.
void TakeOpenOptions(EditorInstance* instance, const MacroOpenRequest* r) {
  OpenRequest* request = &instance->document.request;
  memset(request, 0, sizeof *request);
  request->encoding = r->encoding & 0x3F;
  request->readOnly = r->readOnly;
  if (r->option == 2) request->webMode = 2;
}

// loadfile and its kin: the save question is asked before the name is evaluated further.
int AskSaveModified(MacroHost* host) { return Instance(host)->program->queryCloseDocument(Instance(host), 0, 0) ? 1 : 0; }

// The macro's result word reads 0 when nothing was opened, unless the user stopped it.
void OpenFailed(MacroHost* host) {
  if (*host->result != -3) *host->result = 0;
}

// The file replaces this window's document (the save question was asked already). A name
// that starts with options goes through the open routine like a command line.
void OpenHere(MacroHost* host) {
  EditorInstance* instance = Instance(host);
  const MacroOpenRequest* r = host->openRequest;
  TakeOpenOptions(instance, r);
  int opened;
  if (r->path[0] == '/') {
    opened = instance->program->openCommandLine(instance, r->path, 0, 0, 0, 0) == 1;
  } else {
    char full[1040];
    if (!GetFullPathNameText(r->path, sizeof full, full, nullptr)) lstrcpynA(full, r->path, sizeof full);
    instance->program->freeStartDocument(instance);
    instance->program->clearDocumentView(instance, 0);
    lstrcpynA(instance->edit.docPath, full, sizeof instance->edit.docPath);
    const int result = instance->program->openNamedFile(instance, 0, 0);
    if (result == 2) instance->program->clearDocumentView(instance, 0);
    opened = result == 1;
  }
  memset(&instance->document.request, 0, sizeof instance->document.request);
  if (!opened) OpenFailed(host);
}

// openfile: this window takes the file when it holds nothing, the window that shows it
// comes forward, or a new editor opens it. A plain name is passed on quoted, so that a
// blank or an option-like name stays one name.
int OpenElsewhere(MacroHost* host, const char* name) {
  EditorInstance* instance = Instance(host);
  const MacroOpenRequest* r = host->openRequest;
  TakeOpenOptions(instance, r);
  const bool options = name[0] == '/';
  const size_t bytes = strlen(name) + 3;
  char* line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes)));
  int done = 0;
  if (line) {
    if (options) lstrcpynA(line, name, static_cast<int>(bytes));
    else snprintf(line, bytes, "\"%s\"", name);
    // The macro follows the file: to the window that shows it already, or to the new
    // editor, whose message loop it waits for.
    char full[1040] = "";
    HWND shown = nullptr;
    if (!options && !IsUrlName(name)) {
      if (!GetFullPathNameText(name, sizeof full, full, nullptr)) lstrcpynA(full, name, sizeof full);
      shown = instance->program->findWindowWithDocument(instance, full);
    }
    const bool following = *host->macroRunning != 0;
    if (following) PrepareNewWindowWait(host);
    done = instance->program->openCommandLine(instance, line, 1, r->newWindow, 0, options ? 0 : 1);
    TW_FREE(line);
    if (following) {
      const bool here = full[0] && _stricmp(instance->edit.docPath, full) == 0;
      if (!done || here || shown) CancelNewWindowWait();
      if (done && !here && shown) SetMacroFollowWindow(shown);
    }
  }
  memset(&instance->document.request, 0, sizeof instance->document.request);
  if (!done) OpenFailed(host);
  return done;
}

// The clipboard history statements: the resident process keeps one and is used.
int ClipboardHistoryOn(MacroHost* host) {
  const EnvFields& env = Instance(host)->config.live.fields.env;
  return env.Resident && env.ClipHistOn;
}

int SendToResident(MacroHost*, HWND resident, UINT message, WPARAM wParam, DWORD_PTR* answer) {
  return SendAsEditor(resident, message, wParam, 0, 10000, answer) != 0;
}

LRESULT SendToEditor(MacroHost*, HWND target, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                     DWORD_PTR* answer) {
  return SendAsEditor(target, message, wParam, lParam, timeoutMs, answer);
}

char* FilterMacroText(MacroHost* host, const char* library, const char* function, const char* parameter,
                      const char* text) {
  return FilterText(Instance(host), library, function, parameter, text);
}

}  // namespace

void FillMacroHost(EditorInstance* instance, MacroHost* host) {
  MacroRunState* run = &instance->macroRun;
  host->context = instance;
  host->frame = [](MacroHost* h) { return Instance(h)->hwndFrame; };
  host->topWindow = [](MacroHost* h) {
    EditorInstance* i = Instance(h);
    return i->hwndTop ? i->hwndTop : i->hwndFrame;
  };
  host->textWindow = [](MacroHost* h) { return Instance(h)->hwndClient; };
  host->helper = [](MacroHost* h) { return Instance(h)->shared.link.helper; };
  host->shared = [](MacroHost* h) { return Instance(h)->shared.link.view; };
  host->result = &run->lastResult;
  host->macroRunning = &run->running;
  host->errorsOff = &run->errorsOff;
  host->inCommand = &run->inCommand;
  host->messageShown = &run->boxShown;
  host->ddeBusy = &instance->client.ddeBusy;
  GetProgramFolder(host->programFolder);
  host->macroFolder = [](MacroHost* h, char* out260) { GetMacroPathSetting(&Instance(h)->config, out260, 260); };
  host->settingFolder = [](MacroHost*, char* out260) { ReadSettingPath(out260, 260); };
  // The text's code page is its font's, as the search and the lists take it.
  host->codePage = [](MacroHost* h) -> UINT { return Instance(h)->fontSet.codePage; };
  host->messageBox = Box;
  host->showFileError = FileError;
  host->beep = Beep;
  host->overwriteMode = Overwrite;
  host->viewState = ViewState;
  host->row = Row;
  host->convertColumn = ConvertColumn;
  host->lineColumnToRow = LineColumnToRow;
  host->editorAction = Action;
  host->settings = &instance->config;
  host->windowFileName = WindowFileName;
  host->runSearch = RunSearch;
  host->eventMacro = EventMacro;
  host->runState = WindowRunState(instance);
  host->runEnded = RunEnded;
  host->dispatchMessage = DispatchMacroMessage;
  if (!instance->macroOpenRequest)
    instance->macroOpenRequest =
        static_cast<MacroOpenRequest*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(MacroOpenRequest)));
  host->openRequest = instance->macroOpenRequest;
  host->askSaveModified = AskSaveModified;
  host->sendToEditor = SendToEditor;
  host->clipboardHistoryOn = ClipboardHistoryOn;
  host->sendToResident = SendToResident;
  host->openHere = OpenHere;
  host->openElsewhere = OpenElsewhere;
  host->runGrep = RunMacroGrep;
  host->filterText = FilterMacroText;
  FillMacroHostEditing(host);
  FillMacroHostHooks(host);
}
