/*
 * Turns a face, size and charset request into GDI fonts and derives from them the cell width, row
 * pitch, tab stops and code page that text layout reads. Settings become a FontRequest,
 * CreateMatchingFont finds an installed face and charset for it, and DeriveViewMetrics measures
 * the result on a device context. The CFontSet holds the shared state; its stock fallback font
 * stands in for a view font that could not be made and is not deleted. Old fonts are deselected
 * and deleted before new ones are stored, and the configuration is written back afterwards from
 * what was really created.
 */
#include "draw/FontSet.h"

#include <stdlib.h>
#include <string.h>

#include "config/FileTypeConfig.h"
#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/TextRenderer.h"
#include "draw/ViewDrawState.h"
#include "files/EncodingKinds.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/TextStore.h"
#include "platform/InternalText.h"
#include "platform/CheckedAlloc.h"
#include "platform/ShellServices.h"
#include "platform/EnvSwitchBits.h"
#include "platform/TextUtil.h"

// Face name GDI reports for the fallback font; CreateViewFonts refreshes it whenever it has a
// device context.
char g_szSystemFixedFace[FONT_FACE_BYTES];

namespace {

// Shift-JIS bytes of the faces named below (the source is not compiled as code page 932).
const char kMeiryoJa[] = "\x83\x81\x83\x43\x83\x8a\x83\x49";           // メイリオ
// ResolveFontCodePage matches this as a prefix, also behind a leading "F" or "NF", to set
// specialFace.
const char kMotoyaJa[] = "\x83\x82\x83\x67\x83\x84\x83\x56\x81\x5b";    // モトヤシー
// Sample full-width glyph: DeriveViewMetrics compares its width with the font's average to see
// whether that average describes a whole full-width cell.
const WCHAR kMountain = 0x5C71;

struct Fraction {
  int num, den;
};
// Spacing indexes 1-11; 0 adds nothing.
const Fraction kSpacing[FONT_SPACING_MAX + 1] = {{0, 1}, {1, 10}, {1, 8}, {1, 6}, {1, 4}, {1, 3},
                                                 {1, 2}, {1, 1},  {3, 2}, {2, 1}, {2, 3}, {3, 4}};

// Without settings every flag reads as clear, so callers need no null test of their own.
DWORD SpecialFlags(const CFontSet* fs) {
  return fs->settings ? static_cast<DWORD>(fs->settings->fields.env.SpecialFlags) : 0;
}

// Decides whose charset wins: when set, the one the created font really has; when clear, the one
// stored in the font set, even if the font was made in another.
bool KeepFontCharset(const CFontSet* fs) { return (SpecialFlags(fs) & SPECIAL_KEEP_FONT_CHARSET) != 0; }

bool IsDoubleByteCharset(int charset) {
  return charset == 128 || charset == 129 || charset == 130 || charset == 133 || charset == 134 || charset == 136;
}

// The sign of height goes through to GDI: positive asks for a cell height, negative for a
// character height without internal leading. Width 0 lets GDI choose the width. The caller owns
// the result, which is null when GDI fails.
HFONT MakeFont(const char* face, int height, int width, int escapement, int italic, int charset, int pitch) {
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  InternalToWideN(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

// Reads the face GDI actually selected, which may be a substitute for the requested one. The '@'
// of a vertical face is dropped, so the stored name can be used for horizontal and vertical fonts
// alike. The out buffer must hold FONT_FACE_BYTES.
void FaceOfDc(HDC dc, char* out) {
  WCHAR face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  char text[LF_FACESIZE * 4 + 4];
  int n = WideToInternalN(text, face, static_cast<int>(sizeof text) - 1);
  text[n] = 0;
  const char* start = text[0] == '@' ? text + 1 : text;
  CopyTextBounded(out, start, FONT_FACE_BYTES);
}

bool FaceIs(const char* face, const char* name) { return strcmp(face, name) == 0; }
bool FaceBegins(const char* face, const char* prefix) { return strncmp(face, prefix, strlen(prefix)) == 0; }

// The installed face the automatic choice prefers for a charset, or false.
bool FindPreferredFace(HDC dc, int charset, int proportionalAllowed, char* out) {
  // A private enumeration state keeps this search from disturbing the list the dialogs use; its
  // face block is released below, before returning.
  FontEnumState temp = {};
  temp.proportionalAllowed = proportionalAllowed;
  temp.charsetFilter = charset < 0 ? -1 : charset;
  temp.lastAdded = -1;
  EnumerateFaces(&temp, dc, charset);
  int best = FONT_PREFERENCE_NONE;
  out[0] = 0;
  // Entry 0 is the head of the linked list, so an empty list must start at -1; otherwise the loop
  // would read an entry that does not exist.
  for (int i = temp.faceCount ? 0 : -1; i >= 0; i = temp.faces[i].next) {
    int rank = PreferredFaceIndex(temp.faces[i].face, charset);
    // The strict comparison keeps the first listed face on equal ranks. A face outside the
    // preference table ranks 1000 and cannot beat the starting value, so a system with no
    // preferred face makes the function return false.
    if (rank < best) {
      best = rank;
      strcpy(out, temp.faces[i].face);
    }
  }
  FreeFaceList(&temp);
  return best < FONT_PREFERENCE_NONE;
}

// The charsets of a face: Shift-JIS first (unless that is the one asked), then the asked one.
void CollectCharsets(FontEnumState* temp, HDC dc, const char* face, int charset) {
  // The enumeration appends, so the count is reset here; that lets CreateMatchingFont reuse one
  // state for several attempts.
  temp->charsets.count = 0;
  if (charset != SHIFTJIS_CHARSET) EnumerateFaceCharsets(temp, dc, face, SHIFTJIS_CHARSET);
  EnumerateFaceCharsets(temp, dc, face, charset < 0 ? -1 : charset);
}

// A charset of 0 or more must match exactly, else the result is null. A negative one takes the
// best preference rank, the first entry on ties: from a list of 0 and 128 it picks 128. In that
// mode null means an empty list. The pointer refers into the list and goes stale when the list is
// collected again.
const FontCharsetEntry* ChooseCharset(const FontCharsetList& list, int charset) {
  const FontCharsetEntry* chosen = nullptr;
  for (int i = 0; i < list.count; ++i) {
    const FontCharsetEntry& e = list.entries[i];
    if (charset >= 0) {
      if (e.charset == charset) return &e;
    } else if (!chosen || PreferredCharsetIndex(e.charset) < PreferredCharsetIndex(chosen->charset)) {
      chosen = &e;
    }
  }
  return chosen;
}

// Uses the given device context, or borrows the window's when none is given. Just the borrowed one
// is released, on whatever path the scope is left.
struct DcHolder {
  HDC dc;
  HWND window;
  bool own;
  DcHolder(HDC given, HWND w) : dc(given), window(w), own(false) {
    if (!dc) {
      dc = GetDC(window);
      own = true;
    }
  }
  ~DcHolder() {
    if (own && dc) ReleaseDC(window, dc);
  }
};

// Whether the face is installed in the character set.
bool FaceHasCharset(CFontSet* fontSet, const char* face, int charset) {
  ViewDrawState* view = fontSet->view;
  DcHolder dc(view ? view->sessionDc : nullptr, fontSet->window);
  // With no device context the question cannot be answered; true lets ChangeFontForEncoding go on,
  // since false there means the face lacks the charset.
  if (!dc.dc) return true;
  FontEnumState temp = {};
  CollectCharsets(&temp, dc.dc, face, charset);
  return ChooseCharset(temp.charsets, charset) != nullptr;
}

}  // namespace

// Clears the structure without freeing anything, so it is for a set that owns no fonts yet. The
// view handles start as the stock fallback, while the full-width pair and the menu, tab and ruler
// fonts stay null, meaning absent.
int InitFontSet(CFontSet* fontSet, EditorInstance* owner, int kind, SettingsRecord* settings) {
  memset(fontSet, 0, sizeof *fontSet);
  fontSet->owner = owner;
  fontSet->kind = kind;
  fontSet->settings = settings;
  fontSet->enumeration.lastAdded = -1;
  fontSet->enumeration.selectedFace = -1;
  fontSet->enumeration.charsetFilter = -1;
  fontSet->fallbackFont = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  HFONT fb = fontSet->fallbackFont;
  fontSet->viewFont = fontSet->italicFont = fb;
  fontSet->halfFont = fontSet->uprightFont = fontSet->rotatedFont = fb;
  // An 8 by 16 cell stands until CreateViewFonts or AdoptFonts measures a real font, so layout has
  // non-zero sizes from the start.
  fontSet->charWidth = fontSet->charWidthUnspaced = fontSet->digitWidth = fontSet->spaceWidth = 8;
  fontSet->fallbackWidth = 8;
  fontSet->rowPitch = fontSet->rowHeight = fontSet->fontHeight = fontSet->fallbackHeight = 16;
  return 0;
}

// Each pass of the loop tries one face and charset. When the face lacks the charset, retry widens
// the search to any charset; if that fails too, a preferred installed face replaces the given one;
// after that the result is null. The fallback font is returned when no preferred face exists or
// GDI creates nothing, so callers compare with it before treating the handle as their own.
HFONT CreateMatchingFont(CFontSet* fontSet, HDC dc, const char* face, int height, int charset, int retry,
                         int* proportionalOut, int italic, int type) {
  // The value is read on entry as permission for proportional faces in the automatic search and
  // overwritten on success with the pitch found, so callers set it again before each call.
  int allowProportional = proportionalOut ? *proportionalOut : 1;
  char searchedFace[FONT_FACE_BYTES];
  bool searched = false;
  FontEnumState temp = {};
  for (;;) {
    if (!face || !*face) {
      if (!FindPreferredFace(dc, charset, allowProportional, searchedFace)) return fontSet->fallbackFont;
      face = searchedFace;
      searched = true;
    }
    char atFace[FONT_FACE_BYTES + 1];
    const char* use = face;
    bool atTried = false;
    // Windows offers glyphs turned for vertical writing under the face name with a leading '@'. If
    // that variant reports no charset, the plain face is used with the same escapement.
    if (type == FONT_VERTICAL) {
      atFace[0] = '@';
      CopyTextBounded(atFace + 1, face, FONT_FACE_BYTES - 1);
      CollectCharsets(&temp, dc, atFace, charset);
      if (temp.charsets.count > 0) {
        use = atFace;
        atTried = true;
      }
    }
    if (!atTried) CollectCharsets(&temp, dc, face, charset);
    const FontCharsetEntry* entry = ChooseCharset(temp.charsets, charset);
    if (!entry) {
      // Retry is cleared as it is used, so charset widening happens once and the loop ends. For a
      // face without charset 134 the next pass asks the same face for its best-ranked charset.
      if (retry) {
        charset = -1;
        retry = 0;
        continue;
      }
      // The automatic search runs at most once; a face it found that still yields no charset ends
      // in null.
      if (!searched) {
        face = nullptr;
        continue;
      }
      return nullptr;
    }
    // Snapping uses the chosen charset and comes before the halving below, so the half-size font
    // is derived from the height the normal font gets.
    int h = height;
    NearestFontSize(dc, use, entry->charset, &h);
    // GDI counts escapement in tenths of a degree counterclockwise: 2700 is 270 degrees, which
    // makes the line run downwards.
    int escapement = type == FONT_VERTICAL || type == FONT_ROTATED ? 2700 : 0;
    // The half-size font halves both dimensions: a snapped height of 24 asks for 12 by 12. Other
    // types pass width 0 and keep the face's own proportions.
    int fontHeight = type == FONT_HALF ? h / 2 : h;
    int width = type == FONT_HALF ? h / 2 : 0;
    int pitch = entry->pitchAndFamily;
    HFONT font = MakeFont(use, fontHeight, width, escapement, italic, entry->charset, pitch);
    // If the '@' face cannot be created, the plain one is tried with the same geometry before
    // falling back.
    if (!font && type != FONT_NORMAL && atTried) font = MakeFont(face, fontHeight, width, escapement, italic, entry->charset, pitch);
    if (!font) return fontSet->fallbackFont;
    // The low two bits of pitchAndFamily hold the pitch; the rest is the font family and must be
    // masked off.
    if (proportionalOut) *proportionalOut = (pitch & 3) == VARIABLE_PITCH ? 1 : 0;
    return font;
  }
}

// With apply 0 this just answers which charset and whether it is double-byte; with apply set it
// also rewrites the code page and face flags of the set and passes them on to the view. The set's
// charset field is left as it is.
int ResolveFontCodePage(CFontSet* fontSet, HFONT font, int apply, int* charsetOut) {
  LOGFONTW lf = {};
  GetObjectW(font, sizeof lf, &lf);
  int charset = lf.lfCharSet;
  if (apply) fontSet->charsetChanged = 0;
  // When the set's charset rules, a font created in another one is merely noted: for a requested
  // 128 and a font made in 0, charsetChanged becomes 1 and the code page still follows 128.
  if (!KeepFontCharset(fontSet)) {
    if (apply && charset != fontSet->charset) fontSet->charsetChanged = 1;
    charset = fontSet->charset;
  }
  int doubleByte = 0;
  UINT codePage = CharsetToCodePage(charset, &doubleByte);
  if (apply) {
    char face[FONT_FACE_BYTES];
    char text[LF_FACESIZE * 4 + 4];
    int n = WideToInternalN(text, lf.lfFaceName, static_cast<int>(sizeof text) - 1);
    text[n] = 0;
    CopyTextBounded(face, text, FONT_FACE_BYTES);
    fontSet->codePage = static_cast<uint16_t>(codePage);
    fontSet->shiftJis = charset == SHIFTJIS_CHARSET;
    fontSet->ansi = charset == ANSI_CHARSET;
    fontSet->doubleByte = IsDoubleByteCharset(charset);
    // Two zero bytes mean that the charset has no two-byte space; they stay when the conversion
    // below does not give exactly two bytes.
    fontSet->fullWidthSpace[0] = fontSet->fullWidthSpace[1] = 0;
    if (fontSet->shiftJis) {
      // 0x81 0x40 is the ideographic space in Shift-JIS, so no conversion is needed here.
      fontSet->fullWidthSpace[0] = 0x81;
      fontSet->fullWidthSpace[1] = 0x40;
    } else if (fontSet->doubleByte && codePage) {
      // U+3000 is converted through the code page and accepted only as two bytes without a
      // substitute character; code page 936, for example, gives 0xA1 0xA1.
      WCHAR space = 0x3000;
      char bytes[4];
      BOOL lost = FALSE;
      if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &space, 1, bytes, 4, nullptr, &lost) == 2 && !lost) {
        fontSet->fullWidthSpace[0] = static_cast<uint8_t>(bytes[0]);
        fontSet->fullWidthSpace[1] = static_cast<uint8_t>(bytes[1]);
      }
    }
    // LOGFONT keeps the '@' of a vertical font. Only the Meiryo test looks past it; the other
    // comparisons see the name as it is.
    const char* plain = face[0] == '@' ? face + 1 : face;
    fontSet->specialFace = (SpecialFlags(fontSet) & SPECIAL_SPECIAL_FACE) || FaceIs(face, "Terminal") ||
                           (face[0] == 'F' && FaceBegins(face + 1, kMotoyaJa)) || FaceBegins(face, kMotoyaJa) ||
                           (face[0] == 'N' && face[1] == 'F' && FaceBegins(face + 2, kMotoyaJa));
    fontSet->fullWidthAverage = FaceIs(plain, kMeiryoJa) || FaceIs(plain, "Meiryo");
    fontSet->faceMPlus = face[0] == 'M' && face[1] == '+';
    fontSet->faceTahoma = FaceIs(face, "Tahoma");
    // The text layout holds copies of the charset and code page, so they are pushed again after
    // every applied change, before the lead-byte table is rebuilt.
    if (ViewDrawState* view = fontSet->view) {
      if (view->text) {
        FontSetTextLayout(fontSet, &view->text->layout, nullptr);
        InitLeadByteTable(view->text);
      }
      UpdateDrawFlags(view);
    }
  }
  if (charsetOut) *charsetOut = charset;
  return IsDoubleByteCharset(charset) ? 1 : 0;
}

