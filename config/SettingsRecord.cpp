/*
 * Keeps the settings record's three packed lists (highlight words, multi-line ranges, outline
 * entries) in movable blocks that stay locked while the record holds them. Adding or clearing
 * releases the list's compiled patterns and keeps its summaries in step; the Compile functions
 * later build the patterns anew from the entries. Lists taken whole from storage get their
 * summaries from the Rescan functions instead. Whole records can be copied, compared and freed,
 * and built-in tables supply default outline entries and the language of an extension. Calls into
 * the regular-expression and colouring layers go through the host record, whose entries may be
 * null.
 */
#include "config/SettingsRecord.h"
#include <string.h>
#include "platform/CheckedAlloc.h"


// These helpers work byte by byte, low byte first, because the packed entries have odd lengths and
// their fields can therefore stand at odd addresses.
static inline uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
static inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
static inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// Goes by the system's ANSI code page. The text scans below use it to step over the trail byte,
// which in Shift-JIS can have the value of a backslash or a capital letter.
static int IsLead(unsigned char c) { return IsDBCSLeadByte(c); }

static const SettingsHost* HostOf(SettingsPart* part) { return part ? &part->host : nullptr; }

// --- movable list blocks ---------------------------------------------------------------------

static void FreeListBlock(HLOCAL* block, void** locked) {
  // One unlock matches the one lock that NewListBlock or GrowListBlock left on the block. Both
  // pointers end up null, so a second call does nothing.
  if (*block) {
    CheckedUnlock(*block, __FILE__, __LINE__);
    TW_FREE(*block);
  }
  *block = nullptr;
  *locked = nullptr;
}

// Hands back the locked address, and the lock stays on for as long as the record keeps the block.
// The memory is zeroed, so a new list is already a closed, empty one.
static void* NewListBlock(HLOCAL* block, uint32_t bytes) {
  *block = static_cast<HLOCAL>(TW_ALLOC(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes));
  if (!*block) return nullptr;
  return CheckedLock(*block, __FILE__, __LINE__);
}

// Grows a locked movable block; the contents move with it. Null when it cannot grow
// (the old block is still valid then).
static void* GrowListBlock(HLOCAL* block, uint32_t bytes) {
  // The block is unlocked first so that the reallocation may move it. Every pointer into the old
  // contents is stale after success; callers keep offsets or reload their pointer from the result.
  CheckedUnlock(*block, __FILE__, __LINE__);
  HLOCAL grown = static_cast<HLOCAL>(TW_REALLOC(*block, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT));
  if (!grown) {
    // The record goes on using the old block, so the lock it counts on is put back.
    CheckedLock(*block, __FILE__, __LINE__);
    return nullptr;
  }
  *block = grown;
  return CheckedLock(*block, __FILE__, __LINE__);
}

// Closes each slot through the host before the array goes, since freeing the array alone would not
// release what the regex layer keeps for a slot. The count has to match the array, as it bounds
// the loop.
static void ReleasePatterns(RegexSlot** slots, int32_t* count, const SettingsHost* host) {
  if (*slots) {
    if (host && host->closeRegex)
      for (int i = 0; i < *count; i++) host->closeRegex(host, &(*slots)[i]);
    TW_FREE(*slots);
  }
  *slots = nullptr;
  *count = 0;
}

// Called before a list of the live record is altered, so that no cached colouring outlives the
// words it was made from.
static void BeforeListChange(SettingsPart* part) {
  if (part && part->host.invalidateColorCache) part->host.invalidateColorCache(&part->host);
}

// --- whole records ---------------------------------------------------------------------------

void ClearSettingsRecord(SettingsRecord* record) { memset(record, 0, sizeof(*record)); }

void FreeCompiledPatterns(SettingsRecord* record, const SettingsHost* host) {
  ReleasePatterns(&record->wordPatterns, &record->wordPatternCount, host);
  ReleasePatterns(&record->multiPatterns, &record->multiPatternCount, host);
  ReleasePatterns(&record->treePatterns, &record->treePatternCount, host);
  // The link table has no stored count, it always has three slots; ReleasePatterns writes 0
  // through its count pointer, so it gets a throwaway variable.
  int32_t three = 3;
  ReleasePatterns(&record->linkPatterns, &three, host);
  memset(record->linkCompiled, 0, sizeof(record->linkCompiled));
}

static void FreeSearchPaths(SettingsRecord* record) {
  for (int i = 0; i < SEARCH_PATH_SLOTS; i++)
    if (record->searchPaths[i]) record->searchPaths[i] = static_cast<char*>(TW_FREE(record->searchPaths[i]));
}

static void FreeFilterRows(SettingsRecord* record) {
  if (record->filterRows) record->filterRows = static_cast<FilterRow*>(TW_FREE(record->filterRows));
  record->filterRowCount = 0;
}

static void FreeSized(SizedBlock* b) {
  if (b->data) b->data = static_cast<char*>(TW_FREE(b->data));
  b->size = 0;
}

// Compiled patterns are not released here, because closing them needs the host:
// FreeCompiledPatterns does that and belongs before this call.
void FreeSettingsRecord(SettingsRecord* record) {
  FreeListBlock(&record->wordBlock, reinterpret_cast<void**>(&record->words));
  FreeListBlock(&record->multiBlock, reinterpret_cast<void**>(&record->multi));
  FreeListBlock(&record->treeBlock, reinterpret_cast<void**>(&record->tree));
  FreeSized(&record->defines);
  FreeSized(&record->definesInvalid);
  FreeSized(&record->ifvalue);
  FreeSized(&record->ifvalueInvalid);
  FreeSearchPaths(record);
  FreeFilterRows(record);
  if (record->filterAddins) record->filterAddins = static_cast<FilterAddinEntry*>(TW_FREE(record->filterAddins));
  record->filterAddinCount = 0;
}

static void* Duplicate(const void* source, uint32_t bytes) {
  // At least one byte is asked for, so a null result means only that memory ran out, not that
  // there was nothing to copy.
  void* p = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes ? bytes : 1);
  if (p && bytes) memcpy(p, source, bytes);
  return p;
}

// Copies the whole block, spare room included, so the target can take further entries before it
// has to grow. The target's old block goes first, so both must not be the same one. Without memory
// the target is left with no list.
static void CopyListBlock(HLOCAL sourceBlock, HLOCAL* targetBlock, void** targetLocked) {
  FreeListBlock(targetBlock, targetLocked);
  if (!sourceBlock) return;
  SIZE_T bytes = CheckedSize(sourceBlock);
  void* from = CheckedLock(sourceBlock, __FILE__, __LINE__);
  void* to = NewListBlock(targetBlock, (uint32_t)bytes);
  if (to && from) memcpy(to, from, bytes);
  CheckedUnlock(sourceBlock, __FILE__, __LINE__);   // the nested lock only
  *targetLocked = to;
}

static void CopySized(const SizedBlock* s, SizedBlock* t) {
  FreeSized(t);
  // The size is taken over even when no data follows: a size of 0, or one that is negative as a
  // signed number, leaves data null.
  t->size = s->size;
  if (s->data && (int32_t)s->size > 0) t->data = static_cast<char*>(Duplicate(s->data, s->size));
}

