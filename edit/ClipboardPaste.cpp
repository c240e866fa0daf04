#include "edit/Clipboard.h"

#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "draw/WidthCache.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

static const char kBoxPasteStopQuestion[] = "When stopped BOX paste, contents will be not completed.\nAre you sure?";
static const char kBoxPasteStopped[] = "Stopped BOX paste process.";

namespace {

EnvFields* Env(EditState* e) {
  SettingsRecord* s = EditSettings(e);
  return s ? &s->fields.env : nullptr;
}

int AddinActive(ClipHost* h) { return h && h->addinActive && h->addinActive(h); }

// Unicode paste is on unless bit 1 of AutoJisPaste is set (kept inverted in the record).
int UnicodePasteOn(EditState* e) {
  EnvFields* env = Env(e);
  return env ? env->AutoJisPaste[1] != 0 : 1;
}

UINT DocCodePage(EditState* e) { return e->text->layout.codePage ? e->text->layout.codePage : GetACP(); }

// UTF-16 clipboard text in the document's code page (what it lacks: the default character).
HGLOBAL WideToDocCodePage(EditState* e, HGLOBAL wide) {
  const WCHAR* w = static_cast<const WCHAR*>(GlobalLock(wide));
  if (!w) return nullptr;
  SIZE_T size = GlobalSize(wide);
  int units = 0;
  while ((SIZE_T)units < size / 2 && w[units]) units++;
  HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, size + 1);
  if (out) {
    char* o = static_cast<char*>(GlobalLock(out));
    int n = units ? WideCharToMultiByte(DocCodePage(e), 0, w, units, o, (int)size, nullptr, nullptr) : 0;
    o[n > 0 ? n : 0] = 0;
    GlobalUnlock(out);
  }
  GlobalUnlock(wide);
  return out;
}

int IsBoxMarker(HGLOBAL marker) {
  if (!marker) return 0;
  const char* p = static_cast<const char*>(GlobalLock(marker));
  if (!p) return 0;
  SIZE_T size = GlobalSize(marker);
  int is = size >= 4 && strnlen(p, size) == 3 && memcmp(p, kBoxMarker, 3) == 0;
  GlobalUnlock(marker);
  return is;
}

}  // namespace

int PasteCommand(EditState* e, ClipHost* h, int withRefMark) {
  ClipTrace(e, h, "----\x93\x5c\x82\xe8\x95\x74\x82\xaf\x8e\xc0\x8d\x73");   // "----貼り付け実行" in code page 932
  DumpClipboard(e, h);
  const int ranges = IsSelectionActive(e, 0);
  if (!ranges) {
    DeleteSelectionIfEditable(e);
    if (!CheckSelection(e)) {
      ClipTrace(e, h, "Paste failed by CheckSelection()");
      return 0;
    }
  }
  if (!OpenClipboard2(h ? h->owner : nullptr, 0)) {
    ClipTrace(e, h, "Paste failed by OpenClipboard2()");
    return 0;
  }
  HGLOBAL marker = static_cast<HGLOBAL>(GetClipboardData(CF_DSPTEXT));
  HGLOBAL made = nullptr;
  HGLOBAL data = nullptr;
  int addin = AddinActive(h);
  // The window's own copy, still on the clipboard, wrote code-page text alone: the UTF-16
  // form is the system's conversion of it, and taking it back to the code page would give
  // the same bytes at twice the cost.
  const bool ownText = h && h->textAloneSequence && h->textAloneSequence == GetClipboardSequenceNumber() &&
                       h->textAloneCodePage == DocCodePage(e) && !addin;
  if (!ownText && (UnicodePasteOn(e) || addin) &&
      (IsClipboardFormatAvailable(CF_UNICODETEXT) || (addin && IsClipboardFormatAvailable(ClipFormatId(kBookFormatName))))) {
    if ((h && h->unicodeMode) || addin) {
      data = made = ReadUnicodeClipboard(e, h);
      if (made) ClipTrace(e, h, "CopyClipboardUnicodeToText OK");
    } else if (GetOEMCP() != DocCodePage(e)) {
      if (HGLOBAL wide = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))) {
        data = made = WideToDocCodePage(e, wide);
        if (made) ClipTrace(e, h, "Clipboard data by diff-codepage, CF_UNICODETEXT OK");
      }
    }
  }
  if (!data) {
    data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    if (data) {
      ClipTrace(e, h, "Clipboard data from CF_TEXT OK");
    } else {
      ClipTrace(e, h, "Clipboard data from CF_TEXT nothing : errcode %d", (int)GetLastError());
      data = static_cast<HGLOBAL>(GetClipboardData(CF_OEMTEXT));
      if (data) ClipTrace(e, h, "Clipboard data from CF_OEMTEXT OK");
      else ClipTrace(e, h, "Clipboard data from CF_OEMTEXT nothing : errcode %d", (int)GetLastError());
    }
  }
  if (!data) {
    CloseClipboard();
    ClipTrace(e, h, "Paste failed by hGlobal == NULL");
    return 0;
  }
  if (IsBoxMarker(marker)) {
    ClipTrace(e, h, "PasteRect");
    BoxPaste(e, h, data);
    CloseClipboard();
    if (made) GlobalFree(made);
    return 1;
  }
  const char* text = static_cast<const char*>(GlobalLock(data));
  if (!text) {
    CloseClipboard();
    if (made) GlobalFree(made);
    ClipTrace(e, h, "Paste failed by GlobalLock");
    return 0;
  }
  // A block from another program need not end with its NUL: never read past it.
  SIZE_T size = GlobalSize(data);
  int length = (int)strnlen(text, size);
  CAddBuffer copy;
  if ((SIZE_T)length == size || withRefMark) {
    AddBufferAppend(&copy, text, length);
    if (withRefMark) {
      EnvFields* env = Env(e);
      char mark[sizeof env->RefMark + 1] = "";
      if (env) memcpy(mark, env->RefMark, sizeof env->RefMark);
      AddBufferPrefixLines(&copy, mark);
    }
    text = copy.data;
  }
  HGLOBAL foldBlock = static_cast<HGLOBAL>(GetClipboardData(ClipFormatId(kFoldFormatName)));
  const char* fold = foldBlock ? static_cast<const char*>(GlobalLock(foldBlock)) : nullptr;
  EnvFields* env = Env(e);
  SearchAreaRange area;
  EditSearchArea(e, &area);
  if (ranges) {
    // Every range takes the text in place of its own; one undo group.
    InsertAtAllRanges(e, text);
  } else {
    InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_NORMAL, fold, env && (env->SenseReturn & 2) ? 1 : 0, 0);
    UndoSaveCaret(e->undo, &area);
    RefreshRangeEndRows(e);
  }
  if (fold) GlobalUnlock(foldBlock);
  GlobalUnlock(data);
  CloseClipboard();
  if (made) GlobalFree(made);
  ClipTrace(e, h, "Paste normal exit");
  return 1;
}

