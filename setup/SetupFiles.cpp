#include "setup/SetupFiles.h"

#include <commctrl.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "setup/SetupIds.h"
#include "setup/SetupState.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

SETUPFILE SetupFiles[SETUP_FILE_COUNT] = {
    {"TARNWICK.TXT", 0, 0},        {"TWSETUP.EXE", 0, 0},           {nullptr, 0, 0},
    {"TARNWICK.HLP", 0, 0},        {"TARNMSUB.DLL", 0, 0},          {"TARNMAC.DLL", 0, 0},
    {"TWJRE.DLL", 0, 0},           {"TwFilter.twf64", 0, 0},        {"TwToolbar8.twm", 0, 0},
    {"TwToolbar32.twm", 0, 0},     {"TwToolbar32_150.twm", 0, 0},   {"TwToolbar32_200.twm", 0, 0},
    {"TARNTAGS.EXE", 0, 0},        {"TARNMAC.HLP", 0, 0},           {"BE_TARNMAC.HLP", 0, 0},
    {"TWJRE.HLP", 0, 0},           {"tarnwick_html.chm", 0, 0},     {"tarnmac_html.chm", 0, 0},
    {"be_tarnmac.chm", 0, 0},      {"twjre.chm", 0, 0},             {"DEFAULT.KEY", 1, 0},
    {"OLD.KEY", 1, 0},             {"VZLIKE.KEY", 1, 0},            {"KEY.TXT", 0, 0},
    {"C-header.hilight", 1, 0},    {"C-simple.hilight", 1, 0},      {"C-function.hilight", 1, 0},
    {"Tarnwick_Mac1.hilight", 1, 0}, {"NIFTY.hilight", 1, 0},       {"ResourceFile.hilight", 1, 0},
    {"VisualBasic.hilight", 1, 0}, {"TwShellEx.dll", 0, 2},         {"TwShellEx64.dll", 0, 2},
    {"ZeRovu.exe", 0, 0},          {"ZeRovuSub.bin", 0, 0},         {"TwDll64x32.bin", 0, 0},
    {"TwExplorerPane.dll", 0, 0},  {"TwOutputPane.dll", 0, 0},      {"TwDWrite.dll", 0, 0},
    {"TarnwickTwvc.vbs", 0, 0},
};

namespace {

const char kInstalledFilesValue[] = "InstalledFiles";

bool IsDriveRoot(const char* path) {
  return strlen(path) == 3 && path[1] == ':' && path[2] == '\\';
}

void ReportCopyError(const char* name, const char* destination, DWORD error) {
  char text[2400];
  FormatCopyError(name, destination, g_Setup.setupFolder, error, GetFreeDiskKB(destination),
                  GetFreeDiskKB(g_Setup.setupFolder), text, sizeof text);
  SetupMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONERROR);
}

// WININIT.INI's [Rename] section gets "NUL=" and the file's short path, for systems whose
// MoveFileEx cannot delay a deletion.
void DeleteAtRebootByWininit(const char* path) {
  WIDETEXT widePath;
  WCHAR shortWide[MAX_PATH];
  if (!GetShortPathNameW(WideTextOf(&widePath, path), shortWide, MAX_PATH)) return;
  char shortPath[MAX_PATH * 2];
  WideToInternalN(shortPath, shortWide, sizeof shortPath);
  char windows[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  if (!n || n >= MAX_PATH - 16) return;
  char ini[MAX_PATH];
  SetupJoinPath(ini, sizeof ini, windows, "WININIT.INI");
  constexpr int kLimit = 30000;
  char* section = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, kLimit + 2));
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, kLimit + 600));
  if (section && text) {
    GetPrivateProfileSectionA("Rename", section, kLimit, ini);
    int used = snprintf(text, kLimit, "[Rename]\r\n");
    bool fits = true;
    for (const char* entry = section; *entry && fits; entry += strlen(entry) + 1) {
      int length = (int)strlen(entry);
      if (used + length + 2 > kLimit) fits = false;
      else used += snprintf(text + used, (size_t)(kLimit + 600 - used), "%s\r\n", entry);
    }
    if (fits && used + (int)strlen(shortPath) + 7 <= kLimit) {
      used += snprintf(text + used, (size_t)(kLimit + 600 - used), "NUL=%s\r\n", shortPath);
      WritePrivateProfileStringA("Rename", nullptr, nullptr, ini);
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini);
      HANDLE file = CreateFileA(ini, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        // A trailing end-of-file byte of an old editor is overwritten, so the section
        // does not stand behind it.
        LARGE_INTEGER size;
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
          LARGE_INTEGER last;
          last.QuadPart = -1;
          SetFilePointerEx(file, last, nullptr, FILE_END);
          char byte = 0;
          DWORD got = 0;
          if (!ReadFile(file, &byte, 1, &got, nullptr) || got != 1 || byte != 0x1A) {
            last.QuadPart = 0;
            SetFilePointerEx(file, last, nullptr, FILE_END);
          } else {
            SetFilePointerEx(file, last, nullptr, FILE_END);
          }
        }
        DWORD written = 0;
        WriteFile(file, text, (DWORD)used, &written, nullptr);
        CloseHandle(file);
      }
    }
  }
  TW_FREE(section);
  TW_FREE(text);
}

}  // namespace

