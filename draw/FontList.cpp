/*
 * Collects the installed font faces, their charsets and their sizes, and fills the controls of a
 * font dialog with them. The system's enumeration calls back into small procedures that narrow the
 * font data and pass it to collectors, which store it in a FontEnumState or a FontSizeList.
 * FillFaceList leads the dialog work: it lists the faces and selects one, then has the charset
 * list filled for that face and the size box for that face and charset, so the order matters. The
 * selection functions later translate list lines back into entries of the same state, which must
 * not have been enumerated anew in between.
 */
#include "draw/FontList.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "files/EncodingKinds.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"
#include "platform/EnvSwitchBits.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

// --- tables ---------------------------------------------------------------------------------------

namespace {

struct PreferredFace {
  const char* face;  // internal text (code page 932)
  int charset;       // -1: any
};

// "ＭＳ ゴシック" is written out in its Shift-JIS bytes: the source is not compiled as 932.
const PreferredFace kPreferredFaces[] = {
    {"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 128},
    {"MS Gothic", 128},
    {"MS UI Gothic", 128},
    {"Courier New", 0},
    {"NSimSun", 134},
    {"MS Hei", 134},
    {"SimSun", 134},
    {"MingLiU", 136},
    {"PMingLiU", 136},
    {"GulimChe", 129},
    {"BatangChe", 129},
    {"Gulim", 129},
    {"Batang", 129},
    {"Arial Unicode MS", -1},
};

// The position is the rank: if a face offers both 0 and 129, FillCharsetList ranks 129 higher, at
// 3 against 5. PreferredCharsetIndex loops over exactly six entries, so a change in length has to
// be made there too.
const int kPreferredCharsets[] = {128, 134, 136, 129, 130, 0};

struct CharsetDisplayName {
  int charset;
  const char* name;
};

// Serves two purposes: CharsetName looks names up here, and FillCharsetList asks the system about
// each charset in the table, in this order. A charset that is not listed is not asked for.
const CharsetDisplayName kCharsetNames[] = {
    {128, "Japanese"}, {0, "Latin"}, {134, "Simplified Chinese"}, {136, "Traditional Chinese"},
    {129, "Hangul"}, {130, "Hangul(Johab)"}, {238, "East Europe"}, {186, "Baltic"}, {161, "Greek"},
    {204, "Russian"}, {2, "Symbol"}, {162, "Trukish"}, {177, "Hebrew"}, {178, "Arabic"}, {222, "Thai"},
    {163, "Vietnamese"}, {77, "Macintosh"}, {255, "OEM/DOS"}, {1, "Other"},
};
constexpr int kCharsetNameCount = sizeof kCharsetNames / sizeof kCharsetNames[0];

// Index 0 stands for any charset. Callers exchange these indexes through CharsetTableIndex and
// CharsetAtIndex, so moving an entry changes what an index means.
const int kCharsetTable[FONT_CHARSET_TABLE_COUNT] = {-1, 128, 0, 134, 136, 129, 130, 186, 238, 161,
                                                      204, 2, 162, 177, 178, 222, 163, 77, 255, 1};

// Whole points and tenths: {9, 5} is 9.5 points and enters the size box as 95 tenths.
const unsigned kStandardSizes[][2] = {{8, 0},  {9, 0},  {9, 5},  {10, 0}, {10, 5}, {11, 0},
                                      {12, 0}, {14, 0}, {16, 0}, {18, 0}, {20, 0}, {22, 0},
                                      {24, 0}, {26, 0}, {28, 0}, {36, 0}, {48, 0}, {72, 0}};

// A face name from the system as internal text of at most 31 bytes, whole characters.
void FaceFromWide(char* out, const WCHAR* face) {
  // Room for four bytes per character, so the cut to the face length is left to CopyTextBounded,
  // which works on the converted text. One byte is held back for the terminator set below.
  char text[LF_FACESIZE * 4 + 4];
  int n = WideToInternalN(text, face, static_cast<int>(sizeof text) - 1);
  text[n] = 0;
  CopyTextBounded(out, text, FONT_FACE_BYTES);
}

void LogFontFromWide(LOGFONTA* out, const LOGFONTW* in) {
  // Up to the face name the narrow and wide structures have the same layout, so one block copy
  // takes all the numeric fields.
  memcpy(out, in, offsetof(LOGFONTA, lfFaceName));
  FaceFromWide(out->lfFaceName, in->lfFaceName);
}

int ScreenDpi() { return g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi(); }

// The DC to enumerate on: the caller's, or the screen's (released by the holder).
struct EnumDc {
  HDC dc;
  bool own;
  explicit EnumDc(HDC given) : dc(given), own(false) {
    if (!dc) {
      dc = GetDC(nullptr);
      own = true;
    }
  }
  ~EnumDc() {
    if (own && dc) ReleaseDC(nullptr, dc);
  }
};

void EnumerateFor(HDC dc, const char* face, int charset, FONTENUMPROCW proc, LPARAM context) {
  LOGFONTW query = {};
  // With DEFAULT_CHARSET and no face name the system may report one face several times, once for
  // each charset it supports; AddEnumeratedFace drops the repeats.
  query.lfCharSet = static_cast<BYTE>(charset < 0 ? DEFAULT_CHARSET : charset);
  if (face && *face) InternalToWideN(query.lfFaceName, face, LF_FACESIZE);
  EnumDc holder(dc);
  // GetDC can fail. Then no callback runs and the caller's list stays as it was prepared.
  if (holder.dc) EnumFontFamiliesExW(holder.dc, &query, proc, context, 0);
}

// The result goes back to the system, which stops the enumeration on 0. The collector thus decides
// whether it wants more fonts.
int CALLBACK FaceProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  LOGFONTA narrow;
  LogFontFromWide(&narrow, font);
  return AddEnumeratedFace(reinterpret_cast<FontEnumState*>(context), &narrow, type);
}

int CALLBACK CharsetProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  LOGFONTA narrow;
  LogFontFromWide(&narrow, font);
  return AddFaceCharset(reinterpret_cast<FontEnumState*>(context), &narrow, type);
}

