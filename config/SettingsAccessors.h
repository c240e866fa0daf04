// Single settings and small groups read or written on their own: folders, event
// macros, line-break lists, print settings, file-dialog filters, toolbar and tab-mode
// values, version stamps, and predicates that combine settings with window states.
// Each accessor opens its key, reads or writes and closes it again, unless it is
// handed an open key.
#pragma once
#include <stddef.h>
#include "config/SettingsRecord.h"

// --- folders and paths ---------------------------------------------------------------------
void SetHelpFileValueName(int index);
const char* HelpFileValueName();
void WriteHelpFileSetting(int index, const char* path);
void ReadHelpFileSetting(int index, char* buffer, int size);
void WriteTagsFileName(const char* name);
void ReadTagsFileName(char* buffer, int size);                 // "Tags" when missing
void WriteMacroPath(SettingsPart* part, const char* path);
void GetMacroPathSetting(SettingsPart* part, char* buffer, int size);
void WriteSettingPathValue(SettingsPart* part, const char* path);
void ReadSettingPath(char* buffer, int size);                  // trailing backslash cut, roots kept
// 1 when "Env" already held DosCaret or CursorBreakCR (nothing written), 0 when it wrote.
// keyEx2 (744 bytes) is the extended key table for "Assign.dat"; null skips it.
int InitFirstRunEnv(SettingsPart* part, const char* macroPath, const char* settingPath, const void* keyEx2);

// The program folder is made current for an empty folder, and before a relative one.
// Environment variables in the stored folder are expanded. 1 when the folder became current.
int ChangeDirToMacroFolder(SettingsPart* part);
// The macro folder as ChangeDirToMacroFolder finds it, without making it current (a worker
// thread may ask): the program folder for an empty setting, environment variables expanded,
// a relative folder below the program folder. 1 when it names a folder that exists.
int MacroFolderPath(const SettingsPart* part, char* out, int size);
int ChangeDirToSettingFolder(SettingsPart* part);
// The user's application-data folder + "\Orvande\Tarnwick\Macro" (or "\Setting");
// with create each level is made. path holds 260 bytes. 1 on success.
int AppDataMacroFolder(char* path, int create);
int AppDataSettingFolder(char* path, int create);
// Copies the program folder's file of that name into folder, never over an existing file.
int CopyProgramFileTo(const char* name, const char* folder);
// Tests put the application-data folder into a scratch tree; null: the user's own.
void SetAppDataFolderForTest(const char* folder);
// The first start with the system registry on Windows Vista and later: an empty macro
// folder becomes AppDataMacroFolder, an empty settings folder AppDataSettingFolder,
// which then receives the shipped key and highlight files that the program folder
// holds. With the INI library the folders stay empty: the program folder serves.
void SetUpUserFolders(SettingsPart* part);
// Warns once per configured folder that does not exist; defaultFolder (the shared
// default file folder) may be null.
void CheckSettingFolders(SettingsPart* part, const char* defaultFolder);

// The stored value name of one field of the file dialogs' filter row `row` in
// "Env\CustomSpec" ("Name", "Ext" or "Wildcard" after the row's three digits); stored
// settings rely on the names.
void FilterRowValueName(char* out, size_t size, int row, const char* field);

// "Spec" of "Env" (the open dialog's own filter list) into or from a 260-byte buffer
// of the shared block.
void ReadOpenFilterSpec(SettingsPart* part, char* patterns260);
void WriteOpenFilterSpec(SettingsPart* part, const char* patterns260);

// --- event macros --------------------------------------------------------------------------
// The cache of the event-macro flags lives in the shared block so that every process
// sees a change at once; the shell points these at its fields (flags are kept as read,
// bit 2 already turned back). Events 5, 6 and 8 (update, cursor, active) cache their
// argument. Without a shared block a process uses a cache of its own.
struct EventMacroCache {
  int32_t* flagsValid;
  int32_t* flags;
  int32_t* eventValid[3];      // update, cursor, active
  int32_t* eventArgument[3];
};
// Null goes back to the process's own cache.
void SetEventMacroCache(const EventMacroCache* cache);
void WriteEventMacro(SettingsPart* part, int event, uint32_t flags, const char* path, int argument);
// Event 0: the flags. Events 1-8: the path (into pathBuffer) and argument; the plain
// form answers 1, the cached form the flags with the event's bit cleared when its
// value is empty.
uint32_t GetEventMacro(SettingsPart* part, int event, char* pathBuffer, int* argument, int cachedForm);
// A quoted text up to its closing quote, or up to the first comma; the number after
// the comma (0 when absent) is the result.
int ParseIconLocation(const char* text, char* out, int outSize);

