// The "Multi line comment" page of the file-type configuration dialog: how a document is
// coloured (by its extension, by a chosen language, or by the configuration's own list of
// multi-line highlights) and the options of the chosen language. The user-defined list
// lives in its list view while the page stands (ConfigLists.h) and is written back on OK.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include <windows.h>
#include <commctrl.h>

#include "config/Colors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDetailIds.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/DialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsFileDialog.h"
#include "dialogs/TextLists.h"
#include "config/HilightText.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/DialogControls.h"
#include "files/EncodingKinds.h"
#include "files/HistoryCombo.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/StringIds.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

constexpr int kUserDefinedType = 27;
constexpr int kCWithIfdef = 21;

struct Language {
  int type;
  const WCHAR* name;
};
// The languages offered, in the order shown (21, C with its #ifdef parts coloured, shows
// as "C-language"; 27 is the user-defined list).
const Language kLanguages[] = {
    {0, L"none"},           {1, L"HTML/XML"},           {25, L"CSS"},          {5, L"C-language"},
    {6, L"VisualBasic"},    {7, L"Pascal/Delphi"},      {8, L"Assembly language"}, {9, L"Perl"},
    {26, L"Ruby"},          {28, L"Python"},            {10, L"VHDL"},         {11, L"Verilog"},
    {12, L"AutoLISP"},      {13, L"TeX"},               {14, L"PL/SQL"},       {15, L"Tarnwick macro"},
    {16, L"TarnTerm script"}, {17, L"FORTRAN77"},       {19, L"FORTRAN90"},    {22, L"UNIX shell script"},
    {23, L"Skyvane Explorer"},
};

const int kLanguageGroup[] = {IDC_COMMENT_LANGUAGE, IDC_COMMENT_NOTE, 0};
const int kUserGroup[] = {IDC_COMMENT_LIST_LABEL, IDC_COMMENT_LIST, IDC_COMMENT_PROPERTY, IDC_COMMENT_INSERT,
                          IDC_COMMENT_DELETE, IDC_COMMENT_REMOVE_ALL,
                          IDC_COMMENT_LIST_SAVE, IDC_COMMENT_LIST_LOAD, 0};
// Every property control; which are shown depends on the language.
const int kNoProperty[] = {IDC_COMMENT_NO_PROPERTY, 0};
const int kCProperties[] = {IDC_COMMENT_IFDEF, IDC_COMMENT_IFDEF_DETAIL, IDC_COMMENT_IFDEF_SAVE, IDC_COMMENT_IFDEF_LOAD, 0};
const int kMarkupProperties[] = {IDC_COMMENT_SCRIPT_LABEL, IDC_COMMENT_SCRIPT_NONE, IDC_COMMENT_ASP_VB,
                                 IDC_COMMENT_ASP_JS, IDC_COMMENT_JSP, IDC_COMMENT_PHP, IDC_COMMENT_XML,
                                 IDC_COMMENT_PHP_HERE_LABEL, IDC_COMMENT_PHP_HERE, IDC_COMMENT_PHP_HERE_HTML, 0};
const int kHereProperties[] = {IDC_COMMENT_HERE, IDC_COMMENT_HERE_HTML, 0};
const int kAnalyzeProperties[] = {IDC_COMMENT_ANALYZE_LABEL, IDC_COMMENT_STRING, IDC_COMMENT_COMMENT,
                                  IDC_COMMENT_MULTI_LINE, 0};
const int kScriptRadios[] = {IDC_COMMENT_SCRIPT_NONE, IDC_COMMENT_ASP_VB, IDC_COMMENT_ASP_JS, IDC_COMMENT_JSP,
                             IDC_COMMENT_PHP};

SettingsRecord* Live(SettingsContext* context) { return LiveSettings(context); }

// What the document's extension says: its language and whether it holds a server-side
// script or PHP.
struct ExtensionTraits {
  int type, asp, php;
};
const char* DocumentExtension(SettingsContext* context) {
  SettingsPart* part = context->settings;
  int code = 0;
  const char* ext = part->host.documentExtension ? part->host.documentExtension(&part->host, &code) : nullptr;
  return ext ? ext : "";
}

ExtensionTraits TraitsOfDocument(SettingsContext* context) {
  ExtensionTraits t = {0, 0, 0};
  t.type = BuiltinLanguageOfExtension(context->settings, DocumentExtension(context), nullptr, &t.asp, &t.php, nullptr);
  return t;
}