// Takes the first charset the enumeration lists for the face; 0 means that none was listed.
UINT FaceCodePage(const char* face) {
  FontEnumState temp = {};
  EnumerateFaceCharsets(&temp, nullptr, face, -1);
  if (temp.charsets.count == 0) return 0;
  int doubleByte = 0;
  return CharsetToCodePage(temp.charsets.entries[0].charset, &doubleByte);
}

// Returns 0 for a missing device context or a failed call, so callers test for a positive width
// before using it. The width is that of the font currently selected.
int CharWidthA(HDC dc, unsigned char character) {
  INT width = 0;
  if (!dc || !GetCharWidthA(dc, character, character, &width)) return 0;
  return width;
}

// Callers may ignore the result: on failure the metrics still describe an 8 by 16 cell with zero
// leading, so later sums and divisions have usable values.
BOOL GetTextMetricsSafe(HDC dc, TEXTMETRICA* metrics) {
  memset(metrics, 0, sizeof *metrics);
  if (dc && GetTextMetricsA(dc, metrics)) return TRUE;
  metrics->tmHeight = 16;
  metrics->tmAveCharWidth = 8;
  metrics->tmMaxCharWidth = 8;
  return FALSE;
}

// Tells the main view whether rows touch each other; sets of another kind or without a view are
// skipped.
static void NotePitch(CFontSet* fontSet) {
  if (fontSet->kind == 0 && fontSet->view) fontSet->view->pitchIsHeight = fontSet->rowHeight == fontSet->rowPitch;
}

