// The fonts of an editor window and the metrics derived from them: the view font and its
// italic twin, the full-width pair, the vertical-writing fonts, the menu and tab fonts,
// character and row metrics with spacing applied, and the column stop table. Every
// handle is either a font this set created or the fallback font (the stock
// SYSTEM_FIXED_FONT), which is never deleted; a font that cannot be made becomes the
// fallback font and all metrics then come from it.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/FontList.h"
#include "draw/WidthCache.h"

struct EditorInstance;
struct SettingsRecord;
struct ConfigFields;
struct ViewDrawState;
struct TextLayout;
struct FlowRules;

constexpr int FONT_COLUMN_STOPS = 4007;
constexpr int FONT_CELL_SLOTS = 1000;
constexpr int FONT_SPACING_MAX = 11;

// Types of font CreateMatchingFont makes.
enum FontType { FONT_NORMAL = 0, FONT_VERTICAL = 1, FONT_HALF = 2, FONT_UPRIGHT = 3, FONT_ROTATED = 4 };

// Widths of the cells of the tab-aligned column layout.
struct FontCellState {
  int32_t layoutWidth;  // px of all cells
  int32_t count;
  int16_t widths[FONT_CELL_SLOTS];
};

struct CFontSet {
  EditorInstance* owner;
  int32_t kind;                    // 0: the window's own set; others belong to a dialog
  SettingsRecord* settings;        // the owner's live settings; null reads as all zero
  HWND window;                     // its DC serves requests that bring none
  FontEnumState enumeration;
  char faceName[FONT_FACE_BYTES];  // of the view font, without a leading @
  int32_t charset;
  HFONT viewFont, italicFont;
  HFONT wideFont, wideItalicFont;  // characters above 0x7E in two-font mode, else null
  HFONT menuFont, tabFont;
  int32_t rulerOrientation;
  HFONT rulerFont;
  HFONT halfFont, uprightFont, rotatedFont;
  int32_t charWidth;               // px per display column, spacing applied
  int32_t charWidthUnspaced;
  int32_t digitWidth;
  int32_t rowPitch, rowHeight, fontHeight, ascentHeight;
  int32_t logicalHeight;           // LOGFONT height; negative: a character height
  int32_t pointSize, pointTenths;
  HFONT fallbackFont;
  int32_t fallbackWidth, fallbackHeight;
  int32_t menuHeight, menuDigitWidth, menuSpacWidth, menuXWidth, menuYWidth;
  int32_t spaceWidth;
  int32_t proportional, proportionalEnumerated;
  int32_t vector;                  // 2 for TMPF_VECTOR fonts
  int32_t columnWidths[FONT_COLUMN_STOPS];
  int32_t columnX[FONT_COLUMN_STOPS];
  FontCellState cells;
  int32_t digitSlots[9];
  int32_t menuDigitSlots[16];
  uint8_t doubleByte, shiftJis, ansi, specialFace, fullWidthAverage, faceMPlus, faceTahoma, wideGlyphs;
  uint8_t fullWidthSpace[2];       // U+3000 in the view code page; 0 when it has none
  uint16_t codePage;
  uint8_t charsetChanged;          // the charset was forced to the configured one
  FontWidthCache widths;           // WidthCache.h
  // --- boundary: the window's view (set by InitViewDrawState for kind 0; null for the font
  // sets of dialogs, which never touch a view)
  ViewDrawState* view;
};

// What the view fonts are made from.
struct FontRequest {
  HDC dc;                      // null: the window's DC
  char faceName[FONT_FACE_BYTES];
  int32_t charset;             // -1: any
  int32_t proportionalAllowed; // in; out: the chosen face is proportional
  int32_t logicalHeight, pointSize, tenths;
  int32_t tabWidth;
  int32_t lineSpacing, charSpacing;  // indexes 0-11
  int32_t retry;
  int32_t type;                // 1: vertical writing
  int32_t proportionalForced;  // tab-aligned columns
  const char* fullWidthFont;   // "%d,%s" or null
  int32_t withItalic;          // CreateFontsForRequest: make the italic twin too
};

// Fonts made for another device (CreateFontsForRequest) and taken over by AdoptFonts.
// The handles belong to whoever holds the record until AdoptFonts hands them to a set.
struct FontRecord {
  int32_t pointSize, tenths;
  HFONT viewFont, italicFont;            // italic null when not asked
  HFONT wideFont, wideItalicFont;        // null without a full-width face
  HFONT halfFont, uprightFont, rotatedFont;  // null outside vertical writing
  int32_t proportional;
};