// Makes the target an independent copy with blocks of its own. Source and target must be different
// records, since the target's parts are freed before the source's are read. A part that finds no
// memory stays null while the rest is still copied, and no failure is reported.
void CopySettingsRecord(const SettingsRecord* source, SettingsRecord* target, SettingsPart* part) {
  const SettingsHost* host = HostOf(part);
  // The outline trees are reset while the old outline list still exists, and only when the live
  // record is the one being overwritten.
  if (part && target == &part->live && host->resetOutlineTrees) host->resetOutlineTrees(host);
  // The source loses its compiled patterns too, in spite of its const. Both records therefore
  // start without slots and need the Compile functions again; pattern numbers inside the copied
  // entries are rewritten there.
  FreeCompiledPatterns(const_cast<SettingsRecord*>(source), host);
  FreeCompiledPatterns(target, host);
  FreeSearchPaths(target);
  FreeFilterRows(target);
  memcpy(&target->fields, &source->fields, sizeof(source->fields));
  memcpy(&target->summaries, &source->summaries, sizeof(source->summaries));
  memcpy(&target->further, &source->further, sizeof(source->further));
  CopyListBlock(source->wordBlock, &target->wordBlock, reinterpret_cast<void**>(&target->words));
  CopyListBlock(source->multiBlock, &target->multiBlock, reinterpret_cast<void**>(&target->multi));
  CopyListBlock(source->treeBlock, &target->treeBlock, reinterpret_cast<void**>(&target->tree));
  memcpy(target->HilightFileName, source->HilightFileName, sizeof(target->HilightFileName));
  target->hilightFileByte = source->hilightFileByte;
  // Paths fill the slots from the front, so the first empty slot ends the list. Each one is a
  // fixed buffer of 260 bytes, copied whole.
  for (int i = 0; i < SEARCH_PATH_SLOTS && source->searchPaths[i]; i++) {
    target->searchPaths[i] = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
    if (target->searchPaths[i]) memcpy(target->searchPaths[i], source->searchPaths[i], 260);
  }
  target->filterRowCount = source->filterRowCount;
  if (source->filterRows && source->filterRowCount > 0)
    target->filterRows =
        static_cast<FilterRow*>(Duplicate(source->filterRows, sizeof(FilterRow) * source->filterRowCount));
  target->openSpecNum = source->openSpecNum;
  target->saveasSpecNum = source->saveasSpecNum;
  target->commonSpecNum = source->commonSpecNum;
  CopySized(&source->defines, &target->defines);
  CopySized(&source->definesInvalid, &target->definesInvalid);
  CopySized(&source->ifvalue, &target->ifvalue);
  CopySized(&source->ifvalueInvalid, &target->ifvalueInvalid);
  if (target->filterAddins) target->filterAddins = static_cast<FilterAddinEntry*>(TW_FREE(target->filterAddins));
  target->filterAddinCount = source->filterAddinCount;
  if (source->filterAddins && source->filterAddinCount > 0)
    target->filterAddins = static_cast<FilterAddinEntry*>(
        Duplicate(source->filterAddins, sizeof(FilterAddinEntry) * source->filterAddinCount));
}

static int SizedDiffer(const SizedBlock* a, const SizedBlock* b) {
  // Two blocks without data count as equal whatever their sizes say; only when both have data do
  // size and contents decide.
  if (!a->data && !b->data) return 0;
  if (!a->data || !b->data) return 1;
  return a->size != b->size || memcmp(a->data, b->data, a->size) != 0;
}

// Answers 1 at the first difference, taking the cheap comparison of the plain fields first. The
// multi-line list, the outline list, the summaries and the further block take no part in the
// answer.
int SettingsRecordDiffers(const SettingsRecord* a, const SettingsRecord* b) {
  if (memcmp(&a->fields, &b->fields, sizeof(a->fields)) != 0) return 1;
  if (!a->words != !b->words) return 1;
  // The packed word list can be compared as one string because its entries are built without zero
  // bytes and a single zero closes it.
  if (a->words && strcmp(a->words, b->words) != 0) return 1;
  for (int i = 0; i < SEARCH_PATH_SLOTS; i++) {
    const char* x = a->searchPaths[i];
    const char* y = b->searchPaths[i];
    // One missing path is a difference, two missing ones end the comparison, as the slots are
    // filled from the front.
    if (!x || !y) {
      if (x != y) return 1;
      break;
    }
    if (strcmp(x, y) != 0) return 1;
  }
  if (a->filterRowCount != b->filterRowCount || a->openSpecNum != b->openSpecNum ||
      a->saveasSpecNum != b->saveasSpecNum || a->commonSpecNum != b->commonSpecNum)
    return 1;
  if (a->filterRowCount > 0 && (!a->filterRows || !b->filterRows ||
                                memcmp(a->filterRows, b->filterRows, sizeof(FilterRow) * a->filterRowCount) != 0))
    return 1;
  if (SizedDiffer(&a->defines, &b->defines) || SizedDiffer(&a->definesInvalid, &b->definesInvalid) ||
      SizedDiffer(&a->ifvalue, &b->ifvalue) || SizedDiffer(&a->ifvalueInvalid, &b->ifvalueInvalid))
    return 1;
  if (a->filterAddinCount != b->filterAddinCount) return 1;
  if (!a->filterAddins != !b->filterAddins) return 1;
  for (int i = 0; a->filterAddins && i < a->filterAddinCount; i++) {
    if (strcmp(a->filterAddins[i].path, b->filterAddins[i].path) != 0) return 1;
    // The name is compared as 32 zero-padded bytes, not as a string: PrepareFilterAddins may fill
    // all 32 and leave no terminator among them.
    if (memcmp(a->filterAddins[i].name, b->filterAddins[i].name, 32) != 0) return 1;
  }
  return 0;
}

int HilightSettingsDiffer(const SettingsPart* part) {
  const ConfigFields& a = part->live.fields.config;
  const ConfigFields& b = part->snapshot.fields.config;
  // Type 27 on either side counts as a difference without looking further, even when both sides
  // hold it.
  if (a.HilightType == 27 || b.HilightType == 27) return 1;
  if (memcmp(&a.HilightType, &b.HilightType, 10) != 0) return 1;
  const SettingsRecord& x = part->live;
  const SettingsRecord& y = part->snapshot;
  return SizedDiffer(&x.defines, &y.defines) || SizedDiffer(&x.definesInvalid, &y.definesInvalid) ||
         SizedDiffer(&x.ifvalue, &y.ifvalue) || SizedDiffer(&x.ifvalueInvalid, &y.ifvalueInvalid);
}
// Guards the length 10 in the comparison above: the type byte and nine more, ending with
// ColorIfdef. A field inserted between the two stops the build here.
static_assert(offsetof(ConfigFields, ColorIfdef) - offsetof(ConfigFields, HilightType) == 9,
              "the highlight type and the nine bytes behind it");

int IsHorzScrollBarShown(const SettingsRecord* record) { return HorzScrollBarShownIn(&record->fields); }

int HorzScrollBarShownIn(const SettingsFields* fields) {
  const EnvFields& e = fields->env;
  const ConfigFields& c = fields->config;
  return e.HorzScrollWanted && e.HorzScrollShown && c.TabMode != 1 && c.AutoAdjustOrikaeshi != 1 &&
         c.FreeCursor == 0;
}

// --- word list -------------------------------------------------------------------------------

// Bytes of the entry at p, its attribute and its text.
static int WordEntry(const unsigned char* p, int* attribute, const char** text, int* length) {
  // A short entry is {length, attribute, text}. Length byte 255 announces the long form {255,
  // attribute, u16, text}, where the u16 holds the length in bits 1 to 14. The result is the step
  // to the next entry: 5 for a text of 3 bytes, 304 for one of 300.
  if (p[0] == 255) {
    int n = (Get16(p + 2) >> 1) & 0x3FFF;
    *attribute = p[1];
    *text = reinterpret_cast<const char*>(p + 4);
    *length = n;
    return n + 4;
  }
  *attribute = p[1];
  *text = reinterpret_cast<const char*>(p + 2);
  *length = p[0];
  return p[0] + 2;
}

