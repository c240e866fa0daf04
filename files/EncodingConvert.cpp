/*
 * Moves text between file bytes and the internal code page block by block, with CodecState
 * carrying what must last between calls. During detection each candidate kind has an analyser
 * record fed with the same blocks until DetectEncoding names a kind; CodecInitDecoder then makes
 * the one record that decoding uses. Encoding makes its record on demand through the same
 * function, and CodecEndConvert flushes it, keeps its statistics and frees the records. A large
 * block can also be cut at a line end, with forked records decoding the later pieces and
 * CodecJoinFork merging them in text order.
 */
#include "files/EncodingConvert.h"
#include "files/CodecJapanese.h"
#include "files/CodecUnicode.h"
#include "files/CodecCodePage.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include <string.h>

// A position in this table is also the kind's slot in st->analysers, and SlotOf maps a kind back
// to it. Kinds 17 and 23 to 26 are absent, so they never get an analyser.
const uint8_t g_AnalyserFeedOrder[ANALYSER_COUNT] = {
  1, 3, 4, 5, 6, 2, 7, 27, 28, 9, 10, 11, 12, 8, 13, 14, 15, 16, 18, 19, 20, 21, 22,
};
// Character k is the flag of kind k, and character 0 is not read. Kinds 1, 3, 4 and 6 are on here.
const char g_DefaultAccdFlag[] = "01011010000000000000000000000";
// Two hexadecimal digits for each kind, highest priority first: 01, 03, 04, 06 and so on down to
// 1C, which is 28.
const char g_DefaultAccdOrder2[] = "01030406050207090A0B0C080D0E0F1012151613141B1C";

namespace {

bool IsDbcsKind(int k) { return k >= 9 && k <= 12; }
bool IsSbcsKind(int k) { return SbcsFamilyBit(k) >= 0; }

// One allocation size serves all kinds, and the kind alone tells which member is live. Each member
// must keep its DecodeStats at the front, because record pointers are cast straight to
// DecodeStats.
union AnyRecord {
  JapaneseCodec sjis;
  JisCodecRecord jis;
  Utf16CodecRecord utf16;
  Utf32CodecRecord utf32;
  Utf8CodecRecord utf8;
  Utf7CodecRecord utf7;
  DbcsCodecRecord dbcs;
  SbcsCodecRecord sbcs;
  BinaryCodecRecord binary;
};

// Kinds whose bytes are copied without a record.
bool IsCopyKind(int k) { return !(k >= 1 && k <= 16) && !(k >= 18 && k <= 22) && !(k >= 26 && k <= 28); }
// Kinds whose encoder is their record (the others go through the code page alone).
bool EncodesThroughRecord(int k) { return k == 2 || k == 7 || k == 5 || k == 6 || k == 27 || k == 28 || k == 3 || k == 4 || k == 26; }

// Null means either a copy kind or a failed allocation, so a caller that must tell them apart
// tests IsCopyKind first, as CodecInitDecoder does. The caller owns the record and frees it with
// TW_FREE.
void* NewRecord(CodecState* st, int kind) {
  if (IsCopyKind(kind)) return nullptr;
  AnyRecord* r = static_cast<AnyRecord*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(AnyRecord)));
  if (!r) return nullptr;
  void* owner = st->useEscapes ? st->owner : nullptr;
  switch (kind) {
    case 1: case 3: InitShiftJisCodec(&r->sjis, st->strict, owner); break;
    case 4: InitIso2022JpCodec(&r->jis, st->strict, owner); break;
    case 2: case 7: InitUtf16Codec(&r->utf16, kind == 7, st->strict, st->codePage, st->useEscapes, owner); break;
    case 27: case 28: InitUtf32Codec(&r->utf32, kind == 28, st->strict, st->codePage, st->owner); break;
    case 6: InitUtf8Codec(&r->utf8, st->strict, st->codePage, st->useEscapes, owner); break;
    case 5: InitUtf7Codec(&r->utf7, st->strict, st->codePage, st->useEscapes, owner); break;
    case 26: InitBinaryCodec(&r->binary); break;
    default:
      if (IsDbcsKind(kind)) InitDbcsCodec(&r->dbcs, kind, st->strict, owner);
      else InitSbcsCodec(&r->sbcs, kind, st->strict, owner);
      break;
  }
  return r;
}

