// Reading a file: starting a read, the block loop, the web-page conversion and the
// alignment of a part-of-file range.
//
// A block read before detection has decided is decoded at once only when every kind
// detection can still choose reads it alike (plain 7-bit text without the bytes that
// start escapes, shifts or UTF-7 runs); any other block is held, and the reader reads
// on until the kind is decided (or the file ends: Shift-JIS), so that every byte of
// the file is decoded with the kind finally chosen.
#include "files/FileMan.h"
#include "files/ReadAhead.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include <emmintrin.h>
#include <string.h>

namespace {

void ResetCodec(FileMan* m, UINT codePage, int useEscapes, int strict) {
  CodecState* st = &m->codec;
  FreeAnalysers(st);
  TW_FREE(st->record);
  CodecStateInit(st, codePage, useEscapes, strict, useEscapes ? m : nullptr);
}

// Reads the file head without moving the position (the UTF-16 byte-order check).
int ReadFileHead(void* context, void* buffer, int size) {
  FileMan* m = static_cast<FileMan*>(context);
  LARGE_INTEGER zero, at, back;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(m->handle, zero, &at, FILE_CURRENT)) return 0;
  DWORD got = 0;
  if (!SetFilePointerEx(m->handle, zero, nullptr, FILE_BEGIN) || !ReadFile(m->handle, buffer, (DWORD)size, &got, nullptr))
    got = 0;
  back = at;
  SetFilePointerEx(m->handle, back, nullptr, FILE_BEGIN);
  return (int)got;
}

// 7-bit bytes other than SO, SI, SUB and ESC (and '+' while UTF-7 may be chosen).
bool IsPlainBlock(const CodecState* st, const unsigned char* p, int n) {
  const __m128i so = _mm_set1_epi8(0x0E), si = _mm_set1_epi8(0x0F), sub = _mm_set1_epi8(0x1A),
                esc = _mm_set1_epi8(0x1B), plus = _mm_set1_epi8(st->candidate[ENC_UTF7] ? '+' : 0x0E);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i bad = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, so), _mm_cmpeq_epi8(v, si)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, sub), _mm_cmpeq_epi8(v, esc)));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, plus));
    if (_mm_movemask_epi8(_mm_or_si128(bad, v))) return false;   // the sign bit: bytes 0x80-0xFF
  }
  for (; i < n; ++i) {
    unsigned c = p[i];
    if (c >= 0x80 || c == 0x0E || c == 0x0F || c == 0x1A || c == 0x1B || (c == '+' && st->candidate[ENC_UTF7]))
      return false;
  }
  return true;
}

DecodeStats* SnapshotAnalysers(CodecState* st) {
  DecodeStats* snap = static_cast<DecodeStats*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DecodeStats) * ANALYSER_COUNT));
  if (!snap) return nullptr;
  for (int i = 0; i < ANALYSER_COUNT; ++i)
    if (st->analysers[i]) snap[i] = *static_cast<DecodeStats*>(st->analysers[i]);
  return snap;
}

int SlotOfKind(int kind) {
  for (int i = 0; i < ANALYSER_COUNT; ++i)
    if (g_AnalyserFeedOrder[i] == kind) return i;
  return -1;
}

bool CopyLent(FileManHeldBlock* b) {
  if (b->lentSlot < 0) return true;
  unsigned char* copy = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, b->length ? (uint32_t)b->length : 1));
  if (!copy) return false;
  memcpy(copy, b->bytes, (size_t)b->length);
  b->bytes = copy;
  b->lentSlot = -1;
  return true;
}

// Blocks still lent by a slot that the next read may fill are copied. The block in
// the current slot stays lent: the next read goes to the other one.
bool SettleLentBlocks(FileMan* m, bool all) {
  const int current = FileManCurrentSlot(m);
  for (int i = 0; i < m->heldCount; ++i) {
    FileManHeldBlock* b = &m->held[i];
    if (b->lentSlot >= 0 && (all || b->lentSlot != current) && !CopyLent(b)) return false;
  }
  return true;
}

