#include "window/ImeInline.h"

#include <imm.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/TextStore.h"
#include "draw/PainterHelpers.h"
#include "draw/Tateconv.h"
#include "window/WindowParts.h"
#include "window/WindowProcs.h"

namespace {

constexpr int kImeColorSlot = 49;   // "IME composition" of the Design page
constexpr int kUnderlineFromBottom = 2;

const EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

// The text window's input context for one call; released by the destructor.
struct Context {
  HWND window;
  HIMC imc;
  explicit Context(EditorInstance* instance)
      : window(instance->hwndClient), imc(window ? ImmGetContext(window) : nullptr) {}
  ~Context() {
    if (imc) ImmReleaseContext(window, imc);
  }
};

int RowPitchOf(const EditorInstance* instance) {
  return instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16;
}

// The composition is laid out as the painter lays out text, along rows (x along the row,
// y across the rows); in vertical writing every rectangle and point is turned to the
// window's own coordinates only where it meets the system. The axis of the turn: the text
// extent, or -1 writing horizontally.
int TurnExtent(EditorInstance* instance) {
  return ImeVerticalWriting(instance) ? instance->view.geometry.textExtent : -1;
}

void TurnRect(int extent, RECT* r) {
  if (extent >= 0) TateRectToDevice(extent, r);
}

void TurnPoint(int extent, POINT* p) {
  if (extent < 0) return;
  int32_t x = p->x, y = p->y;
  TatePointToDevice(extent, &x, &y);
  p->x = x;
  p->y = y;
}

// Where the row ends: the right edge of the window, or in vertical writing the bottom of
// the text area (the window's height less the horizontal bar), in row coordinates.
int RowEndOf(EditorInstance* instance) {
  const ViewDrawState& v = instance->view;
  if (ImeVerticalWriting(instance)) return v.leftMargin + v.geometry.textAreaWidth;
  return v.clientWidth;
}

bool AllocateBuffers(ImeState* ime) {
  if (ime->composition) return true;
  ime->composition = static_cast<WCHAR*>(CheckedAlloc(LMEM_ZEROINIT, kImeCompositionUnits * sizeof(WCHAR), __FILE__, __LINE__));
  ime->attributes = static_cast<uint8_t*>(CheckedAlloc(LMEM_ZEROINIT, kImeCompositionUnits, __FILE__, __LINE__));
  ime->clauses = static_cast<DWORD*>(CheckedAlloc(LMEM_ZEROINIT, kImeClauseSlots * sizeof(DWORD), __FILE__, __LINE__));
  ime->unitLeft = static_cast<int32_t*>(CheckedAlloc(LMEM_ZEROINIT, (kImeCompositionUnits + 1) * sizeof(int32_t), __FILE__, __LINE__));
  if (ime->composition && ime->attributes && ime->clauses && ime->unitLeft) return true;
  CheckedFree(ime->composition, __FILE__, __LINE__);
  CheckedFree(ime->attributes, __FILE__, __LINE__);
  CheckedFree(ime->clauses, __FILE__, __LINE__);
  CheckedFree(ime->unitLeft, __FILE__, __LINE__);
  ime->composition = nullptr;
  ime->attributes = nullptr;
  ime->clauses = nullptr;
  ime->unitLeft = nullptr;
  return false;
}

void FreeBuffers(ImeState* ime) {
  CheckedFree(ime->composition, __FILE__, __LINE__);
  CheckedFree(ime->attributes, __FILE__, __LINE__);
  CheckedFree(ime->clauses, __FILE__, __LINE__);
  CheckedFree(ime->unitLeft, __FILE__, __LINE__);
  ime->composition = nullptr;
  ime->attributes = nullptr;
  ime->clauses = nullptr;
  ime->unitLeft = nullptr;
  ime->compositionUnits = ime->clauseCount = ime->cursorUnit = 0;
}

// Bytes of internal text the first `units` units of the composition take.
int InternalBytesOf(const WCHAR* text, int units) {
  char bytes[4 * kImeCompositionUnits + 4];
  return static_cast<int>(WideToInternal(bytes, text, units) - bytes);
}

// (row, col) `bytes` further on in the document, over the rows a line wraps into.
void StepForward(TextPageStore* s, uint32_t* row, int32_t* col, int bytes) {
  while (bytes > 0 && *row < s->lastRow) {
    const int left = static_cast<int>(RowLength(&s->rows[*row])) - *col;
    if (bytes <= left || (s->rows[*row].flags & ROW_LINE_END)) {
      *col += bytes < left ? bytes : left;
      return;
    }
    bytes -= left;
    ++*row;
    *col = 0;
  }
}

// The inserted composition leaves the text. Neither its insertion nor its removal is an
// edit of the document: no undo record, no modified flag.
void RemoveFromText(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  EditState* e = EditingPart(instance);
  if (!e || !ime->inText) return;
  const bool any = ime->inlineEndRow != ime->inlineStartRow || ime->inlineEndCol != ime->inlineStartCol;
  if (any) {
    DeleteTextRange(e, ime->inlineStartRow, ime->inlineEndRow, ime->inlineStartCol, ime->inlineEndCol, 0, 1);
    FlushEditRedraw(e, ime->inlineStartRow, ime->inlineStartCol);
  }
  ime->inlineEndRow = ime->inlineStartRow;
  ime->inlineEndCol = ime->inlineStartCol;
}

// The colours of the composition: the file type's, or where those are automatic the
// normal text's (the caret line's background when the caret line shows by it).
void ChooseColors(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  const ColorEntry* table = instance->view.colors.current;
  const uint32_t text = table ? table[kImeColorSlot].text : NO_COLOR;
  const uint32_t back = table ? table[kImeColorSlot].back : NO_COLOR;
  const uint32_t normalText = table && table[0].text != NO_COLOR ? table[0].text : GetSysColor(COLOR_WINDOWTEXT);
  const uint32_t normalBack = table && table[0].back != NO_COLOR ? table[0].back : GetSysColor(COLOR_WINDOW);
  ime->compText = text != NO_COLOR ? text : normalText;
  ime->compBack = back != NO_COLOR ? back : normalBack;
  ime->colorsChosen = 1;
  const bool invisible = text == NO_COLOR && back == NO_COLOR && ime->inText;
  for (int i = 0; i < kImeCompositionWindows; ++i) ime->windowInvisible[i] = invisible ? 1 : 0;
}

// The underline in row coordinates of the window, turned about `extent` (the window's
// width in vertical writing, where it becomes a line at the left side; -1: not turned).
void DrawUnderline(HDC dc, int left, int right, int bottom, uint8_t attribute, COLORREF textColor, int extent) {
  if (right <= left) return;
  const int kind = ImeUnderlineOf(attribute);
  COLORREF color = textColor;
  int thickness = 1;
  switch (kind) {
    case IME_LINE_THICK: thickness = 2; break;
    case IME_LINE_RED: color = RGB(255, 0, 0); break;
    case IME_LINE_BLUE: color = RGB(0, 0, 255); break;
    case IME_LINE_GREEN: color = RGB(0, 255, 0); break;
    default: break;
  }
  const int y = bottom - kUnderlineFromBottom - (thickness - 1);
  HBRUSH brush = CreateSolidBrush(color);
  if (kind == IME_LINE_DOTTED) {
    for (int x = left; x < right; x += 2) {
      RECT dot = {x, y, x + 1, y + 1};
      TurnRect(extent, &dot);
      FillRect(dc, &dot, brush);
    }
  } else {
    RECT line = {left, y, right, y + thickness};
    TurnRect(extent, &line);
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
}

// The window's part of the composition, double-buffered: the text in the composition
// colours and, run by run of equal attribute (clause boundaries break runs too), its
// underline. An invisible window draws only the underlines: the text shows itself.
// Vertical writing draws the same in the window turned: the view font then is the turned
// one, whose text runs down from a point at the top right of its cell.
void PaintCompositionWindow(EditorInstance* instance, HWND window, HDC target) {
  ImeState* ime = &instance->ime;
  const int index = static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA));
  RECT client;
  GetClientRect(window, &client);
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH back = CreateSolidBrush(ime->compBack);
  FillRect(dc, &client, back);
  DeleteObject(back);
  if (index >= 0 && index < ime->windowCount && ime->composition && ime->unitLeft) {
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    const int extent = TurnExtent(instance);
    if (extent >= 0) TateRectFromDevice(extent, &place);
    // The window's own frame: its row height across, turned like the text window.
    const int inner = extent >= 0 ? client.right : -1;
    const int rowBottom = extent >= 0 ? client.right : client.bottom;
    const int first = ime->windowFirst[index], end = ime->windowEnd[index];
    HGDIOBJ oldFont = instance->fontSet.viewFont ? SelectObject(dc, instance->fontSet.viewFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ime->compText);
    if (!ime->windowInvisible[index]) {
      for (int u = first; u < end; ++u) {
        const int n = (IS_HIGH_SURROGATE(ime->composition[u]) && u + 1 < end) ? 2 : 1;
        POINT at = {ime->unitLeft[u] - place.left, 0};
        TurnPoint(inner, &at);
        TextOutW(dc, at.x, at.y, ime->composition + u, n);
        u += n - 1;
      }
    }
    int clause = 0;
    for (int u = first; u < end;) {
      while (clause < ime->clauseCount && static_cast<int>(ime->clauses[clause]) <= u) ++clause;
      const int clauseEnd = clause < ime->clauseCount ? static_cast<int>(ime->clauses[clause]) : end;
      int v = u + 1;
      while (v < end && v < clauseEnd && ime->attributes[v] == ime->attributes[u]) ++v;
      // One pixel of gap between runs, so that neighbouring clauses stay apart.
      DrawUnderline(dc, ime->unitLeft[u] - place.left, ime->unitLeft[v] - place.left - 1, rowBottom,
                    ime->attributes[u], ime->compText, inner);
      u = v;
    }
    if (oldFont) SelectObject(dc, oldFont);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

LRESULT CALLBACK CompositionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    EditorInstance* instance = WindowInstance(GetParent(window));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (instance) PaintCompositionWindow(instance, window, dc);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_NCHITTEST:
        return HTTRANSPARENT;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

// Each window is a "static" control of the text window, its index as user data and its
// painting the editor's own.
HWND MakeCompositionWindow(EditorInstance* instance, int index) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, instance->hwndClient, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, index);
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CompositionWindowProc));
  return window;
}

