// The environment dialog's "Convert" page: the filter modules the convert command offers,
// in their order, and for the module selected every filter it offers with a check box (an
// unchecked one stays out of the filter menu). Each module is loaded only while it is
// selected, to list its filters and read its version, and freed at once.
#include "dialogs/EnvConvertPage.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/SettingsContext.h"
#include "files/FileDialog.h"
#include "platform/Bridge.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "search/ConversionFilter.h"
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/ShellPaths.h"
#include "window/WindowServices.h"

// The low half goes two ways: version 0x00010005 prints 1.05, while 0x00010203 has a low half of
// 515 and prints 1.23, 2 x 10 plus the last hex digit 3. In the second case the hex digit between
// them is dropped.
void ConvertVersionText(char* out, int size, const char* moduleName, uint32_t version) {
  const int major = static_cast<int>(version >> 16);
  const int low = static_cast<int>(version & 0xFFFF);
  const int minor = low < 256 ? low : (low / 256) * 10 + static_cast<int>(version & 0xF);
  snprintf(out, static_cast<size_t>(size), "%s Version: %d.%02d", moduleName, major, minor);
}

// Strips the program folder from the chosen path, comparing without regard to case. With the
// folder "C:\App\", the path "c:\app\my.twf" leaves "my.twf", which FilterModuleNameAcceptable
// then has to accept. On a 0 return out is left untouched.
int ConvertModuleListName(const char* programFolder, const char* chosen, char* out, int size) {
  const size_t folder = strlen(programFolder);
  // An empty folder has to be refused here, since a comparison over zero characters matches every
  // path.
  if (folder == 0 || _strnicmp(chosen, programFolder, folder) != 0) return 0;
  const char* rest = chosen + folder;
  if (!FilterModuleNameAcceptable(rest)) return 0;
  snprintf(out, static_cast<size_t>(size), "%s", rest);
  return 1;
}

// Cuts but never pads: "1011" with 2 filters gives "10", and with 6 filters it stays "1011",
// because a filter without a flag counts as checked.
void ConvertFlagsForFilters(const char* stored, int filters, char* out) {
  if (filters > CONVERT_MAX_FLAGS) filters = CONVERT_MAX_FLAGS;
  // The length is bounded, so a stored string that fills all 32 bytes without a terminator is not
  // read past its end.
  const int have = static_cast<int>(strnlen(stored, CONVERT_MAX_FLAGS));
  const int n = have < filters ? have : filters;
  memcpy(out, stored, static_cast<size_t>(n));
  out[n] = 0;
}

namespace {

constexpr char kDefaultModuleText[] = "(default convert)";
constexpr LPARAM kDefaultModuleData = 1;

HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

// Appends a row and attaches data to it. The data means something different in each list: in the
// module list it marks the default module, in the filter list it is the check mark.
void AddText(HWND list, const char* text, LPARAM data) {
  WCHAR wide[MAX_PATH + 40];
  InternalToWideN(wide, text, MAX_PATH + 40);
  const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, data);
}

// Leaves out empty when the row does not exist or its text is too long. LB_GETTEXTLEN does not
// count the terminator, so at most 299 units are let into the 300-unit buffer.
void ItemText(HWND list, int index, char* out, int size) {
  out[0] = 0;
  const LRESULT units = SendMessageW(list, LB_GETTEXTLEN, index, 0);
  if (units < 0 || units >= MAX_PATH + 40) return;
  WCHAR wide[MAX_PATH + 40];
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
  WideToInternalN(out, wide, size);
}

// A list box has no message that changes a row's text, so the row is deleted and inserted again at
// the same index. That drops its item data and selection, which the flags list, the one list this
// is used on, does not rely on.
void ReplaceText(HWND list, int index, const char* text) {
  WCHAR wide[MAX_PATH + 40];
  InternalToWideN(wide, text, MAX_PATH + 40);
  SendMessageW(list, LB_DELETESTRING, index, 0);
  SendMessageW(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(wide));
}

int Selected(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_GETCURSEL, 0, 0)); }

// The default module is told by its item data, not by its text, so a module file's name cannot be
// mistaken for it.
bool IsDefaultModule(HWND page, int index) {
  return SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_GETITEMDATA, index, 0) == kDefaultModuleData;
}

// The file part of a module name, for the version text.
const char* FileNameOf(const char* name) {
  const char* slash = strrchr(name, '\\');
  return slash ? slash + 1 : name;
}