struct SizeContext {
  FontSizeList* sizes;
  int dpi;
};

// Only the two fields that CollectFontSizes reads are filled in; if it comes to need another one,
// that has to be copied here as well.
int CALLBACK SizeProc(const LOGFONTW*, const TEXTMETRICW* metrics, DWORD type, LPARAM context) {
  auto* c = reinterpret_cast<SizeContext*>(context);
  TEXTMETRICA narrow = {};
  narrow.tmHeight = metrics->tmHeight;
  narrow.tmInternalLeading = metrics->tmInternalLeading;
  return CollectFontSizes(&narrow, type, c->sizes, c->dpi);
}

// Whatever is not flagged as raster counts as vector, TrueType faces included.
bool IsVectorType(DWORD fontType) { return !(fontType & RASTER_FONTTYPE); }

}  // namespace

// --- the face list -----------------------------------------------------------------------------------

int AllocFaceList(FontEnumState* state) {
  // An existing block is kept and only the counters start again, so repeated enumerations reuse
  // the memory.
  if (!state->faces) {
    state->faces = static_cast<FontFaceEntry*>(
        TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, FONT_FACE_GROWTH * sizeof(FontFaceEntry)));
    if (!state->faces) return 0;
    state->faceCapacity = FONT_FACE_GROWTH;
  }
  state->faceCount = state->fixedCount = 0;
  state->lastAdded = -1;
  state->listReady = 0;
  return 1;
}

void FreeFaceList(FontEnumState* state) {
  if (state->faces) state->faces = static_cast<FontFaceEntry*>(TW_FREE(state->faces));
  state->faceCount = state->faceCapacity = state->fixedCount = 0;
  state->lastAdded = -1;
  state->listReady = 0;
}

