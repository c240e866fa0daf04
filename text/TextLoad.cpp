#include "text/TextLoad.h"
#include "text/CharClass.h"
#include "files/EncodingChoice.h"
#include "text/Flow.h"
#include "text/KeptSwap.h"
#include "text/LayOutAhead.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/PipelineKnobs.h"
#include "platform/WideApi.h"
#include <emmintrin.h>
#include <stdio.h>
#include <string.h>

int LoadErrorsLoseBytes(uint8_t encoding) {
  const int kind = EncodeByteKind(encoding);
  return IsUnicodeEncodingKind(kind) && kind != ENC_BINARY;
}

namespace {

const char kEof[5] = {'[', 'E', 'O', 'F', ']'};
const char kErrorAtRead[] = "Error at file read.";

const TextIoSettings& Settings(const TextLoad* L) {
  static const TextIoSettings none = {};
  return L->settings ? *L->settings : none;
}

#define CALL_HOOK(L, name, ...) \
  do { if ((L)->hooks && (L)->hooks->name) (L)->hooks->name((L)->hooks->context, ##__VA_ARGS__); } while (0)

bool InputWaiting(const TextLoad* L) {
  if (L->hooks && L->hooks->inputWaiting) return L->hooks->inputWaiting(L->hooks->context) != 0;
  return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSE | QS_RAWINPUT)) != 0;
}

// --- the "[EOF]" row while a step appends -----------------------------------------------
// The append page of a load stays open from its first step to its end, and "[EOF]" is
// taken out of it and put back at its end: through the edit buffer instead, each step
// would move the whole last page run, and a page holds any number of empty rows.

void TakeEofRow(TextLoad* L) {
  CText* t = L->text;
  TextPageStore* s = t->store;
  if (L->eofRowEmpty || RowLength(s->lastEntry) != 5) return;
  if (TrimAppendedLastRow(s, 5)) {
    L->eofRowEmpty = 1;
    return;
  }
  // The row lies elsewhere (a page opened before the first step took it).
  CloseAppendPage(s);
  if (DeleteBytesInRow(t, s->lastRow, 0, 5)) L->eofRowEmpty = 1;
  OpenAppendPage(s);
}

void PutEofRow(TextLoad* L) {
  CText* t = L->text;
  TextPageStore* s = t->store;
  if (L->eofRowEmpty) {
    L->eofRowEmpty = 0;
    if (RowLength(s->lastEntry) == 0) {
      uint32_t flags = s->lastEntry->flags | ROW_LINE_END;
      if (s->appendPage && PlaceAppendedRow(s, s->lastRow, kEof, 5, flags)) return;
      // No page for it (memory ran out): the edit buffer, which needs none, takes it.
      CloseAppendPage(s);
      L->eofRowEmpty = !InsertBytesInRow(t, s->lastRow, 0, 5, kEof);
      s->lastEntry->flags |= ROW_LINE_END;
      return;
    }
    // The first row of a line the line limit cut short took the emptied row: "[EOF]"
    // follows in a row of its own.
  }
  // The load keeps one row of the table back for "[EOF]", so that it always has its row;
  // it is one row at any width.
  static const uint16_t eofLength = 5;
  t->maxLastRow++;
  FlowAppendLaidOutLine(t, s->lastRow + 1, kEof, &eofLength, 1, 0, 0);
  t->maxLastRow--;
}

void KeepEofRowBack(TextLoad* L, int keep) {
  if (L->insert || L->eofRowKept == keep) return;
  L->text->maxLastRow += keep ? -1 : 1;
  L->eofRowKept = keep;
}

// --- the line buffer -------------------------------------------------------------------

void FreeLineBuffer(TextLoad* L) {
  if (L->lineCommitted) VirtualFree(L->line, 0, MEM_RELEASE);
  else if (L->line) ReleaseScratchBuffer(&L->line);
  L->line = nullptr;
  L->lineCommitted = 0;
  L->lineUsed = L->lineSize = 0;
}

// Room for `more` bytes in the line buffer: SPLIT_CONSUMED or SPLIT_STOPPED.
int GrowLine(TextLoad* L, uint32_t more) {
  if ((uint64_t)L->lineUsed + more + 6 <= L->lineSize) return SPLIT_CONSUMED;
  uint64_t need = (uint64_t)L->lineUsed + more + 6;
  uint64_t size = L->lineSize;
  while (size < need) size = (size / LOAD_LINE_STEP + 1) * LOAD_LINE_STEP;
  if (size > 0x7FFF0000u) return SPLIT_STOPPED;
  if (size >= LOAD_LONG_LINE && !L->longLineAsked) {
    L->longLineAsked = 1;
    if (TextIoAsk(L->hooks, "1 line length too long.\nAre you continue?", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) !=
        IDYES)
      return SPLIT_STOPPED;
  }
  char* grown = static_cast<char*>(VirtualAlloc(nullptr, (SIZE_T)size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!grown) {
    TextHost* h = L->text->instance;
    if (h && h->showOutOfMemory) h->showOutOfMemory(h, __LINE__);
    return SPLIT_STOPPED;
  }
  if (L->lineUsed) memcpy(grown, L->line, L->lineUsed);
  uint32_t used = L->lineUsed;
  FreeLineBuffer(L);
  L->line = grown;
  L->lineCommitted = 1;
  L->lineSize = (uint32_t)size;
  L->lineUsed = used;
  return SPLIT_CONSUMED;
}

int AppendToLine(TextLoad* L, const char* bytes, uint32_t n) {
  if (n == 0) return SPLIT_CONSUMED;
  if (GrowLine(L, n) != SPLIT_CONSUMED) return SPLIT_STOPPED;
  memcpy(L->line + L->lineUsed, bytes, n);
  L->lineUsed += n;
  return SPLIT_CONSUMED;
}

// --- the reader's analysers seen by the encoding choice ----------------------------------

int ViewAnalyser(void* context, int kind, uint32_t* errors, uint32_t* evidence) {
  DecodeStats* s = FindAnalyser(&static_cast<FileMan*>(context)->codec, kind);
  if (!s) return 0;
  *errors = s->errors;
  *evidence = s->score;
  return 1;
}

int ViewCommonScore(void* context, int kind, uint32_t* common) {
  if (kind != ENC_SJIS && kind != ENC_EUCJP && kind != ENC_UTF8) return 0;
  DecodeStats* s = FindAnalyser(&static_cast<FileMan*>(context)->codec, kind);
  if (!s) return 0;
  *common = s->commonScore;
  return 1;
}

int ViewBomTest(void* context, int kind) { return FileManCheckUtfKind(static_cast<FileMan*>(context), kind) == kind; }

int AskEncodingThroughHook(void* context, const EncodingTally* tally, int current) {
  const TextLoad* L = static_cast<const TextLoad*>(context);
  if (!L->hooks || !L->hooks->askEncoding) return 0;
  return L->hooks->askEncoding(L->hooks->context, tally, current);
}

int IsUtfDefault(int kind) { return kind == 2 || kind == 7 || kind == 27 || kind == 28; }

// The kind the file is taken for, once its text is in; a reload is noted when the
// decision differs from the kind it was decoded with.
void SettleEncoding(TextLoad* L) {
  CText* t = L->text;
  const TextIoSettings& set = Settings(L);
  FileMan* r = L->reader;
  int docKind = EncodeByteKind(t->encoding);
  int defaultKind = EncodeByteKind(set.defaultEncode);
  if (set.autoCharCode) {
    if (!r->detectionRan || L->insert) {
      if (!docKind && !L->insert) {
        int kind = defaultKind;
        if (IsUtfDefault(kind)) {
          if (FileManCheckUtfKind(r, kind) == kind) L->reloadEncoding = (uint8_t)kind;
          kind = ENC_SJIS;
        }
        t->encoding = MakeEncodeByte(kind, EncodeByteLineEnd(t->encoding));
      }
    } else {
      SetLoadingMode(L, 0);
      EncodingAnalyserView view = {r, ViewAnalyser, ViewBomTest, ViewCommonScore};
      EncodingChoiceInput in = {};
      in.detectOrder = set.detectOrder ? set.detectOrder : r->codec.order;
      in.currentEncoding = FileManKind(r) ? FileManKind(r) : ENC_SJIS;
      in.fixedEncoding = set.fixedEncoding;
      in.defaultEncoding = defaultKind;
      in.askDialog = AskEncodingThroughHook;
      in.dialogContext = L;
      int fromConfiguration = 0, ambiguous = 0;
      int choice = ChooseDetectedEncoding(&view, &in, !set.noPrompt, &fromConfiguration, &ambiguous);
      int decoded = FileManKind(r) ? FileManKind(r) : ENC_SJIS;
      if (choice > 0 && choice != decoded) {
        if (fromConfiguration && !IsUnicodeEncodingKind(decoded) && !IsUnicodeEncodingKind(choice))
          t->encoding = MakeEncodeByte(choice, EncodeByteLineEnd(t->encoding));
        else
          L->reloadEncoding = (uint8_t)choice;
      }
    }
  }
  if (!EncodeByteKind(t->encoding) && !L->insert) {
    int kind = IsUnicodeEncodingKind(defaultKind) || !defaultKind ? ENC_SJIS : defaultKind;
    t->encoding = MakeEncodeByte(kind, EncodeByteLineEnd(t->encoding));
  }
}

void SettleLineEnds(TextLoad* L) {
  CText* t = L->text;
  if (L->insert) return;
  int kind;
  L->mixedLineEnds = 0;
  if (L->metLf && !L->metCr) {
    kind = LINEEND_LF;
  } else if (L->metLf && L->metCr) {
    if (L->metCrAlone || L->metLfAlone) L->mixedLineEnds = 1;
    if (!L->metCrLf) kind = L->firstLineEnd == '\n' ? LINEEND_LF : LINEEND_CR;
    else kind = 0;
    if (L->mixedLineEnds && L->metCrLf) kind = 0;
  } else if (L->metCr) {
    kind = LINEEND_CR;
  } else {
    int configured = EncodeByteLineEnd(Settings(L).defaultEncode);
    int k = EncodeByteKind(t->encoding);
    if (configured == LINEEND_LF || configured == LINEEND_CR) kind = configured;
    else if (configured == LINEEND_CRLF) kind = 0;
    else kind = (k == ENC_JIS || k == ENC_EUCJP) ? LINEEND_LF : 0;
  }
  t->encoding = (uint8_t)((t->encoding & ENCODE_KIND_MASK) | kind);
}

void ReportReadError(TextLoad* L) {
  char text[700];
  FormatFileErrorText(text, sizeof text, L->path, L->reader->lastError, kErrorAtRead, 0);
  TextIoAsk(L->hooks, text, MB_OK | MB_ICONERROR);
}

// The first row of the first line whose end is not the document's line-end kind (the rows
// keep the ends the file had); 0 when every line ends alike.
uint32_t FirstMixedLineEndRow(CText* t) {
  const TextPageStore* s = t->store;
  const int kind = EncodeByteLineEnd(t->encoding);
  const uint32_t wanted = kind == LINEEND_LF ? ROW_LF : kind == LINEEND_CR ? ROW_CR : ROW_CR | ROW_LF;
  uint32_t lineStart = 0;
  for (uint32_t r = 0; r <= s->lastRow; ++r) {
    const uint32_t f = s->rows[r].flags;
    if (!(f & ROW_LINE_END)) continue;
    const uint32_t end = f & (ROW_CR | ROW_LF);
    if (end && end != wanted) return lineStart;
    lineStart = r + 1;
  }
  return 0;
}

// The problems of the load: kept in the store's flags, reported when the warnings say so.
void CheckLoadProblems(TextLoad* L) {
  CText* t = L->text;
  const TextIoSettings& set = Settings(L);
  int errors = L->stats.errors != 0;
  int nuls = L->stats.nulCount != 0;
  int mixed = L->mixedLineEnds;
  if (errors) t->statusFlags |= 1;
  if (errors || nuls || mixed) t->store->loadProblem = 1;
  // NullCharConv 2 keeps a NUL as itself; the other settings write it back as a space.
  if ((errors && LoadErrorsLoseBytes(t->encoding)) || (nuls && set.nullCharConv != 2)) t->store->loadLossy = 1;
  int report = (errors && set.warnConversionErrors) || (nuls && set.warnNulChars) || (mixed && set.warnMixedLineEnds);
  if (!report || set.noPrompt || !L->hooks || !L->hooks->conversionReport) return;
  ConversionReportRequest request = {};
  request.saving = 0;
  request.binaryDocument = EncodeByteKind(t->encoding) == ENC_BINARY;
  request.encoding = t->encoding;
  request.statistics = &L->stats;
  request.errors = errors && set.warnConversionErrors;
  request.nulsConverted = nuls && set.warnNulChars;
  request.mixedLineEnds = mixed && set.warnMixedLineEnds;
  int answer = L->hooks->conversionReport(L->hooks->context, &request);
  uint32_t line = 0;
  if (answer == REPORT_JUMP_ILLEGAL || answer == REPORT_JUMP_ILLEGAL_FULL) line = L->stats.firstErrorLine;
  else if (answer == REPORT_JUMP_CONVERTED) line = L->stats.firstNulLine;
  if (line) PlaceLoadCaret(L, LineNumberToRow(t, line), 0);
  if (answer == REPORT_JUMP_MIXED) PlaceLoadCaret(L, FirstMixedLineEndRow(t), 0);
  if (answer == REPORT_SPECIFY_ENCODING && L->hooks->askEncoding) {
    EncodingTally tally;
    TallyAllEncodings(set.detectOrder ? set.detectOrder : L->reader->codec.order, &tally);
    int kind = L->hooks->askEncoding(L->hooks->context, &tally, EncodeByteKind(t->encoding));
    if (kind > 0) CALL_HOOK(L, reload, (uint8_t)kind);
  }
}

// Every block decoded from another code page than the document's goes through UTF-16.
int ConvertInsertedBlock(TextLoad* L, int length) {
  UINT from = EncodingWriteCodePage(FileManKind(L->reader));
  UINT to = Settings(L).codePage ? Settings(L).codePage : GetACP();
  if (!from || from == to || IsUnicodeEncodingKind(FileManKind(L->reader))) return length;
  uint32_t size = L->readBufferSize;
  if (!L->convBuffer) L->convBuffer = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, 2 * size + 64));
  if (!L->convBuffer) return length;
  WCHAR* units = reinterpret_cast<WCHAR*>(L->convBuffer);
  int bytes = DecodeInternalCp(from, units, reinterpret_cast<const char*>(L->readBuffer), length, nullptr);
  int count = bytes / 2;
  if (count * 4 > (int)size) count = (int)size / 4;
  int n = EncodeInternalCp(to, reinterpret_cast<char*>(L->readBuffer), (int)size, units, count, 1, nullptr);
  return n > 0 ? n : length;
}