static void SpaceLines(CFontSet* fontSet, int index);

// SpaceLines leaves early for index 0, so the pitch flag is updated here, after it, where both
// outcomes pass.
void ApplyLineSpacing(CFontSet* fontSet, int index) {
  SpaceLines(fontSet, index);
  NotePitch(fontSet);
}

// Starts from fontHeight each time, so repeated calls do not add up.
static void SpaceLines(CFontSet* fontSet, int index) {
  int h = fontSet->fontHeight;
  fontSet->rowPitch = fontSet->rowHeight = h;
  if (index <= 0) return;
  if (index > FONT_SPACING_MAX) index = FONT_SPACING_MAX;
  // Integer division rounds down: height 16 with index 5 gives 16 + 16 / 3 = 21. The table does
  // not rise steadily: index 7 doubles the height, while 10 and 11 add two thirds and three
  // quarters. Larger indexes are cut to the last entry.
  fontSet->rowPitch = h + h * kSpacing[index].num / kSpacing[index].den;
  if (fontSet->specialFace && fontSet->rowPitch > h) {
    // For special faces the row grows one pixel beyond the font; the test above guarantees that
    // the pitch has room for it.
    fontSet->rowHeight = h + 1;
    if (fontSet->view) UpdateDrawFlags(fontSet->view);
  }
}

// Unlike line spacing this widens the current value, so it must run once on a freshly measured
// charWidth. Width 8 with index 6 becomes 12; with index 1 it stays 8, since 8 / 10 is 0.
void ApplyCharSpacing(CFontSet* fontSet, int index) {
  if (index <= 0) return;
  if (index > FONT_SPACING_MAX) index = FONT_SPACING_MAX;
  fontSet->charWidth += fontSet->charWidth * kSpacing[index].num / kSpacing[index].den;
}

// The view font must be selected in dc, as the digit slots take the measured width of '8'. Without
// a usable measurement they take charWidth, which already includes character spacing.
void ResetColumnWidths(CFontSet* fontSet, HDC dc) {
  for (int i = 0; i < FONT_COLUMN_STOPS; ++i) fontSet->columnWidths[i] = fontSet->charWidth;
  int eight = CharWidthA(dc, '8');
  if (eight <= 0) eight = fontSet->charWidth;
  for (int& slot : fontSet->digitSlots) slot = eight;
}

