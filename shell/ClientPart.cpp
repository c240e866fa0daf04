#include "shell/ClientPart.h"

#include <string.h>

#include "platform/CheckedAlloc.h"

namespace {

// Tickets no other process can guess from the window alone: the counter is mixed with the
// performance counter and the process id, and 0 is never given.
uint32_t NewTicket(ClientPart* client) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint32_t x = ++client->nextTicket * 2654435761u;
  x ^= static_cast<uint32_t>(now.QuadPart) ^ static_cast<uint32_t>(now.QuadPart >> 32) * 40503u;
  x ^= GetCurrentProcessId() << 16;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return x ? x : 1;
}

}  // namespace

uint32_t HoldBlock(ClientPart* client, HeldBlock* held, const void* bytes, uint32_t size, LPARAM argument) {
  DropHeldBlock(held);
  void* copy = TW_ALLOC(LMEM_FIXED, size ? size : 1);
  if (!copy) return 0;
  if (size) memcpy(copy, bytes, size);
  held->data = copy;
  held->bytes = size;
  held->argument = argument;
  held->ticket = NewTicket(client);
  return held->ticket;
}

void* TakeHeldBlock(HeldBlock* held, uint32_t ticket, uint32_t* size, LPARAM* argument) {
  if (!held->data || ticket == 0 || held->ticket != ticket) return nullptr;
  void* data = held->data;
  if (size) *size = held->bytes;
  if (argument) *argument = held->argument;
  held->data = nullptr;
  held->bytes = 0;
  held->ticket = 0;
  held->argument = 0;
  return data;
}

void DropHeldBlock(HeldBlock* held) {
  if (held->data) TW_FREE(held->data);
  held->data = nullptr;
  held->bytes = 0;
  held->ticket = 0;
  held->argument = 0;
}
