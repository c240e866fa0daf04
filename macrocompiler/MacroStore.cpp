// The variable store, the numbered slots, the stack of suspended macros and the
// hand-over of all of them to another process, plus the library's small exports.
//
// The store is one page-file mapping reserved to its ceiling at once and committed
// as it grows, so its view never moves. Records are packed back to back:
//   '#' name NUL int64          numeric variable
//   '$' name NUL text NUL       string variable
// A local's stored name starts with its level tag (nest level + 1).
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "macrocompiler/MacroShared.h"
#include "platform/MessageBoxHook.h"

namespace {

// Constant initialisation only: a dynamic initialiser would run again in every
// process that loads the library and wipe the shared state.
constexpr TarnmacShared InitialShared() {
  TarnmacShared s{};
  s.codePage = 932;
  // No name can lie at offset 0, since a record starts with its kind byte, but -1 is the mark the
  // code uses for no cached name.
  s.cacheOffset = -1;
  return s;
}

}  // namespace

TarnmacShared g_mac __attribute__((section(".shr"), shared)) = InitialShared();
HMODULE g_macModule;

// PUSHMACROREC: the saved state of one suspended macro, in a 756-byte mapping.
// OFFSET SIZE MEANING
//   0     8   mapping handle of the suspended store (open while the record exists)
//   8     4   committed size of that store
//  12     4   used size of that store
//  16     4   nest level at the push
//  20   120   the 30 string-slot flags
// 140   240   the 30 numbered slots
// 380   376   the caller's MACRO_FRAME; its bytes 16-23 are the code mapping handle
#pragma pack(push, 1)
struct PUSHMACROREC {
  HANDLE store;
  uint32_t committed;
  uint32_t used;
  int32_t nestLevel;
  int32_t stringSlotFlags[MACRO_NUMBERED_SLOTS];
  // 140 is not a multiple of 8, so without the packing these values would move to 144 and shift
  // the frame behind them.
  int64_t slots[MACRO_NUMBERED_SLOTS];
  unsigned char frame[MACRO_FRAME_BYTES];
};
#pragma pack(pop)
// The handle before this field must take 8 bytes, so a 32-bit build stops here.
static_assert(offsetof(PUSHMACROREC, committed) == 8, "record layout");
static_assert(offsetof(PUSHMACROREC, nestLevel) == 16, "record layout");
static_assert(offsetof(PUSHMACROREC, stringSlotFlags) == 20, "record layout");
static_assert(offsetof(PUSHMACROREC, slots) == 140, "record layout");
static_assert(offsetof(PUSHMACROREC, frame) == 380, "record layout");
static_assert(sizeof(PUSHMACROREC) == 756, "record size");

