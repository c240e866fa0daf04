// The benchmarks' save: a loaded document written to a file through the document writer,
// as the editor's save writes it, without a backup and without questions.
#pragma once
#include <windows.h>
#include <stdio.h>

#include "bench/BenchClock.h"
#include "files/DocumentSave.h"
#include "text/TextSave.h"

// Writes T to PATH; false (said on stderr) when the write fails. *writeSeconds, when
// given, is the time of the write itself.
inline bool BenchSaveText(CText* t, TextIoSettings* settings, TextIoHooks* hooks, FileManOwner* owner,
                          const char* path, double* writeSeconds = nullptr) {
  TextSave text = {};
  text.text = t;
  text.settings = settings;
  text.hooks = hooks;
  BackupSettings backup = {};
  FileMan man;
  InitFileMan(&man, owner);
  DocumentSave save = {};
  save.man = &man;
  save.owner = owner;
  save.backup = &backup;
  save.path = path;
  save.context = &text;
  save.writeText = SaveTextWriter;
  save.showFileError = [](void*, const char*, DWORD, const char*) {};
  save.showFileWriteError = [](void*, int) { return IDABORT; };
  const double start = BenchSeconds();
  const bool written = WriteDocumentFile(&save, 0) != 0;
  if (writeSeconds) *writeSeconds = BenchSeconds() - start;
  if (!written) fprintf(stderr, "%s: the save failed\n", path);
  CloseFileMan(&man);
  return written;
}