// --- the rest of a file past the line limit ------------------------------------------------
// The store takes no more lines; the rest of the file is only counted, a line per line end
// as the split makes them, so that the window can say how many lines the document lacks.

void BeginCountingRest(TextLoad* L) {
  L->countingRest = 1;
  L->linesNotLoaded = 1;   // the line the limit cut short
  L->lineUsed = 0;
  L->pendingLineEnd = 0;
  L->pendingSub = 0;
  L->countPendingCr = 0;
  L->countLineOpen = 0;
}

// SPLIT_COUNTED, or SPLIT_TEXT_ENDED at a 0x1A that ends the text.
int CountLoadRest(TextLoad* L, const char* p, const char* end) {
  const bool ignoreEof = Settings(L).ignoreEof != 0;
  while (p < end) {
    if (L->countPendingCr) {
      L->countPendingCr = 0;
      if (*p == '\n') {
        ++p;
        continue;
      }
    }
    const char* q = NextLoadSpecial(p, end);
    if (q > p) L->countLineOpen = 1;
    if (q == end) break;
    const char c = *q;
    if (c == '\n' || c == '\r') {
      L->linesNotLoaded++;
      L->countLineOpen = 0;
      L->countPendingCr = c == '\r';
      p = q + 1;
    } else if (c == 0x1A) {
      // An escape is skipped whole: its last byte may look like a CR.
      const bool escape = end - q >= 4 && IsEscapeSequence(q);
      if (!ignoreEof && !(escape && DecodeEscapeChar(q) != 0x1A)) return SPLIT_TEXT_ENDED;
      L->countLineOpen = 1;
      p = q + (escape ? 4 : 1);
    } else {
      L->countLineOpen = 1;
      p = q + 1;
    }
  }
  return SPLIT_COUNTED;
}