int HilightWordInfo(const char* entry, int* attribute, const char** text) {
  int length;
  WordEntry(reinterpret_cast<const unsigned char*>(entry), attribute, text, &length);
  return length;
}

// A null entry starts the walk. The pointers lead into the block itself, so adding or clearing
// words during a walk makes them stale. The text of an entry has no terminator; take its length
// from HilightWordInfo.
const char* NextHilightWord(const SettingsRecord* record, const char* entry) {
  if (!record->words) return nullptr;
  if (!entry) return record->words[0] ? record->words : nullptr;
  int attribute, length;
  const char* text;
  int bytes = WordEntry(reinterpret_cast<const unsigned char*>(entry), &attribute, &text, &length);
  const char* next = entry + bytes;
  return *next ? next : nullptr;
}

// Compares the new text with an entry's text as zero-terminated strings.
static int CompareWordText(const char* text, int length, const char* newText) {
  // Over an equal beginning the longer text is the greater one: "int" against "integer" gives 3 -
  // 7 = -4. AddHilightWord builds its order on this.
  int n = (int)strlen(newText);
  int m = length < n ? length : n;
  int r = memcmp(text, newText, m);
  if (r) return r;
  return length - n;
}

// The summaries only ever grow here, so taking words away calls for ClearHilightWords or
// RescanHilightWords. A regular expression leaves the maximum length alone, because the length of
// its source says nothing about the length of a match.
static void UpdateWordSummaries(ListSummaries* s, int attribute, int length) {
  if (attribute & 4) s->WordAnyBit2 = 1;
  if (attribute & 8) s->WordAnyIgnoreCase = 1;
  if (attribute & 16) s->WordAnyRegex = 1;
  else if (length > s->WordMaxLength) s->WordMaxLength = length;
}

// Inserts one word at its sorted place in the live list. The low byte of attribute must not be 0,
// because the used length is measured with strlen and a zero byte inside an entry would end the
// list there.
int AddHilightWord(SettingsPart* part, int attribute, const char* text) {
  SettingsRecord* r = &part->live;
  int n = (int)strlen(text);
  // The upper limit matches the 1000-byte buffer of CompileHilightWords, terminator included.
  if (n < 1 || n > 999) return 0;
  BeforeListChange(part);
  // Slots belong to the expressions by their order in the list, so an insertion would shift every
  // later one; the array is dropped and compiled again on demand.
  ReleasePatterns(&r->wordPatterns, &r->wordPatternCount, HostOf(part));
  int entry = n < 255 ? n + 2 : n + 4;
  int used;
  if (r->words) {
    used = (int)strlen(r->words);
    // The 1 is the closing zero. A word refused here leaves the list's bytes as they were, and
    // ListOverflow tells the caller why 0 came back.
    if (entry + used + 1 > WORD_LIST_LIMIT) {
      part->ListOverflow = 1;
      return 0;
    }
    if ((int)CheckedSize(r->wordBlock) < entry + used + 1) {
      // An entry is at most 1003 bytes, so one step of 2048 always makes room.
      void* grown = GrowListBlock(&r->wordBlock, (uint32_t)CheckedSize(r->wordBlock) + 2048);
      if (!grown) {
        part->ListNoMemory = 1;
        return 0;
      }
      r->words = static_cast<char*>(grown);
    }
  } else {
    if (entry + 1 > WORD_LIST_LIMIT) {
      part->ListOverflow = 1;
      return 0;
    }
    r->words = static_cast<char*>(NewListBlock(&r->wordBlock, 2048));
    if (!r->words) {
      part->ListNoMemory = 1;
      return 0;
    }
    r->words[0] = 0;
    used = 0;
  }
  unsigned char* base = reinterpret_cast<unsigned char*>(r->words);
  unsigned char* p = base;
  unsigned char* end = base + used;
  // Bits 3 and 4 form the class of a word (ignoring case, regular expression). Words are sorted
  // only among entries of the same class.
  int cls = attribute & 0x18;
  int a, len;
  const char* t;
  // A word with one of the class bits first passes the entries that lack it, to reach its own
  // group. A plain word starts at the head, so the plain words stay in front.
  if (attribute & 8)
    while (p < end && !(p[1] & 8)) p += WordEntry(p, &a, &t, &len);
  if (attribute & 16)
    while (p < end && !(p[1] & 16)) p += WordEntry(p, &a, &t, &len);
  // First bytes ascend, but texts sharing a first byte descend, so that a longer word comes before
  // its own beginning: "integer" is put in front of "int". An equal text also stops the walk, so a
  // duplicate is inserted and not rejected.
  while (p < end) {
    int bytes = WordEntry(p, &a, &t, &len);
    unsigned char first = (unsigned char)t[0];
    if ((a & 0x18) != cls || first > (unsigned char)text[0]) break;
    if (first == (unsigned char)text[0] && CompareWordText(t, len, text) <= 0) break;
    p += bytes;
  }
  // With 10 bytes used and the place found at offset 4, 10 - 4 + 1 = 7 bytes move up.
  memmove(p + entry, p, end - p + 1);   // with the closing zero
  if (n < 255) {
    p[0] = (unsigned char)n;
    p[1] = (unsigned char)attribute;
    memcpy(p + 2, text, n);
  } else {
    p[0] = 255;
    p[1] = (unsigned char)attribute;
    // Setting bits 0 and 15 keeps both bytes from being zero, which would end the list. For n =
    // 300: 600 | 0x8001 = 0x8259, and WordEntry gets back (0x8259 >> 1) & 0x3FFF = 300.
    Put16(p + 2, (uint16_t)((n * 2) | 0x8001));
    memcpy(p + 4, text, n);
  }
  UpdateWordSummaries(&r->summaries, attribute, n);
  return 1;
}

void ClearHilightWords(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  BeforeListChange(part);
  ReleasePatterns(&r->wordPatterns, &r->wordPatternCount, HostOf(part));
  FreeListBlock(&r->wordBlock, reinterpret_cast<void**>(&r->words));
  // AddHilightWord only raises these values, so an emptied list has to put them back itself.
  r->summaries.WordMaxLength = 0;
  r->summaries.WordAnyBit2 = r->summaries.WordAnyRegex = r->summaries.WordAnyIgnoreCase = 0;
}

static void LowerAscii(char* text, int length, int keepEscapes) {
  for (int i = 0; i < length; i++) {
    unsigned char c = (unsigned char)text[i];
    // Both bytes of a double-byte character are skipped, as the trail byte may lie in the range A
    // to Z. A lead byte at the very end has no partner and is passed alone.
    if (IsLead(c) && i + 1 < length) {
      i++;
      continue;
    }
    // In a regular expression the case of an escaped letter carries meaning, as in \S and \s, so
    // \SAB becomes \Sab.
    if (keepEscapes && c == '\\') {
      i++;
      continue;
    }
    if (c >= 'A' && c <= 'Z') text[i] = (char)(c + 32);
  }
}