void PasteAfterHistoryPop(EditState* e, ClipHost* h) {
  if (h && h->setHistoryPopPaste) h->setHistoryPopPaste(h, 1);
  HWND resident = h && h->residentWindow ? h->residentWindow(h) : nullptr;
  if (h && h->historyOn && h->historyOn(h) && resident) {
    if (h->beginHistorySync) h->beginHistorySync(h);
    if (h->popHistory) h->popHistory(h, resident);
    else SendMessageA(resident, WMX_CLIPHIST_POP, 0, 0);
    PasteCommand(e, h, 0);
    if (h->waitHistorySync) h->waitHistorySync(h);
  } else {
    PasteCommand(e, h, 0);
  }
  if (h && h->setHistoryPopPaste) h->setHistoryPopPaste(h, 0);
}

int BoxPasteCommand(EditState* e, ClipHost* h) {
  DeleteSelectionIfEditable(e);
  if (!CheckSelection(e)) return 0;
  if (!OpenClipboard2(h ? h->owner : nullptr, 0)) return 0;
  HGLOBAL made = nullptr;
  HGLOBAL data = nullptr;
  if (UnicodePasteOn(e) && IsClipboardFormatAvailable(CF_UNICODETEXT)) data = made = ReadUnicodeClipboard(e, h);
  if (!data) data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  if (!data) data = static_cast<HGLOBAL>(GetClipboardData(CF_OEMTEXT));
  if (data) BoxPaste(e, h, data);
  CloseClipboard();
  if (made) GlobalFree(made);
  return data != nullptr;
}

namespace {

uint32_t LastRowOf(EditState* e) { return e->text->store->lastRow; }
// The byte column of "[EOF]" on the last row: the end of its text.
int32_t LastRowTextEnd(EditState* e) {
  const uint32_t n = RowLength(e->text->store->lastEntry);
  return n >= 5 ? (int32_t)n - 5 : 0;
}

// The caret to a row and byte column without scrolling the view around on every line.
void CaretTo(EditState* e, uint32_t row, int32_t col) { SetCaretRowCol(e->caret, row, col); }

// Inserts bytes at the caret as one undo record; the rows the insertion added.
int32_t InsertPiece(EditState* e, const char* bytes) {
  int32_t before = e->text->store->rowCount;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  InsertTextBlock(e, bytes, INSERT_LF_ONLY, INSERT_NORMAL, nullptr, 0, 0);
  UndoSaveCaret(e->undo, &area);
  return e->text->store->rowCount - before;
}

}  // namespace