int FaceListReady(const FontEnumState* state) { return state->faces && state->listReady; }

// The entries form a sorted chain that starts at index 0 and runs through next to -1; the array
// order alone says nothing. The result is 1 on every path, so a face that is filtered out,
// repeated or without room does not end the enumeration.
int AddEnumeratedFace(FontEnumState* state, const LOGFONTA* font, DWORD fontType) {
  if (state->faceCount >= state->faceCapacity || !state->faces) {
    int capacity = state->faceCapacity + FONT_FACE_GROWTH;
    // The new block goes into a variable of its own, so that on failure the old list stays intact
    // and just this face is left out. The links are indexes, not pointers, and survive a move of
    // the block.
    void* grown = state->faces ? TW_REALLOC(state->faces, capacity * sizeof(FontFaceEntry), LMEM_MOVEABLE)
                               : TW_ALLOC(LMEM_FIXED, capacity * sizeof(FontFaceEntry));
    if (!grown) return 1;
    state->faces = static_cast<FontFaceEntry*>(grown);
    state->faceCapacity = capacity;
  }
  const char* face = font->lfFaceName;
  // A leading @ marks the variant of a face for vertical text, which Windows lists beside the
  // ordinary one.
  if (face[0] == '@' || !face[0]) return 1;
  int proportional = (font->lfPitchAndFamily & 3) == VARIABLE_PITCH ? 1 : 0;
  if (proportional && !state->proportionalAllowed) return 1;
  if (state->vectorOnly && !IsVectorType(fontType)) return 1;
  if (state->charsetFilter >= 0 && font->lfCharSet != state->charsetFilter) return 1;
  // Catches a repeat that directly follows its first mention, without walking the chain. Repeats
  // that come later are found by the comparison below.
  if (state->lastAdded >= 0 && strcmp(state->faces[state->lastAdded].face, face) == 0) return 1;

  FontFaceEntry added = {};
  CopyTextBounded(added.face, face, FONT_FACE_BYTES);
  added.proportional = proportional;
  int count = state->faceCount;
  if (count == 0) {
    added.next = -1;
    state->faces[0] = added;
  } else {
    int i = 0, last = -1;
    while (i >= 0) {
      // The reference stays valid through the loop, because the array is grown only before it.
      FontFaceEntry& e = state->faces[i];
      // Fixed-pitch faces stand before proportional ones; names compare inside a group.
      int order;
      if (e.proportional != proportional) {
        order = proportional ? -1 : 1;
      } else {
        int c = lstrcmpA(e.face, face);
        order = c < 0 ? -1 : c == 0 ? 0 : 1;
      }
      if (order == 0) return 1;
      // Inserting by moving the old entry needs no predecessor and keeps the head at index 0. With
      // B in entry 0 and A arriving, B is copied to entry 1 and A goes into entry 0 with next 1,
      // so the chain reads A, B. An entry can therefore change its index while the enumeration
      // runs.
      if (order > 0) {
        // The new face takes this place; the old entry moves to the end, linked after it.
        state->faces[count] = e;
        added.next = count;
        e = added;
        state->lastAdded = i;
        ++state->faceCount;
        if (!proportional) ++state->fixedCount;
        return 1;
      }
      last = i;
      i = e.next;
    }
    // The loop ended without a larger entry, so last is the tail of the chain, which need not be
    // the highest index.
    added.next = -1;
    state->faces[count] = added;
    state->faces[last].next = count;
  }
  state->lastAdded = count;
  ++state->faceCount;
  // FaceListSelection relies on this count to know where the two separator lines stand.
  if (!proportional) ++state->fixedCount;
  return 1;
}

// A list position follows the chain, so the links are walked from the head. An empty list and a
// position past the end both give -1.
int FaceAtListPosition(const FontEnumState* state, int position) {
  if (!state->faces || state->faceCount == 0 || position < 0) return -1;
  int i = 0;
  for (int n = 0; n < position && i >= 0; ++n) i = state->faces[i].next;
  return i;
}

