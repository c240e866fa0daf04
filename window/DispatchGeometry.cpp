/*
 * Carries out tab, ruler and column-sort commands and the mouse drags on the ruler strip. A press
 * goes from RulerClick to RulerButtonDown, which picks a stop, the form line or a TSV/CSV column
 * header and records the choice in instance->geometry (dragKind, dragIndex, dragX). RulerDragMove
 * and EndRulerDrag act on that record, so a press has to come before them. Tab changes are written
 * to the live configuration and then pass through ApplyTabSettings, which lays the document out
 * again. Column work meets in SelectColumnRange, whose marks in the editing state tell later
 * drags, sorts and moves which columns are held.
 */
#include "window/DispatchGeometry.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "bars/BarMenu.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "platform/CommandSend.h"
#include "shell/WindowWrappers.h"
#include "config/SettingsAccessors.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/GeometryFigures.h"
#include "draw/Ruler.h"
#include "draw/CaretRows.h"
#include "draw/ViewScroll.h"
#include "edit/CaretPlace.h"
#include "edit/Convert.h"
#include "edit/Edit.h"
#include "edit/Clipboard.h"
#include "shell/ProgramHost.h"
#include "text/Rows.h"
#include "platform/CheckedAlloc.h"
#include "search/ConversionFilter.h"
#include "window/DispatchSelection.h"
#include "shell/WindowDoc.h"
#include "window/ViewScrolling.h"
#include "window/WindowServices.h"
#include "window/WindowLayout.h"
#include "window/WindowParts.h"
#include "shell/LiveTimers.h"

