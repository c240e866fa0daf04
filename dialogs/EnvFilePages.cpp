// The environment dialog's "File" group: the File page and Open, Save, Encode 2, Fast
// open, Auto save and Sharing.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/FileTypesDialog.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/FileDialog.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/Addins.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/Addins.h"
#include "shell/NetExClient.h"
#include "shell/WindowWrappers.h"

namespace {

// Reset puts this list into the filter edit 262. The "&0 Default" row of the button 1428 repeats
// the same patterns as a wide string, so the two have to be changed together.
const char kDefaultSpec[] = "*.txt;*.log;*.htm*;*.mac;*.cpp;*.c;*.h";

// The folder browser over a page: starts at the edit's folder, puts the choice there.
void BrowseIntoEdit(SettingsContext* context, HWND page, int edit) {
  // The current directory belongs to the whole process, so it is kept here and put back at the
  // end, whether a folder was chosen or not.
  char remembered[MAX_PATH] = "";
  GetCurrentDirectoryText(sizeof remembered, remembered);
  char folder[1040] = "";
  GetDlgItemTextText(page, edit, folder, 260);
  // An empty edit leaves the current directory alone, so browsing then begins from wherever the
  // process stands.
  if (folder[0]) SetCurrentDirectoryText(folder);
  if (BrowseForFolder(&context->instance->fileDialog, page, folder)) {
    SetDlgItemTextText(page, edit, folder);
    SetFocus(GetDlgItem(page, edit));
  }
  // Nothing is restored when the directory could not be read at the start, since the buffer is
  // then still empty.
  if (remembered[0]) SetCurrentDirectoryText(remembered);
}

// Works in place and keeps the length: "C:/bak/x" becomes "C:\bak\x". A DBCS lead byte is stepped
// over with its trail byte, so the walk stays on character borders. A lead byte right before the
// terminator is not skipped, which keeps the loop from running past the end.
void SlashesToBackslashes(char* text) {
  for (char* p = text; *p; ++p) {
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) {
      ++p;
      continue;
    }
    if (*p == '/') *p = '\\';
  }
}

// --- File ------------------------------------------------------------------------------------
// The radios of OpenDlg in the order the effective choice is looked for.
const ControlBinding kFilePage[] = {
    BindCheck(1360, TW_FIELD(env.UseBinaryMode), 0, 0),        // "Use &binary mode"
    BindCheckInverted(483, TW_FIELD(env.NoKKCCtrl), 0, 0),     // "Close IME at &DialogBox opening"
    BindCheck(1331, TW_FIELD(env.UseTwnetex), 0, 0),           // network explorer
    BindEnd(),
};

// Gives the first checked radio in this order, or 0 when none is checked, which StoreFilePage
// takes as "leave the stored kind". The add-in radio 2234 comes last, so a system radio still
// checked beside it would win; code that checks 2234 must clear the others first.
int FileRadioChoice(HWND page) {
  for (int id : {517, 515, 225, 223, 518, 2234})
    if (IsChecked(page, id)) return id;
  return 0;
}

// Multi selection (1267) is greyed for 225 because that radio has a single kind, 2, without a
// multi twin. With no radio checked the choice is 0, which leaves 1267 enabled and greys 1360 and
// 1773.
void FileRadioRule(HWND page) {
  const int choice = FileRadioChoice(page);
  EnableItem(page, 1267, choice != 225);
  EnableItem(page, 1360, choice == 515 || choice == 517 || choice == 518 || choice == 2234);
  EnableItem(page, 1773, choice == 2234);
}

// The folder edit and its browse button follow the box 1809. Call it after each change of that box
// made by code, since setting a check this way sends no click.
void FileFolderRule(HWND page) {
  EnableItem(page, 1810, IsChecked(page, 1809));
  EnableItem(page, 1811, IsChecked(page, 1809));
}

// The file-manager add-in's controls are shown only while its library is found.
bool AddinControlsShown(HWND page) {
  // The control's own style bit is read, not IsWindowVisible, which would also answer no while the
  // page or frame around it is hidden. StoreFilePage depends on this to decide whether the
  // add-in's boxes mean anything.
  HWND use = GetDlgItem(page, 2237);
  return use && (GetWindowLongW(use, GWL_STYLE) & WS_VISIBLE);
}

// "Use &Mossgate add-in" offers its radio; unchecked, the radio's choice goes back to the
// system dialog it stood for.
void MossgateBoxRule(HWND page) {
  // The radio is moved off 2234 before FileRadioRule runs, as that rule enables controls by the
  // radio it finds checked. The box 2239 remembers which system dialog the add-in looked like:
  // checked gives 517, clear gives 515.
  const bool use = IsChecked(page, 2237);
  EnableItem(page, 2234, use);
  if (!use && IsChecked(page, 2234)) {
    SetChecked(page, 2234, false);
    SetChecked(page, IsChecked(page, 2239) ? 517 : 515, true);
  }
  FileRadioRule(page);
  EnableItem(page, 2238, use);
  // The version button stays usable with the add-in switched off, since asking for the version
  // does not depend on the box.
  EnableItem(page, 2240, true);
}

// LoadFilePage calls this when the add-in's library is found. Showing the controls here is also
// what makes AddinControlsShown answer yes later, and so lets StoreFilePage write the add-in's
// bits.
void LoadMossgateControls(HWND page, const EnvFields& env) {
  static const struct {
    int id;
    const char* caption;
  } kControls[] = {{2234, "Mossgate"}, {1773, ">"}, {2237, "Use &Mossgate add-in"}, {2238, "Deta&il..."},
                   {2240, "Ver&sion..."}};
  for (const auto& c : kControls) {
    SetDlgItemTextText(page, c.id, c.caption);
    ShowWindow(GetDlgItem(page, c.id), SW_SHOW);
    EnableItem(page, c.id, true);
  }
  // Kinds 5 and 6 belong to radio 517, so 2239 is checked for them. StoreFilePage turns it back
  // into 5, or 3 when clear, plus 1 for multi selection: a stored 6 loads as 2239 and 1267 checked
  // and is saved as 5 + 1 = 6.
  SetChecked(page, 2239, env.OpenDlgKind == 5 || env.OpenDlgKind == 6);
  SetChecked(page, 2237, env.ExplorerMossgate[0] != 0);
  // Byte 0 says that the add-in is enabled, byte 1 that its radio is the choice; both are needed.
  // The system radios are cleared first because FileRadioChoice looks at them before 2234.
  if (env.ExplorerMossgate[0] && env.ExplorerMossgate[1]) {
    for (int id : {223, 225, 515, 517, 518}) SetChecked(page, id, false);
    SetChecked(page, 2234, true);
  }
  if (!env.ExplorerMossgate[0]) EnableItem(page, 2234, false);
  MossgateBoxRule(page);
}

