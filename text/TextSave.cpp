#include "text/TextSave.h"
#include "text/CharClass.h"
#include "files/EncodingChoice.h"
#include "text/Rows.h"
#include "text/ParallelSave.h"
#include "files/DocumentSave.h"
#include "files/EncodingConvert.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include <stdio.h>
#include <string.h>

namespace {

// The clock a save times itself by. A test of the progress box makes each reading run
// ahead (SkewSaveClock), so that a short save seems to have run its second.
DWORD g_saveClockSkew = 0, g_saveClockAhead = 0;
DWORD SaveClock() {
  g_saveClockAhead += g_saveClockSkew;
  return GetTickCount() + g_saveClockAhead;
}

const char kReloadQuestion[] =
    "Unicode unique charancter was converted '?' character or synonymous character.\nReload file?";

const TextIoSettings& Settings(const TextSave* S) {
  static const TextIoSettings none = {};
  return S->settings ? *S->settings : none;
}

UINT CodePageOf(const TextSave* S) { return Settings(S).codePage ? Settings(S).codePage : GetACP(); }

bool EscapeHere(const char* p, const char* end) { return end - p >= 4 && (unsigned char)*p == 0x1A && IsEscapeSequence(p); }

// The lead bytes of a code page, asked of the system once per save rather than per byte.
struct LeadBytes {
  uint8_t lead[256];
  explicit LeadBytes(UINT codePage) {
    for (int b = 0; b < 256; ++b) lead[b] = IsDBCSLeadByteEx(codePage, (BYTE)b) ? 1 : 0;
  }
  int CharBytes(const char* p, const char* end) const {
    if (EscapeHere(p, end)) return 4;
    if (end - p >= 2 && lead[(unsigned char)*p] && p[1]) return 2;
    return 1;
  }
};

// Copies n bytes to d (room for n) without reading past p + n; false when one of them
// is a 0x1A, which the caller converts instead.
inline bool CopyWithoutSub(char* d, const char* p, uint32_t n) {
  if (n >= 16) {
    const __m128i sub = _mm_set1_epi8(0x1A);
    __m128i seen = _mm_setzero_si128();
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
      seen = _mm_or_si128(seen, _mm_cmpeq_epi8(v, sub));
    }
    if (i < n) {
      // The last bytes as one step that overlaps the one before.
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), v);
      seen = _mm_or_si128(seen, _mm_cmpeq_epi8(v, sub));
    }
    return _mm_movemask_epi8(seen) == 0;
  }
  if (n >= 8) {
    // Two eight-byte words, overlapping; a byte of w ^ 0x1A..1A is zero where w has 0x1A.
    uint64_t a, b;
    memcpy(&a, p, 8);
    memcpy(&b, p + n - 8, 8);
    memcpy(d, &a, 8);
    memcpy(d + n - 8, &b, 8);
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull, subs = 0x1A * ones;
    a ^= subs;
    b ^= subs;
    return ((((a - ones) & ~a) | ((b - ones) & ~b)) & highs) == 0;
  }
  bool sub = false;
  for (uint32_t i = 0; i < n; ++i) {
    d[i] = p[i];
    sub |= p[i] == 0x1A;
  }
  return !sub;
}

// An escape char of a high surrogate half ends bytes[0..n).
bool EndsInHighSurrogate(const char* bytes, uint32_t n) {
  if (n < 4 || bytes[n - 4] != 0x1A || !IsEscapeSequence(bytes + n - 4)) return false;
  WCHAR u = DecodeEscapeChar(bytes + n - 4);
  return u >= 0xD800 && u <= 0xDBFF;
}

// The bytes of one save in pieces of at most SAVE_PIECE_BYTES. Rows are whole characters,
// so a piece always ends where a row (or a part of one) ends. In a parallel save the
// pieces are the blocks of the workers.
struct Output {
  TextSave* save;
  FileMan* writer;
  char* buffer;
  uint32_t used;
  unsigned char* work;
  int raw;
  int keepEscapes;
  int failed;          // the save ends
  int reported;        // the write error was shown once
  // The pieces are the file's bytes as they are: the rows' escape chars became bytes of
  // the code page already, and a 0x1A left is a byte of the text (which the encoder's
  // raw mode could take for the start of an escape char).
  int direct;
  uint32_t capacity;   // of buffer
  bool parallelTried;  // true once the first piece went out (or when the kind has no parallel save)
  ParallelSave* parallel;   // the workers of the save (ParallelSave.h; null: none)
  // Where a loss is: the encoder tells of one per piece, and a piece holds many rows.
  uint32_t row = 0;           // the row the save is at
  uint32_t pieceRow = 0;      // the row the bytes in buffer begin in
  uint32_t lostPieceRow = NO_ROW;   // the first row of the first piece that lost a character
  // A write came up short: the save fails at its end even when the user said Ignore (the
  // file would hold a hole, and the safe save would put it in the old file's place).
  bool wroteShort = false;