// A null out means analysis only: DetectEncoding passes it to gather statistics without writing
// text. The record must have been made for the same kind, since the union is read by kind.
int Feed(int kind, void* rec, const unsigned char* block, int length, unsigned char* out) {
  AnyRecord* r = static_cast<AnyRecord*>(rec);
  switch (kind) {
    case 1: return ShiftJisCodec(&r->sjis, block, length, out);
    case 3: return EucJpCodec(&r->sjis, block, length, out);
    case 4: return Iso2022JpCodec(&r->jis, block, length, out);
    case 5: return Utf7Codec(&r->utf7, block, length, out);
    case 6: return Utf8Codec(&r->utf8, block, length, out);
    case 2: case 7: return Utf16Codec(&r->utf16, block, length, out);
    case 27: case 28: return Utf32Codec(&r->utf32, block, length, out);
    case 26: return out ? BinaryDecode(&r->binary, block, length, out) : 0;
    default:
      if (IsDbcsKind(kind)) return DbcsCodec(&r->dbcs, block, length, out);
      return SbcsCodec(&r->sbcs, block, length, out);
  }
}

// Writes what the record still holds and returns the byte count. For EUC and binary a nonzero
// final selects the encoder's flush instead of the decoder's. Where *lost is set here it is only
// raised, never cleared, so the caller gives it a starting value. Shift-JIS and the code-page
// kinds write nothing.
int Flush(int kind, void* rec, int final, unsigned char* out, int* lost) {
  AnyRecord* r = static_cast<AnyRecord*>(rec);
  switch (kind) {
    case 2: case 7: return FlushUtf16(&r->utf16, final, out);
    case 27: case 28: {
      int n = FlushUtf32(&r->utf32, final, out);
      if (r->utf32.b.lost && lost) *lost = 1;
      return n;
    }
    case 3: return final ? FlushEucJpEncoder(&r->sjis, out, lost) : FlushEucJp(&r->sjis, final, out);
    case 4: {
      int n = FlushIso2022Jp(&r->jis, final, out);
      if (final && r->jis.lost && lost) *lost = 1;
      return n;
    }
    case 5: return FlushUtf7(&r->utf7, final, out);
    case 6: {
      int n = FlushUtf8(&r->utf8, final, out);
      if (final && r->utf8.b.lost && lost) *lost = 1;
      return n;
    }
    case 26: return final ? FlushBinaryEncoder(&r->binary, out, lost) : 0;
    default: return 0;
  }
}

int RecordBom(int kind, void* rec) {
  AnyRecord* r = static_cast<AnyRecord*>(rec);
  switch (kind) {
    case 2: case 7: return r->utf16.b.bomSeen;
    case 27: case 28: return r->utf32.b.bomSeen;
    case 6: return r->utf8.b.bomSeen;
    default: return 0;
  }
}

// Walks up to position n instead of indexing straight to it, so a string shorter than that reads
// as off and nothing past its terminator is touched. Any character but '0' counts as on.
bool FlagAt(const char* s, int n) {
  if (!s) return false;
  for (int i = 0; i < n; ++i)
    if (!s[i]) return false;
  return s[n] != 0 && s[n] != '0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Rejects the whole list for an odd length or a single bad digit, which makes CodecSetOrder turn
// to the older setting.
bool ValidOrderList(const char* s) {
  if (!s || !*s) return false;
  int n = (int)strlen(s);
  if (n % 2) return false;
  for (int i = 0; i < n; ++i)
    if (HexDigit(s[i]) < 0) return false;
  return true;
}

// Byte n of a list of two-digit hexadecimal numbers; 0 for an invalid pair or past the end.
int OrderByteAt(const char* s, int n) {
  // In "0103", n = 1 reads characters 2 and 3 and gives 3, while n = 2 would need character 5 and
  // gives 0.
  int len = (int)strlen(s);
  if (2 * n + 1 >= len) return 0;
  int hi = HexDigit(s[2 * n]), lo = HexDigit(s[2 * n + 1]);
  if (hi < 0 || lo < 0) return 0;
  return hi * 16 + lo;
}

void CopyStats(DecodeStats* dst, const DecodeStats* src) { memcpy(dst, src, sizeof(*dst)); }

}  // namespace

// --- setup -------------------------------------------------------------------------

void CodecStateInit(CodecState* st, UINT codePage, int useEscapes, int strict, void* owner) {
  // Overwrites the record and analyser pointers without freeing them, so the state must not own
  // any at this point.
  memset(st, 0, sizeof(*st));
  st->codePage = codePage;
  st->useEscapes = useEscapes;
  st->strict = strict;
  st->owner = owner;
  // A negative size means unknown; ChooseUtf16ByteOrder then judges odd or even by the block
  // length.
  st->fileSize = -1;
  ResetDecodeStats(&st->stats);
  CodecSetCandidates(st, nullptr, nullptr, 0);
  CodecSetOrder(st, nullptr, nullptr);
}

