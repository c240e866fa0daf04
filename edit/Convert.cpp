#include "edit/Convert.h"

#include <windows.h>
#include <string.h>

#include <new>
#include <string>

#include "edit/Caret.h"
#include "text/CharClass.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "edit/Reflow.h"
#include "draw/ViewDrawState.h"
#include "draw/FontSet.h"
#include "text/WordDivision.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

constexpr UINT CP_JAPANESE = 932;
constexpr unsigned char VOICED_MARK = 0xDE, SEMI_VOICED_MARK = 0xDF;

// The tables, written here in UTF-8 and turned into code-page 932 pairs once.
const char kFullAscii[] =
    u8"！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿｀"
    u8"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
const char kFullKatakana[] =
    u8"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
const char kHiragana[] =
    u8"。「」、・をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん゛゜";
// Pairs of a half-width base and its full-width voiced or semi-voiced form.
const char kVoicedKatakana[] = u8"ｶガｷギｸグｹゲｺゴｻザｼジｽズｾゼｿゾﾀダﾁヂﾂヅﾃデﾄドﾊバﾋビﾌブﾍベﾎボｳヴ";
const char kSemiVoicedKatakana[] = u8"ﾊパﾋピﾌプﾍペﾎポ";
const char kVoicedHiragana[] = u8"ｶがｷぎｸぐｹげｺごｻざｼじｽずｾぜｿぞﾀだﾁぢﾂづﾃでﾄどﾊばﾋびﾌぶﾍべﾎぼ";
const char kSemiVoicedHiragana[] = u8"ﾊぱﾋぴﾌぷﾍぺﾎぽ";

struct Pair {
  uint16_t full;       // lead * 256 + trail
  unsigned char half;  // base byte
  unsigned char mark;  // 0, VOICED_MARK or SEMI_VOICED_MARK
};

struct Tables {
  uint16_t ascii[94];       // 0x21..0x7E
  uint16_t katakana[63];    // 0xA1..0xDF
  uint16_t hiragana[63];
  Pair voicedKata[32];
  int voicedKataCount;
  Pair voicedHira[32];
  int voicedHiraCount;
};

int ToCp932(const char* utf8, unsigned char* out, int capacity) {
  WCHAR wide[256];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  return n > 0 ? WideCharToMultiByte(CP_JAPANESE, 0, wide, n - 1, (char*)out, capacity, nullptr, nullptr) : 0;
}

void FillFull(const char* utf8, uint16_t* into, int count) {
  unsigned char bytes[512];
  int n = ToCp932(utf8, bytes, sizeof bytes);
  for (int i = 0; i < count && 2 * i + 1 < n; i++) into[i] = (uint16_t)(bytes[2 * i] << 8 | bytes[2 * i + 1]);
}

int FillPairs(const char* utf8, unsigned char mark, Pair* into, int at) {
  unsigned char bytes[256];
  int n = ToCp932(utf8, bytes, sizeof bytes);
  for (int i = 0; i + 2 < n;) {
    if (bytes[i] == ' ') {
      i++;
      continue;
    }
    into[at++] = Pair{(uint16_t)(bytes[i + 1] << 8 | bytes[i + 2]), bytes[i], mark};
    i += 3;
  }
  return at;
}

const Tables& T() {
  static Tables t;
  static bool made = false;
  if (!made) {
    FillFull(kFullAscii, t.ascii, 94);
    FillFull(kFullKatakana, t.katakana, 63);
    FillFull(kHiragana, t.hiragana, 63);
    t.voicedKataCount = FillPairs(kSemiVoicedKatakana, SEMI_VOICED_MARK, t.voicedKata,
                                  FillPairs(kVoicedKatakana, VOICED_MARK, t.voicedKata, 0));
    t.voicedHiraCount = FillPairs(kSemiVoicedHiragana, SEMI_VOICED_MARK, t.voicedHira,
                                  FillPairs(kVoicedHiragana, VOICED_MARK, t.voicedHira, 0));
    made = true;
  }
  return t;
}