// ">": which system dialog the add-in's dialog looks like.
void ChooseMossgateLook(HWND page) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const bool like2000 = IsChecked(page, 2239);
  AppendMenuW(menu, MF_STRING | (like2000 ? MF_CHECKED : 0), 1, L"Windows2000 like(&1)");
  AppendMenuW(menu, MF_STRING | (like2000 ? 0 : MF_CHECKED), 2, L"Windows95 like(&2)");
  RECT r;
  GetWindowRect(GetDlgItem(page, 1773), &r);
  // With TPM_RETURNCMD the menu returns the chosen item number instead of posting a command, and 0
  // when it is dismissed. On 0 the look in 2239 stays as it was.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.right, r.top, 0, page, nullptr);
  DestroyMenu(menu);
  if (chosen) SetChecked(page, 2239, chosen == 1);
  SetFocus(GetDlgItem(page, 2234));
  // Clicking the ">" button can leave it as the default button, so the frame is told that Enter
  // means OK again.
  SendMessageW(GetParent(page), DM_SETDEFID, IDOK, 0);
}

// The message box appears when either step fails: the add-in object cannot be made, or it shows no
// detail dialog.
void ShowMossgateDetail(SettingsContext* context, HWND page) {
  if (CreateMossgateAddin(1) && MossgateShowDetail(page)) return;
  AppMessageBox(context->instance, page, "No detail", nullptr, MB_OK | MB_ICONINFORMATION);
}

// Tries the add-in's own version box first. Failing that, the library is loaded and its exported
// version function asked; if the library or the export is absent, nothing is shown.
void ShowMossgateVersion(SettingsContext* context, HWND page) {
  if (CreateMossgateAddin(0) && MossgateShowVersion(page)) return;
  HMODULE library = LoadMossgateLibrary();
  if (!library) return;
  auto version = reinterpret_cast<uint32_t(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "MossgateGetVersion")));
  if (version) {
    char text[32];
    // The number is printed as eight hexadecimal digits with leading zeros, so 0x01020003 reads
    // "Version 01020003".
    snprintf(text, sizeof text, "Version %08X", static_cast<unsigned>(version()));
    AppMessageBox(context->instance, page, text, "Mossgate.dll", MB_OK);
  }
  // The library may go only now, because the function pointer called above points into it.
  FreeLibrary(library);
}

// The network explorer add-in is used only when it can be had.
void NetExBoxRule(SettingsContext* context, HWND page) {
  // The add-in is probed only when the box has just been ticked or is still ticked. A failed probe
  // takes the tick back after the message, so the detail button below ends up greyed as well.
  if (IsChecked(page, 1331)) {
    NetExClient client;
    InitNetExClient(&client);
    if (!ProbeNetExAddin(&client)) {
      AppMessageBox(context->instance, page, "Not found Skyvane Explorer addin.", nullptr, MB_OK);
      SetChecked(page, 1331, false);
    }
  }
  EnableItem(page, 1229, IsChecked(page, 1331));
}

// "&Version...": the add-in's About box, else its version in the page and a box.
void ShowNetExVersion(SettingsContext* context, HWND page) {
  // The wait cursor covers the probe and the creation of the add-in object; the former cursor is
  // kept and put back at the end on both branches.
  HCURSOR kept = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  NetExClient client;
  InitNetExClient(&client);
  if (ProbeNetExAddin(&client) && CreateNetExClient(&client, 0)) {
    // Stays 0 when the About call fails or reports that nothing was shown, and that is what starts
    // the fallback with the version text.
    int shown = 0;
    // The owner window travels as a plain 64-bit number, so the handle is widened through
    // intptr_t.
    const NetExArg owner = NetExNumberArg(static_cast<int64_t>(reinterpret_cast<intptr_t>(page)));
    NetExCallNumber(&client, "About", DISPATCH_METHOD, &owner, 1, &shown);
    if (!shown) {
      // The text begins as "unknown" and is replaced only by a version that was read and is not
      // empty.
      char version[64] = "", text[96] = "unknown", caption[64] = "";
      if (NetExCallText(&client, "Version", DISPATCH_PROPERTYGET, nullptr, 0, version, sizeof version) && version[0])
        snprintf(text, sizeof text, "Twnetex.dll %s", version);
      SetDlgItemTextText(page, 1456, text);
      ShowWindow(GetDlgItem(page, 1456), SW_SHOW);
      // The text of control 1457, which LoadFilePage hides, serves as the caption of the box.
      GetDlgItemTextText(page, 1457, caption, sizeof caption);
      AppMessageBox(context->instance, page, text, caption, MB_OK);
    }
  } else {
    AppMessageBox(context->instance, page, "Skyvane Explorer not installed.", nullptr, MB_OK | MB_ICONINFORMATION);
  }
  // Reached whether the add-in was found or not, so the client initialised above is released on
  // both branches.
  FreeNetExClient(&client);
  SetCursor(kept);
  RefreshMouseCursor();
}