// Computes the summaries from the entries alone, for a list that did not come through
// AddHilightWord. It also changes the list: the text of words that ignore case is lower-cased in
// place, and a damaged tail is cut off.
void RescanHilightWords(SettingsRecord* record) {
  ListSummaries* s = &record->summaries;
  s->WordMaxLength = 0;
  s->WordAnyBit2 = s->WordAnyRegex = s->WordAnyIgnoreCase = 0;
  if (!record->words) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(record->words);
  size_t capacity = record->wordBlock ? CheckedSize(record->wordBlock) : strlen(record->words) + 1;
  unsigned char* limit = p + capacity;
  while (*p) {
    int a, len;
    const char* t;
    // WordEntry may read four bytes for the long form, so with fewer left before the limit it is
    // not called, and 0 sends the walk to the cut below.
    int bytes = (p + 4 <= limit) ? WordEntry(p, &a, &t, &len) : 0;
    // An entry that runs past the block or holds a zero byte ends the list there.
    if (bytes == 0 || p + bytes >= limit || memchr(p, 0, bytes) != nullptr || len == 0) {
      *p = 0;
      break;
    }
    UpdateWordSummaries(s, a, len);
    if (a & 8) LowerAscii(const_cast<char*>(t), len, a & 16);
    p += bytes;
  }
}

// --- multi-line list -------------------------------------------------------------------------

static int MultiKindNeedsEnd(uint32_t option2) {
  // The low four bits of option2 are the kind. Kinds 3 and 4 do without an end text; their entries
  // still have an end part, which is then ignored.
  uint32_t kind = option2 & 15;
  return kind != 3 && kind != 4;
}

// The end part has no fixed place: it is found by adding the start part's own size to the start.
// Texts are limited to 249 bytes, which fits the 260-byte buffer of CompileHilightMulti, and an
// empty end passes only for the kinds that need none.
static int MultiEntryValid(const uint8_t* e) {
  const uint8_t* start = e + MULTI_START;
  int startLength = Get16(start + PART_LENGTH);
  const uint8_t* end = start + Get16(start + PART_SIZE);
  int endLength = Get16(end + PART_LENGTH);
  if (startLength < 1 || startLength > 249 || endLength > 249) return 0;
  if (MultiKindNeedsEnd(Get32(e + MULTI_OPTION2)) && endLength == 0) return 0;
  return 1;
}

static void UpdateMultiSummaries(ListSummaries* s, const uint8_t* e) {
  uint32_t option2 = Get32(e + MULTI_OPTION2);
  const uint8_t* start = e + MULTI_START;
  const uint8_t* end = start + Get16(start + PART_SIZE);
  uint32_t so = Get32(start + PART_OPTIONS), eo = Get32(end + PART_OPTIONS);
  bool both = MultiKindNeedsEnd(option2);
  // The end part's options count only for kinds that use an end; otherwise bits left in an unused
  // part would colour the summaries.
  if (!(so & 2) || (both && !(eo & 2))) s->MultiAnyNoBit1 = 1;
  if ((so & 1) || (both && (eo & 1))) s->MultiAnyRegex = 1;
  // An end with option bit 3 weighs 2, another one 1, so two plain ends and one with the bit add
  // up to 4.
  if (both) s->MultiEndWeight += (eo & 8) ? 2 : 1;
  if (option2 & 0x70000) s->MultiAnyRangeBits = 1;
}

static int ListUsed(const uint8_t* list) {
  if (!list) return 0;
  // Each entry starts with its own size as a u16, and a size of 0 closes the list. The result
  // leaves out those two closing bytes and is also the offset at which the next entry goes.
  int used = 0;
  while (Get16(list + used)) used += Get16(list + used);
  return used;
}

// 0 means there is no list at all; a list that exists counts its closing u16 too, so an empty one
// gives 2.
int MultiListSize(const SettingsPart* part) { return part->live.multi ? ListUsed(part->live.multi) + 2 : 0; }
int TreeListSize(const SettingsPart* part) { return part->live.tree ? ListUsed(part->live.tree) + 2 : 0; }

// Makes room for an entry of size bytes in a u16-size-led list; returns the list's
// used bytes or -1 (limit: ListOverflow set; no memory: ListNoMemory set).
static int ReserveInList(SettingsPart* part, HLOCAL* block, uint8_t** list, int size, int limit) {
  int used = 0;
  if (*list) {
    used = ListUsed(*list);
    if (size + used + 2 > limit) {
      part->ListOverflow = 1;
      return -1;
    }
    // The spare 1024 bytes save a reallocation at each of the next additions: with 1000 bytes used
    // in a block of 1024, an entry of 60 needs 1062 and the block grows to 2086. The list may have
    // moved afterwards, which is why the caller gets an offset.
    if ((int)CheckedSize(*block) < used + size + 2) {
      void* grown = GrowListBlock(block, (uint32_t)(used + size + 2 + 1024));
      if (!grown) {
        part->ListNoMemory = 1;
        return -1;
      }
      *list = static_cast<uint8_t*>(grown);
    }
  } else {
    if (size + 2 > limit) {
      part->ListOverflow = 1;
      return -1;
    }
    *list = static_cast<uint8_t*>(NewListBlock(block, (uint32_t)(size + 2 > 1024 ? size + 2 : 1024)));
    if (!*list) {
      part->ListNoMemory = 1;
      return -1;
    }
  }
  return used;
}

// Appends a copy of the entry; unlike the words, these keep the order in which they were added. An
// invalid entry is turned away before the cache or the patterns are touched.
int AddHilightMulti(SettingsPart* part, const uint8_t* entry) {
  SettingsRecord* r = &part->live;
  if (!MultiEntryValid(entry)) return 0;
  BeforeListChange(part);
  ReleasePatterns(&r->multiPatterns, &r->multiPatternCount, HostOf(part));
  int size = Get16(entry + MULTI_SIZE);
  int used = ReserveInList(part, &r->multiBlock, &r->multi, size, MULTI_LIST_LIMIT);
  if (used < 0) return 0;
  uint8_t* e = r->multi + used;
  memcpy(e, entry, size);
  uint8_t* start = e + MULTI_START;
  // Pattern numbers brought along in the entry would point into some other slot array; 0 stands
  // for no pattern until CompileHilightMulti numbers the parts.
  Put32(start + PART_PATTERN, 0);
  Put32(start + Get16(start + PART_SIZE) + PART_PATTERN, 0);
  Put16(e + size, 0);
  UpdateMultiSummaries(&r->summaries, e);
  return 1;
}

const uint8_t* NextHilightMulti(const SettingsRecord* record, const uint8_t* entry) {
  if (!record->multi) return nullptr;
  const uint8_t* next = entry ? entry + Get16(entry) : record->multi;
  return Get16(next) ? next : nullptr;
}

void ClearHilightMulti(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  BeforeListChange(part);
  ReleasePatterns(&r->multiPatterns, &r->multiPatternCount, HostOf(part));
  FreeListBlock(&r->multiBlock, reinterpret_cast<void**>(&r->multi));
  ListSummaries* s = &r->summaries;
  s->MultiAnyRegex = s->MultiAnyNoBit1 = s->MultiAnyRangeBits = 0;
  s->MultiEndWeight = 0;
}

// The end weight is a running sum, so all values are zeroed before the walk; otherwise a second
// scan would count every end twice.
void RescanHilightMulti(SettingsRecord* record) {
  ListSummaries* s = &record->summaries;
  s->MultiAnyRegex = s->MultiAnyNoBit1 = s->MultiAnyRangeBits = 0;
  s->MultiEndWeight = 0;
  for (const uint8_t* e = NextHilightMulti(record, nullptr); e; e = NextHilightMulti(record, e))
    UpdateMultiSummaries(s, e);
}

