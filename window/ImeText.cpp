#include "window/ImeText.h"
#include "window/Ime.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "edit/Convert.h"
#include "edit/Edit.h"
#include "platform/InternalText.h"
#include "edit/CaretPlace.h"
#include "text/Rows.h"
#include "window/DispatchSelection.h"
#include "shell/WindowDoc.h"
#include "window/WindowParts.h"
#include "shell/WindowDoc.h"

namespace {

constexpr uint32_t kHeaderBytes = 32;
constexpr int kMaxLineBytes = 4000;
constexpr int kEndMarkBytes = 5;

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of the character at p (an escape 4, a double-byte pair 2).
int CharBytes(const char* p, const char* end) {
  if (*p == 0x1A && end - p >= 4 && IsEscapeSequence(p)) return 4;
  if (IsLead(static_cast<unsigned char>(*p)) && end - p >= 2) return 2;
  return 1;
}

// Offsets of the character starts of the line up to and including length.
int CharStarts(const char* line, int length, int* starts, int capacity) {
  int n = 0;
  for (int i = 0; i < length && n < capacity - 1;) {
    starts[n++] = i;
    i += CharBytes(line + i, line + length);
  }
  starts[n++] = length;
  return n;
}

int IndexOf(const int* starts, int n, int offset) {
  for (int i = 0; i < n; i++)
    if (starts[i] >= offset) return i;
  return n - 1;
}

int Units(UINT codePage, const char* bytes, int length, WCHAR* out, int capacity) {
  if (length <= 0) return 0;
  return MultiByteToWideChar(codePage, 0, bytes, length, out, capacity);
}

// The caret's logical line as one run of bytes (without the end mark), and the caret's
// offset in it.
int LineBytes(EditorInstance* instance, uint32_t row, int32_t column, char* out, int capacity, int* caret,
              uint32_t* firstRow) {
  CText* t = &instance->doc.text;
  TextPageStore* s = t->store;
  uint32_t first = row;
  LineStartRow(t, &first);
  *firstRow = first;
  int used = 0;
  *caret = -1;
  for (uint32_t r = first; r <= s->lastRow; r++) {
    if (!EnsureLinePage(s, r)) return -1;
    int n = static_cast<int>(RowLength(&s->rows[r]));
    if (r == s->lastRow) n = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
    if (r == row) {
      if (column > n) return -1;
      *caret = used + column;
    }
    if (used + n > capacity) n = capacity - used;
    memcpy(out + used, RowBytes(s, r), static_cast<size_t>(n));
    used += n;
    if ((s->rows[r].flags & ROW_LINE_END) || used >= capacity) break;
  }
  return *caret < 0 ? -1 : used;
}

// The row and byte column of a byte offset into the logical line that starts at firstRow.
void LineOffsetToRowColumn(TextPageStore* s, uint32_t firstRow, int offset, uint32_t* row, int32_t* column) {
  uint32_t r = firstRow;
  int32_t c = offset;
  while (r < s->lastRow && c > static_cast<int32_t>(RowLength(&s->rows[r])) && !(s->rows[r].flags & ROW_LINE_END)) {
    c -= static_cast<int32_t>(RowLength(&s->rows[r]));
    r++;
  }
  *row = r, *column = c;
}

}  // namespace