namespace {

// Values of geometry.dragKind; 0 there means that no ruler drag is running.
constexpr int kDragTabStop = 6;
constexpr int kDragColumnSelect = 7, kDragColumnMove = 8;   // TSV/CSV column headers of the ruler
constexpr int kColumnMoveCursor = 266;
// The low four bits of the TabMode byte. The high four bits hold something else and have to
// survive a change of mode, so write them through SetTabMode.
constexpr int kTabModeFixed = 0, kTabModeCells = 1, kTabModeFree = 2;
constexpr int kFormLineMinimum = 10;
constexpr const char* kManualTabQuestion = "Change tab settings to manual mode.\nAre you sure?";

ConfigFields& Config(EditorInstance* instance) { return instance->config.live.fields.config; }
int TabMode(EditorInstance* instance) { return Config(instance).TabMode & 0x0F; }
void SetTabMode(EditorInstance* instance, int mode) {
  Config(instance).TabMode = static_cast<uint8_t>((Config(instance).TabMode & 0xF0) | mode);
}

// The result is positive even before a font is measured, so the ruler code can divide by it.
int CharWidth(EditorInstance* instance) { return instance->fontSet.charWidth > 0 ? instance->fontSet.charWidth : 8; }

void Repaint(EditorInstance* instance) {
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// The configuration's tab values reach the fonts' column table, the document's layout
// and the screen.
void ApplyTabSettings(EditorInstance* instance) {
  ViewDrawState* view = &instance->view;
  // The wrap column and the column table are settled before the reflow, and the scroll bars are
  // updated after it, when the rows have their new extent.
  EffectiveWrapColumn(&instance->config, 0);
  BuildColumnXTable(&instance->fontSet, Config(instance).TabWidth > 0 ? Config(instance).TabWidth : 8);
  UpdateColumnSeparator(view);
  ReflowWholeDocument(instance);
  UpdateScrollBars(view);
  DrawRuler(view, 1, nullptr);
  Repaint(instance);
}

// The stops in use: those of the column table up to the wrap column.
int TabStopsInUse(EditorInstance* instance) {
  // columnX[k] is the right edge of column k in pixels, without margin or scroll. With cw 8, stops
  // at 64, 128, ... and a wrap column of 80, the ten stops up to 640 count, plus one past the wrap
  // column: 11. The result is at most FONT_COLUMN_STOPS - 1, which leaves room in the table for
  // one inserted stop.
  const int cw = CharWidth(instance);
  const int wrap = Config(instance).EffectiveWrapColumn > 0 ? Config(instance).EffectiveWrapColumn : 4000;
  int n = 0;
  while (n < FONT_COLUMN_STOPS - 1 && instance->fontSet.columnX[n] <= wrap * cw) ++n;
  return n + 1 < FONT_COLUMN_STOPS ? n + 1 : n;
}

// Inverts a one-pixel column at dragX, so a second call at the same dragX restores the screen.
// dragLineShown flips with each drawing; change dragX only after EraseDragLine, or the old line
// stays behind.
void DrawDragLine(EditorInstance* instance) {
  HWND window = instance->hwndClient;
  if (!window) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  PatBlt(dc, instance->geometry.dragX, 0, 1, client.bottom, DSTINVERT);
  ReleaseDC(window, dc);
  instance->geometry.dragLineShown = !instance->geometry.dragLineShown;
}

void EraseDragLine(EditorInstance* instance) {
  if (instance->geometry.dragLineShown) DrawDragLine(instance);
}

bool CtrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The TSV/CSV column (0-based) under a client x; -1 over the margin.
int ColumnAtX(EditorInstance* instance, int x) {
  const ViewDrawState* view = &instance->view;
  if (x < view->leftMargin) return -1;
  // The x is turned into a text position by taking off the margin and adding the scroll. CellAtX
  // counts from 1, with 0 or less for no cell, hence the step down by one.
  const int cell = CellAtX(instance->fontSet.columnX, TabStopsInUse(instance), x - view->leftMargin + view->scrollPixels);
  return cell > 0 ? cell - 1 : -1;
}

// The inverse direction of ColumnAtX: column 2 starts at columnX[1]. With a margin of 40, a scroll
// of 16 and columnX[1] = 128 it lies at client x 152. Columns past the table use its last entry.
int ColumnLeftX(EditorInstance* instance, int column) {
  const int32_t left = column <= 0 ? 0 : instance->fontSet.columnX[column - 1 < FONT_COLUMN_STOPS ? column - 1 : FONT_COLUMN_STOPS - 1];
  return instance->view.leftMargin - instance->view.scrollPixels + left;
}

bool ColumnSelected(EditorInstance* instance, int column) {
  const EditState* e = &instance->editing;
  // An ordinary box selection does not count: the marks set by SelectColumnRange have to be there
  // as well.
  return e->selectionExists && e->box && e->tsvColumnSelection && column >= e->tsvFirstColumn &&
         column <= e->tsvLastColumn;
}

// A press on a column header in TSV/CSV mode: on a selected column the selected columns
// are dragged to another place, elsewhere columns are selected from that one.
int ColumnHeaderDown(EditorInstance* instance, int x) {
  if (TabMode(instance) != kTabModeCells || !instance->caret.text) return 0;
  const int column = ColumnAtX(instance, x);
  if (column < 0) return 0;
  if (ColumnSelected(instance, column)) {
    instance->geometry.dragKind = kDragColumnMove;
    // For a column move dragIndex is the drop target. It stays -1 until the mouse moves over a
    // column, so a plain click on a selected header moves nothing on release.
    instance->geometry.dragIndex = -1;
  } else {
    SelectColumnRange(instance, column, column);
    instance->geometry.dragKind = kDragColumnSelect;
    // For a column selection dragIndex is the fixed end, the column where the press fell;
    // ColumnHeaderMove stretches the range from it to either side.
    instance->geometry.dragIndex = column;
  }
  // A flag left over from an earlier drag would make the first EraseDragLine draw a line instead
  // of removing one.
  instance->geometry.dragLineShown = 0;
  if (instance->hwndClient) SetCapture(instance->hwndClient);
  return 1;
}

// Follows the mouse for both header drags. Selecting extends the box from the pressed column;
// moving shows a line at the left edge of the column before which the selection would land.
int ColumnHeaderMove(EditorInstance* instance, int x, int y) {
  auto* g = &instance->geometry;
  const int column = ColumnAtX(instance, x);
  if (g->dragKind == kDragColumnSelect) {
    const EditState* e = &instance->editing;
    const int start = g->dragIndex;
    // Over the margin ColumnAtX gives -1, which here means the selection reaches back to column 0.
    const int end = column < 0 ? 0 : column;
    const int first = start < end ? start : end, last = start < end ? end : start;
    // Selecting repaints all rows, so it is done again only when the range differs from the one
    // already marked.
    if (!(e->tsvColumnSelection && e->tsvFirstColumn == first && e->tsvLastColumn == last))
      SelectColumnRange(instance, start, end);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 1;
  }
  RECT client = {};
  if (instance->hwndClient) GetClientRect(instance->hwndClient, &client);
  const POINT p = {x, y};
  // The whole client area accepts the drop, not just the ruler strip. Outside it, or over the
  // margin, the target is -1 and a release there cancels the move.
  const int target = column >= 0 && PtInRect(&client, p) ? column : -1;
  // Erased while dragX still holds the old place, before the new target overwrites it.
  EraseDragLine(instance);
  g->dragIndex = target;
  if (target < 0) {
    SetCursor(LoadCursorW(nullptr, IDC_NO));
    return 1;
  }
  g->dragX = ColumnLeftX(instance, target);
  DrawDragLine(instance);
  HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kColumnMoveCursor));
  SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_SIZEWE));
  return 1;
}

}  // namespace

