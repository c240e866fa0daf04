// The one place where the editor puts characters on a device context: a run of UTF-16
// or internal text (code-page bytes with 4-byte escapes) with per-character advances,
// drawn at a point horizontally or in vertical writing, through GDI or the outside
// renderer. In vertical writing every character is set as it must stand: sideways in
// the vertical font, upright, two half-width characters side by side in one cell, as a
// kanji numeral, or in the symbol font.
//
// Callers (the row painter, the print page painter, the tree control) fill the
// process-wide request and call DrawTextRun; only the window's thread does.
#pragma once
#include <windows.h>
#include <stdint.h>

struct CTateconv;
struct TateConvTree;
struct TextRenderer;
struct ViewDrawState;

struct TEXTOUT_REQUEST {
  uint32_t wide;            // text is UTF-16; 0: internal byte text
  uint32_t printing;        // the view is being printed: drawn character by character
  HDC dc;
  const void* text;
  uint32_t count;           // UTF-16 units or bytes
  const int32_t* advances;  // per unit or byte; 0 for the second unit of a pair and the
                            // trail byte of a double-byte character; may be null
  uint32_t fineAdvances;    // advances are in 1/128 px
  uint16_t codePage;        // of the byte text
  uint32_t transparent;     // the background is painted already
  uint32_t vertical;        // vertical writing
  uint32_t upright;         // half-width characters stand upright
  uint32_t pairs;           // two half-width digits, or two of ! and ?, share a cell
  uint32_t symbols1;        // symbol set 1 takes the symbol font
  uint32_t symbols2;        // symbol set 2 and the box-drawing characters take it
  uint32_t combining;       // the run holds combining characters
  uint32_t kanjiDigits;     // upright digits are drawn as kanji numerals
  CTateconv* converter;     // the vertical-writing converter of the view
  TextRenderer* renderer;   // the outside renderer, or null
  ViewDrawState* view;      // whose fonts are in use (the upright, pair and symbol fonts)
  const HFONT* ownFonts;    // without a view: the half-size, upright and rotated fonts
};

extern TEXTOUT_REQUEST g_TextOutRequest;

// The view's part of the request: its converter, renderer and the vertical-writing
// switches of its configuration (upright from the line-number bit when forMargin).
void BindTextOutView(TEXTOUT_REQUEST* request, ViewDrawState* view, int forMargin);

// Draws the request's run at (x, y) view pixels with ETO_CLIPPED / ETO_OPAQUE options
// and an optional clip; subPixel (may be null) carries the 1/128 remainder of fine
// advances from call to call.
void DrawTextRun(TEXTOUT_REQUEST* request, int x, int y, UINT options, const RECT* clip, int* subPixel);
// The switches of vertical writing from the configuration's "Tategaki" bytes (null: all
// off): upright half-width characters (of the line numbers when forMargin), kanji digits,
// pairs in one cell, the two symbol sets.
void SetTextOutVerticalFlags(TEXTOUT_REQUEST* request, const uint8_t* tategaki, int forMargin);

// A tree control's text in vertical writing: the request's run (wide flag, DC, text,
// count, advances or null, code page and the vertical switches set by the caller) drawn
// turned at the logical point (x, y) about the converter's width, in the DC's font with
// the converter's three companions; no view or renderer takes part. A run with advances
// is cut to the converter's width table. The request's converter, view and fonts are
// left cleared.
BOOL TateExtTextOut(TEXTOUT_REQUEST* request, const TateConvTree* converter, int x, int y, UINT options);

// ExtTextOutA of the bytes with the given advances (one per byte; a double-byte
// character takes the sum of its two). The system reads the bytes in the code page of
// the DC's font, which is the view's; codePage names it for the renderer's byte entry.
BOOL TextOutBytes(HDC dc, int x, int y, UINT options, const RECT* clip, const char* bytes, int length,
                  const int* advances, UINT codePage);

// 1 when index starts a pair, 2 when it ends one, else 0. A pair is exactly two
// half-width digits, or exactly two of "!" and "?", with no character of the same kind
// right before or after.
int PairPositionWide(const WCHAR* text, int count, int index);
int PairPositionBytes(const char* text, int count, int index);