uint32_t FillReconvertRecord(const ReconvertSource* src, RECONVERTSTRING* record, uint32_t capacity,
                             int* startOffset, int* charsBefore) {
  if (src->caret < 0 || src->caret > src->length || src->caretEnd < src->caret || src->caretEnd > src->length ||
      capacity < kReconvertRecordBytes)
    return 0;
  static int starts[kMaxLineBytes + 1];
  const int n = CharStarts(src->line, src->length, starts, kMaxLineBytes + 1);
  const int at = IndexOf(starts, n, src->caret), endAt = IndexOf(starts, n, src->caretEnd);
  const int from = at > src->count ? at - src->count : 0;
  const int to = endAt + src->count < n - 1 ? endAt + src->count : n - 1;
  WCHAR* text = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(record) + kHeaderBytes);
  const int room = static_cast<int>((capacity - kHeaderBytes) / sizeof(WCHAR)) - 1;
  int units = Units(src->codePage, src->line + starts[from], starts[at] - starts[from], text, room);
  if (units < 0 || (starts[at] > starts[from] && units == 0)) return 0;
  const int before = units;
  int comp = 0;
  if (src->composition && src->compositionUnits > 0) {
    comp = src->compositionUnits < src->count ? src->compositionUnits : src->count;
    if (units + comp > room) return 0;
    memcpy(text + units, src->composition, static_cast<size_t>(comp) * sizeof(WCHAR));
    units += comp;
  }
  // What follows the caret, a selection included: the composition is not in the text.
  const int after = Units(src->codePage, src->line + starts[at], starts[to] - starts[at], text + units, room - units);
  if (starts[to] > starts[at] && after == 0) return 0;
  units += after;
  text[units] = 0;
  record->dwSize = capacity;
  record->dwVersion = 0;
  record->dwStrLen = static_cast<DWORD>(units);
  record->dwStrOffset = kHeaderBytes;
  record->dwCompStrLen = static_cast<DWORD>(comp);
  record->dwCompStrOffset = static_cast<DWORD>(before * sizeof(WCHAR));
  record->dwTargetStrLen = static_cast<DWORD>(comp);
  record->dwTargetStrOffset = static_cast<DWORD>(before * sizeof(WCHAR));
  if (startOffset) *startOffset = starts[from];
  if (charsBefore) *charsBefore = at - from;
  return static_cast<uint32_t>(src->count) * 6 + kHeaderBytes;
}

uint32_t BuildReconvertString(EditorInstance* instance, RECONVERTSTRING* record, uint32_t capacity, int count,
                              int withComposition) {
  CText* t = &instance->doc.text;
  if (!t->rows || !t->store || !record) return 0;
  static char line[kMaxLineBytes];
  uint32_t row = instance->caret.nRow, endRow = row;
  int32_t column = instance->caret.nCol, endColumn = column;
  uint32_t r0, r1;
  int32_t c0, c1;
  if (instance->edit.selection == 1 && SelectionEnds(instance, &r0, &c0, &r1, &c1)) {
    row = r0, column = c0, endRow = r1, endColumn = c1;
  }
  int caret = 0, caretEnd = 0;
  uint32_t firstRow = 0, endFirst = 0;
  const int length = LineBytes(instance, row, column, line, kMaxLineBytes, &caret, &firstRow);
  if (length < 0) return 0;
  static char scratch[kMaxLineBytes];
  // A selection that runs past its line ends the record at the line's end.
  if (LineBytes(instance, endRow, endColumn, scratch, kMaxLineBytes, &caretEnd, &endFirst) < 0 || endFirst != firstRow)
    caretEnd = length;
  WCHAR composition[256];
  int compositionUnits = 0;
  if (withComposition && instance->hwndClient) {
    if (HIMC context = ImmGetContext(instance->hwndClient)) {
      const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, composition, sizeof composition - sizeof(WCHAR));
      if (bytes > 0) compositionUnits = static_cast<int>(bytes / sizeof(WCHAR));
      ImmReleaseContext(instance->hwndClient, context);
    }
  }
  ReconvertSource src = {line, length, caret, caretEnd, count, t->layout.codePage ? t->layout.codePage : 932,
                         compositionUnits ? composition : nullptr, compositionUnits};
  int start = 0;
  const uint32_t size = FillReconvertRecord(&src, record, capacity, &start, nullptr);
  if (!size) return 0;
  // The start as (row, column): walk the line's rows from its first.
  uint32_t startRow = firstRow;
  int32_t startColumn = start;
  TextPageStore* s = t->store;
  while (startRow < s->lastRow && startColumn > static_cast<int32_t>(RowLength(&s->rows[startRow])) &&
         !(s->rows[startRow].flags & ROW_LINE_END)) {
    startColumn -= static_cast<int32_t>(RowLength(&s->rows[startRow]));
    startRow++;
  }
  instance->reconvertStartRow = startRow;
  instance->reconvertStartColumn = startColumn;
  return size;
}

