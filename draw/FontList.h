// Lists of the installed faces, of the charsets one face offers and of the sizes of a
// bitmap face, kept inside a font set; and the font controls of the settings and print
// dialogs filled from them: face list box 121, size combo box 122, charset list 1272.
// Face names are internal text; the system is asked through its wide functions.
#pragma once
#include <windows.h>
#include <stdint.h>

struct CFontSet;

constexpr int FONT_FACE_BYTES = 32;
constexpr int FONT_CHARSETS_MAX = 63;
constexpr int FONT_SIZES_MAX = 64;
constexpr int FONT_CHARSET_TABLE_COUNT = 20;
constexpr int FONT_FACE_GROWTH = 1024;
constexpr int FONT_PREFERENCE_NONE = 1000;

// Dialog controls the list functions fill.
enum FontListControl { FONT_FACE_LIST = 121, FONT_SIZE_BOX = 122, FONT_CHARSET_LIST = 1272 };

// One face; the entries form a list linked by `next` from entry 0: fixed-pitch faces
// first, then proportional ones, each group by name.
struct FontFaceEntry {
  char face[FONT_FACE_BYTES];
  int32_t proportional;  // 1: VARIABLE_PITCH
  int32_t next;          // -1: the end
};
static_assert(sizeof(FontFaceEntry) == 40, "face entries are 40 bytes");

struct FontCharsetEntry {
  uint8_t charset;
  uint8_t pitchAndFamily;
};

struct FontCharsetList {
  int32_t count;
  FontCharsetEntry entries[FONT_CHARSETS_MAX];
};

struct FontSizeEntry {
  int32_t height;  // px
  int32_t tenths;  // size in tenths of a point
};

struct FontSizeList {
  int32_t count;  // -1: the face is scalable
  FontSizeEntry entries[FONT_SIZES_MAX];
};

struct FontEnumState {
  int32_t proportionalAllowed;  // 0: proportional faces are left out
  int32_t vectorOnly;           // only outline faces
  int32_t charsetFilter;        // -1: any
  FontFaceEntry* faces;         // checked-allocator block, null until AllocFaceList
  int32_t faceCount, faceCapacity, fixedCount;
  int32_t lastAdded;            // index of the entry added last, -1 none
  // dialog options
  int32_t editFontEntry;        // the first list line stands for the edit font
  int32_t selectedFace;         // index into faces, -1 none
  int32_t selectedCharset;      // index into charsets
  int32_t preferredCharset;
  int32_t listReady;
  FontCharsetList charsets;     // of the selected face
};

// What FillFaceList shows.
struct FontListRequest {
  HDC dc;                    // null: the screen
  int32_t editFontEntry;
  int32_t proportionalAllowed;
  int32_t vectorOnly;
  int32_t charset;           // negative: any
  const char* faceName;      // selected when listed (case-insensitive)
  const char* sizeText;      // put into the size box first when not null
};

// --- the lists ---------------------------------------------------------------------------------
// Empties the face list (allocating it on first use). 1, or 0 when no memory.
int AllocFaceList(FontEnumState* state);
void FreeFaceList(FontEnumState* state);
int FaceListReady(const FontEnumState* state);

// Enumeration callbacks, fed with internal-text log fonts. Both always continue except
// AddFaceCharset, which answers 0 once 63 charsets are listed.
int AddEnumeratedFace(FontEnumState* state, const LOGFONTA* font, DWORD fontType);
int AddFaceCharset(FontEnumState* state, const LOGFONTA* font, DWORD fontType);
// Size collection of one face; dpi is the screen's LOGPIXELSY.
int CollectFontSizes(const TEXTMETRICA* metrics, DWORD fontType, FontSizeList* sizes, int dpi);

// Fills the face list with every face of the charset (DEFAULT_CHARSET when negative),
// honouring the state's filters. Returns the face count (0 also when no memory).
int EnumerateFaces(FontEnumState* state, HDC dc, int charset);
// The charsets of one face enumerated for one charset (DEFAULT_CHARSET lists them all),
// added to state->charsets.
void EnumerateFaceCharsets(FontEnumState* state, HDC dc, const char* face, int charset);
void EnumerateFontSizes(HDC dc, const char* face, int charset, FontSizeList* sizes);
// Snaps *height (either sign) to the nearest height a bitmap face has.
void NearestFontSize(HDC dc, const char* face, int charset, int* height);
// The same choice over a collected list: a listed height stays (the stock fixed face takes
// the first listed one instead), else the nearest, the first on ties; the sign is kept.
int SnapFontHeight(const FontSizeList* sizes, int height, int systemFixedFace);
// The walk order of the face list: index of the n-th face, -1 past the end.
int FaceAtListPosition(const FontEnumState* state, int position);

// --- tables ----------------------------------------------------------------------------------------
// Place of a face in the automatic choice (name, and charset when both are given), 1000 absent.
int PreferredFaceIndex(const char* face, int charset);
// Place of a charset among 128, 134, 136, 129, 130, 0; 1000 absent.
int PreferredCharsetIndex(int charset);
// Display name of a charset; for unnamed ones its code page's name or number.
void CharsetName(char* out, int capacity, int charset);
// Slot of a charset in the per-charset face table (0 for negative, 1 when absent).
int CharsetTableIndex(int charset);
int CharsetAtIndex(int index);

// The full-width font setting "%d,%s": a signed 8-bit size offset and a face.
void ParseFontSpec(const char* text, char* face, int* sizeOffset);
void FormatFontSpec(char* out, int capacity, int sizeOffset, const char* face);

// --- dialog controls -----------------------------------------------------------------------------
void FillFaceList(CFontSet* fontSet, HWND dialog, const FontListRequest* request);
void FillCharsetList(CFontSet* fontSet, HWND dialog, HDC dc);
void FillFontSizeCombo(CFontSet* fontSet, HWND dialog, HDC dc);
// Face index of the face list's selection (-1 for the edit-font line).
int FaceListSelection(CFontSet* fontSet, HWND dialog, int control);
int CharsetListSelection(CFontSet* fontSet, HWND dialog, int control);
// The selected face (empty when none) and charset (-1 when no face).
void GetSelectedFace(const CFontSet* fontSet, char* face, int* charset);