namespace {

// Serves both as the default and as the unit in which InitMacroEx counts.
constexpr uint32_t kDefaultCeiling = 0x200000;
// One byte short of 64 KB. VirtualAlloc rounds up to whole pages, while the bookkeeping goes on
// from 65535.
constexpr uint32_t kFirstCommit = 0xFFFF;
constexpr uint32_t kCommitStep = 0x2000;
constexpr int32_t kMaxUnits = 1023;   // 1024 units and more would wrap the 32-bit ceiling

// Stands for a missing text and for the rest of an empty name, and is what GetStrVar returns for
// an unknown variable.
const char kEmpty[4] = {0, 0, 0, 0};

typedef void (*DebugOutputFn)(const char* text);
DebugOutputFn g_debugOutput;  // per process; tests capture ShowVars through it

void DebugOut(const char* text) {
  if (g_debugOutput) g_debugOutput(text);
  else OutputDebugStringA(text);
}

DWORD Self() { return GetCurrentProcessId(); }

uint32_t Ceiling() {
  // Writes the default into the shared state on first use, so every process then sees the same
  // value.
  if (g_mac.ceiling == 0) g_mac.ceiling = kDefaultCeiling;
  return g_mac.ceiling;
}

// The address lies in shared memory but means something only in the process that mapped it, so
// both parts are tested before the store is touched.
bool HaveView() { return g_mac.view && g_mac.viewProcess == Self(); }
// A 0 means that no process has owned handles yet, so any process may go on.
bool HandlesHere() { return g_mac.handleProcess == 0 || g_mac.handleProcess == Self(); }

// Size of the view's reservation (the store's real size, whatever the ceiling says now).
uint32_t ViewReservation(char* view) {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION mbi;
  char* p = view;
  // Committed and reserved pages count as separate regions, so one query would not cover the view.
  // The walk goes on as long as the regions belong to the same allocation.
  while (VirtualQuery(p, &mbi, sizeof(mbi)) == sizeof(mbi) && mbi.AllocationBase == view) {
    total += mbi.RegionSize;
    p += mbi.RegionSize;
  }
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

// InitMacroEx may change the ceiling while a store is mapped, so the smaller of ceiling and real
// reservation counts. If the query yields 0, the ceiling alone is used.
uint32_t StoreLimit() {
  uint32_t limit = Ceiling();
  uint32_t reserved = ViewReservation(g_mac.view);
  return reserved && reserved < limit ? reserved : limit;
}

// The stored form of a name: a leading sigil becomes the current level tag. The
// caller's string is never written (it may be a literal).
struct Key {
  unsigned char first;
  const char* rest;   // bytes after the first, NUL-terminated
  int n;              // stored name length + 1
};

Key MakeKey(const char* name, char sigil) {
  Key k;
  // A null or empty name becomes a single 0 byte, and n = 1 covers just that byte.
  if (!name || !name[0]) {
    k.first = 0;
    k.rest = kEmpty;
    k.n = 1;
    return k;
  }
  // With '#' as sigil and nest level 0, the name "#ab" is stored as 01 'a' 'b' 00 with n = 4. A
  // name without the sigil keeps its first character and is the same at every level.
  k.first = name[0] == sigil ? static_cast<unsigned char>(g_mac.nestLevel + 1) : static_cast<unsigned char>(name[0]);
  k.rest = name + 1;
  k.n = static_cast<int>(strlen(k.rest)) + 2;
  return k;
}

bool KeyMatches(const char* stored, const Key& k) {
  if (static_cast<unsigned char>(stored[0]) != k.first) return false;
  if (k.first == 0) return true;
  // The count takes in the closing NUL, so "ab" does not match a stored "abc".
  return memcmp(stored + 1, k.rest, k.n - 1) == 0;
}

void WriteKey(char* at, const Key& k) {
  at[0] = static_cast<char>(k.first);
  if (k.first) memcpy(at + 1, k.rest, k.n - 1);
}

// The name "ab" with a number takes 2 + 10 = 12 bytes: kind, two letters, NUL and eight bytes of
// value. With the text "xyz" it takes 2 + 3 + 3 = 8.
uint32_t RecordSize(const char* r) {
  size_t name = strlen(r + 1);
  if (r[0] == '#') return static_cast<uint32_t>(name + 10);
  return static_cast<uint32_t>(name + strlen(r + name + 2) + 3);
}

// Closes the gap only. The caller has to drop the record from the index before this call, and to
// shift the later offsets and report the change after it.
void DeleteBytes(uint32_t at, uint32_t size) {
  memmove(g_mac.view + at, g_mac.view + at + size, g_mac.used - at - size);
  g_mac.used -= size;
}

// --- lookup index ------------------------------------------------------------------
// The records are walked linearly by design; with thousands of variables that walk
// dominates a macro's run time. Each process therefore keeps a hash index from
// (kind, stored name) to record offset beside the store. The record format is not
// touched: the index is only a cache, checked against the record it names, and it
// is rebuilt from a walk whenever the shared generation shows that the store was
// changed elsewhere (another process after a hand-over, a push or a pop).
struct VarIndex {
  char* view = nullptr;
  // Compared with the shared generation; a difference means that the records changed without this
  // index being updated.
  uint32_t generation = 0;
  int32_t* slots = nullptr;   // record offset, kEmptySlot or kDeadSlot
  uint32_t capacity = 0;      // power of two
  uint32_t live = 0;
  // Dead slots still lengthen the probe chains, so they count towards the load in IndexAdd.
  uint32_t dead = 0;
  bool valid = false;
};
constexpr int32_t kEmptySlot = -1;
constexpr int32_t kDeadSlot = -2;
VarIndex g_index;

// 32-bit FNV-1a over the kind, the first byte and the rest of the name. HashRecord must give the
// same value for a stored record, or lookups would miss it.
uint32_t HashKey(char type, const Key& k) {
  uint32_t h = 2166136261u;
  h = (h ^ static_cast<unsigned char>(type)) * 16777619u;
  h = (h ^ k.first) * 16777619u;
  if (k.first)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(k.rest); *p; ++p) h = (h ^ *p) * 16777619u;
  return h;
}

uint32_t HashRecord(const char* r) {
  Key k;
  // n is left unset because hashing does not read it. For an empty name rest points behind its NUL
  // into the value, which is why HashKey looks at first before reading on.
  k.first = static_cast<unsigned char>(r[1]);
  k.rest = r + 2;
  return HashKey(r[0], k);
}

void IndexPlace(int32_t offset) {
  uint32_t mask = g_index.capacity - 1;
  for (uint32_t i = HashRecord(g_mac.view + offset) & mask;; i = (i + 1) & mask) {
    // Empty and dead slots are both negative and both may be taken. The probe ends because the
    // table is kept at most half full.
    if (g_index.slots[i] < 0) {
      g_index.slots[i] = offset;
      ++g_index.live;
      return;
    }
  }
}

bool IndexRebuild() {
  // Cleared first, so a failed allocation leaves an index that nobody uses and FindRecord walks
  // the records instead.
  g_index.valid = false;
  uint32_t records = 0;
  for (uint32_t i = 0; i < g_mac.used; i += RecordSize(g_mac.view + i)) ++records;
  // Leaves at least half of the table free: 100 records ask for 264 slots and get 512.
  uint32_t capacity = 64;
  while (capacity < records * 2 + 64) capacity *= 2;
  if (capacity != g_index.capacity) {
    if (g_index.slots) HeapFree(GetProcessHeap(), 0, g_index.slots);
    g_index.slots = static_cast<int32_t*>(HeapAlloc(GetProcessHeap(), 0, capacity * sizeof(int32_t)));
    g_index.capacity = g_index.slots ? capacity : 0;
    if (!g_index.slots) return false;
  }
  // Filling with 0xFF bytes gives -1 in each 32-bit slot.
  memset(g_index.slots, 0xFF, capacity * sizeof(int32_t));  // kEmptySlot
  g_index.live = g_index.dead = 0;
  for (uint32_t i = 0; i < g_mac.used; i += RecordSize(g_mac.view + i)) IndexPlace(static_cast<int32_t>(i));
  g_index.view = g_mac.view;
  g_index.generation = g_mac.storeGeneration;
  g_index.valid = true;
  return true;
}

// True when the index describes the store as it is now (rebuilt if need be).
bool IndexReady() {
  if (g_index.valid && g_index.view == g_mac.view && g_index.generation == g_mac.storeGeneration) return true;
  return IndexRebuild();
}

// A structural change: other processes' indexes (and ours, unless kept) go stale.
void StoreChanged(bool indexKept) {
  // Addresses handed out by ResolveNumVar lapse with this.
  ++g_mac.slotStamp;
  ++g_mac.storeGeneration;
  // An index that was updated along with the change adopts the new generation. One that was not is
  // dropped and rebuilt at the next lookup.
  if (indexKept && g_index.valid) g_index.generation = g_mac.storeGeneration;
  else g_index.valid = false;
}

void IndexAdd(int32_t offset) {
  // At most half of the slots may be in use. With 64 slots the 33rd record gives 66 > 64 and
  // forces a rebuild, which finds the new record by itself because it already lies below used.
  if ((g_index.live + g_index.dead + 1) * 2 > g_index.capacity) IndexRebuild();
  else IndexPlace(offset);
}

void IndexRemove(int32_t offset) {
  uint32_t mask = g_index.capacity - 1;
  // Hashes the name in the record, so this has to run before DeleteBytes overwrites it.
  for (uint32_t i = HashRecord(g_mac.view + offset) & mask; g_index.slots[i] != kEmptySlot; i = (i + 1) & mask) {
    if (g_index.slots[i] == offset) {
      // Marked dead and not empty, because an empty slot would end the probe for other records
      // that were placed further along the chain.
      g_index.slots[i] = kDeadSlot;
      --g_index.live;
      ++g_index.dead;
      return;
    }
  }
}

// Records after `after` moved by delta bytes.
void IndexShift(int32_t after, int32_t delta) {
  // The record at the given offset keeps its place, hence the strict comparison. The negative
  // marks are below any offset and stay untouched.
  for (uint32_t i = 0; i < g_index.capacity; ++i)
    if (g_index.slots[i] > after) g_index.slots[i] += delta;
}

// Offset of the record of this kind and name, or -1. *indexed: the index was used
// (and must be kept up to date by the caller's change).
int32_t FindRecord(char type, const Key& k, bool* indexed) {
  const char* v = g_mac.view;
  if (IndexReady()) {
    *indexed = true;
    uint32_t mask = g_index.capacity - 1;
    for (uint32_t i = HashKey(type, k) & mask;; i = (i + 1) & mask) {
      int32_t s = g_index.slots[i];
      // The first empty slot proves that the record is missing, since a record is placed in the
      // first free slot of its chain.
      if (s == kEmptySlot) return -1;
      // Different names can share a chain, so kind and name are checked against the record itself.
      if (s >= 0 && v[s] == type && KeyMatches(v + s + 1, k)) return s;
    }
  }
  *indexed = false;
  // Reached only when there was no memory for the index. Slower, but with the same result.
  for (uint32_t i = 0; i < g_mac.used; i += RecordSize(v + i))
    if (v[i] == type && KeyMatches(v + i + 1, k)) return static_cast<int32_t>(i);
  return -1;
}

// Commits more of the reserved range and returns 1, or shows a message and returns 0 with the
// store unchanged. The view keeps its address, so pointers the caller already holds stay good.
int GrowVarStore(uint32_t need) {
  uint32_t limit = StoreLimit();
  // Summed in 64 bits so that a large request cannot wrap and pass the test.
  if (static_cast<uint64_t>(g_mac.committed) + need > limit) {
    char text[200];
    MacroLoadString(IDS_MAC_STORE_FULL, text, sizeof text);
    MacroBox(nullptr, text, MB_OK);
    return 0;
  }
  // Rounds the request up to whole steps: 65535 committed bytes and a need of 20 give 65535 + 8192
  // = 73727. Near the limit the last step is cut short.
  uint64_t target = g_mac.committed + ((static_cast<uint64_t>(need) + kCommitStep - 1) / kCommitStep) * kCommitStep;
  if (target > limit) target = limit;
  // The range starts at the view again. Committing pages that are already committed is allowed and
  // keeps their contents.
  if (!VirtualAlloc(g_mac.view, static_cast<SIZE_T>(target), MEM_COMMIT, PAGE_READWRITE)) {
    MacroBox(nullptr, "Enlarge Memory Error", MB_OK);
    return 0;
  }
  g_mac.committed = static_cast<uint32_t>(target);
  return 1;
}

// Overlap-safe move (the one upward move: a string grown in place).
void MoveStoreBytes(char* to, const char* from, int count) {
  if (count > 0) memmove(to, from, count);
}

char* MapStore(HANDLE mapping) {
  if (!mapping) return nullptr;
  // A size of 0 maps the whole mapping, so the view spans the full reservation and not just the
  // committed part.
  return static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
}

void DropView() {
  if (HaveView()) UnmapViewOfFile(g_mac.view);
  // A view that belongs to another process can be neither unmapped from here nor forgotten, so its
  // fields are left alone.
  if (g_mac.viewProcess == Self() || g_mac.viewProcess == 0) {
    g_mac.view = nullptr;
    g_mac.viewProcess = 0;
    ++g_mac.slotStamp;
  }
}

void DropStoreHandle() {
  // In another process the number could name an unrelated handle, so it is closed only where it is
  // valid. The field is cleared in either case.
  if (g_mac.storeMapping && HandlesHere()) CloseHandle(g_mac.storeMapping);
  g_mac.storeMapping = nullptr;
}

// Gives null for a null handle or a failed mapping. The caller unmaps the record; the handle stays
// open.
PUSHMACROREC* MapRecord(HANDLE h) {
  if (!h) return nullptr;
  return static_cast<PUSHMACROREC*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(PUSHMACROREC)));
}

