// The context menu of the ruler strip: column, ruler and tab-stop items, or the form
// items when the click lies on the form line.
#include <windows.h>
#include "window/WindowInput.h"
#include <stdio.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "config/CommandNumbers.h"
#include "window/Dispatch.h"

namespace {

void Item(HMENU menu, UINT id, const char* text, bool grey = false, bool checked = false) {
  AppendMenuA(menu, MF_STRING | (grey ? MF_GRAYED : 0) | (checked ? MF_CHECKED : 0), id, text);
}

void Radio(HMENU menu, UINT id) {
  MENUITEMINFOA info = {sizeof info};
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  info.fType = MFT_RADIOCHECK;
  info.fState = MFS_CHECKED;
  SetMenuItemInfoA(menu, id, FALSE, &info);
}

void Separator(HMENU menu) { AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); }

// The click lies on the form line (within half a column of it).
bool OnFormLine(EditorInstance* instance, int x) {
  const ViewDrawState* view = &instance->view;
  const int formColumn = instance->config.live.fields.config.FormLine;
  const int cw = instance->fontSet.charWidth;
  if (!view->formLineShown || formColumn <= 0 || cw <= 0) return false;
  const int lineX = view->leftMargin + (formColumn - view->leftColumn) * cw;
  return x >= lineX - cw / 2 && x <= lineX + cw / 2;
}

}  // namespace

void RulerMenu(EditorInstance* instance, int x, int y) {
  (void)y;
  if (instance->fInMessageBox || instance->pLoad) return;
  HWND frame = instance->hwndFrame;
  if (instance->hwndClient) SetFocus(instance->hwndClient);
  const ConfigFields& config = instance->config.live.fields.config;
  const TextLayout* layout = instance->view.text ? &instance->view.text->layout : nullptr;
  const bool tsv = layout && layout->columnMode != 0;
  const bool csv = tsv && layout->commaSeparator;
  HMENU root = CreatePopupMenu(), column = CreatePopupMenu(), ruler = CreatePopupMenu(),
        tab = CreatePopupMenu(), form = CreatePopupMenu();

  Item(column, CMD_COLUMN_WINDOW_WIDTH, "Window width", tsv);
  Item(column, CMD_COLUMN_FIX, "Fix", tsv);
  Item(column, CMD_COLUMN_MAX, "Max", tsv);
  Separator(column);
  Item(column, 7312, "&Detail of Column...", tsv);

  Item(ruler, CMD_RULER_10_UNITS, "&10 units", tsv);
  Item(ruler, CMD_RULER_8_UNITS, "&8 units", tsv);
  Separator(ruler);
  Item(ruler, CMD_SHOW_TAB_STOP, "&Show tab stop", tsv);
  Item(ruler, CMD_SHOW_FORM_LINE, "S&how form line", false, instance->view.formLineShown != 0);
  Separator(ruler);
  Item(ruler, CMD_RULER_DETAIL, "&Detail of ruler...");
  if (!tsv) Radio(ruler, CMD_RULER_10_UNITS);

  const int width = config.TabWidth;
  char specified[40];
  if (width != 2 && width != 4 && width != 8) snprintf(specified, sizeof specified, "S&pecified(=%d)", width);
  else snprintf(specified, sizeof specified, "S&pecified...");
  Item(tab, CMD_TAB_WIDTH_2, "&2");
  Item(tab, CMD_TAB_WIDTH_4, "&4");
  Item(tab, CMD_TAB_WIDTH_8, "&8");
  Item(tab, CMD_TAB_WIDTH_SPECIFY, specified);
  Item(tab, CMD_TAB_FREE, "&Manual");
  Item(tab, CMD_TSV_MODE, "&TSV mode");
  Item(tab, CMD_CSV_MODE, "&CSV mode");
  Radio(tab, tsv ? (csv ? CMD_CSV_MODE : CMD_TSV_MODE)
                 : width == 2 ? CMD_TAB_WIDTH_2 : width == 4 ? CMD_TAB_WIDTH_4 : width == 8 ? CMD_TAB_WIDTH_8
                                                                                       : CMD_TAB_WIDTH_SPECIFY);
  Separator(tab);
  Item(tab, CMD_SHOW_TAB_STOP, "&Show tab stop");
  Item(tab, CMD_REFRESH_AUTO_TAB_STOP, "&Refresh auto tab stop", !tsv);
  Separator(tab);
  Item(tab, CMD_TSV_DETAIL, "&Detail of TSV/CSV...", !tsv);

  AppendMenuA(root, MF_POPUP, reinterpret_cast<UINT_PTR>(column), "&Column");
  AppendMenuA(root, MF_POPUP, reinterpret_cast<UINT_PTR>(ruler), "&Ruler");
  AppendMenuA(root, MF_POPUP, reinterpret_cast<UINT_PTR>(tab), "T&ab stop");

  HMENU shown = root;
  if (OnFormLine(instance, x)) {
    Separator(form);
    Item(form, CMD_FORM, "&Form");
    Item(form, CMD_UNFORM, "&Unform");
    Separator(form);
    Item(form, CMD_SHOW_FORM_LINE, "&Show form line", false, instance->view.formLineShown != 0);
    shown = form;
  }
  POINT at;
  GetCursorPos(&at);
  const int chosen = TrackPopupMenu(shown, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, frame, nullptr);
  DestroyMenu(form);
  DestroyMenu(root);   // with its three submenus
  if (chosen > 0) ExecuteCommand(instance, static_cast<uint16_t>(chosen));
}