const char* SetupFileName(const SETUPFILE* file) { return file->name ? file->name : g_Setup.editorExeName; }

int BackupNameFor(const char* target, char* backup, int size) {
  for (int n = 0; n < 100; ++n) {
    snprintf(backup, (size_t)size, "%s.%03d", target, n);
    if (!FileExists(backup)) return 1;
  }
  return 0;
}

int CopySetupFile(const char* name, const char* destination, int checkOnly, int locked) {
  char source[1200], target[1200];
  SetupJoinPath(source, sizeof source, g_Setup.setupFolder, name);
  SetupJoinPath(target, sizeof target, destination, name);
  if (CompareNoCase(source, target) == 0) return 1;
  if (checkOnly) return FileExists(target);
  // The table lists every file an installation may carry; one this distribution lacks
  // is no failure of the copy.
  if (!FileExists(source)) return 0;
  if (locked && FileExists(target) && !DeleteFileText(target)) {
    // The shell holds the library: it can still be renamed, and the old one goes at restart.
    char backup[1200];
    if (BackupNameFor(target, backup, sizeof backup) && MoveFileText(target, backup)) DeleteFileAtReboot(backup);
  }
  BOOL copied = CopyFileText(source, target, FALSE);
  DWORD error = copied ? 0 : GetLastError();
  if (!copied && !locked) {
    ReportCopyError(name, destination, error);
    g_Setup.copyFailed = 1;
  }
  SetFileAttributesText(target, FILE_ATTRIBUTE_ARCHIVE);
  return copied;
}

void FormatCopyError(const char* name, const char* destination, const char* source, DWORD error, int destinationKB,
                     int sourceKB, char* text, int size) {
  char orMore[40];
  CopyTextBounded(orMore, LoadResString2(IDS_OR_MORE), sizeof orMore);
  int used = snprintf(text, (size_t)size, "%s%s\n\nDestination folder:\n%s\nSource folder:\n%s\nError code = %u", name,
                      LoadResString(IDS_COPY_ERROR), destination, source, (unsigned)error);
  if (used < 0 || used >= size) return;
  if (error == ERROR_SHARING_VIOLATION)
    used += snprintf(text + used, (size_t)(size - used), "\n(32:file used by another process)");
  if (used >= size) return;
  snprintf(text + used, (size_t)(size - used), "\nDisk space: dest=%d%s src=%d%s", destinationKB,
           destinationKB >= 99999999 ? orMore : "", sourceKB, sourceKB >= 99999999 ? orMore : "");
}

