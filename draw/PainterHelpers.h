// What the painters of the text view share: copying marks from the glyph strip,
// control codes turned into visible letters, the clip to the text area, mark colours
// adapted to the background they stand on, pattern fills, the recolouring by which
// lines are drawn over text without erasing a glyph pixel, the caret-line test, the
// colours outside the edited range of range editing, the row back buffer and the guide
// lines. Everything draws on the session DC in view coordinates and turns at the
// system boundary in vertical writing.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ViewDrawState;
struct ColorEntry;

// --- colour slots, styles and run attribute bits the painters read -------------------------
enum PainterSlot {
  SLOT_NORMAL = 0, SLOT_LINE_NUMBER = 1, SLOT_LINE_NUMBER_EDITED = 2, SLOT_MARKED_LINE = 10,
  SLOT_RETURN = 16, SLOT_SELECTION = 17, SLOT_TAB = 18, SLOT_SPACE = 19, SLOT_CARET_COLUMN = 27,
  SLOT_GUIDE = 28, SLOT_WRAP_LINE = 29, SLOT_IME_CARET_LINE = 32, SLOT_HORZ_GUIDE = 33, SLOT_FOUND = 34,
  SLOT_LAST_UPDATED = 35, SLOT_FOLD_MARGIN = 46, SLOT_FOLDED_LINE = 47, SLOT_MARKED_EDITED = 50, SLOT_FORM_LINE = 51,
};
// The colour index whose slot a slot is (ColorLookup maps 27 to 34 and 28 to 50).
enum PainterIndex { INDEX_FOUND = 27, INDEX_MARKED_EDITED = 28 };
enum : uint32_t {
  STYLE_BOLD = 1, STYLE_UNDERLINE = 2, STYLE_ITALIC = 4, STYLE_OUTLINE = 8, STYLE_SUPER_BOLD = 9, STYLE_SHADING = 10,
  STYLE_KEEP = 11,
};
// Run attributes beside those of the colour runs (highlight/ColorRuns.h): the colour
// argument is three packed colour indices (text, back, style; a marker slot on top).
constexpr uint32_t PAINT_PACKED_COLOR = 0x80000000u;
constexpr uint32_t PAINT_CLASS_MASK = 0x3F;
constexpr uint32_t PAINT_MARKED_LINE_COLOR = 0x0A0A0A;   // text, back and style of slot 10
constexpr uint32_t NO_COLOR = 0xFFFFFFFFu;               // "automatic": the colour chosen so far stays

// Underline styles of the caret line (the UnderLine value).
enum { CARET_LINE_TEXT = 0, CARET_LINE_UNDERLINE = 1, CARET_LINE_BACKGROUND = 2, CARET_LINE_OFF = 4 };

// --- glyphs and text -------------------------------------------------------------------------
// Copies strip columns glyphX.. (width x glyphHeight) to (x, y), clipped to the clip
// rectangle; in vertical writing turned. rop is the BitBlt operation.
void BlitMarkGlyph(ViewDrawState* view, int x, int y, int width, int glyphHeight, int glyphX, const RECT* clip,
                   DWORD rop);
// The glyph in the DC's text colour over what is there.
void BlitMarkGlyphTransparent(ViewDrawState* view, int x, int y, int width, int glyphHeight, int glyphX,
                              const RECT* clip);
// Bytes below 32 shown as letters ("0ABCDEFGH\tJK\fMNOPQRSTUVWXYZ\033\\]^_": TAB, FF and
// ESC keep their codes); escapes of U+0000 and U+0020 become '0', of U+0001-U+001F the
// letter 64 + code; other escapes are copied whole. out holds at least length bytes;
// returns the bytes written.
int SubstituteControlCodes(ViewDrawState* view, char* out, const char* text, int length);
// 0 unchanged, 1 clipped to text left / text right, 2 wholly outside.
int ClipRunToTextArea(const ViewDrawState* view, RECT* rect);

// --- colours ----------------------------------------------------------------------------------
// The colour of a mark (tab, space, newline) in a run: the mark's slot colour, adapted
// channel by channel to the run's text and background when the run is coloured
// (attribute bits 0x8013F); NO_COLOR (keep the text colour) on a screen of 14 bits or fewer.
uint32_t AdaptMarkColor(const ViewDrawState* view, uint32_t text, uint32_t back, uint32_t attributes);
int AdaptChannel(int normalBack, int glyph, int text, int back);
// The colours of a row outside the edited range of range editing.
void DimOutsideRange(const ViewDrawState* view, uint32_t* text, uint32_t* back);
// Whether the caret line gets a visible decoration at all.
int IsCaretLineDecorated(const ViewDrawState* view);
// The caret-line colour: slot 32's text while the input method is open (ImeColorCurLine),
// else the configured one.
uint32_t CaretLineColor(const ViewDrawState* view);
// 1 for a colour within a channel difference of 3 of another (the top six bits agree).
int ColorsAlike(uint32_t a, uint32_t b);

// --- fills ------------------------------------------------------------------------------------
// patterned 0: a solid frame (a 1-px rectangle is a line); else every second pixel, the
// phase from the rectangle's top (or phase >= 0).
void FillPatternRect(ViewDrawState* view, const RECT* rect, uint32_t color, int patterned, int phase);
// Background pixels (back) of the rectangle take newColor, all others keep theirs.
// dotted 1: every second pixel row; 2: every second column. 0 when back and text are too
// alike to tell apart (nothing done), else 1.
int RecolorBackground(ViewDrawState* view, const RECT* rect, uint32_t back, uint32_t text, uint32_t newColor,
                      int dotted);
// The same for lines: dotted 2 for a rectangle under 2 px high, text ~back when equal.
int RecolorBackgroundLine(ViewDrawState* view, const RECT* rect, uint32_t back, uint32_t text, uint32_t newColor,
                          int dotted);

// --- the row back buffer ---------------------------------------------------------------------
// The buffer fits the rectangle, its origin stands for the rectangle's corner and it is
// erased; 0 when it cannot be made.
int PrepareRowBuffer(ViewDrawState* view, const RECT* rect);
void SetupRowBuffer(ViewDrawState* view, const RECT* rect);

// --- guide lines ------------------------------------------------------------------------------
// The guide lines over x .. x + width of a screen row (y its top): overlay 0 recolours
// background pixels only, 1 paints over.
void DrawGuideLines(ViewDrawState* view, int x, int y, int width, uint32_t text, uint32_t back, int overlay,
                    int screenRow);
