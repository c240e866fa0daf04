/*
 * Keeps the list of file associations in g_Setup.assoc and runs the wizard page and the two
 * dialogs that edit it. The list is filled from the registry, or with five default types when the
 * registry has none, and edits stay in memory here. Row i of the page's list box stands for entry
 * i, so each addition, removal or reload has to change both in step. Icon locations travel as
 * "file,index" text, where a negative index is a resource id, and are taken apart by
 * ParseIconLocation.
 */
#include "setup/SetupAssocList.h"

#include <commdlg.h>
#include <prsht.h>
#include <shellapi.h>
#include <initializer_list>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "setup/SetupIds.h"
#include "setup/SetupState.h"
#include "setup/SetupWizard.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

// First bytes of two-byte characters: 0x81 to 0x9F, and 0xE0 upwards. Bytes from 0xA0 to 0xDF
// stand alone.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Null is stored as empty text, and longer text is cut to fit 260 bytes.
void CopyField(char* field, const char* text) { CopyTextBounded(field, text ? text : "", 260); }

// The entry the change-icon dialog edits (the dialog runner passes no parameter).
int g_changeIconEntry = -1;

HICON IconOfLocation(const char* location) {
  char path[260];
  int index = ParseIconLocation(location, path);
  if (!path[0]) return nullptr;
  HICON icon = ExtractIconText(g_Setup.instance, path, (UINT)index);
  // ExtractIcon answers 1 for a file that cannot hold icons; that is no handle, so it becomes
  // null, which DrawIconItem skips.
  return reinterpret_cast<INT_PTR>(icon) == 1 ? nullptr : icon;
}

// A location without an icon still gets its row, with null as its data. Skipping it would shift
// the later rows away from their entries.
void FillAssocIconList(HWND list) {
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < g_Setup.assoc.count; ++i)
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)IconOfLocation(g_Setup.assoc.entries[i].iconLocation));
}

void EnableAssocButtons(HWND page, bool enable) {
  EnableWindow(GetDlgItem(page, IDC_ASSOC_REMOVE), enable);
  EnableWindow(GetDlgItem(page, IDC_ASSOC_CHANGE_ICON), enable);
}

// Lists the icons of the file from index 0 on and selects index; a negative index names an
// icon group resource, whose position among the file's groups it becomes. 1 when the file
// has icons.
int FillIconList(HWND dialog, const char* file, int index) {
  // Records which file the list shows; the dialog's OK compares this text with the path typed by
  // the user.
  SetupApi.SetDlgItemText(dialog, IDC_ICON_LISTED_FILE, file);
  HWND list = GetDlgItem(dialog, IDC_ICON_LIST);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (index < 0) {
    // Turns a resource id into a position: for index -3 and groups 1, 2 and 3 in that order, the
    // third call matches and found becomes 2. It stays -1 when no group has the id.
    struct Search {
      int id, position, found;
    } search = {-index, 0, -1};
    WIDETEXT wideFile;
    // Loaded as data only, so none of the file's code runs. A plain .ico file does not load this
    // way, and found stays -1.
    HMODULE module = LoadLibraryExW(WideTextOf(&wideFile, file), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module) {
      EnumResourceNamesW(
          module, reinterpret_cast<LPCWSTR>(RT_GROUP_ICON),
          [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            Search* s = reinterpret_cast<Search*>(param);
            // Groups named by a string cannot match a number, but they are still counted below,
            // since the icon positions count them too. The first match wins.
            if (IS_INTRESOURCE(name) && (int)(UINT_PTR)name == s->id && s->found < 0) s->found = s->position;
            ++s->position;
            return TRUE;
          },
          reinterpret_cast<LONG_PTR>(&search));
      FreeLibrary(module);
    }
    index = search.found;
  }
  int count = 0;
  // Asks for one icon after another until the file has no more, so count ends as the number of
  // rows added.
  for (;; ++count) {
    HICON icon = ExtractIconText(g_Setup.instance, file, (UINT)count);
    if (!icon || reinterpret_cast<INT_PTR>(icon) == 1) break;
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)icon);
  }
  // An index of -1, from a resource id that was not found, leaves no row selected.
  if (count > 0) SendMessageA(list, LB_SETCURSEL, (WPARAM)index, 0);
  // Drawing comes back on even for a file without icons, so the emptied list repaints.
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  return count > 0;
}

