// The one road into the settings tree: HKEY_CURRENT_USER\Software\Orvande\<product>
// in the registry, or the same tree in TwRegIni's INI file. Everything goes through
// RegistryApi. A null key means "not open": every operation accepts it, reads give
// their default (numbers), an empty string (strings) or leave the buffer as it was
// (LoadSettingString, blocks); writes do nothing and report failure. Errors are never
// shown here. Open a key for one group of reads or writes and close it at once.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "config/RegistryApi.h"

// --- keys ---------------------------------------------------------------------------
// "Software\Orvande\" + string 452 ("Vessa") + "\", built on first use.
const char* SettingsRootPath();
// Tests point the root somewhere else (a scratch key); the text must end with a
// backslash. Null goes back to the product's root.
void SetSettingsRootPathForTest(const char* path);

// subkey null: the product key itself. create 0 opens an existing key, 1 creates it.
HKEY OpenSettingsKey(const char* subkey, int create);
void CloseSettingsKey(HKEY key);
// Deletes the subkey when it has no subkeys of its own.
void DeleteSettingsKey(const char* subkey);
// "Config\<name>" (or <name> alone when bare) into buffer and 1 when that key exists;
// else "Default" and 0. buffer holds at least 300 bytes.
int ConfigKeyPath(char* buffer, const char* name, int bare);

// --- strings ------------------------------------------------------------------------
// Bytes read with the terminator, or 0 with buffer emptied (missing, wrong type, or
// longer than size: a string is never truncated). REG_SZ and REG_BINARY are accepted.
int ReadSettingString(HKEY key, const char* name, char* buffer, int size);
int GetSettingString(HKEY key, const char* name, char* buffer, int size);
// Leaves buffer as it was (the default) when the value cannot be read.
void LoadSettingString(HKEY key, const char* name, char* buffer, int size);
// Text that may hold characters outside the code page; written by the wide writer.
// Returns the length read + 1, or 0 with the buffer emptied.
int ReadSettingStringWide(HKEY key, const char* name, char* buffer, int size);
int WriteSettingString(HKEY key, const char* name, const char* text);
int WriteSettingText(HKEY key, const char* name, const char* text);
int WriteSettingStringWide(HKEY key, const char* name, const char* text);

// --- numbers ------------------------------------------------------------------------
// REG_DWORD as is; REG_SZ read as a signed decimal (leading digits, 0 without);
// anything else gives def.
DWORD QuerySettingDword(HKEY key, const char* name, DWORD def);
DWORD ReadSettingDword(HKEY key, const char* name, DWORD def);
DWORD ReadSettingDwordOr0(HKEY key, const char* name);
int WriteSettingDword(HKEY key, const char* name, DWORD value);
int WriteSettingInt(HKEY key, const char* name, int value);
int WriteSettingBool(HKEY key, const char* name, int flag);

// --- binary blocks -----------------------------------------------------------------
// A stored block longer than size is cut to size (success); outSize (optional) gets
// the bytes placed in buffer, or the size a failing query reported.
int ReadSettingBinary(HKEY key, const char* name, void* buffer, int size, int* outSize);
int QuerySettingSize(HKEY key, const char* name);
// The set-value status (0 = ERROR_SUCCESS); a null key gives ERROR_INVALID_HANDLE.
LONG WriteSettingBinary(HKEY key, const char* name, const void* data, int size);
// Frees *block, then reads the value into a new block of size + 2 (two zero bytes
// appended). *size gets the stored size; 0 and null when missing or empty. The block
// is the checked allocator's (TW_FREE).
void ReadSettingBlob(HKEY key, const char* name, void** block, int* size);
// Reads a stored block whole, replaces its first size bytes with data and writes it
// back, so bytes behind them that other versions wrote survive. 1 on success; a
// failed allocation skips the write.
int PatchSettingBinary(HKEY key, const char* name, const void* data, int size);

// --- colours as text -------------------------------------------------------------------
int ReadSettingRgb(HKEY key, const char* name);     // -1 when not three numbers
int WriteSettingRgb(HKEY key, const char* name, DWORD colour);
int ParseRgbTriple(const char* text);               // "%d %d %d" of r g b, else -1
void FormatRgbTriple(char* buffer, DWORD colour);

// --- strings kept in settings ----------------------------------------------------------
int FlagStringTest(const char* text, int n);        // char n (mod 64) is not '0'
void FlagStringSet(char* text, int n, int on);
int HexByteAt(const char* text, int n);             // 0 for "", -256 for a bad pair

// --- configuration names ---------------------------------------------------------------
// Renames references from old to new in every extension subkey (name beginning with
// "."), "grep" and "exeresult" whose default value is old (without case).
void RenameConfigReferences(const char* oldName, const char* newName);

// --- lists split into pieces --------------------------------------------------------
constexpr int SETTING_PIECE_BYTES = 16128;
// Writes size bytes (at most four pieces, 64512 bytes) as REG_BINARY pieces of 16128
// bytes under names[0..3]. A piece of exactly 16128 bytes says that the next value
// continues the list, so the value after the last piece is deleted when that piece is
// full. 0 (nothing written) for a list longer than four pieces.
int WriteSettingPieces(HKEY key, const char* const names[4], const void* data, int size);
// Joins the pieces into one new block of their size plus a zero byte (TW_FREE). *size
// gets the bytes; a missing first piece gives a null block and 0.
void ReadSettingPieces(HKEY key, const char* const names[4], void** block, int* size);

// --- numbered lists ------------------------------------------------------------------
// Name of mark element i: "00".."99", then "%d".
void MarkValueName(char* buffer, int index);
// Element i of a list being saved: its bytes and size; 0 skips the element.
typedef int (*SettingsElementFn)(void* context, int index, const void** data, int* size);
// Writes a list as one REG_BINARY value per element under subkey (created), count
// first, then the elements, then deletes what an older, longer list left behind.
// splitAt64 1 (marks, at most 256): "c" = min(n, 64), "c2" = the rest, names by
// MarkValueName. splitAt64 0 (bookmarks, at most 1000): "c" = n, names "000".."999".
int SaveNumberedList(const char* subkey, int count, SettingsElementFn elementAt, void* context,
                     int splitAt64);