// Entry i is the x position where column i ends, in pixels from the line start. It depends on the
// spaced charWidth, so it must be rebuilt whenever that changes.
void BuildColumnXTable(CFontSet* fontSet, int tabWidth) {
  int mode = fontSet->settings ? fontSet->settings->fields.config.TabMode : 0;
  int cw = fontSet->charWidth;
  if (mode == 2 && fontSet->settings) {
    const uint16_t* stops = fontSet->settings->fields.config.more.TabStops;
    int width = 8, x = 0;
    for (int i = 0; i < FONT_COLUMN_STOPS; ++i) {
      // A zero stop repeats the previous width, and 8 applies before the first non-zero one. Stops
      // 4, 0, 10 with charWidth 8 give x positions 32, 64 and 144.
      if (stops[i]) width = stops[i];
      x += width * cw;
      fontSet->columnX[i] = x;
    }
    return;
  }
  // Mode 1 fixes the step at 4 characters; otherwise the given tab width counts. Width 8 and
  // charWidth 8 give 64, 128, 192.
  int step = mode == 1 ? 4 : tabWidth;
  for (int i = 0; i < FONT_COLUMN_STOPS; ++i) fontSet->columnX[i] = (i + 1) * step * cw;
}

void ClearCellWidths(FontCellState* cells) {
  cells->count = 0;
  cells->layoutWidth = 0;
  memset(cells->widths, 0, sizeof cells->widths);
}

// Returns 1 when the layout width changed and the caller has something to update. Trailing empty
// cells are skipped, then the width is rounded up to the next column stop.
int UpdateCellLayoutWidth(CFontSet* fontSet) {
  FontCellState& cells = fontSet->cells;
  if (cells.count >= FONT_CELL_SLOTS) return 0;
  int k = cells.count;
  while (k > 0 && cells.widths[k] == 0) --k;
  // With stops 64, 128, 192 and a last cell 1 of width 30, the total is 128 + 30 = 158 and becomes
  // 192; a cell of width 80 reaches 208 and stays there.
  int total = fontSet->columnX[k] + cells.widths[k];
  if (k + 1 < FONT_COLUMN_STOPS && fontSet->columnX[k + 1] > total) total = fontSet->columnX[k + 1];
  if (total == cells.layoutWidth) return 0;
  cells.layoutWidth = total;
  return 1;
}

namespace {

// What the metrics of a view font are derived with besides the font itself.
struct MetricInputs {
  // The two spacings are indexes into kSpacing, not pixels; tabWidth counts characters.
  int lineSpacing, charSpacing, tabWidth, proportionalForced;
};

// Steps shared by a font set that made its view font and one that took fonts over: code
// page and charset flags, metrics on the DC, widths, spacing and column stops.
void DeriveViewMetrics(CFontSet* fontSet, HDC dc, const MetricInputs& in) {
  HFONT fallback = fontSet->fallbackFont;
  // Every width below is measured through dc, so the view font has to be selected before anything
  // else.
  if (dc) SelectObject(dc, fontSet->viewFont);
  LOGFONTW viewLog = {};
  GetObjectW(fontSet->viewFont, sizeof viewLog, &viewLog);
  // Must precede the measuring: it sets fullWidthAverage, tested below, and specialFace, which
  // line spacing reads.
  ResolveFontCodePage(fontSet, fontSet->viewFont, 1, nullptr);

  TEXTMETRICA tm;
  GetTextMetricsSafe(dc, &tm);
  fontSet->fontHeight = fontSet->rowPitch = fontSet->rowHeight = tm.tmHeight;
  fontSet->ascentHeight = tm.tmHeight - tm.tmInternalLeading;
  const bool renderer = fontSet->view && fontSet->view->renderer;
  // Height 20 with internal leading 4 gives -16, GDI's form for a character height. With a
  // renderer the value set by the caller is kept instead, as in AdoptFonts.
  if (!renderer) fontSet->logicalHeight = tm.tmInternalLeading - tm.tmHeight;
  // Points are derived from the height only when none were given. Half the dpi is added for
  // rounding: height -16 at 96 dpi gives (48 + 1152) / 96 = 12.
  if (fontSet->pointSize == 0) {
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dpi <= 0) dpi = 96;
    fontSet->pointSize = (dpi / 2 + abs(fontSet->logicalHeight) * 72) / dpi;
  }

  fontSet->charWidth = fontSet->digitWidth = tm.tmAveCharWidth;
  SIZE mountain = {};
  if (dc) GetTextExtentPoint32W(dc, &kMountain, 1, &mountain);
  // In some faces the average is as wide as a full-width character, which would double the column
  // grid. There the widths of 'x' and '0' replace it, each only if it could be measured.
  if (fontSet->fullWidthAverage || (mountain.cx > 0 && tm.tmAveCharWidth >= mountain.cx)) {
    int x = CharWidthA(dc, 'x'), zero = CharWidthA(dc, '0');
    if (x > 0) fontSet->charWidth = x;
    if (zero > 0) fontSet->digitWidth = zero;
  }
  fontSet->vector = (tm.tmPitchAndFamily & TMPF_VECTOR) ? 2 : 0;
  fontSet->spaceWidth = dc ? CharWidthA(dc, ' ') : 8;
  // A width of zero would make spaces vanish from the layout, so 'x' and then 10 stand in for it.
  if (fontSet->spaceWidth == 0) {
    int x = CharWidthA(dc, 'x');
    fontSet->spaceWidth = x ? x : 10;
  }

  // The pitch reported by the font is not trusted alone: different widths of 'i' and 'W', or a
  // forced setting, also make the set proportional.
  fontSet->proportional = fontSet->proportionalEnumerated;
  if (!fontSet->proportional && dc && CharWidthA(dc, 'i') != CharWidthA(dc, 'W')) fontSet->proportional = 1;
  if (in.proportionalForced) fontSet->proportional = 1;
  fontSet->wideGlyphs = 0;
  static const int kWideGlyphCharsets[] = {0, 161, 162, 163, 177, 178, 186, 204, 238};
  // For a fixed-pitch font in one of these charsets, byte 0x89 is the probe. If it is wider than
  // the average, characters do not all fit one cell, and the set is treated as proportional.
  if ((viewLog.lfPitchAndFamily & 3) == FIXED_PITCH && dc) {
    for (int cs : kWideGlyphCharsets) {
      if (viewLog.lfCharSet != cs) continue;
      if (CharWidthA(dc, 0x89) > tm.tmAveCharWidth) fontSet->wideGlyphs = 1;
      break;
    }
  }
  if (fontSet->wideGlyphs) fontSet->proportional = 1;

  InitWidthCache(fontSet);
  // Saved before character spacing widens charWidth; the column widths and stops below need the
  // widened value, so this order matters.
  fontSet->charWidthUnspaced = fontSet->charWidth;
  ApplyLineSpacing(fontSet, in.lineSpacing);
  ApplyCharSpacing(fontSet, in.charSpacing);
  ResetColumnWidths(fontSet, dc);
  BuildColumnXTable(fontSet, in.tabWidth > 0 ? in.tabWidth : 8);
  if (ViewDrawState* view = fontSet->view)
    if (view->host->setImeCompositionFont) view->host->setImeCompositionFont(view->host);
  // Leaves the stock font selected, since GDI does not delete a font that is still selected into a
  // device context.
  if (dc) SelectObject(dc, fallback);
}