void SelectReconvertRange(EditorInstance* instance, const RECONVERTSTRING* record) {
  CText* t = &instance->doc.text;
  if (!t->rows || !t->store || !record) return;
  static char line[kMaxLineBytes];
  int start = 0;
  uint32_t firstRow = 0;
  const int length =
      LineBytes(instance, instance->reconvertStartRow, instance->reconvertStartColumn, line, kMaxLineBytes, &start, &firstRow);
  if (length < 0) return;
  static int starts[kMaxLineBytes + 1];
  const int n = CharStarts(line, length, starts, kMaxLineBytes + 1);
  const int at = IndexOf(starts, n, start);
  // Offsets in the record count UTF-16 units: each character of the line gives the units
  // it converts to.
  auto advance = [&](int from, DWORD units) {
    int i = from;
    DWORD done = 0;
    WCHAR w[4];
    while (i < n - 1 && done < units) {
      const int u = Units(t->layout.codePage ? t->layout.codePage : 932, line + starts[i], starts[i + 1] - starts[i], w, 4);
      done += static_cast<DWORD>(u > 0 ? u : 1);
      i++;
    }
    return i;
  };
  const int first = advance(at, record->dwCompStrOffset / sizeof(WCHAR));
  const int last = advance(first, record->dwCompStrLen);
  uint32_t r0, r1;
  int32_t c0, c1;
  LineOffsetToRowColumn(t->store, firstRow, starts[first], &r0, &c0);
  LineOffsetToRowColumn(t->store, firstRow, starts[last], &r1, &c1);
  CancelSelectionNow(instance);
  MoveCaretTo(&instance->caret, r0, c0, PLACE_SCROLL);
  if (r1 != r0 || c1 != c0) SelectRange(instance, r0, c0, r1, c1);
}

void AdjustSelectionToReconvertRange(EditorInstance* instance, const RECONVERTSTRING* record) {
  if (!record || record->dwCompStrLen == record->dwStrLen) return;
  // The chosen range counts from the remembered start, so the record is read from there.
  RECONVERTSTRING fromStart = *record;
  fromStart.dwCompStrOffset = 0;
  CancelSelectionNow(instance);
  SelectReconvertRange(instance, &fromStart);
}

int TrimReconvertBytes(const char* bytes, int length, int* skip, int* keep) {
  int start = 0, end = length;
  const char* stop = bytes + length;
  bool seenText = false;
  for (int i = 0; i < length;) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const int n = CharBytes(bytes + i, stop);
    if (n == 1 && b < 0x20) {
      if (!seenText) {
        start = i + 1;
      } else {
        end = i;
        break;
      }
    } else {
      seenText = true;
    }
    i += n;
  }
  if (end < start) end = start;
  *skip = start;
  *keep = end - start;
  return start == 0 && end == length ? 1 : 0;
}

int TrimSelectionForReconvert(EditorInstance* instance) {
  CText* t = &instance->doc.text;
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!t->rows || !t->store || !SelectionEnds(instance, &r0, &c0, &r1, &c1)) return 1;
  static char line[kMaxLineBytes];
  int start = 0, end = 0;
  uint32_t firstRow = 0, endFirst = 0;
  const int length = LineBytes(instance, r0, c0, line, kMaxLineBytes, &start, &firstRow);
  if (length < 0) return 1;
  static char scratch[kMaxLineBytes];
  bool cut = false;
  // A selection past the first logical line stops at that line's end.
  if (LineBytes(instance, r1, c1, scratch, kMaxLineBytes, &end, &endFirst) < 0 || endFirst != firstRow) {
    end = length;
    cut = true;
  }
  int skip = 0, keep = 0;
  if (!TrimReconvertBytes(line + start, end - start, &skip, &keep)) cut = true;
  if (!cut) return 1;
  uint32_t a, b;
  int32_t ac, bc;
  LineOffsetToRowColumn(t->store, firstRow, start + skip, &a, &ac);
  LineOffsetToRowColumn(t->store, firstRow, start + skip + keep, &b, &bc);
  CancelSelectionNow(instance);
  MoveCaretTo(&instance->caret, a, ac, PLACE_SCROLL);
  if (keep > 0) SelectRange(instance, a, ac, b, bc);
  AppMessageBox(instance, instance->hwndFrame, "Include control-code.\nSelection was auto adjusted.", nullptr,
                MB_OK | MB_ICONWARNING);
  return 0;
}