bool Enqueue(FileMan* m, unsigned char* bytes, int length, DecodeStats* snapshot) {
  if (m->heldCount == m->heldCapacity) {
    int capacity = m->heldCapacity ? m->heldCapacity * 2 : 4;
    void* grown = m->held ? TW_REALLOC(m->held, (uint32_t)(capacity * sizeof(FileManHeldBlock)), LMEM_MOVEABLE)
                          : TW_ALLOC(LMEM_FIXED, (uint32_t)(capacity * sizeof(FileManHeldBlock)));
    if (!grown) return false;
    m->held = static_cast<FileManHeldBlock*>(grown);
    m->heldCapacity = capacity;
  }
  FileManHeldBlock* b = &m->held[m->heldCount++];
  b->bytes = bytes;
  b->length = length;
  b->lentSlot = FileManCurrentSlot(m);
  b->snapshot = snapshot;
  b->plain = m->codec.kind ? 1 : IsPlainBlock(&m->codec, bytes, length);
  return true;
}

void Dequeue(FileMan* m) {
  FileManHeldBlock* b = &m->held[0];
  if (b->lentSlot < 0) TW_FREE(b->bytes);
  TW_FREE(b->snapshot);
  memmove(m->held, m->held + 1, (size_t)(m->heldCount - 1) * sizeof(FileManHeldBlock));
  --m->heldCount;
}

// The kind is decided: its decoder starts with the counts its analyser had made
// before the oldest block that is not decoded yet, so every block counts once.
void OnDecided(FileMan* m, int kind) {
  CodecState* st = &m->codec;
  st->kind = (uint8_t)kind;
  const DecodeStats* before = nullptr;
  int slot = SlotOfKind(kind);
  if (m->heldCount > 0 && m->held[0].snapshot && slot >= 0 && st->analysers[slot]) before = &m->held[0].snapshot[slot];
  FileManInitDecoder(m, before);
}

bool FrontDecodable(const FileMan* m) {
  return m->heldCount > 0 && (m->codec.kind || m->rawEnded || m->held[0].plain);
}

// One raw block into the queue, fed to the detection first. false: nothing came.
bool TakeRawBlock(FileMan* m, int blockSize) {
  CodecState* st = &m->codec;
  uint32_t n = 0;
  unsigned char* raw = FileManReadRaw(m, (uint32_t)blockSize, &n);
  if (n == 0) {
    m->rawEnded = 1;
    if (FileManLastReadFailed(m)) m->readFailed = 1;
    return false;
  }
  m->totalRead += n;
  DecodeStats* snapshot = nullptr;
  if (!st->kind) {
    snapshot = SnapshotAnalysers(st);
    int kind = 0;
    bool decided = DetectEncoding(st, raw, (int)n, 0, &kind, nullptr) && kind;
    if (!Enqueue(m, raw, (int)n, snapshot)) {
      TW_FREE(snapshot);
      m->rawEnded = m->readFailed = 1;
      m->lastError = ERROR_NOT_ENOUGH_MEMORY;
      return false;
    }
    if (decided) OnDecided(m, kind);
    return true;
  }
  if (m->keepDetecting) {
    int ignored = 0;
    DetectEncoding(st, raw, (int)n, 0, &ignored, nullptr);
  }
  if (!Enqueue(m, raw, (int)n, nullptr)) {
    m->rawEnded = m->readFailed = 1;
    m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  return true;
}

void ConvertWebPage(FileMan* m, int blockSize);

}  // namespace

int FileManSettleLentBlocks(FileMan* m) { return SettleLentBlocks(m, true) ? 1 : 0; }

int FileManInitDecoder(FileMan* m, const DecodeStats* stats) { return CodecInitDecoder(&m->codec, stats); }