  int Encode(const char* bytes, int n) {
    int lost = 0;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    int written = direct ? (FileManWrite(writer, text, (DWORD)n, __LINE__) == (DWORD)n ? n : -1)
                         : FileManEncodeWrite(writer, text, n, raw, &lost, work, keepEscapes);
    if (written < 0) {
      WriteFailed();
      return 0;
    }
    if (lost) {
      save->lost = 1;
      if (lostPieceRow == NO_ROW) lostPieceRow = pieceRow;
    }
    return 1;
  }
  // A write came up short: the user is told once; 1 when the save goes on.
  // Without a hook nothing is shown here: the outcome says so, and the caller reports it.
  int WriteFailed() {
    wroteShort = true;
    const TextIoHooks* h = save->hooks;
    if (!h || !h->writeError) {
      failed = 1;
      save->outcome = reported ? DOCUMENT_WRITE_FAILED : DOCUMENT_WRITE_ERROR;
      return 0;
    }
    if (!reported) {
      reported = 1;
      int answer = h->writeError(h->context, __LINE__);
      if (answer == IDABORT || answer == IDCANCEL || answer == IDRETRY) failed = 1;
    }
    save->outcome = DOCUMENT_WRITE_FAILED;
    return !failed;
  }
  // last: the end of the text (no surrogate half is kept back for what follows).
  int FlushAll(bool last = false) {
    if (!used) return 1;
    // Once blocks go to the workers, a high surrogate half at the end of one goes to the
    // next, and so at the end of the first piece when they may start after it.
    char held[4];
    uint32_t keep = !last && !direct && (parallel || !parallelTried) && EndsInHighSurrogate(buffer, used) ? 4 : 0;
    memcpy(held, buffer + used - keep, keep);
    int ok = 1;
    if (parallel) {
      int failedWrite = 0;
      buffer = ParallelSaveHand(parallel, used - keep, pieceRow, &failedWrite);
      ok = !failedWrite || WriteFailed();
    } else {
      ok = (used == keep || Encode(buffer, (int)(used - keep))) || !failed;
      if (!parallelTried && !failed) StartParallel();
      parallelTried = true;
    }
    memcpy(buffer, held, keep);
    used = keep;
    // The flush comes before the bytes of the row at hand (or a part of it) are appended.
    pieceRow = row;
    return ok;
  }
  void StartParallel() {
    parallelTried = true;
    if (!(parallel = ParallelSaveStart(writer, direct != 0, save->text->instance ? save->text->instance->knobs : nullptr))) return;
    buffer = ParallelSaveFirstSlot(parallel);
    capacity = PARALLEL_BLOCK_BYTES;
  }
  // After the last row (ok: the save went well so far): the rest is written, the workers
  // end. 1, or 0 when the save ends.
  int Finish(int ok) {
    if (ok && !FlushAll(true)) ok = 0;
    if (!parallel) return ok;
    int failedWrite = 0;
    uint32_t lostRow = NO_ROW;
    ParallelSaveEnd(parallel, !ok || failed, &failedWrite, &lostRow);
    parallel = nullptr;
    buffer = nullptr;
    if (lostRow != NO_ROW) {
      save->lost = 1;
      if (lostRow < lostPieceRow) lostPieceRow = lostRow;
    }
    if (ok && failedWrite && !WriteFailed()) ok = 0;
    return ok && !failed;
  }
  // Whole characters (a row, a run of one, a line end): at most a row's converted bytes.
  int Append(const char* bytes, uint32_t n) {
    if (used + n > capacity && !FlushAll()) return 0;
    memcpy(buffer + used, bytes, n);
    used += n;
    return 1;
  }
  int Put(char c) { return Append(&c, 1); }
  // A row as it is: 1 appended, 0 the save ends, -1 it holds a 0x1A (nothing appended).
  int AppendUnlessSub(const char* bytes, uint32_t n) {
    if (used + n > capacity && !FlushAll()) return 0;
    if (!CopyWithoutSub(buffer + used, bytes, n)) return -1;
    used += n;
    return 1;
  }
  int AppendLineEnd(int end) {
    if (used + 2 > capacity && !FlushAll()) return 0;
    if (end == LINEEND_LF) buffer[used++] = '\n';
    else if (end == LINEEND_CR) buffer[used++] = '\r';
    else buffer[used] = '\r', buffer[used + 1] = '\n', used += 2;
    return 1;
  }
};

