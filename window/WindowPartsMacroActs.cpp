// The macro statements' window routines that are not edits: the modes, selections and
// panes the view-state record reads, and the actions answered by the window's own parts
// (configuration, tabs, outline, filters, titles, focus). What only the program has (the
// append save, desktops, bookmarks) goes on to ProgramHost::macroAction.
#include "window/WindowParts.h"
#include "window/WindowParts_int.h"

#include <imm.h>
#include <commctrl.h>
#include <stdint.h>
#include <string.h>

#include "bars/StatusBarText.h"
#include "shell/WindowWrappers.h"
#include "bars/Toolbar.h"
#include "config/CommandNumbers.h"
#include "config/ConfigChoice.h"
#include "config/DefaultConfigs.h"
#include "config/FileTypeConfig.h"
#include "config/SettingsAccessors.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "edit/InsertFile.h"
#include "files/EncodingOptions.h"
#include "platform/InternalText.h"
#include "bars/CharCount.h"
#include "lists/Marks.h"
#include "text/Rows.h"
#include "window/DispatchSelection.h"
#include "macro/MacroHost.h"
#include "platform/Messages.h"
#include "search/SearchHost.h"
#include "search/SearchState.h"
#include "search/TagJump.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "shell/TabGroups.h"
#include "shell/WindowDoc.h"
#include "shell/WindowQueries.h"
#include "text/Folds.h"
#include "text/TextStore.h"
#include "window/Dispatch.h"
#include "window/DispatchGeometry.h"
#include "window/DocumentConfig.h"
#include "window/FilterCommands.h"
#include "window/Folding.h"
#include "window/HistoryMenus.h"
#include "outline/OutlinePane.h"
#include "window/TabCommands.h"
#include "window/TabSwitch.h"
#include "window/ViewScrolling.h"
#include "window/WindowProcs.h"

namespace {

void CopyOut(const MacroActionArgs* args, const char* text) {
  if (args->out && args->outBytes > 0) lstrcpynA(args->out, text ? text : "", args->outBytes);
}

bool SharedTabModeOn(EditorInstance* instance) {
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  return view && view->tabMode != 0;
}

// The caret moved, or the view did: a headline step counts as done.
int64_t OutlineStep(EditorInstance* instance, bool next) {
  const TextView& caret = instance->caret;
  if (!caret.text) return 0;
  const uint32_t row = caret.nRow;
  const int32_t column = caret.nCol;
  GoHeadline(instance, next ? 0 : 1, 1);
  return caret.nRow != row || caret.nCol != column;
}

// configset: the named configuration is loaded into the live record and applied as the
// empty configuration string applies (fonts, wrap and colours made again); with the save
// flag the name is remembered for the document's file type too.
int64_t LoadConfig(EditorInstance* instance, const MacroActionArgs* args) {
  const char* name = args->s[0] ? args->s[0] : "";
  LoadFileTypeConfig(&instance->config, 0, name, 0, 0);
  lstrcpynA(instance->documentConfigName, name, sizeof instance->documentConfigName);
  if (args->n[0]) {
    // The binary and special documents keep their choice under their codes; a document
    // of a file type under its extension.
    WriteAssociation(&instance->config, 0, instance->edit.fileTypeExt, name);
    BroadcastToEditors(instance, WMX_CONFIG_CHANGED, 0);
  }
  instance->settingsDoor->applyViewConfig(instance, 1);
  return 1;
}

int64_t InsertFile(EditorInstance* instance, const MacroActionArgs* args) {
  EditState* e = EditingPart(instance);
  if (!e || !args->s[0] || !args->s[0][0]) {
    instance->macroRun.lastResult = 0;
    return 0;
  }
  // Outside direct mode a name that names no file may be one of the search folders'.
  char path[1040];
  lstrcpynA(path, args->s[0], sizeof path);
  if (args->n[1]) FindInMacroSearchPath(instance, path, sizeof path);
  const int done = InsertFileAtCaret(e, &instance->insertFileHost, path, static_cast<uint8_t>(args->n[0]));
  SyncSelectionShown(instance);
  FinishEditRelayout(instance);
  if (!done) instance->macroRun.lastResult = 0;
  return done;
}

int64_t CountText(EditorInstance* instance, int64_t flags) {
  TextStats stats = {};
  stats.instance = instance;
  stats.rules = CountRulesOf(instance);
  if (!CountTextStats(instance, &stats, (flags & 1) != 0, 0)) return -1;
  return SumTextStats(&stats);
}

// gettitle 1-4: the status bar's first part, the outline pane's title, the selected tab
// and the outline list's selected item; empty where the window shows no such thing.
void TitleText(EditorInstance* instance, int64_t kind, const MacroActionArgs* args) {
  WCHAR wide[2049] = L"";
  char text[4098] = "";
  OUTLINE_PANE* pane = instance->outlinePane;
  switch (kind) {
    case 1:
      // An owner-drawn part holds pieces, not text: it reads as empty.
      if (HWND status = instance->statusBar.status) {
        const LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, 0, 0);
        if (!(HIWORD(length) & SBT_OWNERDRAW) && LOWORD(length) < 2049)
          SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(wide));
      }
      break;
    case 2:
      if (pane && pane->window) GetWindowTextW(pane->window, wide, 2049);
      break;
    case 3:
      if (HWND tabs = instance->tabBar.control) {
        const LRESULT selected = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = wide;
        item.cchTextMax = 2049;
        if (selected < 0 || !SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item)))
          wide[0] = 0;
      }
      break;
    case 4:
      if (pane && pane->list) {
        const int selected = ClistSelectedIndex(&pane->clist, pane->list);
        if (selected >= 0) ClistItemText(&pane->clist, pane->list, selected, text, sizeof text);
      }
      break;
    default:
      break;
  }
  wide[2048] = 0;
  if (wide[0]) WideToInternalN(text, wide, sizeof text);
  CopyOut(args, text);
}