UINT CodePageOf(HWND page) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(page, L"TwCommentCp"))); }
HWND List(HWND page) { return GetDlgItem(page, IDC_COMMENT_LIST); }

int SelectedLanguage(HWND page) {
  const LRESULT at = SendDlgItemMessageW(page, IDC_COMMENT_LANGUAGE, CB_GETCURSEL, 0, 0);
  return at < 0 ? 0 : static_cast<int>(SendDlgItemMessageW(page, IDC_COMMENT_LANGUAGE, CB_GETITEMDATA, at, 0));
}

void ShowProperties(SettingsContext* context, HWND page) {
  const int type = SelectedLanguage(page);
  auto in = [type](std::initializer_list<int> types) {
    for (int t : types)
      if (t == type) return 1;
    return 0;
  };
  ShowEnableControls(page, kNoProperty, !in({1, 5, 9, 22, 26}));
  ShowEnableControls(page, kCProperties, type == 5);
  ShowEnableControls(page, kMarkupProperties, type == 1);
  ShowEnableControls(page, kHereProperties, in({9, 22, 26}));
  ShowEnableControls(page, kAnalyzeProperties, in({9, 26}));
  ShowWindow(GetDlgItem(page, IDC_COMMENT_NOTE), type == 1 ? SW_HIDE : SW_SHOW);
  const ExtensionTraits t = TraitsOfDocument(context);
  UpdateCommentModeControls(page, t.asp, t.php);
}

void RunMode(SettingsContext* context, HWND page) {
  const bool user = IsChecked(page, IDC_COMMENT_USER);
  ShowEnableControls(page, kLanguageGroup, !user);
  ShowEnableControls(page, kUserGroup, user);
  if (user) {
    for (const int* group : {kNoProperty, kCProperties, kMarkupProperties, kHereProperties, kAnalyzeProperties})
      ShowEnableControls(page, group, 0);
    return;
  }
  const bool automatic = IsChecked(page, IDC_COMMENT_AUTO);
  SetDlgItemTextW(page, IDC_COMMENT_MODE_NOTE, automatic ? L"Language is auto select by opened filetype." : L"");
  if (automatic) SelectLanguageEntry(page, TraitsOfDocument(context).type);
  ShowProperties(context, page);
}

// The #ifdef values, one a line in hidden edits: the "&Detail..." dialog edits the edits,
// the page loads and stores the record's lists.
struct IfdefList {
  int edit;
  SizedBlock SettingsRecord::*block;
};
const IfdefList kIfdefLists[] = {
    {IDC_COMMENT_DEFINES, &SettingsRecord::defines},
    {IDC_COMMENT_DEFINES_INVALID, &SettingsRecord::definesInvalid},
    {IDC_COMMENT_IFVALUE, &SettingsRecord::ifvalue},
    {IDC_COMMENT_IFVALUE_INVALID, &SettingsRecord::ifvalueInvalid},
};

void LoadIfdefLists(SettingsContext* context, HWND page) {
  for (const IfdefList& l : kIfdefLists) {
    const SizedBlock& b = Live(context)->*l.block;
    SetEditFromTextList(page, l.edit, b.data, static_cast<int>(b.size));
  }
}

// An empty edit leaves an empty list as it was stored (none, or the two closing zeros).
void StoreIfdefLists(SettingsContext* context, HWND page) {
  for (const IfdefList& l : kIfdefLists) {
    SizedBlock& b = Live(context)->*l.block;
    char* list = nullptr;
    int size = 0;
    ReadTextListFromEdit(page, l.edit, &list, &size);
    if (size == 0 && b.size <= 2) {
      FreeTextList(&list, &size);
      continue;
    }
    char* old = b.data;
    int oldSize = static_cast<int>(b.size);
    FreeTextList(&old, &oldSize);
    b.data = list;
    b.size = static_cast<uint32_t>(size);
  }
}

void CheckScript(HWND page, int id) {
  for (int r : kScriptRadios) SetChecked(page, r, r == id);
}

// The here-document boxes of PHP and of the other languages are one setting.
void MirrorHere(HWND page, int from) {
  const bool phpPair = from == IDC_COMMENT_PHP_HERE || from == IDC_COMMENT_PHP_HERE_HTML;
  const bool on = IsChecked(page, phpPair ? IDC_COMMENT_PHP_HERE : IDC_COMMENT_HERE);
  const bool html = IsChecked(page, phpPair ? IDC_COMMENT_PHP_HERE_HTML : IDC_COMMENT_HERE_HTML);
  SetChecked(page, IDC_COMMENT_HERE, on);
  SetChecked(page, IDC_COMMENT_PHP_HERE, on);
  SetChecked(page, IDC_COMMENT_HERE_HTML, html);
  SetChecked(page, IDC_COMMENT_PHP_HERE_HTML, html);
}

