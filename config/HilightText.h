// Highlight definition text (".hilight"): the word list, the colour table with three
// extra colours, the multi-line entries, the outline definitions and the four
// preprocessor lists of a file-type configuration, one item a line.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "config/SettingsRecord.h"

enum HilightSection : uint32_t {
  HILIGHT_WORDS = 0x01, HILIGHT_MULTI = 0x02, HILIGHT_TREE = 0x04, HILIGHT_COLORS = 0x08,
  HILIGHT_PREPROCESSOR = 0x10, HILIGHT_ALL = 0x1F,
  HILIGHT_CHECK_ONLY = 0x80000000u,   // parse and report, store nothing
};
// Bits of the result word.
// HILIGHT_NO_MEMORY: a request was refused: a list entry was not stored, or the read
// ended there like at a line without comma and the four preprocessor lists were left
// as they were (a list whose block could not be made is left empty).
enum HilightReadResult { HILIGHT_NO_COMMA = 1, HILIGHT_LIST_FULL = 2, HILIGHT_NO_MEMORY = 4 };

constexpr int HILIGHT_LINE_LIMIT = 1059;

// Reads from file when data is null, else from length bytes at data. Returns the
// sections of which at least one content line was processed.
uint32_t ReadHilightText(SettingsPart* part, HANDLE file, const char* name, const char* data, int length,
                         uint32_t flags, int* result, int rememberName);
// 1 on success; a failed write is reported with the path (memory running out with
// the out-of-memory message) and answers 0. A relative
// path is taken in the settings folder.
int WriteHilightText(SettingsPart* part, const char* path, uint32_t flags);

// Line forms shared with the list editors. The parse functions answer the entry's
// size, or 0 when the line does not fit the 540-byte entry buffer (or memory ran out);
// a line that cannot be formed for memory is left empty.
constexpr int HILIGHT_ENTRY_BUFFER = 540;
// The little-endian numbers inside an entry.
inline uint16_t EntryGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t EntryGet32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void EntryPut16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void EntryPut32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
int ParseMultiLine(const char* line, uint8_t* entry);
void FormatMultiLine(const uint8_t* entry, char* line, int size);
int ParseTreeLine(const char* line, uint8_t* entry);
void FormatTreeLine(const uint8_t* entry, char* line, int size);

// The shipped words for the document's language, read from the setup program's
// "HILIGHT" resources (the host's reader, else the setup program's); other languages
// clear the list.
void LoadDefaultHilight(SettingsPart* part);
// Reads a resource of type "HILIGHT" of the setup program with the given sections;
// answers 1 when the resource was found.
// Loads "twsetup.exe" from the program folder by its full path, as data only (never
// through the search path, which includes the document's folder).
int LoadHilightResourceFromSetup(SettingsPart* part, const char* name, uint32_t flags);
// The built-in word sets of the configuration dialog's "R&eset >>" menu, in menu order
// (menu command 100 + index), each a "HILIGHT" resource of the setup program.
struct BuiltinHilightSet {
  const char* menuText;
  const char* resource;
};
constexpr int BUILTIN_HILIGHT_SET_COUNT = 25;
extern const BuiltinHilightSet BuiltinHilightSets[BUILTIN_HILIGHT_SET_COUNT];
// Shows the words of set index without keeping them: the live record takes the set's
// words from the setup program, show is called (the highlight page fills its list from
// the live record's words), and the live record is put back as it was. 1 when words were
// read and shown; 0 for an index outside the table, a missing setup program or resource,
// or memory running out (show is then not called).
int ShowBuiltinHilightSet(SettingsPart* part, int index, void (*show)(void* context, SettingsPart* part), void* context);
// Tests name another module that carries the resources; null goes back to the setup program.
void SetSetupProgramPathForTest(const char* path);
// Opens and reads a .hilight file (all sections), reporting a missing file, a format
// error and memory running out by message; 1 when it was read without error.
int LoadHilightFile(SettingsPart* part, const char* path);
// Reads a shipped definition: a resource of the setup program or a file beside the program.
void LoadBuiltinHilight(SettingsPart* part, int fromResource, const char* name);