// The buffer must hold 1040 bytes. Its text is the starting name of the dialog, and it is changed
// only when a file was chosen.
int BrowseIconFile(HWND owner, char* file) {
  char name[1040];
  CopyTextBounded(name, file, sizeof name);
  // Pairs of label and pattern, each ended by a zero. The literal's own terminator supplies the
  // second zero that closes the list.
  static const char kFilter[] = "Icon files\0*.ico;*.exe;*.dll;*.twm\0All files\0*.*\0";
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.hwndOwner = owner;
  record.lpstrFilter = kFilter;
  record.lpstrFile = name;
  record.nMaxFile = sizeof name;
  record.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!SetupApi.GetOpenFileName(&record)) return 0;
  CopyTextBounded(file, name, 1040);
  return 1;
}

// Paints a row for both list boxes: icon and text on the wizard page, and the icon alone in the
// change-icon dialog, which passes null for the text.
void DrawIconItem(const DRAWITEMSTRUCT* item, const char* text) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item id of -1 means the list is empty and only its focus is being drawn; its data is no
  // icon then.
  if (item->itemID != (UINT)-1 && item->itemData) DrawIcon(dc, r.left + 5, r.top + 5, reinterpret_cast<HICON>(item->itemData));
  if (text) {
    RECT t = r;
    t.left += GetSystemMetrics(SM_CYICON) + 10;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an ampersand in a description as it is, instead of underlining the next
    // letter.
    SetupApi.DrawText(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

// Ends with 1 only when an entry was really appended, because the page then takes the last entry
// as the new one. Cancel and a refused entry both end with 2.
INT_PTR CALLBACK AddExtensionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindowOnScreen(dialog);
      SendDlgItemMessageA(dialog, IDC_ADD_EXTENSION_EDIT, EM_LIMITTEXT, 260, 0);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 2);
        return 1;
      }
      if (LOWORD(wParam) != IDOK) return 0;
      {
        char text[1100];
        SetupApi.GetDlgItemText(dialog, IDC_ADD_EXTENSION_EDIT, text, sizeof text);
        // One leading dot is dropped, so ".log" and "log" name the same type.
        const char* extension = text[0] == '.' ? text + 1 : text;
        char warning[40];
        CopyTextBounded(warning, LoadResString2(IDS_WARNING), sizeof warning);
        if (_stricmp(extension, "exe") == 0) {
          SetupMessageBox(dialog, "\"exe\" is application file.\nCan not association.", warning, MB_OK | MB_ICONERROR);
          return 1;
        }
        if (!extension[0]) {
          SetupMessageBox(dialog, LoadResString(IDS_INPUT_EXTENSION), nullptr, MB_OK);
          return 1;
        }
        static const struct { const char* extension; const char* question; } kRisky[] = {
            {"lnk", "\"lnk\" is shortcut file.\nIf associate, shortcut file will invalid."},
            {"bat", "\"bat\" file is executable file.\nAre you sure?"},
            {"cmd", "\"cmd\" file is executable file.\nAre you sure?"},
        };
        // Answering anything but OK leaves the dialog open with the text unchanged, so another
        // extension can be typed.
        for (const auto& risky : kRisky)
          if (_stricmp(extension, risky.extension) == 0 &&
              SetupMessageBox(dialog, risky.question, warning, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return 1;
        char key[300], progId[272], description[272];
        snprintf(key, sizeof key, ".%s", extension);
        SetupReadDefaultText(HKEY_CLASSES_ROOT, key, progId, sizeof progId - 1);
        // The question appears only when the extension has a ProgID and that ProgID has a
        // description to show. No is the default button, so a quick Enter does not take over the
        // type.
        if (progId[0]) {
          SetupReadDefaultText(HKEY_CLASSES_ROOT, progId, description, sizeof description - 1);
          if (description[0]) {
            char question[1200];
            snprintf(question, sizeof question, "%s file is already associated to %s.\nAre you sure?", extension,
                     description);
            if (SetupMessageBox(dialog, question, warning, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
              return 1;
          }
        }
        char icon[260], name[260];
        DefaultAssocInfo(extension, icon, name);
        // AddAssocEntry refuses an extension that is already listed, or any once the list is full.
        EndDialog(dialog, AddAssocEntry(extension, icon, name, "%1", "") ? 1 : 2);
      }
      return 1;
  }
  return 0;
}

// Shows the entry chosen by g_changeIconEntry and writes back to it only on OK, so Cancel needs
// nothing undone.
INT_PTR CALLBACK ChangeIconDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Guards the array access below, since the index comes from a global and not from the dialog
  // call.
  if (g_changeIconEntry < 0 || g_changeIconEntry >= g_Setup.assoc.count) {
    if (message == WM_INITDIALOG) EndDialog(dialog, 2);
    return 0;
  }
  ASSOCENTRY& entry = g_Setup.assoc.entries[g_changeIconEntry];
  HWND list = GetDlgItem(dialog, IDC_ICON_LIST);
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindowOnScreen(dialog);
      for (int id : {IDC_ICON_OPTION_LABEL, IDC_ICON_OPTION_EDIT}) {
        ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
        EnableWindow(GetDlgItem(dialog, id), TRUE);
      }
      // One row of icons, scrolled sideways.
      RECT r;
      GetWindowRect(list, &r);
      RECT client;
      GetClientRect(list, &client);
      // The frame's share is window height minus client height: 60 outside and 56 inside give 4.
      // One row then needs icon height, scroll bar, 10 pixels of margin and these borders.
      int borders = (r.bottom - r.top) - client.bottom;
      int height = GetSystemMetrics(SM_CYICON) + GetSystemMetrics(SM_CYHSCROLL) + 10 + borders;
      SetWindowPos(list, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageA(list, LB_SETITEMHEIGHT, 0, GetSystemMetrics(SM_CYICON) + 10);
      SendMessageA(list, LB_SETCOLUMNWIDTH, (WPARAM)(GetSystemMetrics(SM_CXICON) + 10), 0);
      SetupApi.SetDlgItemText(dialog, IDC_ICON_DESCRIPTION, entry.description);
      SetupApi.SetDlgItemText(dialog, IDC_ICON_OPTION_EDIT, entry.openArguments);
      char path[260];
      // The location is split because the edit field takes the bare path, while the index selects
      // the row.
      int index = ParseIconLocation(entry.iconLocation, path);
      SetupApi.SetDlgItemText(dialog, IDC_ICON_FILE, path);
      FillIconList(dialog, path, index);
      return 1;
    }
    case WM_DRAWITEM:
      if (wParam == IDC_ICON_LIST) {
        DrawIconItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), nullptr);
        return 1;
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          char path[1040], listed[1040];
          SetupApi.GetDlgItemText(dialog, IDC_ICON_FILE, path, sizeof path);
          SetupApi.GetDlgItemText(dialog, IDC_ICON_LISTED_FILE, listed, sizeof listed);
          int selected = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
          // OK is accepted only when a row is selected and the list still shows the typed file.
          // After a new path is typed, the first OK therefore just lists its icons, and the second
          // one takes the selection. A file without icons keeps the dialog open.
          if (selected < 0 || CompareNoCase(path, listed) != 0) {
            FillIconList(dialog, path, 0);
            return 1;
          }
          // The row number is stored, so an entry that came in with a resource id such as -3
          // leaves with a position from 0 upwards.
          snprintf(entry.iconLocation, sizeof entry.iconLocation, "%s,%d", listed, selected);
          SetupApi.GetDlgItemText(dialog, IDC_ICON_DESCRIPTION, entry.description, sizeof entry.description);
          SetupApi.GetDlgItemText(dialog, IDC_ICON_OPTION_EDIT, entry.openArguments, sizeof entry.openArguments);
          // Without %1 the editor would be started without the name of the file that was opened.
          if (!entry.openArguments[0]) CopyField(entry.openArguments, "%1");
          EndDialog(dialog, 1);
          return 1;
        }
        case IDCANCEL:
          EndDialog(dialog, 2);
          return 1;
        case IDC_ICON_BROWSE: {
          char file[1040];
          SetupApi.GetDlgItemText(dialog, IDC_ICON_FILE, file, sizeof file);
          if (BrowseIconFile(dialog, file)) {
            SetupApi.SetDlgItemText(dialog, IDC_ICON_FILE, file);
            FillIconList(dialog, file, 0);
          }
          return 1;
        }
        // Resets only the controls. The entry keeps its old values until OK, and the option text
        // is not reset.
        case IDC_ICON_DEFAULT: {
          char icon[260], description[260], path[260];
          DefaultAssocInfo(entry.extension, icon, description);
          int index = ParseIconLocation(icon, path);
          SetupApi.SetDlgItemText(dialog, IDC_ICON_FILE, path);
          SetupApi.SetDlgItemText(dialog, IDC_ICON_DESCRIPTION, description);
          FillIconList(dialog, path, index);
          return 1;
        }
      }
      return 0;
  }
  return 0;
}

}  // namespace