void DestroyWindows(ImeState* ime, int from) {
  for (int i = from; i < ime->windowCount; ++i)
    if (ime->windows[i]) {
      DestroyWindow(ime->windows[i]);
      ime->windows[i] = nullptr;
    }
  if (ime->windowCount > from) ime->windowCount = from;
}

// Where each unit stands in the text: the composition's rows are the document's, from the
// inline start on.
int LayOutInText(EditorInstance* instance, RECT* rows, int maxRows) {
  ImeState* ime = &instance->ime;
  TextPageStore* s = instance->doc.text.store;
  TextView* v = &instance->caret;
  uint32_t row = ime->inlineStartRow;
  int32_t col = ime->inlineStartCol;
  int count = 0;
  const int pitch = RowPitchOf(instance);
  int u = 0;
  while (u < ime->compositionUnits && count < maxRows) {
    POINT at = {};
    RowColPixelPos(v, &at, row, col, 1);
    ime->windowFirst[count] = u;
    const int rowEnd = row < s->lastRow ? static_cast<int>(RowLength(&s->rows[row])) : col;
    while (u < ime->compositionUnits) {
      const int n = IS_HIGH_SURROGATE(ime->composition[u]) && u + 1 < ime->compositionUnits ? 2 : 1;
      const int bytes = InternalBytesOf(ime->composition + u, n);
      if (col + bytes > rowEnd && col > 0 && u > ime->windowFirst[count]) break;
      POINT p = {};
      RowColPixelPos(v, &p, row, col, 1);
      for (int k = 0; k < n; ++k) ime->unitLeft[u + k] = p.x;
      col += bytes;
      u += n;
    }
    POINT end = {};
    RowColPixelPos(v, &end, row, col, 1);
    ime->unitLeft[u] = end.x;
    ime->windowEnd[count] = u;
    rows[count] = RECT{at.x, at.y, end.x, at.y + pitch};
    ++count;
    if (u < ime->compositionUnits) {
      if (row + 1 >= s->lastRow) break;
      ++row;
      col = 0;
    }
  }
  return count;
}