bool InCodePage(int kind, int charset) {
  switch (kind) {
    case ENC_SJIS: return charset == SHIFTJIS_CHARSET;
    case ENC_EUCJP: case ENC_JIS: return false;
    case ENC_EUROPEAN: return charset == ANSI_CHARSET;
    case ENC_GB2312: return charset == GB2312_CHARSET;
    case ENC_BIG5: return charset == CHINESEBIG5_CHARSET;
    case ENC_HANGUL: return charset == HANGEUL_CHARSET;
    default: return !IsUnicodeEncodingKind(kind);
  }
}

// The tab and blank conversions of the configuration, applied while a logical line is written.
struct BlankConverter {
  int mode;              // SaveConv: 0 none, 1 tabs to spaces, 2 spaces to tabs
  int tabWidth;
  char separator;
  int column;            // display column in the logical line
  int quoted;            // inside double quotes (spaces to tabs)
  int changed;
  const LeadBytes* leads;

  int Write(Output* out, const char* p, const char* end) {
    if (mode == 0) return out->Append(p, (uint32_t)(end - p));
    // Converted text goes out a run at a time; a run ends before a character that changes.
    const char* run = p;
    auto flushRun = [&](const char* at) { int ok = at == run || out->Append(run, (uint32_t)(at - run)); return ok; };
    while (p < end) {
      int n = leads->CharBytes(p, end);
      int width = n == 4 ? EscapeWidth(p) : n;
      char c = *p;
      if (mode == 1 && c == separator) {
        if (!flushRun(p)) return 0;
        static const char spaces[] = "                                                                ";
        int count = tabWidth - column % tabWidth;
        while (count > 0) {
          int k = count < 64 ? count : 64;
          if (!out->Append(spaces, (uint32_t)k)) return 0;
          count -= k;
          column += k;
        }
        changed = 1;
        run = ++p;
        continue;
      }
      if (mode == 2) {
        if (quoted) {
          if (c == '\\' && end - p >= 2) {
            p += 2;
            column += 2;
            continue;
          }
          if (c == '"') quoted = 0;
        } else if (c == '\\' && end - p >= 2 && p[1] == '"') {
          p += 2;
          column += 2;
          continue;
        } else if (c == '"') {
          quoted = 1;
        } else if (c == ' ' && column % tabWidth != tabWidth - 1) {
          int stop = (column / tabWidth + 1) * tabWidth;
          int count = stop - column;
          if (end - p >= count) {
            bool spaces = true;
            for (int i = 0; i < count && spaces; ++i) spaces = p[i] == ' ';
            if (spaces) {
              if (!flushRun(p) || !out->Put('\t')) return 0;
              p += count;
              run = p;
              column = stop;
              changed = 1;
              continue;
            }
          }
        }
      }
      if (c == '\t') column = (column / tabWidth + 1) * tabWidth;
      else column += width;
      p += n;
    }
    return flushRun(p);
  }
};

int AppendLineEnd(Output* out, int rule, uint32_t flags, uint8_t documentEncoding) {
  int end = rule;
  if (!end) {
    if (flags & ROW_CR) end = (flags & ROW_LF) ? LINEEND_CRLF : LINEEND_CR;
    else if (flags & ROW_LF) end = LINEEND_LF;
    else {
      int kind = EncodeByteLineEnd(documentEncoding);
      end = kind == LINEEND_LF ? LINEEND_LF : kind == LINEEND_CR ? LINEEND_CR : LINEEND_CRLF;
    }
  }
  return out->AppendLineEnd(end);
}

// The encoder tells only that a piece lost a character. What the search for the row
// needs to encode rows as the save encoded them.
struct LostSearch {
  TextSave* save;
  const CodecState* encoder;   // the save's conversion (its parameters; its state is not used)
  bool passThrough;
  int raw;
  int keepEscapes;
  char* row;                   // 2 x MAX_ROW_BYTES + 16 bytes
  unsigned char* work;         // FileManWorkSize of a row's bytes
};