// Lays out an entry as AddHilightMulti expects it and returns its size. Nothing is checked here:
// out must have room for the header, both texts and 26 bytes more, and the lengths are judged when
// the entry is added.
int BuildMultiEntry(uint8_t* out, uint16_t option1, uint32_t option2, const char* start, uint32_t startOptions,
                    const char* end, uint32_t endOptions) {
  int n1 = (int)strlen(start), n2 = (int)strlen(end);
  uint8_t* p = out + MULTI_START;
  const char* texts[2] = {start, end};
  uint32_t options[2] = {startOptions, endOptions};
  int lengths[2] = {n1, n2};
  for (int i = 0; i < 2; i++) {
    // The 13 is 12 bytes of part fields and the text's terminator, so a text of 2 bytes makes a
    // part of 15, and that size leads to the part behind it.
    Put16(p + PART_SIZE, (uint16_t)(lengths[i] + 13));
    Put32(p + PART_OPTIONS, options[i]);
    Put32(p + PART_PATTERN, 0);
    Put16(p + PART_LENGTH, (uint16_t)lengths[i]);
    memcpy(p + PART_TEXT, texts[i], lengths[i] + 1);
    p += lengths[i] + 13;
  }
  int size = (int)(p - out);
  Put16(out + MULTI_SIZE, (uint16_t)size);
  Put16(out + MULTI_HEADER, 10);
  Put16(out + MULTI_OPTION1, option1);
  Put32(out + MULTI_OPTION2, option2);
  out[MULTI_END_REPEAT] = out[MULTI_RESERVED_ESCAPE] = 0;
  return size;
}

// --- outline list ----------------------------------------------------------------------------

static void UpdateTreeSummaries(SettingsRecord* r, const uint8_t* e) {
  ListSummaries* s = &r->summaries;
  int kind = Get16(e + TREE_KIND);
  uint32_t flags = Get32(e + TREE_FLAGS), flags2 = Get32(e + TREE_FLAGS2);
  if (kind >= 2 && kind <= 4) {
    if (!(flags2 & 2)) s->TreeAnyNoBit1 = 1;
    if (flags2 & 1) s->TreeAnyRegex = 1;
  }
  // Looks for the escape \n in the first text until one entry has had it. Any other escape is
  // skipped as a pair, so an escaped backslash followed by an n does not count.
  if (!s->TreeRegexNewline) {
    const unsigned char* t = e + TREE_TEXT1;
    int n = Get16(e + TREE_LEN1);
    for (int i = 0; i + 1 < n; i++) {
      if (IsLead(t[i])) {
        i++;
        continue;
      }
      if (t[i] == '\\') {
        if (t[i + 1] == 'n') {
          s->TreeRegexNewline = 1;
          break;
        }
        i++;
      }
    }
  }
  if (kind == 1) s->TreeKinds |= 1;
  if (kind == 0 || (flags2 & 0x1000)) {
    s->TreeAnyKind0 = 1;
    // The flag is read at this moment, so the configuration's fields have to be in place before
    // the outline list is filled or rescanned.
    if (r->fields.config.TypeFlag1) s->TreeKinds |= 2;
  }
  if (kind == 0 && (flags & 0x800000)) s->TreeAnyBit23 = 1;
  if (flags2 & 0x10) s->TreeAnyBit4 = 1;
  // Bits 20 to 25 hold a level, 0 for none. The smallest one met is kept in the configuration,
  // where 0 also means none so far: levels 3, 0 and 2 in turn leave 3, 3 and then 2.
  int level = (int)((flags2 >> 20) & 0x3F);
  if (level && (r->fields.config.SmallestOutlineLevel == 0 || level < r->fields.config.SmallestOutlineLevel))
    r->fields.config.SmallestOutlineLevel = level;
}

int AddTreeWord(SettingsPart* part, const uint8_t* entry) {
  SettingsRecord* r = &part->live;
  int kind = Get16(entry + TREE_KIND);
  int n1 = Get16(entry + TREE_LEN1);
  // Kinds 2 to 4 search for their text and cannot do without it. The limit of 249 bytes keeps it
  // within the buffer of CompileTreeWords.
  if ((kind >= 2 && kind <= 4 && n1 < 1) || n1 >= 250) return 0;
  BeforeListChange(part);
  ReleasePatterns(&r->treePatterns, &r->treePatternCount, HostOf(part));
  int size = Get16(entry + TREE_SIZE);
  // The last entry, found before the block may move.
  int lastOffset = -1;
  if (r->tree)
    for (int at = 0; Get16(r->tree + at); at += Get16(r->tree + at)) lastOffset = at;
  int used = ReserveInList(part, &r->treeBlock, &r->tree, size, TREE_LIST_LIMIT);
  if (used < 0) return 0;
  uint8_t* e = r->tree + used;
  memcpy(e, entry, size);
  UpdateTreeSummaries(r, e);
  Put32(e + TREE_PATTERN, 0);
  Put32(e + TREE_PAIR, 0);
  // Bit 3 ties this entry to the one before it. Each gets the other's offset plus 1, so that 0 can
  // mean no partner: with the previous entry at 0 and this one at 40, this one stores 1 and the
  // previous one 41.
  if (Get32(e + TREE_FLAGS2) & 8) {
    r->summaries.TreeKinds |= 4;
    if (lastOffset >= 0) {
      Put32(e + TREE_PAIR, (uint32_t)lastOffset + 1);
      Put32(r->tree + lastOffset + TREE_PAIR, (uint32_t)used + 1);
    }
  }
  Put16(e + size, 0);
  return 1;
}

const uint8_t* NextTreeWord(const SettingsRecord* record, const uint8_t* entry) {
  if (!record->tree) return nullptr;
  const uint8_t* next = entry ? entry + Get16(entry) : record->tree;
  return Get16(next) ? next : nullptr;
}

static void ZeroTreeSummaries(SettingsRecord* r) {
  ListSummaries* s = &r->summaries;
  s->TreeAnyRegex = s->TreeAnyNoBit1 = s->TreeKinds = s->TreeAnyKind0 = 0;
  s->TreeAnyBit4 = s->TreeAnyBit23 = s->TreeRegexNewline = 0;
  // The smallest level is derived from the list although it lives among the configuration's
  // fields, so it is reset together with the summaries.
  r->fields.config.SmallestOutlineLevel = 0;
}

void ClearTreeWords(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  BeforeListChange(part);
  ReleasePatterns(&r->treePatterns, &r->treePatternCount, HostOf(part));
  FreeListBlock(&r->treeBlock, reinterpret_cast<void**>(&r->tree));
  ZeroTreeSummaries(r);
}

// Does for a whole list what AddTreeWord does entry by entry, and must apply the same pairing
// rule. Pattern numbers and pair offsets found in the entries are thrown away and worked out again
// from the flags.
void RescanTreeWords(SettingsRecord* record) {
  ZeroTreeSummaries(record);
  uint8_t* previous = nullptr;
  for (uint8_t* e = const_cast<uint8_t*>(NextTreeWord(record, nullptr)); e;
       e = const_cast<uint8_t*>(NextTreeWord(record, e))) {
    UpdateTreeSummaries(record, e);
    Put32(e + TREE_PATTERN, 0);
    Put32(e + TREE_PAIR, 0);
    if (Get32(e + TREE_FLAGS2) & 8) {
      record->summaries.TreeKinds |= 4;
      if (previous) {
        Put32(e + TREE_PAIR, (uint32_t)(previous - record->tree) + 1);
        Put32(previous + TREE_PAIR, (uint32_t)(e - record->tree) + 1);
      }
    }
    // Remembered for every entry, not just the tied ones, since the partner is whichever entry
    // stands directly in front.
    previous = e;
  }
}