void CodecSetCandidates(CodecState* st, const char* accdFlag, const char* accdFlag2, int preferredKind) {
  if (!accdFlag) accdFlag = g_DefaultAccdFlag;
  memset(st->candidate, 0, sizeof(st->candidate));
  for (int k = 1; k <= 26; ++k) st->candidate[k] = FlagAt(accdFlag, k);
  // The UTF-32 flags come from a string of their own, at characters 1 and 2. A null string leaves
  // both kinds off.
  st->candidate[27] = FlagAt(accdFlag2, 1);
  st->candidate[28] = FlagAt(accdFlag2, 2);
  st->preferredKind = (uint8_t)(preferredKind >= 0 && preferredKind <= ENCODING_KIND_COUNT ? preferredKind : 0);
  // The preferred kind takes part even when its flag is off; PickByPriority could not find an
  // analyser for it otherwise.
  if (st->preferredKind) st->candidate[st->preferredKind] = 1;
}

void CodecSetOrder(CodecState* st, const char* accdOrder2, const char* accdOrder) {
  char buf[128];
  const char* list = g_DefaultAccdOrder2;
  if (ValidOrderList(accdOrder2)) {
    list = accdOrder2;
  } else if (accdOrder2 || accdOrder) {
    // The older setting lacks the UTF-32 kinds.
    size_t n = accdOrder ? strlen(accdOrder) : 0;
    // Leaves room for the four digits and the terminator that are appended. An older list of 21
    // kinds has 42 digits, so 27 and 28 become entries 21 and 22.
    if (n > sizeof(buf) - 5) n = sizeof(buf) - 5;
    if (n) memcpy(buf, accdOrder, n);
    memcpy(buf + n, "1B1C", 5);
    list = buf;
  }
  // A short list leaves zeros at the end of the order, and PickByPriority passes over them.
  for (int i = 0; i < ANALYSER_COUNT; ++i) st->order[i] = (uint8_t)OrderByteAt(list, i);
}

// --- detection -----------------------------------------------------------------------

int CodecCreateAnalysers(CodecState* st) {
  int made = 0;
  for (int i = 0; i < ANALYSER_COUNT; ++i) {
    int k = g_AnalyserFeedOrder[i];
    // Slots already filled are kept, so a second call adds only new candidates and counts only
    // those. A failed allocation leaves its slot null, and the kind then takes no part in
    // detection.
    if (st->analysers[i] || !st->candidate[k]) continue;
    st->analysers[i] = NewRecord(st, k);
    if (st->analysers[i]) ++made;
  }
  return made;
}

void FreeAnalysers(CodecState* st) {
  for (int i = 0; i < ANALYSER_COUNT; ++i) {
    TW_FREE(st->analysers[i]);
    // Nulling the slot lets CodecCreateAnalysers fill it again and keeps a second call from
    // freeing it twice.
    st->analysers[i] = nullptr;
  }
}

static int SlotOf(int kind) {
  for (int i = 0; i < ANALYSER_COUNT; ++i)
    if (g_AnalyserFeedOrder[i] == kind) return i;
  return -1;
}

// Null for a kind outside the feed table as well as for one whose analyser was not made. The
// pointer lasts until FreeAnalysers.
DecodeStats* FindAnalyser(CodecState* st, int kind) {
  int slot = SlotOf(kind);
  if (slot < 0 || !st->analysers[slot]) return nullptr;
  return static_cast<DecodeStats*>(st->analysers[slot]);
}

// The preferred kind comes before the list, but only while its analyser is free of errors. If
// nothing qualifies the answer is 1, even when Shift-JIS itself met errors or has no analyser.
int PickByPriority(CodecState* st, const uint8_t* order) {
  auto qualifies = [&](int k) {
    DecodeStats* s = k ? FindAnalyser(st, k) : nullptr;
    return s && s->errors == 0;
  };
  if (st->preferredKind && qualifies(st->preferredKind)) return st->preferredKind;
  for (int i = 0; i < ANALYSER_COUNT; ++i)
    if (qualifies(order[i])) return order[i];
  return 1;
}

static uint32_t Utf16PlainUnits(CodecState* st, int kind) {
  // SlotOf is used unchecked here, so kind must be 2 or 7, both of which are in the feed table.
  void* a = st->analysers[SlotOf(kind)];
  return a ? static_cast<Utf16CodecRecord*>(a)->plainUnits : 0;
}