// The first row from `from` (before `before`) whose characters the encoder could not
// write, the rows encoded one at a time by a conversion of its own; NO_ROW when none of
// them lost one (the loss was in the end of the conversion). Only a lossy save pays for
// it, and only from the piece that lost.
uint32_t FirstLostRow(const LostSearch* L, uint32_t from, uint32_t before) {
  TextPageStore* s = L->save->text->store;
  CodecState st;
  CodecStateInit(&st, L->encoder->codePage, L->encoder->useEscapes, L->encoder->strict, L->encoder->owner);
  st.kind = L->encoder->kind;
  if (!CodecInitDecoder(&st, nullptr)) return NO_ROW;
  const UINT codePage = CodePageOf(L->save);
  uint32_t found = NO_ROW;
  for (uint32_t r = from; r <= s->lastRow && r < before && found == NO_ROW; ++r) {
    if (!(s->rows[r].flags & ROW_RESIDENT) && !EnsureLinePage(s, r)) break;
    const char* bytes = RowBytes(s, r);
    int length = (int)RowLength(&s->rows[r]);
    if (r == s->lastRow && length >= 5) length -= 5;   // "[EOF]"
    if (L->passThrough && FindSubByte(bytes, bytes + length)) {
      length = InternalToRaw(codePage, L->row, bytes, length);
      bytes = L->row;
    }
    int lost = 0;
    const unsigned char* encoded = nullptr;
    if (length > 0 && CodecEncode(&st, reinterpret_cast<const unsigned char*>(bytes), length, L->raw, &lost, L->work,
                                  L->keepEscapes, &encoded) >= 0 && lost)
      found = r;
  }
  unsigned char tail[64];
  CodecEndConvert(&st, 1, tail, nullptr);
  return found;
}

}  // namespace

uint8_t EncodingForSave(TextSave* S, uint8_t requested) {
  CText* t = S->text;
  const TextIoSettings& set = Settings(S);
  if (EncodeByteKind(t->encoding) == ENC_BINARY) return ENC_BINARY;
  // The document's own byte names its default line end, which is no rule for every line.
  uint8_t candidate = (uint8_t)EncodeByteKind(t->encoding);
  if (set.senseXmlSave && !set.noPrompt && t->store->rowCount > 1 && EnsureLinePage(t->store, 0)) {
    int kind = 0;
    const char* row = RowBytes(t->store, 0);
    int length = (int)RowLength(&t->store->rows[0]);
    if (SniffXmlEncoding(row, length, 0, &kind) && kind) candidate = (uint8_t)kind;
  }
  if (!EncodeByteKind(requested) && !EncodeByteKind(candidate))
    return MakeEncodeByte(EncodeByteKind(set.defaultEncode) ? EncodeByteKind(set.defaultEncode) : ENC_SJIS,
                          EncodeByteLineEnd(requested));
  if (EncodeByteKind(requested)) return requested;
  return MakeEncodeByte(candidate, EncodeByteLineEnd(requested));
}

void ClearRowLineEnds(CText* t) {
  TextPageStore* s = t->store;
  for (uint32_t r = 0; r <= s->lastRow; ++r) s->rows[r].flags &= ~(ROW_CR | ROW_LF);
}

const char* TrimTrailingBlanks(CText* t, const char* start, const char* end) {
  const char* e = end;
  bool dbcs = t->layout.doubleByteMode != 0;
  while (e > start) {
    if (e[-1] == ' ' || e[-1] == '\t') {
      --e;
      continue;
    }
    // The ideographic space of code page 932, only when it is a whole character.
    if (dbcs && e - start >= 2 && (unsigned char)e[-2] == 0x81 && (unsigned char)e[-1] == 0x40 &&
        !IsInsideMultiByte(t, start, (int)(e - 2 - start))) {
      e -= 2;
      continue;
    }
    break;
  }
  if (e != end) t->store->blanksChanged = 1;
  return e;
}

void SkewSaveClock(DWORD milliseconds) {
  g_saveClockSkew = milliseconds;
  g_saveClockAhead = 0;
}

