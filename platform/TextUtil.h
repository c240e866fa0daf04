// Small routines on internal text shared by the whole editor: string resources,
// searches that never match inside a double-byte character, paths, URLs, quoting
// for command lines, the natural order of file lists, indentation, and the
// encoding name of an XML declaration or an HTML head.
//
// Everything takes zero-terminated internal text unless a length is given. Where a
// routine steps over characters it takes the lead bytes of the ANSI code page
// unless a code page is passed; a trail byte is never taken for an ASCII byte, so
// the second byte of a Shift-JIS pair such as 0x95 0x5C is not a backslash.
#pragma once
#include <windows.h>
#include <stdint.h>

// --- resource texts ------------------------------------------------------------------
// The program's own module; start-up assigns it (it starts as the .exe's module).
extern HINSTANCE ProgramModule;
// String-table text in a shared buffer of 200 (Short: 100) bytes that the next call of
// the same routine overwrites. Id 0 loads nothing and returns the buffer as it is.
char* LoadResText(UINT id);
char* LoadResTextShort(UINT id);

// --- byte-string primitives -------------------------------------------------------------
// First offset of the pattern in the buffer, or -1 (also when the pattern is longer).
int FindBytes(const void* buffer, int length, const void* pattern, int patternLength);
// 'A'-'Z' to lower case, stepping two bytes at every 0x81-0x9F / 0xE0-0xFF byte
// (code page 932 leads); a lead byte in the last position ends the work.
void LowerAsciiDbcs(char* buffer, int length);
// <0, 0, >0. ASCII letters compare without case; double-byte pairs compare exactly
// (their trail bytes may be ASCII letters).
int CompareNoCase(const char* a, const char* b);
// First character that begins with the byte, or null; trail bytes never match.
// Searching for 0 returns the terminator.
const char* DbcsStrChr(const char* text, int c);
// First match that starts on a character boundary; an empty pattern never matches.
const char* DbcsStrStr(const char* text, const char* pattern);
int HexDigitValue(int c);            // 0-15, or -1
int IsNonWordChar(int c);            // 1 unless an ASCII letter or '_' (digits are non-word)
inline int MarkCharset(int v) { return -v - 100; }
inline int UnmarkCharset(int v) { return v < 0 ? -v - 100 : v; }

// --- paths ---------------------------------------------------------------------------------
// Appends '\' unless the path is empty or already ends with a backslash character;
// 1 when it appended (the buffer must have one byte to spare).
int AddTrailingBackslash(char* path);
char* TrailingBackslashPtr(const char* path);     // the final backslash, or null
int HasTrailingBackslash(const char* path);
void RemoveTrailingBackslash(char* path);
void RemoveTrailingBackslashKeepRoot(char* path);  // "C:\" keeps its backslash
// Cuts trailing dots except a first character; returns the length before cutting.
int StripTrailingDots(char* path);
// The name alone when it is a URL or begins with two backslashes, else the folder,
// a backslash when needed, and the name. The output holds outputSize bytes; a result
// that does not fit is cut at a character boundary and the answer is 0, else 1.
int CombinePath(char* output, int outputSize, const char* folder, const char* name);
char* LastPathSeparator(const char* path);        // last backslash character, or null
char* LastSlash(const char* path);                // last '/', or null
WCHAR* LastBackslashWide(const WCHAR* path);
// The folder part runs to and includes the last backslash or ':'; when that backslash
// follows another one ("\\server"), the folder ends before the pair and the name
// keeps both. Without a separator the folder is empty. Outputs are as large as path.
void SplitDirAndName(const char* path, char* folderOut, char* nameOut);
// Cuts trailing spaces of the file name in path itself, then writes the extension
// from its last dot on (".gz" of "a.tar.gz") into the output, or "." when the name has
// no dot. The extension is cut at outputSize - 16 bytes.
void GetFileExtension(char* path, char* output, int outputSize);
int IsUncPath(const char* path);
int FileExists(const char* path);
// 1 when the path exists; *isFolder / *isFile tell which (both may be null).
// Error boxes for missing media are off during the look-up.
int GetPathInfo(const char* path, int* isFolder, int* isFile);
int GetPathAttributes(const char* path);          // 1 for an existing folder