// The steps depend on each other: the radios and bindings are set first, the enabling rules run on
// them, and the add-in part comes later because it may move the choice to 2234 and then runs the
// rules again itself.
void LoadFilePage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  const EnvFields& env = live->fields.env;
  // Indexed by OpenDlgKind. Apart from kind 2, the kinds come in pairs sharing a radio, the second
  // one with multi selection: 3 and 4 both give 515, and only 4 also checks 1267. StoreFilePage
  // holds the reverse mapping and must change with this table.
  static const int kKindRadio[9] = {223, 223, 225, 515, 515, 517, 517, 518, 518};
  for (int id : {223, 225, 515, 517, 518, 2234}) SetChecked(page, id, false);
  // A kind above 8 would read past the table. It leaves every system radio clear, and storing the
  // page then keeps the value, unless the add-in's radio is checked.
  if (env.OpenDlgKind <= 8) SetChecked(page, kKindRadio[env.OpenDlgKind], true);
  const int k = env.OpenDlgKind;
  SetChecked(page, 1267, k == 1 || k == 4 || k == 6 || k == 8);
  BindingsLoad(page, live, kFilePage);
  FileRadioRule(page);
  OSVERSIONINFOW os{sizeof os};
  // Radio 518 is offered from Windows major version 6 on; a failing version query greys it too.
  EnableItem(page, 518, GetVersionExW(&os) && os.dwMajorVersion >= 6);
  // The default folder is held in the shared memory block, not in the settings record. Without a
  // view of that block, the box and the edit keep the state they had.
  TarnwickShareMem2ex* shared = context->instance->shared.link.view;
  if (shared) {
    // The folder counts as switched on only when the kind byte is set and the path is not empty.
    SetChecked(page, 1809, shared->defaultFolderKind && shared->defaultFolder[0]);
    SetDlgItemTextText(page, 1810, shared->defaultFolder);
  }
  FileFolderRule(page);
  char filter[260] = "";
  ReadOpenFilterSpec(context->settings, filter);
  // This has to follow the loading of the system radios, since it clears them when the add-in's
  // dialog is the stored choice.
  if (FindMossgateLibrary(nullptr)) LoadMossgateControls(page, env);
  SendDlgItemMessageW(page, 262, EM_LIMITTEXT, 259, 0);
  SetDlgItemTextText(page, 262, filter);
  ShowWindow(GetDlgItem(page, 1457), SW_HIDE);
  ShowWindow(GetDlgItem(page, 1456), SW_HIDE);
  ShowWindow(GetDlgItem(page, 2086), SW_SHOW);
  EnableItem(page, 1229, IsChecked(page, 1331));
  // Without the network add-in registered nothing of it can be chosen.
  if (!IsNetExRegistered(0))
    for (int id : {1331, 1229, 1457, 1456, 2086}) EnableItem(page, id, false);
}

// Reads the controls back into the live record, the shared memory and the filter setting. The kind
// is worked out from radio and multi box together, the reverse of kKindRadio in LoadFilePage.
void StoreFilePage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  const bool multi = IsChecked(page, 1267);
  switch (FileRadioChoice(page)) {
    case 223: env.OpenDlgKind = multi ? 1 : 0; break;
    case 225: env.OpenDlgKind = 2; break;
    case 515: env.OpenDlgKind = multi ? 4 : 3; break;
    case 517: env.OpenDlgKind = multi ? 6 : 5; break;
    case 518: env.OpenDlgKind = multi ? 8 : 7; break;
    // The add-in stores the kind of the system dialog it looks like, so turning the add-in off
    // later leaves a usable system choice. With 2239 and 1267 checked this gives 5 + 1 = 6, with
    // both clear 3.
    case 2234: env.OpenDlgKind = (IsChecked(page, 2239) ? 5 : 3) + (multi ? 1 : 0); break;
    default: break;   // no radio: unchanged
  }
  // The add-in's boxes are shown and loaded only where its library is found: elsewhere
  // they say nothing of the stored bits, which stay.
  if (AddinControlsShown(page)) {
    env.ExplorerMossgate[1] = IsChecked(page, 2234);
    env.ExplorerMossgate[0] = IsChecked(page, 2237);
  }
  // The path is written even when the box 1809 is clear; the kind byte alone switches it off. The
  // text is therefore still there when the page is opened again.
  if (TarnwickShareMem2ex* shared = context->instance->shared.link.view) {
    char folder[1040] = "";
    GetDlgItemTextText(page, 1810, folder, sizeof folder);
    lstrcpynA(shared->defaultFolder, folder, sizeof shared->defaultFolder);
    // The kind is the first byte of the path, so "C:\work" stores 'C', which is 67. An empty path
    // stores 0 even with the box ticked.
    shared->defaultFolderKind = IsChecked(page, 1809) && folder[0] ? static_cast<uint8_t>(folder[0]) : 0;
  }
  BindingsStore(page, live, kFilePage);
  char filter[260] = "";
  GetDlgItemTextText(page, 262, filter, sizeof filter);
  WriteOpenFilterSpec(context->settings, filter);
}

// Changes controls and leaves the settings alone; they follow when the page is stored. The radio
// 517 is checked before FileRadioRule runs, as that rule greys controls by the current choice. The
// "Use &Mossgate add-in" box keeps its state, though the add-in's radio is cleared.
void ResetFilePage(SettingsContext*, HWND page) {
  for (int id : {2234, 518, 517, 515, 225, 223, 1267, 1360, 1809, 483, 1331}) SetChecked(page, id, false);
  FileFolderRule(page);
  EnableItem(page, 1229, false);
  SetChecked(page, 517, true);
  FileRadioRule(page);
  SetDlgItemTextText(page, 1810, "");
  SetDlgItemTextText(page, 262, kDefaultSpec);
}

// The button cases only look like the other pages': each button opens its own detail dialog.
bool FileCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 223: case 225: case 515: case 517: case 518: case 2234:
      FileRadioRule(page);
      return true;
    case 1809:
      FileFolderRule(page);
      return true;
    case 1811:
      BrowseIntoEdit(context, page, 1810);
      return true;
    case 2241:
      OpenSaveAsOtherDialog(context, page);
      return true;
    case 1804:
      OpenCompleteAnyDialog(context, page);
      return true;
    case 1228:
      // The rows are stored at once, whatever the environment dialog's ending.
      if (OpenFileTypesDialog(context, page) == IDOK) {
        // Runs only after OK in the file types dialog: first the rows are saved, then the settings
        // applied, and last the editors told, so that they are notified after the new state is in
        // place.
        SaveCustomSpecs(context->settings);
        ApplyEnvironment(context, APPLY_PLAIN, 0);
        BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
      }
      return true;
    case 1428: {
      // The strings go in pairs, a menu label and the filter it stands for, and the null ends the
      // list.
      static const WCHAR* const kSpecs[] = {L"&0 Default", L"*.txt;*.log;*.htm*;*.mac;*.cpp;*.c;*.h",
                                            L"&1 Text file(*.txt)", L"*.txt", nullptr};
      ChooseTextIntoEdit(page, 1428, 262, kSpecs);
      return true;
    }
    case 1331:
      NetExBoxRule(context, page);
      return true;
    case 1229:
      OpenNetExplorerDetailDialog(context, page);
      return true;
    case 2086:
      ShowNetExVersion(context, page);
      return true;
    case 2237:
      MossgateBoxRule(page);
      return true;
    case 1773:
      ChooseMossgateLook(page);
      return true;
    case 2238:
      ShowMossgateDetail(context, page);
      return true;
    case 2240:
      ShowMossgateVersion(context, page);
      return true;
    default:
      return false;
  }
}

// The order is load, store, reset, command, veto. Members left out at the end of the list are
// null, so this page has no veto.
const EnvPageRoutines kFileRoutines = {LoadFilePage, StoreFilePage, ResetFilePage, FileCommand, nullptr};