int SaveTextToFile(TextSave* S, FileMan* writer, uint8_t saveByte, uint8_t bomOption) {
  CText* t = S->text;
  TextPageStore* s = t->store;
  const TextIoSettings& set = Settings(S);
  S->outcome = DOCUMENT_WRITE_ERROR;
  S->lost = S->escapeNotHeld = 0;
  S->firstLostRow = NO_ROW;
  S->reloadEncoding = 0;
  s->blanksChanged = 0;
  g_fSwapErrorShown = 0;
  UINT codePage = CodePageOf(S);

  uint8_t byte = EncodingForSave(S, saveByte);
  int rule = EncodeByteLineEnd(byte);
  int kind = EncodeByteKind(byte);
  if (rule) ClearRowLineEnds(t);
  bool passThrough = !InCodePage(kind, set.viewCharset) || kind == ENC_EUCJP || kind == ENC_JIS;

  // With SPECIAL_CAREFUL_MEMORY the buffers live as long as the window.
  const uint32_t workBytes = (uint32_t)FileManWorkSize(SAVE_PIECE_BYTES);
  bool kept = t->saveBuffer && t->saveEncodeBuffer && workBytes <= SAVE_WORK_BYTES;
  char* buffer = kept ? t->saveBuffer : static_cast<char*>(TW_ALLOC(LMEM_FIXED, SAVE_BUFFER_BYTES));
  unsigned char* work = kept ? reinterpret_cast<unsigned char*>(t->saveEncodeBuffer)
                             : static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, workBytes));
  char* row = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 2 * MAX_ROW_BYTES + 16));
  if (!buffer || !work || !row) {
    TextHost* h = t->instance;
    if (h && h->showOutOfMemory) h->showOutOfMemory(h, __LINE__);
    if (!kept) TW_FREE(buffer);
    if (!kept) TW_FREE(work);
    TW_FREE(row);
    S->outcome = DOCUMENT_WRITE_FAILED;
    return 0;
  }
  LeadBytes leads(codePage);
  const bool direct = !passThrough && kind != ENC_BINARY;
  Output out = {S, writer, buffer, 0, work, passThrough ? 0 : 1, kind == ENC_EUCJP || kind == ENC_JIS, 0, 0,
                direct, SAVE_PIECE_BYTES, !ParallelSaveSuitsKind(kind) && !direct, nullptr};

  // The byte-order mark.
  int ok = 1;
  if (kind == ENC_UTF16LE || kind == ENC_UTF16BE || kind == ENC_UTF8 || kind == ENC_UTF32LE || kind == ENC_UTF32BE) {
    bool mark = bomOption == 1 || (bomOption == 0 && t->hasBom);
    if (mark) {
      static const unsigned char le16[] = {0xFF, 0xFE}, be16[] = {0xFE, 0xFF}, u8[] = {0xEF, 0xBB, 0xBF},
                                 le32[] = {0xFF, 0xFE, 0, 0}, be32[] = {0, 0, 0xFE, 0xFF};
      const unsigned char* b = kind == ENC_UTF16LE ? le16 : kind == ENC_UTF16BE ? be16 : kind == ENC_UTF8 ? u8
                             : kind == ENC_UTF32LE ? le32 : be32;
      DWORD n = kind == ENC_UTF8 ? 3 : (kind == ENC_UTF16LE || kind == ENC_UTF16BE) ? 2 : 4;
      if (FileManWrite(writer, b, n, __LINE__) != n && !out.WriteFailed()) ok = 0;
    }
    t->hasBom = mark ? 1 : 0;
  }
  FileManBeginRead(writer, 1, FILEMAN_BLOCK, codePage, 1, byte, 1, 0, 0);

  BlankConverter blanks = {};
  blanks.mode = t->layout.columnMode ? 0 : set.saveConv;
  blanks.tabWidth = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  blanks.separator = t->layout.commaSeparator ? ',' : '\t';
  blanks.leads = &leads;
  DWORD started = SaveClock();
  bool progress = false, stopped = false;
  const uint32_t last = s->lastRow;
  for (uint32_t r = 0; ok && r <= last; ++r) {
    out.row = r;
    if ((!(s->rows[r].flags & ROW_RESIDENT) && !EnsureLinePage(s, r)) || g_fSwapErrorShown) {
      ok = 0;
      break;
    }
    uint32_t flags = s->rows[r].flags;
    const char* bytes = RowBytes(s, r);
    int length = (int)RowLength(&s->rows[r]);
    bool lineEnd = (flags & ROW_LINE_END) != 0;
    if (r == last && length >= 5) length -= 5;   // "[EOF]"
    if (lineEnd && set.stripTrail) length = (int)(TrimTrailingBlanks(t, bytes, bytes + length) - bytes);
    // Both conversions change only escapes: a row without one goes out as it is.
    int plain = blanks.mode == 0 ? out.AppendUnlessSub(bytes, (uint32_t)length) : -1;
    if (plain == 0) {
      ok = 0;
      break;
    }
    const char* converted = bytes;
    int n = length;
    if (plain < 0 && FindSubByte(bytes, bytes + length)) {
      converted = row;
      if (passThrough) {
        n = InternalToRaw(codePage, row, bytes, length);
      } else {
        int notHeld = 0;
        n = InternalToCodePage(codePage, row, bytes, length, &notHeld, set.failEncodeChar, 1);
        if (notHeld && !S->escapeNotHeld) {
          S->escapeNotHeld = 1;
          S->firstLostRow = r;
        }
      }
    }
    if (plain < 0 && !blanks.Write(&out, converted, converted + n)) {
      ok = 0;
      break;
    }
    if (lineEnd) {
      if (r == last) {
        if (set.saveWithEof && !out.Put(0x1A)) ok = 0;
      } else if (!AppendLineEnd(&out, rule, flags, t->encoding)) {
        ok = 0;
      }
      blanks.column = 0;
      blanks.quoted = 0;
    }
    if (out.failed) ok = 0;
    if (r % 1000 == 999 && !progress && SaveClock() - started > 999 && S->hooks && S->hooks->progressOpen) {
      S->hooks->progressOpen(S->hooks->context, last + 1);
      progress = true;
    }
    if (progress && S->hooks->progressStep && !S->hooks->progressStep(S->hooks->context, r)) {
      stopped = true;
      ok = 0;
    }
  }
  ok = out.Finish(ok);
  if (out.failed) ok = 0;
  if (progress && S->hooks->progressClose) S->hooks->progressClose(S->hooks->context);
  unsigned char tail[64];
  int lostAtEnd = 0;
  const CodecState encoder = writer->codec;   // what the search for a lost character encodes like
  int n = FileManEndConvert(writer, 1, tail, &lostAtEnd);
  if (lostAtEnd) {
    S->lost = 1;
    if (out.lostPieceRow == NO_ROW) out.lostPieceRow = last;
  }
  if (ok && n > 0 && FileManWrite(writer, tail, (DWORD)n, __LINE__) != (DWORD)n) ok = 0;
  if (ok && !FileManSetEndOfFile(writer, __LINE__)) ok = 0;
  if (out.wroteShort) ok = 0;
  S->stats = writer->codec.stats;
  if (s->blanksChanged == 0 && blanks.changed) s->blanksChanged = 1;
  if (ok && out.lostPieceRow != NO_ROW && out.lostPieceRow < S->firstLostRow) {
    LostSearch search = {S, &encoder, passThrough, out.raw, out.keepEscapes, row, work};
    uint32_t found = FirstLostRow(&search, out.lostPieceRow, S->firstLostRow);
    S->firstLostRow = found != NO_ROW ? found : out.lostPieceRow;
  }
  if (!kept) {
    TW_FREE(buffer);
    TW_FREE(work);
  }
  TW_FREE(row);
  if (!ok) {
    S->outcome = stopped ? DOCUMENT_WRITE_STOPPED : out.reported ? DOCUMENT_WRITE_FAILED : DOCUMENT_WRITE_ERROR;
    return 0;
  }
  // A character the encoding lacks went out as its replacement: the file is not the text.
  S->outcome = S->lost || S->escapeNotHeld ? DOCUMENT_WRITE_LOSSY : DOCUMENT_WRITE_OK;
  int documentEnd = rule == LINEEND_CRLF ? 0 : rule ? rule : EncodeByteLineEnd(t->encoding);
  t->encoding = MakeEncodeByte(kind, documentEnd);
  RequestRemeasure(t);
  // Characters the encoding could not take: the report, or the question to reload.
  if (!set.noPrompt && (S->lost || S->escapeNotHeld)) {
    const TextIoHooks* h = S->hooks;
    // The report stands for the reload question: its jump shows the user the character,
    // which is still in the document, and the document is kept as it is.
    if (set.convertCharsetPrompt && h && h->conversionReport) {
      ConversionReportRequest request = {};
      request.saving = 1;
      request.binaryDocument = kind == ENC_BINARY;
      request.encoding = t->encoding;
      request.statistics = &S->stats;
      request.errors = 1;
      int answer = h->conversionReport(h->context, &request);
      if ((answer == REPORT_JUMP_ILLEGAL || answer == REPORT_JUMP_ILLEGAL_FULL) && h->placeCaret &&
          S->firstLostRow != NO_ROW)
        h->placeCaret(h->context, S->firstLostRow, 0);
    } else if (TextIoAsk(h, kReloadQuestion, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
      // Asked even without ConvertCharsetPrompt: a reload throws away the characters the
      // file could not hold and the whole undo history, which is the user's to decide.
      S->reloadEncoding = t->encoding;
      if (h && h->reload) h->reload(h->context, t->encoding);
    }
  }
  return 1;
}