int BuildTreeEntry(uint8_t* out, int level, int kind, uint32_t flags, uint32_t flags2, const char* text1,
                   const char* text2) {
  int n1 = text1 ? (int)strlen(text1) : 0, n2 = text2 ? (int)strlen(text2) : 0;
  // The 30 bytes cover the fixed fields and the terminators of both texts, so "case" alone gives
  // 34. Zeroing the whole entry first supplies the terminators, and a null text becomes an empty
  // one. out must hold this size.
  int size = 30 + n1 + n2;
  memset(out, 0, size);
  Put16(out + TREE_SIZE, (uint16_t)size);
  Put16(out + TREE_LEVEL, (uint16_t)level);
  Put16(out + TREE_KIND, (uint16_t)kind);
  Put32(out + TREE_FLAGS, flags);
  Put32(out + TREE_FLAGS2, flags2);
  Put16(out + TREE_LEN1, (uint16_t)n1);
  Put16(out + TREE_LEN2, (uint16_t)n2);
  if (n1) memcpy(out + TREE_TEXT1, text1, n1);
  if (n2) memcpy(out + TREE_TEXT1 + n1 + 1, text2, n2);
  return size;
}

// --- compiling on demand -------------------------------------------------------------------------

static RegexSlot* NewSlots(int count) {
  // No patterns and no memory both give null, and the callers then work with a count of 0.
  if (count <= 0) return nullptr;
  return static_cast<RegexSlot*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(RegexSlot) * count));
}

static int OpenRegex(const SettingsHost* host, RegexSlot* slot, const char* text) {
  return host && host->openRegex ? host->openRegex(host, slot, text) : 0;
}

static void ReportSearchError(const SettingsHost* host) {
  if (host && host->reportSearchError) host->reportSearchError(host);
}

// Goes over the list twice, first to count the expressions and size the array, then to compile
// them. The nth entry with attribute bit 4 owns the nth slot; no number is stored in the entries.
void CompileHilightWords(SettingsRecord* record, const SettingsHost* host) {
  ReleasePatterns(&record->wordPatterns, &record->wordPatternCount, host);
  int count = 0;
  for (const char* e = NextHilightWord(record, nullptr); e; e = NextHilightWord(record, e))
    if ((unsigned char)e[1] & 16) count++;
  record->wordPatterns = NewSlots(count);
  if (!record->wordPatterns) return;
  record->wordPatternCount = count;
  int slot = 0;
  char text[1000];
  for (const char* e = NextHilightWord(record, nullptr); e; e = NextHilightWord(record, e)) {
    int a;
    const char* t;
    int n = HilightWordInfo(e, &a, &t);
    if (!(a & 16)) continue;
    // The expression is copied out because the entry's text runs straight into the next entry,
    // while the compiler wants a terminated string.
    memcpy(text, t, n);
    text[n] = 0;
    if (!OpenRegex(host, &record->wordPatterns[slot], text) && host && host->postRegexError)
      host->postRegexError(host);
    // The slot is used up even after a failure, otherwise all later expressions would be matched
    // to the wrong slot.
    slot++;
  }
}

// The part's text with every "\f" removed (bit 17 says one was).
static void CopyWithoutFormFeedEscape(uint8_t* part, char* out) {
  const char* t = reinterpret_cast<const char*>(part + PART_TEXT);
  int n = Get16(part + PART_LENGTH);
  int j = 0;
  uint32_t options = Get32(part + PART_OPTIONS);
  // The stored text stays as it is and only the copy loses the pair: a\fb is compiled as ab. The
  // flag goes into the entry's own options, so a caller that read them earlier has an old value.
  for (int i = 0; i < n; i++) {
    if (t[i] == '\\' && i + 1 < n && t[i + 1] == 'f') {
      i++;
      options |= 0x20000;
      continue;
    }
    out[j++] = t[i];
  }
  out[j] = 0;
  Put32(part + PART_OPTIONS, options);
}

// Unlike the words, each part stores the number of its slot, counted from 1 with 0 for none. If
// the first entry has expressions at start and end and the second at its start, they get 1, 2 and
// 3.
void CompileHilightMulti(SettingsRecord* record, const SettingsHost* host) {
  ReleasePatterns(&record->multiPatterns, &record->multiPatternCount, host);
  int count = 0;
  for (const uint8_t* e = NextHilightMulti(record, nullptr); e; e = NextHilightMulti(record, e)) {
    const uint8_t* start = e + MULTI_START;
    const uint8_t* end = start + Get16(start + PART_SIZE);
    if (Get32(start + PART_OPTIONS) & 1) count++;
    if (MultiKindNeedsEnd(Get32(e + MULTI_OPTION2)) && (Get32(end + PART_OPTIONS) & 1)) count++;
  }
  record->multiPatterns = NewSlots(count);
  record->multiPatternCount = record->multiPatterns ? count : 0;
  int number = 0;
  char text[260];
  for (uint8_t* e = const_cast<uint8_t*>(NextHilightMulti(record, nullptr)); e;
       e = const_cast<uint8_t*>(NextHilightMulti(record, e))) {
    uint8_t* start = e + MULTI_START;
    uint8_t* end = start + Get16(start + PART_SIZE);
    uint8_t* parts[2] = {start, end};
    for (int i = 0; i < 2; i++) {
      uint8_t* p = parts[i];
      uint32_t options = Get32(p + PART_OPTIONS);
      bool eligible = (options & 1) && Get16(p + PART_LENGTH) > 0 &&
                      (i == 0 || MultiKindNeedsEnd(Get32(e + MULTI_OPTION2)));
      // When the slot array could not be allocated the count is 0, so every part comes through
      // here and loses its number and its compiled bit 16.
      if (!eligible || number >= record->multiPatternCount) {
        Put32(p + PART_PATTERN, 0);
        Put32(p + PART_OPTIONS, options & ~0x10000u);
        continue;
      }
      number++;
      Put32(p + PART_PATTERN, (uint32_t)number);
      if (i == 1 && (options & 8)) continue;   // keeps its number and slot, not compiled
      CopyWithoutFormFeedEscape(p, text);
      // The options are read again because CopyWithoutFormFeedEscape may just have set bit 17 in
      // them; writing back the earlier value would lose it.
      options = Get32(p + PART_OPTIONS) & ~0x10000u;
      if (OpenRegex(host, &record->multiPatterns[number - 1], text)) options |= 0x10000;
      else ReportSearchError(host);
      Put32(p + PART_OPTIONS, options);
    }
  }
}

void CompileTreeWords(SettingsRecord* record, const SettingsHost* host) {
  ReleasePatterns(&record->treePatterns, &record->treePatternCount, host);
  int count = 0;
  for (const uint8_t* e = NextTreeWord(record, nullptr); e; e = NextTreeWord(record, e))
    if (Get32(e + TREE_FLAGS2) & 1) count++;
  record->treePatterns = NewSlots(count);
  record->treePatternCount = record->treePatterns ? count : 0;
  int number = 0;
  char text[260];
  for (uint8_t* e = const_cast<uint8_t*>(NextTreeWord(record, nullptr)); e;
       e = const_cast<uint8_t*>(NextTreeWord(record, e))) {
    uint32_t flags2 = Get32(e + TREE_FLAGS2);
    int n = Get16(e + TREE_LEN1);
    // Entries with an empty text were counted but take no number, so the array may have spare
    // slots at its end; they stay zeroed.
    if (!(flags2 & 1) || n == 0 || number >= record->treePatternCount) {
      Put32(e + TREE_PATTERN, 0);
      Put32(e + TREE_FLAGS2, flags2 & ~0x10000u);
      continue;
    }
    number++;
    Put32(e + TREE_PATTERN, (uint32_t)number);
    memcpy(text, e + TREE_TEXT1, n);
    text[n] = 0;
    // Bit 16 records that the slot really holds a compiled expression. A failed one keeps its
    // number, so the number alone does not prove that the slot can be used.
    if (OpenRegex(host, &record->treePatterns[number - 1], text)) flags2 |= 0x10000;
    else {
      flags2 &= ~0x10000u;
      ReportSearchError(host);
    }
    Put32(e + TREE_FLAGS2, flags2);
  }
}

