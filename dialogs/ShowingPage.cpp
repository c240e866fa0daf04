// The "Showing" page of the file-type configuration dialog: the display switches of the
// Design page as plain boxes. It stores nothing: a change made here is handed to the Design
// page's matching item or control, and that page stores it on OK. The dialog makes all its
// pages at once, so the Design page stands while this one runs.
#include <initializer_list>

#include <windows.h>
#include <commctrl.h>

#include "config/FileTypeFields.h"
#include "config/SettingsRecord.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/HistoryCombo.h"
#include "platform/Messages.h"

namespace {

enum TargetKind { TO_ITEM, TO_BOX };

// A box of this page, what it shows, and where a change goes: the check of a colour item
// (by its name) or a control of the Design page.
struct ShowRow {
  int control;
  TargetKind kind;
  int target;
  int (*get)(const ConfigFields& c);   // 0, 1, or 2 for undecided (three-state boxes)
};

// An override makes the box undecided whatever the value is; 2 equals BST_INDETERMINATE, so the
// result can go straight to CheckDlgButton. Without the override a value of 5 gives 1 and 0 gives
// 0.
int Undecided(const ConfigFields& c, int override, int value) { return c.more.Overrides[override] ? 2 : value ? 1 : 0; }

// Some fields store the opposite of their box: HideCR, HideEOF and bit 4 of UnderLine clear it.
// Others share a field by bits: ShowBox 2 clears the wide-space box and checks the half-space one,
// and CurLineEx 5 checks the two "only" boxes but not the marked line. TabRuler 1 means the 8
// ruler and other values the 10 ruler, so exactly one of that pair is checked on loading.
const ShowRow kRows[] = {
    {IDC_SHOW_RETURN, TO_ITEM, IDS_CI_RETURN, [](const ConfigFields& c) { return c.more.HideCR ? 0 : 1; }},
    {IDC_SHOW_SENSE_RETURN, TO_BOX, IDC_DESIGN_SENSE_RETURN, [](const ConfigFields& c) { return c.more.ExConfig & 1; }},
    {IDC_SHOW_EOF, TO_ITEM, IDS_CI_EOF, [](const ConfigFields& c) { return c.more.HideEOF ? 0 : 1; }},
    {IDC_SHOW_TAB, TO_ITEM, IDS_CI_TAB, [](const ConfigFields& c) { return c.more.ShowTab ? 1 : 0; }},
    {IDC_SHOW_WIDE_SPACE, TO_ITEM, IDS_CI_SPACE, [](const ConfigFields& c) { return c.more.ShowBox & 1; }},
    {IDC_SHOW_SPACE, TO_ITEM, IDS_CI_HALF_SPACE, [](const ConfigFields& c) { return (c.more.ShowBox >> 1) & 1; }},
    {IDC_SHOW_MARKED_LINE, TO_BOX, IDC_DESIGN_HIGHLIGHT_LINE,
     [](const ConfigFields& c) { return static_cast<int>((c.more.CurLineEx >> 1) & 1); }},
    {IDC_SHOW_PARENTHESIS, TO_ITEM, IDS_CI_PARENTHESIS, [](const ConfigFields& c) { return c.more.ActiveKakko ? 1 : 0; }},
    {IDC_SHOW_LAST_UPDATED, TO_ITEM, IDS_CI_LAST_UPDATED, [](const ConfigFields& c) { return c.more.LastColor ? 1 : 0; }},
    {IDC_SHOW_EMAIL, TO_ITEM, IDS_CI_MAIL, [](const ConfigFields& c) { return c.more.ColorEmail ? 1 : 0; }},
    {IDC_SHOW_URL, TO_ITEM, IDS_CI_URL, [](const ConfigFields& c) { return c.more.ColorUrl ? 1 : 0; }},
    {IDC_SHOW_FILE_NAME, TO_ITEM, IDS_CI_FILE_NAME, [](const ConfigFields& c) { return c.more.ColorFN ? 1 : 0; }},
    {IDC_SHOW_RULER, TO_ITEM, IDS_CI_RULER, [](const ConfigFields& c) { return Undecided(c, OVERRIDE_RULER, c.more.Ruler); }},
    {IDC_SHOW_RULER_10, TO_BOX, IDC_DESIGN_RULER_10, [](const ConfigFields& c) { return c.more.TabRuler == 1 ? 0 : 1; }},
    {IDC_SHOW_RULER_8, TO_BOX, IDC_DESIGN_RULER_8, [](const ConfigFields& c) { return c.more.TabRuler == 1 ? 1 : 0; }},
    {IDC_SHOW_LINE_NUMBER, TO_ITEM, IDS_CI_LINE_NUMBER,
     [](const ConfigFields& c) { return Undecided(c, OVERRIDE_LINE_NO, c.more.ShowLineNo); }},
    {IDC_SHOW_PAGE_NUMBER, TO_BOX, IDC_DESIGN_PAGE_NO, [](const ConfigFields& c) { return c.more.ShowPageNo ? 1 : 0; }},
    {IDC_SHOW_CURSOR_LINE, TO_ITEM, IDS_CI_CURSOR_LINE, [](const ConfigFields& c) { return (c.more.UnderLine & 4) ? 0 : 1; }},
    {IDC_SHOW_ONLY_ACTIVE, TO_BOX, IDC_DESIGN_AT_ACTIVE, [](const ConfigFields& c) { return static_cast<int>(c.more.CurLineEx & 1); }},
    {IDC_SHOW_ONLY_NUMBER, TO_BOX, IDC_DESIGN_NUMBER_ONLY,
     [](const ConfigFields& c) { return static_cast<int>((c.more.CurLineEx >> 2) & 1); }},
};

HWND DesignPage(HWND page) {
  // Found by its template among the frame's pages, so the order of the pages does not matter. Null
  // when the page has no window; the callers then drop the change.
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (!pages) return nullptr;
  for (int i = 0; i < pages->pageCount; ++i)
    if (pages->slots[i].templateId == IDD_CONFIG_DESIGN && pages->slots[i].window) return pages->slots[i].window;
  return nullptr;
}

void SetStyle(HWND page, int id, bool threeState) {
  HWND box = GetDlgItem(page, id);
  const LONG style = GetWindowLongW(box, GWL_STYLE);
  // The low four bits of a button's style are its type. Just these are exchanged, so 0x50010006,
  // an automatic three-state box, becomes 0x50010003, an automatic check box, with the other
  // styles kept.
  SetWindowLongW(box, GWL_STYLE, (style & ~0xF) | (threeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX));
}

void ShowingRules(HWND page) {
  EnableItem(page, IDC_SHOW_SENSE_RETURN, IsChecked(page, IDC_SHOW_RETURN));
  // Compared with unchecked, so that an undecided box counts as on and its details stay within
  // reach. The line number box below is treated the same way.
  const bool ruler = IsDlgButtonChecked(page, IDC_SHOW_RULER) != BST_UNCHECKED;
  for (int id : {IDC_SHOW_RULER_10, IDC_SHOW_RULER_8, IDC_SHOW_RULER_DETAIL}) EnableItem(page, id, ruler);
  const bool numbers = IsDlgButtonChecked(page, IDC_SHOW_LINE_NUMBER) != BST_UNCHECKED;
  EnableItem(page, IDC_SHOW_PAGE_NUMBER, numbers);
  // The page length needs both boxes: with line numbers off it is disabled even while the page
  // number box is still checked.
  const bool pages = numbers && IsChecked(page, IDC_SHOW_PAGE_NUMBER);
  EnableItem(page, IDC_SHOW_PAGE_LINES, pages);
  EnableItem(page, IDC_SHOW_PAGE_UPDOWN, pages);
  const bool cursor = IsChecked(page, IDC_SHOW_CURSOR_LINE);
  for (int id : {IDC_SHOW_CURSOR_MODE, IDC_SHOW_ONLY_ACTIVE, IDC_SHOW_ONLY_NUMBER}) EnableItem(page, id, cursor);
}

void ShowingLoad(SettingsContext* context, HWND page) {
  const ConfigFields& c = LiveSettings(context)->fields.config;
  for (const ShowRow& r : kRows) {
    // The type is set before the state, since the undecided state belongs to three-state boxes. A
    // later load with a decided value turns the box back to two states.
    if (r.control == IDC_SHOW_RULER || r.control == IDC_SHOW_LINE_NUMBER) SetStyle(page, r.control, r.get(c) == 2);
    CheckDlgButton(page, r.control, static_cast<UINT>(r.get(c)));
  }
  // Setting the number raises EN_CHANGE at once, which would reach ForwardLines and write into the
  // Design page. The flag marks it as the program's own change.
  g_pageLinesEcho = true;
  SendDlgItemMessageW(page, IDC_SHOW_PAGE_UPDOWN, UDM_SETRANGE32, 2, 32767);
  // ShowPageNo is switch and length in one: 0 means off and shows 100 as the proposal, 60 shows
  // 60.
  SetDlgItemInt(page, IDC_SHOW_PAGE_LINES, static_cast<UINT>(c.more.ShowPageNo ? c.more.ShowPageNo : 100), FALSE);
  g_pageLinesEcho = false;
  // The low two bits are the mode; 3 has no entry and shows as the first one. UnderLine 5 gives 5
  // & 3 = 1, the underline mode, while its bit 4 clears the cursor line box.
  const int mode = c.more.UnderLine & 3;
  SendDlgItemMessageW(page, IDC_SHOW_CURSOR_MODE, CB_SETCURSEL, mode <= 2 ? mode : 0, 0);
  ShowingRules(page);
}

void Forward(HWND page, const ShowRow& r) {
  HWND design = DesignPage(page);
  if (!design) return;
  const int state = static_cast<int>(IsDlgButtonChecked(page, r.control));
  // A colour item has no control of its own, so its state is set in the list, which is then
  // repainted.
  if (r.kind == TO_ITEM) {
    HWND list = GetDlgItem(design, IDC_DESIGN_LIST);
    SetColorListState(list, r.target, state, ColorItemTable);
    InvalidateRect(list, nullptr, FALSE);
    return;
  }
  CheckDlgButton(design, r.target, static_cast<UINT>(state));
  // CheckDlgButton sends no notification, so the click is reported by hand for the Design page to
  // carry out what depends on the box.
  SendMessageW(design, WM_COMMAND, MAKEWPARAM(r.target, BN_CLICKED), 0);
}

void ForwardMode(HWND page) {
  HWND design = DesignPage(page);
  if (!design) return;
  const LRESULT at = SendDlgItemMessageW(page, IDC_SHOW_CURSOR_MODE, CB_GETCURSEL, 0, 0);
  // Index 0 and "no selection" (-1) both give the text mode. CheckRadioButton clears the other
  // buttons between the first and last id, so the three ids have to stay in one run with the
  // underline mode inside it.
  const int radio = at == 1 ? IDC_DESIGN_MODE_UNDERLINE : at == 2 ? IDC_DESIGN_MODE_BACK : IDC_DESIGN_MODE_TEXT;
  CheckRadioButton(design, IDC_DESIGN_MODE_TEXT, IDC_DESIGN_MODE_BACK, radio);
  SendMessageW(design, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
}

void ForwardLines(HWND page) {
  HWND design = DesignPage(page);
  // The flag breaks the circle between the two number boxes: it is set while this function writes
  // to the Design page, and a change that arrives while it is set is not passed on.
  if (!design || g_pageLinesEcho) return;
  WCHAR text[16] = L"";
  GetDlgItemTextW(page, IDC_SHOW_PAGE_LINES, text, 16);
  g_pageLinesEcho = true;
  SetDlgItemTextW(design, IDC_DESIGN_PAGE_LINES, text);
  g_pageLinesEcho = false;
}

// Only a control's own command (its window in lParam) is a change of the user's; the
// Design page's mirroring sets the boxes and, where a rule depends on them, sends the
// command with the box's window, which is handed back unchanged and does no harm.
bool ShowingCommand(HWND page, int id, int code, HWND from) {
  // True ends the handling of the command, also for notifications that change nothing, such as the
  // list dropping down; false leaves the id to RunConfigPage.
  if (id == IDC_SHOW_CURSOR_MODE) {
    if (code == CBN_SELCHANGE && from) ForwardMode(page);
    return true;
  }
  if (id == IDC_SHOW_PAGE_LINES) {
    // Guarded by g_pageLinesEcho inside ForwardLines and not by the sender's window, because an
    // edit box reports a change made by the program in the same way as typing.
    if (code == EN_CHANGE) ForwardLines(page);
    return true;
  }
  for (const ShowRow& r : kRows) {
    if (r.control != id) continue;
    if (r.control == IDC_SHOW_RULER || r.control == IDC_SHOW_LINE_NUMBER) {
      // The first decision of the user turns the box into a plain one, so further clicks switch
      // between on and off and do not return to undecided.
      if (IsDlgButtonChecked(page, id) != BST_INDETERMINATE) SetStyle(page, id, false);
    }
    if (from) Forward(page, r);
    // Runs for changes without a sender too, since the boxes they report have already changed.
    ShowingRules(page);
    return true;
  }
  return false;
}

// The factory values, each handed on as if clicked.
void ShowingReset(SettingsContext*, HWND page) {
  const struct {
    int control, state;
  } kDefaults[] = {{IDC_SHOW_RETURN, 1},      {IDC_SHOW_SENSE_RETURN, 0}, {IDC_SHOW_EOF, 1},        {IDC_SHOW_TAB, 0},
                   {IDC_SHOW_WIDE_SPACE, 0},  {IDC_SHOW_SPACE, 0},        {IDC_SHOW_MARKED_LINE, 1}, {IDC_SHOW_PARENTHESIS, 1},
                   {IDC_SHOW_LAST_UPDATED, 0}, {IDC_SHOW_EMAIL, 0},       {IDC_SHOW_URL, 1},        {IDC_SHOW_FILE_NAME, 0},
                   {IDC_SHOW_RULER, 1},       {IDC_SHOW_RULER_10, 1},     {IDC_SHOW_RULER_8, 0},    {IDC_SHOW_LINE_NUMBER, 1},
                   {IDC_SHOW_PAGE_NUMBER, 0}, {IDC_SHOW_ONLY_ACTIVE, 0},  {IDC_SHOW_ONLY_NUMBER, 0}};
  for (const auto& d : kDefaults) {
    // Removes the undecided state first, so the factory value is shown in a two-state box.
    if (d.control == IDC_SHOW_RULER || d.control == IDC_SHOW_LINE_NUMBER) SetStyle(page, d.control, false);
    CheckDlgButton(page, d.control, static_cast<UINT>(d.state));
    // The box's own window goes in lParam because ShowingCommand forwards a change just when a
    // sender is given. With 0 there, this page would show the factory values and the Design page
    // would store the old ones.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(d.control, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, d.control)));
  }
  // The echo flag is not set here, unlike in ShowingLoad: the EN_CHANGE this raises is meant to
  // carry the 100 over to the Design page.
  SetDlgItemInt(page, IDC_SHOW_PAGE_LINES, 100, FALSE);
  SendDlgItemMessageW(page, IDC_SHOW_CURSOR_MODE, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL does not raise CBN_SELCHANGE, so the message is sent by hand, again with the
  // sender's window.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_SHOW_CURSOR_MODE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SHOW_CURSOR_MODE)));
}

// OK and Apply: the Design page stores what this page shows.
void ShowingStore(SettingsContext*, HWND) {}

const EnvPageRoutines kShowingRoutines = {ShowingLoad, ShowingStore, ShowingReset, nullptr, nullptr, nullptr, nullptr};

}  // namespace

INT_PTR ShowingPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The order has to stay: the index is the mode in the low two bits of UnderLine, and
    // ForwardMode picks the radio button by it. The message goes on to RunConfigPage below, by
    // which time the entries exist for ShowingLoad to select.
    for (const WCHAR* mode : {L"Text color mode", L"Underline mode", L"Background mode"})
      SendDlgItemMessageW(page, IDC_SHOW_CURSOR_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
    SubclassDlgCombo(page, IDC_SHOW_CURSOR_MODE);
    ShowWindow(GetDlgItem(page, IDC_SHOW_RULER_DETAIL), SW_SHOW);
    ShowWindow(GetDlgItem(page, IDC_SHOW_ONLY_NUMBER), SW_SHOW);
  }
  // The link patterns are the Design page's, which opens their dialog and stores them.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_SHOW_CUSTOMIZE) {
    if (HWND design = DesignPage(page)) SendMessageW(design, WM_COMMAND, IDC_SHOW_CUSTOMIZE, 0);
    return TRUE;
  }
  // The ruler's detail is the environment's: that dialog stores it at once.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_SHOW_RULER_DETAIL) {
    OpenRulerDetailDialog(context, page);
    return TRUE;
  }
  // IDOK is held back from the row search and goes to RunConfigPage, as do the ids that
  // ShowingCommand does not know.
  if (message == WM_COMMAND && LOWORD(wParam) != IDOK &&
      ShowingCommand(page, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
    return TRUE;
  return RunConfigPage(kShowingRoutines, context, page, message, wParam, lParam);
}
