// The statement groups that take a string first (general: boxes, programs, INI, the
// registry, the clipboard, settings, search defaults, execmacro), the file statements
// and the history statements, with the process state they keep (the open registry key,
// the static-variable lists).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HistoryList.h"

struct MACRO_RUN_STATE;

const uint8_t* ExecuteGeneralStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* ExecuteFileStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* ExecuteHistoryStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);

// The registry key that openreg or createreg left open (null when none), and closereg.
HKEY MacroOpenRegistryKey();
void MacroCloseRegistryKey();
// "tarnwick.ini" (or that name in the Windows folder) stands for the settings tree.
bool MacroIsSettingsIni(MACRO_RUN_STATE* rs, const char* file);
// A value of the settings subkey named by section: its type (REG_SZ text into text,
// REG_DWORD into *number), 0 when missing.
int MacroReadSettingsValue(MACRO_RUN_STATE* rs, const char* section, const char* key, char* text, int textBytes,
                           DWORD* number);
// The static-variable list of the window (made on first use) or the shared one.
HistoryRef MacroStaticList(MACRO_RUN_STATE* rs, bool shared);

// Waits (worker thread, messages served meanwhile): 0 when the process cannot be made.
int RunAndWaitProcess(MACRO_RUN_STATE* rs, const char* commandLine, bool minimise, bool* stopped);
int WaitForProcessEnd(MACRO_RUN_STATE* rs, HANDLE process, bool minimise);
// Highlight definitions from a file (found in the settings folder when bare) or from a
// resource of the setup program in the program folder; the reader's result.
int LoadHilightFile(MACRO_RUN_STATE* rs, const char* path, uint32_t flags, int* report);
int LoadHilightResource(MACRO_RUN_STATE* rs, const char* resourceName, uint32_t flags);