void DeleteFileAtReboot(const char* path) {
  if (MoveFileExText(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return;
  DeleteAtRebootByWininit(path);
}

int CreateFolderTree(const char* path) {
  if (IsDriveRoot(path)) return 1;
  int folder = 0;
  if (GetPathInfo(path, &folder, nullptr)) {
    if (folder) return 1;
    SetupMessageBox(nullptr, LoadResString(IDS_CANNOT_CREATE_FOLDER), path, MB_OK | MB_ICONERROR);
    return 0;
  }
  char parent[1040];
  CopyTextBounded(parent, path, sizeof parent);
  char* slash = LastPathSeparator(parent);
  if (slash && slash > parent) {
    *slash = 0;
    if (strlen(parent) >= 3 && !GetPathInfo(parent, nullptr, nullptr)) CreateFolderTree(parent);
  }
  if (CreateDirectoryText(path, nullptr)) return 1;
  char text[1200];
  snprintf(text, sizeof text, "%s%s", path, LoadResString(IDS_CREATE_FOLDER_ERROR));
  SetupMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONERROR);
  return 0;
}

int GetFreeDiskKB(const char* path) {
  char letter = path[0];
  bool drive = ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path[1] == ':' && path[2] == '\\';
  if (!drive) return -1;
  char root[4] = {letter, ':', '\\', 0};
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return -1;
  unsigned long long bytes = (unsigned long long)bytesPerSector * sectorsPerCluster * freeClusters;
  if (bytes >= 0x4000000000ULL) return 99999999;
  return (int)(bytes / 1024);
}

void DeleteHangLibrary(const char* folder) {
  char path[1200];
  SetupJoinPath(path, sizeof path, folder, "ZeRovu.dll");
  if (FileExists(path)) DeleteFileText(path);
}

void CopyAllSetupFiles(void (*progress)(void* context, const char* name), void* context, int keepExistingUserFiles) {
  CreateFolderTree(g_Setup.installFolder);
  bool toSettingFolder = g_Setup.options.copyToSettingFolder && g_Setup.settingFolder[0] &&
                         GetPathAttributes(g_Setup.settingFolder);
  g_Setup.options.copyToSettingFolder = toSettingFolder;
  SetCurrentDirectoryText(g_Setup.setupFolder);
  int recorded[SETUP_FILE_COUNT] = {};
  int hadRecord = ReadInstalledFiles(recorded);
  bool sameAsRecord = hadRecord && CompareNoCase(g_Setup.installFolder, g_Setup.detectedFolder) == 0;
  for (int i = 0; i < SETUP_FILE_COUNT; ++i) {
    const SETUPFILE& file = SetupFiles[i];
    if (file.userFile && file.copyState == SETUPCOPY_NO) continue;
    const char* name = SetupFileName(&file);
    if (progress) progress(context, name);
    char target[1200];
    SetupJoinPath(target, sizeof target, g_Setup.installFolder, name);
    if (!(keepExistingUserFiles && file.userFile && FileExists(target)))
      CopySetupFile(name, g_Setup.installFolder, 0, file.copyState == SETUPCOPY_LOCKED);
    if (toSettingFolder && CompareNoCase(g_Setup.settingFolder, g_Setup.setupFolder) != 0 &&
        g_Setup.mode != SETUPMODE_REINSTALL && file.userFile) {
      SetupJoinPath(target, sizeof target, g_Setup.settingFolder, name);
      if (!(keepExistingUserFiles && FileExists(target))) CopySetupFile(name, g_Setup.settingFolder, 0, 0);
    }
    if (progress) progress(context, nullptr);
  }
  // The record: what this distribution carries and now stands in the folder, and what an
  // earlier run recorded for the same folder (user files kept from it, say).
  int now[SETUP_FILE_COUNT] = {};
  for (int i = 0; i < SETUP_FILE_COUNT; ++i) {
    const char* name = SetupFileName(&SetupFiles[i]);
    char source[1200], target[1200];
    SetupJoinPath(source, sizeof source, g_Setup.setupFolder, name);
    SetupJoinPath(target, sizeof target, g_Setup.installFolder, name);
    now[i] = FileExists(target) && (FileExists(source) || (sameAsRecord && recorded[i]));
  }
  RecordInstalledFiles(now);
  DeleteHangLibrary(g_Setup.installFolder);
}

void RecordInstalledFiles(const int recorded[SETUP_FILE_COUNT]) {
  char list[2048];
  int used = 0;
  for (int i = 0; i < SETUP_FILE_COUNT; ++i) {
    if (!recorded[i]) continue;
    const char* name = SetupFileName(&SetupFiles[i]);
    int n = (int)strlen(name) + 1;
    if (used + n + 1 > (int)sizeof list) break;
    memcpy(list + used, name, (size_t)n);
    used += n;
  }
  list[used++] = 0;
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  SetupApi.RegSetValueEx(key, kInstalledFilesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list), (DWORD)used);
  RegCloseKey(key);
}

int ReadInstalledFiles(int recorded[SETUP_FILE_COUNT]) {
  for (int i = 0; i < SETUP_FILE_COUNT; ++i) recorded[i] = 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char list[2050] = {};
  DWORD type = 0, size = sizeof list - 2;
  LONG r = RegQueryValueExA(key, kInstalledFilesValue, nullptr, &type, reinterpret_cast<BYTE*>(list), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_MULTI_SZ) return 0;
  for (const char* name = list; *name; name += strlen(name) + 1)
    for (int i = 0; i < SETUP_FILE_COUNT; ++i)
      if (_stricmp(name, SetupFileName(&SetupFiles[i])) == 0) recorded[i] = 1;
  return 1;
}

// --- the copy dialog ----------------------------------------------------------------------------

namespace {

void ShowCopyProgress(void* context, const char* name) {
  HWND dialog = static_cast<HWND>(context);
  if (name) {
    SetupApi.SetDlgItemText(dialog, IDC_COPY_FILE, name);
    UpdateWindow(dialog);
    return;
  }
  SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_DELTAPOS, 1, 0);
  SetupApi.SetDlgItemText(dialog, IDC_COPY_FILE, "");
}

}  // namespace

INT_PTR CALLBACK CopyProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HandleWorkDialog(dialog, message, wParam, [](HWND d) {
    int count = 0;
    for (const SETUPFILE& file : SetupFiles)
      if (file.copyState != SETUPCOPY_NO) ++count;
    SendDlgItemMessageA(d, IDC_COPY_PROGRESS, PBM_SETRANGE32, 0, count ? count : 1);
    CopyAllSetupFiles(ShowCopyProgress, d, 0);
  }, 0);
}