// The unterminated last line of an insert goes in at the caret and joins the text after it.
int InsertLastLine(TextLoad* L) {
  CText* t = L->text;
  if (!SplitRow(t, L->caretRow, L->caretColumn, 0, 0)) return 0;
  t->store->rows[L->caretRow].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
  if (!InsertBytesInRow(t, L->caretRow, L->caretColumn, L->lineUsed, L->line)) return 0;
  return RewrapLine(t, L->caretRow);
}

}  // namespace

int LoadBlockFor(int64_t fileSize) {
  int64_t blocks = fileSize / (128 * (int64_t)FILEMAN_BLOCK);
  if (blocks < 1) blocks = 1;
  return blocks >= LOAD_BLOCK / FILEMAN_BLOCK ? LOAD_BLOCK : (int)blocks * FILEMAN_BLOCK;
}

int TextIoAsk(const TextIoHooks* hooks, const char* text, UINT flags) {
  if (hooks && hooks->ask) return hooks->ask(hooks->context, text, flags);
  return MessageBoxText(nullptr, text, nullptr, flags);
}

int IsEucDrive(const TextIoSettings* settings, const char* path) {
  if (!settings || !settings->eucDrives || !path || !path[0] || path[1] != ':') return 0;
  char letter = path[0];
  if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 32);
  for (const char* p = settings->eucDrives; *p; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (c == letter) return 1;
  }
  return 0;
}