// The code mapping handle lies inside the saved frame, and a hand-over has to replace it there.
HANDLE* FrameCodeHandle(PUSHMACROREC* r) {
  return reinterpret_cast<HANDLE*>(r->frame + MACRO_FRAME_CODE_HANDLE);
}

HANDLE DuplicateToWindowProcess(HWND window, HANDLE handle) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Within one process the handle is good as it is, and it must not land in the replaced list,
  // whose entries are closed later.
  if (pid == Self() || !handle) return handle;
  HANDLE dup = nullptr;
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, TRUE, pid);
  if (process) {
    // The new value is valid only in the target process. A failure gives null, which the caller
    // stores in place of the old handle.
    if (!DuplicateHandle(GetCurrentProcess(), handle, process, &dup, 0, TRUE, DUPLICATE_SAME_ACCESS)) dup = nullptr;
    CloseHandle(process);
  }
  // The sender's own handle is kept here until CloseHandleAfterDup closes it. The list belongs to
  // one process at a time, because the handles mean nothing elsewhere.
  if (g_mac.replacedCount < SWITCH_ENTRIES && (g_mac.replacedCount == 0 || g_mac.replacedProcess == Self())) {
    if (g_mac.replacedCount == 0) g_mac.replacedProcess = Self();
    g_mac.replaced[g_mac.replacedCount++] = handle;
  }
  return dup;
}