MetricInputs InputsOf(const FontRequest* r) {
  return {r->lineSpacing, r->charSpacing, r->tabWidth, r->proportionalForced};
}

// The full-width pair of a "%d,%s" font setting over a view font of tmHeight height.
void MakeFullWidthPair(CFontSet* fontSet, HDC dc, const char* spec, int tmHeight, int charset, HFONT* normal,
                       HFONT* italic) {
  *normal = *italic = nullptr;
  // No setting leaves both handles null, which stands for having no separate full-width font.
  if (!spec || !*spec) return;
  char face[FONT_FACE_BYTES];
  int offset = 0;
  ParseFontSpec(spec, face, &offset);
  // The offset is added to the measured cell height: 16 with offset 2 asks for 18, while offset
  // -12 leaves 4 and makes no pair.
  if (!face[0] || offset + tmHeight <= 4) return;
  int none = 1;
  *normal = CreateMatchingFont(fontSet, dc, face, offset + tmHeight, charset, 1, &none, 0, FONT_NORMAL);
  none = 1;
  if (italic) *italic = CreateMatchingFont(fontSet, dc, face, offset + tmHeight, charset, 1, &none, 1, FONT_NORMAL);
}

// The half-size, upright and rotated fonts of a face, each retried without a face.
void MakeVerticalFonts(CFontSet* fontSet, HDC dc, const char* face, int height, int charset, int proportional,
                       HFONT out[3]) {
  // FONT_HALF + i relies on the half, upright and rotated types having consecutive values in the
  // order of out. An entry may still be null or the fallback font, so callers handle both.
  for (int i = 0; i < 3; ++i) {
    int p = proportional;
    HFONT f = CreateMatchingFont(fontSet, dc, face, height, charset, 1, &p, 0, FONT_HALF + i);
    if (!f) f = CreateMatchingFont(fontSet, dc, nullptr, height, charset, 1, &p, 0, FONT_HALF + i);
    out[i] = f;
  }
}

// The default of 96 also keeps the result positive, so it can be used as a divisor.
int ScreenDpiOf(HDC dc) {
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

// The measuring context, the remembered measureFont and the renderer must agree on one font.
// Called after new fonts are stored, because DeleteViewFonts had put the fallback in their place.
void SelectIntoMeasuring(CFontSet* fontSet) {
  ViewDrawState* view = fontSet->view;
  if (!view) return;
  if (view->measureDc) SelectObject(view->measureDc, fontSet->viewFont);
  view->measureFont = fontSet->viewFont;
  RendererSelectFont(view, fontSet->viewFont);
}

}  // namespace

// Stores new handles over the old ones without deleting them, so DeleteViewFonts comes first when
// the set already has fonts. Returns 1 when the view font is its own and 0 when the fallback
// serves. The request's proportionalAllowed is overwritten with the pitch found.
int CreateViewFonts(CFontSet* fontSet, FontRequest* request) {
  DcHolder holder(request->dc, fontSet->window);
  HDC dc = holder.dc;
  fontSet->logicalHeight = request->logicalHeight;
  fontSet->pointSize = request->pointSize;
  fontSet->pointTenths = request->tenths;

  // The fallback font first: its face and metrics stand for everything that fails.
  HFONT fallback = fontSet->fallbackFont;
  fontSet->fallbackWidth = 8;
  fontSet->fallbackHeight = 16;
  int fallbackCharset = SHIFTJIS_CHARSET;
  if (dc) {
    SelectObject(dc, fallback);
    TEXTMETRICA tm;
    if (GetTextMetricsSafe(dc, &tm) && tm.tmHeight) {
      fontSet->fallbackWidth = tm.tmAveCharWidth;
      fontSet->fallbackHeight = tm.tmHeight;
    }
    fallbackCharset = GetTextCharset(dc);
    FaceOfDc(dc, fontSet->faceName);
    strcpy(g_szSystemFixedFace, fontSet->faceName);
  }
  // A negative request charset means none was given and becomes Shift-JIS here, while
  // CreateMatchingFont below still receives the negative value and chooses freely.
  fontSet->charset = KeepFontCharset(fontSet) ? fallbackCharset : (request->charset < 0 ? SHIFTJIS_CHARSET : request->charset);
  if (fontSet->logicalHeight == 0) fontSet->logicalHeight = fontSet->fallbackHeight;
  fontSet->viewFont = fontSet->italicFont = fallback;
  fontSet->proportionalEnumerated = 0;

  // The fallback font stands for the request only when it is of the face and set asked
  // for and no height is asked (a face of the fallback's name at another size is a font of
  // its own).
  int created = 0;
  if (strcmp(request->faceName, fontSet->faceName) != 0 || (request->charset >= 0 && request->charset != fontSet->charset) ||
      request->type == FONT_VERTICAL || request->logicalHeight != 0) {
    int proportional = request->proportionalAllowed;
    HFONT font = CreateMatchingFont(fontSet, dc, request->faceName, fontSet->logicalHeight, request->charset,
                                    request->retry, &proportional, 0, request->type);
    if (!font && request->type == FONT_VERTICAL) {
      proportional = request->proportionalAllowed;
      font = CreateMatchingFont(fontSet, dc, nullptr, fontSet->logicalHeight, request->charset, request->retry,
                                &proportional, 0, request->type);
    }
    // The fallback may come back as an answer; it counts as nothing created, and the derived
    // italic and proportional state stay at their defaults.
    if (font && font != fallback) {
      fontSet->viewFont = font;
      fontSet->proportionalEnumerated = proportional;
      request->proportionalAllowed = proportional;
      created = 1;
    }
  }
  // The face name is read back from the device context, so a substituted face is what later
  // reaches the configuration.
  if (dc) {
    SelectObject(dc, fontSet->viewFont);
    FaceOfDc(dc, fontSet->faceName);
  }

  LOGFONTW viewLog = {};
  GetObjectW(fontSet->viewFont, sizeof viewLog, &viewLog);
  // The italic copies the created font's description, so size, charset and pitch match it. The
  // stock font gets no italic version.
  if (fontSet->viewFont != fallback) {
    LOGFONTW italic = viewLog;
    italic.lfItalic = 1;
    HFONT f = CreateFontIndirectW(&italic);
    fontSet->italicFont = f ? f : fallback;
  }

  TEXTMETRICA tm;
  GetTextMetricsSafe(dc, &tm);
  MakeFullWidthPair(fontSet, dc, request->fullWidthFont, tm.tmHeight, viewLog.lfCharSet, &fontSet->wideFont,
                    &fontSet->wideItalicFont);

  HFONT* vertical[3] = {&fontSet->halfFont, &fontSet->uprightFont, &fontSet->rotatedFont};
  HFONT made[3] = {};
  if (request->type == FONT_VERTICAL)
    MakeVerticalFonts(fontSet, dc, fontSet->faceName, fontSet->logicalHeight, request->charset,
                      request->proportionalAllowed, made);
  // These three are filled with the fallback rather than null, also for horizontal requests, so
  // drawing can select them without a test.
  for (int i = 0; i < 3; ++i) *vertical[i] = made[i] ? made[i] : fallback;

  DeriveViewMetrics(fontSet, dc, InputsOf(request));
  return created;
}