void SetLoadingMode(TextLoad* L, int on) {
  if (L->loading == on) return;
  L->loading = on;
  CALL_HOOK(L, loadingMode, on);
}

void PlaceLoadCaret(TextLoad* L, uint32_t row, uint32_t column) {
  TextPageStore* s = L->text->store;
  if (row > s->lastRow) row = s->lastRow;
  if (column > RowLength(&s->rows[row])) column = RowLength(&s->rows[row]);
  L->caretRow = row;
  L->caretColumn = column;
  CALL_HOOK(L, placeCaret, row, column);
}

void AbandonLoad(TextLoad* L) {
  StopLayingOutAhead(L->ahead);
  L->ahead = nullptr;
  if (L->text) CloseAppendPage(L->text->store);
  KeepEofRowBack(L, 0);
  if (L->text) StopCommitAhead(L->text->store);
  FreeLineBuffer(L);
  L->readBuffer = static_cast<unsigned char*>(TW_FREE(L->readBuffer));
  L->convBuffer = static_cast<unsigned char*>(TW_FREE(L->convBuffer));
  if (L->phase == LOAD_READING && L->reader) {
    unsigned char tail[64];
    FileManEndConvert(L->reader, 0, tail, nullptr);
  }
  L->phase = LOAD_IDLE;
  SetLoadingMode(L, 0);
}

int LoadFileIntoText(TextLoad* L, int insert, int allowSteps) {
  const TextIoSettings& set = Settings(L);
  L->synchronous = 0;
  if (set.loadBack > 0 && !set.noPrompt && allowSteps && !insert) return BeginLoad(L, insert);
  return LoadSynchronously(L, insert);
}

int LoadSynchronously(TextLoad* L, int insert) {
  L->synchronous = 1;
  if (!BeginLoad(L, insert)) return 0;
  while (L->loading && L->phase != LOAD_IDLE) {
    if (L->event) WaitForSingleObject(L->event, INFINITE);
    ContinueLoad(L);
  }
  return L->stoppedEarly && !L->readError ? 0 : 1;
}