// The windows setfocus 2-5 names and getfocus tells apart: the outline pane's list, the
// toolbar's search box and the explorer and output pane hosts; null when the window does
// not show it. 0 names the focus as this window sees it (none while it is a tab behind
// another).
HWND FocusChild(EditorInstance* instance, int64_t n) {
  HWND child = nullptr;
  switch (n) {
    case 0: return GetFocusIfActiveTab(instance);
    case 2:
      if (instance->outlinePane) child = instance->outlinePane->list ? instance->outlinePane->list : instance->outlinePane->window;
      break;
    case 3: if (instance->toolbar) child = instance->toolbar->comboBox; break;
    case 4: child = instance->paneHosts[PANE_EXPLORER].window; break;
    case 5: child = instance->paneHosts[PANE_OUTPUT].window; break;
    default: break;
  }
  return child && IsWindowVisible(child) ? child : nullptr;
}

// A row's line-end kind as findspecial counts them: 0 CR+LF, 1 LF, 2 CR; a row that ends
// no line, or one with the document's own line end, by the document's kind.
int LineEndKind(uint32_t flags, uint8_t encodeByte) {
  if (flags & ROW_LINE_END) {
    const bool cr = (flags & ROW_CR) != 0, lf = (flags & ROW_LF) != 0;
    if (cr && lf) return 0;
    if (lf) return 1;
    if (cr) return 2;
    const uint8_t ends = encodeByte & 0xC0;
    return ends == 0x40 ? 1 : ends == 0x80 ? 2 : 0;
  }
  return 0;
}

// findspecial 1: the caret to the end of the next (or previous) row whose line end is of
// the kind (0-2), or, for kind 3, whose kind differs from the row before it in the walk.
int64_t FindLineEndKind(EditorInstance* instance, int64_t kind, bool backward) {
  TextView* caret = &instance->caret;
  TextPageStore* s = caret->text ? caret->text->store : nullptr;
  if (!s || !s->rows || kind < 0 || kind > 3) return 0;
  const uint8_t encode = instance->edit.encodeByte;
  int64_t r = caret->nRow;
  const int32_t length = static_cast<int32_t>(s->rows[caret->nRow].flags & ROW_LENGTH_MASK);
  if (backward) --r;
  else if (caret->nCol >= length) ++r;
  int previous = -1;
  for (; r >= 0 && r <= static_cast<int64_t>(s->lastRow); r += backward ? -1 : 1) {
    const uint32_t row = static_cast<uint32_t>(r);
    if (row == s->lastRow) break;   // the end-of-file row ends no line
    const int k = LineEndKind(s->rows[row].flags, encode);
    const bool hit = kind == 3 ? previous >= 0 && k != previous : k == kind;
    previous = k;
    if (!hit) continue;
    if (!EnsureLinePage(s, row)) return 0;
    JumpCaretTo(caret, row, static_cast<int32_t>(s->rows[row].flags & ROW_LENGTH_MASK));
    return 1;
  }
  return 0;
}

