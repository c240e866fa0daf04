// The head of a file decoded for a dialog's preview box, a block of 1024 bytes at a time,
// through a file manager of its own (no read-ahead thread).
#include <string.h>

#include "files/EncodingKinds.h"
#include "files/FileDialogInt.h"
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"

int FilePreviewOpen(FilePreview* p, const char* path, uint8_t encode, int senseBom, UINT codePage) {
  memset(p, 0, sizeof *p);
  p->codePage = codePage ? codePage : GetACP();
  p->man = static_cast<FileMan*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FileMan)));
  if (!p->man) return 0;
  InitFileMan(p->man, nullptr);
  OpenFileMan(p->man, path, FILEMAN_READ, 0, 0, nullptr);
  if (!IsFileManOpen(p->man)) {
    FilePreviewClose(p);
    return 0;
  }
  p->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SniffBomOptions options = {encode, senseBom, 0, 0};
  int kind = FileManSniffBom(p->man, &options);
  if (!kind) kind = encode & ENCODE_KIND_MASK;
  if (!kind) kind = ENC_SJIS;   // the system's code page
  FileManBeginRead(p->man, 0, FILE_PREVIEW_BLOCK, p->codePage, 1, (uint8_t)kind, 0, 0, 0);
  return 1;
}

int FilePreviewRead(FilePreview* p, char* out) {
  if (!p->man || !IsFileManOpen(p->man)) return 0;
  if (FileManRequestRead(p->man, FILE_PREVIEW_BLOCK, p->event) && p->event) WaitForSingleObject(p->event, 5000);
  int n = FileManReadBlock(p->man, reinterpret_cast<unsigned char*>(out), FILE_PREVIEW_BLOCK);
  return n > 0 ? n : 0;
}

void FilePreviewClose(FilePreview* p) {
  if (p->man) {
    if (IsFileManOpen(p->man)) CloseFileMan(p->man);
    p->man = static_cast<FileMan*>(TW_FREE(p->man));
  }
  if (p->event) CloseHandle(p->event);
  p->event = nullptr;
}
