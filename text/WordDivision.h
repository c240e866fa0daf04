// The optional word-division library: it tells the row breaker where a row may not be
// divided (words the user registered). The editor binds four functions of it by name;
// each one missing, or the whole library missing, is replaced by a stub answering 0, so
// wrapping works the same without it. Bound once per process and never unloaded.
#pragma once
#include <windows.h>

// Signatures the library exports (plain C names).
typedef int(WINAPI* CheckNoDivWordFn)(const char* text, int position, int remaining, int reserved);
typedef int(WINAPI* NoDivSetupFn)(HWND owner);
typedef int(WINAPI* CheckNoDivConfigUpdatedFn)();
typedef int(WINAPI* RegistNoDivWordFn)(HWND window, const char* word);

struct NoDivLibrary {
  HMODULE module;   // 0 not tried yet, NODIV_NOT_FOUND tried and not found
  CheckNoDivWordFn CheckNoDivWord;
  NoDivSetupFn NoDivSetup;
  CheckNoDivConfigUpdatedFn CheckNoDivConfigUpdated;
  RegistNoDivWordFn RegistNoDivWord;
};
#define NODIV_NOT_FOUND ((HMODULE)(INT_PTR)-1)

// Process-wide binding; the pointers are never null once LoadRaVedOdo has run.
extern NoDivLibrary g_noDiv;

// Binds the library unless that was already tried: beside the program file first, then in
// the folder named by the "UninstallString" of the product's uninstall entries. Those
// entries are always read from the machine registry (administrators only), never from
// the settings store, which a user may be able to write.
void LoadRaVedOdo();

// The settings page's retry after the user switched the option on: a failed binding is
// forgotten and tried again. 1 when the library is bound afterwards.
int RetryLoadRaVedOdo();

// The same search with its places given: the program's folder and the registry root that
// holds "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\...". LoadRaVedOdo uses the
// program file's folder and HKEY_LOCAL_MACHINE. Returns at once when already bound/tried.
void LoadRaVedOdoFrom(const char* programFolder, HKEY uninstallRoot);

// Back to "not tried yet" with every pointer on the stub (tests; the module stays loaded).
void ResetRaVedOdoBinding();

// The folder file named by an uninstall command: a leading double quote dropped and
// everything after the last backslash replaced by "RaVedOdo.dll". 0 when it has no folder.
int NoDivPathFromUninstallString(const char* uninstall, char* out, int size);