// Returns 2 or 7 when the text looks like UTF-16, else 0. With a length, it judges by what the
// analysers have already counted. With length 0, it reads the head of the file itself through
// readHead and needs kind to say which analyser to feed.
int ChooseUtf16ByteOrder(CodecState* st, int length, int kind) {
  int created = -1;
  if (length == 0) {
    if (kind != 2 && kind != 7) return 0;
    int slot = SlotOf(kind);
    if (!st->analysers[slot]) {
      st->analysers[slot] = NewRecord(st, kind);
      if (!st->analysers[slot]) return 0;
      // Remembered so that an analyser made only for this test is removed again and does not join
      // a later detection.
      created = slot;
    }
    if (st->readHead) {
      unsigned char* buf = static_cast<unsigned char*>(TW_ALLOC(LMEM_FIXED, 16384));
      if (buf) {
        // The buffer must hold DETECT_BLOCK_SIZE bytes, the size passed to the callback.
        int got = st->readHead(st->readContext, buf, DETECT_BLOCK_SIZE);
        if (got > 0) {
          Feed(kind, st->analysers[slot], buf, got, nullptr);
          length = got;
        }
        TW_FREE(buf);
      }
    }
  }
  // Both counts are read before the temporary analyser is freed below. On a tie the answer stays
  // 2, little-endian.
  uint32_t n = Utf16PlainUnits(st, 2);
  int answer = 2;
  uint32_t be = Utf16PlainUnits(st, 7);
  if (be > n) { n = be; answer = 7; }
  if (created >= 0) {
    TW_FREE(st->analysers[created]);
    st->analysers[created] = nullptr;
  }
  bool odd = st->fileSize >= 0 ? (st->fileSize & 1) != 0 : (length & 1) != 0;
  // A block of 4096 bytes has 2048 units and needs 1024 plain ones, so at least half must be
  // plain. An odd size rules UTF-16 out, as its units are two bytes each.
  if (n < (uint32_t)(length / 4) || odd || length == 0) return 0;
  return answer;
}

// Returns 1 when a verdict is reached and 0 while the matter is open, so the caller can come back
// with the next block. The analysers keep their counts between calls, which means each block must
// be passed once and in file order.
int DetectEncoding(CodecState* st, const unsigned char* block, int length, int allowUtf16, int* kind,
                   DecodeStats* stats) {
  bool any = false;
  for (int i = 0; i < ANALYSER_COUNT; ++i) any = any || st->analysers[i];
  if (!any) return 0;
  bool firstPass = true;
  int result = 0;
  for (;;) {
    int errorFree = 0, evidence = 0, lastErrorFree = 0, lastEvidence = 0;
    bool anySbcs = false;
    for (int i = 0; i < ANALYSER_COUNT; ++i) {
      void* a = st->analysers[i];
      if (!a) continue;
      int k = g_AnalyserFeedOrder[i];
      // The second pass only counts again after Shift-JIS was marked as failed; feeding the same
      // block twice would double the statistics.
      if (firstPass) Feed(k, a, block, length, nullptr);
      if (IsSbcsKind(k)) anySbcs = true;
      DecodeStats* s = static_cast<DecodeStats*>(a);
      if (s->errors) continue;
      ++errorFree;
      lastErrorFree = k;
      if (s->score > 0) {
        ++evidence;
        lastEvidence = k;
      }
    }
    // With a kind already settled, the block has served only to feed the analysers.
    if (st->kind) return 0;
    // All other candidates have failed, so the one left is taken even without evidence.
    if (errorFree == 1) {
      result = lastErrorFree;
      break;
    }
    if (evidence == 1) {
      result = lastEvidence;
      // A lone UTF-16 reading must still pass the plain-unit and size tests. If it fails them the
      // call returns 1 with *kind 0, which is not the same as returning 0 for undecided.
      if (result == 2 || result == 7) {
        result = ChooseUtf16ByteOrder(st, length, 0);
        if (!result) {
          *kind = 0;
          if (stats) memset(stats, 0, sizeof(*stats));
          return 1;
        }
      }
      break;
    }
    // Evidence is 0 here, as with plain ASCII so far, and a later block may still tell the
    // candidates apart. If every analyser has failed, the code goes on and ends with UTF-16 or the
    // fallback 1.
    if (evidence < 2 && errorFree >= 1) return 0;

    int p = PickByPriority(st, st->order);
    auto withEvidence = [&](int k) -> DecodeStats* {
      DecodeStats* s = FindAnalyser(st, k);
      return (s && s->errors == 0 && s->score > 0) ? s : nullptr;
    };
    DecodeStats* S = withEvidence(1);
    DecodeStats* E = withEvidence(3);
    DecodeStats* U = withEvidence(6);
    uint32_t s = S ? S->commonScore : 0, e = E ? E->commonScore : 0, u = U ? U->commonScore : 0;
    if (evidence == 2 && (p == 1 || p == 3) && S && E) {
      // Both read the text; the line ends tell which system wrote it.
      if (S->lineEndCount == 0 && E->lineEndCount > 0) { result = 3; break; }
      if (S->lineEndCount > 0 && E->lineEndCount == 0) { result = 1; break; }
    }
    if (s >= e && s >= u && s > 0) {
      // With u = 20, s = 30 or more settles on Shift-JIS. Below that, the parts of the scores not
      // made of common characters decide: s = 25 of 60 leaves 35 and u = 20 of 30 leaves 10, so
      // the larger remainder counts against Shift-JIS and the result is 6.
      if (s >= u * 3 / 2) result = 1;
      else result = ((int64_t)S->score - s > (int64_t)(U ? U->score : 0) - u) ? 6 : 1;
      break;
    }
    if (e >= u && e > 0) { result = 3; break; }
    if (u > 0) { result = 6; break; }
    if (firstPass && anySbcs && S) {
      // Shift-JIS reads almost anything; give the single-byte pages a chance.
      StatsError(S);
      firstPass = false;
      continue;
    }
    // No common characters were counted, so UTF-16 gets its chance by plain units before the
    // priority order decides.
    int order = ChooseUtf16ByteOrder(st, length, 0);
    result = order ? order : p;
    break;
  }
  // The verdict is withheld: *kind and *stats stay as the caller left them.
  if ((result == 2 || result == 7) && !allowUtf16) return 0;
  *kind = result;
  if (stats) {
    // The winner may have no analyser, as when the fallback 1 is taken without a Shift-JIS
    // candidate; the statistics are then zeroed.
    DecodeStats* s = FindAnalyser(st, result);
    if (s) CopyStats(stats, s);
    else memset(stats, 0, sizeof(*stats));
  }
  return 1;
}