// --- line-break rules ------------------------------------------------------------------------
// Sorts a list: double-byte characters first (ascending by lead*256+trail), then
// single bytes ascending; escapes dropped. Returns the bytes of the double-byte part.
int SortKinsokuChars(UINT codePage, char* list);
// The environment's line-break rules (hanging, wrapping, the three lists) into a
// configuration that has none of its own (Kinsoku other than 2).
void CopyLineBreakRules(ConfigFields* config, const EnvFields& env);
// documentCodePage 0: the system's.
void SelectKinsokuChars(SettingsPart* part, UINT documentCodePage);
// suspendWrap: the two window flags that suspend wrapping are both set.
void EffectiveWrapColumn(SettingsPart* part, int suspendWrap);
int IsTsvMode(const SettingsPart* part);

// --- print settings --------------------------------------------------------------------------
// The print values of Env ("PFileName" ... "PPrinterName"), read and written by the print
// dialogs and the environment dialog's print page. Margins in millimetres; a stored font
// size of 0 reads as 9; charset -1: none chosen; an empty face: the editing font's.
struct PrintSettings {
  uint8_t fileName, pageNumber, lineNumber, spacing;
  int32_t top, bottom, left, right;
  int32_t fontSize, fontTenths;
  char fontFace[32];
  int32_t charset;
  char printerName[128];
};
static_assert(sizeof(PrintSettings) == 192, "the print settings record is 192 bytes");
// Every value but the printer name (the caller keeps the window's remembered one there).
void ReadPrintSettings(SettingsPart* part, PrintSettings* settings);
// All thirteen values, "PPrinterName" included.
void WritePrintSettings(SettingsPart* part, const PrintSettings* settings);

// --- file-dialog filters -----------------------------------------------------------------------
void LoadCustomSpecs(SettingsPart* part);
// The factory file-type rows: 7 of the open dialog, then 13 of the save-as dialog. 0 for
// an index outside 0..19.
constexpr int DEFAULT_OPEN_SPECS = 7, DEFAULT_SAVEAS_SPECS = 13;
int DefaultCustomSpecRow(int index, struct FilterRow* out);
void SaveCustomSpecs(SettingsPart* part);

// --- toolbar, tab mode, status bar and single values ------------------------------------------
void SaveBrowserMailer(SettingsPart* part);
void SaveToolbarEnv(SettingsPart* part);
void SaveGrepDlg(SettingsPart* part, HKEY key);
void SaveSortByName(SettingsPart* part);
// The regular-expression library's name ("JreDll64"; empty: the default library) into the
// record and the window's own copy, which the next binding of the library reads.
void SetJreDll64(SettingsPart* part, const char* name);
void SaveJreDll64(SettingsPart* part);
void SaveTabEditEnv(SettingsPart* part, HKEY key);
void LoadTabEditEnv(SettingsPart* part, HKEY key);
void SaveStatusBarInfo(SettingsPart* part, HKEY key, int openOwnKey);
uint32_t PackGrepDlg(const EnvFields* env);
uint32_t PackTbFlat(const EnvFields* env);
void DefaultStatusBarItems(uint8_t* items, int size, int32_t order[17]);
void StatusBarOrderToPositions(const int32_t order[17], int32_t positions[17]);
// "%d.%d,%s" from tenths of a point and a face; empty without a face.
void FormatTabEditFont(char* out, int32_t tenths, const char* face);
void ParseTabEditFont(const char* text, int32_t* tenths, char* face);
void SaveResidentPos(SettingsPart* part);
// Writes "TabEditCommFrame" (1 when common frames are off) for the next start of the
// editors; the live record keeps the mode in force.
void SaveTabEditCommFrame(SettingsPart* part, int commonFramesOn);
// "HilightList" and "FiletypeCharcode" of a configuration ("Config\<name>", or "Default").
void WriteHilightListSetting(SettingsPart* part, const char* config);
void ReadHilightListSetting(SettingsPart* part, const char* config);
// The value; *option gets bits 16-17 for a Unicode kind other than UTF-7 (5), else 0.
// host: what tells a Unicode kind (null: none is).
DWORD ReadFiletypeCharcode(const SettingsHost* host, const char* config, int* option);
void ApplyTategakiFlags(SettingsPart* part, uint32_t flags);
// Packs the options; with useStored, bit 0 comes from the stored "Tategaki" of key while
// the window's temporary toggle is set.
uint32_t TategakiFlags(SettingsPart* part, HKEY key, int useStored);
// Takes the face of the configuration's per-character-set table when the encoding in
// use (currentEncoding, else the file type's, else Shift-JIS) needs another character
// set than the face was chosen for (the host's charset and face-slot functions; without
// them nothing changes). 1 when the face changed.
int UpdateFontFaceForEncoding(SettingsPart* part, int currentEncoding);
void DefaultAutocompConfig(SettingsPart* part);
void BuildQuoteChars(SettingsPart* part);
// Predicates over the live record and the window states the caller passes.
int IsStatusBarShown(const SettingsPart* part, int networkBrowseMode);
int IsStatusBarDocking(const SettingsPart* part, int networkBrowseMode);
// windowOverride / sharedOverride: n means n - 1, 0 none.
int GetDupOpenMode(const SettingsPart* part, int windowOverride, int sendMode, int sharedOverride);
// macroSelectionBits: the two-bit value of bits 8-9 of the running macro's search options.
int EffectiveSelectFound(const SettingsPart* part, int sendMode, int forcingFlag, int macroSelectionBits);