// Without settings the request is still usable: any charset, proportional faces allowed, tab width
// 8 and an empty face name.
void FontRequestFromConfig(const CFontSet* fontSet, HDC dc, FontRequest* request) {
  memset(request, 0, sizeof *request);
  request->dc = dc;
  request->charset = -1;
  request->proportionalAllowed = 1;
  request->tabWidth = 8;
  if (!fontSet->settings) return;
  const ConfigFields& c = fontSet->settings->fields.config;
  CopyTextBounded(request->faceName, c.FontFace, FONT_FACE_BYTES);
  // -1: not given; -100 and below: a charset chosen for a Unicode document.
  request->charset = c.more.FontCharset <= -100 ? UnmarkCharset(c.more.FontCharset) : c.more.FontCharset;
  request->logicalHeight = c.more.FontHeight;
  request->pointSize = c.more.FontPoint;
  request->tenths = c.more.FontDecimal;
  request->tabWidth = c.TabWidth > 0 ? c.TabWidth : 8;
  request->lineSpacing = c.more.LF;
  request->charSpacing = c.more.CharSpace;
  request->type = c.Tategaki[0] ? FONT_VERTICAL : FONT_NORMAL;
  request->proportionalForced = c.TabMode != 0;
  // Points into the settings rather than copying, so the request must not outlive them.
  request->fullWidthFont =
      c.more.ExConfig2[EXCONFIG2_FULL_WIDTH_FONT] && c.more.NasciiFont[0] ? c.more.NasciiFont : nullptr;
  // A face without a font in the document's set (the set follows the document) is made in
  // a set it has, as the switch to the document's encoding makes it.
  request->retry = KeepFontCharset(fontSet) ? 0 : 1;
}

// Writes back what was created, not what was asked, so it belongs after CreateViewFonts. Under a
// Unicode encoding the charset is stored marked; FontRequestFromConfig removes the mark when
// reading it.
void StoreFontInConfig(CFontSet* fontSet, int encodingKind) {
  if (fontSet->settings) {
    ConfigFields& c = fontSet->settings->fields.config;
    CopyTextBounded(c.FontFace, fontSet->faceName, sizeof c.FontFace);
    c.more.FontFromFont2 = fontSet->charsetChanged;
    c.more.FontCharset = IsUnicodeEncodingKind(encodingKind) ? MarkCharset(fontSet->charset) : fontSet->charset;
    c.more.FontHeight = fontSet->logicalHeight;
    c.more.FontPoint = fontSet->pointSize;
    c.more.FontDecimal = fontSet->pointTenths;
  }
  if (fontSet->view) BindDrawView(fontSet->view);
}

// The fonts must leave the device contexts before DeleteObject. Pass each context that may still
// hold one; null is accepted for either.
void DeleteViewFonts(CFontSet* fontSet, HDC dc1, HDC dc2) {
  HFONT fallback = fontSet->fallbackFont;
  if (dc1) SelectObject(dc1, fallback);
  if (dc2) SelectObject(dc2, fallback);
  ViewDrawState* view = fontSet->view;
  if (view && (!view->measureDc || dc1 == view->measureDc || dc2 == view->measureDc)) view->measureFont = fallback;
  HFONT* owned[] = {&fontSet->viewFont, &fontSet->italicFont, &fontSet->wideFont, &fontSet->wideItalicFont,
                    &fontSet->halfFont, &fontSet->uprightFont, &fontSet->rotatedFont};
  // The order of the array matters: only its first four fonts are reported to the renderer, and
  // that happens while the handle still exists.
  for (int i = 0; i < 7; ++i) {
    HFONT* f = owned[i];
    if (*f && *f != fallback) {
      if (view && i < 4) RendererForgetFont(view, *f);
      DeleteObject(*f);
    }
    *f = fallback;
  }
  // The loop set these to the fallback, but for the full-width pair null is the value for absent.
  fontSet->wideFont = fontSet->wideItalicFont = nullptr;
  // Cached widths belong to the fonts just deleted and would be wrong for the next ones.
  FreeWidthCaches(fontSet);
}

// Full teardown: beyond the view fonts it frees the interface fonts and the face list, which
// RecreateViewFonts keeps in part.
void ReleaseViewFonts(CFontSet* fontSet, HDC dc1, HDC dc2) {
  DeleteViewFonts(fontSet, dc1, dc2);
  HFONT* owned[] = {&fontSet->menuFont, &fontSet->tabFont, &fontSet->rulerFont};
  for (HFONT* f : owned) {
    if (*f && *f != fontSet->fallbackFont) DeleteObject(*f);
    *f = nullptr;
  }
  FreeFaceList(&fontSet->enumeration);
}

HFONT CreateMenuFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  // Clearing the error first lets a failure that sets no code be told apart. That case gets a 12
  // pixel default font; a reported error gives null, and EnsureUiFonts then measures the fallback.
  SetLastError(0);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfMenuFont);
  if (GetLastError() != 0) return nullptr;
  LOGFONTW lf = {};
  lf.lfHeight = -12;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(lf.lfFaceName, L"MS UI Gothic");
  return CreateFontIndirectW(&lf);
}

// Creates only the fonts that are missing, so a changed setting takes effect after the old handle
// is deleted and nulled. The menu measurements are renewed on every call.
void EnsureUiFonts(CFontSet* fontSet) {
  if (!fontSet->menuFont) fontSet->menuFont = CreateMenuFont();
  if (fontSet->settings && !fontSet->tabFont) {
    const EnvFields& e = fontSet->settings->fields.env;
    if (e.TabEditFontFace[0]) {
      int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
      // The size is in tenths of a point and 36 rounds the division by 72: 105 at 96 dpi gives
      // (1008 + 36) / 72 = 14 pixels.
      fontSet->tabFont = MakeFont(e.TabEditFontFace, (e.TabEditFontSize * dpi / 10 + 36) / 72, 0, 0, 0,
                                  DEFAULT_CHARSET, DEFAULT_PITCH);
    }
  }
  HDC dc = GetWindowDC(fontSet->window);
  HFONT font = fontSet->menuFont ? fontSet->menuFont : fontSet->fallbackFont;
  HGDIOBJ old = dc ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA tm;
  GetTextMetricsSafe(dc, &tm);
  fontSet->menuHeight = tm.tmHeight;
  if (fontSet->menuFont && dc) {
    fontSet->menuDigitWidth = CharWidthA(dc, '8');
    fontSet->menuSpacWidth = CharWidthA(dc, 's') + CharWidthA(dc, 'p') + CharWidthA(dc, 'a') + CharWidthA(dc, 'C');
    fontSet->menuXWidth = CharWidthA(dc, 'X');
    fontSet->menuYWidth = CharWidthA(dc, 'Y');
  } else {
    int w = fontSet->fallbackWidth;
    fontSet->menuDigitWidth = fontSet->menuXWidth = fontSet->menuYWidth = w;
    fontSet->menuSpacWidth = 4 * w;
  }
  for (int& slot : fontSet->menuDigitSlots) slot = fontSet->menuDigitWidth;
  if (dc) {
    // The previous font goes back before the context is released, so the menu font is free to be
    // deleted later.
    SelectObject(dc, old);
    ReleaseDC(fontSet->window, dc);
  }
}

