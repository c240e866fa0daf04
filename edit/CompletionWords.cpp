#include "edit/Completion.h"

#include <string.h>

#include "platform/InternalText.h"

namespace {

// --- character tests ---------------------------------------------------------------------------------

int IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int IsDigit(int c) { return c >= '0' && c <= '9'; }
int None(int) { return 0; }

int PlainFirst(int c) { return IsLetter(c) || c == '_'; }
int PlainWord(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

int MarkupPrefix(int c) { return c == '<' || c == '&'; }
int MarkupFirst(int c) { return IsLetter(c) || c == '&' || c == '<' || c == '_'; }
int MarkupWord(int c) { return IsLetter(c) || IsDigit(c) || c == '#' || c == '&' || c == '-' || c == '/' || c == '<' || c == '_'; }
int MarkupAfter(int c) { return IsLetter(c) || IsDigit(c) || c == '#' || c == '-' || c == '/' || c == ';' || c == '>' || c == '_'; }
int MarkupEnd(int c) { return c == '>' || c == ';'; }

int DottedFirst(int c) { return IsLetter(c) || c == '_' || c == '.'; }
int DottedWord(int c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.'; }
int DottedSeparator(int c) { return c == '.'; }

// Mode 15 reads the table the last choice named: the classifiers are plain functions.
const uint8_t* g_wordTable = nullptr;
int TableBits(int c, int bits) { return c > 0 && c < 128 && g_wordTable && (g_wordTable[c] & bits); }
int TablePrefix(int c) { return TableBits(c, 8); }
int TableFirst(int c) { return TableBits(c, 1); }
int TableWord(int c) { return TableBits(c, 3); }
int TableAfter(int c) { return TableBits(c, 6); }
int TableEnd(int c) { return TableBits(c, 4); }

// Shift-JIS: what a byte pair is, as the walk and the scans need it.
int IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

enum { DB_OTHER = 0, DB_HIRAGANA = 5, DB_KATAKANA = 6, DB_KANJI = 7, DB_PROLONGED = 8 };

int DbcsClass(const unsigned char* p) {
  const unsigned code = (p[0] << 8) | p[1];
  if (code >= 0x829F && code <= 0x82F1) return DB_HIRAGANA;
  if (code >= 0x8340 && code <= 0x8396) return DB_KATAKANA;
  if (code == 0x815B) return DB_PROLONGED;
  if ((code >= 0x889F && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEAA4) || code == 0x8158 ||
      (code >= 0x8152 && code <= 0x8155))
    return DB_KANJI;
  return DB_OTHER;
}

// Byte offsets where each character of the line begins (escapes are 4 bytes, pairs 2).
int CharStartsUpTo(const char* line, int end, int* starts, int capacity) {
  int n = 0;
  for (int i = 0; i < end && n < capacity;) {
    starts[n++] = i;
    const unsigned char b = static_cast<unsigned char>(line[i]);
    if (b == 0x1A && i + 4 <= end) i += 4;
    else if (IsLead(b) && i + 1 < end) i += 2;
    else i += 1;
  }
  return n;
}

int Fold(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

// --- the word-character table and the classifiers --------------------------------------------------------

void BuildWordCharTable(uint8_t table[128], const char* first, const char* second, const char* third) {
  memset(table, 0, 128);
  const char* lists[3] = {first, second, third};
  const uint8_t bits[3] = {9, 2, 4};
  for (int l = 0; l < 3; ++l)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(lists[l]); p && *p; ++p)
      if (*p < 128) table[*p] |= bits[l];
  for (int c = 'a'; c <= 'z'; ++c) table[c] |= 3;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] |= 3;
  table['_'] |= 3;
  for (int c = '0'; c <= '9'; ++c) table[c] |= 2;
}

void ReadWordCharLists(const uint8_t* config, int configBytes, char lists[3][32]) {
  memset(lists, 0, 3 * 32);
  int size = config[0] | (config[1] << 8);
  if (size > configBytes) size = configBytes;
  int at = 34;
  while (at + 1 < size && (config[at] || config[at + 1])) at += 2;
  at += 2;   // the UTF-16 text's terminator
  for (int l = 0; l < 3 && at < size; ++l) {
    int n = 0;
    while (at < size && config[at]) {
      if (n < 31) lists[l][n++] = static_cast<char>(config[at]);
      ++at;
    }
    ++at;
  }
}

void ChooseCompletionClassifiers(CompletionClassifiers* out, int mode, const uint8_t* table) {
  switch (mode) {
    case 3:
      *out = {MarkupPrefix, MarkupFirst, MarkupWord, None, MarkupAfter, MarkupEnd};
      break;
    case 2:
      *out = {None, DottedFirst, DottedWord, DottedSeparator, PlainWord, None};
      break;
    case 15:
      g_wordTable = table;
      *out = {TablePrefix, TableFirst, TableWord, None, TableAfter, TableEnd};
      break;
    default:
      *out = {None, PlainFirst, PlainWord, None, PlainWord, None};
      break;
  }
}

void InitAutoCompleteContext(CompletionContext* context, EditorInstance* instance) {
  memset(context, 0, sizeof *context);
  context->instance = instance;
  ChooseCompletionClassifiers(&context->classes, 0, nullptr);
  BuildWordCharTable(context->wordTable, "", "", "");
}

// --- the word before the caret ---------------------------------------------------------------------------

int FindWordBeforeColumn(const char* line, int caret, const CompletionClassifiers* classes, int kind, int allowSymbol,
                         int* start, int* chars) {
  static thread_local int starts[4096];
  const int n = CharStartsUpTo(line, caret, starts, 4096);
  if (n == 0) return 0;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(line);
  auto single = [&](int i) -> int {   // the character's byte when single-byte, else 0
    const int at = starts[i];
    const int next = i + 1 < n ? starts[i + 1] : caret;
    return next - at == 1 ? u[at] : 0;
  };
  int i = n;   // the word begins at character i
  if (kind == COMPLETION_WORD_JAPANESE) {
    int cls = -1;
    while (i > 0 && n - i < kCompletionMaxJapaneseChars) {
      const int at = starts[i - 1];
      const int next = i < n ? starts[i] : caret;
      if (next - at != 2) break;
      int c = DbcsClass(u + at);
      if (c == DB_OTHER) break;
      // A prolonged sound mark joins hiragana and katakana runs.
      if (c == DB_PROLONGED && cls != DB_KANJI) {
        --i;
        continue;
      }
      if (cls == -1) cls = c;
      else if (c != cls) break;
      --i;
    }
    if (i == n) return 0;
    const int c = DbcsClass(u + starts[i]);
    if (c != DB_HIRAGANA && c != DB_KATAKANA && c != DB_KANJI) return 0;
  } else {
    while (i > 0 && n - i < kCompletionMaxWordChars + 1) {
      const int c = single(i - 1);
      if (!c) break;
      if (classes->prefix(c)) {
        --i;
        break;
      }
      if (!classes->word(c) && !classes->terminator(c)) break;
      // A terminator ends a word: it belongs only to the word it closes, at the caret.
      if (classes->terminator(c) && i != n) break;
      --i;
    }
    if (i == n) {
      const int c = single(n - 1);
      if (!allowSymbol || c < '!' || c >= 0x7F) return 0;
      i = n - 1;
    } else {
      // Step right over characters that may not begin a word.
      while (i < n && !classes->first(single(i)) && !classes->prefix(single(i))) ++i;
      if (i == n) return 0;
    }
  }
  const int count = n - i;
  if (count > kCompletionMaxWordChars) return 0;
  *start = starts[i];
  *chars = count;
  return 1;
}

// --- matching ------------------------------------------------------------------------------------------

int CompletionCompare(const char* a, const char* b, int length, int caseSensitive) {
  for (int i = 0; i < length; ++i) {
    int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (!caseSensitive) x = Fold(x), y = Fold(y);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompletionFind(const char* text, const char* word, int caseSensitive) {
  const int n = static_cast<int>(strlen(text)), w = static_cast<int>(strlen(word));
  for (int i = 0; i + w <= n;) {
    if (CompletionCompare(text + i, word, w, caseSensitive) == 0) return i;
    const unsigned char b = static_cast<unsigned char>(text[i]);
    i += b == 0x1A ? 4 : IsLead(b) && text[i + 1] ? 2 : 1;
  }
  return -1;
}

const char* CompletionItemText(const char* item) {
  if (item[0] != 0x01) return item;
  const char* tab = strchr(item, '\t');
  return tab ? tab + 1 : item + 1;
}

int CompletionItemMatches(const char* item, const char* word, int caseSensitive, int contain, int looseContain,
                          int fileBox) {
  const char* text = CompletionItemText(item);
  const int n = static_cast<int>(strlen(text)), w = static_cast<int>(strlen(word));
  if (n < w || n >= 511) return 0;
  if (contain) return CompletionFind(text, word, caseSensitive) >= 0;
  if (CompletionCompare(text, word, w, caseSensitive) == 0) return 1;
  if (fileBox) {
    const char* name = strrchr(text, '\\');
    if (name && CompletionCompare(name + 1, word, w, caseSensitive) == 0 && static_cast<int>(strlen(name + 1)) >= w)
      return 1;
  }
  if (looseContain && w > 1 && CompletionCompare(text, word, w - 1, caseSensitive) != 0)
    return CompletionFind(text, word, caseSensitive) >= 0;
  return 0;
}

// --- the candidate list ----------------------------------------------------------------------------------

namespace {

WORDLIST_ENTRY* Entries(WORDLIST* list) { return reinterpret_cast<WORDLIST_ENTRY*>(list->entries.data); }
int32_t* Index(WORDLIST* list) { return reinterpret_cast<int32_t*>(list->index.data); }
const char* WordOf(WORDLIST* list, int i) { return list->pool.data + Entries(list)[i].offset; }

// Text order: over the shorter length, then the shorter first.
int TextOrder(const char* a, int na, const char* b, int nb, int caseSensitive) {
  const int c = CompletionCompare(a, b, na < nb ? na : nb, caseSensitive);
  if (c) return c;
  return na == nb ? 0 : na < nb ? -1 : 1;
}

void UnlinkRank(WORDLIST* list, int i) {
  WORDLIST_ENTRY* e = Entries(list);
  if (e[i].prevRank >= 0) e[e[i].prevRank].nextRank = e[i].nextRank;
  else list->firstRank = e[i].nextRank;
  if (e[i].nextRank >= 0) e[e[i].nextRank].prevRank = e[i].prevRank;
  else list->lastRank = e[i].prevRank;
  e[i].prevRank = e[i].nextRank = -1;
}

// i goes before `before` in rank order (-1: at the end).
void LinkRankBefore(WORDLIST* list, int i, int before) {
  WORDLIST_ENTRY* e = Entries(list);
  if (before < 0) {
    e[i].prevRank = list->lastRank;
    e[i].nextRank = -1;
    if (list->lastRank >= 0) e[list->lastRank].nextRank = i;
    else list->firstRank = i;
    list->lastRank = i;
    return;
  }
  e[i].nextRank = before;
  e[i].prevRank = e[before].prevRank;
  if (e[before].prevRank >= 0) e[e[before].prevRank].nextRank = i;
  else list->firstRank = i;
  e[before].prevRank = i;
}

void RebuildIndex(WORDLIST* list) {
  list->index.length = 0;
  if (!AddBufferReserve(&list->index, list->count * 4)) return;
  int32_t* index = Index(list);
  int n = 0;
  for (int i = list->firstText; i >= 0 && n < list->count; i = Entries(list)[i].nextText) index[n++] = i;
}

}  // namespace

void WordListInit(WORDLIST* list, int keepLarger) {
  list->count = 0;
  list->firstRank = list->lastRank = list->firstText = list->lastText = -1;
  list->keepLarger = keepLarger ? 1 : 0;
}

int WordListAdd(WORDLIST* list, const char* text, int length, uint32_t rank, int caseSensitive) {
  // Binary search of the text order: the same word, or the entry the word goes before.
  int lo = 0, hi = list->count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int i = Index(list)[mid];
    const int c = TextOrder(WordOf(list, i), static_cast<int>(Entries(list)[i].length), text, length, caseSensitive);
    if (c == 0) {
      WORDLIST_ENTRY* e = Entries(list);
      const bool better = list->keepLarger ? rank > e[i].rank : rank < e[i].rank;
      if (!better) return 1;
      e[i].rank = rank;
      if (!list->keepLarger) {
        int before = i;
        while (e[before].prevRank >= 0 && e[e[before].prevRank].rank >= rank) before = e[before].prevRank;
        if (before != i) {
          UnlinkRank(list, i);
          LinkRankBefore(list, i, before);
        }
      } else {
        int after = e[i].nextRank;
        while (after >= 0 && e[after].rank <= rank) after = e[after].nextRank;
        if (after != e[i].nextRank) {
          UnlinkRank(list, i);
          LinkRankBefore(list, i, after);
        }
      }
      return 1;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  const int32_t poolAt = list->pool.length;
  if (!AddBufferAppend(&list->pool, text, length) || !AddBufferAppend(&list->pool, "", 1)) return 0;
  char* slot = AddBufferReserve(&list->entries, sizeof(WORDLIST_ENTRY));
  if (!slot) return 0;
  const int i = list->count;
  WORDLIST_ENTRY* e = Entries(list);
  e[i] = WORDLIST_ENTRY{static_cast<uint32_t>(poolAt), static_cast<uint32_t>(length), rank, -1, -1, -1, -1};
  // Rank order: behind the last entry of the same or a smaller rank, so that equal ranks
  // keep their order of arrival. Sources add in rising ranks: the walk starts at the tail.
  int before = -1;
  for (int j = list->lastRank; j >= 0 && e[j].rank > rank; j = e[j].prevRank) before = j;
  LinkRankBefore(list, i, before);
  // Text order: before the entry the search ended at.
  const int next = lo < list->count ? Index(list)[lo] : -1;
  if (next < 0) {
    e[i].prevText = list->lastText;
    if (list->lastText >= 0) e[list->lastText].nextText = i;
    else list->firstText = i;
    list->lastText = i;
  } else {
    e[i].nextText = next;
    e[i].prevText = e[next].prevText;
    if (e[next].prevText >= 0) e[e[next].prevText].nextText = i;
    else list->firstText = i;
    e[next].prevText = i;
  }
  list->count++;
  // The index takes the new entry at its place (what a rebuild by the text order gives).
  if (!AddBufferAppend(&list->index, nullptr, 4)) {
    RebuildIndex(list);
    return 1;
  }
  int32_t* index = Index(list);
  memmove(index + lo + 1, index + lo, static_cast<size_t>(list->count - 1 - lo) * 4);
  index[lo] = i;
  return 1;
}

const char* WordListJoin(WORDLIST* list, int newlineSeparated, int* length) {
  list->join.length = 0;
  if (list->join.handle) list->join.data[0] = 0;
  int n = 0;
  for (int i = list->firstRank; i >= 0 && n < list->count; i = Entries(list)[i].nextRank, ++n) {
    AddBufferAppend(&list->join, WordOf(list, i), static_cast<int32_t>(Entries(list)[i].length));
    AddBufferAppend(&list->join, newlineSeparated ? "\n" : "", 1);
  }
  AddBufferAppend(&list->join, "", 1);
  if (length) *length = list->join.length;
  return list->join.data;
}

void WordListAppend(WORDLIST* dst, WORDLIST* src) {
  if (src->count == 0) return;
  const int32_t poolShift = dst->pool.length, countShift = dst->count;
  if (!AddBufferAppend(&dst->pool, src->pool.data, src->pool.length)) return;
  if (!AddBufferAppend(&dst->entries, src->entries.data, src->count * static_cast<int32_t>(sizeof(WORDLIST_ENTRY))))
    return;
  WORDLIST_ENTRY* e = Entries(dst);
  auto shift = [&](int32_t link) { return link < 0 ? link : link + countShift; };
  for (int i = countShift; i < countShift + src->count; ++i) {
    e[i].offset += poolShift;
    e[i].prevRank = shift(e[i].prevRank), e[i].nextRank = shift(e[i].nextRank);
    e[i].prevText = shift(e[i].prevText), e[i].nextText = shift(e[i].nextText);
  }
  const int firstRank = shift(src->firstRank), firstText = shift(src->firstText);
  if (dst->lastRank >= 0) {
    e[dst->lastRank].nextRank = firstRank;
    e[firstRank].prevRank = dst->lastRank;
  } else {
    dst->firstRank = firstRank;
  }
  if (dst->lastText >= 0) {
    e[dst->lastText].nextText = firstText;
    e[firstText].prevText = dst->lastText;
  } else {
    dst->firstText = firstText;
  }
  dst->lastRank = shift(src->lastRank);
  dst->lastText = shift(src->lastText);
  dst->count += src->count;
  RebuildIndex(dst);
}

int WordListMerge(WORDLIST* dst, const WORDLIST* src, int caseSensitive, int (*interrupted)(void*), void* param) {
  const WORDLIST_ENTRY* e = reinterpret_cast<const WORDLIST_ENTRY*>(src->entries.data);
  for (int i = 0; i < src->count; ++i) {
    if (i % 100 == 99 && interrupted && interrupted(param)) return 0;
    if (!WordListAdd(dst, src->pool.data + e[i].offset, static_cast<int>(e[i].length), e[i].rank, caseSensitive))
      return 0;
  }
  return 1;
}

int WordListAddFromSection(WORDLIST* dst, const uint8_t* section, uint32_t bytes, int caseSensitive, int bumpRank,
                           int (*interrupted)(void*), void* param) {
  if (bytes < sizeof(WORDLIST)) return 0;
  int32_t poolLength, count;
  memcpy(&poolLength, section + 24, 4);
  memcpy(&count, section + 96, 4);
  // Everything read from another process is bounded by the mapping's size first.
  if (poolLength < 0 || count < 0 || static_cast<uint64_t>(poolLength) > bytes - sizeof(WORDLIST) ||
      static_cast<uint64_t>(count) * sizeof(WORDLIST_ENTRY) > bytes - sizeof(WORDLIST) - poolLength)
    return 0;
  const char* pool = reinterpret_cast<const char*>(section + sizeof(WORDLIST));
  const uint8_t* entries = section + sizeof(WORDLIST) + poolLength;
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 9 && interrupted && interrupted(param)) return 0;
    WORDLIST_ENTRY e;
    memcpy(&e, entries + i * sizeof(WORDLIST_ENTRY), sizeof e);
    if (e.offset > static_cast<uint32_t>(poolLength) || e.length > static_cast<uint32_t>(poolLength) - e.offset) continue;
    uint32_t rank = e.rank;
    if (bumpRank && static_cast<int32_t>(rank) >= 0) rank += 1;
    if (!WordListAdd(dst, pool + e.offset, static_cast<int>(e.length), rank, caseSensitive)) return 0;
  }
  return 1;
}

void WordListFree(WORDLIST* list) {
  AddBufferRelease(&list->pool);
  AddBufferRelease(&list->join);
  AddBufferRelease(&list->entries);
  AddBufferRelease(&list->index);
  AddBufferReset(&list->pool);
  AddBufferReset(&list->join);
  AddBufferReset(&list->entries);
  AddBufferReset(&list->index);
  WordListInit(list, list->keepLarger);
}

// --- plain text ------------------------------------------------------------------------------------------

uint32_t TextSourceRank(int sort, int length) {
  if (sort == 3) return kRankLongFirst - static_cast<uint32_t>(length);
  if (sort == 5) return 0;
  return kRankText;
}

int CollectTextWords(WORDLIST* list, const char* prefix, int prefixLength, const char* text, int length,
                     const CompletionScan* scan, uint32_t rank, int (*interrupted)(void*), void* param) {
  const CompletionClassifiers* k = scan->classes;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
  int lineStart = 0, lines = 0;
  // Double-byte pairs are stepped over whole, so that a hit never lies inside one.
  for (int i = 0; i < length;) {
    const int c = u[i];
    if (c == '\n') {
      lineStart = i + 1;
      if (++lines % 10 == 0 && interrupted && interrupted(param)) return 0;
      ++i;
      continue;
    }
    const int step = c == 0x1A && i + 4 <= length ? 4 : IsLead(static_cast<unsigned char>(c)) && i + 1 < length ? 2 : 1;
    const bool hit = prefixLength == 0 ? step == 1 && k->first(c)
                                       : i + prefixLength <= length &&
                                             CompletionCompare(text + i, prefix, prefixLength, scan->caseSensitive) == 0;
    if (!hit) {
      i += step;
      continue;
    }
    // The character before: a word character there means the hit is inside a word.
    const int before = i > lineStart ? u[i - 1] : 0;
    const bool beforeSingle = i > lineStart && !(i - 2 >= lineStart && IsLead(u[i - 2]) && !IsLead(u[i - 1]));
    // Only a prefix character ("<", "&" in markup) may begin a word right after a word character.
    if (!scan->findMiddle && beforeSingle && before && before < 0x80 && k->word(before) &&
        !k->prefix(c)) {
      i += step;
      continue;
    }
    int end = i + (prefixLength ? prefixLength : 1);
    int from = i;
    if (scan->lineMode) {
      from = lineStart;
      while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    } else {
      if (scan->findMiddle) {
        while (from > lineStart && u[from - 1] < 0x80 && k->word(u[from - 1])) --from;
        if (from < i && !k->first(u[from])) {
          i += step;
          continue;
        }
      }
      while (end < length && u[end] < 0x80 && k->word(u[end]) && !k->terminator(u[end])) ++end;
      if (end < length && u[end] < 0x80 && k->terminator(u[end])) ++end;
    }
    const int n = end - from;
    if (n >= prefixLength && n > 0 && n <= kCompletionMaxWordChars * 4) {
      if (!WordListAdd(list, text + from, n, rank == kRankText ? TextSourceRank(scan->sort, n) : rank, scan->keepCase))
        return 0;
    }
    i = end > i ? end : i + step;
  }
  return 1;
}