// Lists the filters of the selected module, with its flags, and says its version or why
// it did not load.
void ShowSelectedModule(SettingsContext* context, HWND page) {
  HWND filters = Item(page, IDC_CONVERT_FILTERS);
  SendMessageW(filters, LB_RESETCONTENT, 0, 0);
  const int selected = Selected(page);
  // Without a selection (LB_ERR is -1) the filter list stays empty, the version is cleared and
  // there is nothing to remove.
  if (selected < 0) {
    SetDlgItemTextW(page, IDC_CONVERT_VERSION, L"");
    EnableItem(page, IDC_CONVERT_REMOVE, false);
    return;
  }
  HWND flagList = Item(page, IDC_CONVERT_FLAGS);
  char flags[CONVERT_MAX_FLAGS + 8];
  // The module list and the flags list run in parallel: row n of one belongs to row n of the
  // other. Every insert, move and delete has to be done on both.
  ItemText(flagList, selected, flags, sizeof flags);
  const bool isDefault = IsDefaultModule(page, selected);
  char name[MAX_PATH + 40];
  if (isDefault) snprintf(name, sizeof name, "%s", kDefaultFilterLibrary);
  else ItemText(Item(page, IDC_CONVERT_MODULES), selected, name, sizeof name);
  EnableItem(page, IDC_CONVERT_REMOVE, !isDefault);

  const EnvFields& env = LiveSettings(context)->fields.env;
  int bridged = 0;
  // A bridged load is asked for only when bit 1 of X64 is set. The bridged value set here must go
  // with the module into each later call, down to FreeLibraryBridged.
  HMODULE module = LoadFilterLibrary(name, (env.X64 & 2) ? &bridged : nullptr, 0);
  char text[MAX_PATH + 80] = "";
  if (!module && !(env.X64 & 2)) {
    int image32 = 0;
    // This second call is made for image32 alone, to choose a more exact message; its result is
    // not used as a module.
    LoadFilterLibrary(name, &image32, 1);
    if (image32) snprintf(text, sizeof text, "Cannot load 32bit twf");
  }
  if (module) {
    int count = 0;
    void* owned = nullptr;
    const FARPROC enumerate = GetProcAddressBridged(module, "EnumTarnwickFilter", bridged);
    const auto* list = enumerate ? static_cast<const FilterEntry*>(EnumFiltersBridged(enumerate, bridged, &owned)) : nullptr;
    const int stored = static_cast<int>(strlen(flags));
    // The array has no count: it ends at the first entry whose size field is not
    // sizeof(FilterEntry). With the flags "10" and three filters, the rows come out checked,
    // unchecked, checked.
    for (const FilterEntry* e = list; e && e->size == sizeof(FilterEntry); ++e, ++count) {
      const bool on = !(count < stored && flags[count] == '0');
      AddText(filters, e->menuText ? e->menuText : (e->exportName ? e->exportName : ""), on ? 1 : 0);
    }
    // Freed only after the loop, which reads the entries and their texts.
    FreeBridgedFilters(owned);
    char cut[CONVERT_MAX_FLAGS + 1];
    ConvertFlagsForFilters(flags, count, cut);
    // A newly added module starts with 32 flags; here they shrink to the number of filters it
    // really has. The row is replaced only when something was cut.
    if (strcmp(cut, flags) != 0) ReplaceText(flagList, selected, cut);
    const FARPROC version = GetProcAddressBridged(module, "TarnwickFilterGetVersion", bridged);
    if (version) ConvertVersionText(text, sizeof text, FileNameOf(name), GetFilterVersionBridged(version, bridged));
    FreeLibraryBridged(module, bridged);
    if (bridged) strncat(text, " (32bit)", sizeof text - strlen(text) - 1);
  }
  if (!module && !text[0]) snprintf(text, sizeof text, "Load module error.");
  SetDlgItemTextText(page, IDC_CONVERT_VERSION, text);
  // A macro that is running may be using the helper; otherwise a look at a module does not
  // leave it running.
  if (!context->instance || !context->instance->editing.macroRunning) StopBridgeProcess();
}

// LB_SETCURSEL sends no LBN_SELCHANGE, so the page has to be refreshed by hand. On an empty list
// the selection fails and ShowSelectedModule clears the page instead.
void SelectModule(SettingsContext* context, HWND page, int index) {
  SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_SETCURSEL, index, 0);
  GetListBoxMaxTextWidth(Item(page, IDC_CONVERT_MODULES));
  ShowSelectedModule(context, page);
}