// --- Open ------------------------------------------------------------------------------------
const ControlBinding kOpenPage[] = {
    BindCheckInverted(413, TW_FIELD(env.TacidOpen), 0, 0),     // "Pro&mpt when the file at search path ..."
    BindCheck(1159, TW_FIELD(env.SingleDragDrop), 0, 0),       // "Dra&g && Drop  file at single window"
    BindCheck(199, TW_FIELD(env.NewFilePrompt[0]), 0, 1),      // "Show p&rompt if file not found ..."
    BindCheck(200, TW_FIELD(env.NewFilePrompt[1]), 0, 1),      // "Show pr&ompt if shared other process"
    BindEnd(),
};

// The record keeps narrow text while the list box is addressed through the wide API, so each path
// is converted on its way in.
void AddListText(HWND page, const char* text) {
  WIDETEXT wide;
  WideTextOf(&wide, text);
  SendDlgItemMessageW(page, 1181, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.text));
}

void LoadOpenPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  SendDlgItemMessageW(page, 1181, LB_RESETCONTENT, 0, 0);
  // Loading stops at the first empty slot, so a gap would hide the paths behind it. StoreOpenPage
  // keeps the slots packed from the front for this reason.
  for (int i = 0; i < SEARCH_PATH_SLOTS && live->searchPaths[i]; ++i) AddListText(page, live->searchPaths[i]);
  BindingsLoad(page, live, kOpenPage);
}

// The new slots are filled completely before an old one is released. Rows that are empty or too
// long are passed over without using up a slot, and rows beyond SEARCH_PATH_SLOTS are not stored.
void StoreOpenPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  char* fresh[SEARCH_PATH_SLOTS] = {};
  int n = 0;
  const int count = static_cast<int>(SendDlgItemMessageW(page, 1181, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && n < SEARCH_PATH_SLOTS; ++i) {
    WCHAR wide[261] = L"";
    // LB_GETTEXT writes without knowing the size of the buffer, so the length is asked first. 260
    // characters and the terminator just fill the 261 units.
    if (SendDlgItemMessageW(page, 1181, LB_GETTEXTLEN, i, 0) > 260) continue;
    SendDlgItemMessageW(page, 1181, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
    char text[260 * 3] = "";
    WideToInternalN(text, wide, sizeof text);
    if (!text[0]) continue;
    // A slot has 260 bytes, so a path whose narrow form is longer is cut to 259 bytes and a
    // terminator.
    char* slot = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
    if (!slot) break;   // the paths that fit are kept
    lstrcpynA(slot, text, 260);
    fresh[n++] = slot;
  }
  // The record owns its path strings. Every old one is freed here and its pointer replaced at
  // once, with null in the slots past the new count, so no slot keeps a freed pointer.
  for (int i = 0; i < SEARCH_PATH_SLOTS; ++i) {
    if (live->searchPaths[i]) TW_FREE(live->searchPaths[i]);
    live->searchPaths[i] = fresh[i];
  }
  BindingsStore(page, live, kOpenPage);
}

void ResetOpenPage(SettingsContext*, HWND page) {
  SendDlgItemMessageW(page, 1181, LB_RESETCONTENT, 0, 0);
  BindingsReset(page, kOpenPage);
}

// The 260-byte buffer of the search-path dialog while it runs (it is modal, on the window's
// thread; its init parameter is the instance, as for every wrapped procedure).
char* g_searchPathBuffer = nullptr;

// The text goes in and out through g_searchPathBuffer, which OpenCommand sets around the call. OK
// writes the edit back into it, Cancel leaves it untouched, and a null buffer makes both transfers
// do nothing.
INT_PTR SearchPathProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  char* buffer = g_searchPathBuffer;
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(dialog, 1185, EM_LIMITTEXT, 260, 0);
      if (buffer) SetDlgItemTextText(dialog, 1185, buffer);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1245:
          BrowseIntoEdit(context, dialog, 1185);
          return TRUE;
        case IDOK:
          if (buffer) GetDlgItemTextText(dialog, 1185, buffer, 260);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

bool OpenCommand(SettingsContext* context, HWND page, int id, int) {
  HWND list = GetDlgItem(page, 1181);
  // With no row selected this is LB_ERR, which is -1; the cases below test for a negative or zero
  // index because of that.
  const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  switch (id) {
    case 1182:
    case 1183: {
      // Editing needs a selected row; adding (1182) does not, and goes on with an empty text.
      if (id == 1183 && selected < 0) return true;
      char text[260 * 3] = "";
      if (id == 1183) {
        WCHAR wide[261] = L"";
        // A row that would not fit the wide buffer is not fetched, and the dialog then opens with
        // an empty edit.
        if (SendMessageW(list, LB_GETTEXTLEN, selected, 0) <= 260)
          SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(wide));
        WideToInternalN(text, wide, sizeof text);
        // The dialog exchanges at most 260 bytes, terminator included, so the text is cut to that
        // size beforehand.
        text[259] = 0;
      }
      // The pointer refers to a local array, so it is set just before the modal dialog and cleared
      // right after it; outside that call the dialog procedure finds null.
      g_searchPathBuffer = text;
      const INT_PTR answer = AppDialogBoxOwner(context->instance, 218, page, PageWrapper<SearchPathProc>);
      g_searchPathBuffer = nullptr;
      if (answer != IDOK) return true;
      WIDETEXT wide;
  WideTextOf(&wide, text);
      // A list box has no message to change a row's text, so the row is deleted and inserted again
      // at the same index. Deleting drops the selection, which is why it is set anew.
      if (id == 1183) {
        SendMessageW(list, LB_DELETESTRING, selected, 0);
        SendMessageW(list, LB_INSERTSTRING, selected, reinterpret_cast<LPARAM>(wide.text));
        SendMessageW(list, LB_SETCURSEL, selected, 0);
      } else {
        // The row is selected by the index the list box returns, which is not always the last one
        // if the list sorts. An empty text may be added here, but StoreOpenPage drops it.
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.text));
        SendMessageW(list, LB_SETCURSEL, at, 0);
      }
      return true;
    }
    case 1184:
      if (selected >= 0) {
        SendMessageW(list, LB_DELETESTRING, selected, 0);
        // Once a row is deleted the selection goes to the first one; on a list that has become
        // empty the message has no effect.
        SendMessageW(list, LB_SETCURSEL, 0, 0);
      }
      return true;
    case 1337:
      if (selected > 0) ListBoxMoveItem(page, 1181, selected, selected - 1);
      return true;
    case 1338:
      // Moving down needs a row below: with three rows and index 2 selected, 2 + 1 < 3 is false
      // and nothing moves. An index of -1 is ruled out by the first test.
      if (selected >= 0 && selected + 1 < count) ListBoxMoveItem(page, 1181, selected, selected + 1);
      return true;
    default:
      return false;
  }
}

