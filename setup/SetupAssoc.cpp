/*
 * Writes the associations held in g_Setup.assoc to the registry and the Windows profile, and takes
 * them out again. Registration works from that list, while removal finds its targets by walking
 * HKEY_CLASSES_ROOT, so it also catches extensions that are no longer listed. Whoever wants to
 * keep the current associations must therefore load the list before removing anything, as
 * RefreshAssociationIcons does. The shell is told of the change by a separate call once the
 * writing is over.
 */
#include "setup/SetupAssoc.h"

#include <shlobj.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "setup/SetupAssocList.h"
#include "setup/SetupState.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

// The names carry their dot because they are compared with whole key names under
// HKEY_CLASSES_ROOT, ignoring case.
const char* const kTextLikeExtensions[] = {".bat", ".cmd", ".dic", ".idq", ".inf", ".ini",
                                           ".inx", ".reg", ".txt", ".vbs", ".wtx"};
const char kCapabilitiesPath[] = "SOFTWARE\\Orvande\\Tarnwick\\Capabilities";

// The system's own ProgIDs of the well-known extensions, given back when the editor's
// association goes.
struct SystemProgId {
  const char* extension;
  const char* progId;
};
// UnregisterFileTypes looks up the dotted key name here; an extension that is not listed just
// loses its default value.
const SystemProgId kSystemProgIds[] = {
    {".txt", "txtfile"}, {".ini", "inifile"}, {".bat", "batfile"}, {".exe", "exefile"},   {".sys", "sysfile"},
    {".lnk", "lnkfile"}, {".inf", "inffile"}, {".cmd", "cmdfile"}, {".htm", "htmlfile"},  {".html", "htmlfile"},
    {".vbs", "VBSFile"}, {".wsh", "WSHFile"}, {".wsf", "WSFFile"}, {".js", "JSFile"},
};

// The + 1 counts the terminating zero, which the size of a REG_SZ value has to include.
void SetDefaultText(HKEY key, const char* text) {
  SetupApi.RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), (DWORD)strlen(text) + 1);
}

// Creates root\path (and its parents) and sets its default value; false when it cannot be made.
bool WriteDefault(HKEY root, const char* path, const char* text) {
  HKEY key;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return false;
  SetDefaultText(key, text);
  RegCloseKey(key);
  return true;
}