int SaveTextWriter(void* context, FileMan* writer, uint8_t saveByte, uint8_t bomOption) {
  TextSave* S = static_cast<TextSave*>(context);
  SaveTextToFile(S, writer, saveByte, bomOption);
  return S->outcome;
}

// --- export conversions ------------------------------------------------------------------

namespace {
// Copies the bytes before the next 0x1A; returns it, or null when the text ends first.
// 0x1A is no lead or trail byte of any code page the editor runs on: every one starts an
// escape or stands for itself, and the bytes between them are copied as they are.
const char* CopyUpToSub(char** o, const char* p, const char* end) {
  const char* sub = FindSubByte(p, end);
  const char* stop = sub ? sub : end;
  memcpy(*o, p, (size_t)(stop - p));
  *o += stop - p;
  return sub;
}
}  // namespace

int InternalToCodePage(UINT codePage, char* output, const char* input, int length, int* hadEscape,
                       unsigned char replacement, int nulMode) {
  char* o = output;
  const char* end = input + length;
  if (hadEscape) *hadEscape = 0;
  for (const char* p = input; (p = CopyUpToSub(&o, p, end)) != nullptr;) {
    if (!EscapeHere(p, end)) {
      *o++ = *p++;
      continue;
    }
    WCHAR u = DecodeEscapeChar(p);
    p += 4;
    if (nulMode && (u == 0 || u == 0x20)) {
      *o++ = 0;
      continue;
    }
    if (nulMode && u == 0x1A) {
      *o++ = 0x1A;
      continue;
    }
    if (u != 0x1A && hadEscape) *hadEscape = 1;
    BOOL usedDefault = FALSE;
    char bytes[4];
    int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &u, 1, bytes, 2, nullptr, &usedDefault);
    if (n <= 0) {
      usedDefault = TRUE;
      n = 0;
    }
    if (usedDefault && replacement) {
      *o++ = (char)replacement;
    } else if (n > 0) {
      memcpy(o, bytes, (size_t)n);
      o += n;
    } else {
      *o++ = '?';
    }
  }
  return (int)(o - output);
}

