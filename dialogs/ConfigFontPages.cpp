// The Font and International pages of the file-type configuration dialog, and the
// non-ASCII font dialog the Font page opens. Faces, character sets and sizes come from the
// font lists of the draw floor (FillFaceList and its relatives) on a font set of the
// page's own; the view's fonts are made again by the opener's ApplyViewConfig from the
// values the pages store.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "config/FileTypeConfig.h"
#include "config/SettingsRecord.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDetailDialogs.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "draw/FontList.h"
#include "draw/FontSet.h"
#include "files/HistoryCombo.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/EditorInstance.h"

namespace {

// The page's FontPageState hangs on its window under this name. FontPageProc sets it at
// WM_INITDIALOG and takes it off at WM_DESTROY.
const WCHAR kFontPageProp[] = L"TwConfigFontPage";

// The font fields of a configuration the Font page keeps as loaded.
struct ConfigFontFields {
  // As large as the record's own field, so that copying the face out and back cannot shorten it.
  char face[sizeof(ConfigFields::FontFace)];
  // The character set is kept in its stored form, which may be marked (-100 and below). The lists
  // get the unmarked number instead.
  int32_t charset, faceCharset;
  uint8_t fromFont2;
  int32_t height, point, decimal, pointConfigured, decimalConfigured;
};

// One block per Font page, taken with LPTR and so zeroed: preview starts as null without a
// constructor. The page owns it together with the preview font and the lists of the set, and
// WM_DESTROY gives them all back.
struct FontPageState {
  CFontSet set;
  HFONT preview;
  // The face, set and size the page showed at the load, and the configuration's own then.
  // The page may show another face or set than the configuration's (a face the system only
  // substitutes, "Unicode" for no set), and the height of a size is the font's, which need
  // not be the one the size gives at the screen's resolution: what is left as shown keeps
  // the configuration's own values, so that OK without a change leaves the font as it is.
  char shownFace[FONT_FACE_BYTES];
  // The points and tenths are read back from the size box by ReadSize, as StoreFontPage reads
  // them, so that an untouched box compares equal.
  int shownCharset, shownPoints, shownTenths;
  ConfigFontFields loaded;
};

// Null when the state could not be allocated. The page routines then leave the record alone, and
// the preview shows only its frame and background.
FontPageState* StateOf(HWND page) { return static_cast<FontPageState*>(GetPropW(page, kFontPageProp)); }

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// The point is left out for whole sizes: 10 and 5 give "10.5", 9 and 0 give "9".
void SizeText(char* out, int capacity, int points, int tenths) {
  if (tenths) snprintf(out, capacity, "%d.%d", points, tenths);
  else snprintf(out, capacity, "%d", points);
}

// The lists depend on each other: the character sets are filled first, the chosen one is read into
// the set, and the sizes come last. Callers bring the set up to date with the face list before
// this, and write the text of the size box afterwards, since the combo is filled anew.
void FillSizes(FontPageState* s, HWND page) {
  FillCharsetList(&s->set, page, nullptr);
  CharsetListSelection(&s->set, page, FONT_CHARSET_LIST);
  FillFontSizeCombo(&s->set, page, nullptr);
}

// The face chosen in list 121 and its character set (-1 when none is chosen).
void ChosenFace(FontPageState* s, HWND page, char* face, int* charset) {
  FaceListSelection(&s->set, page, FONT_FACE_LIST);
  CharsetListSelection(&s->set, page, FONT_CHARSET_LIST);
  GetSelectedFace(&s->set, face, charset);
}

// The size box is free text, so the number is read with its fraction. The remainder leaves one
// digit for the tenths, the form that SizeText writes.
void ReadSize(HWND page, int* points, int* tenths) {
  int fraction = 0;
  *points = GetDlgItemDecimal(page, FONT_SIZE_BOX, &fraction, 1, 1000);
  *tenths = fraction % 10;
}

// The hidden text is what the page stores, and the visible name is only derived from it. Switching
// the box off greys the controls but keeps the text, so switching it on again brings the same font
// back.
void UpdateNonAsciiControls(HWND page) {
  const bool on = IsChecked(page, IDC_FONT_NASCII_ON);
  EnableItem(page, IDC_FONT_NASCII_BUTTON, on);
  EnableItem(page, IDC_FONT_NASCII_SHOW, on);
  char fontText[64] = "", shown[96];
  GetDlgItemTextText(page, IDC_FONT_NASCII_TEXT, fontText, sizeof fontText);
  DescribeNonAsciiFont(fontText, shown, sizeof shown);
  SetDlgItemTextText(page, IDC_FONT_NASCII_SHOW, shown);
}

// The preview font made again from the chosen face and size; the notes follow it.
void UpdatePreview(FontPageState* s, HWND page) {
  // The old font can be deleted here because the measuring below and DrawFontPreview both select
  // the former font back before they return; GDI must not lose a font still selected in a device
  // context.
  if (s->preview) DeleteObject(s->preview);
  s->preview = nullptr;
  char face[FONT_FACE_BYTES] = "";
  int charset = -1, points = 9, tenths = 0;
  ChosenFace(s, page, face, &charset);
  ReadSize(page, &points, &tenths);
  if (face[0]) {
    LOGFONTW font = {};
    // A negative lfHeight asks for the character height, without the internal leading; a positive
    // one would mean the whole cell and give smaller letters.
    font.lfHeight = -FontHeightFromPoints(ScreenDpi(), points, tenths);
    // -1 stands for no set (Unicode) and is no GDI value, so the font is requested with
    // DEFAULT_CHARSET.
    font.lfCharSet = static_cast<BYTE>(charset < 0 ? DEFAULT_CHARSET : charset);
    InternalToWideN(font.lfFaceName, face, LF_FACESIZE);
    s->preview = CreateFontIndirectW(&font);
  }
  bool proportional = false;
  if (s->preview) {
    // The pitch is measured on the font the system really supplies, which may be a substitute for
    // the face asked for.
    HDC dc = GetDC(page);
    HGDIOBJ old = SelectObject(dc, s->preview);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(page, dc);
    proportional = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;   // the bit means variable pitch
  }
  SetDlgItemTextText(page, IDC_FONT_PITCH_NOTE, proportional ? "Include not fixed pitch character." : "");
  // Any set other than 128 (Shift-JIS) brings the warning, and so does Unicode with its -1.
  // Without a chosen face the note stays empty.
  SetDlgItemTextText(page, IDC_FONT_WARNING,
                     face[0] && charset != 128
                         ? "Character set is not Japanese. Macro may not operate normally with Japanese character."
                         : "");
  // The control is owner-drawn: this leads to WM_DRAWITEM, and DrawFontPreview then uses the new
  // font.
  InvalidateRect(GetDlgItem(page, IDC_FONT_PREVIEW), nullptr, TRUE);
}

// Fills the box with sample lines until its bottom is reached, beginning again with the face name
// when the samples run out. Frame and background come first, so that a page without a font still
// shows an empty box.
void DrawFontPreview(FontPageState* s, const DRAWITEMSTRUCT* item) {
  RECT r = item->rcItem;
  HDC dc = item->hDC;
  // BF_ADJUST shrinks the rectangle to the inside of the edge; the fill, the line loop and the
  // clipping below all rely on that smaller rectangle.
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  if (!s || !s->preview) return;
  HGDIOBJ old = SelectObject(dc, s->preview);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  WCHAR face[LF_FACESIZE] = L"";
  // Name, pitch and character set are asked from the device context, so the preview names the font
  // in use and not the one requested.
  GetTextFaceW(dc, LF_FACESIZE, face);
  const bool proportional = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
  const int charset = metrics.tmCharSet;
  std::vector<std::wstring> cycle;
  std::wstring first = face;
  if (charset == SHIFTJIS_CHARSET) first += proportional ? L"(\x30D7\x30ED\x30DD\x30FC\x30B7\x30E7\x30CA\x30EB)" : L"(\x56FA\x5B9A\x5E45)";
  else first += proportional ? L"(Proportional)" : L"(Fixed pitch)";
  cycle.push_back(first);
  cycle.push_back(L"abcdefghijklmnopqrstuvwxyz");
  cycle.push_back(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const std::wstring chinese = L"\x4F60\x597D\x6B22\x8FCE\x60A8\x6587\x672C\x7F16\x8F91\x5668Tarnwick";
  if (charset == SHIFTJIS_CHARSET) cycle.push_back(L"\x3042\x3044\x3046\x3048\x304A\x4E9C\x4E95\x5B87\x7D75\x5C3E");
  if (charset == GB2312_CHARSET) cycle.insert(cycle.end(), {chinese, chinese});
  if (charset == CHINESEBIG5_CHARSET) cycle.push_back(chinese);
  if (charset == HANGUL_CHARSET) cycle.push_back(L"\xC548\xB155\xD558\xC138\xC694");
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // The loop advances by this height, and a zero would keep it from ending.
  const int height = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
  bool noteShown = false;
  size_t kind = 0;
  for (int y = r.top; y < r.bottom; y += height) {
    std::wstring line = cycle[kind];
    // A proportional Japanese font gets a note in place of its second line. The index is not
    // advanced for it, so the lines run: face name, note, small letters, capitals, kana, and then
    // the face name again, this time followed directly by the small letters.
    if (kind == 1 && proportional && charset == SHIFTJIS_CHARSET && !noteShown) {
      line = L"\x6587\x5B57\x3054\x3068\x306E\x5E45\x304C\x9055\x3046\x30D5\x30A9\x30F3\x30C8\x3067\x3059";
      noteShown = true;
    } else {
      kind = (kind + 1) % cycle.size();
    }
    // The last line may reach below the box; ETO_CLIPPED cuts it at the inner rectangle.
    ExtTextOutW(dc, r.left + 2, y, ETO_CLIPPED, &r, line.c_str(), static_cast<UINT>(line.size()), nullptr);
  }
  SelectObject(dc, old);
}

// Fills the lists from the live record, then notes both what the page shows and what the record
// holds. StoreFontPage compares the first with the controls and writes back the second where
// nothing was changed.
void LoadFontPage(SettingsContext* context, HWND page) {
  FontPageState* s = StateOf(page);
  if (!s) return;
  const ConfigFields& c = LiveSettings(context)->fields.config;
  char size[24];
  // A configuration without a point size is shown as 9, and its tenths are dropped with it: 0
  // points and 5 tenths give "9", not "9.5".
  SizeText(size, sizeof size, c.more.FontPoint ? c.more.FontPoint : 9, c.more.FontPoint ? c.more.FontDecimal : 0);
  const int charset = UnmarkCharset(c.more.FontCharset);
  FontListRequest request = {};
  request.proportionalAllowed = 1;
  request.charset = charset;
  request.faceName = c.FontFace;
  request.sizeText = size;
  FillFaceList(&s->set, page, &request);
  // Read back from the list and not taken from the request, because the list may have selected
  // another face than the one asked for.
  ChosenFace(s, page, s->shownFace, &s->shownCharset);
  s->loaded = {};
  snprintf(s->loaded.face, sizeof s->loaded.face, "%s", c.FontFace);
  s->loaded.charset = c.more.FontCharset;
  s->loaded.faceCharset = c.FontFaceCharset;
  s->loaded.fromFont2 = c.more.FontFromFont2;
  s->loaded.height = c.more.FontHeight;
  s->loaded.point = c.more.FontPoint;
  s->loaded.decimal = c.more.FontDecimal;
  s->loaded.pointConfigured = c.more.FontPointConfigured;
  s->loaded.decimalConfigured = c.more.FontDecimalConfigured;
  FillSizes(s, page);
  SetDlgItemTextText(page, FONT_SIZE_BOX, size);
  // FillSizes has refilled the combo and the text was set after it, so this reads the size the
  // user sees first.
  ReadSize(page, &s->shownPoints, &s->shownTenths);
  char name[64] = "Unicode";
  if (charset >= 0) CharsetName(name, sizeof name, charset);
  SetDlgItemTextText(page, IDC_FONT_CHARSET_NAME, name);
  SetChecked(page, IDC_FONT_BOLD, c.more.BoldFace != 0);
  // The box is on only when the switch and a font text are both there; a switch without a font
  // would have nothing to apply.
  SetChecked(page, IDC_FONT_NASCII_ON, c.more.ExConfig2[EXCONFIG2_FULL_WIDTH_FONT] && c.more.NasciiFont[0]);
  SetDlgItemTextText(page, IDC_FONT_NASCII_TEXT, c.more.NasciiFont);
  UpdateNonAsciiControls(page);
  UpdatePreview(s, page);
}

void StoreFontPage(SettingsContext* context, HWND page) {
  FontPageState* s = StateOf(page);
  if (!s) return;
  // The preview is no longer needed once the page is stored. Setting it to null keeps WM_DESTROY
  // from deleting it a second time, and a late redraw then shows an empty box.
  if (s->preview) DeleteObject(s->preview);
  s->preview = nullptr;
  ConfigFields& c = LiveSettings(context)->fields.config;
  char face[FONT_FACE_BYTES] = "";
  int charset = -1, points = 9, tenths = 0;
  ChosenFace(s, page, face, &charset);
  ReadSize(page, &points, &tenths);
  char fontText[64] = "";
  GetDlgItemTextText(page, IDC_FONT_NASCII_TEXT, fontText, sizeof fontText);
  // The text is stored even with the box off, so the configuration remembers the font; the switch
  // on the next line needs both the box and a text.
  snprintf(c.more.NasciiFont, sizeof c.more.NasciiFont, "%s", fontText);
  c.more.ExConfig2[EXCONFIG2_FULL_WIDTH_FONT] = IsChecked(page, IDC_FONT_NASCII_ON) && fontText[0] ? 1 : 0;
  // The face is compared without regard to case. Two empty faces with the same set also count as
  // unchanged. If the selection differs but has no face, neither branch runs and the record keeps
  // what it has.
  if (charset == s->shownCharset && lstrcmpiA(face, s->shownFace) == 0) {
    // Not chosen here: the configuration the page loaded keeps its face and set.
    snprintf(c.FontFace, sizeof c.FontFace, "%s", s->loaded.face);
    c.more.FontCharset = s->loaded.charset;
    c.FontFaceCharset = s->loaded.faceCharset;
    c.more.FontFromFont2 = s->loaded.fromFont2;
  } else if (face[0]) {
    snprintf(c.FontFace, sizeof c.FontFace, "%s", face);
    // A marked character set (the document is in a Unicode encoding) stays marked.
    const bool marked = c.more.FontCharset <= -100;
    // Marking turns the set into -set - 100: 128 becomes -228, and 0 becomes -100, the highest
    // marked value and the limit tested above. Unicode (-1) has no marked form and is stored as it
    // is.
    c.more.FontCharset = marked && charset >= 0 ? -charset - 100 : charset;
    c.more.FontFromFont2 = 0;
    // The face needs a real character set even when the configuration has none, so Unicode stores
    // 128 here.
    c.FontFaceCharset = charset < 0 ? 128 : charset;
    // The chosen face also becomes the one remembered for this character set on the International
    // page, whose store routine skips the row of the configuration's own set.
    snprintf(c.FontInternational[CharsetTableIndex(charset)], sizeof c.FontInternational[0], "%s", face);
  }
  // The size is judged apart from the face: choosing only another face keeps the loaded height,
  // and choosing only another size keeps the loaded face.
  if (points == s->shownPoints && tenths == s->shownTenths) {
    c.more.FontPoint = s->loaded.point;
    c.more.FontDecimal = s->loaded.decimal;
    c.more.FontPointConfigured = s->loaded.pointConfigured;
    c.more.FontDecimalConfigured = s->loaded.decimalConfigured;
    c.more.FontHeight = s->loaded.height;
  } else {
    // The working size and the configured size are set together, so that a new choice replaces
    // both.
    c.more.FontPoint = c.more.FontPointConfigured = points;
    c.more.FontDecimal = c.more.FontDecimalConfigured = tenths;
    c.more.FontHeight = -FontHeightFromPoints(ScreenDpi(), points, tenths);
  }
  c.more.BoldFace = IsChecked(page, IDC_FONT_BOLD) ? 1 : 0;
}

// Changes the controls only; the record follows when StoreFontPage runs.
void ResetFontPage(SettingsContext*, HWND page) {
  FontPageState* s = StateOf(page);
  SetDlgItemTextText(page, IDC_FONT_NASCII_TEXT, "");
  SetChecked(page, IDC_FONT_BOLD, false);
  SetChecked(page, IDC_FONT_NASCII_ON, false);
  UpdateNonAsciiControls(page);
  if (!s) return;
  char fixed[64] = "";
  LoadStringInternal(393, fixed, sizeof fixed);
  WCHAR wide[64];
  InternalToWideN(wide, fixed, 64);
  // The search starts at the top and wants the whole name. When the face is not in the list, the
  // present selection stays.
  const LRESULT at = SendDlgItemMessageW(page, FONT_FACE_LIST, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(wide));
  if (at != LB_ERR) SendDlgItemMessageW(page, FONT_FACE_LIST, LB_SETCURSEL, at, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the work FontPageCommand does for a click is repeated
  // here by hand.
  FaceListSelection(&s->set, page, FONT_FACE_LIST);
  FillSizes(s, page);
  SetDlgItemTextText(page, FONT_SIZE_BOX, "9");
  UpdatePreview(s, page);
}

bool FontPageCommand(SettingsContext* context, HWND page, int id, int code) {
  FontPageState* s = StateOf(page);
  if (!s) return false;
  switch (id) {
    case FONT_FACE_LIST:
      if (code != LBN_SELCHANGE) return false;
      {
        char size[24];
        // The size text is saved and put back around FillSizes, so that choosing another face does
        // not lose a typed size such as "10.5".
        GetDlgItemTextText(page, FONT_SIZE_BOX, size, sizeof size);
        FaceListSelection(&s->set, page, FONT_FACE_LIST);
        FillSizes(s, page);
        SetDlgItemTextText(page, FONT_SIZE_BOX, size);
      }
      UpdatePreview(s, page);
      return true;
    case FONT_SIZE_BOX:
      // A typed size takes effect on the preview when the box loses the focus, not at each key; a
      // size picked from the list takes effect at once.
      if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) {
        if (code == CBN_SELCHANGE) {
          // The edit takes the new text only after the notice: read the list's text.
          const LRESULT at = SendDlgItemMessageW(page, FONT_SIZE_BOX, CB_GETCURSEL, 0, 0);
          WCHAR text[32] = L"";
          // The buffer holds 31 characters and the terminator, so a longer entry is left unread.
          if (at >= 0 && SendDlgItemMessageW(page, FONT_SIZE_BOX, CB_GETLBTEXTLEN, at, 0) < 32) {
            SendDlgItemMessageW(page, FONT_SIZE_BOX, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
            SetDlgItemTextW(page, FONT_SIZE_BOX, text);
          }
        }
        UpdatePreview(s, page);
        return true;
      }
      return false;
    case IDC_FONT_NASCII_ON:
      UpdateNonAsciiControls(page);
      return true;
    case IDC_FONT_NASCII_BUTTON: {
      char fontText[64] = "";
      GetDlgItemTextText(page, IDC_FONT_NASCII_TEXT, fontText, sizeof fontText);
      // The dialog works on the local text. On Cancel the hidden control, and with it the record,
      // keeps the former font.
      if (NonAsciiFontDialog(context, page, fontText, sizeof fontText)) {
        SetDlgItemTextText(page, IDC_FONT_NASCII_TEXT, fontText);
        UpdateNonAsciiControls(page);
      }
      return true;
    }
    default:
      return false;
  }
}

const EnvPageRoutines kFontRoutines = {LoadFontPage, StoreFontPage, ResetFontPage, FontPageCommand, nullptr, nullptr};

// --- International ------------------------------------------------------------------------------

const int kFaceStatics[FONT_CHARSET_TABLE_COUNT] = {1370, 1270, 1168, 1169, 1170, 1171, 1173, 1174, 1172, 1175,
                                                    1176, 1371, 1372, 1373, 1374, 1375, 1376, 1377, 1378, 1379};

// The configuration's own character set as a row of the table.
int OwnCharsetIndex(SettingsContext* context) {
  // The table knows only plain sets, so the mark of a Unicode document has to come off before the
  // lookup.
  return CharsetTableIndex(UnmarkCharset(LiveSettings(context)->fields.config.more.FontCharset));
}

void CharsetLabel(int index, char* out, int capacity) {
  const int charset = CharsetAtIndex(index);
  if (charset < 0) snprintf(out, capacity, "%s", "Unicode");
  else CharsetName(out, capacity, charset);
}

struct FaceEnum {
  std::vector<std::wstring> faces;
  std::wstring suffix;
};

// Gathers the face names for ShowCharsetRow. Each return value is 1, since 0 would end the
// enumeration.
int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM p) {
  auto* e = reinterpret_cast<FaceEnum*>(p);
  // Faces with a leading @ are the variants for vertical writing and are not offered.
  if (font->lfFaceName[0] == L'@') return 1;
  std::wstring name = font->lfFaceName;
  if ((font->lfPitchAndFamily & 3) == VARIABLE_PITCH) name += e->suffix;
  // The system may report a family several times in a row, for instance once per character set, so
  // a name equal to the last one is dropped.
  if (e->faces.empty() || e->faces.back() != name) e->faces.push_back(name);
  return 1;
}

void ShowEncodingsOf(HWND page, int charset) {
  const char* text;
  switch (charset) {
    case -1: text = "UTF-16\r\nUTF-16 big-endian\r\nUTF-8\r\nUTF-7"; break;
    case SHIFTJIS_CHARSET: text = "Shift-JIS\r\nEUC\r\nJIS"; break;
    case ANSI_CHARSET: text = "Western European"; break;
    case GB2312_CHARSET: text = "Simplified Chinese"; break;
    case CHINESEBIG5_CHARSET: text = "Traditional Chinese"; break;
    case HANGUL_CHARSET: text = "Korean"; break;
    case JOHAB_CHARSET: text = "Korean (Johab)"; break;
    case BALTIC_CHARSET: text = "Baltic"; break;
    case EASTEUROPE_CHARSET: text = "Central European"; break;
    case GREEK_CHARSET: text = "Greek"; break;
    case RUSSIAN_CHARSET: text = "Cyrillic"; break;
    case TURKISH_CHARSET: text = "Turkish"; break;
    case HEBREW_CHARSET: text = "Hebrew"; break;
    case ARABIC_CHARSET: text = "Arabic"; break;
    case THAI_CHARSET: text = "Thai"; break;
    case VIETNAMESE_CHARSET: text = "Vietnamese"; break;
    default: text = ""; break;
  }
  SetDlgItemTextText(page, IDC_INTL_ENCODINGS, text);
}

// Shows the chosen character set: its face, the faces that can be picked for it and its encodings.
// The statics hold the page's working copy of the faces, one per row. The configuration's own set
// takes its face from the record instead, and its combo is disabled because that face belongs to
// the Font page.
void ShowCharsetRow(SettingsContext* context, HWND page) {
  const int index = static_cast<int>(SendDlgItemMessageW(page, IDC_INTL_CHARSETS, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when no row is selected, and the index goes straight into kFaceStatics.
  if (index < 0 || index >= FONT_CHARSET_TABLE_COUNT) return;
  const bool own = index == OwnCharsetIndex(context);
  char face[FONT_FACE_BYTES] = "";
  if (own) snprintf(face, sizeof face, "%s", LiveSettings(context)->fields.config.FontFace);
  else GetDlgItemTextText(page, kFaceStatics[index], face, sizeof face);
  HWND combo = GetDlgItem(page, IDC_INTL_FACE);
  EnableWindow(combo, own ? FALSE : TRUE);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  char autoText[32] = "", proportional[32] = "";
  LoadStringInternal(IDS_FACE_AUTO, autoText, sizeof autoText);
  LoadStringInternal(IDS_FACE_PROPORTIONAL, proportional, sizeof proportional);
  WCHAR wide[64];
  InternalToWideN(wide, autoText, 64);
  // The automatic choice is added first. It remains selected when the row has no face or when the
  // stored face is not installed, and InternationalCommand stores row 0 as an empty name.
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  FaceEnum e;
  InternalToWideN(wide, proportional, 64);
  e.suffix = wide;
  LOGFONTW request = {};
  const int charset = CharsetAtIndex(index);
  // The Unicode row has no GDI set; 1 is DEFAULT_CHARSET, which lists the faces of all sets.
  request.lfCharSet = static_cast<BYTE>(charset < 0 ? 1 : charset);
  HDC dc = GetDC(page);
  EnumFontFamiliesExW(dc, &request, CollectFace, reinterpret_cast<LPARAM>(&e), 0);
  ReleaseDC(page, dc);
  WCHAR wanted[64];
  InternalToWideN(wanted, face, 64);
  int selected = 0;
  for (const std::wstring& name : e.faces) {
    const int at = static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    std::wstring bare = name;
    // The list shows proportional faces with a suffix that the stored name lacks.
    // "Arial(Proportional)" is compared as "Arial"; without this a proportional face would not be
    // found again.
    if (bare.size() > e.suffix.size() && bare.compare(bare.size() - e.suffix.size(), e.suffix.size(), e.suffix) == 0)
      bare.resize(bare.size() - e.suffix.size());
    if (face[0] && lstrcmpiW(bare.c_str(), wanted) == 0) selected = at;
  }
  SendMessageW(combo, CB_SETCURSEL, selected, 0);
  SendMessageW(combo, CB_SETMINVISIBLE, 30, 0);
  ShowEncodingsOf(page, charset);
}

void LoadInternationalPage(SettingsContext* context, HWND page) {
  const ConfigFields& c = LiveSettings(context)->fields.config;
  for (int i = 0; i < FONT_CHARSET_TABLE_COUNT; ++i) SetDlgItemTextText(page, kFaceStatics[i], c.FontInternational[i]);
  // LB_SETCURSEL sends no notice, so the row's details have to be shown by the call that follows.
  SendDlgItemMessageW(page, IDC_INTL_CHARSETS, LB_SETCURSEL, OwnCharsetIndex(context), 0);
  ShowCharsetRow(context, page);
}

void StoreInternationalPage(SettingsContext* context, HWND page) {
  ConfigFields& c = LiveSettings(context)->fields.config;
  const int own = OwnCharsetIndex(context);
  // The own row is skipped: its face is chosen on the Font page, and the copy in the static may be
  // older than that choice.
  for (int i = 0; i < FONT_CHARSET_TABLE_COUNT; ++i)
    if (i != own) GetDlgItemTextText(page, kFaceStatics[i], c.FontInternational[i], sizeof c.FontInternational[i]);
}

void ResetInternationalPage(SettingsContext*, HWND page) {
  for (int id : kFaceStatics) SetDlgItemTextText(page, id, "");
  // A disabled combo shows the configuration's own face, which this page does not reset; only an
  // enabled one goes back to the automatic row.
  if (IsWindowEnabled(GetDlgItem(page, IDC_INTL_FACE))) SendDlgItemMessageW(page, IDC_INTL_FACE, CB_SETCURSEL, 0, 0);
}

// A picked face goes into the static of its row at once, so the user can walk through several
// character sets before OK. The record is written only by StoreInternationalPage.
bool InternationalCommand(SettingsContext* context, HWND page, int id, int code) {
  if (id == IDC_INTL_CHARSETS && code == LBN_SELCHANGE) {
    ShowCharsetRow(context, page);
    return true;
  }
  if (id == IDC_INTL_FACE && code == CBN_SELCHANGE) {
    const int index = static_cast<int>(SendDlgItemMessageW(page, IDC_INTL_CHARSETS, LB_GETCURSEL, 0, 0));
    if (index < 0 || index >= FONT_CHARSET_TABLE_COUNT || index == OwnCharsetIndex(context)) return true;
    const int at = static_cast<int>(SendDlgItemMessageW(page, IDC_INTL_FACE, CB_GETCURSEL, 0, 0));
    WCHAR wide[96] = L"";
    // For row 0 the text stays empty, and the empty name stored below means the automatic face.
    if (at > 0 && SendDlgItemMessageW(page, IDC_INTL_FACE, CB_GETLBTEXTLEN, at, 0) < 96)
      SendDlgItemMessageW(page, IDC_INTL_FACE, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(wide));
    char face[128] = "", suffix[32] = "";
    WideToInternalN(face, wide, sizeof face);
    LoadStringInternal(IDS_FACE_PROPORTIONAL, suffix, sizeof suffix);
    const size_t n = strlen(face), k = strlen(suffix);
    if (k && n > k && strcmp(face + n - k, suffix) == 0) face[n - k] = 0;
    // Cut to the length a face may have in the record. This comes after the suffix is removed, so
    // the suffix takes no room from the name.
    face[FONT_FACE_BYTES - 1] = 0;
    SetDlgItemTextText(page, kFaceStatics[index], face);
    return true;
  }
  return false;
}

const EnvPageRoutines kInternationalRoutines = {LoadInternationalPage, StoreInternationalPage, ResetInternationalPage,
                                                InternationalCommand, nullptr, nullptr};

// --- the non-ASCII font dialog ---------------------------------------------------------------------

struct NonAsciiChoice {
  // Belongs to this dialog alone. Its face enumeration is freed at WM_DESTROY, the rest by
  // NonAsciiFontDialog once the dialog is closed.
  CFontSet set;
  char face[FONT_FACE_BYTES];
  int adjustment;
};

// Works on the caller's NonAsciiChoice, which arrives with WM_INITDIALOG and is kept in DWLP_USER.
// Messages that come earlier find null there. The catch keeps C++ exceptions from passing through
// the system's call into this procedure.
INT_PTR CALLBACK NonAsciiFontProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    auto* choice = reinterpret_cast<NonAsciiChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
      case WM_INITDIALOG: {
        choice = reinterpret_cast<NonAsciiChoice*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        FontListRequest request = {};
        request.proportionalAllowed = 1;
        request.charset = -1;
        request.faceName = choice->face;
        request.sizeText = "10";
        FillFaceList(&choice->set, dialog, &request);
        // Eleven rows, so that the row is the adjustment plus 5: -5 is row 0, 0 is row 5 and 3 is
        // row 8. OK takes the 5 off again.
        for (int v = -5; v <= 5; ++v) {
          WCHAR text[8];
          wsprintfW(text, L"%d", v);
          SendDlgItemMessageW(dialog, IDC_NASCII_ADJUST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        // A stored adjustment may lie outside the list; 9 is shown as 5, since row 14 does not
        // exist.
        const int adjust = choice->adjustment < -5 ? -5 : choice->adjustment > 5 ? 5 : choice->adjustment;
        SendDlgItemMessageW(dialog, IDC_NASCII_ADJUST, CB_SETCURSEL, adjust + 5, 0);
        SetFocus(GetDlgItem(dialog, FONT_FACE_LIST));
        // FALSE tells the dialog manager that the focus was set here and is not to be moved.
        return FALSE;
      }
      case WM_COMMAND:
        if (!choice) return FALSE;
        if (LOWORD(wParam) == IDOK) {
          FaceListSelection(&choice->set, dialog, FONT_FACE_LIST);
          char face[FONT_FACE_BYTES] = "";
          int charset = -1;
          GetSelectedFace(&choice->set, face, &charset);
          // With no face selected the former one stays, so OK can change the adjustment alone.
          if (face[0]) lstrcpynA(choice->face, face, sizeof choice->face);
          const LRESULT at = SendDlgItemMessageW(dialog, IDC_NASCII_ADJUST, CB_GETCURSEL, 0, 0);
          if (at >= 0) choice->adjustment = static_cast<int>(at) - 5;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      case WM_DESTROY:
        // WM_DESTROY comes after OK as well as after Cancel, and the choice still exists then: its
        // owner frees it only after the dialog call returns.
        if (choice) FreeFaceList(&choice->set.enumeration);
        return FALSE;
      default:
        return FALSE;
    }
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

// Makes the visible text from the stored one: an adjustment of 2 gives "face (+2px)", -1 gives
// "face (-1px)" with the sign from the number itself, and 0 gives the face alone.
void DescribeNonAsciiFont(const char* fontText, char* out, int capacity) {
  char face[FONT_FACE_BYTES] = "";
  int adjustment = 0;
  ParseFontSpec(fontText, face, &adjustment);
  if (adjustment > 0) snprintf(out, capacity, "%s (+%dpx)", face, adjustment);
  else if (adjustment < 0) snprintf(out, capacity, "%s (%dpx)", face, adjustment);
  else snprintf(out, capacity, "%s", face);
}

// The text goes in as the present font and is rewritten only on OK; on Cancel or a failed
// allocation the caller's buffer is unchanged and the result is false.
bool NonAsciiFontDialog(SettingsContext* context, HWND owner, char* fontText, int capacity) {
  if (!context || !fontText) return false;
  EditorInstance* instance = context->instance;
  auto* choice = static_cast<NonAsciiChoice*>(TW_ALLOC(LPTR, sizeof(NonAsciiChoice)));
  if (!choice) return false;
  InitFontSet(&choice->set, instance, 1, &instance->config.live);
  ParseFontSpec(fontText, choice->face, &choice->adjustment);
  // Without a stored face the list starts at the face of the dialog font. That font is created
  // only to read its name and is deleted at once.
  if (!choice->face[0]) {
    if (HFONT font = CreateDialogFont(instance, 9, 0, nullptr)) {
      LOGFONTW logFont = {};
      GetObjectW(font, sizeof logFont, &logFont);
      WideToInternalN(choice->face, logFont.lfFaceName, sizeof choice->face);
      DeleteObject(font);
    }
  }
  const bool ok = AppDialogBoxOwnerParam(instance, IDD_NASCII_FONT, owner, NonAsciiFontProc,
                                         reinterpret_cast<LPARAM>(choice)) == IDOK;
  if (ok) FormatFontSpec(fontText, capacity, choice->adjustment, choice->face);
  ReleaseViewFonts(&choice->set, nullptr, nullptr);
  TW_FREE(choice);
  return ok;
}

// The state has to exist before RunConfigPage gets WM_INITDIALOG, because the font routines find
// it through the window property. If the allocation fails the page still opens, but its load and
// store do nothing.
INT_PTR FontPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = static_cast<FontPageState*>(TW_ALLOC(LPTR, sizeof(FontPageState)));
      if (s) {
        InitFontSet(&s->set, context->instance, 1, LiveSettings(context));
        SetPropW(page, kFontPageProp, s);
      }
      break;
    }
    case WM_DESTROY:
      if (FontPageState* s = StateOf(page)) {
        // The property goes first, so that StateOf gives null from here on and not a freed block.
        RemovePropW(page, kFontPageProp);
        if (s->preview) DeleteObject(s->preview);
        FreeFaceList(&s->set.enumeration);
        ReleaseViewFonts(&s->set, nullptr, nullptr);
        TW_FREE(s);
      }
      break;
    case WM_DRAWITEM:
      if (wParam == IDC_FONT_PREVIEW) {
        DrawFontPreview(StateOf(page), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return RunConfigPage(kFontRoutines, context, page, message, wParam, lParam);
}

INT_PTR InternationalPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The rows are added in table order. The row number then serves directly as index for
    // CharsetAtIndex, kFaceStatics and FontInternational. They must stand before RunConfigPage
    // runs, as the load selects one of them.
    for (int i = 0; i < FONT_CHARSET_TABLE_COUNT; ++i) {
      char name[64];
      CharsetLabel(i, name, sizeof name);
      WCHAR wide[64];
      InternalToWideN(wide, name, 64);
      SendDlgItemMessageW(page, IDC_INTL_CHARSETS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    }
    SubclassDlgCombo(page, IDC_INTL_FACE);
  }
  return RunConfigPage(kInternationalRoutines, context, page, message, wParam, lParam);
}

// --- Tab ----------------------------------------------------------------------------------------
// The width radios and the three mode radios are one group: a width goes with tab mode 0,
// a mode with width 8.
namespace {

const int kTabRadios[] = {IDC_TAB_2, IDC_TAB_4, IDC_TAB_8, IDC_TAB_OTHER, IDC_TAB_MANUAL, IDC_TAB_TSV, IDC_TAB_CSV};

// Sets one radio and clears the other six by hand, since a check set from code does not clear its
// neighbours.
void CheckOnlyRadio(HWND page, int id) {
  for (int r : kTabRadios) SetChecked(page, r, r == id);
}

// Reads the radios as they stand, so it has to run after each change to them. Greying "spaces" for
// TSV and CSV does not clear its check; the setting is kept and stored as it was.
void TabEnablingRule(HWND page) {
  const bool other = IsChecked(page, IDC_TAB_OTHER);
  EnableItem(page, IDC_TAB_WIDTH, other);
  EnableItem(page, IDC_TAB_UPDOWN, other);
  const bool columns = IsChecked(page, IDC_TAB_TSV) || IsChecked(page, IDC_TAB_CSV);
  EnableItem(page, IDC_TAB_TSV_DETAIL, columns);
  EnableItem(page, IDC_TAB_STOPS, IsChecked(page, IDC_TAB_MANUAL));
  EnableItem(page, IDC_TAB_SPACES, !columns);
}

// "Tab st&op..." edits the page's own copy of the tab stops; OK hands it to the record.
const WCHAR kTabStopsProp[] = L"TwTabStops";
// Null when the copy could not be allocated, so the load and the store test it before they copy.
uint16_t* TabStopsCopy(HWND page) { return static_cast<uint16_t*>(GetPropW(page, kTabStopsProp)); }

void LoadTabPage(SettingsContext* context, HWND page) {
  const ConfigFields& c = LiveSettings(context)->fields.config;
  if (uint16_t* stops = TabStopsCopy(page)) memcpy(stops, c.more.TabStops, sizeof(TabStopTable));
  // The same limits StoreTabPage applies to a typed width.
  SendDlgItemMessageW(page, IDC_TAB_UPDOWN, UDM_SETRANGE32, 1, 16);
  SendDlgItemMessageW(page, IDC_TAB_UPDOWN, UDM_SETPOS32, 0, 8);
  const int width = c.TabWidth;
  if (width == 2) CheckOnlyRadio(page, IDC_TAB_2);
  else if (width == 4) CheckOnlyRadio(page, IDC_TAB_4);
  else if (width == 8) CheckOnlyRadio(page, IDC_TAB_8);
  else {
    CheckOnlyRadio(page, IDC_TAB_OTHER);
    SetDlgItemInt(page, IDC_TAB_WIDTH, static_cast<UINT>(width), FALSE);
  }
  TabEnablingRule(page);
  // The mode has the last word over the width. A TSV file has width 8, so the "8" radio is checked
  // first and then replaced by the TSV one; the enabling rule runs again for the final state.
  if (c.TabMode == 1) CheckOnlyRadio(page, c.more.TsvComma ? IDC_TAB_CSV : IDC_TAB_TSV);
  else if (c.TabMode == 2) CheckOnlyRadio(page, IDC_TAB_MANUAL);
  TabEnablingRule(page);
  SetChecked(page, IDC_TAB_SPACES, c.more.TabInsertsSpaces != 0);
}

void StoreTabPage(SettingsContext* context, HWND page) {
  ConfigFields& c = LiveSettings(context)->fields.config;
  // 8 also stands in for a width that cannot be used: an empty box, 0 or 17 all store 8.
  int width = 8;
  if (IsChecked(page, IDC_TAB_2)) width = 2;
  else if (IsChecked(page, IDC_TAB_4)) width = 4;
  else if (IsChecked(page, IDC_TAB_OTHER)) {
    BOOL ok = FALSE;
    const UINT typed = GetDlgItemInt(page, IDC_TAB_WIDTH, &ok, FALSE);
    if (ok && typed >= 1 && typed <= 16) width = static_cast<int>(typed);
  }
  c.TabMode = 0;
  if (IsChecked(page, IDC_TAB_TSV) || IsChecked(page, IDC_TAB_CSV)) {
    c.TabMode = 1;
    // Written only in this mode, so a configuration that leaves TSV or CSV keeps its last choice
    // between the two.
    c.more.TsvComma = IsChecked(page, IDC_TAB_CSV) ? 1 : 0;
    width = 8;
  } else if (IsChecked(page, IDC_TAB_MANUAL)) {
    c.TabMode = 2;
    width = 8;
  }
  c.TabWidth = width;
  c.more.TabInsertsSpaces = IsChecked(page, IDC_TAB_SPACES) ? 1 : 0;
  if (const uint16_t* stops = TabStopsCopy(page)) memcpy(c.more.TabStops, stops, sizeof(TabStopTable));
  // The width the other windows of the process read from the shared block.
  const SettingsHost& host = context->settings->host;
  // The host may leave this routine out. It is called last, when the width has been settled by the
  // mode as well.
  if (host.setSharedTabWidth) host.setSharedTabWidth(&host, c.TabWidth);
}

// The copy of the tab stops is left alone, so "Tab stop" entries survive a reset of the page.
void ResetTabPage(SettingsContext*, HWND page) {
  CheckOnlyRadio(page, IDC_TAB_8);
  TabEnablingRule(page);
  SetChecked(page, IDC_TAB_SPACES, false);
}

bool TabCommand(SettingsContext* context, HWND page, int id, int) {
  if (id == IDC_TAB_STOPS) {
    // The dialog edits the page's copy and not the record, so cancelling the configuration dialog
    // also drops changed stops.
    OpenManualTabDialog(context, page, TabStopsCopy(page));
    return true;
  }
  if (id == IDC_TAB_TSV_DETAIL) {
    OpenTsvCsvDetailDialog(context, page);
    return true;
  }
  for (int r : kTabRadios)
    if (r == id) {
      TabEnablingRule(page);
      return true;
    }
  return false;
}

const EnvPageRoutines kTabRoutines = {LoadTabPage, StoreTabPage, ResetTabPage, TabCommand, nullptr, nullptr};

}  // namespace

INT_PTR TabPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Without the copy the button has nothing to edit: the stops stay as stored.
    if (void* stops = calloc(1, sizeof(TabStopTable))) SetPropW(page, kTabStopsProp, stops);
  } else if (message == WM_DESTROY) {
    // RemovePropW hands back the pointer it takes off, and null when none was set, which free
    // accepts.
    free(RemovePropW(page, kTabStopsProp));
  }
  return RunConfigPage(kTabRoutines, context, page, message, wParam, lParam);
}