// For the key .txt, "tarnwick.txt" matches and "tarnwick.mac" does not. The prefix must match
// exactly, the extension in any case.
int IsEditorProgId(const char* key, const char* progId) {
  if (key[0] != '.' || strncmp(progId, "tarnwick", 8) != 0) return 0;
  // Rejects a longer word that merely starts the same way, such as "tarnwickx.txt".
  if (progId[8] != '.' && progId[8] != 0) return 0;
  const char* extension = progId[8] == '.' ? progId + 9 : progId + 8;
  return CompareNoCase(extension, key + 1) == 0;
}

// Appends at the end and answers 1, or answers 0 and leaves the list as it was: for missing
// storage, an empty extension, a duplicate or a full list.
int AddAssocEntry(const char* extension, const char* iconLocation, const char* description, const char* openArguments,
                  const char* printArguments) {
  if (!g_Setup.assoc.entries || !extension || !extension[0]) return 0;
  char lower[260];
  CopyTextBounded(lower, extension, sizeof lower);
  // Extensions are stored in lower case, which is why a plain strcmp is enough to find duplicates
  // here and the entry in RemoveAssocEntry.
  LowerCaseAscii(lower);
  for (int i = 0; i < g_Setup.assoc.count; ++i)
    if (strcmp(g_Setup.assoc.entries[i].extension, lower) == 0) return 0;
  if (g_Setup.assoc.count >= ASSOC_LIST_MAX) return 0;
  ASSOCENTRY& entry = g_Setup.assoc.entries[g_Setup.assoc.count++];
  CopyField(entry.extension, lower);
  CopyField(entry.iconLocation, iconLocation);
  CopyField(entry.description, description);
  // Only null becomes "%1". Empty text stays empty, and EditorCommandLine puts in the default when
  // the command is written.
  CopyField(entry.openArguments, openArguments ? openArguments : "%1");
  CopyField(entry.printArguments, printArguments);
  return 1;
}

