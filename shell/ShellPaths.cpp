#include "shell/ShellPaths.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "platform/RegistryTable.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

void GetModulePathName(HMODULE module, char* buffer, int size) {
  if (!GetModuleFileNameText(module, buffer, static_cast<DWORD>(size))) buffer[0] = 0;
}

BOOL ResetCurrentDirectory() {
  char folder[260];
  char* end = GetProgramFolder(folder);
  size_t n = static_cast<size_t>(end - folder);
  if (n > 3 && folder[n - 1] == '\\') folder[n - 1] = 0;
  return SetCurrentDirectoryText(folder);
}

const char* NormalizeDriveLetter(EditorInstance* instance, char* path) {
  if (IsUrl(path)) return path;
  if (instance && instance->config.live.fields.env.FileCaseSense) {
    LowerCaseText(path);
    return nullptr;
  }
  const char* colon = DbcsStrChr(path, ':');
  if (!colon || colon == path) return nullptr;
  char* letter = path + (colon - path) - 1;
  if (*letter >= 'a' && *letter <= 'z' && !IsInsideDbcsChar(path, static_cast<int>(letter - path)))
    *letter = static_cast<char>(*letter - 'a' + 'A');
  return colon;
}

static bool UncDocumentUnderTrouble(EditorInstance* instance) {
  return (g_dwTroubleFlags & 1) && instance->edit.docPath[0] == '\\' && instance->edit.docPath[1] == '\\';
}

void SaveCurrentDirectory(EditorInstance* instance) {
  if (UncDocumentUnderTrouble(instance)) {
    instance->currentDirectory[0] = 0;
    return;
  }
  if (!GetCurrentDirectoryText(sizeof instance->currentDirectory, instance->currentDirectory))
    instance->currentDirectory[0] = 0;
  if (!instance->fStandby && instance->shared.link.helper)
    CopyTextBounded(instance->shared.link.helper->str[0], instance->currentDirectory, 260);
}

int RestoreCurrentDirectory(EditorInstance* instance) {
  ResetCurrentDirectory();
  if (instance->currentDirectory[0] && SetCurrentDirectoryText(instance->currentDirectory)) return 1;
  char folder[260];
  GetProgramFolder(folder);
  lstrcpynA(instance->currentDirectory, folder, sizeof instance->currentDirectory);
  NormalizeDriveLetter(instance, instance->currentDirectory);
  SetCurrentDirectoryText(instance->currentDirectory);
  if (UncDocumentUnderTrouble(instance)) instance->currentDirectory[0] = 0;
  return 0;
}

void InitStartDirectory(EditorInstance* instance) {
  if (instance->fStandby) {
    ResetCurrentDirectory();
    return;
  }
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (view && helper && view->defaultFolderKind && view->defaultFolder[0] && helper->macroState == 0) {
    CopyTextBounded(instance->currentDirectory, view->defaultFolder, sizeof instance->currentDirectory);
    RestoreCurrentDirectory(instance);
    return;
  }
  char folder[260];
  char* end = GetProgramFolder(folder);
  if (end > folder && end[-1] == '\\') end[-1] = 0;
  if (helper && CompareNoCase(instance->currentDirectory, folder) == 0 && helper->str[0][0]) {
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    CopyTextBounded(instance->currentDirectory, helper->str[0], 260);
    if (!RestoreCurrentDirectory(instance)) {
      GetMyDocumentsFolder(instance, instance->currentDirectory, 1040);
      CopyTextBounded(helper->str[0], instance->currentDirectory, 260);
      RestoreCurrentDirectory(instance);
    }
    SetErrorMode(old);
    CopyTextBounded(helper->str[0], instance->currentDirectory, 260);
  }
}