const EnvPageRoutines kOpenRoutines = {LoadOpenPage, StoreOpenPage, ResetOpenPage, OpenCommand, nullptr};

// --- Save ------------------------------------------------------------------------------------
const ControlBinding kSavePage[] = {
    BindNumber(2039, TW_FIELD(env.BackupCount), 0, 255, 3),    // "Number of &series backup :"
    BindCombo(2042, TW_FIELD(env.BackupKind), 2, 0),           // "How to make &extention : "
    BindCheck(454, TW_FIELD(env.DeleteAtNull[0]), 0, 1),       // "&Delete at null file when saving"
    BindCheck(455, TW_FIELD(env.DeleteAtNull[1]), 0, 1),       // "Al&ways query close when updated"
    BindCheck(2130, TW_FIELD(env.DeleteAtNull[2]), 0, 1),      // "Key/menu"
    BindCheck(2131, TW_FIELD(env.DeleteAtNull[3]), 0, 0),      // "Toolbar"
    BindEnd(),
};

// Greys the folder controls unless the box 190 is ticked. The browse button is also hidden for
// "Make relative folder", since the browser yields a path with a drive, which VetoSavePage refuses
// for that kind.
void SaveFolderRule(HWND page) {
  const bool on = IsChecked(page, 190);
  for (int id : {1186, 1187, 191, 1245, 2183, 2184}) EnableItem(page, id, on);
  const LRESULT kind = SendDlgItemMessageW(page, 2184, CB_GETCURSEL, 0, 0);
  ShowWindow(GetDlgItem(page, 1245), kind == 0 || kind == 2 ? SW_SHOW : SW_HIDE);
}

void LoadSavePage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  const EnvFields& env = live->fields.env;
  static const char* const kKinds[] = {"Absolute folder", "Make relative folder", "Make virtual folder", nullptr};
  static const char* const kStyles[] = {"Default", "Add extention (filename.TXT.BAK)", "Add \"~\" char.", nullptr};
  SendDlgItemMessageW(page, 2184, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, 2042, CB_RESETCONTENT, 0, 0);
  AddComboTexts(page, 2184, kKinds);
  AddComboTexts(page, 2042, kStyles);
  // Two fields make up one row: BackupFlagF of 0 gives row 0 whatever BackupMode holds, otherwise
  // BackupMode picks row 2 when set and row 1 when clear. StoreSavePage writes them back the same
  // way, so row 2 becomes 1 and 1.
  SendDlgItemMessageW(page, 2184, CB_SETCURSEL, !env.BackupFlagF ? 0 : env.BackupMode ? 2 : 1, 0);
  SetChecked(page, 190, env.IntensiveBackup != 0);
  SendDlgItemMessageW(page, 191, EM_LIMITTEXT, 259, 0);
  SetDlgItemTextText(page, 191, env.BackupPath);
  SetUpDownRangePos(page, 1996, 0, 255, env.BackupCount);
  BindingsLoad(page, live, kSavePage);
  // Comes last because it reads the box 190 and the selected row of 2184, both set above.
  SaveFolderRule(page);
}

// The veto and the store read the path through this one helper, so what is checked and what is
// saved have the same backslashes.
void TypedBackupPath(HWND page, char* path) {
  GetDlgItemTextText(page, 191, path, 260);
  SlashesToBackslashes(path);
}

// True means that the page must not be stored. With the box 190 clear the path is not looked at,
// which fits StoreSavePage, as it leaves the stored path alone in that case.
bool VetoSavePage(SettingsContext* context, HWND page) {
  if (!IsChecked(page, 190)) return false;
  char path[260] = "";
  TypedBackupPath(page, path);
  const LRESULT kind = SendDlgItemMessageW(page, 2184, CB_GETCURSEL, 0, 0);
  const bool drive = path[0] && path[1] == ':';
  // An empty path fails for each kind. Row 1 wants a path without a drive, the others one with it:
  // "bak" passes as relative and fails as absolute, "C:\bak" the other way round.
  const bool ok = path[0] && (kind == 1 ? !drive : drive);
  if (ok) return false;
  AppMessageBox(context->instance, page, "Backup-path error.", nullptr, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

void StoreSavePage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kSavePage);
  const LRESULT kind = SendDlgItemMessageW(page, 2184, CB_GETCURSEL, 0, 0);
  env.BackupFlagF = kind == 1 || kind == 2;
  env.BackupMode = kind == 2 ? 1 : 0;
  // The path is written only while the backup folder is on. Switching it off clears the flag and
  // keeps the last path for the next time.
  if (IsChecked(page, 190)) {
    char path[260] = "";
    TypedBackupPath(page, path);
    lstrcpynA(env.BackupPath, path, sizeof env.BackupPath);
    env.IntensiveBackup = 1;
  } else {
    env.IntensiveBackup = 0;
  }
}

// The emptied path reaches the record only if the box 190 is ticked again before storing.
// SaveFolderRule runs at the end, because it reads the box and the row set here.
void ResetSavePage(SettingsContext*, HWND page) {
  SetChecked(page, 190, false);
  SendDlgItemMessageW(page, 2184, CB_SETCURSEL, 0, 0);
  BindingsReset(page, kSavePage);
  SetDlgItemTextText(page, 191, "");
  SaveFolderRule(page);
}

bool SaveCommand(SettingsContext* context, HWND page, int id, int code) {
  // The combo box sends several notifications; only a changed row matters for the rule, while the
  // check box is followed on any code.
  if (id == 190 || (id == 2184 && code == CBN_SELCHANGE)) {
    SaveFolderRule(page);
    return true;
  }
  if (id == 1245) {
    BrowseIntoEdit(context, page, 191);
    return true;
  }
  return false;
}

const EnvPageRoutines kSaveRoutines = {LoadSavePage, StoreSavePage, ResetSavePage, SaveCommand, VetoSavePage};