void RemoveAssocEntry(const char* extension) {
  char lower[260];
  // The copy matters: the page passes the extension stored in the entry itself, which the memmove
  // below overwrites.
  CopyTextBounded(lower, extension, sizeof lower);
  LowerCaseAscii(lower);
  for (int i = 0; i < g_Setup.assoc.count; ++i) {
    if (strcmp(g_Setup.assoc.entries[i].extension, lower) != 0) continue;
    // Closes the gap and keeps the order. With 5 entries and i = 1, the 3 behind it move down by
    // one.
    memmove(&g_Setup.assoc.entries[i], &g_Setup.assoc.entries[i + 1],
            sizeof(ASSOCENTRY) * (size_t)(g_Setup.assoc.count - i - 1));
    --g_Setup.assoc.count;
    // AddAssocEntry keeps extensions unique, so there is no second match to look for.
    return;
  }
}

// Both outputs need 260 bytes. An unknown extension gets the text file icon and a description made
// from its name.
void DefaultAssocInfo(const char* extension, char* iconLocation, char* description) {
  // The icon ids are negated because a negative number in an icon location means a resource id and
  // not a position.
  static const struct { const char* extension; UINT text; int icon; } kKnown[] = {
      {"txt", IDS_ASSOC_TXT, -IDI_TEXT_FILE}, {"mac", IDS_ASSOC_MAC, -IDI_MACRO_FILE}, {"c", IDS_ASSOC_C, -IDI_C_FILE},
      {"cpp", IDS_ASSOC_CPP, -IDI_CPP_FILE},  {"h", IDS_ASSOC_H, -IDI_HEADER_FILE},
  };
  int icon = -IDI_TEXT_FILE;
  description[0] = 0;
  for (const auto& known : kKnown) {
    if (_stricmp(extension, known.extension) != 0) continue;
    CopyTextBounded(description, LoadResString(known.text), 260);
    icon = known.icon;
  }
  // For "log" this gives "LOG" followed by the general text from the resources.
  if (!description[0]) {
    char upper[260];
    CopyTextBounded(upper, extension, sizeof upper);
    UpperCaseAscii(upper);
    snprintf(description, 260, "%s%s", upper, LoadResString(IDS_ASSOC_OTHER));
  }
  // Names the setup folder, where the program runs from now; RegisterFileTypes moves the location
  // to the install folder when it writes it.
  snprintf(iconLocation, 260, "%s\\%s,%d", g_Setup.setupFolder, "TwSetup.exe", icon);
}