// Applies changed settings to an open view. The session context is read again after ViewBeginDraw,
// and the configuration is stored before the interface fonts are made.
void RecreateViewFonts(CFontSet* fontSet, int encodingKind) {
  ViewDrawState* view = fontSet->view;
  DeleteViewFonts(fontSet, view ? view->sessionDc : nullptr, view ? view->measureDc : nullptr);
  // The ruler font is not in this list and survives; ReleaseViewFonts deletes it.
  HFONT* ui[] = {&fontSet->menuFont, &fontSet->tabFont};
  for (HFONT* f : ui) {
    if (*f && *f != fontSet->fallbackFont) DeleteObject(*f);
    *f = nullptr;
  }
  if (view) ViewBeginDraw(view);
  FontRequest request;
  FontRequestFromConfig(fontSet, view ? view->sessionDc : nullptr, &request);
  CreateViewFonts(fontSet, &request);
  if (view) {
    SelectIntoMeasuring(fontSet);
    ViewEndDraw(view);
  }
  StoreFontInConfig(fontSet, encodingKind);
  EnsureUiFonts(fontSet);
  if (view && fontSet->settings && fontSet->settings->fields.config.AutoAdjustOrikaeshi == 1 && view->host->relayoutForWrap)
    view->host->relayoutForWrap(view->host);
}

// Adjusts the configuration alone and creates no font; 1 means it changed. A charset of -1 is left
// untouched, since no set was chosen. If no face is kept for the wanted charset, the current face
// stays and just the charset changes.
int SyncFontCharsetToEncoding(ConfigFields* config, int encodingKind) {
  if (!config || IsUnicodeEncodingKind(encodingKind)) return 0;
  const int kind = encodingKind & ENCODE_KIND_MASK;
  const int wanted = kind == 0 ? SHIFTJIS_CHARSET : EncodingKindToCharset(kind);
  auto& m = config->more;
  // "Other" stands for DEFAULT_CHARSET: no set of its own to switch to.
  if (wanted < 0 || wanted == DEFAULT_CHARSET || m.FontCharset == -1 || m.FontCharset == wanted) return 0;
  const char* face = config->FontInternational[CharsetTableIndex(wanted)];
  if (face[0]) CopyTextBounded(config->FontFace, face, sizeof config->FontFace);
  m.FontCharset = wanted;
  m.FontFromFont2 = 0;
  config->FontFaceCharset = wanted;
  return 1;
}

// Returns 0 when the fonts stay and 1 when they were rebuilt. Unicode encodings use charset -1 and
// slot 0 of the per-charset faces, so there the face may change but no charset is demanded.
int ChangeFontForEncoding(CFontSet* fontSet, int encodingKind, int keepColumns) {
  SettingsRecord* settings = fontSet->settings;
  if (!settings) return 0;
  ConfigFields& c = settings->fields.config;
  const bool unicode = IsUnicodeEncodingKind(encodingKind) != 0;
  int charset = -1;
  int slot = 0;
  if (!unicode) {
    int kind = encodingKind & ENCODE_KIND_MASK;
    charset = kind == 0 ? SHIFTJIS_CHARSET : EncodingKindToCharset(kind);
    if (charset < 0) charset = SHIFTJIS_CHARSET;
    slot = CharsetTableIndex(charset);
  }
  const char* slotFace = c.FontInternational[slot];
  // Where the document's character set has no font of the face kept for it, nor of the
  // configuration's own face (a system without fonts of that script), a switch would only
  // undo the face the user chose: the face and its set stay, as the configuration
  // dialog's OK leaves them.
  if (!unicode) {
    // An empty string from here on means that no kept face is usable, and the configuration's own
    // face is considered instead.
    if (slotFace[0] && !FaceHasCharset(fontSet, slotFace, charset)) slotFace = "";
    if (!slotFace[0] && c.FontFace[0] && !FaceHasCharset(fontSet, c.FontFace, charset)) return 0;
  }
  const bool faceKept = !slotFace[0] || strcmp(slotFace, fontSet->faceName) == 0;
  // Nothing to rebuild, but the stored charset is still refreshed, because its marked or plain
  // form depends on the encoding.
  if ((unicode || charset == fontSet->charset) && faceKept) {
    c.more.FontCharset = unicode ? MarkCharset(fontSet->charset) : fontSet->charset;
    return 0;
  }

  const int previousCharset = fontSet->charset;
  int32_t* savedStops = nullptr;
  // CreateViewFonts rebuilds the column stops from the new character width, so the old ones are
  // copied first. If the allocation fails, the new stops simply remain.
  if (keepColumns) {
    savedStops = static_cast<int32_t*>(TW_ALLOC(LMEM_FIXED, sizeof fontSet->columnX));
    if (savedStops) memcpy(savedStops, fontSet->columnX, sizeof fontSet->columnX);
  }
  ViewDrawState* view = fontSet->view;
  DeleteViewFonts(fontSet, view ? view->sessionDc : nullptr, view ? view->measureDc : nullptr);
  if (view) ViewBeginDraw(view);
  FontRequest request;
  FontRequestFromConfig(fontSet, view ? view->sessionDc : nullptr, &request);
  CopyTextBounded(request.faceName, slotFace[0] ? slotFace : c.FontFace, FONT_FACE_BYTES);
  request.charset = charset;
  // A size known in points is converted again for the current device; the minus sign asks GDI for
  // a character height.
  if (request.pointSize > 0 || request.tenths > 0) {
    HDC screen = request.dc ? nullptr : GetDC(nullptr);
    int dpi = ScreenDpiOf(request.dc ? request.dc : screen);
    if (screen) ReleaseDC(nullptr, screen);
    request.logicalHeight = -FontHeightFromPoints(dpi, request.pointSize, request.tenths);
  }
  request.retry = KeepFontCharset(fontSet) ? 0 : 1;
  int created = CreateViewFonts(fontSet, &request);
  // The charset is stored even if only the fallback was available; face and size are written back
  // only for a created font.
  c.more.FontCharset = unicode ? MarkCharset(fontSet->charset) : fontSet->charset;
  if (created) {
    StoreFontInConfig(fontSet, encodingKind);
    EnsureUiFonts(fontSet);
  }
  if (view) {
    ViewEndDraw(view);
    SelectIntoMeasuring(fontSet);
    RecreateTextRenderer(view);
  }

  const bool charsetChanged = fontSet->charset != previousCharset;
  if (view && view->host->fontsChanged) view->host->fontsChanged(view->host, fontSet->codePage, charsetChanged);
  if (savedStops) {
    // Restored after the fontsChanged callback, so the callback sees the stops of the new font.
    memcpy(fontSet->columnX, savedStops, sizeof fontSet->columnX);
    TW_FREE(savedStops);
  }
  if (view) {
    // With kept columns a repaint is enough; otherwise the changed character width moves line
    // breaks and the document is wrapped again.
    if (keepColumns) {
      if (view->host->redrawAllRows) view->host->redrawAllRows(view->host);
      else if (view->textWindow) InvalidateRect(view->textWindow, nullptr, FALSE);
    } else if (view->host->rewrapDocument) {
      view->host->rewrapDocument(view->host);
    }
  }
  return 1;
}