// The filters in state have to be set before the call, since AllocFaceList does not touch them. A
// result of 0 means that there was no memory or that no face passed the filters.
int EnumerateFaces(FontEnumState* state, HDC dc, int charset) {
  if (!AllocFaceList(state)) return 0;
  EnumerateFor(dc, nullptr, charset, FaceProc, reinterpret_cast<LPARAM>(state));
  return state->faceCount;
}

// --- charsets and sizes ----------------------------------------------------------------------------

int AddFaceCharset(FontEnumState* state, const LOGFONTA* font, DWORD fontType) {
  FontCharsetList& list = state->charsets;
  // Nothing more can be stored in a full list, so the enumeration is ended. A skipped or repeated
  // charset returns 1 and lets it go on.
  if (list.count >= FONT_CHARSETS_MAX) return 0;
  if (state->vectorOnly && !IsVectorType(fontType)) return 1;
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].charset == font->lfCharSet) return 1;
  list.entries[list.count].charset = font->lfCharSet;
  list.entries[list.count].pitchAndFamily = font->lfPitchAndFamily;
  ++list.count;
  return 1;
}

// Adds to the list without clearing it, so that calls for several charsets build one list; the
// caller sets the count to 0 first.
void EnumerateFaceCharsets(FontEnumState* state, HDC dc, const char* face, int charset) {
  if (!face || !*face) return;
  EnumerateFor(dc, face, charset, CharsetProc, reinterpret_cast<LPARAM>(state));
}

int CollectFontSizes(const TEXTMETRICA* metrics, DWORD fontType, FontSizeList* sizes, int dpi) {
  // Only raster fonts have a fixed set of sizes. For others -1 is recorded and the enumeration
  // stops at the first font; SnapFontHeight then leaves a height alone and the size box gets the
  // standard sizes.
  if (!(fontType & RASTER_FONTTYPE)) {
    sizes->count = -1;
    return 0;
  }
  if (sizes->count < 0 || sizes->count >= FONT_SIZES_MAX) return 0;
  if (dpi <= 0) dpi = 96;
  int height = metrics->tmHeight;
  // A point is 1/72 inch, so tenths are pixels * 720 / dpi, and half the dpi is added for
  // rounding. The internal leading does not count towards the size: height 16 with leading 3 at 96
  // dpi gives (48 + 13 * 720) / 96 = 98, or 9.8 points.
  int tenths = (dpi / 2 + (metrics->tmHeight - metrics->tmInternalLeading) * 720) / dpi;
  if (sizes->count > 0 && sizes->entries[sizes->count - 1].height == height) return 1;
  for (int i = 0; i < sizes->count; ++i)
    if (sizes->entries[i].tenths == tenths) return 1;
  sizes->entries[sizes->count].height = height;
  sizes->entries[sizes->count].tenths = tenths;
  ++sizes->count;
  return 1;
}

void EnumerateFontSizes(HDC dc, const char* face, int charset, FontSizeList* sizes) {
  sizes->count = 0;
  if (!face || !*face) return;
  // The context may live on the stack, because the enumeration is over when EnumerateFor returns.
  SizeContext context = {sizes, ScreenDpi()};
  EnumerateFor(dc, face, charset, SizeProc, reinterpret_cast<LPARAM>(&context));
}

int SnapFontHeight(const FontSizeList* sizes, int height, int systemFixedFace) {
  if (sizes->count <= 0) return height;
  int wanted = abs(height);
  // The sign is kept apart and put back, since Windows reads a positive height as the cell and a
  // negative one as the characters. With sizes 12, 16 and 20, -17 becomes -16; a tie such as 14
  // goes to the earlier entry, here 12.
  int sign = height < 0 ? -1 : 1;
  // An exact hit returns the height unchanged, except for the system's fixed face, which gets the
  // first size in the list.
  for (int i = 0; i < sizes->count; ++i)
    if (sizes->entries[i].height == wanted) return systemFixedFace ? sign * sizes->entries[0].height : height;
  int best = 0;
  for (int i = 1; i < sizes->count; ++i)
    if (abs(sizes->entries[i].height - wanted) < abs(sizes->entries[best].height - wanted)) best = i;
  return sign * sizes->entries[best].height;
}