void LoadUserList(SettingsContext* context, HWND page) {
  HWND list = List(page);
  ListView_DeleteAllItems(list);
  int row = 0;
  for (const uint8_t* e = NextHilightMulti(Live(context), nullptr); e; e = NextHilightMulti(Live(context), e))
    SetMultiRow(CodePageOf(page), list, row++, e);
  if (row) ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void LoadPage(SettingsContext* context, HWND page) {
  const ConfigFields& c = Live(context)->fields.config;
  const FileTypeFields& m = c.more;
  const int mode = c.HilightType == kUserDefinedType ? IDC_COMMENT_USER : m.HilightAuto ? IDC_COMMENT_AUTO
                                                                                        : IDC_COMMENT_LANGUAGE_MODE;
  for (int r : {IDC_COMMENT_AUTO, IDC_COMMENT_LANGUAGE_MODE, IDC_COMMENT_USER}) SetChecked(page, r, r == mode);
  LoadUserList(context, page);
  SelectLanguageEntry(page, c.HilightType);
  SetChecked(page, IDC_COMMENT_IFDEF, c.ColorIfdef != 0);
  LoadIfdefLists(context, page);
  CheckScript(page, c.Asp && c.AspDefaultScript == 1 ? IDC_COMMENT_ASP_VB
                    : c.Asp && c.JspComment          ? IDC_COMMENT_JSP
                    : c.Asp                          ? IDC_COMMENT_ASP_JS
                    : c.Php                          ? IDC_COMMENT_PHP
                                                     : IDC_COMMENT_SCRIPT_NONE);
  SetChecked(page, IDC_COMMENT_XML, c.Xml != 0);
  SetChecked(page, IDC_COMMENT_HERE, m.CommentPropNumber != 0);
  SetChecked(page, IDC_COMMENT_HERE_HTML, m.CommentPropNumber == 2);
  MirrorHere(page, IDC_COMMENT_HERE);
  SetChecked(page, IDC_COMMENT_STRING, m.CommentPropFlags[0] != 0);
  SetChecked(page, IDC_COMMENT_MULTI_LINE, m.CommentPropFlags[1] != 0);
  SetChecked(page, IDC_COMMENT_COMMENT, m.CommentPropFlags[2] != 0);
  RunMode(context, page);
}

// The list into the record; the type becomes the user-defined one. 0 when a row is refused.
int WriteBackList(SettingsContext* context, HWND page) {
  const int ok = WriteBackHilightMulti(context, List(page), CodePageOf(page));
  ConfigFields& c = Live(context)->fields.config;
  c.HilightType = kUserDefinedType;
  c.more.HilightAuto = 0;
  UpdateHilightTypeFlags(Live(context));
  return ok;
}

void StorePage(SettingsContext* context, HWND page) {
  WriteBackList(context, page);
  if (IsChecked(page, IDC_COMMENT_USER)) return;
  ConfigFields& c = Live(context)->fields.config;
  FileTypeFields& m = c.more;
  const bool automatic = IsChecked(page, IDC_COMMENT_AUTO);
  c.ColorIfdef = IsChecked(page, IDC_COMMENT_IFDEF) ? 1 : 0;
  StoreIfdefLists(context, page);
  m.HilightAuto = automatic ? 1 : 0;
  if (automatic) {
    // As the configuration is read: the extension decides the script flags it knows of,
    // and only the script language of ASP is the page's.
    int type = BuiltinLanguageOfExtension(context->settings, DocumentExtension(context), Live(context), nullptr,
                                          nullptr, nullptr);
    if (type == 5 && c.ColorIfdef) type = kCWithIfdef;
    c.HilightType = static_cast<uint8_t>(type);
    if (IsChecked(page, IDC_COMMENT_ASP_VB)) c.AspDefaultScript = 1;
    else if (IsChecked(page, IDC_COMMENT_ASP_JS)) c.AspDefaultScript = 0;
  } else {
    int type = SelectedLanguage(page);
    if (type == 5 && c.ColorIfdef) type = kCWithIfdef;
    c.HilightType = static_cast<uint8_t>(type);
    c.Asp = c.JspComment = c.Php = c.Xml = 0;
    c.AspDefaultScript = 1;
    if (IsChecked(page, IDC_COMMENT_XML)) {
      c.Xml = 1;
    } else if (IsChecked(page, IDC_COMMENT_ASP_VB)) {
      c.Asp = 1;
    } else if (IsChecked(page, IDC_COMMENT_ASP_JS)) {
      c.Asp = 1;
      c.AspDefaultScript = 0;
    } else if (IsChecked(page, IDC_COMMENT_JSP)) {
      c.Asp = 1;
      c.AspDefaultScript = 0;
      c.JspComment = 1;
    } else if (IsChecked(page, IDC_COMMENT_PHP)) {
      c.Php = 1;
    }
  }
  UpdateHilightTypeFlags(Live(context));
  m.CommentPropNumber = !IsChecked(page, IDC_COMMENT_HERE) ? 0 : IsChecked(page, IDC_COMMENT_HERE_HTML) ? 2 : 1;
  m.CommentPropFlags[0] = IsChecked(page, IDC_COMMENT_STRING) ? 1 : 0;
  m.CommentPropFlags[1] = IsChecked(page, IDC_COMMENT_MULTI_LINE) ? 1 : 0;
  m.CommentPropFlags[2] = IsChecked(page, IDC_COMMENT_COMMENT) ? 1 : 0;
}

// The factory values; the user-defined list is not reset.
void ResetPage(SettingsContext* context, HWND page) {
  for (int r : {IDC_COMMENT_AUTO, IDC_COMMENT_LANGUAGE_MODE, IDC_COMMENT_USER}) SetChecked(page, r, r == IDC_COMMENT_AUTO);
  SetChecked(page, IDC_COMMENT_IFDEF, false);
  CheckScript(page, IDC_COMMENT_SCRIPT_NONE);
  SetChecked(page, IDC_COMMENT_PHP_HERE, true);
  SetChecked(page, IDC_COMMENT_PHP_HERE_HTML, false);
  SetChecked(page, IDC_COMMENT_XML, false);
  SetChecked(page, IDC_COMMENT_HERE, true);
  SetChecked(page, IDC_COMMENT_HERE_HTML, false);
  for (int id : {IDC_COMMENT_STRING, IDC_COMMENT_MULTI_LINE, IDC_COMMENT_COMMENT}) SetChecked(page, id, true);
  RunMode(context, page);
}

void DeleteSelected(HWND page) {
  HWND list = List(page);
  const int at = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (at < 0) return;
  ListView_DeleteItem(list, at);
  const int count = ListView_GetItemCount(list);
  if (count) {
    const int next = at < count ? at : count - 1;
    ListView_SetItemState(list, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

int RowColorAttribute(const uint8_t* entry) { return (entry[MULTI_OPTION1] | (entry[MULTI_OPTION1 + 1] << 8)) & 0x3F; }

// The selected row in the multi-line property dialog; a beep when none is selected.
void EditRow(SettingsContext* context, HWND page) {
  if (ListView_GetNextItem(List(page), -1, LVNI_SELECTED) < 0) {
    MessageBeep(0);
    return;
  }
  OpenMultiPropertyDialog(context, page, List(page), CodePageOf(page));
}

// The Design page at the colour item of the selected entry's colour.
void JumpToRowColor(SettingsContext* context, HWND page) {
  HWND list = List(page);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (row < 0 || !GetMultiRow(CodePageOf(page), list, row, entry, nullptr)) return;
  JumpToColorItem(context, MultiColorSlot(RowColorAttribute(entry)));
}

void RowMenu(SettingsContext* context, HWND page) {
  switch (HilightWordMenu(page)) {
    case 100: EditRow(context, page); break;
    case 101: JumpToRowColor(context, page); break;
    default: break;
  }
}

void RunSettingsFile(SettingsContext* context, HWND page, bool save, uint32_t parts) {
  context->settingsFileMode = save ? SETTINGS_FILE_SAVE_HILIGHT : SETTINGS_FILE_LOAD_HILIGHT;
  context->settingsFileParts = parts;
  const INT_PTR ending = RunSettingsFileDialog(context, page);
  // A loaded list is in the record: the page shows it.
  if (!save && ending == 1 && parts == HILIGHT_MULTI) LoadUserList(context, page);
}

bool CommentCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case IDC_COMMENT_AUTO:
    case IDC_COMMENT_LANGUAGE_MODE:
    case IDC_COMMENT_USER:
      RunMode(context, page);
      return true;
    case IDC_COMMENT_LANGUAGE:
      if (code == CBN_SELCHANGE) ShowProperties(context, page);
      return true;
    case IDC_COMMENT_IFDEF:
    case IDC_COMMENT_XML:
    case IDC_COMMENT_STRING:
    case IDC_COMMENT_SCRIPT_NONE:
    case IDC_COMMENT_ASP_VB:
    case IDC_COMMENT_ASP_JS:
    case IDC_COMMENT_JSP:
    case IDC_COMMENT_PHP:
      UpdateCommentModeControls(page, TraitsOfDocument(context).asp, TraitsOfDocument(context).php);
      return true;
    case IDC_COMMENT_HERE:
    case IDC_COMMENT_HERE_HTML:
    case IDC_COMMENT_PHP_HERE:
    case IDC_COMMENT_PHP_HERE_HTML:
      MirrorHere(page, id);
      UpdateCommentModeControls(page, TraitsOfDocument(context).asp, TraitsOfDocument(context).php);
      return true;
    case IDC_COMMENT_IFDEF_DETAIL:
      OpenIfdefValuesDialog(context, page);
      return true;
    case IDC_COMMENT_IFDEF_SAVE:
    case IDC_COMMENT_IFDEF_LOAD:
      RunSettingsFile(context, page, id == IDC_COMMENT_IFDEF_SAVE, HILIGHT_PREPROCESSOR);
      return true;
    case IDC_COMMENT_LIST_SAVE:
    case IDC_COMMENT_LIST_LOAD:
      RunSettingsFile(context, page, id == IDC_COMMENT_LIST_SAVE, HILIGHT_MULTI);
      return true;
    case IDC_COMMENT_PROPERTY:
      EditRow(context, page);
      return true;
    case IDC_COMMENT_INSERT:
      // A new row: nothing selected, so the dialog adds one at the end.
      ListView_SetItemState(List(page), -1, 0, LVIS_SELECTED);
      OpenMultiPropertyDialog(context, page, List(page), CodePageOf(page));
      return true;
    case IDC_COMMENT_DELETE:
      DeleteSelected(page);
      return true;
    case IDC_COMMENT_REMOVE_ALL:
      if (ShowMessageEx(context->instance, "Are you ready to all clear?", page,
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        ListView_DeleteAllItems(List(page));
      return true;
    case IDC_PAGE_HELP:
      ShowHelp(context, IsChecked(page, IDC_COMMENT_USER) ? 49415 : 49352);
      return true;
    default:
      return false;
  }
}

// A list the record cannot take keeps the dialog open; the record is left as it was.
bool ListVeto(SettingsContext* context, HWND page) {
  SettingsPart* part = context->settings;
  if (part->live.fields.config.HilightType == kUserDefinedType && part->host.invalidateColorCache)
    part->host.invalidateColorCache(&part->host);
  SettingsRecord* kept = StashLiveRecord(part);
  if (!kept) return false;
  const int ok = WriteBackList(context, page);
  RestoreLiveRecord(part, kept);
  if (ok) return false;
  char text[256] = "Highlight buffer overflown, or include invalid words.";
  LoadStringInternal(IDS_HL_OVERFLOW, text, sizeof text);
  ShowMessageEx(context->instance, text, page, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

// The "Show" column: the name of the entry's colour, in that colour.
void DrawRow(SettingsContext* context, HWND page, const DRAWITEMSTRUCT* d) {
  HWND list = List(page);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  if (!GetMultiRow(CodePageOf(page), list, static_cast<int>(d->itemID), entry, nullptr)) return;
  const bool enabled = IsWindowEnabled(list) != 0;
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  COLORREF text = GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  COLORREF back = GetSysColor(!enabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  HBRUSH fill = CreateSolidBrush(back);
  FillRect(d->hDC, &d->rcItem, fill);
  DeleteObject(fill);
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, text);
  const uint8_t* start = entry + MULTI_START;
  const uint8_t* end = start + (start[PART_SIZE] | (start[PART_SIZE + 1] << 8));
  const uint32_t kind = (entry[MULTI_OPTION2] | (entry[MULTI_OPTION2 + 1] << 8)) & 0xF;
  const char* texts[2] = {reinterpret_cast<const char*>(start + PART_TEXT),
                          kind == 3 || kind == 4 ? "" : reinterpret_cast<const char*>(end + PART_TEXT)};
  int left = d->rcItem.left;
  for (int column = 0; column < 3; ++column) {
    const int width = ListView_GetColumnWidth(list, column);
    RECT cell = {left + 4, d->rcItem.top, left + width - 2, d->rcItem.bottom};
    left += width;
    if (column < 2) {
      WCHAR wide[520];
      const int bytes = static_cast<int>(strnlen(texts[column], 259));
      const int units = DecodeInternalCp(CodePageOf(page), wide, texts[column], bytes, nullptr) / 2;
      DrawTextW(d->hDC, wide, units, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      continue;
    }
    const int attribute = RowColorAttribute(entry);
    for (const MultiColor& n : kMultiColors) {
      if (n.attribute != attribute) continue;
      char name[64] = "";
      LoadStringInternal(static_cast<unsigned>(n.nameId), name, sizeof name);
      if (enabled) {
        COLORREF fore = 0, under = 0;
        SlotSampleColors(context, MultiColorSlot(n.attribute), &fore, &under, nullptr);
        HBRUSH sample = CreateSolidBrush(under);
        FillRect(d->hDC, &cell, sample);
        DeleteObject(sample);
        SetTextColor(d->hDC, fore);
      }
      DrawTextA(d->hDC, name, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      break;
    }
  }
  if ((d->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(d->hDC, &d->rcItem);
}

// The words are in the code page of the configuration's font (the system's when it names no
// character set).
UINT WordCodePage(SettingsContext* context) {
  const int charset = Live(context)->fields.config.more.FontCharset;
  const UINT cp = charset >= 0 ? CharsetToCodePage(charset, nullptr) : 0;
  return cp ? cp : GetACP();
}

void InitPage(HWND page, SettingsContext* context) {
  SetPropW(page, L"TwCommentCp", reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(WordCodePage(context))));
  HWND languages = GetDlgItem(page, IDC_COMMENT_LANGUAGE);
  for (const Language& l : kLanguages) {
    const LRESULT at = SendMessageW(languages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.name));
    SendMessageW(languages, CB_SETITEMDATA, static_cast<WPARAM>(at), l.type);
  }
  SendMessageW(languages, CB_SETMINVISIBLE, 30, 0);
  SubclassDlgCombo(page, IDC_COMMENT_LANGUAGE);
  HWND list = List(page);
  KeepEnterInList(list);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  const struct {
    const WCHAR* name;
    int units;
  } columns[] = {{L"Begin string", 120}, {L"End string", 120}, {L"Show", 100}};
  for (int i = 0; i < 3; ++i) {
    RECT r = {0, 0, columns[i].units, 8};
    MapDialogRect(page, &r);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<WCHAR*>(columns[i].name);
    column.cx = r.right / 2;   // the list is narrower than the dialog's units
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

const EnvPageRoutines kCommentRoutines = {LoadPage, StorePage, ResetPage, CommentCommand, nullptr, nullptr, nullptr};

}  // namespace

INT_PTR MultiLineCommentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitPage(page, context);
      break;
    case WM_DESTROY:
      RemovePropW(page, L"TwCommentCp");
      break;
    case WMX_PAGE_QUERYCANCEL:
      if ((wParam == IDOK || wParam == IDC_PAGE_APPLY) && ListVeto(context, page)) return PageVeto(page);
      return FALSE;
    case WM_DRAWITEM:
      if (wParam == IDC_COMMENT_LIST) {
        DrawRow(context, page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_NOTIFY: {
      const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
      if (h->idFrom == IDC_COMMENT_LIST && h->code == LVN_KEYDOWN &&
          reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE) {
        DeleteSelected(page);
        return TRUE;
      }
      if (h->idFrom == IDC_COMMENT_LIST && h->code == NM_RETURN) {
        if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) JumpToRowColor(context, page);
        else EditRow(context, page);
        return TRUE;
      }
      if (h->idFrom == IDC_COMMENT_LIST && h->code == NM_DBLCLK) {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        const int edge = ListView_GetColumnWidth(h->hwndFrom, 0) + ListView_GetColumnWidth(h->hwndFrom, 1);
        if (click->ptAction.x < edge) EditRow(context, page);
        else RowMenu(context, page);
        return TRUE;
      }
      if (h->idFrom == IDC_COMMENT_LIST && h->code == NM_RCLICK) {
        RowMenu(context, page);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return RunConfigPage(kCommentRoutines, context, page, message, wParam, lParam);
}