// Makes a complete group of fonts without storing them in the set. The caller owns the record's
// handles; a fallback font is recorded as null, so it cannot be deleted by mistake, and AdoptFonts
// turns null back into the fallback where one is needed.
int CreateFontsForRequest(CFontSet* fontSet, HDC dc, const FontRequest* request, const char* fullWidthSpec,
                          FontRecord* record) {
  memset(record, 0, sizeof *record);
  HFONT fallback = fontSet->fallbackFont;
  const char* face = request->faceName[0] ? request->faceName : fontSet->faceName;
  int height = request->logicalHeight;
  if (request->pointSize > 0 || request->tenths > 0)
    height = -FontHeightFromPoints(ScreenDpiOf(dc), request->pointSize, request->tenths);
  // With neither points nor a height given, 10 points is the default.
  if (height == 0) height = -FontHeightFromPoints(ScreenDpiOf(dc), 10, 0);
  record->pointSize = request->pointSize;
  record->tenths = request->tenths;
  int proportional = request->proportionalAllowed;
  HFONT view = CreateMatchingFont(fontSet, dc, face, height, request->charset, 1, &proportional, 0,
                                  request->type == FONT_VERTICAL ? FONT_VERTICAL : FONT_NORMAL);
  // On 0 the record holds the requested size but no fonts.
  if (!view || view == fallback) return 0;
  record->viewFont = view;
  record->proportional = proportional;
  if (request->withItalic) {
    int p = proportional;
    HFONT italic = CreateMatchingFont(fontSet, dc, face, height, request->charset, 1, &p, 1,
                                      request->type == FONT_VERTICAL ? FONT_VERTICAL : FONT_NORMAL);
    record->italicFont = italic == fallback ? nullptr : italic;
  }
  HGDIOBJ old = dc ? SelectObject(dc, view) : nullptr;
  TEXTMETRICA tm;
  GetTextMetricsSafe(dc, &tm);
  LOGFONTW lf = {};
  GetObjectW(view, sizeof lf, &lf);
  MakeFullWidthPair(fontSet, dc, fullWidthSpec, tm.tmHeight, lf.lfCharSet, &record->wideFont, &record->wideItalicFont);
  if (record->wideFont == fallback) record->wideFont = nullptr;
  if (record->wideItalicFont == fallback) record->wideItalicFont = nullptr;
  if (request->type == FONT_VERTICAL) {
    HFONT made[3];
    MakeVerticalFonts(fontSet, dc, face, height, request->charset, proportional, made);
    HFONT* out[3] = {&record->halfFont, &record->uprightFont, &record->rotatedFont};
    for (int i = 0; i < 3; ++i) *out[i] = made[i] == fallback ? nullptr : made[i];
  }
  if (dc) SelectObject(dc, old);
  return 1;
}

// Takes ownership of the record's handles. The set's earlier handles are overwritten, not deleted,
// so they must have been dealt with before. A null full-width pair stays null.
void AdoptFonts(CFontSet* fontSet, HDC dc, const FontRecord* record) {
  HFONT fallback = fontSet->fallbackFont;
  fontSet->pointSize = record->pointSize;
  fontSet->pointTenths = record->tenths;
  fontSet->viewFont = record->viewFont ? record->viewFont : fallback;
  fontSet->italicFont = record->italicFont ? record->italicFont : fallback;
  fontSet->wideFont = record->wideFont;
  fontSet->wideItalicFont = record->wideItalicFont;
  fontSet->halfFont = record->halfFont ? record->halfFont : fallback;
  fontSet->uprightFont = record->uprightFont ? record->uprightFont : fallback;
  fontSet->rotatedFont = record->rotatedFont ? record->rotatedFont : fallback;
  fontSet->proportionalEnumerated = record->proportional;
  FreeWidthCaches(fontSet);
  // DeriveViewMetrics leaves logicalHeight alone when a renderer exists, so it is computed from
  // the points here.
  if (fontSet->view && fontSet->view->renderer)
    fontSet->logicalHeight = -FontHeightFromPoints(ScreenDpiOf(dc), record->pointSize, record->tenths);
  // The record carries only fonts, size and pitch; spacing, tab width and the forced proportional
  // flag come from the configuration.
  FontRequest config;
  FontRequestFromConfig(fontSet, dc, &config);
  DeriveViewMetrics(fontSet, dc, InputsOf(&config));
  SelectIntoMeasuring(fontSet);
}

// Fills the layout with usable values even for a set not yet measured: cell width 8 and the
// system's ANSI code page replace zeros. Rules may be null, as in the call from
// ResolveFontCodePage.
void FontSetTextLayout(const CFontSet* fontSet, TextLayout* layout, FlowRules* rules) {
  layout->cellWidth = fontSet->charWidth > 0 ? fontSet->charWidth : 8;
  layout->charset = fontSet->charset;
  layout->codePage = fontSet->codePage ? fontSet->codePage : GetACP();
  layout->doubleByteMode = fontSet->doubleByte;
  layout->cp932Mode = layout->codePage == 932;
  layout->latinMode = fontSet->ansi;
  // This is a pointer into the font set, not a copy: rebuilt stops are seen at once, and the
  // layout must not be used after the set is gone.
  layout->columnBounds = fontSet->columnX;
  layout->columnBoundCount = FONT_COLUMN_STOPS;
  if (rules) {
    rules->proportional = fontSet->proportional;
    rules->averageCharWidth = fontSet->charWidth;
  }
}