constexpr uint16_t FULL_SPACE = 0x8140;
constexpr int MIDDLE_DOT_INDEX = 4;   // "・" has no half-width form of its own here

int Lead(unsigned char b) { return IsDBCSLeadByteEx(CP_JAPANESE, b); }
int HalfKana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// Unicode ranges of hiragana and katakana that have a partner in the other script.
uint16_t SwapKanaScript(uint16_t ch, int toKatakana) {
  char in[2] = {(char)(ch >> 8), (char)ch};
  WCHAR w;
  if (MultiByteToWideChar(CP_JAPANESE, MB_ERR_INVALID_CHARS, in, 2, &w, 1) != 1) return ch;
  if (toKatakana && w >= 0x3041 && w <= 0x3096) w = (WCHAR)(w + 0x60);
  else if (!toKatakana && w >= 0x30A1 && w <= 0x30F6) w = (WCHAR)(w - 0x60);
  else return ch;
  char out[2];
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(CP_JAPANESE, 0, &w, 1, out, 2, nullptr, &usedDefault) != 2 || usedDefault) return ch;
  return (uint16_t)((unsigned char)out[0] << 8 | (unsigned char)out[1]);
}

void Put2(CAddBuffer* out, uint16_t ch) {
  char b[2] = {(char)(ch >> 8), (char)ch};
  AddBufferAppend(out, b, 2);
}

void PutHalf(CAddBuffer* out, uint32_t r) {
  if (r < 256) {
    char b = (char)r;
    AddBufferAppend(out, &b, 1);
  } else {
    Put2(out, (uint16_t)r);
  }
}

// A half-width kana (with the mark after it, when it takes one) as its full-width form.
uint16_t FullKana(unsigned char base, unsigned char mark, int hiragana, int* usedMark) {
  const Tables& t = T();
  *usedMark = 0;
  if (mark == VOICED_MARK || mark == SEMI_VOICED_MARK) {
    const Pair* pairs = hiragana ? t.voicedHira : t.voicedKata;
    int count = hiragana ? t.voicedHiraCount : t.voicedKataCount;
    for (int i = 0; i < count; i++)
      if (pairs[i].half == base && pairs[i].mark == mark) {
        *usedMark = 1;
        return pairs[i].full;
      }
  }
  return (hiragana ? t.hiragana : t.katakana)[base - 0xA1];
}

int TabStop(int column, int tabWidth) { return (column / tabWidth + 1) * tabWidth; }

}  // namespace

uint32_t ConvertCharWidth(uint32_t ch, int sets) {
  const Tables& t = T();
  if (sets & WIDTH_ASCII)
    for (int i = 0; i < 94; i++)
      if (t.ascii[i] == ch) return 0x21u + i;
  if (sets & WIDTH_KATAKANA) {
    for (int i = 0; i < 63; i++)
      if (t.katakana[i] == ch) return i == MIDDLE_DOT_INDEX ? ch : 0xA1u + i;
    for (int i = 0; i < t.voicedKataCount; i++)
      if (t.voicedKata[i].full == ch) return (uint32_t)t.voicedKata[i].half << 8 | t.voicedKata[i].mark;
  }
  if (sets & WIDTH_HIRAGANA) {
    if (ch == FULL_SPACE) return 0x20;
    for (int i = 0; i < 63; i++)
      if (t.hiragana[i] == ch) return i == MIDDLE_DOT_INDEX ? ch : 0xA1u + i;
    for (int i = 0; i < t.voicedHiraCount; i++)
      if (t.voicedHira[i].full == ch) return (uint32_t)t.voicedHira[i].half << 8 | t.voicedHira[i].mark;
  }
  return ch;
}

int ConvertStringWidth(char* text, int withHiragana) {
  int sets = WIDTH_ASCII | WIDTH_KATAKANA | (withHiragana ? WIDTH_HIRAGANA : 0);
  unsigned char* p = reinterpret_cast<unsigned char*>(text);
  int o = 0, i = 0;
  while (p[i]) {
    if (Lead(p[i]) && p[i + 1]) {
      uint32_t ch = (uint32_t)p[i] << 8 | p[i + 1];
      uint32_t r = ConvertCharWidth(ch, sets);
      if (r < 256) {
        p[o++] = (unsigned char)r;
      } else {
        p[o++] = (unsigned char)(r >> 8);
        p[o++] = (unsigned char)r;
      }
      i += 2;
    } else {
      p[o++] = p[i++];
    }
  }
  p[o] = 0;
  return o;
}

