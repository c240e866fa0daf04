#include "regex/RegexBind.h"

#include <stdio.h>
#include <string.h>

const char kRegexNotInstalledText[] =
    "Regular expression DLL is not installed.\nRegular expression is not available.";
const char kRegexLoadFailedText[] = "Cannot load Regular expression DLL.";
const char kRegexDefaultLibrary[] = "TWJRE.DLL";

namespace {

bool ContainsNoCase(const char* text, const char* word) {
  size_t n = strlen(word);
  for (const char* p = text; *p; ++p)
    if (_strnicmp(p, word, n) == 0) return true;
  return false;
}

const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

bool FileExists(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The program folder first, then the system's search path. Empty when not found.
bool LocateLibrary(const char* name, const char* programFolder, char* out) {
  out[0] = 0;
  if (strchr(name, '\\') || strchr(name, '/')) {
    if (!FileExists(name) || strlen(name) >= MAX_PATH) return false;
    strcpy(out, name);
    return true;
  }
  char folder[MAX_PATH];
  if (programFolder && *programFolder) {
    snprintf(folder, sizeof folder, "%s", programFolder);
  } else {
    DWORD n = GetModuleFileNameA(nullptr, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) folder[0] = 0;
    char* cut = strrchr(folder, '\\');
    if (cut) *cut = 0;
  }
  if (folder[0]) {
    char candidate[MAX_PATH];
    int w = snprintf(candidate, sizeof candidate, "%s\\%s", folder, name);
    if (w > 0 && w < MAX_PATH && FileExists(candidate)) { strcpy(out, candidate); return true; }
  }
  char* filePart = nullptr;
  DWORD n = SearchPathA(nullptr, name, nullptr, MAX_PATH, out, &filePart);
  if (n == 0 || n >= MAX_PATH) { out[0] = 0; return false; }
  return true;
}

template <class T>
void Bind(HMODULE m, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// 1 bound; 0 the file is missing; -1 it exists but does not load or lacks Jre2Open.
int TryLoad(REGEX_LIBRARY* lib, const char* name, const char* programFolder) {
  char path[MAX_PATH];
  if (!LocateLibrary(name, programFolder, path)) return 0;
  HMODULE m = LoadLibraryA(path);
  if (!m) return -1;
  PFN_Jre2Open open = nullptr;
  Bind(m, "Jre2Open", &open);
  if (!open) { FreeLibrary(m); return -1; }
  memset(lib, 0, sizeof *lib);
  lib->module = m;
  strcpy(lib->path, path);
  lib->isTwjre = ContainsNoCase(FileNamePart(path), "twjre") ? 1 : 0;
  lib->isJre32 = _stricmp(FileNamePart(path), "jre32.dll") == 0 ? 1 : 0;
  lib->Jre2Open = open;
  Bind(m, "Jre2Compile", &lib->Jre2Compile);
  Bind(m, "Jre2Close", &lib->Jre2Close);
  Bind(m, "Jre2GetMatchInfo", &lib->Jre2GetMatchInfo);
  Bind(m, "Jre2GetMatchInfo_V318", &lib->Jre2GetMatchInfo_V318);
  Bind(m, "Jre2SetCodePage", &lib->Jre2SetCodePage);
  Bind(m, "SetJreForHilight", &lib->SetJreForHilight);
  Bind(m, "JreGetTagPosition", &lib->JreGetTagPosition);
  Bind(m, "JreGetVersion", &lib->JreGetVersion);
  Bind(m, "GetJreMessage", &lib->GetJreMessage);
  Bind(m, "DecodeEscSeq", &lib->DecodeEscSeq);
  Bind(m, "Fuzzy_Open", &lib->Fuzzy_Open);
  Bind(m, "Fuzzy_Close", &lib->Fuzzy_Close);
  Bind(m, "Fuzzy_ConvertFindString", &lib->Fuzzy_ConvertFindString);
  Bind(m, "Fuzzy_ConvertTarget", &lib->Fuzzy_ConvertTarget);
  Bind(m, "Fuzzy_RealPos2FindPos", &lib->Fuzzy_RealPos2FindPos);
  Bind(m, "Fuzzy_FindArea2RealArea", &lib->Fuzzy_FindArea2RealArea);
  Bind(m, "Fuzzy_OptionDialogVessa", &lib->Fuzzy_OptionDialogVessa);
  Bind(m, "Fuzzy_OptionDialog", &lib->Fuzzy_OptionDialog);
  Bind(m, "Fuzzy_GetFuzzyDataInJre", &lib->Fuzzy_GetFuzzyDataInJre);
  return 1;
}

}  // namespace

int IsRegexLibraryBound(const REGEX_LIBRARY* lib) { return lib && lib->module && lib->Jre2Open; }

int BindRegexLibrary(REGEX_LIBRARY* lib, const char* envName, const char* programFolder, int* stringId) {
  return BindRegexLibraryNamed(lib, envName, programFolder, kRegexDefaultLibrary, stringId);
}

int BindRegexLibraryNamed(REGEX_LIBRARY* lib, const char* envName, const char* programFolder,
                          const char* defaultName, int* stringId) {
  if (stringId) *stringId = 0;
  if (!lib) return 0;
  if (IsRegexLibraryBound(lib)) return 1;
  memset(lib, 0, sizeof *lib);
  if (envName && *envName && _stricmp(envName, defaultName) != 0) {
    if (TryLoad(lib, envName, programFolder) == 1) return 1;
    memset(lib, 0, sizeof *lib);
  }
  int r = TryLoad(lib, defaultName, programFolder);
  if (r == 1) return 1;
  memset(lib, 0, sizeof *lib);
  if (stringId) *stringId = r == 0 ? IDS_REGEX_NOT_INSTALLED : IDS_REGEX_LOAD_FAILED;
  return 0;
}

void UnbindRegexLibrary(REGEX_LIBRARY* lib) {
  if (!lib || !lib->module) return;
  for (int k = 0; k < REGEX_MAX_TRACKED; ++k) {
    if (lib->open[k] && lib->Jre2Close) lib->Jre2Close(lib->open[k]);
    if (lib->openFuzzy[k] && lib->Fuzzy_Close) lib->Fuzzy_Close(lib->openFuzzy[k]);
  }
  FreeLibrary(lib->module);
  memset(lib, 0, sizeof *lib);
}

int RegexOpenRecord(REGEX_LIBRARY* lib, JRE2_RECORD* record) {
  if (!IsRegexLibraryBound(lib) || !record) return 0;
  if (!lib->Jre2Open(record)) return 0;
  int freeSlot = -1;
  for (int k = 0; k < REGEX_MAX_TRACKED; ++k) {
    if (lib->open[k] == record) return 1;
    if (!lib->open[k] && freeSlot < 0) freeSlot = k;
  }
  if (freeSlot >= 0) lib->open[freeSlot] = record;
  return 1;
}

int RegexCloseRecord(REGEX_LIBRARY* lib, JRE2_RECORD* record) {
  if (!IsRegexLibraryBound(lib) || !record) return 0;
  for (int k = 0; k < REGEX_MAX_TRACKED; ++k)
    if (lib->open[k] == record) lib->open[k] = nullptr;
  return lib->Jre2Close ? lib->Jre2Close(record) : 0;
}

int RegexOpenFuzzy(REGEX_LIBRARY* lib, FUZZY_RECORD* record, UINT codePage) {
  if (!IsRegexLibraryBound(lib) || !record || !lib->Fuzzy_Open) return 0;
  if (!lib->Fuzzy_Open(record, codePage)) return 0;
  int freeSlot = -1;
  for (int k = 0; k < REGEX_MAX_TRACKED; ++k) {
    if (lib->openFuzzy[k] == record) return 1;
    if (!lib->openFuzzy[k] && freeSlot < 0) freeSlot = k;
  }
  if (freeSlot >= 0) lib->openFuzzy[freeSlot] = record;
  return 1;
}

int RegexCloseFuzzy(REGEX_LIBRARY* lib, FUZZY_RECORD* record) {
  if (!IsRegexLibraryBound(lib) || !record) return 0;
  for (int k = 0; k < REGEX_MAX_TRACKED; ++k)
    if (lib->openFuzzy[k] == record) lib->openFuzzy[k] = nullptr;
  return lib->Fuzzy_Close ? lib->Fuzzy_Close(record) : 0;
}

void FormatRegexVersion(unsigned short version, char out[8]) {
  static const char hex[] = "0123456789ABCDEF";
  out[0] = 'V';
  out[1] = char('0' + ((version >> 8) & 0x0F));
  out[2] = '.';
  out[3] = hex[(version >> 4) & 0x0F];
  out[4] = hex[version & 0x0F];
  out[5] = 0;
}