void LoadDefaultAssocList() {
  // Setting the count to zero is enough to empty the list, as nothing reads entries beyond it.
  g_Setup.assoc.count = 0;
  for (const char* extension : {"txt", "mac", "c", "cpp", "h"}) {
    char icon[260], description[260];
    DefaultAssocInfo(extension, icon, description);
    AddAssocEntry(extension, icon, description, "%1", "");
  }
}

// Rebuilds the list from the registry, and answers 0 when no extension belongs to the editor,
// which makes the page offer the defaults. Extensions beyond the list's limit are left out.
int LoadCurrentAssociations() {
  g_Setup.assoc.count = 0;
  char key[300];
  for (DWORD index = 0; RegEnumKeyA(HKEY_CLASSES_ROOT, index, key, sizeof key) == ERROR_SUCCESS; ++index) {
    if (key[0] != '.') continue;
    char progId[272];
    SetupReadDefaultText(HKEY_CLASSES_ROOT, key, progId, 271);
    if (!IsEditorProgId(key, progId)) continue;
    char description[260], icon[260], command[1100], open[260], print[260], path[400];
    SetupReadDefaultText(HKEY_CLASSES_ROOT, progId, description, sizeof description);
    snprintf(path, sizeof path, "%s\\DefaultIcon", progId);
    SetupReadDefaultText(HKEY_CLASSES_ROOT, path, icon, sizeof icon);
    snprintf(path, sizeof path, "%s\\shell\\open\\command", progId);
    SetupReadDefaultText(HKEY_CLASSES_ROOT, path, command, sizeof command);
    // The answer can be ignored: a command that starts another program leaves the arguments empty,
    // and the entry then falls back to the default arguments.
    IsEditorCommand(command, open);
    snprintf(path, sizeof path, "%s\\shell\\print\\command", progId);
    SetupReadDefaultText(HKEY_CLASSES_ROOT, path, command, sizeof command);
    IsEditorCommand(command, print);
    AddAssocEntry(key + 1, icon, description, open, print);
  }
  return g_Setup.assoc.count > 0;
}

