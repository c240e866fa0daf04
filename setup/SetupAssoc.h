// The editor's file associations in HKEY_CLASSES_ROOT ("tarnwick." + extension), the
// [Extensions] section of the Windows profile, the plain-text search handler of the
// text-like types and the registered-application entries of Windows Vista and later.
#pragma once
#include <windows.h>

// The plain-text filter handler written as a PersistentHandler.
#define SETUP_TEXT_FILTER_CLSID "{5e941d80-bf96-11cd-b579-08002b30bfeb}"

// Writes every entry of the association list, then (Vista or later) the registered
// application. Icon locations in the setup folder are moved to the install folder.
void RegisterFileTypes();
// Removes every association whose ProgID is "tarnwick." + its extension and gives the
// well-known extensions their system ProgID back.
void UnregisterFileTypes();
// UnregisterFileTypes, RegisterFileTypes, NotifyAssociationsChanged.
void ReregisterFileTypes();
// "/C": the current associations again, with their icons in the install folder.
void RefreshAssociationIcons();
// "/P": the text-like extensions associated with the editor get back a missing
// PersistentHandler.
void RepairPersistentHandlers();
// For one of the 11 text-like extensions (key name with its dot) that exists and has no
// PersistentHandler subkey, creates it.
void EnsurePersistentHandler(const char* key);
// Deletes the unnamed value of the key.
void DeleteDefaultValue(HKEY root, const char* path);
// Deletes the unnamed value of progId + suffix; the key itself goes when it then holds no
// value (a key with subkeys stays).
void DeleteValueAndEmptyKey(const char* progId, const char* suffix);
void NotifyAssociationsChanged();

// The quoted editor program in the install folder followed by the arguments, or by
// defaultArguments when they are empty (text of 1400 bytes).
void EditorCommandLine(const char* arguments, const char* defaultArguments, char* text, int size);