void ShortenPathMiddle(EditorInstance*, char* path) {
  const char* first = DbcsStrChr(path, '\\');
  if (!first) return;
  if (path[0] == '\\' && path[1] == '\\') {
    // \\server\share\...: the backslash after the share name
    const char* server = DbcsStrChr(path + 2, '\\');
    first = server ? DbcsStrChr(server + 1, '\\') : nullptr;
    if (!first) return;
  }
  // The last two backslashes on a character boundary.
  const char* last = nullptr;
  const char* secondLast = nullptr;
  for (const char* p = first; (p = DbcsStrChr(p, '\\')) != nullptr; ++p) {
    secondLast = last;
    last = p;
  }
  if (!secondLast || secondLast - first <= 4) return;
  size_t keep = static_cast<size_t>(first - path) + 1;
  memmove(path + keep + 3, secondLast, strlen(secondLast) + 1);
  memcpy(path + keep, "...", 3);
}

int GetMyDocumentsFolder(EditorInstance*, char* out, int size) {
  char path[1040];
  PIDLIST_ABSOLUTE list = nullptr;
  path[0] = 0;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list)) && list) {
    SHGetPathFromIDListText(list, path);
    CoTaskMemFree(list);
  }
  int length = static_cast<int>(strlen(path));
  if (length >= size) {
    out[0] = 0;
    return length;
  }
  memcpy(out, path, static_cast<size_t>(length) + 1);
  return length;
}

bool IsDirectory(const char* path) {
  DWORD attributes = GetFileAttributesText(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ResolveShellLink(char* path, int testDirectory) {
  size_t n = strlen(path);
  if (n < 4 || _stricmp(path + n - 4, ".lnk") != 0) return false;
  WCHAR target[MAX_PATH] = L"";
  EnsureOleInitialized();
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WIDETEXT wide;
      if (SUCCEEDED(file->Load(WideTextOf(&wide, path), STGM_READ))) link->GetPath(target, MAX_PATH, nullptr, 0);
      file->Release();
    }
    link->Release();
  }
  if (!target[0]) return false;
  char resolved[1040];
  WideToInternalN(resolved, target, sizeof resolved);
  if (testDirectory) return IsDirectory(resolved);
  memcpy(path, resolved, strlen(resolved) + 1);
  return true;
}

void SlashToBackslash(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == '/') *p = '\\';
}

void CreateProgramShortcut(int kind, int create) {
  if (g_fRegIni) return;  // settings in the INI file beside the program: a portable install
  static const int kFolders[] = {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS, CSIDL_SENDTO, CSIDL_STARTUP,
                                 CSIDL_COMMON_STARTUP};
  int csidl = kind >= 0 && kind < 5 ? kFolders[kind] : CSIDL_PERSONAL;
  WCHAR folder[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return;
  char name[64];
  LoadStringInternal(IDS_SHORTCUT_NAME, name, sizeof name - 5);
  if (!name[0]) return;
  lstrcatA(name, ".lnk");
  WCHAR linkPath[MAX_PATH * 2];
  WIDETEXT wideName;
  if (wcslen(folder) + 1 + strlen(name) >= MAX_PATH * 2 - 1) return;
  wcscpy(linkPath, folder);
  wcscat(linkPath, L"\\");
  wcscat(linkPath, WideTextOf(&wideName, name));
  if (!create) {
    DeleteFileW(linkPath);
    return;
  }
  char program[300], command[32];
  char* end = GetProgramFolder(program);
  LoadStringInternal(IDS_PROGRAM_FILE, command, sizeof command);
  lstrcpynA(end, command, static_cast<int>(sizeof program - (end - program)));
  char workDir[260];
  size_t n = static_cast<size_t>(end - program);
  memcpy(workDir, program, n);
  workDir[n > 0 ? n - 1 : 0] = 0;  // without its trailing backslash
  char description[64];
  LoadStringInternal(IDS_SHORTCUT_NAME, description, sizeof description);

  EnsureOleInitialized();
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return;
  WIDETEXT w1, w2, w3;
  link->SetPath(WideTextOf(&w1, program));
  link->SetWorkingDirectory(WideTextOf(&w2, workDir));
  link->SetDescription(WideTextOf(&w3, description));
  if (kind == 3) link->SetShowCmd(SW_SHOWMINNOACTIVE);
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    file->Save(linkPath, TRUE);
    file->Release();
  }
  link->Release();
}

