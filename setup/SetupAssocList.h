// The list of file extensions the setup associates with the editor (the association
// page of the wizard fills it, RegisterFileTypes writes it), the parsing of the shell
// commands and icon locations it reads back, and the page with its two dialogs.
#pragma once
#include <windows.h>
#include <stddef.h>

// One association; every field is zero-terminated internal text.
struct ASSOCENTRY {
  char extension[260];      // without the dot; lower-cased by AddAssocEntry
  char description[260];    // the file type's name (default value of the ProgID key)
  char iconLocation[260];   // path, comma, index (a negative index names an icon resource id)
  char openArguments[260];  // after the editor program in the open command
  char printArguments[260]; // after the editor program in the print command
};
static_assert(sizeof(ASSOCENTRY) == 1300, "ASSOCENTRY is 1300 bytes");
static_assert(offsetof(ASSOCENTRY, iconLocation) == 520, "ASSOCENTRY icon location at 520");

constexpr int ASSOC_LIST_CAPACITY = 128;   // the block; one slot always stays free
constexpr int ASSOC_LIST_MAX = 127;

// The block is allocated by SetupMain for the run (null while none is there).
struct ASSOC_LIST {
  ASSOCENTRY* entries;
  int count;
};

// 1 when added; 0 for an empty extension, one already present (compared after
// lower-casing) or a full list. Null arguments: open "%1", print empty.
int AddAssocEntry(const char* extension, const char* iconLocation, const char* description,
                  const char* openArguments, const char* printArguments);
// Removes the entry of that extension (lower-cased first), if there is one.
void RemoveAssocEntry(const char* extension);
// The default description and icon of an extension (icons of TwSetup.exe in the setup folder).
void DefaultAssocInfo(const char* extension, char* iconLocation, char* description);
// Empties the list and fills it with txt, mac, c, cpp, h.
void LoadDefaultAssocList();
// Empties the list and reads the extensions whose ProgID is "tarnwick." + the extension;
// 1 when at least one was found.
int LoadCurrentAssociations();

// An extension key (with its dot) is the editor's when its ProgID is "tarnwick" exactly,
// then "." and the key's extension in any case (or nothing more).
int IsEditorProgId(const char* key, const char* progId);

// 1 when the shell command runs the editor program (any folder); its arguments are then
// copied into arguments (260 bytes; empty when there are none). 0 with empty arguments
// otherwise.
int IsEditorCommand(const char* command, char* arguments);
// The index after the last comma (decimal, may be negative); the text before that comma,
// without surrounding double quotes, into path (260 bytes).
int ParseIconLocation(const char* text, char* path);

INT_PTR CALLBACK AssociationListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
