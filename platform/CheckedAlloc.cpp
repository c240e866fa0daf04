#include "platform/CheckedAlloc.h"

#include <stdio.h>
#include <string.h>

#include "platform/InternalError.h"
#include "platform/MessageBoxHook.h"

// The fault hook: off while failAt is 0; read once per request otherwise.
static volatile LONG s_failAt;
static volatile LONG s_failPersistent;
static volatile LONG s_requests;
static volatile LONG s_failures;

void CheckedAllocFailAt(uint32_t n, int persistent) {
  InterlockedExchange(&s_failAt, 0);
  InterlockedExchange(&s_requests, 0);
  InterlockedExchange(&s_failures, 0);
  InterlockedExchange(&s_failPersistent, persistent ? 1 : 0);
  InterlockedExchange(&s_failAt, static_cast<LONG>(n));
}

uint32_t CheckedAllocRequests() { return static_cast<uint32_t>(s_requests); }
uint32_t CheckedAllocFailures() { return static_cast<uint32_t>(s_failures); }

// Whether the hook makes this request fail.
static bool InjectedFailure() {
  const LONG at = s_failAt;
  if (!at) return false;
  const LONG k = InterlockedIncrement(&s_requests);
  if (k != at && !(s_failPersistent && k > at)) return false;
  InterlockedIncrement(&s_failures);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return true;
}

void* CheckedAlloc(UINT flags, uint32_t bytes, const char* file, int line) {
  if (InjectedFailure()) return nullptr;
  if (bytes == 0) {
    char text[600];
    snprintf(text, sizeof text, "%s(%u) LocalAlloc size zero error.", file ? file : "", static_cast<unsigned>(line));
    ReportInternalError(text, file, static_cast<unsigned>(line));
  }
  return LocalAlloc(flags, bytes);
}

void* CheckedFree(void* block, const char*, int) {
  if (block) LocalFree(static_cast<HLOCAL>(block));
  return nullptr;
}

void* CheckedRealloc(void* block, uint32_t bytes, UINT flags, const char* file, int line) {
  if (InjectedFailure()) return nullptr;
  if (bytes == 0) {
    char text[600];
    snprintf(text, sizeof text, "%s(%u) LocalReAlloc size zero error.", file ? file : "", static_cast<unsigned>(line));
    ReportInternalError(text, file, static_cast<unsigned>(line));
  }
  return LocalReAlloc(static_cast<HLOCAL>(block), bytes, flags);
}

void* CheckedLock(void* block, const char*, int) { return LocalLock(static_cast<HLOCAL>(block)); }
BOOL CheckedUnlock(void* block, const char*, int) { return LocalUnlock(static_cast<HLOCAL>(block)); }
SIZE_T CheckedSize(void* block) { return LocalSize(static_cast<HLOCAL>(block)); }

void* CheckedCommit(void* at, SIZE_T bytes, const char*, int) {
  if (InjectedFailure()) return nullptr;
  return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE);
}

HGLOBAL GlobalReAllocKeep(HGLOBAL block, SIZE_T bytes, UINT flags) {
  HGLOBAL grown = GlobalReAlloc(block, bytes, flags);
  return grown ? grown : block;
}

// --- CAddBuffer ---------------------------------------------------------------

// Every buffer without a block points here, so an empty buffer always reads as "".
static char g_addBufferEmpty[1] = {0};

void ReportOutOfMemory(unsigned line) {
  char text[120];
  snprintf(text, sizeof text, "Not Enough memory.\n\ncode=%u line=%u", (unsigned)GetLastError(), line);
  PlatformMessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONSTOP);
}

static const char kNoMemoryText[] = "Nou enough memory, Vessa Editor will die. (at CAddBuffer)";

CAddBuffer::CAddBuffer() { AddBufferInit(this); }
CAddBuffer::~CAddBuffer() { AddBufferDestroy(this); }
CAddBuffer2::CAddBuffer2() : failSoft(0), failed(0) {}

void AddBufferInit(CAddBuffer* b) {
  b->handle = nullptr;
  b->data = g_addBufferEmpty;
  b->length = 0;
  b->capacity = 0;
}

void AddBufferDestroy(CAddBuffer* b) { AddBufferRelease(b); }

void AddBufferReset(CAddBuffer* b) {
  b->handle = nullptr;
  b->data = g_addBufferEmpty;
  b->length = 0;
  b->capacity = 0;
}

void AddBufferRelease(CAddBuffer* b) {
  if (b->handle) {
    CheckedUnlock(b->handle, __FILE__, __LINE__);
    CheckedFree(b->handle, __FILE__, __LINE__);
    b->handle = nullptr;
  }
}

void AddBufferClear(CAddBuffer* b) {
  AddBufferRelease(b);
  AddBufferReset(b);
}

static int32_t RoundedCapacity(int64_t needed) {
  int64_t step;
  if (needed < 0x10000) step = 0x1000;
  else if (needed < 0x100000) step = 0x10000;
  else if (needed < 0x1000000) step = 0x100000;
  else step = 0x1000000;
  int64_t rounded = (needed + step - 1) / step * step;
  return rounded > 0x7FFFFFFF ? -1 : static_cast<int32_t>(rounded);
}

