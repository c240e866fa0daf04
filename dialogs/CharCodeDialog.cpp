/*
 * Works out a character's codes in several encodings as text and shows them, with an enlarged
 * sample, in a modal dialog. ShowCharCodeCommand gathers the facts at the caret, CharCodeFill
 * turns them into texts by one of three routes (a string of units, a line end, a single
 * character), and the dialog procedure copies the texts into its controls. They travel in a
 * CharCodeRun on the command's stack, reached through context->charCode. The run must outlive the
 * dialog because the sample control reads its texts at every paint.
 */
#include "dialogs/CharCodeDialog.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include <commctrl.h>

#include "bars/StatusBar.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "files/CodecJapanese.h"
#include "files/CodecUnicode.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "text/CharClass.h"
#include "text/TextStore.h"

namespace {

// Adds a blank first unless the field is empty.
void Append(char* field, size_t size, const char* text) {
  const size_t n = strlen(field);
  // The blank needs room for itself and the terminator. With size 96 and 94 characters it still
  // fits, and the copy below is then given a limit of 0.
  if (n && n + 1 < size) {
    field[n] = ' ';
    field[n + 1] = 0;
  }
  strncat(field, text, size - strlen(field) - 1);
}

// A count of 0 means no form in this encoding and adds "--". Bytes E3 81 82 add 0xE38182; the
// buffer limits a list to 8 bytes.
void AppendHex(char* field, size_t size, const unsigned char* bytes, int count) {
  if (count <= 0) {
    Append(field, size, "--");
    return;
  }
  char text[2 + 2 * 8 + 1] = "0x";
  for (int i = 0; i < count && i < 8; ++i) snprintf(text + 2 + 2 * i, 3, "%02X", bytes[i]);
  Append(field, size, text);
}

void AppendFormat(char* field, size_t size, const char* format, unsigned value) {
  char text[32];
  snprintf(text, sizeof text, format, value);
  Append(field, size, text);
}

int Utf8Of(uint32_t codePoint, unsigned char* out) {
  unsigned char* p = out;
  return WriteUtf8Char(&p, codePoint) ? static_cast<int>(p - out) : 0;
}

bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The first loop works by UTF-16 unit and the second by code point, so a surrogate pair gives two
// entries in the code page field but one in UTF-8 and Unicode.
void FillString(const CharCodeInput* in, CharCodeTexts* t) {
  const UINT cp = in->caret.codePage;
  const int n = in->unitCount;
  for (int i = 0; i < n; ++i) {
    unsigned char b[2];
    int unmappable = 0;
    const int got = WideCharToCodePageChecked(cp, in->units[i], b, &unmappable, 1);
    AppendHex(t->codePage, sizeof t->codePage, b, unmappable ? 0 : got);
    if (cp == 932 && !unmappable && got == 2) {
      // EUC is the JIS code with the high bit of both bytes set: Shift-JIS 0x82A0 is JIS 0x2422
      // and EUC 0xA4A2.
      const unsigned jis = ShiftJisToJis(static_cast<uint16_t>(b[0] << 8 | b[1]));
      AppendFormat(t->jis, sizeof t->jis, "0x%04X", jis);
      AppendFormat(t->euc, sizeof t->euc, "0x%04X", jis | 0x8080);
    } else if (cp == 932 && !unmappable && got == 1) {
      AppendFormat(t->jis, sizeof t->jis, "0x%02X", b[0]);
      AppendFormat(t->euc, sizeof t->euc, "0x%02X", b[0]);
    } else {
      Append(t->jis, sizeof t->jis, "--");
      Append(t->euc, sizeof t->euc, "--");
    }
  }
  for (int i = 0; i < n; ++i) {
    uint32_t code = in->units[i];
    const bool pair = IsHigh(code) && i + 1 < n && IsLow(in->units[i + 1]);
    // The increment uses up the low half, so it is not listed again: D83D DE00 becomes the one
    // entry 0x0001F600.
    if (pair) code = SurrogatePairToCodePoint(code << 16 | in->units[++i]);
    unsigned char u8[8];
    AppendHex(t->utf8, sizeof t->utf8, u8, Utf8Of(code, u8));
    AppendFormat(t->unicode, sizeof t->unicode, pair ? "0x%08X" : "0x%04X", code);
  }
  const int shown = n < 15 ? n : 15;
  memcpy(t->sample, in->units, sizeof(WCHAR) * shown);
  t->sample[shown] = 0;
}

void FillLineEnd(const CaretCodeFacts* f, CharCodeTexts* t) {
  bool cr = (f->rowFlags & ROW_CR) != 0, lf = (f->rowFlags & ROW_LF) != 0;
  // Without a row flag, the top two bits of encodeByte decide: 0x40 gives LF, 0x80 gives CR, and 0
  // or 0xC0 gives both.
  if (!cr && !lf) {
    const uint8_t ends = f->encodeByte & 0xC0;
    cr = ends != 0x40;
    lf = ends != 0x80;
  }
  const char* bytes = cr && lf ? "0x0D 0x0A" : cr ? "0x0D " : "0x0A";
  for (char* field : {t->codePage, t->euc, t->jis, t->utf8}) strcpy(field, bytes);
  strcpy(t->unicode, cr && lf ? "0x000D 0x000A" : cr ? "0x000D " : "0x000A");
}

// Needs 0 <= column < length, which CharCodeFill checks. The character is either an escape
// sequence carrying a UTF-16 unit or one or two plain bytes of the code page; both paths set u,
// code, a and aBytes for the shared formatting below.
void FillCharacter(const CaretCodeFacts* f, CharCodeTexts* t) {
  const UINT cp = f->codePage;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(f->bytes) + f->column;
  const int left = f->length - f->column;
  uint32_t u = 0, code = 0;       // the unit, the code point (a pair combined)
  unsigned a = 0;                 // the character's code in the code page
  int aBytes = 0;                 // 1 or 2 when it has one
  bool escape = false;
  if (*at == ESCAPE_LEAD && left >= ESCAPE_CHAR_BYTES && IsEscapeSequence(at)) {
    escape = true;
    u = DecodeEscapeChar(at);
    if (u == 0x20) u = 0;
    code = u;
    const char* p = reinterpret_cast<const char*>(at);
    if (IsEscapeSurrogatePair(p, p + left)) code = SurrogatePairToCodePoint(u << 16 | DecodeEscapeChar(at + 4));
    unsigned char b[2];
    int unmappable = 0;
    // Half of a surrogate pair has no code page form, so aBytes stays 0 and the code page field
    // keeps its "----".
    const int got = IsHigh(u) || IsLow(u) ? 0 : WideCharToCodePageChecked(cp, static_cast<WCHAR>(u), b, &unmappable, 1);
    if (!unmappable && got > 0) {
      aBytes = got;
      a = got == 2 ? (b[0] << 8 | b[1]) : b[0];
    }
  } else {
    // A lead byte with nothing after it in the row is taken as a single byte, which keeps the read
    // of at[1] inside the row.
    aBytes = left >= 2 && IsDBCSLeadByteEx(cp, *at) ? 2 : 1;
    a = aBytes == 2 ? (at[0] << 8 | at[1]) : at[0];
    WCHAR wide[2] = {};
    if (MultiByteToWideChar(cp, 0, reinterpret_cast<const char*>(at), aBytes, wide, 2) > 0) u = wide[0];
    code = u;
  }
  t->sample[0] = static_cast<WCHAR>(u);
  t->sample[1] = 0;
  if (code > 0xFFFF) {
    const uint32_t pair = CodePointToSurrogatePair(code);
    t->sample[0] = static_cast<WCHAR>(pair >> 16);
    t->sample[1] = static_cast<WCHAR>(pair & 0xFFFF);
    t->sample[2] = 0;
  }
  snprintf(t->unicode, sizeof t->unicode, code > 0xFFFF ? "0x%08X" : "0x%04X", code);
  unsigned char u8[8];
  t->utf8[0] = 0;
  AppendHex(t->utf8, sizeof t->utf8, u8, Utf8Of(code, u8));
  if (aBytes) snprintf(t->codePage, sizeof t->codePage, aBytes == 2 ? "0x%04X" : "0x%02X", a);
  if (cp != 932) return;
  if (escape || !aBytes) {
    // Outside Shift-JIS: the supplementary kanji set may still hold it.
    unsigned char j[2];
    if (code <= 0xFFFF && WideToJisX0212(static_cast<WCHAR>(code), j)) {
      const unsigned jis = j[0] << 8 | j[1];
      // EUC puts 0x8F before the JIS X 0212 code with its high bits set: 0x3021 reads 0x8FB0A1.
      snprintf(t->euc, sizeof t->euc, "0x8F%04X", jis | 0x8080);
      snprintf(t->jis, sizeof t->jis, "0x%04X (JIS X 0212)", jis);
    }
    return;
  }
  if (aBytes == 2) {
    const unsigned jis = ShiftJisToJis(static_cast<uint16_t>(a));
    snprintf(t->jis, sizeof t->jis, "0x%04X", jis);
    snprintf(t->euc, sizeof t->euc, "0x%04X", jis | 0x8080);
  } else {
    // A single byte is shown unchanged as JIS: 0xB1 gives JIS 0xB1 and EUC 0x8EB1.
    snprintf(t->jis, sizeof t->jis, "0x%02X", a);
    // Half-width katakana take the single-shift byte in EUC.
    if (a >= 0x80) snprintf(t->euc, sizeof t->euc, "0x%04X", 0x8E00 | a);
    else snprintf(t->euc, sizeof t->euc, "0x%02X", a);
  }
}

struct CharCodeRun {
  CharCodeTexts texts;
  int atCursor;
};

LRESULT CALLBACK BigGlyphPaintProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message != WM_PAINT) return DefSubclassProc(control, message, wParam, lParam);
  const CharCodeTexts* texts = reinterpret_cast<const CharCodeTexts*>(data);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  HFONT base = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW lf = {};
  if (!base || !GetObjectW(base, sizeof lf, &lf)) GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // Scaling keeps the sign of lfHeight and leaves a width of 0 at 0, so Windows still picks the
  // matching width: -12 becomes -36.
  lf.lfHeight *= 3;
  lf.lfWidth *= 3;
  HFONT big = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, big ? big : base);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  TextOutW(dc, 0, 0, texts->sample, lstrlenW(texts->sample));
  SelectObject(dc, old);
  if (big) DeleteObject(big);
  EndPaint(control, &ps);
  return 0;
}

