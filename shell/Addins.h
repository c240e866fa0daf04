// The optional outside add-ins of the maker's other products, found and bound here: the
// Mossgate file manager's library (its classic file dialogs), the Linkscout library (a
// table of functions), and the Quirepad edit-mode add-in, which this 64-bit edition never
// has. None is required: every operation reports failure and the editor carries on.
// Libraries are loaded only by full path, from the program folder or the install folder
// their product's Uninstall key names, never by a bare name through the search path.
#pragma once
#include <windows.h>
#include <stdint.h>

// --- Mossgate ---------------------------------------------------------------------------
// The program folder's "Mossgate.dll", else the one in the "InstallLocation" of Mossgate's
// Uninstall key. path (1040 bytes, may be null) gets it. false when neither stands.
bool FindMossgateLibrary(char* path);
HMODULE LoadMossgateLibrary();
// The add-in object ("CreateMossgateInstance" with the editor's interface version 541337)
// whose version (its fourth operation) is above 0xFFFF. showError: a box says why an
// object was refused. true when the object exists.
constexpr uint32_t MOSSGATE_INTERFACE_VERSION = 541337;
bool CreateMossgateAddin(int showError);
// The add-in object's own dialogs over owner: its version (its fifth operation) and its
// detail settings (its sixth). false when there is no object.
bool MossgateShowVersion(HWND owner);
bool MossgateShowDetail(HWND owner);
// The add-in's dialog font (its seventh operation): on with the face and point size, or
// off (its own font again). false when there is no object or it refused.
bool MossgateSetDialogFont(int on, const WCHAR* face, int points);
// Forgets the object (tests).
void ReleaseMossgateAddin();

// --- Linkscout --------------------------------------------------------------------------
// A 64-bit header word and 12 entries. The built-in entries all return 0, so callers call
// them whether or not the library is loaded.
typedef intptr_t(WINAPI* LinkscoutEntry)(HWND window, WPARAM wParam, LPARAM lParam);
struct LinkscoutApiTable {
  uint64_t header;   // the library's table: its length in bytes in the low 32 bits
  LinkscoutEntry entries[12];
};
static_assert(sizeof(LinkscoutApiTable) == 104, "Linkscout table");
// true when "Linkscout.dll" is loaded (program folder, then the install folders of the
// editor and of Pondlark). A failed try is remembered until FreeLinkscout.
bool LoadLinkscoutApi();
void FreeLinkscout();
const LinkscoutApiTable* LinkscoutApi();
// The entries the settings page calls (window: the page): the add-in's version number
// (version / 100 and version % 100), its build number, and its own settings dialog.
constexpr int LINKSCOUT_VERSION_ENTRY = 8, LINKSCOUT_BUILD_ENTRY = 9, LINKSCOUT_DETAIL_ENTRY = 10;

// --- the Quirepad edit-mode add-in (never present in this edition) -------------------------
// false: there is no add-in object. show: a topmost error box says so (start-up with the
// edit-mode option then opens the document read-only).
// With no add-in there is no edit mode: the clipboard, file and edit-control code never
// hand their data to one.
bool CheckEditModeAddin(int show, const char* path);