namespace {

constexpr int kReconvertLimit = 256;
constexpr uint32_t kAroundCaretSize = 92;

// The text handed to the input method as new input, to be converted there.
void ImeConvertText(EditorInstance* instance, const WCHAR* text, int units) { ReconvertText(instance, text, units); }

// The record the input method is asked with, then told to reconvert.
void QueryAndReconvert(EditorInstance* instance, RECONVERTSTRING* record, bool adjust) {
  HIMC context = instance->hwndClient ? ImmGetContext(instance->hwndClient) : nullptr;
  if (!context) return;
  const DWORD size = record->dwSize;
  if (ImmSetCompositionStringW(context, SCS_QUERYRECONVERTSTRING, record, size, nullptr, 0)) {
    if (adjust) AdjustSelectionToReconvertRange(instance, record);
    else SelectReconvertRange(instance, record);
    instance->client.imeReconvert = 1;
    // Commands wait while the input method reconverts, until its composition ends; one that
    // takes the string without composing would leave the window refusing every command.
    if (!ImmSetCompositionStringW(context, SCS_SETRECONVERTSTRING, record, size, nullptr, 0) ||
        !instance->client.imeComposing)
      instance->client.imeReconvert = 0;
  }
  ImmReleaseContext(instance->hwndClient, context);
}

}  // namespace

void ReconvertCommand(EditorInstance* instance) {
  EditState* e = EditingPart(instance);
  alignas(RECONVERTSTRING) static BYTE block[kReconvertRecordBytes];
  auto* record = reinterpret_cast<RECONVERTSTRING*>(block);
  if (!e || !instance->doc.text.rows || IsDocReadOnly(e)) {
    ErrorBeep(instance);
    return;
  }
  if (instance->edit.selection != 1) {
    // Around the caret: the input method picks the range within ten characters each side.
    memset(block, 0, sizeof block);
    if (BuildReconvertString(instance, record, sizeof block, 10, 0)) {
      record->dwSize = kAroundCaretSize;
      record->dwCompStrLen = record->dwTargetStrLen = 0;
      record->dwTargetStrOffset = record->dwCompStrOffset;
      QueryAndReconvert(instance, record, false);
    }
    return;
  }
  if (!TrimSelectionForReconvert(instance)) return;
  char bytes[kReconvertLimit + 1];
  const int used = OneLineSelectionBytes(instance, bytes, kReconvertLimit - 1);
  if (used < 0) {
    ErrorBeep(instance);
    return;
  }
  bytes[used] = 0;
  const int length = ConvertStringWidth(bytes, 0);
  bool plain = true;
  for (int i = 0; i < length; ++i)
    if (static_cast<unsigned char>(bytes[i]) < 0x20 || static_cast<unsigned char>(bytes[i]) > 0x7E) plain = false;
  const UINT codePage = instance->doc.text.layout.codePage ? instance->doc.text.layout.codePage : 932;
  WCHAR text[kReconvertLimit + 1];
  const int units = Units(codePage, bytes, length, text, kReconvertLimit);
  HKL layout = GetKeyboardLayout(0);
  const bool canSet = (ImmGetProperty(layout, IGP_SETCOMPSTR) & SCS_CAP_SETRECONVERTSTRING) != 0;
  if (!plain && canSet) {
    memset(block, 0, sizeof block);
    uint32_t r0, r1;
    int32_t c0, c1;
    SelectionEnds(instance, &r0, &c0, &r1, &c1);
    instance->reconvertStartRow = r0;
    instance->reconvertStartColumn = c0;
    record->dwSize = static_cast<DWORD>(kHeaderBytes + (units + 1) * sizeof(WCHAR));
    record->dwStrLen = record->dwCompStrLen = record->dwTargetStrLen = static_cast<DWORD>(units);
    record->dwStrOffset = kHeaderBytes;
    memcpy(block + kHeaderBytes, text, static_cast<size_t>(units) * sizeof(WCHAR));
    QueryAndReconvert(instance, record, true);
    return;
  }
  DeleteSelection(e);
  SyncSelectionShown(instance);
  ImeConvertText(instance, text, units);
}