// The switch record also names its sender, so that only the sender can cancel.
DWORD g_switchSender __attribute__((section(".shr"), shared)) = 0;

}  // namespace

// --- message boxes and strings ---------------------------------------------------

int MacroBox(HWND owner, const char* text, UINT flags) { return PlatformMessageBoxA(owner, text, nullptr, flags); }

// The built-in texts cover a library without the string resource. An unknown id leaves an empty
// string, and a text longer than the buffer is cut.
void MacroLoadString(int id, char* buffer, int capacity) {
  if (g_macModule && LoadStringA(g_macModule, id, buffer, capacity) > 0) return;
  static const struct {
    int id;
    const char* text;
  } kFallback[] = {{IDS_MAC_OVERFLOW, "Error: buffer overflow. Please register macro. Then execute it."},
                   {IDS_MAC_NESTS, "Error: too many block nests."},
                   {IDS_MAC_UNMATCHED, "Error: block unmatched."},
                   {IDS_MAC_KEYWORD, "Error: invalid keyword."},
                   {IDS_MAC_FORMULA, "Error: formula incorrect."},
                   {IDS_MAC_BRACES, "Error: braces or parentheses not matched."},
                   {IDS_MAC_COMMA, "Error: comma missing."},
                   {IDS_MAC_SETTING, "Error: setting variable incorrect."},
                   {IDS_MAC_CHARCODE, "Error: character code incorrect."},
                   {IDS_MAC_DEEP, "Error: parentheses nested too deeply (at most 256 levels in an expression)."},
                   {IDS_MAC_LONG_STRING,
                    "Error: string too long (at most 4095 bytes in a string literal, 4096 in a whole expression)."},
                   {IDS_MAC_OPEN_STRING, "Error: string not closed: the text ends inside it."},
                   {IDS_MAC_NUL, "Error: the macro text contains a NUL character."},
                   {IDS_MAC_BIG_NUMBER,
                    "Error: number too large (at most 18446744073709551615, or 0xFFFFFFFF in hexadecimal)."},
                   {IDS_MAC_STORE_FULL, "The memory for macro variables is full."}};
  buffer[0] = 0;
  for (const auto& f : kFallback)
    if (f.id == id) lstrcpynA(buffer, f.text, capacity);
}

namespace {
struct LeadTable {
  uint16_t codePage = 0;
  bool lead[256];
};
LeadTable& Leads() {
  static LeadTable t;  // per process, rebuilt when the shared code page changes
  // Code page 0 marks a table not yet filled, so with a shared code page of 0 the table is filled
  // again on every call.
  if (t.codePage != g_mac.codePage || t.codePage == 0) {
    t.codePage = g_mac.codePage;
    for (int c = 0; c < 256; ++c) t.lead[c] = IsDBCSLeadByteEx(t.codePage, static_cast<BYTE>(c)) != 0;
  }
  return t;
}
}  // namespace

bool MacroIsWordLead(unsigned char c) {
  if (g_mac.codePage == 932) return c > 0x80;
  return Leads().lead[c];
}

bool MacroIsLiteralLead(unsigned char c) { return Leads().lead[c]; }

// --- exports ------------------------------------------------------------------------

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Runs once in each process on loading, so each gets its own handle.
  if (reason == DLL_PROCESS_ATTACH) g_macModule = module;
  return TRUE;
}

int WINAPI InitMacroEx(const INITMACROEX* p) {
  if (!p) return 0;
  int32_t units = p->memory;
  if (units < 0) units = 0;
  // 1023 units give 0x7FE00000 bytes, which keeps every record offset within a signed 32-bit
  // value.
  if (units > kMaxUnits) units = kMaxUnits;
  // A count of 4 gives 8 MB, and a count of 0 leaves 0, which Ceiling turns into the default. A
  // store already mapped keeps its reservation.
  g_mac.ceiling = static_cast<uint32_t>(units) * kDefaultCeiling;
  return 1;
}

int WINAPI BeginMacro(void) {
  // One store at a time. PushMacro clears the flag, so that a nested macro can begin a store of
  // its own.
  if (g_mac.begun) return 0;
  g_mac.committed = kFirstCommit;
  uint32_t ceiling = Ceiling();
  // SEC_RESERVE only sets the address range aside. Pages take up memory when they are committed,
  // so a high ceiling costs little.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, SEC_RESERVE | PAGE_READWRITE, 0, ceiling, nullptr);
  if (!mapping) {
    MacroBox(nullptr, "BeginMacro Memory Error", MB_OK);
    return 0;
  }
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, ceiling));
  if (!view) {
    CloseHandle(mapping);
    MacroBox(nullptr, "BeginMacro Memory Error", MB_OK);
    return 0;
  }
  // The first pages must be usable before any record is written. On failure the view and the
  // mapping are given back.
  if (VirtualAlloc(view, kFirstCommit, MEM_COMMIT, PAGE_READWRITE) != view) {
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    MacroBox(nullptr, "BeginMacro Memory Missmatch", MB_OK);
    return 0;
  }
  // Handle and view are published only after all steps have worked, so a failure above leaves no
  // half-open store behind.
  g_mac.storeMapping = mapping;
  g_mac.view = view;
  g_mac.handleProcess = g_mac.viewProcess = Self();
  g_mac.used = 0;
  g_mac.begun = 1;
  StoreChanged(false);
  g_mac.nestLevel = 0;
  // The numbered slots belong to the macro as well and start at zero with each new store.
  memset(g_mac.slots, 0, sizeof(g_mac.slots));
  memset(g_mac.stringSlotFlags, 0, sizeof(g_mac.stringSlotFlags));
  g_mac.cacheOffset = -1;
  return 1;
}