void FileManBeginRead(FileMan* m, int setupOnly, int blockSize, UINT codePage, int useEscapes, uint8_t encodeByte,
                      int strict, int keepDetecting, int preferredKind) {
  FileManOwner* o = m->owner;
  FileManSettleReadAhead(m);   // the thread is done with the codec before it is reset
  ResetCodec(m, codePage, useEscapes, strict);
  CodecState* st = &m->codec;
  for (int i = 0; i < m->heldCount; ++i) {
    if (m->held[i].lentSlot < 0) TW_FREE(m->held[i].bytes);
    TW_FREE(m->held[i].snapshot);
  }
  m->heldCount = 0;
  m->rawEnded = m->readFailed = m->flushed = 0;
  m->detectionRan = 0;
  int kind = EncodeByteKind(encodeByte);
  if (!kind && m->sniffedKind) kind = m->sniffedKind;
  st->kind = (uint8_t)kind;
  st->readHead = ReadFileHead;
  st->readContext = m;
  st->fileSize = IsFileManOpen(m) ? FileManGetSize(m) : -1;
  if (kind) FileManInitDecoder(m, nullptr);
  CodecSetCandidates(st, o ? o->accdFlag : nullptr, o ? o->accdFlag2 : nullptr, preferredKind);
  CodecSetOrder(st, o ? o->accdOrder2 : nullptr, o ? o->accdOrder : nullptr);
  m->keepDetecting = 0;
  if (setupOnly) return;

  uint32_t n = 0;
  unsigned char* first = FileManReadRaw(m, (uint32_t)blockSize, &n);
  if (n == 0) {
    m->rawEnded = 1;
    if (FileManLastReadFailed(m)) m->readFailed = 1;
  } else {
    m->totalRead += n;
  }
  if (!st->kind) {
    int sniffed = 0;
    if (n && o && o->senseXmlLoad && SniffXmlEncoding(reinterpret_cast<const char*>(first), (int)n, 1, &sniffed) && sniffed) {
      st->kind = (uint8_t)sniffed;
    } else if (n && m->sniffHtml &&
               SniffHtmlMeta(reinterpret_cast<const char*>(first), (int)n, SNIFF_META_CHARSET, &sniffed, sizeof sniffed) &&
               sniffed) {
      st->kind = (uint8_t)sniffed;
    }
    if (st->kind) {
      FileManInitDecoder(m, nullptr);
    } else if (o && o->autoCharCode) {
      m->keepDetecting = keepDetecting;
      CodecCreateAnalysers(st);
      m->detectionRan = 1;
    } else {
      st->kind = (uint8_t)(preferredKind ? preferredKind : ENC_SJIS);
      FileManInitDecoder(m, nullptr);
    }
  }
  if (n) {
    DecodeStats* snapshot = st->kind ? nullptr : SnapshotAnalysers(st);
    int decided = 0;
    if (!st->kind) {
      int k = 0;
      if (DetectEncoding(st, first, (int)n, 1, &k, nullptr) && k) decided = k;
    }
    if (!Enqueue(m, first, (int)n, snapshot)) {
      TW_FREE(snapshot);
      m->rawEnded = m->readFailed = 1;
      m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    } else if (decided) {
      OnDecided(m, decided);
    }
  }
  if (m->preConverted) ConvertWebPage(m, blockSize);
}

int FileManReadBlock(FileMan* m, unsigned char* out, int blockSize) {
  unsigned char* text = out;
  int n = FileManReadText(m, out, blockSize, &text);
  if (n > 0 && text != out) memcpy(out, text, (size_t)n);
  return n;
}

int FileManReadText(FileMan* m, unsigned char* out, int blockSize, unsigned char** text) {
  *text = out;
  m->textPieces.count = 0;
  int taken = FileManTakeThreadText(m, (uint32_t)blockSize, text);
  if (taken > 0) return taken;
  FileManReclaimDecoder(m);
  if (m->preConverted) {
    DWORD got = 0;
    if (!ReadFile(m->handle, out, (DWORD)blockSize, &got, nullptr)) return 0;
    return (int)got;
  }
  CodecState* st = &m->codec;
  for (;;) {
    // A block the caller had read ahead must be taken; without one, waiting blocks
    // are decoded first (of an undecided kind, while another one waits behind them).
    if (!m->rawEnded && (FileManBlockAsked(m) || !(m->heldCount > (st->kind ? 0 : 1) && FrontDecodable(m))))
      TakeRawBlock(m, blockSize);
    // Undecided, and the oldest block reads differently by kind: read on until it is decided.
    while (!st->kind && !m->rawEnded && m->heldCount > 0 && !m->held[0].plain) {
      if (!SettleLentBlocks(m, true)) {
        m->rawEnded = m->readFailed = 1;
        m->lastError = ERROR_NOT_ENOUGH_MEMORY;
        break;
      }
      FileManForgetRequest(m);
      TakeRawBlock(m, blockSize);
    }
    if (!st->kind && m->rawEnded && m->heldCount > 0 && !m->held[0].plain) OnDecided(m, ENC_SJIS);
    if (FrontDecodable(m)) {
      FileManHeldBlock* b = &m->held[0];
      int n = CodecDecodeBlock(st, b->bytes, b->length, out);
      Dequeue(m);
      if (!SettleLentBlocks(m, false)) {
        m->rawEnded = m->readFailed = 1;
        m->lastError = ERROR_NOT_ENOUGH_MEMORY;
      }
      if (n > 0) return n;
      continue;
    }
    if (m->rawEnded && m->heldCount == 0) {
      if (!m->flushed) {
        m->flushed = 1;
        int n = CodecDecodeBlock(st, nullptr, 0, out);
        if (n > 0) return n;
      }
      return m->readFailed ? -1 : 0;
    }
  }
}

