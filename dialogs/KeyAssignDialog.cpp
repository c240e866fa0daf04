#include "dialogs/KeyAssignDialog.h"

#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "config/CommandNames.h"
#include "config/KeyFile.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "dialogs/Help.h"
#include "dialogs/SettingsContext.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"
#include "platform/ShellServices.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "window/MenuParts.h"
#include "window/WindowLayout.h"

namespace {

const char kDoNotAssign[] = "Do not assign";
const char kDefaultLine[] = "(Default:%s)";
const char kKeyFileFilter[] = "Key assign files(*.KEY)\0*.KEY\0all files (*.*)\0*.*\0";
const char kOverwriteQuestion[] = " is already exists. Is it overwrite OK ?";
const char kMacrosQuestion[] = "Do you want to save macro-registration too ?";
const char kSettingsKey[] = "KeyAssignDlg";

const uint16_t kResidentCommands[] = {CMD_NONE, CMD_NEW, CMD_OPEN, CMD_RESTORE_DESKTOP, CMD_GREP};

KeyListState StateOf(const KeyAssignDialog* d) {
  return KeyListState{d->alt, d->modifier, d->extended, d->englishLayout};
}

// The list entry behind a key-list item (its data is the entry's index in the state's list).
bool SelectedKey(const KeyAssignDialog* d, KeyListEntry* out) {
  const LRESULT sel = SendDlgItemMessageA(d->dialog, IDC_KEY_LIST, LB_GETCURSEL, 0, 0);
  if (sel < 0) return false;
  const LRESULT index = SendDlgItemMessageA(d->dialog, IDC_KEY_LIST, LB_GETITEMDATA, sel, 0);
  int count = 0;
  const KeyListEntry* entries = KeyListForState(d->alt, d->modifier, d->extended, &count);
  if (index < 0 || index >= count) return false;
  *out = entries[index];
  return true;
}

// The text after the last "+" of a key's name ("Q" of "Shift+Ctrl+Q").
std::string BaseName(const char* name) {
  const char* plus = strrchr(name, '+');
  return plus && plus[1] ? plus + 1 : name;
}

void FillKeyList(KeyAssignDialog* d) {
  HWND list = GetDlgItem(d->dialog, IDC_KEY_LIST);
  std::string remembered;
  const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (sel >= 0) {
    char text[128] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, sel, 0) < (LRESULT)sizeof text) SendMessageA(list, LB_GETTEXT, sel, (LPARAM)text);
    remembered = BaseName(text);
  }
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int count = 0;
  const KeyListEntry* entries = KeyListForState(d->alt, d->modifier, d->extended, &count);
  const KeyListState state = StateOf(d);
  LRESULT select = 0;
  bool matched = false;
  for (int i = 0; i < count; ++i) {
    const char* name = KeyName(&state, entries[i].kind, entries[i].index);
    if (!name[0]) continue;
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name);
    if (at < 0) continue;
    SendMessageA(list, LB_SETITEMDATA, at, i);
    if (!matched && !remembered.empty() && BaseName(name) == remembered) {
      select = at;
      matched = true;
    }
  }
  SendMessageA(list, LB_SETCURSEL, select, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void AddCommand(HWND list, uint16_t command, const char* text) {
  const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text);
  if (at >= 0) SendMessageA(list, LB_SETITEMDATA, at, command);
}