int BeginLoad(TextLoad* L, int insert) {
  CText* t = L->text;
  const TextIoSettings& set = Settings(L);
  g_fSwapErrorShown = 0;
  L->phase = LOAD_BEGUN;
  L->startTick = GetTickCount();
  L->progressTick = L->startTick - 500;
  L->metCr = L->metLf = L->metCrAlone = L->metLfAlone = L->metCrLf = 0;
  L->pendingLineEnd = 0;
  L->firstLineEnd = 0;
  L->pendingSub = 0;
  L->longLineAsked = 0;
  L->stoppedEarly = 0;
  L->readError = 0;
  L->reloadEncoding = 0;
  L->mixedLineEnds = 0;
  L->blocks = L->steps = 0;
  L->eofRowEmpty = 0;
  L->eofRowKept = 0;
  L->countingRest = 0;
  L->linesNotLoaded = 0;
  L->countPendingCr = 0;
  L->countLineOpen = 0;
  t->statusFlags = 0;
  t->lineLimitReached = 0;
  L->refusal = LOAD_REFUSED_NONE;
  L->insert = insert;
  if (!insert) {
    // The store said why when it could not be emptied.
    if (!InitEmptyText(t)) {
      L->phase = LOAD_IDLE;
      return 0;
    }
    L->caretRow = L->caretColumn = 0;
    if (set.leaveTemp && L->kept && ReopenKeptSwapFile(L->kept, t, L->path, L->requestedEncoding)) {
      L->phase = LOAD_IDLE;
      L->requestedEncoding = 0;
      CALL_HOOK(L, loadFinished);
      return 1;
    }
  }
  if (EncodeByteKind(L->requestedEncoding) && !set.oneShotOpen) t->store->loadProblem = 1;

  SniffBomOptions choice = {L->requestedEncoding, set.senseBom, IsEucDrive(L->settings, L->path), 0};
  int kind = FileManSniffBom(L->reader, &choice);
  if (choice.eucApplied && set.eucDrivesMsg && !set.noPrompt) {
    int answer = TextIoAsk(L->hooks,
                           "Drive is EUC code drive.\nLoad as EUC code?\n\n[Yes] to load as EUC code\n[No] to load as "
                           "specified encoding",
                           MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) {
      L->phase = LOAD_IDLE;
      return 0;
    }
    if (answer == IDNO) {
      choice.eucDrive = 0;
      choice.eucApplied = 0;
      kind = FileManSniffBom(L->reader, &choice);
    }
  }
  int fromBom = kind && !EncodeByteKind(L->requestedEncoding) && !choice.eucApplied;
  uint8_t encoding = MakeEncodeByte(kind, EncodeByteLineEnd(L->requestedEncoding));
  if (!insert) {
    t->encoding = encoding;
    t->hasBom = (uint8_t)fromBom;
  }
  L->fileSize = FileManGetSize(L->reader);
  L->block = LoadBlockFor(L->partOfFile && L->partLength < L->fileSize ? L->partLength : L->fileSize);
  L->readBufferSize = LoadReadBufferFor(L->block);
  L->readBuffer = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, L->readBufferSize));
  if (!L->readBuffer) {
    TextHost* h = t->instance;
    if (h && h->showOutOfMemory) h->showOutOfMemory(h, __LINE__);
    L->phase = LOAD_IDLE;
    return 0;
  }
  // The rows take about the file's bytes (fewer for UTF-16); more is committed as needed.
  if (!insert) {
    StartCommitAhead(t->store, L->fileSize > 0 ? (uint64_t)L->fileSize : 1);
    const PipelineKnobs* knobs = t->instance ? t->instance->knobs : nullptr;
    L->ahead = knobs && knobs->rowsOnWindowThread ? nullptr : StartLayingOutAhead(t, L->reader, L->block);
  }
  L->line = AcquireScratchBuffer();
  L->lineSize = L->line ? TEXT_PAGE_BYTES : 0;
  L->lineUsed = 0;
  L->lineCommitted = 0;

  SetLoadingMode(L, 1);
  KeepEofRowBack(L, 1);
  L->phase = LOAD_OPENED;
  if (L->event) ResetEvent(L->event);
  uint8_t start = insert ? t->encoding : encoding;
  L->requestedEncoding = 0;
  L->reader->codec.kind = (uint8_t)EncodeByteKind(start);
  StartLoadReading(L);
  return 1;
}

int StartLoadReading(TextLoad* L) {
  CText* t = L->text;
  const TextIoSettings& set = Settings(L);
  L->phase = LOAD_READING;
  if (L->event) ResetEvent(L->event);
  L->firstScreen = 1;
  if (L->partOfFile) {
    int64_t start = L->partStart, length = L->partLength;
    int truncated = 0;
    if (L->partBytes) truncated = start + length < FileManGetSize(L->reader);
    else AlignPartRange(L->reader, &start, &length, &truncated);
    L->partStart = start;
    L->partLength = length;
    L->partTruncated = truncated;
    FileManSeek(L->reader, start, FILE_BEGIN, __LINE__);
    FileManSetPartEnd(L->reader, start + length);
  }
  uint8_t encoding = L->insert ? t->encoding : MakeEncodeByte(FileManKind(L->reader), 0);
  FileManBeginRead(L->reader, 0, L->block, set.codePage ? set.codePage : GetACP(), 1, encoding, 1, 0, 0);
  if (!L->insert) t->encoding = (uint8_t)((t->encoding & 0xC0) | FileManKind(L->reader));
  return LoadStep(L);
}

int ContinueLoad(TextLoad* L) {
  if (L->phase == LOAD_OPENED) return StartLoadReading(L);
  if (L->phase != LOAD_READING || L->guard) return 1;
  return LoadStep(L);
}

// The store refused rows: the line limit notes itself (lineLimitReached), a failed swap
// file was reported and flagged, anything else was memory the store reported. 0.
static int RefuseRows(TextLoad* L) {
  L->refusal = L->text->lineLimitReached ? LOAD_REFUSED_LINE_LIMIT
               : g_fSwapErrorShown       ? LOAD_REFUSED_SWAP_FILE
                                         : LOAD_REFUSED_NO_MEMORY;
  g_fSwapErrorShown = 0;
  return 0;
}