int FileManSniffBom(FileMan* m, SniffBomOptions* options) {
  unsigned char head[4] = {0};
  int got = 0;
  if (EncodeByteKind(options->encodeByte) == 0 && options->senseBom && IsFileManOpen(m)) {
    int64_t at = SeekFile64Tracked(m->handle, 0, FILE_CURRENT, __LINE__);
    DWORD n = 0;
    if (ReadFile(m->handle, head, 4, &n, nullptr)) got = (int)n;
    if (at >= 0) SeekFile64Tracked(m->handle, at, FILE_BEGIN, __LINE__);
  }
  return SniffBomBytes(head, got, options);
}

int FileManCheckUtfKind(FileMan* m, int kind) {
  if (!IsFileManOpen(m)) return 0;
  if (kind == ENC_UTF16LE || kind == ENC_UTF16BE) return ChooseUtf16ByteOrder(&m->codec, 0, kind) == kind ? kind : 0;
  if (kind != ENC_UTF32LE && kind != ENC_UTF32BE) return 0;
  unsigned char* head = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, DETECT_BLOCK_SIZE));
  if (!head) return 0;
  int got = ReadFileHead(m, head, DETECT_BLOCK_SIZE);
  int64_t size = FileManGetSize(m);
  int good = 0, units = got / 4;
  for (int i = 0; i < units; ++i) {
    const unsigned char* u = head + 4 * i;
    uint32_t v = kind == ENC_UTF32LE ? (u[0] | u[1] << 8 | u[2] << 16 | (uint32_t)u[3] << 24)
                                     : (u[3] | u[2] << 8 | u[1] << 16 | (uint32_t)u[0] << 24);
    if (v < 0x110000 && !(v >= 0xD800 && v <= 0xDFFF)) ++good;
  }
  TW_FREE(head);
  return units > 0 && size % 4 == 0 && good == units ? kind : 0;
}

// --- web pages -------------------------------------------------------------------------

namespace {

void ConvertWebPage(FileMan* m, int blockSize) {
  FileManOwner* o = m->owner;
  // Sizes in 64 bits: four times a file above 1 GB does not fit 32 bits, and a block
  // that big cannot be had anyway; the page then stays as it was fetched.
  int64_t fileSize = FileManGetSize(m);
  uint64_t bufferSize = (uint64_t)(fileSize > 0 ? fileSize : 0) * 4 + 4 * (uint64_t)blockSize + 64;
  if (bufferSize > 0x7FFFFFFFu) return;
  unsigned char* decoded = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)bufferSize));
  if (!decoded) return;
  m->preConverted = 0;
  uint64_t length = 0;
  for (;;) {
    if (length + 4 * (uint64_t)blockSize + 16 > bufferSize) break;
    int n = FileManReadBlock(m, decoded + length, blockSize);
    if (n <= 0) break;
    length += (uint64_t)n;
  }
  m->preConverted = 1;
  if (length == 0) {
    TW_FREE(decoded);
    return;
  }
  uint64_t outSize = length * 2 + 1284;
  unsigned char* output = outSize <= 0x7FFFFFFFu ? static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)outSize)) : nullptr;
  if (!output) {
    TW_FREE(decoded);
    return;
  }
  CloseHandle(m->handle);
  m->convBuffer = static_cast<unsigned char*>(TW_FREE(m->convBuffer));
  m->convBuffer2 = static_cast<unsigned char*>(TW_FREE(m->convBuffer2));
  const unsigned char* result = decoded;
  uint64_t resultLength = length;
  if (m->codec.kind != ENC_BINARY && !m->addinAnalysis && o && o->htmlToText) {
    HtmlToTextRequest r = {};
    r.sourcePath = m->sourcePath;
    r.output = reinterpret_cast<char*>(output);
    r.outputSize = (uint32_t)outSize;
    r.input = reinterpret_cast<const char*>(decoded);
    r.inputLength = (uint32_t)length;
    r.browseMode = o->browseMode;
    r.linkList = o->linkList;
    r.japanese = EncodingKindToCharset(m->codec.kind) == SHIFTJIS_CHARSET;
    r.keepBase = &m->convBuffer;
    r.keepTitle = o->keepPageBase ? &m->convBuffer2 : nullptr;
    if (o->htmlToText(o, &r) && r.resultText && r.resultText >= r.output &&
        r.resultLength <= outSize - (uint64_t)(r.resultText - r.output)) {
      result = reinterpret_cast<const unsigned char*>(r.resultText);
      resultLength = r.resultLength;
    }
  }
  if (m->tempPath != m->tempPathBuffer) {
    char folder[MAX_PATH];
    if (GetTempPathText(MAX_PATH, folder)) GetTempFileNameText(folder, "TARN", 0, m->tempPathBuffer);
  }
  m->handle = CreateFileText(m->tempPathBuffer, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m->handle != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    SetFilePointerEx(m->handle, zero, nullptr, FILE_BEGIN);
    uint64_t done = 0;
    while (done < resultLength) {
      DWORD piece = resultLength - done > (1u << 30) ? (1u << 30) : (DWORD)(resultLength - done);
      if (WriteFileTracked(m->handle, result + done, piece, __LINE__) != piece) break;
      done += piece;
    }
    SetEndOfFileTracked(m->handle, __LINE__);
    SetFilePointerEx(m->handle, zero, nullptr, FILE_BEGIN);
  } else {
    m->lastError = GetLastError();
  }
  TW_FREE(output);
  TW_FREE(decoded);
}

}  // namespace

