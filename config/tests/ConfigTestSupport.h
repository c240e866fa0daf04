// Test support: bind the settings storage to one of its two back ends under a scratch
// root key, and dump a subtree in a form both back ends can be compared by.
#pragma once
#include <string>
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"

enum class Backend { Registry, Ini };

// Binds the back end and points the settings root at a scratch key of this process
// ("Software\Orvande\VessaTest<pid>_<tag>\"). The INI back end loads TwRegIni.dll
// copied into a temp folder of this process. Returns false when it could not bind.
bool BindTestBackend(Backend backend, const char* tag);
// Deletes the scratch root through the bound table and rebinds the system registry.
void UnbindTestBackend();
// Scratch root without its trailing backslash.
std::string TestRootKeyPath();
// The folder TwRegIni.dll was copied into (empty before the first INI bind).
std::string TestIniFolder();

// Every key and value under HKCU\<path>, sorted, one line each:
// "key\sub", "key\sub:name=type:hexdata". Read through RegistryApi.
std::string DumpTree(const std::string& path);

// A table that counts calls of each function and forwards to the table it wraps.
struct CountingRegistry {
  RegistryApiTable saved;
  int sets, deletes, creates, queries;
};
void BeginCountingRegistry(CountingRegistry* counter);
void EndCountingRegistry(CountingRegistry* counter);

// Scratch files: a new folder of this process under the temporary folder (with a
// trailing backslash), its removal with everything in it, and a whole file as bytes
// (empty when it cannot be read).
std::string MakeScratchFolder(const char* tag);
void RemoveFolderTree(const std::string& folder);
std::string ReadWholeFile(const std::string& path);