void ConvertText(const char* text, int length, int kind, int tabWidth, int startColumn, CAddBuffer* out) {
  const Tables& t = T();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  if (tabWidth < 1) tabWidth = 8;
  int column = startColumn;
  while (p < end) {
    unsigned char b = *p;
    if (b == 0x1A && EscapeAt((const char*)p, (const char*)end)) {   // escapes pass unchanged
      AddBufferAppend(out, p, 4);
      column += EscapeWidth((const char*)p);
      p += 4;
      continue;
    }
    if (b == '\r' || b == '\n') {
      AddBufferAppend(out, p++, 1);
      column = 0;
      continue;
    }
    if (kind == CONVERT_TABS_TO_SPACES || kind == CONVERT_SPACES_TO_TABS) {
      if (kind == CONVERT_TABS_TO_SPACES && b == '\t') {
        int stop = TabStop(column, tabWidth);
        for (; column < stop; column++) AddBufferAppend(out, " ", 1);
        p++;
        continue;
      }
      if (kind == CONVERT_SPACES_TO_TABS && b == ' ') {
        // A run of two or more spaces that reaches a TAB stop becomes a TAB; a single space
        // and the spaces after the last stop stay.
        const unsigned char* run = p;
        while (run < end && *run == ' ') {
          int stop = TabStop(column, tabWidth);
          int room = stop - column;
          if (end - run >= room) {
            int k = 0;
            while (k < room && run[k] == ' ') k++;
            if (k == room && room >= 2) {
              AddBufferAppend(out, "\t", 1);
              run += room;
              column = stop;
              continue;
            }
          }
          AddBufferAppend(out, " ", 1);
          run++;
          column++;
        }
        p = run;
        continue;
      }
      int two = Lead(b) && p + 1 < end;
      AddBufferAppend(out, p, two ? 2 : 1);
      column += two ? 2 : (b == '\t' ? TabStop(column, tabWidth) - column : 1);
      p += two ? 2 : 1;
      continue;
    }
    if (Lead(b) && p + 1 < end) {
      uint16_t ch = (uint16_t)(b << 8 | p[1]);
      p += 2;
      column += 2;
      switch (kind) {
        case CONVERT_UPPER:
          Put2(out, ch >= 0x8281 && ch <= 0x829A ? (uint16_t)(ch - 0x21) : ch);
          break;
        case CONVERT_LOWER:
          Put2(out, ch >= 0x8260 && ch <= 0x8279 ? (uint16_t)(ch + 0x21) : ch);
          break;
        case CONVERT_TO_HALF:
          PutHalf(out, ConvertCharWidth(ch, WIDTH_ASCII | WIDTH_KATAKANA | WIDTH_HIRAGANA));
          break;
        case CONVERT_TO_HALF_ALPHABET:
          PutHalf(out, ConvertCharWidth(ch, WIDTH_ASCII));
          break;
        case CONVERT_TO_HALF_KATAKANA:
          PutHalf(out, ConvertCharWidth(ch, WIDTH_KATAKANA));
          break;
        case CONVERT_TO_FULL_HIRAGANA:
          Put2(out, SwapKanaScript(ch, 0));
          break;
        case CONVERT_TO_FULL_KATAKANA:
          Put2(out, SwapKanaScript(ch, 1));
          break;
        default:
          Put2(out, ch);
      }
      continue;
    }
    p++;
    column++;
    switch (kind) {
      case CONVERT_UPPER:
        b = (unsigned char)(b >= 'a' && b <= 'z' ? b - 32 : b);
        break;
      case CONVERT_LOWER:
        b = (unsigned char)(b >= 'A' && b <= 'Z' ? b + 32 : b);
        break;
      case CONVERT_SWAP_CASE:
        b = (unsigned char)(b >= 'a' && b <= 'z' ? b - 32 : b >= 'A' && b <= 'Z' ? b + 32 : b);
        break;
      case CONVERT_TO_FULL_HIRAGANA:
      case CONVERT_TO_FULL_KATAKANA:
      case CONVERT_TO_FULL_ALPHABET:
        if (b >= 0x21 && b <= 0x7E) {
          Put2(out, t.ascii[b - 0x21]);
          continue;
        }
        if (b == ' ' && kind != CONVERT_TO_FULL_ALPHABET) {
          Put2(out, FULL_SPACE);
          continue;
        }
        if (HalfKana(b) && kind != CONVERT_TO_FULL_ALPHABET) {
          int usedMark;
          Put2(out, FullKana(b, p < end ? *p : 0, kind == CONVERT_TO_FULL_HIRAGANA, &usedMark));
          p += usedMark;
          continue;
        }
        break;
      case CONVERT_TO_FULL_KATAKANA_ONLY:
        if (HalfKana(b)) {
          int usedMark;
          Put2(out, FullKana(b, p < end ? *p : 0, 0, &usedMark));
          p += usedMark;
          continue;
        }
        break;
      default:
        break;
    }
    AddBufferAppend(out, &b, 1);
  }
}