int GetInternetCacheFolder(char* buffer, int size) {
  static int state = 0;  // 0 not read, 1 read and failed, 2 read
  static char cache[260];
  if (state == 0) {
    state = 1;
    HKEY key = nullptr;
    if (RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                              0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      DWORD type = 0, bytes = sizeof cache - 1;
      if (RegistryApi.QueryValueEx(key, "Cache", nullptr, &type, reinterpret_cast<BYTE*>(cache), &bytes) ==
              ERROR_SUCCESS &&
          (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 1) {
        cache[bytes < sizeof cache ? bytes : sizeof cache - 1] = 0;
        state = 2;
      }
      RegistryApi.CloseKey(key);
    }
  }
  if (state != 2 || size <= 0) return 0;
  CopyTextBounded(buffer, cache, size);
  return static_cast<int>(strlen(buffer));
}

bool ResolveExistingPath(char* folder, int folderBytes, char* name, int nameBytes, int keepCurrentFolder) {
  // Server and share of a UNC path, and a drive, stand as they are given.
  const bool drive = ((folder[0] | 0x20) >= 'a' && (folder[0] | 0x20) <= 'z') && folder[1] == ':' && folder[2] == '\\';
  const int skip = drive ? 1 : (folder[0] == '\\' && folder[1] == '\\') ? 3 : 0;
  int separators = 0;
  for (int i = 0; folder[i];) {
    if (IsDBCSLeadByte(static_cast<BYTE>(folder[i])) && folder[i + 1]) {
      i += 2;
      continue;
    }
    if (folder[i] != '\\' || ++separators < skip || (skip == 0 && separators == 0)) {
      ++i;
      continue;
    }
    // The component after this backslash, up to the next one (or the end).
    const int begin = i + 1;
    int end = begin;
    while (folder[end] && folder[end] != '\\') end += IsDBCSLeadByte(static_cast<BYTE>(folder[end])) && folder[end + 1] ? 2 : 1;
    if (end > begin) {
      char prefix[1040];
      lstrcpynA(prefix, folder, end + 1 < static_cast<int>(sizeof prefix) ? end + 1 : static_cast<int>(sizeof prefix));
      FINDDATATEXT found;
      HANDLE h = FindFirstFileText(prefix, &found);
      if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        const int stored = static_cast<int>(strlen(found.cFileName)), rest = static_cast<int>(strlen(folder + end));
        if (begin + stored + rest < folderBytes) {
          memmove(folder + begin + stored, folder + end, static_cast<size_t>(rest) + 1);
          memcpy(folder + begin, found.cFileName, static_cast<size_t>(stored));
          end = begin + stored;
        }
      }
    }
    i = end;
  }
  if (!name) return false;
  char kept[1040] = "";
  if (!keepCurrentFolder) GetCurrentDirectoryText(sizeof kept, kept);
  bool foundName = false;
  if (folder[0] && SetCurrentDirectoryText(folder)) {
    FINDDATATEXT found;
    HANDLE h = FindFirstFileText(name, &found);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      char* last = name;
      for (char* p = name; *p; p += IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1)
        if (*p == '\\') last = p + 1;
      if ((last - name) + static_cast<int>(strlen(found.cFileName)) < nameBytes) lstrcpyA(last, found.cFileName);
      foundName = true;
    }
  }
  if (!keepCurrentFolder && kept[0]) SetCurrentDirectoryText(kept);
  // Trailing dots name no file of their own.
  for (size_t n = strlen(name); n > 0 && name[n - 1] == '.'; --n) name[n - 1] = 0;
  return foundName;
}