// The face name of the stock fixed font, set by the first CreateViewFonts.
extern char g_szSystemFixedFace[FONT_FACE_BYTES];

// Clears every handle, metric and list; the fallback font is the stock fixed font. 0.
int InitFontSet(CFontSet* fontSet, EditorInstance* owner, int kind, SettingsRecord* settings);
// Finds an installed face for the request and creates the font; null when no face and
// charset fit, the fallback font when the face exists but could not be made.
HFONT CreateMatchingFont(CFontSet* fontSet, HDC dc, const char* face, int height, int charset, int retry,
                         int* proportionalOut, int italic, int type);
// All view fonts and metrics from a request; 1 when the requested face was created.
int CreateViewFonts(CFontSet* fontSet, FontRequest* request);
// The request of the window's configuration (face, charset, sizes, tab, spacing, vertical
// writing, column mode, full-width face) for the given DC.
void FontRequestFromConfig(const CFontSet* fontSet, HDC dc, FontRequest* request);
// Rebuilds the view and interface fonts from the configuration (inside a draw session of
// the set's view when it has one, the measuring DC and the renderer taking the new view
// font) and stores what was made back into it, the charset marked when the document's
// encoding kind is a Unicode one.
void RecreateViewFonts(CFontSet* fontSet, int encodingKind);
// The configuration's character set in line with the document's encoding kind, on the
// record alone: outside the Unicode kinds the set must be the encoding's (Shift-JIS for the
// plain kind), and the face becomes the one the International row of that set names (the
// face stays when the row is empty). A set not given (-1) or an encoding without a set of
// its own is left. 1 when the face and set were switched; the fonts are not made.
int SyncFontCharsetToEncoding(ConfigFields* config, int encodingKind);
// Switches to the face the configuration names for the charset of the document's
// encoding kind (slot 0 for the Unicode kinds); 0 when nothing had to change (the charset
// is still stored). keepColumns keeps the column stops and the rows as they are.
int ChangeFontForEncoding(CFontSet* fontSet, int encodingKind, int keepColumns);
// Fonts for the request on another device (its own resolution): the face of the request
// or else the set's, the full-width pair of the "%d,%s" font setting, the vertical fonts for a
// vertical request. 1 when the view font is a real one (the record then holds fonts the
// caller owns), 0 when nothing could be made (the record holds no font).
int CreateFontsForRequest(CFontSet* fontSet, HDC dc, const FontRequest* request, const char* fullWidthSpec,
                          FontRecord* record);
// Takes the record's fonts and proportional flag as the set's own and derives every
// metric from them on the DC; the fonts the set held before stay with the caller (the
// print scope keeps them to give back).
void AdoptFonts(CFontSet* fontSet, HDC dc, const FontRecord* record);
// What the text store reads of the fonts: cell width, code page and charset kinds, the
// column stops of the stop list mode, proportional and average width for re-wrapping.
void FontSetTextLayout(const CFontSet* fontSet, TextLayout* layout, FlowRules* rules);
// Face, charset (marked for Unicode kinds), sizes into the configuration.
void StoreFontInConfig(CFontSet* fontSet, int encodingKind);
// Code page of the font's charset (the set's charset wins unless SPECIAL_KEEP_FONT_CHARSET);
// with apply, the set's charset flags follow. 1 for the double-byte charsets.
int ResolveFontCodePage(CFontSet* fontSet, HFONT font, int apply, int* charsetOut);
// Code page of an installed face; 0 when no face of that name exists.
UINT FaceCodePage(const char* face);
void DeleteViewFonts(CFontSet* fontSet, HDC dc1, HDC dc2);
void ReleaseViewFonts(CFontSet* fontSet, HDC dc1, HDC dc2);
// The menu font (from the system's non-client metrics) and the tab font, and their metrics.
void EnsureUiFonts(CFontSet* fontSet);
HFONT CreateMenuFont();

void ApplyLineSpacing(CFontSet* fontSet, int index);
void ApplyCharSpacing(CFontSet* fontSet, int index);
void ResetColumnWidths(CFontSet* fontSet, HDC dc);
// Column stops by the column mode of the configuration: every t columns, every 4, or the
// TabStop list (0 repeats the previous width).
void BuildColumnXTable(CFontSet* fontSet, int tabWidth);
void ClearCellWidths(FontCellState* cells);
// 1 when the layout's total width changed.
int UpdateCellLayoutWidth(CFontSet* fontSet);

int CharWidthA(HDC dc, unsigned char character);
// GetTextMetricsA, or 8 x 16 defaults when the DC has no font.
BOOL GetTextMetricsSafe(HDC dc, TEXTMETRICA* metrics);