int ConvertSelection(EditState* e, ClipHost* h, int kind) {
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1) || e->box || IsDocReadOnly(e)) {
    if (IsDocReadOnly(e)) ShowReadOnlyMessage(e);
    else EditBeep(e);
    return 0;
  }
  int size = SelectionByteSize(e, 0);
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)size + 16));
  if (!text) return 0;
  // The rows' own line ends, so that a converted LF-only line stays LF-only.
  int n = CopyAsRtf(e, h, text, 0, CLIP_FORM_INTERNAL, nullptr, size + 16, nullptr, nullptr, 1) - 1;
  CAddBuffer converted;
  ConvertText(text, n, kind, e->text->layout.tabWidth, ByteToDisplayColumn(e->text, r0, c0), &converted);
  TW_FREE(text);
  int ok = ReplaceSelectionWithText(e, converted.data);
  if (ok) EditSetSelection(e, r0, c0, e->caret->nRow, e->caret->nCol, 0);
  return ok;
}

void ToggleCaseAtCaret(EditState* e) {
  TextView* v = e->caret;
  CText* t = e->text;
  if (!CheckEditable(e)) return;
  TextPageStore* s = t->store;
  const uint32_t rowText = RowLength(&s->rows[v->nRow]) - (v->nRow == s->lastRow && RowLength(&s->rows[v->nRow]) >= 5 ? 5 : 0);
  if (v->nRow <= s->lastRow && (s->rows[v->nRow].flags & ROW_RESIDENT || EnsureLinePage(s, v->nRow)) &&
      (uint32_t)v->nCol < rowText) {
    unsigned char b = (unsigned char)RowBytes(s, v->nRow)[v->nCol];
    char other = 0;
    if (b >= 'a' && b <= 'z') other = (char)(b - 32);
    else if (b >= 'A' && b <= 'Z') other = (char)(b + 32);
    if (other) {
      char removed[4];
      ReplaceBytesAtCaret(e, 1, 1, &other, removed, sizeof removed);
      SearchAreaRange area;
      EditSearchArea(e, &area);
      UndoSaveShortText(e->undo, removed, 0, &area);
      FlushEditRedraw(e, v->nRow, v->nCol);
      AfterLineEdit(e);
    }
  }
  CaretRight(v, 0);
}

// --- TSV/CSV column move -----------------------------------------------------------------