// Tells whether a command line starts the editor and copies what follows the program, so
// "C:\Ed\ed.exe" /r %1 gives /r %1 when the editor is ed.exe. The arguments buffer needs 260 bytes
// and is emptied first, so it can be read after a 0 as well.
int IsEditorCommand(const char* command, char* arguments) {
  arguments[0] = 0;
  char text[1100];
  CopyTextBounded(text, command ? command : "", sizeof text);
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  const char* exe = g_Setup.editorExeName;
  size_t exeLength = strlen(exe);
  // An unquoted path that ends in the editor's name is the whole command, with blanks in its
  // folders allowed and no arguments.
  if (text[0] != '"' && n > exeLength && text[n - exeLength - 1] == '\\' && _stricmp(text + n - exeLength, exe) == 0)
    return 1;
  const char* p = text;
  const char* programStart = p;
  const char* lastSlash = nullptr;
  const char* programEnd;
  const char* rest;
  // Moves by whole characters, so a second byte that equals a backslash is not taken for one. A
  // lead byte right before the end counts as one byte, which keeps the walk inside the text.
  auto step = [](const char* q) { return IsLead((unsigned char)*q) && q[1] ? q + 2 : q + 1; };
  if (*p == '"') {
    programStart = ++p;
    while (*p && *p != '"') {
      if (*p == '\\') lastSlash = p;
      p = step(p);
    }
    programEnd = p;
    if (*p == '"') ++p;
    while (*p && *p != ' ') p = step(p);
    rest = *p ? p + 1 : p;
  } else {
    while (*p) {
      if (*p == '\\') lastSlash = p;
      // Without quotes a blank may belong to a folder name, so only one that follows ".exe" ends
      // the program. In C:\My Tools\ed.exe %1 the first blank is passed over and the second one
      // splits.
      if (*p == ' ' && p - programStart >= 4 && _strnicmp(p - 4, ".exe", 4) == 0) break;
      p = step(p);
    }
    programEnd = p;
    rest = *p ? p + 1 : p;
  }
  // A command without a backslash is a bare file name, compared from its start.
  const char* name = lastSlash ? lastSlash + 1 : programStart;
  if ((size_t)(programEnd - name) < exeLength || _strnicmp(name, exe, exeLength) != 0) return 0;
  CopyTextBounded(arguments, rest, 260);
  return 1;
}

// Splits "file,index" and answers the index; path needs 260 bytes. Quotes may enclose the file
// alone or the whole text: "C:\Ed\ed.exe",-3 gives C:\Ed\ed.exe and -3.
int ParseIconLocation(const char* text, char* path) {
  char copy[1100];
  CopyTextBounded(copy, text[0] == '"' ? text + 1 : text, sizeof copy);
  size_t n = strlen(copy);
  if (n > 0 && copy[n - 1] == '"') copy[--n] = 0;
  // The last comma is the separator, so commas in folder names do no harm when an index follows.
  char* comma = strrchr(copy, ',');
  int index = 0;
  // A location without a comma is a file whose first icon is meant.
  if (comma) {
    index = atoi(comma + 1);
    *comma = 0;
    size_t m = strlen(copy);
    // When only the file was quoted, its closing quote stood before the comma and shows up at the
    // end only now.
    if (m > 0 && copy[m - 1] == '"') copy[m - 1] = 0;
  }
  CopyTextBounded(path, copy, 260);
  return index;
}

// --- page 112 --------------------------------------------------------------------------------