int EmitLoadedLine(TextLoad* L, const char* start, const char* end, int cr, int lf) {
  CText* t = L->text;
  TextPageStore* s = t->store;
  int length = (int)(end - start);
  if (L->insert) {
    if (!SplitRow(t, L->caretRow, L->caretColumn, cr, lf)) return -1;
    if (length && !InsertBytesInRow(t, L->caretRow, L->caretColumn, (uint32_t)length, start)) return RefuseRows(L);
    if (!RewrapLine(t, L->caretRow)) return RefuseRows(L);
    uint32_t row = L->caretRow;
    NextLineStartRow(t, &row);
    L->caretRow = row;
    L->caretColumn = 0;
    return 1;
  }
  uint32_t first = L->eofRowEmpty ? s->lastRow : s->lastRow + 1;
  if (!FlowAppendLine(t, first, length, start, cr, lf)) return RefuseRows(L);
  L->eofRowEmpty = 0;
  L->caretRow = s->lastRow;
  if (g_fSwapErrorShown) return RefuseRows(L);
  return 1;
}

int SplitLoadChunk(TextLoad* L, char* chunk, int length) {
  if (length <= 0) return SPLIT_TEXT_ENDED;
  if (L->countingRest) return CountLoadRest(L, chunk, chunk + length);
  CText* t = L->text;
  const TextIoSettings& set = Settings(L);
  char* p = chunk;
  char* end = chunk + length;
  char* lineStart = p;
  char* subEnd = nullptr;
  int subBytes = 0;

  // Stores the line that ends at `at` (its earlier bytes may wait in the line buffer); the
  // next line begins at `next`. Past the line limit the rest of the chunk is counted.
  auto store = [&](char* at, int cr, int lf, char* next) -> int {
    int r;
    if (L->lineUsed) {
      if (AppendToLine(L, lineStart, (uint32_t)(at - lineStart)) != SPLIT_CONSUMED) return SPLIT_STOPPED;
      r = EmitLoadedLine(L, L->line, L->line + L->lineUsed, cr, lf);
      L->lineUsed = 0;
    } else {
      r = EmitLoadedLine(L, lineStart, at, cr, lf);
    }
    if (r == 1) return SPLIT_CONSUMED;
    if (r == 0 && L->refusal == LOAD_REFUSED_LINE_LIMIT && !L->insert) {
      BeginCountingRest(L);
      return CountLoadRest(L, next, end);
    }
    if (r == 0) return SPLIT_REFUSED;
    return SPLIT_STOPPED;
  };
  auto keepRest = [&](char* at) -> int {
    return AppendToLine(L, lineStart, (uint32_t)(at - lineStart));
  };

  // A CR that ended the last block.
  if (L->pendingLineEnd) {
    L->pendingLineEnd = 0;
    if (*p == '\n') {
      L->metLf = 1;
      L->metCrLf = 1;
      int r = store(p, 1, 1, p + 1);
      if (r != SPLIT_CONSUMED) return r;
      ++p;
    } else {
      L->metCrAlone = 1;
      int r = store(p, 1, 0, p);
      if (r != SPLIT_CONSUMED) return r;
    }
    lineStart = p;
  }

  while (p < end) {
    char* q = const_cast<char*>(NextLoadSpecial(p, end));
    if (q == end) break;
    char c = *q;
    if (c == '\n') {
      L->metLf = 1;
      L->metLfAlone = 1;
      if (!L->firstLineEnd) L->firstLineEnd = '\n';
      int r = store(q, 0, 1, q + 1);
      if (r != SPLIT_CONSUMED) return r;
      p = lineStart = q + 1;
    } else if (c == '\r') {
      L->metCr = 1;
      if (!L->firstLineEnd) L->firstLineEnd = '\r';
      if (q + 1 == end) {
        // The LF that may complete the pair comes with the next block.
        int r = keepRest(q);
        L->pendingLineEnd = '\n';
        L->pendingSub = 0;
        return r;
      }
      if (q[1] == '\n') {
        L->metLf = 1;
        L->metCrLf = 1;
        int r = store(q, 1, 1, q + 2);
        if (r != SPLIT_CONSUMED) return r;
        p = lineStart = q + 2;
      } else {
        L->metCrAlone = 1;
        int r = store(q, 1, 0, q + 1);
        if (r != SPLIT_CONSUMED) return r;
        p = lineStart = q + 1;
      }
    } else if (c == 0) {
      if (set.nullCharConv == 0) {
        *q = ' ';
        p = q + 1;
      } else {
        // The escape is longer than the byte: the line goes on in the line buffer.
        if (AppendToLine(L, lineStart, (uint32_t)(q - lineStart)) != SPLIT_CONSUMED) return SPLIT_STOPPED;
        unsigned char e[4];
        EncodeEscapeForView(t, set.nullCharConv == 1 ? 0x20 : 0x00, e);
        if (AppendToLine(L, reinterpret_cast<char*>(e), 4) != SPLIT_CONSUMED) return SPLIT_STOPPED;
        p = lineStart = q + 1;
      }
    } else {   // 0x1A
      int escape = end - q >= 4 && IsEscapeSequence(q);
      if (escape && DecodeEscapeChar(q) != 0x1A) {
        t->escapesPresent = 1;
        p = q + 4;
        continue;
      }
      int bytes = escape ? 4 : 1;
      if (!set.ignoreEof) {
        // The end of the text: what came before it on its line is the last line.
        int r = keepRest(q);
        L->pendingSub = 0;
        return r == SPLIT_CONSUMED ? SPLIT_TEXT_ENDED : r;
      }
      subEnd = q + bytes;
      subBytes = bytes;
      p = q + bytes;
    }
  }
  L->pendingSub = subEnd == end ? subBytes : 0;
  return keepRest(end);
}