void LoadConvertPage(SettingsContext* context, HWND page) {
  SubclassCheckList(Item(page, IDC_CONVERT_FILTERS), 0);
  HWND modules = Item(page, IDC_CONVERT_MODULES), flagList = Item(page, IDC_CONVERT_FLAGS);
  SendMessageW(modules, LB_RESETCONTENT, 0, 0);
  SendMessageW(flagList, LB_RESETCONTENT, 0, 0);
  const SettingsRecord* r = LiveSettings(context);
  for (int i = 0; r->filterAddins && i < r->filterAddinCount; ++i) {
    const FilterAddinEntry& e = r->filterAddins[i];
    // An empty path in the record stands for the default module; StoreConvertPage writes it back
    // the same way.
    if (e.path[0]) AddText(modules, e.path, 0);
    else AddText(modules, kDefaultModuleText, kDefaultModuleData);
    char flags[CONVERT_MAX_FLAGS + 1];
    // The record keeps the flags as bytes with a length, not as a terminated string, so the length
    // is forced into 0 to 32 before the copy and the terminator is added here.
    const int n = e.nameLength < 0 ? 0 : e.nameLength > CONVERT_MAX_FLAGS ? CONVERT_MAX_FLAGS : e.nameLength;
    memcpy(flags, e.name, static_cast<size_t>(n));
    flags[n] = 0;
    AddText(flagList, flags, 0);
  }
  SelectModule(context, page, 0);
}

// Builds a whole new array from the two lists and swaps it in at the end. The old array is freed
// only once the new one is complete.
void StoreConvertPage(SettingsContext* context, HWND page) {
  SettingsRecord* r = LiveSettings(context);
  HWND modules = Item(page, IDC_CONVERT_MODULES), flagList = Item(page, IDC_CONVERT_FLAGS);
  const int count = static_cast<int>(SendMessageW(modules, LB_GETCOUNT, 0, 0));
  auto* entries = static_cast<FilterAddinEntry*>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterAddinEntry) * static_cast<uint32_t>(count > 0 ? count : 1)));
  // Without memory the modules stay as they were: nothing of them is lost.
  if (!entries) return;
  for (int i = 0; i < count; ++i) {
    FilterAddinEntry& e = entries[i];
    // The default module's row is skipped: the zeroed allocation already gives it the empty path
    // that marks it.
    if (!IsDefaultModule(page, i)) ItemText(modules, i, e.path, MAX_PATH);
    char flags[CONVERT_MAX_FLAGS + 8];
    ItemText(flagList, i, flags, sizeof flags);
    e.nameLength = static_cast<int32_t>(strnlen(flags, CONVERT_MAX_FLAGS));
    memcpy(e.name, flags, static_cast<size_t>(e.nameLength));
  }
  if (r->filterAddins) TW_FREE(r->filterAddins);
  r->filterAddins = entries;
  r->filterAddinCount = count;
}

// Leaves the default module alone with an empty flags string, which means that all its filters are
// checked. The record changes only when the page is stored.
void ResetConvertPage(SettingsContext* context, HWND page) {
  HWND modules = Item(page, IDC_CONVERT_MODULES), flagList = Item(page, IDC_CONVERT_FLAGS);
  SendMessageW(modules, LB_RESETCONTENT, 0, 0);
  SendMessageW(flagList, LB_RESETCONTENT, 0, 0);
  AddText(modules, kDefaultModuleText, kDefaultModuleData);
  AddText(flagList, "", 0);
  SelectModule(context, page, 0);
}

// by is -1 or 1. A move past either end does nothing; otherwise the flags row travels with its
// module and the selection follows both.
void MoveModule(SettingsContext* context, HWND page, int by) {
  const int at = Selected(page);
  const int count = static_cast<int>(SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_GETCOUNT, 0, 0));
  if (at < 0 || at + by < 0 || at + by >= count) return;
  ListBoxMoveItem(page, IDC_CONVERT_MODULES, at, at + by);
  ListBoxMoveItem(page, IDC_CONVERT_FLAGS, at, at + by);
  SelectModule(context, page, at + by);
}

