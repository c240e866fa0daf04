#include "setup/SetupShell.h"

#include <objbase.h>
#include <shlobj.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "setup/SetupAssocList.h"
#include "setup/SetupIds.h"
#include "setup/SetupState.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

const char kViewSourcePath[] = "SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name";
const char kShellExtensionKey[] = "*\\shellex\\ContextMenuHandlers\\TarnwickShellEx64";
const char kHtmlEditorList[] = ".htm\\OpenWithList";
const char kHtmlEditorEntry[] = ".htm\\OpenWithList\\tarnwick\\shell\\edit\\command";
// FOLDERID_UserPinned
const GUID kUserPinned = {0x9E3995AB, 0x1F9C, 0x4F13, {0xB8, 0x27, 0x48, 0xB2, 0x4B, 0x6C, 0x71, 0x74}};

void SetDefault(HKEY key, const char* text) {
  SetupApi.RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), (DWORD)strlen(text) + 1);
}

// The shortcut's file in the folder of that kind; false when the folder is unknown.
bool ShortcutFile(int kind, char* path, int size) {
  char folder[1040];
  GetShellFolderPath(kind, folder, sizeof folder);
  if (!folder[0]) return false;
  snprintf(path, (size_t)size, "%s\\%s.lnk", folder, LoadResString(IDS_SHORTCUT_NAME));
  return true;
}

// A link's target as internal text (1040 bytes); false when it cannot be read.
bool LinkTarget(IShellLinkW* link, char* target) {
  WCHAR path[MAX_PATH] = L"";
  if (FAILED(link->GetPath(path, MAX_PATH, nullptr, 0))) return false;
  WideToInternalN(target, path, 1040);
  return true;
}

bool StartsWithFolder(const char* path, const char* folder) {
  size_t n = strlen(folder);
  return n > 0 && _strnicmp(path, folder, n) == 0 && path[n] == '\\';
}

using DeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
using KnownFolderIdListFn = HRESULT(WINAPI*)(REFGUID, DWORD, HANDLE, PIDLIST_ABSOLUTE*);

}  // namespace

void GetShellFolderPath(int kind, char* buffer, int size) {
  static const int kFolders[] = {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS,        CSIDL_SENDTO,          CSIDL_STARTUP,
                                 CSIDL_COMMON_STARTUP,   CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_PROGRAMS};
  int csidl = kind >= 0 && kind < 7 ? kFolders[kind] : CSIDL_PERSONAL;
  buffer[0] = 0;
  WCHAR folder[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return;
  WideToInternalN(buffer, folder, size);
}

int ShortcutOperation(int kind, int operation) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return 0;
  char program[1200];
  EditorProgramPath(program, sizeof program);
  char name[64];
  CopyTextBounded(name, LoadResString(IDS_SHORTCUT_NAME), sizeof name);
  WIDETEXT wideFolder, wideProgram, wideName;
  link->SetWorkingDirectory(WideTextOf(&wideFolder, g_Setup.installFolder));
  link->SetPath(WideTextOf(&wideProgram, program));
  link->SetDescription(WideTextOf(&wideName, name));
  if (kind == SHELLFOLDER_STARTUP) link->SetShowCmd(SW_SHOWMINNOACTIVE);
  IPersistFile* file = nullptr;
  int answer = 0;
  char path[1200];
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      ShortcutFile(kind, path, sizeof path)) {
    WIDETEXT widePath;
    switch (operation) {
      case SHORTCUT_CREATE: {
        char folder[1040], old[1200];
        GetShellFolderPath(kind, folder, sizeof folder);
        snprintf(old, sizeof old, "%s\\Vessa_old_shortcut.lnk", folder);
        DeleteFileText(old);
        file->Save(WideTextOf(&widePath, path), TRUE);
        answer = 1;
        break;
      }
      case SHORTCUT_DELETE:
        DeleteFileText(path);
        answer = 1;
        break;
      case SHORTCUT_NEEDS_RENEWAL:
        if (!FileExists(path)) break;
        if (FAILED(file->Load(WideTextOf(&widePath, path), STGM_READ))) {
          answer = 1;
          break;
        }
        {
          char target[1040];
          answer = !(LinkTarget(link, target) && StartsWithFolder(target, g_Setup.installFolder));
        }
        break;
      case SHORTCUT_EXISTS:
        answer = FileExists(path);
        break;
    }
  }
  if (file) file->Release();
  link->Release();
  return answer;
}

