#include "tags/TagSource.h"

#include <string.h>

#include "platform/CheckedAlloc.h"

int TagSourceAllocRing(TAG_SOURCE* source) {
  source->ring = static_cast<TAGLINEBUF*>(TW_ALLOC(LMEM_FIXED, sizeof(TAGLINEBUF) * TAG_LINE_RING));
  return source->ring != nullptr;
}

void TagSourceFreeRing(TAG_SOURCE* source) {
  if (source->ring) TW_FREE(source->ring);
  source->ring = nullptr;
}

void TagSourceBegin(TAG_SOURCE* source, TagReadFn read, void* context, int kind) {
  source->read = read;
  source->readContext = context;
  source->kind = kind;
  source->fill = source->pos = 0;
  source->atEnd = 0;
  source->blockOffset = 0;
  source->nextLine = 1;
  source->pairWith = 0;
  source->prevByte = -1;
  source->linesRead = 0;
  memset(source->length, 0, sizeof source->length);
}

// A block shorter than a whole one is the last: no read is tried after it.
static int Refill(TAG_SOURCE* s) {
  if (s->atEnd) return 0;
  if (s->fill > 0) s->prevByte = s->block[s->fill - 1];
  s->blockOffset += (uint32_t)s->fill;
  int n = s->read(s->readContext, s->block, TAG_READ_BLOCK);
  if (n < 0) n = 0;
  s->fill = n;
  s->pos = 0;
  if (n < TAG_READ_BLOCK) s->atEnd = 1;
  return n > 0;
}

static void LineRead(TAG_SOURCE* s) {
  if ((++s->linesRead & 3) == 0 && s->pump) s->pump(s->pumpContext);
}

// Plain bytes and UTF-8: every CR and LF byte is a line end.
static int ReadByteLine(TAG_SOURCE* s, char* out, int* outLength) {
  int len = 0;
  for (;;) {
    if (s->pos >= s->fill && !Refill(s)) {
      *outLength = len;
      return len > 0;
    }
    const unsigned char* p = s->block + s->pos;
    const unsigned char* end = s->block + s->fill;
    if (s->pairWith) {
      while (p < end && *p == 0) ++p;
      if (p == end) {
        s->pos = s->fill;
        continue;
      }
      if (*p == s->pairWith) ++p;
      s->pairWith = 0;
      s->pos = (int)(p - s->block);
      continue;
    }
    while (p < end) {
      unsigned c = *p;
      if (c <= 13) {
        if (c == 0) {
          ++p;
          continue;
        }
        if (c == 13 || c == 10) {
          s->pos = (int)(p + 1 - s->block);
          s->pairWith = 23 - (int)c;   // CR and LF: 13 + 10
          s->nextLine++;
          *outLength = len;
          return 1;
        }
      }
      if (len == TAG_LINE_TEXT) {   // cut: the rest comes as a piece with the same number
        s->pos = (int)(p - s->block);
        *outLength = len;
        return 1;
      }
      out[len++] = (char)c;
      ++p;
    }
    s->pos = s->fill;
  }
}

static int GetByte(TAG_SOURCE* s, uint32_t* offset, int* before) {
  if (s->pos >= s->fill && !Refill(s)) return -1;
  *offset = s->blockOffset + (uint32_t)s->pos;
  *before = s->pos > 0 ? s->block[s->pos - 1] : s->prevByte;
  return s->block[s->pos++];
}

static int PeekByte(TAG_SOURCE* s) {
  if (s->pos >= s->fill && !Refill(s)) return -1;
  return s->block[s->pos];
}

// UTF-16: only a CR or LF in the low byte of a unit (its high byte zero) ends a line;
// one in the other byte is part of a character and is dropped with the zero bytes.
static int ReadUnitLine(TAG_SOURCE* s, char* out, int* outLength) {
  int len = 0;
  int bigEndian = s->kind == TAG_SOURCE_UTF16BE;
  for (;;) {
    uint32_t offset;
    int before;
    int c = GetByte(s, &offset, &before);
    if (c < 0) {
      *outLength = len;
      return len > 0;
    }
    if (c == 0) continue;
    int lineEnd = 0;
    if (c == 13 || c == 10) {
      lineEnd = bigEndian ? ((offset & 1) == 1 && before == 0) : ((offset & 1) == 0 && PeekByte(s) == 0);
      if (!lineEnd) {
        s->pairWith = 0;
        continue;
      }
    }
    if (s->pairWith) {
      int pair = s->pairWith;
      s->pairWith = 0;
      if (lineEnd && c == pair) continue;
    }
    if (lineEnd) {
      s->pairWith = 23 - c;
      s->nextLine++;
      *outLength = len;
      return 1;
    }
    if (len == TAG_LINE_TEXT) {
      s->pos--;   // the byte is in the block still: GetByte took it from there
      *outLength = len;
      return 1;
    }
    out[len++] = (char)c;
  }
}

int TagSourceReadLine(TAG_SOURCE* source, int slot) {
  TAGLINEBUF* buffer = &source->ring[slot];
  buffer->line = source->nextLine;
  int length = 0;
  int got = (source->kind == TAG_SOURCE_UTF16LE || source->kind == TAG_SOURCE_UTF16BE)
                ? ReadUnitLine(source, buffer->text, &length)
                : ReadByteLine(source, buffer->text, &length);
  buffer->text[length] = 0;
  source->length[slot] = length;
  if (got) LineRead(source);
  return got;
}