// findspecial 2: the caret to the next (or previous) escape of the unit 0x20 or 0x00 that
// lies wholly in its row: what a conversion left marked in the text.
int64_t FindMarkedEscape(EditorInstance* instance, bool backward) {
  TextView* caret = &instance->caret;
  TextPageStore* s = caret->text ? caret->text->store : nullptr;
  if (!s || !s->rows) return 0;
  constexpr int32_t kEndMark = 5;
  auto marked = [&](uint32_t row, int32_t from, int32_t to, bool last) -> int32_t {
    if (!EnsureLinePage(s, row)) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(RowBytes(s, row));
    int32_t length = static_cast<int32_t>(s->rows[row].flags & ROW_LENGTH_MASK);
    if (row == s->lastRow) length = length > kEndMark ? length - kEndMark : 0;
    // A lead byte 0x1A is never the trail of a double-byte character.
    int32_t hit = -1;
    for (int32_t c = from < 0 ? 0 : from; c + ESCAPE_CHAR_BYTES <= length && c < to; ++c) {
      if (p[c] != ESCAPE_LEAD || !IsEscapeSequence(p + c)) continue;
      const WCHAR u = DecodeEscapeChar(p + c);
      if (u != 0x20 && u != 0) continue;
      hit = c;
      if (!last) break;
    }
    return hit;
  };
  const uint32_t start = caret->nRow;
  if (!backward) {
    for (uint32_t row = start; row <= s->lastRow; ++row) {
      const int32_t c = marked(row, row == start ? caret->nCol + 1 : 0, INT32_MAX, false);
      if (c < 0) continue;
      JumpCaretTo(caret, row, c);
      return 1;
    }
    return 0;
  }
  for (int64_t row = start; row >= 0; --row) {
    const uint32_t r = static_cast<uint32_t>(row);
    const int32_t c = marked(r, 0, r == start ? caret->nCol : INT32_MAX, true);
    if (c < 0) continue;
    JumpCaretTo(caret, r, c);
    return 1;
  }
  return 0;
}

// findspecial 0: the caret to the next (or previous) character that the encoding of a
// (its kind; 0 the document's) cannot hold.
int64_t FindUnconvertible(EditorInstance* instance, int64_t encoding, bool backward) {
  TextView* caret = &instance->caret;
  if (!caret->text || !caret->text->store) return 0;
  uint32_t row = 0, column = 0;
  const uint32_t from = static_cast<uint32_t>(caret->nCol) + (backward ? 0 : 1);
  if (!FindUnconvertibleChar(&instance->fileDialog, static_cast<uint8_t>(encoding), caret->nRow, from, &row, &column,
                             backward ? 1 : 0))
    return 0;
  JumpCaretTo(caret, row, static_cast<int32_t>(column));
  return 1;
}

}  // namespace