// --- decoding --------------------------------------------------------------------------

int CodecInitDecoder(CodecState* st, const DecodeStats* stats) {
  // Drops the old record with all it held over, so anything pending must be flushed beforehand.
  TW_FREE(st->record);
  st->record = nullptr;
  st->recordKind = st->kind;
  st->copyPendingCr = 0;
  // A copy kind has no record, so it succeeds without one and its statistics go to the state
  // instead of the front of a record.
  if (IsCopyKind(st->kind)) {
    if (stats) CopyStats(&st->stats, stats);
    return 1;
  }
  st->record = NewRecord(st, st->kind);
  if (!st->record) return 0;
  if (stats) CopyStats(static_cast<DecodeStats*>(st->record), stats);
  return 1;
}

int CodecDecodeBlock(CodecState* st, const unsigned char* block, int length, unsigned char* out) {
  // A kind changed since the record was made calls for a new record, because the old one has
  // another layout.
  if (st->record && st->recordKind != st->kind) CodecInitDecoder(st, nullptr);
  // Without a record the bytes pass through as they are, whatever the kind, so CodecInitDecoder
  // must have succeeded first for a kind that needs decoding. They are counted only in strict
  // mode.
  if (!st->record) {
    if (length <= 0) return 0;
    return CopyBytesCounted(block, length, out, st->strict ? &st->stats : nullptr, &st->copyPendingCr);
  }
  // An empty block marks the end of input and releases what the decoder still holds.
  if (length <= 0) return Flush(st->kind, st->record, 0, out, nullptr);
  return Feed(st->kind, st->record, block, length, out);
}

// --- encoding --------------------------------------------------------------------------