// A block of decoded text: the rows the threads that decode laid out are placed, and
// the text between them split as SplitLoadChunk does.
int SplitLoadBlock(TextLoad* L, char* text, int n) {
  if (L->countingRest) return CountLoadRest(L, text, text + n);
  LoadAhead* a = L->ahead;
  const FileManTextPieces& pieces = L->reader->textPieces;
  if (a && !FollowLayout(a, L->text)) {
    StopLayingOutAhead(a);
    L->ahead = a = nullptr;
  }
  if (!a || pieces.count <= 0 || pieces.count > FILEMAN_DECODE_PIECES || pieces.slot < 0 ||
      pieces.slot >= FILEMAN_SLOTS || pieces.start[pieces.count] != n)
    return SplitLoadChunk(L, text, n);
  CText* t = L->text;
  int at = 0;
  for (int k = 0; k < pieces.count; ++k) {
    const int start = pieces.start[k];
    LaidOutRows o;
    if (start < 0 || !TakeLaidOutRows(a, pieces.slot, k, pieces.start[k + 1] - start, &o)) continue;
    const uint32_t count = o.count;
    const int begin = start + o.begin;
    if (begin < at) continue;
    if (begin > at) {
      int r = SplitLoadChunk(L, text + at, begin - at);
      // Past the line limit the rest of the block is counted, laid out or not.
      if (r == SPLIT_COUNTED) return CountLoadRest(L, text + begin, text + n);
      if (r != SPLIT_CONSUMED) return r;
      at = begin;
    }
    // What came before ends with a line end, so nothing waits (else the split goes on).
    if (L->lineUsed || L->pendingLineEnd || L->eofRowEmpty) continue;
    int placed = FlowAppendLaidOutRows(t, text + begin, o.rows, count);
    if (placed < 0) continue;
    if (placed == 0 || g_fSwapErrorShown) {
      RefuseRows(L);
      return SPLIT_REFUSED;
    }
    L->caretRow = t->store->lastRow;
    if (!L->firstLineEnd) L->firstLineEnd = o.firstLineEnd;
    L->metCr |= o.metCr;
    L->metLf |= o.metLf;
    L->metCrAlone |= o.metCrAlone;
    L->metLfAlone |= o.metLfAlone;
    L->metCrLf |= o.metCrLf;
    if (o.escapes) t->escapesPresent = 1;
    at = start + o.end;
  }
  if (at < n) return SplitLoadChunk(L, text + at, n - at);
  L->pendingSub = 0;
  return SPLIT_CONSUMED;
}