void NearestFontSize(HDC dc, const char* face, int charset, int* height) {
  FontSizeList sizes;
  EnumerateFontSizes(dc, face, charset, &sizes);
  *height = SnapFontHeight(&sizes, *height, g_szSystemFixedFace[0] && strcmp(face, g_szSystemFixedFace) == 0);
}

// --- tables ---------------------------------------------------------------------------------------------

int PreferredFaceIndex(const char* face, int charset) {
  int n = static_cast<int>(sizeof kPreferredFaces / sizeof kPreferredFaces[0]);
  for (int i = 0; i < n; ++i) {
    if (strcmp(kPreferredFaces[i].face, face) != 0) continue;
    // Charsets are compared only when both sides name one. A mismatch goes on with the next entry
    // and does not end the search.
    if (charset >= 0 && kPreferredFaces[i].charset >= 0 && kPreferredFaces[i].charset != charset) continue;
    return i;
  }
  return FONT_PREFERENCE_NONE;
}

int PreferredCharsetIndex(int charset) {
  for (int i = 0; i < 6; ++i)
    if (kPreferredCharsets[i] == charset) return i;
  return FONT_PREFERENCE_NONE;
}

void CharsetName(char* out, int capacity, int charset) {
  for (const CharsetDisplayName& n : kCharsetNames) {
    if (n.charset == charset) {
      snprintf(out, capacity, "%s", n.name);
      return;
    }
  }
  // For a charset outside the table the system's name of its code page is used, and failing that
  // the number of the code page, not of the charset.
  int doubleByte = 0;
  UINT codePage = CharsetToCodePage(charset, &doubleByte);
  CPINFOEXW info;
  if (codePage && GetCPInfoExW(codePage, 0, &info)) {
    char name[MAX_PATH * 2];
    int bytes = WideToInternalN(name, info.CodePageName, static_cast<int>(sizeof name) - 1);
    name[bytes] = 0;
    snprintf(out, capacity, "%s", name);
    return;
  }
  snprintf(out, capacity, "%d", static_cast<int>(codePage));
}

int CharsetTableIndex(int charset) {
  if (charset < 0) return 0;
  for (int i = 0; i < FONT_CHARSET_TABLE_COUNT; ++i)
    if (kCharsetTable[i] == charset) return i;
  // An unknown charset falls back to index 1, so the way back through CharsetAtIndex gives 128 and
  // not the charset that was passed in.
  return 1;
}

int CharsetAtIndex(int index) {
  if (index < 0 || index >= FONT_CHARSET_TABLE_COUNT) return -1;
  return kCharsetTable[index];
}

void ParseFontSpec(const char* text, char* face, int* sizeOffset) {
  char copy[64];
  CopyTextBounded(copy, text, sizeof copy);
  // Searching byte by byte is enough in code page 932, since the second byte of a double-byte
  // character is never as low as a comma. atoi stops at the comma by itself, so "-2,Arial" gives
  // an offset of -2 and the face "Arial". The offset is narrowed to a signed byte.
  char* comma = strchr(copy, ',');
  *sizeOffset = static_cast<int8_t>(atoi(copy));
  face[0] = 0;
  // Text without a comma holds just the offset and leaves the face empty.
  if (!comma) return;
  char* name = comma + 1;
  char* end = strchr(name, ',');
  if (end) *end = 0;
  CopyTextBounded(face, name, FONT_FACE_BYTES);
}