int ConfirmManualTabStops(EditorInstance* instance) {
  // Free stops and TSV/CSV cells pass without a question, since just the fixed width computes its
  // stops from a number.
  if (TabMode(instance) != kTabModeFixed) return 1;
  if (ShowMessageEx(instance, kManualTabQuestion, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  instance->client.configChanged = 1;
  // The stops being edited are those of the fixed width: they survive the switch.
  int32_t kept[FONT_COLUMN_STOPS];
  memcpy(kept, instance->fontSet.columnX, sizeof kept);
  SetTabMode(instance, kTabModeFree);
  memcpy(instance->fontSet.columnX, kept, sizeof kept);
  return 1;
}

// A stop at the character boundary nearest to textX (relative to the text, scroll added);
// the later stops keep their places. Returns 1: the press is the ruler's either way.
static int InsertTabStop(EditorInstance* instance, int textX) {
  const int cw = CharWidth(instance);
  // Rounds to the nearest character: with cw 8, a textX of 29 becomes (29 + 4) / 8 * 8 = 32, and
  // 27 becomes 24.
  const int newX = (textX + cw / 2) / cw * cw;
  int32_t* stops = instance->fontSet.columnX;
  int count = TabStopsInUse(instance);
  int at = 0;
  while (at < count && stops[at] < newX) ++at;
  // Nothing to insert at the text's start or on an existing stop. This is tested before the
  // question, so the user is not asked about a change that would not happen.
  if (newX <= 0 || (at < count && stops[at] == newX) || count >= FONT_COLUMN_STOPS) return 1;
  if (!ConfirmManualTabStops(instance)) return 1;
  // The source and destination overlap, so memmove is needed; the stops from `at` on go up one
  // place to open the gap.
  memmove(&stops[at + 1], &stops[at], sizeof(int32_t) * (count - at));
  stops[at] = newX;
  ++count;
  ConfigFields& c = Config(instance);
  // Cleared first, so that no width of a longer earlier list remains behind the new ones.
  memset(c.more.TabStops, 0, sizeof c.more.TabStops);
  TabStopsToWidths(stops, count, cw, c.more.TabStops, TAB_STOP_ENTRIES - 1);
  SetTabMode(instance, kTabModeFree);
  instance->geometry.tabSettingsChanged = 1;
  ApplyTabSettings(instance);
  return 1;
}

// Cases that break share the tail below the switch, which marks the change and redraws. Cases that
// return 1 have done all their work themselves, and COMMAND_NOT_MINE lets the caller try
// elsewhere.
int RunGeometryCommand(EditorInstance* instance, uint16_t command) {
  ConfigFields& c = Config(instance);
  bool applies = false;  // the tab mode or width changed
  switch (command) {
    case CMD_REFRESH_AUTO_TAB_STOP:
      if (IsDocumentLoading(instance)) return 1;
      ApplyTabSettings(instance);
      return 1;
    case CMD_RULER_10_UNITS:
    case CMD_RULER_8_UNITS:
      c.more.TabRuler = command == CMD_RULER_8_UNITS;
      instance->geometry.tabStopLines = 0;
      break;
    case CMD_SHOW_TAB_STOP:
      instance->geometry.tabStopLines = !instance->geometry.tabStopLines;
      break;
    case CMD_TAB_WIDTH_2:
    case CMD_TAB_WIDTH_4:
    case CMD_TAB_WIDTH_8:
      // Choosing a fixed width also leaves TSV/CSV mode, so the comma flag is reset along with it.
      SetTabMode(instance, kTabModeFixed);
      c.more.TsvComma = 0;
      c.TabWidth = command == CMD_TAB_WIDTH_2 ? 2 : command == CMD_TAB_WIDTH_4 ? 4 : 8;
      applies = true;
      break;
    case CMD_TAB_WIDTH_SPECIFY:
      // While a fixed width of the menu is chosen, the file-type configuration opens at its
      // page of tabs, where any width is given; a width given there is already shown.
      if (c.TabWidth == 2 || c.TabWidth == 4 || c.TabWidth == 8)
        instance->settingsDoor->openConfig(instance, instance->hwndFrame, SETTINGS_DOOR_CONFIG_TAB_PAGE);
      return 1;
    case CMD_TSV_MODE:
    case CMD_CSV_MODE:
      SetTabMode(instance, kTabModeCells);
      c.more.TsvComma = command == CMD_CSV_MODE;
      // In cell mode the stops are the cells' borders, so the separate stop lines and the form
      // line are switched off.
      instance->geometry.tabStopLines = 0;
      instance->view.formLineShown = 0;
      applies = true;
      break;
    case CMD_TAB_FREE:
      SetTabMode(instance, kTabModeFree);
      c.more.TsvComma = 0;
      applies = true;
      break;
    case CMD_TSV_DETAIL:
    case CMD_RULER_DETAIL:
      // The environment's detail dialogs are the settings layer's; they store at once.
      instance->settingsDoor->openBarDetail(instance, command == CMD_TSV_DETAIL ? BMI_TSV_DETAIL : BMI_RULER_DETAIL);
      return 1;
    case CMD_SORT_COLUMN_DOWN:
    case CMD_SORT_COLUMN_UP:
    case CMD_SORT_COLUMN_DIALOG:
      // From the keys or a menu the column is the one the columns' selection holds.
      if (!IsDocumentLoading(instance))
        SortByColumn(instance, command, instance->editing.tsvColumnSelection ? instance->editing.tsvFirstColumn : -1);
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
  // During loading the chosen values stay in the configuration, but the layout and the ruler are
  // left alone.
  if (IsDocumentLoading(instance)) return 1;
  instance->geometry.tabSettingsChanged = 1;
  UpdateColumnSeparator(&instance->view);
  // A new mode or width moves text and needs the full reflow; the other settings change what is
  // drawn, so the ruler and a repaint are enough.
  if (applies) {
    ApplyTabSettings(instance);
  } else {
    DrawRuler(&instance->view, 1, nullptr);
    Repaint(instance);
  }
  return 1;
}

void RulerClick(EditorInstance* instance, int x, int y, int clicks) {
  ClientPart* client = &instance->client;
  if (client->modalSearch || IsDocumentLoading(instance)) return;
  // The corner is 12 by 10 pixels and exists when the ruler is at least 10 high. It is tested
  // before the margin check below, which would turn the press away.
  if (clicks == 1 && x < 12 && y < 10 && client->rulerHeight >= 10) {
    if (instance->hwndFrame) RunCommandIn(instance->hwndFrame, CMD_FOLDING_MARGIN, COMMAND_NOW);
    return;
  }
  if (clicks != 1 || x < instance->view.leftMargin) return;
  const uint8_t* ex = instance->config.live.fields.env.ExEnv2;
  const bool tsv = TabMode(instance) == kTabModeCells;
  const bool stopsShown = instance->geometry.tabStopLines || ex[EXENV2_RULER_TAB_STOPS_ALWAYS];
  // A form line that is shown can be dragged whether the stops are shown or not.
  const ViewDrawState& view = instance->view;
  // The measured width is taken here without the fallback of CharWidth; the cw > 0 test below
  // keeps an unmeasured font from matching the form line.
  const int cw = instance->fontSet.charWidth;
  // Signed distance in pixels from the form line. With a margin of 40, no scroll, cw 8 and
  // FormLine 80, a press at x = 683 gives 683 - 40 - 640 = 3, within the 4 pixels allowed to
  // either side.
  const int fromFormLine = x - view.leftMargin + view.scrollPixels - Config(instance).FormLine * cw;
  const bool onFormLine = view.formLineShown && cw > 0 && fromFormLine <= cw / 2 && fromFormLine >= -(cw / 2);
  // In TSV/CSV mode the press goes on even with the stops hidden, because column headers can be
  // selected without them.
  if (!tsv && !stopsShown && !onFormLine) {
    // The first press only shows the stops; the option turns that off.
    if (!ex[EXENV2_RULER_NO_CLICK_SWITCH] && instance->hwndFrame)
      RunCommandIn(instance->hwndFrame, CMD_SHOW_TAB_STOP, COMMAND_NOW);
    return;
  }
  RulerButtonDown(instance, x, y, IsKeyDown(instance, VK_CONTROL));
}

// RulerClick ignores every count but 1, so a double click on the corner runs the folding margin
// command from here.
void RulerDoubleClick(EditorInstance* instance, int x, int y, int column) {
  ClientPart* client = &instance->client;
  if (client->modalSearch || IsDocumentLoading(instance)) return;
  if (x < 12 && y < 10 && instance->hwndFrame)
    RunCommandIn(instance->hwndFrame, CMD_FOLDING_MARGIN, COMMAND_NOW);
  (void)column;
}

int RulerButtonDown(EditorInstance* instance, int x, int y, int ctrl) {
  ViewDrawState* view = &instance->view;
  if (y < 0 || y >= view->rulerHeight || IsDocumentLoading(instance)) return 0;
  const int cw = CharWidth(instance);
  const int textX = x - view->leftMargin + view->scrollPixels;
  int onFormLine = 0;
  // 0 stands for no form line, so that a hidden one is not offered to the hit test.
  const int formLine = view->formLineShown ? Config(instance).FormLine : 0;
  // HitTestStop numbers the stops from 1, with 0 for a miss; dragIndex below is the index into
  // columnX, one less.
  const int stop = HitTestStop(instance->fontSet.columnX, TabStopsInUse(instance), textX, cw, formLine, &onFormLine);
  if (!stop && !onFormLine && ctrl && TabMode(instance) != kTabModeCells) return InsertTabStop(instance, textX);
  // Outside TSV/CSV mode ColumnHeaderDown returns 0, which leaves a press on empty ruler untaken.
  if (!stop && !onFormLine) return ColumnHeaderDown(instance, x);
  instance->geometry.dragKind = kDragTabStop;
  // While dragKind is kDragTabStop, -1 means that the form line is dragged rather than a stop.
  instance->geometry.dragIndex = onFormLine ? -1 : stop - 1;
  // dragX is a client coordinate snapped to a character; EndRulerDrag turns it back into a text
  // position.
  instance->geometry.dragX = SnapRulerX(x, view->leftMargin, cw, view->geometry.textAreaWidth);
  instance->geometry.dragLineShown = 0;
  DrawDragLine(instance);
  if (instance->hwndClient) SetCapture(instance->hwndClient);
  return 1;
}

int RulerDragMove(EditorInstance* instance, int x, int y) {
  if (instance->geometry.dragKind == kDragColumnSelect || instance->geometry.dragKind == kDragColumnMove)
    return ColumnHeaderMove(instance, x, y);
  if (instance->geometry.dragKind != kDragTabStop) return 0;
  ViewDrawState* view = &instance->view;
  const int snapped = SnapRulerX(x, view->leftMargin, CharWidth(instance), view->geometry.textAreaWidth);
  // Ctrl with the mouse above or below the ruler means that the stop will be deleted. The form
  // line has index -1 and cannot be removed this way.
  const bool removing = instance->geometry.dragIndex >= 0 && CtrlDown() && (y < 0 || y >= view->rulerHeight);
  if (removing) {
    EraseDragLine(instance);
    instance->geometry.dragX = snapped;
    SetCursor(LoadCursorW(nullptr, IDC_NO));
    return 1;
  }
  // Redrawn when the snapped place changes, which avoids flicker within one character, or when the
  // line was hidden by the removal branch and the mouse has come back.
  if (snapped != instance->geometry.dragX || !instance->geometry.dragLineShown) {
    EraseDragLine(instance);
    instance->geometry.dragX = snapped;
    DrawDragLine(instance);
  }
  SetCursor(LoadCursorW(nullptr, CtrlDown() ? IDC_SIZEALL : IDC_SIZEWE));
  return 1;
}

void EndRulerDrag(EditorInstance* instance) {
  if (instance->geometry.dragKind == kDragColumnSelect || instance->geometry.dragKind == kDragColumnMove) {
    const bool move = instance->geometry.dragKind == kDragColumnMove;
    EraseDragLine(instance);
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; a handler that ended
    // the drag in response would find none running.
    instance->geometry.dragKind = 0;
    // The capture is released only if this window still holds it, so another window's capture is
    // not taken away.
    if (instance->hwndClient && GetCapture() == instance->hwndClient) ReleaseCapture();
    if (move && instance->geometry.dragIndex >= 0 && !IsDocumentLoading(instance))
      MoveSelectedTsvColumns(instance, instance->geometry.dragIndex);
    return;
  }
  if (instance->geometry.dragKind != kDragTabStop) return;
  EraseDragLine(instance);
  instance->geometry.dragKind = 0;
  if (instance->hwndClient && GetCapture() == instance->hwndClient) ReleaseCapture();
  if (IsDocumentLoading(instance)) return;
  ViewDrawState* view = &instance->view;
  ConfigFields& c = Config(instance);
  const int cw = CharWidth(instance);
  // From client to text coordinates. The scroll is read at release, so the stop lands under the
  // line as it stands in the scrolled view.
  const int newX = instance->geometry.dragX + view->scrollPixels - view->leftMargin;
  if (instance->geometry.dragIndex < 0) {
    int column = newX / cw;
    const int wrap = c.EffectiveWrapColumn > 0 ? c.EffectiveWrapColumn : 4000;
    // With cw 8 a release at newX 40 is column 5 and becomes 10. The wrap column is applied last,
    // so it wins when it is smaller than the minimum.
    if (column < kFormLineMinimum) column = kFormLineMinimum;
    if (column > wrap) column = wrap;
    c.FormLine = column;
    Repaint(instance);
    return;
  }
  // The function receives no mouse position, so the cursor is read now to tell whether the release
  // was off the ruler.
  POINT cursor;
  GetCursorPos(&cursor);
  if (instance->hwndClient) ScreenToClient(instance->hwndClient, &cursor);
  const bool ctrl = CtrlDown();
  const bool offRuler = cursor.y < 0 || cursor.y >= view->rulerHeight;
  int32_t* stops = instance->fontSet.columnX;
  const int index = instance->geometry.dragIndex;
  int count = TabStopsInUse(instance);
  // The count is taken afresh at release, and an index that is no longer among the stops in use
  // ends the drag without a change.
  if (index >= count) return;
  // A stop released where it was changes nothing and asks nothing, unless Ctrl off the ruler asks
  // for its removal.
  if (stops[index] == newX && !(ctrl && offRuler)) return;
  if (!ConfirmManualTabStops(instance)) return;
  // Ctrl keeps the later stops in place, and Ctrl off the ruler removes this one. The returned
  // count can therefore differ from the one passed in, and the widths below have to use it.
  count = MoveTabStop(stops, count, index, newX, ctrl, ctrl && offRuler, cw);
  // The stored widths; the last one repeats past the table.
  uint16_t* blob = c.more.TabStops;
  memset(blob, 0, sizeof c.more.TabStops);
  TabStopsToWidths(stops, count, cw, blob, TAB_STOP_ENTRIES - 1);
  SetTabMode(instance, kTabModeFree);
  instance->geometry.tabSettingsChanged = 1;
  ApplyTabSettings(instance);
}

void SelectColumnRange(EditorInstance* instance, int first, int last) {
  CText* t = &instance->doc.text;
  // Without laid-out rows or a caret nothing is selected, and the caller is not told.
  if (!t->rows || !t->store || !instance->caret.text) return;
  if (first > last) {
    const int c = first;
    first = last, last = c;
  }
  if (first < 0) first = 0;
  // All rows by default; an active editable range narrows the box to its own rows, and its end
  // never passes the document's last row.
  uint32_t row0 = 0, row1 = t->store->lastRow;
  const CaretEditableRange* range = instance->caretHost.editable;
  if (range && range->on) {
    row0 = range->first;
    if (range->last < row1) row1 = range->last;
  }
  ViewDrawState* view = &instance->view;
  if (instance->edit.selection) CancelSelectionNow(instance);
  const int32_t* stops = instance->fontSet.columnX;
  // The left edge of column k in pixels: 0 for the first, and the last table entry for columns
  // past the table.
  auto stop = [&](int k) { return k <= 0 ? 0 : stops[k - 1 < FONT_COLUMN_STOPS ? k - 1 : FONT_COLUMN_STOPS - 1]; };
  // Columns are display columns, or in TSV/CSV mode the cells between the column stops.
  int left = first, right = last + 1;
  if (TabMode(instance) == kTabModeCells) {
    const int cw = CharWidth(instance);
    // Cells become display columns, with `right` exclusive. With cw 8 and stops at 64 and 128,
    // selecting cell 1 gives left = 8 and right = 16.
    left = stop(first) / cw;
    right = stop(last + 1) / cw;
  }
  // The caret goes to the box's corner before the box exists, so the move does not
  // drag an end of it along.
  view->selectionHold = 1;
  MoveCaretToColumn(&instance->caret, row0, left, PLACE_SCROLL);
  // The selection is stored in bytes, so the same display columns are converted separately for the
  // first and the last row, whose text can differ.
  EditSetSelection(&instance->editing, row0, DisplayColumnToByte(t, row0, left), row1,
                   DisplayColumnToByte(t, row1, right), 1);
  // The box's columns are the ones asked for, not those the end rows happen to reach.
  view->selection.startColumn = left;
  view->selection.endColumn = right;
  view->selection.startX = stop(first);
  view->selection.endX = stop(last + 1);
  view->caretAtSelectionStart = 1;
  // These marks make the box a column selection. ColumnSelected, the sort commands and
  // MoveSelectedTsvColumns read them, in the numbering of the caller, not in display columns.
  instance->editing.tsvColumnSelection = 1;
  instance->editing.tsvFirstColumn = first;
  instance->editing.tsvLastColumn = last;
  // Released before the change is announced and the rows are redrawn, so that these see the
  // finished box.
  view->selectionHold = 0;
  ShowSelectionChange(instance);
  RepaintCaretRows(view, instance->caret.nScreenRow, 1);
  RedrawAllRows(view);
}

void ColumnSortParameter(char out[18], uint16_t command, int column, int csv, int tsv) {
  const char direction = command == CMD_SORT_COLUMN_DOWN ? '0' : command == CMD_SORT_COLUMN_UP ? '1' : ' ';
  const bool dialog = command == CMD_SORT_COLUMN_DIALOG;
  const char cells = tsv ? '1' : '0';
  // Four blanks keep the field's width when no column is given; the fields are read by position.
  char digits[8] = "    ";
  // The mask holds the number to four digits: column 2 gives "0002", and 65538 would give the
  // same.
  if (column >= 0) snprintf(digits, sizeof digits, "%04X", column & 0xFFFF);
  // Always 17 characters. Sorting down by column 2 of a CSV document gives 0, five blanks, 1, 1,
  // 0002, 0, 1, 1, a quotation mark and 1.
  snprintf(out, 18, "%c    %c%c%c%s%c%c%c%c%c", direction, ' ', column >= 0 ? '1' : ' ', csv ? '1' : '0', digits,
           dialog ? '1' : '0', dialog ? '0' : '1', cells, '"', cells);
}

namespace {

// The default filter library's function run over the whole document, whose text it
// replaces as one undo step (the filter's own column sort reads the whole text). 1 when
// the text was replaced.
int RunWholeDocumentFilter(EditorInstance* instance, const char* function, char* parameter) {
  EditState* e = &instance->editing;
  if (IsDocReadOnly(e)) {
    if (!ShowReadOnlyMessage(e)) EditBeep(e);
    return 0;
  }
  WCHAR path[MAX_PATH];
  if (!ProgramFilterLibraryPath(kDefaultFilterLibrary, path, MAX_PATH)) {
    EditBeep(e);
    return 0;
  }
  // The filter's input and its replacement both go through the selection, so the whole text is
  // selected first.
  SelectAllText(instance);
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1)) return 0;
  HGLOBAL block = nullptr;
  if (!BuildClipboardText(e, &instance->clipHost, &block, CLIP_FORM_INTERNAL) || !block) return 0;
  const char* text = static_cast<const char*>(GlobalLock(block));
  // The block may be larger than its text, so the length ends at the first zero byte and never
  // runs past the block.
  const int length = text ? (int)strnlen(text, GlobalSize(block)) : 0;
  // A sort keeps the text's size; a last line given a line end of its own may grow it.
  const int capacity = length + 4096;
  // One byte more than the capacity told to the filter, kept for the terminator written at
  // out[written].
  char* out = text ? static_cast<char*>(CheckedAlloc(LMEM_FIXED, (uint32_t)capacity + 1, __FILE__, __LINE__)) : nullptr;
  int written = 0;
  const int status =
      out ? RunConversion(instance->hwndFrame, path, function, parameter, text, length, out, capacity, &written) : 0;
  if (text) GlobalUnlock(block);
  GlobalFree(block);
  int replaced = 0;
  if (status == CONVERSION_DONE) {
    out[written] = 0;
    // A text that ends with a line end is put in place of the lines before the end mark's
    // row with its last line end left standing: a replacement reaching the start of that
    // row would leave an empty line behind.
    const TextPageStore* store = instance->doc.text.store;
    // For "b\r\na\r\n" the selection ends at column 0 of row 2. The sorted "a\r\nb\r\n" is cut to
    // "a\r\nb", and the selection is drawn back to the end of row 1, whose line end stays.
    if (r1 == store->lastRow && c1 == 0 && r1 > r0 && written > 0 && (out[written - 1] == '\n' || out[written - 1] == '\r')) {
      // A CR LF pair counts as one line end and loses two bytes; a lone CR or LF loses one.
      written -= written > 1 && out[written - 2] == '\r' && out[written - 1] == '\n' ? 2 : 1;
      out[written] = 0;
      EditSetSelection(e, r0, c0, r1 - 1, (int32_t)RowLength(&store->rows[r1 - 1]), 0);
    }
    replaced = ReplaceSelectionWithText(e, out);
  } else if (status != CONVERSION_NO_TEXT) {
    EditBeep(e);
  }
  CheckedFree(out, __FILE__, __LINE__);
  return replaced;
}

}  // namespace

int SortByColumn(EditorInstance* instance, uint16_t command, int column) {
  if (!instance->doc.text.store || !instance->caret.text) return 0;
  const ConfigFields& c = Config(instance);
  const bool tsv = TabMode(instance) == kTabModeCells;
  char parameter[261] = "";
  ColumnSortParameter(parameter, command, column, tsv && c.more.TsvComma, tsv);
  // The view stands where it stood, unless the dialog's sort moved it.
  const bool keepView = command != CMD_SORT_COLUMN_DIALOG && !instance->fRedrawFrozen;
  // Read before the filter runs, because it selects and replaces the whole document and the old
  // position is lost with it.
  const uint32_t top = instance->view.topRow, row = instance->caret.nRow;
  const int32_t byteColumn = instance->caret.nCol;
  const int sorted = RunWholeDocumentFilter(instance, "Sort", parameter);
  // The full column computation the edit scheduled is already done by the replacement.
  StopEditorTimer(instance, TIMER_REWRAP);
  instance->editing.relayoutTimerPending = 0;
  // Selecting the column puts the caret at its top, so the old caret place is restored below only
  // when no column was given.
  if (sorted && column >= 0) SelectColumnRange(instance, column, column);
  if (sorted && keepView) {
    // The last row is read again after the replacement, and both saved rows are limited to it in
    // case the sorted text has fewer rows.
    const uint32_t last = instance->doc.text.store->lastRow;
    if (column < 0) MoveCaretTo(&instance->caret, row < last ? row : last, byteColumn, PLACE_SCROLL_QUIET);
    ScrollTextViewToRow(instance, top < last ? top : last);
  }
  return sorted;
}

void MoveSelectedTsvColumns(EditorInstance* instance, int target) {
  EditState* e = EditingPart(instance);
  if (!e || !e->tsvColumnSelection) return;
  // Copied before the move, which edits the text and may drop the selection's marks.
  const int first = e->tsvFirstColumn, last = e->tsvLastColumn;
  if (!MoveTsvColumns(e, target)) return;
  // The columns stand at their new place, selected there.
  const int count = last - first + 1;
  // The target counts columns as they stood before the move. Columns 1 to 2 dropped before column
  // 5 leave two places free to its left, so they start at 5 - 2 = 3; dropped before column 0 they
  // start at 0.
  const int newFirst = target < first ? target : target - count;
  if (instance->config.live.fields.env.TsvAutoFlags[1]) ScheduleAutoRelayout(e);
  SelectColumnRange(instance, newFirst, newFirst + count - 1);
  UpdateScrollBarsAndHBar(instance);
}
