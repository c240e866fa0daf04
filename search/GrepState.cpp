/*
 * Sets up and releases the state record of a grep, copies the environment settings it uses, and
 * wraps calls to the window with fallbacks for null callbacks. InitGrepState binds the search
 * state and host that the helpers reach through the record, so it has to run before them.
 * FreeGrepState gives back the walk, reader, buffers and results, but not the record itself.
 */
#include "search/GrepState.h"

#include <new>
#include <string.h>

#include "config/SettingsRecord.h"
#include "platform/MessageBoxHook.h"
#include "platform/TextUtil.h"
#include "search/GrepLines.h"
#include "search/GrepResults.h"
#include "search/GrepTargets.h"
#include "platform/ModalDialog.h"

namespace {
constexpr int32_t SKIP_BINARY_FLAG = 0x2000000;   // "SpecialFlags": skip binary files
}

// Fields not set to 1 here are 0 or an empty string.
void GrepSettingsDefaults(GrepSettings* out) {
  memset(out, 0, sizeof *out);
  out->dialogKind = 1;
  out->warnOverLimit = 1;
  out->strictMessage = 1;
  out->promptReplace = 1;
  out->senseBom = 1;
  out->autoCharCode = 1;
}

// A null record leaves out untouched, so defaults filled in earlier stay in force.
// dialogCompletion is not copied and keeps the value it had.
void GrepSettingsFromRecord(const SettingsRecord* record, GrepSettings* out) {
  if (!record) return;
  const EnvFields& e = record->fields.env;
  out->dialogKind = e.GrepDlgKind & 15;
  out->strictCheck = e.GrepDlgFlags[0];
  out->skipHidden = e.GrepDlgFlags[1];
  out->skipExtension = e.GrepDlgFlags[2];
  out->noLimit = e.GrepDlgFlags[3];
  out->strictMessage = e.GrepDlgFlags[4];
  out->promptReplace = e.GrepDlgFlags[5];
  // The flag lies above the low eight bits; stored directly in the uint8_t field, 0x2000000 would
  // become 0, so it is reduced to 1 or 0 first.
  out->skipBinary = (e.SpecialFlags & SKIP_BINARY_FLAG) ? 1 : 0;
  out->largeLines = e.ExEnv2[56];
  out->warnOverLimit = e.ExEnv2[57];
  out->resumeEncoding = e.ExEnv2[61];
  out->resumeFolder = e.MemoryWord[2];
  out->memoryWord = e.MemoryWord[0] & 1;
  out->senseBom = e.SenseBom;
  out->autoCharCode = e.AutoCharCode;
  out->intensiveBackup = e.IntensiveBackup;
  out->backupFolder = e.BackupFlagF;
  out->backupPathKind = e.BackupMode;
  out->fileCaseSense = e.FileCaseSense;
  CopyTextBounded(out->skipExtensions, e.GrepSkipExt, sizeof out->skipExtensions);
  CopyTextBounded(out->accdFlag, e.AccdFlag, sizeof out->accdFlag);
}

// The record is constructed in place without destroying earlier contents, so a state already in
// use must go through FreeGrepState first.
void InitGrepState(GREP_STATE* state, SEARCH_STATE* search, GrepHost* host) {
  // Value-initialised: every field zero, the buffers constructed empty.
  new (state) GREP_STATE();
  state->search = search;
  state->host = host;
  // Zero would not mark a closed search: FindFirstFile reports failure with INVALID_HANDLE_VALUE.
  state->find = INVALID_HANDLE_VALUE;
  state->folderFind = INVALID_HANDLE_VALUE;
  // Position 0 is a valid offset, so "none" has to be -1.
  state->restartPosition = -1;
  state->loadResults.failSoft = 1;
}

void FreeGrepState(GREP_STATE* state) {
  EndGrepTargets(state);
  CloseGrepReader(state);
  FreeGrepBuffers(state);
  // Results still pending are dropped here, not inserted.
  EndGrepResults(state);
  ResetProcessedFiles(state);
  AddBufferDestroy(&state->processedNames);
  AddBufferDestroy(&state->processedCrcs);
  AddBufferDestroy(&state->loadResults);
  AddBufferDestroy(&state->status);
  AddBufferDestroy(&state->overLimit);
  if (state->folderBuffer) state->folderBuffer = static_cast<char*>(TW_FREE(state->folderBuffer));
  if (state->receivedCommandLine) state->receivedCommandLine = static_cast<char*>(TW_FREE(state->receivedCommandLine));
}

// The record is filled as an untitled, empty grep result before the callback runs, so that is the
// answer when there is no callback.
void GrepDocument(GREP_STATE* state, GrepDocumentInfo* out) {
  memset(out, 0, sizeof *out);
  strcpy(out->extension, ".");
  out->kind = 2;
  out->emptyResult = 1;
  GrepHost* h = state->host;
  if (h->documentInfo) h->documentInfo(h, out);
}

int GrepMessageBox(GREP_STATE* state, const char* text, const char* caption, UINT flags) {
  return SearchMessageBox(state->search, text, caption, flags);
}

HWND GrepFrame(GREP_STATE* state) { return SearchFrame(state->search->host); }

INT_PTR GrepRunDialog(GREP_STATE* state, int id, DLGPROC proc, LPARAM param) {
  GrepHost* h = state->host;
  if (h->runDialog) return h->runDialog(h, id, proc, param);
  // In standard-output mode the dialog has no owner.
  HWND owner = h->stdoutMode ? nullptr : GrepFrame(state);
  return RunModalDialog(ProgramModule, MAKEINTRESOURCEW(id), owner, proc, param);
}

uint32_t GrepProgressOptions(GREP_STATE* state) {
  const uint32_t* p = state->host->shared.progressOptions;
  return p ? *p : 0;
}

// Changes just the given bits: with options 3, clearing bit value 2 leaves 1. Without a shared
// field the call does nothing.
void SetGrepProgressOptions(GREP_STATE* state, uint32_t bits, int on) {
  uint32_t* p = state->host->shared.progressOptions;
  if (!p) return;
  *p = on ? (*p | bits) : (*p & ~bits);
}