void FormatFontSpec(char* out, int capacity, int sizeOffset, const char* face) {
  snprintf(out, capacity, "%d,%s", sizeOffset, face ? face : "");
}

// --- dialog controls ---------------------------------------------------------------------------------

namespace {

const char kSeparatorLine[] = "------------------------";
const char kProportionalLine[] = "(Proportional)";

// List boxes and combo boxes take different message numbers, so the callers choose them by window
// class. The comparison ignores case, because the system's class name is spelled with capitals.
bool ControlIsCombo(HWND control) {
  WCHAR name[16];
  return GetClassNameW(control, name, 16) && lstrcmpiW(name, L"combobox") == 0;
}

// "int.frac" of the size box in tenths, 1-1000 points.
int ReadSizeTenths(HWND dialog) {
  char text[32];
  GetDlgItemTextText(dialog, FONT_SIZE_BOX, text, sizeof text);
  int whole = atoi(text);
  const char* dot = strchr(text, '.');
  // Only the first digit after the point counts, so "10.57" gives 105. Text without a number reads
  // as 0 and is raised to 1 point, which is 10.
  int tenth = dot && dot[1] >= '0' && dot[1] <= '9' ? dot[1] - '0' : 0;
  if (whole < 1) whole = 1, tenth = 0;
  if (whole > 1000) whole = 1000, tenth = 0;
  return whole * 10 + tenth;
}

// Whole sizes are written without a decimal: 105 gives "10.5" and 100 gives "10".
// FillFontSizeCombo searches its list for such a text, so entries and search text must come from
// the same format.
void FormatTenths(char* out, int capacity, unsigned tenths) {
  if (tenths % 10) snprintf(out, capacity, "%u.%u", tenths / 10, tenths % 10);
  else snprintf(out, capacity, "%u", tenths / 10);
}

}  // namespace

void FillFaceList(CFontSet* fontSet, HWND dialog, const FontListRequest* request) {
  FontEnumState* state = &fontSet->enumeration;
  // The text has to be in the box before FillFontSizeCombo reads the current size back from it.
  if (request->sizeText) SetDlgItemTextText(dialog, FONT_SIZE_BOX, request->sizeText);
  state->editFontEntry = request->editFontEntry;
  state->proportionalAllowed = request->proportionalAllowed;
  state->vectorOnly = request->vectorOnly;
  // The filter applies only when the request names a charset and the settings hold
  // SPECIAL_KEEP_FONT_CHARSET; otherwise faces of all charsets are listed.
  bool anyCharset = request->charset < 0 || !(fontSet->settings && (fontSet->settings->fields.env.SpecialFlags & SPECIAL_KEEP_FONT_CHARSET));
  state->charsetFilter = anyCharset ? -1 : request->charset;
  EnumerateFaces(state, request->dc, anyCharset ? -1 : request->charset);
  // A placeholder entry keeps index 0 and the counts valid, so the loop below needs no case of its
  // own for an empty list.
  if (state->faceCount == 0 && state->faces) {
    FontFaceEntry none = {};
    strcpy(none.face, "(none)");
    none.next = -1;
    state->faces[0] = none;
    state->faceCount = state->fixedCount = 1;
  }

  HWND list = GetDlgItem(dialog, FONT_FACE_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  if (state->editFontEntry) {
    char* same = LoadResTextShort(IDS_FONT_SAME_AS);
    ListBoxAddText(list, same && *same ? same : "(Same as edit font)");
  }
  int selectedLine = -1;
  // line counts list box lines, with the extra lines included, while i is an entry's index in the
  // array; the two must not be mixed.
  int line = state->editFontEntry ? 1 : 0;
  bool separated = false;
  state->selectedFace = -1;
  for (int i = state->faceCount ? 0 : -1; i >= 0; i = state->faces[i].next) {
    const FontFaceEntry& e = state->faces[i];
    // The chain holds the fixed-pitch faces first, so the first proportional one marks the place
    // for the separator lines.
    if (e.proportional && !separated) {
      ListBoxAddText(list, kSeparatorLine);
      ListBoxAddText(list, kProportionalLine);
      line += 2;
      separated = true;
    }
    ListBoxAddText(list, e.face);
    if (selectedLine < 0 && request->faceName && CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, e.face, -1,
                                                                  request->faceName, -1) == CSTR_EQUAL) {
      selectedLine = line;
      state->selectedFace = i;
    }
    ++line;
  }
  // Without a match the top line is selected. That is either the line for the edit font, which has
  // no face entry, or the head of the chain at index 0.
  if (selectedLine < 0) {
    selectedLine = 0;
    state->selectedFace = state->editFontEntry ? -1 : (state->faceCount ? 0 : -1);
  }
  SendMessageW(list, LB_SETCURSEL, selectedLine, 0);
  FillCharsetList(fontSet, dialog, request->dc);
  FillFontSizeCombo(fontSet, dialog, request->dc);
  state->listReady = 1;
}