namespace {

enum FieldState { FIELD_START, FIELD_PLAIN, FIELD_QUOTED, FIELD_CLOSED };

bool LeadByte932(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

const char* FindCsvField(const char* text, int length, int n, int comma, int quoteAware, char quote, int* missing,
                         int* noSeparator) {
  const char separator = comma ? ',' : '\t';
  const char* p = text;
  const char* end = text + (length > 0 ? length : 0);
  bool sawSeparator = false;
  FieldState state = FIELD_START;
  if (n > 0) {
    while (p < end && *p && *p != '\n') {
      const char c = *p;
      if (c == quote) {
        state = state == FIELD_START || state == FIELD_CLOSED ? FIELD_QUOTED
                : state == FIELD_QUOTED                      ? FIELD_CLOSED
                                                             : FIELD_PLAIN;
        p++;
        continue;
      }
      if (c == separator && !(quoteAware && state == FIELD_QUOTED)) {
        sawSeparator = true;
        p++;
        state = FIELD_START;
        if (n == 1) {
          n = 0;
          break;
        }
        n--;
        continue;
      }
      if (state != FIELD_QUOTED) state = FIELD_PLAIN;
      p += LeadByte932((unsigned char)c) && p + 1 < end ? 2 : 1;
    }
  }
  if (missing) *missing = n > 0 ? n : 0;
  if (noSeparator) *noSeparator = sawSeparator ? 0 : 1;
  return p;
}

int MoveCsvColumnsInLine(const char* text, int length, char* dest, int first, int last, int target, int comma) {
  int missTarget = 0, missFirst = 0, missLast = 0, none;
  const char* t = FindCsvField(text, length, target, comma, 1, '"', &missTarget, &none);
  const char* f = FindCsvField(text, length, first, comma, 1, '"', &missFirst, &none);
  const char* l = FindCsvField(f, length - (int)(f - text), last - first, comma, 1, '"', &missLast, &none);
  int worst = missTarget > missFirst ? missTarget : missFirst;
  if (missFirst + missLast > worst) worst = missFirst + missLast;
  if (worst > 0) return worst;
  const char* end = text + length;
  char* o = dest;
  auto put = [&](const char* a, const char* b) {
    memcpy(o, a, (size_t)(b - a));
    o += b - a;
  };
  if (l > f && t < f) {
    put(text, t), put(f, l), put(t, f), put(l, end);
  } else if (l > f && t > l) {
    put(text, f), put(l, t), put(f, l), put(t, end);
  } else {
    put(text, end);
  }
  return 0;
}

namespace {

using Bytes = std::basic_string<char, std::char_traits<char>, CheckedStdAllocator<char>>;

// The bytes of the logical line from row (its rows joined, no line end, no "[EOF]") and
// its last row. A refused allocation throws.
Bytes GatherLine(EditState* e, uint32_t row, uint32_t* lastOfLine) {
  TextPageStore* s = e->text->store;
  Bytes out;
  uint32_t r = row;
  for (;; r++) {
    if (!(s->rows[r].flags & ROW_RESIDENT) && !EnsureLinePage(s, r)) throw std::bad_alloc();
    int32_t n = (int32_t)RowLength(&s->rows[r]);
    if (r == s->lastRow) n = n >= 5 ? n - 5 : 0;
    out.append(RowBytes(s, r), (size_t)n);
    if (r >= s->lastRow || (s->rows[r].flags & ROW_LINE_END)) break;
  }
  *lastOfLine = r;
  return out;
}

// Column positions of the font set are cumulative: the widths move like the fields.
void MoveColumnWidths(EditState* e, int first, int last, int target) {
  if (!e->view || !e->view->fontSet || first < 0 || last >= RELAYOUT_COLUMNS) return;
  int32_t* x = e->view->fontSet->columnX;
  static int32_t widths[RELAYOUT_COLUMNS], moved[RELAYOUT_COLUMNS];
  for (int i = 0; i < RELAYOUT_COLUMNS; i++) widths[i] = x[i] - (i ? x[i - 1] : 0);
  const int blockEnd = last + 1;
  if (target > RELAYOUT_COLUMNS) target = RELAYOUT_COLUMNS;
  int o = 0;
  auto put = [&](int a, int b) {
    for (int i = a; i < b; i++) moved[o++] = widths[i];
  };
  if (target < first) put(0, target), put(first, blockEnd), put(target, first), put(blockEnd, RELAYOUT_COLUMNS);
  else put(0, first), put(blockEnd, target), put(first, blockEnd), put(target, RELAYOUT_COLUMNS);
  int64_t sum = 0;
  for (int i = 0; i < RELAYOUT_COLUMNS; i++) {
    sum += moved[i];
    x[i] = sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
  }
}

}  // namespace

int MoveTsvColumns(EditState* e, int target) {
  if (!e || !e->text || !e->text->store || !e->selectionExists || !e->box || !e->tsvColumnSelection) return 0;
  if (!CheckEditable(e)) return 0;
  const int first = e->tsvFirstColumn, last = e->tsvLastColumn;
  if (target < 0 || (target >= first && target <= last + 1)) return 0;
  CText* t = e->text;
  TextPageStore* s = t->store;
  const int comma = t->layout.commaSeparator ? 1 : 0;
  const char separator = comma ? ',' : '\t';
  uint32_t row = 0, endRow = s->lastRow;
  const CaretEditableRange* range = e->caret && e->caret->host ? e->caret->host->editable : nullptr;
  if (range && range->on) row = range->first, endRow = range->last < endRow ? range->last : endRow;
  LineStartRow(t, &row);
  EditClearSelection(e);
  UndoBeginGroup(e->undo);
  e->multiEdit = 1;
  e->multiEditByte = 1;
  int changed = 0;
  try {
    while (row <= endRow && row <= s->lastRow) {
      uint32_t lastOfLine;
      Bytes line = GatherLine(e, row, &lastOfLine);
      const bool lastLine = lastOfLine >= s->lastRow;
      Bytes moved(line.size(), '\0');
      int lacking = MoveCsvColumnsInLine(line.data(), (int)line.size(), &moved[0], first, last + 1, target, comma);
      if (lacking > 0) {
        // The document's last line, empty after the last line end, ends the walk unpadded.
        if (lastLine && line.empty()) break;
        line.append((size_t)lacking, separator);
        moved.assign(line.size(), '\0');
        lacking = MoveCsvColumnsInLine(line.data(), (int)line.size(), &moved[0], first, last + 1, target, comma);
      }
      uint32_t stored;
      if (lacking == 0 && moved != GatherLine(e, row, &stored)) {
        int32_t endCol = (int32_t)RowLength(&s->rows[lastOfLine]);
        if (lastOfLine == s->lastRow) endCol = endCol >= 5 ? endCol - 5 : 0;
        const uint32_t rowsBefore = s->lastRow;
        SetCaretRowCol(e->caret, lastOfLine, endCol);
        EditSetSelection(e, row, 0, lastOfLine, endCol, 0);
        if (!ReplaceSelectionWithText(e, moved.c_str())) break;
        changed = 1;
        // The line may wrap into another number of rows now.
        const int64_t grown = (int64_t)s->lastRow - (int64_t)rowsBefore;
        lastOfLine = (uint32_t)((int64_t)lastOfLine + grown);
        endRow = (uint32_t)((int64_t)endRow + grown);
      }
      if (lastLine) break;
      row = lastOfLine + 1;
    }
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(__LINE__);   // the lines moved so far stay, recorded
  }
  e->multiEdit = 0;
  e->multiEditByte = 0;
  UndoEndGroup(e->undo);
  MoveColumnWidths(e, first, last, target);
  InvalidateTextWindow(e);
  return changed;
}

int RegisterNoDivideWord(EditState* e, ClipHost* h, HWND owner) {
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1) || e->box) return 0;
  const int size = SelectionByteSize(e, 0);
  if (size <= 0 || size >= 128) return 0;
  char word[140];
  int noCodePageForm = 0;
  CopyAsRtf(e, h, word, 0, CLIP_FORM_CODE_PAGE, &noCodePageForm, sizeof word, nullptr, nullptr, 0);
  if (noCodePageForm) {
    EditBeep(e);
    return 0;
  }
  LoadRaVedOdo();
  if (!g_noDiv.RegistNoDivWord(owner, word)) return 0;
  g_noDiv.CheckNoDivConfigUpdated();
  InvalidateTextWindow(e);
  ReflowWholeDocument(e->text, e->caret, e->view);
  return 1;
}
