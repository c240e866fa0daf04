// The checked allocator and the growing byte buffers built on it.
// Every request names its caller's source file and line; they appear only in
// error reports. Blocks are local memory of the process (LocalAlloc family).
#pragma once
#include <windows.h>
#include <stdint.h>
#include <new>
#include <vector>

// LocalAlloc(flags, bytes); null when refused. A zero-byte request is reported as an
// internal error ("%s(%u) LocalAlloc size zero error.") and then still made.
void* CheckedAlloc(UINT flags, uint32_t bytes, const char* file, int line);
// Null does nothing; otherwise LocalFree. Always returns null.
void* CheckedFree(void* block, const char* file, int line);
// LocalReAlloc; the old block stays valid when this returns null.
void* CheckedRealloc(void* block, uint32_t bytes, UINT flags, const char* file, int line);
void* CheckedLock(void* block, const char* file, int line);
BOOL CheckedUnlock(void* block, const char* file, int line);
SIZE_T CheckedSize(void* block);
// GlobalReAlloc that hands back the old handle when the resize fails (clipboard data).
HGLOBAL GlobalReAllocKeep(HGLOBAL block, SIZE_T bytes, UINT flags);
// Commits pages of a reserved range for reading and writing (VirtualAlloc MEM_COMMIT);
// null when refused. Counted by the fault hook like the other requests.
void* CheckedCommit(void* at, SIZE_T bytes, const char* file, int line);

// --- the fault hook (tests) -------------------------------------------------------------
// From the call on, requests of every thread (CheckedAlloc, CheckedRealloc, CheckedCommit)
// are counted, and the nth of them fails as though memory had run out: only that one,
// or with persistent that one and every later one. n = 0 switches the hook off. The
// count is shared by all threads, so in a threaded operation which request is the nth
// may differ from run to run; a test walks n = 1, 2, ... until nothing failed.
void CheckedAllocFailAt(uint32_t n, int persistent);
// Requests counted since the hook was set, and how many of them it made fail.
uint32_t CheckedAllocRequests();
uint32_t CheckedAllocFailures();

#define TW_ALLOC(flags, bytes) CheckedAlloc((flags), (bytes), __FILE__, __LINE__)
#define TW_FREE(block) CheckedFree((block), __FILE__, __LINE__)
#define TW_REALLOC(block, bytes, flags) CheckedRealloc((block), (bytes), (flags), __FILE__, __LINE__)
#define TW_COMMIT(at, bytes) CheckedCommit((at), (bytes), __FILE__, __LINE__)

// "Not Enough memory." with the system's last error and the caller's line: an operation
// the user can survive failed for memory, the process goes on.
void ReportOutOfMemory(unsigned line);

// A standard allocator over the checked allocator, for containers on the paths a user
// reaches: the fault hook reaches their memory too, and a request refused throws
// std::bad_alloc, which the operation's entry catches (no exception leaves it).
template <class T>
struct CheckedStdAllocator {
  typedef T value_type;
  CheckedStdAllocator() = default;
  template <class U>
  CheckedStdAllocator(const CheckedStdAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > 0x7FFFFFFFu / sizeof(T)) throw std::bad_alloc();
    void* p = CheckedAlloc(LMEM_FIXED, (uint32_t)(n * sizeof(T)), __FILE__, __LINE__);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { CheckedFree(p, __FILE__, __LINE__); }
  template <class U>
  bool operator==(const CheckedStdAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const CheckedStdAllocator<U>&) const { return false; }
};
template <class T>
using CheckedVector = std::vector<T, CheckedStdAllocator<T>>;

// A growable zero-terminated byte buffer. While a block exists data[length] == 0 and
// length + 1 <= capacity; without one, data is a shared empty string. The block is
// movable memory kept locked for the buffer's whole life.
struct CAddBuffer {
  HLOCAL handle;
  char* data;
  int32_t length;
  int32_t capacity;
  CAddBuffer();
  virtual ~CAddBuffer();
  CAddBuffer(const CAddBuffer&) = delete;
  CAddBuffer& operator=(const CAddBuffer&) = delete;
};

// The same buffer with a fail-soft mode: the owner sets failSoft = 1, and a growth
// that fails then sets failed = 1 and leaves the old contents instead of ending
// the operation with a message.
struct CAddBuffer2 : CAddBuffer {
  int32_t failSoft;
  int32_t failed;
  CAddBuffer2();
};

void AddBufferInit(CAddBuffer* b);
void AddBufferDestroy(CAddBuffer* b);
void AddBufferReset(CAddBuffer* b);                    // forget the block without freeing it
void AddBufferRelease(CAddBuffer* b);                  // free the block; fields left for Reset
void AddBufferClear(CAddBuffer* b);
void AddBufferRoundCapacity(CAddBuffer* b, int32_t needed);
// Appends count bytes (unfilled when src is null). Returns 1, or 0 when the block
// could not grow: the message "Nou enough memory, ..." has then been shown and the
// buffer is as it was, so the caller's operation fails instead of the process ending.
int AddBufferAppend(CAddBuffer* b, const void* src, int32_t count);
CAddBuffer* AddBufferAppendStr(CAddBuffer* b, const char* s);
CAddBuffer* AddBufferSetStr(CAddBuffer* b, const char* s);
char* AddBufferReserve(CAddBuffer* b, int32_t count);  // address of the old end, null on failure
char* AddBufferRewind(CAddBuffer* b, int32_t count);   // room for count bytes at the start
void AddBufferSetLength(CAddBuffer* b, int32_t length);
int AddBufferOpenGap(CAddBuffer* b, int32_t position, int32_t count);
void AddBufferTake(CAddBuffer* target, CAddBuffer* source);
void AddBufferPrefixLines(CAddBuffer* b, const char* prefix);

int AddBuffer2Append(CAddBuffer2* b, const void* src, int32_t count);
int AddBuffer2Failed(const CAddBuffer2* b);