// A key that exists but cannot be opened for reading counts as absent too.
bool KeyExists(HKEY root, const char* path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// An empty NullFile value under ShellNew makes Explorer's New menu offer an empty file of this
// type. The size of 1 is the terminating zero alone.
void WriteShellNew(const char* extensionKey) {
  char path[300];
  snprintf(path, sizeof path, "%s\\ShellNew", extensionKey);
  HKEY key;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  SetupApi.RegSetValueEx(key, "NullFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
  RegCloseKey(key);
}

// An icon location in the setup folder naming the editor or the setup program moves to
// the install folder.
void MoveIconIntoInstallFolder(char* location) {
  size_t folder = strlen(g_Setup.setupFolder);
  // The backslash test keeps a longer folder name from matching: with the setup folder D:\set, the
  // location D:\setup\a.exe has 'u' at that place and is left alone.
  if (folder == 0 || _strnicmp(location, g_Setup.setupFolder, folder) != 0 || location[folder] != '\\') return;
  const char* file = location + folder + 1;
  size_t editor = strlen(g_Setup.editorExeName);
  // Only the start of the file name is compared, because the icon index still follows it, as in
  // TwSetup.exe,-3.
  if (_strnicmp(file, g_Setup.editorExeName, editor) != 0 && _strnicmp(file, "TWSETUP.EXE", 11) != 0) return;
  char moved[1400];
  // The tail starts at the backslash and keeps the index: D:\set\TwSetup.exe,-3 becomes the
  // install folder plus \TwSetup.exe,-3. It is built in a second buffer because the source is also
  // the destination.
  snprintf(moved, sizeof moved, "%s%s", g_Setup.installFolder, location + folder);
  CopyTextBounded(location, moved, 260);
}

}  // namespace

void EditorCommandLine(const char* arguments, const char* defaultArguments, char* text, int size) {
  char program[1200];
  EditorProgramPath(program, sizeof program);
  // Null and empty arguments both select the default, so an entry with no print arguments gets "/p
  // %1".
  snprintf(text, (size_t)size, "\"%s\" %s", program, arguments && arguments[0] ? arguments : defaultArguments);
}

void EnsurePersistentHandler(const char* key) {
  bool textLike = false;
  for (const char* e : kTextLikeExtensions)
    if (_stricmp(key, e) == 0) textLike = true;
  // The extension key must already exist, so this never creates an extension of its own.
  if (!textLike || !KeyExists(HKEY_CLASSES_ROOT, key)) return;
  char path[300];
  snprintf(path, sizeof path, "%s\\PersistentHandler", key);
  // A handler that is already there stays, whoever wrote it.
  if (KeyExists(HKEY_CLASSES_ROOT, path)) return;
  WriteDefault(HKEY_CLASSES_ROOT, path, SETUP_TEXT_FILTER_CLSID);
}

// Works in two stages: ProgID, extension key and profile line for each entry, then, on Vista or
// later, the application's capabilities. Failed registry writes are skipped without a report, so
// one refused key does not stop the others.
void RegisterFileTypes() {
  char program[1200];
  EditorProgramPath(program, sizeof program);
  for (int i = 0; i < g_Setup.assoc.count; ++i) {
    ASSOCENTRY& entry = g_Setup.assoc.entries[i];
    char progId[300], path[400], command[1400];
    snprintf(progId, sizeof progId, "tarnwick.%s", entry.extension);
    WriteDefault(HKEY_CLASSES_ROOT, progId, entry.description);
    snprintf(path, sizeof path, "%s\\shell\\open\\command", progId);
    // The program path is quoted: an install folder with blanks must still start it.
    EditorCommandLine(entry.openArguments, "%1", command, sizeof command);
    WriteDefault(HKEY_CLASSES_ROOT, path, command);
    snprintf(path, sizeof path, "%s\\shell\\print\\command", progId);
    // The print verb reuses the same buffers, so the open command has to be written before this
    // point.
    EditorCommandLine(entry.printArguments, "/p %1", command, sizeof command);
    WriteDefault(HKEY_CLASSES_ROOT, path, command);
    // Without an icon location no DefaultIcon key is written. Otherwise the location is corrected
    // in the list entry itself, so the list holds the moved path afterwards.
    if (entry.iconLocation[0]) {
      MoveIconIntoInstallFolder(entry.iconLocation);
      snprintf(path, sizeof path, "%s\\DefaultIcon", progId);
      WriteDefault(HKEY_CLASSES_ROOT, path, entry.iconLocation);
    }
    char extensionKey[300];
    snprintf(extensionKey, sizeof extensionKey, ".%s", entry.extension);
    // The extension key's default value is what ties the extension to the ProgID written above.
    WriteDefault(HKEY_CLASSES_ROOT, extensionKey, progId);
    if (_stricmp(entry.extension, "txt") == 0) WriteShellNew(extensionKey);
    EnsurePersistentHandler(extensionKey);
    char profile[1400];
    // The old [Extensions] form is program, blank, ^.extension, where ^ stands for the file name
    // without its extension, for example txt=C:\Ed\ed.exe ^.txt.
    snprintf(profile, sizeof profile, "%s ^.%s", program, entry.extension);
    WriteProfileStringA("Extensions", entry.extension, profile);
  }
  if (!g_Setup.vista) return;
  // The old tree goes first, so that extensions dropped from the list do not linger under
  // FileAssociations.
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kCapabilitiesPath, 0);
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RegisteredApplications", 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr,
                      &key, nullptr) == ERROR_SUCCESS) {
    // With an empty list there is nothing to offer as a default program, so the pointer to the
    // capabilities is withdrawn.
    if (g_Setup.assoc.count == 0) {
      RegDeleteValueA(key, "TarnwickEditor");
    } else {
      // The value holds the path of the capabilities key relative to HKEY_LOCAL_MACHINE; sizeof
      // counts the terminating zero of the array.
      SetupApi.RegSetValueEx(key, "TarnwickEditor", 0, REG_SZ, reinterpret_cast<const BYTE*>(kCapabilitiesPath),
                             sizeof kCapabilitiesPath);
    }
    RegCloseKey(key);
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvande\\Tarnwick", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    SetupWriteSettingText(key, "LocalizedString", "Vessa Editor");
    RegCloseKey(key);
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCapabilitiesPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    SetupWriteSettingText(key, "ApplicationDescription", "Vessa Editor is text editor.");
    SetupWriteSettingText(key, "ApplicationName", "Vessa Editor");
    RegCloseKey(key);
  }
  char associations[200];
  snprintf(associations, sizeof associations, "%s\\FileAssociations", kCapabilitiesPath);
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, associations, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // Each value maps an extension to its ProgID, for example .txt to tarnwick.txt, the same names
  // the first loop wrote.
  for (int i = 0; i < g_Setup.assoc.count; ++i) {
    char name[300], progId[300];
    snprintf(name, sizeof name, ".%s", g_Setup.assoc.entries[i].extension);
    snprintf(progId, sizeof progId, "tarnwick.%s", g_Setup.assoc.entries[i].extension);
    SetupWriteSettingText(key, name, progId);
  }
  RegCloseKey(key);
}