int LoadStep(TextLoad* L) {
  CText* t = L->text;
  TextPageStore* s = t->store;
  const TextIoSettings& set = Settings(L);
  L->guard = 1;
  L->steps++;
  // The step's rows go straight into pages; the append stays open until the load ends.
  if (!L->insert) {
    OpenAppendPage(s);
    TakeEofRow(L);
  }
  bool ended = false, stop = false;
  DWORD deadline = L->startTick + (DWORD)(set.loadBack > 0 ? set.loadBack : 0) * 1000 - 1000;
  int screen = set.screenRows > 0 ? set.screenRows : 1;
  for (;;) {
    unsigned char* text = L->readBuffer;
    int n = FileManReadText(L->reader, L->readBuffer, L->block, &text);
    if (n < 0) {
      L->readError = 1;
      ReportReadError(L);
      ended = true;
      break;
    }
    if (n == 0) {
      ended = true;
      break;
    }
    L->blocks++;
    if (L->insert) n = ConvertInsertedBlock(L, n);
    else if (FileManKind(L->reader)) t->encoding = (uint8_t)((t->encoding & 0xC0) | FileManKind(L->reader));
    // The next block is asked for before this one is split, so that its reading and
    // decoding on the reader's thread overlap with the split.
    int pending = L->insert ? FileManRequestRead(L->reader, (uint32_t)L->block, L->event)
                            : FileManRequestText(L->reader, (uint32_t)L->block, L->event);
    int r = L->insert ? SplitLoadChunk(L, reinterpret_cast<char*>(text), n)
                      : SplitLoadBlock(L, reinterpret_cast<char*>(text), n);
    if (r == SPLIT_COUNTED && L->ahead) {
      // No more rows are laid out: the rest is only counted.
      StopLayingOutAhead(L->ahead);
      L->ahead = nullptr;
    }
    if (r == SPLIT_TEXT_ENDED) {
      ended = true;
      break;
    }
    if (r != SPLIT_CONSUMED && r != SPLIT_COUNTED) {
      stop = true;
      break;
    }
    DWORD now = GetTickCount();
    if (now - L->progressTick >= 1000) {
      L->progressTick = now;
      CALL_HOOK(L, refreshTitle);
    }
    if (!pending) {
      if (L->synchronous) continue;
      if (L->firstScreen && (set.loadBack < 1 || (int)(GetTickCount() - deadline) < 0)) continue;
      if (!InputWaiting(L)) continue;
      break;
    }
    if (L->synchronous || s->lastRow < (uint32_t)screen) {
      WaitForSingleObject(L->event, INFINITE);
      continue;
    }
    if (L->firstScreen) {
      DWORD wait = set.loadBack < 1 ? INFINITE : ((int)(deadline - GetTickCount()) > 0 ? deadline - GetTickCount() : 0);
      if (wait && WaitForSingleObject(L->event, wait) == WAIT_OBJECT_0) continue;
    }
    break;
  }

  if (!ended && !stop) {
    // Yield to the main loop until the reader's event fires.
    if (!L->insert) PutEofRow(L);
    L->guard = 0;
    if (!L->insert) {
      if (L->loading && L->firstScreen) CALL_HOOK(L, showTop);
      CALL_HOOK(L, stepDisplay, L->synchronous);
    }
    L->firstScreen = 0;
    return 1;
  }

  // --- the end of the text (or a stop): a block still asked for is left to the thread first
  FileManSettleReadAhead(L->reader);
  StopLayingOutAhead(L->ahead);
  L->ahead = nullptr;
  if (stop) L->stoppedEarly = 1;
  // The last line refused by the line limit is the one line the document lacks.
  auto refusedLast = [&](int r) {
    if (r == 0 && L->refusal == LOAD_REFUSED_LINE_LIMIT && !L->insert) L->linesNotLoaded = 1;
    else L->stoppedEarly = 1;
  };
  if (!stop && L->pendingLineEnd) {
    L->pendingLineEnd = 0;
    L->metCrAlone = 1;
    char* lineEnd = L->line + L->lineUsed;
    int r = EmitLoadedLine(L, L->line, lineEnd, L->insert ? 0 : 1, 0);
    L->lineUsed = 0;
    if (r != 1) refusedLast(r);
  }
  if (L->pendingSub && L->lineUsed >= (uint32_t)L->pendingSub) L->lineUsed -= (uint32_t)L->pendingSub;
  L->pendingSub = 0;
  if (!L->stoppedEarly && !L->linesNotLoaded && L->lineUsed) {
    if (L->insert) {
      if (!InsertLastLine(L)) L->stoppedEarly = 1;
    } else {
      // A last line without a line end takes "[EOF]" behind its text (below): the row kept
      // back for the mark may be its last.
      KeepEofRowBack(L, 0);
      int r = EmitLoadedLine(L, L->line, L->line + L->lineUsed, 0, 0);
      if (r == 1) s->lastEntry->flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
      else refusedLast(r);
    }
  }
  L->lineUsed = 0;
  if (L->countingRest && L->countLineOpen) L->linesNotLoaded++;
  L->countingRest = 0;
  KeepEofRowBack(L, 0);
  if (!L->insert) PutEofRow(L);
  CloseAppendPage(s);
  if (!L->insert && !JoinEndRowToLastLine(t)) L->stoppedEarly = 1;
  StopCommitAhead(s);
  // The notice once. A window tells it from the message the store posted, after this step
  // has returned: a box shown here runs a message loop inside the load, where a close of the
  // window frees the document the rest of this step goes on with. Without a window to post
  // to, the load tells it itself.
  TextHost* host = t->instance;
  if (t->lineLimitReached && !(host && host->postLineLimitReached) && (!host || host->lineLimitNoticePending)) {
    if (host) host->lineLimitNoticePending = 0;
    TextIoAsk(L->hooks, TextStringText(TEXT_STR_LINE_LIMIT), MB_OK | MB_ICONEXCLAMATION);
  }
  FreeLineBuffer(L);
  L->readBuffer = static_cast<unsigned char*>(TW_FREE(L->readBuffer));
  L->convBuffer = static_cast<unsigned char*>(TW_FREE(L->convBuffer));
  SettleEncoding(L);
  unsigned char tail[64];
  FileManEndConvert(L->reader, 0, tail, nullptr);
  L->stats = L->reader->codec.stats;
  if (!L->insert) {
    t->hasBom = (uint8_t)(t->hasBom || L->reader->codec.hasBom);
    if (!EncodeByteKind(t->encoding)) t->encoding = (uint8_t)(t->encoding | FileManKind(L->reader));
  }
  SettleLineEnds(L);
  if (!L->insert && !L->reloadEncoding && !IsUnicodeEncodingKind(EncodeByteKind(t->encoding))) {
    int defaultKind = EncodeByteKind(set.defaultEncode);
    if ((defaultKind == ENC_UTF16LE || defaultKind == ENC_UTF16BE) && L->reader->totalRead > 0 &&
        FileManCheckUtfKind(L->reader, defaultKind) == defaultKind)
      L->reloadEncoding = (uint8_t)defaultKind;
  }
  L->phase = LOAD_IDLE;
  L->guard = 0;
  if (L->keepReaderOpen) StopReadAhead(L->reader);
  else CloseFileMan(L->reader);
  SetLoadingMode(L, 0);
  // The load's own place goes back to the top; the window's caret stays where it stands
  // (the user may have moved it while the text arrived; the open puts it where it belongs).
  if (!L->insert) L->caretRow = L->caretColumn = 0;
  if (!L->insert) CALL_HOOK(L, stepDisplay, L->synchronous);
  L->firstScreen = 0;
  if (L->stoppedEarly && !L->readError) return 0;
  if (L->insert) return 1;
  if (L->reloadEncoding) {
    CALL_HOOK(L, reload, L->reloadEncoding);
    return 1;
  }
  CheckLoadProblems(L);
  CALL_HOOK(L, loadFinished);
  return 1;
}