void CompileLinkPatterns(SettingsRecord* record, const SettingsHost* host) {
  int32_t three = 3;
  ReleasePatterns(&record->linkPatterns, &three, host);
  memset(record->linkCompiled, 0, 3);
  // With the master switch off there are neither slots nor flags, so linkCompiled is enough to
  // tell whether a pattern may be used.
  if (!record->further.LinkMaster) return;
  record->linkPatterns = NewSlots(3);
  if (!record->linkPatterns) return;
  // Slot i always belongs to link i. A disabled link or one that does not compile leaves a gap,
  // marked by linkCompiled, and no error is reported.
  for (int i = 0; i < 3; i++)
    if (record->further.LinkEnable[i] && OpenRegex(host, &record->linkPatterns[i], record->further.LinkPattern[i]))
      record->linkCompiled[i] = 1;
}

// --- built-in tables -----------------------------------------------------------------------------

// The extension without its dot; the first letter lower-cased, the rest compared without case.
static int ExtensionIs(const char* extension, const char* name) { return lstrcmpiA(extension, name) == 0; }

// Maps an extension to the number of a set in kTreeTables; sets 6 and 7 have no extension here.
static const struct {
  const char* extension;
  int index;
} kOutlineIndex[] = {
    {"c", 1},     {"cpp", 1},   {"cxx", 1},  {"c++", 1},   {"cc", 1},    {"cs", 1},   {"h", 1},    {"hh", 1},
    {"hpp", 1},   {"hxx", 1},   {"h++", 1},  {"jav", 1},   {"java", 1},  {"js", 1},   {"m", 1},    {"htm", 2},
    {"html", 2},  {"shtml", 2}, {"shtm", 2}, {"asp", 2},   {"aspx", 2},  {"jsp", 2},  {"php", 2},  {"php3", 2},
    {"phtml", 2}, {"bas", 3},   {"frm", 3},  {"cls", 3},   {"ctl", 3},   {"pag", 3},  {"dob", 3},  {"dsr", 3},
    {"vbs", 3},   {"vb", 3},    {"pl", 4},   {"pm", 4},    {"ini", 5},
};

int OutlineIndexOfExtension(const char* extension) {
  // The dot is required, and 0 stands for no built-in set, which is the same answer an unknown
  // extension gets.
  if (!extension || extension[0] != '.') return 0;
  for (const auto& row : kOutlineIndex)
    if (ExtensionIs(extension + 1, row.extension)) return row.index;
  return 0;
}

// One row of a default outline set, in the terms of BuildTreeEntry. A null text becomes an empty
// one, which is allowed for the row of kind 1.
struct TreeRow {
  int level, kind;
  uint32_t flags2;
  const char* text1;
  const char* text2;
};

static const TreeRow kTree1[] = {
    {0, 2, 0x04553, "^[ \\t]*class[^:;{]*", nullptr}, {0, 3, 0x06156, "struct", nullptr},
    {0, 1, 0x02050, nullptr, nullptr},               {1, 3, 0x041d6, "switch", nullptr},
    {2, 3, 0x041d6, "case", nullptr},                {2, 3, 0x061d6, "default", nullptr},
};
static const TreeRow kTree2[] = {
    {0, 2, 0x00110, "<html", nullptr},
    {1, 2, 0x00110, "<head", nullptr},
    {1, 2, 0x02110, "<body", nullptr},
    {2, 2, 0x00111, "<!--.+-->", nullptr},
};
// The \t in the first row is a real tab character in the pattern, whereas the doubled backslash in
// kTree1 leaves the escape to the regex layer.
static const TreeRow kTree3[] = {
    {0, 2, 0x00013, "^[ \t]*(Private|Public| *) *(Function|Sub|Property) +[^ ]+", nullptr},
    {1, 3, 0x041d6, "Select", nullptr},
    {2, 3, 0x041d7, "Case", nullptr},
};
static const TreeRow kTree4[] = {{0, 2, 0x00013, "^sub", nullptr}};
static const TreeRow kTree5[] = {{1, 3, 0x041d2, "[", nullptr}};
// Takes the text in front of a line number in brackets with a colon behind it: for "main.c(12): x"
// the first group is "main.c", and the second text names that group.
static const TreeRow kTree6[] = {{0, 2, 0x00911, "^(.+)(?=\\( *[0-9]+\\) *:)", "\\1"}};
// One to six dots stand for the levels 0 to 5. DefaultTreeWords reaches this set only when the
// caller passes 7 itself.
static const TreeRow kTree7[] = {
    {0, 3, 0x80900, ".", nullptr},     {1, 3, 0x80900, "..", nullptr},    {2, 3, 0x80900, "...", nullptr},
    {3, 3, 0x80900, "....", nullptr},  {4, 3, 0x80900, ".....", nullptr}, {5, 3, 0x80900, "......", nullptr},
};

// The row counts are written by hand, so a row added to or removed from a table above needs its
// count changed here. Entry 0 keeps the index equal to the set's number.
static const struct {
  const TreeRow* rows;
  int count;
} kTreeTables[8] = {
    {nullptr, 0}, {kTree1, 6}, {kTree2, 4}, {kTree3, 3}, {kTree4, 1}, {kTree5, 1}, {kTree6, 1}, {kTree7, 6},
};

void DefaultTreeWords(SettingsPart* part, int index, const char* extension) {
  // Expects an empty outline list: the summaries start from zero, but the rows are appended behind
  // whatever the list holds.
  ZeroTreeSummaries(&part->live);
  if (index == 0) {
    int code = 0;
    if (!extension && part->host.documentExtension) extension = part->host.documentExtension(&part->host, &code);
    if (!extension) {
      // Without an extension only code -1, grep results, has a set of its own; the other special
      // documents get no default entries.
      if (code != -1) return;
      index = 6;
    } else {
      index = OutlineIndexOfExtension(extension);
    }
  }
  if (index < 1 || index > 7) return;
  uint8_t entry[600];
  int previousLevel = -1;
  for (int i = 0; i < kTreeTables[index].count; i++) {
    const TreeRow& row = kTreeTables[index].rows[i];
    uint32_t flags2 = row.flags2;
    // Bit 13 marks a row at the same level as the one before. The table rows this concerns carry
    // it already, so the line matters only for rows added later.
    if (row.level == previousLevel) flags2 |= 0x2000;
    previousLevel = row.level;
    BuildTreeEntry(entry, row.level, row.kind, 0, flags2, row.text1, row.text2);
    AddTreeWord(part, entry);
  }
}