int CodecEncode(CodecState* st, const unsigned char* text, int length, int raw, int* lost, unsigned char* work,
                int keepEscapes, const unsigned char** bytes) {
  int lostHere = 0;
  *bytes = work;
  if (length <= 0) {
    if (lost) *lost = 0;
    return 0;
  }
  int kind = st->kind;
  // A failed record is fatal only for kinds that encode through it; the others go on through the
  // code page alone. A record already present must belong to st->kind, as recordKind is not
  // compared here.
  if (!st->record && !IsCopyKind(kind) && !CodecInitDecoder(st, nullptr) && EncodesThroughRecord(kind)) {
    if (lost) *lost = 0;
    return -1;
  }
  AnyRecord* r = static_cast<AnyRecord*>(st->record);
  int n = 0;
  if (r && (kind == 2 || kind == 7 || kind == 5 || kind == 6 || kind == 27 || kind == 28)) {
    UnicodeCodecBase* b = (kind == 2 || kind == 7) ? &r->utf16.b
                        : (kind == 5) ? &r->utf7.b : (kind == 6) ? &r->utf8.b : &r->utf32.b;
    // Cleared for each call, so *lost speaks of this text alone.
    b->lost = 0;
    if (kind == 2 || kind == 7) n = EncodeUtf16(&r->utf16, text, length, work);
    else if (kind == 5) n = EncodeUtf7(&r->utf7, text, length, work);
    else if (kind == 6) n = EncodeUtf8(&r->utf8, text, length, work);
    else n = EncodeUtf32(&r->utf32, text, length, work);
    lostHere = b->lost;
    if (lost) *lost = lostHere;
    return n;
  }
  const unsigned char* src = text;
  int srcLen = length;
  if (raw && kind != 3 && kind != 4 && kind != 26 && FindSubByte(text, text + length)) {
    // Unconverted text still holds the escape chars its decoder made for 0x1A bytes:
    // they go back to their bytes. Other escapes have no byte in the file's page.
    unsigned char* o = work + 12 * length + 32;
    src = o;
    for (int i = 0; i < length;) {
      // An escape takes four bytes; one cut off by the end of the text is copied byte by byte.
      if (text[i] == 0x1A && i + 4 <= length && IsEscapeSequence(text + i)) {
        WCHAR u = DecodeEscapeChar(text + i);
        if (u < 0x80) *o++ = (unsigned char)u;
        else if (keepEscapes) { memcpy(o, text + i, 4); o += 4; }
        else { *o++ = '?'; lostHere = 1; }
        i += 4;
      } else {
        *o++ = text[i++];
      }
    }
    srcLen = (int)(o - src);
  }
  // Goes from the internal code page to UTF-16 at the front of work, and from there to the file's
  // page in the upper part. Raw text skips this, and binary takes its text unconverted.
  if (!raw && kind != 26) {
    UINT target = EncodingWriteCodePage(kind);
    if (!target) target = st->codePage;
    WCHAR* units = reinterpret_cast<WCHAR*>(work);
    int unitBytes = DecodeInternalCp(st->codePage, units, reinterpret_cast<const char*>(text), length, nullptr);
    int count = unitBytes / 2;
    unsigned char* conv = work + 12 * length + 32;
    int capacity = 4 * length + 16;
    int got = 0;
    if (count > 0) {
      if (keepEscapes) {
        got = EncodeInternalCp(target, reinterpret_cast<char*>(conv), capacity, units, count, 1, nullptr);
      } else {
        // No best fit: a character the page lacks must not turn silently into a look-alike.
        BOOL usedDefault = FALSE;
        got = WideCharToMultiByte(target, WC_NO_BEST_FIT_CHARS, units, count, reinterpret_cast<char*>(conv), capacity,
                                  nullptr, &usedDefault);
        // Some code pages refuse the no-best-fit flag, so the conversion is repeated without it.
        // The error code has to be read before any other call can replace it.
        if (got == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
          usedDefault = FALSE;
          got = WideCharToMultiByte(target, 0, units, count, reinterpret_cast<char*>(conv), capacity, nullptr,
                                    &usedDefault);
        }
        if (usedDefault) lostHere = 1;
      }
    }
    // If the conversion gives nothing, src still points at the caller's text, and those
    // unconverted bytes are passed on.
    if (got > 0) {
      src = conv;
      srcLen = got;
    } else {
      // Nothing came out of a text that was not empty: the code page could not take
      // it, so what is written is not what the user sees.
      lostHere = 1;
    }
  }
  if (r && kind == 3) {
    r->sjis.lost = 0;
    n = EncodeEucJp(&r->sjis, src, srcLen, work, &lostHere);
  } else if (r && kind == 4) {
    r->jis.lost = 0;
    n = EncodeIso2022Jp(&r->jis, src, srcLen, work, &lostHere);
  } else if (r && kind == 26) {
    n = BinaryEncode(&r->binary, src, srcLen, work);
  } else {
    *bytes = src;
    n = srcLen;
  }
  if (lost) *lost = lostHere;
  return n;
}

// Ends a decoding or encoding run and returns the number of bytes the flush wrote to out. The
// state then holds no records and can start another run.
int CodecEndConvert(CodecState* st, int final, unsigned char* out, int* lost) {
  int n = 0;
  int kind = st->kind;
  // Detection never settled on a kind, so the text ends as Shift-JIS with the statistics its
  // analyser gathered.
  if (kind == 0) {
    DecodeStats* s = FindAnalyser(st, 1);
    if (s) CopyStats(&st->stats, s);
    TW_FREE(st->record);
    st->record = nullptr;
    FreeAnalysers(st);
    st->kind = 1;
    return 0;
  }
  if (st->record && st->recordKind == kind) {
    n = Flush(kind, st->record, final, out, lost);
    // Copied after the flush, so that whatever it counted is included, and before the record is
    // freed.
    CopyStats(&st->stats, static_cast<DecodeStats*>(st->record));
    // Other kinds leave hasBom as it was.
    if (kind == 2 || kind == 6 || kind == 7 || kind == 27 || kind == 28) st->hasBom = RecordBom(kind, st->record);
  }
  TW_FREE(st->record);
  st->record = nullptr;
  FreeAnalysers(st);
  return n;
}