// --- URLs (prefixes compare without case) --------------------------------------------
int IsUrl(const char* text);         // http:, https: (more than 4 bytes), ftp: (more than 3)
int IsHttpUrl(const char* text);
int IsFtpUrl(const char* text);
int IsMailtoUrl(const char* text);
int IsWebPageExtension(const char* extension);    // with or without its dot
// Finds the URL-cache entry whose local file is folder\name and copies its http(s)
// source URL ("view-source:" dropped) when it fits the output; 1 when found.
int FindUrlCacheOrigin(const char* folder, const char* name, char* urlOut, int outputSize);

// --- quoting (pairs of the given code page are copied unchanged) ----------------------
// Backslash before every backslash and double quote; the output holds 2 x length + 1
// bytes. Returns the terminator written.
char* EscapeQuotesBackslashes(char* output, const char* text, UINT codePage);
// Copies until the terminator or an unescaped double quote, dropping the backslash of
// each escape; returns the input position where it stopped.
const char* UnescapeBackslashes(char* output, const char* input, UINT codePage);
// Doubles every double quote; output as for EscapeQuotesBackslashes.
char* DoubleQuotes(char* output, const char* text, UINT codePage);

// --- order and indentation ------------------------------------------------------------------
// -1, 0, 1: digit runs compare as numbers, letters without case, double-byte
// characters after all single bytes.
int CompareNatural(const char* a, const char* b, UINT codePage);
// Display width of the leading blanks (space 1, tab to its stop, with the flag the
// full-width space 0x81 0x40 counts 2); *onlyBlanks = the whole length was blanks.
int MeasureIndent(const char* text, int length, int tabWidth, int fullWidthSpace, int* onlyBlanks);
// Walks to startColumn, then over blanks; returns the columns past startColumn (a tab
// crossing it counts its part beyond). *reachedEnd = the walk used the whole length.
int MeasureIndentAfter(const char* text, int length, int tabWidth, int fullWidthSpace,
                       int* reachedEnd, int startColumn);

// --- charset sniffing (answers are EncodingKind numbers) ----------------------------------
// The 16-byte entry of a charset name table; a table ends with an empty name.
struct CharsetNameEntry {
  uint32_t kind;        // the EncodingKind in the low byte
  const char* name;
};
static_assert(sizeof(CharsetNameEntry) == 16, "charset table entries are 16 bytes");
extern const CharsetNameEntry ByteCharsetNames[];   // 84 names
extern const CharsetNameEntry Utf16CharsetNames[];  // 5 names

// Kind of the first entry equal to the name without case (null table: the byte
// encodings), else 0.
int LookupCharsetName(const CharsetNameEntry* table, const char* name);
// 1 with *kind when the text starts with an XML declaration naming a known encoding.
// With byteOrder set, a UTF-16 declaration decides alone and UTF-16 names are refused.
int SniffXmlEncoding(const char* text, int length, int byteOrder, int* kind);
int LookupCharsetToken(const char* start, const char* end, int* kind);
int SniffContentTypeCharset(const char* equivStart, const char* equivEnd,
                            const char* contentStart, const char* contentEnd, int* kind);
int SniffRefreshUrl(const char* equivStart, const char* equivEnd,
                    const char* contentStart, const char* contentEnd, char* urlOut, int outputSize);
enum { SNIFF_META_CHARSET = 1, SNIFF_META_REFRESH = 2 };
// Mode 1: *(int*)output = the kind of the first meta tag naming a known charset.
// Mode 2: the URL of a Refresh meta tag, copied when shorter than outputSize.
// Comments are skipped; the scan does not stop at the end of the head.
int SniffHtmlMeta(const char* text, int length, int mode, void* output, int outputSize);