INT_PTR CharCodeDialog(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  CharCodeRun* run = static_cast<CharCodeRun*>(context->charCode);
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      if (!run) return TRUE;
      if (run->atCursor) PlaceWindowAtCursor(dialog);
      SetDialogFont(context->instance, dialog, IDC_CHAR_CODE_SAMPLE, 0, 0);
      const CharCodeTexts& t = run->texts;
      SetDlgItemTextText(dialog, IDC_CHAR_CODE_CP_LABEL, t.cpLabel);
      SetDlgItemTextText(dialog, IDC_CHAR_CODE_CP, t.codePage);
      SetDlgItemTextText(dialog, IDC_CHAR_CODE_EUC, t.euc);
      SetDlgItemTextText(dialog, IDC_CHAR_CODE_JIS, t.jis);
      SetDlgItemTextText(dialog, IDC_CHAR_CODE_UNICODE, t.unicode);
      SetDlgItemTextText(dialog, IDC_CHAR_CODE_UTF8, t.utf8);
      SetWindowSubclass(GetDlgItem(dialog, IDC_CHAR_CODE_SAMPLE), BigGlyphPaintProc, 1,
                        reinterpret_cast<DWORD_PTR>(&run->texts));
      return TRUE;
    }
    case WM_DESTROY:
      // WM_DESTROY reaches the dialog before its children are destroyed, so the sample control is
      // still there to be unhooked.
      RemoveWindowSubclass(GetDlgItem(dialog, IDC_CHAR_CODE_SAMPLE), BigGlyphPaintProc, 1);
      ReleaseDialogFont(context->instance, 0);
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // Both ways of closing report IDOK, as there is nothing to cancel.
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void CharCodeFill(const CharCodeInput* in, CharCodeTexts* t) {
  memset(t, 0, sizeof *t);
  const UINT cp = in->caret.codePage;
  if (cp == 932) strcpy(t->cpLabel, "Shift-JIS:");
  else snprintf(t->cpLabel, sizeof t->cpLabel, "CP%u", cp);
  if (in->units && in->unitCount > 0) {
    FillString(in, t);
    return;
  }
  // These three fields read as not applicable unless a route below fills them; unicode and utf8
  // start empty instead.
  for (char* field : {t->codePage, t->euc, t->jis}) strcpy(field, "----");
  const CaretCodeFacts* f = &in->caret;
  if (!f->bytes) return;
  // A column equal to the length is the caret behind the last character: there the line end is
  // shown, except on the last row.
  if (f->column == f->length && (f->rowFlags & ROW_LINE_END) && !f->lastRow) FillLineEnd(f, t);
  else if (f->column >= 0 && f->column < f->length) FillCharacter(f, t);
}

int ShowCharCodeCommand(SettingsContext* context, int atCursor) {
  // A set charCode means the dialog is already open in this context, so a second request returns
  // 0.
  if (!context || context->charCode) return 0;
  EditorInstance* instance = context->instance;
  CharCodeInput input = {};
  CaretCodeFacts& f = input.caret;
  if (!CaretCodeFactsOf(instance, &f)) return 0;
  // The dialog names the code page by its number.
  if (f.codePage == CP_ACP) f.codePage = GetACP();
  CharCodeRun run = {};
  // CP_ACP must be replaced before this, or the tests for 932 would miss a system whose own code
  // page it is.
  CharCodeFill(&input, &run.texts);
  run.atCursor = atCursor;
  context->charCode = &run;
  const INT_PTR result = AppDialogBox(instance, IDD_CHAR_CODE, PageWrapper<CharCodeDialog>);
  // The run ends with this function; a pointer left behind would dangle and block the next call.
  context->charCode = nullptr;
  return static_cast<int>(result);
}