void DeleteDefaultValue(HKEY root, const char* path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, nullptr);
  RegCloseKey(key);
}

void DeleteValueAndEmptyKey(const char* progId, const char* suffix) {
  char path[600];
  snprintf(path, sizeof path, "%s%s", progId, suffix);
  // The unnamed value goes first, so the count below covers only values that somebody else may
  // have added.
  DeleteDefaultValue(HKEY_CLASSES_ROOT, path);
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD values = 0;
    LONG r = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr);
    RegCloseKey(key);
    if (r == ERROR_SUCCESS && values > 0) return;
  }
  // RegDeleteKey leaves a key that still has subkeys (a foreign verb under shell).
  RegDeleteKeyA(HKEY_CLASSES_ROOT, path);
}

// Walks the extension keys, and for each one tied to the editor clears the default, restores a
// known system ProgID and takes the editor's ProgID apart. The profile lines and the registered
// application follow.
void UnregisterFileTypes() {
  DeleteKeyTree(HKEY_CLASSES_ROOT, "tarnwick", 0);
  char last[300] = "";
  DWORD index = 0;
  char key[300];
  while (RegEnumKeyA(HKEY_CLASSES_ROOT, index, key, sizeof key) == ERROR_SUCCESS) {
    char progId[272];
    if (key[0] != '.') {
      ++index;
      continue;
    }
    SetupReadDefaultText(HKEY_CLASSES_ROOT, key, progId, 271);
    // The index advances only past keys that need no work. The comparison with the last handled
    // key ends the loop's stay on a key whose default could not be changed; without it the same
    // index would be read forever.
    if (!IsEditorProgId(key, progId) || CompareNoCase(key, last) == 0) {
      ++index;
      continue;
    }
    // Remembered before the key is changed, since the next round may read the same name again.
    CopyTextBounded(last, key, sizeof last);
    DeleteDefaultValue(HKEY_CLASSES_ROOT, key);
    EnsurePersistentHandler(key);
    for (const SystemProgId& known : kSystemProgIds) {
      if (_stricmp(key, known.extension) != 0) continue;
      WriteDefault(HKEY_CLASSES_ROOT, key, known.progId);
      if (_stricmp(key, ".txt") == 0) {
        WriteShellNew(key);
        WriteProfileStringA("Extensions", "txt", "notepad.exe ^.txt");
      } else if (_stricmp(key, ".ini") == 0) {
        WriteProfileStringA("Extensions", "ini", "notepad.exe ^.ini");
      }
    }
    // Children come before their parents, because RegDeleteKey refuses a key that still has
    // subkeys. The empty suffix stands for the ProgID key itself and must be last.
    for (const char* suffix : {"\\DefaultIcon", "\\shell\\open\\command", "\\shell\\open", "\\shell\\print\\command",
                               "\\shell\\print", "\\shell", ""})
      DeleteValueAndEmptyKey(progId, suffix);
    // The ProgID deletions shift the enumeration: the same index is read again.
  }
  char names[8192];
  // A null key name asks for all names of the section, each ended by a zero, with one more zero
  // after the last. This is a copy, so lines can be deleted while it is walked.
  DWORD got = GetProfileStringA("Extensions", nullptr, "", names, sizeof names);
  if (got > 0) {
    for (const char* name = names; *name; name += strlen(name) + 1) {
      char value[272];
      GetProfileStringA("Extensions", name, "", value, sizeof value - 1);
      LowerCaseAscii(value);
      // A null value deletes the line. The notepad.exe lines written above do not contain the word
      // and stay.
      if (strstr(value, "tarnwick")) WriteProfileStringA("Extensions", name, nullptr);
    }
  }
  if (g_Setup.vista) {
    HKEY registered;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RegisteredApplications", 0, KEY_SET_VALUE, &registered) ==
        ERROR_SUCCESS) {
      RegDeleteValueA(registered, "TarnwickEditor");
      RegCloseKey(registered);
    }
  }
}