INT_PTR CALLBACK AssociationListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Serves every message of the page; during the earliest ones, before the controls exist, this is
  // null and not used.
  HWND list = GetDlgItem(page, IDC_ASSOC_LIST);
  switch (message) {
    case WM_INITDIALOG:
      WizardPageInit(page);
      if (g_Setup.vista) {
        SetupApi.SetDlgItemText(page, IDC_ASSOC_INTRO, "\nSpecify file type associate to Vessa Editor.");
        ShowWindow(GetDlgItem(page, IDC_ASSOC_LIST_LABEL), SW_HIDE);
      }
      SendMessageA(list, LB_SETITEMHEIGHT, 0, GetSystemMetrics(SM_CYICON) + 10);
      // The defaults appear only when the registry has no association of the editor, so an
      // existing choice is never mixed with them.
      if (!LoadCurrentAssociations()) LoadDefaultAssocList();
      FillAssocIconList(list);
      EnableAssocButtons(page, false);
      return 1;
    case WM_DRAWITEM: {
      if (wParam != IDC_ASSOC_LIST) return 0;
      const DRAWITEMSTRUCT* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      char text[600] = "";
      // The unsigned comparison also turns away the id -1 of an empty list, which is then drawn
      // with empty text.
      if (item->itemID < (UINT)g_Setup.assoc.count) {
        const ASSOCENTRY& entry = g_Setup.assoc.entries[item->itemID];
        snprintf(text, sizeof text, "%s (%s)", entry.extension, entry.description);
      }
      DrawIconItem(item, text);
      return 1;
    }
    case WM_COMMAND: {
      int selected = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
      switch (LOWORD(wParam)) {
        case IDC_ASSOC_LIST:
          // A double click acts like the change button, by sending the page that button's command.
          if (HIWORD(wParam) == LBN_SELCHANGE) EnableAssocButtons(page, selected >= 0);
          else if (HIWORD(wParam) == LBN_DBLCLK) SendMessageA(page, WM_COMMAND, IDC_ASSOC_CHANGE_ICON, 0);
          return 0;
        case IDC_ASSOC_ADD:
          if (SetupApi.DialogBoxNoInit(g_Setup.instance, MAKEINTRESOURCEA(IDD_ADD_EXTENSION), page, AddExtensionDlgProc) ==
              1) {
            // AddAssocEntry appends, so the new entry is the last one and its row goes to the end
            // as well.
            int last = g_Setup.assoc.count - 1;
            SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)IconOfLocation(g_Setup.assoc.entries[last].iconLocation));
            SendMessageA(list, LB_SETCURSEL, (WPARAM)last, 0);
            EnableAssocButtons(page, true);
          }
          return 0;
        case IDC_ASSOC_REMOVE:
          if (selected >= 0 && selected < g_Setup.assoc.count) {
            // Entry and row go together; the rows behind them move up by one, just like the
            // entries. No row is selected afterwards, so the buttons are switched off.
            RemoveAssocEntry(g_Setup.assoc.entries[selected].extension);
            SendMessageA(list, LB_DELETESTRING, (WPARAM)selected, 0);
          }
          EnableAssocButtons(page, false);
          return 0;
        case IDC_ASSOC_DEFAULT:
          LoadDefaultAssocList();
          FillAssocIconList(list);
          EnableAssocButtons(page, false);
          return 0;
        case IDC_ASSOC_CHANGE_ICON:
          if (selected < 0 || selected >= g_Setup.assoc.count) return 0;
          // Hands the entry to ChangeIconDlgProc, which reads this index on every message; it is
          // set back to -1 once the dialog has closed.
          g_changeIconEntry = selected;
          if (SetupApi.DialogBoxNoInit(g_Setup.instance, MAKEINTRESOURCEA(IDD_CHANGE_ICON), page, ChangeIconDlgProc) ==
              1) {
            // A row's data is its icon handle, so a changed location needs a new handle there. The
            // text needs no update, because it is read from the entry at each drawing.
            SendMessageA(list, LB_SETITEMDATA, (WPARAM)selected,
                         (LPARAM)IconOfLocation(g_Setup.assoc.entries[selected].iconLocation));
            InvalidateRect(list, nullptr, TRUE);
          }
          g_changeIconEntry = -1;
          return 0;
      }
      return 0;
    }
    case WM_NOTIFY:
      // In this mode the page's activation sets the finish-only buttons in place of the usual
      // handling; all other notifications go to WizardPageNotify.
      if (reinterpret_cast<NMHDR*>(lParam)->code == (UINT)PSN_SETACTIVE && g_Setup.mode == SETUPMODE_ASSOC) {
        SetWizardFinishOnly();
        return 0;
      }
      return WizardPageNotify(page, reinterpret_cast<NMHDR*>(lParam));
  }
  return 0;
}