void WINAPI EndMacro(void) {
  DropView();
  DropStoreHandle();
  // Cleared even where DropView left the view of another process alone, because the store has
  // ended for everyone.
  g_mac.view = nullptr;
  g_mac.viewProcess = 0;
  g_mac.begun = 0;
  StoreChanged(false);
}

// A value of 0 is not stored: it removes the record, and GetNumVar reads a missing record as 0.
// Returns 0 when no view is mapped here or the store cannot grow.
int WINAPI SetNumVar(char* name, int64_t value) {
  if (!HaveView()) return 0;
  g_mac.cacheOffset = -1;  // a deletion may move string records
  Key k = MakeKey(name, '#');
  char* v = g_mac.view;
  bool indexed;
  int32_t at = FindRecord('#', k, &indexed);
  if (at >= 0) {
    if (value != 0) {
      // Overwritten in place, so no record moves and no stamp is raised. Values follow names of
      // any length and are often unaligned, hence memcpy.
      memcpy(v + at + 1 + k.n, &value, 8);
    } else {
      uint32_t size = RecordSize(v + at);
      // The index entry goes while the name can still be read, then the bytes, then the later
      // offsets come down by the size. Only then does the index take on the new generation.
      if (indexed) IndexRemove(at);
      DeleteBytes(at, size);
      if (indexed) IndexShift(at, -static_cast<int32_t>(size));
      StoreChanged(indexed);
    }
    return 1;
  }
  if (value == 0) return 1;
  // Kind byte, k.n bytes of name and eight of value: the name "ab" has n = 3 and needs 12, as
  // RecordSize counts.
  uint32_t size = static_cast<uint32_t>(k.n) + 9;
  if (g_mac.used + size > g_mac.committed && !GrowVarStore(size)) return 0;
  char* r = v + g_mac.used;
  r[0] = '#';
  WriteKey(r + 1, k);
  memcpy(r + 1 + k.n, &value, 8);
  int32_t offset = static_cast<int32_t>(g_mac.used);
  g_mac.used += size;
  StoreChanged(indexed);
  if (indexed) IndexAdd(offset);
  return 1;
}

int64_t WINAPI GetNumVar(char* name) {
  if (!HaveView()) return 0;
  Key k = MakeKey(name, '#');
  bool indexed;
  int32_t at = FindRecord('#', k, &indexed);
  if (at < 0) return 0;
  int64_t value;
  // Copied out because the value may lie at an odd address.
  memcpy(&value, g_mac.view + at + 1 + k.n, 8);
  return value;
}

// An empty or null text removes the variable, just as 0 does for a number. Returns 0 when no view
// is mapped here or memory runs out.
int WINAPI SetStrVar(char* name, const char* text) {
  if (!HaveView()) return 0;
  if (!text) text = kEmpty;
  char* v = g_mac.view;
  // A text taken from the store itself (GetStrVar) would move under the copy.
  char* own = nullptr;
  if (text >= v && text < v + g_mac.committed) {
    size_t len = strlen(text) + 1;
    own = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, len));
    if (!own) return 0;
    memcpy(own, text, len);
    text = own;
  }
  // Releases the private copy on each of the returns below.
  struct Free {
    char* p;
    ~Free() {
      if (p) HeapFree(GetProcessHeap(), 0, p);
    }
  } freeOwn{own};

  Key k = MakeKey(name, '$');
  // Counts the NUL, so 1 means an empty text.
  const uint32_t vlen = static_cast<uint32_t>(strlen(text)) + 1;
  bool indexed;
  int32_t at = FindRecord('$', k, &indexed);
  if (at >= 0) {
    uint32_t i = static_cast<uint32_t>(at);
    uint32_t textAt = i + 1 + k.n;
    uint32_t t = static_cast<uint32_t>(strlen(v + textAt)) + 1;
    // An empty text is not kept; GetStrVar gives an empty string for a missing record anyway.
    if (vlen == 1) {
      uint32_t size = RecordSize(v + i);
      if (indexed) IndexRemove(at);
      DeleteBytes(i, size);
      if (indexed) IndexShift(at, -static_cast<int32_t>(size));
      StoreChanged(indexed);
      g_mac.cacheOffset = -1;
      return 1;
    }
    if (t < vlen) {
      // From "abc" to "abcdef" the lengths go from 4 to 7, so everything behind the old text moves
      // up by 3.
      uint32_t grow = vlen - t;
      if (g_mac.used + grow > g_mac.committed && !GrowVarStore(grow)) return 0;
      // The count is taken from the old used size, so the move has to come before the size is
      // raised.
      MoveStoreBytes(v + textAt + vlen, v + textAt + t, static_cast<int>(g_mac.used - textAt - t));
      g_mac.used += grow;
      if (indexed) IndexShift(at, static_cast<int32_t>(grow));
      StoreChanged(indexed);
    } else if (t > vlen) {
      // A shorter text pulls the records behind it down, so that no gap is left between records.
      memmove(v + textAt + vlen, v + textAt + t, g_mac.used - textAt - t);
      g_mac.used -= t - vlen;
      if (indexed) IndexShift(at, -static_cast<int32_t>(t - vlen));
      StoreChanged(indexed);
    }
    // With equal lengths nothing has moved, so the text is replaced without a new generation.
    memcpy(v + textAt, text, vlen);
    // Points at the name and not at the record start. GetStrVar can thus find this variable again
    // without a lookup.
    g_mac.cacheOffset = static_cast<int32_t>(i + 1);
    return 1;
  }
  g_mac.cacheOffset = -1;
  if (vlen == 1) return 1;
  // Kind byte, name with its NUL and text with its NUL.
  uint32_t size = static_cast<uint32_t>(k.n) + vlen + 1;
  if (g_mac.used + size > g_mac.committed && !GrowVarStore(size)) return 0;
  char* r = v + g_mac.used;
  r[0] = '$';
  WriteKey(r + 1, k);
  memcpy(r + 1 + k.n, text, vlen);
  int32_t offset = static_cast<int32_t>(g_mac.used);
  g_mac.used += size;
  StoreChanged(indexed);
  if (indexed) IndexAdd(offset);
  return 1;
}