// The composition over the text from the caret, measured in the composition font.
int LayOutOverText(EditorInstance* instance, RECT* rows, int maxRows) {
  ImeState* ime = &instance->ime;
  static int widths[kImeCompositionUnits];
  HDC dc = GetDC(instance->hwndClient);
  HGDIOBJ old = instance->fontSet.viewFont ? SelectObject(dc, instance->fontSet.viewFont) : nullptr;
  for (int u = 0; u < ime->compositionUnits; ++u) {
    const int n = IS_HIGH_SURROGATE(ime->composition[u]) && u + 1 < ime->compositionUnits ? 2 : 1;
    SIZE size = {};
    GetTextExtentPoint32W(dc, ime->composition + u, n, &size);
    widths[u] = size.cx;
    if (n == 2) widths[++u] = 0;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(instance->hwndClient, dc);
  POINT at = {};
  CaretPixelPos(&instance->caret, &at, 0, 1);
  const int left = instance->view.leftMargin;
  const int right = RowEndOf(instance);
  int32_t rowFirst[kImeCompositionWindows];
  int laidOut = 0;
  const int count = LayOutCompositionRows(widths, ime->compositionUnits, at.x, left, right, maxRows, ime->unitLeft,
                                          rowFirst, &laidOut);
  const int pitch = RowPitchOf(instance);
  for (int k = 0; k < count; ++k) {
    ime->windowFirst[k] = rowFirst[k];
    ime->windowEnd[k] = k + 1 < count ? rowFirst[k + 1] : laidOut;
    const int y = at.y + k * pitch;
    const int x0 = ime->unitLeft[rowFirst[k]];
    const int x1 = ime->windowEnd[k] > rowFirst[k] ? ime->unitLeft[ime->windowEnd[k] - 1] + widths[ime->windowEnd[k] - 1] : x0;
    rows[k] = RECT{x0, y, x1, y + pitch};
  }
  return count;
}

}  // namespace