// --- a block decoded in pieces ----------------------------------------------------------

namespace {

// Kinds whose decoder holds nothing over a line end that CodecSplitPoint picks, so that a
// decoder of its own starting after it writes the same text and counts.
bool DecodesInPieces(int kind) {
  // JIS, UTF-7, UTF-32 and binary are not in the list, so CodecSplitPoint returns 0 and
  // CodecForkDecoder null for them.
  return kind == ENC_SJIS || kind == ENC_EUCJP || kind == ENC_UTF8 || kind == ENC_UTF16LE || kind == ENC_UTF16BE ||
         IsDbcsKind(kind) || IsSbcsKind(kind);
}

// The offset after the first LF at or after from; 0 when there is none.
int AfterLf(const unsigned char* block, int length, int from) {
  const void* lf = memchr(block + from, '\n', (size_t)(length - from));
  return lf ? (int)(static_cast<const unsigned char*>(lf) - block) + 1 : 0;
}

// UTF-16: the offset after the first LF unit at or after from. Units begin at offsets of
// the parity of phase (1 when the block's first byte completes a unit the previous block
// cut).
int AfterLfUnit(const unsigned char* block, int length, int from, int phase, bool bigEndian) {
  // Moves from up to a unit boundary: from = 100 with phase 1 gives 101, as units then begin at
  // odd offsets.
  int at = from + ((from - phase) & 1);
  // The lanes load as little-endian words, so a big-endian LF, bytes 00 0A, compares equal to
  // 0x0A00.
  const __m128i lf = _mm_set1_epi16(bigEndian ? 0x0A00 : 0x000A);
  for (; at + 16 <= length; at += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
    unsigned hit = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi16(v, lf));
    // The mask has one bit for each byte, so the lowest set bit is the offset of the LF unit's
    // first byte, and 2 more steps past the unit.
    if (hit) return at + __builtin_ctz(hit) + 2;
  }
  for (; at + 2 <= length; at += 2)
    if (block[at + bigEndian] == '\n' && block[at + !bigEndian] == 0) return at + 2;
  return 0;
}

// Code-page DBCS: an LF right after a lead byte is read as its trail, so only an LF
// after a byte that cannot lead certainly ends a line.
int AfterDbcsLf(const DbcsCodecRecord* r, const unsigned char* block, int length, int from) {
  // The byte before the LF is looked at through block[at - 2], so the search cannot begin at
  // offset 0.
  if (from < 1) from = 1;
  while (from < length) {
    int at = AfterLf(block, length, from);
    // The test is cautious: a byte that could lead may really be a trail, and that line end is
    // passed over for a later one.
    if (!at || !r->table || !r->table->isLead[block[at - 2]]) return at;
    from = at;
  }
  return 0;
}

}  // namespace

// Tells whether the record holds the first byte of a UTF-16 unit cut by the previous block. Read
// it before the block is decoded, as decoding changes it.
int CodecUnitPhase(const CodecState* st) {
  if ((st->kind != ENC_UTF16LE && st->kind != ENC_UTF16BE) || !st->record || st->recordKind != st->kind) return 0;
  return static_cast<const AnyRecord*>(st->record)->utf16.haveOdd ? 1 : 0;
}

int CodecSplitPoint(const CodecState* st, const unsigned char* block, int length, int from, int phase) {
  // Blocks under 64 KB are not split. The record must exist and match the kind, since its table or
  // held byte is consulted below.
  if (!DecodesInPieces(st->kind) || !st->record || st->recordKind != st->kind || length < 65536) return 0;
  if (from < 0 || from >= length) return 0;
  // The LF found is read as a line end wherever the block was cut before it: after it
  // nothing is held over (no sequence, no pending CR, no escape), and the column starts
  // again.
  const AnyRecord* r = static_cast<const AnyRecord*>(st->record);
  int at;
  // UTF-16 is searched by whole units because the byte 0A also occurs inside other characters,
  // such as U+010A. In Shift-JIS, EUC and UTF-8 no trail byte has that value, so a plain byte
  // search is enough.
  if (st->kind == ENC_UTF16LE || st->kind == ENC_UTF16BE)
    at = AfterLfUnit(block, length, from, phase < 0 ? r->utf16.haveOdd : phase, st->kind == ENC_UTF16BE);
  else if (IsDbcsKind(st->kind))
    at = AfterDbcsLf(&r->dbcs, block, length, from);
  else
    at = AfterLf(block, length, from);
  // An LF that ends the block would leave an empty second piece, so it counts as no split.
  return at < length ? at : 0;
}