void FillCharsetList(CFontSet* fontSet, HWND dialog, HDC dc) {
  FontEnumState* state = &fontSet->enumeration;
  HWND control = GetDlgItem(dialog, FONT_CHARSET_LIST);
  bool combo = ControlIsCombo(control);
  UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
  UINT select = combo ? CB_SETCURSEL : LB_SETCURSEL;
  SendMessageW(control, reset, 0, 0);
  char name[96];
  state->charsets.count = 0;
  // Without a face of its own the list shows just the font set's charset. The count stays 0, so
  // selectedCharset 0 then refers to no entry, which is why its readers compare it with the count.
  if (state->selectedFace < 0 || !state->faces) {
    CharsetName(name, sizeof name, fontSet->charset);
    combo ? ComboBoxAddText(control, name) : ListBoxAddText(control, name);
    SendMessageW(control, select, 0, 0);
    state->selectedCharset = 0;
    return;
  }
  const char* face = state->faces[state->selectedFace].face;
  for (const CharsetDisplayName& n : kCharsetNames) EnumerateFaceCharsets(state, dc, face, n.charset);
  // best starts above the rank of an unlisted charset, so the first entry becomes the choice in
  // any case. A later one replaces it only with a lower rank: 0 followed by 128 ends on 128.
  int chosen = -1, best = FONT_PREFERENCE_NONE + 1;
  for (int i = 0; i < state->charsets.count; ++i) {
    int charset = state->charsets.entries[i].charset;
    CharsetName(name, sizeof name, charset);
    combo ? ComboBoxAddText(control, name) : ListBoxAddText(control, name);
    if (charset == state->preferredCharset && chosen < 0) chosen = i, best = -1;
    if (best >= 0 && PreferredCharsetIndex(charset) < best) chosen = i, best = PreferredCharsetIndex(charset);
  }
  if (chosen < 0) chosen = 0;
  state->selectedCharset = chosen;
  SendMessageW(control, select, chosen, 0);
}