int ImeInputModeOf(EditorInstance* instance) {
  const int mode = Env(instance).ExEnv2[2];
  return mode == IME_INLINE_TRUE || mode == IME_INLINE_NONE ? mode : IME_INLINE_NORMAL;
}

int IsInlineCompositionOn(EditorInstance* instance) {
  if (instance->ime.bypassInline) return 0;
  switch (ImeInputModeOf(instance)) {
    case IME_INLINE_NONE: return 0;
    case IME_INLINE_TRUE: return 1;
    default: return (instance->config.live.fields.config.more.ImeColorCurLine & 2) ? 1 : 0;
  }
}

int InlineCompositionShown(const EditorInstance* instance) { return instance->ime.windowCount > 0; }

int ImeCaretUnit(const uint8_t* attributes, int units, int cursor) {
  if (cursor < 0) cursor = 0;
  if (cursor >= units || !attributes) return cursor > units ? units : cursor;
  const uint8_t a = attributes[cursor];
  if (!a) return cursor;
  while (cursor < units && attributes[cursor] == a) ++cursor;
  return cursor;
}

int LayOutCompositionRows(const int* widths, int units, int startX, int left, int right, int maxRows,
                          int32_t* unitLeft, int32_t* rowFirst, int* laidOut) {
  int rows = 0, x = startX, u = 0;
  if (maxRows <= 0 || units <= 0) {
    if (laidOut) *laidOut = 0;
    if (unitLeft) unitLeft[0] = startX;
    return 0;
  }
  rowFirst[rows++] = 0;
  for (; u < units; ++u) {
    // A unit that does not fit begins the next row, unless it is the row's first.
    if (x + widths[u] > right && u > rowFirst[rows - 1]) {
      if (rows == maxRows) break;
      rowFirst[rows++] = u;
      x = left;
    }
    unitLeft[u] = x;
    x += widths[u];
  }
  unitLeft[u] = x;
  if (laidOut) *laidOut = u;
  return rows;
}

CANDIDATEFORM ImeTargetCandidateForm(int x0, int x1, int top, int pitch, int extent) {
  CANDIDATEFORM form = {};
  form.dwStyle = CFS_EXCLUDE;
  form.ptCurrentPos = POINT{x0, top};
  form.rcArea = RECT{x0, top, x1, top + pitch + 2};
  // Turned, the cell grows by the 2 pixels towards the next line, at its left.
  TurnPoint(extent, &form.ptCurrentPos);
  TurnRect(extent, &form.rcArea);
  return form;
}

int ImeUnderlineOf(uint8_t attribute) {
  switch (attribute) {
    case ATTR_INPUT: return IME_LINE_DOTTED;
    case ATTR_TARGET_CONVERTED: return IME_LINE_THICK;
    case ATTR_CONVERTED: return IME_LINE_THIN;
    case ATTR_TARGET_NOTCONVERTED: return IME_LINE_RED;
    case ATTR_INPUT_ERROR: return IME_LINE_BLUE;
    default: return IME_LINE_GREEN;
  }
}