// Makes the shell drop its cached associations and icons, so Explorer shows the new state without
// a new logon.
void NotifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_DWORD, nullptr, nullptr); }

void ReregisterFileTypes() {
  // Removal does not touch g_Setup.assoc, so the list is still complete for the registration that
  // follows.
  UnregisterFileTypes();
  RegisterFileTypes();
  NotifyAssociationsChanged();
}

void RefreshAssociationIcons() {
  // Has to come before UnregisterFileTypes, which deletes the very keys this list is read from.
  LoadCurrentAssociations();
  for (int i = 0; i < g_Setup.assoc.count; ++i) {
    ASSOCENTRY& entry = g_Setup.assoc.entries[i];
    char path[260];
    int index = ParseIconLocation(entry.iconLocation, path);
    size_t n = strlen(path);
    size_t editor = strlen(g_Setup.editorExeName);
    const char* file = nullptr;
    // The end of the path is compared, so the program is recognised in whatever folder it was:
    // D:\old\TwSetup.exe,-3 becomes TwSetup.exe,-3 in the install folder. Icons from other files
    // keep their location.
    if (n >= editor && _stricmp(path + n - editor, g_Setup.editorExeName) == 0) file = g_Setup.editorExeName;
    else if (n >= 11 && _stricmp(path + n - 11, "TwSetup.exe") == 0) file = "TwSetup.exe";
    if (file) snprintf(entry.iconLocation, sizeof entry.iconLocation, "%s\\%s,%d", g_Setup.installFolder, file, index);
  }
  UnregisterFileTypes();
  RegisterFileTypes();
  NotifyAssociationsChanged();
}

void RepairPersistentHandlers() {
  char last[300] = "";
  DWORD index = 0;
  char key[300];
  // Default values are left alone here, so the index can advance on every round, unlike in
  // UnregisterFileTypes.
  while (RegEnumKeyA(HKEY_CLASSES_ROOT, index++, key, sizeof key) == ERROR_SUCCESS) {
    if (key[0] != '.') continue;
    char progId[272];
    SetupReadDefaultText(HKEY_CLASSES_ROOT, key, progId, 271);
    // Only the first eight characters are compared, in any case, so a ProgID made for another
    // extension counts as well.
    if (_strnicmp(progId, "tarnwick", 8) != 0 || CompareNoCase(key, last) == 0) continue;
    CopyTextBounded(last, key, sizeof last);
    EnsurePersistentHandler(key);
  }
}