int64_t* WINAPI ResolveNumVar(char* name, const volatile uint32_t** stamp) {
  // The stamp is handed out even when nothing is found, so the caller can see when it is worth
  // asking again.
  if (stamp) *stamp = &g_mac.slotStamp;
  if (!HaveView()) return nullptr;
  Key k = MakeKey(name, '#');
  bool indexed;
  int32_t at = FindRecord('#', k, &indexed);
  // Points straight into the store. A variable whose value is 0 has no record and gives null, like
  // an unknown one.
  return at >= 0 ? reinterpret_cast<int64_t*>(g_mac.view + at + 1 + k.n) : nullptr;
}

const char* WINAPI GetStrVar(char* name) {
  if (!HaveView()) return kEmpty;
  Key k = MakeKey(name, '$');
  const char* v = g_mac.view;
  int32_t c = g_mac.cacheOffset;
  // The cached offset is only a hint: kind and name are compared again, because another variable
  // may be wanted or the nest level may have changed. The returned text lies in the store and can
  // move at the next change.
  if (c > 0 && static_cast<uint32_t>(c) < g_mac.used && v[c - 1] == '$' && KeyMatches(v + c, k)) return v + c + k.n;
  bool indexed;
  int32_t at = FindRecord('$', k, &indexed);
  return at >= 0 ? v + at + 1 + k.n : kEmpty;
}

int WINAPI ClearLocalVar(void) {
  g_mac.cacheOffset = -1;
  if (!HaveView()) return 0;
  // Both kinds carry the level tag as the first byte of the name, so one comparison finds numbers
  // and strings alike.
  const char tag = static_cast<char>(g_mac.nestLevel + 1);
  for (uint32_t i = 0; i < g_mac.used;) {
    uint32_t size = RecordSize(g_mac.view + i);
    if (g_mac.view[i + 1] == tag) {
      // The next record slides into this place, so i must not advance. The index is dropped and
      // not updated, and the next lookup rebuilds it.
      DeleteBytes(i, size);
      StoreChanged(false);
    } else {
      i += size;
    }
  }
  return 1;
}

int WINAPI GiveNestCount(int level) {
  // The records stay as they are, but the same local name now leads to another one: at level 2 its
  // tag is 3. Resolved addresses must therefore lapse, while the index stays good.
  if (g_mac.nestLevel != level) ++g_mac.slotStamp;
  g_mac.nestLevel = level;
  return level;
}

int64_t WINAPI SetNumVar2(int index, int64_t value) {
  // An index out of range is ignored, and the return value does not show it.
  if (index >= 0 && index < MACRO_NUMBERED_SLOTS) g_mac.slots[index] = value;
  return index;
}

int64_t WINAPI GetNumVar2(int index) {
  return index >= 0 && index < MACRO_NUMBERED_SLOTS ? g_mac.slots[index] : 0;
}

int WINAPI PushMacro(const void* frame) {
  // Refused when the stack is full or the current handles belong to another process, since they
  // could not be saved in a usable form.
  if (g_mac.pushDepth >= MACRO_MAX_PUSH || !HandlesHere()) return 0;
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PUSHMACROREC), nullptr);
  PUSHMACROREC* r = MapRecord(h);
  if (!r) {
    if (h) CloseHandle(h);
    MacroBox(nullptr, "PushMacro Memory Error", MB_OK);
    return 0;
  }
  // The record takes over the handle, which keeps the contents of the store alive after the view
  // is gone.
  r->store = g_mac.storeMapping;
  r->committed = g_mac.committed;
  r->used = g_mac.used;
  r->nestLevel = g_mac.nestLevel;
  memcpy(r->stringSlotFlags, g_mac.stringSlotFlags, sizeof(r->stringSlotFlags));
  memcpy(r->slots, g_mac.slots, sizeof(r->slots));
  if (frame) memcpy(r->frame, frame, MACRO_FRAME_BYTES);
  else memset(r->frame, 0, MACRO_FRAME_BYTES);
  // Only the view is closed here. The handle field is set to null afterwards, so that a later
  // EndMacro cannot close the suspended store.
  DropView();
  g_mac.storeMapping = nullptr;  // owned by the record now
  UnmapViewOfFile(r);
  g_mac.pushed[g_mac.pushDepth++] = h;
  g_mac.handleProcess = Self();
  g_mac.cacheOffset = -1;
  // The cached labels belong to the code that is being suspended.
  g_mac.labelCount = 0;
  // Lets BeginMacro open a store for the nested macro.
  g_mac.begun = 0;
  StoreChanged(false);
  return 1;
}

int WINAPI PopMacro(void* frame) {
  Ceiling();
  if (g_mac.pushDepth <= 0 || !HandlesHere()) return 0;
  const int level = --g_mac.pushDepth;
  // The store of the macro that has ended goes first. Its fields are then filled from the record,
  // which also puts back level, slots and frame.
  DropView();
  DropStoreHandle();
  HANDLE h = g_mac.pushed[level];
  g_mac.pushed[level] = nullptr;
  g_mac.cacheOffset = -1;
  g_mac.labelCount = 0;
  PUSHMACROREC* r = MapRecord(h);
  if (!r) {
    // The level has already been taken off the stack, so after this failure the suspended macro
    // cannot be brought back.
    if (h) CloseHandle(h);
    g_mac.begun = 0;
    MacroBox(nullptr, "PopMacro Memory Error", MB_OK);
    return 0;
  }
  g_mac.storeMapping = r->store;
  g_mac.committed = r->committed;
  g_mac.used = r->used;
  g_mac.nestLevel = r->nestLevel;
  g_mac.begun = 1;
  StoreChanged(false);
  memcpy(g_mac.stringSlotFlags, r->stringSlotFlags, sizeof(r->stringSlotFlags));
  memcpy(g_mac.slots, r->slots, sizeof(r->slots));
  if (frame) memcpy(frame, r->frame, MACRO_FRAME_BYTES);
  UnmapViewOfFile(r);
  // Ends the record but not the store: the handle copied out of it stays open and now belongs to
  // the shared state.
  CloseHandle(h);
  // There is none when the push took place without a store, and then there is nothing to map.
  if (g_mac.storeMapping) {
    char* view = MapStore(g_mac.storeMapping);
    if (!view) {
      MacroBox(nullptr, "PopMacro Memory Error", MB_OK);
      return 0;
    }
    g_mac.view = view;
    g_mac.viewProcess = Self();
    ++g_mac.slotStamp;
  }
  return 1;
}