void UpdateComposition(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  if (!IsInlineCompositionOn(instance) || ime->inlineBusy) return;
  Context c(instance);
  if (!c.imc) return;
  EditState* e = EditingPart(instance);
  TextPageStore* s = instance->doc.text.store;
  if (!e || !s) return;
  ime->inlineBusy = 1;
  if (!ime->inlineActive) {
    if (!AllocateBuffers(ime)) {
      ime->inlineBusy = 0;
      return;
    }
    ime->inText = 0;
    if (ImeInputModeOf(instance) == IME_INLINE_TRUE && !IsDocReadOnly(e) && !GetSharedModeValue(instance)) {
      // A box or a multiple selection keeps the composition out of the text; any other
      // selection is what the composition replaces.
      if (e->selectionExists && (e->box || IsSelectionActive(e, 0))) {
        ime->inText = 0;
      } else {
        if (e->selectionExists) DeleteSelectionIfEditable(e);
        ime->inText = 1;
      }
    }
    ime->inlineStartRow = ime->inlineEndRow = instance->caret.nRow;
    ime->inlineStartCol = ime->inlineEndCol = instance->caret.nCol;
    ime->colorsChosen = 0;
    ime->inlineActive = 1;
  }
  LONG bytes = ImmGetCompositionStringW(c.imc, GCS_COMPSTR, ime->composition, (kImeCompositionUnits - 1) * sizeof(WCHAR));
  ime->compositionUnits = bytes > 0 ? static_cast<int32_t>(bytes / sizeof(WCHAR)) : 0;
  ime->composition[ime->compositionUnits] = 0;
  LONG cursor = ImmGetCompositionStringW(c.imc, GCS_CURSORPOS, nullptr, 0);
  ime->cursorUnit = cursor >= 0 && cursor <= ime->compositionUnits ? cursor : ime->compositionUnits;
  memset(ime->attributes, 0, kImeCompositionUnits);
  LONG attributeBytes = ImmGetCompositionStringW(c.imc, GCS_COMPATTR, ime->attributes, kImeCompositionUnits - 1);
  if (attributeBytes < 0) memset(ime->attributes, 0, kImeCompositionUnits);
  if (ime->inText) {
    RemoveFromText(instance);
    if (ime->compositionUnits > 0) {
      char text[4 * kImeCompositionUnits + 4];
      *WideToInternal(text, ime->composition, ime->compositionUnits) = 0;
      SetCaretRowCol(&instance->caret, ime->inlineStartRow, ime->inlineStartCol);
      InsertTextBlock(e, text, INSERT_LF_ONLY, INSERT_NORMAL, nullptr, 0, 1);
      ime->inlineStartRow = e->undo->rangeStartRow;
      ime->inlineStartCol = e->undo->rangeStartCol;
      ime->inlineEndRow = e->undo->rangeEndRow;
      ime->inlineEndCol = e->undo->rangeEndCol;
    }
    // The caret after the clause being converted.
    const int caretUnit = ImeCaretUnit(ime->attributes, ime->compositionUnits, ime->cursorUnit);
    uint32_t row = ime->inlineStartRow;
    int32_t col = ime->inlineStartCol;
    StepForward(s, &row, &col, InternalBytesOf(ime->composition, caretUnit));
    MoveCaretTo(&instance->caret, row, col, PLACE_SCROLL);
  }
  LONG clauseBytes = ImmGetCompositionStringW(c.imc, GCS_COMPCLAUSE, ime->clauses, (kImeClauseSlots - 1) * sizeof(DWORD));
  ime->clauseCount = clauseBytes > 0 ? static_cast<int32_t>(clauseBytes / sizeof(DWORD)) : 0;
  if (!ime->colorsChosen) ChooseColors(instance);

  RECT rows[kImeCompositionWindows];
  const int count = ime->compositionUnits <= 0 ? 0
                    : ime->inText             ? LayOutInText(instance, rows, kImeCompositionWindows)
                                              : LayOutOverText(instance, rows, kImeCompositionWindows);
  DestroyWindows(ime, count);
  const int pitch = RowPitchOf(instance);
  const int extent = TurnExtent(instance);
  for (int k = 0; k < count; ++k) {
    if (!ime->windows[k]) ime->windows[k] = MakeCompositionWindow(instance, k);
    if (!ime->windows[k]) continue;
    RECT r = rows[k];
    // An invisible window is the strip of the underlines: the row's text stays in sight.
    if (ime->windowInvisible[k]) r.top = r.bottom - kUnderlineFromBottom - 2;
    if (r.right <= r.left) r.right = r.left + 1;
    TurnRect(extent, &r);
    SetWindowPos(ime->windows[k], HWND_TOP, r.left, r.top, r.right - r.left > 0 ? r.right - r.left : 1, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(ime->windows[k], nullptr, FALSE);
  }
  ime->windowCount = count;
  // The candidate list beside the target clause.
  for (int k = 0; k < count; ++k) {
    int u = ime->windowFirst[k];
    while (u < ime->windowEnd[k] && ime->attributes[u] != ATTR_TARGET_CONVERTED) ++u;
    if (u == ime->windowEnd[k]) continue;
    CANDIDATEFORM form = ImeTargetCandidateForm(ime->unitLeft[u], ime->unitLeft[u + 1], rows[k].top, pitch, extent);
    ImmSetCandidateWindow(c.imc, &form);
    break;
  }
  if (!ime->inText && count > 0) {
    // The system caret after the laid-out text, within the window (turned, like the
    // caret's own place, left of the line's right edge by its width).
    POINT at = {rows[count - 1].right, rows[count - 1].top};
    if (at.x > RowEndOf(instance) - 1) at.x = RowEndOf(instance) - 1;
    TurnPoint(extent, &at);
    if (extent >= 0) at.x -= instance->caret.cxCaret;
    SetCaretPos(at.x, at.y);
  }
  ime->inlineBusy = 0;
  if (!count) EndInlineComposition(instance, 0);
}

void EndInlineComposition(EditorInstance* instance, int keepCaret) {
  ImeState* ime = &instance->ime;
  if (!ime->inlineActive && !ime->windowCount) return;
  ime->inlineBusy = 1;
  DestroyWindows(ime, 0);
  EditState* e = EditingPart(instance);
  if (ime->inlineActive && ime->inText && e) {
    RemoveFromText(instance);
    MoveCaretTo(&instance->caret, ime->inlineStartRow, ime->inlineStartCol, PLACE_SCROLL);
  }
  FreeBuffers(ime);
  ime->inlineActive = 0;
  ime->inText = 0;
  ime->inlineBusy = 0;
  if (!keepCaret) UpdateCaret(&instance->caret, 0);
}

extern "C" int EditorImeInline(ImeInlineInfo* out) {
  EditorInstance* instance = g_pInstance;
  if (!out || !instance) return 0;
  memset(out, 0, sizeof *out);
  const ImeState* ime = &instance->ime;
  out->active = ime->inlineActive;
  out->inText = ime->inText;
  out->windowCount = ime->windowCount;
  out->compositionUnits = ime->compositionUnits;
  out->startRow = static_cast<LONG>(ime->inlineStartRow);
  out->startCol = ime->inlineStartCol;
  out->endRow = static_cast<LONG>(ime->inlineEndRow);
  out->endCol = ime->inlineEndCol;
  out->caretRow = static_cast<LONG>(instance->caret.nRow);
  out->caretCol = instance->caret.nCol;
  out->vertical = ImeVerticalWriting(instance);
  out->textExtent = instance->view.geometry.textExtent;
  for (int i = 0; i < ime->windowCount && i < kImeCompositionWindows; ++i) {
    GetWindowRect(ime->windows[i], &out->windows[i]);
    MapWindowPoints(nullptr, instance->hwndClient, reinterpret_cast<POINT*>(&out->windows[i]), 2);
    out->invisible[i] = ime->windowInvisible[i];
  }
  TextPageStore* s = instance->doc.text.store;
  const uint32_t row = ime->inlineActive ? ime->inlineStartRow : instance->caret.nRow;
  if (s && row < s->lastRow && EnsureLinePage(s, row)) {
    const int bytes = static_cast<int>(RowLength(&s->rows[row]));
    static WCHAR wide[4096];
    const WCHAR* end = InternalToWide(wide, RowBytes(s, row), bytes < 1000 ? bytes : 1000);
    int n = static_cast<int>(end - wide);
    if (n > 255) n = 255;
    memcpy(out->row, wide, n * sizeof(WCHAR));
    out->rowUnits = n;
  }
  return 1;
}

int ImeVerticalWriting(const EditorInstance* instance) { return ViewIsVertical(&instance->view); }