// --- Encode 2 --------------------------------------------------------------------------------
const ControlBinding kEncode2Page[] = {
    BindCheck(1353, TW_FIELD(env.OpenEncodeWarning), 0, 1),      // "Show &warning at character maybe lost"
    BindCheck(2124, TW_FIELD(env.OpenEncodeWarningFlag), 0, 0),  // "Show warning at mixed C&R+LF/LF/CR code"
    BindCheck(2147, TW_FIELD(env.OpenEncodeWarning2), 0, 1),     // "Show warning at &NULL charanter"
    BindCombo(2148, TW_FIELD(env.NullCharConv), 2, 0),           // "NULL character &convert :"
    BindCheck(1380, TW_FIELD(env.SenseXmlSave), 0, 1),           // "Sense &XML header at "Save as""
    BindCheck(1331, TW_FIELD(env.ConvertCharsetPrompt), 0, 1),   // "&Show warning at character maybe lost"
    BindCheck(1351, TW_FIELD(env.EucDrivesMsg), 0, 1),           // "S&how message"
    BindEnd(),
};

// The combo boxes are filled before a row is selected or the bindings are loaded, as a selection
// in an empty list would be lost. Clearing them first keeps a reload from doubling the rows.
void LoadEncode2Page(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  const EnvFields& env = live->fields.env;
  static const char* const kNul[] = {"To space", "To special space", "To special NULL", nullptr};
  static const char* const kFail[] = {"?", "(space)", "(code 07)", nullptr};
  SendDlgItemMessageW(page, 2148, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, 1980, CB_RESETCONTENT, 0, 0);
  AddComboTexts(page, 2148, kNul);
  AddComboTexts(page, 1980, kFail);
  SendDlgItemMessageW(page, 1980, CB_LIMITTEXT, 1, 0);
  // Three values have rows of their own: 0 and '?' share row 0, a space is row 1 and code 7 row 2.
  // Any other byte is put into the combo's edit part as one typed character.
  const uint8_t fail = env.FailEncodeChar;
  if (fail == 0 || fail == '?') SendDlgItemMessageW(page, 1980, CB_SETCURSEL, 0, 0);
  else if (fail == ' ') SendDlgItemMessageW(page, 1980, CB_SETCURSEL, 1, 0);
  else if (fail == 7) SendDlgItemMessageW(page, 1980, CB_SETCURSEL, 2, 0);
  else {
    const char typed[2] = {static_cast<char>(fail), 0};
    SetDlgItemTextText(page, 1980, typed);
  }
  SendDlgItemMessageW(page, 512, EM_LIMITTEXT, 259, 0);
  SetDlgItemTextText(page, 512, env.EucDrives);
  BindingsLoad(page, live, kEncode2Page);
}

void StoreEncode2Page(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kEncode2Page);
  // A typed character leaves no row selected, so the answer is CB_ERR and the last branch below
  // reads the edit text.
  const LRESULT fail = SendDlgItemMessageW(page, 1980, CB_GETCURSEL, 0, 0);
  // A stored 0 shows as "?" too and is kept, so that an untouched page changes nothing.
  if (fail == 0) env.FailEncodeChar = env.FailEncodeChar == 0 ? 0 : '?';
  else if (fail == 1) env.FailEncodeChar = ' ';
  else if (fail == 2) env.FailEncodeChar = 7;
  else {
    char typed[8] = "";
    GetDlgItemTextText(page, 1980, typed, sizeof typed);
    // Only the first byte is kept, so typing "#" stores 0x23. A DBCS lead byte would be half a
    // character and is stored as 0, as is an empty text; 0 shows as "?" on the next load.
    const uint8_t b = static_cast<uint8_t>(typed[0]);
    env.FailEncodeChar = IsDBCSLeadByte(b) ? 0 : b;
  }
  char drives[260] = "";
  GetDlgItemTextText(page, 512, drives, sizeof drives);
  SlashesToBackslashes(drives);
  lstrcpynA(env.EucDrives, drives, sizeof env.EucDrives);
}

void ResetEncode2Page(SettingsContext*, HWND page) {
  BindingsReset(page, kEncode2Page);
  SetDlgItemTextText(page, 512, "");
  SendDlgItemMessageW(page, 1980, CB_SETCURSEL, 0, 0);
}

const EnvPageRoutines kEncode2Routines = {LoadEncode2Page, StoreEncode2Page, ResetEncode2Page, nullptr, nullptr};

// --- Fast open -------------------------------------------------------------------------------
const ControlBinding kFastOpenPage[] = {
    BindCheck(1331, TW_FIELD(env.Prefetch), 0, 0),             // "&Pre-read to load file"
    BindCheck(2012, TW_FIELD(env.AutoBigFlags[0]), 0, 1),      // "Aut&o open by file part"
    BindCheck(2015, TW_FIELD(env.AutoBigFlags[1]), 0, 1),      // "Show confirm &dialog"
    BindEnd(),
};

// Two separate groups: the controls around the seconds follow the box 508, those around the part
// size follow 2012.
void FastOpenEnabling(HWND page) {
  for (int id : {1318, 1319, 1316}) EnableItem(page, id, IsChecked(page, 508));
  for (int id : {2013, 1996, 2015, 2188, 2014}) EnableItem(page, id, IsChecked(page, 2012));
}

void LoadFastOpenPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  const EnvFields& env = live->fields.env;
  SetChecked(page, 508, env.LoadBack > 0);
  // LoadBack holds two things: the sign is the box, the magnitude is the seconds plus one. 4 means
  // on with 3 seconds, -4 off with 3 seconds, 1 on with 0 seconds. The plus one lets 0 seconds
  // carry a sign; a stored 0 shows as off with 0 seconds.
  const int seconds = env.LoadBack == 0 ? 0 : (env.LoadBack < 0 ? -env.LoadBack : env.LoadBack) - 1;
  SetUpDownRangePos(page, 1317, 0, 10, seconds);
  SetDlgItemInt(page, 1316, static_cast<UINT>(seconds), FALSE);
  // The page shows the size divided by 1024 and rounded down, so a stored 1500 appears as 1.
  SetUpDownRangePos(page, 1996, 1, 1000, env.AutoBigSize / 1024);
  SetDlgItemInt(page, 2013, static_cast<UINT>(env.AutoBigSize / 1024), FALSE);
  BindingsLoad(page, live, kFastOpenPage);
  FastOpenEnabling(page);
}

void StoreFastOpenPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kFastOpenPage);
  const UINT typed = GetDlgItemInt(page, 1316, nullptr, FALSE);
  // Adding one to a larger number would overflow an int, so such input counts as 0 seconds. The
  // cap of 11 below stands for the 10 seconds that the spin control allows.
  int loadBack = typed > 0x7FFFFFFEu ? 1 : static_cast<int>(typed) + 1;
  if (loadBack > 11) loadBack = 11;
  // With the box clear the seconds are kept in the negative value, so they reappear when the box
  // is ticked again. A stored 0 comes back as -1, which reads the same.
  env.LoadBack = IsChecked(page, 508) ? loadBack : -loadBack;
  // The number is held to 1 through 1000, the range of the spin control. A stored 1500 shown as 1
  // stays 1500 while the page still says 1; typing 2 stores 2048.
  int size = GetDlgItemNumber(page, 2013);
  if (size < 1) size = 1;
  if (size > 1000) size = 1000;
  // A stored size that is no whole number of megabytes stays while the page shows it unchanged.
  if (size != env.AutoBigSize / 1024) env.AutoBigSize = size * 1024;
}

void ResetFastOpenPage(SettingsContext*, HWND page) {
  SetChecked(page, 508, true);
  SetDlgItemInt(page, 1316, 1, FALSE);
  SetDlgItemInt(page, 2013, 1000, FALSE);
  BindingsReset(page, kFastOpenPage);
  // Runs after the boxes have their default state, since it greys both groups by them.
  FastOpenEnabling(page);
}

bool FastOpenCommand(SettingsContext*, HWND page, int id, int) {
  if (id != 508 && id != 2012) return false;
  FastOpenEnabling(page);
  return true;
}

const EnvPageRoutines kFastOpenRoutines = {LoadFastOpenPage, StoreFastOpenPage, ResetFastOpenPage, FastOpenCommand,
                                        nullptr};

// --- Auto save -------------------------------------------------------------------------------
const ControlBinding kAutoSavePage[] = {
    BindCheckInverted(330, TW_FIELD(env.FloppyAutoSave), 0, 0),   // "Don't auto-save to &Floppy-disk files"
    BindCheckInverted(331, TW_FIELD(env.ClearUpdates), 0, 0),     // "Don't erase (Updated) mark"
    BindText(2020, TW_FIELD(env.TempAutoSaveFolder)),
    BindEnd(),
};
// The position of a radio is the TempAutoSave value: 406 is 0, 407 is 1, 2018 is 2 and 2019 is 3.
// The closing 0 ends the list and is no control.
const int kAutoSaveRadios[] = {406, 407, 2018, 2019, 0};   // by TempAutoSave

// The box 327 means "off", so the group is enabled while it is clear. This also changes checks,
// not just enabling: 330 and 331 show their stored state while 406 is in force and stand cleared
// and greyed otherwise, which is why StoreAutoSavePage leaves them out then.
void AutoSaveEnabling(SettingsContext* context, HWND page) {
  const bool on = !IsChecked(page, 327);
  for (int id : {328, 524, 1196, 1197, 533, 530, 1198, 1199}) EnableItem(page, id, on);
  EnableItem(page, 1921, IsChecked(page, 407));
  const bool update = on && IsChecked(page, 406);
  EnableItem(page, 330, update);
  EnableItem(page, 331, update);
  if (update) BindingsLoad(page, LiveSettings(context), kAutoSavePage);
  else {
    SetChecked(page, 330, false);
    SetChecked(page, 331, false);
  }
  EnableItem(page, 2020, IsChecked(page, 2018));
  EnableItem(page, 2021, IsChecked(page, 2018));
}

void LoadAutoSavePage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  const EnvFields& env = live->fields.env;
  for (int id : {2018, 2019, 2020, 2021, 1921}) ShowWindow(GetDlgItem(page, id), SW_SHOW);
  for (int id : {327, 406, 407, 2018, 2019}) SetChecked(page, id, false);
  // An AutoSaveUpdates of 0 means that auto save is off. The page then offers 300 as a starting
  // number instead of showing the 0.
  SetUpDownRangePos(page, 524, 1, 32767, env.AutoSaveUpdates ? env.AutoSaveUpdates : 300);
  if (env.AutoSaveUpdates) {
    // A TempAutoSave above 3 has no radio and is shown as the first one.
    CheckRadioByIndex(page, env.TempAutoSave <= 3 ? env.TempAutoSave : 0, kAutoSaveRadios);
    SetDlgItemInt(page, 328, env.AutoSaveUpdates, FALSE);
  } else {
    SetChecked(page, 327, true);
    SetDlgItemInt(page, 328, 300, FALSE);
  }
  SendDlgItemMessageW(page, 2020, EM_LIMITTEXT, 259, 0);
  SetDlgItemTextText(page, 2020, env.TempAutoSaveFolder);
  // The slider ends at 40, so a larger stored time is shown as 40, and storing the page writes
  // what is shown.
  const int delay = env.AutoSaveTime > 40 ? 40 : env.AutoSaveTime;
  SendDlgItemMessageW(page, 533, TBM_SETRANGE, TRUE, MAKELPARAM(0, 40));
  SendDlgItemMessageW(page, 533, TBM_SETTICFREQ, 5, 0);
  SendDlgItemMessageW(page, 533, TBM_SETPOS, TRUE, delay);
  // StoreAutoSavePage reads the time from this number and not from the slider, so both have to be
  // given the same value.
  SetDlgItemInt(page, 530, static_cast<UINT>(delay), FALSE);
  AutoSaveEnabling(context, page);
}

