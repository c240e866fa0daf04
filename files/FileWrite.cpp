// Writing a file through the kind's encoder, and the end of every conversion.
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include <string.h>

void NoteEncodeFailure(DWORD error, DWORD requested, int line) {
  g_FileIoError.step = 2;
  g_FileIoError.writeError = error;
  g_FileIoError.writeLine = line;
  g_FileIoError.writeRequested = requested;
  g_FileIoError.writeDone = 0;
}

int FileManEncodeWrite(FileMan* m, const unsigned char* text, int length, int raw, int* lost, unsigned char* work,
                       int keepEscapes) {
  int lostHere = 0;
  if (lost) *lost = 0;
  if (length <= 0) return 0;
  const unsigned char* bytes = nullptr;
  int n = CodecEncode(&m->codec, text, length, raw, &lostHere, work, keepEscapes, &bytes);
  if (n < 0) {
    NoteEncodeFailure(ERROR_NOT_ENOUGH_MEMORY, (DWORD)length, __LINE__);
    m->lastError = ERROR_NOT_ENOUGH_MEMORY;
    return -1;
  }
  if (lost) *lost = lostHere;
  int kind = m->codec.kind;
  bool codePageKind = !raw && kind != ENC_BINARY && !IsUnicodeEncodingKind(kind);
  if (codePageKind && bytes == text) {
    // The code page gave nothing for a text that was not empty: writing the internal
    // text instead would put other bytes in the file than the user sees.
    NoteEncodeFailure(ERROR_NO_UNICODE_TRANSLATION, (DWORD)length, __LINE__);
    m->lastError = ERROR_NO_UNICODE_TRANSLATION;
    return -1;
  }
  if (n <= 0) return length;
  DWORD written = FileManWrite(m, bytes, (DWORD)n, __LINE__);
  if (written != (DWORD)n) {
    m->lastError = g_FileIoError.writeError;
    return -1;
  }
  return length;
}

int FileManEndConvert(FileMan* m, int final, unsigned char* out, int* lost) {
  FileManSettleReadAhead(m);   // the thread may still decode a block it was asked for
  for (int i = 0; i < m->heldCount; ++i) {
    if (m->held[i].lentSlot < 0) TW_FREE(m->held[i].bytes);
    TW_FREE(m->held[i].snapshot);
  }
  m->heldCount = 0;
  return CodecEndConvert(&m->codec, final, out, lost);
}