// Copies the record with its settings and clears what belongs to the position in the text. The
// fork belongs to the caller until CodecJoinFork frees it; null means the piece must be decoded
// through the record itself.
void* CodecForkDecoder(const CodecState* st) {
  if (!DecodesInPieces(st->kind) || !st->record || st->recordKind != st->kind) return nullptr;
  AnyRecord* fork = static_cast<AnyRecord*>(TW_ALLOC(LMEM_FIXED, sizeof(AnyRecord)));
  if (!fork) return nullptr;
  *fork = *static_cast<const AnyRecord*>(st->record);
  // Every record begins with its statistics; the piece counts from zero.
  memset(fork, 0, sizeof(DecodeStats));
  // What a line end leaves held over: nothing. (A Shift-JIS record whose statistics
  // already ended stays stopped.)
  switch (st->kind) {
    case ENC_SJIS: case ENC_EUCJP:
      fork->sjis.state = 0;
      fork->sjis.pendingCr = 0;
      break;
    case ENC_UTF16LE: case ENC_UTF16BE:
      fork->utf16.haveOdd = 0;
      fork->utf16.plainUnits = 0;
      // A piece never begins the file, so its first character must not be taken for a byte-order
      // mark.
      fork->utf16.b.atStart = 0;
      fork->utf16.b.pendingCr = 0;
      break;
    case ENC_UTF8:
      fork->utf8.have = fork->utf8.need = 0;
      fork->utf8.afterEsc = 0;
      fork->utf8.heldHigh = 0;
      fork->utf8.b.atStart = 0;
      fork->utf8.b.pendingCr = 0;
      break;
    default:
      if (IsDbcsKind(st->kind)) {
        fork->dbcs.haveLead = 0;
        fork->dbcs.afterEsc = 0;
        fork->dbcs.pendingCr = 0;
      } else {
        fork->sbcs.pendingCr = 0;
      }
      break;
  }
  return fork;
}

int CodecSameLength(const CodecState* st, const unsigned char* block, int length) {
  const int kind = st->kind;
  if (kind != ENC_SJIS && !IsDbcsKind(kind) && !IsSbcsKind(kind)) return 0;
  // Escapes are in force only with both useEscapes and an owner, the same condition as in
  // NewRecord. A 0x1A byte can then grow into a four-byte escape, so its presence gives 0.
  return !(st->useEscapes && st->owner) || !FindSubByte(block, block + length);
}

// Only the kind is taken from st; the position and the held bytes live in the fork.
int CodecDecodeFork(const CodecState* st, void* fork, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  return Feed(st->kind, fork, block, length, out);
}

// Forks must be joined in text order, after the record has decoded everything before them, because
// line numbers and held bytes build on the earlier pieces. The fork is freed in either case.
void CodecJoinFork(CodecState* st, void* fork) {
  AnyRecord* r = static_cast<AnyRecord*>(st->record);
  AnyRecord* f = static_cast<AnyRecord*>(fork);
  if (st->kind == ENC_SJIS && r->sjis.stopped) {
    // The statistics ended at an error before this piece.
    TW_FREE(fork);
    return;
  }
  DecodeStats a = *static_cast<DecodeStats*>(st->record);
  const DecodeStats& b = *static_cast<DecodeStats*>(fork);
  if (!a.errors && b.errors) {
    a.firstErrorLine = a.lines + b.firstErrorLine;
    a.firstErrorColumn = b.firstErrorColumn;
  }
  if (!a.nulCount && b.nulCount) {
    a.firstNulLine = a.lines + b.firstNulLine;
    a.firstNulColumn = b.firstNulColumn;
  }
  a.errors += b.errors;
  a.nulCount += b.nulCount;
  a.score += b.score;
  a.commonScore += b.commonScore;
  a.lineEndCount += b.lineEndCount;
  a.lines += b.lines;
  a.column = b.column;   // the earlier piece ended with its line
  // What the later piece left held over is the record's now; of the rest, only the
  // byte-order mark and the plain-unit count come from the earlier pieces.
  const int bom = RecordBom(st->kind, r);
  // Added into the fork, because the record is about to be overwritten by it.
  if (st->kind == ENC_UTF16LE || st->kind == ENC_UTF16BE) f->utf16.plainUnits += r->utf16.plainUnits;
  *r = *f;
  // The assignment also brought the fork's own counts, and the merged ones replace them.
  CopyStats(static_cast<DecodeStats*>(st->record), &a);
  if (st->kind == ENC_UTF16LE || st->kind == ENC_UTF16BE) r->utf16.b.bomSeen = bom;
  else if (st->kind == ENC_UTF8) r->utf8.b.bomSeen = bom;
  TW_FREE(fork);
}