int InternalToRaw(UINT codePage, char* output, const char* input, int length) {
  (void)codePage;
  char* o = output;
  const char* end = input + length;
  for (const char* p = input; (p = CopyUpToSub(&o, p, end)) != nullptr;) {
    if (!EscapeHere(p, end)) {
      *o++ = *p++;
      continue;
    }
    WCHAR u = DecodeEscapeChar(p);
    if (u == 0 || u == 0x20) {
      *o++ = 0;
    } else {
      memcpy(o, p, 4);
      o += 4;
    }
    p += 4;
  }
  return (int)(o - output);
}

int InternalToRtf(UINT codePage, char* output, const char* input, int length, int* hadEscape) {
  char* o = output;
  const char* end = input + length;
  if (hadEscape) *hadEscape = 0;
  bool afterControl = false;   // the next plain character needs a space before it
  char* spaceAt = nullptr;     // the lone space written after a control word
  for (const char* p = input; p < end;) {
    auto control = [&](const char* text) {
      if (spaceAt && spaceAt + 1 == o) o = spaceAt;   // written over that space
      spaceAt = nullptr;
      size_t n = strlen(text);
      memcpy(o, text, n);
      o += n;
      afterControl = true;
    };
    if (EscapeHere(p, end)) {
      char text[24];
      snprintf(text, sizeof text, "\\u%u?", (unsigned)DecodeEscapeChar(p));
      control(text);
      if (hadEscape) *hadEscape = 1;
      p += 4;
      continue;
    }
    unsigned char c = (unsigned char)*p;
    if (end - p >= 2 && IsDBCSLeadByteEx(codePage, c)) {
      char text[16];
      snprintf(text, sizeof text, "\\'%02x\\'%02x", c, (unsigned char)p[1]);
      control(text);
      p += 2;
      continue;
    }
    if (c == '\\' || c == '{' || c == '}') {
      char text[3] = {'\\', (char)c, 0};
      control(text);
      ++p;
      continue;
    }
    if (c == '\t') {
      control("\\tab");
      ++p;
      continue;
    }
    if (afterControl) {
      spaceAt = o;
      *o++ = ' ';
      afterControl = false;
      if (c == ' ') {
        // That space stands for itself; a following sequence may take its place.
        ++p;
        continue;
      }
      spaceAt = nullptr;
    } else {
      spaceAt = nullptr;
    }
    *o++ = (char)c;
    ++p;
  }
  *o++ = '\r';
  *o++ = '\n';
  return (int)(o - output);
}