void AddBufferRoundCapacity(CAddBuffer* b, int32_t needed) {
  int32_t c = RoundedCapacity(needed);
  if (c > 0) b->capacity = c;
}

// Grows the block so that `needed` bytes fit. On failure the old block (if any)
// is locked again and everything is as before; returns 0.
static int GrowBlock(CAddBuffer* b, int64_t needed) {
  int32_t capacity = RoundedCapacity(needed);
  if (capacity < 0) return 0;
  if (b->handle) {
    CheckedUnlock(b->handle, __FILE__, __LINE__);
    void* grown = CheckedRealloc(b->handle, static_cast<uint32_t>(capacity), LMEM_MOVEABLE, __FILE__, __LINE__);
    if (!grown) {
      b->data = static_cast<char*>(CheckedLock(b->handle, __FILE__, __LINE__));
      return 0;
    }
    b->handle = grown;
  } else {
    void* block = CheckedAlloc(LMEM_MOVEABLE, static_cast<uint32_t>(capacity), __FILE__, __LINE__);
    if (!block) return 0;
    b->handle = block;
  }
  b->data = static_cast<char*>(CheckedLock(b->handle, __FILE__, __LINE__));
  b->capacity = capacity;
  return 1;
}

static int AppendCore(CAddBuffer* b, const void* src, int32_t count, int failSoft, int* failed) {
  if (count < 0) return 0;
  int64_t needed = static_cast<int64_t>(b->length) + count + 1;
  if (needed > b->capacity || !b->handle) {
    if (!GrowBlock(b, needed)) {
      if (failSoft) {
        *failed = 1;
      } else {
        // Only the operation that asked fails: ending the process here would lose the
        // unsaved documents of every other window with it.
        PlatformMessageBoxA(nullptr, kNoMemoryText, nullptr, MB_SETFOREGROUND);
      }
      return 0;
    }
  }
  if (src) memmove(b->data + b->length, src, static_cast<size_t>(count));
  b->length += count;
  b->data[b->length] = 0;
  return 1;
}

int AddBufferAppend(CAddBuffer* b, const void* src, int32_t count) {
  int unused = 0;
  return AppendCore(b, src, count, 0, &unused);
}

CAddBuffer* AddBufferAppendStr(CAddBuffer* b, const char* s) {
  AddBufferAppend(b, s, static_cast<int32_t>(strlen(s)));
  return b;
}

CAddBuffer* AddBufferSetStr(CAddBuffer* b, const char* s) {
  if (b->handle) {
    b->length = 0;
    b->data[0] = 0;
  }
  return AddBufferAppendStr(b, s);
}

char* AddBufferReserve(CAddBuffer* b, int32_t count) {
  int32_t oldEnd = b->length;
  if (count > 0 && !AddBufferAppend(b, nullptr, count)) return nullptr;
  return b->data + oldEnd;
}

char* AddBufferRewind(CAddBuffer* b, int32_t count) {
  if (b->handle) {
    b->length = 0;
    b->data[0] = 0;
  }
  if (count > 0 && !AddBufferAppend(b, nullptr, count)) return nullptr;
  return b->data;
}

void AddBufferSetLength(CAddBuffer* b, int32_t length) {
  if (!b->handle) return;
  if (length < 0) length = 0;
  if (length >= b->capacity) length = b->capacity - 1;
  b->length = length;
  b->data[length] = 0;
}

int AddBufferOpenGap(CAddBuffer* b, int32_t position, int32_t count) {
  if (position < 0 || position > b->length || count < 0) return 0;
  int32_t oldLength = b->length;
  if (!AddBufferAppend(b, nullptr, count)) return 0;
  memmove(b->data + position + count, b->data + position, static_cast<size_t>(oldLength - position));
  b->data[b->length] = 0;
  return 1;
}

void AddBufferTake(CAddBuffer* target, CAddBuffer* source) {
  if (target == source) return;
  AddBufferRelease(target);
  target->handle = source->handle;
  target->data = source->data;
  target->length = source->length;
  target->capacity = source->capacity;
  AddBufferReset(source);
}

void AddBufferPrefixLines(CAddBuffer* b, const char* prefix) {
  CAddBuffer out;
  AddBufferRewind(&out, b->length + b->length / 30);
  AddBufferSetLength(&out, 0);
  size_t prefixLength = strlen(prefix);
  const char* p = b->data;
  const char* end = b->data + b->length;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
    const char* next = lineEnd;
    if (next < end) {
      if (*next == '\r' && next + 1 < end && next[1] == '\n') next += 2;
      else next += 1;
    }
    if (!AddBufferAppend(&out, prefix, static_cast<int32_t>(prefixLength)) ||
        !AddBufferAppend(&out, p, static_cast<int32_t>(next - p))) {
      return;  // out of memory: the contents stay as they were
    }
    p = next;
  }
  AddBufferTake(b, &out);
}

int AddBuffer2Append(CAddBuffer2* b, const void* src, int32_t count) {
  return AppendCore(b, src, count, b->failSoft, &b->failed);
}

int AddBuffer2Failed(const CAddBuffer2* b) { return b->failed; }