// The columns are the language number returned, a markup variant that the switch below turns into
// configuration flags, and the extension without its dot.
static const struct {
  int language, markup;
  const char* extension;
} kLanguages[] = {
    {1, 0, "htm"},     {1, 0, "html"},  {1, 0, "shtml"}, {1, 0, "shtm"},  {1, 1, "asp"},   {1, 1, "aspx"},
    {1, 2, "jsp"},     {1, 3, "php"},   {1, 3, "php3"},  {1, 3, "phtml"}, {1, 4, "manifest"},
    {1, 4, "xml"},     {1, 4, "rdf"},   {1, 4, "wsf"},   {1, 4, "wsc"},   {5, 0, "c"},     {5, 0, "cpp"},
    {5, 0, "cxx"},     {5, 0, "c++"},   {5, 0, "cc"},    {5, 0, "cs"},    {5, 0, "h"},     {5, 0, "hh"},
    {5, 0, "hpp"},     {5, 0, "hxx"},   {5, 0, "h++"},   {5, 0, "m"},     {5, 0, "jav"},   {5, 0, "java"},
    {5, 0, "js"},      {6, 0, "bas"},   {6, 0, "frm"},   {6, 0, "cls"},   {6, 0, "ctl"},   {6, 0, "pag"},
    {6, 0, "dob"},     {6, 0, "dsr"},   {6, 0, "vbs"},   {6, 0, "vb"},    {7, 0, "p"},     {7, 0, "pas"},
    {7, 0, "dpr"},     {8, 0, "asm"},   {9, 0, "pl"},    {9, 0, "pm"},    {10, 0, "vhd"},  {11, 0, "v"},
    {12, 0, "cl"},     {12, 0, "clisp"}, {12, 0, "el"},  {12, 0, "l"},    {12, 0, "lisp"}, {12, 0, "lsp"},
    {12, 0, "ml"},     {13, 0, "tex"},  {13, 0, "ltx"},  {14, 0, "sql"},  {14, 0, "plsql"}, {15, 0, "mac"},
    {16, 0, "tsc"},    {16, 0, "scr"},  {17, 0, "f"},    {17, 0, "for"},  {17, 0, "ftn"},  {17, 0, "f77"},
    {19, 0, "f90"},    {19, 0, "f95"},  {22, 0, "sh"},   {22, 0, "ksh"},  {25, 0, "css"},  {26, 0, "rb"},
    {28, 0, "py"},
};

int BuiltinLanguageOfExtension(SettingsPart* part, const char* extension, SettingsRecord* record, int* asp,
                               int* php, int* variant) {
  // In this mode the extension is not looked at: the answer is language 1 with every markup flag
  // off.
  if (part && part->host.inAddinEditMode && part->host.inAddinEditMode(&part->host)) {
    if (record) {
      ConfigFields& c = record->fields.config;
      c.AspDefaultScript = 1;
      c.Asp = c.JspComment = c.Php = c.Xml = 0;
    }
    if (asp) *asp = 0;
    if (php) *php = 0;
    if (variant) *variant = 0;
    return 1;
  }
  // An extension without its dot or missing from the table gives 0, and the record and the three
  // out values are left as they were.
  if (!extension || extension[0] != '.') return 0;
  for (const auto& row : kLanguages) {
    if (!ExtensionIs(extension + 1, row.extension)) continue;
    if (record) {
      ConfigFields& c = record->fields.config;
      // All four flags are cleared first, so that nothing from the previous document's markup
      // remains beside the one set below.
      c.Asp = c.JspComment = c.Php = c.Xml = 0;
      switch (row.markup) {
        case 1: c.Asp = 1; break;
        case 2: c.Asp = 1; c.JspComment = 1; c.AspDefaultScript = 0; break;
        case 3: c.Php = 1; break;
        case 4: c.Xml = 1; break;
      }
    }
    // The out value is 1 for variant 1 alone: a jsp document sets Asp in the record but reports 0
    // here.
    if (asp) *asp = row.markup == 1;
    if (php) *php = row.markup == 3;
    char first = (char)(extension[1] | 0x20), second = (char)(extension[2] | 0x20);
    if (variant) {
      // js gives 2, jav and java 1, vbs and vb 2, dpr 1. Every other row leaves *variant alone, so
      // the caller sets its default beforehand.
      if (row.language == 5 && first == 'j') *variant = second == 's' ? 2 : 1;
      else if (row.language == 6 && first == 'v') *variant = 2;
      else if (row.language == 7 && first == 'd') *variant = 1;
    }
    return row.language;
  }
  return 0;
}

// Splits each stored "path,name" and makes sure an empty entry exists. Meant for freshly read
// entries: once the separating comma is gone, a second run would clear the names.
void PrepareFilterAddins(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  bool anyEmpty = false;
  for (int i = 0; i < r->filterAddinCount; i++) {
    FilterAddinEntry* e = &r->filterAddins[i];
    e->path[sizeof(e->path) - 1] = 0;
    // The last comma separates the name, so a path may contain commas itself: "C:\a,b.dll,Tool"
    // gives the path "C:\a,b.dll" and the name "Tool".
    char* comma = strrchr(e->path, ',');
    memset(e->name, 0, sizeof(e->name));
    e->nameLength = 0;
    if (comma) {
      int n = (int)strlen(comma + 1);
      if (n > 32) n = 32;
      memcpy(e->name, comma + 1, n);
      e->nameLength = n;
      *comma = 0;
    }
    e->path[259] = 0;
    e->module = nullptr;
    e->entry = nullptr;
    if (!e->path[0]) anyEmpty = true;
  }
  if (anyEmpty) return;
  // The empty entry stands for "no filter add-in" and goes first.
  FilterAddinEntry* grown = static_cast<FilterAddinEntry*>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterAddinEntry) * (r->filterAddinCount + 1)));
  // Without memory the list stays usable as it was, only without the leading empty entry.
  if (!grown) return;
  // The old entries move up by one, and entry 0 is left as the zeroed allocation made it, with an
  // empty path.
  if (r->filterAddinCount > 0) memcpy(grown + 1, r->filterAddins, sizeof(FilterAddinEntry) * r->filterAddinCount);
  if (r->filterAddins) TW_FREE(r->filterAddins);
  r->filterAddins = grown;
  r->filterAddinCount++;
}

// --- lists taken whole from storage ------------------------------------------------------------

// Replaces a list of the live record by a copy of stored bytes, with two zero bytes
// behind them, so that a list cut short still ends.
static int AdoptListBlock(SettingsPart* part, HLOCAL* block, void** locked, const void* data, int size) {
  BeforeListChange(part);
  FreeListBlock(block, locked);
  // Nothing to store is a success that leaves the list absent; 0 comes back only when memory runs
  // out, and the old list is gone by then as well.
  if (!data || size <= 0) return 1;
  void* p = NewListBlock(block, (uint32_t)size + 2);
  if (!p) return 0;
  memcpy(p, data, size);
  *locked = p;
  return 1;
}

// Takes the bytes as they are, without sorting or checking. The summaries still describe the old
// list until RescanHilightWords runs, which also cuts off damaged entries.
int SetHilightWordsBlock(SettingsPart* part, const void* data, int size) {
  SettingsRecord* r = &part->live;
  ReleasePatterns(&r->wordPatterns, &r->wordPatternCount, HostOf(part));
  return AdoptListBlock(part, &r->wordBlock, reinterpret_cast<void**>(&r->words), data, size);
}

// Pattern numbers inside the stored entries mean nothing for the released slots;
// CompileHilightMulti rewrites them, and RescanHilightMulti brings the summaries up to date.
int SetHilightMultiBlock(SettingsPart* part, const void* data, int size) {
  SettingsRecord* r = &part->live;
  ReleasePatterns(&r->multiPatterns, &r->multiPatternCount, HostOf(part));
  return AdoptListBlock(part, &r->multiBlock, reinterpret_cast<void**>(&r->multi), data, size);
}

// Pair offsets and pattern numbers arrive as stored; RescanTreeWords works them out again along
// with the summaries and the smallest level.
int SetTreeWordsBlock(SettingsPart* part, const void* data, int size) {
  SettingsRecord* r = &part->live;
  ReleasePatterns(&r->treePatterns, &r->treePatternCount, HostOf(part));
  return AdoptListBlock(part, &r->treeBlock, reinterpret_cast<void**>(&r->tree), data, size);
}
