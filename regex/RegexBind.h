// The editor's binding of the regular-expression library (TWJRE.DLL or the library named
// by the Env value "JreDll64"): loading it by name, binding its exports, and closing the
// records opened through it when it is unbound.
#pragma once
#include <windows.h>

#include "regex/twjre/Twjre.h"

// String ids shown when binding fails (texts in kRegexNotInstalledText / kRegexLoadFailedText).
constexpr int IDS_REGEX_NOT_INSTALLED = 245;
constexpr int IDS_REGEX_LOAD_FAILED = 246;
extern const char kRegexNotInstalledText[];   // string 245
extern const char kRegexLoadFailedText[];     // string 246
extern const char kRegexDefaultLibrary[];     // "TWJRE.DLL"

constexpr int REGEX_MAX_TRACKED = 64;

struct REGEX_LIBRARY {
  HMODULE module;
  char path[MAX_PATH];        // the file loaded
  int isTwjre;                // the file name holds "twjre" (any case)
  int isJre32;                // the file is jre32.dll: patterns limited to 248 bytes
  PFN_Jre2Open Jre2Open;      // never null while bound
  PFN_Jre2Compile Jre2Compile;
  PFN_Jre2Close Jre2Close;
  PFN_Jre2GetMatchInfo Jre2GetMatchInfo;
  PFN_Jre2GetMatchInfo_V318 Jre2GetMatchInfo_V318;
  PFN_Jre2SetCodePage Jre2SetCodePage;
  PFN_SetJreForHilight SetJreForHilight;
  PFN_JreGetTagPosition JreGetTagPosition;
  PFN_JreGetVersion JreGetVersion;
  PFN_GetJreMessage GetJreMessage;
  PFN_DecodeEscSeq DecodeEscSeq;
  PFN_Fuzzy_Open Fuzzy_Open;
  PFN_Fuzzy_Close Fuzzy_Close;
  PFN_Fuzzy_ConvertFindString Fuzzy_ConvertFindString;
  PFN_Fuzzy_ConvertTarget Fuzzy_ConvertTarget;
  PFN_Fuzzy_RealPos2FindPos Fuzzy_RealPos2FindPos;
  PFN_Fuzzy_FindArea2RealArea Fuzzy_FindArea2RealArea;
  PFN_Fuzzy_OptionDialog Fuzzy_OptionDialogVessa;
  PFN_Fuzzy_OptionDialog Fuzzy_OptionDialog;
  PFN_Fuzzy_GetFuzzyDataInJre Fuzzy_GetFuzzyDataInJre;
  JRE2_RECORD* open[REGEX_MAX_TRACKED];   // records opened by RegexOpenRecord, not yet closed
  FUZZY_RECORD* openFuzzy[REGEX_MAX_TRACKED];
};

// Loads and binds the library. envName: the "JreDll64" value or null/empty for the
// default; programFolder: the folder searched first, or null for the running program's.
// A named library that is missing, does not load or lacks Jre2Open is dropped for the
// default. Returns 1 bound (or already bound); 0 with *stringId = 245 (default not
// found) or 246 (default found but not loadable). A missing export leaves its pointer
// null: that feature is skipped by the callers.
int BindRegexLibrary(REGEX_LIBRARY* lib, const char* envName, const char* programFolder, int* stringId);
// The same with another default name (tests use it to see the failure paths).
int BindRegexLibraryNamed(REGEX_LIBRARY* lib, const char* envName, const char* programFolder,
                          const char* defaultName, int* stringId);
// Closes the records still tracked, frees the library, clears the record.
void UnbindRegexLibrary(REGEX_LIBRARY* lib);
int IsRegexLibraryBound(const REGEX_LIBRARY* lib);

// Jre2Open / Fuzzy_Open through the library, tracking the record for UnbindRegexLibrary.
int RegexOpenRecord(REGEX_LIBRARY* lib, JRE2_RECORD* record);
int RegexCloseRecord(REGEX_LIBRARY* lib, JRE2_RECORD* record);
int RegexOpenFuzzy(REGEX_LIBRARY* lib, FUZZY_RECORD* record, UINT codePage);
int RegexCloseFuzzy(REGEX_LIBRARY* lib, FUZZY_RECORD* record);

// "V?.??" of a version word: major digit, then the next two nibbles as hex digits.
void FormatRegexVersion(unsigned short version, char out[8]);