// Only the choice of an own folder (2018) is checked. The path has to begin with a drive such as
// "D:"; an empty, relative or network path beginning with two backslashes is refused.
bool VetoAutoSavePage(SettingsContext* context, HWND page) {
  if (!IsChecked(page, 2018)) return false;
  char folder[260] = "";
  GetDlgItemTextText(page, 2020, folder, sizeof folder);
  if (folder[0] && folder[1] == ':') return false;
  AppMessageBox(context->instance, page, "Auto save path error.", nullptr, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

// The binding table is stored whole while the box 330 is enabled. Otherwise it is entered at its
// third row, the folder, skipping the two boxes that AutoSaveEnabling has cleared; the order of
// rows in kAutoSavePage must therefore stay.
void StoreAutoSavePage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  if (IsChecked(page, 327)) {
    env.AutoSaveUpdates = 0;
  } else {
    int count = GetDlgItemNumber(page, 328);
    // The lower limit is 1 because 0 in the record means off; the upper one is the end of the spin
    // control's range.
    if (count < 1) count = 1;
    if (count > 32767) count = 32767;
    env.AutoSaveUpdates = static_cast<uint16_t>(count);
  }
  env.AutoSaveTime = static_cast<uint16_t>(GetDlgItemInt(page, 530, nullptr, FALSE));
  // The two boxes stand for their settings only while they are enabled.
  if (IsWindowEnabled(GetDlgItem(page, 330))) BindingsStore(page, live, kAutoSavePage);
  else BindingsStore(page, live, kAutoSavePage + 2);
  // The first radio 406 has no test of its own: it and the state without any radio, as with auto
  // save off, both store 0.
  env.TempAutoSave = IsChecked(page, 407) ? 1 : IsChecked(page, 2018) ? 2 : IsChecked(page, 2019) ? 3 : 0;
}

void ResetAutoSavePage(SettingsContext* context, HWND page) {
  for (int id : {406, 407, 2018, 2019}) SetChecked(page, id, false);
  SetChecked(page, 327, true);
  // Called after 327 is ticked and the radios are cleared, so it greys the group and empties 330
  // and 331.
  AutoSaveEnabling(context, page);
  SetDlgItemInt(page, 328, 300, FALSE);
  SetDlgItemInt(page, 530, 0, FALSE);
  SendDlgItemMessageW(page, 533, TBM_SETPOS, TRUE, 0);
}

bool AutoSaveCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 327: case 406: case 407: case 2018: case 2019:
      AutoSaveEnabling(context, page);
      return true;
    case 2021:
      BrowseIntoEdit(context, page, 2020);
      return true;
    case 1921: {
      char temp[MAX_PATH] = "";
      // This button opens the system's temporary folder in the shell.
      GetTempPathText(sizeof temp, temp);
      WIDETEXT wide;
  WideTextOf(&wide, temp);
      ShellExecuteW(page, L"open", wide.text, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
    }
    default:
      return false;
  }
}

const EnvPageRoutines kAutoSaveRoutines = {LoadAutoSavePage, StoreAutoSavePage, ResetAutoSavePage, AutoSaveCommand,
                                        VetoAutoSavePage};

// --- Sharing ---------------------------------------------------------------------------------
const int kSharingRadios[] = {414, 415, 416, 0};
// The positions in this list are what SharingRule passes to CheckRadioByIndex: 1 is radio 419 and
// 2 is radio 420.
const int kDupOpenRadios[] = {418, 419, 420, 421, 0};
const ControlBinding kSharingPage[] = {
    BindRadio(kDupOpenRadios, TW_FIELD(env.DupOpen), 0, 0),     // "A&ction on same file open"
    BindCheck(432, TW_FIELD(env.Timestamp), 0, 0),             // "Check file timestamp often"
    BindCheck(2276, TW_FIELD(env.SpecialFlags), 0x400000, 0),  // "Auto-encoding sense at rel&oad"
    BindEnd(),
};

// Keeps the action for a file opened twice in step with the sharing mode. Under 414 both 418 and
// 419 are allowed; 415 allows 419 but not 418; 416 allows neither. The timestamp boxes can be used
// under 414 only.
void SharingRule(HWND page) {
  if (IsChecked(page, 414)) {
    EnableItem(page, 418, true);
    EnableItem(page, 419, true);
    EnableItem(page, 432, true);
    EnableItem(page, 1331, IsChecked(page, 432));
    return;
  }
  const bool denyWrite = IsChecked(page, 415);
  // A choice that the mode no longer allows moves to the nearest one that it does, before its
  // radio is greyed: under 415 a checked 418 becomes 419, under 416 a checked 418 or 419 becomes
  // 420. Radios 420 and 421 are left as they are.
  if (IsChecked(page, 418) || (!denyWrite && IsChecked(page, 419))) {
    CheckRadioByIndex(page, denyWrite ? 1 : 2, kDupOpenRadios);
  }
  EnableItem(page, 418, false);
  EnableItem(page, 419, denyWrite);
  EnableItem(page, 432, false);
  EnableItem(page, 1331, false);
}

void LoadSharingPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  const EnvFields& env = live->fields.env;
  // Any SharingMode other than 32 or 16 is shown as the first radio and is written back as 0.
  CheckRadioByIndex(page, env.SharingMode == 32 ? 1 : env.SharingMode == 16 ? 2 : 0, kSharingRadios);
  BindingsLoad(page, live, kSharingPage);
  SetChecked(page, 1331, env.Timestamp == 2);
  // Has to come after the bindings, as it may correct the radio they have just checked.
  SharingRule(page);
}

void StoreSharingPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kSharingPage);
  static const uint8_t kModes[] = {0, 32, 16};
  // The table is the reverse of the mapping in LoadSharingPage and takes the radio's position,
  // which has to be 0 to 2: the second radio stores 32, the third 16.
  env.SharingMode = kModes[RadioIndexChecked(page, kSharingRadios)];
  // The binding has already written Timestamp from the box 432. A value that is not 0 is then
  // refined by the box 1331: 2 when ticked, 1 when not.
  if (env.Timestamp) env.Timestamp = IsChecked(page, 1331) ? 2 : 1;
}

void ResetSharingPage(SettingsContext*, HWND page) {
  CheckRadioByIndex(page, 0, kSharingRadios);
  BindingsReset(page, kSharingPage);
  SetChecked(page, 1331, false);
  // The first sharing radio is checked by now, so the rule enables 418, 419 and 432, and leaves
  // 1331 to follow 432.
  SharingRule(page);
}

bool SharingCommand(SettingsContext*, HWND page, int id, int) {
  // The radios 418 to 421 are not listed, because choosing among them changes nothing that the
  // rule looks after.
  if (id != 414 && id != 415 && id != 416 && id != 432) return false;
  SharingRule(page);
  return true;
}

const EnvPageRoutines kSharingRoutines = {LoadSharingPage, StoreSharingPage, ResetSharingPage, SharingCommand, nullptr};

}  // namespace

// The page procedures below are the file's only functions visible outside it. Each hands its
// message to RunEnvPage with the table of its own page, so a page's behaviour is changed in its
// table or routines, not here.
INT_PTR FilePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) { return RunEnvPage(kFileRoutines, c, w, m, wp, lp); }
INT_PTR OpenPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) { return RunEnvPage(kOpenRoutines, c, w, m, wp, lp); }
INT_PTR SavePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) { return RunEnvPage(kSaveRoutines, c, w, m, wp, lp); }
INT_PTR Encode2PageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kEncode2Routines, c, w, m, wp, lp);
}
INT_PTR FastOpenPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kFastOpenRoutines, c, w, m, wp, lp);
}
INT_PTR AutoSavePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kAutoSaveRoutines, c, w, m, wp, lp);
}
INT_PTR SharingPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kSharingRoutines, c, w, m, wp, lp);
}
