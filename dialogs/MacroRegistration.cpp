/*
 * Edits the 80 registered macros and the eight event macros in one paged dialog.
 * MacroRegistrationDialog builds the page set, runs it and, after OK, has keys and toolbar
 * reloaded and the other editors told. The registration page works on a copy of the shared block:
 * ShowGroup puts ten entries into the controls and ReadGroup takes them back, so a change of group
 * must read before it shows. The event page keeps its edits in the controls until OK writes them.
 * Both pages find macro files through the process's current folder, which must be set before the
 * lists are filled.
 */
#include "dialogs/MacroRegistration.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/SettingsAccessors.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "files/FileDialog.h"
#include "files/FileDialogIds.h"
#include "files/HistoryCombo.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "bars/Toolbar.h"
#include "window/MenuParts.h"
#include "window/WindowLayout.h"

namespace {

constexpr int kGroups = 8;
constexpr int kRows = 10;
constexpr int kTitleChars = 30;
// Leaves room for the terminator in the 260-byte path that the event page reads into.
constexpr int kPathChars = 259;
const WCHAR kWorkProp[] = L"TwMacroWork";

// Entries 1 to 7 have no dialog of their own and share the window of entry 0. The procedures stay
// null here because the table is constant; MacroRegistrationDialog fills in two of them on a local
// copy. The index of an entry matters: 0 to 7 times ten is the first macro shown, and kGroups is
// the event page.
const PageTableEntry kMacroPages[kGroups + 1] = {
    {0, "1-10", IDD_MACRO_PAGE, nullptr, 49330, 0},   {0, "11-20", 0, nullptr, 49330, 0},
    {0, "21-30", 0, nullptr, 49330, 0},               {0, "31-40", 0, nullptr, 49330, 0},
    {0, "41-50", 0, nullptr, 49330, 0},               {0, "51-60", 0, nullptr, 49330, 0},
    {0, "61-70", 0, nullptr, 49330, 0},               {0, "71-80", 0, nullptr, 49330, 0},
    {0, "Event", IDD_MACRO_EVENTS, nullptr, 49455, 0},
};

// Belongs to the page window: allocated in WM_INITDIALOG, kept as a window property and freed in
// WM_DESTROY.
struct MacroWork {
  MacroRegistrationCopy copy;
  int group;   // the first entry shown: 0, 10, .. 70
};

// Null until WM_INITDIALOG has stored the property, so messages that arrive earlier must allow for
// it.
MacroWork* WorkOf(HWND page) { return static_cast<MacroWork*>(GetPropW(page, kWorkProp)); }

void AddComboText(HWND window, int combo, const char* text) {
  WIDETEXT w;
  SendDlgItemMessageW(window, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideTextOf(&w, text)));
}

