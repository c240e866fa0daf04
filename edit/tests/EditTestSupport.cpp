/*
 * Puts the caret tests' fixture under an undo history and a host that counts its callbacks, and
 * turns rows and columns into plain byte offsets and back. Tests write a caret as an offset into
 * the string Doc() builds; CaretAt walks that string to a line and an offset, then to a row and
 * column, and CaretOffset goes the other way. The progress helper puts its state in statics,
 * because the clock callback takes no argument.
 */
#include "edit/tests/EditTestSupport.h"

#include "platform/ProgressDialog.h"
#include "platform/TextUtil.h"
#include "edit/EditInt.h"
#include "text/Rows.h"
#include "platform/tests/Boxes.h"

namespace {
RecordingEditHost* Rec(EditHost* h) { return static_cast<RecordingEditHost*>(h); }
}  // namespace

RecordingEditHost::RecordingEditHost() {
  // Clears only the base part, so callbacks not set below are null while the counters and lastBox
  // keep their initial values.
  memset(static_cast<EditHost*>(this), 0, sizeof(EditHost));
  errorBeep = [](EditHost* h) { Rec(h)->beeps++; };
  messageBox = [](EditHost* h, const char* text, UINT) {
    Rec(h)->boxes++;
    Rec(h)->lastBox = text;
    return Rec(h)->answer;
  };
  modifiedChanged = [](EditHost* h, int m) {
    Rec(h)->modifiedCalls++;
    Rec(h)->lastModified = m;
  };
}

void EditFixture::SetUp() {
  CaretFixture::SetUp();
  editHost = RecordingEditHost();
  ed = EditState();
  undo = UndoState();
  settings->fields.env.UndoBuffer = 10240;
  doc->t->layout.tabWidth = 4;
  doc->t->layout.wrapColumn = 4000;
  EditBind(&ed, nullptr, doc->t, &tv, view, &undo, &editHost, nullptr);
  UndoBufferInit(&undo, 0);
}

void EditFixture::TearDown() {
  UndoBufferFree(&undo);
  CaretFixture::TearDown();
}

std::string EditFixture::Doc() {
  std::string all;
  PeekRowBytesReset();
  for (uint32_t r = 0; r <= doc->s->lastRow; r++) {
    static char buffer[TEXT_PAGE_BYTES];
    int n = PeekRowBytes(doc->t, r, buffer);
    // The five bytes of the mark are cut off: a last row of "ab[EOF]" gives 7 bytes and adds "ab",
    // and the mark alone adds nothing.
    if (r == doc->s->lastRow) {   // the last line's text before "[EOF]"
      if (n > 5) all.append(buffer, (size_t)n - 5);
      break;
    }
    all.append(buffer, (size_t)(n < 0 ? 0 : n));
    if (doc->s->rows[r].flags & ROW_LINE_END) all += '\n';
  }
  return all;
}

void EditFixture::CaretAt(size_t offset) {
  std::string d = Doc();
  uint32_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset && i < d.size(); i++)
    if (d[i] == '\n') {
      line++;
      lineStart = i + 1;
    }
  uint32_t row;
  int32_t col;
  EditRowOf(doc->t, line, (uint32_t)(offset - lineStart), &row, &col);
  // The offset where a line wraps fits two places, the end of one row and the start of the next;
  // the next row's start is taken.
  if (row < doc->s->lastRow && (uint32_t)col >= RowLength(&doc->s->rows[row]) &&
      !(doc->s->rows[row].flags & ROW_LINE_END)) {
    row++;
    col = 0;
  }
  Put(row, col);
}

size_t EditFixture::CaretOffset() {
  uint32_t line, offset;
  EditLineOf(doc->t, tv.nRow, tv.nCol, &line, &offset);
  std::string d = Doc();
  size_t at = 0;
  for (uint32_t l = 1; l < line; l++) at = d.find('\n', at) + 1;
  return at + offset;
}

// The caret is left at the second offset, whichever of the two is larger.
void EditFixture::Select(size_t from, size_t to) {
  CaretAt(from);
  uint32_t r0 = tv.nRow;
  int32_t c0 = tv.nCol;
  CaretAt(to);
  EditSetSelection(e, r0, c0, tv.nRow, tv.nCol, 0);
}

std::string EditFixture::RingProblem() {
  char why[200] = "";
  return UndoCheckRing(&undo, why, sizeof why) ? std::string() : std::string(why);
}

HWND CancelledProgress::box = nullptr;
std::string CancelledProgress::caption;

namespace {

DWORD g_progressNow = 0;

DWORD SteppedTick() {
  // Each reading is 1001 ms after the last, so more than a second seems to pass between two calls
  // without any waiting.
  g_progressNow += 1001;
  if (!CancelledProgress::box) {
    if (HWND w = FindBox(nullptr, IDC_PROGRESS_CANCEL)) {
      CancelledProgress::box = w;
      char text[64] = "";
      GetDlgItemTextA(w, IDC_PROGRESS_CAPTION, text, sizeof text);
      // The caption is read before the press, since the box may be gone after it. A box already
      // recorded is not pressed again.
      CancelledProgress::caption = text;
      PressBox(w, IDC_PROGRESS_CANCEL);
    }
  }
  return g_progressNow;
}

}  // namespace

bool CancelledProgress::Start(EditHost* host, ViewDrawState* view) {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path);
  program = program.substr(0, program.find_last_of(L'\\') + 1) + L"Vessa.exe";
  resources = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // Nothing has been changed yet at this point, so a failed load leaves ProgramModule, the host
  // and the view as they were.
  if (!resources) return false;
  keptModule = ProgramModule;
  ProgramModule = resources;
  owner = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  view->textWindow = owner;
  host->progressTick = SteppedTick;
  g_progressNow = 0;
  box = nullptr;
  caption.clear();
  return owner != nullptr;
}

void CancelledProgress::Stop(ViewDrawState* view) {
  view->textWindow = nullptr;
  if (owner) DestroyWindow(owner);
  owner = nullptr;
  if (resources) {
    // The former module goes back before the library is freed, so ProgramModule does not keep a
    // handle that is no longer loaded.
    ProgramModule = keptModule;
    FreeLibrary(resources);
  }
  resources = nullptr;
}