void DeleteAllShortcuts() {
  for (int kind : {SHELLFOLDER_PROGRAMS, SHELLFOLDER_SENDTO, SHELLFOLDER_COMMON_PROGRAMS, SHELLFOLDER_STARTUP,
                   SHELLFOLDER_COMMON_STARTUP, SHELLFOLDER_DESKTOP, SHELLFOLDER_COMMON_DESKTOP})
    ShortcutOperation(kind, SHORTCUT_DELETE);
}

void ReadShortcutChoices(SETUP_OPTIONS* o) {
  o->startMenu = ShortcutOperation(SHELLFOLDER_PROGRAMS, SHORTCUT_EXISTS) ||
                 ShortcutOperation(SHELLFOLDER_COMMON_PROGRAMS, SHORTCUT_NEEDS_RENEWAL);
  o->desktop = ShortcutOperation(SHELLFOLDER_DESKTOP, SHORTCUT_EXISTS) ||
               ShortcutOperation(SHELLFOLDER_COMMON_DESKTOP, SHORTCUT_NEEDS_RENEWAL);
  o->sendTo = ShortcutOperation(SHELLFOLDER_SENDTO, SHORTCUT_NEEDS_RENEWAL);
  o->startup = ShortcutOperation(SHELLFOLDER_STARTUP, SHORTCUT_NEEDS_RENEWAL);
}

void RefreshPinnedShortcut(int startupForm) {
  if (!g_Setup.win7) return;
  char path[1200];
  if (startupForm) {
    if (!ShortcutFile(SHELLFOLDER_STARTUP, path, sizeof path)) return;
  } else {
    static KnownFolderIdListFn knownFolderIdList = nullptr;
    if (!knownFolderIdList) {
      HMODULE shell = GetModuleHandleA("shell32.dll");
      if (shell) knownFolderIdList = reinterpret_cast<KnownFolderIdListFn>(GetProcAddress(shell, "SHGetKnownFolderIDList"));
    }
    if (!knownFolderIdList) return;
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(knownFolderIdList(kUserPinned, 0, nullptr, &list)) || !list) return;
    char folder[1040];
    BOOL ok = SHGetPathFromIDListText(list, folder);
    CoTaskMemFree(list);
    if (!ok || !folder[0]) return;
    AppendBackslash(folder);
    snprintf(path, sizeof path, "%sTaskBar\\%s.lnk", folder, LoadResString(IDS_SHORTCUT_NAME));
  }
  if (!FileExists(path)) return;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return;
  IPersistFile* file = nullptr;
  WIDETEXT widePath;
  char target[1040];
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(WideTextOf(&widePath, path), STGM_READWRITE)) && LinkTarget(link, target)) {
    const char* slash = LastPathSeparator(target);
    const char* name = slash ? slash + 1 : target;
    WCHAR arguments[261] = L"";
    int show = 0;
    if (CompareNoCase(name, g_Setup.editorExeName) == 0 && SUCCEEDED(link->GetArguments(arguments, 260)) &&
        SUCCEEDED(link->GetShowCmd(&show))) {
      if (!startupForm) {
        file->Save(widePath.text, TRUE);
      } else if (wcscmp(arguments, L"/forResident") == 0) {
        link->SetArguments(L"");
        link->SetShowCmd(SW_SHOWMINNOACTIVE);
        file->Save(widePath.text, TRUE);
      }
    }
  }
  if (file) file->Release();
  link->Release();
}