// The list's own spelling of name when the list has it (compared without case).
void ListSpelling(HWND window, int combo, char* name, int size) {
  if (!name[0]) return;
  WIDETEXT w;
  // The start index -1 makes the search cover the whole list. With "ABC.MAC" listed, a stored
  // "abc.mac" becomes "ABC.MAC"; a name that is not listed, such as one with a folder, stays as it
  // was.
  const LRESULT at = SendDlgItemMessageW(window, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(WideTextOf(&w, name)));
  if (at < 0) return;
  WCHAR text[MAX_PATH + 1];
  // CB_GETLBTEXT takes no buffer size, so the length is checked before the text is fetched.
  if (SendDlgItemMessageW(window, combo, CB_GETLBTEXTLEN, at, 0) > MAX_PATH) return;
  SendDlgItemMessageW(window, combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  // Four bytes for each wide character and some for the terminator, so the conversion is not what
  // limits the name; the copy into name cuts it to size.
  char back[MAX_PATH * 4 + 4];
  WideToInternalZ(back, text);
  lstrcpynA(name, back, size);
}

// Up to chars characters of the item, cut as a whole character.
void ReadItem(HWND window, int item, char* out, int capacity, int chars) {
  out[0] = 0;
  GetDlgItemTextText(window, item, out, capacity);
  WCHAR wide[MAX_PATH + 1];
  const int n = MultiByteToWideChar(CP_ACP, 0, out, -1, wide, MAX_PATH + 1);
  // n counts the terminator too. With chars 30, a text of 31 characters gives n = 32 and is cut at
  // wide[30]; 30 characters give 31 and stay untouched. A failed conversion gives 0 and also
  // leaves the text as read.
  if (n > chars + 1) {
    wide[chars] = 0;
    WideCharToMultiByte(CP_ACP, 0, wide, -1, out, capacity, nullptr, nullptr);
  }
}

// Expects g to be a multiple of ten from 0 to 70 and the file lists to be filled already. It
// overwrites the controls, so edits that ReadGroup has not collected are lost.
void ShowGroup(HWND page, MacroWork* work, int g) {
  work->group = g;
  for (int i = 0; i < kRows; ++i) {
    REGISTERED_MACRO& e = work->copy.macros[g + i];
    // The entries were copied as raw bytes from the shared block, so both texts are terminated
    // here before they are used as strings.
    e.path[sizeof e.path - 1] = 0;
    e.title[sizeof e.title - 1] = 0;
    ListSpelling(page, IDC_MACRO_FILE + i, e.path, sizeof e.path);
    SetDlgItemTextText(page, IDC_MACRO_FILE + i, e.path);
    SetDlgItemTextText(page, IDC_MACRO_TITLE + i, e.title);
    char label[16];
    MacroRowLabel(g, i, label);
    SetDlgItemTextText(page, IDC_MACRO_LABEL + i, label);
  }
  char title[32] = "";
  // The first group has no stored title, so the titles start with the second: g = 10 reads at
  // offset 0 and g = 70 at 31 * 6 = 186, the last 31 of the 217 bytes. For g = 0 the box is
  // emptied and disabled.
  if (g > 0) memcpy(title, work->copy.groups + 31 * (g / 10 - 1), 31);
  title[31] = 0;
  SetDlgItemTextText(page, IDC_MACRO_GROUP_TITLE, title);
  EnableWindow(GetDlgItem(page, IDC_MACRO_GROUP_TITLE), g > 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so this does not run the group change
  // again.
  SendDlgItemMessageW(page, IDC_MACRO_GROUP, CB_SETCURSEL, g / 10, 0);
}

void ReadGroup(HWND page, MacroWork* work) {
  // The target is the group last shown, not the combo's selection, which has already moved on when
  // the user picks another group.
  const int g = work->group;
  for (int i = 0; i < kRows; ++i) {
    REGISTERED_MACRO& e = work->copy.macros[g + i];
    ReadItem(page, IDC_MACRO_FILE + i, e.path, sizeof e.path, kPathChars);
    ReadItem(page, IDC_MACRO_TITLE + i, e.title, sizeof e.title, kTitleChars);
  }
  if (g > 0) {
    char title[31];
    ReadItem(page, IDC_MACRO_GROUP_TITLE, title, sizeof title, kTitleChars);
    memcpy(work->copy.groups + 31 * (g / 10 - 1), title, 31);
  }
}

void ShowFolder(HWND page) {
  WCHAR folder[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, folder);
  SetDlgItemTextW(page, IDC_MACRO_FOLDER, folder);
}

// --- "1-10" .. "71-80" ------------------------------------------------------------------------
INT_PTR MacroRegistrationPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  MacroWork* work = WorkOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      // Zeroed memory means that without a shared block the page simply shows empty entries.
      work = static_cast<MacroWork*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(MacroWork)));
      if (!work) return TRUE;
      SetPropW(page, kWorkProp, work);
      BeginMsgFilterHook();
      // Must come before FillMacroFileCombo below, which lists the files of the current folder.
      ChangeDirToMacroFolder(context->settings);
      ShowFolder(page);
      for (int i = 0; i < kRows; ++i) {
        SendDlgItemMessageW(page, IDC_MACRO_FILE + i, CB_LIMITTEXT, kPathChars, 0);
        SendDlgItemMessageW(page, IDC_MACRO_TITLE + i, EM_LIMITTEXT, kTitleChars, 0);
        SubclassHistoryCombo(page, IDC_MACRO_FILE + i);
        FillMacroFileCombo(page, IDC_MACRO_FILE + i);
      }
      const char* format = LoadResText(IDS_MACRO_GROUP_FORMAT);
      for (int g = 0; g < kGroups; ++g) {
        char text[32];
        // The format takes two characters, the tens digits of both ends: g = 0 gives " 1 - 10", g
        // = 1 gives "11 - 20" and g = 7 gives "71 - 80". The built-in format stands in when the
        // resource text is empty.
        snprintf(text, sizeof text, format[0] ? format : "%c1 - %c0", g ? '0' + g : ' ', '1' + g);
        AddComboText(page, IDC_MACRO_GROUP, text);
      }
      SendDlgItemMessageW(page, IDC_MACRO_GROUP_TITLE, EM_LIMITTEXT, kTitleChars, 0);
      if (TarnwickSharedMem* helper = context->instance->shared.link.helper) {
        memcpy(work->copy.macros, helper->macros, sizeof work->copy.macros);
        memcpy(work->copy.groups, helper->macroGroups, sizeof work->copy.groups);
      }
      // Comes after the lists are filled, since ListSpelling looks the stored names up in them.
      ShowGroup(page, work, 0);
      return TRUE;
    }
    case WM_DESTROY:
      UnhookComboLists();
      EndMsgFilterHook();
      // The property goes before the memory, so WorkOf cannot hand out a freed pointer.
      RemovePropW(page, kWorkProp);
      TW_FREE(work);
      return FALSE;
    case WMX_PAGE_SHOWN: {
      PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
      // The first eight rows of the tree show this same window, so the row's index decides the
      // group: index 3 shows entries 30 to 39. The index of the event page is left out.
      if (work && pages && pages->currentIndex >= 0 && pages->currentIndex < kGroups) {
        ReadGroup(page, work);
        ShowGroup(page, work, pages->currentIndex * 10);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (!work) return FALSE;
      if (id == IDC_MACRO_GROUP && HIWORD(wParam) == CBN_SELCHANGE) {
        ReadGroup(page, work);
        const LRESULT g = SendDlgItemMessageW(page, IDC_MACRO_GROUP, CB_GETCURSEL, 0, 0);
        // A combo without a selection returns -1, which falls back to the first group.
        ShowGroup(page, work, g >= 0 && g < kGroups ? static_cast<int>(g) * 10 : 0);
        return TRUE;
      }
      if (id == IDOK) {
        // The visible group is the one whose edits may not be in the copy yet; the others were
        // read when the user left them.
        ReadGroup(page, work);
        if (TarnwickSharedMem* helper = context->instance->shared.link.helper) {
          memcpy(helper->macros, work->copy.macros, sizeof work->copy.macros);
          memcpy(helper->macroGroups, work->copy.groups, sizeof work->copy.groups);
          // The last editor to leave writes the assignments with the registrations.
          helper->keyChanged = 1;
        }
        RestoreCurrentDirectory(context->instance);
        return TRUE;
      }
      if (id == IDCANCEL) {
        RestoreCurrentDirectory(context->instance);
        return TRUE;
      }
      if (id >= IDC_MACRO_BROWSE && id < IDC_MACRO_BROWSE + kRows) {
        // Browse button, edit button and file box of a row have the same distance from their first
        // id, so the three id ranges must stay consecutive and in step.
        BrowseIntoCombo(context, page, IDC_MACRO_FILE + id - IDC_MACRO_BROWSE, "*.mac", 0);
        return TRUE;
      }
      if (id >= IDC_MACRO_EDIT && id < IDC_MACRO_EDIT + kRows) {
        EditRegisteredMacro(context, page, IDC_MACRO_FILE + id - IDC_MACRO_EDIT);
        return TRUE;
      }
      if (id == IDC_PAGE_HELP) {
        ShowHelp(context, 49330);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// --- "Event" ----------------------------------------------------------------------------------
struct EventRow {
  // Control ids of one event row; delay is 0 where the event has no delay box.
  int check, combo, browse, edit, delay;
};
// The position is part of the stored format: row r is event number r + 1 in GetEventMacro and
// WriteEventMacro, and its flag is EventBit(r). Reordering rows would attach the macros to other
// events.
const EventRow kEventRows[8] = {
    {1819, 1615, 1616, 1617, 0},    {1820, 1620, 1621, 1622, 0}, {1813, 1624, 1625, 1626, 0},
    {1814, 1628, 1629, 1630, 0},    {1815, 1632, 1633, 1634, 1823}, {1816, 1636, 1637, 1638, 1168},
    {1821, 1643, 1647, 1648, 0},    {1822, 1639, 1649, 1650, 1169},
};
constexpr uint32_t kEventEnabled = 0x1, kEventCache = 0x2, kEventRestoreDesktop = 0x1000;
// Rows 0 to 7 take bits 2 to 9, that is 0x4 to 0x200, clear of the three flags above.
uint32_t EventBit(int row) { return 1u << (row + 2); }

// Works from the current state of the boxes: 1331 governs everything, a row's own box governs its
// controls, and 2293 hangs on the box of row 0. It has to run again after one of these boxes
// changes.
void EventEnabling(HWND page) {
  const bool on = IsChecked(page, 1331);
  for (int r = 0; r < 8; ++r) {
    const EventRow& row = kEventRows[r];
    EnableItem(page, row.check, on);
    const bool rowOn = on && IsChecked(page, row.check);
    for (int id : {row.combo, row.browse, row.edit, row.delay})
      if (id) EnableItem(page, id, rowOn);
    if (r == 1) EnableItem(page, 1802, rowOn);
  }
  EnableItem(page, 1803, on);
  EnableItem(page, 2293, on && IsChecked(page, 1819));
}

INT_PTR EventMacroPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  SettingsPart* part = context->settings;
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      ChangeDirToMacroFolder(part);
      ShowFolder(page);
      // Event number 0 stands for the common flags, so no path or delay is asked for.
      const uint32_t flags = GetEventMacro(part, 0, nullptr, nullptr, 0);
      SetChecked(page, 1331, flags & kEventEnabled);
      SetChecked(page, 1803, flags & kEventCache);
      for (int r = 0; r < 8; ++r) {
        const EventRow& row = kEventRows[r];
        char path[360] = "";
        int delay = 0;
        GetEventMacro(part, r + 1, path, &delay, 0);
        // A flag without a path is shown unticked, and OK then clears it unless the user ticks the
        // row.
        SetChecked(page, row.check, path[0] && (flags & EventBit(r)));
        SendDlgItemMessageW(page, row.combo, CB_LIMITTEXT, kPathChars, 0);
        FillMacroFileCombo(page, row.combo);
        ListSpelling(page, row.combo, path, sizeof path);
        SetDlgItemTextText(page, row.combo, path);
        if (row.delay) {
          FillDelayCombo(page, row.delay);
          char text[16];
          // The text must match the entries made by FillDelayCombo. A stored 250 selects "250ms",
          // while 120 is not among the steps of 50 and selects the first entry, "0ms".
          snprintf(text, sizeof text, "%dms", delay);
          WIDETEXT w;
          const LRESULT at = SendDlgItemMessageW(page, row.delay, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(WideTextOf(&w, text)));
          SendDlgItemMessageW(page, row.delay, CB_SETCURSEL, at >= 0 ? at : 0, 0);
        }
      }
      SetChecked(page, 2293, flags & kEventRestoreDesktop);
      // Runs last because it reads back the boxes set above.
      EventEnabling(page);
      return TRUE;
    }
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        uint32_t flags = (IsChecked(page, 1331) ? kEventEnabled : 0) | (IsChecked(page, 1803) ? kEventCache : 0) |
                         (IsChecked(page, 2293) ? kEventRestoreDesktop : 0);
        for (int r = 0; r < 8; ++r) {
          const EventRow& row = kEventRows[r];
          // The flag and the path are independent: an unticked row still has its path and delay
          // written, so they are there when the row is ticked again.
          if (IsChecked(page, row.check)) flags |= EventBit(r);
          char path[260] = "";
          ReadItem(page, row.combo, path, sizeof path, kPathChars);
          int delay = 0;
          if (row.delay) {
            char text[16] = "";
            GetDlgItemTextText(page, row.delay, text, sizeof text);
            // atoi stops at the first letter, so "250ms" gives 250; an empty text gives 0.
            delay = atoi(text);
          }
          WriteEventMacro(part, r + 1, 0, path, delay);
        }
        // Written after the loop because the rows add their bits to flags there.
        WriteEventMacro(part, 0, flags, nullptr, 0);
        return TRUE;
      }
      // Asks when the box has just been ticked, not when it is cleared. No is the default button,
      // and an answer other than Yes takes the tick away again.
      if (id == 2293 && IsChecked(page, 2293)) {
        if (AppMessageBox(context->instance, page,
                          "If auto-execution macro at \"Restore-Desktop\" enabled, macro may incorrect acts. It is OK?",
                          nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
          SetChecked(page, 2293, false);
        return TRUE;
      }
      if (id == 1331) {
        EventEnabling(page);
        return TRUE;
      }
      // A match ends the search with the return below; the continue carries on for rows the id
      // does not belong to.
      for (int r = 0; r < 8; ++r) {
        const EventRow& row = kEventRows[r];
        if (id == row.check) EventEnabling(page);
        else if (id == row.browse) BrowseIntoCombo(context, page, row.combo, "*.mac", 0);
        else if (id == row.edit) EditRegisteredMacro(context, page, row.combo);
        else continue;
        return TRUE;
      }
      if (id == IDC_PAGE_HELP) {
        ShowHelp(context, 49455);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

INT_PTR MacroRegistrationFrameProc(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return PagedFrameDefault(context, frame, message, wParam, lParam);
}

// Where the dialog was left, for the next run of the process.
int g_lastMacroPage = 0;

}  // namespace

void BrowseIntoCombo(SettingsContext* context, HWND page, int combo, const char* pattern, int save) {
  // The folder is remembered before the file dialog runs, both to shorten the chosen path and to
  // be set again at the end.
  char folder[MAX_PATH * 4] = "";
  WCHAR wide[MAX_PATH];
  if (GetCurrentDirectoryW(MAX_PATH, wide)) WideToInternalZ(folder, wide);
  char chosen[1040] = "";
  if (ChooseFileDialog(&context->instance->fileDialog, pattern, chosen, save, nullptr, nullptr, page) == 1) {
    const size_t n = strlen(folder);
    const char* shown = chosen;
    if (n && _strnicmp(chosen, folder, n) == 0) {
      shown = chosen + n;
      // From "C:\Mac" the file "C:\Mac\a.mac" leaves "\a.mac", and the backslash is dropped. A
      // root such as "C:\" already ends in one, so there is nothing more to skip.
      if (*shown == '\\') ++shown;
    }
    SetDlgItemTextText(page, combo, shown);
    SetFocus(GetDlgItem(page, combo));
  }
  // An empty folder means the current folder could not be read and wide holds nothing usable.
  if (folder[0]) SetCurrentDirectoryW(wide);
}

void EditRegisteredMacro(SettingsContext* context, HWND page, int combo) {
  EditorInstance* instance = context->instance;
  WCHAR before[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, before);
  // Relative names are looked up and opened from here, so both ways out below must set the earlier
  // folder again.
  ChangeDirToMacroFolder(context->settings);
  char path[1040] = "";
  GetDlgItemTextText(page, combo, path, sizeof path);
  WIDETEXT w;
  if (path[0] && GetFileAttributesW(WideTextOf(&w, path)) == INVALID_FILE_ATTRIBUTES) {
    char question[1300];
    snprintf(question, sizeof question, "%s%s", path, LoadResText(IDS_CREATE_ASK));
    // No and Cancel do the same: nothing is opened.
    if (AppMessageBox(instance, page, question, path, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
      SetCurrentDirectoryW(before);
      return;
    }
  }
  if (path[0] && instance->program && instance->program->openCommandLine) {
    char line[1100];
    // The quotes keep a path with spaces in one piece. In a tabbed window the line becomes, for
    // example, /i "test.mac".
    snprintf(line, sizeof line, "%s\"%s\"", IsTabbedWindow(instance) ? "/i " : "", path);
    instance->program->openCommandLine(instance, line, 1, 1, 1, 0);
  }
  SetCurrentDirectoryW(before);
}


void MacroRowLabel(int g, int i, char* out) {
  const int n = g + i + 1;
  // The ampersand stands before the last digit, which differs within a group of ten, so each row
  // has its own mnemonic: g = 20, i = 4 gives n = 25 and "macro2&5:".
  snprintf(out, 16, "macro%c&%d:", n / 10 ? '0' + n / 10 : ' ', n % 10);
}

void FillDelayCombo(HWND window, int combo) {
  SendDlgItemMessageW(window, combo, CB_RESETCONTENT, 0, 0);
  for (int ms = 0; ms <= 1000; ms += 50) {
    char text[16];
    snprintf(text, sizeof text, "%dms", ms);
    AddComboText(window, combo, text);
  }
}

void FillMacroFileCombo(HWND window, int combo) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(L"*.MAC", &data);
  // No match leaves the combo as it is; names are added to what it already holds, because nothing
  // is cleared here.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      SendDlgItemMessageW(window, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(data.cFileName));
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

int MacroRegistrationDialog(SettingsContext* context) {
  // A context whose dialog is already running is refused, so the dialog does not open twice on it.
  if (!context || !context->settings || context->running) return 0;
  EditorInstance* instance = context->instance;
  SettingsPart* part = context->settings;
  CopySettingsRecord(&part->live, &part->snapshot, part);
  auto* pages = static_cast<PageSetDescriptor*>(calloc(1, sizeof(PageSetDescriptor)));
  if (!pages) return 0;
  PageTableEntry table[kGroups + 1];
  memcpy(table, kMacroPages, sizeof table);
  // The entries between these two keep a null procedure, since they use the first page's window.
  table[0].procedure = PageWrapper<MacroRegistrationPageProc>;
  table[kGroups].procedure = PageWrapper<EventMacroPageProc>;
  pages->useTree = 1;
  FillPageSet(pages, table, kGroups + 1);
  SetFrameMnemonics(pages, "L");
  pages->initParameter = instance;
  pages->currentIndex = g_lastMacroPage;
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  const int result = RunPagedDialog(context, IDD_MACRO_FRAME, PageWrapper<MacroRegistrationFrameProc>, top, pages, 1);
  // Read before the page set is freed, and kept after Cancel as well as after OK.
  g_lastMacroPage = pages->currentIndex;
  free(pages);
  if (result == IDOK) {
    ReloadKeyAssignment(instance);
    ToolbarKeyAssignChanged(instance);
    BroadcastToEditors(instance, WMX_KEYASSIGN_CHANGED, 0);
  }
  return result;
}