void FillFontSizeCombo(CFontSet* fontSet, HWND dialog, HDC dc) {
  FontEnumState* state = &fontSet->enumeration;
  HWND combo = GetDlgItem(dialog, FONT_SIZE_BOX);
  // Read before the reset below, because CB_RESETCONTENT empties the edit field along with the
  // list.
  int current = ReadSizeTenths(dialog);
  const char* face = state->selectedFace >= 0 && state->faces ? state->faces[state->selectedFace].face
                                                              : fontSet->faceName;
  int charset = state->selectedFace >= 0 && state->charsets.count > state->selectedCharset
                    ? state->charsets.entries[state->selectedCharset].charset
                    : fontSet->charset;
  FontSizeList sizes;
  EnumerateFontSizes(dc, face, charset, &sizes);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // Keeps the list in numeric order and free of duplicates. Sorted as text "10" would come before
  // "9.5"; here 95 is less than 100 and goes in front of it.
  auto insert = [combo](unsigned tenths) {
    char text[24];
    FormatTenths(text, sizeof text, tenths);
    int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int at = 0;
    for (; at < n; ++at) {
      char item[24];
      WCHAR wide[24];
      // CB_GETLBTEXT is not told the size of the buffer, so the length is asked first and a long
      // item is passed over.
      if (SendMessageW(combo, CB_GETLBTEXTLEN, at, 0) >= 23) continue;
      SendMessageW(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(wide));
      WideToInternalZ(item, wide);
      // The added half guards the cast against a product just below the whole number: "9.5" gives
      // 95.5, which is cut to 95.
      double value = atof(item) * 10 + 0.5;
      if (static_cast<unsigned>(value) == tenths) return;
      if (static_cast<unsigned>(value) > tenths) break;
    }
    WIDETEXT w;
    SendMessageW(combo, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(WideTextOf(&w, text)));
  };
  // -1 stands for a scalable face and 0 for one that reported no sizes; both get the standard
  // sizes.
  if (sizes.count < 0 || sizes.count == 0) {
    for (const auto& s : kStandardSizes) insert(s[0] * 10 + s[1]);
  } else {
    for (int i = 0; i < sizes.count; ++i) insert(static_cast<unsigned>(sizes.entries[i].tenths));
  }
  char text[24];
  FormatTenths(text, sizeof text, static_cast<unsigned>(current));
  WIDETEXT w;
  LRESULT found = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(WideTextOf(&w, text)));
  if (found != CB_ERR) {
    SendMessageW(combo, CB_SETCURSEL, found, 0);
    if (found < 8) SendMessageW(combo, CB_SETTOPINDEX, found, 0);
  }
  // Written in either case, so a size that is not in the list stays in the box although no line is
  // selected.
  SetDlgItemTextText(dialog, FONT_SIZE_BOX, text);
  InvalidateRect(combo, nullptr, TRUE);
}

int FaceListSelection(CFontSet* fontSet, HWND dialog, int control) {
  FontEnumState* state = &fontSet->enumeration;
  int line = static_cast<int>(SendDlgItemMessageW(dialog, control, LB_GETCURSEL, 0, 0));
  if (line < 0) return state->selectedFace;
  if (state->editFontEntry) {
    // The top line means the edit font, for which there is no face entry, so the selection becomes
    // -1.
    if (line == 0) return state->selectedFace = -1;
    --line;
  }
  // The two lines before the first proportional face are no faces.
  if (line >= state->fixedCount && state->fixedCount < state->faceCount) {
    if (line < state->fixedCount + 2) return state->selectedFace;
    line -= 2;
  }
  if (line >= state->faceCount) line = state->faceCount - 1;
  state->selectedFace = FaceAtListPosition(state, line);
  return state->selectedFace;
}

int CharsetListSelection(CFontSet* fontSet, HWND dialog, int control) {
  HWND list = GetDlgItem(dialog, control);
  int line = static_cast<int>(SendMessageW(list, ControlIsCombo(list) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
  // Both messages return a negative value when nothing is selected, and that becomes the first
  // entry.
  fontSet->enumeration.selectedCharset = line < 0 ? 0 : line;
  return fontSet->enumeration.selectedCharset;
}

void GetSelectedFace(const CFontSet* fontSet, char* face, int* charset) {
  const FontEnumState* state = &fontSet->enumeration;
  face[0] = 0;
  *charset = -1;
  // The empty name and charset -1 set above then stand as the answer, as for the edit font line.
  if (state->selectedFace < 0 || !state->faces || state->selectedFace >= state->faceCount) return;
  // The caller's buffer needs FONT_FACE_BYTES, the limit to which names were cut when they were
  // stored.
  strcpy(face, state->faces[state->selectedFace].face);
  if (state->selectedCharset >= 0 && state->selectedCharset < state->charsets.count)
    *charset = state->charsets.entries[state->selectedCharset].charset;
}