// Gives up the address range but keeps the mapping handle, so the variables survive until VarLock
// maps them again, perhaps at another address.
int WINAPI VarUnlock(void) {
  g_mac.cacheOffset = -1;
  if (HaveView()) {
    UnmapViewOfFile(g_mac.view);
    g_mac.view = nullptr;
    g_mac.viewProcess = 0;
    ++g_mac.slotStamp;
  }
  return 1;
}

int WINAPI VarLock(void) {
  Ceiling();
  g_mac.cacheOffset = -1;
  // A second call does no harm, since an existing view of this process is kept.
  if (HaveView()) return 1;
  // the handle in the shared state belongs to one process only
  if (!HandlesHere() || !g_mac.storeMapping) return 0;
  char* view = MapStore(g_mac.storeMapping);
  if (!view) return 0;
  g_mac.view = view;
  g_mac.viewProcess = Self();
  ++g_mac.slotStamp;
  return 1;
}

// Replaces every handle in the shared state by one valid in the process that owns the window, and
// keeps the old values for CancelSwitchProcess. Returns the push depth, also when the handles
// belong to another process and nothing is done.
int WINAPI SwitchProcess(HWND target) {
  if (!HandlesHere()) return g_mac.pushDepth;
  DWORD targetProcess = 0;
  GetWindowThreadProcessId(target, &targetProcess);
  g_switchSender = Self();
  g_mac.switchCount = 1;
  // Entry 0 is the current store. Level i then fills 1 + 3i to 3 + 3i with its store, code and
  // record handles, so level 1 starts at entry 4.
  g_mac.switchHandles[0] = g_mac.storeMapping;
  g_mac.storeMapping = DuplicateToWindowProcess(target, g_mac.storeMapping);
  for (int i = 0; i < g_mac.pushDepth; ++i) {
    HANDLE recordHandle = g_mac.pushed[i];
    PUSHMACROREC* r = MapRecord(recordHandle);
    HANDLE* code = r ? FrameCodeHandle(r) : nullptr;
    g_mac.switchHandles[g_mac.switchCount++] = r ? r->store : nullptr;
    g_mac.switchHandles[g_mac.switchCount++] = code ? *code : nullptr;
    g_mac.switchHandles[g_mac.switchCount++] = recordHandle;
    if (r) {
      // The two handles inside the record are changed while it is still mapped. The handle of the
      // record itself follows below, after the old one has served to open it.
      r->store = DuplicateToWindowProcess(target, r->store);
      *code = DuplicateToWindowProcess(target, *code);
      UnmapViewOfFile(r);
    }
    g_mac.pushed[i] = DuplicateToWindowProcess(target, recordHandle);
  }
  // From here on HandlesHere is true only in the target. For an invalid window the process id is
  // 0, and the owner stays as it was.
  if (targetProcess) g_mac.handleProcess = targetProcess;
  return g_mac.pushDepth;
}

void WINAPI CancelSwitchProcess(void) {
  // The saved values are handles of the sender and would be meaningless in any other process.
  if (g_mac.switchCount == 0 || g_switchSender != Self()) return;
  g_mac.storeMapping = g_mac.switchHandles[0];
  for (int i = 0; i < g_mac.pushDepth; ++i) {
    int at = 1 + 3 * i;
    if (at + 2 >= g_mac.switchCount) break;
    // The record handle comes back first, because it is needed to open the record and put back the
    // two handles inside.
    g_mac.pushed[i] = g_mac.switchHandles[at + 2];
    if (PUSHMACROREC* r = MapRecord(g_mac.pushed[i])) {
      r->store = g_mac.switchHandles[at];
      *FrameCodeHandle(r) = g_mac.switchHandles[at + 1];
      UnmapViewOfFile(r);
    }
  }
  g_mac.handleProcess = Self();
  g_mac.switchCount = 0;
  // The old handles are in use again, so emptying the list keeps CloseHandleAfterDup from closing
  // them.
  g_mac.replacedCount = 0;
}

int WINAPI CloseHandleAfterDup(void) {
  // Closes the originals that were handed over, and only in the process that owns them. Elsewhere
  // the list is merely emptied.
  if (g_mac.replacedProcess == Self())
    for (int i = g_mac.replacedCount - 1; i >= 0; --i) CloseHandle(g_mac.replaced[i]);
  g_mac.replacedCount = 0;
  return 1;
}

void WINAPI ShowVars(void) {
  DebugOut("---showvars---\n");
  if (!HaveView()) return;
  const char* v = g_mac.view;
  const unsigned char tag = static_cast<unsigned char>(g_mac.nestLevel + 1);
  char number[32];
  for (uint32_t i = 0; i < g_mac.used; i += RecordSize(v + i)) {
    const char* name = v + i + 1;
    const bool numeric = v[i] == '#';
    const char* value = name + strlen(name) + 1;
    // A first byte of 32 or less is taken for a level tag. Locals of the current level are shown
    // with a doubled sigil, those of other levels are left out.
    if (static_cast<unsigned char>(name[0]) <= 32) {
      if (static_cast<unsigned char>(name[0]) != tag) continue;
      DebugOut(numeric ? "##" : "$$");
      DebugOut(name + 1);
    } else {
      char head[600];
      // A very long name is cut to the buffer in this listing only.
      snprintf(head, sizeof(head), "%c%s", v[i], name);
      DebugOut(head);
    }
    DebugOut(" = ");
    if (numeric) {
      int64_t n;
      memcpy(&n, value, 8);
      snprintf(number, sizeof(number), "%lld", static_cast<long long>(n));
      DebugOut(number);
    } else {
      DebugOut(value);
    }
    DebugOut("\n");
  }
}