// Window states the outline predicates combine with the settings.
struct OutlineWindowStates {
  int rangeEdit;            // the window is in range edit
  int dividedTwoWindows;    // the divided view shows two windows
  int outlineObjectBoth;    // the window's outline object has both of its flags
  int largeFilePart;        // the window shows part of a large file
  int comparing;            // compared with a partner ...
  int compareDisplayOn;     // ... and one of the headline bar's compare displays is on
  int foldCount;            // folded ranges
};
int IsHeadlineBarShown(const SettingsPart* part, const OutlineWindowStates* states);
int IsOutlineStateActive(const SettingsPart* part, const OutlineWindowStates* states);

// --- icons ---------------------------------------------------------------------------------------
// Finds the icon file and index for the document's extension (HKEY_CLASSES_ROOT; the
// editor's own classes, "tarnwick...", and document mode 2 use the program's icon 1)
// and keeps them in the record. Returns 1 for an associated icon, 2 for the program's.
int DocumentShellIcon(SettingsPart* part, const char* extension, const char* fileName, int documentMode);
// What a window remembers of its own icons, per index: 0 unknown, 1 worked, 2 failed.
struct OwnIconMemory {
  uint8_t state[20];
};
// Resource id of the program's icon for an icon index of its own file (0 → 0,
// 1..12 → 101..112, 13..19 → 0), -1 for an index of 20 or more.
int OwnIconResourceId(int index);
HICON ExtractDocumentIcon(const char* file, int index, int ownIcons, HMODULE ownIconModule, OwnIconMemory* memory);
HICON DefaultDocumentIcon();
HICON FileIconFromShell(const char* path);
// The small icon of a file: the class's DefaultIcon, the shell's icon, the shell
// lookup of DocumentShellIcon (unless forbidden), and last the default document icon.
HICON DocumentIcon(SettingsPart* part, const char* fileName, const char* extensionKey, int forbidShellLookup,
                   OwnIconMemory* memory);

DWORD ReadRegVer();
void WriteRegVer(DWORD value);
DWORD ReadHangCheckVer();
void WriteHangCheck(DWORD value, int noFlush);
// "HangCheckVer" holds two things: how the last start went (its high 16 bits; -1 as a
// whole: a clean start, nothing counted) and, in its low 16 bits, the swap files editor
// processes hold open. The marks of a start keep the count, which other editors' swap
// files still make up: -1 is written only while nothing is counted.
void WriteHangCheckMark(DWORD mark);
// The count moves by delta (a swap file made, closed, kept or reopened; never below 0),
// without a flush.
void AdjustSwapFileCount(int delta);
// The count in a value of "HangCheckVer" (0 for -1, the value that counts nothing).
inline DWORD SwapFileCountOf(DWORD value) { return value == 0xFFFFFFFFu ? 0 : value & 0xFFFF; }