void RemoveModule(SettingsContext* context, HWND page) {
  const int at = Selected(page);
  // The default module cannot be removed, whatever state the button is in.
  if (at < 0 || IsDefaultModule(page, at)) return;
  SendDlgItemMessageW(page, IDC_CONVERT_MODULES, LB_DELETESTRING, at, 0);
  SendDlgItemMessageW(page, IDC_CONVERT_FLAGS, LB_DELETESTRING, at, 0);
  SelectModule(context, page, 0);
}

void AddModule(SettingsContext* context, HWND page) {
  EditorInstance* instance = context->instance;
  if (!instance) return;
  // Paired with RestoreCurrentDirectory at the end. The early return stands before it, so every
  // path that resets the directory also restores it.
  ResetCurrentDirectory();
  char chosen[1040] = "";
  if (ChooseFileDialog(&instance->fileDialog, "*.TWF64;*.TWF", chosen, 0, nullptr, nullptr, page) == 1) {
    char folder[MAX_PATH * 3] = "";
    GetProgramFolder(folder);
    char name[MAX_PATH];
    if (!ConvertModuleListName(folder, chosen, name, sizeof name)) {
      // The convert command loads filter modules from the program folder alone: a module
      // from anywhere else would be one that any settings file could name.
      ShowMessageEx(instance, "Filter modules are loaded from the program folder only.", page,
                    MB_ICONEXCLAMATION | MB_OK);
    } else {
      HWND modules = Item(page, IDC_CONVERT_MODULES);
      AddText(modules, name, 0);
      char all[CONVERT_MAX_FLAGS + 1];
      // The number of filters is not known before the module is loaded, so all 32 flags start as
      // checked; selecting the new row loads the module and cuts them.
      memset(all, '1', CONVERT_MAX_FLAGS);
      all[CONVERT_MAX_FLAGS] = 0;
      AddText(Item(page, IDC_CONVERT_FLAGS), all, 0);
      // The new module was appended, so its index is the count less one.
      SelectModule(context, page, static_cast<int>(SendMessageW(modules, LB_GETCOUNT, 0, 0)) - 1);
      SetFocus(modules);
    }
  }
  RestoreCurrentDirectory(instance);
}

bool ConvertCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case IDC_CONVERT_MODULES:
      if (code == LBN_SELCHANGE) ShowSelectedModule(context, page);
      return true;
    case IDC_CONVERT_ADD:
      AddModule(context, page);
      return true;
    case IDC_CONVERT_REMOVE:
      RemoveModule(context, page);
      return true;
    case IDC_CONVERT_UP:
      MoveModule(context, page, -1);
      return true;
    case IDC_CONVERT_DOWN:
      MoveModule(context, page, 1);
      return true;
    default:
      return false;
  }
}

// A filter toggled: the selected module's flags follow the list.
void FiltersToggled(HWND page) {
  const int selected = Selected(page);
  if (selected < 0) return;
  HWND filters = Item(page, IDC_CONVERT_FILTERS);
  const int count = static_cast<int>(SendMessageW(filters, LB_GETCOUNT, 0, 0));
  char flags[CONVERT_MAX_FLAGS + 1];
  int n = 0;
  // Rebuilds the string from the check marks of the whole list: three rows with the second
  // unchecked give "101". It stops at 32 flags, the most the record holds.
  for (; n < count && n < CONVERT_MAX_FLAGS; ++n) flags[n] = SendMessageW(filters, LB_GETITEMDATA, n, 0) ? '1' : '0';
  flags[n] = 0;
  ReplaceText(Item(page, IDC_CONVERT_FLAGS), selected, flags);
}

const EnvPageRoutines kConvertRoutines = {LoadConvertPage, StoreConvertPage, ResetConvertPage, ConvertCommand,
                                          nullptr, nullptr, nullptr};

}  // namespace

// Drawing and toggling of the check list are answered here; every other message goes to the shared
// page code with this page's routines.
INT_PTR ConvertPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DRAWITEM && wp == IDC_CONVERT_FILTERS) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    // A list box without rows still asks to be drawn when it has the focus, with an itemID of -1;
    // there is no text to fetch then.
    if (item->itemID == static_cast<UINT>(-1)) return TRUE;
    char name[MAX_PATH + 40];
    ItemText(item->hwndItem, static_cast<int>(item->itemID), name, sizeof name);
    DrawCheckListRow(item, name, 0);
    return TRUE;
  }
  if (m == WMX_CHECKLIST_TOGGLED) {
    FiltersToggled(w);
    return TRUE;
  }
  return RunEnvPage(kConvertRoutines, c, w, m, wp, lp);
}