void FillCommandList(KeyAssignDialog* d) {
  HWND list = GetDlgItem(d->dialog, IDC_KEY_COMMANDS);
  HWND combo = GetDlgItem(d->dialog, IDC_KEY_GROUP);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (d->listMode == 2) {
    AddCommand(list, CMD_NONE, kDoNotAssign);
  } else if (d->listMode == 1) {
    for (uint16_t command : kResidentCommands) AddCommand(list, command, CommandNameText(d->copy, command, 0));
  } else {
    AddGroupCommands(list, d->copy, d->group);
  }
  EnableWindow(list, d->listMode != 2);
  EnableWindow(combo, d->listMode == 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Group 0's first line names what the key does while nothing is assigned to it.
int ShowDefaultLine(KeyAssignDialog* d) {
  if (d->listMode != 0 || d->group != 0) return 0;
  HWND list = GetDlgItem(d->dialog, IDC_KEY_COMMANDS);
  const uint16_t builtin = KeyBuiltinCommand(d->at);
  char line[160];
  if (builtin) snprintf(line, sizeof line, kDefaultLine, CommandNameText(d->copy, builtin, 0));
  else snprintf(line, sizeof line, "%s", CommandNameText(d->copy, CMD_NONE, 0));
  const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_DELETESTRING, 0, 0);
  const LRESULT at = SendMessageA(list, LB_INSERTSTRING, 0, (LPARAM)line);
  if (at >= 0) SendMessageA(list, LB_SETITEMDATA, at, CMD_NONE);
  SendMessageA(list, LB_SETCURSEL, sel, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  return builtin ? 1 : 0;
}

// The selected key's command shown in the lists. Returns 1 exactly when the "(Default:%s)"
// line was shown.
int ShowKeyAssignment(KeyAssignDialog* d) {
  KeyListEntry key;
  if (!SelectedKey(d, &key)) return 0;
  const KeyListState state = StateOf(d);
  d->at = KeyEntryLocation(&state, key.kind, key.index);
  int mode = key.kind == 5 && key.index == 0 ? 1 : 0;
  if (KeyIsUnassignable(&state, key.kind, key.index)) mode = 2;
  const uint16_t command = ReadKeyLocation(d->copy, d->at);
  int group = -1, position = -1;
  FindCommandInLists(mode, command, &group, &position);
  const bool groupChanged = mode == 0 && group >= 0 && group != d->group;
  if (groupChanged || mode != d->listMode) {
    d->listMode = mode;
    if (groupChanged) d->group = group;
    SendDlgItemMessageA(d->dialog, IDC_KEY_GROUP, CB_SETCURSEL, d->group, 0);
    FillCommandList(d);
  }
  const int shown = ShowDefaultLine(d);
  HWND list = GetDlgItem(d->dialog, IDC_KEY_COMMANDS);
  if (mode == 0 && group != d->group) position = -1;   // in no group: nothing selected
  SendMessageA(list, LB_SETCURSEL, position, 0);
  if (position >= 0) WriteKeyLocation(d->copy, d->at, (uint16_t)SendMessageA(list, LB_GETITEMDATA, position, 0));
  return shown;
}

void CommandChosen(KeyAssignDialog* d) {
  if (d->listMode == 2 || d->at.where == KEYLOC_NONE) return;
  const LRESULT sel = SendDlgItemMessageA(d->dialog, IDC_KEY_COMMANDS, LB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  WriteKeyLocation(d->copy, d->at, (uint16_t)SendDlgItemMessageA(d->dialog, IDC_KEY_COMMANDS, LB_GETITEMDATA, sel, 0));
}

void GroupChosen(KeyAssignDialog* d) {
  const LRESULT sel = SendDlgItemMessageA(d->dialog, IDC_KEY_GROUP, CB_GETCURSEL, 0, 0);
  if (sel < 0 || sel >= COMMAND_GROUPS) return;
  d->group = (int)sel;
  FillCommandList(d);
  ShowDefaultLine(d);
  int group = -1, position = -1;
  FindCommandInLists(d->listMode, ReadKeyLocation(d->copy, d->at), &group, &position);
  SendDlgItemMessageA(d->dialog, IDC_KEY_COMMANDS, LB_SETCURSEL, group == d->group ? position : -1, 0);
}

void ModifiersChanged(KeyAssignDialog* d) {
  d->modifier = (IsDlgButtonChecked(d->dialog, IDC_KEY_SHIFT) == BST_CHECKED ? 1 : 0) |
                (IsDlgButtonChecked(d->dialog, IDC_KEY_CTRL) == BST_CHECKED ? 2 : 0);
  d->alt = IsDlgButtonChecked(d->dialog, IDC_KEY_ALT) == BST_CHECKED ? 1 : 0;
  d->extended = IsDlgButtonChecked(d->dialog, IDC_KEY_EXTENDED) == BST_CHECKED ? 1 : 0;
  FillKeyList(d);
  ShowKeyAssignment(d);
}

// The key-file dialog: the file's name into path (internal text); 0 when cancelled. A
// name without an extension gets ".KEY"; an existing file is overwritten only when the
// user says so.
int ChooseKeyFile(KeyAssignDialog* d, int save, char* path, int bytes) {
  char folder[MAX_PATH * 2] = "";
  ReadSettingPath(folder, sizeof folder);
  if (!folder[0]) GetProgramFolder(folder);
  ChangeDirToSettingFolder(&d->instance->config);
  path[0] = 0;
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.hwndOwner = d->dialog;
  record.lpstrFilter = kKeyFileFilter;
  record.lpstrFile = path;
  record.nMaxFile = (DWORD)bytes;
  record.lpstrInitialDir = folder;
  record.lpstrTitle = save ? "Save key-assign" : "Load key-assign";
  record.lpstrDefExt = "KEY";
  record.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER | (save ? 0 : OFN_FILEMUSTEXIST);
  if (!(save ? GetSaveFileNameText(&record) : GetOpenFileNameText(&record))) return 0;
  if (save && GetFileAttributesText(path) != INVALID_FILE_ATTRIBUTES) {
    char question[MAX_PATH * 2 + 64];
    snprintf(question, sizeof question, "%s%s", path, kOverwriteQuestion);
    if (AppMessageBox(d->instance, d->dialog, question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return 0;
  }
  return 1;
}

void SaveOrLoadKeyFile(KeyAssignDialog* d, int save) {
  char path[MAX_PATH * 2];
  if (!ChooseKeyFile(d, save, path, MAX_PATH)) return;
  // The file carries the extended box inverted, as every version reads it.
  KeyFileState state = {&d->instance->config, d->copy, (uint8_t)(d->extended ? 0 : 1)};
  if (save) {
    const int withMacros =
        AppMessageBox(d->instance, d->dialog, kMacrosQuestion, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
    WriteKeyFile(&state, path, withMacros);
    return;
  }
  if (!ReadKeyFile(&state, path)) return;
  d->macrosLoaded = 1;
  d->extended = state.option ? 0 : 1;
  CheckDlgButton(d->dialog, IDC_KEY_EXTENDED, d->extended ? BST_CHECKED : BST_UNCHECKED);
  FillKeyList(d);
  ShowKeyAssignment(d);
}

void MakeReference(KeyAssignDialog* d) {
  if (AppMessageBox(d->instance, d->dialog, LoadResText(IDS_KEY_REFERENCE_ASK), nullptr, MB_OKCANCEL | MB_ICONINFORMATION) !=
      IDOK)
    return;
  char path[MAX_PATH * 2];
  KeyReferencePath(path, sizeof path);
  if (!WriteKeyReferenceFile(d->copy, d->extended, d->englishLayout, path)) {
    AppMessageBox(d->instance, d->dialog, LoadResText(IDS_CANNOT_CREATE_FILE), nullptr, MB_ICONERROR);
    return;
  }
  if (GetFileAttributesText(path) == INVALID_FILE_ATTRIBUTES) {
    AppMessageBox(d->instance, d->dialog, LoadResText(IDS_FILE_NAME_NOT_FOUND), nullptr, MB_ICONERROR);
    return;
  }
  d->modifier = d->alt = 0;
  d->group = 0;
  CheckDlgButton(d->dialog, IDC_KEY_SHIFT, BST_UNCHECKED);
  CheckDlgButton(d->dialog, IDC_KEY_CTRL, BST_UNCHECKED);
  CheckDlgButton(d->dialog, IDC_KEY_ALT, BST_UNCHECKED);
  SendDlgItemMessageA(d->dialog, IDC_KEY_LIST, LB_SETCURSEL, -1, 0);
  FillKeyList(d);
  SendDlgItemMessageA(d->dialog, IDC_KEY_GROUP, CB_SETCURSEL, 0, 0);
  FillCommandList(d);
  ShowKeyAssignment(d);
  char line[MAX_PATH * 2 + 8];
  snprintf(line, sizeof line, "%s\"%s\"", IsTabbedWindow(d->instance) ? "/i " : "", path);
  d->instance->program->openCommandLine(d->instance, line, 0, 0, 0, 0);
}

// OK: the copy goes into the shared block, and every window shows the new keys.
bool Accept(KeyAssignDialog* d) {
  if (!CommitKeyAssignment(d->shared, d->copy, d->macrosLoaded)) return false;
  EditorInstance* instance = d->instance;
  EnvFields& env = instance->config.live.fields.env;
  if ((env.NotCUA ? 1 : 0) != d->extended) {
    env.NotCUA = (uint8_t)d->extended;
    SaveApplyBroadcastEnv(instance);
  }
  ReloadKeyAssignment(instance);
  BroadcastToEditors(instance, WMX_MENU_CHANGED, 0);
  BroadcastToEditors(instance, WMX_KEYASSIGN_CHANGED, 0);
  SharedMemLink* link = &instance->shared.link;
  if (link->services && link->services->saveDat) link->services->saveDat(link, 1);
  return true;
}

void ReadDialogSize(DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey(kSettingsKey, 0);
  layout->width = (int32_t)QuerySettingDword(key, "KeyAssignDlgCX", 0);
  layout->height = (int32_t)QuerySettingDword(key, "KeyAssignDlgCY", 0);
  CloseSettingsKey(key);
}

void WriteDialogSize(const DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey(kSettingsKey, 1);
  WriteSettingDword(key, "KeyAssignDlgCX", (DWORD)layout->width);
  WriteSettingDword(key, "KeyAssignDlgCY", (DWORD)layout->height);
  CloseSettingsKey(key);
}

void Relayout(KeyAssignDialog* d) {
  DLGLAYOUT* l = &d->layout;
  HWND w = d->dialog;
  DlgLayoutGrowHeight(l, w, GetDlgItem(w, IDC_KEY_LIST));
  static const int kBoxes[] = {IDC_KEY_SHIFT, IDC_KEY_CTRL, IDC_KEY_ALT, IDC_KEY_EXTENDED};
  for (int id : kBoxes) DlgLayoutAnchorBottom(l, w, GetDlgItem(w, id));
  DlgLayoutGrowWidth(l, w, GetDlgItem(w, IDC_KEY_GROUP));
  DlgLayoutGrow(l, w, GetDlgItem(w, IDC_KEY_COMMANDS));
  static const int kButtons[] = {IDOK, IDCANCEL, IDC_KEY_HELP, IDC_KEY_SAVE, IDC_KEY_LOAD, IDC_KEY_REFERENCE};
  for (int id : kButtons)
    DlgLayoutAnchorRight(l, w, GetDlgItem(w, id));
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, w, l->sizeGrip);
  DlgLayoutSaveClient(l, w);
}

void InitDialog(KeyAssignDialog* d, HWND dialog) {
  d->dialog = dialog;
  SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)d);
  ReadDialogSize(&d->layout);
  DlgLayoutInit(&d->layout, dialog, 1);
  BeginMsgFilterHook();
  d->modifier = d->alt = d->group = d->listMode = 0;
  d->extended = d->instance->config.live.fields.env.NotCUA ? 1 : 0;
  d->englishLayout = g_fNonJapaneseKeyboard ? 1 : 0;
  FillCommandGroupCombo(GetDlgItem(d->dialog, IDC_KEY_GROUP));
  CheckDlgButton(dialog, IDC_KEY_EXTENDED, d->extended ? BST_CHECKED : BST_UNCHECKED);
  FillKeyList(d);
  FillCommandList(d);
  ShowKeyAssignment(d);
}

void EndDialogRun(KeyAssignDialog* d, INT_PTR result) {
  WriteDialogSize(&d->layout);
  EndMsgFilterHook();
  EndDialog(d->dialog, result);
}

INT_PTR OnCommand(KeyAssignDialog* d, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_KEY_LIST:
      if (code == LBN_SELCHANGE) ShowKeyAssignment(d);
      return TRUE;
    case IDC_KEY_COMMANDS:
      if (code == LBN_SELCHANGE) CommandChosen(d);
      return TRUE;
    case IDC_KEY_GROUP:
      if (code == CBN_SELCHANGE) GroupChosen(d);
      return TRUE;
    case IDC_KEY_SHIFT:
    case IDC_KEY_CTRL:
    case IDC_KEY_ALT:
    case IDC_KEY_EXTENDED:
      if (code == BN_CLICKED) ModifiersChanged(d);
      return TRUE;
    case IDC_KEY_SAVE:
    case IDC_KEY_LOAD:
      SaveOrLoadKeyFile(d, id == IDC_KEY_SAVE);
      return TRUE;
    case IDC_KEY_REFERENCE:
      MakeReference(d);
      return TRUE;
    case IDC_KEY_HELP:
      ShowHelp(ContextOfInstance(d->instance), KEY_ASSIGN_HELP_TOPIC);
      return TRUE;
    case IDOK:
      if (Accept(d)) EndDialogRun(d, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialogRun(d, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// --- the reference ----------------------------------------------------------------------------
struct ReferenceWriter {
  std::wstring text;
  void Add(const char* internal) {
    WCHAR wide[512];
    InternalToWideN(wide, internal, 512);
    text += wide;
  }
  void Line(const char* key, const char* what) {
    Add(key);
    text += L" = ";
    Add(what);
    text += L"\r\n";
  }
};

void ReferenceKeys(ReferenceWriter* w, const TarnwickSharedMem* block, int extended, int englishLayout) {
  for (int alt = 0; alt <= 1; ++alt) {
    for (int modifier = 0; modifier <= 3; ++modifier) {
      const KeyListState state = {alt, modifier, extended, englishLayout};
      int count = 0;
      const KeyListEntry* entries = KeyListForState(alt, modifier, extended, &count);
      for (int i = 0; i < count; ++i) {
        char name[128];
        snprintf(name, sizeof name, "%s", KeyName(&state, entries[i].kind, entries[i].index));
        if (!name[0] || KeyIsUnassignable(&state, entries[i].kind, entries[i].index)) continue;
        const KeyLocation at = KeyEntryLocation(&state, entries[i].kind, entries[i].index);
        const uint16_t command = ReadKeyLocation(block, at);
        if (command) {
          const char* text = CommandNameText(block, command, 0);
          if (text[0]) w->Line(name, text);
        } else if (const uint16_t builtin = KeyBuiltinCommand(at)) {
          char line[160];
          snprintf(line, sizeof line, kDefaultLine, CommandNameText(block, builtin, 0));
          w->Line(name, line);
        }
      }
    }
  }
}

void ReferenceMenus(ReferenceWriter* w, const TarnwickSharedMem* block) {
  for (int menu = 0; menu <= RIGHT_CLICK_MENU; ++menu) {
    const int items = MenuRecordItemCount(block, menu);
    if (!items) continue;
    char heading[64];
    if (menu == RIGHT_CLICK_MENU) {
      snprintf(heading, sizeof heading, "%s", LoadResTextShort(IDS_RIGHT_BUTTON_MENU));
    } else {
      char title[17];
      UserMenuTitle(block, menu, title);
      snprintf(heading, sizeof heading, title[0] ? "Menu%d:%s" : "Menu%d", menu + 1, title);
    }
    w->text += L"\r\n";
    w->Add(heading);
    w->text += L"\r\n";
    for (int i = 0; i < items; ++i) {
      const uint8_t accel = (uint8_t)MenuRecordAccel(block, menu, i);
      if (accel == MENU_ACCEL_SEPARATOR) {
        w->text += L"  --------------------\r\n";
        continue;
      }
      char line[160];
      snprintf(line, sizeof line, "  %c|%s", accel > ' ' ? accel : ' ', CommandNameText(block, MenuRecordCommand(block, menu, i), 0));
      w->Add(line);
      w->text += L"\r\n";
    }
  }
}

}  // namespace

void FillCommandGroupCombo(HWND combo) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (int g = 0; g < COMMAND_GROUPS; ++g) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)LoadResTextShort(IDS_GROUP_NAME_FIRST + g));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

void AddGroupCommands(HWND list, const TarnwickSharedMem* block, int group) {
  if (group < 0 || group >= COMMAND_GROUPS) return;
  for (const CommandNameEntry* e = CommandNameTable[group]; e->stringId; ++e)
    AddCommand(list, e->command, CommandNameText(block, e->command, 0));
}

const uint16_t* ResidentCommandList(int* count) {
  *count = (int)(sizeof kResidentCommands / sizeof *kResidentCommands);
  return kResidentCommands;
}

int FindCommandInLists(int listMode, uint16_t command, int* group, int* position) {
  *group = *position = -1;
  if (listMode == 2) {
    *position = 0;
    return 1;
  }
  if (listMode == 1) {
    int count = 0;
    const uint16_t* list = ResidentCommandList(&count);
    for (int i = 0; i < count; ++i)
      if (list[i] == command) {
        *position = i;
        return 1;
      }
    return 0;
  }
  for (int g = 0; g < COMMAND_GROUPS; ++g) {
    int i = 0;
    for (const CommandNameEntry* e = CommandNameTable[g]; e->stringId; ++e, ++i)
      if (e->command == command) {
        *group = g;
        *position = i;
        return 1;
      }
  }
  return 0;
}

int CommitKeyAssignment(TarnwickSharedMem* shared, const TarnwickSharedMem* copy, int withMacros) {
  if (!LockSharedSmall()) return 0;
  memcpy(shared->keyTable, copy->keyTable, sizeof shared->keyTable);
  memcpy(shared->keyEx, copy->keyEx, sizeof shared->keyEx);
  memcpy(shared->keyEx2, copy->keyEx2, sizeof shared->keyEx2);
  if (withMacros) {
    memcpy(shared->macros, copy->macros, sizeof shared->macros);
    memcpy(shared->macroGroups, copy->macroGroups, sizeof shared->macroGroups);
  }
  const uint32_t changed = 1;
  memcpy(&shared->keyChanged, &changed, sizeof changed);
  UnlockSharedSmall();
  return 1;
}

void KeyReferencePath(char* out, int bytes) {
  char folder[MAX_PATH * 2] = "";
  ReadSettingPath(folder, sizeof folder);
  if (!folder[0]) GetProgramFolder(folder);
  const size_t n = strlen(folder);
  snprintf(out, (size_t)bytes, "%s%sKEY.TXT", folder, n && folder[n - 1] != '\\' ? "\\" : "");
}

int WriteKeyReferenceFile(const TarnwickSharedMem* block, int extended, int englishLayout, const char* path) try {
  ReferenceWriter w;
  w.text = L"\xFEFF";
  ReferenceKeys(&w, block, extended, englishLayout);
  ReferenceMenus(&w, block);
  HANDLE file = CreateFileText(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const DWORD bytes = (DWORD)(w.text.size() * sizeof(WCHAR));
  const BOOL ok = WriteFile(file, w.text.data(), bytes, &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes ? 1 : 0;
} catch (const std::bad_alloc&) {
  return 0;
}

INT_PTR CALLBACK KeyAssignDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) try {
  KeyAssignDialog* d = reinterpret_cast<KeyAssignDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(reinterpret_cast<KeyAssignDialog*>(lParam), dialog);
      return TRUE;
    case WM_COMMAND:
      return d ? OnCommand(d, wParam) : FALSE;
    case WM_GETMINMAXINFO:
      if (d) DlgLayoutMinMaxInfo(&d->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_MOVE:
      if (d) DlgLayoutOnMove(&d->layout, dialog);
      return TRUE;
    case WM_SIZE:
      if (d && wParam != SIZE_MINIMIZED) {
        DlgLayoutOnSize(&d->layout, dialog);
        Relayout(d);
      }
      return TRUE;
    case WM_CLOSE:
      if (d) EndDialogRun(d, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
} catch (...) {
  return FALSE;
}

INT_PTR RunKeyAssignDialog(EditorInstance* instance) {
  SharedMemLink* link = &instance->shared.link;
  if (!link->helper) return -1;
  if (link->services && link->services->saveDat) link->services->saveDat(link, 0);
  KeyAssignDialog d = {};
  d.instance = instance;
  d.shared = link->helper;
  d.copy = static_cast<TarnwickSharedMem*>(TW_ALLOC(LMEM_FIXED, sizeof(TarnwickSharedMem)));
  if (!d.copy) return -1;
  memcpy(d.copy, d.shared, sizeof(TarnwickSharedMem));
  const INT_PTR result = AppDialogBoxParam(instance, IDD_KEY_ASSIGN, KeyAssignDialogProc, (LPARAM)&d);
  TW_FREE(d.copy);
  return result;
}