// --- part of a file ---------------------------------------------------------------------

void AlignPartRange(FileMan* m, int64_t* start, int64_t* length, int* truncated) {
  if (!IsFileManOpen(m)) return;
  HANDLE h = m->handle;
  LARGE_INTEGER zero, saved;
  zero.QuadPart = 0;
  SetFilePointerEx(h, zero, &saved, FILE_CURRENT);
  int64_t size = GetFileSize64(h);
  auto readAt = [&](int64_t at, unsigned char* buffer, DWORD bytes) -> DWORD {
    LARGE_INTEGER p;
    p.QuadPart = at;
    DWORD got = 0;
    if (at < 0 || !SetFilePointerEx(h, p, nullptr, FILE_BEGIN) || !ReadFile(h, buffer, bytes, &got, nullptr)) return 0;
    return got;
  };
  // Unit size and byte order.
  int unit = 1, bigEndian = 0;
  unsigned char head[2];
  if (readAt(0, head, 2) == 2 && head[0] == 0xFF && head[1] == 0xFE) unit = 2;
  else if (readAt(0, head, 2) == 2 && head[0] == 0xFE && head[1] == 0xFF) unit = 2, bigEndian = 1;
  else {
    unsigned char probe[4096];
    int64_t from = *start & ~(int64_t)1;
    DWORD got = readAt(from, probe, sizeof probe);
    for (DWORD i = 0; i + 1 < got; ++i) {
      bool lineByte = probe[i] == '\r' || probe[i] == '\n';
      if (lineByte && probe[i + 1] == 0 && ((from + i) % 2) == 0) { unit = 2; break; }               // CR 00: little-endian
      if (probe[i] == 0 && (probe[i + 1] == '\r' || probe[i + 1] == '\n') && ((from + i) % 2) == 0) {  // 00 CR: big-endian
        unit = 2;
        bigEndian = 1;
        break;
      }
    }
  }
  int64_t s = *start, end;
  if (unit == 2) {
    s &= ~(int64_t)1;
    *length = (*length + 1) & ~(int64_t)1;
  }
  end = *start + *length;
  if (unit == 2 && (end & 1)) ++end;
  auto unitAt = [&](int64_t at) -> int {
    unsigned char b[2];
    if (at < 0 || at + unit > size || readAt(at, b, (DWORD)unit) != (DWORD)unit) return -1;
    if (unit == 1) return b[0];
    return bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
  };
  // Back to the start of the start's line.
  if (s > 0 && unitAt(s) == '\n' && unitAt(s - unit) == '\r') s -= unit;
  int before = unitAt(s - unit);
  if (s > 0 && before != '\r' && before != '\n') {
    while (s > 0) {
      int u = unitAt(s - unit);
      if (u == '\r' || u == '\n' || u < 0) break;
      s -= unit;
    }
  }
  // Forward past the line end of the end's line (LF, or CR LF; a lone CR does not end a line),
  // unless the end already follows one.
  if (end >= size) {
    end = size;
  } else if (end > 0 && unitAt(end - unit) == '\n') {
  } else {
    int64_t e = end;
    while (e < size) {
      int u = unitAt(e);
      if (u < 0) { e = size; break; }
      e += unit;
      if (u == '\n') break;
    }
    end = e >= size ? size : e;
  }
  if (s < 8192 && s < end / 10) s = 0;
  *start = s;
  *length = end - s;
  *truncated = end < size;
  SetFilePointerEx(h, saved, nullptr, FILE_BEGIN);
}