int InternalToUtf8(UINT codePage, char* output, int capacity, const char* input, int length, int* hadEscape) {
  if (hadEscape) *hadEscape = 0;
  if (length <= 0) return 0;
  WCHAR* units = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)length * 2 + 2));
  if (!units) return 0;
  int escape = 0;
  int count = DecodeInternalCp(codePage, units, input, length, &escape) / 2;
  if (hadEscape) *hadEscape = escape;
  int o = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    unsigned char b[4];
    int n;
    if (c < 0x80) b[0] = (unsigned char)c, n = 1;
    else if (c < 0x800) b[0] = (unsigned char)(0xC0 | c >> 6), b[1] = (unsigned char)(0x80 | (c & 0x3F)), n = 2;
    else if (c < 0x10000)
      b[0] = (unsigned char)(0xE0 | c >> 12), b[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F)),
      b[2] = (unsigned char)(0x80 | (c & 0x3F)), n = 3;
    else
      b[0] = (unsigned char)(0xF0 | c >> 18), b[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F)),
      b[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F)), b[3] = (unsigned char)(0x80 | (c & 0x3F)), n = 4;
    if (o + n > capacity) break;
    memcpy(output + o, b, (size_t)n);
    o += n;
  }
  TW_FREE(units);
  return o;
}

int ExportLineEnd(char* output, int kind) {
  if (kind == EXPORT_UTF16) {
    memcpy(output, "\r\0\n\0", 4);
    return 4;
  }
  if (kind == EXPORT_RTF) {
    memcpy(output, "\\par\r\n", 6);
    return 6;
  }
  memcpy(output, "\r\n", 2);
  return 2;
}

int ExportRowLineEnd(CText* t, char* output, int kind, uint32_t row) {
  uint32_t f = t->store->rows[row].flags;
  char ends[2];
  int n = 0;
  if (f & ROW_CR) ends[n++] = '\r';
  if (f & ROW_LF) ends[n++] = '\n';
  if (!n) {
    int k = EncodeByteLineEnd(t->encoding);
    if (k == LINEEND_CR) ends[n++] = '\r';
    else if (k == LINEEND_LF) ends[n++] = '\n';
    else ends[n++] = '\r', ends[n++] = '\n';
  }
  int o = 0;
  if (kind == EXPORT_RTF) {
    memcpy(output, "\\par", 4);
    o = 4;
  }
  for (int i = 0; i < n; ++i) {
    output[o++] = ends[i];
    if (kind == EXPORT_UTF16) output[o++] = 0;
  }
  return o;
}

int ConvertTextForExport(CText* t, char* output, const char* input, int length, int kind, int* hadEscape) {
  UINT codePage = t->layout.codePage ? t->layout.codePage : GetACP();
  switch (kind) {
    case EXPORT_CODE_PAGE: return InternalToCodePage(codePage, output, input, length, hadEscape, 0, 0);
    case EXPORT_UTF16: return DecodeInternalCp(codePage, reinterpret_cast<WCHAR*>(output), input, length, hadEscape);
    case EXPORT_RTF: return InternalToRtf(codePage, output, input, length, hadEscape);
    case EXPORT_UTF8: return InternalToUtf8(codePage, output, 2 * length + 16, input, length, hadEscape);
    default:
      if (hadEscape) *hadEscape = 0;
      memcpy(output, input, (size_t)length);
      return length;
  }
}