void FillMacroViewModes(EditorInstance* instance, MacroViewState* out) {
  const MouseInputState& mouse = instance->mouse;
  out->anchorRow[0] = mouse.anchorFirstRow;
  out->anchorRow[1] = mouse.anchorLastRow;
  out->lineSelecting = instance->view.lineSelecting || mouse.lineSelection;
  out->mouseSelecting = mouse.dragActive ? mouse.dragState + 1 : 0;
  out->multiSelection = instance->editing.multiEdit != 0 || instance->editing.multiMode != 0;
  out->selectionLocked = instance->view.selectionHold;
  out->browseMode = instance->client.browseMode;
  if (CText* t = instance->caret.text) {
    out->freeCursor = t->layout.freeCursor;
    // The free cursor stops before the wrap column (column 4000 without one).
    if (instance->config.live.fields.config.FreeCursor)
      out->caretColumnLimit = t->layout.wrapColumn > 0 ? t->layout.wrapColumn : 4001;
    // Marks pin logical lines: the mark table holds the first row of the caret's line.
    uint32_t first = instance->caret.nRow;
    if (t->store && t->store->rows) LineStartRow(t, &first);
    ViewDrawHost* vh = &instance->viewHost;
    out->lineMarked = vh->isLineMarked && vh->isLineMarked(vh, first) ? 1 : 0;
  }
  out->widthFollowsWrap = ShrinksToWrapColumn(instance) ? 1 : 0;
  if (out->widthFollowsWrap) out->wrapWidth = TextWindowWidthForWrap(instance);
  out->rangeEditFlags = instance->config.live.fields.config.more.RangeEdit;
  out->bomCapable = HasBomKind(instance->edit.encodeByte & 0x3F);
  if (HWND bar = instance->view.verticalBar) out->vScrollShown = IsWindowVisible(bar) != 0;
  if (HWND bar = instance->view.horizontalBar) out->hScrollShown = IsWindowVisible(bar) != 0;
  if (instance->hwndClient) {
    if (HIMC ime = ImmGetContext(instance->hwndClient)) {
      out->imeOpen = ImmGetOpenStatus(ime) ? 1 : 0;
      ImmReleaseContext(instance->hwndClient, ime);
    }
  }
  if (const SEARCH_STATE* search = instance->search) {
    out->foundHighlighting = search->highlightOn;
    out->inSelecting = search->limitToSelection;
    out->foundOption = search->caseSensitive | search->wholeWord << 1 | search->regex << 2 | search->fuzzy << 3;
  }
  const ClientPart& client = instance->client;
  out->rangeEdit = client.rangeEditState;
  if (client.rangeEditState && instance->caret.text) {
    out->rangeFirstLine = static_cast<int32_t>(RowToLineNumber(instance->caret.text, client.rangeFirstRow));
    out->rangeLastLine = static_cast<int32_t>(RowToLineNumber(instance->caret.text, client.rangeLastRow));
  }
  if (const OUTLINE_PANE* pane = instance->outlinePane) {
    if (pane->window && IsWindowVisible(pane->window)) {
      out->outlinePane = pane->window;
      out->outlineFloating = pane->placement == OUTLINE_FLOATING;
    }
  }
}