void BoxPaste(EditState* e, ClipHost* h, HGLOBAL block) {
  const char* text = static_cast<const char*>(GlobalLock(block));
  if (!text) return;
  SIZE_T size = GlobalSize(block);
  const char* end = text + strnlen(text, size);
  int lines = 0;
  for (const char* p = text; p < end; p++) lines += *p == '\n';
  TextView* v = e->caret;
  CText* t = e->text;
  UndoState* u = e->undo;
  uint32_t startRow = v->nRow;
  int32_t target = v->nDispCol;
  // With a proportional font the target is the caret's x, each row taking its byte there.
  const int pixels = e->view && e->view->fontSet && e->view->fontSet->proportional;
  const int32_t targetX = v->xInLine;
  int32_t savedFix = e->cursorFixOverride;
  e->cursorFixOverride = 1;   // every piece leaves the caret after it
  e->boxPasteRunning = 1;
  e->multiEditByte = 1;
  UndoBeginGroup(u);
  // From 100 lines on the box shows (once the paste has run for a second).
  EditProgress progress = {};
  if (lines >= 100) EditProgressBegin(e, &progress, lines, kBoxPasteProgress);
  uint32_t row = startRow;
  int stopped = 0;
  CAddBuffer piece;
  for (const char* p = text; p < end;) {
    // On the last row, whose text ends before "[EOF]": an empty one at column 0 takes the
    // rest as ordinary text; one whose text ends short of the target gets a line break at
    // its end first, so that a row follows it, and is then padded as any other. (A last
    // line with text at column 0 takes the box as every other row does.)
    if (row >= LastRowOf(e)) {
      row = LastRowOf(e);
      const int32_t textEnd = LastRowTextEnd(e);
      if (target == 0 && textEnd == 0) {
        CaretTo(e, row, 0);
        InsertPiece(e, p);
        p = end;
      } else if (ByteToDisplayColumn(t, row, textEnd) < target) {
        CaretTo(e, row, textEnd);
        InsertPiece(e, "\n");
      }
    }
    if (p >= end) break;
    const char* lf = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
    const char* lineEnd = lf ? lf : end;
    const char* cut = lineEnd > p && lineEnd[-1] == '\r' && lf ? lineEnd - 1 : lineEnd;
    // The row's byte column at the target; a row that ends before it is padded with blanks.
    uint32_t len = RowLength(&t->store->rows[row]);
    if (row == LastRowOf(e)) len = len >= 5 ? len - 5 : 0;   // never inside "[EOF]"
    int32_t col, pad = 0;
    if (pixels) {
      col = PixelToColumn(t, row, targetX);
      if ((uint32_t)col >= len) {
        col = (int32_t)len;
        const int space = e->view->fontSet->spaceWidth > 0 ? e->view->fontSet->spaceWidth : 1;
        pad = (targetX - RowPrefixWidth(e->view, row, col, nullptr)) / space;
      }
    } else {
      int dc = target;
      col = DisplayColumnToByteEx(t, row, &dc, 0);
      if ((uint32_t)col >= len) {
        col = (int32_t)len;
        pad = target - ByteToDisplayColumn(t, row, col);
      }
    }
    if (pad < 0) pad = 0;
    int32_t added = 0;
    if (cut > p || pad) {
      AddBufferClear(&piece);
      for (int32_t i = 0; i < pad; i++) AddBufferAppend(&piece, " ", 1);
      AddBufferAppend(&piece, p, (int32_t)(cut - p));
      CaretTo(e, row, col);
      added = InsertPiece(e, piece.data);
    }
    if (!lf) break;
    p = lf + 1;
    if (p < end && *p == '\r') p++;
    if (p >= end) break;
    // The next line's row: on the last row a line break goes at the end of its text first.
    const uint32_t at = row + (added > 0 ? (uint32_t)added : 0);
    if (at >= LastRowOf(e)) {
      CaretTo(e, LastRowOf(e), LastRowTextEnd(e));
      InsertPiece(e, "\n");
      row = LastRowOf(e);
    } else {
      row = at + 1;
    }
    if (!EditProgressStep(&progress)) {
      if (EditMessageBox(e, kBoxPasteStopQuestion, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
        EditMessageBox(e, kBoxPasteStopped, MB_OK);
        stopped = 1;
        break;
      }
      EditProgressResume(&progress);
    }
  }
  EditProgressEnd(&progress);
  uint32_t reached = v->nRow;
  UndoEndGroup(u);
  e->boxPasteRunning = 0;
  e->multiEditByte = 0;
  e->cursorFixOverride = savedFix;
  GlobalUnlock(block);
  MarkChangedRows(e, startRow, reached);
  if (stopped) MoveCaretToColumn(v, reached, 0, PLACE_SCROLL);
  else MoveCaretToColumn(v, startRow, target, PLACE_SCROLL);
}