int WINAPI SetCodePage(int codePage) {
  // Each process notices the new value at its next lead-byte test and fills its table again.
  g_mac.codePage = static_cast<uint16_t>(codePage);
  return g_mac.codePage;
}

int WINAPI GetSetLineNoInfo(int, void*, int, int) { return 0; }

int WINAPI GetAndOrNotMixErrorLineNo(void) {
  int line = g_mac.mixLine;
  // Reading clears the line, so each one is reported once.
  g_mac.mixLine = 0;
  return line;
}

unsigned WINAPI GetLabelCache(const char* label) {
  // Gives the offset behind the label statement, or MACRO_NO_LABEL when the label is not cached,
  // which does not mean that the macro lacks it.
  if (!label) return MACRO_NO_LABEL;
  for (int i = 0; i < g_mac.labelCount && i < MACRO_LABEL_CACHE; ++i)
    if (strcmp(g_mac.labels[i].name, label) == 0) return g_mac.labels[i].offset;
  return MACRO_NO_LABEL;
}

// --- test-only exports --------------------------------------------------------------

TarnmacMessageBoxHookFn WINAPI TarnmacTestSetMessageBoxHook(TarnmacMessageBoxHookFn hook) {
  return SetPlatformMessageBoxHook(hook);
}

DebugOutputFn WINAPI TarnmacTestSetDebugOutput(DebugOutputFn fn) {
  DebugOutputFn old = g_debugOutput;
  // Returns the previous function so that a test can put it back. Null restores the system's debug
  // output.
  g_debugOutput = fn;
  return old;
}

// Walks the store and checks its invariants; 0 when they hold, else the number of
// the first that fails: 1 sizes, 2 a record runs past the used size, 3 a zero or
// empty value is stored, 4 a name occurs twice in one kind, 5 the index misses a record.
int WINAPI TarnmacTestCheckStore(void) {
  if (!HaveView()) return 0;
  if (g_mac.used > g_mac.committed || g_mac.committed > StoreLimit()) return 1;
  const char* v = g_mac.view;
  uint32_t i = 0;
  while (i < g_mac.used) {
    uint32_t size = RecordSize(v + i);
    // Checked before the value is looked at, as a damaged size would lead the walk out of the used
    // range.
    if (i + size > g_mac.used) return 2;
    const char* name = v + i + 1;
    const char* value = name + strlen(name) + 1;
    if (v[i] == '#') {
      int64_t n;
      memcpy(&n, value, 8);
      if (n == 0) return 3;
    } else if (*value == 0) {
      return 3;
    }
    // Compares each record with all later ones. The time grows with the square of their number,
    // which is fine for tests.
    for (uint32_t j = i + size; j < g_mac.used; j += RecordSize(v + j))
      if (v[j] == v[i] && strcmp(v + j + 1, name) == 0) return 4;
    i += size;
  }
  if (i != g_mac.used) return 2;
  // Only an index that counts as current is tested. For a stale one FindRecord would rebuild it
  // first, and the test would say nothing about it.
  if (g_index.valid && g_index.view == g_mac.view && g_index.generation == g_mac.storeGeneration) {
    for (uint32_t r = 0; r < g_mac.used; r += RecordSize(v + r)) {
      Key k;
      k.first = static_cast<unsigned char>(v[r + 1]);
      // An empty name has no bytes behind its NUL, so the key is built just as MakeKey builds it.
      k.rest = k.first ? v + r + 2 : kEmpty;
      k.n = k.first ? static_cast<int>(strlen(k.rest)) + 2 : 1;
      bool indexed;
      if (FindRecord(v[r], k, &indexed) != static_cast<int32_t>(r)) return 5;
    }
  }
  return 0;
}

int64_t WINAPI TarnmacTestInfo(int what) {
  switch (what) {
    case TARNMAC_INFO_CEILING: return g_mac.ceiling;
    case TARNMAC_INFO_COMMITTED: return g_mac.committed;
    case TARNMAC_INFO_USED: return g_mac.used;
    case TARNMAC_INFO_PUSH_DEPTH: return g_mac.pushDepth;
    case TARNMAC_INFO_SWITCH_COUNT: return g_mac.switchCount;
    case TARNMAC_INFO_REPLACED_COUNT: return g_mac.replacedCount;
    case TARNMAC_INFO_BEGUN: return g_mac.begun;
    case TARNMAC_INFO_NEST_LEVEL: return g_mac.nestLevel;
    case TARNMAC_INFO_CODE_PAGE: return g_mac.codePage;
    case TARNMAC_INFO_LABEL_COUNT: return g_mac.labelCount;
    case TARNMAC_INFO_VIEW_MAPPED: return HaveView() ? 1 : 0;
    case TARNMAC_INFO_STORE_HANDLE: return reinterpret_cast<int64_t>(g_mac.storeMapping);
    default: break;
  }
  // The ranges from the two base values on select one entry of the handle arrays. Any other number
  // gives -1.
  if (what >= TARNMAC_INFO_PUSHED_HANDLE && what < TARNMAC_INFO_PUSHED_HANDLE + MACRO_MAX_PUSH)
    return reinterpret_cast<int64_t>(g_mac.pushed[what - TARNMAC_INFO_PUSHED_HANDLE]);
  if (what >= TARNMAC_INFO_SWITCH_ENTRY && what < TARNMAC_INFO_SWITCH_ENTRY + SWITCH_ENTRIES)
    return reinterpret_cast<int64_t>(g_mac.switchHandles[what - TARNMAC_INFO_SWITCH_ENTRY]);
  return -1;
}

}  // extern "C"