int IsShellExtensionRegistered() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kShellExtensionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  return 1;
}

int RegisterShellExtension(int registerIt) {
  char path[1200];
  snprintf(path, sizeof path, "%s\\TwShellEx64.dll", g_Setup.installFolder);
  WIDETEXT widePath;
  HMODULE library = LoadLibraryExW(WideTextOf(&widePath, path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return 0;
  using EntryFn = HRESULT(STDAPICALLTYPE*)();
  EntryFn entry = reinterpret_cast<EntryFn>(GetProcAddress(library, registerIt ? "DllRegisterServer" : "DllUnregisterServer"));
  if (entry) entry();
  FreeLibrary(library);
  using Wow64DirFn = UINT(WINAPI*)(LPSTR, UINT);
  HMODULE kernel = GetModuleHandleA("Kernel32.dll");
  Wow64DirFn wow64Dir = kernel ? reinterpret_cast<Wow64DirFn>(GetProcAddress(kernel, "GetSystemWow64DirectoryA")) : nullptr;
  char system32[MAX_PATH];
  if (!wow64Dir) return 1;
  UINT n = wow64Dir(system32, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  char command[1600];
  // Both paths are quoted: the install folder may hold blanks.
  snprintf(command, sizeof command, "\"%s\\regsvr32.exe\"%s\"%s\\%s\"", system32, registerIt ? " /s " : " /u /s ",
           g_Setup.installFolder, "TwShellEx.dll");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessText(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 1;
  WaitForSingleObject(process.hProcess, 3000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}

// --- View Source editor ----------------------------------------------------------------------

int IsOurViewSourceEditor(HKEY root) {
  HKEY key;
  if (RegOpenKeyExA(root, kViewSourcePath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char command[260];
  SetupReadSettingText(key, nullptr, command, sizeof command);
  RegCloseKey(key);
  char arguments[260];
  return IsEditorCommand(command, arguments);
}

int IsViewSourceEditorSet() {
  // The process's own user here, not the user a "/sid:" names.
  return IsOurViewSourceEditor(HKEY_CURRENT_USER) || IsOurViewSourceEditor(HKEY_LOCAL_MACHINE);
}

void SetViewSourceEditor(HKEY root, REGSAM view) {
  const REGSAM access = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | view;
  HKEY ie, source, name;
  if (RegCreateKeyExA(root, "SOFTWARE\\Microsoft\\Internet Explorer", 0, nullptr, 0, access, nullptr, &ie, nullptr) !=
      ERROR_SUCCESS)
    return;
  if (RegCreateKeyExA(ie, "View Source Editor", 0, nullptr, 0, access, nullptr, &source, nullptr) == ERROR_SUCCESS) {
    if (RegCreateKeyExA(source, "Editor Name", 0, nullptr, 0, access, nullptr, &name, nullptr) == ERROR_SUCCESS) {
      // Quoted, so that a folder with blanks still names one program.
      char program[1200], command[1300];
      EditorProgramPath(program, sizeof program);
      snprintf(command, sizeof command, "\"%s\"", program);
      SetDefault(name, command);
      RegCloseKey(name);
    }
    RegCloseKey(source);
  }
  RegCloseKey(ie);
}

void DeleteViewSourceEditor(HKEY root, REGSAM view) {
  if (!view) {
    RegDeleteKeyA(root, kViewSourcePath);
    return;
  }
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  DeleteKeyExFn deleteKeyEx = advapi ? reinterpret_cast<DeleteKeyExFn>(GetProcAddress(advapi, "RegDeleteKeyExA")) : nullptr;
  if (deleteKeyEx) deleteKeyEx(root, kViewSourcePath, view, 0);
}

void ApplyViewSourceEditor(int on) {
  if (on) {
    SetViewSourceEditor(HKEY_CURRENT_USER, KEY_WOW64_32KEY);
    SetViewSourceEditor(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    SetViewSourceEditor(HKEY_CURRENT_USER, 0);
    SetViewSourceEditor(HKEY_LOCAL_MACHINE, 0);
    return;
  }
  if (!IsViewSourceEditorSet()) return;
  DeleteViewSourceEditor(HKEY_CURRENT_USER, KEY_WOW64_32KEY);
  DeleteViewSourceEditor(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
  if (!IsViewSourceEditorSet()) return;
  DeleteViewSourceEditor(HKEY_CURRENT_USER, 0);
  DeleteViewSourceEditor(HKEY_LOCAL_MACHINE, 0);
}

// --- HTML editor list ---------------------------------------------------------------------------

int FindHtmlEditorEntry(int remove) {
  HKEY list;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kHtmlEditorList, 0, KEY_READ, &list) != ERROR_SUCCESS) return 0;
  char name[300];
  int found = 0;
  for (DWORD index = 0; !found && RegEnumKeyA(list, index, name, sizeof name) == ERROR_SUCCESS; ++index) {
    char path[400], command[1100], arguments[260];
    snprintf(path, sizeof path, "%s\\%s\\shell\\edit\\command", kHtmlEditorList, name);
    SetupReadDefaultText(HKEY_CLASSES_ROOT, path, command, sizeof command);
    if ((command[0] && IsEditorCommand(command, arguments)) || CompareNoCase(name, g_Setup.editorExeName) == 0) found = 1;
  }
  RegCloseKey(list);
  if (found && remove) {
    char path[400];
    snprintf(path, sizeof path, "%s\\%s", kHtmlEditorList, name);
    DeleteKeyTree(HKEY_CLASSES_ROOT, path, 0);
  }
  return found;
}

void RepointEditorCommand(HKEY root, const char* path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  char command[1100], arguments[260];
  SetupReadSettingText(key, nullptr, command, sizeof command);
  if (IsEditorCommand(command, arguments)) {
    char program[1200], text[1500];
    EditorProgramPath(program, sizeof program);
    snprintf(text, sizeof text, "\"%s\" %s", program, arguments[0] ? arguments : "%1");
    SetDefault(key, text);
  }
  RegCloseKey(key);
}

void ReplaceEditorCommand(HKEY root, const char* path, const char* text) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  char command[1100], arguments[260];
  SetupReadSettingText(key, nullptr, command, sizeof command);
  if (IsEditorCommand(command, arguments)) SetDefault(key, text);
  RegCloseKey(key);
}

void ApplyHtmlEditorList(int on) {
  if (on) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kHtmlEditorEntry, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
      // The program path is quoted: an install folder with blanks must still start it.
      char program[1200], command[1400];
      EditorProgramPath(program, sizeof program);
      snprintf(command, sizeof command, "\"%s\" %%1", program);
      SetDefault(key, command);
      RegCloseKey(key);
    }
    RepointEditorCommand(HKEY_CLASSES_ROOT, "Applications\\tarnwick.exe\\shell\\edit\\command");
    RepointEditorCommand(HKEY_CLASSES_ROOT, "Applications\\tarnwick.exe\\shell\\open\\command");
    RepointEditorCommand(HKEY_CLASSES_ROOT, "Applications\\tarnwick.exe\\shell\\print\\command");
    RepointEditorCommand(g_SetupPlaces.userRoot, "Software\\Microsoft\\Shared\\HTML\\Default Editor\\shell\\edit\\command");
    return;
  }
  FindHtmlEditorEntry(1);
  char notepad[1100];
  SetupReadDefaultText(HKEY_CLASSES_ROOT, "Applications\\notepad.exe\\shell\\edit\\command", notepad, sizeof notepad);
  ReplaceEditorCommand(g_SetupPlaces.userRoot,
                       "Software\\Microsoft\\Internet Explorer\\Default HTML Editor\\shell\\edit\\command", notepad);
  ReplaceEditorCommand(HKEY_LOCAL_MACHINE,
                       "SOFTWARE\\Microsoft\\Internet Explorer\\Default HTML Editor\\shell\\edit\\command", notepad);
}