int64_t MacroWindowAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled) {
  *handled = true;
  const ProgramHost* program = instance->program;
  const SettingsDoor* settings = instance->settingsDoor;
  switch (action) {
    // --- files
    case MACRO_ACT_INSERT_FILE:
      return InsertFile(instance, args);
    case MACRO_ACT_CHANGE_NAME:
      if (!args->s[0] || !args->s[0][0]) return 0;
      if (!program->renameDocumentFile(instance, args->s[0], 1, 0)) {
        instance->macroRun.lastResult = 0;
        return 0;
      }
      return 1;
    case MACRO_ACT_SET_READ_ONLY:
      if (!instance->edit.readOnly) ExecuteCommand(instance, CMD_READ_ONLY);
      return instance->edit.readOnly;
    case MACRO_ACT_OPEN_BY_SHELL:
      ExecuteCommand(instance, CMD_OPEN_BY_SHELL);
      return 1;

    // --- the configuration
    case MACRO_ACT_LOAD_CONFIG:
      return LoadConfig(instance, args);
    case MACRO_ACT_SAVE_CONFIG:
      SaveFileTypeConfig(&instance->config, instance->documentConfigName, 0);
      instance->client.configChanged = 0;
      settings->applyViewConfig(instance, 0);
      BroadcastToEditors(instance, WMX_CONFIG_CHANGED, 0);
      return 1;
    case MACRO_ACT_CONFIG_NAME: {
      if (args->n[0] == 1) {
        if (args->out && args->outBytes > 0) WindowConfigNameText(instance, args->out, static_cast<uint32_t>(args->outBytes));
        return 1;
      }
      char name[260] = "";
      DocumentConfigName(&instance->config, name);
      CopyOut(args, name[0] ? name : instance->documentConfigName);
      return 1;
    }
    case MACRO_ACT_CONFIG_CHANGED:
      // The record now differs from what is stored: a save of the configuration asks.
      instance->client.configChanged = 1;
      if (args->n[0] && instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
      return 1;
    case MACRO_ACT_APPLY_VIEW_CONFIG:
      settings->applyViewConfig(instance, args->n[1] != 0 || args->n[0] != 0);
      return 1;
    case MACRO_ACT_REAPPLY_FONTS:
      settings->applyViewConfig(instance, 1);
      return 1;
    case MACRO_ACT_RULER_HEIGHT:
    case MACRO_ACT_LEFT_MARGIN:
    case MACRO_ACT_COLUMN_SEPARATOR:
      // The view configuration that follows every config string lays these out again.
      return 1;
    case MACRO_ACT_ENV_CHANGED:
      if (args->n[0]) {
        settings->applyEnvironment(instance, 2, 0);
        BroadcastToEditors(instance, WMX_ENV_CHANGED, 2);
      } else {
        SaveApplyBroadcastEnv(instance);
      }
      return 1;
    case MACRO_ACT_KEYS_CHANGED:
      SendMessageW(instance->hwndClient, WMX_KEYASSIGN_CHANGED, 0, 0);
      BroadcastToEditors(instance, WMX_KEYASSIGN_CHANGED, 0);
      return 1;
    case MACRO_ACT_INVALIDATE_HILIGHT: {
      if (instance->outlinePane) RefreshOutline(instance->outlinePane, 1, 0);
      settings->applyViewConfig(instance, 0);
      if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, TRUE);
      // Mode 0, or a configuration already differing from its stored one: the words stay
      // the window's until the configuration is saved. Otherwise they are stored at once.
      if (args->n[0] || instance->client.configChanged) {
        instance->client.configChanged = 1;
        return 1;
      }
      char name[CONFIG_NAME_BYTES];
      DocumentConfigKey(instance, name);
      SaveFileTypeConfig(&instance->config, name[0] ? name : nullptr, 0);
      return 1;
    }
    case MACRO_ACT_HISTORY_MENUS:
      RebuildHistoryMenus(instance, 1, 1);
      return 1;

    // --- tabs
    case MACRO_ACT_TOGGLE_TAB_MODE: {
      const bool before = SharedTabModeOn(instance);
      ToggleTabMode(instance);
      return SharedTabModeOn(instance) != before;
    }
    case MACRO_ACT_SHOW_AS_ACTIVE_TAB:
      ShowAsActiveTab(instance, 1);
      return 1;
    case MACRO_ACT_ACTIVATE_NEXT_TAB:
      ActivateNextTab(instance, 1);
      return 1;
    case MACRO_ACT_TAB_REMOVE: {
      // showwindow 0: out of the group, the window that stood after it remembered for the
      // way back.
      if (!instance->hwndFrame || !OwnTabSlot(instance)) return 0;
      instance->client.hiddenState = 2;
      const int64_t after = TabGroupRemoveWindow(instance, instance->hwndFrame);
      instance->client.rememberedTabPlace = after < 0 ? -1 : static_cast<int32_t>(after);
      return 1;
    }
    case MACRO_ACT_TAB_INSERT: {
      if (instance->client.hiddenState == 2) instance->client.hiddenState = 0;
      if (!instance->hwndFrame || !OwnTabSlot(instance)) return 0;
      const int32_t place = instance->client.rememberedTabPlace;
      TabGroupInsertWindow(instance, instance->hwndFrame,
                           place == -1 || place == 0 ? TAB_INSERT_BY_SETTING : static_cast<int64_t>(static_cast<uint32_t>(place)));
      instance->client.rememberedTabPlace = -1;
      return 1;
    }

    // --- the outline pane
    case MACRO_ACT_REFRESH_OUTLINE:
      if (!instance->outlinePane) return 0;
      RefreshOutline(instance->outlinePane, 1, 0);
      return 1;
    case MACRO_ACT_OUTLINE_ITEM:
      return OutlineStep(instance, args->n[0] != 0);

    // --- selection and search modes
    case MACRO_ACT_SELECT_COLUMNS:
      if (!instance->caret.text) return 0;
      SelectColumnRange(instance, static_cast<int>(args->n[0]), static_cast<int>(args->n[1]));
      return 1;
    case MACRO_ACT_END_KEY_SELECTION:
      instance->input.keyboardSelection = 0;
      instance->mouse.lineSelection = 0;
      instance->view.lineSelecting = 0;
      return 1;
    case MACRO_ACT_CLEAR_MARKS:
      if (MarkHost* marks = WindowMarkHost(instance)) ClearAllMarks(marks);
      return 1;
    case MACRO_ACT_ESCAPE_INSELECT:
    case MACRO_ACT_FORCE_INSELECT: {
      SEARCH_STATE* search = WindowSearch(instance);
      if (!search) return 0;
      search->limitToSelection = action == MACRO_ACT_FORCE_INSELECT ? static_cast<uint8_t>(args->n[0] != 0) : 0;
      return 1;
    }
    case MACRO_ACT_FOUND_HIGHLIGHT: {
      SEARCH_STATE* search = WindowSearch(instance);
      if (!search) return 0;
      const bool on = args->n[0] == 2 ? !search->highlightOn : args->n[0] != 0;
      if (on != (search->highlightOn != 0)) ExecuteCommand(instance, CMD_HIGHLIGHT_FOUND);
      return 1;
    }
    case MACRO_ACT_INVERT_OFF:
      if (!instance->view.selectionShown) return 0;
      instance->view.selectionShown = 0;
      if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
      return 1;
    case MACRO_ACT_INVERT_ON:
      SyncSelectionShown(instance);
      if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
      return 1;
    case MACRO_ACT_CLAMP_ROWS: {
      // The rows a value read were past the document's end (it was shortened since): the
      // selection's or the found string's ends are limited to the last row where they
      // are kept, so that later reads and the drawing agree with the value.
      const TextPageStore* store = instance->caret.text ? instance->caret.text->store : nullptr;
      if (!store) return 0;
      const uint32_t last = store->lastRow;
      if (args->n[0] == 0) {
        ViewSelectionExtent& x = instance->view.selection;
        if (x.startRow > static_cast<int32_t>(last)) x.startRow = static_cast<int32_t>(last);
        if (x.endRow > static_cast<int32_t>(last)) x.endRow = static_cast<int32_t>(last);
      } else {
        TextView* c = &instance->caret;
        if (c->nFoundRow > last) c->nFoundRow = last;
        if (c->nFoundEndRow > last) c->nFoundEndRow = last;
      }
      return 1;
    }

    // --- values
    case MACRO_ACT_COUNT_TEXT:
      return CountText(instance, args->n[0]);
    case MACRO_ACT_TITLE_TEXT:
      TitleText(instance, args->n[0], args);
      return 1;
    case MACRO_ACT_MARKER_LAYER_NAME: {
      // The n-th named layer that holds markers, counted over the layer slots in order.
      CText* t = &instance->doc.text;
      int64_t n = args->n[0];
      for (int layer = 1; layer < 16; ++layer) {
        const ColorMarkerList* list = t->markers[layer];
        if (!list || !list->name || list->count <= 0 || n-- > 0) continue;
        CopyOut(args, list->name);
        return 1;
      }
      CopyOut(args, "");
      return 0;
    }
    case MACRO_ACT_TAGS_FILE: {
      // The n-th name of the tag jump's tags setting, as the jump would open it.
      char path[TAGJUMP_FOLDER_BYTES] = "", folder[TAGJUMP_FOLDER_BYTES] = "";
      TAGJUMP_HOST* tags = WindowTagJump(instance);
      if (!tags || args->n[0] < 0 || args->n[0] > INT32_MAX ||
          !ResolveTagJumpPath(tags, static_cast<int>(args->n[0]), path, folder))
        path[0] = 0;
      CopyOut(args, path);
      return path[0] != 0;
    }
    case MACRO_ACT_FOCUS_CHILD:
      return static_cast<int64_t>(reinterpret_cast<intptr_t>(FocusChild(instance, args->n[0])));

    case MACRO_ACT_FIND_SPECIAL:
      // Kind 0: characters the encoding n1 cannot hold; 1: line ends of a kind (n1); 2: the
      // marked escapes; backward when n2 is set.
      switch (args->n[0] & 15) {
        case 0: return FindUnconvertible(instance, args->n[1], args->n[2] != 0);
        case 1: return FindLineEndKind(instance, args->n[1], args->n[2] != 0);
        case 2: return FindMarkedEscape(instance, args->n[2] != 0);
        default: return 0;
      }

    // --- program parts
    case MACRO_ACT_FILTER:
      if (!RunFilter(instance, 0, args->s[0], args->s[1], args->s[2])) instance->macroRun.lastResult = 0;
      return 1;
    case MACRO_ACT_CLIPBOARD_WRITTEN: {
      ClipHost* clip = &instance->clipHost;
      if (args->n[0]) {
        if (clip->beginHistorySync) clip->beginHistorySync(clip);
      } else if (clip->waitHistorySync) {
        clip->waitHistorySync(clip);
      }
      return 1;
    }
    case MACRO_ACT_FLOATING_TOOLBAR:
      // The window went to another monitor: the floating toolbar is laid out anew beside it.
      if (instance->toolbar) ShowFloatingToolbar(instance->toolbar, instance->hwndFrame, instance->hwndFrame);
      return 1;
    default:
      break;
  }
  if (program->macroAction) return program->macroAction(instance, action, args, handled);
  *handled = false;
  return 0;
}
